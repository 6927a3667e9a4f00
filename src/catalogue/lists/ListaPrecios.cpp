/*
 * Lists articles with their prices, searched by filters and a chosen order, and lets the prices be
 * edited in the grid. A search turns the checked filters into one query and fills the table model.
 * A typed price goes from the model's setData through a callback to EditaPrecio, which checks its
 * range and has lstArticulosEdited store it in a transaction, putting the old prices back in the
 * row if that fails. Titles, visible price levels, widths and filter boxes come from the
 * configuration file, and SaveConfig remembers them so that closing writes only the differences.
 * Until the first showing sets isShowing, a search only empties the list.
 */
#include "catalogue/lists/ListaPrecios.h"

#include "catalogue/ArticuloBusqTypes.h"
#include "catalogue/ReglasCatalogo.h"
#include "catalogue/lists/CaptionPrecios.h"
#include "catalogue/Catalogos.h"
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Mayusculas.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using money::Currency;

namespace ListaPrecios {

using ArticulosTypes::TArticuloItem;

namespace {

const QString kSeccion = QStringLiteral("ListaPrecios");
const QString kCaptions = QStringLiteral("CaptionPrecios");
const QString kFormatoPrecio = QStringLiteral("#,##0.00");

// The level column of a price level (2 to 4) and back.
int ColumnaDeNivel(int nivel) { return TListaPreciosModel::colPrecioPublico + nivel - 1; }
// Both conversions need the four price columns side by side in level order, with the public price
// as level 1: the column two places after colPrecioPublico is level 2 + 1 = 3.
int NivelDeColumna(int columna) { return columna - TListaPreciosModel::colPrecioPublico + 1; }
bool EsColumnaPrecio(int columna)
{
  return columna >= TListaPreciosModel::colPrecioPublico && columna <= TListaPreciosModel::colPrecio4;
}

// The column widths of [ListaPrecios]: key, column, default.
struct TAncho {
  const char* clave;
  int columna;
  // Pointer to the TSaveConfig member that holds the width: the default before the file is read,
  // the loaded width afterwards.
  int TSaveConfig::*campo;
};
// AplicaTitulosPrecios loads and FormClose saves by walking this table, so one entry covers both
// directions. The keys are the names in the file; renaming one drops the width users have saved
// under it.
const TAncho kAnchos[] = {
    {"wdClave", TListaPreciosModel::colClave, &TSaveConfig::wdClave},
    {"wdCodigo", TListaPreciosModel::colCodigo, &TSaveConfig::wdCodigo},
    {"wdDescripcion", TListaPreciosModel::colDescripcion, &TSaveConfig::wdDescripcion},
    {"wdPrecioPublico", TListaPreciosModel::colPrecioPublico, &TSaveConfig::wdPrecioPublico},
    {"wdPrecio2", TListaPreciosModel::colPrecio2, &TSaveConfig::wdPrecio2},
    {"wdPrecio3", TListaPreciosModel::colPrecio3, &TSaveConfig::wdPrecio3},
    {"wdPrecio4", TListaPreciosModel::colPrecio4, &TSaveConfig::wdPrecio4},
};

} // namespace

// --- Grid ----------------------------------------------------------------------------------

TListaPreciosModel::TListaPreciosModel(QObject* parent) : QAbstractTableModel(parent)
{
  // Starting titles. Those of levels 2 to 4 may be replaced by AplicaTitulosPrecios; a column
  // without a title here has an empty header.
  titulos_[colClave] = QStringLiteral("Clave");
  titulos_[colCodigo] = QStringLiteral("Código");
  titulos_[colDescripcion] = QStringLiteral("Descripción");
  titulos_[colPrecioPublico] = QStringLiteral("Precio Público");
  titulos_[colPrecio2] = QStringLiteral("Precio Menudeo");
  titulos_[colPrecio3] = QStringLiteral("Precio Mayoreo");
  titulos_[colPrecio4] = QStringLiteral("Precio Costo");
}

void TListaPreciosModel::Vacia()
{
  beginResetModel();
  Articulos_.Clear();
  endResetModel();
}

// Adds a row without telling the views, so a caller that has finished adding must call Refresca.
TArticuloItem* TListaPreciosModel::Agrega() { return Articulos_.Add(); }

void TListaPreciosModel::Refresca()
{
  // One reset announces the whole load, instead of a signal for each row added; Tag gets the row's
  // position, counted from 0.
  beginResetModel();
  for (int i = 0; i < Articulos_.Count(); ++i)
    Articulos_.Item(i)->Tag = i;
  endResetModel();
}

TArticuloItem* TListaPreciosModel::Item(int row) const
{
  // Null for a row outside the list. An invalid index has row -1, so data and setData need no
  // separate check for it.
  return row >= 0 && row < Articulos_.Count() ? Articulos_.Item(row) : nullptr;
}

void TListaPreciosModel::SetTitulo(int column, const QString& titulo)
{
  if (column < 0 || column >= colCount) return;
  titulos_[column] = titulo;
  // Without the signal the view would keep painting the old title.
  Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QString TListaPreciosModel::Titulo(int column) const
{
  return column >= 0 && column < colCount ? titulos_[column] : QString();
}

void TListaPreciosModel::SetEdicion(TPuedeEditar puede, TEditaPrecio edita)
{
  // flags asks the first callback whether a column can be edited, and setData hands the typed text
  // to the second. While either is unset no edit goes through: no cell is editable or setData
  // refuses.
  puedeEditar_ = std::move(puede);
  editaPrecio_ = std::move(edita);
}

void TListaPreciosModel::FilaCambiada(int row)
{
  // All four prices are announced, not just the edited one, because storing an edit also brings
  // the other three up to date from the database.
  if (Item(row)) Q_EMIT dataChanged(index(row, colPrecioPublico), index(row, colPrecio4));
}

Currency TListaPreciosModel::Precio(const TArticuloItem& item, int column)
{
  switch (column) {
    case colPrecioPublico: return item.PrecioPublico;
    case colPrecio2: return item.Precio2;
    case colPrecio3: return item.Precio3;
    case colPrecio4: return item.Precio4;
  }
  return {};
}

void TListaPreciosModel::SetPrecio(TArticuloItem& item, int column, Currency valor)
{
  switch (column) {
    case colPrecioPublico: item.PrecioPublico = valor; break;
    case colPrecio2: item.Precio2 = valor; break;
    case colPrecio3: item.Precio3 = valor; break;
    case colPrecio4: item.Precio4 = valor; break;
  }
}

// A cell has no children, so a valid parent has no rows; Qt expects this of a table model.
int TListaPreciosModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Articulos_.Count(); }

int TListaPreciosModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TListaPreciosModel::data(const QModelIndex& index, int role) const
{
  const TArticuloItem* item = Item(index.row());
  if (!item) return {};
  const int col = index.column();
  // Answered before the role filter below, which would otherwise drop the alignment.
  if (role == Qt::TextAlignmentRole && EsColumnaPrecio(col)) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  // The editor starts from the exact price, so an edit left as it is changes nothing.
  if (role == Qt::EditRole && EsColumnaPrecio(col)) return ui::CurrToStr(Precio(*item, col));
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (col) {
    // The columns that are not prices give the same value for display and for editing.
    case colClave: return item->Clave;
    case colCodigo: return item->Codigo;
    case colDescripcion: return item->DescLarga;
    case colPrecioPublico:
    case colPrecio2:
    case colPrecio3:
    case colPrecio4: return ui::FormatCurr(kFormatoPrecio, Precio(*item, col));
  }
  // The remaining columns, such as the blank one, show an empty text.
  return QString();
}

bool TListaPreciosModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (role != Qt::EditRole || !Item(index.row()) || !EsColumnaPrecio(index.column()) || !editaPrecio_) return false;
  // The callback reports its own problems to the user, so the result is true even when the price
  // was refused; announcing the row makes the view show whatever it holds now.
  editaPrecio_(index.row(), index.column(), value.toString());
  FilaCambiada(index.row());
  return true;
}

