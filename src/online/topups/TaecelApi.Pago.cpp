/*
 * Runs the payment dialog of a top-up: it sends the top-up from a worker thread and collects
 * payment lines until the total is covered. Aplicar starts a TRequestThread, which fills
 * ResultRequest and FSalida, and FinRecarga takes both up on the main thread when it ends. Aceptar
 * adds a line to PagosManager, lowers rTotal and closes the dialog at zero. FCorriendo, Success
 * and FPendiente tie the two paths together: they decide whether a request may start and whether
 * the dialog may close. The sale's fields must be set before the first show, which reads them.
 */
#include "online/topups/TaecelApi.Pago.h"

#include "cash_reports/documents/Reportes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Posicion.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace TaecelApi::Pago {

using money::Currency;
using PagoTypes::TPagoItem;

namespace {
const QString kSinTipos =
    QStringLiteral("No existen tipos de pagos asignados a las recargas, corríjalo en Catálogos->Tipos de Pago");
QString Importe(Currency c) { return ui::FormatCurr(QStringLiteral("#,##0.00"), c); }
} // namespace

// The preview in cmbTipoSelect and the stored line both round through here, so the two figures
// follow one rule.
Currency RedondeaComision(Currency Importe) { return rezFunc::RedondeaAMedio(Importe); }

