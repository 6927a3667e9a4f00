/*
 * Runs the invoice-keys dialog from its proposals to the accepted keys. The constructor reads
 * currency and rate, SetCliente the use of CFDI, and FormShow picks the payment form, so the
 * payments must be in FclsFactura before the dialog shows. The pickers change only the edit boxes;
 * btnAceptarClick checks them and copies them into FclsFactura. Both endings pass through done,
 * which saves the window position.
 */
#include "catalogue/sat/Factura.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "catalogue/sat/FormaPagoBusqueda.h"
#include "catalogue/sat/MonedaBusqueda.h"
#include "catalogue/sat/UsoCfdiBusqueda.h"
#include "core/dm.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

using rezFunc::Recorta;

namespace Sat::Factura {

using PagoTypes::TPagoItem;

namespace {

// The constructor reads the position from this section and FormClose writes it there, so both must
// use the same name.
const QString kSeccion = QStringLiteral("SatFactura");

} // namespace

TfrmPagoSat::TfrmPagoSat(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmPagoSat"));
  setWindowTitle(QStringLiteral("Factura CFDI"));
  setModal(true);
  resize(560, 200);

  auto campo = [this](const QString& nombre, bool soloLectura) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nombre);
    e->setReadOnly(soloLectura);
    return e;
  };
  auto puntos = [this](const QString& nombre) {
    auto* b = new QPushButton(QStringLiteral("..."), this);
    b->setObjectName(nombre);
    // A QDialog makes its buttons auto-default, and one with the focus would then take Enter.
    // Switched off, Enter stays with "Aceptar".
    b->setAutoDefault(false);
    b->setFixedWidth(32);
    return b;
  };
  txtUsoCFDI = campo(QStringLiteral("txtUsoCFDI"), true);
  btnUsoCFDI = puntos(QStringLiteral("btnUsoCFDI"));
  txtClaveUsoCFDI = campo(QStringLiteral("txtClaveUsoCFDI"), true);
  txtFormaPago = campo(QStringLiteral("txtFormaPago"), true);
  btnFormaPago = puntos(QStringLiteral("btnFormaPago"));
  txtClaveFormaPago = campo(QStringLiteral("txtClaveFormaPago"), true);
  txtMoneda = campo(QStringLiteral("txtMoneda"), true);
  btnMoneda = puntos(QStringLiteral("btnMoneda"));
  txtClaveMoneda = campo(QStringLiteral("txtClaveMoneda"), true);
  txtTipoCambio = campo(QStringLiteral("txtTipoCambio"), false);
  for (QLineEdit* clave : {txtClaveUsoCFDI, txtClaveFormaPago, txtClaveMoneda}) clave->setMaximumWidth(70);
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);

  auto* rejilla = new QGridLayout;
  // Lays out one row as label, name, button and key. A null button or key leaves its cell empty,
  // as in the exchange-rate row.
  auto renglon = [&](int r, const QString& etiqueta, QLineEdit* nombre, QPushButton* boton, QLineEdit* clave) {
    auto* l = new QLabel(etiqueta, this);
    l->setBuddy(nombre);
    rejilla->addWidget(l, r, 0);
    rejilla->addWidget(nombre, r, 1);
    if (boton) rejilla->addWidget(boton, r, 2);
    if (clave) rejilla->addWidget(clave, r, 3);
  };
  renglon(0, QStringLiteral("Uso de CFDI:"), txtUsoCFDI, btnUsoCFDI, txtClaveUsoCFDI);
  renglon(1, QStringLiteral("Forma de Pago:"), txtFormaPago, btnFormaPago, txtClaveFormaPago);
  renglon(2, QStringLiteral("Moneda:"), txtMoneda, btnMoneda, txtClaveMoneda);
  renglon(3, QStringLiteral("Tipo cambio:"), txtTipoCambio, nullptr, nullptr);
  rejilla->setColumnStretch(1, 1);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rejilla);
  layout->addStretch();
  layout->addLayout(botones);

  connect(btnUsoCFDI, &QPushButton::clicked, this, [this] { txtUsoCFDISubEditButton0Click(); });
  connect(btnFormaPago, &QPushButton::clicked, this, [this] { txtFormaPagoSubEditButton0Click(); });
  connect(btnMoneda, &QPushButton::clicked, this, [this] { txtMonedaSubEditButton0Click(); });
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });

  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::MueveAPosicionGuardada(this, f.ReadInteger(kSeccion, QStringLiteral("Posx"), 100), f.ReadInteger(kSeccion, QStringLiteral("Posy"), 100));
  // These three come from the general [Config] section, not from the dialog's own, and nothing
  // here writes them back: a currency picked for one sale is not the proposal for the next.
  txtMoneda->setText(f.ReadString(QStringLiteral("Config"), QStringLiteral("Moneda"), QStringLiteral("Peso Mexicano")));
  txtClaveMoneda->setText(f.ReadString(QStringLiteral("Config"), QStringLiteral("ClaveMoneda"), QStringLiteral("MXN")));
  txtTipoCambio->setText(f.ReadString(QStringLiteral("Config"), QStringLiteral("TipoCambio"), QStringLiteral("1.00")));
}

