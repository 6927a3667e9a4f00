// The templates the program ships, each printed over a sale saved as the sales screen saves
// it (or the rows its printout reads), with the variables its print procedure sets, the
// database node patched as every print job patches it, exported to PDF and read back: the
// folio, every line, the totals, the amount in words, the payments and change, the
// company's RFC and regime, and the closing line.
#include "support/PlantillasPrueba.h"
#include "support/TestEnv.h"
#include "support/TicketFixture.h"
#include "support/Ventanas.h"

#include "cash_reports/Functions.h"
#include "cash_reports/ReimprimirImpresion.h"
#include "cash_reports/documents/Reportes.h"
#include "catalogue/sat/Cfdi.Classes.h"
#include "catalogue/ImpuestosTypes.h"
#include "catalogue/PagoTypes.h"
#include "catalogue/sat/Nombres.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "core/rezUtils.h"
#include "fakes/PdfTools.h"
#include "fakes/RecordingPrinterSink.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "sales/ConfigVentas.h"
#include "sales/PagoTypes.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <tuple>

using money::Currency;
using VentasTypes::TVenta;

namespace {

// Turns an amount literal into money. The parse result is dereferenced unchecked, so the text must
// be a well-formed plain decimal such as "12.50": no currency sign and no thousands comma.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// These descriptions do double duty. guarda() finds the article's code by them and other tests
// match desc_larga for equality, and the same text is then expected in the printout. They must
// therefore equal the demo data to the letter.
const char* kLapiz = "LAPIZ DEL NO. 2 LA PLUMA 1 PZA";
const char* kBorrador = "BORRADOR BLANCO ESCOLAR PLUS 1 PZA";

// The amount in words, in capitals. Callers wrap the result in QuotedStr before giving it to a
// report, because a text variable is read there as an expression.
QString palabras(Currency importe) { return rezUtils::cUtils().ConvNumero(true, importe).toUpper(); }

// The bulk lines a sale may carry besides its pencils and erasers: none, priced as they are,
// or rounded to halves as [Config] Redondeo prices them.
enum class Granel { Ninguno, SinRedondeo, Redondeado };

} // namespace

