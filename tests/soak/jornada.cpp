// A shop's day, ten minutes long: not part of the test suite (CI never builds or runs it);
// scripts/soak.sh builds and runs it. A private Firebird server holds the demo shop; six
// registers sell through the sales screen, two back offices save purchases and shrinkage,
// one applies counts through the count window, one cancels stored sales, and a backup of the
// server's database runs every two minutes, as the program's backup does it. Every few seconds
// one of those processes, any of them, is killed with SIGKILL and started again.
//
// Afterwards, on the server:
//   - every stock is its start plus the moves of its history (after less before, entry by
//     entry), and the history is chained: for each article and warehouse, the entries' befores
//     and afters form one chain from the starting stock to the final one (a before that
//     follows nothing, or an after nothing follows, breaks it); each entry has its before,
//     moved and after rows, and before ± moved = after;
//   - no document number twice;
//   - every document whole or absent: a sale with its document, lines, payment and history;
//     a cancelled sale with its cancellation's history; a purchase with its lines and history;
//     an applied count with no open line;
//   - every backup written is restorable (restored into a new database on the server, opened
//     and read); the partial files killed backups left are counted;
//   - no raw engine text in any message a register, back office or the cancelling process
//     showed (each keeps a log of the messages shown).
// The counts go to the standard output. Exit status 0 when every check passed.
//
//   soak_jornada                     the whole day (TOLVAR_JORNADA_MS, default 600000 ms)
//   soak_jornada --caja N FOLDER WORK and the other roles: one worker, started by the day
#include "support/PantallaVentas.h"
#include "support/CatalogoCompras.h"
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"
#include "support/TicketFixture.h"
#include "support/VariasCajas.h"
#include "support/VentasGuardadas.h"

#include "catalogue/Existencias.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/shrinkage/Mermas.h"
#include "sales/screen/dialogs/CancelaVenta.h"
#include "sales/PagoTypes.h"
#include "sales/screen/Ventas.h"
#include "settings/Respaldo.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtTest>
#include <QtWidgets>

#include <algorithm>
#include <csignal>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

using money::Currency;

