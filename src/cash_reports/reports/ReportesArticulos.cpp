/*
 * Builds the article report window, turns the chosen grouping and filters into a template name
 * plus variables, and hands both to the common report steps. The constructor creates the widgets
 * and ends in FormCreate, which restores the last choice; each showing then refills the lists from
 * the database through FormShow. The checked button of rgpOrden steers the rest: rgpOrdenClick
 * shows the filters that belong to it, RangoValido checks them and Reporte translates them.
 * Printing runs RangoValido, then Reporte, then the output call. Lookups borrow the data module's
 * shared queries, so each one closes its query before and after use.
 */
#include "cash_reports/reports/ReportesArticulos.h"

#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Mayusculas.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace ReportesArticulos {

using ReportesComun::TextoCitado;
using ReportesComun::TVariable;

namespace {

const QString kTodos = QStringLiteral("ZZZZZZZZZZZZZ");   // with "" or "0": every name

// The parent owns the new widget and deletes it, so the pointers kept in the window are never
// freed by hand. It suits types whose constructor can take just the parent.
template <class W>
W* Crea(QWidget* padre, const char* nombre) {
  auto* w = new W(padre);
  w->setObjectName(QLatin1String(nombre));
  return w;
}

// The width follows the 24-character minimum instead of the items, so a long name read later from
// the database does not stretch the window.
QComboBox* Lista(QWidget* padre, const char* nombre, bool editable = false) {
  auto* c = Crea<QComboBox>(padre, nombre);
  c->setEditable(editable);
  c->setMinimumContentsLength(24);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return c;
}

// A panel of two inputs side by side (from, to) or one.
QWidget* Panel(QWidget* padre, const char* nombre, QWidget* a, QWidget* b = nullptr) {
  auto* p = Crea<QWidget>(padre, nombre);
  auto* l = new QHBoxLayout(p);
  l->setContentsMargins(0, 0, 0, 0);
  // The inputs are created as children of the group box; moving them into the panel lets
  // rgpOrdenClick show or hide them through the panel alone.
  a->setParent(p);
  l->addWidget(a, 1);
  if (b) {
    b->setParent(p);
    l->addWidget(b, 1);
  }
  return p;
}

} // namespace

