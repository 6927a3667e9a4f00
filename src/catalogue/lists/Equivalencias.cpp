/*
 * Finds an article and keeps the other units it is sold in, each with its own code, its quantity
 * of the base unit and its price. A search fills the first grid; choosing a row stores the
 * article's key, loads its units into the second grid and moves tmAction from tmNone to
 * tmConsulta, from which adding and changing go to tmInsert and tmUpdate. A save checks the fields
 * and the database first, then repeats the database checks under locks in GuardaBajoBloqueo, which
 * runs the writing lambda and commits. A price is typed, or worked out by PrecioConPorcentaje from
 * a cost and a margin. A new default margin re-prices, in one transaction, the units that carried
 * the old one. The handlers share tmAction and the key fields, so an article has to be chosen
 * before a unit can be edited.
 */
#include "catalogue/lists/Equivalencias.h"

#include "catalogue/ArticuloBusqTypes.h"
#include "catalogue/ReglasCatalogo.h"
#include "catalogue/lists/Impuestos.h"
#include "core/dialogs/Cantidad.h"
#include "core/Lexer.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Botones.h"
#include "platform/ui/DialogoBusqueda.h"
#include "platform/ui/Listas.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeView>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

using EquivalenciasTypes::TArticuloEqItem;
using rezFunc::Recorta;
using money::Currency;

namespace Equivalencias {

using EquivalenciasTypes::TArticuloItem;

namespace {

// kSeccion holds what this window alone remembers; from kConfig come the search type, the working
// warehouse and the default margin.
const QString kSeccion = QStringLiteral("Equivalencias");
const QString kConfig = QStringLiteral("Config");
// For the grids only: 1234.5 reads 1,234.50 there. The edit fields use Texto, without the
// thousands comma, because the pattern of the percentage field refuses commas.
const QString kFormato = QStringLiteral("#,##0.00");

using rezFunc::NuevoGuid;

// A command that failed on the database: the error's own message, as the application's
// default error box shows it.
template <class F>
void Protege(F&& accion) {
  // Slots that reach the database are connected through this, since an exception must not escape
  // from a Qt slot into the event loop. Slots that only touch widgets are connected directly.
  rezFunc::ProtegeAccion(std::forward<F>(accion), QStringLiteral("Error"));
}

// The names of a list, trimmed, with nothing chosen; a second column, the key, is kept as
// each entry's data.
void LlenaNombres(QComboBox* combo, const QString& sql) {
  // Clearing first lets the same combo be filled again without doubling its entries.
  db::TZQuery q(&dm::dmDatos->sqlBase);
  combo->clear();
  q.SQL.setText(sql);
  q.Open();
  // With a one-column query the entry's data is an invalid QVariant. Only the unit list is filled
  // with keys; UnidadElegida and btnModificarClick read them back.
  for (; !q.Eof(); q.Next())
    combo->addItem(Recorta(q.Fields(0).AsString()),
                   q.FieldCount() > 1 ? QVariant(q.Fields(1).AsInteger()) : QVariant());
  q.Close();
  // A combo box makes its first added entry current by itself. Without this line a filter just
  // switched on would already hold a choice the user did not make.
  combo->setCurrentIndex(-1);
}

// The key of the row of tabla named nombre; none when there is no such row.
std::optional<int> ClavePorNombre(const char* tabla, const QString& nombre) {
  // A table name cannot be a parameter, so it is put into the text and must come from a literal in
  // the code, as it does in the callers here; the name searched for is bound. When several rows
  // share the name, the first one the database returns is taken.
  db::TSql consulta(dm::dmDatos->sqlBase,
                    QStringLiteral("SELECT clave FROM %1 WHERE nombre = :nombre").arg(QLatin1String(tabla)));
  db::TZQuery& q = consulta.p(QStringLiteral("nombre"), nombre).Abre();
  return q.Eof() ? std::nullopt : std::optional<int>(q.Fields(0).AsInteger());
}

// A row of tabla holds codigo.
bool HayCodigo(const char* tabla, const QString& codigo) {
  // One row is enough: the query is opened and only tested for being empty. CodigoOcupado asks
  // this of two tables.
  return !db::TSql(dm::dmDatos->sqlBase,
                   QStringLiteral("SELECT articulo FROM %1 WHERE codigo = :codigo").arg(QLatin1String(tabla)))
              .p(QStringLiteral("codigo"), codigo)
              .Abre()
              .Eof();
}

// Runs sql on a unit of an article: :articulo and :unidad, and the amount named importe when
// there is one.
int EjecutaUnidad(const QString& sql, int articulo, int unidad, const char* importe = nullptr,
                  Currency valor = Currency()) {
  // importe is the name of the parameter in sql, not of a column. When it is null, as in the
  // deletes, valor is ignored. The result is the number of rows touched, from which
  // btnEliminarClick learns whether the unit was still there.
  db::TSql m(dm::dmDatos->sqlBase, sql);
  if (importe) m.c(QLatin1String(importe), valor);
  return m.p(QStringLiteral("articulo"), articulo).p(QStringLiteral("unidad"), unidad).Ejecuta();
}

// The search filters the window remembers, by their keys in its section.
std::array<std::pair<const char*, QCheckBox*>, 5> Banderas(const TfrmEquivalencias& f) {
  // FormCreate reads and FormClose writes through this one list, so a key cannot differ between
  // the two. The widget pointers are copied on each call, so it may be called only after
  // CreaControles has made the boxes.
  return {{{"CategBusq", f.chkCategBusq},
           {"CodigoBusq", f.chkCodigoBusq},
           {"DescripBusq", f.chkDescripBusq},
           {"ProvBusq", f.chkProvBusq},
           {"DeptoBusq", f.chkDeptoBusq}}};
}

// Used for a new unit, and also by GuardaModificada when its update of the price finds no row to
// change.
const QString kInsertaPrecio =
    QStringLiteral("INSERT INTO precios (Articulo, Unidad, precio) VALUES(:articulo, :unidad, :precio)");

// The lines of article promotions (grouping 0) that name a unit of an article; a category or
// department promotion keeps another key in its articulo column and is never one of them.
const QString kLineasDePromocion = QStringLiteral(
    "WHERE articulo = :articulo AND unidad = :unidad "
    "AND promocion IN (SELECT clave FROM promociones WHERE agrupacion = 0)");

// The article's base unit as stored now, read under the article row's lock inside the saving
// transaction: another register may have changed it since the window chose the article, and
// a save of the article or of another of its units waits for this one. A row without a unit:
// the unit the window holds. None when the article is gone or deactivated: another register
// deleted it since.
std::optional<int> UnidadBaseBloqueada(int articulo, int enVentana) {
  // The lock is held until the surrounding transaction ends, so this belongs inside
  // GuardaBajoBloqueo's transaction; outside one it would protect nothing that follows.
  const db::TFila fila =
      db::LeeFila(db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT unidade, estatus FROM articulos WHERE clave = :clave WITH LOCK"))
                      .p(QStringLiteral("clave"), articulo));
  if (fila.isEmpty() || fila.value(QStringLiteral("ESTATUS")).toString().trimmed() == QLatin1String("I"))
    return std::nullopt;
  const QVariant unidad = fila.value(QStringLiteral("UNIDADE"));
  // A null unidade is not a refusal: if the window holds unit 3, the answer is 3 and the save goes
  // on with it.
  return unidad.isValid() && !unidad.isNull() ? unidad.toInt() : enVentana;
}

// An equivalence as stored now, its row and its price row locked until the commit: another
// register may have saved it since the window showed it.
struct TEquivalenciaGuardada {
  // Porcentaje is the switch, whether the price follows a margin; Margen is the percentage itself.
  // The window's FMostrada uses the same pair of names in the same sense.
  QString Codigo;
  Currency Cantidad;
  bool Porcentaje = false;
  Currency Margen;
  Currency Costo;
  std::optional<Currency> Precio;  // none without a price row
};

// nullopt when the article has no such unit any more.
std::optional<TEquivalenciaGuardada> EquivalenciaBloqueada(int articulo, int unidad) {
  // Locks the equivalence row first and its price row second. Call it inside a transaction, or the
  // values may change between this read and the write based on them.
  db::TSql fila(dm::dmDatos->sqlBase,
                QStringLiteral("SELECT codigo, cantidad_base, use_porc, porcentaje, costo_equi FROM equivalencias\n"
                               "WHERE articulo = :articulo AND unidad_equi = :unidad WITH LOCK"));
  db::TZQuery& q = fila.p(QStringLiteral("articulo"), articulo).p(QStringLiteral("unidad"), unidad).Abre();
  if (q.Eof()) return std::nullopt;
  TEquivalenciaGuardada e;
  // The fields are read by position, so the order of the SELECT list above and of these lines must
  // change together.
  e.Codigo = Recorta(q.Fields(0).AsString());
  e.Cantidad = q.Fields(1).AsCurrency();
  e.Porcentaje = Recorta(q.Fields(2).AsString()) == QLatin1String("1");
  e.Margen = q.Fields(3).AsCurrency();
  e.Costo = q.Fields(4).AsCurrency();
  // No price row gives an invalid value and leaves Precio empty, which is different from a price
  // of zero: GuardaModificada then stores the price of the window, and ListadasComoGuardadas
  // compares as if it were zero.
  const QVariant precio =
      db::TSql(dm::dmDatos->sqlBase,
               QStringLiteral("SELECT precio FROM precios WHERE articulo = :articulo AND unidad = :unidad WITH LOCK"))
          .p(QStringLiteral("articulo"), articulo)
          .p(QStringLiteral("unidad"), unidad)
          .Escalar();
  if (precio.isValid()) e.Precio = precio.value<Currency>();
  return e;
}

// The units of the article that the grid listed as following the old default margin are the
// ones the re-pricing found for it (unidades) and are stored as listed: same quantity, cost
// and price. Read under lock, inside the re-pricing's transaction and before it writes.
bool ListadasComoGuardadas(int articulo, const std::vector<std::unique_ptr<TArticuloEqItem>>& listadas, Currency anterior,
                           std::vector<int> unidades) {
  // Collects the units the grid shows at the old margin, checks each against its stored row, and
  // finally compares the two sets of keys. If the grid has units 2 and 7 and the re-pricing found
  // 7 and 2, they match; if it found 2, 7 and 9, another register added or switched unit 9 and the
  // answer is false.
  std::vector<int> seguian;
  for (const auto& item : listadas) {
    // Units with a typed price or another margin are skipped: the re-pricing leaves them alone, so
    // a difference in them does not matter here.
    if (item->Use_Porc() != QLatin1String("1") || item->Porcentaje() != anterior) continue;
    seguian.push_back(item->UnidadEqui());
    const std::optional<TEquivalenciaGuardada> g = EquivalenciaBloqueada(articulo, item->UnidadEqui());
    // A row that is gone counts as a difference, just as another quantity, cost or price does. One
    // difference settles the answer.
    if (!g || g->Cantidad != item->CantidadBase() || g->Costo != item->Costo_Equi() ||
        g->Precio.value_or(Currency()) != item->Precio())
      return false;
  }
  // Neither the grid's query nor the re-pricing's has an ORDER BY, so both lists are sorted before
  // they are compared. unidades is taken by value so that this sorts its own copy.
  std::sort(seguian.begin(), seguian.end());
  std::sort(unidades.begin(), unidades.end());
  return seguian == unidades;
}

} // namespace

Currency PrecioConPorcentaje(Currency costo, Currency porcentaje) {
  // costo × (1000000 + porcentaje in ten-thousandths) / 1000000, exact, one rounding half away
  // from zero.
  constexpr __int128 kCien = __int128(100) * Currency::kScale;
  // kCien is 100 % in the raw units of Currency. A cost of 200.00 with a margin of 5 gives 2000000
  // × 1050000 / 1000000 = 2100000, that is 210.00. A margin of zero returns the cost itself.
  // Multiplying before dividing keeps the fraction until the single rounding.
  return Currency::mulDiv(costo.raw(), kCien + porcentaje.raw(), kCien);
}

// --- Grids ---------------------------------------------------------------------------------

class TModeloArticulos : public ui::TModeloFilas<TArticuloItem> {
public:
  // The order here is the order of titulos below, and colCount is the size given to the base
  // class. A new column needs its name, its case in Celda and its title at the same position,
  // placed before colCount.
  enum Columna { colClave, colCodigo, colDescripcion, colPrecio, colExistencia, colUnidad, colCount };
  explicit TModeloArticulos(QObject* parent) : TModeloFilas(colCount, parent) {}

