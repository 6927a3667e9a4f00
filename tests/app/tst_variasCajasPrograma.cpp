// Three registers that are programs, on one Firebird server: the test starts a private server
// (tests/support), puts the demo shop's database there and makes three program folders
// (registers 1 to 3) whose config.ini points [BaseDato] at that server, as a shop does it;
// their own base/ventas.fdb is removed, so a register that opened its local file would fail.
// Each register is a process that connects as the program does (ConectaBaseDatos), holds the
// single-copy guard of its own machine (its own lock folder), opens the program's sales screen
// offscreen and sells the same three articles for a few seconds, paying each ticket in cash
// through the payment and change dialogs. Afterwards: no save failed, every ticket number is
// unique, every sale is whole, each register stored what it says it sold, the stock is the
// starting stock less what was sold, and the stock history adds up.
//
// The same executable is the register: "--caja N FOLDER WORK MS" writes WORK/listo.N, waits for
// WORK/empieza, sells for MS milliseconds and writes what it did to WORK/caja.N.
#include "support/HistorialVentas.h"
#include "support/PantallaVentas.h"
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"
#include "support/VariasCajas.h"
#include "support/VentasGuardadas.h"

#include "app/Programa.h"
#include "catalogue/Existencias.h"
#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <map>
#include <memory>
#include <vector>

using money::Currency;

namespace {

constexpr int kCajas = 3;
constexpr int kMsPorCaja = 4000;
const char* kClave = "cajas-programa";

const QStringList& kArticulos = testenv::ArticulosCajas();

// The quantity of line j in sale i.
int cantidadDe(int venta, int linea) { return 1 + (venta + linea) % 3; }

int entero(db::TZConnection& conn, const QString& sql, const QVariant& m = {}) {
  db::TSql s(conn, sql);
  if (m.isValid()) s.p(QStringLiteral("m"), m);
  return s.Escalar().toInt();
}

// One register, run as its own process on its own program folder.
int EjecutaCaja(int caja, const QString& carpeta, const QString& trabajo, int ms) {
  QString salida;
  QTextStream out(&salida);
  os::setProgramFolder(carpeta);
  // One copy per machine: this register's machine is its lock folder; a second copy there is
  // refused, the copies of the other registers are not.
  Programa::TInstanciaUnica instancia(trabajo + QStringLiteral("/maquina.%1").arg(caja));
  Programa::TInstanciaUnica segunda(trabajo + QStringLiteral("/maquina.%1").arg(caja));
  QDir().mkpath(trabajo + QStringLiteral("/maquina.%1").arg(caja));
  const bool unica = Programa::VerificaInstanciaUnica(instancia);
  const bool segundaRechazada = !Programa::VerificaInstanciaUnica(segunda);
  ui::DialogTester::clear();
  out << "unica " << (unica && segundaRechazada ? 1 : 0) << '\n';
  QElapsedTimer conexion;
  conexion.start();
  if (!dm::ConectaBaseDatos()) {
    out << "fallas 1\nerror the program could not connect to its server\n";
    testenv::EscribeArchivo(trabajo + QStringLiteral("/caja.%1").arg(caja), salida);
    return 0;
  }
  out << "conexion " << conexion.elapsed() << ' ' << dm::dmDatos->sqlBase.ConnectionString() << '\n';
  QStringList codigos;
  std::vector<int> claves;
  testenv::CodigosYClaves(dm::dmDatos->sqlBase, kArticulos, codigos, claves);
  auto frm = testenv::AbreVentas();
  testenv::EscribeArchivo(trabajo + QStringLiteral("/listo.%1").arg(caja), QStringLiteral("1"));
  testenv::EsperaArchivo(trabajo + QStringLiteral("/empieza"), 60000);

  std::map<int, int> vendido;
  int ventas = 0, fallas = 0;
  qint64 maximo = 0;
  QElapsedTimer reloj;
  reloj.start();
  for (int i = 0; reloj.elapsed() < ms && fallas == 0; ++i) {
    QStringList lineas;
    for (int j = 0; j < codigos.size(); ++j) lineas << QStringLiteral("%1*%2").arg(cantidadDe(i, j)).arg(codigos[j]);
    QElapsedTimer venta;
    venta.start();
    testenv::Vende(*frm, lineas);
    maximo = std::max(maximo, venta.elapsed());
    // A save that failed leaves its message and the change dialog never comes; a sale that
    // went through shows the payment and change dialogs and nothing else.
    QStringList textos;
    for (const ui::DialogRecord& r : ui::DialogTester::records())
      if (r.kind != ui::DialogKind::Modal) textos << r.caption + QStringLiteral(": ") + r.text;
    const bool sinCambio = ui::DialogTester::pendingModals() > 0;
    ui::DialogTester::clear();
    if (sinCambio || !textos.isEmpty()) {
      ++fallas;
      out << "error at " << reloj.elapsed() << " ms, sale " << i << " (lines on screen "
          << (frm->CurrentTicket ? frm->CurrentTicket->Count() : -1) << ", total " << frm->rTotal.toString()
          << "): " << textos.join(QStringLiteral(" | ")).simplified() << '\n';
      break;
    }
    ++ventas;
    for (int j = 0; j < int(claves.size()); ++j) vendido[claves[size_t(j)]] += cantidadDe(i, j);
  }
  out << "ventas " << ventas << '\n' << "fallas " << fallas << '\n' << "ms " << reloj.elapsed() << '\n'
      << "maximo " << maximo << '\n';
  for (const auto& [art, n] : vendido) out << "articulo " << art << ' ' << n << '\n';
  frm.reset();
  dm::dmDatos->DesconectaInter();
  out.flush();
  testenv::EscribeArchivo(trabajo + QStringLiteral("/caja.%1").arg(caja), salida);
  return 0;
}

struct Resultado {
  int ventas = 0, fallas = 0;
  bool unica = false;
  qint64 ms = 0, maximo = 0;
  std::map<int, int> vendido;
  QString texto;  // the whole report, for a failure's message
};

Resultado leeResultado(const QString& archivo) {
  Resultado r;
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly)) {
    r.fallas = 1;
    r.texto = QStringLiteral("no result file");
    return r;
  }
  r.texto = QString::fromUtf8(f.readAll());
  for (const QString& linea : r.texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList c = linea.split(QLatin1Char(' '));
    if (c.size() < 2) continue;
    if (c[0] == QLatin1String("ventas")) r.ventas = c[1].toInt();
    else if (c[0] == QLatin1String("fallas")) r.fallas = c[1].toInt();
    else if (c[0] == QLatin1String("unica")) r.unica = c[1] == QLatin1String("1");
    else if (c[0] == QLatin1String("ms")) r.ms = c[1].toLongLong();
    else if (c[0] == QLatin1String("maximo")) r.maximo = c[1].toLongLong();
    else if (c[0] == QLatin1String("articulo") && c.size() > 2) r.vendido[c[1].toInt()] = c[2].toInt();
  }
  return r;
}

} // namespace

