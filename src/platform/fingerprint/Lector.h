#pragma once
// The fingerprint reader as the program sees it: a verification engine that compares a
// captured sample with a stored template, a verification control that captures a sample
// when a finger touches the reader, and an enrolment control that hands over a finished
// template per finger. The reader's own matching and template format are its business;
// the program only stores the template bytes and passes samples back.
//
// One reader is installed for the whole process (EstableceLector). The default is "no
// reader": creating the engine fails, so the windows leave their fingerprint paths off.
// The scripted reader (LectorSimulado.h) stands in for a real one in tests and demos.
//
// Main thread only.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <stdexcept>

class QLabel;

namespace fingerprint {

// A call into the reader that failed: no reader, a template it cannot rebuild, ...
class EHuella : public std::runtime_error {
public:
  explicit EHuella(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromStdString(what()); }
};

// Number of fingers the enrolment control offers (1 = right little finger ... 10, as the
// reader numbers them).
inline constexpr int kDedos = 10;

// The matching engine.
class TVerificacion {
public:
  virtual ~TVerificacion() = default;
  // True when the sample comes from the finger of the template. Raises EHuella when the
  // template cannot be rebuilt from its bytes.
  virtual bool Verifica(const QByteArray& muestra, const QByteArray& plantilla) = 0;
};

// The box where a finger is put to identify someone; it signals every captured sample.
class TControlVerificacion : public QWidget {
  Q_OBJECT
public:
  explicit TControlVerificacion(QWidget* parent = nullptr);
  // Called by the reader when a finger was read.
  void Captura(const QByteArray& muestra);
  // The status line under the box.
  void MuestraEstado(const QString& texto);

Q_SIGNALS:
  void OnComplete(const QByteArray& muestra);
  void Mostrado();

protected:
  void showEvent(QShowEvent* event) override;
  QLabel* lblEstado = nullptr;
};

// The hands of the enrolment: each finger enrolled is signalled with its template.
class TControlRegistro : public QWidget {
  Q_OBJECT
public:
  explicit TControlRegistro(QWidget* parent = nullptr);
  // Called by the reader when a finger (1..kDedos) was enrolled; other numbers are ignored.
  void Registra(int dedo, const QByteArray& plantilla);
  // The fingers enrolled while this control lives.
  bool Registrado(int dedo) const;
  void MuestraEstado(const QString& texto);

Q_SIGNALS:
  void OnEnroll(int dedo, const QByteArray& plantilla);
  void Mostrado();

protected:
  void showEvent(QShowEvent* event) override;
  QLabel* lblEstado = nullptr;

private:
  QLabel* dedos_[kDedos] = {};
  bool registrados_[kDedos] = {};
};

class TLector {
public:
  virtual ~TLector() = default;
  // What the status line of the controls says about the reader.
  virtual QString Nombre() const = 0;
  // Raises EHuella when there is no reader to verify with.
  virtual std::unique_ptr<TVerificacion> CreaVerificacion() = 0;
  // The controls are owned by parent.
  virtual TControlVerificacion* CreaControlVerificacion(QWidget* parent);
  virtual TControlRegistro* CreaControlRegistro(QWidget* parent);
};

// The machine without a reader.
class TSinLector : public TLector {
public:
  QString Nombre() const override;
  std::unique_ptr<TVerificacion> CreaVerificacion() override;
  // Inert controls that say so.
  TControlVerificacion* CreaControlVerificacion(QWidget* parent) override;
  TControlRegistro* CreaControlRegistro(QWidget* parent) override;
};

// The installed reader (TSinLector until something else is installed).
TLector& Lector();
// Installs a reader for the process; null puts "no reader" back.
void EstableceLector(std::shared_ptr<TLector> lector);

} // namespace fingerprint
