/*
 * Lists the rows of table impuestos in a grid and lets the user add, change and delete them, with
 * the base form reaching this code through overridden hooks. CargaImpuestos fills
 * ImpuestosManager, the grid model reads that same list, and the list's focused item is the row
 * that editing and deleting act on. MuestraImpuesto also remembers the values shown, which
 * GuardaImpuesto passes on for comparison with the stored row; Elimina makes the same comparison
 * inside its transaction. The model copies no items, so Refresca must follow a change to the list.
 */
#include "catalogue/lists/Impuestos.h"

#include "catalogue/Catalogos.h"
#include "catalogue/ReglasCatalogo.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"
#include "platform/ui/Formats.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTreeView>
#include <QUuid>

using ImpuestosTypes::TImpuesto;
using ImpuestosTypes::TImpuestosManager;
using money::Currency;

namespace Impuestos {

namespace {

// Section of the configuration file for the window position; FormCreate reads it and FormClose
// writes it, so both must use the same name.
const QString kSeccion = QStringLiteral("Impuestos");
const QString kTabla = QStringLiteral("impuestos");

// The tax as stored now has the name, percentage, factor and type (ClaveSat) the grid showed.
bool ComoSeMostro(db::TZQuery& q, const QString& nombre, Currency impuesto, const QString& factor,
                  const QString& claveSat)
{
  // Texts go through Recorta on both sides, so a difference that it removes does not count as a
  // change; the percentage must match exactly.
  return rezFunc::Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()) == rezFunc::Recorta(nombre) &&
         q.FieldByName(QStringLiteral("impuesto")).AsCurrency() == impuesto &&
         rezFunc::Recorta(q.FieldByName(QStringLiteral("tipofactor")).AsString()) == rezFunc::Recorta(factor) &&
         rezFunc::Recorta(q.FieldByName(QStringLiteral("ClaveSat")).AsString()) == rezFunc::Recorta(claveSat);
}

using rezFunc::NuevoGuid;

// The rate as a fraction, "#,##0.000000": percent / 100 is exact in millionths, since
// the percentage carries four decimals.
QString TextoTasaOCuota(Currency porcentaje)
{
  // The raw value counts ten-thousandths of a percent, which are millionths of the fraction: 16 %
  // is raw 160000 and gives 0 and 160000, that is 0.160000. No floating point is involved, so
  // nothing is rounded.
  const int64_t raw = porcentaje.raw();
  const bool negativo = raw < 0;
  // Adding 1 before negating and again afterwards keeps the lowest int64_t value from overflowing,
  // since its positive counterpart does not fit the signed type.
  const uint64_t millonesimas = negativo ? uint64_t(-(raw + 1)) + 1 : uint64_t(raw);
  QString entero = QString::number(millonesimas / 1000000);
  // Works from the right so that an inserted separator does not shift the positions still to come:
  // 123456 gets one at 3, 1234567 at 4 and then at 1. The loop stops before 0, so none leads the
  // number.
  for (qsizetype i = entero.size() - 3; i > 0; i -= 3)
    entero.insert(i, ui::kThousandSeparator);
  // The remainder is padded to six digits, or 0.5 % (raw 5000) would lose its leading zeros; it
  // must read 005000.
  return (negativo ? QStringLiteral("-") : QString()) + entero + ui::kDecimalSeparator
         + QStringLiteral("%1").arg(millonesimas % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace

// --- Grid ------------------------------------------------------------------------------

void TImpuestosGridModel::Refresca(TImpuestosManager* Manager)
{
  // The reset makes attached views drop their indexes and read everything again, so selection has
  // to be set after this call, as Elimina does through EnfocaFila.
  beginResetModel();
  manager_ = Manager;
  // Tags are renumbered from 0 on each refresh, because a deletion moves the later items up one
  // row.
  if (manager_)
    for (int i = 0; i < manager_->Count(); ++i)
      manager_->Items(i)->Tag = i;
  endResetModel();
}

TImpuesto* TImpuestosGridModel::Item(int row) const
{
  // Any row out of range gives null, including the -1 of an invalid index; data and EnfocaFila
  // rely on this instead of checking the row first.
  if (!manager_ || row < 0 || row >= manager_->Count()) return nullptr;
  return manager_->Items(row);
}

int TImpuestosGridModel::rowCount(const QModelIndex& parent) const
{
  // The list is flat: only the invalid root index has children, otherwise the tree view would find
  // the same rows again under each row.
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
    // Two decimals only, although the value may carry four: 10.6667 is not shown in full here.
    // Comparisons therefore use the item's own value and not this text.
    case colImpuesto: return ui::FormatCurr(QStringLiteral("#,##0.00"), item->Impuesto());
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
  return QString();
}

QTreeView* CreaListaImpuestos(QWidget* parent, TImpuestosGridModel* model)
{
  auto* lista = ListaNombres::CreaVista(parent, QStringLiteral("lstImpuestos"));
  // The model goes in first: columns can be hidden or sized only once the header has sections, and
  // those come from the model.
  lista->setModel(model);
  lista->setColumnHidden(TImpuestosGridModel::colClave, true);
  AnchosListaImpuestos(lista);
  return lista;
}

void AnchosListaImpuestos(QTreeView* lista)
{
  lista->setColumnWidth(TImpuestosGridModel::colBlanco, 12);
  lista->setColumnWidth(TImpuestosGridModel::colNombre, 140);
  lista->setColumnWidth(TImpuestosGridModel::colImpuesto, 100);
  lista->setColumnWidth(TImpuestosGridModel::colTipo, 110);
}

// --- Window ----------------------------------------------------------------------------

TfrmImpuestos::TfrmImpuestos(QWidget* owner)
    : TfrmListaNombres(owner, {.Nombre = QStringLiteral("frmImpuestos"),
                               .Titulo = QStringLiteral("Impuestos"),
                               .Lista = QStringLiteral("lstImpuestos"),
                               .Grupo = QStringLiteral("grpDatos"),
                               .TituloGrupo = QStringLiteral("Datos del impuesto"),
                               .EtiquetaNombre = QStringLiteral("Nombre:"),
                               .LargoNombre = 15,
                               .Ancho = 520,
                               .AlturaConsulta = kAlturaConsulta,
                               .AlturaInsertar = kAlturaEdicion,
                               .AlturaModificar = kAlturaEdicion})
{
  // The base constructor has already built the list and the edit group; these members are aliases
  // to the same widgets.
  lstImpuestos = lista_;
  grpDatos = grupo_;
  modelo_ = new TImpuestosGridModel(this);
  AsignaModelo(modelo_, TImpuestosGridModel::colClave);
  AnchosListaImpuestos(lstImpuestos);

  cmbTipoImpuesto = new QComboBox(grpDatos);
  cmbTipoImpuesto->setObjectName(QStringLiteral("cmbTipoImpuesto"));
  // The order matters: MuestraImpuesto selects IVA as index 0 and IEPS as index 1, and
  // GuardaImpuesto recognises IVA by this exact text.
  cmbTipoImpuesto->addItems({QStringLiteral("IVA"), QStringLiteral("IEPS")});
  cmbFactor = new QComboBox(grpDatos);
  cmbFactor->setObjectName(QStringLiteral("cmbFactor"));
  // These texts are stored unchanged in TipoFactor and looked up again by text when a row is
  // shown, so renaming one would stop existing rows from matching.
  cmbFactor->addItems({QStringLiteral("Tasa"), QStringLiteral("Cuota"), QStringLiteral("Exento")});
  txtPorcentaje = new QLineEdit(grpDatos);
  txtPorcentaje->setObjectName(QStringLiteral("txtPorcentaje"));
  // Up to eight digits and four decimals, without a sign; four decimals is as fine as
  // TextoTasaOCuota can express exactly. Both parts are optional, so an empty box is accepted too.
  txtPorcentaje->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}(\\.\\d{0,4})?")), txtPorcentaje));
  datos_->addRow(QStringLiteral("Tipo de Impuesto:"), cmbTipoImpuesto);
  datos_->addRow(QStringLiteral("Factor:"), cmbFactor);
  datos_->addRow(QStringLiteral("Porcentaje:"), txtPorcentaje);

  // Comes last because it loads the rows, which needs modelo_ already created.
  FormCreate();
}

TfrmImpuestos::~TfrmImpuestos() = default;

void TfrmImpuestos::FormCreate()
{
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::RestauraPosicion(this, f, kSeccion);
  CargaImpuestos();
  sModo = kConsulta;
  ActualizaBotones();
}

void TfrmImpuestos::FormClose()
{
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion);
}

void TfrmImpuestos::CargaImpuestos()
{
  // Pointers to earlier items, such as the one Elimina holds, must not be used after this.
  ImpuestosManager.Clear();
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT clave, nombre, impuesto, tipofactor, "));
  q.SQL.Add(QStringLiteral("ValorTasaOCuota, ClaveSat, Guid"));
  q.SQL.Add(QStringLiteral("FROM impuestos"));
  q.SQL.Add(QStringLiteral("ORDER BY nombre"));
  q.Open();
  // The items follow the query's order by name, and an item's position in the list is its grid
  // row.
  for (q.First(); !q.Eof(); q.Next()) {
    TImpuesto* item = ImpuestosManager.Add();
    item->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    item->SetNombre(rezFunc::Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()));
    item->SetImpuesto(q.FieldByName(QStringLiteral("impuesto")).AsCurrency());
    item->SetTipoFactor(q.FieldByName(QStringLiteral("tipofactor")).AsString());
    item->SetClaveSat(q.FieldByName(QStringLiteral("ClaveSat")).AsString());
    item->SetGuid(rezFunc::Recorta(q.FieldByName(QStringLiteral("Guid")).AsString()));
  }
  q.Close();
  MuestraRegistros(ImpuestosManager.Count());
  // Needed even though the model already holds this list: the items it was showing have been
  // replaced.
  modelo_->Refresca(&ImpuestosManager);
}

