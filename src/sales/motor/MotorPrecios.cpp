#include "sales/motor/MotorPrecios.h"

#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Mensajes.h"
#include "sales/ConfigVentas.h"

#include <QTime>
#include <algorithm>
#include <map>

namespace MotorPrecios {

using PromotionGroups::TPromotionGroup;
using PromotionGroups::TPromotionItem;

namespace {

const Currency kCien = Currency(100);

} // namespace

TMotorPrecios::TMotorPrecios(db::TZConnection* Conexion) : FConexion(Conexion) {}

TMotorPrecios::~TMotorPrecios() = default;

void TMotorPrecios::AplicaConfiguracion(const ConfigVentas::TConfigVentas& Config) {
  AutoPrecio = Config.AutoPrecio;
  bRedondeo = Config.bRedondeo;
  bRedondeoTotal = Config.bRedondeoTotal;
  bPromociones = Config.bPromociones;
  MsgBajoInventario = Config.MsgBajoInventario;
  sCantidadNegativa = Config.sCantidadNegativa;
  cveAlmacenTrabajo = Config.cveAlmacenTrabajo;
}

db::TZQuery& TMotorPrecios::Consulta(std::unique_ptr<db::TZQuery>& q, const QString& sql) {
  if (!q) {
    q = std::make_unique<db::TZQuery>(FConexion);
    q->SQL.setText(sql);
  }
  q->Close();
  return *q;
}

// --- Quantity tiers -----------------------------------------------------------------------------

void TMotorPrecios::AplicaMultiPrecio(TArticuloItem& Item) {
  if (!AutoPrecio) return;
  // A line of a return that gives back a sold line refunds the price it was sold at: today's
  // tiers do not price it, whatever quantity comes back.
  if (Item.OrdenVentaRef >= 0) return;
  // The tiers of the article's unit: read, or as this change of the ticket read them.
  const TTramosLeidos* leidos = nullptr;
  TTramosLeidos lectura;
  if (FCambios > 0)
    for (const TTramosLeidos& t : FTramosLeidos)
      if (t.articulo == Item.Clave && t.unidad == Item.ClaveUnidad) leidos = &t;
  if (!leidos) {
    lectura.articulo = Item.Clave;
    lectura.unidad = Item.ClaveUnidad;
    db::TZQuery& q = Consulta(FQryMultiPrecio, QStringLiteral("SELECT mp.Clave\n"
                                                              "FROM MultiPrecios mp\n"
                                                              "WHERE mp.Articulo = :Articulo\n"
                                                              "AND mp.Unidad = :Unidad"));
    q.ParamByName(QStringLiteral("Articulo")).setAsInteger(Item.Clave);
    q.ParamByName(QStringLiteral("Unidad")).setAsInteger(Item.ClaveUnidad);
    q.Open();
    lectura.hay = !q.IsEmpty();
    if (lectura.hay) {
      const int multiPrecio = q.Fields(0).AsInteger();
      q.Close();
      db::TZQuery& det = Consulta(FQryMultiPrecioDet, QStringLiteral("SELECT p.precio, p.minimo, p.maximo, Orden\n"
                                                                     "FROM MultiPreciosDet p\n"
                                                                     "WHERE p.MultiPrecio = :MultiPrecio\n"
                                                                     "ORDER By p.Orden"));
      det.ParamByName(QStringLiteral("MultiPrecio")).setAsInteger(multiPrecio);
      det.Open();
      for (; !det.Eof(); det.Next())
        lectura.tramos.push_back({det.Fields(0).AsCurrency(), det.Fields(1).AsCurrency(), det.Fields(2).AsCurrency(),
                                  det.Fields(3).AsInteger()});
      det.Close();
    } else {
      q.Close();
    }
    if (FCambios > 0) {
      FTramosLeidos.push_back(std::move(lectura));
      leidos = &FTramosLeidos.back();
    } else {
      leidos = &lectura;
    }
  }
  if (!leidos->hay) {
    // The line is now sold in a unit without tiers: it is priced from PrecioOriginal again
    // and earns points unless something else excludes it.
    if (Item.IsMultiPrecio) {
      Item.IsMultiPrecio = false;
      if (Item.IsExcluidoMultiPrecio) Item.IsExcluido = false;
      Item.IsExcluidoMultiPrecio = false;
    }
    return;
  }

  // The price to fall back on, without card commission: the tier price the line already has,
  // or its base price.
  Currency precio = Item.IsMultiPrecio ? Item.PrecioMultiPrecio : Item.PrecioOriginal;
  Item.IsMultiPrecio = true;

  Currency umbral = Item.Tipo == 0 ? Currency() : Currency(1);
  const Currency cantidad = Item.Cantidad;
  bool excluye = false;
  for (const TTramo& t : leidos->tramos) {
    if (t.minimo >= umbral) {
      umbral = t.minimo;
      precio = t.precio;
    }
    const bool entra = Item.Tipo == 0 ? (t.minimo < cantidad && cantidad <= t.maximo)
                                      : (t.minimo <= cantidad && cantidad <= t.maximo);
    if (entra) {
      precio = t.precio;
      excluye = t.orden != 0;
      break;
    }
  }
  // The no-points mark of a tier is the tier's that prices the line now: a quantity back in a
  // tier that earns points earns them again, as the ticket taken up after a restart does. A
  // mark the line has by its unit (or a promotion's) is not the tier's to take.
  if (excluye && !Item.IsExcluido) {
    Item.IsExcluido = true;
    Item.IsExcluidoMultiPrecio = true;
  } else if (!excluye && Item.IsExcluidoMultiPrecio) {
    Item.IsExcluidoMultiPrecio = false;
    Item.IsExcluido = false;
  }
  Item.PrecioMultiPrecio = precio;
  Item.Precio = precio;
}

std::optional<Currency> TMotorPrecios::PrecioPropioUnidad(int Articulo, int Unidad) {
  db::TZQuery& q = Consulta(FQryPrecioUnidad, QStringLiteral("select precio from precios\n"
                                                             "where articulo = :Articulo\n"
                                                             "and unidad = :Unidad"));
  q.ParamByName(QStringLiteral("Articulo")).setAsInteger(Articulo);
  q.ParamByName(QStringLiteral("Unidad")).setAsInteger(Unidad);
  q.Open();
  std::optional<Currency> precio;
  if (!q.IsEmpty() && !q.Fields(0).IsNull()) precio = q.Fields(0).AsCurrency();
  q.Close();
  return precio;
}

Currency TMotorPrecios::PrecioUnidad(int Articulo, int Unidad) {
  const Currency precio = PrecioPropioUnidad(Articulo, Unidad).value_or(Currency());
  if (precio > Currency()) return precio;
  // No price of its own: the base units the unit holds, each at the article's price.
  db::TZQuery& a = Consulta(FQryPrecio1, QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :Articulo"));
  a.ParamByName(QStringLiteral("Articulo")).setAsInteger(Articulo);
  a.Open();
  const Currency precio1 = !a.IsEmpty() && !a.Fields(0).IsNull() ? a.Fields(0).AsCurrency() : Currency();
  a.Close();
  Currency factor = CantidadBaseUnidad(Articulo, Unidad).value_or(Currency(1));
  if (factor <= Currency()) factor = Currency(1);
  return precio1.multiply(factor, money::threadRoundingMode());
}

// --- Promotions ------------------------------------------------------------------------------------

// A line that meets a promotion earns no loyalty points while it does; the pass that finds it
// meets none gives them back, unless its unit or its tier keeps it out of them too. A line of a
// return that gives back a sold line is neither marked nor freed here: it gives back what the
// sale charged, whatever today's promotions are.
void TMotorPrecios::MarcaPromocion(TArticuloItem& Item) {
  if (Item.OrdenVentaRef >= 0 || Item.IsExcluido) return;
  Item.IsExcluido = true;
  Item.IsExcluidoPromocion = true;
}

void TMotorPrecios::QuitaMarcaPromocion(TArticuloItem& Item) {
  if (Item.OrdenVentaRef >= 0 || !Item.IsExcluidoPromocion) return;
  Item.IsExcluidoPromocion = false;
  if (!Item.IsExcluidoMultiPrecio) Item.IsExcluido = false;
}

void TMotorPrecios::AplicaPromociones(TVenta& Venta) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TMotorPrecios.AplicaPromociones"));
  FPromotionContainer.Clear();
  // A line that carries a promotion's discount and now meets no promotion at all (sold in
  // another unit, priced by quantity tiers, or the promotion's hours or dates are over) takes
  // its own discount back, as a line that meets one whose set is not complete does below.
  const auto dejaPromocion = [this](TArticuloItem& l) {
    QuitaMarcaPromocion(l);
    if (l.DescuentoUsuario == l.DescuentoManual && l.DescuentoEfectivo.isZero()) return;
    l.Descuento = l.DescuentoManual;
    l.DescuentoUsuario = l.DescuentoManual;
    l.DescuentoEfectivo = Currency();
    if (!l.IsMultiPrecio) l.Precio = l.PrecioOriginal;
    AplicaPrecio(l);
  };
  // With the ticket's discounts taken off no discount is computed, a promotion's neither:
  // every line goes back to its own.
  if (FSinDescuento) {
    for (const auto& l : Venta.List()) dejaPromocion(*l);
    return;
  }
  db::TZQuery& q = Consulta(FQryPromociones,
                            QStringLiteral("SELECT p.clave, p.cantpromocion, p.cantvendida, p.tipo, pd.unidad,\n"
                                           "p.agrupacion, pd.precio, pd.articulo, pd.restriccion\n"
                                           "FROM promociones p\n"
                                           "JOIN promocionesdet pd ON (p.clave = pd.promocion)\n"
                                           "WHERE fechaini <= :Hoy\n"
                                           "AND fechafin >= :Hoy\n"
                                           "AND horaini <= :Hora\n"
                                           "AND horafin >= :Hora\n"
                                           "AND (((pd.articulo = :Articulo) and (p.Agrupacion = 0) AND (pd.unidad = :Unidad))\n"
                                           "OR ((pd.articulo = :Categoria) and (p.Agrupacion = 1))\n"
                                           "OR ((pd.articulo = :Departamento) and (p.Agrupacion = 2)))\n"
                                           "GROUP BY\n"
                                           "clave,\n"
                                           "unidad,\n"
                                           "articulo,\n"
                                           "restriccion,\n"
                                           "agrupacion,\n"
                                           "cantpromocion,\n"
                                           "cantvendida,\n"
                                           "precio,\n"
                                           "tipo"));
  // Only rows with a matching promocionesdet line count, so the join is an inner one: the
  // lookup then starts from the line's keys in promocionesdet instead of every promotion.
  const QDateTime ahora = Ahora();
  // The hour windows are kept to the minute.
  const QTime hora(ahora.time().hour(), ahora.time().minute());
  q.ParamByName(QStringLiteral("Hoy")).setAsDate(ahora.date());
  q.ParamByName(QStringLiteral("Hora")).setAsTime(hora);

  std::vector<TArticuloItem*> conPromocion;
  for (const auto& linea : Venta.List()) {
    TArticuloItem* l = linea.get();
    if (l->IsMultiPrecio) { // lines priced by quantity tiers take no promotion
      dejaPromocion(*l);
      continue;
    }
    log.Log(synlog::sllInfo,
            QStringLiteral("Hacemos una consulta para obtener todas las promociones que aplican al artículo"));
    log.Log(synlog::sllInfo, q.SQL.Text());
    log.Log(synlog::sllInfo, QStringLiteral("Articulo = %1, Unidad = %2, Categoria = %3, Departamento = %4")
                                 .arg(l->Clave).arg(l->ClaveUnidad).arg(l->Categoria).arg(l->Departamento));
    q.Close();
    q.ParamByName(QStringLiteral("Articulo")).setAsInteger(l->Clave);
    q.ParamByName(QStringLiteral("Unidad")).setAsInteger(l->ClaveUnidad);
    q.ParamByName(QStringLiteral("Categoria")).setAsInteger(l->Categoria);
    q.ParamByName(QStringLiteral("Departamento")).setAsInteger(l->Departamento);
    q.Open();
    if (q.IsEmpty()) {
      dejaPromocion(*l);
      continue;
    }

    // The line starts from the cashier's own discount: a promotion that applies replaces it,
    // one that does not (or no longer does) leaves it.
    l->Descuento = l->DescuentoManual;
    l->DescuentoUsuario = l->DescuentoManual;
    l->DescuentoEfectivo = Currency();
    l->Precio = l->PrecioOriginal;
    for (; !q.Eof(); q.Next()) {
      const int clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
      const Currency N = q.FieldByName(QStringLiteral("cantpromocion")).AsCurrency();
      const Currency M = q.FieldByName(QStringLiteral("cantvendida")).AsCurrency();
      const int tipo = q.FieldByName(QStringLiteral("tipo")).AsInteger();
      const int unidad = q.FieldByName(QStringLiteral("unidad")).AsInteger();
      const int agrupacion = q.FieldByName(QStringLiteral("agrupacion")).AsInteger();
      const Currency precio = q.FieldByName(QStringLiteral("precio")).AsCurrency();
      const int articulo = q.FieldByName(QStringLiteral("articulo")).AsInteger();
      const int restriccion = q.FieldByName(QStringLiteral("restriccion")).AsInteger();

      TPromotionGroup* grupo = nullptr;
      if (agrupacion == PromotionGroups::taArticulo || agrupacion == PromotionGroups::taDepartamento)
        grupo = FPromotionContainer.FindGroup(clave);
      else if (agrupacion == PromotionGroups::taCategoria)
        grupo = FPromotionContainer.FindGroup(PromotionGroups::taCategoria, l->Clave, l->Precio, restriccion,
                                              l->ClaveUnidad, unidad, clave);
      else
        continue; // no other grouping exists
      if (!grupo) {
        grupo = FPromotionContainer.AddGroup();
        grupo->ID = clave;
      }
      TPromotionItem* item = grupo->GetAvailable();
      if (!item) {
        item = grupo->AddPromotionItem();
        item->Clave = clave;
        item->Promocion = agrupacion == PromotionGroups::taArticulo ? clave : articulo;
        item->Precio = agrupacion == PromotionGroups::taArticulo ? precio : l->Precio;
        item->Unidad = unidad;
        item->ClaveArticulo = l->Clave;
        item->UnidadArticulo = l->ClaveUnidad;
        item->Tipo = tipo;
        item->Agrupacion = static_cast<unsigned char>(agrupacion);
        item->CantidadPromocion = N;
        item->CantidadVendida = M;
      }
      // Two rows of one promotion can match the same line; it counts once in a set.
      if (!item->ItemExists(l)) item->AddItem(l);
      PromotionGroups::CalculaPromocion(*item);
      PromotionGroups::SeleccionaPromocion(FPromotionContainer, l, bRedondeo);
    }
    q.Close();
    MarcaPromocion(*l);
    conPromocion.push_back(l);
    PromotionGroups::AplicaPromocionActiva(PromotionGroups::PromocionActiva(FPromotionContainer, l), bRedondeo);
  }
  // A line whose promotion no longer applies went back to its own price above: priced again
  // here, so its amount and taxes are never those of the promotion it lost.
  for (TArticuloItem* l : conPromocion)
    if (!PromotionGroups::PromocionActiva(FPromotionContainer, l)) AplicaPrecio(*l);
}

// --- Discounts -------------------------------------------------------------------------------------

void TMotorPrecios::AplicaDescuentoVolumen(TArticuloItem& Item) {
  if (FSinDescuento) return;
  const money::RoundingMode modo = money::threadRoundingMode();
  db::TZQuery& q = Consulta(FQryVolumen,
                            QStringLiteral("SELECT MAX(porcentaje) AS porcent, MAX(cantidad) AS cantidad, COUNT(*) FROM descuentos\n"
                                           "WHERE fechaini <= :Hoy AND \n"
                                           "fechafin >= :Hoy\n"
                                           "AND (articulo = :Articulo\n"
                                           "OR departamento = :Departamento\n"
                                           "OR categoria = :Categoria\n"
                                           ") AND volumen <= :Cantidad"));
  const QDate hoy = Ahora().date();
  // Read, or as this change of the ticket read it.
  const TVolumenLeido* leido = nullptr;
  if (FCambios > 0)
    for (const TVolumenLeido& v : FVolumenLeido)
      if (v.articulo == Item.Clave && v.departamento == Item.Departamento && v.categoria == Item.Categoria &&
          v.cantidad == Item.Cantidad && v.hoy == hoy)
        leido = &v;
  TVolumenLeido lectura;
  if (!leido) {
    q.ParamByName(QStringLiteral("Hoy")).setAsDate(hoy);
    q.ParamByName(QStringLiteral("Articulo")).setAsInteger(Item.Clave);
    q.ParamByName(QStringLiteral("Departamento")).setAsInteger(Item.Departamento);
    q.ParamByName(QStringLiteral("Categoria")).setAsInteger(Item.Categoria);
    q.ParamByName(QStringLiteral("Cantidad")).setAsCurrency(Item.Cantidad);
    q.Open();
    lectura = {Item.Clave, Item.Departamento, Item.Categoria, Item.Cantidad, hoy,
               q.Fields(2).AsInteger(), q.Fields(0).AsCurrency(), q.Fields(1).AsCurrency()};
    q.Close();
    if (FCambios > 0) FVolumenLeido.push_back(lectura);
    leido = &lectura;
  }
  const int cuenta = leido->cuenta;
  const Currency P = leido->porcentaje;
  const Currency C = leido->importe;
  if (cuenta >= 1) {
    Currency V = P;
    // The amount off per unit as a percentage, when it beats the percentage off; a line
    // priced 0 takes the percentage. The amount comes off the line's own price (its tier's, its
    // level's), which the card commission then raises as it raises the rest: the percentage is
    // the same whether the line's shown price has the commission at the time or not.
    const Currency precio = VentasTypes::PrecioSinComision(Item);
    if (precio > Currency() && C >= P.multiply(precio, modo).divide(kCien, modo))
      V = (C * int64_t(100)).divide(precio, modo);
    // A discount never goes past the whole price.
    V = std::min(V, kCien);
    Item.DescuentoFechas = V;
    Item.Descuento = (V >= rDescuento || !Item.DescuentoAutomatico) ? V : rDescuento;
  } else {
    // No row applies to the line as it is now (its quantity dropped below every volume, or the
    // rows' dates ended): the percentage found for it before is gone, as for a new line.
    Item.DescuentoFechas = Currency();
    if (rDescuento > Currency() && Item.DescuentoAutomatico) Item.Descuento = rDescuento;
  }
}

Currency TMotorPrecios::DescuentoPropio(const TArticuloItem& Item) const {
  const Currency propio = Item.DescuentoUsuario >= Item.DescuentoFechas ? Item.DescuentoUsuario : Item.DescuentoFechas;
  // The customer's discount never takes away a larger one of the line (a promotion's, the
  // cashier's, the volume's).
  if (propio < rDescuento && Item.DescuentoAutomatico) return rDescuento;
  return propio;
}

void TMotorPrecios::AplicaDescuentoTotal(TVenta& Venta) {
  if (Venta.Count() == 0 || FSinDescuento) return;
  if (Venta.EsDevolucion()) {
    // A return refunds each line at the discount it was sold with (kept as its own), whatever
    // ticket or volume discount its quantities would earn today.
    for (const auto& l : Venta.List()) {
      l->Descuento = l->DescuentoUsuario;
      AplicaPrecio(*l);
    }
    return;
  }
  const money::RoundingMode modo = money::threadRoundingMode();
  Currency T, Nn;
  for (const auto& l : Venta.List()) {
    // The unit price the line is charged at (its base price and card commission): a promotion
    // pass leaves the lines of a set at the set's price without commission until they are
    // priced again, which must not decide the ticket's discount.
    const Currency precio =
        VentasTypes::AumentaPorcentaje(VentasTypes::PrecioSinComision(*l), l->ComisionTarjeta, modo);
    const Currency importe = l->Cantidad.multiply(precio, modo);
    T += importe;
    Nn += VentasTypes::QuitaPorcentaje(importe, DescuentoPropio(*l), modo);
  }
  db::TZQuery& q = Consulta(FQryTotal, QStringLiteral("SELECT total, porcentaje, cantidad FROM descuentos WHERE total <= :Total\n"
                                                      "AND total > 0 AND fechaini <= :Hoy AND\n"
                                                      "fechafin >= :Hoy ORDER BY total DESC"));
  q.ParamByName(QStringLiteral("Total")).setAsCurrency(T);
  q.ParamByName(QStringLiteral("Hoy")).setAsDate(Ahora().date());
  q.Open();
  bool aplica = false;
  Currency P;
  if (!q.IsEmpty()) {
    const Currency total = q.Fields(0).AsCurrency();
    P = std::min(q.Fields(1).AsCurrency(), kCien);
    const Currency D = VentasTypes::QuitaPorcentaje(T, P, modo);
    // The ticket discount applies when it gives at least what the lines' own discounts give.
    aplica = T >= total && D <= Nn;
  }
  q.Close();
  // Without the ticket discount every line goes back to its own discount, also when a
  // ticket discount it had before no longer applies (the ticket got smaller).
  for (const auto& l : Venta.List()) {
    l->Descuento = aplica ? P : DescuentoPropio(*l);
    AplicaPrecio(*l);
  }
}

VentasTypes::TTotalesVenta TMotorPrecios::CalculaTotales(TVenta& Venta) {
  AplicaDescuentoTotal(Venta);
  return VentasTypes::Totales(Venta, bRedondeoTotal);
}

// --- Stock check ------------------------------------------------------------------------------------

std::optional<Currency> TMotorPrecios::CantidadBaseUnidad(int Articulo, int Unidad) {
  db::TZQuery& q = Consulta(FQryFactor, QStringLiteral("SELECT cantidad_base FROM equivalencias\n"
                                                       "WHERE articulo = :Articulo AND unidad_equi = :Unidad"));
  q.ParamByName(QStringLiteral("Articulo")).setAsInteger(Articulo);
  q.ParamByName(QStringLiteral("Unidad")).setAsInteger(Unidad);
  q.Open();
  std::optional<Currency> factor;
  if (!q.IsEmpty() && !q.Fields(0).IsNull()) factor = q.Fields(0).AsCurrency();
  q.Close();
  return factor;
}

Currency TMotorPrecios::CantidadBase(const TArticuloItem& Item) {
  Currency factor(1);
  if (Item.IsEquivalencia && Item.ClaveUnidad != Item.UnidadBase)
    factor = CantidadBaseUnidad(Item.Clave, Item.ClaveUnidad).value_or(Currency(1));
  return Item.Cantidad.multiply(factor, money::threadRoundingMode());
}

std::vector<std::pair<int, Currency>> TMotorPrecios::Componentes(int Kit) {
  std::vector<std::pair<int, Currency>> componentes;
  db::TZQuery& q = Consulta(FQryJuego, QStringLiteral("SELECT articulo, cantidad FROM juegos WHERE clave = :Kit"));
  q.ParamByName(QStringLiteral("Kit")).setAsInteger(Kit);
  q.Open();
  for (; !q.Eof(); q.Next())
    if (!q.Fields(0).IsNull())
      componentes.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).IsNull() ? Currency() : q.Fields(1).AsCurrency());
  q.Close();
  return componentes;
}

