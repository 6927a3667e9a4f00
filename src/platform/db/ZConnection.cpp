#include "platform/db/ZConnection.h"
#include "platform/db/FbApi.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Parcial.h"

#include <sys/stat.h>
#include <cstdio>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>

using namespace Firebird;

namespace db {

namespace {

QByteArray local8(const QString& s) { return s.toUtf8(); }

class Xpb {
public:
  explicit Xpb(unsigned kind) {
    fb::Status st;
    builder_ = fb::util()->getXpbBuilder(st.get(), kind, nullptr, 0);
    st.check();
  }
  ~Xpb() { builder_->dispose(); }
  Xpb& tag(unsigned char t) { fb::Status st; builder_->insertTag(st.get(), t); st.check(); return *this; }
  Xpb& str(unsigned char t, const QByteArray& v) {
    fb::Status st; builder_->insertString(st.get(), t, v.constData()); st.check(); return *this;
  }
  Xpb& num(unsigned char t, int v) { fb::Status st; builder_->insertInt(st.get(), t, v); st.check(); return *this; }
  unsigned length() { fb::Status st; unsigned n = builder_->getBufferLength(st.get()); st.check(); return n; }
  const unsigned char* buffer() { fb::Status st; auto p = builder_->getBuffer(st.get()); st.check(); return p; }

private:
  IXpbBuilder* builder_;
};

QString serviceManagerName(const QString& host) {
  return host.isEmpty() ? QStringLiteral("service_mgr") : host + QStringLiteral(":service_mgr");
}

// Runs a service action and waits until the engine reports it finished; the lines it wrote.
QStringList runService(const QString& host, const std::function<void(Xpb&)>& fill) {
  QStringList lines;
  fb::Status st;
  Xpb attach(IXpbBuilder::SPB_ATTACH);
  attach.str(isc_spb_user_name, "SYSDBA");
  IService* svc = fb::provider()->attachServiceManager(st.get(), local8(serviceManagerName(host)).constData(),
                                                        attach.length(), attach.buffer());
  st.check();
  try {
    Xpb start(IXpbBuilder::SPB_START);
    fill(start);
    svc->start(st.get(), start.length(), start.buffer());
    st.check();
    const unsigned char items[] = {isc_info_svc_line};
    unsigned char result[4096];
    bool done = false;
    while (!done) {
      svc->query(st.get(), 0, nullptr, sizeof(items), items, sizeof(result), result);
      st.check();
      const unsigned char* p = result;
      const unsigned char* end = result + sizeof(result);
      bool gotLine = false;
      while (p < end && *p != isc_info_end) {
        unsigned char item = *p++;
        if (item == isc_info_svc_line) {
          unsigned len = unsigned(p[0]) | (unsigned(p[1]) << 8);
          p += 2;
          if (len > 0) {
            gotLine = true;
            lines << QString::fromUtf8(reinterpret_cast<const char*>(p), int(std::min<ptrdiff_t>(len, end - p)));
          }
          p += len;
        } else if (item == isc_info_truncated || item == isc_info_data_not_ready) {
          gotLine = true;
        } else {
          break;
        }
      }
      done = !gotLine;
    }
    svc->detach(st.get());
    st.check();
  } catch (...) {
    fb::Status st2;
    svc->detach(st2.get());
    if (st2.failed()) svc->release();
    throw;
  }
  return lines;
}

// The lines of a verbose backup or restore that tell it did not end well ("gbak: ERROR:...",
// "Backup incomplete", "Exiting before completion due to errors"), or a note that it never
// reached its closing line (a cut backup ends the engine's run early, and says so on the
// console only).
QStringList failureLines(const QStringList& lines) {
  QStringList r;
  bool finished = false;
  for (const QString& l : lines) {
    if (l.contains(QLatin1String("ERROR"), Qt::CaseInsensitive) || l.contains(QLatin1String("incomplete")) ||
        l.contains(QLatin1String("Exiting before completion")))
      r << l.trimmed();
    // The closing line of a restore, and of a backup.
    if (l.contains(QLatin1String("closing, and going home")) || l.contains(QLatin1String("committing, and finishing")))
      finished = true;
  }
  if (r.isEmpty() && !finished) r << QStringLiteral("el motor no terminó el trabajo completo");
  return r;
}

unsigned modeOf(const QString& file) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0) return 0600;
  return unsigned(st.st_mode) & 0666;
}