  // Amounts leave here as finished text, so a view sees strings in those columns and not numbers;
  // code that needs the amount takes it from the item.
  QVariant Celda(const TArticuloItem& item, int columna) const override {
    switch (columna) {
    case colClave: return item.Clave();
    case colCodigo: return item.Codigo();
    case colDescripcion: return item.DescLarga();
    case colPrecio: return ui::FormatCurr(kFormato, item.Precio());
    case colExistencia: return ui::FormatCurr(kFormato, item.Existencia());
    case colUnidad: return item.NombreUnidad();
    }
    return {};
  }
  // Only the two amounts are aligned right, so that their decimal points stand under each other.
  bool ADerecha(int columna) const override { return columna == colPrecio || columna == colExistencia; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const titulos[] = {"Clave", "Código", "Descripción larga", "Precio", "Existencia", "Unidad"};
    return ui::TituloColumna(titulos, section, orientation, role);
  }
};

// A row reads as an equation: CAJA = 12.00 PIEZA says that one CAJA holds twelve of the base unit.
// The enum and titulos must keep the same order, as in the article grid.
class TModeloEquivalencias : public ui::TModeloFilas<TArticuloEqItem> {
public:
  enum Columna { colCodigo, colUnidad, colIgual, colCantidad, colUnidadBase, colPrecio, colCount };
  explicit TModeloEquivalencias(QObject* parent) : TModeloFilas(colCount, parent) {}

  QVariant Celda(const TArticuloEqItem& item, int columna) const override {
    switch (columna) {
    case colCodigo: return item.CodigoEqui();
    case colUnidad: return item.NombreUnidadEqui();
    // The same sign in each row; it comes from no field of the item.
    case colIgual: return QStringLiteral("=");
    case colCantidad: return ui::FormatCurr(kFormato, item.CantidadBase());
    case colUnidadBase: return item.NombreUnidadBase();
    case colPrecio: return ui::FormatCurr(kFormato, item.Precio());
    }
    return {};
  }
  bool ADerecha(int columna) const override { return columna == colCantidad || columna == colPrecio; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const titulos[] = {"Código", "Unidad", "=", "Cantidad", "Unidad Base", "Precio"};
    return ui::TituloColumna(titulos, section, orientation, role);
  }
};

// --- Construction --------------------------------------------------------------------------

namespace {

// The parent owns the field and deletes it; the window's pointer to it is only for use.
QLineEdit* Campo(QWidget* parent, const char* nombre) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(nombre));
  return e;
}

// The pattern admits up to 16 digits and commas and up to four decimals: 1,234.5678 can be typed,
// 1.23456 and a minus sign cannot. An empty text or a lone point also fits it, so passing the
// validator does not prove there is an amount; reading goes through Importe.
QLineEdit* CampoImporte(QWidget* parent, const char* nombre) {
  QLineEdit* e = Campo(parent, nombre);
  e->setAlignment(Qt::AlignRight);
  // Digits and one point; a pasted amount with thousands commas still reads (ui::TryStrToCurr).
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9,]{0,16}(\\.[0-9]{0,4})?$")), e));
  return e;
}

} // namespace

// The order matters: the lists are built on the models, their signals are connected to the
// selection those models bring, and FormCreate sets widgets that CreaControles must already have
// made.
TfrmEquivalencias::TfrmEquivalencias(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("frmEquivalencias"));
  setWindowTitle(QStringLiteral("Equivalencias"));
  modeloArticulos_ = new TModeloArticulos(this);
  modeloEquivalencias_ = new TModeloEquivalencias(this);
  CreaControles();
  FormCreate();
}

TfrmEquivalencias::~TfrmEquivalencias() = default;

// The model owns the items. A pointer taken from here must not be kept across a new search, which
// clears the model and gives it other items.
const std::vector<std::unique_ptr<TArticuloItem>>& TfrmEquivalencias::Articulos() const {
  return modeloArticulos_->Items();
}

const std::vector<std::unique_ptr<TArticuloEqItem>>& TfrmEquivalencias::Equivalencias() const {
  return modeloEquivalencias_->Items();
}

void TfrmEquivalencias::CreaControles() {
  pgeEquivalencias = new QTabWidget(this);
  pgeEquivalencias->setObjectName(QStringLiteral("pgeEquivalencias"));
  // Both tabs are built before the context menu is connected below, because the loop there uses
  // lstArticulos and lstArticulosEq, which the tabs create.
  tabBusqueda = CreaTabBusqueda();
  tabDatos = CreaTabDatos();
  pgeEquivalencias->addTab(tabBusqueda, QStringLiteral("Búsqueda"));
  pgeEquivalencias->addTab(tabDatos, QStringLiteral("Datos"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(pgeEquivalencias);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  mnuConfigurarPorcentaje = PopupMenu->addAction(QStringLiteral("Configurar porcentaje de equivalencias"));
  mnuConfigurarPorcentaje->setObjectName(QStringLiteral("mnuConfigurarPorcentaje"));
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu->popup(mapToGlobal(p)); });
  for (QTreeView* lista : {lstArticulos, lstArticulosEq}) {
    lista->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives the position of this signal in viewport coordinates, not in those
    // of the list itself. Mapping it from the list would shift the menu by the height of the
    // header.
    connect(lista, &QWidget::customContextMenuRequested, this,
            [this, lista](const QPoint& p) { PopupMenu->popup(lista->viewport()->mapToGlobal(p)); });
  }
  connect(mnuConfigurarPorcentaje, &QAction::triggered, this, [this] { Protege([this] { mnuConfigurarPorcentajeClick(); }); });
}

