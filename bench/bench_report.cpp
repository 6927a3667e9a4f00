// What a long report costs: 2 000 sale lines from the database, laid out and written to
// PDF, on letter-size sheets (a sales listing) and on one 80 mm roll (a long ticket).
// The goal is under a second for either.
#include "platform/db/SqlScript.h"
#include "support/EscriturasForzadas.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The lines spread over 12 departments, so groups 0 to 7 get 167 lines and groups 8 to 11 get 166.
// The benchmark names below carry the 2000 as text and must change along with this number.
constexpr int kLines = 2000;

// A listing over the lines: grouped by department, money with thousands, totals per group
// and at the end, page header and footer with page numbers.
QByteArray templateXml(bool roll) {
  // Sizes and margins here are in millimetres, while the memo positions further down are in units
  // of 1/96 inch.
  const QByteArray page = roll ? "PaperWidth=\"80\" PaperHeight=\"297\" LeftMargin=\"2\" RightMargin=\"2\" TopMargin=\"2\" "
                                 "BottomMargin=\"2\" EndlessHeight=\"True\""
                               : "PaperWidth=\"215.9\" PaperHeight=\"279.4\" LeftMargin=\"10\" RightMargin=\"10\" "
                                 "TopMargin=\"10\" BottomMargin=\"10\"";
  // The printable width in those units: 80 - 2 - 2 = 76 mm gives 76 / 25.4 * 96 = 287, and 215.9 -
  // 20 = 195.9 mm gives 740. Change it whenever the paper or its side margins change.
  const QByteArray w = roll ? "287" : "740";
  // The raw string is cut wherever page or w is spliced in. Only the title, the department heading
  // and the page footer follow w; the columns and totals end at 287 (214 + 73) on both papers, so
  // the totals stay under the amounts. The query must sort by department first: consecutive rows
  // belong to different departments as inserted, and the group header breaks on each change of
  // that field.
  return R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9" ReportOptions.Name="Lineas">
  <TfrxDataPage Name="Data">
    <TfrxIBXDatabase Name="IBXDatabase1" DatabaseName="" Params.Text="user_name=SYSDBA"/>
    <TfrxIBXQuery Name="qryLineas" UserName="qryLineas" Database="IBXDatabase1"
      SQL.Text="SELECT linea, departamento, codigo, descripcion, cantidad, precio, importe FROM lineas ORDER BY departamento, linea"/>
  </TfrxDataPage>
  <TfrxReportPage Name="Page1" )" + page + R"(>
    <TfrxPageHeader Name="PageHeader1" Height="22" Top="10">
      <TfrxMemoView Name="memTitulo" Left="0" Top="1" Width=")" + w + R"(" Height="20" Font.Height="-14" Font.Name="Arial" Font.Style="1" Text="Ventas por departamento"/>
    </TfrxPageHeader>
    <TfrxGroupHeader Name="GroupHeader1" Height="18" Top="40" Condition="qryLineas.&quot;DEPARTAMENTO&quot;">
      <TfrxMemoView Name="memDepto" Left="0" Top="0" Width=")" + w + R"(" Height="18" Font.Height="-11" Font.Name="Arial" Font.Style="1" Text="[qryLineas.&quot;DEPARTAMENTO&quot;]"/>
    </TfrxGroupHeader>
    <TfrxMasterData Name="MasterData1" Height="16" Top="70" DataSet="qryLineas">
      <TfrxMemoView Name="memCodigo" Left="0" Top="0" Width="90" Height="16" Font.Height="-10" Font.Name="Arial" Text="[qryLineas.&quot;CODIGO&quot;]"/>
      <TfrxMemoView Name="memDesc" Left="92" Top="0" Width="120" Height="16" Font.Height="-10" Font.Name="Arial" Text="[qryLineas.&quot;DESCRIPCION&quot;]"/>
      <TfrxMemoView Name="memCant" Left="214" Top="0" Width="30" Height="16" Font.Height="-10" Font.Name="Arial" HAlign="haRight" DisplayFormat.FormatStr="#,##0.###" DisplayFormat.Kind="fkNumeric" Text="[qryLineas.&quot;CANTIDAD&quot;]"/>
      <TfrxMemoView Name="memImporte" Left="214" Top="0" Width="73" Height="16" Font.Height="-10" Font.Name="Arial" HAlign="haRight" DisplayFormat.FormatStr="#,##0.00" DisplayFormat.Kind="fkNumeric" Text="[qryLineas.&quot;IMPORTE&quot;]"/>
    </TfrxMasterData>
    <TfrxGroupFooter Name="GroupFooter1" Height="18" Top="100">
      <TfrxMemoView Name="memSub" Left="0" Top="0" Width="287" Height="18" Font.Height="-10" Font.Name="Arial" HAlign="haRight" DisplayFormat.FormatStr="#,##0.00" DisplayFormat.Kind="fkNumeric" Text="Subtotal: [SUM(&lt;qryLineas.&quot;IMPORTE&quot;&gt;, MasterData1)]"/>
    </TfrxGroupFooter>
    <TfrxReportSummary Name="ReportSummary1" Height="20" Top="130">
      <TfrxMemoView Name="memTotal" Left="0" Top="0" Width="287" Height="20" Font.Height="-13" Font.Name="Arial" Font.Style="1" HAlign="haRight" DisplayFormat.FormatStr="#,##0.00" DisplayFormat.Kind="fkNumeric" Text="TOTAL: [SUM(&lt;qryLineas.&quot;IMPORTE&quot;&gt;, MasterData1)]"/>
    </TfrxReportSummary>
    <TfrxPageFooter Name="PageFooter1" Height="18" Top="160">
      <TfrxMemoView Name="memPagina" Left="0" Top="0" Width=")" + w + R"(" Height="18" Font.Height="-10" Font.Name="Arial" HAlign="haRight" Text="Página [Page#] de [TotalPages#]"/>
    </TfrxPageFooter>
  </TfrxReportPage>
</TfrxReport>
)";
}

