/*
 * Searches the Taecel products by code, service kind and category, and sets one customer
 * commission for the selected ones. Each search fills lstProductos and FItems in the same order,
 * and the commission button relies on that to go from a selected line to its ComisionID. The
 * commission is stored in a TaecelComision row reached through the carrier, not in the product, so
 * a change shows on every product whose carrier uses that row. After the commission button the
 * search runs again, so the list shows what the database holds.
 */
#include "online/topups/TaecelProductos.h"

#include "core/rezFunc.h"
#include "core/controls/ConsultasComun.h"
#include "core/dialogs/Cantidad.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "online/topups/TaecelConsultasComun.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Mayusculas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace TaecelProductos {

namespace {

using dm::Conexion;

// The commission columns come from a LEFT JOIN and are null when the carrier has no commission
// row; such a product gets a default amount instead of a null read.
money::Currency Dinero(db::TZQuery& q, const QString& campo) {
  return q.FieldByName(campo).IsNull() ? money::Currency() : q.FieldByName(campo).AsCurrency();
}

} // namespace

TfrmTaecelProductos::TfrmTaecelProductos(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmTaecelProductos"));
  setWindowTitle(QStringLiteral("Consulta de Productos Taecel"));
  QVBoxLayout* vb = TaecelConsultasComun::PaginaBusqueda(this, pgcPrincipal);
  QWidget* busqueda = vb->parentWidget();
  QGridLayout* g = TaecelConsultasComun::GrupoBuscar(vb);
  QWidget* grupo = g->parentWidget();
  chkCodigo = new QCheckBox(QStringLiteral("Código:"), grupo);
  txtCodigo = new QLineEdit(grupo);
  ui::MayusculasAlEditar(txtCodigo);
  chkTipoServicio = new QCheckBox(QStringLiteral("Tipo Servicio:"), grupo);
  cmbTipoServicio = new QComboBox(grupo);
  chkCategoria = new QCheckBox(QStringLiteral("Categoría:"), grupo);
  cmbCategoria = new QComboBox(grupo);
  g->addWidget(chkCodigo, 0, 0);
  g->addWidget(txtCodigo, 0, 1);
  g->addWidget(chkTipoServicio, 1, 0);
  g->addWidget(cmbTipoServicio, 1, 1);
  g->addWidget(chkCategoria, 2, 0);
  g->addWidget(cmbCategoria, 2, 1);
  btnBuscar = new QPushButton(QStringLiteral("Buscar"), grupo);
  btnBuscar->setDefault(true);
  btnMultiSelect = new QPushButton(QStringLiteral("Habilitar Selección Multiple"), grupo);
  btnMultiSelect->setCheckable(true);
  btnComision = new QPushButton(QStringLiteral("Comisión"), grupo);
  auto* botones = new QHBoxLayout;
  for (QPushButton* b : {btnBuscar, btnMultiSelect, btnComision}) botones->addWidget(b);
  g->addLayout(botones, 3, 0, 1, 2);
  lstProductos = new QTreeWidget(busqueda);
  lstProductos->setRootIsDecorated(false);
  lstProductos->setHeaderLabels({QStringLiteral("Bolsa"), QStringLiteral("Carrier"), QStringLiteral("Código"),
                                 QStringLiteral("Monto"), QStringLiteral("Cargo Transacción"), QStringLiteral("Comisión")});
  lstProductos->setSelectionMode(QAbstractItemView::SingleSelection);
  vb->addWidget(lstProductos);

  using TaecelConsultasComun::Criterio;
  // Runs while the boxes are still unticked: Criterio hides the inputs now and afterwards reacts
  // only to a change of the tick.
  Criterio(chkCodigo, {txtCodigo}, txtCodigo);
  Criterio(chkTipoServicio, {cmbTipoServicio}, cmbTipoServicio);
  Criterio(chkCategoria, {cmbCategoria}, cmbCategoria);
  // The search can throw on a database error, and an exception must not leave a slot into Qt's
  // event loop, hence the wrapper.
  connect(btnBuscar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnBuscarClick(); }); });
  // Enter in a criterion searches: in a tab no button answers Enter on its own.
  ConsultasComun::TeclaEnter(this, {chkCodigo, txtCodigo, chkTipoServicio, cmbTipoServicio, chkCategoria, cmbCategoria},
                             nullptr, [this] { btnBuscar->click(); }, {});
  connect(btnMultiSelect, &QPushButton::clicked, this, &TfrmTaecelProductos::btnMultiSelectClick);
  connect(btnComision, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnComisionClick(); }); });

  // Filled last, once the controls exist. The names are also the search values: the criteria
  // compare by name, not by Id.
  TaecelConsultasComun::Llena(cmbTipoServicio, QStringLiteral("SELECT nombre FROM TaecelBolsas"));
  TaecelConsultasComun::Llena(cmbCategoria, QStringLiteral("SELECT nombre FROM TaecelCategorias"));
}

TfrmTaecelProductos::~TfrmTaecelProductos() { TaecelConsultasComun::GuardaPosicion(this); }

void TfrmTaecelProductos::InicializaModulo() {
  TaecelConsultasComun::RestauraPosicion(this);
  pgcPrincipal->setCurrentIndex(0);
}

