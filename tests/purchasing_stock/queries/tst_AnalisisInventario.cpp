// The stock-movement history viewer over histories written by the real saves (purchases,
// their cancellation, sales, returns, sale cancellations and counts): each listed with its name and no
// after row marked, a purchase and a cancellation with a kit line (which moves nothing) not
// marked, an after row
// altered by hand marked, the filters, and the F2 / F3 look-ups. The check itself is also
// driven on rows of its own: every event's rule, repeated articles (in one warehouse or in
// two), unit factors, missing partners and unknown events.
#include "support/CatalogoCompras.h"
#include "support/ConteoFixture.h"
#include "support/PantallaVentas.h"
#include "support/VentasGuardadas.h"
#include "support/Ventanas.h"

#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/queries/AnalisisInventario.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "sales/screen/dialogs/CancelaVenta.h"
#include "sales/PagoTypes.h"
#include "sales/screen/Ventas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using AnalisisInventario::TfrmAnalisisInventario;
using AnalisisInventarioTypes::TDetalleManager;
using money::Currency;
using ui::DialogTester;

namespace {

Currency c(const QString& t) { return *Currency::parse(t); }
db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

// "article:quantity[xfactor][@warehouse]" rows of one phase.
void Llena(TDetalleManager& m, const QStringList& filas, int evento) {
  for (const QString& f : filas) {
    auto* d = m.Add();
    d->Clave = f.section(QLatin1Char(':'), 0, 0).toInt();
    d->Almacen = f.section(QLatin1Char('@'), 1).toInt();
    const QString resto = f.section(QLatin1Char(':'), 1).section(QLatin1Char('@'), 0, 0);
    d->Existencia = c(resto.section(QLatin1Char('x'), 0, 0));
    if (resto.contains(QLatin1Char('x'))) d->CantidadEqui = c(resto.section(QLatin1Char('x'), 1));
    d->Evento = evento;
  }
}

} // namespace

