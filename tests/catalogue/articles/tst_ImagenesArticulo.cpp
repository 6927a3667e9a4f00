// Article pictures over the picture database: adding a picture through the file dialog
// stores a 300 × 300 JPEG and shows it, a second one replaces it under the same key, articles
// without one show the placeholder or nothing, deleting, the search preview, the switch that
// turns pictures off, and no picture for an article that is not saved yet.
#include "support/TestEnv.h"

#include "catalogue/articles/ImagenesArticulo.h"
#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

using ImagenesArticulo::TImage;
using ImagenesArticulo::TPaginaImagenes;
using ui::DialogTester;

namespace {

// A picture file of one colour.
QString creaImagen(const QString& carpeta, const QString& nombre, int ancho, int alto, QColor color) {
  QImage imagen(ancho, alto, QImage::Format_RGB32);
  imagen.fill(color);
  const QString archivo = carpeta + QLatin1Char('/') + nombre;
  if (!imagen.save(archivo)) qWarning("cannot write %s", qPrintable(archivo));
  return archivo;
}

// A grey JPEG of ancho × alto pixels built byte by byte, so that a picture larger than memory
// would hold costs the test almost nothing: every 8 × 8 block is the same (one-code Huffman
// tables, all data bits zero).
QString creaJpegGris(const QString& archivo, int ancho, int alto) {
  QByteArray j;
  auto marca = [&j](quint8 m, const QByteArray& datos) {
    j.append(char(0xFF)).append(char(m));
    const int largo = int(datos.size()) + 2;
    j.append(char(largo >> 8)).append(char(largo & 0xFF)).append(datos);
  };
  j.append(char(0xFF)).append(char(0xD8));
  marca(0xDB, QByteArray(1, 0) + QByteArray(64, 1));   // quantization: all ones
  QByteArray sof;
  sof.append(char(8)).append(char(alto >> 8)).append(char(alto & 0xFF)).append(char(ancho >> 8)).append(char(ancho & 0xFF));
  sof.append(char(1)).append(char(1)).append(char(0x11)).append(char(0));
  marca(0xC0, sof);
  // DC and AC tables of one code each, "0" of length 1: DC difference 0, end of block.
  for (char clase : {char(0x00), char(0x10)}) {
    QByteArray dht(1, clase);
    dht.append(char(1)).append(QByteArray(15, 0)).append(char(0));
    marca(0xC4, dht);
  }
  marca(0xDA, QByteArray::fromHex("010100003F00"));
  const qint64 bloques = qint64((ancho + 7) / 8) * ((alto + 7) / 8);
  j.append(QByteArray((bloques * 2 + 7) / 8, 0));
  j.append(char(0xFF)).append(char(0xD9));
  QFile f(archivo);
  if (!f.open(QIODevice::WriteOnly) || f.write(j) != j.size()) qWarning("cannot write %s", qPrintable(archivo));
  return archivo;
}

// JPEG is lossy: a colour is right when every channel is close.
bool pareceColor(const QImage& imagen, QColor color) {
  const QColor centro = imagen.pixelColor(imagen.width() / 2, imagen.height() / 2);
  return qAbs(centro.red() - color.red()) < 8 && qAbs(centro.green() - color.green()) < 8 &&
         qAbs(centro.blue() - color.blue()) < 8;
}

// The file dialog answered by choosing the file.
void eligeArchivo(const QString& archivo) {
  DialogTester::queueModal([archivo](QDialog& d) {
    auto* dlg = qobject_cast<QFileDialog*>(&d);
    QVERIFY(dlg);
    QCOMPARE(dlg->nameFilters().first(), QStringLiteral("Todos (*.png *.jpg *.jpeg)"));
    dlg->selectFile(archivo);
    QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection);
  });
}

} // namespace