class tst_variasCajasPrograma : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void tresProgramasEnUnServidor() {
    const QString clave = QString::fromLatin1(kClave);
    testenv::ServidorFirebird servidor(clave);
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    const QString base = servidor.Base();
    std::vector<std::unique_ptr<testenv::ProgramFolder>> carpetas;
    for (int caja = 1; caja <= kCajas; ++caja) {
      carpetas.push_back(std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo")));
      testenv::ProgramFolder& c = *carpetas.back();
      if (caja == 1) QVERIFY(servidor.PonBase(c.ventas()));
      QVERIFY(QFile::remove(c.ventas()));
      servidor.EscribeConexion(c.file(QStringLiteral("config.ini")), base);
      ini::TIniFile(c.file(QStringLiteral("config.ini"))).WriteString(QStringLiteral("Config"), QStringLiteral("Caja"),
                                                                       QString::number(caja));
    }

    db::TZConnection conn;
    servidor.Asigna(conn, base);
    conn.Connect();
    const int tienda = testenv::AlmacenTienda(conn);
    const int ventaInicial = entero(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM ventas"));
    QString falta;
    const std::map<int, Currency> stockInicial = testenv::StockDeArticulos(conn, tienda, kArticulos, &falta);
    QVERIFY2(falta.isEmpty(), qPrintable(falta));

    QTemporaryDir trabajo;
    testenv::Cajas cajas;
    QElapsedTimer reloj;
    reloj.start();
    for (int caja = 1; caja <= kCajas; ++caja)
      QVERIFY(cajas.Inicia({QStringLiteral("--caja"), QString::number(caja), carpetas[size_t(caja - 1)]->path(),
                            trabajo.path(), QString::number(kMsPorCaja)}));
    QTRY_VERIFY2_WITH_TIMEOUT(testenv::CajasListas(trabajo.path(), kCajas),
                              qPrintable(QStringLiteral("the registers were not ready after %1 ms\n%2")
                                             .arg(reloj.elapsed())
                                             .arg(servidor.Diagnostico())),
                              40000);
    testenv::EscribeArchivo(trabajo.filePath(QStringLiteral("empieza")), QStringLiteral("1"));
    for (auto& p : cajas.procesos) {
      QVERIFY2(p->waitForFinished(kMsPorCaja + 40000),
               qPrintable(QStringLiteral("a register did not finish after %1 ms\n%2")
                              .arg(reloj.elapsed())
                              .arg(servidor.Diagnostico())));
      QCOMPARE(p->exitCode(), 0);
    }

    int total = 0;
    qint64 maximo = 0;
    std::map<int, Currency> vendido;
    for (int caja = 1; caja <= kCajas; ++caja) {
      const Resultado r = leeResultado(trabajo.filePath(QStringLiteral("caja.%1").arg(caja)));
      QVERIFY2(r.fallas == 0 && r.ventas > 0,
               qPrintable(QStringLiteral("caja %1:\n%2\n%3").arg(caja).arg(r.texto, servidor.Diagnostico())));
      QVERIFY2(r.unica, qPrintable(QStringLiteral("caja %1: the single-copy guard: %2").arg(caja).arg(r.texto)));
      // What the register says it sold is what the server holds under its number.
      QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > :m AND caja = %1").arg(caja),
                      ventaInicial),
               r.ventas);
      total += r.ventas;
      maximo = std::max(maximo, r.maximo);
      for (const auto& [art, n] : r.vendido) vendido[art] += Currency(n);
    }
    qInfo("%d programs on one server: %d sales through the sales screen in %.1f s each; the longest sale "
          "(scan, pay, change) %lld ms",
          kCajas, total, kMsPorCaja / 1000.0, qlonglong(maximo));

