// The report designer's document: every shipped template read and written back with the
// same content, what the engine does not know kept as it was, and every edit command undone
// and redone to the very bytes it started from.
#include "support/DiscoLleno.h"
#include "support/PlantillasEnviadas.h"
#include "support/TestEnv.h"

#include "platform/report/Template.h"
#include "platform/report/design/Documento.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <functional>
#include <map>

using report::design::TDocumento;
using report::design::TNodo;

namespace {

// Runs TDocumento through its public calls: a template goes in through Abre or AbreBytes, edits
// are made with its methods, and the result is read back both as bytes or XML content and as what
// report::ParseTemplate makes of those bytes. Comparing Bytes() before and after is how undo, redo
// and failed edits are judged, so any change in how the document is written shows up here. The
// tests share doc_, which abre must fill before nodo or pagina is used, and one temporary folder.
// Many expected positions, names and counts are literals taken from Deposito.fr3, so editing that
// template means editing these tests.
QString plantilla(const QString& nombre) { return testenv::PlantillaEnviada(nombre); }
QByteArray lee(const QString& archivo) { return testenv::LeeArchivo(archivo); }

// The XML content as a parser sees it: elements in order, their attributes in order with
// their values, text, comments and instructions.
QStringList contenido(const QByteArray& xml) {
  // Flattens the XML into one text line per token, so two files can be compared line by line.
  // Attribute values come from the parser already decoded: a quote written as an entity or as a
  // plain character gives the same line. The standalone flag is not recorded, so tests that care
  // about the declaration compare its bytes separately.
  QStringList out;
  QXmlStreamReader r(xml);
  int nivel = 0;
  while (!r.atEnd()) {
    switch (r.readNext()) {
    case QXmlStreamReader::StartDocument:
      // The encoding is lowercased so that "UTF-8" and "utf-8" count as the same declaration.
      out << QStringLiteral("?xml %1 %2").arg(r.documentVersion(), r.documentEncoding().toString().toLower());
      break;
    case QXmlStreamReader::StartElement: {
      // Two spaces per open element put the nesting into the text itself, so an element that lands
      // under another parent at a different depth no longer matches.
      QString s = QString(nivel * 2, QLatin1Char(' ')) + QLatin1Char('<') + r.qualifiedName().toString();
      for (const QXmlStreamAttribute& a : r.attributes())
        s += QLatin1Char(' ') + a.qualifiedName().toString() + QStringLiteral("=[") + a.value().toString() + QLatin1Char(']');
      out << s;
      ++nivel;
      break;
    }
    case QXmlStreamReader::EndElement:
      --nivel;
      out << QString(nivel * 2, QLatin1Char(' ')) + QStringLiteral("</>");
      break;
    case QXmlStreamReader::Characters:
      // Whitespace between elements is only layout and may change when the document is written
      // again; text with any other character in it is content.
      if (!r.isWhitespace()) out << QStringLiteral("#texto ") + r.text().toString();
      break;
    case QXmlStreamReader::Comment: out << QStringLiteral("#comentario ") + r.text().toString(); break;
    case QXmlStreamReader::ProcessingInstruction:
      out << QStringLiteral("#instruccion ") + r.processingInstructionTarget().toString() + QLatin1Char(' ') +
                 r.processingInstructionData().toString();
      break;
    default: break;
    }
  }
  // A parse error becomes the last line, so a written file that breaks off cannot pass for a
  // complete one.
  if (r.hasError()) out << QStringLiteral("ERROR ") + r.errorString();
  return out;
}

// Compares the common part first, so a failure shows the first differing pair of lines, counted
// from zero; the sizes come last and catch content missing or added at the end. A failed check
// returns from this function only, and the calling test carries on with its next line.
void comparaContenido(const QByteArray& a, const QByteArray& b) {
  const QStringList x = contenido(a), y = contenido(b);
  for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
    QVERIFY2(x[i] == y[i], qPrintable(QStringLiteral("línea %1:\n%2\n%3").arg(i).arg(x[i], y[i])));
  QCOMPARE(x.size(), y.size());
}

// A template with an object the engine does not draw (a chart with its series), a comment,
// an instruction and an element with text inside.
const char* kDesconocido = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<!-- hecho a mano -->
<?tolvar marca="1"?>
<TfrxReport Version="4.9" ReportOptions.Name="Con gráfica" ScriptText.Text="begin&#13;&#10;end.">
  <Datasets>
    <item DataSet="qryVentas" DataSetName="qryVentas"/>
  </Datasets>
  <Variables>
    <item Name=" General"/>
    <item Name="Caja" Value="1"/>
  </Variables>
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000">
    <TfrxIBXDatabase Name="IBXDatabase1" DatabaseName="localhost:base/ventas.fdb" LoginPrompt="False" Params.Text="user_name=SYSDBA"/>
    <TfrxIBXQuery Name="qryVentas" UserName="qryVentas" SQL.Text="SELECT v.folio, v.total AS importe, (SELECT COUNT(*) FROM ventas) cuantos&#13;&#10;FROM ventas v WHERE v.caja = :Caja" Database="IBXDatabase1" Parameters="&lt;item Name=&quot;Caja&quot; DataType=&quot;ftInteger&quot; Expression=&quot;&amp;lt;Caja&amp;gt;&quot;/&gt;">
      <Notas>texto &amp; más<![CDATA[<crudo>]]></Notas>
    </TfrxIBXQuery>
  </TfrxDataPage>
  <TfrxReportPage Name="Page1" PaperWidth="80" PaperHeight="297" LeftMargin="3" RightMargin="3" TopMargin="3" BottomMargin="3">
    <TfrxReportTitle Name="ReportTitle1" Height="60" Left="0" Top="18" Width="279.69">
      <TfrxMemoView Name="memTitulo" Left="0" Top="2" Width="200" Height="20" Text="Ventas&#13;&#10;del día &quot;hoy&quot; &lt;1&gt;"/>
      <TfrxChartView Name="Chart1" Left="10" Top="30" Width="100" Height="25" Chart="0A0B0C">
        <TfrxChartSeries Name="Serie1" ChartType="ctBar" XSource="[qryVentas.&quot;FOLIO&quot;]">
          <Puntos Valores="1,2,3"/>
        </TfrxChartSeries>
      </TfrxChartView>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="20" Left="0" Top="100" Width="279.69" DataSet="qryVentas" DataSetName="qryVentas" RowCount="0">
      <TfrxMemoView Name="memFolio" Left="0" Top="0" Width="80" Height="18" Text="[qryVentas.&quot;FOLIO&quot;]"/>
      <TfrxMemoView Name="memImporte" Left="90" Top="0" Width="80" Height="18" Text="[qryVentas.&quot;IMPORTE&quot;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

} // namespace