class TestImagenesArticulo : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> imagenes_;
  QTemporaryDir tmp_;
  int articulo_ = 0;
  int otro_ = 0;
  int actual_ = 0;   // what the article window holds
  std::unique_ptr<TPaginaImagenes> pagina_;

  int filas(int articulo) {
    return testenv::scalar(*imagenes_, QStringLiteral("SELECT COUNT(*) FROM ImagenesPromociones WHERE articulo = %1").arg(articulo)).toInt();
  }
  QImage guardada(int articulo) {
    db::TZQuery q(imagenes_.get());
    q.SQL.setText(QStringLiteral("SELECT imagen FROM ImagenesPromociones WHERE articulo = :a"));
    q.ParamByName(QStringLiteral("a")).setAsInteger(articulo);
    q.Open();
    return q.Eof() ? QImage() : QImage::fromData(q.Fields(0).AsBytes(), "JPEG");
  }
  void creaPagina() {
    pagina_ = std::make_unique<TPaginaImagenes>([this] { return actual_; });
    pagina_->resize(500, 400);
    pagina_->show();
    QVERIFY(QTest::qWaitForWindowExposed(pagina_.get()));
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    {
      auto conn = folder_->connect();
      articulo_ = testenv::scalar(*conn, QStringLiteral("SELECT MIN(clave) FROM articulos")).toInt();
      otro_ = testenv::scalar(*conn, QStringLiteral("SELECT MAX(clave) FROM articulos")).toInt();
    }
    QVERIFY(dm::ConectaBaseDatos());
    dmImagesPromo::dmImages = new dmImagesPromo::TdmImages;
    QVERIFY(dmImagesPromo::dmImages->ConectaInter(QStringLiteral("localhost"), folder_->file(QStringLiteral("base/imgpromos.fdb")),
                                                  QString(), QStringLiteral("SYSDBA"), QString()));
    imagenes_ = folder_->connect(QStringLiteral("base/imgpromos.fdb"));
    rezConsts::bImagenesProductos = true;
    actual_ = articulo_;
    DialogTester::clear();
  }
  void cleanup() {
    pagina_.reset();
    QCOMPARE(DialogTester::pendingModals(), 0);
    rezConsts::bImagenesProductos = false;
    imagenes_.reset();
    delete dmImagesPromo::dmImages;
    delete dm::dmDatos;
    DialogTester::clear();
    folder_.reset();
  }

  void agregaYReemplaza() {
    creaPagina();
    pagina_->MuestraImagenArticulo();
    QVERIFY(pagina_->Image->Empty());
    QCOMPARE(pagina_->Image->ClaveImagen, 0);

    // 1200 × 400 becomes 300 × 300, stretched.
    eligeArchivo(creaImagen(tmp_.path(), QStringLiteral("ancha.png"), 1200, 400, Qt::red));
    QTest::mouseClick(pagina_->btnAgregarImagen, Qt::LeftButton);
    QVERIFY2(DialogTester::records().size() == 1, qPrintable(DialogTester::last().text));   // the file dialog only
    QCOMPARE(filas(articulo_), 1);
    const QImage primera = guardada(articulo_);
    QCOMPARE(primera.size(), QSize(300, 300));
    QVERIFY(pareceColor(primera, Qt::red));
    QCOMPARE(pagina_->Image->Picture().size(), QSize(300, 300));
    QVERIFY(pareceColor(pagina_->Image->Picture(), Qt::red));
    QVERIFY(!pagina_->Image->ImageNoDisponible);
    const int clave = pagina_->Image->ClaveImagen;
    QVERIFY(clave > 0);

    // A second picture replaces the blob of the same row.
    eligeArchivo(creaImagen(tmp_.path(), QStringLiteral("azul.jpg"), 100, 100, Qt::blue));
    QTest::mouseClick(pagina_->btnAgregarImagen, Qt::LeftButton);
    QCOMPARE(filas(articulo_), 1);
    QVERIFY(pareceColor(guardada(articulo_), Qt::blue));
    QCOMPARE(pagina_->Image->ClaveImagen, clave);
    QVERIFY(pareceColor(pagina_->Image->Picture(), Qt::blue));
    QCOMPARE(filas(otro_), 0);
  }

  void tamanoConfigurado() {
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteInteger(QStringLiteral("Articulos"), QStringLiteral("AnchoImagen"), 120);
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteInteger(QStringLiteral("Articulos"), QStringLiteral("AltoImagen"), 80);
    creaPagina();
    QVERIFY(pagina_->AgregaImagen(creaImagen(tmp_.path(), QStringLiteral("p.png"), 40, 40, Qt::green)));
    QCOMPARE(guardada(articulo_).size(), QSize(120, 80));
  }

  void sinImagen_data() {
    QTest::addColumn<bool>("conPlaceholder");
    QTest::newRow("placeholder file present") << true;
    QTest::newRow("no placeholder file") << false;
  }
  void sinImagen() {
    // The article shown after one with a picture has none: the placeholder, or nothing,
    // never the picture of the article before.
    QFETCH(bool, conPlaceholder);
    if (conPlaceholder) {
      QVERIFY(QDir().mkpath(folder_->file(QStringLiteral("Imagenes"))));
      creaImagen(folder_->file(QStringLiteral("Imagenes")), QStringLiteral("NoImagen.jpg"), 50, 50, Qt::yellow);
    }
    creaPagina();
    QVERIFY(pagina_->AgregaImagen(creaImagen(tmp_.path(), QStringLiteral("r.png"), 50, 50, Qt::red)));
    QVERIFY(pareceColor(pagina_->Image->Picture(), Qt::red));

    actual_ = otro_;
    pagina_->MuestraImagenArticulo();
    QVERIFY(pagina_->Image->ImageNoDisponible);
    QCOMPARE(pagina_->Image->ClaveImagen, 0);
    if (conPlaceholder) QVERIFY(pareceColor(pagina_->Image->Picture(), Qt::yellow));
    else QVERIFY(pagina_->Image->Empty());
    QVERIFY(pagina_->Image->pixmap().isNull() != conPlaceholder);

    pagina_->Limpia();
    QVERIFY(pagina_->Image->Empty());
    QVERIFY(pagina_->Image->pixmap().isNull());
    // Back to the article with its picture.
    actual_ = articulo_;
    pagina_->MuestraImagenArticulo();
    QVERIFY(!pagina_->Image->ImageNoDisponible);
    QVERIFY(pareceColor(pagina_->Image->Picture(), Qt::red));
  }

  void elimina() {
    creaPagina();
    QVERIFY(pagina_->AgregaImagen(creaImagen(tmp_.path(), QStringLiteral("r.png"), 50, 50, Qt::red)));
    QCOMPARE(filas(articulo_), 1);
    QTest::mouseClick(pagina_->btnEliminarImagen, Qt::LeftButton);
    QCOMPARE(filas(articulo_), 0);
    QVERIFY(pagina_->Image->Empty());
    QCOMPARE(pagina_->Image->ClaveImagen, 0);
    // Nothing left to delete: nothing happens, nothing is said.
    QTest::mouseClick(pagina_->btnEliminarImagen, Qt::LeftButton);
    QVERIFY(DialogTester::records().isEmpty());
  }

  void eliminaSoloLaMostrada() {
    // The page deletes the row it shows; a picture stored meanwhile by someone else under
    // another key stays.
    creaPagina();
    actual_ = otro_;
    pagina_->MuestraImagenArticulo();
    QCOMPARE(pagina_->Image->ClaveImagen, 0);
    imagenes_->ExecuteDirect(QStringLiteral("INSERT INTO ImagenesPromociones (articulo) VALUES (%1)").arg(otro_));
    QTest::mouseClick(pagina_->btnEliminarImagen, Qt::LeftButton);
    QCOMPARE(filas(otro_), 1);
    // An empty row shows as no picture.
    pagina_->MuestraImagenArticulo();
    QVERIFY(pagina_->Image->ClaveImagen > 0);
    QVERIFY(pagina_->Image->Empty());
  }

  void vistaPrevia() {
    // The search preview and the page are separate controls over the same table.
    creaPagina();
    QVERIFY(pagina_->AgregaImagen(creaImagen(tmp_.path(), QStringLiteral("r.png"), 50, 50, Qt::red)));
    ImagenesArticulo::TGrupoImagen grupo;
    QCOMPARE(grupo.title(), QStringLiteral("Imagen"));
    ImagenesArticulo::MuestraImagenArticulo(articulo_, grupo.ImagePreview);
    QVERIFY(pareceColor(grupo.ImagePreview->Picture(), Qt::red));
    ImagenesArticulo::MuestraImagenArticulo(otro_, grupo.ImagePreview);
    QVERIFY(grupo.ImagePreview->Empty());
    QVERIFY(pareceColor(pagina_->Image->Picture(), Qt::red));
  }

  void articuloSinGuardar_data() {
    QTest::addColumn<int>("clave");
    QTest::newRow("new article, key 0") << 0;
    QTest::newRow("key the database does not have") << 987654;
  }
  void articuloSinGuardar() {
    QFETCH(int, clave);
    actual_ = clave;
    creaPagina();
    QTest::mouseClick(pagina_->btnAgregarImagen, Qt::LeftButton);
    QCOMPARE(DialogTester::records().size(), 1);   // the message; no file dialog
    QCOMPARE(DialogTester::last().kind, ui::DialogKind::MessageBox);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Guarde el artículo antes de agregarle una imagen."));
    QVERIFY(!pagina_->AgregaImagen(creaImagen(tmp_.path(), QStringLiteral("r.png"), 50, 50, Qt::red)));
    QCOMPARE(testenv::scalar(*imagenes_, QStringLiteral("SELECT COUNT(*) FROM ImagenesPromociones")).toInt(), 0);
  }

  void deshabilitadas_data() {
    QTest::addColumn<bool>("agregar");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("add") << true << "Esta función se encuentra deshabilitada, habilitela en Configuración->General->Artículos.";
    QTest::newRow("delete") << false << "Esta función se encuentra deshabilitada, habilitela en Configuración->General->Imagenes.";
  }
  void deshabilitadas() {
    QFETCH(bool, agregar);
    QFETCH(QString, mensaje);
    creaPagina();
    QVERIFY(pagina_->AgregaImagen(creaImagen(tmp_.path(), QStringLiteral("r.png"), 50, 50, Qt::red)));
    rezConsts::bImagenesProductos = false;
    QTest::mouseClick(agregar ? pagina_->btnAgregarImagen : pagina_->btnEliminarImagen, Qt::LeftButton);
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Función no habilitada."));
    QCOMPARE(filas(articulo_), 1);
    QVERIFY(pareceColor(guardada(articulo_), Qt::red));
    // Showing does nothing while off.
    actual_ = otro_;
    pagina_->MuestraImagenArticulo();
    QVERIFY(pareceColor(pagina_->Image->Picture(), Qt::red));
  }

  // A photo far larger than the stored picture (here 24000 × 18000 pixels) is read at about the
  // size it is stored at, not whole: it is stored, 300 × 300.
  void fotoEnorme() {
    creaPagina();
    // The same file of a common size is a picture any reader takes.
    QCOMPARE(QImage(creaJpegGris(tmp_.filePath(QStringLiteral("comun.jpg")), 800, 600)).size(), QSize(800, 600));
    const QString archivo = creaJpegGris(tmp_.filePath(QStringLiteral("enorme.jpg")), 24000, 18000);
    QVERIFY(QFileInfo(archivo).size() < 20 * 1024 * 1024);
    eligeArchivo(archivo);
    QTest::mouseClick(pagina_->btnAgregarImagen, Qt::LeftButton);
    QVERIFY2(DialogTester::records().size() == 1, qPrintable(DialogTester::last().text));   // the file dialog only
    QCOMPARE(filas(articulo_), 1);
    QCOMPARE(guardada(articulo_).size(), QSize(300, 300));
    QCOMPARE(pagina_->Image->Picture().size(), QSize(300, 300));
  }

  void archivoQueNoEsImagen() {
    creaPagina();
    const QString archivo = tmp_.filePath(QStringLiteral("texto.png"));
    QFile f(archivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("esto no es una imagen");
    f.close();
    eligeArchivo(archivo);
    QTest::mouseClick(pagina_->btnAgregarImagen, Qt::LeftButton);
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QVERIFY(DialogTester::last().text.contains(archivo));
    QCOMPARE(filas(articulo_), 0);
  }
};

TOLVAR_TEST_MAIN(TestImagenesArticulo)
#include "tst_ImagenesArticulo.moc"
