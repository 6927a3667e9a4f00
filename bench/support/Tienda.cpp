/*
 * Builds the shop a benchmark runs on: a database with a given number of articles, in a folder set
 * as the program's. The constructor either copies a kept file or creates the database, fills it
 * through Carga, turns forced writes on and may keep a copy for later runs. Both ways end with
 * LeeClaves having filled claves, which maps an article's number to its key, and with the
 * connection closed and the file flushed to disk. The code of article i links the parts: Carga
 * writes it in SQL, Codigo builds it in C++ and LeeClaves reads it back.
 */
#include "Tienda.h"

#include "EscriturasForzadas.h"

#include "ProgramFolder.h"
#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace bench {

namespace {

// Width of the number inside a code. Codigo, the SQL of Carga and the length check in LeeClaves
// have to agree on it.
constexpr int kDigitos = 10;

// The shop's two taxes, as the demo shop has them; a bare database gets them.
struct TImpuesto {
  const char* nombre;
  int tasa;
  const char* valor;
  const char* sat;
};
const TImpuesto kImpuestos[] = {{"IVA16", 16, "0.160000", "002"}, {"IEPS8", 8, "0.080000", "003"}};

// Looks the tax up by name first, so a shop that already has it gets no second one; otherwise
// inserts it and returns the new key.
int Impuesto(db::TZConnection& conn, const TImpuesto& t) {
  const QString nombre = QString::fromLatin1(t.nombre);
  const QVariant clave = db::TSql(conn, QStringLiteral("SELECT MIN(clave) FROM impuestos WHERE nombre = :n"))
                             .p(QStringLiteral("n"), nombre)
                             .Escalar();
  if (clave.isValid()) return clave.toInt();
  db::TSql ins(conn, QStringLiteral("INSERT INTO impuestos (nombre, impuesto, tipofactor, valortasaocuota, "
                                    "trasladadoretenido, impuestolocal, clavesat) "
                                    "VALUES (:n, :t, 'Tasa', :v, 'T', '0', :s) RETURNING clave"));
  ins.p(QStringLiteral("n"), nombre)
      .p(QStringLiteral("t"), t.tasa)
      .p(QStringLiteral("v"), QString::fromLatin1(t.valor))
      .p(QStringLiteral("s"), QString::fromLatin1(t.sat))
      .Ejecuta();
  return ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
}

// Waits until the file is on disk. A shop copied or loaded just before is otherwise still
// being written back while the benchmark runs, and every commit or settings write that waits
// for the disk would wait for those hundreds of megabytes too, which no till does.
void Sincroniza(const QString& ruta) {
  // fsync needs an open descriptor, and one from this process serves: it flushes the file's pages
  // whoever wrote them. A file that cannot be opened is passed over.
  QFile f(ruta);
  if (f.open(QIODevice::ReadWrite)) ::fsync(f.handle());
}

// For rows the load cannot do without: a missing one ends the run with the query in the message.
int Clave(db::TZConnection& conn, const QString& sql) {
  const QVariant v = db::TSql(conn, sql).Escalar();
  if (!v.isValid()) qFatal("the shop lacks a row: %s", qPrintable(sql));
  return v.toInt();
}

}  // namespace

TiendaArticulos::TiendaArticulos(const OpcionesTienda& Opciones) : opciones(Opciones) {
  const QString cache = ArchivoCache();
  if (!cache.isEmpty() && QFileInfo::exists(cache)) {
    QElapsedTimer reloj;
    reloj.start();
    ruta = dir.filePath(QStringLiteral("ventas.fdb"));
    if (!QFile::copy(cache, ruta)) qFatal("cannot copy the kept shop %s", qPrintable(cache));
    // The copy inherits the permissions of the kept file, which may be read-only, and the database
    // has to be writable.
    QFile(ruta).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    os::setProgramFolder(dir.path());
    conn.Database = ruta;
    conn.Connect();
    LeeClaves();
    conn.Disconnect();
    // Checked but not set: the kept file was copied after forced writes were turned on, so the
    // setting comes with it.
    if (!EscriturasForzadas(ruta)) qFatal("the kept shop %s has forced writes off", qPrintable(cache));
    Sincroniza(ruta);
    segundos = double(reloj.elapsed()) / 1000.0;
    std::fprintf(stderr, "Copied %d articles from %s in %.1f s\n", opciones.articulos, qPrintable(cache), segundos);
    return;
  }
  if (opciones.carpetaDemo) {
    setup::FolderOptions o;
    o.demoData = true;
    // Loaded without forced writes; they are on before anything is timed.
    o.forcedWrites = false;
    setup::CreateProgramFolder(dir.path(), o);
    ruta = dir.filePath(QStringLiteral("base/ventas.fdb"));
  } else {
    ruta = dir.filePath(QStringLiteral("ventas.fdb"));
    setup::CreateDatabaseFromScripts(ruta, setup::VentasScripts(setup::defaultSourceDir(), true), false);
  }
  os::setProgramFolder(dir.path());
  conn.Database = ruta;
  conn.Connect();
  Carga();
  // The load's connection closes before the header is changed and the file copied. Forced writes
  // go on before the copy below, so that the kept file carries them too.
  conn.Disconnect();
  ActivaEscriturasForzadas(ruta);
  Sincroniza(ruta);
  if (!cache.isEmpty()) {
    // Written beside under another name and renamed: a run stopped halfway leaves no half file.
    QDir().mkpath(QFileInfo(cache).absolutePath());
    const QString parcial = cache + QStringLiteral(".parcial");
    QFile::remove(parcial);
    // The comma makes the partial file reach the disk before it takes its final name. rename does
    // not overwrite: if another run has already put the file there, it fails and the partial one
    // is removed.
    if (QFile::copy(ruta, parcial) && (Sincroniza(parcial), QFile::rename(parcial, cache)))
      std::fprintf(stderr, "Kept the shop as %s\n", qPrintable(cache));
    else
      QFile::remove(parcial);
  }
}

