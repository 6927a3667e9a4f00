/*
 * Runs the catalogue window for expense items, the rows of articulos with tipo 4. A search fills
 * modelo_, a chosen row sets iClave, and CargaGasto shows that item and keeps what the controls
 * then hold in Mostrado. btnGuardarClick validates, Guarda checks again under the catalogue's
 * lock, and Escribe compares the screen with Mostrado so that fields left alone keep the values
 * stored by then. sModo decides what can be edited and must be set before EstableceModo. Deleting
 * deactivates the row, and the checks before a save can offer such an item back.
 */
#include "purchasing_stock/expenses/Gastos.h"

#include "platform/ui/Botones.h"

#include "catalogue/ReglasCatalogo.h"
#include "core/Modulos.h"
#include "core/controls/VentanaCatalogo.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/money/Currency.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Listas.h"
#include "platform/ui/ModeloLista.h"
#include "platform/ui/Mayusculas.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

using GastosTypes::TGastoItem;
using rezFunc::Recorta;

namespace Gastos {

namespace {

using namespace VentanaCatalogo;

const QString kSeccion = QStringLiteral("Gastos");

// These values are the button ids of the search options and also the number stored under Buscar in
// the settings. They follow the order of the captions in CreaTabBusqueda; changing one alone would
// make a saved setting pick another search.
enum { bqCodigo, bqDescripcion, bqProveedor };

// Amounts run from 0 to 99999999 with four decimals, the same number that Importe writes out;
// changing it in one place alone would lose digits. The C locale makes the decimal sign a point on
// any workstation.
QDoubleSpinBox* Numero(QWidget* padre, const char* nombre) {
  auto* s = new QDoubleSpinBox(padre);
  s->setObjectName(QLatin1String(nombre));
  s->setLocale(QLocale::c());
  s->setDecimals(4);
  s->setRange(0, 99999999);
  return s;
}

// The article's tipo is that of an expense item.
bool EsGasto(const db::TZField& tipo) { return !tipo.IsNull() && tipo.AsInteger() == 4; }

// The spin box's value as the exact amount it shows (four decimals).
money::Currency Importe(const QDoubleSpinBox* s) {
  // Going through text avoids the binary remainder of a double: 0.1 becomes 0.1000 exactly. Equal
  // amounts on screen therefore compare equal in Escribe. Text that can't be read as an amount
  // counts as zero.
  return money::Currency::parse(QString::number(s->value(), 'f', 4)).value_or(money::Currency());
}

// The combo keeps names without their keys, so the key is looked up by name when needed. Clearing
// and filling can change the current index and so emit signals; a caller with a connected combo
// has to block them.
void LlenaNombres(QComboBox* combo, const QString& sql) {
  combo->clear();
  db::TSql consulta(Base(), sql);
  for (db::TZQuery& q = consulta.Abre(); !q.Eof(); q.Next()) combo->addItem(Recorta(q.Fields(0).AsString()));
}

} // namespace

void Registra(Modulos::TRegistro& registro) {
  // The window is prepared first, then searched: InicializaModulo shows the box of the stored
  // search type and brings the search page to the front.
  registro.RegistraModulo<TfrmGastos>(QStringLiteral("mnuGastos"), false, true, [](TfrmGastos* frm) {
    frm->InicializaModulo();
    frm->btnBuscar->click();
  });
}

// --- The search list -----------------------------------------------------------------------

class TModeloGastos : public ui::TModeloLista<TGastoItem> {
public:
  explicit TModeloGastos(QObject* parent)
      : TModeloLista({QStringLiteral("Código"), QStringLiteral("Descripción")}, parent) {}

protected:
  // The columns follow the titles given to the constructor: 0 is the code, the other one the long
  // description that the search stored.
  QVariant Texto(const TGastoItem& item, int columna) const override {
    return columna == 0 ? item.Codigo() : item.Descripcion();
  }
};

// --- Construction --------------------------------------------------------------------------

TfrmGastos::TfrmGastos(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("frmGastos"));
  setWindowTitle(QStringLiteral("Gastos"));
  // The model comes first because the list is created with it, and FormCreate last because it sets
  // controls that CreaControles makes.
  modelo_ = new TModeloGastos(this);
  CreaControles();
  FormCreate();
}

TfrmGastos::~TfrmGastos() = default;

const std::vector<std::unique_ptr<TGastoItem>>& TfrmGastos::Lista() const { return modelo_->Items(); }

void TfrmGastos::CreaControles() {
  tabBusqueda = CreaTabBusqueda();
  tabDatos = CreaTabDatos();
  pgeGastos = VentanaCatalogo::CreaPaginas(this, QStringLiteral("pgeGastos"),
                                           {{tabBusqueda, QStringLiteral("Búsqueda")}, {tabDatos, QStringLiteral("Datos")}});
  // Leaving the short description is noticed through eventFilter. The filter can be installed once
  // CreaTabDatos has created the field.
  txtDescripCorta->installEventFilter(this);
}

