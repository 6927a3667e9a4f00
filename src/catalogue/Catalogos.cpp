/*
 * Lists, adds, renames and deletes the names of one of five attribute tables, and supplies lookup
 * and delete helpers for name lists with a DEFAULT row. Tipo selects an entry of DatosCatalogo,
 * which gives the captions, messages and table names used throughout. The window fills in the
 * steps of its base TfrmListaNombres: loading puts the rows in TCatalogosModel, and showing a row
 * copies it to iClave, txtNombre and NombreMostrado. Saving and deleting pass the name as it was
 * shown, so that a change made at another workstation is noticed before anything is written.
 */
#include "catalogue/Catalogos.h"

#include "catalogue/ReglasCatalogo.h"
#include "catalogue/lists/Impuestos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZDbError.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QTreeView>

namespace Catalogos {

namespace {

const QString kSeccion = QStringLiteral("Catalogos");

} // namespace

const TDatosCatalogo& DatosCatalogo(int Tipo)
{
  // The entries are indexed by the TTipoCatalogo values, so both must keep the same order: 3 gives
  // colores, while -1 or 5 falls back to entry 0. Table and column names go into the SQL as text,
  // so they have to remain constants of the program.
  static const TDatosCatalogo kDatos[] = {
      {QStringLiteral("Catálogos"), QStringLiteral("Catálogo"), QStringLiteral("Catalogos"),
       QStringLiteral("catalogos"), QStringLiteral("catalogo"), QStringLiteral("Introduce un Catálogo"),
       QStringLiteral("El Catálogo ya existe"), QStringLiteral("No se puede Eliminar el Catálogo DEFAULT.")},
      {QStringLiteral("Marcas"), QStringLiteral("Marca"), QStringLiteral("marcas"), QStringLiteral("marcas"),
       QStringLiteral("marca"), QStringLiteral("Introduce una Marca"), QStringLiteral("La Marca ya existe"),
       QStringLiteral("No se puede Eliminar la Marca DEFAULT.")},
      {QStringLiteral("Modelos"), QStringLiteral("Modelo"), QStringLiteral("modelos"), QStringLiteral("modelos"),
       QStringLiteral("modelo"), QStringLiteral("Introduce un Modelo"), QStringLiteral("El Modelo ya existe"),
       QStringLiteral("No se puede Eliminar el Modelo DEFAULT.")},
      {QStringLiteral("Colores"), QStringLiteral("Color"), QStringLiteral("colores"), QStringLiteral("colores"),
       QStringLiteral("color"), QStringLiteral("Introduce un Color"), QStringLiteral("El Color ya existe"),
       QStringLiteral("No se puede Eliminar el Color DEFAULT.")},
      {QStringLiteral("Tallas"), QStringLiteral("Talla"), QStringLiteral("tallas"), QStringLiteral("tallas"),
       QStringLiteral("talla"), QStringLiteral("Introduce una Talla"), QStringLiteral("La Talla ya existe"),
       QStringLiteral("No se puede Eliminar la Talla DEFAULT")},
  };
  return kDatos[Tipo >= tcCatalogos && Tipo <= tcTallas ? Tipo : tcCatalogos];
}

// --- Name lists with a DEFAULT row ---------------------------------------------------------

ESinDefault::ESinDefault(const QString& Tabla)
    : mensaje_(QStringLiteral("No existe el registro DEFAULT en %1").arg(Tabla.toLower()).toUtf8())
{
}

std::optional<int> ClaveDefault(const QString& Tabla)
{
  const QVariant clave =
      db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM ") + Tabla + QStringLiteral("\nWHERE nombre = 'DEFAULT'"))
          .Escalar();
  // An invalid value means that no row is named DEFAULT; the empty optional keeps that apart from
  // a real key, whatever its number.
  if (!clave.isValid()) return std::nullopt;
  return clave.toInt();
}

// WITH LOCK holds the row until the transaction ends, not just until this function returns. What
// Igual found therefore still holds when the caller updates or deletes the row in the same
// transaction.
QString CambioDeOtraEstacion(const QString& Tabla, int Clave, const std::function<bool(db::TZQuery&)>& Igual,
                             bool AlEliminar)
{
  db::TSql fila(dm::dmDatos->sqlBase, QStringLiteral("SELECT * FROM %1 WHERE clave = :clave WITH LOCK").arg(Tabla));
  db::TZQuery& q = fila.p(QStringLiteral("clave"), Clave).Abre();
  // Tested before Igual, which reads the fields of the current row and needs one to be there.
  if (q.Eof())
    return AlEliminar ? QStringLiteral("El registro ya no existe: otra estación lo eliminó.")
                      : QStringLiteral("El registro ya no existe: otra estación lo eliminó. No se guardó nada.");
  if (!Igual(q))
    return AlEliminar ? QStringLiteral("Otra estación cambió el registro después de mostrarlo aquí. No se eliminó.")
                      : QStringLiteral("Otra estación cambió el registro mientras se editaba aquí. No se guardó nada.");
  return {};
}

// The order matters: lock the catalogue, check the row, move the articles, delete the row, commit.
// With Columna marca, Clave 7 and ClaveDefault 1, articles with marca 7 get marca 1, and then row
// 7 goes. An early return skips Commit, and by then only locks have been taken.
QString EliminaMoviendoArticulos(const QString& Tabla, const QString& Columna, int Clave, int ClaveDefault,
                                 const QString& Nombre)
{
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  // The articles stay where they were when the row cannot go.
  db::TTransaccion tr(conn);
  // An article save choosing the row meanwhile is waited for, and its article moved too; a save
  // after this one finds the row gone.
  ReglasCatalogo::BloqueaCatalogo(conn);
  const QString cambio = CambioDeOtraEstacion(
      Tabla, Clave,
      [&Nombre](db::TZQuery& q) {
        // Both sides are trimmed because the window shows trimmed names; blanks around the stored
        // name must not count as a change.
        return rezFunc::Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()) == rezFunc::Recorta(Nombre);
      },
      true);
  if (!cambio.isEmpty()) return cambio;
  // Both %1 markers are replaced by the single arg call. The articles move before the delete, so
  // none is left pointing at a missing row.
  db::TSql(conn, QStringLiteral("UPDATE articulos SET %1 = :default WHERE %1 = :clave").arg(Columna))
      .p(QStringLiteral("default"), ClaveDefault)
      .p(QStringLiteral("clave"), Clave)
      .Ejecuta();
  db::TSql(conn, QStringLiteral("DELETE FROM %1 WHERE clave = :clave").arg(Tabla)).p(QStringLiteral("clave"), Clave).Ejecuta();
  tr.Commit();
  return {};
}

