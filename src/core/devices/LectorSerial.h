#pragma once
// The barcode reader on a serial port: each code arrives as a line of bytes
// and is typed into whatever widget has the keyboard focus, as a keyboard-wedge
// reader would type it, up to and including the carriage return.
//
// The main window's RS232LSReceiveCallBack is RS232LSReceiveCallBack below; a
// TLectorSerial holds the reader's port, set from config.ini [REZ] (the keys
// ending in "LS"), and is opened by the main window with AbreLectorSerial when
// [REZ] LectorSerial is on, and closed around the settings window.
#include "core/devices/ComPort.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QWidget;

namespace LectorSerial {

// Replays Data as key presses and releases into the focused widget. A carriage
// return is typed as Enter and ends the replay; what follows it is dropped. Line
// feeds at the head of Data (the rest of the CR LF that ended the code before)
// are not typed.
// With no focused widget nothing can be typed: "Input event was Blocked" is
// shown once for the batch.
void RS232LSReceiveCallBack(const QByteArray& Data);

// Types one character (its code as the byte gave it) into target: a key press
// and a key release. False when the character has no key of its own (control
// codes other than CR, LF, Tab, Backspace and Escape), which is not typed.
bool EnviaTecla(QWidget* target, uchar code);

class TLectorSerial {
public:
  TLectorSerial();
  ~TLectorSerial();
  TLectorSerial(const TLectorSerial&) = delete;
  TLectorSerial& operator=(const TLectorSerial&) = delete;

  ComPort::TjnkComport* RS232() const { return FRS232.get(); }
  // [REZ] PortLS, BaudLS, DataBitsLS, ParityLS, StopBitsLS, ReceiveModeLS,
  // TerminatorLS; an open port is closed first and reopened afterwards. A bad
  // TerminatorLS raises ComPort::EComError and leaves the port closed.
  void LoadConfigValues();
  // A port lost while open (the reader unplugged) closes and says "Se perdió la conexión con
  // el Lector Serial; ..."; Open may be tried again.
  bool Open() { return FRS232->Open(); }
  void Close() { FRS232->Close(); }

private:
  std::unique_ptr<ComPort::TjnkComport> FRS232;
};

// Whether [REZ] LectorSerial is on.
bool LectorSerialActivo();
// Loads the settings and opens the port; when either fails the reader stays
// off with the message "No se pudo abrir el puerto del Lector Serial.".
bool AbreLectorSerial(TLectorSerial& Lector);

} // namespace LectorSerial
