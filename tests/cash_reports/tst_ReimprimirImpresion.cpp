// The print procedures other windows call: each sale document by its type (and the types that
// print nothing), the numbering scope, the note and quotation not on file, the missing
// templates, the printer choice of the cash cut, the purchase ticket and the labels.
#include "support/BancoImpresion.h"
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"
#include "support/VentasFixture.h"

#include "cash_reports/ImpresionComun.h"
#include "cash_reports/ReimprimirImpresion.h"
#include "catalogue/GanchosCatalogo.h"
#include "sales/GanchosVenta.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QTemporaryDir>

using ImpresionComun::TResultado;
using ReimprimirImpresion::TImpresionesReimprimir;
using money::Currency;
using ui::DialogTester;

namespace {
// The parse result is dereferenced without a check, so pass literals that parse as an amount,
// written like "45.6".
Currency c(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }
}

// Every test follows the same path: init() opens the bench and writes a known configuration, the
// test adds the documents or keys it needs, calls one print procedure, and then reads what came
// out from two recorders. sink() holds the jobs that reached a printer, and DialogTester holds the
// dialogs that were shown. Checking both matters, because many cases here are about printing
// nothing, with or without a message.
class TestReimprimirImpresion : public QObject {
  Q_OBJECT

  testenv::TBancoImpresion banco_;

  db::TZConnection& conn() { return banco_.conn(); }
  fakes::RecordingPrinterSink& sink() { return banco_.sink(); }
  // The printed texts of the jobs so far. Tests compare it with a whole list rather than look for
  // one entry, so an extra printout fails them too.
  QStringList impresos() { return testenv::TextosImpresos(sink()); }
  // One printer name per job, in the order the jobs arrived, so comparing the list checks the
  // number of jobs and their order as well. An empty name is kept as an entry; it stands for the
  // default printer.
  QStringList impresoras() {
    QStringList r;
    for (const auto& j : sink().jobs()) r << j.printer;
    return r;
  }

  // Adds a sale document and returns its sale key, which is not the document number: pago() and
  // apartado() need the key, while the print procedures are asked by number. The type is the
  // one-letter code stored with the sale, for example "T" for a TICKET and "R" for an APARTADO.
  // The status "A" makes it a live document; "C" makes it a cancelled one.
  int documento(const QString& tipo, int numero, int caja, const char* total, const char* redondeo = "0",
                const QString& estatus = QStringLiteral("A")) {
    return banco_.Documento(tipo, numero, caja, c(total), c(redondeo), estatus);
  }
  // Adds one payment to a sale by its key. Payment type 1 is cash and 2 is card in these tests.
  // The order column is 1 for each payment, also when a sale gets several.
  void pago(int venta, int tipopago, const char* importe) {
    db::TSql(conn(), QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, orden) VALUES (:v, :t, :i, 1)"))
        .p(QStringLiteral("v"), venta).p(QStringLiteral("t"), tipopago).c(QStringLiteral("i"), c(importe)).Ejecuta();
  }
  // Turns an existing sale into a layaway by adding its apartados row. The sale has to be created
  // first, because the row carries the key that documento() returned. Customer 1, status 'A' and
  // 30 days are fixed, as no test depends on other values.
  void apartado(int venta, const char* total) {
    db::TSql(conn(), QStringLiteral("INSERT INTO apartados (venta, cliente, total, estatus, daystoapartado) "
                                    "VALUES (:v, 1, :t, 'A', 30)"))
        .p(QStringLiteral("v"), venta).c(QStringLiteral("t"), c(total)).Ejecuta();
  }
  // Every type numbered per cash box ("N") or across boxes ("S").
  void numeracion(const QString& valor) {
    // One parameter name fills all six columns, so it is bound once. There is no WHERE, so the
    // scope changes for the whole config table and a test can't end up with some types per box and
    // others shared.
    db::TSql(conn(), QStringLiteral("UPDATE config SET ticketglobal = :g, notaglobal = :g, cotizacionglobal = :g, "
                                    "devolucionglobal = :g, apartadoglobal = :g, facturaglobal = :g"))
        .p(QStringLiteral("g"), valor).Ejecuta();
  }
  // Firebird's number for the attachment that runs the query. A template that prints the same
  // number ran its own query on this very connection; one that had opened a second attachment
  // would print another number. rdb$database is used because it has exactly one row.
  QString conexion() {
    return db::TSql(conn(), QStringLiteral("SELECT CURRENT_CONNECTION FROM rdb$database")).Escalar().toString();
  }
  // Points each key at the fixture with the same name, so "Corte" becomes "Corte.fr3". Tests for a
  // missing or broken template write over one of these keys afterwards, which is why init() calls
  // this before the test body runs.
  void usaEtiquetasPrueba() {
    for (const char* llave : {"EtiquetaPrecio", "EtiquetaPrecios", "EtiquetaCodigos", "Corte", "TicketCompra"})
      testenv::PonIni(QStringLiteral("Reportes"), QLatin1String(llave), QLatin1String(llave) + QStringLiteral(".fr3"));
  }

private Q_SLOTS:
  void initTestCase() { QVERIFY(banco_.Prepara()); }
  // The starting point each test relies on. The expected printers "NOTAS" in comprobante and
  // "DOCS" in creacion come from here, so changing a name here means changing those rows. A test
  // that needs another value writes it over these before it prints.
  void init() {
    QVERIFY(banco_.Abre());
    usaEtiquetasPrueba();
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterNameNotas"), QStringLiteral("NOTAS"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QStringLiteral("DOCS"));
  }
  void cleanup() {
    // A modal answer that was queued but not used means that an expected dialog never opened.
    // Checking here catches that in each test, and keeps the answer from being taken by a dialog
    // of the next one.
    QCOMPARE(DialogTester::pendingModals(), 0);
    QVERIFY(banco_.Cierra());
  }

