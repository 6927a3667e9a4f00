#include "sales/motor/VentaDetalle.h"

#include "catalogue/Existencias.h"
#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "sales/ConfigVentas.h"
#include "sales/motor/VentasTypes.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace VentaDetalle {

using db::TSql;
using money::Currency;
using VentasTypes::TArticuloItem;
using VentasTypes::TVenta;

namespace {

using VentasTypes::kDevolucion;
const QString kCotizacion = QStringLiteral("COTIZACION");
const QString kPedido = QStringLiteral("PEDIDO");
const QString kApartado = QStringLiteral("APARTADO");

bool EsTipo(const TVenta& v, const QString& tipo) {
  return v.Comprobante.trimmed().compare(tipo, Qt::CaseInsensitive) == 0;
}

// The rate in percent of a stored VentasDetImpuestos.TasaoCuota (the fraction TasaoCuota
// writes, up to six decimals): its decimal point moved two places, exactly.
std::optional<Currency> TasaDeTasaoCuota(const QString& Texto) {
  const qsizetype punto = Texto.indexOf(QLatin1Char('.'));
  const QString fraccion = (punto < 0 ? QString() : Texto.mid(punto + 1)).leftJustified(2, QLatin1Char('0'));
  const QString resto = fraccion.mid(2);
  return Currency::parse((punto < 0 ? Texto : Texto.left(punto)) + fraccion.left(2) +
                         (resto.isEmpty() ? QString() : QLatin1Char('.') + resto));
}

// Base units in one unit of the line: equivalencias.cantidad_base as stored now; 0 gives 1.
// No row: none.
std::optional<Currency> Factor(db::TZConnection& conn, int articulo, int unidad) {
  TSql s(conn, QStringLiteral("select cantidad_base as cantidad from equivalencias where articulo = :articulo "
                              "and unidad_equi = :unidad"));
  s.p(QStringLiteral("articulo"), articulo).p(QStringLiteral("unidad"), unidad);
  db::TZQuery& q = s.Abre();
  if (q.Eof())
    return std::nullopt;
  const Currency f = q.Fields(0).IsNull() ? Currency() : q.Fields(0).AsCurrency();
  return f.isZero() ? Currency(1) : f;
}

// Precio × Cantidad × (1 − Descuento / 100), cut once by the mode.
Currency ImporteNeto(const TArticuloItem& l, money::RoundingMode modo) {
  return Currency::mulDiv(__int128(l.Precio.raw()) * l.Cantidad.raw(), __int128(100 * 10000) - l.Descuento.raw(),
                          __int128(10000) * (100 * 10000), modo);
}

// `sql` once per 50 articles, its "%1" the list of their keys (bound :a0, :a1, ...), each
// statement handed to `corre` to bind the rest and run it.
void PorLotes(db::TZConnection& conn, const std::set<int>& articulos, const QString& sql,
              const std::function<void(TSql&)>& corre) {
  constexpr size_t kPorSentencia = 50;
  std::vector<int> claves(articulos.begin(), articulos.end());
  for (size_t desde = 0; desde < claves.size(); desde += kPorSentencia) {
    const size_t n = std::min(kPorSentencia, claves.size() - desde);
    QStringList marcas;
    for (size_t i = 0; i < n; ++i) marcas << QStringLiteral(":a%1").arg(i);
    TSql s(conn, sql.arg(marcas.join(QStringLiteral(", "))));
    for (size_t i = 0; i < n; ++i) s.p(QStringLiteral("a%1").arg(i), claves[desde + i]);
    corre(s);
  }
}

// The sale becomes the last sale of its articles: one statement for up to 50 of them.
void ActualizaUltVenta(db::TZConnection& conn, const std::set<int>& articulos, int venta) {
  PorLotes(conn, articulos, QStringLiteral("UPDATE articulos SET ultventa = :venta WHERE clave IN (%1)"),
           [venta](TSql& upd) { upd.p(QStringLiteral("venta"), venta).Ejecuta(); });
}


// ventasdet.ventareforden of a line: a return line names the sold line it gives back (null
// when it gives back none); any other line keeps its own position.
QVariant OrdenReferida(const TArticuloItem& l, bool Devolucion) {
  const int orden = Devolucion ? l.OrdenVentaRef : l.Orden;
  return orden < 0 ? QVariant() : QVariant(orden);
}

// Base units in one unit of the line; sold in its base unit, one: nothing to look up. A sale
// line in a unit the article no longer has (another workstation deleted it since the line was
// entered, or the ticket was reopened after that) is refused: counted as one base unit, a box
// would take one piece from the stock. A return line that names its sold line gives back per
// unit what that line took (FactorVendido); one that names none, one base unit per unit of a
// unit the article no longer has.
Currency FactorLinea(db::TZConnection& conn, const TVenta& Venta, const TArticuloItem& l, bool Devolucion) {
  if (Devolucion)
    if (const std::optional<Currency> f = FactorVendido(conn, Venta, l)) return *f;
  if (!l.IsEquivalencia && l.UnidadBase > 0 && l.ClaveUnidad == l.UnidadBase)
    return Currency(1);
  if (const std::optional<Currency> f = Factor(conn, l.Clave, l.ClaveUnidad))
    return *f;
  if (!Devolucion && l.ClaveUnidad > 0 && (l.IsEquivalencia || l.UnidadBase > 0))
    throw EUnidadEliminada(l.NombreUnidad.trimmed(), l.Articulo.trimmed());
  return Currency(1);
}


// The cost of one unit of the line as its row stores it: a line of a return that names its
// sold line keeps the cost that line was stored with; any other line carries the cost of its
// article's base unit, times the base units its unit holds (a return line scanned into the
// return puts back those base units, as a sale line takes them).
Currency CostoLinea(const TArticuloItem& l, Currency factor, bool Devolucion) {
  if (Devolucion && l.OrdenVentaRef >= 0) return l.Costo;
  return l.Costo.multiply(factor, money::threadRoundingMode());
}

// An order moves stock when it is saved as an order; the sale that later delivers it does not.
bool SeMueveExistencia(const TVenta& Venta) {
  return !EsTipo(Venta, kCotizacion) && (Venta.ClavePedido.trimmed().isEmpty() || EsTipo(Venta, kPedido));
}

} // namespace

