// The sales screen's pricing of the ticket lines: the card-payment switch in its two modes,
// the price-level box and menu, and the unit change of the focused line, with what each
// leaves in the open-ticket rows.
#include "support/ComandosVentas.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "core/dialogs/Cantidad.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/screen/Ventas.h"
#include "sales/screen/VentasRejilla.h"

#include <QAbstractItemView>
#include <functional>
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

using money::Currency;
using ui::DialogTester;
using VentasTypes::TArticuloItem;

namespace {

// The parse result is dereferenced with no check, so the text must be a valid number. Amounts are
// written as decimal strings, which keeps a value such as 3.5 or 1.035 out of floating point.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// Each call gives a new handle on the program's configuration file. The tests write their settings
// through it before they call AbreVentas, so the screen opens with them already in place.
ini::TIniFile config() { return ini::TIniFile(rezConsts::ArchivoConfiguracion()); }

// A bound parameter cannot name a column, so the level is pasted into the SQL: nivel 2 reads
// precio2. The first row is read without testing for an empty result, so the article has to exist.
Currency precioArticulo(int clave, int nivel)
{
  db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("SELECT precio%1 FROM articulos WHERE clave = :c").arg(nivel));
  return sql.p(QStringLiteral("c"), clave).Abre().Fields(0).AsCurrency();
}

// Reads the price an article has in one unit, from precios rather than articulos. Callers that go
// on to delete that row must read the price first, as nivelEnLaCaja does.
Currency precioUnidad(int clave, int unidad)
{
  db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("SELECT precio FROM precios WHERE articulo = :a AND unidad = :u"));
  return sql.p(QStringLiteral("a"), clave).p(QStringLiteral("u"), unidad).Abre().Fields(0).AsCurrency();
}

// Looks a unit's key up by its name, so that the tests do not depend on key numbers. A result that
// cannot be converted becomes 0.
int unidad(const QString& nombre)
{
  return db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM unidades WHERE nombre = :n"))
      .p(QStringLiteral("n"), nombre)
      .Escalar()
      .toInt();
}

// Turns the stored text of one line's column into a Currency, so the comparison is between amounts
// and not spellings. The column must hold a number; text columns such as unidad are read with
// ColumnaGuardada directly.
Currency guardado(const Ventas::TfrmVentas& frm, const TArticuloItem& r, const QString& columna)
{
  return *Currency::parse(testenv::ColumnaGuardada(frm, r, columna));
}

// Every open-ticket row of the screen's ticket has this value in the column.
QStringList columnaDelTicket(const Ventas::TfrmVentas& frm, const QString& columna)
{
  // Ticket, caja and usuario together select the rows, and orden fixes their sequence. The list
  // therefore checks two things at once: the value in each row and how many rows there are, so a
  // leftover or missing row fails the comparison too.
  db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("SELECT %1 FROM ventasareas WHERE ticket = :t AND caja = :c "
                                                    "AND usuario = :u ORDER BY orden")
                                         .arg(columna));
  QStringList r;
  // q is a reference obtained through sql, which is a named local so that it outlives the loop.
  // Values are trimmed so that padding does not spoil a comparison with a plain "1" or "0".
  for (db::TZQuery& q = sql.p(QStringLiteral("t"), frm.CurrentTicket->Ticket)
                            .p(QStringLiteral("c"), frm.iCaja)
                            .p(QStringLiteral("u"), frm.iUsuario)
                            .Abre();
       !q.Eof(); q.Next())
    r << q.Fields(0).AsString().trimmed();
  return r;
}

// Picks a level as a user would in the price box. Levels count from 1 and box entries from 0, so
// level 2 is index 1.
void eligeNivel(Ventas::TfrmVentas& frm, int nivel)
{
  frm.cmbPrecio->setCurrentIndex(nivel - 1);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent by
  // hand. Without it a slot connected to activated would not run.
  emit frm.cmbPrecio->activated(nivel - 1);
}

// Name pattern that CodigoDe turns into a code to scan. The tests rely on this article having CAJA
// and PAQUETE units and a cost that differs from its level 2 price, so another article cannot
// simply take its place.
const QString kCerveza = QStringLiteral("CERVEZA CLARA%LATA%");

} // namespace

