// An apply of a count or a shrinkage save killed in the middle leaves the stock wholly before
// or wholly after it. A child process runs, over and over, the count window's "Afectar
// existencias" on an open count of 2 000 articles (its two passes: the first applies the half
// counted at its stock, the second the half counted otherwise) and, before each count and
// between its passes, the shrinkage window's "Guardar" of three lines (one of them a box of
// 12). It is killed with SIGKILL at a random moment (support/Caida.h); after each kill:
//   - each count is open with all its lines, none applied or only those counted at their stock
//     (a committed first pass), or closed: aplicado 'S', every line archived with stored 1,
//     one inventdet row per article, no line left open;
//   - the stock of each counted article is the counted total of the latest applied line of it,
//     or its starting stock when none was applied;
//   - every stock-history entry of a count has its before, quantity and after rows for each
//     article of its pass, and there is one per pass applied; its after rows are the counted
//     totals;
//   - the shrinkage rows come in whole saves, each with its history entry of three rows per
//     line, whose before less the quantity times its unit's factor is its after; the open
//     shrinkage list holds the three lines or none; the stock of each shrinkage article is the
//     start less what the saves took;
//   - every apply and save the child reported as committed is there.
//
// A count left open by a killed child is applied by the next one; a shrinkage list left
// unsaved is dropped by it.
#include "catalogue/Existencias.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/shrinkage/Mermas.h"
#include "support/Caida.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

#include <map>

using money::Currency;

namespace {

constexpr int kRondas = 25;
constexpr int kArticulos = 2000;
constexpr int kExistencia0 = 20;       // starting stock of each counted article
constexpr int kExistenciaMerma = 100000;
const QString kPrefijo = QStringLiteral("CAIDA ");

// What the child needs of the parent's catalogue, handed over in CAIDA_CONTEO.
struct Claves {
  int inventario0 = 0, historial0 = 0, tienda = 0, pieza = 0, caja = 0, primero = 0;
  int merma[3] = {0, 0, 0};
  QString Texto() const {
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
        .arg(inventario0).arg(historial0).arg(tienda).arg(pieza).arg(caja).arg(primero)
        .arg(merma[0]).arg(merma[1]).arg(merma[2]);
  }
  static Claves De(const QString& t) {
    const QStringList v = t.split(QLatin1Char(','));
    Claves c;
    int* campos[] = {&c.inventario0, &c.historial0, &c.tienda, &c.pieza, &c.caja, &c.primero,
                     &c.merma[0], &c.merma[1], &c.merma[2]};
    for (int i = 0; i < 9 && i < v.size(); ++i) *campos[i] = v.at(i).toInt();
    return c;
  }
};

QVariant Valor(db::TZConnection& cn, const QString& sql, const QVariantList& args = {}) {
  db::TSql s(cn, sql);
  for (int i = 0; i < args.size(); ++i) s.p(QStringLiteral("p%1").arg(i), args[i]);
  return s.Escalar();
}
int Entero(db::TZConnection& cn, const QString& sql, const QVariantList& args = {}) { return Valor(cn, sql, args).toInt(); }

// --- The child: apply after apply, save after save ---

// The open count a killed child left, or a new one: the even articles counted at their stock,
// the odd ones at another quantity, all in the base unit. Header and lines in one transaction.
int Conteo(db::TZConnection& cn, const Claves& k) {
  const int abierto = Entero(cn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM inventario WHERE clave > :p0 "
                                                "AND aplicado = 'N'"), {k.inventario0});
  if (abierto) return abierto;
  db::TTransaccion t(cn);
  const int n = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM inventario WHERE clave > :p0"), {k.inventario0}) + 1;
  db::TSql ins(cn, QStringLiteral("INSERT INTO inventario (fecha, aplicado, almacen, descrip) "
                                  "VALUES (CURRENT_DATE, 'N', :a, :d) RETURNING clave"));
  ins.p(QStringLiteral("a"), k.tienda).p(QStringLiteral("d"), kPrefijo + QString::number(n)).Ejecuta();
  const int clave = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
  db::TSql(cn, QStringLiteral("INSERT INTO InventarioBackup (inventario, existencia, articulo, cantidad, cantJuego, "
                              "juego, updok, orden, pass, stored, unidad, CantidadTotal) "
                              "SELECT :inv, ae.existencia, a.clave, c.cantidad, 0, 'N', '0', a.clave - :desde, 0, 0, a.unidade, c.cantidad "
                              "FROM articulos a JOIN almacen_existencia ae "
                              "ON (ae.cveArticulo = a.clave AND ae.cveAlmacen = :almacen) "
                              "JOIN (SELECT ae2.cveArticulo AS articulo, CASE WHEN MOD(ae2.cveArticulo, 2) = 0 "
                              "  THEN ae2.existencia ELSE MOD(ae2.existencia + :d, 30) + 1 END AS cantidad "
                              "  FROM almacen_existencia ae2 WHERE ae2.cveAlmacen = :almacen) c ON (c.articulo = a.clave) "
                              "WHERE a.clave >= :desde AND a.clave < :hasta"))
      .p(QStringLiteral("inv"), clave)
      .p(QStringLiteral("desde"), k.primero)
      .p(QStringLiteral("hasta"), k.primero + kArticulos)
      .p(QStringLiteral("almacen"), k.tienda)
      .p(QStringLiteral("d"), n % 28 + 1)   // never 29: an odd line never lands on its stock
      .Ejecuta();
  t.Commit();
  return clave;
}

