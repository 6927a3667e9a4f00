// The count window: its controls and menus, its settings, the list of count headers of one
// date with the form of a new header, and the opening of a count, whose lines and groups are
// rebuilt from its stored rows.
#include "purchasing_stock/counts/Inventario.h"

#include "catalogue/ReglasCatalogo.h"

#include "platform/ui/Botones.h"
#include "purchasing_stock/Almacen.h"
#include "purchasing_stock/counts/InventarioModelos.h"

#include "core/devices/BasculaUnit.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"
#include "platform/db/Campos.h"
#include "sales/FechaUnit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace Inventario {

namespace {

using dm::Conexion;

using ui::kError;

using db::campos::Dinero;
using db::campos::Entero;
using db::campos::Texto;

// 'mm/dd/yyyy' <-> QDate, the form dates of the count take in the window's state.
QString FechaSql(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }
// Inverse of FechaSql. A text that does not fit the pattern, such as one with 25 in the month
// place, gives an invalid QDate instead of an error, so sFecha should only be filled through
// FechaSql.
QDate DeFechaSql(const QString& t) { return QDate::fromString(t, QStringLiteral("MM/dd/yyyy")); }

// Shared by the header list and the line list. Uniform row heights let the view measure one row
// and assume the rest, which holds because the style sheet fixes the height of the items. Edit
// triggers are off, so a double click or a key press on a cell starts no editor and stays free for
// the window's own commands.
QTreeView* CreaRejilla(QWidget* padre, const QString& nombre)
{
  auto* v = new QTreeView(padre);
  v->setObjectName(nombre);
  v->setRootIsDecorated(false);
  v->setUniformRowHeights(true);
  v->setAllColumnsShowFocus(true);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setStyleSheet(QStringLiteral("QTreeView::item { height: 24px; }"));
  return v;
}

// Auto-default is switched off so that, inside a dialog, Enter does not press whichever of these
// buttons has the focus or comes first. btnGuardar is created without this helper, because it is
// meant to be the default button.
QPushButton* Boton(QWidget* padre, const QString& nombre, const QString& texto)
{
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(nombre);
  b->setAutoDefault(false);
  return b;
}

} // namespace

QColor ColorPendiente() { return QColor(0xF7, 0xA7, 0x99); }

// --- Creation ----------------------------------------------------------------------------------

TfrmInventario::TfrmInventario(QWidget* owner) : QWidget(owner)
{
  setObjectName(QStringLiteral("frmInventario"));
  setWindowTitle(QStringLiteral("Inventarios físicos"));
  synlog::Log(synlog::sllInfo, QStringLiteral("TfrmInventario.FormCreate"));
  // The order matters from here on. The controls come first because CreaMenu attaches an action to
  // lstInventarios; the settings come before InicializaModulo, which preselects the warehouse
  // named in sAlmacenTrabajo; and sFecha must be set by then too, because loading the header list
  // filters on it.
  CreaControles();
  CreaMenu();
  RecuperaConfig();
  sFecha = FechaSql(QDate::currentDate());
  dtInicio->setDate(QDate::currentDate());
  RQPeso = false;
  InicializaModulo();
  // Registered last, so a reading from the scale finds a finished window. The callback holds a
  // bare pointer to this window, so FormClose has to withdraw it, under the same name, before the
  // window is gone.
  if (rezConsts::oBascula)
    rezConsts::oBascula->RegisterReceiveCallBack(QStringLiteral("Inventario"), [this](const QByteArray& datos) {
      rezFunc::ProtegeAccion([this, &datos] { RS232ReceiveCallBack(QString::fromLatin1(datos)); });
    });
}

// The window can be destroyed with or without having been closed, so the closing work is done here
// if closeEvent has not done it. The views are child widgets, which the QWidget base deletes only
// after the members of this class are gone; without detaching the models, a view could still ask
// for rows of a list that no longer exists.
TfrmInventario::~TfrmInventario()
{
  if (!FCerrado)
    FormClose();
  // The models read the lists: they go first.
  if (lstArticulos)
    lstArticulos->setModel(nullptr);
  if (lstInventarios)
    lstInventarios->setModel(nullptr);
}

// Answers whether the window may close: true unless articles are being loaded or stock is being
// applied. In those two cases the user is told to wait and the answer is false.
bool TfrmInventario::CloseQuery()
{
  if (!bCargando && !bAplicando)
    return true;
  ui::MessageBox(QStringLiteral("Espere a que termine la carga de artículos o la afectación de existencias."),
                 QStringLiteral("Inventarios físicos"), ui::MB_OK | ui::MB_ICONINFORMATION);
  return false;
}

// FCerrado keeps FormClose to one run, since the destructor makes the same test after a window
// that was closed first.
void TfrmInventario::closeEvent(QCloseEvent* e)
{
  if (!FCerrado)
    FormClose();
  e->accept();
}

// The flag is raised before the work, so neither closeEvent nor the destructor starts it again.
// The name given to the scale must match the one used in the constructor, or the callback to this
// window would stay registered.
void TfrmInventario::FormClose()
{
  FCerrado = true;
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), QStringLiteral("Inventario"));
  if (rezConsts::oBascula)
    rezConsts::oBascula->UnRegisterReceiveCallBack(QStringLiteral("Inventario"));
}

