#include "sales/screen/Ventas.h"

#include "catalogue/ArticuloBusq.h"
#include "catalogue/ArticulosTypes.h"
#include "catalogue/ReglasCatalogo.h"
#include "core/users/Autoriza.h"
#include "core/dialogs/Calculadora.h"
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/screen/dialogs/BuscarPrecios.h"
#include "sales/screen/dialogs/CambiarMultiprecio.h"
#include "sales/screen/dialogs/Cliente.h"
#include "sales/ClientesBusq.h"
#include "sales/screen/dialogs/Comentario.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/screen/dialogs/PuntosPago.h"
#include "sales/screen/dialogs/TipoComprobante.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/screen/dialogs/VentaRecupera.h"
#include "sales/screen/VentasAreas.h"
#include "sales/screen/VentasRejilla.h"
#include "sales/screen/VentasThreads.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTime>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace Ventas {

namespace {
// The width of ventasareas.comentario.
constexpr int kLargoComentario = 1000;

using VentasTypes::kDevolucion;

QString Caja(int iCaja) { return QStringLiteral("(Caja %1)").arg(iCaja); }

// Types whose pay button collects money; the others are saved.
QString TextoCobro(const QString& Letra)
{
  return Letra == QStringLiteral("F") || Letra == QStringLiteral("N") || Letra == QStringLiteral("T")
             ? QStringLiteral("Cobrar - Enter")
             : QStringLiteral("Guardar - Enter");
}

// Money divided by a price, cut down (never rounded up) to four decimals; both above 0.
Currency CantidadDeImporte(Currency Importe, Currency Precio) { return Currency::fromRaw(Importe.raw() * 10000 / Precio.raw()); }

} // namespace

// --- Lines -----------------------------------------------------------------------------------

void TfrmVentas::Comentarios1Click()
{
  TArticuloItem* renglon = CurrentTicket ? CurrentTicket->FocusedItem : nullptr;
  if (renglon) {
    Comentario::TfrmComentario dlg(this);
    dlg.SetMaxLength(kLargoComentario);
    dlg.memComentario->setText(renglon->Comentario);
    if (ui::ExecModal(dlg) == QDialog::Accepted) {
      renglon->Comentario = rezFunc::Recorta(dlg.memComentario->text());
      Areas->ActualizaRenglon(*CurrentTicket, *renglon);
    }
  }
  CodigoFoco();
}

namespace {

// A line is never sold at 0 or below by a price change: the cashier is told why the price stays.
void PrecioNoValido()
{
  ui::MessageBox(QStringLiteral("El precio debe ser mayor que cero; el artículo conserva su precio."),
                 QStringLiteral("Cambiar precio"), ui::MB_OK | ui::MB_ICONERROR);
}

} // namespace

void TfrmVentas::mnuPrecioClick()
{
  TArticuloItem* r = CurrentTicket ? CurrentTicket->FocusedItem : nullptr;
  if (r && CurrentTicket->IndexOf(r) < 0)
    r = nullptr;
  if (r) {
    Autoriza::TAutorizacion autorizacion{QStringLiteral("V06"), iUsuario};
    if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo,
                                        QStringLiteral("(Caja %1, articulo: %2)").arg(iCaja).arg(r->Articulo), false,
                                        &autorizacion.Usuario)) {
      CodigoFoco();
      return;
    }
    // The prompts below may stay open while the leave is taken away: it is confirmed once the
    // price is chosen, before the line changes.
    const QString sinCambio = QStringLiteral("No se cambió el precio.");
    if (rezConsts::bTipoPrecioM) {
      Cantidad::TfrmCantidad dlg(this);
      dlg.sTitulo = QStringLiteral("Precio");
      // The price typed is the line's price before card commission (the one the catalogue
      // keeps), which the line adds to it: the prompt offers that price.
      dlg.rCantidad = VentasTypes::PrecioSinComision(*r).toDouble();
      dlg.bDecimales = true;
      dlg.ShowChkPrecio(true, Config.bUpdatePrecio);
      if (ui::ExecModal(dlg) == QDialog::Accepted) {
        const Currency precio = dlg.Importe().value_or(Currency::fromDouble(dlg.rCantidad, money::RoundingMode::Nearest));
        if (precio > Currency() && !AutorizacionVigente(autorizacion, sinCambio)) {
          CodigoFoco();
          return;
        }
        if (precio > Currency()) {
          // The price typed holds on a tier line; the volume discount and the promotions are
          // those of the new price (an amount off each unit, a set for a fixed amount).
          const auto cambia = [&](TArticuloItem& p) {
            VentasTypes::FijaPrecio(p, precio);
            Motor->AplicaDescuentoVolumen(p);
          };
          if (!CabeCambio(r, cambia)) {
            CodigoFoco();
            return;
          }
          cambia(*r);
          r->PrecioBackup = precio;
          AplicaPromociones(*CurrentTicket);
          PreciaRenglon(*r);
          if (dlg.UpdateStatus()) {
            try {
              GuardaPrecioCatalogo(*r, precio, autorizacion);
            } catch (const Autoriza::EAutorizacionRetirada& e) {
              ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" El precio no se guardó en el catálogo."),
                             QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
            }
          }
        } else {
          PrecioNoValido();
        }
      }
    } else if (rezConsts::bTipoPrecioL) {
      CambiarMultiprecio::TfrmCambiarMultiprecio dlg(this);
      dlg.FindPrecio(r->Clave);
      dlg.Listar();
      // Each level at the price the level box gives this line: a line sold in another unit
      // (a pack) at that unit's price, never at the article's price of one piece.
      for (int i = 0; i < 4; ++i)
        if (const std::optional<Currency> precio = PrecioNivelRenglon(*r, i + 1))
          dlg.SetPrecio(i, *precio);
      dlg.SetActivePrice(NivelSeleccionado() - 1);
      if (ui::ExecModal(dlg) == QDialog::Accepted) {
        if (dlg.GetPrecio() > Currency() && !AutorizacionVigente(autorizacion, sinCambio)) {
          CodigoFoco();
          return;
        }
        if (dlg.GetPrecio() > Currency()) {
          // A level's price, chosen for this line.
          if (!FijaPrecioNivel(*r, dlg.GetPrecio())) {
            CodigoFoco();
            return;
          }
          AplicaPromociones(*CurrentTicket);
          PreciaRenglon(*r);
        } else {
          PrecioNoValido();
        }
      }
    }
  } else {
    // No line: the price level of the whole ticket, by name.
    CambiarMultiprecio::TfrmCambiarMultiprecio dlg(this);
    dlg.ShowOnlyPriceName();
    dlg.Listar();
    if (ui::ExecModal(dlg) == QDialog::Accepted) {
      SeleccionaNivel(dlg.GetSelectedPrice() + 1);
      if (CurrentTicket) {
        CurrentTicket->TipoPrecio = dlg.GetSelectedPrice() + 1;
        Areas->GuardaNivel(*CurrentTicket);
      }
    }
  }
  CodigoFoco();
}

