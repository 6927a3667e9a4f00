// The sales screen's ticket grid: cell texts and colours, the unit items of the focused line,
// the description search and its box, and weights from a scale behind a pseudo-terminal.
#include "support/BasculaPrueba.h"
#include "support/ComandosVentas.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/VentasGuardadas.h"
#include "support/Ventanas.h"

#include "catalogue/ArticuloBusq.h"
#include "catalogue/articles/Articulos.h"
#include "core/devices/BasculaUnit.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/SerialLink.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/GanchosVenta.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/screen/Ventas.h"
#include "sales/screen/VentasRejilla.h"

#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QThread>
#include <QCheckBox>
#include <QHeaderView>
#include <QSet>
#include <QPaintEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

using money::Currency;
using ui::DialogTester;
using VentasTypes::TArticuloItem;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

ini::TIniFile config() { return ini::TIniFile(rezConsts::ArchivoConfiguracion()); }

QString celda(Ventas::TfrmVentas& frm, int fila, int col)
{
  return frm.Modelo->index(fila, col).data().toString();
}

// What the grid's model tells its view, in order: "reset", "layout", "insert a-b",
// "remove a-b", "change a-b" (rows).
struct Avisos : QObject {
  QStringList lista;
  explicit Avisos(QAbstractItemModel* m)
  {
    auto rango = [this](const char* que, int a, int b) { lista << QStringLiteral("%1 %2-%3").arg(QLatin1String(que)).arg(a).arg(b); };
    connect(m, &QAbstractItemModel::modelReset, this, [this] { lista << QStringLiteral("reset"); });
    connect(m, &QAbstractItemModel::layoutChanged, this, [this] { lista << QStringLiteral("layout"); });
    connect(m, &QAbstractItemModel::rowsInserted, this, [rango](const QModelIndex&, int a, int b) { rango("insert", a, b); });
    connect(m, &QAbstractItemModel::rowsRemoved, this, [rango](const QModelIndex&, int a, int b) { rango("remove", a, b); });
    connect(m, &QAbstractItemModel::dataChanged, this,
            [rango](const QModelIndex& a, const QModelIndex& b) { rango("change", a.row(), b.row()); });
  }
  // The notices that move rows, and the rows the changes touched.
  QStringList estructura() const
  {
    QStringList r;
    for (const QString& a : lista)
      if (!a.startsWith(QLatin1String("change")))
        r << a;
    return r;
  }
  QSet<int> cambiadas() const
  {
    QSet<int> r;
    for (const QString& a : lista)
      if (a.startsWith(QLatin1String("change"))) {
        const QStringList de = a.mid(7).split(QLatin1Char('-'));
        for (int i = de[0].toInt(); i <= de[1].toInt(); ++i)
          r << i;
      }
    return r;
  }
};

QStringList textosAcciones(const QList<QAction*>& acciones)
{
  QStringList r;
  for (QAction* a : acciones)
    r << (a->isSeparator() ? QStringLiteral("|") : a->text());
  return r;
}

} // namespace

class TestVentasRejilla : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<testenv::BasculaPrueba> bascula_;

  // The scale on the pseudo-terminal, opened as the main window opens it, with its weight
  // shown; the screen created afterwards registers its callback.
  void abreBascula(const QByteArray& frame)
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(frame, {{QStringLiteral("ShowBascula"), QStringLiteral("1")}});
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
  }
  // The scale's own poll, every five seconds, stopped before it first comes: what reaches the
  // scale (its polls()) is then the screen's requests alone, however long the screen takes.
  static void sinSondeoPropio() { rezConsts::oBascula->SetPause(true); }
  // Whether the program reads n more texts from the scale within ten seconds.
  static bool esperaLecturas(int n)
  {
    int leidas = 0;
    const QString oyente = QStringLiteral("prueba-lecturas");
    rezConsts::oBascula->RegisterReceiveCallBack(oyente, [&leidas](const QByteArray&) { ++leidas; });
    const bool leyo = QTest::qWaitFor([&leidas, n] { return leidas >= n; }, 10000);
    rezConsts::oBascula->UnRegisterReceiveCallBack(oyente);
    return leyo;
  }

