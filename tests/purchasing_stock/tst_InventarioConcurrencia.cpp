// "Afectar existencias" while a register sells the same articles, on one Firebird server: the
// test starts a private server (tests/support), puts the demo shop's database there and points
// the program folder's config.ini at it, as a shop's back-office machine does. A register (this
// executable, "--vende ...") sells three demo articles ticket after ticket on its own
// connection while the count window applies an open count of those three articles among 2 000
// others. Afterwards: no sale failed and every sale the register reports is stored with its
// stock history, the apply finished ("Proceso terminado", aplicado 'S'), and the stock of
// each sold article is its counted total less everything the register sold since the count
// was captured: the sales made before the apply stay sold, and so do the ones after it (told
// by their history: their stock after the sale is counted from the counted total, far above
// the starting stock).
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"
#include "support/VariasCajas.h"

#include "catalogue/Cfdi.Classes.h"
#include "catalogue/Existencias.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/Inventario.h"
#include "sales/ConfigVentas.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>
#include <QtTest>

#include <map>

using money::Currency;

namespace {

const char* kClave = "conteo-ventas";
constexpr int kOtros = 2000;          // articles counted besides the sold ones
constexpr int kContado = 100000;      // counted total of each sold article
constexpr int kMsVenta = 120000;      // the register sells at most this long (it is told to stop)
const QStringList& kArticulos = testenv::ArticulosCajas();

Currency cantidadDe(int venta, int linea) { return Currency(1 + (venta + linea) % 3); }

int entero(db::TZConnection& conn, const QString& sql) { return db::TSql(conn, sql).Escalar().toInt(); }

// The register: tickets of the three articles until the time is up or WORK/alto appears; what
// it stored goes to WORK/caja: "articulo KEY QTY" lines, "ventas N", "fallas N", "error TEXT".
int Vende(int puerto, const QString& base, const QString& clave, const QString& trabajo, int ms) {
  QString salida;
  QTextStream out(&salida);
  try {
    db::TZConnection conn;
    testenv::AsignaServidorFirebird(conn, puerto, base, clave);
    conn.Connect();
    ConfigVentas::TConfigVentas config;
    config.PromocionChoice = 0;
    Cfdi::Classes::TclsFactura factura;
    factura.SetIsPagoCredito(false);
    const int tienda = testenv::AlmacenTienda(conn);
    QStringList codigos;
    std::vector<int> claves;
    testenv::CodigosYClaves(conn, kArticulos, codigos, claves);
    testenv::EscribeArchivo(trabajo + QStringLiteral("/listo"), QStringLiteral("1"));
    testenv::EsperaArchivo(trabajo + QStringLiteral("/empieza"), 60000);
    std::map<int, Currency> vendido;
    int ventas = 0, fallas = 0;
    QString primerError;
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; reloj.elapsed() < ms && !QFile::exists(trabajo + QStringLiteral("/alto")); ++i) {
      testenv::VentaContado venta(conn, QStringLiteral("TICKET"), codigos, [i](int j) { return cantidadDe(i, j); }, 1,
                                  tienda);
      try {
        VentaGuardado::GuardaDatos(conn, venta.Venta, venta.Pagos, factura, config, venta.Parametros);
        ++ventas;
        for (int j = 0; j < int(claves.size()); ++j) vendido[claves[size_t(j)]] += cantidadDe(i, j);
      } catch (const std::exception& e) {
        if (conn.InTransaction()) conn.Rollback();
        if (fallas++ == 0) primerError = QString::fromUtf8(e.what());
      }
    }
    for (const auto& [articulo, cantidad] : vendido) out << "articulo " << articulo << ' ' << cantidad.toString() << '\n';
    out << "ventas " << ventas << '\n' << "fallas " << fallas << '\n';
    if (!primerError.isEmpty()) out << "error " << primerError.simplified() << '\n';
    conn.Disconnect();
  } catch (const std::exception& e) {
    out << "error " << QString::fromUtf8(e.what()).simplified() << '\n' << "fallas 1\n";
  }
  out.flush();
  testenv::EscribeArchivo(trabajo + QStringLiteral("/caja"), salida);
  return 0;
}

} // namespace

