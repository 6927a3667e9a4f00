#pragma once
// The sales screen: the till. One tab of the main window holding every open ticket of this
// register and user in its own ticket tab; the cashier types or scans codes into the code
// box, weighs bulk articles on the scale, searches by description and changes quantities,
// price levels and units of the lines; every line is written to the open-ticket rows
// (ventasareas) the moment it changes, so a stopped program finds every ticket again.
//
// It builds on core/PantallaDocumento; its methods live in several files by area:
//   Ventas.cpp          building the window, set-up, settings reaction, personalisation,
//                       header display, messages, closing
//   VentasCodigo.cpp    code entry and article resolution, loyalty cards, credentials,
//                       the quantity and amount prompts of a line
//   VentasTickets.cpp   ticket tabs, reopening stored tickets, copying a stored sale
//   VentasRejilla.cpp   the ticket grid, unit menus, description search, scale weight
//   VentasPrecios.cpp   line pricing of the screen, card switch, price levels and units
//   VentasPersonaliza.cpp  the grid and action-bar personalisation, the logo
//   VentasComandos.cpp  the screen's commands (menu ppmMenu, action bar, toolbar buttons),
//                       the weekly sales of a line
//   VentasCobro.cpp     the checks before a ticket is paid or saved
// The open-ticket rows themselves are written by VentasAreas::TVentasAreas. The ticket's
// arithmetic (the ticket model, line pricing, discounts, promotions, totals) and the sale save
// live in sales/motor, which knows no widget: the screen hands them its ticket and shows what
// they computed.
#include "core/controls/FthHint.h"
#include "core/Conjunto.h"
#include "core/PantallaDocumento.h"
#include "platform/money/Currency.h"
#include "sales/ConfigVentas.h"
#include "sales/GanchosVenta.h"
#include "sales/motor/VentasTypes.h"
#include "ui_Ventas.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QComboBox;
class QGroupBox;
class QToolBar;

namespace MotorPrecios {
class TMotorPrecios;
}
namespace VentasAreas {
class TVentasAreas;
}
namespace VentasRejilla {
class TModeloRenglones;
}
namespace PagoTypes {
class TPagosManager;
}
namespace Cfdi::Classes {
class TclsFactura;
}
namespace db {
class TZConnection;
}
namespace Autoriza {
struct TAutorizacion;
}