// Builds the two pages and connects the signals at the very end. Initial values, such as the
// checked radio button, are therefore set while nothing listens, and no handler runs on a
// half-built window.
void TfrmInventario::CreaControles()
{
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  MenuBar = new QMenuBar(this);
  // Keeps the menu bar inside this window on platforms that would otherwise move it to the
  // desktop's global menu bar.
  MenuBar->setNativeMenuBar(false);
  raiz->addWidget(MenuBar);
  Paginas = new QTabWidget(this);
  raiz->addWidget(Paginas, 1);

  // Page "Listado".
  tabBusqueda = new QWidget(Paginas);
  tabBusqueda->setObjectName(QStringLiteral("tabBusqueda"));
  auto* vl = new QVBoxLayout(tabBusqueda);
  auto* arriba = new QHBoxLayout;
  lstInventarios = CreaRejilla(tabBusqueda, QStringLiteral("lstInventarios"));
  // The model is given the address of the list, not a copy, so code that empties or refills
  // InventariosManager has to go through the model's Reinicia, as CargaInventarios does.
  ModeloInventarios = new TModeloInventarios(&InventariosManager, this);
  lstInventarios->setModel(ModeloInventarios);
  // One width per column, in column order. The loop below counts to a literal 6, so a new column
  // needs both a new width and a new limit.
  const int anchos[] = {12, 12, 100, 300, 150, 80};
  for (int i = 0; i < 6; ++i)
    lstInventarios->setColumnWidth(i, anchos[i]);
  arriba->addWidget(lstInventarios, 1);
  auto* botones = new QVBoxLayout;
  btnInsertar = Boton(tabBusqueda, QStringLiteral("btnInsertar"), QStringLiteral("Insertar"));
  btnEliminar = Boton(tabBusqueda, QStringLiteral("btnEliminar"), QStringLiteral("Eliminar"));
  btnSeleccionar = Boton(tabBusqueda, QStringLiteral("btnSeleccionar"), QStringLiteral("&Seleccionar"));
  for (QPushButton* b : {btnInsertar, btnEliminar, btnSeleccionar})
    botones->addWidget(b);
  botones->addWidget(new QLabel(QStringLiteral("Registros:"), tabBusqueda));
  txtRegistrosInv = new QLineEdit(tabBusqueda);
  txtRegistrosInv->setObjectName(QStringLiteral("txtRegistrosInv"));
  txtRegistrosInv->setReadOnly(true);
  botones->addWidget(txtRegistrosInv);
  botones->addStretch(1);
  arriba->addLayout(botones);
  vl->addLayout(arriba, 1);

  pnlInventario = new QWidget(tabBusqueda);
  pnlInventario->setObjectName(QStringLiteral("pnlInventario"));
  auto* pl = new QVBoxLayout(pnlInventario);
  auto* grupo = new QGroupBox(QStringLiteral("Datos del inventario"), pnlInventario);
  pl->addWidget(grupo);
  auto* gl = new QHBoxLayout(grupo);
  auto* tipo = new QGroupBox(QStringLiteral("Tipo"), grupo);
  tipo->setObjectName(QStringLiteral("rdgTipo"));
  auto* tl = new QVBoxLayout(tipo);
  rdgTipoNombre = new QRadioButton(QStringLiteral("Nombre"), tipo);
  rdgTipoUbicacion = new QRadioButton(QStringLiteral("Ubicación"), tipo);
  rdgTipoNombre->setChecked(true);
  tl->addWidget(rdgTipoNombre);
  tl->addWidget(rdgTipoUbicacion);
  gl->addWidget(tipo);
  auto* campos = new QVBoxLayout;
  auto* f1 = new QHBoxLayout;
  f1->addWidget(new QLabel(QStringLiteral("Fecha:"), grupo));
  dtInicio = new QDateEdit(grupo);
  dtInicio->setObjectName(QStringLiteral("dtInicio"));
  dtInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  // The user sees the date but cannot change it. The constructor fills it with the current day,
  // and both the check for a repeated header and the insert read it from this control.
  dtInicio->setEnabled(false);
  f1->addWidget(dtInicio);
  lblNombre = new QLabel(QStringLiteral("Nombre"), grupo);
  lblNombre->setObjectName(QStringLiteral("lblNombre"));
  f1->addWidget(lblNombre);
  txtNombre = new QLineEdit(grupo);
  txtNombre->setObjectName(QStringLiteral("txtNombre"));
  // Twenty characters is also the length to which btnGuardarClick cuts a name when it stores it as
  // a new location, so a name typed here reaches that table whole.
  txtNombre->setMaxLength(20);
  ui::MayusculasAlEditar(txtNombre);
  f1->addWidget(txtNombre, 1);
  cmbUbicacion = new QComboBox(grupo);
  cmbUbicacion->setObjectName(QStringLiteral("cmbUbicacion"));
  f1->addWidget(cmbUbicacion, 1);
  campos->addLayout(f1);
  auto* f2 = new QHBoxLayout;
  f2->addWidget(new QLabel(QStringLiteral("Almacén:"), grupo));
  cmbAlmacen = new QComboBox(grupo);
  cmbAlmacen->setObjectName(QStringLiteral("cmbAlmacen"));
  // The box takes typed text as well as a choice from the list. NoInsert keeps Enter from adding
  // the typed text as a new entry, so the list goes on showing just the warehouses read from the
  // database; whether a text names a warehouse is decided later by ClaveAlmacen.
  cmbAlmacen->setEditable(true);
  cmbAlmacen->setInsertPolicy(QComboBox::NoInsert);
  cmbAlmacen->lineEdit()->setValidator(new ui::TValidadorMayusculas(cmbAlmacen));
  cmbAlmacen->lineEdit()->setMaxLength(Almacen::kLargoNombre);
  f2->addWidget(cmbAlmacen, 1);
  chkCreateUbicacion = new QCheckBox(QStringLiteral("Crear ubicación."), grupo);
  chkCreateUbicacion->setObjectName(QStringLiteral("chkCreateUbicacion"));
  f2->addWidget(chkCreateUbicacion);
  campos->addLayout(f2);
  gl->addLayout(campos, 1);
  auto* bl = new QVBoxLayout;
  btnGuardar = new QPushButton(QStringLiteral("Guardar"), grupo);
  btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
  btnGuardar->setDefault(true);
  btnCancelar = Boton(grupo, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"));
  bl->addWidget(btnGuardar);
  bl->addWidget(btnCancelar);
  gl->addLayout(bl);
  // "Guardar" is the header's default: Enter in its fields saves it.
  ui::BotonPorOmision(pnlInventario, btnGuardar);
  vl->addWidget(pnlInventario);
  Paginas->addTab(tabBusqueda, QStringLiteral("Listado"));

  // Page "Ajuste".
  tabDatos = new QWidget(Paginas);
  tabDatos->setObjectName(QStringLiteral("tabDatos"));
  auto* dl = new QVBoxLayout(tabDatos);
  auto* barra = new QHBoxLayout;
  btnArticulos = Boton(tabDatos, QStringLiteral("btnArticulos"), QStringLiteral("Artículos - F9"));
  btnCantidad = Boton(tabDatos, QStringLiteral("btnCantidad"), QStringLiteral("Cantidad - F7"));
  btnDelete = Boton(tabDatos, QStringLiteral("btnDelete"), QStringLiteral("Eliminar - Del"));
  btnDeleteAll = Boton(tabDatos, QStringLiteral("btnDeleteAll"), QStringLiteral("Eliminar Todos"));
  for (QPushButton* b : {btnArticulos, btnCantidad, btnDelete, btnDeleteAll})
    barra->addWidget(b);
  barra->addWidget(new QLabel(QStringLiteral("Cargar artículos por Ubicación:"), tabDatos));
  cmbUbicacionLoad = new QComboBox(tabDatos);
  cmbUbicacionLoad->setObjectName(QStringLiteral("cmbUbicacionLoad"));
  barra->addWidget(cmbUbicacionLoad);
  btnInventarios = Boton(tabDatos, QStringLiteral("btnInventarios"), QStringLiteral("Inventarios"));
  btnSave = Boton(tabDatos, QStringLiteral("btnSave"), QStringLiteral("Guardar"));
  barra->addWidget(btnInventarios);
  barra->addWidget(btnSave);
  barra->addWidget(new QLabel(QStringLiteral("Almacén:"), tabDatos));
  lblAlmacen = new QLabel(tabDatos);
  lblAlmacen->setObjectName(QStringLiteral("lblAlmacen"));
  QFont negrita = lblAlmacen->font();
  negrita.setBold(true);
  lblAlmacen->setFont(negrita);
  barra->addWidget(lblAlmacen);
  barra->addStretch(1);
  dl->addLayout(barra);
  lstArticulos = CreaRejilla(tabDatos, QStringLiteral("lstArticulos"));
  ModeloLineas = new TModeloLineas(this, this);
  lstArticulos->setModel(ModeloLineas);
  // The loop below runs to clCount, not to the size of this array, so there must be at least
  // clCount widths here. A column added to the enumeration without a width would be read past the
  // end.
  const int anchosL[] = {12, 12, 130, 420, 100, 190, 190, 80};
  for (int i = 0; i < clCount; ++i)
    lstArticulos->setColumnWidth(i, anchosL[i]);
  dl->addWidget(lstArticulos, 1);
  auto* abajo = new QHBoxLayout;
  abajo->addWidget(new QLabel(QStringLiteral("Código del Producto:"), tabDatos));
  txtCodigo = new QLineEdit(tabDatos);
  txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
  txtCodigo->setMaxLength(20);
  ui::MayusculasAlEditar(txtCodigo);
  // Where Courier New is not installed, the TypeWriter hint asks Qt for another fixed-pitch font,
  // so the characters of a code keep the same width.
  QFont fija(QStringLiteral("Courier New"));
  fija.setStyleHint(QFont::TypeWriter);
  fija.setPointSize(16);
  fija.setBold(true);
  txtCodigo->setFont(fija);
  // The window's eventFilter sees the events of this box, key presses included, before the box
  // itself handles them.
  txtCodigo->installEventFilter(this);
  abajo->addWidget(txtCodigo, 1);
  dl->addLayout(abajo);
  Paginas->addTab(tabDatos, QStringLiteral("Ajuste"));

  // Bindings.
  auto enlaza = [this](QPushButton* b, void (TfrmInventario::*m)()) {
    // The lambda outlives the call to enlaza, so the member pointer m is captured by value. The
    // inner lambda gives ProtegeAccion a function without arguments, which is how the handlers of
    // this window are generally run.
    connect(b, &QPushButton::clicked, this, [this, m] { rezFunc::ProtegeAccion([this, m] { (this->*m)(); }); });
  };
  enlaza(btnInsertar, &TfrmInventario::btnInsertarClick);
  enlaza(btnSeleccionar, &TfrmInventario::btnSeleccionarClick);
  enlaza(btnGuardar, &TfrmInventario::btnGuardarClick);
  enlaza(btnCancelar, &TfrmInventario::btnCancelarClick);
  enlaza(btnArticulos, &TfrmInventario::btnArticulosClick);
  enlaza(btnCantidad, &TfrmInventario::btnCantidadClick);
  enlaza(btnDelete, &TfrmInventario::btnDeleteClick);
  enlaza(btnDeleteAll, &TfrmInventario::btnDeleteAllClick);
  enlaza(btnInventarios, &TfrmInventario::btnInventariosClick);
  enlaza(btnSave, &TfrmInventario::btnSaveClick);
  enlaza(btnEliminar, &TfrmInventario::btnEliminarClick);
  // One connection is enough for both radio buttons. They share a parent and exclude each other,
  // so choosing either one toggles rdgTipoNombre exactly once, and rdgTipoClick reads which of
  // them is checked.
  connect(rdgTipoNombre, &QRadioButton::toggled, this, [this] { rdgTipoClick(); });
  // This signal comes with each typed character as well as with a choice from the list, so the
  // handler must put up with half-written names. InicializaModulo blocks it while it fills the
  // box.
  connect(cmbAlmacen, &QComboBox::currentTextChanged, this,
          [this] { rezFunc::ProtegeAccion([this] { cmbAlmacenChange(); }); });
  // Only a location the user picks loads; filling the box loads nothing.
  connect(cmbUbicacionLoad, &QComboBox::activated, this,
          [this] { rezFunc::ProtegeAccion([this] { cmbUbicacionLoadChange(); }); });
  // A view gets its selection model when setModel is called, so this connection has to come after
  // it. Setting another model later would create a new selection model and leave this connection
  // on the old one.
  connect(lstInventarios->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { rezFunc::ProtegeAccion([this] { lstInventariosChange(); }); });
  connect(lstInventarios, &QTreeView::doubleClicked, this,
          [this] { rezFunc::ProtegeAccion([this] { btnSeleccionarClick(); }); });
  connect(lstArticulos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { rezFunc::ProtegeAccion([this] { lstArticulosChange(); }); });
  connect(lstArticulos, &QTreeView::clicked, this, [this] { CodigoFoco(); });
}

void TfrmInventario::CreaMenu()
{
  auto accion = [this](QMenu* menu, const QString& nombre, const QString& texto, const QKeySequence& atajo,
                       void (TfrmInventario::*m)()) {
    auto* a = new QAction(texto, this);
    a->setObjectName(nombre);
    if (!atajo.isEmpty()) {
      a->setShortcut(atajo);
      // The shortcut works only while the focus is in this window or in one of its children, so
      // F2, F3 and the others do not fire, or clash, when another window of the program has the
      // focus.
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // The action is added to the window as well as to the menu. The shortcut's context is taken
    // from the widgets that hold the action, so this makes the keys work anywhere in the window.
    // It also means that hiding a menu is not enough to silence its keys: the actions themselves
    // have to be disabled, as the page changes do.
    addAction(a);
    menu->addAction(a);
    // A null m leaves the action unconnected for the caller to wire. Salir1 needs this because
    // QWidget::close returns a bool and does not fit the void member pointer taken here.
    if (m)
      connect(a, &QAction::triggered, this, [this, m] { rezFunc::ProtegeAccion([this, m] { (this->*m)(); }); });
    return a;
  };
  mnuInventarios = MenuBar->addMenu(QStringLiteral("&Inventarios"));
  mnuInventarios->setObjectName(QStringLiteral("mnuInventarios"));
  mnuInsertar = accion(mnuInventarios, QStringLiteral("mnuInsertar"), QStringLiteral("&Insertar"), Qt::Key_F3,
                       &TfrmInventario::btnInsertarClick);
  mnuEliminar = accion(mnuInventarios, QStringLiteral("mnuEliminar"), QStringLiteral("&Eliminar"), Qt::Key_F4,
                       &TfrmInventario::btnEliminarClick);
  mnuGuardar = accion(mnuInventarios, QStringLiteral("mnuGuardar"), QStringLiteral("&Guardar"), Qt::Key_F2,
                      &TfrmInventario::btnGuardarClick);
  mnuCancelar = accion(mnuInventarios, QStringLiteral("mnuCancelar"), QStringLiteral("&Cancelar"), {},
                       &TfrmInventario::btnCancelarClick);
  mnuSeleccionar = accion(mnuInventarios, QStringLiteral("mnuSeleccionar"), QStringLiteral("Seleccionar"),
                          QKeySequence(Qt::CTRL | Qt::Key_S), &TfrmInventario::btnSeleccionarClick);
  Salir1 = accion(mnuInventarios, QStringLiteral("Salir1"), QStringLiteral("Salir"), {}, nullptr);
  connect(Salir1, &QAction::triggered, this, [this] { close(); });

  mnuConsulta = MenuBar->addMenu(QStringLiteral("Cons&ulta"));
  mnuConsulta->setObjectName(QStringLiteral("mnuConsulta"));
  mnuArticulos = accion(mnuConsulta, QStringLiteral("mnuArticulos"), QStringLiteral("&Articulos"), Qt::Key_F9,
                        &TfrmInventario::btnArticulosClick);
  mnuListaArticulos = accion(mnuConsulta, QStringLiteral("mnuListaArticulos"), QStringLiteral("Cargar listado de artículos"),
                             QKeySequence(Qt::CTRL | Qt::Key_A), &TfrmInventario::mnuListaArticulosClick);
  mnuCantidad = accion(mnuConsulta, QStringLiteral("mnuCantidad"), QStringLiteral("Cantidad"), Qt::Key_F7,
                       &TfrmInventario::btnCantidadClick);
  mnuEliminarArt = accion(mnuConsulta, QStringLiteral("mnuEliminarArt"), QStringLiteral("Eliminar Art."), Qt::Key_Delete,
                          &TfrmInventario::btnDeleteClick);
  PesoBscula1 = accion(mnuConsulta, QStringLiteral("PesoBscula1"), QStringLiteral("Peso Báscula"),
                       QKeySequence(Qt::CTRL | Qt::Key_P), &TfrmInventario::PesoBscula1Click);

  mnuReportes = MenuBar->addMenu(QStringLiteral("&Reportes"));
  mnuReportes->setObjectName(QStringLiteral("mnuReportes"));
  auto reporte = [this](QMenu* menu, const QString& nombre, const QString& texto, std::function<void()> m) {
    // Unlike accion, this takes a std::function, because several report handlers need an argument.
    // These entries have no shortcut, so they are not added to the window itself.
    QAction* a = menu->addAction(texto);
    a->setObjectName(nombre);
    connect(a, &QAction::triggered, this, [m] { rezFunc::ProtegeAccion(m); });
    return a;
  };
  QMenu* conteo = mnuReportes->addMenu(QStringLiteral("&Conteo físico"));
  // The lambda captures this window rather than the action, so mnuCodigo is read when the entry is
  // clicked, long after the assignment on this line has been made. The handler receives the action
  // and can tell by it which entry was chosen; the entry for the count listing calls the same
  // handler with its own action.
  mnuCodigo = reporte(conteo, QStringLiteral("mnuCodigo"), QStringLiteral("Código"), [this] { mnuCodigoClick(mnuCodigo); });
  mnuDescrip = reporte(conteo, QStringLiteral("mnuDescrip"), QStringLiteral("Descripción"),
                       [this] { mnuCodigoClick(mnuDescrip); });
  QMenu* valor = mnuReportes->addMenu(QStringLiteral("&Valor del inventario"));
  mnuCodigoValor = reporte(valor, QStringLiteral("mnuCodigoValor"), QStringLiteral("Código"),
                           [this] { ValorInventario(mnuCodigoValor); });
  mnuDescripValor = reporte(valor, QStringLiteral("mnuDescripValor"), QStringLiteral("Descripción"),
                            [this] { ValorInventario(mnuDescripValor); });
  QMenu* total = mnuReportes->addMenu(QStringLiteral("Valor Total del Inventario"));
  reporte(total, QStringLiteral("mnuValorTotalCodigo"), QStringLiteral("Código"), [this] { mnuValorTotalCodigoClick(); });
  reporte(total, QStringLiteral("mnuValorTotalDescripcion"), QStringLiteral("Descripción"),
          [this] { mnuValorTotalDescripcionClick(); });
  mnuConteoExistencias = reporte(mnuReportes, QStringLiteral("mnuConteoExistencias"),
                                 QStringLiteral("Imprimir listado para conteo"),
                                 [this] { mnuCodigoClick(mnuConteoExistencias); });
  mnuProcesos = MenuBar->addMenu(QStringLiteral("&Procesos"));
  mnuProcesos->setObjectName(QStringLiteral("mnuProcesos"));
  mnuAfectar = mnuProcesos->addAction(QStringLiteral("&Afectar existencias"));
  mnuAfectar->setObjectName(QStringLiteral("mnuAfectar"));
  connect(mnuAfectar, &QAction::triggered, this, [this] { rezFunc::ProtegeAccion([this] { mnuAfectarClick(); }); });

  // The header grid's pop-up menu.
  ppmInventarios = new QMenu(this);
  mnuClonar = ppmInventarios->addAction(QStringLiteral("Clonar Inventario"));
  mnuClonar->setObjectName(QStringLiteral("mnuClonar"));
  connect(mnuClonar, &QAction::triggered, this, [this] { rezFunc::ProtegeAccion([this] { mnuClonarInventarioClick(); }); });
  SpTBXItem1 = ppmInventarios->addAction(QStringLiteral("Mostrar inventarios por fecha"));
  SpTBXItem1->setObjectName(QStringLiteral("SpTBXItem1"));
  connect(SpTBXItem1, &QAction::triggered, this, [this] { rezFunc::ProtegeAccion([this] { SpTBXItem1Click(); }); });
  mnuActualizar = ppmInventarios->addAction(QStringLiteral("Actualizar listado"));
  mnuActualizar->setObjectName(QStringLiteral("mnuActualizar"));
  mnuActualizar->setShortcut(Qt::Key_F5);
  mnuActualizar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Besides being in the pop-up menu, the action belongs to the grid, which gives F5 its context:
  // it reloads while the header grid has the focus, also when the pop-up menu has never been
  // opened.
  lstInventarios->addAction(mnuActualizar);
  connect(mnuActualizar, &QAction::triggered, this, [this] { rezFunc::ProtegeAccion([this] { mnuActualizarClick(); }); });
  // With this policy the grid opens no menu by itself but reports the position of the request. For
  // a scrolling view that position is relative to the viewport, so it is the viewport, not the
  // grid, that maps it to the screen; otherwise the menu would be off by the height of the column
  // header.
  lstInventarios->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstInventarios, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ppmInventarios->popup(lstInventarios->viewport()->mapToGlobal(p)); });
}

