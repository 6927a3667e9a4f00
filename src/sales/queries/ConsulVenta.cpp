/*
 * Builds the sales search window: it turns the ticked criteria into one parameterised query, lists
 * the documents found with their sums, and loads a chosen sale onto a second tab. Data runs from
 * the widgets through TFiltros to BuscaVentas, whose rows fill FFilas; the list, the sums, the
 * Excel export and the reprint all read that vector. Choosing a row stores the sale's key in
 * iClave, and the loaders and later actions work from that key. The list models hold no data but
 * read the vectors and managers by row number, so a change to those must be followed by Refresca.
 * Printing and PDF output go through the hooks in Ganchos, which are tested for presence before
 * use.
 */
#include "sales/queries/ConsulVenta.h"

#include "catalogue/ArticuloBusq.h"
#include "core/users/Autoriza.h"
#include "core/controls/ConsultasComun.h"
#include "core/dm.h"
#include "core/data/dmLogUnit.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Mayusculas.h"
#include "platform/xlsx/LibroExcel.h"
#include "sales/ClientesBusq.h"
#include "sales/motor/VentaDetalle.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"
#include "platform/ui/Botones.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <set>
#include <tuple>

using ConsultaventaTypes::TComprobanteItem;
using ConsultaventaTypes::TConsultaItem;
using ConsultaventaTypes::TFolioFiscalItem;
using ConsultaventaTypes::TNumeroSerieItem;
using ConsultaventaTypes::TTipoPagoItem;
using ConsultasComun::Campo;
using ConsultasComun::CreaLista;
using ConsultasComun::TModeloLista;
using money::Currency;
using rezFunc::ProtegeAccion;
using rezFunc::Recorta;

namespace ConsulVenta {

// One set of hooks serves the whole program. It is built on the first call and returned by
// reference, so whoever fills in a hook here changes what the reprint, PDF and serial number
// actions of every window run. An empty hook makes the action end without doing anything.
TGanchos& Ganchos() {
  static TGanchos ganchos;
  return ganchos;
}

namespace {

// Section of the configuration file for this window. CargaConfiguracion and FormClose must use the
// same name, or the stored option would not be found again.
const QString kSeccion = QStringLiteral("ConsulVenta");
// Two decimals with thousands separators, so 1234.5 reads 1,234.50. The quantity column of the
// detail list uses it too, and shows 2 pieces as 2.00.
const QString kFormato = QStringLiteral("#,##0.00");

QString Importe(Currency c) { return ui::FormatCurr(kFormato, c); }

QLabel* Etiqueta(QWidget* parent, const char* nombre, const QString& texto) {
  auto* l = new QLabel(texto, parent);
  l->setObjectName(QLatin1String(nombre));
  return l;
}

// Text that is no whole number, an empty field included, gives 0 and not an error, so an empty
// "Hasta" searches up to 0.
int Entero(const QLineEdit* e) { return e->text().trimmed().toInt(); }

} // namespace

// --- The search ---------------------------------------------------------------------------

QString SqlBusqueda(const TFiltros& f) {
  // Writes only the text of the query. Values never enter it: each filter that is set adds a
  // condition with named parameters, and Parametros must bind exactly those names for the same
  // TFiltros. The pieces are joined with line breaks, so they need no blanks at their ends, and
  // the log can split them again.
  QStringList s;
  // BuscaVentas reads these columns by position through its enum, so a column added, removed or
  // moved here must be changed there in the same place. The driving table is comprobantes, hence a
  // sale with a ticket and an invoice gives two rows carrying the same sale amounts.
  s << QStringLiteral("SELECT v.caja, c.numero, v.fecha, v.hora, c.estatus, c.tipo,")
    << QStringLiteral("v.total-(v.iva + v.ieps) AS subtotal, v.iva, v.ieps, v.total, v.cliente, ")
    << QStringLiteral("v.usuario, v.clave, cl.nombre as nombreCliente, cl.rfcEmp,")
    << QStringLiteral("f.Clave as ClaveFactura, f.UUID, f.NombreFactura, c.Venta, c.clave AS ClaveComprobante")
    << QStringLiteral("FROM comprobantes c")
    << QStringLiteral("LEFT JOIN ventas v ON (c.venta = v.clave)")
    << QStringLiteral("LEFT JOIN clientes cl ON (cl.clave = v.cliente)")
    // One row per document: of a sale with several electronic invoices, the latest.
    << QStringLiteral("LEFT JOIN Facturas f ON (f.clave = (SELECT MAX(f2.clave) FROM Facturas f2 WHERE f2.venta = v.clave))")
    << QStringLiteral("WHERE 1=1");
  // Every condition starts with AND, which works in any combination because the text already holds
  // WHERE 1=1. Inside this subquery c means codigos and hides the outer c of comprobantes. Using
  // IN instead of a join keeps one row per document even when several lines of the sale carry the
  // code.
  if (f.Codigo)
    s << QStringLiteral("AND v.clave IN(SELECT d.venta FROM ventasdet d")
      << QStringLiteral("LEFT JOIN codigos c ON d.articulo = c.articulo WHERE")
      << QStringLiteral("c.codigo = :codigo)");
  // Both ends count: 2 to 4 finds boxes 2, 3 and 4, and 1 to 1 finds box 1 alone. With the start
  // above the end nothing matches.
  if (f.Cajas) s << QStringLiteral("AND v.caja >= :cajaini") << QStringLiteral("AND v.caja <= :cajafin");
  // The names hold what is typed as it stands: % and _ are letters, not wildcards.
  if (f.Cliente)
    s << QStringLiteral("AND v.cliente IN (SELECT clave FROM clientes WHERE ") +
             db::CondicionComo(QStringLiteral("nombre"), QStringLiteral("cliente"), db::PatronContiene(*f.Cliente)) +
             QStringLiteral(")");
  // The status shown and summed is the document's: the filter reads the same one.
  if (f.Estatus) s << QStringLiteral("AND c.estatus = :estatus");
  // The range tests the date of the document, c.fecha, with both ends included. Equal ends, as
  // FormCreate leaves them, ask for a single day.
  if (f.Fechas) s << QStringLiteral("AND c.fecha >= :fechaini") << QStringLiteral("AND c.fecha <= :fechafin");
  // The range picks sales, not rows: a sale enters when one of its documents has a number inside
  // it, and then its other documents are listed as well. With 50 to 50, a sale holding ticket 50
  // and invoice 900 shows both, unless another filter such as the type removes one.
  if (f.Numeros)
    s << QStringLiteral("AND v.clave IN (SELECT venta FROM comprobantes WHERE numero >= :numini")
      << QStringLiteral("AND numero <= :numfin)");
  if (f.Tipo) s << QStringLiteral("AND c.tipo = :tipo");
  // A sale paid in two ways is found under either name, and IN keeps it from appearing twice.
  if (f.TipoPago)
    s << QStringLiteral("AND v.clave IN (SELECT p.venta FROM ventaspago p LEFT JOIN tipopago t ON p.tipopago = t.clave")
      << QStringLiteral("WHERE t.nombre = :tipopago)");
  if (f.Usuario)
    s << QStringLiteral("AND v.usuario IN (SELECT clave FROM usuarios WHERE ") +
             db::CondicionComo(QStringLiteral("nombre"), QStringLiteral("usuario"), db::PatronContiene(*f.Usuario)) +
             QStringLiteral(")");
  // Compares the total of the sale, taxes included, which is the figure shown in the Total column.
  if (f.Totales) s << QStringLiteral("AND v.total >= :totalini") << QStringLiteral("AND v.total <= :totalfin");
  // These two pieces are added whatever the filters are: documents that have no number are left
  // out, and the highest number comes first.
  s << QStringLiteral("AND c.numero is not Null") << QStringLiteral("ORDER BY c.numero DESC");
  return s.join(QLatin1Char('\n'));
}

namespace {

// Mirror of SqlBusqueda: the tests here must be the same as there, because a name is in the text
// only when its filter is set. A new filter needs a condition in SqlBusqueda, a binding here and a
// line in Filtros.
void Parametros(db::TZQuery& q, const TFiltros& f) {
  auto p = [&q](const char* n, const QVariant& v) { q.ParamByName(QLatin1String(n)).setValue(v); };
  if (f.Codigo) p("codigo", *f.Codigo);
  if (f.Cajas) {
    p("cajaini", f.Cajas->first);
    p("cajafin", f.Cajas->second);
  }
  // The value has to be the same PatronContiene pattern that SqlBusqueda handed to CondicionComo;
  // binding the plain name would no longer fit the condition written there.
  if (f.Cliente) p("cliente", db::PatronContiene(*f.Cliente));
  if (f.Estatus) p("estatus", *f.Estatus);
  if (f.Fechas) {
    p("fechaini", f.Fechas->first);
    p("fechafin", f.Fechas->second);
  }
  if (f.Numeros) {
    p("numini", f.Numeros->first);
    p("numfin", f.Numeros->second);
  }
  if (f.Tipo) p("tipo", *f.Tipo);
  if (f.TipoPago) p("tipopago", *f.TipoPago);
  if (f.Usuario) p("usuario", db::PatronContiene(*f.Usuario));
  if (f.Totales) {
    // Amounts are of type Currency and not QVariant, so they skip the helper above and are bound
    // through setAsCurrency.
    q.ParamByName(QStringLiteral("totalini")).setAsCurrency(f.Totales->first);
    q.ParamByName(QStringLiteral("totalfin")).setAsCurrency(f.Totales->second);
  }
}

} // namespace

// The query object is borrowed from the caller: whatever it had open is closed first, and it is
// left closed at the end. The rows are copied into items owned by the returned vector, so they
// outlive the next use of q. If the query throws, no partial list comes back.
std::vector<std::unique_ptr<TConsultaItem>> BuscaVentas(db::TZQuery& q, const TFiltros& Filtros) {
  q.Close();
  q.SQL.setText(SqlBusqueda(Filtros));
  // The statement is logged before it is opened, so one that fails is in the log too. What is
  // logged has the parameter names and not the values searched for.
  dmLogUnit::GuardaLogDepuracion(q.SQL.Text().split(QLatin1Char('\n')));
  Parametros(q, Filtros);
  q.Open();
  std::vector<std::unique_ptr<TConsultaItem>> filas;
  // Positions of the columns in the SELECT of SqlBusqueda, counted from 0. The order of the names
  // is what ties a field to its column: fCaja is 0, fSubtotal is 6 and fComprobante is 19.
  enum { fCaja, fNumero, fFecha, fHora, fEstatus, fTipo, fSubtotal, fIva, fIeps, fTotal, fCliente, fUsuario, fClave,
         fNombreCliente, fRfc, fClaveFactura, fUuid, fNombreFactura, fVenta, fComprobante };
  for (; !q.Eof(); q.Next()) {
    auto i = std::make_unique<TConsultaItem>();
    // Texts are trimmed because later code compares them whole, as lstVentasChange does with the
    // type "C"; a value padded with blanks would fail such a test.
    i->Estatus = q.Fields(fEstatus).AsString().trimmed();
    i->Clave = q.Fields(fClave).AsInteger();
    i->IEPS = q.Fields(fIeps).AsCurrency();
    i->NombreCliente = q.Fields(fNombreCliente).AsString().trimmed();
    i->Hora = q.Fields(fHora).AsDateTime();
    i->IVA = q.Fields(fIva).AsCurrency();
    i->Subtotal = q.Fields(fSubtotal).AsCurrency();
    i->RFC = q.Fields(fRfc).AsString().trimmed();
    i->ClaveCliente = q.Fields(fCliente).AsInteger();
    i->Fecha = q.Fields(fFecha).AsDateTime();
    i->Total = q.Fields(fTotal).AsCurrency();
    i->Numero = q.Fields(fNumero).AsInteger();
    i->ClaveUsuario = q.Fields(fUsuario).AsInteger();
    i->Caja = q.Fields(fCaja).AsInteger();
    i->Tipo = q.Fields(fTipo).AsString().trimmed();
    i->FacturaUUID = q.Fields(fUuid).AsString().trimmed();
    i->ClaveFactura = q.Fields(fClaveFactura).AsInteger();
    i->FacturaFileName = q.Fields(fNombreFactura).AsString().trimmed();
    i->Venta = q.Fields(fVenta).AsInteger();
    // Key of the document itself, as opposed to the key of its sale in Clave. btnReimprimirClick
    // needs it to ask about exactly the document that was listed.
    i->Comprobante = q.Fields(fComprobante).AsInteger();
    filas.push_back(std::move(i));
  }
  q.Close();
  return filas;
}

// --- The window -------------------------------------------------------------------------------

TfrmVentasConsulta::TfrmVentasConsulta(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("frmVentasConsulta"));
  setWindowTitle(QStringLiteral("Consulta de ventas"));
  // The controls have to exist before FormCreate, which sets their first values and fills the
  // customer list.
  CreaControles();
  FormCreate();
}

