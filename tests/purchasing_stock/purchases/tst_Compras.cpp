// The purchase screen as a whole: its purchase tabs (numbering, closing, a closed purchase
// taken up again, the keys between them), its settings as they show on screen (columns of a fresh config.ini, the
// write-back of a resized column and a write-back that fails, the default document type), and
// its layout at 1366x768.
#include "support/BasculaPrueba.h"
#include "support/DiscoLleno.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "app/MainForm.h"
#include "app/Programa.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/Compras.h"
#include "purchasing_stock/purchases/ConfigCompras.h"
#include "sales/screen/VentasRejilla.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComplex>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

using ui::DialogTester;

namespace {

db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

QStringList captions(Compras::TfrmCompras& frm)
{
  QStringList r;
  for (int i = 0; i < frm.TaskBar->TabCount(); ++i)
    r << frm.TaskBar->TabCaption(i);
  return r;
}

// Clicks the close box of a tab as the administrator does.
void cierraPestana(Compras::TfrmCompras& frm, int i)
{
  QTest::mouseClick(frm.TaskBar, Qt::LeftButton, Qt::NoModifier, frm.TaskBar->CloseBoxRect(i).center());
}

// The [CustomCompras] keys config.ini holds.
QStringList clavesCustom()
{
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  QStringList r;
  ini.ReadSectionValues(ConfigCompras::kSeccionCustom, r);
  return r;
}

} // namespace

