/*
 * Collects the payments of a sale or other operation until nothing is left to pay. FormShow loads
 * the kinds of payment and the total, cmbTipoSelect fits the dialog to the chosen kind, and
 * btnAceptarClick checks the amount through ValidaPago and CalculaCambio before it adds a payment
 * to PagosManager. txtTotal holds what is still owed and falls with each payment, while
 * FImporteVentaTotal keeps the whole. When the remainder reaches zero, Finaliza fills FclsFactura
 * and closes; a layaway closes after a single acceptance. cmbTipo and TipoPagosManager must stay
 * in the same order, because an index in one is used in the other.
 */
#include "sales/screen/dialogs/Pago.h"

#include "catalogue/sat/Factura.h"
#include "core/dialogs/Cantidad.h"
#include "core/users/Autoriza.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"
#include "sales/motor/VentaGuardado.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

using money::Currency;
using money::RoundingMode;
using rezFunc::Recorta;

namespace Pago {
using PagoTypes::TPagoItem;

namespace {

const QString kSeccion = QStringLiteral("Pago");
const QString kCaptionError = QStringLiteral("Error");
const QString kMezcla = QStringLiteral(
    "No se pueden mezclar un Crédito con pagos de contado, guarde el crédito y después aplique un abono en "
    "Cuentas por cobrar.");

QString Moneda(Currency c) { return ui::CurrencyString() + ui::FormatCurr(QStringLiteral("#,##0.00"), c); }
QString Numero(Currency c) { return ui::FormatCurr(QStringLiteral("#,##0.00"), c); }

using dm::Conexion;

// Looks in Firebird's system table for a column of CONFIG, so ValidaPago can skip a query that
// would fail on a database without it. System names are stored padded with blanks, hence the TRIM,
// and ordinary column names are stored in capitals, so the argument must be in capitals too.
bool ColumnaConfig(const QString& columna)
{
  return db::TSql(Conexion(), QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CONFIG' "
                                             "AND TRIM(RDB$FIELD_NAME) = :campo"))
      .p(QStringLiteral("campo"), columna)
      .Escalar()
      .isValid();
}

// A failure inside a handler (the database, an amount beyond what money holds) is told to the
// cashier; the dialog stays open.
void Protegido(const std::function<void()>& accion)
{
  try {
    accion();
  } catch (const std::exception& e) {
    rezFunc::MuestraErrorAplicacion(e);
  }
}

ui::TEditImporte* Importe(QWidget* padre, const QString& nombre, bool soloLectura)
{
  auto* e = new ui::TEditImporte(2, padre);
  e->setObjectName(nombre);
  e->setReadOnly(soloLectura);
  return e;
}

QLineEdit* Texto(QWidget* padre, const QString& nombre, bool soloLectura)
{
  auto* e = new QLineEdit(padre);
  e->setObjectName(nombre);
  e->setReadOnly(soloLectura);
  return e;
}

} // namespace

// Works out a credit from the amount M, the days P between payments, the number of payments N, the
// percentage R and the day base B of that rate. It touches no control, so CalculaCredito can run
// it again whenever the amount changes. Without a positive base and term and a rate other than
// zero there is no interest, and the total is the amount itself.
TPlanCredito CalculaPlanCredito(Currency M, int P, int N, Currency R, int B, bool simple, const QDate& fecha)
{
  TPlanCredito plan;
  // Zero or fewer payments count as one, which keeps the division for the instalment below from
  // dividing by zero.
  const int n = N < 1 ? 1 : N;
  const RoundingMode modo = money::threadRoundingMode();
  plan.Monto = M;
  if (B > 0 && !R.isZero() && P > 0) {
    // Simple interest stays in whole-number arithmetic, and the 128-bit product leaves room for
    // the multiplication before the division. For example, 1000.00 at 5 with base 360 and 4
    // payments of 30 days gives 1000 x 12 x 120 x 5 / 36000 = 200.00.
    if (simple) {
      // I = M x (R x 12 / B) x P x N / 100, R in ten-thousandths.
      plan.Intereses = Currency::mulDiv(__int128(M.raw()) * 12 * P * n, R.raw(),
                                        __int128(B) * 100 * Currency::kScale, modo);
    } else {
      // Compound interest turns the whole term into months: 3 payments of 30 days on a base of 360
      // are 90 / 360 x 12 = 3 months. At a rate of 2 the factor is 1.02 cubed, 1.061208, so
      // 1000.00 earns 61.208.
      const double meses = double(P) * n / B * 12;
      const double factor = std::pow(1.0 + R.toDouble() / 100.0, meses);
      plan.Intereses = Currency::fromDouble(M.toDouble() * factor, modo) - M;
    }
  }
  plan.Total = plan.Monto + plan.Intereses;
  // Each instalment drops the cents' fractions; the last one takes what is left.
  plan.Parcialidad = Currency::fromRaw(plan.Total.raw() / (int64_t(n) * 100) * 100);
  // Subtracting the other instalments makes the plan add up exactly to the total: 1000.00 in 3
  // payments gives 333.33 twice and 333.34 at the end.
  plan.UltimoPago = plan.Total - plan.Parcialidad * int64_t(n - 1);
  // The first payment falls one term after the date, not on it: from 1 March with 2 payments of 15
  // days, the dates are 16 and 31 March.
  plan.FechaPrimerPago = fecha.addDays(P);
  plan.FechaUltimoPago = fecha.addDays(qint64(P) * n);
  return plan;
}

// Lowers a balance to a multiple of 0.50 by whole division, so the result never exceeds the
// balance: 37.80 becomes 37.50. Zero or a negative balance gives zero.
Currency RedondeaMedio(Currency saldo)
{
  if (saldo <= Currency()) return Currency();
  const int64_t medio = Currency::kScale / 2;
  return Currency::fromRaw(saldo.raw() / medio * medio);
}