class tst_InventarioConcurrencia : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void aplicaMientrasSeVende() {
    const QString clave = QString::fromLatin1(kClave);
    testenv::ServidorFirebird servidor(clave);
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    const QString base = servidor.Base();
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));
    QVERIFY(servidor.PonBase(carpeta.ventas()));
    QVERIFY(QFile::remove(carpeta.ventas()));
    servidor.EscribeConexion(carpeta.file(QStringLiteral("config.ini")), base);
    QVERIFY2(dm::ConectaBaseDatos(), qPrintable(servidor.Diagnostico()));
    rezConsts::iUsuarioActual = 1;
    rezConsts::TipoUsuarioActual = rezConsts::tuAdmin;
    db::TZConnection& conn = dm::dmDatos->sqlBase;

    // The count: the three articles counted at kContado, between 2 000 others counted one
    // above their stock, so every group differs and the second apply takes them all at once.
    const int tienda = testenv::AlmacenTienda(conn);
    const int pieza = entero(conn, QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = 'PIEZA'"));
    const int ventaInicial = entero(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM ventas"));
    conn.ExecuteDirect(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE a INTEGER; BEGIN "
        "  WHILE (i < %1) DO BEGIN "
        "    INSERT INTO articulos (desc_corta, desc_larga, precio1, ult_costo, costoprom, existencia, tipo, estatus, "
        "      unidade, cantidad_cnt) VALUES ('OTRO ' || :i, 'OTRO ' || :i, 15, 5, 5, 0, 3, 'A', %2, 'S') RETURNING clave INTO :a; "
        "    INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, '886' || LPAD(:i, 6, '0'), 'P'); "
        "    INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia) VALUES (%3, :a, 1, 20); "
        "    i = i + 1; "
        "  END "
        "END").arg(kOtros).arg(pieza).arg(tienda));
    db::TSql ins(conn, QStringLiteral("INSERT INTO inventario (fecha, aplicado, almacen, descrip) "
                                      "VALUES (CURRENT_DATE, 'N', :a, 'CONTEO CON VENTAS') RETURNING clave"));
    ins.p(QStringLiteral("a"), tienda).Ejecuta();
    const int conteo = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
    db::TSql(conn, QStringLiteral("INSERT INTO InventarioBackup (inventario, existencia, articulo, cantidad, cantJuego, "
                                  "juego, updok, orden, pass, stored, unidad, CantidadTotal) "
                                  "SELECT :inv, ae.existencia, a.clave, ae.existencia + 1, 0, 'N', '0', "
                                  "CASE WHEN MOD(a.clave, 2) = 0 THEN a.clave ELSE a.clave + 100000 END, 0, 0, a.unidade, "
                                  "ae.existencia + 1 FROM articulos a JOIN almacen_existencia ae ON (ae.cveArticulo = a.clave "
                                  "AND ae.cveAlmacen = :alm) WHERE a.desc_larga STARTING WITH 'OTRO '"))
        .p(QStringLiteral("inv"), conteo)
        .p(QStringLiteral("alm"), tienda)
        .Ejecuta();
    std::map<int, Currency> inicial;
    for (const QString& a : kArticulos) {
      const int art = testenv::ClaveDe(conn, a);
      QVERIFY2(art > 0, qPrintable(a));
      inicial[art] = Existencias::Existencia(conn, tienda, art);
      QVERIFY(inicial[art] < Currency(kContado / 2));
      db::TSql(conn, QStringLiteral("INSERT INTO InventarioBackup (inventario, existencia, articulo, cantidad, cantJuego, "
                                    "juego, updok, orden, pass, stored, unidad, CantidadTotal) "
                                    "SELECT :inv, existencia, :art, :c, 0, 'N', '0', 50000 + :art, 0, 0, :u, :c "
                                    "FROM almacen_existencia WHERE cveArticulo = :art AND cveAlmacen = :alm"))
          .p(QStringLiteral("inv"), conteo)
          .p(QStringLiteral("art"), art)
          .p(QStringLiteral("u"), entero(conn, QStringLiteral("SELECT unidade FROM articulos WHERE clave = %1").arg(art)))
          .p(QStringLiteral("c"), kContado)
          .p(QStringLiteral("alm"), tienda)
          .Ejecuta();
    }
    // Positions 0, 1, ... in that order.
    conn.ExecuteDirect(QStringLiteral("EXECUTE BLOCK AS DECLARE o INTEGER; DECLARE n INTEGER = 0; BEGIN "
                                      "  FOR SELECT orden FROM InventarioBackup WHERE inventario = %1 ORDER BY orden INTO :o DO BEGIN "
                                      "    UPDATE InventarioBackup SET orden = :n WHERE inventario = %1 AND orden = :o; "
                                      "    n = n + 1; "
                                      "  END "
                                      "END").arg(conteo));

    auto frm = std::make_unique<Inventario::TfrmInventario>(nullptr);
    frm->resize(1366, 700);
    frm->show();
    for (int i = 0; i < frm->InventariosManager.Count(); ++i)
      if (frm->InventariosManager.Items(i)->Clave == conteo)
        frm->lstInventarios->setCurrentIndex(frm->lstInventarios->model()->index(i, 3));
    frm->btnSeleccionarClick();
    QCOMPARE(frm->ArticulosManager.Count(), kOtros + int(kArticulos.size()));
    // The first apply: every group differs, nothing is applied.
    ui::DialogTester::clear();
    ui::DialogTester::queueAnswer(ui::IDOK);
    frm->mnuAfectarClick();
    QCOMPARE(frm->ArticulosManager.Count(), kOtros + int(kArticulos.size()));

    QTemporaryDir trabajo;
    testenv::Cajas cajas;
    QProcess* caja = cajas.Inicia({QStringLiteral("--vende"), QString::number(servidor.Puerto()), base, clave, trabajo.path(),
                                   QString::number(kMsVenta)});
    QVERIFY(caja);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(trabajo.filePath(QStringLiteral("listo"))) ||
                                 QFile::exists(trabajo.filePath(QStringLiteral("caja"))),
                             30000);
    testenv::EscribeArchivo(trabajo.filePath(QStringLiteral("empieza")), QStringLiteral("1"));
    // Some sales before the apply, then the apply of every group while the register sells.
    QTRY_VERIFY_WITH_TIMEOUT(entero(conn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > %1").arg(ventaInicial)) >= 3,
                             20000);
    ui::DialogTester::clear();
    ui::DialogTester::queueAnswer(ui::IDOK);
    QElapsedTimer reloj;
    reloj.start();
    frm->mnuAfectarClick();
    const qint64 msAplica = reloj.elapsed();
    QCOMPARE(frm->ArticulosManager.Count(), 0);
    QVERIFY(ui::DialogTester::records().size() >= 1);
    QCOMPARE(ui::DialogTester::records().last().text, QStringLiteral("Proceso terminado"));
    // A few sales after it.
    const int ventasAlAplicar = entero(conn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > %1").arg(ventaInicial));
    QTRY_VERIFY2_WITH_TIMEOUT(entero(conn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > %1").arg(ventaInicial)) >=
                                  ventasAlAplicar + 3,
                              qPrintable(QStringLiteral("no sales after the apply of %1 ms; register %2")
                                             .arg(msAplica)
                                             .arg(caja->state() == QProcess::Running ? QStringLiteral("running")
                                                                                        : QStringLiteral("ended"))),
                              20000);
    testenv::EscribeArchivo(trabajo.filePath(QStringLiteral("alto")), QStringLiteral("1"));
    QVERIFY(caja->waitForFinished(kMsVenta + 30000));
    QCOMPARE(caja->exitCode(), 0);

    // What the register stored: no failure, every sale there.
    QFile f(trabajo.filePath(QStringLiteral("caja")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    std::map<int, Currency> vendido;
    int ventas = -1, fallas = -1;
    QString errorCaja;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
      const QStringList c = l.split(QLatin1Char(' '));
      if (c.at(0) == QLatin1String("articulo") && c.size() == 3) vendido[c.at(1).toInt()] = *Currency::parse(c.at(2));
      if (c.at(0) == QLatin1String("ventas")) ventas = c.value(1).toInt();
      if (c.at(0) == QLatin1String("fallas")) fallas = c.value(1).toInt();
      if (c.at(0) == QLatin1String("error")) errorCaja = l;
    }
    QVERIFY2(fallas == 0, qPrintable(errorCaja + QLatin1Char('\n') + servidor.Diagnostico()));
    QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > %1").arg(ventaInicial)), ventas);
    QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM inventario WHERE aplicado = 'S' AND clave = %1").arg(conteo)), 1);
    // One stock-history entry of the apply, whole: before, counted and after rows per article.
    QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE evento = %1")
                              .arg(int(rezConsts::eInventario))),
             1);
    for (int fase = 0; fase < 3; ++fase)
      QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM HistorialExistenciaDet d JOIN HistorialExistencia h ON "
                                           "(h.clave = d.historial) WHERE h.evento = %1 AND d.modulo = %2")
                                .arg(int(rezConsts::eInventario))
                                .arg(fase)),
               kOtros + int(kArticulos.size()));
    for (const auto& [art, ini] : inicial)
      QCOMPARE(db::TSql(conn, QStringLiteral("SELECT d.existencia FROM HistorialExistenciaDet d JOIN HistorialExistencia h "
                                             "ON (h.clave = d.historial) WHERE h.evento = %1 AND d.modulo = 1 AND "
                                             "d.articulo = %2")
                                  .arg(int(rezConsts::eInventario))
                                  .arg(art))
                   .Escalar()
                   .value<Currency>()
                   .toString(),
               Currency(kContado).toString());

    // Per sold article: the sales' history (the count's entry names the count), the ones after
    // the apply, the stock.
    struct Fases {
      Currency antes, movido, despues;
    };
    std::map<std::pair<int, int>, Fases> historial;   // (header, article)
    db::TSql h(conn, QStringLiteral("SELECT h.clave, d.articulo, d.modulo, d.existencia, d.cantidadequi "
                                    "FROM historialexistencia h JOIN historialexistenciadet d ON d.historial = h.clave "
                                    "WHERE h.cvemovto > :m AND h.evento <> :conteo"));
    h.p(QStringLiteral("conteo"), int(rezConsts::eInventario));
    for (db::TZQuery& q = h.p(QStringLiteral("m"), ventaInicial).Abre(); !q.Eof(); q.Next()) {
      Fases& fa = historial[{q.Fields(0).AsInteger(), q.Fields(1).AsInteger()}];
      const Currency e = q.Fields(3).AsCurrency();
      switch (q.Fields(2).AsInteger()) {
      case rezConsts::seBeforeChange: fa.antes = e; break;
      case rezConsts::seOnChange: fa.movido = e * q.Fields(4).AsCurrency(); break;
      case rezConsts::seAfterChange: fa.despues = e; break;
      }
    }
    int despues = 0;
    for (const auto& [art, ini] : inicial) {
      Currency total;
      for (const auto& [llave, fa] : historial) {
        if (llave.second != art) continue;
        QVERIFY2(fa.antes - fa.movido == fa.despues,
                 qPrintable(QStringLiteral("sale history %1 of article %2 does not add up").arg(llave.first).arg(art)));
        total += fa.movido;
        if (fa.despues > Currency(kContado / 2))
          ++despues;
      }
      QCOMPARE(total.toString(), vendido[art].toString());
      QCOMPARE(Existencias::Existencia(conn, tienda, art).toString(), (Currency(kContado) - vendido[art]).toString());
    }
    QVERIFY(despues > 0);
    qInfo("apply of %d groups in %lld ms beside %d sales (%d article sales after it)", kOtros + int(kArticulos.size()),
          qlonglong(msAplica), ventas, despues);
    frm.reset();
    delete dm::dmDatos;
  }
};

int main(int argc, char** argv) {
  if (argc >= 7 && qstrcmp(argv[1], "--vende") == 0) {
    QCoreApplication app(argc, argv);
    return Vende(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                 QString::fromLocal8Bit(argv[5]), QByteArray(argv[6]).toInt());
  }
  QApplication app(argc, argv);
  testenv::initTestProcess();
  tst_InventarioConcurrencia tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_InventarioConcurrencia.moc"