  // Both fields are read without calling any print procedure, so they must be filled by the
  // constructor. That is why the second half builds a new object after changing the keys. An empty
  // Caja gives box 1, while an empty printer name stays empty.
  void creacion() {
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("3"));
    TImpresionesReimprimir imp;
    QCOMPARE(imp.iCaja, 3);
    QCOMPARE(imp.PrnNameDocumentos, QStringLiteral("DOCS"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Caja"), QString());
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QString());
    TImpresionesReimprimir vacia;
    QCOMPARE(vacia.iCaja, 1);
    QCOMPARE(vacia.PrnNameDocumentos, QString());
  }

  // Each document type: what prints, where, and which types print nothing.
  void comprobante_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("impreso");   // %1 the sale key, %2 the main connection; empty: nothing
    QTest::addColumn<QString>("impresora");
    // The total prints as 121.00 but the words say 120.50: the amount in words is the total less
    // the rounding, 121 - 0.5. TARJETA 5 is the last argument of the call in comprobante(), and
    // CONEXION shows that the template's query ran on the program's connection.
    QTest::newRow("TICKET") << "TICKET" << "6001"
                            << "TICKET 6001 CAJA 2 VENTA %1 TARJETA 5 TOTAL 121.00 CONEXION %2 "
                               "LETRA CIENTO VEINTE PESOS 50/100 M.N."
                            << "TICKET";
    // The words again leave the rounding out: 45.6 - 0.1 = 45.50. This is the one type here that
    // goes to the notes printer set in init().
    QTest::newRow("NOTA") << "NOTA" << "6002" << "NOTA 6002 CAJA 2 LETRA CUARENTA Y CINCO PESOS 50/100 M.N."
                          << "NOTAS";
    QTest::newRow("COTIZACION") << "COTIZACION" << "6003" << "COTIZACION 6003 CAJA 2 LETRA VEINTIUN PESOS 00/100 M.N."
                                << "TICKET";
    QTest::newRow("DEVOLUCION") << "DEVOLUCION" << "6004" << "DEVOLUCION 6004 CAJA 2" << "TICKET";
    // The advance counts the cash payments only: 30.25 + 20 = 50.25. The balance is the total less
    // that advance, 150.75 - 50.25 = 100.50. Were the card payment of 40.10 counted, the advance
    // would be 90.35.
    QTest::newRow("APARTADO") << "APARTADO" << "6005" << "APARTADO VENTA %1 NUMERO 6005 CAJA 2 ANTICIPO 50.25 SALDO 100.50"
                              << "TICKET";
    // The type is matched without regard to case; the result has to be the same as in the row
    // above.
    QTest::newRow("APARTADO in lower case") << "apartado" << "6005"
                                            << "APARTADO VENTA %1 NUMERO 6005 CAJA 2 ANTICIPO 50.25 SALDO 100.50"
                                            << "TICKET";
    // Documents 6006, 6007 and 6008 do exist in box 2, so in these three rows the silence comes
    // from the type and not from a failed lookup.
    QTest::newRow("FACTURA prints nothing") << "FACTURA" << "6006" << "" << "";
    QTest::newRow("AJUSTE prints nothing") << "AJUSTE" << "6007" << "" << "";
    QTest::newRow("PEDIDO prints nothing") << "PEDIDO" << "6008" << "" << "";
    QTest::newRow("no type") << "" << "6001" << "" << "";
    // The text begins with a valid type and 6001 is a ticket on file, so this row fails if the
    // type is matched by its beginning.
    QTest::newRow("unknown type") << "TICKET; DROP TABLE config" << "6001" << "" << "";
  }
  // Creates all eight documents for every row, then asks for one by type and number. No row may
  // show a dialog, whether it prints or not.
  void comprobante() {
    QFETCH(QString, tipo);
    QFETCH(QString, numero);
    QFETCH(QString, impreso);
    QFETCH(QString, impresora);
    // With numbering per box, the box "2" passed below has to match the box of the documents.
    numeracion(QStringLiteral("N"));
    // Only the ticket and the layaway print their sale key, so only those two are kept. For the
    // other numbers value() gives 0, which never reaches the expected text because those texts
    // have no %1.
    QMap<QString, int> ventas;
    ventas[QStringLiteral("6001")] = documento(QStringLiteral("T"), 6001, 2, "121", "0.5");
    documento(QStringLiteral("N"), 6002, 2, "45.6", "0.1");
    documento(QStringLiteral("C"), 6003, 2, "21");
    documento(QStringLiteral("D"), 6004, 2, "10");
    const int ap = documento(QStringLiteral("R"), 6005, 2, "150.75");
    ventas[QStringLiteral("6005")] = ap;
    apartado(ap, "150.75");
    pago(ap, 1, "30.25");   // cash
    pago(ap, 1, "20");      // cash
    pago(ap, 2, "40.10");   // card: not part of the advance
    documento(QStringLiteral("F"), 6006, 2, "10");
    documento(QStringLiteral("A"), 6007, 2, "10");
    documento(QStringLiteral("P"), 6008, 2, "10");

    TImpresionesReimprimir imp;
    // The final 5 is the value the ticket prints after TARJETA; the other types do not print it.
    imp.ImprimeComprobante(tipo, QStringLiteral("2"), numero, 5);
    QVERIFY(DialogTester::records().isEmpty());
    // The types that print nothing end here. The checks below need a job: at(0) on an empty list
    // would stop the program.
    if (impreso.isEmpty()) {
      QVERIFY(sink().jobs().isEmpty());
      return;
    }
    // sGlobal keeps the scope that was read for the document just printed.
    QCOMPARE(imp.sGlobal, QStringLiteral("N"));
    // arg() fills the lowest marker left in the text, so the sale key goes into %1 first and the
    // connection into %2 next. Swapping the two calls would swap the numbers in the expected
    // ticket.
    QCOMPARE(impresos(), QStringList{impreso.arg(ventas.value(numero)).arg(conexion())});
    QCOMPARE(impresoras(), QStringList{impresora});
    QCOMPARE(sink().jobs().at(0).copies, 1);
  }

  // The numbering scope decides whether the cash box is part of the lookup. A ticket or a
  // return not found prints nothing and says nothing; a note or a quotation says so.
  void alcance_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("global");   // config's <TIPO>GLOBAL
    QTest::addColumn<QString>("caja");     // asked; the document is of box 2
    QTest::addColumn<bool>("imprime");
    QTest::addColumn<QString>("mensaje");
    const QString nota = QStringLiteral("Error: No se encontró la nota 6102 de la caja 1.");
    const QString cot = QStringLiteral("Error: No se encontró la cotización 6103 de la caja 1.");
    // Four scope cases for each of four types, 16 rows. Only "per box, other box" fails to print.
    for (const char* t : {"TICKET", "NOTA", "COTIZACION", "DEVOLUCION"}) {
      const QString tipo = QLatin1String(t);
      // The message this type gives when it is not found. It stays empty for a ticket and a
      // return, which alcance() reads as "no dialog at all".
      const QString m = tipo == "NOTA" ? nota : tipo == "COTIZACION" ? cot : QString();
      QTest::addRow("%s per box, own box", t) << tipo << "N" << "2" << true << "";
      QTest::addRow("%s per box, other box", t) << tipo << "N" << "1" << false << m;
      QTest::addRow("%s across boxes, other box", t) << tipo << "S" << "1" << true << "";
      // An empty scope works like "S": the document of box 2 is found although box 1 asks for it.
      QTest::addRow("%s scope not set", t) << tipo << "" << "1" << true << "";
    }
  }
  void alcance() {
    QFETCH(QString, tipo);
    QFETCH(QString, global);
    QFETCH(QString, caja);
    QFETCH(bool, imprime);
    QFETCH(QString, mensaje);
    numeracion(global);
    // All four documents belong to box 2, and each has a number of its own, so a printout can't
    // come from a document of another type.
    documento(QStringLiteral("T"), 6101, 2, "10");
    documento(QStringLiteral("N"), 6102, 2, "10");
    documento(QStringLiteral("C"), 6103, 2, "10");
    documento(QStringLiteral("D"), 6104, 2, "10");
    const QMap<QString, QString> numeros{{"TICKET", "6101"}, {"NOTA", "6102"}, {"COTIZACION", "6103"}, {"DEVOLUCION", "6104"}};
    TImpresionesReimprimir imp;
    imp.ImprimeComprobante(tipo, caja, numeros.value(tipo), 0);
    // An empty setting is not kept as empty: the object ends with "S", the scope that was really
    // applied.
    QCOMPARE(imp.sGlobal, global.isEmpty() ? QStringLiteral("S") : global);
    QCOMPARE(sink().jobs().size(), imprime ? 1 : 0);
    QCOMPARE(testenv::textos(), mensaje.isEmpty() ? QStringList{} : QStringList{mensaje});
    // The box printed is the one asked for, not the one that issued the document. In "across
    // boxes, other box" the document is of box 2, the call asks with box 1, and the printout must
    // say CAJA 1.
    if (imprime) QVERIFY2(impresos().at(0).contains(QStringLiteral(" CAJA ") + caja), qPrintable(impresos().at(0)));
  }

  // A numbering shared by the boxes since it was per box keeps the documents of the same number
  // that two boxes gave before: the one asked for is the one of the box asked, so its sale and
  // its amount print, not those of the other box's document.
  void mismoNumeroEnDosCajas_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("letra");
    QTest::addColumn<QString>("impreso");   // %1 the sale key of box 2's document, %2 the main connection
    QTest::newRow("TICKET") << "TICKET" << "T"
                            << "TICKET 6401 CAJA 2 VENTA %1 TARJETA 0 TOTAL 45.00 CONEXION %2 "
                               "LETRA CUARENTA Y CINCO PESOS 00/100 M.N.";
    QTest::newRow("NOTA") << "NOTA" << "N" << "NOTA 6401 CAJA 2 LETRA CUARENTA Y CINCO PESOS 00/100 M.N.";
    QTest::newRow("COTIZACION") << "COTIZACION" << "C" << "COTIZACION 6401 CAJA 2 LETRA CUARENTA Y CINCO PESOS 00/100 M.N.";
  }
  void mismoNumeroEnDosCajas() {
    QFETCH(QString, tipo);
    QFETCH(QString, letra);
    QFETCH(QString, impreso);
    // Under "S" the box is not needed to find a document, which is what makes two documents with
    // number 6401 ambiguous.
    numeracion(QStringLiteral("S"));
    // Box 1's document has the same type and number but an amount of 10. A lookup that took it by
    // mistake would print DIEZ instead of CUARENTA Y CINCO, and for a ticket another sale key as
    // well.
    documento(letra, 6401, 1, "10");
    const int venta = documento(letra, 6401, 2, "45");
    TImpresionesReimprimir imp;
    imp.ImprimeComprobante(tipo, QStringLiteral("2"), QStringLiteral("6401"), 0);
    // The note and the quotation have no markers in their text, and replace() leaves such a text
    // unchanged.
    impreso.replace(QStringLiteral("%1"), QString::number(venta)).replace(QStringLiteral("%2"), conexion());
    QCOMPARE(impresos(), QStringList{impreso});
  }

  // Not on file, cancelled, or a number that is not one: a note or a quotation prints nothing
  // and tells the cashier.
  void notaCotizacionNoEncontrada_data() {
    QTest::addColumn<bool>("nota");
    QTest::addColumn<QString>("numero");
    QTest::newRow("note missing") << true << "6299";
    QTest::newRow("note cancelled") << true << "6201";
    // Note 6202 exists and is live, so this row would print if the text were cut at its first
    // digits or placed in the query as it is. The whole text has to be taken as a number, and it
    // is not one.
    QTest::newRow("note number with SQL") << true << "6202 OR 1=1";
    QTest::newRow("quotation missing") << false << "6299";
    QTest::newRow("quotation cancelled") << false << "6203";
  }
  void notaCotizacionNoEncontrada() {
    QFETCH(bool, nota);
    QFETCH(QString, numero);
    numeracion(QStringLiteral("N"));
    // Status "C" marks 6201 and 6203 as cancelled. They are on file with the right box and type,
    // so only the status can keep them from being found.
    documento(QStringLiteral("N"), 6201, 1, "10", "0", QStringLiteral("C"));
    documento(QStringLiteral("N"), 6202, 1, "10");
    documento(QStringLiteral("C"), 6203, 1, "10", "0", QStringLiteral("C"));
    TImpresionesReimprimir imp;
    const TResultado r = nota ? imp.ImprimeNota(QStringLiteral("NOTA"), QStringLiteral("1"), numero)
                              : imp.ImprimeCotizacion(QStringLiteral("COTIZACION"), QStringLiteral("1"), numero);
    QCOMPARE(r, TResultado::NoEncontrado);
    QVERIFY(sink().jobs().isEmpty());
    // Exactly one dialog: the cashier is told once, not by the lookup and again by the caller.
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    // The message repeats the number as it was typed, also when it is not a number.
    QCOMPARE(DialogTester::last().text, nota ? ImpresionComun::MensajeNotaNoEncontrada(numero, QStringLiteral("1"))
                                             : ImpresionComun::MensajeCotizacionNoEncontrada(numero, QStringLiteral("1")));
  }

  // The note's printer: its own when set, the default printer otherwise. Both read the
  // printer kinds of their documents.
  void impresoraNota_data() {
    QTest::addColumn<QString>("notas");
    QTest::newRow("notes printer") << "LASER";
    QTest::newRow("default printer") << "";
  }
  void impresoraNota() {
    QFETCH(QString, notas);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterNameNotas"), notas);
    // The two printer kinds are set to different values, and both differ from TipoPrinter in
    // init(). A field filled from the wrong key would therefore show in the checks below.
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinterNotas"), QStringLiteral("tpPrnNative"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinterDocumentos"), QStringLiteral("tpPrnNone"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QStringLiteral("OTRA"));
    documento(QStringLiteral("N"), 6301, 1, "10");
    documento(QStringLiteral("C"), 6302, 1, "10");
    TImpresionesReimprimir imp;
    // The note is printed before the quotation, and the list of printers at the end depends on
    // that order.
    QCOMPARE(imp.ImprimeNota(QStringLiteral("NOTA"), QStringLiteral("1"), QStringLiteral("6301")), TResultado::Hecho);
    QCOMPARE(imp.TipoPrinterNotas, rezFunc::tpPrnNative);
    QCOMPARE(imp.ImprimeCotizacion(QStringLiteral("COTIZACION"), QStringLiteral("1"), QStringLiteral("6302")),
             TResultado::Hecho);
    QCOMPARE(imp.TipoPrinterDocumentos, rezFunc::tpPrnNone);
    QCOMPARE(imp.PrnNameDocumentos, QStringLiteral("OTRA"));
    // The quotation stays on the ticket printer whatever the documents printer says.
    QCOMPARE(impresoras(), (QStringList{notas, QStringLiteral("TICKET")}));
  }

  // Three copies are one job with a copy count of 3, not three jobs. comprobante() covers the case
  // where the test sets no copies key and one copy is expected.
  void copiasTicket() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("CopiasTicket"), QStringLiteral("3"));
    documento(QStringLiteral("T"), 6401, 1, "10");
    TImpresionesReimprimir imp;
    QCOMPARE(imp.ImprimeTicketVenta(QStringLiteral("TICKET"), QStringLiteral("1"), QStringLiteral("6401"), 0),
             TResultado::Hecho);
    QCOMPARE(sink().jobs().size(), 1);
    QCOMPARE(sink().jobs().at(0).copies, 3);
  }

  // Each printout's message when its template key is empty or its file is missing.
  void sinPlantilla_data() {
    QTest::addColumn<QString>("llave");
    QTest::addColumn<bool>("llaveVacia");
    QTest::addColumn<QString>("mensaje");
    const QString copia = QStringLiteral("Error de archivo: No se encontró el archivo de reporte especificado.");
    // soloLlave marks the printouts that look only at the key before they start. With an empty key
    // they give their own message, but a missing file is noticed only when the template is copied,
    // and then the copy's message appears.
    struct F { const char* llave; QString mensaje; bool soloLlave; };
    // Ten printouts, two rows each. For example, Nota with an empty key says "El archivo Nota no
    // existe", and with a missing file it gives the copy's text; Cotizacion gives its own message
    // in both cases.
    const F filas[] = {
        {"TicketVenta", ImpresionComun::kSinTicketVenta, false},
        {"Nota", QStringLiteral("El archivo Nota no existe"), true},
        {"Cotizacion", ImpresionComun::kSinCotizacion, false},
        {"Devolucion", ImpresionComun::kSinDevolucion, false},
        {"Apartado", ImpresionComun::kSinApartado, true},
        {"Corte", QStringLiteral("El archivo de Corte especificado no existe"), false},
        {"TicketCompra", QStringLiteral("El archivo de ticket de compra especificado no existe"), false},
        {"EtiquetaPrecio", QStringLiteral("El archivo de etiqueta de precios especificado no existe"), false},
        {"EtiquetaPrecios", QStringLiteral("El archivo de etiqueta de precios especificado no existe"), false},
        {"EtiquetaCodigos", QStringLiteral("El archivo de etiquetas de codigos especificado no existe"), false},
    };
    for (const F& f : filas) {
      const QString m = QStringLiteral("Error: ") + f.mensaje;
      QTest::addRow("%s empty key", f.llave) << QString::fromLatin1(f.llave) << true << m;
      QTest::addRow("%s missing file", f.llave) << QString::fromLatin1(f.llave) << false << (f.soloLlave ? copia : m);
    }
  }
  void sinPlantilla() {
    QFETCH(QString, llave);
    QFETCH(bool, llaveVacia);
    QFETCH(QString, mensaje);
    numeracion(QStringLiteral("N"));
    // Each document is put on file because the lookup comes before the template check. Without it
    // the call would end as not found, and the template message would never show.
    documento(QStringLiteral("T"), 6501, 1, "10");
    documento(QStringLiteral("N"), 6502, 1, "10");
    documento(QStringLiteral("C"), 6503, 1, "10");
    documento(QStringLiteral("D"), 6504, 1, "10");
    // The inner call runs first and hands its sale key to apartado(), so the layaway row points at
    // a sale that exists.
    apartado(documento(QStringLiteral("R"), 6505, 1, "10"), "10");
    // Written after init(), so it replaces the good template for this one printout only.
    testenv::PonIni(QStringLiteral("Reportes"), llave, llaveVacia ? QString() : QStringLiteral("NoHay.fr3"));
    // The value 1 sends the single price label straight to the printer, so its row does not try to
    // open a preview.
    testenv::PonIni(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), QStringLiteral("1"));
    const QString uno = QStringLiteral("1");
    TImpresionesReimprimir imp;
    // One call per template key, so that a data row can choose its printout by name. The lambdas
    // hold references to imp and uno and must run while both exist. at() throws when a key has no
    // entry, so a new row in sinPlantilla_data needs an entry here too.
    const std::map<QString, std::function<TResultado()>> llamadas = {
        {"TicketVenta", [&] { return imp.ImprimeComprobante("TICKET", uno, "6501", 0); }},
        {"Nota", [&] { return imp.ImprimeComprobante("NOTA", uno, "6502", 0); }},
        {"Cotizacion", [&] { return imp.ImprimeComprobante("COTIZACION", uno, "6503", 0); }},
        {"Devolucion", [&] { return imp.ImprimeComprobante("DEVOLUCION", uno, "6504", 0); }},
        {"Apartado", [&] { return imp.ImprimeComprobante("APARTADO", uno, "6505", 0); }},
        {"Corte", [&] { return imp.ImprimeCorte(QDateTime::currentDateTime(), QDateTime::currentDateTime(), "ADMIN",
                                                ReimprimirImpresion::TImportesCorte{}, false, 0, 1); }},
        {"TicketCompra", [&] { return imp.ImprimeTicketCompra(3); }},
        {"EtiquetaPrecio", [&] { return imp.ImprimeEtiquetaPrecio(1, Currency()); }},
        {"EtiquetaPrecios", [&] { return imp.ImprimeEtiquetaPrecio(); }},
        {"EtiquetaCodigos", [&] { return imp.ImprimeEtiquetaCodigos(); }},
    };
    const TResultado r = llamadas.at(llave)();
    // SinPlantilla comes from the check made before the job starts, SinCopia from the copy that
    // fails. Which of the two applies shows in the expected message.
    QVERIFY(r == TResultado::SinPlantilla || r == TResultado::SinCopia);
    QCOMPARE(testenv::textos(), QStringList{mensaje});
    QVERIFY(sink().jobs().isEmpty());
  }

  // The cash cut's printer: the choice key, then the printer kind.
  void impresoraCorte_data() {
    QTest::addColumn<QString>("eleccion");     // [Config] TipoPrinterCorte
    QTest::addColumn<QString>("tipo");         // [Config] TipoPrinter
    QTest::addColumn<QString>("printerName");  // [Config] PrinterName
    QTest::addColumn<QString>("documentos");   // [Config] PrinterNameDocumentos
    QTest::addColumn<QString>("impresora");    // "-": nothing printed
    // Choice 1 takes the documents printer and ignores PrinterName.
    QTest::newRow("documents printer") << "1" << "tpPrnWindows" << "CORTES" << "DOCS" << "DOCS";
    QTest::newRow("choice 0 with PrinterName") << "0" << "tpPrnWindows" << "CORTES" << "DOCS" << "CORTES";
    // With choice 0 on a Windows printer the order is PrinterName first, then the ticket printer.
    // The documents printer is not used although it is set.
    QTest::newRow("choice 0 without PrinterName: ticket printer") << "0" << "tpPrnWindows" << "" << "DOCS" << "TICKET";
    QTest::newRow("no key is choice 0") << "" << "tpPrnWindows" << "CORTES" << "DOCS" << "CORTES";
    QTest::newRow("kind none, choice 1") << "1" << "tpPrnNone" << "CORTES" << "DOCS" << "-";
    QTest::newRow("kind none, choice 0") << "0" << "tpPrnNone" << "CORTES" << "DOCS" << "-";
    // Kind "none" stops the cut only for choices 0 and 1. Any other choice, such as 2, prints on
    // the documents printer without regard to the kind.
    QTest::newRow("kind none, other choice prints") << "2" << "tpPrnNone" << "CORTES" << "DOCS" << "DOCS";
    // Choice 0 changes the printer only when the kind is tpPrnWindows. With a native kind, or no
    // kind at all, the documents printer stays and CORTES is ignored.
    QTest::newRow("native keeps the documents printer") << "0" << "tpPrnNative" << "CORTES" << "DOCS" << "DOCS";
    QTest::newRow("no kind keeps the documents printer") << "0" << "" << "CORTES" << "DOCS" << "DOCS";
    // An empty name still prints: the job goes out with no printer name, which is not the same as
    // the "-" rows.
    QTest::newRow("documents printer not set") << "1" << "tpPrnWindows" << "CORTES" << "" << "";
  }
  void impresoraCorte() {
    QFETCH(QString, eleccion);
    QFETCH(QString, tipo);
    QFETCH(QString, printerName);
    QFETCH(QString, documentos);
    QFETCH(QString, impresora);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinterCorte"), eleccion);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), tipo);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterName"), printerName);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), documentos);
    TImpresionesReimprimir imp;
    const TResultado r = imp.ImprimeCorte(QDateTime::currentDateTime(), QDateTime::currentDateTime(), "ADMIN",
                                          ReimprimirImpresion::TImportesCorte{}, false, 1, 1);
    if (impresora == QLatin1String("-")) {
      // Nothing printed, and the cashier is told why.
      QCOMPARE(r, TResultado::NoEncontrado);
      QVERIFY(sink().jobs().isEmpty());
      QCOMPARE(DialogTester::records().size(), 1);
      QCOMPARE(DialogTester::last().caption, ReimprimirImpresion::kTituloImpresora);
      QCOMPARE(DialogTester::last().text, ReimprimirImpresion::MensajeSinImpresoraPrecios());
      return;
    }
    QVERIFY(DialogTester::records().isEmpty());
    QCOMPARE(r, TResultado::Hecho);
    QCOMPARE(impresoras(), QStringList{impresora});
    // Printing the cut also leaves the chosen printer in the object. In the row "choice 0 with
    // PrinterName" the field starts as DOCS and ends as CORTES, so a caller that reuses the object
    // sees the new name.
    QCOMPARE(imp.PrnNameDocumentos, impresora);
  }

  // What the cut's template receives: amounts with their cents, the user as a text, both dates
  // twice.
  void variablesCorte() {
    // Choice 1 sends the cut to the documents printer, so the result does not depend on
    // PrinterName.
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinterCorte"), QStringLiteral("1"));
    // The two times differ, and the first has seconds, so mixed-up dates or dropped seconds would
    // show in the printed text.
    const QDateTime de(QDate(2026, 3, 4), QTime(8, 5, 9));
    const QDateTime a(QDate(2026, 3, 4), QTime(21, 30, 0));
    TImpresionesReimprimir imp;
    // The quote and the plus sign would break or change the text if the user name were evaluated
    // as an expression. The twelve amounts are all different, so two arguments in the wrong order
    // show up under the wrong label. The last argument is the box (CAJA 3); the 2 before it is not
    // a number of copies, since one copy is expected.
    const TResultado r = imp.ImprimeCorte(de, a, QStringLiteral("D'Angelo + 1"), c("1000"), c("50.5"), c("10.01"),
                                          c("20.02"), c("3000.03"), c("400.04"), c("500.05"), c("60.06"), c("7.07"),
                                          c("8.08"), c("9.09"), c("10.10"), false, 2, 3);
    QCOMPARE(r, TResultado::Hecho);
    QCOMPARE(impresos(),
             QStringList{QStringLiteral(
                 "CORTE CAJA 3 USUARIO D'Angelo + 1 DE 04/03/2026 08:05:09 A 04/03/2026 21:30:00 "
                 "MUESTRA 04/03/2026 08:05:09 A 04/03/2026 21:30:00 EI 1000.00 EA 50.50 ACE 10.01 ACT 20.02 "
                 "VE 3000.03 VT 400.04 RE 500.05 PP 60.06 GA 7.07 DE 8.08 RCE 9.09 RCT 10.10")});
    QCOMPARE(sink().jobs().at(0).copies, 1);
  }

  void corteEnVistaPrevia() {
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinterCorte"), QStringLiteral("1"));
    int paginas = 0;
    // Queued before the call, because the preview is modal and ImprimeCorte does not return until
    // it is closed. The handler reads the page count while the form is still open and then closes
    // it.
    DialogTester::queueModal([&paginas](QDialog& d) {
      auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
      QVERIFY(vista);
      paginas = vista->PageCount();
      d.reject();
    });
    TImpresionesReimprimir imp;
    // The result is Hecho although the preview is closed with reject(): having shown the report
    // counts as done.
    QCOMPARE(imp.ImprimeCorte(QDateTime::currentDateTime(), QDateTime::currentDateTime(), "ADMIN",
                              ReimprimirImpresion::TImportesCorte{}, true, 0, 1),
             TResultado::Hecho);
    QCOMPARE(paginas, 1);
    QVERIFY(sink().jobs().isEmpty());   // shown, not printed
  }

  // No purchase is created for this test: the fixture prints the number that was passed to it,
  // which is what is being checked.
  void ticketCompra() {
    TImpresionesReimprimir imp;
    QCOMPARE(imp.ImprimeTicketCompra(15), TResultado::Hecho);
    QCOMPARE(impresos(), QStringList{QStringLiteral("COMPRA 15")});
    QCOMPARE(impresoras(), QStringList{QStringLiteral("TICKET")});
    QCOMPARE(sink().jobs().at(0).copies, 1);
  }

  // --- Labels ----------------------------------------------------------------------------------

  // The single price label: previewed, printed or only prepared, by [Ventas] PreviewEtiquetaPrecio;
  // a printer kind "none" ends it silently unless the choice is neither 0 nor 1.
  void etiquetaPrecio_data() {
    QTest::addColumn<QString>("vista");
    QTest::addColumn<QString>("eleccion");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("salida");   // 0 nothing at all, 1 preview, 2 printed
    // The value 0 previews, 1 prints, and any other value, such as 2, does neither and shows no
    // message.
    QTest::newRow("preview") << "0" << "0" << "tpPrnWindows" << 1;
    QTest::newRow("print") << "1" << "0" << "tpPrnWindows" << 2;
    QTest::newRow("neither") << "2" << "0" << "tpPrnWindows" << 0;
    QTest::newRow("kind none, choice 0") << "1" << "0" << "tpPrnNone" << 0;
    QTest::newRow("kind none, choice 1") << "1" << "1" << "tpPrnNone" << 0;
    // As with the cash cut, a choice that is neither 0 nor 1 skips the check of the printer kind,
    // so the label prints although the kind is "none".
    QTest::newRow("kind none, choice 2 prints") << "1" << "2" << "tpPrnNone" << 2;
    QTest::newRow("documents printer chosen: still the ticket printer") << "1" << "1" << "tpPrnWindows" << 2;
  }
  void etiquetaPrecio() {
    QFETCH(QString, vista);
    QFETCH(QString, eleccion);
    QFETCH(QString, tipo);
    QFETCH(int, salida);
    testenv::PonIni(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), vista);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinterEtiquetas"), eleccion);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), tipo);
    QString visto;
    // Only the preview row queues a handler. In the other rows an unexpected preview would be
    // counted by the check on records() below.
    if (salida == 1)
      DialogTester::queueModal([&visto](QDialog& d) {
        auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
        QVERIFY(vista);
        visto = QString::number(vista->PageCount());
        d.reject();
      });
    TImpresionesReimprimir imp;
    imp.ImprimeEtiquetaPrecio(42, c("3.75"));
    // In the rows that print nothing, this also proves the silence: the label gives no message for
    // a missing printer, unlike the cash cut and the label lists.
    QCOMPARE(DialogTester::records().size(), salida == 1 ? 1 : 0);
    if (salida == 1) QCOMPARE(visto, QStringLiteral("1"));
    QCOMPARE(impresos(), salida == 2 ? QStringList{QStringLiteral("ETIQUETA 42 COMISION 3.75")} : QStringList{});
    if (salida == 2) QCOMPARE(impresoras(), QStringList{QStringLiteral("TICKET")});
  }

  // A price label the printer refuses, or whose template is no report, is told, from the sales
  // screen's command and the article window alike.
  void etiquetaPrecioNoImpresa_data() {
    QTest::addColumn<QString>("plantilla");   // empty: the shipped one, on a printer that refuses
    QTest::addColumn<QString>("vista");       // [Ventas] PreviewEtiquetaPrecio
    QTest::addColumn<QString>("texto");
    const QString impresa = QStringLiteral("Error: No se pudo imprimir la etiqueta de precio del artículo 42.");
    // The shipped key stays as init() left it, and the failure comes from the printer. The next
    // row fails on the template instead, and the user sees the same text for both.
    QTest::newRow("la impresora falla") << QString() << "1" << impresa;
    QTest::newRow("no es una plantilla") << "NoEsReporte.fr3" << "1" << impresa;
    QTest::newRow("vista previa de algo que no es una plantilla")
        << "NoEsReporte.fr3" << "0" << QStringLiteral("Error: No se pudo mostrar la etiqueta de precio del artículo 42.");
  }
  void etiquetaPrecioNoImpresa() {
    QFETCH(QString, plantilla);
    QFETCH(QString, vista);
    QFETCH(QString, texto);
    testenv::PonIni(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), vista);
    // Each row causes one kind of failure only, so the message can't come from the other one.
    if (plantilla.isEmpty()) sink().setMissingPrinters({QStringLiteral("TICKET")});
    else testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("EtiquetaPrecio"), plantilla);
    // Called through the hook and not on the object, because the message to the user is part of
    // what is tested. The print job itself stays silent when the engine or the printer fails, so
    // the message has to come from the code around it.
    GanchosCatalogo::EtiquetaPrecio()(42, c("3.75"));
    QVERIFY(sink().jobs().isEmpty());
    QCOMPARE(testenv::textos(), QStringList{texto});
  }

  // The label lists without a printer: messages A (code labels, by choice) and B (price labels).
  void listasSinImpresora_data() {
    QTest::addColumn<int>("eleccion");
    QTest::addColumn<QString>("codigos");
    // The first line is common to both code label messages. The second one changes with the
    // choice, in the menu path it names.
    const QString linea = QStringLiteral("No se encontró ninguna impresora configurada en el sistema.\r\n");
    QTest::newRow("choice 0") << 0 << linea + "Configure una impresora en el menu Configuración->Dispositivos";
    QTest::newRow("choice 1") << 1 << linea + "Configure una impresora en el menu Sistema->Configuración->Dispositivos";
  }
  void listasSinImpresora() {
    QFETCH(int, eleccion);
    QFETCH(QString, codigos);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnNone"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinterEtiquetas"), QString::number(eleccion));
    TImpresionesReimprimir imp;
    // The order of these two calls fixes which message is r[0] and which is r[1] below.
    QCOMPARE(imp.ImprimeEtiquetaCodigos(), TResultado::NoEncontrado);
    QCOMPARE(imp.ImprimeEtiquetaPrecio(), TResultado::NoEncontrado);
    const auto r = DialogTester::records();
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0].text, codigos);
    // The price list's message does not change with the choice. It ends with a full stop, which
    // the code label messages do not have.
    QCOMPARE(r[1].text, QStringLiteral("No se encontró ninguna impresora configurada en el sistema.\r\n"
                                       "Configure una impresora en el menu Sistema->Configuración->Dispositivos."));
    for (const auto& d : r) {
      QCOMPARE(d.caption, QStringLiteral("Error de impresora"));
      // The mask keeps only the icon bits, so the buttons chosen for the dialog do not affect the
      // comparison.
      QCOMPARE(d.flags & ui::MB_ICONMASK, ui::MB_ICONERROR);
    }
    QVERIFY(sink().jobs().isEmpty());
  }

  // The lists are previewed with the print dialog on; printing from the preview asks it. A
  // choice other than 0 or 1 does not look at the printer kind.
  void listas_data() {
    QTest::addColumn<bool>("codigos");
    QTest::newRow("price labels") << false;
    QTest::newRow("code labels") << true;
  }
  void listas() {
    QFETCH(bool, codigos);
    // Choice 2 together with kind "none" shows that the kind is not looked at; with choice 0 or 1
    // this setup would end in the message tested by listasSinImpresora.
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinterEtiquetas"), QStringLiteral("2"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnNone"));
    DialogTester::queueModal([](QDialog& d) {
      auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
      QVERIFY(vista);
      // Queued from inside the handler, when the preview is already open, so that this answer goes
      // to the print dialog that PrintReport() opens next.
      DialogTester::queueModalResult(int(QDialog::Accepted));   // the print dialog
      QVERIFY(vista->PrintReport());
      // The preview stays open after printing and has to be closed here, or the print call would
      // not return.
      d.reject();
    });
    TImpresionesReimprimir imp;
    QCOMPARE(codigos ? imp.ImprimeEtiquetaCodigos() : imp.ImprimeEtiquetaPrecio(), TResultado::Hecho);
    QCOMPARE(DialogTester::records().size(), 2);   // the preview and the print dialog
    QCOMPARE(impresos(), QStringList{codigos ? QStringLiteral("LISTA DE CODIGOS") : QStringLiteral("LISTA DE PRECIOS")});
  }

  // A label list whose template is no report shows nothing: the article window's command is
  // told so, instead of nothing happening.
  void listaNoMostrada_data() {
    QTest::addColumn<bool>("codigos");
    QTest::addColumn<QString>("texto");
    QTest::newRow("price labels") << false << "Error: No se pudo mostrar la lista de etiquetas de precios.";
    QTest::newRow("code labels") << true << "Error: No se pudo mostrar la lista de etiquetas de códigos.";
  }
  // Runs the commands through the catalogue's hooks, as the article window does, because that is
  // where the user is told about the failure.
  void listaNoMostrada() {
    QFETCH(bool, codigos);
    QFETCH(QString, texto);
    testenv::PonIni(QStringLiteral("Reportes"), codigos ? QStringLiteral("EtiquetaCodigos") : QStringLiteral("EtiquetaPrecios"),
                    QStringLiteral("NoEsReporte.fr3"));
    // The first pair of parentheses gets the hook, the second runs it.
    if (codigos) GanchosCatalogo::EtiquetasCodigos()();
    else GanchosCatalogo::EtiquetasPrecios()();
    QVERIFY(sink().jobs().isEmpty());
    QCOMPARE(testenv::textos(), QStringList{texto});
  }

  // The catalogue reaches the labels and the print question through its hooks, filled at start.
  void ganchosCatalogo() {
    // Checked before any call, so a hook that was not filled at start fails here with a clear line
    // instead of when it is called.
    QVERIFY(bool(GanchosCatalogo::EtiquetaPrecio()));
    QVERIFY(bool(GanchosCatalogo::EtiquetasPrecios()));
    QVERIFY(bool(GanchosCatalogo::EtiquetasCodigos()));
    QVERIFY(bool(GanchosCatalogo::PreguntaImpresion()));
    testenv::PonIni(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), QStringLiteral("1"));
    GanchosCatalogo::EtiquetaPrecio()(7, c("0.5"));
    // 0.5 prints as 0.50: the commission reaches the label with two decimals.
    QCOMPARE(impresos(), QStringList{QStringLiteral("ETIQUETA 7 COMISION 0.50")});
    // The answer is queued before the question is asked, since the dialog is modal. Yes gives
    // true, and cancelling the dialog gives false, so closing it does not print.
    DialogTester::queueModalResult(ui::mrYes);
    QVERIFY(GanchosCatalogo::PreguntaImpresion()(nullptr, QStringLiteral("¿Imprimir?")));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Impresión"));
    DialogTester::queueModalResult(ui::mrCancel);
    QVERIFY(!GanchosCatalogo::PreguntaImpresion()(nullptr, QStringLiteral("¿Imprimir?")));
  }

  // The sales screen's ticket question is the same dialog, filled at start.
  void preguntaDelTicket() {
    QVERIFY(bool(GanchosVenta::PreguntaImpresion()));
    DialogTester::queueModalResult(ui::mrYes);
    // This hook takes no question text, unlike the catalogue's, where the caller passes it.
    QVERIFY(GanchosVenta::PreguntaImpresion()(nullptr));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Impresión"));
    DialogTester::queueModalResult(ui::mrCancel);
    QVERIFY(!GanchosVenta::PreguntaImpresion()(nullptr));
  }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this .cpp and not in a
// header. Without it the class's meta-object code would be missing when linking.
TOLVAR_TEST_MAIN(TestReimprimirImpresion)
#include "tst_ReimprimirImpresion.moc"