// Names the kept file after a hash of the options and of the text of the creation scripts, so a
// change in either leads to another file. An empty name means that nothing is kept or reused.
QString TiendaArticulos::ArchivoCache() const {
#ifdef TOLVAR_BENCH_CACHE_DIR
  if (opciones.cache.isEmpty() || opciones.carpetaDemo) return QString();
  const OpcionesTienda& o = opciones;
  QCryptographicHash resumen(QCryptographicHash::Sha256);
  // The parts are joined with a character that does not occur in ordinary text, so that "ab", "c"
  // and "a", "bc" hash differently; the statements in despues get a separator of their own.
  const QStringList partes = {QString::number(o.articulos), o.prefijo, o.precio, o.costo, o.descripcion,
                              o.descripcionCorta, o.categoria, o.departamento, o.existencia,
                              QString::number(o.unidad), o.porArticulo, o.despues.join(QChar(1))};
  resumen.addData(partes.join(QChar(0)).toUtf8());
  for (const QString& script : setup::VentasScripts(setup::defaultSourceDir(), true)) {
    QFile f(script);
    // With a script unread the hash would not stand for the whole schema, so the shop is built
    // afresh.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    resumen.addData(f.readAll());
  }
  return QStringLiteral("%1/%2-%3-%4.fdb")
      .arg(QStringLiteral(TOLVAR_BENCH_CACHE_DIR), o.cache)
      .arg(o.articulos)
      .arg(QString::fromLatin1(resumen.result().toHex().left(12)));
#else
  return QString();
#endif
}

// Article 42 gets the prefix followed by 0000000042.
QString TiendaArticulos::Codigo(int i) const {
  return opciones.prefijo + QStringLiteral("%1").arg(i, kDigitos, 10, QLatin1Char('0'));
}