void TfrmTaecelProductos::btnBuscarClick() {
  // The list and FItems are emptied together, before the query, so that a search that fails leaves
  // both empty and not out of step.
  lstProductos->clear();
  FItems.clear();
  btnBuscar->setFocus();
  // The LEFT JOINs keep products without a carrier, commission or category in the list. Ticking
  // the service kind or category drops those lacking it, because a null name equals nothing. WHERE
  // 1=1 lets each added condition begin with AND, whichever criteria are ticked.
  TaecelConsultasComun::TFiltros f(QStringLiteral(
      "SELECT tb.Nombre as NombreBolsa, tca.Nombre as NombreCarrier,\n"
      "tp.Codigo, tp.Monto, tc.CargoTrans, tc.ComisionCliente, tc.id as ComisionID\n"
      "FROM TaecelProductos tp\n"
      "LEFT JOIN TaecelCarriers tca ON (tp.CarrierId = tca.ID)\n"
      "LEFT JOIN TaecelComision tc ON (tc.Id = tca.ComisionId)\n"
      "LEFT JOIN TaecelBolsas tb ON (tb.Id = tca.BolsaId)\n"
      "LEFT JOIN TaecelCategorias tcat ON (tp.CategoriaId = tcat.ID)\n"
      "WHERE 1=1\n"));
  // Matches the beginning of the code: "AB" finds "AB10" but not "CAB1". The text is sent as it
  // stands in the box, spaces included.
  f.Agrega(chkCodigo, txtCodigo->text(), QStringLiteral("AND tp.codigo STARTING WITH :codigo"), QStringLiteral("codigo"), 50);
  // Both sides are put in capitals, so the comparison is of whole names regardless of case.
  f.Agrega(chkTipoServicio, cmbTipoServicio->currentText().toUpper(), QStringLiteral("AND UPPER(tb.Nombre) = :bolsa"),
           QStringLiteral("bolsa"), 50);
  f.Agrega(chkCategoria, cmbCategoria->currentText().toUpper(), QStringLiteral("AND UPPER(tcat.Nombre) = :categoria"),
           QStringLiteral("categoria"), 50);
  db::TSql s(Conexion(), f.Sql);
  f.Asigna(s);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    TConsultaItem i;
    i.NombreBolsa = q.FieldByName(QStringLiteral("NombreBolsa")).AsString().trimmed();
    i.NombreCarrier = q.FieldByName(QStringLiteral("NombreCarrier")).AsString().trimmed();
    i.Codigo = q.FieldByName(QStringLiteral("Codigo")).AsString().trimmed();
    i.Monto = q.FieldByName(QStringLiteral("Monto")).AsString().trimmed();
    i.CargoTrans = Dinero(q, QStringLiteral("CargoTrans"));
    i.ComisionCliente = Dinero(q, QStringLiteral("ComisionCliente"));
    // 0 stands for a product with no commission row to change.
    i.ComisionID = q.FieldByName(QStringLiteral("ComisionID")).IsNull() ? 0 : q.FieldByName(QStringLiteral("ComisionID")).AsInteger();
    // Must stay paired with the line added next: entry n of FItems describes line n of the list.
    // Sorting or filtering only the tree would make btnComisionClick change other commissions.
    FItems << i;
    new QTreeWidgetItem(lstProductos, {i.NombreBolsa, i.NombreCarrier, i.Codigo, i.Monto,
                                       ui::FormatCurr(QStringLiteral("#,##0.00"), i.CargoTrans),
                                       ui::FormatCurr(QStringLiteral("#,##0.00"), i.ComisionCliente)});
  }
}

void TfrmTaecelProductos::btnMultiSelectClick() {
  // Qt flips a checkable button before it emits clicked, so isChecked() already gives the new
  // state.
  lstProductos->setSelectionMode(btnMultiSelect->isChecked() ? QAbstractItemView::ExtendedSelection
                                                             : QAbstractItemView::SingleSelection);
}

// Gathers the commission ids of the selected lines, asks for one amount and writes it to all of
// them. Several products can lead to the same id, so the list may hold repeats.
void TfrmTaecelProductos::btnComisionClick() {
  QList<int> ids;
  for (int i = 0; i < lstProductos->topLevelItemCount() && i < FItems.size(); ++i)
    if (lstProductos->topLevelItem(i)->isSelected()) ids << FItems[i].ComisionID;
  if (!ids.isEmpty()) {
    Cantidad::TfrmCantidad dlg(this);
    dlg.sTitulo = QStringLiteral("Precio");
    dlg.rCantidad = 0;
    dlg.bDecimales = true;
    dlg.ShowChkPrecio(false, false);
    // Nothing is written if the dialog is cancelled, gives no amount or gives a negative one; zero
    // is accepted and removes the commission.
    if (ui::ExecModal(dlg) == QDialog::Accepted && dlg.Importe() && *dlg.Importe() >= money::Currency()) {
      const money::Currency comision = *dlg.Importe();
      // Groups the updates: Commit is reached only after the whole loop, so an error on one id
      // leaves it uncalled for the earlier ones too.
      db::TTransaccion t(Conexion());
      db::TSql upd(Conexion(), QStringLiteral("UPDATE TaecelComision SET ComisionCliente = :c\nWHERE id = :id"));
      int previo = 0;
      for (int id : ids) {
        // Skips only consecutive repeats: ids 7, 7, 9, 7 run the UPDATE for 7, 9 and 7, the last
        // one writing the same amount again. Since previo starts at 0, zeros at the head of the
        // list are skipped as well.
        if (id == previo) continue;
        previo = id;
        upd.c(QStringLiteral("c"), comision).p(QStringLiteral("id"), id).Ejecuta();
      }
      t.Commit();
    }
  }
  // Runs in every case, even with nothing selected or the dialog cancelled. It rebuilds the list
  // with the criteria as they are now, so the selection is lost.
  btnBuscarClick();
}

void Registra(Modulos::TRegistro& registro) {
  registro.RegistraModulo<TfrmTaecelProductos>(QStringLiteral("mnuProductosTaecel"), false, true,
                                               [](TfrmTaecelProductos* w) { w->InicializaModulo(); });
}

} // namespace TaecelProductos
