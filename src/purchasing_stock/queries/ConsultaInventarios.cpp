/*
 * Runs three inventory queries, each in its own tab: articles not counted within a date range,
 * counts that differed from the system's stock, and recorded changes to stock, cost and price. The
 * constructor builds the tabs, then loads the working warehouse and the lists of warehouses and
 * locations. Each search takes the same path: it empties its vector of rows, sets its list model
 * to zero rows, brings its tab forward, runs the SQL, refills the vector and gives the model the
 * new count. The models hold no data of their own; their columns read the vectors by row number,
 * so the vector and the model's count must change together. No search runs before the window has
 * been shown, because showEvent sets the flag that they all test first.
 */
#include "purchasing_stock/queries/ConsultaInventarios.h"

#include "cash_reports/reports/ReportesComun.h"
#include "core/controls/ConsultasComun.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Mensajes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

using ConsultaInventariosTypes::TArticuloAjusteItem;
using ConsultaInventariosTypes::TArticuloErrorItem;
using ConsultaInventariosTypes::TArticuloInventarioItem;
using ConsultasComun::Campo;
using ConsultasComun::TModeloLista;
using money::Currency;
using rezFunc::ProtegeAccion;

namespace ConsultaInventarios {

namespace {

// Takes the exact Currency amounts of the shortage rows and totals; Numero below does the same for
// the rows that hold doubles. Both show two decimals, so 1234.5 reads 1,234.50.
QString Importe(Currency c) { return ui::FormatCurr(QStringLiteral("#,##0.00"), c); }
QString Numero(double v) { return ui::FormatFloat(QStringLiteral("#,##0.00"), v); }

// The characters almacenes.nombre holds: a longer warehouse text names none.
constexpr int kLargoAlmacen = 50;

// The key of the warehouse of that name; none (an invalid value) when no warehouse has it. A
// name longer than the column has none (the engine would refuse it as the parameter).
QVariant ClaveAlmacen(const QString& Nombre) {
  // The length is tested before the query because the text comes from an editable box or the
  // configuration file. Callers test isValid() on the result, so a name that is too long and a
  // name that is not found look the same to them.
  if (!rezFunc::CabeEnColumna(Nombre, kLargoAlmacen)) return {};
  return db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM almacenes\nWHERE nombre = :n"))
      .p(QStringLiteral("n"), Nombre)
      .Escalar();
}

// The main code of an article ('P' codes only).
const QString kJ = QStringLiteral("LEFT JOIN codigos c ON (c.articulo = a.clave AND c.tipo = 'P')");

// Creates the two date fields and leaves them in the caller's members through the pointer
// references, so those members can be used only after this call. The layout returned has no parent
// yet: the caller appends its buttons and record count on the same line and then adds it to the
// tab's layout, which takes it over.
QHBoxLayout* Fechas(QWidget* padre, QDateTimeEdit*& ini, QDateTimeEdit*& fin, const char* nIni, const char* nFin) {
  ini = ConsultasComun::Fecha(padre, nIni);
  fin = ConsultasComun::Fecha(padre, nFin);
  auto* h = new QHBoxLayout;
  h->addWidget(new QLabel(QStringLiteral("Fec&ha de inicio:"), padre));
  h->addWidget(ini);
  h->addWidget(new QLabel(QStringLiteral("Fecha final:"), padre));
  h->addWidget(fin);
  return h;
}

} // namespace

// The order matters here: the tabs create the controls, the Enter handling takes pointers to them,
// and only then are the lists and the starting warehouse loaded.
TfrmConsultaInventarios::TfrmConsultaInventarios(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("frmConsultaInventarios"));
  setWindowTitle(QStringLiteral("Consultas de Inventarios"));
  pgeGeneral = new QTabWidget(this);
  pgeGeneral->setObjectName(QStringLiteral("pgeGeneral"));
  // These three calls assign the control members as they build. They must come before the
  // TeclaEnter calls below, which copy the pointers and would otherwise receive unset ones.
  tabArticulosNoInventariados = CreaNoInventariados();
  tabReportesFaltantes = CreaFaltantes();
  tabReporteActualizaciones = CreaActualizaciones();
  pgeGeneral->addTab(tabArticulosNoInventariados, QStringLiteral("Artículos No Inventariados"));
  pgeGeneral->addTab(tabReportesFaltantes, QStringLiteral("Reporte de  Faltantes y Sobrantes"));
  pgeGeneral->addTab(tabReporteActualizaciones, QStringLiteral("Reporte de Actualizaciones"));
  // The window opens on the last tab, with its list empty until the user searches.
  pgeGeneral->setCurrentWidget(tabReporteActualizaciones);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(pgeGeneral);
  // Enter in a tab's criteria runs that tab's search; in its result list it does not search again.
  ConsultasComun::TeclaEnter(this, {cmbAlmacen, rgTipoInventario, cmbubicacion, dtInventarioIni, dtInventarioFin},
                             lstArticulosNoInventariados, [this] { btnBuscarInventario->click(); }, {});
  ConsultasComun::TeclaEnter(this, {dtInicio, dtFinal}, lstArticulos, [this] { btnBuscar->click(); }, {});
  ConsultasComun::TeclaEnter(this, {dtActInicio, dtActFinal}, lstAjustes, [this] { btnBuscarActualizaciones->click(); }, {});

