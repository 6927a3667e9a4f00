// A random walk through the back office, drawn from a seed, on one database: purchases typed
// in the purchase screen by the piece and by the box (and cancelled with F9), shrinkage
// captured and saved in two shrinkage windows showing the same pending lines, counts captured
// by code and quantity prefix in two count windows and applied in passes (also by the window
// that did not capture them), and the register's sales in between. After every step the stock
// and its history must agree: for every article and warehouse the history's entries chain
// (each one's stock before is the previous one's after) and the last one's after is the stock,
// every purchase is whole (an active purchase has its lines), and no count is applied twice.
//
// CI walks seed 20261214; TOLVAR_SEMILLA=<n> walks another one, TOLVAR_PASOS=<n> that many
// steps. Every failure names the seed and the step, so the same walk runs again up to it.
#include "support/ComprasGuardadas.h"
#include "support/ConteoFixture.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/VariasCajas.h"
#include "support/Ventanas.h"

#include "catalogue/Cfdi.Classes.h"
#include "core/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/Compras.h"
#include "purchasing_stock/Inventario.h"
#include "purchasing_stock/Mermas.h"
#include "sales/ConfigVentas.h"
#include "sales/motor/VentaGuardado.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <map>
#include <memory>

using money::Currency;
using ui::DialogTester;

namespace {

constexpr quint32 kSemillaCI = 20261214;
constexpr int kPasosCI = 60;

quint32 Semilla()
{
  bool ok = false;
  const quint32 s = qEnvironmentVariable("TOLVAR_SEMILLA").toUInt(&ok);
  return ok ? s : kSemillaCI;
}

int Pasos()
{
  bool ok = false;
  const int n = qEnvironmentVariable("TOLVAR_PASOS").toInt(&ok);
  return ok && n > 0 ? n : kPasosCI;
}

db::TZConnection& Base() { return dm::dmDatos->sqlBase; }

QString Texto(const QString& sql) { return testenv::scalar(Base(), sql); }

// What must hold after every step; empty when it does, else what does not.
QString Invariantes()
{
  QStringList fallas;
  // The history of each article and warehouse chains, and ends at the stock. An entry's
  // before and after are its article's first before row and last after row.
  struct TEntrada {
    Currency antes, despues;
    bool hayAntes = false, hayDespues = false;
  };
  std::map<std::pair<int, int>, std::map<int, TEntrada>> historia;   // (warehouse, article) → header → entry
  db::TSql h(Base(), QStringLiteral("SELECT h.clave, h.almacen, d.articulo, d.modulo, d.existencia, h.evento "
                                    "FROM HistorialExistencia h JOIN HistorialExistenciaDet d ON (d.historial = h.clave) "
                                    "WHERE d.modulo <> 1 ORDER BY h.clave, d.orden"));
  for (db::TZQuery& q = h.Abre(); !q.Eof(); q.Next()) {
    TEntrada& e = historia[{q.Fields(1).AsInteger(), q.Fields(2).AsInteger()}][q.Fields(0).AsInteger()];
    if (q.Fields(3).AsInteger() == 0 && !e.hayAntes) {
      e.antes = q.Fields(4).AsCurrency();
      e.hayAntes = true;
    } else if (q.Fields(3).AsInteger() == 2) {
      e.despues = q.Fields(4).AsCurrency();
      e.hayDespues = true;
    }
  }
  for (const auto& [llave, entradas] : historia) {
    const Currency stock =
        db::TSql(Base(), QStringLiteral("SELECT COALESCE(SUM(existencia), 0) FROM almacen_existencia "
                                        "WHERE cveAlmacen = :w AND cveArticulo = :a"))
            .p(QStringLiteral("w"), llave.first)
            .p(QStringLiteral("a"), llave.second)
            .Escalar()
            .value<Currency>();
    const TEntrada* previa = nullptr;
    int previaClave = 0;
    for (const auto& [clave, e] : entradas) {
      if (previa && previa->hayDespues && e.hayAntes && e.antes != previa->despues)
        fallas << QStringLiteral("artículo %1 almacén %2: la entrada %3 empieza en %4 y la %5 terminó en %6")
                      .arg(llave.second)
                      .arg(llave.first)
                      .arg(clave)
                      .arg(e.antes.toString())
                      .arg(previaClave)
                      .arg(previa->despues.toString());
      previa = &e;
      previaClave = clave;
    }
    if (previa && previa->hayDespues && previa->despues != stock)
      fallas << QStringLiteral("artículo %1 almacén %2: la historia termina en %3 y la existencia es %4")
                    .arg(llave.second)
                    .arg(llave.first)
                    .arg(previa->despues.toString(), stock.toString());
  }
  // Every purchase is whole; no count applied twice.
  const QString sinLineas = Texto(QStringLiteral("SELECT LIST(c.clave) FROM compras c WHERE NOT EXISTS "
                                                 "(SELECT 1 FROM comprasdet d WHERE d.compra = c.clave)"));
  if (!sinLineas.isEmpty())
    fallas << QStringLiteral("compras sin renglones: ") + sinLineas;
  const QString dobles = Texto(QStringLiteral("SELECT LIST(inventario || ':' || articulo) FROM (SELECT inventario, "
                                              "articulo FROM inventdet GROUP BY inventario, articulo HAVING COUNT(*) > 1)"));
  if (!dobles.isEmpty())
    fallas << QStringLiteral("conteos aplicados dos veces: ") + dobles;
  return fallas.join(QLatin1Char('\n'));
}

} // namespace

