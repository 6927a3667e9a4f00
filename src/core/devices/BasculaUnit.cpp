#include "core/devices/BasculaUnit.h"

#include "core/rezConsts.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <stdexcept>

namespace BasculaUnit {

using ComPort::EComError;
using ComPort::TjnkComport;

TBascula::TBascula()
    : FRS232(std::make_unique<TjnkComport>()), FTimer(std::make_unique<QTimer>())
{
  FRS232->ReceiveCallBack = [this](const QByteArray& data) { RS232ReceiveCallBack(data); };
  FTimer->setInterval(1000);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Poll(); });
}

TBascula::~TBascula()
{
  FListCallBack.clear();
  FTimer.reset();
  FRS232->Close();
  FRS232.reset();
}

void TBascula::LoadConfigValues()
{
  const bool wasOpen = FRS232->IsConected();
  if (wasOpen)
    FRS232->Close();

  const QString rez = QStringLiteral("REZ");
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  FRS232->Port = ini.ReadString(rez, QStringLiteral("Port"), QStringLiteral("COM1"));
  FRS232->Baud = quint32(ini.ReadInteger(rez, QStringLiteral("Baud"), 9600));
  FRS232->Parity = ComPort::StrToTParity(ini.ReadString(rez, QStringLiteral("Parity"), QStringLiteral("ptNONE")));
  FRS232->DataBits = quint8(ini.ReadInteger(rez, QStringLiteral("DataBits"), 8));
  FRS232->StopBits = ComPort::StrToTStopBit(ini.ReadString(rez, QStringLiteral("StopBits"), QStringLiteral("sbONE")));
  FRS232->ReceiveMode =
      ComPort::StrToTReceiveMode(ini.ReadString(rez, QStringLiteral("ReceiveMode"), QStringLiteral("rmTERM")));
  // One terminator for what is sent and what is received.
  const QString terminator = ini.ReadString(rez, QStringLiteral("Terminator"), QStringLiteral("#13"));
  FRS232->SetTerminator(terminator);
  SetTerminator(terminator);
  SetSendTerminator(ini.ReadBool(rez, QStringLiteral("SendDelimiter"), false));
  SetSpeedScan(ini.ReadInteger(rez, QStringLiteral("SpeedScan"), 100));
  SetTipoEscaneo(ini.ReadInteger(rez, QStringLiteral("TipoEscaneo"), 0));

  if (wasOpen)
    Open();
}

bool TBascula::Open()
{
  const bool opened = FRS232->Open();
  if (FRS232->IsConected()) {
    if (FTipoEscaneo != 1)
      SetSpeedScan(5000);
    SetStartScan(true);
  }
  return opened;
}

void TBascula::Send(const QString& Data)
{
  QByteArray bytes = ini::toCp1252(Data);
  if (FSendTerminator)
    bytes += FTerminator;
  FRS232->Send(bytes);
}

void TBascula::RegisterReceiveCallBack(const QString& Name, ComPort::TReceiveProc ReceiveCallBack)
{
  for (const TReceiveCallBackItem& item : FListCallBack)
    if (item.Name == Name)
      return;
  FListCallBack.push_back({Name, std::move(ReceiveCallBack), FNextId++});
}

void TBascula::UnRegisterReceiveCallBack(const QString& Name, ComPort::TReceiveProc)
{
  for (auto it = FListCallBack.begin(); it != FListCallBack.end(); ++it) {
    if (it->Name == Name) {
      FListCallBack.erase(it);
      return;
    }
  }
}

void TBascula::SetSpeedScan(int Value)
{
  if (Value == FSpeedScan)
    return;
  FSpeedScan = Value;
  if (Value > 0)
    FTimer->setInterval(Value);
  AplicaEscaneo();
}

void TBascula::AplicaEscaneo()
{
  // A timer of no interval would fire on every turn of the event loop: "P" after "P", as fast
  // as the line takes them, until the port's queue is full and every write waits on it.
  if (FEscaneo && FSpeedScan > 0) {
    if (!FTimer->isActive())
      FTimer->start();
  } else {
    FTimer->stop();
  }
}

QByteArray TBascula::GetWeight() const
{
  std::lock_guard lk(CriticalSection);
  return FWeight;
}

void TBascula::SetWeight(const QByteArray& Value)
{
  std::lock_guard lk(CriticalSection);
  FWeight = Value;
  FRecibido.start();
}

std::optional<QByteArray> TBascula::PesoReciente() const
{
  std::lock_guard lk(CriticalSection);
  if (!FRecibido.isValid() || FRecibido.elapsed() > VigenciaMs())
    return std::nullopt;
  return FWeight;
}

void TBascula::SetStartScan(bool Value)
{
  FEscaneo = Value;
  FPause = !Value;
  if (Value && FSpeedScan > 0)
    FTimer->start();
  else
    AplicaEscaneo();
}

void TBascula::SetPause(bool Value)
{
  if (Value == FPause)
    return;
  FPause = Value;
  SetStartScan(!Value);
}

bool TBascula::Scanning() const { return FTimer->isActive(); }

void TBascula::Poll() { Send(QStringLiteral("P")); }

void TBascula::RS232ReceiveCallBack(const QByteArray& Data)
{
  if (FTipoEscaneo != 0) {
    // Held while the callbacks run, so they read the same Weight (the lock is re-entrant).
    std::lock_guard lk(CriticalSection);
    FWeight = Data;
    FRecibido.start();
    Deliver(Data);
  } else {
    Deliver(Data);
  }
}