TfrmVentasConsulta::~TfrmVentasConsulta() = default;

// Row numbers of the list are indexes into FFilas, so the view must not be sorted on its own.
// Returns null when no row is current or the row lies past the end. The pointer belongs to FFilas
// and dies with the next search, so callers use it at once and do not store it.
const TConsultaItem* TfrmVentasConsulta::FilaEnfocada() const {
  const QModelIndex i = lstVentas->currentIndex();
  if (!i.isValid() || i.row() >= int(FFilas.size())) return nullptr;
  return FFilas[size_t(i.row())].get();
}

void TfrmVentasConsulta::CreaControles() {
  pgeGeneral = new QTabWidget(this);
  pgeGeneral->setObjectName(QStringLiteral("pgeGeneral"));
  // Both pages are created without a parent; addTab below hands them to the tab widget, which then
  // owns them.
  tabDatos = CreaTabDatos();
  tabBusqueda = CreaTabBusqueda();
  pgeGeneral->addTab(tabDatos, QStringLiteral("Datos"));
  pgeGeneral->addTab(tabBusqueda, QStringLiteral("Búsqueda"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(pgeGeneral);
}

// Creates the criteria, the result list with its sums and the buttons, and connects their signals
// last, when every control a handler touches on this page has been created. Object names are set
// as well, so a control can be looked up by name.
QWidget* TfrmVentasConsulta::CreaTabBusqueda() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabBusqueda"));

  auto* buscar = new QGroupBox(QStringLiteral("Buscar"), tab);
  buscar->setObjectName(QStringLiteral("grpBuscar"));
  auto* g = new QGridLayout(buscar);
  auto check = [buscar](const char* nombre, const QString& texto) { return ConsultasComun::Casilla(buscar, nombre, texto); };
  auto entero = [buscar](const char* nombre) {
    QLineEdit* e = Campo(buscar, nombre);
    // Nine digits at most, which always fit an int, so a number typed here cannot overflow in
    // Entero.
    e->setValidator(new QIntValidator(0, 999999999, e));
    e->setMaximumWidth(110);
    return e;
  };
  auto importe = [buscar](const char* nombre) {
    QLineEdit* e = Campo(buscar, nombre);
    e->setAlignment(Qt::AlignRight);
    // Checks only which characters are typed and how many: up to 16 digits or commas, then up to 4
    // decimals. It accepts a comma in any place, "12,34" for instance, so passing it does not
    // prove that the text is an amount; btnBuscarClick asks TryStrToCurr for that.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9,]{0,16}(\\.[0-9]{0,4})?$")), e));
    e->setMaximumWidth(130);
    return e;
  };
  auto combo = [buscar](const char* nombre, const QStringList& elementos) {
    auto* c = new QComboBox(buscar);
    c->setObjectName(QLatin1String(nombre));
    c->addItems(elementos);
    // A combo box selects its first entry as soon as it is filled. Index -1 undoes that, so no
    // value is offered that the user has not chosen.
    c->setCurrentIndex(-1);
    return c;
  };

  int fila = 0;
  chkArticulo = check("chkArticulo", QStringLiteral("Codigo:"));
  txtArticulo = Campo(buscar, "txtArticulo");
  btnSearchCodigo = ui::Boton(buscar, QStringLiteral("..."), QStringLiteral("btnSearchCodigo"));
  btnSearchCodigo->setMaximumWidth(32);
  ConsultasComun::FilaCriterio(g, fila, chkArticulo, {txtArticulo, btnSearchCodigo}, txtArticulo);

  // A "Desde: … Hasta: …" pair of whole numbers, named lblDesde<x>, txt<x>Ini, lblHasta<x>, txt<x>Fin.
  auto desdeHasta = [&](QCheckBox* chk, const char* x, QLabel*& desde, QLineEdit*& ini, QLabel*& hasta, QLineEdit*& fin,
                        bool enfoca) {
    const QByteArray n(x);
    // The joined name is a temporary that lives until the call ends; Etiqueta has copied it into
    // the object name by then. The same form is used for the other three names.
    desde = Etiqueta(buscar, ("lblDesde" + n).constData(), QStringLiteral("Desde:"));
    hasta = Etiqueta(buscar, ("lblHasta" + n).constData(), QStringLiteral("Hasta:"));
    ini = entero(("txt" + n + "Ini").constData());
    fin = entero(("txt" + n + "Fin").constData());
    ConsultasComun::FilaCriterio(g, fila, chk, {desde, ini, hasta, fin}, enfoca ? ini : nullptr);
  };
  chkCaja = check("chkCaja", QStringLiteral("Ca&ja:"));
  desdeHasta(chkCaja, "Caja", lblDesdeCaja, txtCajaIni, lblHastaCaja, txtCajaFin, false);

  chkCliente = check("chkCliente", QStringLiteral("C&liente:"));
  txtClienteBusq = new QComboBox(buscar);
  txtClienteBusq->setObjectName(QStringLiteral("txtClienteBusq"));
  txtClienteBusq->setEditable(true);
  // Without this, pressing Enter on a name typed by hand would add it to the list of customers.
  txtClienteBusq->setInsertPolicy(QComboBox::NoInsert);
  ui::MayusculasAlEditar(txtClienteBusq->lineEdit());
  ConsultasComun::FilaCriterio(g, fila, chkCliente, {txtClienteBusq}, txtClienteBusq);

  chkEstatus = check("chkEstatus", QStringLiteral("&Estatus:"));
  // Filtros sends only the first letter, so these become A, C and U. A new status needs a first
  // letter of its own that matches what comprobantes.estatus stores.
  cmbEstatus = combo("cmbEstatus", {QStringLiteral("ACTIVA"), QStringLiteral("CANCELADA"), QStringLiteral("UTILIZADA")});
  ConsultasComun::FilaCriterio(g, fila, chkEstatus, {cmbEstatus}, cmbEstatus, cmbEstatus);

  chkFecha = check("chkFecha", QStringLiteral("Fec&ha"));
  dtInicio = ConsultasComun::Fecha(buscar, "dtInicio");
  dtFinal = ConsultasComun::Fecha(buscar, "dtFinal");
  lblAl = Etiqueta(buscar, "lblAl", QStringLiteral("al"));
  ConsultasComun::FilaCriterio(g, fila, chkFecha, {dtInicio, lblAl, dtFinal});
  // The start picker's drop-down closing is when the range is checked.
  ConsultasComun::AlCerrarCalendario(dtInicio, [this] { dtInicioCloseUp(); });

  chkNoComp = check("chkNoComp", QStringLiteral("&Num. Comp.:"));
  desdeHasta(chkNoComp, "Comp", lblDesdeComp, txtCompIni, lblHastaComp, txtCompFin, true);

  chkComprobante = check("chkComprobante", QStringLiteral("Compro&bante:"));
  // These texts are keys as well as captions: LetraComprobante turns them into the stored letter,
  // and VerificaNumeracionGlobal builds a column name from them. Renaming one would break both.
  cmbComprobante = combo("cmbComprobante", {QStringLiteral("AJUSTE"), QStringLiteral("APARTADO"), QStringLiteral("COTIZACION"),
                                            QStringLiteral("DEVOLUCION"), QStringLiteral("FACTURA"), QStringLiteral("NOTA"),
                                            QStringLiteral("PEDIDO"), QStringLiteral("TICKET")});
  ConsultasComun::FilaCriterio(g, fila, chkComprobante, {cmbComprobante}, nullptr, cmbComprobante);

  chkTipoPago = check("chkTipoPago", QStringLiteral("Tipo de &pago:"));
  // Left empty here; CargaTiposPago fills it from the database.
  cmbTipoPago = combo("cmbTipoPago", {});
  ConsultasComun::FilaCriterio(g, fila, chkTipoPago, {cmbTipoPago}, cmbTipoPago, cmbTipoPago);

  chkUsuario = check("chkUsuario", QStringLiteral("Usuari&o:"));
  txtUsuarioBusq = Campo(buscar, "txtUsuarioBusq");
  ui::MayusculasAlEditar(txtUsuarioBusq);
  ConsultasComun::FilaCriterio(g, fila, chkUsuario, {txtUsuarioBusq}, txtUsuarioBusq);

  chkTotal = check("chkTotal", QStringLiteral("&Total:"));
  lblEntreTotal = Etiqueta(buscar, "lblEntreTotal", QStringLiteral("Entre:"));
  lblYTotal = Etiqueta(buscar, "lblYTotal", QStringLiteral("y"));
  txtTotalIni = importe("txtTotalIni");
  txtTotalFin = importe("txtTotalFin");
  ConsultasComun::FilaCriterio(g, fila, chkTotal, {lblEntreTotal, txtTotalIni, lblYTotal, txtTotalFin}, txtTotalIni);
  g->setColumnStretch(1, 1);

  rdgOrden = ui::CreaGrupoOpciones(tab, {QStringLiteral("rdgOrden"), QStringLiteral("Orden"),
                                         {QStringLiteral("Caja"), QStringLiteral("Remisión"), QStringLiteral("Fecha"),
                                          QStringLiteral("Hora"), QStringLiteral("Estatus"), QStringLiteral("Total")}},
                                   rdgOrdenItems);
  // The options are reached by number, the first one being 0. That number is what FormClose stores
  // and CargaConfiguracion looks up, so reordering the captions changes what a stored value
  // selects.
  if (QAbstractButton* b = rdgOrdenItems->button(0)) b->setChecked(true);

  btnBuscar = ui::Boton(tab, QStringLiteral("Buscar"), QStringLiteral("btnBuscar"));
  btnSeleccionar = ui::Boton(tab, QStringLiteral("Seleccionar"), QStringLiteral("btnSeleccionar"));
  btnLimpiar = ui::Boton(tab, QStringLiteral("Limpiar"), QStringLiteral("btnLimpiar"));
  btnReimprimir = ui::Boton(tab, QStringLiteral("Reimprimir"), QStringLiteral("btnReimprimir"));
  btnTools = new QToolButton(tab);
  btnTools->setObjectName(QStringLiteral("btnTools"));
  btnTools->setText(QStringLiteral("Herramientas"));
  btnTools->setPopupMode(QToolButton::InstantPopup);
  pmTools = new QMenu(btnTools);
  pmTools->setObjectName(QStringLiteral("pmTools"));
  mnuHabilitarSeleccionMultiple = pmTools->addAction(QStringLiteral("Habilitar Seleccion Múltiple"));
  mnuHabilitarSeleccionMultiple->setObjectName(QStringLiteral("mnuHabilitarSeleccionMultiple"));
  mnuHabilitarSeleccionMultiple->setCheckable(true);
  mnuExportarExcel = pmTools->addAction(QStringLiteral("Exportar a Excel"));
  mnuExportarExcel->setObjectName(QStringLiteral("mnuExportarExcel"));
  pmTools->addSeparator();
  mnuGuardarPDF = pmTools->addAction(QStringLiteral("Guardar como PDF"));
  mnuGuardarPDF->setObjectName(QStringLiteral("mnuGuardarPDF"));
  // lstVentasChange enables it once a row of type C is focused.
  mnuGuardarPDF->setEnabled(false);
  btnTools->setMenu(pmTools);

  auto* pie = new QHBoxLayout;
  std::tie(pnlActiva, pnlCancelada) = ConsultasComun::Leyendas(tab, pie);

  txtRegistros = Campo(tab, "txtRegistros", true, true);
  txtSumaSubTotal = Campo(tab, "txtSumaSubTotal", true, true);
  txtSumaIva = Campo(tab, "txtSumaIva", true, true);
  txtSumaIeps = Campo(tab, "txtSumaIeps", true, true);
  txtSumaTotal = Campo(tab, "txtSumaTotal", true, true);
  for (QLineEdit* e : {txtRegistros, txtSumaSubTotal, txtSumaIva, txtSumaIeps, txtSumaTotal}) e->setMaximumWidth(140);

  // Reads FFilas with no range check. It relies on the row count last given to Refresca, which is
  // why each change to FFilas is followed by a Refresca with the new size before control returns
  // to the event loop.
  auto fila_ = [this](int r) -> const TConsultaItem& { return *FFilas[size_t(r)]; };
  // The column positions matter further down: 2 is stretched and 8 to 11 are hidden by number, so
  // a column inserted among the first eight means adjusting those lines.
  modeloVentas_ = new TModeloLista(
      this, {{QStringLiteral("Caja"), [fila_](int r) { return QString::number(fila_(r).Caja); }, true},
             {QStringLiteral("Fecha"), [fila_](int r) { return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), fila_(r).Fecha); }},
             {QStringLiteral("Cliente"), [fila_](int r) { return fila_(r).NombreCliente; }},
             {QStringLiteral("Estatus"), [fila_](int r) { return ConsultaventaTypes::TextoEstatusLista(fila_(r).Estatus); }},
             {QStringLiteral("SubTotal"), [fila_](int r) { return Importe(fila_(r).Subtotal); }, true},
             {QStringLiteral("IVA"), [fila_](int r) { return Importe(fila_(r).IVA); }, true},
             {QStringLiteral("IEPS"), [fila_](int r) { return Importe(fila_(r).IEPS); }, true},
             {QStringLiteral("Total"), [fila_](int r) { return Importe(fila_(r).Total); }, true},
             {QStringLiteral("Remisión"), [fila_](int r) { return QString::number(fila_(r).Numero); }, true},
             {QStringLiteral("Hora"), [fila_](int r) { return ui::FormatDateTime(QStringLiteral("hh:nn"), fila_(r).Hora); }},
             {QStringLiteral("RFC"), [fila_](int r) { return fila_(r).RFC; }},
             {QStringLiteral("UUID"), [fila_](int r) { return fila_(r).FacturaUUID; }}});
  // There are only two colours: each status that EsActiva does not accept gets the cancelled one.
  modeloVentas_->Fondo = [fila_](int r) -> QVariant {
    return ConsultaventaTypes::EsActiva(fila_(r).Estatus) ? ConsultasComun::ColorActiva() : ConsultasComun::ColorCancelada();
  };
  modeloVentas_->LetraNegra = false;
  lstVentas = CreaLista(tab, "lstVentas", modeloVentas_);
  // Hides Remisión, Hora, RFC and UUID. The values stay in FFilas, and ExportaExcel takes the
  // first three from there, so hiding a column does not remove it from the sheet.
  for (int c = 8; c < 12; ++c) lstVentas->setColumnHidden(c, true);
  lstVentas->header()->setStretchLastSection(false);
  // The customer's name takes the spare width; for that the last section must not stretch by
  // itself, which the line above turns off.
  lstVentas->header()->setSectionResizeMode(2, QHeaderView::Stretch);

  pie->addSpacing(12);
  ConsultasComun::Rotulos(pie, tab, {{"Registros:", txtRegistros}});
  pie->addStretch();
  ConsultasComun::Rotulos(pie, tab, {{"SubTotal:", txtSumaSubTotal}, {"IVA:", txtSumaIva}, {"IEPS:", txtSumaIeps},
                                     {"Total:", txtSumaTotal}});
  ConsultasComun::DisponeBusqueda(tab, buscar, {rdgOrden, btnBuscar, btnSeleccionar, btnLimpiar, btnReimprimir, btnTools},
                                  lstVentas, pie);

  // Qt does not support exceptions that leave a slot, so the handlers that reach the database or a
  // file run inside ProtegeAccion. The ones connected directly here only change widgets.
  connect(btnBuscar, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnBuscarClick(); }); });
  connect(btnSeleccionar, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnSeleccionarClick(); }); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(btnReimprimir, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnReimprimirClick(); }); });
  connect(btnSearchCodigo, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnSearchCodigoClick(); }); });
  connect(lstVentas, &QAbstractItemView::doubleClicked, this, [this] { ProtegeAccion([this] { btnSeleccionarClick(); }); });
  // The selection model exists only once the list has its model, which CreaLista was given above.
  // Setting another model on lstVentas would bring a new selection model, and this connection
  // would be lost with the old one.
  connect(lstVentas->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { lstVentasChange(); });
  connect(mnuHabilitarSeleccionMultiple, &QAction::triggered, this, [this] { mnuHabilitarSeleccionMultipleClick(); });
  connect(mnuExportarExcel, &QAction::triggered, this, [this] { ProtegeAccion([this] { mnuExportarExcelClick(); }); });
  connect(mnuGuardarPDF, &QAction::triggered, this, [this] { ProtegeAccion([this] { mnuGuardarPDFClick(); }); });
  // The type and its tick box both decide whether the box filter may be used, so both lead to the
  // same handler. It ignores changes made before the first show.
  connect(cmbComprobante, &QComboBox::currentIndexChanged, this, [this] { ProtegeAccion([this] { cmbComprobanteChange(); }); });
  connect(chkComprobante, &QCheckBox::toggled, this, [this] { ProtegeAccion([this] { cmbComprobanteChange(); }); });

  // Enter searches; in the result list it loads the focused sale.
  ConsultasComun::TeclaEnter(this, {buscar}, lstVentas, [this] { btnBuscar->click(); }, [this] { btnSeleccionar->click(); });
  return tab;
}

