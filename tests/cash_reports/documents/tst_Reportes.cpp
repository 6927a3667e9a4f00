// The printouts of a sale's documents on the calling thread: which document each one finds,
// what its template receives, its message when the template is missing, the copies, the
// quotation's PDF, the layaway's amounts and the top-up ticket from any thread.
#include "support/BancoImpresion.h"
#include "support/PlantillasPrueba.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"

#include "cash_reports/ImpresionComun.h"
#include "cash_reports/documents/Reportes.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <thread>

using ImpresionComun::TResultado;
using money::Currency;


namespace {
// Only for well-formed literals: the parse result is dereferenced without a test.
Currency c(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }
}

// Stands in for the desktop's file opener while a test runs. QDesktopServices calls the slot by
// its name, so Q_OBJECT and the name "abre" must stay in step with the setUrlHandler calls.
class AbrePdf : public QObject {
  Q_OBJECT
public:
  // Keeps each URL in order of arrival, so comparing the whole list also checks how many times a
  // file was opened.
  QList<QUrl> urls;
public Q_SLOTS:
  void abre(const QUrl& url) { urls << url; }
};

class TestReportes : public QObject {
  Q_OBJECT

  testenv::TBancoImpresion banco_;
  // One folder for the whole run, not one per row. Files written by one test are still there in
  // the next, so each test picks its own file name.
  QTemporaryDir tmp_;   // where the exported PDFs go

  db::TZConnection& conn() { return banco_.conn(); }
  fakes::RecordingPrinterSink& sink() { return banco_.sink(); }

  // A stored document with its total and rounding.
  int documento(const QString& tipo, int numero, int caja, const char* total, const char* redondeo = "0",
                const QString& estatus = QStringLiteral("A")) {
    // Returns the sale key, which is not the document number. The payments and the layaway hang
    // from this key.
    return banco_.Documento(tipo, numero, caja, c(total), c(redondeo), estatus);
  }
  // Adds one payment to a sale. Calls add up instead of replacing each other, and each row gets
  // orden 1, so orden does not tell two payments of a sale apart.
  void pago(int venta, int tipopago, const char* importe) {
    db::TSql(conn(), QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, orden) VALUES (:v, :t, :i, 1)"))
        .p(QStringLiteral("v"), venta).p(QStringLiteral("t"), tipopago).c(QStringLiteral("i"), c(importe)).Ejecuta();
  }
  // The status here belongs to the layaway row and is independent of the one given to the sale
  // document, so a test can cancel the layaway alone.
  void apartado(int venta, const char* total, const QString& estatus = QStringLiteral("A")) {
    db::TSql(conn(), QStringLiteral("INSERT INTO apartados (venta, cliente, total, estatus, daystoapartado) "
                                    "VALUES (:v, 1, :t, :e, 30)"))
        .p(QStringLiteral("v"), venta).c(QStringLiteral("t"), c(total)).p(QStringLiteral("e"), estatus).Ejecuta();
  }
  QString conexionPrincipal() { return banco_.ConexionPrincipal(); }
  // A column name cannot be a bound parameter, so it is joined to the SQL text; pass only fixed
  // column names. There is no WHERE: the value goes to each row of config.
  void global(const QString& columna, const QVariant& valor) {
    db::TSql(conn(), QStringLiteral("UPDATE config SET ") + columna + QStringLiteral(" = :g")).p(QStringLiteral("g"), valor).Ejecuta();
  }

private Q_SLOTS:
  void initTestCase() { QVERIFY(banco_.Prepara()); }
  // Runs before each data row, not just once per function. The tests count on it: they store the
  // same document numbers in every row and expect no earlier jobs or dialogs.
  void init() {
    QVERIFY(banco_.Abre());
  }
  // QtTest calls this even after a failed check or an early return, so the tests need no closing
  // code of their own.
  void cleanup() {
    QVERIFY(banco_.Cierra());
  }

