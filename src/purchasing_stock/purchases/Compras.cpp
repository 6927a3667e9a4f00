#include "purchasing_stock/purchases/Compras.h"

#include "core/devices/BasculaUnit.h"
#include "core/Mensajes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "sales/screen/VentasRejilla.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace Compras {

namespace {

QLineEdit* CajaSoloLectura(QWidget* padre, const char* nombre, int ancho)
{
  auto* e = new QLineEdit(padre);
  e->setObjectName(QString::fromLatin1(nombre));
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::ClickFocus);
  if (ancho > 0)
    e->setMinimumWidth(ancho);
  return e;
}

QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto)
{
  auto* l = new QLabel(texto, padre);
  l->setObjectName(QString::fromLatin1(nombre));
  return l;
}

QFont Fuente(const ConfigCompras::TFuente& f, const QFont& base)
{
  QFont r = base;
  if (!f.Nombre.isEmpty())
    r.setFamily(f.Nombre);
  if (f.Tamano > 0)
    r.setPointSize(f.Tamano);
  r.setBold(f.Bold);
  r.setItalic(f.Italic);
  r.setUnderline(f.Underline);
  r.setStrikeOut(f.StrikeOut);
  return r;
}

QString TextoMonto(Currency v) { return ui::FormatCurr(QStringLiteral("#,##0.00"), v); }

} // namespace

TfrmCompras::TfrmCompras(QWidget* owner) : QWidget(owner)
{
  setObjectName(QStringLiteral("frmCompras"));
  setWindowTitle(QStringLiteral("Compras"));
  CreaControles();
  CreaMenu();
  FormCreate();
}

TfrmCompras::~TfrmCompras()
{
  if (!FCerrado) {
    try {
      FormClose();
    } catch (const std::exception& e) {
      synlog::Log(synlog::sllError,
                  QStringLiteral("Cerrando la pantalla de compras: %1").arg(QString::fromUtf8(e.what())));
    }
  }
  // The grid's model reads the purchases: let it go first.
  if (lstArticulos)
    lstArticulos->setModel(nullptr);
  CurrentCompra = nullptr;
  ComprasManager.reset();
}

// --- Building the window ---------------------------------------------------------------------