Qt::ItemFlags TListaPreciosModel::flags(const QModelIndex& index) const
{
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Whether a cell can be edited depends only on its column, and the window's answer can change as
  // price levels are hidden or shown.
  if (index.isValid() && puedeEditar_ && puedeEditar_(index.column())) f |= Qt::ItemIsEditable;
  return f;
}

QVariant TListaPreciosModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return Titulo(section);
}

// --- Window --------------------------------------------------------------------------------

TfrmListaPrecios::TfrmListaPrecios(QWidget* owner) : QWidget(owner)
{
  setObjectName(QStringLiteral("frmListaPrecios"));
  setWindowTitle(QStringLiteral("Lista de Precios"));

  pgcListaPrecios = new QTabWidget(this);
  pgcListaPrecios->setObjectName(QStringLiteral("pgcListaPrecios"));
  tsBusqueda = new QWidget(pgcListaPrecios);
  tsBusqueda->setObjectName(QStringLiteral("tsBusqueda"));
  pgcListaPrecios->addTab(tsBusqueda, QStringLiteral("Búsqueda"));

  // Filters: each input is in view only while its box is checked.
  auto* grpFiltros = new QGroupBox(QStringLiteral("Filtros"), tsBusqueda);
  grpFiltros->setObjectName(QStringLiteral("grpFiltros"));
  auto filtro = [grpFiltros](const char* nombre, const QString& texto) {
    auto* chk = new QCheckBox(texto, grpFiltros);
    chk->setObjectName(QLatin1String(nombre));
    return chk;
  };
  chkCodigo = filtro("chkCodigo", QStringLiteral("Có&digo:"));
  txtCodigo = new QLineEdit(grpFiltros);
  txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
  txtCodigo->setMaxLength(20);
  ui::MayusculasAlEditar(txtCodigo);
  chkDescrip = filtro("chkDescrip", QStringLiteral("Descri&pción:"));
  txtDescrip = new QLineEdit(grpFiltros);
  txtDescrip->setObjectName(QStringLiteral("txtDescrip"));
  txtDescrip->setMaxLength(100);
  ui::MayusculasAlEditar(txtDescrip);
  chkCateg = filtro("chkCateg", QStringLiteral("Ca&tegoría:"));
  cmbCateg = new QComboBox(grpFiltros);
  cmbCateg->setObjectName(QStringLiteral("cmbCateg"));
  chkDepto = filtro("chkDepto", QStringLiteral("Departame&nto:"));
  cmbDepto = new QComboBox(grpFiltros);
  cmbDepto->setObjectName(QStringLiteral("cmbDepto"));
  auto* filtros = new QGridLayout(grpFiltros);
  filtros->addWidget(chkCodigo, 0, 0);
  filtros->addWidget(txtCodigo, 0, 1);
  filtros->addWidget(chkDescrip, 1, 0);
  filtros->addWidget(txtDescrip, 1, 1);
  filtros->addWidget(chkCateg, 0, 2);
  filtros->addWidget(cmbCateg, 0, 3);
  filtros->addWidget(chkDepto, 1, 2);
  filtros->addWidget(cmbDepto, 1, 3);
  filtros->setColumnStretch(1, 2);
  filtros->setColumnStretch(3, 1);

  auto* grpOrden = ui::CreaGrupoOpciones(tsBusqueda,
                                         {QStringLiteral("grpOrden"), QStringLiteral("Orden"),
                                          {QStringLiteral("Cód&igo"), QStringLiteral("Desc&ripción"),
                                           QStringLiteral("Cate&goría"), QStringLiteral("Departa&mento")},
                                          2, QStringLiteral("rbOrden")},
                                         rgOrden);
  rgOrden->setObjectName(QStringLiteral("rgOrden"));
  // The first order stays chosen unless the configuration names another. This comes before
  // idToggled is connected, so it starts no search.
  rgOrden->button(0)->setChecked(true);

  btnBuscar = new QPushButton(QStringLiteral("Buscar"), tsBusqueda);
  btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
  btnLimpiar = new QPushButton(QStringLiteral("Limpiar"), tsBusqueda);
  btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
  btnPrecioPublicoRuta = new QPushButton(QStringLiteral("Tipos de Precios"), tsBusqueda);
  btnPrecioPublicoRuta->setObjectName(QStringLiteral("btnPrecioPublicoRuta"));
  auto* botones = new QVBoxLayout;
  botones->addWidget(btnBuscar);
  botones->addWidget(btnLimpiar);
  botones->addWidget(btnPrecioPublicoRuta);
  botones->addStretch();

  modelo_ = new TListaPreciosModel(this);
  // lstArticulosEditing uses lstArticulos, which is created just below; that works because nobody
  // asks for the flags until the view has the model.
  modelo_->SetEdicion([this](int col) { return lstArticulosEditing(col); },
                      [this](int row, int col, const QString& texto) { EditaPrecio(row, col, texto); });
  lstArticulos = new QTableView(tsBusqueda);
  lstArticulos->setObjectName(QStringLiteral("lstArticulos"));
  // The model has to be set before the column settings below, since the header has no columns to
  // hide or size without it.
  lstArticulos->setModel(modelo_);
  lstArticulos->verticalHeader()->hide();
  lstArticulos->setSelectionMode(QAbstractItemView::SingleSelection);
  lstArticulos->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Typing over a price opens its editor straight away. The flags from the model keep the other
  // columns closed to all of these triggers.
  lstArticulos->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  // Tab goes on to the next control, as from any other one; the arrows move in the list
  // (while a price is being typed, Tab still takes it to the next cell).
  lstArticulos->setTabKeyNavigation(false);
  lstArticulos->setColumnHidden(TListaPreciosModel::colOculta, true);
  lstArticulos->setColumnWidth(TListaPreciosModel::colBlanco, 12);
  lstArticulos->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter watches the grid's focus, which decides whether Enter starts a search.
  lstArticulos->installEventFilter(this);

  pmPrecios = new QMenu(this);
  pmPrecios->setObjectName(QStringLiteral("pmPrecios"));
  mnuImportPrecios = pmPrecios->addAction(QStringLiteral("Importar Precios"));
  mnuImportPrecios->setObjectName(QStringLiteral("mnuImportPrecios"));

  pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  lblRegistros = new QLabel(QStringLiteral("Registros: 0"), pnlBottom);
  lblRegistros->setObjectName(QStringLiteral("lblRegistros"));
  auto* abajo = new QHBoxLayout(pnlBottom);
  abajo->setContentsMargins(4, 2, 4, 2);
  abajo->addWidget(lblRegistros);
  abajo->addStretch();

  auto* arriba = new QHBoxLayout;
  arriba->addWidget(grpFiltros, 1);
  arriba->addWidget(grpOrden);
  arriba->addLayout(botones);
  auto* pagina = new QVBoxLayout(tsBusqueda);
  pagina->addLayout(arriba);
  pagina->addWidget(lstArticulos, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pgcListaPrecios, 1);
  layout->addWidget(pnlBottom);

  connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(btnPrecioPublicoRuta, &QPushButton::clicked, this, [this] { btnPrecioPublicoRutaClick(); });
  // Changing the order toggles two buttons, the one that loses the mark and the one that gets it;
  // the test leaves a single search.
  connect(rgOrden, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
    if (marcado) btnBuscarClick();
  });
  connect(chkCodigo, &QCheckBox::toggled, this, [this] { chkCodigoClick(); });
  connect(chkDescrip, &QCheckBox::toggled, this, [this] { chkDescripClick(); });
  connect(chkCateg, &QCheckBox::toggled, this, [this] { chkCategClick(); });
  connect(chkDepto, &QCheckBox::toggled, this, [this] { chkDeptoClick(); });
  connect(mnuImportPrecios, &QAction::triggered, this, [this] { mnuImportPreciosClick(); });
  connect(lstArticulos, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // The position is relative to the viewport, without the headers, so the same viewport turns it
    // into screen coordinates. A click off the price levels that have a menu gives null and
    // nothing opens.
    if (QMenu* menu = lstArticulosGetPopupMenu(lstArticulos->columnAt(pos.x())))
      menu->popup(lstArticulos->viewport()->mapToGlobal(pos));
  });

  // Last, because it fills and reads the widgets built above.
  FormCreate();
}

