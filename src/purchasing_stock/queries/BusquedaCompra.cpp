/*
 * Runs a modal search over stored purchases and leaves the key of the chosen one in iClave. The
 * ticked criteria become a TFiltros, SqlBusqueda turns it into SQL with named parameters, and
 * BuscaCompras binds the values and returns the rows that the list model shows. Both functions
 * read the same filter object, so a condition added to one needs its parameter in the other. The
 * combos are loaded on the first show, and no search runs before that. Choosing a row reads its
 * status again from the database before the dialog closes with mrOk. Position, order and direction
 * go to the configuration file on closing.
 */
#include "purchasing_stock/queries/BusquedaCompra.h"

#include "core/controls/ConsultasComun.h"
#include "core/dm.h"
#include "core/data/dmLogUnit.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Listas.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <tuple>

using ConsultaComprasTypes::TCompraItem;
using money::Currency;
using rezFunc::ProtegeAccion;
using rezFunc::Recorta;

namespace BusquedaCompra {

namespace {

// Section of the configuration file that FormCreate reads and FormClose writes; both must use the
// same one or the saved settings are not found again.
const QString kSeccion = QStringLiteral("BusquedaCompra");
const QString kFormato = QStringLiteral("#,##0.00");

} // namespace

// --- The search ---------------------------------------------------------------------------

QString SqlBusqueda(const TFiltros& f, int Orden, bool Descendente) {
  // The text is built in pieces: each filter that is set adds its own AND condition, and WHERE 1=1
  // lets the first of them start with AND like the rest. Values never enter the text here, only
  // parameter names such as :caja, which BuscaCompras binds under the same test.
  QStringList s;
  s << QStringLiteral("SELECT c.clave, c.caja, c.documento, c.fecha, c.estatus, c.total-(c.iva + c.ieps) AS subtotal,")
    << QStringLiteral("c.iva, c.ieps, c.total, c.proveedor, c.usuario, p.Nombre, p.Rfc")
    << QStringLiteral("FROM compras c") << QStringLiteral("LEFT JOIN PROVEEDORES p ON(p.clave = c.proveedor)")
    << QStringLiteral("WHERE 1=1");
  // Every column is the purchase's: proveedores has its own clave and estatus, and the
  // subqueries' aliases never hide the outer c and p.
  if (f.Documento) s << QStringLiteral("AND c.documento STARTING WITH :documento");
  if (f.Caja) s << QStringLiteral("AND c.caja = :caja");
  // A subquery with IN keeps one row per purchase, even when the article appears on several of its
  // lines; a join to comprasdet would repeat the purchase. The article is found through codigos,
  // so whichever of its codes is typed in full finds it.
  if (f.Articulo)
    s << QStringLiteral("AND c.clave IN(SELECT d.compra FROM comprasdet d")
      << QStringLiteral("LEFT JOIN codigos o ON d.articulo = o.articulo")
      << QStringLiteral("WHERE o.codigo = :articulo)");
  if (f.Estatus) s << QStringLiteral("AND c.estatus = :estatus");
  if (f.Proveedor) s << QStringLiteral("AND c.proveedor = :proveedor");
  // % and _ typed are letters of the user's name, not wildcards.
  if (f.Usuario)
    s << QStringLiteral("AND c.usuario IN(SELECT u.clave FROM usuarios u WHERE ") +
             db::CondicionComo(QStringLiteral("u.nombre"), QStringLiteral("usuario"), db::PatronContiene(*f.Usuario)) +
             QStringLiteral(")");
  // Both ends are included, so the same day twice gives that day's purchases. A start later than
  // the end matches nothing.
  if (f.Fechas) s << QStringLiteral("AND c.fecha >= :fechaini") << QStringLiteral("AND c.fecha <= :fechafin");
  if (f.TipoPago)
    s << QStringLiteral("AND c.clave IN (SELECT pg.compra FROM compraspago pg LEFT JOIN tipopago t ON pg.tipopago = t.clave")
      << QStringLiteral("WHERE t.nombre = :tipopago)");
  const QString sentido = Descendente ? QStringLiteral("DESC") : QStringLiteral("ASC");
  // Orden takes the or... constants; the default branch serves the document order and also any
  // value outside them, so the query always has an ORDER BY.
  switch (Orden) {
  case orEstatus: s << QStringLiteral("ORDER BY c.estatus ") + sentido; break;
  // Sorts by the supplier's key, not by the name in p.Nombre, so the purchases of one supplier
  // stay together but the names do not come out alphabetically.
  case orProveedor: s << QStringLiteral("ORDER BY c.proveedor ") + sentido; break;
  // One arg call replaces both %1 marks: descending gives "ORDER BY c.fecha DESC, c.hora DESC".
  // The time breaks ties within a day, though it is not among the selected columns.
  case orFecha: s << QStringLiteral("ORDER BY c.fecha %1, c.hora %1").arg(sentido); break;
  default: s << QStringLiteral("ORDER BY c.documento ") + sentido; break;
  }
  // The line break is also the separator between pieces, which mostly have no trailing space;
  // joining with nothing would run words together. BuscaCompras splits on it again for the log.
  return s.join(QLatin1Char('\n'));
}

// Runs the search on the given connection and hands the caller ownership of one item per row, in
// query order; no match gives an empty vector.
std::vector<std::unique_ptr<TCompraItem>> BuscaCompras(db::TZConnection& Conexion, const TFiltros& f, int Orden,
                                                       bool Descendente) {
  db::TSql sql(Conexion, SqlBusqueda(f, Orden, Descendente));
  // Logged before the values are bound, so the log receives the statement with its parameter
  // names, one entry per line of SQL.
  dmLogUnit::GuardaLogDepuracion(sql.q.SQL.Text().split(QLatin1Char('\n')));
  // Each test mirrors one in SqlBusqueda: a parameter exists in the text only when its filter is
  // set, so the two lists have to change together.
  if (f.Documento) sql.p(QStringLiteral("documento"), *f.Documento);
  if (f.Caja) sql.p(QStringLiteral("caja"), *f.Caja);
  if (f.Articulo) sql.p(QStringLiteral("articulo"), *f.Articulo);
  if (f.Estatus) sql.p(QStringLiteral("estatus"), *f.Estatus);
  if (f.Proveedor) sql.p(QStringLiteral("proveedor"), *f.Proveedor);
  // The same PatronContiene call supplied the pattern from which SqlBusqueda built the condition;
  // text and value must come from the same pattern to agree.
  if (f.Usuario) sql.p(QStringLiteral("usuario"), db::PatronContiene(*f.Usuario));
  if (f.Fechas) sql.p(QStringLiteral("fechaini"), f.Fechas->first).p(QStringLiteral("fechafin"), f.Fechas->second);
  if (f.TipoPago) sql.p(QStringLiteral("tipopago"), *f.TipoPago);

  db::TZQuery& q = sql.Abre();
  std::vector<std::unique_ptr<TCompraItem>> filas;
  for (; !q.Eof(); q.Next()) {
    auto i = std::make_unique<TCompraItem>();
    // Trims the text columns on reading. btnSeleccionarClick relies on it for the status, which it
    // compares with a freshly read value trimmed the same way.
    auto texto = [&q](const char* n) { return Recorta(q.FieldByName(QLatin1String(n)).AsString()); };
    i->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    i->SetUsario(q.FieldByName(QStringLiteral("usuario")).AsInteger());
    i->SetProveedor(q.FieldByName(QStringLiteral("proveedor")).AsInteger());
    i->SetNombreProveedor(texto("Nombre"));
    i->SetRfcProveedor(texto("Rfc"));
    i->SetCaja(q.FieldByName(QStringLiteral("caja")).AsInteger());
    i->SetDocumento(texto("documento"));
    i->SetEstatus(texto("estatus"));
    // A null date leaves the item's own initial value in place. Otherwise the date is stored at
    // midnight, since the purchase's time is not selected.
    if (!q.FieldByName(QStringLiteral("fecha")).IsNull())
      i->SetFecha(QDateTime(q.FieldByName(QStringLiteral("fecha")).AsDate(), QTime(0, 0)));
    i->SetSubtotal(q.FieldByName(QStringLiteral("subtotal")).AsCurrency());
    i->SetIVA(q.FieldByName(QStringLiteral("iva")).AsCurrency());
    i->SetIEPS(q.FieldByName(QStringLiteral("ieps")).AsCurrency());
    i->SetTotal(q.FieldByName(QStringLiteral("total")).AsCurrency());
    filas.push_back(std::move(i));
  }
  q.Close();
  return filas;
}

// --- The result list ----------------------------------------------------------------------

QVariant TModeloCompras::data(const QModelIndex& index, int role) const {
  // An invalid index or a row without an item gives an empty value for every role, so the code
  // below can use the item without further checks.
  const TCompraItem* i = index.isValid() ? Item(index.row()) : nullptr;
  if (!i) return {};
  switch (role) {
  // The colour depends on the item's status and not on the column, so a whole row is painted
  // alike; the legends at the foot of the window go with these two colours.
  case Qt::BackgroundRole: return ConsultaComprasTypes::EsActiva(i->Estatus()) ? ConsultasComun::ColorActiva()
                                                                                : ConsultasComun::ColorCancelada();
  case Qt::ForegroundRole: return QColor(Qt::black);
  case Qt::TextAlignmentRole:
    // The range test needs the amount columns to stay consecutive in the enum, from colSubTotal to
    // colTotal. A column inserted between them would be right-aligned too.
    if (index.column() == colCaja || (index.column() >= colSubTotal && index.column() <= colTotal))
      return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    return {};
  case Qt::DisplayRole: break;
  default: return {};
  }
  switch (index.column()) {
  case colCaja: return QString::number(i->Caja());
  case colFecha: return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), i->Fecha());
  case colRfc: return i->RfcProveedor();
  case colEstatus: return ConsultaComprasTypes::TextoEstatus(i->Estatus());
  case colSubTotal: return ui::FormatCurr(kFormato, i->Subtotal());
  case colIva: return ui::FormatCurr(kFormato, i->IVA());
  case colIeps: return ui::FormatCurr(kFormato, i->IEPS());
  case colTotal: return ui::FormatCurr(kFormato, i->Total());
  case colDocumento: return i->Documento();
  case colProveedor: return i->NombreProveedor();
  default: return {};
  }
}

