// The schema check at start-up: a fresh database is current; an older shop database is
// brought to the schema of db/ (stock rows merged, FOLIOS from the stored numbers, the new
// column, keys, indexes and triggers) and is then current and unchanged by a second check; an
// upgrade that fails at any step leaves the database as it was; a newer database is refused
// with its message and not written.
#include "core/data/EsquemaBase.h"

#include "support/BaseAnterior.h"
#include "support/TestEnv.h"

#include "ProgramFolder.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ui/Dialogs.h"
#include "sales/motor/VentaGuardado.h"

#include <QTemporaryDir>
#include <QtTest>

using db::TSql;
using db::TZConnection;
using EsquemaBase::TResultadoEsquema;

namespace {

QString Escalar(TZConnection& conn, const QString& sql) { return testenv::scalar(conn, sql); }

// The first items where two snapshots differ, for the failure message.
QString Diferencias(const QStringList& a, const QStringList& b)
{
  QStringList solo;
  const QSet<QString> sa(a.begin(), a.end()), sb(b.begin(), b.end());
  for (const QString& s : a)
    if (!sb.contains(s))
      solo << QStringLiteral("- ") + s.left(200);
  for (const QString& s : b)
    if (!sa.contains(s))
      solo << QStringLiteral("+ ") + s.left(200);
  return solo.mid(0, 12).join(QLatin1Char('\n'));
}

#define COMPARA_INSTANTANEAS(antes, despues) \
  QVERIFY2((antes) == (despues), qPrintable(Diferencias(antes, despues)))

// The schema a fresh database gets from db/ (without the optional objects, which an older
// database does not have either).
QStringList EsquemaNuevo()
{
  static QStringList esquema = [] {
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("ventas.fdb"));
    setup::CreateDatabaseFromScripts(archivo, setup::VentasScripts(setup::defaultSourceDir(), false), false);
    TZConnection conn;
    conn.Database = archivo;
    conn.Connect();
    return testenv::Instantanea(conn, false);
  }();
  return esquema;
}

// Takes away a list's own line key (column RENGLON, its trigger, index and generator), as a
// database of an older version has the table.
void QuitaRenglon(TZConnection& conn, const QString& tabla)
{
  conn.ExecuteDirect(QStringLiteral("DROP TRIGGER %1_RENGLON").arg(tabla));
  conn.ExecuteDirect(QStringLiteral("DROP INDEX IX_%1_RENGLON").arg(tabla));
  conn.ExecuteDirect(QStringLiteral("DROP SEQUENCE GEN_%1").arg(tabla));
  conn.ExecuteDirect(QStringLiteral("ALTER TABLE %1 DROP RENGLON").arg(tabla));
}

struct FallaInyectada : std::runtime_error {
  FallaInyectada() : std::runtime_error("falla inyectada") {}
};

} // namespace