// Creates the page of the loaded sale. Its five lists stay empty until btnSeleccionarClick runs
// the loaders; they read FPagos, FComprobantes and the three managers live, by row number, under
// the same rule about Refresca as the result list.
QWidget* TfrmVentasConsulta::CreaTabDatos() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabDatos"));

  auto* venta = new QGroupBox(QStringLiteral("Venta"), tab);
  venta->setObjectName(QStringLiteral("grpVenta"));
  auto* g = new QGridLayout(venta);
  txtCaja = Campo(venta, "txtCaja", true);
  txtFechaCap = Campo(venta, "txtFechaCap", true);
  txtHora = Campo(venta, "txtHora", true);
  txtUsuario = Campo(venta, "txtUsuario", true);
  txtVendedor = Campo(venta, "txtVendedor", true);
  txtCliente = Campo(venta, "txtCliente", true);
  txtClienteSubEditButton0 = new QToolButton(venta);
  txtClienteSubEditButton0->setObjectName(QStringLiteral("txtClienteSubEditButton0"));
  txtClienteSubEditButton0->setText(QStringLiteral("..."));
  lblCaja = Etiqueta(venta, "lblCaja", QStringLiteral("Caja:"));
  g->addWidget(lblCaja, 0, 0);
  g->addWidget(txtCaja, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Fecha:"), venta), 0, 2);
  g->addWidget(txtFechaCap, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Hora:"), venta), 0, 4);
  g->addWidget(txtHora, 0, 5);
  g->addWidget(new QLabel(QStringLiteral("Usuario:"), venta), 1, 0);
  g->addWidget(txtUsuario, 1, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Vendedor:"), venta), 1, 3);
  g->addWidget(txtVendedor, 1, 4, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Cliente:"), venta), 2, 0);
  auto* cliente = new QHBoxLayout;
  cliente->addWidget(txtCliente, 1);
  cliente->addWidget(txtClienteSubEditButton0);
  g->addLayout(cliente, 2, 1, 1, 5);

  pgeDetalles = new QTabWidget(tab);
  pgeDetalles->setObjectName(QStringLiteral("pgeDetalles"));

  // "Detalle de Venta".
  auto* detalle = new QWidget;
  auto linea = [this](int r) -> const VentasTypes::TArticuloItem& { return *ArticulosManager.Items(r); };
  modeloDetalle_ = new TModeloLista(
      this, {{QStringLiteral("Cant."), [linea](int r) { return Importe(linea(r).Cantidad); }, true},
             {QStringLiteral("Unidad"), [linea](int r) { return linea(r).NombreUnidad; }},
             {QStringLiteral("Precio"), [linea](int r) { return Importe(linea(r).Precio); }, true},
             {QStringLiteral("Artículo"), [linea](int r) { return linea(r).Articulo; }},
             {QStringLiteral("Descuento"), [linea](int r) { return Importe(linea(r).Descuento); }, true},
             {QStringLiteral("Importe"), [linea](int r) { return Importe(linea(r).Importe); }, true}});
  // Lines that carry VAT get the active colour. An empty QVariant means no colour of its own, so a
  // line with zero VAT keeps the background of the view.
  modeloDetalle_->Fondo = [linea](int r) -> QVariant {
    return linea(r).IVA.isZero() ? QVariant() : QVariant(ConsultasComun::ColorActiva());
  };
  modeloDetalle_->LetraNegra = false;
  lstDetalle = CreaLista(detalle, "lstDetalle", modeloDetalle_);
  // Unit and price are loaded but not shown, which leaves quantity, article, discount and amount.
  // The numbers refer to the column order above.
  lstDetalle->setColumnHidden(1, true);
  lstDetalle->setColumnHidden(2, true);
  auto* importes = new QGroupBox(QStringLiteral("Importes"), detalle);
  importes->setObjectName(QStringLiteral("grpImportes"));
  auto* gi = new QGridLayout(importes);
  txtSubtotal = Campo(importes, "txtSubtotal", true, true);
  txtIva = Campo(importes, "txtIva", true, true);
  txtIeps = Campo(importes, "txtIeps", true, true);
  txtTotal = Campo(importes, "txtTotal", true, true);
  txtRedondeo = Campo(importes, "txtRedondeo", true, true);
  gi->setRowStretch(ConsultasComun::Rotulos(gi, importes, {{"Subtotal:", txtSubtotal}, {"IVA:", txtIva}, {"IEPS:", txtIeps},
                                                           {"Total:", txtTotal}, {"Redondeo:", txtRedondeo}}),
                    1);
  auto* ld = new QHBoxLayout(detalle);
  ld->addWidget(lstDetalle, 1);
  ld->addWidget(importes);
  pgeDetalles->addTab(detalle, QStringLiteral("Detalle de Venta"));

  // "Tipos de Pagos".
  auto* pagos = new QWidget;
  // Shows the payments in the order MuestraVenta read them; the "No. Factura" column holds the
  // reference stored with the payment.
  modeloPagos_ = new TModeloLista(
      this, {{QStringLiteral("No. Factura"), [this](int r) { return FPagos[size_t(r)]->Factura; }},
             {QStringLiteral("Importe"), [this](int r) { return Importe(FPagos[size_t(r)]->Importe); }, true},
             {QStringLiteral("Tipo de Pago"), [this](int r) { return FPagos[size_t(r)]->Nombre; }}});
  lstTipoPago = CreaLista(pagos, "lstTipoPago", modeloPagos_);
  modeloComprobantes_ = new TModeloLista(
      this, {{QStringLiteral("Comprobante"), [this](int r) { return FComprobantes[size_t(r)]->Tipo; }},
             {QStringLiteral("Numero"), [this](int r) { return QString::number(FComprobantes[size_t(r)]->Numero); }, true},
             {QStringLiteral("Estatus"),
              [this](int r) { return ConsultaventaTypes::TextoEstatusComprobante(FComprobantes[size_t(r)]->Estatus); }}});
  lstComprobantes = CreaLista(pagos, "lstComprobantes", modeloComprobantes_);
  auto* lp = new QHBoxLayout(pagos);
  lp->addWidget(lstTipoPago, 1);
  lp->addWidget(lstComprobantes, 1);
  pgeDetalles->addTab(pagos, QStringLiteral("Tipos de Pagos"));

  // "Folio Fiscal". Its invoice buttons have nothing behind them here and stay disabled.
  auto* folios = new QWidget;
  modeloFolios_ = new TModeloLista(
      this, {{QStringLiteral("Fecha"),
              [this](int r) { return ui::FormatDateTime(QStringLiteral("mm/dd/yyyy"), FoliosManager.Items(r)->Fecha); }},
             {QStringLiteral("Hora"),
              [this](int r) { return ui::FormatDateTime(QStringLiteral("hh:nn"), FoliosManager.Items(r)->Hora); }},
             {QStringLiteral("Folio Fiscal"), [this](int r) { return FoliosManager.Items(r)->FolioFical; }}});
  lstFolioFiscal = CreaLista(folios, "lstFolioFiscal", modeloFolios_);
  btnGenerarFactura = ui::Boton(folios, QStringLiteral("Generar Factura de esta venta"), QStringLiteral("btnGenerarFactura"));
  btnCancelarFactura = ui::Boton(folios, QStringLiteral("Cancelar Factura seleccionada"), QStringLiteral("btnCancelarFactura"));
  btnVistaPreviaFactura = ui::Boton(folios, QStringLiteral("Vista Previa de la Factura seleccionada"), QStringLiteral("btnVistaPreviaFactura"));
  auto* lf = new QHBoxLayout(folios);
  lf->addWidget(lstFolioFiscal, 1);
  auto* bf = new QVBoxLayout;
  for (QPushButton* b : {btnGenerarFactura, btnCancelarFactura, btnVistaPreviaFactura}) {
    b->setEnabled(false);
    bf->addWidget(b);
  }
  bf->addStretch();
  lf->addLayout(bf);
  pgeDetalles->addTab(folios, QStringLiteral("Folio Fiscal"));

  // "Numeros de Serie".
  auto* series = new QWidget;
  modeloSeries_ = new TModeloLista(
      this, {{QStringLiteral("Artículo"), [this](int r) { return NumerosSerieManager.Items(r)->Descripcion; }},
             {QStringLiteral("Números de Serie"), [this](int r) { return NumerosSerieManager.Items(r)->NumeroSerie; }}});
  lstNumerosSerie = CreaLista(series, "lstNumerosSerie", modeloSeries_);
  btnImprimirNumerosSerie = ui::Boton(series, QStringLiteral("Imprimir Números de Serie"), QStringLiteral("btnImprimirNumerosSerie"));
  btnCapturarNumerosSerie = ui::Boton(series, QStringLiteral("Capturar Números de Serie"), QStringLiteral("btnCapturarNumerosSerie"));
  btnCapturarNumerosSerie->setEnabled(false);
  auto* ls = new QHBoxLayout(series);
  ls->addWidget(lstNumerosSerie, 1);
  auto* bs = new QVBoxLayout;
  bs->addWidget(btnImprimirNumerosSerie);
  bs->addWidget(btnCapturarNumerosSerie);
  bs->addStretch();
  ls->addLayout(bs);
  pgeDetalles->addTab(series, QStringLiteral("Numeros de Serie"));

  auto* l = new QVBoxLayout(tab);
  l->addWidget(venta);
  l->addWidget(pgeDetalles, 1);

  connect(txtClienteSubEditButton0, &QToolButton::clicked, this, [this] { ProtegeAccion([this] { txtClienteSubEditButton0Click(); }); });
  connect(btnImprimirNumerosSerie, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnImprimirNumerosSerieClick(); }); });
  return tab;
}