// Builds every group once; cmbTipoSelect later decides which of those tied to a kind of payment
// are seen. The stored settings are read at the end because they fill controls made here. The
// kinds and amounts are not loaded until FormShow, so the caller can set the total, the customer
// and the operation between construction and showing.
TfrmPago::TfrmPago(QWidget* owner) : QDialog(owner), FclsFactura(std::make_unique<Cfdi::Classes::TclsFactura>())
{
  setObjectName(QStringLiteral("frmPago"));
  setWindowTitle(QStringLiteral("Pago"));
  setModal(true);

  // Group "Pago"
  auto* grpPago = new QGroupBox(QStringLiteral("Pago"), this);
  grpPago->setObjectName(QStringLiteral("grpPago"));
  cmbTipo = new QComboBox(grpPago);
  cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
  cmbTipo->setEditable(false);
  lblReferencia = new QLabel(QStringLiteral("No. Referencia:"), grpPago);
  txtReferencia = Texto(grpPago, QStringLiteral("txtReferencia"), false);
  txtReferencia->setMaxLength(20);
  txtReferencia->setValidator(new ui::TValidadorMayusculas(txtReferencia));
  lblReferencia->setBuddy(txtReferencia);
  txtTotal = Importe(grpPago, QStringLiteral("txtTotal"), true);
  txtImporte = Importe(grpPago, QStringLiteral("txtImporte"), false);
  // Choosing a kind moves the focus to the amount, so the arrows pressed next are still meant
  // for the list of kinds: there they choose the kind and never change the money.
  txtImporte->FlechasA(cmbTipo);
  {
    auto* g = new QGridLayout(grpPago);
    auto* lTipo = new QLabel(QStringLiteral("&Tipo de pago:"), grpPago);
    lTipo->setBuddy(cmbTipo);
    auto* lTotal = new QLabel(QStringLiteral("Total a pagar:"), grpPago);
    auto* lImporte = new QLabel(QStringLiteral("I&mporte pagado:"), grpPago);
    lImporte->setBuddy(txtImporte);
    g->addWidget(lTipo, 0, 0);
    g->addWidget(cmbTipo, 0, 1);
    g->addWidget(lblReferencia, 1, 0);
    g->addWidget(txtReferencia, 1, 1);
    g->addWidget(lTotal, 2, 0);
    g->addWidget(txtTotal, 2, 1);
    g->addWidget(lImporte, 3, 0);
    g->addWidget(txtImporte, 3, 1);
    g->setColumnStretch(1, 1);
  }

  // Group "Nota de crédito"
  grpNota = new QGroupBox(QStringLiteral("Nota de crédito"), this);
  grpNota->setObjectName(QStringLiteral("grpNota"));
  txtNumeroNota = Texto(grpNota, QStringLiteral("txtNumeroNota"), false);
  // The upper bound fits an int, so a number accepted here converts without overflow in
  // txtNumeroNotaExit and ValidaPago.
  txtNumeroNota->setValidator(new QIntValidator(0, 999999999, txtNumeroNota));
  txtCaja = Texto(grpNota, QStringLiteral("txtCaja"), false);
  txtCaja->setValidator(new QIntValidator(0, 999999, txtCaja));
  txtImporteNota = Importe(grpNota, QStringLiteral("txtImporteNota"), true);
  {
    auto* g = new QGridLayout(grpNota);
    auto* lNum = new QLabel(QStringLiteral("&Número:"), grpNota);
    lNum->setBuddy(txtNumeroNota);
    lblCaja = new QLabel(QStringLiteral("Ca&ja:"), grpNota);
    lblCaja->setBuddy(txtCaja);
    g->addWidget(lNum, 0, 0);
    g->addWidget(txtNumeroNota, 0, 1);
    g->addWidget(lblCaja, 0, 2);
    g->addWidget(txtCaja, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Importe:"), grpNota), 1, 0);
    g->addWidget(txtImporteNota, 1, 1);
  }

  // Group "Dinero Electrónico" (also the balance in favour)
  grpDE = new QGroupBox(QStringLiteral("Dinero Electrónico"), this);
  grpDE->setObjectName(QStringLiteral("grpDE"));
  lblTarjeta = new QLabel(QStringLiteral("Tarjeta:"), grpDE);
  lblTarjeta->setObjectName(QStringLiteral("lblTarjeta"));
  txtIdCard = Texto(grpDE, QStringLiteral("txtIdCard"), true);
  lblDE = new QLabel(QStringLiteral("Saldo:"), grpDE);
  lblDE->setObjectName(QStringLiteral("lblDE"));
  txtPuntos = Importe(grpDE, QStringLiteral("txtPuntos"), true);
  // These two boxes just display the balance, so Tab and the mouse pass them by and the focus
  // stays on fields that can be filled in.
  txtIdCard->setFocusPolicy(Qt::NoFocus);
  txtPuntos->setFocusPolicy(Qt::NoFocus);
  {
    auto* g = new QGridLayout(grpDE);
    g->addWidget(lblTarjeta, 0, 0);
    g->addWidget(txtIdCard, 0, 1);
    g->addWidget(lblDE, 1, 0);
    g->addWidget(txtPuntos, 1, 1);
  }

  // Group "Tipo de Cambio del Dolar"
  grpDolar = new QGroupBox(QStringLiteral("Tipo de Cambio del Dolar"), this);
  grpDolar->setObjectName(QStringLiteral("grpDolar"));
  lblTipoCambio = new QLabel(grpDolar);
  lblTipoCambio->setObjectName(QStringLiteral("lblTipoCambio"));
  lblDolares = new QLabel(grpDolar);
  lblDolares->setObjectName(QStringLiteral("lblDolares"));
  lblPesos = new QLabel(grpDolar);
  lblPesos->setObjectName(QStringLiteral("lblPesos"));
  {
    auto* g = new QGridLayout(grpDolar);
    g->addWidget(new QLabel(QStringLiteral("Tipo de Cambio"), grpDolar), 0, 0);
    g->addWidget(lblTipoCambio, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Conversión"), grpDolar), 1, 0);
    g->addWidget(lblDolares, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("="), grpDolar), 2, 0, Qt::AlignRight);
    g->addWidget(lblPesos, 2, 1);
    g->setColumnStretch(1, 1);
  }

  // Groups "Crédito" and "Pagos": the credit plan, kept hidden.
  grpCredito = new QGroupBox(QStringLiteral("Crédito"), this);
  grpCredito->setObjectName(QStringLiteral("grpCredito"));
  // These boxes are in use although their group is hidden: cmbTipoSelect writes the kind's
  // payments, term and rates into them, and CalculaCredito reads its inputs back from them.
  // Removing them or changing the format of their text would change the plan.
  txtPagos = Texto(grpCredito, QStringLiteral("txtPagos"), true);
  txtPlazo = Texto(grpCredito, QStringLiteral("txtPlazo"), true);
  txtInteres = Importe(grpCredito, QStringLiteral("txtInteres"), true);
  txtIntMorat = Importe(grpCredito, QStringLiteral("txtIntMorat"), true);
  {
    auto* g = new QGridLayout(grpCredito);
    g->addWidget(new QLabel(QStringLiteral("Pagos:"), grpCredito), 0, 0);
    g->addWidget(txtPagos, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Plazo:"), grpCredito), 1, 0);
    g->addWidget(txtPlazo, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("días"), grpCredito), 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Interés:"), grpCredito), 2, 0);
    g->addWidget(txtInteres, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Interés moratorio:"), grpCredito), 3, 0);
    g->addWidget(txtIntMorat, 3, 1);
  }
  grpPagos = new QGroupBox(QStringLiteral("Pagos"), this);
  grpPagos->setObjectName(QStringLiteral("grpPagos"));
  txtMonto = Importe(grpPagos, QStringLiteral("txtMonto"), true);
  txtIntereses = Importe(grpPagos, QStringLiteral("txtIntereses"), true);
  txtParcialidades = Importe(grpPagos, QStringLiteral("txtParcialidades"), true);
  txtUltimoPago = Importe(grpPagos, QStringLiteral("txtUltimoPago"), true);
  txtFPrimerPago = Texto(grpPagos, QStringLiteral("txtFPrimerPago"), true);
  txtFUltimoPago = Texto(grpPagos, QStringLiteral("txtFUltimoPago"), true);
  {
    auto* g = new QGridLayout(grpPagos);
    g->addWidget(new QLabel(QStringLiteral("Monto a financiar:"), grpPagos), 0, 0);
    g->addWidget(txtMonto, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Intereses:"), grpPagos), 1, 0);
    g->addWidget(txtIntereses, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Parcialidades:"), grpPagos), 2, 0);
    g->addWidget(txtParcialidades, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Último pago:"), grpPagos), 3, 0);
    g->addWidget(txtUltimoPago, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha de primer pago:"), grpPagos), 4, 0);
    g->addWidget(txtFPrimerPago, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha de último pago:"), grpPagos), 5, 0);
    g->addWidget(txtFUltimoPago, 5, 1);
  }

  lstPagos = new QTreeWidget(this);
  lstPagos->setObjectName(QStringLiteral("lstPagos"));
  lstPagos->setRootIsDecorated(false);
  lstPagos->setHeaderLabels({QStringLiteral("Pago"), QStringLiteral("Importe"), QStringLiteral("Comisión")});
  lstPagos->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  lstPagos->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  lstPagos->header()->setStretchLastSection(true);
  lstPagos->setMinimumWidth(230);

  auto* botones = ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar);
  btnAceptar->setDefault(true);

  auto* izquierda = new QVBoxLayout;
  grpPago->setMinimumWidth(360);
  for (QWidget* w : {static_cast<QWidget*>(grpPago), static_cast<QWidget*>(grpNota), static_cast<QWidget*>(grpDE),
                     static_cast<QWidget*>(grpDolar), static_cast<QWidget*>(grpCredito),
                     static_cast<QWidget*>(grpPagos)})
    izquierda->addWidget(w);
  izquierda->addStretch();
  izquierda->addLayout(botones);
  auto* principal = new QHBoxLayout(this);
  principal->addLayout(izquierda, 0);
  principal->addWidget(lstPagos, 1);

  for (QWidget* w : {static_cast<QWidget*>(grpNota), static_cast<QWidget*>(grpDE), static_cast<QWidget*>(grpDolar),
                     static_cast<QWidget*>(grpCredito), static_cast<QWidget*>(grpPagos),
                     static_cast<QWidget*>(lstPagos)})
    w->hide();

  // This signal also fires when code changes the selection, which is why the methods that fill or
  // move the list block it and call cmbTipoSelect themselves.
  connect(cmbTipo, &QComboBox::currentIndexChanged, this, [this] { cmbTipoSelect(); });
  connect(txtImporte, &ui::TEditImporte::Tecleado, this, [this] { txtImporteChange(); });
  connect(txtImporte, &ui::TEditImporte::ValorCambiado, this, [this] { txtImporteChange(); });
  connect(txtImporte, &ui::TEditImporte::Salida, this, [this] { txtImporteExit(); });
  connect(txtNumeroNota, &QLineEdit::editingFinished, this, [this] { txtNumeroNotaExit(); });
  connect(txtCaja, &QLineEdit::editingFinished, this, [this] { txtNumeroNotaExit(); });
  connect(lstPagos, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* actual) {
    // The row number serves as the index of the payment because ActualizaListaPagos adds the rows
    // in the manager's order. Sorting the list on screen would break that link.
    const int fila = actual ? lstPagos->indexOfTopLevelItem(actual) : -1;
    if (TPagoItem* pago = PagosManager.Items(fila)) PagosManager.SetFocusedItem(pago);
  });
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  btnAceptar->installEventFilter(this);

  // FormCreate
  iUsuario = rezConsts::iUsuarioActual;
  RecuperaConfig();
  ClearIDCard();
  resize(394, 210);
}

TfrmPago::~TfrmPago() = default;

// Besides placing the window, this refreshes settings in rezConsts that are shared beyond this
// dialog. Missing keys fall back to an empty drawer port, a drawer that is not enabled, printer
// index 0 and register 1.
void TfrmPago::RecuperaConfig()
{
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::RestauraPosicion(this, f, kSeccion);
  rezConsts::sPuertoCajon = f.ReadString(QStringLiteral("Config"), QStringLiteral("PuertoCajon"), QString());
  // Read for the settings; the drawer itself is opened by the print dispatch after the save.
  EnableCajon = f.ReadString(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("N")) ==
                QLatin1String("S");
  rezConsts::iIndexPrinterConection = f.ReadInteger(QStringLiteral("Config"), QStringLiteral("IndexPrinterConection"), 0);
  txtCaja->setText(QString::number(f.ReadInteger(QStringLiteral("Config"), QStringLiteral("Caja"), 1)));
  // The workstation's largest amount, read as every amount prompt reads it.
  CantidadMaxima = Cantidad::CantidadMaxima();
}

// Closes or opens the ways of leaving without paying: the button and the close box here, and
// Escape through reject, which tests FCancelable. Qt hides a visible window when its flags change,
// so this belongs before the dialog is shown.
void TfrmPago::SetCancelable(bool Value)
{
  FCancelable = Value;
  btnCancelar->setEnabled(Value);
  setWindowFlag(Qt::WindowCloseButtonHint, Value);
}

// Just remembers the kind, because the list is filled in FormShow, which applies the choice at its
// end. The separate flag tells "no kind asked for" from any key, 0 included.
void TfrmPago::setTipoPago(int32_t Clave)
{
  FTipoPago = Clave;
  FSetTipoPago = true;
}

// With cveCard at 0, cmbTipoSelect does not query a card and the electronic money balance stays at
// zero.
void TfrmPago::ClearIDCard()
{
  txtIdCard->clear();
  txtPuntos->SetValor(Currency());
  cveCard = 0;
}

void TfrmPago::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // A restore by the window system must not start the payment over: FormShow would put the whole
  // total back in the boxes although payments may already be listed.
  if (!event->spontaneous()) Protegido([this] { FormShow(); });
}

bool TfrmPago::eventFilter(QObject* watched, QEvent* event)
{
  // A kind that takes no amount (the credit note) leaves the focus on "Aceptar" instead of the
  // amount: the arrows pressed there still choose the kind, as they do from the amount.
  if (watched == btnAceptar && event->type() == QEvent::KeyPress && !txtImporte->isEnabled() && !FPagado) {
    const auto* tecla = static_cast<QKeyEvent*>(event);
    if (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down) {
      // The list receives a copy of the key, and returning true keeps the button from handling the
      // arrow itself, which would move the focus away from "Aceptar".
      QKeyEvent copia(QEvent::KeyPress, tecla->key(), tecla->modifiers());
      QCoreApplication::sendEvent(cmbTipo, &copia);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Starts a payment, and the order matters. The kinds must be loaded and the amount set before
// cmbTipoSelect, which may cap that amount by a balance or compute a credit plan from it.
// LimpiaCampos has to come before it too, or it would wipe the plan just computed.
void TfrmPago::FormShow()
{
  lstDescNoAcept.clear();
  CargaTiposPago();
  // Available credit: the limit less what the customer still owes (the save checks it again).
  rLimiteCredito = VentaGuardado::CreditoDisponible(Conexion(), iCliente);
  // Kept apart because txtTotal shrinks with each payment; Finaliza hands this figure on as the
  // total of the document.
  FImporteVentaTotal = rTotal;
  txtTotal->SetValor(rTotal);
  txtImporte->SetValor(rTotal);
  LimpiaCampos();
  bAceptar = false;
  FPagado = false;
  FocoImporte();
  lstPagos->hide();
  // Called directly because CargaTiposPago chose the default kind with the list's signals blocked.
  cmbTipoSelect();
  // A kind asked for through setTipoPago comes last, so that it replaces the shop's default.
  if (FSetTipoPago) SeleccionaTipoPago();
}

// Fills cmbTipo and TipoPagosManager side by side, one entry in each per row, and then chooses the
// default kind. A row left out must be left out of both, or the indexes would point at the wrong
// kind.
void TfrmPago::CargaTiposPago()
{
  // Clearing the list and adding its first item would otherwise run cmbTipoSelect on half-loaded
  // data. The block lasts until the method returns, so the choice of the default is silent too.
  const QSignalBlocker bloqueo(cmbTipo);
  cmbTipo->clear();
  TipoPagosManager.Clear();
  TipoPagosManager.SetFocusedItem(nullptr);
  // The left joins keep kinds that have no commission and no discount row. A row in descuentospago
  // is recognized further down by a key above zero.
  db::TSql tipos(Conexion(), QStringLiteral("SELECT t.*, ctp.comision, p.TipoPago FROM tipopago t "
                                            "LEFT JOIN descuentospago p ON (t.clave = p.tipopago) "
                                            "LEFT JOIN ComisionTipoPago ctp ON (t.clave = ctp.tipopago) "
                                            "WHERE aplica LIKE :aplica ORDER BY nombre"));
  // A kind is offered when its "aplica" text contains the code of this operation anywhere, so one
  // kind can serve several operations.
  db::TZQuery& q = tipos.p(QStringLiteral("aplica"), QLatin1Char('%') + sTipoOper + QLatin1Char('%')).Abre();
  auto texto = [&q](const char* campo) { return Recorta(q.FieldByName(QLatin1String(campo)).AsString()); };
  auto dinero = [&q](const char* campo) { return q.FieldByName(QLatin1String(campo)).AsCurrency(); };
  auto entero = [&q](const char* campo) { return q.FieldByName(QLatin1String(campo)).AsInteger(); };
  for (; !q.Eof(); q.Next()) {
    const QString modo = texto("modo");
    if (modo == PagoTypes::kModoCredito && EsApartado()) continue;   // a layaway takes no credit
    TPagoItem* t = TipoPagosManager.Add();
    t->SetClave(entero("clave"));
    t->SetNombre(texto("nombre"));
    t->SetAbrirCajon(texto("abrircajon") == QLatin1String("S"));
    t->SetReferencia(texto("referencia"));
    t->SetModo(modo);
    t->SetPagos(entero("pagos"));
    t->SetPlazo(entero("plazo"));
    t->SetEnganche(dinero("enganche"));
    t->SetMontoMinimo(dinero("montominimo"));
    t->SetIntMoratorio(dinero("intmoratorio"));
    t->SetTipoInteres(texto("tipointeres"));
    t->SetTipoPlazo(entero("tipoplazo"));
    t->SetClaveSat(texto("clavesat"));
    t->SetComision(dinero("comision"));
    cmbTipo->addItem(t->Nombre());
    // Whatever the name of the list suggests, ValidaPago treats these as the kinds that may take
    // the discounted part of a sale. It stays empty when the sale has no discounts.
    if (entero("tipopago") > 0 && rDescuentos > Currency()) lstDescNoAcept.append(t->Nombre());
  }
  tipos.q.Close();

  db::TSql config(Conexion(), QStringLiteral("SELECT pagodef, pagocompras, notacredglobal FROM config"));
  db::TZQuery& c = config.Abre();
  int porOmision = 0;
  sNotaCredGlobal.clear();
  if (!c.Eof()) {
    sNotaCredGlobal = Recorta(c.FieldByName(QStringLiteral("notacredglobal")).AsString());
    porOmision = c.FieldByName(EsVenta() ? QStringLiteral("pagodef") : QStringLiteral("pagocompras")).AsInteger();
  }
  // When notes are not numbered globally, the number alone does not identify one, so the register
  // box is shown and txtNumeroNotaExit searches by both.
  const bool porCaja = sNotaCredGlobal != QLatin1String("S");
  lblCaja->setVisible(porCaja);
  txtCaja->setVisible(porCaja);
  txtCaja->setEnabled(porCaja);

  if (TipoPagosManager.Count() > 0) {
    // A default that is unset, or that was filtered out for this operation, matches nothing and
    // leaves the first kind by name selected.
    int indice = 0;
    for (int i = 0; i < TipoPagosManager.Count(); ++i)
      if (TipoPagosManager.Items(i)->Clave() == porOmision) {
        indice = i;
        break;
      }
    cmbTipo->setCurrentIndex(indice);
    TipoPagosManager.SetFocusedItem(TipoPagosManager.Items(indice));
    cmbTipo->setFocus();
  }
}

// Applies the kind given to setTipoPago. A key that is not in the list changes nothing and leaves
// the default. The signal is blocked so that cmbTipoSelect runs at most once, by the direct call.
void TfrmPago::SeleccionaTipoPago()
{
  for (int i = 0; i < TipoPagosManager.Count(); ++i)
    if (TipoPagosManager.Items(i)->Clave() == FTipoPago) {
      const QSignalBlocker bloqueo(cmbTipo);
      cmbTipo->setCurrentIndex(i);
      TipoPagosManager.SetFocusedItem(TipoPagosManager.Items(i));
      cmbTipo->setFocus();
      if (EsVenta()) cmbTipoSelect();
      return;
    }
}

// Clears what belongs to a single payment and leaves the total, the amount and the payments listed
// alone, so it can run between two payments of the same sale as well as at the start.
void TfrmPago::LimpiaCampos()
{
  txtReferencia->clear();
  txtNumeroNota->clear();
  txtImporteNota->SetValor(Currency());
  sNotaCred.clear();
  for (QLineEdit* e : {txtPagos, txtPlazo, txtFPrimerPago, txtFUltimoPago}) e->clear();
  for (ui::TEditImporte* e : {txtInteres, txtIntMorat, txtMonto, txtIntereses, txtParcialidades, txtUltimoPago})
    e->SetValor(Currency());
  FPlan = TPlanCredito();
  Dolares = Currency();
  // CalculaCambio does not set this on every path, for instance not for a partial payment in
  // pesos, so a figure left from the payment before would be stored with the next one.
  ImporteReal = Currency();
}

// The amount is disabled for a credit note and once everything is paid; the focus then goes to
// "Aceptar". Selecting the amount lets the next digits typed replace it.
void TfrmPago::FocoImporte()
{
  if (txtImporte->isEnabled()) {
    txtImporte->setFocus();
    txtImporte->selectAll();
  } else {
    btnAceptar->setFocus();
  }
}

void TfrmPago::AjustaTamano()
{
  // Groups have just been shown or hidden, so the layout must be brought up to date before its
  // size hints are read.
  if (QLayout* l = layout()) l->activate();
  // isHidden tells whether the list itself was hidden, so the answer is right even while the
  // dialog is not yet on screen, when isVisible would be false either way.
  const int ancho = lstPagos->isHidden() ? 394 : 650;
  resize(qMax(ancho, minimumSizeHint().width()), sizeHint().height());
}

// Fits the dialog to the chosen kind: which groups show, whether the amount can be typed, and
// which balance or plan applies. It also moves the manager's focused kind along with the list.
// Balances are queried again at each choice, so the figure shown is as of that moment.
void TfrmPago::cmbTipoSelect()
{
  Protegido([this] {
    const int indice = cmbTipo->currentIndex();
    TPagoItem* tipo = TipoPagosManager.Items(indice);
    TipoPagosManager.SetFocusedItem(tipo);
    const bool referencia = tipo && tipo->Referencia() == QLatin1String("S");
    lblReferencia->setVisible(referencia);
    txtReferencia->setVisible(referencia);
    txtReferencia->setEnabled(referencia);
    // The kind is null when the list is empty. The mode is then an empty text, and the credit
    // branch, which uses the kind unchecked, must not be entered for it.
    const QString modo = tipo ? tipo->Modo() : QString();
    grpNota->setVisible(modo == PagoTypes::kModoNotaCredito);
    grpDE->setVisible(modo == PagoTypes::kModoSaldoAFavor || modo == PagoTypes::kModoMonedero);
    grpDolar->setVisible(modo == PagoTypes::kModoDolares);
    txtImporte->setEnabled(modo != PagoTypes::kModoNotaCredito);

    auto topa = [this, modo] {
      // The amount never asks more than the balance holds, less what the payments listed
      // already take of it, in steps of 0.50.
      const Currency disponible = txtPuntos->Valor() - UsadoDelSaldo(modo);
      // With a balance of 87.30 and 20.00 of it already listed, 67.30 is available: an amount of
      // 100.00 drops to 67.00, while 50.00 stays. An amount equal to what is available is lowered
      // to the step as well.
      if (txtImporte->Valor() >= disponible) txtImporte->SetValor(RedondeaMedio(disponible));
    };
    if (modo == PagoTypes::kModoCredito) {
      txtPagos->setText(QString::number(tipo->Pagos()));
      txtPlazo->setText(QString::number(tipo->Plazo()));
      txtInteres->SetValor(tipo->Interes());
      txtIntMorat->SetValor(tipo->IntMoratorio());
      txtParcialidades->setEnabled(tipo->Pagos() != 1);
      CalculaCredito();
    } else if (modo == PagoTypes::kModoSaldoAFavor) {
      grpDE->setTitle(QStringLiteral("Saldo a Favor"));
      lblDE->setText(QStringLiteral("Saldo:"));
      lblTarjeta->setText(QStringLiteral("Cliente:"));
      txtIdCard->clear();
      txtPuntos->SetValor(Currency());
      // With no customer the balance stays at zero and the amount is not capped; refusing the
      // payment is left to ValidaPago.
      if (iCliente > 0) {
        db::TSql s(Conexion(), QStringLiteral("SELECT nombre, saldoafavor FROM clientes WHERE clave = :clave"));
        db::TZQuery& q = s.p(QStringLiteral("clave"), iCliente).Abre();
        if (!q.Eof()) {
          txtIdCard->setText(Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()));
          txtPuntos->SetValor(q.FieldByName(QStringLiteral("saldoafavor")).AsCurrency());
        }
        topa();
      }
    } else if (modo == PagoTypes::kModoMonedero) {
      grpDE->setTitle(QStringLiteral("Monedero Electrónico"));
      lblDE->setText(QStringLiteral("Saldo:"));
      lblTarjeta->setText(QStringLiteral("Tarjeta:"));
      txtIdCard->clear();
      txtPuntos->SetValor(Currency());
      // No card means a balance of zero here, which ValidaPago then finds too small for an amount
      // above zero.
      if (cveCard > 0) {
        db::TSql s(Conexion(), QStringLiteral("SELECT puntos, idcard FROM puntos WHERE clave = :clave"));
        db::TZQuery& q = s.p(QStringLiteral("clave"), cveCard).Abre();
        if (!q.Eof()) {
          txtIdCard->setText(Recorta(q.FieldByName(QStringLiteral("idcard")).AsString()));
          txtPuntos->SetValor(q.FieldByName(QStringLiteral("puntos")).AsCurrency());
        }
        topa();
      }
    } else if (modo == PagoTypes::kModoDolares) {
      txtImporteChange();
    } else if (modo == PagoTypes::kModoNotaCredito) {
      // The amount of a credit note is not typed: it stays at zero until txtNumeroNotaExit finds
      // the note and copies its amount here.
      txtImporte->SetValor(Currency());
    }
    AjustaTamano();
    FocoImporte();
  });
}

// Refreshes the pesos shown while dollars are typed, and does nothing for other kinds. ValidaPago
// also calls it after it has picked up a new exchange rate.
void TfrmPago::txtImporteChange()
{
  const TPagoItem* tipo = Tipo();
  if (!tipo || tipo->Modo() != PagoTypes::kModoDolares) return;
  // The dollars as they are taken, to the cent (CalculaCambio): the pesos shown are those paid.
  const Currency dolares = txtImporte->Valor().roundTo(2);
  // MontoMinimo has two meanings: for the dollar kind it holds the exchange rate, for a credit it
  // is the smallest amount allowed. Code that reads it has to look at the mode first.
  const Currency tipoCambio = tipo->MontoMinimo();
  lblDolares->setText(Numero(dolares) + QStringLiteral(" Dolares"));
  lblTipoCambio->setText(Numero(tipoCambio));
  // Dollars whose pesos no amount holds show none; "Aceptar" refuses them.
  try {
    lblPesos->setText(Numero(PagoTypes::PesosDeDolares(dolares, tipoCambio)) + QStringLiteral(" Pesos"));
  } catch (const money::ECurrencyOverflow&) {
    lblPesos->clear();
  }
}

// The plan is recomputed when the amount is left, not at each key. btnAceptarClick computes it
// once more, so an amount accepted without leaving the box is covered too.
void TfrmPago::txtImporteExit()
{
  const TPagoItem* tipo = Tipo();
  if (tipo && tipo->Modo() == PagoTypes::kModoCredito) CalculaCredito();
}

// Brings FPlan up to date from the amount and the terms of the kind, and shows it. FPlan is what
// the credit limit check and the stored payment use later, so this must run after any change of
// the amount and before ValidaPago.
void TfrmPago::CalculaCredito()
{
  const TPagoItem* tipo = Tipo();
  if (!tipo || tipo->Modo() != PagoTypes::kModoCredito) return;
  FPlan = CalculaPlanCredito(txtImporte->Valor(), txtPlazo->text().toInt(), txtPagos->text().toInt(),
                             txtInteres->Valor(), tipo->TipoPlazo(), tipo->TipoInteres() == QLatin1String("S"),
                             dteFecha);
  txtMonto->SetValor(FPlan.Monto);
  txtIntereses->SetValor(FPlan.Intereses);
  txtParcialidades->SetValor(FPlan.Parcialidad);
  txtUltimoPago->SetValor(FPlan.UltimoPago);
  txtFPrimerPago->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), FPlan.FechaPrimerPago));
  txtFUltimoPago->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), FPlan.FechaUltimoPago));
}

// Looks up the credit note typed and takes its amount as the payment. It runs when the number or
// the register is left, and again from btnAceptarClick, so the note is checked once more just
// before it is used.
void TfrmPago::txtNumeroNotaExit()
{
  Protegido([this] {
    bool ok = false;
    const int numero = txtNumeroNota->text().trimmed().toInt(&ok);
    const bool global = sNotaCredGlobal == QLatin1String("S");
    bool okCaja = true;
    const int caja = global ? 0 : txtCaja->text().trimmed().toInt(&okCaja);
    Currency importe;
    // Key and amount start empty, so a number that is not found or cannot be read leaves zero
    // behind instead of the note found before, and ValidaPago refuses that in a sale.
    sNotaCred.clear();
    if (ok && okCaja) {
      // A note counts just while its status is 'A'. The register joins the condition when numbers
      // repeat from one register to another.
      db::TSql nota(Conexion(), QStringLiteral("SELECT clave, importe FROM notascredito WHERE estatus = 'A' AND "
                                               "numero = :numero") +
                                    (global ? QString() : QStringLiteral(" AND caja = :caja")));
      nota.p(QStringLiteral("numero"), numero);
      if (!global) nota.p(QStringLiteral("caja"), caja);
      db::TZQuery& q = nota.Abre();
      if (!q.Eof()) {
        importe = q.FieldByName(QStringLiteral("importe")).AsCurrency();
        sNotaCred = QString::number(q.FieldByName(QStringLiteral("clave")).AsInteger());
      }
    }
    txtImporteNota->SetValor(importe);
    txtImporte->SetValor(importe);
  });
}

// Rebuilds the list on screen from PagosManager and keeps the focused payment selected; when none
// of the rows is the focused one, the last row is chosen.
void TfrmPago::ActualizaListaPagos()
{
  // Clearing and refilling changes the current row, and the handler of that signal would move the
  // manager's focus while the rows are still incomplete.
  const QSignalBlocker bloqueo(lstPagos);
  lstPagos->clear();
  QTreeWidgetItem* elegido = nullptr;
  for (int i = 0; i < PagosManager.Count(); ++i) {
    TPagoItem* pago = PagosManager.Items(i);
    pago->SetTag(i);
    auto* fila = new QTreeWidgetItem(lstPagos, {pago->Nombre(), Numero(pago->Importe()), QString()});
    fila->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    if (pago == PagosManager.FocusedItem()) elegido = fila;
  }
  if (!elegido && lstPagos->topLevelItemCount() > 0)
    elegido = lstPagos->topLevelItem(lstPagos->topLevelItemCount() - 1);
  if (elegido) lstPagos->setCurrentItem(elegido);
}

// Adds up the payments of one mode that are listed but not yet saved. The balance read from the
// database does not reflect them, so cmbTipoSelect and ValidaPago subtract this sum: 80.00 on hand
// with 30.00 listed leaves 50.00 for another payment.
Currency TfrmPago::UsadoDelSaldo(const QString& Modo) const
{
  Currency usado;
  for (const auto& p : PagosManager.List())
    if (p->Modo() == Modo) usado += p->Importe();
  return usado;
}

// Shows the message, puts the cashier on the field to correct and returns false, so that a check
// can end ValidaPago in one statement.
bool TfrmPago::Falla(const QString& mensaje, QWidget* foco)
{
  ui::MessageBox(mensaje, kCaptionError, ui::MB_OK | ui::MB_ICONERROR);
  if (foco) {
    foco->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(foco)) e->selectAll();
  }
  return false;
}