QWidget* TfrmGastos::CreaTabBusqueda() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabBusqueda"));
  rdgBuscar = ui::CreaGrupoOpciones(
      tab, {QStringLiteral("rdgBuscar"), QStringLiteral("Buscar"),
            {QStringLiteral("&Código"), QStringLiteral("&Descripción"), QStringLiteral("&Proveedor")}},
      rdgBuscarItems);
  rdgOrden = ui::CreaGrupoOpciones(
      tab, {QStringLiteral("rdgOrden"), QStringLiteral("Orden"), {QStringLiteral("Códig&o"), QStringLiteral("Desc&ripción")}},
      rdgOrdenItems);
  rdgBuscarItems->button(bqCodigo)->setChecked(true);
  rdgOrdenItems->button(0)->setChecked(true);

  // Puts label and field in one panel so that rdgBuscarClick can show or hide both together. The
  // field is created under the page and moved into the panel here.
  auto panel = [tab](const char* nombre, const QString& texto, QWidget* campo) {
    auto* p = new QWidget(tab);
    p->setObjectName(QLatin1String(nombre));
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLabel(texto, p);
    e->setBuddy(campo);
    campo->setParent(p);
    l->addWidget(e);
    l->addWidget(campo, 1);
    return p;
  };
  txtCodigoBusq = Campo(tab, "txtCodigoBusq", 20);
  ui::MayusculasAlEditar(txtCodigoBusq);
  txtDescCortaBusq = Campo(tab, "txtDescCortaBusq", 20);
  ui::MayusculasAlEditar(txtDescCortaBusq);
  cmbProvDesc = new QComboBox(tab);
  cmbProvDesc->setObjectName(QStringLiteral("cmbProvDesc"));
  pnlCodigo = panel("pnlCodigo", QStringLiteral("Código:"), txtCodigoBusq);
  pnlDescripcion = panel("pnlDescripcion", QStringLiteral("Descripción larga:"), txtDescCortaBusq);
  pnlProveedor = panel("pnlProveedor", QStringLiteral("Proveedor:"), cmbProvDesc);
  auto* cajas = new QVBoxLayout;
  for (QWidget* p : {pnlCodigo, pnlDescripcion, pnlProveedor}) cajas->addWidget(p);
  cajas->addStretch();

  QVBoxLayout* botones = VentanaCatalogo::CreaBotonesBusqueda(tab, QStringLiteral("Limpiar"), btnBuscar, btnSeleccionar,
                                                               btnLimpiar, txtRegistros);
  lstGastos = ui::CreaLista(tab, QStringLiteral("lstGastos"), modelo_);
  lstGastos->setColumnWidth(0, 130);

  VentanaCatalogo::ColocaBusqueda(tab, rdgBuscar, cajas, rdgOrden, botones, lstGastos);

  VentanaCatalogo::ConectaBusqueda(this);
  // A double click on a row does the same as Seleccionar.
  connect(lstGastos, &QAbstractItemView::doubleClicked, this, [this] { Protege([this] { btnSeleccionarClick(); }); });
  connect(cmbProvDesc, &QComboBox::currentIndexChanged, this, [this] { Protege([this] { cmbProvDescChange(); }); });
  // Enter in either text box starts the search.
  for (QLineEdit* e : {txtCodigoBusq, txtDescCortaBusq})
    connect(e, &QLineEdit::returnPressed, this, [this] { Protege([this] { btnBuscarClick(); }); });
  return tab;
}

QWidget* TfrmGastos::CreaTabDatos() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabDatos"));
  QHBoxLayout* botones =
      VentanaCatalogo::CreaBotonesDatos(tab, btnInsertar, btnEliminar, btnModificar, btnGuardar, btnCancelar);

  QGroupBox* grpGasto = nullptr;
  QGridLayout* gg = VentanaCatalogo::Grupo(tab, grpGasto, "grpGasto", QStringLiteral("Gasto"));
  txtCodigo = Campo(grpGasto, "txtCodigo", 20);
  ui::MayusculasAlEditar(txtCodigo);
  txtDescripCorta = Campo(grpGasto, "txtDescripCorta", 20);
  ui::MayusculasAlEditar(txtDescripCorta);
  txtDescripLarga = Campo(grpGasto, "txtDescripLarga", 45);
  ui::MayusculasAlEditar(txtDescripLarga);
  txtFechaCap = Campo(grpGasto, "txtFechaCap", 0);
  txtFechaCap->setReadOnly(true);
  txtFechaCap->setFocusPolicy(Qt::NoFocus);
  cmbEstatus = new QComboBox(grpGasto);
  cmbEstatus->setObjectName(QStringLiteral("cmbEstatus"));
  // The position carries the meaning: CargaGasto sets 0 for active and 1 for inactive, and
  // Pantalla reads it back the same way. Keep the order of these texts.
  cmbEstatus->addItems({QStringLiteral("ACTIVO"), QStringLiteral("INACTIVO")});
  Fila(gg, grpGasto, 0, 0, QStringLiteral("Có&digo:"), txtCodigo);
  Fila(gg, grpGasto, 0, 2, QStringLiteral("Fch. captura"), txtFechaCap);
  Fila(gg, grpGasto, 1, 0, QStringLiteral("D&escripción corta:"), txtDescripCorta);
  Fila(gg, grpGasto, 1, 2, QStringLiteral("Es&tatus:"), cmbEstatus);
  Fila(gg, grpGasto, 2, 0, QStringLiteral("De&scripción larga:"), txtDescripLarga, 3);
  gg->setColumnStretch(1, 1);

  pgeFicha = new QTabWidget(tab);
  pgeFicha->setObjectName(QStringLiteral("pgeFicha"));
  auto* tabOrg = new QWidget;
  tabOrg->setObjectName(QStringLiteral("tabOrganizacion"));
  auto* go = new QGridLayout(tabOrg);
  cmbProveedor = new QComboBox(tabOrg);
  cmbProveedor->setObjectName(QStringLiteral("cmbProveedor"));
  cmbCategorias = new QComboBox(tabOrg);
  cmbCategorias->setObjectName(QStringLiteral("cmbCategorias"));
  txtIva = Numero(tabOrg, "txtIva");
  txtIeps = Numero(tabOrg, "txtIeps");
  txtUltimoCos = Numero(tabOrg, "txtUltimoCos");
  Fila(go, tabOrg, 0, 0, QStringLiteral("&Proveedor:"), cmbProveedor);
  Fila(go, tabOrg, 1, 0, QStringLiteral("Cate&goría:"), cmbCategorias);
  Fila(go, tabOrg, 2, 0, QStringLiteral("IVA:"), txtIva);
  Fila(go, tabOrg, 2, 2, QStringLiteral("IEPS:"), txtIeps);
  Fila(go, tabOrg, 3, 0, QStringLiteral("C&osto:"), txtUltimoCos);
  go->setRowStretch(4, 1);
  auto* tabMov = new QWidget;
  tabMov->setObjectName(QStringLiteral("tabMovimientos"));
  auto* gm = new QGridLayout(tabMov);
  txtFechComp = Campo(tabMov, "txtFechComp", 0);
  txtProv = Campo(tabMov, "txtProv", 0);
  // The last purchase is shown for information: the fields are filled by CargaMovimientos and
  // can't be typed in or focused.
  for (QLineEdit* e : {txtFechComp, txtProv}) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
  }
  Fila(gm, tabMov, 0, 0, QStringLiteral("Fecha:"), txtFechComp);
  Fila(gm, tabMov, 1, 0, QStringLiteral("Proveedor:"), txtProv);
  gm->setRowStretch(2, 1);
  pgeFicha->addTab(tabOrg, QStringLiteral("Organización"));
  pgeFicha->addTab(tabMov, QStringLiteral("Movimientos"));

  auto* l = new QVBoxLayout(tab);
  l->addLayout(botones);
  l->addWidget(grpGasto);
  l->addWidget(pgeFicha, 1);

  VentanaCatalogo::ConectaDatos(this);
  // "Guardar" is the page's default: Enter in its fields saves.
  ui::BotonPorOmision(tab, btnGuardar);
  return tab;
}