// --- Creation, first show, settings -------------------------------------------------------

void TfrmVentasConsulta::FormCreate() {
  // Must come first: ticking the boxes below emits toggled, and cmbComprobanteChange would query
  // the numbering before the window is ready if this were true.
  IsShowing = false;
  // The user is fixed when the window is created. Changing the customer of a sale asks for leave
  // on behalf of this user, even if the program's current user changes afterwards.
  iUsuario = rezConsts::iUsuarioActual;
  const QDateTime ahora = QDateTime::currentDateTime();
  // Both pickers start at the same moment, and Filtros takes only the date part, so the first
  // search covers today.
  dtInicio->setDateTime(ahora);
  dtFinal->setDateTime(ahora);
  pgeDetalles->setCurrentIndex(0);
  chkFecha->setChecked(true);
  chkCaja->setChecked(true);
  chkComprobante->setChecked(true);
  txtClienteBusq->clear();
  db::TZQuery& q = dm::dmDatos->qryModifica;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT nombre FROM clientes"));
  q.Open();
  // Loads every customer name once. Filling the combo box selects its first name, which the two
  // lines after the loop undo, so that the criterion starts empty.
  for (; !q.Eof(); q.Next()) txtClienteBusq->addItem(q.Fields(0).AsString().trimmed());
  q.Close();
  txtClienteBusq->setCurrentIndex(-1);
  txtClienteBusq->setEditText(QString());
}

