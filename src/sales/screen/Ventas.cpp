#include "sales/screen/Ventas.h"

#include "catalogue/sat/Cfdi.Classes.h"
#include "catalogue/PagoTypes.h"
#include "core/devices/BasculaUnit.h"
#include "core/Mensajes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/GanchosVenta.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/screen/VentasAreas.h"
#include "sales/screen/VentasRejilla.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace Ventas {

namespace {

// Characters a customer's name holds (clientes.nombre).
constexpr int kLargoNombreCliente = 75;

QString TextoDescuento(Currency d) { return ui::FormatCurr(QStringLiteral("#,##0.00"), d) + QStringLiteral("%"); }

} // namespace

TfrmVentas::TfrmVentas(QWidget* owner) : TPantallaDocumento(owner)
{
  setObjectName(QStringLiteral("frmVentas"));
  setWindowTitle(QStringLiteral("Ventas"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The screen attaches to the cash-withdrawal watcher while it is built: at the end the
  // watcher announces a stored lock and recomputes the drawer.
  const auto vigilante = GanchosVenta::VigilanteRetiro();
  if (vigilante.BeginUpdate)
    vigilante.BeginUpdate();
  bool soltado = false;
  try {
    CreaControles();
    CreaMenu();
    FormCreate();
    soltado = true;
    if (vigilante.EndUpdate)
      vigilante.EndUpdate();
  } catch (...) {
    // A screen that cannot be built lets go of what it took: the scale would go on calling it,
    // and the watcher, held, would never work out the drawer again when a screen attaches.
    DesconectaBascula();
    if (!soltado && vigilante.EndUpdate) {
      try {
        vigilante.EndUpdate();
      } catch (const std::exception& e) {
        synlog::Log(synlog::sllError, QStringLiteral("Ventas: %1").arg(QString::fromUtf8(e.what())));
      }
    }
    throw;
  }
}

TfrmVentas::~TfrmVentas()
{
  // The grid lets go of its model, which reads the tickets, before they go.
  CierraAlDestruir(QStringLiteral("Cerrando la pantalla de ventas: %1"));
}

// --- Building the window ---------------------------------------------------------------------

void TfrmVentas::CreaControles()
{
  QVBoxLayout* raiz = CreaPestanas();

  // Header: register, user, document, customer, discount, price level, card, counters.
  QHBoxLayout* enc = CreaEncabezado();
  txtCaja = CajaEncabezado(enc, "lblCaja", QStringLiteral("Caja:"), "txtCaja", 36, 50);
  txtUsuario = CajaEncabezado(enc, "lblUsuario", QStringLiteral("Usuario:"), "txtUsuario", 80, 120);
  txtComprobante = CajaEncabezado(enc, "lblComprobante", QStringLiteral("Comprobante:"), "txtComprobante", 100, 120);
  lblCliente = Etiqueta(pnlEncabezado, "lblCliente", QStringLiteral("Cliente:"));
  enc->addWidget(lblCliente);
  txtCliente = CajaSoloLectura(pnlEncabezado, "txtCliente", 160);
  enc->addWidget(txtCliente);
  btnClearCliente = new QPushButton(QStringLiteral("X"), pnlEncabezado);
  btnClearCliente->setObjectName(QStringLiteral("btnClearCliente"));
  // Tab reaches it (Space presses it); a click leaves the focus in the code box.
  btnClearCliente->setFocusPolicy(Qt::TabFocus);
  btnClearCliente->setFixedWidth(24);
  enc->addWidget(btnClearCliente);
  lblDescuento = Etiqueta(pnlEncabezado, "lblDescuento", QStringLiteral("Descuento:"));
  enc->addWidget(lblDescuento);
  txtDescuento = CajaSoloLectura(pnlEncabezado, "txtDescuento", 60);
  txtDescuento->setMaximumWidth(70);
  enc->addWidget(txtDescuento);
  enc->addWidget(Etiqueta(pnlEncabezado, "lblPrecio", QStringLiteral("Precio:")));
  cmbPrecio = new QComboBox(pnlEncabezado);
  cmbPrecio->setObjectName(QStringLiteral("cmbPrecio"));
  // Tab reaches it as any other box; choosing a level gives the focus back to the code box.
  cmbPrecio->setFocusPolicy(Qt::StrongFocus);
  cmbPrecio->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  enc->addWidget(cmbPrecio);
  lblCardID = Etiqueta(pnlEncabezado, "lblCardID", QStringLiteral("Tarjeta:"));
  enc->addWidget(lblCardID);
  txtCardID = CajaSoloLectura(pnlEncabezado, "txtCardID", 90);
  txtCardID->setMaximumWidth(130);
  enc->addWidget(txtCardID);
  lblPuntos = Etiqueta(pnlEncabezado, "lblPuntos", QString());
  enc->addWidget(lblPuntos);
  btnDiasApartado = new QPushButton(QStringLiteral("Dias del Apartado"), pnlEncabezado);
  btnDiasApartado->setObjectName(QStringLiteral("btnDiasApartado"));
  // As the customer's "X": Tab reaches it, a click leaves the focus in the code box.
  btnDiasApartado->setFocusPolicy(Qt::TabFocus);
  enc->addWidget(btnDiasApartado);
  enc->addStretch(1);
  raiz->addWidget(pnlEncabezado);

  // Second row: seller, card payment and commission, counters, scale.
  auto* fila2 = new QHBoxLayout;
  fila2->setSpacing(6);
  tbVendedor = new QToolBar(this);
  tbVendedor->setObjectName(QStringLiteral("tbVendedor"));
  lblVendedor = Etiqueta(tbVendedor, "lblVendedor", QString());
  tbVendedor->addWidget(lblVendedor);
  fila2->addWidget(tbVendedor);
  tbAcciones = new QToolBar(this);
  tbAcciones->setObjectName(QStringLiteral("tbAcciones"));
  fila2->addWidget(tbAcciones);
  lblComisionTarjeta = Etiqueta(this, "lblComisionTarjeta", QStringLiteral("Comisión:"));
  fila2->addWidget(lblComisionTarjeta);
  txtComisionTarjeta = new QLineEdit(this);
  txtComisionTarjeta->setObjectName(QStringLiteral("txtComisionTarjeta"));
  txtComisionTarjeta->setMaximumWidth(90);
  fila2->addWidget(txtComisionTarjeta);
  fila2->addStretch(1);
  lblVentasSemana = Etiqueta(this, "lblVentasSemana", QStringLiteral("0.00"));
  lblVentasSemana->setToolTip(QStringLiteral("Ventas de la semana"));
  fila2->addWidget(lblVentasSemana);
  lblCountVenta = Etiqueta(this, "lblCountVenta", QStringLiteral("# Ventas: 0"));
  fila2->addWidget(lblCountVenta);
  grpBascula = new QGroupBox(QStringLiteral("Báscula"), this);
  grpBascula->setObjectName(QStringLiteral("grpBascula"));
  auto* lb = new QHBoxLayout(grpBascula);
  lb->setContentsMargins(6, 0, 6, 2);
  lblPesoBascula = Etiqueta(grpBascula, "lblPesoBascula", QStringLiteral("0.000"));
  lb->addWidget(lblPesoBascula);
  fila2->addWidget(grpBascula);
  raiz->addLayout(fila2);

  CreaEntradas(raiz);

  // The ticket grid and the units of the focused line.
  EqToolbar = new QToolBar(QStringLiteral("Equivalencias"), this);
  EqToolbar->setObjectName(QStringLiteral("EqToolbar"));
  raiz->addWidget(EqToolbar);
  // The cash-withdrawal reminder over the grid, hidden until the watcher asks for it.
  RetiroHint = new FthHint::TFourthHintPanel(this);
  RetiroHint->setObjectName(QStringLiteral("RetiroHint"));
  RetiroHint->SetCaption(QStringLiteral("Favor de hacer Retiro de Caja de $1000"));
  RetiroHint->setVisible(false);
  raiz->addWidget(RetiroHint);
  BlinkTimer = new QTimer(this);
  BlinkTimer->setObjectName(QStringLiteral("BlinkTimer"));
  BlinkTimer->setInterval(1000);
  connect(BlinkTimer, &QTimer::timeout, this, [this] { BlinkTimerTimer(); });
  CreaRejilla(new VentasRejilla::TRejillaRenglones(this));
  Modelo = new VentasRejilla::TModeloRenglones(this, lstArticulos);
  lstArticulos->setModel(Modelo);
  // Columns 0 and 1 are narrow and empty.
  lstArticulos->header()->setMinimumSectionSize(4);
  lstArticulos->header()->resizeSection(0, 4);
  lstArticulos->header()->resizeSection(1, 4);
  // The description takes the width the other columns leave free.
  static_cast<VentasRejilla::TRejillaRenglones*>(lstArticulos)->LlenaCon(VentasRejilla::colArticulo);
  static_cast<VentasRejilla::TRejillaRenglones*>(lstArticulos)->AlCambiarTamano = [this] { PonFondoLogo(true); };
  raiz->addWidget(lstArticulos, 1);

  // Totals.
  auto* tot = new QHBoxLayout;
  tot->setSpacing(6);
  lblSubTotal = Etiqueta(this, "lblSubTotal", QStringLiteral("Subtotal:"));
  txtSubTotal = CajaSoloLectura(this, "txtSubTotal", 90);
  lblDescuentoTotal = Etiqueta(this, "lblDescuentoTotal", QStringLiteral("Descuento:"));
  txtDescuentoTotal = CajaSoloLectura(this, "txtDescuentoTotal", 90);
  lblIva = Etiqueta(this, "lblIva", QStringLiteral("IVA:"));
  txtIva = CajaSoloLectura(this, "txtIva", 90);
  lblIeps = Etiqueta(this, "lblIeps", QStringLiteral("IEPS:"));
  txtIeps = CajaSoloLectura(this, "txtIeps", 90);
  for (QWidget* w : {static_cast<QWidget*>(lblSubTotal), static_cast<QWidget*>(txtSubTotal),
                     static_cast<QWidget*>(lblDescuentoTotal), static_cast<QWidget*>(txtDescuentoTotal),
                     static_cast<QWidget*>(lblIva), static_cast<QWidget*>(txtIva), static_cast<QWidget*>(lblIeps),
                     static_cast<QWidget*>(txtIeps)})
    tot->addWidget(w);
  CreaImpresion(tot, QStringLiteral("Activar Impresión"));
  tot->addStretch(1);
  tot->addWidget(Etiqueta(this, "lblArticulos", QStringLiteral("Artículos:")));
  lblCount = Etiqueta(this, "lblCount", QStringLiteral("0"));
  QFont fc = lblCount->font();
  fc.setPointSize(14);
  fc.setBold(true);
  lblCount->setFont(fc);
  // Wide enough for five digits: a count that gains a digit (the 10th or 100th line) does not
  // lay the window out again.
  lblCount->setMinimumWidth(QFontMetrics(fc).horizontalAdvance(QStringLiteral("00000")));
  tot->addWidget(lblCount);
  CreaTotal(tot, 34, 260);
  txtTotal->setAttribute(Qt::WA_OpaquePaintEvent, false);
  raiz->addLayout(tot);

  // Action bar: buttons placed by AcomodaBotones.
  pnlBotones = new QWidget(this);
  pnlBotones->setObjectName(QStringLiteral("pnlBotones"));
  auto boton = [this](const char* nombre, const QString& texto) { return Boton(QString::fromLatin1(nombre), texto); };
  btn1 = boton("btn1", QStringLiteral("Cobrar - Enter"));
  btn2 = boton("btn2", QStringLiteral("Precio - F3"));
  btn3 = boton("btn3", QStringLiteral("Comprob. - F4"));
  btn4 = boton("btn4", QStringLiteral("Nvo. Cliente F5"));
  btn5 = boton("btn5", QStringLiteral("Clientes - F6"));
  btn6 = boton("btn6", QStringLiteral("Cantidad - F7"));
  btn7 = boton("btn7", QStringLiteral("Credencial - F8"));
  btn8 = boton("btn8", QStringLiteral("Artículos - F9"));
  btn9 = boton("btn9", QStringLiteral("Eliminar - F10"));
  btn10 = boton("btn10", QStringLiteral("Retirar - F11"));
  btn11 = boton("btn11", QStringLiteral("Saldo a Favor"));
  btn11->setVisible(false);
  raiz->addWidget(pnlBotones);

  for (QLineEdit* e : {txtCaja, txtUsuario, txtComprobante, txtCliente, txtDescuento})
    e->installEventFilter(this);
  txtComisionTarjeta->installEventFilter(this);
  FiltraEntradas();
}

void TfrmVentas::CreaMenu()
{
  // The commands, their keys and the menu as the screen's form declares them (Ventas.ui).
  setupUi(this);

  // Commands carried out by the cash register subsystem are offered once it has filled them.
  const auto& caja = GanchosVenta::ComandosCaja();
  // btn10 stays enabled: it is the way out of the sales lock.
  mnuRetirar->setEnabled(bool(caja.Retirar));
  mnuRetirosconTarjeta->setEnabled(bool(caja.RetirosConTarjeta));
  mnuReimprimir->setEnabled(bool(caja.Reimprimir));
  mnuConsecutivos->setEnabled(bool(GanchosVenta::Consecutivos()));

  tbVendedor->addAction(btnUnAssignVendedor);
  // No key takes the seller away: Tab reaches the bar's "X" (Space presses it), while a click
  // leaves the focus in the code box as on any toolbar.
  tbVendedor->widgetForAction(btnUnAssignVendedor)->setFocusPolicy(Qt::TabFocus);
  tbAcciones->addAction(mnuPagoTarjeta);

  CreaMenuUnidades();

  // Wiring; every handler keeps the screen usable after an error (the default error box).
  for (QObject* o : {static_cast<QObject*>(mnuPagar), static_cast<QObject*>(btn1)})
    Liga(o, [this] { mnuPagarClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuPrecio), static_cast<QObject*>(btn2)})
    Liga(o, [this] { mnuPrecioClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuComprobante), static_cast<QObject*>(btn3)})
    Liga(o, [this] { mnuComprobanteClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuCliente), static_cast<QObject*>(btn4)})
    Liga(o, [this] { mnuClienteClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuClientes), static_cast<QObject*>(btn5)})
    Liga(o, [this] { mnuClientesClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuCantidad), static_cast<QObject*>(btn6)})
    Liga(o, [this] { mnuCantidadClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuCredencial), static_cast<QObject*>(btn7)})
    Liga(o, [this] { mnuCredencialClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuArticulos), static_cast<QObject*>(btn8)})
    Liga(o, [this] { mnuArticulosClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuEliminar), static_cast<QObject*>(btn9), static_cast<QObject*>(EliminarArt1)})
    Liga(o, [this] { mnuEliminarClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuRetirar), static_cast<QObject*>(btn10)})
    Liga(o, [this] { mnuRetirarClick(); });
  Liga(CantidadenPrecio1, [this] { CantidadenPrecio1Click(); });
  Liga(mnuCerrarVenta, [this] { mnuCerrarVentaClick(); });
  Liga(Cancelarventaactual1, [this] { mnuCancelarVentaActualClick(); });
  Liga(mnuCancelarVentaAnt, [this] { mnuCancelarVentaAntClick(); });
  Liga(mnuAbrirCajon, [this] { mnuAbrirCajonClick(); });
  Liga(mnuCalculadora, [this] { mnuCalculadoraClick(); });
  Liga(Comentarios1, [this] { Comentarios1Click(); });
  Liga(mnuCopiarVenta, [this] { mnuCopiarVentaClick(); });
  Liga(mnuDescGeneral, [this] { mnuDescIndividualClick(false); });
  Liga(mnuDescIndividual, [this] { mnuDescIndividualClick(true); });
  Liga(mnuEliminarDesc, [this] { mnuEliminarDescClick(); });
  Liga(mnuNuevaVenta, [this] { TaskBarAddClick(); });
  Liga(mnuReimprimir, [this] { mnuReimprimirClick(); });
  Liga(SolicitarPeso1, [this] { SolicitarPeso1Click(); });
  Liga(Precios1, [this] { Precios1Click(); });
  Liga(mnuCambiarPuntos, [this] { mnuCambiarPuntosClick(); });
  Liga(mnuBorrarTarjeta, [this] { mnuBorrarTarjetaClick(); });
  Liga(mnuCobrarAlCosto, [this] { mnuCobrarAlCostoClick(); });
  Liga(mnuPagoTarjeta, [this] { mnuPagoTarjetaClick(); });
  Liga(PagoconTarjeta1, [this] { mnuPagoTarjetaClick(); });
  Liga(mnuRetirosconTarjeta, [this] { mnuRetirosconTarjetaClick(); });
  Liga(mnuComprobanteFactura, [this] { mnuComprobanteFacturaClick(); });
  Liga(mnuConsecutivos, [this] { mnuConsecutivosClick(); });
  Liga(mnuRecargasTelefonicas, [this] { AbreRecargas(QString(), 0, 0); });
  Liga(Personalizar1, [this] { Personalizar1Click(); });
  Liga(mnuPrecio1, [this] { mnuPrecio1Click(1); });
  Liga(mnuPrecio2, [this] { mnuPrecio1Click(2); });
  Liga(mnuPrecio3, [this] { mnuPrecio1Click(3); });
  Liga(mnuPrecio4, [this] { mnuPrecio1Click(4); });
  Liga(btnDiasApartado, [this] { btnDiasApartadoClick(); });
  Liga(btnClearCliente, [this] { btnClearClienteClick(); });
  Liga(btnUnAssignVendedor, [this] { btnUnAssignVendedorClick(); });
  connect(cmbPrecio, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { rezFunc::ProtegeAccion([this, i] { cmbPrecioChange(i); }); });
  connect(lstArticulos, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex&) { rezFunc::ProtegeAccion([this] { lstArticulosDblClick(); }); });
  TeclasPestanas(QStringLiteral("mnuTicket"), QStringLiteral("Ticket siguiente"), QStringLiteral("Ticket anterior"),
                 [this] { return isLoaded; });
  // The commands' keys, the tabs, the bar, the context menus and the grid's current row.
  ConectaPantalla(ppmMenu, mnuBarra);
}

