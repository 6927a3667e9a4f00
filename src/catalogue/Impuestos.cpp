/*
 * Runs the window that lists, adds, changes and deletes taxes, together with the grid model that
 * shows them. CargaImpuestos reads the table into ImpuestosManager, which owns the rows; the model
 * only points at that list, so it has to be refreshed after the list changes. The grid's current
 * row becomes the manager's focused item, and changing and deleting work on that item. sModo
 * decides which controls are usable and whether saving inserts or updates, so it is set before
 * ActualizaBotones runs. A save reloads the list from the table, while a delete takes just the one
 * item out of memory.
 */
#include "catalogue/Impuestos.h"

#include "catalogue/Catalogos.h"
#include "core/dm.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"
#include "platform/ui/Formats.h"

#include <QComboBox>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTreeView>
#include <QUuid>
#include <QVBoxLayout>

using ImpuestosTypes::TImpuesto;
using ImpuestosTypes::TImpuestosManager;
using money::Currency;

namespace Impuestos {

namespace {

const QString kSeccion = QStringLiteral("Impuestos");
// The three values of sModo: browsing, adding a row and changing one. Anything but kConsulta
// counts as editing.
const QString kConsulta = QStringLiteral("Consulta");
const QString kInsertar = QStringLiteral("Insertar");
const QString kModificar = QStringLiteral("Modificar");

QString NuevoGuid() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

// The rate as a fraction, "#,##0.000000": percent / 100 is exact in millionths, since
// the percentage carries four decimals.
QString TextoTasaOCuota(Currency porcentaje)
{
  // raw() counts ten-thousandths of a percent, which is the same number as millionths of the
  // fraction, so no division is needed: 16 % is raw 160000 and comes out as 0.160000.
  const int64_t raw = porcentaje.raw();
  const bool negativo = raw < 0;
  // Negating the lowest int64_t would overflow; adding 1 before the sign change and 1 after it,
  // unsigned, gives the magnitude of any value.
  const uint64_t millonesimas = negativo ? uint64_t(-(raw + 1)) + 1 : uint64_t(raw);
  QString entero = QString::number(millonesimas / 1000000);
  // Separators go in from the right, so the positions still to come stay valid: 1234567 gets one
  // at 4, then one at 1. The i > 0 test keeps a three-digit number from starting with one.
  for (qsizetype i = entero.size() - 3; i > 0; i -= 3)
    entero.insert(i, ui::kThousandSeparator);
  // The remainder is padded to six digits; without that, 8 % (80000 millionths) would read .80000
  // instead of .080000.
  return (negativo ? QStringLiteral("-") : QString()) + entero + ui::kDecimalSeparator
         + QStringLiteral("%1").arg(millonesimas % 1000000, 6, 10, QLatin1Char('0'));
}

QString Ini() { return os::programPath(QStringLiteral("config.ini")); }

} // namespace

// Cuts spaces and control characters (codes up to 32) from both ends and leaves those inside
// alone. Text made only of them gives an empty string, because the second loop stops at b.
QString Recorta(const QString& s)
{
  qsizetype b = 0, e = s.size();
  while (b < e && s.at(b).unicode() <= 32) ++b;
  while (e > b && s.at(e - 1).unicode() <= 32) --e;
  return s.mid(b, e - b);
}

// --- Grid ------------------------------------------------------------------------------

void TImpuestosGridModel::Refresca(TImpuestosManager* Manager)
{
  // The reset makes attached views drop their indexes and read the rows again. Each item's Tag is
  // renumbered to its row, which a deletion would otherwise leave out of step. A null Manager
  // leaves an empty grid.
  beginResetModel();
  manager_ = Manager;
  if (manager_)
    for (int i = 0; i < manager_->Count(); ++i)
      manager_->Items(i)->Tag = i;
  endResetModel();
}

TImpuesto* TImpuestosGridModel::Item(int row) const
{
  // Checks the row itself because Items throws on a bad index, while callers here rely on null:
  // data() for an invalid index (row -1) and EnfocaFila for an empty list.
  if (!manager_ || row < 0 || row >= manager_->Count()) return nullptr;
  return manager_->Items(row);
}

int TImpuestosGridModel::rowCount(const QModelIndex& parent) const
{
  // The list is flat, so a valid parent, meaning a row asked for its children, has none.
  return parent.isValid() || !manager_ ? 0 : manager_->Count();
}

int TImpuestosGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TImpuestosGridModel::data(const QModelIndex& index, int role) const
{
  const TImpuesto* item = Item(index.row());
  if (!item || !index.isValid()) return {};
  if (role == Qt::TextAlignmentRole && index.column() == colImpuesto)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case colClave: return item->Clave();
    case colBlanco: return QString();
    case colNombre: return item->Nombre();
    case colImpuesto: return ui::FormatCurr(QStringLiteral("#,##0.00"), item->Impuesto());
    // The type is not stored as text; it is worked out from the SAT key on each read, so "002"
    // shows as IVA.
    case colTipo: return ImpuestosTypes::NombreTipoImpuesto(item->ClaveSat());
    case colClaveSat: return item->ClaveSat();
  }
  return {};
}

