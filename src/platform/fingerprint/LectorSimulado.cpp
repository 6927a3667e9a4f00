/*
 * Simulates a reader by turning finger names into prefixed byte strings and delivering them to
 * whichever of its controls is visible. Samples and enrolments arrive either by a direct call or
 * from a queue of steps that Juega plays one at a time. Juega is driven by the Mostrado signal of
 * the controls and by its own timer after each delivered step. Adding a step does not start
 * playback, so steps queued while a control is already on screen wait for the next of those
 * triggers.
 */
#include "platform/fingerprint/LectorSimulado.h"

#include <QCoreApplication>
#include <QTimer>

namespace fingerprint {

namespace {

const QByteArray kPlantilla = QByteArrayLiteral("SIM-PLANTILLA:");
const QByteArray kMuestra = QByteArrayLiteral("SIM-MUESTRA:");

class TVerificacionSimulada : public TVerificacion {
public:
  bool Verifica(const QByteArray& muestra, const QByteArray& plantilla) override {
    // A bare prefix names no finger and is refused like a foreign template. An unknown sample, by
    // contrast, is just a finger that does not match.
    if (!plantilla.startsWith(kPlantilla) || plantilla.size() == kPlantilla.size())
      throw EHuella(QStringLiteral("La plantilla de huella no es válida"));
    if (!muestra.startsWith(kMuestra)) return false;
    // "SIM-MUESTRA:ANA" and "SIM-PLANTILLA:ANA" both leave "ANA" and match; "ana" would not, as
    // the bytes are compared exactly.
    return muestra.mid(kMuestra.size()) == plantilla.mid(kPlantilla.size());
  }
};

} // namespace

QByteArray TLectorSimulado::Plantilla(const QString& dedo) { return kPlantilla + dedo.toUtf8(); }

QByteArray TLectorSimulado::Muestra(const QString& dedo) { return kMuestra + dedo.toUtf8(); }

QString TLectorSimulado::Nombre() const { return QStringLiteral("Lector de huellas simulado"); }

std::unique_ptr<TVerificacion> TLectorSimulado::CreaVerificacion() { return std::make_unique<TVerificacionSimulada>(); }

// The reader must outlive the controls it made (it stays installed while windows use it).
TControlVerificacion* TLectorSimulado::CreaControlVerificacion(QWidget* parent) {
  auto* control = TLector::CreaControlVerificacion(parent);
  // The list holds QPointers, which turn null when the parent deletes the control; Visible skips
  // those entries.
  verificacion_.append(control);
  QObject::connect(control, &TControlVerificacion::Mostrado, control, [this] { Juega(); });
  return control;
}

TControlRegistro* TLectorSimulado::CreaControlRegistro(QWidget* parent) {
  auto* control = TLector::CreaControlRegistro(parent);
  registro_.append(control);
  QObject::connect(control, &TControlRegistro::Mostrado, control, [this] { Juega(); });
  return control;
}

template <class T> T* TLectorSimulado::Visible(const QList<QPointer<T>>& lista) const {
  for (auto it = lista.crbegin(); it != lista.crend(); ++it)
    if (*it && (*it)->isVisible()) return *it;
  return nullptr;
}

bool TLectorSimulado::PonDedo(const QString& dedo) { return PonMuestra(Muestra(dedo)); }

bool TLectorSimulado::PonMuestra(const QByteArray& muestra) {
  TControlVerificacion* control = Visible(verificacion_);
  if (!control) return false;
  control->Captura(muestra);
  return true;
}

bool TLectorSimulado::RegistraDedo(int dedo, const QString& nombre) {
  TControlRegistro* control = Visible(registro_);
  if (!control) return false;
  control->Registra(dedo, Plantilla(nombre));
  return true;
}

void TLectorSimulado::AgregaCaptura(const QString& dedo, int retrasoMs) {
  pasos_.push_back({Tipo::Captura, 0, dedo, retrasoMs});
}

void TLectorSimulado::AgregaRegistro(int dedo, const QString& nombre, int retrasoMs) {
  pasos_.push_back({Tipo::Registro, dedo, nombre, retrasoMs});
}

void TLectorSimulado::CargaGuion(const QString& guion) {
  for (const QString& texto : guion.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringList p = texto.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.size() >= 2 && p[0].compare(QLatin1String("captura"), Qt::CaseInsensitive) == 0) {
      // A missing or non-numeric delay becomes 0: "captura ANA" plays without waiting, "captura
      // ANA 1500" after 1.5 seconds.
      AgregaCaptura(p[1], p.value(2).toInt());
    } else if (p.size() >= 3 && p[0].compare(QLatin1String("registro"), Qt::CaseInsensitive) == 0) {
      bool ok = false;
      const int dedo = p[1].toInt(&ok);
      // Only a non-numeric finger is dropped here; a number outside 1..kDedos is queued, and
      // Registra ignores it when the step plays.
      if (ok) AgregaRegistro(dedo, p[2], p.value(3).toInt());
    }
  }
}

// Plays the next step when a control of its kind is on screen, then goes on with the rest.
// A step whose control went away before its delay ran out waits for the next one.
void TLectorSimulado::Juega() {
  // jugando_ stays true while a delay is running, so a second control being shown cannot start
  // another step out of order.
  if (jugando_ || pasos_.empty()) return;
  // A copy, because pop_front destroys the queued element while the timer still needs the step.
  const Paso paso = pasos_.front();
  QWidget* control = paso.tipo == Tipo::Captura ? static_cast<QWidget*>(Visible(verificacion_))
                                                : static_cast<QWidget*>(Visible(registro_));
  if (!control) return;
  pasos_.pop_front();
  jugando_ = true;
  QPointer<QWidget> destino(control);
  QTimer::singleShot(paso.retrasoMs, qApp, [this, paso, destino] {
    // Cleared before delivery: a handler that opens another window from inside Captura or Registra
    // can then let the next step start.
    jugando_ = false;
    if (!destino || !destino->isVisible()) {
      // Back at the front to keep the script order; its full delay runs again on the next try.
      pasos_.push_front(paso);
      return;
    }
    if (paso.tipo == Tipo::Captura)
      static_cast<TControlVerificacion*>(destino.data())->Captura(Muestra(paso.nombre));
    else
      static_cast<TControlRegistro*>(destino.data())->Registra(paso.dedo, Plantilla(paso.nombre));
    // Going through the event loop avoids recursion and looks for a visible control afresh.
    QTimer::singleShot(0, qApp, [this] { Juega(); });
  });
}

} // namespace fingerprint
