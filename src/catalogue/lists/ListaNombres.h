#pragma once
// The shape the catalogue's name list windows share (attribute lists, departments, taxes): a
// grid of rows with their count under it, the edit buttons (Insertar, Modificar, Eliminar,
// Guardar, Cancelar) at its right and, below, the edit group with the name field, in view only
// while a row is being inserted or modified. The window is in one of three modes: "Consulta"
// (browsing), "Insertar" or "Modificar"; Guardar and Cancelar bring it back to "Consulta".
//
// A list window derives from TfrmListaNombres, gives its layout in a TDisenoLista, sets the
// grid's model (AsignaModelo) and fills the hooks below: what its rows are, how a row is shown,
// checked, stored and deleted, and what its further fields do.
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace db {
class TZQuery;
}

namespace ListaNombres {

// Creates the tree view a list window shows its rows in: whole rows, one at a time, read-only,
// the last column stretched.
QTreeView* CreaVista(QWidget* parent, const QString& nombre);

// The names, captions and sizes of a list window.
struct TDisenoLista {
  QString Nombre;          // object name of the window
  QString Titulo;          // window caption; empty when the window sets it later
  QString Lista;           // object name of the grid
  QString Grupo;           // object name of the edit group
  QString TituloGrupo;     // caption of the edit group; empty when the window sets it later
  QString EtiquetaNombre;  // caption of the name field
  int LargoNombre = 0;     // longest name the field takes
  int Ancho = 0;
  int AlturaConsulta = 0;  // window height while browsing
  int AlturaInsertar = 0;  // ... while inserting a row
  int AlturaModificar = 0; // ... while modifying one
  // Escape closes the window even while a row is being edited; otherwise Escape is then
  // "Cancelar" and closes the window only while browsing.
  bool EscapeCierraAlEditar = false;
};

class TfrmListaNombres : public QDialog {
  Q_OBJECT
public:
  ~TfrmListaNombres() override;

  // Each showing starts browsing (Cancelar).
  virtual void FormShow();
  // The window closes: it keeps what it keeps (its position).
  virtual void FormClose() = 0;

  // The buttons; a double click on a row is Modificar. Each does nothing outside its mode.
  void btnInsertarClick();
  void btnModificarClick();
  void btnEliminarClick();
  void btnGuardarClick();
  void btnCancelarClick();

  // "Consulta", "Insertar" or "Modificar".
  const QString& Modo() const { return sModo; }

  QLabel* lblRegistros = nullptr;
  QPushButton* btnInsertar = nullptr;
  QPushButton* btnModificar = nullptr;
  QPushButton* btnEliminar = nullptr;
  QPushButton* btnGuardar = nullptr;
  QPushButton* btnCancelar = nullptr;
  QLineEdit* txtNombre = nullptr;

protected:
  inline static const QString kConsulta = QStringLiteral("Consulta");
  inline static const QString kInsertar = QStringLiteral("Insertar");
  inline static const QString kModificar = QStringLiteral("Modificar");

  // Builds the window: the grid (no model yet), the count, the buttons, the edit group with
  // the name field (kept in capitals as typed), in this order of focus.
  TfrmListaNombres(QWidget* owner, const TDisenoLista& diseno);

  // Shows modelo in the grid, its column columnaClave hidden; FilaEnfocada follows the rows.
  void AsignaModelo(QAbstractItemModel* modelo, int columnaClave);
  // Enables the buttons and the fields for the mode, shows the group while editing and sizes
  // the window.
  void ActualizaBotones();
  // The rows in the grid.
  int Registros() const;
  // "Registros: n" under the grid.
  void MuestraRegistros(int n);
  // Another row of Tabla has the name, blanks around either left aside; in "Modificar" the row
  // iClave itself does not count.
  bool ExisteNombre(const QString& Tabla, const QString& nombre);
  // Deletes row clave of a list with a row named DEFAULT once the user agrees to pregunta:
  // DEFAULT itself stays (msgDefault), the articles whose Columna is clave move to DEFAULT,
  // then the rows are loaded again. nombre: the row's name as the grid shows it; a row another
  // workstation deleted or renamed since is not deleted, and the window says so.
  void EliminaMoviendoADefault(int clave, const QString& nombre, const QString& pregunta, const QString& Tabla,
                               const QString& Columna, const QString& msgDefault);
  // The name a save stores and the window's message when another row of the table has it.
  struct TNombreUnico {
    QString Nombre;
    QString MsgDuplicado;
  };
  // Runs escribe, the statement of Guarda, in one transaction. With unico, the transaction
  // first takes the catalogue's lock and checks the name against the rows committed by now:
  // when another row has it (another workstation may have just stored it), nothing is written,
  // the window says so and the name stays in its field for editing (false: Guardar stops
  // there). In "Modificar", then the row iClave of Tabla is re-read under its lock: when
  // another workstation deleted it or changed it since the window showed it (igual says
  // whether it is as shown; by name: its name as shown), nothing is written and the window
  // says so. Every message waits for the transaction's end.
  bool GuardaSiComoSeMostro(const QString& Tabla, const std::function<bool(db::TZQuery&)>& igual,
                            const std::function<void()>& escribe, const std::optional<TNombreUnico>& unico = {});
  bool GuardaSiComoSeMostro(const QString& Tabla, const QString& nombre, const std::function<void()>& escribe,
                            const std::optional<TNombreUnico>& unico = {});
  // An error box captioned "Error".
  static void MuestraError(const QString& texto);
  // The moment of a change as the lists keep it: local time to the second.
  static QDateTime Ahora();

  // --- Hooks -------------------------------------------------------------------------------
  // Loads the rows into the grid and the count under it.
  virtual void Carga() = 0;
  // A row is in hand (Modificar and Eliminar act on it); by default the grid's current row.
  virtual bool HayFilaEnfocada() const;
  // The row in hand into the fields (and iClave).
  virtual void MuestraFila() = 0;
  // Checks the fields before Guardar; shows what is wrong and says false.
  virtual bool Valida() = 0;
  // Stores the fields: a new row in "Insertar", the row iClave in "Modificar". False when it
  // refused them and told why; the window then stays as it is, for editing.
  virtual bool Guarda() = 0;
  // Eliminar on the row in hand, while browsing.
  virtual void Elimina() = 0;
  // Empties the fields for a new row and after Guardar; by default the name.
  virtual void LimpiaCampos();
  // What Cancelar does to the fields; by default empties the name.
  virtual void AlCancelar();
  // Enables the further fields for the mode (consulta: browsing).
  virtual void ActualizaCampos(bool consulta);
  // Right after Insertar and Modificar have filled the fields.
  virtual void AlInsertar();
  virtual void AlModificar();
  // The grid's current row changed (-1: none).
  virtual void FilaEnfocada(int row);
  // Runs a command of the window (loading, Guardar, deleting); by default as it is.
  virtual void Ejecuta(const std::function<void()>& comando);

  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

  QTreeView* lista_ = nullptr;
  QGroupBox* grupo_ = nullptr;
  QFormLayout* datos_ = nullptr;  // the group's form: the name row, then the further fields

  QString sModo;
  int iClave = -1;
  // The name of the row in hand as the grid showed it (MuestraFila), for the check under lock.
  QString NombreMostrado;

private:
  TDisenoLista diseno_;
};

} // namespace ListaNombres
