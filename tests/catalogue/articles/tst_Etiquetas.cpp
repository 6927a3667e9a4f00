// Price and code labels with the templates the program ships: the label list kept in
// Etiquetado, the list printed as price labels and as code labels whose bars are the Code 128
// of each article's code, the single price label (preview, print, commission), the question
// after a save, and what a missing printer or template says.
#include "support/TestEnv.h"

#include "catalogue/articles/Etiquetas.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/PdfTools.h"
#include "fakes/RecordingPrinterSink.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Barcode.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using money::Currency;
using ui::DialogTester;

namespace {

// What the labels should show of an article, read straight from the database so that the printed
// text is compared with the stored data. Price labels carry the long description and the price,
// code labels the short description.
struct Articulo {
  int clave = 0;
  QString codigo;
  QString descripcion;
  QString corta;
  Currency precio;
};

// The lengths of the dark bars and light gaps of one pixel row, from the first dark pixel
// to the last.
std::vector<int> corridas(const QImage& img, int y) {
  // Works in two passes: the first finds the outermost dark pixels, the second measures the runs
  // between them. A row of light, dark, dark, light, dark, light gives 2, 1, 1: the margins are
  // left out, and the runs at even positions are bars.
  std::vector<int> r;
  int x0 = -1, x1 = -1;
  for (int x = 0; x < img.width(); ++x)
    if (qGray(img.pixel(x, y)) < 128) {
      if (x0 < 0) x0 = x;
      x1 = x;
    }
  // A row without a dark pixel gives an empty list.
  if (x0 < 0) return r;
  bool oscuro = true;
  int largo = 0;
  for (int x = x0; x <= x1; ++x) {
    const bool o = qGray(img.pixel(x, y)) < 128;
    if (o == oscuro) {
      ++largo;
    } else {
      r.push_back(largo);
      oscuro = o;
      largo = 1;
    }
  }
  // The loop stores a run only when the colour changes, so the last one, always dark, is added
  // here.
  r.push_back(largo);
  return r;
}

// Whether some row of the page shows exactly these module widths (bar first).
bool muestraBarras(const QImage& img, const std::vector<int>& modulos) {
  // Widths are compared by proportion, so the scale of the image need not be known. With modules
  // 2, 1, 1 and runs of 8, 4, 4 pixels, 16 pixels over 4 modules give 4 pixels a module, and each
  // run fits exactly. The list of modules must not be empty, since a blank row would then match
  // it.
  int total = 0;
  for (int m : modulos) total += m;
  for (int y = 0; y < img.height(); ++y) {
    const std::vector<int> px = corridas(img, y);
    // Bars and gaps must be equal in number before widths are worth comparing. This passes over
    // rows that cross text, and rows where something else is printed beside the bars.
    if (px.size() != modulos.size()) continue;
    int totalPx = 0;
    for (int p : px) totalPx += p;
    const double modulo = double(totalPx) / total;
    // Below a pixel and a half per module, rounding to whole pixels is too coarse to tell one
    // width from the next.
    if (modulo < 1.5) continue;
    bool igual = true;
    // Each run may be off by up to 0.6 of a module, which absorbs smoothed edges. At 4 pixels a
    // module that is 2.4 pixels.
    for (size_t i = 0; i < px.size() && igual; ++i) igual = qAbs(px[i] - modulos[i] * modulo) <= 0.6 * modulo;
    if (igual) return true;
  }
  return false;
}

// The money format expected on the labels, with two decimals and a separator for thousands.
QString dinero(Currency c) { return ui::FormatCurr(QStringLiteral("$#,##0.00"), c); }

} // namespace

