#include "sales/screen/VentasThreads.h"

#include "core/data/FixedConnPool.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "platform/os/Espera.h"
#include "platform/ui/Formats.h"

#include <atomic>
#include <exception>

namespace VentasThreads {

namespace {
std::atomic<int> gVivos{0};

// The turns of the weekly look-ups at the pool.
FixedConnPool::TSemaphore& Turnos() {
  static FixedConnPool::TSemaphore turnos(TQrySemanal::kConsultasALaVez, TQrySemanal::kConsultasALaVez);
  return turnos;
}

// A turn held for the life of the object.
class TTurno {
public:
  TTurno() : tiene_(Turnos().Acquire(std::chrono::milliseconds(rezConsts::kPoolTimeoutMs))) {}
  ~TTurno() {
    if (tiene_) Turnos().Release(1);
  }
  TTurno(const TTurno&) = delete;
  TTurno& operator=(const TTurno&) = delete;
  explicit operator bool() const { return tiene_; }

private:
  bool tiene_;
};
} // namespace

std::function<void()> TQrySemanal::AntesDeConsulta;

// --- TQryComun ---------------------------------------------------------------------------------

TQryComun::TQryComun(int Articulo, quint64 IdRenglon) : FArticulo(Articulo), FIdRenglon(IdRenglon) {
  ++gVivos;
  // Self-freeing: the object goes on the main thread once the worker has ended.
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TQryComun::~TQryComun() { --gVivos; }

int TQryComun::Vivos() { return gVivos.load(); }

bool TQryComun::EsperaHilos(int ms) { return os::EsperaHasta([] { return Vivos() == 0; }, ms); }

// --- TQrySemanal -------------------------------------------------------------------------------

TQrySemanal::TQrySemanal(int Articulo, quint64 IdRenglon, QObject* Receptor, TMuestra Muestra)
    : TQryComun(Articulo, IdRenglon), FReceptor(Receptor) {
  if (Receptor && Muestra) {
    // Queued into the receiver's thread; Qt drops the call when the receiver is destroyed
    // first, and the pointer is checked again on the main thread before the call.
    QPointer<QObject> receptor(Receptor);
    connect(this, &TQrySemanal::Resultado, Receptor,
            [receptor, Muestra = std::move(Muestra)](quint64 Id, const QString& Texto) {
              if (receptor) Muestra(Id, Texto);
            },
            Qt::QueuedConnection);
  }
}

TQrySemanal::~TQrySemanal() { lstResults.clear(); }

QStringList TQrySemanal::Entradas(const std::vector<TGrupo>& Grupos) {
  if (Grupos.empty()) return {QStringLiteral("0 PZA")};
  QStringList entradas;
  for (const TGrupo& g : Grupos)
    entradas << ui::FormatCurr(QStringLiteral("#,##0.00"), g.Total) + QLatin1Char(' ') + g.NombreUnidad.trimmed();
  return entradas;
}

QString TQrySemanal::Texto(const std::vector<TGrupo>& Grupos) { return Entradas(Grupos).join(QStringLiteral(", ")); }

std::vector<TQrySemanal::TGrupo> TQrySemanal::Consulta(db::TZConnection& Conexion, int Articulo, const QDate& Hoy) {
  // Only the dates are compared: today and the eight days before it.
  db::TSql sql(Conexion, QStringLiteral("SELECT SUM(vd.cantidad) as Total,\n"
                                        "vd.Unidad, u.Nombre as NombreUnidad\n"
                                        "FROM ventasdet vd\n"
                                        "LEFT JOIN comprobantes c ON (c.venta = vd.venta)\n"
                                        "LEFT JOIN unidades u ON (vd.Unidad = u.clave)\n"
                                        "WHERE\n"
                                        "c.estatus = 'A'\n"
                                        "AND c.tipo = 'T'\n"
                                        "AND vd.Fecha >= :desde\n"
                                        "AND vd.Fecha <= :hasta\n"
                                        "AND vd.articulo = :articulo\n"
                                        "GROUP BY\n"
                                        "vd.Unidad,\n"
                                        "u.Nombre"));
  sql.p(QStringLiteral("desde"), Hoy.addDays(-8)).p(QStringLiteral("hasta"), Hoy).p(QStringLiteral("articulo"), Articulo);
  db::TZQuery& q = sql.Abre();
  std::vector<TGrupo> grupos;
  while (!q.Eof()) {
    grupos.push_back({q.FieldByName(QStringLiteral("Total")).AsCurrency(),
                      q.FieldByName(QStringLiteral("NombreUnidad")).AsString()});
    q.Next();
  }
  q.Close();
  return grupos;
}

void TQrySemanal::run() {
  try {
    FixedConnPool::TFixedConnectionPool* pool = rezConsts::PoolConexiones;
    if (!pool) return;
    // Its turn first, so the look-ups never hold more than their share of the pool.
    const TTurno turno;
    if (!turno) throw FixedConnPool::EConnPoolException(QString::fromLatin1(FixedConnPool::kMensajeTimeout));
    // Held for the query only; dropping it gives the connection back to the pool.
    FixedConnPool::TConnectionRef Connections = pool->GetConnection();
    if (AntesDeConsulta) AntesDeConsulta();
    const std::vector<TGrupo> grupos = Consulta(*Connections->Connection(), FArticulo, QDate::currentDate());
    Connections.reset();
    lstResults = Entradas(grupos);
    PrepareData();
    DoShowData();
  } catch (const std::exception& e) {
    // Nothing is shown: the label keeps its previous text.
    synlog::Log(synlog::sllWarning, QStringLiteral("TQrySemanal: %1").arg(QString::fromUtf8(e.what())));
  }
}

void TQrySemanal::PrepareData() { FData = lstResults.join(QStringLiteral(", ")); }

void TQrySemanal::DoShowData() { Q_EMIT Resultado(FIdRenglon, FData); }

} // namespace VentasThreads
