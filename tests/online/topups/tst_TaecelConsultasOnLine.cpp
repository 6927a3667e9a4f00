// The service's own report of a day: what is asked (the chosen service kind's key), the rows
// stored and listed, each failure's messages, a malformed date refusing the report, and the
// reprinted ticket.
#include "support/TestEnv.h"
#include "support/Ventanas.h"
#include "support/PlantillasPrueba.h"
#include "support/OtraCaja.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/RecordingPrinterSink.h"
#include "fakes/TaecelFake.h"
#include "online/topups/TaecelConsultasOnLine.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mensajes.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QDateEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <ctime>

using fakes::RespuestaTaecel;
using fakes::TaecelFake;
using TaecelConsultasOnLine::TfrmTaecelConsultasOnLine;


namespace {

const QString kSales = QStringLiteral("/app/api/getSales");

QByteArray fila(const QString& transID, const QString& fecha, const QString& carrier = "TELCEL") {
  return QStringLiteral(R"({"TransID":"%1","Fecha":"%2","Carrier":"%3","Telefono":"5511111111","Folio":"F1",)"
                        R"("Status":"Exitosa","Monto":"50.00","Cargo":"0","Abono":"1","Via":"API","Región":"9",)"
                        R"("Timeout":"0","IP":"1.2.3.4","Bolsa":"Tiempo Aire","SaldoFinal":"900","Comision":"0","Nota":"n"})")
      .arg(transID, fecha, carrier).toUtf8();
}

QByteArray reporte(const QList<QByteArray>& filas) {
  QByteArray r = R"({"success":true,"error":0,"message":"ok","data":[)";
  for (int i = 0; i < filas.size(); ++i) r += (i ? "," : "") + filas[i];
  return r + "]}";
}

} // namespace