class tst_esquemabase : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { ui::DialogTester::clear(); }
  void cleanup() { EsquemaBase::AsignaGanchoPaso({}); }

  void unaBaseNuevaEstaVigente()
  {
    testenv::ProgramFolder carpeta(QStringLiteral("blank"));
    auto conn = carpeta.connect();
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    const QStringList antes = testenv::Instantanea(*conn, true);
    QVERIFY(EsquemaBase::VerificaEsquema(*conn));
    QVERIFY(ui::DialogTester::records().isEmpty());
    COMPARA_INSTANTANEAS(antes, testenv::Instantanea(*conn, true));
  }

  void unaBaseAnteriorQuedaConElEsquemaNuevo()
  {
    testenv::ProgramFolder carpeta;
    testenv::PonBaseAnterior(carpeta);
    auto conn = carpeta.connect();
    QCOMPARE(EsquemaBase::VersionBase(*conn), 0);
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(EsquemaNuevo(), testenv::Instantanea(*conn, false));

    // A second start finds it current and changes nothing.
    const QStringList actualizada = testenv::Instantanea(*conn, true);
    conn->Disconnect();
    conn->Connect();
    QVERIFY(EsquemaBase::VerificaEsquema(*conn));
    QVERIFY(ui::DialogTester::records().isEmpty());
    COMPARA_INSTANTANEAS(actualizada, testenv::Instantanea(*conn, true));
  }

  // A database an earlier build of this program made has every object but the version
  // record: the upgrade only records the version.
  void unaBaseSinVersionConLoDemasSoloAnotaLaVersion()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList completa = testenv::Instantanea(*conn, true);
    conn->ExecuteDirect(QStringLiteral("DROP TABLE VERSIONESQUEMA"));
    QCOMPARE(EsquemaBase::VersionBase(*conn), 0);
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    COMPARA_INSTANTANEAS(completa, testenv::Instantanea(*conn, true));
  }

  // A database of version 1 still has the open tickets' index; the upgrade drops it and
  // leaves the rest as a new database has it.
  void unaBaseDeLaVersionUnoPierdeElIndiceDeLosTicketsAbiertos()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, true);
    conn->ExecuteDirect(QStringLiteral("CREATE INDEX IX_VENTASAREAS_TICKET ON VENTASAREAS (CAJA, USUARIO, TICKET)"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 1")).Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QVERIFY(!db::TSql(*conn, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_VENTASAREAS_TICKET'"))
                 .Escalar()
                 .isValid());
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, true));
  }

  // A database of version 6 still has the index of the documents by sale alone; the upgrade
  // drops it (the index by sale and letter serves every look-up by sale) and leaves the rest
  // as a new database has it.
  void unaBaseDeLaVersionSeisPierdeElIndiceDeDocumentosPorVenta()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, true);
    conn->ExecuteDirect(QStringLiteral("CREATE INDEX IX_COMPROBANTES_VENTA ON COMPROBANTES (VENTA)"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 6")).Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    QVERIFY(!db::TSql(*conn, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_COMPROBANTES_VENTA'"))
                 .Escalar()
                 .isValid());
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, true));
  }

  // A database of version 7 still has the index of the sales by box and moment; the upgrade
  // drops it (the indexes by moment and by day serve its look-ups) and leaves the rest as a
  // new database has it. A sale then writes no page of it.
  void unaBaseDeLaVersionSietePierdeElIndiceDeVentasPorCaja()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, true);
    const auto existe = [&] {
      return db::TSql(*conn, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_VENTAS_CAJA_FECHAHORA'"))
          .Escalar()
          .isValid();
    };
    QVERIFY(!existe());
    conn->ExecuteDirect(QStringLiteral("CREATE INDEX IX_VENTAS_CAJA_FECHAHORA ON VENTAS (CAJA, FECHAHORA)"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 7")).Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    QVERIFY(!existe());
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, true));
    // Run again on the upgraded database, the step finds nothing to drop.
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 7")).Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, true));
  }

  // A database of version 2 keeps its open purchases and gains the column that names the
  // stored purchase a modification replaces; the rows already there replace none.
  void unaBaseDeLaVersionDosGanaLaCompraQueSeModifica()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE COMPRASBACKUPDET DROP CVECOMPRA"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 2")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO COMPRASBACKUPDET (TICKET, CAJA, USUARIO, ORDEN, ARTICULO, ISMODIFY) "
                                   "VALUES (4, 1, 1, 0, 'LINEA', 0)"))
        .Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT ARTICULO || '/' || COALESCE(CVECOMPRA, 0) FROM COMPRASBACKUPDET")),
             QStringLiteral("LINEA/0"));
  }

  // A database of version 4 keeps its stored purchase lines and gains the column that says
  // what each line's save moved (the lines already there say nothing: null); its open count
  // lines each get a key of their own, and so does every line stored afterwards.
  void unaBaseDeLaVersionCuatroGanaLoQueMovioCadaRenglon()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    QuitaRenglon(*conn, QStringLiteral("INVENTARIOBACKUP"));
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE COMPRASDET DROP FACTOREXISTENCIA"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 4")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO COMPRASDET (COMPRA, ORDEN, ARTICULO, CANTIDAD, UNIDAD, ALMACEN) "
                                   "VALUES (7, 0, 1, 2, 1, 1)"))
        .Ejecuta();
    for (int orden : {0, 1})
      db::TSql(*conn, QStringLiteral("INSERT INTO INVENTARIOBACKUP (INVENTARIO, ARTICULO, ORDEN) VALUES (3, 1, :o)"))
          .p(QStringLiteral("o"), orden)
          .Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT COMPRA || '/' || COALESCE(CAST(FACTOREXISTENCIA AS VARCHAR(20)), "
                                           "'NULL') FROM COMPRASDET")),
             QStringLiteral("7/NULL"));
    db::TSql(*conn, QStringLiteral("INSERT INTO INVENTARIOBACKUP (INVENTARIO, ARTICULO, ORDEN) VALUES (3, 1, 2)")).Ejecuta();
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT COUNT(DISTINCT RENGLON) || '/' || COUNT(RENGLON) FROM INVENTARIOBACKUP")),
             QStringLiteral("3/3"));
  }

  // A database of version 5 keeps its dollars and its cuts: the dollars stored before say no
  // rate (null) and the cuts stored before counted no dollars (0).
  void unaBaseDeLaVersionCincoGanaLosDolaresDelCorte()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE CONTROLDOLARES DROP TIPOCAMBIO"));
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE CORTEUSUARIOS DROP DOLARES"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 5")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO CONTROLDOLARES (VENTA, DOLARES) VALUES (9, 10)")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO CORTEUSUARIOS (USUARIO, IMPORTEUSUARIO) VALUES (1, 328.5)")).Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT CAST(DOLARES AS VARCHAR(20)) || '/' || "
                                           "COALESCE(CAST(TIPOCAMBIO AS VARCHAR(20)), 'NULL') FROM CONTROLDOLARES")),
             QStringLiteral("10.0000/NULL"));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT CAST(IMPORTEUSUARIO AS VARCHAR(20)) || '/' || "
                                           "CAST(DOLARES AS VARCHAR(20)) FROM CORTEUSUARIOS")),
             QStringLiteral("328.5000/0.0000"));
  }

  // A database of version 5 keeps its top-ups and gains the lock table of the numbers and
  // products they are sent for, empty.
  void unaBaseDeLaVersionCincoGanaElCandadoDeLasRecargas()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    conn->ExecuteDirect(QStringLiteral("DROP TABLE TAECELENVIOS"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 5")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO TAECELRECARGAS (TransID, Status, Telefono, Codigo) "
                                   "VALUES ('TX-1', 'PENDIENTE', '5512345678', 'TEL050')"))
        .Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT TransID || '/' || Status FROM TAECELRECARGAS WHERE TransID = 'TX-1'")),
             QStringLiteral("TX-1/PENDIENTE"));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT COUNT(*) FROM TAECELENVIOS")), QStringLiteral("0"));
  }

  // A database of version 5 gains the index of the count lines by their key and the counter of
  // description changes with its trigger: a description or key change moves it on, a sale's
  // last-sale key or a price does not.
  void unaBaseDeLaVersionCincoGanaElIndiceYElContadorDeDescripciones()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    conn->ExecuteDirect(QStringLiteral("DROP TRIGGER ARTICULOS_DESCRIPCION"));
    conn->ExecuteDirect(QStringLiteral("DROP SEQUENCE GEN_ARTICULOS_DESCRIPCION"));
    conn->ExecuteDirect(QStringLiteral("DROP INDEX IX_INVENTARIOBACKUP_RENGLON"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 5")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO ARTICULOS (CLAVE, DESC_LARGA, TIPO, ESTATUS) VALUES (-7, 'UNO', 3, 'A')"))
        .Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));

    auto contador = [&] { return Escalar(*conn, QStringLiteral("SELECT GEN_ID(GEN_ARTICULOS_DESCRIPCION, 0) FROM RDB$DATABASE")).toLongLong(); };
    auto cambia = [&](const QString& sql) { db::TSql(*conn, sql).Ejecuta(); };
    const qint64 inicio = contador();
    cambia(QStringLiteral("UPDATE ARTICULOS SET ULTVENTA = 12, PRECIO1 = 3, EXISTENCIA = 4 WHERE CLAVE = -7"));
    cambia(QStringLiteral("UPDATE ARTICULOS SET DESC_LARGA = 'UNO' WHERE CLAVE = -7"));
    QCOMPARE(contador(), inicio);
    cambia(QStringLiteral("UPDATE ARTICULOS SET DESC_LARGA = 'DOS' WHERE CLAVE = -7"));
    QCOMPARE(contador(), inicio + 1);
    cambia(QStringLiteral("UPDATE ARTICULOS SET CLAVE = -8 WHERE CLAVE = -7"));
    QCOMPARE(contador(), inicio + 2);
  }

  // A database of version 6 keeps its pending shrinkage lines, each given a key of its own, and
  // every line stored afterwards gets one too.
  void unaBaseDeLaVersionSeisGanaLaClaveDeLasMermasPendientes()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    QuitaRenglon(*conn, QStringLiteral("MERMASBACKUP"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 6")).Ejecuta();
    auto agrega = [&](int orden) {
      db::TSql(*conn, QStringLiteral("INSERT INTO MERMASBACKUP (CLAVE, ARTICULO, ORDEN, CANTIDAD) "
                                     "VALUES (1, 'LINEA', :o, 2)"))
          .p(QStringLiteral("o"), orden)
          .Ejecuta();
    };
    agrega(0);
    agrega(1);
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));
    agrega(2);
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT COUNT(DISTINCT RENGLON) || '/' || COUNT(RENGLON) || '/' || "
                                           "SUM(ORDEN) FROM MERMASBACKUP WHERE ARTICULO = 'LINEA' AND CANTIDAD = 2")),
             QStringLiteral("3/3/3"));
  }

  // A database of version 6 keeps its sales, the cancelled ones too, and gains when and at
  // which cash box a sale is cancelled (with its index): the sales stored before say none.
  void unaBaseDeLaVersionSeisGanaLaCancelacionDeLaVenta()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    conn->ExecuteDirect(QStringLiteral("DROP INDEX IX_VENTAS_FECHAHORACANCELA"));
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE VENTAS DROP FECHAHORACANCELA"));
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE VENTAS DROP CAJACANCELA"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 6")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO VENTAS (CLAVE, CAJA, TOTAL, ESTATUS) VALUES (-9, 1, 100, 'C')")).Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT ESTATUS || '/' || COALESCE(CAST(FECHAHORACANCELA AS VARCHAR(30)), 'NULL') "
                                           "|| '/' || COALESCE(CAST(CAJACANCELA AS VARCHAR(10)), 'NULL') FROM VENTAS "
                                           "WHERE CLAVE = -9")),
             QStringLiteral("C/NULL/NULL"));
  }

  // A database of version 10 keeps its cuts and gains the index on their end, which every
  // document's save reads the latest of.
  void unaBaseDeLaVersionDiezGanaElIndiceDeCortes()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    conn->ExecuteDirect(QStringLiteral("DROP INDEX IX_CORTES_FECHAHORAFINAL"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 10")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO CORTES (FECHAHORAINICIAL, FECHAHORAFINAL, USUARIO, CAJA) "
                                   "VALUES (TIMESTAMP '2026-01-02 08:00:00', TIMESTAMP '2026-01-02 20:00:00', 1, 1)"))
        .Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT CAST(MAX(FECHAHORAFINAL) AS VARCHAR(30)) FROM CORTES")),
             QStringLiteral("2026-01-02 20:00:00.0000"));
  }

  // A database of version 6 gains the copy of the descriptions the searches read, filled from
  // the articles, and its trigger: the copy follows every insert, description change, key
  // change and delete of an article; a sale's last-sale key or a price leaves its row alone.
  void unaBaseDeLaVersionSeisGanaLaCopiaDeLasDescripciones()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    conn->ExecuteDirect(QStringLiteral("DROP TRIGGER ARTICULOS_BUSQUEDA"));
    conn->ExecuteDirect(QStringLiteral("DROP TABLE DESCRIPCIONES_BUSQUEDA"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 6")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO ARTICULOS (CLAVE, DESC_LARGA, TIPO, ESTATUS) VALUES (-7, 'ÁRBOL UNO', 3, 'A')"))
        .Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));

    // Every article has its row, with its description's bytes.
    auto diferencias = [&] {
      return Escalar(*conn, QStringLiteral("SELECT COUNT(*) FROM ARTICULOS a FULL JOIN DESCRIPCIONES_BUSQUEDA d "
                                           "ON d.CLAVE = a.CLAVE WHERE a.CLAVE IS NULL OR d.CLAVE IS NULL OR "
                                           "CAST(a.DESC_LARGA AS VARCHAR(400) CHARACTER SET NONE) IS DISTINCT FROM d.TEXTO"))
          .toInt();
    };
    QVERIFY(Escalar(*conn, QStringLiteral("SELECT COUNT(*) FROM DESCRIPCIONES_BUSQUEDA")).toInt() > 1);
    QCOMPARE(diferencias(), 0);
    auto cambia = [&](const QString& sql) { db::TSql(*conn, sql).Ejecuta(); };
    auto version = [&] {
      return Escalar(*conn, QStringLiteral("SELECT RDB$RECORD_VERSION FROM DESCRIPCIONES_BUSQUEDA WHERE CLAVE = -7"));
    };
    const QString antes = version();
    cambia(QStringLiteral("UPDATE ARTICULOS SET ULTVENTA = 12, PRECIO1 = 3, EXISTENCIA = 4 WHERE CLAVE = -7"));
    cambia(QStringLiteral("UPDATE ARTICULOS SET DESC_LARGA = 'ÁRBOL UNO' WHERE CLAVE = -7"));
    QCOMPARE(version(), antes);
    cambia(QStringLiteral("UPDATE ARTICULOS SET DESC_LARGA = 'ÑANDÚ DOS' WHERE CLAVE = -7"));
    QCOMPARE(diferencias(), 0);
    cambia(QStringLiteral("UPDATE ARTICULOS SET CLAVE = -8 WHERE CLAVE = -7"));
    QCOMPARE(diferencias(), 0);
    cambia(QStringLiteral("INSERT INTO ARTICULOS (CLAVE, DESC_LARGA, TIPO, ESTATUS) VALUES (-9, NULL, 3, 'A')"));
    QCOMPARE(diferencias(), 0);
    cambia(QStringLiteral("DELETE FROM ARTICULOS WHERE CLAVE IN (-8, -9)"));
    QCOMPARE(diferencias(), 0);
  }

  // A database of version 8 gains the transaction that wrote each row of the copy of the
  // descriptions, with its index and trigger: an insert and a description change mark the row
  // with their transaction; a sale's last-sale key or a price leaves the row as it was.
  void unaBaseDeLaVersionOchoGanaLaTransaccionDeLasDescripciones()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    conn->ExecuteDirect(QStringLiteral("DROP TRIGGER DESCRIPCIONES_BUSQUEDA_TRA"));
    conn->ExecuteDirect(QStringLiteral("DROP INDEX IX_DESCRIPCIONES_BUSQUEDA_TRA"));
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE DESCRIPCIONES_BUSQUEDA DROP TRANSACCION"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 8")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO ARTICULOS (CLAVE, DESC_LARGA, TIPO, ESTATUS) VALUES (-7, 'UNO', 3, 'A')"))
        .Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));

    // Each change in a transaction of its own, which tells what it marked.
    auto cambia = [&](const QString& sql) {
      db::TTransaccion tr(*conn);
      db::TSql(*conn, sql).Ejecuta();
      const QString propia = Escalar(*conn, QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));
      tr.Commit();
      return propia;
    };
    auto marca = [&](int clave) {
      return Escalar(*conn, QStringLiteral("SELECT TRANSACCION FROM DESCRIPCIONES_BUSQUEDA WHERE CLAVE = %1").arg(clave));
    };
    QCOMPARE(marca(-7), QString());  // written before the upgrade
    const QString alta = cambia(QStringLiteral("INSERT INTO ARTICULOS (CLAVE, DESC_LARGA, TIPO, ESTATUS) VALUES (-9, 'NUEVO', 3, 'A')"));
    QCOMPARE(marca(-9), alta);
    cambia(QStringLiteral("UPDATE ARTICULOS SET ULTVENTA = 12, PRECIO1 = 3, EXISTENCIA = 4 WHERE CLAVE = -9"));
    cambia(QStringLiteral("UPDATE ARTICULOS SET DESC_LARGA = 'NUEVO' WHERE CLAVE = -9"));
    QCOMPARE(marca(-9), alta);
    const QString renombre = cambia(QStringLiteral("UPDATE ARTICULOS SET DESC_LARGA = 'DOS' WHERE CLAVE = -7"));
    QCOMPARE(marca(-7), renombre);
    // The engine finds the rows written since a transaction through the index.
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT LIST(CLAVE) FROM DESCRIPCIONES_BUSQUEDA WHERE TRANSACCION >= %1").arg(renombre)),
             QStringLiteral("-7"));
  }

  // A database of version 9 keeps its open tickets and gains the "no discounts" mark of their
  // rows: the rows stored before come back without it, a new row is stored without it unless
  // the screen writes it.
  void unaBaseDeLaVersionNueveGanaLaMarcaSinDescuento()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE VENTASAREAS DROP SINDESCUENTO"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 9")).Ejecuta();
    const QString fila = QStringLiteral("INSERT INTO VENTASAREAS (TICKET, CAJA, USUARIO, ORDEN, ARTICULO) VALUES (%1, 1, 1, 0, 1)");
    db::TSql(*conn, fila.arg(3)).Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));
    db::TSql(*conn, fila.arg(4)).Ejecuta();
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT LIST(TICKET || ':' || COALESCE(SINDESCUENTO, 0)) FROM "
                                           "(SELECT TICKET, SINDESCUENTO FROM VENTASAREAS ORDER BY TICKET)")),
             QStringLiteral("3:0,4:0"));
  }

  // A database of version 11 keeps its open tickets and gains the price level of their rows:
  // the rows stored before have none (their customer's level is taken, as before).
  void unaBaseDeLaVersionOnceGanaElNivelDelTicket()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    conn->ExecuteDirect(QStringLiteral("ALTER TABLE VENTASAREAS DROP TIPOPRECIO"));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 11")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO VENTASAREAS (TICKET, CAJA, USUARIO, ORDEN, ARTICULO) VALUES (3, 1, 1, 0, 1)"))
        .Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT LIST(TICKET || ':' || COALESCE(TIPOPRECIO, -1)) FROM VENTASAREAS")),
             QStringLiteral("3:-1"));
  }

  // A database of version 12 keeps its purchases and gains when each was stored and when and
  // at which box it was cancelled: the rows stored before have none.
  void unaBaseDeLaVersionDoceGanaLosMomentosDeLasCompras()
  {
    testenv::ProgramFolder carpeta;
    auto conn = carpeta.connect();
    const QStringList nueva = testenv::Instantanea(*conn, false);
    for (const char* columna : {"FECHAHORAGUARDA", "FECHAHORACANCELA", "CAJACANCELA"})
      conn->ExecuteDirect(QStringLiteral("ALTER TABLE COMPRAS DROP %1").arg(QLatin1String(columna)));
    db::TSql(*conn, QStringLiteral("UPDATE VERSIONESQUEMA SET VERSION = 12")).Ejecuta();
    db::TSql(*conn, QStringLiteral("INSERT INTO COMPRAS (CLAVE, ESTATUS) VALUES (7, 'C')")).Ejecuta();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    QCOMPARE(EsquemaBase::VersionBase(*conn), EsquemaBase::kVersionEsquema);
    COMPARA_INSTANTANEAS(nueva, testenv::Instantanea(*conn, false));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT LIST(CLAVE || ':' || IIF(FECHAHORAGUARDA IS NULL, 'n', 'd') || ':' || "
                                           "IIF(FECHAHORACANCELA IS NULL, 'n', 'd') || ':' || COALESCE(CAJACANCELA, -1)) "
                                           "FROM COMPRAS WHERE CLAVE = 7")),
             QStringLiteral("7:n:n:-1"));
  }

  void losDatosQuedanComoElProgramaLosUsa()
  {
    testenv::ProgramFolder carpeta;
    testenv::PonBaseAnterior(carpeta);
    auto conn = carpeta.connect();
    const int ventas = Escalar(*conn, QStringLiteral("SELECT COUNT(*) FROM ventas")).toInt();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    const testenv::DatosBaseAnterior& d = testenv::BaseAnterior();

    // The pencil's three stock rows are one, with their stock added and its first row's minimum.
    TSql filas(*conn, QStringLiteral("SELECT existencia, minimo, tipo FROM almacen_existencia "
                                     "WHERE cvealmacen = 1 AND cvearticulo = :a"));
    db::TZQuery& q = filas.p(QStringLiteral("a"), d.articuloLapiz).Abre();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.Fields(0).AsCurrency(), d.existenciaLapiz);
    QCOMPARE(q.Fields(1).AsCurrency(), d.minimoLapiz);
    QCOMPARE(q.Fields(2).AsInteger(), 3);
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE tipo IS NULL")),
             QStringLiteral("0"));
    // A second row for the same warehouse and article is refused from now on.
    QVERIFY_THROWS_EXCEPTION(db::EZDatabaseError,
                             TSql(*conn, QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, "
                                                        "existencia) VALUES (1, :a, 1)"))
                                 .p(QStringLiteral("a"), d.articuloLapiz)
                                 .Ejecuta());

    // The numberings drawn through FOLIOS start at the stored numbers, per register and shared.
    QStringList folios;
    TSql leeFolios(*conn, QStringLiteral("SELECT tipo, caja, numero FROM folios ORDER BY tipo, caja"));
    for (db::TZQuery& f = leeFolios.Abre(); !f.Eof(); f.Next())
      folios << QStringLiteral("%1 %2 %3").arg(f.Fields(0).AsString()).arg(f.Fields(1).AsInteger()).arg(f.Fields(2).AsInteger());
    QCOMPARE(folios, QStringList({QStringLiteral("N -1 9"), QStringLiteral("N 1 7"), QStringLiteral("N 2 9")}));

    // Stored sales are untouched and name no order; a payment gets its time stamp.
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT COUNT(*) FROM ventas")).toInt(), ventas);
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE pedido IS NOT NULL")), QStringLiteral("0"));
    QCOMPARE(Escalar(*conn, QStringLiteral("SELECT CAST(fechahora AS VARCHAR(30)) FROM xcobrarpagos")),
             QStringLiteral("2024-03-01 10:30:00.0000"));
  }

  void vendeConLosNumerosSiguientes()
  {
    testenv::ProgramFolder carpeta;
    testenv::PonBaseAnterior(carpeta);
    auto conn = carpeta.connect();
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    db::TTransaccion tr(*conn);
    QCOMPARE(VentaGuardado::SiguienteFolio(*conn, QStringLiteral("N"), 1), 8);
    QCOMPARE(VentaGuardado::SiguienteFolio(*conn, QStringLiteral("N"), 2), 10);
    QCOMPARE(VentaGuardado::SiguienteFolio(*conn, QStringLiteral("N"), VentaGuardado::kCajaGlobal), 10);
    QCOMPARE(TSql(*conn, QStringLiteral("INSERT INTO ComprobanteTicket (fecha, hora, caja) VALUES "
                                        "(CURRENT_DATE, CURRENT_TIME, 1) RETURNING clave"))
                 .Abre()
                 .Fields(0)
                 .AsInteger(),
             testenv::BaseAnterior().ultimoTicket + 1);
  }

  void unFalloDejaLaBaseComoEstaba_data()
  {
    QTest::addColumn<QString>("paso");
    for (const char* paso : {"tabla VERSIONESQUEMA", "tabla FOLIOS", "columna VENTAS.PEDIDO",
                             "columna COMPRASBACKUPDET.CVECOMPRA", "columna COMPRASDET.FACTOREXISTENCIA",
                             "columna INVENTARIOBACKUP.RENGLON", "columna CONTROLDOLARES.TIPOCAMBIO",
                             "columna CORTEUSUARIOS.DOLARES", "tabla TAECELENVIOS", "secuencia GEN_ARTICULOS_DESCRIPCION",
                             "columna MERMASBACKUP.RENGLON", "columna VENTAS.FECHAHORACANCELA",
                             "columna VENTAS.CAJACANCELA", "tabla DESCRIPCIONES_BUSQUEDA", "columna DESCRIPCIONES_BUSQUEDA.TRANSACCION",
                             "columna VENTASAREAS.SINDESCUENTO", "columna VENTASAREAS.TIPOPRECIO",
                             "columna COMPRAS.FECHAHORAGUARDA", "columna COMPRAS.FECHAHORACANCELA",
                             "columna COMPRAS.CAJACANCELA", "confirmar objetos", "existencias duplicadas", "llave UQ_ALMACEN_EXISTENCIA",
                             "índice IX_VENTAS_FECHA", "índice IX_INVENTARIOBACKUP_RENGLON",
                             "fecha y hora de XCOBRARPAGOS", "tipo de las existencias",
                             "renglones de los inventarios abiertos", "dólares de los cortes", "cambios de descripción",
                             "renglones de las mermas pendientes", "índice IX_MERMASBACKUP_RENGLON", "copia de las descripciones",
                             "índice IX_DESCRIPCIONES_BUSQUEDA_TRA", "transacción de las descripciones", "folios", "versión",
                             "confirmar"})
      QTest::newRow(paso) << QString::fromUtf8(paso);
  }

  void unFalloDejaLaBaseComoEstaba()
  {
    QFETCH(QString, paso);
    testenv::ProgramFolder carpeta;
    testenv::PonBaseAnterior(carpeta);
    auto conn = carpeta.connect();
    const QStringList antes = testenv::Instantanea(*conn, true);
    bool alcanzado = false;
    EsquemaBase::AsignaGanchoPaso([&](const QString& p) {
      if (p == paso) {
        alcanzado = true;
        throw FallaInyectada();
      }
    });
    QVERIFY_THROWS_EXCEPTION(FallaInyectada, EsquemaBase::ActualizaEsquema(*conn));
    QVERIFY(alcanzado);
    QVERIFY(!conn->InTransaction());
    COMPARA_INSTANTANEAS(antes, testenv::Instantanea(*conn, true));
    conn->Disconnect();
    conn->Connect();
    COMPARA_INSTANTANEAS(antes, testenv::Instantanea(*conn, true));

    // The next start upgrades it.
    EsquemaBase::AsignaGanchoPaso({});
    QCOMPARE(EsquemaBase::ActualizaEsquema(*conn), TResultadoEsquema::Actualizada);
    COMPARA_INSTANTANEAS(EsquemaNuevo(), testenv::Instantanea(*conn, false));
  }

  // The engine refusing a step (here the unique stock key, with a duplicate row made where the
  // merge has already run) rolls back as an injected failure does, and the start-up says why.
  void unErrorDeLaBaseSeExplica()
  {
    testenv::ProgramFolder carpeta;
    testenv::PonBaseAnterior(carpeta);
    auto conn = carpeta.connect();
    const QStringList antes = testenv::Instantanea(*conn, true);
    const int articulo = testenv::BaseAnterior().articuloLapiz;
    EsquemaBase::AsignaGanchoPaso([&](const QString& p) {
      if (p == QLatin1String("llave UQ_ALMACEN_EXISTENCIA"))
        TSql(*conn, QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia) "
                                   "VALUES (1, :a, 1)"))
            .p(QStringLiteral("a"), articulo)
            .Ejecuta();
    });
    QVERIFY(!EsquemaBase::VerificaEsquema(*conn));
    const ui::DialogRecord r = ui::DialogTester::last();
    QCOMPARE(r.kind, ui::DialogKind::MessageDlg);
    QCOMPARE(r.dlgType, ui::mtError);
    QVERIFY2(r.text.startsWith(QStringLiteral("No se pudo actualizar la base de datos a la versión %1 del esquema; "
                                              "la base de datos quedó como estaba.")
                                   .arg(EsquemaBase::kVersionEsquema)),
             qPrintable(r.text));
    QVERIFY2(r.text.contains(QStringLiteral("UQ_ALMACEN_EXISTENCIA")), qPrintable(r.text));
    COMPARA_INSTANTANEAS(antes, testenv::Instantanea(*conn, true));
  }

  void unaBaseMasNuevaSeRechazaSinEscribir()
  {
    testenv::ProgramFolder carpeta(QStringLiteral("blank"));
    auto conn = carpeta.connect();
    TSql(*conn, QStringLiteral("UPDATE versionesquema SET version = :v"))
        .p(QStringLiteral("v"), EsquemaBase::kVersionEsquema + 1)
        .Ejecuta();
    const QStringList antes = testenv::Instantanea(*conn, true);
    QVERIFY(!EsquemaBase::VerificaEsquema(*conn));
    const QList<ui::DialogRecord> r = ui::DialogTester::records();
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.at(0).dlgType, ui::mtError);
    QCOMPARE(r.at(0).text,
             QStringLiteral("La base de datos es de una versión más reciente del sistema (versión %1 del esquema; "
                            "este programa trabaja con la versión %2). Instale la versión más reciente de Tolvar "
                            "Punto de Venta para usarla; la base de datos no se modificó.")
                 .arg(EsquemaBase::kVersionEsquema + 1)
                 .arg(EsquemaBase::kVersionEsquema));
    COMPARA_INSTANTANEAS(antes, testenv::Instantanea(*conn, true));
  }
};

TOLVAR_TEST_MAIN(tst_esquemabase)
#include "tst_esquemabase.moc"