  // FormCreate.
  rgTipoInventarioItems->button(0)->setChecked(true);
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // With no Almacen entry under Config, the warehouse named TIENDA is used.
  sAlmacenTrabajo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("TIENDA"));
  const QVariant clave = ClaveAlmacen(sAlmacenTrabajo);
  // Zero stands for a configured name that matches no warehouse. The inventory search binds
  // whatever key is held, so it then looks for stock rows of warehouse 0.
  cveAlmacenTrabajo = clave.isValid() ? clave.toInt() : 0;
  // Two keys are kept: cveAlmacenTrabajo holds the configured warehouse, while cveAlmacen is the
  // one searched and follows what is typed in cmbAlmacen.
  cveAlmacen = cveAlmacenTrabajo;
  // Fills a combo from the first column of a query. Names are trimmed, so a later lookup by the
  // combo's text compares without the padding. The statement is a named local because the loop
  // reads through the reference Abre returns.
  auto llena = [](QComboBox* cmb, const QString& sql) {
    db::TSql s(dm::dmDatos->sqlBase, sql);
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) cmb->addItem(q.Fields(0).AsString().trimmed());
  };
  llena(cmbubicacion, QStringLiteral("SELECT nombre FROM ubicaciones ORDER BY nombre"));
  // The first location is preselected; with no locations the index is -1 and the text is empty,
  // and a search by location then finds no key and lists nothing.
  cmbubicacion->setCurrentIndex(cmbubicacion->count() ? 0 : -1);
  {
    // Adding the first item to an empty combo makes it current and changes its text, which would
    // run cmbAlmacenChange. Without the block, the alphabetically first warehouse would replace
    // the cveAlmacen set above, and it would stay if the configured name were not in the list.
    const QSignalBlocker b(cmbAlmacen);
    llena(cmbAlmacen, QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
    // findText gives -1 when the configured name is not listed, which leaves the box with nothing
    // selected and cveAlmacen as it was.
    cmbAlmacen->setCurrentIndex(cmbAlmacen->findText(sAlmacenTrabajo.trimmed()));
  }
}

// The models are children of the window and are destroyed after its own members, so for a moment
// they outlive the vectors their columns read. Setting them to zero rows first keeps a view from
// asking for a row that is already gone.
TfrmConsultaInventarios::~TfrmConsultaInventarios() {
  for (TModeloLista* m : {modeloNoInv_, modeloErrores_, modeloAjustes_}) m->Refresca(0);
}

void TfrmConsultaInventarios::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Opens the way for the searches, which return at once while this is false. It is set after the
  // base class has handled the event.
  isShowing = true;
}