QVariant TImpuestosGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case colNombre: return QStringLiteral("Nombre");
    case colImpuesto: return QStringLiteral("Cant. Impuesto");
    case colTipo: return QStringLiteral("Tipo de impuesto");
    case colClaveSat: return QStringLiteral("Clave SAT");
  }
  // Reached by the key and blank columns, which get an empty title.
  return QString();
}

QTreeView* CreaListaImpuestos(QWidget* parent, TImpuestosGridModel* model)
{
  auto* lista = new QTreeView(parent);
  lista->setObjectName(QStringLiteral("lstImpuestos"));
  // The model goes in before the column settings below, since the header has no sections to hide
  // or size without one.
  lista->setModel(model);
  lista->setRootIsDecorated(false);
  lista->setItemsExpandable(false);
  lista->setUniformRowHeights(true);
  lista->setAllColumnsShowFocus(true);
  lista->setSelectionMode(QAbstractItemView::SingleSelection);
  lista->setSelectionBehavior(QAbstractItemView::SelectRows);
  lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lista->setColumnHidden(TImpuestosGridModel::colClave, true);
  lista->header()->setStretchLastSection(true);
  lista->setColumnWidth(TImpuestosGridModel::colBlanco, 12);
  lista->setColumnWidth(TImpuestosGridModel::colNombre, 140);
  lista->setColumnWidth(TImpuestosGridModel::colImpuesto, 100);
  lista->setColumnWidth(TImpuestosGridModel::colTipo, 110);
  return lista;
}

// --- Window ----------------------------------------------------------------------------

