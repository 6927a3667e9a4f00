// The report editor driven as a person drives it: menus, toolbar buttons, keys and the mouse
// on the page canvas, file dialogs answered like a person would; the saved template is read
// back and printed to PDF to find the change. Also the preview page's zoom box, its close
// item, the question when a modified template is closed, and the main menu's single tab.
#include "support/ConfigSinEscritura.h"
#include "support/PrincipalPrueba.h"
#include "support/Teclado.h"
#include "support/TestEnv.h"

#include "app/MainForm.h"
#include "app/Programa.h"
#include "cash_reports/designer/Designer.h"
#include "cash_reports/designer/DesignerArboles.h"
#include "cash_reports/designer/DesignerDialogos.h"
#include "cash_reports/designer/DesignerInspector.h"
#include "cash_reports/Functions.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/PdfTools.h"
#include "fakes/Teclado.h"
#include "platform/db/ZQuery.h"
#include "platform/report/Preview.h"
#include "platform/report/design/Documento.h"
#include "platform/report/design/Lienzo.h"
#include "platform/ui/Dialogs.h"

#include <QtTest>
#include <QtWidgets>
#include <QUndoStack>
#include <cmath>
#include <functional>

using Designer::TfrmDesigner;
using report::design::TNodo;
using ui::DialogTester;

namespace {

// Answers the next file dialog with a file, as a person picking it.
void EligeArchivo(const QString& archivo)
{
  DialogTester::queueModalResult([archivo](QDialog& d) {
    static_cast<QFileDialog&>(d).selectFile(archivo);
    return int(QDialog::Accepted);
  });
}

QString Normaliza(const QString& s) { return s.simplified(); }

// Who a key pressed in `w` finds among the shortcuts (an action, a shortcut object, a menu
// bar's underlined letter); the shortcut itself does not run.
QObjectList DestinosDeTecla(QWidget* w, const QKeySequence& tecla)
{
  struct Destinos : QObject {
    QObjectList lista;
    bool eventFilter(QObject* o, QEvent* e) override
    {
      if (e->type() != QEvent::Shortcut)
        return false;
      if (!lista.contains(o))
        lista << o;
      return true;
    }
  } destinos;
  qApp->installEventFilter(&destinos);
  QTest::keyClick(w, tecla[0].key(), tecla[0].keyboardModifiers());
  qApp->removeEventFilter(&destinos);
  return destinos.lista;
}

} // namespace