// --- Set-up ------------------------------------------------------------------------------

void TfrmVentas::FormCreate()
{
  sUsuario = rezConsts::sLoginUsuarioActual;
  iUsuario = rezConsts::iUsuarioActual;
  ErrorPrecioColor = QColor(0xF7, 0xA7, 0x99);   // $0099A7F7

  CargaPersonalizacion();

  VentasManager = std::make_unique<VentasTypes::TVentasManager>();
  VentaLog = std::make_unique<TVenta>();
  VentaAux2 = std::make_unique<TVenta>();
  PagosManagerGlobal = std::make_unique<PagoTypes::TPagosManager>();
  PagosManagerPagos = std::make_unique<PagoTypes::TPagosManager>();
  PagosManagerVentas = std::make_unique<PagoTypes::TPagosManager>();
  PagosManagerMonedero = std::make_unique<PagoTypes::TPagosManager>();
  PagosManagerSaldo = std::make_unique<PagoTypes::TPagosManager>();
  Motor = std::make_unique<MotorPrecios::TMotorPrecios>(&dm::dmDatos->sqlBase);
  Areas = std::make_unique<VentasAreas::TVentasAreas>(dm::dmDatos->sqlBase);

  InicializaModulo();

  FclsFactura = std::make_unique<Cfdi::Classes::TclsFactura>();

  ConectaBascula();
  LimpiaEquivalencias();
  EventRetiroStatus = false;
  FBlinkCount = 0;
  // The cash-withdrawal watcher is not part of this program yet: the screen stays unlocked.
  CuentaVentasDia();
  ServicioComisionItem = nullptr;
}

