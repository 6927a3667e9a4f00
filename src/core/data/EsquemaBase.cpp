#include "core/data/EsquemaBase.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZConnection.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"

#include <QRegularExpression>
#include <QStringList>

namespace EsquemaBase {

namespace {

using db::TSql;
using db::TZConnection;

TGanchoPaso gGancho;

void Paso(const QString& nombre)
{
  if (gGancho)
    gGancho(nombre);
}

// --- what the schema of this program has beyond an older database -------------------------

const char* const kTablaVersion = "CREATE TABLE VERSIONESQUEMA (\n"
                                  "  VERSION INTEGER NOT NULL\n"
                                  ")";

// The lock of each number and product a top-up is sent for (version 6).
const char* const kTablaEnvios = "CREATE TABLE TAECELENVIOS (\n"
                                 "  TELEFONO VARCHAR(50) NOT NULL,\n"
                                 "  CODIGO   VARCHAR(50) NOT NULL,\n"
                                 "  FECHA    TIMESTAMP,\n"
                                 "  CONSTRAINT PK_TAECELENVIOS PRIMARY KEY (TELEFONO, CODIGO)\n"
                                 ")";

// The long description of every article as its UTF-8 bytes (version 7): a description
// search the picker's index cannot answer reads these short rows instead of the articles.
// TRANSACCION (version 9): the transaction that wrote the row last.
const char* const kTablaDescripciones = "CREATE TABLE DESCRIPCIONES_BUSQUEDA (\n"
                                        "  CLAVE INTEGER NOT NULL,\n"
                                        "  TEXTO VARCHAR(400) CHARACTER SET NONE,\n"
                                        "  TRANSACCION BIGINT,\n"
                                        "  CONSTRAINT PK_DESCRIPCIONES_BUSQUEDA PRIMARY KEY (CLAVE)\n"
                                        ")";

const char* const kTablaFolios = "CREATE TABLE FOLIOS (\n"
                                 "  TIPO   VARCHAR(1) NOT NULL,\n"
                                 "  CAJA   INTEGER NOT NULL,\n"
                                 "  NUMERO INTEGER DEFAULT 0 NOT NULL,\n"
                                 "  CONSTRAINT PK_FOLIOS PRIMARY KEY (TIPO, CAJA)\n"
                                 ")";

// The look-ups of every window and of the cash cut; an index of a table the database lacks
// (the optional ARTICULOS_REZ) is skipped.
const char* const kIndices[] = {
    "CREATE INDEX IX_ARTICULOS_DESC_LARGA ON ARTICULOS (DESC_LARGA)",
    "CREATE INDEX IX_CODIGOS_CODIGO ON CODIGOS (CODIGO)",
    "CREATE INDEX IX_CODIGOS_ARTICULO ON CODIGOS (ARTICULO)",
    "CREATE INDEX IX_PRECIOS_ARTICULO ON PRECIOS (ARTICULO, UNIDAD)",
    "CREATE INDEX IX_JUEGOS_CLAVE ON JUEGOS (CLAVE)",
    "CREATE INDEX IX_ARTICULOSIMPUESTOS_ART ON ARTICULOSIMPUESTOS (ARTICULO)",
    "CREATE INDEX IX_ARTICULO_PROVEEDORES_ART ON ARTICULO_PROVEEDORES (ARTICULO)",
    "CREATE INDEX IX_ALMACEN_EXISTENCIA_ART ON ALMACEN_EXISTENCIA (CVEARTICULO, CVEALMACEN)",
    "CREATE INDEX IX_EQUIVALENCIAS_ART ON EQUIVALENCIAS (ARTICULO, UNIDAD_EQUI)",
    "CREATE INDEX IX_EQUIVALENCIAS_CODIGO ON EQUIVALENCIAS (CODIGO)",
    "CREATE INDEX IX_MULTIPRECIOS_ART ON MULTIPRECIOS (ARTICULO, UNIDAD)",
    "CREATE INDEX IX_MULTIPRECIOSDET_MP ON MULTIPRECIOSDET (MULTIPRECIO)",
    "CREATE INDEX IX_PROMOCIONESDET_PROM ON PROMOCIONESDET (PROMOCION)",
    "CREATE INDEX IX_PROMOCIONESDET_ART ON PROMOCIONESDET (ARTICULO)",
    "CREATE INDEX IX_DESCUENTOS_ARTICULO ON DESCUENTOS (ARTICULO)",
    "CREATE INDEX IX_DESCUENTOS_DEPARTAMENTO ON DESCUENTOS (DEPARTAMENTO)",
    "CREATE INDEX IX_DESCUENTOS_CATEGORIA ON DESCUENTOS (CATEGORIA)",
    "CREATE DESCENDING INDEX IX_DESCUENTOS_TOTAL ON DESCUENTOS (TOTAL)",
    "CREATE INDEX IX_USUARIOS_LOGIN ON USUARIOS (LOGIN)",
    "CREATE INDEX IX_PERMISOS_USUARIO ON PERMISOS (USUARIO)",
    "CREATE INDEX IX_PRIVILEGIOS_USUARIO ON PRIVILEGIOS (USUARIO, CLAVE)",
    "CREATE INDEX IX_CLIENTES_NOMBRE ON CLIENTES (NOMBRE)",
    "CREATE INDEX IX_PUNTOS_IDCARD ON PUNTOS (IDCARD)",
    "CREATE INDEX IX_SALDOSCLIENTES_FH ON SALDOSCLIENTES (FECHAHORA)",
    "CREATE INDEX IX_VENTAS_FECHA ON VENTAS (FECHA)",
    "CREATE INDEX IX_VENTAS_FECHAHORA ON VENTAS (FECHAHORA)",
    "CREATE INDEX IX_VENTASDET_VENTA ON VENTASDET (VENTA, ORDEN)",
    "CREATE INDEX IX_VENTASDET_ARTICULO ON VENTASDET (ARTICULO)",
    "CREATE INDEX IX_VENTASDETIMPUESTOS_VENTA ON VENTASDETIMPUESTOS (VENTA)",
    "CREATE INDEX IX_COMPROBANTES_TIPO_NUMERO ON COMPROBANTES (TIPO, NUMERO)",
    "CREATE INDEX IX_COMPROBANTES_FECHA ON COMPROBANTES (FECHA)",
    "CREATE INDEX IX_COMPROBANTES_VENTA_TIPO ON COMPROBANTES (VENTA, TIPO)",
    "CREATE INDEX IX_VENTASPAGO_VENTA ON VENTASPAGO (VENTA)",
    "CREATE INDEX IX_CONTROLDOLARES_VENTA ON CONTROLDOLARES (VENTA)",
    "CREATE INDEX IX_XCOBRAR_CLIENTE ON XCOBRAR (CLIENTE)",
    "CREATE INDEX IX_XCOBRAR_VENTA ON XCOBRAR (VENTA)",
    "CREATE INDEX IX_XCOBRARPAGOS_FH ON XCOBRARPAGOS (FECHAHORA)",
    "CREATE INDEX IX_APARTADOS_VENTA ON APARTADOS (VENTA)",
    "CREATE INDEX IX_APARTADOSABONOGENERAL_FH ON APARTADOSABONOGENERAL (FECHAHORA)",
    "CREATE INDEX IX_FACTURAS_VENTA ON FACTURAS (VENTA)",
    "CREATE INDEX IX_HISTORIALEXISTENCIA_FH ON HISTORIALEXISTENCIA (FECHA, HORA, ID)",
    "CREATE INDEX IX_HISTORIALEXISTENCIADET_H ON HISTORIALEXISTENCIADET (HISTORIAL)",
    "CREATE INDEX IX_ENTRADAEFECTIVO_FH ON ENTRADAEFECTIVO (FECHAHORA)",
    "CREATE INDEX IX_RETIROS_FH ON RETIROS (FECHAHORA)",
    "CREATE INDEX IX_RETIROSTARJETA_FH ON RETIROSTARJETA (FECHAHORA)",
    "CREATE INDEX IX_COMPRAS_FH ON COMPRAS (FECHAHORA)",
    "CREATE INDEX IX_COMPRASDET_COMPRA ON COMPRASDET (COMPRA)",
    "CREATE INDEX IX_COMPRASDET_ARTICULO ON COMPRASDET (ARTICULO)",
    "CREATE INDEX IX_XPAGARPAGOS_FH ON XPAGARPAGOS (FECHAHORA)",
    "CREATE INDEX IX_COMPRASBACKUPDET_TICKET ON COMPRASBACKUPDET (CAJA, USUARIO, TICKET)",
    "CREATE INDEX IX_INVENTARIOBACKUP_INV ON INVENTARIOBACKUP (INVENTARIO)",
    "CREATE INDEX IX_INVENTDET_INV ON INVENTDET (INVENTARIO)",
    "CREATE INDEX IX_TAECELRECARGAS_FECHALOCAL ON TAECELRECARGAS (FECHALOCAL)",
    "CREATE INDEX IX_TAECELRECARGAS_TRANSID ON TAECELRECARGAS (TRANSID)",
    "CREATE INDEX IX_TAECELPRODUCTOS_CODIGO ON TAECELPRODUCTOS (CODIGO)",
    "CREATE INDEX IX_ARTICULOS_REZ_CODIGO ON ARTICULOS_REZ (CODIGO)",
    "CREATE INDEX IX_HISTORIALEXISTENCIADET_A ON HISTORIALEXISTENCIADET (ARTICULO)",
    "CREATE INDEX IX_COMPRAS_FECHA ON COMPRAS (FECHA)",
    "CREATE INDEX IX_COMPRASPAGO_COMPRA ON COMPRASPAGO (COMPRA)",
    // An open count's line by its own key (version 6): marking each line applied reads that
    // line only, not every line of its count.
    "CREATE INDEX IX_INVENTARIOBACKUP_RENGLON ON INVENTARIOBACKUP (INVENTARIO, RENGLON)",
    // The sales cancelled in a cash cut's window (version 7).
    "CREATE INDEX IX_VENTAS_FECHAHORACANCELA ON VENTAS (FECHAHORACANCELA)",
    // The end of the latest cut of any box, which every document's stamp is kept after: read
    // at every save, it stays one index page however many cuts the shop has (version 11).
    "CREATE DESCENDING INDEX IX_CORTES_FECHAHORAFINAL ON CORTES (FECHAHORAFINAL)",
};

// Indexes a database of an earlier version may have and this one drops. The open tickets
// table holds only the lines of the tickets on screen: reading all of it costs less than
// keeping an index on a table that takes a row at every scan and loses them all at every sale.
// A sale's documents are read by sale through IX_COMPROBANTES_VENTA_TIPO, whose first column
// is the sale: the index on the sale alone served no query and cost every sale's commit a
// page (version 7). The sales of a box in a time window are read through IX_VENTAS_FECHAHORA
// (the window's sales of every box are few), and those of a box on a day through
// IX_VENTAS_FECHA: the index by box and moment served no query the others do not, and cost
// every sale's commit a page (version 8).
const char* const kIndicesRetirados[] = {"IX_VENTASAREAS_TICKET", "IX_COMPROBANTES_VENTA", "IX_VENTAS_CAJA_FECHAHORA"};

// Rows whose FechaHora the cash cut reads but some inserts leave out: date plus time.
const char* const kTablasFechaHora[] = {"APARTADOSABONOGENERAL", "ENTRADAEFECTIVO", "RETIROSTARJETA",
                                        "XCOBRARPAGOS",          "XPAGARPAGOS",     "SALDOSCLIENTES"};

QString DisparadorFechaHora(const QString& tabla)
{
  return QStringLiteral("CREATE TRIGGER %1_FECHAHORA FOR %1\n"
                        "ACTIVE BEFORE INSERT POSITION 1\n"
                        "AS\n"
                        "BEGIN\n"
                        "  IF (NEW.FECHAHORA IS NULL AND NEW.FECHA IS NOT NULL) THEN\n"
                        "    NEW.FECHAHORA = NEW.FECHA + COALESCE(NEW.HORA, TIME '00:00:00');\n"
                        "END")
      .arg(tabla);
}

// The stock return of a re-saved order skips kits and non-stocked articles by the stock row's
// TIPO; a new stock row takes its article's type.
const char* const kDisparadorTipo = "CREATE TRIGGER ALMACEN_EXISTENCIA_TIPO FOR ALMACEN_EXISTENCIA\n"
                                    "ACTIVE BEFORE INSERT POSITION 0\n"
                                    "AS\n"
                                    "BEGIN\n"
                                    "  IF (NEW.TIPO IS NULL) THEN\n"
                                    "    NEW.TIPO = (SELECT A.TIPO FROM ARTICULOS A WHERE A.CLAVE = NEW.CVEARTICULO);\n"
                                    "END";

// Every line of a list of open lines (an open count's, version 5; the pending shrinkage,
// version 7) gets its own key, whatever its position: RENGLON from the table's generator.
QString DisparadorRenglon(const QString& tabla)
{
  return QStringLiteral("CREATE TRIGGER %1_RENGLON FOR %1\n"
                        "ACTIVE BEFORE INSERT POSITION 0\n"
                        "AS\n"
                        "BEGIN\n"
                        "  IF (NEW.RENGLON IS NULL) THEN\n"
                        "    NEW.RENGLON = GEN_ID(GEN_%1, 1);\n"
                        "END")
      .arg(tabla);
}

// A changed description or key of an article moves GEN_ARTICULOS_DESCRIPCION on (version 6);
// the description index of the article picker looks at it instead of at every article write.
const char* const kDisparadorDescripcion = "CREATE TRIGGER ARTICULOS_DESCRIPCION FOR ARTICULOS\n"
                                           "ACTIVE AFTER UPDATE POSITION 0\n"
                                           "AS\n"
                                           "  DECLARE n BIGINT;\n"
                                           "BEGIN\n"
                                           "  IF (NEW.DESC_LARGA IS DISTINCT FROM OLD.DESC_LARGA OR NEW.CLAVE IS DISTINCT FROM "
                                           "OLD.CLAVE) THEN\n"
                                           "    n = GEN_ID(GEN_ARTICULOS_DESCRIPCION, 1);\n"
                                           "END";

// DESCRIPCIONES_BUSQUEDA follows every article's key and long description (version 7); a
// sale's last-sale key, a price or the stock writes nothing there.
const char* const kDisparadorBusqueda =
    "CREATE TRIGGER ARTICULOS_BUSQUEDA FOR ARTICULOS\n"
    "ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 1\n"
    "AS\n"
    "BEGIN\n"
    "  IF (DELETING) THEN\n"
    "    DELETE FROM DESCRIPCIONES_BUSQUEDA WHERE CLAVE = OLD.CLAVE;\n"
    "  ELSE IF (INSERTING) THEN\n"
    "    UPDATE OR INSERT INTO DESCRIPCIONES_BUSQUEDA (CLAVE, TEXTO) VALUES (NEW.CLAVE, NEW.DESC_LARGA) MATCHING (CLAVE);\n"
    "  ELSE IF (NEW.DESC_LARGA IS DISTINCT FROM OLD.DESC_LARGA OR NEW.CLAVE IS DISTINCT FROM OLD.CLAVE) THEN\n"
    "  BEGIN\n"
    "    IF (NEW.CLAVE IS DISTINCT FROM OLD.CLAVE) THEN\n"
    "      DELETE FROM DESCRIPCIONES_BUSQUEDA WHERE CLAVE = OLD.CLAVE;\n"
    "    UPDATE OR INSERT INTO DESCRIPCIONES_BUSQUEDA (CLAVE, TEXTO) VALUES (NEW.CLAVE, NEW.DESC_LARGA) MATCHING (CLAVE);\n"
    "  END\n"
    "END";

// Every row of DESCRIPCIONES_BUSQUEDA carries the transaction that wrote it last (version 9):
// the picker's index reads by IX_DESCRIPCIONES_BUSQUEDA_TRA only the rows written since it
// last looked, instead of passing over every article.
const char* const kDisparadorTransaccionBusqueda = "CREATE TRIGGER DESCRIPCIONES_BUSQUEDA_TRA FOR DESCRIPCIONES_BUSQUEDA\n"
                                                   "ACTIVE BEFORE INSERT OR UPDATE POSITION 0\n"
                                                   "AS\n"
                                                   "BEGIN\n"
                                                   "  NEW.TRANSACCION = CURRENT_TRANSACTION;\n"
                                                   "END";

// Duplicate stock rows of one warehouse and article become one: the first stored row keeps
// its location, minimum, maximum and flags and takes the sum of the group's stock.
const char* const kUneExistencias =
    "EXECUTE BLOCK AS\n"
    "  DECLARE alm TYPE OF COLUMN ALMACEN_EXISTENCIA.CVEALMACEN;\n"
    "  DECLARE art TYPE OF COLUMN ALMACEN_EXISTENCIA.CVEARTICULO;\n"
    "  DECLARE suma TYPE OF COLUMN ALMACEN_EXISTENCIA.EXISTENCIA;\n"
    "  DECLARE llave CHAR(8) CHARACTER SET OCTETS;\n"
    "BEGIN\n"
    "  FOR SELECT CVEALMACEN, CVEARTICULO, SUM(EXISTENCIA) FROM ALMACEN_EXISTENCIA\n"
    "      WHERE CVEALMACEN IS NOT NULL AND CVEARTICULO IS NOT NULL\n"
    "      GROUP BY CVEALMACEN, CVEARTICULO HAVING COUNT(*) > 1\n"
    "      INTO :alm, :art, :suma DO\n"
    "  BEGIN\n"
    "    SELECT FIRST 1 RDB$DB_KEY FROM ALMACEN_EXISTENCIA\n"
    "      WHERE CVEALMACEN = :alm AND CVEARTICULO = :art ORDER BY RDB$DB_KEY INTO :llave;\n"
    "    DELETE FROM ALMACEN_EXISTENCIA\n"
    "      WHERE CVEALMACEN = :alm AND CVEARTICULO = :art AND RDB$DB_KEY <> :llave;\n"
    "    UPDATE ALMACEN_EXISTENCIA SET EXISTENCIA = :suma WHERE RDB$DB_KEY = :llave;\n"
    "  END\n"
    "END";

// --- look-ups in the system tables ---------------------------------------------------------

bool Existe(TZConnection& conn, const QString& sql, const QString& nombre, const QString& otro = {})
{
  TSql s(conn, sql);
  s.p(QStringLiteral("nombre"), nombre);
  if (!otro.isNull())
    s.p(QStringLiteral("otro"), otro);
  return s.Escalar().isValid();
}

bool ExisteTabla(TZConnection& conn, const QString& tabla)
{
  return Existe(conn, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :nombre"), tabla);
}

bool ExisteColumna(TZConnection& conn, const QString& tabla, const QString& columna)
{
  return Existe(conn,
                QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :nombre "
                               "AND RDB$FIELD_NAME = :otro"),
                tabla, columna);
}

bool ExisteIndice(TZConnection& conn, const QString& indice)
{
  return Existe(conn, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :nombre"), indice);
}

bool ExisteRestriccion(TZConnection& conn, const QString& restriccion)
{
  return Existe(conn, QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :nombre"),
                restriccion);
}

bool ExisteSecuencia(TZConnection& conn, const QString& secuencia)
{
  return Existe(conn, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :nombre"), secuencia);
}

bool ExisteDisparador(TZConnection& conn, const QString& disparador)
{
  return Existe(conn, QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :nombre"), disparador);
}

// The own key of the lines of a list of open lines, in the first transaction: its column
// RENGLON and its generator GEN_<tabla>; what it made is set in columna and secuencia.
void CreaRenglon(TZConnection& conn, const QString& tabla, bool& columna, bool& secuencia)
{
  Paso(QStringLiteral("columna %1.RENGLON").arg(tabla));
  if (!ExisteColumna(conn, tabla, QStringLiteral("RENGLON"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE %1 ADD RENGLON INTEGER").arg(tabla));
    columna = true;
  }
  if (!ExisteSecuencia(conn, QStringLiteral("GEN_") + tabla)) {
    conn.ExecuteDirect(QStringLiteral("CREATE SEQUENCE GEN_") + tabla);
    secuencia = true;
  }
}

// In the second transaction: the trigger that keys every new line, and a key for each line
// already there.
void CompletaRenglon(TZConnection& conn, const QString& tabla, const QString& paso)
{
  Paso(paso);
  if (!ExisteDisparador(conn, tabla + QStringLiteral("_RENGLON")))
    conn.ExecuteDirect(DisparadorRenglon(tabla));
  TSql(conn, QStringLiteral("UPDATE %1 SET RENGLON = GEN_ID(GEN_%1, 1) WHERE RENGLON IS NULL").arg(tabla)).Ejecuta();
}

// --- the two transactions ------------------------------------------------------------------

// What the first transaction created, to drop again when the second fails.
struct TCreados {
  bool tablaVersion = false;
  bool tablaFolios = false;
  bool columnaPedido = false;
  bool columnaCompra = false;
  bool columnaFactor = false;
  bool columnaRenglon = false;
  bool secuenciaRenglon = false;
  bool columnaTipoCambio = false;
  bool columnaDolaresContados = false;
  bool tablaEnvios = false;
  bool secuenciaDescripcion = false;
  bool columnaRenglonMermas = false;
  bool secuenciaRenglonMermas = false;
  bool columnaFechaCancela = false;
  bool columnaCajaCancela = false;
  bool tablaDescripciones = false;
  bool columnaTransaccionDescripciones = false;
  bool columnaSinDescuento = false;
  bool columnaTipoPrecio = false;
  bool columnaGuardaCompra = false;
  bool columnaFechaCancelaCompra = false;
  bool columnaCajaCancelaCompra = false;
  bool Alguno() const
  {
    return tablaVersion || tablaFolios || columnaPedido || columnaCompra || columnaFactor || columnaRenglon ||
           secuenciaRenglon || columnaTipoCambio || columnaDolaresContados || tablaEnvios || secuenciaDescripcion ||
           columnaRenglonMermas || secuenciaRenglonMermas ||
           columnaFechaCancela || columnaCajaCancela ||
           tablaDescripciones || columnaTransaccionDescripciones || columnaSinDescuento ||
           columnaTipoPrecio || columnaGuardaCompra || columnaFechaCancelaCompra || columnaCajaCancelaCompra;
  }
};

// The new, empty objects that the second transaction fills. One transaction: on a failure
// none of them stays.
TCreados CreaObjetos(TZConnection& conn)
{
  TCreados creados;
  db::TTransaccion tr(conn);
  Paso(QStringLiteral("tabla VERSIONESQUEMA"));
  if (!ExisteTabla(conn, QStringLiteral("VERSIONESQUEMA"))) {
    conn.ExecuteDirect(QLatin1String(kTablaVersion));
    creados.tablaVersion = true;
  }
  Paso(QStringLiteral("tabla FOLIOS"));
  if (!ExisteTabla(conn, QStringLiteral("FOLIOS"))) {
    conn.ExecuteDirect(QLatin1String(kTablaFolios));
    creados.tablaFolios = true;
  }
  // The order (ventas.clave of a PEDIDO) that a sale delivered; null for every other sale.
  Paso(QStringLiteral("columna VENTAS.PEDIDO"));
  if (!ExisteColumna(conn, QStringLiteral("VENTAS"), QStringLiteral("PEDIDO"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE VENTAS ADD PEDIDO INTEGER"));
    creados.columnaPedido = true;
  }
  // The stored purchase an open purchase replaces (version 3): a modification survives a
  // restart; null for the rows of a new purchase.
  Paso(QStringLiteral("columna COMPRASBACKUPDET.CVECOMPRA"));
  if (!ExisteColumna(conn, QStringLiteral("COMPRASBACKUPDET"), QStringLiteral("CVECOMPRA"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE COMPRASBACKUPDET ADD CVECOMPRA INTEGER"));
    creados.columnaCompra = true;
  }
  // What the save of each purchase line moved (version 5), so that its cancellation takes
  // back exactly that; null on the lines stored before, which are taken back as the catalogue
  // says at the cancellation.
  Paso(QStringLiteral("columna COMPRASDET.FACTOREXISTENCIA"));
  if (!ExisteColumna(conn, QStringLiteral("COMPRASDET"), QStringLiteral("FACTOREXISTENCIA"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE COMPRASDET ADD FACTOREXISTENCIA NUMERIC(18,4)"));
    creados.columnaFactor = true;
  }
  // The own key of every open count line (version 5); the rows already there get theirs in the
  // second transaction.
  CreaRenglon(conn, QStringLiteral("INVENTARIOBACKUP"), creados.columnaRenglon, creados.secuenciaRenglon);
  // The rate each sale's dollars were taken at (version 6); null on the rows stored before.
  Paso(QStringLiteral("columna CONTROLDOLARES.TIPOCAMBIO"));
  if (!ExisteColumna(conn, QStringLiteral("CONTROLDOLARES"), QStringLiteral("TIPOCAMBIO"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE CONTROLDOLARES ADD TIPOCAMBIO NUMERIC(18,4)"));
    creados.columnaTipoCambio = true;
  }
  // The dollars counted at a cut (version 6); the cuts stored before counted none.
  Paso(QStringLiteral("columna CORTEUSUARIOS.DOLARES"));
  if (!ExisteColumna(conn, QStringLiteral("CORTEUSUARIOS"), QStringLiteral("DOLARES"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE CORTEUSUARIOS ADD DOLARES NUMERIC(18,4) DEFAULT 0"));
    creados.columnaDolaresContados = true;
  }
  // The lock of each number and product a top-up is sent for (version 6): two registers
  // never send the same top-up at once. It starts empty; each request adds its own row.
  Paso(QStringLiteral("tabla TAECELENVIOS"));
  if (!ExisteTabla(conn, QStringLiteral("TAECELENVIOS"))) {
    conn.ExecuteDirect(QLatin1String(kTablaEnvios));
    creados.tablaEnvios = true;
  }
  // The counter of description changes (version 6); its trigger comes in the second
  // transaction.
  Paso(QStringLiteral("secuencia GEN_ARTICULOS_DESCRIPCION"));
  if (!ExisteSecuencia(conn, QStringLiteral("GEN_ARTICULOS_DESCRIPCION"))) {
    conn.ExecuteDirect(QStringLiteral("CREATE SEQUENCE GEN_ARTICULOS_DESCRIPCION"));
    creados.secuenciaDescripcion = true;
  }
  // The own key of every pending shrinkage line (version 7); the rows already there get theirs
  // in the second transaction.
  CreaRenglon(conn, QStringLiteral("MERMASBACKUP"), creados.columnaRenglonMermas, creados.secuenciaRenglonMermas);
  // When and at which cash box a sale was cancelled (version 7): the cut of that box and
  // moment hands its money back. The sales cancelled before have none.
  Paso(QStringLiteral("columna VENTAS.FECHAHORACANCELA"));
  if (!ExisteColumna(conn, QStringLiteral("VENTAS"), QStringLiteral("FECHAHORACANCELA"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE VENTAS ADD FECHAHORACANCELA TIMESTAMP"));
    creados.columnaFechaCancela = true;
  }
  Paso(QStringLiteral("columna VENTAS.CAJACANCELA"));
  if (!ExisteColumna(conn, QStringLiteral("VENTAS"), QStringLiteral("CAJACANCELA"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE VENTAS ADD CAJACANCELA INTEGER"));
    creados.columnaCajaCancela = true;
  }
  // The copy of the descriptions for the searches (version 7); its rows and its trigger come
  // in the second transaction.
  Paso(QStringLiteral("tabla DESCRIPCIONES_BUSQUEDA"));
  if (!ExisteTabla(conn, QStringLiteral("DESCRIPCIONES_BUSQUEDA"))) {
    conn.ExecuteDirect(QLatin1String(kTablaDescripciones));
    creados.tablaDescripciones = true;
  }
  // The transaction that wrote each row of the copy last (version 9); null on the rows written
  // before, which the index has read by then. Its index and trigger come in the second
  // transaction.
  Paso(QStringLiteral("columna DESCRIPCIONES_BUSQUEDA.TRANSACCION"));
  if (!creados.tablaDescripciones &&
      !ExisteColumna(conn, QStringLiteral("DESCRIPCIONES_BUSQUEDA"), QStringLiteral("TRANSACCION"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE DESCRIPCIONES_BUSQUEDA ADD TRANSACCION BIGINT"));
    creados.columnaTransaccionDescripciones = true;
  }
  // The open ticket's "Eliminar descuentos" mark on each of its rows (version 10), so that the
  // ticket comes back after a restart without its discounts; the rows stored before read as
  // without the mark.
  Paso(QStringLiteral("columna VENTASAREAS.SINDESCUENTO"));
  if (!ExisteColumna(conn, QStringLiteral("VENTASAREAS"), QStringLiteral("SINDESCUENTO"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE VENTASAREAS ADD SINDESCUENTO SMALLINT DEFAULT 0"));
    creados.columnaSinDescuento = true;
  }
  // The open ticket's price level on each of its rows (version 12), so that the ticket comes
  // back after a restart at the level it was priced at; the rows stored before have none and
  // take their customer's, as they did.
  Paso(QStringLiteral("columna VENTASAREAS.TIPOPRECIO"));
  if (!ExisteColumna(conn, QStringLiteral("VENTASAREAS"), QStringLiteral("TIPOPRECIO"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE VENTASAREAS ADD TIPOPRECIO SMALLINT"));
    creados.columnaTipoPrecio = true;
  }
  // When each purchase was stored, and when and at which cash box it was cancelled (version
  // 13): the cut that holds the moment it was stored counts its cash, and the cut of its
  // cancellation hands that cash back. The rows stored before have none (their FECHAHORA
  // stands for the first).
  Paso(QStringLiteral("columna COMPRAS.FECHAHORAGUARDA"));
  if (!ExisteColumna(conn, QStringLiteral("COMPRAS"), QStringLiteral("FECHAHORAGUARDA"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE COMPRAS ADD FECHAHORAGUARDA TIMESTAMP"));
    creados.columnaGuardaCompra = true;
  }
  Paso(QStringLiteral("columna COMPRAS.FECHAHORACANCELA"));
  if (!ExisteColumna(conn, QStringLiteral("COMPRAS"), QStringLiteral("FECHAHORACANCELA"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE COMPRAS ADD FECHAHORACANCELA TIMESTAMP"));
    creados.columnaFechaCancelaCompra = true;
  }
  Paso(QStringLiteral("columna COMPRAS.CAJACANCELA"));
  if (!ExisteColumna(conn, QStringLiteral("COMPRAS"), QStringLiteral("CAJACANCELA"))) {
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE COMPRAS ADD CAJACANCELA INTEGER"));
    creados.columnaCajaCancelaCompra = true;
  }
  Paso(QStringLiteral("confirmar objetos"));
  tr.Commit();
  return creados;
}

// Puts back what CreaObjetos made, after the second transaction was rolled back.
void DeshaceObjetos(TZConnection& conn, const TCreados& creados)
{
  if (!creados.Alguno())
    return;
  db::TTransaccion tr(conn);
  if (creados.columnaCajaCancelaCompra)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE COMPRAS DROP CAJACANCELA"));
  if (creados.columnaFechaCancelaCompra)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE COMPRAS DROP FECHAHORACANCELA"));
  if (creados.columnaGuardaCompra)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE COMPRAS DROP FECHAHORAGUARDA"));
  if (creados.columnaTipoPrecio)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE VENTASAREAS DROP TIPOPRECIO"));
  if (creados.columnaSinDescuento)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE VENTASAREAS DROP SINDESCUENTO"));
  if (creados.secuenciaRenglonMermas)
    conn.ExecuteDirect(QStringLiteral("DROP SEQUENCE GEN_MERMASBACKUP"));
  if (creados.columnaRenglonMermas)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE MERMASBACKUP DROP RENGLON"));
  if (creados.columnaCajaCancela)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE VENTAS DROP CAJACANCELA"));
  if (creados.columnaFechaCancela)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE VENTAS DROP FECHAHORACANCELA"));
  if (creados.columnaTransaccionDescripciones && !creados.tablaDescripciones)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE DESCRIPCIONES_BUSQUEDA DROP TRANSACCION"));
  if (creados.tablaDescripciones)
    conn.ExecuteDirect(QStringLiteral("DROP TABLE DESCRIPCIONES_BUSQUEDA"));
  if (creados.columnaDolaresContados)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE CORTEUSUARIOS DROP DOLARES"));
  if (creados.columnaTipoCambio)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE CONTROLDOLARES DROP TIPOCAMBIO"));
  if (creados.tablaEnvios)
    conn.ExecuteDirect(QStringLiteral("DROP TABLE TAECELENVIOS"));
  if (creados.secuenciaDescripcion)
    conn.ExecuteDirect(QStringLiteral("DROP SEQUENCE GEN_ARTICULOS_DESCRIPCION"));
  if (creados.secuenciaRenglon)
    conn.ExecuteDirect(QStringLiteral("DROP SEQUENCE GEN_INVENTARIOBACKUP"));
  if (creados.columnaRenglon)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE INVENTARIOBACKUP DROP RENGLON"));
  if (creados.columnaFactor)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE COMPRASDET DROP FACTOREXISTENCIA"));
  if (creados.columnaCompra)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE COMPRASBACKUPDET DROP CVECOMPRA"));
  if (creados.columnaPedido)
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE VENTAS DROP PEDIDO"));
  if (creados.tablaFolios)
    conn.ExecuteDirect(QStringLiteral("DROP TABLE FOLIOS"));
  if (creados.tablaVersion)
    conn.ExecuteDirect(QStringLiteral("DROP TABLE VERSIONESQUEMA"));
  tr.Commit();
}

// Everything else, and the version record last, in one transaction.
void CompletaEsquema(TZConnection& conn)
{
  db::TTransaccion tr(conn);

  // The unique stock key needs one row per warehouse and article first.
  Paso(QStringLiteral("existencias duplicadas"));
  if (!ExisteRestriccion(conn, QStringLiteral("UQ_ALMACEN_EXISTENCIA"))) {
    const int grupos = TSql(conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 AS UNO FROM ALMACEN_EXISTENCIA "
                                                 "WHERE CVEALMACEN IS NOT NULL AND CVEARTICULO IS NOT NULL "
                                                 "GROUP BY CVEALMACEN, CVEARTICULO HAVING COUNT(*) > 1)"))
                           .Escalar()
                           .toInt();
    if (grupos > 0) {
      conn.ExecuteDirect(QLatin1String(kUneExistencias));
      synlog::Log(synlog::sllInfo,
                  QStringLiteral("Esquema: %1 existencias repetidas (almacén, artículo) unidas en una fila").arg(grupos));
    }
    Paso(QStringLiteral("llave UQ_ALMACEN_EXISTENCIA"));
    // Two registers that create the same missing row at once end with one row.
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE ALMACEN_EXISTENCIA ADD CONSTRAINT UQ_ALMACEN_EXISTENCIA "
                                      "UNIQUE (CVEALMACEN, CVEARTICULO)"));
  }

  static const QRegularExpression reIndice(QStringLiteral("INDEX (\\w+) ON (\\w+)"));
  for (const char* ddl : kIndices) {
    const QString sql = QLatin1String(ddl);
    const auto m = reIndice.match(sql);
    const QString indice = m.captured(1);
    Paso(QStringLiteral("índice ") + indice);
    if (!ExisteIndice(conn, indice) && ExisteTabla(conn, m.captured(2)))
      conn.ExecuteDirect(sql);
  }

  for (const char* retirado : kIndicesRetirados) {
    const QString indice = QLatin1String(retirado);
    Paso(QStringLiteral("índice retirado ") + indice);
    if (ExisteIndice(conn, indice))
      conn.ExecuteDirect(QStringLiteral("DROP INDEX ") + indice);
  }

  for (const char* tabla : kTablasFechaHora) {
    const QString t = QLatin1String(tabla);
    Paso(QStringLiteral("fecha y hora de ") + t);
    if (!ExisteDisparador(conn, t + QStringLiteral("_FECHAHORA")))
      conn.ExecuteDirect(DisparadorFechaHora(t));
    // Rows stored without it join the cash cut of their own time.
    TSql(conn, QStringLiteral("UPDATE %1 SET FECHAHORA = FECHA + COALESCE(HORA, TIME '00:00:00') "
                              "WHERE FECHAHORA IS NULL AND FECHA IS NOT NULL")
                   .arg(t))
        .Ejecuta();
  }

  Paso(QStringLiteral("tipo de las existencias"));
  if (!ExisteDisparador(conn, QStringLiteral("ALMACEN_EXISTENCIA_TIPO")))
    conn.ExecuteDirect(QLatin1String(kDisparadorTipo));
  TSql(conn, QStringLiteral("UPDATE ALMACEN_EXISTENCIA ae SET ae.TIPO = "
                            "(SELECT a.TIPO FROM ARTICULOS a WHERE a.CLAVE = ae.CVEARTICULO) WHERE ae.TIPO IS NULL"))
      .Ejecuta();

  CompletaRenglon(conn, QStringLiteral("INVENTARIOBACKUP"), QStringLiteral("renglones de los inventarios abiertos"));

  // The cuts stored before counted no dollars.
  Paso(QStringLiteral("dólares de los cortes"));
  TSql(conn, QStringLiteral("UPDATE CORTEUSUARIOS SET DOLARES = 0 WHERE DOLARES IS NULL")).Ejecuta();

  Paso(QStringLiteral("cambios de descripción"));
  if (!ExisteDisparador(conn, QStringLiteral("ARTICULOS_DESCRIPCION")))
    conn.ExecuteDirect(QLatin1String(kDisparadorDescripcion));

  // The pending shrinkage lines: each gets its key, then the index that finds a line by it.
  CompletaRenglon(conn, QStringLiteral("MERMASBACKUP"), QStringLiteral("renglones de las mermas pendientes"));
  Paso(QStringLiteral("índice IX_MERMASBACKUP_RENGLON"));
  if (!ExisteIndice(conn, QStringLiteral("IX_MERMASBACKUP_RENGLON")))
    conn.ExecuteDirect(QStringLiteral("CREATE UNIQUE INDEX IX_MERMASBACKUP_RENGLON ON MERMASBACKUP (RENGLON)"));
  // Without its trigger the copy may have missed changes: it is made again from the articles
  // when the trigger is created.
  Paso(QStringLiteral("copia de las descripciones"));
  if (!ExisteDisparador(conn, QStringLiteral("ARTICULOS_BUSQUEDA"))) {
    conn.ExecuteDirect(QLatin1String(kDisparadorBusqueda));
    TSql(conn, QStringLiteral("DELETE FROM DESCRIPCIONES_BUSQUEDA")).Ejecuta();
    TSql(conn, QStringLiteral("INSERT INTO DESCRIPCIONES_BUSQUEDA (CLAVE, TEXTO) SELECT CLAVE, DESC_LARGA FROM ARTICULOS"))
        .Ejecuta();
  }
  Paso(QStringLiteral("índice IX_DESCRIPCIONES_BUSQUEDA_TRA"));
  if (!ExisteIndice(conn, QStringLiteral("IX_DESCRIPCIONES_BUSQUEDA_TRA")))
    conn.ExecuteDirect(QStringLiteral("CREATE INDEX IX_DESCRIPCIONES_BUSQUEDA_TRA ON DESCRIPCIONES_BUSQUEDA (TRANSACCION)"));
  Paso(QStringLiteral("transacción de las descripciones"));
  if (!ExisteDisparador(conn, QStringLiteral("DESCRIPCIONES_BUSQUEDA_TRA")))
    conn.ExecuteDirect(QLatin1String(kDisparadorTransaccionBusqueda));

  // The numberings drawn through FOLIOS (every letter but T and F, which have their number
  // sources), per register and shared by every register (-1), start at the highest stored
  // number; a row already there is only ever raised.
  Paso(QStringLiteral("folios"));
  TSql(conn, QStringLiteral("INSERT INTO FOLIOS (TIPO, CAJA, NUMERO) "
                            "SELECT c.TIPO, c.CAJA, MAX(c.NUMERO) FROM COMPROBANTES c "
                            "WHERE c.TIPO NOT IN ('T', 'F') AND c.CAJA IS NOT NULL AND c.CAJA <> -1 "
                            "AND c.NUMERO IS NOT NULL "
                            "AND NOT EXISTS (SELECT 1 FROM FOLIOS f WHERE f.TIPO = c.TIPO AND f.CAJA = c.CAJA) "
                            "GROUP BY c.TIPO, c.CAJA"))
      .Ejecuta();
  TSql(conn, QStringLiteral("INSERT INTO FOLIOS (TIPO, CAJA, NUMERO) "
                            "SELECT c.TIPO, -1, MAX(c.NUMERO) FROM COMPROBANTES c "
                            "WHERE c.TIPO NOT IN ('T', 'F') AND c.NUMERO IS NOT NULL "
                            "AND NOT EXISTS (SELECT 1 FROM FOLIOS f WHERE f.TIPO = c.TIPO AND f.CAJA = -1) "
                            "GROUP BY c.TIPO"))
      .Ejecuta();
  TSql(conn, QStringLiteral("UPDATE FOLIOS f SET f.NUMERO = (SELECT MAX(c.NUMERO) FROM COMPROBANTES c "
                            "WHERE c.TIPO = f.TIPO AND (f.CAJA = -1 OR c.CAJA = f.CAJA)) "
                            "WHERE f.NUMERO < (SELECT MAX(c.NUMERO) FROM COMPROBANTES c "
                            "WHERE c.TIPO = f.TIPO AND (f.CAJA = -1 OR c.CAJA = f.CAJA))"))
      .Ejecuta();

  Paso(QStringLiteral("versión"));
  TSql(conn, QStringLiteral("DELETE FROM VERSIONESQUEMA")).Ejecuta();
  TSql(conn, QStringLiteral("INSERT INTO VERSIONESQUEMA (VERSION) VALUES (:version)"))
      .p(QStringLiteral("version"), kVersionEsquema)
      .Ejecuta();

  Paso(QStringLiteral("confirmar"));
  tr.Commit();
}

} // namespace

void AsignaGanchoPaso(TGanchoPaso gancho) { gGancho = std::move(gancho); }

int VersionBase(TZConnection& conn)
{
  // The version table is looked for only when reading it fails, so an up-to-date database
  // answers in this one query.
  try {
    return TSql(conn, QStringLiteral("SELECT MAX(VERSION) FROM VERSIONESQUEMA")).Escalar().toInt();
  } catch (const db::EZDatabaseError&) {
    if (ExisteTabla(conn, QStringLiteral("VERSIONESQUEMA")))
      throw;
    return 0;
  }
}

void RestauraRespaldo(const QString& respaldo, const QString& destino, bool reemplaza, const QString& host)
{
  db::RestoreDatabase(respaldo, destino, reemplaza, host, [](TZConnection& conn) {
    const int version = VersionBase(conn);
    if (version > kVersionEsquema)
      throw db::EZDatabaseError(QStringLiteral("El respaldo es de una versión más nueva del programa (esquema %1; "
                                               "este programa usa el %2).")
                                    .arg(version)
                                    .arg(kVersionEsquema));
  });
}

TResultadoEsquema ActualizaEsquema(TZConnection& conn)
{
  const int version = VersionBase(conn);
  if (version == kVersionEsquema)
    return TResultadoEsquema::Vigente;
  if (version > kVersionEsquema)
    return TResultadoEsquema::MasNueva;

  synlog::Log(synlog::sllInfo,
              QStringLiteral("Esquema: actualizando la base de datos de la versión %1 a la %2").arg(version).arg(kVersionEsquema));
  const TCreados creados = CreaObjetos(conn);
  try {
    CompletaEsquema(conn);
  } catch (...) {
    // The second transaction is rolled back already (its guard); the empty objects of the
    // first go too. When even that fails, the next start finds them and goes on from there.
    try {
      DeshaceObjetos(conn, creados);
    } catch (const db::EZDatabaseError& e) {
      synlog::Log(synlog::sllError, QStringLiteral("Esquema: no se quitaron los objetos nuevos: ") + e.Message());
    }
    throw;
  }
  synlog::Log(synlog::sllInfo, QStringLiteral("Esquema: base de datos en la versión %1").arg(kVersionEsquema));
  return TResultadoEsquema::Actualizada;
}

bool VerificaEsquema(TZConnection& conn)
{
  try {
    if (ActualizaEsquema(conn) != TResultadoEsquema::MasNueva)
      return true;
    const int version = VersionBase(conn);
    synlog::Log(synlog::sllError, QStringLiteral("Esquema: la base de datos está en la versión %1, el programa en la %2")
                                      .arg(version)
                                      .arg(kVersionEsquema));
    ui::MessageDlg(QStringLiteral("La base de datos es de una versión más reciente del sistema (versión %1 del "
                                  "esquema; este programa trabaja con la versión %2). Instale la versión más "
                                  "reciente de Tolvar Punto de Venta para usarla; la base de datos no se modificó.")
                       .arg(version)
                       .arg(kVersionEsquema),
                   ui::mtError, ui::mbOK);
    return false;
  } catch (const std::exception& e) {
    const QString mensaje = dynamic_cast<const db::EZDatabaseError*>(&e)
                                ? static_cast<const db::EZDatabaseError&>(e).Message()
                                : QString::fromLocal8Bit(e.what());
    synlog::Log(synlog::sllError, QStringLiteral("Esquema: no se pudo actualizar la base de datos: ") + mensaje);
    ui::MessageDlg(QStringLiteral("No se pudo actualizar la base de datos a la versión %1 del esquema; la base de "
                                  "datos quedó como estaba. Comuníquese con Soporte Técnico.\n\n%2")
                       .arg(kVersionEsquema)
                       .arg(mensaje),
                   ui::mtError, ui::mbOK);
    return false;
  }
}

} // namespace EsquemaBase