class tst_RecorridoTrastienda : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  void recorrido()
  {
    const quint32 semilla = Semilla();
    const int pasos = Pasos();
    QRandomGenerator azar(semilla);
    rezConsts::iUsuarioActual = 1;
    const QStringList codigos{QStringLiteral("RT-1"), QStringLiteral("RT-2"), QStringLiteral("RT-3")};
    QList<int> articulos;
    for (int i = 0; i < codigos.size(); ++i)
      articulos << testenv::ArticuloConteo(codigos[i], QStringLiteral("RECORRIDO %1").arg(i + 1), 3, QStringLiteral("50"));
    testenv::CajaCompra(articulos[0], QStringLiteral("RT-1-CJ"), QStringLiteral("12"));
    testenv::ProveedorCompra(QStringLiteral("PROVEEDOR RECORRIDO"));
    const int tienda = testenv::AlmacenConteo(QStringLiteral("TIENDA"));

    auto compras = testenv::AbreCompras();
    std::unique_ptr<Mermas::TfrmMermas> mermas[2];
    std::unique_ptr<Inventario::TfrmInventario> conteos[2];
    for (auto& m : mermas) {
      m = std::make_unique<Mermas::TfrmMermas>(nullptr);
      testenv::muestra(m.get());
    }
    for (auto& c : conteos)
      c = testenv::AbreConteos();
    ConfigVentas::TConfigVentas config;
    config.PromocionChoice = 0;
    Cfdi::Classes::TclsFactura factura;
    factura.SetIsPagoCredito(false);

    QStringList documentos;   // purchases saved and not cancelled
    int conteo = 0, compra = 0;
    auto codigo = [&] { return codigos[int(azar.bounded(codigos.size()))]; };
    auto paso = [&](int n, const QString& que) {
      const QString falla = Invariantes();
      QVERIFY2(falla.isEmpty(), qPrintable(QStringLiteral("semilla %1, paso %2 (%3):\n%4").arg(semilla).arg(n).arg(que, falla)));
    };
    for (int n = 1; n <= pasos; ++n) {
      DialogTester::clear();
      QString que;
      switch (azar.bounded(6)) {
      case 0: {   // a purchase by the piece and by the box
        const QString doc = QStringLiteral("RT-%1").arg(++compra);
        que = QStringLiteral("compra ") + doc;
        testenv::CapturaCompra(*compras, QStringLiteral("%1*%2").arg(1 + azar.bounded(5)).arg(codigo()));
        if (azar.bounded(2))
          testenv::CapturaCompra(*compras, QStringLiteral("%1*RT-1-CJ").arg(1 + azar.bounded(2)));
        testenv::Documento(*compras, QStringLiteral("PROVEEDOR RECORRIDO"), doc);
        if (testenv::GuardaEnEfectivo(*compras) > 0)
          documentos << doc;
        break;
      }
      case 1: {   // a stored purchase cancelled (F9)
        if (documentos.isEmpty())
          continue;
        const QString doc = documentos.takeAt(int(azar.bounded(documentos.size())));
        que = QStringLiteral("cancelación ") + doc;
        testenv::CancelaAnterior(*compras, QStringLiteral("PROVEEDOR RECORRIDO"), doc);
        break;
      }
      case 2: {   // shrinkage captured in one window, saved by either (both show it)
        que = QStringLiteral("merma");
        auto& captura = *mermas[azar.bounded(2)];
        captura.txtCodigo->setFocus();
        captura.txtCodigo->clear();
        fakes::Teclea(captura.txtCodigo, codigo());
        QTest::keyClick(captura.txtCodigo, Qt::Key_Return);
        // The other window shows the pending line when it opens again.
        const int otra = azar.bounded(2);
        mermas[otra] = std::make_unique<Mermas::TfrmMermas>(nullptr);
        testenv::muestra(mermas[otra].get());
        mermas[azar.bounded(2)]->mnuPagarClick();
        mermas[0]->mnuPagarClick();
        mermas[1]->mnuPagarClick();
        break;
      }
      case 3: {   // a count captured in one window, applied in passes by either
        const QString nombre = QStringLiteral("RT CONTEO %1").arg(++conteo);
        que = QStringLiteral("conteo ") + nombre;
        auto& captura = *conteos[azar.bounded(2)];
        testenv::clic(captura.btnInventarios);
        testenv::CreaConteo(captura, nombre);
        testenv::AbreConteo(captura, nombre);
        for (int i = 0; i < 2; ++i)
          testenv::Captura(captura, QStringLiteral("%1*%2").arg(40 + azar.bounded(20)).arg(codigos[(conteo + i) % 3]));
        auto& aplica = *conteos[azar.bounded(2)];
        if (&aplica != &captura) {
          testenv::clic(aplica.btnInventarios);
          aplica.mnuActualizarClick();
          testenv::AbreConteo(aplica, nombre);
        }
        for (int pasada = 0; pasada < 2; ++pasada) {
          DialogTester::queueAnswer(ui::IDOK);
          aplica.mnuAfectarClick();
        }
        // The window that did not apply it is refused, and nothing moves.
        auto& otra = &aplica == conteos[0].get() ? *conteos[1] : *conteos[0];
        if (otra.ClaveAbierta != 0) {
          DialogTester::queueAnswer(ui::IDOK);
          otra.mnuAfectarClick();
        }
        break;
      }
      default: {   // the register sells
        que = QStringLiteral("venta");
        const QString c = codigo();
        testenv::VentaContado venta(Base(), QStringLiteral("TICKET"), {c},
                                    [&](int) { return Currency(1 + int(azar.bounded(3))); }, 1, tienda);
        VentaGuardado::GuardaDatos(Base(), venta.Venta, venta.Pagos, factura, config, venta.Parametros);
        break;
      }
      }
      paso(n, que);
      if (QTest::currentTestFailed())
        return;
    }
    // The walk went through every kind of document.
    const QString hechos = Texto(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM compras WHERE documento STARTING 'RT-') || ' compras, ' || "
        "(SELECT COUNT(*) FROM compras WHERE documento STARTING 'RT-' AND estatus = 'C') || ' canceladas, ' || "
        "(SELECT COUNT(*) FROM mermas) || ' mermas, ' || (SELECT COUNT(*) FROM inventario WHERE aplicado = 'S') || "
        "' conteos, ' || (SELECT COUNT(*) FROM HistorialExistencia) || ' entradas de historial' FROM rdb$database"));
    qInfo("semilla %u: %d pasos: %s", semilla, pasos, qPrintable(hechos));
    QVERIFY(!hechos.startsWith(QLatin1String("0 ")));
    QVERIFY(Texto(QStringLiteral("SELECT COUNT(*) FROM inventario WHERE aplicado = 'S'")).toInt() > 0);
    QVERIFY(Texto(QStringLiteral("SELECT COUNT(*) FROM mermas")).toInt() > 0);
  }
};

TOLVAR_TEST_MAIN(tst_RecorridoTrastienda)
#include "tst_RecorridoTrastienda.moc"
