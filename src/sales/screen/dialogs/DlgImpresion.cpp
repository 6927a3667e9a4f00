/*
 * Puts a yes-or-no question before printing and reopens where it was last left. CargaConfiguracion
 * runs at the end of the constructor and sets FLeft and FTop, the starting position; done compares
 * the final position with them and saves the difference. Every way out passes through done, which
 * reduces the result to mrYes or mrCancel. Pregunta wraps the whole cycle in one call.
 */
#include "sales/screen/dialogs/DlgImpresion.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace DlgImpresion {

namespace {
const QString kSeccion = QStringLiteral("DlgImpresion");
}

TfrmImprimirDlg::TfrmImprimirDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmImprimirDlg"));
  setWindowTitle(QStringLiteral("Impresión"));
  // A fixed dialog border: no resizing.
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  lblCaption = new QLabel(QStringLiteral("Desea imprimir el Ticket de venta?"), this);
  lblCaption->setObjectName(QStringLiteral("lblCaption"));
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  btnAceptar->setAutoDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  // Without auto-default, Enter still answers "Aceptar" even when the focus is on this button.
  btnCancelar->setAutoDefault(false);
  auto* l = new QVBoxLayout(this);
  l->addWidget(lblCaption);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);
  l->addLayout(botones);
  // The window follows the size its contents ask for, so a longer question set through SetCaption
  // widens it by itself.
  l->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnAceptar, &QPushButton::clicked, this, [this] { done(ui::mrYes); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
  btnAceptar->setFocus();
  CargaConfiguracion();
}

TfrmImprimirDlg::~TfrmImprimirDlg() = default;

void TfrmImprimirDlg::SetCaption(const QString& aCaption) { lblCaption->setText(aCaption); }

void TfrmImprimirDlg::CargaConfiguracion() {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  const QString x = ini.ReadString(kSeccion, QStringLiteral("Posx"), QString()).trimmed();
  const QString y = ini.ReadString(kSeccion, QStringLiteral("Posy"), QString()).trimmed();
  if (!x.isEmpty() && !y.isEmpty()) ui::MueveAPosicionGuardada(this, x.toInt(), y.toInt());
  // Taken after the move, so done compares against where the window really starts and not against
  // the text in the file.
  FLeft = pos().x();
  FTop = pos().y();
}

int TfrmImprimirDlg::ShowModal() { return ui::ExecModal(*this); }

void TfrmImprimirDlg::done(int result) {
  // Escape and the close box answer "Cancelar".
  if (result != ui::mrYes) result = ui::mrCancel;
  const int left = pos().x(), top = pos().y();
  if (left != FLeft || top != FTop) {
    // Writing a coordinate is optional work: a failure is logged and the answer still goes back to
    // the caller.
    try {
      ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
      if (top != FTop) ini.WriteInteger(kSeccion, QStringLiteral("Posy"), top);
      if (left != FLeft) ini.WriteInteger(kSeccion, QStringLiteral("Posx"), left);
    } catch (const std::exception& e) {
      // A config.ini that cannot be written must not keep the dialog open.
      synlog::Log(synlog::sllError, QString::fromUtf8(e.what()));
    }
    // Updated after a failed write too, so a second call at the same position does not try again.
    FLeft = left;
    FTop = top;
  }
  QDialog::done(result);
}

bool Pregunta(QWidget* owner, const QString& aCaption) {
  TfrmImprimirDlg dlg(owner);
  dlg.SetCaption(aCaption);
  return dlg.ShowModal() == ui::mrYes;
}

} // namespace DlgImpresion
