/*
 * Builds a database of the older schema on first use and puts a copy of it into a test's program
 * folder. Construye runs the scripts, loads the demo data, adds sales, repeated stock rows and a
 * payment, and notes the resulting figures in DatosBaseAnterior. Base keeps file and figures for
 * the rest of the run, so PonBaseAnterior and BaseAnterior speak of the same data. Instantanea
 * stands apart: it turns the schema of a database, and on request its rows, into sorted lines of
 * text that can be compared.
 */
#include "support/BaseAnterior.h"
#include "support/TestEnv.h"

#include "support/TicketFixture.h"

#include "ProgramFolder.h"
#include "platform/db/Sql.h"
#include "platform/db/SqlScript.h"
#include "platform/db/ZQuery.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace testenv {

namespace {

using db::TSql;
using db::TZConnection;
using money::Currency;

// The file lives inside dir, whose destructor deletes the folder, so this object must outlive
// every copy made from archivo.
struct Construida {
  QTemporaryDir dir;
  QString archivo;
  DatosBaseAnterior datos;
};

// A sale as the older schema stores it: header, then its document.
void GuardaVenta(TZConnection& conn, const QString& tipo, int caja, int numero, const QDateTime& cuando)
{
  TSql venta(conn, QStringLiteral("INSERT INTO ventas (caja, numero, fecha, hora, FechaHora, iva, ieps, SubTotal, "
                                  "total, cambio, redondeo, estatus, cliente, usuario) VALUES (:caja, 0, :fecha, "
                                  ":hora, :fh, 0, 0, 10, 10, 0, 0, 'A', 1, 1) RETURNING clave"));
  venta.p(QStringLiteral("caja"), caja)
      .p(QStringLiteral("fecha"), cuando.date())
      .p(QStringLiteral("hora"), cuando.time())
      .p(QStringLiteral("fh"), cuando)
      .Ejecuta();
  // RETURNING leaves the new key in the statement's own query; the document below needs it to
  // point to its sale.
  const int clave = venta.q.FieldByName(QStringLiteral("clave")).AsInteger();
  TSql(conn, QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja, FechaHora) "
                            "VALUES (:venta, :tipo, :numero, 1, :fecha, 'A', :caja, :fh)"))
      .p(QStringLiteral("venta"), clave)
      .p(QStringLiteral("tipo"), tipo)
      .p(QStringLiteral("numero"), numero)
      .p(QStringLiteral("fecha"), cuando.date())
      .p(QStringLiteral("caja"), caja)
      .p(QStringLiteral("fh"), cuando)
      .Ejecuta();
}

// The ticket's number is the key the database gives the ComprobanteTicket row, so that row has to
// be inserted before the sale that carries the number. Returns that number.
int Ticket(TZConnection& conn, int caja, const QDateTime& cuando)
{
  TSql gen(conn, QStringLiteral("INSERT INTO ComprobanteTicket (fecha, hora, caja) VALUES (:fecha, :hora, :caja) "
                                "RETURNING clave"));
  gen.p(QStringLiteral("fecha"), cuando.date()).p(QStringLiteral("hora"), cuando.time()).p(QStringLiteral("caja"), caja);
  gen.Ejecuta();
  const int numero = gen.q.FieldByName(QStringLiteral("clave")).AsInteger();
  GuardaVenta(conn, QStringLiteral("T"), caja, numero, cuando);
  return numero;
}