// Loads everything inside the engine, in a loop that runs six inserts per article, or 600 000 for
// 100 000 articles, without a round trip for each. Statements per article come next, then the
// loose ones, and the keys are read last.
void TiendaArticulos::Carga() {
  QElapsedTimer reloj;
  reloj.start();
  const OpcionesTienda& o = opciones;
  const int unidad = o.unidad > 0 ? o.unidad : Clave(conn, QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = 'PIEZA'"));
  const int almacen = Clave(conn, QStringLiteral("SELECT MIN(clave) FROM almacenes WHERE nombre = 'TIENDA'"));
  const int iva = Impuesto(conn, kImpuestos[0]);
  const int ieps = Impuesto(conn, kImpuestos[1]);
  // The SQL twin of Codigo, to be used where the block has a variable i. The arg calls below fill
  // the lowest marker left at each step, so their order is the numbering; SQL text from the
  // options must not contain markers such as %1.
  const QString codigo = QStringLiteral("'%1' || LPAD(:i, %2, '0')").arg(o.prefijo).arg(kDigitos);
  // Unless the options give a short description, it is the first 50 characters of the long one.
  const QString corta = o.descripcionCorta.isEmpty() ? QStringLiteral("SUBSTRING(:d FROM 1 FOR 50)") : o.descripcionCorta;

  // Every value in the blocks is a number or an expression this program writes; the blocks run
  // as they are written (no client parameters), so their statements name the block's
  // variables with ":".
  conn.ExecuteDirect(QStringLiteral(
                         "EXECUTE BLOCK AS "
                         "DECLARE i INTEGER = 0; DECLARE a INTEGER; DECLARE p NUMERIC(18,4); DECLARE d VARCHAR(100); "
                         "BEGIN "
                         "  WHILE (i < %1) DO BEGIN "
                         "    p = %2; "
                         "    d = %3; "
                         "    INSERT INTO articulos (desc_corta, desc_larga, precio1, precio2, precio3, precio4, ult_costo, "
                         "      costoprom, desc_auto, tipo, estatus, iva, ieps, categoria, departamento, unidade, clavesat, "
                         "      claveobjetoimpuesto, precio_x_porcentaje, use_sn, ubicacion, catalogo, marca, modelo, color, "
                         "      talla, minimo, cantidad_cnt) "
                         "    VALUES (%4, :d, :p, :p, :p, :p, %5, %5, 'S', 3, 'A', 16, 8, %6, %7, %8, '50202306', '02', '0', "
                         "      '0', 1, 1, 1, 1, 1, 1, 2, 'S') RETURNING clave INTO :a; "
                         "    INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, %9, 'P'); "
                         "    INSERT INTO precios (articulo, unidad, precio) VALUES (:a, %8, :p); "
                         "    INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, %10); "
                         "    INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, %11); "
                         "    INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia, minimo, "
                         "      maximo, cantidad_cnt) VALUES (%12, :a, 1, %13, 2, 80, 'S'); "
                         "    i = i + 1; "
                         "  END "
                         "END")
                         .arg(o.articulos)
                         .arg(o.precio, o.descripcion, corta, o.costo, o.categoria, o.departamento)
                         .arg(unidad)
                         .arg(codigo)
                         .arg(iva)
                         .arg(ieps)
                         .arg(almacen)
                         .arg(o.existencia));

  // A second pass, because it finds each article by the code the first one wrote. The statements
  // may use :i, :a (the article's key) and :p (its price), and need their own closing semicolons,
  // since the loop's increment follows directly.
  if (!o.porArticulo.isEmpty())
    conn.ExecuteDirect(QStringLiteral("EXECUTE BLOCK AS "
                                      "DECLARE i INTEGER = 0; DECLARE a INTEGER; DECLARE p NUMERIC(18,4); "
                                      "BEGIN "
                                      "  WHILE (i < %1) DO BEGIN "
                                      "    a = (SELECT articulo FROM codigos WHERE codigo = %2); "
                                      "    p = %3; "
                                      "    %4 "
                                      "    i = i + 1; "
                                      "  END "
                                      "END")
                           .arg(o.articulos)
                           .arg(codigo, o.precio, o.porArticulo));
  // Run in the order given, once all articles exist, and before LeeClaves checks that their codes
  // are still complete.
  for (const QString& sql : o.despues) conn.ExecuteDirect(sql);
  LeeClaves();
  segundos = double(reloj.elapsed()) / 1000.0;
  std::fprintf(stderr, "Loaded %d articles in %.1f s\n", o.articulos, segundos);
}

// Rebuilds the table of keys from the database, so it serves a copied shop as well as one just
// loaded, and checks that the shop has exactly the articles asked for.
void TiendaArticulos::LeeClaves() {
  const OpcionesTienda& o = opciones;
  // The keys by article number, from the codes.
  claves.assign(size_t(o.articulos), 0);
  db::TSql s(conn, QStringLiteral("SELECT articulo, codigo FROM codigos WHERE codigo STARTING WITH :p"));
  int leidos = 0;
  for (db::TZQuery& q = s.p(QStringLiteral("p"), o.prefijo).Abre(); !q.Eof(); q.Next()) {
    const QString c = q.Fields(1).AsString().trimmed();
    // STARTING WITH also brings longer or shorter codes that share the prefix; those are not the
    // loader's and are skipped.
    if (c.size() != o.prefijo.size() + kDigitos) continue;
    bool ok = false;
    const int i = c.mid(o.prefijo.size()).toInt(&ok);
    // A code of the right length has to end in a number from 0 to articulos - 1 not seen before; a
    // slot still at 0 means not yet read. The code ending in 0000000042 fills claves[42].
    if (!ok || i < 0 || i >= o.articulos || claves[size_t(i)] != 0) qFatal("the shop's code %s is not its own", qPrintable(c));
    claves[size_t(i)] = q.Fields(0).AsInteger();
    ++leidos;
  }
  // Numbers in range and without repeats, as many as there are articles, mean that no slot was
  // left empty.
  if (leidos != o.articulos) qFatal("the shop has %d of its %d articles", leidos, o.articulos);
}

}  // namespace bench