TfrmReportesArticulos::TfrmReportesArticulos(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmReportesArticulos"));
  setWindowTitle(QStringLiteral("Reporte de artículos"));
  setSizeGripEnabled(false);

  // The captions must stay in the order of TOrden, because the button ids are compared with its
  // values: "Proveedor" is the fifth caption and oProveedor is 4. A caption inserted in the middle
  // would make the later buttons run the wrong report.
  rgpOrdenGrupo = ui::CreaGrupoOpciones(
      this,
      ui::TGrupoOpciones(QStringLiteral("rgpOrden"), QStringLiteral("Agrupación"),
                         {QStringLiteral("Ca&tegoría"), QStringLiteral("Có&digo"), QStringLiteral("D&epartamento"),
                          QStringLiteral("De&scripción"), QStringLiteral("Proveedor"), QStringLiteral("Ubicación"),
                          QStringLiteral("Condición"), QStringLiteral("Vendidos por Semana/Prov")},
                         1, QStringLiteral("rgpOrden")),
      rgpOrden);

  grpDeptos = Crea<QGroupBox>(this, "grpDeptos");
  grpDeptos->setTitle(QStringLiteral("Filtro"));
  rdoTodo = Crea<QRadioButton>(grpDeptos, "rdoTodo");
  rdoTodo->setText(QStringLiteral("&Todo"));
  // Both radio buttons have the same parent, so Qt keeps them exclusive, and the rest of the code
  // needs to ask only rdoRango whether a range applies.
  rdoTodo->setChecked(true);
  rdoRango = Crea<QRadioButton>(grpDeptos, "rdoRango");
  rdoRango->setText(QStringLiteral("Ra&ngo"));
  lblDesde = Crea<QLabel>(grpDeptos, "lblDesde");
  lblDesde->setText(QStringLiteral("De&sde:"));
  lblHasta = Crea<QLabel>(grpDeptos, "lblHasta");
  lblHasta->setText(QStringLiteral("&Hasta:"));
  lblUbicacion = Crea<QLabel>(grpDeptos, "lblUbicacion");

  cmbCategIni = Lista(grpDeptos, "cmbCategIni");
  cmbCategFin = Lista(grpDeptos, "cmbCategFin");
  pnlCateg = Panel(grpDeptos, "pnlCateg", cmbCategIni, cmbCategFin);
  txtCodigoIni = Crea<QLineEdit>(grpDeptos, "txtCodigoIni");
  txtCodigoFin = Crea<QLineEdit>(grpDeptos, "txtCodigoFin");
  txtCodigoIni->setMaxLength(20);
  txtCodigoFin->setMaxLength(20);
  pnlCodigo = Panel(grpDeptos, "pnlCodigo", txtCodigoIni, txtCodigoFin);
  cmbDeptoIni = Lista(grpDeptos, "cmbDeptoIni");
  cmbDeptoFin = Lista(grpDeptos, "cmbDeptoFin");
  pnlDepto = Panel(grpDeptos, "pnlDepto", cmbDeptoIni, cmbDeptoFin);
  txtDescripIni = Crea<QLineEdit>(grpDeptos, "txtDescripIni");
  txtDescripFin = Crea<QLineEdit>(grpDeptos, "txtDescripFin");
  // The bounds are compared with articulos.desc_larga, VARCHAR(100): the database refuses a
  // longer parameter, so the edits hold no more.
  txtDescripIni->setMaxLength(100);
  txtDescripFin->setMaxLength(100);
  ui::MayusculasAlEditar(txtDescripIni);
  ui::MayusculasAlEditar(txtDescripFin);
  pnlDescrip = Panel(grpDeptos, "pnlDescrip", txtDescripIni, txtDescripFin);
  cmbProveedor = Lista(grpDeptos, "cmbProveedor");
  pnlProveedor = Panel(grpDeptos, "pnlProveedor", cmbProveedor);
  cmbUbicacion = Lista(grpDeptos, "cmbUbicacion");
  pnlUbicacion = Panel(grpDeptos, "pnlUbicacion", cmbUbicacion);
  // These captions run parallel to kSufijos in ArchivoExistencia: id 0 "X <= 0" takes
  // "MenorQueCero.fr3", id 1 "X > 0" takes "MayorQueCero.fr3" and id 2 "X < 5" takes
  // "MenorQue5.fr3". Change both lists together.
  pnlCondicion = ui::CreaGrupoOpciones(grpDeptos,
                                       ui::TGrupoOpciones(QStringLiteral("pnlCondicion"), QStringLiteral("Condición"),
                                                          {QStringLiteral("X <= 0"), QStringLiteral("X > 0"),
                                                           QStringLiteral("X < 5")},
                                                          2, QStringLiteral("rdgCondicion")),
                                       rdgCondicion);
  rdgCondicion->setObjectName(QStringLiteral("rdgCondicion"));
  // One condition is checked from the start, so Reporte finds a checked id even if the user never
  // touches this group.
  rdgCondicion->button(0)->setChecked(true);
  lblDesde->setBuddy(cmbCategIni);
  lblHasta->setBuddy(cmbCategFin);

  auto* filtro = new QGridLayout(grpDeptos);
  auto* radios = new QHBoxLayout;
  radios->addWidget(rdoTodo);
  radios->addWidget(rdoRango);
  radios->addStretch(1);
  filtro->addLayout(radios, 0, 0, 1, 2);
  auto* etiquetas = new QHBoxLayout;
  etiquetas->addWidget(lblDesde, 1);
  etiquetas->addWidget(lblHasta, 1);
  filtro->addWidget(lblUbicacion, 1, 0);
  filtro->addLayout(etiquetas, 1, 1);
  // The seven panels share one grid cell, row 2 across both columns. This works because
  // rgpOrdenClick leaves at most one of them visible; two at once would be drawn over each other.
  for (QWidget* p : {pnlCateg, pnlCodigo, pnlDepto, pnlDescrip, pnlProveedor, pnlUbicacion, static_cast<QWidget*>(pnlCondicion)})
    filtro->addWidget(p, 2, 0, 1, 2);
  // The empty row 3 takes the spare height, which keeps the filters at the top of the box
  // whichever panel is in sight.
  filtro->setRowStretch(3, 1);

  grpAlmacen = Crea<QGroupBox>(this, "grpAlmacen");
  grpAlmacen->setTitle(QStringLiteral("Almacén"));
  cmbAlmacenes = Lista(grpAlmacen, "cmbAlmacenes", true);
  // The name typed is looked up in almacenes.nombre, VARCHAR(50): the database refuses a
  // longer parameter, so the edit holds no more (a name no warehouse has means all of them).
  cmbAlmacenes->lineEdit()->setMaxLength(50);
  (new QVBoxLayout(grpAlmacen))->addWidget(cmbAlmacenes);

  grpFechas = Crea<QGroupBox>(this, "grpFechas");
  grpFechas->setTitle(QStringLiteral("Rango de fechas"));
  dtInicio = ReportesComun::CreaFecha(grpFechas, QStringLiteral("dtInicio"));
  dtFin = ReportesComun::CreaFecha(grpFechas, QStringLiteral("dtFin"));
  auto* fechas = new QGridLayout(grpFechas);
  auto* lblInicio = new QLabel(QStringLiteral("Fec&ha de inicio:"), grpFechas);
  lblInicio->setBuddy(dtInicio);
  auto* lblFin = new QLabel(QStringLiteral("Fecha de fi&n:"), grpFechas);
  lblFin->setBuddy(dtFin);
  fechas->addWidget(lblInicio, 0, 0);
  fechas->addWidget(dtInicio, 0, 1);
  fechas->addWidget(lblFin, 1, 0);
  fechas->addWidget(dtFin, 1, 1);

  btnImprimir = Crea<QPushButton>(this, "btnImprimir");
  btnImprimir->setText(QStringLiteral("Imprimir"));
  btnImprimir->setDefault(true);
  btnCancelar = Crea<QPushButton>(this, "btnCancelar");
  btnCancelar->setText(QStringLiteral("Cancelar"));

  auto* derecha = new QVBoxLayout;
  derecha->addWidget(grpDeptos);
  derecha->addWidget(grpAlmacen);
  derecha->addWidget(grpFechas);
  derecha->addStretch(1);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  botones->addWidget(btnImprimir);
  botones->addWidget(btnCancelar);
  derecha->addLayout(botones);
  auto* principal = new QHBoxLayout(this);
  principal->addWidget(rgpOrdenGrupo);
  principal->addLayout(derecha, 1);

  // idClicked answers only to a real click, not to setChecked, which is why SetItemIndex calls
  // rgpOrdenClick itself.
  connect(rgpOrden, &QButtonGroup::idClicked, this, [this] { rgpOrdenClick(); });
  connect(rdoTodo, &QRadioButton::clicked, this, [this] { rdoTodoClick(); });
  connect(rdoRango, &QRadioButton::clicked, this, [this] { rdoTodoClick(); });
  // activated is sent only when the user picks an entry, so the setCurrentIndex inside
  // cmbDeptoIniSelect does not call the handler again.
  connect(cmbDeptoIni, &QComboBox::activated, this, [this] { cmbDeptoIniSelect(); });
  connect(cmbDeptoFin, &QComboBox::activated, this, [this] { cmbDeptoIniSelect(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });

  // Must stay last: restoring the stored choice runs rgpOrdenClick, which touches the panels,
  // labels and group boxes created above.
  FormCreate();
}

TfrmReportesArticulos::~TfrmReportesArticulos() = default;

int TfrmReportesArticulos::ItemIndex() const { return rgpOrden->checkedId(); }

// Checks the button of the index and refreshes the filters as a click would. An index without a
// button, such as -1, clears the choice, after which ItemIndex() gives -1.
void TfrmReportesArticulos::SetItemIndex(int index) {
  if (QAbstractButton* b = rgpOrden->button(index)) {
    b->setChecked(true);
  } else if (QAbstractButton* actual = rgpOrden->checkedButton()) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for that one step and put back.
    rgpOrden->setExclusive(false);
    actual->setChecked(false);
    rgpOrden->setExclusive(true);
  }
  rgpOrdenClick();
}

