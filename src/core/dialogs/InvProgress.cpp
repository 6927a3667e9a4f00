#include "core/dialogs/InvProgress.h"

#include "core/rezConsts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace InvProgress {

TfrmInvProgress::TfrmInvProgress(QWidget* owner)
    : QDialog(owner ? owner : rezConsts::hVentanaPrincipal,
              Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
  setObjectName(QStringLiteral("frmInvProgress"));
  setWindowTitle(QStringLiteral("Registros por proveedor"));
  // Shown without waiting, but while it shows the task it tells of owns the program: Step lets
  // the windows repaint, and keys and clicks on any other window (a command, a sale, a tab's
  // close over the window whose loop runs) would otherwise run in the middle of the task.
  setWindowModality(Qt::ApplicationModal);

  lblCaption = new QLabel(QStringLiteral("CARGANDO REGISTROS"), this);
  lblCaption->setObjectName(QStringLiteral("lblCaption"));
  lblCaption->setAlignment(Qt::AlignCenter);
  barAvance = new QProgressBar(this);
  barAvance->setObjectName(QStringLiteral("barAvance"));
  barAvance->setRange(0, 100);
  barAvance->setValue(0);
  barAvance->setFormat(QStringLiteral("%p%"));
  barAvance->setTextVisible(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblCaption);
  layout->addWidget(barAvance);
  resize(420, 100);
}

void TfrmInvProgress::Init(int count)
{
  barAvance->setRange(0, qMax(0, count));
  barAvance->setValue(0);
}

void TfrmInvProgress::Step()
{
  barAvance->setValue(qMin(barAvance->value() + 1, barAvance->maximum()));
  // Painting the windows after every step would cost more than the steps of a long loop: the
  // pending messages are processed a few times a second, and at the last step.
  if (!FPintado.isValid() || FPintado.elapsed() >= kMsEntrePintados || barAvance->value() == barAvance->maximum()) {
    QCoreApplication::processEvents();
    FPintado.start();
  }
}

void TfrmInvProgress::PermiteCancelar()
{
  if (btnCancelar)
    return;
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  layout()->addWidget(btnCancelar);
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmInvProgress::reject()
{
  // A work that can be called off is marked, and the caller ends it and closes the window.
  if (btnCancelar) {
    FCancelado = true;
    btnCancelar->setEnabled(false);
    return;
  }
  QDialog::reject();
}

void TfrmInvProgress::UpdateCaption(const QString& text) { lblCaption->setText(text); }

void TfrmInvProgress::UpdateTitle(const QString& text) { setWindowTitle(text); }

void TfrmInvProgress::showEvent(QShowEvent* event)
{
  if (QWidget* centro = parentWidget()) {
    const QPoint c = centro->mapToGlobal(centro->rect().center());
    move(c.x() - width() / 2, c.y() - height() / 2);
  }
  QDialog::showEvent(event);
}

} // namespace InvProgress