// Restores the stored options, applies the configured kind of code and fills the supplier combos.
// The values read are kept in SaveConfig, against which FormClose later decides what to write.
void TfrmGastos::FormCreate() {
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // A key that is missing or isn't a whole number gives the default: "2" gives 2, while "abc"
  // gives the value passed in.
  auto lee = [&ini](const char* clave, int actual) {
    bool ok = false;
    const int v = ini.ReadString(kSeccion, QLatin1String(clave), QString()).trimmed().toInt(&ok);
    return ok ? v : actual;
  };
  SaveConfig.Buscar = lee("Buscar", bqCodigo);
  SaveConfig.Orden = lee("Orden", 0);
  SaveConfig.Ficha = lee("Ficha", 0);
  SaveConfig.Ficha2 = lee("Ficha2", 0);
  // A stored number outside the options, such as 7, finds no button and leaves the one checked by
  // CreaTabBusqueda. The pages below are checked against their count for the same reason.
  if (QAbstractButton* b = rdgBuscarItems->button(SaveConfig.Buscar)) b->setChecked(true);
  if (QAbstractButton* b = rdgOrdenItems->button(SaveConfig.Orden)) b->setChecked(true);
  if (SaveConfig.Ficha >= 0 && SaveConfig.Ficha < pgeFicha->count()) pgeFicha->setCurrentIndex(SaveConfig.Ficha);
  if (SaveConfig.Ficha2 >= 0 && SaveConfig.Ficha2 < pgeGastos->count()) pgeGastos->setCurrentIndex(SaveConfig.Ficha2);

  // Anything but S, a missing value included, means codes without letters.
  bLetras = Recorta(db::TSql(Base(), QStringLiteral("SELECT letraencodigo FROM config")).Escalar().toString()) ==
            QLatin1String("S");
  // Without letters a code is a number: digits and the point only.
  if (!bLetras)
    txtCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9.]*$")), txtCodigo));

  // Filling the combo would otherwise run cmbProvDescChange, with its query, as the current
  // supplier changes. The block lasts to the end of the method, and the one call needed is made by
  // hand below.
  const QSignalBlocker bloqueo(cmbProvDesc);
  LlenaNombres(cmbProvDesc, QStringLiteral("SELECT nombre FROM proveedores"));
  LlenaNombres(cmbProveedor, QStringLiteral("SELECT nombre FROM proveedores"));
  // The item's supplier starts with nothing chosen, while the search combo starts on its first
  // name, so that a supplier search has a key to work with.
  cmbProveedor->setCurrentIndex(-1);
  cmbProvDesc->setCurrentIndex(cmbProvDesc->count() > 0 ? 0 : -1);
  cmbProvDescChange();
  iClave = 0;
  sModo = kConsulta;
  EstableceModo();
}

void TfrmGastos::InicializaModulo() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmGastos.InicializaModulo"));
  // Shows the box that belongs to the search option FormCreate restored.
  rdgBuscarClick();
  const QDate hoy = QDate::currentDate();
  // Makes sure that there is at least one expense category. It has to come before cmbCategorias is
  // filled below, or a category created here would be absent from the combo.
  if (db::TSql(Base(), QStringLiteral("SELECT clave FROM categorias WHERE tipo = 'G'")).Abre().Eof())
    EjecutaSolo(QStringLiteral("INSERT INTO categorias (nombre, tipo, fecha_umov, cuenta) VALUES ('DEFAULT', 'G', :f, '0')"),
                QStringLiteral("f"), hoy);
  // An empty departamentos table gets one department with key 1.
  if (db::TSql(Base(), QStringLiteral("SELECT clave FROM departamentos")).Abre().Eof())
    EjecutaSolo(QStringLiteral("INSERT INTO departamentos (clave, nombre, fecha_umov) VALUES (1, 'DEFAULT', :f)"),
                QStringLiteral("f"), hoy);
  LimpiaCampos();
  sModo = kConsulta;
  EstableceModo();
  pgeGastos->setCurrentWidget(tabBusqueda);
  LlenaNombres(cmbCategorias, QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'G' ORDER BY nombre"));
  cmbCategorias->setCurrentIndex(cmbCategorias->count() > 0 ? 0 : -1);
}

void TfrmGastos::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TfrmGastos::FormClose() {
  VentanaCatalogo::EscribeAlCerrar(FCerrado, [this](ini::TIniFile& ini) {
    // Writes a setting when it differs from the one read on opening. Opened on page 0 and closed
    // on page 1, the key gets 1; closed on page 0, it is left alone.
    auto escribe = [&ini](const char* clave, int valor, int guardado) {
      if (valor != guardado) ini.WriteInteger(kSeccion, QLatin1String(clave), valor);
    };
    // With no option checked, checkedId gives -1, which is stored as 0, the first option.
    escribe("Buscar", std::max(0, rdgBuscarItems->checkedId()), SaveConfig.Buscar);
    escribe("Orden", std::max(0, rdgOrdenItems->checkedId()), SaveConfig.Orden);
    escribe("Ficha", pgeFicha->currentIndex(), SaveConfig.Ficha);
    escribe("Ficha2", pgeGastos->currentIndex(), SaveConfig.Ficha2);
  });
}

