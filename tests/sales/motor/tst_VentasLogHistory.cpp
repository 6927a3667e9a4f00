// The stock history of sales, returns and cancellations over the demo shop: the header, the
// before, on-change and after rows, units and base units, articles without a stock row,
// returned lines, and a history written inside a transaction that is rolled back.
#include "support/TestEnv.h"
#include "support/TicketFixture.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"

#include "catalogue/Existencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "sales/motor/VentaDetalle.h"
#include "sales/motor/VentasLogHistory.h"
#include "sales/motor/VentasTypes.h"

using money::Currency;
using VentasLogHistory::TMonitorLog;
using VentasTypes::TVenta;

namespace {

// Drives TMonitorLog against a demo shop and reads back what it stored. A case opens a header with
// GenerateLogID, then calls SaveHistoryData around a stock change: before it, with the quantities
// moved, and after it; UpdateHistoryMovto ties the header to the sale key. detalle and cabecera
// turn the stored rows into text and fila builds the expected text in the same layout, so a whole
// phase is compared at once. init sets the connection, store key and box unit again for each case.
// Amounts are literals that have to parse, since the result is dereferenced directly.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

const char* kLapiz = "LAPIZ DEL NO. 2 LA PLUMA 1 PZA";  // CAJA of 12
const char* kBorrador = "BORRADOR BLANCO ESCOLAR PLUS 1 PZA";
const char* kChicle = "GOMA DE MASCAR MENTA FRESCURA 10 PZAS";
const char* kCopia = "COPIA FOTOSTATICA";

QString hora() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }
QString fecha() { return QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")); }

} // namespace

// Every slot works on the demo shop that init has just opened, so a case may delete stock rows or
// alter equivalences without putting them back.
class TestVentasLogHistory : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Declared after folder_, so it is also destroyed before it; cleanup keeps the same order by
  // hand.
  std::unique_ptr<db::TZConnection> conn_;
  // Key of the warehouse named TIENDA, passed as the warehouse of each log and stock call.
  int tienda_ = 0;
  int caja_ = 0;

  db::TZConnection& conn() { return *conn_; }
  // Binds args by position to :p0, :p1 and so on, so the SQL has to number its parameters from 0.
  // Callers use toInt on the result, which gives 0 for a null value.
  QVariant valor(const QString& sql, const QVariantList& args = {}) {
    db::TSql s(conn(), sql);
    for (int i = 0; i < args.size(); ++i) s.p(QStringLiteral("p%1").arg(i), args[i]);
    return s.Escalar();
  }
  // Same positional binding as valor, for statements whose result is not read.
  void ejecuta(const QString& sql, const QVariantList& args) {
    db::TSql s(conn(), sql);
    for (int i = 0; i < args.size(); ++i) s.p(QStringLiteral("p%1").arg(i), args[i]);
    s.Ejecuta();
  }
  int articulo(const char* desc) {
    return valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :p0"), {QString::fromUtf8(desc)}).toInt();
  }
  int unidadBase(int art) { return valor(QStringLiteral("SELECT unidade FROM articulos WHERE clave = :p0"), {art}).toInt(); }
  QString codigo(const char* desc) { return testenv::CodigoDe(conn(), QString::fromUtf8(desc)); }
  Currency existencia(int art) { return Existencias::Existencia(conn(), tienda_, art); }
  // Removes the row of this one warehouse only. It sets up an article that exists in the catalogue
  // but has no stock row, which is not the same as a stock of zero.
  void borraExistencia(int art) {
    db::TSql(conn(), QStringLiteral("DELETE FROM almacen_existencia WHERE cvearticulo = :a AND cvealmacen = :w"))
        .p(QStringLiteral("a"), art)
        .p(QStringLiteral("w"), tienda_)
        .Ejecuta();
  }
  // "articulo unidad existencia cantidadequi evento orden" of the rows of one phase.
  QStringList detalle(int historial, int modulo) {
    // One string per row, so a failed comparison shows the whole phase. The ORDER BY makes the
    // list comparable by position.
    QStringList r;
    db::TSql s(conn(), QStringLiteral("SELECT articulo, unidad, existencia, cantidadequi, evento, orden FROM "
                                      "historialexistenciadet WHERE historial = :h AND modulo = :m ORDER BY orden"));
    // Columns are read by position, so the SELECT list and these indexes must change together. A
    // null unit prints as "null", which keeps it apart from a stored 0.
    for (db::TZQuery& q = s.p(QStringLiteral("h"), historial).p(QStringLiteral("m"), modulo).Abre(); !q.Eof(); q.Next())
      r << QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(q.Fields(0).AsInteger())
               .arg(q.Fields(1).IsNull() ? QStringLiteral("null") : QString::number(q.Fields(1).AsInteger()))
               .arg(q.Fields(2).AsCurrency().toSqlText(), q.Fields(3).AsCurrency().toSqlText())
               .arg(q.Fields(4).AsInteger())
               .arg(q.Fields(5).AsInteger());
    return r;
  }
  // Must keep the field order and the toSqlText formatting of detalle, or every comparison fails.
  // The unit is an int, so a row expected through this helper has a unit that is not null.
  static QString fila(int art, int unidad, Currency existencia, Currency equi, int evento, int orden) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(art)
        .arg(unidad)
        .arg(existencia.toSqlText(), equi.toSqlText())
        .arg(evento)
        .arg(orden);
  }
  // "almacen evento cvemovto fecha id" of the header.
  QString cabecera(int historial) {
    db::TSql s(conn(), QStringLiteral("SELECT almacen, evento, cvemovto, fecha, id FROM historialexistencia WHERE clave = :h"));
    db::TZQuery& q = s.p(QStringLiteral("h"), historial).Abre();
    // A missing header gives a text that cannot match an expected one, instead of reading fields
    // past the end.
    if (q.Eof()) return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(q.Fields(0).AsInteger())
        .arg(q.Fields(1).AsInteger())
        .arg(q.Fields(2).IsNull() ? QStringLiteral("null") : QString::number(q.Fields(2).AsInteger()))
        .arg(q.Fields(3).AsDate().toString(Qt::ISODate))
        .arg(q.Fields(4).AsInt64());
  }