// The database both benchmarks read. Member order matters: conn is destroyed before dir, so the
// folder is removed only after the connection object is gone.
struct Data {
  QTemporaryDir dir;
  db::TZConnection conn;

  Data() {
    const QString path = dir.filePath(QStringLiteral("lineas.fdb"));
    db::CreateDatabase(path, false);
    conn.Database = path;
    conn.Connect();
    conn.ExecuteDirect(QStringLiteral(
        "CREATE TABLE lineas (linea INTEGER, departamento VARCHAR(30), codigo VARCHAR(20), descripcion VARCHAR(60), "
        "cantidad NUMERIC(18,4), precio NUMERIC(18,4), importe NUMERIC(18,4))"));
    // One transaction holds the whole load, so the rows are committed once and not one by one.
    conn.StartTransaction();
    db::TZQuery ins(&conn);
    ins.SQL.setText(QStringLiteral("INSERT INTO lineas VALUES (:l, :d, :c, :t, :q, :p, :i)"));
    for (int i = 0; i < kLines; ++i) {
      const money::Currency qty = money::Currency(1 + i % 5);
      const money::Currency price = money::Currency::fromRaw(100000 + 3371LL * i);
      ins.ParamByName(QStringLiteral("l")).setAsInteger(i + 1);
      ins.ParamByName(QStringLiteral("d")).setAsString(QStringLiteral("DEPARTAMENTO %1").arg(i % 12));
      // Padded to ten digits after the prefix, so each code has 13 characters: i = 7 gives
      // 7500000000007.
      ins.ParamByName(QStringLiteral("c")).setAsString(QStringLiteral("750%1").arg(i, 10, 10, QLatin1Char('0')));
      ins.ParamByName(QStringLiteral("t")).setAsString(QStringLiteral("ARTICULO DE PRUEBA %1").arg(i));
      ins.ParamByName(QStringLiteral("q")).setAsCurrency(qty);
      ins.ParamByName(QStringLiteral("p")).setAsCurrency(price);
      ins.ParamByName(QStringLiteral("i")).setAsCurrency(qty * price);
      ins.ExecSQL();
    }
    conn.Commit();
    // Loaded without forced writes; they are on before anything is timed.
    bench::ActivaEscriturasForzadas(path);
  }
};

// Built on the first call and shared afterwards, so running a single benchmark through a filter
// still finds its data.
Data& data() {
  static Data d;
  return d;
}

void run(benchmark::State& state, bool roll) {
  // Fetched before the loop, which keeps creating and filling the database out of the measured
  // time.
  Data& d = data();
  const QString pdf = d.dir.filePath(roll ? QStringLiteral("rollo.pdf") : QStringLiteral("hojas.pdf"));
  const QByteArray xml = templateXml(roll);
  int pages = 0;
  for (auto _ : state) {
    // A new report on each pass, so parsing the template, running the query, the layout and the
    // export are all timed, with nothing kept from the pass before.
    report::TfrxReport rpt;
    rpt.EngineOptions.SilentMode = true;
    rpt.Connection = &d.conn;
    // PrepareReport runs only if the template loaded; either failure ends the benchmark with the
    // report's own text and no page counter.
    if (!rpt.LoadFromBytes(xml, QStringLiteral("Lineas.fr3")) || !rpt.PrepareReport()) {
      state.SkipWithError(rpt.ErrorText().toUtf8().constData());
      return;
    }
    report::TfrxPDFExport filter;
    filter.FileName = pdf;
    if (!rpt.Export(filter)) {
      state.SkipWithError(rpt.ErrorText().toUtf8().constData());
      return;
    }
    pages = rpt.PreviewPages().Count();
  }
  state.counters["paginas"] = pages;
}

void BM_Reporte2000LineasHojasPdf(benchmark::State& state) { run(state, false); }
// The count is fixed at five whole reports and the time shown is their mean; exceeding the goal
// does not make the run fail.
BENCHMARK(BM_Reporte2000LineasHojasPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Reporte2000LineasRolloPdf(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_Reporte2000LineasRolloPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform plugin when constructed. A
  // value already set in the environment is kept; unset or empty becomes offscreen, so no display
  // is needed.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
