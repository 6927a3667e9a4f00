// A purchase save killed in the middle leaves only whole purchases behind. A child process
// saves purchase after purchase (every third one replacing the last active purchase, as F2 on
// a stored purchase and F10 do): the lines are written to the open-purchase rows first, as the
// screen does, then the purchase is paid in cash through the purchase save. The child is
// killed with SIGKILL at a random moment, over and over (support/Caida.h); after each kill:
//   - every stored purchase is whole: as many lines as its document number says, its cash
//     payment of its total, its stock-history header; a replaced purchase is cancelled, with
//     its cancellation's history, exactly when the purchase replacing it is stored;
//   - no row of a purchase whose header is missing, no history without its purchase;
//   - every purchase the child reported as committed is there, without open rows;
//   - the stock of each article and warehouse is the start plus the active purchases.
//
// Purchase k (1, 2, ...) of the whole run is the k-th compras row; its open rows carry ticket
// k, so after a kill only a ticket above the stored count may still have open rows. Its
// document is "K<k>-<lines>" or, replacing purchase m, "K<k>-<lines>-M<m>".
#include "catalogue/Existencias.h"
#include "platform/db/Sql.h"
#include "platform/os/Paths.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "sales/PagoTypes.h"
#include "support/Caida.h"
#include "support/CatalogoCompras.h"
#include "support/TestEnv.h"

#include <QtTest>

#include <map>
#include <random>

using money::Currency;

namespace {

constexpr int kRondas = 25;

// What the child needs of the parent's catalogue, handed over in CAIDA_COMPRA.
struct Claves {
  int compra0 = 0, historial0 = 0, tienda = 0, bodega = 0, caja = 0;
  int normal = 0, cajas = 0, granel = 0, kit = 0;
  QString Texto() const {
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
        .arg(compra0).arg(historial0).arg(tienda).arg(bodega).arg(caja).arg(normal).arg(cajas).arg(granel).arg(kit);
  }
  static Claves De(const QString& t) {
    const QStringList v = t.split(QLatin1Char(','));
    Claves c;
    int* campos[] = {&c.compra0, &c.historial0, &c.tienda, &c.bodega, &c.caja, &c.normal, &c.cajas, &c.granel, &c.kit};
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
Currency Dinero(db::TZConnection& cn, const QString& sql, const QVariantList& args = {}) {
  const QVariant v = Valor(cn, sql, args);
  return v.isValid() ? *Currency::parse(v.toString()) : Currency();
}

// --- The child: purchase after purchase ---

int Guarda(const QString& carpeta, unsigned semilla) {
  testenv::Etapa(carpeta, "started");
  os::setProgramFolder(carpeta);
  db::TZConnection cn;
  cn.Database = carpeta + QStringLiteral("/base/ventas.fdb");
  cn.Connect();
  testenv::Etapa(carpeta, "attached");
  const Claves k = Claves::De(QString::fromLatin1(qgetenv("CAIDA_COMPRA")));
  const int proveedor = Entero(cn, QStringLiteral("SELECT clave FROM proveedores WHERE nombre = 'PROVEEDOR DE COMPRAS'"));
  ComprasAreas::TComprasAreas areas(cn);
  areas.Caja = 1;
  areas.Usuario = 1;
  // The purchase the last child left open goes; the next one follows the stored ones.
  db::TSql(cn, QStringLiteral("DELETE FROM ComprasBackupDet WHERE caja = 1 AND usuario = 1")).Ejecuta();
  int numero = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM compras WHERE clave > :p0"), {k.compra0});
  std::mt19937 rng(semilla);
  testenv::Listo(carpeta);
  for (;;) {
    ++numero;
    ComprasTypes::TCompra compra;
    const int lineas = 1 + numero % 3;
    int reemplaza = 0;
    if (numero % 3 == 0)
      reemplaza = Entero(cn, QStringLiteral("SELECT MAX(clave) FROM compras WHERE clave > :p0 AND estatus = 'A'"),
                         {k.compra0});
    QString documento = QStringLiteral("K%1-%2").arg(numero).arg(lineas);
    if (reemplaza) documento += QStringLiteral("-M%1").arg(reemplaza);
    testenv::PreparaCompra(compra, proveedor, documento);
    compra.Ticket = numero;
    if (reemplaza) {
      compra.IsModify = true;
      compra.Clave = reemplaza;
    }
    for (int i = 0; i < lineas; ++i) {
      const int cantidad = 1 + int(rng() % 4);
      switch (rng() % 4) {
      case 0: testenv::RenglonCompra(cn, compra, k.normal, Currency(cantidad), Currency(10), 0, k.tienda); break;
      case 1: testenv::RenglonCompra(cn, compra, k.cajas, Currency(cantidad), Currency(120), k.caja, k.bodega); break;
      case 2: testenv::RenglonCompra(cn, compra, k.granel, Currency(cantidad), Currency(7), 0, k.tienda); break;
      default: testenv::RenglonCompra(cn, compra, k.kit, Currency(cantidad), Currency(50), 0, k.tienda); break;
      }
      areas.GuardaRenglon(compra, *compra.List().back());
    }
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, k.tienda);
    PagoTypes::TPagosManager pagos;
    testenv::PagoContado(pagos, p.rTotal);
    const CompraGuardado::TGuardado g = CompraGuardado::GuardaCompra(cn, compra, pagos, p);
    testenv::Anota(carpeta + QStringLiteral("/hechas.txt"), QStringLiteral("%1 %2\n").arg(g.Clave).arg(numero).toLatin1());
  }
}

} // namespace

class tst_caidaCompras : public QObject {
  Q_OBJECT

