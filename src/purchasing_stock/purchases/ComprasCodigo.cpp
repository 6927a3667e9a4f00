// Code entry of the purchase screen: a code (with an optional quantity prefix) becomes a line
// of the current purchase; the cost and quantity prompts of the selected line, its deletion,
// the article picker, the description search and the scale's weight of a bulk line.
//
// A line shows once its row of ComprasBackupDet is written, and a change of a line stays only
// when its row is rewritten: what is on screen is always what a restart finds.
#include "purchasing_stock/purchases/Compras.h"

#include "catalogue/ArticuloBusq.h"
#include "catalogue/articles/Articulos.h"
#include "core/devices/BasculaUnit.h"
#include "core/dialogs/Cantidad.h"
#include "core/Mensajes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/db/Campos.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "purchasing_stock/purchases/ComprasValidacion.h"
#include "sales/screen/VentasRejilla.h"

#include <QLabel>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace Compras {

namespace {

// Longest article or equivalence code the catalogue keeps (codigos.codigo): a longer text is
// no code of ours.
constexpr int kLargoCodigo = 20;

using dm::Conexion;

using db::campos::Dinero;
using db::campos::Entero;
using db::campos::Texto;

// The line of the purchase with that Id, or null when it left the purchase.
TArticuloItem* RenglonPorId(const TCompra* Compra, quint64 Id)
{
  if (!Compra)
    return nullptr;
  for (const auto& r : Compra->List())
    if (r->Id == Id)
      return r.get();
  return nullptr;
}

// The purchase's selected line when it is still one of its lines.
TArticuloItem* RenglonEnfocado(const TCompra* Compra)
{
  if (!Compra || !Compra->FocusedItem || Compra->IndexOf(Compra->FocusedItem) < 0)
    return nullptr;
  return Compra->FocusedItem;
}

// What a code resolves to: the equivalence it names (when it is one) and the article row.
struct TEquivalenciaCodigo {
  int Unidad = 0;
  Currency Factor;
  QString NombreUnidad;
  QString CodigoArticulo;
};

// Every value of a line the edits may change, to take back when its row cannot be written.
struct TValoresRenglon {
  Currency Cantidad, Costo, CostoUnitario, Importe, Utilidad, IVATotal, IEPSTotal;
  explicit TValoresRenglon(const TArticuloItem& r)
      : Cantidad(r.Cantidad), Costo(r.Costo), CostoUnitario(r.CostoUnitario), Importe(r.Importe),
        Utilidad(r.Utilidad), IVATotal(r.IVATotal), IEPSTotal(r.IEPSTotal)
  {
  }
  void Restaura(TArticuloItem& r) const
  {
    r.Cantidad = Cantidad;
    r.Costo = Costo;
    r.CostoUnitario = CostoUnitario;
    r.Importe = Importe;
    r.Utilidad = Utilidad;
    r.IVATotal = IVATotal;
    r.IEPSTotal = IEPSTotal;
  }
};

// Refuses with the caption of quantity errors.
void Rechaza(const QString& Mensaje)
{
  ui::MessageBox(Mensaje, kErrorCantidad, ui::MB_OK | ui::MB_ICONERROR);
}

} // namespace

QString ErrorCantidadCompra(const std::optional<Currency>& Cantidad)
{
  if (!Cantidad)
    return kCantidadIncorrecta;
  if (*Cantidad < Currency())
    return kCantidadNegativa;
  if (Cantidad->isZero() || Cantidad->toDouble() > Cantidad::CantidadMaxima())
    return kCantidadIncorrecta;
  return QString();
}

QString ErrorCostoCompra(const std::optional<Currency>& Costo)
{
  if (!Costo)
    return kCantidadIncorrecta;
  if (*Costo < Currency())
    return kCostoNegativo;
  if (Costo->toDouble() > Cantidad::CantidadMaxima())
    return kCantidadIncorrecta;
  return QString();
}

