#include "catalogue/ArticuloBusq.h"

#include "catalogue/IndiceDescripciones.h"
#include "core/Lexer.h"
#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Listas.h"
#include "platform/ui/Posicion.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValidator>

using ArticuloBusqTypes::TArticulosManager;
using money::Currency;

namespace ArticuloBusq {

using ArticuloBusqTypes::TArticuloItem;

namespace {

const QString kSeccion = QStringLiteral("ArticuloBusq");
const QString kFormato = QStringLiteral("#,##0.00");
// A description search lists at most this many of the articles that hold its words (the lowest
// keys, which the description index names without the engine reading every article); the
// dialog says so when there were more. It keeps the search quick however common the words
// are, and no one reads a longer list at a till. The keys go to the engine as a list, which
// becomes rows through a recursive CTE that the engine takes to at most 1024 levels.
constexpr int kMaxCandidatos = 300;
// The list is one parameter of right-aligned keys of this width, cut by position. An IN list
// of literals would cost the engine a pass over the whole list for every row it reads, and as
// much again to prepare each new statement.
constexpr int kAnchoClave = 11;
// The names the dialog looks up (proveedores, almacenes, categorias, departamentos and the
// five attribute lists) are columns of this many characters; its editable boxes take no more.
constexpr int kLargoNombre = 50;

QString ListaClaves(const std::vector<int>& claves) {
  QString lista;
  lista.reserve(qsizetype(claves.size()) * kAnchoClave);
  for (const int clave : claves) lista += QString::number(clave).rightJustified(kAnchoClave, QLatin1Char(' '));
  return lista;
}

// Blanks and control characters off both ends.
using rezFunc::Recorta;

// Position keys are text; a value that is not a number counts as absent.
bool LeePosicion(const ini::TIniFile& f, const QString& clave, int& valor) {
  if (!f.ValueExists(kSeccion, clave)) return false;
  return ini::parseIniInteger(f.ReadString(kSeccion, clave, QString()), valor);
}

// The names of a list, trimmed, with nothing chosen.
void LlenaLista(QComboBox* combo, const QString& sql) {
  db::TZQuery q(&dm::dmDatos->sqlBase);
  combo->clear();
  q.SQL.Add(sql);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) combo->addItem(Recorta(q.Fields(0).AsString()));
  q.Close();
  combo->setCurrentIndex(-1);
}

QColor ColorWindows(int color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

} // namespace

int ColorTipoArticulo(int Tipo) {
  switch (Tipo) {
  case 0: return 9758701;    // bulk
  case 1: return 10070007;   // kit
  case 2: return 14466981;   // not stocked
  case 3: return 12569271;   // normal
  default: return -1;
  }
}

// --- Grid ------------------------------------------------------------------------------

void TArticulosGridModel::Refresca(TArticulosManager* Manager) {
  beginResetModel();
  manager_ = Manager;
  if (manager_)
    for (int i = 0; i < manager_->Count(); ++i) manager_->Items(i)->SetTag(i);
  endResetModel();
}

TArticuloItem* TArticulosGridModel::Item(int row) const {
  if (!manager_ || row < 0 || row >= manager_->Count()) return nullptr;
  return manager_->Items(row);
}

int TArticulosGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !manager_ ? 0 : manager_->Count();
}

int TArticulosGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TArticulosGridModel::data(const QModelIndex& index, int role) const {
  const TArticuloItem* item = Item(index.row());
  if (!item) return {};
  if (role == Qt::BackgroundRole) {
    const int color = ColorTipoArticulo(item->Tipo());
    return color < 0 ? QVariant() : QVariant(ColorWindows(color));
  }
  if (role == Qt::TextAlignmentRole && (index.column() == colPrecio || index.column() == colExistencia))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
  case colClave: return item->Clave();
  case colBlanco: return QString();
  case colCodigo: return item->Codigo();
  case colDescripcion: return item->DescLarga();
  case colPrecio: return ui::FormatCurr(kFormato, item->Precio());
  case colExistencia: return ui::FormatCurr(kFormato, item->Existencia());
  case colModelo: return item->Modelo();
  case colTalla: return item->Talla();
  case colColor: return item->Color();
  case colCatalogo: return item->Catalogo();
  case colUbicacion: return item->NombreUbicacion();
  case colCategoria: return item->Categoria();
  case colDepartamento: return item->Departamento();
  default: return {};
  }
}

QVariant TArticulosGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const titulos[colCount] = {"Clave",  "",      "Código", "Descripción", "Precio",
                                                "Existencia", "Modelo", "Talla", "Color", "Catálogo",
                                                "Ubicación", "Categoria", "Departamento"};
  return ui::TituloColumna(titulos, section, orientation, role);
}

// --- Window ----------------------------------------------------------------------------

