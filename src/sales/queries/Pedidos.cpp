/*
 * Runs a modal search over stored orders and feeds the table model behind its grid. Showing the
 * window restores its settings from the ini file, after which the check boxes decide which filter
 * inputs are visible. A search builds one SQL statement from the ticked filters, reads the rows
 * into a vector and gives it to the model in a single reset. Choosing a row stores its sale key
 * and closes with OK, and closing a visible window writes the settings back. The SELECT list and
 * the reads by position must change together, as must the model's columns, titles and widths.
 */
#include "sales/queries/Pedidos.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <QValidator>

using money::Currency;

namespace Pedidos {

namespace {

const QString kSeccion = QStringLiteral("Pedidos");
const QString kFormato = QStringLiteral("#,##0.00");
// clientes.nombre: a longer text names no customer and the engine refuses it as a value.
constexpr int kLargoNombreCliente = 75;

} // namespace

// --- Grid ------------------------------------------------------------------------------

void TPedidosModel::Asigna(std::vector<TPedidoRow> Rows) {
  // The reset makes the view drop its current index and selection. Pointers obtained earlier from
  // Row() are also void once the vector is replaced.
  beginResetModel();
  rows_ = std::move(Rows);
  endResetModel();
}

// An invalid QModelIndex has row -1, so it ends here as nullptr; data() and btnSeleccionarClick
// count on that instead of checking the range themselves.
const TPedidoRow* TPedidosModel::Row(int row) const {
  return row >= 0 && row < int(rows_.size()) ? &rows_[size_t(row)] : nullptr;
}

// In a flat table a valid parent is a cell, and cells have no children, hence 0.
int TPedidosModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int TPedidosModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TPedidosModel::data(const QModelIndex& index, int role) const {
  const TPedidoRow* r = Row(index.row());
  if (!r) return {};
  if (role == Qt::TextAlignmentRole && index.column() != colCliente) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
  case colCaja: return r->caja;
  case colNumero: return r->numero;
  case colCliente: return r->nombre;
  // These format strings use mm for the month and nn for the minute, unlike the Qt format of the
  // date boxes, where the month is MM.
  case colFecha: return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), r->fecha);
  case colHora: return ui::FormatDateTime(QStringLiteral("hh:nn:ss"), r->hora);
  case colIva: return ui::FormatCurr(kFormato, r->iva);
  case colTotal: return ui::FormatCurr(kFormato, r->total);
  default: return {};
  }
}

QVariant TPedidosModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Titles follow the order of Columna. They are decoded as UTF-8 because of the accent in
  // Remisión.
  static const char* const titulos[colCount] = {"Caja", "Remisión", "Cliente", "Fecha", "Hora", "I.V.A.", "Total"};
  return section >= 0 && section < colCount ? QString::fromUtf8(titulos[section]) : QVariant();
}

// --- Window ----------------------------------------------------------------------------

