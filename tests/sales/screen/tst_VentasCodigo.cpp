// The code box of the sales screen, typed as a cashier types: quantity prefixes, scale labels,
// loyalty cards, units sold by their own code, unknown codes, merging, the delivery-service
// line, the quantity command (F7) and the stock refusal, checked against the ticket in memory
// and its open-ticket rows (ventasareas).
#include "support/PantallaVentas.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "catalogue/articles/Articulos.h"
#include "catalogue/ReglasCatalogo.h"
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Sound.h"
#include "platform/ui/Dialogs.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentasTypes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using money::Currency;
using ui::DialogTester;
using Ventas::TfrmVentas;
using VentasTypes::TArticuloItem;

namespace {

// The connection is looked up through dmDatos at each call, so these helpers need a live data
// module and belong between init and cleanup. Reading through the program's own connection shows a
// test what the screen itself has stored.
db::TZConnection& base() { return dm::dmDatos->sqlBase; }

// Runs a query and hands back its one value, with the map's keys bound as named parameters.
// Callers convert the QVariant themselves; toInt turns a null or invalid one into 0, so a
// misspelled description can surface as key 0 rather than as an error.
QVariant valor(const QString& sql, const QVariantMap& params = {})
{
  db::TSql s(base(), sql);
  for (auto it = params.begin(); it != params.end(); ++it)
    s.p(it.key(), it.value());
  return s.Escalar();
}

// The counterpart of valor for statements whose result is not needed. Column names cannot be bound
// as parameters, so a test that varies the column, such as nivelSinPrecio, builds that part of the
// text before the call.
void ejecuta(const QString& sql, const QVariantMap& params = {})
{
  db::TSql s(base(), sql);
  for (auto it = params.begin(); it != params.end(); ++it)
    s.p(it.key(), it.value());
  s.Ejecuta();
}

// The main code of the article with that long description.
QString codigoDe(const QString& descripcion)
{
  // The code is trimmed because it is joined to a prefix and typed into the box, where padding
  // would become part of the text. With FIRST 1 and no ORDER BY, the engine picks the row if an
  // article has several codes.
  return valor(QStringLiteral("SELECT FIRST 1 o.codigo FROM codigos o JOIN articulos a ON a.clave = o.articulo "
                              "WHERE a.desc_larga = :d"),
               {{QStringLiteral("d"), descripcion}})
      .toString()
      .trimmed();
}

int claveDe(const QString& descripcion)
{
  return valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :d"), {{QStringLiteral("d"), descripcion}})
      .toInt();
}

// These are the exact long descriptions in the demo database, since codigoDe and claveDe match
// desc_larga by equality. Some tests also count on the figures: three tunas at 19.50 must come to
// 58.50 in tresPorCodigo.
const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");         // normal, 19.50
const QString kArroz = QStringLiteral("ARROZ A GRANEL");                     // bulk (kilo), 26.00
const QString kRefresco = QStringLiteral("REFRESCO COLA COLA REAL 600 ML");  // sold also by the pack of 6
const QString kCopias = QStringLiteral("COPIA FOTOSTATICA");                 // not stocked, code 9101

// The open-ticket rows of the shown ticket: orden, cantidad, precio, articulo, unidad (name).
struct Fila {
  // Counts from 0, like the index into the ticket's lines; verificaOrden relies on the two being
  // equal.
  int orden;
  Currency cantidad;
  Currency precio;
  int articulo;
  QString unidad;
};

// Reads the stored side of the ticket from the database, not from memory, so a test can tell a
// line that was shown from one that was also saved. Ticket, register and user together pick out
// the rows, and ordering by orden lets row i be compared with line i.
QList<Fila> filas(const TfrmVentas& frm)
{
  // The columns are read below by position, 0 to 4, so a change in this list must be matched in
  // the Fields calls and in the order of Fila's members.
  db::TSql s(base(), QStringLiteral("SELECT orden, cantidad, precio, articulo, unidad FROM ventasareas "
                                    "WHERE ticket = :t AND caja = :c AND usuario = :u ORDER BY orden"));
  db::TZQuery& q = s.p(QStringLiteral("t"), frm.CurrentTicket->Ticket)
                       .p(QStringLiteral("c"), frm.iCaja)
                       .p(QStringLiteral("u"), frm.iUsuario)
                       .Abre();
  QList<Fila> r;
  for (q.First(); !q.Eof(); q.Next())
    r << Fila{q.Fields(0).AsInteger(), q.Fields(1).AsCurrency(), q.Fields(2).AsCurrency(), q.Fields(3).AsInteger(),
              q.Fields(4).AsString().trimmed()};
  return r;
}

// Every line's Orden is its place in the ticket and the orden of its one stored row.
void verificaOrden(const TfrmVentas& frm)
{
  // The sizes are compared first, so the loop can index both lists with i. QCOMPARE returns from
  // this helper alone: a mismatch marks the test as failed, but the calling test goes on with its
  // next statement.
  const QList<Fila> f = filas(frm);
  QCOMPARE(f.size(), frm.CurrentTicket->Count());
  for (int i = 0; i < f.size(); ++i) {
    const TArticuloItem* l = frm.CurrentTicket->Items(i);
    QCOMPARE(l->Orden, i);
    QCOMPARE(f[i].orden, i);
    QCOMPARE(f[i].articulo, l->Clave);
    QCOMPARE(f[i].cantidad, l->Cantidad);
  }
}

// The parsed value is dereferenced unchecked, so the text must be a valid amount written with a
// point, such as "19.50". It takes a C string, which is why callers holding a QString pass
// toLatin1().
Currency dinero(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// The number prompt answered with a value (Accepted) or cancelled.
void respondeCantidad(double valor, bool acepta = true, double* inicial = nullptr, QString* titulo = nullptr)
{
  // The answer is queued, not given: call this before the command that opens the prompt. The
  // lambda copies its captures, pointers included, so the variables behind inicial and titulo must
  // still exist when the prompt appears. The cast is unchecked, so the next modal to open has to
  // be the quantity dialog.
  DialogTester::queueModalResult([=](QDialog& d) {
    auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
    // The offered value is saved before the answer overwrites the same field; read later, it would
    // be the test's own number.
    if (inicial)
      *inicial = dlg.rCantidad;
    if (titulo)
      *titulo = dlg.sTitulo;
    // On a cancel the dialog's number stays as it was offered, so a caller that used it despite
    // the rejection would be seen taking the offered value.
    if (!acepta)
      return int(QDialog::Rejected);
    dlg.rCantidad = valor;
    return int(QDialog::Accepted);
  });
}

} // namespace

// Each test gets a fresh demo folder from init, writes its settings and most catalogue changes,
// and then opens the screen with abre. Codes go in through Escanea, and the outcome is read from
// three sides: the ticket in memory, the rows returned by filas, and the messages and error sounds
// recorded on the way. Questions and dialogs open inside the scan or command, so their answers
// must be queued first.
class TestVentasCodigo : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Counts plays of the error sound through the hook set in init. Tests that check one step out of
  // several set it back to 0 just before that step.
  int sonidos_ = 0;

  // Writes to the config.ini of this test's own folder, so folder_ must already be open. The tests
  // call it before abre, so that the screen opens with the setting in place.
  void ini(const QString& seccion, const QString& clave, const QString& valor)
  {
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(seccion, clave, valor);
  }

  // Loyalty cards on: the numbers 99100 to 99199 are cards.
  void tarjetas99()
  {
    // A card number is the IDCard prefix followed by a number from From1 to To1. Here 99150 is
    // "99" and 150, which lies within 100 to 199; 99250 has the prefix but is out of range, and
    // 98150 has the wrong prefix.
    ini(QStringLiteral("Extra"), QStringLiteral("PuntosPromocion"), QStringLiteral("1"));
    ini(QStringLiteral("Extra"), QStringLiteral("IDCard"), QStringLiteral("99"));
    ini(QStringLiteral("Extra"), QStringLiteral("From1"), QStringLiteral("100"));
    ini(QStringLiteral("Extra"), QStringLiteral("To1"), QStringLiteral("199"));
  }

  // The screen with one open ticket shown.
  std::unique_ptr<TfrmVentas> abre()
  {
    // The screen may open without a current ticket, while the tests dereference CurrentTicket at
    // once. In that case one is built here, so every test starts with a ticket it can scan into.
    auto frm = testenv::AbreVentas();
    if (!frm->CurrentTicket) {
      auto v = std::make_unique<VentasTypes::TVenta>(1, 0, 0, QString(), QStringLiteral("TICKET"), 0);
      // The ticket number is part of the key by which filas finds the stored rows, so it is set
      // before anything is scanned.
      v->Ticket = 1;
      v->TipoComprobante = QStringLiteral("T");
      // Ownership moves into the manager here; the raw pointer it returns is what the test uses
      // from now on, as v is empty after the move.
      VentasTypes::TVenta* venta = frm->VentasManager->Add(std::move(v));
      // The manager and the screen each keep their own notion of the current ticket, so both are
      // set to the same sale before the list and the totals are refreshed from it.
      frm->VentasManager->SetCurrentVenta(venta);
      frm->CurrentTicket = venta;
      frm->RefrescaLista();
      frm->CalculaTotales();
    }
    // Leaves the keys with the code box, where a cashier's scan would land.
    frm->CodigoFoco();
    return frm;
  }

