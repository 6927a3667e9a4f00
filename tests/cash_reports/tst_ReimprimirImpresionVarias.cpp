// The further printouts other windows ask of the reprint procedures, each on the template the
// program ships: customer-account and layaway payments, promissory and credit notes, stock
// transfers, service orders (printed and as a PDF), the customer list, code sheets, the saved
// total-inventory report, the two entries that only make a template ready, and GetToken.
// What a printout printed is read back from the PDF the printer received.
#include "support/BancoImpresion.h"
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"
#include "support/VentasFixture.h"

#include "cash_reports/Functions.h"
#include "cash_reports/ImpresionComun.h"
#include "cash_reports/ReimprimirImpresion.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/PdfTools.h"
#include "platform/db/Sql.h"
#include "platform/os/Paths.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>

using ImpresionComun::TResultado;
using ReimprimirImpresion::TImpresionesReimprimir;
using money::Currency;
using ui::DialogTester;

namespace {

// The text must parse, because the result is dereferenced at once. Passing amounts as text keeps
// figures such as 85.40 out of binary floating point.
Currency c(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// Stands for the PDF viewer the export opens.
class AbrePdf : public QObject {
  Q_OBJECT
public:
  // Local paths in the order they were opened, so comparing the whole list also checks how many
  // times the viewer was called.
  QStringList abiertos;
public Q_SLOTS:
  // QDesktopServices finds this by the name "abre", so it has to stay a slot that takes one QUrl.
  void abre(const QUrl& url) { abiertos << url.toLocalFile(); }
};

} // namespace

// QtTest runs init and cleanup around each data row, not once per function. The bank is opened and
// the fixture written again for each row, and the keys held in the members are good for that row
// only.
class TestReimprimirImpresionVarias : public QObject {
  Q_OBJECT

  testenv::TBancoImpresion banco_;
  // Lives as long as the test object, so files stay from one test to the next. sinPlantilla checks
  // that orden.pdf does not exist, so no other test may write a file of that name here.
  QTemporaryDir tmp_;   // where the exported files go
  // The value found before the first test. init replaces the global and cleanup puts this one
  // back.
  QString usuarioActual_;

  // The sales of the fixture.
  int cliente_ = 0;
  // Replaces %1 in the expected texts; read from the database in fixture.
  QString nombreCliente_;
  QString nombreUsuario_;   // user 1, who makes the fixture's sales
  // The row's key, which the printing calls take. The printouts show the sale's document number,
  // 7105, instead.
  int apartado_ = 0;        // apartados.clave
  // Keys of the payments of 100.00 and 50.25. The printouts show them as "No. <key>", filled in
  // through %3 and %4.
  int abono1_ = 0, abono2_ = 0;
  // Key of the sale, passed to ImprimePagare; the page shows its document number, 7106.
  int ventaPagare_ = 0;
  int ventaNota_ = 0;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  fakes::RecordingPrinterSink& sink() { return banco_.sink(); }
  QStringList impresos() { return testenv::TextosImpresos(sink()); }
  QVariant valor(const QString& sql) { return db::TSql(conn(), sql).Escalar(); }

  // Writes a sale with a single line, the bank's own article, and returns the key that apartados,
  // xcobrar and comprobantes refer to. Customer 1 is the default, while the fixture passes
  // cliente_ so that the printed name can be checked.
  int venta(const QString& tipo, int numero, int caja, const char* total, int cliente = 1) {
    testenv::VentaFixture v;
    v.tipo = tipo;
    v.numero = numero;
    v.caja = caja;
    v.cliente = cliente;
    v.total = c(total);
    v.renglones = {{banco_.codigo()}};
    return testenv::EscribeVenta(conn(), v);
  }
  // Appends RETURNING to the statement, so sql must be one INSERT without a RETURNING of its own,
  // on a table with a clave column. params binds the values before the statement runs, and the new
  // key is read from the row it returns.
  int inserta(const QString& sql, const std::function<void(db::TSql&)>& params) {
    db::TSql s(conn(), sql + QStringLiteral(" RETURNING clave"));
    params(s);
    s.Ejecuta();
    return s.q.FieldByName(QStringLiteral("clave")).AsInteger();
  }
  // Reads apartado_ and cliente_, so both must be set first. saldoanterior is 400 for both
  // payments, so it does not lead to the pending balance the tests expect: for the second payment
  // 400 - 50.25 would give 349.75, not 249.75.
  int abonoApartado(const char* importe, const QTime& hora) {
    return inserta(QStringLiteral("INSERT INTO apartadosabonogeneral (apartado, cliente, fecha, hora, importe, "
                                  "saldoanterior, caja, usuario, tipopago) VALUES (:a, :cl, CURRENT_DATE, :h, :i, 400, 2, 1, 1)"),
                   [&](db::TSql& s) {
                     s.p(QStringLiteral("a"), apartado_).p(QStringLiteral("cl"), cliente_).p(QStringLiteral("h"), hora)
                         .c(QStringLiteral("i"), c(importe));
                   });
  }
  // comprobante is a key of comprobantes, not of the sale; comprobanteDe turns one into the other.
  int notaCredito(int numero, int caja, const char* importe, const QString& estatus, int comprobante) {
    return inserta(QStringLiteral("INSERT INTO notascredito (numero, caja, importe, estatus, comprobante) "
                                  "VALUES (:n, :caja, :i, :e, :c)"),
                   [&](db::TSql& s) {
                     s.p(QStringLiteral("n"), numero).p(QStringLiteral("caja"), caja).c(QStringLiteral("i"), c(importe))
                         .p(QStringLiteral("e"), estatus).p(QStringLiteral("c"), comprobante);
                   });
  }
  int comprobanteDe(int venta) {
    return db::TSql(conn(), QStringLiteral("SELECT clave FROM comprobantes WHERE venta = :v"))
        .p(QStringLiteral("v"), venta).Escalar().toInt();
  }
  // The removal has to succeed, so the template must be in place at the start of each row. Several
  // rows remove the same file, for example AbonoApartado.fr3.
  void quitaPlantilla(const QString& archivo) { QVERIFY(QFile::remove(os::programPath(QStringLiteral("Reportes/")) + archivo)); }