// Each test works on a fresh copy of the demo program and reads its expected values from the
// database. Output goes to a PrinterSinkScope created in the test, and dialogs are answered from
// queues, so an answer must be queued before the call that opens its dialog.
class TestEtiquetas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;
  // Filled by init() with exactly three articles in ascending order of clave, so the tests may use
  // indexes 0 to 2.
  QList<Articulo> articulos_;

  // Opens config.ini anew at each call, so a test can change a setting just before the call that
  // is to read it.
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }
  // Reads the table itself and not what Etiquetas reports. The rows come sorted by clave, so the
  // order in which they were added cannot be seen here.
  QList<int> listado() {
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT clave FROM etiquetado ORDER BY clave"));
    q.Open();
    QList<int> r;
    for (; !q.Eof(); q.Next()) r << q.Fields(0).AsInteger();
    return r;
  }
  // The preview answered by printing; with the print dialog on, that dialog accepted.
  void imprimeDesdeVista(bool conDialogo, int* paginas = nullptr) {
    // Only queues the handler, which runs once the next modal dialog opens. A paginas pointer must
    // therefore stay valid until the printing call returns.
    DialogTester::queueModal([conDialogo, paginas](QDialog& d) {
      auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
      QVERIFY(vista);
      if (paginas) *paginas = vista->PageCount();
      // PrintReport() opens the print dialog itself, so its answer has to be waiting beforehand.
      if (conDialogo) DialogTester::queueModalResult(int(QDialog::Accepted));
      QVERIFY(vista->PrintReport());
      // Printing does not end the preview here. Closing it lets the call that opened it return.
      d.reject();
    });
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    // The demo machine has no printer; these tests print to the recording sink.
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    // This connection is the test's own; the program gets another from ConectaBaseDatos() below.
    conn_ = folder_->connect();
    // Three demo articles with their main code and base price, and one with a quote of ours.
    db::TZQuery q(conn_.get());
    // The joins leave out articles without a main code or without a price for their own unit, so
    // each row has all that a label shows.
    q.SQL.setText(QStringLiteral(
        "SELECT FIRST 3 a.clave, o.codigo, a.desc_larga, a.desc_corta, p.precio FROM articulos a "
        "JOIN codigos o ON (o.articulo = a.clave AND o.tipo = 'P') "
        "JOIN precios p ON (p.articulo = a.clave AND p.unidad = a.unidade) "
        "WHERE a.estatus = 'A' AND a.tipo = 3 ORDER BY a.clave"));
    q.Open();
    articulos_.clear();
    for (; !q.Eof(); q.Next())
      articulos_.append({q.Fields(0).AsInteger(), q.Fields(1).AsString().trimmed(), q.Fields(2).AsString().trimmed(),
                         q.Fields(3).AsString().trimmed(), q.Fields(4).AsCurrency()});
    // Guards the fixed indexes used by the tests.
    QCOMPARE(articulos_.size(), 3);
    QVERIFY(dm::ConectaBaseDatos());
    // These settings are global and cleanup() does not restore them, so each test starts by
    // setting them again. The printer name is the one that the single label is expected to go to.
    rezConsts::sPrinterTicketName = QStringLiteral("ZEBRA ETIQUETAS");
    rezConsts::cComisionTarjeta = Currency();
    rezConsts::bImprimirEtiqueta = false;
    DialogTester::clear();
  }
  void cleanup() {
    // An answer left in a queue means that a dialog the test expected never opened.
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(DialogTester::pendingAnswers(), 0);
    // The data module goes before the folder whose database it uses.
    delete dm::dmDatos;
    DialogTester::clear();
    conn_.reset();
    folder_.reset();
  }

  // --- The list ----------------------------------------------------------------------------

  void agregaSinRepetir() {
    const int a = articulos_[0].clave, b = articulos_[1].clave, c = articulos_[2].clave;
    // Adding one article first makes the next call meet a mix of listed and new ones. It must add
    // the two missing and leave the listed one single.
    Etiquetas::AgregaArticulosEtiquetado({b});
    Etiquetas::AgregaArticulosEtiquetado({a, b, c});
    QList<int> esperado{a, b, c};
    // Sorted as listado() sorts, so the comparison does not depend on the order of the calls.
    std::sort(esperado.begin(), esperado.end());
    QCOMPARE(listado(), esperado);
    // A repetition inside one call, of an article already listed, must change nothing either.
    Etiquetas::AgregaArticulosEtiquetado({c, c});
    QCOMPARE(listado(), esperado);
    QVERIFY(DialogTester::records().isEmpty());
  }

  void limpia_data() {
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<bool>("vacia");
    QTest::newRow("yes empties") << ui::IDYES << true;
    QTest::newRow("no keeps") << ui::IDNO << false;
  }
  void limpia() {
    QFETCH(int, respuesta);
    QFETCH(bool, vacia);
    Etiquetas::AgregaArticulosEtiquetado({articulos_[0].clave, articulos_[1].clave});
    // The question is modal and needs its answer queued. The result tells whether the list was
    // emptied, not merely that the question was answered.
    DialogTester::queueAnswer(respuesta);
    QCOMPARE(Etiquetas::LimpiaListaEtiquetado(), vacia);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Desea eliminar la lista de artículos de etiquetado?"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Advertencia"));
    QCOMPARE(DialogTester::last().buttons, (QStringList{"Sí", "No"}));
    // Checked in the table as well, so that a correct result with the wrong rows left behind would
    // fail.
    QCOMPARE(listado().size(), vacia ? 0 : 2);
  }

  // --- The list printed --------------------------------------------------------------------

  void imprimeEtiquetasDeLaLista() {
    // While this object lives, print jobs are recorded and not sent to a printer.
    fakes::PrinterSinkScope impresora;
    Etiquetas::AgregaArticulosEtiquetado({articulos_[1].clave, articulos_[0].clave});
    int paginas = 0;
    // The list printings open a preview and then a print dialog, hence true. The single label asks
    // for no printer.
    imprimeDesdeVista(true, &paginas);
    Etiquetas::ImprimeEtiquetas();
    QCOMPARE(paginas, 2);   // one label each
    const auto trabajos = impresora.sink().jobs();
    // The whole list is one job with a page for each label, unlike a selection, which makes one
    // job for each article.
    QCOMPARE(trabajos.size(), 1);
    QCOMPARE(trabajos[0].pageSizesMm.size(), 2);
    // The label of the shipped template is 50 mm wide; the tolerance only covers rounding in the
    // PDF.
    QVERIFY(qAbs(trabajos[0].pageSizesMm[0].width() - 50) < 0.01);
    // simplified() turns each line break or run of blanks into a single blank, so the search does
    // not depend on how the text was laid out.
    const QString texto = fakes::PdfText(trabajos[0].pdf).simplified();
    for (int i : {0, 1}) {
      QVERIFY2(texto.contains(articulos_[i].codigo), qPrintable(texto));
      QVERIFY2(texto.contains(dinero(articulos_[i].precio)), qPrintable(dinero(articulos_[i].precio) + " | " + texto));
    }
    // The third article was never listed, so its code shows that the printing follows the list and
    // not the whole catalogue.
    QVERIFY(!texto.contains(articulos_[2].codigo));
    QCOMPARE(listado().size(), 2);   // printing keeps the list
  }

  void imprimeCodigosDeLaLista() {
    fakes::PrinterSinkScope impresora;
    const Articulo& a = articulos_[0];
    Etiquetas::AgregaArticulosEtiquetado({a.clave});
    imprimeDesdeVista(true);
    Etiquetas::ImprimeCodigos();
    const auto trabajos = impresora.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    const QString texto = fakes::PdfText(trabajos[0].pdf).simplified();
    QVERIFY2(texto.contains(a.codigo), qPrintable(texto));
    QVERIFY2(texto.contains(a.corta), qPrintable(texto));
    // The expected bars come from the program's own encoder, so this checks that the label shows
    // the symbol for this code at the right proportions, not the encoding itself.
    const report::TBarcode simbolo = report::EncodeBarcode(report::TBarType::Code128, a.codigo, true);
    QVERIFY(simbolo.Valid);
    QVERIFY(muestraBarras(fakes::PdfPageImage(trabajos[0].pdf, 1, 400), simbolo.Widths));
    // Not the bars of another code.
    const report::TBarcode otro = report::EncodeBarcode(report::TBarType::Code128, articulos_[1].codigo, true);
    // The counterpart of the check above: it shows that the tolerance is tight enough to tell two
    // codes apart.
    QVERIFY(!muestraBarras(fakes::PdfPageImage(trabajos[0].pdf, 1, 400), otro.Widths));
  }

  // An article deleted after it was listed (its status "I") is no longer sold: the list keeps
  // it, should it come back, but prints no label of it.
  void articuloEliminadoNoSeImprime_data() {
    QTest::addColumn<bool>("codigos");
    QTest::newRow("price labels") << false;
    QTest::newRow("code labels") << true;
  }
  void articuloEliminadoNoSeImprime() {
    QFETCH(bool, codigos);
    fakes::PrinterSinkScope impresora;
    Etiquetas::AgregaArticulosEtiquetado({articulos_[0].clave, articulos_[1].clave});
    // Changed after the article was listed, so the exclusion has to take place when the labels are
    // printed.
    conn_->ExecuteDirect(QStringLiteral("UPDATE articulos SET estatus = 'I' WHERE clave = %1").arg(articulos_[1].clave));
    int paginas = 0;
    imprimeDesdeVista(true, &paginas);
    if (codigos) Etiquetas::ImprimeCodigos();
    else Etiquetas::ImprimeEtiquetas();
    // Two articles are listed and one is printed: the deleted one must not leave a blank label
    // either.
    QCOMPARE(paginas, 1);
    const auto trabajos = impresora.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    const QString texto = fakes::PdfText(trabajos[0].pdf).simplified();
    QVERIFY2(texto.contains(articulos_[0].codigo), qPrintable(texto));
    QVERIFY2(!texto.contains(articulos_[1].codigo), qPrintable(texto));
    // Leaving an article out of the printing must not remove it from the list.
    QCOMPARE(listado().size(), 2);
  }

  void codigoConLetras() {
    // A code of letters and a quote prints its own bars too.
    fakes::PrinterSinkScope impresora;
    // The doubled quote is SQL for a single one, so the stored code is ZZ-D'OR, the text encoded
    // below.
    conn_->ExecuteDirect(QStringLiteral("UPDATE codigos SET codigo = 'ZZ-D''OR' WHERE articulo = %1 AND tipo = 'P'")
                             .arg(articulos_[0].clave));
    Etiquetas::AgregaArticulosEtiquetado({articulos_[0].clave});
    imprimeDesdeVista(true);
    Etiquetas::ImprimeCodigos();
    const auto trabajos = impresora.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    const report::TBarcode simbolo = report::EncodeBarcode(report::TBarType::Code128, QStringLiteral("ZZ-D'OR"), true);
    QVERIFY(muestraBarras(fakes::PdfPageImage(trabajos[0].pdf, 1, 400), simbolo.Widths));
  }

  // A description as long as its column prints whole: the price labels wrap the long one, the
  // code labels the short one, and no word is lost at either end of the label.
  void descripcionesLargasCompletas_data() {
    QTest::addColumn<int>("impresion");   // 0 one article, 1 price list, 2 code list
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("texto");
    const QString larga = QStringLiteral(
        "DETERGENTE LIQUIDO PARA ROPA DE COLOR CON SUAVIZANTE AROMA LAVANDA BOTELLA DE DOS LITROS Y MEDIO MAX");
    const QString corta = QStringLiteral("DETERGENTE LIQUIDO ROPA COLOR LAVANDA 2.5 LTS MAXI");
    QTest::newRow("one article") << 0 << "desc_larga" << larga;
    QTest::newRow("price list") << 1 << "desc_larga" << larga;
    QTest::newRow("code list") << 2 << "desc_corta" << corta;
  }
  void descripcionesLargasCompletas() {
    QFETCH(int, impresion);
    QFETCH(QString, columna);
    QFETCH(QString, texto);
    fakes::PrinterSinkScope impresora;
    // Matters to the single label only, which then prints without a preview. The two lists open
    // theirs in any case, hence the queued handler in the other branch.
    ini().WriteInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 1);
    const Articulo& a = articulos_[0];
    db::TZQuery q(conn_.get());
    // A column name cannot be a bound parameter, so it is placed in the text. It comes from the
    // rows above, while the description itself is bound.
    q.SQL.setText(QStringLiteral("UPDATE articulos SET %1 = :texto WHERE clave = :clave").arg(columna));
    q.ParamByName(QStringLiteral("texto")).setAsString(texto);
    q.ParamByName(QStringLiteral("clave")).setAsInteger(a.clave);
    q.ExecSQL();
    Etiquetas::AgregaArticulosEtiquetado({a.clave});
    if (impresion == 0) {
      Etiquetas::ImprimeEtiquetaArticulo(a.clave);
    } else {
      imprimeDesdeVista(true);
      if (impresion == 1) Etiquetas::ImprimeEtiquetas();
      else Etiquetas::ImprimeCodigos();
    }
    const auto trabajos = impresora.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    QCOMPARE(trabajos[0].pageSizesMm.size(), 1);   // one label
    const QString impreso = fakes::PdfText(trabajos[0].pdf).simplified();
    // Wrapped lines are joined again by simplified(), so the full text is found only if no word
    // was lost or cut at a line's end.
    QVERIFY2(impreso.contains(texto), qPrintable(impreso));
    QVERIFY2(impreso.contains(a.codigo), qPrintable(impreso));
  }

  // --- One article -------------------------------------------------------------------------

  void etiquetaDeUnArticulo_data() {
    QTest::addColumn<QString>("comision");
    QTest::addColumn<QString>("tarjeta");   // empty: no card line
    QTest::newRow("no commission") << "0" << QString();
    QTest::newRow("card commission 5 %") << "5" << "Con tarjeta: ";
  }
  void etiquetaDeUnArticulo() {
    QFETCH(QString, comision);
    QFETCH(QString, tarjeta);
    fakes::PrinterSinkScope impresora;
    ini().WriteInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 1);
    // The value is a percentage: 5 stands for a card price 5 % higher, while 0 leaves the card
    // line out.
    rezConsts::cComisionTarjeta = *Currency::parse(comision);
    const Articulo& a = articulos_[1];
    Etiquetas::ImprimeEtiquetaArticulo(a.clave);
    QVERIFY(DialogTester::records().isEmpty());   // printed straight away, no dialog
    const auto trabajos = impresora.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    // The single label goes to the ticket printer named in init(), with no printer dialog.
    QCOMPARE(trabajos[0].printer, QStringLiteral("ZEBRA ETIQUETAS"));
    QCOMPARE(trabajos[0].pageSizesMm.size(), 1);
    const QString texto = fakes::PdfText(trabajos[0].pdf).simplified();
    QVERIFY2(texto.contains(a.codigo), qPrintable(texto));
    QVERIFY2(texto.contains(dinero(a.precio)), qPrintable(texto));
    QVERIFY2(!texto.contains(articulos_[0].codigo), qPrintable(texto));
    if (tarjeta.isEmpty()) {
      QVERIFY(!texto.contains(QStringLiteral("tarjeta")));
    } else {
      // The card price is the base price times 1.05, rounded to cents: 12.35 gives 12.9675 and
      // prints as 12.97.
      const Currency conTarjeta = (a.precio * *Currency::parse(QStringLiteral("1.05"))).roundTo(2);
      QVERIFY2(texto.contains(tarjeta + dinero(conTarjeta)), qPrintable(texto));
    }
  }

  void etiquetaEnVistaPrevia() {
    // The default shows the label; printing from the preview goes to the ticket printer
    // without asking.
    fakes::PrinterSinkScope impresora;
    // No answer is queued for a print dialog, since none should appear.
    imprimeDesdeVista(false);
    Etiquetas::ImprimeEtiquetaArticulo(articulos_[0].clave);
    // The preview is the only dialog recorded; a print dialog would have added a second.
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().kind, ui::DialogKind::Modal);
    const auto trabajos = impresora.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    QCOMPARE(trabajos[0].printer, QStringLiteral("ZEBRA ETIQUETAS"));
    QVERIFY(fakes::PdfText(trabajos[0].pdf).contains(articulos_[0].codigo));
  }

  void etiquetaNiVistaNiImpresion() {
    fakes::PrinterSinkScope impresora;
    // The third choice of this setting: without a value the label is previewed, 1 prints it at
    // once, and 2 does neither.
    ini().WriteInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 2);
    Etiquetas::ImprimeEtiquetaArticulo(articulos_[0].clave);
    QVERIFY(DialogTester::records().isEmpty());
    QVERIFY(impresora.sink().jobs().isEmpty());
  }

  void seleccion() {
    fakes::PrinterSinkScope impresora;
    ini().WriteInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 1);
    // An empty selection makes no job and must not fall back on the stored list.
    Etiquetas::ImprimeEtiquetasSeleccion({});
    QVERIFY(impresora.sink().jobs().isEmpty());
    Etiquetas::ImprimeEtiquetasSeleccion({articulos_[2].clave, articulos_[0].clave});
    const auto trabajos = impresora.sink().jobs();
    // One job for each article, in the order given and not by clave: index 2 is printed before
    // index 0.
    QCOMPARE(trabajos.size(), 2);
    QVERIFY(fakes::PdfText(trabajos[0].pdf).contains(articulos_[2].codigo));
    QVERIFY(fakes::PdfText(trabajos[1].pdf).contains(articulos_[0].codigo));
  }

  // --- After a save ------------------------------------------------------------------------

  void preguntaAlGuardar_data() {
    QTest::addColumn<bool>("activa");
    QTest::addColumn<int>("boton");    // 0 none shown, 1 Aceptar, 2 Cancelar
    QTest::addColumn<int>("trabajos");
    QTest::newRow("setting off asks nothing") << false << 0 << 0;
    QTest::newRow("Cancelar prints nothing") << true << 2 << 0;
    QTest::newRow("Aceptar prints the label") << true << 1 << 1;
  }
  void preguntaAlGuardar() {
    QFETCH(bool, activa);
    QFETCH(int, boton);
    QFETCH(int, trabajos);
    fakes::PrinterSinkScope impresora;
    // Prints at once after Aceptar, so the question is the only dialog and the count of records
    // below holds.
    ini().WriteInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 1);
    rezConsts::bImprimirEtiqueta = activa;
    QString pregunta, titulo;
    // A handler is queued only when the question should appear; otherwise it would still be
    // pending in cleanup() and fail there.
    if (boton)
      DialogTester::queueModal([&](QDialog& d) {
        titulo = d.windowTitle();
        // The texts are read before the click, which closes the dialog. The label and the buttons
        // are found by object name, so renaming one in the form breaks this test.
        pregunta = d.findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
        QTest::mouseClick(d.findChild<QPushButton*>(boton == 1 ? QStringLiteral("btnAceptar") : QStringLiteral("btnCancelar")),
                          Qt::LeftButton);
      });
    Etiquetas::PreguntaEtiquetaGuardado(nullptr, articulos_[0].clave);
    // With the setting off there must be no dialog at all; with it on, just the question.
    QCOMPARE(DialogTester::records().size(), boton ? 1 : 0);
    if (boton) {
      QCOMPARE(titulo, QStringLiteral("Impresión"));
      QCOMPARE(pregunta, QStringLiteral("Desea imprimir la etiqueta de precio"));
      QCOMPARE(DialogTester::last().answer, boton == 1 ? 6 : 2);
    }
    QCOMPARE(impresora.sink().jobs().size(), trabajos);
  }

  // --- Printer and template missing --------------------------------------------------------

  void sinImpresora_data() {
    QTest::addColumn<int>("eleccion");
    QTest::addColumn<QString>("precios");   // message of the price list; empty: it prints
    QTest::addColumn<QString>("codigos");   // message of the code list
    // The two lists word the menu path differently. For choice 0 the code list leaves out
    // "Sistema->", and in both rows only the price list ends with a full stop. The comparison is
    // exact, so these differences have to stay.
    const QString linea = QStringLiteral("No se encontró ninguna impresora configurada en el sistema.\r\n");
    QTest::newRow("choice 0") << 0 << linea + "Configure una impresora en el menu Sistema->Configuración->Dispositivos."
                              << linea + "Configure una impresora en el menu Configuración->Dispositivos";
    QTest::newRow("choice 1") << 1 << linea + "Configure una impresora en el menu Sistema->Configuración->Dispositivos."
                              << linea + "Configure una impresora en el menu Sistema->Configuración->Dispositivos";
  }
  void sinImpresora() {
    QFETCH(int, eleccion);
    QFETCH(QString, precios);
    QFETCH(QString, codigos);
    fakes::PrinterSinkScope impresora;
    // Takes back the printer type that init() wrote, so the program sees no printer.
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnNone"));
    ini().WriteInteger(QStringLiteral("Config"), QStringLiteral("TipoPrinterEtiquetas"), eleccion);
    ini().WriteInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 1);
    Etiquetas::AgregaArticulosEtiquetado({articulos_[0].clave});

    Etiquetas::ImprimeEtiquetaArticulo(articulos_[0].clave);   // silent
    QVERIFY(DialogTester::records().isEmpty());
    // No preview handler is queued: the missing printer must be noticed before a preview would
    // open.
    Etiquetas::ImprimeEtiquetas();
    QCOMPARE(DialogTester::last().text, precios);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error de impresora"));
    Etiquetas::ImprimeCodigos();
    QCOMPARE(DialogTester::last().text, codigos);
    // One message for each list and none for the single label, which gives up without a word.
    QCOMPARE(DialogTester::records().size(), 2);
    QVERIFY(impresora.sink().jobs().isEmpty());
  }

  void otraEleccionNoMiraElTipo() {
    fakes::PrinterSinkScope impresora;
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnNone"));
    // With choices 0 and 1 a printer type of tpPrnNone stops the printing. With 2 that type is not
    // considered, so the label prints although no printer is configured.
    ini().WriteInteger(QStringLiteral("Config"), QStringLiteral("TipoPrinterEtiquetas"), 2);
    ini().WriteInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 1);
    Etiquetas::ImprimeEtiquetaArticulo(articulos_[0].clave);
    QCOMPARE(impresora.sink().jobs().size(), 1);
  }

  void sinPlantilla_data() {
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("impresion");   // 0 one article, 1 price list, 2 code list
    QTest::addColumn<QString>("mensaje");
    // The single label and the price list share this message although each reads its own key,
    // EtiquetaPrecio and EtiquetaPrecios, which differ only in the final letter.
    const QString precio = QStringLiteral("El archivo de etiqueta de precios especificado no existe");
    QTest::newRow("one article, missing file") << "EtiquetaPrecio" << "NoHay.fr3" << 0 << precio;
    // An empty name must be treated like a missing file.
    QTest::newRow("one article, empty key") << "EtiquetaPrecio" << "" << 0 << precio;
    QTest::newRow("price list") << "EtiquetaPrecios" << "NoHay.fr3" << 1 << precio;
    QTest::newRow("code list") << "EtiquetaCodigos" << "NoHay.fr3" << 2
                               << "El archivo de etiquetas de codigos especificado no existe";
  }
  void sinPlantilla() {
    QFETCH(QString, clave);
    QFETCH(QString, valor);
    QFETCH(int, impresion);
    QFETCH(QString, mensaje);
    fakes::PrinterSinkScope impresora;
    // Only the key under test is changed; the others keep the templates the program ships.
    ini().WriteString(QStringLiteral("Reportes"), clave, valor);
    if (impresion == 0) Etiquetas::ImprimeEtiquetaArticulo(articulos_[0].clave);
    else if (impresion == 1) Etiquetas::ImprimeEtiquetas();
    else Etiquetas::ImprimeCodigos();
    // The test adds nothing to the list and queues no preview, so the message about the template
    // must come first and be the only dialog.
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QVERIFY(impresora.sink().jobs().isEmpty());
  }
};

TOLVAR_TEST_MAIN(TestEtiquetas)
#include "tst_Etiquetas.moc"