TfrmImpuestos::TfrmImpuestos(QWidget* owner) : QDialog(owner)
{
  // Order matters here: the grid and buttons must exist before they are connected, and FormCreate
  // comes last because it fills and switches all of them.
  setObjectName(QStringLiteral("frmImpuestos"));
  setWindowTitle(QStringLiteral("Impuestos"));
  setModal(true);
  resize(520, kAlturaConsulta);

  modelo_ = new TImpuestosGridModel(this);
  lstImpuestos = CreaListaImpuestos(this, modelo_);
  lblRegistros = new QLabel(QStringLiteral("Registros: 0"), this);
  lblRegistros->setObjectName(QStringLiteral("lblRegistros"));

  auto* botones = Catalogos::CreaBotonesEdicion(this, btnInsertar, btnModificar, btnEliminar, btnGuardar, btnCancelar);

  grpDatos = new QGroupBox(QStringLiteral("Datos del impuesto"), this);
  grpDatos->setObjectName(QStringLiteral("grpDatos"));
  txtNombre = new QLineEdit(grpDatos);
  txtNombre->setObjectName(QStringLiteral("txtNombre"));
  txtNombre->setMaxLength(15);
  cmbTipoImpuesto = new QComboBox(grpDatos);
  cmbTipoImpuesto->setObjectName(QStringLiteral("cmbTipoImpuesto"));
  cmbTipoImpuesto->addItems({QStringLiteral("IVA"), QStringLiteral("IEPS")});
  cmbFactor = new QComboBox(grpDatos);
  cmbFactor->setObjectName(QStringLiteral("cmbFactor"));
  cmbFactor->addItems({QStringLiteral("Tasa"), QStringLiteral("Cuota"), QStringLiteral("Exento")});
  txtPorcentaje = new QLineEdit(grpDatos);
  txtPorcentaje->setObjectName(QStringLiteral("txtPorcentaje"));
  // Takes up to eight digits and up to four decimals, as many as a Currency holds: 16.1234 can be
  // typed, 16.12345 and a minus sign cannot. An empty field also passes and is saved as zero.
  txtPorcentaje->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}(\\.\\d{0,4})?")), txtPorcentaje));

  auto* datos = new QFormLayout(grpDatos);
  datos->addRow(QStringLiteral("Nombre:"), txtNombre);
  datos->addRow(QStringLiteral("Tipo de Impuesto:"), cmbTipoImpuesto);
  datos->addRow(QStringLiteral("Factor:"), cmbFactor);
  datos->addRow(QStringLiteral("Porcentaje:"), txtPorcentaje);

  auto* arriba = new QHBoxLayout;
  auto* izquierda = new QVBoxLayout;
  izquierda->addWidget(lstImpuestos);
  izquierda->addWidget(lblRegistros);
  arriba->addLayout(izquierda, 1);
  arriba->addLayout(botones);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(arriba, 1);
  layout->addWidget(grpDatos);

  Catalogos::NombreEnMayusculas(txtNombre);
  connect(btnInsertar, &QPushButton::clicked, this, [this] { btnInsertarClick(); });
  connect(btnModificar, &QPushButton::clicked, this, [this] { btnModificarClick(); });
  connect(btnEliminar, &QPushButton::clicked, this, [this] { btnEliminarClick(); });
  connect(btnGuardar, &QPushButton::clicked, this, [this] { btnGuardarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  // A double click arrives even while the button is disabled, so btnModificarClick checks the mode
  // and the focused item itself.
  connect(lstImpuestos, &QAbstractItemView::doubleClicked, this, [this] { btnModificarClick(); });
  // The selection model belongs to the model set on the view; setting another model later would
  // replace it and leave this connection on the old one.
  connect(lstImpuestos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { lstImpuestosChange(); });

  FormCreate();
}

TfrmImpuestos::~TfrmImpuestos() = default;

void TfrmImpuestos::FormCreate()
{
  // The rows are loaded before ActualizaBotones, which enables changing and deleting by their
  // count. It also sets the height again, so of the restored size only the width lasts.
  const ini::TIniFile f(Ini());
  ui::RestauraPosicion(this, f, kSeccion);
  CargaImpuestos();
  sModo = kConsulta;
  ActualizaBotones();
}

void TfrmImpuestos::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Treating those as an opening would throw away an edit in progress.
  if (!event->spontaneous()) FormShow();
}

void TfrmImpuestos::FormShow()
{
  // Each opening starts in browsing mode, whatever mode the window was left in.
  btnCancelarClick();
}

void TfrmImpuestos::done(int result)
{
  // Accepting, rejecting and closing a dialog all pass through here. The position is saved before
  // the base class hides the window, and a call on a window already hidden saves nothing.
  if (isVisible()) FormClose();
  QDialog::done(result);
}

void TfrmImpuestos::FormClose()
{
  ui::GuardaPosicion(this, Ini(), kSeccion);
}

void TfrmImpuestos::CargaImpuestos()
{
  // Frees every loaded tax, so no TImpuesto pointer taken earlier may be used after this call. It
  // also forgets the focused item, so a row has to be chosen again.
  ImpuestosManager.Clear();
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT clave, nombre, impuesto, tipofactor, "));
  q.SQL.Add(QStringLiteral("ValorTasaOCuota, ClaveSat, Guid"));
  q.SQL.Add(QStringLiteral("FROM impuestos"));
  q.SQL.Add(QStringLiteral("ORDER BY nombre"));
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    TImpuesto* item = ImpuestosManager.Add();
    item->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    item->SetNombre(Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()));
    item->SetImpuesto(q.FieldByName(QStringLiteral("impuesto")).AsCurrency());
    item->SetTipoFactor(q.FieldByName(QStringLiteral("tipofactor")).AsString());
    item->SetClaveSat(q.FieldByName(QStringLiteral("ClaveSat")).AsString());
    // Trimming turns a Guid of blanks into an empty one, which btnModificarClick recognises and
    // replaces.
    item->SetGuid(Recorta(q.FieldByName(QStringLiteral("Guid")).AsString()));
  }
  q.Close();
  lblRegistros->setText(QStringLiteral("Registros: %1").arg(ImpuestosManager.Count()));
  modelo_->Refresca(&ImpuestosManager);
}

