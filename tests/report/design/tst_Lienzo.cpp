// The report designer's page canvas, driven with the mouse and the keyboard: selecting,
// moving and resizing objects (on the grid), inserting objects and data fields, guides
// from the rulers; every edit through the document, so undo brings the template back; and
// the page drawn as the engine draws it, objects it does not know included.
#include "support/PlantillasEnviadas.h"
#include "support/TestEnv.h"

#include "platform/report/design/Documento.h"
#include "platform/report/design/Lienzo.h"

#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUndoStack>

using report::design::TDocumento;
using report::design::TLienzo;
using report::design::TNodo;


namespace {

// A page without margins, so page units are band units plus the band's position.
const char* kPlantilla = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9" ReportOptions.Name="Prueba">
  <TfrxDataPage Name="Data" Height="1000" Left="0" Top="0" Width="1000"/>
  <TfrxReportPage Name="Page1" PaperWidth="100" PaperHeight="150" LeftMargin="0" RightMargin="0" TopMargin="0" BottomMargin="0">
    <TfrxReportTitle Name="ReportTitle1" Height="120" Left="0" Top="20" Width="377.95">
      <TfrxMemoView Name="memA" Left="0" Top="0" Width="80" Height="20" Font.Color="0" Font.Height="-13" Font.Name="Arial" Font.Style="1" Text="TOTAL [qry.&quot;TOTAL&quot;]"/>
      <TfrxMemoView Name="memB" Left="120" Top="40" Width="80" Height="20" Frame.Typ="15" Text="Hola"/>
      <TfrxLineView Name="linA" Left="0" Top="100" Width="200" Height="0" Frame.Typ="4" Frame.Width="2"/>
      <TfrxChartView Name="Chart1" Left="240" Top="0" Width="100" Height="60" Rara="sí&#13;&#10;dos">
        <TfrxChartSeries Name="Serie1" Valores="1;2;3"/>
      </TfrxChartView>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="60" Left="0" Top="170" Width="377.95" DataSet="qry" DataSetName="qry">
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

// Ink: darker than the grid dots and the band outlines.
bool oscuro(QRgb c) { return qGray(c) < 160; }

// How many pixels of a widget area satisfy a test.
template <class F>
int cuenta(const QImage& img, const QRectF& zona, F prueba) {
  int n = 0;
  const QRect r = zona.toAlignedRect().intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (prueba(img.pixel(x, y))) ++n;
  return n;
}

QPoint centro(const QRectF& r) { return r.center().toPoint(); }

} // namespace

class tst_Lienzo : public QObject {
  Q_OBJECT

  std::unique_ptr<TDocumento> doc_;
  std::unique_ptr<TLienzo> lienzo_;
  QByteArray original_;

  QWidget* vista() { return lienzo_->viewport(); }
  TNodo* nodo(const char* nombre) { return doc_->BuscaPorNombre(QString::fromLatin1(nombre)); }
  QRectF en(const char* nombre) { return lienzo_->RectEnLienzo(nodo(nombre)); }
  void arrastra(QPoint desde, QPoint hasta, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(vista(), Qt::LeftButton, m, desde);
    QTest::mouseMove(vista(), (desde + hasta) / 2);
    QTest::mouseMove(vista(), hasta);
    QTest::mouseRelease(vista(), Qt::LeftButton, m, hasta);
  }
  // Undoes everything the test did and checks the template is back as it was read.
  void deshazTodo() {
    while (doc_->Pila()->canUndo()) doc_->Pila()->undo();
    QCOMPARE(doc_->Bytes(), original_);
  }

private slots:
  void init() {
    doc_ = std::make_unique<TDocumento>();
    QVERIFY(doc_->AbreBytes(QByteArray(kPlantilla)));
    original_ = doc_->Bytes();
    lienzo_ = std::make_unique<TLienzo>(doc_.get());
    lienzo_->PonRejilla(true, 4, true);
    lienzo_->resize(lienzo_->sizeHint());
    lienzo_->show();
    QVERIFY(QTest::qWaitForWindowExposed(lienzo_.get()));
  }
  void cleanup() {
    lienzo_.reset();
    doc_.reset();
  }

