/*
 * Shows the offered release beside the installed version and returns the user's choice as the
 * dialog result. SetWebUpdate must run before the dialog is shown, since the labels are filled
 * there and not on showing. The component it receives is kept for the Info button, which opens the
 * notes in a second modal dialog.
 */
#include "online/cloud/Updates.h"

#include "core/rezConsts.h"
#include "online/cloud/UpdateInformation.h"
#include "online/cloud/mxWebUpdate.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Updates {

TfrmUpdates::TfrmUpdates(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmUpdates"));
  setWindowTitle(QStringLiteral("Actualización de Tolvar PDV"));
  // Replaces the whole set of window flags instead of adding to it, so the buttons wanted in the
  // title bar have to be listed.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("Verdana")));
  auto* raiz = new QVBoxLayout(this);
  auto* grupo = new QGroupBox(QStringLiteral("Información de la actualización:"), this);
  auto* campos = new QFormLayout;
  // Builds each value label the same way. The text can be selected with the mouse, so a version or
  // address can be copied.
  const auto valor = [this](const char* nombre) {
    auto* l = new QLabel(this);
    l->setObjectName(QLatin1String(nombre));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The values come from the update service: shown as text, whatever markup they hold.
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  lbl_ProductName = valor("lbl_ProductName");
  lbl_Author = valor("lbl_Author");
  lbl_Email = valor("lbl_Email");
  lbl_YourVersion = valor("lbl_YourVersion");
  lbl_WebVersion = valor("lbl_WebVersion");
  campos->addRow(QStringLiteral("Nombre del producto:"), lbl_ProductName);
  campos->addRow(QStringLiteral("Autor:"), lbl_Author);
  campos->addRow(QStringLiteral("e-mail:"), lbl_Email);
  campos->addRow(QStringLiteral("Version actual:"), lbl_YourVersion);
  campos->addRow(QStringLiteral("Versión en la web:"), lbl_WebVersion);
  auto* linea = new QFrame(grupo);
  linea->setFrameShape(QFrame::HLine);
  // Giving grupo as parent installs this layout on the group box; adding campos to it then moves
  // the labels, made with the dialog as parent, into the box.
  auto* dentro = new QVBoxLayout(grupo);
  dentro->addLayout(campos);
  dentro->addWidget(linea);
  btnInfo = new QPushButton(QStringLiteral("Info"), grupo);
  btnInfo->setObjectName(QStringLiteral("btnInfo"));
  // Without this the button would become the default when it gets the focus, and Enter would open
  // the notes rather than accept.
  btnInfo->setAutoDefault(false);
  dentro->addWidget(btnInfo, 0, Qt::AlignRight);
  raiz->addWidget(grupo);
  auto* abajo = new QHBoxLayout;
  abajo->addStretch();
  btnAceptar = new QPushButton(QStringLiteral("Actualizar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnCancelar->setAutoDefault(false);
  abajo->addWidget(btnAceptar);
  abajo->addWidget(btnCancelar);
  raiz->addLayout(abajo);
  connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnInfo, &QPushButton::clicked, this, &TfrmUpdates::btnInfoClick);
  // Sets a lower bound on the opening size, so that larger fonts still fit: a hint of 400 x 200
  // opens at 400 x 225.
  resize(qMax(353, sizeHint().width()), qMax(225, sizeHint().height()));
}

// The dialog does not own the component, which must outlive its use here. Null is kept as well,
// but leaves the labels with their earlier text.
void TfrmUpdates::SetWebUpdate(mxWebUpdate::TmxWebUpdate* Value) {
  FWebUpdate = Value;
  if (!Value)
    return;
  lbl_ProductName->setText(Value->ProductName());
  lbl_Author->setText(Value->Author());
  lbl_Email->setText(Value->EMail());
  lbl_YourVersion->setText(Value->ProductInfo.Version);
  lbl_WebVersion->setText(Value->ProductVersion());
}

// Asks the component for the notes at each click; without a component the memo is empty. The
// dialog lives on the stack and is gone when ExecModal returns.
void TfrmUpdates::btnInfoClick() {
  UpdateInformation::TfrmUpdateInformation info(this);
  info.SetInformation(FWebUpdate ? FWebUpdate->ProductWhatsNew() : QString());
  ui::ExecModal(info);
}

void TfrmUpdates::showEvent(QShowEvent* e) {
  ui::RestauraPosicion(this, ini::TIniFile(rezConsts::ArchivoConfiguracion()), QStringLiteral("Updates"));
  QDialog::showEvent(e);
}

// Saved for both answers, and while the window is still showing, because the base call hides it.
void TfrmUpdates::done(int r) {
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), QStringLiteral("Updates"));
  QDialog::done(r);
}

} // namespace Updates
