/*
 * Runs the article window: a search tab that lists the articles of one warehouse, and a data tab
 * that shows, inserts, modifies, clones and deactivates one article. FSystemStates holds the mode
 * (tmInsert and tmModify edit, tmConsulta shows a loaded article), and ActivaControles derives the
 * state of the controls from it, so a change of mode has to be followed by that call. iClave is
 * the article in hand: the loaders read it and a successful save sets it. Saving goes from
 * ValidaDatos through LeeRegistro to ArticuloGuardado, and the lists of kit lines, codes,
 * suppliers and taxes live in memory until then. Money fields pass through FPrecios, which is
 * filled from the fields, recalculated and written back.
 */
#include "catalogue/Articulos.h"

#include "catalogue/ArticuloGuardado.h"
#include "catalogue/ArticuloBusq.h"
#include "catalogue/ArticuloBusqTypes.h"
#include "catalogue/BusquedaImpuestos.h"
#include "catalogue/Catalogos.h"
#include "catalogue/Etiquetas.h"
#include "catalogue/ImagenesArticulo.h"
#include "catalogue/PresentacionExistencia.h"
#include "catalogue/ProveedArticulo.h"
#include "catalogue/sat/ObjetoImpuestoBusqueda.h"
#include "catalogue/sat/ProductosBusqueda.h"
#include "core/AutocompleteEdit.h"
#include "core/Autoriza.h"
#include "core/Lexer.h"
#include "core/Mensajes.h"
#include "core/Permisos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/PropertyEditLink.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

using money::Currency;

namespace Articulos {

using ArticulosTypes::TArticuloItem;
using ArticulosTypes::TCodigoItem;
using ArticulosTypes::TJuegoItem;
using ArticulosTypes::TPreciosArticulo;
using ArticulosTypes::TProveedorItem;
using ImpuestosTypes::TImpuesto;
using ui::TEditImporte;

namespace {

const QString kFormatoImporte = QStringLiteral("#,##0.00");
const QString kSeccion = QStringLiteral("Articulos");
const QString kCaptionError = QStringLiteral("Error");

// The code picked last in the article picker of the kit page.
QString sUltimoCodigoJuego;

// The catalogue's trim: characters 0 to 32 off both ends.
using rezFunc::Recorta;

// A Windows colour keeps red in its lowest byte, the reverse of the usual RRGGBB reading. For
// 0x00FF8000 this gives red 0x00, green 0x80 and blue 0xFF. A negative colour means "not painted"
// and has to be sorted out by the caller first, as the search grid does.
QColor ColorWindows(int c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Hands out the one main connection of the data module, so statements made through TSql and the
// transactions opened in this unit work on the same connection and see each other's changes.
db::TZConnection& Conexion() {
  return dm::dmDatos->sqlBase;
}

// One local statement with bound parameters on the main connection (and its transaction, when
// one is running).
class TSql : public db::TSql {
public:
  explicit TSql(const QString& sql) : db::TSql(Conexion(), sql) {}
};

// The first column of the first row, or an invalid value.
using db::Escalar;

void MuestraError(const QString& texto) {
  ui::MessageBox(texto, kCaptionError, ui::MB_OK | ui::MB_ICONERROR);
}

using rezFunc::NuevoGuid;

// The comparison is exact, which is why callers trim the name read from the database: LlenaCombo
// trimmed the items in the same way. A name that is not in the list clears the choice (index -1)
// instead of keeping the previous one, and the result is false.
bool SeleccionaTexto(QComboBox* combo, const QString& texto) {
  const int i = combo->findText(texto, Qt::MatchExactly);
  combo->setCurrentIndex(i);
  return i >= 0;
}

// Signals are blocked while refilling, so the handlers of the list do not run for the intermediate
// states; for the warehouse list that would start a search. Qt selects the first item as soon as
// an empty list receives one, so callers that want no choice set the index to -1 afterwards.
void LlenaCombo(QComboBox* combo, const QString& sql) {
  const QSignalBlocker bloqueo(combo);
  combo->clear();
  TSql s(sql);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    combo->addItem(Recorta(q.Fields(0).AsString()));
}

QString Importe(Currency v) {
  return ui::FormatCurr(kFormatoImporte, v);
}

}  // namespace

// --- Grid models ---------------------------------------------------------------------------

// A table over a list the window owns; each column answers the roles it cares about.
template <class T>
class TModeloLista : public QAbstractTableModel {
public:
  using TValor = std::function<QVariant(const T&, int role)>;
  // A column without a function is legal: data() answers nothing for it and the column stays
  // blank, as with the two narrow columns at the left of the kit grid.
  struct Columna {
    QString titulo;
    TValor valor;
  };

  // The model stores no rows. It asks the two functions for the count and the item at the moment
  // of painting, so the list has to outlive the model's use and whoever adds or removes elements
  // must call Refresca before the view reads the rows again.
  TModeloLista(std::function<int()> cuenta, std::function<T*(int)> item, std::vector<Columna> columnas, QObject* parent)
      : QAbstractTableModel(parent),
        cuenta_(std::move(cuenta)),
        item_(std::move(item)),
        columnas_(std::move(columnas)) {}

  // A full reset: the view rereads the count and loses its current row and its selection. Code
  // that wants to keep a row focused has to restore it afterwards, as the supplier and tax lists
  // do.
  void Refresca() {
    beginResetModel();
    endResetModel();
  }
  T* Item(int fila) const { return fila >= 0 && fila < cuenta_() ? item_(fila) : nullptr; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cuenta_(); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(columnas_.size());
  }
  // An index outside the list gives an empty value through Item(), so a view that asks for a row
  // just removed reads nothing instead of going past the end.
  QVariant data(const QModelIndex& index, int role) const override {
    T* it = index.isValid() ? Item(index.row()) : nullptr;
    if (!it || index.column() >= int(columnas_.size()) || !columnas_[size_t(index.column())].valor)
      return {};
    return columnas_[size_t(index.column())].valor(*it, role);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(columnas_.size()))
      return columnas_[size_t(section)].titulo;
    return QAbstractTableModel::headerData(section, orientation, role);
  }

private:
  std::function<int()> cuenta_;
  std::function<T*(int)> item_;
  std::vector<Columna> columnas_;
};

namespace {

template <class T>
typename TModeloLista<T>::TValor Texto(std::function<QString(const T&)> f) {
  return [f](const T& it, int role) -> QVariant { return role == Qt::DisplayRole ? QVariant(f(it)) : QVariant(); };
}

// Builds the column function for an amount. The display role gives the formatted text, the edit
// role the raw integer inside the Currency, with no formatting or rounding, and the alignment role
// sets the number to the right.
template <class T>
typename TModeloLista<T>::TValor Monto(std::function<Currency(const T&)> f) {
  return [f](const T& it, int role) -> QVariant {
    if (role == Qt::DisplayRole)
      return Importe(f(it));
    if (role == Qt::EditRole)
      return qlonglong(f(it).raw());
    if (role == Qt::TextAlignmentRole)
      return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  };
}

}  // namespace

// The search grid: a blank margin, an empty narrow column, then the article columns.
class TModeloArticulos : public QAbstractTableModel {
public:
  // The order is the order on screen, and the values also index kTitulos in headerData. A new
  // column therefore goes in both places at the same position, before colCount, and gets its case
  // in data().
  enum Columna {
    colMargen,
    colVacia,
    colClave,
    colCodigo,
    colDescripcion,
    colPrecio,
    colExistencia,
    colUnidad,
    colPresentacion,
    colUbicacion,
    colMinimo,
    colMaximo,
    colFaltante,
    colClaveSat,
    colCount
  };

  TModeloArticulos(ArticulosTypes::TArticulosManager& manager, QObject* parent)
      : QAbstractTableModel(parent), manager_(manager) {}

