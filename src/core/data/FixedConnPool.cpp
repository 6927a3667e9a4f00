#include "core/data/FixedConnPool.h"

#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/os/Paths.h"

namespace FixedConnPool {

std::shared_ptr<TEvent> CleanupEvent;

void Inicializacion() {
  if (!CleanupEvent) CleanupEvent = std::make_shared<TEvent>(false, false);
}

void Finalizacion() { CleanupEvent.reset(); }

// --- TEvent ----------------------------------------------------------------------------

void TEvent::SetEvent() {
  {
    std::lock_guard lk(m_);
    signaled_ = true;
  }
  if (manual_) cv_.notify_all();
  else cv_.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard lk(m_);
  signaled_ = false;
}

TWaitResult TEvent::WaitFor(std::chrono::milliseconds timeout) { return WaitFor(timeout, {}); }

TWaitResult TEvent::WaitFor(std::chrono::milliseconds timeout, const std::function<bool()>& stop) {
  std::unique_lock lk(m_);
  cv_.wait_for(lk, timeout, [&] { return (stop && stop()) || signaled_; });
  if (stop && stop()) return wrAbandoned;
  if (signaled_) {
    if (!manual_) signaled_ = false;
    return wrSignaled;
  }
  return wrTimeout;
}

void TEvent::Wake() {
  // Taking the lock orders the waker's stop flag before the waiter's next look at it.
  { std::lock_guard lk(m_); }
  cv_.notify_all();
}

// --- TSemaphore --------------------------------------------------------------------------

bool TSemaphore::Acquire(std::chrono::milliseconds timeout) {
  std::unique_lock lk(m_);
  if (!cv_.wait_for(lk, timeout, [&] { return count_ > 0; })) return false;
  --count_;
  return true;
}

bool TSemaphore::Release(int n) {
  {
    std::lock_guard lk(m_);
    if (n <= 0 || count_ + n > max_) return false;
    count_ += n;
  }
  cv_.notify_all();
  return true;
}

int TSemaphore::Count() {
  std::lock_guard lk(m_);
  return count_;
}

// --- TConnectionModule ---------------------------------------------------------------------

TConnectionModule::TConnectionModule(std::shared_ptr<TPoolLock> criticalSection,
                                     std::shared_ptr<TSemaphore> semaphore)
    : FLastAccess(QDateTime::currentDateTime()), CriticalSection(std::move(criticalSection)),
      Semaphore(std::move(semaphore)) {}

TConnectionModule::~TConnectionModule() {
  try {
    sqlBase.Disconnect();
  } catch (...) {
  }
}

int32_t TConnectionModule::_AddRef() {
  std::lock_guard lk(*CriticalSection);
  return ++FRefCount;
}

int32_t TConnectionModule::_Release() {
  // Keep the lock and semaphore alive past our own destruction.
  std::shared_ptr<TPoolLock> cs = CriticalSection;
  std::shared_ptr<TSemaphore> sem = Semaphore;
  cs->lock();
  const int32_t result = --FRefCount;
  if (result != 0) FLastAccess = QDateTime::currentDateTime();
  else delete this;
  cs->unlock();
  // Back to the pool alone: one more connection is free. Outside the lock, so a waiter
  // woken by it can take the lock at once.
  if (result == 1) sem->Release(1);
  return result;
}

int32_t TConnectionModule::GetRefCount() {
  std::lock_guard lk(*CriticalSection);
  return FRefCount;
}

QDateTime TConnectionModule::GetLastAccess() {
  std::lock_guard lk(*CriticalSection);
  return FLastAccess;
}

bool TConnectionModule::ConectaInter(const QString& sServer, const QString& sDatabase, const QString& sPass,
                                     const QString& sUser, const QString& sPuerto) {
  sqlBase.Database = sDatabase;
  dm::AsignaServidor(sqlBase, sServer, sPuerto);
  sqlBase.User = sUser;
  sqlBase.Password = sPass;
  return true;
}

bool TConnectionModule::Vigente() { return FGeneracion == dm::GeneracionBasePrincipal(); }

bool TConnectionModule::ActivaConex() {
  // Noted before the destination is read: a change in between only makes it be set up again.
  FGeneracion = dm::GeneracionBasePrincipal();
  // A shop whose main database is on a server: the workers read the same one.
  if (dm::AsignaBasePrincipal(sqlBase)) return true;
  const QString archivo = rezFunc::ObtieneArchivoBD();
  if (archivo.isEmpty()) return false;
  return ConectaInter(rezFunc::ObtieneServidorBD(), os::programPath(archivo), rezFunc::ObtieneContraBD(),
                      rezFunc::ObtieneUsuarioBD(), rezFunc::ObtienePuertoBD());
}

void TConnectionModule::sqlBaseBeforeConnect() { ActivaConex(); }

void TConnectionModule::Conecta() {
  if (sqlBase.Connected()) return;
  sqlBaseBeforeConnect();
  sqlBase.Connect();
}

// --- TCleanupThread ------------------------------------------------------------------------

namespace {
std::atomic<int> gVivos{0};
}

TCleanupThread::TCleanupThread(int cleanupDelay, TFixedConnectionPool* pool, std::chrono::milliseconds minuto)
    : FCleanupDelay(cleanupDelay), FixedConnectionPool(pool), minuto_(minuto) {
  Inicializacion();
  event_ = CleanupEvent;
  ++gVivos;
}

TCleanupThread::~TCleanupThread() {
  Terminate();
  wait();
  --gVivos;
}

int TCleanupThread::Vivos() { return gVivos.load(); }

void TCleanupThread::Terminate() {
  terminated_ = true;
  if (event_) event_->Wake();
}

void TCleanupThread::run() {
  const auto espera = minuto_ * std::max(FCleanupDelay, 0);
  while (!Terminated()) {
    const TWaitResult r = event_->WaitFor(espera, [this] { return Terminated(); });
    if (r != wrTimeout || Terminated()) break;
    FixedConnectionPool->LimpiaInactivas(QDateTime::currentDateTime());
  }
}

// --- TFixedConnectionPool --------------------------------------------------------------

TFixedConnectionPool::TFixedConnectionPool(int PoolSize, int64_t Timeout, int CleanupDelay,
                                           std::chrono::milliseconds minuto)
    : FPoolSize(std::max(PoolSize, 0)), FTimeout(Timeout), FCleanupDelay(CleanupDelay), minuto_(minuto) {
  Semaphore = std::make_shared<TSemaphore>(FPoolSize, FPoolSize);
  CriticalSection = std::make_shared<TPoolLock>();
  FPool.resize(size_t(FPoolSize));
  CleanupThread = std::make_unique<TCleanupThread>(CleanupDelay, this, minuto);
  CleanupThread->start(QThread::LowPriority);
}

TFixedConnectionPool::~TFixedConnectionPool() {
  // The thread shares our slots and lock: it must be gone before they are.
  CleanupThread.reset();
  std::vector<TConnectionRef> retirados;
  {
    std::lock_guard lk(*CriticalSection);
    retirados.swap(FPool);
    for (TConnectionRef& slot : retirados) slot.reset();
  }
}

TConnectionRef TFixedConnectionPool::GetConnection() {
  // Only the low 32 bits of the timeout count, as the system's wait takes them.
  const auto espera = std::chrono::milliseconds(uint32_t(FTimeout & 0xFFFFFFFF));
  if (!Semaphore->Acquire(espera)) throw EConnPoolException(QString::fromLatin1(kMensajeTimeout));

  std::unique_lock lk(*CriticalSection);
  for (TConnectionRef& slot : FPool) {
    // An idle connection to a database the program has left (it was lent while the program
    // switched databases) is dropped and made again for the current one.
    if (slot && slot->GetRefCount() == 1 && !slot->Vigente())
      slot.reset();
    if (!slot)
      slot = TConnectionRef(new TConnectionModule(CriticalSection, Semaphore));
    else if (slot->GetRefCount() != 1)
      continue;
    // Lent to this borrower from here on, so nobody else takes it; it is connected outside
    // the lock, and a slow or silent server holds up this borrower alone.
    TConnectionRef result = slot;
    lk.unlock();
    auto* modulo = static_cast<TConnectionModule*>(result.get());
    try {
      // A new one, or an idle one the engine cut meanwhile (the server restarted, the
      // attachment was ended): never handed out dead.
      if (!modulo->sqlBase.Responde()) {
        modulo->sqlBase.Disconnect();
        modulo->Conecta();
      }
    } catch (...) {
      // A connection that did not come up gives back its permit (the borrower's reference)
      // and its slot: otherwise every failed connect would shrink the pool for good.
      result.reset();
      std::lock_guard relock(*CriticalSection);
      if (slot.get() == modulo && modulo->GetRefCount() == 1)
        slot.reset();
      throw;
    }
    // Whoever uses it first claims it: borrowers often take it on one thread and work on another.
    modulo->sqlBase.ReleaseThread();
    return result;
  }
  // Cannot happen while the semaphore counts the free slots; never keep the permit nor lend
  // a connection someone else holds.
  lk.unlock();
  Semaphore->Release(1);
  throw EConnPoolException(QString::fromLatin1(kMensajeTimeout));
}

void TFixedConnectionPool::LimpiaInactivas(const QDateTime& ahora) {
  std::lock_guard lk(*CriticalSection);
  const qint64 minutoMs = std::max<qint64>(minuto_.count(), 1);
  for (TConnectionRef& slot : FPool) {
    if (!slot || slot->GetRefCount() != 1) continue;
    const qint64 inactivo = slot->GetLastAccess().msecsTo(ahora);
    // An empty slot already counts as free, so the semaphore stays as it is.
    if (inactivo / minutoMs > FCleanupDelay) slot.reset();
  }
}

int TFixedConnectionPool::Ocupados() {
  std::lock_guard lk(*CriticalSection);
  int n = 0;
  for (const TConnectionRef& slot : FPool)
    if (slot) ++n;
  return n;
}

} // namespace FixedConnPool