bool renameOver(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Rolls back the connection's explicit transaction, when there is one, and forgets it.
void rollBack(ITransaction*& transaction) {
  if (!transaction) return;
  fb::Status st;
  transaction->rollback(st.get());
  if (st.failed()) transaction->release();
  transaction = nullptr;
}

// Ends what a connection has running on an attachment that is about to go: its prepared
// statements (freed while the attachment is still there), its shared read transaction, and
// its explicit transaction (rolled back).
void endTransactions(TZConnection& connection, ITransaction*& transaction) {
  connection.ClearStatementCache();
  connection.EndReadTransaction();
  rollBack(transaction);
}

// The engine's answers for a server it could not reach or that did not answer in time.
bool SinRespuesta(IStatus* status) {
  const intptr_t* e = status->getErrors();
  if (!e || e[0] != isc_arg_gds) return false;
  switch (e[1]) {
    case isc_network_error:
    case isc_connect_reject:  // what the connect time-out gives
    case isc_net_connect_err:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_lookup_err:
    case isc_lost_db_connection:
      return true;
    default:
      return false;
  }
}

} // namespace

const char* const kServidorCortado =
    "El servidor de la base de datos dejó de responder y se cortó la conexión con él; lo que se estaba "
    "guardando no se guardó. Cierre el programa y vuelva a abrirlo cuando el servidor responda.";
const char* const kServidorCortadoAlConfirmar =
    "El servidor de la base de datos dejó de responder mientras guardaba y se cortó la conexión con él; no se "
    "sabe si lo guardado quedó registrado: revíselo al volver a abrir el programa, cuando el servidor responda.";

// The watch over the calls of a server connection. A call waits on the server's answer with no
// limit of its own: a server that is stopped, or whose network is gone without closing the
// connection, never answers and never says so. While a call has waited SondeoServidor seconds,
// a thread of the watch opens a connection of its own to the same database; a server that does
// not answer that one within the connect time-out is taken for gone, and the waiting call's
// connection is closed from this thread (the engine's abort of an attachment, which needs no
// answer), so that the call returns with a network error.
class TZConnection::TVigia {
public:
  using Reloj = std::chrono::steady_clock;

  TVigia(IAttachment* att, QByteArray conexion, QByteArray usuario, QByteArray clave, int sondeo, int espera)
      : att_(att), conexion_(std::move(conexion)), usuario_(std::move(usuario)), clave_(std::move(clave)),
        sondeo_(std::chrono::seconds(sondeo)), espera_(espera), hilo_([this] { Vigila(); }) {}

  ~TVigia() {
    {
      std::lock_guard lk(m_);
      parar_ = true;
    }
    cv_.notify_all();
    hilo_.join();
  }

  unsigned Entra(bool confirma) {
    std::lock_guard lk(m_);
    if (profundidad_++ == 0) {
      ++turno_;
      inicio_ = Reloj::now();
    }
    if (confirma) confirmando_ = true;
    return turno_;
  }

  void Sale(bool confirma) {
    std::lock_guard lk(m_);
    if (confirma) confirmando_ = false;
    --profundidad_;
  }