void ImprimeTicketRecarga(const QString& TransId) {
  const ImpresionComun::TResultado r = Reportes::PrintRecargaTicket(TransId);
  // A missing template was reported by the printout; any other failure (also a template
  // that cannot be read or prepared for this database) is told here.
  if (r != ImpresionComun::TResultado::Hecho && r != ImpresionComun::TResultado::SinPlantilla)
    ui::MessageBox(QStringLiteral("No se pudo imprimir el ticket de la recarga (TransID %1).").arg(TransId),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
}

// Returns a reference to one function shared by all instances, so the printing can be replaced or
// emptied from outside; FinRecarga tests it before calling.
std::function<void(const QString&)>& TfrmTaecelPago::ImprimeTicket() {
  static std::function<void(const QString&)> imprime = ImprimeTicketRecarga;
  return imprime;
}

// Builds the widgets, reads the configuration and then hides the parts that depend on a later
// choice. Payment kinds and amounts are left to FormShow, because the caller sets the fields they
// come from after construction.
TfrmTaecelPago::TfrmTaecelPago(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmTaecelPago"));
  setWindowTitle(QStringLiteral("Pago"));
  auto* raiz = new QVBoxLayout(this);

  auto* gbPago = new QGroupBox(QStringLiteral("Pago"), this);
  auto* fPago = new QFormLayout(gbPago);
  txtTotal = new QLineEdit(gbPago);
  txtTotal->setObjectName(QStringLiteral("txtTotal"));
  txtTotal->setReadOnly(true);
  fPago->addRow(QStringLiteral("Total a pagar:"), txtTotal);
  txtImporte = new ui::TEditImporte(2, gbPago);
  txtImporte->setObjectName(QStringLiteral("txtImporte"));
  fPago->addRow(QStringLiteral("I&mporte pagado:"), txtImporte);
  cmbTipo = new QComboBox(gbPago);
  cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
  fPago->addRow(QStringLiteral("&Tipo de pago:"), cmbTipo);
  // Choosing a kind moves the focus to the amount, so the arrows pressed next are still meant
  // for the list of kinds: there they choose the kind and never change the money.
  txtImporte->FlechasA(cmbTipo);
  lblReferencia = new QLabel(QStringLiteral("No. Referencia:"), gbPago);
  txtReferencia = new QLineEdit(gbPago);
  txtReferencia->setObjectName(QStringLiteral("txtReferencia"));
  txtReferencia->setMaxLength(20);
  // textEdited fires for typing only, so the setText inside does not call this again. setText
  // sends the cursor to the end, hence the position saved and put back for letters typed in the
  // middle.
  connect(txtReferencia, &QLineEdit::textEdited, txtReferencia, [this](const QString& t) {
    const int pos = txtReferencia->cursorPosition();
    txtReferencia->setText(t.toUpper());
    txtReferencia->setCursorPosition(pos);
  });
  fPago->addRow(lblReferencia, txtReferencia);
  raiz->addWidget(gbPago);

  gbDinero = new QGroupBox(QStringLiteral("Dinero Electrónico"), this);
  auto* fDinero = new QFormLayout(gbDinero);
  txtTarjeta = new QLineEdit(gbDinero);
  txtTarjeta->setReadOnly(true);
  txtSaldo = new QLineEdit(gbDinero);
  txtSaldo->setReadOnly(true);
  fDinero->addRow(QStringLiteral("Tarjeta:"), txtTarjeta);
  fDinero->addRow(QStringLiteral("Dinero Elec."), txtSaldo);
  raiz->addWidget(gbDinero);

  gbComision = new QGroupBox(QStringLiteral("Comisión"), this);
  auto* lComision = new QHBoxLayout(gbComision);
  lblComision = new QLabel(QStringLiteral("$0.00"), gbComision);
  lblComision->setObjectName(QStringLiteral("lblComision"));
  lComision->addWidget(lblComision);
  raiz->addWidget(gbComision);

  lstPagos = new QTableWidget(0, 3, this);
  lstPagos->setObjectName(QStringLiteral("lstPagos"));
  lstPagos->setHorizontalHeaderLabels({QStringLiteral("Pago"), QStringLiteral("Importe"), QStringLiteral("Comisión")});
  lstPagos->horizontalHeader()->setStretchLastSection(true);
  lstPagos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstPagos->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A line's Tag is the row ActualizaLista gave it, so choosing a row focuses the line shown
  // there.
  connect(lstPagos, &QTableWidget::currentCellChanged, this, [this](int fila, int, int, int) {
    for (int i = 0; i < PagosManager.Count(); ++i)
      if (PagosManager.Items(i)->Tag == fila) PagosManager.FocusedItem = PagosManager.Items(i);
  });
  raiz->addWidget(lstPagos);

  gbProgreso = new QGroupBox(QStringLiteral("Progreso de Recarga"), this);
  auto* lProgreso = new QVBoxLayout(gbProgreso);
  pbProgreso = new QProgressBar(gbProgreso);
  pbProgreso->setObjectName(QStringLiteral("pbProgreso"));
  pbProgreso->setTextVisible(false);
  lblMensaje = new QLabel(gbProgreso);
  lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
  lblMensaje->setWordWrap(true);
  lblMensaje->setAlignment(Qt::AlignCenter);
  lblMensaje->setFixedWidth(350);
  lblMensaje->hide();
  lProgreso->addWidget(pbProgreso);
  lProgreso->addWidget(lblMensaje, 0, Qt::AlignHCenter);
  raiz->addWidget(gbProgreso);

  auto* botones = new QHBoxLayout;
  btnAplicar = new QPushButton(QStringLiteral("Aplicar-F1"), this);
  btnAplicar->setObjectName(QStringLiteral("btnAplicar"));
  // Without this, Enter would press whichever button has the focus; with it off here and on
  // Cancelar, Enter stays with Aceptar.
  btnAplicar->setAutoDefault(false);
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnCancelar->setAutoDefault(false);
  botones->addWidget(btnAplicar);
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);
  raiz->addLayout(botones);

  // The action gives F1 in the whole window and an entry in the context menu. Disabling btnAplicar
  // does not disable it, so btnAplicarClick has to check the state itself.
  auto* aplicar = new QAction(QStringLiteral("Aplicar"), this);
  aplicar->setShortcut(Qt::Key_F1);
  aplicar->setShortcutContext(Qt::WindowShortcut);
  addAction(aplicar);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  // A failure (the database lost, say) is told and leaves the dialog as it was.
  connect(aplicar, &QAction::triggered, this, [this] { rezFunc::ProtegeAccion([this] { btnAplicarClick(); }); });
  connect(btnAplicar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnAplicarClick(); }); });
  connect(btnAceptar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnAceptarClick(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // activated fires when the user chooses, not on setCurrentIndex, so code that changes the index
  // must call cmbTipoSelect afterwards.
  connect(cmbTipo, &QComboBox::activated, this, [this](int) { rezFunc::ProtegeAccion([this] { cmbTipoSelect(); }); });

  LeeConfiguracion();
  gbDinero->hide();
  gbComision->hide();
  lblReferencia->hide();
  txtReferencia->hide();
  lstPagos->hide();
  gbProgreso->hide();
}

TfrmTaecelPago::~TfrmTaecelPago() {
  // The thread writes this dialog's outcome record at its end.
  if (FHilo) FHilo->wait();
}

void TfrmTaecelPago::LeeConfiguracion() {
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  ui::RestauraPosicion(this, ini, QStringLiteral("Pago"));
  // These two go into rezConsts variables, so they change for all code that uses them and not just
  // for this dialog.
  rezConsts::sPuertoCajon = ini.ReadString(QStringLiteral("Config"), QStringLiteral("PuertoCajon"), QString());
  rezConsts::iIndexPrinterConection = ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("IndexPrinterConection"), 0);
  // The drawer is enabled by an exact "S"; a missing entry counts as "N".
  EnableCajon = ini.ReadString(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("N")) ==
                QLatin1String("S");
  // Upper limit for one payment, checked in ValidaPago; 10000000 when the entry is missing.
  CantidadMaxima = ini.ReadFloat(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), 10000000);
}