bool TfrmVentas::AutorizacionVigente(const Autoriza::TAutorizacion& Autorizacion, const QString& Resultado,
                                     const std::function<void(db::TZConnection&)>& Guarda)
{
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  try {
    db::TTransaccion tr(conn);
    Autoriza::ConfirmaAutorizacion(conn, Autorizacion);
    if (Guarda)
      Guarda(conn);
    tr.Commit();
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    ui::MessageBox(QString::fromUtf8(e.what()) + QLatin1Char(' ') + Resultado, QStringLiteral("Error"),
                   ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  return true;
}

void TfrmVentas::GuardaPrecioCatalogo(TArticuloItem& r, Currency Precio, const Autoriza::TAutorizacion& Autorizacion)
{
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  // The catalogue's rows of the price change together or not at all, and only while the leave
  // to change prices still stands.
  db::TTransaccion tr(conn);
  Autoriza::ConfirmaAutorizacion(conn, Autorizacion);
  r.IsEquivalencia = db::TSql(conn, QStringLiteral("select 1 FROM equivalencias e where e.UNIDAD_EQUI = :unidad "
                                                    "and e.ARTICULO = :articulo"))
                         .p(QStringLiteral("unidad"), r.ClaveUnidad)
                         .p(QStringLiteral("articulo"), r.Clave)
                         .Escalar()
                         .isValid();
  // The article's cost and pricing mode as stored now, its row locked for the updates below:
  // another register's purchase may have changed them since the line was scanned (or its ticket
  // reopened).
  Currency costo = r.Costo;
  bool porMargen = r.IsPrecioByMargenUtilidad;
  db::ConEspera([&] {
    db::TSql a(conn, QStringLiteral("SELECT ult_costo, precio_x_porcentaje FROM articulos WHERE clave = :clave "
                                    "FOR UPDATE WITH LOCK"));
    a.p(QStringLiteral("clave"), r.Clave);
    db::TZQuery& q = a.Abre();
    if (!q.Eof()) {
      costo = q.Fields(0).AsCurrency();
      porMargen = q.Fields(1).AsString().trimmed() == QLatin1String("1");
    }
    return 0;
  });
  // The margin is kept as the catalogue keeps it: percent over the cost, from the public
  // price; without a cost it is left as it is.
  const std::optional<Currency> margen = ArticulosTypes::PorcentajeSobreCosto(Precio, costo);
  if (!r.IsEquivalencia) {
    const bool conMargen = porMargen && margen;
    db::TSql upd(conn, QStringLiteral("UPDATE articulos SET precio1 = :precio") +
                           (conMargen ? QStringLiteral(", porcentaje_precio = :margen") : QString()) +
                           QStringLiteral(" WHERE clave = :clave"));
    upd.c(QStringLiteral("precio"), Precio).p(QStringLiteral("clave"), r.Clave);
    if (conMargen)
      upd.c(QStringLiteral("margen"), *margen);
    upd.Ejecuta();
    ReglasCatalogo::PrecioEnJuegos(conn, r.Clave, Precio);
  }
  db::TSql(conn, QStringLiteral("UPDATE PRECIOS set precio = :precio where (ARTICULO = :articulo) and (UNIDAD = :unidad)"))
      .c(QStringLiteral("precio"), Precio)
      .p(QStringLiteral("articulo"), r.Clave)
      .p(QStringLiteral("unidad"), r.ClaveUnidad)
      .Ejecuta();
  db::TSql(conn, QStringLiteral("UPDATE PromocionesDet SET precio = :precio WHERE Articulo = :articulo AND unidad = :unidad"))
      .c(QStringLiteral("precio"), Precio)
      .p(QStringLiteral("articulo"), r.Clave)
      .p(QStringLiteral("unidad"), r.ClaveUnidad)
      .Ejecuta();
  if (r.IsMultiPrecio) {
    // The first tier of the line's article and unit takes the price. Its margin is over what
    // the unit costs: a pack costs its pieces.
    Currency costoUnidad = costo;
    if (r.IsEquivalencia) {
      const QVariant base = db::TSql(conn, QStringLiteral("SELECT cantidad_base FROM equivalencias "
                                                          "WHERE articulo = :articulo AND unidad_equi = :unidad"))
                                .p(QStringLiteral("articulo"), r.Clave)
                                .p(QStringLiteral("unidad"), r.ClaveUnidad)
                                .Escalar();
      if (base.isValid() && base.value<Currency>() > Currency())
        costoUnidad = costo.multiply(base.value<Currency>(), money::threadRoundingMode());
    }
    const std::optional<Currency> margenUnidad = ArticulosTypes::PorcentajeSobreCosto(Precio, costoUnidad);
    db::TSql upd(conn, QStringLiteral("UPDATE MultipreciosDet SET precio = :precio") +
                           (margenUnidad ? QStringLiteral(", MargenUtilidad = :margen") : QString()) +
                           QStringLiteral(" WHERE orden = 0 AND Multiprecio IN (SELECT clave FROM MultiPrecios "
                                          "WHERE articulo = :articulo AND unidad = :unidad)"));
    upd.c(QStringLiteral("precio"), Precio)
        .p(QStringLiteral("articulo"), r.Clave)
        .p(QStringLiteral("unidad"), r.ClaveUnidad);
    if (margenUnidad)
      upd.c(QStringLiteral("margen"), *margenUnidad);
    upd.Ejecuta();
  }
  tr.Commit();
  if (Config.bEtiquetaPrecio)
    if (const auto& etiqueta = GanchosVenta::ComandosCaja().EtiquetaPrecio)
      etiqueta(r.Clave, rezConsts::cComisionTarjeta);
}

void TfrmVentas::mnuEliminarClick()
{
  TArticuloItem* r = CurrentTicket ? CurrentTicket->FocusedItem : nullptr;
  if (!r) {
    CodigoFoco();
    return;
  }
  EliminaArticulo(r, true);
}

void TfrmVentas::mnuArticulosClick()
{
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmVentas.mnuArticulosClick"));
  // A return gives back lines of the returned sale only (its lines come with the sale), also
  // while the withdrawal lock keeps the menu as it found it.
  if (EsDevolucionMostrada()) {
    CodigoFoco();
    return;
  }
  ArticuloBusq::TfrmArticuloBusq dlg(this);
  dlg.SetListaPrecios(NivelSeleccionado());
  ui::ExecModal(dlg);
  if (dlg.bSelec) {
    // A quantity typed before F9 ("5*") stays in front of the picked code.
    const QString texto = txtCodigo->text();
    const int asterisco = texto.indexOf(QLatin1Char('*'));
    txtCodigo->setText((asterisco >= 0 ? texto.left(asterisco + 1) : QString()) + dlg.GetCodigo());
    AgregaArticulo();
  }
  CodigoFoco();
}

void TfrmVentas::CantidadenPrecio1Click()
{
  TArticuloItem* r = CurrentTicket ? CurrentTicket->FocusedItem : nullptr;
  if (!Config.CTRLF7 || !r || CurrentTicket->Count() == 0 || r->Tipo != 0) {
    CodigoFoco();
    return;
  }
  if (r->Precio <= Currency()) {
    // Without a unit price no amount gives a quantity.
    ui::MessageBox(QStringLiteral("El artículo no tiene precio, no se puede calcular la cantidad."), QStringLiteral("Error"),
                   ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  }
  Cantidad::TfrmCantidad dlg(this);
  dlg.sTitulo = QStringLiteral("Cantidad Vendida");
  dlg.bDecimales = true;
  dlg.rCantidad = r->Cantidad.toDouble();
  if (ui::ExecModal(dlg) == QDialog::Accepted) {
    const Currency importe = dlg.Importe().value_or(Currency::fromDouble(dlg.rCantidad, money::RoundingMode::Nearest));
    if (importe > Currency() && CantidadDeImporte(importe, r->Precio) <= Currency()) {
      // The amount buys less than the smallest quantity a line holds: no line of nothing.
      ui::MessageBox(QStringLiteral("La cantidad es Incorrecta!!!"), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    } else if (importe > Currency() && CabeCambio(r, [&](TArticuloItem& p) {
          p.Cantidad = CantidadDeImporte(importe, p.Precio);
          Motor->AplicaDescuentoVolumen(p);
        })) {
      TVenta& venta = *CurrentTicket;
      // The quantity paid for is the line's: a weight still asked for it does not replace it.
      VentasRejilla::DescartaPesoPedido(*this, *r);
      const Currency anterior = r->Cantidad;
      r->Cantidad = CantidadDeImporte(importe, r->Precio);
      Motor->AplicaDescuentoVolumen(*r);
      Motor->VerificaExistencia(venta, *r);
      if (Motor->bEliminaArtSinExistencia) {
        // Stock may not go negative: the line keeps the quantity it had.
        Motor->bEliminaArtSinExistencia = false;
        r->Cantidad = anterior;
        Motor->AplicaDescuentoVolumen(*r);
      }
      // The quantity may complete or break a promotion's set, as the same quantity typed or
      // weighed does.
      AplicaPromociones(venta);
      PreciaRenglon(*r);
    }
  }
  CodigoFoco();
}

// --- The ticket ------------------------------------------------------------------------------

void TfrmVentas::InsertaArtEliminado(const TArticuloItem& r)
{
  db::TSql(dm::dmDatos->sqlBase,
           QStringLiteral("INSERT INTO ArtEliminados (articulo, codigo, descripcion, cantidad, precio, fecha, hora, "
                          "unidad, usuario) VALUES (:articulo, :codigo, :descripcion, :cantidad, :precio, :fecha, "
                          ":hora, :unidad, :usuario)"))
      .p(QStringLiteral("articulo"), r.Clave)
      .p(QStringLiteral("codigo"), r.Codigo)
      .p(QStringLiteral("descripcion"), r.Articulo.left(100))
      .c(QStringLiteral("cantidad"), r.Cantidad)
      .c(QStringLiteral("precio"), r.Precio)
      .p(QStringLiteral("fecha"), QDate::currentDate())
      .p(QStringLiteral("hora"), QTime::currentTime())
      .p(QStringLiteral("unidad"), r.ClaveUnidad)
      .p(QStringLiteral("usuario"), iUsuario)
      .Ejecuta();
}

void TfrmVentas::mnuCancelarVentaActualClick()
{
  if (!CurrentTicket) {
    CodigoFoco();
    return;
  }
  TVenta& venta = *CurrentTicket;
  if (venta.Count() > 0 || venta.Cliente > 0) {
    Autoriza::TAutorizacion autorizacion{QStringLiteral("V19"), iUsuario};
    Autoriza::TfrmAutoriza aut(this);
    if (aut.VerificaAutoriza(iUsuario, autorizacion.Tipo)) {
      if (ui::MessageBox(QStringLiteral("Se eliminarán los artículos de la venta actual"), QStringLiteral("Cancelar"),
                         ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK) {
        CodigoFoco();
        return;
      }
    } else {
      aut.sTipoAutoriza = QStringLiteral("V19");
      aut.iUsuario = iUsuario;
      aut.sMensaje = Caja(iCaja);
      ui::ExecModal(aut);
      if (!aut.bAutorizacion) {
        CodigoFoco();
        return;
      }
      autorizacion.Usuario = aut.GetUsuarioAutoriza();
    }
    // The question may have stayed open while the leave was taken away: the lines removed are
    // recorded, all or none, only while it still stands; otherwise the ticket stays as it is.
    if (!AutorizacionVigente(autorizacion, QStringLiteral("La venta actual no se canceló."), [&](db::TZConnection&) {
          for (const auto& r : venta.List())
            InsertaArtEliminado(*r);
        })) {
      CodigoFoco();
      return;
    }
    venta.Cliente = 0;
    mnuBorrarTarjetaClick();
    ReiniciaVenta();
  } else {
    venta.Cliente = 0;
    mnuBorrarTarjetaClick();
  }
  ServicioComisionItem = nullptr;
  venta.Clear();
  // The next sale on this ticket starts clean, as after a sale: not paid by card, with the
  // configured layaway days, referring to no sale a return gave back nor order it delivered,
  // with its discounts and not at cost (also when the lines were deleted one by one before).
  FijaSinDescuento(false);
  VentaAlCosto = false;
  venta.AlCosto = false;
  venta.VentaRef = QStringLiteral("null");
  venta.PorDevolver = {};
  venta.ClavePedido.clear();
  sVentaRef = venta.VentaRef;
  sClavePedido.clear();
  venta.IsPagoTarjeta = false;
  mnuPagoTarjeta->setChecked(false);
  venta.DaysToApartado = Config.FDiasApartado;
  // The cancelled sale's seller went with it: the next sale is nobody's until one is given.
  venta.Vendedor = 0;
  venta.NombreVendedor.clear();
  MuestraVendedor();
  RefrescaLista();
  Motor->PromotionContainer().Clear();
  RestableceComprobante();
  SeleccionaNivel(Config.PrecioDef);
  venta.TipoPrecio = iPrecio;
  CalculaTotales();
  RefrescaLista();
  CodigoFoco();
}

bool TfrmVentas::FijaComprobante(const QString& Nombre, bool Avisa)
{
  if (CurrentTicket && CurrentTicket->Comprobante == kDevolucion && Nombre != kDevolucion) {
    // The lines of a loaded return are the sale's as it sold them (price, discount, taxes) and
    // stand outside the till's pricing: they never become a new sale. The return keeps its
    // type until they are saved or gone.
    if (CurrentTicket->Count() > 0) {
      if (Avisa)
        TipoComprobante::AvisaListaConArticulos();
      txtComprobante->setText(CurrentTicket->Comprobante);
      Botones();
      return false;
    }
    // Without lines nothing of the sale it was to give back stays with the ticket.
    CurrentTicket->VentaRef = QStringLiteral("null");
    CurrentTicket->PorDevolver = {};
    sVentaRef = QStringLiteral("null");
  }
  const QString letra = VentaGuardado::LetraComprobante(Nombre);
  txtComprobante->setText(Nombre);
  btn1->setText(TextoCobro(letra));
  if (CurrentTicket) {
    CurrentTicket->Comprobante = Nombre;
    CurrentTicket->TipoComprobante = letra;
    Areas->ActualizaComprobante(*CurrentTicket);
  }
  Botones();
  btnDiasApartado->setVisible(letra == QStringLiteral("R"));
  return true;
}

bool TfrmVentas::EsDevolucionMostrada() const { return txtComprobante->text() == kDevolucion; }

void TfrmVentas::MuestraBotonCobro()
{
  btn1->setText(TextoCobro(CurrentTicket ? CurrentTicket->TipoComprobante
                                         : VentaGuardado::LetraComprobante(txtComprobante->text())));
}

void TfrmVentas::RestableceComprobante()
{
  // The default type, also as the ticket's letter, so the shown type and the stored one agree;
  // nothing was asked for, so a loaded return that keeps its type says nothing.
  FijaComprobante(Config.sComprobanteDef, false);
}

void TfrmVentas::mnuComprobanteClick()
{
  TipoComprobante::TfrmTipoComprobante dlg(this);
  dlg.sTipo = QStringLiteral("VENTA");
  dlg.sComprobante = txtComprobante->text();
  dlg.VentaTree = CurrentTicket;
  dlg.iUsuario = iUsuario;
  if (CurrentTicket)
    CurrentTicket->Comprobante = txtComprobante->text();
  if (ui::ExecModal(dlg) != QDialog::Accepted)
    RestableceComprobante();
  else if (dlg.sComprobante != kDevolucion)
    FijaComprobante(dlg.sComprobante);
  else {
    // A return: the earlier sale is chosen and its lines come in with quantity 0.
    ReiniciaVenta();
    VentaRecupera::TfrmRecuperaVenta recupera(this);
    recupera.sTitulo = QStringLiteral("Recuperar comprobante");
    recupera.bAjuste = false;
    recupera.bCotizacion = false;
    recupera.bDevolucion = false;
    recupera.bPedido = false;
    // The leave of the return may have been taken away while the sale was chosen.
    if (ui::ExecModal(recupera) == QDialog::Accepted && !recupera.sVenta.isEmpty() && CurrentTicket &&
        (!dlg.Autorizacion || AutorizacionVigente(*dlg.Autorizacion, QStringLiteral("No se cargó la devolución.")))) {
      FijaComprobante(dlg.sComprobante);
      CurrentTicket->VentaRef = recupera.sVenta;
      CargaVenta();
    } else {
      RestableceComprobante();
    }
  }
  Botones();
  CodigoFoco();
}

void TfrmVentas::mnuComprobanteFacturaClick()
{
  FijaComprobante(QStringLiteral("FACTURA"));
  CodigoFoco();
}

void TfrmVentas::mnuCopiarVentaClick()
{
  const bool devolucion = txtComprobante->text() == kDevolucion;
  // Copying into a return makes a return: it asks what choosing the return asks.
  Autoriza::TAutorizacion autorizacion{devolucion ? QStringLiteral("M03") : QStringLiteral("V07"), iUsuario};
  const bool autorizado = Autoriza::SolicitaAutorizacion(
      this, iUsuario, autorizacion.Tipo, devolucion ? QStringLiteral("( ") + kDevolucion + QStringLiteral(")") : Caja(iCaja),
      false, &autorizacion.Usuario);
  if (!autorizado) {
    CodigoFoco();
    return;
  }
  VentaRecupera::TfrmRecuperaVenta dlg(this);
  dlg.sTitulo = QStringLiteral("Recuperar venta anterior");
  if (devolucion) {
    dlg.bAjuste = false;
    dlg.bCotizacion = false;
    dlg.bDevolucion = false;
    dlg.bPedido = false;
  }
  // The chooser may have stayed open while the leave was taken away.
  if (ui::ExecModal(dlg) == QDialog::Accepted && !dlg.sVenta.isEmpty() &&
      AutorizacionVigente(autorizacion, QStringLiteral("No se copió la venta.")))
    CopiaVenta(dlg.sVenta);
  CodigoFoco();
}

void TfrmVentas::mnuDescIndividualClick(bool Individual)
{
  TArticuloItem* foco = CurrentTicket ? CurrentTicket->FocusedItem : nullptr;
  // A return refunds its lines with the discount they were sold with, also while the withdrawal
  // lock keeps the menu as it found it.
  if (!foco || CurrentTicket->Count() == 0 || EsDevolucionMostrada()) {
    CodigoFoco();
    return;
  }
  Autoriza::TAutorizacion autorizacion{QStringLiteral("V13"), iUsuario};
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, Caja(iCaja), false, &autorizacion.Usuario)) {
    CodigoFoco();
    return;
  }
  Cantidad::TfrmCantidad dlg(this);
  dlg.sTitulo = QStringLiteral("Descuento (Porcentaje)");
  dlg.bDecimales = true;
  dlg.rCantidad = foco->Descuento.toDouble();
  if (ui::ExecModal(dlg) != QDialog::Accepted) {
    CodigoFoco();
    return;
  }
  const Currency valor = dlg.Importe().value_or(Currency::fromDouble(dlg.rCantidad, money::RoundingMode::Nearest));
  if (valor == Currency(-1)) {
    CodigoFoco();
    return;
  }
  // The leave and the limit as stored once the percentage is typed: the prompt may have stayed
  // open while they were changed. The limit is the screen user's own, even when a supervisor
  // authorized.
  if (!AutorizacionVigente(autorizacion, QStringLiteral("No se aplicó el descuento."))) {
    CodigoFoco();
    return;
  }
  // Whatever the user's stored limit, no line is discounted beyond its whole price: more than
  // 100% would sell it at a negative amount.
  const Currency limite = std::min(
      db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT descuento FROM usuarios WHERE clave = :clave"))
          .p(QStringLiteral("clave"), iUsuario)
          .Abre()
          .Fields(0)
          .AsCurrency(),
      Currency(100));
  if (valor >= Currency() && valor <= limite) {
    auto aplica = [this, valor](TArticuloItem& r) {
      r.Descuento = valor;
      r.DescuentoUsuario = valor;
      r.DescuentoManual = valor;
      PreciaRenglon(r, false);
    };
    if (!Individual) {
      for (const auto& r : CurrentTicket->List())
        aplica(*r);
    } else if (foco->DescuentoAutomatico) {
      aplica(*foco);
    } else {
      ui::MessageBox(QStringLiteral("No se puede aplicar descuento al artículo seleccionado"), QStringLiteral("Error"),
                     ui::MB_OK | ui::MB_ICONERROR);
    }
    // The discount given is the line's own: a promotion that applies to the line replaces it
    // at once, as it does at every later change of the ticket.
    PreciaPromociones();
    CalculaTotales();
  } else {
    ui::MessageBox(QStringLiteral("El descuento otorgado no puede ser mayor a ") + ui::CurrToStr(limite) + QStringLiteral("%"),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  }
  CodigoFoco();
}

void TfrmVentas::mnuEliminarDescClick()
{
  // A return refunds its lines with the discount they were sold with (see mnuDescIndividualClick).
  if (!CurrentTicket || CurrentTicket->Count() == 0 || EsDevolucionMostrada())
    return;
  // The automatic discounts stay off for this ticket even when the cashier declines, also
  // after a restart: the mark goes on the ticket's stored rows at once.
  FijaSinDescuento(true);
  Areas->GuardaSinDescuento(*CurrentTicket);
  if (ui::MessageBox(QStringLiteral("Se eliminarán todos los descuentos"), QStringLiteral("Eliminar descuentos"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK) {
    // No promotion gives a discount any more, as at the ticket's next change.
    PreciaPromociones();
    CalculaTotales();
    return;
  }
  for (const auto& r : CurrentTicket->List()) {
    r->Descuento = Currency();
    r->DescuentoFechas = Currency();
    r->DescuentoManual = Currency();
    PreciaRenglon(*r, false);
  }
  // Off the promotions too, as at the ticket's next change: a line loses a promotion's
  // no-points mark with its discount.
  PreciaPromociones();
  RefrescaLista();
  SeleccionaRenglon();
  CalculaTotales();
}

void TfrmVentas::mnuCobrarAlCostoClick()
{
  // A return refunds what was paid, never the cost (see mnuDescIndividualClick).
  if (!CurrentTicket || EsDevolucionMostrada())
    return;
  // The mark is the ticket's own: the command acts on the shown ticket as that ticket stands.
  VentaAlCosto = CurrentTicket->AlCosto;
  if (!VentaAlCosto) {
    if (CurrentTicket->Count() > 0) {
      for (const auto& r : CurrentTicket->List()) {
        // The cost is per base unit: a pack costs its pieces.
        const QVariant base = db::TSql(dm::dmDatos->sqlBase,
                                       QStringLiteral("SELECT cantidad_base FROM equivalencias WHERE articulo = :articulo "
                                                      "AND unidad_equi = :unidad"))
                                  .p(QStringLiteral("articulo"), r->Clave)
                                  .p(QStringLiteral("unidad"), r->ClaveUnidad)
                                  .Escalar();
        const Currency factor = base.isValid() && base.value<Currency>() > Currency() ? base.value<Currency>() : Currency(1);
        // A line the ticket could not hold at its cost keeps its price.
        const auto alCosto = [&](TArticuloItem& p) {
          VentasTypes::FijaPrecio(p, p.Costo.multiply(factor, money::threadRoundingMode()));
        };
        if (!CabeCambio(r.get(), alCosto))
          continue;
        alCosto(*r);
        PreciaRenglon(*r, false);
      }
      VentaAlCosto = true;
    }
  } else {
    // Back to the catalogue prices of the ticket's level.
    AplicaNivel(CurrentTicket->TipoPrecio);
    VentaAlCosto = false;
  }
  CurrentTicket->AlCosto = VentaAlCosto;
  RefrescaLista();
  SeleccionaRenglon();
  CalculaTotales();
  CodigoFoco();
}

void TfrmVentas::mnuCerrarVentaClick()
{
  const int indice = TaskBar->ActiveTab();
  bool cerrar = false;
  TaskBarCloseTab(indice, cerrar);
  if (cerrar)
    TaskBar->DeleteTab(indice);
}

// --- Customer, seller, card, layaway days ----------------------------------------------------

void TfrmVentas::mnuClienteClick()
{
  if (!CurrentTicket) {
    CodigoFoco();
    return;
  }
  Cliente::TfrmCliente dlg(this);
  dlg.iCliente = CurrentTicket->Cliente;
  ui::ExecModal(dlg);
  if (dlg.bAceptar) {
    TVenta& venta = *CurrentTicket;
    CambiaClienteTarjeta(dlg.iCliente);
    venta.Cliente = dlg.iCliente;
    venta.NombreCliente = dlg.sCliente;
    venta.Descuento = dlg.rDescuento;
    venta.TipoPrecio = dlg.iPrecio;
    MuestraNivelTicket();
    txtCliente->setText(dlg.sCliente);
    const bool vigente = dlg.dteFechaVencim.isValid() && QDate::currentDate() <= dlg.dteFechaVencim;
    if (!vigente) {
      venta.Descuento = 0;
      if (!dlg.sCreden.isEmpty())
        ui::MessageBox(QStringLiteral("La credencial especificada ha vencido"), QStringLiteral("Error"),
                       ui::MB_OK | ui::MB_ICONERROR);
    }
    FijaDescuentoCliente(venta.Descuento);
    iCliente = venta.Cliente;
    // The open ticket keeps its customer at once, not only from the next line written: a
    // restart brings the ticket back with it.
    Areas->ActualizaCliente(venta);
    txtCliente->show();
    lblCliente->show();
    btnClearCliente->show();
  }
  CodigoFoco();
}

void TfrmVentas::mnuClientesClick()
{
  Autoriza::TAutorizacion autorizacion{QStringLiteral("V02"), iUsuario};
  if (!CurrentTicket ||
      !Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, Caja(iCaja), false, &autorizacion.Usuario)) {
    CodigoFoco();
    return;
  }
  {
    ClientesBusq::TfrmClientesBusq dlg(this);
    ui::ExecModal(dlg);
    // The search may have stayed open while the leave was taken away.
    if (dlg.bSelec && AutorizacionVigente(autorizacion, QStringLiteral("No se asignó el cliente."))) {
      TVenta& venta = *CurrentTicket;
      CambiaClienteTarjeta(dlg.sClave.toInt());
      venta.TipoPrecio = dlg.iPrecio;
      venta.Cliente = dlg.sClave.toInt();
      venta.NombreCliente = dlg.sCliente;
      txtCliente->setText(dlg.sCliente);
      venta.LimiteCredito = dlg.rLimiteCredito;
      const bool vigente = dlg.dteFechaVencim.isValid() && QDate::currentDate() <= dlg.dteFechaVencim;
      if (vigente) {
        venta.Descuento = dlg.rDescuento;
      } else {
        venta.Descuento = 0;
        if (!dlg.sCreden.isEmpty() && Config.MsgCredencialVencida)
          ui::MessageBox(QStringLiteral("La credencial especificada ha vencido"), QStringLiteral("Error"),
                         ui::MB_OK | ui::MB_ICONERROR);
      }
      FijaDescuentoCliente(venta.Descuento);
      iCliente = venta.Cliente;
      // The customer's level prices the ticket's new lines; the screen keeps its own level
      // for the tickets without customer.
      MuestraNivelTicket();
      Areas->ActualizaCliente(venta);
      txtCliente->show();
      lblCliente->show();
      btnClearCliente->show();
      const QVariant limite =
          db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT limitecredito from Clientes WHERE clave = :clave"))
              .p(QStringLiteral("clave"), venta.Cliente)
              .Escalar();
      venta.LimiteCredito = limite.isValid() ? limite.toDouble() : 0;
      rLimiteCredito = Currency::fromDouble(venta.LimiteCredito);
      if (Config.EnablePuntosPromocion && !dlg.sCreden.isEmpty())
        AsignaTarjeta(dlg.sCreden);
      if (rezConsts::bTipoPrecioM)
        AplicaPreciosCliente();
      CalculaTotales();
    }
  }
  CodigoFoco();
}

void TfrmVentas::mnuCredencialClick()
{
  QString credencial;
  if (ui::InputQuery(QStringLiteral("Credencial del cliente"), QStringLiteral("Credencial"), credencial)) {
    if (!BuscaCredencial(credencial))
      ui::MessageBox(QStringLiteral("No se encontró la credencial especificada"), QStringLiteral("Error"),
                     ui::MB_OK | ui::MB_ICONERROR);
    else if (Config.EnablePuntosPromocion)
      AsignaTarjeta(credencial);
  }
  CodigoFoco();
}

void TfrmVentas::btnClearClienteClick()
{
  if (CurrentTicket) {
    CambiaClienteTarjeta(0);
    QuitaCliente(true);
    Areas->ActualizaCliente(*CurrentTicket);
    if (rezConsts::bTipoPrecioM)
      AplicaPreciosCliente();
    CalculaTotales();
  }
  CodigoFoco();
}

void TfrmVentas::QuitaCliente(bool Nivel)
{
  TVenta& venta = *CurrentTicket;
  // Without customer the ticket is priced at the screen's level again.
  if (Nivel) {
    venta.TipoPrecio = iPrecio;
    MuestraNivelTicket();
  }
  venta.Cliente = 0;
  venta.NombreCliente.clear();
  txtCliente->clear();
  venta.LimiteCredito = 0;
  iCliente = 0;
  rLimiteCredito = Currency();
  FijaDescuentoCliente(0);
  txtCliente->hide();
  lblCliente->hide();
  btnClearCliente->hide();
}

void TfrmVentas::CambiaClienteTarjeta(int Nuevo)
{
  if (!CurrentTicket)
    return;
  TVenta& venta = *CurrentTicket;
  if (venta.CveIDCard < 1 || venta.Cliente < 1 || venta.Cliente == Nuevo)
    return;
  // The card the customer came with (its credential): its points are the customer's.
  if (!db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT p.clave FROM puntos p JOIN clientes c "
                                                     "ON c.credencial = p.idcard WHERE p.clave = :tarjeta "
                                                     "AND c.clave = :cliente"))
           .p(QStringLiteral("tarjeta"), venta.CveIDCard)
           .p(QStringLiteral("cliente"), venta.Cliente)
           .Escalar()
           .isValid())
    return;
  venta.CveIDCard = 0;
  venta.IDCard.clear();
  venta.MonederoElectronico = Currency();
  MuestraTarjeta();
  Areas->ActualizaTarjeta(venta);
}

void TfrmVentas::btnUnAssignVendedorClick()
{
  if (!CurrentTicket)
    return;
  CurrentTicket->Vendedor = 0;
  CurrentTicket->NombreVendedor.clear();
  MuestraVendedor();
  Areas->ActualizaVendedor(*CurrentTicket);
  CodigoFoco();
}

void TfrmVentas::mnuCambiarPuntosClick()
{
  PuntosPago::TfrmPuntosPago dlg(this);
  if (ui::ExecModal(dlg) == QDialog::Accepted) {
    db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("SELECT puntos, idCard FROM puntos WHERE clave = :clave"));
    db::TZQuery& q = sql.p(QStringLiteral("clave"), dlg.CveIDCard).Abre();
    if (!q.IsEmpty())
      ui::MessageBox(QStringLiteral("La cantidad de puntos restantes para la tarjeta \n") +
                         q.FieldByName(QStringLiteral("idCard")).AsString().trimmed() + QStringLiteral(" es: ") +
                         ui::CurrToStr(q.FieldByName(QStringLiteral("puntos")).AsCurrency()),
                     QStringLiteral("Cancelar"), ui::MB_OK | ui::MB_ICONINFORMATION | ui::MB_TOPMOST);
    // The exchanged card may be the ticket's: the header shows what it holds now.
    rezFunc::ProtegeAccion([this] { RefrescaPuntosTarjeta(); });
  }
  CodigoFoco();
}

void TfrmVentas::mnuBorrarTarjetaClick()
{
  if (!CurrentTicket)
    return;
  TVenta& venta = *CurrentTicket;
  venta.CveIDCard = 0;
  venta.IDCard.clear();
  // The card named the customer: the customer goes with it as with the "X", with its name,
  // credit, discount and the level it brought (a ticket without customer keeps its own).
  const bool conCliente = venta.Cliente >= 1;
  QuitaCliente(conCliente);
  lblCardID->hide();
  txtCardID->hide();
  lblPuntos->hide();
  txtCardID->clear();
  // The open ticket keeps what the screen now shows: no card and no customer, also after a
  // restart.
  Areas->ActualizaTarjetaCliente(venta);
  if (conCliente && rezConsts::bTipoPrecioM)
    AplicaPreciosCliente();
  CalculaTotales();
  CodigoFoco();
}

void TfrmVentas::btnDiasApartadoClick()
{
  if (!CurrentTicket)
    return;
  Cantidad::TfrmCantidad dlg(this);
  dlg.sTitulo = QStringLiteral("Cantidad");
  dlg.bDecimales = false;
  dlg.SetDecimales(0);
  dlg.rCantidad = CurrentTicket->DaysToApartado;
  if (ui::ExecModal(dlg) == QDialog::Accepted) {
    // The layaway falls due on the sale's date plus its days: a term that gives no such date
    // (before the sale, or past the last date the database holds) is refused.
    const qint64 maximo = QDate::currentDate().daysTo(QDate(9999, 12, 31));
    const double valor = std::trunc(dlg.rCantidad);
    if (!(valor >= 0 && valor <= double(maximo))) {
      ui::MessageBox(QStringLiteral("Los días del apartado deben ser de 0 a %1.").arg(maximo), QStringLiteral("Error"),
                     ui::MB_OK | ui::MB_ICONERROR);
      CodigoFoco();
      return;
    }
    const int dias = static_cast<int>(valor);
    if (dias != 0 || Autoriza::SolicitaAutorizacion(this, iUsuario, QStringLiteral("V25"))) {
      CurrentTicket->DaysToApartado = dias;
      Areas->ActualizaDiasApartado(*CurrentTicket);
    }
  }
  CodigoFoco();
}

// --- Drawer, cash, reprints, price check, calculator -----------------------------------------

void TfrmVentas::mnuAbrirCajonClick()
{
  // The drawer always needs a supervisor, whatever the user holds.
  if (Autoriza::SolicitaAutorizacion(this, iUsuario, QStringLiteral("V01"), Caja(iCaja), true))
    rezFunc::AbreCajonDinero();
  CodigoFoco();
}

GanchosVenta::TContextoCaja TfrmVentas::ContextoCaja()
{
  GanchosVenta::TContextoCaja c;
  c.iCaja = iCaja;
  c.iUsuario = iUsuario;
  c.TipoImpresora = Config.TipoImpresora;
  c.EnableCajon = Config.EnableCajon;
  c.owner = this;
  c.CodigoFoco = [this] { CodigoFoco(); };
  c.BlinkTimerReset = [this] { DetieneParpadeo(); };
  return c;
}

void TfrmVentas::mnuRetirarClick()
{
  if (const auto& retirar = GanchosVenta::ComandosCaja().Retirar)
    retirar(ContextoCaja());
  CodigoFoco();
}

void TfrmVentas::mnuRetirosconTarjetaClick()
{
  if (const auto& retiro = GanchosVenta::ComandosCaja().RetirosConTarjeta)
    retiro(ContextoCaja());
  CodigoFoco();
}

void TfrmVentas::mnuReimprimirClick()
{
  const auto& reimprimir = GanchosVenta::ComandosCaja().Reimprimir;
  if (reimprimir && Autoriza::SolicitaAutorizacion(this, iUsuario, QStringLiteral("V09"), Caja(iCaja)))
    reimprimir(ContextoCaja());
  CodigoFoco();
}

// The numbering window needs V11 of the cashier; a supervisor's authorization is recorded
// but does not open it.
void TfrmVentas::mnuConsecutivosClick()
{
  if (const auto& consecutivos = GanchosVenta::Consecutivos()) {
    Autoriza::TfrmAutoriza aut(this);
    if (aut.VerificaAutoriza(iUsuario, QStringLiteral("V11"))) {
      consecutivos(this, iUsuario);
    } else {
      aut.sTipoAutoriza = QStringLiteral("V11");
      aut.iUsuario = iUsuario;
      aut.sMensaje = Caja(iCaja);
      ui::ExecModal(aut);
    }
  }
  CodigoFoco();
}

void TfrmVentas::Precios1Click()
{
  BuscarPrecios::TfrmBuscarPrecios dlg(this);
  ui::ExecModal(dlg);
  // The code chosen is added as a typed one: a return, whose code box takes none (it gives back
  // lines of the returned sale only), is left as it is; the look-up still shows the prices.
  if (dlg.bSelec && !dlg.sCodigo.isEmpty() && !EsDevolucionMostrada()) {
    txtCodigo->setText(dlg.sCodigo);
    AgregaArticulo();
  }
  CodigoFoco();
}

void TfrmVentas::mnuCalculadoraClick() { Calculadora::Abre(); }

void TfrmVentas::mnuBarraClick() { mnuBarra->toggle(); }

// --- Weekly sales of a line ------------------------------------------------------------------

void TfrmVentas::IniciaVentaSemanal(const TArticuloItem& Renglon)
{
  if (!Config.ShowVentaSemanal)
    return;
  // Only the article key and the line's Id travel: the answer finds its line again.
  auto* hilo = new VentasThreads::TQrySemanal(Renglon.Clave, Renglon.Id, this,
                                              [this](quint64 Id, const QString& Texto) { MuestraVentaSemanal(Id, Texto); });
  hilo->start();
}

void TfrmVentas::MuestraVentaSemanal(quint64 IdRenglon, const QString& Texto)
{
  if (!VentasManager)
    return;
  for (int i = 0; i < VentasManager->Count(); ++i) {
    TVenta* venta = VentasManager->Items(i);
    for (const auto& renglon : venta->List()) {
      if (renglon->Id != IdRenglon)
        continue;
      renglon->CantidadVendidaSemanal = Texto;
      if (venta == CurrentTicket && CurrentTicket->FocusedItem == renglon.get())
        lblVentasSemana->setText(Texto);
      return;
    }
  }
}

} // namespace Ventas