TfrmListaPrecios::~TfrmListaPrecios() = default;

void TfrmListaPrecios::FormCreate()
{
  // -1 means no price level is chosen, and mnuImportPreciosClick does nothing with it.
  FActiveColumnPrecios = -1;
  rezFunc::ProtegeAccion([this] { CargaListas(); });
  RecuperaConfig();
  AplicaTitulosPrecios();
}

void TfrmListaPrecios::RecuperaConfig()
{
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  // Only the exact text "S" checks a box; a missing key reads as empty and leaves it unchecked.
  auto marcado = [&f](const char* clave) { return f.ReadString(kSeccion, QLatin1String(clave), QString()) == u"S"; };
  chkCateg->setChecked(marcado("CategBusq"));
  chkCodigo->setChecked(marcado("CodigoBusq"));
  chkDescrip->setChecked(marcado("DescripBusq"));
  chkDepto->setChecked(marcado("DeptoBusq"));
  bool esNumero = false;
  // Read as text because 0 is a valid order: toInt tells a real 0 from a missing or unreadable
  // value. A number that belongs to no button is ignored too, and the order stays as it was.
  const int orden = f.ReadString(kSeccion, QStringLiteral("Orden"), QString()).toInt(&esNumero);
  if (esNumero && rgOrden->button(orden)) rgOrden->button(orden)->setChecked(true);
  // The check boxes' toggled signals only fire on a change; the inputs follow them here.
  chkCodigoClick();
  chkDescripClick();
  chkCategClick();
  chkDeptoClick();

  // Taken from the widgets after everything is applied, so SaveConfig holds what is really in
  // force and FormClose can compare against it. A missing key and an "N" both count as unchecked.
  SaveConfig.CategBusq = chkCateg->isChecked();
  SaveConfig.CodigoBusq = chkCodigo->isChecked();
  SaveConfig.DescripBusq = chkDescrip->isChecked();
  SaveConfig.DeptoBusq = chkDepto->isChecked();
  SaveConfig.Orden = rgOrden->checkedId();
}

