// The local top-up query: the filters over recorded top-ups (dates to the end of the last
// day, letter case, pending top-ups), the payments of one top-up, the reprinted ticket, and
// the reconciliation of pending top-ups that opening the window starts.
#include "support/TestEnv.h"
#include "support/Ventanas.h"
#include "support/PlantillasPrueba.h"

#include "core/data/FixedConnPool.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/RecordingPrinterSink.h"
#include "fakes/TaecelFake.h"
#include "online/RegistroOnline.h"
#include "online/topups/TaecelApi.Request.h"
#include "online/topups/TaecelConsulta.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using fakes::RespuestaTaecel;
using fakes::TaecelFake;
using TaecelConsultas::TfrmTaecelConsulta;

// Drives the real query window through its widgets, one fresh window per case, and checks what its
// lists show, what reaches the printer sink and which messages the dialogs recorded. Before each
// test, init opens the demo database, creates the connection pool and the fake service, and stores
// four known top-ups, T1 to T4; cleanup takes all of it down in the reverse order. Tests find rows
// by position, so they depend on the newest-first order T3, T2, T4, T1, and a test that adds a
// newer top-up shifts those positions.
class TestTaecelConsulta : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TaecelFake> fake_;
  // Filled by recarga from the key each insert returns. Payments point at a top-up through this
  // key, not through its TransID, so pagos needs the map.
  QMap<QString, int> claves_;   // TransID -> Clave

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  void sql(const QString& s) { db::TSql(conn(), s).Ejecuta(); }

  // Stores one top-up with a fixed Monto of 50 and remembers its generated key in claves_. The
  // date is always written to FechaLocal, whatever the status.
  void recarga(const QString& transID, const QString& fecha, const QString& bolsa, const QString& carrier,
               const QString& tel, const QString& status) {
    db::TSql s(conn(), "INSERT INTO TaecelRecargas (TransID, Fecha, FechaLocal, Bolsa, Carrier, Telefono, Status, Monto) "
                       "VALUES (:t, :f, :fl, :b, :c, :tel, :s, '50') RETURNING Clave");
    const QDateTime f = QDateTime::fromString(fecha, "yyyy-MM-dd HH:mm:ss");
    // A PENDIENTE row gets a null Fecha. T4 must still match a date range and take its place in
    // the order, so the window cannot rely on Fecha alone.
    s.p("t", transID).p("f", status == "PENDIENTE" ? QVariant() : QVariant(f)).p("fl", f).p("b", bolsa).p("c", carrier);
    s.p("tel", tel).p("s", status);
    s.Ejecuta();
    claves_[transID] = s.q.FieldByName("Clave").AsInteger();
  }