// --- Grid ----------------------------------------------------------------------------------

void TCatalogosModel::Asigna(std::vector<TCatalogoNodo> filas)
{
  beginResetModel();
  filas_ = std::move(filas);
  // The old row number would put the marker on an unrelated row of the new list.
  enfocada_ = -1;
  endResetModel();
}

// Also serves as the range check of the model: null for a row outside the list, including the -1
// of an invalid index. The pointer leads into filas_ and is good only until the next Asigna.
const TCatalogoNodo* TCatalogosModel::Nodo(int row) const
{
  return row >= 0 && row < int(filas_.size()) ? &filas_[size_t(row)] : nullptr;
}

void TCatalogosModel::SetCampo(const QString& campo)
{
  campo_ = campo;
  Q_EMIT headerDataChanged(Qt::Horizontal, colNombre, colNombre);
}

void TCatalogosModel::SetFilaEnfocada(int row)
{
  // The old row must be repainted to lose its arrow and the new one to gain it: going from 2 to 5
  // signals both. enfocada_ changes before the signals because data reads it, and a row of -1 is
  // skipped by Nodo.
  const int anterior = enfocada_;
  enfocada_ = row;
  for (int r : {anterior, row})
    if (Nodo(r)) Q_EMIT dataChanged(index(r, colMarca), index(r, colMarca), {Qt::DecorationRole});
}

