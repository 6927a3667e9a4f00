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
//
// The back office beside three registers: two back-office workstations, each a program of its
// own on its own program folder, save purchases and shrinkage through their screens and both
// apply each of two counts, while three registers sell the same articles for 30 s (see
// trastiendaConTresCajas).
//
// The same executable is each workstation: "--vende N PORT DATABASE PASSWORD WORK MS" a
// register, "--trastienda N FOLDER WORK MS" a back-office one; each writes WORK/listo.N, waits
// for WORK/empieza and reports in WORK/caja.N.
#include "support/ConteoFixture.h"
#include "support/ComprasGuardadas.h"
#include "support/PantallaCompras.h"
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"
#include "support/VariasCajas.h"
#include "support/Ventanas.h"

#include "catalogue/sat/Cfdi.Classes.h"
#include "catalogue/Existencias.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/Compras.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/shrinkage/Mermas.h"
#include "sales/ConfigVentas.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>
#include <QtTest>

#include <map>
#include <numeric>
#include <set>

using money::Currency;

namespace {

const char* kClave = "conteo-ventas";
constexpr int kOtros = 2000;          // articles counted besides the sold ones
constexpr int kContado = 100000;      // counted total of each sold article
constexpr int kMsVenta = 120000;      // the register sells at most this long (it is told to stop)
const QStringList& kArticulos = testenv::ArticulosCajas();

Currency cantidadDe(int venta, int linea) { return Currency(1 + (venta + linea) % 3); }

int entero(db::TZConnection& conn, const QString& sql) { return db::TSql(conn, sql).Escalar().toInt(); }

// Register caja: tickets of the three articles until the time is up or WORK/alto appears; what
// it stored goes to WORK/caja.N: "articulo KEY QTY" lines, "ventas N", "fallas N", "error TEXT".
int Vende(int caja, int puerto, const QString& base, const QString& clave, const QString& trabajo, int ms) {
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
    testenv::EscribeArchivo(trabajo + QStringLiteral("/listo.%1").arg(caja), QStringLiteral("1"));
    testenv::EsperaArchivo(trabajo + QStringLiteral("/empieza"), 60000);
    std::map<int, Currency> vendido;
    int ventas = 0, fallas = 0;
    QString primerError;
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; reloj.elapsed() < ms && !QFile::exists(trabajo + QStringLiteral("/alto")); ++i) {
      testenv::VentaContado venta(conn, QStringLiteral("TICKET"), codigos, [i](int j) { return cantidadDe(i, j); }, caja,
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
  testenv::EscribeArchivo(trabajo + QStringLiteral("/caja.%1").arg(caja), salida);
  return 0;
}

// --- The back office beside three registers -------------------------------------------------

constexpr int kMsTrastienda = 30000;   // the registers sell and the back office works this long
constexpr int kConteos = 2;             // counts of the three articles, each applied by both
constexpr int kCajasVenta = 3;          // selling registers, numbered after the back office's
constexpr int kTrastiendas = 2;         // back-office workstations, registers 1 and 2
const int kStockInicial = 100000;       // each article's stock when the day starts
const char* kProveedor = "PROVEEDOR TRASTIENDA";
const char* kCaja = "VC-CAJA";          // a box of 12 of the first article

// What count k (1, 2, ...) counts of article j: its stock at capture plus 10k + j + 1.
int contado(int k, int j) { return kStockInicial + 10 * k + j + 1; }
QString nombreConteo(int k) { return QStringLiteral("CONTEO TRASTIENDA %1").arg(k); }

// Engine wording that must never reach a person.
const QRegularExpression& textoDelMotor()
{
  static const QRegularExpression r(
      QStringLiteral("deadlock|conflict|lock time|concurrent transaction|SQLCODE|SQLSTATE|isc_|gds|Dynamic SQL|"
                     "violation|arithmetic|Firebird|engine|statement|transaction"),
      QRegularExpression::CaseInsensitiveOption);
  return r;
}

// "caption: text" of the message boxes shown since the record was last emptied.
QStringList mensajesMostrados()
{
  QStringList r;
  for (const ui::DialogRecord& d : ui::DialogTester::records())
    if (d.kind != ui::DialogKind::Modal)
      r << (d.caption + QStringLiteral(": ") + d.text).simplified();
  return r;
}

// A back-office workstation, register caja with its own program folder, through the program's
// own screens: purchases of the three articles (by the piece and by the box) saved in cash,
// shrinkage captured and saved, and each count opened and applied in two passes when its time
// comes (both workstations try at once; one applies it). Its report, WORK/caja.N:
// "compra DOC", "comprado KEY QTY", "mermado KEY QTY", "aplicado K" or "rechazado K TEXT",
// "mensaje TEXT" for every message box shown, "fallas N", "error TEXT".
int Trastienda(int caja, const QString& carpeta, const QString& trabajo, int ms)
{
  QString salida;
  QTextStream out(&salida);
  os::setProgramFolder(carpeta);
  ui::DialogTester::clear();
  if (!dm::ConectaBaseDatos()) {
    out << "fallas 1\nerror the program could not connect to its server\n";
    testenv::EscribeArchivo(trabajo + QStringLiteral("/caja.%1").arg(caja), salida);
    return 0;
  }
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  rezConsts::TipoUsuarioActual = rezConsts::tuAdmin;
  QStringList codigos;
  std::vector<int> claves;
  testenv::CodigosYClaves(conn, kArticulos, codigos, claves);
  auto compras = testenv::AbreCompras();
  auto mermas = std::make_unique<Mermas::TfrmMermas>(nullptr);
  testenv::muestra(mermas.get());
  auto conteos = testenv::AbreConteos();
  QSet<QString> mensajes;
  auto anota = [&] {
    for (const QString& m : mensajesMostrados())
      mensajes.insert(m);
  };
  anota();
  ui::DialogTester::clear();
  testenv::EscribeArchivo(trabajo + QStringLiteral("/listo.%1").arg(caja), QStringLiteral("1"));
  testenv::EsperaArchivo(trabajo + QStringLiteral("/empieza"), 60000);

  std::map<int, Currency> comprado, mermado;
  int fallas = 0;
  int siguiente = 1;   // the next count to apply
  QElapsedTimer reloj;
  reloj.start();
  auto falla = [&](const QString& que) {
    ++fallas;
    out << "error at " << reloj.elapsed() << " ms: " << que << " | " << mensajesMostrados().join(QStringLiteral(" | "))
        << '\n';
  };
  // It goes on past its time until every count has had its turn: a step that ran long on a
  // busy machine does not leave a count unapplied.
  for (int i = 0; (reloj.elapsed() < ms || siguiente <= kConteos) && fallas == 0; ++i) {
    // A count whose time came: opened, applied in two passes (the first finds every article
    // different from its stock and applies none).
    if (siguiente <= kConteos && reloj.elapsed() >= qint64(siguiente) * ms / (kConteos + 1)) {
      const int k = siguiente++;
      ui::DialogTester::clear();
      conteos->mnuActualizarClick();
      int fila = -1;
      for (int h = 0; h < conteos->InventariosManager.Count(); ++h)
        if (conteos->InventariosManager.Items(h)->Descripcion == nombreConteo(k))
          fila = h;
      if (fila < 0) {
        falla(QStringLiteral("count %1 is not listed").arg(k));
        break;
      }
      conteos->lstInventarios->setCurrentIndex(conteos->lstInventarios->model()->index(fila, 3));
      rezFunc::ProtegeAccion([&] { conteos->btnSeleccionarClick(); });
      QString final;
      // The other workstation applied it before this one opened it: the list shows it applied.
      if (conteos->ClaveAbierta == 0 && conteos->InventariosManager.Items(fila)->Aplicado)
        final = QStringLiteral("rechazado %1 ya aplicado al abrirlo").arg(k);
      for (int pasada = 0; pasada < 2 && final.isEmpty(); ++pasada) {
        ui::DialogTester::queueAnswer(ui::IDOK);
        rezFunc::ProtegeAccion([&] { conteos->mnuAfectarClick(); });
        const QString ultimo = ui::DialogTester::last().text;
        if (ultimo == QLatin1String("Proceso terminado"))
          final = QStringLiteral("aplicado %1").arg(k);
        else if (ultimo.contains(QStringLiteral("otra estación")))
          final = QStringLiteral("rechazado %1 ").arg(k) + ultimo.simplified();
        else if (!ultimo.startsWith(QLatin1String("Uno o mas registros")))
          break;
      }
      anota();
      if (final.isEmpty()) {
        falla(QStringLiteral("count %1 neither applied nor refused").arg(k));
        break;
      }
      out << final << '\n';
    }
    // A purchase: each article by the piece, every other one a box of the first too.
    ui::DialogTester::clear();
    const QString documento = QStringLiteral("VC%1-%2").arg(caja).arg(i + 1);
    std::map<int, Currency> lineas;
    for (int j = 0; j < codigos.size(); ++j) {
      testenv::CapturaCompra(*compras, QStringLiteral("%1*%2").arg(1 + (i + j) % 3).arg(codigos[j]));
      lineas[claves[size_t(j)]] += cantidadDe(i, j);
    }
    if (i % 2) {
      ui::DialogTester::queueAnswer(ui::IDYES);   // "ya se encuentra en la lista ... agregarlo nuevamente?"
      testenv::CapturaCompra(*compras, QStringLiteral("1*") + QLatin1String(kCaja));
      lineas[claves[0]] += Currency(12);
    }
    testenv::Documento(*compras, QString::fromLatin1(kProveedor), documento);
    testenv::GuardaEnEfectivo(*compras);
    anota();
    const int guardadas = db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM compras WHERE documento = :d"))
                              .p(QStringLiteral("d"), documento)
                              .Escalar()
                              .toInt();
    if (guardadas != 1 || ui::DialogTester::pendingModals() > 0) {
      falla(QStringLiteral("purchase %1 stored %2 times").arg(documento).arg(guardadas));
      break;
    }
    out << "compra " << documento << '\n';
    for (const auto& [art, c] : lineas)
      comprado[art] += c;
    // Shrinkage: one line captured, and every other time the pending lines saved (the other
    // workstation's among them).
    ui::DialogTester::clear();
    const int j = i % int(codigos.size());
    const int antes = mermas->ArticulosManager.Count();
    testenv::tecleaCodigo(mermas->txtCodigo, codigos[j]);
    if (mermas->ArticulosManager.Count() != antes + 1) {
      falla(QStringLiteral("shrinkage of %1 not captured").arg(codigos[j]));
      break;
    }
    mermado[claves[size_t(j)]] += Currency(1);
    if (i % 2)
      rezFunc::ProtegeAccion([&] { mermas->mnuPagarClick(); });
    anota();
    if (mermas->ArticulosManager.Count() != 0 && i % 2) {
      falla(QStringLiteral("shrinkage not saved"));
      break;
    }
  }
  // What is still pending on this screen is saved.
  ui::DialogTester::clear();
  if (fallas == 0 && mermas->ArticulosManager.Count() > 0) {
    rezFunc::ProtegeAccion([&] { mermas->mnuPagarClick(); });
    anota();
    if (mermas->ArticulosManager.Count() != 0)
      falla(QStringLiteral("the last shrinkage not saved"));
  }
  if (fallas == 0 && siguiente <= kConteos)
    falla(QStringLiteral("count %1 was not reached").arg(siguiente));
  for (const auto& [art, c] : comprado)
    out << "comprado " << art << ' ' << c.toSqlText() << '\n';
  for (const auto& [art, c] : mermado)
    out << "mermado " << art << ' ' << c.toSqlText() << '\n';
  for (const QString& m : mensajes)
    out << "mensaje " << m << '\n';
  out << "fallas " << fallas << '\n' << "ms " << reloj.elapsed() << '\n';
  conteos.reset();
  mermas.reset();
  compras.reset();
  dm::dmDatos->DesconectaInter();
  out.flush();
  testenv::EscribeArchivo(trabajo + QStringLiteral("/caja.%1").arg(caja), salida);
  return 0;
}

// What a register or a back-office workstation reported.
struct Informe {
  std::map<int, Currency> vendido, comprado, mermado;
  QStringList compras, aplicados, rechazados, mensajes;
  int ventas = 0;
  int fallas = 1;
  QString texto;   // the whole report, for a failure's message
};

// A report as a failure's message shows it: its errors first, as the message is cut when long.
QString erroresPrimero(const QString& texto)
{
  QStringList errores, resto;
  for (const QString& l : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    (l.startsWith(QLatin1String("error")) || l.startsWith(QLatin1String("fallas")) ? errores : resto) << l;
  return (errores + resto).join(QLatin1Char('\n'));
}

Informe leeInforme(const QString& archivo)
{
  Informe r;
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly)) {
    r.texto = QStringLiteral("no report");
    return r;
  }
  r.texto = QString::fromUtf8(f.readAll());
  for (const QString& l : r.texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const int espacio = l.indexOf(QLatin1Char(' '));
    const QString que = l.left(espacio), resto = l.mid(espacio + 1);
    const QStringList c = resto.split(QLatin1Char(' '));
    if ((que == QLatin1String("articulo") || que == QLatin1String("comprado") || que == QLatin1String("mermado")) &&
        c.size() == 2) {
      auto& m = que == QLatin1String("articulo") ? r.vendido : que == QLatin1String("comprado") ? r.comprado : r.mermado;
      m[c[0].toInt()] += *Currency::parse(c[1]);
    } else if (que == QLatin1String("ventas")) {
      r.ventas = resto.toInt();
    } else if (que == QLatin1String("fallas")) {
      r.fallas = resto.toInt();
    } else if (que == QLatin1String("compra")) {
      r.compras << resto;
    } else if (que == QLatin1String("aplicado")) {
      r.aplicados << resto;
    } else if (que == QLatin1String("rechazado")) {
      r.rechazados << resto;
    } else if (que == QLatin1String("mensaje") || que == QLatin1String("error")) {
      r.mensajes << resto;
    }
  }
  return r;
}

// The stock history of each article in the warehouse since historial, taken as moves from a
// stock before to a stock after (an entry's first before row, its last after row): the moves
// chain from the starting stock to the final one, each starting where another one ended, in
// whichever order the workstations committed them (a path through every move: each stock is
// left as often as it is reached, but for the start and the end, and every move is reached
// from the start). What does not, described; *entradas gets how many moves there were.
QStringList DescuadresCadena(db::TZConnection& conn, int almacen, int historial, const std::map<int, Currency>& inicial,
                             const std::map<int, Currency>& final, int* entradas)
{
  struct TEntrada {
    Currency antes, despues;
    bool hayAntes = false, hayDespues = false;
  };
  std::map<int, std::map<int, TEntrada>> porArticulo;   // article → header → move
  db::TSql h(conn, QStringLiteral("SELECT h.clave, d.articulo, d.modulo, d.existencia FROM HistorialExistencia h "
                                  "JOIN HistorialExistenciaDet d ON (d.historial = h.clave) "
                                  "WHERE h.clave > :h AND h.almacen = :a AND d.modulo <> 1 ORDER BY h.clave, d.orden"));
  h.p(QStringLiteral("h"), historial).p(QStringLiteral("a"), almacen);
  for (db::TZQuery& q = h.Abre(); !q.Eof(); q.Next()) {
    TEntrada& e = porArticulo[q.Fields(1).AsInteger()][q.Fields(0).AsInteger()];
    if (q.Fields(2).AsInteger() == rezConsts::seBeforeChange && !e.hayAntes) {
      e.antes = q.Fields(3).AsCurrency();
      e.hayAntes = true;
    } else if (q.Fields(2).AsInteger() == rezConsts::seAfterChange) {
      e.despues = q.Fields(3).AsCurrency();
      e.hayDespues = true;
    }
  }
  QStringList descuadres;
  *entradas = 0;
  for (const auto& [articulo, ini] : inicial) {
    const Currency fin = final.at(articulo);
    std::map<int64_t, int> saldo;                          // stock → moves leaving it less moves reaching it
    std::multimap<int64_t, int64_t> salidas;               // stock before → stock after
    for (const auto& [clave, e] : porArticulo[articulo]) {
      ++*entradas;
      if (!e.hayAntes || !e.hayDespues) {
        descuadres << QStringLiteral("article %1: history %2 lacks its stock before or after").arg(articulo).arg(clave);
        continue;
      }
      ++saldo[e.antes.raw()];
      --saldo[e.despues.raw()];
      salidas.emplace(e.antes.raw(), e.despues.raw());
    }
    ++saldo[fin.raw()];
    --saldo[ini.raw()];
    for (const auto& [stock, n] : saldo)
      if (n != 0)
        descuadres << QStringLiteral("article %1: stock %2 is left %3 times more than it is reached (start %4, end %5)")
                          .arg(articulo)
                          .arg(Currency::fromRaw(stock).toString())
                          .arg(n)
                          .arg(ini.toString(), fin.toString());
    std::set<int64_t> alcanzado{ini.raw()};
    std::vector<int64_t> pendientes{ini.raw()};
    while (!pendientes.empty()) {
      const int64_t v = pendientes.back();
      pendientes.pop_back();
      for (auto [a, b] = salidas.equal_range(v); a != b; ++a)
        if (alcanzado.insert(a->second).second)
          pendientes.push_back(a->second);
    }
    for (const auto& [antes, despues] : salidas)
      if (!alcanzado.count(antes)) {
        descuadres << QStringLiteral("article %1: a move from %2 is not reached from the start %3")
                          .arg(articulo)
                          .arg(Currency::fromRaw(antes).toString(), ini.toString());
        break;
      }
  }
  return descuadres;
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
    QProcess* caja = cajas.Inicia({QStringLiteral("--vende"), QStringLiteral("1"), QString::number(servidor.Puerto()), base,
                                   clave, trabajo.path(), QString::number(kMsVenta)});
    QVERIFY(caja);
    QTRY_VERIFY_WITH_TIMEOUT(testenv::CajasListas(trabajo.path(), 1), 30000);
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
    QFile f(trabajo.filePath(QStringLiteral("caja.1")));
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

  // Two back-office workstations (programs of their own, each on its own program folder and
  // register) save purchases and shrinkage of the three demo articles and both apply each of
  // two counts of them, while three registers sell the same articles, all on one server.
  // Afterwards: no save failed, nothing is lost or doubled (every purchase once and whole,
  // every shrinkage line saved once, every count applied by one workstation and refused to the
  // other with a message), the stock is the starting stock plus what was bought, less what was
  // shrunk and sold, plus what each count found, its history chains from the start to the end,
  // and no message shown holds the engine's own text.
  void trastiendaConTresCajas()
  {
    const QString clave = QStringLiteral("trastienda-cajas");
    testenv::ServidorFirebird servidor(clave);
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    const QString base = servidor.Base();
    std::vector<std::unique_ptr<testenv::ProgramFolder>> carpetas;
    for (int caja = 1; caja <= kTrastiendas; ++caja) {
      carpetas.push_back(std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo")));
      testenv::ProgramFolder& c = *carpetas.back();
      if (caja == 1)
        QVERIFY(servidor.PonBase(c.ventas()));
      QVERIFY(QFile::remove(c.ventas()));
      servidor.EscribeConexion(c.file(QStringLiteral("config.ini")), base);
      ini::TIniFile(c.file(QStringLiteral("config.ini")))
          .WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QString::number(caja));
    }
    os::setProgramFolder(carpetas[0]->path());
    QVERIFY2(dm::ConectaBaseDatos(), qPrintable(servidor.Diagnostico()));
    db::TZConnection& conn = dm::dmDatos->sqlBase;

    // The day starts with kStockInicial of each article, a box of 12 of the first, a supplier
    // and the counts, captured on the count screen against that stock.
    const int tienda = testenv::AlmacenTienda(conn);
    QStringList codigos;
    std::vector<int> claves;
    testenv::CodigosYClaves(conn, kArticulos, codigos, claves);
    std::map<int, Currency> inicial;
    for (int art : claves) {
      QVERIFY(art > 0);
      db::TSql(conn, QStringLiteral("UPDATE almacen_existencia SET existencia = :e WHERE cveArticulo = :a AND cveAlmacen = :w"))
          .p(QStringLiteral("e"), kStockInicial)
          .p(QStringLiteral("a"), art)
          .p(QStringLiteral("w"), tienda)
          .Ejecuta();
      inicial[art] = Existencias::Existencia(conn, tienda, art);
      QCOMPARE(inicial[art], Currency(kStockInicial));
    }
    testenv::CajaCompra(claves[0], QString::fromLatin1(kCaja), QStringLiteral("12"));
    testenv::ProveedorCompra(QString::fromLatin1(kProveedor));
    {
      auto frm = testenv::AbreConteos();
      for (int k = 1; k <= kConteos; ++k) {
        testenv::CreaConteo(*frm, nombreConteo(k));
        testenv::AbreConteo(*frm, nombreConteo(k));
        for (int j = 0; j < codigos.size(); ++j)
          testenv::Captura(*frm, QStringLiteral("%1*%2").arg(contado(k, j)).arg(codigos[j]));
        QCOMPARE(frm->ArticulosManager.Count(), int(codigos.size()));
        testenv::clic(frm->btnInventarios);
      }
    }
    QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM InventarioBackup b JOIN inventario i ON (i.clave = "
                                         "b.inventario) WHERE i.descrip STARTING 'CONTEO TRASTIENDA' AND b.existencia = %1")
                              .arg(kStockInicial)),
             kConteos * int(codigos.size()));
    const int ventaInicial = entero(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM ventas"));
    const int historialInicial = entero(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM HistorialExistencia"));
    auto mermasHastaAhora = [&](int art) {
      return db::TSql(conn, QStringLiteral("SELECT COALESCE(SUM(cantidad), 0) FROM mermas WHERE clave = :a"))
          .p(QStringLiteral("a"), art)
          .Escalar()
          .value<Currency>();
    };
    std::map<int, Currency> mermasIniciales;
    for (int art : claves)
      mermasIniciales[art] = mermasHastaAhora(art);
    QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM MermasBackup")), 0);

    QTemporaryDir trabajo;
    testenv::Cajas cajas;
    QElapsedTimer reloj;
    reloj.start();
    for (int caja = 1; caja <= kTrastiendas; ++caja)
      QVERIFY(cajas.Inicia({QStringLiteral("--trastienda"), QString::number(caja), carpetas[size_t(caja - 1)]->path(),
                            trabajo.path(), QString::number(kMsTrastienda)}));
    for (int caja = kTrastiendas + 1; caja <= kTrastiendas + kCajasVenta; ++caja)
      QVERIFY(cajas.Inicia({QStringLiteral("--vende"), QString::number(caja), QString::number(servidor.Puerto()), base, clave,
                            trabajo.path(), QString::number(kMsTrastienda)}));
    QTRY_VERIFY2_WITH_TIMEOUT(testenv::CajasListas(trabajo.path(), kTrastiendas + kCajasVenta),
                              qPrintable(QStringLiteral("not ready after %1 ms\n%2")
                                             .arg(reloj.elapsed())
                                             .arg(servidor.Diagnostico())),
                              40000);
    testenv::EscribeArchivo(trabajo.filePath(QStringLiteral("empieza")), QStringLiteral("1"));
    for (auto& p : cajas.procesos) {
      QVERIFY2(p->waitForFinished(kMsTrastienda + 60000),
               qPrintable(QStringLiteral("a workstation did not finish after %1 ms\n%2")
                              .arg(reloj.elapsed())
                              .arg(servidor.Diagnostico())));
      QCOMPARE(p->exitCode(), 0);
    }

    // What each one reports: no failure, no engine text shown.
    std::map<int, Currency> esperado = inicial;
    std::map<int, Currency> mermado;
    QStringList aplicados, rechazados;
    int compras = 0, ventas = 0;
    for (int caja = 1; caja <= kTrastiendas + kCajasVenta; ++caja) {
      const Informe r = leeInforme(trabajo.filePath(QStringLiteral("caja.%1").arg(caja)));
      QVERIFY2(r.fallas == 0, qPrintable(QStringLiteral("register %1:\n%2\n%3").arg(caja).arg(erroresPrimero(r.texto), servidor.Diagnostico())));
      for (const QString& m : r.mensajes)
        QVERIFY2(!textoDelMotor().match(m).hasMatch(), qPrintable(QStringLiteral("register %1 showed: %2").arg(caja).arg(m)));
      for (const auto& [art, c] : r.comprado)
        esperado[art] += c;
      for (const auto& [art, c] : r.vendido)
        esperado[art] -= c;
      for (const auto& [art, c] : r.mermado)
        mermado[art] += c;
      if (caja <= kTrastiendas) {
        QVERIFY2(!r.compras.isEmpty(), qPrintable(QStringLiteral("register %1 bought nothing").arg(caja)));
        // Every purchase it saved is stored once, whole: its lines and its payment.
        QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM compras WHERE documento STARTING 'VC%1-'").arg(caja)),
                 int(r.compras.size()));
        QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM compras c WHERE c.documento STARTING 'VC%1-' AND "
                                             "(c.estatus <> 'A' OR NOT EXISTS (SELECT 1 FROM compraspago p WHERE "
                                             "p.compra = c.clave) OR (SELECT COUNT(*) FROM comprasdet d WHERE d.compra = "
                                             "c.clave) NOT IN (3, 4))")
                                   .arg(caja)),
                 0);
        compras += int(r.compras.size());
        aplicados << r.aplicados;
        rechazados << r.rechazados;
      } else {
        QVERIFY2(r.ventas > 0, qPrintable(QStringLiteral("register %1 sold nothing").arg(caja)));
        QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > %1 AND caja = %2")
                                  .arg(ventaInicial)
                                  .arg(caja)),
                 r.ventas);
        ventas += r.ventas;
      }
    }
    // Every sale whole.
    QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM ventas v WHERE v.clave > %1 AND ((SELECT COUNT(*) FROM "
                                         "ventasdet d WHERE d.venta = v.clave) <> %2 OR (SELECT COUNT(*) FROM "
                                         "HistorialExistencia h WHERE h.cvemovto = v.clave AND h.evento = %3) <> 1)")
                              .arg(ventaInicial)
                              .arg(kArticulos.size())
                              .arg(int(rezConsts::eVenta))),
             0);
    // Every shrinkage line captured is saved once.
    QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM MermasBackup")), 0);
    for (int art : claves) {
      QCOMPARE((mermasHastaAhora(art) - mermasIniciales[art]).toString(), mermado[art].toString());
      esperado[art] -= mermado[art];
    }
    // Each count applied once, by one workstation; the other was told.
    aplicados.sort();
    QStringList todos;
    for (int k = 1; k <= kConteos; ++k)
      todos << QString::number(k);
    QCOMPARE(aplicados, todos);
    QCOMPARE(rechazados.size(), kConteos);
    for (int k = 1; k <= kConteos; ++k) {
      QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM inventario WHERE descrip = '%1' AND aplicado = 'S'")
                                .arg(nombreConteo(k))),
               1);
      QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM inventdet d JOIN inventario i ON (i.clave = "
                                           "d.inventario) WHERE i.descrip = '%1'")
                                .arg(nombreConteo(k))),
               int(codigos.size()));
      for (int j = 0; j < codigos.size(); ++j)
        esperado[claves[size_t(j)]] += Currency(contado(k, j) - kStockInicial);
    }
    QCOMPARE(entero(conn, QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE clave > %1 AND evento = %2")
                              .arg(historialInicial)
                              .arg(int(rezConsts::eInventario))),
             kConteos);

    // The stock is exact, and its history chains from the start to it.
    std::map<int, Currency> final;
    for (int art : claves) {
      final[art] = Existencias::Existencia(conn, tienda, art);
      QCOMPARE(final[art].toString(), esperado[art].toString());
    }
    int entradas = 0;
    const QStringList descuadres = DescuadresCadena(conn, tienda, historialInicial, inicial, final, &entradas);
    QVERIFY2(descuadres.isEmpty(), qPrintable(descuadres.mid(0, 5).join(QStringLiteral("\n"))));
    QVERIFY(entradas >= (ventas + compras) * int(claves.size()));
    qInfo("%d s: %d purchases, %d shrinkage lines, %d counts beside %d sales; %d history moves chained",
          kMsTrastienda / 1000, compras,
          int(std::accumulate(mermado.begin(), mermado.end(), Currency(),
                              [](Currency a, const auto& m) { return a + m.second; })
                  .raw() /
              10000),
          kConteos, ventas, entradas);
    delete dm::dmDatos;
  }
};

int principal_tst_InventarioConcurrencia(int argc, char** argv) {
  if (argc >= 8 && qstrcmp(argv[1], "--vende") == 0) {
    QCoreApplication app(argc, argv);
    return Vende(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]),
                 QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6]), QByteArray(argv[7]).toInt());
  }
  QApplication app(argc, argv);
  testenv::initTestProcess();
  if (argc >= 6 && qstrcmp(argv[1], "--trastienda") == 0)
    return Trastienda(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                      QByteArray(argv[5]).toInt());
  tst_InventarioConcurrencia tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_InventarioConcurrencia.moc"

TOLVAR_PRINCIPAL(principal_tst_InventarioConcurrencia)
