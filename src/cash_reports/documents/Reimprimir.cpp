/*
 * Finds issued documents and reprints them, gives them another number or customer, or turns a
 * ticket or note into an invoice. A search fills the list; choosing a row loads its document into
 * the Comprobante tab and remembers its key, letter, number and box. Print compares the fields
 * with that memory, asks for authorization, updates the database in one repeatable transaction,
 * and then prints, reloads the document and searches again. The reprint button bypasses the tab
 * and sends the row to its printout after one check. A menu action recomputes a sale's taxes.
 */
#include "cash_reports/documents/Reimprimir.h"

#include "cash_reports/documents/Reportes.h"
#include "catalogue/ImpuestosTypes.h"
#include "core/users/Autoriza.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"
#include "sales/ClientesBusq.h"
#include "sales/motor/VentaDetalle.h"
#include "sales/motor/VentasTypes.h"
#include "sales/motor/VentaGuardado.h"
#include "platform/ui/Listas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

using money::Currency;
using ReimprimirTypes::TDocumentoItem;
using rezFunc::Recorta;

namespace Reimprimir {

namespace {

const QString kSeccion = QStringLiteral("Reimprimir");
const QString kFormato = QStringLiteral("#,##0.00");
using ui::kError;

using dm::Conexion;

// Empty or unreadable text gives 0, which the rest of the code takes as "no number". The
// validators of the number fields stop at 999999999, which still fits an int.
int Entero(const QLineEdit* e) { return Recorta(e->text()).toInt(); }

QString Importe(Currency c) { return ui::FormatCurr(kFormato, c); }

void Error(const QString& texto) { ui::MessageBox(texto, kError, ui::MB_OK | ui::MB_ICONERROR); }

// The customer's name columns: the company name (empresa) the Comprobante tab shows and
// updates, and the name (nombre) a customer created there gets.
constexpr int kLargoEmpresa = 100;
constexpr int kLargoNombre = 75;
constexpr int kLargoCredencial = 30;

// Enter and Return.
bool EsEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

// --- Registration ------------------------------------------------------------------------

void Registra(Modulos::TRegistro& registro) {
  registro.Registra(kAccionMenu, [](Modulos::IAnfitrion& anfitrion) {
    TfrmReimprimir frm(anfitrion.VentanaPrincipal());
    frm.iUsuario = rezConsts::iUsuarioActual;
    frm.ShowModal();
  });
}

void MuestraReimprimir(QWidget* owner, int iCaja, int32_t iUsuario) {
  rezFunc::ProtegeAccion([&] {
    TfrmReimprimir frm(owner);
    // The constructor has already set the box from the configuration file, so 0 or a negative
    // value keeps that one. It has to be replaced before ShowModal, as FormShow copies iCaja into
    // the fields and starts the first search with it.
    if (iCaja > 0) frm.iCaja = iCaja;
    frm.iUsuario = iUsuario;
    frm.ShowModal();
  });
}

// --- Document list -----------------------------------------------------------------------

void TDocumentosModel::Clear() {
  // The reset pair tells the view to forget its indexes and its current row, so nothing in it
  // refers to the rows being freed.
  beginResetModel();
  items_.clear();
  endResetModel();
}

// Takes over the rows and frees the old ones. Pointers handed out by Item, and so by
// TfrmReimprimir::Actual, are good until the next Asigna or Clear.
void TDocumentosModel::Asigna(std::vector<std::unique_ptr<TDocumentoItem>> Items) {
  beginResetModel();
  items_ = std::move(Items);
  endResetModel();
}

// A row outside the list gives null, so data can be asked with an invalid index, whose row is -1.
const TDocumentoItem* TDocumentosModel::Item(int row) const {
  return row >= 0 && row < int(items_.size()) ? items_[size_t(row)].get() : nullptr;
}

// The list is flat: a valid parent is a row, and rows have no children. Without the test the tree
// view would offer the whole list again under each row.
int TDocumentosModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }
int TDocumentosModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TDocumentosModel::data(const QModelIndex& index, int role) const {
  const TDocumentoItem* item = Item(index.row());
  if (!item) return {};
  if (role == Qt::BackgroundRole) {
    // The legend's colours: active light blue, cancelled light red.
    static const QColor activa = ui::StringToColor(QStringLiteral("$00DCBFA5"));
    static const QColor cancelada = ui::StringToColor(QStringLiteral("$0099A7F7"));
    // The first letter decides: a status beginning with A gets the active colour, and anything
    // else, an empty one too, the cancelled colour.
    return item->Estatus().startsWith(QLatin1Char('A')) ? activa : cancelada;
  }
  if (role == Qt::TextAlignmentRole && (index.column() == colImporte || index.column() == colNumero))
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
  case colCaja: return QString::number(item->Caja());
  case colNumero: return QString::number(item->Numero());
  case colCliente: return item->NombreCliente();
  case colFecha: return item->Fecha();
  case colHora: return item->Hora();
  case colTipo: return ReimprimirTypes::NombreTipo(item->TipoDocumento());
  case colImporte: return Importe(item->Importe());
  default: return QString();
  }
}

QVariant TDocumentosModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Indexed by column number, so the titles must stay in the order of the model's column
  // constants; the first two columns have a blank title.
  static const char* const titulos[colCount] = {"", "", "Caja", "Número", "Cliente", "Fecha", "Hora",
                                                "Tipo de Docto.", "Importe"};
  return section >= 0 && section < colCount ? QString::fromUtf8(titulos[section]) : QVariant();
}

// --- Window ------------------------------------------------------------------------------

TfrmReimprimir::TfrmReimprimir(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmReimprimir"));
  setWindowTitle(QStringLiteral("Reimprimir comprobante"));
  // The controls and their connections come first: FormCreate fills the combo boxes and ticks
  // filters, and those ticks already run the handlers connected here.
  CreaControles();
  FormCreate();
}

TfrmReimprimir::~TfrmReimprimir() = default;

int TfrmReimprimir::ShowModal() { return ui::ExecModal(*this); }