  // Numbers the items with their row while the model is being reset, so a Tag and the row that
  // shows the item agree once the view reads the list again.
  void Refresca() {
    beginResetModel();
    for (int i = 0; i < manager_.Count(); ++i)
      manager_.Item(i)->Tag = i;
    endResetModel();
  }
  // Changes the colouring without touching the rows: it announces the whole grid as changed for
  // the background role, so selection and position stay. With no rows there is no last index to
  // name, so nothing is announced.
  void SetResaltado(int r) {
    resaltado_ = r;
    if (rowCount() > 0)
      Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1), {Qt::BackgroundRole});
  }
  int Resaltado() const { return resaltado_; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : manager_.Count(); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : colCount; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= manager_.Count())
      return {};
    const TArticuloItem& a = *manager_.Item(index.row());
    if (role == Qt::BackgroundRole) {
      // Mode 0 colours the row by article type, other values by its stock. Both functions may
      // answer a negative number, which leaves the normal background of the view.
      const int color =
          resaltado_ == 0 ? ArticulosTypes::ColorTipo(a.Tipo) : ArticulosTypes::ColorExistencia(a.Existencia);
      return color < 0 ? QVariant() : QVariant(ColorWindows(color));
    }
    if (role == Qt::TextAlignmentRole) {
      switch (index.column()) {
        case colPrecio:
        case colExistencia:
        case colMinimo:
        case colMaximo:
        case colFaltante: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return {};
      }
    }
    if (role != Qt::DisplayRole)
      return {};
    switch (index.column()) {
      case colClave: return a.Clave;
      case colCodigo: return a.Codigo;
      case colDescripcion: return a.DescLarga;
      case colPrecio: return Importe(a.Precio);
      case colExistencia: return Importe(a.Existencia);
      case colUnidad: return a.NombreUnidad;
      // The text is composed when the cell is painted, from the stock, the base unit and the
      // equivalent units the search attached to the item. The pairs are copied because
      // TextoPresentacion works with its own small structure.
      case colPresentacion: {
        std::vector<PresentacionExistencia::TUnidadEq> eqs;
        for (const auto& u : a.ItemsEq())
          eqs.push_back({u->CantidadBase, u->NombreUnidadEqui});
        return PresentacionExistencia::TextoPresentacion(a.Existencia, a.NombreUnidad, eqs);
      }
      case colUbicacion: return a.NombreUbicacion;
      case colMinimo: return Importe(a.Minimo);
      case colMaximo: return Importe(a.Maximo);
      // With minimum and maximum both zero the article has no limits set, and a missing quantity
      // would say nothing; the dashes tell that case from a real zero. The value itself is worked
      // out by the search as maximum less stock.
      case colFaltante: return a.Minimo.isZero() && a.Maximo.isZero() ? QStringLiteral("----") : Importe(a.Faltante);
      case colClaveSat: return a.ClaveSat;
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const kTitulos[colCount] = {"",       "",           "Clave",    "Código",       "Descripción",
                                                   "Precio", "Existencia", "Unidad",   "Presentación", "Ubicación",
                                                   "Mínimo", "Máximo",     "Faltante", "ClaveSat"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < colCount)
      return QString::fromUtf8(kTitulos[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
  }

private:
  // A reference to the window's own list. The grid shows whatever the list holds at that moment,
  // so btnBuscarClick refreshes the model after clearing it and again after filling it.
  ArticulosTypes::TArticulosManager& manager_;
  int resaltado_ = 1;
};

// --- Construction --------------------------------------------------------------------------

namespace {

QLabel* Etiqueta(const QString& texto, QWidget* parent) {
  return new QLabel(texto, parent);
}

// A length of 0 means no limit of its own: the edit keeps Qt's default. It is used for the fields
// that only show a value and for the description search.
QLineEdit* Edit(const QString& nombre, int largo, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(nombre);
  if (largo > 0)
    e->setMaxLength(largo);
  return e;
}

QComboBox* Combo(const QString& nombre, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(nombre);
  return c;
}

QPushButton* Boton(const QString& nombre, const QString& texto, QWidget* parent) {
  auto* b = new QPushButton(texto, parent);
  b->setObjectName(nombre);
  return b;
}

// The common look of the grids of this window: whole rows are selected and cells are not edited in
// place by Qt. The kit quantity has its own editor, started by EditaCantidadJuego. The selection
// mode is left to each page.
QTableView* Grid(const QString& nombre, QWidget* parent) {
  auto* g = new QTableView(parent);
  g->setObjectName(nombre);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->setVisible(false);
  g->verticalHeader()->setDefaultSectionSize(24);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// A radio group: a group box with one button per item, numbered in order.
QGroupBox* Radios(const QString& nombre, const QString& titulo, const QStringList& items, QButtonGroup*& grupo,
                  QWidget* parent, bool horizontal = false) {
  return ui::CreaGrupoOpciones(parent, {nombre, titulo, items, horizontal ? 0 : 1, nombre}, grupo);
}

// A number with no button is ignored and the earlier choice stays, so an out-of-range value in
// config.ini does no harm: with Orden=9 and seven buttons numbered from 0, the order stays at
// "Clave".
void MarcaRadio(QButtonGroup* grupo, int i) {
  if (QAbstractButton* b = grupo->button(i))
    b->setChecked(true);
}

}  // namespace

// The order of these steps counts: the controls come first, then the attribute edits, which are
// rows of a layout made by CreaControles, and then the settings, which are written into the
// controls. The lists from the database are not read here but on the first show, by
// InicializaModulo.
TfrmArticulos::TfrmArticulos(QWidget* AOwner, bool IsModal) : QDialog(AOwner), FIsModal(IsModal) {
  FSystemStates = {tmCreating};
  setObjectName(QStringLiteral("frmArticulos"));
  setWindowTitle(QStringLiteral("Artículos"));
  CreaControles();
  // FormCreate
  FAperturaStatus = {};
  sAutoCode.clear();
  CreaEditsAtributos();
  CargaConfiguracion();
  sUsuario = rezConsts::sLoginUsuarioActual;
  iUsuario = rezConsts::iUsuarioActual;
  ControlFocus = nullptr;
  FSystemStates = {};
  pgeOpciones->setCurrentWidget(tabPrecios);
}

TfrmArticulos::~TfrmArticulos() {
  // The in-place editor's box lives on the kit grid; let it go first.
  FEditLink.reset();
}

void TfrmArticulos::CreaControles() {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(2, 2, 2, 2);
  pgeArticulos = new QTabWidget(this);
  pgeArticulos->setObjectName(QStringLiteral("pgeArticulos"));
  raiz->addWidget(pgeArticulos);

  // --- Tab "Datos" ---
  tabDatos = new QWidget;
  tabDatos->setObjectName(QStringLiteral("tabDatos"));
  auto* datos = new QVBoxLayout(tabDatos);

  grpArticulo = new QGroupBox(QStringLiteral("Artículo"), tabDatos);
  grpArticulo->setObjectName(QStringLiteral("grpArticulo"));
  auto* ga = new QGridLayout(grpArticulo);
  txtCodigo = Edit(QStringLiteral("txtCodigo"), 20, grpArticulo);
  ui::MayusculasAlEditar(txtCodigo);
  const QIcon aviso = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  ImageValidaCodigo = new QLabel(grpArticulo);
  ImageValidaCodigo->setObjectName(QStringLiteral("ImageValidaCodigo"));
  ImageValidaCodigo->setPixmap(aviso.pixmap(16, 16));
  ImageValidaCodigo->hide();
  txtDescripCorta = Edit(QStringLiteral("txtDescripCorta"), 50, grpArticulo);
  ui::MayusculasAlEditar(txtDescripCorta);
  // The limit of 100 is the width of articulos.desc_larga, the same one kLargoDescLarga states for
  // the searches; the two have to change together.
  txtDescripLarga = Edit(QStringLiteral("txtDescripLarga"), 100, grpArticulo);
  ui::MayusculasAlEditar(txtDescripLarga);
  ImageValidaDescripcion = new QLabel(grpArticulo);
  ImageValidaDescripcion->setObjectName(QStringLiteral("ImageValidaDescripcion"));
  ImageValidaDescripcion->setPixmap(aviso.pixmap(16, 16));
  ImageValidaDescripcion->hide();
  txtFechaCap = Edit(QStringLiteral("txtFechaCap"), 0, grpArticulo);
  txtFechaCap->setReadOnly(true);
  cmbEstatus = Combo(QStringLiteral("cmbEstatus"), grpArticulo);
  cmbEstatus->addItems({QStringLiteral("ACTIVO"), QStringLiteral("INACTIVO")});
  cmbUnidades = Combo(QStringLiteral("cmbUnidades"), grpArticulo);
  cmbCategorias = Combo(QStringLiteral("cmbCategorias"), grpArticulo);
  cmbDeptos = Combo(QStringLiteral("cmbDeptos"), grpArticulo);
  cmbUbicacion = Combo(QStringLiteral("cmbUbicacion"), grpArticulo);
  txtClaveSat = Edit(QStringLiteral("txtClaveSat"), 10, grpArticulo);
  btnClaveSat = Boton(QStringLiteral("btnClaveSat"), QStringLiteral("..."), grpArticulo);
  txtObjetoImpuesto = Edit(QStringLiteral("txtObjetoImpuesto"), 100, grpArticulo);
  btnObjetoImpuesto = Boton(QStringLiteral("btnObjetoImpuesto"), QStringLiteral("..."), grpArticulo);
  txtClaveObjetoImpuesto = Edit(QStringLiteral("txtClaveObjetoImpuesto"), 5, grpArticulo);
  txtClaveObjetoImpuesto->setReadOnly(true);

  ga->addWidget(Etiqueta(QStringLiteral("Código:"), grpArticulo), 0, 0);
  ga->addWidget(txtCodigo, 0, 1);
  ga->addWidget(ImageValidaCodigo, 0, 2);
  ga->addWidget(Etiqueta(QStringLiteral("Fecha de captura:"), grpArticulo), 0, 3);
  ga->addWidget(txtFechaCap, 0, 4);
  ga->addWidget(Etiqueta(QStringLiteral("Estatus:"), grpArticulo), 0, 5);
  ga->addWidget(cmbEstatus, 0, 6);
  ga->addWidget(Etiqueta(QStringLiteral("Descripción corta:"), grpArticulo), 1, 0);
  ga->addWidget(txtDescripCorta, 1, 1, 1, 4);
  ga->addWidget(Etiqueta(QStringLiteral("Unidad:"), grpArticulo), 1, 5);
  ga->addWidget(cmbUnidades, 1, 6);
  ga->addWidget(Etiqueta(QStringLiteral("Descripción larga:"), grpArticulo), 2, 0);
  ga->addWidget(txtDescripLarga, 2, 1, 1, 4);
  ga->addWidget(ImageValidaDescripcion, 2, 2);
  ga->addWidget(Etiqueta(QStringLiteral("Categoría:"), grpArticulo), 2, 5);
  ga->addWidget(cmbCategorias, 2, 6);
  ga->addWidget(Etiqueta(QStringLiteral("Clave SAT:"), grpArticulo), 3, 0);
  auto* sat = new QHBoxLayout;
  sat->addWidget(txtClaveSat);
  sat->addWidget(btnClaveSat);
  ga->addLayout(sat, 3, 1);
  ga->addWidget(Etiqueta(QStringLiteral("Objeto de impuesto:"), grpArticulo), 3, 3);
  auto* obj = new QHBoxLayout;
  obj->addWidget(txtObjetoImpuesto);
  obj->addWidget(btnObjetoImpuesto);
  obj->addWidget(txtClaveObjetoImpuesto);
  ga->addLayout(obj, 3, 4);
  ga->addWidget(Etiqueta(QStringLiteral("Departamento:"), grpArticulo), 3, 5);
  ga->addWidget(cmbDeptos, 3, 6);
  ga->addWidget(Etiqueta(QStringLiteral("Ubicación:"), grpArticulo), 4, 5);
  ga->addWidget(cmbUbicacion, 4, 6);
  // The warning icon of the long description sits at its right end, over the edit.
  ga->removeWidget(ImageValidaDescripcion);
  ga->addWidget(ImageValidaDescripcion, 2, 4, Qt::AlignRight);
  datos->addWidget(grpArticulo);

  auto* botones = new QHBoxLayout;
  btnInsertar = Boton(QStringLiteral("btnInsertar"), QStringLiteral("Insertar"), tabDatos);
  btnEliminar = Boton(QStringLiteral("btnEliminar"), QStringLiteral("Eliminar"), tabDatos);
  btnModificar = Boton(QStringLiteral("btnModificar"), QStringLiteral("Modificar"), tabDatos);
  btnGuardar = Boton(QStringLiteral("btnGuardar"), QStringLiteral("Guardar"), tabDatos);
  btnCancelar = Boton(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"), tabDatos);
  for (QPushButton* b : {btnInsertar, btnEliminar, btnModificar, btnGuardar, btnCancelar})
    botones->addWidget(b);
  botones->addStretch();
  datos->addLayout(botones);
  btnGuardar->setDefault(true);

  pgeOpciones = new QTabWidget(tabDatos);
  pgeOpciones->setObjectName(QStringLiteral("pgeOpciones"));
  pgeOpciones->addTab(CreaPaginaPrecios(), QStringLiteral("Precios"));
  tabAtributos = new QWidget;
  tabAtributos->setObjectName(QStringLiteral("tabAtributos"));
  {
    auto* l = new QVBoxLayout(tabAtributos);
    grpAtributos = new QGroupBox(QStringLiteral("Atributos"), tabAtributos);
    grpAtributos->setObjectName(QStringLiteral("grpAtributos"));
    // The layout is left empty here. CreaEditsAtributos adds the rows and casts the layout of the
    // group to QFormLayout, so it has to remain of that type.
    new QFormLayout(grpAtributos);
    l->addWidget(grpAtributos);
    l->addStretch();
  }
  pgeOpciones->addTab(tabAtributos, QStringLiteral("Atributos"));
  pgeOpciones->addTab(CreaPaginaKits(), QStringLiteral("Kits"));
  pgeOpciones->addTab(CreaPaginaInventario(), QStringLiteral("Inventario"));
  pgeOpciones->addTab(CreaPaginaCodigos(), QStringLiteral("Códigos Alternos"));
  pgeOpciones->addTab(CreaPaginaProveedores(), QStringLiteral("Proveedores"));
  // Quantity prices live in MultiPrecios, which this window only searches: the page stays hidden.
  tabMultiPrecios = new QWidget;
  tabMultiPrecios->setObjectName(QStringLiteral("tabMultiPrecios"));
  pgeOpciones->addTab(tabMultiPrecios, QStringLiteral("Multi-Precios"));
  pgeOpciones->setTabVisible(pgeOpciones->indexOf(tabMultiPrecios), false);
  tabImagenes = new QWidget;
  tabImagenes->setObjectName(QStringLiteral("tabImagenes"));
  {
    auto* l = new QVBoxLayout(tabImagenes);
    l->setContentsMargins(0, 0, 0, 0);
    // While a new article is typed iClave still holds the one shown before: the page must
    // not act on that one.
    pagImagenes = new ImagenesArticulo::TPaginaImagenes(
        [this] { return FSystemStates.contains(tmInsert) ? 0 : iClave; }, tabImagenes);
    l->addWidget(pagImagenes);
  }
  pgeOpciones->addTab(tabImagenes, QStringLiteral("Imágenes"));
  datos->addWidget(pgeOpciones, 1);
  pgeArticulos->addTab(tabDatos, QStringLiteral("Datos"));

  // --- Tab "Búsqueda" ---
  pgeArticulos->addTab(CreaTabBusqueda(), QStringLiteral("Búsqueda"));

  // --- Handlers ---
  connect(btnInsertar, &QPushButton::clicked, this, [this] { Protege([this] { btnInsertarClick(); }); });
  // The command buttons run their handler through Protege, so an exception thrown in a handler,
  // from the database for instance, ends in an error box and does not escape into Qt's event loop.
  connect(btnModificar, &QPushButton::clicked, this, [this] { Protege([this] { btnModificarClick(); }); });
  connect(btnGuardar, &QPushButton::clicked, this, [this] { Protege([this] { btnGuardarClick(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { Protege([this] { btnCancelarClick(); }); });
  connect(btnEliminar, &QPushButton::clicked, this, [this] { Protege([this] { btnEliminarClick(); }); });
  connect(btnClaveSat, &QPushButton::clicked, this, [this] { Protege([this] { btnClaveSatClick(); }); });
  connect(btnObjetoImpuesto, &QPushButton::clicked, this,
          [this] { Protege([this] { txtObjetoImpuestoSubEditButton0Click(); }); });
  // Choosing another unit can show or hide the kit page and switch off stock control. The loading
  // code blocks this signal while it sets the unit and calls ActualizaPestanaKits itself once the
  // other fields are in place.
  connect(cmbUnidades, &QComboBox::currentIndexChanged, this, [this] { Protege([this] { ActualizaPestanaKits(); }); });
  // These controls have a branch of their own in eventFilter. The loop stands after the creation
  // of the pages because txtCodigoAlt and lstJuego are made there; the attribute edits install the
  // filter themselves in CreaEditsAtributos. The casts give the braced list one common pointer
  // type.
  for (QWidget* w : {static_cast<QWidget*>(txtCodigo), static_cast<QWidget*>(txtDescripCorta),
                     static_cast<QWidget*>(txtDescripLarga), static_cast<QWidget*>(txtClaveSat),
                     static_cast<QWidget*>(txtCodigoAlt), static_cast<QWidget*>(lstJuego)})
    w->installEventFilter(this);
  // The kit grid losing the focus ends its in-place edit, so a quantity typed and left
  // unconfirmed is applied.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ahora) {
    // The message comes back through event(), which ends the edit if it is still open. The editor
    // is destroyed there and not inside the focus change that is moving away from it. The box
    // itself, the grid and its child widgets do not count as leaving.
    if (FEditLink && ahora && ahora != FEditLink->Edit() && ahora != lstJuego && !lstJuego->isAncestorOf(ahora))
      Mensajes::PostMessageVentana(this, 1810);
  });
  // The search tab and the data tab share one dialog, and a dialog has one default button, so the
  // role moves with the tab shown.
  connect(pgeArticulos, &QTabWidget::currentChanged, this, [this](int) {
    // Enter searches on the search tab and saves on the data tab.
    HazDefault(pgeArticulos->currentWidget() == tabBusqueda ? btnBuscar : btnGuardar);
  });
}

QWidget* TfrmArticulos::CreaPaginaPrecios() {
  tabPrecios = new QWidget;
  tabPrecios->setObjectName(QStringLiteral("tabPrecios"));
  auto* l = new QGridLayout(tabPrecios);

  auto* costos = new QFormLayout;
  txtUltimoCos = new TEditImporte(2, tabPrecios);
  txtUltimoCos->setObjectName(QStringLiteral("txtUltimoCos"));
  txtCostoProm = new TEditImporte(2, tabPrecios);
  txtCostoProm->setObjectName(QStringLiteral("txtCostoProm"));
  txtCostoProm->setEnabled(false);
  lblCosto = new QLabel(tabPrecios);
  lblCosto->setObjectName(QStringLiteral("lblCosto"));
  costos->addRow(QStringLiteral("Último c&osto:"), txtUltimoCos);
  costos->addRow(QStringLiteral("Costo promedio:"), txtCostoProm);
  costos->addRow(QString(), lblCosto);
  l->addLayout(costos, 0, 0);

  auto* precios = new QFormLayout;
  txtPrecioPublico = new TEditImporte(2, tabPrecios);
  txtPrecioPublico->setObjectName(QStringLiteral("txtPrecioPublico"));
  // This field is hidden and cannot be written in, yet it is in use: it stores the net price
  // between calculations. LeePrecios takes PrecioNeto from it and EscribePrecios puts the result
  // back, so removing it would lose the net price.
  txtPrecio1 = new TEditImporte(3, tabPrecios);
  txtPrecio1->setObjectName(QStringLiteral("txtPrecio1"));
  txtPrecio1->setReadOnly(true);
  txtPrecio1->setEnabled(false);
  txtPrecio1->hide();
  chkPorcentaje = new QCheckBox(QStringLiteral("Precio por Margen de Utilidad:"), tabPrecios);
  chkPorcentaje->setObjectName(QStringLiteral("chkPorcentaje"));
  txtPorcentaje = new TEditImporte(2, tabPrecios);
  txtPorcentaje->setObjectName(QStringLiteral("txtPorcentaje"));
  btnCalculateMargen = Boton(QStringLiteral("btnCalculateMargen"), QStringLiteral("Calcular %"), tabPrecios);
  // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
  // it. Switched off, Enter stays with the default button of the window.
  btnCalculateMargen->setAutoDefault(false);
  btnCalculateMargen->hide();
  lblPrecioPublico = new QLabel(QStringLiteral("Precio público:"), tabPrecios);
  lblPrecio2 = new QLabel(QStringLiteral("Precio &2:"), tabPrecios);
  lblPrecio3 = new QLabel(QStringLiteral("Precio &3:"), tabPrecios);
  lblPrecio4 = new QLabel(QStringLiteral("Precio &4:"), tabPrecios);
  lblPrecio2->setObjectName(QStringLiteral("lblPrecio2"));
  lblPrecio3->setObjectName(QStringLiteral("lblPrecio3"));
  lblPrecio4->setObjectName(QStringLiteral("lblPrecio4"));
  txtPrecio2 = new TEditImporte(2, tabPrecios);
  txtPrecio2->setObjectName(QStringLiteral("txtPrecio2"));
  txtPrecio3 = new TEditImporte(2, tabPrecios);
  txtPrecio3->setObjectName(QStringLiteral("txtPrecio3"));
  txtPrecio4 = new TEditImporte(2, tabPrecios);
  txtPrecio4->setObjectName(QStringLiteral("txtPrecio4"));
  lblPrecio2->setBuddy(txtPrecio2);
  lblPrecio3->setBuddy(txtPrecio3);
  lblPrecio4->setBuddy(txtPrecio4);
  auto* margen = new QHBoxLayout;
  margen->addWidget(chkPorcentaje);
  margen->addWidget(txtPorcentaje);
  margen->addWidget(btnCalculateMargen);
  precios->addRow(margen);
  precios->addRow(lblPrecioPublico, txtPrecioPublico);
  precios->addRow(lblPrecio2, txtPrecio2);
  precios->addRow(lblPrecio3, txtPrecio3);
  precios->addRow(lblPrecio4, txtPrecio4);
  chkDescAuto = new QCheckBox(QStringLiteral("Desc&uento automático"), tabPrecios);
  chkDescAuto->setObjectName(QStringLiteral("chkDescAuto"));
  precios->addRow(chkDescAuto);
  l->addLayout(precios, 0, 1);

  grpImpuestos = new QGroupBox(QStringLiteral("Impuestos"), tabPrecios);
  grpImpuestos->setObjectName(QStringLiteral("grpImpuestos"));
  auto* gi = new QGridLayout(grpImpuestos);
  txtIva = new TEditImporte(2, grpImpuestos);
  txtIva->setObjectName(QStringLiteral("txtIva"));
  txtIeps = new TEditImporte(2, grpImpuestos);
  txtIeps->setObjectName(QStringLiteral("txtIeps"));
  gi->addWidget(new QLabel(QStringLiteral("IVA:"), grpImpuestos), 0, 0);
  gi->addWidget(txtIva, 0, 1);
  gi->addWidget(new QLabel(QStringLiteral("IEPS:"), grpImpuestos), 1, 0);
  gi->addWidget(txtIeps, 1, 1);
  lstImpuestos = Grid(QStringLiteral("lstImpuestos"), grpImpuestos);
  lstImpuestos->setSelectionMode(QAbstractItemView::SingleSelection);
  // The model reads ImpuestosManager directly, with no copy of the list. RefrescaImpuestos has to
  // follow a change of that list.
  modeloImpuestos_ = new TModeloLista<TImpuesto>(
      [this] { return ImpuestosManager.Count(); }, [this](int i) { return ImpuestosManager.Items(i); },
      {{QStringLiteral("Nombre"), Texto<TImpuesto>([](const TImpuesto& t) { return t.Nombre(); })},
       {QStringLiteral("Impuesto"), Monto<TImpuesto>([](const TImpuesto& t) { return t.Impuesto(); })}},
      this);
  lstImpuestos->setModel(modeloImpuestos_);
  btnAgregarImpuesto = Boton(QStringLiteral("btnAgregarImpuesto"), QStringLiteral("Agregar"), grpImpuestos);
  btnDeleteImpuesto = Boton(QStringLiteral("btnDeleteImpuesto"), QStringLiteral("Eliminar"), grpImpuestos);
  gi->addWidget(lstImpuestos, 0, 2, 3, 1);
  auto* bi = new QVBoxLayout;
  bi->addWidget(btnAgregarImpuesto);
  bi->addWidget(btnDeleteImpuesto);
  bi->addStretch();
  gi->addLayout(bi, 0, 3, 3, 1);
  l->addWidget(grpImpuestos, 1, 0, 1, 2);
  l->setRowStretch(2, 1);

  // Every edit recalculates the other money fields at once.
  connect(txtPorcentaje, &TEditImporte::Tecleado, this, [this] { Protege([this] { txtPorcentajeChange(); }); });
  // Typing and a changed value are two separate signals. For the percentage both lead to the same
  // calculation; the cost and the taxes have a handler for each, because the two cases are
  // calculated differently.
  connect(txtPorcentaje, &TEditImporte::ValorCambiado, this, [this] { Protege([this] { txtPorcentajeChange(); }); });
  connect(txtUltimoCos, &TEditImporte::Tecleado, this, [this] { Protege([this] { txtUltimoCosChange(); }); });
  connect(txtUltimoCos, &TEditImporte::ValorCambiado, this,
          [this] { Protege([this] { txtUltimoCosValueChanged(); }); });
  for (TEditImporte* t : {txtIva, txtIeps}) {
    connect(t, &TEditImporte::Tecleado, this, [this] { Protege([this] { txtIvaChange(); }); });
    connect(t, &TEditImporte::ValorCambiado, this, [this] { Protege([this] { txtIvaValueChanged(); }); });
  }
  connect(txtPrecioPublico, &TEditImporte::Tecleado, this, [this] { Protege([this] { txtPrecioPublicoChange(); }); });
  connect(txtPrecioPublico, &TEditImporte::ValorCambiado, this,
          [this] { Protege([this] { txtPrecioPublicoChange(); }); });
  // Connected to clicked and not to toggled: CargaArticulo sets the box with setChecked, and
  // loading an article must not recalculate the prices it has just read.
  connect(chkPorcentaje, &QCheckBox::clicked, this, [this] { Protege([this] { chkPorcentajeClick(); }); });
  connect(btnCalculateMargen, &QPushButton::clicked, this, [this] { Protege([this] { btnCalculateMargenClick(); }); });
  connect(btnAgregarImpuesto, &QPushButton::clicked, this, [this] { Protege([this] { btnAgregarImpuestoClick(); }); });
  connect(btnDeleteImpuesto, &QPushButton::clicked, this, [this] { Protege([this] { btnDeleteImpuestoClick(); }); });
  // The selection model is created by setModel, so this connection has to come after it; made
  // earlier it would listen to an object the view no longer uses.
  connect(lstImpuestos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { lstImpuestosChange(); });
  return tabPrecios;
}

QWidget* TfrmArticulos::CreaPaginaKits() {
  tabKits = new QWidget;
  tabKits->setObjectName(QStringLiteral("tabKits"));
  auto* l = new QGridLayout(tabKits);
  lstJuego = Grid(QStringLiteral("lstJuego"), tabKits);
  lstJuego->setSelectionMode(QAbstractItemView::ExtendedSelection);
  using M = TModeloLista<TJuegoItem>;
  // The two nameless columns have no function and stay blank. "Cantidad" stands at position 4
  // counting from zero, and kColumnaCantidadJuego has to name that same position, because the
  // editor and lstJuegoNewText find the quantity through it.
  modeloJuego_ =
      new M([this] { return int(FJuego.size()); }, [this](int i) { return FJuego[size_t(i)].get(); },
            {{QString(), {}},
             {QString(), {}},
             {QStringLiteral("Código"), Texto<TJuegoItem>([](const TJuegoItem& j) { return j.Codigo; })},
             {QStringLiteral("Descripción"), Texto<TJuegoItem>([](const TJuegoItem& j) { return j.Descripcion; })},
             {QStringLiteral("Cantidad"), Monto<TJuegoItem>([](const TJuegoItem& j) { return j.Cantidad; })},
             {QStringLiteral("Precio"), Monto<TJuegoItem>([](const TJuegoItem& j) { return j.Precio; })},
             {QStringLiteral("Total"), Monto<TJuegoItem>([](const TJuegoItem& j) { return j.TotalPrecio; })}},
            this);
  lstJuego->setModel(modeloJuego_);
  lstJuego->setColumnWidth(0, 4);
  lstJuego->setColumnWidth(1, 4);
  lstJuego->setColumnWidth(3, 320);
  btnkAgregar = Boton(QStringLiteral("btnkAgregar"), QStringLiteral("Agregar"), tabKits);
  btnkEliminar = Boton(QStringLiteral("btnkEliminar"), QStringLiteral("Eliminar"), tabKits);
  txtkCosto = Edit(QStringLiteral("txtkCosto"), 0, tabKits);
  txtkCosto->setEnabled(false);
  txtkCosto->setAlignment(Qt::AlignRight);
  txtkPrecio = Edit(QStringLiteral("txtkPrecio"), 0, tabKits);
  txtkPrecio->setEnabled(false);
  txtkPrecio->setAlignment(Qt::AlignRight);
  l->addWidget(lstJuego, 0, 0, 1, 4);
  auto* b = new QVBoxLayout;
  b->addWidget(btnkAgregar);
  b->addWidget(btnkEliminar);
  b->addStretch();
  l->addLayout(b, 0, 4);
  l->addWidget(new QLabel(QStringLiteral("Costo Total:"), tabKits), 1, 0);
  l->addWidget(txtkCosto, 1, 1);
  l->addWidget(new QLabel(QStringLiteral("Precio Total:"), tabKits), 1, 2);
  l->addWidget(txtkPrecio, 1, 3);
  connect(btnkAgregar, &QPushButton::clicked, this, [this] { Protege([this] { btnkAgregarClick(); }); });
  connect(btnkEliminar, &QPushButton::clicked, this, [this] { Protege([this] { btnkEliminarClick(); }); });
  // Of the columns of the kit grid, a double click opens the editor on the quantity alone; code,
  // description, price and totals come from the component and are not typed.
  connect(lstJuego, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.column() == ArticulosTypes::kColumnaCantidadJuego)
      EditaCantidadJuego(i.row());
  });
  connect(lstJuego->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    synlog::Log(synlog::sllInfo, QStringLiteral("Node Asignado"));
    // Moving to another line ends the edit, as the arrow keys of the editor do.
    if (FEditLink)
      TerminaEdicionJuego(true);
  });
  return tabKits;
}

QWidget* TfrmArticulos::CreaPaginaInventario() {
  tabInventario = new QWidget;
  tabInventario->setObjectName(QStringLiteral("tabInventario"));
  auto* l = new QVBoxLayout(tabInventario);
  chkCantidad = new QCheckBox(QStringLiteral("&Controlar existencia"), tabInventario);
  chkCantidad->setObjectName(QStringLiteral("chkCantidad"));
  l->addWidget(chkCantidad);
  grpExistencia = new QGroupBox(QStringLiteral("Existencia"), tabInventario);
  grpExistencia->setObjectName(QStringLiteral("grpExistencia"));
  auto* f = new QFormLayout(grpExistencia);
  txtExistencia = new TEditImporte(2, grpExistencia);
  txtExistencia->setObjectName(QStringLiteral("txtExistencia"));
  txtMaximo = new TEditImporte(2, grpExistencia);
  txtMaximo->setObjectName(QStringLiteral("txtMaximo"));
  txtMinimo = new TEditImporte(2, grpExistencia);
  txtMinimo->setObjectName(QStringLiteral("txtMinimo"));
  txtFaltanteMinimo = Edit(QStringLiteral("txtFaltanteMinimo"), 0, grpExistencia);
  txtFaltanteMaximo = Edit(QStringLiteral("txtFaltanteMaximo"), 0, grpExistencia);
  txtSobregirada = Edit(QStringLiteral("txtSobregirada"), 0, grpExistencia);
  // These three fields are results. CalculaFaltantes fills them from stock, minimum and maximum,
  // and LeeRegistro does not read them, so they are not part of what is saved.
  for (QLineEdit* e : {txtFaltanteMinimo, txtFaltanteMaximo, txtSobregirada}) {
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
  }
  f->addRow(QStringLiteral("Existencia:"), txtExistencia);
  f->addRow(QStringLiteral("Máximo:"), txtMaximo);
  f->addRow(QStringLiteral("Mínimo:"), txtMinimo);
  f->addRow(QStringLiteral("Faltante para el mínimo:"), txtFaltanteMinimo);
  f->addRow(QStringLiteral("Faltante para el máximo:"), txtFaltanteMaximo);
  f->addRow(QStringLiteral("Existencia sobregirada:"), txtSobregirada);
  l->addWidget(grpExistencia);
  chkUseSN = new QCheckBox(QStringLiteral("Controlar números de serie"), tabInventario);
  chkUseSN->setObjectName(QStringLiteral("chkUseSN"));
  l->addWidget(chkUseSN);
  l->addStretch();
  // The shortages are worked out when one of the three fields is left, not at each keystroke.
  // EjecutaSalida emits the same signal by hand when the window is not active.
  for (TEditImporte* t : {txtExistencia, txtMaximo, txtMinimo})
    connect(t, &TEditImporte::Salida, this, [this] { CalculaFaltantes(); });
  // The box and the unit together decide whether the stock group can be used, so the click runs
  // the method that weighs both.
  connect(chkCantidad, &QCheckBox::clicked, this, [this] { Protege([this] { ActualizaPestanaKits(); }); });
  return tabInventario;
}

QWidget* TfrmArticulos::CreaPaginaCodigos() {
  tabCodigos = new QWidget;
  tabCodigos->setObjectName(QStringLiteral("tabCodigos"));
  auto* l = new QGridLayout(tabCodigos);
  txtCodigoAlt = Edit(QStringLiteral("txtCodigoAlt"), 20, tabCodigos);
  ui::MayusculasAlEditar(txtCodigoAlt);
  btnCodigoAltAdd = Boton(QStringLiteral("btnCodigoAltAdd"), QStringLiteral("Agregar"), tabCodigos);
  lstCodigos = Grid(QStringLiteral("lstCodigos"), tabCodigos);
  lstCodigos->setSelectionMode(QAbstractItemView::ExtendedSelection);
  modeloCodigos_ = new TModeloLista<TCodigoItem>(
      [this] { return int(FCodigos.size()); }, [this](int i) { return FCodigos[size_t(i)].get(); },
      {{QStringLiteral("Código"), Texto<TCodigoItem>([](const TCodigoItem& c) { return c.Codigo; })}}, this);
  lstCodigos->setModel(modeloCodigos_);
  mnuDeleteCodigoItem = new QAction(QStringLiteral("Eliminar"), lstCodigos);
  mnuDeleteCodigoItem->setObjectName(QStringLiteral("mnuDeleteCodigoItem"));
  mnuDeleteCodigoItem->setShortcut(QKeySequence::Delete);
  // The shortcut works while the list itself has the focus. With the default context, Delete would
  // be taken from the text fields of the window, where it has to erase characters.
  mnuDeleteCodigoItem->setShortcutContext(Qt::WidgetShortcut);
  lstCodigos->addAction(mnuDeleteCodigoItem);
  lstCodigos->setContextMenuPolicy(Qt::ActionsContextMenu);
  l->addWidget(new QLabel(QStringLiteral("Código:"), tabCodigos), 0, 0);
  l->addWidget(txtCodigoAlt, 0, 1);
  l->addWidget(btnCodigoAltAdd, 0, 2);
  l->addWidget(lstCodigos, 1, 0, 1, 3);
  connect(btnCodigoAltAdd, &QPushButton::clicked, this, [this] { Protege([this] { btnCodigoAltAddClick(); }); });
  connect(mnuDeleteCodigoItem, &QAction::triggered, this, [this] { mnuDeleteCodigoItemClick(); });
  return tabCodigos;
}

QWidget* TfrmArticulos::CreaPaginaProveedores() {
  tabProveedores = new QWidget;
  tabProveedores->setObjectName(QStringLiteral("tabProveedores"));
  auto* l = new QHBoxLayout(tabProveedores);
  lstProveedores = Grid(QStringLiteral("lstProveedores"), tabProveedores);
  lstProveedores->setSelectionMode(QAbstractItemView::ExtendedSelection);
  modeloProveedores_ = new TModeloLista<TProveedorItem>(
      [this] { return int(FProveedores.size()); }, [this](int i) { return FProveedores[size_t(i)].get(); },
      {{QStringLiteral("Nombre"), Texto<TProveedorItem>([](const TProveedorItem& p) { return p.Nombre; })},
       {QStringLiteral("Ultimo Costo"), Monto<TProveedorItem>([](const TProveedorItem& p) { return p.Costo; })}},
      this);
  lstProveedores->setModel(modeloProveedores_);
  lstProveedores->setColumnWidth(0, 320);
  btnAddProv = Boton(QStringLiteral("btnAddProv"), QStringLiteral("Agregar"), tabProveedores);
  btnModProv = Boton(QStringLiteral("btnModProv"), QStringLiteral("Modificar"), tabProveedores);
  btnDelProv = Boton(QStringLiteral("btnDelProv"), QStringLiteral("Eliminar"), tabProveedores);
  l->addWidget(lstProveedores, 1);
  auto* b = new QVBoxLayout;
  b->addWidget(btnAddProv);
  b->addWidget(btnModProv);
  b->addWidget(btnDelProv);
  b->addStretch();
  l->addLayout(b);
  connect(btnAddProv, &QPushButton::clicked, this, [this] { Protege([this] { btnAddProvClick(); }); });
  connect(btnModProv, &QPushButton::clicked, this, [this] { Protege([this] { btnModProvClick(); }); });
  connect(btnDelProv, &QPushButton::clicked, this, [this] { Protege([this] { btnDelProvClick(); }); });
  // The modify and delete buttons depend on there being a current supplier, so moving through the
  // list re-evaluates them.
  connect(lstProveedores->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { lstProveedoresChange(); });
  return tabProveedores;
}

QWidget* TfrmArticulos::CreaTabBusqueda() {
  tabBusqueda = new QWidget;
  tabBusqueda->setObjectName(QStringLiteral("tabBusqueda"));
  auto* l = new QVBoxLayout(tabBusqueda);

  grpFiltros = new QGroupBox(QStringLiteral("Filtros de Búsqueda"), tabBusqueda);
  grpFiltros->setObjectName(QStringLiteral("grpFiltros"));
  auto* gf = new QGridLayout(grpFiltros);
  // Builds one search filter: the check box and, at its right, the control with the value, hidden
  // until the box is ticked. It listens to toggled so that ticking the box from the saved settings
  // shows the control too. Without a control the box is a plain yes/no condition.
  auto filtro = [&](QCheckBox*& chk, const QString& nombre, const QString& texto, QWidget* control, int fila, int col) {
    chk = new QCheckBox(texto, grpFiltros);
    chk->setObjectName(nombre);
    gf->addWidget(chk, fila, col);
    if (control) {
      gf->addWidget(control, fila, col + 1);
      control->setVisible(false);
      connect(chk, &QCheckBox::toggled, control, [control](bool on) { control->setVisible(on); });
    }
  };
  txtCodigoBusq = Edit(QStringLiteral("txtCodigoBusq"), 20, grpFiltros);
  ui::MayusculasAlEditar(txtCodigoBusq);
  cmbCategBusq = Combo(QStringLiteral("cmbCategBusq"), grpFiltros);
  cmbDeptoBusq = Combo(QStringLiteral("cmbDeptoBusq"), grpFiltros);
  cmbProvDesc = Combo(QStringLiteral("cmbProvDesc"), grpFiltros);
  cmbUbicacionBusq = Combo(QStringLiteral("cmbUbicacionBusq"), grpFiltros);
  txtDescripBusq = Edit(QStringLiteral("txtDescripBusq"), 0, grpFiltros);
  ui::MayusculasAlEditar(txtDescripBusq);
  cmbCatalogo = Combo(QStringLiteral("cmbCatalogo"), grpFiltros);
  cmbColor = Combo(QStringLiteral("cmbColor"), grpFiltros);
  cmbMarca = Combo(QStringLiteral("cmbMarca"), grpFiltros);
  cmbModelo = Combo(QStringLiteral("cmbModelo"), grpFiltros);
  cmbTalla = Combo(QStringLiteral("cmbTalla"), grpFiltros);
  filtro(chkCodigoBusq, QStringLiteral("chkCodigoBusq"), QStringLiteral("Có&digo:"), txtCodigoBusq, 0, 0);
  filtro(chkCategBusq, QStringLiteral("chkCategBusq"), QStringLiteral("Ca&tegoría:"), cmbCategBusq, 1, 0);
  filtro(chkDeptoBusq, QStringLiteral("chkDeptoBusq"), QStringLiteral("Departame&nto:"), cmbDeptoBusq, 2, 0);
  filtro(chkProvBusq, QStringLiteral("chkProvBusq"), QStringLiteral("Prov&eedor:"), cmbProvDesc, 3, 0);
  filtro(chkUbicacionBusq, QStringLiteral("chkUbicacionBusq"), QStringLiteral("Ubicación:"), cmbUbicacionBusq, 4, 0);
  filtro(chkDescripBusq, QStringLiteral("chkDescripBusq"), QStringLiteral("Descri&pción:"), txtDescripBusq, 5, 0);
  filtro(chkCatalogo, QStringLiteral("chkCatalogo"), QStringLiteral("Catálogo:"), cmbCatalogo, 0, 2);
  filtro(chkColor, QStringLiteral("chkColor"), QStringLiteral("Color:"), cmbColor, 1, 2);
  filtro(chkMarca, QStringLiteral("chkMarca"), QStringLiteral("Marca:"), cmbMarca, 2, 2);
  filtro(chkModelo, QStringLiteral("chkModelo"), QStringLiteral("Modelo:"), cmbModelo, 3, 2);
  filtro(chkTalla, QStringLiteral("chkTalla"), QStringLiteral("Talla:"), cmbTalla, 4, 2);
  filtro(chkConExistencia, QStringLiteral("chkConExistencia"), QStringLiteral("Solo Artículos con Existencias"),
         nullptr, 5, 2);
  filtro(chkConEquivalencias, QStringLiteral("chkConEquivalencias"),
         QStringLiteral("Solo Artículos con Equivalencias."), nullptr, 6, 2);
  filtro(chkConMultiprecios, QStringLiteral("chkConMultiprecios"),
         QStringLiteral("Solo articulos que tengan Multiprecios."), nullptr, 6, 0);
  // The warehouse has no check box because the search is made in one warehouse at a time: the
  // stock and the location listed are those of cveAlmacenActivo.
  cmbAlmacen = Combo(QStringLiteral("cmbAlmacen"), grpFiltros);
  gf->addWidget(new QLabel(QStringLiteral("Almacén:"), grpFiltros), 7, 0);
  gf->addWidget(cmbAlmacen, 7, 1);
  gf->setColumnStretch(1, 1);
  gf->setColumnStretch(3, 1);

  auto* opciones = new QHBoxLayout;
  opciones->addWidget(grpFiltros, 1);
  rdgOrden = Radios(
      QStringLiteral("rdgOrden"), QStringLiteral("Orden"),
      {QStringLiteral("Clave"), QStringLiteral("Cód&igo"), QStringLiteral("Desc&ripción"), QStringLiteral("Cate&goría"),
       QStringLiteral("Departa&mento"), QStringLiteral("Ubicación"), QStringLiteral("Existencia")},
      rdgOrdenItems, tabBusqueda);
  MarcaRadio(rdgOrdenItems, 0);
  opciones->addWidget(rdgOrden);
  auto* derecha = new QVBoxLayout;
  rgTipoBusqueda = Radios(QStringLiteral("rgTipoBusqueda"), QStringLiteral("Tipo de búsqueda"),
                          {QStringLiteral("Búsqueda exacta"), QStringLiteral("Búsqueda por tokens")},
                          rgTipoBusquedaItems, tabBusqueda);
  MarcaRadio(rgTipoBusquedaItems, 0);
  rgResaltado = Radios(QStringLiteral("rgResaltado"), QStringLiteral("Resaltado"),
                       {QStringLiteral("Por Tipo"), QStringLiteral("Por Existencia")}, rgResaltadoItems, tabBusqueda);
  MarcaRadio(rgResaltadoItems, 1);
  derecha->addWidget(rgTipoBusqueda);
  derecha->addWidget(rgResaltado);
  auto* registros = new QFormLayout;
  txtRegistros = Edit(QStringLiteral("txtRegistros"), 0, tabBusqueda);
  txtRegistros->setReadOnly(true);
  registros->addRow(QStringLiteral("Registros:"), txtRegistros);
  derecha->addLayout(registros);
  derecha->addStretch();
  opciones->addLayout(derecha);
  auto* acciones = new QVBoxLayout;
  btnBuscar = Boton(QStringLiteral("btnBuscar"), QStringLiteral("Buscar"), tabBusqueda);
  btnSeleccionar = Boton(QStringLiteral("btnSeleccionar"), QStringLiteral("Seleccionar"), tabBusqueda);
  btnLimpiar = Boton(QStringLiteral("btnLimpiar"), QStringLiteral("Limpiar"), tabBusqueda);
  btnValidate = Boton(QStringLiteral("btnValidate"), QStringLiteral("Validar Cantidades"), tabBusqueda);
  btnImprimirEtiqueta =
      Boton(QStringLiteral("btnImprimirEtiqueta"), QStringLiteral("Imprimir Etiqueta de Precio"), tabBusqueda);
  for (QPushButton* b : {btnBuscar, btnSeleccionar, btnLimpiar, btnValidate, btnImprimirEtiqueta})
    acciones->addWidget(b);
  acciones->addStretch();
  opciones->addLayout(acciones);
  l->addLayout(opciones);

  // Legend of the row colours.
  auto* leyenda = new QHBoxLayout;
  // Adds a colour swatch and its label to the legend. The swatch is handed back only when the
  // caller passes a place for it: rgResaltadoClick has to hide the one for bulk articles, while
  // the other three stay and merely change their text.
  const auto panel = [&](QFrame** frame, QLabel*& etiqueta, int color, const QString& texto, const QString& nombre) {
    auto* f = new QFrame(tabBusqueda);
    f->setObjectName(QStringLiteral("pnl") + nombre);
    f->setFixedSize(16, 16);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, ColorWindows(color));
    f->setPalette(p);
    etiqueta = new QLabel(texto, tabBusqueda);
    etiqueta->setObjectName(QStringLiteral("lbl") + nombre);
    leyenda->addWidget(f);
    leyenda->addWidget(etiqueta);
    if (frame)
      *frame = f;
  };
  panel(&pnlGranel, lblGranel, ArticulosTypes::clGranel, QStringLiteral("A granel"), QStringLiteral("Granel"));
  panel(nullptr, lblJuego, ArticulosTypes::clJuego, QStringLiteral("Juego"), QStringLiteral("Juego"));
  panel(nullptr, lblNoInventariable, ArticulosTypes::clNoInventariable, QStringLiteral("No inventariable"),
        QStringLiteral("NoInventariable"));
  panel(nullptr, lblNormal, ArticulosTypes::clNormal, QStringLiteral("Normal"), QStringLiteral("Normal"));
  leyenda->addStretch();
  l->addLayout(leyenda);

  lstArticulos = Grid(QStringLiteral("lstArticulos"), tabBusqueda);
  lstArticulos->setSelectionMode(QAbstractItemView::SingleSelection);
  modeloArticulos_ = new TModeloArticulos(ArticulosManager, this);
  lstArticulos->setModel(modeloArticulos_);
  lstArticulos->setColumnWidth(TModeloArticulos::colMargen, 4);
  lstArticulos->setColumnWidth(TModeloArticulos::colVacia, 4);
  lstArticulos->setColumnWidth(TModeloArticulos::colDescripcion, 320);
  lstArticulos->setContextMenuPolicy(Qt::CustomContextMenu);
  // Stays hidden until the menu option for the picture is ticked; mnuMostrarImagenClick shows it
  // and loads the picture of the current row.
  grpImagenPreview = new ImagenesArticulo::TGrupoImagen(tabBusqueda);
  grpImagenPreview->setFixedWidth(240);
  grpImagenPreview->setVisible(false);
  auto* rejilla = new QHBoxLayout;
  rejilla->addWidget(lstArticulos, 1);
  rejilla->addWidget(grpImagenPreview);
  l->addLayout(rejilla, 1);

  PopupTools = new QMenu(this);
  PopupTools->setObjectName(QStringLiteral("PopupTools"));
  mnuSeleccionMultiple = PopupTools->addAction(QStringLiteral("Habilitar Seleccion Múltiple"));
  mnuSeleccionMultiple->setCheckable(true);
  {
    // Table of the label commands: the member that receives the action, its object name, its text
    // and what it runs. The selected keys are collected when the action is triggered, so they are
    // those of the rows selected at that moment.
    const struct {
      QAction** accion;
      const char* nombre;
      const char* texto;
      std::function<void()> comando;
    } etiquetas[] = {
        {&mnuAgregarArticulosEtiquetado, "mnuAgregarArticulosEtiquetado", "Agregar Articulos para Etiquetado",
         [this] { Etiquetas::AgregaArticulosEtiquetado(ClavesSeleccionadas()); }},
        {&mnuLimpiarListaEtiquetado, "mnuLimpiarListaEtiquetado", "Limpiar la lista de Etiquetado",
         [] { Etiquetas::LimpiaListaEtiquetado(); }},
        {&mnuImprimeCodigos, "mnuImprimeCodigos", "Imprime Códigos", [] { Etiquetas::ImprimeCodigos(); }},
        {&mnuImprimeEtiquetas, "mnuImprimeEtiquetas", "Imprime Etiquetas", [] { Etiquetas::ImprimeEtiquetas(); }}};
    for (const auto& e : etiquetas) {
      QAction* accion = PopupTools->addAction(QString::fromUtf8(e.texto));
      accion->setObjectName(QLatin1String(e.nombre));
      // The command is copied into the handler because the table is local to this block and is
      // gone by the time the user opens the menu.
      connect(accion, &QAction::triggered, this, [this, comando = e.comando] { Protege(comando); });
      *e.accion = accion;
    }
  }
  mnuCatalogosAtributos = PopupTools->addMenu(QStringLiteral("Catalogos de Atributos"));
  mnuCatalogosAtributos->setObjectName(QStringLiteral("mnuCatalogosAtributos"));
  {
    const struct {
      QAction** accion;
      const char* nombre;
      const char* texto;
      int tipo;
    } atributos[] = {{&mnuCatCatalogos, "mnuCatCatalogos", "Catálogos", Catalogos::tcCatalogos},
                     {&mnuCatColores, "mnuCatColores", "Colores", Catalogos::tcColores},
                     {&mnuCatMarcas, "mnuCatMarcas", "Marcas", Catalogos::tcMarcas},
                     {&mnuCatModelos, "mnuCatModelos", "Modelos", Catalogos::tcModelos},
                     {&mnuCatTallas, "mnuCatTallas", "Tallas", Catalogos::tcTallas}};
    for (const auto& a : atributos) {
      QAction* accion = mnuCatalogosAtributos->addAction(QString::fromUtf8(a.texto));
      accion->setObjectName(QLatin1String(a.nombre));
      const int tipo = a.tipo;
      connect(accion, &QAction::triggered, this,
              [this, tipo] { Protege([this, tipo] { mnuCatalogoAtributoClick(tipo); }); });
      *a.accion = accion;
    }
  }
  mnuClonarArtculo = PopupTools->addAction(QStringLiteral("Clonar Artículo"));
  mnuClonarArtculo->setObjectName(QStringLiteral("mnuClonarArtculo"));
  mnuAddNewProduct = PopupTools->addAction(QStringLiteral("Agregar Nuevo..."));
  mnuAddNewProduct->setObjectName(QStringLiteral("mnuAddNewProduct"));
  mnuAddNewProduct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  // The action is also added to the window itself. An action that lives only in a popup menu would
  // not answer Ctrl+N unless the menu belonged to a widget that handles its shortcuts.
  addAction(mnuAddNewProduct);
  mnuMostrarImagen = PopupTools->addAction(QStringLiteral("Mostrar imagen del producto"));
  mnuMostrarImagen->setObjectName(QStringLiteral("mnuMostrarImagen"));
  mnuMostrarImagen->setCheckable(true);

  connect(btnBuscar, &QPushButton::clicked, this, [this] { Protege([this] { btnBuscarClick(); }); });
  connect(btnSeleccionar, &QPushButton::clicked, this, [this] { Protege([this] { btnSeleccionarClick(); }); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(btnValidate, &QPushButton::clicked, this, [this] { Protege([this] { btnValidateClick(); }); });
  connect(btnImprimirEtiqueta, &QPushButton::clicked, this, [this] { Protege([this] { btnEtiquetaPrecioClick(); }); });
  connect(lstArticulos, &QAbstractItemView::doubleClicked, this,
          [this] { Protege([this] { btnSeleccionarClick(); }); });
  connect(lstArticulos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { lstArticulosChange(); });
  connect(lstArticulos, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupTools->popup(lstArticulos->viewport()->mapToGlobal(p)); });
  // Several rows can be selected only while this option is ticked. The label commands work on the
  // whole selection, whereas loading an article uses the current row.
  connect(mnuSeleccionMultiple, &QAction::toggled, this, [this](bool on) {
    lstArticulos->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  });
  connect(mnuClonarArtculo, &QAction::triggered, this, [this] { Protege([this] { mnuClonarArtculoClick(); }); });
  connect(mnuMostrarImagen, &QAction::toggled, this, [this](bool on) { Protege([this, on] { mnuMostrarImagenClick(on); }); });
  connect(mnuAddNewProduct, &QAction::triggered, this, [this] { mnuAddNewProductClick(); });
  // idClicked is sent for clicks of the user and not when MarcaRadio sets the saved order, so
  // reading the settings does not start a search.
  connect(rdgOrdenItems, &QButtonGroup::idClicked, this, [this] { Protege([this] { btnBuscarClick(); }); });
  connect(rgResaltadoItems, &QButtonGroup::idClicked, this, [this] { Protege([this] { rgResaltadoClick(); }); });
  // This signal also comes from changes made by code. That is why CargaListas blocks it while it
  // fills the list and picks the working warehouse, and looks up the key itself.
  connect(cmbAlmacen, &QComboBox::currentIndexChanged, this, [this] { Protege([this] { cmbAlmacenChange(); }); });
  connect(cmbProvDesc, &QComboBox::currentIndexChanged, this, [this] { Protege([this] { cmbProvDescChange(); }); });
  // activated is sent when the user picks an entry, even the same one again, and not when
  // CargaListas sets the index to -1.
  connect(cmbUbicacionBusq, &QComboBox::activated, this, [this] { Protege([this] { btnBuscarClick(); }); });
  return tabBusqueda;
}

// Creates the five attribute edits and stores each one in its member through the pointer kept in
// the table. They are made here and not in CreaControles because they need the form layout that
// method leaves ready.
void TfrmArticulos::CreaEditsAtributos() {
  auto* form = static_cast<QFormLayout*>(grpAtributos->layout());
  struct Campo {
    AutocompleteEdit::TAutocompleteEdit** edit;
    const char* nombre;
    const char* titulo;
  };
  const Campo campos[] = {{&txtCatalogo, "txtCatalogo", "Catálogo:"},
                          {&txtMarca, "txtMarca", "Marca:"},
                          {&txtModelo, "txtModelo", "Modelo:"},
                          {&txtColor, "txtColor", "Color:"},
                          {&txtTalla, "txtTalla", "Talla:"}};
  for (const Campo& c : campos) {
    auto* e = new AutocompleteEdit::TAutocompleteEdit(grpAtributos);
    e->setObjectName(QString::fromUtf8(c.nombre));
    ui::MayusculasAlEditar(e);
    e->installEventFilter(this);
    // While the proposals are open Enter and Escape belong to them.
    e->OnBeforeShow = [this](QObject*) { DesactivaBotonesDialogo(); };
    // Closing the proposals or picking one gives Enter back to "Guardar" and Escape back to
    // "Cancelar", undoing DesactivaBotonesDialogo. If one of these two callbacks were missing, the
    // window would stay without its default and cancel keys.
    e->OnAfterHide = [this](QObject*) { ActivaBotonesDialogo(); };
    e->OnSelectedCallBack = [this](const QString&) { ActivaBotonesDialogo(); };
    form->addRow(QString::fromUtf8(c.titulo), e);
    *c.edit = e;
  }
}

// --- Settings ------------------------------------------------------------------------------

void TfrmArticulos::CargaConfiguracion() {
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // A commission that cannot be read as an amount counts as zero, so a damaged line in config.ini
  // does not stop the window from opening.
  rezConsts::cComisionTarjeta =
      Currency::parse(ini.ReadString(QStringLiteral("Config"), QStringLiteral("ComisionTarjeta"), QStringLiteral("0")))
          .value_or(Currency());
  // Only a modal window goes back to its stored place, and only when both coordinates are there;
  // with one missing, the position is left to the window system.
  if (FIsModal) {
    const QString x = ini.ReadString(kSeccion, QStringLiteral("Posx"), QString());
    const QString y = ini.ReadString(kSeccion, QStringLiteral("Posy"), QString());
    if (!x.isEmpty() && !y.isEmpty())
      move(x.toInt(), y.toInt());
  }
  MarcaRadio(rgTipoBusquedaItems, ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("TipoBusqueda"), 0));
  SaveConfig.Resaltado = ini.ReadInteger(kSeccion, QStringLiteral("Resaltado"), 1);
  MarcaRadio(rgResaltadoItems, SaveConfig.Resaltado);
  modeloArticulos_->SetResaltado(SaveConfig.Resaltado);
  // A box is ticked when its entry is exactly "S"; a missing entry or another text leaves it off.
  // The value read is kept in SaveConfig so that FormClose can write just the differences. Ticking
  // it also shows the control of the filter.
  const auto marca = [&](QCheckBox* chk, const char* clave, bool& copia) {
    copia = ini.ReadString(kSeccion, QString::fromUtf8(clave), QString()) == QLatin1String("S");
    chk->setChecked(copia);
  };
  marca(chkCategBusq, "CategBusq", SaveConfig.CategBusq);
  marca(chkCodigoBusq, "CodigoBusq", SaveConfig.CodigoBusq);
  marca(chkDescripBusq, "DescripBusq", SaveConfig.DescripBusq);
  marca(chkProvBusq, "ProvBusq", SaveConfig.ProvBusq);
  marca(chkDeptoBusq, "DeptoBusq", SaveConfig.DeptoBusq);
  const QString orden = ini.ReadString(kSeccion, QStringLiteral("Orden"), QString());
  // Without an entry the order stays at the first option. A text that is not a number is read as
  // 0, which is that same option.
  if (!orden.isEmpty()) {
    SaveConfig.Orden = orden.toInt();
    MarcaRadio(rdgOrdenItems, SaveConfig.Orden);
  }
  // The ceiling for prices, costs, percentages and stock limits. ValidaImportes refuses what
  // exceeds it and "Validar Cantidades" cuts the stored prices down to it.
  CantidadMaxima = ini.ReadFloat(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), 10000000);
  sAlmacenTrabajo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("TIENDA"));
  const QString sec = QStringLiteral("CaptionPrecios");
  const QString c2 = ini.ReadString(sec, QStringLiteral("CaptionPrecio2"), QStringLiteral("Precio Menudeo"));
  const QString c3 = ini.ReadString(sec, QStringLiteral("CaptionPrecio3"), QStringLiteral("Precio Mayoreo"));
  const QString c4 = ini.ReadString(sec, QStringLiteral("CaptionPrecio4"), QStringLiteral("Precio Costo"));
  // The default caption applies when the entry is missing. An entry that is present but empty
  // keeps the text the label was created with, "Precio 2:" for example, instead of a lone colon.
  if (!c2.isEmpty())
    lblPrecio2->setText(c2 + QLatin1Char(':'));
  if (!c3.isEmpty())
    lblPrecio3->setText(c3 + QLatin1Char(':'));
  if (!c4.isEmpty())
    lblPrecio4->setText(c4 + QLatin1Char(':'));

  TSql cfg(QStringLiteral("SELECT letraencodigo, monedamenor FROM config"));
  db::TZQuery& q = cfg.Abre();
  if (!q.Eof()) {
    bLetras = q.FieldByName(QStringLiteral("letraencodigo")).AsString() == QLatin1String("S");
    rMonedaMenor = q.FieldByName(QStringLiteral("monedamenor")).AsFloat();
  }
  // The smallest coin must not stay at zero, whether the row of config was missing or held 0; one
  // unit is then assumed.
  if (rMonedaMenor == 0)
    rMonedaMenor = 1;
  const QVariant almacen = Escalar(TSql(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :nombre"))
                                       .p(QStringLiteral("nombre"), sAlmacenTrabajo));
  if (almacen.isValid())
    cveAlmacenDefault = almacen.toInt();
}