  // The message for a failure of the call numbered turno; empty when the watch never cut the
  // connection.
  const char* Mensaje(unsigned turno) {
    std::lock_guard lk(m_);
    if (!cortada_) return nullptr;
    return turno == turnoCortado_ && cortadoConfirmando_ ? kServidorCortadoAlConfirmar : kServidorCortado;
  }

private:
  void Vigila() {
    std::unique_lock lk(m_);
    while (!parar_) {
      if (profundidad_ == 0 || cortada_) {
        cv_.wait_for(lk, sondeo_);
        continue;
      }
      const unsigned turno = turno_;
      const Reloj::time_point hasta = std::max(inicio_, ultimaSonda_) + sondeo_;
      if (Reloj::now() < hasta) {
        cv_.wait_until(lk, hasta);
        continue;
      }
      lk.unlock();
      const bool responde = ServidorResponde();
      lk.lock();
      ultimaSonda_ = Reloj::now();
      if (!responde && !parar_ && profundidad_ > 0 && turno_ == turno) {
        cortada_ = true;
        turnoCortado_ = turno;
        cortadoConfirmando_ = confirmando_;
        // Under the lock: the call cannot end and its connection go meanwhile.
        fb::Status st;
        att_->cancelOperation(st.get(), fb_cancel_abort);
      }
    }
  }

  // A connection of its own to the same database: the server answers when it is accepted, or
  // refused for a reason of its own (a login, a file); it does not when the connect failed on
  // the network or ran out its time.
  bool ServidorResponde() const {
    try {
      Xpb dpb(IXpbBuilder::DPB);
      dpb.str(isc_dpb_user_name, usuario_);
      if (!clave_.isEmpty()) dpb.str(isc_dpb_password, clave_);
      dpb.num(isc_dpb_connect_timeout, espera_);
      fb::Status st;
      IAttachment* att = fb::provider()->attachDatabase(st.get(), conexion_.constData(), dpb.length(), dpb.buffer());
      if (st.failed()) return !SinRespuesta(st.get());
      att->detach(st.get());
      if (st.failed()) att->release();
      return true;
    } catch (...) {
      return true;
    }
  }

  IAttachment* att_;
  const QByteArray conexion_, usuario_, clave_;
  const std::chrono::seconds sondeo_;
  const int espera_;
  std::mutex m_;
  std::condition_variable cv_;
  bool parar_ = false;
  int profundidad_ = 0;
  unsigned turno_ = 0;
  Reloj::time_point inicio_{}, ultimaSonda_{};
  bool confirmando_ = false;
  bool cortada_ = false;
  unsigned turnoCortado_ = 0;
  bool cortadoConfirmando_ = false;
  std::thread hilo_;  // last: starts once everything above is set
};

TZConnection::TTurno::~TTurno() { vigia->Sale(confirma); }

TZConnection::TTurno TZConnection::EntraEspera(bool confirma) {
  return TTurno{vigia_.get(), vigia_->Entra(confirma), confirma};
}

void TZConnection::RelanzaSiCortada(const TTurno& turno) {
  if (const char* m = turno.vigia->Mensaje(turno.numero))
    throw EZDatabaseError(QString::fromUtf8(m), isc_network_error);
}

void TZConnection::ParaVigia() { vigia_.reset(); }

TZConnection::TZConnection() = default;

TZConnection::~TZConnection() {
  try {
    Disconnect();
  } catch (...) {
  }
}

QString TZConnection::ConnectionString() const {
  if (HostName.isEmpty()) return Database;
  QString host = HostName;
  if (Port > 0) host += QLatin1Char('/') + QString::number(Port);
  return host + QLatin1Char(':') + Database;
}

void TZConnection::Connect() {
  if (attachment_) return;
  Xpb dpb(IXpbBuilder::DPB);
  dpb.str(isc_dpb_user_name, local8(User.isEmpty() ? QStringLiteral("SYSDBA") : User));
  if (!Password.isEmpty()) dpb.str(isc_dpb_password, local8(Password));
  dpb.str(isc_dpb_lc_ctype, "UTF8");
  // Only a server connection uses it; the engine in this process answers at once.
  if (ConnectTimeout > 0) dpb.num(isc_dpb_connect_timeout, ConnectTimeout);
  // The engine in this process cleans old record versions as it meets them, in the statement that
  // meets them, instead of in a background thread of its own: with forced writes that thread
  // writes each page it cleans synchronously, while a sale is being saved and on the very pages
  // the save is about to change, and a till's saves then wait for it. A server is configured on
  // its own.
  if (HostName.isEmpty()) dpb.str(isc_dpb_config, "GCPolicy = cooperative");
  fb::Status st;
  IAttachment* att = fb::provider()->attachDatabase(st.get(), local8(ConnectionString()).constData(), dpb.length(),
                                                     dpb.buffer());
  if (st.failed()) fb::raiseFromStatus(st.get());
  attachment_ = att;
  token_ = std::make_shared<int>(0);
  owner_ = std::this_thread::get_id();
  // Only a server can leave a call waiting on an answer that never comes.
  const QString conexion = ConnectionString();
  if (SondeoServidor > 0 && conexion.contains(QLatin1Char(':')))
    vigia_ = std::make_unique<TVigia>(att, local8(conexion), local8(User.isEmpty() ? QStringLiteral("SYSDBA") : User),
                                      local8(Password), SondeoServidor, ConnectTimeout > 0 ? ConnectTimeout : 15);
}