namespace {

constexpr int kCajas = 6;
constexpr int kTrastiendas = 2;
constexpr int kMsRespaldo = 120000;
const char* kClave = "jornada-tienda";

// The articles of the day: the registers' three and three more the back office moves as well.
QStringList Articulos() {
  QStringList a = testenv::ArticulosCajas();
  a << QStringLiteral("CUADERNO PROFESIONAL RAYA ESCOLAR PLUS 100 HOJAS")
    << QStringLiteral("BOLIGRAFO PUNTO MEDIANO AZUL LA PLUMA 1 PZA") << QStringLiteral("PEGAMENTO EN BARRA ESCOLAR PLUS 21 G");
  return a;
}

QVariant Valor(db::TZConnection& cn, const QString& sql, const QVariantList& args = {}) {
  db::TSql s(cn, sql);
  for (int i = 0; i < args.size(); ++i)
    if (sql.contains(QStringLiteral(":p%1").arg(i))) s.p(QStringLiteral("p%1").arg(i), args[i]);
  return s.Escalar();
}
int Entero(db::TZConnection& cn, const QString& sql, const QVariantList& args = {}) { return Valor(cn, sql, args).toInt(); }

bool Alto(const QString& trabajo) { return QFile::exists(trabajo + QStringLiteral("/alto")); }

// Appends a line to a file of the work folder (a worker's report or its messages shown).
void Anota(const QString& archivo, const QString& linea) {
  QFile f(archivo);
  if (f.open(QIODevice::Append)) f.write((linea + QLatin1Char('\n')).toUtf8());
}

// The messages the dialog service showed since the last call, to the worker's log of messages
// shown; how many.
int AnotaMensajes(const QString& archivo) {
  int n = 0;
  for (const ui::DialogRecord& r : ui::DialogTester::records())
    if (r.kind != ui::DialogKind::Modal) {
      Anota(archivo, (r.caption + QStringLiteral(": ") + r.text).simplified());
      ++n;
    }
  ui::DialogTester::clear();
  return n;
}

// The worker's program folder opened as the program opens it (its config.ini names the server).
bool Conecta(const QString& carpeta) {
  os::setProgramFolder(carpeta);
  if (!dm::ConectaBaseDatos()) return false;
  rezConsts::iUsuarioActual = 1;
  rezConsts::TipoUsuarioActual = rezConsts::tuAdmin;
  return true;
}

// The article keys and codes of the day, as the worker's connection reads them.
struct Catalogo {
  std::vector<int> claves;
  QStringList codigos;
  int tienda = 0;
  explicit Catalogo(db::TZConnection& cn) {
    testenv::CodigosYClaves(cn, Articulos(), codigos, claves);
    tienda = testenv::AlmacenTienda(cn);
  }
};

// --- The workers ---

// A register: sale after sale through the sales screen, paid in cash.
int Caja(const QString& carpeta, const QString& trabajo, int caja) {
  if (!Conecta(carpeta)) return 2;
  const QString mensajes = trabajo + QStringLiteral("/mensajes.caja.%1").arg(caja);
  Catalogo cat(dm::dmDatos->sqlBase);
  std::mt19937 rng(unsigned(QDateTime::currentMSecsSinceEpoch()) + unsigned(caja));
  auto frm = testenv::AbreVentas();
  AnotaMensajes(mensajes);
  while (!Alto(trabajo)) {
    QStringList lineas;
    const int n = 1 + int(rng() % 3);
    for (int j = 0; j < n; ++j)
      lineas << QStringLiteral("%1*%2").arg(1 + rng() % 3).arg(cat.codigos[int(rng() % 3)]);
    testenv::Vende(*frm, lineas);
    const bool sinCambio = ui::DialogTester::pendingModals() > 0;
    if (AnotaMensajes(mensajes) > 0 || sinCambio) {
      // A sale that did not go through: the register starts again from its stored ticket.
      Anota(mensajes, QStringLiteral("(la venta no se guardó)"));
      return 3;
    }
  }
  return 0;
}

// Three shrinkage lines of the day's articles put on the shared open list, as the window
// writes them, and the window's "Guardar"; the open list may hold another back office's lines.
void Merma(db::TZConnection& cn, const Catalogo& cat, std::mt19937& rng) {
  const int pieza = Entero(cn, QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'PIEZA'"));
  for (int i = 0; i < 3; ++i) {
    const int art = cat.claves[size_t(rng() % cat.claves.size())];
    db::TSql(cn, QStringLiteral("INSERT INTO MermasBackup (Clave, Articulo, Unidad, NombreUnidad, ControlInventario, "
                                "Costo, Tipo, Orden, Cantidad) VALUES (:a, :d, :u, 'PIEZA', 'N', 5, 3, :o, :c)"))
        .p(QStringLiteral("a"), art)
        .p(QStringLiteral("d"), QStringLiteral("MERMA %1").arg(art))
        .p(QStringLiteral("u"), pieza)
        .p(QStringLiteral("o"), i)
        .p(QStringLiteral("c"), 1 + int(rng() % 3))
        .Ejecuta();
  }
  Mermas::TfrmMermas frm(nullptr);
  if (frm.ArticulosManager.Count() > 0) frm.mnuPagarClick();
}

// A back office: a purchase of the day's articles paid in cash, then a shrinkage save, over
// and over.
int Trastienda(const QString& carpeta, const QString& trabajo, int n) {
  if (!Conecta(carpeta)) return 2;
  db::TZConnection& cn = dm::dmDatos->sqlBase;
  const QString mensajes = trabajo + QStringLiteral("/mensajes.trastienda.%1").arg(n);
  const Catalogo cat(cn);
  const int proveedor = Entero(cn, QStringLiteral("SELECT FIRST 1 clave FROM proveedores ORDER BY clave"));
  ComprasAreas::TComprasAreas areas(cn);
  areas.Caja = 10 + n;
  areas.Usuario = 1;
  db::TSql(cn, QStringLiteral("DELETE FROM ComprasBackupDet WHERE caja = :c AND usuario = 1")).p(QStringLiteral("c"), areas.Caja).Ejecuta();
  std::mt19937 rng(unsigned(QDateTime::currentMSecsSinceEpoch()) + unsigned(n) * 7919u);
  for (int k = 1; !Alto(trabajo); ++k) {
    try {
      ComprasTypes::TCompra compra;
      testenv::PreparaCompra(compra, proveedor,
                             QStringLiteral("J%1-%2-%3").arg(n).arg(QDateTime::currentSecsSinceEpoch() % 100000).arg(k));
      compra.Ticket = k;
      const int lineas = 1 + int(rng() % 3);
      for (int i = 0; i < lineas; ++i) {
        testenv::RenglonCompra(cn, compra, cat.claves[size_t(rng() % cat.claves.size())], Currency(1 + int(rng() % 5)),
                               Currency(10), 0, cat.tienda);
        areas.GuardaRenglon(compra, *compra.List().back());
      }
      CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat.tienda);
      p.iCaja = areas.Caja;
      PagoTypes::TPagosManager pagos;
      testenv::PagoContado(pagos, p.rTotal);
      CompraGuardado::GuardaCompra(cn, compra, pagos, p);
      Anota(trabajo + QStringLiteral("/hechas.trastienda.%1").arg(n), QStringLiteral("compra"));
      Merma(cn, cat, rng);
      Anota(trabajo + QStringLiteral("/hechas.trastienda.%1").arg(n), QStringLiteral("merma"));
    } catch (const std::exception& e) {
      Anota(mensajes, QStringLiteral("Error: ") + QString::fromUtf8(e.what()).simplified());
    }
    AnotaMensajes(mensajes);
  }
  return 0;
}

// The count worker: a count of the day's articles (each counted at its stock now, a few up or
// down), applied with the count window's "Afectar existencias" while the registers sell.
int Conteos(const QString& carpeta, const QString& trabajo) {
  if (!Conecta(carpeta)) return 2;
  db::TZConnection& cn = dm::dmDatos->sqlBase;
  const QString mensajes = trabajo + QStringLiteral("/mensajes.conteos");
  const Catalogo cat(cn);
  std::mt19937 rng(unsigned(QDateTime::currentMSecsSinceEpoch()));
  while (!Alto(trabajo)) {
    // The count a killed worker left open is applied first.
    int conteo = Entero(cn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM inventario WHERE aplicado = 'N' "
                                           "AND descrip STARTING WITH 'JORNADA'"));
    if (!conteo) {
      db::TTransaccion t(cn);
      db::TSql ins(cn, QStringLiteral("INSERT INTO inventario (fecha, aplicado, almacen, descrip) "
                                      "VALUES (CURRENT_DATE, 'N', :a, 'JORNADA') RETURNING clave"));
      ins.p(QStringLiteral("a"), cat.tienda).Ejecuta();
      conteo = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
      int orden = 0;
      for (int art : cat.claves) {
        const Currency existencia = Existencias::Existencia(cn, cat.tienda, art);
        Currency contado = existencia + Currency(int(rng() % 5) - 2);
        if (contado < Currency()) contado = Currency();
        db::TSql(cn, QStringLiteral("INSERT INTO InventarioBackup (inventario, existencia, articulo, cantidad, cantJuego, "
                                    "juego, updok, orden, pass, stored, unidad, CantidadTotal) "
                                    "SELECT :inv, :e, a.clave, :c, 0, 'N', '0', :o, 0, 0, a.unidade, :c "
                                    "FROM articulos a WHERE a.clave = :art"))
            .p(QStringLiteral("inv"), conteo)
            .c(QStringLiteral("e"), existencia)
            .c(QStringLiteral("c"), contado)
            .p(QStringLiteral("o"), orden++)
            .p(QStringLiteral("art"), art)
            .Ejecuta();
      }
      t.Commit();
    }
    {
      Inventario::TfrmInventario frm(nullptr);
      frm.resize(1366, 700);
      frm.show();
      for (int i = 0; i < frm.InventariosManager.Count(); ++i)
        if (frm.InventariosManager.Items(i)->Clave == conteo)
          frm.lstInventarios->setCurrentIndex(frm.lstInventarios->model()->index(i, 3));
      frm.btnSeleccionarClick();
      for (int pasada = 0; pasada < 3 && frm.ArticulosManager.Count() > 0; ++pasada) {
        ui::DialogTester::queueAnswer(ui::IDOK);
        frm.mnuAfectarClick();
      }
    }
    if (Valor(cn, QStringLiteral("SELECT aplicado FROM inventario WHERE clave = :p0"), {conteo}).toString() == QLatin1String("S"))
      Anota(trabajo + QStringLiteral("/hechas.conteos"), QStringLiteral("conteo %1").arg(conteo));
    AnotaMensajes(mensajes);
    ui::DialogTester::clear();
    QThread::msleep(2000);
  }
  return 0;
}