// Puts back the unit, category, department and location of the last save. A name that no longer
// exists leaves its list with no choice: LeeRegistro then takes the DEFAULT row for the last
// three, while ValidaUnidad insists on a unit. The unit's signal is blocked; the kit page is
// adjusted by the callers that need it.
void TfrmArticulos::CargaValoresDefault() {
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  const QSignalBlocker b(cmbUnidades);
  SeleccionaTexto(cmbUnidades, ini.ReadString(kSeccion, QStringLiteral("Unidad"), QStringLiteral("PIEZA")));
  SeleccionaTexto(cmbCategorias, ini.ReadString(kSeccion, QStringLiteral("Categoria"), QStringLiteral("DEFAULT")));
  SeleccionaTexto(cmbDeptos, ini.ReadString(kSeccion, QStringLiteral("Departamento"), QStringLiteral("DEFAULT")));
  SeleccionaTexto(cmbUbicacion, ini.ReadString(kSeccion, QStringLiteral("Ubicacion"), QStringLiteral("DEFAULT")));
}

// Called by btnGuardarClick after validation and before the article is stored, so the choices are
// remembered even if the database then refuses the article.
void TfrmArticulos::GuardaValoresDefault() {
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteString(kSeccion, QStringLiteral("Unidad"), cmbUnidades->currentText());
    ini.WriteString(kSeccion, QStringLiteral("Categoria"), cmbCategorias->currentText());
    ini.WriteString(kSeccion, QStringLiteral("Departamento"), cmbDeptos->currentText());
    ini.WriteString(kSeccion, QStringLiteral("Ubicacion"), cmbUbicacion->currentText());
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini only loses the remembered choices.
  }
}