TfrmCompras::TRechazoArticulo TfrmCompras::RevisaArticulo(int Articulo, int Tipo, const QString& Estatus) const
{
  if (Config.bArtProveedor &&
      (!CurrentCompra || !ComprasAreas::CostoProveedor(Conexion(), Articulo, CurrentCompra->CveProveedor)))
    return TRechazoArticulo::NoDelProveedor;
  if ((Tipo == 4) != EsGasto())
    return TRechazoArticulo::OtroTipo;
  if (Estatus.trimmed() == QLatin1String("I"))
    return TRechazoArticulo::Inactivo;
  return TRechazoArticulo::Ninguno;
}

// --- Code box ------------------------------------------------------------------------------

void TfrmCompras::AgregaArticulo(const TTransferData* Datos)
{
  if (!CurrentCompra || SystemStates.Contains(ComprasTypes::stFindingCode))
    return;
  db::TZConnection& conn = Conexion();

  // 1. Quantity and code.
  QString codigo;
  Currency cantidad;
  int codigoError = 0;
  if (Datos) {
    // A file puts into the purchase only what could be typed.
    for (const QString& error : {ErrorCantidadCompra(Datos->Cantidad), ErrorCostoCompra(Datos->Costo)})
      if (!error.isEmpty())
        throw ERenglonRechazado(error);
    codigo = Datos->Codigo.trimmed();
    cantidad = Datos->Cantidad;
    codigoError = Datos->ErrorCode;
  } else {
    rezFunc::QuitaComillasEdit(txtCodigo);
    const QString texto = txtCodigo->text().trimmed();
    if (texto.isEmpty()) {
      txtCodigo->clear();
      return;
    }
    // "qty*code"; quantities are typed with a decimal point, whatever the regional settings.
    const rezFunc::TCantidadCodigo separado = rezFunc::SeparaCantidad(texto, Currency(1), txtCodigo);
    if (separado.FaltaCantidad())
      return;
    codigo = separado.Codigo;
    if (codigo.isEmpty())
      return;
    // A quantity typed is a number above 0 and not above the maximum, never a guess: the
    // text stays, selected, for the administrator to correct.
    const QString error = ErrorCantidadCompra(separado.Cantidad);
    if (!error.isEmpty()) {
      Rechaza(error);
      txtCodigo->selectAll();
      txtCodigo->setFocus();
      return;
    }
    cantidad = *separado.Cantidad;
  }
  const bool cabe = rezFunc::CabeEnColumna(codigo, kLargoCodigo);

  SystemStates.Include(ComprasTypes::stFindingCode);
  struct TFin {
    ComprasTypes::TSystemComprasEstates& e;
    ~TFin() { e.Exclude(ComprasTypes::stFindingCode); }
  } fin{SystemStates};

  // 2. Only the supplier's articles, at the supplier's cost.
  std::optional<Currency> costoProveedor;
  if (Config.bArtProveedor) {
    std::optional<Currency> costo;
    if (cabe) {
      // The code's articles come first, through the code indexes: an IN (subquery) would read
      // every link of the supplier (or of the whole table) and test each one. A box code
      // (an equivalence unit's) names its article as well as the article's own codes do.
      db::TSql s(conn, QStringLiteral("SELECT ap.articulo, ap.proveedor, ap.costo "
                                      "FROM (SELECT articulo FROM codigos WHERE codigo = :codigo "
                                      "UNION SELECT articulo FROM equivalencias WHERE codigo = :codigoequi) k "
                                      "JOIN ARTICULO_PROVEEDORES ap ON (ap.articulo = k.articulo) "
                                      "WHERE ap.proveedor = :proveedor"));
      db::TZQuery& q = s.p(QStringLiteral("proveedor"), CurrentCompra->CveProveedor)
                           .p(QStringLiteral("codigo"), codigo)
                           .p(QStringLiteral("codigoequi"), codigo)
                           .Abre();
      if (!q.Eof())
        costo = Dinero(q, "costo");
    }
    if (!costo) {
      ui::MessageBox(QStringLiteral("El artículo no corresponde al proveedor seleccionado."),
                     QStringLiteral("Artículo Erroneo"), ui::MB_OK | ui::MB_ICONERROR);
      txtCodigo->clear();
      return;
    }
    costoProveedor = costo;
  }

  // 3. An equivalence code names a unit of an article.
  std::optional<TEquivalenciaCodigo> equivalencia;
  if (cabe) {
    db::TSql s(conn, QStringLiteral("SELECT e.ARTICULO, e.CANTIDAD_EQUI, e.CODIGO, e.UNIDAD_BASE, "
                                    "e.CANTIDAD_BASE, e.UNIDAD_EQUI, c.Codigo AS cveArticulo, u.nombre AS nombreUnidad "
                                    "FROM EQUIVALENCIAS e "
                                    "LEFT JOIN CODIGOS c ON (e.articulo = c.articulo) "
                                    "LEFT JOIN unidades u ON (u.clave = e.unidad_equi) "
                                    "WHERE e.Codigo = :codigo"));
    db::TZQuery& q = s.p(QStringLiteral("codigo"), codigo).Abre();
    if (!q.Eof()) {
      TEquivalenciaCodigo eq;
      eq.Unidad = Entero(q, "UNIDAD_EQUI");
      eq.Factor = Dinero(q, "CANTIDAD_BASE");
      eq.NombreUnidad = Texto(q, "nombreUnidad");
      eq.CodigoArticulo = Texto(q, "cveArticulo");
      equivalencia = eq;
    }
  }

  // 4. The article: expense items only in an expense document, never in another.
  struct TArticulo {
    int Clave = 0, Tipo = 0, Unidad = 0;
    QString Codigo, Descripcion, Control, NombreUnidad, PxP, Estatus;
    Currency UltCosto, Porcentaje, Precio1;
  };
  std::optional<TArticulo> articulo;
  if (cabe) {
    const QString codigoArticulo = equivalencia ? equivalencia->CodigoArticulo : codigo;
    // The articles the code names, each once, reached through the code index: written as
    // a.clave IN (subquery) the engine would read the whole catalogue on every scan.
    QString sql = QStringLiteral("SELECT a.clave, o.codigo, a.desc_larga, a.tipo, a.desc_auto, "
                                 "a.ult_costo, a.cantidad_cnt, a.categoria, a.departamento, "
                                 "a.precio1, a.precio2, a.precio3, a.precio4, "
                                 "a.precio_x_porcentaje, a.porcentaje_precio, "
                                 "u.nombre, u.clave AS unidad, a.estatus "
                                 "FROM (SELECT DISTINCT articulo FROM codigos WHERE codigo = :codigo) k "
                                 "JOIN articulos a ON (a.clave = k.articulo) "
                                 "LEFT JOIN codigos o ON (a.clave = o.articulo) "
                                 "LEFT JOIN unidades u ON (a.unidade = u.clave) "
                                 "WHERE ");
    sql += EsGasto() ? QStringLiteral("a.tipo = 4") : QStringLiteral("a.tipo <> 4");
    db::TSql s(conn, sql);
    db::TZQuery& q = s.p(QStringLiteral("codigo"), codigoArticulo).Abre();
    if (!q.Eof()) {
      TArticulo a;
      a.Clave = Entero(q, "clave");
      a.Codigo = Texto(q, "codigo");
      a.Descripcion = Texto(q, "desc_larga");
      a.Control = Texto(q, "cantidad_cnt");
      if (a.Control.isEmpty())
        a.Control = QStringLiteral("N");
      a.UltCosto = Dinero(q, "ult_costo");
      a.Tipo = Entero(q, "tipo");
      a.Unidad = Entero(q, "unidad");
      a.NombreUnidad = Texto(q, "nombre");
      a.PxP = Texto(q, "precio_x_porcentaje");
      a.Porcentaje = Dinero(q, "porcentaje_precio");
      a.Precio1 = Dinero(q, "precio1");
      a.Estatus = Texto(q, "estatus");
      articulo = a;
    }
  }
  // The rules every line obeys, typed or copied; the code's supplier check above runs first,
  // before anything else is looked up, and this one holds it for the article found.
  const TRechazoArticulo rechazo =
      articulo ? RevisaArticulo(articulo->Clave, articulo->Tipo, articulo->Estatus) : TRechazoArticulo::Ninguno;
  if (rechazo == TRechazoArticulo::NoDelProveedor) {
    ui::MessageBox(QStringLiteral("El artículo no corresponde al proveedor seleccionado."),
                   QStringLiteral("Artículo Erroneo"), ui::MB_OK | ui::MB_ICONERROR);
    txtCodigo->clear();
    return;
  }
  // An article of the other kind is none of this document's.
  if (rechazo == TRechazoArticulo::OtroTipo)
    articulo.reset();

  // 5. Not found: the description search, or the offer to create the article.
  if (!articulo) {
    if (Config.FindInCode) {
      // A transfer's element is searched by the import itself, before its next element: a
      // search posted now would open in the middle of the import, or after it over whatever the
      // code box holds then, and the element's quantity and cost would be lost.
      if (Datos) {
        FBuscaElemento = true;
        txtCodigo->clear();
      } else {
        Mensajes::PostMessageVentana(this, WM_BUSCADESCRIPCION);
      }
      return;
    }
    // In a transfer import the code box holds the import's own "quantity*code": the new
    // article gets the code of the element.
    const QString nuevo = Datos ? codigo : txtCodigo->text();
    if (ui::MessageBox(QStringLiteral("El articulo no existe, desea darlo de alta?"), QStringLiteral("Cancelar"),
                       ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK) {
      // The article is saved in a transaction of its own, as from the catalogue, and committed
      // whatever becomes of an import under way, which goes on seeing it.
      const auto alta = [this, &nuevo] { Articulos::TfrmArticulos::AbreParaCodigo(this, nuevo); };
      if (FFueraDeImportacion)
        FFueraDeImportacion(alta);
      else
        alta();
    }
    txtCodigo->clear();
    return;
  }
  const TArticulo& a = *articulo;

  // 6. The same article again.
  for (const auto& r : CurrentCompra->List())
    if (r->Clave == a.Clave) {
      if (ui::MessageBox(QStringLiteral("El artículo seleccionado ya se encuentra en la lista.\r\nDesea agregarlo nuevamente?"),
                         QStringLiteral("Advertencia"), ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES) {
        txtCodigo->clear();
        txtCodigo->setFocus();
        return;
      }
      break;
    }

  // 7, 8. An inactive article is activated on request.
  if (rechazo == TRechazoArticulo::Inactivo) {
    if (ui::MessageBox(QStringLiteral("El artículo se encuentra inactivo, desea activarlo?"),
                       QStringLiteral("Articulo Inactivo"), ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK) {
      txtCodigo->clear();
      return;
    }
    db::TSql(conn, QStringLiteral("UPDATE articulos SET estatus = 'A' WHERE clave = :clave"))
        .p(QStringLiteral("clave"), a.Clave)
        .Ejecuta();
  }

  // 9. Unit and cost: the cost of one base unit, and the cost of one purchase unit.
  Currency costo = costoProveedor ? *costoProveedor : a.UltCosto;
  if (Datos)
    costo = Datos->Costo;
  Currency costoRenglon;
  Currency factor(1);
  int unidad = a.Unidad;
  QString nombreUnidad = a.NombreUnidad;
  if (equivalencia) {
    unidad = equivalencia->Unidad;
    nombreUnidad = equivalencia->NombreUnidad;
    factor = equivalencia->Factor;
    if (Datos) {
      costoRenglon = costo;
      costo = factor.isZero() ? costo : costo / factor;
    } else {
      costoRenglon = costo * factor;
    }
  } else {
    costoRenglon = costo;
  }

  // 10. The supplier's registered cost replaces the base cost.
  if (const std::optional<Currency> registrado = ComprasAreas::CostoProveedor(conn, a.Clave, CurrentCompra->CveProveedor))
    costo = *registrado;

  // 11. The selling price in the purchase unit.
  Currency precio = a.Precio1;
  {
    db::TSql s(conn, QStringLiteral("SELECT precio FROM precios WHERE articulo = :articulo AND unidad = :unidad"));
    db::TZQuery& q = s.p(QStringLiteral("articulo"), a.Clave).p(QStringLiteral("unidad"), unidad).Abre();
    if (!q.Eof())
      precio = Dinero(q, "precio");
  }

  // 12. The line, not yet in the purchase.
  auto nueva = std::make_unique<TArticuloItem>();
  TArticuloItem& r = *nueva;
  r.Index = CurrentCompra->Count();
  r.Clave = a.Clave;
  r.Codigo = a.Codigo;
  r.Articulo = a.Descripcion;
  r.Cantidad = cantidad;
  r.CantidadToMod = Currency();
  r.UltimoCosto = costo;
  r.Tipo = a.Tipo;
  r.Descuento = CurrentCompra->Descuento;
  r.ControlInventario = a.Control.startsWith(QLatin1Char('S'));
  r.NombreUnidad = nombreUnidad;
  r.Unidad = unidad;
  r.IsEquivalencia = bool(equivalencia);
  r.UnidadBase = a.Unidad;
  r.NombreUnidadBase = a.NombreUnidad;
  r.CantidadEqui = factor;
  r.Costo = costoRenglon;
  r.Precio = precio;
  r.Estatus = ComprasTypes::teNormal;
  r.PxP = a.PxP;
  r.Porcentaje = a.Porcentaje;
  r.ErrorCode = codigoError;

  // 13. The warehouse that receives the stock: the screen's when the article has stock there.
  {
    const QVariant hay = db::TSql(conn, QStringLiteral("SELECT cveArticulo FROM almacen_existencia "
                                                       "WHERE cveArticulo = :articulo AND cveAlmacen = :almacen"))
                             .p(QStringLiteral("articulo"), a.Clave)
                             .p(QStringLiteral("almacen"), cveAlmacen)
                             .Escalar();
    r.cveAlmacenToSave = hay.isValid() ? cveAlmacen : Config.cveAlmacenTrabajo;
    r.NombreAlmacenToSave = ComprasAreas::NombreAlmacen(conn, r.cveAlmacenToSave);
  }

  // 15, 16. Units with a price, taxes and their rates, the line's amounts.
  ComprasAreas::CargaUnidades(conn, r);
  ComprasAreas::CargaImpuestos(conn, r);
  ComprasTypes::CalculaImpuestos(r);
  // A line whose amounts, or the purchase's total with it, would overflow is refused.
  if (!ComprasTypes::RecalculaSiCabe(*CurrentCompra, r)) {
    if (Datos)
      throw ERenglonRechazado(kImporteExcedido);
    Rechaza(kImporteExcedido);
    txtCodigo->selectAll();
    txtCodigo->setFocus();
    return;
  }

  // 18. The row first: a line that cannot be stored does not show.
  Areas->GuardaRenglon(*CurrentCompra, r);
  TArticuloItem* linea = CurrentCompra->Add(std::move(nueva));
  CurrentCompra->FocusedItem = linea;
  txtCodigo->clear();
  // A file's lines are shown, totalled and counted once the file is read (MuestraLineas), not
  // one by one: each of those passes goes over every line of the purchase.
  if (!bImportFromTransferencia)
    MuestraLineas();

  // 14. A bulk article typed in asks the scale for its weight; a transfer's line comes with
  // its quantity, which what lies on the plate must not replace.
  if (linea->Tipo == 0 && Config.EnableBascula && rezConsts::oBascula && !bImportFromTransferencia)
    PidePeso(*linea);

  // 17. The prompts that follow a new line.
  if (!bImportFromTransferencia) {
    if (Config.bCantidadAuto)
      mnuCantidadClick();
    if (costo.isZero() && RenglonPorId(CurrentCompra, linea->Id) == linea)
      mnuCostoClick();
  }
  CodigoFoco();
}

// --- The selected line's cost and quantity ------------------------------------------------

void TfrmCompras::ActualizaRenglon(TArticuloItem& Renglon, const std::function<void()>& Cambio)
{
  const TValoresRenglon antes(Renglon);
  const ComprasAreas::THuella fila(Renglon);   // what its row holds until this change
  Cambio();
  ComprasTypes::CalculaImpuestos(Renglon);
  // A change that would overflow the line or the purchase's total is refused.
  if (!ComprasTypes::RecalculaSiCabe(*CurrentCompra, Renglon)) {
    antes.Restaura(Renglon);
    ComprasTypes::CalculaImpuestos(Renglon);
    RefrescaLista();
    Rechaza(kImporteExcedido);
    return;
  }
  try {
    Areas->ActualizaRenglon(*CurrentCompra, Renglon, fila);
  } catch (...) {
    // The row keeps the previous values, and so does the line.
    antes.Restaura(Renglon);
    RefrescaLista();
    throw;
  }
  RefrescaLista();
  CalculaTotales();
  CuentaArticulos();
}

void TfrmCompras::mnuCostoClick()
{
  TArticuloItem* r = RenglonEnfocado(CurrentCompra);
  if (r) {
    Cantidad::TfrmCantidad dlg(this);
    dlg.sTitulo = QStringLiteral("Costo");
    dlg.lblTexto->setText(QStringLiteral("C&osto:"));
    dlg.rCantidad = r->Costo.toDouble();
    dlg.bDecimales = true;
    // Cancel leaves the line, also after a refused value (the prompt then holds 1).
    if (ui::ExecModal(dlg) == QDialog::Accepted && dlg.Importe()) {
      const Currency valor = *dlg.Importe();
      if (valor >= Currency())
        ActualizaRenglon(*r, [r, valor] { r->Costo = valor; });
    }
  }
  CodigoFoco();
}

void TfrmCompras::mnuCantidadClick()
{
  TArticuloItem* r = RenglonEnfocado(CurrentCompra);
  if (r && (!Config.EnableBascula || r->Tipo != 0 || Config.PesoManual)) {
    const bool devuelto = r->Estatus == ComprasTypes::teDevolucion;
    Cantidad::TfrmCantidad dlg(this);
    dlg.sTitulo = QStringLiteral("Cantidad");
    dlg.rCantidad = std::abs(r->Cantidad.toDouble());
    dlg.bDecimales = r->Tipo == 0;
    if (ui::ExecModal(dlg) == QDialog::Accepted && dlg.Importe()) {
      const Currency valor = *dlg.Importe();
      // A returned line keeps its negative sign.
      if (valor > Currency())
        ActualizaRenglon(*r, [r, valor, devuelto] { r->Cantidad = devuelto ? -valor : valor; });
    }
  }
  CodigoFoco();
}

// --- Deleting the selected line --------------------------------------------------------------

void TfrmCompras::mnuEliminarClick()
{
  TArticuloItem* r = CurrentCompra && CurrentCompra->Count() > 0 ? RenglonEnfocado(CurrentCompra) : nullptr;
  if (r && ui::MessageBox(QStringLiteral("¿Desea eliminar el artículo seleccionado?"), QStringLiteral("Eliminar"),
                          ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK) {
    const int p = CurrentCompra->IndexOf(r);
    // The row goes and the later rows move up in one transaction; only then the line.
    if (!Areas->EliminaRenglon(*CurrentCompra, *r)) {
      ui::MessageBox(QStringLiteral("El artículo seleccionado ya no está así en la compra guardada: otra estación lo "
                                    "quitó o lo cambió. No se eliminó nada; se muestra la compra como está ahora."),
                     QStringLiteral("Eliminar"), ui::MB_OK | ui::MB_ICONWARNING);
      RecargaCompra();
      CodigoFoco();
      return;
    }
    CurrentCompra->Remove(r);
    const int n = CurrentCompra->Count();
    CurrentCompra->FocusedItem = p < n ? CurrentCompra->GetItem(p) : (p - 1 >= 0 && p - 1 < n ? CurrentCompra->GetItem(p - 1) : nullptr);
    RefrescaLista();
    SeleccionaRenglon();
    if (n == 0)
      LimpiaEquivalencias();
    CalculaTotales();
  }
  CodigoFoco();
  CuentaArticulos();
}

// --- Article picker and description search ---------------------------------------------------

void TfrmCompras::mnuArticulosClick()
{
  ArticuloBusq::TfrmArticuloBusq picker(this);
  picker.bGasto = EsGasto();
  picker.ShowModal();
  if (picker.bSelec) {
    txtCodigo->setText(picker.GetCodigo());
    AgregaArticulo();
  }
  CodigoFoco();
}

void TfrmCompras::BuscaDescripcion(const QString& Texto)
{
  {
    ArticuloBusq::TfrmArticuloBusq picker(this);
    picker.sArticulo = Texto.trimmed();
    // The picker offers what the document can take: expense items only in an expense
    // document, and never there otherwise.
    picker.bGasto = EsGasto();
    picker.ShowModal();
    if (picker.bSelec) {
      const QString codigo = picker.GetCodigo();
      const QString caja = txtCodigo->text();
      const qsizetype estrella = caja.indexOf(QLatin1Char('*'));
      if (estrella >= 0) {
        // A quantity typed before the search stays in front of the code.
        if (estrella == 0) {
          txtCodigo->selectAll();
          txtCodigo->setFocus();
        }
        txtCodigo->setText(caja.left(estrella + 1) + codigo);
      } else {
        txtCodigo->setText(codigo);
      }
      AgregaArticulo();
    }
  }
  txtDescripcion->clear();
  CodigoFoco();
}

// --- Scale ------------------------------------------------------------------------------------

void TfrmCompras::RS232ReceiveCallBack(const QString& Data)
{
  if (!RQPeso)
    return;
  BasculaUnit::RespuestaRecibida(this);
  // Only a number of 0 or more is a weight; anything else is refused with the till's message,
  // once per request, and the request stays open for the next reading.
  const std::optional<Currency> peso = BasculaUnit::PesoDelPedido(Data, PesoRechazoAvisado);
  if (!peso)
    return;
  PesoBascula = BasculaUnit::SoloPeso(Data);
  RQPeso = false;
  const quint64 pedido = RenglonPeso;
  RenglonPeso = 0;
  // The weight goes to the line that asked for it while it is still in the shown purchase;
  // without a recorded request, to the selected line.
  TArticuloItem* r = pedido ? RenglonPorId(CurrentCompra, pedido) : RenglonEnfocado(CurrentCompra);
  if (!r || r->Tipo != 0)
    return;
  // A weight obeys the rules of a typed quantity: nothing on the plate (0), or more than the
  // maximum, leaves the line as it was and is told; Ctrl+B asks again.
  const QString error = ErrorCantidadCompra(peso);
  if (!error.isEmpty()) {
    Rechaza(error);
    return;
  }
  const bool devuelto = r->Estatus == ComprasTypes::teDevolucion;
  const Currency valor = *peso;
  ActualizaRenglon(*r, [r, valor, devuelto] { r->Cantidad = devuelto ? -valor : valor; });
}

} // namespace Compras