void TfrmCompras::CreaControles()
{
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(4, 2, 4, 4);
  raiz->setSpacing(3);

  TaskBar = new rkAeroTabs::TrkAeroTabs(this);
  TaskBar->setObjectName(QStringLiteral("TaskBar"));
  raiz->addWidget(TaskBar);

  // Header: document type, supplier's document, date, supplier, general discount, warehouse.
  pnlEncabezado = new QWidget(this);
  pnlEncabezado->setObjectName(QStringLiteral("pnlEncabezado"));
  auto* enc = new QHBoxLayout(pnlEncabezado);
  enc->setContentsMargins(0, 0, 0, 0);
  enc->setSpacing(4);
  btnMenu = new QPushButton(QStringLiteral("Menú"), pnlEncabezado);
  btnMenu->setObjectName(QStringLiteral("btnMenu"));
  btnMenu->setFocusPolicy(Qt::NoFocus);
  enc->addWidget(btnMenu);
  enc->addWidget(Etiqueta(pnlEncabezado, "lblComprobante", QStringLiteral("Comprobante:")));
  txtComprobante = CajaSoloLectura(pnlEncabezado, "txtComprobante", 90);
  txtComprobante->setMaximumWidth(110);
  enc->addWidget(txtComprobante);
  enc->addWidget(Etiqueta(pnlEncabezado, "lblDocumento", QStringLiteral("Documento:")));
  txtDocumento = CajaSoloLectura(pnlEncabezado, "txtDocumento", 100);
  txtDocumento->setMaximumWidth(150);
  enc->addWidget(txtDocumento);
  enc->addWidget(Etiqueta(pnlEncabezado, "lblFechaDoc", QStringLiteral("Fecha:")));
  txtFechaDoc = CajaSoloLectura(pnlEncabezado, "txtFechaDoc", 85);
  txtFechaDoc->setMaximumWidth(100);
  enc->addWidget(txtFechaDoc);
  enc->addWidget(Etiqueta(pnlEncabezado, "lblProveedor", QStringLiteral("Proveedor:")));
  txtProveedor = CajaSoloLectura(pnlEncabezado, "txtProveedor", 180);
  enc->addWidget(txtProveedor, 1);
  enc->addWidget(Etiqueta(pnlEncabezado, "lblDescuentoGeneral", QStringLiteral("Descuento:")));
  txtDescuentoGeneral = CajaSoloLectura(pnlEncabezado, "txtDescuentoGeneral", 50);
  txtDescuentoGeneral->setMaximumWidth(70);
  enc->addWidget(txtDescuentoGeneral);
  enc->addWidget(Etiqueta(pnlEncabezado, "lblAlmacen", QStringLiteral("Almacén:")));
  cmbAlmacen = new QComboBox(pnlEncabezado);
  cmbAlmacen->setObjectName(QStringLiteral("cmbAlmacen"));
  cmbAlmacen->setFocusPolicy(Qt::ClickFocus);
  cmbAlmacen->setMinimumWidth(140);
  enc->addWidget(cmbAlmacen);
  raiz->addWidget(pnlEncabezado);

  // A message over the grid, hidden until a command needs it.
  pnlMensaje = new QLabel(this);
  pnlMensaje->setObjectName(QStringLiteral("pnlMensaje"));
  pnlMensaje->setVisible(false);
  raiz->addWidget(pnlMensaje);

  // Entry boxes.
  GPanel1 = new QWidget(this);
  GPanel1->setObjectName(QStringLiteral("GPanel1"));
  auto* ent = new QHBoxLayout(GPanel1);
  ent->setContentsMargins(0, 0, 0, 0);
  auto* lblCodigo = Etiqueta(GPanel1, "lblCodigo", QStringLiteral("&Código:"));
  ent->addWidget(lblCodigo);
  txtCodigo = new QLineEdit(GPanel1);
  txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
  QFont grande = txtCodigo->font();
  grande.setPointSize(14);
  txtCodigo->setFont(grande);
  lblCodigo->setBuddy(txtCodigo);
  ent->addWidget(txtCodigo, 2);
  auto* lblDescripcion = Etiqueta(GPanel1, "lblDescripcion", QStringLiteral("&Descripción:"));
  ent->addWidget(lblDescripcion);
  txtDescripcion = new QLineEdit(GPanel1);
  txtDescripcion->setObjectName(QStringLiteral("txtDescripcion"));
  txtDescripcion->setFont(grande);
  lblDescripcion->setBuddy(txtDescripcion);
  ent->addWidget(txtDescripcion, 3);
  raiz->addWidget(GPanel1);

  // The article counters and the units of the selected line.
  pnlContador = new QWidget(this);
  pnlContador->setObjectName(QStringLiteral("pnlContador"));
  auto* cont = new QHBoxLayout(pnlContador);
  cont->setContentsMargins(0, 0, 0, 0);
  eqToolBar = new QToolBar(QStringLiteral("Equivalencias"), pnlContador);
  eqToolBar->setObjectName(QStringLiteral("eqToolBar"));
  cont->addWidget(eqToolBar, 1);
  QFont fc = font();
  fc.setPointSize(12);
  fc.setBold(true);
  auto* capCount = Etiqueta(pnlContador, "lblArticulosCompra", QStringLiteral("Artículos:"));
  cont->addWidget(capCount);
  lblCount = Etiqueta(pnlContador, "lblCount", QStringLiteral("0"));
  lblCount->setToolTip(QStringLiteral("Artículos en la compra actual."));
  lblCount->setFont(fc);
  cont->addWidget(lblCount);
  auto* capDev = Etiqueta(pnlContador, "lblDevueltos", QStringLiteral("Devueltos:"));
  cont->addWidget(capDev);
  lblCountDev = Etiqueta(pnlContador, "lblCountDev", QStringLiteral("0"));
  lblCountDev->setToolTip(QStringLiteral("Artículos devueltos."));
  lblCountDev->setFont(fc);
  cont->addWidget(lblCountDev);
  raiz->addWidget(pnlContador);

  // The action bar sits right below the counters.
  pnlBotones = new QWidget(this);
  pnlBotones->setObjectName(QStringLiteral("pnlBotones"));
  const QStringList textos = {QStringLiteral("Docto - F2"),     QStringLiteral("Comprob - F3"),
                              QStringLiteral("Artículos - F4"), QStringLiteral("Costo - F5"),
                              QStringLiteral("Cantidad - F7"),  QStringLiteral("Descuent. - F8"),
                              QStringLiteral("Cancelar - F9"),  QStringLiteral("Guardar - F10"),
                              QStringLiteral("Eliminar - F12"), QStringLiteral("IVA"),
                              QStringLiteral("IEPS")};
  for (int i = 0; i < textos.size(); ++i) {
    auto* b = new QPushButton(textos[i], pnlBotones);
    b->setObjectName(QStringLiteral("btn") + QString::number(i + 1));
    b->setFocusPolicy(Qt::NoFocus);
    Botones << b;
  }
  // The buttons take the size the personalisation gives them: the caption gets the room the
  // style's wide padding would take.
  pnlBotones->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 1px; min-width: 0px; }"));
  pnlBotones->setVisible(false);
  raiz->addWidget(pnlBotones);

  lstArticulos = new VentasRejilla::TRejillaRenglones(this);
  lstArticulos->setObjectName(QStringLiteral("lstArticulos"));
  lstArticulos->setRootIsDecorated(false);
  lstArticulos->setUniformRowHeights(true);
  lstArticulos->setAllColumnsShowFocus(true);
  lstArticulos->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstArticulos->setSelectionMode(QAbstractItemView::SingleSelection);
  lstArticulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstArticulos->header()->setSectionsMovable(true);
  lstArticulos->header()->setStretchLastSection(false);
  FDocumento = CreaDocumentoRejilla();
  Modelo = new VentasRejilla::TModeloRejilla(FDocumento.get(), lstArticulos);
  lstArticulos->setModel(Modelo);
  // Column 0 is hidden, column 1 narrow and empty.
  lstArticulos->header()->setMinimumSectionSize(4);
  lstArticulos->header()->resizeSection(1, 4);
  lstArticulos->setColumnHidden(0, true);
  raiz->addWidget(lstArticulos, 1);

  // Totals.
  auto* tot = new QHBoxLayout;
  tot->setSpacing(6);
  auto par = [this, tot](const char* nombreEtiqueta, const QString& texto, QLineEdit*& caja, const char* nombreCaja) {
    tot->addWidget(Etiqueta(this, nombreEtiqueta, texto));
    caja = CajaSoloLectura(this, nombreCaja, 80);
    caja->setMaximumWidth(110);
    caja->setAlignment(Qt::AlignRight);
    tot->addWidget(caja);
  };
  par("lblSubTotal", QStringLiteral("Subtotal:"), txtSubTotal, "txtSubTotal");
  par("lblDescuento", QStringLiteral("Descuento:"), txtDescuento, "txtDescuento");
  par("lblIva", QStringLiteral("IVA:"), txtIva, "txtIva");
  par("lblIeps", QStringLiteral("IEPS:"), txtIeps, "txtIeps");
  chkPrintActive = new QCheckBox(QStringLiteral("Activar Impresión."), this);
  chkPrintActive->setObjectName(QStringLiteral("chkPrintActive"));
  chkPrintActive->setFocusPolicy(Qt::NoFocus);
  tot->addWidget(chkPrintActive);
  tot->addStretch(1);
  txtTotal = Etiqueta(this, "txtTotal", QStringLiteral("$0.00"));
  QFont ft = txtTotal->font();
  ft.setPointSize(30);
  ft.setBold(true);
  txtTotal->setFont(ft);
  txtTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  txtTotal->setMinimumWidth(240);
  txtTotal->setStyleSheet(QStringLiteral("color: #000080;"));
  tot->addWidget(txtTotal);
  raiz->addLayout(tot);

  for (QLineEdit* e : {txtComprobante, txtDocumento, txtFechaDoc, txtProveedor, txtDescuentoGeneral, txtSubTotal,
                       txtDescuento, txtIva, txtIeps})
    e->installEventFilter(this);
  txtCodigo->installEventFilter(this);
  txtDescripcion->installEventFilter(this);
  lstArticulos->installEventFilter(this);
  lstArticulos->viewport()->installEventFilter(this);
}