// Both closeEvent and done() come through here, and one closing may pass by the two. FCerrado lets
// the settings be written once.
void TfrmArticulos::FormClose() {
  if (FCerrado)
    return;
  FCerrado = true;
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
    ini.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
    const int resaltado = rgResaltadoItems->checkedId();
    // The difference is taken against the value read on opening. A setting the user did not touch
    // is not rewritten, so a change made meanwhile by another window in the same entry survives.
    if (resaltado != SaveConfig.Resaltado)
      ini.WriteInteger(kSeccion, QStringLiteral("Resaltado"), resaltado);
    const auto guarda = [&](QCheckBox* chk, const char* clave, bool leido) {
      if (chk->isChecked() != leido)
        ini.WriteString(kSeccion, QString::fromUtf8(clave),
                        chk->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    };
    guarda(chkCategBusq, "CategBusq", SaveConfig.CategBusq);
    guarda(chkCodigoBusq, "CodigoBusq", SaveConfig.CodigoBusq);
    guarda(chkDescripBusq, "DescripBusq", SaveConfig.DescripBusq);
    guarda(chkProvBusq, "ProvBusq", SaveConfig.ProvBusq);
    guarda(chkDeptoBusq, "DeptoBusq", SaveConfig.DeptoBusq);
    const int orden = rdgOrdenItems->checkedId();
    if (orden != SaveConfig.Orden)
      ini.WriteInteger(kSeccion, QStringLiteral("Orden"), orden);
    ini.WriteBool(kSeccion, QStringLiteral("ShowPanelImageArticulos"), mnuMostrarImagen->isChecked());
  } catch (const ini::EIniFileException&) {
    // Closing never fails because config.ini cannot be written.
  }
}

// --- Showing, closing ----------------------------------------------------------------------

int TfrmArticulos::ShowModal() {
  return ui::ExecModal(*this);
}

// Opens the window on a new article for a code another window did not find. The opening flags have
// to be in place before ShowModal, because InicializaModulo reads them on the first show. The
// result is true when the article was saved, since btnGuardarClick closes with mrOk and cancelling
// closes with mrCancel.
bool TfrmArticulos::AbreParaCodigo(QWidget* owner, const QString& codigo) {
  TfrmArticulos frm(owner, true);
  frm.IncludeAperturaStatus(taModal);
  frm.IncludeAperturaStatus(taInsertar);
  frm.AddCode(codigo);
  return frm.ShowModal() == ui::mrOk;
}

// The same arrangement for an existing article: the window opens already in modification, provided
// the permission asked by btnModificarClick is given. If it is refused, the article stays on
// screen for reading.
bool TfrmArticulos::AbreParaModificar(QWidget* owner, int clave) {
  TfrmArticulos frm(owner, true);
  frm.IncludeAperturaStatus(taModal);
  frm.IncludeAperturaStatus(taModificar);
  frm.SetArticulo(clave);
  return frm.ShowModal() == ui::mrOk;
}

void TfrmArticulos::IncludeAperturaStatus(TTipoApertura Apertura) {
  if (int(Apertura) <= 7)
    FAperturaStatus.include(Apertura);
}

void TfrmArticulos::ExcludeAperturaStatus(TTipoApertura Apertura) {
  if (int(Apertura) <= 7)
    FAperturaStatus.exclude(Apertura);
}

void TfrmArticulos::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Protege([this] { FormShow(); });
}

// The preparation runs on the first show and not in the constructor, so the callers can set the
// opening flags and the article in between. Later shows pass through without reloading anything.
void TfrmArticulos::FormShow() {
  FSystemStates.include(tmShowing);
  if (FPrimerShow) {
    FPrimerShow = false;
    if (!FInicializado)
      InicializaModulo();
    // Until this is set btnBuscarClick empties the grid and returns, so nothing done by
    // InicializaModulo can start a search.
    isShowing = true;
    AlineaDerecha();
    // An article opened for modification keeps its own unit, category, department and
    // location; the remembered choices are for new articles only.
    if (!FSystemStates.contains(tmModify) && !FSystemStates.contains(tmConsulta))
      CargaValoresDefault();
  }
  FSystemStates.exclude(tmShowing);
}

void TfrmArticulos::AlineaDerecha() {
  for (QLabel* l : {lblPrecio2, lblPrecio3, lblPrecio4})
    l->setAlignment(lblPrecioPublico->alignment() | Qt::AlignRight);
}

// Ends in QWidget::closeEvent on purpose: QDialog's version closes by calling reject(), which in
// this window means pressing "Cancelar" and could leave it open. The result is set by hand for the
// same reason.
void TfrmArticulos::closeEvent(QCloseEvent* event) {
  if (!IsReadyToClose()) {
    event->ignore();
    return;
  }
  FormClose();
  setResult(ui::mrCancel);
  QWidget::closeEvent(event);
}

// Qt's rejected result is translated into mrCancel, the value callers compare with. While
// FCerrando is set, a reject() that arrives goes to the base class and does not press "Cancelar"
// again.
void TfrmArticulos::done(int result) {
  FormClose();
  FCerrando = true;
  QDialog::done(result == QDialog::Rejected ? ui::mrCancel : result);
  FCerrando = false;
}

void TfrmArticulos::reject() {
  // Escape is the cancel button: it runs "Cancelar" while that button may be pressed.
  if (FCerrando) {
    QDialog::reject();
    return;
  }
  // Escape does nothing on the search tab, nor while the attribute proposals are open
  // (FCancelActivo is then false), nor when nothing is being edited, since "Cancelar" is disabled
  // in that case.
  if (FCancelActivo && btnCancelar->isEnabled() && pgeArticulos->currentWidget() == tabDatos)
    btnCancelar->click();
}

// Closing takes the focus away from the code field, which would run its exit handler and look the
// code up for a window that is going away. The mark stops that; it is cleared when the field gets
// the focus again.
bool TfrmArticulos::IsReadyToClose() {
  if (txtCodigo->isEnabled() && txtCodigo->hasFocus())
    FSinSalidaCodigo = true;
  return true;
}

// Drops an insertion or modification in progress as "Cancelar" would, and reports that closing can
// go on.
bool TfrmArticulos::CierraSinPreguntar() {
  CancelAnyAction();
  return true;
}

// Takes the message mnuAddNewProductClick sends and starts a new article; a false result tells the
// sender's side that this window did not use the message.
bool TfrmArticulos::MensajeAplicacion(const Mensajes::TMensaje& mensaje) {
  if (mensaje.Msg != Mensajes::WM_INSERTAARTICULO) return false;
  btnInsertarClick();
  return true;
}

void TfrmArticulos::CancelAnyAction() {
  if (FSystemStates.contains(tmInsert) || FSystemStates.contains(tmModify))
    btnCancelarClick();
}

namespace {
// Walks through the children of the window and returns the one that has the focus, or null, which
// LoadControlFocus accepts.
QWidget* BuscaControlEnfocado(QWidget* raiz) {
  for (QWidget* w : raiz->findChildren<QWidget*>())
    if (w->hasFocus())
      return w;
  return nullptr;
}
}  // namespace

void TfrmArticulos::SaveControlFocus() {
  ControlFocus = BuscaControlEnfocado(this);
}

// The control remembered may have been disabled or hidden by a change of mode since then, and
// focusing it would have no effect, so both are tested first.
void TfrmArticulos::LoadControlFocus() {
  if (ControlFocus && ControlFocus->isEnabled() && ControlFocus->isVisible())
    ControlFocus->setFocus();
}

void TfrmArticulos::ReDraw() {
  tabBusqueda->layout()->invalidate();
  tabKits->layout()->invalidate();
}

// Two messages concern this window: 1824 repaints the filters, and 1810, sent when the focus
// leaves the kit grid, ends the quantity edit and accepts what was typed. By the time 1810 arrives
// the edit may already be over, hence the test on FEditLink.
bool TfrmArticulos::event(QEvent* event) {
  if (event->type() == Mensajes::TMensaje::Tipo()) {
    auto* m = static_cast<Mensajes::TMensaje*>(event);
    if (m->Msg == 1824) {
      grpFiltros->update();
      for (QWidget* w : grpFiltros->findChildren<QWidget*>())
        w->update();
      return true;
    }
    if (m->Msg == 1810) {
      if (FEditLink)
        TerminaEdicionJuego(true);
      return true;
    }
  }
  return QDialog::event(event);
}

void TfrmArticulos::Protege(const std::function<void()>& accion) {
  // What the application's default error box shows: the error's own message.
  rezFunc::ProtegeAccion(accion, kCaptionError);
}

// --- Default and cancel buttons ------------------------------------------------------------

void TfrmArticulos::HazDefault(QPushButton* boton) {
  // "Guardar", "Buscar" and the button that adds an alternate code compete for Enter. Setting the
  // three in one pass leaves the one asked for as default and takes the role from the other two.
  for (QPushButton* b : {btnGuardar, btnBuscar, btnCodigoAltAdd})
    if (b)
      b->setDefault(b == boton);
}

void TfrmArticulos::ActivaBotonesDialogo() {
  FCancelActivo = true;
  HazDefault(btnGuardar);
}

void TfrmArticulos::DesactivaBotonesDialogo() {
  FCancelActivo = false;
  btnGuardar->setDefault(false);
}

// --- Start ---------------------------------------------------------------------------------

void TfrmArticulos::VerificaCategoriaDefault() {
  // The search and data lists need at least one category of type 'A'. Categories of other types do
  // not count, so the row is added even when the table holds some of those.
  TSql s(QStringLiteral("SELECT clave FROM categorias WHERE tipo = 'A'"));
  if (!s.Abre().IsEmpty())
    return;
  TSql(QStringLiteral("INSERT INTO categorias (nombre, tipo, fecha_umov, cuenta) VALUES('DEFAULT', 'A', :hoy, '0')"))
      .p(QStringLiteral("hoy"), QDate::currentDate())
      .Ejecuta();
}

void TfrmArticulos::VerificaDepartamentoDefault() {
  TSql s(QStringLiteral("SELECT clave FROM departamentos"));
  if (!s.Abre().IsEmpty())
    return;
  // The key can be a fixed 1 because this runs when the table has no rows at all.
  TSql(QStringLiteral("INSERT INTO departamentos (clave, nombre, fecha_umov) VALUES (1, 'DEFAULT', :hoy)"))
      .p(QStringLiteral("hoy"), QDate::currentDate())
      .Ejecuta();
}

void TfrmArticulos::VerificaUnidadDefault() {
  TSql s(QStringLiteral("SELECT clave FROM unidades"));
  if (!s.Abre().IsEmpty())
    return;
  // Unlike the department, the unit takes its key from the generator, so the keys given out later
  // continue after it. Its type 2 is the one for which ActualizaPestanaKits turns stock control
  // off.
  const int clave =
      Escalar(TSql(QStringLiteral("SELECT CAST(GEN_ID(unidades,1) AS integer) AS Clave from RDB$DATABASE"))).toInt();
  TSql(QStringLiteral("INSERT INTO unidades (clave, nombre, fecha_umov, tipo) VALUES(:clave, 'DEFAULT', :hoy, 2)"))
      .p(QStringLiteral("clave"), clave)
      .p(QStringLiteral("hoy"), QDate::currentDate())
      .Ejecuta();
}

// The three default rows are ensured before CargaListas, otherwise an empty database would give
// empty lists. After the lists come the choices, and at the end the opening mode asked for by
// another window. Errors travel up to showEvent, which shows them.
void TfrmArticulos::InicializaModulo() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.InicializaModulo"));
  VerificaCategoriaDefault();
  VerificaDepartamentoDefault();
  VerificaUnidadDefault();
  LimpiaCampos();
  FSystemStates = {};
  ActivaControles();
  pgeArticulos->setCurrentWidget(tabBusqueda);
  CargaListas();
  {
    const QSignalBlocker b(cmbCategorias);
    cmbCategorias->setCurrentIndex(cmbCategorias->count() > 0 ? 0 : -1);
  }
  CargaValoresDefault();
  // Leaves the first department chosen. For a new article FormShow calls CargaValoresDefault again
  // right after this method, and that puts the remembered department back.
  cmbDeptos->setCurrentIndex(cmbDeptos->count() > 0 ? 0 : -1);
  ActualizaPestanaKits();
  if (FAperturaStatus.contains(taModal)) {
    pgeArticulos->setCurrentWidget(tabDatos);
    // The code is written after btnInsertarClick because that method clears the fields. The focus
    // then goes to the short description, the first thing left to type.
    if (FAperturaStatus.contains(taInsertar)) {
      btnInsertarClick();
      txtCodigo->setText(sAutoCode);
      txtDescripCorta->setFocus();
    } else if (FAperturaStatus.contains(taModificar)) {
      // The data tab is already in front, so btnModificarClick works on the article loaded here
      // from iClave and does not look at the search grid, which is still empty. tmConsulta is set
      // in between so that a refused permission leaves a consistent read-only view.
      CargaArticulo();
      FSystemStates.include(tmConsulta);
      ActivaControles();
      btnModificarClick();
    }
    resize(1150, 600);
    VerificaCodigoDescripcion();
  }
  // Setting the mark sends toggled when it changes, and that shows the picture panel; no separate
  // call is needed.
  mnuMostrarImagen->setChecked(rezConsts::bShowPanelImageArticulos);
  FInicializado = true;
}

