/*
 * Shows a caption over a percentage bar that the caller drives: Init sets the range, then
 * SetPosition or Step moves it. The window position is read once, when the dialog is built, and
 * written whenever it is hidden.
 */
#include "online/cloud/ProgressUpdate.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Posicion.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace ProgressUpdate {

TfrmProgressUpdate::TfrmProgressUpdate(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmProgressUpdate"));
  setWindowTitle(QStringLiteral("Descargando archivos"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  auto* raiz = new QVBoxLayout(this);
  lblCaption = new QLabel(QStringLiteral("DESCARGANDO ARCHIVOS"), this);
  lblCaption->setObjectName(QStringLiteral("lblCaption"));
  raiz->addWidget(lblCaption);
  barAvance = new QProgressBar(this);
  barAvance->setObjectName(QStringLiteral("barAvance"));
  barAvance->setFormat(QStringLiteral("%p%"));
  raiz->addWidget(barAvance);
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::MueveAPosicionGuardada(this, f.ReadInteger(QStringLiteral("ProgressUpdates"), QStringLiteral("Posx"), 100),
       f.ReadInteger(QStringLiteral("ProgressUpdates"), QStringLiteral("Posy"), 100));
}

// A maximum of 0 turns the bar into Qt's busy indicator, as the minimum is 0 too.
void TfrmProgressUpdate::Init(int aValue) {
  barAvance->setMaximum(aValue);
  barAvance->setValue(0);
}

void TfrmProgressUpdate::SetPosition(int Value) { barAvance->setValue(Value); }

// Pumping events lets the bar repaint during a long loop, but other handlers may run inside this
// call. At the maximum the bar ignores a further step.
void TfrmProgressUpdate::Step() {
  barAvance->setValue(barAvance->value() + 1);
  QCoreApplication::processEvents();
}

void TfrmProgressUpdate::UpdateCaption(const QString& aCaption) { lblCaption->setText(aCaption); }

void TfrmProgressUpdate::hideEvent(QHideEvent* e) {
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), QStringLiteral("ProgressUpdates"));
  QDialog::hideEvent(e);
}

} // namespace ProgressUpdate