void TfrmVentasConsulta::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends this event each time the window appears again, for example on coming back to its tab.
  // The flag keeps FormShow from setting the box numbers back over what the user typed.
  if (!IsShowing) ProtegeAccion([this] { FormShow(); });
}

void TfrmVentasConsulta::FormShow() {
  if (IsShowing) return;
  // The box numbers are written before the numbering check, which decides whether the box filter
  // can be used at all.
  CargaCaja();
  VerificaNumeracionGlobal();
  // Set last on purpose of order: VerificaNumeracionGlobal ticks the box filter while this is
  // still false, and if a query above throws, the flag stays false and the next show tries again.
  IsShowing = true;
}

void TfrmVentasConsulta::CargaCaja() {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  const QString caja = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()).trimmed();
  // With no box configured, 1 is used. The text passes through a number, so "03" becomes "3", and
  // a text that is no number becomes "0".
  const QString valor = caja.isEmpty() ? QStringLiteral("1") : QString::number(caja.toInt());
  // The same value at both ends limits the search to the configured box until the user widens it.
  txtCajaIni->setText(valor);
  txtCajaFin->setText(valor);
}

// Finds out whether the chosen document type is numbered across all boxes and fits the box
// controls to the answer, which stays in sGlobal. With "S" the box filter is unticked and locked,
// and the box field of the data tab is hidden; with any other value they are available.
void TfrmVentasConsulta::VerificaNumeracionGlobal() {
  // With the type criterion off there is no type to ask about, so sGlobal and the controls stay as
  // they are.
  if (!chkComprobante->isChecked()) return;
  const QString tipo = cmbComprobante->currentText();
  // The column is one of the fixed type names of the list, never typed text.
  if (tipo != QLatin1String("PAGARE") && !ConsultaventaTypes::LetraComprobante(tipo).isEmpty()) {
    db::TZQuery& q = dm::dmDatos->qryConsulta;
    q.Close();
    // A column name cannot be a bound parameter, so it is joined to the text. With TICKET chosen
    // the statement is SELECT TICKETGLOBAL AS Aglobal FROM config, so each listed type with a
    // letter needs such a column.
    q.SQL.setText(QStringLiteral("SELECT ") + tipo + QStringLiteral("GLOBAL AS Aglobal FROM config"));
    q.Open();
    // Without a row in config the answer is empty, which counts as numbering per box.
    sGlobal = q.Eof() ? QString() : q.FieldByName(QStringLiteral("Aglobal")).AsString().trimmed();
    q.Close();
  } else {
    // No type chosen, or one that has no letter: treated as numbered per box, without a query.
    sGlobal = QStringLiteral("N");
  }
  if (sGlobal == QLatin1String("S")) {
    chkCaja->setChecked(false);
    chkCaja->setEnabled(false);
    txtCaja->setEnabled(false);
    txtCaja->setVisible(false);
    lblCaja->setVisible(false);
  } else {
    // Back from a type numbered over every box: the box filter comes back ticked.
    if (!chkCaja->isEnabled() || !IsShowing) chkCaja->setChecked(true);
    // Has to follow the test above, which reads the enabled state to learn that the previous type
    // was global. Between two types numbered per box the control was already enabled, so a filter
    // the user unticked stays unticked.
    chkCaja->setEnabled(true);
    txtCaja->setEnabled(true);
    txtCaja->setVisible(true);
    lblCaja->setVisible(true);
  }
}

void TfrmVentasConsulta::cmbComprobanteChange() {
  // The numbering scope follows the chosen type, so the box filter fits it; without a type
  // the box filter may be used.
  if (!IsShowing) return;
  // With the type criterion off the box filter is released but not ticked; whether to use it is
  // left to the user.
  if (chkComprobante->isChecked()) VerificaNumeracionGlobal();
  else chkCaja->setEnabled(true);
}

// The constructor does not call this. Until it runs, the payment types are not loaded and the
// default document type is not applied.
void TfrmVentasConsulta::InicializaModulo() {
  // Works before or after the first show. Before it, FormShow reads the type chosen here; after
  // it, the change of index reaches cmbComprobanteChange, which checks the numbering at once.
  CargaConfiguracion();
  CargaTiposPago();
  pgeGeneral->setCurrentWidget(tabBusqueda);
}

void TfrmVentasConsulta::CargaConfiguracion() {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // A tab has no place of its own: Posx and Posy are kept as they were stored.
  const QString orden = ini.ReadString(kSeccion, QStringLiteral("Orden"), QString());
  // Nothing stored keeps the first option, ticked when the controls were created. A number that no
  // option has gives a null button and is ignored; a text that is no number counts as 0.
  if (!orden.isEmpty())
    if (QAbstractButton* b = rdgOrdenItems->button(orden.toInt())) b->setChecked(true);
  db::TZQuery& q = dm::dmDatos->qryConsulta;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT * FROM config"));
  q.Open();
  const QString letra = q.Eof() ? QString() : q.FieldByName(QStringLiteral("comprobantedef")).AsString().trimmed();
  q.Close();
  // findText returns -1 for a name that is not in the list, which leaves the combo box without a
  // choice.
  cmbComprobante->setCurrentIndex(cmbComprobante->findText(ConsultaventaTypes::NombreComprobanteDefault(letra)));
}

