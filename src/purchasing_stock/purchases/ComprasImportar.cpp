// Import from a stored purchase: Ctrl+F5 lets the administrator pick a stored purchase in the
// purchase search and appends copies of its lines to the purchase of the active tab. The same
// copy loads a stored purchase that is opened to be modified.
//
// A copied line shows once its row of ComprasBackupDet is written, as every line of the
// screen does: what is on screen is what a restart finds.
#include "purchasing_stock/purchases/Compras.h"

#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/db/Campos.h"
#include "purchasing_stock/queries/BusquedaCompra.h"
#include "purchasing_stock/purchases/ComprasAreas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Compras {

namespace {

using dm::Conexion;

using db::campos::Dinero;
using db::campos::Entero;
using db::campos::Texto;

// The rows of the query as {"Consulta": [{column: value, ...}, ...]}, for the log.
QString ConsultaJson(db::TZQuery& q)
{
  QJsonArray filas;
  for (q.First(); !q.Eof(); q.Next()) {
    QJsonObject fila;
    for (int i = 0; i < q.FieldCount(); ++i) {
      const db::TZField& f = q.Fields(i);
      const QVariant v = f.Value();
      if (f.IsNull())
        fila.insert(f.FieldName(), QJsonValue());
      else if (v.typeId() == QMetaType::LongLong)
        fila.insert(f.FieldName(), v.toLongLong());
      else
        fila.insert(f.FieldName(), f.AsString().trimmed());
    }
    filas.append(fila);
  }
  q.First();
  return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("Consulta"), filas}}).toJson(QJsonDocument::Compact));
}

} // namespace