  // Which ticket prints: active, by number, and by cash box only when tickets are numbered
  // per box. A ticket not found prints nothing and shows nothing.
  void ticket_data() {
    // A QVariant and not a text, so that one row can carry no value at all.
    QTest::addColumn<QVariant>("numeracion");   // config.TICKETGLOBAL
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<bool>("imprime");
    QTest::newRow("por caja, su caja") << QVariant("N") << "2" << "4501" << true;
    QTest::newRow("por caja, otra caja") << QVariant("N") << "1" << "4501" << false;
    QTest::newRow("global, otra caja") << QVariant("S") << "1" << "4501" << true;
    // No value counts as global numbering: box 3 is asked for and the ticket stored in box 2 still
    // prints.
    QTest::newRow("global sin valor") << QVariant() << "3" << "4501" << true;
    QTest::newRow("cancelado") << QVariant("N") << "2" << "4502" << false;
    QTest::newRow("no existe") << QVariant("N") << "2" << "9999" << false;
    // The box is ignored in this row, so only the number can reject it. The text starts with a
    // stored number, yet it must not match ticket 4501.
    QTest::newRow("número no numérico") << QVariant("S") << "2" << "4501 OR 1=1" << false;
  }
  void ticket() {
    QFETCH(QVariant, numeracion);
    QFETCH(QString, caja);
    QFETCH(QString, numero);
    QFETCH(bool, imprime);
    global(QStringLiteral("ticketglobal"), numeracion);
    // The words come from total less rounding: 121 − 0.5 = 120.50, read as CIENTO VEINTE PESOS
    // 50/100, while TOTAL still shows 121.00.
    const int venta = documento(QStringLiteral("T"), 4501, 2, "121", "0.5");
    // Same box as the active ticket, so the status alone keeps 4502 from printing.
    documento(QStringLiteral("T"), 4502, 2, "80", "0", QStringLiteral("C"));
    const TResultado r = Reportes::ImprimeTicketDirecto(QStringLiteral("TICKET"), caja, numero, 7);
    // Checked before the branch because both outcomes must be silent.
    QVERIFY(ui::DialogTester::records().isEmpty());
    if (!imprime) {
      QCOMPARE(r, TResultado::NoEncontrado);
      QVERIFY(sink().jobs().isEmpty());
      return;
    }
    QCOMPARE(r, TResultado::Hecho);
    // CAJA is the box asked for, not the stored one: the global row that asks for box 1 expects
    // CAJA 1 for a ticket of box 2. The first arg call fills %1 and %2 together; the next two fill
    // %3 and %4, so their order matters.
    QCOMPARE(testenv::TextosImpresos(sink()),
             QStringList{QStringLiteral("TICKET %1 CAJA %2 VENTA %3 TARJETA 7 TOTAL 121.00 CONEXION %4 "
                                        "LETRA CIENTO VEINTE PESOS 50/100 M.N.")
                             .arg(numero, caja).arg(venta).arg(conexionPrincipal())});
    QCOMPARE(sink().jobs().at(0).printer, QStringLiteral("TICKET"));
  }