// Runs the checks in order and stops at the first that fails, so the cashier gets one message at a
// time. It relies on FPlan being current for a credit. When the checks pass it ends in
// CalculaCambio, whose answer can still be no; the payment itself is added by btnAceptarClick.
bool TfrmPago::ValidaPago()
{
  TPagoItem* tipo = Tipo();
  if (!tipo) return Falla(QStringLiteral("No hay tipos de pago registrados para esta operación."), cmbTipo);
  const QString modo = tipo->Modo();
  const bool credito = modo == PagoTypes::kModoCredito;
  const bool venta = EsVenta();
  const Currency importe = txtImporte->Valor();
  // This is what is still owed after the payments listed, not the total of the sale.
  const Currency restante = txtTotal->Valor();

  // 0. Down payment of a credit kind and forced advance of a layaway.
  const Currency enganche = Currency::mulDiv(importe.raw(), tipo->Enganche().raw(), __int128(100) * Currency::kScale,
                                             money::threadRoundingMode());
  // Both are reset at each attempt, so an advance or an authorization from an earlier try does not
  // carry over to a different amount.
  FAnticipo = Currency();
  AutorizacionAnticipo.reset();
  if (EsApartado() && ColumnaConfig(QStringLiteral("ANTICIPO")) && ColumnaConfig(QStringLiteral("TIPOANTICIPO"))) {
    db::TSql s(Conexion(), QStringLiteral("SELECT Anticipo, TipoAnticipo FROM config"));
    db::TZQuery& q = s.Abre();
    if (!q.Eof()) {
      const Currency anticipo = q.FieldByName(QStringLiteral("Anticipo")).AsCurrency();
      // Type 1 makes the advance a percentage of what is left, and any other type a fixed amount:
      // 20 on a remainder of 1500.00 asks for 300.00.
      FAnticipo = q.FieldByName(QStringLiteral("TipoAnticipo")).AsInteger() == 1
                      ? Currency::mulDiv(restante.raw(), anticipo.raw(), __int128(100) * Currency::kScale,
                                         money::threadRoundingMode())
                      : anticipo;
    }
    // The advance is in pesos: dollars count for the pesos they cover.
    const Currency importePesos =
        modo == PagoTypes::kModoDolares ? PagoTypes::PesosDeDolares(importe.roundTo(2), tipo->MontoMinimo()) : importe;
    // An amount that reaches the advance settles it, and the check near the end has nothing to
    // ask. Credit does not settle it, since an advance is money received now.
    if (!credito && importePesos >= FAnticipo) FAnticipo = Currency();
  }
  Currency contado;   // payments listed that are not credit
  bool hayCredito = false;
  for (const auto& p : PagosManager.List()) {
    if (p->Modo() == PagoTypes::kModoCredito) hayCredito = true;
    else contado += p->Importe();
  }

  // 1. Discounts: the discounted part only through the kinds that may take it.
  if (rDescuentos > Currency() && !lstDescNoAcept.contains(tipo->Nombre())) {
    // Payments of the same kind count together, so splitting the amount does not get past the
    // limit. With a total of 500.00 and discounts of 80.00, a kind outside the list may take up to
    // 420.00.
    Currency mismo = importe;
    for (const auto& p : PagosManager.List())
      if (p->Clave() == tipo->Clave()) mismo += p->Importe();
    if (mismo > rTotal - rDescuentos) {
      QString m = QStringLiteral("La venta contiene descuentos, se debe de pagar al menos ") + Moneda(rDescuentos) +
                  QStringLiteral("\ncon los siguientes tipos de pago:\n");
      for (const QString& nombre : lstDescNoAcept) m += nombre + QLatin1Char('\n');
      return Falla(m, txtImporte);
    }
  }
  // 2-4. Credit: minimum, customer, available credit.
  if (credito && tipo->MontoMinimo() > importe)
    return Falla(QStringLiteral("Para este tipo de pago el importe mínimo es de: ") + Moneda(tipo->MontoMinimo()),
                 txtImporte);
  if (credito && venta && iCliente == 0)
    return Falla(QStringLiteral("Para este tipo de pago se requiere introducir un cliente."), txtImporte);
  // The limit is compared with the amount financed, without its interest, and the message names
  // the excess: with 2000.00 available and 2600.00 asked, 600.00 must be paid another way.
  if (credito && venta && bLimiteCred && FPlan.Monto > rLimiteCredito)
    return Falla(QStringLiteral("El Cliente a sobrepasado su Límite de Crédito.\r\n\r\nFavor de Cubrir la cantidad de ") +
                     Moneda(FPlan.Monto - rLimiteCredito) + QStringLiteral(" con otro método de pago."),
                 txtImporte);
  // 5. Balance in favour needs the customer.
  if (modo == PagoTypes::kModoSaldoAFavor && venta && iCliente == 0)
    return Falla(QStringLiteral("Para este tipo de pago se requiere introducir un cliente."), txtImporte);
  // 6-8. Credit notes.
  if (modo == PagoTypes::kModoNotaCredito && venta && txtImporteNota->Valor().isZero())
    return Falla(QStringLiteral("Introduce un número de nota de crédito válido."), txtNumeroNota);
  if (venta && !txtNumeroNota->text().trimmed().isEmpty()) {
    const int numero = txtNumeroNota->text().trimmed().toInt();
    // Numbered per cash register, a number names one note of each register: the note found for
    // the number and register typed is another one when its key differs from the listed one.
    const bool otraNota = sNotaCredGlobal != QLatin1String("S") && !sNotaCred.isEmpty();
    for (const auto& p : PagosManager.List())
      if (p->Modo() == PagoTypes::kModoNotaCredito && p->NumeroNotaCredito() == numero &&
          !(otraNota && p->CveNotaCredito() != sNotaCred.toInt()))
        return Falla(QStringLiteral("El número de nota de crédito especificado ya fue tomado en cuenta para el pago, "
                                    "no es posible duplicar."),
                     txtNumeroNota);
  }
  // A note is taken whole and gives no change, so one worth more than the remainder would cost the
  // customer the difference.
  if (modo == PagoTypes::kModoNotaCredito && venta && txtImporteNota->Valor().roundTo(2) > restante.roundTo(2))
    return Falla(QStringLiteral("El importe de la nota de crédito no puede ser mayor al importe total a pagar"),
                 txtNumeroNota);
  // 9-11. The amount and the reference.
  // A pasted amount below zero is no payment in any operation: it would add to what is left
  // and store a payment that takes money out.
  if ((importe.isZero() && venta && !EsApartado()) || importe < Currency())
    return Falla(QStringLiteral("Introduce el importe."), txtImporte);
  if (importe.toDouble() > CantidadMaxima)
    return Falla(QStringLiteral("La cantidad del importe no puede ser mayor que la Cantidad Máxima Permitida."),
                 txtImporte);
  // isHidden follows the choice made in cmbTipoSelect, so a reference is demanded just for the
  // kinds that ask for one.
  if (!txtReferencia->isHidden() && txtReferencia->text().trimmed().isEmpty())
    return Falla(QStringLiteral("Introduce los cuatro ultimos dígitos de la cuenta o tarjeta."), txtReferencia);
  // The rate as it stands now: another workstation may have changed it while this dialog stood
  // open, and dollars taken at the old one would be stored and changed at a rate no longer set.
  if (modo == PagoTypes::kModoDolares) {
    db::TSql s(Conexion(), QStringLiteral("SELECT montominimo FROM tipopago WHERE clave = :clave"));
    db::TZQuery& q = s.p(QStringLiteral("clave"), tipo->Clave()).Abre();
    // A kind removed meanwhile is refused by the save.
    const Currency tipoCambio = q.Eof() ? tipo->MontoMinimo() : q.Fields(0).AsCurrency();
    if (tipoCambio != tipo->MontoMinimo()) {
      // The new rate is kept in the loaded kind, so the next press of "Aceptar" compares equal and
      // the pesos on screen already use it.
      tipo->SetMontoMinimo(tipoCambio);
      txtImporteChange();
      return Falla(QStringLiteral("El tipo de cambio del dólar cambió a ") + Moneda(tipoCambio) +
                       QStringLiteral(" mientras se cobraba; revise el importe."),
                   txtImporte);
    }
  }
  // Dollars are worth nothing without an exchange rate.
  if (modo == PagoTypes::kModoDolares && tipo->MontoMinimo() <= Currency())
    return Falla(QStringLiteral("El tipo de cambio del dólar debe ser mayor que cero; corríjalo en el tipo de pago ") +
                     tipo->Nombre() + QLatin1Char('.'),
                 cmbTipo);
  // 12-13. Change is cash out of the drawer: only cash, vouchers and dollars give it, the
  // payments whose change the cut and the drawer watcher count. Credit, card, balance in
  // favour, electronic money and a kind of any other mode (a cheque) never pay above what is
  // left (a card's excess would be cash handed out of a drawer it never entered); a credit
  // note has its own check above. The down payment of a credit is paid first.
  // Amount and remainder to the cent, as the change is worked out: paying exactly what the
  // box shows is never "more".
  const bool daCambio = !credito && (modo == PagoTypes::kModoContado || modo == PagoTypes::kModoVales ||
                                     modo == PagoTypes::kModoDolares || modo == PagoTypes::kModoNotaCredito);
  if (!daCambio && importe.roundTo(2) > restante.roundTo(2))
    return Falla(QStringLiteral("Con este tipo de pago el importe pagado no puede ser mayor que el total."), txtImporte);
  // The down payment is a percentage of the amount being financed and must already be listed. For
  // a total of 1200.00 with 200.00 paid in cash, a credit of 1000.00 at 20 asks for 200.00 and
  // passes; with 199.00 listed the credit is 1001.00 and asks for 200.20.
  if (credito && enganche > contado)
    return Falla(QStringLiteral("Para este tipo de pago el enganche debe ser de al menos. Pague al menos: ") +
                     Moneda(enganche) + QStringLiteral(" con otro tipo de pago."),
                 txtImporte);
  // A credit finances the whole document by itself, or, for a kind that asks a down payment,
  // the whole rest after the down payment listed before it: no other payment follows it.
  const bool trasEnganche = credito && tipo->Enganche() > Currency() && !hayCredito && importe == restante;
  // A credit of 500.00 on a remainder of 800.00 is refused, and so is cash after a listed credit.
  // The exact comparison with the remainder works because btnAceptarClick has already replaced an
  // amount equal to the cent by the remainder itself.
  if ((credito && !trasEnganche && (contado > Currency() || PagosManager.Count() > 0 || importe < restante)) ||
      (!credito && hayCredito))
    return Falla(kMezcla, cmbTipo);
  // 14-15. Electronic money and balance in favour on hand.
  // The balance is one: a second payment from it has only what the ones listed left.
  if (modo == PagoTypes::kModoMonedero && txtPuntos->Valor() - UsadoDelSaldo(modo) < importe)
    return Falla(QStringLiteral("No cuenta con el Dinero Electrónico suficiente para pagar el importe seleccionado."),
                 cmbTipo);
  if (modo == PagoTypes::kModoSaldoAFavor && txtPuntos->Valor() - UsadoDelSaldo(modo) < importe)
    return Falla(QStringLiteral("No cuenta con el Saldo a Favor suficiente para pagar el importe seleccionado."),
                 cmbTipo);
  // 16. The forced advance of a layaway, or a supervisor's authorization.
  if (EsApartado() && FAnticipo > contado) {
    // Reached when neither this amount nor the payments listed cover the advance: with 300.00
    // required and 100.00 offered, the cashier is told and a supervisor may let it through.
    ui::MessageBox(QStringLiteral("El apartado requiere un anticipo forzoso. Pague al menos: ") + Moneda(FAnticipo) +
                       QLatin1Char('.'),
                   kCaptionError, ui::MB_OK | ui::MB_ICONERROR);
    Autoriza::TAutorizacion autorizacion{QStringLiteral("V23"), iUsuario};
    const bool autorizado =
        Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, QString(), true, &autorizacion.Usuario);
    FocoImporte();
    // An authorized advance still records what was received (the dollars and their pesos).
    if (!autorizado || !CalculaCambio()) return false;
    // Stored after CalculaCambio has accepted, so an authorization is not left behind for a
    // payment that did not go ahead.
    AutorizacionAnticipo = autorizacion;
    return true;
  }
  return CalculaCambio();
}

