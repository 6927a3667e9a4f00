// The past-ticket search driven as a cashier would: codes typed or scanned (alternate codes,
// quotes, accents, an empty box), the eight-day window, returned and cancelled lines, the
// document type, the description search through the article picker, and what it hands back.
#include "support/TestEnv.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"
#include "fakes/Teclado.h"

#include "catalogue/ArticuloBusq.h"
#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/dialogs/BuscarTicket.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>
#include <QTreeView>

using BuscarTicket::TfrmBuscarTicket;
using money::Currency;
using ui::DialogTester;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

void activa(QDialog& dlg) {
  dlg.activateWindow();
  if (!QTest::qWaitForWindowActive(&dlg)) qWarning("the dialog did not become active");
}

// Shows the dialog modally, runs f while it is on screen; Cancel when f leaves it open.
int abre(TfrmBuscarTicket& dlg, const std::function<void(TfrmBuscarTicket&)>& f) {
  DialogTester::queueModalResult([&](QDialog&) {
    activa(dlg);
    f(dlg);
    return ui::mrCancel;
  });
  return dlg.ShowModal();
}

void tecleaYEnter(QLineEdit* e, const QString& texto) {
  fakes::Teclea(e, texto);
  QTest::keyClick(e, Qt::Key_Return);
}

// "caja/ticket/cantidad" of every row.
QStringList filas(const TfrmBuscarTicket& dlg) {
  QStringList r;
  for (int i = 0; i < dlg.Modelo()->rowCount(); ++i) {
    auto celda = [&](int col) { return dlg.Modelo()->index(i, col).data().toString(); };
    using M = BuscarTicket::TTicketsModel;
    r << celda(M::colCaja) + QLatin1Char('/') + celda(M::colTicket) + QLatin1Char('/') + celda(M::colCantidad);
  }
  return r;
}

} // namespace

