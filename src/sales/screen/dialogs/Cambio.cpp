/*
 * Shows the change due and, when there is one, the document it belongs to. The caller fills
 * rCambio and the document fields after construction; the amount reaches its box only when the
 * window is first shown. SaveConfig holds the position the window started from, and closing
 * compares against it to write only what moved.
 */
#include "sales/screen/dialogs/Cambio.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/EditImporte.h"
#include "platform/ui/Posicion.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace Cambio {

namespace {

const QString kSeccion = QStringLiteral("Cambio");

// Tells a missing or unreadable number from a real 0: "0" gives 0, while an absent key or "abc"
// gives no value.
std::optional<int> LeeEntero(const ini::TIniFile& f, const QString& clave)
{
  bool ok = false;
  const int v = f.ReadString(kSeccion, clave, QString()).trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

} // namespace

TfrmCambio::TfrmCambio(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmCambio"));
  setWindowTitle(QStringLiteral("Cambio"));
  setModal(true);

  lblComprobante = new QLabel(QStringLiteral("Comprobante:"), this);
  lblComprobante->setObjectName(QStringLiteral("lblComprobante"));
  txtComprobante = new QLineEdit(this);
  txtComprobante->setObjectName(QStringLiteral("txtComprobante"));
  txtComprobante->setReadOnly(true);
  txtComprobante->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Keeps the keyboard focus off the read-only boxes, so it rests on the button.
  txtComprobante->setFocusPolicy(Qt::NoFocus);
  txtCambio = new ui::TEditImporte(2, this);
  txtCambio->setObjectName(QStringLiteral("txtCambio"));
  txtCambio->setReadOnly(true);
  txtCambio->setFocusPolicy(Qt::NoFocus);
  QFont grande = txtCambio->font();
  grande.setPointSize(grande.pointSize() * 2);
  grande.setBold(true);
  txtCambio->setFont(grande);
  txtCambio->setMinimumWidth(200);
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);

  auto* rejilla = new QGridLayout;
  rejilla->addWidget(lblComprobante, 0, 0);
  rejilla->addWidget(txtComprobante, 0, 1);
  rejilla->addWidget(new QLabel(QStringLiteral("Cambio:"), this), 1, 0);
  rejilla->addWidget(txtCambio, 1, 1);
  rejilla->setColumnStretch(1, 1);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rejilla);
  layout->addLayout(botones);
  connect(btnAceptar, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  SaveConfig.Posy = LeeEntero(f, QStringLiteral("Posy"));
  SaveConfig.Posx = LeeEntero(f, QStringLiteral("Posx"));
  // The position counts only as a pair. With Posx stored but no Posy, both are dropped and
  // FormShow takes the place the system gave.
  if (SaveConfig.Posx && SaveConfig.Posy) ui::MueveAPosicionGuardada(this, *SaveConfig.Posx, *SaveConfig.Posy);
  else SaveConfig = TSaveConfig();
  // FVisibility starts false, so this call is not cut short by the equality test in SetVisibility.
  SetVisibility(true);
}

TfrmCambio::~TfrmCambio() = default;

void TfrmCambio::SetVisibility(bool Value)
{
  if (Value == FVisibility) return;
  FVisibility = Value;
  lblComprobante->setVisible(Value);
  txtComprobante->setVisible(Value);
}

// Spontaneous show events come from the window system, for instance when a minimized window is
// restored; skipping them keeps FormShow from running again.
void TfrmCambio::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmCambio::FormShow()
{
  // Done on show and not in the constructor, because the caller sets rCambio in between.
  txtCambio->SetValor(rCambio);
  // Without a stored position the window opens where the system places it; that place
  // counts as unmoved.
  if (!SaveConfig.Posx || !SaveConfig.Posy) {
    SaveConfig.Posx = x();
    SaveConfig.Posy = y();
  }
  btnAceptar->setFocus();
}

// The position is saved before the base class hides the window, and only if it is on screen; a
// dialog closed without being shown writes nothing.
void TfrmCambio::done(int result)
{
  if (isVisible()) FormClose();
  QDialog::done(result);
}

// Each coordinate is written only if it differs from the starting one. Opened at 200, 150 and
// closed at 200, 180, it writes Posy alone. A window without a stored position that was not moved
// writes nothing, so the system goes on placing it.
void TfrmCambio::FormClose()
{
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    if (!SaveConfig.Posy || *SaveConfig.Posy != y()) f.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
    if (!SaveConfig.Posx || *SaveConfig.Posx != x()) f.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
  } catch (const ini::EIniFileException&) {
    // A config.ini that cannot be written must not keep the window open.
  }
}

} // namespace Cambio