// Compares what was received with what is owed and sets the change, the dollars and the amount
// received. It may overwrite the amount box with the part that applies to the debt, so the callers
// must read that box afterwards. It needs a chosen kind, which ValidaPago has checked. False means
// the cashier declined to complete a short payment with another one.
bool TfrmPago::CalculaCambio()
{
  const TPagoItem* tipo = Tipo();
  const bool dolares = tipo->Modo() == PagoTypes::kModoDolares;
  const Currency importe = txtImporte->Valor().roundTo(2);
  const Currency restante = txtTotal->Valor().roundTo(2);
  // Both boxes are rounded, so paying what the screen shows leaves exactly zero. A credit keeps
  // its finer figure in FPlan.Monto, which was computed earlier.
  txtImporte->SetValor(importe);
  txtTotal->SetValor(restante);
  const Currency pesos = dolares ? PagoTypes::PesosDeDolares(importe, tipo->MontoMinimo()) : importe;
  Dolares = dolares ? importe : Currency();
  // Outside a layaway, a short payment is accepted only if the cashier agrees to add another kind.
  // The list of payments appears at that point and the dialog widens for it.
  if (pesos < restante && !EsApartado()) {
    if (ui::MessageBox(QStringLiteral("El importe no es suficiente para cubrir el precio total\r¿Deseas agregar otro "
                                      "tipo de pago?"),
                       QStringLiteral("Pago"), ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK) {
      if (dolares) ImporteReal = pesos;
      lstPagos->show();
      AjustaTamano();
      cmbTipo->setFocus();
      return true;
    }
    FocoImporte();
    return false;
  }
  if (EsApartado() && dolares) {
    // The layaway's payment is the pesos the dollars cover, at most what is owed; the excess
    // is change in pesos.
    ImporteReal = qMin(pesos, restante);
    rCambio = pesos > restante ? pesos - restante : Currency();
  } else if (tipo->Modo() == PagoTypes::kModoNotaCredito || (EsApartado() && pesos < restante)) {
    // A credit note is taken whole; an advance on a layaway leaves the rest owed.
    rCambio = Currency();
  } else if (dolares) {
    // In a sale the amount box changes here from dollars to the pesos owed. Dolares keeps the
    // dollars handed over, and btnAceptarClick works out their pesos again from it.
    rCambio = pesos - restante;
    txtImporte->SetValor(restante);
    ImporteReal = restante;
  } else {
    // For 185.00 owed and 200.00 received, the change is 15.00, the box drops to 185.00 and
    // ImporteReal keeps the 200.00.
    rCambio = importe - restante;
    txtImporte->SetValor(restante);
    ImporteReal = pesos;
  }
  return true;
}

// Takes one payment through its whole course: bring the fields up to date, validate, add it to
// PagosManager, lower the remainder, and then either finish or get ready for the next one.
// Protegido wraps all of it, so an exception is shown and the dialog stays open.
void TfrmPago::btnAceptarClick()
{
  Protegido([this] {
    // Taking the focus makes the field being edited run its leave handler before its value is
    // read.
    btnAceptar->setFocus();
    // Everything is already paid and the invoice data were not confirmed the last time; adding
    // another payment here would charge the sale twice.
    if (FPagado) {
      Finaliza();
      return;
    }
    const TPagoItem* tipo = Tipo();
    // What the leave handlers of the fields do, in case the focus never left them.
    if (tipo && tipo->Modo() == PagoTypes::kModoNotaCredito) txtNumeroNotaExit();
    // The amount is taken to the cent, as the field shows it: the checks, the credit plan and
    // the payment all see that figure, never thousandths typed or pasted behind it. An amount
    // that shows what is left to pay is what is left, to the ten-thousandth: a credit for the
    // whole of a total of 1120.165 owes 1120.165, not half a cent more than the sale.
    const Currency alCentavo = txtImporte->Valor().roundTo(2);
    txtImporte->SetValor(alCentavo == txtTotal->Valor().roundTo(2) ? txtTotal->Valor() : alCentavo);
    if (tipo && tipo->Modo() == PagoTypes::kModoCredito) CalculaCredito();
    if (!ValidaPago()) return;
    // A layaway may be accepted with nothing paid when no advance is due or a supervisor
    // authorized it. No payment is added, because one of zero would mean nothing.
    if (EsApartado() && txtImporte->Valor().isZero()) {
      bAceptar = true;
      done(QDialog::Accepted);
      return;
    }
    // The kind cannot be null from here on, since ValidaPago refuses when none is chosen.
    const QString modo = tipo->Modo();
    const bool dolares = modo == PagoTypes::kModoDolares;
    // Read after ValidaPago on purpose: CalculaCambio has rounded both boxes and may have cut the
    // amount to what is owed.
    const Currency restante = txtTotal->Valor();
    const Currency importe = txtImporte->Valor();
    const Currency tipoCambio = tipo->MontoMinimo();
    const Currency pesosDolares = PagoTypes::PesosDeDolares(Dolares, tipoCambio);

    TPagoItem* pago = PagosManager.Add();
    pago->SetClave(tipo->Clave());
    pago->SetClaveSat(tipo->ClaveSat());
    pago->SetDolares(dolares ? Dolares : Currency());
    pago->SetImporteReal(ImporteReal);
    // This is the part that pays the debt, in pesos and never above the remainder, while Dolares
    // and ImporteReal record what was handed over. Twenty dollars worth 360.00 against 300.00 owed
    // are stored as 300.00.
    pago->SetImporte(dolares ? qMin(pesosDolares, restante) : qMin(importe, restante));
    pago->SetReferencia(txtReferencia->isHidden() ? QString() : txtReferencia->text().trimmed());
    pago->SetAbrirCajon(tipo->AbrirCajon());
    pago->SetModo(modo);
    pago->SetNombre(cmbTipo->currentText());
    if (modo == PagoTypes::kModoCredito) {
      // The debt of a credit is the amount financed as the plan has it, which replaces the figure
      // rounded to the cent set above. The total with interest travels separately.
      pago->SetImporte(FPlan.Monto);
      // The plan has at least one instalment, so the receivable always gets its rows.
      pago->SetPagos(qMax(1, tipo->Pagos()));
      pago->SetPlazo(tipo->Plazo());
      pago->SetInteres(tipo->Interes());
      pago->SetIntMoratorio(tipo->IntMoratorio());
      pago->SetTipoInteres(tipo->TipoInteres());
      pago->SetTipoPlazo(tipo->TipoPlazo());
      pago->SetFechaPrimerPago(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), FPlan.FechaPrimerPago));
      pago->SetMontoParcialidades(FPlan.Parcialidad);
      pago->SetMontoConIntereses(FPlan.Total);
    } else if (modo == PagoTypes::kModoNotaCredito) {
      pago->SetNumeroNotaCredito(txtNumeroNota->text().trimmed().toInt());
      // The key found by txtNumeroNotaExit is stored next to the number, because a number may
      // repeat between registers.
      pago->SetCveNotaCredito(sNotaCred.toInt());
    }
    if (dolares) {
      pago->SetMontoMinimo(tipoCambio);
      pago->SetTipoCambio(tipoCambio);
    }
    PagosManager.SetFocusedItem(pago);
    ActualizaListaPagos();

    // A layaway takes one payment per opening of the dialog, and whatever it does not cover stays
    // owed, so the remainder is not worked out here.
    if (EsApartado()) {
      bAceptar = true;
      done(QDialog::Accepted);
      return;
    }
    Currency resta;
    if (dolares) {
      // Dollars are measured by their full value in pesos, so an excess, already given as change,
      // would make the remainder negative; it is brought back to zero.
      resta = restante - pesosDolares;
      if (resta <= Currency()) resta = Currency();
    } else {
      resta = restante - importe;
    }
    // The next payment starts from the new remainder and offers all of it: 500.00 less a card
    // payment of 200.00 puts 300.00 in both boxes.
    txtTotal->SetValor(resta);
    txtImporte->SetValor(resta);

    if (resta <= Currency()) {
      // Set before Finaliza, which can return with the dialog still open; the kind and the amount
      // are then locked and "Aceptar" just tries to finish again.
      FPagado = true;
      cmbTipo->setEnabled(false);
      txtImporte->setEnabled(false);
      Finaliza();
      return;
    }
    // Another payment: back to the shop's default kind.
    const QVariant def = db::TSql(Conexion(), QStringLiteral("SELECT pagodef FROM config")).Escalar();
    const QString nombre = Recorta(db::TSql(Conexion(), QStringLiteral("SELECT nombre FROM tipopago WHERE clave = :clave"))
                                       .p(QStringLiteral("clave"), def.isValid() ? def.toInt() : 0)
                                       .Escalar()
                                       .toString());
    // The default is searched by its name in the list. When it is not offered for this operation,
    // the kind just used stays selected.
    const int indice = nombre.isEmpty() ? -1 : cmbTipo->findText(nombre);
    if (indice >= 0) {
      // Blocked so that cmbTipoSelect runs once, by the call below. That call is needed anyway,
      // because no signal comes when the index does not change and the balances must be measured
      // against the new remainder.
      const QSignalBlocker bloqueo(cmbTipo);
      cmbTipo->setCurrentIndex(indice);
    }
    cmbTipoSelect();
    FocoImporte();
    LimpiaCampos();
  });
}