void TfrmReimprimir::CreaControles() {
  auto edit = [this](QLineEdit*& e, const char* nombre, int largo, bool mayusculas) {
    e = new QLineEdit(this);
    e->setObjectName(QLatin1String(nombre));
    if (largo > 0) e->setMaxLength(largo);
    if (mayusculas) e->setValidator(new ui::TValidadorMayusculas(e));
  };
  auto numero = [this](QLineEdit*& e, const char* nombre) {
    e = new QLineEdit(this);
    e->setObjectName(QLatin1String(nombre));
    e->setValidator(new QIntValidator(0, 999999999, e));
  };
  auto soloLectura = [this](QLineEdit*& e, const char* nombre) {
    e = new QLineEdit(this);
    e->setObjectName(QLatin1String(nombre));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
  };
  auto check = [this](QCheckBox*& c, const QString& texto, const char* nombre) {
    c = new QCheckBox(texto, this);
    c->setObjectName(QLatin1String(nombre));
  };
  auto combo = [this](QComboBox*& c, const char* nombre) {
    c = new QComboBox(this);
    c->setObjectName(QLatin1String(nombre));
  };
  // The buddy makes the label's letter marked with & move the focus to that field.
  auto etiqueta = [this](const QString& texto, QWidget* buddy) {
    auto* l = new QLabel(texto, this);
    l->setBuddy(buddy);
    return l;
  };

  pgeGeneral = new QTabWidget(this);
  pgeGeneral->setObjectName(QStringLiteral("pgeGeneral"));
  tabDatos = new QWidget(pgeGeneral);
  tabDatos->setObjectName(QStringLiteral("tabDatos"));
  tabBusqueda = new QWidget(pgeGeneral);
  tabBusqueda->setObjectName(QStringLiteral("tabBusqueda"));
  pgeGeneral->addTab(tabDatos, QStringLiteral("Comprobante"));
  pgeGeneral->addTab(tabBusqueda, QStringLiteral("Busqueda"));

  // --- Busqueda ---
  grpBuscar = new QGroupBox(QStringLiteral("Buscar"), tabBusqueda);
  grpBuscar->setObjectName(QStringLiteral("grpBuscar"));
  check(ChkCaja, QStringLiteral("Caja:"), "ChkCaja");
  combo(cmbCaja, "cmbCaja");
  check(chkCliente, QStringLiteral("Cliente:"), "chkCliente");
  // The search boxes hold what the columns searched do (clientes.nombre, clientes.credencial).
  edit(txtClienteBusq, "txtClienteBusq", kLargoNombre, true);
  check(chkCredencial, QStringLiteral("Credencial:"), "chkCredencial");
  edit(txtCredencial, "txtCredencial", kLargoCredencial, true);
  check(chkEstatus, QStringLiteral("Estatus:"), "chkEstatus");
  combo(cmbEstatus, "cmbEstatus");
  cmbEstatus->addItems({QStringLiteral("ACTIVA"), QStringLiteral("CANCELADA")});
  check(chkFecha, QStringLiteral("Fecha:"), "chkFecha");
  dtInicio = new QDateEdit(this);
  dtInicio->setObjectName(QStringLiteral("dtInicio"));
  dtInicio->setCalendarPopup(true);
  dtInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  lblAl = new QLabel(QStringLiteral("al"), this);
  dtFinal = new QDateEdit(this);
  dtFinal->setObjectName(QStringLiteral("dtFinal"));
  dtFinal->setCalendarPopup(true);
  dtFinal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  check(chkNoComp, QStringLiteral("No. Comprob.:"), "chkNoComp");
  numero(txtCompIni, "txtCompIni");
  numero(txtCompFin, "txtCompFin");
  lblDesde = etiqueta(QStringLiteral("Desde:"), txtCompIni);
  lblHasta = etiqueta(QStringLiteral("Hasta:"), txtCompFin);
  check(chkComprobante, QStringLiteral("Comprobante:"), "chkComprobante");
  combo(cmbComprobante, "cmbComprobante");

  auto* filtros = new QGridLayout(grpBuscar);
  filtros->addWidget(ChkCaja, 0, 0);
  filtros->addWidget(cmbCaja, 0, 1);
  filtros->addWidget(chkCliente, 1, 0);
  filtros->addWidget(txtClienteBusq, 1, 1, 1, 4);
  filtros->addWidget(chkCredencial, 2, 0);
  filtros->addWidget(txtCredencial, 2, 1, 1, 4);
  filtros->addWidget(chkEstatus, 3, 0);
  filtros->addWidget(cmbEstatus, 3, 1);
  filtros->addWidget(chkFecha, 4, 0);
  filtros->addWidget(dtInicio, 4, 1);
  filtros->addWidget(lblAl, 4, 2);
  filtros->addWidget(dtFinal, 4, 3);
  filtros->addWidget(chkNoComp, 5, 0);
  auto* rango = new QHBoxLayout;
  rango->addWidget(lblDesde);
  rango->addWidget(txtCompIni);
  rango->addWidget(lblHasta);
  rango->addWidget(txtCompFin);
  filtros->addLayout(rango, 5, 1, 1, 4);
  filtros->addWidget(chkComprobante, 6, 0);
  filtros->addWidget(cmbComprobante, 6, 1);
  filtros->setColumnStretch(4, 1);

  btnSeleccionar = ui::Boton(this, QStringLiteral("Seleccionar"), QStringLiteral("btnSeleccionar"));
  btnBuscar = ui::Boton(this, QStringLiteral("Buscar"), QStringLiteral("btnBuscar"));
  btnLimpiar = ui::Boton(this, QStringLiteral("Limpiar"), QStringLiteral("btnLimpiar"));
  btnReimprimir = ui::Boton(this, QStringLiteral("Reimprimir"), QStringLiteral("btnReimprimir"));
  soloLectura(txtRegistros, "txtRegistros");
  txtRegistros->setMaximumWidth(80);

  modelo_ = new TDocumentosModel(this);
  lstComprobantes = new QTreeView(this);
  lstComprobantes->setObjectName(QStringLiteral("lstComprobantes"));
  lstComprobantes->setModel(modelo_);
  ui::ConfiguraLista(lstComprobantes);
  lstComprobantes->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  lstComprobantes->setColumnWidth(TDocumentosModel::colVacia0, 8);
  lstComprobantes->setContextMenuPolicy(Qt::CustomContextMenu);

  mnuComprobante = new QMenu(this);
  mnuComprobante->setObjectName(QStringLiteral("mnuComprobante"));
  mnuUpdateVenta = mnuComprobante->addAction(QStringLiteral("Actualizar Impuestos de la venta"));
  mnuUpdateVenta->setObjectName(QStringLiteral("mnuUpdateVenta"));
  mnuRegenerarVenta = mnuComprobante->addAction(QStringLiteral("Regenerar Factura"));
  mnuRegenerarVenta->setObjectName(QStringLiteral("mnuRegenerarVenta"));

  auto* botonesBusqueda = new QVBoxLayout;
  botonesBusqueda->addWidget(btnSeleccionar);
  botonesBusqueda->addWidget(btnBuscar);
  botonesBusqueda->addWidget(btnLimpiar);
  botonesBusqueda->addWidget(btnReimprimir);
  botonesBusqueda->addStretch();
  auto* registros = new QHBoxLayout;
  registros->addWidget(etiqueta(QStringLiteral("Registros:"), txtRegistros));
  registros->addWidget(txtRegistros);
  botonesBusqueda->addLayout(registros);
  auto* arriba = new QHBoxLayout;
  arriba->addWidget(grpBuscar, 1);
  arriba->addLayout(botonesBusqueda);
  auto* busqueda = new QVBoxLayout(tabBusqueda);
  busqueda->addLayout(arriba);
  busqueda->addWidget(lstComprobantes, 1);

  // --- Comprobante ---
  auto* grpAnterior = new QGroupBox(QStringLiteral("Comprobante anterior"), tabDatos);
  combo(cmbCompAnt, "cmbCompAnt");
  numero(txtNumeroAnt, "txtNumeroAnt");
  numero(txtCaja, "txtCaja");
  auto* anterior = new QGridLayout(grpAnterior);
  anterior->addWidget(etiqueta(QStringLiteral("Co&mprobante:"), cmbCompAnt), 0, 0);
  anterior->addWidget(cmbCompAnt, 0, 1);
  anterior->addWidget(etiqueta(QStringLiteral("Núm&ero:"), txtNumeroAnt), 0, 2);
  anterior->addWidget(txtNumeroAnt, 0, 3);
  anterior->addWidget(etiqueta(QStringLiteral("Ca&ja:"), txtCaja), 0, 4);
  anterior->addWidget(txtCaja, 0, 5);

  // Each field holds as much as the customer's column it shows and saves: a stored value is
  // shown whole and written back as it was. The name is the company name (empresa) it is
  // looked up by and updated in.
  auto* grpCliente = new QGroupBox(QStringLiteral("Cliente"), tabDatos);
  edit(txtNombre, "txtNombre", kLargoEmpresa, true);
  edit(txtRFC, "txtRFC", 13, true);
  combo(cmbCategorias, "cmbCategorias");
  btnBuscarCliente = ui::Boton(this, QStringLiteral("..."), QStringLiteral("btnBuscarCliente"));
  auto* cliente = new QGridLayout(grpCliente);
  cliente->addWidget(etiqueta(QStringLiteral("Nom&bre:"), txtNombre), 0, 0);
  cliente->addWidget(txtNombre, 0, 1, 1, 4);
  cliente->addWidget(etiqueta(QStringLiteral("R.&F.C.:"), txtRFC), 1, 0);
  cliente->addWidget(txtRFC, 1, 1);
  cliente->addWidget(btnBuscarCliente, 1, 2);
  cliente->addWidget(etiqueta(QStringLiteral("Cate&goría:"), cmbCategorias), 1, 3);
  cliente->addWidget(cmbCategorias, 1, 4);
  cliente->setColumnStretch(4, 1);

  auto* grpContacto = new QGroupBox(QStringLiteral("Contacto"), tabDatos);
  edit(txtCalle, "txtCalle", 50, true);
  edit(txtNoExteriorEmp, "txtNoExteriorEmp", 20, true);
  edit(txtNoInteriorEmp, "txtNoInteriorEmp", 20, true);
  edit(txtColonia, "txtColonia", 30, true);
  edit(txtLocalidad, "txtLocalidad", 25, true);
  edit(txtMunicipioEmp, "txtMunicipioEmp", 50, true);
  edit(txtEstado, "txtEstado", 25, true);
  edit(txtPaisEmp, "txtPaisEmp", 30, false);
  edit(txtCP, "txtCP", 5, false);
  edit(txtTelefono, "txtTelefono", 20, false);
  edit(txtCorreo, "txtCorreo", 50, false);
  // Lower-cases the address while it is typed. textEdited comes from the user's editing and not
  // from code, so the setText below does not call this again; setText also sends the cursor to the
  // end, so its place is saved and put back.
  connect(txtCorreo, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t != t.toLower()) {
      const int pos = txtCorreo->cursorPosition();
      txtCorreo->setText(t.toLower());
      txtCorreo->setCursorPosition(pos);
    }
  });
  auto* contacto = new QGridLayout(grpContacto);
  contacto->addWidget(etiqueta(QStringLiteral("Calle:"), txtCalle), 0, 0);
  contacto->addWidget(txtCalle, 0, 1, 1, 3);
  contacto->addWidget(etiqueta(QStringLiteral("No. Ext.:"), txtNoExteriorEmp), 1, 0);
  contacto->addWidget(txtNoExteriorEmp, 1, 1);
  contacto->addWidget(etiqueta(QStringLiteral("No. Int.:"), txtNoInteriorEmp), 1, 2);
  contacto->addWidget(txtNoInteriorEmp, 1, 3);
  contacto->addWidget(etiqueta(QStringLiteral("Colonia:"), txtColonia), 2, 0);
  contacto->addWidget(txtColonia, 2, 1);
  contacto->addWidget(etiqueta(QStringLiteral("Localidad:"), txtLocalidad), 2, 2);
  contacto->addWidget(txtLocalidad, 2, 3);
  contacto->addWidget(etiqueta(QStringLiteral("Municipio:"), txtMunicipioEmp), 3, 0);
  contacto->addWidget(txtMunicipioEmp, 3, 1);
  contacto->addWidget(etiqueta(QStringLiteral("Estado:"), txtEstado), 3, 2);
  contacto->addWidget(txtEstado, 3, 3);
  contacto->addWidget(etiqueta(QStringLiteral("País:"), txtPaisEmp), 4, 0);
  contacto->addWidget(txtPaisEmp, 4, 1);
  contacto->addWidget(etiqueta(QStringLiteral("C.P.:"), txtCP), 4, 2);
  contacto->addWidget(txtCP, 4, 3);
  contacto->addWidget(etiqueta(QStringLiteral("Teléfono:"), txtTelefono), 5, 0);
  contacto->addWidget(txtTelefono, 5, 1);
  contacto->addWidget(etiqueta(QStringLiteral("Correo:"), txtCorreo), 5, 2);
  contacto->addWidget(txtCorreo, 5, 3);

  auto* grpNuevo = new QGroupBox(QStringLiteral("Comprobante nuevo"), tabDatos);
  numero(txtNumeroNuevo, "txtNumeroNuevo");
  check(chkFactura, QStringLiteral("Con&vertir a factura"), "chkFactura");
  auto* nuevo = new QHBoxLayout(grpNuevo);
  nuevo->addWidget(etiqueta(QStringLiteral("Núme&ro:"), txtNumeroNuevo));
  nuevo->addWidget(txtNumeroNuevo);
  nuevo->addWidget(chkFactura);
  nuevo->addStretch();

  auto* grpImportes = new QGroupBox(QStringLiteral("Importes"), tabDatos);
  soloLectura(txtSubTotal, "txtSubTotal");
  soloLectura(txtIva, "txtIva");
  soloLectura(txtIeps, "txtIeps");
  soloLectura(txtTotal, "txtTotal");
  soloLectura(txtRedondeo, "txtRedondeo");
  auto* importes = new QGridLayout(grpImportes);
  importes->addWidget(etiqueta(QStringLiteral("SubTotal:"), txtSubTotal), 0, 0);
  importes->addWidget(txtSubTotal, 0, 1);
  importes->addWidget(etiqueta(QStringLiteral("I.V.A.:"), txtIva), 1, 0);
  importes->addWidget(txtIva, 1, 1);
  importes->addWidget(etiqueta(QStringLiteral("IEPS:"), txtIeps), 2, 0);
  importes->addWidget(txtIeps, 2, 1);
  importes->addWidget(etiqueta(QStringLiteral("Total:"), txtTotal), 3, 0);
  importes->addWidget(txtTotal, 3, 1);
  importes->addWidget(etiqueta(QStringLiteral("Redondeo:"), txtRedondeo), 4, 0);
  importes->addWidget(txtRedondeo, 4, 1);

  txtFecha = new QLineEdit(this);
  txtFecha->setObjectName(QStringLiteral("txtFecha"));
  txtFecha->setReadOnly(true);
  btnImprimir = ui::Boton(this, QStringLiteral("Imprimir"), QStringLiteral("btnImprimir"));
  btnCancelar = ui::Boton(this, QStringLiteral("Cancelar"), QStringLiteral("btnCancelar"));

  auto* izquierda = new QVBoxLayout;
  izquierda->addWidget(grpAnterior);
  izquierda->addWidget(grpCliente);
  izquierda->addWidget(grpContacto);
  izquierda->addWidget(grpNuevo);
  auto* derecha = new QVBoxLayout;
  auto* fecha = new QHBoxLayout;
  fecha->addWidget(etiqueta(QStringLiteral("Fecha:"), txtFecha));
  fecha->addWidget(txtFecha);
  derecha->addLayout(fecha);
  derecha->addWidget(grpImportes);
  derecha->addStretch();
  derecha->addWidget(btnImprimir);
  derecha->addWidget(btnCancelar);
  auto* datos = new QHBoxLayout(tabDatos);
  datos->addLayout(izquierda, 1);
  datos->addLayout(derecha);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pgeGeneral);
  resize(960, 600);

  // --- Events ---
  connect(btnBuscar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnBuscarClick(); }); });
  connect(btnSeleccionar, &QPushButton::clicked, this,
          [this] { rezFunc::ProtegeAccion([this] { btnSeleccionarClick(); }); });
  connect(lstComprobantes, &QAbstractItemView::doubleClicked, this,
          [this] { rezFunc::ProtegeAccion([this] { btnSeleccionarClick(); }); });
  connect(btnReimprimir, &QPushButton::clicked, this,
          [this] { rezFunc::ProtegeAccion([this] { btnReimprimirClick(); }); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(btnBuscarCliente, &QPushButton::clicked, this,
          [this] { rezFunc::ProtegeAccion([this] { btnBuscarClienteClick(); }); });
  connect(txtRFC, &QLineEdit::editingFinished, this, [this] { rezFunc::ProtegeAccion([this] { txtRFCExit(); }); });
  // activated, and clicked in the next line, come from the user and not from setCurrentIndex or
  // setChecked. Code that changes these controls has to call cmbCompAntSelect and chkFacturaClick
  // itself, as CargaDocumento does.
  connect(cmbCompAnt, &QComboBox::activated, this, [this] { cmbCompAntSelect(); });
  connect(chkFactura, &QCheckBox::clicked, this, [this] { rezFunc::ProtegeAccion([this] { chkFacturaClick(); }); });
  // btnImprimirClick guards its own steps one by one, so it is not wrapped here.
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
  connect(pgeGeneral, &QTabWidget::currentChanged, this, [this] { CambiaDefault(true); });
  connect(lstComprobantes, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    mnuComprobante->popup(lstComprobantes->viewport()->mapToGlobal(p));
  });
  connect(mnuUpdateVenta, &QAction::triggered, this, [this] { mnuUpdateVentaClick(); });
  connect(mnuRegenerarVenta, &QAction::triggered, this, [this] { mnuRegenerarVentaClick(); });
  for (QCheckBox* c : {ChkCaja, chkCliente, chkCredencial, chkEstatus, chkFecha, chkNoComp, chkComprobante})
    connect(c, &QCheckBox::toggled, this, [this, c](bool marcado) {
      // toggled also comes from setChecked, so the filters ticked by FormCreate and FormShow pass
      // here too. The fields are shown before the focus is set, because a hidden field cannot take
      // it.
      MuestraFiltros();
      if (!marcado) return;
      if (c == chkCliente) txtClienteBusq->setFocus();
      if (c == chkCredencial) txtCredencial->setFocus();
      if (c == chkNoComp) txtCompIni->setFocus();
    });
  for (QWidget* w : {static_cast<QWidget*>(txtCompIni), static_cast<QWidget*>(txtCompFin),
                     static_cast<QWidget*>(lstComprobantes)})
    w->installEventFilter(this);
}