// Builds the tab of uncounted articles. The controls are created first and laid out afterwards,
// and the signals are connected last, so nothing fires while the tab is half built.
QWidget* TfrmConsultaInventarios::CreaNoInventariados() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabArticulosNoInventariados"));
  cmbAlmacen = new QComboBox(tab);
  cmbAlmacen->setObjectName(QStringLiteral("cmbAlmacen"));
  // The user may type a name as well as pick one. NoInsert keeps Enter from adding the typed text
  // to the list, and the length limit matches the one ClaveAlmacen tests.
  cmbAlmacen->setEditable(true);
  cmbAlmacen->setInsertPolicy(QComboBox::NoInsert);
  cmbAlmacen->lineEdit()->setMaxLength(kLargoAlmacen);
  ui::MayusculasAlEditar(cmbAlmacen->lineEdit());
  // The position of an option is its id: 0 is Total and 1 is Por Ubicación. The visibility handler
  // below and the search both test for id 1, so reordering the options would change what they do.
  rgTipoInventario = ui::CreaGrupoOpciones(
      tab, {QStringLiteral("rgTipoInventario"), QStringLiteral("Tipo"), {QStringLiteral("Total"), QStringLiteral("Por Ubicación")}, 0},
      rgTipoInventarioItems);
  lblUbicacion = new QLabel(QStringLiteral("Ubicación:"), tab);
  cmbubicacion = new QComboBox(tab);
  cmbubicacion->setObjectName(QStringLiteral("cmbubicacion"));
  // The location starts hidden to match option 0, the one selected at the start.
  lblUbicacion->setVisible(false);
  cmbubicacion->setVisible(false);
  btnBuscarInventario = ui::Boton(tab, QStringLiteral("Buscar"), QStringLiteral("btnBuscarInventario"));
  btnImprimirFaltantes = ui::Boton(tab, QStringLiteral("Imprimir"), QStringLiteral("btnImprimirFaltantes"));
  txtRegistros = Campo(tab, "txtRegistros", true, true);
  txtRegistros->setEnabled(false);
  // Turns a row number into its item with no bounds check. It is valid only while the model's row
  // count is no greater than the vector's size, which is why the search refreshes the model each
  // time the vector changes.
  auto f = [this](int r) -> const TArticuloInventarioItem& { return *FNoInv[size_t(r)]; };
  modeloNoInv_ = new TModeloLista(this, {{QStringLiteral("Código"), [f](int r) { return f(r).CodigoArticulo; }},
                                         {QStringLiteral("Artículo"), [f](int r) { return f(r).NombreArticulo; }},
                                         {QStringLiteral("Existencia"), [f](int r) { return Numero(f(r).Existencia); }, true}});
  lstArticulosNoInventariados = ConsultasComun::CreaLista(tab, "lstArticulosNoInventariados", modeloNoInv_);
  auto* arriba = new QHBoxLayout;
  arriba->addWidget(new QLabel(QStringLiteral("Almacén:"), tab));
  arriba->addWidget(cmbAlmacen, 1);
  arriba->addWidget(rgTipoInventario);
  arriba->addWidget(lblUbicacion);
  arriba->addWidget(cmbubicacion, 1);
  auto* fechas = Fechas(tab, dtInventarioIni, dtInventarioFin, "dtInventarioIni", "dtInventarioFin");
  fechas->addWidget(btnBuscarInventario);
  fechas->addWidget(btnImprimirFaltantes);
  fechas->addStretch();
  fechas->addWidget(new QLabel(QStringLiteral("Registros:"), tab));
  fechas->addWidget(txtRegistros);
  auto* l = new QVBoxLayout(tab);
  l->addLayout(arriba);
  l->addLayout(fechas);
  l->addWidget(lstArticulosNoInventariados, 1);
  // A change of option signals twice, once for the button released and once for the one pressed.
  // The handler ignores the arguments and reads the checked id, so both runs end in the same
  // state.
  connect(rgTipoInventarioItems, &QButtonGroup::idToggled, this, [this](int, bool) {
    const bool porUbicacion = rgTipoInventarioItems->checkedId() == 1;
    lblUbicacion->setVisible(porUbicacion);
    cmbubicacion->setVisible(porUbicacion);
  });
  // This signal comes with each edit of the text, not only with a choice from the list, so the
  // list follows the typing without the Buscar button.
  connect(cmbAlmacen, &QComboBox::editTextChanged, this, [this] { ProtegeAccion([this] { cmbAlmacenChange(); }); });
  connect(btnBuscarInventario, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnBuscarInventarioClick(); }); });
  connect(btnImprimirFaltantes, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnImprimirFaltantesClick(); }); });
  return tab;
}