  // A layaway of 400.00 (document 7105 of box 2) with two payments; a credit sale of 300.00
  // in two instalments; a return of box 2 with its credit note 31 of 85.40.
  void fixture() {
    // Customer 1 is skipped because it is the default of venta(); the name printed must be that of
    // the customer given on purpose.
    cliente_ = valor(QStringLiteral("SELECT MIN(clave) FROM clientes WHERE clave > 1")).toInt();
    nombreCliente_ = valor(QStringLiteral("SELECT nombre FROM clientes WHERE clave = ") + QString::number(cliente_)).toString();
    nombreUsuario_ = valor(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = 1")).toString();
    // MIN over no rows is NULL, which becomes 0 here, so a database with no customer after the
    // first stops at this check.
    QVERIFY(cliente_ > 1);
    // An empty name would turn "Recibió: %2" into plain "Recibió: ", which the page contains
    // whoever is named.
    QVERIFY(!nombreUsuario_.isEmpty());

    // The sale comes first because the layaway row stores its key.
    const int ventaApartado = venta(QStringLiteral("R"), 7105, 2, "400", cliente_);
    apartado_ = inserta(QStringLiteral("INSERT INTO apartados (venta, cliente, total, estatus, daystoapartado) "
                                       "VALUES (:v, :cl, 400, 'A', 30)"),
                        [&](db::TSql& s) { s.p(QStringLiteral("v"), ventaApartado).p(QStringLiteral("cl"), cliente_); });
    // Inserted after apartado_ is known. Together they make 100.00 + 50.25 = 150.25, which leaves
    // 400.00 - 150.25 = 249.75 pending, the figures imprime looks for.
    abono1_ = abonoApartado("100", QTime(10, 0));
    abono2_ = abonoApartado("50.25", QTime(11, 30));

    ventaPagare_ = venta(QStringLiteral("T"), 7106, 1, "300", cliente_);
    // Two instalments of 150 add up to the sale's 300. The loop starts at 1 because i is also the
    // instalment number and the months added.
    for (int i = 1; i <= 2; ++i)
      inserta(QStringLiteral("INSERT INTO xcobrar (venta, cliente, importe, numpago, proximopago, estatus, orden) "
                             "VALUES (:v, :cl, 150, :n, :f, 'A', :o)"),
              [&](db::TSql& s) {
                // For i = 1 this gives "1/2" due 15/02/2026 and for i = 2 "2/2" due 15/03/2026, as
                // the promissory note prints them.
                s.p(QStringLiteral("v"), ventaPagare_).p(QStringLiteral("cl"), cliente_)
                    .p(QStringLiteral("n"), QStringLiteral("%1/2").arg(i))
                    .p(QStringLiteral("f"), QDate(2026, 1, 15).addMonths(i)).p(QStringLiteral("o"), i);
              });

    ventaNota_ = venta(QStringLiteral("D"), 7107, 2, "85.40", cliente_);
    // The note's row holds neither customer nor user, yet the printout shows both, so it must
    // point at the document of a sale that has them.
    notaCredito(31, 2, "85.40", QStringLiteral("A"), comprobanteDe(ventaNota_));
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(banco_.Prepara());
    // Taken before the first init, which overwrites the global.
    usuarioActual_ = rezConsts::sNombreUsuarioActual;
    Functions::Inicializa();
  }
  void cleanupTestCase() { Functions::Finaliza(); }
  void init() {
    // The shipped templates of the demo folder; a shop with printers.
    QVERIFY(banco_.Abre(false));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    // With TipoPrinter this is the starting point for the printer checks. impresoraTransferencia
    // writes its own TipoPrinter over it for each row and expects DOCS when the choice is 1.
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QStringLiteral("DOCS"));
    // The apostrophe would end a quoted literal if the name were pasted into one unescaped, so
    // finding the whole name on the page also checks the quoting.
    rezConsts::sNombreUsuarioActual = QStringLiteral("MARIA O'HARA");
    // Comes last because it writes through the connection of the opened bank.
    fixture();
  }
  void cleanup() {
    // A queued answer that no dialog used means an expected window never appeared, and it could
    // answer a dialog of the next test.
    QCOMPARE(DialogTester::pendingModals(), 0);
    rezConsts::sNombreUsuarioActual = usuarioActual_;
    QVERIFY(banco_.Cierra());
  }