void TfrmImpuestos::ActualizaCampos(bool consulta) { cmbFactor->setEnabled(!consulta); }

void TfrmImpuestos::LimpiaCampos()
{
  txtNombre->clear();
  txtPorcentaje->clear();
  cmbTipoImpuesto->setCurrentIndex(0);
  cmbFactor->setCurrentIndex(0);
}

// The fields keep what they held: the group is out of view, and Insertar and Modificar fill
// it anew.
void TfrmImpuestos::AlCancelar() {}

// A fresh Guid for each insertion, otherwise the new row would be saved with that of the last row
// shown.
void TfrmImpuestos::AlInsertar() { ImpuestoGuid = NuevoGuid(); }

void TfrmImpuestos::AlModificar()
{
  // A row stored without a Guid receives one when modified; an existing one is kept, since the
  // UPDATE writes the column every time.
  if (ImpuestoGuid.isEmpty()) ImpuestoGuid = NuevoGuid();
}

void TfrmImpuestos::MuestraImpuesto()
{
  // Needs a focused row, as there is no null check here; HayFilaEnfocada is the test for it.
  const TImpuesto* item = ImpuestosManager.FocusedItem();
  iClave = item->Clave();
  txtNombre->setText(item->Nombre());
  // The values as shown are kept apart from the edit controls, so that saving can tell the user's
  // own edits from a change made to the stored row meanwhile.
  NombreMostrado = item->Nombre();
  ImpuestoMostrado = item->Impuesto();
  FactorMostrado = item->TipoFactor();
  ClaveSatMostrada = item->ClaveSat();
  ImpuestoGuid = item->Guid();
  if (item->ClaveSat() == ImpuestosTypes::kClaveSatIva)
    cmbTipoImpuesto->setCurrentIndex(0);
  else if (item->ClaveSat() == ImpuestosTypes::kClaveSatIeps)
    cmbTipoImpuesto->setCurrentIndex(1);
  else
    cmbTipoImpuesto->setCurrentIndex(-1);
  // findText gives -1 for a factor not in the list, which leaves the box empty; ValidaImpuesto
  // then refuses to save until one is chosen.
  cmbFactor->setCurrentIndex(cmbFactor->findText(item->TipoFactor()));
  txtPorcentaje->setText(ui::CurrToStr(item->Impuesto()));
}

