// Several registers saving sales at once on one Firebird server: the test starts a private
// server on a free loopback port (its own root folder, configuration and SYSDBA password), puts
// a copy of the demo shop's database there, and runs ten processes, each one a caja saving
// tickets, notes numbered over every caja and orders numbered per caja for a few seconds.
// The registers save with the program's own settings (lock time-out, retries). Afterwards no
// save failed, no numbering holds a number twice (nor a gap), the stock is the starting stock
// less what the registers say they sold, every sale has all its rows, the stock history adds
// up (every sale's before less what it moved is its after, and each article's sales chain from
// the starting stock to the final one), and the sales per second of the whole shop and the
// longest save are printed. A failure says why: the register's first error with its time,
// and the server's port, state and log.
//
// The same executable is the register: started with "--caja N PORT DATABASE PASSWORD FOLDER MS"
// it connects to the server, writes FOLDER/listo.N, waits for FOLDER/empieza, saves sales for
// MS milliseconds and writes what it saved to FOLDER/caja.N.
#include "support/HistorialVentas.h"
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"
#include "support/VariasCajas.h"

#include "catalogue/sat/Cfdi.Classes.h"
#include "catalogue/Existencias.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "sales/ConfigVentas.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using money::Currency;

namespace {

constexpr int kCajas = 10;
constexpr int kMsPorCaja = 4000;
const char* kClave = "cajas-prueba";

// Articles of every sale, one line each; the quantity of line j in sale i is 1 + (i + j) % 3.
const QStringList& kArticulos = testenv::ArticulosCajas();
// Tickets (their own generator), notes (one numbering for every caja) and orders (one per caja).
const QStringList kTipos = {QStringLiteral("TICKET"), QStringLiteral("NOTA"), QStringLiteral("PEDIDO")};

Currency cantidadDe(int venta, int linea) { return Currency(1 + (venta + linea) % 3); }

void configura(ConfigVentas::TConfigVentas& config) { config.PromocionChoice = 0; }

void conectaServidor(db::TZConnection& conn, int puerto, const QString& base, const QString& clave) {
  testenv::AsignaServidorFirebird(conn, puerto, base, clave);
  conn.Connect();
}

// One register: sales of the three types in turn until the time is up.
int EjecutaCaja(int caja, int puerto, const QString& base, const QString& clave, const QString& carpeta, int ms) {
  QString salida;
  QTextStream out(&salida);
  try {
    db::TZConnection conn;
    conectaServidor(conn, puerto, base, clave);
    ConfigVentas::TConfigVentas config;
    configura(config);
    Cfdi::Classes::TclsFactura factura;
    factura.SetIsPagoCredito(false);
    const int tienda = testenv::AlmacenTienda(conn);
    QStringList codigos;
    std::vector<int> claves;
    testenv::CodigosYClaves(conn, kArticulos, codigos, claves);
    testenv::EscribeArchivo(carpeta + QStringLiteral("/listo.%1").arg(caja), QStringLiteral("1"));
    testenv::EsperaArchivo(carpeta + QStringLiteral("/empieza"), 60000);

    std::map<QString, int> porTipo;
    std::map<int, Currency> vendido;
    int fallas = 0;
    qint64 msGuardando = 0;
    qint64 maximo = 0;  // the longest save, ms
    int intentos = 0;  // runs of the save, a run again after a conflict included
    QString primerError;
    QElapsedTimer reloj;
    reloj.start();
    int i = 0;
    for (; reloj.elapsed() < ms; ++i) {
      testenv::VentaContado venta(conn, kTipos[i % kTipos.size()], codigos, [i](int j) { return cantidadDe(i, j); }, caja,
                                  tienda);
      venta.Parametros.DespuesDePaso = [&intentos](int paso) {
        if (paso == 0) ++intentos;
      };
      try {
        QElapsedTimer guardado;
        guardado.start();
        VentaGuardado::GuardaDatos(conn, venta.Venta, venta.Pagos, factura, config, venta.Parametros);
        msGuardando += guardado.elapsed();
        maximo = std::max(maximo, guardado.elapsed());
        ++porTipo[venta.Venta.Comprobante];
        for (int j = 0; j < int(claves.size()); ++j) vendido[claves[size_t(j)]] += cantidadDe(i, j);
      } catch (const std::exception& e) {
        if (conn.InTransaction()) conn.Rollback();
        if (fallas++ == 0) primerError = QStringLiteral("at %1 ms: %2").arg(reloj.elapsed()).arg(QString::fromUtf8(e.what()));
      }
    }
    const qint64 transcurrido = reloj.elapsed();
    for (const auto& [tipo, n] : porTipo) out << "tipo " << tipo << ' ' << n << '\n';
    for (const auto& [articulo, cantidad] : vendido) out << "articulo " << articulo << ' ' << cantidad.toString() << '\n';
    out << "fallas " << fallas << '\n' << "intentos " << intentos << '\n' << "ms " << transcurrido << '\n'
        << "guardando " << msGuardando << '\n' << "maximo " << maximo << '\n';
    if (!primerError.isEmpty()) out << "error " << primerError.simplified() << '\n';
    conn.Disconnect();
  } catch (const std::exception& e) {
    out << "error " << QString::fromUtf8(e.what()).simplified() << '\n' << "fallas 1\n";
  }
  out.flush();
  testenv::EscribeArchivo(carpeta + QStringLiteral("/caja.%1").arg(caja), salida);
  return 0;
}

// What one register reported.
struct Resultado {
  std::map<QString, int> porTipo;
  std::map<int, Currency> vendido;
  int fallas = 0;
  int intentos = 0;
  qint64 ms = 0, guardando = 0, maximo = 0;
  QString error;
};

Resultado leeResultado(const QString& archivo) {
  Resultado r;
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly)) {
    r.fallas = 1;
    r.error = QStringLiteral("no result file");
    return r;
  }
  for (const QString& linea : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList c = linea.split(QLatin1Char(' '));
    if (c[0] == QLatin1String("tipo")) r.porTipo[c[1]] = c[2].toInt();
    else if (c[0] == QLatin1String("articulo")) r.vendido[c[1].toInt()] = *Currency::parse(c[2]);
    else if (c[0] == QLatin1String("fallas")) r.fallas = c[1].toInt();
    else if (c[0] == QLatin1String("intentos")) r.intentos = c[1].toInt();
    else if (c[0] == QLatin1String("guardando")) r.guardando = c[1].toLongLong();
    else if (c[0] == QLatin1String("ms")) r.ms = c[1].toLongLong();
    else if (c[0] == QLatin1String("maximo")) r.maximo = c[1].toLongLong();
    else if (c[0] == QLatin1String("error")) r.error = linea.mid(6);
  }
  return r;
}