private slots:
  void init() { testenv::AbreDemo(folder_); }

  void cleanup()
  {
    bascula_.reset();
    rezConsts::bMostrarArticulosSAT = false;
    QLocale::setDefault(QLocale::c());
    testenv::CierraDemo(folder_);
  }

  void textosDeLaRejilla_data()
  {
    QTest::addColumn<Currency>("existencia");
    QTest::addColumn<QString>("texto");
    QTest::newRow("con existencia") << c("12.5") << QStringLiteral("12.50");
    QTest::newRow("sin existencia") << Currency() << QStringLiteral("CHECK");
    QTest::newRow("existencia negativa") << c("-2") << QStringLiteral("CHECK");
  }

  void textosDeLaRejilla()
  {
    QFETCH(Currency, existencia);
    QFETCH(QString, texto);
    auto frm = testenv::AbreVentas();
    const QString codigo = testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%"));
    TArticuloItem* r = testenv::AgregaRenglon(*frm, codigo, c("2"));
    QVERIFY(r);
    r->Existencia = existencia;
    r->Descuento = c("10");
    frm->AplicaPrecio(*r);
    frm->RepintaRenglon(r);
    QCOMPARE(celda(*frm, 0, VentasRejilla::colExistencia), texto);
    QCOMPARE(celda(*frm, 0, VentasRejilla::colCodigo), codigo);
    QCOMPARE(celda(*frm, 0, VentasRejilla::colArticulo), r->Articulo);
    QCOMPARE(celda(*frm, 0, VentasRejilla::colCantidad), QStringLiteral("2.00"));
    QCOMPARE(celda(*frm, 0, VentasRejilla::colUnidad), r->NombreUnidad);
    QCOMPARE(celda(*frm, 0, VentasRejilla::colPrecio), QStringLiteral("22.00"));
    QCOMPARE(celda(*frm, 0, VentasRejilla::colDescuento), QStringLiteral("10.00%"));
    QCOMPARE(celda(*frm, 0, VentasRejilla::colPrecioNeto), QStringLiteral("19.80"));
    QCOMPARE(celda(*frm, 0, VentasRejilla::colImporte), QStringLiteral("39.60"));
    QCOMPARE(celda(*frm, 0, 0), QString());
    QCOMPARE(celda(*frm, 0, 1), QString());

    // A line sold in another unit shows the code of that unit.
    r->IsEquivalencia = true;
    r->CodigoEq = QStringLiteral("CAJA-1");
    QCOMPARE(celda(*frm, 0, VentasRejilla::colCodigo), QStringLiteral("CAJA-1"));
  }

  // A scan, a changed line and a deleted line reach the grid as that row inserted, changed
  // or removed: never a reset or a new layout of every row, so a line costs the same on a
  // long ticket as on a short one.
  void laRejillaSigueAlTicketFilaPorFila_data()
  {
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QStringList>("estructura");
    QTest::addColumn<QList<int>>("cambiadas");   // the rows that may be painted again
    QTest::newRow("escanear") << "escanear" << QStringList{"insert 3-3"} << QList<int>{3};
    QTest::newRow("cambiar cantidad") << "cantidad" << QStringList{} << QList<int>{1};
    QTest::newRow("eliminar") << "eliminar" << QStringList{"remove 1-1"} << QList<int>{};
    QTest::newRow("escanear otra vez el mismo") << "repetir" << QStringList{} << QList<int>{0};
  }

  void laRejillaSigueAlTicketFilaPorFila()
  {
    QFETCH(QString, accion);
    QFETCH(QStringList, estructura);
    QFETCH(QList<int>, cambiadas);
    config().WriteString(QStringLiteral("Config"), QStringLiteral("Agrupar"), QStringLiteral("S"));
    auto frm = testenv::AbreVentas();
    const QStringList patrones = {QStringLiteral("CERVEZA CLARA%"), QStringLiteral("CERVEZA OSCURA%"),
                                  QStringLiteral("ATUN%")};
    QList<TArticuloItem*> lineas;
    for (const QString& p : patrones)
      lineas << testenv::AgregaRenglon(*frm, testenv::CodigoDe(p));
    QVERIFY(!lineas.contains(nullptr));
    const QString otro = testenv::CodigoDe(QStringLiteral("REFRESCO%"));
    QVERIFY(!otro.isEmpty());
    QCoreApplication::processEvents();

    Avisos avisos(frm->Modelo);
    if (accion == QLatin1String("escanear")) {
      frm->txtCodigo->setText(otro);
      QVERIFY(frm->AgregaArticulo());
    } else if (accion == QLatin1String("cantidad")) {
      lineas[1]->Cantidad = c("4");
      frm->PreciaRenglon(*lineas[1]);
    } else if (accion == QLatin1String("eliminar")) {
      frm->EliminaArticulo(lineas[1], false);
    } else {
      frm->txtCodigo->setText(lineas[0]->Codigo);
      QCOMPARE(frm->AgregaArticulo(), lineas[0]);
    }
    QCoreApplication::processEvents();

    QCOMPARE(avisos.estructura(), estructura);
    for (int fila : avisos.cambiadas())
      QVERIFY2(cambiadas.contains(fila), qPrintable(avisos.lista.join(QLatin1String(", "))));
    for (int fila : cambiadas)
      QVERIFY2(avisos.cambiadas().contains(fila) || !estructura.isEmpty(), qPrintable(avisos.lista.join(QLatin1String(", "))));
    // Every row shows its own line, in ticket order.
    QCOMPARE(frm->Modelo->rowCount(), frm->CurrentTicket->Count());
    for (int fila = 0; fila < frm->CurrentTicket->Count(); ++fila) {
      const TArticuloItem* r = frm->CurrentTicket->Items(fila);
      QCOMPARE(frm->Modelo->Renglon(fila), r);
      QCOMPARE(celda(*frm, fila, VentasRejilla::colCodigo), r->Codigo);
      QCOMPARE(celda(*frm, fila, VentasRejilla::colCantidad), ui::FormatCurr(QStringLiteral("#,##0.00"), r->Cantidad));
      QCOMPARE(celda(*frm, fila, VentasRejilla::colImporte), ui::FormatCurr(QStringLiteral("#,##0.00"), r->Importe));
    }
  }

  // A scan paints the grid's rows and leaves its header alone: the header highlights no
  // section, so the current row moving to the new line, on an empty ticket or a longer one,
  // is nothing it has to paint again.
  void escanearNoRepintaElEncabezado_data()
  {
    QTest::addColumn<int>("previas");
    QTest::newRow("primer renglón") << 0;
    QTest::newRow("tercer renglón") << 2;
  }

  void escanearNoRepintaElEncabezado()
  {
    QFETCH(int, previas);
    auto frm = testenv::AbreVentas();
    const QStringList patrones = {QStringLiteral("CERVEZA CLARA%"), QStringLiteral("CERVEZA OSCURA%"),
                                  QStringLiteral("ATUN%")};
    const QString codigo = testenv::CodigoDe(patrones[previas]);
    QVERIFY(!codigo.isEmpty());
    // The line was on the ticket once: the columns fit it, and the scan widens none.
    TArticuloItem* antes = testenv::AgregaRenglon(*frm, codigo);
    QVERIFY(antes);
    frm->EliminaArticulo(antes, false);
    for (int i = 0; i < previas; ++i)
      QVERIFY(testenv::AgregaRenglon(*frm, testenv::CodigoDe(patrones[i])));
    QHeaderView* h = frm->lstArticulos->header();
    QCoreApplication::processEvents();

    struct Pintados : QObject {
      int n = 0;
      bool eventFilter(QObject*, QEvent* e) override
      {
        if (e->type() == QEvent::Paint)
          ++n;
        return false;
      }
    } encabezado, filas;
    h->viewport()->installEventFilter(&encabezado);
    frm->lstArticulos->viewport()->installEventFilter(&filas);
    frm->txtCodigo->setText(codigo);
    QVERIFY(frm->AgregaArticulo());
    QCoreApplication::processEvents();
    h->viewport()->removeEventFilter(&encabezado);
    frm->lstArticulos->viewport()->removeEventFilter(&filas);
    QCOMPARE(frm->Modelo->rowCount(), previas + 1);
    QVERIFY(filas.n > 0);
    QCOMPARE(encabezado.n, 0);
  }

  // A scan on a ticket longer than the grid scrolls it by a row. With the pointer resting over
  // the grid, the rows painted are still only the new line's and the one the selection left:
  // the rows passing under the pointer are not painted again (the style shows no row under
  // the pointer), nor is the pointer asked for at every scroll.
  void escanearConElPunteroEncimaPintaSoloLasFilasNuevas()
  {
    config().WriteString(QStringLiteral("Config"), QStringLiteral("Agrupar"), QStringLiteral("N"));
    auto frm = testenv::AbreVentas();
    const QString codigo = testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%"));
    QVERIFY(!codigo.isEmpty());
    QTreeView* vista = frm->lstArticulos;
    QWidget* vp = vista->viewport();
    QVERIFY(!vp->testAttribute(Qt::WA_Hover));
    QScrollBar* barra = vista->verticalScrollBar();
    while (barra->maximum() < 3) {
      QVERIFY(testenv::AgregaRenglon(*frm, codigo));
      QCoreApplication::processEvents();
      QVERIFY(frm->CurrentTicket->Count() < 200);
    }
    frm->SeleccionaRenglon();
    QCoreApplication::processEvents();
    QCursor::setPos(vp->mapToGlobal(QPoint(vp->width() / 2, vp->height() / 3)));
    QCoreApplication::processEvents();

    struct Pintado : QObject {
      QRegion region;
      bool eventFilter(QObject*, QEvent* e) override
      {
        if (e->type() == QEvent::Paint)
          region += static_cast<QPaintEvent*>(e)->region();
        return false;
      }
    } pintado;
    const int valor = barra->value();
    vp->installEventFilter(&pintado);
    frm->txtCodigo->setText(codigo);
    QVERIFY(frm->AgregaArticulo());
    QCoreApplication::processEvents();
    vp->removeEventFilter(&pintado);
    QCOMPARE(barra->value(), valor + 1);

    const int n = frm->Modelo->rowCount();
    const QRect anterior = vista->visualRect(frm->Modelo->index(n - 2, VentasRejilla::colArticulo));
    QVERIFY(anterior.isValid());
    const QRegion filasNuevas(QRect(0, anterior.top(), vp->width(), vp->height() - anterior.top()));
    QVERIFY(!pintado.region.isEmpty());
    const QRect fuera = (pintado.region - filasNuevas).boundingRect();
    QVERIFY2(fuera.isEmpty(), qPrintable(QStringLiteral("painted above the last two rows (from y=%1): y=%2 to %3")
                                            .arg(anterior.top()).arg(fuera.top()).arg(fuera.bottom())));
  }

  // The total and the article counter change with every scan; the window is not laid out
  // again for them (nor is the main window holding it) while their texts fit, and a text that
  // needs more room gets it, so neither is ever cut.
  void escanearNoAcomodaLaVentana()
  {
    config().WriteString(QStringLiteral("Config"), QStringLiteral("Agrupar"), QStringLiteral("N"));
    auto frm = testenv::AbreVentas();
    const QString codigo = testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%"));
    QVERIFY(!codigo.isEmpty());

    struct Acomodos : QObject {
      int n = 0;
      bool eventFilter(QObject*, QEvent* e) override
      {
        if (e->type() == QEvent::LayoutRequest)
          ++n;
        return false;
      }
    } acomodos;
    frm->installEventFilter(&acomodos);
    // Settled: a while of event processing brings no layout request. (One quiet pass is not
    // enough: a request posted while a pass delivers another event waits for the next pass.)
    auto asienta = [&acomodos] {
      for (int i = 0; i < 10; ++i) {
        acomodos.n = 0;
        QTest::qWait(50);
        if (acomodos.n == 0)
          return;
      }
    };
    // The first line puts its units on show, which lays the window out; a scan of the same
    // article keeps them. The window settles first.
    frm->txtCodigo->setText(codigo);
    QVERIFY(frm->AgregaArticulo());
    asienta();
    QCOMPARE(acomodos.n, 0);

    auto cabe = [](const QLabel* l) { return l->width() >= l->sizeHint().width(); };
    for (const QString& escaneo : {codigo, codigo, QStringLiteral("9999*") + codigo}) {
      const QString total = frm->txtTotal->text();
      const QString cuenta = frm->lblCount->text();
      const int ancho = frm->txtTotal->width();
      frm->txtCodigo->setText(escaneo);
      QVERIFY(frm->AgregaArticulo());
      QCoreApplication::processEvents();
      QVERIFY(frm->txtTotal->text() != total);
      QVERIFY(frm->lblCount->text() != cuenta);
      QVERIFY2(cabe(frm->txtTotal), qPrintable(frm->txtTotal->text()));
      QVERIFY(cabe(frm->lblCount));
      if (frm->txtTotal->sizeHint().width() <= ancho)
        QVERIFY2(acomodos.n == 0, qPrintable(escaneo));
      asienta();
    }
    frm->removeEventFilter(&acomodos);
  }

  // Between a change of the ticket and the grid following it, a row shows its own line or
  // nothing, never the line that moved into its place.
  void unaFilaNoMuestraOtroRenglon()
  {
    auto frm = testenv::AbreVentas();
    TArticuloItem* primera = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%")));
    TArticuloItem* segunda = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA OSCURA%")));
    QVERIFY(primera && segunda);
    const QString codigoSegunda = segunda->Codigo;
    frm->CurrentTicket->Remove(primera);
    QCOMPARE(celda(*frm, 0, VentasRejilla::colCodigo), QString());
    QCOMPARE(celda(*frm, 1, VentasRejilla::colCodigo), codigoSegunda);
    frm->RefrescaLista();
    QCOMPARE(frm->Modelo->rowCount(), 1);
    QCOMPARE(celda(*frm, 0, VentasRejilla::colCodigo), codigoSegunda);
  }

  // The description takes the width the other columns leave free, so no blank strip stays at
  // the grid's right while a description is cut. It never goes below the width given to it,
  // which is what closing the screen stores, not the width it filled.
  void descripcionLlenaLaRejilla()
  {
    auto frm = testenv::AbreVentas();
    QTreeView* vista = frm->lstArticulos;
    QHeaderView* h = vista->header();
    auto ocupado = [h] {
      int suma = 0;
      for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
          suma += h->sectionSize(c);
      return suma;
    };
    const int dado = VentasRejilla::AnchoDado(*vista, VentasRejilla::colArticulo);
    QCOMPARE(dado, 300);
    testenv::Escanea(*frm, testenv::CodigoDe(QStringLiteral("MANGUERA PARA JARDIN%")));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QApplication::processEvents();
    // At 1366 pixels the columns given leave about 150 pixels: the description has them.
    QVERIFY2(h->sectionSize(VentasRejilla::colArticulo) > dado + 100,
             qPrintable(QString::number(h->sectionSize(VentasRejilla::colArticulo))));
    QCOMPARE(ocupado(), vista->viewport()->width());

    // Another column widened takes its width from the description, down to the width given.
    h->resizeSection(VentasRejilla::colCodigo, h->sectionSize(VentasRejilla::colCodigo) + 60);
    QCOMPARE(ocupado(), vista->viewport()->width());
    h->resizeSection(VentasRejilla::colCodigo, 600);
    QCOMPARE(h->sectionSize(VentasRejilla::colArticulo), dado);
    h->resizeSection(VentasRejilla::colCodigo, 150);
    QCOMPARE(ocupado(), vista->viewport()->width());

    // A narrower screen leaves the description its given width (the grid scrolls); a wider
    // one gives it the room again.
    frm->resize(900, frm->height());
    QTRY_COMPARE(h->sectionSize(VentasRejilla::colArticulo), dado);
    frm->resize(1366, frm->height());
    QTRY_COMPARE(ocupado(), vista->viewport()->width());

    // The cashier's drag gives the description a new width; closing stores only that.
    h->resizeSection(VentasRejilla::colArticulo, 340);
    QCOMPARE(VentasRejilla::AnchoDado(*vista, VentasRejilla::colArticulo), 340);
    QCOMPARE(ocupado(), vista->viewport()->width());
    frm->close();
    const ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    QCOMPARE(ini.ReadInteger(QStringLiteral("CustomVentas"), QStringLiteral("wdArticulo"), 0), 340);
  }

  // A column too narrow for a new line's text is widened for it; the description keeps its width.
  void columnaSeEnsanchaParaUnRenglonMasAncho()
  {
    auto frm = testenv::AbreVentas();
    QHeaderView* h = frm->lstArticulos->header();
    h->resizeSection(VentasRejilla::colCodigo, 20);
    h->resizeSection(VentasRejilla::colImporte, 20);
    h->resizeSection(VentasRejilla::colArticulo, 40);
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%")));
    QVERIFY(r);
    r->IsEquivalencia = true;
    r->CodigoEq = QStringLiteral("7501234567890");   // 13 digits
    frm->PreciaRenglon(*r);
    const QFontMetrics fm(frm->lstArticulos->font());
    QVERIFY(h->sectionSize(VentasRejilla::colCodigo) > fm.horizontalAdvance(r->CodigoEq));
    QVERIFY(h->sectionSize(VentasRejilla::colImporte) > fm.horizontalAdvance(celda(*frm, 0, VentasRejilla::colImporte)));
    QCOMPARE(VentasRejilla::AnchoDado(*frm->lstArticulos, VentasRejilla::colArticulo), 40);
    // A narrower line leaves the widths as they are.
    const int ancho = h->sectionSize(VentasRejilla::colCodigo);
    r->CodigoEq = QStringLiteral("1");
    frm->PreciaRenglon(*r);
    QCOMPARE(h->sectionSize(VentasRejilla::colCodigo), ancho);
  }

  void encabezadosYColores()
  {
    auto frm = testenv::AbreVentas();
    testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%")));
    frm->CaptionsColumnas.clear();
    frm->ColoresColumnas.clear();
    const QStringList porOmision = {"Código",      "Articulo",  "Cantidad", "Unidad",    "Precio Unit.",
                                    "Descuento",   "Precio Neto", "Importe", "Existencia"};
    for (int col = 2; col <= 10; ++col)
      QCOMPARE(frm->Modelo->headerData(col, Qt::Horizontal).toString(), porOmision.at(col - 2));
    QVERIFY(!frm->Modelo->index(0, 3).data(Qt::BackgroundRole).isValid());

    QStringList propios;
    QList<QColor> colores;
    for (int col = 0; col <= 10; ++col) {
      propios << (col < 2 ? QString() : QStringLiteral("Col %1").arg(col));
      colores << (col == 3 ? QColor(Qt::yellow) : QColor());
    }
    frm->CaptionsColumnas = propios;
    frm->ColoresColumnas = colores;
    QCOMPARE(frm->Modelo->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Col 4"));
    QCOMPARE(frm->Modelo->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    QVERIFY(!frm->Modelo->index(0, 4).data(Qt::BackgroundRole).isValid());

    // A line missing the CFDI data the invoice checks look for, while they show it.
    frm->CurrentTicket->Items(0)->SatStates.Include(VentasTypes::arNoAssignedClaveSat);
    frm->ArticuloRequerimientoSat = VentasTypes::arNoAssignedClaveSat;
    frm->SystemStates.Include(Ventas::stMostrarArticulosSat);
    rezConsts::bMostrarArticulosSAT = true;
    for (int col : {3, 4})
      QCOMPARE(frm->Modelo->index(0, col).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF7, 0xA7, 0x99));
    rezConsts::bMostrarArticulosSAT = false;
    QCOMPARE(frm->Modelo->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
  }

  void seleccionBajoCosto()
  {
    auto frm = testenv::AbreVentas();
    frm->SelectionColor = QColor(Qt::white);
    TArticuloItem* bajo = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%")));
    TArticuloItem* bien = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA OSCURA%")));
    bajo->PrecioOriginal = c("8");
    bajo->Costo = c("9");
    frm->AplicaPrecio(*bajo);

    testenv::clicFila(frm->lstArticulos, 0, 3);
    QCOMPARE(frm->CurrentTicket->FocusedItem, bajo);
    QCOMPARE(frm->lstArticulos->palette().color(QPalette::Inactive, QPalette::Highlight), frm->ErrorPrecioColor);
    QCOMPARE(frm->lstArticulos->palette().color(QPalette::Active, QPalette::Highlight), frm->ErrorPrecioColor);

    testenv::clicFila(frm->lstArticulos, 1, 3);
    QCOMPARE(frm->CurrentTicket->FocusedItem, bien);
    QCOMPARE(frm->lstArticulos->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::white));
    QCOMPARE(frm->lstArticulos->palette().color(QPalette::Active, QPalette::HighlightedText), frm->SelectionTextColor);
  }

  void unidadesDelRenglon()
  {
    auto frm = testenv::AbreVentas();
    QCOMPARE(textosAcciones(frm->EqToolbar->actions()), QStringList{"N/A"});
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%LATA%")));
    QCOMPARE(r->EqManager().Count(), 3);
    QStringList nombres;
    for (const auto& eq : r->EqManager().List())
      nombres << eq->Nombre;

    for (QMenu* menu : {frm->UnidadesPopupMenu, frm->mnuEquivalencias}) {
      const QList<QAction*> a = menu->actions();
      QCOMPARE(a.size(), 3);
      for (int k = 0; k < 3; ++k) {
        QCOMPARE(a[k]->text(), nombres[k]);
        QCOMPARE(a[k]->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(k + 1)));
        QCOMPARE(a[k]->data().toInt(), r->EqManager().Items(k)->Unidad);
      }
    }
    const QString blancos = QStringLiteral("       ");
    QCOMPARE(textosAcciones(frm->EqToolbar->actions()),
             (QStringList{nombres[0] + blancos + "Ctrl+1", "|", nombres[1] + blancos + "Ctrl+2", "|",
                          nombres[2] + blancos + "Ctrl+3"}));

    // Ctrl+3 in the code box sells the line in the third unit.
    frm->txtCodigo->setFocus();
    QTest::keyClick(frm->txtCodigo, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(r->ClaveUnidad, r->EqManager().Items(2)->Unidad);
    QCOMPARE(r->NombreUnidad, nombres[2]);
    QCOMPARE(frm->CurrentTicket->Count(), 1);

    // Without lines the toolbar goes back to its single item.
    frm->CurrentTicket->Clear();
    frm->RefrescaLista();
    frm->lstArticulosChange();
    QCOMPARE(textosAcciones(frm->EqToolbar->actions()), QStringList{"N/A"});
    QVERIFY(frm->UnidadesPopupMenu->isEmpty());
    QVERIFY(frm->mnuEquivalencias->isEmpty());
  }

  // The units offered follow the focused line, also when the line before offered the same
  // units (the items on show are then kept) and when it offered others.
  void lasUnidadesSiguenAlRenglon()
  {
    auto frm = testenv::AbreVentas();
    TArticuloItem* lata = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA CERRO%LATA%")));
    TArticuloItem* oscura = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA OSCURA%")));
    TArticuloItem* otra = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA LA BRAVA%LATA%")));
    TArticuloItem* vino = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("VINO TINTO%")));
    QCOMPARE(frm->CurrentTicket->Count(), 4);
    QCOMPARE(lata->EqManager().Count(), 3);
    QCOMPARE(otra->EqManager().Count(), 3);
    QCOMPARE(oscura->EqManager().Count(), 2);
    QCOMPARE(vino->EqManager().Count(), 1);

    auto ofrece = [&frm](const TArticuloItem* r) {
      QStringList barra;
      for (int k = 0; k < r->EqManager().Count(); ++k) {
        if (k > 0)
          barra << QStringLiteral("|");
        barra << r->EqManager().Items(k)->Nombre + QStringLiteral("       Ctrl+%1").arg(k + 1);
      }
      QCOMPARE(textosAcciones(frm->EqToolbar->actions()), barra);
      for (QMenu* menu : {frm->UnidadesPopupMenu, frm->mnuEquivalencias}) {
        const QList<QAction*> a = menu->actions();
        QCOMPARE(a.size(), qsizetype(r->EqManager().Count()));
        for (int k = 0; k < a.size(); ++k) {
          QCOMPARE(a[k]->text(), r->EqManager().Items(k)->Nombre);
          QCOMPARE(a[k]->data().toInt(), r->EqManager().Items(k)->Unidad);
        }
      }
    };
    for (int fila : {0, 1, 2, 3, 0, 2}) {
      testenv::clicFila(frm->lstArticulos, fila, 3);
      QCOMPARE(frm->CurrentTicket->FocusedItem, frm->CurrentTicket->Items(fila));
      ofrece(frm->CurrentTicket->Items(fila));
    }

    // From one brand's can to the other's the units on show were the same: Ctrl+3 sells the
    // focused line in the third unit, and leaves the other as it was.
    const int unidadLata = lata->ClaveUnidad;
    frm->txtCodigo->setFocus();
    QTest::keyClick(frm->txtCodigo, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(otra->ClaveUnidad, otra->EqManager().Items(2)->Unidad);
    QCOMPARE(lata->ClaveUnidad, unidadLata);
    QCOMPARE(frm->CurrentTicket->Count(), 4);

    // The items of the can's three units now offer the dark beer's two: Ctrl+2 sells it in its
    // own second unit.
    testenv::clicFila(frm->lstArticulos, 1, 3);
    ofrece(oscura);
    frm->txtCodigo->setFocus();
    QTest::keyClick(frm->txtCodigo, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(oscura->ClaveUnidad, oscura->EqManager().Items(1)->Unidad);
    QCOMPARE(otra->ClaveUnidad, otra->EqManager().Items(2)->Unidad);
    QCOMPARE(frm->CurrentTicket->Count(), 4);
  }

  void dobleClicEditaElArticulo_data()
  {
    QTest::addColumn<bool>("guarda");
    QTest::addColumn<bool>("enCaja");
    QTest::newRow("guardado") << true << false;
    QTest::newRow("guardado en caja") << true << true;
    QTest::newRow("cancelado") << false << false;
  }

  void dobleClicEditaElArticulo()
  {
    QFETCH(bool, guarda);
    QFETCH(bool, enCaja);
    auto frm = testenv::AbreVentas();
    testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA OSCURA%")));
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%")), c("3"));
    const QString antes = r->Articulo;
    const int caja = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'CAJA'"))
                         .Escalar()
                         .toInt();
    if (enCaja)
      frm->CambiaUnidad(caja);
    const Currency precioCaja = r->Precio;
    int abierto = 0;
    DialogTester::queueModalResult([&](QDialog&) {
      abierto = 1;
      // What the article window saves.
      db::TSql(dm::dmDatos->sqlBase, QStringLiteral("UPDATE articulos SET desc_larga = 'CERVEZA NUEVA', precio1 = 30 "
                                                    "WHERE clave = :c"))
          .p(QStringLiteral("c"), r->Clave)
          .Ejecuta();
      return guarda ? ui::mrOk : ui::mrCancel;
    });
    testenv::dobleClicFila(frm->lstArticulos, 1, 3);
    QCOMPARE(abierto, 1);
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    QCOMPARE(frm->CurrentTicket->Items(1), r);
    QCOMPARE(r->Articulo, guarda ? QStringLiteral("CERVEZA NUEVA") : antes);
    if (enCaja) {
      QCOMPARE(r->ClaveUnidad, caja);
      QVERIFY(r->IsEquivalencia);
      QCOMPARE(r->Precio, precioCaja);
    } else {
      QCOMPARE(r->Precio, guarda ? Currency(30) : c("22"));
    }
    QCOMPARE(r->Cantidad, c("3"));
    QCOMPARE(r->Importe, r->Precio * 3);
  }

  // A weighed line whose article is edited keeps the weight it has: entered again with its
  // quantity, it asks the scale nothing (the plate is empty by now, or holds the next article).
  void dobleClicEnLineaPesada()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->AbreContinua(QByteArray("  0.750 kg\r"));
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%")));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    TArticuloItem* r = frm->CurrentTicket->Items(0);
    QTRY_COMPARE(r->Cantidad, c("0.75"));
    QVERIFY(!frm->RQPeso);

    bascula_->Equipo().setFrame(QByteArray("  1.500 kg\r"));   // the next customer's goods
    QTRY_VERIFY(rezConsts::oBascula->Weight().contains("1.500"));
    DialogTester::clear();
    DialogTester::queueModalResult([](QDialog&) { return ui::mrOk; });
    testenv::dobleClicFila(frm->lstArticulos, 0, 3);
    QTest::qWait(500);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(r->Cantidad, c("0.75"));
    QVERIFY(!frm->RQPeso);
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 0.75);
  }

  void flechasEnLaDescripcion()
  {
    auto frm = testenv::AbreVentas();
    TArticuloItem* a = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%")));
    TArticuloItem* b = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA OSCURA%")));
    QCOMPARE(frm->CurrentTicket->FocusedItem, b);
    frm->txtDescripcion->setFocus();
    QTest::keyClick(frm->txtDescripcion, Qt::Key_Up);
    QCOMPARE(frm->CurrentTicket->FocusedItem, a);
    QTest::keyClick(frm->txtDescripcion, Qt::Key_Down);
    QCOMPARE(frm->CurrentTicket->FocusedItem, b);
    QVERIFY(frm->txtDescripcion->hasFocus());
  }

  void letrasEnLaDescripcion_data()
  {
    QTest::addColumn<QString>("letraencodigo");
    QTest::addColumn<QString>("queda");
    QTest::newRow("con letras") << QStringLiteral("S") << QStringLiteral("ab-12 ñ");
    QTest::newRow("sin letras") << QStringLiteral("N") << QStringLiteral("12");
    QTest::newRow("sin valor") << QString() << QStringLiteral("12");
  }

  void letrasEnLaDescripcion()
  {
    QFETCH(QString, letraencodigo);
    QFETCH(QString, queda);
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("UPDATE config SET letraencodigo = :l"))
        .p(QStringLiteral("l"), letraencodigo.isEmpty() ? QVariant() : QVariant(letraencodigo))
        .Ejecuta();
    auto frm = testenv::AbreVentas();
    frm->txtDescripcion->setFocus();
    fakes::Teclea(frm->txtDescripcion, QStringLiteral("ab-12 ñ"));
    QCOMPARE(frm->txtDescripcion->text(), queda);
    QTest::keyClick(frm->txtDescripcion, Qt::Key_Backspace);
    QCOMPARE(frm->txtDescripcion->text(), queda.left(queda.size() - 1));
  }

  void busquedaPorDescripcion_data()
  {
    QTest::addColumn<QString>("caja");
    QTest::addColumn<bool>("elige");
    QTest::addColumn<Currency>("cantidad");
    QTest::newRow("elegido") << QString() << true << Currency(1);
    QTest::newRow("con cantidad") << QStringLiteral("5*") << true << Currency(5);
    QTest::newRow("nada elegido") << QStringLiteral("5*") << false << Currency();
  }

  void busquedaPorDescripcion()
  {
    QFETCH(QString, caja);
    QFETCH(bool, elige);
    QFETCH(Currency, cantidad);
    auto frm = testenv::AbreVentas();
    testenv::AseguraTicket(*frm);
    frm->txtCodigo->setText(caja);
    QString buscado, elegido;
    DialogTester::queueModal([&](QDialog& dlg) {
      auto& picker = static_cast<ArticuloBusq::TfrmArticuloBusq&>(dlg);
      buscado = picker.sArticulo;
      if (!elige) {
        picker.reject();
        return;
      }
      picker.chkDescrip->setChecked(true);
      picker.txtDescripBusq->setText(QStringLiteral("CERVEZA OSCURA"));
      testenv::clic(picker.btnBuscar);
      picker.lstArticulos->setFocus();
      picker.lstArticulos->setCurrentIndex(
          picker.lstArticulos->model()->index(0, ArticuloBusq::TArticulosGridModel::colCodigo));
      elegido = picker.lstArticulos->currentIndex().data().toString();
      testenv::clic(picker.btnSeleccionar);
    });
    frm->txtDescripcion->setFocus();
    fakes::Teclea(frm->txtDescripcion, QStringLiteral("cerveza "));
    QTest::keyClick(frm->txtDescripcion, Qt::Key_Return);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(buscado, QStringLiteral("cerveza"));
    QCOMPARE(frm->txtDescripcion->text(), QString());
    if (!elige) {
      QCOMPARE(frm->txtCodigo->text(), QString());
      QCOMPARE(frm->CurrentTicket->Count(), 0);
      return;
    }
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Codigo, elegido);
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, cantidad);
  }

  // A screen that fails at the end of its opening leaves no weight receiver behind: the next
  // screen gets the weights (before, the scale went on calling the screen that never opened).
  void aperturaFallidaSueltaLaBascula()
  {
    abreBascula(QByteArray("0.875\r"));
    {
      auto& vigilante = GanchosVenta::VigilanteRetiro();
      const auto antes = vigilante;
      auto restaura = qScopeGuard([&vigilante, antes] { vigilante = antes; });
      vigilante.BeginUpdate = [] {};
      vigilante.EndUpdate = [] { throw std::runtime_error("el vigilante no responde"); };
      QVERIFY_THROWS_EXCEPTION(std::runtime_error, testenv::AbreVentas());
    }
    // The name is free again: what registers under it now gets the readings.
    int leidas = 0;
    rezConsts::oBascula->RegisterReceiveCallBack(QStringLiteral("Ventas"), [&leidas](const QByteArray&) { ++leidas; });
    auto suelta = qScopeGuard([] { rezConsts::oBascula->UnRegisterReceiveCallBack(QStringLiteral("Ventas")); });
    QVERIFY(QTest::qWaitFor([&leidas] { return leidas > 0; }, 10000));
  }

  void pesoDeLaBascula_data()
  {
    QTest::addColumn<QByteArray>("trama");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<Currency>("cantidad");
    QTest::newRow("con estado y unidad") << QByteArray("ST,GS,  1.250 kg\r") << QStringLiteral("1.250") << c("1.25");
    QTest::newRow("solo el peso") << QByteArray("0.875\r") << QStringLiteral("0.875") << c("0.875");
  }

  void pesoDeLaBascula()
  {
    QFETCH(QByteArray, trama);
    QFETCH(QString, etiqueta);
    QFETCH(Currency, cantidad);
    abreBascula(trama);
    // The scale speaks with a decimal point whatever the regional settings say.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%")));
    QCOMPARE(r->Tipo, 0);
    QVERIFY(r->UseBascula);
    const Currency precio = r->Precio;

    frm->txtCodigo->setFocus();
    QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(frm->RQPeso);
    QTRY_COMPARE(r->Cantidad, cantidad);
    QVERIFY(!frm->RQPeso);
    QCOMPARE(frm->lblPesoBascula->text(), etiqueta);
    QCOMPARE(r->Importe, precio.multiply(cantidad, money::RoundingMode::Down));
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), cantidad.toDouble());
    QCOMPARE(celda(*frm, 0, VentasRejilla::colCantidad), ui::FormatCurr(QStringLiteral("#,##0.00"), cantidad));

    // A weight nobody asked for only shows.
    frm->RS232ReceiveCallBack(QStringLiteral("  3.000 kg"));
    QCOMPARE(frm->lblPesoBascula->text(), QStringLiteral("3.000"));
    QCOMPARE(r->Cantidad, cantidad);
  }

  // A reading that is no weight (negative, garbled) is refused with its message; the line keeps
  // its quantity and the request stays open, so the next reading is taken.
  void pesoQueNoEsPeso_data()
  {
    QTest::addColumn<QByteArray>("trama");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("negativa") << QByteArray("ST,GS, -0.500 kg\r") << "'ST,GS, -0.500 kg' no es un valor numérico válido";
    QTest::newRow("ilegible") << QByteArray("1.2.5 kg\r") << "'1.2.5 kg' no es un valor numérico válido";
  }
  void pesoQueNoEsPeso()
  {
    QFETCH(QByteArray, trama);
    QFETCH(QString, mensaje);
    abreBascula(QByteArray());
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%")));
    DialogTester::clear();
    frm->SolicitarPeso1Click();
    QVERIFY(frm->RQPeso);
    bascula_->Equipo().write(trama);
    QTRY_COMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::records().front().text, mensaje);
    QCOMPARE(r->Cantidad, Currency(1));
    QVERIFY(frm->RQPeso);
    bascula_->Equipo().write(QByteArray("  0.750 kg\r"));
    QTRY_COMPARE(r->Cantidad, c("0.75"));
    QVERIFY(!frm->RQPeso);
  }

  // Nothing on the plate yet: a reading of 0 is no quantity (a typed 0 is refused as well, and
  // a stored 0 comes back as 1 after a restart). The line keeps its quantity and its stored
  // row, the cashier is told once, and the request stays open for the weight that follows.
  // A return may give back none of a weighed line, as with a typed 0.
  void pesoEnCero_data()
  {
    QTest::addColumn<QByteArray>("trama");
    QTest::addColumn<bool>("devolucion");
    QTest::newRow("con estado y unidad") << QByteArray("ST,GS,  0.000 kg\r") << false;
    QTest::newRow("solo el cero") << QByteArray("0\r") << false;
    QTest::newRow("devolucion") << QByteArray("ST,GS,  0.000 kg\r") << true;
  }
  void pesoEnCero()
  {
    QFETCH(QByteArray, trama);
    QFETCH(bool, devolucion);
    abreBascula(QByteArray());
    auto frm = testenv::AbreVentas();
    const QString platano = testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%"));
    if (devolucion) {
      const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("2*") + platano});
      testenv::PreparaDevolucion(*frm, v.venta);
      TArticuloItem* d = frm->CurrentTicket->Items(0);
      QVERIFY(d && d->Tipo == 0);
      frm->CurrentTicket->FocusedItem = d;
      DialogTester::clear();
      frm->RQPeso = true;
      frm->RS232ReceiveCallBack(QString::fromLatin1(trama));
      QVERIFY(!frm->RQPeso);
      QCOMPARE(d->Cantidad, Currency());
      QCOMPARE(DialogTester::records().size(), 0);
      return;
    }
    TArticuloItem* r = testenv::AgregaRenglon(*frm, platano);
    const Currency importe = r->Importe;
    DialogTester::clear();
    frm->SolicitarPeso1Click();
    QVERIFY(frm->RQPeso);
    bascula_->Equipo().write(trama);
    QTRY_COMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::records().front().text, QStringLiteral("La cantidad es Incorrecta!!!"));
    QCOMPARE(r->Cantidad, Currency(1));
    QCOMPARE(r->Importe, importe);
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 1.0);
    QVERIFY(frm->RQPeso);

    // Told once per request.
    bascula_->Equipo().write(trama);
    QTest::qWait(300);
    QCOMPARE(DialogTester::records().size(), 1);

    bascula_->Equipo().write(QByteArray("  0.750 kg\r"));
    QTRY_COMPARE(r->Cantidad, c("0.75"));
    QVERIFY(!frm->RQPeso);
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 0.75);
  }

  // A weighed article scanned before it is on the plate of a scale read continuously: the line
  // comes in with the quantity typed (1), and the weight put on the plate afterwards is taken.
  void pesoContinuoEnCeroAlEscanear()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->AbreContinua(QByteArray("  0.000 kg\r"));
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    auto frm = testenv::AbreVentas();
    DialogTester::clear();
    testenv::Escanea(*frm, testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%")));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    TArticuloItem* r = frm->CurrentTicket->Items(0);
    QTest::qWait(500);
    QCOMPARE(r->Cantidad, Currency(1));
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 1.0);
    QCOMPARE(DialogTester::records().size(), 1);
    QVERIFY(frm->RQPeso);

    bascula_->Equipo().setFrame(QByteArray("  0.750 kg\r"));
    QTRY_COMPARE(r->Cantidad, c("0.75"));
    QVERIFY(!frm->RQPeso);
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 0.75);
  }

  // A scale read continuously that keeps sending a reading that is no weight: the refusal is
  // told once for the request, not again with every reading, and whatever asked for the weight
  // (Ctrl+P, or a weighed article entered by its code) is complete: the line is in the ticket
  // and stored, the code box is empty. The request stays open and the first weight is taken.
  void pesoContinuoQueNoEsPeso_data()
  {
    QTest::addColumn<bool>("porCodigo");
    QTest::newRow("Ctrl+P") << false;
    QTest::newRow("articulo pesado por su codigo") << true;
  }
  void pesoContinuoQueNoEsPeso()
  {
    QFETCH(bool, porCodigo);
    const QByteArray negativa("ST,GS, -0.500 kg\r");
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(negativa, {{QStringLiteral("ShowBascula"), QStringLiteral("1")},
                                                    {QStringLiteral("TipoEscaneo"), QStringLiteral("1")},
                                                    {QStringLiteral("SpeedScan"), QStringLiteral("100")}});
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QTRY_COMPARE(rezConsts::oBascula->Weight(), negativa);
    auto frm = testenv::AbreVentas();
    // However long the screen took to open, the scale's reading is current when it is asked.
    QTRY_VERIFY(rezConsts::oBascula->PesoReciente());
    const QString codigo = testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%"));
    DialogTester::clear();
    TArticuloItem* r = nullptr;
    if (porCodigo) {
      testenv::Escanea(*frm, codigo);
      QCOMPARE(frm->CurrentTicket->Count(), 1);
      r = frm->CurrentTicket->Items(0);
    } else {
      r = testenv::AgregaRenglon(*frm, codigo);
      frm->txtCodigo->setFocus();
      QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    }
    QTRY_COMPARE(DialogTester::records().size(), 1);
    QVERIFY(esperaLecturas(10));   // some ten readings more
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::records().front().text, QStringLiteral("'ST,GS, -0.500 kg' no es un valor numérico válido"));
    QVERIFY(frm->RQPeso);
    QCOMPARE(r->Cantidad, Currency(1));
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 1.0);
    QCOMPARE(frm->txtCodigo->text(), QString());

    bascula_->Equipo().setFrame(QByteArray("  0.750 kg\r"));
    QTRY_COMPARE(r->Cantidad, c("0.75"));
    QVERIFY(!frm->RQPeso);
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 0.75);
    QCOMPARE(DialogTester::records().size(), 1);

    // A new request is told again.
    bascula_->Equipo().setFrame(negativa);
    QTRY_COMPARE(rezConsts::oBascula->Weight(), negativa);
    frm->txtCodigo->setFocus();
    QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE(DialogTester::records().size(), 2);
    QVERIFY(esperaLecturas(5));
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(r->Cantidad, c("0.75"));
  }

  // A scale that sends nothing (unplugged, switched off) is told, and nothing it weighed before
  // becomes the new line's quantity: asked with "P", after the wait for its answer; read
  // continuously, at once when its last text is older than two polls and a second. The line
  // keeps its quantity, the request stays open, and the weight the scale sends when it is back
  // is taken, without another message.
  void basculaQueNoResponde_data()
  {
    QTest::addColumn<bool>("continua");
    QTest::newRow("consultada con P") << false;
    QTest::newRow("leida continuamente") << true;
  }
  void basculaQueNoResponde()
  {
    QFETCH(bool, continua);
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = continua ? bascula_->AbreContinua(QByteArray("  1.250 kg\r")) : bascula_->Abre(QByteArray());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    if (continua) {
      bascula_->Equipo().setFrame(QByteArray());   // the cable is pulled
      // A text already on its way when the cable was pulled may come a little later.
      QTRY_VERIFY_WITH_TIMEOUT(!rezConsts::oBascula->PesoReciente(), rezConsts::oBascula->VigenciaMs() + 5000);
      QVERIFY(rezConsts::oBascula->Weight().contains("1.250"));
    }
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%")));
    DialogTester::clear();
    frm->txtCodigo->setFocus();
    QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(DialogTester::records().size(), 1, BasculaUnit::kEsperaRespuestaMs + 2000);
    QCOMPARE(DialogTester::records().front().text, BasculaUnit::SinRespuesta());
    QCOMPARE(r->Cantidad, Currency(1));
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 1.0);
    QVERIFY(frm->RQPeso);

    if (continua)
      bascula_->Equipo().setFrame(QByteArray("  0.750 kg\r"));
    else
      bascula_->Equipo().write(QByteArray("  0.750 kg\r"));
    QTRY_COMPARE(r->Cantidad, c("0.75"));
    QVERIFY(!frm->RQPeso);
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 0.75);
    QTest::qWait(BasculaUnit::kEsperaRespuestaMs + 300);
    QCOMPARE(DialogTester::records().size(), 1);

    // A scale that answers is not told about.
    if (!continua)
      bascula_->Equipo().setFrame(QByteArray("  0.500 kg\r"));
    DialogTester::clear();
    QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE(r->Cantidad, continua ? c("0.75") : c("0.5"));
    QTest::qWait(BasculaUnit::kEsperaRespuestaMs + 300);
    QCOMPARE(DialogTester::records().size(), 0);
  }

  // The till busy (a long save, a report) for longer than a reading stays current, while the
  // scale read continuously keeps sending: its readings wait in the port, not yet delivered.
  // The weight asked right then is the latest of them; the cashier is not told the scale sent
  // nothing.
  void pesoContinuoTrasCajaOcupada()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->AbreContinua(QByteArray("  1.250 kg\r"));
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%")));
    DialogTester::clear();

    // The main thread does not come back to its event loop; the scale sends on by itself.
    QElapsedTimer ocupada;
    ocupada.start();
    while (ocupada.elapsed() < rezConsts::oBascula->VigenciaMs() + 500) {
      bascula_->Equipo().write(QByteArray("  0.500 kg\r"));
      QThread::msleep(100);
    }
    bascula_->Equipo().write(QByteArray("  0.750 kg\r"));
    QThread::msleep(300);   // through the cable, into the port
    QVERIFY(!rezConsts::oBascula->PesoReciente());   // nothing delivered yet

    frm->SolicitarPeso1Click();
    QCOMPARE(DialogTester::records().size(), 0);
    QCOMPARE(r->Cantidad, c("0.75"));
    QVERIFY(!frm->RQPeso);
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 0.75);
  }

  // A weighed line of a ticket reopened after a restart is weighed again with Ctrl+P, as it
  // was before: its unit still uses the scale.
  void pesoTrasReiniciar()
  {
    abreBascula(QByteArray("  0.750 kg\r"));
    {
      auto frm = testenv::AbreVentas();
      testenv::Escanea(*frm, testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%")));
      QCOMPARE(frm->CurrentTicket->Count(), 1);
      QTRY_COMPARE(frm->CurrentTicket->Items(0)->Cantidad, c("0.75"));
    }
    bascula_->Equipo().setFrame(QByteArray("  1.250 kg\r"));
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    TArticuloItem* r = frm->CurrentTicket->Items(0);
    QCOMPARE(r->Cantidad, c("0.75"));
    QVERIFY(r->UseBascula);
    frm->txtCodigo->setFocus();
    QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(frm->RQPeso);
    QTRY_COMPARE(r->Cantidad, c("1.25"));
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 1.25);
  }

  void pesoMinimo()
  {
    abreBascula(QByteArray("  1.250 kg\r"));
    sinSondeoPropio();   // each request gets one answer, and no late one fills the next
    config().WriteString(QStringLiteral("Config"), QStringLiteral("EnableSensorPesoMinimo"), QStringLiteral("1"));
    config().WriteString(QStringLiteral("Config"), QStringLiteral("SensorPesoMinimo"), QStringLiteral("2"));
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%")));
    frm->SolicitarPeso1Click();
    // The scale's answer uses the request up (its own poll may have shown the weight before).
    QTRY_VERIFY(!frm->RQPeso);
    QCOMPARE(frm->lblPesoBascula->text(), QStringLiteral("1.250"));
    QCOMPARE(r->Cantidad, Currency(1));

    // A heavier weight arriving later without a new request changes nothing.
    frm->RS232ReceiveCallBack(QStringLiteral("  2.500 kg"));
    QCOMPARE(r->Cantidad, Currency(1));

    bascula_->Equipo().setFrame(QByteArray("  2.500 kg\r"));
    frm->SolicitarPeso1Click();
    QTRY_COMPARE(r->Cantidad, c("2.5"));
  }

  void pesoParaElRenglonQueLoPidio_data()
  {
    QTest::addColumn<bool>("quitado");
    QTest::newRow("el cajero cambia de renglon") << false;
    QTest::newRow("el renglon sale del ticket") << true;
  }

  void pesoParaElRenglonQueLoPidio()
  {
    QFETCH(bool, quitado);
    abreBascula(QByteArray());   // the scale answers when the test says
    sinSondeoPropio();
    auto frm = testenv::AbreVentas();
    TArticuloItem* a = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%")));
    const quint64 idA = a->Id;
    TArticuloItem* b = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("MANZANA ROJA%")));
    testenv::clicFila(frm->lstArticulos, 0, 3);
    QCOMPARE(frm->CurrentTicket->FocusedItem, a);
    frm->SolicitarPeso1Click();
    QTRY_COMPARE(bascula_->Equipo().polls(), 1);

    if (quitado) {
      frm->CurrentTicket->Remove(a);   // the line is freed here
      frm->CurrentTicket->FocusedItem = b;
      frm->RefrescaLista();
      frm->SeleccionaRenglon();
    } else {
      testenv::clicFila(frm->lstArticulos, 1, 3);
      QCOMPARE(frm->CurrentTicket->FocusedItem, b);
    }
    bascula_->Equipo().write(QByteArray("  0.750 kg\r"));
    QTRY_COMPARE(frm->lblPesoBascula->text(), QStringLiteral("0.750"));
    QVERIFY(!frm->RQPeso);
    QCOMPARE(b->Cantidad, Currency(1));
    if (!quitado) {
      QCOMPARE(a->Id, idA);
      QCOMPARE(a->Cantidad, c("0.75"));
      QCOMPARE(testenv::ColumnaGuardada(*frm, *a, QStringLiteral("cantidad")).toDouble(), 0.75);
    }
  }

  // A weight asked for a line whose unit or quantity the cashier then sets otherwise: the
  // reading that arrives afterwards changes nothing (kilos are not counted as boxes, the
  // quantity typed stays), and the request is no longer open.
  void pesoTardioTrasCambioDelRenglon_data()
  {
    QTest::addColumn<bool>("otraUnidad");
    QTest::newRow("otra unidad") << true;
    QTest::newRow("cantidad tecleada") << false;
  }
  void pesoTardioTrasCambioDelRenglon()
  {
    QFETCH(bool, otraUnidad);
    const QString platano = QStringLiteral("PLATANO TABASCO%");
    // The bananas are sold by the box of 20 kg too.
    {
      db::TSql q(dm::dmDatos->sqlBase,
                 QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_base, unidad_base, codigo) "
                                "SELECT clave, (SELECT clave FROM unidades WHERE nombre = 'CAJA'), 20, unidade, "
                                "'CAJA-PLATANO' FROM articulos WHERE desc_larga LIKE :d"));
      q.p(QStringLiteral("d"), platano).Ejecuta();
      db::TSql p(dm::dmDatos->sqlBase,
                 QStringLiteral("INSERT INTO precios (articulo, unidad, precio) SELECT clave, "
                                "(SELECT clave FROM unidades WHERE nombre = 'CAJA'), 300 FROM articulos WHERE desc_larga LIKE :d"));
      p.p(QStringLiteral("d"), platano).Ejecuta();
    }
    config().WriteString(QStringLiteral("REZ"), QStringLiteral("PesoManual"), QStringLiteral("1"));
    abreBascula(QByteArray());   // the scale answers when the test says
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(platano));
    QVERIFY(r->Tipo == 0);
    const int caja = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'CAJA'"))
                         .Escalar()
                         .toInt();
    QVERIFY(r->EqManager().FindEqFromUnit(caja));
    frm->SolicitarPeso1Click();
    QVERIFY(frm->RQPeso);
    if (otraUnidad) {
      frm->CambiaUnidad(caja);
      QCOMPARE(r->ClaveUnidad, caja);
    } else {
      testenv::TecleaNumero(QStringLiteral("2"));
      testenv::Pulsa(*frm, Qt::Key_F7);
      QCOMPARE(r->Cantidad, Currency(2));
    }
    const Currency cantidad = r->Cantidad;
    const Currency importe = r->Importe;
    bascula_->Equipo().write(QByteArray("  0.750 kg\r"));
    QTRY_COMPARE(frm->lblPesoBascula->text(), QStringLiteral("0.750"));
    QCOMPARE(r->Cantidad, cantidad);
    QCOMPARE(r->Importe, importe);
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), cantidad.toDouble());
    QVERIFY(!frm->RQPeso);
  }

  // A weight beyond the stock, where stock may not go negative, is refused as a typed quantity
  // is: the line keeps the quantity it had, and the next article scanned stays in the ticket.
  void pesoSinExistenciaSeRechaza()
  {
    auto ejecuta = [](const QString& sql, const QString& desc = QString()) {
      db::TSql q(dm::dmDatos->sqlBase, sql);
      if (!desc.isEmpty())
        q.p(QStringLiteral("d"), desc);
      q.Ejecuta();
    };
    const QString platano = QStringLiteral("PLATANO TABASCO%");
    ejecuta(QStringLiteral("UPDATE config SET cantidadnegativa = 'N'"));
    config().WriteString(QStringLiteral("Config"), QStringLiteral("MsgBajoInventario"), QStringLiteral("S"));
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = 100, minimo = 0"));
    ejecuta(QStringLiteral("UPDATE articulos SET minimo = 0, cantidad_cnt = 'S'"));
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = 2 WHERE cvearticulo IN "
                           "(SELECT clave FROM articulos WHERE desc_larga LIKE :d)"),
            platano);
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(platano));
    TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    QVERIFY(r && r->Tipo == 0);
    const Currency antes = r->Cantidad;
    DialogTester::clear();
    frm->RQPeso = true;
    frm->RS232ReceiveCallBack(QStringLiteral("  3.000 kg"));
    QCOMPARE(DialogTester::last().text, QStringLiteral("Artículo sin disponibilidad en el almacén"));
    QCOMPARE(r->Cantidad, antes);
    QCOMPARE(r->Importe, r->PrecioNeto.multiply(antes, money::RoundingMode::Down));
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), antes.toDouble());
    QVERIFY(!frm->Motor->bEliminaArtSinExistencia);

    testenv::Escanea(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%")));
    QCOMPARE(frm->CurrentTicket->Count(), 2);
  }

  void pesoSoloParaGranel()
  {
    abreBascula(QByteArray("  1.250 kg\r"));
    sinSondeoPropio();
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(QStringLiteral("CERVEZA CLARA%")));
    QVERIFY(r->Tipo != 0);
    frm->SolicitarPeso1Click();
    QVERIFY(!frm->RQPeso);
    QTest::qWait(300);
    QCOMPARE(bascula_->Equipo().polls(), 0);
    QCOMPARE(r->Cantidad, Currency(1));
  }

  // A line moved from the kilo to a box is counted, not weighed: Ctrl+P asks the scale nothing
  // and the box keeps its quantity. Moved back to the kilo, it is weighed again.
  void pesoSigueALaUnidad()
  {
    abreBascula(QByteArray("  0.750 kg\r"));
    sinSondeoPropio();
    db::TZConnection& conn = dm::dmDatos->sqlBase;
    const int caja =
        db::TSql(conn, QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'CAJA'")).Escalar().toInt();
    const QString codigo = testenv::CodigoDe(QStringLiteral("PLATANO TABASCO%"));
    const int articulo = db::TSql(conn, QStringLiteral("SELECT articulo FROM codigos WHERE codigo = :c"))
                             .p(QStringLiteral("c"), codigo)
                             .Escalar()
                             .toInt();
    db::TSql(conn, QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, guid, cantidad_equi, unidad_base, "
                                  "cantidad_base, codigo, use_porc, porcentaje, costo_equi) "
                                  "SELECT clave, :caja, 'PRUEBA-CAJA-PLATANO', 1, unidade, 18, '7500000000991', '0', 0, 0 "
                                  "FROM articulos WHERE clave = :a"))
        .p(QStringLiteral("caja"), caja)
        .p(QStringLiteral("a"), articulo)
        .Ejecuta();
    db::TSql(conn, QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (:a, :u, 400)"))
        .p(QStringLiteral("a"), articulo)
        .p(QStringLiteral("u"), caja)
        .Ejecuta();
    auto frm = testenv::AbreVentas();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, codigo);
    QCOMPARE(r->Tipo, 0);
    const int kilo = r->ClaveUnidad;
    QVERIFY(r->UseBascula);

    frm->CambiaUnidad(caja);
    QCOMPARE(r->ClaveUnidad, caja);
    QVERIFY(!r->UseBascula);
    frm->txtCodigo->setFocus();
    QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!frm->RQPeso);
    QTest::qWait(300);
    QCOMPARE(bascula_->Equipo().polls(), 0);
    QCOMPARE(r->Cantidad, Currency(1));

    frm->CambiaUnidad(kilo);
    QCOMPARE(r->ClaveUnidad, kilo);
    QVERIFY(r->UseBascula);
    QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(frm->RQPeso);
    QTRY_COMPARE(r->Cantidad, c("0.75"));
  }

  // Editing the line's article from the grid: the leave V22 counts as stored when the article
  // window saves. Taken from the cashier, or the cashier deactivated, while the window was
  // open, the article is not saved and the cashier is told; another privilege taken away
  // meanwhile changes nothing.
  void articuloEditadoSinPermiso_data()
  {
    QTest::addColumn<QString>("cambio");   // made while the article window is open
    QTest::addColumn<bool>("guarda");
    QTest::newRow("sin V22") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V22'" << false;
    QTest::newRow("desactivado") << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << false;
    QTest::newRow("sin V08") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V08'" << true;
  }
  void articuloEditadoSinPermiso()
  {
    QFETCH(QString, cambio);
    QFETCH(bool, guarda);
    auto frm = testenv::AbreVentas();
    const QString descripcion = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");
    TArticuloItem* r = testenv::AgregaRenglon(*frm, testenv::CodigoDe(descripcion));
    const int clave = r->Clave;
    const QString corta = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT desc_corta FROM articulos WHERE clave = :c"))
                              .p(QStringLiteral("c"), clave)
                              .Escalar()
                              .toString();
    QString aviso;
    DialogTester::queueModal([&](QDialog& d) {
      auto& art = static_cast<Articulos::TfrmArticulos&>(d);
      art.activateWindow();
      [[maybe_unused]] const bool activa = QTest::qWaitForWindowActive(&art);
      db::TSql(dm::dmDatos->sqlBase, cambio).Ejecuta();
      art.txtDescripCorta->setFocus();
      art.txtDescripCorta->selectAll();
      QTest::keyClicks(art.txtDescripCorta, QStringLiteral("ATUN CAMBIADO"));
      art.btnGuardar->click();
      if (art.isVisible()) {
        aviso = DialogTester::last().text;
        art.btnCancelar->click();
      }
    });
    frm->lstArticulosDblClick();
    QCOMPARE(DialogTester::pendingModals(), 0);
    const QString guardada = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT desc_corta FROM articulos WHERE clave = :c"))
                                 .p(QStringLiteral("c"), clave)
                                 .Escalar()
                                 .toString()
                                 .trimmed();
    QCOMPARE(guardada, guarda ? QStringLiteral("ATUN CAMBIADO") : corta.trimmed());
    QCOMPARE(aviso, guarda ? QString()
                           : QStringLiteral("El usuario que autorizó \"Modificar artículos (Ventas)\" ya no está activo o "
                                            "ya no tiene ese privilegio. El artículo no se guardó."));
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }
};

TOLVAR_TEST_MAIN(TestVentasRejilla)
#include "tst_VentasRejilla.moc"