QVariant TModeloCompras::headerData(int section, Qt::Orientation orientation, int role) const {
  // Titles are taken by position, so their order must follow the column enum that data() switches
  // on; moving a column means moving its title as well.
  static const char* const titulos[colCount] = {"Caja", "Fecha", "RFC", "Estatus", "SubTotal",
                                                "IVA",  "IEPS",  "Total", "Documento", "Proveedor"};
  return ui::TituloColumna(titulos, section, orientation, role);
}

// --- The window ---------------------------------------------------------------------------

TfrmBusquedaCompra::TfrmBusquedaCompra(QWidget* owner) : ui::TDialogoBusqueda(owner) {
  // The controls are created before FormCreate, because that restores the saved options and dates
  // straight into them.
  setObjectName(QStringLiteral("frmBusquedaCompra"));
  setWindowTitle(QStringLiteral("Búsqueda de Compras"));
  CreaControles();
  FormCreate();
}

TfrmBusquedaCompra::~TfrmBusquedaCompra() = default;

void TfrmBusquedaCompra::CreaControles() {
  auto* buscar = new QGroupBox(QStringLiteral("Buscar"), this);
  buscar->setObjectName(QStringLiteral("grpBuscar"));
  auto* g = new QGridLayout(buscar);
  // These small helpers make the controls as children of the "Buscar" group, which therefore owns
  // and deletes them, and give each one its object name.
  auto check = [buscar](const char* nombre, const QString& texto) { return ConsultasComun::Casilla(buscar, nombre, texto); };
  auto campo = [buscar](const char* nombre, int largo) {
    auto* e = new QLineEdit(buscar);
    e->setObjectName(QLatin1String(nombre));
    e->setMaxLength(largo);
    return e;
  };
  auto combo = [buscar](const char* nombre, const QStringList& elementos) {
    auto* c = new QComboBox(buscar);
    c->setObjectName(QLatin1String(nombre));
    c->addItems(elementos);
    // Index -1 means nothing chosen. Without it a combo filled here would start on its first
    // element.
    c->setCurrentIndex(-1);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
  };
  auto fecha = [buscar](const char* nombre) {
    auto* d = new QDateEdit(buscar);
    d->setObjectName(QLatin1String(nombre));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
  };
  int fila = 0;

  chkDocumento = check("chkDocumento", QStringLiteral("&Documento:"));
  txtDocumentoBusq = campo("txtDocumentoBusq", ConsultaComprasTypes::kLargoDocumento);
  txtDocumentoBusq->setValidator(new ui::TValidadorMayusculas(txtDocumentoBusq));
  ConsultasComun::FilaCriterio(g, fila, chkDocumento, {txtDocumentoBusq}, txtDocumentoBusq);

  chkCaja = check("chkCaja", QStringLiteral("&Caja:"));
  txtCajaBusq = campo("txtCajaBusq", 9);
  // Nine digits at most, so the number always fits in an int when Filtros converts it.
  txtCajaBusq->setValidator(new QIntValidator(0, 999999999, txtCajaBusq));
  txtCajaBusq->setText(QStringLiteral("1"));
  ConsultasComun::FilaCriterio(g, fila, chkCaja, {txtCajaBusq}, txtCajaBusq);

  chkArticulo = check("chkArticulo", QStringLiteral("A&rticulo:"));
  txtArticulo = campo("txtArticulo", ConsultaComprasTypes::kLargoCodigo);
  txtArticulo->setValidator(new ui::TValidadorMayusculas(txtArticulo));
  ConsultasComun::FilaCriterio(g, fila, chkArticulo, {txtArticulo}, txtArticulo);

  chkEstatus = check("chkEstatus", QStringLiteral("&Estatus:"));
  // Only the first letter of the chosen text goes to the query: "ACTIVA" searches for A and
  // "CANCELADA" for C. Changing these words can therefore change the filter.
  cmbEstatus = combo("cmbEstatus", {QStringLiteral("ACTIVA"), QStringLiteral("CANCELADA")});
  ConsultasComun::FilaCriterio(g, fila, chkEstatus, {cmbEstatus}, cmbEstatus, cmbEstatus);

  chkProveedor = check("chkProveedor", QStringLiteral("Pro&veedor:"));
  // Starts empty; InicializaModulo fills it from the database when the dialog is first shown, and
  // does the same for the payment types.
  cmbProveedor = combo("cmbProveedor", {});
  ConsultasComun::FilaCriterio(g, fila, chkProveedor, {cmbProveedor}, cmbProveedor);

  chkUsuario = check("chkUsuario", QStringLiteral("Usuari&o:"));
  txtUsuarioBusq = campo("txtUsuarioBusq", ConsultaComprasTypes::kLargoUsuario);
  txtUsuarioBusq->setValidator(new ui::TValidadorMayusculas(txtUsuarioBusq));
  ConsultasComun::FilaCriterio(g, fila, chkUsuario, {txtUsuarioBusq}, txtUsuarioBusq);

  chkFecha = check("chkFecha", QStringLiteral("Fec&ha:"));
  dtInicio = fecha("dtInicio");
  dtFinal = fecha("dtFinal");
  lblAl = new QLabel(QStringLiteral("al"), buscar);
  lblAl->setObjectName(QStringLiteral("lblAl"));
  ConsultasComun::FilaCriterio(g, fila, chkFecha, {dtInicio, lblAl, dtFinal});

  chkTipoPago = check("chkTipoPago", QStringLiteral("&Tipo de pago:"));
  cmbTipoPago = combo("cmbTipoPago", {});
  ConsultasComun::FilaCriterio(g, fila, chkTipoPago, {cmbTipoPago}, cmbTipoPago, cmbTipoPago);
  g->setColumnStretch(1, 1);
  g->setRowStretch(fila, 1);

  // The id of the checked option is passed to SqlBusqueda as Orden, so the order of these labels
  // has to agree with the or... constants.
  rdgOrden = ui::CreaGrupoOpciones(this,
                                   {QStringLiteral("rdgOrden"), QStringLiteral("Orden"),
                                    {QStringLiteral("Documento"), QStringLiteral("Estatus"), QStringLiteral("Proveedor"),
                                     QStringLiteral("Fecha")}},
                                   rdgOrdenItems);
  // Id 1, "Descendente", is the value btnBuscarClick tests for and the one FormCreate uses when
  // nothing is stored.
  rgSentido = ui::CreaGrupoOpciones(
      this, {QStringLiteral("rgSentido"), QStringLiteral("Sentido"), {QStringLiteral("Ascendente"), QStringLiteral("Descendente")}},
      rgSentidoItems);

  btnBuscar = ui::Boton(this, QStringLiteral("&Buscar"), QStringLiteral("btnBuscar"));
  btnSeleccionar = ui::Boton(this, QStringLiteral("&Seleccionar"), QStringLiteral("btnSeleccionar"));
  btnLimpiar = ui::Boton(this, QStringLiteral("Limpiar"), QStringLiteral("btnLimpiar"));
  btnCerrar = ui::Boton(this, QStringLiteral("Salir"), QStringLiteral("btnCerrar"));
  btnBuscar->setDefault(true);

  modelo_ = new TModeloCompras(this);
  auto* compras = new QGroupBox(QStringLiteral("Compras"), this);
  compras->setObjectName(QStringLiteral("grpCompras"));
  lstCompras = ui::CreaLista(compras, QStringLiteral("lstCompras"), modelo_);
  lstCompras->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The document and the supplier's name remain in the model as columns but are not shown in the
  // list.
  lstCompras->setColumnHidden(TModeloCompras::colDocumento, true);
  lstCompras->setColumnHidden(TModeloCompras::colProveedor, true);
  auto* lc = new QVBoxLayout(compras);
  lc->addWidget(lstCompras);

  auto* pie = new QHBoxLayout;
  std::tie(pnlActiva, pnlCancelada) = ConsultasComun::Leyendas(this, pie);
  pie->addStretch();
  txtRegistros = new QLineEdit(this);
  txtRegistros->setObjectName(QStringLiteral("txtRegistros"));
  txtRegistros->setReadOnly(true);
  txtRegistros->setAlignment(Qt::AlignRight);
  txtRegistros->setMaximumWidth(100);
  txtRegistros->setFocusPolicy(Qt::NoFocus);
  ConsultasComun::Rotulos(pie, this, {{"Registros:", txtRegistros}});
  ConsultasComun::DisponeBusqueda(this, buscar, {rdgOrden, rgSentido, btnBuscar, btnSeleccionar, btnLimpiar, btnCerrar}, compras,
                                  pie);
  resize(820, 640);

  connect(btnBuscar, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnBuscarClick(); }); });
  connect(btnSeleccionar, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnSeleccionarClick(); }); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(btnCerrar, &QPushButton::clicked, this, [this] { btnCerrarClick(); });
  // Changing the direction searches again at once, while a new choice in rdgOrden waits for the
  // next search. The signal comes from clicks only, so restoring the saved option with setChecked
  // in FormCreate starts no query.
  connect(rgSentidoItems, &QButtonGroup::idClicked, this, [this](int) { ProtegeAccion([this] { btnBuscarClick(); }); });
  connect(lstCompras, &QAbstractItemView::doubleClicked, this, [this] { ProtegeAccion([this] { btnSeleccionarClick(); }); });
  // Hands the base dialog its steps for showing, closing and cancelling. The first one queries the
  // database, so it runs inside ProtegeAccion like the search and selection buttons.
  AsignaPasos({[this] { ProtegeAccion([this] { FormShow(); }); }, [this] { FormClose(); }, [this] { btnCerrarClick(); }});
  // While the list has the focus, Enter chooses; elsewhere it searches.
  EnterEligeEnLista(lstCompras, btnBuscar, btnSeleccionar);
}

