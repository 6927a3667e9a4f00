// The stock movement every document uses: adding to and setting the stock of an article in a
// warehouse, the row made when it is missing, the errors for what does not exist, the unique
// row per warehouse and article, and two registers creating the same row at once.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "catalogue/Existencias.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"

#include <atomic>
#include <thread>

using money::Currency;

namespace {

// Takes the parsed value without looking whether there is one, so the text has to be a valid
// amount.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

} // namespace

class TestExistencias : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // A connection of the test's own, so that it can hold a transaction open while another
  // connection works.
  std::unique_ptr<db::TZConnection> conn_;
  int tienda_ = 0;
  int articulo_ = 0;

  QVariant valor(const QString& sql) { return db::TSql(*conn_, sql).Escalar(); }
  // Counts rows and doesn't read the stock, so that a missing row (0) can be told from a row with
  // no stock, and a repeated one would show as 2.
  int filas(int almacen, int articulo) {
    return db::TSql(*conn_, QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE cvealmacen = :w AND "
                                           "cvearticulo = :a"))
        .p(QStringLiteral("w"), almacen)
        .p(QStringLiteral("a"), articulo)
        .Escalar()
        .toInt();
  }
  // Sets up the missing-row cases: the article and the warehouse still exist, but nothing joins
  // them.
  void borraFila() {
    db::TSql(*conn_, QStringLiteral("DELETE FROM almacen_existencia WHERE cvealmacen = :w AND cvearticulo = :a"))
        .p(QStringLiteral("w"), tienda_)
        .p(QStringLiteral("a"), articulo_)
        .Ejecuta();
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    conn_ = folder_->connect();
    tienda_ = valor(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).toInt();
    // Takes the article with the lowest key among those that fit, so each run works on the same
    // one. The tipo = 3 asked for here is the value that movimiento() expects in a newly made row.
    articulo_ = valor(QStringLiteral("SELECT FIRST 1 a.clave FROM articulos a JOIN almacen_existencia e ON "
                                     "e.cvearticulo = a.clave WHERE a.tipo = 3 AND e.cvealmacen = 1 "
                                     "AND e.existencia > 10 ORDER BY a.clave"))
                    .toInt();
    // A query that finds nothing gives 0, so a change in the demo data stops the test here and not
    // in some later comparison.
    QVERIFY(tienda_ > 0 && articulo_ > 0);
  }
  void cleanup() {
    // The connection is closed before the demo folder it was opened from.
    conn_.reset();
    testenv::CierraDemo(folder_);
  }

  void movimiento_data() {
    QTest::addColumn<bool>("sinFila");
    QTest::addColumn<bool>("fija");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("esperada");  // "+n": the stock it had plus n; else the value
    QTest::newRow("add to a row") << false << false << "-3.5" << "+-3.5";
    QTest::newRow("put back into a row") << false << false << "2" << "+2";
    QTest::newRow("set a row") << false << true << "7.25" << "7.25";
    // Taking stock from a missing row is allowed: the row is made and goes below zero, to -24.
    QTest::newRow("take out of a missing row") << true << false << "-24" << "-24";
    QTest::newRow("add to a missing row") << true << false << "5" << "5";
    QTest::newRow("set a missing row") << true << true << "12" << "12";
  }
  void movimiento() {
    QFETCH(bool, sinFila);
    QFETCH(bool, fija);
    QFETCH(QString, cantidad);
    QFETCH(QString, esperada);
    if (sinFila) borraFila();
    // Also called after borraFila(), so asking for the stock of a missing row must not fail.
    const Currency antes = Existencias::Existencia(*conn_, tienda_, articulo_);
    const Currency n = *Currency::parse(cantidad);
    if (fija)
      Existencias::Fija(*conn_, tienda_, articulo_, n);
    else
      Existencias::Suma(*conn_, tienda_, articulo_, n);
    // The first "+" is just a mark, and mid(1) drops it. With 20 in stock, "+-3.5" gives 20 + -3.5
    // = 16.5, while "-24" has no mark and is the expected stock as it stands.
    const Currency debe = esperada.startsWith(QLatin1Char('+')) ? antes + *Currency::parse(esperada.mid(1))
                                                                 : *Currency::parse(esperada);
    QCOMPARE(Existencias::Existencia(*conn_, tienda_, articulo_), debe);
    QCOMPARE(filas(tienda_, articulo_), 1);
    if (sinFila) {
      // The new row carries what the article says about itself.
      db::TSql s(*conn_, QStringLiteral("SELECT e.tipo, e.cantidad_cnt, e.cveubicacion, a.tipo, a.cantidad_cnt, "
                                        "a.ubicacion FROM almacen_existencia e JOIN articulos a ON a.clave = "
                                        "e.cvearticulo WHERE e.cvealmacen = :w AND e.cvearticulo = :a"));
      db::TZQuery& q = s.p(QStringLiteral("w"), tienda_).p(QStringLiteral("a"), articulo_).Abre();
      QCOMPARE(q.Fields(0).AsInteger(), 3);
      // Fields 1 and 2 come from the stock row, 4 and 5 from the article. They are compared as
      // text, so an empty value on both sides also agrees.
      QCOMPARE(q.Fields(1).AsString(), q.Fields(4).AsString());
      QCOMPARE(q.Fields(2).AsString(), q.Fields(5).AsString());
    }
  }

  void noExiste_data() {
    QTest::addColumn<bool>("articuloMalo");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("article") << true << "No existe el artículo 987654";
    QTest::newRow("warehouse") << false << "No existe el almacén 987654";
  }
  void noExiste() {
    QFETCH(bool, articuloMalo);
    QFETCH(QString, mensaje);
    // Only one of the two keys is wrong each time, so the message must name the right one.
    const int almacen = articuloMalo ? tienda_ : 987654;
    const int articulo = articuloMalo ? 987654 : articulo_;
    // Setting and adding must refuse alike, with the same message. QFAIL leaves the test by
    // returning, so the catch below doesn't swallow it.
    for (bool fija : {false, true}) {
      try {
        if (fija)
          Existencias::Fija(*conn_, almacen, articulo, c("1"));
        else
          Existencias::Suma(*conn_, almacen, articulo, c("-1"));
        QFAIL("moved stock of nothing");
      } catch (const Existencias::EExistenciaError& e) {
        QCOMPARE(e.Message(), mensaje);
      }
      // Both calls make a missing row when the keys are good, so this shows that none was left
      // behind for a bad one.
      QCOMPARE(filas(almacen, articulo), 0);
    }
  }

  // A second row of the same warehouse and article cannot be stored by anyone.
  void filaUnica() {
    QCOMPARE(filas(tienda_, articulo_), 1);
    // Inserts with plain SQL, past Existencias, because the rule has to be kept by the database
    // itself.
    QVERIFY_THROWS_EXCEPTION(db::EZDatabaseError,
                             db::TSql(*conn_, QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, "
                                                             "existencia) VALUES (:w, :a, 1)"))
                                 .p(QStringLiteral("w"), tienda_)
                                 .p(QStringLiteral("a"), articulo_)
                                 .Ejecuta());
    QCOMPARE(filas(tienda_, articulo_), 1);
  }

  void transaccionDeshecha() {
    borraFila();
    // The neighbouring key has to be an article too, or the second Suma() would throw. Its stock
    // is noted to show that a change to it is undone as well as the new row.
    const Currency otro = Existencias::Existencia(*conn_, tienda_, articulo_ + 1);
    {
      // There is no Commit(), so leaving the block rolls both movements back. The count inside it
      // shows that the row did exist until then.
      db::TTransaccion tr(*conn_);
      Existencias::Suma(*conn_, tienda_, articulo_, c("-2"));
      Existencias::Suma(*conn_, tienda_, articulo_ + 1, c("-2"));
      QCOMPARE(filas(tienda_, articulo_), 1);
    }
    QCOMPARE(filas(tienda_, articulo_), 0);
    QCOMPARE(Existencias::Existencia(*conn_, tienda_, articulo_ + 1), otro);
  }

  // Register A creates the missing row and has not committed when register B moves the same
  // article: B waits for A, then ends with A's row (A committed) or its own (A rolled back).
  void dosCajas_data() {
    QTest::addColumn<bool>("confirmaA");
    QTest::addColumn<bool>("fijaB");
    QTest::addColumn<QString>("esperada");
    // A leaves -2 and B adds -3, which makes -5. If A rolls back, B makes the row itself and ends
    // with -3; when B sets the stock, A's -2 makes no difference.
    QTest::newRow("A commits, B adds") << true << false << "-5";
    QTest::newRow("A rolls back, B adds") << false << false << "-3";
    QTest::newRow("A commits, B sets") << true << true << "-3";
    QTest::newRow("A rolls back, B sets") << false << true << "-3";
  }
  void dosCajas() {
    QFETCH(bool, confirmaA);
    QFETCH(bool, fijaB);
    QFETCH(QString, esperada);
    borraFila();
    std::unique_ptr<db::TZConnection> b = folder_->connect();
    // The connection was opened on this thread but is used in cajaB, so this thread lets go of it
    // first. cajaB does the same before it ends, and b is then destroyed here.
    b->ReleaseThread();

    conn_->StartTransaction();
    // From here until Commit() or Rollback() the new row is there but not committed, and that is
    // what B has to wait for.
    Existencias::Suma(*conn_, tienda_, articulo_, c("-2"));

    // Atomic because this thread reads it while cajaB is running. The error text needs no such
    // care, as it is read only after join().
    std::atomic<bool> terminada{false};
    QString error;
    std::thread cajaB([&] {
      try {
        db::TTransaccion tr(*b);
        if (fijaB)
          Existencias::Fija(*b, tienda_, articulo_, c("-3"));
        else
          Existencias::Suma(*b, tienda_, articulo_, c("-3"));
        tr.Commit();
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
      }
      b->ReleaseThread();
      terminada = true;
    });
    // Gives B time to reach the row and block. If B had finished by now it didn't wait for A, and
    // esperaba is false.
    QTest::qWait(400);
    const bool esperaba = !terminada;
    if (confirmaA)
      conn_->Commit();
    else
      conn_->Rollback();
    // Joined before any check, because a failed check returns at once, and destroying a thread
    // that hasn't been joined ends the program.
    cajaB.join();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(esperaba);
    QCOMPARE(filas(tienda_, articulo_), 1);
    QCOMPARE(Existencias::Existencia(*conn_, tienda_, articulo_), *Currency::parse(esperada));
  }
};

TOLVAR_TEST_MAIN(TestExistencias)
#include "tst_Existencias.moc"