// Builds the tab of shortages and surpluses: the dates, a grid of totals at cost and at price, and
// the list of differing counts.
QWidget* TfrmConsultaInventarios::CreaFaltantes() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabReportesFaltantes"));
  btnBuscar = ui::Boton(tab, QStringLiteral("Buscar"), QStringLiteral("btnBuscar"));
  txtRegistrosError = Campo(tab, "txtRegistrosError", true, true);
  auto* fechas = Fechas(tab, dtInicio, dtFinal, "dtInicio", "dtFinal");
  fechas->addWidget(btnBuscar);
  fechas->addStretch();
  fechas->addWidget(new QLabel(QStringLiteral("Registros:"), tab));
  fechas->addWidget(txtRegistrosError);
  auto* totales = new QGridLayout;
  totales->addWidget(new QLabel(QStringLiteral("(Costo)"), tab), 0, 1);
  totales->addWidget(new QLabel(QStringLiteral("(Precio)"), tab), 0, 2);
  txtFaltanteCosto = Campo(tab, "txtFaltanteCosto", true, true);
  txtSobranteCosto = Campo(tab, "txtSobranteCosto", true, true);
  txtDiferenciaCosto = Campo(tab, "txtDiferenciaCosto", true, true);
  txtFaltantePrecio = Campo(tab, "txtFaltantePrecio", true, true);
  txtSobrantePrecio = Campo(tab, "txtSobrantePrecio", true, true);
  txtDiferenciaPrecio = Campo(tab, "txtDiferenciaPrecio", true, true);
  int fila = 1;
  // Row 0 of the grid holds the column headings, so the totals start at row 1. The row number
  // advances only when the price cell is placed, which keeps the label, cost and price of one
  // total together: shortage in row 1, surplus in 2, difference in 3.
  for (auto [texto, costo, precio] : {std::tuple{"Total Faltante:", txtFaltanteCosto, txtFaltantePrecio},
                                      std::tuple{"Total Sobrante:", txtSobranteCosto, txtSobrantePrecio},
                                      std::tuple{"Diferencia Total:", txtDiferenciaCosto, txtDiferenciaPrecio}}) {
    totales->addWidget(new QLabel(QLatin1String(texto), tab), fila, 0);
    totales->addWidget(costo, fila, 1);
    totales->addWidget(precio, fila++, 2);
  }
  auto f = [this](int r) -> const TArticuloErrorItem& { return *FErrores[size_t(r)]; };
  modeloErrores_ = new TModeloLista(this, {{QStringLiteral("Código"), [f](int r) { return f(r).CodigoArticulo; }},
                                           {QStringLiteral("Artículo"), [f](int r) { return f(r).NombreArticulo; }},
                                           {QStringLiteral("Existencia Sistema"), [f](int r) { return Importe(f(r).ExistenciaSys); }, true},
                                           {QStringLiteral("Existencia Real"), [f](int r) { return Importe(f(r).ExistenciaReal); }, true},
                                           {QStringLiteral("Movido al aplicar"),
                                            [f](int r) { return f(r).HayMovido ? Importe(f(r).Movido) : QString(); }, true},
                                           {QStringLiteral("Costo"), [f](int r) { return Importe(f(r).Costo); }, true},
                                           {QStringLiteral("Precio"), [f](int r) { return Importe(f(r).Precio); }, true}});
  // The row's background follows the sign of its difference: above zero it takes the active
  // colour, while zero and below take the cancelled one.
  modeloErrores_->Fondo = [f](int r) -> QVariant {
    return f(r).Diferencia > Currency() ? ConsultasComun::ColorActiva() : ConsultasComun::ColorCancelada();
  };
  lstArticulos = ConsultasComun::CreaLista(tab, "lstArticulos", modeloErrores_);
  auto* l = new QVBoxLayout(tab);
  l->addLayout(fechas);
  l->addLayout(totales);
  l->addWidget(lstArticulos, 1);
  connect(btnBuscar, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnBuscarClick(); }); });
  return tab;
}