// Restores the saved settings and sets the starting criteria. It touches no database; the combos
// are left to FormShow.
void TfrmBusquedaCompra::FormCreate() {
  IsVisible = false;
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  SaveConfig.PosY = ini.ReadInteger(kSeccion, QStringLiteral("Posy"), 100);
  SaveConfig.PosX = ini.ReadInteger(kSeccion, QStringLiteral("Posx"), 100);
  SaveConfig.Orden = ini.ReadInteger(kSeccion, QStringLiteral("Orden"), 0);
  int orden = SaveConfig.Orden;
  // A stored order outside the options falls back to 0, as button() would return null for it.
  // SaveConfig keeps the raw value: with 7 stored, option 0 is checked and FormClose, seeing 0
  // differ from 7, writes the corrected one.
  if (orden < 0 || orden > orFecha) orden = 0;
  int sentido = ini.ReadInteger(kSeccion, QStringLiteral("Sentido"), 1);
  // Any stored number other than 0 counts as descending, so only ids 0 and 1 reach button().
  if (sentido != 0) sentido = 1;
  rdgOrdenItems->button(orden)->setChecked(true);
  rgSentidoItems->button(sentido)->setChecked(true);

  // A stored place off every screen (another monitor, another resolution) opens centred.
  const QPoint lugar(SaveConfig.PosX, SaveConfig.PosY);
  // Centres by subtracting half the window from the middle of the usable area. For an 820 x 640
  // window on an area of 1920 x 1040 at the origin, (959, 519) minus (409, 319) places it at (550,
  // 200). With no primary screen it stays where it is.
  const QScreen* s = QGuiApplication::primaryScreen();
  if (!ui::MueveAPosicionGuardada(this, lugar) && s) move(s->availableGeometry().center() - rect().center());

  // With both dates on today and the criterion ticked, the first search is limited to today's
  // purchases unless the user widens it.
  const QDate hoy = QDate::currentDate();
  dtInicio->setDate(hoy);
  dtFinal->setDate(hoy);
  chkFecha->setChecked(true);
}