// The table is flat: a valid parent is a cell, and cells have no children.
int TCatalogosModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(filas_.size()); }

int TCatalogosModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TCatalogosModel::data(const QModelIndex& index, int role) const
{
  const TCatalogoNodo* nodo = Nodo(index.row());
  if (!nodo) return {};
  if (role == Qt::DecorationRole && index.column() == colMarca && index.row() == enfocada_)
    return QApplication::style()->standardIcon(QStyle::SP_ArrowRight);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case colClave: return nodo->Clave;
    case colNombre: return nodo->Nombre;
  }
  // Reached by the marker column, which shows an icon and no text.
  return QString();
}

QVariant TCatalogosModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == colNombre ? campo_ : QString();
}

// --- Window --------------------------------------------------------------------------------

TfrmCatalogos::TfrmCatalogos(QWidget* owner)
    : TfrmListaNombres(owner, {.Nombre = QStringLiteral("frmCatalogos"),
                               .Titulo = QString(),  // the list's, on showing
                               .Lista = QStringLiteral("lstCatalogos"),
                               .Grupo = QStringLiteral("grpCatalogo"),
                               .TituloGrupo = QString(),  // the list's, on showing
                               .EtiquetaNombre = QStringLiteral("&Nombre:"),
                               .LargoNombre = kLargoNombre,
                               .Ancho = 420,
                               .AlturaConsulta = kAlturaConsulta,
                               .AlturaInsertar = kAlturaEdicion,
                               .AlturaModificar = kAlturaEdicion,
                               .EscapeCierraAlEditar = true})
{
  lstCatalogos = lista_;
  grpCatalogo = grupo_;
  modelo_ = new TCatalogosModel(this);
  AsignaModelo(modelo_, TCatalogosModel::colClave);
  // The width is set after AsignaModelo, since a header without a model has no section to resize.
  lstCatalogos->setColumnWidth(TCatalogosModel::colMarca, 24);

  FormCreate();
}

TfrmCatalogos::~TfrmCatalogos() = default;

void TfrmCatalogos::FormCreate()
{
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::RestauraPosicion(this, f, kSeccion);
  sModo = kConsulta;
}

// Tipo is read here and not in the constructor because the caller sets it on the finished window.
// The captions and the rows therefore follow the kind chosen at each showing.
void TfrmCatalogos::FormShow()
{
  const TDatosCatalogo& datos = DatosCatalogo(Tipo);
  setWindowTitle(datos.Titulo);
  grpCatalogo->setTitle(datos.Campo);
  modelo_->SetCampo(datos.Campo);
  rezFunc::ProtegeAccion([this] { CargaCatalogo(); });
  btnCancelarClick();
}

void TfrmCatalogos::FormClose()
{
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion);
}

void TfrmCatalogos::Ejecuta(const std::function<void()>& comando) { rezFunc::ProtegeAccion(comando); }

void TfrmCatalogos::FilaEnfocada(int row) { modelo_->SetFilaEnfocada(row); }

void TfrmCatalogos::CargaCatalogo()
{
  // The grid and the count are emptied before the query, so if it fails no rows of an earlier load
  // or another kind stay on screen.
  modelo_->Asigna({});
  MuestraRegistros(0);
  db::TSql consulta(dm::dmDatos->sqlBase,
                    QStringLiteral("SELECT clave, nombre FROM %1 ORDER BY nombre").arg(DatosCatalogo(Tipo).Tabla));
  std::vector<TCatalogoNodo> filas;
  for (db::TZQuery& q = consulta.Abre(); !q.Eof(); q.Next())
    filas.push_back({q.FieldByName(QStringLiteral("clave")).AsInteger(),
                     rezFunc::Recorta(q.FieldByName(QStringLiteral("nombre")).AsString())});
  // The count is taken before filas is moved into the model, after which its size can no longer be
  // relied on.
  MuestraRegistros(int(filas.size()));
  modelo_->Asigna(std::move(filas));
  MuestraCatalogo();
}