bool TfrmGastos::eventFilter(QObject* watched, QEvent* event) {
  // The event is only watched: it goes on to the base class, so the field loses the focus as
  // usual.
  if (watched == txtDescripCorta && event->type() == QEvent::FocusOut) txtDescripCortaExit();
  return QWidget::eventFilter(watched, event);
}

void TfrmGastos::txtDescripCortaExit() {
  // The short description serves as a proposal for the long one, and a long one already there is
  // not overwritten.
  if (txtDescripLarga->text().isEmpty()) txtDescripLarga->setText(txtDescripCorta->text());
}

// --- Modes ---------------------------------------------------------------------------------

void TfrmGastos::EstableceModo() {
  // A mode other than these two counts as viewing, so the fields are locked unless an edit was
  // started.
  const bool edicion = sModo == kInsertar || sModo == kModificar;
  VentanaCatalogo::MuestraBusqueda(pgeGastos, tabBusqueda, edicion);
  VentanaCatalogo::HabilitaComandos(edicion, {btnInsertar, btnModificar, btnEliminar}, {btnGuardar, btnCancelar});
  for (QLineEdit* e : {txtCodigo, txtDescripCorta, txtDescripLarga}) {
    e->setReadOnly(!edicion);
    VentanaCatalogo::ColorTexto(e, edicion, palette().color(QPalette::WindowText));
  }
  // The combos are disabled because QComboBox has no read-only state; the text fields and amounts
  // can stay readable and selectable.
  for (QDoubleSpinBox* s : {txtUltimoCos, txtIva, txtIeps}) s->setReadOnly(!edicion);
  for (QComboBox* c : {cmbProveedor, cmbCategorias, cmbEstatus}) c->setEnabled(edicion);
}

void TfrmGastos::LimpiaCampos() {
  // Nothing of the item shown before is left for the next one: no supplier, no last purchase.
  for (QLineEdit* e : {txtCodigo, txtDescripCorta, txtDescripLarga, txtFechaCap, txtFechComp, txtProv}) e->clear();
  // Category and status are left as they were. btnInsertarClick sets the status itself and picks a
  // category if none is chosen.
  for (QDoubleSpinBox* s : {txtUltimoCos, txtIva, txtIeps}) s->setValue(0);
  cmbProveedor->setCurrentIndex(-1);
}

// --- Search --------------------------------------------------------------------------------

void TfrmGastos::rdgBuscarClick() {
  // The three tests exclude one another, so one panel at most is shown and enabled.
  const int tipo = rdgBuscarItems->checkedId();
  pnlCodigo->setVisible(tipo == bqCodigo);
  pnlDescripcion->setVisible(tipo == bqDescripcion);
  pnlProveedor->setVisible(tipo == bqProveedor);
  pnlCodigo->setEnabled(tipo == bqCodigo);
  pnlDescripcion->setEnabled(tipo == bqDescripcion);
  pnlProveedor->setEnabled(tipo == bqProveedor);
  // The focus moves to the code box only with the search page in front; on the data page it would
  // leave the field in use.
  if (tipo == bqCodigo && pgeGastos->currentWidget() == tabBusqueda) txtCodigoBusq->setFocus();
}

void TfrmGastos::cmbProvDescChange() {
  // Keeps the key of the chosen supplier for btnBuscarClick. A name without a row gives an invalid
  // value, which toInt turns into 0.
  cveProveedor = db::TSql(Base(), QStringLiteral("SELECT clave FROM proveedores WHERE nombre = :n"))
                     .p(QStringLiteral("n"), cmbProvDesc->currentText())
                     .Escalar()
                     .toInt();
}

void TfrmGastos::btnLimpiarClick() {
  txtCodigoBusq->clear();
  txtDescCortaBusq->clear();
}

void TfrmGastos::btnBuscarClick() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmGastos.btnBuscarClick"));
  // The list is emptied before the query, so a search that fails does not leave the former results
  // on view as if they answered it.
  modelo_->Asigna({});
  db::TZQuery q(&Base());
  q.SQL.Add(QStringLiteral("SELECT a.clave, a.tipo, o.codigo, a.desc_larga, a.desc_corta"));
  // The kind of code is tested in the join and not in WHERE: an item without a 'P' code stays in
  // the result with its code blank, where a test in WHERE would drop it.
  q.SQL.Add(QStringLiteral("FROM articulos a LEFT JOIN codigos o ON (a.clave = o.articulo AND o.tipo = 'P')"));
  q.SQL.Add(QStringLiteral("WHERE a.tipo = 4 AND a.estatus = 'A'"));
  switch (rdgBuscarItems->checkedId()) {
  case bqCodigo:
    // Matches the start of the code: 12 finds 12, 120 and 1205. The subquery looks at codes of any
    // kind, while the list shows the 'P' code, so a row may show a code that starts differently.
    q.SQL.Add(QStringLiteral("AND a.clave IN (SELECT articulo FROM codigos WHERE codigo STARTING WITH :codigo)"));
    q.ParamByName(QStringLiteral("codigo")).setAsString(txtCodigoBusq->text());
    break;
  case bqDescripcion: {
    // % and _ typed are letters of the description, not wildcards.
    const QString patron = db::PatronContiene(txtDescCortaBusq->text());
    // The condition is built for this pattern, so the same text has to be bound to its parameter
    // below.
    q.SQL.Add(QStringLiteral("AND ") + db::CondicionComo(QStringLiteral("a.desc_larga"), QStringLiteral("desc"), patron));
    q.ParamByName(QStringLiteral("desc")).setAsString(patron);
    break;
  }
  case bqProveedor:
    q.SQL.Add(QStringLiteral("AND a.clave IN (SELECT ap.articulo FROM articulo_proveedores ap WHERE ap.proveedor = :prov)"));
    q.ParamByName(QStringLiteral("prov")).setAsInteger(cveProveedor);
    break;
  }
  q.SQL.Add(rdgOrdenItems->checkedId() == 1 ? QStringLiteral("ORDER BY a.desc_larga") : QStringLiteral("ORDER BY o.codigo"));
  q.Open();
  std::vector<std::unique_ptr<TGastoItem>> items;
  for (; !q.Eof(); q.Next()) {
    auto item = std::make_unique<TGastoItem>();
    item->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    item->SetTipo(q.FieldByName(QStringLiteral("tipo")).AsInteger());
    item->SetCodigo(Recorta(q.FieldByName(QStringLiteral("codigo")).AsString()));
    item->SetDescripcion(Recorta(q.FieldByName(QStringLiteral("desc_larga")).AsString()));
    items.push_back(std::move(item));
  }
  q.Close();
  // Counted before the move, which leaves the vector without its items.
  txtRegistros->setText(QString::number(items.size()));
  modelo_->Asigna(std::move(items));
}