int TfrmBusquedaCompra::ShowModal() { return ui::ExecModal(*this); }

void TfrmBusquedaCompra::FormShow() {
  // Loads the combos only on the first show. The flag is set after InicializaModulo, so if a query
  // there throws, it stays false: btnBuscarClick keeps doing nothing and the next show tries the
  // load again.
  if (IsVisible) return;
  InicializaModulo();
  IsVisible = true;
}

void TfrmBusquedaCompra::InicializaModulo() {
  // Refills a combo with the first column of the query. Clearing it first avoids duplicates if the
  // module is initialised again.
  auto llena = [](QComboBox* combo, const QString& sql) {
    combo->clear();
    db::TSql s(dm::dmDatos->sqlBase, sql);
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) combo->addItem(Recorta(q.Fields(0).AsString()));
  };
  llena(cmbTipoPago, QStringLiteral("SELECT nombre FROM tipopago ORDER BY nombre"));
  // The payment type starts chosen only if its criterion is ticked, whereas the supplier combo
  // takes its first name either way. An empty table leaves -1 in both.
  cmbTipoPago->setCurrentIndex(chkTipoPago->isChecked() && cmbTipoPago->count() > 0 ? 0 : -1);
  llena(cmbProveedor, QStringLiteral("SELECT nombre FROM proveedores ORDER BY nombre"));
  cmbProveedor->setCurrentIndex(cmbProveedor->count() > 0 ? 0 : -1);
}