// The cancelling worker: a stored ticket of the day, chosen at random, cancelled.
int Cancela(const QString& carpeta, const QString& trabajo, int venta0) {
  if (!Conecta(carpeta)) return 2;
  db::TZConnection& cn = dm::dmDatos->sqlBase;
  const QString mensajes = trabajo + QStringLiteral("/mensajes.cancela");
  const Catalogo cat(cn);
  std::mt19937 rng(unsigned(QDateTime::currentMSecsSinceEpoch()));
  while (!Alto(trabajo)) {
    QThread::msleep(500 + rng() % 2000);
    const int n = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > :p0 AND estatus = 'A'"), {venta0});
    if (n == 0) continue;
    const int venta = Entero(cn, QStringLiteral("SELECT FIRST 1 SKIP %1 clave FROM ventas WHERE clave > :p0 "
                                                "AND estatus = 'A' ORDER BY clave").arg(int(rng() % unsigned(n))),
                             {venta0});
    try {
      if (CancelaVenta::CancelaVenta(cn, venta, QStringLiteral("TICKET"), cat.tienda))
        Anota(trabajo + QStringLiteral("/hechas.cancela"), QStringLiteral("cancelada %1").arg(venta));
    } catch (const std::exception& e) {
      Anota(mensajes, QStringLiteral("Error: ") + QString::fromUtf8(e.what()).simplified());
    }
  }
  return 0;
}

