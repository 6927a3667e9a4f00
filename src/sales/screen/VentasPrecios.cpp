#include "sales/screen/Ventas.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/screen/VentasAreas.h"
#include "sales/screen/VentasRejilla.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Ventas {

namespace {

const QString kSinPrecioNivel = QStringLiteral("El artículo no tiene precio en el nivel seleccionado.");
const QString kSinPrecioUnidad = QStringLiteral("El artículo no tiene precio en la unidad seleccionada.");
const QString kImporteExcedido = QStringLiteral("El importe excede el máximo que el ticket puede registrar.");

// Levels 2 to 4 are offered only when switched on; level 1 always is.
bool NivelActivo(int Nivel)
{
  if (Nivel == 1)
    return true;
  if (Nivel < 1 || Nivel > 4)
    return false;
  return ini::TIniFile(rezConsts::ArchivoConfiguracion())
      .ReadBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio%1Active").arg(Nivel), false);
}

// The price of level Nivel for the line: the article's level price found by the line's
// code; in a unit other than the article's base unit (a pack), the unit's price at every
// level, as scanning the unit's code prices it (one article, unit and level have one price).
// None when the code is no longer in the catalogue.
std::optional<Currency> PrecioNivel(MotorPrecios::TMotorPrecios& Motor, const TArticuloItem& r, int Nivel)
{
  db::TSql sql(dm::dmDatos->sqlBase,
               QStringLiteral("SELECT a.clave, o.codigo, a.desc_corta, a.tipo, a.desc_auto,\n"
                              "a.categoria, a.departamento, a.iva, a.precio1, a.precio2,\n"
                              "a.precio3, a.precio4, a.unidade as cveUnidad\n"
                              "FROM articulos a\n"
                              "JOIN codigos o ON a.clave = o.articulo\n"
                              "WHERE o.codigo = :codigo"));
  db::TZQuery& q = sql.p(QStringLiteral("codigo"), r.Codigo).Abre();
  if (q.Eof())
    return std::nullopt;
  Currency precio = q.FieldByName(QStringLiteral("precio") + QString::number(Nivel)).AsCurrency();
  const int base = q.FieldByName(QStringLiteral("cveUnidad")).AsInteger();
  if (r.ClaveUnidad != base && r.ClaveUnidad != 0)
    precio = Motor.PrecioUnidad(r.Clave, r.ClaveUnidad);
  return precio;
}

// A box's text, replaced only when it changes: a box lays its text out and repaints itself
// on every setText, the same text or not (a label already skips the same text).
void PonTexto(QLineEdit& Caja, const QString& Texto)
{
  if (Caja.text() != Texto)
    Caja.setText(Texto);
}

} // namespace

void TfrmVentas::AplicaPrecio(TArticuloItem& Renglon) { Motor->AplicaPrecio(Renglon); }
void TfrmVentas::AplicaMultiPrecio(TArticuloItem& Renglon) { Motor->AplicaMultiPrecio(Renglon); }

void TfrmVentas::PreciaRenglon(TArticuloItem& Renglon, bool Totales)
{
  AplicaPrecio(Renglon);
  if (CurrentTicket && CurrentTicket->IndexOf(&Renglon) >= 0) {
    Areas->ActualizaRenglon(*CurrentTicket, Renglon);
    RepintaRenglon(&Renglon);
  }
  if (Totales)
    CalculaTotales();
}

