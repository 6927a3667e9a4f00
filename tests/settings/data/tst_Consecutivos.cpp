// The document numbering window on the demo shop: what "Actual" shows per document type and
// box (per box and shared numberings, types never issued, the FOLIOS row above the stored
// documents), who may set a new number, and that a number set takes effect in the sale's own
// numbering (VentaGuardado::SiguienteFolio and the TICKET/FACTURA counters). Last, on a
// private Firebird server, a register saving notes in another process while the number is
// set repeats no number.
//
// The same executable is that register: started with "--notas PORT DATABASE PASSWORD FOLDER"
// it saves notes of box 2 until FOLDER/alto exists, then writes how many it saved.
#include "support/Autorizacion.h"
#include "support/OtraCaja.h"
#include "support/PantallaVentas.h"
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/GanchosVenta.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentaGuardado.h"
#include "settings/data/Consecutivos.h"
#include "settings/RegistroConfiguracion.h"
#include "core/Modulos.h"

#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using Consecutivos::TfrmConsecutivos;
using ui::DialogTester;

namespace {

// Saves a note of box 2 as the sale save numbers it: the numbering drawn, the document row,
// one transaction, run again after a conflict.
int GuardaNota(db::TZConnection& conn, int caja) {
  for (;;) {
    try {
      db::TTransaccion tr(conn);
      const int numero = VentaGuardado::SiguienteFolio(conn, QStringLiteral("N"), caja);
      db::TSql(conn, QStringLiteral("INSERT INTO comprobantes (tipo, numero, caja, estatus, fecha) "
                                    "VALUES ('N', :n, :caja, 'A', CURRENT_DATE)"))
          .p(QStringLiteral("n"), numero)
          .p(QStringLiteral("caja"), caja)
          .Ejecuta();
      tr.Commit();
      return numero;
    } catch (const VentaGuardado::EConflictoFolio&) {
    }
  }
}

int EjecutaNotas(int puerto, const QString& base, const QString& clave, const QString& carpeta) {
  db::TZConnection conn;
  testenv::AsignaServidorFirebird(conn, puerto, base, clave);
  conn.Connect();
  QFile listo(carpeta + QStringLiteral("/listo"));
  listo.open(QIODevice::WriteOnly);
  listo.close();
  int n = 0;
  while (!QFile::exists(carpeta + QStringLiteral("/alto"))) {
    GuardaNota(conn, 2);
    ++n;
  }
  QFile hecho(carpeta + QStringLiteral("/hecho"));
  hecho.open(QIODevice::WriteOnly);
  hecho.write(QByteArray::number(n));
  return 0;
}

} // namespace