void TfrmTaecelPago::SetCancelable(bool Value) {
  if (Value == FCancelable) return;
  FCancelable = Value;
  // The window's own close button is refused by closeEvent while the dialog may not close:
  // changing the window flags of a shown dialog would hide it and end its modal loop.
  btnCancelar->setEnabled(Value);
}

void TfrmTaecelPago::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A show event can come again, for instance when a minimised window is restored; a second
  // FormShow would reset the amount and kind in the middle of a payment.
  if (FMostrado) return;
  FMostrado = true;
  rezFunc::ProtegeAccion([this] { FormShow(); });
}

// FTipos and cmbTipo are filled in step, so index i of the combo is item i of FTipos;
// cmbTipoSelect and FormShow depend on that. A kind is offered when its aplica contains sTipoOper
// anywhere: with "R", a kind marked "VR" is listed.
void TfrmTaecelPago::CargaTiposPago() {
  FTipos.Clear();
  cmbTipo->clear();
  db::TSql sql(dm::dmDatos->sqlBase,
               QStringLiteral("SELECT t.* FROM tipopago t WHERE t.aplica LIKE :aplica ORDER BY t.nombre"));
  sql.p("aplica", QStringLiteral("%") + sTipoOper + QStringLiteral("%"));
  for (db::TZQuery& q = sql.Abre(); !q.Eof(); q.Next()) {
    TPagoItem* t = FTipos.Add();
    t->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    t->Nombre = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
    // Flags and modes are trimmed because later code compares them with exact texts such as "S" or
    // "TARJETA".
    t->AbrirCajon = q.FieldByName(QStringLiteral("abrircajon")).AsString().trimmed() == QLatin1String("S");
    t->Referencia = q.FieldByName(QStringLiteral("referencia")).AsString().trimmed();
    t->Modo = q.FieldByName(QStringLiteral("modo")).AsString().trimmed();
    t->Enganche = q.FieldByName(QStringLiteral("enganche")).AsCurrency();
    t->MontoMinimo = q.FieldByName(QStringLiteral("montominimo")).AsCurrency();
    t->Pagos = q.FieldByName(QStringLiteral("pagos")).AsInteger();
    t->Plazo = q.FieldByName(QStringLiteral("plazo")).AsInteger();
    t->TipoPlazo = q.FieldByName(QStringLiteral("tipoplazo")).AsInteger();
    t->IntMoratorio = q.FieldByName(QStringLiteral("intmoratorio")).AsCurrency();
    t->TipoInteres = q.FieldByName(QStringLiteral("tipointeres")).AsString().trimmed();
    cmbTipo->addItem(t->Nombre);
  }
}