// Translates the name shown in the combo into the key that compras stores. A name no longer in
// proveedores gives -1, the same value Filtros uses for no supplier chosen.
int TfrmBusquedaCompra::ClaveProveedor(const QString& Nombre) const {
  const QVariant clave = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM proveedores WHERE nombre = :nombre"))
                             .p(QStringLiteral("nombre"), Nombre)
                             .Escalar();
  return clave.isValid() ? clave.toInt() : -1;
}

// Only ticked criteria are filled in; the rest stay unset and add no condition. Text left in an
// unticked box is therefore ignored.
TFiltros TfrmBusquedaCompra::Filtros() const {
  TFiltros f;
  if (chkDocumento->isChecked()) f.Documento = txtDocumentoBusq->text();
  // An empty box is no cash box: it matches no purchase.
  if (chkCaja->isChecked()) f.Caja = txtCajaBusq->text().trimmed().isEmpty() ? -1 : txtCajaBusq->text().trimmed().toInt();
  if (chkArticulo->isChecked()) f.Articulo = txtArticulo->text();
  if (chkEstatus->isChecked()) f.Estatus = cmbEstatus->currentText().left(1);
  // No supplier chosen (the list emptied by "Limpiar") matches no purchase.
  if (chkProveedor->isChecked())
    f.Proveedor = cmbProveedor->currentIndex() < 0 ? -1 : ClaveProveedor(cmbProveedor->currentText());
  if (chkUsuario->isChecked()) f.Usuario = txtUsuarioBusq->text();
  if (chkFecha->isChecked()) f.Fechas = std::pair{dtInicio->date(), dtFinal->date()};
  if (chkTipoPago->isChecked()) f.TipoPago = cmbTipoPago->currentText();
  return f;
}