// Most tests take three steps: guarda() stores a sale through the program's own save, imprime()
// turns a template into a PDF and back into one line of text, and contiene() looks for the
// expected pieces. granelComoSeCobro() replaces the second step with the real print jobs and reads
// what they send to a recording printer. Tests for slips with no sale behind them insert their
// rows directly or pass only variables.
class TestPlantillasVenta : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Opened from folder_ in init() and dropped in cleanup() before the folder is closed. Being
  // declared after folder_, it is also destroyed first if the object goes away with both still
  // set.
  std::unique_ptr<db::TZConnection> conn_;
  // Lives for the whole run. imprime() names each PDF after its key, so printing the same key
  // again reuses the name; the text is therefore read back before imprime() returns.
  QTemporaryDir tmp_;
  // Key of the warehouse named TIENDA, read again in init() for each test; guarda() sells from it.
  int tienda_ = 0;

  db::TZConnection& conn() { return *conn_; }
  // Runs a query and returns its single value. At most one named parameter can be bound, and an
  // empty name means the query has none.
  QVariant valor(const QString& sql, const QString& nombre = {}, const QVariant& v = {}) {
    db::TSql s(conn(), sql);
    if (!nombre.isEmpty()) s.p(nombre, v);
    return s.Escalar();
  }

  // A sale of the type saved through the sale save: 2 pencils at 12.50 and 3 erasers at
  // 8.00 (49.00 in all), paid with the payments given.
  VentaGuardado::TGuardado guarda(const QString& comprobante, const std::vector<std::pair<int, Currency>>& pagos,
                                  Currency cambio = Currency(), const QString& ventaRef = QStringLiteral("null"),
                                  Currency descuentoLapiz = Currency(), Granel granel = Granel::Ninguno,
                                  const std::function<void(TVenta&)>& agrega = {}, bool redondeoTotal = false) {
    // The lines are built first, then the totals, the payments and the configuration, and the save
    // comes last. Any change to the lines has to happen before SubTotal() and Totales(), or the
    // stored header would not match them.
    TVenta v;
    v.Comprobante = comprobante;
    v.TipoComprobante = VentaGuardado::LetraComprobante(comprobante);
    // The reference travels as text: the word null for a document with no origin, or the key of
    // the original sale for a return, as TGuardado::Venta gives it.
    v.VentaRef = ventaRef;
    v.Ticket = 1;
    // apartado() expects the printed deadline to be the sale date plus these same 30 days, so the
    // two numbers must change together.
    v.DaysToApartado = 30;
    VentasTypes::TArticuloItem* lapiz =
        testenv::AgregaLinea(conn(), v, testenv::CodigoDe(conn(), QString::fromUtf8(kLapiz)), c("2"), 0, c("12.50"));
    // The discount is a percentage, and AplicaPrecio has to run after it is set so the line is
    // priced again. With 10, a pencil goes from 12.50 to 11.25 and the line to 22.50; with the
    // erasers' 24.00 the sale comes to 46.50. The false leaves out the rounding to halves.
    if (!descuentoLapiz.isZero()) {
      lapiz->Descuento = descuentoLapiz;
      VentasTypes::AplicaPrecio(*lapiz, false);
    }
    testenv::AgregaLinea(conn(), v, testenv::CodigoDe(conn(), QString::fromUtf8(kBorrador)), c("3"), 0, c("8"));
    // 0.400 kg at 26.00 is 10.40 (10.50 rounded), 1.950 kg at 29.00 is 56.55 (56.50 rounded).
    if (granel != Granel::Ninguno)
      for (const auto& [articulo, kilos, precio] : {std::tuple{"ARROZ A GRANEL", "0.4", "26"},
                                                    std::tuple{"AZUCAR A GRANEL", "1.95", "29"}}) {
        // Matches by the start of the description. An article may have several codes, so the
        // ordering with FIRST 1 makes the choice the same on every run.
        const QString codigo = valor(QStringLiteral("SELECT FIRST 1 c.codigo FROM codigos c JOIN articulos a ON "
                                                    "(a.clave = c.articulo) WHERE a.desc_larga STARTING WITH :d "
                                                    "AND a.tipo = 0 ORDER BY c.codigo"),
                                     QStringLiteral("d"), QString::fromLatin1(articulo)).toString();
        // The rounding is decided here by the caller's Granel, line by line. Added to the 49.00 of
        // pencils and erasers, the two bulk lines give 49.00 + 10.40 + 56.55 = 115.95 as priced,
        // or 49.00 + 10.50 + 56.50 = 116.00 rounded.
        VentasTypes::AplicaPrecio(*testenv::AgregaLinea(conn(), v, codigo, c(kilos), 0, c(precio)),
                                  granel == Granel::Redondeado);
      }
    // The caller's hook runs when all the standard lines are in place and before anything is
    // totalled, so it may add, change or delete lines. cifrasImpresas() relies on the pencils and
    // erasers being at positions 0 and 1 here.
    if (agrega) agrega(v);
    v.SubTotal();
    // A layaway is saved for a named customer, so this takes the first one after key 1, which is
    // the general customer set below.
    if (comprobante == QLatin1String("APARTADO"))
      v.Cliente = valor(QStringLiteral("SELECT MIN(clave) FROM clientes WHERE clave > 1")).toInt();
    VentaGuardado::TParametros p;
    // Box 1 and user 1 show up again in the tests: the printouts are expected to say "Caja: 1" and
    // "Le atendió: ADMINISTRADOR", and the reprints look the document up in box "1".
    p.iCaja = 1;
    p.iUsuario = 1;
    p.CveClienteGeneral = 1;
    p.cveAlmacenTrabajo = tienda_;
    // With redondeoTotal the total itself is rounded to halves and the difference is kept apart:
    // lines of 298.95 give a total of 299.00 and a rounding of 0.05. Total minus rounding is thus
    // always what the lines come to, which is how the tests query it.
    const VentasTypes::TTotalesVenta t = VentasTypes::Totales(v, redondeoTotal);
    p.rSubtotal = t.rSubtotal;
    p.rIva = t.rIva;
    p.rIeps = t.rIeps;
    p.rTotal = t.rTotal;
    p.rRedondeo = t.rRedondeo;
    // The change is taken as given, not worked out from the payments. A caller paying 100 for a
    // sale of 49 must pass 51 itself.
    p.rCambio = cambio;
    PagoTypes::TPagosManager lista;
    for (const auto& [clave, importe] : pagos) {
      PagoTypes::TPagoItem* pi = lista.Add();
      pi->SetClave(clave);
      // Payment key 1 is saved as cash and any other key as card, so a payment list only needs
      // keys and amounts.
      pi->SetModo(clave == 1 ? PagoTypes::kModoContado : PagoTypes::kModoTarjeta);
      pi->SetImporte(importe);
    }
    ConfigVentas::TConfigVentas config;
    config.NotaGlobal = config.AjusteGlobal = config.CotizacionGlobal = config.DevolucionGlobal = config.PedidoGlobal =
        QStringLiteral("S");
    config.PromocionChoice = 0;
    // The same flag that Totales() received above. Both must agree, or the save would work under a
    // different rounding rule than the totals it is handed.
    config.bRedondeoTotal = redondeoTotal;
    Cfdi::Classes::TclsFactura factura;
    factura.SetIsPagoCredito(false);
    // The result carries the sale key, the document number and the date, which the tests use to
    // query the sale, fill the report variables and check the printed folio and day.
    return VentaGuardado::GuardaDatos(conn(), v, lista, factura, config, p);
  }

  // The print job's template handling: the key of config.ini in the folder of DirReportes,
  // a patched copy of the job's own, the variables, then the PDF and its text.
  QString imprime(const QString& llave, const std::function<void(report::TfrxVariables&)>& variables,
                  QList<QSizeF>* paginas = nullptr) {
    // The file name and folder come from the config.ini of the demo folder, so a wrong or missing
    // key there fails the test just as a bad template would. The two parts are joined with no
    // separator, so DirReportes has to end in one.
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    const QString archivo = ini.ReadString(QStringLiteral("Reportes"), llave, QString());
    const QString carpeta = ini.ReadString(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), QString());
    // Each failure in this method returns an empty text. It never fails the test by itself; the
    // caller notices through its isEmpty() check or because the expected pieces are not found.
    if (archivo.isEmpty() || carpeta.isEmpty()) {
      qWarning("no key %s", qPrintable(llave));
      return {};
    }
    // Held in a local for the rest of the method, so the copy outlasts the loading, the
    // preparation and the export.
    rezFunc::TArchivoReporte copia(folder_->file(carpeta + archivo), rezFunc::BaseDatosReporte());
    if (!copia.Ok()) return {};
    report::TfrxReport rpt;
    rpt.EngineOptions.SilentMode = true;
    if (!rpt.LoadFromFile(copia.Archivo())) return {};
    // The caller's values go in after the template is loaded and before PrepareReport(), which
    // evaluates the template's expressions with them. Text values must already be quoted, unless
    // they read the same as an expression, like a document number.
    variables(rpt.Variables);
    rpt.PrintOptions.ShowDialog = false;
    if (!rpt.PrepareReport()) {
      qWarning("%s", qPrintable(rpt.ErrorText()));
      return {};
    }
    report::TfrxPDFExport pdf;
    pdf.FileName = tmp_.filePath(llave + QStringLiteral(".pdf"));
    if (!rpt.Export(pdf)) return {};
    // Filled only when the export succeeded; on an earlier return the caller's list stays as it
    // was.
    if (paginas) *paginas = fakes::PdfPageSizes(pdf.FileName);
    // Collapses line breaks, page breaks and runs of spaces into single spaces. That is why the
    // expected texts can join a label and its amount, as in "SALDO: $28.75", however far apart
    // they sit on the paper.
    return fakes::PdfText(pdf.FileName).simplified();
  }

  // On failure the message shows the missing piece and the whole text. QVERIFY2 returns only from
  // this helper: the test is marked as failed, but the calling test goes on with its next
  // statement.
  static void contiene(const QString& texto, const QStringList& esperado) {
    for (const QString& e : esperado) QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral(" | ") + texto));
  }