void TfrmVentas::InicializaModulo()
{
  money::setThreadRoundingMode(VentasTypes::kRedondeoVentas);
  SystemStates.Include(stLoadingConfig);
  Config.CargaConfiguracion(dm::dmDatos->sqlBase);
  SystemStates.Exclude(stLoadingConfig);
  Motor->AplicaConfiguracion(Config);
  iCaja = Config.iCaja;
  iPrecio = Config.iPrecio;
  Areas->Caja = iCaja;
  Areas->Usuario = iUsuario;

  sLogo = Config.sLogo;
  mnuBarra->setChecked(Config.Layout.Barra);
  pnlBotones->setVisible(Config.Layout.Barra);
  chkPrintActive->setChecked(Config.Layout.EnablePrint);
  grpBascula->setVisible(Config.bShowBascula);
  // The top-up window is offered where the shop has top-ups on, once the online services
  // have filled its hook.
  mnuRecargasTelefonicas->setEnabled(rezConsts::bIsRecargasEnabled && bool(GanchosVenta::AbreRecargas()));
  // The week's sales of the focused article are worked out only when asked for.
  lblVentasSemana->setVisible(Config.ShowVentaSemanal);
  cmbPrecio->clear();
  for (int i = 0; i < Config.PreciosCombo.size(); ++i)
    cmbPrecio->addItem(Config.PreciosCombo[i], i < Config.NivelesCombo.size() ? Config.NivelesCombo[i] : i + 1);
  SeleccionaNivel(iPrecio);
  txtComprobante->setText(Config.sComprobanteDef);

  txtUsuario->setText(sUsuario);
  txtCaja->setText(QString::number(iCaja));
  rDescuento = Currency();
  Motor->rDescuento = rDescuento;
  txtDescuento->setText(TextoDescuento(rDescuento));
  iCliente = 0;
  FijaSinDescuento(false);
  Motor->bEliminaArtSinExistencia = false;
  rLimiteCredito = Currency();
  sVentaRef = QStringLiteral("null");
  sClavePedido.clear();

  EliminaDevolucionesPendientes();

  // A name longer than any customer's names none (the engine would refuse to compare it).
  const QVariant clave =
      !rezFunc::CabeEnColumna(Config.ClienteMostrador, kLargoNombreCliente)
          ? QVariant()
          : db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM clientes WHERE nombre = :nombre"))
                .p(QStringLiteral("nombre"), Config.ClienteMostrador)
                .Escalar();
  CveClienteGeneral = clave.isValid() ? clave.toInt() : 0;

  ActivaControlesComisionTarjeta();
  ActivaControlesIva();
  AsignaCaptionsPrecios();
}