// The category and department filters choose among the article categories and departments.
void TfrmListaPrecios::CargaListas()
{
  auto llena = [](QComboBox* combo, const QString& sql) {
    combo->clear();
    db::TSql consulta(dm::dmDatos->sqlBase, sql);
    for (db::TZQuery& q = consulta.Abre(); !q.Eof(); q.Next())
      combo->addItem(q.Fields(0).AsString().trimmed());
    // A combo box selects its first entry as soon as it gets one; -1 leaves it without a choice,
    // which the search takes as no filter.
    combo->setCurrentIndex(-1);
  };
  llena(cmbCateg, QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'A' ORDER BY nombre"));
  llena(cmbDepto, QStringLiteral("SELECT nombre FROM departamentos ORDER BY nombre"));
}

// Applies the titles and visibility of price levels 2 to 4 and, with Anchos, the widths of all the
// columns in kAnchos. The public price is neither hidden nor renamed here.
void TfrmListaPrecios::AplicaTitulosPrecios(bool Anchos)
{
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  for (int nivel = 2; nivel <= 4; ++nivel) {
    const int col = ColumnaDeNivel(nivel);
    // A level with no key in the file reads as false and stays hidden.
    lstArticulos->setColumnHidden(col, !f.ReadBool(kCaptions, QStringLiteral("Precio%1Active").arg(nivel), false));
  }
  const QString defectos[] = {QStringLiteral("Precio Menudeo"), QStringLiteral("Precio Mayoreo"),
                              QStringLiteral("Precio Costo")};
  for (int nivel = 2; nivel <= 4; ++nivel) {
    // The defaults start at level 2, hence nivel - 2: level 4 takes defectos[2], "Precio Costo".
    const QString titulo = f.ReadString(kCaptions, QStringLiteral("CaptionPrecio%1").arg(nivel), defectos[nivel - 2]);
    // A title saved as empty leaves the column with the one it has.
    if (!titulo.isEmpty()) modelo_->SetTitulo(ColumnaDeNivel(nivel), titulo);
  }
  if (!Anchos) return;
  for (const TAncho& a : kAnchos) {
    // The current SaveConfig value serves as default when the file has no width. It is then
    // replaced by the width applied, which is what FormClose compares with.
    const int ancho = f.ReadInteger(kSeccion, QLatin1String(a.clave), SaveConfig.*a.campo);
    lstArticulos->setColumnWidth(a.columna, ancho);
    SaveConfig.*a.campo = ancho;
  }
}

void TfrmListaPrecios::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmListaPrecios::FormShow()
{
  // Only the first showing prepares the window; hiding and showing it again keeps the filters and
  // the list as they were.
  if (isShowing) return;
  InicializaModulo();
  // Set last: from here on btnBuscarClick really queries.
  isShowing = true;
}

void TfrmListaPrecios::InicializaModulo()
{
  cmbCateg->setCurrentIndex(-1);
  cmbDepto->setCurrentIndex(-1);
  sModo = QStringLiteral("NoMode");
  pgcListaPrecios->setCurrentWidget(tsBusqueda);
}

void TfrmListaPrecios::closeEvent(QCloseEvent* event)
{
  FormClose();
  QWidget::closeEvent(event);
}

void TfrmListaPrecios::FormClose()
{
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    // Compares each box with the value loaded at the start, so a window closed without changes
    // leaves these keys alone.
    auto escribe = [&f](const char* clave, bool actual, bool guardado) {
      if (actual != guardado) f.WriteString(kSeccion, QLatin1String(clave), actual ? QStringLiteral("S") : QStringLiteral("N"));
    };
    escribe("CategBusq", chkCateg->isChecked(), SaveConfig.CategBusq);
    escribe("CodigoBusq", chkCodigo->isChecked(), SaveConfig.CodigoBusq);
    escribe("DescripBusq", chkDescrip->isChecked(), SaveConfig.DescripBusq);
    escribe("DeptoBusq", chkDepto->isChecked(), SaveConfig.DeptoBusq);
    if (rgOrden->checkedId() != SaveConfig.Orden)
      f.WriteString(kSeccion, QStringLiteral("Orden"), QString::number(rgOrden->checkedId()));
    for (const TAncho& a : kAnchos) {
      // A hidden column shows no width; the one it will have when shown again stays as saved.
      if (lstArticulos->isColumnHidden(a.columna)) continue;
      const int ancho = lstArticulos->columnWidth(a.columna);
      if (ancho != SaveConfig.*a.campo) f.WriteInteger(kSeccion, QLatin1String(a.clave), ancho);
    }
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the window open.
  }
}

