#pragma once
// The pool of database connections for worker threads. Worker threads never touch the main
// thread's data module; they borrow a connection here, bind their own queries to it, and give
// it back by dropping the reference (usually when the thread object goes).
//
// A slot is empty, idle (held by the pool alone) or lent. The semaphore counts the slots
// that are empty or idle, so a successful wait always finds one. Connections are made on
// first demand and reused; a clean-up thread drops the ones idle for longer than the
// clean-up delay.
#include "platform/db/ZConnection.h"

#include <QDateTime>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace FixedConnPool {

// Raised when no connection frees up within the pool's timeout.
class EConnPoolException : public std::runtime_error {
public:
  explicit EConnPoolException(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& Message() const { return message_; }

private:
  QString message_;
};

inline const char* const kMensajeTimeout = "Connection pool timeout. Cannot obtain a connection";

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// A Windows-style event. An auto-reset event lets one waiter through per SetEvent.
class TEvent {
public:
  explicit TEvent(bool manualReset = false, bool initialState = false)
      : manual_(manualReset), signaled_(initialState) {}
  void SetEvent();
  void ResetEvent();
  TWaitResult WaitFor(std::chrono::milliseconds timeout);
  // As WaitFor, but answers wrAbandoned as soon as stop() is true after a Wake(), without
  // taking the signal meant for another waiter.
  TWaitResult WaitFor(std::chrono::milliseconds timeout, const std::function<bool()>& stop);
  // Makes every waiter look at its stop condition.
  void Wake();

private:
  std::mutex m_;
  std::condition_variable cv_;
  bool manual_;
  bool signaled_;
};

// A counting semaphore with a maximum, as the system's: a release past the maximum fails.
class TSemaphore {
public:
  TSemaphore(int initial, int maximum) : count_(initial), max_(maximum) {}
  bool Acquire(std::chrono::milliseconds timeout);
  bool Release(int n = 1);
  int Count();

private:
  std::mutex m_;
  std::condition_variable cv_;
  int count_;
  int max_;
};

// Paces the clean-up threads; created by Inicializacion (or by the first pool) and dropped
// by Finalizacion. Threads keep their own reference, so dropping it never pulls it from
// under a running thread.
extern std::shared_ptr<TEvent> CleanupEvent;
void Inicializacion();
void Finalizacion();

// A borrowed connection. The pool's slot holds one reference; every borrower one more.
class IConnection {
public:
  virtual int32_t _AddRef() = 0;
  virtual int32_t _Release() = 0;
  // The connection the borrower binds its queries to.
  virtual db::TZConnection* Connection() = 0;
  // Read under the pool lock.
  virtual int32_t GetRefCount() = 0;
  // When the count last dropped without reaching 0; read under the pool lock.
  virtual QDateTime GetLastAccess() = 0;
  // Whether it was set up for the main database the program is on now.
  virtual bool Vigente() = 0;

protected:
  virtual ~IConnection() = default;
};

// A counted reference, as an interface variable holds one: a copy adds a reference, and
// going out of scope or reset() gives it back.
class TConnectionRef {
public:
  TConnectionRef() = default;
  explicit TConnectionRef(IConnection* p) : p_(p) { if (p_) p_->_AddRef(); }
  TConnectionRef(const TConnectionRef& o) : p_(o.p_) { if (p_) p_->_AddRef(); }
  TConnectionRef(TConnectionRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  TConnectionRef& operator=(TConnectionRef o) noexcept { std::swap(p_, o.p_); return *this; }
  ~TConnectionRef() { reset(); }
  void reset() {
    IConnection* p = p_;
    p_ = nullptr;
    if (p) p->_Release();
  }
  IConnection* get() const { return p_; }
  IConnection* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

private:
  IConnection* p_ = nullptr;
};

using TPoolLock = std::recursive_mutex;

class TConnectionModule : public IConnection {
public:
  TConnectionModule(std::shared_ptr<TPoolLock> criticalSection, std::shared_ptr<TSemaphore> semaphore);
  ~TConnectionModule() override;
  TConnectionModule(const TConnectionModule&) = delete;
  TConnectionModule& operator=(const TConnectionModule&) = delete;

  int32_t _AddRef() override;
  int32_t _Release() override;
  db::TZConnection* Connection() override { return &sqlBase; }
  int32_t GetRefCount() override;
  QDateTime GetLastAccess() override;
  bool Vigente() override;

  // Sets the connection up without connecting; always true.
  bool ConectaInter(const QString& sServer, const QString& sDatabase, const QString& sPass, const QString& sUser,
                    const QString& sPuerto);
  // The stored connection values and the main database of the program folder; false when
  // there is no database name to apply.
  bool ActivaConex();
  // Runs before every connect.
  void sqlBaseBeforeConnect();
  // Connected := true: the before-connect step, then the connect (throws the database error).
  void Conecta();

  db::TZConnection sqlBase;

private:
  int32_t FRefCount = 0;
  QDateTime FLastAccess;
  int FGeneracion = -1;   // dm::GeneracionBasePrincipal() when it was set up
  std::shared_ptr<TPoolLock> CriticalSection;
  std::shared_ptr<TSemaphore> Semaphore;
};

class TFixedConnectionPool;

class TCleanupThread : public QThread {
public:
  TCleanupThread(int cleanupDelay, TFixedConnectionPool* pool, std::chrono::milliseconds minuto);
  ~TCleanupThread() override;
  void Terminate();
  bool Terminated() const { return terminated_.load(); }
  // Clean-up threads alive in the process (for checking that a pool stops its own).
  static int Vivos();

protected:
  void run() override;

private:
  int FCleanupDelay;
  TFixedConnectionPool* FixedConnectionPool;
  std::chrono::milliseconds minuto_;
  std::shared_ptr<TEvent> event_;
  std::atomic<bool> terminated_{false};
};

class TFixedConnectionPool {
public:
  // Timeout in milliseconds (its low 32 bits are used), clean-up delay in minutes. The length
  // of a minute is one for the program; tests shorten it.
  TFixedConnectionPool(int PoolSize, int64_t Timeout, int CleanupDelay,
                       std::chrono::milliseconds minuto = std::chrono::minutes(1));
  // Stops the clean-up thread and waits for it, then drops every pooled connection.
  // Connections still lent stay usable until their borrowers let them go.
  ~TFixedConnectionPool();
  TFixedConnectionPool(const TFixedConnectionPool&) = delete;
  TFixedConnectionPool& operator=(const TFixedConnectionPool&) = delete;

  // A connected connection for the calling thread, or EConnPoolException after the timeout.
  // An idle connection the engine no longer serves is connected again first. A failed connect
  // gives back its slot and its place, and the database error goes to the caller.
  TConnectionRef GetConnection();

  // One clean-up pass: drops idle connections whose whole minutes idle up to `ahora` are
  // more than the clean-up delay. The clean-up thread runs it; callable for a given time.
  void LimpiaInactivas(const QDateTime& ahora);

  int PoolSize() const { return FPoolSize; }
  // Slots holding a connection, lent or idle.
  int Ocupados();

private:
  std::vector<TConnectionRef> FPool;
  int FPoolSize;
  int64_t FTimeout;
  int FCleanupDelay;
  std::chrono::milliseconds minuto_;
  std::unique_ptr<TCleanupThread> CleanupThread;
  std::shared_ptr<TSemaphore> Semaphore;
  std::shared_ptr<TPoolLock> CriticalSection;
};

} // namespace FixedConnPool
