#pragma once
// TBascula: the weighing scale on a serial port. It polls the scale with "P",
// keeps the last text received and hands every text the scale sends to the
// callbacks the weighing windows registered under their own names.
//
// One instance lives for the whole process (the global oBascula of the settings
// unit); the main window loads its settings and opens it with AbreBascula.
// Everything here runs on the main thread; only Weight may be read elsewhere.
#include "core/devices/ComPort.h"
#include "platform/money/Currency.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QObject;
class QTimer;

namespace BasculaUnit {

struct TReceiveCallBackItem {
  QString Name;
  ComPort::TReceiveProc ReceiveCallBackItem;
  quint64 Id = 0;   // tells items apart while a text is being delivered
};

class TBascula {
public:
  TBascula();
  ~TBascula();
  TBascula(const TBascula&) = delete;
  TBascula& operator=(const TBascula&) = delete;

  ComPort::TjnkComport* RS232() const { return FRS232.get(); }

  // Reads config.ini [REZ] into the port and the driver; an open port is
  // closed first and reopened afterwards. A bad Terminator raises
  // ComPort::EComError and leaves the port closed.
  void LoadConfigValues();
  // Opens the port and starts polling; the port's answer.
  bool Open();
  // Data as 8-bit text, with the terminator when SendTerminator is set.
  void Send(const QString& Data);

  // Adds at the end unless the name is already registered.
  void RegisterReceiveCallBack(const QString& Name, ComPort::TReceiveProc ReceiveCallBack);
  // Removes the first callback of that name; the method is not compared.
  void UnRegisterReceiveCallBack(const QString& Name, ComPort::TReceiveProc ReceiveCallBack = {});

  bool SendTerminator() const { return FSendTerminator; }
  void SetSendTerminator(bool Value) { FSendTerminator = Value; }
  const QByteArray& Terminator() const { return FTerminator; }
  // "#13" form; raises ComPort::EComError as the port's own setter does.
  void SetTerminator(const QString& Value) { ComPort::SetTerminatorText(FTerminator, Value); }
  // 0: the window asks with "P" and takes the next text; otherwise the scale
  // is read continuously and Weight is current.
  int TipoEscaneo() const { return FTipoEscaneo; }
  void SetTipoEscaneo(int Value) { FTipoEscaneo = Value; }
  int SpeedScan() const { return FSpeedScan; }
  // The poll interval in ms. 0 (or less) polls nothing: the scale is read from what it sends
  // by itself (a scale that streams its weight).
  void SetSpeedScan(int Value);
  QByteArray Weight() const { return GetWeight(); }
  QByteArray GetWeight() const;
  // Read continuously, the last text when it came within VigenciaMs: what is on the scale now.
  // Empty when the scale has sent nothing for longer (unplugged, switched off, its cable cut):
  // its last text is then an old weight, not the one on it.
  std::optional<QByteArray> PesoReciente() const;
  // Delivers what the scale sent and the port already holds, undelivered while the main thread
  // was busy: Weight and the callbacks get it now, so that PesoReciente judges the scale by
  // what it sent, not by when the program last looked.
  void RecibePendiente() { FRS232->RecibePendiente(); }
  // Two polls and a second.
  int VigenciaMs() const { return 2 * std::max(FSpeedScan, 0) + 1000; }
  void SetWeight(const QByteArray& Value);
  void SetStartScan(bool Value);
  bool Pause() const { return FPause; }
  void SetPause(bool Value);
  // Whether the poll timer runs (never with a SpeedScan of 0 or less).
  bool Scanning() const;

private:
  void RS232ReceiveCallBack(const QByteArray& Data);
  void Deliver(const QByteArray& Data);
  void Poll();
  // Runs the poll timer at FSpeedScan while polling is asked for (StartScan) and the interval
  // is a time; stops it otherwise.
  void AplicaEscaneo();

  mutable std::recursive_mutex CriticalSection;
  std::vector<TReceiveCallBackItem> FListCallBack;
  quint64 FNextId = 1;
  std::unique_ptr<ComPort::TjnkComport> FRS232;
  std::unique_ptr<QTimer> FTimer;
  bool FSendTerminator = false;
  QByteArray FTerminator;
  int FSpeedScan = 1000;
  int FTipoEscaneo = 0;
  QByteArray FWeight = QByteArrayLiteral("0.0");
  QElapsedTimer FRecibido;   // since FWeight came; invalid before the first text
  bool FPause = false;
  bool FEscaneo = false;   // StartScan was set to true
};

// The main window's scale opening, at start-up and after the settings window:
// loads [REZ] and opens the port. A port that does not open, or settings that
// cannot be used (a malformed Terminator), leave the scale inactive with the
// message "No se pudo abrir el puerto de la Báscula."; start-up goes on.
bool AbreBascula(TBascula& Bascula);
// Before the settings window: stop polling and close the port.
void SuspendeBascula(TBascula& Bascula);
// The status-bar text: "Báscula Activa" / "Báscula Inactiva".
QString TextoEstadoBascula(bool Activa);
// The weight in a scale's frame: its digits (0 to 9) and points alone, everything else (units,
// blanks, signs, frame bytes) dropped: "  1.250 kg\r" -> "1.250".
QString SoloPeso(const QString& Trama);
// The weight a frame reports, as the weighing windows take it: its digits, points and sign
// ("  1.250 kg\r" -> 1.25, "+001.250kg" -> 1.25). Empty when that is no number or a negative
// one ("-0.500kg", "kg", "1.2.3"), or a weight in another unit than kilograms (UnidadAjena):
// such a reading is refused and the weight asked again.
std::optional<money::Currency> PesoLeido(const QString& Trama);
// The unit a frame gives its weight in when that is not the kilogram the weighing windows take
// ("lb", "oz", "g"): the letters right after the number ("  2.756 lb\r" -> "lb"). Empty for
// kilograms ("kg") and for a frame that names no unit.
QString UnidadAjena(const QString& Trama);
// How long a weighing window waits for the scale to answer its request before telling
// SinRespuesta; the request stays open, and a late weight still fills it.
constexpr int kEsperaRespuestaMs = 3000;
// What a window tells when the scale sent nothing for a weight request.
QString SinRespuesta();
// Tells SinRespuesta through the dialog service.
void AvisaSinRespuesta();
// Watches the weight request a window just sent: after kEsperaRespuestaMs, unless the scale
// sent a text for it meanwhile (RespuestaRecibida) or a newer request replaced it, and while
// PedidoAbierto() still holds, the window tells SinRespuesta. The watch lives on the window.
void EsperaRespuesta(QObject* Ventana, std::function<bool()> PedidoAbierto);
// A text from the scale reached the window's open request: the scale answered.
void RespuestaRecibida(QObject* Ventana);
// The message that refuses such a reading, the one the till gives: "'<frame>' no es un valor
// numérico válido" (the frame without its blanks and control characters); for a weight in
// another unit, "La báscula envió el peso en <unit> ('<frame>'); póngala en kilogramos (kg).".
QString PesoNoValido(const QString& Trama);
// The weight a reading gives for the weight request open in a weighing window (PesoLeido). A
// reading that is no weight leaves the request open and is refused once per request: the first
// raises the refusal (PesoNoValido) and sets Avisado; the next ones give nothing, in silence, so
// a scale that keeps sending such readings (read continuously, or polled) does not bring the
// message back with each one. Whoever opens a request clears Avisado.
std::optional<money::Currency> PesoDelPedido(const QString& Trama, bool& Avisado);

} // namespace BasculaUnit