  void clicSelecciona() {
    QTest::mouseClick(vista(), Qt::LeftButton, {}, centro(en("memA")));
    QCOMPARE(doc_->Seleccion(), std::vector<TNodo*>{nodo("memA")});
    QTest::mouseClick(vista(), Qt::LeftButton, Qt::ShiftModifier, centro(en("memB")));
    QCOMPARE(doc_->Seleccion(), (std::vector<TNodo*>{nodo("memA"), nodo("memB")}));
    QTest::mouseClick(vista(), Qt::LeftButton, Qt::ShiftModifier, centro(en("memA")));
    QCOMPARE(doc_->Seleccion(), std::vector<TNodo*>{nodo("memB")});
    // The line has no height, yet a click on it takes it.
    QTest::mouseClick(vista(), Qt::LeftButton, {}, centro(en("linA")) + QPoint(0, 2));
    QCOMPARE(doc_->Seleccion(), std::vector<TNodo*>{nodo("linA")});
    // Empty paper of a band: nothing.
    const QRectF banda = en("MasterData1");
    QTest::mouseClick(vista(), Qt::LeftButton, {}, centro(banda));
    QVERIFY(doc_->Seleccion().empty());
    // The caption strip above a band takes the band.
    QTest::mouseClick(vista(), Qt::LeftButton, {}, (banda.topLeft() + QPointF(30, -6)).toPoint());
    QCOMPARE(doc_->Seleccion(), std::vector<TNodo*>{nodo("MasterData1")});
  }

  void seleccionConRecuadro() {
    // From the empty paper right of memB, across memB and memA; the line below stays out.
    const QPoint desde = (en("memB").topRight() + QPointF(10, 10)).toPoint();
    const QPoint hasta = (en("memA").topLeft() + QPointF(10, 5)).toPoint();
    arrastra(desde, hasta);
    auto sel = doc_->Seleccion();
    std::sort(sel.begin(), sel.end());
    std::vector<TNodo*> esperada{nodo("memA"), nodo("memB")};
    std::sort(esperada.begin(), esperada.end());
    QCOMPARE(sel, esperada);
    // With Shift a second band adds to what is selected.
    arrastra((en("linA").bottomLeft() + QPointF(-3, 6)).toPoint(), (en("linA").center() + QPointF(0, -4)).toPoint(),
             Qt::ShiftModifier);
    QCOMPARE(doc_->Seleccion().size(), size_t(3));
  }