// The first search is prepared here: active tickets, with today as both ends of the date range.
// FormShow ticks the box and date filters later.
void TfrmReimprimir::FormCreate() {
  cmbCompAnt->addItems(ReimprimirTypes::TiposComprobante());
  cmbComprobante->addItems(ReimprimirTypes::TiposComprobante());
  cmbComprobante->setCurrentText(QStringLiteral("TICKET"));
  chkComprobante->setChecked(true);
  cmbEstatus->setCurrentText(QStringLiteral("ACTIVA"));
  chkEstatus->setChecked(true);
  // Before RecuperaConfig, which picks the workstation's box among the entries loaded here.
  CargaCajas();
  RecuperaConfig();
  dtInicio->setDate(QDate::currentDate());
  dtFinal->setDate(QDate::currentDate());
  pgeGeneral->setCurrentWidget(tabBusqueda);
  btnBuscar->setDefault(true);
  MuestraFiltros();
}

void TfrmReimprimir::CargaCajas() {
  cmbCaja->clear();
  db::TSql sql(Conexion(), QStringLiteral("SELECT numero FROM cajas ORDER BY numero"));
  for (db::TZQuery& q = sql.Abre(); !q.Eof(); q.Next()) cmbCaja->addItem(Recorta(q.Fields(0).AsString()));
}

void TfrmReimprimir::RecuperaConfig() {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  ui::RestauraPosicion(this, ini, kSeccion);
  const int compAnt = ini.ReadInteger(kSeccion, QStringLiteral("CompAnt"), 0);
  // A stored index outside the list falls back to the first type. FormClose can store -1, when a
  // document type without an entry was loaded, and it comes back as 0.
  cmbCompAnt->setCurrentIndex(compAnt >= 0 && compAnt < cmbCompAnt->count() ? compAnt : 0);
  QString caja = Recorta(ini.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()));
  // A missing box becomes 1, and so does one that is not a positive number: "3" gives 3, while "0"
  // or "A" gives 1.
  if (caja.isEmpty()) caja = QStringLiteral("1");
  iCaja = caja.toInt() > 0 ? caja.toInt() : 1;
  txtCaja->setText(QString::number(iCaja));
  // findText gives -1 for a box that is not in the cajas table. Nothing is then selected, and
  // btnBuscarClick leaves out the box condition.
  cmbCaja->setCurrentIndex(cmbCaja->findText(QString::number(iCaja)));
  const QString impresora = ini.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterNameDocumentos"), QString());
  if (!impresora.isEmpty()) PrnNameDocumentos = impresora;
  CarpetaCFDI = ini.ReadString(QStringLiteral("Empresa"), QStringLiteral("DirFacturas"), QString());
}

void TfrmReimprimir::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show event comes from the window system, for example when a minimised window is
  // restored. FormShow would then clear the loaded document and search again, so it runs for the
  // program's own show calls alone.
  if (!event->spontaneous()) rezFunc::ProtegeAccion([this] { FormShow(); });
}

// Brings the window to its starting state each time it is shown: nothing loaded, the Busqueda tab
// in front, and the search run with the filters ticked here and in FormCreate.
void TfrmReimprimir::FormShow() {
  CargaCategorias();
  CargaCaja();
  LimpiaDatos();
  pgeGeneral->setCurrentWidget(tabBusqueda);
  chkFecha->setChecked(true);
  ChkCaja->setChecked(true);
  MuestraFiltros();
  btnBuscarClick();
}

void TfrmReimprimir::CargaCategorias() {
  cmbCategorias->clear();
  db::TSql sql(Conexion(), QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'C' ORDER BY nombre"));
  for (db::TZQuery& q = sql.Abre(); !q.Eof(); q.Next()) cmbCategorias->addItem(Recorta(q.Fields(0).AsString()));
  if (cmbCategorias->count() > 0) cmbCategorias->setCurrentIndex(0);
}

// The workstation's box (or the one the sales screen passed) in the Comprobante tab and the
// box filter.
void TfrmReimprimir::CargaCaja() {
  // Repeats what RecuperaConfig did, because MuestraReimprimir may have replaced iCaja after the
  // constructor.
  txtCaja->setText(QString::number(iCaja));
  cmbCaja->setCurrentIndex(cmbCaja->findText(QString::number(iCaja)));
}

// Qt ends the dialog through done for accept, reject and the window's close button, so the
// settings are saved on each of these ways out, while the window still has its position on the
// screen.
void TfrmReimprimir::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TfrmReimprimir::FormClose() {
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion);
  rezFunc::ProtegeAccion([this] {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteInteger(kSeccion, QStringLiteral("CompAnt"), cmbCompAnt->currentIndex());
  });
}

void TfrmReimprimir::MuestraFiltros() {
  cmbCaja->setVisible(ChkCaja->isChecked());
  txtClienteBusq->setVisible(chkCliente->isChecked());
  txtCredencial->setVisible(chkCredencial->isChecked());
  cmbEstatus->setVisible(chkEstatus->isChecked());
  for (QWidget* w : {static_cast<QWidget*>(dtInicio), static_cast<QWidget*>(lblAl), static_cast<QWidget*>(dtFinal)})
    w->setVisible(chkFecha->isChecked());
  for (QWidget* w : {static_cast<QWidget*>(lblDesde), static_cast<QWidget*>(txtCompIni),
                     static_cast<QWidget*>(lblHasta), static_cast<QWidget*>(txtCompFin)})
    w->setVisible(chkNoComp->isChecked());
  cmbComprobante->setVisible(chkComprobante->isChecked());
}

// Enter is the default button of the tab shown: "Imprimir" on the Comprobante tab; "Buscar"
// on the Busqueda tab (none while a number range field has the focus, "Seleccionar" while the
// list has it).
void TfrmReimprimir::CambiaDefault(bool buscar) {
  if (pgeGeneral->currentWidget() == tabDatos) {
    btnImprimir->setDefault(true);
    return;
  }
  // Called with false while a number field has the focus, which leaves Enter to TeclaNumero.
  // Called with true, it also takes the default back from btnSeleccionar, which eventFilter makes
  // the default while the list has the focus.
  btnImprimir->setDefault(false);
  btnBuscar->setDefault(buscar);
  if (buscar) btnSeleccionar->setDefault(false);
}

// Enter in the number range fields fills the other end when it is empty and searches; the
// arrow keys move in the list.
bool TfrmReimprimir::TeclaNumero(QLineEdit* campo, int tecla) {
  // The list gets a key press of its own, made here, and the focus stays in the number field.
  // sendEvent delivers it before returning, so the event can live on the stack.
  if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
    QKeyEvent flecha(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(lstComprobantes, &flecha);
    return true;
  }
  if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) return false;
  const int ini = Entero(txtCompIni);
  const int fin = Entero(txtCompFin);
  // With 120 in Desde and Hasta empty, Enter copies 120 to Hasta and searches for that number
  // alone; from Hasta it works the other way round. An empty upper end would count as 0, and a
  // range from 120 to 0 matches nothing.
  if (campo == txtCompIni && fin == 0 && ini != 0) {
    txtCompFin->setText(QString::number(ini));
  } else if (campo == txtCompFin && fin != 0 && ini == 0) {
    txtCompIni->setText(QString::number(fin));
  } else {
    // In the other cases, such as both ends filled, the key is consumed and no search starts.
    return true;
  }
  CambiaDefault(true);
  rezFunc::ProtegeAccion([this] { btnBuscarClick(); });
  return true;
}