// Builds the tab of recorded adjustments, where each old value stands beside its new one.
QWidget* TfrmConsultaInventarios::CreaActualizaciones() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabReporteActualizaciones"));
  btnBuscarActualizaciones = ui::Boton(tab, QStringLiteral("Buscar"), QStringLiteral("btnBuscarActualizaciones"));
  txtRegistrosAjustes = Campo(tab, "txtRegistrosAjustes", true, true);
  auto* fechas = Fechas(tab, dtActInicio, dtActFinal, "dtActInicio", "dtActFinal");
  fechas->addWidget(btnBuscarActualizaciones);
  fechas->addStretch();
  fechas->addWidget(new QLabel(QStringLiteral("Registros:"), tab));
  fechas->addWidget(txtRegistrosAjustes);
  auto f = [this](int r) -> const TArticuloAjusteItem& { return *FAjustes[size_t(r)]; };
  // In this date pattern nn is the minutes, since mm is already the month.
  modeloAjustes_ = new TModeloLista(
      this, {{QStringLiteral("Fecha"), [f](int r) { return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), f(r).Fecha); }},
             {QStringLiteral("Usuario"), [f](int r) { return f(r).NombreUsuario; }},
             {QStringLiteral("Código"), [f](int r) { return f(r).CodigoArticulo; }},
             {QStringLiteral("Artículo"), [f](int r) { return f(r).NombreArticulo; }},
             {QStringLiteral("Exist. Ant."), [f](int r) { return Numero(f(r).Existencia_Old); }, true},
             {QStringLiteral("Exist. Actual"), [f](int r) { return Numero(f(r).Existencia_New); }, true},
             {QStringLiteral("Costo Ant."), [f](int r) { return Numero(f(r).Costo_Old); }, true},
             {QStringLiteral("Costo Actual"), [f](int r) { return Numero(f(r).Costo_New); }, true},
             {QStringLiteral("Precio Ant."), [f](int r) { return Numero(f(r).Precio_Old); }, true},
             {QStringLiteral("Precio Actual"), [f](int r) { return Numero(f(r).Precio_New); }, true}});
  lstAjustes = ConsultasComun::CreaLista(tab, "lstAjustes", modeloAjustes_);
  auto* l = new QVBoxLayout(tab);
  l->addLayout(fechas);
  l->addWidget(lstAjustes, 1);
  connect(btnBuscarActualizaciones, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnBuscarActualizacionesClick(); }); });
  return tab;
}

// Brings a search's own tab forward, so its results are in view wherever the search was started
// from.
void TfrmConsultaInventarios::Activa(QWidget* tab) {
  if (pgeGeneral->currentWidget() != tab) pgeGeneral->setCurrentWidget(tab);
}

// Runs on each edit of the warehouse text and searches again even when the text names no
// warehouse. While a name is being typed, the list therefore still shows the previous warehouse,
// and it switches once the text matches a stored name.
void TfrmConsultaInventarios::cmbAlmacenChange() {
  const QVariant clave = ClaveAlmacen(cmbAlmacen->currentText());
  // A text naming no warehouse keeps the previous one.
  if (clave.isValid()) cveAlmacen = clave.toInt();
  btnBuscarInventarioClick();
}