TfrmArticuloBusq::TfrmArticuloBusq(QWidget* owner) : ui::TDialogoBusqueda(owner) {
  setObjectName(QStringLiteral("frmArticuloBusq"));
  setWindowTitle(QStringLiteral("Búsqueda de artículos"));

  auto nombre = [](QWidget* w, const char* n) { w->setObjectName(QLatin1String(n)); };

  // Filters.
  grpBuscar = new QGroupBox(QStringLiteral("Buscar"), this);
  nombre(grpBuscar, "grpBuscar");
  auto* filtros = new QGridLayout(grpBuscar);
  int fila = 0;
  auto filtro = [&](QCheckBox*& check, const QString& texto, const char* nCheck, QWidget* entrada) {
    check = new QCheckBox(texto, grpBuscar);
    nombre(check, nCheck);
    entrada->setParent(grpBuscar);
    entrada->setVisible(false);
    filtros->addWidget(check, fila, 0);
    filtros->addWidget(entrada, fila, 1);
    ++fila;
  };
  auto lista = [&](const char* n) {
    auto* c = new QComboBox;
    nombre(c, n);
    return c;
  };
  cmbCategBusq = lista("cmbCategBusq");
  filtro(chkCateg, QStringLiteral("Categoría"), "chkCateg", cmbCategBusq);
  txtCodigoBusq = new QLineEdit;
  nombre(txtCodigoBusq, "txtCodigoBusq");
  txtCodigoBusq->setMaxLength(20);
  txtCodigoBusq->setValidator(new ui::TValidadorMayusculas(txtCodigoBusq));
  filtro(chkCodigo, QStringLiteral("Código:"), "chkCodigo", txtCodigoBusq);
  txtDescripBusq = new QLineEdit;
  nombre(txtDescripBusq, "txtDescripBusq");
  txtDescripBusq->setValidator(new ui::TValidadorMayusculas(txtDescripBusq));
  filtro(chkDescrip, QStringLiteral("Descripción:"), "chkDescrip", txtDescripBusq);
  cmbProvDesc = lista("cmbProvDesc");
  cmbProvDesc->setEditable(true);
  cmbProvDesc->setInsertPolicy(QComboBox::NoInsert);
  cmbProvDesc->lineEdit()->setMaxLength(kLargoNombre);
  // The supplier is looked up by its exact name.
  cmbProvDesc->completer()->setCaseSensitivity(Qt::CaseSensitive);
  filtro(chkProv, QStringLiteral("Proveedor:"), "chkProv", cmbProvDesc);
  // The filters by the name of a department or an attribute.
  const std::tuple<QCheckBox**, QComboBox**, const char*, const char*, const char*> porNombre[] = {
      {&chkDepto, &cmbDeptoBusq, "Departamento:", "chkDepto", "cmbDeptoBusq"},
      {&chkCatalogos, &cmbCatalogos, "Catálogo:", "chkCatalogos", "cmbCatalogos"},
      {&chkColores, &cmbColores, "Color:", "chkColores", "cmbColores"},
      {&chkMarcas, &cmbMarcas, "Marca:", "chkMarcas", "cmbMarcas"},
      {&chkModelos, &cmbModelos, "Modelo:", "chkModelos", "cmbModelos"},
      {&chkTallas, &cmbTallas, "Talla:", "chkTallas", "cmbTallas"}};
  for (const auto& [check, combo, texto, nCheck, nCombo] : porNombre) {
    *combo = lista(nCombo);
    filtro(*check, QString::fromUtf8(texto), nCheck, *combo);
  }
  filtros->setColumnStretch(1, 1);

  // Order, warehouse, search type.
  auto radios = [&](QGroupBox*& grupo, QButtonGroup*& botones, const QString& titulo, const char* n,
                    const QStringList& textos) {
    grupo = ui::CreaGrupoOpciones(this, {QLatin1String(n), titulo, textos}, botones);
    botones->button(0)->setChecked(true);
  };
  radios(rdgOrden, rdgOrdenItems, QStringLiteral("Orden"), "rdgOrden",
         {QStringLiteral("Clave"), QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Categoría"),
          QStringLiteral("Departamento")});
  radios(rgTipoBusqueda, rgTipoBusquedaItems, QStringLiteral("Tipo de búsqueda"), "rgTipoBusqueda",
         {QStringLiteral("Búsqueda exacta"), QStringLiteral("Búsqueda por tokens")});
  grpAlmacenes = new QGroupBox(QStringLiteral("Almacenes"), this);
  nombre(grpAlmacenes, "grpAlmacenes");
  cmbAlmacen = lista("cmbAlmacen");
  cmbAlmacen->setParent(grpAlmacenes);
  cmbAlmacen->setEditable(true);
  cmbAlmacen->setInsertPolicy(QComboBox::NoInsert);
  cmbAlmacen->lineEdit()->setMaxLength(kLargoNombre);
  cmbAlmacen->lineEdit()->setValidator(new ui::TValidadorMayusculas(cmbAlmacen));
  (new QVBoxLayout(grpAlmacenes))->addWidget(cmbAlmacen);

  auto* opciones = new QVBoxLayout;
  opciones->addWidget(rdgOrden);
  opciones->addWidget(grpAlmacenes);
  opciones->addWidget(rgTipoBusqueda);
  opciones->addStretch();
  auto* arriba = new QHBoxLayout;
  arriba->addWidget(grpBuscar, 1);
  arriba->addLayout(opciones);

  // Result grid, counter and colour legend.
  auto* grpArticulos = new QGroupBox(QStringLiteral("Artículos"), this);
  nombre(grpArticulos, "grpArticulos");
  modelo_ = new TArticulosGridModel(this);
  // Enter goes to the dialog (the default button decides); choosing needs a row the user moved to.
  lstArticulos = new ui::TListaEleccion(grpArticulos);
  nombre(lstArticulos, "lstArticulos");
  lstArticulos->setModel(modelo_);
  ui::ConfiguraLista(lstArticulos);
  lstArticulos->setColumnHidden(TArticulosGridModel::colClave, true);
  lstArticulos->header()->resizeSection(TArticulosGridModel::colBlanco, 8);
  lstArticulos->header()->resizeSection(TArticulosGridModel::colDescripcion, 320);
  txtRegistros = new QLineEdit(grpArticulos);
  nombre(txtRegistros, "txtRegistros");
  txtRegistros->setReadOnly(true);
  txtRegistros->setFocusPolicy(Qt::NoFocus);
  // Said when a search lists only part of what it found.
  lblRecortada = new QLabel(grpArticulos);
  nombre(lblRecortada, "lblRecortada");
  lblRecortada->setWordWrap(true);
  lblRecortada->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold;"));
  lblRecortada->setVisible(false);
  auto* pie = new QHBoxLayout;
  pie->addWidget(new QLabel(QStringLiteral("Registros:"), grpArticulos));
  pie->addWidget(txtRegistros);
  pie->addWidget(lblRecortada, 1);
  pie->addStretch();
  const std::pair<const char*, int> leyendas[] = {{"A granel", 0}, {"Juego", 1}, {"No inventariable", 2}, {"Normal", 3}};
  for (const auto& [texto, tipo] : leyendas) {
    auto* panel = new QLabel(QString::fromUtf8(texto), grpArticulos);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, ColorWindows(ColorTipoArticulo(tipo)));
    panel->setPalette(p);
    panel->setMargin(3);
    pie->addWidget(panel);
  }
  auto* cajaArticulos = new QVBoxLayout(grpArticulos);
  cajaArticulos->addWidget(lstArticulos);
  cajaArticulos->addLayout(pie);

  // Picture of the focused article.
  DockablePanelProducto = new QGroupBox(QStringLiteral("Imagen del producto"), this);
  nombre(DockablePanelProducto, "DockablePanelProducto");
  imgProducto = new QLabel(DockablePanelProducto);
  nombre(imgProducto, "imgProducto");
  imgProducto->setFixedSize(200, 200);
  imgProducto->setAlignment(Qt::AlignCenter);
  imgProducto->setScaledContents(true);
  btnCerrarPanel = new QPushButton(QStringLiteral("×"), DockablePanelProducto);
  nombre(btnCerrarPanel, "btnCerrarPanel");
  btnCerrarPanel->setAutoDefault(false);
  btnCerrarPanel->setFocusPolicy(Qt::NoFocus);
  auto* cajaImagen = new QVBoxLayout(DockablePanelProducto);
  cajaImagen->addWidget(btnCerrarPanel, 0, Qt::AlignRight);
  cajaImagen->addWidget(imgProducto);
  cajaImagen->addStretch();
  auto* centro = new QHBoxLayout;
  centro->addWidget(grpArticulos, 1);
  centro->addWidget(DockablePanelProducto);

  // Buttons.
  chkShowImagen = new QCheckBox(QStringLiteral("Mostrar imagen del producto."), this);
  nombre(chkShowImagen, "chkShowImagen");
  auto boton = [&](QPushButton*& b, const QString& texto, const char* n) {
    // Only the explicit default answers Enter: "&Buscar", or "&Seleccionar" while in the grid.
    b = ui::Boton(this, texto, QLatin1String(n));
  };
  boton(btnBuscar, QStringLiteral("&Buscar"), "btnBuscar");
  boton(btnSeleccionar, QStringLiteral("&Seleccionar"), "btnSeleccionar");
  boton(btnLimpiar, QStringLiteral("Limpiar"), "btnLimpiar");
  boton(btnCerrar, QStringLiteral("Salir"), "btnCerrar");
  btnBuscar->setDefault(true);
  auto* abajo = new QHBoxLayout;
  abajo->addWidget(chkShowImagen);
  abajo->addStretch();
  abajo->addWidget(btnBuscar);
  abajo->addWidget(btnSeleccionar);
  abajo->addWidget(btnLimpiar);
  abajo->addWidget(btnCerrar);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(arriba);
  layout->addLayout(centro, 1);
  layout->addLayout(abajo);
  resize(1000, 640);

  connect(btnBuscar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnBuscarClick(); }); });
  connect(btnSeleccionar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnSeleccionarClick(); }); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(btnCerrar, &QPushButton::clicked, this, [this] { btnCerrarClick(); });
  connect(btnCerrarPanel, &QPushButton::clicked, this, [this] { DockablePanelProductoClose(); });
  connect(lstArticulos, &QAbstractItemView::doubleClicked, this,
          [this] { rezFunc::ProtegeAccion([this] { btnSeleccionarClick(); }); });
  // The picture preview reads the picture database as the focus moves: a failure there is told.
  connect(lstArticulos->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { rezFunc::ProtegeAccion([this] { lstArticulosChange(); }); });
  connect(rdgOrdenItems, &QButtonGroup::idClicked, this, [this] { rezFunc::ProtegeAccion([this] { rdgOrdenClick(); }); });
  connect(cmbAlmacen, &QComboBox::currentTextChanged, this, [this] { rezFunc::ProtegeAccion([this] { cmbAlmacenChange(); }); });
  connect(cmbProvDesc, &QComboBox::currentTextChanged, this, [this] { rezFunc::ProtegeAccion([this] { BuscaProveedor(); }); });
  connect(chkCateg, &QCheckBox::toggled, this, [this] { chkCategClick(); });
  connect(chkCodigo, &QCheckBox::toggled, this, [this] { chkCodigoClick(); });
  connect(chkDescrip, &QCheckBox::toggled, this, [this] { chkDescripClick(); });
  connect(chkProv, &QCheckBox::toggled, this, [this] { chkProvClick(); });
  connect(chkDepto, &QCheckBox::toggled, this, [this] { chkDeptoClick(); });
  connect(chkCatalogos, &QCheckBox::toggled, this, [this] { chkCatalogosClick(); });
  connect(chkColores, &QCheckBox::toggled, this, [this] { chkColoresClick(); });
  connect(chkMarcas, &QCheckBox::toggled, this, [this] { chkMarcasClick(); });
  connect(chkModelos, &QCheckBox::toggled, this, [this] { chkModelosClick(); });
  connect(chkTallas, &QCheckBox::toggled, this, [this] { chkTallasClick(); });
  connect(chkShowImagen, &QCheckBox::clicked, this, [this] { rezFunc::ProtegeAccion([this] { chkShowImagenClick(); }); });
  // "Salir", Escape and the close box.
  AsignaPasos({[this] { FormShow(); }, [this] { FormClose(); }, [this] { btnCerrarClick(); }});
  EnterEligeEnLista(lstArticulos, btnBuscar, btnSeleccionar);

  FormCreate();
}