bool TfrmReimprimir::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtCompIni || watched == txtCompFin) {
    if (event->type() == QEvent::FocusIn) CambiaDefault(false);
    if (event->type() == QEvent::FocusOut) CambiaDefault(true);
    if (event->type() == QEvent::KeyPress &&
        TeclaNumero(static_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event)->key()))
      return true;
  } else if (watched == lstComprobantes) {
    if (event->type() == QEvent::FocusIn) {
      btnBuscar->setDefault(false);
      btnSeleccionar->setDefault(true);
    }
    if (event->type() == QEvent::FocusOut) CambiaDefault(true);
    if (event->type() == QEvent::KeyPress && EsEnter(static_cast<QKeyEvent*>(event))) {
      // btnSeleccionar is the default button while the list has the focus. Consuming the key keeps
      // it from clicking that button as well and loading the document twice.
      rezFunc::ProtegeAccion([this] { btnSeleccionarClick(); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Null when no row is current, as after a search without results. The item belongs to the model,
// so copy what is needed before anything searches again.
const TDocumentoItem* TfrmReimprimir::Actual() const {
  const QModelIndex i = lstComprobantes->currentIndex();
  return i.isValid() ? modelo_->Item(i.row()) : nullptr;
}

// --- Search ------------------------------------------------------------------------------

void TfrmReimprimir::btnBuscarClick() {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.btnBuscarClick"));
  // Emptied before the query, so a search that fails leaves an empty list and a count of 0, not
  // the results of other filters.
  modelo_->Clear();
  txtRegistros->setText(QStringLiteral("0"));
  // The LEFT JOINs keep documents without a customer or a sale in the list. "WHERE 1 = 1" lets the
  // filters below add their lines beginning with AND, whichever of them are ticked.
  QStringList sql{QStringLiteral("SELECT l.nombre, l.rfcEmp, l.Empresa, l.calleEmp, l.coloniaEmp,"),
                  QStringLiteral("l.localidadEmp, l.estadoEmp, l.cpEmp, l.telEmp, l.celular,"),
                  QStringLiteral("l.ecorreo, v.clave AS venta, v.total, v.iva, v.ieps,"),
                  QStringLiteral("v.redondeo, v.hora, c.clave AS clavecomp, c.fecha,"),
                  QStringLiteral("c.caja, c.numero, c.estatus, c.tipo"),
                  QStringLiteral("FROM comprobantes c"),
                  QStringLiteral("LEFT JOIN clientes l ON (c.cliente = l.clave)"),
                  QStringLiteral("LEFT JOIN ventas v ON (c.venta = v.clave)"),
                  QStringLiteral("WHERE 1 = 1")};
  std::vector<std::pair<QString, QVariant>> parametros;
  // Adds a line of SQL and its value together; the values are bound by name once the text is
  // complete.
  auto condicion = [&](const QString& linea, const QString& nombre, const QVariant& valor) {
    sql << linea;
    parametros.emplace_back(nombre, valor);
  };
  bool esCaja = false;
  const int caja = Recorta(cmbCaja->currentText()).toInt(&esCaja);
  // A ticked box filter with no number selected is ignored, and the search is not limited to a
  // box.
  if (ChkCaja->isChecked() && cmbCaja->currentIndex() >= 0 && esCaja)
    condicion(QStringLiteral("AND c.caja = :caja"), QStringLiteral("caja"), caja);
  // The customer filters look at the sale's customer and not at the document's. A document without
  // a sale has a null there and drops out when either filter is ticked.
  if (chkCliente->isChecked()) {
    const QString patron = db::PatronContiene(txtClienteBusq->text());
    condicion(QStringLiteral("AND v.cliente IN (SELECT clave FROM clientes WHERE ") +
                  db::CondicionComo(QStringLiteral("nombre"), QStringLiteral("cliente"), patron) + QLatin1Char(')'),
              QStringLiteral("cliente"), patron);
  }
  if (chkCredencial->isChecked()) {
    const QString patron = db::PatronContiene(txtCredencial->text());
    condicion(QStringLiteral("AND v.cliente IN (SELECT clave FROM clientes WHERE ") +
                  db::CondicionComo(QStringLiteral("credencial"), QStringLiteral("credencial"), patron) + QLatin1Char(')'),
              QStringLiteral("credencial"), patron);
  }
  // The status is stored as one letter, so "ACTIVA" is searched as "A" and "CANCELADA" as "C".
  if (chkEstatus->isChecked())
    condicion(QStringLiteral("AND c.estatus = :estatus"), QStringLiteral("estatus"), cmbEstatus->currentText().left(1));
  // Both dates are included, so the same day in both fields, as FormCreate sets them, searches
  // that day.
  if (chkFecha->isChecked()) {
    condicion(QStringLiteral("AND c.fecha >= :inicio"), QStringLiteral("inicio"), dtInicio->date());
    condicion(QStringLiteral("AND c.fecha <= :final"), QStringLiteral("final"), dtFinal->date());
  }
  // The two lines form one subquery: the first opens the parenthesis and the second closes it, so
  // they must be added together and in this order. The range picks sales, and the documents of
  // those sales are listed. If a sale has the cancelled ticket 500 and the invoice 80, the range
  // 80 to 80 with the type TICKET and no status filter finds ticket 500.
  if (chkNoComp->isChecked()) {
    condicion(QStringLiteral("AND c.venta IN (SELECT venta FROM comprobantes WHERE numero >= :compini"),
              QStringLiteral("compini"), Entero(txtCompIni));
    condicion(QStringLiteral("AND numero <= :compfin)"), QStringLiteral("compfin"), Entero(txtCompFin));
  }
  if (chkComprobante->isChecked())
    condicion(QStringLiteral("AND c.tipo = :tipo"), QStringLiteral("tipo"),
              ReimprimirTypes::LetraTipo(cmbComprobante->currentText()));
  sql << QStringLiteral("AND c.numero is not Null") << QStringLiteral("ORDER BY c.numero DESC");
  const QString texto = sql.join(QLatin1Char('\n'));
  synlog::Log(synlog::sllSQL, texto);

  db::TSql consulta(Conexion(), texto);
  for (const auto& [nombre, valor] : parametros) consulta.p(nombre, valor);
  std::vector<std::unique_ptr<TDocumentoItem>> filas;
  for (db::TZQuery& q = consulta.Abre(); !q.Eof(); q.Next()) {
    auto d = std::make_unique<TDocumentoItem>();
    d->SetCveComprobante(q.FieldByName(QStringLiteral("clavecomp")).AsInteger());
    d->SetCveVenta(q.FieldByName(QStringLiteral("venta")).AsInteger());
    d->SetNombreCliente(q.FieldByName(QStringLiteral("nombre")).AsString());
    d->SetFecha(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), q.FieldByName(QStringLiteral("fecha")).AsDate()));
    const auto& hora = q.FieldByName(QStringLiteral("hora"));
    // The time comes from the sale; a document without one gets an empty text and not midnight.
    d->SetHora(hora.IsNull() ? QString() : ui::FormatDateTime(QStringLiteral("hh:nn:ss"), hora.AsTime()));
    d->SetEstatus(q.FieldByName(QStringLiteral("estatus")).AsString());
    d->SetImporte(q.FieldByName(QStringLiteral("total")).AsCurrency());
    d->SetTipoDocumento(q.FieldByName(QStringLiteral("tipo")).AsString());
    d->SetNumero(q.FieldByName(QStringLiteral("numero")).AsInteger());
    d->SetCaja(q.FieldByName(QStringLiteral("caja")).AsInteger());
    filas.push_back(std::move(d));
  }
  const int n = int(filas.size());
  modelo_->Asigna(std::move(filas));
  // The first row becomes the current one, so Seleccionar and Reimprimir have a document to act on
  // right away.
  if (n > 0) lstComprobantes->setCurrentIndex(modelo_->index(0, TDocumentosModel::colCaja));
  txtRegistros->setText(QString::number(n));
}

void TfrmReimprimir::btnLimpiarClick() {
  // Clears the list; the filters stay as they are for the next search.
  modelo_->Clear();
  txtRegistros->setText(QStringLiteral("0"));
}

// --- Selection and the Comprobante tab ---------------------------------------------------

void TfrmReimprimir::btnSeleccionarClick() {
  const TDocumentoItem* d = Actual();
  if (!d) return;
  CargaDocumento(ReimprimirTypes::NombreTipo(d->TipoDocumento()), d->Numero(), d->Caja());
}

// Puts a document's type, number and box into the fields, then loads it. cmbCompAntSelect has to
// run before chkFacturaClick: it unticks the conversion for a type that cannot be converted, and
// chkFacturaClick then sets the new number to the same one, or to the next invoice number if the
// box stays ticked.
void TfrmReimprimir::CargaDocumento(const QString& Tipo, int Numero, int Caja) {
  cmbCompAnt->setCurrentIndex(cmbCompAnt->findText(Tipo));   // AJUSTE, PEDIDO: no item
  cmbCompAntSelect();
  txtNumeroAnt->setText(QString::number(Numero));
  txtNumeroNuevo->setText(QString::number(Numero));
  chkFacturaClick();
  txtCaja->setText(QString::number(Caja));
  CargaComprobante();
}

// Loads the active document that the type, number and box fields name. A cancelled one is not
// found, so choosing it in the list empties the fields and leaves the tab as it was.
void TfrmReimprimir::CargaComprobante() {
  const QString letra = ReimprimirTypes::LetraTipo(cmbCompAnt->currentText());
  db::TSql sql(Conexion(), QStringLiteral("SELECT l.rfcEmp, l.Nombre, l.Empresa, NoExteriorEmp, NoInteriorEmp,\n"
                                          "l.calleEmp, l.coloniaEmp, l.localidadEmp, l.estadoEmp,\n"
                                          "l.municipioEmp, l.PaisEmp, l.correoEmp,\n"
                                          "l.cpEmp, l.telEmp, l.celular, l.ecorreo, v.clave AS venta, v.total,\n"
                                          "v.iva, v.ieps, v.redondeo, c.clave AS clavecomp, c.fecha, c.caja, c.cliente\n"
                                          "FROM comprobantes c\n"
                                          "LEFT JOIN clientes l ON c.cliente = l.clave LEFT JOIN ventas v\n"
                                          "ON c.venta = v.clave\n"
                                          "WHERE c.tipo = :tipo\n"
                                          "AND c.numero = :numero\n"
                                          "AND c.estatus = 'A'\n"
                                          "AND c.caja = :caja"));
  db::TZQuery& q = sql.p(QStringLiteral("tipo"), letra)
                       .p(QStringLiteral("numero"), Entero(txtNumeroAnt))
                       .p(QStringLiteral("caja"), Entero(txtCaja))
                       .Abre();
  // Without a letter or a row nothing is loaded, and the memory of the previous document is erased
  // too, so Print refuses to act on it.
  if (letra.isEmpty() || q.Eof()) {
    LimpiaDatos();
    return;
  }
  auto campo = [&q](const char* nombre) { return Recorta(q.FieldByName(QLatin1String(nombre)).AsString()); };
  pgeGeneral->setCurrentWidget(tabDatos);
  txtRFC->setText(campo("rfcemp"));
  // The name box gets Nombre here and Empresa in MuestraCliente. ActualizaComprobante therefore
  // compares the box with the name last shown and not with one of the columns.
  txtNombre->setText(campo("Nombre"));
  txtCalle->setText(campo("calleemp"));
  txtNoExteriorEmp->setText(campo("NoExteriorEmp"));
  txtNoInteriorEmp->setText(campo("NoInteriorEmp"));
  txtColonia->setText(campo("coloniaemp"));
  txtLocalidad->setText(campo("localidademp"));
  txtMunicipioEmp->setText(campo("municipioEmp"));
  txtEstado->setText(campo("estadoemp"));
  txtPaisEmp->setText(campo("PaisEmp"));
  txtCP->setText(campo("cpemp"));
  txtTelefono->setText(campo("telemp"));
  txtCorreo->setText(campo("correoEmp"));
  // After txtNombre is filled, because MuestraClave remembers the name shown next to the key. A
  // document without a customer gets key 0.
  MuestraClave(q.FieldByName(QStringLiteral("cliente")).IsNull() ? 0 : q.FieldByName(QStringLiteral("cliente")).AsInteger());
  txtCaja->setText(campo("caja"));
  sVenta = campo("venta");
  MuestraImportes(q);
  // From here on the window remembers which document it has: key, letter, number and box.
  // CamposDelCargado compares the fields with them, and ActualizaComprobante compares the locked
  // row. The date is kept for the document that replaces this one when it is renumbered or
  // converted.
  sClaveComp = campo("clavecomp");
  sLetraCargada = letra;
  iNumeroCargado = Entero(txtNumeroAnt);
  iCajaCargada = q.FieldByName(QStringLiteral("caja")).AsInteger();
  dFechaCargada = q.FieldByName(QStringLiteral("fecha")).AsDate();
  txtFecha->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), dFechaCargada));
}