QString SqlTipoVendido(const QString& V, const QString& A) {
  return QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM ventasdet kc WHERE kc.venta = %1.venta AND kc.orden = %1.orden "
                        "AND kc.juego > 0 AND %1.juego = 0) THEN 1 ELSE COALESCE(%2.tipo, 3) END")
      .arg(V, A);
}

void ReleeArticulos(db::TZConnection& conn, TVenta& Venta) {
  std::set<int> articulos;
  for (const auto& l : Venta.List())
    if (l->Clave > 0) articulos.insert(l->Clave);
  std::map<int, int> tipos;
  PorLotes(conn, articulos, QStringLiteral("SELECT clave, tipo FROM articulos WHERE clave IN (%1)"), [&tipos](TSql& s) {
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) tipos[q.Fields(0).AsInteger()] = q.Fields(1).AsInteger();
  });
  const bool devolucion = EsTipo(Venta, kDevolucion);
  // A return's line gives back what its sold line took: a line sold as a kit (its component
  // rows stored) stays a kit, also when its article has been made a plain one since.
  std::set<int> kitsVendidos;
  bool okRef = false;
  const int ventaRef = Venta.VentaRef.toInt(&okRef);
  if (devolucion && okRef) {
    TSql s(conn, QStringLiteral("SELECT DISTINCT orden FROM ventasdet WHERE venta = :venta AND juego > 0"));
    for (db::TZQuery& q = s.p(QStringLiteral("venta"), ventaRef).Abre(); !q.Eof(); q.Next())
      kitsVendidos.insert(q.Fields(0).AsInteger());
  }
  for (const auto& l : Venta.List()) {
    if (l->Clave <= 0) continue;
    const auto t = tipos.find(l->Clave);
    if (t == tipos.end()) throw EArticuloEliminado(l->Articulo.trimmed());
    if (!devolucion)
      l->Tipo = t->second;
    else if (l->OrdenVentaRef >= 0 && kitsVendidos.count(l->OrdenVentaRef))
      l->Tipo = 1;
  }
}