void TBascula::Deliver(const QByteArray& Data)
{
  // The callbacks registered when the text arrived, in order; one that is
  // removed meanwhile (a window closing from its own callback) is not called.
  std::vector<quint64> ids;
  ids.reserve(FListCallBack.size());
  for (const TReceiveCallBackItem& item : FListCallBack)
    ids.push_back(item.Id);
  for (quint64 id : ids) {
    ComPort::TReceiveProc callBack;
    for (const TReceiveCallBackItem& item : FListCallBack)
      if (item.Id == id)
        callBack = item.ReceiveCallBackItem;
    if (callBack)
      callBack(Data);
  }
}

// --- the main window's use ---------------------------------------------------

bool AbreBascula(TBascula& Bascula)
{
  bool abierta = false;
  try {
    Bascula.LoadConfigValues();
    abierta = Bascula.Open();
  } catch (const EComError&) {
    // A malformed terminator in config.ini: the scale stays off, the program goes on.
    abierta = false;
  }
  if (!abierta)
    ui::MessageBox(QStringLiteral("No se pudo abrir el puerto de la Báscula."),
                   QStringLiteral("Error al abrir el Puerto Serial"), ui::MB_OK | ui::MB_ICONERROR);
  return abierta;
}

void SuspendeBascula(TBascula& Bascula)
{
  if (Bascula.RS232()->IsConected())
    Bascula.SetPause(true);
  Bascula.RS232()->Close();
}

QString TextoEstadoBascula(bool Activa)
{
  return Activa ? QStringLiteral("Báscula Activa") : QStringLiteral("Báscula Inactiva");
}

QString SoloPeso(const QString& Trama)
{
  QString r;
  for (const QChar c : Trama)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
      r += c;
  return r;
}

std::optional<money::Currency> PesoLeido(const QString& Trama)
{
  QString texto;
  for (const QChar c : Trama)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
        c == QLatin1Char('+'))
      texto += c;
  // A quantity is counted in kilograms: 2.756 lb or 1250 g read as such would be 2.756 kg and
  // 1250 kg (a scale switched to another unit with its own key).
  if (!UnidadAjena(Trama).isEmpty())
    return std::nullopt;
  // The scale writes its weight with a point, whatever the regional settings.
  const std::optional<money::Currency> peso = money::Currency::parse(texto);
  if (!peso || *peso < money::Currency())
    return std::nullopt;
  return peso;
}

QString UnidadAjena(const QString& Trama)
{
  auto esDigito = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
  auto esLetra = [](QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
  };
  // The letters that follow the weight's last digit, blanks between them allowed.
  qsizetype i = Trama.size();
  while (i > 0 && !esDigito(Trama.at(i - 1)))
    --i;
  if (i == 0)
    return {};
  while (i < Trama.size() && !esLetra(Trama.at(i)) && Trama.at(i) <= QLatin1Char(' '))
    ++i;
  qsizetype fin = i;
  while (fin < Trama.size() && esLetra(Trama.at(fin)))
    ++fin;
  const QString unidad = Trama.mid(i, fin - i);
  static const QStringList kOtras{QStringLiteral("lb"), QStringLiteral("lbs"), QStringLiteral("oz"),
                                  QStringLiteral("g"),  QStringLiteral("gr"),  QStringLiteral("grs")};
  for (const QString& otra : kOtras)
    if (unidad.compare(otra, Qt::CaseInsensitive) == 0)
      return unidad;
  return {};
}

QString SinRespuesta()
{
  return QStringLiteral("La báscula no envió el peso: revise que esté conectada y encendida. "
                        "La cantidad no cambió; el peso se toma en cuanto la báscula lo envíe.");
}

void AvisaSinRespuesta()
{
  ui::MessageBox(SinRespuesta(), QStringLiteral("Báscula"), ui::MB_OK | ui::MB_ICONWARNING);
}

namespace {
// The request a window waits on, by its number, while the scale has sent nothing for it.
const char* const kPedidoSinRespuesta = "PedidoPesoSinRespuesta";
}

void EsperaRespuesta(QObject* Ventana, std::function<bool()> PedidoAbierto)
{
  static quint64 pedidos = 0;
  const quint64 pedido = ++pedidos;
  Ventana->setProperty(kPedidoSinRespuesta, QVariant::fromValue(pedido));
  QTimer::singleShot(kEsperaRespuestaMs, Ventana, [Ventana, pedido, abierto = std::move(PedidoAbierto)] {
    if (Ventana->property(kPedidoSinRespuesta).toULongLong() != pedido)
      return;
    Ventana->setProperty(kPedidoSinRespuesta, QVariant());
    if (abierto())
      AvisaSinRespuesta();
  });
}

void RespuestaRecibida(QObject* Ventana) { Ventana->setProperty(kPedidoSinRespuesta, QVariant()); }

QString PesoNoValido(const QString& Trama)
{
  QString texto;
  for (const QChar c : Trama)
    if (c >= QLatin1Char(' '))
      texto += c;
  if (const QString unidad = UnidadAjena(Trama); !unidad.isEmpty())
    return QStringLiteral("La báscula envió el peso en %1 ('%2'); póngala en kilogramos (kg).")
        .arg(unidad, texto.trimmed());
  return QStringLiteral("'%1' no es un valor numérico válido").arg(texto.trimmed());
}

std::optional<money::Currency> PesoDelPedido(const QString& Trama, bool& Avisado)
{
  std::optional<money::Currency> peso = PesoLeido(Trama);
  if (!peso && !Avisado) {
    // Marked before the message: readings that arrive while it is shown are already told.
    Avisado = true;
    throw std::runtime_error(PesoNoValido(Trama).toStdString());
  }
  return peso;
}

} // namespace BasculaUnit