// Shows the amounts of the sale in the current row of q, which needs total, iva, ieps and
// redondeo; CargaComprobante and mnuUpdateVentaClick both call it. With a total of 116.50, IVA
// 16.00, no IEPS and a rounding of 0.50, the subtotal shown is 116.50 - 0.50 - 16.00 = 100.00.
void TfrmReimprimir::MuestraImportes(db::TZQuery& q) {
  const Currency iva = q.FieldByName(QStringLiteral("iva")).AsCurrency();
  const Currency ieps = q.FieldByName(QStringLiteral("ieps")).AsCurrency();
  // Kept for ValidaDatos, which takes a zero total as no document loaded.
  rTotalCargado = q.FieldByName(QStringLiteral("total")).AsCurrency();
  txtIva->setText(Importe(iva));
  txtIeps->setText(Importe(ieps));
  txtTotal->setText(Importe(rTotalCargado));
  const Currency redondeo = q.FieldByName(QStringLiteral("redondeo")).AsCurrency();
  txtRedondeo->setText(Importe(redondeo));
  // The rounding of the total is its own box: the subtotal is what the lines came to less
  // their taxes, so SubTotal + IVA + IEPS + Redondeo is the Total.
  txtSubTotal->setText(Importe(rTotalCargado - redondeo - (iva + ieps)));
}

void TfrmReimprimir::LimpiaDatos() {
  for (QLineEdit* e : {txtRFC, txtNombre, txtCalle, txtColonia, txtLocalidad, txtMunicipioEmp, txtEstado, txtPaisEmp,
                       txtCP, txtTelefono, txtCorreo})
    e->clear();
  for (QLineEdit* e : {txtIva, txtIeps, txtTotal, txtSubTotal, txtRedondeo}) e->setText(Importe(Currency()));
  // Nothing is loaded: the Print button's checks refuse to act.
  rTotalCargado = Currency();
  sClaveComp.clear();
  sVenta.clear();
  sLetraCargada.clear();
  iNumeroCargado = iCajaCargada = 0;
  MuestraClave(0);
}

// Remembers which customer the fields show and under what name. ActualizaComprobante writes to
// this very customer as long as the name is the same; a changed name makes it look the customer
// up. Key 0 means no customer, and then the remembered name is empty.
void TfrmReimprimir::MuestraClave(int Cliente) {
  iClienteMostrado = Cliente;
  sNombreMostrado = Cliente > 0 ? Recorta(txtNombre->text()) : QString();
}

// A TICKET or a NOTA can become an invoice, and no other type. The box is unticked as well as
// disabled, because the other methods look at isChecked. Unticking by code does not run
// chkFacturaClick, so the new number waits for the caller.
void TfrmReimprimir::cmbCompAntSelect() {
  const QString tipo = cmbCompAnt->currentText();
  const bool convertible = cmbCompAnt->currentIndex() >= 0 &&
                           (tipo == QLatin1String("TICKET") || tipo == QLatin1String("NOTA"));
  if (!convertible) chkFactura->setChecked(false);
  chkFactura->setEnabled(convertible);
}

void TfrmReimprimir::chkFacturaClick() {
  if (chkFactura->isChecked()) {
    // MAX is null when there are no invoices, toInt makes that 0, and the first number offered is
    // 1; with 80 as the highest it is 81. Cancelled invoices and those of other boxes count too.
    // The number is a forecast: ActualizaComprobante takes the real one from ComprobanteFactura.
    const int maximo =
        db::TSql(Conexion(), QStringLiteral("SELECT MAX(numero) AS factura FROM comprobantes WHERE tipo = 'F'"))
            .Escalar()
            .toInt();
    txtNumeroNuevo->setText(QString::number(maximo + 1));
  } else {
    txtNumeroNuevo->setText(txtNumeroAnt->text());
  }
}

// The customer chosen in the search dialog fills the fields from its own row, found by its
// key: its R.F.C. may be empty, or shared by other customers (the generic one of the public
// at large), so looking it up by R.F.C. would bring another customer, or keep the one shown.
void TfrmReimprimir::btnBuscarClienteClick() {
  ClientesBusq::TfrmClientesBusq dlg(this);
  dlg.ShowModal();
  if (!dlg.bSelec) return;
  db::TSql sql(Conexion(), QStringLiteral("SELECT * FROM clientes WHERE clave = :clave"));
  db::TZQuery& q = sql.p(QStringLiteral("clave"), dlg.sClave.toInt()).Abre();
  if (!q.Eof()) MuestraCliente(q);
}

void TfrmReimprimir::txtRFCExit() {
  const QString rfc = Recorta(txtRFC->text());
  if (rfc.isEmpty()) return;
  // STARTING compares the beginning, so the first part of an R.F.C. is enough to bring a customer;
  // an empty text would match them all, hence the test above. Without a match the fields stay,
  // which lets the user give the customer shown a new R.F.C.
  db::TSql sql(Conexion(), QStringLiteral("SELECT * FROM clientes WHERE rfcemp STARTING :rfc"));
  db::TZQuery& q = sql.p(QStringLiteral("rfc"), rfc).Abre();
  if (!q.Eof()) MuestraCliente(q);
}

void TfrmReimprimir::MuestraCliente(db::TZQuery& q) {
  auto campo = [&q](const char* nombre) { return Recorta(q.FieldByName(QLatin1String(nombre)).AsString()); };
  txtRFC->setText(campo("Rfcemp"));
  txtNombre->setText(campo("Empresa"));
  txtCalle->setText(campo("CalleEmp"));
  txtNoExteriorEmp->setText(campo("NoExteriorEmp"));
  txtNoInteriorEmp->setText(campo("NointeriorEmp"));
  txtColonia->setText(campo("ColoniaEmp"));
  txtLocalidad->setText(campo("LocalidadEmp"));
  txtMunicipioEmp->setText(campo("MunicipioEmp"));
  txtEstado->setText(campo("EstadoEmp"));
  txtPaisEmp->setText(campo("paisEmp"));
  txtCP->setText(campo("CpEmp"));
  // The phone too: Print writes it into this customer, so it must not be the one of the
  // customer shown before.
  txtTelefono->setText(campo("telEmp"));
  txtCorreo->setText(campo("correoEmp"));
  // Last, since it remembers the name just put into txtNombre.
  MuestraClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
}

// --- Reprint -----------------------------------------------------------------------------

void TfrmReimprimir::btnReimprimirClick() {
  const TDocumentoItem* d = Actual();
  if (!d) return;
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // 0 prints tickets directly from here, 1 through a print thread. It is read at each click, so a
  // changed setting counts at once.
  const int printMode = ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("PrintMode"), 0);
  const QString letra = d->TipoDocumento();
  const QString tipo = ReimprimirTypes::NombreTipo(letra);
  // The name becomes part of a column name below, so a letter without one must stop here.
  if (tipo.isEmpty()) return;
  if (!VerificaVigente(*d)) return;
  // The type name comes from the fixed list, never from the user: it names the column.
  const QString global =
      Recorta(db::TSql(Conexion(), QStringLiteral("SELECT ") + tipo + QStringLiteral("GLOBAL AS Aglobal FROM config"))
                  .Escalar()
                  .toString());
  // The column read is the type's name plus GLOBAL, such as TICKETGLOBAL; an empty value counts as
  // "S". It is handed to Impresiones before the printing starts.
  sGlobal = global.isEmpty() ? QStringLiteral("S") : global;
  Impresiones.sGlobal = sGlobal;
  const QString caja = QString::number(d->Caja());
  const QString numero = QString::number(d->Numero());
  using Reportes::TPrintThread;
  // The letter picks the kind of print thread. Nothing here waits for the thread or learns how it
  // ended, whereas the direct ticket printing below hands its result to AvisaSiNoSeImprimio.
  if (letra == QLatin1String("C")) {
    TPrintThread::Create<Reportes::TCotizacionThread>(tipo, caja, numero, 0)->start();
  } else if (letra == QLatin1String("D")) {
    TPrintThread::Create<Reportes::TDevolucionThread>(tipo, caja, numero, 0)->start();
  } else if (letra == QLatin1String("N")) {
    TPrintThread::Create<Reportes::TNotaThread>(tipo, caja, numero, 0)->start();
  } else if (letra == QLatin1String("R")) {
    TPrintThread::Create<Reportes::TApartadoThread>(tipo, caja, numero, 0)->start();
  } else if (letra == QLatin1String("T")) {
    if (printMode == 0)
      Reportes::AvisaSiNoSeImprimio(Impresiones.ImprimeTicketVenta(tipo, caja, numero, 0), tipo, caja, numero);
    else if (printMode == 1)
      TPrintThread::Create<Reportes::TTicketThread>(tipo, caja, numero, 0)->start();
  }
  // AJUSTE, FACTURA and PEDIDO have no printout.
}

// Asks the database again, because the list shows the documents as they were when the search ran
// and another register may have changed them since. An empty reason means the reprint may go
// ahead.
bool TfrmReimprimir::VerificaVigente(const TDocumentoItem& Documento) {
  const QString motivo = VentaGuardado::MotivoSinReimpresion(Conexion(), Documento.CveComprobante(), Documento.TipoDocumento(),
                                                             Documento.Numero(), Documento.Caja());
  if (motivo.isEmpty()) return true;
  Error(motivo);
  return false;
}

// --- Renumbering and conversion ------------------------------------------------------------

