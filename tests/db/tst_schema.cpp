// The four databases as db/ creates them: every table and column the program uses exists,
// the optional objects come and go with their script, keys are assigned by the database,
// and a delivered database holds its seed rows.
#include "support/TestEnv.h"

#include "ProgramFolder.h"
#include "platform/db/ZQuery.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using db::TZConnection;
using db::TZQuery;

namespace {

// One line of the fixture, with its names in upper case and without their question marks, ready to
// compare with what columnsOf() returns.
struct Expected {
  QString table;
  bool optionalTable = false;
  QStringList columns;          // required
  QStringList optionalColumns;  // probed by the program
};

// Parses lines of the form "table: column column", where a leading question mark means optional.
// For example "?promos: clave ?foto" gives table PROMOS with optionalTable set, CLAVE in columns
// and FOTO in optionalColumns. Blank lines, lines starting with # and lines without a colon are
// skipped silently, so a mistyped line drops out of the checks.
QList<Expected> readExpectations() {
  QFile f(testenv::fuente(QStringLiteral("/tests/fixtures/schema-columns.txt")));
  if (!f.open(QIODevice::ReadOnly)) qFatal("schema-columns.txt is missing");
  QList<Expected> out;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const int colon = int(line.indexOf(QLatin1Char(':')));
    if (colon < 0) continue;
    Expected e;
    // Firebird stores unquoted identifiers in upper case and the comparisons below are
    // case-sensitive, so a name left in lower case would count as missing.
    e.table = line.left(colon).trimmed().toUpper();
    if (e.table.startsWith(QLatin1Char('?'))) {
      e.optionalTable = true;
      e.table = e.table.mid(1);
    }
    for (const QString& c : line.mid(colon + 1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
      if (c.startsWith(QLatin1Char('?'))) e.optionalColumns << c.mid(1).toUpper();
      else e.columns << c.toUpper();
    }
    out << e;
  }
  return out;
}

// Asks Firebird's own catalogue for the columns of a table. A table that does not exist gives an
// empty set rather than an error, and the callers rely on that to tell an absent table from an
// absent column.
QSet<QString> columnsOf(TZConnection& c, const QString& table) {
  TZQuery q(&c);
  // Names in the system tables are padded with blanks; without TRIM they would not match the
  // fixture's names.
  q.SQL.setText(QStringLiteral("SELECT TRIM(rdb$field_name) FROM rdb$relation_fields WHERE rdb$relation_name = :t"));
  q.ParamByName(QStringLiteral("t")).setAsString(table);
  q.Open();
  QSet<QString> out;
  for (; !q.Eof(); q.Next()) out.insert(q.Fields(0).AsString());
  return out;
}

}  // namespace

