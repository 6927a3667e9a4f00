/*
 * Shows read-only release notes in a dialog with a single button. SetInformation fills the memo
 * before the dialog is run; the position is restored on each showing and saved on closing.
 */
#include "online/cloud/UpdateInformation.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Posicion.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace UpdateInformation {

TfrmUpdateInformation::TfrmUpdateInformation(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmUpdateInformation"));
  setWindowTitle(QStringLiteral("Que hay de nuevo..."));
  resize(898, 423);
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(new QLabel(QStringLiteral("Cambios en la actualización:"), this));
  MemoInfo = new QPlainTextEdit(this);
  MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
  MemoInfo->setReadOnly(true);
  MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fijo(QStringLiteral("Courier New"));
  fijo.setStyleHint(QFont::TypeWriter);
  MemoInfo->setFont(fijo);
  raiz->addWidget(MemoInfo, 1);
  auto* abajo = new QHBoxLayout;
  abajo->addStretch();
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  abajo->addWidget(btnAceptar);
  raiz->addLayout(abajo);
  connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

// One trailing separator is dropped so that no blank line ends the memo: "a\rb\r" becomes "a\nb",
// two lines. The work is done on a copy, as s is const.
void TfrmUpdateInformation::SetInformation(const QString& s) {
  QString texto = s;
  if (texto.endsWith(QLatin1Char('\r')))
    texto.chop(1);
  MemoInfo->setPlainText(texto.replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void TfrmUpdateInformation::showEvent(QShowEvent* e) {
  ui::RestauraPosicion(this, ini::TIniFile(rezConsts::ArchivoConfiguracion()), QStringLiteral("UpdateInformation"));
  QDialog::showEvent(e);
}

// Accept, reject and the window's close button all end here, so one override saves the position
// for each. It is saved before the base class hides the dialog.
void TfrmUpdateInformation::done(int r) {
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), QStringLiteral("UpdateInformation"));
  QDialog::done(r);
}

} // namespace UpdateInformation
