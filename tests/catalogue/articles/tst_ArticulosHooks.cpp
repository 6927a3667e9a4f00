// The article window's pictures, labels and shared-catalogue hooks, driven through the window:
// the picture page and the search preview over the picture database, the price labels of the
// selected rows and after a save, the label list from the tools menu, and the look-up and
// notification of the shared barcode catalogue on the loopback.
#include "support/TestEnv.h"

#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/ArticulosNube.h"
#include "catalogue/articles/ImagenesArticulo.h"
#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "fakes/CatalogoNubeFake.h"
#include "fakes/PdfTools.h"
#include "fakes/RecordingPrinterSink.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>

using Articulos::TfrmArticulos;
using money::Currency;
using ui::DialogTester;

namespace {

// The product that init() registers in the fake catalogue. The tests compare what lands in the
// window's two description boxes with these texts, so neither may be longer than its box accepts.
const QString kCodigoNube = QStringLiteral("7509876543210");
const QString kCortaNube = QStringLiteral("JABON ROSA");
const QString kLargaNube = QStringLiteral("JABON DE TOCADOR ROSA 150 G");

// Works through key events and not setText(), so the field's handlers for typed input run as they
// do for a user. Selecting everything first makes the new text replace the old. An empty text
// would send no key at all and leave the old content standing, hence the Delete key on the
// selection.
void escribe(QLineEdit* e, const QString& texto) {
  e->setFocus();
  e->selectAll();
  if (texto.isEmpty())
    QTest::keyClick(e, Qt::Key_Delete);
  else
    QTest::keyClicks(e, texto);
}

// Collects the texts, not a count, so a comparison with an empty list prints the unexpected
// message when it fails. It looks at every dialog recorded since the last DialogTester::clear(),
// so a test that provokes a message on purpose clears the records before its next check.
QStringList errores() {
  QStringList r;
  for (const ui::DialogRecord& d : DialogTester::records())
    if (d.caption == QLatin1String("Error") || d.dlgType == ui::mtError)
      r << d.text;
  return r;
}

// The picture is 400 by 200, not square, so a stored size of 300 by 300 proves that it was
// converted on the way in. The file format follows from the extension in nombre. A failed write
// only warns and the path is returned all the same; the test then fails where the picture is used.
QString creaImagen(const QString& carpeta, const QString& nombre, QColor color) {
  QImage imagen(400, 200, QImage::Format_RGB32);
  imagen.fill(color);
  const QString archivo = carpeta + QLatin1Char('/') + nombre;
  if (!imagen.save(archivo))
    qWarning("cannot write %s", qPrintable(archivo));
  return archivo;
}

// JPEG is lossy: a colour is right when every channel is close.
bool pareceColor(const QImage& imagen, QColor color) {
  // A missing picture matches no colour, not even black.
  if (imagen.isNull())
    return false;
  // One pixel at the centre is enough for a picture of a single colour, and it stays clear of any
  // border at the edges. For Qt::red (255, 0, 0) a decoded 254, 0, 0 differs by 1, 0, 0 and
  // passes, while Qt::blue differs by 255 in two channels.
  const QColor centro = imagen.pixelColor(imagen.width() / 2, imagen.height() / 2);
  return qAbs(centro.red() - color.red()) < 8 && qAbs(centro.green() - color.green()) < 8 &&
         qAbs(centro.blue() - color.blue()) < 8;
}

// Must be called before the click that opens the file dialog, because that click does not return
// until the dialog is closed. The path is captured by value, since the handler runs after this
// function has ended.
void eligeArchivo(const QString& archivo) {
  DialogTester::queueModal([archivo](QDialog& d) {
    auto* dlg = qobject_cast<QFileDialog*>(&d);
    QVERIFY(dlg);
    dlg->selectFile(archivo);
    // QFileDialog declares accept() as protected, so it is called by name through the meta-object.
    // The direct connection runs it at once, inside the handler.
    QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection);
  });
}

// The preview of a list printout answered by printing, its print dialog accepted.
void imprimeDesdeVista() {
  // Two dialogs are answered, one inside the other. The acceptance is queued from within the
  // preview's handler, so it is the print dialog opened by PrintReport() that takes it and not the
  // preview. The reject() at the end closes the preview; without it the menu action that opened it
  // would not return.
  DialogTester::queueModal([](QDialog& d) {
    auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
    QVERIFY(vista);
    DialogTester::queueModalResult(int(QDialog::Accepted));
    QVERIFY(vista->PrintReport());
    d.reject();
  });
}

// Writes an amount the way the price labels print it, so that it can be searched for in the text
// of the PDF: 12.5 gives $12.50.
QString dinero(Currency c) {
  return ui::FormatCurr(QStringLiteral("$#,##0.00"), c);
}

}  // namespace