// Both passes of the count window's apply, with entre run between them.
void Aplica(int conteo, int vuelta, const std::function<void()>& entre) {
  Inventario::TfrmInventario frm(nullptr);
  frm.resize(1366, 700);
  frm.show();
  for (int i = 0; i < frm.InventariosManager.Count(); ++i)
    if (frm.InventariosManager.Items(i)->Clave == conteo)
      frm.lstInventarios->setCurrentIndex(frm.lstInventarios->model()->index(i, 3));
  frm.btnSeleccionarClick();
  if (frm.ArticulosManager.Count() != kArticulos) qFatal("count %d opened with %d lines", conteo, frm.ArticulosManager.Count());
  for (int pasada = 0; pasada < 2 && frm.ArticulosManager.Count() > 0; ++pasada) {
    if (pasada == 1) entre();
    ui::DialogTester::queueAnswer(ui::IDOK);
    frm.mnuAfectarClick();
  }
  if (frm.ArticulosManager.Count() != 0) qFatal("count %d (round %d) was not applied whole", conteo, vuelta);
}

// Three shrinkage lines, written as the window writes them while they are captured (one
// statement), then saved with "Guardar".
void Merma(db::TZConnection& cn, const Claves& k) {
  cn.ExecuteDirect(QStringLiteral("INSERT INTO MermasBackup (Clave, Articulo, Unidad, NombreUnidad, ControlInventario, "
                                  "Costo, Tipo, Orden, Cantidad) "
                                  "SELECT %1, 'MERMA 0', %4, 'PIEZA', 'N', 5, 3, 0, 1 FROM rdb$database UNION ALL "
                                  "SELECT %2, 'MERMA 1', %5, 'CAJA', 'N', 60, 3, 1, 2 FROM rdb$database UNION ALL "
                                  "SELECT %3, 'MERMA 2', %4, 'PIEZA', 'N', 5, 3, 2, 3 FROM rdb$database")
                       .arg(k.merma[0]).arg(k.merma[1]).arg(k.merma[2]).arg(k.pieza).arg(k.caja));
  Mermas::TfrmMermas frm(nullptr);
  if (frm.ArticulosManager.Count() != 3) qFatal("the shrinkage window opened with %d lines", frm.ArticulosManager.Count());
  frm.mnuPagarClick();
  if (frm.ArticulosManager.Count() != 0) qFatal("the shrinkage was not saved");
}

int Guarda(const QString& carpeta, unsigned semilla) {
  Q_UNUSED(semilla);
  testenv::Etapa(carpeta, "started");
  os::setProgramFolder(carpeta);
  testenv::initTestProcess();
  if (!dm::ConectaBaseDatos()) qFatal("cannot open %s", qPrintable(carpeta));
  testenv::Etapa(carpeta, "attached");
  rezConsts::iUsuarioActual = 1;
  rezConsts::TipoUsuarioActual = rezConsts::tuAdmin;
  db::TZConnection& cn = dm::dmDatos->sqlBase;
  const Claves k = Claves::De(QString::fromLatin1(qgetenv("CAIDA_CONTEO")));
  // The shrinkage the last child left unsaved goes.
  db::TSql(cn, QStringLiteral("DELETE FROM MermasBackup")).Ejecuta();
  int mermas = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM mermas WHERE clave = :p0"), {k.merma[0]});
  testenv::Listo(carpeta);
  const QString hechas = carpeta + QStringLiteral("/hechas.txt");
  auto merma = [&] {
    Merma(cn, k);
    testenv::Anota(hechas, QStringLiteral("M %1\n").arg(++mermas).toLatin1());
  };
  // A shrinkage save before each count and one between its passes, so the kills fall among
  // short saves as well as long applies.
  for (int vuelta = 0;; ++vuelta) {
    merma();
    const int conteo = Conteo(cn, k);
    Aplica(conteo, vuelta, merma);
    testenv::Anota(hechas, QStringLiteral("C %1\n").arg(conteo).toLatin1());
    ui::DialogTester::clear();
  }
}

} // namespace

