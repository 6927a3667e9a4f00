// The per-article purchase history over purchases stored by the purchase save: the article's
// quantity, amount and taxes per purchase (every line of it added), the other purchases at
// zero when the article criterion is cleared, cancelled purchases painted and counted, the
// totals, and the export read back cell by cell.
#include "support/CatalogoCompras.h"
#include "support/LectorXlsx.h"
#include "support/Ventanas.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "purchasing_stock/queries/Kardex.h"
#include "sales/PagoTypes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using money::Currency;
using ui::DialogTester;

namespace {
// Turns a literal figure into an exact Currency. The parse result is dereferenced without a check,
// so pass only well-formed numbers such as "12.50".
Currency c(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
// Reads dmDatos at each call instead of keeping the connection, so call it only after init has
// opened the demo database.
db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
} // namespace

// Qt Test runs init and cleanup around each test function and again around each of its data rows,
// so a test may store purchases or move dates without affecting the next. The _data functions run
// before init, while cat_ is still null, which is why their rows carry flags or placeholder words
// instead of article keys.
class TestKardex : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Supplies the supplier, warehouse, unit and article keys the purchases are built from. It works
  // on the open connection, so cleanup drops it before closing the demo folder.
  std::unique_ptr<testenv::CatalogoCompras> cat_;
  std::unique_ptr<Kardex::TfrmKardex> w_;