bool TfrmReimprimir::ValidaDatos() {
  // Shows the message, takes the user to the field and gives the false that the caller returns, so
  // the checks stop at the first fault. A disabled field cannot take the focus.
  auto falla = [](const QString& texto, QWidget* foco) {
    Error(texto);
    if (foco->isEnabled()) foco->setFocus();
    return false;
  };
  if (Entero(txtNumeroAnt) == 0) return falla(QStringLiteral("Introduce el número de comprobante erroneo"), txtNumeroAnt);
  // Nothing loaded, or the fields were changed since and name another document.
  if (rTotalCargado.isZero() || !CamposDelCargado())
    return falla(QStringLiteral("El número de comprobante especificado no existe"), txtNumeroAnt);
  // A conversion draws its invoice number when it saves: the one shown is the next one as now
  // stored, not as it was when the box was ticked (another register may have invoiced since).
  if (chkFactura->isChecked()) chkFacturaClick();
  if (Entero(txtNumeroNuevo) == 0)
    return falla(QStringLiteral("Introduce el número de comprobante nuevo"), txtNumeroNuevo);
  // After the invoice number has been refreshed above, so the number tested is the one now shown.
  // This is an early look for the user; another register can still take a typed number before the
  // transaction, which checks it again.
  if (!VerificaNumeroNuevo()) return falla(QStringLiteral("El número de comprobante nuevo ya existe"), txtNumeroNuevo);
  // An invoice needs the customer's data, whether it is made by converting now or is already an
  // invoice. For the other types these fields may be empty.
  const bool factura = chkFactura->isChecked() || cmbCompAnt->currentText() == QLatin1String("FACTURA");
  if (!factura) return true;
  if (Recorta(txtRFC->text()).isEmpty()) return falla(QStringLiteral("Introduce el R.F.C. del cliente"), txtRFC);
  const std::pair<QLineEdit*, const char*> requeridos[] = {
      {txtNombre, "Introduce el nombre del cliente"},       {txtCalle, "Introduce la calle del cliente"},
      {txtColonia, "Introduce la colonia del cliente"},     {txtLocalidad, "Introduce la localidad del cliente"},
      {txtEstado, "Introduce el estado del cliente"},       {txtCP, "Introduce el código postal del cliente"}};
  for (const auto& [campo, texto] : requeridos)
    if (Recorta(campo->text()).isEmpty()) return falla(QString::fromUtf8(texto), campo);
  return true;
}

namespace {

// True when an active document of the letter has the number (in any cash box).
bool NumeroOcupado(db::TZConnection& conn, const QString& letra, int numero) {
  // A cancelled document does not hold its number in this query. For tickets and invoices the
  // counter tables can still hold it, and TomaNumeroTecleado asks them as well.
  db::TSql sql(conn, QStringLiteral("SELECT numero FROM comprobantes WHERE numero = :numero AND estatus <> 'C'\n"
                                    "AND tipo = :tipo"));
  return !sql.p(QStringLiteral("numero"), numero).p(QStringLiteral("tipo"), letra).Abre().Eof();
}

} // namespace

bool TfrmReimprimir::VerificaNumeroNuevo() {
  const int nuevo = Entero(txtNumeroNuevo);
  // Keeping the number is allowed; without this the document would find itself and its own number
  // would be reported as taken.
  if (nuevo == Entero(txtNumeroAnt)) return true;
  const QString letra =
      chkFactura->isChecked() ? QStringLiteral("F") : ReimprimirTypes::LetraTipo(cmbCompAnt->currentText());
  return !NumeroOcupado(Conexion(), letra, nuevo);
}

// A conversion has a privilege of its own; otherwise the document's type decides. btnImprimirClick
// asks for it whenever ValidaDatos passes, also when just the customer changes.
bool TfrmReimprimir::VerificaPrivilegio() {
  const bool convertir = chkFactura->isChecked();
  const QString nombre = convertir ? QStringLiteral("FACTURA") : cmbCompAnt->currentText();
  const QString codigo =
      convertir ? ReimprimirTypes::kPrivilegioConvertir : ReimprimirTypes::PrivilegioTipo(cmbCompAnt->currentText());
  return Autoriza::SolicitaAutorizacion(this, rezConsts::iUsuarioActual, codigo,
                                        QStringLiteral("(Comprobante: ") + nombre + QStringLiteral(")"));
}

