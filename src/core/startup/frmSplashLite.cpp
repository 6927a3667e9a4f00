/*
 * Shows a welcome notice that cannot be dismissed until a countdown has run out. The constructor
 * builds the window and starts Timer1, whose ticks lower t until Timer1Timer enables btnAceptar.
 * The click, key, reject and close handlers all go by the enabled state of that button, so it must
 * stay disabled while the countdown runs.
 */
#include "core/startup/frmSplashLite.h"

#include "core/startup/GPanel.h"
#include "core/startup/Skins.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace frmSplashLite {

namespace {
QString TextoBoton(int t) { return QStringLiteral("Aceptar ( ") + QString::number(t) + QStringLiteral(" )"); }
} // namespace

TFormSplashLite::TFormSplashLite(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
  setObjectName(QStringLiteral("FormSplashLite"));
  setWindowTitle(QStringLiteral("Tolvar Punto de Venta"));
  Skins::AplicaSkinConfig();

  pnlFondo = new GPanel::TGPanel(this);
  pnlFondo->setObjectName(QStringLiteral("pnlFondo"));
  pnlFondo->SetColor_1(QColor(0x15, 0x42, 0x8b));
  pnlFondo->SetColor_2(QColor(0xdf, 0xe9, 0xf5));
  pnlFondo->SetColor_3(Qt::white);
  pnlFondo->SetHorizontal(false);
  // The first 40 percent of the height runs from dark blue to pale blue and the rest on to white:
  // 328 rows inside the bevel split into 131 and 197.
  pnlFondo->SetPercent(40);

  auto* titulo = new QLabel(QStringLiteral("Tolvar Punto de Venta Lite 4.1"), pnlFondo);
  titulo->setObjectName(QStringLiteral("lblTitulo"));
  QFont f = titulo->font();
  f.setPointSizeF(f.pointSizeF() * 1.8);
  f.setBold(true);
  titulo->setFont(f);
  titulo->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  titulo->setAlignment(Qt::AlignCenter);

  lblAviso = new QLabel(pnlFondo);
  lblAviso->setObjectName(QStringLiteral("lblAviso"));
  lblAviso->setWordWrap(true);
  lblAviso->setAlignment(Qt::AlignCenter);
  lblAviso->setStyleSheet(QStringLiteral("color: #15428b; background: transparent;"));
  lblAviso->setText(QStringLiteral(
      "Bienvenido.\n\n"
      "Esta edición Lite está pensada para una caja: ventas, compras, inventario, "
      "corte de caja y reportes de una sola tienda.\n\n"
      "Respalde su base de datos con frecuencia y mantenga sus datos de empresa al día "
      "en Sistema->Datos de la Empresa."));

  btnAceptar = new QPushButton(TextoBoton(t), pnlFondo);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setEnabled(false);
  btnAceptar->setDefault(true);
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });

  auto* capa = new QVBoxLayout(pnlFondo);
  capa->setContentsMargins(24, 24, 24, 18);
  capa->addWidget(titulo);
  capa->addSpacing(16);
  capa->addWidget(lblAviso, 1);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addStretch();
  capa->addLayout(botones);

  auto* principal = new QVBoxLayout(this);
  principal->setContentsMargins(0, 0, 0, 0);
  principal->addWidget(pnlFondo);
  resize(520, 330);
  // With no primary screen the move is skipped and the position is left to the window system.
  if (QScreen* pantalla = QGuiApplication::primaryScreen())
    move(pantalla->availableGeometry().center() - rect().center());

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
}

void TFormSplashLite::Timer1Timer()
{
  if (t <= 0)
    return;
  --t;
  // Starting from 3, the ticks show 2, then 1, and the third one enables the button.
  if (t != 0) {
    btnAceptar->setText(TextoBoton(t));
    return;
  }
  btnAceptar->setText(QStringLiteral("Aceptar"));
  btnAceptar->setEnabled(true);
  // Must follow setEnabled, because a disabled widget cannot take the focus.
  btnAceptar->setFocus();
  Timer1->stop();
  // Honours an Enter pressed during the countdown, now that accepting is allowed.
  if (FEnterPendiente)
    accept();
}

void TFormSplashLite::keyPressEvent(QKeyEvent* event)
{
  // Return and keypad Enter are remembered instead of lost while the button is disabled. Other
  // keys go to QDialog, where Escape leads to reject().
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !btnAceptar->isEnabled()) {
    FEnterPendiente = true;
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFormSplashLite::btnAceptarClick()
{
  if (btnAceptar->isEnabled())
    accept();
}

// Overridden because Escape reaches the dialog here without passing through closeEvent; during the
// countdown the call does nothing.
void TFormSplashLite::reject()
{
  if (btnAceptar->isEnabled())
    QDialog::reject();
}

void TFormSplashLite::closeEvent(QCloseEvent* event)
{
  // Ignoring the event keeps the window open. Once the button is enabled, QDialog's handler closes
  // a visible dialog through reject(), which makes the same test.
  if (!btnAceptar->isEnabled()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

} // namespace frmSplashLite