bool TfrmVentas::CabeCambio(const TArticuloItem* Renglon, const std::function<void(TArticuloItem&)>& Cambio)
{
  const TVenta* venta = Renglon && Renglon->Parent ? Renglon->Parent : CurrentTicket;
  if (!venta)
    return true;
  TArticuloItem prueba;
  if (Renglon)
    prueba.Assign(Renglon);
  bool cabe = false;
  try {
    Cambio(prueba);
    AplicaPrecio(prueba);
    cabe = VentasTypes::CabeEnTicket(*venta, Renglon, prueba);
  } catch (const std::overflow_error&) {
    cabe = false;   // the line's own amount, or a quantity or price, does not fit
  }
  if (!cabe) {
    ReproduceError();
    ui::MessageBox(kImporteExcedido, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  }
  return cabe;
}

void TfrmVentas::FijaSinDescuento(bool Valor)
{
  if (CurrentTicket)
    CurrentTicket->SinDescuento = Valor;
  FSinDescuento = Valor;
  Motor->FSinDescuento = Valor;
}

void TfrmVentas::FijaDescuentoCliente(double Descuento)
{
  if (CurrentTicket)
    CurrentTicket->Descuento = Descuento;
  MuestraDescuentoCliente();
  // The lines take the new discount now, whichever command changed the customer.
  CalculaTotales();
}

void TfrmVentas::MuestraDescuentoCliente()
{
  const Currency anterior = rDescuento;
  rDescuento = CurrentTicket ? DescuentoCliente(*CurrentTicket) : Currency();
  Motor->rDescuento = rDescuento;
  // With the discounts taken off the ticket ("Eliminar descuentos", even declined) none is
  // computed any more; but the discount of a customer who no longer is the ticket's leaves the
  // lines that still had it: each goes back to its own.
  if (FSinDescuento && CurrentTicket && anterior > Currency() && rDescuento != anterior)
    for (const auto& r : CurrentTicket->List())
      if (r->Descuento == anterior && r->Descuento != r->DescuentoUsuario) {
        r->Descuento = std::max(r->DescuentoUsuario, r->DescuentoFechas);
        PreciaRenglon(*r, false);
      }
  txtDescuento->setText(ui::FormatCurr(QStringLiteral("#,##0.00"), rDescuento) + QStringLiteral("%"));
  txtDescuento->setVisible(rDescuento > Currency());
  lblDescuento->setVisible(rDescuento > Currency());
}

Currency TfrmVentas::DescuentoCliente(const TVenta& Venta)
{
  // A return gives back what each line was sold at: its lines keep their own discount.
  return Venta.EsDevolucion() ? Currency() : Currency::fromDouble(Venta.Descuento);
}

void TfrmVentas::AplicaPromociones(TVenta& Venta)
{
  if (Config.bPromociones && !Venta.EsDevolucion())
    Motor->AplicaPromociones(Venta);
}

void TfrmVentas::PreciaPromociones()
{
  if (!CurrentTicket)
    return;
  struct TAntes {
    Currency Precio, Descuento, DescuentoUsuario, Importe;
  };
  std::vector<TAntes> antes;
  for (const auto& r : CurrentTicket->List())
    antes.push_back({r->Precio, r->Descuento, r->DescuentoUsuario, r->Importe});
  AplicaPromociones(*CurrentTicket);
  for (int i = 0; i < CurrentTicket->Count(); ++i) {
    TArticuloItem& r = *CurrentTicket->Items(i);
    const TAntes& a = antes[size_t(i)];
    if (r.Precio != a.Precio || r.Descuento != a.Descuento || r.DescuentoUsuario != a.DescuentoUsuario ||
        r.Importe != a.Importe)
      PreciaRenglon(r, false);
  }
}

void TfrmVentas::CalculaTotales()
{
  if (!CurrentTicket) {
    rSubtotal = rIva = rIeps = rTotal = rRedondeo = Currency();
  } else {
    Motor->FSinDescuento = FSinDescuento;
    const VentasTypes::TTotalesVenta t = Motor->CalculaTotales(*CurrentTicket);
    rSubtotal = t.rSubtotal;
    rIva = t.rIva;
    rIeps = t.rIeps;
    rTotal = t.rTotal;
    rRedondeo = t.rRedondeo;
    // The ticket-total discount may have changed any line's price: the rows whose values
    // changed are painted again.
    Modelo->Sincroniza();
  }
  PonTotal(ui::CurrencyString() + ui::FormatCurr(QStringLiteral("#,##0.00"), rTotal));
  PonEtiqueta(*lblCount, QString::number(CurrentTicket ? CurrentTicket->CountArticulos() : 0), AnchoContador(*lblCount));
  PonTexto(*txtSubTotal, ui::FormatCurr(QStringLiteral("#,##0.0000"), rSubtotal));
  PonTexto(*txtIva, ui::FormatCurr(QStringLiteral("#,##0.0000"), rIva));
  PonTexto(*txtIeps, ui::FormatCurr(QStringLiteral("#,##0.0000"), rIeps));
}

void TfrmVentas::AplicaPreciosCliente()
{
  if (!CurrentTicket)
    return;
  for (const auto& r : CurrentTicket->List()) {
    AplicaMultiPrecio(*r);
    PreciaRenglon(*r, false);
  }
}

void TfrmVentas::AplicaComisionTarjeta(Currency Comision)
{
  if (!CurrentTicket)
    return;
  for (const auto& r : CurrentTicket->List()) {
    // A line of a return that gives back a sold line refunds the price it was sold at.
    if (r->OrdenVentaRef >= 0)
      continue;
    r->ComisionTarjeta = Comision;
    PreciaRenglon(*r, false);
  }
}

void TfrmVentas::GuardaPagoTarjeta(int Valor)
{
  if (CurrentTicket)
    Areas->GuardaPagoTarjeta(*CurrentTicket, Valor);
}

void TfrmVentas::mnuPagoTarjetaClick()
{
  if (!CurrentTicket) {
    mnuPagoTarjeta->setChecked(false);
    return;
  }
  if (CurrentTicket->IsPagoTarjeta) {
    CurrentTicket->IsPagoTarjeta = false;
    mnuPagoTarjeta->setChecked(false);
    // A line may carry the percentage of a way of charging the commission that the settings
    // have changed since the switch was turned on: no line of a ticket not paid by card keeps it.
    const bool conComision = std::any_of(CurrentTicket->List().begin(), CurrentTicket->List().end(),
                                         [](const auto& r) { return r->ComisionTarjeta != Currency(); });
    if (rezConsts::iTipoCobroComision == 0 || conComision)
      AplicaComisionTarjeta(Currency());
    if (rezConsts::iTipoCobroComision == 1 && ServicioComisionItem) {
      TArticuloItem* servicio = ServicioComisionItem;
      ServicioComisionItem = nullptr;
      // The cashier may have removed the service line by hand meanwhile.
      if (CurrentTicket->IndexOf(servicio) >= 0) {
        TArticuloItem* enfocado = CurrentTicket->FocusedItem != servicio ? CurrentTicket->FocusedItem : nullptr;
        EliminaArticulo(servicio, false);
        if (enfocado && CurrentTicket->IndexOf(enfocado) >= 0)
          CurrentTicket->FocusedItem = enfocado;
        RefrescaLista();
        SeleccionaRenglon();
      }
    }
    GuardaPagoTarjeta(0);
  } else {
    CurrentTicket->IsPagoTarjeta = true;
    mnuPagoTarjeta->setChecked(true);
    if (rezConsts::iTipoCobroComision == 0) {
      AplicaComisionTarjeta(rezConsts::cComisionTarjeta);
    } else if (rezConsts::iTipoCobroComision == 1) {
      AplicaComisionTarjeta(Currency());
      if (!ServicioComisionItem)
        ServicioComisionItem = AgregaArticulo(rezConsts::sCodigoServicioEntrega);
    }
    GuardaPagoTarjeta(1);
  }
  CalculaTotales();
  CodigoFoco();
}

int TfrmVentas::NivelDeEntrada(int Index) const
{
  if (!cmbPrecio || Index < 0 || Index >= cmbPrecio->count())
    return 1;
  const int nivel = cmbPrecio->itemData(Index).toInt();
  return nivel >= 1 && nivel <= 4 ? nivel : 1;
}

int TfrmVentas::NivelSeleccionado() const { return NivelDeEntrada(cmbPrecio ? cmbPrecio->currentIndex() : 0); }

namespace {

void MuestraEntrada(QComboBox& Box, int Nivel)
{
  const int i = Box.findData(Nivel);
  Box.setCurrentIndex(i >= 0 ? i : (Box.count() > 0 ? 0 : -1));
}

} // namespace

void TfrmVentas::SeleccionaNivel(int Nivel)
{
  MuestraEntrada(*cmbPrecio, Nivel);
  // New lines are priced at the level the box shows.
  iPrecio = NivelSeleccionado();
}

void TfrmVentas::MuestraNivelTicket()
{
  if (!CurrentTicket)
    return;
  MuestraEntrada(*cmbPrecio, CurrentTicket->TipoPrecio);
  CurrentTicket->TipoPrecio = NivelSeleccionado();
}

void TfrmVentas::RestauraNivel(int Nivel)
{
  if (!CurrentTicket || Nivel < 1 || !NivelActivo(Nivel))
    return;
  CurrentTicket->TipoPrecio = Nivel;
  MuestraNivelTicket();
}

void TfrmVentas::cmbPrecioChange(int Index)
{
  const int n = NivelDeEntrada(Index);
  if (!NivelActivo(n)) {
    ui::MessageBox(QStringLiteral("El tipo de precio seleccionado es inválido."), QStringLiteral("Tipo de Precio"),
                   ui::MB_OK | ui::MB_ICONWARNING);
    // Back to the level the ticket is priced at.
    if (CurrentTicket)
      MuestraNivelTicket();
    else
      SeleccionaNivel(iPrecio);
    return;
  }
  iPrecio = n;
  AplicaNivel(n);
  CalculaTotales();
  CodigoFoco();
}

void TfrmVentas::AplicaNivel(int Nivel)
{
  if (!CurrentTicket)
    return;
  CurrentTicket->TipoPrecio = Nivel;
  MuestraNivelTicket();
  // The open ticket keeps its level for a restart, also with lines that keep their price.
  Areas->GuardaNivel(*CurrentTicket);
  // Priced at a level, the ticket no longer is sold at cost: "Cobrar al costo" puts it at cost.
  CurrentTicket->AlCosto = false;
  VentaAlCosto = false;
  bool sinPrecio = false;
  std::vector<TArticuloItem*> cambiados;
  for (const auto& r : CurrentTicket->List()) {
    // A line of a return that gives back a sold line refunds the price it was sold at.
    if (r->OrdenVentaRef >= 0)
      continue;
    const std::optional<Currency> precio = PrecioNivel(*Motor, *r, Nivel);
    if (!precio || *precio <= Currency()) {
      // A line without a price at this level keeps the one it has.
      sinPrecio = true;
      continue;
    }
    // A line the ticket could not hold at this level keeps the price it has.
    if (FijaPrecioNivel(*r, *precio))
      cambiados.push_back(r.get());
  }
  // The promotions of the ticket as its new prices make them, once for all its lines.
  if (!cambiados.empty())
    AplicaPromociones(*CurrentTicket);
  for (TArticuloItem* r : cambiados)
    PreciaRenglon(*r, false);
  if (sinPrecio)
    ui::MessageBox(kSinPrecioNivel, QStringLiteral("Tipo de Precio"), ui::MB_OK | ui::MB_ICONWARNING);
}

void TfrmVentas::cmbPrecioDropDown()
{
  const QFontMetrics fm(cmbPrecio->font());
  int ancho = 0;
  for (int i = 0; i < cmbPrecio->count(); ++i)
    ancho = qMax(ancho, fm.horizontalAdvance(cmbPrecio->itemText(i)));
  cmbPrecio->view()->setMinimumWidth(ancho + 6);
}

void TfrmVentas::AsignaCaptionsPrecios()
{
  // Item n of "Lista de Precios" is level n: it takes the caption of that level's entry, and
  // a level without an entry (blank caption) is not offered.
  QAction* items[] = {mnuPrecio1, mnuPrecio2, mnuPrecio3, mnuPrecio4};
  for (int n = 1; n <= 4; ++n) {
    const int i = cmbPrecio->findData(n);
    if (i >= 0)
      items[n - 1]->setText(cmbPrecio->itemText(i));
    items[n - 1]->setVisible(i >= 0);
  }
  // The level captions change only here, so the list is sized for them once.
  cmbPrecioDropDown();
}

void TfrmVentas::CambiaUnidad(int Unidad)
{
  TArticuloItem* r = CurrentTicket ? CurrentTicket->FocusedItem : nullptr;
  if (!r || CurrentTicket->IndexOf(r) < 0)
    return;
  const VentasTypes::TEquivalencia* eq = r->EqManager().FindEqFromUnit(Unidad);
  if (!eq)
    return;
  const int articulo = eq->Articulo.toInt();

  QString codigoEq = r->CodigoEq;
  if (eq->Unidad != r->UnidadBase) {
    db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("select cantidad_base, codigo from equivalencias\n"
                                                      "where (articulo = :articulo) And (unidad_equi = :unidad)"));
    db::TZQuery& q = sql.p(QStringLiteral("articulo"), articulo).p(QStringLiteral("unidad"), eq->Unidad).Abre();
    if (!q.Eof())
      codigoEq = q.FieldByName(QStringLiteral("codigo")).AsString().trimmed();
  }
  // The cashier chose the unit from the line's list: one whose price is gone meanwhile (deleted
  // at another workstation) is refused, not priced.
  const Currency precio = Motor->PrecioPropioUnidad(articulo, eq->Unidad).value_or(Currency());
  if (precio <= Currency()) {
    // Selling in a unit without a price would give the article away: the line stays as it is.
    ui::MessageBox(kSinPrecioUnidad, QStringLiteral("Unidad"), ui::MB_OK | ui::MB_ICONWARNING);
    CodigoFoco();
    return;
  }
  if (!CabeCambio(r, [&](TArticuloItem& p) {
        VentasTypes::FijaPrecio(p, precio);
        p.ClaveUnidad = eq->Unidad;
        AplicaMultiPrecio(p);
        Motor->AplicaDescuentoVolumen(p);
      })) {
    CodigoFoco();
    return;
  }
  // The line takes the stock of its new unit (a box its pieces): checked as a larger quantity
  // is, and refused alike when stock may not go negative; the line then keeps its unit.
  {
    const int unidadAntes = r->ClaveUnidad;
    const bool equivalenciaAntes = r->IsEquivalencia;
    r->ClaveUnidad = eq->Unidad;
    r->IsEquivalencia = eq->Unidad != r->UnidadBase;
    Motor->VerificaExistencia(*CurrentTicket, *r);
    r->ClaveUnidad = unidadAntes;
    r->IsEquivalencia = equivalenciaAntes;
    if (Motor->bEliminaArtSinExistencia) {
      Motor->bEliminaArtSinExistencia = false;
      CodigoFoco();
      return;
    }
  }

  // A weight still asked in the unit the line leaves would be counted in the new one.
  VentasRejilla::DescartaPesoPedido(*this, *r);
  r->CodigoEq = codigoEq;
  VentasTypes::FijaPrecio(*r, precio);
  r->PrecioBackup = precio;
  r->NombreUnidad = eq->Nombre;
  r->ClaveUnidad = eq->Unidad;
  // Ctrl+P weighs the line only while its unit uses the scale: a box is counted, a kilo weighed.
  r->UseBascula = VentasRejilla::UnidadSePesa(r->ClaveUnidad);

  const QVariant base = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT unidade From Articulos\n"
                                                                      "WHERE clave = :clave"))
                            .p(QStringLiteral("clave"), r->Clave)
                            .Escalar();
  r->IsEquivalencia = base.toInt() != r->ClaveUnidad;

  bool excluido = false;
  if (Config.EnablePuntosPromocion) {
    excluido = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("Select articulo from ArticulosExcluidosDE\n"
                                                             "Where articulo = :articulo AND\n"
                                                             "unidad = :unidad"))
                   .p(QStringLiteral("articulo"), r->Clave)
                   .p(QStringLiteral("unidad"), r->ClaveUnidad)
                   .Escalar()
                   .isValid();
    if (!excluido && Config.ExclusionGeneral)
      excluido = r->IsEquivalencia;
  }
  r->IsExcluido = excluido;
  r->IsExcluidoMultiPrecio = false;
  r->IsExcluidoPromocion = false;

  AplicaMultiPrecio(*r);
  // An amount off each unit is another percentage of the new unit's price.
  Motor->AplicaDescuentoVolumen(*r);
  AplicaPrecio(*r);
  AplicaPromociones(*CurrentTicket);
  PreciaRenglon(*r);
}