// --- One item ------------------------------------------------------------------------------

void TfrmGastos::btnSeleccionarClick() {
  // Without a current row the index has row -1, and no item comes back.
  const TGastoItem* item = modelo_->Item(lstGastos->currentIndex().row());
  if (!item) {
    // Nothing listed or no row highlighted: there is no item to show.
    Error(kSeleccionaGasto, lstGastos);
    return;
  }
  // The key goes first: both loads below read the item by iClave.
  iClave = item->Clave();
  CargaGasto();
  CargaMovimientos();
  EstableceModo();
}

// Shows the item iClave as stored and ends by recording it in Mostrado, the reference Escribe
// compares against. The page is brought to the front only once the row is found; without one the
// method returns and leaves fields and Mostrado untouched.
void TfrmGastos::CargaGasto() {
  db::TSql s(Base(), QStringLiteral("SELECT o.codigo, a.desc_corta, a.desc_larga, a.ult_costo, a.iva, a.ieps, a.estatus, "
                                    "a.fecha_cap, c.nombre AS categoria FROM articulos a "
                                    "LEFT JOIN codigos o ON (a.clave = o.articulo AND o.tipo = 'P') "
                                    "LEFT JOIN categorias c ON (a.categoria = c.clave) "
                                    "WHERE a.clave = :clave"));
  db::TZQuery& q = s.p(QStringLiteral("clave"), iClave).Abre();
  if (q.Eof()) return;
  pgeGastos->setCurrentWidget(tabDatos);
  txtCodigo->setText(Recorta(q.FieldByName(QStringLiteral("codigo")).AsString()));
  txtDescripCorta->setText(Recorta(q.FieldByName(QStringLiteral("desc_corta")).AsString()));
  txtDescripLarga->setText(Recorta(q.FieldByName(QStringLiteral("desc_larga")).AsString()));
  txtFechaCap->setText(q.FieldByName(QStringLiteral("fecha_cap")).IsNull()
                           ? QString()
                           : ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), q.FieldByName(QStringLiteral("fecha_cap")).AsDateTime()));
  txtUltimoCos->setValue(q.FieldByName(QStringLiteral("ult_costo")).AsCurrency().toDouble());
  txtIva->setValue(q.FieldByName(QStringLiteral("iva")).AsCurrency().toDouble());
  txtIeps->setValue(q.FieldByName(QStringLiteral("ieps")).AsCurrency().toDouble());
  // A status other than A is shown as INACTIVO.
  cmbEstatus->setCurrentIndex(Recorta(q.FieldByName(QStringLiteral("estatus")).AsString()) == QLatin1String("A") ? 0 : 1);
  // A category that the combo does not hold gives -1, nothing chosen. Left that way, Escribe sees
  // no change and keeps the stored category.
  cmbCategorias->setCurrentIndex(cmbCategorias->findText(Recorta(q.FieldByName(QStringLiteral("categoria")).AsString())));
  q.Close();
  const auto [proveedor, nombreProveedor] = ProveedorGuardado(iClave);
  // An item without a supplier shows none, never the one of the item shown before.
  cmbProveedor->setCurrentIndex(proveedor.isValid() ? cmbProveedor->findText(nombreProveedor) : -1);
  // Taken from the controls and not from the query, so both sides of a later comparison went
  // through the same trimming and rounding. It has to come after the last field is set, or that
  // field would look changed by the user.
  Mostrado = Pantalla();
}

// Gives the key and name of the first supplier recorded, or an invalid key when there is none. A
// supplier row whose proveedor is NULL matches no row of proveedores and counts as none. Escribe
// calls it inside its transaction to get the supplier as stored by then.
std::pair<QVariant, QString> TfrmGastos::ProveedorGuardado(int clave) const {
  db::TSql s(Base(), QStringLiteral("SELECT p.clave, p.nombre FROM proveedores p "
                                    "LEFT JOIN articulo_proveedores ap ON (ap.proveedor = p.clave) "
                                    "WHERE ap.articulo = :clave"));
  db::TZQuery& q = s.p(QStringLiteral("clave"), clave).Abre();
  if (q.Eof()) return {QVariant(), QString()};
  return {q.Fields(0).AsInteger(), Recorta(q.Fields(1).AsString())};
}

// Reads the screen into one value, used for what was shown and for what is to be saved. The values
// are given by position, so their order has to match the members of TDatos. No status chosen
// counts as active.
TfrmGastos::TDatos TfrmGastos::Pantalla() const {
  return {txtDescripCorta->text().trimmed(), txtDescripLarga->text().trimmed(), cmbCategorias->currentText(),
          cmbProveedor->currentText().trimmed(), Importe(txtUltimoCos), Importe(txtIva), Importe(txtIeps),
          cmbEstatus->currentIndex() != 1};
}

void TfrmGastos::CargaMovimientos() {
  db::TSql s(Base(), QStringLiteral("SELECT c.fecha AS cfecha, p.nombre AS nomproveedor FROM articulos a "
                                    "LEFT JOIN compras c ON a.ultcompra = c.clave "
                                    "LEFT JOIN proveedores p ON c.proveedor = p.clave WHERE a.clave = :clave"));
  db::TZQuery& q = s.p(QStringLiteral("clave"), iClave).Abre();
  // The purchase is joined with LEFT JOIN, so an item never purchased still gives a row, with a
  // NULL date. Both fields are then cleared so that the former item's purchase doesn't stay.
  if (q.Eof() || q.FieldByName(QStringLiteral("cfecha")).IsNull()) {
    txtFechComp->clear();
    txtProv->clear();
  } else {
    txtFechComp->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), q.FieldByName(QStringLiteral("cfecha")).AsDateTime()));
    txtProv->setText(Recorta(q.FieldByName(QStringLiteral("nomproveedor")).AsString()));
  }
}