class tst_Designer : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> carpeta_;
  std::unique_ptr<TfrmDesigner> frm_;
  std::unique_ptr<testenv::EntornoPrincipal> entorno_;
  QString cwd_;

  QString reporte(const QString& nombre) const { return carpeta_->file(QStringLiteral("Reportes/") + nombre); }

  // The editor shown in a window of its own, with a template opened through "Abrir...".
  TfrmDesigner* abre(const QString& plantilla = QString())
  {
    frm_ = std::make_unique<TfrmDesigner>();
    frm_->resize(1300, 900);
    frm_->show();
    frm_->activateWindow();
    if (!plantilla.isEmpty()) {
      EligeArchivo(reporte(plantilla));
      frm_->OpenMI->trigger();
      if (frm_->Documento()->Archivo() != reporte(plantilla))
        return nullptr;
    }
    frm_->activateWindow();
    return frm_.get();
  }

  // What the template prints, through the preview page's PDF button.
  QString textoPdf(TfrmDesigner* f)
  {
    f->PreviewMI->trigger();
    const QString pdf = carpeta_->file(QStringLiteral("salida%1.pdf").arg(++pdfs_));
    EligeArchivo(pdf);
    f->PdfB->trigger();
    f->CancelB->trigger();
    return QFile::exists(pdf) ? Normaliza(fakes::PdfText(pdf)) : QString();
  }
  int pdfs_ = 0;

  // The editor as "Catálogos" > "Editor de reportes" opens it, in the main window at the
  // smallest screen the program is made for (1366x768) on a program folder of its own.
  TfrmDesigner* abreEnPrincipal()
  {
    entorno_ = std::make_unique<testenv::EntornoPrincipal>();
    if (!entorno_->conectada)
      return nullptr;
    return qobject_cast<TfrmDesigner*>(entorno_->abrePestana(QStringLiteral("mnuCodigos")));
  }

  // A key pressed on the page canvas, the editor's window in front (a dialog just closed
  // may have taken the focus with it).
  void tecla(TfrmDesigner* f, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
  {
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->Lienzo()->setFocus();
    QCOMPARE(QApplication::focusWidget(), f->Lienzo());
    QTest::keyClick(f->Lienzo(), k, m);
  }

  // A text object placed with the toolbar's "Texto" tool and a click on the band.
  TNodo* agregaTexto(TfrmDesigner* f, TNodo* banda)
  {
    f->tbEstandar->findChild<QAction*>(QStringLiteral("btnTexto"))->trigger();
    const auto antes = f->Documento()->Objetos(banda);
    const QRectF r = f->Lienzo()->RectEnLienzo(banda);
    QTest::mouseClick(f->Lienzo()->viewport(), Qt::LeftButton, {}, (r.topLeft() + QPointF(24, 6)).toPoint());
    const auto despues = f->Documento()->Objetos(banda);
    if (despues.size() != antes.size() + 1)
      return nullptr;
    for (TNodo* n : despues)
      if (std::find(antes.begin(), antes.end(), n) == antes.end())
        return n;
    return nullptr;
  }

  // Dragged with the mouse by its middle, then moved by one pixel with Ctrl+arrows and
  // widened with Shift+arrow (by the grid step).
  void mueveYRedimensiona(TfrmDesigner* f, TNodo* memo)
  {
    const QRectF r = memo->Rect();
    const double zoom = f->Lienzo()->Zoom();
    const QPoint desde = f->Lienzo()->RectEnLienzo(memo).center().toPoint();
    const QPoint hasta = desde + QPoint(int(40 * zoom), 0);
    QTest::mousePress(f->Lienzo()->viewport(), Qt::LeftButton, {}, desde);
    QMouseEvent mueve(QEvent::MouseMove, QPointF(hasta), f->Lienzo()->viewport()->mapToGlobal(QPointF(hasta)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->Lienzo()->viewport(), &mueve);
    QTest::mouseRelease(f->Lienzo()->viewport(), Qt::LeftButton, {}, hasta);
    QCOMPARE(memo->Rect(), r.translated(40, 0));
    tecla(f, Qt::Key_Right, Qt::ControlModifier);
    tecla(f, Qt::Key_Right, Qt::ControlModifier);
    tecla(f, Qt::Key_Down, Qt::ControlModifier);
    tecla(f, Qt::Key_Right, Qt::ShiftModifier);
    const double paso = f->Lienzo()->PasoRejilla();
    QCOMPARE(memo->Rect(), QRectF(r.left() + 42, r.top() + 1, r.width() + paso, r.height()));
  }

  // Tab pressed from the focused control until the focus is on a control `es` accepts; that
  // control, or null when Tab went round without finding it.
  QWidget* tabulaHasta(const std::function<bool(QWidget*)>& es)
  {
    for (int i = 0; i < 200 && QApplication::focusWidget(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (es(QApplication::focusWidget()))
        return QApplication::focusWidget();
    }
    return nullptr;
  }

  // Where the bands are, and the room between each band and the next one.
  static std::vector<QRectF> rectangulos(const std::vector<TNodo*>& bandas)
  {
    std::vector<QRectF> r;
    for (TNodo* b : bandas)
      r.push_back(b->Rect());
    return r;
  }
  static std::vector<double> distanciasEntre(const std::vector<TNodo*>& bandas)
  {
    std::vector<double> d;
    for (size_t i = 1; i < bandas.size(); ++i)
      d.push_back(bandas[i]->Rect().top() - bandas[i - 1]->Rect().bottom());
    return d;
  }

  // The node's top-left corner is on the visible part of the canvas.
  static bool enVista(TfrmDesigner* f, const TNodo* n)
  {
    return f->Lienzo()->viewport()->rect().contains(f->Lienzo()->RectEnLienzo(n).topLeft().toPoint());
  }

  // An insert tool chosen as from the keyboard: Tab from the focused control to its button,
  // then Space; true when the canvas then has the focus.
  bool eligeHerramienta(TfrmDesigner* f, const char* herramienta)
  {
    QWidget* boton = f->tbEstandar->widgetForAction(f->tbEstandar->findChild<QAction*>(QLatin1String(herramienta)));
    if (!boton || !tabulaHasta([boton](QWidget* w) { return w == boton; }))
      return false;
    QTest::keyClick(boton, Qt::Key_Space);
    return QApplication::focusWidget() == f->Lienzo();
  }

  // A toolbar button pressed from the keyboard: Tab from the canvas to it, then Space; false
  // when Tab does not reach it.
  bool pulsa(TfrmDesigner* f, QToolBar* barra, const char* nombre)
  {
    QWidget* boton = barra->widgetForAction(barra->findChild<QAction*>(QLatin1String(nombre)));
    // A dialog just closed may have taken the focus with it.
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f))
      return false;
    f->Lienzo()->setFocus();
    if (!boton || !tabulaHasta([&](QWidget* w) { return w == boton; }))
      return false;
    QTest::keyClick(boton, Qt::Key_Space);
    return true;
  }

  // The editor in the main window with a template opened and the focus on its canvas.
  TfrmDesigner* abreEnPrincipalCon(const QString& plantilla)
  {
    TfrmDesigner* f = abreEnPrincipal();
    if (!f || !f->AbreArchivo(reporte(plantilla)))
      return nullptr;
    f->Lienzo()->setFocus();
    return QApplication::focusWidget() == f->Lienzo() ? f : nullptr;
  }

private Q_SLOTS:
  void initTestCase() { Functions::Inicializa(); }
  void cleanupTestCase() { Functions::Finaliza(); }

  void init()
  {
    carpeta_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    rezConsts::InicializaGlobales();
    // The working folder is left where the test was started: not the program folder.
    cwd_ = QDir::currentPath();
    DialogTester::clear();
  }
  void cleanup()
  {
    frm_.reset();
    entorno_.reset();
    delete dm::dmDatos;   // the program's connection, when a test opened it
    dm::dmDatos = nullptr;
    QCOMPARE(DialogTester::pendingModals(), 0);
    DialogTester::clear();
    QDir::setCurrent(cwd_);
    carpeta_.reset();
  }

  // A whole editing session on a shipped template: a new band and a text with an expression,
  // moved and resized, undone and redone, cut and pasted, grouped, found and replaced; then
  // saved, opened again from the recent files and printed to PDF with the changes.
  void editaComoUsuario()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    QVERIFY(QTest::qWaitForWindowActive(f));
    f->Lienzo()->setFocus();
    auto* doc = f->Documento();
    TNodo* pagina = f->PaginaActual();
    QVERIFY(pagina);
    QCOMPARE(pagina->Nombre(), QStringLiteral("Page1"));
    const auto bandasAntes = doc->Bandas(pagina);

    // A page footer from the toolbar's band menu.
    f->mnuBandas->findChild<QAction*>(QStringLiteral("TfrxPageFooter"))->trigger();
    const auto bandas = doc->Bandas(pagina);
    QCOMPARE(bandas.size(), bandasAntes.size() + 1);
    TNodo* pie = doc->Seleccion().front();
    QCOMPARE(pie->Clase, QStringLiteral("TfrxPageFooter"));

    // A text on it, typed in the text editor with an expression from its list.
    TNodo* memo = agregaTexto(f, pie);
    QVERIFY(memo);
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{memo});
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<DesignerDialogos::TdlgMemo&>(d);
      fakes::Teclea(dlg.memTexto, QStringLiteral("Pie de caja "));
      const auto caja = dlg.arbExpresiones->findItems(QStringLiteral("Caja"), Qt::MatchExactly | Qt::MatchRecursive);
      QCOMPARE(caja.size(), 1);
      dlg.arbExpresiones->setCurrentItem(caja.front());
      d.findChild<QPushButton*>(QStringLiteral("btnInsertar"))->click();
      QCOMPARE(dlg.memTexto->toPlainText(), QStringLiteral("Pie de caja [Caja]"));
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
    });
    f->EditMI->trigger();
    QCOMPARE(memo->Atributo(QStringLiteral("Text")), QStringLiteral("Pie de caja [Caja]"));

    // Moved and resized with the keys; undone and redone with the keys.
    mueveYRedimensiona(f, memo);
    const QRectF final = memo->Rect();
    tecla(f, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(memo->Rect() != final);
    tecla(f, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(memo->Rect(), final);

    // Cut and pasted back onto the footer.
    const QString nombre = memo->Nombre();
    doc->Selecciona({memo});
    tecla(f, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!doc->BuscaPorNombre(nombre));
    doc->Selecciona({pie});
    tecla(f, Qt::Key_V, Qt::ControlModifier);
    memo = doc->BuscaPorNombre(nombre);
    QVERIFY(memo);
    QCOMPARE(memo->Padre, pie);
    QCOMPARE(memo->Rect(), final);

    // The signature line and its caption grouped.
    TNodo* linea = doc->BuscaPorNombre(QStringLiteral("linFirma"));
    TNodo* firma = doc->BuscaPorNombre(QStringLiteral("memFirma"));
    f->ArbolReporte->clearSelection();
    f->ArbolReporte->Elemento(linea)->setSelected(true);
    f->ArbolReporte->Elemento(firma)->setSelected(true);
    QCOMPARE(doc->Seleccion().size(), size_t(2));
    f->GroupMI->trigger();
    QVERIFY(!linea->Atributo(QStringLiteral("GroupIndex")).isEmpty());
    QCOMPARE(linea->Atributo(QStringLiteral("GroupIndex")), firma->Atributo(QStringLiteral("GroupIndex")));

    // Found, then replaced.
    DialogTester::queueModal([](QDialog& d) {
      fakes::Teclea(static_cast<DesignerDialogos::TdlgBuscar&>(d).edtBuscar, QStringLiteral("retiro de"));
      d.accept();
    });
    f->FindMI->trigger();
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{doc->BuscaPorNombre(QStringLiteral("memTitulo"))});
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<DesignerDialogos::TdlgBuscar&>(d);
      QCOMPARE(dlg.edtBuscar->text(), QStringLiteral("retiro de"));   // the last search
      dlg.edtBuscar->selectAll();
      fakes::Teclea(dlg.edtBuscar, QStringLiteral("Firma"));
      fakes::Teclea(dlg.edtReemplazar, QStringLiteral("Firma del cajero"));
      d.accept();
    });
    f->ReplaceMI->trigger();
    QCOMPARE(DialogTester::last().text, QStringLiteral("Se hicieron 1 reemplazos."));
    QCOMPARE(firma->Atributo(QStringLiteral("Text")), QStringLiteral("Firma del cajero"));

    // Saved with the keys, a new report, then the template again from the recent files.
    tecla(f, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!doc->Modificado());
    f->NewReportMI->trigger();
    QVERIFY(doc->Archivo().isEmpty());
    Q_EMIT f->File1->aboutToShow();
    f->mnuMRU->actions().first()->trigger();
    QCOMPARE(doc->Archivo(), reporte(QStringLiteral("Retiro.fr3")));
    memo = doc->BuscaPorNombre(nombre);
    QVERIFY(memo);
    QCOMPARE(memo->Padre->Clase, QStringLiteral("TfrxPageFooter"));
    QCOMPARE(memo->Rect(), final);
    QCOMPARE(memo->Atributo(QStringLiteral("Text")), QStringLiteral("Pie de caja [Caja]"));
    QCOMPARE(doc->BuscaPorNombre(QStringLiteral("linFirma"))->Atributo(QStringLiteral("GroupIndex")),
             doc->BuscaPorNombre(QStringLiteral("memFirma"))->Atributo(QStringLiteral("GroupIndex")));

    const QString texto = textoPdf(f);
    QVERIFY2(texto.contains(QStringLiteral("RETIRO DE EFECTIVO")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Pie de caja 1")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Firma del cajero")), qPrintable(texto));
  }

  // The object inspector and the text and frame toolbars change the selected objects, each
  // change one undo step; the data tree offers the queries' fields for dragging.
  void inspectorYBarras()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    TNodo* titulo = doc->BuscaPorNombre(QStringLiteral("memTitulo"));
    TNodo* caja = doc->BuscaPorNombre(QStringLiteral("memCaja"));
    f->ArbolReporte->clearSelection();
    f->ArbolReporte->Elemento(titulo)->setSelected(true);
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{titulo});
    const int fila = f->Inspector->Fila(QStringLiteral("HAlign"));
    QVERIFY(fila >= 0);
    QCOMPARE(f->Inspector->item(fila, 1)->text(), QStringLiteral("haCenter"));
    QCOMPARE(DesignerInspector::TipoEditor(QStringLiteral("HAlign")), DesignerInspector::TTipoEditor::AlineacionH);
    QCOMPARE(DesignerInspector::TipoEditor(QStringLiteral("Frame.Color")), DesignerInspector::TTipoEditor::Color);
    QCOMPARE(DesignerInspector::TipoEditor(QStringLiteral("Text")), DesignerInspector::TTipoEditor::Texto);
    f->Inspector->PonValor(QStringLiteral("HAlign"), QStringLiteral("haRight"));
    QTRY_COMPARE(titulo->Atributo(QStringLiteral("HAlign")), QStringLiteral("haRight"));
    QCOMPARE(f->Inspector->item(f->Inspector->Fila(QStringLiteral("HAlign")), 1)->text(), QStringLiteral("haRight"));
    f->UndoMI->trigger();
    QCOMPARE(titulo->Atributo(QStringLiteral("HAlign")), QStringLiteral("haCenter"));

    // A double click on a text on the canvas opens its text editor.
    DialogTester::queueModal([](QDialog& d) {
      QCOMPARE(static_cast<DesignerDialogos::TdlgMemo&>(d).memTexto->toPlainText(), QStringLiteral("Caja: [<Caja>]"));
      d.reject();
    });
    QTest::mouseDClick(f->Lienzo()->viewport(), Qt::LeftButton, {}, f->Lienzo()->RectEnLienzo(caja).center().toPoint());
    QCOMPARE(DialogTester::last().objectName, QStringLiteral("dlgMemo"));
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{caja});
    f->ArbolReporte->Elemento(titulo)->setSelected(true);

    // Two texts at once: bold added to each one's own style, 12 points, every frame line.
    f->ArbolReporte->Elemento(caja)->setSelected(true);
    QCOMPARE(doc->Seleccion().size(), size_t(2));
    auto accion = [f](const char* nombre) {
      QAction* a = f->findChild<QAction*>(QLatin1String(nombre));
      return a;
    };
    accion("btnCursiva")->setChecked(true);
    Q_EMIT accion("btnCursiva")->triggered(true);
    QCOMPARE(titulo->Atributo(QStringLiteral("Font.Style")), QStringLiteral("3"));
    QCOMPARE(caja->Atributo(QStringLiteral("Font.Style")), QStringLiteral("2"));
    f->cbTamano->setCurrentText(QStringLiteral("12"));
    Q_EMIT f->cbTamano->textActivated(QStringLiteral("12"));
    QCOMPARE(titulo->Atributo(QStringLiteral("Font.Height")), QStringLiteral("-16"));
    QCOMPARE(caja->Atributo(QStringLiteral("Font.Height")), QStringLiteral("-16"));
    accion("btnMarcoTodo")->trigger();
    QCOMPARE(caja->Atributo(QStringLiteral("Frame.Typ")), QStringLiteral("15"));
    f->UndoMI->trigger();
    f->UndoMI->trigger();
    QCOMPARE(titulo->Atributo(QStringLiteral("Font.Height")), QStringLiteral("-13"));
    QCOMPARE(caja->Atributo(QStringLiteral("Font.Height")), QStringLiteral("-12"));

    // The data tree: each query with the fields of its SELECT list, dragged as Dataset."Campo".
    const auto consultas = f->ArbolDatos->findItems(QStringLiteral("qryRetiro"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(consultas.size(), 1);
    QVERIFY(consultas.front()->childCount() >= 2);
    QTreeWidgetItem* campo = consultas.front()->child(0);
    f->ArbolDatos->setCurrentItem(campo);
    auto* datos = f->ArbolDatos->model()->mimeData({f->ArbolDatos->currentIndex()});
    QVERIFY(datos);
    QCOMPARE(QString::fromUtf8(datos->data(QStringLiteral("application/x-tolvar-campo"))),
             QStringLiteral("qryRetiro.\"%1\"").arg(campo->text(0)));
    delete datos;
    QVERIFY(!f->ArbolDatos->findItems(QStringLiteral("Caja"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
  }

  // The zoom box: a typed number with Enter, a chosen entry, the two modes and the buttons.
  void zoom_data()
  {
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("80 y Enter") << QStringList{"100%", "teclea:80"} << "80%";
    QTest::newRow("80 % y Enter") << QStringList{"100%", "teclea:80 %"} << "80%";
    QTest::newRow("elige 150%") << QStringList{"100%", "elige:150%"} << "150%";
    QTest::newRow("teclea 150%") << QStringList{"100%", "teclea:150%"} << "150%";
    QTest::newRow("decimal con coma") << QStringList{"100%", "teclea:62,5"} << "63%";
    QTest::newRow("más desde 100%") << QStringList{"100%", "mas"} << "125%";
    QTest::newRow("tres menos desde 100%") << QStringList{"100%", "menos", "menos", "menos"} << "25%";
    QTest::newRow("vacío no cambia") << QStringList{"75%", "teclea:%"} << "75%";
    QTest::newRow("ancho de página y más") << QStringList{"elige:Ancho de página", "mas"} << "ancho+25";
  }
  void zoom()
  {
    QFETCH(QStringList, pasos);
    QFETCH(QString, esperado);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    f->PreviewMI->trigger();
    QCOMPARE(f->PageControl1->currentWidget(), f->PreviewSheet);
    double ancho = 0;
    for (QString paso : pasos) {
      if (!paso.contains(QLatin1Char(':')) && paso.endsWith(QLatin1Char('%')))
        paso = QStringLiteral("elige:") + paso;
      if (paso.startsWith(QLatin1String("elige:"))) {
        const int i = f->ZoomCB->findText(paso.mid(6));
        QVERIFY(i >= 0);
        f->ZoomCB->setCurrentIndex(i);
        Q_EMIT f->ZoomCB->activated(i);
      } else if (paso.startsWith(QLatin1String("teclea:"))) {
        f->ZoomCB->lineEdit()->selectAll();
        QTest::keyClick(f->ZoomCB->lineEdit(), Qt::Key_Backspace);
        fakes::Teclea(f->ZoomCB->lineEdit(), paso.mid(7));
        QTest::keyClick(f->ZoomCB->lineEdit(), Qt::Key_Return);
      } else if (paso == QLatin1String("mas")) {
        ancho = f->frxPreview1->Zoom();
        f->ZoomPlusB->trigger();
      } else if (paso == QLatin1String("menos")) {
        f->ZoomMinusB->trigger();
      }
      QCoreApplication::processEvents();
    }
    if (esperado == QLatin1String("ancho+25")) {
      QCOMPARE(f->frxPreview1->Zoom(), ancho + 0.25);
      esperado = QString::number(std::lround((ancho + 0.25) * 100)) + QLatin1Char('%');
    }
    QCOMPARE(f->ZoomCB->currentText(), esperado);
    QCOMPARE(QString::number(std::lround(f->frxPreview1->Zoom() * 100)) + QLatin1Char('%'), esperado);
  }

  // A text that is no finite number is refused and leaves the zoom as it was (the number
  // parser also reads "nan" and "inf").
  void zoomTextoNoNumerico_data()
  {
    QTest::addColumn<QString>("texto");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("nan") << QStringLiteral("nan");
    QTest::newRow("inf") << QStringLiteral("inf");
    QTest::newRow("minus inf with percent") << QStringLiteral("-inf%");
  }
  void zoomTextoNoNumerico()
  {
    QFETCH(QString, texto);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    f->PreviewMI->trigger();
    f->ZoomCB->setCurrentIndex(3);
    Q_EMIT f->ZoomCB->activated(3);
    QCoreApplication::processEvents();
    f->ZoomCB->lineEdit()->selectAll();
    fakes::Teclea(f->ZoomCB->lineEdit(), texto);
    QTest::keyClick(f->ZoomCB->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(DialogTester::last().text, QStringLiteral("\"%1\" no es un valor numérico válido.").arg(texto));
    QCOMPARE(f->frxPreview1->Zoom(), 1.0);
    QCOMPARE(f->ZoomCB->currentText(), QStringLiteral("100%"));
  }

  // The preview shows the template's pages with its page-of text, and its close item goes
  // back to the designer with the template as it was.
  void cierreVistaPrevia()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    const QByteArray antes = f->Documento()->Bytes();
    QCOMPARE(f->PageControl1->currentWidget(), f->DesignerSheet);
    f->PreviewMI->trigger();
    QCOMPARE(f->PageControl1->currentWidget(), f->PreviewSheet);
    QCOMPARE(f->frxReport1.PreviewPages().Count(), 1);
    QCOMPARE(f->StatusPanels[0]->text(), QStringLiteral("Página 1 de 1"));
    QCOMPARE(f->PageE->text(), QStringLiteral("1"));
    QVERIFY(f->PdfB->isVisible());
    QVERIFY(!f->EmailB->isVisible());
    QVERIFY(!f->OutlineB->isVisible());
    QVERIFY(!f->RightMenu->actions().isEmpty());
    QCOMPARE(f->CancelB->text(), QStringLiteral("Cerrar"));
    // Find in the prepared pages: a text that is there, and one that is not.
    DialogTester::queueInput(QStringLiteral("retiro de efectivo"));
    f->FindB->trigger();
    QCOMPARE(f->frxPreview1->PageNo(), 1);
    DialogTester::queueInput(QStringLiteral("no está"));
    f->FindB->trigger();
    QCOMPARE(DialogTester::last().text, QStringLiteral("No se encontró \"no está\"."));
    f->CancelB->trigger();
    QCOMPARE(f->PageControl1->currentWidget(), f->DesignerSheet);
    QCOMPARE(f->Documento()->Bytes(), antes);
    QVERIFY(!f->Documento()->Modificado());
    QCOMPARE(DialogTester::records().size(), 4);   // the file dialog and the two searches
  }

  // "Vista previa" shows the data of the program's database wherever the program was started
  // from (scripts/run.sh starts it from the checkout). A shipped template, which names the
  // program folder's database relatively, reads through the program's connection, as every
  // print does; with no program connection open it still finds the program folder's file.
  // A template naming another database by its full path reads that one through its own.
  void vistaPreviaFueraDeLaCarpeta_data()
  {
    QTest::addColumn<bool>("otraBase");
    QTest::addColumn<bool>("conectado");
    QTest::newRow("plantilla enviada") << false << true;
    QTest::newRow("sin conexión del programa") << false << false;
    QTest::newRow("otra base por su ruta") << true << true;
  }
  void vistaPreviaFueraDeLaCarpeta()
  {
    QFETCH(bool, otraBase);
    QFETCH(bool, conectado);
    ui::DialogTestScope dialogos;
    const QString soloEnLaCopia = QStringLiteral("SOLO EN LA COPIA");
    QString plantilla = QStringLiteral("Departamentos.fr3");
    QString relativa = QStringLiteral("base/ventas.fdb");
    if (otraBase) {
      // A copy of the shop's database with one department more, and the template pointed at
      // it by its full path.
      relativa = QStringLiteral("otra/ventas.fdb");
      QVERIFY(QDir().mkpath(carpeta_->file(QStringLiteral("otra"))));
      QVERIFY(QFile::copy(carpeta_->ventas(), carpeta_->file(relativa)));
      {
        auto copia = carpeta_->connect(relativa);
        db::TZQuery q(copia.get());
        q.SQL.setText(QStringLiteral("INSERT INTO departamentos (nombre) VALUES (:n)"));
        q.ParamByName(QStringLiteral("n")).setAsString(soloEnLaCopia);
        q.ExecSQL();
      }
      QFile enviada(reporte(plantilla));
      QVERIFY(enviada.open(QIODevice::ReadOnly));
      QByteArray xml = enviada.readAll();
      const QByteArray relativo = "DatabaseName=\"localhost:base/ventas.fdb\"";
      QVERIFY(xml.contains(relativo));
      xml.replace(relativo, "DatabaseName=\"localhost:" + carpeta_->file(relativa).toUtf8() + '"');
      plantilla = QStringLiteral("DepartamentosOtraBase.fr3");
      QFile propia(reporte(plantilla));
      QVERIFY(propia.open(QIODevice::WriteOnly));
      propia.write(xml);
    }
    if (conectado)
      QVERIFY(dm::ConectaBaseDatos());
    // What the preview must list: every department of the database the template names.
    QStringList esperados;
    {
      auto conn = carpeta_->connect(relativa);
      db::TZQuery q(conn.get());
      q.SQL.setText(QStringLiteral("SELECT nombre FROM departamentos"));
      q.Open();
      for (; !q.Eof(); q.Next())
        esperados << q.FieldByName(QStringLiteral("nombre")).AsString();
    }
    QVERIFY(esperados.size() > 2);
    QCOMPARE(esperados.contains(soloEnLaCopia), otraBase);

    // Started from another folder, where "base/ventas.fdb" is nothing.
    QTemporaryDir otraCarpeta;
    QVERIFY(QDir::setCurrent(otraCarpeta.path()));
    QVERIFY(!QFileInfo::exists(QStringLiteral("base/ventas.fdb")));
    TfrmDesigner* f = abre(plantilla);
    QVERIFY(f);
    QTabBar* pestanas = f->PageControl1->tabBar();
    QCOMPARE(pestanas->tabText(1), QStringLiteral("Vista previa"));
    QTest::mouseClick(pestanas, Qt::LeftButton, {}, pestanas->tabRect(1).center());
    QCOMPARE(f->PageControl1->currentWidget(), f->PreviewSheet);

    QVERIFY2(DialogTester::records().size() == 1, qPrintable(DialogTester::last().text));   // the file dialog only
    QVERIFY(f->frxReport1.PreviewPages().Count() > 0);
    QVERIFY(f->PrintB->isEnabled());
    db::TZConnection* delPrograma = conectado ? &dm::dmDatos->sqlBase : nullptr;
    QVERIFY(f->frxReport1.Connection == (otraBase ? nullptr : delPrograma));
    QString texto;
    for (int i = 0; i < f->frxReport1.PreviewPages().Count(); ++i)
      texto += f->frxReport1.PreviewPages().PageText(i) + QLatin1Char('\n');
    for (const QString& nombre : esperados)
      QVERIFY2(texto.contains(nombre), qPrintable(nombre));
    QCOMPARE(texto.contains(soloEnLaCopia), otraBase);
  }

  // A prepared report saved from the preview opens back in it.
  void reportePreparado()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    f->PreviewMI->trigger();
    const QString archivo = carpeta_->file(QStringLiteral("retiro.fp3"));
    EligeArchivo(archivo);
    f->SaveB->trigger();
    QVERIFY(QFile::exists(archivo));
    f->frxReport1.PreviewPages().Clear();
    EligeArchivo(archivo);
    f->OpenB->trigger();
    QCOMPARE(f->frxReport1.PreviewPages().Count(), 1);
    QCOMPARE(f->windowTitle(), QStringLiteral("Retiro de efectivo"));
    QVERIFY(f->frxPreview1->FindText(QStringLiteral("RETIRO DE EFECTIVO"), 1) == 1);
  }

  // Closing a modified template asks through the dialog service; Cancelar keeps the tab,
  // No closes without saving, Sí saves first.
  void cierreConCambios_data()
  {
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<bool>("cierra");
    QTest::addColumn<bool>("guardado");
    QTest::newRow("cancelar") << int(ui::mrCancel) << false << false;
    QTest::newRow("no") << int(ui::mrNo) << true << false;
    QTest::newRow("sí") << int(ui::mrYes) << true << true;
  }
  void cierreConCambios()
  {
    QFETCH(int, respuesta);
    QFETCH(bool, cierra);
    QFETCH(bool, guardado);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    QVERIFY(f->CloseQuery());   // nothing changed: nothing asked
    QCOMPARE(DialogTester::records().size(), 1);
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<DesignerDialogos::TdlgOpcionesReporte&>(d);
      dlg.edtAutor->setText(QStringLiteral("Caja 1"));
      d.accept();
    });
    f->ReportOptionsMI->trigger();
    QVERIFY(f->Documento()->Modificado());
    DialogTester::queueAnswer(respuesta);
    QCOMPARE(f->CloseQuery(), cierra);
    const auto r = DialogTester::last();
    QCOMPARE(r.text, QStringLiteral("¿Desea guardar los cambios de \"Retiro.fr3\"?"));
    QCOMPARE(r.buttons, (QStringList{"Sí", "No", "Cancelar"}));
    QFile archivo(reporte(QStringLiteral("Retiro.fr3")));
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    QCOMPARE(archivo.readAll().contains("Caja 1"), guardado);
  }

  // A template rewritten on disk while it is open in the editor (the settings window puts the
  // database name into every template; another workstation shares the folder): saving asks
  // before putting the editor's copy over it. No keeps the file as it is on disk and the
  // template still modified; Sí saves. Closing with Sí asks the same.
  void guardaSobreCambioExterno_data()
  {
    QTest::addColumn<bool>("alCerrar");
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<bool>("guardado");
    QTest::newRow("guardar, no") << false << int(ui::mrNo) << false;
    QTest::newRow("guardar, sí") << false << int(ui::mrYes) << true;
    QTest::newRow("cerrar, no") << true << int(ui::mrNo) << false;
    QTest::newRow("cerrar, sí") << true << int(ui::mrYes) << true;
  }
  void guardaSobreCambioExterno()
  {
    QFETCH(bool, alCerrar);
    QFETCH(int, respuesta);
    QFETCH(bool, guardado);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<DesignerDialogos::TdlgOpcionesReporte&>(d);
      dlg.edtAutor->setText(QStringLiteral("Caja 1"));
      d.accept();
    });
    f->ReportOptionsMI->trigger();
    QVERIFY(f->Documento()->Modificado());

    QFile archivo(reporte(QStringLiteral("Retiro.fr3")));
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    QByteArray externo = archivo.readAll();
    archivo.close();
    const int base = externo.indexOf("DatabaseName=\"");
    QVERIFY(base > 0);
    externo.insert(base + int(qstrlen("DatabaseName=\"")), "otroservidor:");
    QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(archivo.write(externo), qint64(externo.size()));
    archivo.close();

    const int antes = DialogTester::records().size();
    if (alCerrar) {
      DialogTester::queueAnswer(ui::mrYes);   // save the changes
      DialogTester::queueAnswer(respuesta);
      QCOMPARE(f->CloseQuery(), guardado);
    } else {
      DialogTester::queueAnswer(respuesta);
      f->SaveMI->trigger();
    }
    QCOMPARE(DialogTester::records().size(), antes + (alCerrar ? 2 : 1));
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("Retiro.fr3")), qPrintable(DialogTester::last().text));
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("cambió")));
    QCOMPARE(f->Documento()->Modificado(), !guardado);
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    const QByteArray enDisco = archivo.readAll();
    archivo.close();
    QCOMPARE(enDisco.contains("Caja 1"), guardado);
    QCOMPARE(enDisco == externo, !guardado);

    // Once saved over it, the editor's copy is what is on disk: a further save asks nothing.
    if (guardado) {
      const int ahora = DialogTester::records().size();
      DialogTester::queueModal([](QDialog& d) {
        static_cast<DesignerDialogos::TdlgOpcionesReporte&>(d).edtAutor->setText(QStringLiteral("Caja 2"));
        d.accept();
      });
      f->ReportOptionsMI->trigger();
      f->SaveMI->trigger();
      QVERIFY(!f->Documento()->Modificado());
      QCOMPARE(DialogTester::records().size(), ahora + 1);
      QCOMPARE(DialogTester::last().kind, ui::DialogKind::Modal);
    }
  }

  // The recent files: newest first, at most ten, opened from the "Archivo" menu.
  void archivosRecientes()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre();
    const QStringList todos = QDir(carpeta_->file(QStringLiteral("Reportes"))).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    QVERIFY(todos.size() > 10);
    for (int i = 0; i < 11; ++i) {
      EligeArchivo(reporte(todos[i]));
      f->OpenMI->trigger();
    }
    Q_EMIT f->File1->aboutToShow();
    const auto entradas = f->mnuMRU->actions();
    QCOMPARE(entradas.size(), 10);
    QCOMPARE(entradas.first()->data().toString(), reporte(todos[10]));
    QCOMPARE(entradas.last()->data().toString(), reporte(todos[1]));
    entradas.last()->trigger();
    QCOMPARE(f->Documento()->Archivo(), reporte(todos[1]));
  }

  // A config.ini that cannot be written (a folder in its place) keeps no recent file, but a
  // template still opens and saves: the error of the list left the command.
  void recientesSinConfiguracion()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre();
    testenv::ConfigSinEscritura sinEscritura;
    QVERIFY(sinEscritura.Ok());
    EligeArchivo(reporte(QStringLiteral("Retiro.fr3")));
    f->OpenMI->trigger();
    QCOMPARE(f->Documento()->Archivo(), reporte(QStringLiteral("Retiro.fr3")));
    f->SaveMI->trigger();
    QVERIFY(!f->Documento()->Modificado());
    QCOMPARE(DialogTester::records().size(), 1);   // the file dialog, no message
  }

  // Variables, page settings and report options through their dialogs, each one undo step.
  void dialogosDelReporte()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    DialogTester::queueModal([](QDialog& d) {
      d.findChild<QPushButton*>(QStringLiteral("btnAgregar"))->click();
      auto* t = d.findChild<QTableWidget*>(QStringLiteral("grdVariables"));
      t->item(t->rowCount() - 1, 0)->setText(QStringLiteral("Sucursal"));
      t->item(t->rowCount() - 1, 1)->setText(QStringLiteral("'Centro'"));
      d.accept();
    });
    f->VariablesMI->trigger();
    const auto vars = f->Documento()->Variables();
    QVERIFY(std::any_of(vars.begin(), vars.end(), [](const auto& v) { return v.Nombre == QLatin1String("Sucursal") && v.Expresion == QLatin1String("'Centro'"); }));

    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<DesignerDialogos::TdlgPagina&>(d);
      QCOMPARE(dlg.edtAncho->value(), 80.0);
      dlg.edtIzquierdo->setValue(5);
      d.accept();
    });
    f->PagesettingsMI->trigger();
    QCOMPARE(f->PaginaActual()->Numero(QStringLiteral("LeftMargin")), 5.0);
    f->UndoMI->trigger();
    QCOMPARE(f->PaginaActual()->Numero(QStringLiteral("LeftMargin")), 3.0);

    DialogTester::queueModal([](QDialog& d) {
      auto* lista = d.findChild<QListWidget*>(QStringLiteral("lstConsultas"));
      QCOMPARE(lista->count(), 2);
      lista->setCurrentRow(0);
      auto* sql = d.findChild<QPlainTextEdit*>(QStringLiteral("memSQL"));
      QCOMPARE(sql->toPlainText(), QStringLiteral("SELECT nombre FROM empresa"));
      sql->setPlainText(QStringLiteral("SELECT nombre, rfc FROM empresa"));
      d.findChild<QPushButton*>(QStringLiteral("btnCerrar"))->click();
    });
    f->DataMI->trigger();
    const auto consultas = f->Documento()->Consultas();
    QCOMPARE(consultas.front().SQL, QStringLiteral("SELECT nombre, rfc FROM empresa"));
  }

  // "Catálogos" > "Editor de reportes" opens one tab captioned "Editor de Reportes"; the
  // second choice brings the same tab back to the front.
  void menuPrincipal()
  {
    ui::DialogTestScope dialogos;
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
    {
      MainForm::TfrmMainForm principal;
      principal.resize(1200, 800);
      principal.show();
      DialogTester::clear();
      QAction* comando = principal.mnuCatalogos->findChild<QAction*>(QStringLiteral("mnuCodigos"));
      QVERIFY(comando);
      QVERIFY(comando->isEnabled());
      comando->trigger();
      QCOMPARE(principal.TaskBar->GetFormCount(), 1);
      auto* editor = qobject_cast<TfrmDesigner*>(principal.TaskBar->GetActiveForm());
      QVERIFY(editor);
      QCOMPARE(editor->windowTitle(), QStringLiteral("Editor de Reportes"));
      QCOMPARE(editor->PageControl1->currentWidget(), editor->DesignerSheet);

      // Another tab in front, then the menu again: the same editor comes back.
      principal.mnuCatalogos->findChild<QAction*>(QStringLiteral("mnuArticulos"))->trigger();
      QCOMPARE(principal.TaskBar->GetFormCount(), 2);
      QVERIFY(principal.TaskBar->GetActiveForm() != editor);
      comando->trigger();
      QCOMPARE(principal.TaskBar->GetFormCount(), 2);
      QCOMPARE(principal.TaskBar->GetActiveForm(), editor);

      // Keys the main window gives to other windows work the editor's commands inside it:
      // Ctrl+A selects the whole page instead of opening the articles.
      QVERIFY(editor->AbreArchivo(reporte(QStringLiteral("Retiro.fr3"))));
      principal.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&principal));
      editor->Lienzo()->setFocus();
      QTest::keyClick(editor->Lienzo(), Qt::Key_A, Qt::ControlModifier);
      QCOMPARE(principal.TaskBar->GetFormCount(), 2);
      QCOMPARE(principal.TaskBar->GetActiveForm(), editor);
      QVERIFY(editor->Documento()->Seleccion().size() > 5);

      // "Archivo" > "Salir" takes the tab away.
      QPointer<TfrmDesigner> vigia(editor);
      editor->ExitMI->trigger();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(!vigia);
      QCOMPARE(principal.TaskBar->GetFormCount(), 1);
    }
    Programa::Termina();
  }

  // The insert tools from the keyboard: Tab reaches each tool of the standard bar, Space
  // chooses it (its button shows pressed) and hands the focus to the canvas, and Enter there places the object at the
  // left of the band the selection is on (the page's first band when nothing is selected),
  // below what the band holds, the band growing to hold it; the new object alone is selected,
  // in view, so that the inspector shows it, and one undo takes it away with the band's growth.
  void insertaConTeclado_data()
  {
    QTest::addColumn<QString>("herramienta");
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("elegido");   // object selected first; empty: nothing selected
    QTest::addColumn<Qt::Key>("tecla");
    QTest::newRow("texto, sin selección") << "btnTexto" << "TfrxMemoView" << QString() << Qt::Key_Return;
    QTest::newRow("línea, banda del objeto elegido") << "btnLinea" << "TfrxLineView" << "memFirma" << Qt::Key_Enter;
    QTest::newRow("figura") << "btnFigura" << "TfrxShapeView" << "memImporte" << Qt::Key_Return;
    QTest::newRow("imagen") << "btnImagen" << "TfrxPictureView" << "linFirma" << Qt::Key_Return;
    QTest::newRow("código de barras") << "btnCodigoBarras" << "TfrxBarCodeView" << "memCaja" << Qt::Key_Return;
  }

  void insertaConTeclado()
  {
    QFETCH(QString, herramienta);
    QFETCH(QString, clase);
    QFETCH(QString, elegido);
    QFETCH(Qt::Key, tecla);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    TNodo* banda = doc->Bandas(f->PaginaActual()).front();
    if (!elegido.isEmpty()) {
      TNodo* n = doc->BuscaPorNombre(elegido);
      QVERIFY(n);
      doc->Selecciona({n});
      banda = n->Padre;
    }
    const auto antes = doc->Objetos(banda);
    const QRectF bandaAntes = banda->Rect();
    // Big enough for most of the page to be out of view: the new object is brought into it.
    f->Lienzo()->PonZoom(4);

    QAction* accion = f->tbEstandar->findChild<QAction*>(herramienta);
    QVERIFY(accion);
    QVERIFY2(eligeHerramienta(f, qPrintable(herramienta)), qPrintable(QStringLiteral("no keyboard way to ") + accion->text()));
    QCOMPARE(f->Lienzo()->Herramienta(), clase);
    // The chosen tool shows pressed while it waits, and only it.
    for (QAction* a : f->tbEstandar->actions())
      QCOMPARE(a->isChecked(), a == accion);
    QTest::keyClick(f->Lienzo(), tecla);
    QVERIFY(!accion->isChecked());

    const auto despues = doc->Objetos(banda);
    QCOMPARE(despues.size(), antes.size() + 1);
    TNodo* nuevo = despues.back();
    QCOMPARE(nuevo->Clase, clase);
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{nuevo});
    QCOMPARE(f->Inspector->item(f->Inspector->Fila(QStringLiteral("Name")), 1)->text(), nuevo->Nombre());
    QVERIFY(f->Lienzo()->Herramienta().isEmpty());
    QVERIFY(enVista(f, nuevo));
    const QRectF r = nuevo->Rect();
    QCOMPARE(r.left(), 0.0);
    QVERIFY(r.width() > 0);
    QVERIFY2(r.bottom() <= banda->Rect().height(), qPrintable(QStringLiteral("outside its band")));
    for (TNodo* o : antes)
      QVERIFY2(r.top() >= o->Rect().bottom(), qPrintable(QStringLiteral("over ") + o->Nombre()));
    QCOMPARE(f->Lienzo()->PasoRejilla() * std::ceil(r.top() / f->Lienzo()->PasoRejilla()), r.top());

    QTest::keyClick(f->Lienzo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->Objetos(banda), antes);
    QCOMPARE(banda->Rect(), bandaAntes);
  }

  // A band grown by Enter to hold a new object pushes the bands below it down by as much, so
  // that no band comes over another and each keeps its distance to the one above; one undo
  // takes back the object, the growth and the push, and redo gives them again.
  void insertaEmpujaBandas_data()
  {
    QTest::addColumn<QString>("elegido");   // object whose band grows; empty: the first band
    QTest::newRow("primera banda") << QString();
    QTest::newRow("banda de en medio") << QStringLiteral("memImporte");
  }

  void insertaEmpujaBandas()
  {
    QFETCH(QString, elegido);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    if (!elegido.isEmpty())
      doc->Selecciona({doc->BuscaPorNombre(elegido)});
    const auto bandas = doc->Bandas(f->PaginaActual());
    QVERIFY(bandas.size() > 2);
    const auto rects = [&] { return rectangulos(bandas); };
    const auto distancias = [&] { return distanciasEntre(bandas); };
    const std::vector<double> distanciasAntes = distancias();
    for (double d : distanciasAntes)
      QVERIFY(d > 0);
    TNodo* banda = elegido.isEmpty() ? bandas.front() : doc->BuscaPorNombre(elegido)->Padre;
    const double altoAntes = banda->Rect().height();

    std::vector<QRectF> antes, despues;
    // Enough objects for the band to grow past the room below it.
    for (int i = 0; i < 4; ++i) {
      antes = rects();
      QVERIFY(eligeHerramienta(f, "btnTexto"));
      QTest::keyClick(f->Lienzo(), Qt::Key_Return);
      QCOMPARE(doc->Seleccion().front()->Padre, banda);
      QCOMPARE(distancias(), distanciasAntes);
    }
    QVERIFY(banda->Rect().height() > altoAntes);
    TNodo* ultimo = doc->Seleccion().front();
    despues = rects();
    f->UndoMI->trigger();
    QVERIFY(!doc->Contiene(ultimo));
    QCOMPARE(rects(), antes);
    f->RedoMI->trigger();
    QVERIFY(doc->Contiene(ultimo));
    QCOMPARE(rects(), despues);
  }

  // On a dialog page Enter places each new object below the others, the dialog growing to hold
  // it so that it stays in sight; one undo takes back the object and the growth.
  void insertaEnDialogo()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipal();
    QVERIFY(f);
    auto* doc = f->Documento();
    f->NewDialogMI->trigger();
    TNodo* dialogo = f->PaginaActual();
    QVERIFY(dialogo && dialogo->EsDialogo());
    f->Lienzo()->setFocus();
    double alto = dialogo->Rect().height();
    for (int i = 0; i < 14; ++i) {
      alto = dialogo->Rect().height();
      QVERIFY(eligeHerramienta(f, "btnTexto"));
      QTest::keyClick(f->Lienzo(), Qt::Key_Return);
      QCOMPARE(doc->Objetos(dialogo).size(), size_t(i + 1));
      TNodo* nuevo = doc->Objetos(dialogo).back();
      QVERIFY2(nuevo->Rect().bottom() <= dialogo->Rect().height(), qPrintable(QStringLiteral("below the dialog")));
      QVERIFY(enVista(f, nuevo));
    }
    QVERIFY(dialogo->Rect().height() > alto);
    f->UndoMI->trigger();
    QCOMPARE(doc->Objetos(dialogo).size(), size_t(13));
    QCOMPARE(dialogo->Rect().height(), alto);
  }

  // The canvas's keys choose, move, resize and delete: Page Down chooses the next element of
  // the page (each band, then its objects, in the report tree's order; after the last, the
  // first again), Page Up the one before, each brought into view and shown by the inspector;
  // the arrows move the chosen one by the grid step, with Shift they change its size, and
  // Delete takes it away.
  void eligeConTeclado()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    std::vector<TNodo*> orden;
    for (TNodo* banda : doc->Bandas(f->PaginaActual())) {
      orden.push_back(banda);
      for (TNodo* o : doc->Objetos(banda))
        orden.push_back(o);
    }
    QVERIFY(orden.size() > 10);
    // Big enough for most of the page to be out of view.
    f->Lienzo()->PonZoom(4);

    QVERIFY(doc->Seleccion().empty());
    std::vector<TNodo*> vistos;
    for (size_t i = 0; i <= orden.size(); ++i) {
      QTest::keyClick(f->Lienzo(), Qt::Key_PageDown);
      QCOMPARE(doc->Seleccion().size(), size_t(1));
      TNodo* n = doc->Seleccion().front();
      vistos.push_back(n);
      QVERIFY2(enVista(f, n), qPrintable(n->Nombre() + QStringLiteral(" out of view")));
      QCOMPARE(f->Inspector->item(f->Inspector->Fila(QStringLiteral("Name")), 1)->text(), n->Nombre());
    }
    std::vector<TNodo*> esperados = orden;
    esperados.push_back(orden.front());
    QCOMPARE(vistos, esperados);
    QTest::keyClick(f->Lienzo(), Qt::Key_PageUp);
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{orden.back()});
    QTest::keyClick(f->Lienzo(), Qt::Key_PageUp);
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{orden[orden.size() - 2]});
    QVERIFY(enVista(f, orden[orden.size() - 2]));

    // The chosen object moved, resized and deleted.
    TNodo* n = doc->Seleccion().front();
    QVERIFY(n->EsObjeto());
    const QRectF r = n->Rect();
    const double paso = f->Lienzo()->PasoRejilla();
    QTest::keyClick(f->Lienzo(), Qt::Key_Right);
    QTest::keyClick(f->Lienzo(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(n->Rect(), QRectF(r.left() + paso, r.top(), r.width(), r.height() + paso));
    const QString nombre = n->Nombre();
    QTest::keyClick(f->Lienzo(), Qt::Key_Delete);
    QVERIFY(!doc->BuscaPorNombre(nombre));
    QCOMPARE(QApplication::focusWidget(), f->Lienzo());
  }

  // After Delete, Page Down chooses the element that followed the one deleted (past the objects
  // of a deleted band; after the last, the first) and Page Up the one before it.
  void eligeTrasEliminar_data()
  {
    QTest::addColumn<QString>("eliminado");
    QTest::addColumn<Qt::Key>("tecla");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("objeto, Av Pág") << "memCaja" << Qt::Key_PageDown << "memFecha";
    QTest::newRow("objeto, Re Pág") << "memCaja" << Qt::Key_PageUp << "linTitulo";
    QTest::newRow("banda, Av Pág") << "MasterData1" << Qt::Key_PageDown << "ReportSummary1";
    QTest::newRow("banda, Re Pág") << "MasterData1" << Qt::Key_PageUp << "memFecha";
    QTest::newRow("último, Av Pág") << "memFirma" << Qt::Key_PageDown << "ReportTitle1";
  }

  void eligeTrasEliminar()
  {
    QFETCH(QString, eliminado);
    QFETCH(Qt::Key, tecla);
    QFETCH(QString, esperado);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    for (int i = 0; i < 40 && (doc->Seleccion().empty() || doc->Seleccion().front()->Nombre() != eliminado); ++i)
      QTest::keyClick(f->Lienzo(), Qt::Key_PageDown);
    QCOMPARE(doc->Seleccion().size(), size_t(1));
    QCOMPARE(doc->Seleccion().front()->Nombre(), eliminado);
    QTest::keyClick(f->Lienzo(), Qt::Key_Delete);
    QVERIFY(!doc->BuscaPorNombre(eliminado));
    QVERIFY(doc->Seleccion().empty());
    QTest::keyClick(f->Lienzo(), tecla);
    QCOMPARE(doc->Seleccion().size(), size_t(1));
    QCOMPARE(doc->Seleccion().front()->Nombre(), esperado);
  }

  // A band copied and pasted with the keys goes below the last band of the page, with its
  // objects, instead of over the band it was copied from; one undo takes it away.
  void pegaBanda()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    const auto bandas = doc->Bandas(f->PaginaActual());
    QTest::keyClick(f->Lienzo(), Qt::Key_PageDown);
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{bandas.front()});
    QTest::keyClick(f->Lienzo(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(f->Lienzo(), Qt::Key_V, Qt::ControlModifier);
    const auto despues = doc->Bandas(f->PaginaActual());
    QCOMPARE(despues.size(), bandas.size() + 1);
    TNodo* pegada = despues.back();
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{pegada});
    QCOMPARE(pegada->Rect().height(), bandas.front()->Rect().height());
    QCOMPARE(doc->Objetos(pegada).size(), doc->Objetos(bandas.front()).size());
    for (TNodo* b : bandas)
      QVERIFY2(pegada->Rect().top() > b->Rect().bottom(), qPrintable(QStringLiteral("over ") + b->Nombre()));
    QTest::keyClick(f->Lienzo(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->Bandas(f->PaginaActual()), bandas);
  }

  // Delete, cut, copy, paste and select all act on the page's objects from the canvas and the
  // report tree, whose rows are those objects; in the object inspector and the data tree a row
  // is a property or a field, and the keys leave the objects alone.
  void teclasDeObjetosSoloDondeHayObjetos()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    TNodo* objeto = nullptr;
    while (!objeto) {
      QTest::keyClick(f->Lienzo(), Qt::Key_PageDown);
      QCOMPARE(doc->Seleccion().size(), size_t(1));
      if (doc->Seleccion().front()->EsObjeto())
        objeto = doc->Seleccion().front();
    }
    const QString nombre = objeto->Nombre();
    const size_t objetos = doc->Objetos(objeto->Padre).size();
    const int pasos = doc->Pila()->count();
    for (QWidget* panel : {static_cast<QWidget*>(f->Inspector), static_cast<QWidget*>(f->ArbolDatos)}) {
      panel->setFocus();
      QCOMPARE(QApplication::focusWidget(), panel);
      for (const QKeySequence::StandardKey tecla :
           {QKeySequence::Delete, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll}) {
        const QKeyCombination c = QKeySequence(tecla)[0];
        QTest::keyClick(panel, c.key(), c.keyboardModifiers());
        QVERIFY2(doc->BuscaPorNombre(nombre) == objeto, qPrintable(panel->objectName() + QKeySequence(tecla).toString()));
        QCOMPARE(doc->Objetos(objeto->Padre).size(), objetos);
        QCOMPARE(doc->Pila()->count(), pasos);
        QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{objeto});
      }
    }
    // The canvas keeps its keys.
    f->Lienzo()->setFocus();
    QTest::keyClick(f->Lienzo(), Qt::Key_Delete);
    QVERIFY(!doc->BuscaPorNombre(nombre));
  }

  // Every command of the designer's toolbars that has no key of its own (the style, alignment,
  // frame and alignment-palette buttons) is a stop of Tab from the canvas, and Space presses
  // it: bold on the chosen text, two texts aligned on the left.
  void barrasConTabulador()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    QList<QWidget*> paradas;
    for (int i = 0; i < 300; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (QApplication::focusWidget() == f->Lienzo())
        break;
      paradas << QApplication::focusWidget();
    }
    QStringList fuera;
    for (QToolBar* barra : {f->tbEstandar, f->tbTexto, f->tbMarco, f->tbAlineacion})
      for (QAction* a : barra->actions())
        if (!a->isSeparator() && a->shortcut().isEmpty() && !paradas.contains(barra->widgetForAction(a)))
          fuera << a->text();
    QVERIFY2(fuera.isEmpty(), qPrintable(QStringLiteral("Tab never reaches ") + fuera.join(u", ")));

    auto* doc = f->Documento();
    TNodo* firma = doc->BuscaPorNombre(QStringLiteral("memFirma"));
    TNodo* linea = doc->BuscaPorNombre(QStringLiteral("linFirma"));
    doc->Selecciona({firma});
    QVERIFY(pulsa(f, f->tbTexto, "btnNegrita"));
    QCOMPARE(firma->Atributo(QStringLiteral("Font.Style")).toInt() & 1, 1);
    doc->Selecciona({firma, linea});
    QVERIFY(pulsa(f, f->tbAlineacion, "btnAlinIzquierdas"));
    QCOMPARE(linea->Rect().left(), firma->Rect().left());
  }

  // The style and frame-line buttons show pressed what the chosen object has, and Space on one
  // turns that on or off for the object: a bold text loses its bold, a text without a bottom
  // line gets one, whatever the button did to the object chosen before.
  void estilosSiguenAlElegido_data()
  {
    QTest::addColumn<QString>("barra");
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("atributo");
    QTest::addColumn<int>("bit");
    QTest::addColumn<QStringList>("objetos");   // chosen in turn, the button pressed on each
    QTest::newRow("negrita") << "tbTexto" << "btnNegrita" << "Font.Style" << 1
                             << QStringList{"memFirma", "memCaja", "memTitulo", "memFirma"};
    QTest::newRow("línea inferior") << "tbMarco" << "btnMarcoInferior" << "Frame.Typ" << 8
                                    << QStringList{"memFirma", "memCaja", "memFirma"};
  }

  void estilosSiguenAlElegido()
  {
    QFETCH(QString, barra);
    QFETCH(QString, boton);
    QFETCH(QString, atributo);
    QFETCH(int, bit);
    QFETCH(QStringList, objetos);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    auto* tb = f->findChild<QToolBar*>(barra);
    QAction* accion = tb->findChild<QAction*>(boton);
    QVERIFY(accion);
    for (const QString& nombre : objetos) {
      TNodo* n = doc->BuscaPorNombre(nombre);
      doc->Selecciona({n});
      const bool tenia = n->Atributo(atributo).toInt() & bit;
      QVERIFY2(accion->isChecked() == tenia, qPrintable(nombre));
      QVERIFY(pulsa(f, tb, qPrintable(boton)));
      QVERIFY2(bool(n->Atributo(atributo).toInt() & bit) != tenia, qPrintable(nombre));
      QCOMPARE(accion->isChecked(), !tenia);
    }
    // Undone, the button follows the object again.
    tecla(f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(accion->isChecked(), bool(doc->Seleccion().front()->Atributo(atributo).toInt() & bit));
  }

  // A text of several lines, as the report library writes it (lines ended by CR LF), shows its
  // lines in the text editor (Ctrl+E); accepted unchanged it leaves the template as it was,
  // and a line typed at its end keeps the file's line ends.
  void textoDeVariasLineas_data()
  {
    QTest::addColumn<QString>("linea");      // typed on a new line at the end; empty: nothing typed
    QTest::addColumn<QString>("esperado");   // the Text attribute afterwards
    QTest::newRow("sin cambio") << QString() << QStringLiteral("Firma\r\ndel cajero");
    QTest::newRow("una línea más") << QStringLiteral("Caja 1") << QStringLiteral("Firma\r\ndel cajero\r\nCaja 1");
  }

  void textoDeVariasLineas()
  {
    QFETCH(QString, linea);
    QFETCH(QString, esperado);
    ui::DialogTestScope dialogos;
    QFile archivo(reporte(QStringLiteral("Retiro.fr3")));
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    QByteArray xml = archivo.readAll();
    archivo.close();
    QVERIFY(xml.contains("Text=\"Firma\""));
    xml.replace("Text=\"Firma\"", "Text=\"Firma&#13;&#10;del cajero\"");
    QVERIFY(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    archivo.write(xml);
    archivo.close();

    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    TNodo* firma = doc->BuscaPorNombre(QStringLiteral("memFirma"));
    doc->Selecciona({firma});
    const QByteArray antes = doc->Bytes();
    const int pasos = doc->Pila()->count();
    QString mostrado;
    DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<DesignerDialogos::TdlgMemo&>(d);
      mostrado = dlg.memTexto->toPlainText();
      if (!linea.isEmpty()) {
        dlg.memTexto->moveCursor(QTextCursor::End);
        QTest::keyClick(dlg.memTexto, Qt::Key_Return);
        fakes::Teclea(dlg.memTexto, linea);
      }
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
    });
    tecla(f, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(mostrado, QStringLiteral("Firma\ndel cajero"));
    QCOMPARE(firma->Atributo(QStringLiteral("Text")), esperado);
    if (linea.isEmpty()) {
      QCOMPARE(doc->Pila()->count(), pasos);
      QCOMPARE(doc->Bytes(), antes);
    }
  }

  // A template edited from the keyboard (objects placed with Enter on a band and on a new
  // dialog page, moved and resized, a text with quotes, marks and several lines made bold)
  // saved with Ctrl+S and opened again is the same template, byte for byte.
  void guardaYAbreIgual()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    QVERIFY(eligeHerramienta(f, "btnTexto"));
    QTest::keyClick(f->Lienzo(), Qt::Key_Return);
    TNodo* memo = doc->Seleccion().front();
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<DesignerDialogos::TdlgMemo&>(d);
      fakes::Teclea(dlg.memTexto, QStringLiteral("Año \"<uno>\" & 'dos' cañón"));
      QTest::keyClick(dlg.memTexto, Qt::Key_Return);
      fakes::Teclea(dlg.memTexto, QStringLiteral("  segunda línea  "));
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
    });
    tecla(f, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(memo->Texto().contains(QLatin1Char('\n')));
    QVERIFY(pulsa(f, f->tbTexto, "btnNegrita"));
    QVERIFY(eligeHerramienta(f, "btnLinea"));
    QTest::keyClick(f->Lienzo(), Qt::Key_Return);
    QTest::keyClick(f->Lienzo(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(f->Lienzo(), Qt::Key_Down, Qt::ShiftModifier);
    f->NewDialogMI->trigger();
    f->Lienzo()->setFocus();
    for (const char* herramienta : {"btnTexto", "btnFigura"}) {
      QVERIFY(eligeHerramienta(f, herramienta));
      QTest::keyClick(f->Lienzo(), Qt::Key_Return);
    }
    tecla(f, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!doc->Modificado());
    const QByteArray guardado = doc->Bytes();
    QFile archivo(doc->Archivo());
    QVERIFY(archivo.open(QIODevice::ReadOnly));
    QCOMPARE(archivo.readAll(), guardado);
    archivo.close();

    const QString nombre = memo->Nombre();
    QVERIFY(f->AbreArchivo(doc->Archivo()));
    QCOMPARE(doc->Bytes(), guardado);
    QCOMPARE(doc->Paginas().size(), size_t(2));
    TNodo* abierto = doc->BuscaPorNombre(nombre);
    QVERIFY(abierto);
    QCOMPARE(abierto->Texto(), QStringLiteral("Año \"<uno>\" & 'dos' cañón\n  segunda línea  "));
  }

  // A command that finds nothing to change (two texts aligned that already are, the size they
  // already have, two lines made lower than nothing) leaves no undo step: Ctrl+Z then takes
  // back the edit before it.
  void sinCambioSinPaso_data()
  {
    QTest::addColumn<QString>("primero");
    QTest::addColumn<QString>("segundo");
    QTest::addColumn<QString>("orden");
    // Both texts are at the left, as wide, in 9 points (Font.Height -12); the lines have no height.
    QTest::newRow("alinear a la izquierda") << "memCaja" << "memFecha" << "btnAlinIzquierdas";
    QTest::newRow("mismo ancho") << "memCaja" << "memFecha" << "btnMismoAncho";
    QTest::newRow("tamaño de letra") << "memCaja" << "memFecha" << "cbTamano";
    QTest::newRow("menos alto") << "linTitulo" << "linFirma" << "Mayús+Arriba";
  }

  void sinCambioSinPaso()
  {
    QFETCH(QString, primero);
    QFETCH(QString, segundo);
    QFETCH(QString, orden);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    TNodo* uno = doc->BuscaPorNombre(primero);
    TNodo* otro = doc->BuscaPorNombre(segundo);
    QVERIFY(uno && otro);
    const QRectF unoAntes = uno->Rect(), otroAntes = otro->Rect();
    doc->Selecciona({uno, otro});
    QTest::keyClick(f->Lienzo(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(uno->Rect(), unoAntes.translated(0, 1));
    const int pasos = doc->Pila()->count();
    const QByteArray movido = doc->Bytes();

    if (orden == QLatin1String("cbTamano")) {
      f->Lienzo()->setFocus();
      QVERIFY(tabulaHasta([&](QWidget* w) { return w == f->cbTamano; }));
      QTest::keyClick(f->cbTamano, Qt::Key_A, Qt::ControlModifier);
      fakes::Teclea(f->cbTamano, QStringLiteral("9"));
      QTest::keyClick(f->cbTamano, Qt::Key_Return);
    } else if (orden == QStringLiteral("Mayús+Arriba")) {
      tecla(f, Qt::Key_Up, Qt::ShiftModifier);
    } else {
      QVERIFY(pulsa(f, f->tbAlineacion, qPrintable(orden)));
    }
    QCOMPARE(doc->Bytes(), movido);
    QCOMPARE(doc->Pila()->count(), pasos);

    tecla(f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(uno->Rect(), unoAntes);
    QCOMPARE(otro->Rect(), otroAntes);
  }

  // A new report built from the keyboard alone: a band from the "Banda" button's menu (Tab
  // reaches the button, Space opens the menu, the arrows and Enter choose), a text placed on
  // it with its tool and Enter, its text typed in the editor Ctrl+E opens.
  void reporteNuevoConTeclado()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipal();
    QVERIFY(f);
    auto* doc = f->Documento();
    auto* boton = f->tbEstandar->findChild<QToolButton*>(QStringLiteral("btnBandas"));
    QVERIFY(tabulaHasta([&](QWidget* w) { return w == boton; }));
    // The menu runs its own loop: it is answered from a timer.
    QAction* elegida = nullptr;
    QTimer::singleShot(0, f, [&] {
      QMenu* menu = f->mnuBandas;
      if (!QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; }, 2000))
        return;
      // "Título del reporte" is the menu's first entry.
      QTest::keyClick(menu, Qt::Key_Down);
      if (menu->activeAction() != menu->actions().front())
        QTest::keyClick(menu, Qt::Key_Up);
      elegida = menu->activeAction();
      QTest::keyClick(menu, Qt::Key_Return);
    });
    QTimer::singleShot(5000, f->mnuBandas, &QMenu::close);
    QTest::keyClick(boton, Qt::Key_Space);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(elegida, f->mnuBandas->actions().front());
    const auto bandas = doc->Bandas(f->PaginaActual());
    QCOMPARE(bandas.size(), size_t(1));
    QCOMPARE(bandas.front()->Clase, QStringLiteral("TfrxReportTitle"));
    // The test platform leaves no window active after a menu; the window system gives the
    // main window back.
    QApplication::setActiveWindow(entorno_->principal.get());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(boton));

    QVERIFY(eligeHerramienta(f, "btnTexto"));
    QTest::keyClick(f->Lienzo(), Qt::Key_Return);
    QCOMPARE(doc->Objetos(bandas.front()).size(), size_t(1));
    TNodo* memo = doc->Objetos(bandas.front()).front();
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{memo});

    // The editor opens as every dialog of the editor does for the keyboard (a control focused,
    // Tab reaching each, Escape closing it), and the focus comes back to the canvas.
    QList<testenv::DialogoVisto> vistos;
    testenv::ObservaDialogos(vistos, 1);
    QTest::keyClick(f->Lienzo(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(vistos.size(), 1);
    const QString falla = testenv::FallaDeTeclado(vistos);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QApplication::setActiveWindow(entorno_->principal.get());
    QTRY_COMPARE(QApplication::focusWidget(), f->Lienzo());
    DialogTester::queueModal([](QDialog& d) {
      fakes::Teclea(static_cast<DesignerDialogos::TdlgMemo&>(d).memTexto, QStringLiteral("Título"));
      d.accept();
    });
    QTest::keyClick(f->Lienzo(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(memo->Atributo(QStringLiteral("Text")), QStringLiteral("Título"));
  }

  // The report tree's current item follows the object chosen on the canvas, also after an
  // edit rebuilt the tree: Tab to the tree and Down choose the element after it, Shift+Down
  // adds the next one to the selection.
  void arbolSigueAlLienzo()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    TNodo* caja = doc->BuscaPorNombre(QStringLiteral("memCaja"));
    for (int i = 0; i < 30 && doc->Seleccion() != std::vector<TNodo*>{caja}; ++i)
      QTest::keyClick(f->Lienzo(), Qt::Key_PageDown);
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{caja});
    QTest::keyClick(f->Lienzo(), Qt::Key_Right);   // an edit: the tree is filled again
    QVERIFY(tabulaHasta([&](QWidget* w) { return w == f->ArbolReporte; }));
    QCOMPARE(f->ArbolReporte->currentItem(), f->ArbolReporte->Elemento(caja));
    QTest::keyClick(f->ArbolReporte, Qt::Key_Down);
    TNodo* fecha = doc->BuscaPorNombre(QStringLiteral("memFecha"));
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{fecha});
    QTest::keyClick(f->ArbolReporte, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(doc->Seleccion().size(), size_t(2));
  }

  // An object the arrows move onto another band goes over to that band, as one dragged there
  // does, keeping its place on the page, and the view follows it; moved back, it comes back
  // to its band.
  void mueveConTeclasAOtraBanda()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    TNodo* letra = doc->BuscaPorNombre(QStringLiteral("memLetra"));
    TNodo* datos = letra->Padre;
    TNodo* resumen = doc->BuscaPorNombre(QStringLiteral("ReportSummary1"));
    // Big enough for the object to leave the view: the view follows it.
    f->Lienzo()->PonZoom(4);
    for (int i = 0; i < 30 && doc->Seleccion() != std::vector<TNodo*>{letra}; ++i)
      QTest::keyClick(f->Lienzo(), Qt::Key_PageDown);
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{letra});
    // Where a node is on the whole canvas, however far it is scrolled.
    QScrollBar* barra = f->Lienzo()->verticalScrollBar();
    const auto enLienzo = [&](const TNodo* n) { return f->Lienzo()->RectEnLienzo(n).translated(0, barra->value()); };
    const int antes = barra->value();
    const QRectF enPagina = enLienzo(letra);
    const double paso = f->Lienzo()->PasoRejilla() * f->Lienzo()->Zoom();
    int pasos = 0;
    while (letra->Padre == datos && pasos < 100) {
      QTest::keyClick(f->Lienzo(), Qt::Key_Down);
      ++pasos;
    }
    QCOMPARE(letra->Padre, resumen);
    QVERIFY(enLienzo(letra).top() < enLienzo(resumen).top() + paso);
    QCOMPARE(enLienzo(letra), enPagina.translated(0, pasos * paso));
    QVERIFY(barra->value() > antes);
    QVERIFY(enVista(f, letra));
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{letra});
    while (letra->Padre == resumen && pasos > 0) {
      QTest::keyClick(f->Lienzo(), Qt::Key_Up);
      --pasos;
    }
    QCOMPARE(letra->Padre, datos);
  }

  // With the objects of several bands chosen (Ctrl+A), the arrows that take the first one over
  // to the next band take along only the objects of its band: the objects of the other bands
  // stay on their own bands, moved as far; one undo puts everything back.
  void mueveVariasBandas()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    struct TLugar {
      TNodo* Objeto;
      TNodo* Banda;
      QRectF Rect;
    };
    std::vector<TLugar> lugares;
    for (TNodo* b : doc->Bandas(f->PaginaActual()))
      for (TNodo* o : doc->Objetos(b))
        lugares.push_back({o, b, o->Rect()});
    QTest::keyClick(f->Lienzo(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(doc->Seleccion().size(), lugares.size());
    TNodo* primero = doc->Seleccion().front();
    TNodo* suBanda = primero->Padre;
    int pasos = 0;
    while (primero->Padre == suBanda && pasos < 100) {
      QTest::keyClick(f->Lienzo(), Qt::Key_Down);
      ++pasos;
    }
    QVERIFY(primero->Padre != suBanda);
    const double paso = f->Lienzo()->PasoRejilla();
    for (const TLugar& l : lugares) {
      if (l.Banda == suBanda) {
        QCOMPARE(l.Objeto->Padre, primero->Padre);
        continue;
      }
      QVERIFY2(l.Objeto->Padre == l.Banda, qPrintable(l.Objeto->Nombre() + QStringLiteral(" left its band")));
      QCOMPARE(l.Objeto->Rect(), l.Rect.translated(0, pasos * paso));
    }
    QTest::keyClick(f->Lienzo(), Qt::Key_Z, Qt::ControlModifier);
    for (const TLugar& l : lugares) {
      QCOMPARE(l.Objeto->Padre, l.Banda);
      QCOMPARE(l.Objeto->Rect(), l.Rect.translated(0, (pasos - 1) * paso));
    }
  }

  // A field of the data tree placed from the keyboard, as a drop places it: Enter on the field
  // puts a text showing it at the left of the band the selection is on (the first band when
  // nothing is selected), below what the band holds, selected and in view; the focus stays in
  // the tree for the next field, and one undo takes the text away.
  void campoConTeclado_data()
  {
    QTest::addColumn<QString>("elegido");
    QTest::newRow("sin selección") << QString();
    QTest::newRow("banda del objeto elegido") << QStringLiteral("memFirma");
  }

  void campoConTeclado()
  {
    QFETCH(QString, elegido);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    f->Lienzo()->PonZoom(4);
    TNodo* banda = doc->Bandas(f->PaginaActual()).front();
    if (!elegido.isEmpty()) {
      doc->Selecciona({doc->BuscaPorNombre(elegido)});
      banda = doc->BuscaPorNombre(elegido)->Padre;
    }
    const auto antes = doc->Objetos(banda);
    QVERIFY(tabulaHasta([&](QWidget* w) { return w == f->ArbolDatos; }));
    for (int i = 0; i < 50 && (!f->ArbolDatos->currentItem() || f->ArbolDatos->currentItem()->parent() == nullptr ||
                               f->ArbolDatos->currentItem()->parent()->parent() == nullptr); ++i)
      QTest::keyClick(f->ArbolDatos, Qt::Key_Down);
    QTreeWidgetItem* campo = f->ArbolDatos->currentItem();
    QVERIFY(campo && campo->parent() && campo->parent()->parent());
    const QString texto = QStringLiteral("[%1.\"%2\"]").arg(campo->parent()->text(0), campo->text(0));
    QTest::keyClick(f->ArbolDatos, Qt::Key_Return);

    const auto despues = doc->Objetos(banda);
    QCOMPARE(despues.size(), antes.size() + 1);
    TNodo* memo = despues.back();
    QCOMPARE(memo->Clase, QStringLiteral("TfrxMemoView"));
    QCOMPARE(memo->Atributo(QStringLiteral("Text")), texto);
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{memo});
    QCOMPARE(memo->Rect().left(), 0.0);
    for (TNodo* o : antes)
      QVERIFY2(memo->Rect().top() >= o->Rect().bottom(), qPrintable(QStringLiteral("over ") + o->Nombre()));
    QVERIFY(memo->Rect().bottom() <= banda->Rect().height());
    QVERIFY(enVista(f, memo));
    QCOMPARE(QApplication::focusWidget(), f->ArbolDatos);
    f->UndoMI->trigger();
    QCOMPARE(doc->Objetos(banda), antes);
  }

  // On a new report, whose page has no bands, Enter with a tool says so and the tool waits for
  // a band, its button pressed, until Escape puts it away.
  void insertaSinBandas()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipal();
    QVERIFY(f);
    QAction* texto = f->tbEstandar->findChild<QAction*>(QStringLiteral("btnTexto"));
    QVERIFY(eligeHerramienta(f, "btnTexto"));
    QTest::keyClick(f->Lienzo(), Qt::Key_Return);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La página no tiene bandas: agregue una con el botón \"Banda\" y "
                                                      "vuelva a presionar Enter. No se agregó ningún objeto."));
    QCOMPARE(f->Lienzo()->Herramienta(), QStringLiteral("TfrxMemoView"));
    QVERIFY(texto->isChecked());
    QVERIFY(f->Documento()->Seleccion().empty());
    QVERIFY(!f->Documento()->Modificado());
    // Escape puts the tool away.
    QTest::keyClick(f->Lienzo(), Qt::Key_Escape);
    QVERIFY(f->Lienzo()->Herramienta().isEmpty());
    QVERIFY(!texto->isChecked());
  }

  // Showing another page lets go of what was chosen on the page left: the keys of the canvas
  // (arrows, Delete) do not reach objects out of sight, and its band does not take what Enter
  // places or Ctrl+V pastes (a new page without bands says so). An object chosen in the report
  // tree brings its page back and stays chosen.
  void otraPaginaSueltaLaSeleccion()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    QTest::keyClick(f->Lienzo(), Qt::Key_PageDown);
    QTest::keyClick(f->Lienzo(), Qt::Key_PageDown);
    QCOMPARE(doc->Seleccion().size(), size_t(1));
    TNodo* n = doc->Seleccion().front();
    const QRectF r = n->Rect();
    const auto antes = doc->Objetos(n->Padre);
    QTest::keyClick(f->Lienzo(), Qt::Key_C, Qt::ControlModifier);
    f->NewPageMI->trigger();
    QVERIFY(f->PaginaActual() != n->Pagina());
    f->Lienzo()->setFocus();
    QVERIFY(doc->Seleccion().empty());
    QTest::keyClick(f->Lienzo(), Qt::Key_Right);
    QTest::keyClick(f->Lienzo(), Qt::Key_Delete);
    QVERIFY(doc->Contiene(n));
    QCOMPARE(n->Rect(), r);

    QVERIFY(eligeHerramienta(f, "btnTexto"));
    QTest::keyClick(f->Lienzo(), Qt::Key_Return);
    QCOMPARE(doc->Objetos(n->Padre), antes);
    QVERIFY(DialogTester::last().text.startsWith(QStringLiteral("La página no tiene bandas")));
    QTest::keyClick(f->Lienzo(), Qt::Key_Escape);
    QTest::keyClick(f->Lienzo(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(doc->Objetos(n->Padre), antes);
    QCOMPARE(DialogTester::last().text, QStringLiteral("La página no tiene bandas: agregue una con el botón \"Banda\" "
                                                      "antes de pegar. No se pegó nada."));

    // Chosen in the report tree, an object of the other page shows its page and is chosen.
    QVERIFY(tabulaHasta([&](QWidget* w) { return w == f->ArbolReporte; }));
    QTest::keyClick(f->ArbolReporte, Qt::Key_Home);
    for (int i = 0; i < 30 && f->ArbolReporte->currentItem() != f->ArbolReporte->Elemento(n); ++i)
      QTest::keyClick(f->ArbolReporte, Qt::Key_Down);
    QCOMPARE(f->PaginaActual(), n->Pagina());
    QCOMPARE(doc->Seleccion(), std::vector<TNodo*>{n});
    QCOMPARE(f->ArbolReporte->selectedItems(), QList<QTreeWidgetItem*>{f->ArbolReporte->Elemento(n)});
  }

  // The editor opens with the focus on its page canvas. Tab goes from there round every box
  // and list of the designer page (the object inspector, both trees, the font, size and
  // frame-width boxes, none of them left out of a toolbar without room at 1366x768) and of
  // the preview page (zoom and page boxes).
  void tabulador()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipal();
    QVERIFY(f);
    QCOMPARE(QApplication::focusWidget(), f->Lienzo());
    QStringList fuera = testenv::FueraDelTabulador(f);
    QVERIFY2(fuera.isEmpty(), qPrintable(fuera.join(u", ")));
    QCOMPARE(QApplication::focusWidget(), f->Lienzo());

    QTest::keyClick(f->Lienzo(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(f->PageControl1->currentWidget(), f->PreviewSheet);
    QVERIFY(QApplication::focusWidget() && f->PreviewSheet->isAncestorOf(QApplication::focusWidget()));
    fuera = testenv::FueraDelTabulador(f);
    QVERIFY2(fuera.isEmpty(), qPrintable(fuera.join(u", ")));
  }

  // Each menu of the editor's own menu bar opens with Alt and its underlined letter, a letter
  // no other menu of the editor has: the key finds the editor's menu bar and nothing else
  // (the main menu bar's menu with the same letter waits). Once another tab is in front the
  // letters are the main menu bar's again.
  void letrasDelMenu()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipal();
    QVERIFY(f);
    QList<QKeySequence> letras;
    for (QMenu* menu : {f->File1, f->Edit1, f->Report1, f->View1, f->Help1}) {
      const QKeySequence letra = QKeySequence::mnemonic(menu->title());
      QVERIFY2(!letra.isEmpty(), qPrintable(menu->title() + QStringLiteral(" has no underlined letter")));
      QVERIFY2(!letras.contains(letra), qPrintable(menu->title() + QStringLiteral(" repeats a letter")));
      letras << letra;
      f->Lienzo()->setFocus();
      QCOMPARE(DestinosDeTecla(f->Lienzo(), letra), QObjectList{f->MainMenu});
    }

    QWidget* gastos = entorno_->abrePestana(QStringLiteral("mnuGastos"));
    QVERIFY(gastos && gastos != f);
    QWidget* foco = QApplication::focusWidget();
    QVERIFY(foco);
    QCOMPARE(DestinosDeTecla(foco, QKeySequence(Qt::ALT | Qt::Key_Y)), QObjectList{});
    QCOMPARE(DestinosDeTecla(foco, QKeySequence(Qt::ALT | Qt::Key_A)), QObjectList{entorno_->principal->MainToolBar});
  }

  // Every dialog of the editor's menus opens with the focus on one of its controls, lets Tab
  // reach each of its boxes and lists and leave them, binds no key twice, closes with Escape,
  // and gives the focus back to the canvas.
  void dialogosTeclado_data()
  {
    QTest::addColumn<QString>("accion");
    for (const char* a : {"NewMI", "PagesettingsMI", "EditMI", "FindMI", "ReplaceMI", "DataMI", "VariablesMI",
                          "StylesMI", "ReportOptionsMI", "OptionsMI"})
      QTest::newRow(a) << QString::fromLatin1(a);
  }

  void dialogosTeclado()
  {
    QFETCH(QString, accion);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipal();
    QVERIFY(f);
    QVERIFY(f->AbreArchivo(reporte(QStringLiteral("Retiro.fr3"))));
    for (TNodo* banda : f->Documento()->Bandas(f->PaginaActual()))
      for (TNodo* n : f->Documento()->Objetos(banda))
        if (n->Clase == QLatin1String("TfrxMemoView") && f->Documento()->Seleccion().empty())
          f->Documento()->Selecciona({n});
    QCOMPARE(f->Documento()->Seleccion().size(), size_t(1));
    f->Lienzo()->setFocus();
    QCOMPARE(QApplication::focusWidget(), f->Lienzo());

    QList<testenv::DialogoVisto> vistos;
    testenv::ObservaDialogos(vistos, 1);
    f->findChild<QAction*>(accion)->trigger();
    QCOMPARE(vistos.size(), 1);
    const QString falla = testenv::FallaDeTeclado(vistos);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QApplication::setActiveWindow(entorno_->principal.get());
    QTRY_COMPARE(QApplication::focusWidget(), f->Lienzo());
  }

  // An object pasted on a band keeps its place there; a band too low for it grows to hold it
  // and pushes the bands below down by as much, as for an object placed with Enter; one undo
  // takes back the paste, the growth and the push.
  void pegaCreceLaBanda_data()
  {
    QTest::addColumn<QString>("copiado");
    QTest::addColumn<QString>("destino");   // an object of the band pasted on
    QTest::newRow("banda de en medio, más baja") << QStringLiteral("memFecha") << QStringLiteral("memImporte");
    QTest::newRow("última banda, más baja") << QStringLiteral("memFecha") << QStringLiteral("memFirma");
    QTest::newRow("banda que alcanza") << QStringLiteral("memImporte") << QStringLiteral("memTitulo");
  }

  void pegaCreceLaBanda()
  {
    QFETCH(QString, copiado);
    QFETCH(QString, destino);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    const auto bandas = doc->Bandas(f->PaginaActual());
    const auto rects = [&] { return rectangulos(bandas); };
    const auto distancias = [&] { return distanciasEntre(bandas); };
    TNodo* original = doc->BuscaPorNombre(copiado);
    TNodo* banda = doc->BuscaPorNombre(destino)->Padre;
    const QRectF lugar = original->Rect();
    const double altoAntes = banda->Rect().height();
    doc->Selecciona({original});
    tecla(f, Qt::Key_C, Qt::ControlModifier);
    doc->Selecciona({doc->BuscaPorNombre(destino)});
    const std::vector<QRectF> antes = rects();
    const std::vector<double> distanciasAntes = distancias();
    const int pasos = doc->Pila()->count();
    tecla(f, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(doc->Seleccion().size(), size_t(1));
    TNodo* pegado = doc->Seleccion().front();
    QVERIFY(pegado != original);
    QCOMPARE(pegado->Padre, banda);
    QCOMPARE(pegado->Rect(), lugar);
    QCOMPARE(banda->Rect().height(), std::max(altoAntes, lugar.bottom()));
    QCOMPARE(distancias(), distanciasAntes);
    QCOMPARE(doc->Pila()->count(), pasos + 1);
    const std::vector<QRectF> despues = rects();
    tecla(f, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!doc->Contiene(pegado));
    QCOMPARE(rects(), antes);
    f->RedoMI->trigger();
    QCOMPARE(rects(), despues);
  }

  // Ctrl+V with no report objects on the clipboard says so and changes nothing.
  void pegaSinObjetos_data()
  {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QByteArray>("contenido");
    QTest::newRow("texto") << QStringLiteral("text/plain") << QByteArray("memTitulo");
    QTest::newRow("vacío") << QString() << QByteArray();
    QTest::newRow("fragmento sin objetos") << QString::fromLatin1(report::design::kMimeObjetos)
                                           << QByteArray("no es un fragmento");
  }

  void pegaSinObjetos()
  {
    QFETCH(QString, tipo);
    QFETCH(QByteArray, contenido);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abreEnPrincipalCon(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    auto* m = new QMimeData;
    if (!tipo.isEmpty())
      m->setData(tipo, contenido);
    QApplication::clipboard()->setMimeData(m);
    const auto objetos = doc->Objetos(doc->Bandas(f->PaginaActual()).front());
    tecla(f, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text,
             QStringLiteral("El portapapeles no tiene objetos del reporte: copie o corte objetos del reporte antes de "
                            "pegar. No se pegó nada."));
    QCOMPARE(doc->Objetos(doc->Bandas(f->PaginaActual()).front()), objetos);
    QCOMPARE(doc->Pila()->count(), 0);
  }

  // The object inspector refuses a name the report cannot have: empty, not an identifier,
  // another element's, or one name for several elements; the old names stay, and a good name
  // is taken.
  void nombreEnInspector_data()
  {
    QTest::addColumn<QStringList>("elegidos");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("mensaje");   // empty: the name is taken
    QTest::newRow("vacío") << QStringList{"memTitulo"} << QString()
                           << QStringLiteral("El nombre no puede quedar vacío. Se conservó el nombre \"memTitulo\".");
    QTest::newRow("con espacio") << QStringList{"memTitulo"} << QStringLiteral("mem Titulo")
                                 << QStringLiteral("\"mem Titulo\" no sirve como nombre: debe empezar con una letra o un "
                                                   "guion bajo y llevar solo letras, números y guiones bajos. Se "
                                                   "conservó el nombre \"memTitulo\".");
    QTest::newRow("empieza con número") << QStringList{"memTitulo"} << QStringLiteral("1memTitulo")
                                        << QStringLiteral("\"1memTitulo\" no sirve como nombre: debe empezar con una "
                                                          "letra o un guion bajo y llevar solo letras, números y "
                                                          "guiones bajos. Se conservó el nombre \"memTitulo\".");
    QTest::newRow("de otro objeto") << QStringList{"memTitulo"} << QStringLiteral("MEMCAJA")
                                    << QStringLiteral("Ya hay otro elemento con el nombre \"memCaja\". Se conservó el "
                                                      "nombre \"memTitulo\".");
    QTest::newRow("de una banda") << QStringList{"memTitulo"} << QStringLiteral("MasterData1")
                                  << QStringLiteral("Ya hay otro elemento con el nombre \"MasterData1\". Se conservó "
                                                    "el nombre \"memTitulo\".");
    QTest::newRow("varios objetos") << QStringList{"memTitulo", "memCaja"} << QStringLiteral("memNuevo")
                                    << QStringLiteral("Un nombre es de un solo elemento: elija solo uno para cambiarle "
                                                      "el nombre. No se cambió ningún nombre.");
    QTest::newRow("nombre nuevo") << QStringList{"memTitulo"} << QStringLiteral("memTitulo_2") << QString();
  }

  void nombreEnInspector()
  {
    QFETCH(QStringList, elegidos);
    QFETCH(QString, nombre);
    QFETCH(QString, mensaje);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    auto* doc = f->Documento();
    std::vector<TNodo*> nodos;
    for (const QString& e : elegidos)
      nodos.push_back(doc->BuscaPorNombre(e));
    doc->Selecciona(nodos);
    QCOMPARE(doc->Seleccion(), nodos);
    const QByteArray antes = doc->Bytes();
    const auto vistos = DialogTester::records().size();   // the file dialog that opened it
    f->Inspector->PonValor(QStringLiteral("Name"), nombre);
    if (mensaje.isEmpty()) {
      QTRY_COMPARE(nodos.front()->Nombre(), nombre);
      QCOMPARE(DialogTester::records().size(), vistos);
      return;
    }
    QTRY_COMPARE(DialogTester::records().size(), vistos + 1);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(doc->Bytes(), antes);
    QCOMPARE(doc->Pila()->count(), 0);
    QCOMPARE(f->Inspector->item(f->Inspector->Fila(QStringLiteral("Name")), 1)->text(), elegidos.front());
  }

  // The data dialog refuses a query name another query has (the engine finds datasets by name)
  // or an empty one; the query keeps its name, and its new SQL is kept.
  void nombreDeConsulta_data()
  {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("de otra consulta") << QStringLiteral("qryRetiro")
                                      << QStringLiteral("Ya hay otra consulta con el nombre \"qryRetiro\": el reporte "
                                                        "no puede tener dos datos con el mismo nombre. La consulta "
                                                        "conserva el nombre \"qryEmpresa\".");
    QTest::newRow("otras mayúsculas") << QStringLiteral("QRYRETIRO")
                                      << QStringLiteral("Ya hay otra consulta con el nombre \"qryRetiro\": el reporte "
                                                        "no puede tener dos datos con el mismo nombre. La consulta "
                                                        "conserva el nombre \"qryEmpresa\".");
    QTest::newRow("vacío") << QString()
                           << QStringLiteral("La consulta necesita un nombre. La consulta conserva el nombre "
                                             "\"qryEmpresa\".");
  }

  void nombreDeConsulta()
  {
    QFETCH(QString, nombre);
    QFETCH(QString, mensaje);
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre(QStringLiteral("Retiro.fr3"));
    QVERIFY(f);
    QString mostrado;
    DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<DesignerDialogos::TdlgDatos&>(d);
      dlg.lstConsultas->setCurrentRow(0);
      QCOMPARE(dlg.edtNombre->text(), QStringLiteral("qryEmpresa"));
      dlg.edtNombre->setText(nombre);
      dlg.memSQL->setPlainText(QStringLiteral("SELECT nombre, rfc FROM empresa"));
      // Choosing the other query keeps the changes of this one.
      dlg.lstConsultas->setCurrentRow(1);
      QCOMPARE(dlg.lstConsultas->item(0)->text(), QStringLiteral("qryEmpresa"));
      mostrado = DialogTester::last().text;
      d.findChild<QPushButton*>(QStringLiteral("btnCerrar"))->click();
    });
    f->DataMI->trigger();
    QCOMPARE(mostrado, mensaje);
    const auto consultas = f->Documento()->Consultas();
    QCOMPARE(consultas.size(), size_t(2));
    QCOMPARE(consultas[0].Nombre, QStringLiteral("qryEmpresa"));
    QCOMPARE(consultas[0].SQL, QStringLiteral("SELECT nombre, rfc FROM empresa"));
    QCOMPARE(consultas[1].Nombre, QStringLiteral("qryRetiro"));
  }

  // The help and about entries speak of this program's report editor.
  void ayuda()
  {
    ui::DialogTestScope dialogos;
    TfrmDesigner* f = abre();
    f->HelpContentsMI->trigger();
    QVERIFY(DialogTester::last().text.startsWith(QStringLiteral("Editor de reportes de Tolvar")));
    f->AboutFastReportMI->trigger();
    QVERIFY(DialogTester::last().text.startsWith(QStringLiteral("Editor de reportes de Tolvar")));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Acerca del editor de reportes"));
  }
};

TOLVAR_TEST_MAIN(tst_Designer)
#include "tst_Designer.moc"