void TfrmCompras::CreaMenu()
{
  ppmMenu = new QMenu(this);
  ppmMenu->setObjectName(QStringLiteral("ppmMenu"));
  auto accion = [this](QMenu* menu, const char* nombre, const QString& texto, const QKeySequence& atajo = {}) {
    auto* a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    if (!atajo.isEmpty()) {
      a->setShortcut(atajo);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    addAction(a);
    if (menu)
      menu->addAction(a);
    return a;
  };
  auto tecla = [](int k) { return QKeySequence(k); };
  auto ctrl = [](int k) { return QKeySequence(Qt::CTRL | k); };
  mnuCancelarCompraActual = accion(ppmMenu, "mnuCancelarCompraActual", QStringLiteral("Cancelar compra actual"));
  mnuAyuda = accion(ppmMenu, "mnuAyuda", QStringLiteral("Ayuda"), tecla(Qt::Key_F1));
  mnuDocumento = accion(ppmMenu, "mnuDocumento", QStringLiteral("Documento"), tecla(Qt::Key_F2));
  mnuComprobante = accion(ppmMenu, "mnuComprobante", QStringLiteral("Comprobante"), tecla(Qt::Key_F3));
  mnuArticulos = accion(ppmMenu, "mnuArticulos", QStringLiteral("Búsqueda de artículos"), tecla(Qt::Key_F4));
  mnuCosto = accion(ppmMenu, "mnuCosto", QStringLiteral("Cambiar costo"), tecla(Qt::Key_F5));
  mnuCantidad = accion(ppmMenu, "mnuCantidad", QStringLiteral("Cantidad"), tecla(Qt::Key_F7));
  mnuDescIndividual = accion(ppmMenu, "mnuDescIndividual", QStringLiteral("Descuento Individual"), tecla(Qt::Key_F8));
  mnuCancelarCompraAnt =
      accion(ppmMenu, "mnuCancelarCompraAnt", QStringLiteral("Cancelar compra anterior"), tecla(Qt::Key_F9));
  mnuGuardar = accion(ppmMenu, "mnuGuardar", QStringLiteral("Guardar compra"), tecla(Qt::Key_F10));
  mnuEliminar = accion(ppmMenu, "mnuEliminar", QStringLiteral("Eliminar artículo"), tecla(Qt::Key_F12));
  mnuAccionesAdicionales = ppmMenu->addMenu(QStringLiteral("Acciones adicionales"));
  mnuAccionesAdicionales->setObjectName(QStringLiteral("mnuAccionesAdicionales"));
  QMenu* otras = mnuAccionesAdicionales;
  mnuCalculadora = accion(otras, "mnuCalculadora", QStringLiteral("Calculadora"), ctrl(Qt::Key_U));
  mnuDevolucion = accion(otras, "mnuDevolucion", QStringLiteral("Devolución"), ctrl(Qt::Key_D));
  mnuDescGeneral = accion(otras, "mnuDescGeneral", QStringLiteral("Descuento General"), ctrl(Qt::Key_G));
  mnuEliminarDescuentos =
      accion(otras, "mnuEliminarDescuentos", QStringLiteral("Eliminar Descuentos"), ctrl(Qt::Key_E));
  SolicitarPeso1 = accion(otras, "SolicitarPeso1", QStringLiteral("Solicitar Peso a báscula"), ctrl(Qt::Key_B));
  mnuNuevaCompra = accion(otras, "mnuNuevaCompra", QStringLiteral("Nueva Compra"), ctrl(Qt::Key_N));
  mnuCambiarPrecio = accion(otras, "mnuCambiarPrecio", QStringLiteral("Cambiar Precio"), ctrl(Qt::Key_F3));
  mnuImportarTransferencia =
      accion(otras, "mnuImportarTransferencia", QStringLiteral("Importar de Transferencia"), ctrl(Qt::Key_F4));
  mnuImportarCompra = accion(otras, "mnuImportarCompra", QStringLiteral("Importar de Compra Anterior"), ctrl(Qt::Key_F5));
  mnuCerrarCompraActiva =
      accion(otras, "mnuCerrarCompraActiva", QStringLiteral("Cerrar compra activa"), ctrl(Qt::Key_X));
  mnuMultiSelect = accion(ppmMenu, "mnuMultiSelect", QStringLiteral("Multi-Selección"));
  mnuMultiSelect->setCheckable(true);
  mnuAlmacenToSave = accion(ppmMenu, "mnuAlmacenToSave", QStringLiteral("Almacen de los articulos"));
  mnuBarra = accion(ppmMenu, "mnuBarra", QStringLiteral("Barra de acciones"));
  mnuBarra->setCheckable(true);
  EliminarArt1 = accion(nullptr, "EliminarArt1", QStringLiteral("Eliminar Art."), tecla(Qt::Key_Delete));
  mnuPersonalizar = accion(ppmMenu, "mnuPersonalizar", QStringLiteral("Personalizar"));
  mnuEquivalencias = ppmMenu->addMenu(QStringLiteral("Equivalencias"));
  mnuEquivalencias->setObjectName(QStringLiteral("mnuEquivalencias"));

  UnidadesPopupMenu = new QMenu(this);
  UnidadesPopupMenu->setObjectName(QStringLiteral("UnidadesPopupMenu"));

  // The line commands are wired in ComprasComandos.cpp.
  ConectaComandos();

  // Wiring; every handler keeps the screen usable after an error (the default error box).
  auto protege = [](auto f) { return [f]() { rezFunc::ProtegeAccion(f); }; };
  auto liga = [this, protege](QObject* origen, auto manejador) {
    if (auto* a = qobject_cast<QAction*>(origen))
      connect(a, &QAction::triggered, this, protege(manejador));
    else if (auto* b = qobject_cast<QPushButton*>(origen))
      connect(b, &QPushButton::clicked, this, protege(manejador));
  };
  for (QObject* o : {static_cast<QObject*>(mnuArticulos), static_cast<QObject*>(Botones[2])})
    liga(o, [this] { mnuArticulosClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuCosto), static_cast<QObject*>(Botones[3])})
    liga(o, [this] { mnuCostoClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuCantidad), static_cast<QObject*>(Botones[4])})
    liga(o, [this] { mnuCantidadClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuEliminar), static_cast<QObject*>(Botones[8]),
                     static_cast<QObject*>(EliminarArt1)})
    liga(o, [this] { mnuEliminarClick(); });
  liga(mnuNuevaCompra, [this] { mnuNuevaCompraClick(); });
  // The header, the document type (F3, as its button says), the save and the cancellations.
  for (QObject* o : {static_cast<QObject*>(mnuDocumento), static_cast<QObject*>(Botones[0])})
    liga(o, [this] { mnuDocumentoClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuComprobante), static_cast<QObject*>(Botones[1])})
    liga(o, [this] { btn2Click(); });
  for (QObject* o : {static_cast<QObject*>(mnuCancelarCompraAnt), static_cast<QObject*>(Botones[6])})
    liga(o, [this] { mnuCancelaAnteriorClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuGuardar), static_cast<QObject*>(Botones[7])})
    liga(o, [this] { mnuGuardarClick(); });
  liga(mnuCancelarCompraActual, [this] { mnuCancelaActualClick(); });
  liga(mnuCerrarCompraActiva, [this] { mnuCerrarCompraActivaClick(); });
  liga(mnuImportarCompra, [this] { mnuImportarFromCompraAnteriorClick(); });
  connect(mnuBarra, &QAction::toggled, pnlBotones, &QWidget::setVisible);
  connect(btnMenu, &QPushButton::clicked, this,
          [this] { ppmMenu->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });
  connect(cmbAlmacen, qOverload<int>(&QComboBox::activated), this,
          [this](int) { rezFunc::ProtegeAccion([this] { cmbAlmacenChange(); }); });

  TaskBar->OnTabChange = [this](QObject*) { rezFunc::ProtegeAccion([this] { TaskBarTabChange(); }); };
  TaskBar->OnAddClick = [this](QObject*) { rezFunc::ProtegeAccion([this] { TaskBarAddClick(); }); };
  TaskBar->OnCloseTab = [this](QObject*, int i, bool& cerrar) {
    cerrar = false;
    rezFunc::ProtegeAccion([this, i, &cerrar] { TaskBarCloseTab(i, cerrar); });
  };

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ppmMenu->popup(mapToGlobal(p)); });
  lstArticulos->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lstArticulos, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    QMenu* menu = UnidadesPopupMenu->isEmpty() ? ppmMenu : UnidadesPopupMenu;
    menu->popup(lstArticulos->viewport()->mapToGlobal(p));
  });
  connect(lstArticulos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex&, const QModelIndex&) { rezFunc::ProtegeAccion([this] { lstArticulosChange(); }); });
}