private Q_SLOTS:
  // The demo must be open before any SQL runs, since conn() uses the connection in dmDatos. The
  // fake is started and checked before the configuration file is pointed at it.
  void init() {
    testenv::AbreDemo(folder_);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    fake_ = std::make_unique<TaecelFake>();
    QVERIFY(fake_->listo());
    fake_->apunta(rezConsts::ArchivoConfiguracion());
    sql("DELETE FROM TAECELRECARGAS");
    // With this table emptied, windows open with no TKey or TNip stored; abreYConcilia puts a row
    // back before it expects a request.
    sql("DELETE FROM TAECELDATOSREGISTRO");
    sql("DELETE FROM TaecelBolsas");
    sql("DELETE FROM TaecelCarriers");
    sql("INSERT INTO TaecelBolsas (Id, Nombre) VALUES (1, 'TIEMPO AIRE')");
    sql("INSERT INTO TaecelBolsas (Id, Nombre) VALUES (2, 'SERVICIOS')");
    sql("INSERT INTO TaecelCarriers (Id, Nombre) VALUES (1, 'TELCEL')");
    sql("INSERT INTO TaecelCarriers (Id, Nombre) VALUES (2, 'CFE')");
    // The same test object serves every test, so keys from the previous one must go.
    claves_.clear();
    // The four rows sit on the edges the filters must handle: T1 is stored in mixed case, T2 falls
    // in the last minute of 2 March, T3 falls exactly on the next midnight and has a quote in its
    // reference, and T4 has neither service kind nor carrier.
    recarga("T1", "2026-03-01 09:00:00", "Tiempo Aire", "Telcel", "5511111111", "Exitosa");
    recarga("T2", "2026-03-02 23:59:30", "TIEMPO AIRE", "TELCEL", "5522222222", "FRACASADA");
    recarga("T3", "2026-03-03 00:00:00", "SERVICIOS", "CFE", "REF'1", "EXITOSA");
    recarga("T4", "2026-03-02 12:00:00", "", "", "5544444444", "PENDIENTE");
  }
  void cleanup() {
    // Opening a window can leave a reconciliation running, so it is waited for, up to 30 seconds,
    // before the service, the pool and the database it may use are taken away. If the wait fails,
    // QVERIFY returns here and the remaining steps do not run.
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    fake_.reset();
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    testenv::CierraDemo(folder_);
  }

  // Each row fills only the criteria it uses. The expected TransIDs are in display order, so a row
  // checks the sorting as well as the filter.
  void filtros_data() {
    QTest::addColumn<QString>("desde");        // empty: "Fecha:" unticked
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("tipo");         // empty: unticked; "-" ticked with the box emptied
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("referencia");
    QTest::addColumn<QStringList>("transIDs");
    QTest::newRow("no filter: all, newest first") << "" << "" << "" << "" << "" << "" << QStringList{"T3", "T2", "T4", "T1"};
    // Both sides of the upper limit are tested: T2 at 23:59:30 on 2 March is in, and T3 at
    // 00:00:00 on 3 March is out. A limit of 23:59:00 would lose T2, and one that included the
    // next midnight would let T3 in.
    QTest::newRow("one day includes 23:59:30") << "2026-03-02" << "2026-03-02" << "" << "" << "" << ""
                                               << QStringList{"T2", "T4"};
    QTest::newRow("range of days") << "2026-03-01" << "2026-03-02" << "" << "" << "" << "" << QStringList{"T2", "T4", "T1"};
    // T1 holds "Tiempo Aire" and T2 "TIEMPO AIRE", so both are found only if the stored text is
    // compared without regard to case.
    QTest::newRow("service kind, any letter case") << "" << "" << "tiempo aire" << "" << "" << "" << QStringList{"T2", "T1"};
    QTest::newRow("carrier") << "" << "" << "" << "CFE" << "" << "" << QStringList{"T3"};
    QTest::newRow("carrier box emptied adds nothing") << "" << "" << "" << "-" << "" << "" << QStringList{"T3", "T2", "T4", "T1"};
    QTest::newRow("status exitosa") << "" << "" << "" << "" << "EXITOSA" << "" << QStringList{"T3", "T1"};
    QTest::newRow("status pendiente") << "" << "" << "" << "" << "PENDIENTE" << "" << QStringList{"T4"};
    QTest::newRow("reference with a quote") << "" << "" << "" << "" << "" << "REF'1" << QStringList{"T3"};
    // The number belongs to T2, dated 2 March, and the range is 1 March. The criteria must all
    // hold at once, so nothing is listed; joining them with OR would give T2 and T1.
    QTest::newRow("reference and date") << "2026-03-01" << "2026-03-01" << "" << "" << "" << "5522222222" << QStringList();
    // Texts longer than their columns equal nothing stored there: an empty list, no error.
    QTest::newRow("reference longer than its column") << "" << "" << "" << "" << "" << QString(60, QLatin1Char('5'))
                                                      << QStringList();
    QTest::newRow("carrier longer than its column") << "" << "" << "" << QString(120, QLatin1Char('C')) << "" << ""
                                                    << QStringList();
  }
  // Sets the criteria as a user would, presses "Buscar" and compares column 2, the TransID, with
  // the expected list.
  void filtros() {
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, tipo);
    QFETCH(QString, carrier);
    QFETCH(QString, status);
    QFETCH(QString, referencia);
    QFETCH(QStringList, transIDs);
    TfrmTaecelConsulta w;
    testenv::muestra(&w);
    // The window opens with the date criterion ticked, so cases without dates must untick it or
    // they would be limited to the default range.
    QVERIFY(w.chkFecha->isChecked());
    QCOMPARE(w.cmbCarrier->count(), 2);
    w.chkFecha->setChecked(!desde.isEmpty());
    if (!desde.isEmpty()) {
      w.dtInicio->setDate(QDate::fromString(desde, Qt::ISODate));
      w.dtFinal->setDate(QDate::fromString(hasta, Qt::ISODate));
    }
    if (!tipo.isEmpty()) {
      w.chkTipoServicio->setChecked(true);
      // Typed keys are added to whatever the box already holds, so it is emptied first.
      w.cmbTipoServicio->lineEdit()->clear();
      QTest::keyClicks(w.cmbTipoServicio->lineEdit(), tipo);
      QCOMPARE(w.cmbTipoServicio->currentText(), tipo.toUpper());
    }
    if (!carrier.isEmpty()) {
      w.chkCarrier->setChecked(true);
      w.cmbCarrier->lineEdit()->clear();
      // For "-" the box stays ticked but empty, which must not restrict the list.
      if (carrier != "-") QTest::keyClicks(w.cmbCarrier->lineEdit(), carrier);
    }
    if (!status.isEmpty()) {
      w.chkEstatus->setChecked(true);
      // EXITOSA is the status already selected before the test picks its own; enterBusca relies on
      // this.
      QCOMPARE(w.cmbEstatus->currentText(), QStringLiteral("EXITOSA"));
      w.cmbEstatus->setCurrentText(status);
    }
    if (!referencia.isEmpty()) {
      w.chkReferencia->setChecked(true);
      w.txtReferencia->setText(referencia);
    }
    w.btnBuscar->click();
    QCOMPARE(testenv::columna(w.lstVentas, 2), transIDs);
  }

  // Enter in a criterion searches, as "Buscar" would: the window is a tab, where no button
  // answers Enter on its own.
  void enterBusca_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("reference") << "txtReferencia";
    QTest::newRow("carrier, typed") << "cmbCarrier";
    QTest::newRow("status") << "cmbEstatus";
    QTest::newRow("date") << "dtInicio";
  }
  // Every criterion is set so that T3 alone meets them all, then Enter is pressed in one control
  // and no button is clicked. The date stays ticked from the opening state, and the status keeps
  // its initial EXITOSA, which T3 has.
  void enterBusca() {
    QFETCH(QString, control);
    TfrmTaecelConsulta w;
    testenv::muestra(&w);
    w.dtInicio->setDate(QDate(2026, 3, 3));
    w.dtFinal->setDate(QDate(2026, 3, 3));
    w.chkCarrier->setChecked(true);
    w.cmbCarrier->lineEdit()->clear();
    QTest::keyClicks(w.cmbCarrier->lineEdit(), "CFE");
    w.chkEstatus->setChecked(true);
    w.chkReferencia->setChecked(true);
    QTest::keyClicks(w.txtReferencia, "REF'1");
    // The carrier box is editable, so the key goes to its inner line edit, where a user's typing
    // would land.
    const QHash<QString, QWidget*> controles = {{"txtReferencia", w.txtReferencia}, {"cmbCarrier", w.cmbCarrier->lineEdit()},
                                                {"cmbEstatus", w.cmbEstatus}, {"dtInicio", w.dtInicio}};
    QWidget* c = controles.value(control);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Return);
    QCOMPARE(testenv::columna(w.lstVentas, 2), QStringList{"T3"});
    QCOMPARE(w.cmbCarrier->count(), 2);   // Enter searched; it added no carrier to the box
  }

  // A reference stored in small letters (a bill reference typed so on the top-up screen) is
  // found by typing it: the box turns it to capitals, and the condition compares in capitals.
  void referenciaEnMinusculas() {
    recarga("T5", "2026-03-04 10:00:00", "SERVICIOS", "CFE", "ab12345", "EXITOSA");
    TfrmTaecelConsulta w;
    testenv::muestra(&w);
    w.chkFecha->setChecked(false);
    w.chkReferencia->setChecked(true);
    QTest::keyClicks(w.txtReferencia, QStringLiteral("ab12345"));
    QCOMPARE(w.txtReferencia->text(), QStringLiteral("AB12345"));
    w.btnBuscar->click();
    QCOMPARE(testenv::columna(w.lstVentas, 2), QStringList{"T5"});
  }

  void fechaMostrada() {
    TfrmTaecelConsulta w;
    w.chkFecha->setChecked(false);
    w.btnBuscar->click();
    // Row 1 is T2, stored at 23:59:30: the day comes first and the seconds are dropped, not
    // rounded up to the next minute.
    QCOMPARE(testenv::columna(w.lstVentas, 0).at(1), QStringLiteral("02/03/2026 23:59"));
  }

  void pagos() {
    // The payment name is read from the catalogue, so the expected text follows whatever the demo
    // data calls type 1.
    const QString efectivo = testenv::scalar(conn(), "SELECT TRIM(Nombre) FROM TipoPago WHERE Clave = 1");
    sql(QStringLiteral("INSERT INTO TaecelPagos (Venta, TipoPago, Importe, Orden) VALUES (%1, 1, 1234.5, 1)").arg(claves_["T1"]));
    sql(QStringLiteral("INSERT INTO TaecelPagos (Venta, TipoPago, Importe, Orden) VALUES (%1, 1, 0.25, 2)").arg(claves_["T1"]));
    TfrmTaecelConsulta w;
    testenv::muestra(&w);
    w.chkFecha->setChecked(false);
    w.btnBuscar->click();
    w.btnSeleccionar->click();   // nothing focused: nothing happens
    QCOMPARE(w.pgcPrincipal->currentIndex(), 0);
    // With no filter T3 is row 0 and T1 is row 3. A top-up without payments must leave the window
    // on the first tab.
    testenv::clicFila(w.lstVentas, 0, 2);   // T3 has no payments
    w.btnSeleccionar->click();
    QCOMPARE(w.pgcPrincipal->currentIndex(), 0);
    QCOMPARE(w.lstTipoPago->topLevelItemCount(), 0);
    testenv::dobleClicFila(w.lstVentas, 3, 2);   // T1
    QCOMPARE(w.pgcPrincipal->currentIndex(), 1);
    // Amounts appear with a thousands separator and two decimals, 1234.5 as "1,234.50", in the
    // order given by Orden.
    QCOMPARE(testenv::columna(w.lstTipoPago, 0), (QStringList{"1,234.50", "0.25"}));
    QCOMPARE(testenv::columna(w.lstTipoPago, 1), (QStringList{efectivo, efectivo}));

    // The database lost: each button tells it, nothing escapes.
    ui::DialogTester::clear();
    conn().Disconnect();
    w.btnSeleccionar->click();
    w.btnBuscar->click();
    // The connection is restored before the check, so a failed comparison does not leave it closed
    // for cleanup. Two clicks must give exactly two messages, which is why earlier ones were
    // cleared.
    conn().Connect();
    QCOMPARE(testenv::mensajes().size(), 2);
  }

  void reimprimir() {
    testenv::UsaPlantillasPrueba();
    fakes::PrinterSinkScope impresora;
    TfrmTaecelConsulta w;
    testenv::muestra(&w);
    w.chkFecha->setChecked(false);
    w.btnBuscar->click();
    // Row 1 is T2, whose status is FRACASADA: a reprint depends on having a TransID, not on the
    // top-up having succeeded.
    testenv::clicFila(w.lstVentas, 1, 2);
    w.btnReimprimir->click();
    QCOMPARE(testenv::TextosImpresos(impresora.sink()), QStringList{"RECARGA T2"});
  }

  // A top-up the service never acknowledged (sent without an answer, or set aside) has no
  // TransID and no ticket: nothing is printed, and the cashier is told why.
  void reimprimirSinTransID() {
    testenv::UsaPlantillasPrueba();
    fakes::PrinterSinkScope impresora;
    // TransID and Fecha are left out, so both are null. The FechaLocal of 5 March is later than
    // the other four, which puts this row at position 0.
    sql("INSERT INTO TaecelRecargas (FechaLocal, Telefono, Codigo, Status, Monto) "
        "VALUES (TIMESTAMP '2026-03-05 10:00:00', '5555555555', 'TEL050', 'ENVIANDO', '50')");
    TfrmTaecelConsulta w;
    testenv::muestra(&w);
    w.chkFecha->setChecked(false);
    w.btnBuscar->click();
    QCOMPARE(testenv::columna(w.lstVentas, 6).at(0), QStringLiteral("ENVIANDO"));
    testenv::clicFila(w.lstVentas, 0, 2);
    ui::DialogTester::clear();
    w.btnReimprimir->click();
    QVERIFY(impresora.sink().jobs().isEmpty());
    QCOMPARE(testenv::mensajes(),
             QStringList{"Reimprimir: Esta recarga no tiene TransID del servicio: no tiene ticket que reimprimir."});
  }

  // A ticket that cannot be printed (its template cannot be read) is told.
  void reimprimirQueFalla() {
    QVERIFY(QDir().mkpath(folder_->file("Reportes")));
    QFile rota(folder_->file("Reportes/RecargaRota.fr3"));
    QVERIFY(rota.open(QIODevice::WriteOnly));
    rota.write("esto no es una plantilla");
    // Closing the file writes its contents out before the reprint tries to read it as a template.
    rota.close();
    testenv::PonIni("Reportes", "DirReportes", "");
    testenv::PonIni("Reportes", "RecargaTelefonica", "RecargaRota.fr3");
    fakes::PrinterSinkScope impresora;
    TfrmTaecelConsulta w;
    testenv::muestra(&w);
    w.chkFecha->setChecked(false);
    w.btnBuscar->click();
    testenv::clicFila(w.lstVentas, 1, 2);
    ui::DialogTester::clear();
    w.btnReimprimir->click();
    QVERIFY(impresora.sink().jobs().isEmpty());
    QCOMPARE(testenv::mensajes(), QStringList{"Error: No se pudo imprimir el ticket de la recarga (TransID T2)."});
  }

  // Opening the window asks the service about the pending top-up; the menu opens it as a tab.
  void abreYConcilia() {
    sql("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES ('LLAVE', 'NIP')");
    // The answer is scripted before the window exists, because building the window is what sends
    // the request.
    fake_->guion(TaecelFake::kStatus, {RespuestaTaecel{200, TaecelFake::status(true, "{transID}", "Exitosa")}});
    Modulos::TRegistro registro;
    RegistroOnline::Registra(registro);
    QVERIFY(registro.Contiene("mnuTaecelRecargasServicios"));
    // The window is neither shown nor searched: its construction alone must start the
    // reconciliation.
    TfrmTaecelConsulta w;
    // The reconciliation must finish before the fake's requests and the stored status are read.
    // Exactly one request is expected, for T4, as the other three are not pending.
    QVERIFY(TaecelApi::Request::EsperaConciliacion(30000));
    QCOMPARE(fake_->peticiones(TaecelFake::kStatus).size(), 1);
    QCOMPARE(fake_->peticiones(TaecelFake::kStatus).first().campo("transID"), QStringLiteral("T4"));
    // Checks only that the top-up is no longer pending, not which status replaced it.
    QVERIFY(testenv::scalar(conn(), "SELECT Status FROM TaecelRecargas WHERE TransID = 'T4'") != "PENDIENTE");
  }
};

// The .moc include below is needed because a class with Q_OBJECT is declared in this source file
// and not in a header.
TOLVAR_TEST_MAIN(TestTaecelConsulta)
#include "tst_TaecelConsulta.moc"