std::unique_ptr<Construida> Construye()
{
  auto b = std::make_unique<Construida>();
  if (!b->dir.isValid())
    qFatal("cannot create a temporary folder");
  b->archivo = b->dir.filePath(QStringLiteral("ventas.fdb"));
  db::CreateDatabase(b->archivo, false);
  TZConnection conn;
  conn.Database = b->archivo;
  conn.Connect();
  // The order matters: the schema makes the tables, the seed fills them, and the demo data brings
  // the pencil looked up further down.
  db::RunScriptFile(conn, testenv::fuente(QStringLiteral("/tests/fixtures/esquema-anterior.sql")));
  db::RunScriptFile(conn, testenv::fuente(QStringLiteral("/db/ventas/50-seed.sql")));
  setup::LoadDemoData(conn);

  DatosBaseAnterior& d = b->datos;
  const QDateTime dia(QDate(2024, 3, 1), QTime(10, 30, 0));
  // Three tickets at 10:30, 10:31 and 10:32; each turn overwrites ultimoTicket, which ends with
  // the number of the third.
  for (int i = 0; i < 3; ++i)
    d.ultimoTicket = Ticket(conn, 1, dia.addSecs(60 * i));
  // The numbers have gaps and differ by cash box: the highest N document is 7 in box 1 and 9 in
  // box 2.
  GuardaVenta(conn, QStringLiteral("N"), 1, 4, dia.addSecs(600));
  GuardaVenta(conn, QStringLiteral("N"), 1, 7, dia.addSecs(660));
  GuardaVenta(conn, QStringLiteral("N"), 2, 9, dia.addSecs(720));

  d.codigoLapiz = CodigoDe(conn, QStringLiteral("LAPIZ DEL NO. 2 LA PLUMA 1 PZA"));
  d.articuloLapiz = TSql(conn, QStringLiteral("SELECT articulo FROM codigos WHERE codigo = :c"))
                        .p(QStringLiteral("c"), d.codigoLapiz)
                        .Escalar()
                        .toInt();
  TSql primera(conn, QStringLiteral("SELECT existencia, minimo FROM almacen_existencia "
                                    "WHERE cvealmacen = 1 AND cvearticulo = :a"));
  db::TZQuery& q = primera.p(QStringLiteral("a"), d.articuloLapiz).Abre();
  // The figures below are worked out from a single original row; with none or several they would
  // not describe the stock, so the build aborts.
  if (q.RecordCount() != 1)
    qFatal("the demo pencil should have one stock row in the store");
  d.minimoLapiz = q.Fields(1).AsCurrency();
  // Read before the extra rows go in. The expected stock is the original plus 5, the NULL row
  // counting as nothing, while the minimum stays that of the original row and not the 99 of the
  // added ones: 12 with a minimum of 3 would give 17 and 3.
  d.existenciaLapiz = q.Fields(0).AsCurrency() + Currency(5);
  // Two more rows for the same article and store, one with a stock of 5 and one with no stock
  // value.
  for (const char* existencia : {"5", "NULL"})
    TSql(conn, QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia, minimo, "
                              "maximo, cantidad_cnt) VALUES (1, :a, 1, %1, 99, 99, 'S')")
                   .arg(QLatin1String(existencia)))
        .p(QStringLiteral("a"), d.articuloLapiz)
        .Ejecuta();

  TSql(conn, QStringLiteral("INSERT INTO xcobrarpagos (xcobrar, importe, tipopago, caja, fecha, hora) "
                            "VALUES (0, 50, 1, 1, :fecha, :hora)"))
      .p(QStringLiteral("fecha"), dia.date())
      .p(QStringLiteral("hora"), dia.time())
      .Ejecuta();
  // Closed before anyone copies the file, so the copies are taken from a database this connection
  // no longer holds open.
  conn.Disconnect();
  return b;
}

Construida& Base()
{
  // A static local is initialized once, at the first call, so the tests of one program share a
  // single build.
  static std::unique_ptr<Construida> base = Construye();
  return *base;
}

// Gives one line per row: the prefix, then the fields joined by "|". A null reads "<null>", so it
// differs from an empty text, and simplified() reduces runs of white space and line breaks to one
// space, so sources that differ only in layout compare equal. A primary key with an engine-made
// name on VENTAS gives "llave *|PRIMARY KEY|VENTAS".
QStringList Filas(TZConnection& conn, const QString& prefijo, const QString& sql)
{
  db::TZQuery q(&conn);
  q.SQL.setText(sql);
  q.Open();
  QStringList out;
  for (; !q.Eof(); q.Next()) {
    QStringList campos;
    for (int i = 0; i < q.FieldCount(); ++i)
      campos << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString().simplified());
    out << prefijo + campos.join(QLatin1Char('|'));
  }
  return out;
}

} // namespace