Currency TMotorPrecios::CantidadEnTicket(const TVenta& Venta, int Articulo) {
  const money::RoundingMode modo = money::threadRoundingMode();
  Currency S;
  for (const auto& l : Venta.List()) {
    if (l->Tipo == 1) {
      // A kit takes its components, by the quantity its sale moves of each.
      for (const auto& [componente, cantidad] : Componentes(l->Clave))
        if (componente == Articulo) S += l->Cantidad.multiply(cantidad, modo);
    } else if (l->Clave == Articulo) {
      S += CantidadBase(*l);
    }
  }
  return S;
}

namespace {

// The stock warnings, least to most serious.
enum TAviso { avNinguno, avMinimo, avCantidadInformada, avSinDisponibilidad };

// The warning for stock E and minimum Mn when the ticket takes S of the article, Q of it by
// the line checked.
TAviso Aviso(Currency E, Currency Mn, Currency S, Currency Q) {
  const Currency R = E - S;
  if (R < Currency()) return avSinDisponibilidad;
  if (Mn - R >= Currency()) return avMinimo;
  if (R <= Q - S + Mn) return avCantidadInformada;
  return avNinguno;
}

} // namespace

TMotorPrecios::TExistencia TMotorPrecios::Existencia(int Articulo) {
  db::TZQuery& q = Consulta(FQryExistencia, QStringLiteral("SELECT ae.existencia, a.minimo, ae.cantidad_cnt, a.cantidad_cnt,\n"
                                                           "ae.cveArticulo\n"
                                                           "FROM articulos a\n"
                                                           "LEFT JOIN almacen_existencia ae ON (ae.cveArticulo = a.clave\n"
                                                           "AND ae.cveAlmacen = :Almacen)\n"
                                                           "WHERE a.clave = :Articulo"));
  q.ParamByName(QStringLiteral("Articulo")).setAsInteger(Articulo);
  q.ParamByName(QStringLiteral("Almacen")).setAsInteger(cveAlmacenTrabajo);
  q.Open();
  TExistencia e;
  // A missing stock row reads as stock 0 and minimum 0; an empty stock control counts as on.
  if (!q.IsEmpty()) {
    const bool fila = !q.Fields(4).IsNull();
    e.existencia = fila && !q.Fields(0).IsNull() ? q.Fields(0).AsCurrency() : Currency();
    e.minimo = fila && !q.Fields(1).IsNull() ? q.Fields(1).AsCurrency() : Currency();
    const QString cnt = (fila ? q.Fields(2) : q.Fields(3)).AsString().trimmed();
    e.controla = cnt.isEmpty() || cnt.startsWith(QLatin1Char('S'), Qt::CaseInsensitive);
  }
  q.Close();
  return e;
}