const TCatalogoNodo* TfrmCatalogos::NodoEnfocado() const
{
  const QModelIndex actual = lstCatalogos->currentIndex();
  return actual.isValid() ? modelo_->Nodo(actual.row()) : nullptr;
}

// Without a focused row the key and the name keep their previous values. NombreMostrado keeps the
// name as loaded while txtNombre is edited; GuardaCatalogo needs it to tell whether the stored row
// has changed.
void TfrmCatalogos::MuestraCatalogo()
{
  const TCatalogoNodo* nodo = NodoEnfocado();
  if (!nodo) return;
  iClave = nodo->Clave;
  txtNombre->setText(nodo->Nombre);
  NombreMostrado = nodo->Nombre;
}

bool TfrmCatalogos::ValidaCatalogo()
{
  const TDatosCatalogo& datos = DatosCatalogo(Tipo);
  // A name of blanks alone would be stored empty.
  if (NombreAGuardar().isEmpty()) {
    MuestraError(datos.MsgVacio);
    txtNombre->setFocus();
    return false;
  }
  // Compares the trimmed name, the same text GuardaCatalogo stores. The save hands over the name
  // and the duplicate message again, as another workstation may add the name after this check.
  if (ExisteNombre(datos.Tabla, NombreAGuardar())) {
    MuestraError(datos.MsgDuplicado);
    txtNombre->setFocus();
    return false;
  }
  return true;
}

QString TfrmCatalogos::NombreAGuardar() const
{
  // The article window looks names up trimmed: blanks around one would make it a name no
  // article finds, and a second row of the same name.
  return rezFunc::Recorta(txtNombre->text());
}

// Prepares an UPDATE of row iClave when modifying and an INSERT in any other mode. The INSERT
// names no clave, so the database has to supply the key.
bool TfrmCatalogos::GuardaCatalogo()
{
  const TDatosCatalogo& datos = DatosCatalogo(Tipo);
  db::TZQuery q(&dm::dmDatos->sqlBase);
  if (sModo == kModificar) {
    q.SQL.Add(QStringLiteral("UPDATE %1 SET nombre = :nombre,").arg(datos.Tabla));
    q.SQL.Add(QStringLiteral("fecha_umov = :fecha"));
    q.SQL.Add(QStringLiteral("WHERE clave = :clave"));
    // Set inside this branch because only the UPDATE has a clave parameter; nombre and fecha occur
    // in both statements and are set below.
    q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  } else {
    q.SQL.Add(QStringLiteral("INSERT INTO %1 (nombre, fecha_umov, estatus) VALUES(").arg(datos.TablaInsercion));
    q.SQL.Add(QStringLiteral(":nombre, :fecha, 'A')"));
  }
  q.ParamByName(QStringLiteral("nombre")).setAsString(NombreAGuardar());
  q.ParamByName(QStringLiteral("fecha")).setAsDateTime(Ahora());
  // The statement runs only when GuardaSiComoSeMostro calls the lambda. The lambda refers to the
  // local q, so it must not be kept beyond this call.
  return GuardaSiComoSeMostro(datos.Tabla, NombreMostrado, [&q] { q.ExecSQL(); },
                              TNombreUnico{NombreAGuardar(), datos.MsgDuplicado});
}

// Needs a focused row, whose key and name come from the grid and not from txtNombre, where the
// text may have been edited. Tabla and Columna are different names: for tcMarcas the row is in
// marcas, and articulos points at it through marca.
void TfrmCatalogos::Elimina()
{
  const TDatosCatalogo& datos = DatosCatalogo(Tipo);
  EliminaMoviendoADefault(NodoEnfocado()->Clave, NodoEnfocado()->Nombre, QStringLiteral("Se eliminará el Catalogo seleccionado"),
                          datos.Tabla, datos.Columna, datos.MsgDefault);
}

} // namespace Catalogos
