// A random walk through the back office, drawn from a seed, on one database: purchases typed
// in the purchase screen by the piece and by the box, copied from a stored one (Ctrl+F5),
// taken from a transfer file (Ctrl+F4) and cancelled with F9, expenses (the type GASTO
// chosen with F3), shrinkage captured (by code or weighed on the scale) and saved in two
// shrinkage windows showing the same pending lines, counts captured by code, quantity prefix
// and the scale in two count windows and applied in passes (also by the window that did not
// capture them), and the register's sales in between. After every step the stock and its history must agree: for every article and
// warehouse the history's entries chain (each one's stock before is the previous one's after)
// and the last one's after is the stock, every purchase is whole (an active purchase has its
// lines), no count is applied twice, and the day's cut pays suppliers and expenses what the
// walker's own model of the documents saved and not cancelled says.
//
// CI walks seed 20261214; TOLVAR_SEMILLA=<n> walks another one, TOLVAR_PASOS=<n> that many
// steps. Every failure names the seed and the step, so the same walk runs again up to it.
#include "support/BasculaPrueba.h"
#include "support/ComprasGuardadas.h"
#include "support/ConteoFixture.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/VariasCajas.h"
#include "support/Ventanas.h"

#include "cash_reports/cut/CorteItems.h"
#include "catalogue/sat/Cfdi.Classes.h"
#include "core/dialogs/Cantidad.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "platform/ini/Cp1252.h"
#include "purchasing_stock/queries/BusquedaCompra.h"
#include "purchasing_stock/purchases/Compras.h"
#include "purchasing_stock/purchases/ComprasTypes.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/shrinkage/Mermas.h"
#include "sales/ConfigVentas.h"
#include "sales/motor/VentaGuardado.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <minizip/zip.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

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
  // before and after are its article's first before row and last after row. Expense items
  // (type 4) stand outside: an expense raises its item's stock and writes no history.
  struct TEntrada {
    Currency antes, despues;
    bool hayAntes = false, hayDespues = false;
  };
  std::map<std::pair<int, int>, std::map<int, TEntrada>> historia;   // (warehouse, article) → header → entry
  db::TSql h(Base(), QStringLiteral("SELECT h.clave, h.almacen, d.articulo, d.modulo, d.existencia, h.evento "
                                    "FROM HistorialExistencia h JOIN HistorialExistenciaDet d ON (d.historial = h.clave) "
                                    "WHERE d.modulo <> 1 AND NOT EXISTS (SELECT 1 FROM articulos a WHERE a.clave = d.articulo "
                                    "AND a.tipo = 4) ORDER BY h.clave, d.orden"));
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