void TfrmVentasConsulta::CargaTiposPago() {
  cmbTipoPago->clear();
  db::TZQuery& q = dm::dmDatos->qryConsulta;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT nombre FROM tipopago ORDER BY nombre"));
  q.Open();
  for (; !q.Eof(); q.Next()) cmbTipoPago->addItem(q.Fields(0).AsString().trimmed());
  q.Close();
  // The first name is chosen only if the criterion is ticked and there are names; otherwise the
  // selection made by filling the list is taken back.
  cmbTipoPago->setCurrentIndex(chkTipoPago->isChecked() && cmbTipoPago->count() ? 0 : -1);
}

void TfrmVentasConsulta::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TfrmVentasConsulta::FormClose() {
  // The settings are written once, however many times the window is closed.
  if (FCerrado) return;
  FCerrado = true;
  // A configuration file that cannot be written is reported here, and the error goes no further,
  // so closeEvent can finish and the window still closes.
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    // Writes back the value already stored. The current position serves only as the default when
    // the key does not exist yet, and the same goes for Posx.
    ini.WriteString(kSeccion, QStringLiteral("Posy"), ini.ReadString(kSeccion, QStringLiteral("Posy"), QString::number(y())));
    ini.WriteString(kSeccion, QStringLiteral("Posx"), ini.ReadString(kSeccion, QStringLiteral("Posx"), QString::number(x())));
    // checkedId is -1 when no option is ticked; 0 is stored then, so the file always holds the
    // number of an option.
    ini.WriteString(kSeccion, QStringLiteral("Orden"), QString::number(std::max(0, rdgOrdenItems->checkedId())));
  } catch (const std::exception& e) {
    rezFunc::MuestraErrorAplicacion(e);
  }
}

// --- Filters ------------------------------------------------------------------------------

void TfrmVentasConsulta::btnSearchCodigoClick() {
  ArticuloBusq::TfrmArticuloBusq dlg(this);
  dlg.ShowModal();
  // The dialog object is still alive after ShowModal returns, so its answer can be read. When
  // nothing was chosen, the code typed before is kept.
  if (dlg.bSelec) txtArticulo->setText(dlg.GetCodigo());
}

void TfrmVentasConsulta::dtInicioCloseUp() { ConsultasComun::ReglaTreintaDias(dtInicio, dtFinal); }

// Empties the article, user and customer texts and puts the box and document number ranges at 1 to
// 1. The ticks, dates, totals, combo choices and the rows already listed stay as they are.
void TfrmVentasConsulta::btnLimpiarClick() {
  txtArticulo->clear();
  txtUsuarioBusq->clear();
  // The names are not loaded again while the window is open; a typed name still filters.
  txtClienteBusq->clear();
  txtClienteBusq->setEditText(QString());
  for (QLineEdit* e : {txtCajaIni, txtCajaFin, txtCompIni, txtCompFin}) e->setText(QStringLiteral("1"));
}

// Only a ticked criterion sets its filter, and one that is not set adds nothing to the query.
// Ticked but empty is treated in two ways: code, customer and status are then left out, while
// type, payment type and user are still passed on with the empty text.
TFiltros TfrmVentasConsulta::Filtros() const {
  TFiltros f;
  if (chkArticulo->isChecked() && !txtArticulo->text().isEmpty()) f.Codigo = txtArticulo->text();
  if (chkCaja->isChecked()) f.Cajas = std::pair{Entero(txtCajaIni), Entero(txtCajaFin)};
  if (chkCliente->isChecked() && !txtClienteBusq->currentText().isEmpty()) f.Cliente = txtClienteBusq->currentText();
  // The column holds one letter, so CANCELADA is sent as C.
  if (chkEstatus->isChecked() && !cmbEstatus->currentText().isEmpty()) f.Estatus = cmbEstatus->currentText().left(1);
  // Only the days are passed on; the time of day held by the pickers plays no part.
  if (chkFecha->isChecked()) f.Fechas = std::pair{dtInicio->date(), dtFinal->date()};
  if (chkNoComp->isChecked()) f.Numeros = std::pair{Entero(txtCompIni), Entero(txtCompFin)};
  if (chkComprobante->isChecked()) f.Tipo = ConsultaventaTypes::LetraComprobante(cmbComprobante->currentText());
  if (chkTipoPago->isChecked()) f.TipoPago = cmbTipoPago->currentText();
  if (chkUsuario->isChecked()) f.Usuario = txtUsuarioBusq->text();
  // An empty field counts as 0: with no start and 500 as the end, the range is 0 to 500. Text that
  // is no amount would fall to 0 here as well, which btnBuscarClick prevents by refusing it before
  // it calls this method.
  if (chkTotal->isChecked())
    f.Totales = std::pair{ui::TryStrToCurr(txtTotalIni->text()).value_or(Currency()),
                          ui::TryStrToCurr(txtTotalFin->text()).value_or(Currency())};
  return f;
}

// --- Search -------------------------------------------------------------------------------

void TfrmVentasConsulta::btnBuscarClick() {
  // A total that is no amount (a comma out of place, more than an amount holds) would search
  // as 0 and list nothing, as though no sale were in range: it is said instead. Empty is 0.
  if (chkTotal->isChecked())
    for (QLineEdit* e : {txtTotalIni, txtTotalFin}) {
      // The loop stops at the first bad field and returns before anything is cleared, so the
      // earlier result stays on screen while the text is corrected.
      const QString texto = e->text().trimmed();
      if (texto.isEmpty() || ui::TryStrToCurr(texto)) continue;
      ui::MessageBox(QStringLiteral("'%1' no es un importe válido").arg(texto), ui::kError, ui::MB_OK | ui::MB_ICONERROR);
      e->setFocus();
      e->selectAll();
      return;
    }
  // The old rows go before the query runs. If the search throws, the window shows an empty list
  // with count and sums to match, and not old rows under new criteria. The list has to be told at
  // once, because its cells read FFilas directly.
  FFilas.clear();
  modeloVentas_->Refresca(0);
  btnBuscar->setFocus();
  txtRegistros->setText(QStringLiteral("0"));
  SumaTotales();
  FFilas = BuscaVentas(dm::dmDatos->qryListados, Filtros());
  modeloVentas_->Refresca(int(FFilas.size()));
  // Called directly and not left to currentChanged, so the PDF action fits the new list even if
  // that signal was not emitted.
  lstVentasChange();
  txtRegistros->setText(QString::number(FFilas.size()));
  SumaTotales();
  // With the focus on the list, Enter loads the focused sale. The focus is left alone when the
  // other tab is in front.
  if (pgeGeneral->currentWidget() == tabBusqueda) lstVentas->setFocus();
}

// Passes plain pointers, so FFilas keeps the rows, and leaves to ConsultaventaTypes how they are
// added up. It must run again after each change to FFilas, or the sums would belong to an earlier
// list.
void TfrmVentasConsulta::SumaTotales() {
  std::vector<const TConsultaItem*> filas;
  filas.reserve(FFilas.size());
  for (const auto& f : FFilas) filas.push_back(f.get());
  const ConsultaventaTypes::TSumas s = ConsultaventaTypes::SumaTotales(filas);
  txtSumaSubTotal->setText(Importe(s.SubTotal));
  txtSumaIva->setText(Importe(s.Iva));
  txtSumaIeps->setText(Importe(s.Ieps));
  txtSumaTotal->setText(Importe(s.Total));
}

void TfrmVentasConsulta::lstVentasChange() {
  const TConsultaItem* f = FilaEnfocada();
  // The PDF hook exports quotations, type C, so the action is available for those alone and never
  // without a focused row.
  mnuGuardarPDF->setEnabled(f && f->Tipo == QLatin1String("C"));
}

// --- Loading a sale -----------------------------------------------------------------------

void TfrmVentasConsulta::btnSeleccionarClick() {
  const TConsultaItem* f = FilaEnfocada();
  if (!f) return;
  // From here on iClave names the loaded sale. The three loaders below filter by it, and so do the
  // customer change and the printing of serial numbers later on, whatever row is focused by then.
  iClave = f->Clave;
  MuestraVenta();
  CargaFoliosFiscales();
  CargaNumerosSerie();
}