void TfrmVentas::EliminaDevolucionesPendientes() { Areas->EliminaDevolucionesPendientes(); }

void TfrmVentas::CuentaVentasDia()
{
  const QVariant n = db::TSql(dm::dmDatos->sqlBase,
                              QStringLiteral("SELECT Count(*) as VentaDiaria FROM Ventas v "
                                             "WHERE v.fecha = :fecha AND v.Caja = :caja"))
                         .p(QStringLiteral("fecha"), QDate::currentDate())
                         .p(QStringLiteral("caja"), iCaja)
                         .Escalar();
  lblCountVenta->setText(QStringLiteral("# Ventas: ") + QString::number(n.toInt()));
}

void TfrmVentas::ActivaControlesComisionTarjeta()
{
  const bool v = rezConsts::bEnableComisionTarjeta;
  mnuPagoTarjeta->setEnabled(v);
  mnuPagoTarjeta->setVisible(v);
  tbAcciones->setVisible(v);
  lblComisionTarjeta->setVisible(v);
  txtComisionTarjeta->setVisible(v);
}

void TfrmVentas::ActivaControlesIva()
{
  const bool v = rezConsts::bMostrarCamposIva;
  for (QWidget* w : {static_cast<QWidget*>(lblSubTotal), static_cast<QWidget*>(lblDescuentoTotal),
                     static_cast<QWidget*>(lblIva), static_cast<QWidget*>(lblIeps), static_cast<QWidget*>(txtIva),
                     static_cast<QWidget*>(txtIeps), static_cast<QWidget*>(txtSubTotal),
                     static_cast<QWidget*>(txtDescuentoTotal)})
    w->setVisible(v);
}