std::optional<Currency> FactorVendido(db::TZConnection& conn, const TVenta& Venta, const TArticuloItem& l) {
  bool okRef = false;
  const int ventaRef = Venta.VentaRef.toInt(&okRef);
  if (!EsTipo(Venta, kDevolucion) || !okRef || l.OrdenVentaRef < 0) return std::nullopt;
  const QVariant f = TSql(conn, QStringLiteral("SELECT cantidadequi FROM ventasdet WHERE venta = :venta AND juego = 0 "
                                               "AND orden = :orden"))
                         .p(QStringLiteral("venta"), ventaRef)
                         .p(QStringLiteral("orden"), l.OrdenVentaRef)
                         .Escalar();
  if (!f.isValid() || f.isNull() || f.value<Currency>() <= Currency()) return std::nullopt;
  return f.value<Currency>();
}

std::vector<TComponente> ComponentesLinea(db::TZConnection& conn, const TVenta& Venta, const TArticuloItem& l) {
  const money::RoundingMode modo = money::threadRoundingMode();
  std::vector<TComponente> componentes;
  bool okRef = false;
  const int ventaRef = Venta.VentaRef.toInt(&okRef);
  if (EsTipo(Venta, kDevolucion) && okRef && l.OrdenVentaRef >= 0) {
    // The kit as it was sold: its stored component rows, for the share of the sold kits given back.
    const QVariant vendidos = TSql(conn, QStringLiteral("SELECT cantidad FROM ventasdet WHERE venta = :venta AND "
                                                        "orden = :orden AND juego = 0"))
                                  .p(QStringLiteral("venta"), ventaRef)
                                  .p(QStringLiteral("orden"), l.OrdenVentaRef)
                                  .Escalar();
    const Currency kits = vendidos.isValid() ? vendidos.value<Currency>() : Currency();
    if (kits > Currency()) {
      TSql comp(conn, QStringLiteral("SELECT v.articulo, v.cantidad, a.cantidad_cnt FROM ventasdet v\n"
                                     "JOIN articulos a ON (a.clave = v.articulo)\n"
                                     "WHERE v.venta = :venta AND v.orden = :orden AND v.juego > 0 ORDER BY v.juego"));
      comp.p(QStringLiteral("venta"), ventaRef).p(QStringLiteral("orden"), l.OrdenVentaRef);
      for (db::TZQuery& q = comp.Abre(); !q.Eof(); q.Next())
        componentes.push_back({q.Fields(0).AsInteger(),
                               Currency::mulDiv(__int128(q.Fields(1).AsCurrency().raw()), l.Cantidad.raw(), kits.raw(), modo),
                               q.Fields(2).AsString()});
      if (!componentes.empty()) return componentes;
    }
  }
  // Each component moves by the kit's quantity (the kit's own unit factor does not apply).
  TSql comp(conn, QStringLiteral("SELECT j.articulo, j.cantidad, a.cantidad_cnt FROM juegos j\n"
                                 "JOIN articulos a ON (a.clave = j.articulo)\nWHERE j.clave = :kit"));
  comp.p(QStringLiteral("kit"), l.Clave);
  for (db::TZQuery& q = comp.Abre(); !q.Eof(); q.Next())
    componentes.push_back({q.Fields(0).AsInteger(), l.Cantidad.multiply(q.Fields(1).AsCurrency(), modo),
                           q.Fields(2).AsString()});
  return componentes;
}