// Keys that a child widget does not use climb up to this window, which is how Enter typed in a
// filter field gets here.
void TfrmListaPrecios::keyPressEvent(QKeyEvent* event)
{
  // Enter searches, except while the grid has the focus.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && bBuscarPorDefecto) {
    btnBuscarClick();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TfrmListaPrecios::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == lstArticulos) {
    if (event->type() == QEvent::FocusIn) lstArticulosEnter();
    else if (event->type() == QEvent::FocusOut) lstArticulosExit();
  }
  // The events are only observed; the grid still has to receive them to handle its own focus.
  return QWidget::eventFilter(watched, event);
}

void TfrmListaPrecios::lstArticulosEnter() { bBuscarPorDefecto = false; }

void TfrmListaPrecios::lstArticulosExit() { bBuscarPorDefecto = true; }

// Unchecking a box hides its input but keeps what it holds, so checking it again brings the
// earlier value back. The search looks at the box, not at the input alone.
void TfrmListaPrecios::chkCategClick() { cmbCateg->setVisible(chkCateg->isChecked()); }
void TfrmListaPrecios::chkCodigoClick() { txtCodigo->setVisible(chkCodigo->isChecked()); }
void TfrmListaPrecios::chkDescripClick() { txtDescrip->setVisible(chkDescrip->isChecked()); }
void TfrmListaPrecios::chkDeptoClick() { cmbDepto->setVisible(chkDepto->isChecked()); }

