/*
 * Converts picture files to JPEGs of one configured size, stores them by article in the picture
 * database and shows them scaled in a label control. Adding passes the checks of PuedeAgregar,
 * then GuardaArchivo converts, stores and reads the row back for display. Showing a picture
 * records its row key in the control, and deleting relies on that key. LeeImagen and GuardaImagen
 * do not test whether pictures are enabled, so their callers must do it first. The main database
 * is asked only whether the article exists.
 */
#include "catalogue/articles/ImagenesArticulo.h"

#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace ImagenesArticulo {

namespace {

const QString kCaptionDeshabilitada = QStringLiteral("Función no habilitada.");

// Dereferences dmImages without a test, so it may be called only once ImagenesHabilitadas has
// answered true.
db::TZConnection& BaseImagenes() { return dmImagesPromo::dmImages->sqlBase; }

// Empty or unreadable bytes give a null image.
QImage DeBytes(const QByteArray& bytes) {
  QImage imagen;
  if (!bytes.isEmpty()) imagen.loadFromData(bytes);
  return imagen;
}

// What a control shows for an article without picture.
void MuestraNoDisponible(TImage* Control) {
  const QString archivo = ArchivoNoImagen();
  QImage imagen;
  if (QFile::exists(archivo)) imagen.load(archivo);
  // Without the placeholder the control is emptied: it must not go on showing the picture
  // of the article shown before.
  Control->SetPicture(imagen);
  // Set apart from Empty(): with the placeholder loaded the control is not empty, yet it shows no
  // picture of the article.
  Control->ImageNoDisponible = true;
}

} // namespace

// --- Control -------------------------------------------------------------------------------

TImage::TImage(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setMinimumSize(60, 60);
  // A QLabel's size hint follows its pixmap. Ignoring the hint lets the layout alone set the size,
  // so a large picture cannot push the window wider.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void TImage::SetPicture(const QImage& imagen) {
  // The picture is kept at full size, so each resize scales from it and not from an already
  // shrunken pixmap. ClaveImagen and ImageNoDisponible are left to the caller.
  FPicture = imagen;
  Ajusta();
}

void TImage::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Ajusta();
}