Currency PrecioBaseGuardado(const TArticuloItem& Linea) { return PrecioBaseGuardado(Linea, money::threadRoundingMode()); }

Currency PrecioBaseGuardado(const TArticuloItem& Linea, money::RoundingMode Modo) {
  return Currency::fromDouble(Linea.PrecioBase(), Modo);
}

QString TasaoCuota(Currency tasa) {
  const int64_t r = tasa.raw();
  const int64_t a = r < 0 ? -r : r;
  return QStringLiteral("%1%2.%3")
      .arg(r < 0 ? QStringLiteral("-") : QString())
      .arg(a / 1000000)
      .arg(a % 1000000, 6, 10, QLatin1Char('0'));
}

void CargaImpuestosVendidos(db::TZConnection& conn, TArticuloItem& Linea, int Venta, int Orden) {
  Linea.ImpuestosManager().Clear();
  TSql s(conn, QStringLiteral("SELECT ClaveSat, TipoFactor, TasaoCuota FROM VentasDetImpuestos WHERE venta = :venta "
                              "AND orden = :orden ORDER BY ClaveSat"));
  s.p(QStringLiteral("venta"), Venta).p(QStringLiteral("orden"), Orden);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    const QString texto = q.Fields(2).AsString().trimmed();
    const std::optional<Currency> tasa = TasaDeTasaoCuota(texto);
    if (!tasa)
      throw std::runtime_error(QStringLiteral("La tasa de impuesto \"%1\" guardada con la venta no es un número: la "
                                              "devolución no se puede cargar.")
                                   .arg(texto)
                                   .toStdString());
    ImpuestosTypes::TImpuesto* t = Linea.ImpuestosManager().Add();
    t->SetClaveSat(q.Fields(0).AsString().trimmed());
    t->SetTipoFactor(q.Fields(1).AsString().trimmed());
    t->SetImpuesto(*tasa);
  }
}

Currency CantidadExistencia(Currency Factor, Currency Cantidad, bool Devolucion) {
  const Currency c = Factor.multiply(Cantidad, money::threadRoundingMode());
  return (!Devolucion && c.isZero()) ? Currency(1) : c;
}

bool RedondeoDeVenta(db::TZConnection& conn, int Venta) {
  const bool ahora = ConfigVentas::LeeRedondeo();
  TSql v(conn, QStringLiteral("SELECT COALESCE(total, 0) - COALESCE(redondeo, 0) FROM ventas WHERE clave = :venta"));
  v.p(QStringLiteral("venta"), Venta);
  if (v.Abre().Eof()) return ahora;
  const Currency suma = v.q.Fields(0).AsCurrency();
  std::vector<VentasTypes::TLineaGuardada> lineas;
  TSql s(conn, QStringLiteral("SELECT COALESCE(a.tipo, 3), d.cantidad, d.precio, COALESCE(d.descuento, 0)\n"
                              "FROM ventasdet d LEFT JOIN articulos a ON (a.clave = d.articulo)\n"
                              "WHERE d.venta = :venta AND COALESCE(d.juego, 0) = 0"));
  s.p(QStringLiteral("venta"), Venta);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    lineas.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsCurrency(), q.Fields(2).AsCurrency(), q.Fields(3).AsCurrency()});
  return VentasTypes::RedondeoGuardado(lineas, suma, ahora);
}

TLineasLeidas LeeLineas(db::TZConnection& conn, const TVenta& Venta) {
  const bool devolucion = EsTipo(Venta, kDevolucion);
  TLineasLeidas leidas;
  for (const auto& l : Venta.List()) {
    leidas.Factores.push_back(FactorLinea(conn, Venta, *l, devolucion));
    leidas.Componentes.push_back(l->Tipo == 1 ? ComponentesLinea(conn, Venta, *l) : std::vector<TComponente>());
  }
  return leidas;
}

void GuardaDetalleVenta(db::TZConnection& conn, const TVenta& Venta, int cveAlmacen, bool MueveExistencia) {
  GuardaDetalleVenta(conn, Venta, cveAlmacen, MueveExistencia, LeeLineas(conn, Venta));
}

