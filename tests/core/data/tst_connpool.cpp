// The pool of worker connections against the real database of a program folder: the wait
// for a free connection, reuse, the idle clean-up, failed connects and stopping the pool.
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"

#include "core/dm.h"

#include "core/data/FixedConnPool.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using FixedConnPool::EConnPoolException;
using FixedConnPool::TCleanupThread;
using FixedConnPool::TConnectionRef;
using FixedConnPool::TFixedConnectionPool;
using namespace std::chrono_literals;

namespace {

// The engine's number for the attachment: tells two connections apart, and one reused.
qlonglong attachmentId(db::TZConnection& c) {
  return testenv::scalar(c, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).toLongLong();
}

// A gate the main thread opens to let worker threads finish.
class Gate {
public:
  void open() {
    { std::lock_guard lk(m_); open_ = true; }
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock lk(m_);
    cv_.wait(lk, [&] { return open_; });
  }

private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

} // namespace

class TestConnPool : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private Q_SLOTS:
  void init() { folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo")); }
  void cleanup() {
    QCOMPARE(TCleanupThread::Vivos(), 0);
    if (dm::dmDatos) {
      // Back to the program folder's own database, for the worker connections of the tests after.
      ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
          .WriteString(QStringLiteral("BaseDato"), QStringLiteral("Conexion"), QStringLiteral("Local"));
      dm::ConectaBaseDatos();
      delete dm::dmDatos;
    }
    folder_.reset();
  }

  void connectionsReachTheProgramDatabase() {
    TFixedConnectionPool pool(10, 1000, 5);
    TConnectionRef c = pool.GetConnection();
    QVERIFY(c->Connection()->Connected());
    QCOMPARE(c->Connection()->Database, folder_->ventas());
    QCOMPARE(testenv::scalar(*c->Connection(), QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")),
             QFileInfo(folder_->ventas()).canonicalFilePath());
    QCOMPARE(c->GetRefCount(), 2);   // the slot and the borrower
  }

  void eleventhWaitsThenTimesOut() {
    TFixedConnectionPool pool(10, 400, 5);
    Gate release;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 10; ++i) {
      workers.emplace_back([&] {
        try {
          TConnectionRef c = pool.GetConnection();
          attachmentId(*c->Connection());
          ++ready;
          release.wait();
        } catch (...) {
          ++failures;
          ++ready;
        }
      });
    }
    QTRY_COMPARE_WITH_TIMEOUT(ready.load(), 10, 20000);
    QCOMPARE(failures.load(), 0);

    QElapsedTimer t;
    t.start();
    bool raised = false;
    try {
      pool.GetConnection();
    } catch (const EConnPoolException& e) {
      raised = true;
      QCOMPARE(e.Message(), QStringLiteral("Connection pool timeout. Cannot obtain a connection"));
    }
    const qint64 waited = t.elapsed();
    QVERIFY(raised);
    QVERIFY2(waited >= 390, qPrintable(QString::number(waited)));

    // Once the workers let go, the main thread gets one of the connections they used.
    release.open();
    for (std::thread& w : workers) w.join();
    TConnectionRef c = pool.GetConnection();
    QVERIFY(attachmentId(*c->Connection()) > 0);
    QCOMPARE(pool.Ocupados(), 10);
  }

  void aConnectionTakenOnOneThreadWorksOnAnother() {
    TFixedConnectionPool pool(2, 1000, 5);
    TConnectionRef c = pool.GetConnection();
    attachmentId(*c->Connection());
    c.reset();
    // Taken here, used by a worker, as threads that take theirs in the constructor do.
    TConnectionRef again = pool.GetConnection();
    QString error;
    qlonglong id = 0;
    std::thread worker([&] {
      try {
        id = attachmentId(*again->Connection());
      } catch (const db::EZDatabaseError& e) {
        error = e.Message();
      }
    });
    worker.join();
    QCOMPARE(error, QString());
    QVERIFY(id > 0);
  }

  void releasedConnectionIsReused() {
    TFixedConnectionPool pool(10, 1000, 5);
    TConnectionRef c = pool.GetConnection();
    db::TZConnection* first = c->Connection();
    const qlonglong id = attachmentId(*first);
    c.reset();
    TConnectionRef again = pool.GetConnection();
    QCOMPARE(again->Connection(), first);
    QCOMPARE(attachmentId(*again->Connection()), id);
    QCOMPARE(pool.Ocupados(), 1);
  }

  // An idle connection the engine cut meanwhile (the server restarted, an administrator
  // ended the attachment) is never lent again: the next borrower gets a new one that works.
  // Should the database be out of reach just then, the borrower gets the database's error and
  // the pool is no smaller for it.
  void aBrokenIdleConnectionIsMadeAgain_data() {
    QTest::addColumn<bool>("baseAusente");
    QTest::newRow("la base a la mano") << false;
    QTest::newRow("la base fuera un momento") << true;
  }
  void aBrokenIdleConnectionIsMadeAgain() {
    QFETCH(bool, baseAusente);
    TFixedConnectionPool pool(1, 300, 5);
    TConnectionRef c = pool.GetConnection();
    const qlonglong id = attachmentId(*c->Connection());
    c.reset();
    {
      db::TZConnection admin;
      admin.Database = folder_->ventas();
      admin.Connect();
      admin.ExecuteDirect(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(id));
    }
    if (baseAusente) {
      // The engine still knows the file it had open under its name: the program is moved to
      // a folder without one instead.
      QTemporaryDir vacia;
      os::setProgramFolder(vacia.path());
      QVERIFY_THROWS_EXCEPTION(db::EZDatabaseError, pool.GetConnection());
      os::setProgramFolder(folder_->path());
    }
    TConnectionRef again = pool.GetConnection();
    qlonglong otro = 0;
    QString error;
    try {
      otro = attachmentId(*again->Connection());
    } catch (const db::EZDatabaseError& e) {
      error = e.Message();
    }
    QCOMPARE(error, QString());
    QVERIFY(otro > 0 && otro != id);
    QCOMPARE(pool.Ocupados(), 1);
  }

  // A worker whose new connection waits on a server that does not answer holds up only
  // itself: the other threads give back and take their connections meanwhile.
  void aSlowConnectHoldsUpNoOneElse() {
    testenv::ServidorFirebird servidor(QStringLiteral("clave-pool"));
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    QVERIFY(servidor.PonBase(folder_->ventas()));
    servidor.EscribeConexion(folder_->file(QStringLiteral("config.ini")), servidor.Base());
    QVERIFY(dm::ConectaBaseDatos());
    TFixedConnectionPool pool(2, 1000, 5);
    TConnectionRef c = pool.GetConnection();
    QVERIFY(attachmentId(*c->Connection()) > 0);

    servidor.Suspende();
    std::atomic<bool> terminado{false};
    std::thread trabajador([&] {
      try {
        pool.GetConnection();
      } catch (...) {
      }
      terminado = true;
    });
    QTest::qWait(1000);   // the worker is connecting by now
    QElapsedTimer reloj;
    reloj.start();
    c.reset();
    const qint64 ms = reloj.elapsed();
    const bool seguia = !terminado;
    servidor.Reanuda();
    trabajador.join();
    QVERIFY(seguia);
    QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
  }

  void idleConnectionsAreDropped_data() {
    QTest::addColumn<int>("minutosInactiva");
    QTest::addColumn<bool>("eliminada");
    QTest::newRow("4 minutos") << 4 << false;
    QTest::newRow("5 minutos: no más que el retardo") << 5 << false;
    QTest::newRow("6 minutos") << 6 << true;
    QTest::newRow("una hora") << 60 << true;
  }
  void idleConnectionsAreDropped() {
    QFETCH(int, minutosInactiva);
    QFETCH(bool, eliminada);
    TFixedConnectionPool pool(10, 1000, 5);
    TConnectionRef c = pool.GetConnection();
    const qlonglong id = attachmentId(*c->Connection());
    const QDateTime lastAccess = QDateTime::currentDateTime();
    c.reset();
    pool.LimpiaInactivas(lastAccess.addSecs(60 * minutosInactiva + 30));
    QCOMPARE(pool.Ocupados(), eliminada ? 0 : 1);
    TConnectionRef next = pool.GetConnection();
    QCOMPARE(attachmentId(*next->Connection()) != id, eliminada);
  }

  void lentConnectionsAreNeverDropped() {
    TFixedConnectionPool pool(10, 1000, 5);
    TConnectionRef c = pool.GetConnection();
    pool.LimpiaInactivas(QDateTime::currentDateTime().addDays(1));
    QCOMPARE(pool.Ocupados(), 1);
    QVERIFY(attachmentId(*c->Connection()) > 0);
  }

  void cleanupThreadDropsIdleConnections() {
    // A "minute" of 20 ms: the thread wakes every 20 ms and drops connections idle over 20 ms.
    TFixedConnectionPool pool(3, 1000, 1, 20ms);
    TConnectionRef a = pool.GetConnection();
    TConnectionRef b = pool.GetConnection();
    QCOMPARE(pool.Ocupados(), 2);
    b.reset();
    QTRY_COMPARE_WITH_TIMEOUT(pool.Ocupados(), 1, 5000);   // b idle, dropped; a lent, kept
    QVERIFY(attachmentId(*a->Connection()) > 0);
  }

  void failedConnectLeavesThePoolUsable() {
    const QString ventas = folder_->ventas();
    QVERIFY(QFile::rename(ventas, ventas + QStringLiteral(".fuera")));
    TFixedConnectionPool pool(3, 300, 5);
    // More failures than slots: each must give back its slot and its permit, so every call
    // fails at once with the database's own error, never with a timeout or a dead connection.
    for (int i = 0; i < 7; ++i) {
      bool dbError = false;
      try {
        TConnectionRef c = pool.GetConnection();
        QFAIL("a connection came back without a database");
      } catch (const db::EZDatabaseError& e) {
        dbError = !e.Message().isEmpty();
      } catch (const EConnPoolException&) {
        QFAIL(qPrintable(QStringLiteral("timed out at try %1: a permit was lost").arg(i + 1)));
      }
      QVERIFY(dbError);
      QCOMPARE(pool.Ocupados(), 0);
    }
    QVERIFY(QFile::rename(ventas + QStringLiteral(".fuera"), ventas));
    std::vector<TConnectionRef> all;
    for (int i = 0; i < 3; ++i) {
      all.push_back(pool.GetConnection());
      QVERIFY(all.back()->Connection()->Connected());
    }
    QVERIFY_THROWS_EXCEPTION(EConnPoolException, pool.GetConnection());
  }

  void destroyingWhileTheCleanupThreadWaitsIsQuick() {
    QElapsedTimer t;
    {
      TFixedConnectionPool pool(10, 1000, 5);
      TConnectionRef c = pool.GetConnection();
      c.reset();
      QCOMPARE(TCleanupThread::Vivos(), 1);
      t.start();
    }
    // The thread woke at once and was waited for: nothing runs after the pool is gone.
    QVERIFY(t.elapsed() < 2000);
    QCOMPARE(TCleanupThread::Vivos(), 0);
  }

  void destroyingWhileTheCleanupThreadWorks() {
    // Passes every millisecond while connections come and go; the pool is torn down in the
    // middle of it, again and again.
    for (int round = 0; round < 25; ++round) {
      auto pool = std::make_unique<TFixedConnectionPool>(2, 1000, 1, 1ms);
      {
        TConnectionRef c = pool->GetConnection();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
      pool.reset();
      QCOMPARE(TCleanupThread::Vivos(), 0);
    }
  }

  void aLentConnectionOutlivesThePool() {
    auto pool = std::make_unique<TFixedConnectionPool>(2, 1000, 5);
    TConnectionRef c = pool->GetConnection();
    pool.reset();
    QVERIFY(attachmentId(*c->Connection()) > 0);
    c.reset();
  }

  void stoppingOnePoolLeavesTheOtherCleaning() {
    TFixedConnectionPool keeps(2, 1000, 1, 20ms);
    {
      TFixedConnectionPool other(2, 1000, 1, 20ms);
    }
    TConnectionRef c = keeps.GetConnection();
    c.reset();
    QCOMPARE(keeps.Ocupados(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(keeps.Ocupados(), 0, 5000);
  }
};

TOLVAR_TEST_MAIN(TestConnPool)
#include "tst_connpool.moc"