// Test object for the document. There is no per-test init or cleanup: each test that uses doc_
// starts with abre, and a test that needs a document of its own makes it as a local variable.
class TestDocumento : public QObject {
  Q_OBJECT

  std::unique_ptr<TDocumento> doc_;
  // One folder for all tests of the run, removed with the test object. File names must therefore
  // differ between tests that save into it.
  QTemporaryDir tmp_;

  // Replaces the whole document, undo stack and selection included. Node pointers and signal spies
  // taken from the former document do not carry over, so they must be obtained after this call.
  void abre(const QByteArray& xml) {
    doc_ = std::make_unique<TDocumento>();
    QString error;
    QVERIFY2(doc_->AbreBytes(xml, &error), qPrintable(error));
  }
  // Looks the name up at each call and gives null when there is no such node, which tests use to
  // show that an object is gone.
  TNodo* nodo(const char* nombre) { return doc_->BuscaPorNombre(QString::fromUtf8(nombre)); }
  // The first report or dialog page. The data page is not in Paginas(), and front() is valid
  // because the document refuses to remove its last report page.
  TNodo* pagina() { return doc_->Paginas().front(); }

private Q_SLOTS:
  void initTestCase() { QVERIFY(tmp_.isValid()); }

  void redondeo_data() {
    QTest::addColumn<QString>("archivo");
    const QStringList todas = testenv::PlantillasEnviadas();
    // Guards against a template folder that is empty or not found: without it the test would have
    // no rows and check nothing.
    QVERIFY(todas.size() >= 20);
    for (const QString& a : todas) QTest::newRow(qPrintable(a)) << a;
  }
  // Opened and saved without a change: same declaration, elements, attributes and values;
  // the engine reads the same template from it.
  void redondeo() {
    QFETCH(QString, archivo);
    const QByteArray original = lee(plantilla(archivo));
    QVERIFY(!original.isEmpty());
    TDocumento doc;
    QString error;
    QVERIFY2(doc.Abre(plantilla(archivo), &error), qPrintable(error));
    QVERIFY(!doc.Modificado());
    const QString copia = tmp_.filePath(archivo);
    QVERIFY(doc.Guarda(copia));
    const QByteArray guardado = lee(copia);
    comparaContenido(original, guardado);
    // Compares the first line byte for byte, because contenido ignores the case of the encoding
    // and does not see the standalone flag.
    QCOMPARE(guardado.left(guardado.indexOf('\n')), original.left(original.indexOf('\n')));
    // Read again, written again: the very same bytes.
    TDocumento otra;
    QVERIFY(otra.Abre(copia));
    // The first save may lay the file out differently from the original, but a second pass must
    // change nothing. This also ties Bytes() to what Guarda puts on disk.
    QCOMPARE(otra.Bytes(), guardado);
    // What the engine reads.
    auto a = report::ParseTemplate(original, archivo);
    auto b = report::ParseTemplate(guardado, archivo);
    // Each size is compared before its loop, since the loops run to the sizes of a and index b
    // with the same numbers.
    QCOMPARE(b->Pages.size(), a->Pages.size());
    QCOMPARE(b->Queries.size(), a->Queries.size());
    for (size_t i = 0; i < a->Queries.size(); ++i) {
      QCOMPARE(b->Queries[i].SQL, a->Queries[i].SQL);
      QCOMPARE(b->Queries[i].Params.size(), a->Queries[i].Params.size());
    }
    for (size_t p = 0; p < a->Pages.size(); ++p) {
      QCOMPARE(b->Pages[p]->Bands.size(), a->Pages[p]->Bands.size());
      for (size_t i = 0; i < a->Pages[p]->Bands.size(); ++i) {
        const auto& x = *a->Pages[p]->Bands[i];
        const auto& y = *b->Pages[p]->Bands[i];
        QCOMPARE(y.Name, x.Name);
        QCOMPARE(y.Objects.size(), x.Objects.size());
        for (size_t j = 0; j < x.Objects.size(); ++j) {
          QCOMPARE(y.Objects[j]->Text, x.Objects[j]->Text);
          QCOMPARE(y.Objects[j]->Rect, x.Objects[j]->Rect);
        }
      }
    }
  }

  // Objects the engine does not draw are kept whole, with comments, instructions, text and
  // the declaration; the document's structure still sees the known ones.
  void desconocidos() {
    abre(kDesconocido);
    const QByteArray bytes = doc_->Bytes();
    comparaContenido(QByteArray(kDesconocido), bytes);
    // Checked on the raw bytes because standalone="no" leaves no trace in the list that contenido
    // builds.
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"));
    TNodo* chart = nodo("Chart1");
    QVERIFY(chart);
    QVERIFY(chart->EsObjeto());
    QVERIFY(!chart->EsConocido());
    QVERIFY(nodo("memTitulo")->EsConocido());
    // Atributo gives the decoded value with its line break still as CR LF, the form kept in the
    // file.
    QCOMPARE(nodo("memTitulo")->Atributo(QStringLiteral("Text")), QStringLiteral("Ventas\r\ndel día \"hoy\" <1>"));
    // Counts memTitulo and Chart1. An unknown class still counts as an object of its band, while
    // the chart's series is the chart's child and not the band's.
    QCOMPARE(doc_->Objetos(doc_->Bandas(pagina()).front()).size(), size_t(2));
    // Edited around it and saved: the chart comes back as it was.
    doc_->Mueve({nodo("memTitulo")}, QPointF(4, 0));
    doc_->Elimina({nodo("memImporte")});
    const QString archivo = tmp_.filePath(QStringLiteral("grafica.fr3"));
    QVERIFY(doc_->Guarda(archivo));
    TDocumento otra;
    QVERIFY(otra.Abre(archivo));
    TNodo* c2 = otra.BuscaPorNombre(QStringLiteral("Chart1"));
    QVERIFY(c2);
    // Compares the whole attribute list of the reread chart with the one in memory, so a dropped,
    // changed or added attribute fails even if no check names it.
    QCOMPARE(c2->Atributos, chart->Atributos);
    QCOMPARE(c2->Hijos.size(), size_t(1));
    QCOMPARE(c2->Hijos[0]->Atributo(QStringLiteral("XSource")), QStringLiteral("[qryVentas.\"FOLIO\"]"));
    QCOMPARE(c2->Hijos[0]->Hijos[0]->Atributo(QStringLiteral("Valores")), QStringLiteral("1,2,3"));
    QCOMPARE(otra.BuscaPorNombre(QStringLiteral("memTitulo"))->Atributo(QStringLiteral("Left")), QStringLiteral("4"));
    QVERIFY(!otra.BuscaPorNombre(QStringLiteral("memImporte")));
    // Moving the chart moves it like any other object.
    doc_->Mueve({chart}, QPointF(0, 5));
    // Top goes from 30 to 35, with Left and size unchanged: geometry edits work on the attributes
    // and do not need a class the engine knows.
    QCOMPARE(chart->Rect(), QRectF(10, 35, 100, 25));
  }