// Runs once per window, before it is shown. The work warehouse is only remembered here; FormShow
// selects it once the list has been filled.
void TfrmReportesArticulos::FormCreate() {
  int tipo = -1;
  ReportesComun::RestauraVentana(this, kSeccion, &tipo);
  // A negative value means that no choice was stored, and the buttons stay as they were built.
  if (tipo >= 0) SetItemIndex(tipo);
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  sAlmacenTrabajo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Almacen"), QString());
  // The clock is read once so both dates start at the same instant. The time of day is part of the
  // value and reaches the weekly sales report with it.
  const QDateTime ahora = QDateTime::currentDateTime();
  dtInicio->setDateTime(ahora);
  dtFin->setDateTime(ahora);
}

void TfrmReportesArticulos::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored. Running FormShow then would refill the lists and throw away what the user had
  // picked.
  if (!e->spontaneous()) FormShow();
}

// Runs the query once and puts its first column into each of the given lists, so a from/to pair
// holds the same names at the same indexes; cmbDeptoIniSelect depends on that. With recorta the
// names lose their outer spaces, which the warehouse list needs to match the configured name. The
// names are gathered and the shared query closed before any list is touched.
void TfrmReportesArticulos::LlenaLista(const QString& sql, const std::vector<QComboBox*>& listas, bool recorta) {
  db::TZQuery& q = dm::dmDatos->qryConsulta;
  q.Close();
  q.SQL.setText(sql);
  q.Open();
  QStringList nombres;
  for (; !q.Eof(); q.Next()) {
    const QString n = q.Fields(0).AsString();
    nombres << (recorta ? n.trimmed() : n);
  }
  q.Close();
  for (QComboBox* c : listas) {
    c->clear();
    c->addItems(nombres);
  }
}