// One backup of the server's database, as the program's backup makes it into its folder.
int Respalda(const QString& carpeta, const QString& trabajo) {
  os::setProgramFolder(carpeta);
  const Respaldo::TResultadoGbak r = Respaldo::EjecutaRespaldo(Respaldo::OrdenRespaldo(QDateTime::currentDateTime()));
  Anota(trabajo + QStringLiteral("/hechas.respaldo"), r.Ok ? QStringLiteral("respaldo ") + r.Archivo
                                                           : QStringLiteral("fallido ") + r.Error.simplified());
  return r.Ok ? 0 : 4;
}

// --- The day ---

struct Trabajador {
  QString rol;          // "caja", "trastienda", "conteos", "cancela", "respaldo"
  QStringList args;
  std::unique_ptr<QProcess> proceso;
  int arranques = 0, muertes = 0, salidas = 0;
};

QStringList LeeLineas(const QString& archivo) {
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Text of the engine that must never reach a person.
bool TextoCrudo(const QString& s) {
  static const QRegularExpression crudo(
      QStringLiteral("Dynamic SQL|SQL error|SQLCODE|deadlock|update conflicts|lock conflict|arithmetic exception|"
                     "numeric overflow|string truncation|violation of|isc_|gds_|Currency overflow|"
                     "bad_alloc|std::|Statement failed|attempt to store"),
      QRegularExpression::CaseInsensitiveOption);
  return crudo.match(s).hasMatch();
}

int Jornada() {
  const qint64 duracion = qEnvironmentVariableIsSet("TOLVAR_JORNADA_MS") ? qgetenv("TOLVAR_JORNADA_MS").toLongLong() : 600000;
  QStringList fallas;
  const QString clave = QString::fromLatin1(kClave);
  testenv::ServidorFirebird servidor(clave);
  QString error;
  if (!servidor.Inicia(&error)) {
    qCritical("the private server did not start: %s", qPrintable(error));
    return 1;
  }
  const QString base = servidor.Base();
  const QString host = QStringLiteral("127.0.0.1/%1").arg(servidor.Puerto());
  qputenv("ISC_USER", "SYSDBA");
  qputenv("ISC_PASSWORD", clave.toUtf8());

  // One program folder per process, each pointed at the server with its own register number.
  std::vector<std::unique_ptr<testenv::ProgramFolder>> carpetas;
  auto carpeta = [&](int caja) {
    carpetas.push_back(std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo")));
    testenv::ProgramFolder& c = *carpetas.back();
    if (carpetas.size() == 1 && !servidor.PonBase(c.ventas())) qFatal("the demo database could not be put on the server");
    QFile::remove(c.ventas());
    servidor.EscribeConexion(c.file(QStringLiteral("config.ini")), base);
    ini::TIniFile(c.file(QStringLiteral("config.ini"))).WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QString::number(caja));
    return c.path();
  };

  db::TZConnection conn;
  QTemporaryDir trabajo;
  std::vector<Trabajador> trabajadores;
  auto agrega = [&](const QString& rol, const QStringList& args) {
    Trabajador t;
    t.rol = rol;
    t.args = args;
    trabajadores.push_back(std::move(t));
  };
  for (int c = 1; c <= kCajas; ++c)
    agrega(QStringLiteral("caja"), {QStringLiteral("--caja"), carpeta(c), trabajo.path(), QString::number(c)});
  servidor.Asigna(conn, base);
  conn.Connect();
  // Stock that never runs out, sales below zero allowed, and where everything starts.
  db::TSql(conn, QStringLiteral("UPDATE config SET cantidadnegativa = 'S'")).Ejecuta();
  const Catalogo cat(conn);
  for (size_t i = 0; i < cat.claves.size(); ++i)
    if (cat.claves[i] <= 0) {
      qCritical("the demo shop has no article %s", qPrintable(Articulos().at(int(i))));
      return 1;
    }
  for (int art : cat.claves) {
    if (Existencias::Existencia(conn, cat.tienda, art) < Currency(100000))
      db::TSql(conn, QStringLiteral("UPDATE almacen_existencia SET existencia = 100000 WHERE cveArticulo = :a AND cveAlmacen = :t"))
          .p(QStringLiteral("a"), art)
          .p(QStringLiteral("t"), cat.tienda)
          .Ejecuta();
  }
  const int venta0 = Entero(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM ventas"));
  const int compra0 = Entero(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM compras"));
  const int historial0 = Entero(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM historialexistencia"));
  const int inventario0 = Entero(conn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM inventario"));
  std::map<std::pair<int, int>, Currency> inicial;   // (warehouse, article) -> stock
  {
    db::TSql s(conn, QStringLiteral("SELECT cveAlmacen, cveArticulo, existencia FROM almacen_existencia"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      inicial[{q.Fields(0).AsInteger(), q.Fields(1).AsInteger()}] = q.Fields(2).AsCurrency();
  }
  conn.Disconnect();

  for (int n = 1; n <= kTrastiendas; ++n)
    agrega(QStringLiteral("trastienda"), {QStringLiteral("--trastienda"), carpeta(10 + n), trabajo.path(), QString::number(n)});
  agrega(QStringLiteral("conteos"), {QStringLiteral("--conteos"), carpeta(20), trabajo.path()});
  agrega(QStringLiteral("cancela"), {QStringLiteral("--cancela"), carpeta(21), trabajo.path(), QString::number(venta0)});
  const QString carpetaRespaldo = carpeta(22);
  agrega(QStringLiteral("respaldo"), {QStringLiteral("--respaldo"), carpetaRespaldo, trabajo.path()});
  Trabajador& respaldo = trabajadores.back();

  auto inicia = [&](Trabajador& t) {
    t.proceso = std::make_unique<QProcess>();
    t.proceso->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    t.proceso->setStandardOutputFile(QProcess::nullDevice());
    t.proceso->start(QCoreApplication::applicationFilePath(), t.args);
    t.proceso->waitForStarted(10000);
    ++t.arranques;
  };
  auto vivo = [](const Trabajador& t) { return t.proceso && t.proceso->state() != QProcess::NotRunning; };

  std::mt19937 rng(20261214);
  QElapsedTimer reloj;
  reloj.start();
  qint64 siguienteRespaldo = 0, siguienteMuerte = 3000 + rng() % 5000;
  while (reloj.elapsed() < duracion) {
    for (Trabajador& t : trabajadores) {
      if (&t == &respaldo) continue;
      if (t.proceso) t.proceso->waitForFinished(0);
      if (!vivo(t)) {
        if (t.proceso && t.proceso->exitStatus() == QProcess::NormalExit) ++t.salidas;
        inicia(t);
      }
    }
    if (reloj.elapsed() >= siguienteRespaldo) {
      if (respaldo.proceso) respaldo.proceso->waitForFinished(0);
      if (!vivo(respaldo)) inicia(respaldo);
      siguienteRespaldo += kMsRespaldo;
    }
    if (reloj.elapsed() >= siguienteMuerte) {
      std::vector<Trabajador*> vivos;
      for (Trabajador& t : trabajadores)
        if (vivo(t)) vivos.push_back(&t);
      if (!vivos.empty()) {
        Trabajador* t = vivos[rng() % vivos.size()];
        ::kill(pid_t(t->proceso->processId()), SIGKILL);
        t->proceso->waitForFinished(5000);
        ++t->muertes;
      }
      siguienteMuerte = reloj.elapsed() + 3000 + rng() % 5000;
    }
    QThread::msleep(200);
  }
  // The day ends: every worker finishes what it is doing; one that does not is killed.
  testenv::EscribeArchivo(trabajo.filePath(QStringLiteral("alto")), QStringLiteral("1"));
  for (Trabajador& t : trabajadores)
    if (vivo(t) && !t.proceso->waitForFinished(120000)) {
      ::kill(pid_t(t.proceso->processId()), SIGKILL);
      t.proceso->waitForFinished(5000);
      ++t.muertes;
    }
  // A gbak whose backup process was killed runs to its end on its own (two minutes at most).
  for (int i = 0; i < 120 && QProcess::execute(QStringLiteral("pgrep"), {QStringLiteral("-f"), host + QLatin1Char(':')}) == 0; ++i)
    QThread::sleep(1);

  // --- The checks ---
  servidor.Asigna(conn, base);
  conn.Connect();
  const int ventas = Entero(conn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > :p0"), {venta0});
  const int canceladas = Entero(conn, QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > :p0 AND estatus = 'C'"), {venta0});
  const int compras = Entero(conn, QStringLiteral("SELECT COUNT(*) FROM compras WHERE clave > :p0"), {compra0});
  const int conteos = Entero(conn, QStringLiteral("SELECT COUNT(*) FROM inventario WHERE clave > :p0 AND aplicado = 'S'"), {inventario0});
  const int mermas = Entero(conn, QStringLiteral("SELECT COUNT(*) FROM historialexistencia WHERE clave > :p0 AND evento = :p1"),
                            {historial0, int(rezConsts::eMerma)});

  // Every sale whole or absent; a cancelled one with its cancellation's history.
  const struct {
    const char* que;
    const char* sql;
  } enteras[] = {
      // :p1 a sale, :p2 a return, :p3 a cancellation
      {"sales without their one document", "SELECT COUNT(*) FROM ventas v WHERE v.clave > :p0 AND "
                                           "(SELECT COUNT(*) FROM comprobantes c WHERE c.venta = v.clave) <> 1"},
      {"sales without lines", "SELECT COUNT(*) FROM ventas v WHERE v.clave > :p0 AND "
                              "NOT EXISTS (SELECT 1 FROM ventasdet d WHERE d.venta = v.clave)"},
      {"sales without payment", "SELECT COUNT(*) FROM ventas v WHERE v.clave > :p0 AND "
                                "NOT EXISTS (SELECT 1 FROM ventaspago p WHERE p.venta = v.clave)"},
      {"sales without their history", "SELECT COUNT(*) FROM ventas v WHERE v.clave > :p0 AND (SELECT COUNT(*) FROM "
                                      "historialexistencia h WHERE h.cvemovto = v.clave AND h.evento IN (:p1, :p2)) <> 1"},
      {"cancelled sales without their cancellation's history",
       "SELECT COUNT(*) FROM ventas v WHERE v.clave > :p0 AND v.estatus = 'C' AND (SELECT COUNT(*) FROM "
       "historialexistencia h WHERE h.cvemovto = v.clave AND h.evento = :p3) <> 1"},
      {"active sales with a cancellation's history",
       "SELECT COUNT(*) FROM ventas v WHERE v.clave > :p0 AND v.estatus = 'A' AND EXISTS (SELECT 1 FROM "
       "historialexistencia h WHERE h.cvemovto = v.clave AND h.evento = :p3)"},
  };
  for (const auto& e : enteras) {
    const int n = Entero(conn, QString::fromLatin1(e.sql),
                         {venta0, int(rezConsts::eVenta), int(rezConsts::eDevolucion), int(rezConsts::eCancelarVenta)});
    if (n) fallas << QStringLiteral("%1: %2").arg(QLatin1String(e.que)).arg(n);
  }
  {
    const int n = Entero(conn, QStringLiteral("SELECT COUNT(*) FROM compras c WHERE c.clave > :p0 AND (NOT EXISTS "
                                              "(SELECT 1 FROM comprasdet d WHERE d.compra = c.clave) OR (SELECT COUNT(*) "
                                              "FROM historialexistencia h WHERE h.cvemovto = c.clave AND h.evento = :p1) <> 1)"),
                         {compra0, int(rezConsts::eCompra)});
    if (n) fallas << QStringLiteral("purchases without their lines or their one history entry: %1").arg(n);
    const int abiertas = Entero(conn, QStringLiteral("SELECT COUNT(*) FROM InventarioBackup b JOIN inventario i ON "
                                                     "i.clave = b.inventario WHERE i.clave > :p0 AND i.aplicado = 'S'"),
                                {inventario0});
    if (abiertas) fallas << QStringLiteral("open lines of applied counts: %1").arg(abiertas);
  }
  // No document number twice.
  {
    const int n = Entero(conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT c.tipo, c.numero FROM comprobantes c "
                                              "WHERE EXISTS (SELECT 1 FROM comprobantes d WHERE d.tipo = c.tipo AND "
                                              "d.numero = c.numero AND d.venta > :p0) "
                                              "GROUP BY c.tipo, c.numero HAVING COUNT(*) > 1)"),
                         {venta0});
    if (n) fallas << QStringLiteral("document numbers held twice: %1").arg(n);
  }

  // The history: whole entries, each before ± moved = after, chained from the start to the end.
  // An entry of a document with several lines of one article has a before, moved and after
  // row for each line: the before and after rows all hold the article's stock before and after
  // the document, and the moved rows add up to the difference.
  struct Entrada {
    Currency antes, movido, despues;
    std::vector<Currency> antesTodos, despuesTodos;
    int filas = 0, movidos = 0;
    int evento = 0;
  };
  std::map<std::tuple<int, int, int>, Entrada> historial;   // (header, warehouse, article)
  {
    db::TSql s(conn, QStringLiteral("SELECT h.clave, h.almacen, d.articulo, d.modulo, d.existencia, d.cantidadequi, h.evento "
                                    "FROM historialexistencia h JOIN historialexistenciadet d ON d.historial = h.clave "
                                    "WHERE h.clave > :p0"));
    s.p(QStringLiteral("p0"), historial0);
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      Entrada& e = historial[{q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), q.Fields(2).AsInteger()}];
      const Currency existencia = q.Fields(4).AsCurrency();
      e.evento = q.Fields(6).AsInteger();
      switch (q.Fields(3).AsInteger()) {
      case rezConsts::seBeforeChange:
        e.antes = existencia;
        e.antesTodos.push_back(existencia);
        break;
      case rezConsts::seOnChange: {
        const Currency m = existencia * q.Fields(5).AsCurrency();
        e.movido += m < Currency() ? -m : m;
        ++e.movidos;
        break;
      }
      case rezConsts::seAfterChange:
        e.despues = existencia;
        e.despuesTodos.push_back(existencia);
        break;
      }
      ++e.filas;
    }
  }
  std::map<std::pair<int, int>, std::map<Currency, int>> grados;   // out - in of each stock value
  std::map<std::pair<int, int>, Currency> movido;
  int malas = 0;
  std::map<int, int> malasPorEvento;
  for (const auto& [llave, e] : historial) {
    const auto [h, almacen, art] = llave;
    const Currency paso = e.despues - e.antes;
    // A count's middle row holds the quantity counted, not the move.
    const bool cuadra = e.evento == rezConsts::eInventario || paso == e.movido || paso == -e.movido;
    const int n = int(e.antesTodos.size());
    const bool iguales = std::all_of(e.antesTodos.begin(), e.antesTodos.end(), [&](Currency v) { return v == e.antes; }) &&
                         std::all_of(e.despuesTodos.begin(), e.despuesTodos.end(), [&](Currency v) { return v == e.despues; });
    if (n == 0 || e.movidos != n || int(e.despuesTodos.size()) != n || !iguales || !cuadra) {
      ++malasPorEvento[e.evento];
      if (++malas <= 5)
        fallas << QStringLiteral("history %1 (event %7), article %2: %3 rows, before %4, moved %5, after %6")
                      .arg(h).arg(art).arg(e.filas).arg(e.antes.toString(), e.movido.toString(), e.despues.toString())
                      .arg(e.evento);
      continue;
    }
    ++grados[{almacen, art}][e.antes];
    --grados[{almacen, art}][e.despues];
    movido[{almacen, art}] += paso;
  }
  if (malas > 0) {
    QStringList porEvento;
    for (const auto& [ev, n] : malasPorEvento) porEvento << QStringLiteral("event %1: %2").arg(ev).arg(n);
    fallas << QStringLiteral("%1 history entries in all do not add up (%2)").arg(malas).arg(porEvento.join(QStringLiteral(", ")));
  }
  int cadenas = 0, rotas = 0, descuadres = 0;
  for (const auto& [llave, m] : movido) {
    const Currency ini = inicial.count(llave) ? inicial.at(llave) : Currency();
    const Currency fin = Existencias::Existencia(conn, llave.first, llave.second);
    ++cadenas;
    if (ini + m != fin) {
      if (++descuadres <= 5)
        fallas << QStringLiteral("warehouse %1, article %2: start %3 + history's moves %4 != stock %5")
                      .arg(llave.first).arg(llave.second).arg(ini.toString(), m.toString(), fin.toString());
    }
    // One chain from ini to fin: each stock value is left as often as it is reached, but the
    // start once more and the end once less.
    std::map<Currency, int> g = grados[llave];
    ++g[fin];
    --g[ini];
    for (const auto& [v, d] : g)
      if (d != 0) {
        if (++rotas <= 5)
          fallas << QStringLiteral("warehouse %1, article %2: the history is not one chain at %3 (%4)")
                        .arg(llave.first).arg(llave.second).arg(v.toString()).arg(d);
        break;
      }
  }

  // Every backup restorable; no partial file left beside them.
  int respaldos = 0, restaurados = 0, parciales = 0;
  {
    const QDir dir(carpetaRespaldo + QStringLiteral("/Backup"));
    for (const QString& f : dir.entryList({QStringLiteral("*.fbk")}, QDir::Files)) {
      ++respaldos;
      const QString destino = servidor.Raiz() + QStringLiteral("/restaurada.%1.fdb").arg(respaldos);
      try {
        db::RestoreDatabase(dir.filePath(f), destino, false, host, [](db::TZConnection& c) {
          if (db::TSql(c, QStringLiteral("SELECT COUNT(*) FROM articulos")).Escalar().toInt() <= 0)
            throw std::runtime_error("sin artículos");
        });
        ++restaurados;
        db::TZConnection r;
        servidor.Asigna(r, destino);
        r.Connect();
        r.DropDatabase();
      } catch (const std::exception& e) {
        fallas << QStringLiteral("backup %1 does not restore: %2").arg(f, QString::fromUtf8(e.what()));
      }
    }
    parciales = int(dir.entryList(QDir::Files | QDir::Hidden).size()) - respaldos;
  }

  // No raw engine text in any message shown.
  std::map<QString, int> textos;
  int mostrados = 0;
  for (const QString& f : QDir(trabajo.path()).entryList({QStringLiteral("mensajes.*")}, QDir::Files)) {
    int crudos = 0;
    QString ejemplo;
    for (const QString& l : LeeLineas(trabajo.filePath(f))) {
      ++mostrados;
      ++textos[QString(l).replace(QRegularExpression(QStringLiteral("[0-9]+")), QStringLiteral("N"))];
      if (TextoCrudo(l) && crudos++ == 0) ejemplo = l;
    }
    if (crudos) fallas << QStringLiteral("%1 showed raw engine text %2 times, the first: %3").arg(f).arg(crudos).arg(ejemplo);
  }

  const int hechasTrastienda =
      int(LeeLineas(trabajo.filePath(QStringLiteral("hechas.trastienda.1"))).size() +
          LeeLineas(trabajo.filePath(QStringLiteral("hechas.trastienda.2"))).size());
  QTextStream out(stdout);
  out << "Jornada de " << reloj.elapsed() / 1000 << " s en un servidor privado\n";
  out << "ventas guardadas " << ventas << " (canceladas " << canceladas << "), compras " << compras
      << ", guardados de merma " << mermas << ", conteos aplicados " << conteos << " (pasos anotados por la trastienda "
      << hechasTrastienda << ")\n";
  out << "respaldos escritos " << respaldos << ", restaurados " << restaurados << ", parciales que quedan " << parciales
      << " (ejecuciones: " << LeeLineas(trabajo.filePath(QStringLiteral("hechas.respaldo"))).join(QStringLiteral("; ")) << ")\n";
  out << "historial: " << historial.size() << " entradas, " << cadenas << " cadenas de existencia revisadas\n";
  int muertes = 0;
  for (const Trabajador& t : trabajadores) {
    out << "  " << t.rol << ' ' << t.args.value(t.args.size() - 1) << ": arranques " << t.arranques << ", kill -9 "
        << t.muertes << ", salidas " << t.salidas << '\n';
    muertes += t.muertes;
  }
  out << "kill -9 en total " << muertes << "; mensajes mostrados " << mostrados << '\n';
  for (const auto& [t, n] : textos) out << "  " << n << " x " << t << '\n';
  if (!fallas.isEmpty()) {
    out << "FALLAS (" << fallas.size() << "):\n";
    for (const QString& f : fallas) out << "  " << f << '\n';
  } else {
    out << "sin fallas\n";
  }
  out.flush();
  conn.Disconnect();
  return fallas.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testenv::initTestProcess();
  const QStringList a = app.arguments();
  const QString rol = a.value(1);
  if (rol == QLatin1String("--caja")) return Caja(a.value(2), a.value(3), a.value(4).toInt());
  if (rol == QLatin1String("--trastienda")) return Trastienda(a.value(2), a.value(3), a.value(4).toInt());
  if (rol == QLatin1String("--conteos")) return Conteos(a.value(2), a.value(3));
  if (rol == QLatin1String("--cancela")) return Cancela(a.value(2), a.value(3), a.value(4).toInt());
  if (rol == QLatin1String("--respaldo")) return Respalda(a.value(2), a.value(3));
  return Jornada();
}