// Lists the active articles with a stock record in the chosen warehouse, and in the chosen
// location when asked, that have no count dated within the range. For a range from the 1st to the
// 31st, an article counted on the 10th is left out, while one last counted the month before is
// listed.
void TfrmConsultaInventarios::btnBuscarInventarioClick() {
  if (!isShowing) return;
  FNoInv.clear();
  // The model drops its rows right after the vector is emptied, before the tab change below can
  // make the view paint and read items that no longer exist.
  modeloNoInv_->Refresca(0);
  Activa(tabArticulosNoInventariados);
  // Set before the location lookup, so that its early return leaves an empty list and a count that
  // agree.
  txtRegistros->setText(QStringLiteral("0"));
  const bool porUbicacion = rgTipoInventarioItems->checkedId() == 1;
  int ubicacion = 0;
  if (porUbicacion) {
    const QVariant u = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT u.clave FROM ubicaciones u\nWHERE u.nombre = :n"))
                           .p(QStringLiteral("n"), cmbubicacion->currentText())
                           .Escalar();
    // A location name with no key ends the search with the list empty; going on would bind 0 as
    // the location.
    if (!u.isValid()) return;
    ubicacion = u.toInt();
  }
  QStringList s;
  // The fields are read below by position, so a column added or moved here means changing those
  // numbers too. The code comes from a left join: an article without a main code is still listed,
  // and one with two main codes would appear twice.
  s << QStringLiteral("SELECT a.clave, a.desc_larga, c.codigo, a.estatus, ae.existencia")
    << QStringLiteral("FROM almacen_existencia ae") << QStringLiteral("LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)") << kJ
    << QStringLiteral("WHERE ae.cveAlmacen = :almacen");
  // The condition is added only for a search by location, and its parameter is bound further down
  // under the same test. The two must stay paired, since the statement names :ubicacion only in
  // this case.
  if (porUbicacion) s << QStringLiteral("AND ae.CveUbicacion = :ubicacion");
  // A range whose end day comes before its start holds no day to be counted in: it lists
  // nothing rather than every article.
  s << QStringLiteral("AND CAST(:ini AS DATE) <= CAST(:fin AS DATE)");
  // Counted in any warehouse within the range: not listed.
  s << QStringLiteral("AND NOT EXISTS (SELECT 1 FROM inventdet id JOIN inventario i ON (id.inventario = i.clave)")
    << QStringLiteral("WHERE id.articulo = a.clave AND i.fecha >= :ini AND i.fecha <= :fin)")
    << QStringLiteral("AND a.estatus = 'A' AND a.tipo <> 4") << QStringLiteral("ORDER BY a.desc_larga");
  db::TSql q(dm::dmDatos->sqlBase, s.join(QLatin1Char('\n')));
  // The two dates each stand twice in the statement, in the check of the range and in the
  // subquery, but are bound once by name.
  q.p(QStringLiteral("almacen"), cveAlmacen)
      .p(QStringLiteral("ini"), dtInventarioIni->date())
      .p(QStringLiteral("fin"), dtInventarioFin->date());
  if (porUbicacion) q.p(QStringLiteral("ubicacion"), ubicacion);
  for (db::TZQuery& r = q.Abre(); !r.Eof(); r.Next()) {
    auto i = std::make_unique<TArticuloInventarioItem>();
    i->ClaveArticulo = r.Fields(0).AsInteger();
    i->NombreArticulo = r.Fields(1).AsString().trimmed();
    i->CodigoArticulo = r.Fields(2).AsString().trimmed();
    i->Existencia = r.Fields(4).AsCurrency().toDouble();
    FNoInv.push_back(std::move(i));
  }
  // Only now does the model learn of the new rows, once the vector is complete.
  modeloNoInv_->Refresca(int(FNoInv.size()));
  txtRegistros->setText(QString::number(FNoInv.size()));
}