// Searches with the criteria as they are on screen. It also serves the direction options and the
// refresh that btnSeleccionarClick makes when a row is out of date.
void TfrmBusquedaCompra::btnBuscarClick() {
  if (!IsVisible) return;
  // The old rows and their count go before the query runs, so a search that fails leaves an empty
  // list and not results belonging to other criteria.
  modelo_->Clear();
  txtRegistros->setText(QStringLiteral("0"));
  // checkedId() is -1 when no option is checked; that becomes 0, the first option.
  const int orden = std::max(0, rdgOrdenItems->checkedId());
  const bool descendente = rgSentidoItems->checkedId() == 1;
  modelo_->Asigna(BuscaCompras(dm::dmDatos->sqlBase, Filtros(), orden, descendente));
  txtRegistros->setText(QString::number(modelo_->rowCount()));
  // Selecting the first row gives "Seleccionar" and Enter in the list something to act on straight
  // away.
  if (modelo_->rowCount() > 0) lstCompras->setCurrentIndex(modelo_->index(0, TModeloCompras::colCaja));
}

void TfrmBusquedaCompra::btnSeleccionarClick() {
  // Without a current row, as after a search with no results, the command does nothing and the
  // dialog stays open.
  const QModelIndex actual = lstCompras->currentIndex();
  const TCompraItem* item = actual.isValid() ? modelo_->Item(actual.row()) : nullptr;
  if (!item) return;
  // The purchase as it is stored now: another register may have cancelled it since the search
  // (a modification cancels it too and stores its replacement under another key), and then its
  // lines are no longer the purchase the row showed. Such a row is not chosen: the search is
  // shown again, with the replacement.
  const QVariant estatus =
      db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT COALESCE(estatus, '') FROM compras WHERE clave = :clave"))
          .p(QStringLiteral("clave"), item->Clave())
          .Escalar();
  // COALESCE turns a null status into an empty text, so an invalid result can only mean that the
  // purchase is gone.
  const bool existe = estatus.isValid();
  if (!existe || Recorta(estatus.toString()) != item->Estatus()) {
    ui::MessageBox(existe ? QStringLiteral("La compra seleccionada fue cancelada en otra caja después de la búsqueda (una "
                                           "modificación también la cancela): no se copió. Se muestra la búsqueda de nuevo.")
                          : QStringLiteral("La compra seleccionada ya no existe: no se copió. Se muestra la búsqueda de nuevo."),
                   QStringLiteral("Información"), ui::MB_OK | ui::MB_ICONINFORMATION);
    // The new search clears the model, and item belonged to it; nothing may use item after this
    // call, hence the return.
    btnBuscarClick();
    return;
  }
  // The key is stored before closing so that the caller finds it set once ShowModal returns mrOk.
  iClave = item->Clave();
  done(ui::mrOk);
}