void TImage::Ajusta() {
  if (FPicture.isNull()) {
    clear();
    return;
  }
  // Proportional and centred; a picture smaller than the control keeps its size.
  const QSize espacio = size().boundedTo(FPicture.size());
  setPixmap(QPixmap::fromImage(FPicture.scaled(espacio, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

TGrupoImagen::TGrupoImagen(QWidget* parent) : QGroupBox(QStringLiteral("Imagen"), parent) {
  setObjectName(QStringLiteral("grpImagenPreview"));
  ImagePreview = new TImage(this);
  ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
  auto* l = new QVBoxLayout(this);
  l->addWidget(ImagePreview);
}

// --- Pictures ------------------------------------------------------------------------------

bool ImagenesHabilitadas() {
  // The pointer is tested before Connected() is called on it; the order matters.
  return rezConsts::bImagenesProductos && dmImagesPromo::dmImages && dmImagesPromo::dmImages->sqlBase.Connected();
}

QString ArchivoNoImagen() { return os::programPath(QStringLiteral("Imagenes/NoImagen.jpg")); }

std::optional<TImagenGuardada> LeeImagen(int Articulo) {
  db::TZQuery q(&BaseImagenes());
  q.SQL.Add(QStringLiteral("SELECT clave, Articulo, Imagen FROM ImagenesPromociones"));
  q.SQL.Add(QStringLiteral("WHERE Articulo = :articulo"));
  q.ParamByName(QStringLiteral("articulo")).setAsInteger(Articulo);
  q.Open();
  // Only a missing row gives nullopt. A row with an empty picture is returned with its key and no
  // bytes.
  if (q.Eof()) return std::nullopt;
  return TImagenGuardada{q.FieldByName(QStringLiteral("clave")).AsInteger(), q.FieldByName(QStringLiteral("Imagen")).AsBytes()};
}

void MuestraImagenArticulo(int Articulo, TImage* Control) {
  if (!Control || !ImagenesHabilitadas()) return;
  const std::optional<TImagenGuardada> guardada = LeeImagen(Articulo);
  const QImage imagen = guardada ? DeBytes(guardada->Imagen) : QImage();
  // The key is recorded even when the bytes cannot be decoded, so such a row can still be deleted
  // while the placeholder is showing.
  Control->ClaveImagen = guardada ? guardada->Clave : 0;
  if (imagen.isNull()) {
    MuestraNoDisponible(Control);
    return;
  }
  Control->SetPicture(imagen);
  Control->ImageNoDisponible = false;
}

QByteArray ImagenJpeg(const QString& archivo, int ancho, int alto) {
  // The configured sizes are raised to at least 1, because a QImage with a side of 0 is null and
  // cannot be painted on: 0 × -5 becomes 1 × 1.
  const QSize tamano(std::max(1, ancho), std::max(1, alto));
  QImageReader lector(archivo);
  // Read at the stored size, stretched: a photo of many megapixels is then decoded at about
  // that size (JPEG) instead of whole, which could be more than the reader may take.
  lector.setScaledSize(tamano);
  const QImage leida = lector.read();
  if (leida.isNull())
    throw EImagen(QStringLiteral("No se pudo leer la imagen \"%1\": %2").arg(archivo, lector.errorString()));
  QImage lienzo(tamano, QImage::Format_RGB32);
  lienzo.fill(Qt::white);   // a transparent picture lands on white, as JPEG has no transparency
  {
    // The inner block ends the painter before the canvas is encoded.
    QPainter p(&lienzo);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn over the whole canvas, so a 4000 × 2000 photo stored at 300 × 300 comes out squeezed
    // to half its relative width.
    p.drawImage(lienzo.rect(), leida);
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // The format is named because a buffer has no file extension to take it from.
  QImageWriter escritor(&buffer, "jpeg");
  escritor.setQuality(100);
  if (!escritor.write(lienzo))
    throw EImagen(QStringLiteral("No se pudo convertir la imagen \"%1\": %2").arg(archivo, escritor.errorString()));
  return jpeg;
}

int GuardaImagen(int Articulo, const QByteArray& jpeg) {
  // One statement: the article's row gets the picture, or is created with it.
  db::TZQuery q(&BaseImagenes());
  // MATCHING (Articulo) makes a second picture overwrite the first. The column clave is not
  // supplied, so the key of a new row comes from the database.
  q.SQL.Add(QStringLiteral("UPDATE OR INSERT INTO ImagenesPromociones (Articulo, Imagen)"));
  q.SQL.Add(QStringLiteral("VALUES (:articulo, :imagen) MATCHING (Articulo)"));
  q.ParamByName(QStringLiteral("articulo")).setAsInteger(Articulo);
  q.ParamByName(QStringLiteral("imagen")).setAsBlob(jpeg);
  q.ExecSQL();
  // Read back to learn the key, which the statement above does not return; 0 means no row was
  // found.
  const std::optional<TImagenGuardada> guardada = LeeImagen(Articulo);
  return guardada ? guardada->Clave : 0;
}

// --- Page ----------------------------------------------------------------------------------

TPaginaImagenes::TPaginaImagenes(std::function<int()> ClaveArticulo, QWidget* parent)
    : QWidget(parent), FClaveArticulo(std::move(ClaveArticulo)) {
  setObjectName(QStringLiteral("pagImagenes"));
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // Read once, when the page is built; a later change in the configuration does not reach this
  // page. A missing entry gives 300.
  AltoImagen = ini.ReadInteger(QStringLiteral("Articulos"), QStringLiteral("AltoImagen"), 300);
  AnchoImagen = ini.ReadInteger(QStringLiteral("Articulos"), QStringLiteral("AnchoImagen"), 300);

  grpImagen = new QGroupBox(QStringLiteral("Imagen"), this);
  grpImagen->setObjectName(QStringLiteral("grpImagen"));
  Image = new TImage(grpImagen);
  Image->setObjectName(QStringLiteral("Image"));
  auto* g = new QVBoxLayout(grpImagen);
  g->addWidget(Image);
  btnAgregarImagen = new QPushButton(QStringLiteral("Agregar"), this);
  btnAgregarImagen->setObjectName(QStringLiteral("btnAgregarImagen"));
  // In a dialog, push buttons are auto-default and Enter could press them; this turns that off.
  btnAgregarImagen->setAutoDefault(false);
  btnEliminarImagen = new QPushButton(QStringLiteral("Eliminar"), this);
  btnEliminarImagen->setObjectName(QStringLiteral("btnEliminarImagen"));
  btnEliminarImagen->setAutoDefault(false);
  auto* botones = new QVBoxLayout;
  botones->addWidget(btnAgregarImagen);
  botones->addWidget(btnEliminarImagen);
  botones->addStretch();
  auto* l = new QHBoxLayout(this);
  l->addWidget(grpImagen, 1);
  l->addLayout(botones);

  // The slots capture protege by copy, as they outlive this constructor. Only the clicks go
  // through it: an exception in AgregaImagen reaches its caller.
  auto protege = [](const std::function<void()>& accion) { rezFunc::ProtegeAccion(accion, QStringLiteral("Error")); };
  connect(btnAgregarImagen, &QPushButton::clicked, this, [this, protege] { protege([this] { btnAgregarImagenClick(); }); });
  connect(btnEliminarImagen, &QPushButton::clicked, this, [this, protege] { protege([this] { btnEliminarImagenClick(); }); });
}

// The namespace is spelled out because this method hides the free function of the same name.
void TPaginaImagenes::MuestraImagenArticulo() { ImagenesArticulo::MuestraImagenArticulo(FClaveArticulo(), Image); }

void TPaginaImagenes::Limpia() {
  Image->SetPicture(QImage());
  // With the key at 0, Eliminar has nothing to act on until a picture is shown again.
  Image->ClaveImagen = 0;
  Image->ImageNoDisponible = false;
}

bool TPaginaImagenes::ArticuloGuardado(int articulo) {
  bool existe = false;
  // A key of 0 or less, as for a new article, skips the query and goes straight to the message.
  if (articulo > 0) {
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.setText(QStringLiteral("SELECT clave FROM articulos WHERE clave = :clave"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(articulo);
    q.Open();
    existe = !q.Eof();
  }
  if (!existe)
    ui::MessageBox(QStringLiteral("Guarde el artículo antes de agregarle una imagen."), QStringLiteral("Imágenes"),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
  return existe;
}

bool TPaginaImagenes::PuedeAgregar(int articulo) {
  // Tested first, so that a user with pictures turned off is not told to save the article to no
  // purpose.
  if (!ImagenesHabilitadas()) {
    ui::MessageBox(QStringLiteral("Esta función se encuentra deshabilitada, habilitela en Configuración->General->Artículos."),
                   kCaptionDeshabilitada, ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  return ArticuloGuardado(articulo);
}

void TPaginaImagenes::btnAgregarImagenClick() {
  // Asked once and passed on, so the picture is stored for the very article that was checked
  // before the file dialog opened.
  const int articulo = FClaveArticulo();
  if (!PuedeAgregar(articulo)) return;
  QFileDialog dlg(this, QStringLiteral("Abrir imagen"));
  dlg.setObjectName(QStringLiteral("OpenPictureDialog"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setNameFilters({QStringLiteral("Todos (*.png *.jpg *.jpeg)"), QStringLiteral("Portable Network Graphics (*.png)"),
                      QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("JPEG Image File (*.jpeg)")});
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  GuardaArchivo(articulo, dlg.selectedFiles().first());
}

bool TPaginaImagenes::AgregaImagen(const QString& archivo) {
  const int articulo = FClaveArticulo();
  if (!PuedeAgregar(articulo)) return false;
  // Conversion failures leave as exceptions, so true is reached only after the picture has been
  // stored.
  GuardaArchivo(articulo, archivo);
  return true;
}

void TPaginaImagenes::GuardaArchivo(int articulo, const QString& archivo) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TPaginaImagenes.GuardaArchivo"));
  // A file that is not a picture stops here, before anything is written.
  const QByteArray jpeg = ImagenJpeg(archivo, AnchoImagen, AltoImagen);
  GuardaImagen(articulo, jpeg);
  // Shown from the stored row and not from the bytes in memory, which also puts the row's key in
  // the control for a later Eliminar.
  ImagenesArticulo::MuestraImagenArticulo(articulo, Image);
}

void TPaginaImagenes::btnEliminarImagenClick() {
  if (!ImagenesHabilitadas()) {
    ui::MessageBox(QStringLiteral("Esta función se encuentra deshabilitada, habilitela en Configuración->General->Imagenes."),
                   kCaptionDeshabilitada, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // 0 means no stored row is on display, so there is nothing to delete.
  if (Image->ClaveImagen == 0) return;
  db::TZQuery q(&BaseImagenes());
  q.SQL.Add(QStringLiteral("DELETE FROM ImagenesPromociones"));
  q.SQL.Add(QStringLiteral("WHERE Articulo = :articulo"));
  // Both conditions must hold: a key left from another article's picture matches no row, so that
  // picture is not deleted.
  q.SQL.Add(QStringLiteral("and clave = :clave"));
  q.ParamByName(QStringLiteral("articulo")).setAsInteger(FClaveArticulo());
  q.ParamByName(QStringLiteral("clave")).setAsInteger(Image->ClaveImagen);
  q.ExecSQL();
  // MuestraNoDisponible does not touch the key. Cleared here, it makes a second click stop at the
  // test for 0.
  Image->ClaveImagen = 0;
  MuestraNoDisponible(Image);
}

} // namespace ImagenesArticulo