  // Stores a purchase through the program's own save and returns its key. Each tuple is article,
  // quantity and unit cost, and the figures must parse as Currency. Discounts and box units cannot
  // be given here; comoLoGuardoLaCompra builds its purchase by hand for that reason.
  int compra(const QString& documento, const std::vector<std::tuple<int, const char*, const char*>>& lineas) {
    ComprasTypes::TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, documento);
    for (const auto& [articulo, cantidad, costo] : lineas)
      testenv::RenglonCompra(conn(), compra, articulo, c(cantidad), c(costo), 0, cat_->Tienda);
    // Built after the lines are in, because rTotal is the amount the cash payment below has to
    // cover.
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    PagoTypes::TPagosManager pagos;
    testenv::PagoContado(pagos, p.rTotal);
    return CompraGuardado::GuardaCompra(conn(), compra, pagos, p).Clave;
  }

  // Code of the Normal article. It contains the generated key, so it can only be composed once
  // init has created the catalogue.
  QString codigo() const { return QStringLiteral("CG-%1").arg(cat_->Normal); }

  // Opens a fresh window on the seeded data. Purchases a test adds for itself are stored before
  // the search that should find them.
  void abre() {
    w_ = std::make_unique<Kardex::TfrmKardex>();
    w_->resize(1300, 750);
    testenv::muestra(w_.get());
    w_->InicializaModulo();
    // The tests compare rows by position, so the order has to be fixed: A-1, B-2, C-3, D-4.
    w_->rdgOrdenItems->button(0)->setChecked(true);   // by document
  }

  // "document: quantity cost iva ieps" of the listed rows.
  QStringList filas() {
    // Reads the text the model displays, not the underlying values, so rounding and number of
    // decimals are checked too. A-1 gives "A-1: 3.00 30.00 4.80 0.00".
    QStringList r;
    const QAbstractItemModel* m = w_->lstCompras->model();
    for (int i = 0; i < m->rowCount(); ++i)
      r << QStringLiteral("%1: %2 %3 %4 %5")
               .arg(m->index(i, 1).data().toString(), m->index(i, 4).data().toString(), m->index(i, 5).data().toString(),
                    m->index(i, 6).data().toString(), m->index(i, 7).data().toString());
    return r;
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    rezConsts::iUsuarioActual = 1;
    cat_ = std::make_unique<testenv::CatalogoCompras>(conn());
    compra(QStringLiteral("A-1"), {{cat_->Normal, "3", "10"}});
    // The Normal article appears on two lines with another article between them, so its row must
    // add both: quantity 1 + 2 = 3, cost 10 + 2 × 12.50 = 35, IVA at 16 % 5.60.
    compra(QStringLiteral("B-2"), {{cat_->Normal, "1", "10"}, {cat_->Granel, "5", "2"}, {cat_->Normal, "2", "12.50"}});
    // Holds no line of the Normal article, so it is listed only when the article criterion is
    // cleared, and then with zero figures.
    compra(QStringLiteral("C-3"), {{cat_->Granel, "1", "2"}});
    const int cancelada = compra(QStringLiteral("D-4"), {{cat_->Normal, "1", "10"}});
    CompraGuardado::TParametros p;
    p.iUsuario = 1;
    p.iCaja = 1;
    p.cveAlmacenTrabajo = cat_->Tienda;
    // Cancelled through the program rather than by SQL. A failure here fails init, and Qt Test
    // then skips the test body.
    QVERIFY(CompraGuardado::CancelarDocumento(conn(), cancelada, p));
    // A purchase of another day is outside today's range.
    const int vieja = compra(QStringLiteral("E-5"), {{cat_->Normal, "7", "10"}});
    // The date is moved after saving. Three days back is outside the searches of today and inside
    // the range from five days ago to yesterday that later searches use.
    db::TSql(conn(), QStringLiteral("UPDATE compras SET fecha = CURRENT_DATE - 3 WHERE clave = :c")).p(QStringLiteral("c"), vieja).Ejecuta();
    // Forgets dialogs recorded while seeding, so the tests count only those their own steps raise.
    DialogTester::clear();
  }
  void cleanup() {
    // A test can fail before it opens the window, hence the check. The window goes first, then the
    // catalogue, and the database folder they both depend on last.
    if (w_) w_->close();
    w_.reset();
    cat_.reset();
    testenv::CierraDemo(folder_);
  }

  // Both rows expect the same totals, because C-3 adds only zeros: quantity 3 + 3 + 1 = 7, cost 30
  // + 35 + 10 = 75, IVA 4.80 + 5.60 + 1.60 = 12. The cancelled D-4 is included in them.
  void busqueda_data() {
    QTest::addColumn<bool>("conArticulo");
    QTest::addColumn<QStringList>("esperadas");
    QTest::addColumn<QStringList>("totales");   // quantity, cost, IVA, IEPS
    QTest::newRow("el artículo, hoy") << true
                                      << QStringList{"A-1: 3.00 30.00 4.80 0.00", "B-2: 3.00 35.00 5.60 0.00",
                                                     "D-4: 1.00 10.00 1.60 0.00"}
                                      << QStringList{"7.00", "75.00", "12.00", "0.00"};
    QTest::newRow("sin el criterio: las demás en cero") << false
                                                         << QStringList{"A-1: 3.00 30.00 4.80 0.00", "B-2: 3.00 35.00 5.60 0.00",
                                                                        "C-3: 0.00 0.00 0.00 0.00", "D-4: 1.00 10.00 1.60 0.00"}
                                                         << QStringList{"7.00", "75.00", "12.00", "0.00"};
  }
  void busqueda() {
    QFETCH(bool, conArticulo);
    QFETCH(QStringList, esperadas);
    QFETCH(QStringList, totales);
    abre();
    // The code stays typed in both cases. The check box decides only whether purchases without the
    // article are listed; the figures are the article's either way.
    testenv::escribe(w_->txtArticulo, codigo());
    w_->chkArticulo->setChecked(conArticulo);
    testenv::clic(w_->btnBuscar);
    QCOMPARE(testenv::textos(), QStringList());
    QCOMPARE(filas(), esperadas);
    QCOMPARE(w_->txtRegistros->text(), QString::number(esperadas.size()));
    QCOMPARE((QStringList{w_->txtCantidadTotal->text(), w_->txtCostoTotal->text(), w_->txtIvaTotal->text(),
                          w_->txtIepsTotal->text()}),
             totales);
    QCOMPARE(w_->txtDescripcion->text(), QStringLiteral("CUADERNO DE COMPRAS"));
    // The cancelled purchase painted light red, the others light blue.
    const QAbstractItemModel* m = w_->lstCompras->model();
    for (int i = 0; i < m->rowCount(); ++i)
      QCOMPARE(m->index(i, 0).data(Qt::BackgroundRole).value<QColor>(),
               m->index(i, 1).data().toString() == QLatin1String("D-4") ? QColor(0xF7, 0xA7, 0x99) : QColor(0xA5, 0xBF, 0xDC));
    // Another range.
    w_->dtInicio->setDate(QDate::currentDate().addDays(-5));
    w_->dtFinal->setDate(QDate::currentDate().addDays(-1));
    testenv::clic(w_->btnBuscar);
    // Only the purchase dated three days ago falls in this range: 7 × 10 = 70, with 11.20 of IVA.
    QCOMPARE(filas(), QStringList{"E-5: 7.00 70.00 11.20 0.00"});
  }

  // The description beside the code is the article of the code searched, also when none of
  // its purchases falls in the range (or the code names none): never the one searched before,
  // which the export would write under the new code.
  void descripcionDelCodigo_data() {
    QTest::addColumn<QString>("codigo");   // "GRANEL": the bulk article's code
    QTest::addColumn<QString>("descripcion");
    QTest::newRow("artículo sin compras en el rango") << "GRANEL" << "FRIJOL DE COMPRAS";
    QTest::newRow("código de ningún artículo") << "NO-EXISTE" << "";
  }
  void descripcionDelCodigo() {
    QFETCH(QString, codigo);
    QFETCH(QString, descripcion);
    // Replaces the placeholder now that the catalogue exists and the bulk article's key is known.
    if (codigo == QLatin1String("GRANEL")) codigo = QStringLiteral("CG-%1").arg(cat_->Granel);
    abre();
    // The first search leaves a description on screen, so the second has something stale to
    // replace. The local variable hides the codigo() method, hence this->.
    testenv::escribe(w_->txtArticulo, this->codigo());
    testenv::clic(w_->btnBuscar);
    QCOMPARE(w_->txtDescripcion->text(), QStringLiteral("CUADERNO DE COMPRAS"));
    w_->dtInicio->setDate(QDate::currentDate().addDays(-5));
    w_->dtFinal->setDate(QDate::currentDate().addDays(-1));
    testenv::escribe(w_->txtArticulo, codigo);
    testenv::clic(w_->btnBuscar);
    QCOMPARE(filas(), QStringList());
    QCOMPARE(w_->txtDescripcion->text(), descripcion);
    QCOMPARE(testenv::textos(), QStringList());
  }

  void exporta_data() {
    QTest::addColumn<bool>("vacia");
    QTest::newRow("con filas") << false;
    QTest::newRow("vacía") << true;
  }
  void exporta() {
    QFETCH(bool, vacia);
    abre();
    testenv::escribe(w_->txtArticulo, vacia ? QStringLiteral("NO-EXISTE") : codigo());
    testenv::clic(w_->btnBuscar);
    // The expected cells of the empty case have no B3, so the description must be blank when the
    // export reads it.
    if (vacia) w_->txtDescripcion->clear();
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("cardex.xlsx"));
    // Queued before the click because the file dialog is modal and the click does not return until
    // it is answered. The cast relies on the first dialog being the file chooser.
    DialogTester::queueModalResult([&](QDialog& d) {
      static_cast<QFileDialog&>(d).selectFile(archivo);
      return int(QDialog::Accepted);
    });
    testenv::clic(w_->btnReimprimir);
    // One dialog in the whole export, the file chooser; an extra message would fail here.
    QCOMPARE(DialogTester::records().size(), 1);
    const QMap<QString, QString> celdas = testenv::CeldasXlsx(archivo);
    QMap<QString, QString> esperadas{{"A1", "Detalle de Compra de Artículos"},
                                     {"A2", "Código"},
                                     {"B2", vacia ? "NO-EXISTE" : codigo()},
                                     {"A3", "Descripción"},
                                     {"A5", "DOCUMENTO"},
                                     {"B5", "FECHA"},
                                     {"C5", "CANTIDAD"},
                                     {"D5", "COSTO"},
                                     {"E5", "IVA"},
                                     {"F5", "IEPS"}};
    if (!vacia) {
      esperadas["B3"] = QStringLiteral("CUADERNO DE COMPRAS");
      const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
      int fila = 6;
      // The cells are expected as plain numbers, "4.8" where the list shows "4.80". The cancelled
      // D-4 is exported like the others.
      for (auto [doc, cant, costo, iva] : {std::tuple{"A-1", "3", "30", "4.8"}, std::tuple{"B-2", "3", "35", "5.6"},
                                           std::tuple{"D-4", "1", "10", "1.6"}}) {
        esperadas[QStringLiteral("A%1").arg(fila)] = QLatin1String(doc);
        esperadas[QStringLiteral("B%1").arg(fila)] = hoy;
        esperadas[QStringLiteral("C%1").arg(fila)] = QLatin1String(cant);
        esperadas[QStringLiteral("D%1").arg(fila)] = QLatin1String(costo);
        esperadas[QStringLiteral("E%1").arg(fila)] = QLatin1String(iva);
        esperadas[QStringLiteral("F%1").arg(fila)] = QStringLiteral("0");
        ++fila;
      }
    }
    // Compares the whole sheet, so a stray cell, such as an added totals row, fails as much as a
    // missing one.
    QCOMPARE(celdas, esperadas);
  }

  // Each line counts as the purchase stored it: its amount less its discount, the taxes on
  // that amount, and a line bought by the box in the pieces it put into stock. The opened
  // purchase shows the same line amount.
  void comoLoGuardoLaCompra() {
    ComprasTypes::TCompra compra;
    testenv::PreparaCompra(compra, cat_->Proveedor, QStringLiteral("F-6"));
    // 2 × 10 = 20 less 10 % is 18, and 16 % of that is the 2.88 of IVA expected below.
    testenv::RenglonCompra(conn(), compra, cat_->Normal, c("2"), c("10"), 0, cat_->Tienda, c("10"));
    testenv::RenglonCompra(conn(), compra, cat_->Cajas, c("2"), c("96"), cat_->Caja, cat_->Tienda);
    testenv::RenglonCompra(conn(), compra, cat_->Cajas, c("5"), c("8"), 0, cat_->Tienda, c("50"));
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    PagoTypes::TPagosManager pagos;
    testenv::PagoContado(pagos, p.rTotal);
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, pagos, p).Clave;
    db::TSql(conn(), QStringLiteral("UPDATE compras SET fecha = CURRENT_DATE - 10 WHERE clave = :c")).p(QStringLiteral("c"), clave).Ejecuta();
    // The purchase's IVA is that of the discounted notebooks alone.
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT iva FROM compras WHERE clave = :c")).p(QStringLiteral("c"), clave).Escalar().value<Currency>(),
             c("2.88"));
    abre();
    w_->dtInicio->setDate(QDate::currentDate().addDays(-11));
    w_->dtFinal->setDate(QDate::currentDate().addDays(-9));
    testenv::escribe(w_->txtArticulo, codigo());
    testenv::clic(w_->btnBuscar);
    QCOMPARE(filas(), QStringList{"F-6: 2.00 18.00 2.88 0.00"});
    testenv::escribe(w_->txtArticulo, QStringLiteral("CG-%1").arg(cat_->Cajas));
    testenv::clic(w_->btnBuscar);
    // Two boxes of 12 pieces plus 5 loose pieces make 29. The cost is 2 × 96 = 192 plus 5 × 8 less
    // 50 % = 20, in all 212.
    QCOMPARE(filas(), QStringList{"F-6: 29.00 212.00 0.00 0.00"});
    QCOMPARE(w_->txtCantidadTotal->text(), QStringLiteral("29.00"));
    QCOMPARE(w_->txtCostoTotal->text(), QStringLiteral("212.00"));
    w_->lstCompras->setCurrentIndex(w_->lstCompras->model()->index(0, 0));
    testenv::clic(w_->btnSeleccionar);
    // The opened purchase shows all its lines, not just those of the article searched, in the
    // order they were added.
    QCOMPARE(w_->Detalle().size(), size_t(3));
    QCOMPARE(w_->Detalle()[0]->Importe(), c("18"));
    QCOMPARE(w_->Detalle()[1]->Importe(), c("192"));
    QCOMPARE(w_->Detalle()[2]->Importe(), c("20"));
  }

  // Figures below the cent (a cost of four decimals, a bulk quantity of three): each total
  // under the list is the sum of the figures its column shows, and the export writes the
  // figures the list shows.
  void totalesSonLaSumaDeLasFilas_data() {
    QTest::addColumn<bool>("granel");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("costo");
    QTest::addColumn<QString>("fila");
    QTest::addColumn<QStringList>("totales");   // quantity, cost, IVA, IEPS
    // Chosen so that rounding before or after adding differs. Each row shows 10.03 and 1.61,
    // giving 30.09 and 4.83, whereas the unrounded sums, 30.0999 and about 4.816, would show 30.10
    // and 4.82.
    QTest::newRow("importe y IVA de cuatro decimales")
        << false << "1" << "10.0333" << "1.00 10.03 1.61 0.00" << QStringList{"3.00", "30.09", "4.83", "0.00"};
    QTest::newRow("kilos de tres decimales")
        << true << "0.125" << "2" << "0.125 0.25 0.00 0.00" << QStringList{"0.375", "0.75", "0.00", "0.00"};
  }
  void totalesSonLaSumaDeLasFilas() {
    QFETCH(bool, granel);
    QFETCH(QString, cantidad);
    QFETCH(QString, costo);
    QFETCH(QString, fila);
    QFETCH(QStringList, totales);
    const int articulo = granel ? cat_->Granel : cat_->Normal;
    const QStringList documentos{"G-1", "G-2", "G-3"};
    for (const QString& d : documentos) {
      // The qPrintable pointers live only until the end of this statement, so the call must stay
      // in the same expression.
      const int clave = compra(d, {{articulo, qPrintable(cantidad), qPrintable(costo)}});
      db::TSql(conn(), QStringLiteral("UPDATE compras SET fecha = CURRENT_DATE - 20 WHERE clave = :c"))
          .p(QStringLiteral("c"), clave)
          .Ejecuta();
    }
    abre();
    w_->dtInicio->setDate(QDate::currentDate().addDays(-21));
    w_->dtFinal->setDate(QDate::currentDate().addDays(-19));
    testenv::escribe(w_->txtArticulo, QStringLiteral("CG-%1").arg(articulo));
    testenv::clic(w_->btnBuscar);
    QStringList esperadas;
    for (const QString& d : documentos) esperadas << d + QStringLiteral(": ") + fila;
    QCOMPARE(filas(), esperadas);
    QCOMPARE((QStringList{w_->txtCantidadTotal->text(), w_->txtCostoTotal->text(), w_->txtIvaTotal->text(),
                          w_->txtIepsTotal->text()}),
             totales);
    // The export writes what the list shows.
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("cardex.xlsx"));
    // Called directly with a path, so no file dialog needs an answer.
    w_->ExportaExcel(archivo);
    const QMap<QString, QString> celdas = testenv::CeldasXlsx(archivo);
    const QStringList cifras = fila.split(QLatin1Char(' '));
    // Rows 6 to 8 are the three purchases and columns C to F the four figures of fila. Comparison
    // is by value, so "3" equals "3.00", and a missing or unreadable cell becomes -1, which
    // matches no expected figure.
    for (int r = 6; r < 9; ++r)
      for (int col = 0; col < 4; ++col)
        QCOMPARE(Currency::parse(celdas.value(QStringLiteral("%1%2").arg(QChar(u'C' + col)).arg(r))).value_or(Currency(-1)),
                 *Currency::parse(cifras.at(col)));
  }

  // A code longer than any stored one names no article: with the criterion no purchase is
  // listed, without it the purchases show zero figures; no error either way.
  void codigoMasLargoQueLaColumna_data() {
    QTest::addColumn<bool>("conArticulo");
    QTest::addColumn<QStringList>("esperadas");
    QTest::newRow("con el criterio") << true << QStringList{};
    QTest::newRow("sin el criterio") << false
                                     << QStringList{"A-1: 0.00 0.00 0.00 0.00", "B-2: 0.00 0.00 0.00 0.00",
                                                    "C-3: 0.00 0.00 0.00 0.00", "D-4: 0.00 0.00 0.00 0.00"};
  }
  void codigoMasLargoQueLaColumna() {
    QFETCH(bool, conArticulo);
    QFETCH(QStringList, esperadas);
    abre();
    // Begins with a real code, so a search that matched by prefix would bring up the notebook's
    // purchases and fail.
    testenv::escribe(w_->txtArticulo, codigo() + QStringLiteral("-00000000000000000000"));
    w_->chkArticulo->setChecked(conArticulo);
    testenv::clic(w_->btnBuscar);
    QCOMPARE(testenv::textos(), QStringList());
    QCOMPARE(filas(), esperadas);
    QCOMPARE(w_->txtCostoTotal->text(), QStringLiteral("0.00"));
  }

  // The chosen purchase whole: its lines and the stored subtotal.
  void seleccionar() {
    abre();
    testenv::escribe(w_->txtArticulo, codigo());
    testenv::clic(w_->btnBuscar);
    w_->lstCompras->setFocus();
    // Row 1 is B-2, given the order by document set in abre.
    w_->lstCompras->setCurrentIndex(w_->lstCompras->model()->index(1, 0));
    QTest::keyClick(w_->lstCompras, Qt::Key_Return);
    QCOMPARE(w_->pgeGeneral->currentWidget(), w_->tabDatos);
    QCOMPARE(w_->txtDocumento->text(), QStringLiteral("B-2"));
    QCOMPARE(w_->Detalle().size(), size_t(3));
    // The third line is the second notebook line, 2 × 12.50 = 25, so the lines appear separately
    // here although the list adds them up.
    QCOMPARE(w_->Detalle()[2]->Importe(), c("25"));
  }
};

TOLVAR_TEST_MAIN(TestKardex)
#include "tst_Kardex.moc"