class tst_caidaInventario : public QObject {
  Q_OBJECT

  Claves k_;
  int almacenado_ = 0;   // applied passes and saves, for the summary
  int revisado_ = 0;     // the last stock-history entry whose rows were checked

  QString revisa(db::TZConnection& cn, const QString& carpeta) {
    // The counts.
    QList<int> conteos;
    {
      db::TSql s(cn, QStringLiteral("SELECT clave FROM inventario WHERE clave > :c ORDER BY clave"));
      for (db::TZQuery& q = s.p(QStringLiteral("c"), k_.inventario0).Abre(); !q.Eof(); q.Next())
        conteos << q.Fields(0).AsInteger();
    }
    int abiertos = 0, aplicados = 0;
    for (int c : conteos) {
      const QString de = QStringLiteral("count %1: ").arg(c);
      const QString aplicado = Valor(cn, QStringLiteral("SELECT aplicado FROM inventario WHERE clave = :p0"), {c}).toString();
      const int backup = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM InventarioBackup WHERE inventario = :p0"), {c});
      const int full = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM InventarioFullDet WHERE inventario = :p0"), {c});
      const int det = Entero(cn, QStringLiteral("SELECT COUNT(DISTINCT articulo) FROM inventdet WHERE inventario = :p0"), {c});
      const int detFilas = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM inventdet WHERE inventario = :p0"), {c});
      if (aplicado == QLatin1String("S")) {
        ++aplicados;
        if (backup != 0 || full != kArticulos || det != kArticulos || detFilas != kArticulos)
          return de + QStringLiteral("applied with %1 open lines, %2 archived, %3 result rows").arg(backup).arg(full).arg(detFilas);
        if (const int n = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM InventarioFullDet WHERE inventario = :p0 AND "
                                                    "COALESCE(stored, 0) <> 1"), {c}))
          return de + QStringLiteral("%1 archived lines not stored").arg(n);
      } else {
        ++abiertos;
        if (backup != kArticulos || full != 0 || detFilas != 0)
          return de + QStringLiteral("open with %1 lines, %2 archived, %3 result rows").arg(backup).arg(full).arg(detFilas);
        // Nothing applied, or exactly a committed first pass: the lines counted at their stock.
        const int guardadas = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM InventarioBackup WHERE inventario = :p0 "
                                                        "AND stored = 1"), {c});
        const int iguales = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM InventarioBackup WHERE inventario = :p0 AND "
                                                      "cantidadtotal = existencia"), {c});
        const int ajenas = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM InventarioBackup WHERE inventario = :p0 AND "
                                                     "stored = 1 AND (cantidadtotal <> existencia OR pass <> 0)"), {c});
        if (ajenas || (guardadas != 0 && guardadas != iguales))
          return de + QStringLiteral("open with %1 of %2 lines stored (%3 not of the first pass)").arg(guardadas).arg(iguales).arg(ajenas);
      }
    }
    if (abiertos > 1) return QStringLiteral("%1 counts open").arg(abiertos);

    // The stock of the counted articles: the latest applied line, else the start.
    std::map<int, std::pair<int, Currency>> ultimo;   // article -> (count, counted total)
    int pasadas = 0;
    for (const QString& t : {QStringLiteral("InventarioBackup"), QStringLiteral("InventarioFullDet")}) {
      db::TSql s(cn, QStringLiteral("SELECT inventario, articulo, cantidadtotal FROM %1 WHERE inventario > :c AND "
                                    "stored = 1").arg(t));
      for (db::TZQuery& q = s.p(QStringLiteral("c"), k_.inventario0).Abre(); !q.Eof(); q.Next()) {
        auto& u = ultimo[q.Fields(1).AsInteger()];
        if (q.Fields(0).AsInteger() > u.first) u = {q.Fields(0).AsInteger(), q.Fields(2).AsCurrency()};
      }
      pasadas += Entero(cn, QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT inventario, pass FROM %1 WHERE "
                                           "inventario > :p0 AND stored = 1)").arg(t), {k_.inventario0});
    }
    {
      db::TSql s(cn, QStringLiteral("SELECT cveArticulo, existencia FROM almacen_existencia WHERE cveAlmacen = :a AND "
                                    "cveArticulo >= :d AND cveArticulo < :h"));
      s.p(QStringLiteral("a"), k_.tienda).p(QStringLiteral("d"), k_.primero).p(QStringLiteral("h"), k_.primero + kArticulos);
      int filas = 0;
      for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next(), ++filas) {
        const int a = q.Fields(0).AsInteger();
        const auto u = ultimo.find(a);
        const Currency esperada = u == ultimo.end() ? Currency(kExistencia0) : u->second.second;
        if (q.Fields(1).AsCurrency() != esperada)
          return QStringLiteral("article %1: stock %2, expected %3 (count %4)")
              .arg(a).arg(q.Fields(1).AsCurrency().toString(), esperada.toString())
              .arg(u == ultimo.end() ? 0 : u->second.first);
      }
      if (filas != kArticulos) return QStringLiteral("%1 stock rows of the %2 counted articles").arg(filas).arg(kArticulos);
    }

    // Stock history of the counts: whole entries, one per applied pass.
    {
      db::TSql s(cn, QStringLiteral("SELECT h.clave, "
                                    "(SELECT COUNT(*) FROM HistorialExistenciaDet d WHERE d.historial = h.clave AND d.modulo = 0), "
                                    "(SELECT COUNT(*) FROM HistorialExistenciaDet d WHERE d.historial = h.clave AND d.modulo = 1), "
                                    "(SELECT COUNT(*) FROM HistorialExistenciaDet d WHERE d.historial = h.clave AND d.modulo = 2), "
                                    "(SELECT COUNT(*) FROM HistorialExistenciaDet d WHERE d.historial = h.clave) "
                                    "FROM HistorialExistencia h WHERE h.clave > :h AND h.evento = :e"));
      s.p(QStringLiteral("h"), k_.historial0).p(QStringLiteral("e"), int(rezConsts::eInventario));
      int entradas = 0;
      for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next(), ++entradas) {
        const int m0 = q.Fields(1).AsInteger(), m1 = q.Fields(2).AsInteger(), m2 = q.Fields(3).AsInteger();
        if (m0 != kArticulos / 2 || m1 != m0 || m2 != m0 || q.Fields(4).AsInteger() != 3 * m0)
          return QStringLiteral("count history %1 not whole: %2 before, %3 quantity, %4 after rows")
              .arg(q.Fields(0).AsInteger()).arg(m0).arg(m1).arg(m2);
      }
      if (entradas != pasadas)
        return QStringLiteral("%1 count history entries for %2 applied passes").arg(entradas).arg(pasadas);
    }
    // Each history entry adds up: a count's after is what it counted; a shrinkage's after is
    // its before less the quantity times its unit's factor. Entries checked after an earlier
    // kill are not read again (a dead child leaves no entry to come below them).
    {
      struct Fases {
        Currency valor[3];
        Currency factor;
      };
      std::map<std::pair<int, int>, Fases> filas;   // (entry, article)
      std::map<int, int> eventos;
      db::TSql s(cn, QStringLiteral("SELECT h.clave, h.evento, d.articulo, d.modulo, d.existencia, d.cantidadequi "
                                    "FROM HistorialExistencia h JOIN HistorialExistenciaDet d ON (d.historial = h.clave) "
                                    "WHERE h.clave > :h"));
      for (db::TZQuery& q = s.p(QStringLiteral("h"), revisado_).Abre(); !q.Eof(); q.Next()) {
        const int m = q.Fields(3).AsInteger();
        if (m < 0 || m > 2) return QStringLiteral("history %1: phase %2").arg(q.Fields(0).AsInteger()).arg(m);
        Fases& f = filas[{q.Fields(0).AsInteger(), q.Fields(2).AsInteger()}];
        f.valor[m] = q.Fields(4).AsCurrency();
        if (m == 1) f.factor = q.Fields(5).AsCurrency();
        eventos[q.Fields(0).AsInteger()] = q.Fields(1).AsInteger();
      }
      for (const auto& [llave, f] : filas) {
        const bool conteo = eventos[llave.first] == int(rezConsts::eInventario);
        const Currency despues = conteo ? f.valor[1] : f.valor[0] - f.valor[1] * f.factor;
        if (f.valor[2] != despues)
          return QStringLiteral("%1 history %2, article %3: before %4, moved %5 x %6, after %7")
              .arg(conteo ? QStringLiteral("count") : QStringLiteral("shrinkage"))
              .arg(llave.first).arg(llave.second)
              .arg(f.valor[0].toString(), f.valor[1].toString(), f.factor.toString(), f.valor[2].toString());
      }
      if (!eventos.empty()) revisado_ = eventos.rbegin()->first;
    }

    // Shrinkage: whole saves with their history, the open list whole or empty, the stock.
    const int filasMerma = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM mermas WHERE clave IN (:p0, :p1, :p2)"),
                                  {k_.merma[0], k_.merma[1], k_.merma[2]});
    if (filasMerma % 3 != 0) return QStringLiteral("%1 shrinkage rows, not whole saves").arg(filasMerma);
    const int guardados = filasMerma / 3;
    for (int i = 0; i < 3; ++i)
      if (Entero(cn, QStringLiteral("SELECT COUNT(*) FROM mermas WHERE clave = :p0"), {k_.merma[i]}) != guardados)
        return QStringLiteral("shrinkage article %1 in %2 saves of %3").arg(i).arg(
            Entero(cn, QStringLiteral("SELECT COUNT(*) FROM mermas WHERE clave = :p0"), {k_.merma[i]})).arg(guardados);
    {
      db::TSql s(cn, QStringLiteral("SELECT h.clave, "
                                    "(SELECT COUNT(*) FROM HistorialExistenciaDet d WHERE d.historial = h.clave AND d.modulo = 0), "
                                    "(SELECT COUNT(*) FROM HistorialExistenciaDet d WHERE d.historial = h.clave AND d.modulo = 1), "
                                    "(SELECT COUNT(*) FROM HistorialExistenciaDet d WHERE d.historial = h.clave AND d.modulo = 2) "
                                    "FROM HistorialExistencia h WHERE h.clave > :h AND h.evento = :e"));
      s.p(QStringLiteral("h"), k_.historial0).p(QStringLiteral("e"), int(rezConsts::eMerma));
      int entradas = 0;
      for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next(), ++entradas)
        if (q.Fields(1).AsInteger() != 3 || q.Fields(2).AsInteger() != 3 || q.Fields(3).AsInteger() != 3)
          return QStringLiteral("shrinkage history %1 not whole").arg(q.Fields(0).AsInteger());
      if (entradas != guardados) return QStringLiteral("%1 shrinkage history entries for %2 saves").arg(entradas).arg(guardados);
    }
    const int abiertas = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM MermasBackup"));
    if (abiertas != 0 && abiertas != 3) return QStringLiteral("%1 open shrinkage lines").arg(abiertas);
    const int baja[3] = {1, 2 * 12, 3};   // per save, in base units
    for (int i = 0; i < 3; ++i) {
      const Currency ahora = Existencias::Existencia(cn, k_.tienda, k_.merma[i]);
      if (ahora != Currency(kExistenciaMerma - baja[i] * guardados))
        return QStringLiteral("shrinkage article %1: stock %2 after %3 saves").arg(i).arg(ahora.toString()).arg(guardados);
    }

    // What the child reported committed.
    QFile hechas(carpeta + QStringLiteral("/hechas.txt"));
    if (hechas.open(QIODevice::ReadOnly)) {
      for (const QByteArray& l : hechas.readAll().split('\n')) {
        const QList<QByteArray> c = l.split(' ');
        if (c.size() != 2) continue;
        const int n = c.at(1).toInt();
        if (c.at(0) == "C" && Valor(cn, QStringLiteral("SELECT aplicado FROM inventario WHERE clave = :p0"), {n}).toString() != QLatin1String("S"))
          return QStringLiteral("reported count %1 is not applied").arg(n);
        if (c.at(0) == "M" && n > guardados) return QStringLiteral("reported shrinkage save %1 is not stored").arg(n);
      }
    }
    almacenado_ = pasadas + guardados;
    Q_UNUSED(aplicados);
    return {};
  }

