// The records a prepared report's lists printed (TfrxPreviewPages::MasterRecords): what tells
// a report whose queries found nothing from one that lists something.
#include "support/TestEnv.h"

#include "platform/report/Report.h"

using report::TfrxReport;

namespace {

// A title over a list of the first :n relations of the database, with a detail list under
// each (the relation's first field, only when :detalle is 1), and a band with a fixed row count.
QByteArray plantilla(bool filaFija) {
  QByteArray x =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxDataPage Name=\"Data\">"
      "<TfrxIBXDatabase Name=\"DB\" DatabaseName=\"x\"/>"
      "<TfrxIBXQuery Name=\"qryM\" UserName=\"qryM\" Database=\"DB\" "
      "SQL.Text=\"SELECT FIRST (:n) TRIM(rdb$relation_name) AS nombre FROM rdb$relations ORDER BY 1\" "
      "Parameters=\"&lt;item Name=&quot;n&quot; DataType=&quot;ftInteger&quot; Expression=&quot;&amp;lt;N&amp;gt;&quot;/&gt;\"/>"
      "<TfrxIBXQuery Name=\"qryD\" UserName=\"qryD\" Database=\"DB\" "
      "SQL.Text=\"SELECT FIRST 1 rdb$field_name AS campo FROM rdb$relation_fields WHERE rdb$relation_name = :r AND :d = 1\" "
      "Parameters=\"&lt;item Name=&quot;r&quot; DataType=&quot;ftString&quot; Expression=&quot;&amp;lt;qryM.&amp;quot;NOMBRE&amp;quot;&amp;gt;&quot;/&gt;"
      "&lt;item Name=&quot;d&quot; DataType=&quot;ftInteger&quot; Expression=&quot;&amp;lt;Detalle&amp;gt;&quot;/&gt;\"/>"
      "</TfrxDataPage><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
      "<TfrxReportTitle Name=\"T\" Height=\"20\" Top=\"0\" Width=\"700\"><TfrxMemoView Name=\"t\" Width=\"700\" Height=\"18\" Text=\"Titulo\"/></TfrxReportTitle>"
      "<TfrxMasterData Name=\"MasterData1\" Height=\"20\" Top=\"30\" Width=\"700\" DataSet=\"qryM\" DataSetName=\"qryM\">"
      "<TfrxMemoView Name=\"m\" Width=\"700\" Height=\"18\" Text=\"[&lt;qryM.&quot;NOMBRE&quot;&gt;]\"/></TfrxMasterData>"
      "<TfrxDetailData Name=\"DetailData1\" Height=\"20\" Top=\"60\" Width=\"700\" DataSet=\"qryD\" DataSetName=\"qryD\">"
      "<TfrxMemoView Name=\"d\" Width=\"700\" Height=\"18\" Text=\"[&lt;qryD.&quot;CAMPO&quot;&gt;]\"/></TfrxDetailData>";
  if (filaFija)
    x += "<TfrxMasterData Name=\"MasterData2\" Height=\"20\" Top=\"90\" Width=\"700\" RowCount=\"3\">"
         "<TfrxMemoView Name=\"f\" Width=\"700\" Height=\"18\" Text=\"Fila\"/></TfrxMasterData>";
  x += "</TfrxReportPage></TfrxReport>";
  return x;
}

}  // namespace

class TestRegistrosMaestros : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;

private Q_SLOTS:
  void initTestCase() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("blank"));
    conn_ = folder_->connect();
  }
  void cleanupTestCase() {
    conn_.reset();
    folder_.reset();
  }

  void registros_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("detalle");
    QTest::addColumn<bool>("filaFija");
    QTest::addColumn<int>("registros");
    QTest::newRow("three rows") << 3 << 1 << false << 3;
    QTest::newRow("no row") << 0 << 1 << false << 0;
    // A master whose details are all empty does not print.
    QTest::newRow("details empty") << 3 << 0 << false << 0;
    // Bands without a dataset are layout, not records.
    QTest::newRow("fixed rows only") << 0 << 1 << true << 0;
  }
  void registros() {
    QFETCH(int, n);
    QFETCH(int, detalle);
    QFETCH(bool, filaFija);
    QFETCH(int, registros);
    TfrxReport rpt;
    rpt.EngineOptions.SilentMode = true;
    rpt.Connection = conn_.get();
    QVERIFY(rpt.LoadFromBytes(plantilla(filaFija), QStringLiteral("registros.fr3")));
    rpt.Variables[QStringLiteral("N")] = n;
    rpt.Variables[QStringLiteral("Detalle")] = detalle;
    QVERIFY2(rpt.PrepareReport(), qPrintable(rpt.ErrorText()));
    QCOMPARE(rpt.PreviewPages().MasterRecords(), registros);
    QVERIFY(rpt.PreviewPages().Count() >= 1);
    // Preparing again starts the count afresh.
    QVERIFY(rpt.PrepareReport());
    QCOMPARE(rpt.PreviewPages().MasterRecords(), registros);
  }
};

TOLVAR_TEST_MAIN(TestRegistrosMaestros)
#include "tst_registrosMaestros.moc"