namespace Ventas {

using money::Currency;
using VentasTypes::TArticuloItem;
using VentasTypes::TVenta;

// The busy marks of the screen (a set: SystemStates).
enum TSystemVentasEstate {
  stNone,
  stLoadingVentasGuardadas,
  stCreateVenta,
  stSavingVenta,
  stFindingCode,
  stLoadingConfig,
  stShowingData,
  stCodigoEtiquetadora,
  stMostrarArticulosSat
};

// A set of TSystemVentasEstate.
using TSystemVentasEstates = Documentos::TConjunto<TSystemVentasEstate>;

// Which entry box the focus goes back to.
enum TKeyFocus { tkCodigo, tkDescripcion };

// Message posted by the screen to itself: search the code box's text by description.
using Documentos::WM_BUSCADESCRIPCION;

// The commands, their keys and the screen's menu (ppmMenu, mnuPagar, ...) are the members of
// its form's class (Ventas.ui); the handlers are wired in Ventas.cpp.
class TfrmVentas : public Documentos::TPantallaDocumento,
                   public VentanaAlojada::IVentanaVentas,
                   public Ui::MenuVentas {
  Q_OBJECT

public:
  explicit TfrmVentas(QWidget* owner);
  ~TfrmVentas() override;

  // --- Hosted window ---------------------------------------------------------------------
  bool CloseQuery() override;
  void CodigoFoco() override;
  QString NombrePantalla() const override { return QStringLiteral("Ventas"); }
  void ActivaControlesComisionTarjeta() override;
  void ActivaControlesIva() override;

  // --- Set-up (Ventas.cpp) ---------------------------------------------------------------
  void InicializaModulo();
  void CargaPersonalizacion();
  void AcomodaBotones();
  void PintaLogo(bool Limpia);
  void EliminaDevolucionesPendientes();
  void CuentaVentasDia();
  void Personalizar1Click();
  void Botones();
  void RefrescaEncabezado();
  void MuestraTarjeta();
  // The seller toolbar of the shown ticket: "Vendedor: " and the name, hidden without seller.
  void MuestraVendedor();
  // The ticket's card balance read again as stored (points exchanged, a return or a sale of
  // the card since it was read), then shown.
  void RefrescaPuntosTarjeta();
  void ReiniciaVenta();
  void Comentarios1Click();
  // The weekly sales of the line's article, asked on a worker thread when [Ventas]
  // ShowVentaSemanal is on; the answer reaches the line by its Id (MuestraVentaSemanal),
  // never a line that left the ticket meanwhile.
  void IniciaVentaSemanal(const TArticuloItem& Renglon);
  void MuestraVentaSemanal(quint64 IdRenglon, const QString& Texto);
  // Writes the layout back ([Ventas] Barra, EnablePrint, changed grid columns) and lets go
  // of the scale; run once when the screen closes.
  void FormClose() override;
  void SueltaDocumentos() override { CurrentTicket = nullptr; VentasManager.reset(); }

  // --- Code entry (VentasCodigo.cpp) ------------------------------------------------------
  // Resolves Codigo (empty: the code box's text) into a line of the current ticket; with
  // Renglon given, into that existing line. The line added or changed, or null.
  TArticuloItem* AgregaArticulo(const QString& Codigo = QString(), TArticuloItem* Renglon = nullptr);
  bool EsTarjetaCliente(const QString& Codigo) const;
  TArticuloItem* BuscaRenglon(int Clave, int Unidad) const;
  void SumaRenglon(TArticuloItem* Renglon, Currency Cantidad);
  bool BuscaCredencial(const QString& Credencial);
  void AsignaTarjeta(const QString& Tarjeta);
  void mnuCantidadClick();
  void PideImporte();
  void SolicitaImporteServicio();
  // The top-up hand-over of a top-up product code.
  void AbreRecargas(const QString& Codigo, int CategoriaID, int CarrierId);

  // --- Checks before a ticket is paid or saved (VentasCobro.cpp) -------------------------
  // Whether the ticket may be completed; each refusal shows its message and sends the focus
  // back to the code box.
  bool ValidaVenta();
  bool ValidaFacturacion();
  bool ValidaCantidadDevolucion();
  // The pay command (F2, "Cobrar - Enter"): checks, confirmation or payment dialog, the save
  // in one transaction, then the print, the change and a fresh ticket. A failed save leaves
  // the ticket on screen as it was.
  void mnuPagarClick();
  // The cash of the saved sale's CONTADO payments, for the withdrawal watcher.
  void AcumulaEfectivoRetiro();
  // The print step of the document just saved (VentasImpresion.cpp): the cash drawer, the
  // print question of a ticket and the printout, by document type, printer kinds, the print
  // switch and [Config] PrintMode (read at every call).
  void ImprimeComprobante();

  // --- Tickets (VentasTickets.cpp) --------------------------------------------------------
  void RecuperaVentasGuardadas();
  void RecuperaVentaFromDB(int aTicket);
  void CreaVenta(int Value);
  void ActivaVenta();
  void TaskBarTabChange() override;
  void TaskBarAddClick() override;
  void TaskBarCloseTab(int Index, bool& Close) override;
  void CopiaVenta(const QString& Venta);

  // --- Stored sales: cancelling one (CancelaVenta.cpp), loading one into the ticket ------
  // --- for a return (CargaVenta.cpp) -----------------------------------------------------
  // "Cancelar venta anterior" (Ctrl+Z): privilege V05, the sale chooser, the question, then
  // the sale cancelled and its stock given back in one transaction.
  void mnuCancelarVentaAntClick();
  // The ticket takes the customer and the lines of the stored sale VentaRef: for a return the
  // lines still held by the customer at their sold price, quantity 0.
  // Pendiente: a return's lines come with the quantity the customer still holds (the copy
  // command), not with 0.
  void CargaVenta(bool Pendiente = false);

  // --- Grid, description search and scale (VentasRejilla.cpp) ----------------------------
  void RefrescaLista();
  void SeleccionaRenglon();
  void EnfocaRenglon() { SeleccionaRenglon(); }
  void RepintaRenglon(const TArticuloItem* Renglon);
  void lstArticulosChange() override;
  void lstArticulosDblClick();
  void LimpiaEquivalencias();
  void RefrescaEquivalencias() { lstArticulosChange(); }
  void BuscaDescripcion(const QString& Texto) override;
  void RS232ReceiveCallBack(const QString& Texto) override;
  void SolicitarPeso1Click();
  // (VentasCodigo.cpp) Drops the focused line's stored row and renumbers the later ones.
  void EliminaRenglonGuardado();
  void EliminaRenglonSinExistencia() { EliminaRenglonGuardado(); }
  // (VentasCodigo.cpp) Takes the line out of the ticket, the grid and the stored rows; with
  // Pregunta, after the
  // privilege V03 and the question (and an ArtEliminados audit row).
  void EliminaArticulo(TArticuloItem* Renglon, bool Pregunta);

  // --- Pricing of the screen (VentasPrecios.cpp) ------------------------------------------
  // The arithmetic itself (line price, base price, taxes, discounts, promotions, totals, the
  // sale save) lives in sales/motor and runs without a screen; these methods only hand it
  // the ticket and show what it computed.
  //
  // The line's price, base price and taxes (the engine's one pricing step), without storing.
  void AplicaPrecio(TArticuloItem& Renglon);
  // The one step every command ends in once it changed a line's price, quantity, unit or
  // discount: the line priced, stored in its open-ticket row and repainted, then (with
  // Totales) the ticket totals computed and shown again.
  void PreciaRenglon(TArticuloItem& Renglon, bool Totales = true);
  // Whether the ticket can hold the line as Cambio would change it, asked before a command
  // changes a line's quantity or price or adds a line: the change is made on a copy of Renglon
  // (on an empty line when Renglon is null, a line to add), the copy priced and checked with
  // the ticket's other lines (VentasTypes::CabeEnTicket). When it cannot, the cashier hears
  // the error sound and reads why, and the command leaves the ticket as it is.
  bool CabeCambio(const TArticuloItem* Renglon, const std::function<void(TArticuloItem&)>& Cambio);
  // A price level's price for the line (the ticket's level or the line's own): the line takes
  // it as its base price and then its quantity tiers and volume discount, as a line scanned at
  // that level does. False, and the line as it was, when the ticket could not hold it
  // (CabeCambio). The caller runs the ticket's promotions and prices the line (PreciaRenglon).
  bool FijaPrecioNivel(TArticuloItem& Renglon, Currency Precio);
  // The price of level Nivel (1 to 4) for the line, as the level box and "Lista de Precios"
  // price it: the article's level price, or in another unit (a pack) that unit's price. None
  // when the line's code is no longer in the catalogue.
  std::optional<Currency> PrecioNivelRenglon(const TArticuloItem& Renglon, int Nivel);
  // The shown ticket's "no discounts" mark ("Eliminar descuentos"): the ticket keeps it
  // (TVenta::SinDescuento), and FSinDescuento and the pricing engine follow the ticket shown.
  void FijaSinDescuento(bool Valor);
  // The customer's discount of the shown ticket: the ticket keeps it (TVenta::Descuento), and
  // the screen's box, rDescuento and the pricing engine show and use that same value, and the
  // ticket is priced again with it. Set when a customer is chosen, 0 when the customer, the
  // card or the ticket goes.
  void FijaDescuentoCliente(double Descuento);
  // The screen's box, rDescuento and the engine take the shown ticket's discount again.
  void MuestraDescuentoCliente();
  // The customer's discount that prices a ticket's lines: its Descuento, none for a return.
  static Currency DescuentoCliente(const TVenta& Venta);
  // The promotion pass over the ticket, when promotions are on and the ticket is not a return:
  // a return refunds each line the discount it was sold with.
  void AplicaPromociones(TVenta& Venta);
  // The promotion pass over the shown ticket for a command that changed no single line (a
  // ticket taken up again, a discount given): every line the pass changed is priced, stored
  // and repainted (PreciaRenglon), without the totals.
  void PreciaPromociones();
  void AplicaMultiPrecio(TArticuloItem& Renglon);
  void CalculaTotales();
  void AplicaPreciosCliente();
  void AplicaComisionTarjeta(Currency Comision);
  void GuardaPagoTarjeta(int Valor);
  void mnuPagoTarjetaClick();
  void cmbPrecioChange(int Index);
  // The price level (1 to 4) of an entry of the level box, and of the entry shown: a level
  // whose caption is blank has no entry, so entries are mapped to their levels, never taken
  // by position. SeleccionaNivel shows the entry of a level (the first entry when the level
  // has none) and makes it the screen's level (iPrecio).
  int NivelDeEntrada(int Index) const;
  int NivelSeleccionado() const;
  void SeleccionaNivel(int Nivel);
  // The box shows the shown ticket's level (TipoPrecio), the level its new lines are priced
  // at: a customer's own level, or the screen's level for a ticket without customer. A level
  // without entry shows the first entry, which the ticket takes. iPrecio stays as it is.
  void MuestraNivelTicket();
  // A reopened ticket's stored level (0: none stored) becomes its level again while it is
  // still offered; otherwise the ticket keeps the level it was given.
  void RestauraNivel(int Nivel);
  // Every line of the shown ticket at level Nivel, which becomes the ticket's level.
  void AplicaNivel(int Nivel);
  void cmbPrecioDropDown();
  void AsignaCaptionsPrecios();
  void CambiaUnidad(int Unidad);
  void mnuPrecio1Click(int Nivel);

  // --- Screen commands (VentasComandos.cpp) ----------------------------------------------
  // Lines.
  void mnuPrecioClick();
  void mnuEliminarClick();
  void mnuArticulosClick();
  void CantidadenPrecio1Click();
  // The ticket.
  void mnuCancelarVentaActualClick();
  void mnuComprobanteClick();
  void mnuComprobanteFacturaClick();
  void mnuCopiarVentaClick();
  void mnuDescIndividualClick(bool Individual);
  void mnuEliminarDescClick();
  void mnuCobrarAlCostoClick();
  void mnuCerrarVentaClick();
  // Customer, seller, card, layaway days.
  void mnuClienteClick();
  void mnuClientesClick();
  void mnuCredencialClick();
  void btnClearClienteClick();
  // The ticket is left without customer (the "X", the card detached): its name, credit and
  // discount go, and with Nivel the level the customer brought gives way to the screen's.
  // The caller stores it and prices the lines again.
  void QuitaCliente(bool Nivel);
  // The ticket's customer leaves it for Nuevo (0 none): a loyalty card that is the leaving
  // customer's credential goes with it (off the ticket and its stored rows).
  void CambiaClienteTarjeta(int Nuevo);
  void btnUnAssignVendedorClick();
  void mnuCambiarPuntosClick();
  void mnuBorrarTarjetaClick();
  void btnDiasApartadoClick();
  // Drawer, cash, reprints, price check, calculator, action bar.
  void mnuAbrirCajonClick();
  void mnuRetirarClick();
  void mnuRetirosconTarjetaClick();
  void mnuReimprimirClick();
  void mnuConsecutivosClick();
  void Precios1Click();
  void mnuCalculadoraClick();
  void mnuBarraClick();

  // --- State -----------------------------------------------------------------------------
  ConfigVentas::TConfigVentas Config;
  TSystemVentasEstates SystemStates;
  TKeyFocus KeyFocus = tkCodigo;
  bool isLoaded = false;
  bool WhosCalled = false;
  bool EventRetiroStatus = false;
  int FBlinkCount = 0;
  // The cash-withdrawal watcher's reminder and lock (1925..1928).
  FthHint::TFourthHintPanel* RetiroHint = nullptr;
  QTimer* BlinkTimer = nullptr;
  void DetieneParpadeo();
  void BloqueaVentana();
  void DesbloqueaVentana();
  bool TieneTeclado() const;
  void EventoRetiro();
  void BlinkTimerTimer();
  bool bModificarFactura = false;
  VentasTypes::TArticuloRequerimientoSatEstate ArticuloRequerimientoSat = VentasTypes::arNone;
  TArticuloItem* ServicioComisionItem = nullptr;   // not owned
  bool VentaAlCosto = false;

  int iPrecio = 1;
  Currency rDescuento;
  int iCliente = 0;
  bool FSinDescuento = false;
  Currency rLimiteCredito;
  QString sVentaRef = QStringLiteral("null");
  QString sClavePedido;
  int CveClienteGeneral = 0;
  QString sLogo;
  QColor SelectionColor = QColor(255, 255, 255);
  QColor SelectionTextColor = QColor(0, 0, 128);   // [CustomVentas] LSelectedColorFuente
  // CaptionsColumnas and ColoresColumnas: the grid columns 0..10.
  QColor ErrorPrecioColor;
  ConfigVentas::TSaveConfig SaveConfig;   // the grid layout as applied

  // Totals shown under the grid.
  Currency rSubtotal;        // and the skeleton's rIva, rIeps, rTotal
  Currency rRedondeo;  // the total's rounding, stored with the sale
  Currency rCambio;          // change of the last payment
  QString sNumComp;          // number of the last saved document
  QDateTime FechaHora;       // when the last sale was saved

  std::unique_ptr<VentasTypes::TVentasManager> VentasManager;
  TVenta* CurrentTicket = nullptr;   // the shown ticket, owned by VentasManager
  std::unique_ptr<TVenta> VentaLog, VentaAux2;
  std::unique_ptr<PagoTypes::TPagosManager> PagosManagerGlobal, PagosManagerPagos, PagosManagerVentas,
      PagosManagerMonedero, PagosManagerSaldo;
  std::unique_ptr<Cfdi::Classes::TclsFactura> FclsFactura;
  std::unique_ptr<MotorPrecios::TMotorPrecios> Motor;     // the pricing engine of the screen
  std::unique_ptr<VentasAreas::TVentasAreas> Areas;       // the open-ticket rows

  // --- Controls --------------------------------------------------------------------------
  QLineEdit* txtCaja = nullptr;
  QLineEdit* txtUsuario = nullptr;
  QLineEdit* txtComprobante = nullptr;
  QLabel* lblCliente = nullptr;
  QLineEdit* txtCliente = nullptr;
  QPushButton* btnClearCliente = nullptr;
  QLabel* lblDescuento = nullptr;
  QLineEdit* txtDescuento = nullptr;
  QComboBox* cmbPrecio = nullptr;
  QLabel* lblCardID = nullptr;
  QLineEdit* txtCardID = nullptr;
  QLabel* lblPuntos = nullptr;
  QLabel* lblVentasSemana = nullptr;
  QLabel* lblCountVenta = nullptr;
  QGroupBox* grpBascula = nullptr;
  QLabel* lblPesoBascula = nullptr;
  QPushButton* btnDiasApartado = nullptr;
  QToolBar* tbVendedor = nullptr;
  QLabel* lblVendedor = nullptr;
  QToolBar* tbAcciones = nullptr;      // holds mnuPagoTarjeta
  QLabel* lblComisionTarjeta = nullptr;
  QLineEdit* txtComisionTarjeta = nullptr;


  VentasRejilla::TModeloRenglones* Modelo = nullptr;
  QToolBar* EqToolbar = nullptr;

  QLabel* lblSubTotal = nullptr;
  QLabel* lblDescuentoTotal = nullptr;
  QLineEdit* txtDescuentoTotal = nullptr;
  QLabel* lblIva = nullptr;
  QLabel* lblIeps = nullptr;

  // The action bar (pnlBotones): btn1 .. btn11.
  QPushButton* btn1 = nullptr;         // "Cobrar - Enter"
  QPushButton* btn2 = nullptr;         // "Precio - F3"
  QPushButton* btn3 = nullptr;         // "Comprob. - F4"
  QPushButton* btn4 = nullptr;         // "Nvo. Cliente F5"
  QPushButton* btn5 = nullptr;         // "Clientes - F6"
  QPushButton* btn6 = nullptr;         // "Cantidad - F7"
  QPushButton* btn7 = nullptr;         // "Credencial - F8"
  QPushButton* btn8 = nullptr;         // "Artículos - F9"
  QPushButton* btn9 = nullptr;         // "Eliminar - F10"
  QPushButton* btn10 = nullptr;        // "Retirar - F11"
  QPushButton* btn11 = nullptr;        // "Saldo a Favor" (hidden)
  QFont FuenteBotones;
  int BotonAlto = 33, BotonAncho = 90;

protected:
  bool event(QEvent* e) override;
  // Enter in the code box: the code's line, or the payment when the box is empty and Enter
  // pays (rezConsts::bCobrarEnter).
  void AgregaCodigo() override { AgregaArticulo(); }
  void EnterSinCodigo() override;
  // The commission box takes the screen's menu and keys like the entry boxes.
  bool EsEntrada(QObject* watched) const override;
  // The focus box each entry box leaves (KeyFocus); the description box's keys.
  bool FiltraEntrada(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  // --- Ventas.cpp ---
  void CreaControles();
  void CreaMenu();
  void FormCreate();
  bool FMostrado = false;

  // --- VentasPersonaliza.cpp ---
  // The logo behind the grid, scaled, and where it goes: painted once at that place on a
  // background as large as the grid, made again when the grid grows past it (SoloSiCrece: only
  // then).
  void PonFondoLogo(bool SoloSiCrece);
  QImage FLogo;
  QRect FLogoArea;

  // --- VentasCodigo.cpp ---
  void ReproduceError() const;

  // --- VentasTickets.cpp ---

  // --- VentasRejilla.cpp ---
  void txtDescripcionKeyPress(QKeyEvent* e, bool& Consumida);
  void txtDescripcionKeyDown(QKeyEvent* e, bool& Consumida);
  void txtDescripcionKeyUp(QKeyEvent* e);

  // --- VentasPrecios.cpp ---

  // --- VentasComandos.cpp ---
  // The leave is confirmed in the catalogue's transaction (Autoriza::ConfirmaAutorizacion).
  void GuardaPrecioCatalogo(TArticuloItem& Renglon, Currency Precio, const Autoriza::TAutorizacion& Autorizacion);
  // Whether the leave a guarded command was given still stands as stored now, read in one
  // transaction that also runs Guarda, when given, and commits only when it does: the command's
  // prompt may have stayed open while the right was taken away or its giver deactivated. When
  // it no longer stands nothing is stored, the cashier is told, followed by Resultado (what
  // became of the command), and the answer is false.
  bool AutorizacionVigente(const Autoriza::TAutorizacion& Autorizacion, const QString& Resultado,
                           const std::function<void(db::TZConnection&)>& Guarda = {});
  // Shows and stores the ticket's document type; false (told unless Avisa is off) when a loaded
  // return still holding lines would become another type: it stays a return.
  bool FijaComprobante(const QString& Nombre, bool Avisa = true);
  void RestableceComprobante();
  // The pay button says what Enter does with the shown ticket's document: "Cobrar - Enter"
  // for FACTURA, NOTA and TICKET, "Guardar - Enter" for the others.
  void MuestraBotonCobro();
  // The shown document is a return: the commands that price or discount its lines, or add
  // articles from the search or the price look-up, do nothing.
  bool EsDevolucionMostrada() const;
  void InsertaArtEliminado(const TArticuloItem& Renglon);
  GanchosVenta::TContextoCaja ContextoCaja();
};

} // namespace Ventas
