/*
 * Searches the stored top-ups and service payments, shows how a chosen one was paid and prints its
 * ticket again. The constructor builds a search page and a payments page, and btnBuscarClick turns
 * the criteria into one parameterised query over TaecelRecargas. Each row read goes both to FItems
 * and to the visible list, so a row's position links the two. Enfocado uses that link to give the
 * select and reprint actions their record. Selecting passes the record's Clave to CargaPagos,
 * which reads taecelpagos, while reprinting needs its TransID.
 */
#include "online/topups/TaecelConsulta.h"

#include "cash_reports/documents/Reportes.h"
#include "core/controls/ConsultasComun.h"
#include "core/rezFunc.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "online/topups/TaecelApi.Request.h"
#include "online/topups/TaecelApi.Pago.h"
#include "online/topups/TaecelConsultasComun.h"
#include "platform/db/Sql.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Mensajes.h"
#include "platform/ui/Mayusculas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace TaecelConsultas {

using TaecelConsultasTypes::TConsultaItem;

namespace {

using dm::Conexion;

// Builds an editable combo whose text the user may type freely. NoInsert stops Enter from adding
// the typed text to the list, so the choices stay those loaded by the constructor.
QComboBox* CajaMayusculas(QWidget* padre) {
  auto* c = new QComboBox(padre);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  ui::MayusculasAlEditar(c->lineEdit());
  return c;
}

} // namespace

// Builds the controls first, then connects them, and only then sets the starting values and fills
// the combos from the database. No search is run here: the list stays empty until btnBuscar is
// pressed.
TfrmTaecelConsulta::TfrmTaecelConsulta(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmTaecelConsulta"));
  setWindowTitle(QStringLiteral("Consulta de Recargas y Pago de Servicios"));
  QVBoxLayout* vb = TaecelConsultasComun::PaginaBusqueda(this, pgcPrincipal);
  // The helpers hand back only layouts. parentWidget() recovers the widget a layout is installed
  // on, which is then the parent of the controls created here; the group box is obtained the same
  // way from the grid.
  QWidget* busqueda = vb->parentWidget();
  QGridLayout* g = TaecelConsultasComun::GrupoBuscar(vb);
  QWidget* grupo = g->parentWidget();
  chkFecha = new QCheckBox(QStringLiteral("Fecha:"), grupo);
  dtInicio = new QDateEdit(grupo);
  dtFinal = new QDateEdit(grupo);
  dtInicio->setCalendarPopup(true);
  dtFinal->setCalendarPopup(true);
  chkTipoServicio = new QCheckBox(QStringLiteral("Tipo Servicio:"), grupo);
  cmbTipoServicio = CajaMayusculas(grupo);
  chkCarrier = new QCheckBox(QStringLiteral("Carrier:"), grupo);
  cmbCarrier = CajaMayusculas(grupo);
  chkEstatus = new QCheckBox(QStringLiteral("&Estatus:"), grupo);
  cmbEstatus = new QComboBox(grupo);
  cmbEstatus->addItems({QStringLiteral("EXITOSA"), QStringLiteral("FRACASADA"), QStringLiteral("PENDIENTE")});
  // Adding items to an empty combo selects the first one, so the selection is taken off again. The
  // toggled handler of chkEstatus relies on this -1 to know that no status was chosen yet.
  cmbEstatus->setCurrentIndex(-1);
  chkReferencia = new QCheckBox(QStringLiteral("Referencia:"), grupo);
  txtReferencia = new QLineEdit(grupo);
  ui::MayusculasAlEditar(txtReferencia);
  g->addWidget(chkFecha, 0, 0);
  auto* fechas = new QHBoxLayout;
  fechas->addWidget(dtInicio);
  auto* al = new QLabel(QStringLiteral("al"), grupo);
  fechas->addWidget(al);
  fechas->addWidget(dtFinal);
  g->addLayout(fechas, 0, 1);
  g->addWidget(chkTipoServicio, 1, 0);
  g->addWidget(cmbTipoServicio, 1, 1);
  g->addWidget(chkCarrier, 2, 0);
  g->addWidget(cmbCarrier, 2, 1);
  g->addWidget(chkEstatus, 3, 0);
  g->addWidget(cmbEstatus, 3, 1);
  g->addWidget(chkReferencia, 4, 0);
  g->addWidget(txtReferencia, 4, 1);
  btnBuscar = new QPushButton(QStringLiteral("Buscar"), grupo);
  btnSeleccionar = new QPushButton(QStringLiteral("Seleccionar"), grupo);
  btnLimpiar = new QPushButton(QStringLiteral("Limpiar"), grupo);
  btnReimprimir = new QPushButton(QStringLiteral("Reimprimir"), grupo);
  btnBuscar->setDefault(true);
  auto* botones = new QHBoxLayout;
  for (QPushButton* b : {btnBuscar, btnSeleccionar, btnLimpiar, btnReimprimir}) botones->addWidget(b);
  g->addLayout(botones, 5, 0, 1, 2);
  lstVentas = TaecelConsultasComun::ListaRecargas(busqueda);
  vb->addWidget(lstVentas);

  auto* pagos = new QWidget(pgcPrincipal);
  auto* vp = new QVBoxLayout(pagos);
  pgcPagos = new QTabWidget(pagos);
  lstTipoPago = new QTreeWidget(pgcPagos);
  lstTipoPago->setRootIsDecorated(false);
  lstTipoPago->setHeaderLabels({QStringLiteral("Importe"), QStringLiteral("Tipo de Pago")});
  pgcPagos->addTab(lstTipoPago, QStringLiteral("Tipos de Pagos"));
  vp->addWidget(pgcPagos);
  // This page must stay second in pgcPrincipal: CargaPagos jumps to index 1 to show payments, and
  // InicializaModulo goes to index 0 for the search.
  pgcPrincipal->addTab(pagos, QStringLiteral("Pagos"));

  using TaecelConsultasComun::Criterio;
  Criterio(chkFecha, {dtInicio, al, dtFinal}, dtInicio);
  Criterio(chkTipoServicio, {cmbTipoServicio}, cmbTipoServicio);
  Criterio(chkCarrier, {cmbCarrier}, cmbCarrier);
  Criterio(chkEstatus, {cmbEstatus}, cmbEstatus);
  Criterio(chkReferencia, {txtReferencia}, txtReferencia);
  // Ticking the box with nothing chosen picks EXITOSA, so the search does not compare Status with
  // an empty text. A status chosen earlier is kept when the box is unticked and ticked again.
  connect(chkEstatus, &QCheckBox::toggled, this, [this](bool on) {
    if (on && cmbEstatus->currentIndex() < 0) cmbEstatus->setCurrentIndex(0);
  });
  connect(btnBuscar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnBuscarClick(); }); });
  // Enter in a criterion searches: in a tab no button answers Enter on its own.
  ConsultasComun::TeclaEnter(this,
                             {chkFecha, dtInicio, dtFinal, chkTipoServicio, cmbTipoServicio, chkCarrier, cmbCarrier,
                              chkEstatus, cmbEstatus, chkReferencia, txtReferencia},
                             nullptr, [this] { btnBuscar->click(); }, {});
  // One handler serves both the button and a double click. It takes no arguments, so Qt drops the
  // item and column of the double click, and the record comes from the list's current row.
  auto selecciona = [this] { rezFunc::ProtegeAccion([this] { btnSeleccionarClick(); }); };
  connect(btnSeleccionar, &QPushButton::clicked, this, selecciona);
  connect(lstVentas, &QTreeWidget::itemDoubleClicked, this, selecciona);
  connect(btnLimpiar, &QPushButton::clicked, this, &TfrmTaecelConsulta::btnLimpiarClick);
  connect(btnReimprimir, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnReimprimirClick(); }); });

  dtInicio->setDate(QDate::currentDate());
  dtFinal->setDate(QDate::currentDate());
  pgcPagos->setCurrentIndex(0);
  chkFecha->setChecked(true);
  TaecelConsultasComun::Llena(cmbCarrier, QStringLiteral("SELECT nombre FROM TaecelCarriers"));
  TaecelConsultasComun::Llena(cmbTipoServicio, QStringLiteral("SELECT nombre FROM TaecelBolsas"));

  // The pending top-ups are asked about once more; their rows change when an answer comes.
  TaecelApi::Request::ConciliaPendientes();
}