  // These settings are process-wide variables, not part of the demo folder, so a value set by one
  // test would still be there in the next. Both init and cleanup call this. A test that changes
  // another rezConsts value needs that value added here.
  static void restableceGlobales()
  {
    rezConsts::bBascula = false;
    rezConsts::cComisionTarjeta = Currency();
    rezConsts::sCodigoServicioEntrega.clear();
    rezConsts::bIsRecargasEnabled = false;
    rezConsts::sSonidoError.clear();
    rezConsts::bTipoPrecioM = false;
  }

private slots:
  void init()
  {
    // The demo is opened first, so the reset that follows has the last word on the globals,
    // whatever opening the program did to them.
    testenv::AbreDemo(folder_);
    restableceGlobales();
    sonidos_ = 0;
    // This has to come after restableceGlobales, which clears the sound. The hook tells the error
    // sound from others by comparing the bytes, so the content only needs to be recognisable.
    rezConsts::sSonidoError = QByteArrayLiteral("RIFF-error");
    // The lambda holds this, so cleanup has to take the hook away again. Sounds other than the
    // error sound pass through uncounted.
    os::setPlayWaveHook([this](const QByteArray& s) {
      if (s == rezConsts::sSonidoError)
        ++sonidos_;
      return true;
    });
    ini(QStringLiteral("Extra"), QStringLiteral("PlaySound"), QStringLiteral("1"));
  }

  // QtTest runs this after a failed test too, so globals and hook are restored whatever happened.
  // The hook goes first because it refers to this object, and the demo folder is closed last.
  void cleanup()
  {
    os::setPlayWaveHook({});
    restableceGlobales();
    testenv::CierraDemo(folder_);
  }

  // --- Quantity prefix ---------------------------------------------------------------------

  void prefijoDeCantidad_data()
  {
    // QtTest calls data functions before init, when this test's database is not open yet. The rows
    // therefore name articles by description, and the test looks up the codes later.
    QTest::addColumn<QString>("prefijo");
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<bool>("agrega");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<int>("sonidos");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("sin prefijo") << "" << kAtun << true << "1" << 0 << "";
    QTest::newRow("3*") << "3*" << kAtun << true << "3" << 0 << "";
    // Zero counts as one here, but the quantity command refuses a zero on a sale; cantidadF7 holds
    // that other rule.
    QTest::newRow("0* es uno") << "0*" << kAtun << true << "1" << 0 << "";
    QTest::newRow("X* solo suena") << "X*" << kAtun << false << "" << 1 << "";
    // The sign is refused because the document is a sale; negativoEnDevolucion types the same
    // "-2*" on a return and gets its line.
    QTest::newRow("negativo rechazado") << "-2*" << kAtun << false << "" << 1
                                        << "Error en Cantidad: La cantidad no puede ser negativa.";
    // This refusal shows a message without the error sound, while the other refusals that show a
    // message also sound once. The expected count of 0 is deliberate.
    QTest::newRow("fraccion de normal") << "1.5*" << kAtun << false << "" << 0
                                        << "Error en Cantidad: La Cantidad de un articulo del tipo Normal no puede "
                                           "contener fracciones.";
    QTest::newRow("fraccion de granel") << "1.5*" << kArroz << true << "1.5" << 0 << "";
    // Rice may be sold in fractions, so the comma alone is what makes this entry fail.
    QTest::newRow("coma no es decimal") << "1,5*" << kArroz << false << "" << 1 << "";
    QTest::newRow("basura") << "3x*" << kAtun << false << "" << 1 << "";
    // Beyond [Config] CantidadMaxima (10,000,000): the line's amount could not be held.
    QTest::newRow("mayor que la maxima") << "10000001*" << kAtun << false << "" << 1
                                         << "Error en Cantidad: La cantidad es Incorrecta!!!";
    // Amounts hold four decimals in 64 bits, up to about 922 million million. This quantity would
    // fit by itself, but at 19.50 it comes to 1,950 million million. The next row's quantity of
    // twenty nines does not fit even before it is multiplied.
    QTest::newRow("desborda el importe") << "100000000000000*" << kAtun << false << "" << 1
                                         << "Error en Cantidad: La cantidad es Incorrecta!!!";
    QTest::newRow("no cabe en un importe") << "99999999999999999999*" << kAtun << false << "" << 1
                                           << "Error en Cantidad: La cantidad es Incorrecta!!!";
    // The limit itself is accepted: 10,000,000 passes and 10,000,001, three rows above, does not.
    QTest::newRow("la maxima") << "10000000*" << kAtun << true << "10000000" << 0 << "";
  }

  void prefijoDeCantidad()
  {
    QFETCH(QString, prefijo);
    QFETCH(QString, articulo);
    QFETCH(bool, agrega);
    QFETCH(QString, cantidad);
    QFETCH(int, sonidos);
    QFETCH(QString, mensaje);
    auto frm = abre();
    const QString texto = prefijo + codigoDe(articulo);
    testenv::Escanea(*frm, texto);

    // Sounds and messages are checked apart because they vary independently: "X*" sounds without a
    // message, and "1.5*" of tuna gives a message without a sound.
    QCOMPARE(sonidos_, sonidos);
    QCOMPARE(testenv::mensajes(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    // A refused entry must leave no trace in memory or in the stored rows, and the typed text must
    // survive whole, prefix included.
    if (!agrega) {
      QCOMPARE(frm->CurrentTicket->Count(), 0);
      QCOMPARE(filas(*frm).size(), 0);
      QCOMPARE(frm->txtCodigo->text(), texto);   // left for the cashier to correct
      return;
    }
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    const TArticuloItem* l = frm->CurrentTicket->Items(0);
    QCOMPARE(l->Clave, claveDe(articulo));
    QCOMPARE(l->Cantidad, dinero(cantidad.toLatin1()));
    // The amount follows from the net price and the quantity. The check below that the price is
    // above zero matters, since a line priced at 0 would satisfy this equation with any quantity.
    QCOMPARE(l->Importe, l->PrecioNeto * l->Cantidad);
    QVERIFY(l->Precio > Currency());
    // The new line takes the focus, so a command such as F7 pressed right after a scan works on
    // it.
    QCOMPARE(frm->CurrentTicket->FocusedItem, l);
    QVERIFY(frm->txtCodigo->text().isEmpty());
    verificaOrden(*frm);
    QCOMPARE(filas(*frm).at(0).precio, l->Precio);
  }

  // A price so high that even an allowed quantity overflows the amount: refused, nothing added;
  // and the same merged into an existing line leaves that line as it was.
  void importeQueDesborda()
  {
    // One unit at 900,000,000,000 still fits an amount. 5,000 of them would be 4,500 million
    // million, past the limit of about 922, although 5,000 is far below the largest quantity
    // allowed; so it is the amount that gets the entry refused.
    ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 900000000000 WHERE clave = :a"),
            {{QStringLiteral("a"), claveDe(kAtun)}});
    // With grouping on, the second scan of tuna is aimed at the existing line. The quantity of 1
    // checked below shows that the merge was not left half done.
    ini(QStringLiteral("Config"), QStringLiteral("Agrupar"), QStringLiteral("S"));
    auto frm = abre();
    testenv::Escanea(*frm, codigoDe(kAtun));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    testenv::Escanea(*frm, QStringLiteral("5000*") + codigoDe(kAtun));
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Error en Cantidad: La cantidad es Incorrecta!!!")});
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(1));
    verificaOrden(*frm);
  }

  // Lines each within the entry limits whose sum the ticket cannot hold: eight lines of
  // 10,000,000 x $10,000,000 and a ninth fit (a total of $900,000,000,000,000.00); the entry
  // that would take the ticket past an amount (a tenth line scanned, merged into a line, a
  // quantity typed with F7, a price typed with F3) is refused with a message, and every line,
  // row and figure stays as it was instead of wrapping to a negative total.
  void ticketQueDesborda_data()
  {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<bool>("agrupar");
    QTest::newRow("decimo renglon") << "escaneo" << false;
    QTest::newRow("agrupado en un renglon") << "escaneo" << true;
    QTest::newRow("cantidad con F7") << "cantidad" << false;
    QTest::newRow("precio con F3") << "precio" << false;
  }