TfrmPagoSat::~TfrmPagoSat() = default;

void TfrmPagoSat::SetCliente(int32_t Value)
{
  // FCliente starts at 0, so setting customer 0 on a new dialog runs no query and leaves both
  // boxes empty.
  if (Value == FCliente) return;
  FCliente = Value;
  // Customers live in the main database, so this query runs on the connection of dmDatos and not
  // on the SAT catalogue's.
  db::TZQuery q(&dm::dmDatos->sqlBase);
  try {
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("SELECT UsoCFDI, ClaveUsoCFDI FROM Clientes"));
    q.SQL.Add(QStringLiteral("WHERE Clave = :clave"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(Value);
    q.Open();
    // A customer that is not found clears both boxes, so the keys of the one set before cannot
    // stay on screen.
    const bool hay = !q.Eof();
    txtUsoCFDI->setText(hay ? Recorta(q.FieldByName(QStringLiteral("UsoCFDI")).AsString()) : QString());
    txtClaveUsoCFDI->setText(hay ? Recorta(q.FieldByName(QStringLiteral("ClaveUsoCFDI")).AsString()) : QString());
    q.Close();
  } catch (const db::EZDatabaseError& e) {
    ui::MessageBox(e.Message(), ui::ApplicationTitle(), ui::MB_OK | ui::MB_ICONERROR);
  }
}

void TfrmPagoSat::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. Running FormShow for them would replace a payment form the cashier has already
  // picked.
  if (!event->spontaneous()) FormShow();
}

void TfrmPagoSat::FormShow()
{
  // Takes the key from one payment only. With cash-type amounts 100, 250 and 250 and no credit,
  // the first loop finds nothing; the second takes 100, then the first 250, and keeps it because
  // the last 250 is not greater.
  const auto& pagos = FclsFactura.PagosManager()->List();
  const TPagoItem* elegido = nullptr;
  // A credit payment decides; otherwise the largest amount (the first of equals), never 0.
  for (const auto& pago : pagos)
    if (pago->Modo() == PagoTypes::kModoCredito) {
      // The flag travels to the caller with the invoice data. The credit payment wins whatever its
      // amount, and the search stops at the first one.
      FclsFactura.SetIsPagoCredito(true);
      elegido = pago.get();
      break;
    }
  if (!elegido)
    for (const auto& pago : pagos)
      if (pago->Importe() > money::Currency() && (!elegido || pago->Importe() > elegido->Importe()))
        elegido = pago.get();
  // Without a chosen payment the key is empty, and btnAceptarClick then refuses to close until a
  // form is picked.
  const QString clave = elegido ? elegido->ClaveSat() : QString();
  txtClaveFormaPago->setText(clave);
  // Built only to look up the name, never shown. Its construction also connects the SAT database,
  // which getDescripcion needs, so it has to come before the lookup.
  Sat::FormaPagoBusqueda::TfrmFormaPagoSat catalogo(this);
  txtFormaPago->setText(clave.isEmpty() ? QString() : catalogo.getDescripcion(clave));
}