private Q_SLOTS:
  void soloAplicacionesYMermasCompletasTrasMatarlas() {
    testenv::ProgramFolder carpeta;
    QVERIFY(testenv::SinBarrido(carpeta.path() + QStringLiteral("/base/ventas.fdb")));
    {
      auto cn = carpeta.connect();
      k_.inventario0 = Entero(*cn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM inventario"));
      k_.historial0 = Entero(*cn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM HistorialExistencia"));
      revisado_ = k_.historial0;
      k_.tienda = Entero(*cn, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'"));
      k_.pieza = Entero(*cn, QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = 'PIEZA'"));
      k_.caja = Entero(*cn, QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = 'CAJA'"));
      QVERIFY(k_.tienda > 0 && k_.pieza > 0 && k_.caja > 0);
      QCOMPARE(Entero(*cn, QStringLiteral("SELECT COUNT(*) FROM MermasBackup")), 0);
      // 2 000 articles with consecutive keys counted in TIENDA, and three for shrinkage.
      const QString bloque = QStringLiteral(
          "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE a INTEGER; BEGIN "
          "  WHILE (i < %1) DO BEGIN "
          "    INSERT INTO articulos (desc_corta, desc_larga, precio1, ult_costo, costoprom, existencia, tipo, estatus, "
          "      unidade, cantidad_cnt) VALUES ('%2' || :i, '%2' || :i, 15, 5, 5, 0, 3, 'A', %3, 'S') RETURNING clave INTO :a; "
          "    INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, '%4' || LPAD(:i, 6, '0'), 'P'); "
          "    INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia) VALUES (%5, :a, 1, %6); "
          "    i = i + 1; "
          "  END "
          "END");
      cn->ExecuteDirect(bloque.arg(kArticulos).arg(kPrefijo).arg(k_.pieza).arg(QStringLiteral("889")).arg(k_.tienda).arg(kExistencia0));
      k_.primero = Entero(*cn, QStringLiteral("SELECT MIN(clave) FROM articulos WHERE desc_larga STARTING WITH :p0"), {kPrefijo});
      QCOMPARE(Entero(*cn, QStringLiteral("SELECT MAX(clave) FROM articulos WHERE desc_larga STARTING WITH :p0"), {kPrefijo}),
               k_.primero + kArticulos - 1);
      cn->ExecuteDirect(bloque.arg(3).arg(QStringLiteral("MERMA ")).arg(k_.pieza).arg(QStringLiteral("887")).arg(k_.tienda).arg(kExistenciaMerma));
      for (int i = 0; i < 3; ++i)
        k_.merma[i] = Entero(*cn, QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :p0"),
                             {QStringLiteral("MERMA %1").arg(i)});
      db::TSql(*cn, QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                                   "cantidad_base, codigo) VALUES (:a, :ue, 1, :ub, 12, '8870000099')"))
          .p(QStringLiteral("a"), k_.merma[1]).p(QStringLiteral("ue"), k_.caja).p(QStringLiteral("ub"), k_.pieza).Ejecuta();
    }
    testenv::TCaida caida;
    caida.Carpeta = carpeta.path();
    caida.Rondas = kRondas;
    caida.Semilla = 20261214;
    caida.EsperaMaxima = 2500;   // a whole cycle (open, two passes, shrinkage) takes about 2.5 s
    caida.Entorno.insert(QStringLiteral("CAIDA_CONTEO"), k_.Texto());
    if (!caida.Entorno.contains(QStringLiteral("QT_QPA_PLATFORM")))
      caida.Entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    caida.Revisa = [&](db::TZConnection& cn) { return revisa(cn, carpeta.path()); };
    caida.Guardados = [&](db::TZConnection&) { return almacenado_; };
    const QString falla = testenv::MataEnRondas(caida);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
  }
};

int principal_tst_caidaInventario(int argc, char** argv) {
  // The child drives the count and shrinkage windows: it needs a widget application.
  if (argc >= 4 && qstrcmp(argv[1], "--guarda") == 0) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return Guarda(QString::fromLocal8Bit(argv[2]), unsigned(QByteArray(argv[3]).toUInt()));
  }
  return testenv::MainCaida(argc, argv, Guarda, [](int argc, char** argv) {
    tst_caidaInventario tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
  });
}

#include "tst_caidaInventario.moc"

TOLVAR_PRINCIPAL(principal_tst_caidaInventario)
