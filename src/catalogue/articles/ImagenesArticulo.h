#pragma once
// Article pictures: one JPEG per article in table ImagenesPromociones of the picture
// database (dmImagesPromo::dmImages, base/imgpromos.fdb). The article window shows the
// picture of the loaded article on its page "Imágenes", where it is added, replaced and
// deleted at once (not with "Guardar"), and the picture of the focused search row in the
// preview group of its search tab.
//
// Pictures work only while rezConsts::bImagenesProductos is on and the picture database is
// connected. A picture belongs to a saved article: it cannot be stored for an article the
// database does not have yet.
#include <QByteArray>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <stdexcept>

class QPushButton;

namespace ImagenesArticulo {

// A picture control: the picture centred and scaled down to fit, its proportions kept.
// It also remembers what MuestraImagenArticulo put in it.
class TImage : public QLabel {
  Q_OBJECT
public:
  explicit TImage(QWidget* parent = nullptr);
  // A null image leaves the control empty.
  void SetPicture(const QImage& imagen);
  const QImage& Picture() const { return FPicture; }
  bool Empty() const { return FPicture.isNull(); }

  // Key of the picture row shown; 0 when the article shown has none.
  int ClaveImagen = 0;
  // The control shows no picture of an article (the placeholder, or nothing).
  bool ImageNoDisponible = false;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void Ajusta();
  QImage FPicture;
};

// The group "Imagen" of the search tab with its control ImagePreview.
class TGrupoImagen : public QGroupBox {
  Q_OBJECT
public:
  explicit TGrupoImagen(QWidget* parent = nullptr);
  TImage* ImagePreview = nullptr;
};

// A picture file that cannot be read as a picture.
class EImagen : public std::runtime_error {
public:
  explicit EImagen(const QString& mensaje) : std::runtime_error(mensaje.toStdString()) {}
  QString Mensaje() const { return QString::fromStdString(what()); }
};

// Pictures are on and their database is there.
bool ImagenesHabilitadas();
// The placeholder shown for an article without picture: Imagenes/NoImagen.jpg of the program
// folder (used only when it exists).
QString ArchivoNoImagen();

// Shows the stored picture of an article in the control. An article without picture (no row,
// or an empty one) shows the placeholder, or nothing when the placeholder file is missing.
// Nothing happens while pictures are off.
void MuestraImagenArticulo(int Articulo, TImage* Control);

// The key and JPEG bytes of an article's picture row; nullopt when it has none.
struct TImagenGuardada {
  int Clave = 0;
  QByteArray Imagen;
};
std::optional<TImagenGuardada> LeeImagen(int Articulo);

// The picture file drawn stretched (proportions not kept) onto ancho × alto pixels, as JPEG
// of quality 100. Throws EImagen when the file is not a picture.
QByteArray ImagenJpeg(const QString& archivo, int ancho, int alto);

// Stores the JPEG as the article's picture: its one row is replaced, or inserted when it has
// none. Answers the row's key.
int GuardaImagen(int Articulo, const QByteArray& jpeg);

// The page "Imágenes" of the article window: the group "Imagen" with the control Image and
// the buttons "Agregar" and "Eliminar", which act on the article the window holds (asked
// through ClaveArticulo: 0 while a new article is not saved).
class TPaginaImagenes : public QWidget {
  Q_OBJECT
public:
  explicit TPaginaImagenes(std::function<int()> ClaveArticulo, QWidget* parent = nullptr);

  // Size of the stored pictures, from config.ini [Articulos] AnchoImagen and AltoImagen
  // (300 each).
  int AltoImagen = 300;
  int AnchoImagen = 300;

  // Shows the picture of the window's article (after it is loaded or saved).
  void MuestraImagenArticulo();
  // Empties the control (the window's fields are cleared).
  void Limpia();
  // "Agregar": asks for a picture file and stores it for the article.
  void btnAgregarImagenClick();
  // The same with the file already chosen; true when it was stored. A file that is not a
  // picture throws EImagen (the button shows it in an error box).
  bool AgregaImagen(const QString& archivo);
  // "Eliminar": deletes the picture shown for the article.
  void btnEliminarImagenClick();

  QGroupBox* grpImagen = nullptr;
  TImage* Image = nullptr;
  QPushButton* btnAgregarImagen = nullptr;
  QPushButton* btnEliminarImagen = nullptr;

private:
  // Pictures on and the article saved; otherwise tells the user why not.
  bool PuedeAgregar(int articulo);
  bool ArticuloGuardado(int articulo);
  void GuardaArchivo(int articulo, const QString& archivo);
  std::function<int()> FClaveArticulo;
};

} // namespace ImagenesArticulo
