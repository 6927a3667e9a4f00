// "Afectar existencias" over small counts: the two passes, the stock each group ends at, the
// history of each apply, the closing of a complete count, and a failure at any step of an
// apply leaving no row of it and the window's lines and flags as they were.
#include "support/Autorizacion.h"
#include "support/ComandosVentas.h"
#include "support/ConteoFixture.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mensajes.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/counts/InventarioModelos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeView>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using ui::DialogTester;
using Inventario::TfrmInventario;

namespace {

db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

QString valor(const QString& sql) { return testenv::scalar(conn(), sql); }

const QString kPregunta = QStringLiteral("Afectar existencias: Se afectarán las existencias con los valores capturados");
const QString kDiferencias = QStringLiteral("Error: Uno o mas registros no fueron actualizados por que tienen "
                                            "diferencias, favor de verificarlo.");
const QString kTerminado = QStringLiteral("Afectar existencias: Proceso terminado");

struct EFallaInyectada : std::runtime_error {
  EFallaInyectada() : std::runtime_error("falla inyectada") {}
};

// The stock of an article in TIENDA, "-" without a row.
QString existencia(int articulo)
{
  const QVariant v = db::TSql(conn(), QStringLiteral("SELECT ae.existencia FROM almacen_existencia ae "
                                                     "JOIN almacenes a ON (a.clave = ae.cveAlmacen) "
                                                     "WHERE a.nombre = 'TIENDA' AND ae.cveArticulo = :a"))
                         .p(QStringLiteral("a"), articulo)
                         .Escalar();
  return v.isValid() ? v.value<money::Currency>().toSqlText() : QStringLiteral("-");
}

// Everything an apply writes, as text.
QString estado(int inventario)
{
  QStringList r;
  auto filas = [&](const QString& sql) {
    db::TSql s(conn(), sql);
    s.p(QStringLiteral("i"), inventario);
    QStringList f;
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      QStringList c;
      for (int i = 0; i < q.FieldCount(); ++i)
        c << q.Fields(i).AsString();
      f << c.join(QLatin1Char(' '));
    }
    r << f.join(QLatin1Char(';'));
  };
  filas(QStringLiteral("SELECT cveAlmacen, cveArticulo, existencia FROM almacen_existencia WHERE :i > 0 "
                       "ORDER BY cveAlmacen, cveArticulo"));
  filas(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE :i > 0"));
  filas(QStringLiteral("SELECT COUNT(*) FROM HistorialExistenciaDet WHERE :i > 0"));
  filas(QStringLiteral("SELECT orden, articulo, stored, pass FROM InventarioBackup WHERE inventario = :i ORDER BY orden"));
  filas(QStringLiteral("SELECT COUNT(*) FROM inventdet WHERE inventario = :i"));
  filas(QStringLiteral("SELECT COUNT(*) FROM InventarioFullDet WHERE inventario = :i"));
  filas(QStringLiteral("SELECT aplicado FROM inventario WHERE clave = :i"));
  return r.join(QLatin1Char('|'));
}

// The window's lines and flags, as text.
QString memoria(TfrmInventario& frm)
{
  QStringList r;
  for (int i = 0; i < frm.ArticulosManager.Count(); ++i) {
    const auto* l = frm.ArticulosManager.Items(i);
    r << QStringLiteral("%1:%2:%3").arg(l->CveArticulo).arg(l->Stored).arg(l->Pass);
  }
  for (int i = 0; i < frm.GroupsManager.Count(); ++i)
    r << QStringLiteral("g%1:%2").arg(frm.GroupsManager.Items(i)->Clave).arg(frm.GroupsManager.Items(i)->Stored);
  for (int c : frm.CveItems)
    r << QStringLiteral("c%1").arg(c);
  r << QString::number(frm.iPass) << QString::number(frm.ClaveAbierta);
  return r.join(QLatin1Char(' '));
}

// Lines painted light red.
int rojas(TfrmInventario& frm)
{
  int n = 0;
  for (int i = 0; i < frm.ArticulosManager.Count(); ++i)
    if (frm.ModeloLineas->index(i, Inventario::clArticulo).data(Qt::BackgroundRole).value<QColor>() ==
        Inventario::ColorPendiente())
      ++n;
  return n;
}

void aplica(TfrmInventario& frm)
{
  DialogTester::queueAnswer(ui::IDOK);
  frm.mnuAfectarClick();
}

// Tries Cambio on the first line of the count (F7 to 15, a box of its article, its removal,
// or "todos": the removal of every line); the messages it shows.
QStringList CambiaPrimera(TfrmInventario& frm, const QString& Cambio)
{
  DialogTester::clear();
  frm.ArticulosManager.FocusedItem = frm.ArticulosManager.Items(0);
  frm.lstArticulos->setCurrentIndex(frm.ModeloLineas->index(0, Inventario::clCodigo));
  if (Cambio == QLatin1String("F7")) {
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("15"));
      dlg.btnAceptar->click();
    });
    frm.btnCantidadClick();
  } else if (Cambio == QLatin1String("linea")) {
    testenv::Captura(frm, QStringLiteral("1*T7501B"));
  } else if (Cambio == QLatin1String("todos")) {
    frm.btnDeleteAllClick();
  } else {
    DialogTester::queueAnswer(ui::IDOK);
    frm.btnDeleteClick();
  }
  const QStringList mensajes = testenv::textos();
  DialogTester::clear();
  return mensajes;
}

// A register's sale of the article in TIENDA, as its stock sees it.
void vende(int articulo, int cantidad)
{
  db::TSql(conn(), QStringLiteral("UPDATE almacen_existencia SET existencia = existencia - :c WHERE cveArticulo = :a "
                                  "AND cveAlmacen = (SELECT clave FROM almacenes WHERE nombre = 'TIENDA')"))
      .p(QStringLiteral("c"), cantidad)
      .p(QStringLiteral("a"), articulo)
      .Ejecuta();
}

} // namespace