int TfrmImpuestos::Registros() const { return ImpuestosManager.Count(); }

void TfrmImpuestos::ActualizaBotones()
{
  // Derives the controls' state from sModo and the number of rows, so it has to run after either
  // changes. With no rows, only inserting is possible.
  const bool consulta = sModo == kConsulta;
  btnInsertar->setEnabled(consulta);
  btnModificar->setEnabled(consulta && Registros() > 0);
  btnEliminar->setEnabled(consulta && Registros() > 0);
  btnGuardar->setEnabled(!consulta);
  btnCancelar->setEnabled(!consulta);
  txtNombre->setReadOnly(consulta);
  // While browsing, the field gives up keyboard focus as well as editing; callers therefore set
  // the focus on it only after this method has run.
  txtNombre->setFocusPolicy(consulta ? Qt::NoFocus : Qt::StrongFocus);
  cmbFactor->setEnabled(!consulta);
  // The data group is only in view while a row is being edited.
  grpDatos->setVisible(!consulta);
  // The height follows the data group just shown or hidden; the width stays as the user left it.
  resize(width(), consulta ? kAlturaConsulta : kAlturaEdicion);
}

void TfrmImpuestos::LimpiaCampos()
{
  txtNombre->clear();
  txtPorcentaje->clear();
  // Index 0 is IVA here and Tasa below, the starting choices for a new tax.
  cmbTipoImpuesto->setCurrentIndex(0);
  cmbFactor->setCurrentIndex(0);
}

void TfrmImpuestos::btnInsertarClick()
{
  LimpiaCampos();
  sModo = kInsertar;
  ActualizaBotones();
  txtNombre->setFocus();
  // The Guid is fixed when the insertion starts, so GuardaImpuesto writes this one however often
  // validation sends the user back to the fields.
  ImpuestoGuid = NuevoGuid();
}

void TfrmImpuestos::btnModificarClick()
{
  if (Registros() == 0 || !ImpuestosManager.FocusedItem() || sModo != kConsulta) return;
  sModo = kModificar;
  ActualizaBotones();
  // Has to come before the Guid test below, because it replaces ImpuestoGuid with the row's own. A
  // row without one gets a new Guid, which reaches the table only if the user saves.
  MuestraImpuesto();
  txtNombre->setFocus();
  if (ImpuestoGuid.isEmpty()) ImpuestoGuid = NuevoGuid();
}

void TfrmImpuestos::MuestraImpuesto()
{
  // Needs a focused item; btnModificarClick has checked that there is one.
  const TImpuesto* item = ImpuestosManager.FocusedItem();
  // The key is kept apart from the grid's focus, so moving to another row during the edit does not
  // change which row the UPDATE writes.
  iClave = item->Clave();
  txtNombre->setText(item->Nombre());
  ImpuestoGuid = item->Guid();
  if (item->ClaveSat() == ImpuestosTypes::kClaveSatIva)
    cmbTipoImpuesto->setCurrentIndex(0);
  else if (item->ClaveSat() == ImpuestosTypes::kClaveSatIeps)
    cmbTipoImpuesto->setCurrentIndex(1);
  else
    cmbTipoImpuesto->setCurrentIndex(-1);
  // findText gives -1 for a factor not in the list; the box is then left without a choice and
  // ValidaImpuesto asks for one before saving.
  cmbFactor->setCurrentIndex(cmbFactor->findText(item->TipoFactor()));
  txtPorcentaje->setText(ui::CurrToStr(item->Impuesto()));
}