// The lists must be filled before anything is selected in them. The two calls at the end bring the
// window in line with the current choice: rgpOrdenClick decides what is visible and rdoTodoClick
// what is enabled.
void TfrmReportesArticulos::FormShow() {
  LlenaLista(QStringLiteral("SELECT nombre FROM categorias WHERE tipo ='A' ORDER BY nombre"), {cmbCategIni, cmbCategFin});
  LlenaLista(QStringLiteral("SELECT nombre FROM departamentos ORDER BY nombre"), {cmbDeptoIni, cmbDeptoFin});
  LlenaLista(QStringLiteral("SELECT nombre FROM ubicaciones ORDER BY nombre"), {cmbUbicacion});
  LlenaLista(QStringLiteral("SELECT nombre FROM proveedores ORDER BY nombre"), {cmbProveedor});
  LlenaLista(QStringLiteral("SELECT nombre FROM Almacenes ORDER BY nombre"), {cmbAlmacenes}, true);
  for (QComboBox* c : {cmbCategIni, cmbCategFin, cmbDeptoIni, cmbDeptoFin, cmbUbicacion, cmbProveedor})
    c->setCurrentIndex(c->count() > 0 ? 0 : -1);
  // The work warehouse, whatever its letter case; none (an empty text) when it is not there.
  cmbAlmacenes->setCurrentIndex(-1);
  cmbAlmacenes->setEditText(QString());
  for (int i = 0; i < cmbAlmacenes->count(); ++i)
    if (cmbAlmacenes->itemText(i).compare(sAlmacenTrabajo, Qt::CaseInsensitive) == 0) {
      cmbAlmacenes->setCurrentIndex(i);
      break;
    }
  rgpOrdenClick();
  rdoTodoClick();
}

// Accepting, rejecting and closing a visible dialog all pass through done, so this one place saves
// the position and choice, while the window is still on screen.
void TfrmReportesArticulos::done(int r) {
  FormClose();
  QDialog::done(r);
}