namespace {

// A Print the stored document refuses: the run is rolled back and the user is told.
enum class TRechazo { NumeroOcupado, NoActivo };
// Thrown from inside the transaction, so that leaving it by the exception undoes what was written.
// The reason picks the message and what happens to the window in ActualizaComprobante, which
// catches it.
class ERechazo : public std::runtime_error {
public:
  explicit ERechazo(TRechazo r) : std::runtime_error("comprobante rechazado"), Rechazo(r) {}
  TRechazo Rechazo;
};

// Other registers kept the document, its customer or its numbering for longer than the
// reruns last: nothing was written.
class EComprobanteOcupado : public std::runtime_error {
public:
  // ActualizaComprobante does not catch this one; it goes on to the guard in btnImprimirClick,
  // where hecho is then still false, so nothing is printed.
  EComprobanteOcupado()
      : std::runtime_error("No se pudo actualizar el comprobante: otras cajas están modificando al mismo tiempo "
                           "el mismo comprobante, su cliente o su numeración. No se guardó ningún cambio.") {}
};

// A number typed by hand for a document of letter Letra of cash box Caja: taken under the
// numbering's lock and checked again inside the transaction; refused (ERechazo) when an active
// document of the letter has it. The letters kept in FOLIOS take it there as the sale save
// draws theirs (VentaGuardado::TomaFolioDeDocumento: the scope, per box or shared, as stored
// under the row's lock). TICKET and FACTURA numbers are the keys of their counter tables: the
// typed number is taken there, so no later sale draws it (a number above the counter moves it
// on), and the counter row is their lock.
void TomaNumeroTecleado(db::TZConnection& conn, const QString& Letra, int Caja, int Numero, const QDate& Hoy,
                        int CajaEstacion) {
  const bool contador = Letra == QLatin1String("T") || Letra == QLatin1String("F");
  // Taken before the look at the documents: with the numbering locked, another register cannot
  // draw the number between the check and the insert that follows in ActualizaComprobante.
  if (!contador) VentaGuardado::TomaFolioDeDocumento(conn, Letra, Caja, Numero);
  if (NumeroOcupado(conn, Letra, Numero)) throw ERechazo(TRechazo::NumeroOcupado);
  if (!contador) return;
  const QString tabla = Letra == QLatin1String("T") ? QStringLiteral("ComprobanteTicket") : QStringLiteral("ComprobanteFactura");
  // The counter table may have the number though no active document does, for instance after a
  // cancellation. Asking first avoids a failing insert in the ordinary case.
  if (db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM ") + tabla + QStringLiteral(" WHERE clave = :n"))
          .p(QStringLiteral("n"), Numero)
          .Escalar()
          .toInt() > 0)
    throw ERechazo(TRechazo::NumeroOcupado);
  // Another register taking the same number at this moment holds the counter row: the insert
  // waits for it and, once it commits, finds the number taken.
  try {
    // Caja is the document's box and counts for FOLIOS; the counter row records CajaEstacion, the
    // workstation where the number was typed.
    db::TSql(conn, QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (clave, fecha, hora, caja) VALUES (:n, :fecha, :hora, :caja)"))
        .p(QStringLiteral("n"), Numero)
        .p(QStringLiteral("fecha"), Hoy)
        .p(QStringLiteral("hora"), QTime::currentTime())
        .p(QStringLiteral("caja"), CajaEstacion)
        .Ejecuta();
  } catch (const db::EZDatabaseError& e) {
    // A duplicate key means that another register was faster, and it is told to the user as a
    // number taken. Other database errors go on unchanged, so ConReintentos sees them as they are.
    if (db::EsDuplicado(e)) throw ERechazo(TRechazo::NumeroOcupado);
    throw;
  }
}

} // namespace

bool TfrmReimprimir::CamposDelCargado() const {
  // The new number is not compared, since changing it is one of the things Print is for. An edited
  // type, number or box makes this false, and Print then refuses to work on a document other than
  // the one the fields name.
  return !sClaveComp.isEmpty() && ReimprimirTypes::LetraTipo(cmbCompAnt->currentText()) == sLetraCargada &&
         Entero(txtNumeroAnt) == iNumeroCargado && Entero(txtCaja) == iCajaCargada;
}

// Carries out the Print: stores the customer, then either replaces the document with a new one
// under another number or letter, or just changes its customer. Returns false when the stored
// document refuses, after telling the user; a database failure leaves by exception. Printing is
// left to the caller.
bool TfrmReimprimir::ActualizaComprobante() {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.ActualizaComprobante"));
  db::TZConnection& conn = Conexion();
  const bool convertir = chkFactura->isChecked();
  const QString tipoAnt = cmbCompAnt->currentText();
  const int comprobante = sClaveComp.toInt();
  const QString nombre = Recorta(txtNombre->text());
  const QString rfc = Recorta(txtRFC->text());

  // A numbering another register drew meanwhile, or a row another register held (the
  // document, its sale, the customer): the whole update runs again over what it committed.
  db::TReintentos reintentos;
  // Adds the numbering conflict to the reasons for another run. The body must therefore be able to
  // start over: it reads the rows again each time and changes no control of the window.
  reintentos.EsReintentable = [](const std::exception& e) {
    return dynamic_cast<const VentaGuardado::EConflictoFolio*>(&e) != nullptr;
  };
  reintentos.AlReintentar = [](const std::string& causa) {
    synlog::Log(synlog::sllInfo, QStringLiteral("El comprobante se actualiza de nuevo: ") + QString::fromStdString(causa));
  };
  // The technical cause goes to the log; the user gets the text of EComprobanteOcupado.
  reintentos.Agotado = [](const std::string& causa) {
    synlog::Log(synlog::sllError, QStringLiteral("El comprobante no se actualizó: ") + QString::fromStdString(causa));
    throw EComprobanteOcupado();
  };

  QString letra;
  // Outside the body because they are needed after the commit; each run sets them again, so they
  // end with the values of the run that succeeded.
  int numeroAnt = 0, numero = 0, venta = 0;
  try {
    db::ConReintentos(conn, reintentos, [&] {
      const QDate hoy = QDate::currentDate();

      // The document as stored, locked until the commit: it must still be the active document
      // the window loaded (another register may have cancelled, renumbered or converted it),
      // and the fields must still name it.
      db::TSql doc(conn, QStringLiteral("SELECT tipo, numero, estatus, caja, venta, FechaHora FROM comprobantes\n"
                                        "WHERE clave = :clave WITH LOCK"));
      db::TZQuery& d = doc.p(QStringLiteral("clave"), comprobante).Abre();
      // Compared with what the window remembers, under the lock. If ticket 500 was cancelled or
      // renumbered at another register after it was loaded here, one of these tests fails and
      // nothing is written.
      if (d.Eof() || Recorta(d.FieldByName(QStringLiteral("estatus")).AsString()) != QLatin1String("A") ||
          Recorta(d.FieldByName(QStringLiteral("tipo")).AsString()) != sLetraCargada ||
          d.FieldByName(QStringLiteral("numero")).AsInteger() != iNumeroCargado ||
          d.FieldByName(QStringLiteral("caja")).AsInteger() != iCajaCargada || !CamposDelCargado())
        throw ERechazo(TRechazo::NoActivo);
      numeroAnt = iNumeroCargado;
      const int caja = iCajaCargada;
      venta = d.FieldByName(QStringLiteral("venta")).AsInteger();
      // A null FechaHora is passed on as null to the replacing document.
      const QVariant fechaHora = d.FieldByName(QStringLiteral("FechaHora")).IsNull()
                                     ? QVariant()
                                     : QVariant(d.FieldByName(QStringLiteral("FechaHora")).AsDateTime());
      letra = convertir ? QStringLiteral("F") : sLetraCargada;

      // The customer: found by name (empresa) or R.F.C. and updated, or new.
      QVariant cliente;
      // With an empty name cliente stays an invalid QVariant, which stands for null: the document
      // is left without a customer and no customer row is touched. ValidaDatos does not let this
      // happen for invoices.
      if (!nombre.isEmpty()) {
        // 0 means not found yet. The customer shown is tried first, then the company name, then
        // the R.F.C., and the first hit wins; if all fail, a new customer is inserted.
        int clave = 0;
        QVariant empresa = nombre;
        // The customer shown (the document's, or the one brought by R.F.C. or chosen with
        // "..."), its name not changed: that very customer, whose company name stays as
        // stored. Looking it up by company name or R.F.C. would miss one that has neither (and
        // make a copy of it) or overwrite a company name that differs from the name shown.
        if (iClienteMostrado > 0 && nombre == sNombreMostrado) {
          db::TSql s(conn, QStringLiteral("SELECT clave, empresa FROM clientes WHERE clave = :clave"));
          db::TZQuery& q = s.p(QStringLiteral("clave"), iClienteMostrado).Abre();
          if (!q.Eof()) {
            clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
            // The stored company name is read to be written back as it is, a null included, since
            // the UPDATE below sets the column in any case.
            empresa = q.FieldByName(QStringLiteral("empresa")).IsNull() ? QVariant() : QVariant(q.FieldByName(QStringLiteral("empresa")).AsString());
          }
        }
        auto busca = [&](const QString& sql, const QString& valor) {
          db::TSql s(conn, sql);
          db::TZQuery& q = s.p(QStringLiteral("valor"), valor).Abre();
          if (!q.Eof()) clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
        };
        if (clave == 0) busca(QStringLiteral("SELECT clave, precio FROM clientes WHERE empresa = :valor"), nombre);
        if (clave == 0 && !rfc.isEmpty())
          busca(QStringLiteral("SELECT clave, precio FROM clientes WHERE rfcEmp = :valor"), rfc);
        // Binds what the INSERT and the UPDATE share. Both callers bind nombre once more
        // afterwards, with the value for their own column: the cut name for nombre, the company
        // name for empresa.
        auto datos = [&](db::TSql& s) -> db::TSql& {
          return s.p(QStringLiteral("rfc"), rfc)
              .p(QStringLiteral("nombre"), nombre)
              .p(QStringLiteral("calle"), Recorta(txtCalle->text()))
              .p(QStringLiteral("colonia"), Recorta(txtColonia->text()))
              .p(QStringLiteral("localidad"), Recorta(txtLocalidad->text()))
              .p(QStringLiteral("estado"), Recorta(txtEstado->text()))
              .p(QStringLiteral("cp"), Recorta(txtCP->text()))
              .p(QStringLiteral("tel"), Recorta(txtTelefono->text()))
              .p(QStringLiteral("correo"), Recorta(txtCorreo->text()))
              .p(QStringLiteral("hoy"), hoy);
        };
        if (clave == 0) {
          db::TSql ins(conn, QStringLiteral("INSERT INTO clientes (rfcEmp, nombre, calleEmp, coloniaEmp, localidadEmp,\n"
                                            "estadoEmp, cpEmp, telEmp, correoEmp, fechacap, fechaumov, precio, "
                                            "acumulado) VALUES(:rfc, :nombre, :calle, :colonia, :localidad, :estado, "
                                            ":cp, :tel, :correo, :hoy, :hoy, 1, 0) RETURNING clave"));
          // A name longer than the customer's name column is cut to it.
          datos(ins).p(QStringLiteral("nombre"), Recorta(nombre.left(kLargoNombre))).Ejecuta();
          clave = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
        } else {
          // The bound fields go in as they are shown, so one emptied in the window is emptied in
          // the customer too.
          db::TSql upd(conn, QStringLiteral("UPDATE clientes SET rfcEmp = :rfc, empresa = :nombre, calleEmp = :calle,\n"
                                            "coloniaEmp = :colonia, localidadEmp = :localidad, estadoEmp = :estado,\n"
                                            "cpEmp = :cp, telEmp = :tel, correoEmp = :correo, fechaumov = :hoy\n"
                                            "WHERE clave = :clave"));
          // The name goes into the company name, unless this is the customer shown as it was.
          datos(upd).p(QStringLiteral("nombre"), empresa).p(QStringLiteral("clave"), clave).Ejecuta();
        }
        cliente = clave;
      }

      numero = Entero(txtNumeroNuevo);
      // A new letter or a new number means a new document. Renumbering ticket 500 to 501 leaves
      // 500 with status C and adds 501 as active, both for the same sale. A conversion comes here
      // even when both numbers happen to be equal, because the letter changes.
      if (convertir || numero != numeroAnt) {
        // The old document is cancelled and the sale gets the customer. Both rows are locked
        // before a number is drawn: a sale row another register holds makes this run start
        // again before it has drawn an invoice number, so no number is drawn and then lost.
        db::TSql(conn, QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE clave = :clave"))
            .p(QStringLiteral("clave"), comprobante)
            .Ejecuta();
        VentaGuardado::CambiaClienteVenta(conn, venta, cliente);

        // The new number: a new invoice key when converting; a number typed by hand is taken
        // under the numbering's lock and checked again inside the transaction.
        if (convertir) {
          // The key generated for this row is the invoice number. It can differ from the number
          // shown: with 81 in the window and 81 drawn elsewhere in the meantime, this gives
          // another one, and the window is corrected after the commit.
          db::TSql gen(conn, QStringLiteral("INSERT INTO ComprobanteFactura (fecha, hora, caja) VALUES (:fecha, :hora, "
                                            ":caja) RETURNING clave"));
          gen.p(QStringLiteral("fecha"), hoy)
              .p(QStringLiteral("hora"), QTime::currentTime())
              .p(QStringLiteral("caja"), iCaja)
              .Ejecuta();
          numero = gen.q.FieldByName(QStringLiteral("clave")).AsInteger();
        } else {
          TomaNumeroTecleado(conn, letra, caja, numero, hoy, iCaja);
        }

        // The new document takes the old one's date, time and cash box.
        db::TSql(conn, QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja, "
                                      "FechaHora)\nVALUES(:venta, :tipo, :numero, :cliente, :fecha, 'A', :caja, "
                                      ":fechahora)"))
            .p(QStringLiteral("venta"), venta)
            .p(QStringLiteral("tipo"), letra)
            .p(QStringLiteral("numero"), numero)
            .p(QStringLiteral("cliente"), cliente)
            .p(QStringLiteral("fecha"), dFechaCargada)
            .p(QStringLiteral("caja"), caja)
            .p(QStringLiteral("fechahora"), fechaHora)
            .Ejecuta();
      } else {
        // Same number, no conversion: only the document's customer.
        db::TSql(conn, QStringLiteral("UPDATE comprobantes SET cliente = :cliente WHERE clave = :clave"))
            .p(QStringLiteral("cliente"), cliente)
            .p(QStringLiteral("clave"), comprobante)
            .Ejecuta();
      }
    });
  } catch (const ERechazo& e) {
    // Rolled back: nothing written.
    if (e.Rechazo == TRechazo::NumeroOcupado) {
      // The document stays loaded, so the user can type another number and print again.
      Error(QStringLiteral("El número de comprobante nuevo ya existe"));
      txtNumeroNuevo->setFocus();
    } else {
      Error(QStringLiteral("El número de comprobante especificado no existe"));
      // What the window shows is no longer the stored document; with the memory erased, Print
      // refuses until one is loaded again.
      LimpiaDatos();
    }
    return false;
  }

  // Set after the commit, since a conversion may have drawn another number; btnImprimirClick reads
  // the number to print from this field.
  txtNumeroNuevo->setText(QString::number(numero));
  synlog::Log(synlog::sllInfo, QStringLiteral("comprobante %1 (venta %2): %3 %4 -> %5 %6")
                                   .arg(comprobante)
                                   .arg(venta)
                                   .arg(tipoAnt)
                                   .arg(numeroAnt)
                                   .arg(letra)
                                   .arg(numero));
  return true;
}

void TfrmReimprimir::btnImprimirClick() {
  // Takes the focus from the field being edited, so its leaving handler, such as the R.F.C.
  // lookup, runs before the checks read the fields.
  btnImprimir->setFocus();
  bool hecho = false;
  rezFunc::ProtegeAccion([&] {
    // hecho turns true at the end of a successful update and in no other case, so a failed check,
    // a refused authorization and an exception all end the method before the printing.
    if (!ValidaDatos() || !VerificaPrivilegio()) return;
    hecho = ActualizaComprobante();
  });
  if (!hecho) return;
  // Taken before CargaDocumento changes the fields: loading the new invoice selects FACTURA, and
  // cmbCompAntSelect unticks the conversion for it, so a second Print does not convert again.
  const QString tipo = chkFactura->isChecked() ? QStringLiteral("FACTURA") : cmbCompAnt->currentText();
  const QString caja = txtCaja->text();
  const QString numero = txtNumeroNuevo->text();
  // The update is committed by now. Printing, loading and searching have a guard each, so that a
  // printer that fails is handled apart from the other two.
  rezFunc::ProtegeAccion([&] {
    Reportes::AvisaSiNoSeImprimio(Impresiones.ImprimeComprobante(tipo, caja, numero, 0), tipo, caja, numero);
  });
  // The document the sale has now (renumbered or converted, the old one cancelled) is the one
  // loaded, and the list shows the stored statuses.
  rezFunc::ProtegeAccion([&] { CargaDocumento(tipo, numero.toInt(), caja.toInt()); });
  rezFunc::ProtegeAccion([this] { btnBuscarClick(); });
}

// --- Taxes ---------------------------------------------------------------------------------

namespace {

// One tax of one sale line as recomputed: RecalculaImpuestos builds two for each line, the IVA and
// the IEPS, with the article's present rate and the amount for the line.
struct TImpuestoRecalculado {
  QString ClaveSat;   // "002" IVA, "003" IEPS
  Currency Tasa;      // percent
  Currency Importe;
};

// The IVA and IEPS rows of one stored line (VentasDetImpuestos) take the recomputed rates and
// amounts, so the line, its tax rows and the sale header agree: a tax the article now has
// (rate above 0) gets a row, one whose rate is now 0 keeps its row with amount 0. The factor
// type is the one of the article's tax of that key now, as a sale made now would store it (an
// article now exempt is "Exento", not a rate of 0); without such a tax, the one the line had,
// else "Tasa"; a rate above 0 is never "Exento". Rows of other keys are left alone.
void ReescribeImpuestosLinea(db::TZConnection& conn, int Venta, int Orden, int Articulo,
                             std::initializer_list<TImpuestoRecalculado> Impuestos) {
  for (const TImpuestoRecalculado& t : Impuestos) {
    // Read before the rows are deleted, because the old factor type is the second choice further
    // down.
    const QVariant factor = db::TSql(conn, QStringLiteral("SELECT FIRST 1 TipoFactor FROM VentasDetImpuestos\n"
                                                          "WHERE venta = :venta AND orden = :orden AND ClaveSat = :clave"))
                                .p(QStringLiteral("venta"), Venta)
                                .p(QStringLiteral("orden"), Orden)
                                .p(QStringLiteral("clave"), t.ClaveSat)
                                .Escalar();
    // Counted separately, since the query above gives nothing usable both for a missing row and
    // for a row with an empty factor type.
    const bool tenia = db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM VentasDetImpuestos\n"
                                                     "WHERE venta = :venta AND orden = :orden AND ClaveSat = :clave"))
                           .p(QStringLiteral("venta"), Venta)
                           .p(QStringLiteral("orden"), Orden)
                           .p(QStringLiteral("clave"), t.ClaveSat)
                           .Escalar()
                           .toInt() > 0;
    // A tax the line did not have and the article does not have now needs no row. With an existing
    // row the loop goes on and stores the rate and amount of 0.
    if (!tenia && t.Tasa <= Currency())
      continue;
    // If an article has several taxes of one key, the order makes the one with the lowest clave
    // win each time.
    const QVariant ahora = db::TSql(conn, QStringLiteral("SELECT FIRST 1 i.TipoFactor FROM ArticulosImpuestos a\n"
                                                         "JOIN Impuestos i ON (i.clave = a.impuesto)\n"
                                                         "WHERE a.articulo = :articulo AND i.ClaveSat = :clave\n"
                                                         "ORDER BY i.clave"))
                               .p(QStringLiteral("articulo"), Articulo)
                               .p(QStringLiteral("clave"), t.ClaveSat)
                               .Escalar();
    // The choice goes article, then line, then "Tasa". An article whose tax is marked "Exento" but
    // has a rate of 16 is stored as "Tasa".
    QString tipo = ahora.isValid() ? ahora.toString().trimmed() : QString();
    if (tipo.isEmpty() && factor.isValid()) tipo = factor.toString().trimmed();
    if (tipo.isEmpty() || (t.Tasa > Currency() && tipo.compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0))
      tipo = QStringLiteral("Tasa");
    // Deleting and inserting instead of updating covers a line without a row as well, and leaves
    // one row for the key where there may have been several.
    db::TSql(conn, QStringLiteral("DELETE FROM VentasDetImpuestos\n"
                                  "WHERE venta = :venta AND orden = :orden AND ClaveSat = :clave"))
        .p(QStringLiteral("venta"), Venta)
        .p(QStringLiteral("orden"), Orden)
        .p(QStringLiteral("clave"), t.ClaveSat)
        .Ejecuta();
    db::TSql(conn, QStringLiteral("INSERT INTO VentasDetImpuestos (venta, articulo, orden, ClaveSat, TipoFactor, "
                                  "TasaoCuota, Importe)\n"
                                  "VALUES (:venta, :articulo, :orden, :clave, :factor, :tasa, :importe)"))
        .p(QStringLiteral("venta"), Venta)
        .p(QStringLiteral("articulo"), Articulo)
        .p(QStringLiteral("orden"), Orden)
        .p(QStringLiteral("clave"), t.ClaveSat)
        .p(QStringLiteral("factor"), tipo)
        .p(QStringLiteral("tasa"), VentaDetalle::TasaoCuota(t.Tasa))
        .c(QStringLiteral("importe"), t.Importe)
        .Ejecuta();
  }
}

} // namespace

