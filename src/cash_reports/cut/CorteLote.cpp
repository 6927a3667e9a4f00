#include "cash_reports/cut/CorteLote.h"

#include "cash_reports/CteThreadUnit.h"
#include "cash_reports/ReimprimirImpresion.h"
#include "cash_reports/cut/items/cteRecargas.h"
#include "core/dialogs/InvProgress.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reloj.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"
#include "sales/motor/VentaGuardado.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace CorteLote {

std::function<QDateTime()> Ahora;

QDateTime AhoraPantalla() { return Ahora ? Ahora() : QDateTime::currentDateTime(); }

QString NombreItem(int item)
{
  static const QStringList nombres = {
      QStringLiteral("Anticipos de clientes"),   QStringLiteral("Abonos de clientes"),
      QStringLiteral("Dinero adicional en caja"), QStringLiteral("Devoluciones"),
      QStringLiteral("Dinero inicial en caja"),  QStringLiteral("Gastos"),
      QStringLiteral("Pago a proveedores"),      QStringLiteral("Abonos de apartados"),
      QStringLiteral("Retiros de efectivo"),     QStringLiteral("Ventas con tarjeta"),
      QStringLiteral("Ventas en efectivo"),      QStringLiteral("Ventas con vales"),
      QStringLiteral("Retiros con tarjeta"),     QStringLiteral("Recargas y servicios"),
      QStringLiteral("Dólares recibidos")};
  return item >= 0 && item < nombres.size() ? nombres.at(item) : QStringLiteral("(desconocido)");
}

void AvisaRecargasSinPago(const CorteItems::TResultadosCorte& Resultados)
{
  const QStringList& sinPago = Resultados[CorteItems::icRecargas].Avisos;
  if (!sinPago.isEmpty())
    ui::MessageBox(cteRecargas::TextoRecargasSinPago(sinPago), kTituloCorte, ui::MB_OK | ui::MB_ICONWARNING);
}

QString MensajeFallidos(const QStringList& Fallidos, bool SeGuardaria)
{
  QString texto = QStringLiteral("No se pudieron calcular todos los importes del corte.\n"
                                 "Importes que fallaron: %1.")
                      .arg(Fallidos.join(QStringLiteral(", ")));
  if (SeGuardaria)
    texto += QStringLiteral("\nEl corte no se guardó; puede hacerlo de nuevo.");
  return texto;
}

