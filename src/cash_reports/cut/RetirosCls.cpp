#include "cash_reports/cut/RetirosCls.h"

#include "cash_reports/cut/CorteRegistros.h"
#include "cash_reports/cut/Retiros.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "cash_reports/cut/items/cteEfectivoInicial.h"
#include "core/Mensajes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Reloj.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "sales/GanchosVenta.h"

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <stdexcept>

using money::Currency;

namespace RetirosCls {

TRetiro* RetiroControl = nullptr;

namespace {
const QString kVentas = QStringLiteral("Ventas");

void Publica(int subcodigo) { Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, subcodigo); }

QString Txt(Currency v) { return v.toString(); }
} // namespace

TRetiro::TRetiro(QObject* parent) : QObject(parent)
{
  FTimer.setSingleShot(false);
  connect(&FTimer, &QTimer::timeout, this, [this] { OnTimer(); });
  // Precise: the computation starts a whole second after the movement that asked for it, so
  // the movement (stamped to the second) falls inside the window, whose end is exclusive.
  FTimerCalc.setTimerType(Qt::PreciseTimer);
  FTimerCalc.setInterval(1000);
  connect(&FTimerCalc, &QTimer::timeout, this, [this] { OnTimerCalc(); });
  FSystemStates = TSystemStates();
  RecuperaConfig();
  FLock = 0;

  GanchosVenta::AcumulaEfectivo() = [this](Currency Importe) { AddImporteVenta(Importe); };
  auto& vigilante = GanchosVenta::VigilanteRetiro();
  vigilante.Bloqueado = [this] { return FStatus == tsLock; };
  vigilante.BeginUpdate = [this] { BeginUpdate(); };
  vigilante.EndUpdate = [this] { EndUpdate(); };
  Retiros::SustraeImporteRetiro = [this](Currency Importe) { SustraeImporteRetiro(Importe); };
  Retiros::ResetRetiro = [this] { Reset(); };
  // A cut takes the drawer's cash into its count and starts a new shift: the reminder or the
  // lock of the shift it closed is decided again from the emptied drawer.
  CorteRegistros::AlGuardarCorte = [this] { Calc(); };
}

TRetiro::~TRetiro()
{
  GanchosVenta::AcumulaEfectivo() = nullptr;
  GanchosVenta::VigilanteRetiro() = {};
  Retiros::SustraeImporteRetiro = nullptr;
  Retiros::ResetRetiro = nullptr;
  CorteRegistros::AlGuardarCorte = nullptr;
  if (RetiroControl == this)
    RetiroControl = nullptr;
}