void TZConnection::Disconnect() {
  if (!attachment_) return;
  // A server that no longer answers is not waited on to say goodbye either.
  EsperaServidor([this] {
    endTransactions(*this, transaction_);
    fb::Status st;
    attachment_->detach(st.get());
    if (st.failed()) attachment_->release();
  });
  ParaVigia();
  attachment_ = nullptr;
  token_.reset();
  ++generation_;
  owner_ = std::thread::id{};
}

void TZConnection::DropDatabase() {
  if (!attachment_) return;
  fb::Status st;
  EsperaServidor([&] {
    endTransactions(*this, transaction_);
    attachment_->dropDatabase(st.get());
  });
  if (st.failed()) {
    Disconnect();
    fb::raiseFromStatus(st.get());
  }
  ParaVigia();
  attachment_ = nullptr;
  token_.reset();
  ++generation_;
  owner_ = std::thread::id{};
}

bool TZConnection::Responde() {
  if (!attachment_) return false;
  fb::Status st;
  EsperaServidor([&] { attachment_->ping(st.get()); });
  return !st.failed();
}

void TZConnection::ReleaseThread() { owner_ = std::thread::id{}; }

void TZConnection::CheckThread() const {
  auto me = std::this_thread::get_id();
  auto owner = owner_.load();
  if (owner == std::thread::id{}) {
    owner_.compare_exchange_strong(owner, me);
    owner = owner_.load();
  }
  if (owner != me) {
    throw EZDatabaseError(QStringLiteral("La conexión a la base de datos pertenece a otro hilo"));
  }
}

ITransaction* TZConnection::beginTransaction() {
  if (!attachment_) throw EZDatabaseError(QStringLiteral("No hay conexión con la base de datos"));
  Xpb tpb(IXpbBuilder::TPB);
  tpb.tag(isc_tpb_write).tag(isc_tpb_read_committed).tag(EsperaPendientes ? isc_tpb_no_rec_version : isc_tpb_rec_version);
  if (LockTimeout > 0) {
    tpb.tag(isc_tpb_wait).num(isc_tpb_lock_timeout, LockTimeout);
  } else {
    tpb.tag(isc_tpb_nowait);
  }
  fb::Status st;
  ITransaction* tra = attachment_->startTransaction(st.get(), tpb.length(), tpb.buffer());
  st.check();
  return tra;
}

ITransaction* TZConnection::readTransaction() {
  if (lectura_) return lectura_;
  if (!attachment_) throw EZDatabaseError(QStringLiteral("No hay conexión con la base de datos"));
  Xpb tpb(IXpbBuilder::TPB);
  tpb.tag(isc_tpb_read).tag(isc_tpb_read_committed).tag(isc_tpb_rec_version).tag(isc_tpb_nowait);
  fb::Status st;
  lectura_ = attachment_->startTransaction(st.get(), tpb.length(), tpb.buffer());
  st.check();
  return lectura_;
}

void TZConnection::EndReadTransaction() {
  if (!lectura_) return;
  fb::Status st;
  lectura_->commit(st.get());
  if (st.failed()) lectura_->release();
  lectura_ = nullptr;
}