// Stores the position that InicializaModulo restores the next time the window is set up.
TfrmTaecelConsulta::~TfrmTaecelConsulta() { TaecelConsultasComun::GuardaPosicion(this); }

void TfrmTaecelConsulta::InicializaModulo() {
  TaecelConsultasComun::RestauraPosicion(this);
  pgcPrincipal->setCurrentIndex(0);
}

// Empties the list and FItems together before querying, then fills both in the same order.
// Enfocado looks records up by row number, so changing one without the other, or sorting only the
// visible list, would make it return the wrong top-up.
void TfrmTaecelConsulta::btnBuscarClick() {
  lstVentas->clear();
  FItems.clear();
  btnBuscar->setFocus();
  // Pending top-ups have no service date yet: their local time stands in.
  TaecelConsultasComun::TFiltros f(QStringLiteral("SELECT Clave, COALESCE(Fecha, FechaLocal) AS Fecha, Carrier, Telefono, "
                                                  "Folio, Status, Monto, Bolsa, TransID\nFROM TaecelRecargas\nWHERE 1=1\n"));
  // The box turns what is typed to capitals; a reference may be stored in small letters.
  f.Agrega(chkReferencia, txtReferencia->text().toUpper(), QStringLiteral("AND UPPER(telefono) = :ref"), QStringLiteral("ref"), 50);
  // Both sides are in capitals, so case does not matter, but the match is for the whole text:
  // "ABC" does not find "ABCD". Reading currentText() lets a typed name count even when it is not
  // in the list.
  f.Agrega(chkTipoServicio, cmbTipoServicio->currentText().toUpper(), QStringLiteral("AND UPPER(Bolsa) = :bolsa"), QStringLiteral("bolsa"), 50);
  f.Agrega(chkCarrier, cmbCarrier->currentText().toUpper(), QStringLiteral("AND UPPER(Carrier) = :carrier"), QStringLiteral("carrier"), 100);
  f.Agrega(chkEstatus, cmbEstatus->currentText().toUpper(), QStringLiteral("AND UPPER(Status) = :status"), QStringLiteral("status"), 30);
  if (chkFecha->isChecked()) {
    // The whole end day, its last minute included.
    f.Sql += QStringLiteral("AND COALESCE(Fecha, FechaLocal) >= :ini AND COALESCE(Fecha, FechaLocal) < :fin\n");
    f.Parametros << qMakePair(QStringLiteral("ini"), QVariant(QDateTime(dtInicio->date(), QTime(0, 0))));
    // The upper limit is midnight after the end day and is itself excluded. With 3 May in both
    // boxes the range runs from 3 May 00:00 up to, but not including, 4 May 00:00, so 23:59:59 is
    // found. A start later than the end gives no rows.
    f.Parametros << qMakePair(QStringLiteral("fin"), QVariant(QDateTime(dtFinal->date().addDays(1), QTime(0, 0))));
  }
  // Column 2 is the COALESCE date, so the newest come first, with pending ones placed by their
  // local time. This must be appended after the last condition.
  f.Sql += QStringLiteral("ORDER BY 2 DESC");
  db::TSql s(Conexion(), f.Sql);
  // The conditions hold only named placeholders; their values are bound here, after the SQL is
  // complete and before Abre runs it.
  f.Asigna(s);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    TConsultaItem i = TaecelConsultasComun::LeeRecarga(q);
    // Clave is what CargaPagos later matches against taecelpagos.venta.
    i.Clave = q.FieldByName(QStringLiteral("Clave")).AsInteger();
    FItems << i;
    TaecelConsultasComun::AgregaRecarga(lstVentas, i);
  }
}