class TestBuscarTicket : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;
  QString codLapiz_, codLeche_;

  QString codigoDe(const QString& descripcion) {
    return db::TSql(*conn_, QStringLiteral("SELECT FIRST 1 c.codigo FROM codigos c JOIN articulos a ON a.clave = c.articulo "
                                           "WHERE a.desc_larga STARTING WITH :d AND c.tipo = 'P'"))
        .p(QStringLiteral("d"), descripcion)
        .Escalar()
        .toString();
  }
  void alterno(const QString& codigo, const QString& alterno) {
    db::TSql(*conn_, QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, :c, 'S')"))
        .p(QStringLiteral("a"), testenv::ArticuloDeCodigo(*conn_, codigo))
        .p(QStringLiteral("c"), alterno)
        .Ejecuta();
  }
  int venta(const QString& tipo, int numero, int caja, int diasAtras, const QString& codigo, const char* cantidad,
            const char* devuelto = "0", const char* estatus = "A", const char* estatusComp = "A") {
    testenv::VentaFixture v;
    v.tipo = tipo;
    v.numero = numero;
    v.caja = caja;
    v.fecha = QDate::currentDate().addDays(-diasAtras);
    v.hora = QTime(10, 30, 15);
    v.cliente = testenv::clave(*conn_, QStringLiteral("clientes"), QString::fromUtf8("ROSA MARIA GUTIERREZ PEÑA"));
    v.estatus = QLatin1String(estatus);
    v.estatusComprobante = QLatin1String(estatusComp);
    v.renglones = {{codigo, c(cantidad), c(devuelto)}};
    return testenv::EscribeVenta(*conn_, v);
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    conn_ = folder_->connect();
    codLapiz_ = codigoDe(QStringLiteral("LAPIZ DEL NO. 2"));
    codLeche_ = codigoDe(QStringLiteral("LECHE ENTERA"));
    QVERIFY(!codLapiz_.isEmpty() && !codLeche_.isEmpty());
    alterno(codLapiz_, QStringLiteral("D'MODA-1"));
    alterno(codLapiz_, QString::fromUtf8("ÁGUILA-Ñ"));
    venta(QStringLiteral("T"), 101, 1, 0, codLapiz_, "2");
    venta(QStringLiteral("T"), 102, 2, 8, codLapiz_, "3", "1");   // eight days ago, partly returned
    venta(QStringLiteral("T"), 103, 1, 9, codLapiz_, "1");        // nine days ago
    venta(QStringLiteral("T"), 104, 1, 0, codLapiz_, "2", "2");   // all returned
    venta(QStringLiteral("T"), 105, 1, 0, codLapiz_, "1", "0", "C");       // sale cancelled
    venta(QStringLiteral("T"), 106, 1, 0, codLapiz_, "1", "0", "A", "C");  // document cancelled
    venta(QStringLiteral("N"), 107, 3, 1, codLapiz_, "1.5");
    venta(QStringLiteral("T"), 108, 1, 0, codLeche_, "1");
  }
  void cleanup() {
    conn_.reset();
    testenv::CierraDemo(folder_);
  }

  void busca_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QStringList>("esperado");
    const QStringList lapiz{QStringLiteral("1/101/2.00"), QStringLiteral("2/102/2.00")};
    QTest::newRow("main code") << QStringLiteral("@lapiz") << "T" << lapiz;
    QTest::newRow("notes only") << QStringLiteral("@lapiz") << "N" << QStringList{QStringLiteral("3/107/1.50")};
    QTest::newRow("alternate code with a quote") << QStringLiteral("d'moda-1") << "T" << lapiz;
    QTest::newRow("alternate code with accents") << QString::fromUtf8("águila-ñ") << "T" << lapiz;
    QTest::newRow("other article") << QStringLiteral("@leche") << "T" << QStringList{QStringLiteral("1/108/1.00")};
    QTest::newRow("quote alone") << QStringLiteral("'") << "T" << QStringList{};
    QTest::newRow("injection text") << QStringLiteral("' OR ''='") << "T" << QStringList{};
    QTest::newRow("unknown code") << QStringLiteral("0000000") << "T" << QStringList{};
    QTest::newRow("empty box") << QString() << "T" << QStringList{};
  }
  void busca() {
    QFETCH(QString, texto);
    QFETCH(QString, comprobante);
    QFETCH(QStringList, esperado);
    if (texto == QLatin1String("@lapiz")) texto = codLapiz_;
    if (texto == QLatin1String("@leche")) texto = codLeche_;
    TfrmBuscarTicket dlg;
    dlg.Comprobante = comprobante;
    abre(dlg, [&](TfrmBuscarTicket& d) {
      tecleaYEnter(d.txtCodigo, texto);
      QCOMPARE(filas(d), esperado);
      QCOMPARE(d.GetCode(), texto.toUpper());
      QCOMPARE(d.txtCodigo->text(), QString());
    });
    QVERIFY(!dlg.bSelec);
  }

  // The window is eight calendar days wherever the shop is: in a town on daylight-saving time
  // (Tijuana), in the week after the clocks moved, a ticket of nine days ago stays out in the
  // first hour of the day and one of eight days ago stays in during its last hour.
  void ochoDiasConCambioDeHorario_data() {
    QTest::addColumn<QDateTime>("ahora");
    QTest::addColumn<QDate>("desde");
    const QTimeZone tijuana("America/Tijuana");
    QTest::newRow("se adelantó el reloj") << QDateTime(QDate(2026, 3, 15), QTime(0, 30), tijuana) << QDate(2026, 3, 7);
    QTest::newRow("se atrasó el reloj") << QDateTime(QDate(2026, 11, 8), QTime(23, 30), tijuana) << QDate(2026, 10, 31);
    QTest::newRow("sin cambio") << QDateTime(QDate(2026, 12, 16), QTime(0, 0, 1), tijuana) << QDate(2026, 12, 8);
  }
  void ochoDiasConCambioDeHorario() {
    QFETCH(QDateTime, ahora);
    QFETCH(QDate, desde);
    if (!QTimeZone("America/Tijuana").isValid()) QSKIP("no time-zone data for America/Tijuana");
    QCOMPARE(BuscarTicket::PrimerDiaBusqueda(ahora), desde);
  }

  void filaMuestraLaVenta() {
    TfrmBuscarTicket dlg;
    dlg.Comprobante = QStringLiteral("T");
    abre(dlg, [&](TfrmBuscarTicket& d) {
      tecleaYEnter(d.txtCodigo, codLapiz_);
      QCOMPARE(testenv::columna(d.lstArticulos, BuscarTicket::TTicketsModel::colFecha).last(),
               QDate::currentDate().addDays(-8).toString(QStringLiteral("dd/MM/yyyy")));
      QCOMPARE(testenv::columna(d.lstArticulos, BuscarTicket::TTicketsModel::colHora).last(), QStringLiteral("10:30:15"));
      QCOMPARE(testenv::columna(d.lstArticulos, BuscarTicket::TTicketsModel::colCantidad).last(), QStringLiteral("2.00"));
      QCOMPARE(testenv::columna(d.lstArticulos, BuscarTicket::TTicketsModel::colCliente).last(),
               QString::fromUtf8("ROSA MARIA GUTIERREZ PEÑA"));
      QVERIFY(testenv::columna(d.lstArticulos, BuscarTicket::TTicketsModel::colArticulo).last().startsWith(
          QStringLiteral("LAPIZ DEL NO. 2")));
    });
  }

  // After a search the newest document is the chosen row and Enter accepts it.
  void enterAceptaElMasReciente() {
    TfrmBuscarTicket dlg;
    dlg.Comprobante = QStringLiteral("T");
    const int r = abre(dlg, [&](TfrmBuscarTicket& d) {
      tecleaYEnter(d.txtCodigo, codLapiz_);
      QVERIFY(d.lstArticulos->hasFocus());
      QTest::keyClick(d.lstArticulos, Qt::Key_Return);
    });
    QCOMPARE(r, ui::mrOk);
    QVERIFY(dlg.bSelec);
    QCOMPARE(dlg.iTicket, 102);
    QCOMPARE(dlg.GetNumCaja(), 2);
  }

  void flechasYDobleClic() {
    TfrmBuscarTicket dlg;
    dlg.Comprobante = QStringLiteral("T");
    const int r = abre(dlg, [&](TfrmBuscarTicket& d) {
      tecleaYEnter(d.txtCodigo, codLapiz_);
      d.txtCodigo->setFocus();
      QTest::keyClick(d.txtCodigo, Qt::Key_Up);
      QCOMPARE(d.lstArticulos->currentIndex().row(), 0);
      testenv::dobleClicFila(d.lstArticulos, 0, BuscarTicket::TTicketsModel::colTicket);
    });
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(dlg.iTicket, 101);
    QCOMPARE(dlg.GetNumCaja(), 1);
  }

  // A scanner types where the focus is: after a code that finds nothing the focus stays in the
  // code box, so the next article scanned is searched instead of its Enter pressing "Aceptar"
  // on the empty list and closing the dialog with nothing chosen.
  void otroCodigoTrasNoHallarNada() {
    TfrmBuscarTicket dlg;
    dlg.Comprobante = QStringLiteral("T");
    abre(dlg, [&](TfrmBuscarTicket& d) {
      tecleaYEnter(d.txtCodigo, QStringLiteral("0000000"));
      QVERIFY(filas(d).isEmpty());
      QVERIFY(d.txtCodigo->text().isEmpty());
      QWidget* foco = QApplication::focusWidget();
      QVERIFY(foco);
      fakes::Teclea(foco, codLapiz_);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QVERIFY(d.isVisible());
      QCOMPARE(filas(d), (QStringList{QStringLiteral("1/101/2.00"), QStringLiteral("2/102/2.00")}));
      // Found: the list has the focus and Enter takes the newest.
      QVERIFY(d.lstArticulos->hasFocus());
      QTest::keyClick(d.lstArticulos, Qt::Key_Return);
    });
    QVERIFY(dlg.bSelec);
    QCOMPARE(dlg.iTicket, 102);
  }

  void aceptarSinFilasNoEligeNada() {
    TfrmBuscarTicket dlg;
    dlg.Comprobante = QStringLiteral("T");
    const int r = abre(dlg, [&](TfrmBuscarTicket& d) { testenv::clic(d.btnAceptar); });
    QCOMPARE(r, ui::mrOk);
    QVERIFY(!dlg.bSelec);
  }

  void escapeCancela() {
    TfrmBuscarTicket dlg;
    dlg.Comprobante = QStringLiteral("T");
    const int r = abre(dlg, [&](TfrmBuscarTicket& d) {
      tecleaYEnter(d.txtCodigo, codLapiz_);
      QTest::keyClick(d.lstArticulos, Qt::Key_Escape);
    });
    QCOMPARE(r, ui::mrCancel);
    QVERIFY(!dlg.bSelec);
    const ini::TIniFile f(folder_->file(QStringLiteral("config.ini")));
    QVERIFY(f.ValueExists(QStringLiteral("BuscarTicket"), QStringLiteral("Posx")));
    QVERIFY(f.ValueExists(QStringLiteral("BuscarTicket"), QStringLiteral("Posy")));
  }

  // Codes of digits only: letters typed are dropped, a code from the picker is searched as it is.
  void sinLetrasEnCodigos() {
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("UPDATE config SET letraencodigo = 'N'")).Ejecuta();
    TfrmBuscarTicket dlg;
    dlg.Comprobante = QStringLiteral("T");
    abre(dlg, [&](TfrmBuscarTicket& d) {
      QVERIFY(!d.Letras());
      fakes::Teclea(d.txtCodigo, QStringLiteral("A1'b2"));
      QCOMPARE(d.txtCodigo->text(), QStringLiteral("12"));
      // The description is words for the article picker: every character is taken.
      fakes::Teclea(d.txtDescripcion, QString::fromUtf8("lápiz d'2"));
      QCOMPARE(d.txtDescripcion->text(), QString::fromUtf8("LÁPIZ D'2"));
    });
  }

  // A code with letters chosen in the picker ("Buscar") is searched as it is, even where the
  // code box takes digits only.
  void codigoConLetrasDesdeElSelector() {
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("UPDATE config SET letraencodigo = 'N'")).Ejecuta();
    db::TSql(*conn_, QStringLiteral("UPDATE codigos SET codigo = 'LAPIZ-A1' WHERE codigo = :c")).p(QStringLiteral("c"), codLapiz_).Ejecuta();
    TfrmBuscarTicket dlg;
    dlg.Comprobante = QStringLiteral("T");
    abre(dlg, [&](TfrmBuscarTicket& d) {
      DialogTester::queueModal([&](QDialog& q) {
        auto& picker = static_cast<ArticuloBusq::TfrmArticuloBusq&>(q);
        const int fila = int(testenv::columna(picker.lstArticulos, 2).indexOf(QStringLiteral("LAPIZ-A1")));
        QVERIFY(fila >= 0);
        picker.lstArticulos->setFocus();
        picker.lstArticulos->setCurrentIndex(picker.lstArticulos->model()->index(fila, 2));
        testenv::clic(picker.btnSeleccionar);
      });
      testenv::clic(d.btnBuscar);
      QCOMPARE(d.GetCode(), QStringLiteral("LAPIZ-A1"));
      QCOMPARE(filas(d), (QStringList{QStringLiteral("1/101/2.00"), QStringLiteral("2/102/2.00")}));
    });
  }

  // The description goes to the article picker; the article chosen there is searched.
  void porDescripcion() {
    TfrmBuscarTicket dlg;
    dlg.Comprobante = QStringLiteral("T");
    QString preset;
    abre(dlg, [&](TfrmBuscarTicket& d) {
      DialogTester::queueModal([&](QDialog& q) {
        auto& picker = static_cast<ArticuloBusq::TfrmArticuloBusq&>(q);
        preset = picker.sArticulo;
        QVERIFY(picker.lstArticulos->model()->rowCount() > 0);
        picker.lstArticulos->setFocus();
        picker.lstArticulos->setCurrentIndex(picker.lstArticulos->model()->index(0, 2));
        testenv::clic(picker.btnSeleccionar);
      });
      tecleaYEnter(d.txtDescripcion, QStringLiteral("lapiz del no"));
      QCOMPARE(filas(d), (QStringList{QStringLiteral("1/101/2.00"), QStringLiteral("2/102/2.00")}));
      QCOMPARE(d.txtDescripcion->text(), QString());
      QCOMPARE(d.focusWidget(), d.txtCodigo);
    });
    QCOMPARE(preset, QStringLiteral("LAPIZ DEL NO"));
  }
};

TOLVAR_TEST_MAIN(TestBuscarTicket)
#include "tst_BuscarTicket.moc"