std::shared_ptr<void> TZConnection::CachedStatement(const QString& sql) {
  auto it = indiceSentencias_.find(sql);
  if (it == indiceSentencias_.end()) return {};
  sentencias_.splice(sentencias_.begin(), sentencias_, it.value());
  return sentencias_.front().second;
}

void TZConnection::CacheStatement(const QString& sql, std::shared_ptr<void> statement) {
  auto it = indiceSentencias_.find(sql);
  if (it != indiceSentencias_.end()) {
    sentencias_.erase(it.value());
    indiceSentencias_.erase(it);
  }
  sentencias_.emplace_front(sql, std::move(statement));
  indiceSentencias_.insert(sql, sentencias_.begin());
  while (int(sentencias_.size()) > StatementCacheSize) {
    indiceSentencias_.remove(sentencias_.back().first);
    sentencias_.pop_back();
  }
}

void TZConnection::ClearStatementCache() {
  indiceSentencias_.clear();
  sentencias_.clear();
}

void TZConnection::StartTransaction() {
  CheckThread();
  if (transaction_) throw EZDatabaseError(QStringLiteral("Ya hay una transacción activa"));
  transaction_ = EsperaServidor([this] { return beginTransaction(); });
}

void TZConnection::Commit() {
  CheckThread();
  if (!transaction_) throw EZDatabaseError(QStringLiteral("No hay una transacción activa"));
  EsperaServidor(
      [this] {
        fb::Status st;
        transaction_->commit(st.get());
        // The transaction stays open so the caller can still roll it back.
        if (st.failed()) fb::raiseFromStatus(st.get());
      },
      true);
  transaction_ = nullptr;
}

void TZConnection::Rollback() {
  CheckThread();
  EsperaServidor([this] { rollBack(transaction_); });
}