void TfrmArticulos::CargaListas() {
  LlenaCombo(cmbCategorias, QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'A' ORDER BY nombre"));
  LlenaCombo(cmbCategBusq, QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'A' ORDER BY nombre"));
  LlenaCombo(cmbDeptos, QStringLiteral("SELECT nombre FROM departamentos  ORDER BY nombre"));
  LlenaCombo(cmbDeptoBusq, QStringLiteral("SELECT nombre FROM departamentos  ORDER BY nombre"));
  CargaListaAtributo(txtCatalogo, cmbCatalogo, QStringLiteral("Catalogos"));
  CargaListaAtributo(txtMarca, cmbMarca, QStringLiteral("Marcas"));
  CargaListaAtributo(txtModelo, cmbModelo, QStringLiteral("Modelos"));
  CargaListaAtributo(txtColor, cmbColor, QStringLiteral("Colores"));
  CargaListaAtributo(txtTalla, cmbTalla, QStringLiteral("Tallas"));
  LlenaCombo(cmbProvDesc, QStringLiteral("SELECT nombre FROM proveedores WHERE estatus = 'A' ORDER BY nombre"));
  // LlenaCombo leaves the first entry chosen. The filters are put back to no choice so that
  // ticking one does not filter by a value the user did not pick.
  cmbProvDesc->setCurrentIndex(-1);
  LlenaCombo(cmbUnidades, QStringLiteral("SELECT nombre FROM unidades WHERE estatus = 'A' ORDER BY nombre"));
  LlenaCombo(cmbUbicacion, QStringLiteral("SELECT nombre FROM ubicaciones ORDER BY nombre"));
  LlenaCombo(cmbUbicacionBusq, QStringLiteral("SELECT nombre FROM ubicaciones ORDER BY nombre"));
  cmbUbicacionBusq->setCurrentIndex(-1);
  LlenaCombo(cmbAlmacen, QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
  {
    const QSignalBlocker b(cmbAlmacen);
    if (cmbAlmacen->count() > 0)
      SeleccionaTexto(cmbAlmacen, sAlmacenTrabajo);
  }
  // The key is looked up here because the signal that would do it was blocked. If the working
  // warehouse is not in the table the combo has no text, nothing is found and the earlier value
  // stays.
  const QVariant almacen = Escalar(TSql(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :nombre"))
                                       .p(QStringLiteral("nombre"), cmbAlmacen->currentText()));
  if (almacen.isValid())
    cveAlmacenActivo = almacen.toInt();
  for (QComboBox* c : {cmbCategBusq, cmbDeptoBusq, cmbCatalogo, cmbColor, cmbMarca, cmbModelo, cmbTalla})
    c->setCurrentIndex(-1);
}

// Fills the proposals of the edit on the data tab and the filter of the search tab from one
// reading, so both offer the same names. The table name goes into the statement as text, so it has
// to be a fixed name from the code and not something typed.
void TfrmArticulos::CargaListaAtributo(AutocompleteEdit::TAutocompleteEdit* campo, QComboBox* combo,
                                       const QString& tabla) {
  const QSignalBlocker b(combo);
  campo->AutocompleteMan()->Clear();
  combo->clear();
  TSql s(QStringLiteral("SELECT nombre FROM ") + tabla + QStringLiteral(" ORDER BY nombre"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    const QString nombre = Recorta(q.Fields(0).AsString());
    campo->AutocompleteMan()->AddWord(nombre);
    combo->addItem(nombre);
  }
}

// --- State ---------------------------------------------------------------------------------

bool TfrmArticulos::Editando() const {
  return FSystemStates.contains(tmInsert) || FSystemStates.contains(tmModify);
}

// Switches the fields that simply follow the edit mode. The public price, the percentage and the
// stock are not in these lists: they depend on more than the mode, and AplicaModoMargen and
// ActivaControles settle them afterwards.
void TfrmArticulos::HabilitaCampos(bool editando) {
  const auto escribe = [editando](QLineEdit* e) {
    e->setReadOnly(!editando);
    e->setEnabled(editando);
  };
  for (QLineEdit* e : {txtCodigo, txtDescripCorta, txtDescripLarga, txtClaveSat, txtObjetoImpuesto, txtCodigoAlt})
    escribe(e);
  for (TEditImporte* e : {txtPrecio2, txtPrecio3, txtPrecio4, txtUltimoCos, txtIva, txtIeps, txtMinimo, txtMaximo})
    escribe(e);
  for (AutocompleteEdit::TAutocompleteEdit* e : {txtCatalogo, txtMarca, txtModelo, txtColor, txtTalla}) {
    escribe(e);
    e->SetEnableAutoComplete(editando);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{cmbCategorias, cmbUnidades, cmbEstatus, cmbDeptos, cmbUbicacion,
                                                    btnAgregarImpuesto, btnDeleteImpuesto, btnAddProv, btnCodigoAltAdd,
                                                    btnClaveSat, btnObjetoImpuesto, chkPorcentaje, chkDescAuto,
                                                    chkCantidad, chkUseSN})
    w->setEnabled(editando);
  // The net price is a calculated value, so it stays closed in both modes; the same goes for the
  // capture date.
  txtPrecio1->setReadOnly(true);
  txtPrecio1->setEnabled(false);
  txtFechaCap->setReadOnly(true);
  // Main fields: window text while editing, blue while only shown.
  for (QLineEdit* e : {txtCodigo, txtDescripCorta, txtDescripLarga}) {
    QPalette p = e->palette();
    p.setColor(QPalette::Text, editando ? palette().color(QPalette::WindowText) : QColor(0, 0, 255));
    // While the article is only shown these fields are disabled, and Qt then paints with the
    // disabled group of the palette. Setting the normal text colour alone would not make them
    // blue.
    p.setColor(QPalette::Disabled, QPalette::Text,
               editando ? palette().color(QPalette::Disabled, QPalette::Text) : QColor(0, 0, 255));
    e->setPalette(p);
  }
}

// Price and percentage take turns: one is typed and the other is derived from it. While editing, a
// ticked box opens the percentage and closes the public price, and an unticked one does the
// reverse. Outside editing both are closed, though the margin button stays visible if the article
// uses a margin.
void TfrmArticulos::AplicaModoMargen() {
  const bool margen = chkPorcentaje->isChecked();
  const bool editando = Editando();
  txtPrecioPublico->setReadOnly(!editando || margen);
  txtPrecioPublico->setEnabled(editando && !margen);
  txtPorcentaje->setReadOnly(!editando || !margen);
  txtPorcentaje->setEnabled(editando && margen);
  btnCalculateMargen->setVisible(margen);
  btnCalculateMargen->setEnabled(editando);
}

// Brings the window in line with FSystemStates and has to be called after that set changes. While
// editing, the search tab is hidden, so the article cannot be swapped for another one until the
// user saves or cancels.
void TfrmArticulos::ActivaControles() {
  const int iBusqueda = pgeArticulos->indexOf(tabBusqueda);
  if (Editando()) {
    pgeArticulos->setTabVisible(iBusqueda, false);
    pgeArticulos->setTabEnabled(iBusqueda, false);
    btnInsertar->setEnabled(false);
    btnModificar->setEnabled(false);
    btnEliminar->setEnabled(false);
    btnGuardar->setEnabled(true);
    btnCancelar->setEnabled(true);
    HabilitaCampos(true);
    AplicaModoMargen();
    // The stock can be typed for a new article, as its opening quantity. For an existing one it is
    // shown but closed.
    txtExistencia->setReadOnly(!FSystemStates.contains(tmInsert));
    txtExistencia->setEnabled(FSystemStates.contains(tmInsert));
    lstProveedoresChange();
    // The kit page and the stock box follow the unit chosen.
    ActualizaPestanaKits();
    FSystemStates.exclude(tmConsultaMultiPrecios);
    return;
  }
  pgeArticulos->setTabVisible(iBusqueda, true);
  pgeArticulos->setTabEnabled(iBusqueda, true);
  // Modifying and deleting need an article on screen, which tmConsulta stands for; inserting is
  // possible in either case.
  const bool consulta = FSystemStates.contains(tmConsulta);
  btnInsertar->setEnabled(true);
  btnModificar->setEnabled(consulta);
  btnEliminar->setEnabled(consulta);
  btnGuardar->setEnabled(false);
  btnCancelar->setEnabled(false);
  HabilitaCampos(false);
  AplicaModoMargen();
  txtExistencia->setReadOnly(true);
  txtExistencia->setEnabled(false);
  btnModProv->setEnabled(false);
  btnDelProv->setEnabled(false);
  // With an article on screen the kit page was already fitted to its unit by CargaArticulo, which
  // runs before this on the way from btnSeleccionarClick.
  if (!consulta)
    ActualizaPestanaKits();
}

void TfrmArticulos::OcultaAvisos() {
  ImageValidaCodigo->hide();
  ImageValidaDescripcion->hide();
}

// Empties the article on screen and the four lists behind it. It does not change iClave or the
// mode, and the unit, category, department and location keep their choice, so the next new article
// starts from them.
void TfrmArticulos::LimpiaCampos() {
  // The in-place editor works on a row of the kit list, so it is closed, discarding its text,
  // before that list is emptied.
  TerminaEdicionJuego(false);
  for (QLineEdit* e : {txtCodigo, txtDescripCorta, txtDescripLarga, txtFechaCap})
    e->clear();
  for (TEditImporte* e : {txtPrecioPublico, txtPrecio1, txtPrecio2, txtPrecio3, txtPrecio4, txtIva, txtIeps,
                          txtUltimoCos, txtCostoProm, txtPorcentaje, txtExistencia, txtMinimo, txtMaximo})
    e->SetValor(Currency());
  for (QLineEdit* e : {txtFaltanteMinimo, txtFaltanteMaximo, txtSobregirada})
    e->setText(Importe(Currency()));
  chkDescAuto->setChecked(true);
  chkCantidad->setChecked(false);
  FCodigos.clear();
  RefrescaCodigos();
  FProveedores.clear();
  RefrescaProveedores();
  FJuego.clear();
  RefrescaJuego();
  CalculaTotalesJuego();
  for (AutocompleteEdit::TAutocompleteEdit* e : {txtCatalogo, txtMarca, txtModelo, txtColor, txtTalla})
    e->clear();
  ImpuestosManager.Clear();
  RefrescaImpuestos();
  ActualizaEtiquetaCosto();
  pagImagenes->Limpia();
}

// The type of the unit decides what kind of article this is. Type 1 is a kit and shows the kit
// page; type 2 is not stocked, so stock control is unticked and locked. A unit with no type found
// hides the kit page as well. Without a unit chosen the page is left as it was.
void TfrmArticulos::ActualizaPestanaKits() {
  const int iKits = pgeOpciones->indexOf(tabKits);
  if (cmbUnidades->currentIndex() >= 0) {
    const QString tipo = Escalar(TSql(QStringLiteral("SELECT tipo FROM unidades WHERE nombre = :nombre"))
                                     .p(QStringLiteral("nombre"), Recorta(cmbUnidades->currentText())))
                             .toString();
    if (tipo == QLatin1String("2")) {
      chkCantidad->setChecked(false);
      chkCantidad->setEnabled(false);
    }
    if (tipo != QLatin1String("1")) {
      lstJuego->setEnabled(false);
      btnkAgregar->setEnabled(false);
      btnkEliminar->setEnabled(false);
      pgeOpciones->setTabVisible(iKits, false);
    } else {
      // On a kit that is only being looked at, the list can be walked through but lines cannot be
      // added or removed.
      const bool editando = Editando();
      lstJuego->setEnabled(true);
      btnkAgregar->setEnabled(editando);
      btnkEliminar->setEnabled(editando);
      pgeOpciones->setTabVisible(iKits, true);
    }
  }
  // Evaluated last because the unit may just have unticked the box above.
  grpExistencia->setEnabled(chkCantidad->isChecked());
}

// --- Commands ------------------------------------------------------------------------------

void TfrmArticulos::btnInsertarClick() {
  pgeArticulos->setCurrentWidget(tabDatos);
  OcultaAvisos();
  FSystemStates.include(tmInsert);
  FSystemStates.include(tmConsultaMultiPrecios);
  // The mode is set before this call, which opens the fields according to it. LimpiaCampos comes
  // after, and then the values a new article starts with.
  ActivaControles();
  LimpiaCampos();
  txtCodigo->setFocus();
  btnGuardar->setDefault(false);
  txtFechaCap->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDate::currentDate()));
  cmbEstatus->setCurrentIndex(0);
  cveMultiprecio = -1;
  // There is no earlier code or description to compare with, so ValidaDatos and the live check
  // treat what is typed as new.
  FCodigoAnterior.clear();
  FDescripcionAnterior.clear();
  ActualizaPestanaKits();
  // The identifier is made at the start and not when saving. mnuClonarArtculoClick counts on this:
  // it sets the value aside and puts it back after loading the source article.
  ArticuloGuid = NuevoGuid();
  // FNube is handed to the code lookup and again to the notice sent after saving, so what an
  // earlier article left in it must not reach this one.
  FNube.Limpia();
}

void TfrmArticulos::btnModificarClick() {
  // Decided once, at the start, because loading an article moves the window to the data tab and
  // the same test would answer differently further down.
  const bool enBusqueda = pgeArticulos->currentWidget() == tabBusqueda;
  if (enBusqueda)
    SeleccionaArticulo();
  // A refused permission leaves the mode as it was. From the search tab, the article has already
  // been loaded by then and remains on screen.
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, QStringLiteral("A02")))
    return;
  FSystemStates.exclude(tmConsulta);
  FSystemStates.include(tmModify);
  FSystemStates.include(tmConsultaMultiPrecios);
  // Loaded a second time now that the permission is given, since that dialog may have been open
  // for a while: the edit starts from what the database holds at this point.
  if (enBusqueda)
    SeleccionaArticulo();
  pgeArticulos->setCurrentWidget(tabDatos);
  ActivaControles();
  ActualizaPestanaKits();
  // Kept for LeeRegistro, which passes it as UnidadAnterior so that the saving code can tell that
  // the unit of the article has changed.
  OldUnidad = iUnidad;
  txtCodigo->setFocus();
  // An article stored without an identifier receives one on its first modification, and it is
  // written with the rest when saving.
  if (ArticuloGuid.isEmpty())
    ArticuloGuid = NuevoGuid();
}

void TfrmArticulos::btnCancelarClick() {
  OcultaAvisos();
  // A window opened by another one for a single article closes, and the caller receives mrCancel.
  // Otherwise it goes back to the search tab with no article and no mode.
  if (!FAperturaStatus.isEmpty()) {
    done(ui::mrCancel);
    return;
  }
  FSystemStates = {};
  LimpiaCampos();
  ActivaControles();
  pgeArticulos->setCurrentWidget(tabBusqueda);
}

void TfrmArticulos::btnGuardarClick() {
  // The field being edited runs its exit handler first; a quantity typed in the kit grid counts.
  QWidget* previo = focusWidget();
  const bool activa = isActiveWindow();
  // Moving the focus is what makes the field being typed in run its exit handler, which may
  // complete the long description or recalculate. That has to happen before the validation reads
  // the fields.
  btnGuardar->setFocus();
  if (!activa && previo && previo != btnGuardar)
    EjecutaSalida(previo);  // an inactive window gets no focus events
  // Accepts an open quantity edit, so the kit is checked and stored with what the grid shows.
  TerminaEdicionJuego(true);
  if (!ValidaDatos())
    return;
  GuardaValoresDefault();
  // A failure throws out of this method: the lines below do not run, Protege shows the message,
  // and the fields and the mode stay so the user can correct and try again.
  GuardaArticulo();
  // The key of the stored article, which for a new one was not known before the save. The copy is
  // for the question about the label, asked once the window has been cleared.
  const int guardado = iClave;
  LimpiaCampos();
  FSystemStates = {};
  Etiquetas::PreguntaEtiquetaGuardado(this, guardado);
  // The normal window returns to the refreshed list. One opened by another window skips that,
  // since it is about to close, and reports mrOk to its caller.
  if (FAperturaStatus.isEmpty()) {
    ActivaControles();
    btnBuscarClick();
    btnInsertar->setFocus();
  }
  if (FAperturaStatus.contains(taModal))
    done(ui::mrOk);
}

void TfrmArticulos::mnuAddNewProductClick() {
  pgeArticulos->setCurrentWidget(tabDatos);
  // The insertion starts when the message is delivered to MensajeAplicacion, not inside this
  // handler.
  Mensajes::PostMessageAplicacion(Mensajes::WM_INSERTAARTICULO);
}

// --- Load ----------------------------------------------------------------------------------

void TfrmArticulos::SeleccionaArticulo() {
  // Takes the key and the identifier from the row, because CargaArticulo works from iClave and
  // does not read the identifier. With no current row the article in hand stays as it was.
  const QModelIndex actual = lstArticulos->currentIndex();
  if (!actual.isValid() || actual.row() >= ArticulosManager.Count())
    return;
  const TArticuloItem* item = ArticulosManager.Item(actual.row());
  iClave = item->Clave;
  ArticuloGuid = item->Guid;
  CargaArticulo();
}

// Translates a stored key into its name; a null key gives an empty text without a query. The table
// name becomes part of the statement, so callers pass fixed names.
QString TfrmArticulos::ObtieneNombre(const QString& tabla, const QVariant& clave) {
  if (!clave.isValid() || clave.isNull())
    return {};
  return Escalar(TSql(QStringLiteral("SELECT nombre FROM ") + tabla + QStringLiteral(" WHERE clave = :clave"))
                     .p(QStringLiteral("clave"), clave))
      .toString();
}

// Loads the article iClave points to, with its stock and location in cveAlmacenActivo. The lists
// are emptied first because CargaJuego, CargaCodigos and CargaProveedores add to whatever is
// there.
void TfrmArticulos::CargaArticulo() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.CargaArticulo"));
  TerminaEdicionJuego(false);
  FJuego.clear();
  RefrescaJuego();
  FCodigos.clear();
  RefrescaCodigos();
  FProveedores.clear();
  RefrescaProveedores();

  TSql s(QStringLiteral(
      "SELECT o.codigo, a.desc_corta, a.desc_larga, a.precio1,\n"
      "ae.existencia, a.clave, a.precio2, a.precio3, a.precio4, a.ult_costo, a.costoprom,\n"
      "a.desc_auto, ae.minimo, ae.maximo, a.categoria, a.departamento,\n"
      "a.tipo, ae.cantidad_cnt, a.iva, a.ieps, a.fecha_cap, a.fecha_umov,\n"
      "a.ultcompra, a.ultventa, ae.CveUbicacion as Ubicacion, a.estatus, a.use_sn, c.nombre AS categorias, a.unidade,\n"
      "a.precio_x_porcentaje, a.porcentaje_precio, d.nombre AS departamentos,\n"
      "a.utilidad, u.nombre AS nombre_un, a.ClaveSat, p.precio,\n"
      "a.catalogo, a.marca, a.modelo, a.color, a.talla, a.ObjetoImpuesto, a.ClaveObjetoImpuesto\n"
      "FROM articulos a\n"
      "LEFT JOIN codigos o ON a.clave = o.articulo AND o.tipo = 'P'\n"
      "LEFT JOIN categorias c ON a.categoria = c.clave\n"
      "LEFT JOIN departamentos d ON a.departamento = d.clave\n"
      "LEFT JOIN unidades u ON a.unidade = u.clave\n"
      "LEFT JOIN Precios p ON (a.unidade = p.unidad and a.clave = p.articulo)\n"
      "LEFT JOIN almacen_existencia ae ON (ae.cveArticulo = a.clave)\n"
      "WHERE a.clave = :clave AND ae.cveAlmacen = :almacen"));
  s.p(QStringLiteral("clave"), iClave).p(QStringLiteral("almacen"), cveAlmacenActivo);
  db::TZQuery& q = s.Abre();
  // No row comes back for an unknown key, nor for an article without a stock record in the active
  // warehouse, since the condition on the warehouse discards it. The fields then keep their
  // contents and the tab does not change.
  if (q.Eof())
    return;
  const auto f = [&q](const char* n) -> db::TZField& { return q.FieldByName(QString::fromUtf8(n)); };

  pgeArticulos->setCurrentWidget(tabDatos);
  iUnidad = f("unidade").AsInteger();
  OldUnidad = iUnidad;
  txtClaveSat->setText(Recorta(f("ClaveSat").AsString()));
  txtCodigo->setText(Recorta(f("codigo").AsString()));
  txtDescripCorta->setText(Recorta(f("desc_corta").AsString()));
  txtDescripLarga->setText(Recorta(f("desc_larga").AsString()));
  txtFechaCap->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), f("fecha_cap").AsDateTime()));
  // The public price is the one stored in Precios for the article's own unit, not precio1, which
  // is read by the same statement.
  txtPrecioPublico->SetValor(f("precio").AsCurrency());
  txtPrecio2->SetValor(f("precio2").AsCurrency());
  txtPrecio3->SetValor(f("precio3").AsCurrency());
  txtPrecio4->SetValor(f("precio4").AsCurrency());
  txtCostoProm->SetValor(f("costoprom").AsCurrency());
  // These two are the reference for "has it changed": ValidaDatos and the exit handlers compare
  // the typed text with them, so an article being modified is not reported for its own code or
  // description.
  FCodigoAnterior = txtCodigo->text();
  FDescripcionAnterior = txtDescripLarga->text();
  chkDescAuto->setChecked(f("desc_auto").AsString() == QLatin1String("S"));
  txtExistencia->SetValor(f("existencia").AsCurrency());
  txtMaximo->SetValor(f("maximo").AsCurrency());
  txtMinimo->SetValor(f("minimo").AsCurrency());
  txtUltimoCos->SetValor(f("ult_costo").AsCurrency());
  txtIva->SetValor(f("iva").AsCurrency());
  txtIeps->SetValor(f("ieps").AsCurrency());
  cmbEstatus->setCurrentIndex(f("estatus").AsString() == QLatin1String("A") ? 0 : 1);
  // The flags are stored in two ways: some columns use 'S', such as desc_auto, and others use '1',
  // such as this one and use_sn. The comparison has to match the column.
  bMargenUtilidad = f("precio_x_porcentaje").AsString() == QLatin1String("1");
  chkPorcentaje->setChecked(bMargenUtilidad);
  txtPorcentaje->SetValor(f("porcentaje_precio").AsCurrency());
  // The net price is not read but worked out again from the loaded fields, which is why this comes
  // after the public price, the taxes and the percentage have been set.
  LeePrecios();
  FPrecios.CalculaNetoCargado();
  txtPrecio1->SetValor(FPrecios.PrecioNeto);
  ActualizaEtiquetaCosto();
  chkUseSN->setChecked(f("use_sn").AsString() == QLatin1String("1"));

  const QVariant ubicacion = f("Ubicacion").Value();
  const QVariant departamento = f("departamento").Value();
  const QVariant categoria = f("categoria").Value();
  const QVariant catalogo = f("catalogo").Value();
  const QVariant marca = f("marca").Value();
  const QVariant modelo = f("modelo").Value();
  const QVariant color = f("color").Value();
  const QVariant talla = f("talla").Value();
  const QString cantidadCnt = f("cantidad_cnt").AsString();
  const QString objeto = Recorta(f("ObjetoImpuesto").AsString());
  const QString claveObjeto = Recorta(f("ClaveObjetoImpuesto").AsString());
  const QVariant unidad = f("unidade").Value();
  {
    // Blocked so that choosing the unit does not adjust the kit page yet: the stock control box
    // still shows the previous article and is set further down.
    const QSignalBlocker b(cmbUnidades);
    SeleccionaTexto(cmbDeptos, Recorta(ObtieneNombre(QStringLiteral("departamentos"), departamento)));
    SeleccionaTexto(cmbCategorias, Recorta(ObtieneNombre(QStringLiteral("categorias"), categoria)));
    SeleccionaTexto(cmbUnidades, Recorta(ObtieneNombre(QStringLiteral("unidades"), unidad)));
  }
  txtCatalogo->setText(Recorta(ObtieneNombre(QStringLiteral("catalogos"), catalogo)));
  txtMarca->setText(Recorta(ObtieneNombre(QStringLiteral("marcas"), marca)));
  txtModelo->setText(Recorta(ObtieneNombre(QStringLiteral("modelos"), modelo)));
  txtColor->setText(Recorta(ObtieneNombre(QStringLiteral("colores"), color)));
  txtTalla->setText(Recorta(ObtieneNombre(QStringLiteral("tallas"), talla)));
  SeleccionaTexto(cmbUbicacion, Recorta(ObtieneNombre(QStringLiteral("ubicaciones"), ubicacion)));
  chkCantidad->setChecked(cantidadCnt == QLatin1String("S"));
  txtObjetoImpuesto->setText(objeto);
  txtClaveObjetoImpuesto->setText(claveObjeto);

  // Has to come after both the unit and the stock control box, because it reads the two: a unit of
  // type 2 unticks the box, and the box opens or closes the stock group.
  ActualizaPestanaKits();
  CargaJuego();
  CargaCodigos();
  CargaProveedores();
  CargaImpuestosArticulo();
  pagImagenes->MuestraImagenArticulo();
  CalculaFaltantes();
}

void TfrmArticulos::CalculaFaltantes() {
  const ArticulosTypes::TFaltantes f =
      ArticulosTypes::CalculaFaltantes(txtExistencia->Valor(), txtMinimo->Valor(), txtMaximo->Valor());
  txtFaltanteMinimo->setText(Importe(f.ParaMinimo));
  txtFaltanteMaximo->setText(Importe(f.ParaMaximo));
  txtSobregirada->setText(Importe(f.Sobregirada));
}

// In juegos, "clave" is the kit and "articulo" the component. The price is the one agreed for the
// kit line, while the cost is the component's current last cost, so the cost total of a kit can
// change without editing the kit.
void TfrmArticulos::CargaJuego() {
  TSql s(
      QStringLiteral("SELECT a.clave, a.ult_costo, o.codigo, a.desc_larga, j.cantidad, j.precio FROM juegos j\n"
                     "LEFT JOIN articulos a ON a.clave = j.articulo\n"
                     "LEFT JOIN codigos o ON a.clave = o.articulo AND o.tipo = 'P'\n"
                     "WHERE j.clave = :clave ORDER BY a.desc_larga"));
  s.p(QStringLiteral("clave"), iClave);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    auto j = std::make_unique<TJuegoItem>();
    j->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    j->Codigo = Recorta(q.FieldByName(QStringLiteral("codigo")).AsString());
    j->Descripcion = Recorta(q.FieldByName(QStringLiteral("desc_larga")).AsString());
    j->Cantidad = q.FieldByName(QStringLiteral("cantidad")).AsCurrency();
    j->Precio = q.FieldByName(QStringLiteral("precio")).AsCurrency();
    j->Costo = q.FieldByName(QStringLiteral("ult_costo")).AsCurrency();
    j->CalculaTotales();
    FJuego.push_back(std::move(j));
  }
  RefrescaJuego();
  if (!FJuego.empty())
    CalculaTotalesJuego();
}

// Type 'P' marks the main code, which has its own field; the rest are the alternate codes. They
// are trimmed, as the comparisons in ValidaCodigosAlternos expect.
void TfrmArticulos::CargaCodigos() {
  TSql s(QStringLiteral("SELECT codigo FROM codigos WHERE tipo <> 'P' AND articulo = :clave"));
  s.p(QStringLiteral("clave"), iClave);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    auto c = std::make_unique<TCodigoItem>();
    c->Codigo = Recorta(q.Fields(0).AsString());
    FCodigos.push_back(std::move(c));
  }
  RefrescaCodigos();
}

void TfrmArticulos::CargaProveedores() {
  TSql s(
      QStringLiteral("SELECT proveedor, p.nombre, costo FROM articulo_proveedores ap\n"
                     "LEFT JOIN proveedores p ON (ap.proveedor = p.clave)\n"
                     "WHERE articulo = :clave"));
  s.p(QStringLiteral("clave"), iClave);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    auto p = std::make_unique<TProveedorItem>();
    p->Nombre = Recorta(q.FieldByName(QStringLiteral("nombre")).AsString());
    p->Clave = q.FieldByName(QStringLiteral("proveedor")).AsInteger();
    p->Costo = q.FieldByName(QStringLiteral("costo")).AsCurrency();
    FProveedores.push_back(std::move(p));
  }
  RefrescaProveedores();
}

void TfrmArticulos::CargaImpuestosArticulo() {
  ImpuestosManager.Clear();
  TSql s(
      QStringLiteral("SELECT i.clave, i.nombre, i.impuesto, i.tipofactor,\n"
                     "i.ValorTasaOCuota, i.ClaveSat\n"
                     "FROM ArticulosImpuestos a\n"
                     "LEFT JOIN Impuestos i ON (a.Impuesto = i.CLave)\n"
                     "WHERE a.Articulo = :clave\n"
                     "ORDER BY nombre"));
  s.p(QStringLiteral("clave"), iClave);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    // A tax listed twice by older data shows once: the list holds each tax one time.
    const int clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    // The key is null when the link points to a tax that no longer exists, because of the outer
    // join; such a link is skipped as well.
    if (q.FieldByName(QStringLiteral("clave")).IsNull() || ImpuestosManager.FindByClave(clave))
      continue;
    TImpuesto* t = ImpuestosManager.Add();
    t->SetClave(clave);
    t->SetNombre(Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()));
    t->SetImpuesto(q.FieldByName(QStringLiteral("impuesto")).AsCurrency());
    t->SetTipoFactor(Recorta(q.FieldByName(QStringLiteral("tipofactor")).AsString()));
    t->SetClaveSat(Recorta(q.FieldByName(QStringLiteral("ClaveSat")).AsString()));
  }
  RefrescaImpuestos();
}

// --- Validation ----------------------------------------------------------------------------

void TfrmArticulos::QuitaComillasGrupo() {
  // Goes through the text fields of the article group, before anything is checked, so that
  // validation and saving see the same text. A field is rewritten only if it changed, which avoids
  // moving the cursor and sending change signals for nothing.
  for (QLineEdit* e : grpArticulo->findChildren<QLineEdit*>()) {
    QString t = e->text();
    rezFunc::QuitaComillas(t);
    if (t != e->text())
      e->setText(t);
  }
}

// The checks run from the code to the kit, and the first one that fails shows its message, puts
// the focus on the field concerned and stops the save. Some of them query the database, so they
// see codes and descriptions stored by other users up to this moment.
bool TfrmArticulos::ValidaDatos() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.ValidaDatos"));
  QuitaComillasGrupo();
  const QString codigo = Recorta(txtCodigo->text());
  if (codigo.isEmpty()) {
    MuestraError(QStringLiteral("Introduce el código del artículo"));
    txtCodigo->setFocus();
    return false;
  }
  // A code that is some unit's code is refused here, whether or not the live check ran (a
  // code handed in by another window is never left). A code of another article goes on to
  // the uniqueness check, which names an inactive owner and offers to reactivate it.
  if ((FSystemStates.contains(tmInsert) || codigo != FCodigoAnterior) && CodigoEnEquivalencia(codigo)) {
    ImageValidaCodigo->show();
    MuestraError(QStringLiteral("El código ya existe en un artículo o en una equivalencia"));
    txtCodigo->setFocus();
    return false;
  }
  if (ArticulosTypes::CodigoInvalido(txtCodigo->text())) {
    MuestraError(QStringLiteral("El código contiene caracteres no válidos"));
    txtCodigo->setFocus();
    return false;
  }
  if (!ValidaCodigoUnico(codigo))
    return false;
  if (Recorta(txtDescripCorta->text()).isEmpty()) {
    MuestraError(QStringLiteral("Introduce la descripción corta"));
    txtDescripCorta->setFocus();
    return false;
  }
  if (Recorta(txtDescripLarga->text()).isEmpty()) {
    MuestraError(QStringLiteral("Introduce la descripción larga"));
    txtDescripLarga->setFocus();
    return false;
  }
  if (!ValidaDescripcionUnica(txtDescripLarga->text()))
    return false;
  if (!ValidaUnidad())
    return false;
  if (!ValidaCodigosAlternos())
    return false;
  if (!ValidaImportes())
    return false;
  return ValidaJuego();
}

// Tells whether the rows found belong to no one else; the first column of the statement must be
// the article key. While inserting, a single row is a conflict, because iClave still holds the
// article shown before. While modifying article 7, rows {7} are accepted and {7, 9} are not.
bool TfrmArticulos::SoloDeEsteArticulo(const QString& sql, const QString& parametro, const QString& valor) {
  TSql s(sql);
  s.p(parametro, valor);
  bool valido = true;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    if (FSystemStates.contains(tmInsert) || q.Fields(0).AsInteger() != iClave)
      valido = false;
  return valido;
}