  // Each printout on its template: what it printed (folio, amounts, names), where, how often.
  void imprime_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QStringList>("esperado");   // %1 customer, %2 user 1, %3 first payment, %4 second payment
    // Texts that must not be on the page; the same markers are filled in before the search.
    QTest::addColumn<QStringList>("ausente");
    QTest::addColumn<QString>("impresora");
    // The figures agree with each other: 1,500.00 - 249.50 = 1,250.50. The call passes them as
    // previous balance, new balance and payment, in that order. This form has no payment key,
    // hence no "Abono No.".
    QTest::newRow("customer payment")
        << "abono" << QStringList{"ABONO A CUENTA", "Cliente: %1", "Saldo anterior: $1,500.00", "Abono: $249.50",
                                  "Saldo actual: $1,250.50", "(DOSCIENTOS CUARENTA Y NUEVE PESOS 50/100 M.N.)",
                                  "Le atendió: MARIA O'HARA"}
        << QStringList{"Abono No."} << "TICKET";
    // Uses the same template as the row above, but only the number is given, so the lines for
    // customer, balance and attendant must disappear and not print empty.
    QTest::newRow("customer payment by key")
        << "abono por clave" << QStringList{"ABONO A CUENTA", "Abono No. 77"}
        << QStringList{"Saldo anterior", "Cliente:", "Le atendió"} << "TICKET";
    // Both payments are listed, so received and total paid are the same, 150.25, and 400.00 -
    // 150.25 = 249.75 is still pending.
    QTest::newRow("layaway payments")
        << "abonos apartado"
        << QStringList{"ABONO A APARTADO", "Apartado: 7105 Caja: 2", "Cliente: %1", "Total del apartado: $400.00",
                       "No. %3", "$100.00", "No. %4", "$50.25", "Importe recibido: $150.25", "Total abonado: $150.25",
                       "Saldo pendiente: $249.75", "Recibió: %2"}
        << QStringList{} << "TICKET";
    // Only the second payment counts as received, but the total paid and the balance still include
    // both. The space after %3 in the absent text matters: with key 1, "No. 1" would also be found
    // in "No. 12".
    QTest::newRow("one layaway payment")
        << "abono apartado"
        << QStringList{"Apartado: 7105 Caja: 2", "No. %4", "$50.25", "Importe recibido: $50.25", "Total abonado: $150.25",
                       "Saldo pendiente: $249.75"}
        << QStringList{"No. %3 ", "$100.00"} << "TICKET";
    QTest::newRow("promissory note")
        << "pagare"
        << QStringList{"PAGARÉ", "Documento: 7106 Caja: 1", "Bueno por: $300.00", "(TRESCIENTOS PESOS 00/100 M.N.)",
                       "Nombre: %1", "1/2", "2/2", "15/02/2026", "15/03/2026", "$150.00", "Firma del deudor"}
        << QStringList{} << "TICKET";
    // The attendant here is user 1, who made the sale, whereas the customer payment shows the name
    // of the current user.
    QTest::newRow("credit note")
        << "nota credito"
        << QStringList{"NOTA DE CRÉDITO", "Nota de crédito: 31 Caja: 2", "Le atendió: %2", "Cliente: %1",
                       "IMPORTE: $85.40", "(OCHENTA Y CINCO PESOS 40/100 M.N.)"}
        << QStringList{} << "TICKET";
    // The fixture writes no transfer, so what can be checked is the heading, the number passed in
    // and the signature line.
    QTest::newRow("transfer") << "transferencia" << QStringList{"TRANSFERENCIA DE MERCANCÍA", "Transferencia: 12", "Recibió"}
                              << QStringList{} << "TICKET";
    // No run of underscores may appear here; the blank form below is the one that prints its date
    // as a line to fill in by hand.
    QTest::newRow("service order") << "orden" << QStringList{"ORDEN DE SERVICIO", "Folio: 45", "Falla reportada:"}
                                   << QStringList{"____"} << "DOCS";
    QTest::newRow("blank service order") << "orden vacia"
                                         << QStringList{"ORDEN DE SERVICIO", "Folio: 46", "Fecha: ____/____/________"}
                                         << QStringList{} << "DOCS";
  }
  void imprime() {
    QFETCH(QString, caso);
    QFETCH(QStringList, esperado);
    QFETCH(QStringList, ausente);
    QFETCH(QString, impresora);
    TImpresionesReimprimir imp;
    // Built inside the test, after init has set the keys; the lambdas capture by reference and
    // print nothing until called. A caso without an entry makes at() throw, so a new data row
    // needs its call added here.
    const std::map<QString, std::function<TResultado()>> llamadas = {
        {"abono", [&] { return imp.ImprimeAbono(cliente_, c("1500"), c("1250.50"), c("249.50")); }},
        {"abono por clave", [&] { return imp.ImprimeAbono(77); }},
        {"abonos apartado", [&] { return imp.ImprimeAbonosApartado(apartado_); }},
        {"abono apartado", [&] { return imp.ImprimeAbonoApartado(apartado_, abono2_); }},
        {"pagare", [&] { return imp.ImprimePagare(ventaPagare_); }},
        {"nota credito", [&] { return imp.ImprimeNotaCredito(2, 31); }},
        {"transferencia", [&] { return imp.ImprimeTransferencia(12); }},
        {"orden", [&] { return imp.ImprimeOrdenServicio(45); }},
        {"orden vacia", [&] { return imp.ImprimeOrdenServicioVacio(46); }},
    };
    QCOMPARE(llamadas.at(caso)(), TResultado::Hecho);
    // Success is silent: no message may be shown.
    QVERIFY(DialogTester::records().isEmpty());
    // Checked before the job is indexed, and it also rules out a second printout.
    QCOMPARE(sink().jobs().size(), 1);
    QCOMPARE(sink().jobs().at(0).printer, impresora);
    QCOMPARE(sink().jobs().at(0).copies, 1);
    const QString texto = impresos().at(0);
    // The data rows are built before init runs the fixture, so they can carry only markers, filled
    // in here. QString::arg would not do: it fills the lowest marker present, so "No. %4" would
    // receive the customer's name.
    const auto llena = [&](const QString& e) {
      return QString(e).replace(QLatin1String("%1"), nombreCliente_).replace(QLatin1String("%2"), nombreUsuario_)
          .replace(QLatin1String("%3"), QString::number(abono1_)).replace(QLatin1String("%4"), QString::number(abono2_));
    };
    // A failure shows the text looked for and then the whole page.
    for (const QString& e : esperado)
      QVERIFY2(texto.contains(llena(e)), qPrintable(llena(e) + QStringLiteral(" | ") + texto));
    for (const QString& a : ausente)
      QVERIFY2(!texto.contains(llena(a)), qPrintable(llena(a) + QStringLiteral(" | ") + texto));
  }

