/*
 * Keeps the process-wide reader slot and builds the two widgets through which a reader reaches the
 * windows. A reader makes its controls with the TLector factories, then pushes results in through
 * Captura or Registra, which pass them on as signals. Each control also announces when the program
 * shows it, so a reader can wait for that moment. With the slot empty, Lector() falls back to a
 * reader whose controls carry a notice and whose engine creation throws.
 */
#include "platform/fingerprint/Lector.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace fingerprint {

namespace {

std::shared_ptr<TLector>& instalado() {
  static std::shared_ptr<TLector> lector;
  return lector;
}

QString textoDedo(int dedo, bool registrado) {
  return (registrado ? QStringLiteral("\u25CF ") : QStringLiteral("\u25CB ")) + QString::number(dedo);
}

} // namespace

TControlVerificacion::TControlVerificacion(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DPFPVerificationControl1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* marco = new QFrame(this);
  marco->setFrameShape(QFrame::StyledPanel);
  auto* dentro = new QVBoxLayout(marco);
  lblEstado = new QLabel(QStringLiteral("Coloque su dedo en el lector"), marco);
  lblEstado->setAlignment(Qt::AlignCenter);
  lblEstado->setWordWrap(true);
  dentro->addWidget(lblEstado);
  layout->addWidget(marco);
  setMinimumSize(64, 64);
}

void TControlVerificacion::Captura(const QByteArray& muestra) { Q_EMIT OnComplete(muestra); }

void TControlVerificacion::MuestraEstado(const QString& texto) { lblEstado->setText(texto); }

void TControlVerificacion::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, such as restoring a minimised window;
  // skipping them keeps Mostrado to shows made by the program.
  if (!event->spontaneous()) Q_EMIT Mostrado();
}

TControlRegistro::TControlRegistro(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DPFPEnrollmentControl1"));
  auto* layout = new QVBoxLayout(this);
  auto* manos = new QGridLayout();
  // Left hand 1..5, right hand 6..10, as two rows of five.
  for (int i = 0; i < kDedos; ++i) {
    dedos_[i] = new QLabel(textoDedo(i + 1, false), this);
    dedos_[i]->setObjectName(QStringLiteral("lblDedo%1").arg(i + 1));
    dedos_[i]->setAlignment(Qt::AlignCenter);
    // Finger 7 has i = 6, so it lands in row 1, column 1.
    manos->addWidget(dedos_[i], i / 5, i % 5);
  }
  layout->addLayout(manos);
  lblEstado = new QLabel(QStringLiteral("Seleccione el dedo y colóquelo en el lector"), this);
  lblEstado->setAlignment(Qt::AlignCenter);
  lblEstado->setWordWrap(true);
  layout->addWidget(lblEstado);
}

void TControlRegistro::Registra(int dedo, const QByteArray& plantilla) {
  if (dedo < 1 || dedo > kDedos) return;
  // Flag and label change before the signal, so a slot run directly by OnEnroll already gets true
  // from Registrado.
  registrados_[dedo - 1] = true;
  dedos_[dedo - 1]->setText(textoDedo(dedo, true));
  Q_EMIT OnEnroll(dedo, plantilla);
}

// The range test comes first, so a number outside 1..kDedos gives false without touching the
// array.
bool TControlRegistro::Registrado(int dedo) const { return dedo >= 1 && dedo <= kDedos && registrados_[dedo - 1]; }

void TControlRegistro::MuestraEstado(const QString& texto) { lblEstado->setText(texto); }

void TControlRegistro::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) Q_EMIT Mostrado();
}

TControlVerificacion* TLector::CreaControlVerificacion(QWidget* parent) { return new TControlVerificacion(parent); }

TControlRegistro* TLector::CreaControlRegistro(QWidget* parent) { return new TControlRegistro(parent); }

QString TSinLector::Nombre() const { return QStringLiteral("No hay lector de huellas conectado"); }

std::unique_ptr<TVerificacion> TSinLector::CreaVerificacion() { throw EHuella(Nombre()); }

TControlVerificacion* TSinLector::CreaControlVerificacion(QWidget* parent) {
  // The qualified call picks the base version; unqualified, it would call this override again
  // without end.
  auto* control = TLector::CreaControlVerificacion(parent);
  control->MuestraEstado(Nombre());
  return control;
}

TControlRegistro* TSinLector::CreaControlRegistro(QWidget* parent) {
  auto* control = TLector::CreaControlRegistro(parent);
  control->MuestraEstado(Nombre());
  return control;
}

TLector& Lector() {
  static TSinLector sinLector;
  // The returned reference lasts only while the slot or another owner holds that reader, so fetch
  // it again after EstableceLector.
  auto& lector = instalado();
  return lector ? *lector : sinLector;
}

void EstableceLector(std::shared_ptr<TLector> lector) { instalado() = std::move(lector); }

} // namespace fingerprint