// --- Settings and start -----------------------------------------------------------------------

void TfrmInventario::RecuperaConfig()
{
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // A missing entry falls back to TIENDA for the warehouse and to off for the four switches, so
  // the window also starts with an empty configuration file.
  sAlmacenTrabajo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("TIENDA"));
  EnableBascula = ini.ReadBool(QStringLiteral("REZ"), QStringLiteral("Bascula"), false);
  PesoManual = ini.ReadBool(QStringLiteral("REZ"), QStringLiteral("PesoManual"), false);
  CRxt = ini.ReadBool(QStringLiteral("REZ"), QStringLiteral("CRXT"), false);
  LFxt = ini.ReadBool(QStringLiteral("REZ"), QStringLiteral("LFXT"), false);
  // A name longer than a warehouse's names none (instead of the engine refusing it).
  const QVariant clave = Almacen::ClaveAlmacen(sAlmacenTrabajo);
  if (clave.isValid())
    cveAlmacenTrabajo = clave.toInt();
  // Two warehouse keys start out equal and then part ways. cveAlmacen belongs to the open count
  // and is replaced when a count is selected; cveAlmacenEncabezado belongs to the form for a new
  // header and follows its warehouse box. If the configured name matched no warehouse, both take
  // the value cveAlmacenTrabajo already had.
  cveAlmacen = cveAlmacenTrabajo;
  cveAlmacenEncabezado = cveAlmacenTrabajo;
}

