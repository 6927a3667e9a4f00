#pragma once
#include <functional>
// The database connection of the program, in the shape the windows use it:
// set the database, connect, and run queries that commit on their own unless a
// transaction was started with StartTransaction.
#include "platform/db/ZDbError.h"
#include <QHash>
#include <QString>
#include <atomic>
#include <list>
#include <memory>
#include <thread>

namespace Firebird {
class IAttachment;
class ITransaction;
}

namespace db {

class TZConnection {
public:
  TZConnection();
  ~TZConnection();
  TZConnection(const TZConnection&) = delete;
  TZConnection& operator=(const TZConnection&) = delete;

  // A file path opens the database in-process (embedded); "host:path" or a set HostName reaches a server.
  QString Database;
  QString HostName;
  int Port = 0;
  QString User = QStringLiteral("SYSDBA");
  QString Password;
  // Seconds a statement waits for a row another transaction holds before failing.
  int LockTimeout = 10;
  // Transactions started while set wait (up to LockTimeout) for rows other transactions have
  // changed or added and not committed yet, and then see them as committed, instead of reading
  // the last committed version past them: for a statement that must also reach the rows a
  // save in progress elsewhere is adding.
  bool EsperaPendientes = false;
  // Seconds a server has to answer a new connection before Connect fails: a server that
  // takes the connection and never answers (hung, stopped) otherwise holds the caller for
  // the client library's three minutes.
  int ConnectTimeout = 15;
  // Seconds a call may wait on a server before a connection of its own asks the server whether
  // it still answers (and again as often while the call goes on). A server that does not answer
  // that connection within ConnectTimeout (hung, or the network to it gone without a word) has
  // the waiting call cut: its connection is closed, and the call fails with a message saying
  // so. A slow statement on a server that answers is never cut. 0: never asked.
  int SondeoServidor = 10;

  // Throws EZDatabaseError with the engine's message when the attach fails.
  void Connect();
  void Disconnect();
  // Deletes the connected database file and disconnects (a throw-away copy).
  void DropDatabase();
  bool Connected() const { return attachment_ != nullptr; }
  // Whether the engine still serves the attachment (one round trip to a server): false once
  // it was cut (the server restarted, the attachment was ended) or when not connected.
  bool Responde();
  // The string handed to the engine: [host[/port]:]path.
  QString ConnectionString() const;

  // One explicit transaction at a time; without one every statement commits on its own.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return transaction_ != nullptr; }

  // Runs one statement without results (DDL or DML), honouring the transaction rule.
  void ExecuteDirect(const QString& sql);

  // A connection belongs to one thread at a time. The thread that connects (or first uses it
  // after ReleaseThread) owns it; use from any other thread throws.
  void ReleaseThread();
  void CheckThread() const;

  // Runs f, a call that waits on the engine (Confirma: one that commits), under the watch that
  // SondeoServidor describes. A call that watch cut fails with kServidorCortado (or, while it
  // committed, kServidorCortadoAlConfirmar), and so does every later failing call of the
  // connection. Calls may nest; the outermost one is watched.
  template <typename F>
  decltype(auto) EsperaServidor(F&& f, bool Confirma = false);

  // Plumbing for TZQuery and the service helpers.
  Firebird::IAttachment* attachment() const { return attachment_; }
  Firebird::ITransaction* transaction() const { return transaction_; }
  // Starts a transaction with the connection's parameters (caller commits or rolls back).
  Firebird::ITransaction* beginTransaction();
  // Reads outside an explicit transaction share one read-only read-committed transaction that
  // lives as long as the attachment: each statement sees what is committed when it runs, and a
  // look-up commits nothing, so it writes no page. Started on first use.
  Firebird::ITransaction* readTransaction();
  // Ends the read transaction (the next read starts another): a schema change cannot drop or
  // rebuild what an open transaction of the connection has read.
  void EndReadTransaction();
  // Statements prepared on this attachment, by their engine SQL text, so a routine that builds
  // its queries anew on every call prepares each statement once per connection. The most
  // recently used ones are kept; a schema change (ClearStatementCache) drops them all.
  std::shared_ptr<void> CachedStatement(const QString& sql);
  void CacheStatement(const QString& sql, std::shared_ptr<void> statement);
  void ClearStatementCache();
  static constexpr int StatementCacheSize = 160;
  // Bumped on every disconnect, so queries drop statements prepared on an older attachment.
  unsigned generation() const { return generation_; }
  // Alive while the current attachment is; prepared statements hold a weak reference.
  std::weak_ptr<void> attachmentToken() const { return token_; }

private:
  class TVigia;
  struct TTurno {
    TVigia* vigia;
    unsigned numero;
    bool confirma;
    ~TTurno();
  };
  TTurno EntraEspera(bool confirma);
  void RelanzaSiCortada(const TTurno& turno);
  void ParaVigia();

  std::unique_ptr<TVigia> vigia_;
  Firebird::IAttachment* attachment_ = nullptr;
  Firebird::ITransaction* transaction_ = nullptr;
  Firebird::ITransaction* lectura_ = nullptr;
  using Sentencia = std::pair<QString, std::shared_ptr<void>>;
  std::list<Sentencia> sentencias_;  // most recently used first
  QHash<QString, std::list<Sentencia>::iterator> indiceSentencias_;
  mutable std::atomic<std::thread::id> owner_{};
  unsigned generation_ = 0;
  std::shared_ptr<void> token_;
};

extern const char* const kServidorCortado;
extern const char* const kServidorCortadoAlConfirmar;

template <typename F>
decltype(auto) TZConnection::EsperaServidor(F&& f, bool Confirma) {
  if (!vigia_) return f();
  const TTurno turno = EntraEspera(Confirma);
  try {
    return f();
  } catch (const EZDatabaseError&) {
    RelanzaSiCortada(turno);
    throw;
  }
}

// Creates an empty database file (dialect 3, UTF8). forcedWrites off only for throw-away copies.
void CreateDatabase(const QString& path, bool forcedWrites = true, int pageSize = 8192);
// Backs up through the engine's service manager (what gbak -b does). The backup is written
// to the hidden partial name (os::NombreParcial) with the database file's permission bits
// (0600 when it cannot be looked at), checked (the engine's status and messages, a file that
// is not empty) and only then renamed to backupFile: a backupFile is always whole. Partial
// files that killed backups left in the folder are removed first. EZDatabaseError with the
// engine's messages otherwise, and no partial file is left.
void BackupDatabase(const QString& databasePath, const QString& backupFile, const QString& host = {});
// Restores a backup. It goes into a new hidden file beside databasePath, is checked (the
// engine's status and messages; then the new database is opened, read, and handed to
// verifica, which throws to refuse it), and only then replaces databasePath (replace=true) or
// takes its name. A failure (a truncated or foreign backup, an existing file without replace)
// throws EZDatabaseError saying why, and leaves databasePath as it was.
void RestoreDatabase(const QString& backupFile, const QString& databasePath, bool replace = false,
                     const QString& host = {}, const std::function<void(TZConnection&)>& verifica = {});

} // namespace db