class TestAnalisisInventario : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<testenv::CatalogoCompras> cat_;
  std::unique_ptr<TfrmAnalisisInventario> w_;

  int compra(const QString& documento, const std::vector<std::tuple<int, const char*, int>>& lineas) {
    ComprasTypes::TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, documento);
    for (const auto& [articulo, cantidad, unidad] : lineas)
      testenv::RenglonCompra(conn(), compra, articulo, c(QLatin1String(cantidad)), Currency(10), unidad, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    PagoTypes::TPagosManager pagos;
    testenv::PagoContado(pagos, p.rTotal);
    return CompraGuardado::GuardaCompra(conn(), compra, pagos, p).Clave;
  }

  // Cancels the stored purchase at register 1 of the shop's warehouse.
  bool cancela(int clave) {
    CompraGuardado::TParametros p;
    p.iUsuario = 1;
    p.iCaja = 1;
    p.cveAlmacenTrabajo = cat_->Tienda;
    return CompraGuardado::CancelarDocumento(conn(), clave, p);
  }

  void abre() {
    w_ = std::make_unique<TfrmAnalisisInventario>();
    w_->resize(1300, 700);
    testenv::muestra(w_.get());
  }

  // The header of the document key and event, selected; its after rows' marks, in order.
  QString marcas(int cveMovto, int evento) {
    for (int i = 0; i < w_->HistorialManager.Count(); ++i) {
      const auto* h = w_->HistorialManager.Items(i);
      if (h->CveMovimiento != cveMovto || h->Evento != evento) continue;
      w_->lstHistorial->setCurrentIndex(w_->lstHistorial->model()->index(i, 0));
      QString r;
      for (int j = 0; j < w_->AfterChangeManager.Count(); ++j) r += w_->AfterChangeManager.Items(j)->ErrorFound ? 'X' : '-';
      return r;
    }
    return QStringLiteral("no listado");
  }

  QString nombreListado(int cveMovto, int evento) {
    for (int i = 0; i < w_->HistorialManager.Count(); ++i)
      if (w_->HistorialManager.Items(i)->CveMovimiento == cveMovto && w_->HistorialManager.Items(i)->Evento == evento)
        return w_->lstHistorial->model()->index(i, 3).data().toString();
    return {};
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    rezConsts::iUsuarioActual = 1;
    cat_ = std::make_unique<testenv::CatalogoCompras>(conn());
    cat_->CajaDe(cat_->Cajas, Currency(12));
    DialogTester::clear();
  }
  void cleanup() {
    if (w_) w_->close();
    w_.reset();
    cat_.reset();
    testenv::CierraDemo(folder_);
  }

  void verifica_data() {
    QTest::addColumn<int>("evento");
    QTest::addColumn<QStringList>("antes");
    QTest::addColumn<QStringList>("cambio");
    QTest::addColumn<QStringList>("despues");
    QTest::addColumn<QString>("marcas");
    QTest::addColumn<QString>("etiqueta");
    QTest::newRow("compra") << 0 << QStringList{"1:5"} << QStringList{"1:3"} << QStringList{"1:8"} << "-" << "Compra";
    QTest::newRow("compra que no cuadra") << 0 << QStringList{"1:5"} << QStringList{"1:3"} << QStringList{"1:2"} << "X" << "Compra";
    for (int e : {1, 2, 5, 7, 8})
      QTest::addRow("evento %d resta", e) << e << QStringList{"1:5"} << QStringList{"1:3"} << QStringList{"1:2"} << "-"
                                          << AnalisisInventarioTypes::EtiquetaEvento(e);
    for (int e : {3, 4, 6, 9})
      QTest::addRow("evento %d suma", e) << e << QStringList{"1:5"} << QStringList{"1:3"} << QStringList{"1:8"} << "-"
                                         << AnalisisInventarioTypes::EtiquetaEvento(e);
    QTest::newRow("devolución: su etiqueta") << 4 << QStringList{"1:5"} << QStringList{"1:3"} << QStringList{"1:2"} << "X"
                                             << "Devolucion";
    QTest::newRow("conteo: después = lo contado") << 11 << QStringList{"1:5"} << QStringList{"1:3"} << QStringList{"1:3"}
                                                  << "-" << "Modificación en Inventarios Físicos";
    QTest::newRow("conteo que no cuadra") << 11 << QStringList{"1:5"} << QStringList{"1:3"} << QStringList{"1:8"} << "X"
                                          << "Modificación en Inventarios Físicos";
    QTest::newRow("actualizador") << 10 << QStringList{"1:5"} << QStringList{"1:3"} << QStringList{"1:3"} << "-"
                                  << "Modificación en Actualizador";
    QTest::newRow("2 de factor 12 mueven 24") << 2 << QStringList{"1:30"} << QStringList{"1:2x12"} << QStringList{"1:6"} << "-"
                                              << "Venta";
    QTest::newRow("un artículo en dos líneas") << 2 << QStringList{"1:10", "1:10"} << QStringList{"1:2", "1:3"}
                                               << QStringList{"1:5", "1:5"} << "--" << "Venta";
    QTest::newRow("un artículo en dos almacenes") << 0 << QStringList{"1:5@1", "1:1@2"} << QStringList{"1:2@1", "1:3@2"}
                                                  << QStringList{"1:7@1", "1:4@2"} << "--" << "Compra";
    QTest::newRow("dos almacenes sumados juntos") << 0 << QStringList{"1:5@1", "1:1@2"} << QStringList{"1:2@1", "1:3@2"}
                                                  << QStringList{"1:10@1", "1:6@2"} << "XX" << "Compra";
    QTest::newRow("dos líneas contadas por separado") << 2 << QStringList{"1:10", "1:10"} << QStringList{"1:2", "1:3"}
                                                      << QStringList{"1:8", "1:7"} << "XX" << "Venta";
    QTest::newRow("después sin pareja") << 0 << QStringList{"1:5"} << QStringList{"1:3"} << QStringList{"1:8", "2:1"} << "-X"
                                        << "Compra";
    // Rows pair by line and article: a line whose before row is missing is marked alone.
    QTest::newRow("antes sin una fila") << 0 << QStringList{"2:5"} << QStringList{"1:3", "2:2"} << QStringList{"1:-3", "2:7"}
                                        << "X-" << "Compra";
    QTest::newRow("evento 12: sin revisar") << 12 << QStringList{"1:5"} << QStringList{"1:3"} << QStringList{"1:99"} << "-" << "";
  }

  void verifica() {
    QFETCH(int, evento);
    QFETCH(QStringList, antes);
    QFETCH(QStringList, cambio);
    QFETCH(QStringList, despues);
    QFETCH(QString, marcas);
    QFETCH(QString, etiqueta);
    TDetalleManager a, o, d;
    Llena(a, antes, evento);
    Llena(o, cambio, evento);
    Llena(d, despues, evento);
    const auto e = AnalisisInventarioTypes::VerificaExistencias(a, o, d);
    QString r;
    for (int i = 0; i < d.Count(); ++i) r += d.Items(i)->ErrorFound ? 'X' : '-';
    QCOMPARE(r, marcas);
    QCOMPARE(e.value_or(QString()), etiqueta);
  }

  void listas() {
    AnalisisInventarioTypes::THistorialManager m;
    auto* a = m.Add();
    m.Add();
    QVERIFY_THROWS_EXCEPTION(AnalisisInventarioTypes::EListaError, m.Items(2));
    m.SetFocusedItem(a);
    m.Remove(a);
    QCOMPARE(m.Count(), 1);
    QVERIFY(!m.FocusedItem());
    QVERIFY_THROWS_EXCEPTION(AnalisisInventarioTypes::EListaError, m.Remove(a));
  }

  // Purchases: a plain one, a box of 12, one article on two lines, a kit, a cancellation.
  void compras() {
    const int normal = compra(QStringLiteral("F-1"), {{cat_->Normal, "3", 0}});
    const int cajas = compra(QStringLiteral("F-2"), {{cat_->Cajas, "2", cat_->Caja}});
    const int dos = compra(QStringLiteral("F-3"), {{cat_->Normal, "1", 0}, {cat_->Granel, "4", 0}, {cat_->Normal, "2", 0}});
    const int kit = compra(QStringLiteral("F-4"), {{cat_->Kit, "1", 0}, {cat_->Normal, "2", 0}});
    const int cancelada = compra(QStringLiteral("F-5"), {{cat_->Granel, "2", 0}});
    QVERIFY(cancela(cancelada));
    QVERIFY(cancela(kit));
    abre();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(nombreListado(normal, 0), QStringLiteral("Compra"));
    QCOMPARE(nombreListado(cancelada, 1), QStringLiteral("Cancelación de Compra"));
    QCOMPARE(marcas(normal, 0), QStringLiteral("-"));
    QCOMPARE(w_->lblTipomovimiento->text(), QStringLiteral("Compra"));
    QCOMPARE(marcas(cajas, 0), QStringLiteral("-"));
    QCOMPARE(w_->OnChangeManager.Items(0)->ExistenciaTotal, Currency(24));
    QCOMPARE(marcas(dos, 0), QStringLiteral("---"));
    QCOMPARE(marcas(cancelada, 0), QStringLiteral("-"));
    QCOMPARE(marcas(cancelada, 1), QStringLiteral("-"));
    QCOMPARE(w_->lblTipomovimiento->text(), QStringLiteral("Cancelación de Compra"));
    // A kit line moves no stock, and its history records none: beside a stocked line, only
    // that line shows and checks out, also in the purchase's cancellation.
    QCOMPARE(marcas(kit, 0), QStringLiteral("-"));
    QCOMPARE(w_->OnChangeManager.Count(), 1);
    QCOMPARE(w_->OnChangeManager.Items(0)->Clave, cat_->Normal);
    QCOMPARE(marcas(kit, 1), QStringLiteral("-"));
    // An after row altered by hand: marked, and painted light red; pale yellow otherwise.
    db::TSql(conn(), QStringLiteral("UPDATE HistorialExistenciaDet SET existencia = existencia + 1 WHERE modulo = 2 AND historial = "
                                    "(SELECT clave FROM HistorialExistencia WHERE evento = 0 AND cvemovto = :p)"))
        .p(QStringLiteral("p"), normal)
        .Ejecuta();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(marcas(normal, 0), QStringLiteral("X"));
    const QAbstractItemModel* m = w_->lstAfterChange->model();
    QCOMPARE(m->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF7, 0xA7, 0x99));
    marcas(cajas, 0);
    QCOMPARE(m->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xED, 0xE7, 0x94));

    // F2 shows the purchase's document; F3 on a purchase does nothing.
    DialogTester::clear();
    marcas(dos, 0);
    w_->lstHistorial->setFocus();
    QTest::keyClick(w_->lstHistorial, Qt::Key_F2);
    QTest::keyClick(w_->lstHistorial, Qt::Key_F3);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Nombre de documento: F-3")});
  }

  // A purchase cancelled after one of its articles lost its stock row in the warehouse: that
  // line has no before row; the other line still checks out against its own rows.
  void cancelacionSinFilaDeExistencia() {
    const int clave = compra(QStringLiteral("F-7"), {{cat_->Normal, "3", 0}, {cat_->Granel, "2", 0}});
    db::TSql(conn(), QStringLiteral("DELETE FROM almacen_existencia WHERE cveArticulo = :a AND cveAlmacen = :w"))
        .p(QStringLiteral("a"), cat_->Normal)
        .p(QStringLiteral("w"), cat_->Tienda)
        .Ejecuta();
    QVERIFY(cancela(clave));
    abre();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(marcas(clave, 0), QStringLiteral("--"));
    QCOMPARE(marcas(clave, 1), QStringLiteral("X-"));
    QCOMPARE(w_->AfterChangeManager.Items(1)->Clave, cat_->Granel);
  }

  // One article received by one purchase in two warehouses: each line's before and after rows
  // are its own warehouse's stock, which moves by the lines of that warehouse only; the
  // purchase and its cancellation check out, and the stock rows agree. Two lines into the same
  // warehouse still move it together.
  void unArticuloEnDosAlmacenes() {
    for (const auto& [almacen, existencia] : {std::pair{cat_->Tienda, 5}, std::pair{cat_->Bodega, 1}})
      db::TSql(conn(), QStringLiteral("INSERT INTO almacen_existencia (cveAlmacen, cveArticulo, existencia) VALUES (:a, :b, :e)"))
          .p(QStringLiteral("a"), almacen)
          .p(QStringLiteral("b"), cat_->Normal)
          .p(QStringLiteral("e"), existencia)
          .Ejecuta();
    ComprasTypes::TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("F-8"));
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("2"), Currency(10), 0, cat_->Tienda);
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("3"), Currency(10), 0, cat_->Bodega);
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("4"), Currency(10), 0, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    PagoTypes::TPagosManager pagos;
    testenv::PagoContado(pagos, p.rTotal);
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, pagos, p).Clave;
    QCOMPARE(testenv::StockDe(conn(), cat_->Tienda, cat_->Normal), Currency(11));
    QCOMPARE(testenv::StockDe(conn(), cat_->Bodega, cat_->Normal), Currency(4));
    QVERIFY(cancela(clave));
    QCOMPARE(testenv::StockDe(conn(), cat_->Tienda, cat_->Normal), Currency(5));
    QCOMPARE(testenv::StockDe(conn(), cat_->Bodega, cat_->Normal), Currency(1));
    abre();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(marcas(clave, 0), QStringLiteral("---"));
    QCOMPARE(marcas(clave, 1), QStringLiteral("---"));
    // A stored after row altered by hand is still found.
    db::TSql(conn(), QStringLiteral("UPDATE HistorialExistenciaDet SET existencia = existencia + 1 WHERE modulo = 2 AND orden = 1 "
                                    "AND historial = (SELECT clave FROM HistorialExistencia WHERE evento = 0 AND cvemovto = :p)"))
        .p(QStringLiteral("p"), clave)
        .Ejecuta();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(marcas(clave, 0), QStringLiteral("-X-"));
  }

  void filtros() {
    const int uno = compra(QStringLiteral("F-1"), {{cat_->Normal, "3", 0}, {cat_->Granel, "1", 0}});
    const int otro = compra(QStringLiteral("F-2"), {{cat_->Granel, "2", 0}});
    QVERIFY(cancela(otro));
    // A header of yesterday is left out; one of an unknown event is listed without a name.
    db::TSql(conn(), QStringLiteral("INSERT INTO HistorialExistencia (ID, Fecha, Hora, Almacen, Evento, CveMovto) "
                                    "VALUES (1, CURRENT_DATE - 1, '10:00:00', 1, 0, 999)")).Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO HistorialExistencia (ID, Fecha, Hora, Almacen, Evento, CveMovto) "
                                    "VALUES (2, CURRENT_DATE, '00:00:01', 1, 14, 998)")).Ejecuta();
    abre();
    auto listados = [this] {
      QStringList r;
      for (int i = 0; i < w_->HistorialManager.Count(); ++i)
        r << QStringLiteral("%1/%2").arg(w_->HistorialManager.Items(i)->CveMovimiento).arg(w_->HistorialManager.Items(i)->Evento);
      r.sort();
      return r;
    };
    const QString u = QString::number(uno), o = QString::number(otro);
    testenv::clic(w_->btnBuscar);
    QCOMPARE(listados(), (QStringList{u + "/0", o + "/0", o + "/1", "998/14"}));
    QCOMPARE(nombreListado(998, 14), QString());
    QCOMPARE(marcas(998, 14), QString());
    QCOMPARE(w_->lblTipomovimiento->text(), QStringLiteral("No Seleccionado"));
    w_->dtInicio->setDate(QDate::currentDate().addDays(-1));
    testenv::clic(w_->btnBuscar);
    QCOMPARE(listados().size(), 5);
    w_->dtInicio->setDate(QDate::currentDate());
    // The event kind.
    w_->chkMovimiento->setChecked(true);
    w_->cmbMovimiento->setCurrentIndex(1);
    testenv::clic(w_->btnBuscar);
    QCOMPARE(listados(), (QStringList{o + "/1"}));
    // The article: each header once, whatever its rows.
    w_->chkMovimiento->setChecked(false);
    w_->chkArticulo->setChecked(true);
    w_->iClave = cat_->Normal;
    testenv::clic(w_->btnBuscar);
    QCOMPARE(listados(), (QStringList{u + "/0"}));
    // Cleared, the article applies no more; the kind kept applies again when ticked.
    w_->chkArticulo->setChecked(false);
    w_->chkMovimiento->setChecked(true);
    testenv::clic(w_->btnBuscar);
    QCOMPARE(listados(), (QStringList{o + "/1"}));
  }

  // A count applied through the count window moves the stock it finds by what the count
  // corrected: three articles counted 8, 8 and 7 against 10, 10 and 5; before the apply another
  // register sells one of the second (its shelf ends at 7, not 8) and the third loses its stock
  // row (the apply makes it at the count). Each after row is what the apply left: none marked.
  // An after row altered by hand (neither what was counted nor what the apply left) still is.
  void conteos() {
    const int a = testenv::ArticuloConteo(QStringLiteral("T9101"), QStringLiteral("CONTADO QUIETO"), 3, QStringLiteral("10"));
    const int b = testenv::ArticuloConteo(QStringLiteral("T9102"), QStringLiteral("CONTADO Y VENDIDO"), 3, QStringLiteral("10"));
    const int s = testenv::ArticuloConteo(QStringLiteral("T9103"), QStringLiteral("CONTADO SIN FILA"), 3, QStringLiteral("5"));
    auto frm = testenv::AbreConteos();
    testenv::CreaConteo(*frm, QStringLiteral("CONTEO HOY"));
    testenv::AbreConteo(*frm, QStringLiteral("CONTEO HOY"));
    for (const char* c : {"8*T9101", "8*T9102", "7*T9103"}) testenv::Captura(*frm, QLatin1String(c));
    const int conteo = db::TSql(conn(), QStringLiteral("SELECT MAX(clave) FROM inventario")).Escalar().toInt();
    db::TSql(conn(), QStringLiteral("UPDATE almacen_existencia SET existencia = existencia - 1 WHERE cveArticulo = :b"))
        .p(QStringLiteral("b"), b).Ejecuta();
    db::TSql(conn(), QStringLiteral("DELETE FROM almacen_existencia WHERE cveArticulo = :s")).p(QStringLiteral("s"), s).Ejecuta();
    for (int pasada = 0; pasada < 2; ++pasada) {
      DialogTester::queueAnswer(ui::IDOK);
      frm->mnuAfectarClick();
    }
    frm.reset();
    DialogTester::clear();
    const int tienda = cat_->Tienda;
    QCOMPARE(testenv::StockDe(conn(), tienda, a), Currency(8));
    QCOMPARE(testenv::StockDe(conn(), tienda, b), Currency(7));
    QCOMPARE(testenv::StockDe(conn(), tienda, s), Currency(7));
    abre();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(nombreListado(conteo, 11), QStringLiteral("Modificación en Inventarios Físicos"));
    QCOMPARE(marcas(conteo, 11), QStringLiteral("---"));
    QCOMPARE(w_->lblTipomovimiento->text(), QStringLiteral("Modificación en Inventarios Físicos"));
    db::TSql(conn(), QStringLiteral("UPDATE HistorialExistenciaDet SET existencia = existencia + 2 WHERE modulo = 2 "
                                    "AND articulo = :b AND historial = (SELECT clave FROM HistorialExistencia WHERE evento = 11)"))
        .p(QStringLiteral("b"), b).Ejecuta();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(marcas(conteo, 11), QStringLiteral("-X-"));
  }

  // A service sold beside goods, and the sale cancelled: the service moves no stock, so its rows
  // are not marked; the goods' rows are checked as ever.
  void servicioVendido() {
    for (auto [articulo, existencia] : {std::pair{cat_->Normal, 50}, std::pair{cat_->SinExistencia, 0}})
      db::TSql(conn(), QStringLiteral("INSERT INTO almacen_existencia (cveAlmacen, cveArticulo, existencia) VALUES (:a, :b, :e)"))
          .p(QStringLiteral("a"), cat_->Tienda).p(QStringLiteral("b"), articulo).p(QStringLiteral("e"), existencia).Ejecuta();
    auto frm = testenv::AbreVentas();
    // The service's amount, asked when it is scanned.
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = dynamic_cast<Cantidad::TfrmCantidad&>(d);
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("25"));
      dlg.btnAceptar->click();
    });
    const testenv::VentaHecha venta = testenv::Vende(
        *frm, {QStringLiteral("CG-%1").arg(cat_->SinExistencia), QStringLiteral("2*CG-%1").arg(cat_->Normal)});
    frm.reset();
    QVERIFY(venta.venta > 0);
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :v"))
                 .p(QStringLiteral("v"), venta.venta)
                 .Escalar()
                 .toInt(),
             2);
    QVERIFY(CancelaVenta::CancelaVenta(conn(), venta.venta, QStringLiteral("TICKET"), cat_->Tienda));
    abre();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(marcas(venta.venta, 2), QStringLiteral("--"));
    QCOMPARE(marcas(venta.venta, 3), QStringLiteral("--"));
    // The goods' after row altered by hand is still marked.
    db::TSql(conn(), QStringLiteral("UPDATE HistorialExistenciaDet SET Existencia = Existencia + 1 WHERE Modulo = 2 "
                                    "AND Articulo = :a "
                                    "AND Historial = (SELECT MAX(clave) FROM HistorialExistencia WHERE Evento = 2)"))
        .p(QStringLiteral("a"), cat_->Normal).Ejecuta();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(marcas(venta.venta, 2).count(QLatin1Char('X')), 1);
  }

  // Sales through the sales screen: a sale, a return, a cancellation and a kit, each checked.
  void ventas() {
    db::TSql(conn(), QStringLiteral("INSERT INTO almacen_existencia (cveAlmacen, cveArticulo, existencia) VALUES (:a, :b, 50)"))
        .p(QStringLiteral("a"), cat_->Tienda).p(QStringLiteral("b"), cat_->Normal).Ejecuta();
    const QString codigo = QStringLiteral("CG-%1").arg(cat_->Normal);
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha venta = testenv::Vende(*frm, {QStringLiteral("3*") + codigo});
    QVERIFY(venta.venta > 0);
    const int devolucion = testenv::Devuelve(*frm, venta.venta, {Currency(1)});
    const testenv::VentaHecha otra = testenv::Vende(*frm, {QStringLiteral("2*") + codigo, codigo});
    const testenv::VentaHecha kit = testenv::Vende(*frm, {QStringLiteral("CG-%1").arg(cat_->Kit)});
    frm.reset();
    QVERIFY(CancelaVenta::CancelaVenta(conn(), otra.venta, QStringLiteral("TICKET"), cat_->Tienda));
    abre();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(nombreListado(venta.venta, 2), QStringLiteral("Venta"));
    QCOMPARE(marcas(venta.venta, 2), QStringLiteral("-"));
    QCOMPARE(nombreListado(devolucion, 4), QStringLiteral("Devolución"));
    QCOMPARE(marcas(devolucion, 4), QStringLiteral("-"));
    QCOMPARE(w_->lblTipomovimiento->text(), QStringLiteral("Devolucion"));
    QCOMPARE(marcas(otra.venta, 2), QStringLiteral("--"));
    QCOMPARE(nombreListado(otra.venta, 3), QStringLiteral("Cancelación de Venta"));
    QCOMPARE(marcas(otra.venta, 3), QStringLiteral("--"));
    // The sale logger writes a kit's components, as they move: they check out.
    QCOMPARE(marcas(kit.venta, 2), QStringLiteral("--"));
    // F3 shows the sale's folio; F2 on a sale does nothing.
    DialogTester::clear();
    marcas(venta.venta, 2);
    w_->lstHistorial->setFocus();
    QTest::keyClick(w_->lstHistorial, Qt::Key_F2);
    QTest::keyClick(w_->lstHistorial, Qt::Key_F3);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Folio de la venta: %1").arg(venta.numero)});
  }

  // A sale whose ticket was converted to an invoice (or renumbered) keeps its old document,
  // cancelled, beside the new one: F3 shows the folio of the document in force, not the old
  // ticket's.
  void folioDeVentaConvertida() {
    db::TSql(conn(), QStringLiteral("INSERT INTO almacen_existencia (cveAlmacen, cveArticulo, existencia) VALUES (:a, :b, 50)"))
        .p(QStringLiteral("a"), cat_->Tienda).p(QStringLiteral("b"), cat_->Normal).Ejecuta();
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha venta = testenv::Vende(*frm, {QStringLiteral("CG-%1").arg(cat_->Normal)});
    frm.reset();
    QVERIFY(venta.venta > 0);
    // As the conversion leaves it: the ticket cancelled, the invoice active.
    db::TSql(conn(), QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = :v")).p(QStringLiteral("v"), venta.venta).Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja, FechaHora) "
                                    "SELECT venta, 'F', 98765, cliente, fecha, 'A', caja, FechaHora FROM comprobantes "
                                    "WHERE venta = :v"))
        .p(QStringLiteral("v"), venta.venta).Ejecuta();
    abre();
    testenv::clic(w_->btnBuscar);
    DialogTester::clear();
    QCOMPARE(marcas(venta.venta, 2), QStringLiteral("-"));
    w_->lstHistorial->setFocus();
    QTest::keyClick(w_->lstHistorial, Qt::Key_F3);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Folio de la venta: 98765")});
  }
};

TOLVAR_TEST_MAIN(TestAnalisisInventario)
#include "tst_AnalisisInventario.moc"