void TfrmGastos::btnInsertarClick() {
  pgeGastos->setCurrentWidget(tabDatos);
  sModo = kInsertar;
  EstableceModo();
  // Clearing comes before the date and the status are set, since it would wipe the date again.
  // iClave still holds the former item during the insertion; Guarda replaces it after the commit.
  LimpiaCampos();
  txtCodigo->setFocus();
  txtFechaCap->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime::currentDateTime()));
  cmbEstatus->setCurrentIndex(0);
  // The category chosen before is kept as a proposal; the first one is taken when there is none.
  if (cmbCategorias->currentIndex() < 0 && cmbCategorias->count() > 0) cmbCategorias->setCurrentIndex(0);
}

void TfrmGastos::btnModificarClick() {
  // Remembered before the page changes. From the data page the item on view is edited as it
  // stands, without reading it again, and Mostrado still describes what was shown.
  const bool enBusqueda = pgeGastos->currentWidget() == tabBusqueda;
  if (enBusqueda) {
    // The highlighted row is the item to change.
    if (const TGastoItem* item = modelo_->Item(lstGastos->currentIndex().row())) iClave = item->Clave();
  }
  // iClave starts at 0 and gets a key once an item is chosen or saved, so 0 means that there is
  // nothing to modify.
  if (iClave <= 0) {
    Error(kSeleccionaGasto, lstGastos);
    return;
  }
  // Loading first fills the fields and Mostrado, on which the comparison at saving rests.
  if (enBusqueda) CargaGasto();
  pgeGastos->setCurrentWidget(tabDatos);
  sModo = kModificar;
  EstableceModo();
  txtCodigo->setFocus();
}

// Drops what was typed without touching the database and goes back to the search page.
void TfrmGastos::btnCancelarClick() {
  sModo = kConsulta;
  EstableceModo();
  LimpiaCampos();
  pgeGastos->setCurrentWidget(tabBusqueda);
}