QDateTime AlSegundo(const QDateTime& t)
{
  return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

QDateTime FinCorteNuevo(db::TZConnection& conn, int Caja)
{
  // A number that is no box is refused before its lock would give it a row.
  CorteRegistros::VerificaCaja(conn, Caja);
  QDateTime fin = Ahora ? Ahora() : db::AhoraServidor(conn);
  // The documents stored since the latest cut of any box are stamped after its end, up to the
  // second after it when that cut was stored with a clock ahead of this one
  // (SelloCaja::MomentoCaja): this cut ends after them.
  const QDateTime ultimo = CorteRegistros::FinUltimoCorte(conn, 0);
  if (fin <= ultimo) {
    synlog::Log(synlog::sllWarning, QStringLiteral("El reloj va detrás del último corte (%1): el corte termina después")
                                        .arg(ultimo.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz"))));
    fin = AlSegundo(ultimo).addSecs(1);
  }
  constexpr qint64 kConfirmacionMs = 100;
  const qint64 ms = db::AhoraServidor(conn).msecsTo(AlSegundo(fin).addSecs(1));
  if (ms > 0 && ms <= 1000) {
    synlog::Log(synlog::sllInfo, QStringLiteral("El corte espera %1 ms a que termine su último segundo").arg(ms));
    QThread::msleep(static_cast<unsigned long>(ms + kConfirmacionMs));
  }
  // The end is fixed: the sales and purchases that may have been stamped up to it are waited
  // for.
  db::TTransaccion tr(conn);
  if (!VentaGuardado::BloqueaCaja(conn, Caja))
    throw CorteRegistros::ECajaOcupada(Caja);
  tr.Commit();
  return fin;
}

TConfigCorte LeeConfig(QWidget* ventana)
{
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // A hosted tab is placed by the tab area.
  if (!ventana->parentWidget())
    ui::RestauraPosicion(ventana, ini, QStringLiteral("Corte"));
  TConfigCorte c;
  // Empty is 0, every register. A text that names no register is kept as the reason a cut of
  // this register is refused: read as 0 it would count and store every register as this one.
  try {
    c.Caja = rezConsts::CajaDeEstacion(ini.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()), 0);
  } catch (const std::exception& e) {
    c.CajaNoValida = QString::fromUtf8(e.what());
  }
  c.EnableCajon =
      ini.ReadString(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("N")) == QLatin1String("S");
  return c;
}

void ImprimeCorte(const QDateTime& FechaInicial, const QDateTime& FechaFinal, const QString& Usuario,
                  const CorteRegistros::TMontosCorte& m, money::Currency Dolares, bool Preview, int Caja)
{
  rezFunc::ProtegeAccion([&] {
    ReimprimirImpresion::TImpresionesReimprimir imp;
    const ImpresionComun::TResultado r = imp.ImprimeCorte(
        FechaInicial, FechaFinal, Usuario, ReimprimirImpresion::TImportesCorte::De(m, Dolares), Preview, 0, Caja);
    // A missing template or printer has said so already; a template that does not load or
    // prepare, or a printer that refuses the job, says nothing by itself.
    using ImpresionComun::TResultado;
    if (r == TResultado::SinCopia || r == TResultado::NoCargado || r == TResultado::NoPreparado ||
        r == TResultado::SinSalida)
      ui::MessageBox(Preview ? kSinVistaCorte : kSinImpresionCorte, kTituloCorte, ui::MB_OK | ui::MB_ICONERROR);
  });
}

TLoteCorte::TLoteCorte(QWidget* owner) : QObject(owner)
{
  ProgressForm = new InvProgress::TfrmInvProgress(owner);
}

TLoteCorte::~TLoteCorte() { Abandona(); }

void TLoteCorte::Inicia(const QDateTime& FechaInicial, const QDateTime& FechaFinal, int Caja,
                        const CorteItems::TListasCorte& Listas, std::function<void()> alTerminar)
{
  if (Corriendo())
    return;
  Resultados = {};
  Fallidos.clear();
  FFallidos.clear();
  FIndices.clear();
  FAlTerminar = std::move(alTerminar);
  FTerminado = false;
  ThreadsRunning = CorteItems::kItems;
  ProgressForm->setWindowTitle(kTituloCorte);
  ProgressForm->UpdateCaption(QStringLiteral("Recuperando la Información"));
  ProgressForm->Init(CorteItems::kItems);
  ProgressForm->show();
  QCoreApplication::processEvents();

  const auto items = CorteItems::CreaItems(FechaInicial, FechaFinal, Caja, Resultados, Listas);
  for (int i = 0; i < int(items.size()); ++i)
    FIndices.insert(items[i], i);
  CorteItems::Inicia(items, this, [this](CteThreadUnit::TCorteComun* hilo) { ThreadDone(hilo); });
}

void TLoteCorte::ThreadDone(CteThreadUnit::TCorteComun* hilo)
{
  std::lock_guard<std::recursive_mutex> lock(FLock);
  const int item = FIndices.take(hilo);
  if (!hilo->Exito()) {
    FFallidos.insert(item);
    synlog::Log(synlog::sllError, QStringLiteral("%1: %2").arg(QString::fromLatin1(hilo->Clase()), hilo->Error()));
  }
  --ThreadsRunning;
  if (ProgressForm)
    ProgressForm->Step();
  if (ThreadsRunning == 0 && !FTerminado) {
    FTerminado = true;
    if (ProgressForm)
      ProgressForm->hide();
    for (int i : FFallidos)
      Fallidos << NombreItem(i);
    if (auto fin = std::exchange(FAlTerminar, {}))
      fin();
  }
}

void TLoteCorte::Abandona()
{
  FAlTerminar = {};
  if (!Corriendo())
    return;
  // The items still hand rows to the main thread; serve them until the last one ends.
  QEventLoop espera;
  QTimer revisa;
  QObject::connect(&revisa, &QTimer::timeout, &espera, [this, &espera] {
    if (!Corriendo())
      espera.quit();
  });
  revisa.start(10);
  espera.exec();
}

} // namespace CorteLote