// Empties the typed criteria and puts the cash box back to 1. The ticks, dates, status, payment
// type and the rows already listed stay as they are.
void TfrmBusquedaCompra::btnLimpiarClick() {
  txtDocumentoBusq->clear();
  txtArticulo->clear();
  txtUsuarioBusq->clear();
  txtCajaBusq->setText(QStringLiteral("1"));
  cmbProveedor->clear();
}

// Closes with mrCancel and leaves iClave untouched, so the caller has to check the result before
// using the key.
void TfrmBusquedaCompra::btnCerrarClick() { done(ui::mrCancel); }

// Saves the settings when the dialog closes. Order and position are written only if they differ
// from what FormCreate read; the direction is written every time, as SaveConfig keeps no copy of
// it.
void TfrmBusquedaCompra::FormClose() {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    const int orden = rdgOrdenItems->checkedId();
    if (orden != SaveConfig.Orden) f.WriteInteger(kSeccion, QStringLiteral("Orden"), orden);
    f.WriteInteger(kSeccion, QStringLiteral("Sentido"), rgSentidoItems->checkedId());
    if (y() != SaveConfig.PosY) f.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
    if (x() != SaveConfig.PosX) f.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
  } catch (const ini::EIniFileException&) {
    // A config.ini that cannot be written must not keep the dialog open.
  }
}

} // namespace BusquedaCompra