// Prepares the first payment: loads the kinds, picks the default one from the config table, fills
// in the amounts and lets cmbTipoSelect arrange the panels. A kind preset through FHayTipoPago is
// applied last, so it wins over the default.
void TfrmTaecelPago::FormShow() {
  CargaTiposPago();
  const int pagodef = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT pagodef FROM config")).Escalar().toInt();
  // The first kind is the fallback when pagodef is not among those offered; cmbTipoSelect then
  // makes it the focused one.
  if (cmbTipo->count() > 0) cmbTipo->setCurrentIndex(0);
  for (int i = 0; i < FTipos.Count(); ++i)
    if (FTipos.Items(i)->Clave == pagodef) {
      cmbTipo->setCurrentIndex(i);
      FTipos.FocusedItem = FTipos.Items(i);
      break;
    }
  txtTotal->setText(Importe(rTotal));
  // The amount must be in place before cmbTipoSelect, which works out a card's commission from it.
  txtImporte->SetValor(rTotal);
  txtReferencia->clear();
  lstPagos->hide();
  cmbTipoSelect();
  if (FHayTipoPago) SeleccionaTipoPago();
  txtImporte->setFocus();
  txtImporte->selectAll();
}

void TfrmTaecelPago::SeleccionaTipoPago() {
  if (cmbTipo->count() > 0) cmbTipo->setCurrentIndex(0);
  for (int i = 0; i < FTipos.Count(); ++i)
    if (FTipos.Items(i)->Clave == FTipoPago) {
      cmbTipo->setCurrentIndex(i);
      FTipos.FocusedItem = FTipos.Items(i);
      cmbTipoSelect();
      return;
    }
}

// The table holds a percentage: 3.5 on a Base of 200.00 gives 7.00. A kind without a row costs
// nothing. The result is not rounded; callers pass it through RedondeaComision.
Currency TfrmTaecelPago::ComisionDeTipo(int Clave, Currency Base) {
  const QVariant pct = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT Comision FROM ComisionTipoPago WHERE TipoPago = :t"))
                           .p("t", Clave)
                           .Escalar();
  if (!pct.isValid()) return Currency();
  return Base * pct.value<Currency>() / Currency(100);
}

void TfrmTaecelPago::MuestraComision() {
  lblComision->setText(QStringLiteral("$") + Importe(FComisionTotal));
}

// Makes the chosen kind the focused one, which ValidaPago and btnAceptarClick then work with, and
// shows the panels it needs. An index outside FTipos, as with an empty list, changes nothing.
void TfrmTaecelPago::cmbTipoSelect() {
  const int i = cmbTipo->currentIndex();
  if (i < 0 || i >= FTipos.Count()) return;
  TPagoItem* tipo = FTipos.Items(i);
  FTipos.FocusedItem = tipo;
  // ValidaPago asks for a reference whenever this field is visible, so its visibility is also the
  // rule that makes it required.
  const bool referencia = tipo->Referencia == QLatin1String("S");
  lblReferencia->setVisible(referencia);
  txtReferencia->setVisible(referencia);
  txtReferencia->setEnabled(referencia);
  if (tipo->Modo == QLatin1String("MONEDERO ELECTRONICO")) {
    gbComision->hide();
    gbDinero->setTitle(QStringLiteral("Monedero Electrónico"));
    gbDinero->show();
  } else if (tipo->Modo == QLatin1String("TARJETA")) {
    gbDinero->hide();
    gbComision->show();
    tipo->Comision = ComisionDeTipo(tipo->Clave, txtImporte->Valor());
    // What the lines already carry plus this payment's share.
    Currency total;
    for (int n = 0; n < PagosManager.Count(); ++n) total += PagosManager.Items(n)->Comision;
    // A preview only: with lines carrying 5.00 and a rounded 7.00 for this payment it shows 12.00.
    // No line is changed, and btnAceptarClick adds the total up again from the lines.
    FComisionTotal = total + RedondeaComision(tipo->Comision);
    MuestraComision();
  } else {
    gbDinero->hide();
    gbComision->hide();
    txtImporte->setEnabled(true);
  }
  AjustaTamano();
  txtImporte->selectAll();
  txtImporte->setFocus();
}