TfrmArticuloBusq::~TfrmArticuloBusq() {
  // The grid must not read the list while the list goes.
  modelo_->Refresca(nullptr);
}

int TfrmArticuloBusq::ShowModal() { return ui::ExecModal(*this); }

void TfrmArticuloBusq::SetListaPrecios(int Value) { FListaPrecios = Value >= 1 && Value <= 4 ? Value : 1; }

void TfrmArticuloBusq::FormCreate() {
  FListaPrecios = 1;
  cveProveedor = -1;
  sArticulo.clear();
  isShowing = false;
  IsBusqDesc = false;
  ImageNoDisponible = false;
  chkShowImagen->setChecked(rezConsts::bImagenesProductos);
  DockablePanelProducto->setVisible(chkShowImagen->isChecked());
}

void TfrmArticuloBusq::FormShow() {
  isShowing = false;
  CargaCatalogos();
  RecuperaConfig();
  bSelec = false;
  if (bGasto) {
    chkDepto->setChecked(false);
    chkDepto->setVisible(false);
    chkDepto->setEnabled(false);
    cmbDeptoBusq->setVisible(false);
    grpAlmacenes->setVisible(false);
  }
  CargaProveedoresAlmacenes();
  BuscaProveedor();
  if (!sArticulo.isEmpty()) {
    LimpiaFiltros();
    chkDescrip->setChecked(true);
    txtDescripBusq->setText(sArticulo.toUpper());
    IsBusqDesc = true;
  }
  isShowing = true;
  btnBuscarClick();
  lstArticulos->setFocus();
}