void TfrmListaPrecios::btnLimpiarClick()
{
  // The boxes stay checked and the list is not touched. Since an empty input adds no condition,
  // the next search runs without filters.
  txtCodigo->clear();
  txtDescrip->clear();
  cmbCateg->setCurrentIndex(-1);
  cmbDepto->setCurrentIndex(-1);
}

void TfrmListaPrecios::btnBuscarClick()
{
  // The old rows go before anything else, so a search that fails or is not run leaves an empty
  // list and not stale prices.
  modelo_->Vacia();
  lblRegistros->setText(QStringLiteral("Registros: 0"));
  // Restoring the saved order can trigger this while the window is still being built; no query is
  // wanted then.
  if (!isShowing) return;
  const bool enBusqueda = pgcListaPrecios->currentWidget() == tsBusqueda;
  if (enBusqueda) btnBuscar->setFocus();

  // Typed texts and chosen names go as parameters, so any character is searched as it is.
  db::TZQuery& q = dm::dmDatos->qryArticulos;
  q.Close();
  q.SQL.Clear();
  q.SQL.Add(QStringLiteral("SELECT a.clave, o.codigo, a.desc_larga, a.unidade as ClaveUnidad,"));
  q.SQL.Add(QStringLiteral("a.Precio1, a.Precio2, a.Precio3, a.Precio4"));
  q.SQL.Add(QStringLiteral("FROM articulos a"));
  q.SQL.Add(QStringLiteral("LEFT JOIN codigos o ON (a.Clave = o.articulo and o.tipo = 'P')"));
  q.SQL.Add(QStringLiteral("WHERE a.tipo <> 4"));
  q.SQL.Add(QStringLiteral("AND a.estatus = 'A'"));
  ArticuloBusqTypes::TCriteriosBusqueda criterios;
  // A checked box with nothing typed or chosen adds no condition, instead of looking for an empty
  // value.
  if (chkCodigo->isChecked() && !txtCodigo->text().isEmpty()) criterios.Codigo = txtCodigo->text();
  // The description is searched as typed, as one text.
  if (chkDescrip->isChecked() && !txtDescrip->text().isEmpty()) criterios.Palabras = QStringList{txtDescrip->text()};
  if (chkCateg->isChecked() && cmbCateg->currentIndex() >= 0) criterios.Categoria = cmbCateg->currentText();
  if (chkDepto->isChecked() && cmbDepto->currentIndex() >= 0) criterios.Departamento = cmbDepto->currentText();
  const ArticuloBusqTypes::TCondicionesBusqueda condiciones = ArticuloBusqTypes::CondicionesBusqueda(criterios);
  // The conditions continue the WHERE above, so they must go in before the ORDER BY. Their values
  // are bound further down, once the text with its parameters is complete.
  for (const QString& linea : condiciones.Sql) q.SQL.Add(linea);
  switch (rgOrden->checkedId()) {
    case 0: q.SQL.Add(QStringLiteral("ORDER BY o.codigo")); break;
    case 1: q.SQL.Add(QStringLiteral("ORDER BY a.desc_larga")); break;
    case 2: q.SQL.Add(QStringLiteral("ORDER BY a.categoria, a.desc_larga")); break;
    case 3: q.SQL.Add(QStringLiteral("ORDER BY a.departamento, a.desc_larga")); break;
  }
  for (auto it = condiciones.Valores.cbegin(); it != condiciones.Valores.cend(); ++it)
    q.ParamByName(it.key()).setValue(it.value());

  rezFunc::ProtegeAccion([&q] { q.Open(); });
  // If the query could not be opened there is nothing to read, and the list stays empty with a
  // count of 0.
  if (q.Active()) {
    try {
      for (q.First(); !q.Eof(); q.Next()) {
        // Articles without a main code are not listed.
        if (q.FieldByName(QStringLiteral("codigo")).IsNull()) continue;
        TArticuloItem* item = modelo_->Agrega();
        item->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
        item->Codigo = q.FieldByName(QStringLiteral("codigo")).AsString();
        item->DescLarga = q.FieldByName(QStringLiteral("desc_larga")).AsString();
        item->ClaveUnidad = q.FieldByName(QStringLiteral("ClaveUnidad")).AsInteger();
        // Exact, as stored: never through a float, whatever the thread's rounding mode.
        item->PrecioPublico = q.FieldByName(QStringLiteral("Precio1")).AsCurrency();
        item->Precio2 = q.FieldByName(QStringLiteral("Precio2")).AsCurrency();
        item->Precio3 = q.FieldByName(QStringLiteral("Precio3")).AsCurrency();
        item->Precio4 = q.FieldByName(QStringLiteral("Precio4")).AsCurrency();
      }
    } catch (const std::exception&) {
      // A row that cannot be read ends the list; the rows before it stay.
    }
  }
  // Agrega does not notify the view, so this is what makes the rows appear, including those read
  // before an error cut the loop short.
  modelo_->Refresca();
  lblRegistros->setText(QStringLiteral("Registros: %1").arg(modelo_->rowCount()));
  if (enBusqueda && isShowing) lstArticulos->setFocus();
  q.Close();
}