void TRetiro::RecuperaConfig()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TRetiro.RecuperaConfig"));
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  FEnableMessages = ini.ReadBool(kVentas, QStringLiteral("EnableMessages"), false);
  FDisableVentas = ini.ReadBool(kVentas, QStringLiteral("DisableVentas"), false);
  FTimeRetiro = ini.ReadInteger(kVentas, QStringLiteral("TimeRetiro"), 5);
  FCountAdvertencias = ini.ReadInteger(kVentas, QStringLiteral("CountAdvertencias"), 3);
  // A limit too large for money (written by hand) is the default one, as the sales screen's
  // reminder names it (rezConsts::cMaxVenta), not an error that leaves the program without its
  // watcher.
  try {
    FMaxVenta = Currency::fromDouble(ini.ReadFloat(kVentas, QStringLiteral("MaxVenta"), 500.0));
  } catch (const std::overflow_error&) {
    qWarning("[Ventas] MaxVenta fuera de rango: se usa 500");
    FMaxVenta = Currency(500);
  }
  // Setting the interval restarts a running timer: only a changed one is set. A timer waits
  // at most about 24.8 days: a longer wait (the settings window takes up to 999999 minutes) is
  // that, never a product that wrapped round to seconds or below zero.
  const qint64 espera = qint64(std::max(1, FTimeRetiro)) * 60000;
  if (const int intervalo = int(std::min<qint64>(espera, std::numeric_limits<int>::max()));
      FTimer.interval() != intervalo)
    FTimer.setInterval(intervalo);
  // An empty [Config] Caja keeps the register; one that names no register is no register's
  // opening cash (the drawer amount says why, ValuesInBoxUnit::TCajaThread).
  bool cajaValida = true;
  try {
    iCaja = rezConsts::CajaDeEstacion(ini.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()), iCaja);
  } catch (const std::exception& e) {
    cajaValida = false;
    qWarning("Efectivo inicial: %s", e.what());
  }

  const bool bloqueoGuardado = ini.ReadBool(kVentas, QStringLiteral("Locked"), false);
  if (!FEnableMessages) {
    // The watcher is off: nothing it started goes on, and no lock holds the sales screen, since
    // no computation would ever lift it (a withdrawal included). What was shown is taken back.
    FTimerCalc.stop();
    const bool enCurso = FStatus == tsLock || FSystemStates.Contains(tsBlinking) || FSystemStates.Contains(tsLocked) ||
                         FTimer.isActive();
    if (enCurso || bloqueoGuardado)
      Libera(enCurso);
    FStatus = tsNormal;
    FSystemStates.Exclude(tsLock);
    FSystemStates.Include(tsNormal);
  } else if (!FDisableVentas) {
    // Nothing locks the sales screen: a lock stored or in force from before DisableVentas was
    // turned off is lifted and forgotten (its status would keep the screen's commands as the
    // lock left them). The reminders go on.
    if (bloqueoGuardado)
      EscribeLocked(false);
    FSystemStates.Exclude(tsLocked);
    if (FStatus == tsLock)
      Reset();
    FStatus = tsNormal;
    FSystemStates.Exclude(tsLock);
    FSystemStates.Include(tsNormal);
  } else if (bloqueoGuardado) {
    FStatus = tsLock;
    FSystemStates.Exclude(tsNormal);
    FSystemStates.Include(tsLock);
  } else {
    FStatus = tsNormal;
    FSystemStates.Exclude(tsLock);
    FSystemStates.Include(tsNormal);
  }

  // The opening cash of the current shift: recorded after the latest cut of the box, whatever
  // its day, where the drawer amount starts counting (ValuesInBoxUnit::TCajaThread).
  FEfectivoInicial = Currency();
  if (dm::dmDatos && cajaValida) {
    try {
      // The server's clock, which stamps the opening cash.
      const QDateTime ahora = db::AhoraServidor(dm::dmDatos->sqlBase);
      const QTime t = ahora.time();
      // The cut's own opening-cash item, up to this second, as the drawer amount counts it (for
      // every box, each box from its own start).
      CteThreadUnit::TResults inicial;
      cteEfectivoInicial::TEfectivoInicial item(CorteRegistros::FinUltimoCorte(dm::dmDatos->sqlBase, iCaja),
                                                QDateTime(ahora.date(), QTime(t.hour(), t.minute(), t.second())),
                                                iCaja, &inicial);
      item.EjecutaCon(dm::dmDatos->sqlBase);
      FEfectivoInicial = inicial.Total;
    } catch (const std::exception& e) {
      qWarning("Efectivo inicial: %s", e.what());
    }
  }
}

void TRetiro::ReloadConfig() { RecuperaConfig(); }

void TRetiro::EscribeLocked(bool valor)
{
  // The lock lives in memory; config.ini only carries it across a restart. A file that cannot
  // be written (read-only, a full disk) keeps the watcher working and is told once a run,
  // never thrown out of the computation's or the timer's notification.
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    if (ini.ReadBool(kVentas, QStringLiteral("Locked"), false) == valor)
      return;
    ini.WriteBool(kVentas, QStringLiteral("Locked"), valor);
    ini.UpdateFile();
  } catch (const std::exception& e) {
    synlog::Log(synlog::sllError, QStringLiteral("No se guardó [Ventas] Locked=%1: %2").arg(int(valor)).arg(QString::fromUtf8(e.what())));
    if (FAvisoConfig)
      return;
    FAvisoConfig = true;
    ui::MessageBox(QStringLiteral("No se pudo guardar en config.ini si las ventas están bloqueadas por el retiro de "
                                  "efectivo:\n%1\nEl aviso de retiro sigue funcionando; al reiniciar el programa "
                                  "las ventas pueden quedar bloqueadas o desbloqueadas como estaban antes.")
                       .arg(QString::fromUtf8(e.what())),
                   ui::ApplicationTitle(), ui::MB_OK | ui::MB_ICONWARNING);
  }
}

void TRetiro::AddImporteVenta(Currency Importe)
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TRetiro.AddImporteVenta"));
  log.Log(synlog::sllInfo, QStringLiteral("FVenta %1 Importe %2 FMaxVenta %3 FEfectivoInicial %4 Limite %5")
                               .arg(Txt(FVenta), Txt(Importe), Txt(FMaxVenta), Txt(FEfectivoInicial), Txt(FMaxVenta + FEfectivoInicial)));
  FVenta += Importe;
  FTimerCalc.start();
}