TfrmPedidos::TfrmPedidos(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmPedidos"));
  setWindowTitle(QStringLiteral("Pedidos"));
  auto nombre = [](QWidget* w, const char* n) { w->setObjectName(QLatin1String(n)); };

  grpBusqueda = new QGroupBox(QStringLiteral("Búsqueda"), this);
  nombre(grpBusqueda, "grpBusqueda");
  chkCliente = new QCheckBox(QStringLiteral("Cliente"), grpBusqueda);
  nombre(chkCliente, "chkCliente");
  txtCliente = new QLineEdit(grpBusqueda);
  nombre(txtCliente, "txtCliente");
  txtCliente->setValidator(new ui::TValidadorMayusculas(txtCliente));
  txtCliente->setMaxLength(kLargoNombreCliente);
  chkFecha = new QCheckBox(QStringLiteral("Fecha"), grpBusqueda);
  nombre(chkFecha, "chkFecha");
  dtFechaInicio = new QDateEdit(QDate::currentDate(), grpBusqueda);
  nombre(dtFechaInicio, "dtFechaInicio");
  dtFechaInicio->setCalendarPopup(true);
  dtFechaInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  lblAl = new QLabel(QStringLiteral("al"), grpBusqueda);
  nombre(lblAl, "lblAl");
  dtFechaFinal = new QDateEdit(QDate::currentDate(), grpBusqueda);
  nombre(dtFechaFinal, "dtFechaFinal");
  dtFechaFinal->setCalendarPopup(true);
  dtFechaFinal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  chkPedido = new QCheckBox(QStringLiteral("Pedido"), grpBusqueda);
  nombre(chkPedido, "chkPedido");
  txtPedido = new QLineEdit(QStringLiteral("0"), grpBusqueda);
  nombre(txtPedido, "txtPedido");
  // The upper limit is the largest 32-bit int, so an accepted number fits the toInt() of the
  // search.
  txtPedido->setValidator(new QIntValidator(0, 2147483647, txtPedido));
  auto* filtros = new QGridLayout(grpBusqueda);
  filtros->addWidget(chkCliente, 0, 0);
  filtros->addWidget(txtCliente, 0, 1, 1, 3);
  filtros->addWidget(chkFecha, 1, 0);
  filtros->addWidget(dtFechaInicio, 1, 1);
  filtros->addWidget(lblAl, 1, 2);
  filtros->addWidget(dtFechaFinal, 1, 3);
  filtros->addWidget(chkPedido, 2, 0);
  filtros->addWidget(txtPedido, 2, 1);
  filtros->setColumnStretch(1, 1);
  filtros->setColumnStretch(3, 1);

  rdgOrden = ui::CreaGrupoOpciones(
      this, {QStringLiteral("rdgOrden"), QStringLiteral("Orden"), {QStringLiteral("Cliente"), QStringLiteral("Fecha"), QStringLiteral("Pedido")}},
      rdgOrdenItems);
  // Button ids are 0, 1 and 2 in caption order; the ORDER BY switch and the saved Orden both use
  // them. This preset stays when the ini holds no usable choice.
  rdgOrdenItems->button(0)->setChecked(true);

  auto boton = [this](QPushButton*& b, const QString& texto, const char* n) {
    b = ui::Boton(this, texto, QLatin1String(n));
  };
  boton(btnBuscar, QStringLiteral("Buscar"), "btnBuscar");
  boton(btnSeleccionar, QStringLiteral("&Seleccionar"), "btnSeleccionar");
  boton(btnLimpiar, QStringLiteral("&Limpiar"), "btnLimpiar");
  // Enter pressed in a filter box runs the search.
  btnBuscar->setDefault(true);
  auto* botones = new QVBoxLayout;
  botones->addWidget(btnBuscar);
  botones->addWidget(btnSeleccionar);
  botones->addWidget(btnLimpiar);
  botones->addStretch();

  auto* arriba = new QHBoxLayout;
  arriba->addWidget(grpBusqueda, 1);
  arriba->addWidget(rdgOrden);
  arriba->addLayout(botones);

  modelo_ = new TPedidosModel(this);
  grdListado = new QTableView(this);
  nombre(grdListado, "grdListado");
  grdListado->setModel(modelo_);
  grdListado->setSelectionMode(QAbstractItemView::SingleSelection);
  grdListado->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdListado->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab goes on to the next control, as from any other one; the arrows move in the list.
  grdListado->setTabKeyNavigation(false);
  grdListado->verticalHeader()->setVisible(false);
  grdListado->horizontalHeader()->setStretchLastSection(true);

  txtRegistros = new QLineEdit(this);
  nombre(txtRegistros, "txtRegistros");
  txtRegistros->setReadOnly(true);
  txtRegistros->setFocusPolicy(Qt::NoFocus);
  // More than display: btnSeleccionarClick parses this text as the row count, so it must stay a
  // plain number without thousands separators.
  txtRegistros->setText(QStringLiteral("0"));
  auto* pie = new QHBoxLayout;
  pie->addWidget(new QLabel(QStringLiteral("Registros:"), this));
  pie->addWidget(txtRegistros);
  pie->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(arriba);
  layout->addWidget(grdListado, 1);
  layout->addLayout(pie);
  resize(860, 520);

  connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
  connect(btnSeleccionar, &QPushButton::clicked, this, [this] { btnSeleccionarClick(); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(grdListado, &QAbstractItemView::doubleClicked, this, [this] { btnSeleccionarClick(); });
  // The clicked signal comes from the user's clicks and not from setChecked(), so FormShow has to
  // call these three handlers itself after restoring the boxes.
  connect(chkCliente, &QCheckBox::clicked, this, [this] { chkClienteClick(); });
  connect(chkFecha, &QCheckBox::clicked, this, [this] { chkFechaClick(); });
  connect(chkPedido, &QCheckBox::clicked, this, [this] { chkPedidoClick(); });
}

int TfrmPedidos::ShowModal() { return ui::ExecModal(*this); }

void TfrmPedidos::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Reloading the settings then would undo what the user has changed since opening.
  if (!event->spontaneous()) FormShow();
}

// The configuration comes first because the handlers read the check boxes it sets. When both
// Cliente and Pedido are ticked, the order number ends up with the focus, as its handler runs
// last.
void TfrmPedidos::FormShow() {
  RecuperaConfig();
  chkClienteClick();
  chkFechaClick();
  chkPedidoClick();
}

void TfrmPedidos::RecuperaConfig() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  int x = 0, y = 0;
  // Both coordinates must parse, otherwise the window is not moved at all.
  if (ini::parseIniInteger(f.ReadString(kSeccion, QStringLiteral("Posx"), QString()), x) &&
      ini::parseIniInteger(f.ReadString(kSeccion, QStringLiteral("Posy"), QString()), y))
    ui::MueveAPosicionGuardada(this, x, y);
  // An id without a button, such as 7, yields a null pointer and leaves the current choice alone.
  if (f.ValueExists(kSeccion, QStringLiteral("Orden")))
    if (QAbstractButton* b = rdgOrdenItems->button(f.ReadInteger(kSeccion, QStringLiteral("Orden"), 0))) b->setChecked(true);
  auto marca = [&](const char* clave, QCheckBox* chk) {
    // Just the exact text S ticks a box; any other content unticks it.
    chk->setChecked(f.ReadString(kSeccion, QLatin1String(clave), QString()) == QStringLiteral("S"));
  };
  marca("Cliente", chkCliente);
  marca("Fecha", chkFecha);
  marca("Pedido", chkPedido);
}