// --- Header display ------------------------------------------------------------------------

void TfrmVentas::Botones()
{
  // A screen locked by the cash-withdrawal watcher stays as the lock left it.
  if (const auto& bloqueado = GanchosVenta::VigilanteRetiro().Bloqueado; bloqueado && bloqueado())
    return;
  // A return refunds its lines at the price and discount they were sold at: no command that
  // prices or discounts them is offered (nor the sale at cost, which would refund the cost).
  const bool activo = txtComprobante->text() != QStringLiteral("DEVOLUCION");
  for (QAction* a :
       {mnuPrecio, mnuArticulos, mnuCredencial, mnuDescGeneral, mnuDescIndividual, mnuEliminarDesc, mnuCobrarAlCosto})
    a->setEnabled(activo);
  btn2->setEnabled(activo);
  btn7->setEnabled(activo);
  txtCodigo->setEnabled(activo);
}

void TfrmVentas::RefrescaEncabezado()
{
  txtCodigo->clear();
  const bool conCliente = CurrentTicket && CurrentTicket->Cliente >= 1;
  txtCliente->setVisible(conCliente);
  lblCliente->setVisible(conCliente);
  btnClearCliente->setVisible(conCliente);
  if (!conCliente)
    txtCliente->clear();
  const bool conDescuento = CurrentTicket && CurrentTicket->Descuento > 0;
  txtDescuento->setVisible(conDescuento);
  lblDescuento->setVisible(conDescuento);
  btnDiasApartado->setVisible(CurrentTicket && CurrentTicket->TipoComprobante == QStringLiteral("R"));
  Motor->PromotionContainer().Clear();
  CalculaTotales();
  txtCaja->setText(QString::number(iCaja));
  MuestraTarjeta();
  MuestraVendedor();
  VentaAlCosto = false;
  if (CurrentTicket)
    CurrentTicket->AlCosto = false;
  lblVentasSemana->setText(ui::FormatFloat(QStringLiteral("#,##0.00"), 0));
  ServicioComisionItem = nullptr;
  SeleccionaNivel(Config.PrecioDef);
  // A ticket with a customer (a reopened one, a loaded sale's) keeps the customer's level;
  // one without is priced at the screen's.
  if (CurrentTicket && CurrentTicket->Cliente < 1)
    CurrentTicket->TipoPrecio = iPrecio;
  MuestraNivelTicket();
}

