// The points redemption dialog over two loyalty cards added to the demo shop (TARJ0001 with
// 120.00 points, TARJ0002 with 15.75): the card search, the three checks and their order, the points taken off, and
// the keys.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/dm.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/EditImporte.h"
#include "sales/screen/dialogs/PuntosPago.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <thread>

using money::Currency;
using PuntosPago::TfrmPuntosPago;
using ui::DialogTester;

namespace {

const QString kMayor = QStringLiteral(
    "Cancelar: La cantidad de puntos a cambiar no puede ser mayor que la cantidad de puntos acumulados.");
const QString kTarjeta = QStringLiteral("Cancelar: Seleccione una tarjeta válida.");
const QString kCero = QStringLiteral("Cancelar: La cantidad de puntos a cambiar debe ser mayor que cero.");

void Reemplaza(QLineEdit* e, const QString& texto)
{
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  fakes::Teclea(e, texto);
}

} // namespace

class TestPuntosPago : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  QString Puntos(const QString& idcard)
  {
    return ui::FormatCurr(QStringLiteral("0.00"), db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT puntos FROM puntos WHERE idcard = :i"))
                                                      .p(QStringLiteral("i"), idcard)
                                                      .Abre()
                                                      .Fields(0)
                                                      .AsCurrency());
  }
  int Clave(const QString& idcard)
  {
    if (idcard.size() > 30) return -1;  // no card number is longer than the column
    const QVariant v = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM puntos WHERE idcard = :i"))
                           .p(QStringLiteral("i"), idcard)
                           .Escalar();
    return v.isValid() ? v.toInt() : -1;
  }
  // The card history rows, "card type amount before after document" in the order written.
  static QStringList Historial()
  {
    QStringList r;
    db::TSql s(dm::dmDatos->sqlBase, QStringLiteral("SELECT credencial, tipo, importe, saldoanterior, saldo, venta, "
                                                    "fechahora FROM MONEDERO_HISTORIAL ORDER BY fechahora"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      QStringList campos{q.Fields(0).AsString().trimmed(), q.Fields(1).AsString()};
      for (int i = 2; i <= 4; ++i) campos << ui::FormatCurr(QStringLiteral("0.00"), q.Fields(i).AsCurrency());
      campos << q.Fields(5).AsString() << (q.Fields(6).IsNull() ? QStringLiteral("sin fecha") : QString());
      r << campos.join(QLatin1Char(' ')).trimmed();
    }
    return r;
  }
  // Boxes shown, "caption: text" (the dialog itself is no box).
  static QStringList Mensajes()
  {
    QStringList r;
    for (const ui::DialogRecord& rec : DialogTester::records())
      if (rec.kind != ui::DialogKind::Modal) r << rec.caption + QStringLiteral(": ") + rec.text;
    return r;
  }

private Q_SLOTS:
  void init()
  {
    testenv::AbreDemo(folder_);
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('TARJ0001', 120)"));
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('TARJ0002', 15.75)"));
  }
  void cleanup()
  {
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  void cambio_data()
  {
    QTest::addColumn<QString>("tarjeta");     // typed in the card field
    QTest::addColumn<bool>("busca");          // Enter in the card field
    QTest::addColumn<QString>("otra");        // typed over the card field afterwards, no Enter ("" none)
    QTest::addColumn<QString>("puntos");      // typed in the points field
    QTest::addColumn<QString>("acepta");      // "Aceptar" or "Enter" (in the points field)
    QTest::addColumn<QString>("acumulados");  // shown after the search
    QTest::addColumn<QString>("mensaje");     // "" none
    QTest::addColumn<int>("resultado");
    QTest::addColumn<QString>("quedan1");     // TARJ0001 afterwards
    QTest::addColumn<QString>("quedan2");     // TARJ0002 afterwards
    QTest::newRow("121 de 120") << "TARJ0001" << true << "" << "121" << "Aceptar" << "120.00" << kMayor
                                << int(QDialog::Rejected) << "120.00" << "15.75";
    QTest::newRow("120 de 120") << "TARJ0001" << true << "" << "120" << "Aceptar" << "120.00" << ""
                                << int(QDialog::Accepted) << "0.00" << "15.75";
    QTest::newRow("con centavos") << "TARJ0001" << true << "" << "5.25" << "Enter" << "120.00" << ""
                                  << int(QDialog::Accepted) << "114.75" << "15.75";
    QTest::newRow("15.75 de 15.75") << "TARJ0002" << true << "" << "15.75" << "Enter" << "15.75" << ""
                                    << int(QDialog::Accepted) << "120.00" << "0.00";
    QTest::newRow("sin buscar") << "TARJ0001" << false << "" << "5" << "Aceptar" << "0.00" << kMayor
                                << int(QDialog::Rejected) << "120.00" << "15.75";
    QTest::newRow("tarjeta desconocida") << "NOEXISTE" << true << "" << "0" << "Aceptar" << "0.00" << kTarjeta
                                         << int(QDialog::Rejected) << "120.00" << "15.75";
    QTest::newRow("tarjeta con comilla") << "TARJ'0001" << true << "" << "0" << "Enter" << "0.00" << kTarjeta
                                         << int(QDialog::Rejected) << "120.00" << "15.75";
    // A card number can hold no more than the card column: a longer text is no card.
    QTest::newRow("tarjeta mas larga que la columna") << "TARJ0001" + QString(23, QLatin1Char('9')) << true << ""
                                                      << "0" << "Enter" << "0.00" << kTarjeta << int(QDialog::Rejected)
                                                      << "120.00" << "15.75";
    QTest::newRow("cero puntos") << "TARJ0001" << true << "" << "0" << "Aceptar" << "120.00" << kCero
                                 << int(QDialog::Rejected) << "120.00" << "15.75";
    QTest::newRow("otra tarjeta sin buscarla") << "TARJ0001" << true << "TARJ0002" << "10" << "Aceptar" << "0.00"
                                               << kMayor << int(QDialog::Rejected) << "120.00" << "15.75";
  }
  void cambio()
  {
    QFETCH(QString, tarjeta);
    QFETCH(bool, busca);
    QFETCH(QString, otra);
    QFETCH(QString, puntos);
    QFETCH(QString, acepta);
    QFETCH(QString, acumulados);
    QFETCH(QString, mensaje);
    QFETCH(int, resultado);
    QFETCH(QString, quedan1);
    QFETCH(QString, quedan2);
    TfrmPuntosPago d;
    QString vistos;
    bool focoEnPuntos = false;
    DialogTester::queueModal([&](QDialog&) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Cambio de puntos"));
      Reemplaza(d.txtCardID, tarjeta);
      if (busca) QTest::keyClick(d.txtCardID, Qt::Key_Return);
      focoEnPuntos = d.focusWidget() == d.txtPuntos;
      if (!otra.isEmpty()) Reemplaza(d.txtCardID, otra);
      vistos = d.txtPuntosAcum->text();
      Reemplaza(d.txtPuntos, puntos);
      if (acepta == QLatin1String("Enter")) QTest::keyClick(d.txtPuntos, Qt::Key_Return);
      else testenv::clic(d.btnAceptar);
      if (d.isVisible()) d.reject();
    });
    QCOMPARE(ui::ExecModal(d), resultado);
    QCOMPARE(vistos, acumulados);
    QCOMPARE(focoEnPuntos, busca && Clave(tarjeta) > 0);
    QCOMPARE(Mensajes(), mensaje.isEmpty() ? QStringList{} : QStringList{mensaje});
    QCOMPARE(Puntos(QStringLiteral("TARJ0001")), quedan1);
    QCOMPARE(Puntos(QStringLiteral("TARJ0002")), quedan2);
    if (resultado == QDialog::Accepted) QCOMPARE(d.CveIDCard, Clave(tarjeta));
    // Every exchange leaves its history row, from the balance before to the one stored; a
    // refusal leaves none.
    const QString queda = tarjeta == QLatin1String("TARJ0001") ? quedan1 : quedan2;
    QCOMPARE(Historial(), resultado == QDialog::Accepted
                              ? QStringList{tarjeta + QStringLiteral(" X ") +
                                            ui::FormatCurr(QStringLiteral("0.00"), *Currency::parse(puntos)) +
                                            QLatin1Char(' ') + acumulados + QLatin1Char(' ') + queda + QStringLiteral(" 0")}
                              : QStringList{});
    if (!busca || Clave(tarjeta) < 0 || !otra.isEmpty()) QCOMPARE(d.CveIDCard, -1);
  }

  // Enter in the card field never closes the dialog, not even with an empty card; Escape
  // cancels and takes nothing.
  void teclas()
  {
    TfrmPuntosPago d;
    bool abierto = false;
    DialogTester::queueModal([&](QDialog&) {
      QTest::keyClick(d.txtCardID, Qt::Key_Return);
      Reemplaza(d.txtCardID, QStringLiteral("TARJ0001"));
      QTest::keyClick(d.txtCardID, Qt::Key_Return);
      abierto = d.isVisible();
      Reemplaza(d.txtPuntos, QStringLiteral("50"));
      QTest::keyClick(d.txtPuntos, Qt::Key_Escape);
    });
    QCOMPARE(ui::ExecModal(d), int(QDialog::Rejected));
    QVERIFY(abierto);
    QCOMPARE(d.CveIDCard, Clave(QStringLiteral("TARJ0001")));
    QCOMPARE(d.Puntos, Currency(120));
    QCOMPARE(Puntos(QStringLiteral("TARJ0001")), QStringLiteral("120.00"));
    QCOMPARE(Mensajes(), QStringList{});
  }

  // After a refusal the cashier types again without the mouse: the field to correct has the
  // focus with its text selected (the card while none is found, else the points), so what is
  // typed next replaces the wrong text instead of joining it.
  void otraVezTrasElAviso_data()
  {
    QTest::addColumn<QString>("tarjeta");   // searched first
    QTest::addColumn<QString>("puntos");    // refused
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<bool>("otraTarjeta");  // TARJ0001 typed and searched after the refusal
    QTest::newRow("más de los acumulados") << "TARJ0001" << "121" << kMayor << false;
    QTest::newRow("cero") << "TARJ0001" << "0" << kCero << false;
    QTest::newRow("tarjeta desconocida") << "NOEXISTE" << "0" << kTarjeta << true;
    QTest::newRow("tarjeta desconocida con puntos") << "NOEXISTE" << "5" << kMayor << true;
  }
  void otraVezTrasElAviso()
  {
    QFETCH(QString, tarjeta);
    QFETCH(QString, puntos);
    QFETCH(QString, mensaje);
    QFETCH(bool, otraTarjeta);
    TfrmPuntosPago d;
    DialogTester::queueModal([&](QDialog&) {
      Reemplaza(d.txtCardID, tarjeta);
      QTest::keyClick(d.txtCardID, Qt::Key_Return);
      Reemplaza(d.txtPuntos, puntos);
      QTest::keyClick(d.txtPuntos, Qt::Key_Return);
      QCOMPARE(Mensajes(), QStringList{mensaje});
      if (otraTarjeta) {
        QCOMPARE(d.focusWidget(), d.txtCardID);
        fakes::Teclea(d.txtCardID, QStringLiteral("TARJ0001"));
        QTest::keyClick(d.txtCardID, Qt::Key_Return);
      }
      QCOMPARE(d.focusWidget(), d.txtPuntos);
      fakes::Teclea(d.txtPuntos, QStringLiteral("100"));
      QTest::keyClick(d.txtPuntos, Qt::Key_Return);
      if (d.isVisible()) d.reject();
    });
    QCOMPARE(ui::ExecModal(d), int(QDialog::Accepted));
    QCOMPARE(Puntos(QStringLiteral("TARJ0001")), QStringLiteral("20.00"));
  }

  // The arrows (and the wheel) over the points to take never change them: a cashier pressing
  // them while moving about the dialog exchanges exactly the points typed.
  // Enter on a button the focus reached with Tab presses that button, as Space does.
  void enterEnLosBotones_data()
  {
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("resultado");
    QTest::addColumn<QString>("puntos");
    QTest::newRow("aceptar") << 1 << int(QDialog::Accepted) << "70.00";
    QTest::newRow("cancelar") << 2 << int(QDialog::Rejected) << "120.00";
  }
  void enterEnLosBotones()
  {
    QFETCH(int, tabs);
    QFETCH(int, resultado);
    QFETCH(QString, puntos);
    TfrmPuntosPago d;
    QString foco;
    bool abierto = true;
    DialogTester::queueModal([&](QDialog&) {
      d.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      Reemplaza(d.txtCardID, QStringLiteral("TARJ0001"));
      QTest::keyClick(d.txtCardID, Qt::Key_Return);
      Reemplaza(d.txtPuntos, QStringLiteral("50"));
      for (int i = 0; i < tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      foco = QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      abierto = d.isVisible();
      if (abierto) d.reject();
    });
    const int r = ui::ExecModal(d);
    QCOMPARE(foco, tabs == 1 ? QStringLiteral("btnAceptar") : QStringLiteral("btnCancelar"));
    QVERIFY(!abierto);
    QCOMPARE(r, resultado);
    QCOMPARE(Puntos(QStringLiteral("TARJ0001")), puntos);
  }

  void lasFlechasNoCambianLosPuntos_data()
  {
    QTest::addColumn<QList<int>>("teclas");
    QTest::newRow("arriba") << QList<int>{Qt::Key_Up};
    QTest::newRow("abajo") << QList<int>{Qt::Key_Down};
    QTest::newRow("arriba y abajo") << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Down};
    QTest::newRow("abajo dos veces") << QList<int>{Qt::Key_Down, Qt::Key_Down};
  }
  void lasFlechasNoCambianLosPuntos()
  {
    QFETCH(QList<int>, teclas);
    TfrmPuntosPago d;
    QString vistos;
    DialogTester::queueModal([&](QDialog&) {
      Reemplaza(d.txtCardID, QStringLiteral("TARJ0001"));
      QTest::keyClick(d.txtCardID, Qt::Key_Return);
      Reemplaza(d.txtPuntos, QStringLiteral("50"));
      for (int tecla : teclas) QTest::keyClick(d.txtPuntos, Qt::Key(tecla));
      vistos = d.txtPuntos->text();
      QTest::keyClick(d.txtPuntos, Qt::Key_Return);
      if (d.isVisible()) d.reject();
    });
    QCOMPARE(ui::ExecModal(d), int(QDialog::Accepted));
    QCOMPARE(vistos, QStringLiteral("50"));
    QCOMPARE(Puntos(QStringLiteral("TARJ0001")), QStringLiteral("70.00"));
    QCOMPARE(Mensajes(), QStringList{});
  }

  // A card holding a fraction of a cent (points accrue to four decimals): the dialog shows
  // its points to the cent, and exchanging all it shows takes the whole balance, the fraction
  // the display rounds up included; less than that is taken as typed.
  void fraccionDeCentavo_data()
  {
    QTest::addColumn<QString>("puntos");   // typed in the points field
    QTest::addColumn<QString>("tomados");  // taken off the card, exactly
    QTest::addColumn<QString>("queda");    // left on the card, exactly
    QTest::newRow("todo lo que muestra") << "15.76" << "15.7550" << "0.0000";
    QTest::newRow("menos") << "15.75" << "15.7500" << "0.0050";
    // The points are taken to the cent, as the field shows them: a third decimal typed is
    // not taken, never exchanged unseen.
    QTest::newRow("tercer decimal") << "5.255" << "5.2500" << "10.5050";
    QTest::newRow("más decimales") << "5.25999" << "5.2500" << "10.5050";
  }
  void fraccionDeCentavo()
  {
    QFETCH(QString, puntos);
    QFETCH(QString, tomados);
    QFETCH(QString, queda);
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('TARJ0009', 15.755)"));
    TfrmPuntosPago d;
    QString vistos;
    DialogTester::queueModal([&](QDialog&) {
      Reemplaza(d.txtCardID, QStringLiteral("TARJ0009"));
      QTest::keyClick(d.txtCardID, Qt::Key_Return);
      vistos = d.txtPuntosAcum->text();
      Reemplaza(d.txtPuntos, puntos);
      QTest::keyClick(d.txtPuntos, Qt::Key_Return);
      if (d.isVisible()) d.reject();
    });
    QCOMPARE(ui::ExecModal(d), int(QDialog::Accepted));
    QCOMPARE(vistos, QStringLiteral("15.76"));
    QCOMPARE(Mensajes(), QStringList{});
    const auto exacto = [](const QString& sql) {
      return ui::FormatCurr(QStringLiteral("0.0000"), db::TSql(dm::dmDatos->sqlBase, sql).Abre().Fields(0).AsCurrency());
    };
    QCOMPARE(exacto(QStringLiteral("SELECT puntos FROM puntos WHERE idcard = 'TARJ0009'")), queda);
    QCOMPARE(exacto(QStringLiteral("SELECT importe FROM MONEDERO_HISTORIAL WHERE credencial = 'TARJ0009'")), tomados);
    QCOMPARE(exacto(QStringLiteral("SELECT saldo FROM MONEDERO_HISTORIAL WHERE credencial = 'TARJ0009'")), queda);
  }

  // A card number stored twice: the search takes the card's first row, the one the till reads
  // the card with and a cancellation gives points back to, whatever order the rows are stored in.
  void tarjetaRepetida()
  {
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (9000, 'TARJ0003', 100)"));
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (8000, 'TARJ0003', 5)"));
    TfrmPuntosPago d;
    QString vistos;
    DialogTester::queueModal([&](QDialog&) {
      Reemplaza(d.txtCardID, QStringLiteral("TARJ0003"));
      QTest::keyClick(d.txtCardID, Qt::Key_Return);
      vistos = d.txtPuntosAcum->text();
      QTest::keyClick(d.txtPuntos, Qt::Key_Escape);
    });
    ui::ExecModal(d);
    QCOMPARE(d.CveIDCard, 8000);
    QCOMPARE(vistos, QStringLiteral("5.00"));
  }

  // The card showed 120.00 points; another register exchanged some of them before this one
  // accepted. What the card no longer holds is refused, with nothing taken, the dialog open
  // and the points the card holds now shown; what it still holds is taken. The card never
  // goes below zero, nor pays the same points twice.
  void otraCajaCambioLosPuntos_data()
  {
    QTest::addColumn<QString>("otraCaja");  // exchanged at the other register after the search
    QTest::addColumn<QString>("puntos");    // exchanged here
    QTest::addColumn<bool>("cambiados");
    QTest::addColumn<QString>("quedan");
    QTest::newRow("ya no alcanzan") << "100" << "50" << false << "20.00";
    QTest::newRow("se cambiaron todos") << "120" << "1" << false << "0.00";
    QTest::newRow("todavía alcanzan") << "70" << "50" << true << "0.00";
  }
  void otraCajaCambioLosPuntos()
  {
    QFETCH(QString, otraCaja);
    QFETCH(QString, puntos);
    QFETCH(bool, cambiados);
    QFETCH(QString, quedan);
    TfrmPuntosPago d;
    bool abierto = false;
    QString vistos;
    DialogTester::queueModal([&](QDialog&) {
      Reemplaza(d.txtCardID, QStringLiteral("TARJ0001"));
      QTest::keyClick(d.txtCardID, Qt::Key_Return);
      QCOMPARE(d.txtPuntosAcum->text(), QStringLiteral("120.00"));
      auto otra = folder_->connect();
      db::TSql(*otra, QStringLiteral("UPDATE puntos SET puntos = puntos - :n WHERE idcard = 'TARJ0001'"))
          .p(QStringLiteral("n"), otraCaja.toInt())
          .Ejecuta();
      Reemplaza(d.txtPuntos, puntos);
      testenv::clic(d.btnAceptar);
      abierto = d.isVisible();
      vistos = d.txtPuntosAcum->text();
      if (d.isVisible()) d.reject();
    });
    QCOMPARE(ui::ExecModal(d), cambiados ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(Puntos(QStringLiteral("TARJ0001")), quedan);
    if (cambiados) {
      QCOMPARE(Mensajes(), QStringList{});
      // The history tells the balance the exchange found, not the one shown.
      QCOMPARE(Historial(), QStringList{QStringLiteral("TARJ0001 X 50.00 50.00 0.00 0")});
      return;
    }
    QCOMPARE(Historial(), QStringList{});
    QVERIFY(abierto);
    QCOMPARE(vistos, quedan);
    QCOMPARE(Mensajes(), QStringList{QStringLiteral("Cancelar: La tarjeta ya no tiene esos puntos: se cambiaron en otra "
                                                    "caja. Puntos acumulados ahora: %1. No se cambió ningún punto.")
                                         .arg(quedan)});
  }

  // Another register is exchanging 100.00 of the card's 120.00 points at the very moment this
  // one accepts 50.00: this one waits for it and then, the points gone, refuses as above (never
  // an engine error, never below zero); had the other register given up, the 50.00 are taken.
  void otraCajaCambiandoLosPuntos_data()
  {
    QTest::addColumn<bool>("otraConfirma");
    QTest::addColumn<QString>("quedan");
    QTest::newRow("la otra confirma") << true << "20.00";
    QTest::newRow("la otra desiste") << false << "70.00";
  }
  void otraCajaCambiandoLosPuntos()
  {
    QFETCH(bool, otraConfirma);
    QFETCH(QString, quedan);
    TfrmPuntosPago d;
    std::atomic<bool> listo{false};
    QString error;
    std::thread otra;
    DialogTester::queueModal([&](QDialog&) {
      Reemplaza(d.txtCardID, QStringLiteral("TARJ0001"));
      QTest::keyClick(d.txtCardID, Qt::Key_Return);
      otra = std::thread([&] {
        try {
          auto cn = folder_->connect();
          db::TTransaccion tr(*cn);
          db::TSql(*cn, QStringLiteral("UPDATE puntos SET puntos = puntos - 100 WHERE idcard = 'TARJ0001'")).Ejecuta();
          listo = true;
          QThread::msleep(700);  // this register is waiting for the card now
          if (otraConfirma) tr.Commit();
        } catch (const std::exception& e) {
          error = QString::fromUtf8(e.what());
          listo = true;
        }
      });
      QTRY_VERIFY(listo.load());
      Reemplaza(d.txtPuntos, QStringLiteral("50"));
      testenv::clic(d.btnAceptar);
      if (d.isVisible()) d.reject();
    });
    QCOMPARE(ui::ExecModal(d), otraConfirma ? int(QDialog::Rejected) : int(QDialog::Accepted));
    otra.join();
    QCOMPARE(error, QString());
    QCOMPARE(Puntos(QStringLiteral("TARJ0001")), quedan);
    QCOMPARE(Mensajes(), otraConfirma ? QStringList{QStringLiteral("Cancelar: La tarjeta ya no tiene esos puntos: se "
                                                                   "cambiaron en otra caja. Puntos acumulados ahora: "
                                                                   "20.00. No se cambió ningún punto.")}
                                      : QStringList{});
  }
};

TOLVAR_TEST_MAIN(TestPuntosPago)
#include "tst_PuntosPago.moc"