void TfrmVentas::mnuPrecio1Click(int Nivel)
{
  TArticuloItem* r = CurrentTicket ? CurrentTicket->FocusedItem : nullptr;
  // A line of a return that gives back a sold line keeps the price it was sold at.
  if (!r || CurrentTicket->IndexOf(r) < 0 || r->OrdenVentaRef >= 0 || !NivelActivo(Nivel)) {
    CodigoFoco();
    return;
  }
  const std::optional<Currency> precio = PrecioNivel(*Motor, *r, Nivel);
  if (!precio || *precio <= Currency()) {
    ui::MessageBox(kSinPrecioNivel, QStringLiteral("Tipo de Precio"), ui::MB_OK | ui::MB_ICONWARNING);
    CodigoFoco();
    return;
  }
  if (!FijaPrecioNivel(*r, *precio)) {
    CodigoFoco();
    return;
  }
  AplicaPromociones(*CurrentTicket);
  PreciaRenglon(*r);
  CodigoFoco();
}

std::optional<Currency> TfrmVentas::PrecioNivelRenglon(const TArticuloItem& Renglon, int Nivel)
{
  return PrecioNivel(*Motor, Renglon, Nivel);
}

bool TfrmVentas::FijaPrecioNivel(TArticuloItem& Renglon, Currency Precio)
{
  const auto cambia = [&](TArticuloItem& p) {
    VentasTypes::FijaPrecio(p, Precio);
    AplicaMultiPrecio(p);
    Motor->AplicaDescuentoVolumen(p);
  };
  if (!CabeCambio(&Renglon, cambia))
    return false;
  cambia(Renglon);
  return true;
}

} // namespace Ventas