int cuenta(db::TZConnection& conn, const QString& sql, int valor = 0) {
  db::TSql s(conn, sql);
  if (sql.contains(QLatin1String(":m"))) s.p(QStringLiteral("m"), valor);
  return s.Escalar().toInt();
}

} // namespace

class tst_variasCajas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void diezCajasEnUnServidor() {
    testenv::ProgramFolder carpeta;
    const QString clave = QString::fromLatin1(kClave);
    testenv::ServidorFirebird servidor(clave);
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    const QString base = servidor.Base();
    QVERIFY(servidor.PonBase(carpeta.ventas()));

    db::TZConnection conn;
    conectaServidor(conn, servidor.Puerto(), base, clave);
    const int tienda = testenv::AlmacenTienda(conn);
    // The numbering scopes the saves read: notes shared by every caja, orders per caja.
    db::TSql(conn, QStringLiteral("UPDATE config SET notaglobal = 'S', pedidoglobal = 'N', ajusteglobal = 'S', "
                                  "cotizacionglobal = 'S', devolucionglobal = 'S'"))
        .Ejecuta();
    const int ventaInicial = cuenta(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM ventas"));
    QString falta;
    const std::map<int, Currency> stockInicial = testenv::StockDeArticulos(conn, tienda, kArticulos, &falta);
    QVERIFY2(falta.isEmpty(), qPrintable(falta));

    QTemporaryDir trabajo;
    testenv::Cajas cajas;
    for (int caja = 1; caja <= kCajas; ++caja)
      QVERIFY(cajas.Inicia({QStringLiteral("--caja"), QString::number(caja), QString::number(servidor.Puerto()), base, clave,
                            trabajo.path(), QString::number(kMsPorCaja)}));
    QElapsedTimer reloj;
    reloj.start();
    QTRY_VERIFY2_WITH_TIMEOUT(testenv::CajasListas(trabajo.path(), kCajas),
                              qPrintable(QStringLiteral("the registers were not ready after %1 ms\n%2")
                                             .arg(reloj.elapsed())
                                             .arg(servidor.Diagnostico())),
                              30000);
    const qint64 listasEn = reloj.elapsed();
    testenv::EscribeArchivo(trabajo.filePath(QStringLiteral("empieza")), QStringLiteral("1"));
    for (auto& p : cajas.procesos) {
      QVERIFY2(p->waitForFinished(kMsPorCaja + 30000),
               qPrintable(QStringLiteral("a register did not finish after %1 ms (ready after %2 ms)\n%3")
                              .arg(reloj.elapsed())
                              .arg(listasEn)
                              .arg(servidor.Diagnostico())));
      QCOMPARE(p->exitCode(), 0);
    }

    // What the registers say they saved.
    std::map<QString, int> porTipo;
    std::map<int, Currency> vendido;
    double ventasPorSegundo = 0;
    int total = 0;
    int intentos = 0;
    qint64 guardando = 0, maximo = 0;
    for (int caja = 1; caja <= kCajas; ++caja) {
      const Resultado r = leeResultado(trabajo.filePath(QStringLiteral("caja.%1").arg(caja)));
      QVERIFY2(r.fallas == 0, qPrintable(QStringLiteral("caja %1: %2 saves failed in %3 ms, the first %4\n%5")
                                             .arg(caja)
                                             .arg(r.fallas)
                                             .arg(r.ms)
                                             .arg(r.error)
                                             .arg(servidor.Diagnostico())));
      maximo = std::max(maximo, r.maximo);
      int suyas = 0;
      for (const auto& [tipo, n] : r.porTipo) {
        porTipo[tipo] += n;
        suyas += n;
      }
      for (const auto& [art, cant] : r.vendido) vendido[art] += cant;
      QVERIFY2(suyas > 0, qPrintable(QStringLiteral("caja %1 saved nothing").arg(caja)));
      ventasPorSegundo += r.ms > 0 ? suyas * 1000.0 / double(r.ms) : 0;
      total += suyas;
      intentos += r.intentos;
      guardando += r.guardando;
    }
    qInfo("%d registers on one server: %d sales in %.1f s each, %.1f sales per second in all (tickets %d, notes %d, "
          "orders %d); %d runs of the save again after a conflict; "
          "%.1f ms per save, the longest %lld ms",
          kCajas, total, kMsPorCaja / 1000.0, ventasPorSegundo, porTipo[QStringLiteral("TICKET")],
          porTipo[QStringLiteral("NOTA")], porTipo[QStringLiteral("PEDIDO")], intentos - total,
          total > 0 ? double(guardando) / total : 0.0, qlonglong(maximo));

    // Every sale saved is in the database, whole.
    QCOMPARE(cuenta(conn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > :m"), ventaInicial), total);
    QCOMPARE(cuenta(conn, QStringLiteral("SELECT COUNT(*) FROM ventas v WHERE v.clave > :m AND "
                                         "(SELECT COUNT(*) FROM comprobantes c WHERE c.venta = v.clave) <> 1"),
                    ventaInicial),
             0);
    QCOMPARE(cuenta(conn, QStringLiteral("SELECT COUNT(*) FROM ventas v WHERE v.clave > :m AND "
                                         "(SELECT COUNT(*) FROM ventasdet d WHERE d.venta = v.clave) <> %1")
                              .arg(kArticulos.size()),
                    ventaInicial),
             0);
    QCOMPARE(cuenta(conn, QStringLiteral("SELECT COUNT(*) FROM ventas v WHERE v.clave > :m AND "
                                         "(SELECT COUNT(*) FROM HistorialExistencia h WHERE h.cvemovto = v.clave) <> 1"),
                    ventaInicial),
             0);
    QCOMPARE(cuenta(conn, QStringLiteral("SELECT COUNT(*) FROM ventas v JOIN comprobantes c ON c.venta = v.clave "
                                         "WHERE v.clave > :m AND c.tipo IN ('T', 'N') AND NOT EXISTS "
                                         "(SELECT 1 FROM ventaspago p WHERE p.venta = v.clave)"),
                    ventaInicial),
             0);
    const struct {
      const char* tipo;
      const char* letra;
    } tipos[] = {{"TICKET", "T"}, {"NOTA", "N"}, {"PEDIDO", "P"}};
    for (const auto& t : tipos)
      QCOMPARE(cuenta(conn, QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE venta > :m AND tipo = '%1'")
                                .arg(QLatin1String(t.letra)),
                      ventaInicial),
               porTipo[QString::fromLatin1(t.tipo)]);

    // No number twice within a numbering: tickets by their generator, notes over every caja,
    // orders per caja; and the drawn numberings have no gaps.
    QCOMPARE(cuenta(conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT numero FROM comprobantes WHERE tipo = 'T' "
                                         "GROUP BY numero HAVING COUNT(*) > 1)")),
             0);
    QCOMPARE(cuenta(conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT numero FROM comprobantes WHERE tipo = 'N' "
                                         "GROUP BY numero HAVING COUNT(*) > 1)")),
             0);
    QCOMPARE(cuenta(conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT caja, numero FROM comprobantes WHERE tipo = 'P' "
                                         "GROUP BY caja, numero HAVING COUNT(*) > 1)")),
             0);
    QCOMPARE(cuenta(conn, QStringLiteral("SELECT MAX(numero) - MIN(numero) + 1 FROM comprobantes WHERE venta > :m AND "
                                         "tipo = 'N'"),
                    ventaInicial),
             porTipo[QStringLiteral("NOTA")]);
    QCOMPARE(cuenta(conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT caja FROM comprobantes WHERE venta > :m AND "
                                         "tipo = 'P' GROUP BY caja HAVING MAX(numero) - MIN(numero) + 1 <> COUNT(*))"),
                    ventaInicial),
             0);

    // The stock is what it was less what was sold.
    for (const auto& [art, inicial] : stockInicial)
      QCOMPARE(Existencias::Existencia(conn, tienda, art), inicial - vendido[art]);

    // The stock history adds up, row by row and from one sale to the next.
    std::map<int, Currency> stockFinal;
    for (const auto& [art, inicial] : stockInicial) stockFinal[art] = Existencias::Existencia(conn, tienda, art);
    int historias = 0;
    const QStringList descuadres = testenv::DescuadresHistorial(conn, ventaInicial, stockInicial, stockFinal, &historias);
    QCOMPARE(historias, total * int(kArticulos.size()));
    QVERIFY2(descuadres.isEmpty(), qPrintable(QStringLiteral("%1 history mismatches, the first: %2")
                                                  .arg(descuadres.size())
                                                  .arg(descuadres.mid(0, 5).join(QStringLiteral("; ")))));
    conn.Disconnect();
  }
};

int principal_tst_variasCajas(int argc, char** argv) {
  if (argc >= 8 && qstrcmp(argv[1], "--caja") == 0) {
    QApplication app(argc, argv);
    testenv::initTestProcess();
    return EjecutaCaja(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt(),
                       QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6]),
                       QString::fromLocal8Bit(argv[7]).toInt());
  }
  QApplication app(argc, argv);
  testenv::initTestProcess();
  tst_variasCajas tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_variasCajas.moc"

TOLVAR_PRINCIPAL(principal_tst_variasCajas)