bool TfrmPagoSat::TipoCambioValido(const QString& texto)
{
  // The whole text must match: "1" and "19.50" pass, while an empty text, ".5", "1,5" and "-1"
  // fail.
  static const QRegularExpression kNumero(QStringLiteral("^\\d+(\\.\\d+)?$"));
  if (!kNumero.match(texto).hasMatch()) return false;
  // A rate of zero (or a negative one, which the pattern already keeps out) would void the
  // invoice's amounts in its currency.
  for (QChar c : texto)
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return true;
  // Reached by "0" or "0.00", which have no digit from 1 to 9; "0.05" already returned true at its
  // 5.
  return false;
}

void TfrmPagoSat::btnAceptarClick()
{
  // The trimmed text is both what is checked and what is stored, so " 19.50 " is kept as "19.50".
  const QString tipoCambio = Recorta(txtTipoCambio->text());
  if (Recorta(txtClaveFormaPago->text()).isEmpty() || Recorta(txtClaveUsoCFDI->text()).isEmpty() ||
      !TipoCambioValido(tipoCambio))
    return;
  // The keys must be stored before done, because the caller copies FclsFactura as soon as the
  // modal call returns OK.
  FclsFactura.SetClaveUsoCFDI(txtClaveUsoCFDI->text());
  FclsFactura.SetClaveFormaPago(txtClaveFormaPago->text());
  FclsFactura.SetClaveMoneda(txtClaveMoneda->text());
  FclsFactura.SetMoneda(txtMoneda->text());
  FclsFactura.SetTipoCambio(tipoCambio);
  done(ui::mrOk);
}

// Name and key are replaced together, since both boxes are read-only and must describe the same
// row. Cancelling the picker keeps the old pair, and the focus goes to "Aceptar" in either case.
void TfrmPagoSat::txtUsoCFDISubEditButton0Click()
{
  Sat::UsoCfdiBusqueda::TfrmUsoCfdiSat dlg(this);
  if (ui::ExecModal(dlg) == ui::mrOk) {
    txtUsoCFDI->setText(dlg.Descripcion());
    txtClaveUsoCFDI->setText(dlg.ID());
  }
  btnAceptar->setFocus();
}

// Replaces the form proposed by FormShow, but only in the boxes; the payments themselves stay as
// they are.
void TfrmPagoSat::txtFormaPagoSubEditButton0Click()
{
  Sat::FormaPagoBusqueda::TfrmFormaPagoSat dlg(this);
  if (ui::ExecModal(dlg) == ui::mrOk) {
    txtFormaPago->setText(dlg.Descripcion());
    txtClaveFormaPago->setText(dlg.ID());
  }
  btnAceptar->setFocus();
}

// The exchange rate does not follow the currency: it keeps its text until the cashier types
// another.
void TfrmPagoSat::txtMonedaSubEditButton0Click()
{
  Sat::MonedaBusqueda::TfrmMonedaSat dlg(this);
  if (ui::ExecModal(dlg) == ui::mrOk) {
    txtMoneda->setText(dlg.Descripcion());
    txtClaveMoneda->setText(dlg.ID());
  }
  btnAceptar->setFocus();
}

void TfrmPagoSat::reject() { done(ui::mrCancel); }

// FormClose must run before QDialog::done, which hides the window and would make the visibility
// test fail. A dialog that was never shown leaves the saved position alone.
void TfrmPagoSat::done(int result)
{
  if (isVisible()) FormClose();
  QDialog::done(result);
}

void TfrmPagoSat::FormClose()
{
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
    f.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the dialog open.
  }
}

} // namespace Sat::Factura