// Hiding the box keeps its text, which returns when the filter is ticked again. The search looks
// at the check box, so hidden text does not filter.
void TfrmPedidos::chkClienteClick() {
  txtCliente->setVisible(chkCliente->isChecked());
  if (chkCliente->isChecked()) txtCliente->setFocus();
}

void TfrmPedidos::chkFechaClick() {
  dtFechaInicio->setVisible(chkFecha->isChecked());
  lblAl->setVisible(chkFecha->isChecked());
  dtFechaFinal->setVisible(chkFecha->isChecked());
}

void TfrmPedidos::chkPedidoClick() {
  txtPedido->setVisible(chkPedido->isChecked());
  if (chkPedido->isChecked()) txtPedido->setFocus();
}

void TfrmPedidos::btnBuscarClick() {
  // Fields are read by position below, so this column order is fixed. The test on v.estatus
  // discards documents without a ventas row despite the LEFT JOIN, whereas an order without a
  // matching customer still appears, with no name.
  QString sql = QStringLiteral(
      "SELECT c.venta, c.caja, c.numero, l.nombre, c.fecha, v.hora, v.iva, v.total\n"
      "FROM comprobantes c LEFT JOIN clientes l ON c.cliente = l.clave\n"
      "LEFT JOIN ventas v ON c.venta = v.clave WHERE c.tipo = 'P' AND v.estatus = 'A'");
  // What is typed is a value of the statement, never part of its text.
  // % and _ typed are letters of the name, not wildcards.
  const QString patronCliente = db::PatronContiene(txtCliente->text());
  if (chkCliente->isChecked())
    sql += QStringLiteral("\nAND c.cliente IN (SELECT clave FROM clientes WHERE ") +
           db::CondicionComo(QStringLiteral("nombre"), QStringLiteral("cliente"), patronCliente) + QStringLiteral(")");
  // Both ends are included: the same day in both boxes asks for that one day, and a start later
  // than the end finds nothing.
  if (chkFecha->isChecked()) sql += QStringLiteral("\nAND c.fecha >= :desde\nAND c.fecha <= :hasta");
  if (chkPedido->isChecked()) sql += QStringLiteral("\nAND c.numero = :pedido");
  // The order number breaks ties between equal customers or dates. Id 0 and the -1 of a group with
  // nothing checked both sort by customer.
  switch (rdgOrdenItems->checkedId()) {
  case 1: sql += QStringLiteral("\nORDER BY c.fecha, c.numero"); break;
  case 2: sql += QStringLiteral("\nORDER BY c.numero"); break;
  default: sql += QStringLiteral("\nORDER BY l.nombre, c.numero"); break;
  }
  db::TSql consulta(dm::dmDatos->sqlBase, sql);
  // Each parameter is bound under the same check box that added its condition above; a filter
  // changed in one place must change in the other.
  if (chkCliente->isChecked()) consulta.p(QStringLiteral("cliente"), patronCliente);
  if (chkFecha->isChecked())
    consulta.p(QStringLiteral("desde"), dtFechaInicio->date()).p(QStringLiteral("hasta"), dtFechaFinal->date());
  // An empty order box is the number 0, which no order has.
  if (chkPedido->isChecked()) consulta.p(QStringLiteral("pedido"), txtPedido->text().trimmed().toInt());

  std::vector<TPedidoRow> rows;
  db::TZQuery& q = consulta.Abre();
  for (q.First(); !q.Eof(); q.Next()) {
    TPedidoRow r;
    // Positions 0 to 7 are the SELECT list from c.venta to v.total.
    r.venta = q.Fields(0).AsInteger();
    r.caja = q.Fields(1).AsInteger();
    r.numero = q.Fields(2).AsInteger();
    r.nombre = q.Fields(3).AsString();
    r.fecha = q.Fields(4).AsDate();
    r.hora = q.Fields(5).AsTime();
    r.iva = q.Fields(6).AsCurrency();
    r.total = q.Fields(7).AsCurrency();
    rows.push_back(std::move(r));
  }
  q.Close();
  // The model is replaced after the whole result has been read, so an exception during the query
  // leaves the previous list and its count in place.
  modelo_->Asigna(std::move(rows));
  txtRegistros->setText(QString::number(modelo_->rowCount()));
  // Each column as wide as its characters (caja 4, Remisión 8, Cliente 35, ...) or its content.
  const int ancho[TPedidosModel::colCount] = {4, 8, 35, 10, 7, 10, 10};
  // Fitting to the content must come first, since the loop takes the larger of that width and the
  // minimum. With a digit 7 pixels wide, Cliente gets at least 35 * 7 = 245 pixels, and a content
  // width of 300 would stay 300.
  grdListado->resizeColumnsToContents();
  const int letra = grdListado->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  for (int c = 0; c < TPedidosModel::colCount; ++c)
    grdListado->setColumnWidth(c, std::max(grdListado->columnWidth(c), ancho[c] * letra));
  // The reset left no current row; making the first one current lets the arrows and Seleccionar
  // work at once.
  if (modelo_->rowCount() > 0) grdListado->setCurrentIndex(modelo_->index(0, 0));
  grdListado->setFocus();
}

