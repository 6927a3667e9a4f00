#pragma once
// The attribute lists window: the names of one of the five article attributes (catálogo,
// marca, modelo, color, talla) listed, added, renamed and deleted. Every list holds a row
// named "DEFAULT" that cannot be deleted; the articles of a deleted name move to it.
//
// Modal; the caller creates it, picks the list and frees it:
//   Catalogos::TfrmCatalogos frm(this);
//   frm.Tipo = Catalogos::tcMarcas;
//   ui::ExecModal(frm);
//
// The helpers below the window serve every name list with a DEFAULT row (departments too).
#include "catalogue/lists/ListaNombres.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QGroupBox;
class QTreeView;

namespace db {
class TZQuery;
}

namespace Catalogos {

// The kinds of list, the values of TfrmCatalogos::Tipo.
enum TTipoCatalogo { tcCatalogos = 0, tcMarcas = 1, tcModelos = 2, tcColores = 3, tcTallas = 4 };

// The longest name a list holds (its column nombre): the window and the article window's
// attribute fields take no more.
inline constexpr int kLargoNombre = 50;

// What a kind of list says and where it lives.
struct TDatosCatalogo {
  QString Titulo;          // window caption
  QString Campo;           // caption of the name group and the grid column
  QString Tabla;           // table of the statements
  QString TablaInsercion;  // table of the insert
  QString Columna;         // column of articulos that points at the list
  QString MsgVacio;
  QString MsgDuplicado;
  QString MsgDefault;
};
// The data of a kind; any other value gives that of tcCatalogos.
const TDatosCatalogo& DatosCatalogo(int Tipo);

// --- Name lists with a DEFAULT row ------------------------------------------------------

// The key of the row named "DEFAULT" of a name list (table given by the program, never typed).
std::optional<int> ClaveDefault(const QString& Tabla);
// Row Clave of Tabla as stored now, read under its lock in the transaction open on the shared
// connection; Igual says whether it is as the window showed it. Empty when it is; otherwise what
// the window tells: another workstation deleted or changed the row since, and the delete
// (AlEliminar) or the save was not done.
QString CambioDeOtraEstacion(const QString& Tabla, int Clave, const std::function<bool(db::TZQuery&)>& Igual,
                             bool AlEliminar);
// Moves the articles whose Columna is Clave to ClaveDefault and deletes row Clave of Tabla,
// both or neither: one transaction on the shared connection. Nombre: the row's name as the
// window showed it; when another workstation deleted or renamed the row since, nothing changes
// and the answer says so (CambioDeOtraEstacion); empty when done.
QString EliminaMoviendoArticulos(const QString& Tabla, const QString& Columna, int Clave, int ClaveDefault,
                                 const QString& Nombre);
// The error of a list without a DEFAULT row.
class ESinDefault : public std::exception {
public:
  explicit ESinDefault(const QString& Tabla);
  const char* what() const noexcept override { return mensaje_.constData(); }
  QString Mensaje() const { return QString::fromUtf8(mensaje_); }

private:
  QByteArray mensaje_;
};

// --- Window -----------------------------------------------------------------------------

// One row of the list: the key and the trimmed name.
struct TCatalogoNodo {
  int Clave = 0;
  QString Nombre;
};

// Column 0 the hidden key, column 1 the marker of the focused row, column 2 the name.
class TCatalogosModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Columna { colClave, colMarca, colNombre, colCount };
  explicit TCatalogosModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void Asigna(std::vector<TCatalogoNodo> filas);
  const TCatalogoNodo* Nodo(int row) const;
  void SetCampo(const QString& campo);
  void SetFilaEnfocada(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<TCatalogoNodo> filas_;
  QString campo_;
  int enfocada_ = -1;
};

class TfrmCatalogos : public ListaNombres::TfrmListaNombres {
  Q_OBJECT
public:
  // Runs FormCreate: position from config.ini [Catalogos].
  explicit TfrmCatalogos(QWidget* owner = nullptr);
  ~TfrmCatalogos() override;

  // The list shown (TTipoCatalogo); set before showing.
  int Tipo = tcCatalogos;

  void FormCreate();
  void FormShow() override;
  void FormClose() override;

  QTreeView* lstCatalogos = nullptr;
  QGroupBox* grpCatalogo = nullptr;

  static constexpr int kAlturaConsulta = 308;
  static constexpr int kAlturaEdicion = 385;

protected:
  void Carga() override { CargaCatalogo(); }
  void MuestraFila() override { MuestraCatalogo(); }
  bool Valida() override { return ValidaCatalogo(); }
  bool Guarda() override { return GuardaCatalogo(); }
  void Elimina() override;
  void FilaEnfocada(int row) override;
  void Ejecuta(const std::function<void()>& comando) override;

private:
  void CargaCatalogo();
  void MuestraCatalogo();
  bool ValidaCatalogo();
  // The name as a save stores it.
  QString NombreAGuardar() const;
  bool GuardaCatalogo();
  const TCatalogoNodo* NodoEnfocado() const;

  TCatalogosModel* modelo_ = nullptr;
};

} // namespace Catalogos