// The list of lines needs the wider window. The height follows sizeHint, so the dialog shrinks
// again when a group is hidden.
void TfrmTaecelPago::AjustaTamano() {
  resize(lstPagos->isVisible() ? 640 : 394, sizeHint().height());
}

// True means that the line may be added, not that the total is covered. When the amount is enough,
// the excess becomes rCambio and the box is cut down to the total: 200.00 against 150.00 leaves
// 50.00 of change and 150.00 in the box. When it falls short, the user decides whether to go on
// with a partial payment.
bool TfrmTaecelPago::ValidaImporte() {
  const Currency pagado = txtImporte->Valor().roundTo(2);
  const Currency total = rTotal.roundTo(2);
  if (pagado >= total) {
    // A credit note gives no change, so its excess is dropped here.
    rCambio = FTipos.FocusedItem && FTipos.FocusedItem->Nombre == QLatin1String("NOTA DE CREDITO") ? Currency()
                                                                                                    : pagado - total;
    txtImporte->SetValor(total);
    return true;
  }
  const int r = ui::MessageBox(
      QStringLiteral("El importe no es suficiente para cubrir el precio total\r¿Deseas agregar otro tipo de pago?"),
      QStringLiteral("Pago"), ui::MB_OKCANCEL | ui::MB_ICONQUESTION);
  // Accepting a partial payment brings up the list, since more than one line is now expected.
  if (r == ui::IDOK) {
    lstPagos->show();
    AjustaTamano();
    cmbTipo->setFocus();
    return true;
  }
  txtImporte->setFocus();
  return false;
}

// Needs a focused kind, which btnAceptarClick has checked. The first rule broken shows its box,
// moves the focus and ends the check. ValidaImporte comes last because it changes rCambio and the
// amount box and may ask a question, which must not happen for a payment that is refused anyway.
bool TfrmTaecelPago::ValidaPago() {
  const TPagoItem* tipo = FTipos.FocusedItem;
  const Currency pagado = txtImporte->Valor();
  auto falla = [](const QString& texto, QWidget* foco) {
    ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    if (foco) foco->setFocus();
    return false;
  };
  if (tipo->Modo == QLatin1String("CREDITO") && tipo->MontoMinimo > pagado)
    return falla(QStringLiteral("Para este tipo de pago el importe mínimo es de: ") + ui::CurrencyString() +
                     Importe(tipo->MontoMinimo),
                 txtImporte);
  // The limit is read from the configuration as a floating-point number, so the amount is
  // converted for this comparison.
  if (pagado.toDouble() > CantidadMaxima)
    return falla(QStringLiteral("La cantidad del importe no puede ser mayor que la Cantidad Máxima Permitida."),
                 txtImporte->isEnabled() ? static_cast<QWidget*>(txtImporte) : btnAceptar);
  if (txtReferencia->isVisible() && txtReferencia->text().isEmpty())
    return falla(QStringLiteral("Introduce los cuatro ultimos dígitos de la cuenta o tarjeta."), txtReferencia);
  if (tipo->Modo == QLatin1String("CREDITO") && pagado > rTotal)
    return falla(QStringLiteral("Con este tipo de pago el importe pagado no puede ser mayor que el total."), txtImporte);
  if (tipo->Modo == QLatin1String("CREDITO")) {
    // The down payment is a percentage of the credit amount and must already be in the list under
    // other modes. Credit of 500.00 with Enganche 20 needs 100.00, so lines adding up to 80.00 are
    // refused; the other payments therefore go in before the credit.
    const Currency enganche = pagado * tipo->Enganche / Currency(100);
    Currency otros;
    for (int i = 0; i < PagosManager.Count(); ++i)
      if (PagosManager.Items(i)->Modo != QLatin1String("CREDITO")) otros += PagosManager.Items(i)->Importe;
    if (enganche > otros)
      return falla(QStringLiteral("Para este tipo de pago el enganche debe ser de al menos. Pague al menos: ") +
                       ui::CurrencyString() + Importe(enganche) + QStringLiteral(" con otro tipo de pago."),
                   txtImporte);
  }
  // Text that is not an amount counts as zero, so with an empty balance box both of these modes
  // refuse any payment above zero.
  const Currency saldo = Currency::parse(txtSaldo->text()).value_or(Currency());
  if (tipo->Modo == QLatin1String("MONEDERO ELECTRONICO") && saldo < pagado)
    return falla(QStringLiteral("No cuenta con el Dinero Electrónico suficiente para pagar el importe seleccionado."),
                 cmbTipo);
  if (tipo->Modo == QLatin1String("SALDO A FAVOR") && saldo < pagado)
    return falla(QStringLiteral("No cuenta con el Saldo a Favor suficiente para pagar el importe seleccionado."), cmbTipo);
  // Change is cash out of the drawer: only cash gives it (the kind named "NOTA DE CREDITO"
  // gives none), since the cut counts a top-up's cash line net of its change. A card, vouchers
  // or a kind of any other mode never pays above the total, or its excess would be handed out
  // in cash from a drawer it never entered, with no figure of the cut counting it. Compared to
  // the cent, as the change is worked out.
  const bool daCambio = tipo->Modo == QLatin1String("CONTADO") || tipo->Nombre == QLatin1String("NOTA DE CREDITO");
  if (!daCambio && pagado.roundTo(2) > rTotal.roundTo(2))
    return falla(QStringLiteral("Con este tipo de pago el importe pagado no puede ser mayor que el total."), txtImporte);
  return ValidaImporte();
}