// Lists each counted line whose quantity differs from the stock it was counted against, then adds
// up the totals. Lines are not grouped by article: one counted twice in the range, with a
// difference both times, gives two rows, and both enter the totals.
void TfrmConsultaInventarios::btnBuscarClick() {
  if (!isShowing) return;
  FErrores.clear();
  modeloErrores_->Refresca(0);
  Activa(tabReportesFaltantes);
  // The Movido subquery looks up the history of that count and article. An article counted against
  // 10 whose apply found 8 gives 8 - 10 = -2. With no such history the result is null rather than
  // zero. FIRST 1 holds the subquery to a single value, which its place in the column list
  // requires.
  db::TSql q(dm::dmDatos->sqlBase,
             QStringLiteral("SELECT c.codigo, a.clave, a.desc_larga, id.cantidad as ExistenciaReal,\n"
                            "id.existencia as ExistenciaSys, a.ult_costo, a.precio1,\n"
                            // The stock the apply found (its history, linked to the count) less
                            // the stock the article was counted against.
                            "(SELECT FIRST 1 d.existencia FROM HistorialExistenciaDet d\n"
                            " JOIN HistorialExistencia h ON (h.clave = d.historial)\n"
                            " WHERE h.evento = 11 AND h.cveMovto = id.inventario AND d.articulo = id.articulo\n"
                            " AND d.modulo = 0) - id.existencia AS Movido\n"
                            "FROM InventDet id\n"
                            "JOIN inventario i ON (id.inventario = i.clave)\n"
                            "LEFT JOIN articulos a ON (id.articulo = a.clave)\n") +
                 kJ +
                 QStringLiteral("\nWHERE i.fecha >= :ini\nAND i.fecha <= :fin\nAND id.cantidad <> id.existencia\n"
                                "ORDER BY a.desc_larga"));
  q.p(QStringLiteral("ini"), dtInicio->date()).p(QStringLiteral("fin"), dtFinal->date());
  for (db::TZQuery& r = q.Abre(); !r.Eof(); r.Next()) {
    auto i = std::make_unique<TArticuloErrorItem>();
    i->CodigoArticulo = r.Fields(0).AsString().trimmed();
    i->ClaveArticulo = r.Fields(1).AsInteger();
    i->NombreArticulo = r.Fields(2).AsString().trimmed();
    i->ExistenciaReal = r.Fields(3).AsCurrency();
    i->ExistenciaSys = r.Fields(4).AsCurrency();
    i->Costo = r.Fields(5).AsCurrency();
    i->Precio = r.Fields(6).AsCurrency();
    // Keeps "no history" apart from "nothing moved": a null leaves the cell blank, while a real
    // zero shows as 0.00.
    i->HayMovido = !r.Fields(7).IsNull();
    if (i->HayMovido)
      i->Movido = r.Fields(7).AsCurrency();
    // Called once the row's quantities, cost and price are in place, and before the model is
    // refreshed, because the row's colour reads Diferencia.
    ConsultaInventariosTypes::CalculaDiferencia(*i);
    FErrores.push_back(std::move(i));
  }
  modeloErrores_->Refresca(int(FErrores.size()));
  txtRegistrosError->setText(QString::number(FErrores.size()));
  // Totales takes plain pointers, so this vector only borrows the rows that FErrores owns. It must
  // not be kept beyond this call, since the next search frees them.
  std::vector<const TArticuloErrorItem*> filas;
  for (const auto& e : FErrores) filas.push_back(e.get());
  const ConsultaInventariosTypes::TTotales t = ConsultaInventariosTypes::Totales(filas);
  // Written after each completed search, even one with no rows, so the totals belong to the list
  // shown below them.
  txtFaltanteCosto->setText(Importe(t.FaltanteCosto));
  txtSobranteCosto->setText(Importe(t.SobranteCosto));
  txtDiferenciaCosto->setText(Importe(t.DiferenciaCosto()));
  txtFaltantePrecio->setText(Importe(t.FaltantePrecio));
  txtSobrantePrecio->setText(Importe(t.SobrantePrecio));
  txtDiferenciaPrecio->setText(Importe(t.DiferenciaPrecio()));
}