class TestTaecelConsultasOnLine : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TaecelFake> fake_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  void sql(const QString& s) { db::TSql(conn(), s).Ejecuta(); }
  QString tabla() {
    QStringList r;
    db::TSql s(conn(), "SELECT TRIM(TransID) || '|' || COALESCE(Region, 'null') || '|' || Fecha FROM TaecelReporteOnLine ORDER BY TransID");
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) r << q.Fields(0).AsString();
    return r.join(';');
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    fake_ = std::make_unique<TaecelFake>();
    QVERIFY(fake_->listo());
    fake_->apunta(rezConsts::ArchivoConfiguracion());
    sql("DELETE FROM TAECELDATOSREGISTRO");
    sql("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES ('LLAVE', 'NIP')");
    sql("DELETE FROM TaecelBolsas");
    sql("INSERT INTO TaecelBolsas (Id, Nombre) VALUES (7, 'TIEMPO AIRE')");
    sql("INSERT INTO TaecelBolsas (Id, Nombre) VALUES (9, 'SERVICIOS')");
    sql("DELETE FROM TaecelReporteOnLine");
    sql("INSERT INTO TaecelReporteOnLine (TransID, Fecha) VALUES ('VIEJA', '2026-01-01 10:00:00')");
  }
  void cleanup() {
    fake_.reset();
    testenv::CierraDemo(folder_);
  }

  void busca_data() {
    QTest::addColumn<QList<RespuestaTaecel>>("guion");
    QTest::addColumn<QStringList>("transIDs");     // listed
    QTest::addColumn<QString>("guardado");          // the work table afterwards
    QTest::addColumn<QStringList>("mensajes");
    auto r = [](int estado, const QByteArray& cuerpo) { RespuestaTaecel x; x.estado = estado; x.cuerpo = cuerpo; return x; };
    RespuestaTaecel corta;
    corta.corta = true;
    QTest::newRow("two rows, newest first")
        << QList<RespuestaTaecel>{r(200, reporte({fila("A1", "2026-03-02 08:00:00"), fila("A2", "2026-03-02 21:15:09")}))}
        << QStringList{"A2", "A1"} << "A1|9|2026-03-02 08:00:00.0000;A2|9|2026-03-02 21:15:09.0000" << QStringList();
    QTest::newRow("empty report") << QList<RespuestaTaecel>{r(200, reporte({}))} << QStringList() << "" << QStringList();
    // A refusal or a reply that is no report is told: an empty list would read as a day
    // without sales.
    QTest::newRow("refused") << QList<RespuestaTaecel>{r(200, R"({"success":false,"error":5,"message":"NIP incorrecto"})")}
                             << QStringList() << ""
                             << QStringList{"Error al procesar la petición.: NIP incorrecto Código de Error: 5."};
    QTest::newRow("reply that is no JSON") << QList<RespuestaTaecel>{r(200, "<html>mantenimiento</html>")}
                                           << QStringList() << ""
                                           << QStringList{"Error al procesar la petición.: La respuesta del servicio no es un reporte válido."};
    QTest::newRow("reply without success") << QList<RespuestaTaecel>{r(200, R"({"data":[]})")} << QStringList() << ""
                                           << QStringList{"Error al procesar la petición.: La respuesta del servicio no es un reporte válido."};
    QTest::newRow("status 500") << QList<RespuestaTaecel>{r(500, "x")} << QStringList() << ""
                                << QStringList{"Error al procesar la petición.: Error al contactar al servidor. Código de Error: 500"};
    QTest::newRow("dropped") << QList<RespuestaTaecel>{corta} << QStringList() << ""
                             << QStringList{"Error: ETaecelTransporte error raised, with message : ",
                                            "Error al procesar la petición.: Error al contactar al servidor. Código de Error: 0"};
    QTest::newRow("malformed date keeps the previous report")
        << QList<RespuestaTaecel>{r(200, reporte({fila("A1", "2026-03-02 08:00:00"), fila("A2", "02/03/2026 21:15")}))}
        << QStringList() << "VIEJA|null|2026-01-01 10:00:00.0000"
        << QStringList{"Consulta de Recargas y Pago de Servicios: El reporte del servicio tiene una fecha no válida: \"02/03/2026 21:15\"."};
    QTest::newRow("a year that is no number keeps the previous report")
        << QList<RespuestaTaecel>{r(200, reporte({fila("A1", "2X26-03-02 08:00:00")}))}
        << QStringList() << "VIEJA|null|2026-01-01 10:00:00.0000"
        << QStringList{"Consulta de Recargas y Pago de Servicios: El reporte del servicio tiene una fecha no válida: \"2X26-03-02 08:00:00\"."};
  }
  // Replies this window cannot read or store never end the program: a value of another type
  // shows the application's error box and keeps the previous report; texts longer than their
  // columns are stored cut.
  void respuestaHostil_data() {
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QStringList>("mensajes");
    QByteArray tipo = fila("A1", "2026-03-02 08:00:00");
    tipo.replace(R"("Status":"Exitosa")", R"("Status":["Exitosa"])");
    QTest::newRow("a value of another type") << reporte({tipo}) << "VIEJA|null|2026-01-01 10:00:00.0000"
                                             << QStringList{ui::ApplicationTitle() + ": Valor de tipo incorrecto en \"Status\""};
    QTest::newRow("texts longer than their columns")
        << reporte({fila(QString(80, 'T'), "2026-03-02 08:00:00", QString(150, 'C'))})
        << QString(50, 'T') + "|9|2026-03-02 08:00:00.0000" << QStringList();
  }
  void respuestaHostil() {
    QFETCH(QByteArray, cuerpo);
    QFETCH(QString, guardado);
    QFETCH(QStringList, mensajes);
    fake_->guion(kSales, {RespuestaTaecel{200, cuerpo}});
    TfrmTaecelConsultasOnLine w;
    testenv::muestra(&w);
    w.dtInicio->setDate(QDate(2026, 3, 2));
    w.cmbTipoServicio->setCurrentIndex(1);
    w.btnBuscar->click();
    QCOMPARE(tabla(), guardado);
    QCOMPARE(testenv::mensajes(), mensajes);
    if (!mensajes.isEmpty()) QCOMPARE(ui::DialogTester::last().flags, ui::MB_OK | ui::MB_ICONERROR);
  }

  // The service's times are its own wall-clock times: one that does not exist on this
  // machine's clock (the hour skipped when daylight saving starts, as in Baja California) is
  // stored and listed as the service wrote it, and does not refuse the day's report.
  void horaQueElRelojSalta() {
    const QByteArray antes = qgetenv("TZ");
    const auto restaura = qScopeGuard([antes] {
      if (antes.isNull()) qunsetenv("TZ"); else qputenv("TZ", antes);
      tzset();
    });
    qputenv("TZ", "America/Tijuana");
    tzset();
    QVERIFY(!QDateTime(QDate(2026, 3, 8), QTime(2, 30)).isValid());   // this clock skips 02:00 to 03:00
    fake_->guion(kSales, {RespuestaTaecel{200, reporte({fila("A1", "2026-03-08 01:59:00"), fila("A2", "2026-03-08 02:30:00"),
                                                        fila("A3", "2026-03-08 03:10:00")})}});
    TfrmTaecelConsultasOnLine w;
    testenv::muestra(&w);
    w.dtInicio->setDate(QDate(2026, 3, 8));
    w.btnBuscar->click();
    QCOMPARE(testenv::mensajes(), QStringList());
    QCOMPARE(testenv::columna(w.lstVentas, 2), (QStringList{"A3", "A2", "A1"}));
    QCOMPARE(testenv::columna(w.lstVentas, 0), (QStringList{"08/03/2026 03:10", "08/03/2026 02:30", "08/03/2026 01:59"}));
    QCOMPARE(testenv::scalar(conn(), "SELECT CAST(Fecha AS VARCHAR(30)) FROM TaecelReporteOnLine WHERE TransID = 'A2'"),
             QStringLiteral("2026-03-08 02:30:00.0000"));
  }

  // Enter on the date or the service kind searches, as "Buscar" would: the window is a tab,
  // where no button answers Enter on its own.
  void enterBusca_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("date") << "dtInicio";
    QTest::newRow("service kind") << "cmbTipoServicio";
  }
  void enterBusca() {
    QFETCH(QString, control);
    fake_->guion(kSales, {RespuestaTaecel{200, reporte({fila("A1", "2026-03-02 08:00:00")})}});
    TfrmTaecelConsultasOnLine w;
    testenv::muestra(&w);
    w.dtInicio->setDate(QDate(2026, 3, 2));
    QWidget* c = control == "dtInicio" ? static_cast<QWidget*>(w.dtInicio) : w.cmbTipoServicio;
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Return);
    QCOMPARE(testenv::columna(w.lstVentas, 2), QStringList{"A1"});
    QCOMPARE(fake_->peticiones(kSales).size(), 1);
  }

  void busca() {
    QFETCH(QList<RespuestaTaecel>, guion);
    QFETCH(QStringList, transIDs);
    QFETCH(QString, guardado);
    QFETCH(QStringList, mensajes);
    fake_->guion(kSales, guion);
    TfrmTaecelConsultasOnLine w;
    testenv::muestra(&w);
    w.dtInicio->setDate(QDate(2026, 3, 2));
    w.cmbTipoServicio->setCurrentIndex(1);
    w.btnBuscar->click();
    QCOMPARE(testenv::columna(w.lstVentas, 2), transIDs);
    QCOMPARE(tabla(), guardado);
    const QStringList vistos = testenv::mensajes();
    QCOMPARE(vistos.size(), mensajes.size());
    for (int i = 0; i < mensajes.size(); ++i) QVERIFY2(vistos[i].startsWith(mensajes[i]), qPrintable(vistos[i]));
    const auto p = fake_->peticiones(kSales);
    QVERIFY(!p.isEmpty());
    QCOMPARE(p[0].nombres(), (QStringList{"key", "nip", "fecha", "bolsa"}));
    QCOMPARE(p[0].campo("fecha"), QStringLiteral("2026-03-02"));
    QCOMPARE(p[0].campo("bolsa"), QStringLiteral("9"));   // the row's key, not its position
  }

  // The work table is shared by every register. Another register's search, replacing it at the
  // same moment, neither fails this one nor mixes its rows into this one's list or table.
  void otraCajaBuscando_data() {
    QTest::addColumn<QString>("otra");
    QTest::addColumn<QString>("guardado");   // the work table afterwards
    // Holds the previous report's rows while this search replaces them, then commits its own.
    QTest::newRow("holding the rows this search replaces")
        << QStringLiteral("EXECUTE BLOCK (otro INTEGER = :otro) AS BEGIN "
                          "DELETE FROM TAECELREPORTEONLINE; "
                          "INSERT INTO TAECELREPORTEONLINE (TransID, Fecha) VALUES ('B1', '2026-03-02 09:00:00'); END")
        << "A1|9|2026-03-02 08:00:00.0000;A2|9|2026-03-02 21:15:09.0000";
    // Commits its report after this search emptied the table and before this one is listed.
    QTest::newRow("committing between the replacement and the list") << QString()
        << "A1|9|2026-03-02 08:00:00.0000;A2|9|2026-03-02 21:15:09.0000;B1|null|2026-03-02 09:00:00.0000";
  }
  void otraCajaBuscando() {
    QFETCH(QString, otra);
    QFETCH(QString, guardado);
    fake_->guion(kSales, {RespuestaTaecel{200, reporte({fila("A1", "2026-03-02 08:00:00"), fila("A2", "2026-03-02 21:15:09")})}});
    std::optional<testenv::OtraCaja> otraCaja;
    if (!otra.isEmpty()) {
      otraCaja.emplace(*folder_, otra, 0, 1500, false);
    } else {
      // Another register's transaction, committed on its own while this search writes its
      // first row.
      sql("CREATE TRIGGER OTRA_CAJA FOR TAECELREPORTEONLINE AFTER INSERT AS BEGIN "
          "IF (NEW.TransID = 'A1') THEN IN AUTONOMOUS TRANSACTION DO "
          "INSERT INTO TAECELREPORTEONLINE (TransID, Fecha) VALUES ('B1', '2026-03-02 09:00:00'); END");
    }
    TfrmTaecelConsultasOnLine w;
    testenv::muestra(&w);
    w.dtInicio->setDate(QDate(2026, 3, 2));
    w.cmbTipoServicio->setCurrentIndex(1);
    w.btnBuscar->click();
    if (otraCaja) otraCaja->Termina();
    QVERIFY2(testenv::mensajes().isEmpty(), qPrintable(testenv::mensajes().join('\n')));
    QCOMPARE(testenv::columna(w.lstVentas, 2), (QStringList{"A2", "A1"}));
    QCOMPARE(tabla(), guardado);
  }

  void sinRegistro() {
    sql("DELETE FROM TAECELDATOSREGISTRO");
    TfrmTaecelConsultasOnLine w;
    w.btnBuscar->click();
    QVERIFY(fake_->peticiones().isEmpty());
    QVERIFY(testenv::mensajes().isEmpty());
    QCOMPARE(w.lstVentas->topLevelItemCount(), 0);
  }

  void reimprimir() {
    testenv::UsaPlantillasPrueba();
    fakes::PrinterSinkScope impresora;
    fake_->guion(kSales, {RespuestaTaecel{200, reporte({fila("X'9", "2026-03-02 08:00:00")})}});
    TfrmTaecelConsultasOnLine w;
    testenv::muestra(&w);
    w.btnBuscar->click();
    testenv::clicFila(w.lstVentas, 0, 2);
    w.btnReimprimir->click();
    QCOMPARE(testenv::TextosImpresos(impresora.sink()), QStringList{"RECARGA X'9"});
  }
};

TOLVAR_TEST_MAIN(TestTaecelConsultasOnLine)
#include "tst_TaecelConsultasOnLine.moc"