bool TfrmListaPrecios::lstArticulosEditing(int Column) const
{
  // A price level that is not shown cannot be edited either.
  return EsColumnaPrecio(Column) && !lstArticulos->isColumnHidden(Column);
}

void TfrmListaPrecios::lstArticulosNewText(int Row, int Column, const QString& Text)
{
  TArticuloItem* item = modelo_->Item(Row);
  if (!item || !EsColumnaPrecio(Column)) return;
  // Changes only the row in memory, rounded to four decimals; a text that is not a number leaves
  // it alone. Storing it is up to lstArticulosEdited.
  if (const std::optional<Currency> valor = ui::TryStrToCurr(Text))
    TListaPreciosModel::SetPrecio(*item, Column, valor->roundTo(4));
}

// Stores the row's price in Column together with the other three as the database has them. Column
// may be -1, for no edited price: then all four come from the database and the row in the list is
// brought up to date. It throws when the article can no longer be changed or the database fails,
// and the caller must then restore the row.
void TfrmListaPrecios::lstArticulosEdited(int Row, int Column)
{
  TArticuloItem* item = modelo_->Item(Row);
  if (!item) return;
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  // The article's prices and its base unit's price change together or not at all.
  db::TTransaccion tr(conn);
  // The article as stored now, under its row's lock: another register may have changed its
  // unit or prices since the search. The edited price is the one typed here; the other three
  // stay as stored, so a price changed elsewhere is not put back to what the list showed.
  db::TSql fila(conn, QStringLiteral("SELECT unidade, precio1, precio2, precio3, precio4, estatus FROM articulos\n"
                                     "WHERE clave = :clave WITH LOCK"));
  db::TZQuery& actual = fila.p(QStringLiteral("clave"), item->Clave).Abre();
  // Deleted or deactivated meanwhile: a price stored now would go to an article no longer sold,
  // or to no article at all.
  if (actual.Eof() || rezFunc::Recorta(actual.Fields(5).AsString()) == QLatin1String("I"))
    throw std::runtime_error(ReglasCatalogo::ArticuloEliminado().toStdString());
  // The values to store are gathered apart from item, which is not changed here until the commit
  // has succeeded.
  TArticuloItem escrito;
  escrito.ClaveUnidad = actual.Fields(0).AsInteger();
  // With the list showing 9, 12, 11, 8, the database now holding 10, 12, 11, 8 and 15 typed as the
  // second price, this gives 10, 15, 11, 8. Field 0 is the unit, hence the + 1: the third price
  // column reads field 3, precio3. A Column of -1 matches none.
  for (int c = TListaPreciosModel::colPrecioPublico; c <= TListaPreciosModel::colPrecio4; ++c)
    TListaPreciosModel::SetPrecio(escrito, c,
                                  c == Column ? TListaPreciosModel::Precio(*item, c)
                                              : actual.Fields(c - TListaPreciosModel::colPrecioPublico + 1).AsCurrency());
  // Closing the query does not release the article: WITH LOCK holds its row until the transaction
  // ends.
  actual.Close();
  db::TSql(conn, QStringLiteral("UPDATE articulos SET Precio1 = :precio1,\nPrecio2 = :precio2,\nPrecio3 = :precio3,\n"
                                "Precio4 = :precio4\nWHERE clave = :clave"))
      .c(QStringLiteral("precio1"), escrito.PrecioPublico)
      .c(QStringLiteral("precio2"), escrito.Precio2)
      .c(QStringLiteral("precio3"), escrito.Precio3)
      .c(QStringLiteral("precio4"), escrito.Precio4)
      .p(QStringLiteral("clave"), item->Clave)
      .Ejecuta();
  // The public price is also kept in precios for the article's base unit, so both tables must
  // change together; the other levels live only in articulos. The unit is the one just read under
  // the lock, not the one the list had.
  if (Column == TListaPreciosModel::colPrecioPublico) {
    db::TSql(conn, QStringLiteral("UPDATE precios SET precio = :precio\nWHERE articulo = :articulo\nAND unidad = :unidad"))
        .c(QStringLiteral("precio"), escrito.PrecioPublico)
        .p(QStringLiteral("articulo"), item->Clave)
        .p(QStringLiteral("unidad"), escrito.ClaveUnidad)
        .Ejecuta();
    // Uses the same connection before the commit, so its work stands or falls with the new price.
    ReglasCatalogo::PrecioEnJuegos(conn, item->Clave, escrito.PrecioPublico);
  }
  tr.Commit();
  // The row shows what is stored now.
  item->ClaveUnidad = escrito.ClaveUnidad;
  for (int c = TListaPreciosModel::colPrecioPublico; c <= TListaPreciosModel::colPrecio4; ++c)
    TListaPreciosModel::SetPrecio(*item, c, TListaPreciosModel::Precio(escrito, c));
}