// Returns the record behind the current row, or null when there is none, since indexOfTopLevelItem
// gives -1 for an item it does not find. The pointer goes into FItems, so it must not be kept past
// the next search, which clears that list.
const TConsultaItem* TfrmTaecelConsulta::Enfocado() const {
  const int i = lstVentas->indexOfTopLevelItem(lstVentas->currentItem());
  return i >= 0 && i < FItems.size() ? &FItems[i] : nullptr;
}

void TfrmTaecelConsulta::btnSeleccionarClick() {
  if (const TConsultaItem* i = Enfocado()) CargaPagos(i->Clave);
}

// Shows the payments of one top-up. The previous ones are cleared first, so a top-up without
// payments leaves that list empty. The LEFT JOIN keeps a payment whose type is missing from
// tipopago, so its amount still appears.
void TfrmTaecelConsulta::CargaPagos(int clave) {
  lstTipoPago->clear();
  db::TSql s(Conexion(), QStringLiteral("SELECT t.nombre, v.importe\nFROM taecelpagos v\n"
                                        "LEFT JOIN tipopago t ON( v.tipopago = t.clave)\nWHERE v.venta = :venta"));
  s.p(QStringLiteral("venta"), clave);
  db::TZQuery& q = s.Abre();
  // With no payments the user stays on the search page; the tab changes only when there is
  // something to show.
  if (q.Eof()) return;
  pgcPrincipal->setCurrentIndex(1);
  for (; !q.Eof(); q.Next()) {
    TaecelConsultasTypes::TTipoPagoItem p;
    p.Nombre = q.Fields(0).AsString().trimmed();
    p.Importe = q.Fields(1).AsCurrency();
    // Passing the tree as parent both adds the row and gives the tree ownership of it, so clear()
    // deletes it.
    new QTreeWidgetItem(lstTipoPago, {ui::FormatCurr(QStringLiteral("#,##0.00"), p.Importe), p.Nombre});
  }
}

void TfrmTaecelConsulta::btnLimpiarClick() {
  txtReferencia->clear();
  cmbCarrier->clear();
}

// Prints the ticket of the current row again and does nothing when no row is current. A TransID
// made only of spaces counts as missing.
void TfrmTaecelConsulta::btnReimprimirClick() {
  const TConsultaItem* i = Enfocado();
  if (!i) return;
  // The ticket is read by its TransID: without one it would print a ticket of nothing.
  if (i->TransID.trimmed().isEmpty()) {
    ui::MessageBox(QStringLiteral("Esta recarga no tiene TransID del servicio: no tiene ticket que reimprimir."),
                   QStringLiteral("Reimprimir"), ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  TaecelApi::Pago::ImprimeTicketRecarga(i->TransID);
}

void Registra(Modulos::TRegistro& registro) {
  // InicializaModulo is handed over as a separate step on an already built window, so restoring
  // the position and the first tab is not part of the constructor.
  registro.RegistraModulo<TfrmTaecelConsulta>(QStringLiteral("mnuTaecelRecargasServicios"), false, true,
                                              [](TfrmTaecelConsulta* w) { w->InicializaModulo(); });
}

} // namespace TaecelConsultas