    // Every sale whole, every ticket number once.
    const struct {
      const char* que;
      const char* sql;
    } enteras[] = {
        {"document", "(SELECT COUNT(*) FROM comprobantes c WHERE c.venta = v.clave) <> 1"},
        {"lines", "(SELECT COUNT(*) FROM ventasdet d WHERE d.venta = v.clave) <> 3"},
        {"payment", "NOT EXISTS (SELECT 1 FROM ventaspago p WHERE p.venta = v.clave)"},
        {"history", "(SELECT COUNT(*) FROM HistorialExistencia h WHERE h.cvemovto = v.clave) <> 1"},
    };
    for (const auto& e : enteras)
      QVERIFY2(entero(conn, QStringLiteral("SELECT COUNT(*) FROM ventas v WHERE v.clave > :m AND %1").arg(QLatin1String(e.sql)),
                      ventaInicial) == 0,
               e.que);
    QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT numero FROM comprobantes WHERE tipo = 'T' "
                                         "GROUP BY numero HAVING COUNT(*) > 1)")),
             0);
    QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE venta > :m AND tipo = 'T'"), ventaInicial),
             total);

    // The stock is what it was less what was sold, and its history adds up.
    std::map<int, Currency> stockFinal;
    for (const auto& [art, inicial] : stockInicial) {
      stockFinal[art] = Existencias::Existencia(conn, tienda, art);
      QCOMPARE(stockFinal[art], inicial - vendido[art]);
    }
    const QStringList descuadres = testenv::DescuadresHistorial(conn, ventaInicial, stockInicial, stockFinal);
    QVERIFY2(descuadres.isEmpty(), qPrintable(descuadres.mid(0, 5).join(QStringLiteral("; "))));
    conn.Disconnect();
  }
};

int principal_tst_variasCajasPrograma(int argc, char** argv) {
  QApplication app(argc, argv);
  testenv::initTestProcess();
  if (argc >= 6 && qstrcmp(argv[1], "--caja") == 0)
    return EjecutaCaja(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]),
                       QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]).toInt());
  tst_variasCajasPrograma tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_variasCajasPrograma.moc"

TOLVAR_PRINCIPAL(principal_tst_variasCajasPrograma)