void GuardaDetalleVenta(db::TZConnection& conn, const TVenta& Venta, int cveAlmacen, bool MueveExistencia,
                        const TLineasLeidas& Leidas) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.GuardaDetalleVenta;"));
  const money::RoundingMode modo = money::threadRoundingMode();
  const int venta = Venta.Venta.toInt();
  const bool devolucion = EsTipo(Venta, kDevolucion);
  const bool apartado = EsTipo(Venta, kApartado);
  const bool esServicioConComision =
      EsTipo(Venta, QStringLiteral("TICKET")) || EsTipo(Venta, QStringLiteral("FACTURA")) ||
      EsTipo(Venta, QStringLiteral("NOTA"));
  const bool mueveExistencia = SeMueveExistencia(Venta);
  bool okRef = false;
  const int ventaRef = Venta.VentaRef.toInt(&okRef);

  TSql ins(conn, QStringLiteral(
                     "INSERT INTO ventasdet (venta, orden, articulo, cantidad, precio, costo, utilidad, cantidadequi, "
                     "iva, ieps, unidad, descuento, juego, devolucion, ventareforden, comentario, fecha, cantidad_cnt, "
                     "promocion, PrecioBase)\n"
                     "VALUES(:venta, :orden, :articulo, :cantidad, :precio, :costo, :utilidad, :cantidadequi, :iva, "
                     ":ieps, :unidad, :descuento, 0, 0, :ventareforden, :comentario, :fecha, :cnt, 0, :preciobase)"));

  std::set<int> ultimaVenta;  // the articles this sale becomes the last sale of

  const auto& lineas = Venta.List();
  for (int i = 0; i < int(lineas.size()); ++i) {
    const TArticuloItem& l = *lineas[size_t(i)];
    if (devolucion && l.Cantidad.isZero()) continue;

    QVariant comentario;
    if (!l.Comentario.trimmed().isEmpty())
      comentario = TSql(conn, QStringLiteral("SELECT clavecoment FROM insertacoment(:comentario)"))
                       .p(QStringLiteral("comentario"), l.Comentario)
                       .Escalar();

    const Currency factor = Leidas.Factores.at(size_t(i));
    const Currency cantidadExistencia = CantidadExistencia(factor, l.Cantidad, devolucion);
    const Currency costo = CostoLinea(l, factor, devolucion);
    Currency utilidad = ImporteNeto(l, modo) - costo.multiply(l.Cantidad, modo);
    if (esServicioConComision && l.Tipo == 2) utilidad = l.ComisionLocal;

    ins.p(QStringLiteral("venta"), venta)
        .p(QStringLiteral("orden"), i)
        .p(QStringLiteral("articulo"), l.Clave)
        .c(QStringLiteral("cantidad"), l.Cantidad)
        .c(QStringLiteral("precio"), l.Precio)
        .c(QStringLiteral("costo"), costo)
        .c(QStringLiteral("utilidad"), utilidad)
        .c(QStringLiteral("cantidadequi"), factor)
        .c(QStringLiteral("iva"), l.ImporteIVA())
        .c(QStringLiteral("ieps"), l.ImporteIEPS())
        .p(QStringLiteral("unidad"), l.ClaveUnidad)
        .c(QStringLiteral("descuento"), l.Descuento)
        .p(QStringLiteral("ventareforden"), OrdenReferida(l, devolucion))
        .p(QStringLiteral("comentario"), comentario)
        .p(QStringLiteral("fecha"), l.Fecha.isValid() ? QVariant(l.Fecha.date()) : QVariant())
        .p(QStringLiteral("cnt"), l.ControlInventario ? QStringLiteral("S") : QStringLiteral("N"))
        .c(QStringLiteral("preciobase"), PrecioBaseGuardado(l));
    ins.Ejecuta();

    if (apartado)
      TSql(conn, QStringLiteral("INSERT INTO apartadosdet (apartado, articulo, cantidad, orden, estatus)\n"
                                "VALUES(:apartado, :articulo, :cantidad, :orden, 'A')"))
          .p(QStringLiteral("apartado"), Venta.CveApartado)
          .p(QStringLiteral("articulo"), l.Clave)
          .c(QStringLiteral("cantidad"), l.Cantidad)
          .p(QStringLiteral("orden"), i)
          .Ejecuta();

    // The sale line as it stands now, not as the return loaded it: another register may have
    // returned the goods or cancelled the sale since (its row lock makes this save run again
    // over what it committed).
    if (devolucion && okRef && l.OrdenVentaRef >= 0 &&
        TSql(conn, QStringLiteral("UPDATE ventasdet SET devolucion = COALESCE(devolucion, 0) + :cantidad,\n"
                                  "utilidad = utilidad - :utilidad\n"
                                  "WHERE venta = :venta AND juego = 0 AND orden = :orden\n"
                                  "AND cantidad - COALESCE(devolucion, 0) >= :cantidad\n"
                                  "AND EXISTS (SELECT 1 FROM ventas WHERE clave = :venta AND estatus = 'A')"))
                .c(QStringLiteral("cantidad"), l.Cantidad)
                .c(QStringLiteral("utilidad"), utilidad)
                .p(QStringLiteral("venta"), ventaRef)
                .p(QStringLiteral("orden"), l.OrdenVentaRef)
                .Ejecuta() == 0)
      throw EDevolucionSinVenta();

    if (!mueveExistencia) continue;
    // A return never becomes the article's last sale.
    if (l.Tipo != 1 && l.Tipo != 2 && MueveExistencia)
      Existencias::Suma(conn, cveAlmacen, l.Clave, devolucion ? cantidadExistencia : -cantidadExistencia);
    if (!devolucion) ultimaVenta.insert(l.Clave);

    if (l.Tipo == 1) {
      // Each component gets a row of its own after the kit line, juego 1, 2, ...
      int k = 0;
      for (const TComponente& c : Leidas.Componentes.at(size_t(i))) {
        const Currency cantidad = c.Cantidad;
        if (MueveExistencia) Existencias::Suma(conn, cveAlmacen, c.Articulo, devolucion ? cantidad : -cantidad);
        // Price and taxes stay on the kit line, so sums over a sale's rows count them once.
        TSql(conn, QStringLiteral("INSERT INTO ventasdet (venta, orden, juego, articulo, cantidad, precio, iva, "
                                  "descuento, devolucion, cantidad_cnt)\n"
                                  "VALUES(:venta, :orden, :juego, :articulo, :cantidad, 0, 0, :descuento, 0, :cnt)"))
            .p(QStringLiteral("venta"), venta)
            .p(QStringLiteral("orden"), i)
            .p(QStringLiteral("juego"), ++k)
            .p(QStringLiteral("articulo"), c.Articulo)
            .c(QStringLiteral("cantidad"), cantidad)
            .c(QStringLiteral("descuento"), l.Descuento)
            .p(QStringLiteral("cnt"), c.ControlInventario.isEmpty() ? QVariant() : QVariant(c.ControlInventario))
            .Ejecuta();
      }
    }
  }
  ActualizaUltVenta(conn, ultimaVenta, venta);
}