  // One layaway payment prints the copies of [Reportes] CopiasAbonoApartados; the list of all
  // payments always one.
  void copiasAbonoApartado() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("CopiasAbonoApartados"), QStringLiteral("2"));
    TImpresionesReimprimir imp;
    QCOMPARE(imp.ImprimeAbonoApartado(apartado_, abono1_), TResultado::Hecho);
    QCOMPARE(imp.ImprimeAbonosApartado(apartado_), TResultado::Hecho);
    // Copies are a property of the job, not extra jobs: two calls give two jobs, the first with 2
    // copies and the second with 1.
    QCOMPARE(sink().jobs().size(), 2);
    QCOMPARE(sink().jobs().at(0).copies, 2);
    QCOMPARE(sink().jobs().at(1).copies, 1);
  }

  // The credit note is looked up first: active or used notes of the cash box only, through a
  // document that exists; a note not found prints nothing and says nothing.
  void notaCreditoBuscada_data() {
    QTest::addColumn<QString>("estatus");
    QTest::addColumn<int>("caja");          // asked; the note is of box 2
    QTest::addColumn<bool>("documento");    // its comprobantes row exists
    QTest::addColumn<bool>("imprime");
    QTest::newRow("active") << "A" << 2 << true << true;
    QTest::newRow("used") << "U" << 2 << true << true;
    // Only the status differs from the first row, so the status alone keeps the note from
    // printing.
    QTest::newRow("cancelled") << "C" << 2 << true << false;
    // The note's number exists, but in box 2; the number alone must not be enough to find it.
    QTest::newRow("other box") << "A" << 1 << true << false;
    QTest::newRow("document gone") << "A" << 2 << false << false;
  }
  void notaCreditoBuscada() {
    QFETCH(QString, estatus);
    QFETCH(int, caja);
    QFETCH(bool, documento);
    QFETCH(bool, imprime);
    // A second sale and note, number 32, beside the fixture's note 31, so each row can choose its
    // own status and document.
    const int ventaNota = venta(QStringLiteral("D"), 7201, 2, "12.50", cliente_);
    // -5 is a key no document has: the note itself is written, but following it to comprobantes
    // leads nowhere.
    notaCredito(32, 2, "12.50", estatus, documento ? comprobanteDe(ventaNota) : -5);
    TImpresionesReimprimir imp;
    QCOMPARE(imp.ImprimeNotaCredito(caja, 32), imprime ? TResultado::Hecho : TResultado::NoEncontrado);
    QVERIFY(DialogTester::records().isEmpty());
    QCOMPARE(sink().jobs().size(), imprime ? 1 : 0);
    if (imprime) QVERIFY2(impresos().at(0).contains(QStringLiteral("IMPORTE: $12.50")), qPrintable(impresos().at(0)));
  }

  // The transfer's printer: the choice gives a candidate, the printer kind decides.
  void impresoraTransferencia_data() {
    QTest::addColumn<QString>("eleccion");   // [Config] TipoPrinterTransferencias
    QTest::addColumn<QString>("tipo");       // [Config] TipoPrinter
    // An empty name already means the default printer, so "nothing printed" needs a mark of its
    // own.
    QTest::addColumn<QString>("impresora");  // "-": nothing printed
    QTest::newRow("documents printer") << "1" << "tpPrnWindows" << "DOCS";
    QTest::newRow("choice 0: PrinterName") << "0" << "tpPrnWindows" << "TRANSFER";
    QTest::newRow("no choice key is choice 0") << "" << "tpPrnWindows" << "TRANSFER";
    // The same choice as the first row, which gave DOCS; the printer kind overrides it.
    QTest::newRow("native printer: default") << "1" << "tpPrnNative" << "";
    QTest::newRow("no kind: default") << "1" << "" << "";
    // Choice 2 names no candidate, so even the Windows kind ends at the default printer.
    QTest::newRow("other choice: default") << "2" << "tpPrnWindows" << "";
    // The kind "none" wins over any candidate: the choice is the one that gives DOCS in the first
    // row, yet there is no job.
    QTest::newRow("kind none") << "1" << "tpPrnNone" << "-";
    QTest::newRow("kind none, other choice") << "2" << "tpPrnNone" << "-";
  }
  void impresoraTransferencia() {
    QFETCH(QString, eleccion);
    QFETCH(QString, tipo);
    QFETCH(QString, impresora);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinterTransferencias"), eleccion);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), tipo);
    // Unlike DOCS and unlike the TICKET of the other tests, so the name on the job tells which
    // setting was used.
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterName"), QStringLiteral("TRANSFER"));
    TImpresionesReimprimir imp;
    const TResultado r = imp.ImprimeTransferencia(9);
    QVERIFY(DialogTester::records().isEmpty());
    if (impresora == QLatin1String("-")) {
      // With the kind "none" the result is NoEncontrado, the same one a missing credit note gives,
      // and no message goes with it.
      QCOMPARE(r, TResultado::NoEncontrado);
      QVERIFY(sink().jobs().isEmpty());
      return;
    }
    QCOMPARE(r, TResultado::Hecho);
    QCOMPARE(sink().jobs().size(), 1);
    QCOMPARE(sink().jobs().at(0).printer, impresora);
    QVERIFY(impresos().at(0).contains(QStringLiteral("Transferencia: 9")));
  }

  // Each printout's message when its template key is empty or its file is missing; nothing is
  // printed. Key-only checks leave a missing file to the template copy's own message.
  void sinPlantilla_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("llave");     // [Reportes] key; empty: a fixed file
    QTest::addColumn<QString>("archivo");   // the shipped file
    // True empties the key and leaves the file; false removes the file and leaves the key.
    QTest::addColumn<bool>("llaveVacia");
    QTest::addColumn<QString>("mensaje");
    // Already has its own "Error de archivo: " beginning, so it is used without the "Error: " put
    // before the other messages.
    const QString copia = QStringLiteral("Error de archivo: No se encontró el archivo de reporte especificado.");
    struct F {
      const char* caso;
      const char* llave;
      const char* archivo;
      QString mensaje;
      // True when the procedure checks only that the key has a value. A missing file then passes
      // that check and fails later, at the template copy, with the copy's message.
      bool soloLlave;
    };
    using namespace ReimprimirImpresion;
    const F filas[] = {
        {"abono", "XCobrarAbono", "XCobrarAbono.fr3", kSinAbono, true},
        {"abono por clave", "XCobrarAbono", "XCobrarAbono.fr3", kSinAbonoClientes, true},
        {"abonos apartado", "AbonoApartado", "AbonoApartado.fr3", kSinAbonoApartado, true},
        {"abono apartado", "AbonoApartado", "AbonoApartado.fr3", kSinAbonoApartado, true},
        {"pagare", "Pagare", "Pagare.fr3", kSinPagare, true},
        {"nota credito", "NotaCredito", "NotaCredito.fr3", kSinNotaCredito, false},
        {"transferencia", "Transferencias", "Transferencias.fr3", kSinTransferencia, false},
        {"orden", "OrdenServicio", "OrdenServicio.fr3", kSinOrdenServicio, false},
        {"orden vacia", "", "OrdenServicioVacio.fr3", kSinOrdenServicio, false},
        {"orden vacia pdf", "", "OrdenServicioVacio.fr3", kSinOrdenServicio, false},
        {"listado", "", "ListadoClientes.fr3", kSinListadoClientes, false},
        {"inventario", "InvValorTotalCodigo", "InvValorTotalCodigo.fr3",
         QStringLiteral("El archivo InvValorTotalCodigo no existe"), true},
    };
    // Each entry gives a missing-file row, and an empty-key row too if it has a key. The three
    // with a fixed file have none, so the 12 entries make 12 + 9 = 21 rows.
    for (const F& f : filas) {
      const QString m = QStringLiteral("Error: ") + f.mensaje;
      if (*f.llave)
        QTest::addRow("%s, empty key", f.caso) << f.caso << f.llave << f.archivo << true << m;
      // For example, "abono" without its file expects the copy's message, while "nota credito"
      // without its file expects its own kSinNotaCredito.
      QTest::addRow("%s, missing file", f.caso) << f.caso << f.llave << f.archivo << false << (f.soloLlave ? copia : m);
    }
  }
  void sinPlantilla() {
    QFETCH(QString, caso);
    QFETCH(QString, llave);
    QFETCH(QString, archivo);
    QFETCH(bool, llaveVacia);
    QFETCH(QString, mensaje);
    if (llaveVacia) testenv::PonIni(QStringLiteral("Reportes"), llave, QString());
    else quitaPlantilla(archivo);
    // Only "orden vacia pdf" passes this path on, but the check that no such file exists runs for
    // every row.
    const QString pdf = tmp_.filePath(QStringLiteral("orden.pdf"));
    TImpresionesReimprimir imp;
    // Covers the calls of imprime plus the PDF, the customer list and the inventory; each caso in
    // the table needs an entry, since at() throws on an unknown name.
    const std::map<QString, std::function<TResultado()>> llamadas = {
        {"abono", [&] { return imp.ImprimeAbono(cliente_, c("10"), c("5"), c("5")); }},
        {"abono por clave", [&] { return imp.ImprimeAbono(77); }},
        {"abonos apartado", [&] { return imp.ImprimeAbonosApartado(apartado_); }},
        {"abono apartado", [&] { return imp.ImprimeAbonoApartado(apartado_, abono1_); }},
        {"pagare", [&] { return imp.ImprimePagare(ventaPagare_); }},
        {"nota credito", [&] { return imp.ImprimeNotaCredito(2, 31); }},
        {"transferencia", [&] { return imp.ImprimeTransferencia(12); }},
        {"orden", [&] { return imp.ImprimeOrdenServicio(45); }},
        {"orden vacia", [&] { return imp.ImprimeOrdenServicioVacio(46); }},
        {"orden vacia pdf", [&] { return imp.ExportarToPDFOrdenServicioVacio(46, pdf); }},
        {"listado", [&] { return imp.ImprimeListadoClientes(); }},
        {"inventario", [&] { return imp.SaveInventarioTotal(); }},
    };
    const TResultado r = llamadas.at(caso)();
    // Either result is accepted, depending on whether the check or the copy failed. The message
    // tells the two apart.
    QVERIFY(r == TResultado::SinPlantilla || r == TResultado::SinCopia);
    // Comparing the whole list also makes sure the message appears only once.
    QCOMPARE(testenv::textos(), QStringList{mensaje});
    QVERIFY(sink().jobs().isEmpty());
    QVERIFY(!QFile::exists(pdf));
    // The folder may be absent or present and empty; what must not be left behind is a saved
    // report.
    QVERIFY(!QDir(os::programPath(QStringLiteral("Inventarios"))).exists() ||
            QDir(os::programPath(QStringLiteral("Inventarios"))).isEmpty());
  }

  // The blank service order as a PDF file, opened once written; nothing printed.
  void ordenVaciaEnPdf() {
    AbrePdf abre;
    // Takes over file links so that no real viewer starts and the path opened can be read back.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &abre, "abre");
    // The space in the name checks that the path survives the trip through a URL.
    const QString pdf = tmp_.filePath(QStringLiteral("orden 47.pdf"));
    TImpresionesReimprimir imp;
    const TResultado r = imp.ExportarToPDFOrdenServicioVacio(47, pdf);
    // Removed before any check, because a failing QCOMPARE returns at once and would leave the
    // handler pointing at a local object that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(r, TResultado::Hecho);
    QVERIFY(sink().jobs().isEmpty());
    QCOMPARE(abre.abiertos, QStringList{pdf});
    const QString texto = testenv::TextoPdf(pdf);
    QVERIFY2(texto.contains(QStringLiteral("Folio: 47")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("ORDEN DE SERVICIO")), qPrintable(texto));

    // Without a file name there is nowhere to write: nothing is asked, nothing is written.
    QCOMPARE(imp.ExportarToPDFOrdenServicioVacio(48, QString()), TResultado::SinSalida);
    // Holds for both calls: neither the export nor the refused one showed a dialog.
    QCOMPARE(DialogTester::records().size(), 0);
    QCOMPARE(testenv::CopiasTemporales(), 0);
  }

  // The customer list is previewed; printed from the preview it goes to the default printer.
  void listadoClientes() {
    const int clientes = valor(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt();
    QString texto;
    // Queued before the call because the preview is modal: ImprimeListadoClientes returns only
    // once this has closed it. The page text is taken from the preview's own export and handed out
    // through texto, which outlives the dialog.
    DialogTester::queueModal([&texto, this](QDialog& d) {
      auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
      QVERIFY(vista);
      const QString pdf = tmp_.filePath(QStringLiteral("clientes.pdf"));
      QVERIFY(vista->ExportPdfTo(pdf));
      texto = testenv::TextoPdf(pdf);
      QVERIFY(vista->PrintReport());
      // Closes the preview, which lets the printing call return.
      d.reject();
    });
    TImpresionesReimprimir imp;
    QCOMPARE(imp.ImprimeListadoClientes(), TResultado::Hecho);
    QVERIFY2(texto.contains(QStringLiteral("LISTADO DE CLIENTES")), qPrintable(texto));
    QVERIFY2(texto.contains(nombreCliente_), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Clientes: %1").arg(clientes)), qPrintable(texto));
    QCOMPARE(sink().jobs().size(), 1);
    // An empty name is the default printer, even though init has set DOCS for documents.
    QCOMPARE(sink().jobs().at(0).printer, QString());
  }

  // A code sheet is the caller's own file: the code reaches it as typed (a leading zero and
  // letters included), previewed on the documents printer. A file that does not load does
  // nothing.
  void imprimeCodigos() {
    const QString hoja = tmp_.filePath(QStringLiteral("Hoja.fr3"));
    {
      // The inner block closes the file, so its contents are on disk before the report is loaded.
      QFile f(hoja);
      QVERIFY(f.open(QIODevice::WriteOnly));
      // A minimal template with a single text that shows the variable Codigo. The &lt; and &gt;
      // are XML escapes; the report sees [<Codigo>].
      f.write(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9" ReportOptions.Name="Hoja">
  <Variables><item Name="Codigo"/></Variables>
  <TfrxReportPage Name="Page1" PaperWidth="80" PaperHeight="100" PaperSize="256" LeftMargin="3" RightMargin="3" TopMargin="3" BottomMargin="3">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Left="0" Top="18" Width="279.69">
      <TfrxMemoView Name="memCodigo" Left="0" Top="2" Width="279.69" Height="20" Font.Height="-12" Font.Name="Arial" Text="CODIGO [&lt;Codigo&gt;]"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>
)");
    }
    DialogTester::queueModal([](QDialog& d) {
      auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
      QVERIFY(vista);
      QVERIFY(vista->PrintReport());
      d.reject();
    });
    TImpresionesReimprimir imp;
    // Treated as a number the code would lose its leading zeros, and pasted into a quoted literal
    // it would break at the apostrophe.
    QCOMPARE(imp.ImprimeCodigos(hoja, QStringLiteral("0075-AB'1")), TResultado::Hecho);
    // The whole list is compared, so there is one printout and nothing on it but this text.
    QCOMPARE(impresos(), QStringList{QStringLiteral("CODIGO 0075-AB'1")});
    QCOMPARE(sink().jobs().at(0).printer, QStringLiteral("DOCS"));
    QCOMPARE(testenv::CopiasTemporales(), 0);

    // Drops what the first call recorded, so the check below speaks only of the file that is
    // missing.
    DialogTester::clear();
    QCOMPARE(imp.ImprimeCodigos(tmp_.filePath(QStringLiteral("NoHay.fr3")), QStringLiteral("1")), TResultado::NoCargado);
    QVERIFY(DialogTester::records().isEmpty());
    // Still the one job of the first call.
    QCOMPARE(sink().jobs().size(), 1);
  }

  // The total inventory value is saved as prepared pages in Inventarios/, nothing printed;
  // read back, the pages show the total of every warehouse: the sum of each article's value
  // rounded to the cent, as its row prints it.
  void inventarioTotal() {
    TImpresionesReimprimir imp;
    QCOMPARE(imp.SaveInventarioTotal(), TResultado::Hecho);
    QVERIFY(sink().jobs().isEmpty());
    QVERIFY(DialogTester::records().isEmpty());
    const QString archivo = imp.ArchivoInventario;
    // The "x" is only a placeholder file name; absolutePath drops it and leaves the folder.
    QCOMPARE(QFileInfo(archivo).absolutePath(), QFileInfo(os::programPath(QStringLiteral("Inventarios/x"))).absolutePath());
    // The rest of the name is the time of saving; nombreArchivoInventario checks its form with a
    // fixed date.
    QVERIFY2(QFileInfo(archivo).fileName().startsWith(QStringLiteral("InvTotal - ")), qPrintable(archivo));
    report::TfrxPreviewPages paginas;
    QVERIFY(paginas.LoadFromFile(archivo));
    QVERIFY(paginas.Count() > 0);
    const QString pdf = tmp_.filePath(QStringLiteral("inventario.pdf"));
    QVERIFY(report::ExportToPdf(paginas, pdf));
    const QString texto = testenv::TextoPdf(pdf);
    // Stock is added over the warehouses first, then each article's value is rounded, then the
    // values are summed. Two articles worth 1.004 each give 1.00 + 1.00 = 2.00; rounding only the
    // sum, 2.008, would give 2.01.
    const Currency total = *Currency::parse(
        valor(QStringLiteral("SELECT SUM(valor) FROM (SELECT CAST(SUM(e.existencia) * a.ult_costo AS NUMERIC(18,2)) AS valor "
                             "FROM articulos a JOIN almacen_existencia e ON (e.cvearticulo = a.clave) "
                             "WHERE a.estatus = 'A' GROUP BY a.clave, a.ult_costo)"))
            .toString());
    // With a total of zero the comparison below would prove little, so the demo data must hold
    // some stock with a cost.
    QVERIFY(total > Currency());
    const QString esperado = QStringLiteral("Valor total: $") + ui::FormatFloat(QStringLiteral("#,##0.00"), total.toDouble());
    QVERIFY2(texto.contains(esperado), qPrintable(esperado + QStringLiteral(" | ") + texto.right(300)));
    QVERIFY2(texto.contains(QStringLiteral("Almacén: Todos")), qPrintable(texto.left(300)));
  }

  // Day, month, hour, minute and second are all different, so two swapped fields would show. The
  // time uses dashes because Windows does not allow colons in file names.
  void nombreArchivoInventario() {
    QCOMPARE(TImpresionesReimprimir::NombreArchivoInventario(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
             QStringLiteral("InvTotal - 04-03-2026 05-06-07.fp3"));
  }

  // The withdrawal and cancellation entries only make their template ready.
  void plantillasPreparadas_data() {
    QTest::addColumn<bool>("retiro");
    QTest::addColumn<QString>("valor");      // the key's value ("-": the shipped default)
    QTest::addColumn<QString>("preparada");  // relative to the program folder; empty: the message
    // "-" leaves the key as it came, unlike an empty value, which clears it.
    QTest::newRow("withdrawal") << true << "-" << "Reportes/Retiro.fr3";
    QTest::newRow("withdrawal, missing file") << true << "NoHay.fr3" << "";
    QTest::newRow("withdrawal, empty key") << true << "" << "";
    // The cancellation key is resolved from the program folder. It borrows the withdrawal template
    // simply because that file exists.
    QTest::newRow("cancellation, relative path") << false << "Reportes/Retiro.fr3" << "Reportes/Retiro.fr3";
    QTest::newRow("cancellation, Windows separators") << false << "Reportes\\Retiro.fr3" << "Reportes/Retiro.fr3";
    // The rows are built before init opens the bank, so "@" only marks the place of the program
    // folder; the test puts the real path in.
    QTest::newRow("cancellation, full path") << false << "@Reportes/Retiro.fr3" << "Reportes/Retiro.fr3";
    // The file exists in Reportes/, but a bare name is looked for in the program folder itself, so
    // it counts as missing.
    QTest::newRow("cancellation, only a name: not the template folder") << false << "Retiro.fr3" << "";
    QTest::newRow("cancellation, not set") << false << "-" << "";
  }
  void plantillasPreparadas() {
    QFETCH(bool, retiro);
    QFETCH(QString, valor);
    QFETCH(QString, preparada);
    const QString llave = retiro ? QStringLiteral("Retiro") : QStringLiteral("Cancela");
    if (valor.startsWith(QLatin1Char('@'))) valor = os::programPath(valor.mid(1));
    if (valor != QLatin1String("-")) testenv::PonIni(QStringLiteral("Reportes"), llave, valor);
    TImpresionesReimprimir imp;
    const TResultado r = retiro ? imp.ImprimeRetiros(QStringLiteral("1"), QStringLiteral("01/01/2026"), QStringLiteral("10:00"))
                                : imp.ImprimeCancela(QStringLiteral("TICKET"), QStringLiteral("1"), QStringLiteral("5"));
    QVERIFY(sink().jobs().isEmpty());
    if (preparada.isEmpty()) {
      QCOMPARE(r, TResultado::SinPlantilla);
      // A failed entry must leave no path behind, since this member is how the caller learns which
      // template is ready.
      QCOMPARE(imp.PlantillaPreparada, QString());
      QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: ") +
                                              (retiro ? ReimprimirImpresion::kSinRetiro : ReimprimirImpresion::kSinCancela)});
      return;
    }
    QCOMPARE(r, TResultado::Hecho);
    QVERIFY(DialogTester::records().isEmpty());
    // Canonical paths make the spellings comparable: relative, full and with backslashes all lead
    // to the same file.
    QCOMPARE(QFileInfo(imp.PlantillaPreparada).canonicalFilePath(),
             QFileInfo(os::programPath(preparada)).canonicalFilePath());
  }

  void getToken_data() {
    QTest::addColumn<QString>("cadena");
    QTest::addColumn<QString>("separador");
    // Counted from 1. Numbers out of range go to the nearest piece: of "a,b,c", 0 gives "a" and 4
    // gives "c".
    QTest::addColumn<int>("token");
    QTest::addColumn<QString>("pieza");
    QTest::newRow("first") << "a,b,c" << "," << 1 << "a";
    QTest::newRow("second") << "a,b,c" << "," << 2 << "b";
    QTest::newRow("last") << "a,b,c" << "," << 3 << "c";
    QTest::newRow("past the last: the last") << "a,b,c" << "," << 4 << "c";
    QTest::newRow("token 0 is the first") << "a,b,c" << "," << 0 << "a";
    // Neighbouring separators enclose an empty piece that counts; skipping it would give "c".
    QTest::newRow("empty piece") << "a,,c" << "," << 2 << "";
    // The separator is matched as a whole. If each bar separated on its own, the second piece
    // would be empty.
    QTest::newRow("longer separator") << "uno||dos||tres" << "||" << 2 << "dos";
    // The text is a single piece, so asking for the second is again past the last and gives the
    // first.
    QTest::newRow("no separator in the text") << "abc" << "," << 2 << "abc";
    QTest::newRow("empty separator: the whole text") << "a,b" << "" << 2 << "a,b";
    QTest::newRow("empty text") << "" << "," << 1 << "";
  }
  void getToken() {
    QFETCH(QString, cadena);
    QFETCH(QString, separador);
    QFETCH(int, token);
    QFETCH(QString, pieza);
    QCOMPARE(TImpresionesReimprimir::GetToken(cadena, separador, token), pieza);
  }
};

// The .moc include after this line is needed because the Q_OBJECT classes are declared in this
// .cpp and not in a header; it has to come after both of them.
TOLVAR_TEST_MAIN(TestReimprimirImpresionVarias)
#include "tst_ReimprimirImpresionVarias.moc"