void TfrmListaPrecios::EditaPrecio(int Row, int Column, const QString& Text)
{
  TArticuloItem* item = modelo_->Item(Row);
  if (!item) return;
  // A price below zero or above the largest amount the shop takes is no price: it is
  // refused as the article window refuses it, and nothing is written.
  if (const std::optional<Currency> valor = ui::TryStrToCurr(Text)) {
    // Rounded just as lstArticulosNewText does it, so the amount checked is the amount stored.
    const Currency precio = valor->roundTo(4);
    // Zero and the maximum itself are accepted; only what lies beyond them is refused.
    if (precio < Currency() || precio.toDouble() > Cantidad::CantidadMaxima()) {
      ui::MessageBox(QStringLiteral("El precio no puede ser menor que cero ni mayor que la cantidad máxima permitida; "
                                    "el artículo conserva sus precios."),
                     QStringLiteral("Lista de Precios"), ui::MB_OK | ui::MB_ICONERROR);
      return;
    }
  }
  // Copied before lstArticulosNewText changes the row; the order here matches the restoring in the
  // catch below.
  const Currency antes[] = {item->PrecioPublico, item->Precio2, item->Precio3, item->Precio4};
  lstArticulosNewText(Row, Column, Text);
  // A text that is not a number changed no price: the row is written as stored.
  const int editada = ui::TryStrToCurr(Text) ? Column : -1;
  // This runs inside the view's event handling, through the model's setData, and Qt does not
  // support exceptions passing through it, so a failure has to end here.
  try {
    lstArticulosEdited(Row, editada);
  } catch (const std::exception& e) {
    // The row shows what the database holds.
    item->PrecioPublico = antes[0];
    item->Precio2 = antes[1];
    item->Precio3 = antes[2];
    item->Precio4 = antes[3];
    rezFunc::MuestraErrorAplicacion(e);
  }
}

QMenu* TfrmListaPrecios::lstArticulosGetPopupMenu(int Column)
{
  // Only levels 2 to 4 have the menu, because its action copies the public price into the chosen
  // level.
  if (Column < TListaPreciosModel::colPrecio2 || Column > TListaPreciosModel::colPrecio4) return nullptr;
  // The menu action does not say which column was clicked, so the level is kept here for
  // mnuImportPreciosClick.
  FActiveColumnPrecios = NivelDeColumna(Column);
  return pmPrecios;
}

void TfrmListaPrecios::mnuImportPreciosClick()
{
  const int nivel = FActiveColumnPrecios;
  // Also guarantees that the number put into the column name below is 2, 3 or 4.
  if (nivel < 2 || nivel > 4) return;
  if (ui::MessageBox(
          QStringLiteral("Desea copiar los precios de la lista de Precio Público a la lista de precios seleccionada?"),
          QStringLiteral("Tipo de Precio"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  rezFunc::ProtegeAccion([nivel] {
    // A column name cannot be a parameter, so the level goes into the text: 3 gives a.precio3 =
    // a.precio1. There is no WHERE, so the copy covers every article in the table and not just
    // those listed.
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("UPDATE Articulos a SET a.precio%1 = a.precio1").arg(nivel)).Ejecuta();
  });
  FActiveColumnPrecios = -1;
  // The rows in the grid still hold the prices from before the copy; searching again reads the
  // stored ones.
  btnBuscarClick();
}

void TfrmListaPrecios::btnPrecioPublicoRutaClick()
{
  CaptionPrecios::TfrmCaptionPrecios dlg(this);
  // The widths the user set in this session stay; only names and visibility follow.
  if (ui::ExecModal(dlg) == ui::mrOk) AplicaTitulosPrecios(false);
}

} // namespace ListaPrecios
