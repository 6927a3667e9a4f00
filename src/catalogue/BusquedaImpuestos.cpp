/*
 * Shows the rows of impuestos in a modal list and hands back the one the user accepts. Every
 * non-spontaneous showing reloads the list through showEvent, FormShow and CargaImpuestos, so the
 * filter and the extra entry must be set before the dialog is shown. Moving through the list keeps
 * the focused item of ImpuestosManager in step with the current row, and accepting takes that item
 * as the result. Accepting and cancelling both end in done, which stores the window position.
 */
#include "catalogue/BusquedaImpuestos.h"

#include "catalogue/lists/Impuestos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

using ImpuestosTypes::TImpuesto;
using rezFunc::Recorta;
using Impuestos::TImpuestosGridModel;

namespace BusquedaImpuestos {

namespace {

const QString kSeccion = QStringLiteral("BusquedaImpuestos");

} // namespace

TfrmBusquedaImpuestos::TfrmBusquedaImpuestos(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmBusquedaImpuestos"));
  setWindowTitle(QStringLiteral("Impuestos"));
  setModal(true);
  resize(500, 300);

  modelo_ = new TImpuestosGridModel(this);
  lstImpuestos = Impuestos::CreaListaImpuestos(this, modelo_);

  auto* botones = ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lstImpuestos, 1);
  layout->addLayout(botones);

  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(lstImpuestos, &QAbstractItemView::doubleClicked, this, [this] { btnAceptarClick(); });
  // A view has no selection model until it has a model, so this connection comes after the list is
  // created with modelo_. Giving the view another model would replace the selection model and lose
  // the connection.
  connect(lstImpuestos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { lstImpuestosChange(); });

  FormCreate();
}

TfrmBusquedaImpuestos::~TfrmBusquedaImpuestos() = default;

// Resets the filter and the extra entry, so a later call would undo what the caller set.
void TfrmBusquedaImpuestos::FormCreate()
{
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::RestauraPosicion(this, f, kSeccion);
  FTipoImpuestos = tiAll;
  FAddFalseItem = false;
}

void TfrmBusquedaImpuestos::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for example on restoring a minimised window.
  // Loading then would drop the user's selection.
  if (!event->spontaneous()) FormShow();
}

void TfrmBusquedaImpuestos::FormShow()
{
  CargaImpuestos();
  lstImpuestos->setFocus();
}

void TfrmBusquedaImpuestos::CargaImpuestos()
{
  // The chosen row lives in the list about to be emptied.
  FImpuesto = nullptr;
  ImpuestosManager.Clear();
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT clave, nombre, impuesto, tipofactor, "));
  q.SQL.Add(QStringLiteral("ValorTasaOCuota, ClaveSat"));
  q.SQL.Add(QStringLiteral("FROM impuestos"));
  if (FTipoImpuestos == tiIva)
    q.SQL.Add(QStringLiteral("WHERE ClaveSat = '002'"));
  else if (FTipoImpuestos == tiIeps)
    q.SQL.Add(QStringLiteral("WHERE ClaveSat = '003'"));
  q.SQL.Add(QStringLiteral("ORDER BY nombre"));
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    TImpuesto* item = ImpuestosManager.Add();
    item->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    item->SetNombre(Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()));
    item->SetImpuesto(q.FieldByName(QStringLiteral("impuesto")).AsCurrency());
    item->SetTipoFactor(Recorta(q.FieldByName(QStringLiteral("tipofactor")).AsString()));
    item->SetClaveSat(Recorta(q.FieldByName(QStringLiteral("ClaveSat")).AsString()));
  }
  q.Close();

  // Added after the query loop, so the entry comes last whatever the name order. With two rows
  // read it is row 2; with none it is row 0 and gets preselected below.
  if (FAddFalseItem) {
    TImpuesto* sin = ImpuestosManager.Add();
    sin->SetClave(-1);
    sin->SetImpuesto(money::Currency());
    sin->SetTipoFactor(QStringLiteral("Tasa"));
    if (FTipoImpuestos == tiIva) {
      sin->SetNombre(QStringLiteral("SIN IVA"));
      sin->SetClaveSat(ImpuestosTypes::kClaveSatSinImpuesto);
    } else if (FTipoImpuestos == tiIeps) {
      sin->SetNombre(QStringLiteral("SIN IEPS"));
      sin->SetClaveSat(ImpuestosTypes::kClaveSatSinImpuesto);
    }
  }

  modelo_->Refresca(&ImpuestosManager);
  // The first row is preselected so that Aceptar works at once. The focused item is set directly
  // too, because currentRowChanged is emitted only when the current row really changes.
  if (ImpuestosManager.Count() > 0) {
    ImpuestosManager.SetFocusedItem(ImpuestosManager.Items(0));
    lstImpuestos->selectionModel()->setCurrentIndex(modelo_->index(0, TImpuestosGridModel::colNombre),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

void TfrmBusquedaImpuestos::lstImpuestosChange()
{
  const QModelIndex actual = lstImpuestos->currentIndex();
  // Without a current row the focused item becomes null, and btnAceptarClick then asks for a
  // choice and leaves the dialog open.
  ImpuestosManager.SetFocusedItem(actual.isValid() ? modelo_->Item(actual.row()) : nullptr);
}

void TfrmBusquedaImpuestos::btnAceptarClick()
{
  if (TImpuesto* item = ImpuestosManager.FocusedItem()) {
    FImpuesto = item;
    done(ui::mrOk);
    return;
  }
  ui::MessageBox(QStringLiteral("Seleccione un Impuesto"), QStringLiteral("Error de Selección"), ui::MB_OK);
}

void TfrmBusquedaImpuestos::reject() { done(ui::mrCancel); }

void TfrmBusquedaImpuestos::done(int result)
{
  // QDialog::done hides the window, so the position is stored before it. A call on a dialog
  // already hidden stores nothing.
  if (isVisible()) FormClose();
  QDialog::done(result);
}

void TfrmBusquedaImpuestos::FormClose()
{
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion);
}

} // namespace BusquedaImpuestos
