// The database layer against a real embedded engine: exact money, text, transactions and the
// scoped transaction guard, RETURNING, parameters, many connections and threads, backup and restore.
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"

#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/SqlScript.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

using db::EZDatabaseError;
using db::TZConnection;
using db::TZQuery;
using money::Currency;

class TestDatabase : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  QString path_;
  std::unique_ptr<TZConnection> conn_;
  std::unique_ptr<testenv::ServidorFirebird> servidor_;

  // A server of the test's own holding a database with the table t, started once.
  void arrancaServidor() {
    if (servidor_) return;
    auto s = std::make_unique<testenv::ServidorFirebird>(QStringLiteral("clave-espera"));
    QString error;
    QVERIFY2(s->Inicia(&error), qPrintable(error));
    const QString origen = tmp_.filePath(QStringLiteral("servida.fdb"));
    db::CreateDatabase(origen, false);
    {
      TZConnection c;
      c.Database = origen;
      c.Connect();
      c.ExecuteDirect(QStringLiteral("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, n INTEGER)"));
      c.ExecuteDirect(QStringLiteral("INSERT INTO t (id, n) VALUES (1, 0)"));
    }
    QVERIFY(s->PonBase(origen));
    servidor_ = std::move(s);
  }
  // Asked after sondeo seconds whether the server still answers, and given 3 to answer.
  std::unique_ptr<TZConnection> abreEnServidor(int sondeo = 2) {
    auto c = std::make_unique<TZConnection>();
    servidor_->Asigna(*c, servidor_->Base());
    c->ConnectTimeout = 3;
    c->SondeoServidor = sondeo;
    c->Connect();
    return c;
  }

  std::unique_ptr<TZConnection> open() {
    auto c = std::make_unique<TZConnection>();
    c->Database = path_;
    c->Connect();
    return c;
  }
  // How a statement ended that waited for a row another connection held.
  struct TEsperaFila {
    bool conflicto = false;
    QString causa;
    qint64 ms = 0;
  };
  // holder takes a row with toma in a transaction; the waiter, with a lock time-out of segundos,
  // runs espera in a transaction of its own; both are rolled back.
  TEsperaFila esperaFilaTomada(TZConnection& holder, TZConnection& waiter, const QString& toma, int segundos,
                               const std::function<void()>& espera) {
    TEsperaFila r;
    holder.StartTransaction();
    db::TSql(holder, toma).Ejecuta();
    waiter.LockTimeout = segundos;
    waiter.StartTransaction();
    QElapsedTimer reloj;
    reloj.start();
    try {
      espera();
    } catch (const EZDatabaseError& e) {
      r.conflicto = db::EsConflicto(e);
      r.causa = QStringLiteral("%1 %2").arg(e.ErrorCode()).arg(e.Message());
    }
    r.ms = reloj.elapsed();
    waiter.Rollback();
    holder.Rollback();
    return r;
  }
  int count(TZConnection& c, const QString& table) {
    return testenv::scalar(c, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    path_ = tmp_.filePath(QStringLiteral("prueba.fdb"));
    db::CreateDatabase(path_, false);
    conn_ = open();
    db::RunScript(*conn_, QStringLiteral(R"(
      CREATE TABLE importes (id INTEGER NOT NULL PRIMARY KEY, monto NUMERIC(18,4), texto VARCHAR(100),
                             fijo CHAR(10), nota BLOB SUB_TYPE TEXT, foto BLOB SUB_TYPE 0,
                             fecha DATE, hora TIME, momento TIMESTAMP, tasa DOUBLE PRECISION);
      CREATE GENERATOR gen_folios;
      CREATE TABLE folios (clave INTEGER NOT NULL PRIMARY KEY, nombre VARCHAR(30));
      SET TERM ^ ;
      CREATE TRIGGER folios_bi FOR folios BEFORE INSERT AS
      BEGIN
        IF (NEW.clave IS NULL) THEN NEW.clave = GEN_ID(gen_folios, 1);
      END^
      CREATE PROCEDURE duplica (n INTEGER) RETURNS (doble INTEGER) AS
      BEGIN
        doble = n * 2;
        SUSPEND;
      END^
      SET TERM ; ^
      COMMIT;
      INSERT INTO folios (nombre) VALUES ('uno; con punto y coma');
    )"));
  }

  void cleanup() {
    if (conn_->InTransaction()) conn_->Rollback();
    conn_->ExecuteDirect(QStringLiteral("DELETE FROM importes"));
  }

  void moneyRoundTrips_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("raw");
    QTest::newRow("diezmilésimo") << "0.0001" << 1LL;
    QTest::newRow("precio") << "19.99" << 199900LL;
    QTest::newRow("negativo") << "-0.5" << -5000LL;
    QTest::newRow("máximo") << "99999999999999.9999" << 999999999999999999LL;
    QTest::newRow("mínimo") << "-99999999999999.9999" << -999999999999999999LL;
    QTest::newRow("cero") << "0" << 0LL;
  }
  void moneyRoundTrips() {
    QFETCH(QString, text);
    QFETCH(qlonglong, raw);
    // Through a bound parameter.
    TZQuery ins(conn_.get());
    ins.SQL.setText(QStringLiteral("INSERT INTO importes (id, monto) VALUES (1, :monto)"));
    ins.ParamByName(QStringLiteral("monto")).setAsCurrency(Currency::fromRaw(raw));
    ins.ExecSQL();
    // Through an SQL literal, the way composed statements write numbers.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO importes (id, monto) VALUES (2, %1)").arg(text));

    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT id, monto, monto * 3 AS triple, SUM(monto) OVER () AS total FROM importes ORDER BY id"));
    q.Open();
    QCOMPARE(q.RecordCount(), 2);
    for (; !q.Eof(); q.Next()) {
      QCOMPARE(q.FieldByName(QStringLiteral("monto")).AsCurrency().raw(), raw);
      QCOMPARE(q.FieldByName(QStringLiteral("MONTO")).AsCurrency(), Currency::parse(text).value());
    }
    q.First();
    QCOMPARE(q.FieldByName(QStringLiteral("total")).AsCurrency().raw(), raw * 2 / 1);
  }

  void textRoundTrips_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("acentos") << QStringLiteral("Piñata ´ café €");
    QTest::newRow("comilla") << QStringLiteral("Dulces O'Brien's \"lo mejor\"");
    QTest::newRow("inyección") << QStringLiteral("x'); DELETE FROM folios; --");
    QTest::newRow("vacío") << QString();
  }
  void textRoundTrips() {
    QFETCH(QString, value);
    TZQuery ins(conn_.get());
    ins.SQL.setText(QStringLiteral("INSERT INTO importes (id, texto, fijo, nota) VALUES (:id, :t, :f, :n)"));
    ins.ParamByName(QStringLiteral("id")).setAsInteger(7);
    ins.ParamByName(QStringLiteral("t")).setAsString(value);
    ins.ParamByName(QStringLiteral("f")).setAsString(value.left(10));
    ins.ParamByName(QStringLiteral("n")).setAsMemo(value);
    ins.ExecSQL();
    QCOMPARE(ins.RowsAffected(), 1);

    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT texto, fijo, nota FROM importes WHERE texto IS NOT DISTINCT FROM :t"));
    q.ParamByName(QStringLiteral("t")).setAsString(value);
    q.Open();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.FieldByName(QStringLiteral("texto")).AsString(), value);
    QCOMPARE(q.FieldByName(QStringLiteral("fijo")).AsString(), value.left(10).trimmed());
    QCOMPARE(q.FieldByName(QStringLiteral("nota")).AsString(), value);
    QCOMPARE(count(*conn_, QStringLiteral("folios")), 1);
  }

  void otherTypesRoundTrip() {
    const QDate fecha(2026, 12, 31);
    const QTime hora(23, 59, 58);
    const QDateTime momento(QDate(2024, 2, 29), QTime(7, 5, 3, 120));
    QByteArray foto;
    for (int i = 0; i < 100000; ++i) foto.append(char(i % 251));
    TZQuery ins(conn_.get());
    ins.SQL.setText(QStringLiteral(
        "INSERT INTO importes (id, fecha, hora, momento, foto, tasa, monto) VALUES (:id, :f, :h, :m, :foto, :tasa, :monto)"));
    ins.ParamByName(QStringLiteral("id")).setAsInteger(3);
    ins.ParamByName(QStringLiteral("f")).setAsDate(fecha);
    ins.ParamByName(QStringLiteral("h")).setAsTime(hora);
    ins.ParamByName(QStringLiteral("m")).setAsDateTime(momento);
    ins.ParamByName(QStringLiteral("foto")).setAsBlob(foto);
    ins.ParamByName(QStringLiteral("tasa")).setAsFloat(0.16);
    ins.ParamByName(QStringLiteral("monto")).Clear();
    ins.ExecSQL();

    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT * FROM importes WHERE id = 3"));
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("fecha")).AsDate(), fecha);
    QCOMPARE(q.FieldByName(QStringLiteral("fecha")).AsString(), QStringLiteral("31/12/2026"));
    QCOMPARE(q.FieldByName(QStringLiteral("hora")).AsTime(), hora);
    QCOMPARE(q.FieldByName(QStringLiteral("momento")).AsDateTime(), momento);
    QCOMPARE(q.FieldByName(QStringLiteral("foto")).AsBytes(), foto);
    QCOMPARE(q.FieldByName(QStringLiteral("tasa")).AsFloat(), 0.16);
    QVERIFY(q.FieldByName(QStringLiteral("monto")).IsNull());
    QCOMPARE(q.FieldByName(QStringLiteral("monto")).AsCurrency(), Currency());
    QVERIFY(q.FieldByName(QStringLiteral("texto")).AsString().isEmpty());
  }

  void cursorAndErrors() {
    for (int i = 1; i <= 5; ++i) {
      conn_->ExecuteDirect(QStringLiteral("INSERT INTO importes (id, monto) VALUES (%1, %1.25)").arg(i));
    }
    TZQuery q(conn_.get());
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("SELECT id, monto FROM importes"));
    q.SQL.Add(QStringLiteral("WHERE id >= :desde ORDER BY id"));
    q.ParamByName(QStringLiteral("desde")).setAsInteger(2);
    q.Open();
    QCOMPARE(q.RecordCount(), 4);
    QStringList seen;
    for (q.First(); !q.Eof(); q.Next()) seen << q.FieldByName(QStringLiteral("id")).AsString();
    QCOMPARE(seen, QStringList({"2", "3", "4", "5"}));
    QCOMPARE(q.FieldByName(QStringLiteral("monto")).AsString(), QStringLiteral("5.25"));
    // Changing the SQL keeps a value of a parameter that keeps its name.
    q.SQL.setText(QStringLiteral("SELECT COUNT(*) AS n FROM importes WHERE id >= :DESDE"));
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("n")).AsInteger(), 4);

    QVERIFY_THROWS_EXCEPTION(EZDatabaseError, q.FieldByName(QStringLiteral("nada")));
    QVERIFY_THROWS_EXCEPTION(EZDatabaseError, q.ParamByName(QStringLiteral("nada")));
    q.SQL.setText(QStringLiteral("SELECT * FROM tabla_que_no_existe"));
    try {
      q.Open();
      QFAIL("expected an error");
    } catch (const EZDatabaseError& e) {
      QVERIFY2(e.Message().contains(QStringLiteral("TABLA_QUE_NO_EXISTE")), qPrintable(e.Message()));
    }
    // An empty result is at Eof at once.
    q.SQL.setText(QStringLiteral("SELECT id FROM importes WHERE id < 0"));
    q.Open();
    QVERIFY(q.Eof());
    QVERIFY(q.IsEmpty());
    QVERIFY(q.FieldByName(QStringLiteral("id")).IsNull());
    // A selectable procedure.
    q.SQL.setText(QStringLiteral("SELECT doble FROM duplica(:n)"));
    q.ParamByName(QStringLiteral("n")).setAsInteger(21);
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("doble")).AsInteger(), 42);
  }

  // Row by row: each row in turn is the current one, never more than one is held, another
  // statement can run meanwhile on the same connection, and a failure inside ends the read
  // with nothing left open.
  void rowByRowHoldsOneRowAtATime() {
    for (int i = 1; i <= 5; ++i)
      conn_->ExecuteDirect(QStringLiteral("INSERT INTO importes (id, monto, texto) VALUES (%1, %1.25, 'ñandú %1')").arg(i));
    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT id, monto, texto FROM importes WHERE id >= :desde ORDER BY id"));
    q.ParamByName(QStringLiteral("desde")).setAsInteger(2);
    QStringList seen;
    q.Recorre([&] {
      QCOMPARE(q.RecordCount(), 1);
      QVERIFY(!q.Eof());
      seen << q.Fields(0).AsString() + QLatin1Char('/') + q.FieldByName(QStringLiteral("monto")).AsString() +
                  QLatin1Char('/') + q.Fields(2).AsString();
      QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT COUNT(*) FROM importes")).toInt(), 5);
    });
    QCOMPARE(seen, QStringList({QStringLiteral("2/2.25/ñandú 2"), QStringLiteral("3/3.25/ñandú 3"),
                                QStringLiteral("4/4.25/ñandú 4"), QStringLiteral("5/5.25/ñandú 5")}));
    QVERIFY(!q.Active());
    QVERIFY(q.IsEmpty());

    // No row: Fila is never called.
    q.ParamByName(QStringLiteral("desde")).setAsInteger(100);
    int llamadas = 0;
    q.Recorre([&] { ++llamadas; });
    QCOMPARE(llamadas, 0);

    // A failure inside stops the read at that row and reaches the caller; the query is closed
    // and the connection goes on, inside a caller's transaction too.
    for (const bool transaccion : {false, true}) {
      if (transaccion) conn_->StartTransaction();
      q.ParamByName(QStringLiteral("desde")).setAsInteger(1);
      int filas = 0;
      QVERIFY_THROWS_EXCEPTION(std::runtime_error, q.Recorre([&] {
        if (++filas == 3) throw std::runtime_error("alto");
      }));
      QCOMPARE(filas, 3);
      QVERIFY(!q.Active());
      QVERIFY(q.FindField(QStringLiteral("id")) == nullptr);
      QCOMPARE(conn_->InTransaction(), transaccion);
      if (transaccion) conn_->Rollback();
      QCOMPARE(count(*conn_, QStringLiteral("importes")), 5);
    }
  }

  void failedStatementRollsBackTheTransaction() {
    auto other = open();
    conn_->StartTransaction();
    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO importes (id, monto) VALUES (:id, 1)"));
    q.ParamByName(QStringLiteral("id")).setAsInteger(10);
    q.ExecSQL();
    q.ParamByName(QStringLiteral("id")).setAsInteger(11);
    q.ExecSQL();
    // Not visible elsewhere before the commit.
    QCOMPARE(count(*other, QStringLiteral("importes")), 0);
    try {
      q.ParamByName(QStringLiteral("id")).setAsInteger(10);
      q.ExecSQL();
      QFAIL("a duplicate key must fail");
    } catch (const EZDatabaseError& e) {
      QVERIFY2(e.Message().contains(QStringLiteral("PRIMARY or UNIQUE KEY")), qPrintable(e.Message()));
      conn_->Rollback();
    }
    QVERIFY(!conn_->InTransaction());
    QCOMPARE(count(*conn_, QStringLiteral("importes")), 0);
    QCOMPARE(count(*other, QStringLiteral("importes")), 0);

    conn_->StartTransaction();
    q.ParamByName(QStringLiteral("id")).setAsInteger(12);
    q.ExecSQL();
    conn_->Commit();
    QCOMPARE(count(*other, QStringLiteral("importes")), 1);
  }

  void returningHandsBackTheKeyCommitted() {
    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO folios (nombre) VALUES (:n) RETURNING clave"));
    q.ParamByName(QStringLiteral("n")).setAsString(QStringLiteral("dos"));
    q.ExecSQL();
    const int first = q.FieldByName(QStringLiteral("clave")).AsInteger();
    QVERIFY(first > 0);
    q.ParamByName(QStringLiteral("n")).setAsString(QStringLiteral("tres"));
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("clave")).AsInteger(), first + 1);
    // Another connection sees both rows: nothing is left uncommitted.
    auto other = open();
    QCOMPARE(testenv::scalar(*other, QStringLiteral("SELECT nombre FROM folios WHERE clave = %1").arg(first + 1)),
             QStringLiteral("tres"));
    // Inside a transaction the key comes back and the row waits for the commit.
    conn_->StartTransaction();
    q.ParamByName(QStringLiteral("n")).setAsString(QStringLiteral("cuatro"));
    q.ExecSQL();
    const int third = q.FieldByName(QStringLiteral("clave")).AsInteger();
    QCOMPARE(testenv::scalar(*other, QStringLiteral("SELECT COUNT(*) FROM folios WHERE clave = %1").arg(third)),
             QStringLiteral("0"));
    conn_->Commit();
    QCOMPARE(testenv::scalar(*other, QStringLiteral("SELECT COUNT(*) FROM folios WHERE clave = %1").arg(third)),
             QStringLiteral("1"));
  }

  // Reads outside a transaction start no transaction of their own (a started and committed
  // transaction writes the header page synchronously under forced writes), yet each one sees
  // what other connections committed before it ran; a select that writes still works.
  void readsStartNoTransactionAndSeeCommittedRows() {
    auto lector = open();
    auto escritor = open();
    auto siguiente = [&] {
      // The monitoring tables are read in a transaction of their own (their snapshot lasts as
      // long as the transaction), which is itself one transaction.
      return testenv::scalar(*lector, QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")).toLongLong();
    };
    TZQuery q(lector.get());
    q.SQL.setText(QStringLiteral("SELECT COUNT(*) AS n FROM folios WHERE nombre = :n"));
    q.ParamByName(QStringLiteral("n")).setAsString(QStringLiteral("visto"));
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("n")).AsInteger(), 0);
    const qint64 antes = siguiente();
    for (int k = 0; k < 20; ++k) {
      TZQuery otra(lector.get());
      otra.SQL.setText(QStringLiteral("SELECT nombre FROM folios WHERE clave = :c"));
      otra.ParamByName(QStringLiteral("c")).setAsInteger(1);
      otra.Open();
      QCOMPARE(otra.FieldByName(QStringLiteral("nombre")).AsString(), QStringLiteral("uno; con punto y coma"));
    }
    QCOMPARE(siguiente() - antes, qint64(1));

    escritor->ExecuteDirect(QStringLiteral("INSERT INTO folios (nombre) VALUES ('visto')"));
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("n")).AsInteger(), 1);

    // A selectable procedure that stores rows cannot run read-only: it gets a writing
    // transaction and its rows are committed.
    lector->ExecuteDirect(QStringLiteral(
        "CREATE PROCEDURE guarda_folio (n VARCHAR(30)) RETURNS (clave INTEGER) AS "
        "BEGIN INSERT INTO folios (nombre) VALUES (:n) RETURNING clave INTO :clave; SUSPEND; END"));
    TZQuery guarda(lector.get());
    guarda.SQL.setText(QStringLiteral("SELECT clave FROM guarda_folio(:n)"));
    guarda.ParamByName(QStringLiteral("n")).setAsString(QStringLiteral("desde procedimiento"));
    guarda.Open();
    const int clave = guarda.FieldByName(QStringLiteral("clave")).AsInteger();
    QVERIFY(clave > 0);
    QCOMPARE(testenv::scalar(*escritor, QStringLiteral("SELECT nombre FROM folios WHERE clave = %1").arg(clave)),
             QStringLiteral("desde procedimiento"));
  }

  // Queries built anew with the same text share one prepared statement; a schema change made
  // through the connection is seen by the next query of the same text.
  void sameTextSharesItsStatementAndSchemaChangesAreSeen() {
    auto c = open();
    auto columnas = [&] {
      TZQuery q(c.get());
      q.SQL.setText(QStringLiteral("SELECT * FROM cambia"));
      q.Open();
      return q.FieldCount();
    };
    c->ExecuteDirect(QStringLiteral("CREATE TABLE cambia (a INTEGER)"));
    c->ExecuteDirect(QStringLiteral("INSERT INTO cambia (a) VALUES (7)"));
    for (int k = 0; k < 3; ++k) QCOMPARE(columnas(), 1);
    c->ExecuteDirect(QStringLiteral("ALTER TABLE cambia ADD b INTEGER"));
    QCOMPARE(columnas(), 2);
    {
      TZQuery ddl(c.get());
      ddl.SQL.setText(QStringLiteral("ALTER TABLE cambia ADD d INTEGER"));
      ddl.ExecSQL();
    }
    QCOMPARE(columnas(), 3);
    // Once no query holds it, the table the connection read can be dropped by it.
    c->ExecuteDirect(QStringLiteral("DROP TABLE cambia"));
  }

  // A value that does not fit its column never reaches the user as the engine's text: one
  // Spanish message names the field, nothing is stored; what fits (accents counted as one
  // character, trailing blanks the engine drops) is stored as before.
  void valueThatDoesNotFitNamesItsField_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("mensaje");   // empty: stored
    const QString cien = QString(100, QLatin1Char('x'));
    QTest::newRow("texto de 101") << "texto" << QVariant(cien + QLatin1Char('y'))
                                  << "El campo TEXTO admite a lo más 100 caracteres.";
    QTest::newRow("texto de 80 en CHAR(10)") << "fijo" << QVariant(QString(80, QLatin1Char('D')))
                                             << "El campo FIJO admite a lo más 10 caracteres.";
    QTest::newRow("100 acentos") << "texto" << QVariant(QString(100, QChar(0x00F1))) << QString();
    QTest::newRow("blancos al final") << "texto" << QVariant(cien + QStringLiteral("   ")) << QString();
    QTest::newRow("entero de 2^40") << "id" << QVariant(qlonglong(1) << 40)
                                    << "El valor del campo ID está fuera del rango permitido.";
    QTest::newRow("1e16 unidades en NUMERIC(18,4)") << "monto" << QVariant(qlonglong(10000000000000000LL))
                                                    << "El valor del campo MONTO está fuera del rango permitido.";
    QTest::newRow("texto en importe") << "monto" << QVariant(QStringLiteral("abc"))
                                      << "El valor del campo MONTO no es válido.";
    QTest::newRow("fecha imposible") << "fecha" << QVariant(QStringLiteral("31/02/2026"))
                                     << "El valor del campo FECHA no es válido.";
  }
  void valueThatDoesNotFitNamesItsField() {
    QFETCH(QString, campo);
    QFETCH(QVariant, valor);
    QFETCH(QString, mensaje);
    db::TSql ins(*conn_, campo == QLatin1String("id")
                             ? QStringLiteral("INSERT INTO importes (id) VALUES (:id)")
                             : QStringLiteral("INSERT INTO importes (id, %1) VALUES (7, :%1)").arg(campo));
    ins.p(campo, valor);
    if (mensaje.isEmpty()) {
      ins.Ejecuta();
      QCOMPARE(count(*conn_, QStringLiteral("importes")), 1);
      return;
    }
    try {
      ins.Ejecuta();
      QFAIL("a value that does not fit its column was stored");
    } catch (const EZDatabaseError& e) {
      QCOMPARE(e.Message(), mensaje);
      QCOMPARE(QString::fromUtf8(e.what()), mensaje);
    }
    QCOMPARE(count(*conn_, QStringLiteral("importes")), 0);
  }

  // One statement run over and over with values of other kinds and sizes each time (as a save
  // runs its insert for every line) stores each run's own values: a text that fits, the longest
  // the column takes, a null, a number or a date given as text, money, and a text too long for
  // the column, refused with a message naming the field and nothing stored.
  void oneStatementTakesValuesOfEveryKindAndSize() {
    struct Vuelta {
      QVariant texto, monto, fecha;
      bool cabe;
    };
    const QString largo = QString(100, QLatin1Char('x'));
    const std::vector<Vuelta> vueltas = {
        {QStringLiteral("corto"), 1, QDate(2026, 1, 2), true},
        {largo, QVariant::fromValue(Currency::fromRaw(123456)), QStringLiteral("2026-03-04"), true},
        {QVariant(), QStringLiteral("12.5"), QVariant(), true},
        {largo + QLatin1Char('y'), 2, QDate(2026, 5, 6), false},
        {QStringLiteral("ñandú"), 3.25, QDateTime(QDate(2026, 7, 8), QTime(9, 10)), true},
        {QStringLiteral("a"), QVariant(), QDate(2026, 9, 10), true},
    };
    int id = 0;
    for (const Vuelta& v : vueltas) {
      ++id;
      db::TSql ins(*conn_, QStringLiteral("INSERT INTO importes (id, texto, monto, fecha) VALUES (:id, :t, :m, :f)"));
      ins.p(QStringLiteral("id"), id).p(QStringLiteral("t"), v.texto).p(QStringLiteral("m"), v.monto)
          .p(QStringLiteral("f"), v.fecha);
      if (!v.cabe) {
        try {
          ins.Ejecuta();
          QFAIL("a text longer than its column was stored");
        } catch (const db::EZDatabaseError& e) {
          QCOMPARE(e.Message(), QStringLiteral("El campo T admite a lo más 100 caracteres."));
        }
        continue;
      }
      ins.Ejecuta();
    }
    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT id, texto, monto, fecha FROM importes ORDER BY id"));
    q.Open();
    QStringList filas;
    for (; !q.Eof(); q.Next())
      filas << QStringLiteral("%1|%2|%3|%4")
                   .arg(q.Fields(0).AsInteger())
                   .arg(q.Fields(1).IsNull() ? QStringLiteral("null") : q.Fields(1).AsString())
                   .arg(q.Fields(2).IsNull() ? QStringLiteral("null") : QString::number(q.Fields(2).AsCurrency().raw()))
                   .arg(q.Fields(3).IsNull() ? QStringLiteral("null") : q.Fields(3).AsDateTime().date().toString(Qt::ISODate));
    QCOMPARE(filas, QStringList({QStringLiteral("1|corto|10000|2026-01-02"),
                                 QStringLiteral("2|%1|123456|2026-03-04").arg(largo),
                                 QStringLiteral("3|null|125000|null"),
                                 QStringLiteral("5|ñandú|32500|2026-07-08"),
                                 QStringLiteral("6|a|null|2026-09-10")}));
  }

  void elevenConnectionsAtOnce() {
    constexpr int kConnections = 11;
    constexpr int kRows = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kConnections; ++t) {
      threads.emplace_back([&, t] {
        try {
          TZConnection c;
          c.Database = path_;
          c.Connect();
          TZQuery q(&c);
          q.SQL.setText(QStringLiteral("INSERT INTO importes (id, monto) VALUES (:id, :m)"));
          for (int r = 0; r < kRows; ++r) {
            q.ParamByName(QStringLiteral("id")).setAsInteger(1000 + t * kRows + r);
            q.ParamByName(QStringLiteral("m")).setAsCurrency(Currency::fromRaw(t));
            q.ExecSQL();
          }
        } catch (...) {
          ++failures;
        }
      });
    }
    for (auto& th : threads) th.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(count(*conn_, QStringLiteral("importes")), kConnections * kRows);
    QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT SUM(monto) FROM importes")),
             QStringLiteral("0.22"));  // 40 * (0+1+...+10) ten-thousandths
  }

  void connectionBelongsToOneThread() {
    std::atomic<bool> refused{false};
    std::thread th([&] {
      try {
        testenv::scalar(*conn_, QStringLiteral("SELECT 1 FROM rdb$database"));
      } catch (const EZDatabaseError&) {
        refused = true;
      }
    });
    th.join();
    QVERIFY(refused.load());
    // Handed over explicitly, another thread may use it; then it is that thread's.
    conn_->ReleaseThread();
    std::thread th2([&] { testenv::scalar(*conn_, QStringLiteral("SELECT 1 FROM rdb$database")); conn_->ReleaseThread(); });
    th2.join();
    QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT 1 FROM rdb$database")), QStringLiteral("1"));
  }

  void backupThenRestoreGivesTheSameRows() {
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO importes (id, monto, texto) VALUES (1, 19.99, 'Piñata ´ café €')"));
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO importes (id, monto, texto) VALUES (2, -0.0001, 'dos')"));
    const QString backup = tmp_.filePath(QStringLiteral("respaldo.fbk"));
    const QString restored = tmp_.filePath(QStringLiteral("restaurada.fdb"));
    db::BackupDatabase(path_, backup);
    QVERIFY(QFileInfo(backup).size() > 0);
    db::RestoreDatabase(backup, restored);
    TZConnection c;
    c.Database = restored;
    c.Connect();
    const QString sql = QStringLiteral("SELECT LIST(id || '|' || monto || '|' || texto, ';') FROM (SELECT * FROM importes ORDER BY id)");
    QCOMPARE(testenv::scalar(c, sql), testenv::scalar(*conn_, sql));
    QCOMPARE(testenv::scalar(c, QStringLiteral("SELECT COUNT(*) FROM folios")),
             testenv::scalar(*conn_, QStringLiteral("SELECT COUNT(*) FROM folios")));
    // Restoring over an existing file needs the replace option.
    QVERIFY_THROWS_EXCEPTION(EZDatabaseError, db::RestoreDatabase(backup, restored));
  }

  // Disconnecting or dropping the database in the middle of work: the open transaction is
  // rolled back, and the read transaction and the prepared statements end with the
  // attachment. A disconnected connection connects again and prepares anew; a dropped
  // database is gone.
  void disconnectAndDropEndTheOpenWork_data() {
    QTest::addColumn<bool>("drop");
    QTest::newRow("disconnect") << false;
    QTest::newRow("drop") << true;
  }
  void disconnectAndDropEndTheOpenWork() {
    QFETCH(bool, drop);
    const QString copy = tmp_.filePath(QStringLiteral("trabajo.fdb"));
    const QString backup = tmp_.filePath(QStringLiteral("trabajo.fbk"));
    QFile::remove(copy);
    QFile::remove(backup);
    db::BackupDatabase(path_, backup);
    db::RestoreDatabase(backup, copy);
    TZConnection c;
    c.Database = copy;
    c.Connect();
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM folios");
    const QString before = testenv::scalar(c, countSql);   // a read transaction and a cached statement
    c.StartTransaction();
    c.ExecuteDirect(QStringLiteral("INSERT INTO folios (nombre) VALUES ('sin confirmar')"));
    if (drop) {
      c.DropDatabase();
      QVERIFY(!c.Connected() && !c.InTransaction());
      QVERIFY(!QFileInfo::exists(copy));
      return;
    }
    c.Disconnect();
    QVERIFY(!c.Connected() && !c.InTransaction());
    c.Connect();
    QCOMPARE(testenv::scalar(c, countSql), before);
    c.Disconnect();
  }

  void missingDatabaseFailsWithTheEngineMessage() {
    TZConnection c;
    c.Database = tmp_.filePath(QStringLiteral("no-existe.fdb"));
    try {
      c.Connect();
      QFAIL("expected a failure");
    } catch (const EZDatabaseError& e) {
      QVERIFY(!e.Message().isEmpty());
    }
    QVERIFY(!c.Connected());
  }

  // --- The scoped transaction -------------------------------------------------------------

  void transactionGuardEndings_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("committed") << "commit" << 2;
    QTest::newRow("exception") << "throw" << 0;
    QTest::newRow("early return") << "return" << 0;
    QTest::newRow("statement fails") << "duplicate" << 0;
  }
  void transactionGuardEndings() {
    QFETCH(QString, ending);
    QFETCH(int, rowsLeft);
    auto other = open();
    auto save = [&] {
      db::TTransaccion tr(*conn_);
      QVERIFY(tr.Propia());
      QVERIFY(conn_->InTransaction());
      db::TSql ins(*conn_, QStringLiteral("INSERT INTO importes (id, monto) VALUES (:id, 1)"));
      ins.p(QStringLiteral("id"), 1).Ejecuta();
      ins.p(QStringLiteral("id"), ending == QLatin1String("duplicate") ? 1 : 2).Ejecuta();
      QCOMPARE(count(*other, QStringLiteral("importes")), 0);   // nothing seen before the end
      if (ending == QLatin1String("throw")) throw std::runtime_error("fallo a la mitad");
      if (ending == QLatin1String("return")) return;
      tr.Commit();
      tr.Commit();   // once is enough; again does nothing
    };
    try {
      save();
    } catch (const std::exception&) {
      QVERIFY(ending == QLatin1String("throw") || ending == QLatin1String("duplicate"));
    }
    QVERIFY(!conn_->InTransaction());
    QCOMPARE(count(*other, QStringLiteral("importes")), rowsLeft);
    QCOMPARE(count(*conn_, QStringLiteral("importes")), rowsLeft);
  }

  // A row another connection keeps locked: the statement waits about the connection's lock
  // time-out (given as the wait's limit) and the conflict reaches the caller, rather than
  // waiting again and again while the holder still has the row. A holder that commits
  // meanwhile lets the statement run again.
  void lockWaitEndsAfterTheLockTimeout() {
    db::TSql(*conn_, QStringLiteral("INSERT INTO importes (id, monto) VALUES (7, 1)")).Ejecuta();
    auto holder = open();
    auto waiter = open();
    const auto espera = [&] {
      db::ConEspera([&] { db::TSql(*waiter, QStringLiteral("UPDATE importes SET monto = 3 WHERE id = 7")).Ejecuta(); },
                    waiter->LockTimeout * 1000);
    };
    const TEsperaFila e =
        esperaFilaTomada(*holder, *waiter, QStringLiteral("UPDATE importes SET monto = 2 WHERE id = 7"), 1, espera);
    QVERIFY(e.conflicto);
    QVERIFY2(e.ms < 5000, qPrintable(QStringLiteral("waited %1 ms: %2").arg(e.ms).arg(e.causa)));

    // The holder commits while the statement waits: the statement runs over the committed row.
    holder->StartTransaction();
    db::TSql(*holder, QStringLiteral("UPDATE importes SET monto = 2 WHERE id = 7")).Ejecuta();
    waiter->LockTimeout = 10;
    waiter->StartTransaction();
    holder->ReleaseThread();
    std::thread suelta([&] {
      QThread::msleep(300);
      holder->Commit();
    });
    db::ConEspera([&] { db::TSql(*waiter, QStringLiteral("UPDATE importes SET monto = monto + 1 WHERE id = 7")).Ejecuta(); });
    suelta.join();
    waiter->Commit();
    QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT monto FROM importes WHERE id = 7")), QStringLiteral("3"));
  }

  // A row another connection deletes and commits while a statement waits for it: the engine
  // fails the waiting update or delete, which counts as a conflict like a row changed
  // meanwhile, so the statement runs again over the data as committed and finds the row gone
  // (the caller sees no row changed), and a save sequence runs again instead of failing with
  // the engine's text.
  void rowDeletedWhileWaitingIsAConflict_data() {
    QTest::addColumn<QString>("espera");
    QTest::newRow("update") << "UPDATE importes SET monto = 3 WHERE id = 8";
    QTest::newRow("delete") << "DELETE FROM importes WHERE id = 8";
    QTest::newRow("update returning") << "UPDATE importes SET monto = monto + 1 WHERE id = 8 RETURNING monto";
  }
  void rowDeletedWhileWaitingIsAConflict() {
    QFETCH(QString, espera);
    db::TSql(*conn_, QStringLiteral("INSERT INTO importes (id, monto) VALUES (8, 1)")).Ejecuta();
    auto holder = open();
    auto waiter = open();
    const auto borraMientrasEspera = [&](const std::function<void()>& espera) {
      holder->StartTransaction();
      db::TSql(*holder, QStringLiteral("DELETE FROM importes WHERE id = 8")).Ejecuta();
      holder->ReleaseThread();
      std::thread suelta([&] {
        QThread::msleep(300);
        holder->Commit();
        holder->ReleaseThread();
      });
      try {
        espera();
      } catch (...) {
        suelta.join();
        throw;
      }
      suelta.join();
    };

    waiter->LockTimeout = 10;
    waiter->StartTransaction();
    QString causa;
    bool conflicto = false;
    borraMientrasEspera([&] {
      try {
        db::TSql(*waiter, espera).Ejecuta();
      } catch (const EZDatabaseError& e) {
        conflicto = db::EsConflicto(e);
        causa = e.Message();
      }
    });
    waiter->Rollback();
    QVERIFY2(conflicto, qPrintable(causa));

    // The statement alone runs again and finds no row.
    db::TSql(*conn_, QStringLiteral("INSERT INTO importes (id, monto) VALUES (8, 1)")).Ejecuta();
    waiter->StartTransaction();
    int filas = -1;
    borraMientrasEspera([&] { filas = db::ConEspera([&] { return db::TSql(*waiter, espera).Ejecuta(); }); });
    waiter->Commit();
    QCOMPARE(filas, 0);

    // The whole sequence runs again and finds no row.
    db::TSql(*conn_, QStringLiteral("INSERT INTO importes (id, monto) VALUES (8, 1)")).Ejecuta();
    int corridas = 0;
    filas = -1;
    borraMientrasEspera([&] {
      db::ConReintentos(*waiter, {}, [&] {
        ++corridas;
        filas = db::TSql(*waiter, espera).Ejecuta();
      });
    });
    QCOMPARE(corridas, 2);
    QCOMPARE(filas, 0);
    QCOMPARE(count(*conn_, QStringLiteral("importes")), 0);
  }

  // A server that stops answering in the middle of a call (hung, or the network to it gone
  // without a word): the call ends after a bounded wait with a message that says what
  // happened and whether anything was stored, instead of holding the window for good.
  void aServerThatStopsAnsweringEndsTheCall_data() {
    QTest::addColumn<QString>("paso");
    QTest::addColumn<QString>("mensaje");
    const QString cortada = QStringLiteral(
        "El servidor de la base de datos dejó de responder y se cortó la conexión con él; lo que se estaba "
        "guardando no se guardó. Cierre el programa y vuelva a abrirlo cuando el servidor responda.");
    QTest::newRow("consulta") << QStringLiteral("consulta") << cortada;
    QTest::newRow("sentencia de un guardado") << QStringLiteral("guardado") << cortada;
    QTest::newRow("confirmación del guardado")
        << QStringLiteral("confirmacion")
        << QStringLiteral("El servidor de la base de datos dejó de responder mientras guardaba y se cortó la "
                          "conexión con él; no se sabe si lo guardado quedó registrado: revíselo al volver a "
                          "abrir el programa, cuando el servidor responda.");
    QTest::newRow("prueba de la conexión") << QStringLiteral("ping") << QString();
  }
  void aServerThatStopsAnsweringEndsTheCall() {
    QFETCH(QString, paso);
    QFETCH(QString, mensaje);
    arrancaServidor();
    auto c = abreEnServidor();
    QVERIFY(c->Responde());
    // Each step writes rows of its own: what a cut left behind never stands in the way of the next.
    const int id = paso == QStringLiteral("guardado") ? 10 : 20;
    if (paso == QStringLiteral("guardado") || paso == QStringLiteral("confirmacion")) {
      c->StartTransaction();
      db::TSql(*c, QStringLiteral("INSERT INTO t (id, n) VALUES (:id, 0)")).p(QStringLiteral("id"), id).Ejecuta();
    }
    c->ReleaseThread();
    servidor_->Suspende();
    std::atomic<bool> terminada{false};
    QString error;
    bool responde = true;
    QElapsedTimer reloj;
    reloj.start();
    std::thread llamada([&] {
      try {
        if (paso == QStringLiteral("consulta"))
          db::TSql(*c, QStringLiteral("SELECT COUNT(*) FROM rdb$relations")).Escalar();
        else if (paso == QStringLiteral("guardado"))
          db::TSql(*c, QStringLiteral("INSERT INTO t (id, n) VALUES (:id, 0)")).p(QStringLiteral("id"), id + 1).Ejecuta();
        else if (paso == QStringLiteral("confirmacion"))
          c->Commit();
        else
          responde = c->Responde();
      } catch (const EZDatabaseError& e) {
        error = e.Message();
      }
      c->ReleaseThread();
      terminada = true;
    });
    while (!terminada && reloj.elapsed() < 45000) QThread::msleep(50);
    const qint64 ms = reloj.elapsed();
    const bool acabo = terminada;
    servidor_->Reanuda();
    llamada.join();
    QVERIFY2(acabo, qPrintable(QStringLiteral("still waiting after %1 ms").arg(ms)));
    QCOMPARE(error, mensaje);
    if (paso == QStringLiteral("ping")) QVERIFY(!responde);
    // The connection stays cut, and says so at once.
    reloj.restart();
    QString despues;
    try {
      db::TSql(*c, QStringLiteral("SELECT COUNT(*) FROM t")).Escalar();
    } catch (const EZDatabaseError& e) {
      despues = e.Message();
    }
    QVERIFY2(despues.startsWith(QStringLiteral("El servidor de la base de datos dejó de responder")), qPrintable(despues));
    QVERIFY(reloj.elapsed() < 5000);
    // Once the server answers again, what was not confirmed is not there.
    if (paso == QStringLiteral("guardado")) {
      auto otra = abreEnServidor();
      QCOMPARE(testenv::scalar(*otra, QStringLiteral("SELECT COUNT(*) FROM t WHERE id >= 10 AND id < 20")),
               QStringLiteral("0"));
    }
  }

  // A call that waits long on a server that answers (a row another connection holds) is never
  // cut, however often the server is asked: it ends as the engine ends it.
  void aLongWaitOnAServerThatAnswersIsNotCut() {
    arrancaServidor();
    auto holder = abreEnServidor();
    auto waiter = abreEnServidor(1);
    const QString sql = QStringLiteral("UPDATE t SET n = n + 1 WHERE id = 1");
    const TEsperaFila e = esperaFilaTomada(*holder, *waiter, sql, 5, [&] { db::TSql(*waiter, sql).Ejecuta(); });
    QVERIFY2(e.conflicto, qPrintable(e.causa));
    QVERIFY2(e.ms >= 4000, qPrintable(QStringLiteral("%1 ms").arg(e.ms)));
    QVERIFY(waiter->Responde());
    QCOMPARE(testenv::scalar(*waiter, QStringLiteral("SELECT n FROM t WHERE id = 1")), QStringLiteral("0"));
  }

  // A guard on a connection with a transaction open joins it: the outer owner decides.
  void transactionGuardJoinsTheOpenOne_data() {
    QTest::addColumn<bool>("innerCommits");
    QTest::addColumn<bool>("outerCommits");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("both commit") << true << true << 2;
    QTest::newRow("inner commit, outer rolls back") << true << false << 0;
    QTest::newRow("inner leaves early, outer commits") << false << true << 2;
  }
  void transactionGuardJoinsTheOpenOne() {
    QFETCH(bool, innerCommits);
    QFETCH(bool, outerCommits);
    QFETCH(int, rowsLeft);
    auto other = open();
    {
      db::TTransaccion outer(*conn_);
      db::TSql(*conn_, QStringLiteral("INSERT INTO importes (id) VALUES (1)")).Ejecuta();
      {
        db::TTransaccion inner(*conn_);
        QVERIFY(!inner.Propia());
        db::TSql(*conn_, QStringLiteral("INSERT INTO importes (id) VALUES (2)")).Ejecuta();
        if (innerCommits) inner.Commit();
      }
      // The inner guard neither committed nor rolled back the outer transaction.
      QVERIFY(conn_->InTransaction());
      QCOMPARE(count(*other, QStringLiteral("importes")), 0);
      if (outerCommits) outer.Commit();
    }
    QVERIFY(!conn_->InTransaction());
    QCOMPARE(count(*other, QStringLiteral("importes")), rowsLeft);
  }

  void transactionGuardFailureInsideReachesTheOuterOwner() {
    auto other = open();
    try {
      db::TTransaccion outer(*conn_);
      db::TSql(*conn_, QStringLiteral("INSERT INTO importes (id) VALUES (1)")).Ejecuta();
      {
        db::TTransaccion inner(*conn_);
        db::TSql(*conn_, QStringLiteral("INSERT INTO importes (id) VALUES (1)")).Ejecuta();   // duplicate key
        inner.Commit();
      }
      outer.Commit();
      QFAIL("the inner failure must reach the outer owner");
    } catch (const EZDatabaseError& e) {
      QVERIFY2(e.Message().contains(QStringLiteral("PRIMARY or UNIQUE KEY")), qPrintable(e.Message()));
    }
    QVERIFY(!conn_->InTransaction());
    QCOMPARE(count(*other, QStringLiteral("importes")), 0);
  }

  // --- Parameters never set -----------------------------------------------------------------

  void unsetParameterIsAnError_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("missing");   // empty: the statement runs
    QTest::newRow("never set") << "none" << "monto";
    QTest::newRow("Clear is an explicit null") << "clear" << "";
    QTest::newRow("set as null through setValue") << "nullvariant" << "";
    QTest::newRow("kept through setText with the same name") << "settext" << "";
    QTest::newRow("lost when the SQL is cleared and built again") << "rebuilt" << "monto";
    QTest::newRow("new name in the changed SQL") << "renamed" << "importe";
  }
  void unsetParameterIsAnError() {
    QFETCH(QString, how);
    QFETCH(QString, missing);
    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO importes (id, monto) VALUES (:id, :monto)"));
    q.ParamByName(QStringLiteral("id")).setAsInteger(5);
    if (how == QLatin1String("clear")) q.ParamByName(QStringLiteral("monto")).Clear();
    if (how == QLatin1String("nullvariant")) q.ParamByName(QStringLiteral("monto")).setValue(QVariant());
    if (how == QLatin1String("settext") || how == QLatin1String("rebuilt") || how == QLatin1String("renamed")) {
      q.ParamByName(QStringLiteral("monto")).setAsCurrency(Currency(3));
      if (how == QLatin1String("settext"))
        q.SQL.setText(QStringLiteral("INSERT INTO importes (id, monto) VALUES (:ID, :MONTO)"));
      if (how == QLatin1String("rebuilt")) {
        q.SQL.Clear();
        q.SQL.Add(QStringLiteral("INSERT INTO importes (id, monto)"));
        q.SQL.Add(QStringLiteral("VALUES (:id, :monto)"));
        q.ParamByName(QStringLiteral("id")).setAsInteger(5);
      }
      if (how == QLatin1String("renamed"))
        q.SQL.setText(QStringLiteral("INSERT INTO importes (id, monto) VALUES (:id, :importe)"));
    }
    QCOMPARE(q.ParamByName(QStringLiteral("id")).Assigned(), true);
    if (missing.isEmpty()) {
      q.ExecSQL();
      QCOMPARE(q.RowsAffected(), 1);
      return;
    }
    QVERIFY(!q.ParamByName(missing).Assigned());
    try {
      q.ExecSQL();
      QFAIL("a parameter never set must not run as NULL");
    } catch (const EZDatabaseError& e) {
      QVERIFY2(e.Message().contains(QLatin1Char('\'') + missing + QLatin1Char('\'')), qPrintable(e.Message()));
    }
    QVERIFY_THROWS_EXCEPTION(EZDatabaseError, q.Open());
    QCOMPARE(count(*conn_, QStringLiteral("importes")), 0);
  }

  // --- Values as QVariant ---------------------------------------------------------------------

  void exactDecimalsAreCurrency_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<qlonglong>("raw");   // ten-thousandths
    QTest::addColumn<QString>("text");    // what toString() gives
    QTest::newRow("money column") << "CAST(19.99 AS NUMERIC(18,4))" << 199900LL << "19.99";
    QTest::newRow("two decimals") << "CAST(-1234.56 AS NUMERIC(9,2))" << -12345600LL << "-1234.56";
    QTest::newRow("largest amount") << "CAST(99999999999999.9999 AS NUMERIC(18,4))" << 999999999999999999LL
                                    << "99999999999999.9999";
    QTest::newRow("smallint scale") << "CAST(0.3 AS NUMERIC(4,1))" << 3000LL << "0.3";
    QTest::newRow("six decimals round half away from zero") << "CAST(-0.00005 AS NUMERIC(18,6))" << -1LL << "-0.0001";
    QTest::newRow("product of amounts") << "CAST(0.1 AS NUMERIC(18,4)) * CAST(3 AS NUMERIC(18,4))" << 3000LL << "0.3";
  }
  void exactDecimalsAreCurrency() {
    QFETCH(QString, expression);
    QFETCH(qlonglong, raw);
    QFETCH(QString, text);
    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT %1 AS v FROM rdb$database").arg(expression));
    q.Open();
    const QVariant v = q.FieldByName(QStringLiteral("v")).Value();
    QCOMPARE(v.metaType(), QMetaType::fromType<Currency>());
    QCOMPARE(v.value<Currency>().raw(), raw);
    QCOMPARE(v.toString(), text);
    // Bound back through setValue it stays exact.
    TZQuery ins(conn_.get());
    ins.SQL.setText(QStringLiteral("INSERT INTO importes (id, monto) VALUES (1, :m)"));
    ins.ParamByName(QStringLiteral("m")).setValue(v);
    ins.ExecSQL();
    TZQuery back(conn_.get());
    back.SQL.setText(QStringLiteral("SELECT monto FROM importes WHERE id = 1"));
    back.Open();
    QCOMPARE(back.FieldByName(QStringLiteral("monto")).AsCurrency().raw(), raw);
  }

  void otherValuesKeepTheirTypes() {
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO importes (id, tasa, texto) VALUES (4, 0.16, 'cuatro')"));
    TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT id, tasa, texto, monto FROM importes WHERE id = 4"));
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("id")).Value().typeId(), int(QMetaType::LongLong));
    QCOMPARE(q.FieldByName(QStringLiteral("tasa")).Value().typeId(), int(QMetaType::Double));
    QCOMPARE(q.FieldByName(QStringLiteral("texto")).Value(), QVariant(QStringLiteral("cuatro")));
    QVERIFY(!q.FieldByName(QStringLiteral("monto")).Value().isValid());
    // The local statement's first value, or nothing for no row or NULL.
    QCOMPARE(db::TSql(*conn_, QStringLiteral("SELECT texto FROM importes WHERE id = :id")).p(QStringLiteral("id"), 4).Escalar(),
             QVariant(QStringLiteral("cuatro")));
    QVERIFY(!db::TSql(*conn_, QStringLiteral("SELECT texto FROM importes WHERE id = 5")).Escalar().isValid());
    QVERIFY(!db::TSql(*conn_, QStringLiteral("SELECT monto FROM importes WHERE id = 4")).Escalar().isValid());
  }

  void parameterParsing_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("simple") << "SELECT * FROM t WHERE a = :a AND b = :b" << "SELECT * FROM t WHERE a = ? AND b = ?"
                            << QStringList{"a", "b"};
    QTest::newRow("repetido") << "UPDATE t SET a = :x WHERE b = :x" << "UPDATE t SET a = ? WHERE b = ?"
                              << QStringList{"x", "x"};
    QTest::newRow("en texto") << "SELECT ':no' FROM t WHERE a = :si" << "SELECT ':no' FROM t WHERE a = ?"
                              << QStringList{"si"};
    QTest::newRow("comentarios") << "SELECT 1 -- :no\nFROM t /* :tampoco */ WHERE a=:si"
                                 << "SELECT 1 -- :no\nFROM t /* :tampoco */ WHERE a=?" << QStringList{"si"};
    QTest::newRow("hora") << "SELECT * FROM t WHERE h = '10:30:00'" << "SELECT * FROM t WHERE h = '10:30:00'"
                          << QStringList{};
    QTest::newRow("comilla doble") << "SELECT \"a:b\" FROM t" << "SELECT \"a:b\" FROM t" << QStringList{};
  }
  void parameterParsing() {
    QFETCH(QString, sql);
    QFETCH(QString, engine);
    QFETCH(QStringList, names);
    auto parsed = db::ParseParams(sql);
    QCOMPARE(parsed.sql, engine);
    QCOMPARE(parsed.order, names);
  }

  void scriptSplitting() {
    const QStringList parts = db::SplitScript(QStringLiteral(
        "-- cabecera\nCREATE TABLE a (x INTEGER);\nINSERT INTO a VALUES (1); /* ; */\n"
        "SET TERM ^ ;\nCREATE TRIGGER t FOR a BEFORE INSERT AS BEGIN NEW.x = 1; END^\nSET TERM ; ^\n"
        "COMMIT;\nINSERT INTO a VALUES (';');"));
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[2], QStringLiteral("CREATE TRIGGER t FOR a BEFORE INSERT AS BEGIN NEW.x = 1; END"));
    QCOMPARE(parts[3], QStringLiteral("INSERT INTO a VALUES (';')"));
  }
};

TOLVAR_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