// The purchase screen's document type chosen with F3 in the type chooser.
void Tipo(Compras::TfrmCompras& frm, const QString& tipo)
{
  DialogTester::queueModal([tipo](QDialog& d) {
    auto* lista = d.findChild<QTreeWidget*>(QStringLiteral("lstTipos"));
    lista->setCurrentItem(lista->findItems(tipo, Qt::MatchExactly).value(0));
    testenv::clic(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")));
  });
  testenv::PulsaCompra(frm, Qt::Key_F3);
}

// Ctrl+F5: the stored purchase of today whose document is documento copied from the search.
void CopiaCompra(Compras::TfrmCompras& frm, const QString& documento)
{
  DialogTester::queueModalResult([documento](QDialog& d) {
    auto& dlg = static_cast<BusquedaCompra::TfrmBusquedaCompra&>(d);
    testenv::clic(dlg.btnBuscar);
    const QStringList documentos = testenv::columna(dlg.lstCompras, BusquedaCompra::TModeloCompras::colDocumento);
    if (documentos.contains(documento))
      testenv::dobleClicFila(dlg.lstCompras, int(documentos.indexOf(documento)), BusquedaCompra::TModeloCompras::colCaja);
    return dlg.result();
  });
  testenv::PulsaCompra(frm, Qt::Key_F5, Qt::ControlModifier);
}

// Ctrl+F4: a transfer file (a zip archive holding Transferencias.json, written as Windows-1252)
// of the elements (code, unit, quantity, cost), chosen in the file dialog.
void Transferencia(Compras::TfrmCompras& frm, const QString& ruta, const QList<QStringList>& elementos)
{
  QStringList json;
  for (const QStringList& e : elementos)
    json << QStringLiteral(R"({"codigo": "%1", "desc_larga": "RECORRIDO", "unidad": "%2", "cantidad": "%3", "costo": "%4"})")
                .arg(e[0], e[1], e[2], e[3]);
  QFile::remove(ruta);
  zipFile z = zipOpen64(QFile::encodeName(ruta).constData(), APPEND_STATUS_CREATE);
  QVERIFY(z);
  zip_fileinfo info{};
  QCOMPARE(zipOpenNewFileInZip64(z, "Transferencias.json", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0),
           ZIP_OK);
  const QByteArray bytes = ini::toCp1252(QLatin1Char('[') + json.join(QLatin1Char(',')) + QLatin1Char(']'));
  QCOMPARE(zipWriteInFileInZip(z, bytes.constData(), unsigned(bytes.size())), ZIP_OK);
  QCOMPARE(zipCloseFileInZip(z), ZIP_OK);
  QCOMPARE(zipClose(z, nullptr), ZIP_OK);
  DialogTester::queueModalResult([ruta](QDialog& d) {
    static_cast<QFileDialog&>(d).selectFile(ruta);
    return int(QDialog::Accepted);
  });
  testenv::PulsaCompra(frm, Qt::Key_F4, Qt::ControlModifier);
}

// The day's cut of the register: what it paid suppliers for merchandise, and for expenses.
std::pair<Currency, Currency> Corte(int caja)
{
  CorteItems::TResultadosCorte r;
  const QDateTime hoy(QDate::currentDate(), QTime(0, 0));
  const QStringList errores = CorteItems::CorreItems(hoy, hoy.addDays(1), caja, r);
  if (!errores.isEmpty())
    qWarning("%s", qPrintable(errores.join(QLatin1Char(','))));
  return {r[CorteItems::icPagoProveedores].Total, r[CorteItems::icPagoGastos].Total};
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
    testenv::ArticuloCompra(QStringLiteral("RT-LUZ"), QStringLiteral("RECORRIDO LUZ"), 4, QStringLiteral("30"));
    const int tienda = testenv::AlmacenConteo(QStringLiteral("TIENDA"));
    QTemporaryDir archivos;
    // The day's cut reads through the program's connection pool.
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
    struct TPool {
      ~TPool()
      {
        delete rezConsts::PoolConexiones;
        rezConsts::PoolConexiones = nullptr;
      }
    } pool;

    // A scale on the register: bulk articles are weighed in counts and shrinkage. Each weighing
    // is done by a window opened just before, the one the scale answers (the first window of its
    // kind to open takes the scale's readings, and a window that closes lets them go).
    const int granel = testenv::ArticuloConteo(QStringLiteral("RT-G"), QStringLiteral("RECORRIDO GRANEL"), 0,
                                               QStringLiteral("50"));
    testenv::BasculaPrueba bascula;
    int pesadas = 0;
    const QString sinBascula = bascula.Abre(QByteArray("1.000kg\r"));
    QVERIFY2(sinBascula.isEmpty(), qPrintable(sinBascula));
    // The frames the register has received from the scale since here (each poll, the register's
    // own or a window's, is answered with one), as a window would receive them.
    std::mutex mutexLeido;
    int recibidas = 0;
    const int pedidasAntes = bascula.Equipo().polls();
    const QString kOyente = QStringLiteral("RecorridoTrastienda");
    rezConsts::oBascula->RegisterReceiveCallBack(kOyente, [&](const QByteArray&) {
      std::lock_guard lk(mutexLeido);
      ++recibidas;
    });
    auto sueltaOyente = qScopeGuard([&] { rezConsts::oBascula->UnRegisterReceiveCallBack(kOyente); });
    auto pesa = [&] {
      const int gramos = 1 + int(azar.bounded(5000));
      const Currency peso = Currency::fromRaw(int64_t(gramos) * 10);
      bascula.Equipo().setFrame(
          QStringLiteral("%1.%2kg\r").arg(gramos / 1000).arg(gramos % 1000, 3, 10, QLatin1Char('0')).toLatin1());
      // The article lies on the scale: every frame the scale sent before (answers to the
      // register's polls, which may still be on their way under load) is in and let go before
      // the window asks, so the window reads the new weight.
      const int contestadas = bascula.Equipo().polls() - pedidasAntes;
      auto llegadas = [&] {
        std::lock_guard lk(mutexLeido);
        return recibidas;
      };
      QElapsedTimer espera;
      espera.start();
      while (llegadas() < contestadas && espera.elapsed() < 20000)
        QTest::qWait(10);
      ++pesadas;
      return peso;
    };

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

    // The walker's own model of the purchases: every one is paid in cash, a piece at 10, a box
    // of 12 at 120, the expense item at 30; what each document saved and not cancelled paid.
    struct TDocumento {
      Currency total;
      bool gasto = false;
    };
    std::map<QString, TDocumento> activos;
    const Currency pieza(10), caja(120), luz(30);
    const int registro = compras->iCaja;
    const auto [proveedores0, gastos0] = Corte(registro);
    int conteo = 0, compra = 0;
    auto codigo = [&] { return codigos[int(azar.bounded(codigos.size()))]; };
    auto guarda = [&](const QString& doc, Currency total, bool gasto) {
      testenv::Documento(*compras, QStringLiteral("PROVEEDOR RECORRIDO"), doc);
      if (testenv::GuardaEnEfectivo(*compras) > 0)
        activos[doc] = {total, gasto};
    };
    auto paso = [&](int n, const QString& que) {
      QString falla = Invariantes();
      // The cut's figures equal the documents.
      Currency proveedores = proveedores0, gastos = gastos0;
      for (const auto& [doc, d] : activos)
        (d.gasto ? gastos : proveedores) += d.total;
      const auto [enCorte, gastosEnCorte] = Corte(registro);
      if (enCorte != proveedores || gastosEnCorte != gastos)
        falla += QStringLiteral("\nel corte paga %1 a proveedores y %2 en gastos; los documentos, %3 y %4")
                     .arg(enCorte.toString(), gastosEnCorte.toString(), proveedores.toString(), gastos.toString());
      QVERIFY2(falla.trimmed().isEmpty(),
               qPrintable(QStringLiteral("semilla %1, paso %2 (%3):\n%4").arg(semilla).arg(n).arg(que, falla.trimmed())));
    };
    for (int n = 1; n <= pasos; ++n) {
      DialogTester::clear();
      QString que;
      switch (azar.bounded(9)) {
      case 0: {   // a purchase by the piece and by the box
        const QString doc = QStringLiteral("RT-%1").arg(++compra);
        que = QStringLiteral("compra ") + doc;
        const int piezas = 1 + int(azar.bounded(5));
        const QString articulo = codigo();
        testenv::CapturaCompra(*compras, QStringLiteral("%1*%2").arg(piezas).arg(articulo));
        int cajas = 0;
        if (azar.bounded(2)) {
          cajas = 1 + int(azar.bounded(2));
          if (articulo == codigos[0])
            DialogTester::queueAnswer(ui::IDYES);   // the same article again
          testenv::CapturaCompra(*compras, QStringLiteral("%1*RT-1-CJ").arg(cajas));
        }
        guarda(doc, pieza * piezas + caja * cajas, false);
        break;
      }
      case 1: {   // a stored purchase or expense cancelled (F9)
        if (activos.empty())
          continue;
        auto d = std::next(activos.begin(), int(azar.bounded(int(activos.size()))));
        const QString doc = d->first;
        activos.erase(d);
        que = QStringLiteral("cancelación ") + doc;
        testenv::CancelaAnterior(*compras, QStringLiteral("PROVEEDOR RECORRIDO"), doc);
        break;
      }
      case 6: {   // an expense: the type GASTO (F3), the expense item, saved; then merchandise again
        const QString doc = QStringLiteral("RT-%1").arg(++compra);
        que = QStringLiteral("gasto ") + doc;
        Tipo(*compras, ComprasTypes::kGasto);
        const int n = 1 + int(azar.bounded(3));
        testenv::CapturaCompra(*compras, QStringLiteral("%1*RT-LUZ").arg(n));
        guarda(doc, luz * n, true);
        Tipo(*compras, ComprasTypes::kMercancia);
        break;
      }
      case 7: {   // a stored merchandise purchase copied (Ctrl+F5) and saved as a new document
        QStringList mercancia;
        for (const auto& [doc, d] : activos)
          if (!d.gasto)
            mercancia << doc;
        if (mercancia.isEmpty())
          continue;
        const QString origen = mercancia[int(azar.bounded(mercancia.size()))];
        const QString doc = QStringLiteral("RT-%1").arg(++compra);
        que = QStringLiteral("copia de ") + origen + QStringLiteral(" como ") + doc;
        CopiaCompra(*compras, origen);
        guarda(doc, activos[origen].total, false);
        break;
      }
      case 8: {   // a transfer file (Ctrl+F4): pieces of one article, boxes of the first (its code, the unit CAJA)
        const QString doc = QStringLiteral("RT-%1").arg(++compra);
        que = QStringLiteral("transferencia ") + doc;
        const int piezas = 1 + int(azar.bounded(5)), cajas = int(azar.bounded(2));
        QList<QStringList> elementos{{codigos[1 + int(azar.bounded(2))], QStringLiteral("PIEZA"), QString::number(piezas),
                                      QStringLiteral("10")}};
        if (cajas > 0)
          elementos << QStringList{codigos[0], QStringLiteral("CAJA"), QString::number(cajas), QStringLiteral("120")};
        Transferencia(*compras, archivos.filePath(QStringLiteral("t.zip")), elementos);
        guarda(doc, pieza * piezas + caja * cajas, false);
        break;
      }
      case 2: {   // shrinkage captured in one window (by code or weighed), saved by either (both show it)
        que = QStringLiteral("merma");
        const int una = int(azar.bounded(2));
        const bool pesada = azar.bounded(3) == 0;
        if (pesada) {
          mermas[una].reset();
          mermas[una] = std::make_unique<Mermas::TfrmMermas>(nullptr);
          testenv::muestra(mermas[una].get());
        }
        auto& captura = *mermas[una];
        captura.txtCodigo->setFocus();
        captura.txtCodigo->clear();
        if (pesada) {
          const Currency peso = pesa();
          que += QStringLiteral(" pesada de ") + peso.toString();
          fakes::Teclea(captura.txtCodigo, QStringLiteral("RT-G"));
          QTest::keyClick(captura.txtCodigo, Qt::Key_Return);
          auto leido = [&] {
            return captura.ArticulosManager.Count() > 0
                       ? captura.ArticulosManager.Items(captura.ArticulosManager.Count() - 1)->Cantidad.toString()
                       : QStringLiteral("sin renglón");
          };
          QTRY_VERIFY2_WITH_TIMEOUT(leido() == peso.toString(),
                                    qPrintable(QStringLiteral("semilla %1, paso %2 (%3): se leyó %4; %5")
                                                   .arg(semilla)
                                                   .arg(n)
                                                   .arg(que, leido(), testenv::textos().join(QStringLiteral(" | ")))),
                                    5000);
        } else {
          fakes::Teclea(captura.txtCodigo, codigo());
          QTest::keyClick(captura.txtCodigo, Qt::Key_Return);
        }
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
        const int una = int(azar.bounded(2));
        const bool pesada = azar.bounded(2) == 0;
        if (pesada) {
          conteos[una].reset();
          conteos[una] = testenv::AbreConteos();
        }
        auto& captura = *conteos[una];
        testenv::clic(captura.btnInventarios);
        testenv::CreaConteo(captura, nombre);
        testenv::AbreConteo(captura, nombre);
        for (int i = 0; i < 2; ++i)
          testenv::Captura(captura, QStringLiteral("%1*%2").arg(40 + azar.bounded(20)).arg(codigos[(conteo + i) % 3]));
        if (pesada) {   // the bulk article weighed
          const Currency peso = pesa();
          que += QStringLiteral(", granel pesado de ") + peso.toString();
          testenv::Captura(captura, QStringLiteral("RT-G"));
          auto leido = [&] {
            for (int i = 0; i < captura.ArticulosManager.Count(); ++i)
              if (captura.ArticulosManager.Items(i)->CveArticulo == granel)
                return captura.ArticulosManager.Items(i)->ExistenciaReal.toString();
            return QStringLiteral("sin renglón");
          };
          QTRY_VERIFY2_WITH_TIMEOUT(leido() == peso.toString(),
                                    qPrintable(QStringLiteral("semilla %1, paso %2 (%3): se leyó %4; %5")
                                                   .arg(semilla)
                                                   .arg(n)
                                                   .arg(que, leido(), testenv::textos().join(QStringLiteral(" | ")))),
                                    5000);
        }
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
        "(SELECT COUNT(*) FROM compras WHERE documento STARTING 'RT-' AND tipo = 'G') || ' gastos, ' || "
        "(SELECT COUNT(*) FROM compras WHERE documento STARTING 'RT-' AND estatus = 'C') || ' canceladas, ' || "
        "(SELECT COUNT(*) FROM mermas) || ' mermas, ' || (SELECT COUNT(*) FROM inventario WHERE aplicado = 'S') || "
        "' conteos, ' || (SELECT COUNT(*) FROM HistorialExistencia) || ' entradas de historial' FROM rdb$database"));
    qInfo("semilla %u: %d pasos: %s, %d pesadas", semilla, pasos, qPrintable(hechos), pesadas);
    QVERIFY(!hechos.startsWith(QLatin1String("0 ")));
    QVERIFY(Texto(QStringLiteral("SELECT COUNT(*) FROM inventario WHERE aplicado = 'S'")).toInt() > 0);
    QVERIFY(Texto(QStringLiteral("SELECT COUNT(*) FROM mermas")).toInt() > 0);
  }
};

TOLVAR_TEST_MAIN(tst_RecorridoTrastienda)
#include "tst_RecorridoTrastienda.moc"