bool TfrmArticulos::ValidaCodigoUnico(const QString& codigo) {
  const bool valido = SoloDeEsteArticulo(QStringLiteral("SELECT articulo FROM codigos WHERE codigo = :codigo"),
                                         QStringLiteral("codigo"), codigo);
  // The message is left to VerificaEstatus, which looks for the owner of the code and chooses
  // between an error and the offer to reactivate. The result is false in both cases.
  if (!valido)
    VerificaEstatus(QStringLiteral("C"), codigo);
  return valido;
}

bool TfrmArticulos::ValidaDescripcionUnica(const QString& descripcion) {
  const bool valido = SoloDeEsteArticulo(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :descripcion"),
                                         QStringLiteral("descripcion"), descripcion);
  if (!valido)
    VerificaEstatus(QStringLiteral("D"), Recorta(descripcion));
  return valido;
}

// Finds the other article that holds the code ("C") or the long description ("D"). If it is
// active, the value is simply taken. If it is inactive, the user may prefer to bring that article
// back instead of creating a second one.
void TfrmArticulos::VerificaEstatus(const QString& tipo, const QString& valor) {
  const bool porCodigo = tipo == QLatin1String("C");
  // By main code first; a code that is only another article's alternate code names that
  // article as the owner.
  const QString sql = porCodigo ? QStringLiteral(
                                      "SELECT a.clave, a.estatus, a.desc_larga\n"
                                      "FROM articulos a\n"
                                      "JOIN codigos c ON (a.clave = c.articulo)\n"
                                      "WHERE c.codigo = :valor\n"
                                      "ORDER BY c.tipo")
                                : QStringLiteral(
                                      "SELECT a.clave, a.estatus, a.desc_larga\n"
                                      "FROM articulos a\n"
                                      "WHERE a.desc_larga = :valor");
  TSql s(sql);
  s.p(QStringLiteral("valor"), valor);
  db::TZQuery& q = s.Abre();
  int dueno = 0;
  bool activo = true;
  for (; !q.Eof(); q.Next()) {
    // The article being modified may own one of the rows; it is not its own rival, so the search
    // goes on to the next row.
    if (FSystemStates.contains(tmModify) && q.Fields(0).AsInteger() == iClave)
      continue;
    dueno = q.Fields(0).AsInteger();
    // Only the status 'I' counts as inactive, so an article with an empty status is treated as
    // active and is not offered for reactivation.
    activo = q.Fields(1).AsString() != QLatin1String("I");
    break;
  }
  // Zero means that no other owner was found by this query, though the earlier check did find one;
  // the plain message is shown then too.
  if (dueno == 0 || activo) {
    if (porCodigo) {
      MuestraError(QStringLiteral("El código especificado ya existe"));
      txtCodigo->setFocus();
    } else {
      MuestraError(QStringLiteral("La descripción larga ya fue asignada a otro artículo."));
      txtDescripLarga->setFocus();
    }
    return;
  }
  const QString pregunta = porCodigo ? QStringLiteral(
                                           "El codigo especificado ya existe pero el articulo se encuentra \r"
                                           "Inactivo. Desea activarlo para que sea visible? ")
                                     : QStringLiteral(
                                           "Ya existe un artículo con la descripcion especificada pero se encuentra \r"
                                           "Inactivo. Desea activarlo para que sea visible? ");
  // Accepting gives up what was being typed: ReactivaArticulo cancels the edit and clears the
  // window. Declining leaves the user on the form, with the save refused.
  if (ui::MessageBox(pregunta, kCaptionError, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
    ReactivaArticulo(dueno);
}

// Brings an inactive article back to the lists by restoring its status, leaves the edit mode and
// repeats the search. The article being typed is not stored.
void TfrmArticulos::ReactivaArticulo(int clave) {
  TSql(QStringLiteral("UPDATE articulos SET estatus = 'A' WHERE clave = :clave"))
      .p(QStringLiteral("clave"), clave)
      .Ejecuta();
  CancelAnyAction();
  LimpiaCampos();
  FSystemStates = {};
  ActivaControles();
  btnBuscarClick();
  pgeArticulos->setCurrentWidget(tabBusqueda);
}

bool TfrmArticulos::ValidaUnidad() {
  const QString nombre = Recorta(cmbUnidades->currentText());
  const int clave = nombre.isEmpty() ? 0
                                     : Escalar(TSql(QStringLiteral("SELECT clave FROM UNIDADES WHERE nombre = :nombre"))
                                                   .p(QStringLiteral("nombre"), nombre))
                                           .toInt();
  if (clave == 0) {
    ui::MessageDlg(QStringLiteral("Seleccione una unidad válida"), ui::mtError, ui::mbOK);
    cmbUnidades->setFocus();
    return false;
  }
  // If the article already has this unit among its equivalences, the same unit would be both its
  // base and a multiple of the base. A new article has no equivalences yet, so the question arises
  // only when modifying.
  if (FSystemStates.contains(tmModify)) {
    TSql s(QStringLiteral("SELECT articulo FROM equivalencias WHERE articulo = :articulo AND unidad_equi = :unidad"));
    s.p(QStringLiteral("articulo"), iClave).p(QStringLiteral("unidad"), clave);
    if (!s.Abre().IsEmpty()) {
      ui::MessageDlg(QStringLiteral("Ya existe una equivalencia con la UNIDAD seleccionada.\r"
                                    "Seleccione una unidad diferente, o elimine la equivalencia de este artículo."),
                     ui::mtError, ui::mbOK);
      cmbUnidades->setFocus();
      return false;
    }
  }
  return true;
}

// Compares the alternate codes with the main one and with the codes in the database. Here the
// final answer on each code is given; adding it to the list only checked its form and the list
// itself.
bool TfrmArticulos::ValidaCodigosAlternos() {
  txtCodigo->setText(Recorta(txtCodigo->text()));
  const QString principal = txtCodigo->text();
  bool resultado = true;
  // Brings the offending code into view: the page, the row and the focus, so the user can delete
  // it with the Delete key.
  const auto senala = [this](int fila) {
    pgeOpciones->setCurrentWidget(tabCodigos);
    lstCodigos->selectRow(fila);
    lstCodigos->setCurrentIndex(modeloCodigos_->index(fila, 0));
    lstCodigos->setFocus();
  };
  for (size_t i = 0; i < FCodigos.size(); ++i) {
    const QString alterno = FCodigos[i]->Codigo;
    // This error does not stop the loop: the remaining codes are examined too, and the result
    // stays false. A code taken by another article, further down, ends the check at once.
    if (alterno == principal) {
      MuestraError(QStringLiteral("El código alterno no puede ser igual que el código principal"));
      senala(int(i));
      resultado = false;
      continue;
    }
    bool ocupado = false;
    TSql s(QStringLiteral("SELECT articulo FROM codigos WHERE codigo = :codigo"));
    s.p(QStringLiteral("codigo"), alterno);
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      if (FSystemStates.contains(tmInsert) || q.Fields(0).AsInteger() != iClave)
        ocupado = true;
    // A unit's code reads as that unit in the sales screen: it cannot be an alternate code too.
    if (!ocupado) {
      TSql e(QStringLiteral("SELECT articulo FROM equivalencias WHERE codigo = :codigo"));
      e.p(QStringLiteral("codigo"), alterno);
      ocupado = !e.Abre().IsEmpty();
    }
    if (ocupado) {
      MuestraError(QStringLiteral("El código alterno ya existe"));
      senala(int(i));
      return false;
    }
  }
  return resultado;
}

// The focus goes to whichever of the two fields can be written in: the percentage in margin mode,
// the public price otherwise. The second argument lets a caller keep the page shown.
void TfrmArticulos::ErrorPrecio(const QString& mensaje, bool cambiaPagina) {
  MuestraError(mensaje);
  if (cambiaPagina)
    pgeOpciones->setCurrentWidget(tabPrecios);
  if (chkPorcentaje->isChecked())
    txtPorcentaje->setFocus();
  else
    txtPrecioPublico->setFocus();
}

bool TfrmArticulos::ValidaImportes() {
  const Currency maximo = Currency::fromDouble(CantidadMaxima, money::RoundingMode::Nearest);
  LeePrecios();
  const Currency publico = txtPrecioPublico->Valor();
  // Written as "not greater than zero", so zero and negative prices are both refused.
  if (!(publico > Currency())) {
    ErrorPrecio(QStringLiteral("El precio público no puede ser $0.0."));
    return false;
  }
  if (publico > maximo) {
    ErrorPrecio(QStringLiteral("El precio público no puede ser mayor que la cantidad máxima permitida."));
    return false;
  }
  // The net price is calculated afresh from the public price and the two taxes and has to pass the
  // same limits. A public price within range is not enough if what remains without taxes is zero
  // or less.
  const Currency neto = ArticulosTypes::NetoDePublico(publico, FPrecios.Iva, FPrecios.Ieps);
  if (!(neto > Currency()) || neto > maximo) {
    ErrorPrecio(
        QStringLiteral("El precio no puede ser menor o igual a cero ni mayor que la cantidad máxima permitida."));
    return false;
  }
  // The stock group is closed when the article does not control stock; the page is still shown
  // with the message, but the focus is not sent to a disabled field.
  const auto errorExistencia = [this](const QString& mensaje, TEditImporte* campo) {
    MuestraError(mensaje);
    pgeOpciones->setCurrentWidget(tabInventario);
    if (grpExistencia->isEnabled())
      campo->setFocus();
  };
  // Equal limits are accepted: a minimum of 5 with a maximum of 5 passes, and 6 with 5 does not.
  // The limits are checked even when stock control is off.
  if (txtMinimo->Valor() > txtMaximo->Valor()) {
    errorExistencia(QStringLiteral("El mínimo no puede ser mayor que el máximo"), txtMinimo);
    return false;
  }
  if (txtMinimo->Valor() > maximo) {
    errorExistencia(QStringLiteral("El mínimo no puede ser mayor que la cantidad máxima permitida."), txtMinimo);
    return false;
  }
  if (txtMaximo->Valor() > maximo) {
    errorExistencia(QStringLiteral("El máximo no puede ser mayor que la cantidad máxima permitida."), txtMaximo);
    return false;
  }
  if (FPrecios.Costo > maximo) {
    ErrorPrecio(QStringLiteral("El costo no puede ser mayor que la cantidad máxima permitida."));
    return false;
  }
  if (FPrecios.Iva > maximo) {
    ErrorPrecio(QStringLiteral("El iva no puede ser mayor que la cantidad máxima permitida."));
    return false;
  }
  if (FPrecios.Ieps > maximo) {
    ErrorPrecio(QStringLiteral("El IEPS no puede ser mayor que la cantidad máxima permitida."), false);
    return false;
  }
  if (FPrecios.Porcentaje > maximo) {
    ErrorPrecio(QStringLiteral("El porcentaje no puede ser mayor que la cantidad máxima permitida."));
    return false;
  }
  return true;
}

bool TfrmArticulos::ValidaJuego() {
  // The 3 selects the units query of ObtieneClave. Kit lines matter only for a unit of type 1; for
  // the others the kit page is hidden and the check passes.
  if (ObtieneTipoUnidad(ObtieneClave(Recorta(cmbUnidades->currentText()), 3)) != 1)
    return true;
  // A kit may not contain another kit. The function returns the position of the first such line,
  // or a negative number, and the message names that component.
  const int i = ArticulosTypes::BuscaJuegoAnidado(FJuego);
  if (i < 0)
    return true;
  ui::MessageDlg(ArticulosTypes::MensajeJuegoAnidado(FJuego[size_t(i)]->Descripcion), ui::mtInformation, ui::mbOK);
  return false;
}

// --- Live code check -----------------------------------------------------------------------

bool TfrmArticulos::CodigoEnUso(const QString& codigo) {
  // The question asked while typing: is the code taken by an article or by a unit. While
  // modifying, the article's own row does not count; in the other modes a row is enough.
  TSql s(QStringLiteral("SELECT articulo FROM Codigos WHERE codigo = :codigo"));
  s.p(QStringLiteral("codigo"), codigo);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    if (!FSystemStates.contains(tmModify) || q.Fields(0).AsInteger() != iClave)
      return true;
  return CodigoEnEquivalencia(codigo);
}

// Unlike the article codes, no exception is made for the article being edited: the code of one of
// its own units is also refused as an article code.
bool TfrmArticulos::CodigoEnEquivalencia(const QString& codigo) {
  TSql e(
      QStringLiteral("SELECT e.articulo FROM equivalencias e\n"
                     "LEFT JOIN Articulos a on (e.Articulo = a.clave)\n"
                     "where e.Codigo = :codigo"));
  e.p(QStringLiteral("codigo"), codigo);
  return !e.Abre().IsEmpty();
}

// Shows the warning icons without blocking anything; ValidaDatos decides when saving. The flags
// say which of the two texts is worth a query, and the exit handlers set them. With no code typed
// neither is looked at.
void TfrmArticulos::VerificaCodigoDescripcion() {
  const QString codigo = Recorta(txtCodigo->text());
  if (codigo.isEmpty())
    return;
  if (FSystemStates.contains(tmVerificaCodigo) && CodigoEnUso(codigo))
    ImageValidaCodigo->show();
  const QString descripcion = Recorta(txtDescripLarga->text());
  if (FSystemStates.contains(tmVerificaDescripcion) && !descripcion.isEmpty()) {
    TSql s(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :descripcion"));
    s.p(QStringLiteral("descripcion"), descripcion);
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      if (!FSystemStates.contains(tmModify) || q.Fields(0).AsInteger() != iClave) {
        ImageValidaDescripcion->show();
        break;
      }
  }
}

// While the code is being typed Enter must start the lookup, not save a half-filled article, so
// "Guardar" stops being the default. An old warning goes away because the code is about to change.
void TfrmArticulos::txtCodigoEnter() {
  btnGuardar->setDefault(false);
  ImageValidaCodigo->hide();
}

// The lookup starts with Enter, or by itself when the code fills the field: with maxLength at 20,
// the key that leaves 20 characters starts it. The ranges cover digits and letters, so that other
// keys in a full field do not repeat the search.
void TfrmArticulos::txtCodigoKeyUp(int key) {
  const bool enter = key == 13 && !Recorta(txtCodigo->text()).isEmpty();
  const bool tecla = (key >= 48 && key <= 57) || (key >= 65 && key <= 90) || (key >= 97 && key <= 122);
  if (enter || (tecla && txtCodigo->text().length() >= txtCodigo->maxLength()))
    Protege([this] { BuscarArticuloREZ(); });
}

void TfrmArticulos::BuscarArticuloREZ() {
  // Without a code there is nothing to look up (and nothing to send the cloud).
  if (!FSystemStates.contains(tmInsert) || FBuscandoREZ || Recorta(txtCodigo->text()).isEmpty())
    return;
  // The lookup moves the focus to another field, and leaving the code runs txtCodigoExit, which
  // calls this method again. The mark cuts that second round, and the guard clears it however the
  // method ends, exceptions included.
  FBuscandoREZ = true;
  const auto fin = qScopeGuard([this] { FBuscandoREZ = false; });
  // Not in ARTICULOS_REZ: the short description is asked for, whatever the cloud answers.
  const auto sinLocal = [this] {
    if (txtDescripCorta->text().isEmpty()) {
      txtDescripCorta->clear();
      txtDescripLarga->clear();
    }
    txtDescripCorta->setFocus();
  };
  ArticulosNube::TBusquedaREZ r;
  try {
    r = ArticulosNube::BuscarArticuloREZ(txtCodigo->text(), FNube);
  } catch (const ArticulosNube::ENube&) {
    // The window is left ready for typing the description by hand before the error goes on to
    // Protege, which shows it.
    sinLocal();
    throw;
  }
  // The local catalogue gave both descriptions, so the next thing to type is the price: the focus
  // goes to the public price or, in margin mode, to the percentage.
  if (r.EncontradoLocal) {
    txtDescripCorta->setText(r.DescCorta);
    txtDescripLarga->setText(r.DescLarga);
    pgeOpciones->setCurrentWidget(tabPrecios);
    if (txtPrecioPublico->isEnabled())
      txtPrecioPublico->setFocus();
    else if (txtPorcentaje->isEnabled())
      txtPorcentaje->setFocus();
    return;
  }
  sinLocal();
  // Written after sinLocal, which may have cleared both descriptions; in the other order the
  // answer from the cloud could be lost.
  if (r.EncontradoNube) {
    txtDescripCorta->setText(r.DescCorta);
    txtDescripLarga->setText(r.DescLarga);
  }
}

void TfrmArticulos::txtCodigoExit() {
  // A hidden or closing window also takes the focus away from the field, and that is not the user
  // finishing the code.
  if (!isVisible() || FSinSalidaCodigo)
    return;
  if (FSystemStates.contains(tmInsert)) {
    Protege([this] { BuscarArticuloREZ(); });
    FSystemStates.include(tmVerificaCodigo);
    FSystemStates.include(tmVerificaDescripcion);
  } else if (FSystemStates.contains(tmModify)) {
    // When modifying, a text equal to the stored one is not checked again, which spares the query
    // and a warning about the article itself.
    if (Recorta(txtCodigo->text()) != FCodigoAnterior) {
      HazDefault(btnGuardar);
      FSystemStates.include(tmVerificaCodigo);
    }
    if (Recorta(txtDescripLarga->text()) != FDescripcionAnterior)
      FSystemStates.include(tmVerificaDescripcion);
  }
  HazDefault(btnGuardar);
  VerificaCodigoDescripcion();
}

// Starts from no pending checks and asks again for those texts that now differ from the stored
// ones, so a description changed and then put back is no longer examined.
void TfrmArticulos::txtDescripLargaExit() {
  FSystemStates.exclude(tmVerificaCodigo);
  FSystemStates.exclude(tmVerificaDescripcion);
  if (FSystemStates.contains(tmModify)) {
    if (Recorta(txtCodigo->text()) != FCodigoAnterior)
      FSystemStates.include(tmVerificaCodigo);
    if (Recorta(txtDescripLarga->text()) != FDescripcionAnterior)
      FSystemStates.include(tmVerificaDescripcion);
  }
  VerificaCodigoDescripcion();
}

// Does by hand what the focus events would have done for the field being left. It serves
// btnGuardarClick in an inactive window, and a field that gains an exit handler in eventFilter
// needs its case here too.
void TfrmArticulos::EjecutaSalida(QWidget* campo) {
  if (campo == txtCodigo)
    txtCodigoExit();
  else if (campo == txtDescripLarga)
    txtDescripLargaExit();
  else if (campo == txtDescripCorta || campo == txtClaveSat)
    txtDescripCortaExit();
  else if (auto* importe = qobject_cast<TEditImporte*>(campo))
    Q_EMIT importe->Salida();
}

// The short description proposes the long one, but only while the latter is empty: a text the user
// already wrote there is kept.
void TfrmArticulos::txtDescripCortaExit() {
  if (txtDescripLarga->text().isEmpty())
    txtDescripLarga->setText(txtDescripCorta->text());
}

// --- Save, delete, clone -------------------------------------------------------------------

int TfrmArticulos::ObtieneClave(const QString& nombre, int tipo) {
  // The position in this table is the "tipo" callers pass: 0 to 3 for the lists of the data tab, 4
  // to 8 for the attribute filters of the search. Reordering it would make them read the wrong
  // table. Zero is returned for a name not found or a number outside the table.
  static const char* const kSql[] = {"SELECT clave FROM categorias WHERE nombre = :nombre\nAND tipo = 'A'",
                                     "SELECT clave FROM departamentos WHERE nombre = :nombre",
                                     "SELECT clave FROM Ubicaciones WHERE nombre = :nombre",
                                     "SELECT clave FROM Unidades WHERE nombre = :nombre",
                                     "SELECT clave FROM catalogos WHERE nombre = :nombre",
                                     "SELECT clave FROM colores WHERE nombre = :nombre",
                                     "SELECT clave FROM marcas WHERE nombre = :nombre",
                                     "SELECT clave FROM modelos WHERE nombre = :nombre",
                                     "SELECT clave FROM tallas WHERE nombre = :nombre"};
  if (tipo < 0 || tipo > 8)
    return 0;
  return Escalar(TSql(QString::fromUtf8(kSql[tipo])).p(QStringLiteral("nombre"), nombre)).toInt();
}

int TfrmArticulos::ObtieneTipoUnidad(int clave) {
  return Escalar(
             TSql(QStringLiteral("SELECT tipo FROM unidades WHERE clave = :clave")).p(QStringLiteral("clave"), clave))
      .toInt();
}

void TfrmArticulos::GuardaArticulo() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.GuardaArticulo"));
  // The screen is read into a plain record first, and the saving code works from that record
  // without looking at the window.
  const ArticulosTypes::TArticuloRegistro registro = LeeRegistro();
  // All or nothing; on a failure the window keeps what was typed and its state.
  iClave = ArticuloGuardado::GuardaArticulo(Conexion(), registro);
  iUnidad = registro.Unidad;
  // The stored texts become the new reference, so the same code and description are not seen as
  // changed afterwards.
  if (registro.Nuevo) {
    FCodigoAnterior = registro.Codigo;
    FDescripcionAnterior = Recorta(registro.DescLarga);
  }
  // Only a saved article is told to the shared catalogue; it goes on a thread of its own.
  ArticulosNube::NotificaGuardado(FNube, txtCodigo->text(), txtDescripCorta->text(), txtDescripLarga->text());
}

ArticulosTypes::TArticuloRegistro TfrmArticulos::LeeRegistro() {
  ArticulosTypes::TArticuloRegistro r;
  r.Nuevo = FSystemStates.contains(tmInsert);
  // For a new article this still holds the key of the one shown before, so whoever uses the record
  // has to look at Nuevo first.
  r.Clave = iClave;
  r.Codigo = Recorta(txtCodigo->text());
  r.DescCorta = txtDescripCorta->text();
  r.DescLarga = txtDescripLarga->text();
  r.ClaveSat = Recorta(txtClaveSat->text());
  r.ObjetoImpuesto = Recorta(txtObjetoImpuesto->text());
  r.ClaveObjetoImpuesto = Recorta(txtClaveObjetoImpuesto->text());
  r.DescuentoAutomatico = chkDescAuto->isChecked();
  r.ControlCantidad = chkCantidad->isChecked();
  r.PrecioPorPorcentaje = chkPorcentaje->isChecked();
  r.Activo = cmbEstatus->currentIndex() == 0;
  r.UsaNumeroSerie = chkUseSN->isChecked();
  // A list with nothing chosen takes its DEFAULT row.
  const auto claveLista = [this](QComboBox* combo, int tipo, const QString& tabla) -> QVariant {
    // A missing DEFAULT row leaves the value invalid instead of 0, so the two cases can be told
    // apart by the saving code.
    if (combo->currentIndex() >= 0)
      return ObtieneClave(combo->currentText(), tipo);
    return Escalar(TSql(QStringLiteral("SELECT clave FROM ") + tabla + QStringLiteral(" WHERE nombre = 'DEFAULT'")));
  };
  r.Categoria = claveLista(cmbCategorias, 0, QStringLiteral("categorias"));
  r.Departamento = claveLista(cmbDeptos, 1, QStringLiteral("departamentos"));
  r.Ubicacion = claveLista(cmbUbicacion, 2, QStringLiteral("ubicaciones"));
  // The unit has no DEFAULT to fall back on: ValidaUnidad has already refused a save without a
  // known one. The type of the article is then taken from the type of its unit.
  r.Unidad = ObtieneClave(cmbUnidades->currentText(), 3);
  r.UnidadAnterior = OldUnidad;
  r.Tipo = ObtieneTipoUnidad(r.Unidad);
  // Brings cost, taxes and percentage into FPrecios from the fields as they are now, before they
  // are copied into the record.
  LeePrecios();
  r.PrecioPublico = txtPrecioPublico->Valor();
  r.Precio2 = txtPrecio2->Valor();
  r.Precio3 = txtPrecio3->Valor();
  r.Precio4 = txtPrecio4->Valor();
  r.Costo = FPrecios.Costo;
  r.Iva = FPrecios.Iva;
  r.Ieps = FPrecios.Ieps;
  r.Porcentaje = FPrecios.Porcentaje;
  r.Guid = ArticuloGuid;
  r.Catalogo = Recorta(txtCatalogo->text());
  r.Marca = Recorta(txtMarca->text());
  r.Modelo = Recorta(txtModelo->text());
  r.Color = Recorta(txtColor->text());
  r.Talla = Recorta(txtTalla->text());
  for (const auto& alterno : FCodigos)
    r.CodigosAlternos << alterno->Codigo;
  for (const auto& p : FProveedores)
    r.Proveedores.push_back({p->Clave, p->Costo});
  for (const auto& linea : FJuego)
    r.Juego.push_back({linea->Clave, linea->Cantidad, linea->Precio});
  // Only the keys of the taxes travel; their names and rates belong to the tax catalogue.
  for (const auto& t : ImpuestosManager.List())
    r.Impuestos << t->Clave();
  // Stock, minimum and maximum are those of one warehouse, the active one, so its key goes with
  // them.
  r.AlmacenActivo = cveAlmacenActivo;
  r.Existencia = txtExistencia->Valor();
  r.Minimo = txtMinimo->Valor();
  r.Maximo = txtMaximo->Valor();
  return r;
}

// From the search tab the current row is loaded first, so the permission, the question and the
// update concern the article on screen, the one in iClave.
void TfrmArticulos::btnEliminarClick() {
  if (pgeArticulos->currentWidget() == tabBusqueda)
    SeleccionaArticulo();
  pgeArticulos->setCurrentWidget(tabDatos);
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, QStringLiteral("A01"),
                                      QStringLiteral("Eliminar Articulo: ") + QString::number(iClave)))
    return;
  if (ui::MessageBox(QStringLiteral("Se eliminará el registro seleccionado"), QStringLiteral("Eliminar"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;
  {
    db::TTransaccion tr(Conexion());
    // Deleting changes the status and keeps the row. The article disappears from the searches,
    // which ask for status 'A', and VerificaEstatus can offer to bring it back if its code is
    // typed again.
    TSql(QStringLiteral("UPDATE articulos SET estatus = 'I' WHERE clave = :clave"))
        .p(QStringLiteral("clave"), iClave)
        .Ejecuta();
    tr.Commit();
  }
  LimpiaCampos();
  FSystemStates.include(tmConsulta);
  ActivaControles();
  btnBuscarClick();
  pgeArticulos->setCurrentWidget(tabBusqueda);
}

// The window first enters insertion, with a fresh identifier and empty fields, and the source
// article is then loaded over it. Because tmInsert is already set, saving creates a new article
// and does not change the source.
void TfrmArticulos::mnuClonarArtculoClick() {
  if (ArticulosManager.Count() == 0 || !lstArticulos->currentIndex().isValid())
    return;
  // The row is remembered and set again before loading, because SeleccionaArticulo works from the
  // current row of the grid.
  const QModelIndex fila = lstArticulos->currentIndex();
  btnInsertarClick();
  // Completion is off during the load, so the attribute texts set by code are not taken for
  // typing.
  for (AutocompleteEdit::TAutocompleteEdit* e : {txtCatalogo, txtMarca, txtModelo, txtColor, txtTalla})
    e->SetEnableAutoComplete(false);
  lstArticulos->setCurrentIndex(fila);
  const QString guid = ArticuloGuid;
  SeleccionaArticulo();
  // The copy is a new article: it keeps the GUID Insertar made, not the source's.
  ArticuloGuid = guid;
  for (AutocompleteEdit::TAutocompleteEdit* e : {txtCatalogo, txtMarca, txtModelo, txtColor, txtTalla})
    e->SetEnableAutoComplete(true);
  // Loaded lines of a kit are taken as they are.
  FCodigoAnterior.clear();
  FDescripcionAnterior.clear();
  // The code copied from the source cannot be saved, since its owner already has it. It is left
  // selected so that the first key typed replaces it.
  txtCodigo->setFocus();
  txtCodigo->selectAll();
}

// --- "Validar Cantidades" ------------------------------------------------------------------

void TfrmArticulos::btnValidateClick() {
  ui::MessageBox(QStringLiteral("Se revisará que las cantidades de la base de datos sean correctas"),
                 QStringLiteral("Aviso"), ui::MB_OK);
  const Currency m = Currency::fromDouble(CantidadMaxima, money::RoundingMode::Nearest);
  {
    // The three updates are confirmed by one Commit, so the caps are stored together. With a
    // maximum of 10000000, a price of 12000000 becomes 10000000, and lower values are not touched.
    db::TTransaccion tr(Conexion());
    TSql(QStringLiteral("UPDATE ARTICULOS SET precio1 = :m WHERE precio1 > :m")).c(QStringLiteral("m"), m).Ejecuta();
    TSql(QStringLiteral("UPDATE precios SET precio = :m WHERE precio > :m")).c(QStringLiteral("m"), m).Ejecuta();
    TSql(QStringLiteral("UPDATE ventas SET cambio = :m WHERE cambio > :m")).c(QStringLiteral("m"), m).Ejecuta();
    tr.Commit();
  }
  ui::MessageBox(QStringLiteral("Se revisaron correctamente"), QStringLiteral("Aviso"), ui::MB_OK);
}

// --- Prices and margin ---------------------------------------------------------------------

void TfrmArticulos::LeePrecios() {
  // Copies the fields into FPrecios. The calculations work on that object alone, so this has to
  // run before one of them, or an old value would take part.
  FPrecios.Costo = txtUltimoCos->Valor();
  FPrecios.Iva = txtIva->Valor();
  FPrecios.Ieps = txtIeps->Valor();
  FPrecios.Porcentaje = txtPorcentaje->Valor();
  FPrecios.PrecioPublico = txtPrecioPublico->Valor();
  FPrecios.PrecioNeto = txtPrecio1->Valor();
  FPrecios.Margen = chkPorcentaje->isChecked();
}

void TfrmArticulos::EscribePrecios() {
  // Only what changed is rewritten, so the field being typed in keeps its text and cursor.
  const auto pon = [](TEditImporte* e, Currency v) {
    if (e->Valor() != v)
      e->SetValor(v);
  };
  pon(txtPorcentaje, FPrecios.Porcentaje);
  pon(txtPrecioPublico, FPrecios.PrecioPublico);
  pon(txtPrecio1, FPrecios.PrecioNeto);
}

void TfrmArticulos::ActualizaEtiquetaCosto() {
  lblCosto->setText(rezConsts::FormatoNumerico.CurrencyString + Importe(txtUltimoCos->Valor()));
}

// The cycle behind the money handlers: read the fields, run the calculation given as a pointer to
// member, write the results. The handlers differ only in the calculation they choose and in when
// they allow it.
void TfrmArticulos::Recalcula(void (TPreciosArticulo::*Calculo)()) {
  LeePrecios();
  (FPrecios.*Calculo)();
  EscribePrecios();
}

// The percentage is enabled in margin mode only. Without that test, a percentage written as the
// result of a price change would in turn recalculate the price.
void TfrmArticulos::txtPorcentajeChange() {
  if (Editando() && txtPorcentaje->isEnabled())
    Recalcula(&TPreciosArticulo::CalculaPorMargen);
}

void TfrmArticulos::txtUltimoCosChange() {
  if (!Editando())
    return;
  // With a margin, a new cost changes the price; without one the price stays and the percentage is
  // worked out again from it.
  Recalcula(chkPorcentaje->isChecked() ? &TPreciosArticulo::CalculaPorMargen
                                       : &TPreciosArticulo::CalculaPorcentajeDePrecio);
  ActualizaEtiquetaCosto();
}

// The changed value, unlike typing, matters here in margin mode only; in price mode the typing
// handler has already dealt with the percentage.
void TfrmArticulos::txtUltimoCosValueChanged() {
  if (!Editando() || !txtPorcentaje->isEnabled())
    return;
  Recalcula(&TPreciosArticulo::CalculaPorMargen);
  ActualizaEtiquetaCosto();
}

void TfrmArticulos::txtIvaChange() {
  // The IEPS field uses this handler as well. Testing txtIva is enough because HabilitaCampos
  // opens and closes the two together.
  if (Editando() && txtIva->isEnabled())
    Recalcula(chkPorcentaje->isChecked() ? &TPreciosArticulo::CalculaPorMargen
                                         : &TPreciosArticulo::CalculaPorcentajeDePrecio);
}

void TfrmArticulos::txtIvaValueChanged() {
  // As when typing, except that in margin mode the calculation without rounding is used for a
  // value that has been completed.
  if (Editando() && txtIva->isEnabled())
    Recalcula(chkPorcentaje->isChecked() ? &TPreciosArticulo::CalculaPorMargenSinRedondeo
                                         : &TPreciosArticulo::CalculaPorcentajeDePrecio);
}

void TfrmArticulos::txtPrecioPublicoChange() {
  // In margin mode the public price is read-only and is a result, so writing it from
  // EscribePrecios must not be taken for the user changing it.
  if (Editando() && !txtPrecioPublico->isReadOnly())
    Recalcula(&TPreciosArticulo::CambiaPrecioPublico);
}

void TfrmArticulos::chkPorcentajeClick() {
  const bool marcado = chkPorcentaje->isChecked();
  // Goes first because it enables the field that receives the focus at the end and closes the
  // other; a disabled field would not take it.
  AplicaModoMargen();
  LeePrecios();
  FPrecios.MarcaMargen(marcado);
  EscribePrecios();
  bMargenUtilidad = marcado;
  if (marcado) {
    txtPorcentaje->selectAll();
    txtPorcentaje->setFocus();
  } else {
    txtPrecioPublico->selectAll();
    txtPrecioPublico->setFocus();
  }
}

void TfrmArticulos::btnCalculateMargenClick() { Recalcula(&TPreciosArticulo::CalculaPorcentaje); }

// --- Kits ----------------------------------------------------------------------------------

void TfrmArticulos::RefrescaJuego() {
  modeloJuego_->Refresca();
}

void TfrmArticulos::CalculaTotalesJuego() {
  const ArticulosTypes::TTotalesJuego t = ArticulosTypes::CalculaTotalesJuego(FJuego);
  txtkCosto->setText(Importe(t.Costo));
  txtkPrecio->setText(Importe(t.Precio));
}

// The picker's modal result says nothing, so bSelec is what tells whether an article was chosen.
// The code stays in a variable shared by the windows of this unit.
void TfrmArticulos::btnkAgregarClick() {
  ArticuloBusq::TfrmArticuloBusq busqueda(this);
  busqueda.ShowModal();
  if (!busqueda.bSelec)
    return;
  sUltimoCodigoJuego = busqueda.GetCodigo();
  if (!sUltimoCodigoJuego.isEmpty())
    AgregaComponenteJuego(sUltimoCodigoJuego);
}

// Adds the article that owns the code, main or alternate, as a new line with quantity 1. The line
// keeps the code it was asked for. An unknown code adds nothing.
void TfrmArticulos::AgregaComponenteJuego(const QString& codigo) {
  TSql s(
      QStringLiteral("SELECT clave, desc_larga, precio1, ult_costo, tipo, unidade FROM articulos\n"
                     "WHERE clave IN (SELECT articulo FROM codigos WHERE codigo = :codigo)"));
  s.p(QStringLiteral("codigo"), codigo);
  db::TZQuery& q = s.Abre();
  if (q.Eof())
    return;
  auto j = std::make_unique<TJuegoItem>();
  j->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
  j->Tipo = q.FieldByName(QStringLiteral("tipo")).AsInteger();
  j->Unidad = q.FieldByName(QStringLiteral("unidade")).AsInteger();
  j->Codigo = codigo;
  j->Descripcion = Recorta(q.FieldByName(QStringLiteral("desc_larga")).AsString());
  j->Costo = q.FieldByName(QStringLiteral("ult_costo")).AsCurrency();
  j->Cantidad = Currency(1);
  // The price is that of the component in its own unit. When Precios has no row for that pair, the
  // precio1 of the article is used instead.
  TSql p(QStringLiteral("SELECT precio FROM precios WHERE articulo = :articulo AND unidad = :unidad"));
  p.p(QStringLiteral("articulo"), j->Clave).p(QStringLiteral("unidad"), j->Unidad);
  db::TZQuery& qp = p.Abre();
  j->Precio = qp.Eof() ? q.FieldByName(QStringLiteral("precio1")).AsCurrency() : qp.Fields(0).AsCurrency();
  j->CalculaTotales();
  FJuego.push_back(std::move(j));
  RefrescaJuego();
  CalculaTotalesJuego();
}

void TfrmArticulos::EditaCantidadJuego(int fila) {
  if (!Editando() || !lstJuego->isEnabled() || fila < 0 || fila >= int(FJuego.size()))
    return;
  // An edit open on another line is accepted first; there is one editor for the whole grid.
  TerminaEdicionJuego(true);
  const QModelIndex celda = modeloJuego_->index(fila, ArticulosTypes::kColumnaCantidadJuego);
  // The row is made current before the editor exists: a change of row ends an edit in progress, so
  // in the other order this line would close the editor it is preparing for.
  lstJuego->setCurrentIndex(celda);
  FEditLink = std::make_unique<ui::TPropertyEditLink>(
      ArticulosTypes::kColumnaCantidadJuego, QStringLiteral("edtCantidadJuego"),
      [this](const QModelIndex& i, const QString& t) { lstJuegoNewText(i, t); },
      [this](bool aceptar) {
        // Ends after the key that asked for it has been handled.
        QMetaObject::invokeMethod(
            this, [this, aceptar] { TerminaEdicionJuego(aceptar); }, Qt::QueuedConnection);
      });
  FEditLink->PrepareEdit(lstJuego, celda, ArticulosTypes::kColumnaCantidadJuego);
  FEditLink->SetBounds(lstJuego->visualRect(celda));
  FEditLink->BeginEdit();
}

void TfrmArticulos::TerminaEdicionJuego(bool aceptar) {
  if (!FEditLink)
    return;
  // The editor is taken out of the member before anything else. Ending it can move the focus or
  // the row, and those events call this method again; finding FEditLink empty, they return at
  // once.
  std::unique_ptr<ui::TPropertyEditLink> link = std::move(FEditLink);
  // Enter or Escape in the box give the focus back to the grid; a click elsewhere keeps it there.
  const bool enCaja = link->Edit() && link->Edit()->hasFocus();
  if (aceptar)
    link->EndEdit();
  else
    link->CancelEdit();
  if (enCaja && lstJuego->isVisible())
    lstJuego->setFocus();
}

void TfrmArticulos::lstJuegoNewText(const QModelIndex& index, const QString& texto) {
  if (!index.isValid() || index.column() != ArticulosTypes::kColumnaCantidadJuego ||
      index.row() >= int(FJuego.size()))
    return;
  // A text that is not a usable quantity gives no value, and the line keeps the quantity it had.
  const std::optional<Currency> cantidad = ArticulosTypes::CantidadJuego(texto);
  if (!cantidad)
    return;
  TJuegoItem& linea = *FJuego[size_t(index.row())];
  linea.Cantidad = *cantidad;
  linea.CalculaTotales();
  // The whole row is announced, not just the edited cell, because the total of the line has
  // changed with the quantity.
  Q_EMIT modeloJuego_->dataChanged(modeloJuego_->index(index.row(), 0),
                                   modeloJuego_->index(index.row(), modeloJuego_->columnCount() - 1));
  CalculaTotalesJuego();
}

void TfrmArticulos::btnkEliminarClick() {
  // Discarded and not accepted: the editor belongs to a row number that may mean another line, or
  // none, once the rows are removed.
  TerminaEdicionJuego(false);
  if (!FJuego.empty() && lstJuego->currentIndex().isValid()) {
    std::vector<int> filas;
    for (const QModelIndex& i : lstJuego->selectionModel()->selectedRows())
      filas.push_back(i.row());
    if (filas.empty())
      filas.push_back(lstJuego->currentIndex().row());
    // Removed from the bottom up, so that one removal does not shift the rows still waiting. For
    // rows 1 and 3, erasing 1 first would turn 3 into 2 and take away the wrong line.
    std::sort(filas.rbegin(), filas.rend());
    for (int f : filas)
      if (f >= 0 && f < int(FJuego.size()))
        FJuego.erase(FJuego.begin() + f);
    RefrescaJuego();
  }
  CalculaTotalesJuego();
}

// --- Alternate codes -----------------------------------------------------------------------

void TfrmArticulos::RefrescaCodigos() {
  modeloCodigos_->Refresca();
}

void TfrmArticulos::btnCodigoAltAddClick() {
  const QString codigo = Recorta(txtCodigoAlt->text());
  if (!codigo.isEmpty()) {
    QStringList lista;
    for (const auto& c : FCodigos)
      lista << c->Codigo;
    // Returns the text of the error, or an empty one if the code can be added. It compares with
    // the codes in this list and takes into account whether letters are allowed; the database is
    // consulted on saving.
    const QString error = ArticulosTypes::ValidaCodigoAlterno(codigo, lista, bLetras);
    if (!error.isEmpty()) {
      MuestraError(error);
    } else {
      auto c = std::make_unique<TCodigoItem>();
      c->Codigo = codigo;
      FCodigos.push_back(std::move(c));
      RefrescaCodigos();
      // Cleared only when the code was accepted. After an error the text stays to be corrected,
      // and in both cases the focus returns to the field for the next code.
      txtCodigoAlt->clear();
    }
  }
  txtCodigoAlt->setFocus();
}

void TfrmArticulos::mnuDeleteCodigoItemClick() {
  // The list can be reached while the article is only being looked at, and its Delete shortcut
  // with it, so the mode is tested here.
  if (!Editando())
    return;
  std::vector<int> filas;
  for (const QModelIndex& i : lstCodigos->selectionModel()->selectedRows())
    filas.push_back(i.row());
  std::sort(filas.rbegin(), filas.rend());
  for (int f : filas)
    if (f >= 0 && f < int(FCodigos.size()))
      FCodigos.erase(FCodigos.begin() + f);
  RefrescaCodigos();
}

// --- Suppliers -----------------------------------------------------------------------------

void TfrmArticulos::RefrescaProveedores() {
  // The reset leaves the grid without a current row, so the buttons that depend on it are
  // evaluated again.
  modeloProveedores_->Refresca();
  lstProveedoresChange();
}

void TfrmArticulos::lstProveedoresChange() {
  const bool activo = Editando() && !FProveedores.empty() && lstProveedores->currentIndex().isValid();
  btnModProv->setEnabled(activo);
  btnDelProv->setEnabled(activo);
}

void TfrmArticulos::btnAddProvClick() {
  ProveedArticulo::TfrmProveedArticulo dlg(this);
  if (dlg.ShowModal() != ui::mrOk)
    return;
  // A supplier appears one time per article. The comparison is by key, since two suppliers may
  // share a name.
  for (const auto& p : FProveedores)
    if (p->Clave == dlg.ClaveProveedor()) {
      MuestraError(QStringLiteral("El proveedor seleccionado ya se encuentra en la lista de proveedores."));
      return;
    }
  auto p = std::make_unique<TProveedorItem>();
  p->Clave = dlg.ClaveProveedor();
  p->Nombre = dlg.NombreProveedor();
  p->Costo = dlg.Costo();
  FProveedores.push_back(std::move(p));
  RefrescaProveedores();
}

void TfrmArticulos::btnModProvClick() {
  const QModelIndex actual = lstProveedores->currentIndex();
  if (FProveedores.empty() || !actual.isValid() || actual.row() >= int(FProveedores.size()))
    return;
  TProveedorItem* item = FProveedores[size_t(actual.row())].get();
  ProveedArticulo::TfrmProveedArticulo dlg(this);
  // The data given to the dialog points to the item of the list itself and not to a copy. After
  // the dialog is accepted, it is enough to repaint the row.
  ProveedArticulo::TProveedorData datos{item};
  dlg.SetData(&datos);
  if (dlg.ShowModal() != ui::mrOk)
    return;
  dlg.GetData(&datos);
  Q_EMIT modeloProveedores_->dataChanged(modeloProveedores_->index(actual.row(), 0),
                                         modeloProveedores_->index(actual.row(), 1));
}

// Removes the selected suppliers and leaves a neighbour focused. With five rows, 2 and 3 selected
// and the focus on 2, the next one not selected is row 4; after the removal it is found again at
// row 2.
void TfrmArticulos::btnDelProvClick() {
  const QModelIndex actual = lstProveedores->currentIndex();
  if (!actual.isValid() || FProveedores.empty())
    return;
  std::vector<int> filas;
  for (const QModelIndex& i : lstProveedores->selectionModel()->selectedRows())
    filas.push_back(i.row());
  if (filas.empty())
    filas.push_back(actual.row());
  std::sort(filas.begin(), filas.end());
  // The line after the focused one (else the one before) stays focused.
  TProveedorItem* siguiente = nullptr;
  const int foco = actual.row();
  // Binary search needs the rows in ascending order, which the sort above gives. The removal below
  // walks the same list backwards.
  const auto seleccionada = [&](int f) { return std::binary_search(filas.begin(), filas.end(), f); };
  for (int f = foco + 1; f < int(FProveedores.size()) && !siguiente; ++f)
    if (!seleccionada(f))
      siguiente = FProveedores[size_t(f)].get();
  for (int f = foco - 1; f >= 0 && !siguiente; --f)
    if (!seleccionada(f))
      siguiente = FProveedores[size_t(f)].get();
  for (auto it = filas.rbegin(); it != filas.rend(); ++it)
    if (*it >= 0 && *it < int(FProveedores.size()))
      FProveedores.erase(FProveedores.begin() + *it);
  modeloProveedores_->Refresca();
  // The neighbour is looked up by its pointer because its row number has changed with the removal.
  // If no line was left, the pointer is null and nothing is focused.
  for (size_t i = 0; i < FProveedores.size(); ++i)
    if (FProveedores[i].get() == siguiente) {
      lstProveedores->setCurrentIndex(modeloProveedores_->index(int(i), 0));
      lstProveedores->selectRow(int(i));
    }
  lstProveedoresChange();
}

// --- Taxes ---------------------------------------------------------------------------------

void TfrmArticulos::RefrescaImpuestos() {
  // The reset makes the grid forget its row, but the manager keeps the focused tax, and the call
  // at the end uses it to put the selection back.
  modeloImpuestos_->Refresca();
  for (int i = 0; i < ImpuestosManager.Count(); ++i)
    ImpuestosManager.Items(i)->Tag = i;
  SeleccionaImpuestoEnfocado();
}

void TfrmArticulos::SeleccionaImpuestoEnfocado() {
  TImpuesto* enfocado = ImpuestosManager.FocusedItem();
  if (!enfocado || ImpuestosManager.Count() == 0)
    return;
  int fila = ImpuestosManager.IndexOf(enfocado);
  // A focused tax that is no longer in the list sends the selection to the last row.
  if (fila < 0)
    fila = ImpuestosManager.Count() - 1;
  // The selection is set by code from the focused tax, so lstImpuestosChange has nothing to record
  // and is kept from running.
  const QSignalBlocker b(lstImpuestos->selectionModel());
  lstImpuestos->setCurrentIndex(modeloImpuestos_->index(fila, 0));
  lstImpuestos->selectRow(fila);
}

void TfrmArticulos::lstImpuestosChange() {
  const QModelIndex actual = lstImpuestos->currentIndex();
  // An invalid row, as after a reset, leaves the focused tax as it was. RefrescaImpuestos relies
  // on this to recover it.
  if (actual.isValid() && actual.row() < ImpuestosManager.Count())
    ImpuestosManager.SetFocusedItem(ImpuestosManager.Items(actual.row()));
}

void TfrmArticulos::btnAgregarImpuestoClick() {
  BusquedaImpuestos::TfrmBusquedaImpuestos dlg(this);
  if (ui::ExecModal(dlg) != ui::mrOk || !dlg.Impuesto())
    return;
  // A tax that is already in the list is not added twice; it is focused instead, so the user sees
  // where it is.
  if (TImpuesto* ya = ImpuestosManager.FindByClave(dlg.Impuesto()->Clave())) {
    MuestraError(QStringLiteral("El impuesto seleccionado ya se encuentra en la lista de impuestos."));
    ImpuestosManager.SetFocusedItem(ya);
    SeleccionaImpuestoEnfocado();
    return;
  }
  TImpuesto* nuevo = ImpuestosManager.Add();
  // Copied field by field into an item of the list, because the tax returned belongs to the
  // dialog, and that ends with this method.
  nuevo->Assign(dlg.Impuesto());
  ImpuestosManager.SetFocusedItem(nuevo);
  RefrescaImpuestos();
}

void TfrmArticulos::btnDeleteImpuestoClick() {
  TImpuesto* enfocado = ImpuestosManager.FocusedItem();
  if (!enfocado)
    return;
  const int indice = ImpuestosManager.IndexOf(enfocado);
  if (indice < 0)
    return;
  ImpuestosManager.Remove(enfocado);
  ImpuestosManager.SetFocusedItem(nullptr);
  // The focus stays at the same position, which now holds the following tax, or moves to the last
  // one. With three taxes, removing position 2 focuses min(2, 1) = 1, and removing position 0
  // focuses the new 0.
  if (ImpuestosManager.Count() > 0)
    ImpuestosManager.SetFocusedItem(ImpuestosManager.Items(std::min(indice, ImpuestosManager.Count() - 1)));
  RefrescaImpuestos();
}

// --- SAT keys and attribute lists -----------------------------------------------------------

void TfrmArticulos::btnClaveSatClick() {
  Sat::ProductosBusqueda::TfrmProductosSat dlg(this);
  if (ui::ExecModal(dlg) == ui::mrOk)
    txtClaveSat->setText(dlg.ID());
}

void TfrmArticulos::txtObjetoImpuestoSubEditButton0Click() {
  Sat::ObjetoImpuestoBusqueda::TfrmObjetoImpuesto dlg(this);
  if (ui::ExecModal(dlg) != ui::mrOk)
    return;
  // Description and key are set together from the same choice. The key field is read-only, so the
  // pair cannot be made to disagree by typing a key.
  txtObjetoImpuesto->setText(dlg.Descripcion());
  txtClaveObjetoImpuesto->setText(dlg.ID());
}

void TfrmArticulos::mnuCatalogoAtributoClick(int Tipo) {
  {
    // The inner block destroys the catalogue window before its list is read again with the changes
    // made in it.
    Catalogos::TfrmCatalogos frm(this);
    frm.Tipo = Tipo;
    ui::ExecModal(frm);
  }
  const struct {
    int tipo;
    AutocompleteEdit::TAutocompleteEdit* campo;
    QComboBox* combo;
    const char* tabla;
  } listas[] = {{Catalogos::tcCatalogos, txtCatalogo, cmbCatalogo, "Catalogos"},
                {Catalogos::tcMarcas, txtMarca, cmbMarca, "Marcas"},
                {Catalogos::tcModelos, txtModelo, cmbModelo, "Modelos"},
                {Catalogos::tcColores, txtColor, cmbColor, "Colores"},
                {Catalogos::tcTallas, txtTalla, cmbTalla, "Tallas"}};
  for (const auto& l : listas) {
    if (l.tipo != Tipo)
      continue;
    // The search filter keeps its choice when the name is still in the list.
    const QString elegido = l.combo->currentIndex() >= 0 ? l.combo->currentText() : QString();
    CargaListaAtributo(l.campo, l.combo, QString::fromLatin1(l.tabla));
    const QSignalBlocker b(l.combo);
    // A name that was renamed or removed gives -1, and the filter is left with no choice. The
    // signal is blocked as in the other refills.
    l.combo->setCurrentIndex(elegido.isEmpty() ? -1 : l.combo->findText(elegido));
  }
}

// --- Search --------------------------------------------------------------------------------

QStringList TfrmArticulos::ObtieneTokens(const QString& texto) {
  int error = 0;
  // When the lexer stops at something it cannot read, the user is told why and the search goes on
  // with the words recognised up to then.
  const QStringList palabras = Lexer::Palabras(texto, error);
  if (error != 0)
    ui::MessageDlg(Lexer::MensajeError(error), ui::mtError, ui::mbOK);
  return palabras;
}

void TfrmArticulos::btnBuscarClick() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.btnBuscarClick"));
  log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmArticulos.btnBuscarClick(Sender: TObject);"));
  // The grid lets go of the rows before they are freed.
  ArticulosManager.Clear();
  modeloArticulos_->Refresca();
  // Before the window has been shown for the first time the search ends here, with the grid
  // already empty.
  if (!isShowing)
    return;
  if (pgeArticulos->currentWidget() == tabBusqueda)
    btnBuscar->setFocus();
  // cmbAlmacenChange leaves -1 when the name chosen has no key; without a warehouse there is no
  // stock to list.
  if (cveAlmacenActivo == -1) {
    ui::MessageBox(QStringLiteral("Seleccione un almacén válido."), QStringLiteral("Almacén no Válido"), ui::MB_OK);
    return;
  }
  rezFunc::QuitaComillasEdit(txtCodigoBusq);
  rezFunc::QuitaComillasEdit(txtDescripBusq);

  // A unit's code finds the article the unit belongs to.
  QString codigo = chkCodigoBusq->isChecked() ? txtCodigoBusq->text() : QString();
  // The code typed is first looked for among the units of active articles. If it is one, it is
  // replaced by a code of the article that owns the unit; if not, it is used as typed. What
  // results is matched as the beginning of a code.
  if (!codigo.isEmpty()) {
    TSql eq(
        QStringLiteral("SELECT c.Codigo as CodigoArticulo\n"
                       "FROM equivalencias e\n"
                       "LEFT JOIN codigos c On (e.articulo = c.articulo)\n"
                       "LEFT JOIN Articulos a on (e.Articulo = a.clave)\n"
                       "where e.Codigo = :codigo\nAnd a.estatus = 'A'"));
    eq.p(QStringLiteral("codigo"), codigo);
    db::TZQuery& q = eq.Abre();
    if (!q.Eof())
      codigo = Recorta(q.Fields(0).AsString());
  }

  // The statement returns one row for an article without equivalent units and one per unit for the
  // others; the loop below joins these into one item. Expense items, type 4, and articles without
  // a main code are left out.
  QStringList sql{
      QStringLiteral("SELECT DISTINCT ae.cveArticulo as clave, ae.existencia, a.desc_larga,"),
      QStringLiteral("a.desc_corta, p.precio, o.codigo, a.tipo, a.minimo, a.maximo, a.ClaveSat,"),
      QStringLiteral("u.nombre as NombreUnidad, ub.nombre as NombreUbicacion,"),
      QStringLiteral("e.cantidad_equi, e.unidad_equi, ue.nombre as NombreUnidadEqui, e.cantidad_base as cantidadBase,"),
      QStringLiteral("e.use_porc, e.porcentaje, e.costo_equi, e.codigo as CodigoEqui, a.Guid,"),
      QStringLiteral("CASE"),
      QStringLiteral("    WHEN e.articulo IS NOT NULL THEN 1"),
      QStringLiteral("    ELSE 0"),
      QStringLiteral("END AS TieneEquivalencia"),
      QStringLiteral("FROM almacen_existencia ae"),
      QStringLiteral("LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)"),
      QStringLiteral("LEFT JOIN codigos o ON (ae.cveArticulo = o.articulo and o.tipo = 'P')"),
      QStringLiteral("LEFT JOIN unidades u ON (a.unidade = u.clave)"),
      QStringLiteral("LEFT JOIN ubicaciones ub ON (ae.CveUbicacion = ub.clave)"),
      QStringLiteral("LEFT JOIN equivalencias e ON (a.clave = e.articulo)"),
      QStringLiteral("LEFT JOIN unidades ue ON (e.unidad_equi = ue.clave)"),
      QStringLiteral("LEFT JOIN precios p ON (ae.CveArticulo = p.Articulo and a.unidade = p.unidad)"),
      QStringLiteral("WHERE a.tipo <> 4"),
      QStringLiteral("AND a.estatus = 'A'"),
      QStringLiteral("AND o.tipo = 'P'")};
  // Every typed text reaches the engine as a bound value.
  ArticuloBusqTypes::TCriteriosBusqueda criterios;
  // An empty code is left unset, because for CondicionesBusqueda a code that is present adds its
  // condition even when it is empty.
  if (!codigo.isEmpty())
    criterios.Codigo = codigo;
  if (chkCategBusq->isChecked() && cmbCategBusq->currentIndex() >= 0)
    criterios.Categoria = cmbCategBusq->currentText();
  if (chkDeptoBusq->isChecked() && cmbDeptoBusq->currentIndex() >= 0)
    criterios.Departamento = cmbDeptoBusq->currentText();
  if (chkProvBusq->isChecked() && cmbProvDesc->currentIndex() >= 0)
    criterios.Proveedor = cveProveedor;
  criterios.ConEquivalencias = chkConEquivalencias->isChecked();
  const QString descripcion = chkDescripBusq->isChecked() ? txtDescripBusq->text() : QString();
  // In exact mode the whole text is one pattern: "PAN BLANCO" must appear just so somewhere in the
  // description. By tokens, the two words become two conditions and may stand apart or in another
  // order.
  if (!descripcion.isEmpty())
    criterios.Palabras = rgTipoBusquedaItems->checkedId() == 1 ? ObtieneTokens(descripcion) : QStringList{descripcion};
  ArticuloBusqTypes::TCondicionesBusqueda condiciones = ArticuloBusqTypes::CondicionesBusqueda(criterios);
  sql << condiciones.Sql;
  QVariantMap& valores = condiciones.Valores;
  // The location belongs to the stock record of the warehouse and not to the article, so the
  // condition is on "ae" and is added here, outside the shared criteria.
  if (chkUbicacionBusq->isChecked() && cmbUbicacionBusq->currentIndex() >= 0) {
    sql << QStringLiteral("AND ae.cveUbicacion IN (SELECT clave FROM ubicaciones WHERE nombre = :ubicacion)");
    valores[QStringLiteral("ubicacion")] = cmbUbicacionBusq->currentText();
  }
  if (chkConExistencia->isChecked())
    sql << QStringLiteral("AND ae.existencia > 0");
  if (chkConMultiprecios->isChecked())
    sql << QStringLiteral("AND a.clave IN (SELECT DISTINCT articulo FROM Multiprecios)");
  const struct {
    QCheckBox* chk;
    QComboBox* combo;
    const char* columna;
    int tipo;
  } atributos[] = {{chkCatalogo, cmbCatalogo, "catalogo", 4},
                   {chkColor, cmbColor, "color", 5},
                   {chkMarca, cmbMarca, "marca", 6},
                   {chkModelo, cmbModelo, "modelo", 7},
                   {chkTalla, cmbTalla, "talla", 8}};
  // The column names come from the table above and so may go into the statement; the chosen name
  // is changed into its key and travels as a bound value. A ticked filter with nothing chosen is
  // ignored.
  for (const auto& at : atributos) {
    if (!at.chk->isChecked() || at.combo->currentIndex() < 0)
      continue;
    const QString columna = QString::fromUtf8(at.columna);
    sql << QStringLiteral("AND a.") + columna + QStringLiteral(" = :") + columna;
    valores[columna] = ObtieneClave(at.combo->currentText(), at.tipo);
  }
  sql << QStringLiteral("AND ae.CveAlmacen = :almacen");
  valores[QStringLiteral("almacen")] = cveAlmacenActivo;
  // One entry per button of rdgOrden, in the same order. They finish with the article key, so that
  // rows equal in the previous columns keep those of one article together, which the reading loop
  // needs in order to gather its units.
  static const char* const kOrden[] = {"ORDER BY a.clave",
                                       "ORDER BY o.codigo, a.clave",
                                       "ORDER BY a.desc_larga, a.clave",
                                       "ORDER BY a.categoria, a.desc_larga, a.clave",
                                       "ORDER BY a.departamento, a.desc_larga, a.clave",
                                       "ORDER BY ub.nombre, a.desc_larga, a.clave",
                                       "ORDER BY ae.existencia ASC, a.desc_larga ASC, a.clave"};
  // With no button checked the group answers -1, which becomes 0, the order by key.
  const int orden = std::clamp(rdgOrdenItems->checkedId(), 0, 6);
  sql << QString::fromUtf8(kOrden[orden]);

  const QString texto = sql.join(QLatin1Char('\n'));
  log.Log(synlog::sllInfo, texto);
  // The dataset is shared through the data module, so it is closed before its text is changed and
  // again at the end of the search.
  db::TZQuery& q = dm::dmDatos->qryArticulos;
  q.Close();
  q.SQL.setText(texto);
  for (auto it = valores.cbegin(); it != valores.cend(); ++it)
    q.ParamByName(it.key()).setValue(it.value());
  q.Open();
  const auto texto0 = [&q](const char* n) { return Recorta(q.FieldByName(QString::fromUtf8(n)).AsString()); };
  while (!q.Eof()) {
    TArticuloItem* a = ArticulosManager.Add();
    a->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    a->ClaveSat = texto0("ClaveSat");
    a->Codigo = texto0("codigo");
    a->DescCorta = texto0("desc_corta");
    a->DescLarga = texto0("desc_larga");
    a->Tipo = q.FieldByName(QStringLiteral("tipo")).AsInteger();
    a->Precio = q.FieldByName(QStringLiteral("precio")).AsCurrency();
    a->Existencia = q.FieldByName(QStringLiteral("existencia")).AsCurrency();
    a->NombreUnidad = texto0("NombreUnidad");
    a->NombreUbicacion = texto0("NombreUbicacion");
    a->Maximo = q.FieldByName(QStringLiteral("maximo")).AsCurrency();
    a->Minimo = q.FieldByName(QStringLiteral("minimo")).AsCurrency();
    // What is missing to reach the maximum: with a maximum of 10 and a stock of 4 it is 6, and
    // with a stock of 12 it is 0, not a negative number.
    a->Faltante = a->Maximo > a->Existencia ? a->Maximo - a->Existencia : Currency();
    a->Guid = texto0("Guid");
    a->TieneEquivalencia = q.FieldByName(QStringLiteral("TieneEquivalencia")).AsString() == QLatin1String("1");
    if (a->TieneEquivalencia) {
      // This row and the following ones of the same article, at most 15, are its units.
      int unidades = 0;
      // This loop advances the query itself while it collects the units, so the branch must not
      // call Next again; an article without units does it in the else part.
      while (!q.Eof() && q.FieldByName(QStringLiteral("clave")).AsInteger() == a->Clave && unidades < 15) {
        ArticulosTypes::TArticulosItemEq* eq = a->AddItemEq();
        eq->UnidadEqui = q.FieldByName(QStringLiteral("unidad_equi")).AsInteger();
        eq->NombreUnidadEqui = texto0("NombreUnidadEqui");
        eq->CantidadBase = q.FieldByName(QStringLiteral("cantidadBase")).AsFloat();
        ++unidades;
        q.Next();
      }
      a->OrdenaItemsEq();
    } else {
      q.Next();
    }
  }
  modeloArticulos_->Refresca();
  txtRegistros->setText(QString::number(ArticulosManager.Count()));
  // After the search the focus goes to the results, ready for the arrow keys, unless the search
  // was run with the data tab in front.
  if (pgeArticulos->currentWidget() == tabBusqueda)
    lstArticulos->setFocus();
  q.Close();
}

void TfrmArticulos::lstArticulosChange() {
  const QModelIndex actual = lstArticulos->currentIndex();
  if (!actual.isValid() || actual.row() >= ArticulosManager.Count())
    return;
  TArticuloItem* item = ArticulosManager.Item(actual.row());
  // btnSeleccionarClick asks for this current item, so moving to a row is what makes it
  // selectable. Without a valid row the earlier item stays.
  ArticulosManager.SetCurrentItem(item);
  if (mnuMostrarImagen->isChecked())
    ImagenesArticulo::MuestraImagenArticulo(item->Clave, grpImagenPreview->ImagePreview);
}

void TfrmArticulos::mnuMostrarImagenClick(bool checked) {
  grpImagenPreview->setVisible(checked);
  // Shown again, the group must not keep the picture of a row focused long ago.
  if (checked)
    lstArticulosChange();
}

// The selection comes cell by cell, 14 indexes for one full row. The set reduces them to rows and
// orders them, so the keys come out one per article and from top to bottom of the grid.
QList<int> TfrmArticulos::ClavesSeleccionadas() const {
  std::set<int> filas;
  for (const QModelIndex& i : lstArticulos->selectionModel()->selectedIndexes())
    if (i.row() < ArticulosManager.Count())
      filas.insert(i.row());
  QList<int> claves;
  for (int fila : filas)
    claves << ArticulosManager.Item(fila)->Clave;
  return claves;
}

void TfrmArticulos::btnEtiquetaPrecioClick() {
  Etiquetas::ImprimeEtiquetasSeleccion(ClavesSeleccionadas());
}

void TfrmArticulos::btnSeleccionarClick() {
  if (ArticulosManager.Count() == 0 || !ArticulosManager.CurrentItem() || !lstArticulos->currentIndex().isValid())
    return;
  SeleccionaArticulo();
  // The mode is set once the article is loaded, and ActivaControles then enables "Modificar" and
  // "Eliminar" for it.
  FSystemStates.include(tmConsulta);
  ActivaControles();
}

// Empties the code, the description, the category and the department. The ticks stay, as do the
// other filters, and the grid is not searched again until asked.
void TfrmArticulos::btnLimpiarClick() {
  txtCodigoBusq->clear();
  txtDescripBusq->clear();
  cmbCategBusq->setCurrentIndex(-1);
  cmbDeptoBusq->setCurrentIndex(-1);
}

// Keeps the key of the supplier chosen, which the search uses when that filter is ticked; a name
// without a row gives 0.
void TfrmArticulos::cmbProvDescChange() {
  cveProveedor = Escalar(TSql(QStringLiteral("SELECT clave FROM proveedores WHERE nombre = :nombre"))
                             .p(QStringLiteral("nombre"), cmbProvDesc->currentText()))
                     .toInt();
}

void TfrmArticulos::cmbAlmacenChange() {
  // Reset first, so that a name not found does not leave the previous warehouse active under the
  // new name; the search that follows then asks for a valid one.
  cveAlmacenActivo = -1;
  const QVariant clave = Escalar(TSql(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :nombre"))
                                     .p(QStringLiteral("nombre"), cmbAlmacen->currentText()));
  if (clave.isValid())
    cveAlmacenActivo = clave.toInt();
  btnBuscarClick();
}

void TfrmArticulos::rgResaltadoClick() {
  const int modo = rgResaltadoItems->checkedId();
  modeloArticulos_->SetResaltado(modo);
  // The legend is shared by both colourings. By type it names four kinds of article; by stock
  // there are three cases, below, equal to and above zero, so the bulk swatch is hidden and the
  // other three change their text.
  if (modo == 0) {
    pnlGranel->show();
    lblGranel->show();
    lblJuego->setText(QStringLiteral("Juego"));
    lblNoInventariable->setText(QStringLiteral("No Inventariable"));
    lblNormal->setText(QStringLiteral("Normal"));
  } else {
    pnlGranel->hide();
    lblGranel->hide();
    lblJuego->setText(QStringLiteral("Menor que Cero"));
    lblNoInventariable->setText(QStringLiteral("Igual a Cero"));
    lblNormal->setText(QStringLiteral("Mayor que cero"));
  }
  btnBuscarClick();
}

// --- Focus and keys ------------------------------------------------------------------------

bool TfrmArticulos::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type tipo = event->type();
  if (watched == txtCodigo) {
    if (tipo == QEvent::FocusIn) {
      // Coming back to the field ends the mark left by IsReadyToClose, and from here on leaving
      // the field counts again.
      FSinSalidaCodigo = false;
      txtCodigoEnter();
    } else if (tipo == QEvent::FocusOut) {
      Protege([this] { txtCodigoExit(); });
    } else if (tipo == QEvent::KeyPress && !bLetras) {
      // Without letters in codes only digits and the point are typed.
      auto* k = static_cast<QKeyEvent*>(event);
      const QString t = k->text();
      // Keys without a printable character, such as the arrows or Backspace, and combinations with
      // Ctrl go through. Of the rest, "5" and "." are accepted and "A" is swallowed by answering
      // true.
      if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & Qt::ControlModifier)) {
        const QChar c = t.at(0);
        if (!(c.unicode() >= '0' && c.unicode() <= '9') && c != QLatin1Char('.'))
          return true;
      }
    } else if (tipo == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(event);
      // Qt tells the main Enter from the one on the keypad; both become 13, the value
      // txtCodigoKeyUp expects.
      const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
      txtCodigoKeyUp(enter ? 13 : Permisos::CodigoTecla(k));
    }
  } else if (watched == txtDescripLarga && tipo == QEvent::FocusOut) {
    Protege([this] { txtDescripLargaExit(); });
  } else if ((watched == txtDescripCorta || watched == txtClaveSat) && tipo == QEvent::FocusOut) {
    txtDescripCortaExit();
  } else if (watched == txtCodigoAlt) {
    // While an alternate code is being typed Enter adds it to the list; on leaving the field Enter
    // saves the article again.
    if (tipo == QEvent::FocusIn)
      HazDefault(btnCodigoAltAdd);
    else if (tipo == QEvent::FocusOut)
      HazDefault(btnGuardar);
  } else if (watched == lstJuego && tipo == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // F2 opens the quantity of the current line from whatever column the cursor is in;
    // EditaCantidadJuego itself refuses outside the edit mode.
    if (k->key() == Qt::Key_F2 && lstJuego->currentIndex().isValid()) {
      EditaCantidadJuego(lstJuego->currentIndex().row());
      return true;
    }
  } else if (auto* atributo = qobject_cast<AutocompleteEdit::TAutocompleteEdit*>(watched)) {
    // As with the code, "Guardar" stops being the default while an attribute has the focus.
    if (tipo == QEvent::FocusIn) {
      btnGuardar->setDefault(false);
    } else if (tipo == QEvent::KeyPress) {
      // Enter and Escape neither save nor cancel the article while an attribute is typed;
      // with the proposals open they belong to the proposals.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && !atributo->WordListVisible())
        return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace Articulos