// Each test gets its own program folder, databases and fake catalogue from init() and loses them
// in cleanup(). Tests act through the window's widgets and then check the result through conn_ and
// imagenes_, the test's own connections, so they see what was really written and not what the
// window believes. The flags in rezConsts are shared by the whole process and have to be put back
// after each test.
class TestArticulosHooks : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;
  std::unique_ptr<db::TZConnection> imagenes_;
  std::unique_ptr<fakes::CatalogoNubeFake> nube_;
  const fakes::NombresNube nombres_ = fakes::CatalogoNubeFake::nombres();
  // Lives as long as the test object, not one test, so picture files stay between tests; a file
  // made again under the same name replaces the earlier one.
  QTemporaryDir tmp_;

  QString valor(const QString& sql) { return testenv::scalar(*conn_, sql); }
  // Gives 0 when no 'P' row holds the code, as an empty answer converts to 0. The tests read that
  // as "not saved" and any positive key as "saved".
  int claveDe(const QString& codigo) {
    return valor(QStringLiteral("SELECT articulo FROM codigos WHERE tipo = 'P' AND codigo = '%1'").arg(codigo)).toInt();
  }
  QString codigoDe(int clave) {
    return valor(QStringLiteral("SELECT codigo FROM codigos WHERE tipo = 'P' AND articulo = %1").arg(clave)).trimmed();
  }
  // Takes the price of the article's own unit, as an article can have prices for others. An answer
  // that cannot be parsed becomes a raw -1, which keeps a failed reading apart from a price of
  // zero.
  Currency precioDe(int clave) {
    return Currency::parse(valor(QStringLiteral("SELECT p.precio FROM articulos a JOIN precios p ON "
                                                "(p.articulo = a.clave AND p.unidad = a.unidade) WHERE a.clave = %1")
                                     .arg(clave)))
        .value_or(Currency::fromRaw(-1));
  }
  int filasImagen(int articulo) {
    return testenv::scalar(*imagenes_,
                           QStringLiteral("SELECT COUNT(*) FROM ImagenesPromociones WHERE articulo = %1").arg(articulo))
        .toInt();
  }
  // Reads the stored bytes from the database and not the picture on screen. Without a row, or with
  // bytes that do not decode as JPEG, the result is a null image, which pareceColor() rejects.
  QImage imagenGuardada(int articulo) {
    db::TZQuery q(imagenes_.get());
    q.SQL.setText(QStringLiteral("SELECT imagen FROM ImagenesPromociones WHERE articulo = :a"));
    q.ParamByName(QStringLiteral("a")).setAsInteger(articulo);
    q.Open();
    return q.Eof() ? QImage() : QImage::fromData(q.Fields(0).AsBytes(), "JPEG");
  }
  // Sorted by key, so the order of adding does not matter to the comparison. Repeated keys are
  // kept in the result, so an article listed twice shows up as a surplus element.
  QList<int> listaEtiquetado() {
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("SELECT clave FROM etiquetado ORDER BY clave"));
    q.Open();
    QList<int> r;
    for (; !q.Eof(); q.Next())
      r << q.Fields(0).AsInteger();
    return r;
  }
  // The names in the order the fake recorded them, so one comparison checks which requests were
  // made, how many and in what sequence.
  QStringList peticionesNube() {
    QStringList r;
    for (const auto& p : nube_->peticiones())
      r << p.nombre();
    return r;
  }
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

  // Labels go straight to the ticket printer.
  void imprimeSinVista() {
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    ini().WriteInteger(QStringLiteral("Ventas"), QStringLiteral("PreviewEtiquetaPrecio"), 1);
  }

  std::unique_ptr<TfrmArticulos> abre() {
    auto frm = std::make_unique<TfrmArticulos>(nullptr);
    frm->show();
    frm->activateWindow();
    // The tests type keys and check the focus, so the window is given time to become active. A
    // timeout is not counted as a failure: the result is dropped and the test goes on.
    [[maybe_unused]] const bool activa = QTest::qWaitForWindowActive(frm.get());
    return frm;
  }

  // An empty code switches the code filter off, and the description filter is off in either case,
  // so neither narrows the search. The first row found is made current, which is what the picture
  // preview and btnSeleccionar act on. When nothing is found no row is set.
  void busca(TfrmArticulos& frm, const QString& codigo) {
    frm.chkCodigoBusq->setChecked(!codigo.isEmpty());
    frm.txtCodigoBusq->setText(codigo);
    frm.chkDescripBusq->setChecked(false);
    frm.btnBuscar->click();
    if (frm.Articulos().Count() > 0)
      frm.lstArticulos->setCurrentIndex(frm.lstArticulos->model()->index(0, 2));
  }

  // Opens the first row the search finds, without checking that it is the wanted article; callers
  // that depend on it compare Clave() afterwards.
  void abreArticulo(TfrmArticulos& frm, const QString& codigo) {
    busca(frm, codigo);
    frm.btnSeleccionar->click();
  }

  // With multiple selection on, exactly these rows of the search grid are selected.
  void seleccionaFilas(TfrmArticulos& frm, const QList<int>& filas) {
    // Multiple selection has to be on before the rows are added, or the grid could not hold more
    // than one. The selection is cleared first because busca() leaves the first row current. Each
    // select() then adds a whole row without dropping the earlier ones, in the order of filas: {2,
    // 0} selects row 2 and then row 0.
    frm.mnuSeleccionMultiple->setChecked(true);
    QItemSelectionModel* sel = frm.lstArticulos->selectionModel();
    sel->clearSelection();
    for (int fila : filas)
      sel->select(frm.lstArticulos->model()->index(fila, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  // Expects the window to be inserting already and does not save; the caller clicks btnGuardar.
  // The short description is the long one cut to 50 characters. The price page is brought to the
  // front before typing, because a field on a hidden page cannot take the keyboard focus.
  void llenaNuevo(TfrmArticulos& frm, const QString& codigo, const QString& larga, const QString& publico) {
    escribe(frm.txtCodigo, codigo);
    escribe(frm.txtDescripCorta, larga.left(50));
    escribe(frm.txtDescripLarga, larga);
    frm.pgeOpciones->setCurrentWidget(frm.tabPrecios);
    escribe(frm.txtPrecioPublico, publico);
  }

  // A code typed into the code field of a new article and confirmed with Enter.
  void tecleaCodigo(TfrmArticulos& frm, const QString& codigo, bool enter = true) {
    escribe(frm.txtCodigo, codigo);
    if (enter)
      QTest::keyClick(frm.txtCodigo, Qt::Key_Return);
  }

private Q_SLOTS:
  // The fake catalogue is started here but not yet made the program's service: a test that wants
  // the cloud calls ConfiguraServicio() itself. The dialog records are cleared last, so that
  // nothing shown while connecting counts against the test.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    QVERIFY(dm::ConectaBaseDatos());
    dmImagesPromo::dmImages = new dmImagesPromo::TdmImages;
    QVERIFY(dmImagesPromo::dmImages->ConectaInter(QStringLiteral("localhost"),
                                                  folder_->file(QStringLiteral("base/imgpromos.fdb")), QString(),
                                                  QStringLiteral("SYSDBA"), QString()));
    imagenes_ = folder_->connect(QStringLiteral("base/imgpromos.fdb"));
    nube_ = std::make_unique<fakes::CatalogoNubeFake>();
    nube_->agregaProducto(kCodigoNube, kCortaNube, kLargaNube);
    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    rezConsts::sPrinterTicketName = QStringLiteral("ZEBRA ETIQUETAS");
    DialogTester::clear();
  }
  void cleanup() {
    // Comes first because a notification may still be on its way to the fake, which is destroyed
    // further down.
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
    ArticulosNube::QuitaServicio();
    // The flags are reset before the checks on pending dialogs, since a failed QCOMPARE leaves the
    // function at once and would otherwise hand the flags on to the next test.
    rezConsts::bTolvarSync = false;
    rezConsts::bImprimirEtiqueta = false;
    rezConsts::bImagenesProductos = false;
    rezConsts::bShowPanelImageArticulos = false;
    // An answer still queued means that a dialog the test expected never opened. Left in place, it
    // would answer some dialog of the next test.
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(DialogTester::pendingAnswers(), 0);
    // Taken down from the users to what they use: the connections and data modules go before the
    // folder that holds their database files. The global pointers are set to null so that none is
    // left pointing at a deleted module.
    nube_.reset();
    imagenes_.reset();
    delete dmImagesPromo::dmImages;
    dmImagesPromo::dmImages = nullptr;
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    conn_.reset();
    folder_.reset();
  }

  // --- Pictures ----------------------------------------------------------------------------

  // The page acts on the article the window shows, and on none while a new one is typed:
  // the key of the article shown before must not receive the new article's picture.
  void paginaDeImagenes() {
    rezConsts::bImagenesProductos = true;
    // The two lowest active articles that have a 'P' code, b being above a, so they are sure to
    // differ and both can be found by code.
    const int a = valor("SELECT MIN(a.clave) FROM articulos a JOIN codigos o ON (o.articulo = a.clave AND o.tipo = 'P') "
                        "WHERE a.estatus = 'A'")
                      .toInt();
    const int b = valor(QStringLiteral("SELECT MIN(a.clave) FROM articulos a JOIN codigos o ON "
                                       "(o.articulo = a.clave AND o.tipo = 'P') WHERE a.estatus = 'A' AND a.clave > %1")
                            .arg(a))
                      .toInt();
    auto frm = abre();
    QVERIFY(frm->tabImagenes->isEnabled());
    abreArticulo(*frm, codigoDe(a));
    QCOMPARE(frm->Clave(), a);
    frm->pgeOpciones->setCurrentWidget(frm->tabImagenes);
    QVERIFY(frm->pagImagenes->Image->Empty());
    eligeArchivo(creaImagen(tmp_.path(), QStringLiteral("roja.png"), Qt::red));
    QTest::mouseClick(frm->pagImagenes->btnAgregarImagen, Qt::LeftButton);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(filasImagen(a), 1);
    // The 400 by 200 file was stored as 300 by 300, so the page converts the picture and does not
    // store the file as it is.
    QCOMPARE(imagenGuardada(a).size(), QSize(300, 300));
    QVERIFY(pareceColor(frm->pagImagenes->Image->Picture(), Qt::red));

    // Another article shows its own (none), and the first one its picture again.
    abreArticulo(*frm, codigoDe(b));
    QCOMPARE(frm->Clave(), b);
    QVERIFY(frm->pagImagenes->Image->Empty());
    abreArticulo(*frm, codigoDe(a));
    QVERIFY(pareceColor(frm->pagImagenes->Image->Picture(), Qt::red));

    // A new article: the page is empty and refuses a picture until the article is saved.
    frm->btnInsertar->click();
    QVERIFY(frm->pagImagenes->Image->Empty());
    DialogTester::clear();
    QVERIFY(!frm->pagImagenes->AgregaImagen(creaImagen(tmp_.path(), QStringLiteral("azul.png"), Qt::blue)));
    QCOMPARE(DialogTester::last().text, QStringLiteral("Guarde el artículo antes de agregarle una imagen."));
    QVERIFY(pareceColor(imagenGuardada(a), Qt::red));
    // Counts the rows of the whole table and not those of one article, so the refused picture
    // would be noticed under whatever key it had been stored.
    QCOMPARE(testenv::scalar(*imagenes_, QStringLiteral("SELECT COUNT(*) FROM ImagenesPromociones")).toInt(), 1);

    llenaNuevo(*frm, QStringLiteral("7509990000103"), QStringLiteral("ARTICULO CON FOTO"), QStringLiteral("9"));
    DialogTester::clear();
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    const int nuevo = claveDe(QStringLiteral("7509990000103"));
    QVERIFY(nuevo > 0);
    // Saved and cleared, the window shows no article: the page takes no picture for the one
    // saved, nor for the one shown before it, until one is shown again.
    QVERIFY(!frm->pagImagenes->AgregaImagen(creaImagen(tmp_.path(), QStringLiteral("verde.png"), Qt::green)));
    QCOMPARE(DialogTester::last().text, QStringLiteral("Guarde el artículo antes de agregarle una imagen."));
    QCOMPARE(filasImagen(nuevo), 0);
    QVERIFY(pareceColor(imagenGuardada(a), Qt::red));
    abreArticulo(*frm, QStringLiteral("7509990000103"));
    QCOMPARE(frm->Clave(), nuevo);
    // The same call that was refused twice above is accepted now that the window shows the saved
    // article. The picture of article a is checked once more, as it must not be replaced by the
    // new one.
    QVERIFY(frm->pagImagenes->AgregaImagen(creaImagen(tmp_.path(), QStringLiteral("azul.png"), Qt::blue)));
    QVERIFY(pareceColor(imagenGuardada(nuevo), Qt::blue));
    QVERIFY(pareceColor(imagenGuardada(a), Qt::red));
  }

  void vistaPreviaDeLaBusqueda() {
    rezConsts::bImagenesProductos = true;
    const int a = 1;
    const int b = valor("SELECT MIN(a.clave) FROM articulos a JOIN codigos o ON (o.articulo = a.clave AND o.tipo = 'P') "
                        "WHERE a.estatus = 'A' AND a.clave > 1")
                      .toInt();
    // Stored directly, before the window exists, so this test depends on the preview alone and not
    // on the picture page.
    ImagenesArticulo::GuardaImagen(
        a, ImagenesArticulo::ImagenJpeg(creaImagen(tmp_.path(), QStringLiteral("verde.png"), Qt::green), 300, 300));
    rezConsts::bShowPanelImageArticulos = true;

    auto frm = abre();
    // The setting read at start-up checks the item and shows the group.
    QVERIFY(frm->mnuMostrarImagen->isEnabled());
    QVERIFY(frm->mnuMostrarImagen->isChecked());
    QVERIFY(!frm->grpImagenPreview->isHidden());
    busca(*frm, codigoDe(a));
    QVERIFY(pareceColor(frm->grpImagenPreview->ImagePreview->Picture(), Qt::green));
    busca(*frm, codigoDe(b));
    QVERIFY(frm->grpImagenPreview->ImagePreview->Empty());

    // The search is made while the group is hidden. Showing it again must load the picture of the
    // row that is current by then, not bring back the empty one left by article b.
    frm->mnuMostrarImagen->trigger();
    QVERIFY(frm->grpImagenPreview->isHidden());
    busca(*frm, codigoDe(a));
    frm->mnuMostrarImagen->trigger();
    QVERIFY(!frm->grpImagenPreview->isHidden());
    QVERIFY(pareceColor(frm->grpImagenPreview->ImagePreview->Picture(), Qt::green));
    // The setting is read back after the window has closed. The default is false, so a key that
    // was never written fails the check as well.
    frm->close();
    QVERIFY(ini().ReadBool(QStringLiteral("Articulos"), QStringLiteral("ShowPanelImageArticulos"), false));
  }

  // --- Labels ------------------------------------------------------------------------------

  void etiquetasDeLaSeleccion() {
    fakes::PrinterSinkScope impresora;
    imprimeSinVista();
    auto frm = abre();
    busca(*frm, QString());
    QVERIFY(frm->Articulos().Count() >= 3);
    QVERIFY(frm->btnImprimirEtiqueta->isEnabled());
    // Selected bottom-up, printed in the grid's order.
    seleccionaFilas(*frm, {2, 0});
    frm->btnImprimirEtiqueta->click();
    QCOMPARE(errores(), QStringList());
    // Each selected row gives a print job of its own, unlike the label list, which is printed as
    // one. Row 1 lies between the two selected rows and must not appear.
    const auto trabajos = impresora.sink().jobs();
    QCOMPARE(trabajos.size(), 2);
    const QString primero = fakes::PdfText(trabajos[0].pdf).simplified();
    const QString segundo = fakes::PdfText(trabajos[1].pdf).simplified();
    QCOMPARE(trabajos[0].printer, QStringLiteral("ZEBRA ETIQUETAS"));
    QVERIFY2(primero.contains(frm->Articulos().Item(0)->Codigo.trimmed()), qPrintable(primero));
    QVERIFY2(segundo.contains(frm->Articulos().Item(2)->Codigo.trimmed()), qPrintable(segundo));
    QVERIFY(!primero.contains(frm->Articulos().Item(1)->Codigo.trimmed()));

    // Nothing selected, nothing printed.
    impresora.sink().clear();
    frm->lstArticulos->selectionModel()->clearSelection();
    frm->btnImprimirEtiqueta->click();
    QVERIFY(impresora.sink().jobs().isEmpty());
  }

  void etiquetaAlGuardar_data() {
    QTest::addColumn<bool>("pregunta");   // [Config] ImprimirEtiqueta
    QTest::addColumn<int>("boton");       // 0 none shown, 1 Aceptar, 2 Cancelar
    QTest::addColumn<int>("trabajos");
    QTest::newRow("setting off asks nothing") << false << 0 << 0;
    QTest::newRow("Cancelar prints nothing") << true << 2 << 0;
    QTest::newRow("Aceptar prints the new article's label") << true << 1 << 1;
  }
  void etiquetaAlGuardar() {
    QFETCH(bool, pregunta);
    QFETCH(int, boton);
    QFETCH(int, trabajos);
    fakes::PrinterSinkScope impresora;
    imprimeSinVista();
    rezConsts::bImprimirEtiqueta = pregunta;
    auto frm = abre();
    // An article shown first: the label must be the saved one's, not this one's.
    abreArticulo(*frm, codigoDe(1));
    frm->btnInsertar->click();
    llenaNuevo(*frm, QStringLiteral("7509990000110"), QStringLiteral("GALLETA DE ETIQUETA"), QStringLiteral("12.5"));
    DialogTester::clear();
    QString texto;
    // The handler captures by reference, which holds because it runs inside the click on
    // btnGuardar, while these variables are still alive. With boton 0 nothing is queued, and the
    // count of records below shows that nothing was asked.
    if (boton)
      DialogTester::queueModal([&](QDialog& d) {
        texto = d.findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
        // Asked once the article is saved.
        QVERIFY(claveDe(QStringLiteral("7509990000110")) > 0);
        QTest::mouseClick(
            d.findChild<QPushButton*>(boton == 1 ? QStringLiteral("btnAceptar") : QStringLiteral("btnCancelar")),
            Qt::LeftButton);
      });
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    QVERIFY(claveDe(QStringLiteral("7509990000110")) > 0);
    QCOMPARE(DialogTester::records().size(), boton ? 1 : 0);
    if (boton)
      QCOMPARE(texto, QStringLiteral("Desea imprimir la etiqueta de precio"));
    const auto jobs = impresora.sink().jobs();
    QCOMPARE(jobs.size(), trabajos);
    if (trabajos) {
      const QString pdf = fakes::PdfText(jobs[0].pdf).simplified();
      QVERIFY2(pdf.contains(QStringLiteral("7509990000110")), qPrintable(pdf));
      // The price was typed as 12.5; the label shows it with the sign and two decimals.
      QVERIFY2(pdf.contains(QStringLiteral("$12.50")), qPrintable(pdf));
    }
    // The window has left the insert state whether the label was accepted, declined or not
    // offered.
    QVERIFY(frm->SystemStates().isEmpty());
  }

  void listaDeEtiquetado_data() {
    QTest::addColumn<bool>("precios");   // "Imprime Etiquetas" (prices) or "Imprime Códigos"
    QTest::newRow("price labels") << true;
    QTest::newRow("code labels") << false;
  }
  void listaDeEtiquetado() {
    QFETCH(bool, precios);
    fakes::PrinterSinkScope impresora;
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    auto frm = abre();
    busca(*frm, QString());
    QVERIFY(frm->Articulos().Count() >= 3);
    const int a = frm->Articulos().Item(0)->Clave;
    const int b = frm->Articulos().Item(1)->Clave;
    seleccionaFilas(*frm, {0, 1});
    QVERIFY(frm->mnuAgregarArticulosEtiquetado->isEnabled());
    frm->mnuAgregarArticulosEtiquetado->trigger();
    frm->mnuAgregarArticulosEtiquetado->trigger();   // listed once only
    QList<int> esperado{a, b};
    // The search grid need not be in key order, while listaEtiquetado() is.
    std::sort(esperado.begin(), esperado.end());
    QCOMPARE(listaEtiquetado(), esperado);

    imprimeDesdeVista();
    (precios ? frm->mnuImprimeEtiquetas : frm->mnuImprimeCodigos)->trigger();
    QCOMPARE(errores(), QStringList());
    const auto trabajos = impresora.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    const QString texto = fakes::PdfText(trabajos[0].pdf).simplified();
    for (int clave : {a, b})
      QVERIFY2(texto.contains(codigoDe(clave)), qPrintable(texto));
    // Only the price labels show the price.
    QCOMPARE(texto.contains(dinero(precioDe(a))), precios);
    // Printing does not empty the list; only the menu item used next does, after a confirmation.
    QCOMPARE(listaEtiquetado(), esperado);

    DialogTester::queueAnswer(ui::IDYES);
    frm->mnuLimpiarListaEtiquetado->trigger();
    QCOMPARE(DialogTester::last().text, QStringLiteral("Desea eliminar la lista de artículos de etiquetado?"));
    QVERIFY(listaEtiquetado().isEmpty());
  }

  // --- Shared barcode catalogue ------------------------------------------------------------

  void descripcionesDeLaNube_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("enter");       // false: the code fills the field (20 characters)
    QTest::addColumn<QString>("larga");    // as saved; empty: as the cloud gave it
    QTest::addColumn<QString>("envio");    // request after the save; empty: none
    QTest::newRow("Enter, accepted unchanged") << kCodigoNube << true << QString() << QString();
    QTest::newRow("Enter, long text changed") << kCodigoNube << true << "JABON DE TOCADOR ROSA 180 G"
                                              << nombres_.Sugerencia;
    QTest::newRow("full length, no Enter") << "75098765432100000001" << false << QString() << QString();
  }
  // Follows a new article from the look-up to the notification. The code brings both descriptions,
  // the user may change the long one, and what is sent after saving depends on that change:
  // unchanged cloud texts send nothing, while 150 G changed to 180 G sends a suggestion with the
  // old and the new text.
  void descripcionesDeLaNube() {
    QFETCH(QString, codigo);
    QFETCH(bool, enter);
    QFETCH(QString, larga);
    QFETCH(QString, envio);
    nube_->agregaProducto(QStringLiteral("75098765432100000001"), kCortaNube, kLargaNube);
    ArticulosNube::ConfiguraServicio(nube_->servicio());
    rezConsts::bTolvarSync = true;
    auto frm = abre();
    frm->btnInsertar->click();
    tecleaCodigo(*frm, codigo, enter);
    QCOMPARE(frm->txtDescripCorta->text(), kCortaNube);
    QCOMPARE(frm->txtDescripLarga->text(), kLargaNube);
    QCOMPARE(frm->focusWidget(), frm->txtDescripCorta);
    // One look-up, though its move of the focus leaves the code field.
    QCOMPARE(peticionesNube(), (QStringList{nombres_.Token, nombres_.Get}));
    QVERIFY(DialogTester::records().isEmpty());

    if (!larga.isEmpty())
      escribe(frm->txtDescripLarga, larga);
    frm->pgeOpciones->setCurrentWidget(frm->tabPrecios);
    escribe(frm->txtPrecioPublico, QStringLiteral("25"));
    // Forgets the requests of the look-up, so that what is recorded from here on comes from the
    // save.
    nube_->limpia();
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    QVERIFY(claveDe(codigo) > 0);
    // Without this wait an empty list of requests could just mean that the notification had not
    // arrived yet.
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
    if (envio.isEmpty()) {
      QVERIFY(nube_->peticiones().isEmpty());
      return;
    }
    QCOMPARE(peticionesNube(), (QStringList{nombres_.Token, envio}));
    const QJsonObject p = nube_->peticiones().last().param();
    QCOMPARE(p.value(QLatin1String("codigo")).toString(), codigo);
    QCOMPARE(p.value(QLatin1String("descLargaAnterior")).toString(), kLargaNube);
    QCOMPARE(p.value(QLatin1String("descLargaSugerida")).toString(), larga);
  }

  // Leaving the code field again looks the code up again: a description the user typed
  // over the proposal stays as typed, while boxes still holding the last proposal take the
  // proposal for the new code.
  void propuestaNoPisaLoTecleado_data() {
    QTest::addColumn<bool>("local");         // the code is in ARTICULOS_REZ
    QTest::addColumn<QString>("corta");      // typed over the proposal; empty: left as proposed
    QTest::addColumn<QString>("otroCodigo"); // typed into the code field before leaving it; empty: none
    QTest::addColumn<QStringList>("quedan"); // the two descriptions afterwards
    QTest::newRow("cloud, typed short text kept")
        << false << "JABON ROSA GRANDE" << QString() << QStringList{"JABON ROSA GRANDE", kLargaNube};
    QTest::newRow("local table, typed short text kept")
        << true << "ATUN LIGERO" << QString() << QStringList{"ATUN LIGERO", "ATUN EN AGUA 140 G"};
    QTest::newRow("cloud, typed text kept for another code")
        << false << "JABON ROSA GRANDE" << "7501111111111" << QStringList{"JABON ROSA GRANDE", "CAFE SOLUBLE 200 G"};
    QTest::newRow("cloud, untouched boxes take another code's texts")
        << false << QString() << "7501111111111" << QStringList{"CAFE", "CAFE SOLUBLE 200 G"};
  }
  // The two boxes are judged separately. With JABON ROSA GRANDE typed as the short text and the
  // code changed to 7501111111111, the short box keeps the typed words, while the long box, still
  // holding the last proposal, changes from the soap's text to CAFE SOLUBLE 200 G.
  void propuestaNoPisaLoTecleado() {
    QFETCH(bool, local);
    QFETCH(QString, corta);
    QFETCH(QString, otroCodigo);
    QFETCH(QStringList, quedan);
    const QString codigo = local ? QStringLiteral("7504445556667") : kCodigoNube;
    if (local) {
      const QString llave = rezFunc::ObtieneLlaveUsuarios();
      db::TZQuery q(conn_.get());
      q.SQL.setText(QStringLiteral("INSERT INTO ARTICULOS_REZ (codigo, desc_corta, desc_larga) VALUES (:c, :dc, :dl)"));
      q.ParamByName(QStringLiteral("c")).setAsString(codigo);
      // The texts are stored encrypted with the key from ObtieneLlaveUsuarios(), and the window is
      // expected to show them in plain form, so a row inserted as plain text would not do.
      q.ParamByName(QStringLiteral("dc")).setAsString(rezFunc::CifraTexto(QStringLiteral("ATUN"), llave));
      q.ParamByName(QStringLiteral("dl")).setAsString(rezFunc::CifraTexto(QStringLiteral("ATUN EN AGUA 140 G"), llave));
      q.ExecSQL();
    }
    nube_->agregaProducto(QStringLiteral("7501111111111"), QStringLiteral("CAFE"), QStringLiteral("CAFE SOLUBLE 200 G"));
    ArticulosNube::ConfiguraServicio(nube_->servicio());
    rezConsts::bTolvarSync = true;
    auto frm = abre();
    frm->btnInsertar->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabCodigos);
    tecleaCodigo(*frm, codigo);
    // Makes sure that a proposal did arrive; otherwise there would be nothing for the typed text
    // to be kept against.
    QVERIFY(!frm->txtDescripCorta->text().isEmpty());
    if (!corta.isEmpty())
      escribe(frm->txtDescripCorta, corta);
    // The look-up under test runs on leaving the code field, so the focus must return there first,
    // with or without a new code, before it moves on to the long description.
    if (otroCodigo.isEmpty())
      frm->txtCodigo->setFocus();
    else
      escribe(frm->txtCodigo, otroCodigo);
    frm->txtDescripLarga->setFocus();
    QCOMPARE((QStringList{frm->txtDescripCorta->text(), frm->txtDescripLarga->text()}), quedan);
    QCOMPARE(errores(), QStringList());
  }

  // Leaving the code field with a code of the local table fills both descriptions and goes
  // on to the price, without asking the cloud.
  void descripcionesDeLaTablaLocal() {
    const QString codigo = QStringLiteral("7504445556667");
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO ARTICULOS_REZ (codigo, desc_corta, desc_larga) VALUES (:c, :dc, :dl)"));
    q.ParamByName(QStringLiteral("c")).setAsString(codigo);
    q.ParamByName(QStringLiteral("dc")).setAsString(rezFunc::CifraTexto(QStringLiteral("ATUN"), rezFunc::ObtieneLlaveUsuarios()));
    q.ParamByName(QStringLiteral("dl"))
        .setAsString(rezFunc::CifraTexto(QStringLiteral("ATUN EN AGUA 140 G"), rezFunc::ObtieneLlaveUsuarios()));
    q.ExecSQL();
    ArticulosNube::ConfiguraServicio(nube_->servicio());
    rezConsts::bTolvarSync = true;
    auto frm = abre();
    frm->btnInsertar->click();
    frm->pgeOpciones->setCurrentWidget(frm->tabCodigos);
    escribe(frm->txtCodigo, codigo);
    // The focus is sent to the long description, yet it must end up on the price: the look-up made
    // on leaving the field moves it on and changes the page from tabCodigos to tabPrecios.
    frm->txtDescripLarga->setFocus();
    QCOMPARE(frm->txtDescripCorta->text(), QStringLiteral("ATUN"));
    QCOMPARE(frm->txtDescripLarga->text(), QStringLiteral("ATUN EN AGUA 140 G"));
    QCOMPARE(frm->pgeOpciones->currentWidget(), frm->tabPrecios);
    QCOMPARE(frm->focusWidget(), frm->txtPrecioPublico);
    QVERIFY(nube_->peticiones().isEmpty());
  }

  // No service configured: the code is looked up nowhere and nothing is said or sent.
  void sinServicioNadaSeEnvia() {
    ArticulosNube::QuitaServicio();
    // The look-up is switched on, so it is only the absence of a service that keeps the window
    // quiet.
    rezConsts::bTolvarSync = true;
    auto frm = abre();
    frm->btnInsertar->click();
    tecleaCodigo(*frm, kCodigoNube);
    QVERIFY(frm->txtDescripCorta->text().isEmpty());
    QVERIFY(frm->txtDescripLarga->text().isEmpty());
    QCOMPARE(frm->focusWidget(), frm->txtDescripCorta);
    llenaNuevo(*frm, kCodigoNube, QStringLiteral("JABON A MANO"), QStringLiteral("8"));
    frm->btnGuardar->click();
    QVERIFY(claveDe(kCodigoNube) > 0);
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
    // Checks all dialogs and not only errors: a mere notice would fail here too.
    QVERIFY(DialogTester::records().isEmpty());
    QVERIFY(nube_->peticiones().isEmpty());
  }

  void falloDeLaNubeSeMuestra() {
    // Listening on port 0 makes the system pick a free port. Closing the server again leaves an
    // address where nothing answers, so the connection fails at once and without depending on an
    // outside network.
    QTcpServer cerrado;
    QVERIFY(cerrado.listen(QHostAddress::LocalHost, 0));
    const QString url = QStringLiteral("https://127.0.0.1:%1/api/").arg(cerrado.serverPort());
    cerrado.close();
    ArticulosNube::ConfiguraServicio(fakes::CatalogoNubeFake::servicioEn(url));
    rezConsts::bTolvarSync = true;
    auto frm = abre();
    frm->btnInsertar->click();
    tecleaCodigo(*frm, kCodigoNube);
    QCOMPARE(errores().size(), 1);
    QVERIFY2(errores().first().contains(url), qPrintable(errores().first()));
    // A failed look-up does not end the entry: the window is still inserting, the code stays, and
    // the focus goes on to the short description so the texts can be typed by hand.
    QVERIFY(frm->SystemStates().contains(Articulos::tmInsert));
    QCOMPARE(frm->txtCodigo->text(), kCodigoNube);
    QCOMPARE(frm->focusWidget(), frm->txtDescripCorta);
  }

  // The catalogue hears only of articles that were saved.
  void guardadoFallidoNoNotifica() {
    // The trigger fails only for a stock of 666, so the same article can be refused first and
    // accepted later by changing one field. The failure comes from the stock table, which shows
    // that an error in one part of the save undoes the rest: afterwards the code is not in codigos
    // either.
    conn_->ExecuteDirect("CREATE EXCEPTION E_PRUEBA 'falla de prueba'");
    conn_->ExecuteDirect(
        "CREATE TRIGGER T_PRUEBA FOR almacen_existencia BEFORE INSERT AS BEGIN "
        "IF (NEW.existencia = 666) THEN EXCEPTION E_PRUEBA; END");
    QVERIFY(dm::ConectaBaseDatos());
    // bTolvarSync is not turned on here, so leaving the code field adds no look-up and the
    // requests recorded are those of the save.
    ArticulosNube::ConfiguraServicio(nube_->servicio());
    auto frm = abre();
    frm->btnInsertar->click();
    llenaNuevo(*frm, QStringLiteral("7501112223334"), QStringLiteral("GALLETA MARIA 200 G"), QStringLiteral("15"));
    frm->pgeOpciones->setCurrentWidget(frm->tabInventario);
    frm->chkCantidad->click();
    escribe(frm->txtExistencia, QStringLiteral("666"));
    frm->btnGuardar->click();
    QCOMPARE(errores().size(), 1);
    QCOMPARE(claveDe(QStringLiteral("7501112223334")), 0);
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
    QVERIFY(nube_->peticiones().isEmpty());

    // The same save, once it can be written, is told.
    DialogTester::clear();
    // Only the stock is typed again; the other fields must have survived the failed save.
    escribe(frm->txtExistencia, QStringLiteral("3"));
    frm->btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    QVERIFY(claveDe(QStringLiteral("7501112223334")) > 0);
    QVERIFY(ArticulosNube::EsperaNotificaciones(10000));
    // The fake has no product with this code, so the article goes out as nombres_.Pendiente with
    // its long description, and not as the suggestion sent for a text that differs from the
    // catalogue's.
    QCOMPARE(peticionesNube(), (QStringList{nombres_.Token, nombres_.Pendiente}));
    const QJsonObject p = nube_->peticiones().last().param();
    QCOMPARE(p.value(QLatin1String("codigo")).toString(), QStringLiteral("7501112223334"));
    QCOMPARE(p.value(QLatin1String("descLarga")).toString(), QStringLiteral("GALLETA MARIA 200 G"));
  }
};

TOLVAR_TEST_MAIN(TestArticulosHooks)
#include "tst_ArticulosHooks.moc"