QWidget* TfrmEquivalencias::CreaTabBusqueda() {
  // Made without a parent; the tab widget takes ownership when CreaControles adds it.
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabBusqueda"));

  auto* filtros = new QGroupBox(QStringLiteral("Filtros"), tab);
  filtros->setObjectName(QStringLiteral("grpFiltros"));
  auto* g = new QGridLayout(filtros);
  // Builds one filter row: the box in column 0 and its input in column 1. It returns the box so
  // that the caller can keep it in its own field.
  auto filtro = [&](int fila, const char* nombre, const QString& texto, QWidget* entrada) {
    auto* chk = new QCheckBox(texto, filtros);
    chk->setObjectName(QLatin1String(nombre));
    g->addWidget(chk, fila, 0);
    g->addWidget(entrada, fila, 1);
    // A box starts unchecked and sends no toggled signal for the state it already has, so the
    // input must be hidden by hand once. When FormCreate checks a remembered box, toggled fires
    // and shows it.
    entrada->setVisible(false);
    // The input shows only while its box is checked.
    connect(chk, &QCheckBox::toggled, entrada, &QWidget::setVisible);
    return chk;
  };
  txtCodigoBusq = Campo(filtros, "txtCodigoBusq");
  txtCodigoBusq->setMaxLength(20);
  chkCodigoBusq = filtro(0, "chkCodigoBusq", QStringLiteral("Có&digo:"), txtCodigoBusq);
  cmbCategBusq = new QComboBox(filtros);
  cmbCategBusq->setObjectName(QStringLiteral("cmbCategBusq"));
  chkCategBusq = filtro(1, "chkCategBusq", QStringLiteral("Ca&tegoría"), cmbCategBusq);
  cmbDeptoBusq = new QComboBox(filtros);
  cmbDeptoBusq->setObjectName(QStringLiteral("cmbDeptoBusq"));
  chkDeptoBusq = filtro(2, "chkDeptoBusq", QStringLiteral("Departame&nto:"), cmbDeptoBusq);
  cmbProvBusq = new QComboBox(filtros);
  cmbProvBusq->setObjectName(QStringLiteral("cmbProvBusq"));
  chkProvBusq = filtro(3, "chkProvBusq", QStringLiteral("Prov&eedor:"), cmbProvBusq);
  txtDescripBusq = Campo(filtros, "txtDescripBusq");
  chkDescripBusq = filtro(4, "chkDescripBusq", QStringLiteral("Descri&pción:"), txtDescripBusq);
  // This filter has no input beside it, so it is placed across both columns and does not go
  // through filtro.
  chkConEquivalencias = new QCheckBox(QStringLiteral("Solo Artículos con Equivalencias."), filtros);
  chkConEquivalencias->setObjectName(QStringLiteral("chkConEquivalencias"));
  g->addWidget(chkConEquivalencias, 5, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Almacén:"), filtros), 6, 0);
  cmbAlmacen = new QComboBox(filtros);
  cmbAlmacen->setObjectName(QStringLiteral("cmbAlmacen"));
  g->addWidget(cmbAlmacen, 6, 1);
  g->setColumnStretch(1, 1);

  auto grupoRadios = [tab](const char* nombre, const QString& titulo, const QStringList& textos, QButtonGroup*& grupo) {
    return ui::CreaGrupoOpciones(tab, {QLatin1String(nombre), titulo, textos}, grupo);
  };
  // The position of each text is its meaning elsewhere: the checked id picks the ORDER BY in
  // btnBuscarClick and is the number stored under Orden. Moving a text here without moving its
  // entry there would sort by something else.
  rdgOrden = grupoRadios("rdgOrden", QStringLiteral("Orden"),
                         {QStringLiteral("Cód&igo"), QStringLiteral("Desc&ripción"), QStringLiteral("Cate&goría"),
                          QStringLiteral("Departa&mento")},
                         rdgOrdenItems);
  // Id 1, the second text, is the one btnBuscarClick tests for to split the description into
  // words.
  rgTipoBusqueda = grupoRadios("rgTipoBusqueda", QStringLiteral("Tipo de búsqueda"),
                               {QStringLiteral("Búsqueda exacta"), QStringLiteral("Búsqueda por tokens")},
                               rgTipoBusquedaItems);

  txtRegistros = Campo(tab, "txtRegistros");
  txtRegistros->setReadOnly(true);
  btnBuscar = ui::Boton(tab, QStringLiteral("Buscar"), QStringLiteral("btnBuscar"));
  btnSeleccionar = ui::Boton(tab, QStringLiteral("Seleccionar"), QStringLiteral("btnSeleccionar"));
  btnLimpiar = ui::Boton(tab, QStringLiteral("Limpiar"), QStringLiteral("btnLimpiar"));

  lstArticulos = ui::CreaLista(tab, QStringLiteral("lstArticulos"), modeloArticulos_);
  lstArticulos->setColumnWidth(TModeloArticulos::colDescripcion, 320);

  auto* arriba = new QHBoxLayout;
  arriba->addWidget(filtros, 1);
  auto* opciones = new QVBoxLayout;
  opciones->addWidget(rdgOrden);
  opciones->addWidget(rgTipoBusqueda);
  arriba->addLayout(opciones);
  auto* botones = new QVBoxLayout;
  botones->addWidget(btnBuscar);
  botones->addWidget(btnSeleccionar);
  botones->addWidget(btnLimpiar);
  botones->addStretch();
  auto* registros = new QHBoxLayout;
  registros->addWidget(new QLabel(QStringLiteral("Registros:"), tab));
  registros->addWidget(txtRegistros);
  botones->addLayout(registros);
  arriba->addLayout(botones);
  auto* l = new QVBoxLayout(tab);
  l->addLayout(arriba);
  l->addWidget(lstArticulos, 1);

  connect(btnBuscar, &QPushButton::clicked, this, [this] { Protege([this] { btnBuscarClick(); }); });
  connect(btnSeleccionar, &QPushButton::clicked, this, [this] { Protege([this] { btnSeleccionarClick(); }); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(lstArticulos, &QAbstractItemView::doubleClicked, this, [this] { Protege([this] { btnSeleccionarClick(); }); });
  // activated fires only for a choice made by the user. FormCreate also sets this combo's index,
  // and that must not start a search.
  connect(cmbAlmacen, &QComboBox::activated, this, [this] { Protege([this] { cmbAlmacenChange(); }); });
  connect(cmbProvBusq, &QComboBox::activated, this, [this] { Protege([this] { cmbProvBusqChange(); }); });
  return tab;
}

QWidget* TfrmEquivalencias::CreaTabDatos() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabDatos"));

  auto* grupo = new QGroupBox(QStringLiteral("Equivalencia"), tab);
  grupo->setObjectName(QStringLiteral("grpEquivalencia"));
  auto* g = new QGridLayout(grupo);
  txtArticulo = Campo(grupo, "txtArticulo");
  txtArticulo->setReadOnly(true);
  txtCodigoBase = Campo(grupo, "txtCodigoBase");
  txtCodigoBase->setReadOnly(true);
  txtCodigoEq = Campo(grupo, "txtCodigoEq");
  txtCodigoEq->setMaxLength(20);
  // Codes are kept in capitals.
  connect(txtCodigoEq, &QLineEdit::textEdited, txtCodigoEq, [this](const QString& t) {
    // setText moves the cursor to the end, so the position is read first and put back; otherwise a
    // letter typed in the middle of a code would throw the cursor to its end. setText does not
    // emit textEdited, so this does not call itself.
    const int pos = txtCodigoEq->cursorPosition();
    if (t != t.toUpper()) {
      txtCodigoEq->setText(t.toUpper());
      txtCodigoEq->setCursorPosition(pos);
    }
  });
  cmbUnidadEq = new QComboBox(grupo);
  cmbUnidadEq->setObjectName(QStringLiteral("cmbUnidadEq"));
  txtCantidadEq = CampoImporte(grupo, "txtCantidadEq");
  txtUnidadBase = Campo(grupo, "txtUnidadBase");
  txtUnidadBase->setReadOnly(true);
  txtPrecioEq = CampoImporte(grupo, "txtPrecioEq");
  chkPorcentaje = new QCheckBox(QStringLiteral("Usar porcentaje "), grupo);
  chkPorcentaje->setObjectName(QStringLiteral("chkPorcentaje"));
  // No thousands commas are accepted here, unlike in the amount fields.
  txtPorcentaje = Campo(grupo, "txtPorcentaje");
  txtPorcentaje->setAlignment(Qt::AlignRight);
  // Only digits, the point and backspace are typed into the percentage.
  txtPorcentaje->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,6}(\\.[0-9]{0,4})?$")), txtPorcentaje));

  g->addWidget(new QLabel(QStringLiteral("Artículo:"), grupo), 0, 0);
  g->addWidget(txtArticulo, 0, 1, 1, 5);
  g->addWidget(new QLabel(QStringLiteral("Código base:"), grupo), 1, 0);
  g->addWidget(txtCodigoBase, 1, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Código de la Equivalencia:"), grupo), 2, 0);
  g->addWidget(txtCodigoEq, 2, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Unidad:"), grupo), 3, 0);
  g->addWidget(cmbUnidadEq, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("="), grupo), 3, 2, Qt::AlignCenter);
  g->addWidget(new QLabel(QStringLiteral("Cantidad:"), grupo), 3, 3);
  g->addWidget(txtCantidadEq, 3, 4);
  g->addWidget(new QLabel(QStringLiteral("Unidad base:"), grupo), 4, 3);
  g->addWidget(txtUnidadBase, 4, 4);
  g->addWidget(new QLabel(QStringLiteral("Precio:"), grupo), 4, 0);
  g->addWidget(txtPrecioEq, 4, 1);
  g->addWidget(chkPorcentaje, 5, 0);
  auto* porcentaje = new QHBoxLayout;
  porcentaje->addWidget(txtPorcentaje);
  porcentaje->addWidget(new QLabel(QStringLiteral("%"), grupo));
  porcentaje->addStretch();
  g->addLayout(porcentaje, 5, 1);

  btnNueva = ui::Boton(tab, QStringLiteral("Nueva"), QStringLiteral("btnNueva"));
  btnModificar = ui::Boton(tab, QStringLiteral("Modificar"), QStringLiteral("btnModificar"));
  btnEliminar = ui::Boton(tab, QStringLiteral("Eliminar"), QStringLiteral("btnEliminar"));
  btnGuardar = ui::Boton(tab, QStringLiteral("Guardar"), QStringLiteral("btnGuardar"));
  btnCancelar = ui::Boton(tab, QStringLiteral("Cancelar"), QStringLiteral("btnCancelar"));
  auto* botones = new QHBoxLayout;
  for (QPushButton* b : {btnNueva, btnModificar, btnEliminar, btnGuardar, btnCancelar}) botones->addWidget(b);
  botones->addStretch();

  lstArticulosEq = ui::CreaLista(tab, QStringLiteral("lstArticulosEq"), modeloEquivalencias_);

  auto* l = new QVBoxLayout(tab);
  l->addWidget(grupo);
  l->addLayout(botones);
  l->addWidget(lstArticulosEq, 1);

  connect(btnNueva, &QPushButton::clicked, this, [this] { btnNuevaClick(); });
  connect(btnModificar, &QPushButton::clicked, this, [this] { Protege([this] { btnModificarClick(); }); });
  connect(btnEliminar, &QPushButton::clicked, this, [this] { Protege([this] { btnEliminarClick(); }); });
  connect(btnGuardar, &QPushButton::clicked, this, [this] { Protege([this] { btnGuardarClick(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  // clicked, not toggled: only the user's click prices the unit.
  connect(chkPorcentaje, &QCheckBox::clicked, this, [this] { Protege([this] { chkPorcentajeClick(); }); });
  // This one needs no Protege: it works from the cost already held in CostoEq. A change of
  // quantity reads the article's cost from the database, so the next connection has it.
  connect(txtPorcentaje, &QLineEdit::textEdited, this, [this] { txtPorcentajeChange(); });
  connect(txtCantidadEq, &QLineEdit::textEdited, this, [this] { Protege([this] { txtCantidadEqChange(); }); });
  // The signal belongs to the selection model, which exists once the list has its model. Setting
  // another model on the list would bring a new selection model, and this connection would have to
  // be made again.
  connect(lstArticulosEq->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { lstArticulosEqChange(); });
  connect(lstArticulosEq, &QAbstractItemView::doubleClicked, this, [this] {
    // btnModificarClick does not look at tmAction itself; the button is protected by being
    // disabled. Without this test a double click during an edit would overwrite the fields being
    // typed.
    if (tmAction == tmConsulta) Protege([this] { btnModificarClick(); });
  });
  return tab;
}

// Restores the remembered filters, order and warehouse, and leaves the window in tmNone with the
// search tab in front. The constructor calls it, so a database error here leaves the constructor
// as an exception and not as a message box.
void TfrmEquivalencias::FormCreate() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmEquivalencias.FormCreate"));
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  for (const auto& [clave, check] : Banderas(*this)) check->setChecked(ini.ReadBool(kSeccion, QLatin1String(clave), false));
  const int orden = ini.ReadInteger(kSeccion, QStringLiteral("Orden"), 0);
  // A stored order outside 0 to 3 falls back to 0: a 7 in the file selects the first button. The
  // same limits are applied again where the order is used.
  if (QAbstractButton* b = rdgOrdenItems->button(orden >= 0 && orden < 4 ? orden : 0)) b->setChecked(true);
  const int tipo = ini.ReadInteger(kConfig, QStringLiteral("TipoBusqueda"), 0);
  if (QAbstractButton* b = rgTipoBusquedaItems->button(tipo == 1 ? 1 : 0)) b->setChecked(true);
  sAlmacenTrabajo = ini.ReadString(kConfig, QStringLiteral("Almacen"), QStringLiteral("TIENDA"));
  // Held as Currency, not as the double read, because the re-pricing looks for the units whose
  // stored percentage equals it exactly.
  FPorcentajeEq = Currency::fromDouble(ini.ReadFloat(kConfig, QStringLiteral("PorcentajeEq"), 5));

  LlenaNombres(cmbProvBusq, QStringLiteral("SELECT nombre FROM proveedores ORDER BY nombre"));
  LlenaNombres(cmbAlmacen, QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
  // findText gives -1 when the stored name is no longer a warehouse, and the combo then shows no
  // choice.
  cmbAlmacen->setCurrentIndex(cmbAlmacen->findText(sAlmacenTrabajo));
  // An unknown warehouse becomes key 0, and searches use that key until the user picks a warehouse
  // from the list.
  cveAlmacenTrabajo = ClavePorNombre("almacenes", sAlmacenTrabajo).value_or(0);
  cveAlmacen = cveAlmacenTrabajo;
  txtPorcentaje->setText(Texto(FPorcentajeEq));
  tmAction = tmNone;
  // tmAction has to be set before this call, which derives each button and field from it.
  ActivaControles();
  pgeEquivalencias->setCurrentWidget(tabBusqueda);
}

void TfrmEquivalencias::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget gets a show event each time it appears again, for example on returning to its tab.
  // isShowing keeps the lists from being refilled, which would wipe the filters already chosen.
  if (!isShowing) Protege([this] { FormShow(); });
}

void TfrmEquivalencias::FormShow() {
  // Set before the queries, so a failure in one of them is reported once and not at each later
  // show. btnBuscarClick does nothing until this is set.
  isShowing = true;
  LlenaNombres(cmbCategBusq, QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'A' ORDER BY nombre"));
  LlenaNombres(cmbDeptoBusq, QStringLiteral("SELECT nombre FROM departamentos  ORDER BY nombre"));
  // The key comes along as second column so that two units of the same name can be told apart.
  LlenaNombres(cmbUnidadEq, QStringLiteral("SELECT nombre, clave FROM unidades  ORDER BY nombre"));
}

void TfrmEquivalencias::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TfrmEquivalencias::FormClose() {
  // closeEvent may arrive more than once and FormClose can also be called by itself; only the
  // first call writes the settings.
  if (FCerrado) return;
  FCerrado = true;
  // A configuration file that cannot be written is logged and goes no further, so closeEvent still
  // reaches its base class and the window closes.
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    // A tab has no place of its own; the stored one is kept as it was read.
    ini.WriteInteger(kSeccion, QStringLiteral("Posy"), ini.ReadInteger(kSeccion, QStringLiteral("Posy"), 10));
    ini.WriteInteger(kSeccion, QStringLiteral("Posx"), ini.ReadInteger(kSeccion, QStringLiteral("Posx"), 10));
    for (const auto& [clave, check] : Banderas(*this)) ini.WriteBool(kSeccion, QLatin1String(clave), check->isChecked());
    // checkedId is -1 when no button is checked; it is stored as 0, the first order.
    ini.WriteInteger(kSeccion, QStringLiteral("Orden"), std::max(0, rdgOrdenItems->checkedId()));
  } catch (const std::exception& e) {
    synlog::Log(synlog::sllError, QString::fromUtf8(e.what()));
  }
}

// --- Helpers -------------------------------------------------------------------------------

std::optional<Currency> TfrmEquivalencias::Importe(const QLineEdit* campo) {
  // Three outcomes: an empty field is zero, a readable one its amount, and an unreadable one none.
  // Most callers turn none into zero with value_or, which for the quantity is then refused as not
  // greater than 0; PrecioLegible is the one that keeps the difference.
  const QString texto = campo->text().trimmed();
  if (texto.isEmpty()) return Currency();
  return ui::TryStrToCurr(texto);
}

// Always two decimals and no thousands comma: 1234.5 becomes 1234.50. An amount with more decimals
// loses them in the text, which is why btnModificarClick remembers the fields as read back and not
// the stored amounts.
QString TfrmEquivalencias::Texto(Currency valor) { return ui::FormatCurr(QStringLiteral("0.00"), valor); }

// An empty price passes, because Importe reads it as zero; only text that is no amount is refused.
bool TfrmEquivalencias::PrecioLegible() {
  if (Importe(txtPrecioEq)) return true;
  Error(QStringLiteral("El precio no es válido."), txtPrecioEq);
  return false;
}

// foco is null when no single field is to blame, as when the article already has the unit.
void TfrmEquivalencias::Error(const QString& texto, QWidget* foco) {
  ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
  if (foco && foco->isEnabled()) foco->setFocus();
}

// -1 stands for no such unit, and both saves test for a negative key.
int TfrmEquivalencias::ClaveUnidad(const QString& nombre) { return ClavePorNombre("unidades", nombre).value_or(-1); }

int TfrmEquivalencias::UnidadElegida(const QString& nombre) {
  // The key kept with the chosen entry wins over the name. If units 4 and 9 are both called CAJA
  // and the user picks the second, this gives 9, while a search by name could give 4. Looking up
  // by name remains for when nothing is chosen or the entry's text is not the name asked for.
  const QVariant clave = cmbUnidadEq->currentIndex() >= 0 ? cmbUnidadEq->currentData() : QVariant();
  return clave.isValid() && Recorta(cmbUnidadEq->currentText()) == nombre ? clave.toInt() : ClaveUnidad(nombre);
}

Currency TfrmEquivalencias::UltimoCosto() {
  // The cost of one base unit, read afresh on each call, so a price worked out at saving uses the
  // cost stored at that moment. An article that is gone costs zero.
  db::TSql consulta(dm::dmDatos->sqlBase, QStringLiteral("SELECT ult_costo FROM articulos WHERE clave = :clave"));
  db::TZQuery& q = consulta.p(QStringLiteral("clave"), iClave).Abre();
  return q.Eof() ? Currency() : q.Fields(0).AsCurrency();
}

bool TfrmEquivalencias::CodigoOcupado(const QString& codigo, const QString& Propio) {
  // A code found in codigos is taken in any case, even if it belongs to this same article. One
  // found in equivalencias is allowed only when it is the unit's own: a unit keeping its code A1
  // does not collide with itself. For a new unit Propio is empty and no code is excused.
  return HayCodigo("codigos", codigo) || (codigo != Propio && HayCodigo("equivalencias", codigo));
}

bool TfrmEquivalencias::ExisteEquivalencia(int unidad) {
  // Asks about the article in iClave. Both saves call it before locking, for a quick answer, and
  // GuardaBajoBloqueo calls it again for the answer that counts.
  return !db::TSql(dm::dmDatos->sqlBase,
                   QStringLiteral("SELECT articulo FROM equivalencias WHERE (articulo = :articulo) AND (unidad_equi = :unidad)"))
              .p(QStringLiteral("articulo"), iClave)
              .p(QStringLiteral("unidad"), unidad)
              .Abre()
              .Eof();
}

// --- State ---------------------------------------------------------------------------------

void TfrmEquivalencias::ActivaControles() {
  // With tmNone everything here is off. With tmConsulta adding and cancelling are on, and changing
  // and deleting too if a row is current. While editing only the fields, saving and cancelling are
  // on. It reads tmAction and does not set it, so call it after each change of state.
  const bool editando = tmAction == tmInsert || tmAction == tmUpdate;
  const bool consulta = tmAction == tmConsulta;
  const bool filaEnfocada = lstArticulosEq->currentIndex().isValid() && modeloEquivalencias_->rowCount() > 0;
  btnNueva->setEnabled(consulta);
  btnGuardar->setEnabled(editando);
  btnModificar->setEnabled(consulta && filaEnfocada);
  btnEliminar->setEnabled(consulta && filaEnfocada);
  btnCancelar->setEnabled(tmAction != tmNone);
  txtCodigoEq->setEnabled(editando);
  cmbUnidadEq->setEnabled(editando);
  txtCantidadEq->setEnabled(editando);
  txtPrecioEq->setEnabled(editando);
  chkPorcentaje->setEnabled(editando);
  txtPorcentaje->setEnabled(editando);
}

void TfrmEquivalencias::lstArticulosEqChange() {
  // While a unit is being edited the grid can still be clicked. Moving to another row must not
  // switch these buttons on again, and it does not change what is saved: the save uses
  // iUnidadEqOld, not the current row.
  if (tmAction != tmConsulta) return;
  const bool fila = modeloEquivalencias_->rowCount() > 0 && lstArticulosEq->currentIndex().isValid();
  btnModificar->setEnabled(fila);
  btnEliminar->setEnabled(fila);
}

void TfrmEquivalencias::LimpiaCampos() {
  txtCodigoEq->clear();
  cmbUnidadEq->setCurrentIndex(-1);
  txtCantidadEq->setText(Texto(Currency()));
  txtPrecioEq->setText(Texto(Currency()));
  // A new Guid is ready here for the next unit added; btnModificarClick replaces it with the one
  // of its row. The margin box and its text are left alone, and the callers that end an edit reset
  // them.
  EquivalenciaGuid = NuevoGuid();
}

// --- Search --------------------------------------------------------------------------------

QStringList TfrmEquivalencias::SeparaPalabras(const QString& texto) {
  // An error is shown but does not stop the search: whatever words the lexer returned are still
  // handed on.
  int error = 0;
  const QStringList palabras = Lexer::Palabras(texto, error);
  if (error != 0) ui::MessageBox(Lexer::MensajeError(error), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  return palabras;
}

void TfrmEquivalencias::btnBuscarClick() {
  if (!isShowing) return;
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmEquivalencias.btnBuscarClick"));
  // Emptied before the query runs, so a search that fails leaves an empty grid and not the rows of
  // an earlier one.
  modeloArticulos_->Clear();

  db::TZQuery q(&dm::dmDatos->sqlBase);
  // Starts from the stock rows of one warehouse, so an article without such a row is not found.
  // The conditions on a and o in the WHERE also drop rows whose join found nothing, since a
  // comparison with null is not true; only the unit may be missing from a result.
  q.SQL.Add(QStringLiteral("SELECT a.clave, a.tipo, o.codigo, a.desc_larga, a.desc_corta,"));
  q.SQL.Add(QStringLiteral("a.precio1, ae.existencia, u.nombre AS nombre_un, a.unidade"));
  q.SQL.Add(QStringLiteral("FROM almacen_existencia ae"));
  q.SQL.Add(QStringLiteral("LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)"));
  q.SQL.Add(QStringLiteral("LEFT JOIN codigos o ON (a.clave = o.articulo)"));
  q.SQL.Add(QStringLiteral("LEFT JOIN unidades u ON a.unidade = u.clave WHERE a.tipo <> 4"));
  q.SQL.Add(QStringLiteral("AND a.estatus = 'A'"));
  q.SQL.Add(QStringLiteral("AND ae.cveAlmacen = :almacen"));
  q.SQL.Add(QStringLiteral("AND o.tipo = 'P'"));

  // What the user typed or chose goes to the engine as parameters; the texts lose their
  // quotes the way the catalogue stores them.
  ArticuloBusqTypes::TCriteriosBusqueda criterios;
  QString codigo = txtCodigoBusq->text();
  rezFunc::QuitaComillas(codigo);
  // A box that is checked over an empty input adds no condition, so the search behaves as if it
  // were unchecked. The filters below follow the same rule.
  if (chkCodigoBusq->isChecked() && !codigo.isEmpty()) criterios.Codigo = codigo;
  if (chkCategBusq->isChecked() && cmbCategBusq->currentIndex() >= 0) criterios.Categoria = cmbCategBusq->currentText();
  if (chkDeptoBusq->isChecked() && cmbDeptoBusq->currentIndex() >= 0)
    criterios.Departamento = cmbDeptoBusq->currentText();
  // The supplier goes by its key, which cmbProvBusqChange stored at the moment of choosing;
  // category and department go by the name shown.
  if (chkProvBusq->isChecked() && cmbProvBusq->currentIndex() >= 0) criterios.Proveedor = CveProveedor;
  criterios.ConEquivalencias = chkConEquivalencias->isChecked();
  // In an exact search the whole text is one entry, so "agua mineral" stays together; in the other
  // kind the entries are the words SeparaPalabras returns.
  QString descripcion = txtDescripBusq->text();
  rezFunc::QuitaComillas(descripcion);
  if (chkDescripBusq->isChecked() && !descripcion.isEmpty())
    criterios.Palabras =
        rgTipoBusquedaItems->checkedId() == 1 ? SeparaPalabras(descripcion) : QStringList{descripcion};
  const ArticuloBusqTypes::TCondicionesBusqueda condiciones = ArticuloBusqTypes::CondicionesBusqueda(criterios);
  for (const QString& linea : condiciones.Sql) q.SQL.Add(linea);
  // Indexed by the id of the checked radio button; no button (-1) or an id past the end takes the
  // first. It is added after the filter lines because ORDER BY has to close the statement.
  static const char* const ordenes[] = {"ORDER BY o.codigo, a.desc_larga", "ORDER BY a.desc_larga",
                                        "ORDER BY a.desc_larga, a.categoria", "ORDER BY a.desc_larga, a.departamento"};
  const int orden = rdgOrdenItems->checkedId();
  q.SQL.Add(QLatin1String(ordenes[orden >= 0 && orden < 4 ? orden : 0]));

  // Parameters are set once the whole text is in place: the lines from CondicionesBusqueda bring
  // their own, named by the keys of Valores.
  q.ParamByName(QStringLiteral("almacen")).setAsInteger(cveAlmacen);
  for (auto it = condiciones.Valores.cbegin(); it != condiciones.Valores.cend(); ++it)
    q.ParamByName(it.key()).setValue(it.value());
  q.Open();
  // The rows are gathered apart and handed over in one step, so an error halfway through the
  // reading does not leave a partial list on the screen.
  std::vector<std::unique_ptr<TArticuloItem>> items;
  for (; !q.Eof(); q.Next()) {
    auto item = std::make_unique<TArticuloItem>();
    item->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    item->SetClaveUnidad(q.FieldByName(QStringLiteral("unidade")).AsInteger());
    item->SetCodigo(Recorta(q.FieldByName(QStringLiteral("codigo")).AsString()));
    item->SetDescCorta(Recorta(q.FieldByName(QStringLiteral("desc_corta")).AsString()));
    item->SetDescLarga(Recorta(q.FieldByName(QStringLiteral("desc_larga")).AsString()));
    item->SetTipo(q.FieldByName(QStringLiteral("tipo")).AsInteger());
    item->SetPrecio(q.FieldByName(QStringLiteral("precio1")).AsCurrency());
    item->SetExistencia(q.FieldByName(QStringLiteral("existencia")).AsCurrency());
    item->SetNombreUnidad(Recorta(q.FieldByName(QStringLiteral("nombre_un")).AsString()));
    items.push_back(std::move(item));
  }
  q.Close();
  modeloArticulos_->Asigna(std::move(items));
  txtRegistros->setText(QString::number(modeloArticulos_->rowCount()));
  // The focus moves to the list only if its tab is in front.
  if (pgeEquivalencias->currentWidget() == tabBusqueda) lstArticulos->setFocus();
}

void TfrmEquivalencias::btnLimpiarClick() {
  // Only these two choices are removed; the boxes stay checked, and a checked box without a choice
  // adds no condition in btnBuscarClick.
  cmbCategBusq->setCurrentIndex(-1);
  cmbDeptoBusq->setCurrentIndex(-1);
}

void TfrmEquivalencias::cmbAlmacenChange() {
  // A name that no longer exists keeps the warehouse used so far. The search is repeated at once
  // because the stock shown belongs to one warehouse.
  cveAlmacen = ClavePorNombre("almacenes", cmbAlmacen->currentText()).value_or(cveAlmacen);
  btnBuscarClick();
}

void TfrmEquivalencias::cmbProvBusqChange() {
  // Only remembers the key; the list changes with the next search. If the name is not found the
  // former supplier stays.
  CveProveedor = ClavePorNombre("proveedores", cmbProvBusq->currentText()).value_or(CveProveedor);
}

void TfrmEquivalencias::btnSeleccionarClick() {
  // row() is -1 when there is no current row; without an item the window stays as it was.
  const TArticuloItem* item = modeloArticulos_->Item(lstArticulos->currentIndex().row());
  if (!item) return;
  // The keys are copied instead of keeping the item, which the next search destroys. iUnidad is
  // the base unit GuardaNueva hands to the locked check when the stored one is null.
  iClave = item->Clave();
  iUnidad = item->ClaveUnidad();
  txtArticulo->setText(item->DescLarga());
  txtCodigoBase->setText(item->Codigo());
  pgeEquivalencias->setCurrentWidget(tabDatos);
  // The units are loaded while tmAction still has its former value; ActivaControles comes last so
  // that it sees both the rows and the new state.
  CargaEquivalencias();
  tmAction = tmConsulta;
  ActivaControles();
}

// --- Equivalences of the article -----------------------------------------------------------

void TfrmEquivalencias::CargaEquivalencias() {
  txtUnidadBase->clear();
  modeloEquivalencias_->Clear();

  db::TZQuery q(&dm::dmDatos->sqlBase);
  // The name of the base unit is asked for separately because the query below returns nothing for
  // an article that has no equivalences yet, and that field must be filled for the first one too.
  q.SQL.Add(QStringLiteral("select u.clave, u.nombre, a.desc_larga from articulos a"));
  q.SQL.Add(QStringLiteral("left join unidades u on (u.clave = a.unidade)"));
  q.SQL.Add(QStringLiteral("where a.clave = :clave"));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  q.Open();
  if (!q.Eof()) txtUnidadBase->setText(Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()));
  q.Close();

  q.SQL.Clear();
  // The join with precios is a left one, so a unit without a price row is still listed. The
  // condition on a.estatus means a deactivated article lists nothing. DISTINCT removes rows that
  // the joins repeat exactly.
  q.SQL.Add(QStringLiteral("SELECT DISTINCT e.articulo as clave, c.codigo as Articulo, a.desc_larga as NombreArticulo, e.cantidad_equi,"));
  q.SQL.Add(QStringLiteral("e.unidad_equi, u.nombre as unidad, a.unidade as unidadbase, e.cantidad_base as cantidadBase,"));
  q.SQL.Add(QStringLiteral("e.use_porc, e.porcentaje, e.costo_equi, e.codigo as CodigoEqui, p.precio, e.Guid FROM Equivalencias e"));
  q.SQL.Add(QStringLiteral("Left Join Codigos c ON (e.articulo = c.articulo)"));
  q.SQL.Add(QStringLiteral("Left Join Articulos a On (e.articulo = a.clave)"));
  q.SQL.Add(QStringLiteral("Left Join Unidades u On (e.unidad_equi = u.clave)"));
  q.SQL.Add(QStringLiteral("Left Join Precios p On (e.unidad_equi = p.unidad) and (p.ARTICULO = e.ARTICULO)"));
  q.SQL.Add(QStringLiteral("WHERE e.articulo = :clave"));
  q.SQL.Add(QStringLiteral("and c.tipo = 'P'"));
  q.SQL.Add(QStringLiteral("and a.estatus = 'A'"));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  q.Open();
  std::vector<std::unique_ptr<TArticuloEqItem>> items;
  for (; !q.Eof(); q.Next()) {
    auto item = std::make_unique<TArticuloEqItem>();
    item->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    item->SetCodigoEqui(Recorta(q.FieldByName(QStringLiteral("CodigoEqui")).AsString()));
    item->SetNombreArticulo(Recorta(q.FieldByName(QStringLiteral("NombreArticulo")).AsString()));
    item->SetNombreUnidadEqui(Recorta(q.FieldByName(QStringLiteral("unidad")).AsString()));
    item->SetUnidadEqui(q.FieldByName(QStringLiteral("unidad_equi")).AsInteger());
    // The key as it was loaded, kept beside the current one; btnModificarClick takes it as the key
    // under which the row is stored.
    item->SetUnidadEquiOld(item->UnidadEqui());
    item->SetCantidadEqui(q.FieldByName(QStringLiteral("cantidad_equi")).AsCurrency());
    item->SetCantidadBase(q.FieldByName(QStringLiteral("cantidadBase")).AsCurrency());
    item->SetPrecio(q.FieldByName(QStringLiteral("precio")).AsCurrency());
    item->SetCodigo(Recorta(q.FieldByName(QStringLiteral("Articulo")).AsString()));
    item->SetCosto_Equi(q.FieldByName(QStringLiteral("costo_equi")).AsCurrency());
    item->SetPorcentaje(q.FieldByName(QStringLiteral("porcentaje")).AsCurrency());
    item->SetUse_Porc(Recorta(q.FieldByName(QStringLiteral("use_porc")).AsString()));
    item->SetGuid(Recorta(q.FieldByName(QStringLiteral("Guid")).AsString()));
    item->SetUnidadBase(q.FieldByName(QStringLiteral("unidadbase")).AsInteger());
    // The rows belong to one article and carry the same base unit, so the last assignment equals
    // the first. With no rows the former value stays, but only GuardaModificada reads it, and that
    // needs a row.
    iUnidad_Base = item->UnidadBase();
    items.push_back(std::move(item));
  }
  q.Close();
  // The base unit's name of each row.
  q.SQL.setText(QStringLiteral("select nombre from unidades where clave = :clave"));
  // Runs after the first query is closed, since both use the same q. A base unit that is missing
  // from unidades leaves the name empty.
  for (auto& item : items) {
    q.ParamByName(QStringLiteral("clave")).setAsInteger(item->UnidadBase());
    q.Open();
    if (!q.Eof()) item->SetNombreUnidadBase(Recorta(q.Fields(0).AsString()));
    q.Close();
  }
  modeloEquivalencias_->Asigna(std::move(items));
  lstArticulosEqChange();
}

void TfrmEquivalencias::btnNuevaClick() {
  // Also makes the Guid that GuardaNueva will store.
  LimpiaCampos();
  tmAction = tmInsert;
  ActivaControles();
  // After ActivaControles, because a disabled field does not take the focus.
  txtCodigoEq->setFocus();
}

void TfrmEquivalencias::btnModificarClick() {
  const TArticuloEqItem* item = modeloEquivalencias_->Item(lstArticulosEq->currentIndex().row());
  if (!item) return;
  // iUnidadEqOld is the key under which the row is found when saving; iUnidadEq is the key it will
  // have, and GuardaModificada sets it again from the combo.
  iUnidadEqOld = item->UnidadEquiOld();
  iUnidadEq = item->UnidadEqui();
  CodigoEqui = item->CodigoEqui();
  txtCodigoEq->setText(item->CodigoEqui());
  // setChecked does not emit clicked, so opening a unit shows its stored price instead of working
  // out a new one.
  chkPorcentaje->setChecked(item->Use_Porc() == QLatin1String("1"));
  txtPorcentaje->setText(Texto(item->Porcentaje()));
  // The unit itself, not the first of its name: two units may share one.
  const int porClave = cmbUnidadEq->findData(item->UnidadEqui());
  cmbUnidadEq->setCurrentIndex(porClave >= 0 ? porClave : cmbUnidadEq->findText(item->NombreUnidadEqui()));
  txtCantidadEq->setText(Texto(item->CantidadBase()));
  txtUnidadBase->setText(item->NombreUnidadBase());
  txtPrecioEq->setText(Texto(item->Precio()));
  // The stored cost is the base for a percentage typed next; it is replaced when the box is
  // clicked on or when the quantity changes while it is checked.
  CostoEq = item->Costo_Equi();
  // A row without a Guid gets one now, and saving stores it.
  EquivalenciaGuid = item->Guid().isEmpty() ? NuevoGuid() : item->Guid();
  // What the fields show is read back from them, not from the item, because Texto keeps two
  // decimals. A stored quantity of 0.3333 is shown, and remembered, as 0.33; when the user leaves
  // it alone the save sees no change and keeps 0.3333. Comparing with the item would take the
  // rounding for an edit.
  FMostrada = {Recorta(txtCodigoEq->text()), Importe(txtCantidadEq).value_or(Currency()), chkPorcentaje->isChecked(),
               Importe(txtPorcentaje).value_or(Currency()), Importe(txtPrecioEq).value_or(Currency())};
  tmAction = tmUpdate;
  ActivaControles();
  txtCodigoEq->setFocus();
}

void TfrmEquivalencias::chkPorcentajeClick() {
  // Switching the margin off leaves the price as it is, as a starting point for typing one.
  if (!chkPorcentaje->isChecked()) return;
  // A margin of zero is replaced by the default, and this has to happen before the price is worked
  // out from the field.
  if (Importe(txtPorcentaje).value_or(Currency()).isZero()) txtPorcentaje->setText(Texto(FPorcentajeEq));
  PreciaPorMargen();
}

void TfrmEquivalencias::txtCantidadEqChange() {
  // Another quantity is another cost: the price shown, and the price and cost stored, are
  // those of the quantity the unit holds.
  if (chkPorcentaje->isChecked()) PreciaPorMargen();
}

void TfrmEquivalencias::PreciaPorMargen() {
  // The cost of one unit becomes the base the margin is applied to, also for a percentage
  // typed afterwards and for the unit's stored cost.
  CostoEq = Importe(txtCantidadEq).value_or(Currency()) * UltimoCosto();
  // Twelve base units at a last cost of 8.50 make CostoEq 102.00, and a margin of 5 makes the
  // price 107.10. An unreadable quantity or percentage counts as zero.
  txtPrecioEq->setText(Texto(PrecioConPorcentaje(CostoEq, Importe(txtPorcentaje).value_or(Currency()))));
}

void TfrmEquivalencias::txtPorcentajeChange() {
  if (!chkPorcentaje->isChecked()) return;
  const Currency porcentaje = Importe(txtPorcentaje).value_or(Currency());
  // Uses the cost PreciaPorMargen or btnModificarClick left in CostoEq: with 102.00, typing 10
  // shows 112.20. With the box unchecked the percentage does not touch the price.
  txtPrecioEq->setText(Texto(PrecioConPorcentaje(CostoEq, porcentaje)));
}

void TfrmEquivalencias::btnGuardarClick() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmEquivalencias.btnGuardarClick"));
  bool guardado = false;
  if (tmAction == tmInsert) guardado = GuardaNueva();
  else if (tmAction == tmUpdate) guardado = GuardaModificada();
  // After a refusal the state and the fields stay as they are, so the user can correct them and
  // save again.
  if (guardado) TerminaGuardado();
}

bool TfrmEquivalencias::GuardaNueva() {
  const QString unidad = Recorta(cmbUnidadEq->currentText());
  const QString codigo = Recorta(txtCodigoEq->text());
  // The checks on the fields come first and those that need the database after them. Each one
  // shows its message, puts the focus on its field and leaves without having written anything.
  if (unidad == QLatin1String("DEFAULT")) {
    Error(QStringLiteral("La unidad de equivalencia debe ser diferente de <DEFAULT>."), cmbUnidadEq);
    return false;
  }
  if (codigo.isEmpty()) {
    Error(QStringLiteral("Seleccione un código válido."), txtCodigoEq);
    return false;
  }
  if (unidad.isEmpty()) {
    Error(QStringLiteral("Seleccione una unidad válida."), cmbUnidadEq);
    return false;
  }
  const Currency cantidad = Importe(txtCantidadEq).value_or(Currency());
  if (cantidad <= Currency()) {
    Error(QStringLiteral("La cantidad debe ser mayor que 0."), txtCantidadEq);
    return false;
  }
  // With a margin the text of the price is not used, since the price is worked out again below, so
  // it need not be readable.
  if (!chkPorcentaje->isChecked() && !PrecioLegible()) return false;
  // Compares names, as the window shows them. The comparison by key is made in GuardaBajoBloqueo,
  // against the base unit stored at that time.
  if (unidad == Recorta(txtUnidadBase->text())) {
    Error(QStringLiteral("La unidad de equivalencia no puede ser igual a la unidad base."), cmbUnidadEq);
    return false;
  }
  if (CodigoOcupado(codigo, QString())) {
    Error(QStringLiteral("El código ya existe."), txtCodigoEq);
    return false;
  }
  // Stored in the field because GuardaBajoBloqueo and the lambda below read it from there.
  iUnidadEq = UnidadElegida(unidad);
  if (iUnidadEq < 0) {
    Error(QStringLiteral("Seleccione una unidad válida."), cmbUnidadEq);
    return false;
  }
  if (ExisteEquivalencia(iUnidadEq)) {
    Error(QStringLiteral("La equivalencia ya existe"));
    return false;
  }

  const bool usaPorcentaje = chkPorcentaje->isChecked();
  Currency porcentaje, costo, precio;
  // Cost and price are worked out again from the article's cost as it is now, so what is stored
  // may differ from a price shown some time ago. With a typed price the margin and the cost are
  // stored as zero.
  if (usaPorcentaje) {
    porcentaje = Importe(txtPorcentaje).value_or(Currency());
    costo = cantidad * UltimoCosto();
    precio = PrecioConPorcentaje(costo, porcentaje);
  } else {
    precio = Importe(txtPrecioEq).value_or(Currency());
  }

  // Captures by reference, which is sound because GuardaBajoBloqueo calls it before returning.
  // unidadBase is the base unit as read under the lock, not the one the window holds.
  const auto escribe = [&](int unidadBase) {
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("INSERT INTO Equivalencias (articulo, unidad_Equi, Guid,"));
    q.SQL.Add(QStringLiteral("Cantidad_Equi, Unidad_Base, Cantidad_Base, Codigo, Use_porc,"));
    // Cantidad_Equi is always 1 here: one of this unit equals Cantidad_Base of the base unit.
    q.SQL.Add(QStringLiteral("Porcentaje, Costo_Equi) VALUES(:articulo, :unidad, :guid, 1, :unidadBase, :cantidad,"));
    q.SQL.Add(QStringLiteral(":codigo, :usePorc, :porcentaje, :costo)"));
    q.ParamByName(QStringLiteral("articulo")).setAsInteger(iClave);
    q.ParamByName(QStringLiteral("unidad")).setAsInteger(iUnidadEq);
    q.ParamByName(QStringLiteral("guid")).setAsString(EquivalenciaGuid);
    q.ParamByName(QStringLiteral("unidadBase")).setAsInteger(unidadBase);
    q.ParamByName(QStringLiteral("cantidad")).setAsCurrency(cantidad);
    q.ParamByName(QStringLiteral("codigo")).setAsString(codigo);
    q.ParamByName(QStringLiteral("usePorc")).setAsString(usaPorcentaje ? QStringLiteral("1") : QStringLiteral("0"));
    q.ParamByName(QStringLiteral("porcentaje")).setAsCurrency(porcentaje);
    q.ParamByName(QStringLiteral("costo")).setAsCurrency(costo);
    q.ExecSQL();
    // The price row belongs to the same transaction: if it fails, the unit is not stored without a
    // price.
    EjecutaUnidad(kInsertaPrecio, iClave, iUnidadEq, "precio", precio);
    return true;
  };
  return GuardaBajoBloqueo(codigo, QString(), iUnidad, QStringLiteral("La unidad de equivalencia no puede ser igual a la unidad base."),
                           true, escribe);
}

bool TfrmEquivalencias::GuardaModificada() {
  const QString unidad = Recorta(cmbUnidadEq->currentText());
  const QString codigo = Recorta(txtCodigoEq->text());
  // The fields are read as the amounts they show, whatever their text looks like, and bound
  // as numbers.
  const std::optional<Currency> cantidadLeida = Importe(txtCantidadEq);
  const Currency cantidad = cantidadLeida.value_or(Currency());
  if (cantidad <= Currency()) {
    Error(QStringLiteral("La cantidad debe ser mayor que 0.0"), txtCantidadEq);
    return false;
  }
  // Asked for with a margin too, unlike in GuardaNueva: a changed unit stores the price that its
  // field shows.
  if (!PrecioLegible()) return false;
  if (codigo.isEmpty()) {
    Error(QStringLiteral("Seleccione un código válido."), txtCodigoEq);
    return false;
  }
  iUnidadEq = UnidadElegida(unidad);
  // CodigoEqui is the code the row had when it was opened, so keeping it is not taken for a
  // collision.
  if (CodigoOcupado(codigo, CodigoEqui)) {
    Error(QStringLiteral("El código ya existe."), txtCodigoEq);
    return false;
  }
  if (iUnidadEq == iUnidad_Base) {
    Error(QStringLiteral("La unidad de equivalencia no puede ser igual que la unidad base."), cmbUnidadEq);
    return false;
  }
  // A new unit passes the checks a new equivalence passes: a real unit other than DEFAULT,
  // and not one the article already has.
  if (iUnidadEq != iUnidadEqOld) {
    if (unidad == QLatin1String("DEFAULT")) {
      Error(QStringLiteral("La unidad de equivalencia debe ser diferente de <DEFAULT>."), cmbUnidadEq);
      return false;
    }
    if (unidad.isEmpty() || iUnidadEq < 0) {
      Error(QStringLiteral("Seleccione una unidad válida."), cmbUnidadEq);
      return false;
    }
    if (ExisteEquivalencia(iUnidadEq)) {
      Error(QStringLiteral("La equivalencia ya existe"));
      return false;
    }
  }
  const bool usaPorcentajeVentana = chkPorcentaje->isChecked();
  const Currency porcentajeVentana = Importe(txtPorcentaje).value_or(Currency());
  const Currency precioVentana = Importe(txtPrecioEq).value_or(Currency());

  const auto escribe = [&](int unidadBase) {
    // The unit as stored now: a field left as the window showed it keeps that value (another
    // register may have saved it); the price, its margin and the margin switch go together.
    const std::optional<TEquivalenciaGuardada> guardada = EquivalenciaBloqueada(iClave, iUnidadEqOld);
    if (!guardada) return false;
    // The three are judged as one, because a price only makes sense with the margin and the switch
    // it came from. Changing just the percentage therefore also writes the window's switch, price
    // and cost.
    const bool precioCambiado = usaPorcentajeVentana != FMostrada.Porcentaje || porcentajeVentana != FMostrada.Margen ||
                                precioVentana != FMostrada.Precio;
    const QString codigoFinal = codigo != FMostrada.Codigo ? codigo : guardada->Codigo;
    // If the window showed 12, another register has since stored 24, and the user changed only the
    // code, the quantity stays 24. If the user typed 10, 10 is stored.
    const Currency cantidadFinal = cantidad != FMostrada.Cantidad ? cantidad : guardada->Cantidad;
    const bool usaPorcentaje = precioCambiado ? usaPorcentajeVentana : guardada->Porcentaje;
    const Currency porcentaje = precioCambiado ? porcentajeVentana : guardada->Margen;
    const Currency costo = precioCambiado ? CostoEq : guardada->Costo;
    // Without a stored price row there is nothing to keep, so the price shown is used even if it
    // was not touched.
    const Currency precio = precioCambiado || !guardada->Precio ? precioVentana : *guardada->Precio;
    db::TZQuery q(&dm::dmDatos->sqlBase);
    // The key is moved first, in both tables, so that the updates below can find the rows under
    // iUnidadEq.
    if (iUnidadEq != iUnidadEqOld) {
      const auto cambiaUnidad = [this](const QString& sql) {
        db::TSql(dm::dmDatos->sqlBase, sql)
            .p(QStringLiteral("nueva"), iUnidadEq)
            .p(QStringLiteral("articulo"), iClave)
            .p(QStringLiteral("vieja"), iUnidadEqOld)
            .Ejecuta();
      };
      cambiaUnidad(QStringLiteral(
          "UPDATE EQUIVALENCIAS set Unidad_Equi = :nueva where (ARTICULO = :articulo) and (UNIDAD_EQUI = :vieja)"));
      cambiaUnidad(QStringLiteral("UPDATE precios set unidad = :nueva where (ARTICULO = :articulo) and (unidad = :vieja)"));
    }
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("UPDATE equivalencias SET cantidad_base = :cantidad,"));
    q.SQL.Add(QStringLiteral("unidad_base = :unidadBase,"));
    q.SQL.Add(QStringLiteral("codigo = :codigo,"));
    q.SQL.Add(QStringLiteral("Guid = :guid,"));
    q.SQL.Add(QStringLiteral("use_porc = :usePorc,"));
    // A unit priced by margin keeps the cost its price came from, so a later change of the
    // default margin re-prices it from that cost.
    if (usaPorcentaje) q.SQL.Add(QStringLiteral("costo_equi = :costo,"));
    q.SQL.Add(QStringLiteral("porcentaje = :porcentaje"));
    q.SQL.Add(QStringLiteral("WHERE articulo = :articulo"));
    q.SQL.Add(QStringLiteral("AND unidad_equi = :unidad"));
    q.ParamByName(QStringLiteral("cantidad")).setAsCurrency(cantidadFinal);
    q.ParamByName(QStringLiteral("unidadBase")).setAsInteger(unidadBase);
    q.ParamByName(QStringLiteral("codigo")).setAsString(codigoFinal);
    q.ParamByName(QStringLiteral("guid")).setAsString(EquivalenciaGuid);
    q.ParamByName(QStringLiteral("usePorc")).setAsString(usaPorcentaje ? QStringLiteral("1") : QStringLiteral("0"));
    // Must depend on the same condition as the costo_equi line above, or a parameter would be set
    // that the text does not contain. With a typed price the stored cost is left as it is.
    if (usaPorcentaje) q.ParamByName(QStringLiteral("costo")).setAsCurrency(costo);
    q.ParamByName(QStringLiteral("porcentaje")).setAsCurrency(porcentaje);
    q.ParamByName(QStringLiteral("articulo")).setAsInteger(iClave);
    // The new key, since the row was already moved to it above.
    q.ParamByName(QStringLiteral("unidad")).setAsInteger(iUnidadEq);
    q.ExecSQL();
    // Deleted meanwhile on another register: nothing of it is written back.
    if (q.RowsAffected() == 0) return false;
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("UPDATE PRECIOS set precio = :precio"));
    q.SQL.Add(QStringLiteral("WHERE articulo = :articulo"));
    q.SQL.Add(QStringLiteral("AND unidad = :unidad"));
    q.ParamByName(QStringLiteral("precio")).setAsCurrency(precio);
    q.ParamByName(QStringLiteral("articulo")).setAsInteger(iClave);
    q.ParamByName(QStringLiteral("unidad")).setAsInteger(iUnidadEq);
    q.ExecSQL();
    if (q.RowsAffected() == 0) {
      // A unit without its price row gets one: an update must not lose the price shown.
      EjecutaUnidad(kInsertaPrecio, iClave, iUnidadEq, "precio", precio);
    }
    // The unit's promotion lines go with it and with its price, as its price row does: left on
    // the old unit they would stop applying, and be taken up, with the old price, by whatever
    // unit of that key the article is given later.
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("UPDATE PromocionesDet SET unidad = :nueva, precio = :precio ") +
                                       kLineasDePromocion)
        .p(QStringLiteral("nueva"), iUnidadEq)
        .c(QStringLiteral("precio"), precio)
        .p(QStringLiteral("articulo"), iClave)
        .p(QStringLiteral("unidad"), iUnidadEqOld)
        .Ejecuta();
    // A unit without promotion lines is saved all the same, so the count of that last update is
    // not looked at. When the unit kept its key, nueva and unidad are equal and only the price
    // changes.
    return true;
  };
  // Looks for a repeated unit only when the key changes, for the same reason as the check above
  // the lambda.
  return GuardaBajoBloqueo(codigo, CodigoEqui, iUnidad_Base, QStringLiteral("La unidad de equivalencia no puede ser igual que la unidad base."),
                           iUnidadEq != iUnidadEqOld, escribe);
}

// The common end of both saves. Escribe receives the base unit as stored now and answers false
// when the row it should change is gone. The result is true only after the commit; otherwise the
// user has already seen the reason.
bool TfrmEquivalencias::GuardaBajoBloqueo(const QString& Codigo, const QString& Propio, int BaseEnVentana,
                                          const QString& IgualALaBase, bool BuscaRepetida,
                                          const std::function<bool(int)>& Escribe) {
  // The code and the unit are checked again under the catalogue's and the article's locks:
  // another register may have stored the code, or changed the base unit or the article's
  // units, since the window's checks.
  QString rechazo;
  QWidget* foco = nullptr;
  {
    // The braces end the transaction before the message is shown: with it open, the locks would be
    // held, and other registers kept waiting, for as long as the box stays on the screen.
    db::TTransaccion tr(dm::dmDatos->sqlBase);
    // Comes before the code is looked up: a code may be stored for any article, and the lock on
    // this article's row would not hold back a save of another one.
    ReglasCatalogo::BloqueaCatalogo(dm::dmDatos->sqlBase);
    const std::optional<int> base = UnidadBaseBloqueada(iClave, BaseEnVentana);
    const int unidadBase = base.value_or(BaseEnVentana);
    // The first failed condition decides the message. Escribe stands last so that it writes only
    // after the others have passed, and its false leaves the block without a commit, so a
    // half-made change is not kept.
    if (!base) {
      rechazo = ReglasCatalogo::ArticuloEliminado();
    } else if (CodigoOcupado(Codigo, Propio)) {
      rechazo = QStringLiteral("El código ya existe.");
      foco = txtCodigoEq;
    } else if (iUnidadEq == unidadBase) {
      rechazo = IgualALaBase;
      foco = cmbUnidadEq;
    } else if (BuscaRepetida && ExisteEquivalencia(iUnidadEq)) {
      rechazo = QStringLiteral("La equivalencia ya existe");
    } else if (!Escribe(unidadBase)) {
      rechazo = QStringLiteral("La equivalencia ya no existe.");
    } else {
      tr.Commit();
    }
  }
  // An empty rechazo means that the commit was reached.
  if (rechazo.isEmpty())
    return true;
  Error(rechazo, foco);
  return false;
}

void TfrmEquivalencias::TerminaGuardado() {
  // Set before the reload, because lstArticulosEqChange, called at its end, ignores any state
  // other than tmConsulta.
  tmAction = tmConsulta;
  chkPorcentaje->setChecked(false);
  txtPorcentaje->setText(Texto(FPorcentajeEq));
  LimpiaCampos();
  // Reads the units again instead of patching the row: the values stored may come from another
  // register and not from the fields.
  CargaEquivalencias();
  ActivaControles();
}

void TfrmEquivalencias::btnEliminarClick() {
  const int fila = lstArticulosEq->currentIndex().row();
  const TArticuloEqItem* item = modeloEquivalencias_->Item(fila);
  // Without a current row there is nothing to delete.
  if (!item) return;
  // The unit the row was loaded with: its name may be missing (a unit gone from the unit
  // catalogue) or shared with another unit, and would name none or the wrong one.
  const int unidad = item->UnidadEqui();
  iUnidadEq = unidad;
  bool existia = false;
  // A unit another register is saving right now is deleted once that save is committed: the
  // run waits for it and runs again over the unit as stored then.
  db::ConReintentos(dm::dmDatos->sqlBase, {}, [&] {
    // Assigned anew in each run, since ConReintentos may run this more than once; what counts is
    // the run that was committed.
    existia =
        EjecutaUnidad(QStringLiteral("DELETE FROM EQUIVALENCIAS where (ARTICULO = :articulo) and (UNIDAD_EQUI = :unidad)"),
                      iClave, unidad) > 0;
    // Gone already (another register deleted it, or moved it to another unit with its price
    // row): the price row of that unit is not this one's any more.
    // Its article promotion lines go too: the article is no longer sold in that unit, and a
    // unit of that key given to it later would take them up with their old price.
    if (existia) {
      EjecutaUnidad(QStringLiteral("DELETE FROM PRECIOS where (ARTICULO = :articulo) and (UNIDAD = :unidad)"), iClave,
                    unidad);
      EjecutaUnidad(QStringLiteral("DELETE FROM PromocionesDet ") + kLineasDePromocion, iClave, unidad);
    }
  });
  // The grid was out of date, so it is reloaded as a whole; after a normal delete it is enough to
  // take out the one row.
  if (!existia) {
    Error(QStringLiteral("La equivalencia ya no existe."));
    CargaEquivalencias();
    lstArticulosEqChange();
    return;
  }
  modeloEquivalencias_->Quita(fila);
  lstArticulosEqChange();
}

void TfrmEquivalencias::btnCancelarClick() {
  // Goes back one step at a time: from looking at an article to the search, where the units are
  // cleared, and from an edit to looking at the same article, whose units stay listed.
  if (tmAction == tmConsulta) {
    LimpiaCampos();
    pgeEquivalencias->setCurrentWidget(tabBusqueda);
    tmAction = tmNone;
    modeloEquivalencias_->Clear();
  } else if (tmAction == tmInsert || tmAction == tmUpdate) {
    LimpiaCampos();
    tmAction = tmConsulta;
    // Does not emit clicked, so no price is worked out while the fields are being emptied.
    chkPorcentaje->setChecked(false);
    txtPorcentaje->setText(Texto(FPorcentajeEq));
  }
  ActivaControles();
}

// --- Default margin ------------------------------------------------------------------------

void TfrmEquivalencias::mnuConfigurarPorcentajeClick() {
  Cantidad::TfrmCantidad frm(this);
  frm.rCantidad = FPorcentajeEq.toDouble();
  frm.sTitulo = QStringLiteral("Cantidad");
  frm.bDecimales = true;
  // A cancelled dialog, a negative figure or one that cannot be read ends here, before anything
  // has changed.
  if (ui::ExecModal(frm) != ui::mrOk || frm.rCantidad < 0 || !frm.Importe()) return;
  if (ui::MessageBox(QStringLiteral("Se ajustarán los precios de las equivalencias con el nuevo porcentaje"),
                     QStringLiteral("Aviso"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return;
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmEquivalencias.ConfiguraPorcentaje"));
  // Kept apart because the units are searched by the old margin, while FPorcentajeEq changes only
  // at the end.
  const Currency anterior = FPorcentajeEq;
  // The percentage as typed, exact (not through the double under the thread's rounding).
  const Currency nuevo = frm.Importe()->roundTo(4);
  // The units that follow the old default are read and locked inside the saving transaction,
  // each priced from its cost as stored: another register may have changed, added or deleted
  // one since the grid listed them, or be saving one right now (the run then waits for it and
  // runs again over what it committed).
  struct TFila {
    int articulo;
    int unidad;
    Currency costo;
  };
  bool cambiadas = false;
  db::TReintentos reintentos;
  // A run that is repeated starts again from false; what a failed run found must not raise the
  // warning at the end.
  reintentos.AlFallar = [&] { cambiadas = false; };
  db::ConReintentos(dm::dmDatos->sqlBase, reintentos, [&] {
    // Declared inside so that each run starts with an empty list and does not price rows read by
    // an earlier one.
    std::vector<TFila> filas;
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.Add(QStringLiteral("SELECT articulo, unidad_equi, costo_equi FROM equivalencias"));
    q.SQL.Add(QStringLiteral("WHERE porcentaje = :porcentaje AND use_porc = '1' WITH LOCK"));
    // A unit counts as following the default when its margin is switched on and equals the old
    // figure, so one where the user typed that same figure by hand is re-priced too.
    q.ParamByName(QStringLiteral("porcentaje")).setAsCurrency(anterior);
    q.Open();
    for (; !q.Eof(); q.Next())
      filas.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), q.Fields(2).AsCurrency()});
    q.Close();
    // Only with an article open is there a grid to compare. This goes before the updates, which
    // would themselves change the prices being compared.
    if (tmAction != tmNone) {
      std::vector<int> delArticulo;
      for (const TFila& f : filas)
        if (f.articulo == iClave) delArticulo.push_back(f.unidad);
      cambiadas = !ListadasComoGuardadas(iClave, modeloEquivalencias_->Items(), anterior, std::move(delArticulo));
    }
    // A unit with a stored cost of 102.00 goes from 107.10 at 5 to 110.16 at 8. Margin and price
    // are written in the same transaction, so they cannot part.
    for (const TFila& f : filas) {
      EjecutaUnidad(QStringLiteral("UPDATE equivalencias SET porcentaje = :porcentaje WHERE articulo = :articulo AND Unidad_Equi = :unidad"),
                    f.articulo, f.unidad, "porcentaje", nuevo);
      EjecutaUnidad(QStringLiteral("UPDATE PRECIOS set precio = :precio WHERE ARTICULO = :articulo AND UNIDAD = :unidad"),
                    f.articulo, f.unidad, "precio", PrecioConPorcentaje(f.costo, nuevo));
    }
  });
  // The new default is kept once the units that followed the old one carry it: a re-pricing
  // that failed leaves the old default with them.
  FPorcentajeEq = nuevo;
  txtPorcentaje->setText(Texto(nuevo));
  // Written under the key FormCreate reads, so the next window starts with the new default.
  ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteFloat(kConfig, QStringLiteral("PorcentajeEq"), nuevo.toDouble());
  // With an article open, the grid is reloaded so that it shows the new prices, and the warning
  // below can speak of what is now displayed.
  if (tmAction != tmNone) CargaEquivalencias();
  if (cambiadas)
    ui::MessageDlg(QStringLiteral("Otra estación cambió equivalencias de este artículo después de mostrarse aquí. Los precios "
                                  "se ajustaron al nuevo porcentaje sobre las equivalencias como están guardadas, que ahora se "
                                  "muestran."),
                   ui::mtWarning, {ui::mbOK});
}

} // namespace Equivalencias