  void ticketQueDesborda()
  {
    QFETCH(QString, entrada);
    QFETCH(bool, agrupar);
    // Both articles cost 10,000,000, so a scan of 10,000,000 units adds 100 million million to the
    // ticket. The nine scans below reach 900 million million, and one more would pass the limit of
    // about 922.
    ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 10000000 WHERE clave IN (:a, :b)"),
            {{QStringLiteral("a"), claveDe(kAtun)}, {QStringLiteral("b"), claveDe(kRefresco)}});
    ini(QStringLiteral("Config"), QStringLiteral("Agrupar"), agrupar ? QStringLiteral("S") : QStringLiteral("N"));
    rezConsts::bTipoPrecioM = true;
    auto frm = abre();
    const QString diezMillones = QStringLiteral("10000000*");
    for (int i = 0; i < 8; ++i)
      testenv::Escanea(*frm, diezMillones + codigoDe(kRefresco));
    testenv::Escanea(*frm, diezMillones + codigoDe(kAtun));
    QCOMPARE(testenv::mensajes(), QStringList());
    // Raw units are ten-thousandths: 9,000,000,000,000,000,000 stands for 900,000,000,000,000.00.
    // The largest raw value a 64-bit integer holds is about 9.22 of the same unit, so a tenth line
    // cannot fit.
    const Currency nueveLineas = Currency::fromRaw(9000000000000000000LL);
    QCOMPARE(frm->rTotal, nueveLineas);
    // Grouped, the eight soda scans become one line of 80,000,000 and the tuna a second. The limit
    // of 10,000,000 is thus on what is typed at once, not on what a line may add up to.
    QCOMPARE(frm->CurrentTicket->Count(), agrupar ? 2 : 9);

    // The line the refused command works on.
    if (entrada == QLatin1String("cantidad"))
      testenv::Escanea(*frm, QStringLiteral("1*") + codigoDe(kAtun));
    else if (entrada == QLatin1String("precio"))
      testenv::Escanea(*frm, diezMillones + codigoDe(kArroz));
    // Still no message: the small line just added for F7 or F3 fits. One tuna adds 10,000,000, and
    // 10,000,000 kilos of rice at 26.00 add 260,000,000, both far from the limit.
    QCOMPARE(testenv::mensajes(), QStringList());
    const Currency total = frm->rTotal;
    QVERIFY(total >= nueveLineas);
    QList<std::pair<Currency, Currency>> lineas;
    // Quantities and prices are copied by value, because the commands change lines in place and a
    // kept pointer would compare a line with itself.
    for (const auto& l : frm->CurrentTicket->List())
      lineas << std::make_pair(l->Cantidad, l->Precio);
    const QList<Fila> antes = filas(*frm);
    const QString totalMostrado = frm->txtTotal->text();
    // From here on the single expected sound can come only from the refused entry.
    sonidos_ = 0;