void TMotorPrecios::VerificaExistencia(TVenta& Venta, TArticuloItem& Item) {
  // A return puts its lines' stock back: there is nothing it could run short of.
  if (!MsgBajoInventario || Venta.EsDevolucion()) return;
  TAviso aviso = avNinguno;
  if (Item.Tipo == 1) {
    // A kit's sale moves the stock of its components, never the kit's own: each component
    // that controls its stock is checked against everything the ticket takes of it.
    // A component listed twice in the kit is checked once, for all the line takes of it.
    const money::RoundingMode modo = money::threadRoundingMode();
    std::map<int, Currency> linea;
    for (const auto& [componente, cantidad] : Componentes(Item.Clave))
      linea[componente] += Item.Cantidad.multiply(cantidad, modo);
    for (const auto& [componente, cantidad] : linea) {
      const TExistencia e = Existencia(componente);
      if (!e.controla) continue;
      aviso = std::max(aviso, Aviso(e.existencia, e.minimo, CantidadEnTicket(Venta, componente), cantidad));
    }
  } else {
    if (!Item.ControlInventario) return;
    const TExistencia e = Existencia(Item.Clave);
    // Everything the ticket takes of this article (its kits included), this line included, in
    // base units; the line's own quantity is compared in base units too.
    aviso = Aviso(e.existencia, e.minimo, CantidadEnTicket(Venta, Item.Clave), CantidadBase(Item));
  }
  const unsigned flags = ui::MB_OK | ui::MB_ICONINFORMATION;
  switch (aviso) {
    case avSinDisponibilidad:
      ui::MessageBox(kMsgSinDisponibilidad, kCaptionExistencia, flags);
      if (sCantidadNegativa == QLatin1String("N")) bEliminaArtSinExistencia = true;
      break;
    case avMinimo:
      ui::MessageBox(kMsgMinimo, kCaptionExistencia, flags);
      break;
    case avCantidadInformada:
      ui::MessageBox(kMsgCantidadInformada, kCaptionExistencia, flags);
      if (sCantidadNegativa == QLatin1String("N")) bEliminaArtSinExistencia = true;
      break;
    case avNinguno:
      break;
  }
}

} // namespace MotorPrecios