// --- Set-up ------------------------------------------------------------------------------

void TfrmCompras::FormCreate()
{
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmCompras.FormCreate(Sender: TObject);"));
  ComprasManager = std::make_unique<ComprasTypes::TComprasManager>();
  Areas = std::make_unique<ComprasAreas::TComprasAreas>(dm::dmDatos->sqlBase);
  CurrentCompra = nullptr;
  ActiveTabIndex = -1;
  SystemStates.Clear();
  bImportFromTransferencia = false;
  iClavePedido = -1;
  iUsuario = rezConsts::iUsuarioActual;
  sUsuario = rezConsts::sNombreUsuarioActual;
  RQPeso = false;
  ColorDevolucion = ui::StringToColor(ConfigCompras::kColorDevolucion);

  CargaPersonalizacion();
  InicializaPantalla();

  if (rezConsts::oBascula)
    rezConsts::oBascula->RegisterReceiveCallBack(QStringLiteral("Compras"), [this](const QByteArray& datos) {
      rezFunc::ProtegeAccion([this, &datos] { RS232ReceiveCallBack(QString::fromLatin1(datos)); });
    });
  LimpiaEquivalencias();
}

void TfrmCompras::CargaPersonalizacion()
{
  ConfigCompras::TPersonalizacion p;
  try {
    p = ConfigCompras::LeePersonalizacion(ini::TIniFile(rezConsts::ArchivoConfiguracion()));
  } catch (const std::exception& e) {
    // A size that is no number: the administrator is told, and the screen opens with the
    // customisation's defaults rather than not at all.
    rezFunc::MuestraErrorAplicacion(e);
    p = ConfigCompras::LeePersonalizacion(ini::TIniFile(QString()));
  }
  const QList<ConfigCompras::TColumnaCompras>& columnas = ConfigCompras::ColumnasCompras();

  CaptionsColumnas = QStringList(ConfigCompras::colCount, QString());
  ColoresColumnas = QList<QColor>(ConfigCompras::colCount, QColor());
  QHeaderView* h = lstArticulos->header();
  SaveConfig.Anchos.clear();
  SaveConfig.Posiciones.clear();
  for (int i = 0; i < columnas.size() && i < p.Columnas.size(); ++i) {
    const ConfigCompras::TColumnaCompras& c = columnas[i];
    const ConfigCompras::TColumnaLeida& l = p.Columnas[i];
    CaptionsColumnas[c.Columna] = l.Caption.isEmpty() ? c.Caption : l.Caption;
    ColoresColumnas[c.Columna] = ui::StringToColor(l.Color.isEmpty() ? c.Color : l.Color);
    lstArticulos->setColumnHidden(c.Columna, !l.Visible);
    h->resizeSection(c.Columna, l.Ancho);
    SaveConfig.Anchos << l.Ancho;
    SaveConfig.Posiciones << l.Posicion;
  }
  // Positions are visual places; the columns are moved there from the leftmost place on.
  QList<int> orden;
  for (int i = 0; i < columnas.size() && i < p.Columnas.size(); ++i)
    orden << i;
  std::stable_sort(orden.begin(), orden.end(),
                   [&p](int a, int b) { return p.Columnas[a].Posicion < p.Columnas[b].Posicion; });
  for (int i : orden) {
    const int destino = std::clamp(p.Columnas[i].Posicion, 0, ConfigCompras::colCount - 1);
    const int desde = h->visualIndex(columnas[i].Columna);
    if (desde != destino)
      h->moveSection(desde, destino);
  }

  if (!p.clSeleccion.isEmpty()) {
    const QColor sel = ui::StringToColor(p.clSeleccion);
    if (sel.isValid()) {
      QPalette pal = lstArticulos->palette();
      pal.setColor(QPalette::Inactive, QPalette::Highlight, sel);
      // The row's text stays readable on that colour (the default selected text is white,
      // like the default selection colour): the list's text colour, else black or white.
      const QColor texto = ui::StringToColor(p.Lista.Color);
      const auto contraste = [&sel](const QColor& c) { return std::abs(c.lightness() - sel.lightness()) >= 96; };
      pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   texto.isValid() && contraste(texto) ? texto : (sel.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white)));
      lstArticulos->setPalette(pal);
    }
  }

  // Action bar: the buttons side by side from the left, btnAncho wide and btnAlto high.
  const QFont fb = Fuente(p.Botones, font());
  const QColor cb = ui::StringToColor(p.Botones.Color);
  for (QPushButton* b : Botones) {
    b->setFont(fb);
    if (cb.isValid()) {
      QPalette pal = b->palette();
      pal.setColor(QPalette::ButtonText, cb);
      b->setPalette(pal);
    }
  }
  AcomodaBotones(p.btnAlto, p.btnAncho);

  QFont fh = Fuente(p.Encabezado, h->font());
  h->setFont(fh);
  if (p.Encabezado.Tamano > 0)
    h->setMinimumHeight(2 * p.Encabezado.Tamano);
  const QColor ch = ui::StringToColor(p.Encabezado.Color);
  if (ch.isValid()) {
    QPalette pal = h->palette();
    pal.setColor(QPalette::ButtonText, ch);
    pal.setColor(QPalette::WindowText, ch);
    h->setPalette(pal);
  }
  lstArticulos->setFont(Fuente(p.Lista, lstArticulos->font()));
  const QColor cl = ui::StringToColor(p.Lista.Color);
  if (cl.isValid()) {
    QPalette pal = lstArticulos->palette();
    pal.setColor(QPalette::Text, cl);
    lstArticulos->setPalette(pal);
  }
  Modelo->RepintaEncabezado();
  Modelo->RepintaTodo();
}