void TZConnection::ExecuteDirect(const QString& sql) {
  CheckThread();
  if (!attachment_) throw EZDatabaseError(QStringLiteral("No hay conexión con la base de datos"));
  const QByteArray text = sql.toUtf8();
  EsperaServidor([&] {
    // Direct statements are mostly schema changes: statements prepared and reads made before
    // them may hold the objects they change.
    ClearStatementCache();
    EndReadTransaction();
    fb::Status st;
    if (transaction_) {
      attachment_->execute(st.get(), transaction_, 0, text.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr,
                           nullptr);
      st.check();
      return;
    }
    ITransaction* tra = beginTransaction();
    const auto rollBackAndRaise = [&] {
      fb::Status st2;
      tra->rollback(st2.get());
      if (st2.failed()) tra->release();
      fb::raiseFromStatus(st.get());
    };
    attachment_->execute(st.get(), tra, 0, text.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    if (st.failed()) rollBackAndRaise();
    EsperaServidor(
        [&] {
          tra->commit(st.get());
          if (st.failed()) rollBackAndRaise();
        },
        true);
  });
}

void CreateDatabase(const QString& path, bool forcedWrites, int pageSize) {
  Xpb dpb(IXpbBuilder::DPB);
  dpb.str(isc_dpb_user_name, "SYSDBA");
  dpb.num(isc_dpb_sql_dialect, 3);
  dpb.num(isc_dpb_page_size, pageSize);
  dpb.str(isc_dpb_set_db_charset, "UTF8");
  dpb.str(isc_dpb_lc_ctype, "UTF8");
  dpb.num(isc_dpb_force_write, forcedWrites ? 1 : 0);
  fb::Status st;
  IAttachment* att = fb::provider()->createDatabase(st.get(), local8(path).constData(), dpb.length(), dpb.buffer());
  st.check();
  att->detach(st.get());
  if (st.failed()) att->release();
}

void BackupDatabase(const QString& databasePath, const QString& backupFile, const QString& host) {
  const QString partial = os::NombreParcial(backupFile);
  os::BorraParcialesAbandonados(QFileInfo(backupFile).absolutePath());
  QStringList failures;
  {
    const os::TArchivoParcial hold(partial, host.isEmpty() ? modeOf(databasePath) : 0600);
    // Another backup to the same name is running: its partial file is left to it.
    if (hold.Ocupado())
      throw EZDatabaseError(QStringLiteral("No se generó el respaldo ") + backupFile +
                            QStringLiteral(": otro respaldo con ese nombre está en curso"));
    try {
      failures = failureLines(runService(host, [&](Xpb& spb) {
        spb.tag(isc_action_svc_backup);
        spb.str(isc_spb_dbname, local8(databasePath));
        spb.str(isc_spb_bkp_file, local8(partial));
        spb.tag(isc_spb_verbose);
      }));
    } catch (...) {
      QFile::remove(partial);
      throw;
    }
    if (failures.isEmpty() && QFileInfo(partial).size() > 0 && renameOver(partial, backupFile)) return;
  }
  QFile::remove(partial);
  throw EZDatabaseError(QStringLiteral("No se generó el respaldo ") + backupFile +
                        (failures.isEmpty() ? QString() : QStringLiteral(": ") + failures.join(QLatin1Char(' '))));
}

void RestoreDatabase(const QString& backupFile, const QString& databasePath, bool replace, const QString& host,
                     const std::function<void(TZConnection&)>& verifica) {
  const QFileInfo target(databasePath);
  if (!replace && host.isEmpty() && target.exists())
    throw EZDatabaseError(QStringLiteral("Ya existe la base de datos ") + databasePath);
  if (host.isEmpty() && !QFileInfo(backupFile).isFile())
    throw EZDatabaseError(QStringLiteral("No existe el respaldo ") + backupFile);
  const QString fresh = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".restaurando");
  const auto dropFresh = [&] {
    if (host.isEmpty()) {
      QFile::remove(fresh);
      return;
    }
    try {
      TZConnection c;
      c.HostName = host;
      c.Database = fresh;
      c.Connect();
      c.DropDatabase();
    } catch (...) {
    }
  };
  const auto restoreInto = [&](const QString& file, bool over) {
    try {
      return failureLines(runService(host, [&](Xpb& spb) {
        spb.tag(isc_action_svc_restore);
        spb.str(isc_spb_bkp_file, local8(backupFile));
        spb.str(isc_spb_dbname, local8(file));
        spb.num(isc_spb_options, over ? isc_spb_res_replace : isc_spb_res_create);
        spb.tag(isc_spb_verbose);
      }));
    } catch (const EZDatabaseError& e) {
      throw EZDatabaseError(QStringLiteral("El respaldo no se pudo restaurar: ") + e.Message(), e.ErrorCode(),
                            e.SqlCode());
    }
  };
  dropFresh();
  try {
    const QStringList failures = restoreInto(fresh, false);
    if (!failures.isEmpty())
      throw EZDatabaseError(QStringLiteral("El respaldo no se pudo restaurar: ") + failures.join(QLatin1Char(' ')));
    // Opened and read: a file the engine cannot use never takes the database's place.
    TZConnection c;
    c.HostName = host;
    c.Database = fresh;
    c.Connect();
    TZQuery q(&c);
    q.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM rdb$relations"));
    q.Open();
    q.Close();
    if (verifica) verifica(c);
    c.Disconnect();
  } catch (const EZDatabaseError&) {
    dropFresh();
    throw;
  } catch (const std::exception& e) {
    dropFresh();
    throw EZDatabaseError(QStringLiteral("El respaldo no se pudo restaurar: ") + QString::fromUtf8(e.what()));
  }
  if (host.isEmpty()) {
    if (!renameOver(fresh, databasePath)) {
      QFile::remove(fresh);
      throw EZDatabaseError(QStringLiteral("No se pudo reemplazar la base de datos ") + databasePath);
    }
    return;
  }
  // On a server the file is out of reach: the backup, now proven, is restored again in place.
  dropFresh();
  const QStringList failures = restoreInto(databasePath, replace);
  if (!failures.isEmpty())
    throw EZDatabaseError(QStringLiteral("El respaldo no se pudo restaurar: ") + failures.join(QLatin1Char(' ')));
}

} // namespace db
