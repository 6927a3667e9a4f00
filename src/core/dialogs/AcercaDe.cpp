/*
 * Builds the about box in the constructor and leaves what depends on the machine, the version text
 * and the remembered place on screen, until the window is first shown. That first show event runs
 * FormShow, which reads config.ini and the version. Closing goes through done, where FormClose
 * writes the position back to the same section before the dialog is finished.
 */
#include "core/dialogs/AcercaDe.h"

#include "core/rezConsts.h"

#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Posicion.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace AcercaDe {

namespace {
const QString kSeccion = QStringLiteral("Acercade");
} // namespace

TfrmAcercaDe::TfrmAcercaDe(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmAcercaDe"));
  setWindowTitle(QStringLiteral("Tolvar Punto de Venta"));

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
  Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  lblProgramName = new QLabel(QStringLiteral("Tolvar Punto de Venta Lite 4.1"), this);
  lblProgramName->setObjectName(QStringLiteral("lblProgramName"));
  QFont f = lblProgramName->font();
  f.setPointSizeF(f.pointSizeF() * 1.4);
  f.setBold(true);
  lblProgramName->setFont(f);

  lblVersion = new QLabel(this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));

  auto* detalle = new QLabel(QStringLiteral("Punto de venta para comercios pequeños."), this);
  detalle->setObjectName(QStringLiteral("lblDetalle"));

  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  // accept calls the virtual done, so the button saves the position just as closing by Escape
  // does.
  connect(btnAceptar, &QPushButton::clicked, this, &QDialog::accept);

  auto* textos = new QVBoxLayout;
  textos->addWidget(lblProgramName);
  textos->addWidget(lblVersion);
  textos->addWidget(detalle);
  textos->addStretch();
  auto* arriba = new QHBoxLayout;
  arriba->addWidget(Image1);
  arriba->addSpacing(12);
  arriba->addLayout(textos, 1);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  auto* capa = new QVBoxLayout(this);
  capa->addLayout(arriba);
  capa->addLayout(botones);
}

void TfrmAcercaDe::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Show events come again, for instance when the window is restored after being minimised;
  // without the flag each one would pull the window back to the stored place.
  if (!FMostrado) {
    FMostrado = true;
    FormShow();
  }
}

void TfrmAcercaDe::FormShow()
{
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  const QString x = ini.ReadString(kSeccion, QStringLiteral("Posx"), QString());
  const QString y = ini.ReadString(kSeccion, QStringLiteral("Posy"), QString());
  // Read as text so that a missing key (empty) differs from a stored 0, which is a valid edge of
  // the screen. If either key is missing, the window stays where it was placed by default.
  if (!x.isEmpty() && !y.isEmpty())
    ui::MueveAPosicionGuardada(this, x.toInt(), y.toInt());
  const QString version = rezFunc::VersionArchivo();
  lblVersion->setText(QStringLiteral("Versión: ") + version);
  setWindowTitle(QStringLiteral("Tolvar Punto de Venta ") + version);
}

void TfrmAcercaDe::FormClose()
{
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  ini.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
  ini.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
}

void TfrmAcercaDe::done(int result)
{
  // Taken before QDialog::done hides the window, while x() and y() still belong to the window on
  // screen.
  FormClose();
  QDialog::done(result);
}

} // namespace AcercaDe