void TfrmPedidos::btnSeleccionarClick() {
  if (txtRegistros->text().toInt() <= 0) return;
  const QModelIndex actual = grdListado->currentIndex();
  // Without a current cell the first row is taken. Row() still returns nullptr if the model is
  // empty.
  const TPedidoRow* r = modelo_->Row(actual.isValid() ? actual.row() : 0);
  if (!r) return;
  // Stored before done() so that the key is ready when the modal call returns. Cancelling does not
  // touch it.
  FClaveVenta = r->venta;
  done(ui::mrOk);
}

// Resets the typed values alone: check boxes, dates and the listed rows stay as they are.
void TfrmPedidos::btnLimpiarClick() {
  txtCliente->clear();
  txtPedido->setText(QStringLiteral("0"));
}

// Escape and the window's close button arrive here, so cancelling also passes through done() and
// saves the settings.
void TfrmPedidos::reject() { done(ui::mrCancel); }

// Every way of closing meets here. FormClose runs before the base class hides the window, and the
// visibility test keeps a second call from saving again. A plain Rejected, which is 0, is turned
// into mrCancel for the caller.
void TfrmPedidos::done(int result) {
  if (isVisible()) FormClose();
  QDialog::done(result == QDialog::Rejected ? ui::mrCancel : result);
}

// Keys and S/N marks must match what RecuperaConfig reads. The first write that throws skips the
// remaining ones.
void TfrmPedidos::FormClose() {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
    f.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
    f.WriteInteger(kSeccion, QStringLiteral("Orden"), rdgOrdenItems->checkedId());
    auto sn = [](QCheckBox* c) { return c->isChecked() ? QStringLiteral("S") : QStringLiteral("N"); };
    f.WriteString(kSeccion, QStringLiteral("Cliente"), sn(chkCliente));
    f.WriteString(kSeccion, QStringLiteral("Fecha"), sn(chkFecha));
    f.WriteString(kSeccion, QStringLiteral("Pedido"), sn(chkPedido));
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the dialog open.
  }
}

} // namespace Pedidos