private Q_SLOTS:
  // Runs once for the whole class and is paired with Finaliza() in cleanupTestCase(); the folder
  // and the connection are opened per test in init() instead.
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    Functions::Inicializa();
  }
  void cleanupTestCase() { Functions::Finaliza(); }
  // Qt Test calls this before each test and also before each data row, so every row opens the demo
  // folder anew. The tests count on that when they insert rows with fixed keys, such as credit
  // note 41 or card -7.
  void init() {
    testenv::AbreDemo(folder_);
    conn_ = folder_->connect();
    tienda_ = valor(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).toInt();
    QVERIFY(Sat::Nombres::CargaDeCarpeta());
  }
  // Undoes init() in reverse: the SAT names first, then the connection, and the folder last, so
  // that nothing is still connected to its database when it closes.
  void cleanup() {
    Sat::Nombres::Descarga();
    conn_.reset();
    testenv::CierraDemo(folder_);
  }

  // The sale documents, each with the variables its procedure (or thread) sets.
  void documentosDeVenta_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QString>("llave");
    QTest::addColumn<bool>("conLetra");     // NumLetra set (the procedures) or not (the threads)
    // Whether Numero and Caja arrive as text or as integers. The callers differ in this, and a
    // template has to find the same document either way.
    QTest::addColumn<bool>("numerosComoTexto");
    QTest::addColumn<QStringList>("esperado");
    QTest::addColumn<QStringList>("ausente");
    // Shared by the tickets and notes, which are all paid with 100.00 in cash for a sale of 49.00,
    // leaving 51.00 of change.
    const QStringList pagos{"EFECTIVO", "$100.00", "Cambio:", "$51.00", "Forma de pago SAT: 01 Efectivo"};
    // The 5 articles are pieces, 2 pencils and 3 erasers, not lines. "Puntos" must be missing
    // because the sale is printed with card key 0, which stands for no card.
    QTest::newRow("ticket") << "TICKET" << "TicketVenta" << true << true
                            << (QStringList{"TICKET DE VENTA", "Ticket:", "TOTAL:", "¡Gracias por su compra!", "Artículos: 5"} + pagos)
                            << QStringList{"Puntos"};
    // No NumLetra is set in this row, yet the test still looks for the amount in words in every
    // document, so the template has to produce it without that variable.
    QTest::newRow("ticket del hilo") << "TICKET" << "TicketVenta" << false << true
                                     << (QStringList{"TICKET DE VENTA", "¡Gracias por su compra!"} + pagos) << QStringList{};
    QTest::newRow("nota") << "NOTA" << "Nota" << true << false
                          << (QStringList{"NOTA DE VENTA", "Folio:", "TOTAL:", "Cantidad", "Descripción", "Importe con letra:",
                                          "¡Gracias por su compra!", "Página 1 de 1"} + pagos)
                          << QStringList{"Domicilio", "Col. ,"};   // the walk-in customer has no address
    QTest::newRow("nota del hilo") << "NOTA" << "Nota" << true << true
                                   << (QStringList{"NOTA DE VENTA", "¡Gracias por su compra!"} + pagos) << QStringList{};
    // A quotation is saved without payments, so no payment, change or payment method may appear on
    // it.
    QTest::newRow("cotización") << "COTIZACION" << "Cotizacion" << true << false
                                << QStringList{"COTIZACIÓN", "Cotización:", "TOTAL:", "¡Gracias por su preferencia!"}
                                << QStringList{"Cambio", "EFECTIVO", "Forma de pago"};
    QTest::newRow("devolución") << "DEVOLUCION" << "Devolucion" << false << true
                                << QStringList{"DEVOLUCIÓN", "Devolución:", "TOTAL:", "IMPORTE DEVUELTO: $49.00",
                                               "Documento original: Ticket"}
                                << QStringList{"Cambio", "EFECTIVO", "Abonado"};
  }
  void documentosDeVenta() {
    QFETCH(QString, comprobante);
    QFETCH(QString, llave);
    QFETCH(bool, conLetra);
    QFETCH(bool, numerosComoTexto);
    QFETCH(QStringList, esperado);
    QFETCH(QStringList, ausente);

    QString ventaRef = QStringLiteral("null");
    QString numeroRef;
    // A return needs a sale to return from, so a ticket with the same lines is saved first. Its
    // key links the two documents and its number must later appear on the printout.
    if (comprobante == QLatin1String("DEVOLUCION")) {
      const auto t = guarda(QStringLiteral("TICKET"), {{1, c("49")}});
      ventaRef = t.Venta;
      numeroRef = t.sNumComp;
    }
    // Only tickets and notes are paid here. The others are saved with an empty payment list, and
    // ventaRef is still null for the quotation.
    const bool cobra = comprobante == QLatin1String("TICKET") || comprobante == QLatin1String("NOTA");
    const auto g = cobra ? guarda(comprobante, {{1, c("100")}}, c("51")) : guarda(comprobante, {}, Currency(), ventaRef);
    const Currency total = *Currency::parse(
        valor(QStringLiteral("SELECT total - redondeo FROM ventas WHERE clave = :v"), QStringLiteral("v"), g.Venta.toInt()).toString());
    QCOMPARE(total, c("49"));

    QList<QSizeF> paginas;
    const QString texto = imprime(llave, [&](report::TfrxVariables& v) {
      if (numerosComoTexto) {
        v[QStringLiteral("Numero")] = g.sNumComp;
        v[QStringLiteral("Caja")] = QStringLiteral("1");
      } else {
        v[QStringLiteral("Numero")] = g.sNumComp.toInt();
        v[QStringLiteral("Caja")] = 1;
      }
      // The ticket template also takes the sale key, the card key and the number of articles. The
      // count comes from the same function the program uses, so the printed "Artículos: 5" checks
      // that function too.
      if (llave == QLatin1String("TicketVenta")) {
        v[QStringLiteral("Venta")] = g.Venta.toInt();
        v[QStringLiteral("CveCard")] = 0;
        db::TZQuery q(&conn());
        v[QStringLiteral("Articulos")] = Reportes::ArticulosVenta(q, g.Venta.toInt());
      }
      // The return's variables are filled by the program's own procedure, through a wrapper over
      // this report's variables. It finds the document by box and number, so the sale must already
      // be saved.
      if (llave == QLatin1String("Devolucion")) {
        db::TZQuery q(&conn());
        ImpresionComun::TVariables variables(v);
        Reportes::VariablesDevolucion(variables, q, QStringLiteral("1"), g.sNumComp);
      }
      if (conLetra) v[QStringLiteral("NumLetra")] = report::QuotedStr(palabras(total));
    }, &paginas);
    QVERIFY(!texto.isEmpty());
    contiene(texto, esperado);
    // These pieces are common to every row of the table, whatever the document. The folio is
    // searched with a space on each side so that 12 is not found inside 112.
    contiene(texto, {"ABARROTES LA ESPERANZA", "RFC: EKU9003173C9", "Régimen: 601 General de Ley Personas Morales",
                     "AV. JUAREZ PONIENTE 118", "Caja: 1", QStringLiteral(" ") + g.sNumComp + QStringLiteral(" "),
                     "Le atendió: ADMINISTRADOR", QString::fromUtf8(kLapiz), QString::fromUtf8(kBorrador),
                     "$12.50", "$25.00", "$8.00", "$24.00", "$49.00", "Subtotal:", "IVA:",
                     "(CUARENTA Y NUEVE PESOS 00/100 M.N.)",
                     g.FechaHora.toString(QStringLiteral("dd/MM/yyyy"))});
    if (!numeroRef.isEmpty()) contiene(texto, {QStringLiteral("Ticket ") + numeroRef});
    for (const QString& a : ausente) QVERIFY2(!texto.contains(a), qPrintable(a + QStringLiteral(" | ") + texto));
    // The note on letter paper, the rest on the 80 mm roll.
    QVERIFY(!paginas.isEmpty());
    // PDF sizes come in points, 72 to the inch, and are turned into millimetres: a letter sheet is
    // 612 points wide, and 612 * 25.4 / 72 = 215.9.
    const double ancho = paginas[0].width() * 25.4 / 72;
    QVERIFY2(qAbs(ancho - (llave == QLatin1String("Nota") ? 215.9 : 80)) < 0.5, qPrintable(QString::number(ancho)));
  }

  // A line sold with a discount prints the amount the screen showed and charged for it, so
  // the lines add up to the total: 2 pencils at 12.50 less 10 % are 22.50 (11.25 each), never
  // the 25.00 of the price before the discount.
  void lineaConDescuento_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QString>("llave");
    QTest::newRow("ticket") << "TICKET" << "TicketVenta";
    QTest::newRow("nota") << "NOTA" << "Nota";
    QTest::newRow("cotización") << "COTIZACION" << "Cotizacion";
    QTest::newRow("apartado") << "APARTADO" << "Apartado";
    QTest::newRow("devolución") << "DEVOLUCION" << "Devolucion";
  }
  void lineaConDescuento() {
    QFETCH(QString, comprobante);
    QFETCH(QString, llave);
    QString ventaRef = QStringLiteral("null");
    // The original ticket is sold with the same 10 % discount, so the return gives back the 46.50
    // that was charged.
    if (comprobante == QLatin1String("DEVOLUCION"))
      ventaRef = guarda(QStringLiteral("TICKET"), {{1, c("46.50")}}, Currency(), ventaRef, c("10")).Venta;
    // Unlike in documentosDeVenta(), the layaway is among the documents with a payment here. It
    // pays the full 46.50, which is why Saldo is zero below.
    const bool cobra = comprobante != QLatin1String("COTIZACION") && comprobante != QLatin1String("DEVOLUCION");
    const auto g = guarda(comprobante, cobra ? std::vector<std::pair<int, Currency>>{{1, c("46.50")}}
                                             : std::vector<std::pair<int, Currency>>{},
                          Currency(), ventaRef, c("10"));
    // Checks the stored total before printing, so a fault in the save is not mistaken for one in
    // the template. The value reads "46.5" because the conversion to text drops the final zero.
    QCOMPARE(valor(QStringLiteral("SELECT total FROM ventas WHERE clave = :v"), QStringLiteral("v"), g.Venta.toInt()).toString(),
             QStringLiteral("46.5"));
    // One set of variables serves the five templates: Venta, CveCard and Articulos are what the
    // ticket is given elsewhere, Anticipo and Saldo what the layaway is given.
    const QString texto = imprime(llave, [&](report::TfrxVariables& v) {
      v[QStringLiteral("Numero")] = g.sNumComp.toInt();
      v[QStringLiteral("Caja")] = 1;
      v[QStringLiteral("Venta")] = g.Venta.toInt();
      v[QStringLiteral("CveCard")] = 0;
      v[QStringLiteral("Articulos")] = 5;
      v[QStringLiteral("Anticipo")] = QVariant::fromValue(c("46.50"));
      v[QStringLiteral("Saldo")] = QVariant::fromValue(Currency());
      v[QStringLiteral("NumLetra")] = report::QuotedStr(palabras(c("46.50")));
    });
    QVERIFY(!texto.isEmpty());
    contiene(texto, {QString::fromUtf8(kLapiz), "$11.25", "$22.50", "$8.00", "$24.00", "$46.50"});
    QVERIFY2(!texto.contains(QStringLiteral("$25.00")), qPrintable(texto));
    QVERIFY2(!texto.contains(QStringLiteral("$12.50")), qPrintable(texto));
  }

  // A bulk line rounded to halves ([Config] Redondeo) prints at the amount the screen showed
  // and charged, so the printed lines add up to the printed total: on the first print and on
  // a reprint, also after the setting changed since the sale. A sale priced without the
  // rounding prints its lines as priced, whatever the setting says now.
  void granelComoSeCobro_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<bool>("reimpresion");
    QTest::addColumn<bool>("redondeoVenta");
    // redondeoVenta is the setting at the time of the sale and redondeoAhora the one when
    // printing. The twelve reprint rows always flip it in between, so a printout that followed the
    // current setting would show the wrong amounts; the two first-print rows keep it.
    QTest::addColumn<bool>("redondeoAhora");
    // NOTACREDITO: the credit note of a return.
    for (const char* tipo : {"TICKET", "NOTA", "COTIZACION", "APARTADO", "DEVOLUCION", "NOTACREDITO"})
      for (const bool redondeo : {true, false})
        QTest::addRow("%s %s, reimpreso con el ajuste %s", tipo, redondeo ? "redondeado" : "sin redondear",
                      redondeo ? "apagado" : "encendido")
            << QString::fromLatin1(tipo) << true << redondeo << !redondeo;
    QTest::newRow("TICKET redondeado, primera impresión") << "TICKET" << false << true << true;
    QTest::newRow("TICKET sin redondear, primera impresión") << "TICKET" << false << false << false;
  }
  void granelComoSeCobro() {
    QFETCH(QString, comprobante);
    QFETCH(bool, reimpresion);
    QFETCH(bool, redondeoVenta);
    QFETCH(bool, redondeoAhora);
    const auto ajuste = [](bool redondeo) {
      testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Redondeo"), redondeo ? QStringLiteral("1") : QStringLiteral("0"));
    };
    // The setting and the Granel passed to guarda() come from the same flag, so the lines are
    // priced just as the setting of that moment says.
    ajuste(redondeoVenta);
    const Granel granel = redondeoVenta ? Granel::Redondeado : Granel::SinRedondeo;
    const Currency total = redondeoVenta ? c("116") : c("115.95");
    // The credit note is not a type of sale. The row saves an ordinary return, and the flag
    // remembers that a credit note must be added to it and printed instead.
    const bool notaCredito = comprobante == QLatin1String("NOTACREDITO");
    if (notaCredito) comprobante = QStringLiteral("DEVOLUCION");
    QString ventaRef = QStringLiteral("null");
    if (comprobante == QLatin1String("DEVOLUCION"))
      ventaRef = guarda(QStringLiteral("TICKET"), {{1, total}}, Currency(), ventaRef, Currency(), granel).Venta;
    const bool cobra = comprobante != QLatin1String("COTIZACION") && comprobante != QLatin1String("DEVOLUCION");
    const auto g = guarda(comprobante, cobra ? std::vector<std::pair<int, Currency>>{{1, total}}
                                             : std::vector<std::pair<int, Currency>>{},
                          Currency(), ventaRef, Currency(), granel);
    QCOMPARE(*Currency::parse(valor(QStringLiteral("SELECT total - redondeo FROM ventas WHERE clave = :v"),
                                    QStringLiteral("v"), g.Venta.toInt()).toString()),
             total);

    // Note 41 of box 1 hangs from the return through its row in comprobantes, so it can only be
    // inserted once the return is saved. ImprimeNotaCredito(1, 41) below asks for that same box
    // and number.
    if (notaCredito)
      db::TSql(conn(), QStringLiteral("INSERT INTO notascredito (numero, caja, importe, estatus, comprobante) "
                                      "VALUES (41, 1, :i, 'A', (SELECT clave FROM comprobantes WHERE venta = :v))"))
          .c(QStringLiteral("i"), total)
          .p(QStringLiteral("v"), g.Venta.toInt())
          .Ejecuta();

    // From here on the setting may contradict the saved sale. The amounts printed have to come
    // from what was stored, not from rounding again.
    ajuste(redondeoAhora);
    // Catches the print jobs while it is in scope, so nothing reaches a real printer and each job
    // can be read back as a PDF.
    fakes::PrinterSinkScope sink;
    const QString impresora = rezConsts::sPrinterTicketName;
    rezConsts::sPrinterTicketName = QStringLiteral("TICKET");
    ReimprimirImpresion::TImpresionesReimprimir reimprimir;
    // Three ways into printing: the reprint of a credit note, the reprint of any other document,
    // and the direct ticket of a first sale. The last one only suits tickets, the only type the
    // first-print rows have.
    const auto resultado =
        notaCredito ? reimprimir.ImprimeNotaCredito(1, 41)
        : reimpresion ? reimprimir.ImprimeComprobante(comprobante, QStringLiteral("1"), g.sNumComp, 0)
                      : Reportes::ImprimeTicketDirecto(comprobante, QStringLiteral("1"), g.sNumComp, 0);
    // The printer name is a global, so it is put back before the checks: a failing QCOMPARE
    // returns at once and would leave the changed name to the tests that follow.
    rezConsts::sPrinterTicketName = impresora;
    QCOMPARE(resultado, ImpresionComun::TResultado::Hecho);
    const auto trabajos = sink.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    const QString texto = fakes::PdfText(trabajos[0].pdf).simplified();
    // The lists hold the two bulk lines and the total under each rule. One list must be printed in
    // full and nothing of the other may appear, while $25.00 and $24.00, the lines sold by the
    // piece, are the same in both.
    const QStringList redondeados{"$10.50", "$56.50", "$116.00"};
    const QStringList sinRedondear{"$10.40", "$56.55", "$115.95"};
    contiene(texto, (redondeoVenta ? redondeados : sinRedondear) + QStringList{"$25.00", "$24.00"});
    for (const QString& a : redondeoVenta ? sinRedondear : redondeados)
      QVERIFY2(!texto.contains(a), qPrintable(a + QStringLiteral(" | ") + texto));
  }

  // The printed subtotal, IVA and IEPS add up to the printed total, the amount charged, to
  // the cent: each printed to the cent by itself could be one cent over (187.10 + 29.94 +
  // 14.97 for 232.00). A line at 232.00 with IVA 16 % and IEPS 8 % (187.0967 + 29.9354 +
  // 14.9677 stored), alone or with bulk lines rounded to halves or not. With the ticket total
  // rounded to halves ([Config] RedondeoTotal) the lines' 298.95 is charged 299.00: the
  // printout shows "Redondeo:" 0.05, so subtotal + IVA + IEPS + rounding is the TOTAL; a
  // printout without rounding shows no such row.
  void cifrasImpresas_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QString>("llave");
    QTest::addColumn<int>("granel");
    QTest::addColumn<Currency>("total");     // what the lines come to (total − redondeo)
    QTest::addColumn<bool>("redondeoTotal");
    QTest::addColumn<Currency>("cobrado");   // the TOTAL printed
    // Each document type gets four cases. The taxed line of 232.00 with bulk lines comes to 232.00
    // + 10.50 + 56.50 = 299.00 when these are rounded, or 232.00 + 10.40 + 56.55 = 298.95 when
    // not.
    for (const auto& [tipo, llave] : {std::pair{"TICKET", "TicketVenta"}, std::pair{"NOTA", "Nota"},
                                      std::pair{"COTIZACION", "Cotizacion"}, std::pair{"DEVOLUCION", "Devolucion"}}) {
      QTest::addRow("%s", tipo) << QString::fromLatin1(tipo) << QString::fromLatin1(llave) << int(Granel::Ninguno)
                                << c("232") << false << c("232");
      QTest::addRow("%s con granel redondeado", tipo) << QString::fromLatin1(tipo) << QString::fromLatin1(llave)
                                                      << int(Granel::Redondeado) << c("299") << false << c("299");
      QTest::addRow("%s con granel sin redondear", tipo) << QString::fromLatin1(tipo) << QString::fromLatin1(llave)
                                                         << int(Granel::SinRedondeo) << c("298.95") << false
                                                         << c("298.95");
      // This also charges 299.00, but by rounding the total rather than the lines. Only here do
      // total and cobrado differ, so only here must a "Redondeo:" row be printed.
      QTest::addRow("%s con el total redondeado", tipo) << QString::fromLatin1(tipo) << QString::fromLatin1(llave)
                                                        << int(Granel::SinRedondeo) << c("298.95") << true
                                                        << c("299");
    }
  }
  void cifrasImpresas() {
    QFETCH(QString, comprobante);
    QFETCH(QString, llave);
    QFETCH(int, granel);
    QFETCH(Currency, total);
    QFETCH(bool, redondeoTotal);
    QFETCH(Currency, cobrado);
    // The pencils and erasers leave; the bulk lines stay.
    const auto conImpuestos = [this](TVenta& v) {
      // Both calls delete position 0: once the pencils are gone, the erasers move up into their
      // place.
      v.Delete(0);
      v.Delete(0);
      VentasTypes::TArticuloItem* l =
          testenv::AgregaLinea(conn(), v, testenv::CodigoDe(conn(), QString::fromUtf8(kBorrador)), c("1"), 0, c("232"));
      // The article's own taxes are removed first, leaving exactly the two added below. The price
      // already includes both and they share one base: 232 / 1.24 = 187.0967, of which 16 % is
      // 29.9354 and 8 % is 14.9677.
      l->ImpuestosManager().Clear();
      for (const auto& [clave, tasa] : {std::pair{"002", "16"}, std::pair{"003", "8"}}) {
        ImpuestosTypes::TImpuesto* t = l->ImpuestosManager().Add();
        t->SetClaveSat(QString::fromLatin1(clave));
        t->SetTipoFactor(QStringLiteral("Tasa"));
        t->SetImpuesto(c(tasa));
      }
      // Priced again after the taxes are in place, so that the line is split with the new rates.
      VentasTypes::AplicaPrecio(*l, false);
    };
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Redondeo"),
                    Granel(granel) == Granel::Redondeado ? QStringLiteral("1") : QStringLiteral("0"));
    QString ventaRef = QStringLiteral("null");
    // The ticket being returned has the same taxed line, bulk lines and rounding as the return
    // itself, and is paid with the amount charged.
    if (comprobante == QLatin1String("DEVOLUCION"))
      ventaRef = guarda(QStringLiteral("TICKET"), {{1, cobrado}}, Currency(), ventaRef, Currency(), Granel(granel),
                        conImpuestos, redondeoTotal).Venta;
    const bool cobra = comprobante == QLatin1String("TICKET") || comprobante == QLatin1String("NOTA");
    const auto g = guarda(comprobante, cobra ? std::vector<std::pair<int, Currency>>{{1, cobrado}}
                                             : std::vector<std::pair<int, Currency>>{},
                          Currency(), ventaRef, Currency(), Granel(granel), conImpuestos, redondeoTotal);
    // Stored: what is charged, split into subtotal, IVA and IEPS to the ten-thousandths cut.
    db::TSql cab(conn(), QStringLiteral("SELECT total, redondeo, subtotal, iva, ieps FROM ventas WHERE clave = :v"));
    db::TZQuery& q = cab.p(QStringLiteral("v"), g.Venta.toInt()).Abre();
    QCOMPARE(q.Fields(0).AsCurrency(), cobrado);
    QCOMPARE(q.Fields(0).AsCurrency() - q.Fields(1).AsCurrency(), total);
    const Currency partes = q.Fields(2).AsCurrency() + q.Fields(3).AsCurrency() + q.Fields(4).AsCurrency();
    // Each stored part is cut, not rounded, so the sum may fall short of the total but never pass
    // it. For the line alone, 187.0967 + 29.9354 + 14.9677 = 231.9998, which is 0.0002 below 232.
    QVERIFY2(partes <= total && total - partes < c("0.01"), qPrintable(partes.toSqlText()));

    const QString texto = imprime(llave, [&](report::TfrxVariables& v) {
      v[QStringLiteral("Numero")] = g.sNumComp.toInt();
      v[QStringLiteral("Caja")] = 1;
      v[QStringLiteral("Venta")] = g.Venta.toInt();
      v[QStringLiteral("CveCard")] = 0;
      v[QStringLiteral("Articulos")] = 3;
      v[QStringLiteral("RedondeoLineas")] = Granel(granel) == Granel::Redondeado ? 1 : 0;
      v[QStringLiteral("NumLetra")] = report::QuotedStr(palabras(total));
    });
    QVERIFY(!texto.isEmpty());
    // Reads the amount printed after a label, or nothing when the row is missing. The match is
    // case-sensitive, so "TOTAL:" does not stop at "Subtotal:". The commas of thousands are
    // removed before parsing.
    const auto impreso = [&texto](const char* etiqueta) {
      const QRegularExpressionMatch m =
          QRegularExpression(QLatin1String(etiqueta) + QStringLiteral(R"(\s*\$([0-9,]+\.[0-9]{2}))")).match(texto);
      if (!m.hasMatch()) return std::optional<Currency>();
      return Currency::parse(m.captured(1).remove(QLatin1Char(',')));
    };
    const auto subtotal = impreso("Subtotal:"), iva = impreso("IVA:"), ieps = impreso("IEPS:"),
               impresoTotal = impreso("TOTAL:");
    const auto redondeo = impreso("Redondeo:");
    QVERIFY2(subtotal && iva && ieps && impresoTotal, qPrintable(texto));
    QCOMPARE(*impresoTotal, cobrado);
    // The rounding row must be there exactly when the amount charged differs from what the lines
    // come to.
    QCOMPARE(redondeo.has_value(), cobrado != total);
    // The word without a readable amount after it is also an error. Together with the check above,
    // a printout with no rounding may not contain the word at all.
    QVERIFY2(!texto.contains(QStringLiteral("Redondeo")) || redondeo, qPrintable(texto));
    // An exact comparison with no tolerance, as one stray cent is what the test is after. With a
    // rounded total the row counts as well: 298.95 + 0.05 = 299.00.
    QCOMPARE(*subtotal + *iva + *ieps + redondeo.value_or(Currency()), *impresoTotal);
    // The same in all rows: only the line of 232.00 carries IEPS, and its 14.9677 prints as 14.97.
    QCOMPARE(*ieps, c("14.97"));
  }

  // A sale with a loyalty card shows the card and its points; the card key comes as a number.
  void ticketConTarjeta() {
    const auto g = guarda(QStringLiteral("TICKET"), {{1, c("49")}});
    // The card is tied to the sale through uventa. Its key is negative on purpose of the check on
    // CveCard: 0 hides the points in documentosDeVenta(), while -7 has to show them.
    db::TSql(conn(), QStringLiteral("INSERT INTO puntos (clave, idcard, puntos, uventa) VALUES (-7, '900100200', 12.5, :v)"))
        .p(QStringLiteral("v"), g.Venta.toInt())
        .Ejecuta();
    const QString texto = imprime(QStringLiteral("TicketVenta"), [&](report::TfrxVariables& v) {
      v[QStringLiteral("Venta")] = g.Venta.toInt();
      v[QStringLiteral("Numero")] = g.sNumComp;
      v[QStringLiteral("Caja")] = QStringLiteral("1");
      v[QStringLiteral("CveCard")] = -7;
    });
    contiene(texto, {"Tarjeta de cliente: 900100200", "Puntos acumulados: 12.50", "¡Gracias por su compra!"});
  }

  // A document that is not there prints its frame and no line (the print jobs look it up
  // first; the template itself must not fail on an empty result).
  void documentoInexistente() {
    // No sale is saved here, so the test needs the demo data to have no note 999 in box 1. The
    // folio still prints because it comes from the variable and not from a row.
    const QString texto = imprime(QStringLiteral("Nota"), [](report::TfrxVariables& v) {
      v[QStringLiteral("Numero")] = 999;
      v[QStringLiteral("Caja")] = 1;
      v[QStringLiteral("NumLetra")] = report::QuotedStr(palabras(Currency()));
    });
    contiene(texto, {"NOTA DE VENTA", "Folio: 999"});
    QVERIFY(!texto.contains(QString::fromUtf8(kLapiz)));
  }

  // A layaway: the sale key, its number and box, the advance and the balance with cents.
  void apartado() {
    // The two payments print as rows of their own, cash and card. Anticipo and Saldo are not
    // worked out from them: the template prints the values it is handed, and the words must follow
    // Saldo, so 28.75 reads VEINTIOCHO PESOS 75/100.
    const auto g = guarda(QStringLiteral("APARTADO"), {{1, c("20")}, {2, c("10.25")}});
    const QString texto = imprime(QStringLiteral("Apartado"), [&](report::TfrxVariables& v) {
      v[QStringLiteral("Venta")] = g.Venta.toInt();
      v[QStringLiteral("Numero")] = g.sNumComp.toInt();
      v[QStringLiteral("Caja")] = 1;
      v[QStringLiteral("Anticipo")] = QVariant::fromValue(c("20"));
      v[QStringLiteral("Saldo")] = QVariant::fromValue(c("28.75"));
    });
    // guarda() picks the customer by query, so the name is read back through the layaway's row
    // instead of being written into the test.
    const QString cliente = valor(QStringLiteral("SELECT nombre FROM clientes WHERE clave = "
                                                 "(SELECT cliente FROM apartados WHERE venta = :v)"),
                                  QStringLiteral("v"), g.Venta.toInt()).toString();
    contiene(texto, {"APARTADO", QStringLiteral("Apartado: ") + g.sNumComp, "Caja: 1", "RFC: EKU9003173C9",
                     QStringLiteral("Cliente: ") + cliente, QString::fromUtf8(kLapiz), QString::fromUtf8(kBorrador),
                     "TOTAL:", "$49.00", "Anticipo:", "$20.00", "SALDO:", "$28.75",
                     "(VEINTIOCHO PESOS 75/100 M.N.)", "EFECTIVO", "TARJETA", "$10.25",
                     QStringLiteral("Fecha límite para liquidar: ") +
                         g.FechaHora.date().addDays(30).toString(QStringLiteral("dd/MM/yyyy")),
                     "¡Gracias por su preferencia!"});
  }

  void numerosDeSerie() {
    const auto g = guarda(QStringLiteral("TICKET"), {{1, c("49")}});
    const int lapiz = valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :d"), QStringLiteral("d"),
                            QString::fromUtf8(kLapiz)).toInt();
    // One serial number for each of the two pencils sold, which gives the "Piezas: 2" expected
    // below.
    for (const char* sn : {"SN-0001", "SN-0002"})
      db::TSql(conn(), QStringLiteral("INSERT INTO numerosserie (articulo, sn, venta, estatus) VALUES (:a, :s, :v, 'V')"))
          .p(QStringLiteral("a"), lapiz)
          .p(QStringLiteral("s"), QString::fromLatin1(sn))
          .p(QStringLiteral("v"), g.Venta.toInt())
          .Ejecuta();
    // Only the sale key is passed. The ticket number, the article and the serials must all be
    // looked up by the template.
    const QString texto = imprime(QStringLiteral("NumerosSerie"),
                                  [&](report::TfrxVariables& v) { v[QStringLiteral("Venta")] = g.Venta.toInt(); });
    contiene(texto, {"NÚMEROS DE SERIE", QStringLiteral("Ticket: ") + g.sNumComp, "RFC: EKU9003173C9",
                     QString::fromUtf8(kLapiz), "S/N: SN-0001", "S/N: SN-0002", "Piezas: 2", "¡Gracias por su compra!"});
  }

  // The transaction id arrives quoted, so a quote inside it is text, not an expression.
  void recargaTelefonica() {
    // The id is bound as a parameter here and so goes in raw; only the report side needs it
    // quoted. It is the only variable set, so everything else on the slip has to come from this
    // row.
    db::TSql(conn(), QStringLiteral("INSERT INTO taecelrecargas (clave, fechalocal, usuario, transid, carrier, telefono, "
                                    "folio, status, monto, nota, caja) VALUES (1, :f, 1, :t, 'TELCEL', '4271234567', "
                                    "'F-778899', 'Exitosa', '50.00', 'Recarga aplicada', 1)"))
        .p(QStringLiteral("f"), QDateTime(QDate(2024, 5, 3), QTime(10, 15, 0)))
        .p(QStringLiteral("t"), QStringLiteral("TX'42"))
        .Ejecuta();
    const QString texto = imprime(QStringLiteral("RecargaTelefonica"), [](report::TfrxVariables& v) {
      v[QStringLiteral("TransId")] = report::QuotedStr(QStringLiteral("TX'42"));
    });
    contiene(texto, {"RECARGA TELEFÓNICA", "RFC: EKU9003173C9", "03/05/2024 10:15:00", "TELCEL", "4271234567",
                     "F-778899", "TX'42", "Exitosa", "MONTO:", "$50.00", "Le atendió: ADMINISTRADOR",
                     "¡Gracias por su compra!"});
  }

  void corte() {
    const QString texto = imprime(QStringLiteral("Corte"), [](report::TfrxVariables& v) {
      // The sample figures agree with each other. Cash in is 500 + 100 + 250.50 + 150 + 60 + 25 =
      // 1085.50, cash out is 1000 + 120 + 35.25 + 49 + 70 = 1274.25, and the box ends with 1085.50
      // + 1999.99 - 1274.25 = 1811.24. When changing an amount, change its total too, since the
      // template does not add them up.
      const std::pair<const char*, const char*> importes[] = {
          {"EfectivoInicial", "500"},     {"EfectivoAdicional", "100"},   {"AbonoClientesEfectivo", "250.50"},
          {"AbonoClientesTarjeta", "80"}, {"VentasEfectivo", "1999.99"},  {"VentasTarjeta", "300"},
          {"RetiroEfectivo", "1000"},     {"PagoProveedores", "120"},     {"Gastos", "35.25"},
          {"Devoluciones", "49"},         {"RecargasEfectivo", "150"},    {"RecargasTarjeta", "20"},
          {"AbonoApartadosEfectivo", "60"}, {"AbonoApartadosTarjeta", "45"}, {"RetiroEfectivoTarjeta", "70"},
          {"VentasVales", "33.30"},       {"Dolares", "12"},              {"AnticiposEfectivo", "25"},
          // The totals come computed, as the cut windows show them.
          {"TotalEntradas", "1085.50"},   {"TotalSalidas", "1274.25"},    {"TotalTarjeta", "400"},
          {"TotalEnCaja", "1811.24"}};
      for (const auto& [n, i] : importes) v[QString::fromLatin1(n)] = QVariant::fromValue(c(i));
      v[QStringLiteral("Caja")] = 2;
      v[QStringLiteral("Usuario")] = report::QuotedStr(QStringLiteral("ADMINISTRADOR"));
      // The dates are quoted like any other text: left bare, 03/05/2024 would be read as an
      // expression with divisions.
      for (const char* n : {"FechaInicial", "FechaInicialShow"}) v[QString::fromLatin1(n)] = report::QuotedStr(QStringLiteral("03/05/2024 08:00:00"));
      for (const char* n : {"FechaFinal", "FechaFinalShow"}) v[QString::fromLatin1(n)] = report::QuotedStr(QStringLiteral("03/05/2024 21:30:00"));
    });
    // Every line of the cut window, with the totals it hands over.
    contiene(texto, {"CORTE DE CAJA", "RFC: EKU9003173C9", "Caja: 2", "Cajero: ADMINISTRADOR",
                     "Del: 03/05/2024 08:00:00", "Al: 03/05/2024 21:30:00", "Entradas de Efectivo:",
                     "Dinero inicial en caja: $500.00", "Abono en Efectivo: $250.50",
                     "Anticipos de Clientes: $25.00", "Abonos Apartados (Tarjeta): $45.00",
                     "Abonos Apartados (Efectivo): $60.00", "Total: $1,085.50", "Salidas de Efectivo:",
                     "Gastos: $35.25", "Retiros con Tarjeta: $70.00", "Total: $1,274.25", "Dinero en Caja:",
                     "Entradas de efectivo ( + ): $1,085.50", "Ventas con Tarjeta ( + ): $400.00",
                     "Ventas con Vales ( + ): $33.30", "Ventas Totales ( + ): $1,999.99",
                     "Salidas de efectivo ( - ): $1,274.25", "Dolares Recibidos (inf.): $12.00", "Total: $1,811.24",
                     "Firma del cajero"});
  }

  void ticketCompra() {
    const int proveedor = valor(QStringLiteral("SELECT MIN(clave) FROM proveedores")).toInt();
    const QString nombre = valor(QStringLiteral("SELECT nombre FROM proveedores WHERE clave = :p"), QStringLiteral("p"), proveedor).toString();
    // Takes the next key from the generator, so it does not collide with the purchases already
    // there and is known in advance for the detail row; rdb$database serves as a table of one row.
    const int compra = valor(QStringLiteral("SELECT GEN_ID(COMPRAS, 1) FROM rdb$database")).toInt();
    db::TSql(conn(), QStringLiteral("INSERT INTO compras (clave, proveedor, documento, fecha, hora, fechahora, usuario, "
                                    "estatus, total, caja, iva, ieps, descuento, tipo) VALUES (:c, :p, 'FAC-1234', "
                                    "'2024-05-03', '09:30:00', '2024-05-03 09:30:00', 1, 'A', 116, 1, 16, 0, 0, 'C')"))
        .p(QStringLiteral("c"), compra)
        .p(QStringLiteral("p"), proveedor)
        .Ejecuta();
    const int lapiz = valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :d"), QStringLiteral("d"),
                            QString::fromUtf8(kLapiz)).toInt();
    // The single detail line accounts for the whole header total: 20 pieces at 5.80 are 116.00,
    // tax included. The article parameter is bound once and used twice, the second time to copy
    // the article's unit.
    db::TSql(conn(), QStringLiteral("INSERT INTO comprasdet (compra, orden, articulo, cantidad, costo, unidad) "
                                    "VALUES (:c, 0, :a, 20, 5.80, (SELECT unidade FROM articulos WHERE clave = :a))"))
        .p(QStringLiteral("c"), compra)
        .p(QStringLiteral("a"), lapiz)
        .Ejecuta();
    const QString texto = imprime(QStringLiteral("TicketCompra"),
                                  [&](report::TfrxVariables& v) { v[QStringLiteral("Compra")] = compra; });
    contiene(texto, {"COMPRA", QStringLiteral("Compra: %1").arg(compra), "Documento: FAC-1234", nombre,
                     "03/05/2024", QString::fromUtf8(kLapiz), "$5.80", "$116.00", "TOTAL:",
                     "(CIENTO DIEZ Y SEIS PESOS 00/100 M.N.)", "Recibió"});
  }
};

TOLVAR_TEST_MAIN(TestPlantillasVenta)
#include "tst_plantillasVenta.moc"