std::map<int, Currency> MovimientosExistencia(db::TZConnection& conn, const TVenta& Venta, const TLineasLeidas& Leidas) {
  std::map<int, Currency> movimientos;
  if (!SeMueveExistencia(Venta)) return movimientos;
  const bool devolucion = EsTipo(Venta, kDevolucion);
  const auto& lineas = Venta.List();
  for (size_t i = 0; i < lineas.size(); ++i) {
    const TArticuloItem& l = *lineas[i];
    if (devolucion && l.Cantidad.isZero()) continue;
    if (l.Tipo != 1 && l.Tipo != 2) {
      const Currency cantidad = CantidadExistencia(Leidas.Factores.at(i), l.Cantidad, devolucion);
      movimientos[l.Clave] += devolucion ? cantidad : -cantidad;
    }
    if (l.Tipo == 1)
      for (const TComponente& c : Leidas.Componentes.at(i))
        movimientos[c.Articulo] += devolucion ? c.Cantidad : -c.Cantidad;
  }
  return movimientos;
}

void GuardaImpuestos(db::TZConnection& conn, const TVenta& Venta) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.GuardaImpuestos;"));
  const bool devolucion = EsTipo(Venta, kDevolucion);
  TSql ins(conn, QStringLiteral("INSERT INTO VentasDetImpuestos (venta, articulo, orden,\n"
                                "ClaveSat, TipoFactor, TasaoCuota, Importe) VALUES(\n"
                                ":venta, :articulo, :orden, :clavesat, :tipofactor, :tasa, :importe)"));
  const auto& lineas = Venta.List();
  for (int i = 0; i < int(lineas.size()); ++i) {
    const TArticuloItem& l = *lineas[size_t(i)];
    // The line itself was not stored (GuardaDetalleVenta): no tax rows without it.
    if (devolucion && l.Cantidad.isZero()) continue;
    for (const auto& t : l.ImpuestosManager().List()) {
      ins.p(QStringLiteral("venta"), Venta.Venta.toInt())
          .p(QStringLiteral("articulo"), l.Clave)
          .p(QStringLiteral("orden"), i)
          .p(QStringLiteral("clavesat"), t->ClaveSat())
          .p(QStringLiteral("tipofactor"), t->TipoFactor())
          .p(QStringLiteral("tasa"), TasaoCuota(t->Impuesto()))
          .c(QStringLiteral("importe"), t->ImporteImpuesto());
      ins.Ejecuta();
    }
  }
}