// Lists the lines of the adjustments made within the range, oldest first, and by user where the
// moment is the same. The article and user come from left joins, so a line stays listed even if
// either record no longer exists.
void TfrmConsultaInventarios::btnBuscarActualizacionesClick() {
  if (!isShowing) return;
  FAjustes.clear();
  modeloAjustes_->Refresca(0);
  Activa(tabReporteActualizaciones);
  // The adjustment's date carries a time, so it is cut to the day before comparing. With a final
  // date of the 15th, a change made that day at 18:30 is included; compared uncut with the bare
  // date, it would fall after midnight and be lost.
  db::TSql q(dm::dmDatos->sqlBase,
             QStringLiteral("SELECT aj.clave, aj.usuario, u.nombre, aj.fecha, ad.Articulo as Cve_Articulo,\n"
                            "c.codigo, a.desc_larga, ad.existencia_old, ad.existencia_New,\n"
                            "ad.costo_old, ad.costo_New, ad.precio_old, ad.precio_New\n"
                            "FROM ajustesDet ad\n"
                            "JOIN ajustes aj ON (aj.clave = ad.ajuste)\n"
                            "LEFT JOIN articulos a ON (ad.articulo = a.clave)\n") +
                 kJ +
                 QStringLiteral("\nLEFT JOIN usuarios u ON (u.clave = aj.usuario)\n"
                                "WHERE CAST(aj.fecha AS DATE) >= :ini\nAND CAST(aj.fecha AS DATE) <= :fin\n"
                                "ORDER BY aj.fecha, aj.usuario"));
  q.p(QStringLiteral("ini"), dtActInicio->date()).p(QStringLiteral("fin"), dtActFinal->date());
  for (db::TZQuery& r = q.Abre(); !r.Eof(); r.Next()) {
    auto i = std::make_unique<TArticuloAjusteItem>();
    i->ClaveArticulo = r.Fields(0).AsInteger();
    i->NombreUsuario = r.Fields(2).AsString().trimmed();
    // The full date and time is kept, since the list shows the hour and minutes as well.
    i->Fecha = r.Fields(3).AsDateTime();
    i->CodigoArticulo = r.Fields(5).AsString().trimmed();
    i->NombreArticulo = r.Fields(6).AsString().trimmed();
    i->Existencia_Old = r.Fields(7).AsCurrency().toDouble();
    i->Existencia_New = r.Fields(8).AsCurrency().toDouble();
    i->Costo_Old = r.Fields(9).AsCurrency().toDouble();
    i->Costo_New = r.Fields(10).AsCurrency().toDouble();
    i->Precio_Old = r.Fields(11).AsCurrency().toDouble();
    i->Precio_New = r.Fields(12).AsCurrency().toDouble();
    FAjustes.push_back(std::move(i));
  }
  modeloAjustes_->Refresca(int(FAjustes.size()));
  txtRegistrosAjustes->setText(QString::number(FAjustes.size()));
}

// Prints from a report template and the two dates of this tab, not from the rows in the list, so
// no search has to be run first. The template file is looked for beforehand, and when it is absent
// the user is told its name and nothing is produced.
void TfrmConsultaInventarios::btnImprimirFaltantesClick() {
  if (!QFileInfo::exists(ReportesComun::RutaPlantilla(kPlantilla))) {
    ui::MessageBox(QStringLiteral("El archivo ") + kPlantilla + QStringLiteral(" no existe"), QStringLiteral("Error"),
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // The names FechaInicial and FechaFinal are how the values are handed to the template, so they
  // must stay as the template expects them.
  ReportesComun::ProducePlantilla(kPlantilla, ReportesComun::TFormaBase::A, ReportesComun::TParche::ConfiguraArchivoReporte,
                                  {{QStringLiteral("FechaInicial"), dtInventarioIni->dateTime()},
                                   {QStringLiteral("FechaFinal"), dtInventarioFin->dateTime()}});
}

} // namespace ConsultaInventarios