// Recomputes the taxes of a sale from the rates its articles have now and writes the lines, their
// tax rows and the header in one transaction. What the customer paid is not touched; just its
// split into subtotal and taxes changes.
void TfrmReimprimir::RecalculaImpuestos(int Venta) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmReimprimir.RecalculaImpuestos"));
  db::TZConnection& conn = Conexion();
  struct TLinea {
    int orden;
    int articulo;
    Currency tasaIva, tasaIeps;
    ReimprimirTypes::TImpuestosLinea imp;
  };
  // A return or a cancellation another register saves on this sale holds its lines or its
  // header: the recompute waits for it and runs again over what it committed.
  db::TReintentos r;
  r.AlReintentar = [](const std::string& causa) {
    synlog::Log(synlog::sllInfo, QStringLiteral("Los impuestos de la venta se calculan de nuevo: ") + QString::fromStdString(causa));
  };
  // Reached when the reruns are used up: the cause is logged and the user gets a message saying
  // that the taxes were not updated.
  r.Agotado = [](const std::string& causa) {
    synlog::Log(synlog::sllError, QStringLiteral("Los impuestos de la venta no se actualizaron: ") + QString::fromStdString(causa));
    throw std::runtime_error(QStringLiteral("Otra caja sigue guardando una devolución o una cancelación de esta venta. "
                                            "Los impuestos no se actualizaron; intente de nuevo.")
                                 .toStdString());
  };
  db::ConReintentos(conn, r, [&] {
    // Declared inside the body so that a rerun starts with an empty list. The lines are read in
    // full before the updates begin, which keeps the reading query apart from the changes to the
    // same rows.
    std::vector<TLinea> lineas;
    // Whether the sale's bulk lines were charged rounded to halves, as its figures tell.
    const bool redondeo = VentaDetalle::RedondeoDeVenta(conn, Venta);
    {
      // A kit's price and taxes are on its own line; its components (juego > 0) share the
      // kit's orden with no price and are left out.
      db::TSql sel(conn, QStringLiteral("SELECT vd.articulo, vd.precio, vd.descuento, vd.orden, vd.cantidad, a.iva, a.ieps,\n"
                                        "COALESCE(a.tipo, 3) AS tipo\n"
                                        "FROM ventasdet vd\n"
                                        "LEFT JOIN articulos a ON(vd.articulo = a.clave)\n"
                                        "WHERE vd.venta = :venta AND COALESCE(vd.juego, 0) = 0"));
      for (db::TZQuery& q = sel.p(QStringLiteral("venta"), Venta).Abre(); !q.Eof(); q.Next()) {
        // Null counts as 0. The rates are null when the article no longer exists, because of the
        // LEFT JOIN, and a line may have a null discount.
        auto tasa = [&q](const char* n) {
          const auto& f = q.FieldByName(QLatin1String(n));
          return f.IsNull() ? Currency() : f.AsCurrency();
        };
        // Two figures go into the computation: the net unit price with its quantity and rates, and
        // the amount the line was charged. At a price of 100.00 and a discount of 10 percent, the
        // unit price used is 90.00.
        lineas.push_back({q.FieldByName(QStringLiteral("orden")).AsInteger(),
                          q.FieldByName(QStringLiteral("articulo")).IsNull() ? 0 : q.FieldByName(QStringLiteral("articulo")).AsInteger(),
                          tasa("iva"), tasa("ieps"),
                          // The taxes are on what was charged: the price net of the line's discount,
                          // and the amount as the sale computed it (a bulk line maybe rounded).
                          ReimprimirTypes::CalculaImpuestosLinea(
                              VentasTypes::QuitaPorcentaje(q.FieldByName(QStringLiteral("precio")).AsCurrency(),
                                                           tasa("descuento"), VentasTypes::kRedondeoVentas),
                              q.FieldByName(QStringLiteral("cantidad")).AsCurrency(), tasa("iva"), tasa("ieps"),
                              VentasTypes::ImporteGuardado({q.FieldByName(QStringLiteral("tipo")).AsInteger(),
                                                            q.FieldByName(QStringLiteral("cantidad")).AsCurrency(),
                                                            q.FieldByName(QStringLiteral("precio")).AsCurrency(),
                                                            tasa("descuento")},
                                                           redondeo))});
      }
    }
    // A sale without lines keeps its header; going on would set its taxes and subtotal to 0.
    if (lineas.empty()) return;
    // The subtotal follows the new taxes by the sale's own formula (the sum of the lines'
    // prices without taxes), so subtotal + IVA + IEPS still gives the total the customer
    // paid, which stays as it was.
    Currency subtotal, iva, ieps;
    // The header is summed from the same per-line amounts that are stored, so it agrees with the
    // lines to the cent; computing it from the sale's total could differ by rounding.
    for (const TLinea& l : lineas) {
      subtotal += l.imp.Subtotal;
      iva += l.imp.Iva;
      ieps += l.imp.Ieps;
      // The juego condition is needed here too: a kit's components share its orden, and without it
      // they would receive the kit's taxes and base.
      db::TSql(conn, QStringLiteral("UPDATE VentasDet SET\niva = :iva,\nieps = :ieps,\nPrecioBase = :base\nWHERE venta = :venta\n"
                                    "AND Orden = :orden AND COALESCE(juego, 0) = 0"))
          .c(QStringLiteral("iva"), l.imp.Iva)
          .c(QStringLiteral("ieps"), l.imp.Ieps)
          .c(QStringLiteral("base"), l.imp.Base)
          .p(QStringLiteral("venta"), Venta)
          .p(QStringLiteral("orden"), l.orden)
          .Ejecuta();
      ReescribeImpuestosLinea(conn, Venta, l.orden, l.articulo, {{ImpuestosTypes::kClaveSatIva, l.tasaIva, l.imp.Iva},
                                                                 {ImpuestosTypes::kClaveSatIeps, l.tasaIeps, l.imp.Ieps}});
    }
    // total and redondeo are not in the list, so the amount paid stays as stored.
    db::TSql(conn, QStringLiteral("UPDATE Ventas SET\niva = :iva,\nieps = :ieps,\nSubTotal = :subtotal\nWHERE clave = :venta"))
        .c(QStringLiteral("iva"), iva)
        .c(QStringLiteral("ieps"), ieps)
        .c(QStringLiteral("subtotal"), subtotal)
        .p(QStringLiteral("venta"), Venta)
        .Ejecuta();
  });
}

void TfrmReimprimir::mnuUpdateVentaClick() {
  const TDocumentoItem* d = Actual();
  if (!d) return;
  // Copied out of the item, which belongs to the model and is gone after a new search.
  const int venta = d->CveVenta();
  rezFunc::ProtegeAccion([this, venta] {
    RecalculaImpuestos(venta);
    // The Comprobante tab holding this sale shows its taxes as now stored.
    if (!sVenta.isEmpty() && sVenta.toInt() == venta) {
      // The columns are the ones MuestraImportes reads. The total comes back as it was, but the
      // subtotal worked out from it follows the new taxes.
      db::TSql sql(Conexion(), QStringLiteral("SELECT total, iva, ieps, redondeo FROM ventas WHERE clave = :venta"));
      db::TZQuery& q = sql.p(QStringLiteral("venta"), venta).Abre();
      if (!q.Eof()) MuestraImportes(q);
    }
    // Reached when the recompute has not thrown, so it is not shown after a failure.
    ui::MessageBox(QStringLiteral("Se actualizaron los impuestos."), QStringLiteral("Impuestos"), ui::MB_OK);
  });
}

void TfrmReimprimir::mnuRegenerarVentaClick() {
  if (!Actual()) return;
  // The invoice itself is regenerated by the invoicing program before the tax authority;
  // here the cashier is only warned what that means.
  ui::MessageBox(QStringLiteral("Desea Regenerar la factura? Esto generará una nueva factura ante el SAT.\n"
                                "La factura anterior debe ser cancelada manualmente."),
                 QStringLiteral("Regenerar Factura"), ui::MB_OKCANCEL | ui::MB_ICONWARNING);
}

} // namespace Reimprimir