// Adds one payment line from the chosen kind and amount. When nothing remains to be paid it closes
// the dialog as accepted; otherwise it sets the fields up for the next payment.
void TfrmTaecelPago::btnAceptarClick() {
  if (FCorriendo) return;
  if (!FTipos.FocusedItem) {
    ui::MessageBox(kSinTipos, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  btnAceptar->setFocus();
  // Besides checking, this cuts an amount above the total down to it, and the subtraction further
  // down relies on that.
  if (!ValidaPago()) return;
  const TPagoItem* tipo = FTipos.FocusedItem;
  // What may fail is read before the line is added: a failure adds nothing.
  const Currency importe = std::min(txtImporte->Valor(), rTotal);
  // The line carries its commission as it is charged, rounded: the list shows what the total
  // shown and stored adds up.
  const Currency comision = RedondeaComision(ComisionDeTipo(tipo->Clave, importe));
  TPagoItem* linea = PagosManager.Add();
  linea->Clave = tipo->Clave;
  linea->AbrirCajon = tipo->AbrirCajon;
  linea->Modo = tipo->Modo;
  linea->Importe = importe;
  linea->Referencia = txtReferencia->text();
  linea->Comision = comision;
  // The name is copied into the line, so the list can show it without going back to FTipos.
  linea->Nombre = cmbTipo->currentText();
  // The commission charged is that of every line.
  FComisionTotal = Currency();
  for (int i = 0; i < PagosManager.Count(); ++i) FComisionTotal += PagosManager.Items(i)->Comision;
  MuestraComision();
  // Must come before ActualizaLista, which selects the row of the focused line.
  PagosManager.FocusedItem = linea;
  ActualizaLista();

  // Total 150.00 with 200.00 handed over was cut to 150.00 and leaves zero; a payment of 100.00
  // leaves 50.00, which becomes the amount proposed for the next line.
  rTotal = rTotal - txtImporte->Valor();
  txtImporte->SetValor(rTotal);
  txtTotal->setText(Importe(rTotal));
  if (rTotal <= Currency()) {
    // The line is already stored, so a drawer that fails is kept from stopping the close that
    // follows.
    if (linea->AbrirCajon && EnableCajon) rezFunc::ProtegeAccion([] { rezFunc::AbreCajonDinero(); });
    lstPagos->hide();
    done(QDialog::Accepted);
    return;
  }
  // Something is still owed, so the default kind is proposed again for the rest. It is looked up
  // by its trimmed name, as the combo holds it; if it is not offered here, the current choice
  // stays.
  const int pagodef = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT pagodef FROM config")).Escalar().toInt();
  const QVariant nombre =
      db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT nombre FROM tipopago WHERE clave = :c")).p("c", pagodef).Escalar();
  if (nombre.isValid()) {
    const int i = cmbTipo->findText(nombre.toString().trimmed());
    if (i >= 0) cmbTipo->setCurrentIndex(i);
  }
  // Called after the amount was set to the remainder, so a card's commission preview is worked out
  // on what is left.
  cmbTipoSelect();
  txtImporte->setFocus();
  txtImporte->selectAll();
  txtReferencia->clear();
}

// Rewrites all rows from PagosManager and numbers the Tags again, so that row and Tag agree for
// the handler that follows the selection. The table owns the items given to it and deletes those
// they replace.
void TfrmTaecelPago::ActualizaLista() {
  lstPagos->setRowCount(PagosManager.Count());
  for (int i = 0; i < PagosManager.Count(); ++i) {
    TPagoItem* l = PagosManager.Items(i);
    l->Tag = i;
    lstPagos->setItem(i, 0, new QTableWidgetItem(l->Nombre));
    lstPagos->setItem(i, 1, new QTableWidgetItem(Importe(l->Importe)));
    lstPagos->setItem(i, 2, new QTableWidgetItem(Importe(l->Comision)));
    if (l == PagosManager.FocusedItem) lstPagos->setCurrentCell(i, 0);
  }
}

// Starts a request unless one is running or an earlier one has ended without staying pending. A
// top-up that was made or refused is therefore not sent again from this dialog; only a pending one
// can be asked about again.
void TfrmTaecelPago::btnAplicarClick() {
  if (FCorriendo || (FIniciada && !FPendiente)) return;
  // Without a payment kind that can pay here the top-up could not be paid, and once made the
  // dialog may not close unpaid: nothing is sent. Electronic money and a balance in favour
  // belong to a customer, and this dialog has none (their balance here is 0).
  bool puedePagar = false;
  for (int i = 0; i < FTipos.Count(); ++i) {
    const QString& modo = FTipos.Items(i)->Modo;
    if (modo != QLatin1String("MONEDERO ELECTRONICO") && modo != QLatin1String("SALDO A FAVOR")) puedePagar = true;
  }
  if (!puedePagar) {
    ui::MessageBox(kSinTipos, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // A pending transaction goes on with the manager that FinRecarga saved; otherwise the thread is
  // given the product, amount and customer data for a new one.
  Request::TRequestThread* hilo = FPendiente
                                      ? new Request::TRequestThread(TaecelRequestManager, &ResultRequest)
                                      : new Request::TRequestThread(Producto, RequireMonto, &ResultRequest, BolsaId,
                                                                    Usuario, Referencia, Monto);
  // The output record and the finish handler must be in place before start. The queued connection
  // makes FinRecarga run in the dialog's own thread instead of the worker's.
  hilo->SetSalida(&FSalida);
  FHilo = hilo;
  connect(hilo, &QThread::finished, this, &TfrmTaecelPago::FinRecarga, Qt::QueuedConnection);
  FIniciada = true;
  FCorriendo = true;
  // A range of 0 to 0 shows a moving bar with no percentage, as the duration is not known.
  pbProgreso->setRange(0, 0);
  pbProgreso->show();
  lblMensaje->hide();
  gbProgreso->show();
  btnAplicar->setEnabled(false);
  // Closing is refused while the thread runs, because it writes into members of this dialog.
  SetCancelable(false);
  AjustaTamano();
  hilo->start();
}

// Runs once the worker has finished, so ResultRequest and FSalida are no longer being written. It
// tells the notices, prints the ticket, keeps the transaction for a later check, copies the
// outcome to the dialog's state and sets the button accordingly.
void TfrmTaecelPago::FinRecarga() {
  FCorriendo = false;
  SetCancelable(true);
  // The worker leaves its notices in a list because message boxes may be shown only from the main
  // thread.
  for (const Request::TAviso& a : FSalida.Avisos)
    ui::MessageBox(a.Texto, a.Caption.isEmpty() ? ui::ApplicationTitle() : a.Caption, a.Flags);
  if (!FSalida.ErrorEscapado.isEmpty())
    ui::MessageBox(FSalida.ErrorEscapado, ui::ApplicationTitle(), ui::MB_OK | ui::MB_ICONERROR);
  // Printing is guarded on its own: the top-up is already made, and a printer failure must not
  // keep its outcome from being recorded below.
  if (ResultRequest.Success && ImprimeTicket()) rezFunc::ProtegeAccion([this] { ImprimeTicket()(FSalida.transID); });
  // Keeps the transaction so that the next Verificar can pass it to a new thread.
  TaecelRequestManager.Assign(FSalida);
  pbProgreso->setRange(0, 1);
  pbProgreso->hide();
  // Taken from the latest result, so a check that settles the transaction also clears the pending
  // state.
  FPendiente = ResultRequest.Pendiente;
  ClaveRecarga = ResultRequest.ClaveRecarga;
  Success = ResultRequest.Success;
  if (!ResultRequest.Mensaje.isEmpty()) {
    lblMensaje->setText(ResultRequest.Mensaje);
    lblMensaje->show();
  }
  if (FPendiente) {
    // The same transaction is asked for again; a new one could charge twice.
    btnAplicar->setText(QStringLiteral("Verificar"));
    btnAplicar->setEnabled(true);
  } else {
    // The button stays disabled here, since the request is settled; the test at the top of
    // btnAplicarClick does the same for F1.
    btnAplicar->setText(QStringLiteral("Aplicar-F1"));
  }
  // With automatic closing on, the payment is accepted as the fields stand. ValidaPago still
  // applies, so the dialog stays open if something is missing.
  if (Success && rezConsts::bIsAutoClose) rezFunc::ProtegeAccion([this] { btnAceptarClick(); });
  // Comes after the automatic accept, which may have worked out the commission again.
  ResultRequest.Comision = FComisionTotal;
}

// True while a top-up that was made, or may still be made, has money owed on it. A refused top-up
// owes nothing, so the dialog can then be closed unpaid.
bool TfrmTaecelPago::PorPagar() const { return (Success || FPendiente) && rTotal > Currency(); }

// More than a test: it shows a box when a payment is still due. While the thread runs it refuses
// without a word.
bool TfrmTaecelPago::PuedeCerrar() {
  if (FCorriendo) return false;
  if (PorPagar()) {
    // A pending top-up may still be made by the service: its payment is taken and stored
    // with its pending row, never left for a second request to take again.
    ui::MessageBox(Success ? QStringLiteral("La recarga ya se realizó: registre el pago completo con Aceptar.")
                           : QStringLiteral("La recarga quedó pendiente de confirmar: registre el pago completo con "
                                            "Aceptar."),
                   QStringLiteral("Pago"), ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  return true;
}

// Cancelar and Escape reach this through reject, so the check here covers both. Accepted skips it,
// because btnAceptarClick asks for it only once rTotal has come down to zero.
void TfrmTaecelPago::done(int r) {
  if (r != QDialog::Accepted && !PuedeCerrar()) return;
  ResultRequest.Comision = FComisionTotal;
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), QStringLiteral("Pago"));
  QDialog::done(r);
}

// Ignoring the event keeps the window open. PuedeCerrar is called for its message only, as the
// condition above has already settled its answer.
void TfrmTaecelPago::closeEvent(QCloseEvent* e) {
  if (FCorriendo || PorPagar()) {
    e->ignore();
    PuedeCerrar();
    return;
  }
  QDialog::closeEvent(e);
}

} // namespace TaecelApi::Pago