void TfrmVentas::MuestraTarjeta()
{
  const bool conTarjeta = CurrentTicket && CurrentTicket->CveIDCard >= 1;
  if (conTarjeta) {
    lblPuntos->setText(Config.sMsgPuntos + ui::FormatCurr(QStringLiteral("$#,##0.00"), CurrentTicket->MonederoElectronico));
    txtCardID->setText(CurrentTicket->IDCard);
  } else {
    txtCardID->clear();
  }
  lblCardID->setVisible(conTarjeta);
  txtCardID->setVisible(conTarjeta);
  lblPuntos->setVisible(conTarjeta);
}

void TfrmVentas::MuestraVendedor()
{
  const bool conVendedor = CurrentTicket && CurrentTicket->Vendedor >= 1;
  lblVendedor->setText(conVendedor ? QStringLiteral("Vendedor: ") + CurrentTicket->NombreVendedor : QString());
  tbVendedor->setVisible(conVendedor);
}

void TfrmVentas::RefrescaPuntosTarjeta()
{
  if (CurrentTicket && CurrentTicket->CveIDCard >= 1) {
    const QVariant puntos = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT puntos FROM puntos WHERE clave = :clave"))
                                .p(QStringLiteral("clave"), CurrentTicket->CveIDCard)
                                .Escalar();
    CurrentTicket->MonederoElectronico = puntos.isValid() && !puntos.isNull() ? puntos.value<Currency>() : Currency();
  }
  MuestraTarjeta();
}

