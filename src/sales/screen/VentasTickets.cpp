// The ticket tabs of the sales screen: creating, numbering, switching and closing them,
// reopening the tickets this register and user left open (their ventasareas rows) and
// copying the lines of a stored sale into the current ticket.
#include "sales/screen/Ventas.h"

#include "core/users/Autoriza.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/screen/VentasAreas.h"
#include "sales/screen/VentasRejilla.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>
#include <vector>

namespace Ventas {

namespace {

// Set while a tab other than the shown one is being closed: the strip then moves its active
// index by itself, and the next tab change only has to follow the shown ticket.
const char* const kCierraOtraPestana = "tolvarCierraOtraPestana";

class TMarcaEstado {
public:
  TMarcaEstado(TSystemVentasEstates& Estados, TSystemVentasEstate Estado) : FEstados(Estados), FEstado(Estado)
  {
    FEstados.Include(FEstado);
  }
  ~TMarcaEstado() { FEstados.Exclude(FEstado); }
  TMarcaEstado(const TMarcaEstado&) = delete;
  TMarcaEstado& operator=(const TMarcaEstado&) = delete;

private:
  TSystemVentasEstates& FEstados;
  TSystemVentasEstate FEstado;
};

QString TextoDescuento(Currency d) { return ui::FormatCurr(QStringLiteral("#,##0.00"), d) + QStringLiteral("%"); }

// The document name of a stored letter; Defecto for a letter the screen does not open with.
QString NombreComprobante(const QString& Letra, const QString& Defecto)
{
  static const QList<QPair<QString, QString>> kNombres = {
      {QStringLiteral("A"), QStringLiteral("AJUSTE")},     {QStringLiteral("C"), QStringLiteral("COTIZACION")},
      {QStringLiteral("D"), QStringLiteral("DEVOLUCION")}, {QStringLiteral("F"), QStringLiteral("FACTURA")},
      {QStringLiteral("N"), QStringLiteral("NOTA")},       {QStringLiteral("R"), QStringLiteral("APARTADO")},
      {QStringLiteral("T"), QStringLiteral("TICKET")}};
  for (const auto& n : kNombres)
    if (n.first == Letra)
      return n.second;
  return Defecto;
}

// The stored letter of a document name (APARTADO is R; the others their first letter).
QString LetraComprobante(const QString& Nombre)
{
  if (Nombre == QStringLiteral("APARTADO"))
    return QStringLiteral("R");
  return Nombre.left(1);
}

// A quantity as the code box takes it before "*": "2", "1.5".
QString TextoCantidad(Currency c)
{
  const int64_t raw = c.raw();
  const bool negativo = raw < 0;
  const int64_t a = negativo ? -raw : raw;
  QString s = QString::number(a / Currency::kScale);
  int64_t frac = a % Currency::kScale;
  if (frac != 0) {
    QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
    while (f.endsWith(QLatin1Char('0')))
      f.chop(1);
    s += QLatin1Char('.') + f;
  }
  return negativo ? QStringLiteral("-") + s : s;
}

// The ticket's delivery-service line (the configured service code), as a rebuilt ticket takes
// it: the last such line; none without one.
TArticuloItem* LineaServicio(const TVenta& Venta)
{
  TArticuloItem* servicio = nullptr;
  if (!rezConsts::sCodigoServicioEntrega.isEmpty())
    for (const auto& r : Venta.List())
      if (r->Codigo.compare(rezConsts::sCodigoServicioEntrega, Qt::CaseInsensitive) == 0)
        servicio = r.get();
  return servicio;
}

db::TZQuery& AbreConLog(db::TSql& s)
{
  synlog::Log(synlog::sllSQL, s.q.SQL.Text());
  return s.Abre();
}

// One stored line as read back from ventasareas.
struct TRenglonGuardado {
  QVariant orden;   // null when the row has none
  bool conArticulo = false;
  int articulo = 0;
  QString codigo, descrip, comentario, unidad, nombreUnidadBase;
  Currency cantidad, precio, precioOriginal, iva, ieps, descotorg, descfechas, descusuario, comisionTarjeta, costo;
  int tipo = 0, categoria = 0, departamento = 0, unidadBase = 0, cveUnidad = 0;
  bool descAuto = false, controlInventario = false;
  QDateTime fecha;
};

} // namespace

// --- Reopening the stored tickets ---------------------------------------------------------------

void TfrmVentas::RecuperaVentasGuardadas()
{
  if (SystemStates.Contains(stLoadingVentasGuardadas))
    return;
  TMarcaEstado marca(SystemStates, stLoadingVentasGuardadas);

  const QList<int> guardados = Areas->TicketsGuardados();
  for (int t : guardados) {
    bool abierto = false;
    for (int i = 0; i < VentasManager->Count(); ++i)
      abierto = abierto || VentasManager->Items(i)->Ticket == t;
    if (!abierto)
      CreaVenta(t);
  }
  if (VentasManager->Count() == 0)
    CreaVenta(-1);
  isLoaded = true;
  TaskBar->SetActiveTab(0);
}

void TfrmVentas::RecuperaVentaFromDB(int aTicket)
{
  TVenta* venta = CurrentTicket;
  if (!venta)
    return;
  db::TZConnection& conn = dm::dmDatos->sqlBase;

  // A ticket is rebuilt from scratch: lines already in memory would be doubled.
  ServicioComisionItem = nullptr;
  venta->FocusedItem = nullptr;
  venta->Clear();
  RefrescaLista();

  const bool conComision = Areas->TieneComisionTarjeta();
  const bool conSinDescuento = Areas->TieneSinDescuento();
  const bool conNivel = Areas->TieneTipoPrecio();
  // The unit key is looked up by the stored unit name; several units may share a name, so
  // one key is taken per row (one of the article's own units first, then a unit it has a price
  // in) and no row is doubled. A name no unit bears any more (renamed or deleted on another
  // workstation since the row was stored) leaves a line stored in the base unit in that unit,
  // by the key its row keeps, not in no unit at all.
  QString sql = QStringLiteral(
      "SELECT v.orden, v.articulo, v.codigo, v.descrip, v.cantidad, v.precio, v.PrecioOriginal, v.iva, v.ieps, "
      "v.tipo, v.descauto, v.descotorg, v.descfechas, v.descusuario, v.cliente, v.comprobante, v.categoria, "
      "v.departamento, v.comentario, v.fecha, v.vendedor, v.cantidad_cnt, v.unidad, v.unidadbase, "
      "v.nombreunidadbase, v.cvecard, v.DaysToApartado, ");
  if (conComision)
    sql += QStringLiteral("v.ComisionTarjeta, v.IsPagoTarjeta, ");
  if (conSinDescuento)
    sql += QStringLiteral("v.SinDescuento, ");
  if (conNivel)
    sql += QStringLiteral("v.TipoPrecio AS nivelticket, ");
  sql += QStringLiteral(
      "c.clave AS clientevigente, c.nombre, c.descuento, c.vencimcreden, c.precio AS tipoprecio, c.limitecredito, "
      "COALESCE((SELECT FIRST 1 u.clave FROM unidades u WHERE u.nombre = v.unidad "
      " ORDER BY CASE WHEN u.clave = a.unidade OR EXISTS (SELECT 1 FROM equivalencias e "
      "  WHERE e.articulo = v.articulo AND e.unidad_equi = u.clave) THEN 0 "
      " WHEN EXISTS (SELECT 1 FROM precios p WHERE p.articulo = v.articulo AND p.unidad = u.clave) "
      " THEN 1 ELSE 2 END, u.clave), "
      " CASE WHEN COALESCE(v.IsEquivalencia, 0) = 0 THEN v.unidadbase END) AS cveunidad, a.ult_costo "
      "FROM ventasareas v LEFT JOIN clientes c ON (v.cliente = c.clave) "
      "LEFT JOIN articulos a ON (v.articulo = a.clave) "
      "WHERE v.ticket = :ticket AND v.caja = :caja AND v.usuario = :usuario "
      "ORDER BY v.orden, v.RDB$DB_KEY");
  db::TSql consulta(conn, sql);
  consulta.p(QStringLiteral("ticket"), aTicket).p(QStringLiteral("caja"), iCaja).p(QStringLiteral("usuario"), iUsuario);
  auto& rs = AbreConLog(consulta);

  // A return is never rebuilt: its rows keep neither the sale it gives back nor the sold line
  // each of its lines returns, so nothing could hold it to what is left of that sale (its lines
  // would be priced at today's prices and refunded as lines of no sale). The screen drops open
  // returns when it opens; a return whose tab was closed goes here, when a tab takes its number.
  const bool devolucion =
      !rs.Eof() && rs.FieldByName(QStringLiteral("comprobante")).AsString().trimmed().left(1).toUpper() == QStringLiteral("D");
  if (devolucion) {
    rs.Close();
    synlog::Log(synlog::sllInfo, QStringLiteral("Devolución abierta del ticket %1 descartada: no se reabre.").arg(aTicket));
    Areas->EliminaDocumento(aTicket);
    venta->Comprobante.clear();
    venta->PorDevolver = {};
  }

  if (devolucion || rs.Eof()) {
    venta->Cliente = 0;
    venta->Descuento = 0;
    venta->VentaRef = QStringLiteral("null");
    venta->CveIDCard = 0;
    venta->Vendedor = 0;
    FijaSinDescuento(false);
    txtDescuento->setText(TextoDescuento(rDescuento));
    if (venta->Comprobante.isEmpty()) {
      venta->Comprobante = Config.sComprobanteDef;
      venta->TipoComprobante = LetraComprobante(Config.sComprobanteDef);
    }
    txtComprobante->setText(Config.sComprobanteDef);
    Botones();
    RefrescaEncabezado();
    return;
  }

  // Ticket values from the first row.
  auto texto = [&rs](const char* campo) { return rs.FieldByName(QString::fromLatin1(campo)).AsString().trimmed(); };
  auto entero = [&rs](const char* campo) {
    const auto& f = rs.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? 0 : f.AsInteger();
  };
  auto dinero = [&rs](const char* campo) {
    const auto& f = rs.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? Currency() : f.AsCurrency();
  };

  venta->VentaRef = QStringLiteral("null");
  const QString letra = texto("comprobante").left(1).toUpper();
  const QString nombre = NombreComprobante(letra, Config.sComprobanteDef);
  txtComprobante->setText(nombre);
  venta->Comprobante = nombre;
  // A letter the screen does not open with (an order, an empty one) reopens as the default
  // document, and the letter follows it so later rows are stored as that document.
  venta->TipoComprobante = NombreComprobante(letra, QString()).isEmpty() ? LetraComprobante(nombre) : letra;
  // A customer removed from the catalogue while the ticket waited no longer is the ticket's:
  // it reopens without customer, as does a card or a seller that is gone (below).
  const int clienteGuardado = entero("cliente");
  venta->Cliente = rs.FieldByName(QStringLiteral("clientevigente")).IsNull() ? 0 : clienteGuardado;
  // The customer's discount holds while the credential does, as when the customer was chosen.
  const db::TZField& vence = rs.FieldByName(QStringLiteral("vencimcreden"));
  const bool vigente = !vence.IsNull() && QDate::currentDate() <= vence.AsDate();
  venta->Descuento = vigente ? dinero("descuento").toDouble() : 0.0;
  venta->TipoPrecio = entero("tipoprecio") == 0 ? 1 : entero("tipoprecio");
  // The level the ticket was priced at when it was stored; rows without one take the customer's.
  const int nivelGuardado = conNivel ? entero("nivelticket") : 0;
  venta->IsPagoTarjeta = conComision && entero("IsPagoTarjeta") == 1;
  // A ticket whose discounts were taken off comes back without them: the mark is set before
  // its lines are priced below.
  FijaSinDescuento(conSinDescuento && entero("SinDescuento") == 1);
  // Rows stored without layaway days reopen with the configured days, as a new ticket has.
  venta->DaysToApartado = rs.FieldByName(QStringLiteral("DaysToApartado")).IsNull() ? Config.FDiasApartado
                                                                                    : entero("DaysToApartado");
  venta->NombreCliente = texto("nombre");
  txtCliente->setText(venta->NombreCliente);
  venta->LimiteCredito = dinero("limitecredito").toDouble();
  venta->Vendedor = entero("vendedor");
  venta->CveIDCard = entero("cvecard");
  venta->IDCard.clear();
  venta->MonederoElectronico = Currency();
  venta->NombreVendedor.clear();
  if (venta->CveIDCard != 0) {
    // The card's balance as it stands now: the header shows it with the card.
    db::TSql q(conn, QStringLiteral("SELECT IDCard, puntos FROM Puntos WHERE clave = :clave"));
    q.p(QStringLiteral("clave"), venta->CveIDCard);
    auto& r = AbreConLog(q);
    if (!r.Eof()) {
      venta->IDCard = r.Fields(0).AsString().trimmed();
      venta->MonederoElectronico = r.Fields(1).IsNull() ? Currency() : r.Fields(1).AsCurrency();
    } else {
      venta->CveIDCard = 0;
    }
  }
  if (venta->Vendedor != 0) {
    db::TSql q(conn, QStringLiteral("SELECT Nombre FROM Vendedores WHERE clave = :clave"));
    q.p(QStringLiteral("clave"), venta->Vendedor);
    auto& r = AbreConLog(q);
    if (!r.Eof())
      venta->NombreVendedor = r.Fields(0).AsString().trimmed();
    else
      venta->Vendedor = 0;
  }
  const bool sinCliente = clienteGuardado != 0 && venta->Cliente == 0;
  const bool sinTarjeta = entero("cvecard") != 0 && venta->CveIDCard == 0;
  const bool sinVendedor = entero("vendedor") != 0 && venta->Vendedor == 0;

  // Every row first, so the look-ups below and a renumbering run with the cursor closed.
  std::vector<TRenglonGuardado> filas;
  bool sinArticulo = false;
  for (; !rs.Eof(); rs.Next()) {
    TRenglonGuardado f;
    const auto& orden = rs.FieldByName(QStringLiteral("orden"));
    f.orden = orden.IsNull() ? QVariant() : QVariant(orden.AsInteger());
    f.conArticulo = !rs.FieldByName(QStringLiteral("articulo")).IsNull();
    if (!f.conArticulo) {
      sinArticulo = true;
      continue;
    }
    f.articulo = entero("articulo");
    f.codigo = texto("codigo");
    f.descrip = texto("descrip");
    f.cantidad = dinero("cantidad");
    f.precio = dinero("precio");
    f.precioOriginal = dinero("PrecioOriginal");
    f.iva = dinero("iva");
    f.ieps = dinero("ieps");
    f.tipo = entero("tipo");
    f.unidadBase = entero("unidadbase");
    f.nombreUnidadBase = texto("nombreunidadbase");
    f.descAuto = texto("descauto").startsWith(QLatin1Char('S'), Qt::CaseInsensitive);
    f.descotorg = dinero("descotorg");
    f.descfechas = dinero("descfechas");
    f.categoria = entero("categoria");
    f.departamento = entero("departamento");
    f.descusuario = dinero("descusuario");
    f.comentario = texto("comentario");
    const auto& fecha = rs.FieldByName(QStringLiteral("fecha"));
    f.fecha = fecha.IsNull() ? QDateTime() : fecha.AsDateTime();
    f.controlInventario = texto("cantidad_cnt").startsWith(QLatin1Char('S'), Qt::CaseInsensitive);
    f.unidad = texto("unidad");
    f.cveUnidad = entero("cveunidad");
    f.costo = dinero("ult_costo");
    if (conComision)
      f.comisionTarjeta = dinero("ComisionTarjeta");
    filas.push_back(std::move(f));
  }
  rs.Close();

  // A line's Orden is its place in the ticket and the key of its stored row. Rows left with
  // gaps, repeated or missing ordens (or without an article) are renumbered to match.
  bool renumera = sinArticulo;
  for (size_t i = 0; i < filas.size() && !renumera; ++i)
    renumera = filas[i].orden.isNull() || filas[i].orden.toInt() != int(i);
  if (renumera) {
    db::TTransaccion tr(conn);
    auto delTicket = [this, aTicket](db::TSql& s) -> db::TSql& {
      return s.p(QStringLiteral("ticket"), aTicket).p(QStringLiteral("caja"), iCaja).p(QStringLiteral("usuario"), iUsuario);
    };
    const QString where = QStringLiteral(" WHERE ticket = :ticket AND caja = :caja AND usuario = :usuario");
    db::TSql borra(conn, QStringLiteral("DELETE FROM ventasareas") + where + QStringLiteral(" AND articulo IS NULL"));
    delTicket(borra).Ejecuta();
    // Out of the way first (every stored orden to a negative mark), then each row to its place.
    db::TSql aparta(conn, QStringLiteral("UPDATE ventasareas SET orden = -2 - COALESCE(orden, -1)") + where);
    delTicket(aparta).Ejecuta();
    for (size_t i = 0; i < filas.size(); ++i) {
      const int marcaOrden = filas[i].orden.isNull() ? -1 : -2 - filas[i].orden.toInt();
      db::TSql coloca(conn, QStringLiteral("UPDATE ventasareas SET orden = :nuevo") + where +
                                QStringLiteral(" AND orden = :marca ORDER BY RDB$DB_KEY ROWS 1"));
      coloca.p(QStringLiteral("nuevo"), int(i)).p(QStringLiteral("marca"), marcaOrden);
      delTicket(coloca).Ejecuta();
    }
    tr.Commit();
  }

  RefrescaEncabezado();
  // Its lines below are priced, and new lines will be, at that level while the box still
  // offers it.
  // The level a deleted customer brought went with it: the ticket is at the screen's, as
  // when the customer is cleared.
  if (!sinCliente)
    RestauraNivel(nivelGuardado);
  // What is gone leaves the stored rows too (the customer with the level the ticket now has).
  if (sinCliente || sinTarjeta)
    Areas->ActualizaTarjetaCliente(*venta);
  if (sinVendedor)
    Areas->ActualizaVendedor(*venta);

  for (size_t i = 0; i < filas.size(); ++i) {
    const TRenglonGuardado& f = filas[i];
    TArticuloItem* r = venta->Add();
    r->Parent = venta;
    r->Clave = f.articulo;
    r->Codigo = f.codigo;
    r->Articulo = f.descrip;
    r->Cantidad = f.cantidad <= Currency() ? Currency(1) : f.cantidad;
    r->Precio = f.precio;
    r->PrecioOriginal = f.precioOriginal;
    r->IVA = f.iva;
    r->IEPS = f.ieps;
    r->Tipo = f.tipo;
    r->Orden = int(i);
    r->UnidadBase = f.unidadBase;
    r->NombreUnidadBase = f.nombreUnidadBase;
    r->DescuentoAutomatico = f.descAuto;
    r->Descuento = f.descotorg;
    r->DescuentoFechas = f.descfechas;
    r->Categoria = f.categoria;
    r->Departamento = f.departamento;
    // The line's own discount (never a promotion's, which the promotions below work out again).
    r->DescuentoUsuario = f.descusuario;
    r->DescuentoManual = f.descusuario;
    r->Comentario = f.comentario;
    r->Fecha = f.fecha;
    r->ControlInventario = f.controlInventario;
    r->NombreUnidad = f.unidad;
    r->ClaveUnidad = f.cveUnidad;
    // A weighed line is weighed again (Ctrl+P) while its unit uses the scale, as when scanned.
    if (r->Tipo == 0 && rezConsts::bBascula) r->UseBascula = VentasRejilla::UnidadSePesa(r->ClaveUnidad);
    r->Costo = f.costo;
    r->ComisionTarjeta = f.comisionTarjeta;

    // The stored price of a ticket paid by card includes the commission; the pricing below
    // puts it back.
    if (venta->IsPagoTarjeta && r->ComisionTarjeta != Currency())
      r->Precio = Currency::mulDiv(r->Precio.raw(), 100 * Currency::kScale, 100 * Currency::kScale + r->ComisionTarjeta.raw(),
                                   money::threadRoundingMode());

    if (!rezConsts::sCodigoServicioEntrega.isEmpty() &&
        r->Codigo.compare(rezConsts::sCodigoServicioEntrega, Qt::CaseInsensitive) == 0)
      ServicioComisionItem = r;

    // SAT data and taxes.
    {
      db::TSql q(conn, QStringLiteral("SELECT a.ClaveSat, a.ClaveObjetoImpuesto FROM Articulos a WHERE a.clave = :clave"));
      q.p(QStringLiteral("clave"), r->Clave);
      auto& s = AbreConLog(q);
      if (!s.Eof()) {
        r->ClaveSat = s.Fields(0).AsString().trimmed();
        r->ClaveObjetoImpuesto = s.Fields(1).AsString().trimmed();
      }
    }
    if (!r->ClaveSat.isEmpty()) {
      r->SatStates.Include(VentasTypes::arAssignedClaveSat);
    } else {
      r->SatStates.Exclude(VentasTypes::arAssignedClaveSat);
      r->SatStates.Include(VentasTypes::arNoAssignedClaveSat);
    }
    if (!r->ClaveObjetoImpuesto.isEmpty())
      r->SatStates.Include(VentasTypes::arAssignedClaveObjetoImpuesto);
    else
      r->SatStates.Include(VentasTypes::arNoAssignedClaveObjetoImpuesto);
    if (r->ClaveObjetoImpuesto.compare(QStringLiteral("02"), Qt::CaseInsensitive) == 0)
      r->SatStates.Include(VentasTypes::arAssignedClaveObjetoImpuesto02);
    {
      db::TSql q(conn, QStringLiteral("SELECT i.clave, i.nombre, i.impuesto, i.tipofactor, i.ValorTasaOCuota, i.ClaveSat "
                                      "FROM ArticulosImpuestos a LEFT JOIN Impuestos i ON (a.Impuesto = i.CLave) "
                                      "WHERE a.Articulo = :articulo ORDER BY nombre"));
      q.p(QStringLiteral("articulo"), r->Clave);
      auto& s = AbreConLog(q);
      if (s.Eof()) {
        r->SatStates.Include(VentasTypes::arNoAssignedImpuestos);
        r->SatStates.Exclude(VentasTypes::arAssignedImpuestos);
      } else {
        r->SatStates.Include(VentasTypes::arAssignedImpuestos);
        r->SatStates.Exclude(VentasTypes::arNoAssignedImpuestos);
        for (; !s.Eof(); s.Next()) {
          auto* imp = r->ImpuestosManager().Add();
          imp->SetClave(s.Fields(0).IsNull() ? 0 : s.Fields(0).AsInteger());
          imp->SetNombre(s.Fields(1).AsString().trimmed());
          imp->SetImpuesto(s.Fields(2).IsNull() ? Currency() : s.Fields(2).AsCurrency());
          imp->SetTipoFactor(s.Fields(3).AsString().trimmed());
          imp->SetClaveSat(s.Fields(5).AsString().trimmed());
        }
      }
    }

    AplicaPrecio(*r);
    if (Config.ShowVentaSemanal)
      IniciaVentaSemanal(*r);

    // Stock of the working warehouse.
    {
      db::TSql q(conn, QStringLiteral("SELECT ae.existencia, a.use_SN FROM almacen_existencia ae "
                                      "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo) "
                                      "WHERE ae.cveArticulo = :articulo AND ae.cveAlmacen = :almacen"));
      q.p(QStringLiteral("articulo"), r->Clave).p(QStringLiteral("almacen"), Config.cveAlmacenTrabajo);
      auto& s = AbreConLog(q);
      r->Existencia = Currency();
      r->UseSN = false;
      if (!s.Eof()) {
        r->Existencia = s.Fields(0).IsNull() ? Currency() : s.Fields(0).AsCurrency();
        r->UseSN = s.Fields(1).AsString().trimmed() == QStringLiteral("1");
      }
    }
    {
      db::TSql q(conn, QStringLiteral("SELECT e.codigo FROM equivalencias e WHERE e.UNIDAD_EQUI = :unidad "
                                      "AND e.ARTICULO = :articulo"));
      q.p(QStringLiteral("unidad"), r->ClaveUnidad).p(QStringLiteral("articulo"), r->Clave);
      auto& s = AbreConLog(q);
      r->IsEquivalencia = !s.Eof();
      if (r->IsEquivalencia && !s.Fields(0).IsNull())
        r->CodigoEq = s.Fields(0).AsString().trimmed();
    }
    bool excluido = false;
    if (Config.EnablePuntosPromocion) {
      db::TSql q(conn, QStringLiteral("SELECT articulo FROM ArticulosExcluidosDE WHERE articulo = :articulo "
                                      "AND unidad = :unidad"));
      q.p(QStringLiteral("articulo"), r->Clave).p(QStringLiteral("unidad"), r->ClaveUnidad);
      excluido = !AbreConLog(q).Eof();
      if (!excluido && Config.ExclusionGeneral)
        excluido = r->IsEquivalencia;
    }
    r->IsExcluido = excluido;
    {
      db::TSql q(conn, QStringLiteral("SELECT DISTINCT p.articulo, p.unidad, p.precio, u.nombre FROM precios p "
                                      "LEFT JOIN Unidades u ON (u.CLAVE = p.UNIDAD) WHERE p.articulo = :articulo"));
      q.p(QStringLiteral("articulo"), r->Clave);
      for (auto& s = AbreConLog(q); !s.Eof(); s.Next()) {
        auto* eq = r->EqManager().Add();
        eq->Nombre = s.Fields(3).AsString().trimmed();
        eq->Unidad = s.Fields(1).IsNull() ? 0 : s.Fields(1).AsInteger();
        eq->Articulo = QString::number(r->Clave);
      }
    }
    AplicaMultiPrecio(*r);
    // A tier line given its price by hand (typed, a level, at cost) holds it as PrecioOriginal,
    // and its stored price is that one with the line's commission, not the tier's: it keeps it.
    if (r->IsMultiPrecio && r->PrecioMultiPrecio != r->PrecioOriginal) {
      const auto guardado = [&](Currency Base) {
        return VentasTypes::AumentaPorcentaje(Base, r->ComisionTarjeta, money::threadRoundingMode()) == f.precio;
      };
      if (!guardado(r->PrecioMultiPrecio) && guardado(r->PrecioOriginal))
        VentasTypes::FijaPrecio(*r, r->PrecioOriginal);
    }
    Motor->AplicaDescuentoVolumen(*r);
    // The line's amount from the price and discount it has now (its tier's, its volume
    // discount): the totals price it again only while the ticket's discounts are on.
    AplicaPrecio(*r);
  }

  venta->FocusedItem = venta->Count() > 0 ? venta->Items(venta->Count() - 1) : nullptr;
  RefrescaLista();
  SeleccionaRenglon();
  AplicaPromociones(*venta);
  Botones();
  CodigoFoco();
}

// --- Tabs ---------------------------------------------------------------------------------------

void TfrmVentas::CreaVenta(int Value)
{
  if (SystemStates.Contains(stCreateVenta))
    return;
  TMarcaEstado marca(SystemStates, stCreateVenta);

  rDescuento = Currency();
  Motor->rDescuento = rDescuento;
  iCliente = 0;
  rLimiteCredito = Currency();
  sVentaRef = QStringLiteral("null");
  sClavePedido.clear();

  int numero = 0;
  int ultimoTicket = -1;
  auto abierto = [this](int t) {
    for (int i = 0; i < VentasManager->Count(); ++i)
      if (VentasManager->Items(i)->Ticket == t)
        return true;
    return false;
  };
  for (int i = 0; i < VentasManager->Count(); ++i) {
    const TVenta* v = VentasManager->Items(i);
    numero = std::max(numero, v->Number + 1);
    ultimoTicket = std::max(ultimoTicket, v->Ticket);
  }
  int ticket = -1;
  if (Value >= 0 && !abierto(Value)) {
    ticket = Value;
  } else {
    for (int t : Areas->TicketsGuardados())
      if (!abierto(t)) {
        ticket = t;
        break;
      }
  }
  if (ticket < 0)
    ticket = ultimoTicket + 1;

  auto nueva = std::make_unique<TVenta>(iPrecio, 0.0, 0.0, QString(), Config.sComprobanteDef, 0);
  nueva->TipoComprobante = LetraComprobante(Config.sComprobanteDef);
  nueva->Number = numero;
  nueva->Ticket = ticket;
  nueva->Vendedor = 0;
  nueva->DaysToApartado = Config.FDiasApartado;
  nueva->TicketDB = Value;
  TVenta* venta = VentasManager->Add(std::move(nueva));
  // Adding the tab makes it the active one, which shows it once the screen is loaded.
  TaskBar->AddObject(QStringLiteral("Ticket - ") + QString::number(numero + 1), venta);
  if (isLoaded && TaskBar->ActiveTab() != ActiveTabIndex)
    TaskBar->SetActiveTab(TaskBar->TabCount() - 1);
}

void TfrmVentas::ActivaVenta()
{
  VentasManager->SetCurrentVenta(CurrentTicket);
  if (!CurrentTicket) {
    RefrescaLista();
    CalculaTotales();
    return;
  }
  // The "no discounts" mark is the ticket's own: the ticket shown prices its lines with its own.
  FSinDescuento = CurrentTicket->SinDescuento;
  Motor->FSinDescuento = FSinDescuento;
  VentaAlCosto = CurrentTicket->AlCosto;
  if (CurrentTicket->Loaded) {
    // The service line the card payment switch adds and takes away is the shown ticket's own,
    // never the line of the ticket shown before.
    ServicioComisionItem = LineaServicio(*CurrentTicket);
    RefrescaLista();
    // The card may have moved while another ticket was shown (its points exchanged, a return).
    rezFunc::ProtegeAccion([this] { RefrescaPuntosTarjeta(); });
    // The promotions as they stand now: one may have ended or begun while the ticket waited
    // in its tab, and the ticket shows and charges what its lines are priced at now.
    PreciaPromociones();
  } else {
    RecuperaVentaFromDB(CurrentTicket->Ticket);
    CurrentTicket->Loaded = true;
  }

  // The screen's customer values follow the ticket shown, so its lines are priced with the
  // ticket's own customer discount.
  MuestraDescuentoCliente();
  iCliente = CurrentTicket->Cliente;
  rLimiteCredito = Currency::fromDouble(CurrentTicket->LimiteCredito);
  sVentaRef = CurrentTicket->VentaRef.isEmpty() ? QStringLiteral("null") : CurrentTicket->VentaRef;
  sClavePedido = CurrentTicket->ClavePedido;

  const bool conCliente = CurrentTicket->Cliente >= 1;
  txtCliente->setText(conCliente ? CurrentTicket->NombreCliente : QString());
  txtCliente->setVisible(conCliente);
  lblCliente->setVisible(conCliente);
  btnClearCliente->setVisible(conCliente);
  txtComprobante->setText(CurrentTicket->Comprobante);
  btnDiasApartado->setVisible(CurrentTicket->TipoComprobante == QStringLiteral("R"));
  mnuPagoTarjeta->setChecked(CurrentTicket->IsPagoTarjeta);
  MuestraVendedor();
  // The commands and the pay button follow the document type of the ticket now shown, new
  // lines its level.
  Botones();
  MuestraBotonCobro();
  MuestraNivelTicket();

  SeleccionaRenglon();
  CalculaTotales();
}

void TfrmVentas::TaskBarTabChange()
{
  if (!isLoaded)
    return;
  const int activa = TaskBar->ActiveTab();
  if (property(kCierraOtraPestana).toBool()) {
    // Another tab than the shown one was closed: the strip's active index may now point at
    // a different ticket; the shown ticket stays and its tab becomes the active one again.
    setProperty(kCierraOtraPestana, false);
    const int propia = CurrentTicket ? TaskBar->IndexOfObject(CurrentTicket) : -1;
    if (propia >= 0) {
      ActiveTabIndex = propia;
      if (activa != propia)
        TaskBar->SetActiveTab(propia);
      return;
    }
  }
  if (activa == ActiveTabIndex)
    return;
  ActiveTabIndex = activa;
  CurrentTicket = nullptr;
  // The lines a refused invoice marked belong to the refused ticket: the ticket shown now has
  // its lines unmarked until its own payment is refused.
  SystemStates.Exclude(stMostrarArticulosSat);
  ArticuloRequerimientoSat = VentasTypes::arNone;
  RefrescaLista();
  Motor->PromotionContainer().Clear();
  CurrentTicket = static_cast<TVenta*>(TaskBar->TabObject(activa));
  ActivaVenta();
}

void TfrmVentas::TaskBarAddClick()
{
  if (Autoriza::SolicitaAutorizacion(this, iUsuario, QStringLiteral("V17"),
                                     QStringLiteral("(Caja ") + QString::number(iCaja) + QStringLiteral(")")))
    CreaVenta(-1);
  CodigoFoco();
}

void TfrmVentas::TaskBarCloseTab(int Index, bool& Close)
{
  if (TaskBar->TabCount() <= 1) {
    Close = false;
    ui::MessageBox(QStringLiteral("No se puede eliminar, al menos debe existir una venta abierta."),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  auto* venta = static_cast<TVenta*>(TaskBar->TabObject(Index));
  if (Index == ActiveTabIndex || (venta && venta == CurrentTicket)) {
    // The shown ticket goes: nothing may keep pointing at it, and the next tab change
    // always takes effect.
    ActiveTabIndex = -1;
    CurrentTicket = nullptr;
    VentasManager->SetCurrentVenta(nullptr);
    ServicioComisionItem = nullptr;
    RefrescaLista();
  } else {
    setProperty(kCierraOtraPestana, true);
  }
  // The stored rows stay: the ticket comes back at the next start.
  if (venta && VentasManager->IndexOf(venta) >= 0)
    VentasManager->Remove(venta);
  Close = true;
}

// --- Copying a stored sale ------------------------------------------------------------------

void TfrmVentas::CopiaVenta(const QString& Venta)
{
  if (!CurrentTicket)
    return;
  // Copied into a return, the sale's lines come as it sold them (unit, price, discount and
  // taxes, what the customer still holds): the refund is what was paid, against the sale copied.
  if (CurrentTicket->Comprobante == QStringLiteral("DEVOLUCION")) {
    CurrentTicket->VentaRef = Venta.trimmed();
    sVentaRef = CurrentTicket->VentaRef;
    CargaVenta(true);
    return;
  }
  bool valida = false;
  const int clave = Venta.trimmed().toInt(&valida);
  db::TZConnection& conn = dm::dmDatos->sqlBase;

  Areas->EliminaVentaGuardada(*CurrentTicket);
  ServicioComisionItem = nullptr;
  CurrentTicket->FocusedItem = nullptr;
  CurrentTicket->Clear();
  RefrescaLista();

  // The copy brings the sale's lines, not its customer: the ticket keeps its own customer and
  // with it the discount and level it is priced at (the ones a restart gives it back), never
  // those of whoever the copied sale was sold to.

  // What can still be returned of each line when copying into a return; the whole quantity
  // otherwise. The principal code is taken once per line even when an article has several.
  const bool devolucion = CurrentTicket->Comprobante == QStringLiteral("DEVOLUCION");
  QString sql = QStringLiteral(
      "SELECT a.clave, (SELECT FIRST 1 o.codigo FROM codigos o WHERE o.articulo = a.clave AND o.tipo = 'P' "
      "ORDER BY o.codigo) AS codigo, v.cantidad, v.devolucion, v.orden "
      "FROM ventasdet v JOIN articulos a ON v.articulo = a.clave "
      "WHERE v.venta = :venta AND v.juego = 0 ");
  if (devolucion)
    sql += QStringLiteral("AND v.cantidad - COALESCE(v.devolucion, 0) > 0 ");
  sql += QStringLiteral("ORDER BY v.orden");
  struct TCopia {
    QString codigo;
    Currency cantidad;
    int orden;
  };
  std::vector<TCopia> copias;
  {
    db::TSql q(conn, sql);
    q.p(QStringLiteral("venta"), valida ? QVariant(clave) : QVariant());
    for (auto& r = q.Abre(); !r.Eof(); r.Next()) {
      const Currency cantidad = r.FieldByName(QStringLiteral("cantidad")).AsCurrency();
      const auto& dev = r.FieldByName(QStringLiteral("devolucion"));
      const Currency devuelta = dev.IsNull() ? Currency() : dev.AsCurrency();
      copias.push_back({r.FieldByName(QStringLiteral("codigo")).AsString().trimmed(),
                        devolucion ? cantidad - devuelta : cantidad, r.FieldByName(QStringLiteral("orden")).AsInteger()});
    }
  }

  RefrescaEncabezado();
  if (copias.empty()) {
    ui::MessageBox(QStringLiteral("Esta venta no tiene artículos para recuperar"), QStringLiteral("Recuperar"),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  // Copied into a return, every line gives back its own sold line: lines of the same article
  // are not merged, and each keeps the position of the line it came from.
  const bool agrupar = Config.bAgrupar;
  if (devolucion)
    Config.bAgrupar = false;
  for (const TCopia& c : copias) {
    if (c.codigo.isEmpty())
      continue;
    txtCodigo->setText(TextoCantidad(c.cantidad) + QStringLiteral("*") + c.codigo);
    TArticuloItem* r = nullptr;
    try {
      r = AgregaArticulo();
    } catch (...) {
      Config.bAgrupar = agrupar;
      throw;
    }
    if (devolucion && r)
      r->OrdenVentaRef = c.orden;
  }
  Config.bAgrupar = agrupar;
  CalculaTotales();
}

} // namespace Ventas
