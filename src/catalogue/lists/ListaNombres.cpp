/*
 * Drives a modal list window in which one row at a time is added or changed, with sModo saying
 * whether it is browsing, inserting or modifying. The constructor builds the widgets and connects
 * the buttons; a derived window then gives the grid its model and supplies loading, checking,
 * storing and deleting through the hooks. A save runs Valida and Guarda, goes back to browsing and
 * loads the rows again. GuardaSiComoSeMostro and ExisteNombre read sModo and iClave to tell a new
 * row from the one being modified, so both must be right before a save starts.
 */
#include "catalogue/lists/ListaNombres.h"

#include "catalogue/Catalogos.h"
#include "catalogue/ReglasCatalogo.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Listas.h"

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
#include <QVBoxLayout>

#include <optional>

namespace ListaNombres {

namespace {

// The edit buttons, children of dlg; only Guardar answers Enter. Returns the column that holds
// them, pushed to the top.
QVBoxLayout* CreaBotonesEdicion(QDialog* dlg, QPushButton*& btnInsertar, QPushButton*& btnModificar,
                                QPushButton*& btnEliminar, QPushButton*& btnGuardar, QPushButton*& btnCancelar)
{
  auto boton = [dlg](const QString& nombre, const QString& texto) {
    return ui::Boton(dlg, texto, nombre);
  };
  btnInsertar = boton(QStringLiteral("btnInsertar"), QStringLiteral("Insertar"));
  btnModificar = boton(QStringLiteral("btnModificar"), QStringLiteral("Modificar"));
  btnEliminar = boton(QStringLiteral("btnEliminar"), QStringLiteral("Eliminar"));
  btnGuardar = boton(QStringLiteral("btnGuardar"), QStringLiteral("Guardar"));
  // Guardar is disabled while browsing, so as the default button it can only store something
  // during an edit.
  btnGuardar->setDefault(true);
  btnCancelar = boton(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"));

  auto* botones = new QVBoxLayout;
  for (QPushButton* b : {btnInsertar, btnModificar, btnEliminar, btnGuardar, btnCancelar})
    botones->addWidget(b);
  botones->addStretch();
  return botones;
}

} // namespace

QTreeView* CreaVista(QWidget* parent, const QString& nombre)
{
  return ui::CreaLista(parent, nombre);
}

// --- Window --------------------------------------------------------------------------------

TfrmListaNombres::TfrmListaNombres(QWidget* owner, const TDisenoLista& diseno) : QDialog(owner), diseno_(diseno)
{
  setObjectName(diseno.Nombre);
  if (!diseno.Titulo.isEmpty()) setWindowTitle(diseno.Titulo);
  setModal(true);
  resize(diseno.Ancho, diseno.AlturaConsulta);

  // Qt's Tab order follows the order in which widgets are created, so moving these blocks around
  // changes the way the focus travels.
  lista_ = CreaVista(this, diseno.Lista);
  lblRegistros = new QLabel(QStringLiteral("Registros: 0"), this);
  lblRegistros->setObjectName(QStringLiteral("lblRegistros"));

  auto* botones = CreaBotonesEdicion(this, btnInsertar, btnModificar, btnEliminar, btnGuardar, btnCancelar);

  grupo_ = new QGroupBox(diseno.TituloGrupo, this);
  grupo_->setObjectName(diseno.Grupo);
  // The field is a child of the group, so hiding the group in ActualizaBotones hides the field
  // with it.
  txtNombre = new QLineEdit(grupo_);
  txtNombre->setObjectName(QStringLiteral("txtNombre"));
  txtNombre->setMaxLength(diseno.LargoNombre);
  datos_ = new QFormLayout(grupo_);
  auto* etiqueta = new QLabel(diseno.EtiquetaNombre, grupo_);
  etiqueta->setBuddy(txtNombre);
  datos_->addRow(etiqueta, txtNombre);

  auto* izquierda = new QVBoxLayout;
  izquierda->addWidget(lista_, 1);
  izquierda->addWidget(lblRegistros);
  auto* arriba = new QHBoxLayout;
  arriba->addLayout(izquierda, 1);
  arriba->addLayout(botones);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(arriba, 1);
  layout->addWidget(grupo_);

  ui::MayusculasAlEditar(txtNombre);
  connect(btnInsertar, &QPushButton::clicked, this, [this] { btnInsertarClick(); });
  connect(btnModificar, &QPushButton::clicked, this, [this] { btnModificarClick(); });
  connect(btnEliminar, &QPushButton::clicked, this, [this] { btnEliminarClick(); });
  connect(btnGuardar, &QPushButton::clicked, this, [this] { btnGuardarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  // A double click does not look at whether btnModificar is enabled; the guard in
  // btnModificarClick makes it harmless during an edit.
  connect(lista_, &QAbstractItemView::doubleClicked, this, [this] { btnModificarClick(); });
}

TfrmListaNombres::~TfrmListaNombres() = default;

void TfrmListaNombres::AsignaModelo(QAbstractItemModel* modelo, int columnaClave)
{
  lista_->setModel(modelo);
  lista_->setColumnHidden(columnaClave, true);
  // setModel gives the view a new selection model, so this connection has to come after it; one
  // made earlier would follow the old selection model.
  connect(lista_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& actual) { FilaEnfocada(actual.isValid() ? actual.row() : -1); });
}

void TfrmListaNombres::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as restoring a minimized window;
  // resetting then would throw away an edit in progress.
  if (!event->spontaneous()) FormShow();
}

// sModo starts empty, which ActualizaBotones would take for an edit; going through Cancelar gives
// it its first real value.
void TfrmListaNombres::FormShow() { btnCancelarClick(); }

void TfrmListaNombres::keyPressEvent(QKeyEvent* event)
{
  // Escape is the "Cancelar" button's key while a row is being edited; it leaves the edit and
  // keeps the window. While browsing there is nothing to cancel and Escape closes the window,
  // which has no other key to close it.
  if (!diseno_.EscapeCierraAlEditar && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      btnCancelar->isEnabled()) {
    // click() takes the same path as the mouse, and the return keeps QDialog from closing the
    // window on Escape.
    btnCancelar->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmListaNombres::done(int result)
{
  // Accepting, rejecting and closing the dialog all arrive here. FormClose must run before
  // QDialog::done hides the window, and the test keeps it from running for a window already
  // hidden.
  if (isVisible()) FormClose();
  QDialog::done(result);
}

// Zero when there is no model, so ActualizaBotones also works before AsignaModelo.
int TfrmListaNombres::Registros() const { return lista_->model() ? lista_->model()->rowCount() : 0; }

void TfrmListaNombres::MuestraRegistros(int n) { lblRegistros->setText(QStringLiteral("Registros: %1").arg(n)); }

bool TfrmListaNombres::HayFilaEnfocada() const { return lista_->currentIndex().isValid(); }

void TfrmListaNombres::ActualizaBotones()
{
  // The row count is read at this moment, so whatever changes the rows must be followed by another
  // call.
  const bool consulta = sModo == kConsulta;
  btnInsertar->setEnabled(consulta);
  btnModificar->setEnabled(consulta && Registros() > 0);
  btnEliminar->setEnabled(consulta && Registros() > 0);
  btnGuardar->setEnabled(!consulta);
  btnCancelar->setEnabled(!consulta);
  txtNombre->setReadOnly(consulta);
  txtNombre->setFocusPolicy(consulta ? Qt::NoFocus : Qt::StrongFocus);
  ActualizaCampos(consulta);
  // The edit group is only in view while a row is being edited.
  grupo_->setVisible(!consulta);
  // The width the user gave the window stays; only the height follows the mode.
  resize(width(), consulta                ? diseno_.AlturaConsulta
                  : sModo == kInsertar    ? diseno_.AlturaInsertar
                                          : diseno_.AlturaModificar);
}

void TfrmListaNombres::btnInsertarClick()
{
  LimpiaCampos();
  sModo = kInsertar;
  ActualizaBotones();
  // The focus is given after ActualizaBotones because the group is hidden until then. The hook
  // runs last and may move the focus elsewhere.
  txtNombre->setFocus();
  AlInsertar();
}

void TfrmListaNombres::btnModificarClick()
{
  if (Registros() == 0 || !HayFilaEnfocada() || sModo != kConsulta) return;
  sModo = kModificar;
  ActualizaBotones();
  // Besides filling the fields this sets iClave, by which the save and ExisteNombre recognise the
  // row being modified.
  MuestraFila();
  txtNombre->setFocus();
  AlModificar();
}

void TfrmListaNombres::btnCancelarClick()
{
  // The mode changes first because ActualizaBotones derives everything from it. Saving and
  // deleting also end through here, not only the button.
  sModo = kConsulta;
  AlCancelar();
  ActualizaBotones();
  btnInsertar->setFocus();
}

void TfrmListaNombres::btnGuardarClick()
{
  if (sModo == kConsulta) return;
  Ejecuta([this] {
    // A false from either leaves the mode and the fields untouched, so the user goes on editing.
    if (!Valida() || !Guarda()) return;
    btnCancelarClick();
    LimpiaCampos();
    Carga();
    // The buttons are worked out again because Carga may change the count: saving the first row of
    // an empty list, btnCancelarClick still saw 0 rows and left Modificar disabled, and only now
    // does it see 1.
    ActualizaBotones();
  });
}

void TfrmListaNombres::btnEliminarClick()
{
  if (Registros() == 0 || !HayFilaEnfocada() || sModo != kConsulta) return;
  Elimina();
}

bool TfrmListaNombres::ExisteNombre(const QString& Tabla, const QString& nombre)
{
  db::TZQuery& q = dm::dmDatos->qryConsulta;
  // The query is shared through dmDatos, so it is closed before its text is replaced and again
  // once the answer is known.
  q.Close();
  q.SQL.Clear();
  // Blanks around a name do not make it another: the lists show and look up names trimmed.
  q.SQL.Add(QStringLiteral("SELECT clave FROM %1 WHERE TRIM(nombre) = :nombre").arg(Tabla));
  q.ParamByName(QStringLiteral("nombre")).setAsString(rezFunc::Recorta(nombre));
  q.Open();
  bool existe = false;
  // When inserting, one row found is enough. When modifying row 7, a result of 7 and 12 skips 7 as
  // the row itself and stops at 12.
  for (q.First(); !q.Eof() && !existe; q.Next())
    existe = sModo == kInsertar || q.FieldByName(QStringLiteral("clave")).AsInteger() != iClave;
  q.Close();
  return existe;
}

void TfrmListaNombres::EliminaMoviendoADefault(int clave, const QString& nombre, const QString& pregunta,
                                               const QString& Tabla, const QString& Columna, const QString& msgDefault)
{
  if (ui::MessageBox(pregunta, QStringLiteral("Eliminar"), ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;
  // The strings are captured by reference, so an override of Ejecuta must run the command before
  // it returns.
  Ejecuta([this, clave, &nombre, &Tabla, &Columna, &msgDefault] {
    const std::optional<int> claveDefault = Catalogos::ClaveDefault(Tabla);
    // Without a DEFAULT row the articles have nowhere to go; the exception leaves before anything
    // is deleted.
    if (!claveDefault) throw Catalogos::ESinDefault(Tabla);
    if (clave == *claveDefault) {
      MuestraError(msgDefault);
      return;
    }
    const QString cambio = Catalogos::EliminaMoviendoArticulos(Tabla, Columna, clave, *claveDefault, nombre);
    if (!cambio.isEmpty()) MuestraError(cambio);
    // Loading first means the buttons set by btnCancelarClick already count the rows that remain.
    Carga();
    btnCancelarClick();
  });
}

bool TfrmListaNombres::GuardaSiComoSeMostro(const QString& Tabla, const std::function<bool(db::TZQuery&)>& igual,
                                            const std::function<void()>& escribe,
                                            const std::optional<TNombreUnico>& unico)
{
  // A new row with no unique name has nothing to be compared with, so escribe runs without a
  // transaction opened here.
  if (sModo != kModificar && !unico) {
    escribe();
    return true;
  }
  // Both results live outside the inner block because the transaction ends with it; a message box
  // inside would keep other workstations waiting until the user answered.
  bool duplicado = false;
  QString cambio;
  {
    db::TZConnection& conn = dm::dmDatos->sqlBase;
    db::TTransaccion tr(conn);
    if (unico) {
      // A workstation saving a name meanwhile is waited for: the names read are those
      // committed by now, and none can be stored before this save ends.
      ReglasCatalogo::BloqueaCatalogo(conn);
      duplicado = ExisteNombre(Tabla, unico->Nombre);
    }
    if (!duplicado && sModo == kModificar) cambio = Catalogos::CambioDeOtraEstacion(Tabla, iClave, igual, false);
    // For a new row cambio stays empty, so only the duplicate check decides; a modified row must
    // pass both.
    if (!duplicado && cambio.isEmpty()) {
      escribe();
      tr.Commit();
    }
  }
  // Told once the locks are let go.
  if (duplicado) {
    MuestraError(unico->MsgDuplicado);
    txtNombre->setFocus();
    return false;
  }
  // Guardar then lists the rows as stored.
  if (!cambio.isEmpty()) MuestraError(cambio);
  return true;
}

bool TfrmListaNombres::GuardaSiComoSeMostro(const QString& Tabla, const QString& nombre,
                                            const std::function<void()>& escribe,
                                            const std::optional<TNombreUnico>& unico)
{
  return GuardaSiComoSeMostro(
      Tabla,
      [&nombre](db::TZQuery& q) {
        // Only the name is compared, with outer blanks dropped on both sides. A list with more
        // fields to protect passes its own igual to the other overload.
        return rezFunc::Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()) == rezFunc::Recorta(nombre);
      },
      escribe, unico);
}

void TfrmListaNombres::MuestraError(const QString& texto)
{
  ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
}

QDateTime TfrmListaNombres::Ahora()
{
  const QDateTime ahora = QDateTime::currentDateTime();
  // Taking off the milliseconds leaves a whole second: 10:15:30.482 becomes 10:15:30.000.
  return ahora.addMSecs(-ahora.time().msec());
}

// --- Hooks' defaults -----------------------------------------------------------------------

void TfrmListaNombres::LimpiaCampos() { txtNombre->clear(); }

void TfrmListaNombres::AlCancelar() { txtNombre->clear(); }

void TfrmListaNombres::ActualizaCampos(bool) {}

void TfrmListaNombres::AlInsertar() {}

void TfrmListaNombres::AlModificar() {}

void TfrmListaNombres::FilaEnfocada(int) {}

// An override can wrap the command, for example to handle what it throws; here exceptions pass
// straight to the caller.
void TfrmListaNombres::Ejecuta(const std::function<void()>& comando) { comando(); }

} // namespace ListaNombres