  // Each name here must also be a key of the map in comandos(), where at() throws for a name it
  // does not find. A new command needs both entries.
  void comandos_data() {
    QTest::addColumn<QString>("comando");
    for (const char* c : {"AgregaBanda", "AgregaObjeto", "Mueve", "Redimensiona", "RedimensionaBanda", "PasaABanda", "PonPropiedad",
                          "QuitaPropiedad", "Elimina", "EliminaBanda", "Corta", "Pega", "Agrupa", "Desagrupa", "AlFrente",
                          "AlFondo", "NuevaPagina", "NuevoDialogo", "EliminaPagina", "PonPagina", "PonVariable",
                          "NuevaVariable", "EliminaVariable", "AgregaEstilo", "PonOpcionReporte", "AgregaConsulta",
                          "PonConsulta", "EliminaConsulta", "Reemplaza"})
      QTest::newRow(c) << QString::fromLatin1(c);
  }
  // Every command changes the document, undo gives back the very bytes, redo the edited ones.
  void comandos() {
    QFETCH(QString, comando);
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    TNodo* titulo = nodo("ReportTitle1");
    // Building the map runs nothing; each lambda looks up its nodes when it is called, and only
    // the one for the current row is. The lambdas hold references to locals, so they must be
    // called within this function. A failed QVERIFY inside one leaves just the lambda, and the
    // checks after the call still run.
    const std::map<QString, std::function<void()>> comandos = {
        {QStringLiteral("AgregaBanda"), [&] { doc_->AgregaBanda(pagina(), QStringLiteral("TfrxPageFooter"), 500); }},
        {QStringLiteral("AgregaObjeto"),
         [&] { doc_->AgregaObjeto(titulo, QStringLiteral("TfrxMemoView"), QRectF(0, 95, 100, 16)); }},
        {QStringLiteral("Mueve"), [&] { doc_->Mueve({nodo("memCaja"), nodo("memFecha")}, QPointF(8, -2)); }},
        {QStringLiteral("Redimensiona"), [&] { doc_->Redimensiona(nodo("memCaja"), QRectF(1, 2, 3, 4)); }},
        {QStringLiteral("RedimensionaBanda"), [&] { doc_->Redimensiona(titulo, QRectF(0, 18, 279.69, 150)); }},
        {QStringLiteral("PasaABanda"),
         [&] { doc_->PasaABanda(nodo("memCaja"), nodo("MasterData1"), QPointF(3, 4)); }},
        {QStringLiteral("PonPropiedad"),
         [&] { doc_->PonPropiedad(nodo("memCaja"), QStringLiteral("HAlign"), QStringLiteral("haRight")); }},
        {QStringLiteral("QuitaPropiedad"), [&] { doc_->PonPropiedad(nodo("memCaja"), QStringLiteral("Font.Name"), QString()); }},
        {QStringLiteral("Elimina"), [&] { doc_->Elimina({nodo("memCaja"), nodo("memTitulo")}); }},
        {QStringLiteral("EliminaBanda"), [&] { doc_->Elimina({titulo}); }},
        {QStringLiteral("Corta"), [&] { QVERIFY(!doc_->Corta({nodo("memCaja")}).isEmpty()); }},
        {QStringLiteral("Pega"), [&] { doc_->Pega(titulo, doc_->Copia({nodo("memCaja"), nodo("linTitulo")})); }},
        {QStringLiteral("Agrupa"), [&] { doc_->Agrupa({nodo("memCaja"), nodo("memFecha")}); }},
        {QStringLiteral("Desagrupa"), [&] { doc_->Desagrupa({nodo("memCaja")}); }},
        {QStringLiteral("AlFrente"), [&] { doc_->AlFrente({nodo("memTitulo")}); }},
        {QStringLiteral("AlFondo"), [&] { doc_->AlFondo({nodo("memCaja")}); }},
        {QStringLiteral("NuevaPagina"), [&] { QVERIFY(doc_->NuevaPagina()); }},
        {QStringLiteral("NuevoDialogo"), [&] { QVERIFY(doc_->NuevoDialogo()); }},
        {QStringLiteral("EliminaPagina"), [&] { doc_->EliminaPagina(doc_->Paginas().back()); }},
        {QStringLiteral("PonPagina"),
         [&] { doc_->PonPagina(pagina(), QSizeF(215.9, 279.4), false, QMarginsF(10, 10, 10, 10)); }},
        {QStringLiteral("PonVariable"), [&] { doc_->PonVariable(QStringLiteral("Caja"), QStringLiteral("2")); }},
        {QStringLiteral("NuevaVariable"),
         [&] { doc_->PonVariable(QStringLiteral("Sucursal"), QStringLiteral("'Centro'"), QStringLiteral("Otros")); }},
        {QStringLiteral("EliminaVariable"), [&] { doc_->EliminaVariable(QStringLiteral("Hora")); }},
        {QStringLiteral("AgregaEstilo"), [&] { QVERIFY(doc_->AgregaEstilo(QStringLiteral("Titulo"))); }},
        {QStringLiteral("PonOpcionReporte"),
         [&] { doc_->PonOpcionReporte(QStringLiteral("ReportOptions.Description.Text"), QStringLiteral("Depósitos")); }},
        {QStringLiteral("AgregaConsulta"),
         [&] { QVERIFY(doc_->AgregaConsulta(QStringLiteral("qryCajas"), QStringLiteral("SELECT caja FROM cajas"))); }},
        {QStringLiteral("PonConsulta"),
         [&] {
           // Works on a copy of the last query, so the SQL passed in does not depend on the list
           // while the document is being edited. The call changes name, SQL and parameters at
           // once, the last to an empty list, and must still be one undo step.
           const auto c = doc_->Consultas().back();
           doc_->PonConsulta(c.Nodo, QStringLiteral("qryMovimiento"), c.SQL + QStringLiteral("\nORDER BY 1"), {});
         }},
        {QStringLiteral("EliminaConsulta"), [&] { doc_->EliminaConsulta(doc_->Consultas().front().Nodo); }},
        {QStringLiteral("Reemplaza"), [&] { QCOMPARE(doc_->Reemplaza(QStringLiteral("caja"), QStringLiteral("CAJA"), false), 4); }},
    };
    // Ungrouping objects that have no group does nothing, so the group has to exist first. This
    // must come before the stack is cleared.
    if (comando == QLatin1String("Desagrupa")) doc_->Agrupa({nodo("memCaja"), nodo("memFecha")});
    // The last report page cannot be removed. The dialog added here becomes the last entry of
    // Paginas(), which is the one the command deletes.
    if (comando == QLatin1String("EliminaPagina")) doc_->NuevoDialogo();
    // Clearing drops the preparation steps and sets the stack to its clean state. Without it the
    // count of one step and the unmodified checks below would fail for rows that prepared
    // something.
    doc_->Pila()->clear();
    const QByteArray antes = doc_->Bytes();
    QVERIFY(!doc_->Modificado());
    comandos.at(comando)();
    const QByteArray despues = doc_->Bytes();
    // Without this check a command that did nothing would pass the undo comparison below.
    QVERIFY2(despues != antes, "el comando no cambió nada");
    QVERIFY(doc_->Modificado());
    // One user action is one step, even when the command touches several nodes, as deleting two
    // objects or renaming a query does.
    QCOMPARE(doc_->Pila()->count(), 1);
    doc_->Pila()->undo();
    QCOMPARE(doc_->Bytes(), antes);
    // Going back to the clean point of the stack must also clear the modified state, not just
    // restore the content.
    QVERIFY(!doc_->Modificado());
    doc_->Pila()->redo();
    QCOMPARE(doc_->Bytes(), despues);
    // The edited document is still a template the engine reads.
    report::ParseTemplate(despues, QStringLiteral("Deposito.fr3"));
  }