void TfrmReportesArticulos::FormClose() {
  ReportesComun::GuardaVentana(this, kSeccion, ItemIndex());
  // No choice is kept as -1 too, so the next opening starts without one. A config.ini that
  // cannot be written keeps nothing and does not keep the window from closing.
  if (ItemIndex() < 0) {
    try {
      ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(kSeccion, QStringLiteral("Tipo"), QStringLiteral("-1"));
    } catch (const ini::EIniFileException&) {
    }
  }
}

// First resets the window to the plain range layout, then lets each case change only what differs
// from it. Without the reset, leftovers of the previous choice would remain, such as the dates of
// the weekly sales. With no choice, no filter panel is shown.
void TfrmReportesArticulos::rgpOrdenClick() {
  for (QWidget* p : {pnlCateg, pnlCodigo, pnlDepto, pnlDescrip, pnlProveedor, pnlUbicacion,
                     static_cast<QWidget*>(pnlCondicion), static_cast<QWidget*>(lblUbicacion)})
    p->setVisible(false);
  for (QWidget* w : {static_cast<QWidget*>(lblDesde), static_cast<QWidget*>(lblHasta),
                     static_cast<QWidget*>(rdoTodo), static_cast<QWidget*>(rdoRango)})
    w->setVisible(true);
  grpFechas->setVisible(false);
  grpAlmacen->setVisible(true);
  // Shared by the supplier list and the weekly sales, which both filter by one supplier and have
  // no from/to range.
  auto comoProveedor = [this] {
    rdoTodo->setVisible(false);
    rdoRango->setVisible(false);
    lblUbicacion->setText(QStringLiteral("Proveedor:"));
    lblUbicacion->setBuddy(cmbProveedor);
    pnlProveedor->setVisible(true);
    lblUbicacion->setVisible(true);
    lblDesde->setVisible(false);
    lblHasta->setVisible(false);
  };
  switch (ItemIndex()) {
    case oCategoria: pnlCateg->setVisible(true); break;
    case oCodigo: pnlCodigo->setVisible(true); break;
    case oDepartamento: pnlDepto->setVisible(true); break;
    case oDescripcion: pnlDescrip->setVisible(true); break;
    case oProveedor: comoProveedor(); break;
    case oUbicacion:
      rdoTodo->setVisible(false);
      rdoRango->setVisible(false);
      pnlUbicacion->setVisible(true);
      lblUbicacion->setText(QStringLiteral("Ubicación:"));
      lblUbicacion->setBuddy(cmbUbicacion);
      lblUbicacion->setVisible(true);
      lblDesde->setVisible(false);
      lblHasta->setVisible(false);
      break;
    case oCondicion:
      // The range buttons stay in sight; this report has no range.
      pnlCondicion->setVisible(true);
      lblUbicacion->setText(QStringLiteral("Existencia:"));
      // The condition is a group of buttons, so the label has no single input to point at;
      // clearing the buddy also drops the one left by an earlier choice.
      lblUbicacion->setBuddy(nullptr);
      lblUbicacion->setVisible(true);
      lblDesde->setVisible(false);
      lblHasta->setVisible(false);
      break;
    case oVentaSemanal:
      grpFechas->setVisible(true);
      grpAlmacen->setVisible(false);
      comoProveedor();
      break;
    default: break;
  }
  // The from/to labels point at the pair in sight.
  const std::pair<QWidget*, QWidget*> pares[] = {{cmbCategIni, cmbCategFin}, {txtCodigoIni, txtCodigoFin},
                                                 {cmbDeptoIni, cmbDeptoFin}, {txtDescripIni, txtDescripFin}};
  // The index is used directly on pares, so its rows must follow the first four values of TOrden:
  // oDescripcion is 3 and takes the fourth row, the description edits. The guard keeps -1 and the
  // choices from oProveedor on out of the array.
  if (ItemIndex() >= oCategoria && ItemIndex() <= oDescripcion) {
    lblDesde->setBuddy(pares[ItemIndex()].first);
    lblHasta->setBuddy(pares[ItemIndex()].second);
  }
}