class tst_InventarioAplica : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  // The articles A (stock 10, boxes of 12: T7501B), B (stock 4) and C (stock 7), and a count
  // CONTEO in TIENDA opened in the window; its key.
  int prepara(TfrmInventario*& frm, std::unique_ptr<TfrmInventario>& dueno, int articulos[3])
  {
    articulos[0] = testenv::ArticuloConteo(QStringLiteral("T7501"), QStringLiteral("ARTICULO A"), 3, QStringLiteral("10"));
    testenv::CajaCompra(articulos[0], QStringLiteral("T7501B"), QStringLiteral("12"));
    articulos[1] = testenv::ArticuloConteo(QStringLiteral("T7502"), QStringLiteral("ARTICULO B"), 3, QStringLiteral("4"));
    articulos[2] = testenv::ArticuloConteo(QStringLiteral("T7503"), QStringLiteral("ARTICULO C"), 3, QStringLiteral("7"));
    dueno = testenv::AbreConteos();
    frm = dueno.get();
    testenv::CreaConteo(*frm, QStringLiteral("CONTEO"));
    testenv::AbreConteo(*frm, QStringLiteral("CONTEO"));
    return db::TSql(conn(), QStringLiteral("SELECT MAX(clave) FROM inventario")).Escalar().toInt();
  }

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  // Each case: the captures, then one or two applies. After each apply: the messages, the
  // light-red lines, the stock of A, B and C and the number of history headers.
  void pasadas_data()
  {
    QTest::addColumn<QStringList>("capturas");
    QTest::addColumn<bool>("sinFilaB");          // B's stock row deleted after the capture
    QTest::addColumn<QStringList>("mensajes1");
    QTest::addColumn<int>("rojas1");
    QTest::addColumn<QString>("stock1");          // "A B C"
    QTest::addColumn<int>("historial1");
    QTest::addColumn<QString>("stock2");          // empty: no second apply
    QTest::addColumn<int>("historial2");
    QTest::newRow("todos iguales") << QStringList{"10*T7501", "4*T7502", "7*T7503"} << false
                                   << QStringList{kPregunta, kTerminado} << 0 << "10.0000 4.0000 7.0000" << 1 << ""
                                   << 1;
    QTest::newRow("uno distinto") << QStringList{"10*T7501", "5*T7502", "7*T7503"} << false
                                  << QStringList{kPregunta, kDiferencias} << 1 << "10.0000 4.0000 7.0000" << 1
                                  << "10.0000 5.0000 7.0000" << 2;
    QTest::newRow("piezas y cajas") << QStringList{"6*T7501", "1*T7501B", "4*T7502"} << false
                                    << QStringList{kPregunta, kDiferencias} << 2 << "10.0000 4.0000 7.0000" << 1
                                    << "18.0000 4.0000 7.0000" << 2;
    QTest::newRow("todos distintos") << QStringList{"1*T7501", "1*T7502", "1*T7503"} << false
                                     << QStringList{kPregunta, kDiferencias} << 3 << "10.0000 4.0000 7.0000" << 0
                                     << "1.0000 1.0000 1.0000" << 1;
    QTest::newRow("sin fila de existencia") << QStringList{"10*T7501", "3*T7502"} << true
                                            << QStringList{kPregunta, kDiferencias} << 1 << "10.0000 - 7.0000" << 1
                                            << "10.0000 3.0000 7.0000" << 2;
  }
  void pasadas()
  {
    QFETCH(QStringList, capturas);
    QFETCH(bool, sinFilaB);
    QFETCH(QStringList, mensajes1);
    QFETCH(int, rojas1);
    QFETCH(QString, stock1);
    QFETCH(int, historial1);
    QFETCH(QString, stock2);
    QFETCH(int, historial2);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    for (const QString& c : capturas)
      testenv::Captura(*frm, c);
    const int lineas = frm->ArticulosManager.Count();
    if (sinFilaB)
      db::TSql(conn(), QStringLiteral("DELETE FROM almacen_existencia WHERE cveArticulo = :a"))
          .p(QStringLiteral("a"), a[1])
          .Ejecuta();
    auto stock = [&] { return QStringList{existencia(a[0]), existencia(a[1]), existencia(a[2])}.join(' '); };
    auto headers = [&] { return valor(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE Evento = 11")).toInt(); };
    DialogTester::clear();
    aplica(*frm);
    QCOMPARE(testenv::textos(), mensajes1);
    QCOMPARE(rojas(*frm), rojas1);
    QCOMPARE(stock(), stock1);
    QCOMPARE(headers(), historial1);
    if (!stock2.isEmpty()) {
      QCOMPARE(valor(QStringLiteral("SELECT aplicado FROM inventario WHERE clave = %1").arg(inv)), QStringLiteral("N"));
      DialogTester::clear();
      aplica(*frm);
      QCOMPARE(testenv::textos(), (QStringList{kPregunta, kTerminado}));
      QCOMPARE(stock(), stock2);
      QCOMPARE(headers(), historial2);
      // The second pass wrote every article's result.
      QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventdet WHERE inventario = %1 AND pass <> 1").arg(inv)),
               QStringLiteral("0"));
    }
    // Closed: applied, one result row per article, every line archived as stored, none left.
    QCOMPARE(valor(QStringLiteral("SELECT aplicado FROM inventario WHERE clave = %1").arg(inv)), QStringLiteral("S"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM InventarioBackup WHERE inventario = %1").arg(inv)),
             QStringLiteral("0"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM InventarioFullDet WHERE inventario = %1 AND stored = 1").arg(inv))
                 .toInt(),
             lineas);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(DISTINCT articulo) FROM inventdet WHERE inventario = %1").arg(inv)),
             valor(QStringLiteral("SELECT COUNT(*) FROM inventdet WHERE inventario = %1").arg(inv)));
    QCOMPARE(frm->ArticulosManager.Count(), 0);
    QCOMPARE(frm->Paginas->currentWidget(), frm->tabBusqueda);
  }

  // Marking each line applied finds that line by its key: the apply reads a count's lines a
  // few times over, not every line once for each line.
  void cadaRenglonSeLeePorSuClave()
  {
    constexpr int kLineas = 300;
    auto frmDueno = testenv::AbreConteos();
    TfrmInventario& frm = *frmDueno;
    testenv::CreaConteo(frm, QStringLiteral("GRANDE"));
    const int inv = db::TSql(conn(), QStringLiteral("SELECT MAX(clave) FROM inventario")).Escalar().toInt();
    const int tienda = testenv::AlmacenConteo(QStringLiteral("TIENDA"));
    const int pieza = db::TSql(conn(), QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = 'PIEZA'")).Escalar().toInt();
    // kLineas articles with a stock of 5 each, counted at 5.
    conn().ExecuteDirect(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE a INTEGER; BEGIN "
                                        "WHILE (i < %1) DO BEGIN "
                                        "INSERT INTO articulos (desc_corta, desc_larga, tipo, estatus, unidade) "
                                        "VALUES ('GRANDE', 'GRANDE ' || :i, 3, 'A', %2) RETURNING clave INTO :a; "
                                        "INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia) "
                                        "VALUES (%3, :a, 1, 5); "
                                        "INSERT INTO InventarioBackup (inventario, existencia, articulo, cantidad, cantJuego, "
                                        "juego, updok, orden, pass, stored, unidad, CantidadTotal) "
                                        "VALUES (%4, 5, :a, 5, 0, 'N', '0', :i, 0, 0, %2, 5); "
                                        "i = i + 1; END END")
                             .arg(kLineas)
                             .arg(pieza)
                             .arg(tienda)
                             .arg(inv));
    testenv::AbreConteo(frm, QStringLiteral("GRANDE"));
    QCOMPARE(frm.ArticulosManager.Count(), kLineas);
    // Rows of InventarioBackup this connection has read so far.
    auto lecturas = [] {
      db::TTransaccion tr(conn());
      const qint64 n = db::TSql(conn(), QStringLiteral("SELECT r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS "
                                                       "FROM MON$ATTACHMENTS a "
                                                       "JOIN MON$TABLE_STATS t ON t.MON$STAT_ID = a.MON$STAT_ID "
                                                       "AND t.MON$TABLE_NAME = 'INVENTARIOBACKUP' "
                                                       "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                                                       "WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
                           .Escalar()
                           .toLongLong();
      tr.Commit();
      return n;
    };
    const qint64 antes = lecturas();
    DialogTester::clear();
    aplica(frm);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kTerminado}));
    const qint64 leidas = lecturas() - antes;
    // One read of every line per statement over the count is a handful per line; a look-up of
    // every line through the count's index would be kLineas per line.
    QVERIFY2(leidas < 10 * kLineas, qPrintable(QString::number(leidas)));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM InventarioFullDet WHERE inventario = %1 AND stored = 1").arg(inv))
                 .toInt(),
             kLineas);
  }

  // The history of the apply that sets an article, and what inventdet keeps of it. 6 pieces
  // and a box of 12 against a stock of 10: before 10, on change 18, after 18. 3 pieces of an
  // article counted against 4 whose stock row went before the apply: the row is made at the
  // count, and the before row says it had none (no unit, 0).
  void historial_data()
  {
    QTest::addColumn<QStringList>("capturas");
    QTest::addColumn<int>("articulo");      // A, B or C: 0, 1, 2
    QTest::addColumn<bool>("sinFila");      // its stock row deleted after the capture
    QTest::addColumn<QString>("filas");     // "modulo:unidad:existencia:cantidadequi", %1 the base unit
    QTest::addColumn<QString>("resultado"); // inventdet: existencia, cantidad, CantidadTotal
    QTest::newRow("piezas y cajas") << QStringList{"6*T7501", "1*T7501B"} << 0 << false
                                    << "0:%1:10.00:1.0000 1:%1:18.00:1.0000 2:%1:18.00:1.0000" << "10.00 18.00 18.00";
    QTest::newRow("sin fila de existencia") << QStringList{"3*T7502"} << 1 << true
                                            << "0:0:0.00:1.0000 1:%1:3.00:1.0000 2:%1:3.00:1.0000" << "4.00 3.00 3.00";
  }
  void historial()
  {
    QFETCH(QStringList, capturas);
    QFETCH(int, articulo);
    QFETCH(bool, sinFila);
    QFETCH(QString, filas);
    QFETCH(QString, resultado);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    for (const QString& c : capturas)
      testenv::Captura(*frm, c);
    if (sinFila)
      db::TSql(conn(), QStringLiteral("DELETE FROM almacen_existencia WHERE cveArticulo = :a"))
          .p(QStringLiteral("a"), a[articulo])
          .Ejecuta();
    aplica(*frm);
    aplica(*frm);
    const QString unidad = valor(QStringLiteral("SELECT unidade FROM articulos WHERE clave = %1").arg(a[articulo]));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(hd.Modulo || ':' || hd.Unidad || ':' || "
                                  "CAST(hd.Existencia AS NUMERIC(18,2)) || ':' || hd.CantidadEqui, ' ') "
                                  "FROM (SELECT * FROM HistorialExistenciaDet ORDER BY Modulo) hd WHERE hd.Articulo = %1")
                       .arg(a[articulo])),
             filas.arg(unidad));
    QCOMPARE(valor(QStringLiteral("SELECT CAST(existencia AS NUMERIC(18,2)) || ' ' || CAST(cantidad AS NUMERIC(18,2)) "
                                  "|| ' ' || CAST(CantidadTotal AS NUMERIC(18,2)) || ' ' || unidad || ' ' || pass "
                                  "FROM inventdet WHERE inventario = %1")
                       .arg(inv)),
             resultado + QStringLiteral(" %1 1").arg(unidad));
  }

  // A failure at any step of the second apply leaves no row of it, the stock as the first
  // apply left it and the window's lines and flags as they were; applying again then closes
  // the count with A at 18, never adding the count twice.
  void fallaEnUnPaso_data()
  {
    QTest::addColumn<int>("paso");
    for (int paso = 1; paso <= 10; ++paso)
      QTest::addRow("paso %d", paso) << paso;
  }
  void fallaEnUnPaso()
  {
    QFETCH(int, paso);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    for (const char* c : {"6*T7501", "1*T7501B", "4*T7502"})
      testenv::Captura(*frm, QString::fromLatin1(c));
    aplica(*frm);
    QCOMPARE(existencia(a[1]), QStringLiteral("4.0000"));
    const QString antes = estado(inv);
    const QString enMemoria = memoria(*frm);
    int vistos = 0;
    frm->DespuesDePasoAplica = [&](int n) {
      if (n == paso) {
        ++vistos;
        throw EFallaInyectada();
      }
    };
    DialogTester::queueAnswer(ui::IDOK);
    QVERIFY_THROWS_EXCEPTION(EFallaInyectada, frm->mnuAfectarClick());
    QCOMPARE(vistos, 1);
    QVERIFY(!conn().InTransaction());
    QCOMPARE(estado(inv), antes);
    QCOMPARE(memoria(*frm), enMemoria);
    QVERIFY(!frm->bAplicando);
    QVERIFY(frm->MenuBar->isEnabled());
    frm->DespuesDePasoAplica = nullptr;
    DialogTester::clear();
    aplica(*frm);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kTerminado}));
    QCOMPARE(existencia(a[0]), QStringLiteral("18.0000"));
    QCOMPARE(existencia(a[1]), QStringLiteral("4.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE Evento = 11")), QStringLiteral("2"));
  }

  // Only the open count is applied: another header selected in the list, or none, is refused
  // and nothing moves.
  void soloElConteoAbierto()
  {
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("3*T7502"));
    testenv::clic(frm->btnInventarios);
    testenv::CreaConteo(*frm, QStringLiteral("OTRO"));
    testenv::clicNombre(frm->lstInventarios, 3, QStringLiteral("OTRO"));
    const QString antes = estado(inv);
    DialogTester::clear();
    frm->mnuAfectarClick();
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: Selecciona un inventario")});
    QCOMPARE(estado(inv), antes);
    // Cancel at the question moves nothing either.
    testenv::clicNombre(frm->lstInventarios, 3, QStringLiteral("CONTEO"));
    DialogTester::clear();
    DialogTester::queueAnswer(ui::IDCANCEL);
    frm->mnuAfectarClick();
    QCOMPARE(testenv::textos(), QStringList{kPregunta});
    QCOMPARE(estado(inv), antes);
  }
  // Cloning CONTEO (applied) the same day under its own name is refused; CONTEO B is a new
  // open count of today in TIENDA with one line at 0 per article, which opens, counts and
  // applies.
  void clon()
  {
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    prepara(frm, dueno, a);
    for (const char* c : {"6*T7501", "1*T7501B", "4*T7502"})
      testenv::Captura(*frm, QString::fromLatin1(c));
    aplica(*frm);
    aplica(*frm);
    testenv::clicNombre(frm->lstInventarios, 3, QStringLiteral("CONTEO"));
    DialogTester::clear();
    DialogTester::queueInput(QStringLiteral("CONTEO"));
    frm->mnuClonarInventarioClick();
    QCOMPARE(testenv::textos(), (QStringList{QStringLiteral("Duplicar Inventario: Nombre"),
                                             QStringLiteral("Error: Ya existe un inventario con el mismo nombre y fecha")}));
    DialogTester::queueInput(QStringLiteral("CONTEO B"));
    frm->mnuClonarInventarioClick();
    const int b = db::TSql(conn(), QStringLiteral("SELECT clave FROM inventario WHERE descrip = 'CONTEO B'")).Escalar().toInt();
    QCOMPARE(valor(QStringLiteral("SELECT TRIM(aplicado) || ' ' || CASE WHEN fecha = CURRENT_DATE THEN 'hoy' ELSE 'otr' END || ' ' || a.nombre FROM inventario i "
                                  "JOIN almacenes a ON (a.clave = i.almacen) WHERE i.clave = %1")
                       .arg(b)),
             QStringLiteral("N hoy TIENDA"));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(articulo || ':' || CAST(cantidad AS INTEGER) || ':' || "
                                  "CAST(existencia AS INTEGER), ' ') FROM (SELECT * FROM InventarioBackup "
                                  "WHERE inventario = %1 ORDER BY orden)")
                       .arg(b)),
             QStringLiteral("%1:0:18 %2:0:4").arg(a[0]).arg(a[1]));
    testenv::AbreConteo(*frm, QStringLiteral("CONTEO B"));
    QCOMPARE(frm->ArticulosManager.Count(), 2);
    frm->lstArticulos->setCurrentIndex(frm->ModeloLineas->index(0, Inventario::clCodigo));
    frm->FijaCantidad(frm->ArticulosManager.Items(0), money::Currency(18));
    frm->FijaCantidad(frm->ArticulosManager.Items(1), money::Currency(4));
    DialogTester::clear();
    aplica(*frm);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kTerminado}));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventdet WHERE inventario = %1").arg(b)), QStringLiteral("2"));
    // A name longer than a count's name holds is kept cut to it; the same long name again is
    // the same count's name, refused.
    const QString largo = QStringLiteral("CONTEO DE FIN DE MES DEL ALMACEN PRINCIPAL DE LA TIENDA");
    QVERIFY(largo.size() > 50);
    testenv::clicNombre(frm->lstInventarios, 3, QStringLiteral("CONTEO"));
    DialogTester::clear();
    DialogTester::queueInput(largo);
    frm->mnuClonarInventarioClick();
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Duplicar Inventario: Nombre")});
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventario WHERE descrip = '%1'").arg(largo.left(50).trimmed())),
             QStringLiteral("1"));
    DialogTester::clear();
    DialogTester::queueInput(largo);
    frm->mnuClonarInventarioClick();
    QCOMPARE(testenv::textos(), (QStringList{QStringLiteral("Duplicar Inventario: Nombre"),
                                             QStringLiteral("Error: Ya existe un inventario con el mismo nombre y fecha")}));
  }

  // Deleting asks, then removes the header only: the results stay; deleting the open count
  // drops its lines from the window.
  void eliminar()
  {
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("3*T7502"));
    testenv::clic(frm->btnInventarios);
    testenv::clicNombre(frm->lstInventarios, 3, QStringLiteral("CONTEO"));
    DialogTester::clear();
    DialogTester::queueAnswer(ui::IDCANCEL);
    frm->btnEliminarClick();
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventario")), QStringLiteral("1"));
    QCOMPARE(frm->ArticulosManager.Count(), 1);
    DialogTester::queueAnswer(ui::IDOK);
    frm->btnEliminarClick();
    QCOMPARE(testenv::textos(), (QStringList{QStringLiteral("Eliminar: Se eliminará el inventario seleccionado"),
                                             QStringLiteral("Eliminar: Se eliminará el inventario seleccionado")}));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventario")), QStringLiteral("0"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM InventarioBackup WHERE inventario = %1").arg(inv)), QStringLiteral("1"));
    QCOMPARE(frm->ArticulosManager.Count(), 0);
    QCOMPARE(frm->txtRegistrosInv->text(), QStringLiteral("0"));
    // Nothing selected now: the reports and the apply say so.
    DialogTester::clear();
    frm->mnuCodigoClick(frm->mnuCodigo);
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: Selecciona un inventario")});
  }

  // "Eliminar" (F4) on a count whose apply another workstation is running (it holds the header
  // and commits a moment later): the deletion waits for the apply and then deletes the header,
  // instead of failing with the engine's update conflict.
  void eliminarMientrasSeAplica()
  {
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("10*T7501"));
    testenv::clic(frm->btnInventarios);
    testenv::clicNombre(frm->lstInventarios, 3, QStringLiteral("CONTEO"));
    std::promise<void> tomado;
    std::thread aplicando([&] {
      auto otra = folder_->connect();
      otra->StartTransaction();
      db::TSql(*otra, QStringLiteral("UPDATE inventario SET aplicado = 'S' WHERE clave = :i")).p(QStringLiteral("i"), inv).Ejecuta();
      tomado.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      otra->Commit();
    });
    struct Espera {
      std::thread& t;
      ~Espera() { if (t.joinable()) t.join(); }
    } espera{aplicando};
    tomado.get_future().wait();
    DialogTester::clear();
    DialogTester::queueAnswer(ui::IDOK);
    frm->mnuEliminar->trigger();
    aplicando.join();
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Eliminar: Se eliminará el inventario seleccionado")});
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventario WHERE clave = %1").arg(inv)), QStringLiteral("0"));
    QCOMPARE(frm->txtRegistrosInv->text(), QStringLiteral("0"));
  }

  // A user without I01 deletes with the supervisor's leave, which another workstation takes
  // away while the question is open: the header stays and the window says why; another
  // privilege taken from him does not stand in the way.
  void eliminarConLaAutorizacionRetirada_data()
  {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("elimina");
    QTest::newRow("supervisor sin I01") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'I01'" << false;
    QTest::newRow("supervisor desactivado") << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << false;
    QTest::newRow("supervisor eliminado") << "DELETE FROM usuarios WHERE clave = 1" << false;
    QTest::newRow("supervisor sin I02") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'I02'" << true;
  }
  void eliminarConLaAutorizacionRetirada()
  {
    QFETCH(QString, cambio);
    QFETCH(bool, elimina);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    prepara(frm, dueno, a);
    testenv::clic(frm->btnInventarios);
    testenv::clicNombre(frm->lstInventarios, 3, QStringLiteral("CONTEO"));
    testenv::AltaCajera();
    rezConsts::iUsuarioActual = 2;
    DialogTester::clear();
    testenv::AutorizaYLuego([cambio] { conn().ExecuteDirect(cambio); });
    DialogTester::queueAnswer(ui::IDOK);
    frm->btnEliminarClick();
    rezConsts::iUsuarioActual = 1;
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventario")), elimina ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(testenv::mensajes().size(), elimina ? 1 : 2);
    if (!elimina)
      QCOMPARE(testenv::mensajes().last(),
               QStringLiteral("Error: ") + testenv::AutorizacionRetirada(QStringLiteral("I01"),
                                                                        QStringLiteral(" El inventario no se eliminó.")));
    QVERIFY(!conn().InTransaction());
  }

  // The count is applied to its own warehouse, whatever the header form shows since: BODEGA
  // picked in the form, or a header saved for BODEGA, leave BODEGA's stock alone.
  void aplicaEnSuAlmacen_data()
  {
    QTest::addColumn<bool>("encabezadoNuevo");
    QTest::newRow("almacén elegido en el formulario") << false;
    QTest::newRow("encabezado nuevo de BODEGA") << true;
  }
  void aplicaEnSuAlmacen()
  {
    QFETCH(bool, encabezadoNuevo);
    testenv::AlmacenConteo(QStringLiteral("BODEGA"));
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::ExistenciaConteo(a[0], QStringLiteral("BODEGA"), QStringLiteral("30"));
    testenv::Captura(*frm, QStringLiteral("12*T7501"));
    testenv::clic(frm->btnInventarios);
    if (encabezadoNuevo) {
      testenv::CreaConteo(*frm, QStringLiteral("OTRO"), QStringLiteral("BODEGA"));
    } else {
      testenv::clic(frm->btnInsertar);
      frm->cmbAlmacen->setCurrentText(QStringLiteral("BODEGA"));
      testenv::clic(frm->btnCancelar);
    }
    testenv::clicNombre(frm->lstInventarios, 3, QStringLiteral("CONTEO"));
    DialogTester::clear();
    aplica(*frm);
    aplica(*frm);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kDiferencias, kPregunta, kTerminado}));
    QCOMPARE(existencia(a[0]), QStringLiteral("12.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT ae.existencia FROM almacen_existencia ae JOIN almacenes w ON "
                                  "(w.clave = ae.cveAlmacen) WHERE w.nombre = 'BODEGA' AND ae.cveArticulo = %1")
                       .arg(a[0])),
             QStringLiteral("30"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia ae JOIN almacenes w ON "
                                  "(w.clave = ae.cveAlmacen) WHERE w.nombre = 'BODEGA'")),
             QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT h.almacen FROM HistorialExistencia h WHERE h.evento = 11")),
             QString::number(testenv::AlmacenConteo(QStringLiteral("TIENDA"))));
    QCOMPARE(valor(QStringLiteral("SELECT aplicado FROM inventario WHERE clave = %1").arg(inv)), QStringLiteral("S"));
  }

  // A count is applied once: a second workstation that opened it before it was applied is
  // refused with a message and nothing moves; the sale made after the count stays sold.
  void seAplicaUnaVez()
  {
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("10*T7501"));
    testenv::Captura(*frm, QStringLiteral("4*T7502"));
    auto otra = testenv::AbreConteos();
    testenv::AbreConteo(*otra, QStringLiteral("CONTEO"));
    QCOMPARE(otra->ArticulosManager.Count(), 2);
    vende(a[0], 3);
    DialogTester::clear();
    aplica(*frm);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kTerminado}));
    QCOMPARE(existencia(a[0]), QStringLiteral("7.0000"));
    const QString antes = estado(inv);
    DialogTester::clear();
    aplica(*otra);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, QStringLiteral("Afectar existencias: El inventario ya fue "
                                                                       "aplicado a las existencias en otra estación; "
                                                                       "no se aplica de nuevo.")}));
    QCOMPARE(estado(inv), antes);
    QCOMPARE(existencia(a[0]), QStringLiteral("7.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventdet WHERE inventario = %1").arg(inv)), QStringLiteral("2"));
    QCOMPARE(otra->ArticulosManager.Count(), 0);
    QCOMPARE(otra->Paginas->currentWidget(), otra->tabBusqueda);
  }

  // After a first pass applied A (B differs), a change of A's group is refused with a message:
  // F7 on its line, a new line joining it (a box of A), its removal. The second pass closes
  // the count and the stock, inventdet and the archived lines say the same.
  void grupoAplicadoNoCambia_data()
  {
    QTest::addColumn<QString>("cambio");
    QTest::newRow("F7") << "F7";
    QTest::newRow("línea nueva") << "linea";
    QTest::newRow("eliminar") << "eliminar";
  }
  void grupoAplicadoNoCambia()
  {
    QFETCH(QString, cambio);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("10*T7501"));
    testenv::Captura(*frm, QStringLiteral("5*T7502"));
    aplica(*frm);
    QVERIFY(frm->GrupoDe(a[0])->Stored);
    const QStringList filas = testenv::FilasConteo(inv);
    QCOMPARE(CambiaPrimera(*frm, cambio), QStringList{QStringLiteral("Error: El artículo ya fue aplicado a las existencias en este "
                                                  "inventario; no se puede cambiar.")});
    QCOMPARE(testenv::FilasConteo(inv), filas);
    aplica(*frm);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kTerminado}));
    // Stock, result and archive agree, article by article.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventdet d WHERE d.inventario = %1").arg(inv)),
             QStringLiteral("2"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventdet d JOIN almacen_existencia ae ON "
                                  "(ae.cveArticulo = d.articulo) JOIN almacenes w ON (w.clave = ae.cveAlmacen AND "
                                  "w.nombre = 'TIENDA') WHERE d.inventario = %1 AND d.cantidad <> ae.existencia")
                       .arg(inv)),
             QStringLiteral("0"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM InventarioFullDet WHERE inventario = %1 AND stored <> 1").arg(inv)),
             QStringLiteral("0"));
    QCOMPARE(existencia(a[0]), QStringLiteral("10.0000"));
    QCOMPARE(existencia(a[1]), QStringLiteral("5.0000"));
  }

  // The same when another workstation applied the article: this window, which still shows it
  // unapplied, takes no new quantity, line or removal for it, and the count closes with the
  // stock at what was counted. So when that pass is still running as the change begins: the
  // change waits for it and is refused then (a row of the article rewritten as pending would
  // move its stock a second time at the next apply).
  void grupoAplicadoEnOtraEstacion_data()
  {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<bool>("mientras");   // the pass commits a moment after the change begins
    const QString aplicado = QStringLiteral("Error: El artículo ya fue aplicado a las existencias en este inventario; "
                                            "no se puede cambiar.");
    const QString todos = QStringLiteral("Error: El inventario ya tiene artículos aplicados a las existencias; no se "
                                         "pueden eliminar todos.");
    for (bool mientras : {false, true}) {
      const char* cuando = mientras ? ", mientras aplica" : "";
      QTest::addRow("F7%s", cuando) << "F7" << aplicado << mientras;
      QTest::addRow("línea nueva%s", cuando) << "linea" << aplicado << mientras;
      QTest::addRow("eliminar%s", cuando) << "eliminar" << aplicado << mientras;
      QTest::addRow("eliminar todos%s", cuando) << "todos" << todos << mientras;
    }
  }
  void grupoAplicadoEnOtraEstacion()
  {
    QFETCH(QString, cambio);
    QFETCH(QString, mensaje);
    QFETCH(bool, mientras);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("10*T7501"));
    testenv::Captura(*frm, QStringLiteral("5*T7502"));
    std::promise<void> tomado;
    std::thread aplicando;
    struct Espera {
      std::thread& t;
      ~Espera() { if (t.joinable()) t.join(); }   // also when the change throws
    } espera{aplicando};
    if (mientras) {
      // The other workstation's first pass, on its own connection and thread: the header
      // held, A (10 against 10) applied, committed a moment later.
      aplicando = std::thread([&] {
        auto otra = folder_->connect();
        otra->StartTransaction();
        db::TSql(*otra, QStringLiteral("UPDATE inventario SET aplicado = 'N' WHERE clave = :i")).p(QStringLiteral("i"), inv).Ejecuta();
        db::TSql(*otra, QStringLiteral("UPDATE InventarioBackup SET stored = 1, pass = 0 WHERE inventario = :i AND articulo = :a"))
            .p(QStringLiteral("i"), inv)
            .p(QStringLiteral("a"), a[0])
            .Ejecuta();
        tomado.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        otra->Commit();
      });
      tomado.get_future().wait();
    } else {
      auto otra = testenv::AbreConteos();
      testenv::AbreConteo(*otra, QStringLiteral("CONTEO"));
      aplica(*otra);
    }
    QVERIFY(!frm->GrupoDe(a[0])->Stored);
    const QStringList filas = testenv::FilasConteo(inv);
    const QStringList mensajes = CambiaPrimera(*frm, cambio);
    if (mientras)
      aplicando.join();
    // Asked before the pass ended, the change's own prompt or question comes first.
    QVERIFY2(!mensajes.isEmpty() && mensajes.last() == mensaje && (mientras || mensajes.size() == 1),
             qPrintable(mensajes.join(QStringLiteral(" | "))));
    QCOMPARE(testenv::FilasConteo(inv), filas);
    aplica(*frm);
    aplica(*frm);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kDiferencias, kPregunta, kTerminado}));
    QCOMPARE(valor(QStringLiteral("SELECT aplicado FROM inventario WHERE clave = %1").arg(inv)), QStringLiteral("S"));
    QCOMPARE(existencia(a[0]), QStringLiteral("10.0000"));
    QCOMPARE(existencia(a[1]), QStringLiteral("5.0000"));
  }

  // A stale screen never doubles a line: another workstation removed an earlier line (B moved
  // up a place), this one changes B: B keeps one row, with the new quantity.
  void pantallaViejaNoDuplica()
  {
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("10*T7501"));
    testenv::Captura(*frm, QStringLiteral("3*T7502"));
    auto otra = testenv::AbreConteos();
    testenv::AbreConteo(*otra, QStringLiteral("CONTEO"));
    otra->ArticulosManager.FocusedItem = otra->ArticulosManager.Items(0);
    otra->lstArticulos->setCurrentIndex(otra->ModeloLineas->index(0, Inventario::clCodigo));
    DialogTester::queueAnswer(ui::IDOK);
    otra->btnDeleteClick();
    QCOMPARE(testenv::FilasConteo(inv).size(), 1);
    frm->FijaCantidad(frm->ArticulosManager.Items(1), money::Currency(4));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(CAST(cantidad AS INTEGER)) FROM InventarioBackup "
                                  "WHERE inventario = %1 AND articulo = %2")
                       .arg(inv)
                       .arg(a[1])),
             QStringLiteral("4"));
  }

  // Sales made between counting and applying stay sold: the apply moves the stock by what was
  // counted less the stock it was counted against (10 against 10, 3 sold: 7), also when the
  // count is opened again before it is applied; the history says the same.
  void ventasEntreContarYAplicar_data()
  {
    QTest::addColumn<bool>("reabre");
    QTest::newRow("misma ventana") << false;
    QTest::newRow("conteo abierto de nuevo") << true;
  }
  void ventasEntreContarYAplicar()
  {
    QFETCH(bool, reabre);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("10*T7501"));
    testenv::Captura(*frm, QStringLiteral("6*T7502"));
    vende(a[0], 3);
    vende(a[1], 1);
    if (reabre) {
      dueno.reset();
      dueno = testenv::AbreConteos();
      frm = dueno.get();
      testenv::AbreConteo(*frm, QStringLiteral("CONTEO"));
    }
    DialogTester::clear();
    aplica(*frm);
    aplica(*frm);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kDiferencias, kPregunta, kTerminado}));
    QCOMPARE(existencia(a[0]), QStringLiteral("7.0000"));
    QCOMPARE(existencia(a[1]), QStringLiteral("5.0000"));
    // The count check: counted against the stock at capture.
    QCOMPARE(valor(QStringLiteral("SELECT LIST(CAST(existencia AS INTEGER) || ':' || CAST(cantidad AS INTEGER), ' ') "
                                  "FROM (SELECT * FROM inventdet WHERE inventario = %1 ORDER BY orden)")
                       .arg(inv)),
             QStringLiteral("10:10 4:6"));
    // Each apply's history: after less before is what it moved.
    QCOMPARE(valor(QStringLiteral("SELECT LIST(d.articulo || ':' || CAST(d.existencia AS INTEGER), ' ') FROM "
                                  "(SELECT * FROM HistorialExistenciaDet ORDER BY historial, orden, modulo) d "
                                  "JOIN HistorialExistencia h ON (h.clave = d.historial) "
                                  "WHERE h.evento = 11 AND d.modulo <> 1")),
             QStringLiteral("%1:7 %1:7 %2:3 %2:5").arg(a[0]).arg(a[1]));
  }

  // An article counted on two lines against two stocks (a purchase of 4 came in between), the
  // first line then taken away: the count stands against the stock of the line that stays, in
  // the window that removed it as when the count is opened again, and the shelf ends at the box
  // counted.
  void primeraLineaQuitada_data()
  {
    QTest::addColumn<bool>("reabre");
    QTest::newRow("misma ventana") << false;
    QTest::newRow("conteo abierto de nuevo") << true;
  }
  void primeraLineaQuitada()
  {
    QFETCH(bool, reabre);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("1*T7501"));    // against 10
    vende(a[0], -4);
    testenv::Captura(*frm, QStringLiteral("1*T7501B"));   // 12 pieces, against 14
    QCOMPARE(frm->ArticulosManager.Count(), 2);
    frm->ArticulosManager.FocusedItem = frm->ArticulosManager.Items(0);
    frm->lstArticulos->setCurrentIndex(frm->ModeloLineas->index(0, Inventario::clCodigo));
    DialogTester::queueAnswer(ui::IDOK);
    frm->btnDeleteClick();
    QCOMPARE(frm->ArticulosManager.Count(), 1);
    if (reabre) {
      dueno.reset();
      dueno = testenv::AbreConteos();
      frm = dueno.get();
      testenv::AbreConteo(*frm, QStringLiteral("CONTEO"));
    }
    QCOMPARE(frm->GrupoDe(a[0])->CantidadTotalSys(), money::Currency(14));
    QCOMPARE(frm->ModeloLineas->index(0, Inventario::clDiferencia).data().toString(), QStringLiteral("-2.00"));
    DialogTester::clear();
    aplica(*frm);
    aplica(*frm);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kDiferencias, kPregunta, kTerminado}));
    QCOMPARE(existencia(a[0]), QStringLiteral("12.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT CAST(existencia AS INTEGER) || ':' || CAST(cantidad AS INTEGER) FROM inventdet "
                                  "WHERE inventario = %1")
                       .arg(inv)),
             QStringLiteral("14:12"));
  }

  // A line that comes in at 0 (a code without a quantity, a list load) is counted later, after
  // the till sold 3 of the article: its quantity, typed with F7, stands against the stock when
  // it was typed, so the sale stays sold once and the shelf ends at the 15 counted.
  void contadaDespuesDeVender_data()
  {
    QTest::addColumn<bool>("carga");
    QTest::addColumn<bool>("reabre");
    QTest::newRow("código") << false << false;
    QTest::newRow("código, conteo abierto de nuevo") << false << true;
    QTest::newRow("listado cargado") << true << false;
  }
  void contadaDespuesDeVender()
  {
    QFETCH(bool, carga);
    QFETCH(bool, reabre);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    if (carga)
      frm->CargaCodigos({QStringLiteral("T7501")}, nullptr);
    else
      testenv::Captura(*frm, QStringLiteral("T7501"));
    QCOMPARE(frm->ArticulosManager.Count(), 1);
    vende(a[0], 3);
    CambiaPrimera(*frm, QStringLiteral("F7"));
    QCOMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, money::Currency(15));
    if (reabre) {
      dueno.reset();
      dueno = testenv::AbreConteos();
      frm = dueno.get();
      testenv::AbreConteo(*frm, QStringLiteral("CONTEO"));
    }
    QCOMPARE(frm->ModeloLineas->index(0, Inventario::clDiferencia).data().toString(), QStringLiteral("8.00"));
    DialogTester::clear();
    aplica(*frm);
    aplica(*frm);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kDiferencias, kPregunta, kTerminado}));
    QCOMPARE(existencia(a[0]), QStringLiteral("15.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT CAST(existencia AS INTEGER) || ':' || CAST(cantidad AS INTEGER) FROM inventdet "
                                  "WHERE inventario = %1")
                       .arg(inv)),
             QStringLiteral("7:15"));
  }

  // Another workstation changed the count's pending lines after this window read them (added
  // one, removed one, typed a new quantity): the apply writes nothing, shows the lines as they
  // are stored now, and applying again brings every article to what is stored as counted.
  void lineasDeOtraEstacion_data()
  {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QString>("finalB");   // B's stock once the count is closed
    QTest::newRow("agregada") << "agregada" << "5.0000";
    QTest::newRow("quitada") << "quitada" << "4.0000";
    QTest::newRow("cantidad") << "cantidad" << "6.0000";
    // B sold 2 (4 -> 2), then counted again at the other workstation: the same 5 as before,
    // now against the stock after the sale. The shelf holds 5.
    QTest::newRow("recontada tras vender") << "recontada" << "5.0000";
  }
  void lineasDeOtraEstacion()
  {
    QFETCH(QString, cambio);
    QFETCH(QString, finalB);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("10*T7501"));
    if (cambio != QLatin1String("agregada"))
      testenv::Captura(*frm, QStringLiteral("5*T7502"));
    auto otra = testenv::AbreConteos();
    testenv::AbreConteo(*otra, QStringLiteral("CONTEO"));
    if (cambio == QLatin1String("agregada")) {
      testenv::Captura(*frm, QStringLiteral("5*T7502"));
    } else if (cambio == QLatin1String("quitada")) {
      frm->ArticulosManager.FocusedItem = frm->ArticulosManager.Items(1);
      frm->lstArticulos->setCurrentIndex(frm->ModeloLineas->index(1, Inventario::clCodigo));
      DialogTester::queueAnswer(ui::IDOK);
      frm->btnDeleteClick();
    } else if (cambio == QLatin1String("recontada")) {
      vende(a[1], 2);
      frm->FijaCantidad(frm->ArticulosManager.Items(1), money::Currency(5));
    } else {
      frm->FijaCantidad(frm->ArticulosManager.Items(1), money::Currency(6));
    }
    const QString antes = estado(inv);
    DialogTester::clear();
    aplica(*otra);
    const QStringList mensajes = testenv::textos();
    QCOMPARE(mensajes.size(), 2);
    QVERIFY2(mensajes.at(1).startsWith(QStringLiteral("Afectar existencias: Otra estación agregó, quitó o cambió")),
             qPrintable(mensajes.at(1)));
    QCOMPARE(estado(inv), antes);
    QCOMPARE(otra->ArticulosManager.Count(), cambio == QLatin1String("quitada") ? 1 : 2);
    DialogTester::clear();
    aplica(*otra);
    if (cambio != QLatin1String("quitada"))
      aplica(*otra);
    QCOMPARE(testenv::textos().last(), kTerminado);
    QCOMPARE(valor(QStringLiteral("SELECT aplicado FROM inventario WHERE clave = %1").arg(inv)), QStringLiteral("S"));
    QCOMPARE(existencia(a[0]), QStringLiteral("10.0000"));
    QCOMPARE(existencia(a[1]), finalB);
  }

  // "Guardar" on a screen older than the stored lines (another workstation typed a new
  // quantity of B, took B away, or added C, after this window read them) leaves what that
  // workstation stored: B's newer quantity is not written back over, B is not put back. The
  // window says which article another workstation changed and shows the lines as they are
  // stored, so applying from it brings every article to what is stored as counted.
  void guardarNoPisaOtraEstacion_data()
  {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QString>("articulo");   // named in the message
    QTest::addColumn<QString>("finalB");     // B's stock once the count is closed
    QTest::newRow("cantidad") << "cantidad" << "ARTICULO B" << "6.0000";
    QTest::newRow("quitada") << "quitada" << "ARTICULO B" << "4.0000";
    QTest::newRow("agregada") << "agregada" << "ARTICULO C" << "5.0000";
  }
  void guardarNoPisaOtraEstacion()
  {
    QFETCH(QString, cambio);
    QFETCH(QString, articulo);
    QFETCH(QString, finalB);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("10*T7501"));
    testenv::Captura(*frm, QStringLiteral("5*T7502"));
    auto otra = testenv::AbreConteos();
    testenv::AbreConteo(*otra, QStringLiteral("CONTEO"));
    if (cambio == QLatin1String("cantidad")) {
      otra->FijaCantidad(otra->ArticulosManager.Items(1), money::Currency(6));
    } else if (cambio == QLatin1String("quitada")) {
      otra->ArticulosManager.FocusedItem = otra->ArticulosManager.Items(1);
      otra->lstArticulos->setCurrentIndex(otra->ModeloLineas->index(1, Inventario::clCodigo));
      DialogTester::queueAnswer(ui::IDOK);
      otra->btnDeleteClick();
    } else {
      testenv::Captura(*otra, QStringLiteral("9*T7503"));
    }
    const QStringList filas = testenv::FilasConteo(inv);
    DialogTester::clear();
    frm->btnSaveClick();
    QCOMPARE(testenv::FilasConteo(inv), filas);
    QCOMPARE(testenv::LineasConteo(*frm), testenv::LineasConteo(*otra));
    const QStringList mensajes = testenv::textos();
    QVERIFY2(mensajes.size() == 1 && mensajes.at(0).contains(articulo), qPrintable(mensajes.join(QStringLiteral(" | "))));
    DialogTester::clear();
    aplica(*frm);
    if (cambio != QLatin1String("quitada"))
      aplica(*frm);
    QCOMPARE(testenv::textos(), cambio == QLatin1String("quitada")
                                    ? (QStringList{kPregunta, kTerminado})
                                    : (QStringList{kPregunta, kDiferencias, kPregunta, kTerminado}));
    QCOMPARE(existencia(a[0]), QStringLiteral("10.0000"));
    QCOMPARE(existencia(a[1]), finalB);
    QCOMPARE(existencia(a[2]), cambio == QLatin1String("agregada") ? QStringLiteral("9.0000") : QStringLiteral("7.0000"));
  }

  // The boxes counted keep the pieces they held when they were counted: the article's box
  // went from 12 to 10 pieces after 2 boxes were counted; the count opened again (and saved)
  // still holds 24 pieces. A box counted after the change holds 10, also on a screen that read
  // the count before it: 3 boxes typed there are 30 pieces, and applying sets the stock to 30.
  void cajaCambiadaDespuesDeContar()
  {
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("2*T7501B"));
    const QStringList filas = testenv::FilasConteo(inv);
    auto vieja = testenv::AbreConteos();
    testenv::AbreConteo(*vieja, QStringLiteral("CONTEO"));
    db::TSql(conn(), QStringLiteral("UPDATE equivalencias SET cantidad_base = 10 WHERE articulo = :a"))
        .p(QStringLiteral("a"), a[0])
        .Ejecuta();
    dueno.reset();
    dueno = testenv::AbreConteos();
    frm = dueno.get();
    testenv::AbreConteo(*frm, QStringLiteral("CONTEO"));
    QCOMPARE(frm->ArticulosManager.Count(), 1);
    QCOMPARE(frm->ArticulosManager.Items(0)->ExistenciaRealBase, money::Currency(24));
    QCOMPARE(frm->GrupoDe(a[0])->CantidadTotal(), money::Currency(24));
    frm->btnSaveClick();
    QCOMPARE(testenv::FilasConteo(inv), filas);

    vieja->FijaCantidad(vieja->ArticulosManager.Items(0), money::Currency(3));
    QCOMPARE(vieja->GrupoDe(a[0])->CantidadTotal(), money::Currency(30));
    QCOMPARE(valor(QStringLiteral("SELECT CAST(CantidadTotal AS INTEGER) FROM InventarioBackup WHERE inventario = %1")
                       .arg(inv)),
             QStringLiteral("30"));
    DialogTester::clear();
    aplica(*vieja);
    aplica(*vieja);
    QCOMPARE(testenv::textos(), (QStringList{kPregunta, kDiferencias, kPregunta, kTerminado}));
    QCOMPARE(existencia(a[0]), QStringLiteral("30.0000"));
  }

  // A count another workstation applied (closed) takes no more lines, quantities or removals
  // from a window that still shows it: the window says so and goes back to the list, and the
  // closed count keeps no pending row. So when that apply is still running as the change begins:
  // the change waits for it (a row stored meanwhile would stay pending in the closed count; a
  // row removed meanwhile would leave the count applied with a line the user took away).
  void conteoCerradoEnOtraEstacion_data()
  {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("eliminado");   // deleted rather than applied
    QTest::addColumn<bool>("mientras");    // the apply commits a moment after the change begins
    QTest::newRow("código") << "codigo" << false << false;
    QTest::newRow("cantidad") << "cantidad" << false << false;
    QTest::newRow("guardar") << "guardar" << false << false;
    QTest::newRow("código, eliminado") << "codigo" << true << false;
    QTest::newRow("abrir") << "abrir" << false << false;
    QTest::newRow("abrir, eliminado") << "abrir" << true << false;
    QTest::newRow("código, mientras aplica") << "codigo" << false << true;
    QTest::newRow("cantidad, mientras aplica") << "cantidad" << false << true;
    QTest::newRow("eliminar") << "eliminar" << false << false;
    QTest::newRow("eliminar todos") << "todos" << false << false;
    QTest::newRow("eliminar, eliminado") << "eliminar" << true << false;
    QTest::newRow("eliminar, mientras aplica") << "eliminar" << false << true;
    QTest::newRow("eliminar todos, mientras aplica") << "todos" << false << true;
    QTest::newRow("guardar, mientras aplica") << "guardar" << false << true;
  }
  void conteoCerradoEnOtraEstacion()
  {
    QFETCH(QString, cambio);
    QFETCH(bool, eliminado);
    QFETCH(bool, mientras);
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    const int inv = prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("10*T7501"));
    std::promise<void> tomado;
    std::thread aplicando;
    struct Espera {
      std::thread& t;
      ~Espera() { if (t.joinable()) t.join(); }   // also when the change throws
    } espera{aplicando};
    if (mientras) {
      // The other apply, on its own connection and thread: the header held and closed, the
      // lines taken away, committed a moment later.
      aplicando = std::thread([&] {
        auto otra = folder_->connect();
        otra->StartTransaction();
        db::TSql(*otra, QStringLiteral("UPDATE inventario SET aplicado = 'S' WHERE clave = :i"))
            .p(QStringLiteral("i"), inv)
            .Ejecuta();
        db::TSql(*otra, QStringLiteral("DELETE FROM InventarioBackup WHERE inventario = :i"))
            .p(QStringLiteral("i"), inv)
            .Ejecuta();
        tomado.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        otra->Commit();
      });
      tomado.get_future().wait();
    } else if (eliminado) {
      db::TSql(conn(), QStringLiteral("DELETE FROM InventarioBackup WHERE inventario = :i")).p(QStringLiteral("i"), inv).Ejecuta();
      db::TSql(conn(), QStringLiteral("DELETE FROM inventario WHERE clave = :i")).p(QStringLiteral("i"), inv).Ejecuta();
    } else {
      auto otra = testenv::AbreConteos();
      testenv::AbreConteo(*otra, QStringLiteral("CONTEO"));
      aplica(*otra);
      QCOMPARE(valor(QStringLiteral("SELECT aplicado FROM inventario WHERE clave = %1").arg(inv)), QStringLiteral("S"));
    }
    DialogTester::clear();
    // A removal asked while the apply is still running is confirmed, then waits for it.
    QStringList esperados;
    const bool quita = cambio == QLatin1String("eliminar") || cambio == QLatin1String("todos");
    if (quita && mientras) {
      DialogTester::queueAnswer(ui::IDOK);
      esperados << (cambio == QLatin1String("todos") ? QStringLiteral("Eliminar: ¿Desea eliminar todos los articulos de la lista?")
                                                     : QStringLiteral("Eliminar: ¿Desea eliminar el artículo seleccionado?"));
    }
    if (cambio == QLatin1String("codigo")) {
      testenv::Captura(*frm, QStringLiteral("5*T7502"));
    } else if (cambio == QLatin1String("cantidad")) {
      frm->FijaCantidad(frm->ArticulosManager.Items(0), money::Currency(12));
    } else if (cambio == QLatin1String("eliminar")) {
      frm->lstArticulos->setCurrentIndex(frm->ModeloLineas->index(0, Inventario::clCodigo));
      frm->btnDeleteClick();
    } else if (cambio == QLatin1String("todos")) {
      frm->btnDeleteAllClick();
    } else if (cambio == QLatin1String("abrir")) {
      // Opened again from the list this window read before: the count still shows as open.
      testenv::clic(frm->btnInventarios);
      QCOMPARE(frm->lstInventarios->currentIndex().siblingAtColumn(3).data().toString(), QStringLiteral("CONTEO"));
      frm->btnSeleccionarClick();
      QCOMPARE(frm->Paginas->currentWidget(), frm->tabBusqueda);
    } else {
      frm->btnSaveClick();
    }
    esperados << (eliminado ? QStringLiteral("Error: El inventario ya no existe: otra estación lo eliminó.")
                            : QStringLiteral("Error: El inventario ya fue aplicado a las existencias en otra "
                                             "estación; no se le agregan ni cambian artículos."));
    QCOMPARE(testenv::textos(), esperados);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM InventarioBackup WHERE inventario = %1").arg(inv)),
             QStringLiteral("0"));
    QCOMPARE(frm->ClaveAbierta, 0);
    QCOMPARE(frm->ArticulosManager.Count(), 0);
    QCOMPARE(existencia(a[0]), QStringLiteral("10.0000"));
  }

  // The apply moves the stock under the row's lock: a register selling A while the apply runs
  // waits for it (here it gives up after its lock time-out) or, when it got in first, its sale
  // stays; the history's before and after are the stock around the apply.
  void aplicaBajoBloqueo()
  {
    std::unique_ptr<TfrmInventario> dueno;
    TfrmInventario* frm = nullptr;
    int a[3];
    prepara(frm, dueno, a);
    testenv::Captura(*frm, QStringLiteral("12*T7501"));
    aplica(*frm);
    auto otra = folder_->connect();
    otra->LockTimeout = 1;
    bool vendio = false, intentado = false;
    frm->DespuesDePasoAplica = [&](int n) {
      if (n != 2 || intentado)
        return;
      intentado = true;
      try {
        db::TTransaccion tr(*otra);
        db::TSql(*otra, QStringLiteral("UPDATE almacen_existencia SET existencia = existencia - 5 WHERE cveArticulo = :a"))
            .p(QStringLiteral("a"), a[0])
            .Ejecuta();
        tr.Commit();
        vendio = true;
      } catch (const std::exception&) {
      }
    };
    aplica(*frm);
    frm->DespuesDePasoAplica = nullptr;
    QVERIFY(intentado);
    QCOMPARE(existencia(a[0]), vendio ? QStringLiteral("7.0000") : QStringLiteral("12.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(CAST(d.existencia AS INTEGER), ' ') FROM (SELECT * FROM "
                                  "HistorialExistenciaDet ORDER BY modulo) d WHERE d.articulo = %1 AND d.modulo <> 1")
                       .arg(a[0])),
             vendio ? QStringLiteral("5 7") : QStringLiteral("10 12"));
  }

  // "Valor Total del Inventario" with the warehouse picker cancelled previews nothing.
  void valorTotalCancelado()
  {
    auto frm = testenv::AbreConteos();
    DialogTester::clear();
    DialogTester::queueModalResult(QDialog::Rejected);
    frm->mnuValorTotalCodigoClick();
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::records().at(0).kind, ui::DialogKind::Modal);
  }
};

TOLVAR_TEST_MAIN(tst_InventarioAplica)
#include "tst_InventarioAplica.moc"