  void copiasTicket_data() {
    QTest::addColumn<QString>("copias");
    QTest::addColumn<int>("trabajos");
    QTest::newRow("tres") << "3" << 1;
    // Zero copies is not a failure: no job reaches the printer and the call still returns Hecho.
    QTest::newRow("cero") << "0" << 0;
  }
  void copiasTicket() {
    QFETCH(QString, copias);
    QFETCH(int, trabajos);
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("CopiasTicket"), copias);
    documento(QStringLiteral("T"), 4601, 1, "10");
    QCOMPARE(Reportes::ImprimeTicketDirecto(QStringLiteral("TICKET"), QStringLiteral("1"), QStringLiteral("4601"), 0),
             TResultado::Hecho);
    QCOMPARE(sink().jobs().size(), trabajos);
    // Guarded because the zero row has no first job to read.
    if (trabajos) QCOMPARE(sink().jobs().at(0).copies, copias.toInt());
  }

  // Each procedure's message when its template key is empty or its file missing.
  void sinPlantilla_data() {
    // The configuration key to spoil and also the name of the call to make. "PDF" is only a call
    // name: the export reads the Cotizacion key.
    QTest::addColumn<QString>("llave");
    QTest::addColumn<bool>("llaveVacia");
    QTest::addColumn<QString>("mensaje");
    const QString copia = QStringLiteral("Error de archivo: No se encontró el archivo de reporte especificado.");
    // soloLlave marks a procedure whose own message appears only for an empty key; with a missing
    // file it shows the general text in copia instead.
    struct F { const char* llave; QString mensaje; bool soloLlave; };
    const F filas[] = {
        {"TicketVenta", ImpresionComun::kSinTicketVenta, false},
        {"Cotizacion", ImpresionComun::kSinCotizacion, false},
        {"Devolucion", ImpresionComun::kSinDevolucion, false},
        {"Apartado", ImpresionComun::kSinApartado, true},
        {"NumerosSerie", ImpresionComun::kSinTicketVenta, false},
        {"RecargaTelefonica", ImpresionComun::kSinTicketVenta, false},
        {"PDF", ImpresionComun::kSinCotizacion, false},
    };
    for (const F& f : filas) {
      const QString m = QStringLiteral("Error: ") + f.mensaje;
      QTest::addRow("%s llave vacía", f.llave) << QString::fromLatin1(f.llave) << true << m;
      QTest::addRow("%s archivo falta", f.llave) << QString::fromLatin1(f.llave) << false << (f.soloLlave ? copia : m);
    }
  }
  // A document of each kind is stored in box 1 for every row, so a missing document cannot be the
  // reason that nothing prints.
  void sinPlantilla() {
    QFETCH(QString, llave);
    QFETCH(bool, llaveVacia);
    QFETCH(QString, mensaje);
    documento(QStringLiteral("T"), 4701, 1, "10");
    documento(QStringLiteral("C"), 4702, 1, "10");
    documento(QStringLiteral("D"), 4703, 1, "10");
    // A layaway takes two records: the sale document of type R and the apartados row that points
    // to its key.
    apartado(documento(QStringLiteral("R"), 4704, 1, "10"), "10");
    const QString llaveIni = llave == QLatin1String("PDF") ? QStringLiteral("Cotizacion") : llave;
    testenv::PonIni(QStringLiteral("Reportes"), llaveIni, llaveVacia ? QString() : QStringLiteral("NoHay.fr3"));
    const QString uno = QStringLiteral("1");
    // The calls are wrapped in lambdas so that building the table runs none of them; only the
    // chosen one is executed. They capture locals by reference and must not outlive this function.
    const std::map<QString, std::function<TResultado()>> llamadas = {
        {"TicketVenta", [&] { return Reportes::ImprimeTicketDirecto("TICKET", uno, "4701", 0); }},
        {"Cotizacion", [&] { return Reportes::ImprimeCotizacionDirecto("COTIZACION", uno, "4702"); }},
        {"Devolucion", [&] { return Reportes::ImprimeDevolucionDirecto("DEVOLUCION", uno, "4703"); }},
        {"Apartado", [&] { return Reportes::ImprimeApartadoDirecto(uno, "4704"); }},
        {"NumerosSerie", [&] { return Reportes::ImprimeNumerosSerie(1); }},
        {"RecargaTelefonica", [&] { return Reportes::PrintRecargaTicket("T-1"); }},
        {"PDF", [&] { return Reportes::ExportaCotizacionPDF("COTIZACION", uno, "4702", tmp_.filePath("c.pdf")); }},
    };
    const TResultado r = llamadas.at(llave)();
    // Either result is accepted here; the exact message checked next is what tells the cases
    // apart.
    QVERIFY(r == TResultado::SinPlantilla || r == TResultado::SinCopia);
    QCOMPARE(testenv::textos(), QStringList{mensaje});
    QVERIFY(sink().jobs().isEmpty());
  }

  // A quotation: numbers as integers and the amount in words of total − redondeo; one that
  // is not on file says so and prints nothing.
  void cotizacion_data() {
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("impreso");   // empty: not found
    // 45.60 − 0.10 = 45.50, hence CUARENTA Y CINCO PESOS 50/100.
    QTest::newRow("encontrada") << "4801" << "1" << "COTIZACION 4801 CAJA 1 LETRA CUARENTA Y CINCO PESOS 50/100 M.N.";
    // The leading blank and zeros are accepted in the search and dropped in the printout: " 04801"
    // comes out as 4801 and "01" as 1.
    QTest::newRow("con ceros y blancos") << " 04801" << "01" << "COTIZACION 4801 CAJA 1 LETRA CUARENTA Y CINCO PESOS 50/100 M.N.";
    QTest::newRow("otra caja") << "4801" << "2" << "";
    QTest::newRow("cancelada") << "4802" << "1" << "";
    QTest::newRow("no existe") << "4899" << "1" << "";
  }
  void cotizacion() {
    QFETCH(QString, numero);
    QFETCH(QString, caja);
    QFETCH(QString, impreso);
    documento(QStringLiteral("C"), 4801, 1, "45.6", "0.1");
    documento(QStringLiteral("C"), 4802, 1, "45.6", "0", QStringLiteral("C"));
    const TResultado r = Reportes::ImprimeCotizacionDirecto(QStringLiteral("COTIZACION"), caja, numero);
    if (impreso.isEmpty()) {
      QCOMPARE(r, TResultado::NoEncontrado);
      QCOMPARE(testenv::textos(),
               QStringList{QStringLiteral("Error: ") + ImpresionComun::MensajeCotizacionNoEncontrada(numero, caja)});
      QVERIFY(sink().jobs().isEmpty());
      return;
    }
    QCOMPARE(r, TResultado::Hecho);
    QVERIFY(ui::DialogTester::records().isEmpty());
    QCOMPARE(testenv::TextosImpresos(sink()), QStringList{impreso});
    // The job goes to the TICKET printer although the kind passed in is COTIZACION.
    QCOMPARE(sink().jobs().at(0).printer, QStringLiteral("TICKET"));
    QCOMPARE(sink().jobs().at(0).copies, 1);
  }

  // Pins the literal wording. The cotizacion test builds its expected text with the same function,
  // so it would not notice a change in it.
  void mensajesNoEncontrado() {
    QCOMPARE(ImpresionComun::MensajeNotaNoEncontrada("7", "2"), QStringLiteral("No se encontró la nota 7 de la caja 2."));
    QCOMPARE(ImpresionComun::MensajeCotizacionNoEncontrada("7", "2"),
             QStringLiteral("No se encontró la cotización 7 de la caja 2."));
  }

  // The quotation as a PDF, opened once written, then printed once.
  void exportaCotizacionPdf() {
    AbrePdf abre;
    // Must be registered before the export, or the PDF would go to the real desktop opener.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &abre, "abre");
    documento(QStringLiteral("C"), 4811, 3, "100");
    const QString archivo = tmp_.filePath(QStringLiteral("cotizacion.pdf"));
    const TResultado r = Reportes::ExportaCotizacionPDF(QStringLiteral("COTIZACION"), "3", "4811", archivo);
    // Removed before the first check: a failed QCOMPARE leaves the function at once and would skip
    // this line, and the receiver is a local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(r, TResultado::Hecho);
    const QString texto = QStringLiteral("COTIZACION 4811 CAJA 3 LETRA CIEN PESOS 00/100 M.N.");
    QCOMPARE(testenv::TextoPdf(archivo), texto);
    // A list of exactly one URL: the file is opened, and only once.
    QCOMPARE(abre.urls, QList<QUrl>{QUrl::fromLocalFile(archivo)});
    QCOMPARE(testenv::TextosImpresos(sink()), QStringList{texto});
    QCOMPARE(sink().jobs().at(0).copies, 1);
  }

  // A PDF that cannot be written (its folder missing, or the name taken by a folder) is told,
  // naming the file, and nothing is printed instead of it; the quotation is still there.
  void exportaCotizacionPdfNoSeEscribe_data() {
    QTest::addColumn<QString>("relativo");
    QTest::newRow("carpeta que no existe") << "no/existe/cotizacion.pdf";
    QTest::newRow("una carpeta con ese nombre") << "carpeta.pdf";
  }
  void exportaCotizacionPdfNoSeEscribe() {
    QFETCH(QString, relativo);
    // Gives the second row a folder where its file should go. mkpath also succeeds when the folder
    // already exists, so running it in both rows does no harm.
    QVERIFY(QDir(tmp_.path()).mkpath(QStringLiteral("carpeta.pdf")));
    AbrePdf abre;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &abre, "abre");
    // The quotation does exist, so the output path is the only thing that can fail.
    documento(QStringLiteral("C"), 4812, 3, "100");
    const QString archivo = tmp_.filePath(relativo);
    const TResultado r = Reportes::ExportaCotizacionPDF(QStringLiteral("COTIZACION"), "3", "4812", archivo);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(r, TResultado::SinSalida);
    // isFile and not exists, because in the second row a folder with that name is there.
    QVERIFY(!QFileInfo(archivo).isFile());
    QCOMPARE(abre.urls, QList<QUrl>());
    QCOMPARE(testenv::TextosImpresos(sink()), QStringList());
    const QStringList textos = testenv::textos();
    QCOMPARE(textos.size(), 1);
    // Only the start is compared, up to the quote that closes the file name; the message may go on
    // after it.
    QVERIFY2(textos[0].startsWith(QStringLiteral("Error: No se pudo guardar la cotización 4812 de la caja 3 en el archivo \"") +
                                  archivo + QStringLiteral("\"")),
             qPrintable(textos[0]));
  }

  void exportaCotizacionNoEncontrada() {
    const QString archivo = tmp_.filePath(QStringLiteral("nada.pdf"));
    QCOMPARE(Reportes::ExportaCotizacionPDF(QStringLiteral("COTIZACION"), "3", "4899", archivo), TResultado::NoEncontrado);
    // A quotation that is not found must not leave even an empty file behind.
    QVERIFY(!QFile::exists(archivo));
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: No se encontró la cotización 4899 de la caja 3.")});
  }

  void devolucion_data() {
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<bool>("imprime");
    QTest::newRow("encontrada") << "2" << "4901" << true;
    QTest::newRow("otra caja") << "1" << "4901" << false;
    QTest::newRow("cancelada") << "2" << "4902" << false;
  }
  void devolucion() {
    QFETCH(QString, caja);
    QFETCH(QString, numero);
    QFETCH(bool, imprime);
    documento(QStringLiteral("D"), 4901, 2, "10");
    documento(QStringLiteral("D"), 4902, 2, "10", "0", QStringLiteral("C"));
    Reportes::ImprimeDevolucionDirecto(QStringLiteral("DEVOLUCION"), caja, numero);
    QVERIFY(ui::DialogTester::records().isEmpty());
    // The returned result is not compared in this test; the printed texts decide. A return that is
    // not found must give an empty list, and no dialog either.
    QCOMPARE(testenv::TextosImpresos(sink()),
             imprime ? QStringList{QStringLiteral("DEVOLUCION %1 CAJA %2").arg(numero, caja)} : QStringList{});
  }

  // The layaway: Venta is the sale key, with its number, box, cash paid and balance in cents.
  void apartado_data() {
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("estatusApartado");
    QTest::addColumn<bool>("imprime");
    QTest::newRow("activo") << "5001" << "A" << true;
    // The sale itself stays active in this row; cancelling the layaway record is enough to stop
    // the printout.
    QTest::newRow("apartado cancelado") << "5001" << "C" << false;
    QTest::newRow("no existe") << "5099" << "A" << false;
  }
  void apartado() {
    QFETCH(QString, numero);
    QFETCH(QString, estatusApartado);
    QFETCH(bool, imprime);
    // Total 150.75 with cash payments of 30.25 + 20 = 50.25 leaves a balance of 150.75 − 50.25 =
    // 100.50. The 40.10 paid by card neither adds to ANTICIPO nor lowers SALDO.
    const int venta = documento(QStringLiteral("R"), 5001, 2, "150.75");
    apartado(venta, "150.75", estatusApartado);
    pago(venta, 1, "30.25");   // EFECTIVO (CONTADO)
    pago(venta, 1, "20");      // EFECTIVO (CONTADO)
    pago(venta, 2, "40.10");   // TARJETA: not cash
    const TResultado r = Reportes::ImprimeApartadoDirecto(QStringLiteral("2"), numero);
    QVERIFY(ui::DialogTester::records().isEmpty());
    if (!imprime) {
      QCOMPARE(r, TResultado::NoEncontrado);
      QVERIFY(sink().jobs().isEmpty());
      return;
    }
    QCOMPARE(testenv::TextosImpresos(sink()),
             QStringList{QStringLiteral("APARTADO VENTA %1 NUMERO 5001 CAJA 2 ANTICIPO 50.25 SALDO 100.50").arg(venta)});
  }

  void importeContado_data() {
    QTest::addColumn<QString>("pagos");   // "tipopago importe; ..."
    QTest::addColumn<QString>("contado");
    // A sale without payments gives zero, not an error.
    QTest::newRow("sin pagos") << "" << "0";
    QTest::newRow("solo tarjeta") << "2 10" << "0";
    // 10.55 + 0.45 = 11; the card payment of 5 between them is left out.
    QTest::newRow("efectivo y tarjeta") << "1 10.55; 2 5; 1 0.45" << "11";
  }
  void importeContado() {
    QFETCH(QString, pagos);
    QFETCH(QString, contado);
    const int venta = documento(QStringLiteral("T"), 5101, 1, "20");
    // SkipEmptyParts turns the empty text into no payments at all. Without it the loop would run
    // once with an empty piece and x[1] would not exist.
    for (const QString& p : pagos.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QStringList x = p.trimmed().split(QLatin1Char(' '));
      // The temporary byte array lives until the end of this statement, so the pointer stays valid
      // for the whole call.
      pago(venta, x[0].toInt(), x[1].toLatin1().constData());
    }
    QCOMPARE(Reportes::ImporteContadoVenta(conn(), venta), *Currency::parse(contado));
  }

  // No document is stored first: the sale key given is what the template prints. The number of
  // copies comes from the same key as the ticket's.
  void numerosSerie() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("CopiasTicket"), QStringLiteral("2"));
    QCOMPARE(Reportes::ImprimeNumerosSerie(77), TResultado::Hecho);
    QCOMPARE(testenv::TextosImpresos(sink()), QStringList{QStringLiteral("SERIES VENTA 77")});
    QCOMPARE(sink().jobs().at(0).copies, 2);
    QCOMPARE(sink().jobs().at(0).printer, QStringLiteral("TICKET"));
  }

  // Serial numbers that do not print (the printer refuses them, the template is no report) are
  // told: the cashier would otherwise hand over a sale without them.
  void numerosSerieNoImpresos_data() {
    QTest::addColumn<QString>("plantilla");   // empty: the shipped one, on a printer that refuses
    QTest::newRow("la impresora falla") << QString();
    QTest::newRow("no es una plantilla") << "NoEsReporte.fr3";
  }
  void numerosSerieNoImpresos() {
    QFETCH(QString, plantilla);
    if (plantilla.isEmpty()) sink().setMissingPrinters({QStringLiteral("TICKET")});
    else testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("NumerosSerie"), plantilla);
    // The two causes need not give the same result, so the test only asks that it is not Hecho;
    // the message must be the same for both.
    QVERIFY(Reportes::ImprimeNumerosSerie(77) != TResultado::Hecho);
    QVERIFY(sink().jobs().isEmpty());
    QCOMPARE(testenv::textos(),
             QStringList{QStringLiteral("Error: No se pudieron imprimir los números de serie de la venta 77.")});
  }

  // The transaction id prints as it is written, on the main thread and on any other.
  void recarga_data() {
    QTest::addColumn<int>("donde");   // 0 main thread, 1 other thread with a pool, 2 other thread without
    QTest::addColumn<QString>("transId");
    QTest::newRow("principal, comilla") << 0 << "AB'12";
    // Text that looks like arithmetic must not be evaluated: this prints 100+23, not 123.
    QTest::newRow("principal, parece suma") << 0 << "100+23";
    QTest::newRow("otro hilo con pool") << 1 << "TX'9";
    QTest::newRow("otro hilo sin pool") << 2 << "7-3";
  }
  void recarga() {
    QFETCH(int, donde);
    QFETCH(QString, transId);
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("CopiasRecarga"), QStringLiteral("2"));
    // Starts with a value other than Hecho, so a thread that never sets it makes the test fail.
    TResultado r = TResultado::NoEncontrado;
    if (donde == 0) {
      r = Reportes::PrintRecargaTicket(transId);
    } else {
      // The pool is a global, created before the thread starts so that the thread finds it ready.
      // In the row without a pool it is left alone.
      if (donde == 1) rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
      std::thread h([&] { r = Reportes::PrintRecargaTicket(transId); });
      // The thread writes r and reads transId by reference, so it must end before r is compared
      // and before the pool is deleted.
      h.join();
      // Deleting a null pointer does nothing, so the row without a pool takes the same path. The
      // pointer is then cleared so that later tests do not see a dead pool.
      delete rezConsts::PoolConexiones;
      rezConsts::PoolConexiones = nullptr;
    }
    QCOMPARE(r, TResultado::Hecho);
    QCOMPARE(testenv::TextosImpresos(sink()), QStringList{QStringLiteral("RECARGA ") + transId});
    QCOMPARE(sink().jobs().at(0).copies, 2);
    QCOMPARE(sink().jobs().at(0).printer, QStringLiteral("TICKET"));
  }

  // Only the kinds config knows reach the SQL as a column name.
  void numeracionPorCaja_data() {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QString>("columna");
    QTest::newRow("ticket") << "TICKET" << "ticketglobal";
    QTest::newRow("nota") << "NOTA" << "notaglobal";
    // An unknown kind falls back to the ticket's column, so its text never becomes part of the
    // statement.
    QTest::newRow("desconocido lee el del ticket") << "X; DROP TABLE config" << "ticketglobal";
  }
  void numeracionPorCaja() {
    QFETCH(QString, comprobante);
    QFETCH(QString, columna);
    // Both columns start as global, so the answer is false first; then only the expected column
    // changes to N. If the code read the other column, the second check would still get false.
    global(QStringLiteral("ticketglobal"), QStringLiteral("S"));
    global(QStringLiteral("notaglobal"), QStringLiteral("S"));
    // The same query object serves both calls, so the second must read the new value and not keep
    // the first result.
    db::TZQuery q(&conn());
    QVERIFY(!Reportes::NumeracionPorCaja(q, comprobante));
    global(columna, QStringLiteral("N"));
    QVERIFY(Reportes::NumeracionPorCaja(q, comprobante));
  }
};

// The .moc include that follows is needed because the two Q_OBJECT classes are declared in this
// .cpp and not in a header.
TOLVAR_TEST_MAIN(TestReportes)
#include "tst_Reportes.moc"
