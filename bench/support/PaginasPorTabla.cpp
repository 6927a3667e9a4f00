/*
 * Tells which pages of a database file changed and what they hold, by comparing hashes of the
 * whole file. The constructor reads the names of tables and indexes from the catalogue; Toma keeps
 * one hash per page; Cambios hashes again, reads back just the pages that differ and names them
 * from their headers. The file is opened directly, so the connection's Database has to be a path
 * this process can read.
 */
#include "PaginasPorTabla.h"

#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"

#include <QFile>
#include <cstring>

namespace bench {

namespace {

// The engine's page header (on-disk structure 12): the type first; a data page has its table
// at byte 20; a pointer page its table at byte 26; an index page its table at byte 28 and its
// index (RDB$INDEX_ID - 1) at byte 32.
enum : unsigned char {
  kCabecera = 1, kInventarioPaginas = 2, kInventarioTransacciones = 3, kPunteros = 4, kDatos = 5,
  kRaizIndices = 6, kIndice = 7, kBlob = 8, kGeneradores = 9,
};

// Copied byte by byte, so the offset needs no alignment; the value is read in the machine's own
// byte order.
quint16 Corto(const char* p, int desplazamiento) {
  quint16 v;
  std::memcpy(&v, p + desplazamiento, sizeof v);
  return v;
}

}  // namespace

// The names are read once, here: a table created later shows up under its number, as "(tabla
// 140)".
PaginasPorTabla::PaginasPorTabla(db::TZConnection& conn) : ruta_(conn.Database) {
  tamPagina_ = db::TSql(conn, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).Escalar().toInt();
  db::TSql t(conn, QStringLiteral("SELECT RDB$RELATION_ID, TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"));
  for (db::TZQuery& q = t.Abre(); !q.Eof(); q.Next()) tablas_.insert(q.Fields(0).AsInteger(), q.Fields(1).AsString());
  db::TSql i(conn, QStringLiteral("SELECT r.RDB$RELATION_ID, i.RDB$INDEX_ID, TRIM(i.RDB$INDEX_NAME) FROM RDB$INDICES i "
                                  "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = i.RDB$RELATION_NAME"));
  // The catalogue numbers indexes from 1 and the page from 0, hence the - 1. Relation 130 with
  // index 3 gets the key 130 * 256 + 2 = 33282, the same that Nombre builds from the page's bytes.
  for (db::TZQuery& q = i.Abre(); !q.Eof(); q.Next())
    indices_.insert(quint32(q.Fields(0).AsInteger()) << 8 | quint32(q.Fields(1).AsInteger() - 1), q.Fields(2).AsString());
}

std::vector<quint64> PaginasPorTabla::Huellas() const {
  std::vector<quint64> h;
  QFile f(ruta_);
  if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(ruta_));
  // Reads 1024 pages at a time, which keeps memory bounded on a large file and each block aligned
  // to whole pages.
  const qint64 bloque = qint64(tamPagina_) * 1024;
  QByteArray datos;
  for (;;) {
    datos = f.read(bloque);
    if (datos.isEmpty()) break;
    // The seed is fixed, so that an unchanged page gives the same hash in both readings. A tail
    // shorter than a page is left out.
    for (qsizetype p = 0; p + tamPagina_ <= datos.size(); p += tamPagina_)
      h.push_back(qHashBits(datos.constData() + p, size_t(tamPagina_), 0x9e3779b9));
  }
  return h;
}

void PaginasPorTabla::Toma() { huellas_ = Huellas(); }

QString PaginasPorTabla::Nombre(const char* p) const {
  switch (static_cast<unsigned char>(p[0])) {
    case kCabecera: return QStringLiteral("(cabecera)");
    case kInventarioPaginas: return QStringLiteral("(PIP)");
    case kInventarioTransacciones: return QStringLiteral("(TIP)");
    case kPunteros: return QStringLiteral("(punteros %1)").arg(tablas_.value(Corto(p, 26), QString::number(Corto(p, 26))));
    case kDatos: return tablas_.value(Corto(p, 20), QStringLiteral("(tabla %1)").arg(Corto(p, 20)));
    case kRaizIndices: return QStringLiteral("(raíz de índices)");
    case kIndice: {
      const quint32 llave = quint32(Corto(p, 28)) << 8 | quint32(static_cast<unsigned char>(p[32]));
      return indices_.value(llave, QStringLiteral("(índice %1/%2)").arg(Corto(p, 28)).arg(int(static_cast<unsigned char>(p[32]))));
    }
    case kBlob: return QStringLiteral("(blob)");
    case kGeneradores: return QStringLiteral("(generadores)");
    // A type not listed above is still counted, under its number, so that no changed page drops
    // out of the result unnamed.
    default: return QStringLiteral("(tipo %1)").arg(int(static_cast<unsigned char>(p[0])));
  }
}

std::map<QString, int> PaginasPorTabla::Cambios() {
  const std::vector<quint64> ahora = Huellas();
  std::map<QString, int> cambios;
  QFile f(ruta_);
  if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(ruta_));
  QByteArray pagina(tamPagina_, '\0');
  for (size_t n = 0; n < ahora.size(); ++n) {
    // Pages past the end of the earlier reading are new and count as changed. Without a previous
    // Toma there are no hashes, and the whole file counts.
    if (n < huellas_.size() && huellas_[n] == ahora[n]) continue;
    f.seek(qint64(n) * tamPagina_);
    // A page that cannot be read back whole is not counted, as there is no complete header to
    // trust.
    if (f.read(pagina.data(), tamPagina_) != tamPagina_) continue;
    ++cambios[Nombre(pagina.constData())];
  }
  huellas_ = ahora;
  return cambios;
}

}  // namespace bench