class tst_Consecutivos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  void ejecuta(const QString& sql) { conn().ExecuteDirect(sql); }
  int entero(const QString& sql) { return testenv::scalar(conn(), sql).toInt(); }
  void privilegio(const QString& codigo, bool tiene) {
    ejecuta(QStringLiteral("DELETE FROM privilegios WHERE usuario = 7 AND clave = '%1'").arg(codigo));
    if (tiene) ejecuta(QStringLiteral("INSERT INTO privilegios (usuario, clave) VALUES (7, '%1')").arg(codigo));
  }
  // Notes 1..3 at box 1 and 1..7 at box 2, an adjustment 4 at box 1; no other documents.
  void documentos() {
    ejecuta(QStringLiteral("DELETE FROM comprobantes"));
    ejecuta(QStringLiteral("DELETE FROM folios"));
    ejecuta(QStringLiteral("DELETE FROM ComprobanteTicket"));
    ejecuta(QStringLiteral("DELETE FROM ComprobanteFactura"));
    ejecuta(QStringLiteral("DELETE FROM cajas"));
    for (int caja : {1, 2}) ejecuta(QStringLiteral("INSERT INTO cajas (numero) VALUES (%1)").arg(caja));
    for (int i = 1; i <= 3; ++i)
      ejecuta(QStringLiteral("INSERT INTO comprobantes (tipo, numero, caja) VALUES ('N', %1, 1)").arg(i));
    for (int i = 1; i <= 7; ++i)
      ejecuta(QStringLiteral("INSERT INTO comprobantes (tipo, numero, caja) VALUES ('N', %1, 2)").arg(i));
    ejecuta(QStringLiteral("INSERT INTO comprobantes (tipo, numero, caja) VALUES ('A', 4, 1)"));
  }
  void global(const QString& columna, const QString& valor) {
    ejecuta(QStringLiteral("UPDATE config SET %1 = '%2'").arg(columna, valor));
  }
  // Opens the window (with [Consec] pointing at the row and box), runs que on it, and closes it
  // with Aceptar unless que closed it.
  void abre(int fila, const QString& caja, const std::function<void(TfrmConsecutivos&)>& que) {
    {
      ini::TIniFile f(rezConsts::ArchivoConfiguracion());
      f.WriteInteger(QStringLiteral("Consec"), QStringLiteral("Comprobante"), fila);
      f.WriteString(QStringLiteral("Consec"), QStringLiteral("Caja"), caja);
    }
    TfrmConsecutivos w;
    w.iUsuario = 7;
    DialogTester::queueModal([&](QDialog&) { que(w); });
    ui::ExecModal(w);
  }
  // The consecutivos rows as "letter/number/box", listed.
  QString guardados() {
    return testenv::scalar(conn(), QStringLiteral("SELECT COALESCE(LIST(comprobante || '/' || numero || '/' || caja), '') "
                                                  "FROM consecutivos"));
  }
  QStringList mensajes() {
    QStringList r;
    for (const ui::DialogRecord& d : DialogTester::records())
      if (d.kind != ui::DialogKind::Modal) r << d.text;
    return r;
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(dm::ConectaBaseDatos());
    DialogTester::clear();
    documentos();
    global(QStringLiteral("NOTAGLOBAL"), QStringLiteral("N"));
    global(QStringLiteral("AJUSTEGLOBAL"), QStringLiteral("S"));
    // The window's user: an active seller, whose privileges follow; V11 opened the window.
    ejecuta(QStringLiteral("INSERT INTO usuarios (clave, login, nombre, tipousuario, estatus) VALUES (7, 'CAJERO', "
                           "'CAJERO', 2, 'A')"));
    privilegio(QStringLiteral("V11"), true);
    privilegio(QStringLiteral("V12"), true);
  }
  void cleanup() {
    const int pendientes = DialogTester::pendingModals() + DialogTester::pendingAnswers();
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(pendientes, 0);
  }

  // "Actual" on opening and after choosing another row or box.
  void actual_data() {
    QTest::addColumn<int>("fila");          // AJUSTE, COTIZACION, FACTURA, NOTA, TICKET
    QTest::addColumn<QString>("caja");      // "0": none selected
    QTest::addColumn<QString>("preparar");  // SQL run before opening
    QTest::addColumn<int>("esperado");
    QTest::newRow("nota por caja 1") << 3 << "1" << "" << 3;
    QTest::newRow("nota por caja 2") << 3 << "2" << "" << 7;
    QTest::newRow("nota por caja sin caja: la mayor") << 3 << "0" << "" << 7;
    QTest::newRow("nota compartida") << 3 << "1" << "UPDATE config SET NOTAGLOBAL = 'S'" << 7;
    QTest::newRow("ajuste compartido") << 0 << "2" << "" << 4;
    QTest::newRow("cotizacion nunca emitida") << 1 << "1" << "" << 0;
    QTest::newRow("folio arriba de los documentos")
        << 3 << "1" << "INSERT INTO folios (tipo, caja, numero) VALUES ('N', 1, 40)" << 40;
    QTest::newRow("folio de otra caja no cuenta")
        << 3 << "1" << "INSERT INTO folios (tipo, caja, numero) VALUES ('N', 2, 40)" << 3;
    QTest::newRow("ticket: la mayor clave del contador")
        << 4 << "2" << "INSERT INTO ComprobanteTicket (clave, caja) VALUES (55, 1)" << 55;
  }
  void actual() {
    QFETCH(int, fila);
    QFETCH(QString, caja);
    QFETCH(QString, preparar);
    QFETCH(int, esperado);
    if (!preparar.isEmpty()) ejecuta(preparar);
    int alAbrir = -1, trasCambiar = -1;
    abre(fila, caja, [&](TfrmConsecutivos& w) {
      alAbrir = w.txtConsecActual->text().toInt();
      QCOMPARE(w.txtConsecNuevo->text().toInt(), alAbrir);
      // Away and back: the look-up of a click gives the same.
      w.grdComprobante->setCurrentRow((fila + 1) % 5);
      w.grdComprobante->setCurrentRow(fila);
      trasCambiar = w.txtConsecActual->text().toInt();
      w.reject();
    });
    QCOMPARE(alAbrir, esperado);
    QCOMPARE(trasCambiar, esperado);
  }

  // Setting a number: what the next document of that numbering and of the others gets.
  void nuevo_data() {
    QTest::addColumn<bool>("v12");
    QTest::addColumn<int>("fila");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("nuevo");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("consecutivos");   // the rows afterwards
    QTest::addColumn<int>("siguienteCaja2");     // the next NOTA of box 2
    QTest::addColumn<int>("siguienteCaja1");     // the next NOTA of box 1
    QTest::newRow("500 para NOTA en la caja 2") << true << 3 << "2" << "500" << "" << "N/500/2" << 501 << 4;
    QTest::newRow("sin V12 solo se cierra") << false << 3 << "2" << "" << "" << "" << 8 << 4;
    QTest::newRow("cero") << true << 3 << "2" << "0" << Consecutivos::kIntroduceNumero << "" << 8 << 4;
    QTest::newRow("menor que el actual") << true << 3 << "2" << "6" << Consecutivos::kNumeroMenor << "" << 8 << 4;
    QTest::newRow("igual al actual") << true << 3 << "2" << "7" << "" << "" << 8 << 4;
    // The next document must still have a number: the largest integer is refused.
    QTest::newRow("el mayor entero") << true << 3 << "2" << "2147483647" << Consecutivos::kNumeroMayor << "" << 8 << 4;
    QTest::newRow("el mayor permitido") << true << 3 << "2" << "2147483646" << "" << "N/2147483646/2" << 2147483647
                                        << 4;
    QTest::newRow("por caja sin caja") << true << 3 << "0" << "90" << Consecutivos::kSeleccionaCaja << "" << 8 << 4;
    // Shared numbering and the counters are recorded against a register too: never -1.
    QTest::newRow("compartida sin caja") << true << 0 << "0" << "90" << Consecutivos::kSeleccionaCaja << "" << 8 << 4;
    QTest::newRow("ticket sin caja") << true << 4 << "0" << "900" << Consecutivos::kSeleccionaCaja << "" << 8 << 4;
  }
  void nuevo() {
    QFETCH(bool, v12);
    QFETCH(int, fila);
    QFETCH(QString, caja);
    QFETCH(QString, nuevo);
    QFETCH(QString, mensaje);
    QFETCH(QString, consecutivos);
    QFETCH(int, siguienteCaja2);
    QFETCH(int, siguienteCaja1);
    privilegio(QStringLiteral("V12"), v12);
    bool cerrada = false;
    abre(fila, caja, [&](TfrmConsecutivos& w) {
      QCOMPARE(w.txtConsecNuevo->isVisible(), v12);
      QCOMPARE(w.lblNuevo->isVisible(), v12);
      if (v12) {
        w.txtConsecNuevo->selectAll();
        if (nuevo.isEmpty())
          w.txtConsecNuevo->clear();
        else
          QTest::keyClicks(w.txtConsecNuevo, nuevo);
      }
      w.btnAceptar->click();
      cerrada = !w.isVisible();
    });
    QVERIFY(cerrada);
    QCOMPARE(mensajes(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    QCOMPARE(guardados(), consecutivos);
    {
      db::TTransaccion tr(conn());
      QCOMPARE(VentaGuardado::SiguienteFolio(conn(), QStringLiteral("N"), 2), siguienteCaja2);
      QCOMPARE(VentaGuardado::SiguienteFolio(conn(), QStringLiteral("N"), 1), siguienteCaja1);
    }
  }

  // V12 or V11 taken away, or the user deactivated, while the window is open: the number typed
  // is not recorded, the window says so and closes, and the numbering goes on as before;
  // another privilege taken away does not stand in the way.
  void privilegioQuitadoAntesDeAceptar_data() {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QString>("mensaje");   // empty: the number is recorded
    QTest::newRow("V12 quitado") << "DELETE FROM privilegios WHERE usuario = 7 AND clave = 'V12'"
                                 << testenv::AutorizacionRetirada(QStringLiteral("V12"), Consecutivos::kNoGuardado);
    QTest::newRow("V11 quitado") << "DELETE FROM privilegios WHERE usuario = 7 AND clave = 'V11'"
                                 << testenv::AutorizacionRetirada(QStringLiteral("V11"), Consecutivos::kNoGuardado);
    QTest::newRow("usuario desactivado") << "UPDATE usuarios SET estatus = 'I' WHERE clave = 7"
                                         << testenv::AutorizacionRetirada(QStringLiteral("V11"), Consecutivos::kNoGuardado);
    QTest::newRow("otro privilegio quitado") << "DELETE FROM privilegios WHERE usuario = 7 AND clave = 'V10'" << QString();
  }
  void privilegioQuitadoAntesDeAceptar() {
    QFETCH(QString, cambio);
    QFETCH(QString, mensaje);
    privilegio(QStringLiteral("V10"), true);
    abre(3, QStringLiteral("2"), [&](TfrmConsecutivos& w) {
      QVERIFY(w.txtConsecNuevo->isVisible());
      ejecuta(cambio);
      w.txtConsecNuevo->selectAll();
      QTest::keyClicks(w.txtConsecNuevo, QStringLiteral("500"));
      w.btnAceptar->click();
      QVERIFY(!w.isVisible());
    });
    QVERIFY(!conn().InTransaction());
    QCOMPARE(mensajes(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    QCOMPARE(guardados(), mensaje.isEmpty() ? QStringLiteral("N/500/2") : QString());
    db::TTransaccion tr(conn());
    QCOMPARE(VentaGuardado::SiguienteFolio(conn(), QStringLiteral("N"), 2), mensaje.isEmpty() ? 501 : 8);
  }

  // V12 taken away by another workstation in the same transaction as a note it is saving at
  // box 2: the new number waits for that commit and finds the right gone, so nothing is
  // recorded although the right was there when "Aceptar" was pressed.
  void v12QuitadoMientrasOtraCajaGuarda() {
    ejecuta(QStringLiteral("INSERT INTO folios (tipo, caja, numero) VALUES ('N', 2, 7)"));
    abre(3, QStringLiteral("2"), [&](TfrmConsecutivos& w) {
      w.txtConsecNuevo->selectAll();
      QTest::keyClicks(w.txtConsecNuevo, QStringLiteral("50"));
      testenv::OtraCaja otra(*folder_,
                             QStringLiteral("EXECUTE BLOCK (otro INTEGER = :otro) AS BEGIN "
                                            "UPDATE folios SET numero = 10 WHERE tipo = 'N' AND caja = 2; "
                                            "DELETE FROM privilegios WHERE usuario = 7 AND clave = 'V12'; END"),
                             10, 500, false);
      w.btnAceptar->click();
      otra.Termina();
    });
    QCOMPARE(mensajes(), QStringList{testenv::AutorizacionRetirada(QStringLiteral("V12"), Consecutivos::kNoGuardado)});
    QCOMPARE(guardados(), QString());
    db::TTransaccion tr(conn());
    QCOMPARE(VentaGuardado::SiguienteFolio(conn(), QStringLiteral("N"), 2), 11);
  }

  // The database refuses the save (here a trigger of the test stands for any engine failure):
  // the window says in Spanish that the new number was not stored, with the engine's reason,
  // and the numbering goes on as before.
  void laBaseRechaza_data() {
    QTest::addColumn<int>("fila");
    QTest::addColumn<QString>("letra");
    QTest::newRow("nota") << 3 << "N";
    QTest::newRow("ticket") << 4 << "T";
  }
  void laBaseRechaza() {
    QFETCH(int, fila);
    QFETCH(QString, letra);
    // The next number of that numbering: a note's FOLIOS, the ticket counter's generator.
    const auto siguiente = [&] {
      if (letra == QLatin1String("T"))
        return entero(QStringLiteral("SELECT GEN_ID(GEN_COMPROBANTETICKET, 0) + 1 FROM rdb$database"));
      db::TTransaccion tr(conn());
      return VentaGuardado::SiguienteFolio(conn(), letra, 2);
    };
    const int esperado = siguiente();
    ejecuta(QStringLiteral("CREATE EXCEPTION EX_PRUEBA_CONSEC 'consecutivos fuera de servicio'"));
    ejecuta(QStringLiteral("CREATE TRIGGER TR_PRUEBA_CONSEC FOR consecutivos BEFORE INSERT AS "
                           "BEGIN EXCEPTION EX_PRUEBA_CONSEC; END"));
    abre(fila, QStringLiteral("2"), [&](TfrmConsecutivos& w) {
      w.txtConsecNuevo->selectAll();
      QTest::keyClicks(w.txtConsecNuevo, QStringLiteral("500"));
      w.btnAceptar->click();
    });
    QCOMPARE(mensajes().size(), 1);
    QVERIFY2(mensajes().at(0).startsWith(Consecutivos::kNoSeGuardo), qPrintable(mensajes().at(0)));
    QVERIFY2(mensajes().at(0).contains(QStringLiteral("consecutivos fuera de servicio")), qPrintable(mensajes().at(0)));
    QCOMPARE(guardados(), QString());
    QCOMPARE(siguiente(), esperado);
  }

  // Another workstation switches the notes between per register and shared, and commits, after
  // the window read the scope and before the new number locks the numbering: the number is
  // checked and recorded in the scope as stored under the lock (the row the sales of that scope
  // draw from), and the row of the scope left behind is not touched.
  void cambiaLaNumeracionAlGuardar_data() {
    QTest::addColumn<QString>("antes");     // notaglobal when the window read the numbering
    QTest::addColumn<QString>("despues");   // notaglobal committed meanwhile
    QTest::addColumn<int>("cajaFolio");     // the FOLIOS row of the scope after the switch
    QTest::addColumn<int>("cajaDejada");    // the FOLIOS row of the scope before it
    QTest::newRow("por caja a todas las cajas") << "N" << "S" << -1 << 2;
    QTest::newRow("todas las cajas a por caja") << "S" << "N" << 2 << -1;
  }
  void cambiaLaNumeracionAlGuardar() {
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    QFETCH(int, cajaFolio);
    QFETCH(int, cajaDejada);
    ejecuta(QStringLiteral("UPDATE config SET notaglobal = '%1'").arg(antes));
    ejecuta(QStringLiteral("INSERT INTO folios (tipo, caja, numero) VALUES ('N', 2, 7)"));
    ejecuta(QStringLiteral("INSERT INTO folios (tipo, caja, numero) VALUES ('N', -1, 9)"));
    const Consecutivos::TNumeracion n = Consecutivos::Numeracion(conn(), QStringLiteral("N"), 2);
    const testenv::CambioDeNumeracion cambio(*folder_, despues);
    QCOMPARE(Consecutivos::Guarda(conn(), n, 50, {}), Consecutivos::TResultado::Guardado);
    QVERIFY(cambio.Hecho());
    QCOMPARE(testenv::scalar(conn(), QStringLiteral("SELECT numero FROM folios WHERE tipo = 'N' AND caja = %1").arg(cajaFolio))
                 .toInt(),
             50);
    QCOMPARE(testenv::scalar(conn(), QStringLiteral("SELECT numero FROM folios WHERE tipo = 'N' AND caja = %1").arg(cajaDejada))
                 .toInt(),
             cajaDejada == 2 ? 7 : 9);
  }

  // Alt+C takes the keyboard to the register list; a register chosen there by the arrows is
  // the one the new number is recorded for.
  void cajaPorTeclado() {
    abre(3, QStringLiteral("0"), [&](TfrmConsecutivos& w) {
      w.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      w.txtConsecNuevo->setFocus();
      QTest::keyClick(&w, Qt::Key_C, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.cmbCaja));
      QTest::keyClick(w.cmbCaja, Qt::Key_Down);
      QTest::keyClick(w.cmbCaja, Qt::Key_Down);
      QCOMPARE(w.cmbCaja->currentText(), QStringLiteral("2"));
      QCOMPARE(w.txtConsecActual->text(), QStringLiteral("7"));
      QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.txtConsecNuevo));
      w.txtConsecNuevo->selectAll();
      QTest::keyClicks(w.txtConsecNuevo, QStringLiteral("300"));
      QTest::keyClick(w.txtConsecNuevo, Qt::Key_Return);
    });
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(testenv::scalar(conn(), QStringLiteral("SELECT LIST(comprobante || '/' || numero || '/' || caja) FROM consecutivos")),
             QStringLiteral("N/300/2"));
  }

  // TICKET and FACTURA go on from the number set, whatever the box.
  void contadores_data() {
    QTest::addColumn<int>("fila");
    QTest::addColumn<QString>("tabla");
    QTest::newRow("ticket") << 4 << "ComprobanteTicket";
    QTest::newRow("factura") << 2 << "ComprobanteFactura";
  }
  void contadores() {
    QFETCH(int, fila);
    QFETCH(QString, tabla);
    abre(fila, QStringLiteral("1"), [&](TfrmConsecutivos& w) {
      w.txtConsecNuevo->selectAll();
      QTest::keyClicks(w.txtConsecNuevo, QStringLiteral("900"));
      w.btnAceptar->click();
    });
    QCOMPARE(mensajes(), QStringList());
    db::TSql siguiente(conn(), QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (caja) VALUES (2) RETURNING clave"));
    siguiente.Ejecuta();
    QCOMPARE(siguiente.q.FieldByName(QStringLiteral("clave")).AsInteger(), 901);
  }

  // Two saves drew ticket (or invoice) numbers and were rolled back: their numbers are gone
  // from the counter, and the next document takes the one after them. "Actual" is that last
  // number drawn, a number inside the gap is refused, and a number set goes on exactly there.
  void huecoDelContador_data() {
    QTest::addColumn<int>("fila");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<int>("desplazamiento");   // what is typed, from the last stored key
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<int>("siguiente");        // from the last stored key
    QTest::newRow("ticket dentro del hueco") << 4 << "ComprobanteTicket" << 1 << Consecutivos::kNumeroMenor << 3;
    QTest::newRow("ticket al final del hueco") << 4 << "ComprobanteTicket" << 2 << "" << 3;
    QTest::newRow("ticket después del hueco") << 4 << "ComprobanteTicket" << 10 << "" << 11;
    QTest::newRow("factura dentro del hueco") << 2 << "ComprobanteFactura" << 1 << Consecutivos::kNumeroMenor << 3;
  }
  void huecoDelContador() {
    QFETCH(int, fila);
    QFETCH(QString, tabla);
    QFETCH(int, desplazamiento);
    QFETCH(QString, mensaje);
    QFETCH(int, siguiente);
    auto toma = [&] {
      db::TSql s(conn(), QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (caja) VALUES (1) RETURNING clave"));
      s.Ejecuta();
      return s.q.FieldByName(QStringLiteral("clave")).AsInteger();
    };
    const int guardado = toma();
    for (int vez = 0; vez < 2; ++vez) {
      db::TTransaccion tr(conn());
      toma();   // rolled back: the number stays drawn
    }
    int actual = -1;
    abre(fila, QStringLiteral("1"), [&](TfrmConsecutivos& w) {
      actual = w.txtConsecActual->text().toInt();
      w.txtConsecNuevo->selectAll();
      QTest::keyClicks(w.txtConsecNuevo, QString::number(guardado + desplazamiento));
      w.btnAceptar->click();
    });
    QCOMPARE(actual, guardado + 2);
    QCOMPARE(mensajes(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    QCOMPARE(toma(), guardado + siguiente);
  }

  // The window remembers the row and box chosen last.
  void recuerdaFilaYCaja() {
    abre(0, QStringLiteral("1"), [](TfrmConsecutivos& w) {
      w.grdComprobante->setCurrentRow(3);
      w.cmbCaja->setCurrentIndex(w.cmbCaja->findText(QStringLiteral("2")));
      w.reject();
    });
    const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    QCOMPARE(f.ReadString(QStringLiteral("Consec"), QStringLiteral("Caja"), QString()), QStringLiteral("2"));
    QCOMPARE(f.ReadInteger(QStringLiteral("Consec"), QStringLiteral("Comprobante"), -1), 3);
  }

  // The sales window's command: filled by the settings registration.
  void ganchoRegistrado() {
    GanchosVenta::Consecutivos() = nullptr;
    Modulos::TRegistro registro;
    RegistroConfiguracion::Registra(registro);
    QVERIFY(bool(GanchosVenta::Consecutivos()));
  }

  // The sales window's "Consecutivos": offered once the hook is filled; the window only for a
  // user holding V11, the supervisor's dialog (type V11) otherwise.
  void comandoDeVentas_data() {
    QTest::addColumn<bool>("gancho");
    QTest::addColumn<bool>("v11");
    QTest::addColumn<bool>("abre");
    QTest::newRow("sin gancho") << false << true << false;
    QTest::newRow("con V11") << true << true << true;
    QTest::newRow("sin V11") << true << false << false;
  }
  void comandoDeVentas() {
    QFETCH(bool, gancho);
    QFETCH(bool, v11);
    QFETCH(bool, abre);
    int abierta = 0;
    int32_t usuario = -1;
    GanchosVenta::Consecutivos() = nullptr;
    if (gancho) GanchosVenta::Consecutivos() = [&](QWidget*, int32_t u) {
      ++abierta;
      usuario = u;
    };
    ejecuta(QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V11'"));
    if (v11) ejecuta(QStringLiteral("INSERT INTO privilegios (usuario, clave) VALUES (1, 'V11')"));
    {
      auto frm = testenv::AbreVentas(false, 1);
      QCOMPARE(frm->mnuConsecutivos->isEnabled(), gancho);
      QCOMPARE(frm->mnuConsecutivos->text(), QStringLiteral("Consecutivos"));
      frm->mnuConsecutivos->trigger();
      QCOMPARE(abierta, abre ? 1 : 0);
      if (abre) QCOMPARE(usuario, 1);
      const bool supervisor = gancho && !v11;
      QCOMPARE(DialogTester::last().objectName, supervisor ? QStringLiteral("frmAutoriza") : QString());
    }
    GanchosVenta::Consecutivos() = nullptr;
  }

  // Another register is saving a note of box 2 at this very moment (its transaction holds the
  // numbering): the new number waits for that save and is then checked against the number it
  // took, instead of failing with the engine's words.
  void mientrasOtraCajaGuarda_data() {
    QTest::addColumn<QString>("nuevo");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("consecutivos");
    QTest::addColumn<int>("siguiente");   // the next note of box 2
    QTest::newRow("arriba del que tomó") << "50" << "" << "N/50/2" << 51;
    QTest::newRow("debajo del que tomó") << "9" << Consecutivos::kNumeroMenor << "" << 11;
  }
  void mientrasOtraCajaGuarda() {
    QFETCH(QString, nuevo);
    QFETCH(QString, mensaje);
    QFETCH(QString, consecutivos);
    QFETCH(int, siguiente);
    ejecuta(QStringLiteral("INSERT INTO folios (tipo, caja, numero) VALUES ('N', 2, 7)"));
    abre(3, QStringLiteral("2"), [&](TfrmConsecutivos& w) {
      QCOMPARE(w.txtConsecActual->text(), QStringLiteral("7"));
      w.txtConsecNuevo->selectAll();
      QTest::keyClicks(w.txtConsecNuevo, nuevo);
      testenv::OtraCaja otra(*folder_, QStringLiteral("UPDATE folios SET numero = :otro WHERE tipo = 'N' AND caja = 2"),
                             10);
      w.btnAceptar->click();
      otra.Termina();
    });
    QCOMPARE(mensajes(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    QCOMPARE(guardados(), consecutivos);
    db::TTransaccion tr(conn());
    QCOMPARE(VentaGuardado::SiguienteFolio(conn(), QStringLiteral("N"), 2), siguiente);
  }

  // Another register saves notes of box 2 while the number is set: no number twice, and every
  // note after the change is above it.
  void otraCajaVendiendo() {
    const QString clave = QStringLiteral("consec-prueba");
    testenv::ServidorFirebird servidor(clave);
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    const QString base = servidor.Raiz() + QStringLiteral("/ventas.fdb");
    delete dm::dmDatos;   // the file is copied closed
    dm::dmDatos = nullptr;
    QVERIFY(QFile::copy(folder_->ventas(), base));
    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner);
    db::TZConnection c;
    testenv::AsignaServidorFirebird(c, servidor.Puerto(), base, clave);
    c.Connect();

    QTemporaryDir trabajo;
    QProcess otra;
    otra.setProcessChannelMode(QProcess::ForwardedChannels);
    otra.start(QCoreApplication::applicationFilePath(),
               testenv::ArgumentosHijo({QStringLiteral("--notas"), QString::number(servidor.Puerto()), base, clave,
                                        trabajo.path()}));
    QVERIFY(otra.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(trabajo.filePath(QStringLiteral("listo"))), 30000);
    QTest::qWait(300);
    int fijado = 0;
    for (int intento = 0; intento < 50 && fijado == 0; ++intento) {
      try {
        const int n = Consecutivos::Actual(c, Consecutivos::Numeracion(c, QStringLiteral("N"), 2)) + 1000;
        if (Consecutivos::Guarda(c, Consecutivos::Numeracion(c, QStringLiteral("N"), 2), n, {}) ==
            Consecutivos::TResultado::Guardado)
          fijado = n;
      } catch (const VentaGuardado::EConflictoFolio&) {
      }
    }
    QVERIFY(fijado > 0);
    QTest::qWait(300);
    QFile alto(trabajo.filePath(QStringLiteral("alto")));
    QVERIFY(alto.open(QIODevice::WriteOnly));
    alto.close();
    QVERIFY(otra.waitForFinished(30000));
    QCOMPARE(otra.exitCode(), 0);
    QCOMPARE(testenv::scalar(c, QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT numero) FROM comprobantes "
                                               "WHERE tipo = 'N' AND caja = 2")),
             QStringLiteral("0"));
    // Notes after the change are numbered from it on: none between the old last and it.
    QVERIFY(testenv::scalar(c, QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'N' AND caja = 2 "
                                              "AND numero > %1").arg(fijado)).toInt() > 0);
    QCOMPARE(testenv::scalar(c, QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'N' AND caja = 2 "
                                               "AND numero = %1").arg(fijado)),
             QStringLiteral("0"));
    c.Disconnect();
    QVERIFY(dm::ConectaBaseDatos());
  }
};

int principal_tst_Consecutivos(int argc, char** argv) {
  if (argc >= 6 && qstrcmp(argv[1], "--notas") == 0) {
    QApplication app(argc, argv);
    testenv::initTestProcess();
    return EjecutaNotas(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
  }
  QApplication app(argc, argv);
  testenv::initTestProcess();
  tst_Consecutivos tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_Consecutivos.moc"

TOLVAR_PRINCIPAL(principal_tst_Consecutivos)