// Sets the four pairs at once, hidden ones included, so changing the report needs no new call to
// get the enabled state right.
void TfrmReportesArticulos::rdoTodoClick() {
  const bool rango = rdoRango->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(lblDesde), static_cast<QWidget*>(lblHasta),
                     static_cast<QWidget*>(txtCodigoIni), static_cast<QWidget*>(txtCodigoFin),
                     static_cast<QWidget*>(cmbCategIni), static_cast<QWidget*>(cmbCategFin),
                     static_cast<QWidget*>(cmbDeptoIni), static_cast<QWidget*>(cmbDeptoFin),
                     static_cast<QWidget*>(txtDescripIni), static_cast<QWidget*>(txtDescripFin)})
    w->setEnabled(rango);
}

// Keeps the department range from running backwards: with "from" at index 4 and "to" at index 2,
// "to" moves to 4. Either list triggers it, and it is always "to" that gives way. Comparing
// indexes is enough because both lists hold the same sorted names.
void TfrmReportesArticulos::cmbDeptoIniSelect() {
  if (cmbDeptoFin->currentIndex() < cmbDeptoIni->currentIndex()) cmbDeptoFin->setCurrentIndex(cmbDeptoIni->currentIndex());
}

int TfrmReportesArticulos::ClaveAlmacen() {
  db::TZQuery& q = dm::dmDatos->qryAuxiliar1;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT clave FROM almacenes\nWHERE nombre = :nombre"));
  // Trimmed because LlenaLista trims this list and the user may also type the name.
  q.ParamByName(QStringLiteral("nombre")).setAsString(cmbAlmacenes->currentText().trimmed());
  q.Open();
  const int clave = q.Eof() ? 0 : q.FieldByName(QStringLiteral("clave")).AsInteger();
  q.Close();
  return clave;
}

int TfrmReportesArticulos::ClaveProveedor() {
  db::TZQuery& q = dm::dmDatos->qryModifica;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT clave FROM proveedores WHERE nombre = :nombre"));
  // Not trimmed, as the supplier list keeps the names exactly as they were read and the comparison
  // has to find them again.
  q.ParamByName(QStringLiteral("nombre")).setAsString(cmbProveedor->currentText());
  q.Open();
  const int clave = q.Eof() ? -1 : q.FieldByName(QStringLiteral("clave")).AsInteger();
  q.Close();
  return clave;
}

// Only the last part of the configured path is kept: "C:\Reportes\Existencia" with condition 2
// gives "ExistenciaMenorQue5.fr3". The result is never empty, which btnImprimirClick relies on to
// recognize this report.
QString TfrmReportesArticulos::ArchivoExistencia(const QString& valor, int condicion) {
  static const char* const kSufijos[] = {"MenorQueCero.fr3", "MayorQueCero.fr3", "MenorQue5.fr3"};
  QString nombre = valor;
  // Outside Windows QFileInfo does not treat a backslash as a separator, so a Windows path would
  // otherwise come back whole.
  nombre.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // The condition is clamped to the table: -1 counts as 0 and 7 as 2.
  return QFileInfo(nombre).fileName() + QLatin1String(kSufijos[qBound(0, condicion, 2)]);
}