void TfrmArticuloBusq::CargaCatalogos() {
  LlenaLista(cmbCategBusq, bGasto ? QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'G' ORDER BY nombre")
                                  : QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'A' ORDER BY nombre"));
  if (bGasto) return;
  LlenaLista(cmbDeptoBusq, QStringLiteral("SELECT nombre FROM departamentos  ORDER BY nombre"));
  CargaLista(QStringLiteral("Catalogos"), cmbCatalogos);
  CargaLista(QStringLiteral("Colores"), cmbColores);
  CargaLista(QStringLiteral("Marcas"), cmbMarcas);
  CargaLista(QStringLiteral("Modelos"), cmbModelos);
  CargaLista(QStringLiteral("Tallas"), cmbTallas);
}

void TfrmArticuloBusq::CargaLista(const QString& Tabla, QComboBox* Combo) {
  LlenaLista(Combo, QStringLiteral("SELECT nombre FROM ") + Tabla + QStringLiteral(" ORDER BY nombre"));
}

void TfrmArticuloBusq::RecuperaConfig() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const int tipo = f.ReadInteger(QStringLiteral("Config"), QStringLiteral("TipoBusqueda"), 0);
  if (QAbstractButton* b = rgTipoBusquedaItems->button(tipo)) b->setChecked(true);

  int x = 0, y = 0;
  posicionLeida_ = LeePosicion(f, QStringLiteral("Posx"), x) && LeePosicion(f, QStringLiteral("Posy"), y);
  if (posicionLeida_) ui::MueveAPosicionGuardada(this, x, y);
  SaveConfig.Posx = x;
  SaveConfig.Posy = y;

  SaveConfig.CategBusq = f.ReadBool(kSeccion, QStringLiteral("CategBusq"), false);
  SaveConfig.CodigoBusq = f.ReadBool(kSeccion, QStringLiteral("CodigoBusq"), false);
  SaveConfig.DescripBusq = f.ReadBool(kSeccion, QStringLiteral("DescripBusq"), false);
  SaveConfig.ProvBusq = f.ReadBool(kSeccion, QStringLiteral("ProvBusq"), false);
  SaveConfig.DeptoBusq = f.ReadBool(kSeccion, QStringLiteral("DeptoBusq"), false);
  SaveConfig.CategName = f.ReadString(kSeccion, QStringLiteral("CategName"), QString());
  SaveConfig.CodigoName = f.ReadString(kSeccion, QStringLiteral("CodigoName"), QString());
  SaveConfig.DescripName = f.ReadString(kSeccion, QStringLiteral("DescripName"), QString());
  SaveConfig.ProvName = f.ReadString(kSeccion, QStringLiteral("ProvName"), QString());
  SaveConfig.DeptoName = f.ReadString(kSeccion, QStringLiteral("DeptoName"), QString());
  SaveConfig.Orden = f.ReadInteger(kSeccion, QStringLiteral("Orden"), 0);

  chkCateg->setChecked(SaveConfig.CategBusq);
  chkCodigo->setChecked(SaveConfig.CodigoBusq);
  chkDescrip->setChecked(SaveConfig.DescripBusq);
  chkProv->setChecked(SaveConfig.ProvBusq);
  chkDepto->setChecked(SaveConfig.DeptoBusq);
  cmbCategBusq->setCurrentIndex(cmbCategBusq->findText(SaveConfig.CategName, Qt::MatchExactly | Qt::MatchCaseSensitive));
  txtCodigoBusq->setText(SaveConfig.CodigoName.toUpper());
  txtDescripBusq->setText(SaveConfig.DescripName.toUpper());
  cmbDeptoBusq->setCurrentIndex(cmbDeptoBusq->findText(SaveConfig.DeptoName, Qt::MatchExactly | Qt::MatchCaseSensitive));
  if (QAbstractButton* b = rdgOrdenItems->button(SaveConfig.Orden)) b->setChecked(true);

  // The working warehouse is the one searched until the user picks another.
  sAlmacenTrabajo = f.ReadString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("TIENDA"));
  cveAlmacenTrabajo = ObtenClave(QStringLiteral("SELECT clave FROM almacenes WHERE nombre ="), sAlmacenTrabajo);
  cveAlmacen = cveAlmacenTrabajo;
}