// Each test sets its options, opens the sales screen, acts on it and compares three places: the
// line objects in memory, the screen's total or widgets, and the rows in ventasareas. A price that
// is right on screen but not stored would be lost when the ticket is loaded again, hence the
// repeated checks of both.
class TestVentasPrecios : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private slots:
  // Qt Test calls this before each test function and again before each data row, so changes one
  // case makes to articles, prices or discounts are followed by a newly opened demo.
  void init() { testenv::AbreDemo(folder_); }

  // Runs after a failed test as well, because a failing QCOMPARE just returns from the test
  // function. That is why the settings are put back here and not at the end of each test: they are
  // global and would carry over into the next one. The screen is a local of the test, so it is
  // already destroyed when the demo is closed.
  void cleanup()
  {
    rezConsts::iTipoCobroComision = 0;
    rezConsts::cComisionTarjeta = Currency();
    rezConsts::sCodigoServicioEntrega.clear();
    rezConsts::bEnableComisionTarjeta = false;
    rezConsts::bTipoPrecioM = false;
    testenv::CierraDemo(folder_);
  }

  // In mode 0 the commission is a percentage inside each line's price. The card payment is turned
  // on with the keyboard shortcut and off with the menu action, so both routes are covered.
  void pagoConTarjetaModo0()
  {
    rezConsts::iTipoCobroComision = 0;
    rezConsts::cComisionTarjeta = c("3.5");
    rezConsts::bEnableComisionTarjeta = true;
    auto frm = testenv::AbreVentas();
    TArticuloItem* a = testenv::AgregaRenglon(*frm, testenv::CodigoDe(kCerveza), c("2"));
    TArticuloItem* b = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA OSCURA%")));
    // The prices are copied now because a and b point at the live lines, whose Precio changes as
    // soon as the card payment is switched on.
    const Currency pa = a->Precio, pb = b->Precio;

    frm->txtCodigo->setFocus();
    QTest::keyClick(frm->txtCodigo, Qt::Key_F12, Qt::ControlModifier);
    QVERIFY(frm->CurrentTicket->IsPagoTarjeta);
    QVERIFY(frm->mnuPagoTarjeta->isChecked());
    // A commission of 3.5 percent is a factor of 1.035, rounded down on the unit price. A price of
    // 20 becomes 20.70, and two units come to 41.40: the amount is the rounded unit price times
    // the quantity, not a commission worked out on the line's total.
    QCOMPARE(a->Precio, pa.multiply(c("1.035"), money::RoundingMode::Down));
    QCOMPARE(b->Precio, pb.multiply(c("1.035"), money::RoundingMode::Down));
    QCOMPARE(a->Importe, a->Precio * 2);
    QCOMPARE(columnaDelTicket(*frm, QStringLiteral("IsPagoTarjeta")), (QStringList{"1", "1"}));
    // The row keeps the percentage, the price with it and the price before it.
    QCOMPARE(guardado(*frm, *a, QStringLiteral("ComisionTarjeta")), c("3.5"));
    QCOMPARE(guardado(*frm, *a, QStringLiteral("precio")), a->Precio);
    QCOMPARE(guardado(*frm, *a, QStringLiteral("PrecioOriginal")), pa);

    frm->mnuPagoTarjeta->trigger();
    QVERIFY(!frm->CurrentTicket->IsPagoTarjeta);
    QVERIFY(!frm->mnuPagoTarjeta->isChecked());
    // The price must come back exactly. Dividing the rounded price by 1.035 could miss it by a
    // fraction.
    QCOMPARE(a->Precio, pa);
    QCOMPARE(b->Precio, pb);
    QCOMPARE(frm->rTotal, pa * 2 + pb);
    QCOMPARE(columnaDelTicket(*frm, QStringLiteral("IsPagoTarjeta")), (QStringList{"0", "0"}));
    QCOMPARE(guardado(*frm, *b, QStringLiteral("ComisionTarjeta")), Currency());
    QCOMPARE(guardado(*frm, *b, QStringLiteral("precio")), pb);
  }

  // In mode 1 the commission is charged as an extra service line, whose article code is set in
  // sCodigoServicioEntrega, and the lines already on the ticket keep their prices.
  void pagoConTarjetaModo1()
  {
    rezConsts::iTipoCobroComision = 1;
    rezConsts::cComisionTarjeta = c("3.5");
    rezConsts::sCodigoServicioEntrega = QStringLiteral("9101");
    auto frm = testenv::AbreVentas();
    TArticuloItem* a = testenv::AgregaRenglon(*frm, testenv::CodigoDe(kCerveza));
    TArticuloItem* b = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA OSCURA%")));
    const Currency pa = a->Precio;
    testenv::clicFila(frm->lstArticulos, 0, 3);

    frm->mnuPagoTarjetaClick();
    // Two articles plus the service line. Its row is flagged as paid by card like the others,
    // hence three values in the list below.
    QCOMPARE(frm->CurrentTicket->Count(), 3);
    QVERIFY(frm->ServicioComisionItem);
    QCOMPARE(frm->ServicioComisionItem->Codigo, QStringLiteral("9101"));
    QCOMPARE(a->Precio, pa);   // no commission on the lines in this mode
    QCOMPARE(columnaDelTicket(*frm, QStringLiteral("IsPagoTarjeta")), (QStringList{"1", "1", "1"}));

    // The cashier was on the first line; the service line goes and the others stay.
    frm->CurrentTicket->FocusedItem = a;
    frm->mnuPagoTarjetaClick();
    // The pointer has to be cleared along with the line, since it would otherwise refer to an item
    // that is no longer on the ticket.
    QVERIFY(!frm->ServicioComisionItem);
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    // These compare pointers, so the remaining lines must be the same objects in the same order,
    // not copies rebuilt with equal values. The focused item and the grid's current row must also
    // agree after the removal.
    QCOMPARE(frm->CurrentTicket->Items(0), a);
    QCOMPARE(frm->CurrentTicket->Items(1), b);
    QCOMPARE(frm->CurrentTicket->FocusedItem, a);
    QCOMPARE(frm->lstArticulos->currentIndex().row(), 0);
    QCOMPARE(columnaDelTicket(*frm, QStringLiteral("IsPagoTarjeta")), (QStringList{"0", "0"}));
  }

  // In mode 1 the commission is the service line alone: neither that line nor a line scanned
  // while the ticket is paid by card carries the commission percentage in its price, on
  // screen or in its open-ticket row.
  void pagoConTarjetaModo1SinComisionEnRenglones()
  {
    rezConsts::iTipoCobroComision = 1;
    rezConsts::cComisionTarjeta = c("3.5");
    rezConsts::sCodigoServicioEntrega = QStringLiteral("9101");
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kCerveza));
    const Currency pa = frm->CurrentTicket->FocusedItem->Precio;
    frm->mnuPagoTarjetaClick();
    TArticuloItem* servicio = frm->ServicioComisionItem;
    QVERIFY(servicio);
    QCOMPARE(servicio->ComisionTarjeta, Currency());
    // With no commission added, the price and the original price are the same. The service line is
    // itself the commission, so a percentage on it would charge a commission on the commission.
    QCOMPARE(servicio->Precio, servicio->PrecioOriginal);
    QCOMPARE(guardado(*frm, *servicio, QStringLiteral("ComisionTarjeta")), Currency());
    const Currency ps = servicio->Precio;

    testenv::Escanea(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA OSCURA%")));
    TArticuloItem* b = frm->CurrentTicket->FocusedItem;
    // The scan has to produce a line of its own and move the focus to it; otherwise the checks
    // below would be looking at the service line.
    QVERIFY(b && b != servicio);
    QCOMPARE(b->ComisionTarjeta, Currency());
    QCOMPARE(b->Precio, b->PrecioOriginal);
    QCOMPARE(guardado(*frm, *b, QStringLiteral("ComisionTarjeta")), Currency());
    QCOMPARE(frm->rTotal, pa + ps + b->PrecioOriginal);
  }

  // The way the commission is charged is changed in the settings while a ticket is paid by
  // card with the percentage on its lines: turning the card payment off takes the percentage
  // off every line whatever the way is now, on screen, in the total and in the open-ticket
  // rows (before, the ticket went on charging it to a cash payment).
  void tarjetaOffTrasCambiarElModo_data()
  {
    // The new value is either the service mode or 2, which is neither of the two modes the other
    // tests use. Turning the card off must not depend on recognising the mode.
    QTest::addColumn<int>("modoNuevo");
    QTest::newRow("servicio") << 1;
    QTest::newRow("otro valor") << 2;
  }
  void tarjetaOffTrasCambiarElModo()
  {
    QFETCH(int, modoNuevo);
    rezConsts::iTipoCobroComision = 0;
    rezConsts::cComisionTarjeta = c("3.5");
    rezConsts::sCodigoServicioEntrega = QStringLiteral("9101");
    auto frm = testenv::AbreVentas();
    TArticuloItem* a = testenv::AgregaRenglon(*frm, testenv::CodigoDe(kCerveza), c("2"));
    TArticuloItem* b = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA OSCURA%")));
    const Currency pa = a->Precio, pb = b->Precio;
    frm->mnuPagoTarjetaClick();
    QCOMPARE(a->Precio, pa.multiply(c("1.035"), money::RoundingMode::Down));

    // The mode changes between the two clicks: the first click added the percentage under mode 0,
    // the second has to remove it while the setting says something else. Deciding by the current
    // mode alone would leave 1.035 times the price on the lines.
    rezConsts::iTipoCobroComision = modoNuevo;
    frm->mnuPagoTarjetaClick();
    QVERIFY(!frm->CurrentTicket->IsPagoTarjeta);
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    QCOMPARE(a->ComisionTarjeta, Currency());
    QCOMPARE(a->Precio, pa);
    QCOMPARE(b->Precio, pb);
    QCOMPARE(a->Importe, pa * 2);
    QCOMPARE(frm->rTotal, pa * 2 + pb);
    QCOMPARE(columnaDelTicket(*frm, QStringLiteral("ComisionTarjeta")), (QStringList{"0", "0"}));
    QCOMPARE(guardado(*frm, *a, QStringLiteral("precio")), pa);
    QCOMPARE(guardado(*frm, *b, QStringLiteral("precio")), pb);
  }

  // An amount off each unit (a volume discount by amount) is taken off the article's price, the
  // card commission goes on what is left: the line keeps one percentage whatever the order of
  // the scan, the card switch, another scan of it, the level box, a restart and the card switch
  // turned off again.
  void volumenPorImporteConTarjeta()
  {
    rezConsts::iTipoCobroComision = 0;
    rezConsts::cComisionTarjeta = c("3.5");
    rezConsts::bEnableComisionTarjeta = true;
    const QString codigo = testenv::CodigoDe(kCerveza);
    const int clave = testenv::ArticuloDeCodigo(dm::dmDatos->sqlBase, codigo);
    // A porcentaje of 0 with a cantidad of 2 makes this a discount of 2 per unit, with a volumen
    // of 1 so that a single unit gets it. The dates run from yesterday to tomorrow so that today
    // is inside the range.
    testenv::Ejecuta(QStringLiteral("INSERT INTO descuentos (clave, articulo, volumen, porcentaje, cantidad, fechaini, "
                                    "fechafin) VALUES (901, :a, 1, 0, 2, CURRENT_DATE - 1, CURRENT_DATE + 1)"),
                     {{QStringLiteral("a"), clave}});
    const Currency pa = precioArticulo(clave, 1);
    // The line holds the discount as a percentage of the article's price without commission. For a
    // price of 16, 2 off is 200 / 16 = 12.5 percent. With the card on, the price is 16.56 and the
    // amount 14.49, whereas taking 2 off after the commission would give 14.56.
    const Currency esperado = (c("2") * int64_t(100)).divide(pa, money::RoundingMode::Down);
    auto frm = testenv::AbreVentas();
    // The steps run in order on one ticket, each starting from what the last one left; tarjeta
    // tells whether the ticket is paid by card after the step. The lambdas hold frm by reference,
    // so those after the restart act on the new screen. The restart destroys the old screen before
    // opening another, so the two never exist together.
    const struct {
      const char* paso;
      std::function<void()> accion;
      bool tarjeta;
    } pasos[] = {
        {"escaneo", [&] { testenv::Escanea(*frm, codigo); }, false},
        {"tarjeta", [&] { frm->mnuPagoTarjetaClick(); }, true},
        {"otro escaneo", [&] { testenv::Escanea(*frm, codigo); }, true},
        {"nivel 1", [&] { eligeNivel(*frm, 1); }, true},
        {"reinicio", [&] { frm.reset(); frm = testenv::AbreVentas(); }, true},
        {"sin tarjeta", [&] { frm->mnuPagoTarjetaClick(); }, false},
    };
    for (const auto& p : pasos) {
      p.accion();
      // Fetched again in each round, because the restart destroys the earlier line objects and a
      // pointer kept from before it would dangle.
      const TArticuloItem* r = frm->CurrentTicket->FocusedItem;
      QVERIFY2(r, p.paso);
      // The message carries the step's name and both values, since a failure inside a loop would
      // not otherwise tell which step caused it.
      QVERIFY2(r->Descuento == esperado, qPrintable(QStringLiteral("%1: %2 en vez de %3")
                                                        .arg(QLatin1String(p.paso), r->Descuento.toSqlText(),
                                                             esperado.toSqlText())));
      const Currency precio = p.tarjeta ? pa.multiply(c("1.035"), money::RoundingMode::Down) : pa;
      QCOMPARE(r->Precio, precio);
      QCOMPARE(r->Importe, VentasTypes::QuitaPorcentaje(precio, esperado, money::RoundingMode::Down));
      QCOMPARE(guardado(*frm, *r, QStringLiteral("descfechas")), esperado);
    }
  }

  // On a ticket paid by card (commission by percentage) the price and amount prompts offer the
  // line's price without the commission, which the line adds to what is typed: accepted as
  // offered, they leave the line's price, and the catalogue's, as they were.
  void preciosSinComisionEnLosAvisos_data()
  {
    QTest::addColumn<QString>("como");
    QTest::newRow("F3") << "F3";
    QTest::newRow("importe de un servicio") << "importe";
  }
  void preciosSinComisionEnLosAvisos()
  {
    QFETCH(QString, como);
    rezConsts::iTipoCobroComision = 0;
    rezConsts::cComisionTarjeta = c("3.5");
    rezConsts::bTipoPrecioM = true;
    auto frm = testenv::AbreVentas();
    // The card payment is switched on while the ticket is still empty, so the line added later has
    // to pick the commission up from the ticket.
    frm->mnuPagoTarjetaClick();
    QVERIFY(frm->CurrentTicket->IsPagoTarjeta);
    const QString codigo = como == QStringLiteral("F3") ? testenv::CodigoDe(kCerveza) : QStringLiteral("9101");
    const int clave = testenv::ArticuloDeCodigo(dm::dmDatos->sqlBase, codigo);
    const Currency lista = precioArticulo(clave, 1);
    // Accepted as offered (with the catalogue box ticked when there is one).
    auto acepta = [](QString* ofrecido) {
      // The handler is queued before the action that opens the prompt, because a modal dialog
      // holds the caller until it closes. It keeps the offered text before accepting, and the cast
      // requires that the next dialog is the quantity prompt.
      DialogTester::queueModal([ofrecido](QDialog& d) {
        auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
        *ofrecido = dlg.txtCantidad->text();
        if (dlg.chkUpdatePrecio)
          dlg.chkUpdatePrecio->setChecked(true);
        dlg.btnAceptar->click();
      });
    };
    QString ofrecido;
    // F3 needs a line to work on, so the article is scanned first and the handler queued
    // afterwards. For the service the scan itself opens the prompt, so the handler must already be
    // waiting.
    if (como == QStringLiteral("F3")) {
      testenv::Escanea(*frm, codigo);
      acepta(&ofrecido);
      testenv::Pulsa(*frm, Qt::Key_F3);
    } else {
      acepta(&ofrecido);
      testenv::Escanea(*frm, codigo);
    }
    const TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    QVERIFY(r);
    // Thousands separators are removed before parsing. With a list price of 20 the prompt must
    // offer 20 while the line costs 20.70; offering 20.70 would add the commission a second time
    // and give 21.4245 before rounding.
    QCOMPARE(Currency::parse(ofrecido.remove(QLatin1Char(',')))->toSqlText(), lista.toSqlText());
    QCOMPARE(r->PrecioOriginal.toSqlText(), lista.toSqlText());
    QCOMPARE(r->Precio.toSqlText(), lista.multiply(c("1.035"), money::RoundingMode::Down).toSqlText());
    // The handler ticks the catalogue box when there is one, so a price offered with commission
    // would have ended up in the article itself.
    QCOMPARE(precioArticulo(clave, 1).toSqlText(), lista.toSqlText());
  }

  // Level 1 is left out because it is the one the screen starts on, and the one it must still be
  // on after the refusal.
  void nivelDesactivado_data()
  {
    QTest::addColumn<int>("nivel");
    QTest::newRow("nivel 2") << 2;
    QTest::newRow("nivel 3") << 3;
    QTest::newRow("nivel 4") << 4;
  }

  void nivelDesactivado()
  {
    QFETCH(int, nivel);
    config().WriteBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio%1Active").arg(nivel), false);
    auto frm = testenv::AbreVentas();
    // The entry is still in the box although its level is switched off, so it can be chosen and
    // the refusal has to come at that moment.
    QVERIFY(frm->cmbPrecio->count() >= 4);
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(kCerveza));
    const Currency antes = r->Precio;
    eligeNivel(*frm, nivel);
    QCOMPARE(DialogTester::last().text, QStringLiteral("El tipo de precio seleccionado es inválido."));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Tipo de Precio"));
    QCOMPARE(frm->cmbPrecio->currentIndex(), 0);
    QCOMPARE(frm->iPrecio, 1);
    QCOMPARE(r->Precio, antes);
  }

  void nivelEnLaCaja_data()
  {
    QTest::addColumn<int>("nivel");
    QTest::addColumn<bool>("conPrecioDeCaja");
    QTest::addColumn<bool>("precioDeCaja");   // otherwise its pieces at the article's price
    // A box line has the box's price at every level, as scanning the box's code gives it; a
    // box without a price of its own is its pieces, never one of them.
    QTest::newRow("nivel 2") << 2 << true << true;
    QTest::newRow("nivel 1 con precio de la caja") << 1 << true << true;
    QTest::newRow("nivel 1 sin precio de la caja") << 1 << false << false;
  }

  void nivelEnLaCaja()
  {
    QFETCH(int, nivel);
    QFETCH(bool, conPrecioDeCaja);
    QFETCH(bool, precioDeCaja);
    config().WriteBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), true);
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(kCerveza));
    const int caja = unidad(QStringLiteral("CAJA"));
    // Read before the row may be deleted further down, as it is also the price the line must have
    // right after the unit change.
    const Currency enCaja = precioUnidad(r->Clave, caja);
    frm->CambiaUnidad(caja);
    QCOMPARE(r->ClaveUnidad, caja);
    QCOMPARE(r->Precio, enCaja);
    // The level 1 cases go through level 2 so that the last choice is a real change. The box's
    // price is deleted only after the line has taken it, so the line must be priced afresh and
    // cannot just keep what it had.
    if (nivel == 1) {
      eligeNivel(*frm, 2);   // away from level 1 first
      if (!conPrecioDeCaja)
        db::TSql(dm::dmDatos->sqlBase, QStringLiteral("DELETE FROM precios WHERE articulo = :a AND unidad = :u"))
            .p(QStringLiteral("a"), r->Clave)
            .p(QStringLiteral("u"), caja)
            .Ejecuta();
    }
    eligeNivel(*frm, nivel);
    const Currency piezas = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT cantidad_base FROM equivalencias "
                                                                          "WHERE articulo = :a AND unidad_equi = :u"))
                                .p(QStringLiteral("a"), r->Clave)
                                .p(QStringLiteral("u"), caja)
                                .Escalar()
                                .value<Currency>();
    // With a single piece, the price of the box and of one piece would be equal and the fallback
    // could not be told from a wrong result. A box of 24 at 15 each must cost 360, not 15.
    QVERIFY(piezas > Currency(1));
    const Currency esperado = precioDeCaja ? enCaja : precioArticulo(r->Clave, 1) * piezas;
    QCOMPARE(frm->iPrecio, nivel);
    QCOMPARE(frm->CurrentTicket->TipoPrecio, nivel);
    QCOMPARE(r->Precio, esperado);
    QCOMPARE(r->PrecioOriginal, esperado);
    QCOMPARE(guardado(*frm, *r, QStringLiteral("precio")), esperado);

    // A quantity change afterwards keeps the level's price.
    r->Cantidad = c("3");
    frm->AplicaMultiPrecio(*r);
    frm->Motor->AplicaDescuentoVolumen(*r);
    frm->AplicaPrecio(*r);
    frm->CalculaTotales();
    QCOMPARE(r->Precio, esperado);
    QCOMPARE(r->Importe, esperado * 3);
  }

  // A level chosen on a ticket sold at cost prices its lines at the level: the ticket no
  // longer is at cost, and "Cobrar al costo" puts it at cost again at once.
  void nivelTrasCobrarAlCosto()
  {
    config().WriteBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), true);
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(kCerveza));
    // A guard on the demo data: if the cost were zero or equal to the level 2 price, the
    // comparisons below would pass without proving anything.
    QVERIFY(r->Costo > Currency() && r->Costo != precioArticulo(r->Clave, 2));
    frm->mnuCobrarAlCosto->trigger();
    QCOMPARE(r->Precio, r->Costo);
    eligeNivel(*frm, 2);
    QCOMPARE(r->Precio, precioArticulo(r->Clave, 2));
    // The action works as a switch, so a flag left on here would make the next trigger turn the
    // cost price off instead of on.
    QVERIFY(!frm->CurrentTicket->AlCosto);
    frm->mnuCobrarAlCosto->trigger();
    QCOMPARE(r->Precio, r->Costo);
    QCOMPARE(guardado(*frm, *r, QStringLiteral("precio")), r->Costo);
  }

  void nivelSinPrecio()
  {
    config().WriteBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio3Active"), true);
    auto frm = testenv::AbreVentas();
    TArticuloItem* sin = testenv::AgregaRenglon(*frm, testenv::CodigoDe(kCerveza), c("2"));
    TArticuloItem* con = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA OSCURA%")));
    // A price of 0 counts as having none. It is set after the line was added, so the level's price
    // has to be looked up when the level is chosen.
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("UPDATE articulos SET precio3 = 0 WHERE clave = :c"))
        .p(QStringLiteral("c"), sin->Clave)
        .Ejecuta();
    const Currency antes = sin->Precio;
    eligeNivel(*frm, 3);
    QCOMPARE(DialogTester::last().text, QStringLiteral("El artículo no tiene precio en el nivel seleccionado."));
    // The line without a price keeps its old one, in memory and in its row, while the other line
    // moves to level 3. One line's missing price neither stops the rest nor undoes the choice of
    // level.
    QCOMPARE(sin->Precio, antes);
    QCOMPARE(sin->Importe, antes * 2);
    QCOMPARE(guardado(*frm, *sin, QStringLiteral("precio")), antes);
    QCOMPARE(con->Precio, precioArticulo(con->Clave, 3));
    QCOMPARE(frm->iPrecio, 3);
  }

  void unidadSinPrecio()
  {
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(kCerveza), c("2"));
    const int paquete = unidad(QStringLiteral("PAQUETE"));
    // Makes sure the article does have this unit, so that the refusal below can only come from the
    // missing price.
    QVERIFY(r->EqManager().FindEqFromUnit(paquete));
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("DELETE FROM precios WHERE articulo = :a AND unidad = :u"))
        .p(QStringLiteral("a"), r->Clave)
        .p(QStringLiteral("u"), paquete)
        .Ejecuta();
    const Currency antes = r->Precio;
    const QString nombre = r->NombreUnidad;
    frm->CambiaUnidad(paquete);
    QCOMPARE(DialogTester::last().text, QStringLiteral("El artículo no tiene precio en la unidad seleccionada."));
    // A refused change must leave no trace: key, name, price, equivalence flag and code all stay
    // as they were. A new unit name beside the old price would sell a package at the price of a
    // piece.
    QCOMPARE(r->ClaveUnidad, r->UnidadBase);
    QCOMPARE(r->NombreUnidad, nombre);
    QCOMPARE(r->Precio, antes);
    QCOMPARE(r->PrecioOriginal, antes);
    QVERIFY(!r->IsEquivalencia);
    QVERIFY(r->CodigoEq.isEmpty());
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("unidad")), nombre);
    QCOMPARE(guardado(*frm, *r, QStringLiteral("precio")), antes);
  }

  void unidadYRegresoABase()
  {
    // With these two settings on, the line counts as excluded while it is in boxes and not while
    // it is in its base unit. They are written before the screen opens.
    config().WriteBool(QStringLiteral("Extra"), QStringLiteral("PuntosPromocion"), true);
    config().WriteBool(QStringLiteral("MonederoElectronico"), QStringLiteral("ExclusionGeneral"), true);
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(kCerveza), c("2"));
    const int base = r->ClaveUnidad;
    const int caja = unidad(QStringLiteral("CAJA"));
    const QString codigoCaja = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT codigo FROM equivalencias "
                                                                              "WHERE articulo = :a AND unidad_equi = :u"))
                                   .p(QStringLiteral("a"), r->Clave)
                                   .p(QStringLiteral("u"), caja)
                                   .Escalar()
                                   .toString()
                                   .trimmed();

    frm->CambiaUnidad(caja);
    QCOMPARE(r->NombreUnidad, QStringLiteral("CAJA"));
    QVERIFY(r->IsEquivalencia);
    QVERIFY(r->IsExcluido);
    QCOMPARE(r->CodigoEq, codigoCaja);
    QCOMPARE(r->Cantidad, c("2"));   // the quantity is now counted in boxes
    QCOMPARE(r->Precio, precioUnidad(r->Clave, caja));
    QCOMPARE(r->PrecioBackup, r->Precio);
    // The grid shows the code of the box, not that of the piece, so the view has to follow
    // CodigoEq.
    QCOMPARE(frm->Modelo->index(0, VentasRejilla::colCodigo).data().toString(), codigoCaja);
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("IsEquivalencia")), QStringLiteral("1"));
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("unidad")), QStringLiteral("CAJA"));

    frm->CambiaUnidad(base);
    QVERIFY(!r->IsEquivalencia);
    QVERIFY(!r->IsExcluido);
    QCOMPARE(r->Precio, precioUnidad(r->Clave, base));
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("IsEquivalencia")), QStringLiteral("0"));

    // A unit with its own exclusion row stays excluded even in the base unit.
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("INSERT INTO ArticulosExcluidosDE (articulo, unidad) VALUES (:a, :u)"))
        .p(QStringLiteral("a"), r->Clave)
        .p(QStringLiteral("u"), base)
        .Ejecuta();
    // The line is already in its base unit, but the exclusion row was added after the last change.
    // Choosing the same unit again must still look the exclusion up.
    frm->CambiaUnidad(base);
    QVERIFY(r->IsExcluido);
  }

  // The menu is a second way to choose a level: its texts must match the entries of the price box,
  // and each action must reprice the line as the box does.
  void menuListaDePrecios()
  {
    config().WriteBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), true);
    config().WriteBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio3Active"), false);
    auto frm = testenv::AbreVentas();
    for (int i = 0; i < 4; ++i)
      QCOMPARE((QList<QAction*>{frm->mnuPrecio1, frm->mnuPrecio2, frm->mnuPrecio3, frm->mnuPrecio4}[i])->text(),
               frm->cmbPrecio->itemText(i));
    // The drop-down list has to be at least 6 pixels wider than its longest entry, measured in the
    // box's own font, so that long level names are not cut off.
    const QFontMetrics fm(frm->cmbPrecio->font());
    for (int i = 0; i < frm->cmbPrecio->count(); ++i)
      QVERIFY(frm->cmbPrecio->view()->minimumWidth() >= fm.horizontalAdvance(frm->cmbPrecio->itemText(i)) + 6);

    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(kCerveza));
    const Currency p1 = r->Precio;
    frm->mnuPrecio2->trigger();
    QCOMPARE(r->Precio, precioArticulo(r->Clave, 2));
    QCOMPARE(guardado(*frm, *r, QStringLiteral("precio")), r->Precio);
    frm->mnuPrecio3->trigger();   // switched off: nothing happens
    QCOMPARE(r->Precio, precioArticulo(r->Clave, 2));
    frm->mnuPrecio1->trigger();
    QCOMPARE(r->Precio, p1);

    // A box takes the box's own price, at every level.
    const int caja = unidad(QStringLiteral("CAJA"));
    // Changing the level must not bring the price of a piece back to a line sold by the box.
    frm->CambiaUnidad(caja);
    frm->mnuPrecio2->trigger();
    QCOMPARE(r->Precio, precioUnidad(r->Clave, caja));
    frm->mnuPrecio1->trigger();
    QCOMPARE(r->Precio, precioUnidad(r->Clave, caja));
  }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included at the end, after the class is complete.
TOLVAR_TEST_MAIN(TestVentasPrecios)
#include "tst_VentasPrecios.moc"