class TestCompras : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private slots:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  // The last tab never closes, by its close box or by Ctrl+X.
  void ultimaPestanaNoSeCierra_data()
  {
    QTest::addColumn<bool>("conTeclado");
    QTest::newRow("Ctrl+X") << true;
    QTest::newRow("botón de cierre") << false;
  }
  void ultimaPestanaNoSeCierra()
  {
    QFETCH(bool, conTeclado);
    auto frm = testenv::AbreCompras();
    if (conTeclado)
      testenv::PulsaCompra(*frm, Qt::Key_X, Qt::ControlModifier);
    else
      cierraPestana(*frm, 0);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral(
                             "Error: No se puede eliminar, al menos debe existir una compra abierta.")});
    QCOMPARE(captions(*frm), QStringList{QStringLiteral("Compra - 1")});
    QVERIFY(frm->CurrentCompra);
  }

  // Tabs 1 to 3 with tab 2 closed: the next new tab is 4; closing the tab before the shown one
  // keeps the shown purchase.
  void numeracionTrasCerrar()
  {
    auto frm = testenv::AbreCompras();
    testenv::PulsaCompra(*frm, Qt::Key_N, Qt::ControlModifier);
    // The strip's "+".
    QTest::mouseClick(frm->TaskBar, Qt::LeftButton, Qt::NoModifier,
                      frm->TaskBar->ButtonPolygon().boundingRect().center());
    QCOMPARE(captions(*frm), (QStringList{"Compra - 1", "Compra - 2", "Compra - 3"}));
    QCOMPARE(frm->focusWidget(), static_cast<QWidget*>(frm->txtCodigo));
    Compras::TfrmCompras* f = frm.get();
    ComprasTypes::TCompra* tercera = f->CurrentCompra;
    QCOMPARE(tercera->Ticket, 2);
    cierraPestana(*frm, 1);
    QCOMPARE(captions(*frm), (QStringList{"Compra - 1", "Compra - 3"}));
    QCOMPARE(frm->CurrentCompra, tercera);
    QCOMPARE(frm->TaskBar->ActiveTab(), 1);
    testenv::PulsaCompra(*frm, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(captions(*frm), (QStringList{"Compra - 1", "Compra - 3", "Compra - 4"}));
    QCOMPARE(frm->TaskBar->ActiveTab(), 2);
  }

  // The purchases' tabs from the keyboard: Ctrl+PgDown shows the next purchase and Ctrl+PgUp
  // the previous one, as a click on its tab does; at either end the key changes nothing, and
  // the administrator types on in the code box.
  void pestanasConElTeclado()
  {
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("10"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("2*PC-1"));
    testenv::PulsaCompra(*frm, Qt::Key_N, Qt::ControlModifier);
    testenv::CapturaCompra(*frm, QStringLiteral("3*PC-1"));
    ComprasTypes::TCompra* segunda = frm->CurrentCompra;
    testenv::PulsaCompra(*frm, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(frm->TaskBar->ActiveTab(), 0);
    QVERIFY(frm->CurrentCompra != segunda);
    QCOMPARE(frm->txtTotal->text(), QStringLiteral("$20.00"));
    testenv::PulsaCompra(*frm, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(frm->TaskBar->ActiveTab(), 0);
    testenv::PulsaCompra(*frm, Qt::Key_PageDown, Qt::ControlModifier);
    testenv::PulsaCompra(*frm, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(frm->TaskBar->ActiveTab(), 1);
    QCOMPARE(frm->CurrentCompra, segunda);
    QCOMPARE(frm->Modelo->rowCount(), 1);
    QCOMPARE(frm->txtTotal->text(), QStringLiteral("$30.00"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frm->txtCodigo));
  }

  // A closed purchase's rows stay; the next new tab takes them up, lines included.
  void compraCerradaVuelve()
  {
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA"), 3, QStringLiteral("10"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("5*PC-1"));
    const int ticket = frm->CurrentCompra->Ticket;
    testenv::PulsaCompra(*frm, Qt::Key_N, Qt::ControlModifier);
    frm->TaskBar->SetActiveTab(0);
    testenv::PulsaCompra(*frm, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(frm->TaskBar->TabCount(), 1);
    QCOMPARE(frm->CurrentCompra->Count(), 0);
    QCOMPARE(testenv::scalar(conn(), QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet")), QStringLiteral("1"));
    testenv::PulsaCompra(*frm, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(frm->CurrentCompra->Ticket, ticket);
    QCOMPARE(frm->CurrentCompra->Count(), 1);
    QCOMPARE(frm->CurrentCompra->List().front()->Cantidad, money::Currency(5));
    QCOMPARE(frm->Modelo->rowCount(), 1);
    QCOMPARE(frm->txtTotal->text(), QStringLiteral("$50.00"));
  }

  // A fresh config.ini: the columns in order under their captions, at their widths, and the
  // action-bar buttons 90 x 33.
  void columnasPorOmision()
  {
    auto frm = testenv::AbreCompras();
    QHeaderView* h = frm->lstArticulos->header();
    QStringList vistas;
    QList<int> anchos;
    for (int v = 0; v < h->count(); ++v) {
      const int col = h->logicalIndex(v);
      if (col < 2)
        continue;
      vistas << frm->Modelo->headerData(col, Qt::Horizontal).toString();
      anchos << h->sectionSize(col);
    }
    QCOMPARE(vistas, (QStringList{"Código", "Articulo", "Cantidad", "Unidad", "Costo", "Descuento", "Importe", "Precio",
                                  "IVA", "Utilidad", "Notas", "Almacén", "IEPS"}));
    QCOMPARE(anchos, (QList<int>{150, 300, 100, 90, 110, 110, 115, 115, 100, 100, 100, 100, 150}));
    QVERIFY(!frm->pnlBotones->isVisible());
    for (QPushButton* b : frm->Botones)
      QCOMPARE(b->size(), QSize(90, 33));
  }

  // Closing after resizing only the IEPS column writes only its key, wdAlmacen.
  void anchoIepsEscribeWdAlmacen()
  {
    const QStringList antes = clavesCustom();
    {
      auto frm = testenv::AbreCompras();
      QTest::mouseMove(frm->lstArticulos->header());
      frm->lstArticulos->header()->resizeSection(ConfigCompras::colIeps, 180);
      frm->close();
    }
    QStringList nuevas;
    for (const QString& l : clavesCustom())
      if (!antes.contains(l))
        nuevas << l;
    QCOMPARE(nuevas, QStringList{QStringLiteral("wdAlmacen=180")});
  }

  // A close that cannot write its layout to config.ini is told, and the scale lets go of the
  // screen all the same: the purchase screen opened next takes the weights.
  void cierreSinConfiguracionSueltaBascula()
  {
    testenv::BasculaPrueba bascula;
    const QString falla = bascula.Abre(QByteArray("  1.250 kg\r"));
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    testenv::ArticuloCompra(QStringLiteral("PC-GRANEL"), QStringLiteral("GRANEL"), 0, QStringLiteral("20"));
    auto cerrada = testenv::AbreCompras();
    cerrada->lstArticulos->header()->resizeSection(ConfigCompras::colIeps, 180);
    DialogTester::clear();
    {
      const testenv::DiscoLleno lleno(16);
      cerrada->close();
    }
    QVERIFY(!DialogTester::records().isEmpty());
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-GRANEL"));
    QTRY_COMPARE(frm->CurrentCompra->GetItem(0)->Cantidad, *money::Currency::parse(QStringLiteral("1.25")));
  }

  // A font size that is no number is reported and the screen still opens, with the defaults.
  void tamanoFuenteInvalido()
  {
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(ConfigCompras::kSeccionCustom, QStringLiteral("TamanoFuente"), QStringLiteral("ocho"));
    auto frm = testenv::AbreCompras();
    QCOMPARE(DialogTester::records().size(), 1);
    QVERIFY(DialogTester::records().front().text.contains(QStringLiteral("ocho")));
    QCOMPARE(frm->Modelo->headerData(ConfigCompras::colIeps, Qt::Horizontal).toString(), QStringLiteral("IEPS"));
    QCOMPARE(frm->lstArticulos->header()->sectionSize(ConfigCompras::colArticulo), 300);
    QCOMPARE(frm->TaskBar->TabCount(), 1);
  }

  // The warehouse box shows the warehouse in use: the configured name exactly, or none and
  // the administrator told at opening that it does not exist.
  void almacenDeTrabajo_data()
  {
    QTest::addColumn<QString>("configurado");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<QStringList>("mensajes");
    QTest::newRow("TIENDA") << "TIENDA" << "TIENDA" << QStringList();
    QTest::newRow("tienda") << "tienda" << ""
                            << QStringList{QStringLiteral("Almacén: El almacén de trabajo \"tienda\" de la configuración "
                                                          "no existe. Elija el almacén en la lista de almacenes antes "
                                                          "de capturar la compra.")};
  }
  void almacenDeTrabajo()
  {
    QFETCH(QString, configurado);
    QFETCH(QString, mostrado);
    QFETCH(QStringList, mensajes);
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"), configurado);
    DialogTester::clear();
    auto frm = testenv::AbreCompras();
    QCOMPARE(frm->cmbAlmacen->currentText(), mostrado);
    QCOMPARE(testenv::mensajes(), mensajes);
    const QVariant clave = db::TSql(conn(), QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :n"))
                               .p(QStringLiteral("n"), mostrado)
                               .Escalar();
    QCOMPARE(frm->cveAlmacen, clave.isValid() ? clave.toInt() : 0);
  }

  // config.comprobantecompras "G": every new purchase is an expense document.
  void comprobanteGasto()
  {
    db::TSql(conn(), QStringLiteral("UPDATE config SET comprobantecompras = 'G'")).Ejecuta();
    testenv::ArticuloCompra(QStringLiteral("PC-GASTO"), QStringLiteral("LUZ DEL LOCAL"), 4, QStringLiteral("300"));
    auto frm = testenv::AbreCompras();
    QCOMPARE(frm->txtComprobante->text(), QStringLiteral("GASTO"));
    testenv::PulsaCompra(*frm, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(ComprasTypes::NombreComprobante(frm->CurrentCompra->TipoDocumento), QStringLiteral("GASTO"));
    testenv::CapturaCompra(*frm, QStringLiteral("PC-GASTO"));   // an expense item is found
    QCOMPARE(frm->CurrentCompra->Count(), 1);
  }

  // Módulos > "C&ompras" (Ctrl+O) is enabled and opens the screen with the stored purchases
  // reopened. At 1366x768 with a fresh config.ini (the action bar on) and a purchase longer
  // than the grid, everything the administrator reads shows whole inside the main window: the
  // grid scrolls, the window does not.
  // A scan into a purchase longer and wider than the grid moves the grid's scroll bars, which
  // are painted again with the new row: flat, never through the style's shaded bar, which
  // costs more than the rows themselves.
  void escaneoSinBarrasSombreadas()
  {
    struct TCuentaBarras : QProxyStyle {
      mutable int barras = 0;
      void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* o, QPainter* p, const QWidget* w) const override
      {
        if (cc == CC_ScrollBar)
          ++barras;
        QProxyStyle::drawComplexControl(cc, o, p, w);
      }
    };
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("2"));
    auto frm = testenv::AbreCompras();
    frm->resize(700, 500);
    for (int i = 0; i < 30; ++i) {
      if (i > 0)
        DialogTester::queueAnswer(ui::IDYES);
      testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    }
    QTest::qWait(20);
    QScrollBar* barras[] = {frm->lstArticulos->horizontalScrollBar(), frm->lstArticulos->verticalScrollBar()};
    TCuentaBarras estilo;
    for (QScrollBar* b : barras) {
      QVERIFY(b->isVisible());
      b->setStyle(&estilo);
    }
    for (QScrollBar* b : barras)
      b->repaint();
    DialogTester::queueAnswer(ui::IDYES);
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    QTest::qWait(20);
    for (QScrollBar* b : barras)
      b->repaint();
    QCOMPARE(frm->CurrentCompra->Count(), 31);
    QCOMPARE(estilo.barras, 0);
    for (QScrollBar* b : barras)
      b->setStyle(nullptr);
  }

  // The scan that gives the count a digit (the 10th line) moves nothing on the counters' row:
  // the counter does not widen and the units' toolbar beside it keeps its place and size.
  void contadorSinRelayout()
  {
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("2"));
    auto frm = testenv::AbreCompras();
    for (int i = 0; i < 9; ++i) {
      if (i > 0)
        DialogTester::queueAnswer(ui::IDYES);
      testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    }
    QTest::qWait(20);
    QCOMPARE(frm->lblCount->text(), QStringLiteral("9"));
    const QRect barra = frm->eqToolBar->geometry();
    const QRect contador = frm->lblCount->geometry();
    DialogTester::queueAnswer(ui::IDYES);
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    QTest::qWait(20);
    QCOMPARE(frm->lblCount->text(), QStringLiteral("10"));
    QCOMPARE(frm->eqToolBar->geometry(), barra);
    QCOMPARE(frm->lblCount->geometry(), contador);
  }

  void pantalla1366()
  {
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("Compras"), QStringLiteral("Barra"), QStringLiteral("S"));
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA CON UNA DESCRIPCION LARGA"), 3,
                            QStringLiteral("10"));
    rezConsts::Inicializacion();
    rezConsts::iUsuarioActual = 1;
    {
      auto f = std::make_unique<MainForm::TfrmMainForm>();
      f->resize(1366, 768);
      testenv::muestra(f.get());
      QVERIFY(f->mnuCompras->isEnabled());
      QCOMPARE(f->mnuCompras->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
      f->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(f.get()));
      QTest::keyClick(f.get(), Qt::Key_O, Qt::ControlModifier);
      auto* frm = qobject_cast<Compras::TfrmCompras*>(f->TaskBar->GetActiveForm());
      QVERIFY(frm);
      QCOMPARE(captions(*frm), QStringList{QStringLiteral("Compra - 1")});
      QVERIFY(frm->CurrentCompra);
      for (int i = 0; i < 40; ++i) {
        if (i > 0)
          DialogTester::queueAnswer(ui::IDYES);
        testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
      }
      QCOMPARE(frm->CurrentCompra->Count(), 40);
      QTest::qWait(50);
      const QRect ventana = f->rect();
      QList<QWidget*> visibles = {frm->txtCodigo,   frm->txtDescripcion, frm->txtComprobante, frm->txtDocumento,
                                  frm->txtFechaDoc, frm->txtProveedor,   frm->txtDescuentoGeneral,
                                  frm->txtSubTotal, frm->txtIva,         frm->txtIeps,
                                  frm->txtTotal,    frm->lblCount,       frm->lblCountDev,    frm->pnlBotones};
      for (QPushButton* b : frm->Botones)
        visibles << b;
      for (QWidget* w : visibles) {
        QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        const QRect r(w->mapTo(f.get(), QPoint(0, 0)), w->size());
        QVERIFY2(ventana.contains(r), qPrintable(w->objectName()));
        // Not squeezed below what it needs to show its text.
        QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(w->objectName()));
      }
      QVERIFY(frm->txtTotal->width() >= frm->txtTotal->fontMetrics().horizontalAdvance(frm->txtTotal->text()));
      for (QPushButton* b : frm->Botones)
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width() - 4, qPrintable(b->text()));
      QVERIFY(frm->lstArticulos->verticalScrollBar()->isVisible());
      QVERIFY(frm->lstArticulos->height() > 100);
      QVERIFY(frm->height() <= f->height());
      QVERIFY(f->grab().save(QStringLiteral("/tmp/compras-1366.png")));
    }
    Programa::Termina();
  }
};

TOLVAR_TEST_MAIN(TestCompras)
#include "tst_Compras.moc"
