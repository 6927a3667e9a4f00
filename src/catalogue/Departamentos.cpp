/*
 * Runs the modal window that lists the departments and lets the user add, rename and delete them.
 * sModo drives it: the button handlers set it, ActualizaBotones derives the usable controls and
 * the window height from it, and the checks and the save branch on it. Rows go from the query in
 * CargaDepartamentos into the model, which owns them, and from the current row through
 * MuestraDepartamento into iClave, DepartamentoGuid and the name box, which the save reads back. A
 * completed save or deletion reloads the whole list. Loading, saving and deleting run inside
 * Protege.
 */
#include "catalogue/Departamentos.h"

#include "catalogue/Catalogos.h"
#include "catalogue/Impuestos.h"
#include "core/dm.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QUuid>
#include <QVBoxLayout>

using DepartamentosTypes::TDepartamentoItem;

namespace Departamentos {

namespace {

const QString kSeccion = QStringLiteral("Departamentos");
const QString kTabla = QStringLiteral("departamentos");
const QString kConsulta = QStringLiteral("Consulta");
const QString kInsertar = QStringLiteral("Insertar");
const QString kModificar = QStringLiteral("Modificar");

QString Ini() { return os::programPath(QStringLiteral("config.ini")); }

void MuestraError(const QString& texto)
{
  ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
}

// Upper-case text with the braces kept, 38 characters in all.
QString NuevoGuid() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

// The time to the whole second: 10:15:30.742 becomes 10:15:30.000.
QDateTime Ahora()
{
  const QDateTime ahora = QDateTime::currentDateTime();
  return ahora.addMSecs(-ahora.time().msec());
}

// Runs an action and hands a std::exception to the shared error display, because an exception must
// not leave a slot and travel into Qt's event loop. The steps after the one that threw are
// skipped, so the order inside each action decides what is already done when it fails.
template <class F>
void Protege(F&& accion)
{
  try {
    accion();
  } catch (const std::exception& e) {
    Catalogos::MuestraErrorAplicacion(e);
  }
}

} // namespace

// --- Grid ----------------------------------------------------------------------------------

void TDepartamentosModel::Asigna(std::vector<std::unique_ptr<TDepartamentoItem>> items)
{
  // The reset pair makes the views drop their current row and selection along with the old rows.
  // The assignment destroys the old items, so a pointer obtained from Item before this call must
  // not be used after it.
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

// Null for a row outside the list, so callers can pass an unchecked row, such as the -1 of an
// invalid index. The model keeps ownership of the item.
TDepartamentoItem* TDepartamentosModel::Item(int row) const
{
  return row >= 0 && row < int(items_.size()) ? items_[size_t(row)].get() : nullptr;
}

// The list is flat: a valid parent is one of its rows and has no children. Without this test the
// tree view would find the whole list again under each row.
int TDepartamentosModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(items_.size());
}

int TDepartamentosModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TDepartamentosModel::data(const QModelIndex& index, int role) const
{
  const TDepartamentoItem* item = Item(index.row());
  if (!item || role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case colClave: return item->Clave;
    case colNombre: return item->Nombre;
  }
  return QString();
}

QVariant TDepartamentosModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == colNombre ? QStringLiteral("Departamento") : QString();
}

// --- Window --------------------------------------------------------------------------------