void TfrmCompras::mnuImportarFromCompraAnteriorClick()
{
  if (!CurrentCompra) {
    ui::MessageBox(QStringLiteral("No hay una compra abierta."), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  }
  {
    BusquedaCompra::TfrmBusquedaCompra dlg(this);
    if (dlg.ShowModal() == ui::mrOk) {
      // The lines copied show with their totals and counters however the copy ends: those
      // copied before a failure are stored and stay in the purchase.
      const auto muestra = [this] {
        RefrescaLista();
        CalculaTotales();
        CuentaArticulos();
      };
      bool copiadas = false;
      try {
        copiadas = RecuperaFromCompraAnterior(dlg.GetCompra());
      } catch (...) {
        muestra();
        throw;
      }
      muestra();
      if (!copiadas)
        ui::MessageBox(QStringLiteral("La compra seleccionada no tiene artículos."), QStringLiteral("Información"),
                       ui::MB_OK | ui::MB_ICONINFORMATION);
    }
  }
  CodigoFoco();
}

bool TfrmCompras::RecuperaFromCompraAnterior(int iClaveCompra, bool ComoSeGuardo)
{
  synlog::Log(synlog::sllInfo,
              QStringLiteral("function TfrmCompras.RecuperaFromCompraAnterior(iClaveCompra: Integer): boolean;"));
  bool resultado = false;
  if (!CurrentCompra)
    return resultado;

  db::TZConnection& conn = Conexion();
  // The article's main code by a subquery: a second code of type P must not copy a line twice.
  db::TSql sel(conn, QStringLiteral(
                         "SELECT a.clave, a.ult_costo, a.CostoProm,\n"
                         "(SELECT FIRST 1 o.codigo FROM codigos o WHERE o.articulo = a.clave AND o.tipo = 'P') AS codigo,\n"
                         "a.desc_corta, c.cantidad, c.cantidad_cnt,\n"
                         "c.unidad, u.nombre as NombreUnidad, c.costo, c.descuento,\n"
                         "a.tipo, c.iva, c.ieps, c.orden, c.almacen,\n"
                         "a.precio_x_porcentaje, a.porcentaje_precio, c.FactorExistencia, a.unidade, a.estatus\n"
                         "FROM comprasdet c\n"
                         "LEFT JOIN articulos a ON c.articulo = a.clave\n"
                         "LEFT JOIN unidades u ON u.clave = c.unidad\n"
                         "WHERE c.compra = :compra ORDER BY c.orden"));
  synlog::Log(synlog::sllInfo, sel.q.SQL.Text() + QStringLiteral(" [compra = %1]").arg(iClaveCompra));
  db::TZQuery& q = sel.p(QStringLiteral("compra"), iClaveCompra).Abre();
  if (q.Eof())
    return resultado;
  synlog::Log(synlog::sllInfo, QStringLiteral("Resultado de la consulta:"));
  synlog::Log(synlog::sllInfo, ConsultaJson(q));

  // The stored lines not copied, by their number in the purchase (from 1): told at the end.
  QStringList sinArticulo, sinUnidad, deOtroProveedor, deOtroTipo, inactivos, excedidos;
  for (int numero = 1; !q.Eof(); q.Next(), ++numero) {
    // A line of an article no longer in the catalogue cannot be bought again.
    if (q.FieldByName(QStringLiteral("clave")).IsNull()) {
      synlog::Log(synlog::sllWarning, QStringLiteral("Renglón %1 de la compra %2 sin artículo: no se copia")
                                          .arg(Entero(q, "orden"))
                                          .arg(iClaveCompra));
      sinArticulo << QString::number(numero);
      continue;
    }
    const int clave = Entero(q, "clave");
    // A copied line obeys the rules of a typed one. The purchase being modified keeps its lines.
    if (!ComoSeGuardo) {
      const TRechazoArticulo rechazo = RevisaArticulo(clave, Entero(q, "tipo"), Texto(q, "estatus"));
      QStringList* lista = rechazo == TRechazoArticulo::NoDelProveedor ? &deOtroProveedor
                           : rechazo == TRechazoArticulo::OtroTipo     ? &deOtroTipo
                           : rechazo == TRechazoArticulo::Inactivo     ? &inactivos
                                                                       : nullptr;
      if (lista) {
        synlog::Log(synlog::sllWarning, QStringLiteral("Renglón %1 de la compra %2, artículo %3: no se copia (%4)")
                                            .arg(Entero(q, "orden"))
                                            .arg(iClaveCompra)
                                            .arg(clave)
                                            .arg(int(rechazo)));
        *lista << QString::number(numero);
        continue;
      }
    }
    const Currency cantidad = Dinero(q, "cantidad");
    const Currency costo = Dinero(q, "costo");
    const int unidad = Entero(q, "unidad");
    int almacen = Entero(q, "almacen");
    if (almacen == 0)
      almacen = cveAlmacen;

    // The stored unit's factor in base units. The base unit is the article's: a line kept in a
    // box its article no longer has is still counted, priced and switched in pieces.
    bool esEquivalencia = false;
    Currency factor(1);
    int unidadBase = Entero(q, "unidade") > 0 ? Entero(q, "unidade") : unidad;
    {
      db::TSql eq(conn, QStringLiteral("SELECT e.unidad_equi, e.unidad_base, e.cantidad_base, a.unidade "
                                       "FROM equivalencias e LEFT JOIN articulos a ON e.articulo = a.clave "
                                       "WHERE e.articulo = :articulo AND e.unidad_equi = :unidad"));
      db::TZQuery& qe = eq.p(QStringLiteral("articulo"), clave).p(QStringLiteral("unidad"), unidad).Abre();
      if (!qe.Eof()) {
        esEquivalencia = true;
        factor = Dinero(qe, "cantidad_base");
        unidadBase = Entero(qe, "unidad_base");
      }
    }
    // A unit the article no longer has (its box removed from the catalogue) has no size to
    // buy it by: a copy would take the box as one piece at the box's cost. The purchase being
    // modified keeps the line, by what its save moved per unit.
    if (!ComoSeGuardo && !esEquivalencia && unidad != Entero(q, "unidade")) {
      synlog::Log(synlog::sllWarning, QStringLiteral("Renglón %1 de la compra %2 en la unidad %3, que el artículo %4 ya "
                                                     "no tiene: no se copia")
                                          .arg(Entero(q, "orden"))
                                          .arg(iClaveCompra)
                                          .arg(unidad)
                                          .arg(clave));
      sinUnidad << QString::number(numero);
      continue;
    }
    // The purchase being modified: what its save moved per unit, whatever the box holds now.
    if (ComoSeGuardo) {
      const Currency guardado = Dinero(q, "FactorExistencia");
      if (guardado > Currency())
        factor = guardado;
    }

    // The selling price in the stored unit; none gives 0.
    const QVariant precio = db::TSql(conn, QStringLiteral("SELECT precio FROM precios WHERE articulo = :articulo "
                                                          "AND unidad = :unidad"))
                                .p(QStringLiteral("articulo"), clave)
                                .p(QStringLiteral("unidad"), unidad)
                                .Escalar();

    auto nueva = std::make_unique<TArticuloItem>();
    TArticuloItem& r = *nueva;
    r.Index = CurrentCompra->Count();
    r.Clave = clave;
    r.Codigo = Texto(q, "codigo");
    r.Articulo = Texto(q, "desc_corta");
    r.Cantidad = cantidad;
    r.CantidadToMod = cantidad;
    r.Costo = costo;
    r.UltimoCosto = Dinero(q, "ult_costo");
    r.Tipo = Entero(q, "tipo");
    r.IVA = Dinero(q, "iva");
    r.IEPS = Dinero(q, "ieps");
    r.Descuento = Dinero(q, "descuento");
    r.ControlInventario = Texto(q, "cantidad_cnt").startsWith(QLatin1Char('S'));
    r.NombreUnidad = Texto(q, "NombreUnidad");
    r.Unidad = unidad;
    r.UnidadBase = unidadBase;
    r.NombreUnidadBase.clear();
    r.CantidadEqui = factor;
    r.CantidadEquiToMod = factor;
    r.cveAlmacenToSave = almacen;
    r.Precio = precio.isValid() ? precio.value<Currency>() : Currency();
    r.IsEquivalencia = esEquivalencia;
    // A price that follows the cost follows the copied cost too: the article's flag and margin.
    r.PxP = Texto(q, "precio_x_porcentaje");
    r.Porcentaje = Dinero(q, "porcentaje_precio");
    // The stored purchase keeps a returned line as its negative quantity only: it comes back
    // as a returned line, so that Ctrl+D and the counters treat it as one.
    r.Estatus = cantidad < Currency() ? ComprasTypes::teDevolucion : ComprasTypes::teNormal;
    r.NombreAlmacenToSave = ComprasAreas::NombreAlmacen(conn, almacen);
    ComprasAreas::CargaUnidades(conn, r);
    ComprasAreas::CargaImpuestos(conn, r);
    ComprasTypes::CalculaImpuestos(r);
    // Unit cost, amount (with the line's discount) and margin by the one line formula, and the
    // check of a typed line: one whose amounts, or the purchase's total with it, would
    // overflow is not copied.
    if (!ComprasTypes::RecalculaSiCabe(*CurrentCompra, r)) {
      synlog::Log(synlog::sllWarning, QStringLiteral("Renglón %1 de la compra %2, artículo %3: excede el importe "
                                                     "máximo, no se copia")
                                          .arg(Entero(q, "orden"))
                                          .arg(iClaveCompra)
                                          .arg(clave));
      excedidos << QString::number(numero);
      continue;
    }

    // The row first: a line that cannot be stored does not show.
    Areas->GuardaRenglon(*CurrentCompra, r);
    CurrentCompra->Add(std::move(nueva));
    resultado = true;
  }
  // One text per cause, in the singular or the plural.
  auto avisa = [](const QStringList& renglones, const QString& uno, const QString& varios) {
    if (renglones.isEmpty())
      return QString();
    return renglones.size() == 1
               ? uno.arg(renglones.first())
               : varios.arg(renglones.mid(0, renglones.size() - 1).join(QStringLiteral(", ")), renglones.last());
  };
  const QString tipoDocumento = ComprasTypes::NombreComprobante(CurrentCompra->TipoDocumento);
  QStringList textos;
  textos << avisa(sinArticulo,
                  QStringLiteral("El renglón %1 de la compra es de un artículo que ya no existe en el catálogo: no se copió."),
                  QStringLiteral("Los renglones %1 y %2 de la compra son de artículos que ya no existen en el catálogo: "
                                 "no se copiaron."))
         << avisa(sinUnidad,
                  QStringLiteral("El renglón %1 de la compra es de una unidad que su artículo ya no tiene: no se copió."),
                  QStringLiteral("Los renglones %1 y %2 de la compra son de unidades que sus artículos ya no tienen: no "
                                 "se copiaron."))
         << avisa(deOtroProveedor,
                  QStringLiteral("El renglón %1 de la compra es de un artículo que no corresponde al proveedor "
                                 "seleccionado: no se copió."),
                  QStringLiteral("Los renglones %1 y %2 de la compra son de artículos que no corresponden al proveedor "
                                 "seleccionado: no se copiaron."))
         << avisa(deOtroTipo,
                  QStringLiteral("El renglón %1 de la compra es de un artículo que no va en un documento de tipo %2: no "
                                 "se copió.")
                      .replace(QStringLiteral("%2"), tipoDocumento),
                  QStringLiteral("Los renglones %1 y %2 de la compra son de artículos que no van en un documento de tipo "
                                 "%3: no se copiaron.")
                      .replace(QStringLiteral("%3"), tipoDocumento))
         << avisa(inactivos, QStringLiteral("El renglón %1 de la compra es de un artículo inactivo: no se copió."),
                  QStringLiteral("Los renglones %1 y %2 de la compra son de artículos inactivos: no se copiaron."))
         << avisa(excedidos,
                  QStringLiteral("El renglón %1 de la compra excede el importe que la compra puede registrar: no se "
                                 "copió."),
                  QStringLiteral("Los renglones %1 y %2 de la compra exceden el importe que la compra puede registrar: "
                                 "no se copiaron."));
  textos.removeAll(QString());
  if (!textos.isEmpty())
    ui::MessageBox(textos.join(QLatin1Char('\n')), QStringLiteral("Advertencia"), ui::MB_OK | ui::MB_ICONWARNING);
  return resultado;
}

} // namespace Compras