  void arrastraYAjusta_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("paso");
    QTest::addColumn<bool>("ajustar");
    QTest::addColumn<QPoint>("arrastre");
    QTest::addColumn<QPointF>("esperado");   // memB's Left/Top afterwards (was 120, 40)
    QTest::newRow("rejilla 4") << 1.0 << 4.0 << true << QPoint(10, 7) << QPointF(132, 48);
    QTest::newRow("rejilla 10") << 1.0 << 10.0 << true << QPoint(14, -6) << QPointF(130, 30);
    QTest::newRow("sin ajuste") << 1.0 << 4.0 << false << QPoint(13, 7) << QPointF(133, 47);
    QTest::newRow("zoom 2") << 2.0 << 4.0 << true << QPoint(22, -10) << QPointF(132, 36);
    QTest::newRow("hacia atrás") << 1.0 << 8.0 << true << QPoint(-45, -21) << QPointF(72, 16);
  }
  void arrastraYAjusta() {
    QFETCH(double, zoom);
    QFETCH(double, paso);
    QFETCH(bool, ajustar);
    QFETCH(QPoint, arrastre);
    QFETCH(QPointF, esperado);
    lienzo_->PonZoom(zoom);
    lienzo_->resize(lienzo_->sizeHint());
    lienzo_->PonRejilla(true, paso, ajustar);
    const QPoint desde = centro(en("memB"));
    arrastra(desde, desde + arrastre);
    QCOMPARE(nodo("memB")->Rect(), QRectF(esperado, QSizeF(80, 20)));
    QCOMPARE(nodo("memA")->Rect(), QRectF(0, 0, 80, 20));   // only the dragged one moves
    QVERIFY(doc_->Modificado());
    QCOMPARE(doc_->Pila()->count(), 1);
    deshazTodo();
  }

  void arrastraVarios() {
    QTest::mouseClick(vista(), Qt::LeftButton, {}, centro(en("memA")));
    QTest::mouseClick(vista(), Qt::LeftButton, Qt::ShiftModifier, centro(en("memB")));
    const QPoint desde = centro(en("memA"));
    arrastra(desde, desde + QPoint(9, 21));
    QCOMPARE(nodo("memA")->Rect().topLeft(), QPointF(8, 20));
    QCOMPARE(nodo("memB")->Rect().topLeft(), QPointF(128, 60));
    QCOMPARE(doc_->Pila()->count(), 1);
    deshazTodo();
  }

  void pasaAOtraBanda() {
    // memB dragged down onto the data band: it belongs to that band now, on its grid.
    const QPoint desde = centro(en("memB"));
    const QPoint hasta = desde + QPoint(0, int(en("MasterData1").top() - en("memB").top()) + 10);
    arrastra(desde, hasta);
    QCOMPARE(nodo("memB")->Padre, nodo("MasterData1"));
    QCOMPARE(nodo("memB")->Rect(), QRectF(120, 12, 80, 20));
    QCOMPARE(doc_->Pila()->count(), 1);
    deshazTodo();
    QCOMPARE(nodo("memB")->Padre, nodo("ReportTitle1"));
  }

  void manijaRedimensiona_data() {
    QTest::addColumn<int>("manija");     // where on the outline: 0 top-left ... clockwise
    QTest::addColumn<QPoint>("arrastre");
    QTest::addColumn<QRectF>("esperado");   // memB was 120, 40, 80 x 20
    QTest::newRow("abajo a la derecha") << 4 << QPoint(21, 9) << QRectF(120, 40, 100, 28);
    QTest::newRow("derecha") << 3 << QPoint(-30, 15) << QRectF(120, 40, 52, 20);
    QTest::newRow("arriba a la izquierda") << 0 << QPoint(-7, -11) << QRectF(112, 28, 88, 32);
    QTest::newRow("abajo") << 5 << QPoint(40, 6) << QRectF(120, 40, 80, 28);
  }
  void manijaRedimensiona() {
    QFETCH(int, manija);
    QFETCH(QPoint, arrastre);
    QFETCH(QRectF, esperado);
    QTest::mouseClick(vista(), Qt::LeftButton, {}, centro(en("memB")));
    const QRectF r = en("memB");
    const QPointF puntos[8] = {r.topLeft(),    QPointF(r.center().x(), r.top()),    r.topRight(),
                               QPointF(r.right(), r.center().y()),                  r.bottomRight(),
                               QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())};
    const QPoint desde = puntos[manija].toPoint();
    arrastra(desde, desde + arrastre);
    QCOMPARE(nodo("memB")->Rect(), esperado);
    QCOMPARE(doc_->Seleccion(), std::vector<TNodo*>{nodo("memB")});
    deshazTodo();
  }

  void bordeDeBanda() {
    // The lower edge of the data band (top 170, height 60) dragged down, on the grid.
    const QRectF banda = en("MasterData1");
    arrastra(QPoint(int(banda.center().x()), int(banda.bottom())), QPoint(int(banda.center().x()), int(banda.bottom()) + 21));
    QCOMPARE(nodo("MasterData1")->Rect().top(), 170.0);
    QCOMPARE(nodo("MasterData1")->Rect().height(), 82.0);
    QCOMPARE(doc_->Seleccion(), std::vector<TNodo*>{nodo("MasterData1")});
    deshazTodo();
  }

  void flechas_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
    QTest::addColumn<QRectF>("esperado");   // memB was 120, 40, 80 x 20; grid 4
    QTest::newRow("derecha") << int(Qt::Key_Right) << Qt::KeyboardModifiers() << QRectF(124, 40, 80, 20);
    QTest::newRow("arriba") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << QRectF(120, 36, 80, 20);
    QTest::newRow("ctrl izquierda") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                    << QRectF(119, 40, 80, 20);
    QTest::newRow("ctrl abajo") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << QRectF(120, 41, 80, 20);
    QTest::newRow("shift derecha") << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                   << QRectF(120, 40, 84, 20);
    QTest::newRow("shift arriba") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << QRectF(120, 40, 80, 16);
    QTest::newRow("ctrl shift abajo") << int(Qt::Key_Down)
                                      << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
                                      << QRectF(120, 40, 80, 21);
  }
  void flechas() {
    QFETCH(int, tecla);
    QFETCH(Qt::KeyboardModifiers, modificadores);
    QFETCH(QRectF, esperado);
    QTest::mouseClick(vista(), Qt::LeftButton, {}, centro(en("memB")));
    QTest::keyClick(lienzo_.get(), Qt::Key(tecla), modificadores);
    QCOMPARE(nodo("memB")->Rect(), esperado);
    QTest::keyClick(lienzo_.get(), Qt::Key(tecla), modificadores);
    QCOMPARE(doc_->Pila()->count(), 2);
    doc_->Pila()->undo();
    QCOMPARE(nodo("memB")->Rect(), esperado);
    deshazTodo();
  }

  void herramientaInserta() {
    QSignalSpy terminada(lienzo_.get(), &TLienzo::herramientaTerminada);
    // A click on the data band: a shape of the usual size on the grid point under it.
    lienzo_->PonHerramienta(QStringLiteral("TfrxShapeView"));
    const QRectF banda = en("MasterData1");
    QTest::mouseClick(vista(), Qt::LeftButton, {}, (banda.topLeft() + QPointF(41, 9)).toPoint());
    QCOMPARE(terminada.count(), 1);
    QVERIFY(lienzo_->Herramienta().isEmpty());
    auto objetos = doc_->Objetos(nodo("MasterData1"));
    QCOMPARE(objetos.size(), size_t(1));
    QCOMPARE(objetos[0]->Clase, QStringLiteral("TfrxShapeView"));
    QCOMPARE(objetos[0]->Rect().topLeft(), QPointF(40, 8));
    QCOMPARE(doc_->Seleccion(), objetos);
    // A drag on the title band: a memo of the dragged size, in that band.
    lienzo_->PonHerramienta(QStringLiteral("TfrxMemoView"));
    const QRectF titulo = en("ReportTitle1");
    arrastra((titulo.topLeft() + QPointF(3, 70)).toPoint(), (titulo.topLeft() + QPointF(99, 91)).toPoint());
    TNodo* memo = doc_->Seleccion().at(0);
    QCOMPARE(memo->Padre, nodo("ReportTitle1"));
    QCOMPARE(memo->Clase, QStringLiteral("TfrxMemoView"));
    QCOMPARE(memo->Rect(), QRectF(4, 72, 96, 20));
    // Back to selecting: a click selects again.
    QTest::mouseClick(vista(), Qt::LeftButton, {}, centro(en("memA")));
    QCOMPARE(doc_->Seleccion(), std::vector<TNodo*>{nodo("memA")});
    deshazTodo();
  }

  void soltarCampo() {
    auto datos = std::make_unique<QMimeData>();
    datos->setData(QString::fromLatin1(report::design::kMimeCampo), QByteArray("qry.\"IMPORTE\""));
    const QPointF punto = en("MasterData1").topLeft() + QPointF(61, 13);
    QDragEnterEvent entra(punto.toPoint(), Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vista(), &entra);
    QVERIFY(entra.isAccepted());
    QDropEvent suelta(punto, Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vista(), &suelta);
    auto objetos = doc_->Objetos(nodo("MasterData1"));
    QCOMPARE(objetos.size(), size_t(1));
    QCOMPARE(objetos[0]->Clase, QStringLiteral("TfrxMemoView"));
    QCOMPARE(objetos[0]->Atributo(QStringLiteral("Text")), QStringLiteral("[qry.\"IMPORTE\"]"));
    QCOMPARE(objetos[0]->Rect().topLeft(), QPointF(60, 12));
    // One step of the undo stack.
    QCOMPARE(doc_->Pila()->count(), 1);
    deshazTodo();
  }

  void dobleClicEdita() {
    QSignalSpy edita(lienzo_.get(), &TLienzo::editaObjeto);
    QTest::mouseDClick(vista(), Qt::LeftButton, {}, centro(en("memB")));
    QCOMPARE(edita.count(), 1);
    QCOMPARE(edita.at(0).at(0).value<TNodo*>(), nodo("memB"));
  }

  void reglasYGuias() {
    const QRectF conReglas = en("memA");
    lienzo_->PonReglas(false);
    QCOMPARE(en("memA"), conReglas.translated(-20, -20));
    lienzo_->PonReglas(true);
    QCOMPARE(en("memA"), conReglas);

    // A guide dragged from the top ruler onto the page, one from the left ruler.
    const QPointF pagina = lienzo_->PuntoEnLienzo(QPointF(0, 0));
    arrastra(QPoint(int(pagina.x()) + 50, 5), (pagina + QPointF(50, 99)).toPoint());
    arrastra(QPoint(5, int(pagina.y()) + 50), (pagina + QPointF(201, 50)).toPoint());
    QCOMPARE(lienzo_->GuiasHorizontales(), std::vector<double>{100});
    QCOMPARE(lienzo_->GuiasVerticales(), std::vector<double>{200});
    const QString guardadas = QString::fromUtf8(doc_->Bytes());
    QVERIFY(guardadas.contains(QStringLiteral("HGuides.Text=\"100\"")));

    // Shown as blue lines, hidden when guides are off.
    const int y = int(lienzo_->PuntoEnLienzo(QPointF(0, 100)).y());
    const QRectF fila(pagina.x() + 5, y, 30, 1);
    auto azul = [](QRgb c) { return qBlue(c) > 180 && qRed(c) < 80; };
    QVERIFY(cuenta(vista()->grab().toImage(), fila, azul) > 20);
    lienzo_->PonGuias(false);
    QCOMPARE(cuenta(vista()->grab().toImage(), fila, azul), 0);
    lienzo_->PonGuias(true);

    lienzo_->EliminaGuias();
    QVERIFY(lienzo_->GuiasHorizontales().empty());
    QVERIFY(lienzo_->GuiasVerticales().empty());
    doc_->Pila()->undo();
    QCOMPARE(lienzo_->GuiasHorizontales(), std::vector<double>{100});
    deshazTodo();
  }

  void desplaza() {
    // A window smaller than the page scrolls it; the rulers stay, the page moves under them.
    lienzo_->resize(220, 160);
    QVERIFY(lienzo_->verticalScrollBar()->maximum() > 0);
    QVERIFY(lienzo_->horizontalScrollBar()->maximum() > 0);
    const QRectF antes = en("memB");
    lienzo_->horizontalScrollBar()->setValue(60);
    lienzo_->verticalScrollBar()->setValue(25);
    QCOMPARE(en("memB"), antes.translated(-60, -25));
    QTest::mouseClick(vista(), Qt::LeftButton, {}, centro(en("memB")));
    QCOMPARE(doc_->Seleccion(), std::vector<TNodo*>{nodo("memB")});
    const QImage img = vista()->grab().toImage();
    QVERIFY(cuenta(img, en("memB").adjusted(-1, -1, 1, 1), oscuro) > 150);
    QCOMPARE(img.pixel(5, 100), QColor(0xF0, 0xF0, 0xF0).rgb());   // the left ruler
  }

  void desconocidoRayadoYConservado() {
    const QImage img = vista()->grab().toImage();
    // Hatched: reddish lines over white inside the box.
    auto rojizo = [](QRgb c) { return qRed(c) > qBlue(c) + 40; };
    const QRectF caja = en("Chart1").adjusted(2, 14, -2, -2);
    QVERIFY(cuenta(img, caja, rojizo) > 100);
    QVERIFY(cuenta(img, caja, [](QRgb c) { return c == qRgb(255, 255, 255); }) > 100);
    // It moves like any object and is written back whole.
    const QPoint desde = centro(en("Chart1"));
    arrastra(desde, desde + QPoint(0, 16));
    QCOMPARE(nodo("Chart1")->Rect(), QRectF(240, 16, 100, 60));
    TDocumento leido;
    QVERIFY(leido.AbreBytes(doc_->Bytes()));
    TNodo* grafica = leido.BuscaPorNombre(QStringLiteral("Chart1"));
    QVERIFY(grafica);
    QCOMPARE(grafica->Atributo(QStringLiteral("Rara")), QStringLiteral("sí\r\ndos"));
    QCOMPARE(grafica->Rect(), QRectF(240, 16, 100, 60));
    QCOMPARE(grafica->Hijos.size(), size_t(1));
    QCOMPARE(grafica->Hijos[0]->Atributo(QStringLiteral("Valores")), QStringLiteral("1;2;3"));
    deshazTodo();
  }

  void dibujaLosObjetos() {
    const QImage img = vista()->grab().toImage();
    // The memo's text is drawn (as written, with its expression), the framed memo has its
    // frame, the line its pixels; empty paper of the data band stays white.
    QVERIFY(cuenta(img, en("memA"), oscuro) > 30);
    QVERIFY(cuenta(img, en("memB").adjusted(-1, -1, 1, 1), oscuro) > 150);
    QVERIFY(cuenta(img, en("linA").adjusted(0, -1, 0, 2), oscuro) > 150);
    const QRectF vacio = en("MasterData1").adjusted(10, 10, -10, -10);
    QCOMPARE(cuenta(img, vacio, oscuro), 0);
    // A moved object is drawn at its new place.
    QTest::mouseClick(vista(), Qt::LeftButton, {}, centro(en("memA")));
    doc_->Mueve(doc_->Seleccion(), QPointF(0, 60));
    const QImage despues = vista()->grab().toImage();
    QVERIFY(cuenta(despues, en("memA"), oscuro) > 30);
  }

  void plantillasEnviadas_data() {
    QTest::addColumn<QString>("nombre");
    for (const QString& n : testenv::PlantillasEnviadas()) QTest::newRow(qPrintable(n)) << n;
  }
  void plantillasEnviadas() {
    QFETCH(QString, nombre);
    QVERIFY(doc_->Abre(testenv::PlantillaEnviada(nombre)));
    QVERIFY(lienzo_->Pagina());
    lienzo_->resize(lienzo_->sizeHint());
    const QImage img = vista()->grab().toImage();
    // Every memo with text shows some ink inside its box.
    int conTexto = 0, conTinta = 0;
    for (TNodo* b : doc_->Bandas(lienzo_->Pagina()))
      for (TNodo* o : doc_->Objetos(b))
        if (o->Clase == QLatin1String("TfrxMemoView") && !o->Atributo(QStringLiteral("Text")).trimmed().isEmpty()) {
          ++conTexto;
          if (cuenta(img, lienzo_->RectEnLienzo(o), oscuro) > 0) ++conTinta;
        }
    QVERIFY(conTexto > 0);
    QCOMPARE(conTinta, conTexto);
  }
};

TOLVAR_TEST_MAIN(tst_Lienzo)
#include "tst_Lienzo.moc"