TfrmDepartamentos::TfrmDepartamentos(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmDepartamentos"));
  setWindowTitle(QStringLiteral("Departamentos"));
  setModal(true);
  resize(400, kAlturaConsulta);

  modelo_ = new TDepartamentosModel(this);
  lstDepartamentos = new QTreeView(this);
  lstDepartamentos->setObjectName(QStringLiteral("lstDepartamentos"));
  lstDepartamentos->setModel(modelo_);
  lstDepartamentos->setRootIsDecorated(false);
  lstDepartamentos->setItemsExpandable(false);
  lstDepartamentos->setUniformRowHeights(true);
  lstDepartamentos->setAllColumnsShowFocus(true);
  lstDepartamentos->setSelectionMode(QAbstractItemView::SingleSelection);
  lstDepartamentos->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstDepartamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Hiding and sizing columns work only after setModel, since the header has no sections before
  // it.
  lstDepartamentos->setColumnHidden(TDepartamentosModel::colClave, true);
  lstDepartamentos->setColumnWidth(TDepartamentosModel::colBlanco, 12);
  lstDepartamentos->header()->setStretchLastSection(true);
  lblRegistros = new QLabel(QStringLiteral("Registros: 0"), this);
  lblRegistros->setObjectName(QStringLiteral("lblRegistros"));

  // The five buttons passed here are used by the connections below and by ActualizaBotones, so
  // this call has to come before both.
  auto* botones = Catalogos::CreaBotonesEdicion(this, btnInsertar, btnModificar, btnEliminar, btnGuardar, btnCancelar);

  grpDepartamento = new QGroupBox(QStringLiteral("Departamento"), this);
  grpDepartamento->setObjectName(QStringLiteral("grpDepartamento"));
  txtNombre = new QLineEdit(grpDepartamento);
  txtNombre->setObjectName(QStringLiteral("txtNombre"));
  // The length limit is enforced by the box itself; ValidaDepartamento does not test it.
  txtNombre->setMaxLength(15);
  auto* datos = new QFormLayout(grpDepartamento);
  auto* etiqueta = new QLabel(QStringLiteral("&Nombre:"), grpDepartamento);
  etiqueta->setBuddy(txtNombre);
  datos->addRow(etiqueta, txtNombre);

  auto* izquierda = new QVBoxLayout;
  izquierda->addWidget(lstDepartamentos, 1);
  izquierda->addWidget(lblRegistros);
  auto* arriba = new QHBoxLayout;
  arriba->addLayout(izquierda, 1);
  arriba->addLayout(botones);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(arriba, 1);
  layout->addWidget(grpDepartamento);

  Catalogos::NombreEnMayusculas(txtNombre);
  connect(btnInsertar, &QPushButton::clicked, this, [this] { btnInsertarClick(); });
  connect(btnModificar, &QPushButton::clicked, this, [this] { btnModificarClick(); });
  connect(btnEliminar, &QPushButton::clicked, this, [this] { btnEliminarClick(); });
  connect(btnGuardar, &QPushButton::clicked, this, [this] { btnGuardarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  // A double click still arrives while the Modificar button is disabled, so the handler checks the
  // mode and the current row itself.
  connect(lstDepartamentos, &QAbstractItemView::doubleClicked, this, [this] { btnModificarClick(); });

  // Comes last because it fills the list and sets the state of widgets that must all exist by
  // then.
  FormCreate();
}

TfrmDepartamentos::~TfrmDepartamentos() = default;

void TfrmDepartamentos::FormCreate()
{
  const ini::TIniFile f(Ini());
  ui::RestauraPosicion(this, f, kSeccion);
  // ActualizaBotones needs both the mode and the row count, so the mode is set and the list loaded
  // first. If the load fails the window still opens, with an empty list and only Insertar enabled.
  sModo = kConsulta;
  Protege([this] { CargaDepartamentos(); });
  ActualizaBotones();
}

void TfrmDepartamentos::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for instance when a minimized window is
  // restored. Resetting the form then would discard an edit in progress.
  if (!event->spontaneous()) FormShow();
}

void TfrmDepartamentos::FormShow() { btnCancelarClick(); }

// Accepting, rejecting and the close box all end here. The position is saved before the base call
// hides the window, and a dialog that is not visible saves nothing.
void TfrmDepartamentos::done(int result)
{
  if (isVisible()) FormClose();
  QDialog::done(result);
}

void TfrmDepartamentos::FormClose()
{
  ui::GuardaPosicion(this, Ini(), kSeccion);
}

void TfrmDepartamentos::keyPressEvent(QKeyEvent* event)
{
  // Escape is the "Cancelar" button's key, as long as the button can be used; it does not
  // close the window.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (btnCancelar->isEnabled()) btnCancelar->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmDepartamentos::CargaDepartamentos()
{
  // The list and its counter are emptied before the query, so a failed load shows no rows instead
  // of outdated ones.
  modelo_->Asigna({});
  lblRegistros->setText(QStringLiteral("Registros: 0"));
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT clave, nombre, Guid FROM departamentos ORDER BY nombre"));
  q.Open();
  // The rows are gathered apart and handed over together, so an exception while reading leaves the
  // model empty and not half filled.
  std::vector<std::unique_ptr<TDepartamentoItem>> items;
  for (q.First(); !q.Eof(); q.Next()) {
    auto item = std::make_unique<TDepartamentoItem>();
    item->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    item->Nombre = Impuestos::Recorta(q.FieldByName(QStringLiteral("nombre")).AsString());
    item->Guid = Impuestos::Recorta(q.FieldByName(QStringLiteral("Guid")).AsString());
    items.push_back(std::move(item));
  }
  q.Close();
  // The count is taken before the vector is moved into the model.
  lblRegistros->setText(QStringLiteral("Registros: %1").arg(items.size()));
  modelo_->Asigna(std::move(items));
  MuestraDepartamento();
}

int TfrmDepartamentos::Registros() const { return modelo_->rowCount(); }

// Null when no row is current, as after a reload, because the model reset clears the current
// index.
TDepartamentoItem* TfrmDepartamentos::ItemEnfocado() const
{
  const QModelIndex actual = lstDepartamentos->currentIndex();
  return actual.isValid() ? modelo_->Item(actual.row()) : nullptr;
}

// Without a current row this changes nothing: iClave, the name box and DepartamentoGuid keep their
// earlier values. btnModificarClick therefore makes sure there is a current row before relying on
// them.
void TfrmDepartamentos::MuestraDepartamento()
{
  const TDepartamentoItem* item = ItemEnfocado();
  if (!item) return;
  iClave = item->Clave;
  txtNombre->setText(item->Nombre);
  DepartamentoGuid = item->Guid;
}

// Must run after each change of sModo or of the row count. In consultation with no rows only
// Insertar is enabled; with three rows Modificar and Eliminar are too; while inserting or
// modifying only Guardar and Cancelar are.
void TfrmDepartamentos::ActualizaBotones()
{
  const bool consulta = sModo == kConsulta;
  btnInsertar->setEnabled(consulta);
  btnModificar->setEnabled(consulta && Registros() > 0);
  btnEliminar->setEnabled(consulta && Registros() > 0);
  btnGuardar->setEnabled(!consulta);
  btnCancelar->setEnabled(!consulta);
  txtNombre->setReadOnly(consulta);
  txtNombre->setFocusPolicy(consulta ? Qt::NoFocus : Qt::StrongFocus);
  // The group with the name is only in view while a department is being edited.
  grpDepartamento->setVisible(!consulta);
  // Only the height follows the mode; the width stays as the user left it.
  resize(width(), consulta ? kAlturaConsulta : sModo == kInsertar ? kAlturaInsertar : kAlturaModificar);
}

void TfrmDepartamentos::btnInsertarClick()
{
  txtNombre->clear();
  sModo = kInsertar;
  ActualizaBotones();
  txtNombre->setFocus();
  // Made when the insertion starts, so a save repeated after a rejected name uses the same Guid.
  // iClave still holds an earlier key here, which the insertion never reads; GuardaDepartamento
  // replaces it.
  DepartamentoGuid = NuevoGuid();
}

void TfrmDepartamentos::btnModificarClick()
{
  if (Registros() == 0 || !ItemEnfocado() || sModo != kConsulta) return;
  sModo = kModificar;
  ActualizaBotones();
  // Loads the row's values now because btnCancelarClick leaves the name box empty in consultation.
  MuestraDepartamento();
  txtNombre->setFocus();
  // Has to follow MuestraDepartamento, which overwrites the field. A row stored without a Guid
  // receives one with this change; a row that has one keeps it.
  if (DepartamentoGuid.isEmpty()) DepartamentoGuid = NuevoGuid();
}

// The common way back to consultation: the first showing, a finished save and a finished deletion
// pass through here as well as the button.
void TfrmDepartamentos::btnCancelarClick()
{
  sModo = kConsulta;
  txtNombre->clear();
  // Enables btnInsertar again before it is given the focus, since a disabled widget cannot take
  // it.
  ActualizaBotones();
  btnInsertar->setFocus();
}

void TfrmDepartamentos::btnGuardarClick()
{
  if (sModo == kConsulta) return;
  Protege([this] {
    // A rejected name, like an exception from the save, leaves the mode and the typed text as they
    // are, so the user can correct and try again.
    if (!ValidaDepartamento()) return;
    // Reads sModo and the name box, so it must come before btnCancelarClick resets both.
    GuardaDepartamento();
    btnCancelarClick();
    txtNombre->clear();
    CargaDepartamentos();
    // Needed again after the reload because the row count may have changed: after the first
    // department is inserted it goes from 0 to 1, and Modificar and Eliminar become usable.
    ActualizaBotones();
  });
}

// Shows a message for each failed check and answers whether the save may go on. An empty name on
// the DEFAULT department gives two messages, one after the other. Throws ESinDefault when the
// DEFAULT key is not found, which the caller's Protege picks up.
bool TfrmDepartamentos::ValidaDepartamento()
{
  bool valido = true;
  // A name of blanks alone would be stored empty.
  if (Impuestos::Recorta(txtNombre->text()).isEmpty()) {
    MuestraError(QStringLiteral("Introduce el nombre del departamento"));
    txtNombre->setFocus();
    valido = false;
  } else if (ExisteDepartamento()) {
    MuestraError(QStringLiteral("El departamento ya existe"));
    txtNombre->setFocus();
    valido = false;
  }
  // DEFAULT keeps its name whatever the first check found.
  if (sModo == kModificar) {
    const std::optional<int> claveDefault = Catalogos::ClaveDefault(kTabla);
    if (!claveDefault) throw Catalogos::ESinDefault(kTabla);
    if (iClave == *claveDefault) {
      MuestraError(QStringLiteral("No se puede Modificar el departamento DEFAULT."));
      valido = false;
    }
  }
  return valido;
}

bool TfrmDepartamentos::ExisteDepartamento()
{
  // Compared as it will be stored: a new name trimmed, a modified one as typed.
  const QString nombre = sModo == kInsertar ? Impuestos::Recorta(txtNombre->text()) : txtNombre->text();
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT clave FROM departamentos WHERE nombre = :nombre"));
  q.ParamByName(QStringLiteral("nombre")).setAsString(nombre);
  q.Open();
  bool existe = false;
  // An insertion is blocked by any row with the name, a modification only by a row with another
  // key. While editing key 7, a match with key 7 does not count, but a match with key 9 does and
  // ends the loop.
  for (q.First(); !q.Eof() && !existe; q.Next())
    existe = sModo == kInsertar || q.FieldByName(QStringLiteral("clave")).AsInteger() != iClave;
  q.Close();
  return existe;
}

void TfrmDepartamentos::GuardaDepartamento()
{
  db::TZQuery q(&dm::dmDatos->sqlBase);
  if (sModo == kModificar) {
    q.SQL.Add(QStringLiteral("UPDATE departamentos SET nombre = :nombre,"));
    q.SQL.Add(QStringLiteral("fecha_umov = :fecha,"));
    q.SQL.Add(QStringLiteral("Guid = :guid"));
    q.SQL.Add(QStringLiteral("WHERE clave = :clave"));
    q.ParamByName(QStringLiteral("nombre")).setAsString(txtNombre->text());
    q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  } else {
    q.SQL.Add(QStringLiteral("INSERT INTO departamentos (nombre, fecha_umov, Guid) VALUES("));
    q.SQL.Add(QStringLiteral(":nombre, :fecha, :guid)"));
    // The database assigns the key and returns it with the insertion, so no second query is needed
    // to learn it.
    q.SQL.Add(QStringLiteral("RETURNING clave"));
    q.ParamByName(QStringLiteral("nombre")).setAsString(Impuestos::Recorta(txtNombre->text()));
  }
  // Both statements use :fecha and :guid, so these are bound once, after the branch.
  q.ParamByName(QStringLiteral("fecha")).setAsDateTime(Ahora());
  q.ParamByName(QStringLiteral("guid")).setAsString(DepartamentoGuid);
  q.ExecSQL();
  if (sModo == kInsertar) iClave = q.FieldByName(QStringLiteral("clave")).AsInteger();
}

void TfrmDepartamentos::btnEliminarClick()
{
  const TDepartamentoItem* item = ItemEnfocado();
  if (!item || sModo != kConsulta) return;
  // The key is copied because the item belongs to the model and is destroyed by the reload inside
  // the action below.
  const int clave = item->Clave;
  if (ui::MessageBox(QStringLiteral("Se eliminará el departamento seleccionado"), QStringLiteral("Eliminar"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;
  Protege([this, clave] {
    const std::optional<int> claveDefault = Catalogos::ClaveDefault(kTabla);
    if (!claveDefault) throw Catalogos::ESinDefault(kTabla);
    // The DEFAULT key is also passed to the deletion below, so it must be known, and differ from
    // the deleted key, before going on.
    if (clave == *claveDefault) {
      MuestraError(QStringLiteral("No se puede Eliminar el departamento DEFAULT."));
      return;
    }
    Catalogos::EliminaMoviendoArticulos(kTabla, QStringLiteral("departamento"), clave, *claveDefault);
    // The list is reloaded first, so that btnCancelarClick sets the buttons by the remaining rows.
    CargaDepartamentos();
    btnCancelarClick();
  });
}

} // namespace Departamentos