private Q_SLOTS:
  // Qt Test runs this before each slot and again for each data row. The connection has to exist
  // before the two key lookups, which go through it.
  void init() {
    testenv::AbreDemo(folder_);
    conn_ = folder_->connect();
    tienda_ = valor(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).toInt();
    caja_ = testenv::UnidadDe(conn(), QStringLiteral("CAJA"));
  }
  // The connection is closed before the folder it was opened from is released.
  void cleanup() {
    conn_.reset();
    testenv::CierraDemo(folder_);
  }

  // A sale (or a return) of two pencil boxes of 12 and an eraser that had no stock row, saved
  // in one transaction the way the sale save runs.
  void venta_data() {
    QTest::addColumn<QString>("comprobante");
    // signo is the direction of the stock change: a sale takes units out, a return puts them back.
    // It multiplies the expected quantities of the after phase.
    QTest::addColumn<int>("signo");
    QTest::addColumn<int>("eventoCabecera");
    QTest::newRow("sale") << "TICKET" << -1 << int(rezConsts::eVenta);
    QTest::newRow("return") << "DEVOLUCION" << 1 << int(rezConsts::eDevolucion);
  }
  void venta() {
    QFETCH(QString, comprobante);
    QFETCH(int, signo);
    QFETCH(int, eventoCabecera);
    const int lapiz = articulo(kLapiz), borrador = articulo(kBorrador);
    // Without its stock row the eraser tests both sides: the before phase finds nothing to read,
    // and the after phase finds the row made by the save.
    borraExistencia(borrador);
    // Read before anything moves; the before and after rows are both worked out from this figure.
    const Currency lapiz0 = existencia(lapiz);
    TVenta ticket;
    ticket.Comprobante = comprobante;
    ticket.VentaRef = QStringLiteral("null");
    testenv::AgregaLinea(conn(), ticket, codigo(kLapiz), c("2"), caja_, c("60"));
    testenv::AgregaLinea(conn(), ticket, codigo(kBorrador), c("1"));

    TMonitorLog log(conn());
    db::TTransaccion tr(conn());
    // Opened as a sale even for the return; the header's event is changed further down by
    // UpdateEvent.
    log.GenerateLogID(rezConsts::eVenta, tienda_);
    // The log and the detail save both work on a copy with its own lines, not on the open ticket.
    TVenta copia;
    copia.Assign(&ticket);
    // Runs before the sale is written, so the sale key argument is still 0 and the lines come from
    // the ticket.
    log.SaveHistoryData(&copia, tienda_, 0, rezConsts::seBeforeChange, rezConsts::eVenta, hora(), fecha());
    testenv::VentaFixture f;
    const int venta = testenv::EscribeVenta(conn(), f);
    // The key exists only once the sale has been written, so the copy gets it here, ahead of the
    // detail save.
    copia.Venta = QString::number(venta);
    // Changes the header only. The calls to SaveHistoryData go on passing eVenta, which is why the
    // detail rows of a return are expected with the sale event.
    if (comprobante == QStringLiteral("DEVOLUCION")) log.UpdateEvent(rezConsts::eDevolucion);
    log.SaveHistoryData(&copia, tienda_, 0, rezConsts::seOnChange, rezConsts::eVenta, hora(), fecha());
    log.UpdateHistoryMovto(venta);
    // The stock must have moved before the next phase is logged: the after rows are expected to
    // show the new figures, the before rows the old ones.
    VentaDetalle::GuardaDetalleVenta(conn(), copia, tienda_);
    log.SaveHistoryData(&copia, tienda_, 0, rezConsts::seAfterChange, rezConsts::eVenta, hora(), fecha());
    tr.Commit();

    const int h = log.CveHistorial();
    QVERIFY(h > 0);
    QVERIFY(log.ID() != 0);
    QCOMPARE(cabecera(h), QStringLiteral("%1 %2 %3 %4 %5")
                              .arg(tienda_)
                              .arg(eventoCabecera)
                              .arg(venta)
                              .arg(QDate::currentDate().toString(Qt::ISODate))
                              .arg(log.ID()));
    const int e = int(rezConsts::eVenta);  // the detail rows keep the event they were written with
    const int pieza = unidadBase(lapiz);
    // Before the change the pencil is logged in its base unit with an equivalence of 1, although
    // it is sold by the box. The eraser, with no stock row, gets unit 0 and stock zero.
    QCOMPARE(detalle(h, rezConsts::seBeforeChange),
             (QStringList{fila(lapiz, pieza, lapiz0, c("1"), e, 0), fila(borrador, 0, Currency(), c("1"), e, 1)}));
    // These are the quantities as sold: 2 boxes of 12, not 24 pieces. They stay positive for a
    // return too.
    QCOMPARE(detalle(h, rezConsts::seOnChange),
             (QStringList{fila(lapiz, caja_, c("2"), c("12"), e, 0),
                          fila(borrador, unidadBase(borrador), c("1"), c("1"), e, 1)}));
    // 2 boxes of 12 move 24 pieces, so a sale leaves lapiz0 - 24 and a return lapiz0 + 24. The
    // eraser starts from nothing and ends at -1 or 1, now with its base unit.
    QCOMPARE(detalle(h, rezConsts::seAfterChange),
             (QStringList{fila(lapiz, pieza, lapiz0 + c("24") * signo, c("1"), e, 0),
                          fila(borrador, unidadBase(borrador), c("1") * signo, c("1"), e, 1)}));
  }

  // Cancelling a stored sale: its lines not wholly returned, in every phase in the same order,
  // an article without a stock row in the warehouse included.
  void cancelacion() {
    const int lapiz = articulo(kLapiz), borrador = articulo(kBorrador), chicle = articulo(kChicle),
              copia = articulo(kCopia);
    borraExistencia(copia);
    testenv::VentaFixture f;
    // The third figure of a line is the quantity already returned. The eraser, 1 of 1, drops out
    // of the history; the gum, 3 less 1, is logged as 2.
    f.renglones = {{codigo(kLapiz), c("2")}, {codigo(kBorrador), c("1"), c("1")}, {codigo(kChicle), c("3"), c("1")},
                   {codigo(kCopia), c("5")}};
    f.renglones[0].unidad = caja_;
    const int venta = testenv::EscribeVenta(conn(), f);
    // The box line stores the 12 base units its save took, as the sale save does.
    ejecuta(QStringLiteral("UPDATE ventasdet SET cantidadequi = 12 WHERE venta = :p0 AND orden = 0"), {venta});
    const Currency lapiz0 = existencia(lapiz), chicle0 = existencia(chicle);

    TMonitorLog log(conn());
    db::TTransaccion tr(conn());
    log.GenerateLogID(rezConsts::eCancelarVenta, tienda_);
    // No ticket is passed, only the key of the sale, so the lines are taken from what is stored.
    log.SaveHistoryData(nullptr, tienda_, venta, rezConsts::seBeforeChange, rezConsts::eCancelarVenta, hora(), fecha());
    log.UpdateHistoryMovto(venta);
    log.SaveHistoryData(nullptr, tienda_, venta, rezConsts::seOnChange, rezConsts::eCancelarVenta, hora(), fecha());
    // These two calls stand in for the stock the cancellation gives back: 2 boxes of 12 and the 2
    // packs of gum not yet returned. The photocopy is left alone, so its after row still shows
    // zero.
    Existencias::Suma(conn(), tienda_, lapiz, c("24"));
    Existencias::Suma(conn(), tienda_, chicle, c("2"));
    log.SaveHistoryData(nullptr, tienda_, venta, rezConsts::seAfterChange, rezConsts::eCancelarVenta, hora(), fecha());
    tr.Commit();

    const int h = log.CveHistorial();
    const int e = int(rezConsts::eCancelarVenta);
    // Only store, event and sale key are compared here; the date and ID fields are cut off.
    QCOMPARE(cabecera(h).section(QLatin1Char(' '), 0, 2), QStringLiteral("%1 %2 %3").arg(tienda_).arg(e).arg(venta));
    const int uChicle = unidadBase(chicle), uCopia = unidadBase(copia);
    Q_UNUSED(borrador);
    // Unlike in a sale, the before and after rows carry the unit of the line, box and 12, beside
    // the plain stock figure. The photocopy has no stock row but still gets its base unit. orden
    // runs 0, 1, 2 with no gap for the eraser.
    QCOMPARE(detalle(h, rezConsts::seBeforeChange),
             (QStringList{fila(lapiz, caja_, lapiz0, c("12"), e, 0), fila(chicle, uChicle, chicle0, c("1"), e, 1),
                          fila(copia, uCopia, Currency(), c("1"), e, 2)}));
    QCOMPARE(detalle(h, rezConsts::seOnChange),
             (QStringList{fila(lapiz, caja_, c("2"), c("12"), e, 0), fila(chicle, uChicle, c("2"), c("1"), e, 1),
                          fila(copia, uCopia, c("5"), c("1"), e, 2)}));
    QCOMPARE(detalle(h, rezConsts::seAfterChange),
             (QStringList{fila(lapiz, caja_, lapiz0 + c("24"), c("12"), e, 0),
                          fila(chicle, uChicle, chicle0 + c("2"), c("1"), e, 1),
                          fila(copia, uCopia, Currency(), c("1"), e, 2)}));
  }

  // An equivalence stored with 0 base units: a sale line counts it as 1, and so does the
  // cancelled line, which writes the base units its sale took and stored with it (1 for the
  // 0); a line whose box has changed since writes those too, not the box's size now.
  void cantidadBaseCero() {
    const int lapiz = articulo(kLapiz);
    db::TSql(conn(), QStringLiteral("UPDATE equivalencias SET cantidad_base = 0 WHERE articulo = :a AND unidad_equi = :u"))
        .p(QStringLiteral("a"), lapiz)
        .p(QStringLiteral("u"), caja_)
        .Ejecuta();
    TVenta ticket;
    ticket.Comprobante = QStringLiteral("TICKET");
    testenv::AgregaLinea(conn(), ticket, codigo(kLapiz), c("2"), caja_, c("60"));
    TMonitorLog log(conn());
    log.GenerateLogID(rezConsts::eVenta, tienda_);
    log.SaveHistoryData(&ticket, tienda_, 0, rezConsts::seOnChange, rezConsts::eVenta, hora(), fecha());
    // The equivalence holds 0, yet the row is expected with 1.
    QCOMPARE(detalle(log.CveHistorial(), rezConsts::seOnChange),
             QStringList{fila(lapiz, caja_, c("2"), c("1"), rezConsts::eVenta, 0)});

    testenv::VentaFixture f;
    f.renglones = {{codigo(kLapiz), c("2")}};
    f.renglones[0].unidad = caja_;
    const int venta = testenv::EscribeVenta(conn(), f);
    // Each GenerateLogID starts a new header and CveHistorial then answers for that one, so the
    // rows checked below are not mixed with those of the sale.
    log.GenerateLogID(rezConsts::eCancelarVenta, tienda_);
    log.SaveHistoryData(nullptr, tienda_, venta, rezConsts::seOnChange, rezConsts::eCancelarVenta, hora(), fecha());
    QCOMPARE(detalle(log.CveHistorial(), rezConsts::seOnChange),
             QStringList{fila(lapiz, caja_, c("2"), c("1"), rezConsts::eCancelarVenta, 0)});
    // The equivalence table still says 0 here. Getting 12 back therefore proves that the figure
    // comes from the sale line.
    ejecuta(QStringLiteral("UPDATE ventasdet SET cantidadequi = 12 WHERE venta = :p0"), {venta});
    log.GenerateLogID(rezConsts::eCancelarVenta, tienda_);
    log.SaveHistoryData(nullptr, tienda_, venta, rezConsts::seOnChange, rezConsts::eCancelarVenta, hora(), fecha());
    QCOMPARE(detalle(log.CveHistorial(), rezConsts::seOnChange),
             QStringList{fila(lapiz, caja_, c("2"), c("12"), rezConsts::eCancelarVenta, 0)});
  }

  // Two headers made one after the other are told apart by key and ID; an event the sales
  // screen does not log writes a header but no rows.
  void cabeceras() {
    TVenta ticket;
    testenv::AgregaLinea(conn(), ticket, codigo(kBorrador), c("1"));
    TMonitorLog log(conn());
    log.GenerateLogID(rezConsts::eVenta, tienda_);
    // Key and ID are kept aside because the next GenerateLogID replaces them in the log object.
    const int h1 = log.CveHistorial();
    const qint64 id1 = log.ID();
    log.GenerateLogID(rezConsts::eMerma, tienda_);
    QVERIFY(log.CveHistorial() != h1);
    QVERIFY(log.ID() != id1);
    QVERIFY(cabecera(h1) != cabecera(log.CveHistorial()));
    for (auto fase : {rezConsts::seBeforeChange, rezConsts::seOnChange, rezConsts::seAfterChange})
      log.SaveHistoryData(&ticket, tienda_, 0, fase, rezConsts::eMerma, hora(), fecha());
    // Counts the whole table, so it also relies on the demo shop starting without history; the two
    // headers counted next are those made above.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM historialexistenciadet")).toInt(), 0);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM historialexistencia")).toInt(), 2);
  }

  // A save that fails after the history was written leaves no history.
  void transaccionDeshecha() {
    TVenta ticket;
    ticket.Comprobante = QStringLiteral("TICKET");
    testenv::AgregaLinea(conn(), ticket, codigo(kBorrador), c("1"));
    const int h0 = valor(QStringLiteral("SELECT COUNT(*) FROM historialexistencia")).toInt();
    TMonitorLog log(conn());
    try {
      // Lives inside the try block so that its destructor runs while the exception unwinds, before
      // the counts below. As Commit was not reached, the history goes with it.
      db::TTransaccion tr(conn());
      log.GenerateLogID(rezConsts::eVenta, tienda_);
      log.SaveHistoryData(&ticket, tienda_, 0, rezConsts::seBeforeChange, rezConsts::eVenta, hora(), fecha());
      log.SaveHistoryData(&ticket, tienda_, 0, rezConsts::seOnChange, rezConsts::eVenta, hora(), fecha());
      log.UpdateHistoryMovto(1);
      // A table that does not exist forces a database error after header and rows have been
      // written in the same transaction.
      db::TSql(conn(), QStringLiteral("INSERT INTO no_such_table VALUES (1)")).Ejecuta();
      tr.Commit();
      QFAIL("the failing step did not fail");
    } catch (const db::EZDatabaseError&) {
    }
    // The header count is compared with the one taken at the start, read after the transaction has
    // ended.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM historialexistencia")).toInt(), h0);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM historialexistenciadet")).toInt(), 0);
  }
};

// The class declares Q_OBJECT in a .cpp file, so its moc output has to be included here, after the
// class.
TOLVAR_TEST_MAIN(TestVentasLogHistory)
#include "tst_VentasLogHistory.moc"