void TfrmInventario::InicializaModulo()
{
  // The headers are loaded first because CambiaModo enables the select and delete commands by the
  // number of rows in the list. Called before the load, it would leave them disabled over a filled
  // list.
  CargaInventarios();
  CambiaModo(QStringLiteral("Consulta"));
  btnInventariosClick();
  rdgTipoClick();
  QStringList ubicaciones;
  {
    db::TSql s(Conexion(), QStringLiteral("SELECT nombre FROM ubicaciones ORDER BY nombre"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      ubicaciones << Texto(q, "nombre");
  }
  cmbUbicacion->clear();
  cmbUbicacion->addItems(ubicaciones);
  cmbUbicacionLoad->clear();
  cmbUbicacionLoad->addItems(ubicaciones);
  // Filling an empty combo box makes its first entry current. This takes that choice back, so the
  // box does not look as if the first location had been loaded into the count.
  cmbUbicacionLoad->setCurrentIndex(-1);
  QStringList almacenes;
  {
    db::TSql s(Conexion(), QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      almacenes << Texto(q, "nombre");
  }
  // Filling the box changes its text: with BODEGA and TIENDA in the list, BODEGA becomes current
  // first and cmbAlmacenChange would store its key. If the working warehouse were not in the list,
  // that wrong key would stay. The blocker lasts until the end of the method, so
  // cveAlmacenEncabezado keeps the value set by RecuperaConfig.
  const QSignalBlocker b(cmbAlmacen);
  cmbAlmacen->clear();
  cmbAlmacen->addItems(almacenes);
  cmbAlmacen->setCurrentIndex(cmbAlmacen->findText(sAlmacenTrabajo));
  // A seller counts without seeing the system stock.
  const bool vendedor = rezConsts::TipoUsuarioActual == rezConsts::tuVendedor;
  lstArticulos->setColumnHidden(clExistenciaSistema, vendedor);
  // The difference has to be hidden along with the stock, because the seller could work the stock
  // out from it: 12 counted with 3 missing means 15 in the system.
  lstArticulos->setColumnHidden(clDiferencia, vendedor);
}

// --- The header list ---------------------------------------------------------------------------

void TfrmInventario::CargaInventarios()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmInventario.CargaInventarios"));
  // The key is kept rather than the pointer, because the reload replaces the header objects. Zero
  // stands for no selection.
  const int antes = InventariosManager.FocusedItem ? InventariosManager.FocusedItem->Clave : 0;
  // The left join keeps a header in the list even if its warehouse row is missing. The filter
  // leaves a single date, so in practice the key decides the order, oldest key first.
  const QString sql = QStringLiteral("SELECT i.clave, i.fecha, i.descrip, i.aplicado, "
                                     "a.clave AS cveAlmacen, a.nombre AS NombreAlmacen FROM inventario i "
                                     "LEFT JOIN almacenes a ON (i.almacen = a.clave) "
                                     "WHERE i.fecha = :fecha ORDER BY i.fecha DESC, i.clave");
  synlog::Log(synlog::sllInfo, sql);
  // The list is emptied and refilled inside the model's Reinicia, because the grid reads this same
  // list through the model and must not be drawing rows while they are replaced.
  ModeloInventarios->Reinicia([&] {
    InventariosManager.Clear();
    db::TSql s(Conexion(), sql);
    // The date is bound as a QDate, not as the text in sFecha, so the result does not depend on
    // how the database engine reads a written date.
    for (db::TZQuery& q = s.p(QStringLiteral("fecha"), DeFechaSql(sFecha)).Abre(); !q.Eof(); q.Next()) {
      TInventarioItem* h = InventariosManager.Add();
      h->Clave = Entero(q, "clave");
      h->Fecha = q.FieldByName(QStringLiteral("fecha")).AsDate().toString(QStringLiteral("dd/MM/yyyy"));
      h->Descripcion = Texto(q, "descrip");
      // Only S counts as applied; the N that btnGuardarClick stores, or a different text, leaves
      // the count open.
      h->Aplicado = Texto(q, "aplicado") == QLatin1String("S");
      h->NombreAlmacen = Texto(q, "NombreAlmacen");
      h->CveAlmacen = Entero(q, "cveAlmacen");
    }
  });
  txtRegistrosInv->setText(QString::number(InventariosManager.Count()));
  // The header selected before the reload is selected again by its key; no header object of
  // before the reload is kept.
  if (TInventarioItem* h = InventariosManager.Busca(antes)) {
    // Making the row current also runs lstInventariosChange, which sets FocusedItem, sClave and
    // iPass again for the new header object.
    lstInventarios->setCurrentIndex(ModeloInventarios->index(InventariosManager.IndexOf(h), 2));
  } else {
    InventariosManager.FocusedItem = nullptr;
  }
  // The constructor loads the list before the window is shown, and a reload may come while a count
  // is open; in both cases the focus is left where it is.
  if (Paginas->currentWidget() == tabBusqueda && isVisible())
    lstInventarios->setFocus();
}

void TfrmInventario::lstInventariosChange()
{
  const QModelIndex i = lstInventarios->currentIndex();
  // The row is checked against the list as well as the index, because the signal can arrive when
  // the list is empty or shorter than the view believed.
  if (!i.isValid() || i.row() >= InventariosManager.Count()) {
    InventariosManager.FocusedItem = nullptr;
    return;
  }
  TInventarioItem* h = InventariosManager.Items(i.row());
  InventariosManager.FocusedItem = h;
  // sClave names the selected header from here on, even before it is opened; CargaRenglones reads
  // the lines of whatever header it names.
  sClave = QString::number(h->Clave);
  const QVariant aplicado = db::TSql(Conexion(), QStringLiteral("SELECT FIRST 1 id.stored FROM inventDet id "
                                                                "WHERE id.inventario = :i AND id.stored = 1"))
                                .p(QStringLiteral("i"), h->Clave)
                                .Escalar();
  // What counts is whether a row came back, not its value: an invalid QVariant means that no line
  // of this header has stored = 1. One such line is enough to make iPass 1.
  iPass = aplicado.isValid() ? 1 : 0;
}

void TfrmInventario::SpTBXItem1Click()
{
  FechaUnit::TfrmFecha dlg(this);
  dlg.sTitulo = QStringLiteral("Fecha de inventario");
  dlg.SetDialogType(FechaUnit::dtOnlyDate);
  dlg.SetCaptionGroup(QStringLiteral("Fecha"));
  // Cancelling the dialog changes nothing. An accepted date stays in sFecha, so later reloads,
  // such as F5 or the one after saving a header, list that date too.
  if (dlg.ShowModal() == ui::mrOk) {
    sFecha = FechaSql(dlg.dteFecha);
    CargaInventarios();
  }
}

void TfrmInventario::mnuActualizarClick() { CargaInventarios(); }

void TfrmInventario::CambiaModo(const QString& Modo)
{
  // Insertar is the one text that opens the form; any other text means browsing. The visibility of
  // pnlInventario then serves as the state itself, since btnGuardarClick and rdgTipoClick test it.
  const bool insertar = Modo == QLatin1String("Insertar");
  pnlInventario->setVisible(insertar);
  pnlInventario->setEnabled(insertar);
  // Read from the list in memory, so a reload has to come before this call. With no headers and no
  // form open, inserting is enabled while selecting and deleting are not.
  const bool filas = InventariosManager.Count() > 0;
  btnInsertar->setEnabled(!insertar);
  mnuInsertar->setEnabled(!insertar);
  btnSeleccionar->setEnabled(!insertar && filas);
  mnuSeleccionar->setEnabled(!insertar && filas);
  btnEliminar->setEnabled(!insertar && filas);
  mnuEliminar->setEnabled(!insertar && filas);
  // The Consulta menu acts on the lines of a count, so it also depends on the page shown. A caller
  // that changes the page must do so before calling this method.
  mnuConsulta->menuAction()->setEnabled(!insertar && Paginas->currentWidget() == tabDatos);
  mnuGuardar->setEnabled(insertar);
  mnuCancelar->setEnabled(insertar);
  btnGuardar->setEnabled(insertar);
  btnCancelar->setEnabled(insertar);
  if (insertar) {
    if (TipoNombre())
      txtNombre->setFocus();
    else
      cmbUbicacion->setFocus();
  }
}

void TfrmInventario::btnInsertarClick()
{
  CambiaModo(QStringLiteral("Insertar"));
  // The location starts again from the first entry each time the form opens. The typed name, the
  // warehouse and the type are left as they were.
  if (cmbUbicacion->count() > 0)
    cmbUbicacion->setCurrentIndex(0);
}

// Also the last step of a successful save, where it just closes the form. The fields keep their
// text.
void TfrmInventario::btnCancelarClick() { CambiaModo(QStringLiteral("Consulta")); }

bool TfrmInventario::TipoNombre() const { return rdgTipoNombre->isChecked(); }
bool TfrmInventario::EnAjuste() const { return Paginas->currentWidget() == tabDatos; }

// Swaps the name box and the location box, which share one place in the form, and renames their
// label. The option to create a location goes with the name only, as a location picked from the
// list already exists.
void TfrmInventario::rdgTipoClick()
{
  const bool nombre = TipoNombre();
  lblNombre->setText(nombre ? QStringLiteral("Nombre") : QStringLiteral("Ubicación"));
  txtNombre->setVisible(nombre);
  cmbUbicacion->setVisible(!nombre);
  chkCreateUbicacion->setVisible(nombre);
  // InicializaModulo calls this while the form is hidden; the focus then stays where it is.
  if (pnlInventario->isVisible())
    (nombre ? static_cast<QWidget*>(txtNombre) : cmbUbicacion)->setFocus();
}

void TfrmInventario::cmbAlmacenChange()
{
  // The header form's warehouse only: the open count keeps its own.
  const QVariant clave = Almacen::ClaveAlmacen(cmbAlmacen->currentText().trimmed());
  // A text that names no warehouse, such as a name still being typed, leaves the last valid key in
  // place. That is why btnGuardarClick looks the name up again instead of relying on this field.
  if (clave.isValid())
    cveAlmacenEncabezado = clave.toInt();
}

bool TfrmInventario::InventarioUnico(const QString& Descripcion)
{
  // No warehouse has a longer name: no header of it either (the save then asks for one).
  if (!rezFunc::CabeEnColumna(cmbAlmacen->currentText().trimmed(), Almacen::kLargoNombre))
    return true;
  // A header is repeated when its description, date and warehouse all match, so the same
  // description may be used on one day for TIENDA and again for BODEGA. The condition on a.nombre
  // drops headers without a warehouse, despite the left join.
  const QVariant hay = db::TSql(Conexion(), QStringLiteral("SELECT FIRST 1 i.clave FROM inventario i "
                                                           "LEFT JOIN almacenes a ON (a.clave = i.almacen) "
                                                           "WHERE i.descrip = :d AND i.fecha = :f AND a.nombre = :a"))
                           .p(QStringLiteral("d"), Descripcion)
                           .p(QStringLiteral("f"), dtInicio->date())
                           .p(QStringLiteral("a"), cmbAlmacen->currentText().trimmed())
                           .Escalar();
  return !hay.isValid();
}

// Checks the form before anything is written: a description that is not blank, then one that is
// not taken. A failure shows its message and puts the focus on the field in use. The second check
// gives a quick answer only; btnGuardarClick repeats it under the lock, because another
// workstation can store the same header in between.
bool TfrmInventario::ValidaInventario()
{
  btnGuardar->setFocus();
  QWidget* control = TipoNombre() ? static_cast<QWidget*>(txtNombre) : cmbUbicacion;
  const QString d = (TipoNombre() ? txtNombre->text() : cmbUbicacion->currentText()).trimmed();
  if (d.isEmpty()) {
    ui::MessageBox(QStringLiteral("Introduce una descripción para el inventario"), kError, ui::MB_OK | ui::MB_ICONERROR);
    control->setFocus();
    return false;
  }
  if (!InventarioUnico(d)) {
    InventarioRepetido();
    return false;
  }
  return true;
}

// Shared by the check before the save and the one made under the lock, so the user sees the same
// message whichever of them finds the repeated header.
void TfrmInventario::InventarioRepetido()
{
  ui::MessageBox(QStringLiteral("Ya existe un inventario con el mismo nombre, fecha y Almacén"), kError,
                 ui::MB_OK | ui::MB_ICONERROR);
  (TipoNombre() ? static_cast<QWidget*>(txtNombre) : cmbUbicacion)->setFocus();
}

void TfrmInventario::btnGuardarClick()
{
  // The form must be open, so a save command that arrives while it is hidden does nothing.
  // ValidaInventario has already told the user what is wrong when it returns false.
  if (!pnlInventario->isVisible() || !ValidaInventario())
    return;
  // The warehouse is the one the box names now: a text that names none is refused rather
  // than storing the warehouse chosen before.
  const QVariant almacen = Almacen::ClaveAlmacen(cmbAlmacen->currentText().trimmed());
  if (!almacen.isValid()) {
    ui::MessageBox(QStringLiteral("Seleccione el Almacén"), kError, ui::MB_OK | ui::MB_ICONERROR);
    cmbAlmacen->setFocus();
    return;
  }
  // The new header's warehouse; the open count, if any, keeps its own.
  cveAlmacenEncabezado = almacen.toInt();
  // Taken and trimmed in the same way as in ValidaInventario, so the text stored is the text that
  // was checked.
  const QString d = (TipoNombre() ? txtNombre->text() : cmbUbicacion->currentText()).trimmed();
  db::TZConnection& conn = Conexion();
  bool repetido = false;
  {
    // The header and its new location are stored together or not at all. Another workstation
    // may be storing a header of the same name at this moment: under the lock of the shop's
    // shared lists its header, once committed, is seen and refuses this one.
    db::TTransaccion tr(conn);
    // The lock is taken before the check is repeated and held through the insert. Checking first
    // and locking afterwards would leave a gap in which two workstations could both find the name
    // free.
    ReglasCatalogo::BloqueaCatalogo(conn);
    repetido = !InventarioUnico(d);
    if (!repetido) {
      db::TSql ins(conn, QStringLiteral("INSERT INTO inventario (fecha, aplicado, almacen, descrip) "
                                        "VALUES (:f, 'N', :a, :d) RETURNING clave"));
      // The insert returns the key the database gave the header, which is read from ins.q for the
      // log entry.
      ins.p(QStringLiteral("f"), dtInicio->date()).p(QStringLiteral("a"), cveAlmacenEncabezado).p(QStringLiteral("d"), d).Ejecuta();
      synlog::Log(synlog::sllInfo,
                  QStringLiteral("Inventario %1 creado").arg(ins.q.FieldByName(QStringLiteral("clave")).AsInteger()));
      // A new location is added only for a typed name, and only if no location has that name yet,
      // so ticking the box for an existing one adds no duplicate.
      if (TipoNombre() && chkCreateUbicacion->isChecked()) {
        const QVariant hay = db::TSql(conn, QStringLiteral("SELECT FIRST 1 clave FROM ubicaciones WHERE nombre = :n"))
                                 .p(QStringLiteral("n"), d)
                                 .Escalar();
        if (!hay.isValid())
          db::TSql(conn, QStringLiteral("INSERT INTO ubicaciones (nombre, fecha_umov) VALUES (:n, :f)"))
              .p(QStringLiteral("n"), d.left(20))
              .p(QStringLiteral("f"), QDateTime::currentDateTime())
              .Ejecuta();
      }
      // Reached only after the header, and the location if asked for, have been inserted without
      // an error. A repeated header skips it, having written nothing.
      tr.Commit();
    }
  }
  // The lock is let go before the window says so.
  if (repetido) {
    InventarioRepetido();
    return;
  }
  // The reload comes before the form closes, because CambiaModo counts the rows: after the first
  // header of a day the count goes from 0 to 1, and selecting and deleting become available.
  CargaInventarios();
  btnCancelarClick();
}

// --- Pages ---------------------------------------------------------------------------------------

void TfrmInventario::btnInventariosClick()
{
  // The target page is made visible and current before the other one is hidden. Hiding the current
  // tab first would make the tab widget pick another page by itself. The lines of the open count
  // are not discarded here; they stay in memory with ClaveAbierta until another count is loaded or
  // OlvidaConteo runs.
  Paginas->setTabVisible(0, true);
  Paginas->setCurrentIndex(0);
  Paginas->setTabVisible(1, false);
  mnuInventarios->menuAction()->setVisible(true);
  mnuInventarios->menuAction()->setEnabled(true);
  mnuConsulta->menuAction()->setVisible(false);
  mnuConsulta->menuAction()->setEnabled(false);
  for (QAction* a : mnuInventarios->actions())
    a->setVisible(true);
  // Hiding the menu does not stop its shortcuts, because the actions also belong to the window.
  // Disabling them keeps F7, F9 or Delete from acting on a count whose page is not shown.
  for (QAction* a : mnuConsulta->actions())
    a->setEnabled(false);
  // Comes after the page change, since CambiaModo looks at the current page to decide on the
  // Consulta menu.
  CambiaModo(QStringLiteral("Consulta"));
  setWindowTitle(QStringLiteral("Inventarios físicos"));
}

void TfrmInventario::btnSeleccionarClick()
{
  const QModelIndex i = lstInventarios->currentIndex();
  // Null when no row is current or the row lies beyond the list. The double click, the button and
  // Ctrl+S all come through here, so the test covers them all.
  TInventarioItem* h = i.isValid() && i.row() < InventariosManager.Count() ? InventariosManager.Items(i.row()) : nullptr;
  // An applied count is closed for good.
  if (!h || h->Aplicado)
    return;
  // The list may be older than the count: another workstation may have applied or deleted it
  // since. Such a count is not opened (it would show as open, with no lines or with the lines
  // of a count that is gone); the window says so and lists the counts as they are now.
  const QString cerrado = ConteoCerrado(Conexion(), h->Clave, false);
  // An empty text means that the count can still be opened; otherwise the text is the reason, used
  // for both the log and the message.
  if (!cerrado.isEmpty()) {
    synlog::Log(synlog::sllWarning, cerrado);
    // If the lines of this very count are still in memory from an earlier opening, they are
    // dropped. This must come before the reload, which replaces the header objects and leaves h
    // pointing at nothing usable.
    if (ClaveAbierta == h->Clave)
      OlvidaConteo();
    CargaInventarios();
    CambiaModo(QStringLiteral("Consulta"));
    ui::MessageBox(cerrado, kError, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  InventariosManager.FocusedItem = h;
  // The key and the warehouse are set before CargaRenglones, which binds both in its query. With
  // the previous warehouse, lines without a stock of their own would show that of another store.
  sClave = QString::number(h->Clave);
  cveAlmacen = h->CveAlmacen;
  // The same order as on the way back: show, make current, then hide the other page.
  Paginas->setTabVisible(1, true);
  Paginas->setCurrentIndex(1);
  Paginas->setTabVisible(0, false);
  mnuInventarios->menuAction()->setVisible(false);
  mnuInventarios->menuAction()->setEnabled(false);
  mnuConsulta->menuAction()->setVisible(true);
  mnuConsulta->menuAction()->setEnabled(true);
  for (QAction* a : mnuConsulta->actions())
    a->setEnabled(true);
  // The list page's commands and shortcuts rest while a count is open.
  for (QAction* a : {mnuInsertar, mnuEliminar, mnuGuardar, mnuCancelar, mnuSeleccionar})
    a->setEnabled(false);
  lblAlmacen->setText(h->NombreAlmacen);
  CargaRenglones();
  CodigoFoco();
}

// --- Rebuilding an open count -------------------------------------------------------------------

void TfrmInventario::CompletaLinea(TArticuloItem& l)
{
  // Needs CveArticulo, CveUnidad and ExistenciaReal already filled in. The equivalences are
  // rebuilt from scratch, so calling it again for the same line does not double them.
  l.ItemsEq.clear();
  // Largest unit first, so a quantity reads in boxes before pieces.
  db::TSql s(Conexion(), QStringLiteral("SELECT e.unidad_equi, ue.nombre AS NombreUnidadEqui, "
                                        "e.cantidad_base AS cantidadBase, e.codigo "
                                        "FROM equivalencias e LEFT JOIN unidades ue ON (e.unidad_equi = ue.clave) "
                                        "WHERE e.articulo = :a AND e.unidad_equi IS NOT NULL "
                                        "ORDER BY e.cantidad_base DESC"));
  // A factor of 1 holds when the line's unit is not among the equivalences, that is, the quantity
  // is taken as already being in base units. With a box of 12 in the list, 3 boxes become 36; 3
  // pieces stay 3.
  Currency factor(1);
  for (db::TZQuery& q = s.p(QStringLiteral("a"), l.CveArticulo).Abre(); !q.Eof(); q.Next()) {
    auto* e = l.AgregaEquivalencia(Entero(q, "unidad_equi"), Texto(q, "NombreUnidadEqui"), Dinero(q, "cantidadBase"));
    e->CodigoEqui = Texto(q, "codigo");
    if (e->UnidadEqui == l.CveUnidad)
      factor = e->CantidadBase;
  }
  // Recalcula comes after the base quantity is set, so that it works on the new figure.
  l.ExistenciaRealBase = factor * l.ExistenciaReal;
  l.Recalcula();
}

// Puts the line in the group of its article, creating the group with the first line. FGrupos finds
// a group by article key without a search, so whoever adds a group or clears GroupsManager must
// keep FGrupos in step, or it would hold pointers to groups that are gone.
void TfrmInventario::AgrupaLinea(TArticuloItem* l)
{
  TGroup* g = GrupoDe(l->CveArticulo);
  if (!g) {
    g = GroupsManager.Add();
    g->Add(l);
    FGrupos.insert(l->CveArticulo, g);
  } else {
    g->Add(l);
  }
  // The mark is only ever raised here: one stored line marks the whole group, and later lines that
  // are not stored do not take it back.
  if (l->Stored == 1)
    g->Stored = true;
}

// Null when the article has no line in the count yet; AgrupaLinea and CargaRenglones rely on this
// to tell a first line from a further one.
TGroup* TfrmInventario::GrupoDe(int CveArticulo) const { return FGrupos.value(CveArticulo, nullptr); }

void TfrmInventario::OlvidaConteo()
{
  // Everything that describes the open count goes together and inside the model's reset: the
  // lines, their groups, the index by article and the tally of codes refer to the same objects.
  // ClaveAbierta at 0 means that no count is in memory.
  ModeloLineas->Reinicia([this] {
    ArticulosManager.Clear();
    GroupsManager.Clear();
    FGrupos.clear();
    FCodigos.clear();
    CveItems.clear();
    ClaveAbierta = 0;
  });
}

void TfrmInventario::CargaRenglones()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmInventario.CargaRenglones"));
  // Each stored row once, in its order: the code is looked up per row rather than joined, so
  // an article with two main codes or none loads neither twice nor never. The system stock is
  // the one the line was counted against, as its row keeps it (the stock when it was
  // captured): sales made since stay sold when the count is applied. So are the base units
  // counted (CantidadTotal): boxes counted stay the pieces they held then, also when the
  // article's box holds another number of pieces now.
  db::TSql s(Conexion(),
             QStringLiteral("SELECT ib.articulo, ib.cantidad, ib.CantidadTotal AS total, ib.stored, ib.pass, "
                            "ib.unidad AS cveUnidad, ib.renglon, "
                            "COALESCE(ib.existencia, (SELECT FIRST 1 ae.existencia FROM almacen_existencia ae "
                            " WHERE ae.cveArticulo = ib.articulo AND ae.cveAlmacen = :almacen)) AS existencia, "
                            "(SELECT FIRST 1 c.codigo FROM codigos c WHERE c.articulo = ib.articulo "
                            " ORDER BY CASE WHEN c.tipo = 'P' THEN 0 ELSE 1 END) AS codigo, "
                            "a.desc_larga, a.tipo, a.unidade, ub.nombre AS NombreUnidadBase, u.nombre AS NombreUnidad "
                            "FROM InventarioBackup ib "
                            "LEFT JOIN articulos a ON (ib.articulo = a.clave) "
                            "LEFT JOIN unidades u ON (ib.unidad = u.clave) "
                            "LEFT JOIN unidades ub ON (a.unidade = ub.clave) "
                            "WHERE ib.inventario = :inventario ORDER BY ib.orden"));
  // The warehouse serves only the fallback in COALESCE: a line that kept its own stock ignores it,
  // and one without shows the present stock of that warehouse.
  s.p(QStringLiteral("almacen"), cveAlmacen).p(QStringLiteral("inventario"), sClave.toInt());
  // The old lines are cleared and the new ones added within one reset, so the grid never shows a
  // mixture of two counts.
  ModeloLineas->Reinicia([&] {
    GroupsManager.Clear();
    FGrupos.clear();
    FCodigos.clear();
    ArticulosManager.Clear();
    CveItems.clear();
    ClaveAbierta = sClave.toInt();
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      // A further line of an article goes right after the last line of its group, and the first
      // one goes to the end. Rows stored as A, B, A are therefore shown as A, A, B.
      const int articulo = Entero(q, "articulo");
      TGroup* g = GrupoDe(articulo);
      TArticuloItem* l = g && g->Count() > 0
                             ? ArticulosManager.InsertItem(g->GetLast(), InventarioTypes::amInsertAfter)
                             : ArticulosManager.InsertItem(nullptr, InventarioTypes::amAddChildLast);
      // Only a line inserted in the middle shifts the ones after it, so a line added at the end
      // needs no renumbering.
      if (g && g->Count() > 0)
        ArticulosManager.Renumera();
      l->Codigo = Texto(q, "codigo");
      l->Articulo = Texto(q, "desc_larga");
      l->ExistenciaSys = Dinero(q, "existencia");
      l->ExistenciaSysBase = l->ExistenciaSys;
      l->ExistenciaReal = Dinero(q, "cantidad");
      // Starts equal to the quantity just read, so it holds what the database has for this line.
      l->CantidadGuardada = l->ExistenciaReal;
      l->CveArticulo = articulo;
      l->CveUnidad = Entero(q, "cveUnidad");
      l->NombreUnidad = Texto(q, "NombreUnidad");
      l->Tipo = Entero(q, "tipo");
      l->Stored = Entero(q, "stored");
      l->Pass = Entero(q, "pass");
      l->Renglon = Entero(q, "renglon");
      l->Orden = ArticulosManager.IndexOf(l);
      l->NombreUnidadBase = Texto(q, "NombreUnidadBase");
      l->CveUnidadBase = Entero(q, "unidade");
      // Called once the article, the unit and the quantities are in the line, since the base
      // quantity is worked out from them.
      CompletaLinea(*l);
      // The stored total replaces the one CompletaLinea worked out from today's equivalences.
      // Three boxes stored as 36 pieces stay 36 even if a box now holds 10, which would give 30. A
      // row without a total keeps the computed figure.
      if (!q.FieldByName(QStringLiteral("total")).IsNull()) {
        l->ExistenciaRealBase = Dinero(q, "total");
        l->Recalcula();
      }
      // A line counted in an equivalence unit shows that unit's code.
      for (const auto& e : l->ItemsEq)
        if (e->UnidadEqui == l->CveUnidad && !e->CodigoEqui.isEmpty()) {
          l->Codigo = e->CodigoEqui;
          break;
        }
      // Done before the next row is read, so that a later row of the same article finds this group
      // and lands beside this line.
      AgrupaLinea(l);
      // Tallied after the code may have been replaced by that of the unit, so the count is kept
      // under the code the line really shows. Spaces around it are ignored.
      ++FCodigos[l->Codigo.trimmed()];
    }
    ArticulosManager.FocusedItem = ArticulosManager.Count() > 0 ? ArticulosManager.Items(0) : nullptr;
  });
  // Runs after the reset, when the view knows the new rows and one of them can be made current.
  SeleccionaRenglon();
}

// --- Registration --------------------------------------------------------------------------------

void Registra(Modulos::TRegistro& registro)
{
  // No start-up function is passed, because the constructor already calls InicializaModulo.
  registro.RegistraModulo<TfrmInventario>(QStringLiteral("mnuInventarios"), true, true);
}

} // namespace Inventario