void TfrmArticuloBusq::CargaProveedoresAlmacenes() {
  {
    QSignalBlocker bloqueo(cmbProvDesc);
    LlenaLista(cmbProvDesc, QStringLiteral("SELECT nombre FROM proveedores"));
    // The supplier used last time when it is still there, else the first one.
    const int guardado = SaveConfig.ProvName.isEmpty()
                             ? -1
                             : cmbProvDesc->findText(SaveConfig.ProvName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cmbProvDesc->setCurrentIndex(guardado >= 0 ? guardado : (cmbProvDesc->count() > 0 ? 0 : -1));
    if (cmbProvDesc->count() == 0) cmbProvDesc->setEditText(QString());
  }
  {
    QSignalBlocker bloqueo(cmbAlmacen);
    LlenaLista(cmbAlmacen, QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
    const int trabajo = cmbAlmacen->findText(sAlmacenTrabajo, Qt::MatchExactly | Qt::MatchCaseSensitive);
    cmbAlmacen->setCurrentIndex(trabajo);
    if (trabajo < 0) cmbAlmacen->setEditText(QString());
  }
}

void TfrmArticuloBusq::BuscaProveedor() {
  cveProveedor = BuscaClave(QStringLiteral("SELECT clave FROM proveedores WHERE nombre = "), cmbProvDesc->currentText())
                     .value_or(-1);
}

void TfrmArticuloBusq::LimpiaFiltros() {
  chkCateg->setChecked(false);
  chkCodigo->setChecked(false);
  chkProv->setChecked(false);
  chkDepto->setChecked(false);
}

std::optional<int> TfrmArticuloBusq::BuscaClave(const QString& Sql, const QString& Nombre, const QString& LineaExtra) {
  // A longer text (typed in an editable box, or read from config.ini) is no name of the list,
  // and the engine would refuse it as the parameter.
  if (!rezFunc::CabeEnColumna(Nombre, kLargoNombre)) return std::nullopt;
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(Sql + QStringLiteral(" :nombre"));
  if (!LineaExtra.isEmpty()) q.SQL.Add(LineaExtra);
  q.ParamByName(QStringLiteral("nombre")).setAsString(Nombre);
  q.Open();
  std::optional<int> clave;
  if (!q.Eof()) clave = q.Fields(0).AsInteger();
  q.Close();
  return clave;
}

int TfrmArticuloBusq::ObtenClave(const QString& Sql, const QString& Nombre, const QString& LineaExtra) {
  return BuscaClave(Sql, Nombre, LineaExtra).value_or(0);
}

QStringList TfrmArticuloBusq::SeparaPalabras(const QString& Texto) {
  int error = 0;
  const QStringList palabras = Lexer::Palabras(Texto, error);
  // After a missing number (4) the words gathered so far are searched without a word.
  if (error != 0 && error != 4)
    ui::MessageBox(Lexer::MensajeError(error), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  return palabras;
}

void TfrmArticuloBusq::btnBuscarClick() {
  if (!isShowing) return;
  rezFunc::QuitaComillasEdit(txtCodigoBusq);
  rezFunc::QuitaComillasEdit(txtDescripBusq);
  btnBuscar->setFocus();
  modelo_->Refresca(nullptr);
  ArticulosManager.Clear();

  // The description words come first: the articles the description index names for them
  // shape the statement. The LIKE conditions stay all the same; the index only spares the
  // engine reading every article, the engine still decides what matches.
  const QString descripcion = txtDescripBusq->text();
  QStringList palabras;
  if (chkDescrip->isChecked() && !descripcion.isEmpty())
    palabras = rgTipoBusquedaItems->checkedId() == 1 ? SeparaPalabras(descripcion) : QStringList{descripcion};
  // A word longer than any description is in none: nothing to ask the index or the engine,
  // which would refuse so long a text as the copy's parameter.
  const bool enNinguna = std::any_of(palabras.cbegin(), palabras.cend(), [](const QString& p) {
    return p.size() > ArticuloBusqTypes::kLargoDescLarga;
  });
  std::optional<std::vector<int>> candidatos;
  if (enNinguna) candidatos.emplace();
  bool recortada = false;
  if (!palabras.isEmpty() && !enNinguna) {
    if (auto c = IndiceDescripciones::CandidatosHasta(dm::dmDatos->sqlBase, palabras, kMaxCandidatos)) {
      candidatos = std::move(c->Claves);
      recortada = c->Recortados;
    }
  }
  MuestraRecorte(recortada);
  if (candidatos && candidatos->empty()) {
    // No article holds the words: the engine would read them all only to say the same.
    txtRegistros->setText(QStringLiteral("0"));
    MuestraArticulos();
    return;
  }
  // With a key list the statement starts from its rows and reaches each article by its key.
  // Words the index did not answer for (it is still loading, say) are looked for in the short
  // copy of the descriptions, DESCRIPCIONES_BUSQUEDA, byte for byte as the index does: the
  // engine reads those rows instead of every whole article, and reaches by its key only the
  // articles whose description holds the words; there the LIKE conditions decide as always.
  const bool copia = !candidatos && !palabras.isEmpty();
  const QString desdeArticulos =
      candidatos ? QStringLiteral("FROM candidatos k LEFT JOIN articulos a ON (a.clave = CAST(SUBSTRING(CAST(:claves AS "
                                  "VARCHAR(%1) CHARACTER SET NONE) FROM k.n * %2 + 1 FOR %2) AS INTEGER))")
                       .arg(kMaxCandidatos * kAnchoClave)
                       .arg(kAnchoClave)
      : copia ? QStringLiteral("FROM DESCRIPCIONES_BUSQUEDA k LEFT JOIN articulos a ON (a.clave = k.clave)")
              : QStringLiteral("FROM articulos a");

  db::TZQuery q(&dm::dmDatos->sqlBase);
  if (candidatos)
    q.SQL.Add(QStringLiteral("WITH RECURSIVE candidatos (n) AS (SELECT 0 FROM RDB$DATABASE UNION ALL "
                             "SELECT n + 1 FROM candidatos WHERE n + 1 < :cuantos)"));
  // Every text the user typed or chose goes to the engine as a parameter, never into the
  // statement. Normal mode lists one row per stock row of the searched warehouse and primary
  // code of each active article; the statement starts from the articles (outer joins keep
  // that order, the IS NOT NULL conditions keep only the rows that have both), so that the
  // description and attribute conditions filter the articles before anything is joined.
  if (bGasto) {
    q.SQL.Add(QStringLiteral("SELECT a.clave, a.tipo, o.codigo, a.desc_larga, a.desc_corta, a.precio1, a.iva, a.existencia,"));
    q.SQL.Add(QStringLiteral("c.nombre AS categoria, d.nombre AS departamento"));
    q.SQL.Add(desdeArticulos);
    q.SQL.Add(QStringLiteral("LEFT JOIN categorias c ON a.categoria = c.clave"));
    q.SQL.Add(QStringLiteral("LEFT JOIN codigos o ON a.clave = o.articulo AND o.tipo = 'P'"));
    q.SQL.Add(QStringLiteral("LEFT JOIN departamentos d ON a.departamento = d.clave WHERE a.estatus = 'A'"));
    q.SQL.Add(QStringLiteral("AND a.tipo = 4"));
  } else {
    q.SQL.Add(QStringLiteral("SELECT a.clave, a.tipo, o.codigo, a.desc_larga, a.desc_corta,"));
    q.SQL.Add(QStringLiteral("a.iva, ae.existencia, c.nombre AS categoria,"));
    q.SQL.Add(QStringLiteral("a.precio1, a.precio2, a.precio3, a.precio4, "));
    q.SQL.Add(QStringLiteral("d.nombre AS departamento,ub.Nombre as NombreUbicacion,"));
    q.SQL.Add(QStringLiteral("cat.nombre as catalogo, mar.nombre as marca, mod.nombre as modelo, col.nombre as color, tal.nombre as talla"));
    q.SQL.Add(desdeArticulos);
    q.SQL.Add(QStringLiteral("LEFT JOIN almacen_existencia ae ON (ae.cveArticulo = a.clave AND ae.CveAlmacen = :almacen)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN codigos o ON (a.clave = o.articulo AND o.tipo = 'P')"));
    q.SQL.Add(QStringLiteral("LEFT JOIN categorias c ON (a.categoria = c.clave)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN departamentos d ON (a.departamento = d.clave)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN Ubicaciones ub ON (a.ubicacion = ub.clave)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN catalogos cat ON (a.catalogo = cat.clave)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN marcas mar ON (a.marca = mar.clave)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN modelos mod ON (a.modelo = mod.clave)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN colores col ON (a.color = col.clave)"));
    q.SQL.Add(QStringLiteral("LEFT JOIN tallas tal ON (a.talla = tal.clave)"));
    q.SQL.Add(QStringLiteral("WHERE a.estatus = 'A' AND a.tipo <> 4"));
    q.SQL.Add(QStringLiteral("AND ae.cveArticulo IS NOT NULL AND o.articulo IS NOT NULL"));
  }

  // Conditions first, values after: a parameter can be set only once the text is complete.
  ArticuloBusqTypes::TCriteriosBusqueda criterios;
  if (chkCodigo->isChecked()) criterios.Codigo = txtCodigoBusq->text();
  if (chkCateg->isChecked() && cmbCategBusq->currentIndex() >= 0)
    // The box lists the categories of the mode, so the key is looked up among the same kind.
    criterios.CveCategoria = ObtenClave(QStringLiteral("SELECT clave FROM categorias WHERE nombre = "),
                                        cmbCategBusq->currentText(),
                                        bGasto ? QStringLiteral("AND tipo = 'G'") : QStringLiteral("AND tipo = 'A'"));
  if (chkProv->isChecked() && cveProveedor > 0) criterios.Proveedor = cveProveedor;
  if (chkDepto->isChecked() && cmbDeptoBusq->currentIndex() >= 0)
    criterios.CveDepartamento =
        ObtenClave(QStringLiteral("SELECT clave FROM departamentos WHERE nombre = "), cmbDeptoBusq->currentText());
  criterios.Palabras = palabras;
  const ArticuloBusqTypes::TCondicionesBusqueda condiciones = ArticuloBusqTypes::CondicionesBusqueda(criterios);
  for (const QString& linea : condiciones.Sql) q.SQL.Add(linea);
  QList<std::pair<QString, QString>> textos;
  QList<std::pair<QString, int>> claves;
  if (candidatos) {
    textos.append({QStringLiteral("claves"), ListaClaves(*candidatos)});
    claves.append({QStringLiteral("cuantos"), int(candidatos->size())});
  }
  if (copia)
    for (int i = 0; i < palabras.size(); ++i) {
      // A byte of the copy is a byte of the description's UTF-8 text, so a word's bytes within
      // it are the word within the description. "_" stands for one character, which may be
      // more than one byte: here it stands for any run ("%"), which finds a few more
      // descriptions than the word's own LIKE, and that LIKE decides.
      // A word without wildcards is looked for with CONTAINING, which the engine runs faster
      // than a LIKE between two "%"; it also takes other capitals, and that LIKE decides.
      const bool comodines = palabras[i].contains(QLatin1Char('_')) || palabras[i].contains(QLatin1Char('%'));
      const QString patron = comodines ? QLatin1Char('%') + QString(palabras[i]).replace(QLatin1Char('_'), QLatin1Char('%')) +
                                             QLatin1Char('%')
                                       : palabras[i];
      const int largo = int(qMax<qsizetype>(1, patron.size()));
      q.SQL.Add(QStringLiteral("AND k.texto %4 CAST(CAST(:copia%1 AS VARCHAR(%2) CHARACTER SET UTF8) AS VARCHAR(%3) "
                               "CHARACTER SET NONE)")
                    .arg(i)
                    .arg(largo)
                    .arg(largo * 4)
                    .arg(comodines ? QStringLiteral("LIKE") : QStringLiteral("CONTAINING")));
      textos.append({QStringLiteral("copia%1").arg(i), patron});
    }
  const std::tuple<QCheckBox*, QComboBox*, const char*> atributos[] = {
      {chkCatalogos, cmbCatalogos, "catalogo"}, {chkColores, cmbColores, "color"}, {chkMarcas, cmbMarcas, "marca"},
      {chkModelos, cmbModelos, "modelo"},       {chkTallas, cmbTallas, "talla"}};
  static const char* const tablas[] = {"catalogos", "colores", "marcas", "modelos", "tallas"};
  for (int i = 0; i < 5; ++i) {
    const auto& [check, combo, columna] = atributos[i];
    if (!check->isChecked() || combo->currentIndex() < 0) continue;
    const int clave = ObtenClave(QStringLiteral("SELECT clave FROM %1 WHERE nombre = ").arg(QLatin1String(tablas[i])),
                                 combo->currentText());
    q.SQL.Add(QStringLiteral("AND a.%1 = :%1").arg(QLatin1String(columna)));
    claves.append({QLatin1String(columna), clave});
  }
  // Sorted as expressions: ordering straight by an indexed column makes the engine walk that
  // index through every article instead of sorting the few that pass the conditions.
  static const char* const ordenes[] = {"ORDER BY a.clave + 0", "ORDER BY o.codigo", "ORDER BY a.desc_larga || ''",
                                        "ORDER BY c.nombre, a.desc_larga", "ORDER BY d.nombre, a.desc_larga"};
  const int orden = rdgOrdenItems->checkedId();
  q.SQL.Add(QLatin1String(ordenes[orden >= 0 && orden < 5 ? orden : 0]));

  if (!bGasto) q.ParamByName(QStringLiteral("almacen")).setAsInteger(cveAlmacen);
  for (auto it = condiciones.Valores.cbegin(); it != condiciones.Valores.cend(); ++it)
    q.ParamByName(it.key()).setValue(it.value());
  for (const auto& [nombre, valor] : textos) q.ParamByName(nombre).setAsString(valor);
  for (const auto& [nombre, valor] : claves) q.ParamByName(nombre).setAsInteger(valor);
  q.Open();

  // Which price column the "Precio" column shows.
  QString columnaPrecio;
  if (rezConsts::bTipoPrecioM)
    columnaPrecio = QStringLiteral("precio1");
  else if (rezConsts::bTipoPrecioL)
    columnaPrecio = QStringLiteral("precio%1").arg(FListaPrecios);
  db::TZField* fPrecio = columnaPrecio.isEmpty() ? nullptr : q.FindField(columnaPrecio);
  db::TZField& fClave = q.FieldByName(QStringLiteral("clave"));
  db::TZField& fTipo = q.FieldByName(QStringLiteral("tipo"));
  db::TZField& fCodigo = q.FieldByName(QStringLiteral("codigo"));
  db::TZField& fDescLarga = q.FieldByName(QStringLiteral("desc_larga"));
  db::TZField& fDescCorta = q.FieldByName(QStringLiteral("desc_corta"));
  db::TZField& fIva = q.FieldByName(QStringLiteral("iva"));
  db::TZField& fExistencia = q.FieldByName(QStringLiteral("existencia"));
  db::TZField& fCategoria = q.FieldByName(QStringLiteral("categoria"));
  db::TZField& fDepartamento = q.FieldByName(QStringLiteral("departamento"));
  db::TZField* fUbicacion = bGasto ? nullptr : &q.FieldByName(QStringLiteral("NombreUbicacion"));
  db::TZField* fCatalogo = bGasto ? nullptr : &q.FieldByName(QStringLiteral("catalogo"));
  db::TZField* fMarca = bGasto ? nullptr : &q.FieldByName(QStringLiteral("marca"));
  db::TZField* fModelo = bGasto ? nullptr : &q.FieldByName(QStringLiteral("modelo"));
  db::TZField* fColor = bGasto ? nullptr : &q.FieldByName(QStringLiteral("color"));
  db::TZField* fTalla = bGasto ? nullptr : &q.FieldByName(QStringLiteral("talla"));
  for (q.First(); !q.Eof(); q.Next()) {
    TArticuloItem* item = ArticulosManager.Add();
    item->SetClave(fClave.AsInteger());
    item->SetTipo(fTipo.AsInteger());
    item->SetCodigo(Recorta(fCodigo.AsString()));
    item->SetDescLarga(Recorta(fDescLarga.AsString()));
    item->SetDescCorta(Recorta(fDescCorta.AsString()));
    item->SetIVA(fIva.AsCurrency());
    item->SetExistencia(fExistencia.AsCurrency());
    item->SetCategoria(Recorta(fCategoria.AsString()));
    item->SetDepartamento(fDepartamento.AsString());
    item->SetPrecio(fPrecio ? fPrecio->AsCurrency() : Currency());
    if (!bGasto) {
      item->SetNombreUbicacion(Recorta(fUbicacion->AsString()));
      item->SetCatalogo(Recorta(fCatalogo->AsString()));
      item->SetMarca(Recorta(fMarca->AsString()));
      item->SetModelo(Recorta(fModelo->AsString()));
      item->SetColor(Recorta(fColor->AsString()));
      item->SetTalla(Recorta(fTalla->AsString()));
    }
  }
  txtRegistros->setText(QString::number(ArticulosManager.Count()));
  MuestraArticulos();
  q.Close();
}

void TfrmArticuloBusq::MuestraRecorte(bool Recortada) {
  lblRecortada->setText(Recortada ? QStringLiteral("Se muestran solo los primeros %1 artículos con esa descripción; "
                                                   "escriba más palabras o use los filtros para acotar la búsqueda.")
                                        .arg(kMaxCandidatos)
                                  : QString());
  lblRecortada->setVisible(Recortada);
}

void TfrmArticuloBusq::MuestraArticulos() {
  modelo_->Refresca(&ArticulosManager);
  EnfocaArticulo();
}

void TfrmArticuloBusq::EnfocaArticulo() {
  const TArticuloItem* item = ArticulosManager.FocusedItem();
  if (!item) return;
  const QModelIndex index = modelo_->index(item->Tag(), TArticulosGridModel::colCodigo);
  lstArticulos->setCurrentIndex(index);
  lstArticulos->scrollTo(index);
}

void TfrmArticuloBusq::lstArticulosChange() {
  TArticuloItem* item = modelo_->Item(lstArticulos->currentIndex().row());
  if (!item) return;
  ArticulosManager.SetFocusedItem(item);
  MuestraImagen();
}

void TfrmArticuloBusq::btnSeleccionarClick() {
  const TArticuloItem* item = ArticulosManager.FocusedItem();
  if (ArticulosManager.Count() == 0 || !item) return;
  // Callers take the article by its code: one another workstation has deactivated since the
  // list was read, or whose code now names another article or none, is not handed over.
  if (!SigueComoSeListo(*item)) {
    ui::MessageBox(QStringLiteral("El artículo seleccionado cambió en otra estación o ya no está activo. Vuelva a elegirlo."),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    btnBuscarClick();
    lstArticulos->setFocus();
    return;
  }
  sCodigo = item->Codigo();
  Clave = item->Clave();
  Descripcion = item->DescLarga();
  DescripcionCorta = item->DescCorta();
  bSelec = true;
  done(ui::mrOk);
}

bool TfrmArticuloBusq::SigueComoSeListo(const TArticuloItem& Item) {
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT a.tipo FROM articulos a WHERE a.clave = :clave AND a.estatus = 'A'"));
  // An expense item may have no primary code; it is then listed, and handed over, without one.
  if (!Item.Codigo().isEmpty())
    q.SQL.Add(QStringLiteral("AND EXISTS (SELECT 1 FROM codigos o WHERE o.articulo = a.clave AND o.tipo = 'P' "
                             "AND TRIM(o.codigo) = :codigo)"));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(Item.Clave());
  if (!Item.Codigo().isEmpty()) q.ParamByName(QStringLiteral("codigo")).setAsString(Item.Codigo());
  q.Open();
  // Still of the kind the list shows: an expense item in expense mode, any other in normal mode.
  const bool sigue = !q.Eof() && (q.Fields(0).AsInteger() == 4) == bGasto;
  q.Close();
  return sigue;
}

void TfrmArticuloBusq::btnLimpiarClick() {
  txtCodigoBusq->clear();
  txtDescripBusq->clear();
  cmbCategBusq->setCurrentIndex(-1);
  cmbDeptoBusq->setCurrentIndex(-1);
}

void TfrmArticuloBusq::btnCerrarClick() { done(ui::mrCancel); }

void TfrmArticuloBusq::rdgOrdenClick() { btnBuscarClick(); }

void TfrmArticuloBusq::cmbAlmacenChange() {
  const QString nombre = cmbAlmacen->currentText();
  // A name that is not a warehouse (yet: the box is typed into) keeps the one searched.
  const std::optional<int> clave = BuscaClave(QStringLiteral("SELECT clave FROM almacenes WHERE nombre ="), nombre);
  if (!clave) return;
  cveAlmacen = *clave;
  btnBuscarClick();
}

void TfrmArticuloBusq::MuestraEntrada(QCheckBox* Check, QWidget* Entrada, bool Enfoca) {
  Entrada->setVisible(Check->isChecked());
  if (Enfoca && Check->isChecked() && isVisible()) Entrada->setFocus();
}

void TfrmArticuloBusq::chkCategClick() { MuestraEntrada(chkCateg, cmbCategBusq, true); }
void TfrmArticuloBusq::chkCodigoClick() { MuestraEntrada(chkCodigo, txtCodigoBusq, true); }
void TfrmArticuloBusq::chkDescripClick() { MuestraEntrada(chkDescrip, txtDescripBusq, true); }
void TfrmArticuloBusq::chkProvClick() { MuestraEntrada(chkProv, cmbProvDesc, false); }
void TfrmArticuloBusq::chkDeptoClick() { MuestraEntrada(chkDepto, cmbDeptoBusq, true); }
void TfrmArticuloBusq::chkCatalogosClick() { MuestraEntrada(chkCatalogos, cmbCatalogos, true); }
void TfrmArticuloBusq::chkColoresClick() { MuestraEntrada(chkColores, cmbColores, true); }
void TfrmArticuloBusq::chkMarcasClick() { MuestraEntrada(chkMarcas, cmbMarcas, true); }
void TfrmArticuloBusq::chkModelosClick() { MuestraEntrada(chkModelos, cmbModelos, true); }
void TfrmArticuloBusq::chkTallasClick() { MuestraEntrada(chkTallas, cmbTallas, true); }

void TfrmArticuloBusq::MuestraImagen() {
  if (!rezConsts::bImagenesProductos) return;
  const TArticuloItem* item = ArticulosManager.FocusedItem();
  if (!item || !dmImagesPromo::dmImages || !dmImagesPromo::dmImages->sqlBase.Connected()) return;
  db::TZQuery q(&dmImagesPromo::dmImages->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT clave, Articulo, Imagen FROM ImagenesPromociones"));
  q.SQL.Add(QStringLiteral("WHERE Articulo = :articulo"));
  q.ParamByName(QStringLiteral("articulo")).setAsInteger(item->Clave());
  q.Open();
  QPixmap pixmap;
  if (!q.Eof()) {
    const QByteArray imagen = q.FieldByName(QStringLiteral("Imagen")).AsBytes();
    if (!imagen.isEmpty()) pixmap.loadFromData(imagen);
  }
  q.Close();
  if (!pixmap.isNull()) {
    imgProducto->setPixmap(pixmap);
    ImageNoDisponible = false;
    return;
  }
  // No picture, or one that cannot be shown: the placeholder, or nothing when there is no
  // placeholder file; never the picture of the article moved from.
  if (ImageNoDisponible) return;
  const QString archivo = os::programPath(QStringLiteral("Imagenes/NoImagen.jpg"));
  QPixmap marcador;
  if (QFile::exists(archivo) && marcador.load(archivo))
    imgProducto->setPixmap(marcador);
  else
    imgProducto->clear();
  ImageNoDisponible = true;
}

void TfrmArticuloBusq::chkShowImagenClick() {
  if (!chkShowImagen->isChecked()) {
    DockablePanelProducto->setVisible(false);
    return;
  }
  if (!rezConsts::bImagenesProductos) {
    chkShowImagen->setChecked(false);
    ui::MessageBox(QStringLiteral("Habilite el uso de las imágenes en configuración!!"),
                   QStringLiteral("Imágenes de productos"), ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  DockablePanelProducto->setVisible(true);
  MuestraImagen();
}

void TfrmArticuloBusq::DockablePanelProductoClose() {
  DockablePanelProducto->setVisible(false);
  chkShowImagen->setChecked(false);
}

void TfrmArticuloBusq::lstArticulosEnter() { ListaEnfocada(true); }

void TfrmArticuloBusq::lstArticulosExit() { ListaEnfocada(false); }

void TfrmArticuloBusq::FormClose() {
  try {
    // Only what changed is written: every write replaces the file and waits for the disk,
    // and the cashier closes this picker many times a day.
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    const QString imagenes = chkShowImagen->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (f.ReadString(QStringLiteral("Articulos"), QStringLiteral("EnableImagenesArticulos"), QString()) != imagenes)
      f.WriteBool(QStringLiteral("Articulos"), QStringLiteral("EnableImagenesArticulos"), chkShowImagen->isChecked());
    rezConsts::bImagenesProductos = chkShowImagen->isChecked();
    if (y() != SaveConfig.Posy || x() != SaveConfig.Posx) {
      f.WriteString(kSeccion, QStringLiteral("Posy"), QString::number(y()));
      f.WriteString(kSeccion, QStringLiteral("Posx"), QString::number(x()));
    }
    // A search opened for a caller's text is not the user's own set of filters.
    if (IsBusqDesc) return;
    auto bandera = [&](const char* clave, bool guardado, QCheckBox* check) {
      if (check->isChecked() != guardado) f.WriteBool(kSeccion, QLatin1String(clave), check->isChecked());
    };
    auto texto = [&](const char* clave, const QString& guardado, const QString& actual) {
      if (actual != guardado) f.WriteString(kSeccion, QLatin1String(clave), actual);
    };
    bandera("CategBusq", SaveConfig.CategBusq, chkCateg);
    bandera("CodigoBusq", SaveConfig.CodigoBusq, chkCodigo);
    bandera("DescripBusq", SaveConfig.DescripBusq, chkDescrip);
    bandera("ProvBusq", SaveConfig.ProvBusq, chkProv);
    bandera("DeptoBusq", SaveConfig.DeptoBusq, chkDepto);
    if (rdgOrdenItems->checkedId() != SaveConfig.Orden) f.WriteInteger(kSeccion, QStringLiteral("Orden"), rdgOrdenItems->checkedId());
    texto("CategName", SaveConfig.CategName, cmbCategBusq->currentText());
    texto("CodigoName", SaveConfig.CodigoName, txtCodigoBusq->text());
    texto("DescripName", SaveConfig.DescripName, txtDescripBusq->text());
    texto("ProvName", SaveConfig.ProvName, cmbProvDesc->currentText());
    texto("DeptoName", SaveConfig.DeptoName, cmbDeptoBusq->currentText());
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the dialog open.
  }
}

} // namespace ArticuloBusq
