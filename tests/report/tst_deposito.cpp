// The deposit slip the program ships, printed the way the opening-cash prompt and the
// deposit command print it: the row inserted with the moment's texts, the template's
// database node patched into a temporary copy, the variables Fecha, Hora (date-times) and
// Caja (an integer), no print dialog, the ticket printer.
#include "support/TestEnv.h"

#include "cash_reports/Functions.h"
#include "fakes/PdfTools.h"
#include "fakes/RecordingPrinterSink.h"
#include "platform/db/SqlScript.h"
#include "platform/db/ZConnection.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

class TestDeposito : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  QString db_;
  std::unique_ptr<db::TZConnection> conn_;

  // What the template preparation does: the database node gets the database text and the
  // result is saved as the temporary copy that is then loaded.
  QString patchedCopy(const QString& databaseText) {
    QFile f(testenv::fuente(QStringLiteral("/Reportes/Deposito.fr3")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QDomDocument doc;
    if (!doc.setContent(&f)) return {};
    QDomElement node = doc.documentElement().firstChildElement(QStringLiteral("TfrxDataPage"))
                           .firstChildElement(QStringLiteral("TfrxIBXDatabase"));
    if (node.isNull()) return {};
    node.setAttribute(QStringLiteral("DatabaseName"), databaseText);
    const QString copy = tmp_.filePath(QStringLiteral("VEDE2Z8.tmp"));
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    out.write(doc.toByteArray());
    return copy;
  }

  // The row's key, as the program gets it back from its INSERT.
  QByteArray insertEntry(const QDateTime& moment, int caja, const QString& tipo, const QString& importe, const QString& comentario) {
    const QString comment = comentario.isNull() ? QStringLiteral("null") : QStringLiteral("'") + comentario + QStringLiteral("'");
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO entradaefectivo (fecha, hora, FechaHora, usuario, importe, caja, tipo, comentario) VALUES(") +
                  QStringLiteral("'%1','%2','%3',%4,%5,%6,'%7',%8) RETURNING RDB$DB_KEY")
                      .arg(ui::SqlDate(moment.date()), ui::SqlTime(moment.time()), ui::SqlTimestamp(moment))
                      .arg(1)
                      .arg(importe)
                      .arg(caja)
                      .arg(tipo, comment));
    q.ExecSQL();
    return q.Fields(0).AsBytes();
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    Functions::Inicializa();
    db_ = tmp_.filePath(QStringLiteral("ventas.fdb"));
    db::CreateDatabase(db_, false);
    conn_ = std::make_unique<db::TZConnection>();
    conn_->Database = db_;
    conn_->Connect();
    db::RunScript(*conn_, QStringLiteral(R"(
      CREATE TABLE empresa (rfc VARCHAR(13), nombre VARCHAR(100));
      CREATE TABLE usuarios (clave INTEGER NOT NULL PRIMARY KEY, login VARCHAR(20), nombre VARCHAR(60));
      CREATE TABLE entradaefectivo (fecha DATE, hora TIME, FechaHora TIMESTAMP, usuario INTEGER,
                                    importe NUMERIC(18,4), caja INTEGER, tipo CHAR(1), comentario VARCHAR(300));
      COMMIT;
      INSERT INTO empresa (rfc, nombre) VALUES ('XAXX010101000', 'Miscelánea El Sol');
      INSERT INTO usuarios VALUES (1, 'ADMIN', 'ADMINISTRADOR');
    )"));
  }
  void cleanupTestCase() {
    conn_.reset();
    Functions::Finaliza();
  }

  void printsTheSlip_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("comentario");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("depósito") << "A" << "1500.5" << "PAGO DE PROVEEDOR DEVUELTO"
                              << QStringList{"DEPÓSITO DE EFECTIVO EN CAJA", "Importe: $1,500.50",
                                             "(UN MIL QUINIENTOS PESOS 50/100 M.N.)",
                                             "Comentario: PAGO DE PROVEEDOR DEVUELTO"}
                              << QStringList{"DINERO INICIAL"};
    QTest::newRow("dinero inicial") << "I" << "500" << QString()
                                    << QStringList{"DINERO INICIAL EN CAJA", "Importe: $500.00",
                                                   "(QUINIENTOS PESOS 00/100 M.N.)"}
                                    << QStringList{"DEPÓSITO", "Comentario"};
  }
  void printsTheSlip() {
    QFETCH(QString, tipo);
    QFETCH(QString, importe);
    QFETCH(QString, comentario);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    static int second = 0;
    // One reading of the clock for the row and the slip; the slip gets it with its milliseconds.
    const QDateTime moment = QDateTime(QDate(2024, 7, 19), QTime(18, 45, 10 + second++, 731));
    // The same second of the same box holds another amount (the opening cash and a deposit
    // right after it): the slip shows its own row only.
    insertEntry(moment, 2, QStringLiteral("A"), QStringLiteral("777"), QStringLiteral("MISMO SEGUNDO ANTES"));
    const QByteArray clave = insertEntry(moment, 2, tipo, importe, comentario);
    insertEntry(moment, 2, QStringLiteral("A"), QStringLiteral("888"), QStringLiteral("MISMO SEGUNDO DESPUES"));
    insertEntry(moment, 5, QStringLiteral("A"), QStringLiteral("999"), QStringLiteral("OTRA CAJA"));   // same moment, other box

    const QString copy = patchedCopy(QStringLiteral("localhost:") + db_);
    QVERIFY(!copy.isEmpty());
    fakes::PrinterSinkScope printer;
    ui::DialogTestScope dialogs;
    report::TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(copy));
    rpt.Variables[QStringLiteral("Fecha")] = moment;
    rpt.Variables[QStringLiteral("Hora")] = moment;
    rpt.Variables[QStringLiteral("Caja")] = 2;
    rpt.Variables[QStringLiteral("Clave")] = report::QuotedStr(QString::fromLatin1(clave.toHex()));
    rpt.PrintOptions.ShowDialog = false;
    rpt.PrintOptions.Printer = QStringLiteral("EPSON TM-T20");
    QVERIFY2(rpt.PrepareReport(), qPrintable(rpt.ErrorText()));
    QVERIFY(rpt.Print());
    rpt.Clear();

    QVERIFY(ui::DialogTester::records().isEmpty());
    const auto jobs = printer.sink().jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].printer, QStringLiteral("EPSON TM-T20"));
    QCOMPARE(jobs[0].copies, 1);
    QVERIFY(qAbs(jobs[0].pageSizesMm.value(0).width() - 80) < 0.01);
    const QString text = fakes::PdfText(jobs[0].pdf).simplified();
    QStringList common{"Miscelánea El Sol", "Caja: 2", "Usuario: ADMINISTRADOR", "Firma",
                       QStringLiteral("Fecha: 19/07/2024 Hora: %1").arg(ui::FormatDateTime(QStringLiteral("hh:nn:ss"), moment))};
    for (const QString& e : common + expected) QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" | ") + text));
    for (const QString& a : absent + QStringList{"OTRA CAJA", "999", "MISMO SEGUNDO", "777", "888"})
      QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral(" | ") + text));
  }

  void theShippedTemplateReadsAsIs() {
    // Unpatched it still loads; its database node is where the preparation looks for it.
    report::TfrxReport rpt;
    QVERIFY(rpt.LoadFromFile(testenv::fuente(QStringLiteral("/Reportes/Deposito.fr3"))));
    QCOMPARE(rpt.Template()->Databases.size(), size_t(1));
    QCOMPARE(rpt.Template()->Databases[0].ClassName, QStringLiteral("TfrxIBXDatabase"));
    QVERIFY(rpt.Template()->FindQuery(QStringLiteral("qryDeposito")));
  }
};

TOLVAR_TEST_MAIN(TestDeposito)
#include "tst_deposito.moc"