void TfrmVentas::ReiniciaVenta()
{
  if (CurrentTicket) {
    Areas->EliminaVentaGuardada(*CurrentTicket);
    // The ticket starts over without customer: the customer leaves it with the discount, level
    // and card it brought, or the ticket would show a customer whose discount it no longer
    // gives, and give it again once reopened from its rows.
    if (CurrentTicket->Cliente >= 1) {
      CambiaClienteTarjeta(0);
      QuitaCliente(true);
    }
  }
  FijaDescuentoCliente(0);
  iCliente = 0;
  FijaSinDescuento(false);
  rLimiteCredito = Currency();
  sVentaRef = QStringLiteral("null");
  sClavePedido.clear();
  RefrescaEncabezado();
  CalculaTotales();
}

// --- Focus -------------------------------------------------------------------------------

void TfrmVentas::CodigoFoco()
{
  if (txtComprobante->text() != QStringLiteral("DEVOLUCION")) {
    QLineEdit* caja = KeyFocus == tkDescripcion ? txtDescripcion : txtCodigo;
    if (caja->isEnabled() && GPanel1->isEnabled())
      caja->setFocus();
    else if (!GPanel1->isEnabled())
      // Locked by the withdrawal watcher: the screen itself keeps the keyboard, so its command
      // keys (F11, the way out of the lock) still reach it.
      setFocus();
  } else {
    lstArticulos->setFocus();
  }
}

bool TfrmVentas::CloseQuery() { return true; }

// --- Events ------------------------------------------------------------------------------

bool TfrmVentas::event(QEvent* e)
{
  if (e->type() == Mensajes::TMensaje::Tipo()) {
    auto* m = static_cast<Mensajes::TMensaje*>(e);
    switch (m->Msg) {
    case Mensajes::WM_PINTALOGO:
      sLogo = ini::TIniFile(rezConsts::ArchivoConfiguracion())
                  .ReadString(QStringLiteral("Empresa"), QStringLiteral("FacturaLogo"), QString());
      PintaLogo(m->LParam == 1);
      return true;
    case Mensajes::WM_LOCKWINDOW:
      BloqueaVentana();
      return true;
    case Mensajes::WM_UNLOCKWINDOW:
      DesbloqueaVentana();
      return true;
    case Mensajes::WM_CANCELTIMERMESSAGE:
      DetieneParpadeo();
      return true;
    case Mensajes::WM_EVENTRETIRO:
      EventoRetiro();
      return true;
    default:
      break;
    }
  }
  // The description search (WM_BUSCADESCRIPCION).
  return TPantallaDocumento::event(e);
}

