#pragma once
// A scripted fingerprint reader for tests and demonstrations. Fingers are named by any
// text ("ANA", "ANA-indice"): the template of a finger matches the samples of the same
// name and no other.
//
// Fingers are put on the reader either at once (PonDedo, RegistraDedo: the control shown
// on screen takes them) or from a script of steps played in order as the controls appear:
// each step waits for a shown control of its kind, then runs after its delay.
//
//   auto lector = std::make_shared<fingerprint::TLectorSimulado>();
//   lector->AgregaCaptura(QStringLiteral("ANA"), 1500);
//   fingerprint::EstableceLector(lector);
#include "platform/fingerprint/Lector.h"

#include <QList>
#include <QPointer>

#include <deque>

namespace fingerprint {

class TLectorSimulado : public TLector {
public:
  // The template the reader makes of a finger, and a sample it reads of it.
  static QByteArray Plantilla(const QString& dedo);
  static QByteArray Muestra(const QString& dedo);

  QString Nombre() const override;
  std::unique_ptr<TVerificacion> CreaVerificacion() override;
  TControlVerificacion* CreaControlVerificacion(QWidget* parent) override;
  TControlRegistro* CreaControlRegistro(QWidget* parent) override;

  // The finger touches the reader now: the shown verification control (the last one
  // created, when several are shown) captures it. False when none is shown.
  bool PonDedo(const QString& dedo);
  // A sample the reader cannot make sense of, as a dirty finger gives.
  bool PonMuestra(const QByteArray& muestra);
  // The finger (1..kDedos) is enrolled now in the shown enrolment control.
  bool RegistraDedo(int dedo, const QString& nombre);

  // Script steps.
  void AgregaCaptura(const QString& dedo, int retrasoMs = 0);
  void AgregaRegistro(int dedo, const QString& nombre, int retrasoMs = 0);
  int PasosPendientes() const { return int(pasos_.size()); }
  // A script as text: steps separated by ";", each "captura NOMBRE [ms]" or
  // "registro DEDO NOMBRE [ms]". Unknown steps are skipped.
  void CargaGuion(const QString& guion);

private:
  enum class Tipo { Captura, Registro };
  struct Paso {
    Tipo tipo;
    int dedo = 0;
    QString nombre;
    int retrasoMs = 0;
  };
  void Juega();
  template <class T> T* Visible(const QList<QPointer<T>>& lista) const;

  std::deque<Paso> pasos_;
  bool jugando_ = false;
  QList<QPointer<TControlVerificacion>> verificacion_;
  QList<QPointer<TControlRegistro>> registro_;
};

} // namespace fingerprint