// Gathers the payments and the original total in FclsFactura for the caller and closes the dialog
// as accepted. An invoice first asks for its extra data in a second dialog. It can run more than
// once for the same payments, so it must not add or change any.
void TfrmPago::Finaliza()
{
  // A fresh object at each run keeps data of an attempt given up from mixing with the new one.
  FclsFactura = std::make_unique<Cfdi::Classes::TclsFactura>();
  if (!EsFactura()) {
    FclsFactura->SetIsPagoCredito(false);
    FclsFactura->SetImporteTotal(FImporteVentaTotal);
    FclsFactura->PagosManager()->Assign(PagosManager);
    // One credit among the payments is enough to mark the whole document as paid on credit.
    for (const auto& p : PagosManager.List())
      if (p->Modo() == PagoTypes::kModoCredito) FclsFactura->SetIsPagoCredito(true);
  } else {
    Sat::Factura::TfrmPagoSat dlg(this);
    dlg.SetCliente(iCliente);
    dlg.clsFactura()->PagosManager()->Assign(PagosManager);
    dlg.clsFactura()->SetImporteTotal(FImporteVentaTotal);
    if (ui::ExecModal(dlg) != ui::mrOk) {
      // Without its keys the invoice cannot be saved: the cashier stays here with the
      // payments entered, and "Aceptar" asks the keys again.
      btnAceptar->setFocus();
      return;
    }
    // Reached once the second dialog was confirmed, so its data replace the empty object made
    // above.
    FclsFactura->Assign(dlg.clsFactura());
  }
  lstPagos->hide();
  bAceptar = true;
  done(QDialog::Accepted);
}

// Escape and the close box arrive here through QDialog, so a payment that may not be cancelled has
// to be refused at this point as well as on the button.
void TfrmPago::reject()
{
  if (!FCancelable) return;
  done(QDialog::Rejected);
}

void TfrmPago::done(int result)
{
  // Accepting and cancelling both pass through here, and the position must be saved while the
  // window is still on screen.
  if (isVisible()) FormClose();
  QDialog::done(result);
}

void TfrmPago::FormClose()
{
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion);
  lstDescNoAcept.clear();
}

} // namespace Pago