void TfrmGastos::btnEliminarClick() {
  if (pgeGastos->currentWidget() == tabBusqueda) {
    if (const TGastoItem* item = modelo_->Item(lstGastos->currentIndex().row())) iClave = item->Clave();
    // The item is loaded before the question, so the user confirms with its data in view.
    if (iClave > 0) CargaGasto();
  }
  if (iClave <= 0) {
    Error(kSeleccionaGasto, lstGastos);
    return;
  }
  pgeGastos->setCurrentWidget(tabDatos);
  if (ui::MessageBox(kEliminar, QStringLiteral("Eliminar"), ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK) return;
  EjecutaSolo(QStringLiteral("UPDATE articulos SET estatus = 'I' WHERE clave = :clave"), QStringLiteral("clave"), iClave);
  VuelveABusqueda();
}

void TfrmGastos::VuelveABusqueda() {
  LimpiaCampos();
  sModo = kConsulta;
  EstableceModo();
  // The search runs again so that the list reflects the change just made: an item deactivated is
  // gone, one reactivated can appear.
  btnBuscarClick();
  pgeGastos->setCurrentWidget(tabBusqueda);
}

// --- Checks and save -----------------------------------------------------------------------

void TfrmGastos::Reactiva(int clave) {
  // The item comes back with its stored data. What was typed for the new one is discarded, since
  // VuelveABusqueda clears the fields and ends the edit.
  EjecutaSolo(QStringLiteral("UPDATE articulos SET estatus = 'A' WHERE clave = :clave"), QStringLiteral("clave"), clave);
  VuelveABusqueda();
}

// True when the code is free for this item. A code in use is refused with a message, except that
// an inactive expense item can be reactivated in place of saving.
bool TfrmGastos::VerificaCodigo() {
  const QString codigo = txtCodigo->text().trimmed();
  db::TZQuery q(&Base());
  q.SQL.Add(QStringLiteral("SELECT articulo FROM codigos WHERE codigo = :codigo"));
  q.ParamByName(QStringLiteral("codigo")).setAsString(codigo);
  // An item being modified does not stand in its own way.
  if (sModo == kModificar) {
    // The test for NULL is needed because NULL <> 15 is not true in SQL: without it, a code row
    // that has no article would be skipped and the code taken for free.
    q.SQL.Add(QStringLiteral("AND (articulo IS NULL OR articulo <> :propio)"));
    q.ParamByName(QStringLiteral("propio")).setAsInteger(iClave);
  }
  q.Open();
  const bool libre = q.Eof();
  q.Close();
  if (libre) return true;
  // The first query finds the code whatever its kind; this one looks for the article that holds it
  // as its 'P' code, to tell whether that article can be offered back.
  db::TSql s(Base(), QStringLiteral("SELECT a.clave, a.estatus, a.tipo FROM articulos a "
                                    "JOIN codigos c ON (a.clave = c.articulo AND c.tipo = 'P') WHERE c.codigo = :codigo"));
  db::TZQuery& d = s.p(QStringLiteral("codigo"), codigo).Abre();
  // No owner: the code is held as another kind of code; it stays taken all the same. Only an
  // expense item is offered back: an article of the till taken off sale stays off.
  if (d.Eof() || Recorta(d.Fields(1).AsString()) == QLatin1String("A") || !EsGasto(d.Fields(2))) {
    Error(kCodigoExiste, txtCodigo);
    return false;
  }
  // The key is read before the query is closed, and the query is closed before the box waits for
  // an answer.
  const int dueno = d.Fields(0).AsInteger();
  d.Close();
  if (ui::MessageBox(kCodigoInactivo, QStringLiteral("Error"), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
    Reactiva(dueno);
  // False also after a reactivation: the save must not go on, because the edit it belonged to has
  // ended.
  return false;
}

// The same check for the long description, which no two articles may share, whatever their tipo.
// Here too, a reactivation ends the save with false.
bool TfrmGastos::VerificaDescripcion() {
  const QString desc = txtDescripLarga->text().trimmed();
  db::TZQuery q(&Base());
  q.SQL.Add(QStringLiteral("SELECT clave, estatus, tipo FROM articulos WHERE desc_larga = :desc"));
  q.ParamByName(QStringLiteral("desc")).setAsString(desc);
  if (sModo == kModificar) {
    q.SQL.Add(QStringLiteral("AND clave <> :propio"));
    q.ParamByName(QStringLiteral("propio")).setAsInteger(iClave);
  }
  // Should several articles have the description, the one with the lowest key is the one judged
  // and offered.
  q.SQL.Add(QStringLiteral("ORDER BY clave"));
  q.Open();
  if (q.Eof()) return true;
  const int dueno = q.Fields(0).AsInteger();
  const bool activo = Recorta(q.Fields(1).AsString()) == QLatin1String("A");
  const bool gasto = EsGasto(q.Fields(2));
  q.Close();
  // An inactive article of the till keeps its description, as an active one does.
  if (activo || !gasto) {
    Error(kDescripcionAsignada, txtDescripLarga);
    return false;
  }
  if (ui::MessageBox(kDescripcionInactiva, QStringLiteral("Error"), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
    Reactiva(dueno);
  return false;
}

void TfrmGastos::btnGuardarClick() {
  // Nothing is saved while viewing, even if the method is called directly.
  if (sModo != kInsertar && sModo != kModificar) return;
  // Moving the focus makes the short description lose it, if it had it, and so run
  // txtDescripCortaExit. After Enter in that field, an empty long description is thus filled
  // before it is checked below.
  btnGuardar->setFocus();
  if (txtCodigo->text().trimmed().isEmpty()) {
    Error(kCodigoVacio, txtCodigo);
    return;
  }
  // Each check shows its own message and stops the save at the first failure. The ones that may
  // reactivate an item leave the edit when the user accepts.
  if (!VerificaCodigo()) return;
  if (txtDescripCorta->text().trimmed().isEmpty()) {
    Error(kDescCortaVacia, txtDescripCorta);
    return;
  }
  if (txtDescripLarga->text().trimmed().isEmpty()) {
    Error(kDescLargaVacia, txtDescripLarga);
    return;
  }
  if (!VerificaDescripcion()) return;
  if (!Guarda()) return;
  // Shown as stored: the fields left as shown may hold another workstation's values.
  CargaGasto();
  sModo = kConsulta;
  EstableceModo();
  btnBuscarClick();
  btnInsertar->setFocus();
}

// Stores the item in one transaction and answers whether it was stored. False comes with a message
// already shown; after a refused code or description the edit stays open, while a deleted item
// leads back to the search.
bool TfrmGastos::Guarda() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmGastos.Guarda"));
  // One instant for the whole save, so a new item gets the same capture and modification time.
  const QDateTime ahora = VentanaCatalogo::AhoraAlSegundo();
  QVariant categoria;
  // With no category chosen the value stays invalid and is bound as it is, instead of looking for
  // an empty name.
  if (cmbCategorias->currentIndex() >= 0)
    categoria = db::TSql(Base(), QStringLiteral("SELECT clave FROM categorias WHERE nombre = :n AND tipo = 'G'"))
                    .p(QStringLiteral("n"), cmbCategorias->currentText())
                    .Escalar();
  // The combo holds names, so the key is looked up here. With no supplier chosen or no row of that
  // name the value is invalid.
  const QVariant proveedor = db::TSql(Base(), QStringLiteral("SELECT clave FROM proveedores WHERE nombre = :n"))
                                 .p(QStringLiteral("n"), cmbProveedor->currentText().trimmed())
                                 .Escalar();

  const QString codigo = txtCodigo->text().trimmed();
  // The code and the long description are checked again as committed under the catalogue's
  // lock: another workstation may have stored them since the checks. The refusal is shown once
  // the transaction is gone, so that no other workstation waits on this box.
  const QString* rechazo = nullptr;
  // rechazo and foco carry the refusal out of the block below, so that message and focus can wait
  // until the transaction has ended.
  QWidget* foco = nullptr;
  bool eliminado = false;
  {
    db::TTransaccion tr(Base());
    ReglasCatalogo::BloqueaCatalogo(Base());
    // An item being modified is excepted from the checks by its own key. When inserting, 0 is
    // passed, because iClave may still hold the item shown before.
    const int propio = sModo == kModificar ? iClave : 0;
    if (ReglasCatalogo::CodigoDeOtro(Base(), codigo, propio)) {
      rechazo = &kCodigoExiste;
      foco = txtCodigo;
    } else if (ReglasCatalogo::DescripcionDeOtro(Base(), txtDescripLarga->text().trimmed(), propio)) {
      rechazo = &kDescripcionAsignada;
      foco = txtDescripLarga;
    } else {
      const int clave = Escribe(codigo, categoria, proveedor, ahora);
      // Escribe answers 0 when the item can no longer be saved. The block then ends without a
      // commit, as it does after a refusal.
      eliminado = clave == 0;
      if (!eliminado) {
        tr.Commit();
        // iClave changes after the commit, so a commit that fails doesn't leave it on a key that
        // was never stored.
        iClave = clave;
      }
    }
  }
  if (eliminado) {
    synlog::Log(synlog::sllWarning, QStringLiteral("El gasto %1 ya no está activo: no se guardó").arg(iClave));
    Error(ReglasCatalogo::ArticuloEliminado());
    // The item on view is outdated, so the edit is closed and the search repeated.
    VuelveABusqueda();
    return false;
  }
  if (!rechazo)
    return true;
  Error(*rechazo, foco);
  return false;
}

// Writes the item with its supplier and code and returns its key, or 0 when a modified item was
// deleted or deactivated elsewhere. It has to run inside the caller's transaction, which holds the
// row lock and decides on the commit.
int TfrmGastos::Escribe(const QString& codigo, const QVariant& categoria, const QVariant& proveedor, const QDateTime& ahora) {
  const TDatos d = Pantalla();
  // These start as typed and are what gets written. When modifying, each field equal to Mostrado
  // is replaced by the value stored now. Shown 10 and left at 10 while another workstation stored
  // 12, the cost stays 12; changed here to 11, it becomes 11.
  money::Currency costo = d.Costo;
  money::Currency iva = d.Iva;
  money::Currency ieps = d.Ieps;
  QString corta = d.Corta;
  QString larga = d.Larga;
  QVariant cveCategoria = categoria;
  QVariant cveProveedor = proveedor;
  QString estatus = d.Activo ? QStringLiteral("A") : QStringLiteral("I");
  if (sModo == kModificar) {
    // The item as stored now, locked until the commit: what was left as shown keeps it.
    db::TSql s(Base(), QStringLiteral("SELECT desc_corta, desc_larga, ult_costo, categoria, iva, ieps, estatus "
                                      "FROM articulos WHERE clave = :clave WITH LOCK"));
    db::TZQuery& q = s.p(QStringLiteral("clave"), iClave).Abre();
    const QString guardado = q.Eof() ? QString() : Recorta(q.FieldByName(QStringLiteral("estatus")).AsString());
    // Deleted, or deactivated while shown active and kept active here: saving would bring it back.
    if (q.Eof() || (guardado == QLatin1String("I") && Mostrado.Activo && d.Activo)) return 0;
    if (d.Corta == Mostrado.Corta) corta = Recorta(q.FieldByName(QStringLiteral("desc_corta")).AsString());
    if (d.Larga == Mostrado.Larga) larga = Recorta(q.FieldByName(QStringLiteral("desc_larga")).AsString());
    if (d.Costo == Mostrado.Costo) costo = q.FieldByName(QStringLiteral("ult_costo")).AsCurrency();
    if (d.Iva == Mostrado.Iva) iva = q.FieldByName(QStringLiteral("iva")).AsCurrency();
    if (d.Ieps == Mostrado.Ieps) ieps = q.FieldByName(QStringLiteral("ieps")).AsCurrency();
    if (d.Categoria == Mostrado.Categoria) {
      // A NULL category is kept as an invalid value and not as 0, which would be taken for a key.
      const db::TZField& c = q.FieldByName(QStringLiteral("categoria"));
      cveCategoria = c.IsNull() ? QVariant() : QVariant(c.AsInteger());
    }
    if (d.Activo == Mostrado.Activo) estatus = guardado;
    q.Close();
    // The supplier rows are read under the item's lock too (a purchase takes it before it
    // records its supplier): left as shown, the item keeps the supplier stored now, also one
    // this window's list, filled when it opened, does not hold.
    if (d.Proveedor == Mostrado.Proveedor) cveProveedor = ProveedorGuardado(iClave).first;
  }
  // Binds the seven values that the insertion and the update have in common. Both statements must
  // keep these parameter names; the time and, for the update, the key are bound apart.
  auto datos = [&](db::TSql& s) {
    s.p(QStringLiteral("corta"), corta)
        .p(QStringLiteral("larga"), larga)
        .c(QStringLiteral("costo"), costo)
        .p(QStringLiteral("categoria"), cveCategoria)
        .c(QStringLiteral("iva"), iva)
        .c(QStringLiteral("ieps"), ieps)
        .p(QStringLiteral("estatus"), estatus);
  };
  int clave = iClave;
  if (sModo == kInsertar) {
    // A new item starts with zero prices, stock and limits, no department, and tipo 4, the value
    // the search and EsGasto look for. RETURNING gives the new key, needed for the supplier and
    // code rows below.
    db::TSql ins(Base(), QStringLiteral("INSERT INTO articulos (desc_corta, desc_larga, precio1, precio2, precio3, precio4, "
                                        "ult_costo, costoprom, desc_auto, existencia, minimo, maximo, categoria, departamento, "
                                        "tipo, iva, ieps, fecha_cap, fecha_umov, estatus, cantidad_cnt) "
                                        "VALUES (:corta, :larga, 0, 0, 0, 0, :costo, 0, 'N', 0, 0, 0, :categoria, NULL, 4, "
                                        ":iva, :ieps, :ahora, :ahora, :estatus, 'N') RETURNING clave"));
    datos(ins);
    // The name :ahora stands twice in the statement and is bound once, for the capture and the
    // modification date.
    ins.p(QStringLiteral("ahora"), ahora);
    ins.Ejecuta();
    clave = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
  } else {
    db::TSql upd(Base(), QStringLiteral("UPDATE articulos SET desc_corta = :corta, desc_larga = :larga, ult_costo = :costo, "
                                        "categoria = :categoria, tipo = 4, iva = :iva, ieps = :ieps, estatus = :estatus, "
                                        "fecha_umov = :ahora WHERE clave = :clave"));
    datos(upd);
    upd.p(QStringLiteral("ahora"), ahora).p(QStringLiteral("clave"), clave);
    upd.Ejecuta();
    // The code is replaced, not updated: the deletion here makes room for the row inserted at the
    // end. A new item has no code yet, so this belongs to the update alone.
    db::TSql(Base(), QStringLiteral("DELETE FROM codigos WHERE articulo = :clave")).p(QStringLiteral("clave"), clave).Ejecuta();
  }
  // The supplier is replaced in the same way, in both modes. The new row carries the cost decided
  // above, so it agrees with ult_costo in articulos.
  db::TSql(Base(), QStringLiteral("DELETE FROM articulo_proveedores WHERE articulo = :clave"))
      .p(QStringLiteral("clave"), clave)
      .Ejecuta();
  // A row is written even when there is no supplier; ProveedorGuardado then reads it as none.
  db::TSql(Base(), QStringLiteral("INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES (:clave, :prov, :costo)"))
      .p(QStringLiteral("clave"), clave)
      .p(QStringLiteral("prov"), cveProveedor)
      .c(QStringLiteral("costo"), costo)
      .Ejecuta();
  // Guarda found the code free under the catalogue's lock in this same transaction, and what is
  // written here is that same trimmed code.
  db::TSql(Base(), QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:clave, :codigo, 'P')"))
      .p(QStringLiteral("clave"), clave)
      .p(QStringLiteral("codigo"), codigo)
      .Ejecuta();
  return clave;
}

} // namespace Gastos