void PonBaseAnterior(const ProgramFolder& carpeta)
{
  const QString destino = carpeta.ventas();
  // QFile::copy refuses to overwrite, so the folder's own database has to go first.
  QFile::remove(destino);
  if (!QFile::copy(Base().archivo, destino))
    qFatal("cannot copy the older database");
  // The copy takes over the permissions of its source; the owner's right to write is added to
  // them.
  QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::WriteOwner);
}

const DatosBaseAnterior& BaseAnterior() { return Base().datos; }

QStringList Instantanea(TZConnection& conn, bool conDatos)
{
  QStringList out;
  // Names the engine makes up (RDB$..., INTEG_...) differ between two databases of the same
  // schema: they stand as "*".
  const QString nombre = QStringLiteral("CASE WHEN %1 STARTING WITH 'RDB$' OR %1 STARTING WITH 'INTEG_' THEN '*' "
                                        "ELSE TRIM(%1) END");
  // The column's position is not selected, so two tables with the same columns in another order
  // give the same lines here. A default comes from the column itself, or else from its domain.
  out << Filas(conn, QStringLiteral("columna "),
               QStringLiteral("SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                              "f.RDB$FIELD_SCALE, f.RDB$FIELD_LENGTH, COALESCE(rf.RDB$NULL_FLAG, 0), "
                              "CAST(COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE) AS VARCHAR(200)) "
                              "FROM RDB$RELATION_FIELDS rf "
                              "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                              "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                              "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0"));
  // An index gives one line per column with its position, so an index on two columns gives two
  // lines and their order counts.
  out << Filas(conn, QStringLiteral("índice "),
               QStringLiteral("SELECT %1, TRIM(i.RDB$RELATION_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), "
                              "COALESCE(i.RDB$INDEX_TYPE, 0), TRIM(s.RDB$FIELD_NAME), s.RDB$FIELD_POSITION "
                              "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                              "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0")
                   .arg(nombre.arg(QStringLiteral("i.RDB$INDEX_NAME"))));
  // NOT NULL constraints are left out because the column lines already carry the null flag.
  out << Filas(conn, QStringLiteral("llave "),
               QStringLiteral("SELECT %1, TRIM(RDB$CONSTRAINT_TYPE), TRIM(RDB$RELATION_NAME) "
                              "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL'")
                   .arg(nombre.arg(QStringLiteral("RDB$CONSTRAINT_NAME"))));
  out << Filas(conn, QStringLiteral("disparador "),
               QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                              "RDB$TRIGGER_SEQUENCE, COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE "
                              "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
  out << Filas(conn, QStringLiteral("procedimiento "),
               QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
  // With an empty prefix the lines are the bare names, which serve both for the snapshot and for
  // the queries on the values.
  const QStringList generadores =
      Filas(conn, QString(), QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
  for (const QString& g : generadores)
    out << QStringLiteral("generador ") + g;
  if (conDatos) {
    // GEN_ID with a step of 0 reads the generator without moving it, so taking a snapshot changes
    // nothing.
    for (const QString& g : generadores)
      out << Filas(conn, QStringLiteral("valor de ") + g + QLatin1Char(' '),
                   QStringLiteral("SELECT GEN_ID(\"%1\", 0) FROM RDB$DATABASE").arg(g));
    // Views have a RDB$VIEW_BLR and are skipped: their rows would only repeat those of the tables.
    const QStringList tablas = Filas(conn, QString(), QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                                     "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                                                     "AND RDB$VIEW_BLR IS NULL"));
    // SELECT * follows the column order, so unlike the column lines these do differ when two
    // tables order their columns differently.
    for (const QString& t : tablas)
      out << Filas(conn, QStringLiteral("fila de ") + t + QLatin1Char(' '), QStringLiteral("SELECT * FROM \"%1\"").arg(t));
  }
  // The queries have no ORDER BY, so the sort is what makes two lists comparable. Equal rows stay
  // as repeated lines, so a lost duplicate still shows.
  out.sort();
  return out;
}

} // namespace testenv