  // Geometry lands where the engine reads it.
  void geometria() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    TNodo* caja = nodo("memCaja");
    QCOMPARE(caja->Rect(), QRectF(0, 56, 279.69, 18));
    // Mueve takes a distance and Redimensiona a final rectangle: from (0, 56) the move gives
    // (10.5, 60), and the resize then keeps that corner and sets 120.25 x 22.
    doc_->Mueve({caja}, QPointF(10.5, 4));
    doc_->Redimensiona(caja, QRectF(10.5, 60, 120.25, 22));
    TNodo* banda = doc_->AgregaBanda(pagina(), QStringLiteral("TfrxPageFooter"), 400);
    // New names come from the class and the first free number: TfrxPageFooter gives PageFooter1,
    // and TfrxMemoView below gives Memo1, without the "View". The band also gets its width without
    // being told.
    QCOMPARE(banda->Nombre(), QStringLiteral("PageFooter1"));
    QCOMPARE(banda->Numero(QStringLiteral("Width")), 279.69);
    TNodo* memo = doc_->AgregaObjeto(banda, QStringLiteral("TfrxMemoView"), QRectF(5, 2, 150, 18));
    QCOMPARE(memo->Nombre(), QStringLiteral("Memo1"));
    // Text goes in with LF, is stored as CR LF in the attribute, and comes back with LF through
    // Texto(). The engine's reader gives LF as well, as checked further down.
    doc_->PonTexto(memo, QStringLiteral("Total: [<Caja> * 2]\nFin"));
    QCOMPARE(memo->Atributo(QStringLiteral("Text")), QStringLiteral("Total: [<Caja> * 2]\r\nFin"));
    QCOMPARE(memo->Texto(), QStringLiteral("Total: [<Caja> * 2]\nFin"));
    QCOMPARE(memo->Pagina(), pagina());
    // o and pie point into t, which owns the parsed bands and objects, so t has to stay alive
    // until the last check on them.
    auto t = report::ParseTemplate(doc_->Bytes(), QStringLiteral("Deposito.fr3"));
    const report::TfrxObject* o = nullptr;
    const report::TfrxBand* pie = nullptr;
    for (const auto& b : t->Pages[0]->Bands) {
      if (b->Name == QLatin1String("PageFooter1")) pie = b.get();
      for (const auto& x : b->Objects)
        if (x->Name == QLatin1String("memCaja")) o = x.get();
    }
    QVERIFY(o && pie);
    // The engine must read the same rectangle the editor shows, fractions included, or the report
    // would print somewhere else than it was designed.
    QCOMPARE(o->Rect, QRectF(10.5, 60, 120.25, 22));
    QCOMPARE(pie->Top, 400.0);
    QCOMPARE(pie->Kind, report::TBandKind::PageFooter);
    QCOMPARE(pie->Objects.size(), size_t(1));
    QCOMPARE(pie->Objects[0]->Text, QStringLiteral("Total: [<Caja> * 2]\nFin"));
    QCOMPARE(pie->Objects[0]->Rect, QRectF(5, 2, 150, 18));
    // Dragged onto another band.
    doc_->PasaABanda(caja, banda, QPointF(7, 1));
    // The same node changes parent, so caja stays usable. The point given is its new position
    // relative to the new band, and its size of 120.25 x 22 is kept.
    QCOMPARE(caja->Padre, banda);
    QCOMPARE(caja->Rect(), QRectF(7, 1, 120.25, 22));
    doc_->Pila()->undo();
    // A single undo restores both parent and position. The earlier move and resize are separate
    // steps and stay in force, hence 10.5 and 60 rather than the template's 0 and 56.
    QCOMPARE(caja->Padre, nodo("ReportTitle1"));
    QCOMPARE(caja->Rect(), QRectF(10.5, 60, 120.25, 22));
  }

  // Pasted objects get free names; the copy is the clipboard's XML.
  void copiaPega() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    TNodo* titulo = nodo("ReportTitle1");
    const size_t antes = doc_->Objetos(titulo).size();
    // Grouped before copying so that the copied XML carries a GroupIndex, which the paste has to
    // deal with.
    doc_->Agrupa({nodo("memCaja"), nodo("memFecha")});
    const QByteArray x = doc_->Copia({nodo("memCaja"), nodo("memFecha"), nodo("memEmpresa")});
    QVERIFY(x.contains("memCaja"));
    auto pegados = doc_->Pega(titulo, x);
    QCOMPARE(pegados.size(), size_t(3));
    QCOMPARE(doc_->Objetos(titulo).size(), antes + 3);
    // The originals still hold their names, so a number is appended to each: memCaja becomes
    // memCaja1. The result keeps the order in which the nodes were copied.
    QCOMPARE(pegados[0]->Nombre(), QStringLiteral("memCaja1"));
    QCOMPARE(pegados[1]->Nombre(), QStringLiteral("memFecha1"));
    QCOMPARE(pegados[2]->Nombre(), QStringLiteral("memEmpresa1"));
    QCOMPARE(pegados[0]->Atributo(QStringLiteral("Text")), nodo("memCaja")->Atributo(QStringLiteral("Text")));
    // The pasted pair is a group of its own, apart from the originals' group.
    QCOMPARE(doc_->Grupo(pegados[0]), (std::vector<TNodo*>{pegados[0], pegados[1]}));
    // If the copies had kept the originals' GroupIndex, the four objects would form one group and
    // moving a copy would drag the originals along.
    QCOMPARE(doc_->Grupo(nodo("memCaja")), (std::vector<TNodo*>{nodo("memCaja"), nodo("memFecha")}));
    // A paste selects exactly what it added.
    QCOMPARE(doc_->Seleccion(), pegados);
    // Pasted again: the next free numbers.
    auto otra = doc_->Pega(titulo, x);
    QCOMPARE(otra[0]->Nombre(), QStringLiteral("memCaja2"));
    // Cut and pasted into another band keeps the name.
    TNodo* banda = doc_->AgregaBanda(pagina(), QStringLiteral("TfrxReportSummary"), 300);
    // Cutting takes the object out of the document, which frees its name. That is why the paste
    // below needs no number, unlike a paste of a copy.
    const QByteArray cortado = doc_->Corta({nodo("memEmpresa")});
    QVERIFY(!nodo("memEmpresa"));
    auto movido = doc_->Pega(banda, cortado);
    QCOMPARE(movido[0]->Nombre(), QStringLiteral("memEmpresa"));
    QCOMPARE(movido[0]->Padre, banda);
    // Nothing to paste from foreign bytes.
    QVERIFY(doc_->Pega(banda, "no es xml").empty());
  }

  void grupos() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    TNodo* a = nodo("memCaja");
    TNodo* b = nodo("memFecha");
    doc_->Agrupa({a, b});
    // A group is just a shared GroupIndex on its members, numbered from 1, so it is stored in the
    // template without any element of its own.
    QCOMPARE(a->Atributo(QStringLiteral("GroupIndex")), QStringLiteral("1"));
    QCOMPARE(doc_->Grupo(a), (std::vector<TNodo*>{a, b}));
    // Moving one moves the group.
    doc_->Mueve({a}, QPointF(0, 3));
    // Only a was passed to Mueve, yet both went down by 3: a from 56 to 59 and b from 76 to 79.
    QCOMPARE(a->Rect().top(), 59.0);
    QCOMPARE(b->Rect().top(), 79.0);
    // A second group takes the next number; the file keeps the groups.
    doc_->Agrupa({nodo("memTitulo"), nodo("memEmpresa")});
    QCOMPARE(nodo("memTitulo")->Atributo(QStringLiteral("GroupIndex")), QStringLiteral("2"));
    TDocumento otra;
    QVERIFY(otra.AbreBytes(doc_->Bytes()));
    QCOMPARE(otra.Grupo(otra.BuscaPorNombre(QStringLiteral("memFecha"))).size(), size_t(2));
    // Naming one member dissolves the whole group. The attribute is removed from both rather than
    // set to zero, and the second group is not touched.
    doc_->Desagrupa({b});
    QVERIFY(!a->TieneAtributo(QStringLiteral("GroupIndex")));
    QVERIFY(!b->TieneAtributo(QStringLiteral("GroupIndex")));
    QCOMPARE(doc_->Grupo(a), std::vector<TNodo*>{a});
    QCOMPARE(doc_->Grupo(nodo("memTitulo")).size(), size_t(2));
  }

  void ordenZ() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    TNodo* titulo = nodo("ReportTitle1");
    // Both pointers are taken before anything moves, since each reordering changes which objects
    // are first and last. The last object of a band is the front one and the first is at the back.
    TNodo* primero = doc_->Objetos(titulo).front();
    TNodo* ultimo = doc_->Objetos(titulo).back();
    doc_->AlFrente({primero});
    QCOMPARE(doc_->Objetos(titulo).back(), primero);
    doc_->AlFondo({ultimo});
    QCOMPARE(doc_->Objetos(titulo).front(), ultimo);
    // Two undos, one for each reordering, bring the original first object back to the first place.
    doc_->Pila()->undo();
    doc_->Pila()->undo();
    QCOMPARE(doc_->Objetos(titulo).front(), primero);
  }

  void buscaReemplaza() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    // The second argument asks for matching case: without it "caja" finds memCaja, while with it
    // "CAJA:" finds nothing and "Caja:" does.
    auto hallados = doc_->Busca(QStringLiteral("caja"), false);
    QVERIFY(std::find(hallados.begin(), hallados.end(), nodo("memCaja")) != hallados.end());
    QVERIFY(doc_->Busca(QStringLiteral("CAJA:"), true).empty());
    QVERIFY(!doc_->Busca(QStringLiteral("Caja:"), true).empty());
    // Names are found too.
    QCOMPARE(doc_->Busca(QStringLiteral("linTitulo"), true), std::vector<TNodo*>{nodo("linTitulo")});
    const QByteArray antes = doc_->Bytes();
    // Returns how many replacements were made. The colon in the search text leaves the expression
    // alone: "Caja: [<Caja>]" becomes "Terminal: [<Caja>]".
    QCOMPARE(doc_->Reemplaza(QStringLiteral("Caja:"), QStringLiteral("Terminal:"), true), 1);
    QCOMPARE(nodo("memCaja")->Atributo(QStringLiteral("Text")), QStringLiteral("Terminal: [<Caja>]"));
    QCOMPARE(doc_->Reemplaza(QStringLiteral("no está"), QStringLiteral("x"), false), 0);
    // Only the replacement that found something left a step; the one with no match added none, so
    // a single undo is enough.
    QCOMPARE(doc_->Pila()->count(), 1);
    doc_->Pila()->undo();
    QCOMPARE(doc_->Bytes(), antes);
  }

  void paginas() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    QCOMPARE(nodo("Page1"), pagina());
    // The data page is reached through PaginaDatos() and does not appear in Paginas(), which lists
    // report and dialog pages in the order they were added.
    QCOMPARE(doc_->PaginaDatos(), nodo("Data"));
    // Objects go on bands, never loose on a report page, where they would not print.
    QVERIFY(!doc_->AgregaObjeto(pagina(), QStringLiteral("TfrxMemoView"), QRectF(0, 0, 10, 10)));
    TNodo* p2 = doc_->NuevaPagina();
    QCOMPARE(p2->Nombre(), QStringLiteral("Page2"));
    TNodo* d = doc_->NuevoDialogo();
    QVERIFY(d->EsDialogo());
    // Unlike a report page, a dialog takes objects directly. The button is an object for the
    // designer although its class is not one the engine knows.
    TNodo* boton = doc_->AgregaObjeto(d, QStringLiteral("TfrxButtonControl"), QRectF(10, 10, 75, 25));
    QVERIFY(boton && boton->EsObjeto() && !boton->EsConocido());
    QCOMPARE(doc_->Paginas(), (std::vector<TNodo*>{pagina(), p2, d}));
    doc_->AgregaBanda(p2, QStringLiteral("TfrxMasterData"), 20);
    auto t = report::ParseTemplate(doc_->Bytes(), QStringLiteral("x.fr3"));
    QCOMPARE(t->Pages.size(), size_t(2));   // dialog pages are not printed
    doc_->EliminaPagina(d);
    doc_->EliminaPagina(p2);
    QCOMPARE(doc_->Paginas().size(), size_t(1));
    // The last report page stays.
    doc_->EliminaPagina(pagina());
    QCOMPARE(doc_->Paginas().size(), size_t(1));
    // Page settings: landscape letter with wider margins; bands follow the width.
    doc_->PonPagina(pagina(), QSizeF(215.9, 279.4), true, QMarginsF(20, 15, 20, 15));
    // The size is passed as for upright paper, 215.9 x 279.4, and the landscape flag swaps the two
    // values when they are stored.
    QCOMPARE(pagina()->Atributo(QStringLiteral("PaperWidth")), QStringLiteral("279.4"));
    QCOMPARE(pagina()->Atributo(QStringLiteral("PaperHeight")), QStringLiteral("215.9"));
    QCOMPARE(pagina()->Atributo(QStringLiteral("Orientation")), QStringLiteral("poLandscape"));
    QCOMPARE(pagina()->Atributo(QStringLiteral("PaperSize")), QStringLiteral("1"));
    auto t2 = report::ParseTemplate(doc_->Bytes(), QStringLiteral("x.fr3"));
    QCOMPARE(t2->Pages[0]->LeftMargin, 20.0);
    QCOMPARE(t2->Pages[0]->PaperWidth, 279.4);
    // Bands get the printable width: 279.4 mm less 20 mm on each side is 239.4 mm, and at 96 units
    // to 25.4 mm that is 904.82.
    QCOMPARE(nodo("ReportTitle1")->Atributo(QStringLiteral("Width")), QStringLiteral("904.82"));
  }

  void nuevoReporte() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    // Leaves the document modified, so the unmodified state expected after NuevoReporte shows that
    // it really was reset.
    doc_->Mueve({nodo("memCaja")}, QPointF(1, 1));
    // Created after abre, because abre makes another TDocumento and the spy listens to one object
    // only.
    QSignalSpy reemplazado(doc_.get(), &TDocumento::documentoReemplazado);
    doc_->NuevoReporte();
    QCOMPARE(reemplazado.count(), 1);
    QVERIFY(!doc_->Modificado());
    QVERIFY(doc_->Archivo().isEmpty());
    QCOMPARE(doc_->Paginas().size(), size_t(1));
    QVERIFY(doc_->PaginaDatos());
    QVERIFY(doc_->Seleccion().empty());
    // Built up into a report the engine reads.
    TNodo* b = doc_->AgregaBanda(pagina(), QStringLiteral("TfrxReportTitle"), 0);
    doc_->AgregaObjeto(b, QStringLiteral("TfrxMemoView"), QRectF(0, 0, 200, 20));
    doc_->AgregaConsulta(QStringLiteral("qryEmpresa"), QStringLiteral("SELECT nombre FROM empresa"));
    auto t = report::ParseTemplate(doc_->Bytes(), QStringLiteral("nuevo.fr3"));
    QCOMPARE(t->Pages[0]->Bands.size(), size_t(1));
    QCOMPARE(t->Queries.size(), size_t(1));
    QCOMPARE(t->Queries[0].Database, QStringLiteral("IBXDatabase1"));
    // The query was added without naming a database, so the document has to supply one that the
    // engine can find in the same template.
    QVERIFY(t->FindDatabase(t->Queries[0].Database));
  }

  void variables() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    auto vs = doc_->Variables();
    // Category entries are not counted as variables; each variable carries the name of its
    // category instead.
    QCOMPARE(vs.size(), size_t(4));
    QCOMPARE(vs[0].Nombre, QStringLiteral("Fecha"));
    QCOMPARE(vs[0].Expresion, QStringLiteral("Now"));
    QCOMPARE(vs[0].Categoria, QStringLiteral("Deposito"));
    doc_->PonVariable(QStringLiteral("Caja"), QStringLiteral("7"));
    // The value is an expression, so a text constant needs quotes of its own inside the string.
    doc_->PonVariable(QStringLiteral("Tienda"), QStringLiteral("'Centro'"), QStringLiteral("Deposito"));
    doc_->PonVariable(QStringLiteral("Otra"), QStringLiteral("1"), QStringLiteral("Nueva"));
    doc_->EliminaVariable(QStringLiteral("Hora"));
    auto t = report::ParseTemplate(doc_->Bytes(), QStringLiteral("x.fr3"));
    // Four variables, plus Tienda and Otra, less Hora. Caja is changed in place and keeps its
    // position, Tienda goes to the end of its existing category, and Otra follows in a category
    // created for it.
    QCOMPARE(t->Variables.size(), size_t(5));
    QCOMPARE(t->Variables[1].Name, QStringLiteral("Caja"));
    QCOMPARE(t->Variables[1].Value, QStringLiteral("7"));
    QCOMPARE(t->Variables[2].Name, QStringLiteral("Clave"));
    QCOMPARE(t->Variables[3].Name, QStringLiteral("Tienda"));
    QCOMPARE(t->Variables[3].Category, QStringLiteral("Deposito"));
    QCOMPARE(t->Variables[4].Name, QStringLiteral("Otra"));
    QCOMPARE(t->Variables[4].Category, QStringLiteral("Nueva"));
  }

  void datos() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    auto cs = doc_->Consultas();
    QCOMPARE(cs.size(), size_t(2));
    QCOMPARE(cs[1].Nombre, QStringLiteral("qryDeposito"));
    // Line breaks in the SQL are given as LF, whatever form the file stores them in.
    QVERIFY(cs[1].SQL.contains(QStringLiteral("\nFROM entradaefectivo e\n")));
    QCOMPARE(cs[1].Parametros.size(), size_t(2));
    QCOMPARE(cs[1].Parametros[0].Nombre, QStringLiteral("Caja"));
    QCOMPARE(cs[1].Parametros[0].TipoDato, QStringLiteral("ftInteger"));
    QCOMPARE(cs[1].Parametros[0].Expresion, QStringLiteral("<Caja>"));
    // Renamed with a new SQL: the bands and the report's dataset list follow the name.
    auto ps = cs[1].Parametros;
    ps[1].Expresion = QStringLiteral("<Fecha>");
    // Parameters are replaced as a whole list, so an edit starts from a copy of the current ones.
    // The second parameter's expression is the only one changed here.
    doc_->PonConsulta(cs[1].Nodo, QStringLiteral("qryEntrada"), QStringLiteral("SELECT tipo, importe\nFROM entradaefectivo WHERE caja = :Caja AND FechaHora = :Momento"), ps);
    auto t = report::ParseTemplate(doc_->Bytes(), QStringLiteral("x.fr3"));
    const report::TfrxQuery* q = t->FindQuery(QStringLiteral("qryEntrada"));
    QVERIFY(q);
    QCOMPARE(q->SQL, QStringLiteral("SELECT tipo, importe\nFROM entradaefectivo WHERE caja = :Caja AND FechaHora = :Momento"));
    QCOMPARE(q->Params.size(), size_t(2));
    QCOMPARE(q->Params[1].Expression, QStringLiteral("<Fecha>"));
    // Looks for the old name in the attribute that links a band to its data; one left behind would
    // point at a dataset that no longer exists.
    QVERIFY(!doc_->Bytes().contains("DataSetName=\"qryDeposito\""));
    // The data tree: fields from the SELECT list, variables, functions.
    auto arbol = doc_->ArbolDatos();
    QCOMPARE(arbol.Datasets.size(), size_t(2));
    QCOMPARE(arbol.Datasets[1].Nombre, QStringLiteral("qryEntrada"));
    // The field names are worked out from the SQL text just set, in upper case, so the tree
    // follows the edit without running the query.
    QCOMPARE(arbol.Datasets[1].Campos, (QStringList{QStringLiteral("TIPO"), QStringLiteral("IMPORTE")}));
    QCOMPARE(arbol.Variables.size(), size_t(4));
    QVERIFY(arbol.Funciones.contains(QStringLiteral("FormatDateTime")));
    doc_->EliminaConsulta(doc_->Consultas().front().Nodo);
    QCOMPARE(doc_->Consultas().size(), size_t(1));
    // The closing quote limits the search to values that end with the name. A memo expression such
    // as qryEmpresa followed by a dot and a field would not be matched.
    QVERIFY(!doc_->Bytes().contains("qryEmpresa\""));
  }

  void camposDeSelect_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("campos");
    QTest::newRow("simples") << "SELECT nombre, rfc FROM empresa" << QStringList{"NOMBRE", "RFC"};
    // An alias wins over the column name, and without one the part after the dot is used: e.tipo
    // gives TIPO, while u.nombre AS usuario gives USUARIO.
    QTest::newRow("alias") << "SELECT e.tipo, e.importe, u.nombre AS usuario\nFROM entradaefectivo e"
                           << QStringList{"TIPO", "IMPORTE", "USUARIO"};
    // FIRST 10 DISTINCT is not part of the first field, commas inside parentheses or a quoted text
    // do not separate fields, and the FROM of the inner SELECT does not end the list. AS is
    // optional before an alias.
    QTest::newRow("expresiones") << "SELECT FIRST 10 DISTINCT SUM(d.cantidad * d.precio) total, COALESCE(a, 'x, y') AS b, "
                                    "(SELECT MAX(folio) FROM ventas) ultimo FROM detalle d"
                                 << QStringList{"TOTAL", "B", "ULTIMO"};
    // Quoted names lose their quotes and are put in upper case too. The v.* entry adds nothing,
    // since its columns cannot be known from the text.
    QTest::newRow("comillas") << "select v.\"Folio\", v.* from ventas v" << QStringList{"FOLIO"};
    QTest::newRow("no es select") << "EXECUTE PROCEDURE x" << QStringList{};
  }
  void camposDeSelect() {
    QFETCH(QString, sql);
    QFETCH(QStringList, campos);
    QCOMPARE(TDocumento::CamposDeSelect(sql), campos);
  }

  void seleccion() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    QSignalSpy cambio(doc_.get(), &TDocumento::seleccionCambiada);
    doc_->SeleccionaTodo(pagina());
    // Selecting many objects sends one signal, not one for each object.
    QCOMPARE(cambio.count(), 1);
    size_t total = 0;
    for (TNodo* b : doc_->Bandas(pagina())) total += doc_->Objetos(b).size();
    // The total counts objects of all bands and no bands, so selecting everything on a page leaves
    // the bands themselves out.
    QCOMPARE(doc_->Seleccion().size(), total);
    // Removing selected objects drops them from the selection, undo does not bring it back.
    doc_->Elimina({doc_->Seleccion().front()});
    QCOMPARE(doc_->Seleccion().size(), total - 1);
    doc_->Pila()->undo();
    // Undo puts the object back into the document, but the selection is not part of the undo
    // stack.
    QCOMPARE(doc_->Seleccion().size(), total - 1);
  }

  void rejilla_data() {
    QTest::addColumn<double>("valor");
    QTest::addColumn<double>("paso");
    QTest::addColumn<double>("ajustado");
    // Rounds to the nearest multiple of the step, not downwards: 10.2 / 4 is 2.55, which rounds to
    // 3 and gives 12, while 13.9 / 4 is 3.475 and also gives 12.
    QTest::newRow("abajo") << 10.2 << 4.0 << 12.0;
    QTest::newRow("arriba") << 13.9 << 4.0 << 12.0;
    QTest::newRow("exacto") << 16.0 << 4.0 << 16.0;
    // Below zero the nearest multiple counts as well: -5 / 4 is -1.25, which rounds to -1 and
    // gives -4, not -8.
    QTest::newRow("negativo") << -5.0 << 4.0 << -4.0;
    QTest::newRow("fraccion") << 7.6 << 0.5 << 7.5;
    // A step of zero means no grid: the value comes back unchanged and nothing is divided by it.
    QTest::newRow("sin paso") << 7.3 << 0.0 << 7.3;
  }
  void rejilla() {
    QFETCH(double, valor);
    QFETCH(double, paso);
    QFETCH(double, ajustado);
    QCOMPARE(TDocumento::AjustaRejilla(valor, paso), ajustado);
  }

  // Every band class offered is one the engine prints, and a band of it lands in the template.
  void clases() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    QCOMPARE(TDocumento::ClasesBanda().size(), 15);
    QCOMPARE(TDocumento::ClasesObjeto(), (QStringList{"TfrxMemoView", "TfrxLineView", "TfrxShapeView", "TfrxPictureView", "TfrxBarCodeView"}));
    // Raised by 30 before each use, so the bands start at 1030 and none shares its position with
    // another.
    double top = 1000;
    for (const QString& c : TDocumento::ClasesBanda()) {
      TNodo* b = doc_->AgregaBanda(pagina(), c, top += 30);
      QVERIFY(b->EsBanda() && b->EsConocido());
      for (const QString& o : TDocumento::ClasesObjeto())
        QVERIFY(doc_->AgregaObjeto(b, o, QRectF(0, 0, 50, 10))->EsConocido());
    }
    auto t = report::ParseTemplate(doc_->Bytes(), QStringLiteral("x.fr3"));
    QCOMPARE(t->Pages[0]->Bands.size(), doc_->Bandas(pagina()).size());
    // The last band must have received one object of each of the five classes, and the engine must
    // read them all.
    QCOMPARE(t->Pages[0]->Bands.back()->Objects.size(), size_t(5));
    QCOMPARE(TDocumento::Descripcion(QStringLiteral("TfrxMasterData")), QStringLiteral("Datos principales"));
    // A class without a description of its own is shown by its class name.
    QCOMPARE(TDocumento::Descripcion(QStringLiteral("TfrxChartView")), QStringLiteral("TfrxChartView"));
  }

  // Commands with nothing to do leave no undo step and no change.
  void sinEfecto() {
    abre(lee(plantilla(QStringLiteral("Deposito.fr3"))));
    // A report page that is the last one, and the root below it, cannot be deleted through Elimina
    // either.
    doc_->Elimina({pagina()});
    doc_->Elimina({doc_->Raiz()});
    doc_->Pega(doc_->NuevaPagina(), doc_->Copia({nodo("memCaja")}));   // a page without bands
    // The object is already the last of its band, and the one in the next call already the first,
    // so the order does not change.
    doc_->AlFrente({doc_->Objetos(nodo("ReportTitle1")).back()});
    doc_->AlFondo({doc_->Objetos(nodo("ReportTitle1")).front()});
    doc_->Agrupa({nodo("memCaja")});
    doc_->Desagrupa({nodo("memCaja")});
    doc_->Mueve({nodo("memCaja")}, QPointF(0, 0));
    // memCaja already has Left 0 in this template; setting a property to the value it has is not
    // an edit.
    doc_->PonPropiedad(nodo("memCaja"), QStringLiteral("Left"), QStringLiteral("0"));
    QCOMPARE(doc_->Reemplaza(QStringLiteral("no está"), QStringLiteral("x"), false), 0);
    QCOMPARE(doc_->Pila()->count(), 1);   // the new page only
    QCOMPARE(doc_->Pila()->undoText(), QStringLiteral("Nueva página"));
  }

  // A disk that fills while the template is saved: the save fails with its reason, the
  // file saved before stays whole and the editor still holds its changes.
  void guardaConDiscoLleno() {
    TDocumento doc;
    QVERIFY(doc.Abre(plantilla(QStringLiteral("Nota.fr3"))));
    QVERIFY(doc.Bytes().size() > 16384);   // larger than what the file keeps in memory before writing
    const QString archivo = tmp_.filePath(QStringLiteral("lleno.fr3"));
    QVERIFY(doc.Guarda(archivo));
    const QByteArray antes = lee(archivo);
    // Gives the second save different content, so an overwritten file could be told from the one
    // saved before.
    doc.PonPropiedad(doc.Paginas().front(), QStringLiteral("LeftMargin"), QStringLiteral("5"));
    QVERIFY(doc.Modificado());
    QString error;
    // Starts as true so that the failure checked below can only come from Guarda.
    bool guardado = true;
    {
      // The block confines the full disk to the one save. The checks come after it and read the
      // file again under normal conditions, which is why the result and the error are kept in
      // variables outside.
      const testenv::DiscoLleno lleno(4096);
      guardado = doc.Guarda(archivo, &error);
    }
    QVERIFY(!guardado);
    QVERIFY2(error.startsWith(QStringLiteral("No se pudo guardar el archivo \"%1\": ").arg(archivo)), qPrintable(error));
    QCOMPARE(lee(archivo), antes);
    // A failed save must not mark the changes as saved, or the editor could be closed without a
    // warning.
    QVERIFY(doc.Modificado());
    // The failed attempt must not look like somebody else having changed the file on disk.
    QVERIFY(!doc.CambioEnDisco());
  }

  void errores() {
    TDocumento doc;
    QString error;
    // Three ways to fail: XML that does not parse, sound XML with another root element, and a file
    // that is not there. Only the start of the first and third messages is compared, since a
    // reason may follow it; the second is fixed and compared whole.
    QVERIFY(!doc.AbreBytes("<TfrxReport><sin cerrar></TfrxReport>", &error));
    QVERIFY(error.startsWith(QStringLiteral("El archivo no es una plantilla de reporte válida")));
    QVERIFY(!doc.AbreBytes("<?xml version=\"1.0\"?><otro/>", &error));
    QCOMPARE(error, QStringLiteral("El archivo no es una plantilla de reporte (el elemento raíz es \"otro\")."));
    QVERIFY(!doc.Abre(QStringLiteral("/no/existe.fr3"), &error));
    QVERIFY(error.startsWith(QStringLiteral("No se pudo abrir el archivo \"/no/existe.fr3\"")));
    QCOMPARE(doc.Paginas().size(), size_t(1));   // still the new report it had
  }
};

TOLVAR_TEST_MAIN(TestDocumento)
#include "tst_documento.moc"