void TfrmVentasConsulta::MuestraVenta() {
  // Each container is emptied together with its model, so no cell is drawn from a row that no
  // longer exists. All of this happens before the sale is looked up, so a sale that is not found
  // leaves these lists empty.
  FPagos.clear();
  modeloPagos_->Refresca(0);
  FComprobantes.clear();
  modeloComprobantes_->Refresca(0);
  ArticulosManager.Clear();
  modeloDetalle_->Refresca(0);

  db::TZQuery& q = dm::dmDatos->qryConsulta;
  // Runs a statement with one parameter on the shared query and leaves it open for the caller to
  // read and close. Every use drops the previous result, so values needed later must have been
  // copied out first.
  auto abre = [&q](const QString& sql, const char* param, const QVariant& valor) {
    q.Close();
    q.SQL.setText(sql);
    q.ParamByName(QLatin1String(param)).setValue(valor);
    q.Open();
  };
  abre(QStringLiteral("SELECT * FROM ventas WHERE clave = :clave"), "clave", iClave);
  // The sale may have gone since the search. The window then stays on the search tab and nothing
  // more is read here.
  if (q.Eof()) {
    q.Close();
    return;
  }
  pgeGeneral->setCurrentWidget(tabDatos);
  // The three keys are kept in variables because the name lookups further down reuse the same
  // query, and this row is lost at that point.
  const int cliente = q.FieldByName(QStringLiteral("cliente")).AsInteger();
  const int usuario = q.FieldByName(QStringLiteral("usuario")).AsInteger();
  const int vendedor = q.FieldByName(QStringLiteral("vendedor")).AsInteger();
  txtCaja->setText(q.FieldByName(QStringLiteral("caja")).AsString());
  txtFechaCap->setText(ui::FormatDateTime(ui::ShortDateFormat(), q.FieldByName(QStringLiteral("fecha")).AsDate()));
  txtHora->setText(ui::FormatDateTime(ui::LongTimeFormat(), q.FieldByName(QStringLiteral("hora")).AsTime()));
  const Currency iva = q.FieldByName(QStringLiteral("iva")).AsCurrency();
  const Currency ieps = q.FieldByName(QStringLiteral("ieps")).AsCurrency();
  const Currency total = q.FieldByName(QStringLiteral("total")).AsCurrency();
  txtIva->setText(Importe(iva));
  txtIeps->setText(Importe(ieps));
  txtTotal->setText(Importe(total));
  // Worked out the same way as the Subtotal column of the search: with a total of 116.00, VAT of
  // 16.00 and IEPS of 0.00 it shows 100.00.
  txtSubtotal->setText(Importe(total - (ieps + iva)));
  q.Close();
  // The table name is joined to the text, so it may only be one of the fixed names passed below;
  // the key is bound. A key without a row gives an empty name.
  auto nombre = [&](const QString& tabla, int clave) {
    abre(QStringLiteral("SELECT nombre FROM ") + tabla + QStringLiteral(" WHERE clave = :clave"), "clave", clave);
    const QString n = q.Eof() ? QString() : Recorta(q.Fields(0).AsString());
    q.Close();
    return n;
  };
  txtCliente->setText(nombre(QStringLiteral("clientes"), cliente));
  txtUsuario->setText(nombre(QStringLiteral("usuarios"), usuario));
  txtVendedor->setText(nombre(QStringLiteral("vendedores"), vendedor));

  abre(QStringLiteral("SELECT t.nombre, v.importe, v.referencia\nFROM ventaspago v\n"
                      "LEFT JOIN tipopago t ON( v.tipopago = t.clave)\nWHERE v.venta = :venta"),
       "venta", iClave);
  // Read by position: name, amount, reference. The left join keeps a payment whose type no longer
  // exists, so the list still accounts for its amount.
  for (; !q.Eof(); q.Next()) {
    auto p = std::make_unique<TTipoPagoItem>();
    p->Nombre = Recorta(q.Fields(0).AsString());
    p->Importe = q.Fields(1).AsCurrency();
    p->Factura = Recorta(q.Fields(2).AsString());
    FPagos.push_back(std::move(p));
  }
  q.Close();
  modeloPagos_->Refresca(int(FPagos.size()));

  // Lists every document of the sale whatever its status, cancelled ones included, unlike the
  // search, where filters may have left some out.
  abre(QStringLiteral("SELECT tipo, numero, estatus FROM comprobantes WHERE venta = :venta"), "venta", iClave);
  for (; !q.Eof(); q.Next()) {
    auto c = std::make_unique<TComprobanteItem>();
    c->Tipo = ConsultaventaTypes::NombreComprobante(q.Fields(0).AsString().trimmed());
    c->Numero = q.Fields(1).AsInteger();
    c->Estatus = q.Fields(2).AsString().trimmed();
    FComprobantes.push_back(std::move(c));
  }
  q.Close();
  modeloComprobantes_->Refresca(int(FComprobantes.size()));

  // The loop below reads these columns by number and not in this order: 0 to 3 are quantity,
  // price, discount and VAT, 4 and 5 the article's Use_SN and Tipo, 6 to 8 key, description and
  // unit. ORDER BY d.orden sets the order of the lines on screen.
  const QString lineas = QStringLiteral(
      "SELECT d.cantidad, d.precio, d.descuento, d.iva, a.Use_SN, a.Tipo,\n"
      "a.clave, a.desc_larga,u.nombre as unidad FROM ventasdet d\n"
      "LEFT JOIN articulos a ON d.articulo = a.clave\n"
      "LEFT JOIN unidades u ON d.unidad=u.clave\n"
      "WHERE d.juego = 0 AND d.venta = :venta ORDER BY d.orden");
  dmLogUnit::GuardaLogDepuracion(lineas.split(QLatin1Char('\n')));
  abre(lineas, "venta", iClave);
  // Runs parallel to ArticulosManager: each pass of the loop adds one entry to both, so the same
  // index means the same line when the amounts are worked out below.
  std::vector<VentasTypes::TLineaGuardada> guardadas;
  for (; !q.Eof(); q.Next()) {
    VentasTypes::TArticuloItem* a = ArticulosManager.Add();
    a->Clave = q.Fields(6).AsInteger();
    a->Articulo = q.Fields(7).AsString();
    a->Cantidad = q.Fields(0).AsCurrency();
    a->Precio = q.Fields(1).AsCurrency();
    a->NombreUnidad = q.Fields(8).AsString();
    a->Descuento = q.Fields(2).AsCurrency();
    a->IVA = q.Fields(3).AsCurrency();
    a->UseSN = q.Fields(4).AsString().trimmed() == QLatin1String("1");
    // Tipo is null when the article of the line no longer exists, since the join keeps the line,
    // or when the article has none. The value 3 is used then.
    a->Tipo = q.Fields(5).IsNull() ? 3 : q.Fields(5).AsInteger();
    guardadas.push_back({a->Tipo, a->Cantidad, a->Precio, a->Descuento});
  }
  q.Close();
  // Each line at the amount the sale priced, stored and printed, its bulk lines rounded to
  // halves when the sale rounded them.
  const bool redondeo = VentaDetalle::RedondeoDeVenta(dm::dmDatos->sqlBase, iClave);
  // The amounts are filled in a second pass, once the query is closed and the rounding of the sale
  // is known. The model is refreshed only after it, so the list does not show lines without their
  // amount.
  for (int i = 0; i < ArticulosManager.Count(); ++i)
    ArticulosManager.Items(i)->Importe = VentasTypes::ImporteGuardado(guardadas[size_t(i)], redondeo);
  modeloDetalle_->Refresca(ArticulosManager.Count());
}

// Lists all electronic invoices of the loaded sale, whereas a search row carries only the latest
// one. It relies on iClave being set, and clears the list first so that the invoices of the sale
// shown before do not remain.
void TfrmVentasConsulta::CargaFoliosFiscales() {
  FoliosManager.Clear();
  modeloFolios_->Refresca(0);
  db::TZQuery& q = dm::dmDatos->qryConsulta;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT Clave, NombreFactura, UUID, Fecha, Hora\nFROM Facturas\nWHERE Venta = :venta"));
  q.ParamByName(QStringLiteral("venta")).setValue(iClave);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TFolioFiscalItem* f = FoliosManager.Add();
    f->ClaveFactura = q.Fields(0).AsInteger();
    f->RutaFactura = q.Fields(1).AsString().trimmed();
    f->FolioFical = q.Fields(2).AsString().trimmed();
    f->Fecha = q.Fields(3).AsDateTime();
    f->Hora = q.Fields(4).AsDateTime();
  }
  q.Close();
  modeloFolios_->Refresca(FoliosManager.Count());
}

// Loads the serial numbers registered for the sale in iClave. The fields are read by position, and
// the left join keeps a number whose article has been deleted, though its description is then
// missing.
void TfrmVentasConsulta::CargaNumerosSerie() {
  NumerosSerieManager.Clear();
  modeloSeries_->Refresca(0);
  db::TZQuery& q = dm::dmDatos->qryConsulta;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT a.Desc_Larga, a.Clave as CveArticulo, ns.Articulo,\nns.sn, ns.Venta, ns.Estatus\n"
                               "FROM NumerosSerie ns\nLEFT JOIN Articulos a ON(ns.Articulo = a.Clave)\nWHERE ns.Venta = :venta"));
  q.ParamByName(QStringLiteral("venta")).setValue(iClave);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    TNumeroSerieItem* n = NumerosSerieManager.Add();
    n->Venta = q.Fields(4).AsInteger();
    n->NumeroSerie = q.Fields(3).AsString().trimmed();
    n->Articulo = q.Fields(1).AsInteger();
    n->Descripcion = q.Fields(0).AsString().trimmed();
  }
  q.Close();
  modeloSeries_->Refresca(NumerosSerieManager.Count());
}

// --- Actions ------------------------------------------------------------------------------