// Fills either Llave or Archivo, never both, and leaves the whole result empty when nothing is
// chosen. It queries the database for the choices that need a key, so database errors can leave
// it.
TReporte TfrmReportesArticulos::Reporte() {
  TReporte r;
  const bool todo = !rdoRango->isChecked();
  auto rango = [&](const char* ini, const char* fin, const QString& desde, const QString& hasta, const QString& base) {
    r.Variables.push_back({QLatin1String(ini), TextoCitado(todo ? base : desde)});
    r.Variables.push_back({QLatin1String(fin), TextoCitado(todo ? kTodos : hasta)});
  };
  switch (ItemIndex()) {
    case oCategoria:
      r.Llave = QStringLiteral("ArticulosCategoria");
      rango("CategoriaIni", "CategoriaFin", cmbCategIni->currentText(), cmbCategFin->currentText(), QStringLiteral("0"));
      break;
    case oCodigo:
      r.Llave = QStringLiteral("ArticulosCodigo");
      rango("Codigoini", "Codigofin", txtCodigoIni->text(), txtCodigoFin->text(), QString());
      break;
    case oDepartamento: {
      const int almacen = ClaveAlmacen();
      r.Llave = QStringLiteral("ArticulosDepartamento");
      rango("DepartamentoIni", "DepartamentoFin", cmbDeptoIni->currentText().trimmed(),
            cmbDeptoFin->currentText().trimmed(), QStringLiteral("0"));
      r.Variables.push_back({QStringLiteral("Almacen"), almacen});
      break;
    }
    case oDescripcion:
      r.Llave = QStringLiteral("ArticulosDescripcion");
      rango("Descripcionini", "Descripcionfin", txtDescripIni->text(), txtDescripFin->text(), QString());
      break;
    case oProveedor:
      r.Llave = QStringLiteral("ArticulosProveedor");
      r.Variables.push_back({QStringLiteral("Proveedorini"), ClaveProveedor()});
      break;
    case oUbicacion: {
      const int almacen = ClaveAlmacen();
      r.Llave = QStringLiteral("ArticulosUbicacion");
      r.Variables.push_back({QStringLiteral("Almacen"), almacen});
      r.Variables.push_back({QStringLiteral("Ubicacion"), TextoCitado(cmbUbicacion->currentText())});
      break;
    }
    case oCondicion: {
      const int almacen = ClaveAlmacen();
      // The setting is read at each print, so a changed file name takes effect without reopening
      // the window.
      ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
      r.Archivo = ArchivoExistencia(ini.ReadString(QStringLiteral("Reportes"), QStringLiteral("ArticulosExistencia"), QString()),
                                    rdgCondicion->checkedId());
      r.Variables.push_back({QStringLiteral("Almacen"), almacen});
      break;
    }
    case oVentaSemanal:
      r.Llave = QStringLiteral("VentaSemanal");
      r.Variables.push_back({QStringLiteral("FechaInicial"), dtInicio->dateTime()});
      r.Variables.push_back({QStringLiteral("FechaFinal"), dtFin->dateTime()});
      r.Variables.push_back({QStringLiteral("Proveedor"), ClaveProveedor()});
      // The name goes as typed, unquoted; the shipped template prints the supplier it reads
      // by key instead.
      r.Variables.push_back({QStringLiteral("NombreProveedor"), cmbProveedor->currentText()});
      break;
    default: break;
  }
  return r;
}

bool TfrmReportesArticulos::RangoValido() const {
  if (!rdoRango->isChecked()) return true;
  switch (ItemIndex()) {
    case oCategoria: return !cmbCategIni->currentText().isEmpty() && !cmbCategFin->currentText().isEmpty();
    case oCodigo: return !txtCodigoIni->text().isEmpty() && !txtCodigoFin->text().isEmpty();
    case oDepartamento: return !cmbDeptoIni->currentText().isEmpty() && !cmbDeptoFin->currentText().isEmpty();
    case oDescripcion: return !txtDescripIni->text().isEmpty() && !txtDescripFin->text().isEmpty();
    default: return true;
  }
}

// The range is checked before Reporte, so an invalid one costs no lookups. The window stays open
// after printing, ready for another report.
void TfrmReportesArticulos::btnImprimirClick() {
  rezFunc::ProtegeAccion([this] {
    if (!RangoValido()) {
      ui::MessageBox(kRangoInvalido, ReportesComun::kTituloError, ui::MB_OK);
      return;
    }
    if (ItemIndex() < 0) return;
    const TReporte r = Reporte();
    // Only the stock-condition report names a file; the others go by their key.
    if (r.Archivo.isEmpty())
      ReportesComun::ProduceReporte(r.Llave, ReportesComun::TFormaBase::A, ReportesComun::TParche::ConfiguraArchivoReporte,
                                    r.Variables);
    else
      ReportesComun::ProducePlantilla(r.Archivo, ReportesComun::TFormaBase::A,
                                      ReportesComun::TParche::ConfiguraArchivoReporte, r.Variables);
  });
}

// reject ends in done, so cancelling also keeps the window's position and choice.
void TfrmReportesArticulos::btnCancelarClick() { reject(); }

void Registra(Modulos::TRegistro& registro) { registro.RegistraDialogo<TfrmReportesArticulos>(kAccionMenu); }

} // namespace ReportesArticulos