void TfrmImpuestos::btnCancelarClick()
{
  // Also the common way back to browsing for FormShow and btnGuardarClick. The fields keep their
  // text, which does no harm: inserting clears them and changing overwrites them.
  sModo = kConsulta;
  ActualizaBotones();
  btnInsertar->setFocus();
}

void TfrmImpuestos::btnGuardarClick()
{
  if (sModo == kConsulta || !ValidaImpuesto()) return;
  // Runs while sModo still tells an insert from an update; btnCancelarClick resets it. If the
  // write throws, the steps after it are skipped and the form stays in edit mode with its text.
  GuardaImpuesto();
  btnCancelarClick();
  LimpiaCampos();
  CargaImpuestos();
  // Needed again after the reload: the call inside btnCancelarClick still saw the old count, so
  // after saving the first tax changing and deleting would stay disabled.
  ActualizaBotones();
}

bool TfrmImpuestos::ValidaImpuesto()
{
  // Stops at the first problem, with the focus on the field to correct. The percentage is not
  // checked here.
  if (txtNombre->text().isEmpty()) {
    ui::MessageBox(QStringLiteral("Introduce el nombre del impuesto"), QStringLiteral("Error"), ui::MB_OK);
    txtNombre->setFocus();
    return false;
  }
  if (cmbFactor->currentIndex() < 0) {
    ui::MessageBox(QStringLiteral("Introduce el factor del impuesto"), QStringLiteral("Error"), ui::MB_OK);
    cmbFactor->setFocus();
    return false;
  }
  return ValidaNombre();
}

bool TfrmImpuestos::ValidaNombre()
{
  // Only unaccented letters and digits pass: IVA16 is accepted, while "IVA 16" stops at the space
  // and "IVA-16" at the hyphen. An empty name would pass, so ValidaImpuesto tests for that first.
  for (const QChar c : txtNombre->text()) {
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) continue;
    const QString texto = c == u' ' ? QStringLiteral("El nombre de la unidad no debe llevar espacios.")
                                    : QStringLiteral("El nombre de la unidad no debe llevar el caracter \"%1\"").arg(c);
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    txtNombre->setFocus();
    return false;
  }
  return true;
}

void TfrmImpuestos::GuardaImpuesto()
{
  // Text that cannot be read as a number, an empty field included, becomes 0.
  const Currency porcentaje = ui::StrToCurrDef(txtPorcentaje->text(), Currency());
  const QString claveSat = cmbTipoImpuesto->currentText() == QStringLiteral("IVA") ? ImpuestosTypes::kClaveSatIva
                                                                                    : ImpuestosTypes::kClaveSatIeps;
  db::TZQuery q(&dm::dmDatos->sqlBase);
  if (sModo == kInsertar) {
    q.SQL.Add(QStringLiteral("INSERT INTO impuestos (Nombre, Impuesto, TipoFactor,"));
    q.SQL.Add(QStringLiteral("ValorTasaOCuota, TrasladadoRetenido, ImpuestoLocal, ClaveSat, Guid) VALUES("));
    // The two literals are written only on insertion; the UPDATE does not name TrasladadoRetenido
    // or ImpuestoLocal, so a changed row keeps its values.
    q.SQL.Add(QStringLiteral(":Nombre, :Impuesto, :TipoFactor, :ValorTasaOCuota, 'T', '0', :ClaveSat, :Guid)"));
  } else {
    q.SQL.Add(QStringLiteral("UPDATE impuestos SET nombre = :Nombre,"));
    q.SQL.Add(QStringLiteral("Impuesto = :Impuesto,"));
    q.SQL.Add(QStringLiteral("TipoFactor = :TipoFactor,"));
    q.SQL.Add(QStringLiteral("ValorTasaOCuota = :ValorTasaOCuota,"));
    q.SQL.Add(QStringLiteral("ClaveSat = :ClaveSat,"));
    q.SQL.Add(QStringLiteral("Guid = :Guid"));
    q.SQL.Add(QStringLiteral("WHERE clave = :clave"));
    // Set inside this branch because the INSERT has no such parameter; the ones below are common
    // to both statements.
    q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  }
  q.ParamByName(QStringLiteral("Nombre")).setAsString(txtNombre->text());
  q.ParamByName(QStringLiteral("Impuesto")).setAsCurrency(porcentaje);
  q.ParamByName(QStringLiteral("TipoFactor")).setAsString(cmbFactor->currentText());
  // The same rate is stored twice, as a percentage and as fraction text: 16 goes with 0.160000.
  // Both come from porcentaje, so they agree.
  q.ParamByName(QStringLiteral("ValorTasaOCuota")).setAsString(TextoTasaOCuota(porcentaje));
  q.ParamByName(QStringLiteral("ClaveSat")).setAsString(claveSat);
  q.ParamByName(QStringLiteral("Guid")).setAsString(ImpuestoGuid);
  q.ExecSQL();
}