void TfrmVentasConsulta::btnReimprimirClick() {
  const TConsultaItem* f = FilaEnfocada();
  if (!f || f->Tipo.isEmpty()) return;
  // The type is reduced to its letter, which is used for the test below, for the question about
  // the document and for the name given to the printing hook.
  const QString letra = f->Tipo.left(1);
  // Adjustments, invoices and orders have no reprint here.
  static const QStringList kImprimibles = {QStringLiteral("T"), QStringLiteral("N"), QStringLiteral("C"),
                                           QStringLiteral("D"), QStringLiteral("R")};
  // A type outside the list, or no printing hook installed, ends the action without a message.
  if (!kImprimibles.contains(letra) || !Ganchos().Reimprime) return;
  // The list may show a document that is no longer the active one of its sale (a cancelled
  // row, or one cancelled, renumbered or converted at any register since the search): its
  // printout would find nothing, or print an empty return, with nothing said.
  const QString motivo =
      VentaGuardado::MotivoSinReimpresion(dm::dmDatos->sqlBase, f->Comprobante, letra, f->Numero, f->Caja);
  // An empty reason means the document can be printed; any other text is shown to the user as it
  // comes.
  if (!motivo.isEmpty()) {
    ui::MessageBox(motivo, ui::kError, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  Ganchos().Reimprime(ConsultaventaTypes::NombreComprobante(letra), QString::number(f->Caja), QString::number(f->Numero), 0);
}

void TfrmVentasConsulta::txtClienteSubEditButton0Click() {
  // Holds the permission code and the user it is asked for. SolicitaAutorizacion receives a
  // pointer to Usuario, so a different user who grants the leave can be recorded, and the check
  // inside the transaction then concerns that person.
  Autoriza::TAutorizacion autorizacion{QStringLiteral("V02"), iUsuario};
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, QString(), false, &autorizacion.Usuario)) return;
  ClientesBusq::TfrmClientesBusq dlg(this);
  dlg.ShowModal();
  // Closing the search without a choice ends here, before the question and before anything is
  // written.
  if (!dlg.bSelec) return;
  if (ui::MessageBox(QStringLiteral("Desea cambiar el cliente de la venta?"), QStringLiteral("Cambio de Cliente"),
                     ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
    return;
  const int cliente = dlg.sClave.toInt();
  // Declared outside the try block because the field on screen is updated from it after the
  // transaction has ended.
  int cambiadas = 0;
  try {
    // The sale, its documents, the instalments of its credit and its layaway name the same
    // customer (VentaGuardado::CambiaClienteVenta): all change, or none; and only while the
    // leave still stands, since the search and the question may have stayed open while it was
    // taken away.
    db::TTransaccion tr(dm::dmDatos->sqlBase);
    // Comes before the first update and inside the transaction. If the leave has been withdrawn it
    // throws, the commit is never reached, and the sale keeps its customer.
    Autoriza::ConfirmaAutorizacion(dm::dmDatos->sqlBase, autorizacion);
    cambiadas = VentaGuardado::CambiaClienteVenta(dm::dmDatos->sqlBase, iClave, cliente);
    // The documents carry their own copy of the customer. It is changed in the same transaction,
    // so the sale and its documents cannot end up naming different ones.
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("UPDATE comprobantes SET cliente = :cliente\nWHERE venta = :clave"))
        .p(QStringLiteral("cliente"), cliente)
        .p(QStringLiteral("clave"), iClave)
        .Ejecuta();
    // Last step of the block: an exception in any statement above skips it, and the changes are
    // not committed. Errors other than a withdrawn leave pass through the catch below to
    // ProtegeAccion.
    tr.Commit();
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" No se cambió el cliente de la venta."),
                   QStringLiteral("Cambio de Cliente"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // With no sale loaded nothing changed, and the field keeps what it showed.
  if (cambiadas > 0) txtCliente->setText(dlg.sCliente.trimmed());
}

void TfrmVentasConsulta::btnImprimirNumerosSerieClick() {
  // Prints for the loaded sale in iClave, not for the row focused in the search list.
  if (Ganchos().ImprimeNumerosSerie) Ganchos().ImprimeNumerosSerie(iClave);
}

void TfrmVentasConsulta::mnuHabilitarSeleccionMultipleClick() {
  // QAction toggles its own check mark before this runs.
  lstVentas->setSelectionMode(mnuHabilitarSeleccionMultiple->isChecked() ? QAbstractItemView::ExtendedSelection
                                                                          : QAbstractItemView::SingleSelection);
  // Changing the mode does not reduce what is already selected. With rows 2, 5 and 9 selected and
  // 5 current, only 5 stays selected; otherwise ExportaExcel would still write all three in single
  // selection mode.
  if (!mnuHabilitarSeleccionMultiple->isChecked()) {
    const QModelIndex actual = lstVentas->currentIndex();
    lstVentas->clearSelection();
    if (actual.isValid()) lstVentas->selectionModel()->select(actual, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

// Asks for a file name to save under and returns an empty text when the user cancels; both callers
// take that as the sign to stop. It creates no file itself.
QString TfrmVentasConsulta::PideArchivo(const QString& Titulo, const QString& Filtro, const QString& Extension,
                                        const QString& Nombre) {
  QFileDialog dlg(this, Titulo);
  dlg.setObjectName(QStringLiteral("SaveDlg"));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  // A name that already exists is accepted without a question, so callers must not take the
  // returned path for a new file.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setNameFilter(Filtro);
  // Added when the name is typed without an extension: "ventas" becomes "ventas.xlsx" for the
  // Excel export.
  dlg.setDefaultSuffix(Extension);
  dlg.selectFile(Nombre);
  if (ui::ExecModal(dlg) != QDialog::Accepted) return {};
  const QStringList archivos = dlg.selectedFiles();
  return archivos.isEmpty() ? QString() : archivos.first();
}

void TfrmVentasConsulta::mnuExportarExcelClick() {
  const QString archivo =
      PideArchivo(QString(), QStringLiteral("Archivo de Excel (*.xlsx)"), QStringLiteral("xlsx"), QString());
  if (archivo.isEmpty()) return;
  ExportaExcel(archivo);
}

// Writes the selected rows, not the whole list, with values taken from FFilas and not from the
// visible cells. Dates, hours and amounts are therefore written through their typed methods and
// not as formatted text.
void TfrmVentasConsulta::ExportaExcel(const QString& Archivo) {
  xlsx::TLibro libro(Archivo);
  xlsx::THoja& hoja = libro.AgregaHoja(QStringLiteral("Ventas"));
  // The position of a title is its column number, and the calls in the loop below use the same
  // numbers, 0 to 10. Moving a title means moving its value too.
  const QStringList titulos = {QStringLiteral("Caja"),  QStringLiteral("Remision"), QStringLiteral("Fecha"),
                               QStringLiteral("Hora"),  QStringLiteral("Cliente"),  QStringLiteral("RFC"),
                               QStringLiteral("Estatus"), QStringLiteral("Subtotal"), QStringLiteral("Iva"),
                               QStringLiteral("Ieps"),  QStringLiteral("Total")};
  for (int c = 0; c < titulos.size(); ++c) hoja.Texto(0, c, titulos.at(c));
  // The selection comes in no fixed order. The set sorts the rows and drops repeats, so rows
  // picked as 7, 2 and 4 are written as 2, 4 and 7, in the order of the list.
  std::set<int> seleccion;
  for (const QModelIndex& i : lstVentas->selectionModel()->selectedRows()) seleccion.insert(i.row());
  // Row 0 holds the titles. The counter advances only after a row is written, so a selected row
  // that is skipped leaves no gap in the sheet.
  int fila = 1;
  for (int r : seleccion) {
    if (r < 0 || r >= int(FFilas.size())) continue;
    const TConsultaItem& f = *FFilas[size_t(r)];
    hoja.Entero(fila, 0, f.Caja);
    hoja.Entero(fila, 1, f.Numero);
    hoja.Fecha(fila, 2, f.Fecha);
    hoja.Hora(fila, 3, f.Hora);
    hoja.Texto(fila, 4, f.NombreCliente);
    hoja.Texto(fila, 5, f.RFC);
    // The status goes out as stored, not as the text the list shows for it.
    hoja.Texto(fila, 6, f.Estatus);
    hoja.Importe(fila, 7, f.Subtotal);
    hoja.Importe(fila, 8, f.IVA);
    hoja.Importe(fila, 9, f.IEPS);
    hoja.Importe(fila, 10, f.Total);
    ++fila;
  }
  // Called once all cells are in place; a row added after this line would not be part of what is
  // saved.
  libro.Guarda();
}

void TfrmVentasConsulta::mnuGuardarPDFClick() {
  const TConsultaItem* f = FilaEnfocada();
  if (!f) return;
  // Proposes a name made from the document number: number 152 gives "Cotización - 152.pdf".
  const QString archivo = PideArchivo(QStringLiteral("Guardar Orden de Servicio como PDF"),
                                      QStringLiteral("Archivos PDF (*.pdf)"), QStringLiteral("pdf"),
                                      QStringLiteral("Cotización - ") + QString::number(f->Numero) + QStringLiteral(".pdf"));
  if (archivo.isEmpty() || !Ganchos().ExportaCotizacionPDF) return;
  // This hook receives the type as the stored letter, while Reimprime gets the full name of the
  // type. Box and number are passed as text in both.
  Ganchos().ExportaCotizacionPDF(f->Tipo, QString::number(f->Caja), QString::number(f->Numero), archivo);
}

} // namespace ConsulVenta
