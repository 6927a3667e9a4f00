#include "core/devices/LectorSerial.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace LectorSerial {

namespace {

struct Tecla {
  int key = 0;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  QString text;
};

// The key that types a character, as a keyboard would. Line feed is the Enter
// key (the layout's answer without its Ctrl); other control codes have no key.
bool teclaDe(uchar code, Tecla& tecla)
{
  switch (code) {
  case 13:
  case 10:
    tecla = {Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
    return true;
  case 9:
    tecla = {Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")};
    return true;
  case 8:
    tecla = {Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8))};
    return true;
  case 27:
    tecla = {Qt::Key_Escape, Qt::NoModifier, QString(QChar(27))};
    return true;
  default:
    break;
  }
  if (code < 32 || (code >= 127 && code < 160))
    return false;
  // The byte is the character's code (Latin-1); Qt's key codes for these are
  // the code of the unshifted (upper-case) letter.
  const QChar c(code);
  tecla.key = c.toUpper().unicode();
  tecla.modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
  tecla.text = QString(c);
  return true;
}

} // namespace

bool EnviaTecla(QWidget* target, uchar code)
{
  Tecla tecla;
  if (!target || !teclaDe(code, tecla))
    return false;
  // Queued like real input, so the window handles each key after this batch
  // (and the port's hand-over) has returned.
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, tecla.key, tecla.modifiers, tecla.text));
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, tecla.key, tecla.modifiers, tecla.text));
  return true;
}

void RS232LSReceiveCallBack(const QByteArray& Data)
{
  // A reader that ends its codes with CR LF, on a port whose lines end at the CR, hands the LF
  // over at the head of the next code: it belongs to the code before, whose Enter was typed
  // already. Typed, it would be an Enter on the emptied code box ahead of the code (the till
  // takes that for "cobrar"); line feeds at the head of a batch are therefore not typed.
  qsizetype inicio = 0;
  while (inicio < Data.size() && Data.at(inicio) == '\n')
    ++inicio;
  if (inicio == Data.size())
    return;
  QPointer<QWidget> target = QApplication::focusWidget();
  if (!target) {
    ui::ShowMessage(QStringLiteral("Input event was Blocked"));
    return;
  }
  for (char byte : QByteArrayView(Data).sliced(inicio)) {
    EnviaTecla(target, uchar(byte));
    if (byte == '\r')
      break;
  }
}

// --- the reader's port -----------------------------------------------------------

TLectorSerial::TLectorSerial() : FRS232(std::make_unique<ComPort::TjnkComport>())
{
  FRS232->ReceiveCallBack = RS232LSReceiveCallBack;
  // A reader unplugged (or its adapter gone) types nothing more: the cashier is told, instead of
  // scanning on into a port that no longer reads.
  FRS232->OnPortLost = [] {
    ui::MessageBox(QStringLiteral("Se perdió la conexión con el Lector Serial; revise su cable y vuelva a "
                                  "abrirlo en Sistema->Configuración."),
                   QStringLiteral("Error en el Puerto Serial"), ui::MB_OK | ui::MB_ICONERROR);
  };
}

TLectorSerial::~TLectorSerial() { FRS232->Close(); }

void TLectorSerial::LoadConfigValues()
{
  const bool wasOpen = FRS232->IsConected();
  if (wasOpen)
    FRS232->Close();

  const QString rez = QStringLiteral("REZ");
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  FRS232->Port = ini.ReadString(rez, QStringLiteral("PortLS"), QString());
  FRS232->Baud = quint32(ini.ReadInteger(rez, QStringLiteral("BaudLS"), 9600));
  FRS232->DataBits = quint8(ini.ReadInteger(rez, QStringLiteral("DataBitsLS"), 8));
  FRS232->Parity = ComPort::StrToTParity(ini.ReadString(rez, QStringLiteral("ParityLS"), QStringLiteral("ptNONE")));
  FRS232->StopBits =
      ComPort::StrToTStopBit(ini.ReadString(rez, QStringLiteral("StopBitsLS"), QStringLiteral("sbONE")));
  FRS232->ReceiveMode =
      ComPort::StrToTReceiveMode(ini.ReadString(rez, QStringLiteral("ReceiveModeLS"), QStringLiteral("rmTERM")));
  FRS232->SetTerminator(ini.ReadString(rez, QStringLiteral("TerminatorLS"), QStringLiteral("#13")));

  if (wasOpen)
    FRS232->Open();
}

bool LectorSerialActivo()
{
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  return ini.ReadBool(QStringLiteral("REZ"), QStringLiteral("LectorSerial"), false);
}

bool AbreLectorSerial(TLectorSerial& Lector)
{
  bool abierto = false;
  try {
    Lector.LoadConfigValues();
    abierto = Lector.Open();
  } catch (const ComPort::EComError&) {
    abierto = false;
  }
  if (!abierto)
    ui::MessageBox(QStringLiteral("No se pudo abrir el puerto del Lector Serial."),
                   QStringLiteral("Error al abrir el Puerto Serial"), ui::MB_OK | ui::MB_ICONERROR);
  return abierto;
}

} // namespace LectorSerial