    if (entrada == QLatin1String("escaneo")) {
      testenv::Escanea(*frm, diezMillones + codigoDe(kAtun));
      QCOMPARE(frm->txtCodigo->text(), diezMillones + codigoDe(kAtun));   // left for the cashier
    } else if (entrada == QLatin1String("cantidad")) {
      // Ten million is an allowed quantity, so the prompt accepts it and the refusal has to come
      // from the ticket's total: the one tuna would grow to 100 million million.
      respondeCantidad(10000000);
      frm->mnuCantidad->trigger();   // F7
    } else {
      // F3 uses the same number dialog as F7, so the same helper answers it. At 10,000,000 a kilo,
      // the 10,000,000 kilos of rice would bring the ticket past the limit.
      respondeCantidad(10000000);
      frm->mnuPrecio->trigger();   // F3
    }
    QCOMPARE(testenv::mensajes(),
             QStringList{QStringLiteral("Error: El importe excede el máximo que el ticket puede registrar.")});
    QCOMPARE(sonidos_, 1);
    QCOMPARE(frm->CurrentTicket->Count(), lineas.size());
    for (int i = 0; i < lineas.size(); ++i) {
      QCOMPARE(frm->CurrentTicket->Items(i)->Cantidad, lineas[i].first);
      QCOMPARE(frm->CurrentTicket->Items(i)->Precio, lineas[i].second);
    }
    const QList<Fila> despues = filas(*frm);
    QCOMPARE(despues.size(), antes.size());
    // The stored rows are compared as well as the lines, since a refusal that undid only the line
    // in memory would bring the wrong figures back when the ticket is read from the store.
    for (int i = 0; i < antes.size(); ++i) {
      QCOMPARE(despues[i].cantidad, antes[i].cantidad);
      QCOMPARE(despues[i].precio, antes[i].precio);
    }
    // Totals are worked out again from the lines, so a line quietly changed by the refused entry
    // would show up here even if the total on screen had been left alone.
    frm->CalculaTotales();
    QCOMPARE(frm->rTotal, total);
    QCOMPARE(frm->txtTotal->text(), totalMostrado);
    // A sum of 1,000 million million wrapped in 64 bits would read -844,674,407,370,955.16.
    // Looking for the leading "900,000," and for no minus sign catches that in all four rows,
    // whose totals differ in the lower digits.
    QVERIFY2(frm->txtTotal->text().contains(QStringLiteral("900,000,")) && !frm->txtTotal->text().contains(QLatin1Char('-')),
             qPrintable(frm->txtTotal->text()));
  }

  // "3*" and a code give a priced line of 3 and its row, with the ticket total.
  void tresPorCodigo()
  {
    auto frm = abre();
    testenv::Escanea(*frm, QStringLiteral("3*") + codigoDe(kAtun));
    // The price and amount are checked against literal figures, 19.50 and 3 x 19.50 = 58.50, so
    // this test would notice a wrong price that prefijoDeCantidad, which compares the line with
    // itself, lets through.
    const TArticuloItem* l = frm->CurrentTicket->Items(0);
    QCOMPARE(l->Precio, dinero("19.50"));
    QCOMPARE(l->Importe, dinero("58.50"));
    QCOMPARE(l->NombreUnidad, QStringLiteral("PIEZA"));
    QCOMPARE(frm->rTotal, dinero("58.50"));
    const QList<Fila> f = filas(*frm);
    QCOMPARE(f.size(), 1);
    QCOMPARE(f[0].cantidad, Currency(3));
    QCOMPARE(f[0].precio, dinero("19.50"));
    QCOMPARE(f[0].unidad, QStringLiteral("PIEZA"));
  }

  // "*code": the box's text is selected for the cashier; nothing is added.
  void asteriscoSinCantidad()
  {
    auto frm = abre();
    const QString texto = QStringLiteral("*") + codigoDe(kAtun);
    testenv::Escanea(*frm, texto);
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    // The whole text is selected, so the next scan replaces it instead of being appended. A
    // missing quantity is thus treated differently from "0*", which counts as one.
    QCOMPARE(frm->txtCodigo->selectedText(), texto);
    QVERIFY(frm->txtCodigo->hasFocus());
  }

  // Quantities are read with "." whatever the machine's locale.
  void cantidadConPuntoEnCualquierIdioma()
  {
    // A default-constructed QLocale is a copy of the current default, so it must be taken before
    // the next line changes it.
    const QLocale antes;
    // German writes decimals with a comma and groups thousands with a point, so a parser that
    // followed the locale would not read "2.75" as two and three quarters.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto frm = abre();
    testenv::Escanea(*frm, QStringLiteral("2.75*") + codigoDe(kArroz));
    // The locale is restored before the checks, because a failing QCOMPARE leaves the function at
    // once and the tests after it would run in German.
    QLocale::setDefault(antes);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, dinero("2.75"));
  }

  // A return takes negative quantities.
  void negativoEnDevolucion()
  {
    // The document type is set before the entry, since that is what allows the minus sign.
    // AgregaArticulo is called directly so that its return value can be checked too.
    auto frm = abre();
    frm->txtComprobante->setText(QStringLiteral("DEVOLUCION"));
    QVERIFY(frm->AgregaArticulo(QStringLiteral("-2*") + codigoDe(kAtun)));
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(-2));
    QCOMPARE(filas(*frm).at(0).cantidad, Currency(-2));
  }

  // --- Scale labels ------------------------------------------------------------------------

  void etiquetaDeBascula_data()
  {
    QTest::addColumn<QString>("peso");
    QTest::addColumn<QString>("cantidad");
    // The five weight digits are thousandths of a kilo: "01250" is 1.250. A weight of zero becomes
    // 1, the same rule as for the prefix "0*".
    QTest::newRow("1.25 kg") << "01250" << "1.25";
    QTest::newRow("peso cero es uno") << "00000" << "1";
  }

  void etiquetaDeBascula()
  {
    QFETCH(QString, peso);
    QFETCH(QString, cantidad);
    // These four settings describe the label: the prefix "20", then four characters of code, then
    // five of weight. They have to agree with the text put together below.
    ini(QStringLiteral("Etiquetadora"), QStringLiteral("BasculaEtiquetadora"), QStringLiteral("1"));
    ini(QStringLiteral("Etiquetadora"), QStringLiteral("InicioCodigoBasculaEtiquetadora"), QStringLiteral("20"));
    ini(QStringLiteral("Etiquetadora"), QStringLiteral("CaracteresCodigoBasculaEtiquetadora"), QStringLiteral("4"));
    ini(QStringLiteral("Etiquetadora"), QStringLiteral("CaracteresPesoBasculaEtiquetadora"), QStringLiteral("5"));
    const QString plu = codigoDe(kArroz);
    // The label takes exactly four characters for the code. If the rice had a code of another
    // length, the weight would be cut at the wrong place and the failure would be hard to read.
    QCOMPARE(plu.size(), 4);
    auto frm = abre();
    // Prefix, four code characters, five weight characters and two more that are not read.
    testenv::Escanea(*frm, QStringLiteral("20") + plu + peso + QStringLiteral("07"));
    QCOMPARE(testenv::mensajes(), QStringList());
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Clave, claveDe(kArroz));
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, dinero(cantidad.toLatin1()));
    // The label state must be off again after the scan, so the next code typed is not taken for a
    // label.
    QVERIFY(!frm->SystemStates.Contains(Ventas::stCodigoEtiquetadora));
    QCOMPARE(filas(*frm).at(0).cantidad, dinero(cantidad.toLatin1()));
  }

  // Twelve characters with the label prefix are a plain code (here, an unknown one).
  void doceCaracteresEsCodigoComun()
  {
    ini(QStringLiteral("Etiquetadora"), QStringLiteral("BasculaEtiquetadora"), QStringLiteral("1"));
    ini(QStringLiteral("Etiquetadora"), QStringLiteral("InicioCodigoBasculaEtiquetadora"), QStringLiteral("20"));
    ini(QStringLiteral("Etiquetadora"), QStringLiteral("CaracteresCodigoBasculaEtiquetadora"), QStringLiteral("4"));
    ini(QStringLiteral("Etiquetadora"), QStringLiteral("CaracteresPesoBasculaEtiquetadora"), QStringLiteral("5"));
    auto frm = abre();
    // Prefix, code and six digits make 2 + 4 + 6 = 12 characters, one short of the 13 used in
    // etiquetaDeBascula, so the whole text is looked up as a code. The question opens inside the
    // scan, hence the answer queued beforehand.
    DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::Escanea(*frm, QStringLiteral("20") + codigoDe(kArroz) + QStringLiteral("012500"));
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Cancelar: El artículo no existe, desea darlo de alta?")});
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QVERIFY(frm->txtCodigo->text().isEmpty());
  }

  // --- Loyalty cards -----------------------------------------------------------------------

  void tarjetaDeLealtad()
  {
    tarjetas99();
    // The card is also a customer's credential.
    ejecuta(QStringLiteral("UPDATE clientes SET credencial = '99150', vencimcreden = CURRENT_DATE + 30 "
                           "WHERE nombre = 'JOSE LUIS HERNANDEZ ROBLES'"));
    // The customer's key is read from the database, so the test does not depend on the demo's
    // numbering.
    const int cliente = valor(QStringLiteral("SELECT clave FROM clientes WHERE credencial = '99150'")).toInt();
    auto frm = abre();
    QVERIFY(frm->EsTarjetaCliente(QStringLiteral("99150")));
    QVERIFY(!frm->EsTarjetaCliente(QStringLiteral("99250")));
    QVERIFY(!frm->EsTarjetaCliente(QStringLiteral("98150")));

    // An article goes first because card and customer are kept on the line rows; with an empty
    // ticket there would be no row in which to check them.
    testenv::Escanea(*frm, codigoDe(kAtun));
    testenv::Escanea(*frm, QStringLiteral("99150"));
    QCOMPARE(frm->CurrentTicket->Count(), 1);   // a card adds no line
    QCOMPARE(frm->CurrentTicket->IDCard, QStringLiteral("99150"));
    // CveIDCard is the key of the card's row in puntos, not the number on the card. Above zero
    // means that the scan found or created that row.
    const int cve = frm->CurrentTicket->CveIDCard;
    QVERIFY(cve > 0);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM puntos WHERE idcard = '99150'")).toInt(), 1);
    QCOMPARE(frm->CurrentTicket->Cliente, cliente);
    QVERIFY(frm->txtCardID->isVisible());
    QCOMPARE(frm->txtCardID->text(), QStringLiteral("99150"));
    QVERIFY(frm->txtCodigo->text().isEmpty());
    // The stored row carries the card and the customer.
    QCOMPARE(valor(QStringLiteral("SELECT cvecard FROM ventasareas WHERE ticket = ") +
                   QString::number(frm->CurrentTicket->Ticket))
                 .toInt(),
             cve);
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ventasareas WHERE ticket = ") +
                   QString::number(frm->CurrentTicket->Ticket))
                 .toInt(),
             cliente);

    // Scanned again: the same card row.
    testenv::Escanea(*frm, QStringLiteral("99150"));
    // The second scan must find the existing row, so both the number of rows and the key stay the
    // same.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM puntos WHERE idcard = '99150'")).toInt(), 1);
    QCOMPARE(frm->CurrentTicket->CveIDCard, cve);

    // Out of the range: looked up as an article.
    DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::Escanea(*frm, QStringLiteral("99250"));
    QCOMPARE(DialogTester::last().text, QStringLiteral("El artículo no existe, desea darlo de alta?"));
    // The code out of range must not leave a puntos row behind, even though it starts with the
    // card prefix.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM puntos WHERE idcard = '99250'")).toInt(), 0);
  }

  // A card without a customer is still kept by the stored rows.
  void tarjetaSinCliente()
  {
    tarjetas99();
    auto frm = abre();
    testenv::Escanea(*frm, codigoDe(kAtun));
    testenv::Escanea(*frm, QStringLiteral("99101"));
    // No customer has 99101 as a credential, so the customer stays 0 while the card's key is
    // stored all the same.
    QCOMPARE(frm->CurrentTicket->Cliente, 0);
    QVERIFY(frm->CurrentTicket->CveIDCard > 0);
    QCOMPARE(valor(QStringLiteral("SELECT cvecard FROM ventasareas WHERE ticket = ") +
                   QString::number(frm->CurrentTicket->Ticket))
                 .toInt(),
             frm->CurrentTicket->CveIDCard);
  }

  // A new card read at two registers at once gets one puntos row: this register waits for the
  // other's and takes the row it created, so the card's points never split over two rows.
  void tarjetaNuevaEnDosCajas()
  {
    tarjetas99();
    auto frm = abre();
    // The flag is atomic because both threads touch it. The plain variables error and suya are
    // written by the other thread and read here after join, which orders the two accesses.
    std::atomic<bool> listo{false};
    QString error;
    int suya = 0;
    std::thread otra([&] {
      try {
        // The second register needs a connection of its own: a row inserted and not yet committed
        // on it stays apart from the screen's connection.
        auto cn = folder_->connect();
        db::TTransaccion tr(*cn);
        // The catalogue lock is taken before the insert and held until the commit, so the screen's
        // own reading of the card has to wait for it.
        ReglasCatalogo::BloqueaCatalogo(*cn);
        db::TSql ins(*cn, QStringLiteral("INSERT INTO puntos (puntos, idcard) VALUES (0, '99177') RETURNING clave"));
        ins.Ejecuta();
        suya = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
        listo = true;
        // Keeps the lock for 0.7 seconds after the flag goes up, which gives the main thread time
        // to start its scan while the row is still uncommitted. Without the pause the commit could
        // come first and there would be nothing to wait for.
        QThread::msleep(700);   // this register reads the card meanwhile
        tr.Commit();
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        // The flag is raised on failure too, so the main thread goes on to report the error text
        // instead of waiting for its timeout.
        listo = true;
      }
    });
    // The scan must not start before the other register holds the lock and has inserted its row;
    // otherwise this register could create the card first.
    QTRY_VERIFY(listo.load());
    testenv::Escanea(*frm, QStringLiteral("99177"));
    otra.join();
    QCOMPARE(error, QString());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM puntos WHERE idcard = '99177'")).toInt(), 1);
    // The key taken by the ticket must be the one the other register got from RETURNING, which
    // shows that its row was reused.
    QCOMPARE(frm->CurrentTicket->CveIDCard, suya);
    QCOMPARE(testenv::mensajes(), QStringList{});
  }

  // A card that cannot be read (the engine refuses its row, or the catalogue's lock is held
  // past its wait) is told and leaves the ticket with the card it had, on screen and in its
  // stored rows: the sale then credits that card, and never makes a second row of the card
  // that was not read (the other register that created it meanwhile holds its only row).
  void tarjetaQueNoSeLee()
  {
    tarjetas99();
    auto frm = abre();
    testenv::Escanea(*frm, codigoDe(kAtun));
    testenv::Escanea(*frm, QStringLiteral("99101"));
    const int cve = frm->CurrentTicket->CveIDCard;
    QVERIFY(cve > 0);
    // Inside this test the name filas is this query text and hides the helper function of the same
    // name.
    const QString filas = QStringLiteral("SELECT cvecard FROM ventasareas WHERE ticket = ") +
                          QString::number(frm->CurrentTicket->Ticket);

    // The exception has to exist before the trigger that raises it. The trigger refuses 99102
    // alone, so other cards can still be stored while it is in place.
    base().ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_PRUEBA_TARJETA 'tarjeta rechazada'"));
    base().ExecuteDirect(QStringLiteral("CREATE TRIGGER T_PRUEBA_TARJETA FOR puntos BEFORE INSERT AS BEGIN "
                                        "IF (NEW.idcard = '99102') THEN EXCEPTION E_PRUEBA_TARJETA; END"));
    testenv::Escanea(*frm, QStringLiteral("99102"));
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("tarjeta rechazada")));
    // The key, the number, the box on screen and the stored row are checked one by one, since a
    // failure halfway could leave some of them on the new card and others on the old.
    QCOMPARE(frm->CurrentTicket->CveIDCard, cve);
    QCOMPARE(frm->CurrentTicket->IDCard, QStringLiteral("99101"));
    QCOMPARE(frm->txtCardID->text(), QStringLiteral("99101"));
    QVERIFY(frm->txtCardID->isVisible());
    QCOMPARE(valor(filas).toInt(), cve);

    // The other register's row of the card this one could not read.
    base().ExecuteDirect(QStringLiteral("DROP TRIGGER T_PRUEBA_TARJETA"));
    // The trigger has to be dropped first, or it would refuse this row as well.
    ejecuta(QStringLiteral("INSERT INTO puntos (puntos, idcard) VALUES (0, '99102')"));
    // Taken before paying, since a paid ticket leaves the screen and its total with it.
    const Currency total = frm->rTotal;
    testenv::CobraEnEfectivo(*frm);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM puntos WHERE idcard = '99102'")).toInt(), 1);
    // Card 99101 was new in this test, so its points come from this sale alone and equal the
    // amount paid: one tuna at 19.50 gives 19.50 points.
    QCOMPARE(valor(QStringLiteral("SELECT puntos FROM puntos WHERE clave = :c"), {{QStringLiteral("c"), cve}})
                 .value<Currency>(),
             total);
  }

  // --- Units sold by their own code ----------------------------------------------------------

  void codigoDeEquivalencia()
  {
    const int clave = claveDe(kRefresco);
    const QVariantMap p{{QStringLiteral("a"), clave}};
    // Code, unit and price come from the demo's own tables instead of being written here. The code
    // and the unit are read by separate queries and must describe the same equivalence.
    const QString codigo = valor(QStringLiteral("SELECT FIRST 1 codigo FROM equivalencias WHERE articulo = :a"), p)
                               .toString()
                               .trimmed();
    const int unidad =
        valor(QStringLiteral("SELECT FIRST 1 unidad_equi FROM equivalencias WHERE articulo = :a"), p).toInt();
    const Currency precio =
        valor(QStringLiteral("SELECT precio FROM precios WHERE articulo = :a AND unidad = :u"),
              {{QStringLiteral("a"), clave}, {QStringLiteral("u"), unidad}})
            .value<Currency>();
    QVERIFY(!codigo.isEmpty());
    auto frm = abre();
    testenv::Escanea(*frm, codigo);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    const TArticuloItem* l = frm->CurrentTicket->Items(0);
    QCOMPARE(l->Clave, clave);
    QCOMPARE(l->ClaveUnidad, unidad);
    QVERIFY(l->IsEquivalencia);
    // The line keeps two codes: CodigoEq is the one scanned, and Codigo remains the article's main
    // code.
    QCOMPARE(l->CodigoEq, codigo);
    QCOMPARE(l->Codigo, codigoDe(kRefresco));
    QCOMPARE(l->NombreUnidad, QStringLiteral("PAQUETE"));
    QCOMPARE(l->NombreUnidadBase, QStringLiteral("PIEZA"));
    QCOMPARE(l->Precio, precio);
    // At least two units: the piece and the pack.
    QVERIFY(l->EqManager().Count() >= 2);
    QCOMPARE(filas(*frm).at(0).unidad, QStringLiteral("PAQUETE"));
  }

  // A pack whose unit has no price of its own is charged the pieces it holds at the piece's
  // price: scanned by its code, or priced again by a change of the ticket's level, 6 sodas
  // never go for the price of one.
  void equivalenciaSinPrecio_data()
  {
    QTest::addColumn<QString>("como");
    QTest::newRow("escaneo") << "escaneo";
    QTest::newRow("nivel del ticket") << "nivel";
  }
  void equivalenciaSinPrecio()
  {
    QFETCH(QString, como);
    const int clave = claveDe(kRefresco);
    const QVariantMap p{{QStringLiteral("a"), clave}};
    const QString codigo = valor(QStringLiteral("SELECT FIRST 1 codigo FROM equivalencias WHERE articulo = :a"), p)
                               .toString()
                               .trimmed();
    const QVariantMap pu{{QStringLiteral("a"), clave},
                         {QStringLiteral("u"), valor(QStringLiteral("SELECT FIRST 1 unidad_equi FROM equivalencias "
                                                                    "WHERE articulo = :a"),
                                                     p)}};
    const Currency piezas =
        valor(QStringLiteral("SELECT cantidad_base FROM equivalencias WHERE articulo = :a AND unidad_equi = :u"), pu)
            .value<Currency>();
    const Currency pieza = valor(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :a"), p).value<Currency>();
    // Guards the test's own data. With one piece to the pack, or a piece priced at 0, the pack and
    // the piece would cost the same and the checks below would prove nothing.
    QVERIFY(piezas > Currency(1) && pieza > Currency());
    const Currency paquete = (pieza * piezas).roundTo(2);
    // Switches price level 2 on, so that the second row can pick it from the price list further
    // down.
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
    if (como == QLatin1String("escaneo"))
      ejecuta(QStringLiteral("DELETE FROM precios WHERE articulo = :a AND unidad = :u"), pu);
    auto frm = abre();
    testenv::Escanea(*frm, codigo);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    TArticuloItem* l = frm->CurrentTicket->Items(0);
    if (como == QLatin1String("nivel")) {
      // Here the price goes away after the scan: the line is added with the pack's own price, and
      // the change of level then has to price it without one.
      ejecuta(QStringLiteral("DELETE FROM precios WHERE articulo = :a AND unidad = :u"), pu);
      const int i = frm->cmbPrecio->findData(2);
      QVERIFY(i >= 0);
      frm->cmbPrecio->setCurrentIndex(i);
      // Qt does not emit activated for an index set by code, only for a choice by the user, so the
      // signal is sent by hand to make the screen react.
      emit frm->cmbPrecio->activated(i);
    }
    QVERIFY(l->IsEquivalencia);
    // The original price is checked too, so the pack's price is the line's base price and not a
    // correction applied later.
    QCOMPARE(l->PrecioOriginal, paquete);
    QCOMPARE(l->Importe, paquete);
    QCOMPARE(frm->rTotal, paquete);
    QCOMPARE(filas(*frm).at(0).precio, paquete);
  }

  // --- Unknown codes -----------------------------------------------------------------------

  void codigoDesconocidoCancelado()
  {
    auto frm = abre();
    DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::Escanea(*frm, QStringLiteral("ZZ9999"));
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Cancelar: El artículo no existe, desea darlo de alta?")});
    QCOMPARE(sonidos_, 1);
    // The box is emptied because the cashier has already dealt with the code by cancelling; a
    // refused quantity, by contrast, leaves its text to be corrected.
    QVERIFY(frm->txtCodigo->text().isEmpty());
    QCOMPARE(frm->CurrentTicket->Count(), 0);
  }

  // Created in the article window, the article is added without another Enter.
  void codigoDesconocidoCreado()
  {
    auto frm = abre();
    // Two answers in the order they are needed: first the question whether to create the article,
    // then the article window itself.
    DialogTester::queueAnswer(ui::IDOK);
    DialogTester::queueModal([](QDialog& d) {
      auto& art = static_cast<Articulos::TfrmArticulos&>(d);
      art.activateWindow();
      // Typed keys and focus need an active window, so the handler waits for it. The result is
      // deliberately not checked: the handler goes on either way.
      [[maybe_unused]] const bool activa = QTest::qWaitForWindowActive(&art);
      // The window receives the bare code, with the "2*" already taken off.
      QCOMPARE(art.txtCodigo->text(), QStringLiteral("777001"));
      art.txtDescripCorta->setFocus();
      QTest::keyClicks(art.txtDescripCorta, QStringLiteral("CHICLE SUELTO"));
      art.txtDescripLarga->setFocus();
      QTest::keyClicks(art.txtDescripLarga, QStringLiteral("CHICLE SUELTO"));
      art.pgeOpciones->setCurrentWidget(art.tabPrecios);
      art.txtPrecioPublico->setFocus();
      // Selecting the text first makes the typed price replace what the field shows instead of
      // being added to it.
      art.txtPrecioPublico->selectAll();
      QTest::keyClicks(art.txtPrecioPublico, QStringLiteral("1.5"));
      art.btnGuardar->click();
    });
    testenv::Escanea(*frm, QStringLiteral("2*777001"));
    // Nothing left in the queue means the article window really opened and used its handler.
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    const TArticuloItem* l = frm->CurrentTicket->Items(0);
    QCOMPARE(l->Articulo, QStringLiteral("CHICLE SUELTO"));
    // The quantity typed before the article existed has to survive the detour through the article
    // window.
    QCOMPARE(l->Cantidad, Currency(2));
    QCOMPARE(l->Precio, dinero("1.50"));
    QVERIFY(frm->txtCodigo->text().isEmpty());
    QCOMPARE(filas(*frm).size(), 1);
    QVERIFY(!frm->SystemStates.Contains(Ventas::stFindingCode));
  }

  // A code longer than the code columns (2D and GS1 scans) is an unknown code, never an error
  // of the engine; a code as long as the column is found.
  void codigoLargo_data()
  {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("guardado");   // stored as a code of the article first
    QTest::addColumn<bool>("encontrado");
    // Twenty characters is the longest code stored here. The row below has the same length but no
    // stored code, which separates "too long" from "not found".
    QTest::newRow("20 guardado") << QString(20, QLatin1Char('7')) << true << true;
    QTest::newRow("20 desconocido") << QString(20, QLatin1Char('8')) << false << false;
    QTest::newRow("21") << QString(21, QLatin1Char('7')) << false << false;
    QTest::newRow("40") << QString(40, QLatin1Char('7')) << false << false;
    QTest::newRow("GS1") << QStringLiteral("]d201075010000000171725123110LOTE4521") << false << false;
    // The prefix is taken off before the length counts: what remains after "2*" is 28 characters,
    // still too long to be stored.
    QTest::newRow("GS1 con prefijo de cantidad") << QStringLiteral("2*(01)07501000000017(17)251231") << false << false;
    // Five letters and sixteen digits make 21 characters, but 22 bytes in UTF-8, because the
    // accented letter takes two.
    QTest::newRow("21 acentuado") << QStringLiteral("ÁRBOL") + QString(16, QLatin1Char('7')) << false << false;
  }

  void codigoLargo()
  {
    QFETCH(QString, codigo);
    QFETCH(bool, guardado);
    QFETCH(bool, encontrado);
    if (guardado)
      ejecuta(QStringLiteral("INSERT INTO codigos (articulo, codigo) VALUES (:a, :c)"),
              {{QStringLiteral("a"), claveDe(kAtun)}, {QStringLiteral("c"), codigo}});
    auto frm = abre();
    // The answer is queued only where the question is expected; in the other case the empty
    // message list shows that nothing was asked.
    if (!encontrado)
      DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::Escanea(*frm, codigo);
    if (encontrado) {
      QCOMPARE(testenv::mensajes(), QStringList());
      QCOMPARE(frm->CurrentTicket->Count(), 1);
      QCOMPARE(frm->CurrentTicket->Items(0)->Clave, claveDe(kAtun));
      return;
    }
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Cancelar: El artículo no existe, desea darlo de alta?")});
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QCOMPARE(filas(*frm).size(), 0);
    QVERIFY(!frm->SystemStates.Contains(Ventas::stFindingCode));
  }

  // With loyalty cards and top-ups on, a long code is neither a card nor a top-up product.
  void codigoLargoConTarjetasYRecargas()
  {
    ini(QStringLiteral("Extra"), QStringLiteral("PuntosPromocion"), QStringLiteral("1"));
    // The prefix of 48 nines followed by 150 passes both the prefix rule and the range 100 to 199,
    // so only its length of 51 characters keeps it from being a card.
    ini(QStringLiteral("Extra"), QStringLiteral("IDCard"), QString(48, QLatin1Char('9')));
    ini(QStringLiteral("Extra"), QStringLiteral("From1"), QStringLiteral("100"));
    ini(QStringLiteral("Extra"), QStringLiteral("To1"), QStringLiteral("199"));
    rezConsts::bIsRecargasEnabled = true;
    // Counted before the scan, because the demo may already hold cards; what matters is that the
    // number does not change.
    const int tarjetas = valor(QStringLiteral("SELECT COUNT(*) FROM puntos")).toInt();
    auto frm = abre();
    DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::Escanea(*frm, QString(48, QLatin1Char('9')) + QStringLiteral("150"));
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Cancelar: El artículo no existe, desea darlo de alta?")});
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM puntos")).toInt(), tarjetas);
    QCOMPARE(frm->CurrentTicket->Count(), 0);
  }

  void noSeEncuentran_data()
  {
    QTest::addColumn<QString>("cambio");
    // In these three rows the code itself still exists and the article is ruled out by another
    // condition, yet the cashier gets the same question as for an unknown code.
    QTest::newRow("inactivo") << "UPDATE articulos SET estatus = 'I' WHERE clave = :a";
    QTest::newRow("gasto (tipo 4)") << "UPDATE articulos SET tipo = 4 WHERE clave = :a";
    QTest::newRow("sin existencia en el almacen") << "DELETE FROM almacen_existencia WHERE cvearticulo = :a";
  }

  void noSeEncuentran()
  {
    QFETCH(QString, cambio);
    ejecuta(cambio, {{QStringLiteral("a"), claveDe(kAtun)}});
    auto frm = abre();
    DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::Escanea(*frm, codigoDe(kAtun));
    QCOMPARE(DialogTester::last().text, QStringLiteral("El artículo no existe, desea darlo de alta?"));
    QCOMPARE(frm->CurrentTicket->Count(), 0);
  }

  // --- Merging -----------------------------------------------------------------------------

  void agrupar_data()
  {
    QTest::addColumn<QString>("primero");
    QTest::addColumn<QString>("segundo");
    QTest::addColumn<int>("renglones");
    QTest::newRow("normal dos veces") << "normal" << "normal" << 1;
    // Bulk articles stay on separate lines even with grouping on, one line for each weighing.
    QTest::newRow("granel dos veces") << "granel" << "granel" << 2;
    QTest::newRow("otra unidad") << "normal" << "paquete" << 2;
  }

  void agrupar()
  {
    QFETCH(QString, primero);
    QFETCH(QString, segundo);
    QFETCH(int, renglones);
    ini(QStringLiteral("Config"), QStringLiteral("Agrupar"), QStringLiteral("S"));
    const QString paquete = valor(QStringLiteral("SELECT FIRST 1 codigo FROM equivalencias WHERE articulo = :a"),
                                  {{QStringLiteral("a"), claveDe(kRefresco)}})
                                .toString()
                                .trimmed();
    // The rows hold plain names instead of codes because the data function runs before the
    // database is open; this table turns them into codes once it is.
    const QHash<QString, QString> codigos{
        {QStringLiteral("normal"), codigoDe(kRefresco)}, {QStringLiteral("granel"), codigoDe(kArroz)},
        {QStringLiteral("paquete"), paquete}};
    auto frm = abre();
    testenv::Escanea(*frm, codigos.value(primero));
    testenv::Escanea(*frm, codigos.value(segundo));
    QCOMPARE(frm->CurrentTicket->Count(), renglones);
    if (renglones == 1) {
      QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(2));
      QVERIFY(frm->txtCodigo->text().isEmpty());
    }
    verificaOrden(*frm);
  }

  // --- Price level ---------------------------------------------------------------------------

  // At a level where the article has no price (0), the scan is refused with the message that
  // choosing that level gives, never added at 0.00; with a price, the level's price prices it.
  void nivelSinPrecio_data()
  {
    QTest::addColumn<int>("nivel");
    QTest::addColumn<QString>("precio");
    QTest::newRow("nivel 3 sin precio") << 3 << "0";
    QTest::newRow("nivel 1 sin precio") << 1 << "0";
    QTest::newRow("nivel 3 con precio") << 3 << "17.25";
  }

  void nivelSinPrecio()
  {
    QFETCH(int, nivel);
    QFETCH(QString, precio);
    const Currency p = dinero(precio.toLatin1());
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio3Active"), QStringLiteral("1"));
    // The level goes into the column name, precio1 or precio3, through arg, as a column cannot be
    // a bound parameter. The price and the article are bound.
    ejecuta(QStringLiteral("UPDATE articulos SET precio%1 = :p WHERE clave = :a").arg(nivel),
            {{QStringLiteral("p"), QVariant::fromValue(p)}, {QStringLiteral("a"), claveDe(kAtun)}});
    auto frm = abre();
    frm->cmbPrecio->setCurrentIndex(nivel - 1);
    emit frm->cmbPrecio->activated(nivel - 1);
    // Confirms that list position nivel - 1 really is the level meant before anything is concluded
    // from the scan.
    QCOMPARE(frm->NivelSeleccionado(), nivel);
    // Drops any message that choosing the level produced, so the list checked below belongs to the
    // scan.
    DialogTester::clear();
    const QString texto = QStringLiteral("2*") + codigoDe(kAtun);
    testenv::Escanea(*frm, texto);
    if (p.isZero()) {
      QCOMPARE(testenv::mensajes(),
               QStringList{QStringLiteral("Tipo de Precio: El artículo no tiene precio en el nivel seleccionado.")});
      QCOMPARE(frm->CurrentTicket->Count(), 0);
      QCOMPARE(filas(*frm).size(), 0);
      QCOMPARE(frm->txtCodigo->text(), texto);
      QVERIFY(!frm->SystemStates.Contains(Ventas::stFindingCode));
      return;
    }
    QCOMPARE(testenv::mensajes(), QStringList());
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Precio, p);
    // With the prefix "2*" and a price of 17.25 the amount is 34.50.
    QCOMPARE(frm->CurrentTicket->Items(0)->Importe, p * 2);
    QCOMPARE(filas(*frm).at(0).precio, p);
  }

  // --- Not-stocked lines ---------------------------------------------------------------------

  // The delivery-service line is priced at the card commission of the ticket total, and the
  // cashier confirms that amount.
  void servicioDeEntrega()
  {
    rezConsts::sCodigoServicioEntrega = QStringLiteral("9101");
    rezConsts::cComisionTarjeta = Currency(3);
    // An article whose price divides 200.00.
    const QString codigo =
        valor(QStringLiteral("SELECT FIRST 1 o.codigo FROM articulos a JOIN codigos o ON o.articulo = a.clave "
                             "WHERE a.tipo = 3 AND a.precio1 IN (20, 25, 40, 50) ORDER BY a.clave"))
            .toString()
            .trimmed();
    QVERIFY(!codigo.isEmpty());
    const Currency precio =
        valor(QStringLiteral("SELECT a.precio1 FROM articulos a JOIN codigos o ON o.articulo = a.clave WHERE o.codigo = :c"),
              {{QStringLiteral("c"), codigo}})
            .value<Currency>();
    auto frm = abre();
    // The quantity is worked out to make exactly 200.00: an article at 25 is typed as "8*" and its
    // code. The four prices allowed in the query divide 200 evenly, so the number has no decimals.
    testenv::Escanea(*frm, QString::number((Currency(200) / precio).toDouble()) + QStringLiteral("*") + codigo);
    QCOMPARE(frm->rTotal, Currency(200));

    double inicial = 0;
    QString titulo;
    // respondeCantidad would overwrite the offered amount, and here the point is to accept it
    // untouched, so the test queues its own handler.
    DialogTester::queueModalResult([&](QDialog& d) {
      auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
      inicial = dlg.rCantidad;
      titulo = dlg.sTitulo;
      return int(QDialog::Accepted);   // confirmed as offered
    });
    testenv::Escanea(*frm, QStringLiteral("9101"));
    QCOMPARE(titulo, QStringLiteral("Importe"));
    // Three per cent of 200.00 is 6.00. The commission is taken on the total before this line is
    // added, and so the ticket ends at 206.00.
    QCOMPARE(inicial, 6.0);
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    const TArticuloItem* s = frm->CurrentTicket->Items(1);
    QCOMPARE(s->Precio, dinero("6.00"));
    QCOMPARE(filas(*frm).at(1).precio, dinero("6.00"));
    QCOMPARE(frm->rTotal, dinero("206.00"));
  }

  // Any other not-stocked line asks its amount; the amount typed stays the line's price.
  void importeDeNoInventariable()
  {
    auto frm = abre();
    double inicial = 0;
    respondeCantidad(12.5, true, &inicial);
    testenv::Escanea(*frm, QStringLiteral("9101"));
    // The prompt offers 1 and the number typed becomes the price of the line, not its quantity.
    // The original price has to take it too, or a later pricing could bring the old one back.
    QCOMPARE(inicial, 1.0);
    const TArticuloItem* l = frm->CurrentTicket->Items(0);
    QCOMPARE(l->Precio, dinero("12.50"));
    QCOMPARE(l->PrecioOriginal, dinero("12.50"));
    QCOMPARE(l->Importe, dinero("12.50"));
    QCOMPARE(filas(*frm).at(0).precio, dinero("12.50"));
    // A later re-pricing keeps it.
    frm->CalculaTotales();
    QCOMPARE(l->Precio, dinero("12.50"));
  }

  // --- Quantity command (F7) -----------------------------------------------------------------

  void cantidadF7_data()
  {
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<bool>("devolucion");
    QTest::addColumn<bool>("bascula");
    QTest::addColumn<bool>("acepta");
    QTest::addColumn<double>("nueva");
    QTest::addColumn<QString>("queda");
    QTest::addColumn<bool>("pregunta");
    QTest::newRow("aceptada") << kAtun << false << false << true << 5.0 << "5" << true;
    QTest::newRow("cancelada") << kAtun << false << false << false << 5.0 << "3" << true;
    QTest::newRow("cero rechazado") << kAtun << false << false << true << 0.0 << "3" << true;
    // Zero is accepted on a return and refused on a sale, where the line keeps its 3.
    QTest::newRow("cero en devolucion") << kAtun << true << false << true << 0.0 << "0" << true;
    QTest::newRow("granel con decimales") << kArroz << false << false << true << 0.75 << "0.75" << true;
    // With a scale connected the command does not ask for a bulk article's quantity, so the queued
    // answer stays unused and the line keeps its 3.
    QTest::newRow("granel con bascula") << kArroz << false << true << true << 5.0 << "3" << false;
  }

  void cantidadF7()
  {
    QFETCH(QString, articulo);
    QFETCH(bool, devolucion);
    QFETCH(bool, bascula);
    QFETCH(bool, acepta);
    QFETCH(double, nueva);
    QFETCH(QString, queda);
    QFETCH(bool, pregunta);
    auto frm = abre();
    testenv::Escanea(*frm, QStringLiteral("3*") + codigoDe(articulo));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    if (devolucion)
      frm->txtComprobante->setText(QStringLiteral("DEVOLUCION"));
    // Set after the scan, so that the scale affects the F7 command and not the way the line was
    // added.
    rezConsts::bBascula = bascula;
    DialogTester::clear();
    respondeCantidad(nueva, acepta);
    frm->mnuCantidad->trigger();   // F7
    // One modal left over means the prompt never opened. The clear below then removes that unused
    // answer.
    QCOMPARE(DialogTester::pendingModals(), pregunta ? 0 : 1);
    DialogTester::clear();
    const TArticuloItem* l = frm->CurrentTicket->Items(0);
    QCOMPARE(l->Cantidad, dinero(queda.toLatin1()));
    QCOMPARE(l->Importe, l->PrecioNeto * l->Cantidad);
    QCOMPARE(filas(*frm).at(0).cantidad, dinero(queda.toLatin1()));
  }

  // --- Stock may not go negative -------------------------------------------------------------

  void sinExistenciaSeRetira()
  {
    ejecuta(QStringLiteral("UPDATE config SET cantidadnegativa = 'N'"));
    ini(QStringLiteral("Config"), QStringLiteral("MsgBajoInventario"), QStringLiteral("S"));
    ini(QStringLiteral("Config"), QStringLiteral("Agrupar"), QStringLiteral("S"));
    // Every article gets ample stock and a minimum of 0 first, so that the tuna, cut to 2
    // afterwards, is the one article that can raise a stock message.
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = 100, minimo = 0"));
    ejecuta(QStringLiteral("UPDATE articulos SET minimo = 0"));
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = 2 WHERE cvearticulo = :a"),
            {{QStringLiteral("a"), claveDe(kAtun)}});
    auto frm = abre();
    testenv::Escanea(*frm, codigoDe(kRefresco));
    testenv::Escanea(*frm, codigoDe(kArroz));
    testenv::Escanea(*frm, QStringLiteral("5*") + codigoDe(kAtun));
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Información: Artículo sin disponibilidad en el almacén")});
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    // The flag that asks for a line's removal must be down again, or it could act on the next line
    // scanned.
    QVERIFY(!frm->Motor->bEliminaArtSinExistencia);
    verificaOrden(*frm);
    // The refused line was the last one, so the focus goes to the rice, now the last line.
    QCOMPARE(frm->CurrentTicket->FocusedItem, frm->CurrentTicket->Items(1));

    // The next lines take the next places, in memory and in the store.
    DialogTester::clear();
    // One tuna fits within the stock of 2 and takes place 2, the place the refused line would have
    // had, with no gap in the order.
    testenv::Escanea(*frm, codigoDe(kAtun));
    QCOMPARE(testenv::mensajes(), QStringList());
    QCOMPARE(frm->CurrentTicket->Count(), 3);
    verificaOrden(*frm);

    // A repeated scan beyond the stock is refused; the line keeps its quantity.
    testenv::Escanea(*frm, QStringLiteral("4*") + codigoDe(kAtun));
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Información: Artículo sin disponibilidad en el almacén")});
    QCOMPARE(frm->CurrentTicket->Count(), 3);
    // The four scanned would merge with the one already there into 5, beyond the 2 in stock, so
    // the merge is refused and the line stays at 1.
    QCOMPARE(frm->CurrentTicket->Items(2)->Cantidad, Currency(1));
    verificaOrden(*frm);

    // So is a quantity typed with F7.
    DialogTester::clear();
    // The quantity command works on the focused line, so the tuna is chosen explicitly.
    frm->CurrentTicket->FocusedItem = frm->CurrentTicket->Items(2);
    respondeCantidad(9);
    frm->mnuCantidadClick();
    QCOMPARE(frm->CurrentTicket->Items(2)->Cantidad, Currency(1));
    QVERIFY(!frm->Motor->bEliminaArtSinExistencia);
    verificaOrden(*frm);

    // So is a unit that holds more than the stock: a soda sold as the pack of 6 with 5 left;
    // the line keeps its unit and price.
    DialogTester::clear();
    const QVariantMap refresco{{QStringLiteral("a"), claveDe(kRefresco)}};
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = 5 WHERE cvearticulo = :a"), refresco);
    const int paquete =
        valor(QStringLiteral("SELECT FIRST 1 unidad_equi FROM equivalencias WHERE articulo = :a"), refresco).toInt();
    TArticuloItem* l = frm->CurrentTicket->Items(0);
    const int pieza = l->ClaveUnidad;
    const Currency importe = l->Importe;
    frm->CurrentTicket->FocusedItem = l;
    // The line holds one soda. As a pack it would need six pieces, and five are left, so the
    // change of unit is refused although the quantity stays 1.
    frm->CambiaUnidad(paquete);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Información: Artículo sin disponibilidad en el almacén")});
    QCOMPARE(l->ClaveUnidad, pieza);
    QVERIFY(!l->IsEquivalencia);
    QCOMPARE(l->Importe, importe);
    QCOMPARE(filas(*frm).at(0).unidad, QStringLiteral("PIEZA"));
    QVERIFY(!frm->Motor->bEliminaArtSinExistencia);
    verificaOrden(*frm);
  }

  // With the quantity asked after every scan ([Config] Cantidad), the line is checked against
  // the stock once, for the quantity the prompt leaves it with, however the prompt ends
  // (answered or cancelled): a line beyond the stock leaves the ticket, as "5*code" would.
  void cantidadAlEscanearSinExistencia_data()
  {
    const QString sin = QStringLiteral("Información: Artículo sin disponibilidad en el almacén");
    const QString minimo = QStringLiteral("Información: El artículo alcanzó la disponibilidad mínima del almacén");
    QTest::addColumn<int>("existencia");
    QTest::addColumn<bool>("acepta");
    QTest::addColumn<double>("cantidad");
    QTest::addColumn<int>("queda");   // the line's quantity; 0: the line was refused
    QTest::addColumn<QStringList>("avisos");
    // A cancelled prompt leaves the scanned quantity of 1, which is already more than a stock of
    // 0, so cancelling does not get the line past the check.
    QTest::newRow("sin existencia, cancelada") << 0 << false << 0.0 << 0 << QStringList{sin};
    QTest::newRow("sin existencia, mayor") << 0 << true << 5.0 << 0 << QStringList{sin};
    QTest::newRow("sin existencia, la misma") << 0 << true << 1.0 << 0 << QStringList{sin};
    // One of two leaves one in stock, above the minimum of 0, so there is no message at all.
    QTest::newRow("dos, cancelada") << 2 << false << 0.0 << 1 << QStringList();
    QTest::newRow("dos, mayor") << 2 << true << 5.0 << 0 << QStringList{sin};
    // Taking both brings the stock down to its minimum of 0: the cashier is told, but the line
    // stays.
    QTest::newRow("dos, exacta") << 2 << true << 2.0 << 2 << QStringList{minimo};
  }

  void cantidadAlEscanearSinExistencia()
  {
    QFETCH(int, existencia);
    QFETCH(bool, acepta);
    QFETCH(double, cantidad);
    QFETCH(int, queda);
    QFETCH(QStringList, avisos);
    ejecuta(QStringLiteral("UPDATE config SET cantidadnegativa = 'N'"));
    ini(QStringLiteral("Config"), QStringLiteral("MsgBajoInventario"), QStringLiteral("S"));
    ini(QStringLiteral("Config"), QStringLiteral("Cantidad"), QStringLiteral("S"));
    ejecuta(QStringLiteral("UPDATE articulos SET minimo = 0"));
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = :e WHERE cvearticulo = :a"),
            {{QStringLiteral("e"), existencia}, {QStringLiteral("a"), claveDe(kAtun)}});
    auto frm = abre();
    // Makes sure the setting reached the screen; without it no prompt would open and the queued
    // answer would go unused.
    QVERIFY(frm->Config.bCantidadAuto);
    respondeCantidad(cantidad, acepta);
    testenv::Escanea(*frm, codigoDe(kAtun));
    // The prompt opened even with no stock, which shows that the check waits for the final
    // quantity.
    QCOMPARE(DialogTester::pendingModals(), 0);
    // The whole list is compared, so a second check of the same line, with its second message,
    // would fail here.
    QCOMPARE(testenv::mensajes(), avisos);
    QVERIFY(!frm->Motor->bEliminaArtSinExistencia);
    if (queda == 0) {
      QCOMPARE(frm->CurrentTicket->Count(), 0);
      QCOMPARE(filas(*frm).size(), 0);
      return;
    }
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(queda));
    verificaOrden(*frm);
  }

  // --- Removing a line -----------------------------------------------------------------------

  void eliminaRenglonIntermedio()
  {
    auto frm = abre();
    testenv::Escanea(*frm, codigoDe(kRefresco));
    testenv::Escanea(*frm, QStringLiteral("2*") + codigoDe(kAtun));
    testenv::Escanea(*frm, codigoDe(kArroz));
    // The line is gone once EliminaArticulo has been confirmed, so this pointer must not be used
    // after that call.
    TArticuloItem* segundo = frm->CurrentTicket->Items(1);
    DialogTester::queueAnswer(ui::IDOK);
    frm->EliminaArticulo(segundo, true);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Eliminar: ¿Desea eliminar el artículo seleccionado?")});
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    QCOMPARE(frm->CurrentTicket->Items(1)->Clave, claveDe(kArroz));
    // The rice moves up from place 2 to place 1 and takes the focus; verificaOrden then checks
    // that its stored row was renumbered as well.
    QCOMPARE(frm->CurrentTicket->FocusedItem, frm->CurrentTicket->Items(1));
    verificaOrden(*frm);
    // The removed line leaves a record in ArtEliminados, one row for this one removal.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ArtEliminados WHERE articulo = :a"),
                   {{QStringLiteral("a"), claveDe(kAtun)}})
                 .toInt(),
             1);
    // A later quantity change reaches the renumbered row.
    respondeCantidad(4);
    // The focus is on the rice, so the new quantity has to be written to the row now numbered 1.
    // An update that still used the old number 2 would miss it.
    frm->mnuCantidadClick();
    QCOMPARE(filas(*frm).at(1).cantidad, Currency(4));

    // Cancelled: nothing changes.
    DialogTester::queueAnswer(ui::IDCANCEL);
    frm->EliminaArticulo(frm->CurrentTicket->Items(0), true);
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    verificaOrden(*frm);
  }
};

// The moc file is included at the end because a class with Q_OBJECT declared in a .cpp file needs
// its generated code compiled in the same unit, after the class itself.
TOLVAR_TEST_MAIN(TestVentasCodigo)
#include "tst_VentasCodigo.moc"
