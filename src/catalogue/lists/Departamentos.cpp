/*
 * Shows the departments table in a grid and adds, renames and deletes its rows, on top of the
 * name-list window TfrmListaNombres. CargaDepartamentos fills the model, which owns the items, and
 * MuestraDepartamento copies the focused one into iClave, NombreMostrado and DepartamentoGuid.
 * GuardaDepartamento works from those fields and the text box rather than from the grid, so they
 * must belong to the row being edited when it runs. sModo decides whether a save is an UPDATE or
 * an INSERT and in which form the name is stored.
 */
#include "catalogue/lists/Departamentos.h"

#include "catalogue/Catalogos.h"
#include "catalogue/lists/Impuestos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Posicion.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QUuid>

using DepartamentosTypes::TDepartamentoItem;

namespace Departamentos {

namespace {

const QString kSeccion = QStringLiteral("Departamentos");
// Handed to the shared helpers for lookups, saving and deleting. The SQL in this class spells the
// table name out itself, so a rename has to touch both.
const QString kTabla = QStringLiteral("departamentos");

using rezFunc::NuevoGuid;

} // namespace

// --- Grid ----------------------------------------------------------------------------------

void TDepartamentosModel::Asigna(std::vector<std::unique_ptr<TDepartamentoItem>> items)
{
  // The old items are destroyed inside the reset, so a pointer obtained from Item before this call
  // must not be used afterwards.
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

TDepartamentoItem* TDepartamentosModel::Item(int row) const
{
  // Gives null for a row outside the list, including the -1 of an invalid index, which data relies
  // on.
  return row >= 0 && row < int(items_.size()) ? items_[size_t(row)].get() : nullptr;
}

int TDepartamentosModel::rowCount(const QModelIndex& parent) const
{
  // The list is flat: a valid parent is a row, and rows have no children.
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

TfrmDepartamentos::TfrmDepartamentos(QWidget* owner)
    : TfrmListaNombres(owner, {.Nombre = QStringLiteral("frmDepartamentos"),
                               .Titulo = QStringLiteral("Departamentos"),
                               .Lista = QStringLiteral("lstDepartamentos"),
                               .Grupo = QStringLiteral("grpDepartamento"),
                               .TituloGrupo = QStringLiteral("Departamento"),
                               .EtiquetaNombre = QStringLiteral("&Nombre:"),
                               .LargoNombre = 15,
                               .Ancho = 400,
                               .AlturaConsulta = kAlturaConsulta,
                               .AlturaInsertar = kAlturaInsertar,
                               .AlturaModificar = kAlturaModificar})
{
  lstDepartamentos = lista_;
  grpDepartamento = grupo_;
  modelo_ = new TDepartamentosModel(this);
  AsignaModelo(modelo_, TDepartamentosModel::colClave);
  lstDepartamentos->setColumnWidth(TDepartamentosModel::colBlanco, 12);

  // Needs modelo_ and lstDepartamentos already set, since it loads the grid at once.
  FormCreate();
}

TfrmDepartamentos::~TfrmDepartamentos() = default;

void TfrmDepartamentos::FormCreate()
{
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::RestauraPosicion(this, f, kSeccion);
  sModo = kConsulta;
  rezFunc::ProtegeAccion([this] { CargaDepartamentos(); });
  ActualizaBotones();
}

void TfrmDepartamentos::FormClose()
{
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion);
}

void TfrmDepartamentos::Ejecuta(const std::function<void()>& comando) { rezFunc::ProtegeAccion(comando); }

// Empties the grid and the count first, so a query that fails leaves an empty list instead of
// outdated rows. The new rows are gathered aside and reach the model in a single reset.
void TfrmDepartamentos::CargaDepartamentos()
{
  modelo_->Asigna({});
  MuestraRegistros(0);
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT clave, nombre, Guid FROM departamentos ORDER BY nombre"));
  q.Open();
  std::vector<std::unique_ptr<TDepartamentoItem>> items;
  for (q.First(); !q.Eof(); q.Next()) {
    auto item = std::make_unique<TDepartamentoItem>();
    item->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    item->Nombre = rezFunc::Recorta(q.FieldByName(QStringLiteral("nombre")).AsString());
    item->Guid = rezFunc::Recorta(q.FieldByName(QStringLiteral("Guid")).AsString());
    items.push_back(std::move(item));
  }
  q.Close();
  // The count is taken before the move on the next line, which leaves items without its rows.
  MuestraRegistros(int(items.size()));
  modelo_->Asigna(std::move(items));
  MuestraDepartamento();
}

// The item still belongs to the model and lives until the next Asigna.
TDepartamentoItem* TfrmDepartamentos::ItemEnfocado() const
{
  const QModelIndex actual = lstDepartamentos->currentIndex();
  return actual.isValid() ? modelo_->Item(actual.row()) : nullptr;
}

void TfrmDepartamentos::MuestraDepartamento()
{
  const TDepartamentoItem* item = ItemEnfocado();
  // With no row focused, the key, name and Guid of the last one shown stay in place.
  if (!item) return;
  iClave = item->Clave;
  txtNombre->setText(item->Nombre);
  NombreMostrado = item->Nombre;
  DepartamentoGuid = item->Guid;
}

// Replaces the Guid left by the row last shown, which the INSERT would otherwise store a second
// time.
void TfrmDepartamentos::AlInsertar() { DepartamentoGuid = NuevoGuid(); }

void TfrmDepartamentos::AlModificar()
{
  // The UPDATE writes the Guid column every time, so a row that has none gets one here, while an
  // existing one is kept.
  if (DepartamentoGuid.isEmpty()) DepartamentoGuid = NuevoGuid();
}

// The checks do not stop at the first failure: clearing the name of DEFAULT while modifying shows
// the missing-name message and then the DEFAULT one. The table is searched for a duplicate only
// when the name is not blank.
bool TfrmDepartamentos::ValidaDepartamento()
{
  bool valido = true;
  // A name of blanks alone would be stored empty.
  if (rezFunc::Recorta(txtNombre->text()).isEmpty()) {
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
    // Without a known DEFAULT key there is no telling whether this row is the protected one, so
    // the check throws instead of letting the change pass.
    if (!claveDefault) throw Catalogos::ESinDefault(kTabla);
    if (iClave == *claveDefault) {
      MuestraError(QStringLiteral("No se puede Modificar el departamento DEFAULT."));
      valido = false;
    }
  }
  return valido;
}

bool TfrmDepartamentos::ExisteDepartamento() { return ExisteNombre(kTabla, NombreAGuardar()); }

// The duplicate check, the SQL parameter and TNombreUnico all take the name from here, so the name
// tested is the name written.
QString TfrmDepartamentos::NombreAGuardar() const
{
  // A new name is stored trimmed, a modified one as typed.
  return sModo == kInsertar ? rezFunc::Recorta(txtNombre->text()) : txtNombre->text();
}

bool TfrmDepartamentos::GuardaDepartamento()
{
  db::TZQuery q(&dm::dmDatos->sqlBase);
  if (sModo == kModificar) {
    q.SQL.Add(QStringLiteral("UPDATE departamentos SET nombre = :nombre,"));
    q.SQL.Add(QStringLiteral("fecha_umov = :fecha,"));
    q.SQL.Add(QStringLiteral("Guid = :guid"));
    q.SQL.Add(QStringLiteral("WHERE clave = :clave"));
    // Bound in this branch alone, as the INSERT has no :clave; the three parameters after the
    // branches are common to both statements.
    q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  } else {
    q.SQL.Add(QStringLiteral("INSERT INTO departamentos (nombre, fecha_umov, Guid) VALUES("));
    q.SQL.Add(QStringLiteral(":nombre, :fecha, :guid)"));
    q.SQL.Add(QStringLiteral("RETURNING clave"));
  }
  q.ParamByName(QStringLiteral("nombre")).setAsString(NombreAGuardar());
  q.ParamByName(QStringLiteral("fecha")).setAsDateTime(Ahora());
  q.ParamByName(QStringLiteral("guid")).setAsString(DepartamentoGuid);
  // The statement is passed as a callback, so GuardaSiComoSeMostro decides when it runs. If it
  // answers false, the save ends with iClave unchanged.
  if (!GuardaSiComoSeMostro(kTabla, NombreMostrado, [&q] { q.ExecSQL(); },
                            TNombreUnico{NombreAGuardar(), QStringLiteral("El departamento ya existe")}))
    return false;
  // The key generated by the INSERT comes back through RETURNING, so iClave now names the new row.
  if (sModo == kInsertar) iClave = q.FieldByName(QStringLiteral("clave")).AsInteger();
  return true;
}

// Call it with a row focused, as ItemEnfocado gives null otherwise. Key and name come from the
// grid item, not from the text box, which may hold other text.
void TfrmDepartamentos::Elimina()
{
  EliminaMoviendoADefault(ItemEnfocado()->Clave, ItemEnfocado()->Nombre,
                          QStringLiteral("Se eliminará el departamento seleccionado"), kTabla,
                          QStringLiteral("departamento"), QStringLiteral("No se puede Eliminar el departamento DEFAULT."));
}

} // namespace Departamentos