// --- Cash-withdrawal reminder and lock ----------------------------------------------------

void TfrmVentas::DetieneParpadeo()
{
  BlinkTimer->stop();
  RetiroHint->setVisible(false);
  FBlinkCount = 0;
}

void TfrmVentas::EventoRetiro()
{
  RetiroHint->SetCaption(QStringLiteral("Favor de hacer Retiro de Caja de ") + ui::CurrencyString() +
                         ui::FloatToStr(rezConsts::cMaxVenta.toDouble()));
  EventRetiroStatus = true;
  RetiroHint->setVisible(true);
  BlinkTimer->start();
}

void TfrmVentas::BlinkTimerTimer()
{
  if (EventRetiroStatus) {
    ++FBlinkCount;
    RetiroHint->setVisible(!RetiroHint->isVisible());
    if (FBlinkCount < 30)
      return;
  }
  DetieneParpadeo();
}

// Whether the cashier's keys go to this screen: the focus is on it or inside it, or nowhere
// while it is shown.
bool TfrmVentas::TieneTeclado() const
{
  const QWidget* foco = QApplication::focusWidget();
  return isVisible() && (!foco || foco == this || isAncestorOf(foco));
}

void TfrmVentas::BloqueaVentana()
{
  // Disabling the entry panel takes the focus from the code box with nowhere to go.
  const bool teclado = TieneTeclado();
  // The withdrawal button stays: the cashier releases the lock with it.
  for (QPushButton* b : pnlBotones->findChildren<QPushButton*>())
    if (b->objectName() != QStringLiteral("btn10"))
      b->setEnabled(false);
  GPanel1->setEnabled(false);
  pnlEncabezado->setEnabled(false);
  DetieneParpadeo();
  RetiroHint->SetCaption(QStringLiteral("El sistema se encuentra bloqueado."));
  RetiroHint->setVisible(true);
  if (teclado)
    CodigoFoco();
}

void TfrmVentas::DesbloqueaVentana()
{
  for (QPushButton* b : pnlBotones->findChildren<QPushButton*>())
    b->setEnabled(true);
  GPanel1->setEnabled(true);
  pnlEncabezado->setEnabled(true);
  Botones();
  DetieneParpadeo();
  DetieneParpadeo();
  // The code box takes the keys back, so the next code scanned reaches it.
  if (TieneTeclado())
    CodigoFoco();
}

void TfrmVentas::EnterSinCodigo()
{
  if (rezConsts::bCobrarEnter)
    mnuPagarClick();
}

bool TfrmVentas::EsEntrada(QObject* watched) const
{
  return TPantallaDocumento::EsEntrada(watched) || watched == txtComisionTarjeta;
}

bool TfrmVentas::FiltraEntrada(QObject* watched, QEvent* e)
{
  const auto tipo = e->type();
  if (watched == txtCodigo) {
    if (tipo == QEvent::FocusIn)
      KeyFocus = tkCodigo;
    return false;
  }
  if (tipo == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    bool consumida = false;
    txtDescripcionKeyDown(k, consumida);
    if (!consumida)
      txtDescripcionKeyPress(k, consumida);
    return consumida;
  }
  if (tipo == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (watched == txtDescripcion)
      rezFunc::ProtegeAccion([this, k] { txtDescripcionKeyUp(k); });
    return false;
  }
  if (tipo == QEvent::FocusIn)
    KeyFocus = tkDescripcion;
  return false;
}

void TfrmVentas::showEvent(QShowEvent* e)
{
  QWidget::showEvent(e);
  if (!FMostrado) {
    FMostrado = true;
    Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_PINTALOGO, 0);
  }
}

void TfrmVentas::resizeEvent(QResizeEvent* e)
{
  QWidget::resizeEvent(e);
}

void TfrmVentas::FormClose()
{
  FCerrado = true;
  DesconectaBascula();
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  QList<int> anchos, posiciones;
  auto* h = lstArticulos->header();
  for (int col = 2; col <= 10; ++col) {
    anchos << VentasRejilla::AnchoDado(*lstArticulos, col);
    posiciones << h->visualIndex(col);
  }
  ConfigVentas::GuardaLayout(ini, SaveConfig, mnuBarra->isChecked(), chkPrintActive->isChecked(), anchos, posiciones);
}

} // namespace Ventas