bool TfrmImpuestos::ValidaImpuesto()
{
  // Tested here because ValidaNombre, which only looks at the characters present, lets an empty
  // name pass.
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
  for (const QChar c : txtNombre->text()) {
    const char16_t u = c.unicode();
    // Only unaccented letters and digits pass: IVA16 is accepted, while "IVA 16" stops at the
    // space and an accented letter is refused as well. The first bad character ends the check, so
    // one message appears at a time.
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) continue;
    const QString texto = c == u' ' ? QStringLiteral("El nombre de la unidad no debe llevar espacios.")
                                    : QStringLiteral("El nombre de la unidad no debe llevar el caracter \"%1\"").arg(c);
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    txtNombre->setFocus();
    return false;
  }
  return true;
}

bool TfrmImpuestos::GuardaImpuesto()
{
  // An empty percentage becomes zero and does not block the save.
  const Currency porcentaje = ui::StrToCurrDef(txtPorcentaje->text(), Currency());
  const QString claveSat = cmbTipoImpuesto->currentText() == QStringLiteral("IVA") ? ImpuestosTypes::kClaveSatIva
                                                                                    : ImpuestosTypes::kClaveSatIeps;
  db::TZQuery q(&dm::dmDatos->sqlBase);
  // Both statements share the parameters set below; only the UPDATE has :clave, so it is bound in
  // that branch. TrasladadoRetenido and ImpuestoLocal are fixed on insertion and left alone by the
  // UPDATE.
  if (sModo == kInsertar) {
    q.SQL.Add(QStringLiteral("INSERT INTO impuestos (Nombre, Impuesto, TipoFactor,"));
    q.SQL.Add(QStringLiteral("ValorTasaOCuota, TrasladadoRetenido, ImpuestoLocal, ClaveSat, Guid) VALUES("));
    q.SQL.Add(QStringLiteral(":Nombre, :Impuesto, :TipoFactor, :ValorTasaOCuota, 'T', '0', :ClaveSat, :Guid)"));
  } else {
    q.SQL.Add(QStringLiteral("UPDATE impuestos SET nombre = :Nombre,"));
    q.SQL.Add(QStringLiteral("Impuesto = :Impuesto,"));
    q.SQL.Add(QStringLiteral("TipoFactor = :TipoFactor,"));
    q.SQL.Add(QStringLiteral("ValorTasaOCuota = :ValorTasaOCuota,"));
    q.SQL.Add(QStringLiteral("ClaveSat = :ClaveSat,"));
    q.SQL.Add(QStringLiteral("Guid = :Guid"));
    q.SQL.Add(QStringLiteral("WHERE clave = :clave"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  }
  q.ParamByName(QStringLiteral("Nombre")).setAsString(txtNombre->text());
  q.ParamByName(QStringLiteral("Impuesto")).setAsCurrency(porcentaje);
  q.ParamByName(QStringLiteral("TipoFactor")).setAsString(cmbFactor->currentText());
  // The same rate is stored twice, as a percentage in Impuesto and as a fraction in text here: 16
  // and 0.160000. Both come from porcentaje, so they cannot drift apart.
  q.ParamByName(QStringLiteral("ValorTasaOCuota")).setAsString(TextoTasaOCuota(porcentaje));
  q.ParamByName(QStringLiteral("ClaveSat")).setAsString(claveSat);
  q.ParamByName(QStringLiteral("Guid")).setAsString(ImpuestoGuid);
  // The statement is only prepared so far; it runs when the second function is called, and the
  // first one judges whether the stored row still matches what was shown.
  return GuardaSiComoSeMostro(
      kTabla,
      [this](db::TZQuery& guardada) {
        return ComoSeMostro(guardada, NombreMostrado, ImpuestoMostrado, FactorMostrado, ClaveSatMostrada);
      },
      [&q] { q.ExecSQL(); });
}

void TfrmImpuestos::Elimina()
{
  TImpuesto* item = ImpuestosManager.FocusedItem();

  // Articles point at the tax by its key; removing it would leave them pointing at nothing.
  const QString enUso = QStringLiteral("El impuesto seleccionado está asignado a uno o más artículos, no se puede eliminar");
  db::TZQuery q(&dm::dmDatos->sqlBase);
  // An early check, so that a tax in use is refused before the user is asked to confirm; one
  // matching row is enough to know.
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

  // The same condition again inside the delete, for an article given the tax meanwhile; the
  // row itself re-read under its lock first: another workstation may have deleted or changed it.
  QString cambio;
  bool eliminado = false;
  {
    // The inner block closes the transaction before any message below opens, so it does not stay
    // open while the user reads.
    db::TTransaccion tr(dm::dmDatos->sqlBase);
    // An article save listing the tax meanwhile is waited for, and then keeps the tax.
    ReglasCatalogo::BloqueaCatalogo(dm::dmDatos->sqlBase);
    cambio = Catalogos::CambioDeOtraEstacion(
        kTabla, item->Clave(),
        [item](db::TZQuery& guardada) {
          return ComoSeMostro(guardada, item->Nombre(), item->Impuesto(), item->TipoFactor(), item->ClaveSat());
        },
        true);
    if (cambio.isEmpty()) {
      q.SQL.Clear();
      q.SQL.Add(QStringLiteral("DELETE FROM IMPUESTOS"));
      q.SQL.Add(QStringLiteral("WHERE clave = :clave"));
      q.SQL.Add(QStringLiteral("AND NOT EXISTS (SELECT 1 FROM articulosimpuestos WHERE impuesto = :clave)"));
      q.ParamByName(QStringLiteral("clave")).setAsInteger(item->Clave());
      q.ExecSQL();
      // No row deleted means that an article took the tax after the first check; the user then
      // gets the same message as for that check.
      eliminado = q.RowsAffected() > 0;
      tr.Commit();
    }
  }
  if (!cambio.isEmpty()) {
    MuestraError(cambio);
    // The grid is out of date, so it is loaded again from the table; item belongs to the old list
    // and must not be touched from here on.
    Carga();
    ActualizaBotones();
    return;
  }
  if (!eliminado) {
    ui::MessageBox(enUso, QStringLiteral("Eliminar"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }

  // The position is taken before the deletion, while item is still in the list. Only this row is
  // removed from memory, without reading the table again.
  const int fila = ImpuestosManager.IndexOf(item);
  ImpuestosManager.Delete(fila);
  modelo_->Refresca(&ImpuestosManager);
  MuestraRegistros(Registros());
  // Focus goes to the row that moved into the gap, or to the new last one: deleting row 4 of 0 to
  // 4 leaves four rows and focuses row 3. When nothing is left the result is -1, which clears the
  // focus.
  EnfocaFila(fila < Registros() ? fila : Registros() - 1);
  ActualizaBotones();
}

void TfrmImpuestos::EnfocaFila(int row)
{
  // Set before the early return, so that -1 leaves the list with no focused item instead of one
  // already deleted.
  ImpuestosManager.SetFocusedItem(modelo_->Item(row));
  if (row < 0) return;
  // Uses the name column because the key column, the first one, is hidden.
  const QModelIndex index = modelo_->index(row, TImpuestosGridModel::colNombre);
  lstImpuestos->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrmImpuestos::lstImpuestosChange()
{
  const QModelIndex actual = lstImpuestos->currentIndex();
  // Brings the list's focused item in line with the view; without this, MuestraImpuesto and
  // Elimina would act on the row selected before.
  ImpuestosManager.SetFocusedItem(actual.isValid() ? modelo_->Item(actual.row()) : nullptr);
}

} // namespace Impuestos