class TestSchema : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void everyTableAndColumnTheProgramUsesExists() {
    testenv::ProgramFolder folder(QStringLiteral("blank"));
    auto conn = folder.connect();
    QStringList missing;
    const auto expectations = readExpectations();
    // Guards the loop: a fixture that parsed to few or no entries would otherwise pass without
    // checking anything.
    QVERIFY(expectations.size() > 100);
    for (const Expected& e : expectations) {
      const QSet<QString> have = columnsOf(*conn, e.table);
      if (have.isEmpty()) {
        // A missing table is reported once, not again for each of its columns.
        missing << QStringLiteral("table ") + e.table;
        continue;
      }
      // Optional columns are demanded here just like the required ones, and optionalTable is not
      // looked at: this database must hold the optional objects as well.
      for (const QString& c : e.columns + e.optionalColumns) {
        if (!have.contains(c)) missing << e.table + QLatin1Char('.') + c;
      }
    }
    // QVERIFY2 leaves the test at its first failure, so the names are gathered first and one run
    // reports them all.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
  }

  void withoutTheOptionalScriptTheProbedObjectsAreAbsent() {
    // Declared before the connection, so it is destroyed after it and the folder is removed only
    // once the connection object is gone.
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("ventas.fdb"));
    setup::CreateDatabaseFromScripts(path, setup::VentasScripts(setup::defaultSourceDir(), false), false);
    TZConnection conn;
    conn.Database = path;
    conn.Connect();
    QStringList present;
    for (const Expected& e : readExpectations()) {
      const QSet<QString> have = columnsOf(conn, e.table);
      // For an optional table, finding any column means the table is there; its single columns add
      // nothing, so they are not checked.
      if (e.optionalTable) {
        if (!have.isEmpty()) present << e.table;
        continue;
      }
      // Without this check a required table that was never created would let its optional columns
      // pass as correctly absent.
      QVERIFY2(!have.isEmpty(), qPrintable(e.table));
      for (const QString& c : e.optionalColumns) {
        if (have.contains(c)) present << e.table + QLatin1Char('.') + c;
      }
    }
    QVERIFY2(present.isEmpty(), qPrintable(present.join(QStringLiteral(", "))));
    // The seed rows do not depend on the optional objects.
    QCOMPARE(testenv::scalar(conn, QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE login = 'ADMIN'")),
             QStringLiteral("1"));
  }

  // Rows the program looks up by name must exist exactly once, while the catalogue and permission
  // tables have only lower bounds, so adding seed rows does not break the test.
  void deliveredDatabaseSeedRows() {
    testenv::ProgramFolder folder(QStringLiteral("blank"));
    auto conn = folder.connect();
    // One config row: settings are only ever updated, never inserted. The first run is
    // told by config.ini (StartUp), which a delivered installation leaves false.
    QCOMPARE(testenv::scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM config")), QStringLiteral("1"));
    QVERIFY(QFile(folder.file(QStringLiteral("config.ini"))).exists());
    QCOMPARE(testenv::scalar(*conn, QStringLiteral("SELECT nombre FROM usuarios WHERE login = 'ADMIN'")),
             QStringLiteral("ADMINISTRADOR"));
    // Joined through the login, so the test does not depend on which key the ADMIN user received.
    QVERIFY(testenv::scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM permisos p JOIN usuarios u ON u.clave = p.usuario "
                                                  "WHERE u.login = 'ADMIN'")).toInt() >= 6);
    QVERIFY(testenv::scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM privilegios p JOIN usuarios u ON u.clave = p.usuario "
                                                  "WHERE u.login = 'ADMIN'")).toInt() >= 70);
    QVERIFY(testenv::scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM tipopago")).toInt() >= 7);
    QCOMPARE(testenv::scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM departamentos WHERE nombre = 'DEFAULT'")),
             QStringLiteral("1"));
    QCOMPARE(testenv::scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM clientes WHERE nombre = 'VENTA AL PUBLICO EN GENERAL'")),
             QStringLiteral("1"));
  }

  // Inserts without giving a key and reads back the one the database chose, through the RETURNING
  // column.
  void keysAreAssignedByTheDatabase() {
    testenv::ProgramFolder folder(QStringLiteral("blank"));
    auto conn = folder.connect();
    TZQuery q(conn.get());
    q.SQL.setText(QStringLiteral("INSERT INTO departamentos (nombre) VALUES (:n) RETURNING clave"));
    q.ParamByName(QStringLiteral("n")).setAsString(QStringLiteral("ABARROTES"));
    q.ExecSQL();
    const int first = q.FieldByName(QStringLiteral("clave")).AsInteger();
    QVERIFY2(first > 1, "the DEFAULT department keeps key 1");
    // Only the parameter changes; the same statement runs again. The check for first + 1 holds
    // because nothing else inserts a department between the two calls.
    q.ParamByName(QStringLiteral("n")).setAsString(QStringLiteral("LACTEOS"));
    q.ExecSQL();
    QCOMPARE(q.FieldByName(QStringLiteral("clave")).AsInteger(), first + 1);
  }

  // Checks the three databases beside the main one. Each block ends the scope of its connection
  // before the next file is opened, and a failed check leaves the whole test, so the later blocks
  // do not run.
  void sideDatabases() {
    testenv::ProgramFolder folder(QStringLiteral("blank"));
    {
      auto log = folder.connect(QStringLiteral("base/Log.fdb"));
      TZQuery q(log.get());
      q.SQL.setText(QStringLiteral("INSERT INTO LOG (Caja, FechaHora, Nivel, Evento) VALUES (1, CURRENT_TIMESTAMP, :n, :e)"));
      q.ParamByName(QStringLiteral("n")).setAsString(QStringLiteral("sllInfo"));
      // The text carries ñ and €, and € has no place in ISO 8859-1, so a wrong character set on
      // the way in or out would show up in the comparison.
      q.ParamByName(QStringLiteral("e")).setAsMemo(QStringLiteral("Inicio del sistema: año €"));
      q.ExecSQL();
      // There is no WHERE clause: the check counts on the log being empty before the insert above.
      QCOMPARE(testenv::scalar(*log, QStringLiteral("SELECT Evento FROM LOG")), QStringLiteral("Inicio del sistema: año €"));
    }
    {
      auto img = folder.connect(QStringLiteral("base/imgpromos.fdb"));
      QCOMPARE(testenv::scalar(*img, QStringLiteral("SELECT COUNT(*) FROM ImagenesPromociones")), QStringLiteral("0"));
    }
    {
      auto sat = folder.connect(QStringLiteral("DBSat/CatalogoSat.fdb"));
      QCOMPARE(testenv::scalar(*sat, QStringLiteral("SELECT descripcion FROM c_formapago WHERE id = '01'")),
               QStringLiteral("Efectivo"));
      QCOMPARE(testenv::scalar(*sat, QStringLiteral("SELECT descripcion FROM c_moneda WHERE id = 'MXN'")),
               QStringLiteral("Peso Mexicano"));
      QVERIFY(testenv::scalar(*sat, QStringLiteral("SELECT COUNT(*) FROM c_claveprodserv")).toInt() >= 300);
      // The table name doubles as the failure message, which tells which of the four is empty.
      for (const char* t : {"C_REGIMENFISCAL", "C_USOCFDI", "C_PAIS", "C_OBJETOIMPUESTO"}) {
        QVERIFY2(testenv::scalar(*sat, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)).toInt() > 0, t);
      }
    }
  }
};

TOLVAR_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