void TfrmCompras::AcomodaBotones(int Alto, int Ancho)
{
  pnlBotones->setFixedHeight(Alto + 10);
  int x = 4;
  for (QPushButton* b : Botones) {
    b->setGeometry(x, 5, Ancho, Alto);
    x += Ancho + 2;
  }
  pnlBotones->setMinimumWidth(0);
}

void TfrmCompras::InicializaPantalla()
{
  RQPeso = false;
  RecuperaConfig();
  cmbAlmacen->clear();
  db::TSql s(dm::dmDatos->sqlBase, QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    cmbAlmacen->addItem(q.FieldByName(QStringLiteral("nombre")).AsString().trimmed());
  // The box shows the warehouse in use: the one whose name is exactly the configured one, as
  // its key was looked up; none when no warehouse has that name, and the administrator is
  // told so before capturing lines that would have no warehouse to go to.
  cmbAlmacen->setCurrentIndex(Config.cveAlmacenTrabajo > 0 ? cmbAlmacen->findText(Config.sAlmacenTrabajo.trimmed())
                                                           : -1);
  if (Config.cveAlmacenTrabajo <= 0 && !Config.sAlmacenTrabajo.trimmed().isEmpty())
    ui::MessageBox(QStringLiteral("El almacén de trabajo \"%1\" de la configuración no existe. Elija el almacén en la "
                                  "lista de almacenes antes de capturar la compra.")
                       .arg(Config.sAlmacenTrabajo.trimmed()),
                   QStringLiteral("Almacén"), ui::MB_OK | ui::MB_ICONWARNING);
  InicializaDatos();
}

void TfrmCompras::RecuperaConfig()
{
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmCompras.RecuperaConfig;"));
  SystemStates.Include(ComprasTypes::stLoadingConfig);
  Config.RecuperaConfig(dm::dmDatos->sqlBase);
  SystemStates.Exclude(ComprasTypes::stLoadingConfig);
  iCaja = Config.iCaja;
  Areas->Caja = iCaja;
  Areas->Usuario = iUsuario;
  mnuBarra->setChecked(Config.Barra);
  pnlBotones->setVisible(Config.Barra);
  SaveConfig.Barra = Config.Barra;
  SaveConfig.EnablePrint = Config.EnablePrint;
  chkPrintActive->setChecked(Config.EnablePrint);
  txtComprobante->setText(Config.sComprobanteDef);
  cveAlmacen = Config.cveAlmacen;
}

void TfrmCompras::cmbAlmacenChange()
{
  const QVariant clave = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :nombre"))
                             .p(QStringLiteral("nombre"), cmbAlmacen->currentText())
                             .Escalar();
  if (clave.isValid())
    cveAlmacen = clave.toInt();
  CodigoFoco();
}

void TfrmCompras::InicializaDatos()
{
  txtCodigo->clear();
  txtDocumento->clear();
  txtFechaDoc->clear();
  txtProveedor->clear();
  if (CurrentCompra) {
    CurrentCompra->Clear();
    RefrescaLista();
  }
  for (QLineEdit* e : {txtSubTotal, txtDescuento, txtIva, txtIeps})
    e->setText(QStringLiteral("0"));
  txtTotal->setText(ui::CurrencyString() + QStringLiteral("0.00"));
  pnlMensaje->setVisible(false);
}

void TfrmCompras::MuestraEncabezado()
{
  if (!CurrentCompra)
    return;
  // Each purchase keeps its own document type: the box shows the shown purchase's.
  txtComprobante->setText(ComprasTypes::NombreComprobante(CurrentCompra->TipoDocumento));
  txtDocumento->setText(CurrentCompra->NombreDocumento);
  txtProveedor->setText(CurrentCompra->NombreProveedor);
  txtDescuentoGeneral->setText(TextoMonto(CurrentCompra->Descuento));
  txtFechaDoc->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), CurrentCompra->Fecha));
}