void TfrmImpuestos::btnEliminarClick()
{
  TImpuesto* item = ImpuestosManager.FocusedItem();
  if (Registros() == 0 || !item || sModo != kConsulta) return;

  // Articles point at the tax by its key; removing it would leave them pointing at nothing.
  const QString enUso = QStringLiteral("El impuesto seleccionado está asignado a uno o más artículos, no se puede eliminar");
  db::TZQuery q(&dm::dmDatos->sqlBase);
  // One row is enough to know the tax is in use. Asking before the confirmation spares the user a
  // question whose answer could not be carried out.
  q.SQL.setText(QStringLiteral("SELECT FIRST 1 1 FROM articulosimpuestos WHERE impuesto = :clave"));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(item->Clave());
  q.Open();
  const bool usado = !q.IsEmpty();
  q.Close();
  if (usado) {
    ui::MessageBox(enUso, QStringLiteral("Eliminar"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }

  if (ui::MessageBox(QStringLiteral("Se eliminará el impuesto seleccionado"), QStringLiteral("Eliminar"),
                     ui::MB_OKCANCEL) != ui::IDOK)
    return;

  // The same condition again inside the delete, for an article given the tax meanwhile.
  q.SQL.Clear();
  q.SQL.Add(QStringLiteral("DELETE FROM IMPUESTOS"));
  q.SQL.Add(QStringLiteral("WHERE clave = :clave"));
  q.SQL.Add(QStringLiteral("AND NOT EXISTS (SELECT 1 FROM articulosimpuestos WHERE impuesto = :clave)"));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(item->Clave());
  q.ExecSQL();
  // Nothing was deleted, so the item stays in the list and the grid.
  if (q.RowsAffected() == 0) {
    ui::MessageBox(enUso, QStringLiteral("Eliminar"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }

  // The position is taken first because Delete frees the item, and item must not be used after
  // that.
  const int fila = ImpuestosManager.IndexOf(item);
  ImpuestosManager.Delete(fila);
  modelo_->Refresca(&ImpuestosManager);
  lblRegistros->setText(QStringLiteral("Registros: %1").arg(Registros()));
  // Focus goes to the row that moved up, or to the new last one: of three rows, deleting row 0
  // focuses 0 and deleting row 2 focuses 1. Deleting the only row gives -1, which clears the
  // focus.
  EnfocaFila(fila < Registros() ? fila : Registros() - 1);
  ActualizaBotones();
}

void TfrmImpuestos::EnfocaFila(int row)
{
  // Set directly as well as through the grid, since the grid's signal comes only when its current
  // row changes. Row -1 gives null here and leaves the grid alone.
  ImpuestosManager.SetFocusedItem(modelo_->Item(row));
  if (row < 0) return;
  const QModelIndex index = modelo_->index(row, TImpuestosGridModel::colNombre);
  lstImpuestos->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrmImpuestos::lstImpuestosChange()
{
  const QModelIndex actual = lstImpuestos->currentIndex();
  // Without a current row the focus becomes null, which the change and delete handlers take as
  // nothing to work on.
  ImpuestosManager.SetFocusedItem(actual.isValid() ? modelo_->Item(actual.row()) : nullptr);
}

} // namespace Impuestos