void TRetiro::SustraeImporteRetiro(Currency Importe)
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TRetiro.SustraeImporteRetiro"));
  log.Log(synlog::sllInfo, QStringLiteral("FVenta %1 Importe %2 FMaxVenta %3 FEfectivoInicial %4 Limite %5")
                               .arg(Txt(FVenta), Txt(Importe), Txt(FMaxVenta), Txt(FEfectivoInicial), Txt(FMaxVenta + FEfectivoInicial)));
  FVenta -= Importe;
  if (FVenta <= FMaxVenta + FEfectivoInicial &&
      (FSystemStates.Contains(tsBlinking) || FSystemStates.Contains(tsLocked)))
    FTimerCalc.start();
}

void TRetiro::OnTimerCalc()
{
  FTimerCalc.stop();
  Calc();
}

void TRetiro::Calc()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TRetiro.Calc"));
  if (!FEnableMessages)
    return;
  auto* hilo = new ValuesInBoxUnit::TCajaThread(this);
  // Computations may overlap and end in any order: one started before the amount last taken
  // read the drawer before it, and is dropped.
  const quint64 calculo = ++FCalculos;
  // The limit sits on the opening cash of the shift the amount counts: a cut taken since the
  // settings were read has started a new one, with its own opening cash or none.
  hilo->OnNotifyData = [this, hilo, calculo](Currency Value) {
    if (calculo < FCalculoTomado) {
      synlog::Log(synlog::sllInfo, QStringLiteral("TRetiro: se descarta el cálculo %1 (%2), ya se tomó el %3")
                                       .arg(calculo)
                                       .arg(Txt(Value))
                                       .arg(FCalculoTomado));
      return;
    }
    FCalculoTomado = calculo;
    FEfectivoInicial = hilo->EfectivoInicial();
    SetVentaReal(Value);
  };
  hilo->start();
}

void TRetiro::SetVentaReal(Currency Value)
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TRetiro.SetVentaReal"));
  log.Log(synlog::sllInfo, QStringLiteral("FVenta %1 Importe %2 FMaxVenta %3 FEfectivoInicial %4 Limite %5")
                               .arg(Txt(FVenta), Txt(Value), Txt(FMaxVenta), Txt(FEfectivoInicial), Txt(FMaxVenta + FEfectivoInicial)));
  FVenta = Value;
  if (FVenta >= FMaxVenta + FEfectivoInicial) {
    Start();
    return;
  }
  Libera(true);
}

void TRetiro::Libera(bool Publicar)
{
  EscribeLocked(false);
  FSystemStates.Exclude(tsLocked);
  FSystemStates.Exclude(tsBlinking);
  if (Publicar)
    Publica(Mensajes::WM_CANCELTIMERMESSAGE);
  Reset();
}

void TRetiro::Start()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TRetiro.Start"));
  if (FSystemStates.Contains(tsLocked))
    return;
  if (FStatus != tsLock) {
    FTimer.start();
    FSystemStates.Include(tsBlinking);
  }
  Publica(Mensajes::WM_EVENTRETIRO);
}

void TRetiro::OnTimer()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TRetiro.OnTimer"));
  ++FCount;
  Publica(Mensajes::WM_EVENTRETIRO);
  FSystemStates.Include(tsBlinking);
  if (FCount >= FCountAdvertencias) {
    if (FDisableVentas) {
      FStatus = tsLock;
      FSystemStates.Exclude(tsNormal);
      FSystemStates.Include(tsLock);
      Publica(Mensajes::WM_LOCKWINDOW);
      FSystemStates.Exclude(tsBlinking);
      FSystemStates.Include(tsLocked);
      FTimer.stop();
      EscribeLocked(true);
    }
    FCount = 0;
  }
}

void TRetiro::Reset()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TRetiro.Reset"));
  FCount = 0;
  FTimer.stop();
  if (FStatus == tsLock) {
    FStatus = tsNormal;
    FSystemStates.Exclude(tsLock);
    FSystemStates.Include(tsNormal);
    Publica(Mensajes::WM_UNLOCKWINDOW);
  }
}

void TRetiro::BeginUpdate() { ++FLock; }

void TRetiro::EndUpdate()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TRetiro.EndUpdate"));
  --FLock;
  if (FStatus == tsLock && FDisableVentas) {
    FSystemStates.Include(tsLocked);
    Publica(Mensajes::WM_LOCKWINDOW);
    FTimer.stop();
  }
  if (FLock == 0)
    Calc();
}

} // namespace RetirosCls