void TfrmCompras::CalculaTotales()
{
  if (!CurrentCompra) {
    rTotal = rIva = rIeps = Currency();
  } else {
    // One computation for what shows and what the save stores.
    const ComprasTypes::TTotalesCompra t = ComprasTypes::CalculaTotales(*CurrentCompra);
    rTotal = t.Total;
    rIva = t.Iva;
    rIeps = t.Ieps;
    txtSubTotal->setText(TextoMonto(t.SubTotal));
  }
  if (!CurrentCompra)
    txtSubTotal->setText(TextoMonto(Currency()));
  txtIva->setText(TextoMonto(rIva));
  txtIeps->setText(TextoMonto(rIeps));
  txtTotal->setText(ui::CurrencyString() + ui::FormatCurr(QStringLiteral("0.00"), rTotal));
}

bool TfrmCompras::EsGasto() const
{
  return CurrentCompra && ComprasTypes::NombreComprobante(CurrentCompra->TipoDocumento) == ComprasTypes::kGasto;
}

// --- Focus and events ----------------------------------------------------------------------

void TfrmCompras::CodigoFoco()
{
  if (txtCodigo->isEnabled() && GPanel1->isEnabled())
    txtCodigo->setFocus();
}

bool TfrmCompras::event(QEvent* e)
{
  if (e->type() == Mensajes::TMensaje::Tipo()) {
    auto* m = static_cast<Mensajes::TMensaje*>(e);
    if (m->Msg == WM_BUSCADESCRIPCION) {
      rezFunc::ProtegeAccion([this] { BuscaDescripcion(txtCodigo->text()); });
      return true;
    }
  }
  return QWidget::event(e);
}