  Claves k_;
  std::map<std::pair<int, int>, Currency> stock0_;   // (article, warehouse) -> stock
  int revisadas_ = 0;

  QString revisa(db::TZConnection& cn, const QString& carpeta) {
    QList<int> compras;
    {
      db::TSql s(cn, QStringLiteral("SELECT clave FROM compras WHERE clave > :c ORDER BY clave"));
      for (db::TZQuery& q = s.p(QStringLiteral("c"), k_.compra0).Abre(); !q.Eof(); q.Next()) compras << q.Fields(0).AsInteger();
    }
    for (int n = 1; n <= compras.size(); ++n) {
      const int c = compras.at(n - 1);
      const QString de = QStringLiteral("purchase %1 (number %2): ").arg(c).arg(n);
      const QString documento = Valor(cn, QStringLiteral("SELECT documento FROM compras WHERE clave = :p0"), {c}).toString().trimmed();
      const QStringList partes = documento.split(QLatin1Char('-'));
      if (partes.size() < 2 || partes.at(0) != QStringLiteral("K%1").arg(n)) return de + QStringLiteral("document ") + documento;
      if (Entero(cn, QStringLiteral("SELECT COUNT(*) FROM comprasdet WHERE compra = :p0"), {c}) != partes.at(1).toInt())
        return de + QStringLiteral("not all its lines");
      if (Dinero(cn, QStringLiteral("SELECT SUM(importe) FROM compraspago WHERE compra = :p0"), {c}) !=
          Dinero(cn, QStringLiteral("SELECT total FROM compras WHERE clave = :p0"), {c}))
        return de + QStringLiteral("payment is not its total");
      if (Entero(cn, QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE cveMovto = :p0 AND evento = 0"), {c}) != 1)
        return de + QStringLiteral("no single stock-history header");
      // Replaced: cancelled with its history exactly when its replacement is stored.
      const bool reemplazada =
          Entero(cn, QStringLiteral("SELECT COUNT(*) FROM compras WHERE clave > :p0 AND documento LIKE :p1"),
                 {k_.compra0, QStringLiteral("%-M%1").arg(c)}) == 1;
      const QString estatus = Valor(cn, QStringLiteral("SELECT estatus FROM compras WHERE clave = :p0"), {c}).toString();
      if (estatus != (reemplazada ? QStringLiteral("C") : QStringLiteral("A"))) return de + QStringLiteral("status ") + estatus;
      if (Entero(cn, QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE cveMovto = :p0 AND evento = 1"), {c}) !=
          (reemplazada ? 1 : 0))
        return de + QStringLiteral("cancellation history does not match its status");
    }
    for (const QString& t : {QStringLiteral("comprasdet"), QStringLiteral("compraspago")}) {
      const int huerfanas = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM %1 x WHERE x.compra > :p0 AND NOT EXISTS "
                                                      "(SELECT 1 FROM compras c WHERE c.clave = x.compra)").arg(t),
                                   {k_.compra0});
      if (huerfanas) return QStringLiteral("%1 rows of %2 without their purchase").arg(huerfanas).arg(t);
    }
    if (const int h = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia h WHERE h.clave > :p0 AND NOT "
                                                "EXISTS (SELECT 1 FROM compras c WHERE c.clave = h.cvemovto)"),
                             {k_.historial0}))
      return QStringLiteral("%1 stock-history headers without their purchase").arg(h);
    QFile hechas(carpeta + QStringLiteral("/hechas.txt"));
    if (hechas.open(QIODevice::ReadOnly)) {
      for (const QByteArray& l : hechas.readAll().split('\n')) {
        const QList<QByteArray> c = l.split(' ');
        if (c.size() != 2) continue;
        const int n = c.at(1).toInt();
        if (n < 1 || n > compras.size() || compras.at(n - 1) != c.at(0).toInt())
          return QStringLiteral("reported purchase %1 (number %2) is not stored").arg(QString::fromLatin1(c.at(0))).arg(n);
      }
    }
    if (const int abiertas = Entero(cn, QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet WHERE caja = 1 AND "
                                                       "usuario = 1 AND ticket <= :p0"),
                                    {int(compras.size())}))
      return QStringLiteral("%1 open rows of stored purchases").arg(abiertas);
    for (const auto& [fila, inicial] : stock0_) {
      const Currency comprado = Dinero(
          cn, QStringLiteral("SELECT SUM(d.cantidad * COALESCE(e.cantidad_base, 1)) FROM comprasdet d JOIN compras c ON "
                             "c.clave = d.compra LEFT JOIN equivalencias e ON (e.articulo = d.articulo AND "
                             "e.unidad_equi = d.unidad) WHERE c.clave > :p0 AND c.estatus = 'A' AND d.articulo = :p1 "
                             "AND d.almacen = :p2"),
          {k_.compra0, fila.first, fila.second});
      const Currency ahora = Existencias::Existencia(cn, fila.second, fila.first);
      if (ahora != inicial + comprado)
        return QStringLiteral("article %1 in warehouse %2: stock %3, expected %4 plus %5 bought")
            .arg(fila.first).arg(fila.second).arg(ahora.toString(), inicial.toString(), comprado.toString());
    }
    if (Entero(cn, QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE cveArticulo = :p0"), {k_.kit}))
      return QStringLiteral("the kit took stock");
    revisadas_ = int(compras.size());
    return {};
  }

private Q_SLOTS:
  void soloComprasCompletasTrasMatarElGuardado() {
    testenv::ProgramFolder carpeta;
    QVERIFY(testenv::SinBarrido(carpeta.path() + QStringLiteral("/base/ventas.fdb")));
    {
      auto cn = carpeta.connect();
      testenv::CatalogoCompras cat(*cn);
      k_.compra0 = Entero(*cn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM compras"));
      k_.historial0 = Entero(*cn, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM HistorialExistencia"));
      k_.tienda = cat.Tienda;
      k_.bodega = cat.Bodega;
      k_.caja = cat.Caja;
      k_.normal = cat.Normal;
      k_.cajas = cat.Cajas;
      k_.granel = cat.Granel;
      k_.kit = cat.Kit;
      for (int art : {cat.Normal, cat.Cajas, cat.Granel})
        for (int w : {cat.Tienda, cat.Bodega}) stock0_[{art, w}] = Existencias::Existencia(*cn, w, art);
    }
    testenv::TCaida caida;
    caida.Carpeta = carpeta.path();
    caida.Rondas = kRondas;
    caida.Semilla = 20261213;
    caida.Entorno.insert(QStringLiteral("CAIDA_COMPRA"), k_.Texto());
    caida.Revisa = [&](db::TZConnection& cn) { return revisa(cn, carpeta.path()); };
    caida.Guardados = [&](db::TZConnection& cn) {
      return Entero(cn, QStringLiteral("SELECT COUNT(*) FROM compras WHERE clave > :p0"), {k_.compra0});
    };
    const QString falla = testenv::MataEnRondas(caida);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
  }
};

int principal_tst_caidaCompras(int argc, char** argv) {
  return testenv::MainCaida(argc, argv, Guarda, [](int argc, char** argv) {
    tst_caidaCompras tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
  });
}

#include "tst_caidaCompras.moc"

TOLVAR_PRINCIPAL(principal_tst_caidaCompras)