void RegresaExistenciaPedido(db::TZConnection& conn, const QString& ClavePedido, int cveAlmacen) {
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmVentas.RegresaExistenciaPedido;"));
  bool ok = false;
  const int pedido = ClavePedido.trimmed().toInt(&ok);
  if (!ok) return;
  struct Renglon {
    int articulo;
    Currency cantidad;
    Currency equi;
    int juego;
    int tipo;
  };
  std::vector<Renglon> renglones;
  TSql sel(conn, QStringLiteral("SELECT v.articulo, v.cantidad, v.cantidadequi, v.juego, %1 FROM ventasdet v\n"
                                "LEFT JOIN articulos a ON (a.clave = v.articulo)\nWHERE v.venta = :pedido")
                     .arg(SqlTipoVendido(QStringLiteral("v"), QStringLiteral("a"))));
  sel.p(QStringLiteral("pedido"), pedido);
  for (db::TZQuery& q = sel.Abre(); !q.Eof(); q.Next())
    renglones.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsCurrency(),
                         q.Fields(2).IsNull() ? Currency(1) : q.Fields(2).AsCurrency(), q.Fields(3).AsInteger(),
                         q.Fields(4).IsNull() ? 3 : q.Fields(4).AsInteger()});
  for (const Renglon& r : renglones) {
    if (r.juego > 0)  // a kit component row holds the quantity its save took
      Existencias::Suma(conn, cveAlmacen, r.articulo, r.cantidad);
    else if (r.tipo != 1 && r.tipo != 2)
      Existencias::Suma(conn, cveAlmacen, r.articulo,
                        CantidadExistencia(r.equi.isZero() ? Currency(1) : r.equi, r.cantidad, false));
  }
  TSql(conn, QStringLiteral("DELETE FROM VentasDetImpuestos WHERE venta = :pedido"))
      .p(QStringLiteral("pedido"), pedido)
      .Ejecuta();
  TSql(conn, QStringLiteral("DELETE FROM ventasdet WHERE venta = :pedido")).p(QStringLiteral("pedido"), pedido).Ejecuta();
}

} // namespace VentaDetalle