bool TfrmCompras::eventFilter(QObject* watched, QEvent* e)
{
  const auto tipo = e->type();
  if (tipo == QEvent::ContextMenu && (watched == txtCodigo || watched == txtDescripcion)) {
    // The Menu key (or the right button) in an entry box opens the screen's menu, not the
    // box's own edit menu.
    auto* box = static_cast<QWidget*>(watched);
    ppmMenu->popup(box->mapToGlobal(QPoint(0, box->height())));
    return true;
  }
  if (tipo == QEvent::ShortcutOverride && (watched == txtCodigo || watched == txtDescripcion)) {
    // The screen's command keys win over the entry boxes' own; Del edits a box that has text
    // and deletes the selected line from an empty one.
    auto* k = static_cast<QKeyEvent*>(e);
    const bool borraTexto = k->key() == Qt::Key_Delete && !static_cast<QLineEdit*>(watched)->text().isEmpty();
    const QKeySequence secuencia(k->keyCombination());
    if (!borraTexto)
      for (QAction* a : actions())
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == secuencia)
          return true;
  }
  if (watched == txtCodigo) {
    if (tipo == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      bool consumida = false;
      rezFunc::ProtegeAccion([this, k, &consumida] { txtCodigoKeyDown(k, consumida); });
      return consumida;
    }
  } else if (watched == txtDescripcion) {
    if (tipo == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      const int key = k->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QString texto = txtDescripcion->text();
        if (!texto.isEmpty())
          rezFunc::ProtegeAccion([this, texto] { BuscaDescripcion(texto); });
        return true;
      }
      if (!Config.bLetras && !k->text().isEmpty() && key != Qt::Key_Backspace && key != Qt::Key_Tab &&
          key != Qt::Key_Backtab && !k->modifiers().testFlag(Qt::ControlModifier)) {
        const QString t = k->text();
        // Without letters in codes the box takes digits only.
        if (!(t.size() == 1 && t.at(0).isDigit()))
          return true;
      }
    }
  } else if (watched == lstArticulos || watched == lstArticulos->viewport()) {
    // The grid never keeps the focus: the code box keeps the keyboard.
    if (tipo == QEvent::FocusIn || tipo == QEvent::MouseButtonRelease)
      QMetaObject::invokeMethod(this, [this] { CodigoFoco(); }, Qt::QueuedConnection);
  } else if (tipo == QEvent::FocusIn || tipo == QEvent::MouseButtonPress) {
    // The header and total boxes send the focus back to the code box.
    QMetaObject::invokeMethod(this, [this] { CodigoFoco(); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, e);
}

void TfrmCompras::closeEvent(QCloseEvent* e)
{
  if (!FCerrado)
    rezFunc::ProtegeAccion([this] { FormClose(); });
  QWidget::closeEvent(e);
}

void TfrmCompras::FormClose()
{
  synlog::Log(synlog::sllInfo,
              QStringLiteral("procedure TfrmCompras.FormClose(Sender: TObject; var Action: TCloseAction);"));
  FCerrado = true;
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  QList<int> anchos, posiciones;
  QHeaderView* h = lstArticulos->header();
  const QList<ConfigCompras::TColumnaCompras>& columnas = ConfigCompras::ColumnasCompras();
  for (int i = 0; i < columnas.size(); ++i) {
    const int col = columnas[i].Columna;
    // A hidden column has no width on screen: it keeps the one it was given.
    anchos << (h->isSectionHidden(col) && i < SaveConfig.Anchos.size() ? SaveConfig.Anchos[i] : h->sectionSize(col));
    posiciones << h->visualIndex(col);
  }
  ConfigCompras::GuardaConfig(ini, SaveConfig, mnuBarra->isChecked(), chkPrintActive->isChecked(), anchos, posiciones);
  if (rezConsts::oBascula)
    rezConsts::oBascula->UnRegisterReceiveCallBack(QStringLiteral("Compras"));
}

} // namespace Compras
