/*
 * Keeps the supplier catalogue in one window of two tabs, a search list and a data form, driven by
 * the mode in sModo. A search fills the model with active suppliers; choosing one copies it into
 * aProveedoresData, shows it in the boxes and records those values in Mostrados. A save checks key
 * and name, then checks again under the catalogue's lock and writes, merging the boxes left
 * untouched with the row as stored by then. iClave is -1 when no supplier is loaded, and
 * EstableceModo has to follow a change of sModo for the controls to match it.
 */
#include "purchasing_stock/suppliers/Proveedores.h"

#include "core/users/Acceso.h"
#include "core/users/Autoriza.h"
#include "core/users/EnrollProveedoresUnit.h"
#include "core/users/Permisos.h"
#include "catalogue/ReglasCatalogo.h"
#include "core/controls/VentanaCatalogo.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZDbError.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Listas.h"
#include "platform/ui/ModeloLista.h"
#include "platform/ui/Mayusculas.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

using ProveedoresTypes::TProveedorItem;
using rezFunc::Recorta;

namespace Proveedores {

namespace {

using namespace VentanaCatalogo;

const QString kSeccion = QStringLiteral("Proveedores");

// These values serve as the button ids of both option groups, the cases of the search and the
// indexes of its ORDER BY texts, so their order has to match the captions given to rdgBuscar and
// rdgOrden.
enum { bqClave, bqNombre, bqRfc };

// The greatest key the key box holds (four digits).
constexpr int kClaveMaxima = 9999;

// The rows that name a supplier by its key and outlive it: purchases, payables, open
// purchases, article links, fingerprints and warehouse exclusions. Suppliers are only
// deactivated here, but the data reset's "&Proveedores" deletes them and keeps their
// purchases and payables: a new supplier under one of those keys would take them over.
const char* const kReferencias[][2] = {{"compras", "proveedor"},
                                       {"xpagar", "proveedor"},
                                       {"comprasbackupdet", "cveproveedor"},
                                       {"articulo_proveedores", "proveedor"},
                                       {"fingerproveedor", "proveedor"},
                                       {"almacen_proveedores_excluidos", "cveproveedor"}};

// The stored rows that still name the supplier key clave (none when it is free for a new one).
bool ClaveNombrada(db::TZConnection& conn, int clave) {
  // One EXISTS per entry of kReferencias, joined with OR. Table and column names cannot be bound
  // as parameters, so they are spliced in from that constant table; only the key travels as
  // :clave, one name shared by all the tests.
  QStringList existe;
  for (const auto& r : kReferencias)
    existe << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = :clave)").arg(QLatin1String(r[0]), QLatin1String(r[1]));
  // rdb$database has exactly one row, so the query yields a single 1 when some table names the key
  // and no row when none does; isValid() tells the two apart. The suppliers table is not looked at
  // here: a key already in it is caught by the insert as a duplicate.
  return db::TSql(conn, QStringLiteral("SELECT 1 FROM rdb$database WHERE ") + existe.join(QStringLiteral(" OR ")))
      .p(QStringLiteral("clave"), clave)
      .Escalar()
      .isValid();
}

// Whether a supplier other than clave (0: a new one) has the name, active or not.
bool NombreDeOtro(db::TZConnection& conn, const QString& nombre, int clave) {
  return db::TSql(conn, QStringLiteral("SELECT FIRST 1 clave FROM proveedores WHERE nombre = :nombre AND clave <> :clave"))
      .p(QStringLiteral("nombre"), nombre)
      .p(QStringLiteral("clave"), clave)
      .Escalar()
      .isValid();
}

// The stored texts of this catalogue carry the back quote where a quote was typed.
QString SinComillas(QString texto) {
  // Both kinds of quote become the same character and the length does not change, so a box's limit
  // still holds. Searches and saves share this function; without it a typed quote would not match
  // the stored text.
  texto.replace(QLatin1Char('\''), QLatin1Char('`'));
  texto.replace(QLatin1Char('"'), QLatin1Char('`'));
  return texto;
}

// Keeps a box in lower case as it is edited by hand.
void MinusculasAlEditar(QLineEdit* edit) {
  // textEdited comes only from the user's typing, not from setText, so the setText below does not
  // call this again and a stored address loaded into the box keeps its case.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& texto) {
    const QString minusculas = texto.toLower();
    if (minusculas == texto) return;
    // setText moves the cursor to the end. With a capital X typed in the middle of abcd the cursor
    // is at 3 and would jump to 5, so the next letter would land in the wrong place.
    const int cursor = edit->cursorPosition();
    edit->setText(minusculas);
    edit->setCursorPosition(cursor);
  });
}

void SoloDigitos(QLineEdit* edit, int longitud) {
  // With longitud 4 the pattern is ^[0-9]{0,4}$: an empty box is accepted while typing, a sign or
  // a fifth digit is not. The edit owns the validator as its parent.
  edit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("^[0-9]{0,%1}$").arg(longitud)), edit));
}

} // namespace

// --- The search list -----------------------------------------------------------------------

class TModeloProveedores : public ui::TModeloLista<TProveedorItem> {
public:
  // The order is that of the headings below; a column moved in one place has to move in the other,
  // while Texto follows by name.
  enum Columna { colClave, colNombre, colNombreFiscal, colRfc, colContacto, colTelefono, colCorreo };
  explicit TModeloProveedores(QObject* parent)
      : TModeloLista({QStringLiteral("Clave"), QStringLiteral("Nombre"), QStringLiteral("Nombre Fiscal"), QStringLiteral("RFC"),
                      QStringLiteral("Contacto"), QStringLiteral("Telefono"), QStringLiteral("Correo")},
                     parent) {}

protected:
  QVariant Texto(const TProveedorItem& item, int columna) const override {
    switch (columna) {
    case colClave: return QString::number(item.Clave());
    case colNombre: return item.Nombre();
    case colNombreFiscal: return item.NombreFiscal();
    case colRfc: return item.RFC();
    case colContacto: return item.Encargado();
    case colTelefono: return item.Telefono();
    case colCorreo: return item.eCorreo();
    }
    return {};
  }
};

// --- Construction --------------------------------------------------------------------------

TfrmProveedores::TfrmProveedores(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("frmProveedores"));
  setWindowTitle(QStringLiteral("Proveedores"));
  // The model has to exist before CreaControles, which hands it to the list; FormCreate comes last
  // because it sets the state of controls already made.
  modelo_ = new TModeloProveedores(this);
  CreaControles();
  FormCreate();
}

TfrmProveedores::~TfrmProveedores() = default;

// This refers to the model's own items: the next search replaces them, so pointers to its elements
// should not be kept across one.
const std::vector<std::unique_ptr<TProveedorItem>>& TfrmProveedores::Lista() const { return modelo_->Items(); }

void TfrmProveedores::CreaControles() {
  tabDatos = CreaTabDatos();
  tabBusqueda = CreaTabBusqueda();
  pgeProveedores = VentanaCatalogo::CreaPaginas(this, QStringLiteral("pgeProveedores"),
                                                {{tabDatos, QStringLiteral("Datos")}, {tabBusqueda, QStringLiteral("Búsqueda")}});

  // Full boxes hand the focus on; the key, RFC and date boxes do not.
  for (QLineEdit* e : CamposDatos())
    if (e != txtClave && e != txtRFC && e != txtFechaCap) e->installEventFilter(this);
  txtNombreBusq->installEventFilter(this);
  txtRfcBusq->installEventFilter(this);
  lstProveedores->installEventFilter(this);
}

QWidget* TfrmProveedores::CreaTabBusqueda() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabBusqueda"));

  rdgBuscar = ui::CreaGrupoOpciones(
      tab, {QStringLiteral("rdgBuscar"), QStringLiteral("Buscar"),
            {QStringLiteral("&Clave"), QStringLiteral("&Nombre"), QStringLiteral("&R.F.C.")}},
      rdgBuscarItems);
  rdgOrden = ui::CreaGrupoOpciones(
      tab, {QStringLiteral("rdgOrden"), QStringLiteral("Orden"),
            {QStringLiteral("Cla&ve"), QStringLiteral("N&ombre"), QStringLiteral("R.F.&C.")}},
      rdgOrdenItems);

  txtClaveBusq = Campo(tab, "txtClaveBusq", 4);
  SoloDigitos(txtClaveBusq, 4);
  txtNombreBusq = Campo(tab, "txtNombreBusq", 45);
  ui::MayusculasAlEditar(txtNombreBusq);
  txtRfcBusq = Campo(tab, "txtRfcBusq", 13);
  ui::MayusculasAlEditar(txtRfcBusq);
  auto* cajas = new QVBoxLayout;
  for (QLineEdit* e : {txtClaveBusq, txtNombreBusq, txtRfcBusq}) cajas->addWidget(e);
  cajas->addStretch();

  QVBoxLayout* botones = VentanaCatalogo::CreaBotonesBusqueda(tab, QStringLiteral("&Limpiar"), btnBuscar, btnSeleccionar,
                                                               btnLimpiar, txtRegistros);

  lstProveedores = ui::CreaLista(tab, QStringLiteral("lstProveedores"), modelo_);
  lstProveedores->setColumnWidth(TModeloProveedores::colNombre, 260);
  lstProveedores->setColumnWidth(TModeloProveedores::colNombreFiscal, 260);

  VentanaCatalogo::ColocaBusqueda(tab, rdgBuscar, cajas, rdgOrden, botones, lstProveedores);

  VentanaCatalogo::ConectaBusqueda(this);
  connect(lstProveedores, &QAbstractItemView::activated, this, [this] { Protege([this] { btnSeleccionarClick(); }); });
  for (QLineEdit* e : {txtClaveBusq, txtNombreBusq, txtRfcBusq})
    connect(e, &QLineEdit::returnPressed, this, [this] { Protege([this] { btnBuscarClick(); }); });
  return tab;
}

QWidget* TfrmProveedores::CreaTabDatos() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabDatos"));

  QHBoxLayout* botones =
      VentanaCatalogo::CreaBotonesDatos(tab, btnInsertar, btnEliminar, btnModificar, btnGuardar, btnCancelar);

  // A group of two columns of (caption, field) pairs, the fields taking the spare width.
  auto grupo = [tab](QGroupBox*& box, const char* nombre, const QString& titulo) {
    QGridLayout* g = VentanaCatalogo::Grupo(tab, box, nombre, titulo);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return g;
  };

  QGridLayout* gp = grupo(grpProveedor, "grpProveedor", QStringLiteral("Proveedor"));
  txtClave = Campo(grpProveedor, "txtClave", 4);
  // A key is a number: digits only.
  SoloDigitos(txtClave, 4);
  txtNombre = Campo(grpProveedor, "txtNombre", 50);
  ui::MayusculasAlEditar(txtNombre);
  txtNombreFiscal = Campo(grpProveedor, "txtNombreFiscal", 50);
  ui::MayusculasAlEditar(txtNombreFiscal);
  txtRFC = Campo(grpProveedor, "txtRFC", 13);
  // The R.F.C. search compares capitals; the stored R.F.C. is kept in capitals too.
  ui::MayusculasAlEditar(txtRFC);
  cmbCategorias = new QComboBox(grpProveedor);
  cmbCategorias->setObjectName(QStringLiteral("cmbCategorias"));
  txtFechaCap = Campo(grpProveedor, "txtFechaCap", 0);
  // Filled by the program only: today's date for a new supplier, the stored one otherwise. The
  // save takes its own time and does not read this box.
  txtFechaCap->setReadOnly(true);
  Fila(gp, grpProveedor, 0, 0, QStringLiteral("Clav&e:"), txtClave);
  Fila(gp, grpProveedor, 0, 2, QStringLiteral("Fecha de Captura:"), txtFechaCap);
  Fila(gp, grpProveedor, 1, 0, QStringLiteral("No&mbre comercial:"), txtNombre, 3);
  Fila(gp, grpProveedor, 2, 0, QStringLiteral("Nom&bre fiscal:"), txtNombreFiscal, 3);
  Fila(gp, grpProveedor, 3, 0, QStringLiteral("RFC:"), txtRFC);
  Fila(gp, grpProveedor, 3, 2, QStringLiteral("Categorias:"), cmbCategorias);

  QGridLayout* gd = grupo(grpDomicilio, "grpDomicilio", QStringLiteral("Domicilio"));
  txtCalle = Campo(grpDomicilio, "txtCalle", 35);
  txtColonia = Campo(grpDomicilio, "txtColonia", 25);
  txtLocalidad = Campo(grpDomicilio, "txtLocalidad", 25);
  txtEstado = Campo(grpDomicilio, "txtEstado", 25);
  txtCP = Campo(grpDomicilio, "txtCP", 5);
  for (QLineEdit* e : {txtCalle, txtColonia, txtLocalidad, txtEstado}) ui::MayusculasAlEditar(e);
  Fila(gd, grpDomicilio, 0, 0, QStringLiteral("Ca&lle:"), txtCalle, 3);
  Fila(gd, grpDomicilio, 1, 0, QStringLiteral("Col&onia:"), txtColonia);
  Fila(gd, grpDomicilio, 1, 2, QStringLiteral("Locali&dad:"), txtLocalidad);
  Fila(gd, grpDomicilio, 2, 0, QStringLiteral("E&stado:"), txtEstado);
  Fila(gd, grpDomicilio, 2, 2, QStringLiteral("C.&P.:"), txtCP);

  QGridLayout* gc = grupo(grpContacto, "grpContacto", QStringLiteral("Contacto"));
  txtEncargado = Campo(grpContacto, "txtEncargado", 50);
  ui::MayusculasAlEditar(txtEncargado);
  txtTelefono = Campo(grpContacto, "txtTelefono", 20);
  txtFax = Campo(grpContacto, "txtFax", 15);
  txtCorreo = Campo(grpContacto, "txtCorreo", 50);
  MinusculasAlEditar(txtCorreo);
  Fila(gc, grpContacto, 0, 0, QStringLiteral("Nom&bre:"), txtEncargado, 3);
  Fila(gc, grpContacto, 1, 0, QStringLiteral("&Teléfono:"), txtTelefono);
  Fila(gc, grpContacto, 1, 2, QStringLiteral("Fa&x:"), txtFax);
  Fila(gc, grpContacto, 2, 0, QStringLiteral("C&orreo electró.:"), txtCorreo, 3);

  QGridLayout* gu = VentanaCatalogo::Grupo(tab, grpUltimaCompra, "grpUltimaCompra", QStringLiteral("Última compra"));
  txtFechaUltCompra = Campo(grpUltimaCompra, "txtFechaUltCompra", 0);
  txtDocumento = Campo(grpUltimaCompra, "txtDocumento", 0);
  txtImporte = Campo(grpUltimaCompra, "txtImporte", 0);
  txtImporte->setAlignment(Qt::AlignRight);
  // These three show a purchase, not supplier data: they are left out of CamposDatos, so
  // EstableceModo does not open them for editing and LimpiaCampos resets them one by one.
  int fila = 0;
  for (auto [texto, campo] : {std::pair{"Fecha:", txtFechaUltCompra}, std::pair{"Documento:", txtDocumento},
                              std::pair{"Importe:", txtImporte}}) {
    campo->setReadOnly(true);
    campo->setFocusPolicy(Qt::NoFocus);
    Fila(gu, grpUltimaCompra, fila++, 0, QString::fromUtf8(texto), campo);
  }

  grpHuellas = new QGroupBox(QStringLiteral("Huellas"), tab);
  grpHuellas->setObjectName(QStringLiteral("grpHuellas"));
  auto* gh = new QVBoxLayout(grpHuellas);
  btnAsignarHuellas = ui::Boton(grpHuellas, QStringLiteral("Asignar Huellas"), QStringLiteral("btnAsignarHuellas"));
  btnEliminarHuellas = ui::Boton(grpHuellas, QStringLiteral("Eliminar Huellas"), QStringLiteral("btnEliminarHuellas"));
  gh->addWidget(btnAsignarHuellas);
  gh->addWidget(btnEliminarHuellas);
  gh->addStretch();

  auto* derecha = new QVBoxLayout;
  derecha->addWidget(grpUltimaCompra);
  derecha->addWidget(grpHuellas);
  derecha->addStretch();
  auto* izquierda = new QVBoxLayout;
  izquierda->addWidget(grpProveedor);
  izquierda->addWidget(grpDomicilio);
  izquierda->addWidget(grpContacto);
  izquierda->addStretch();
  auto* cuerpo = new QHBoxLayout;
  cuerpo->addLayout(izquierda, 3);
  cuerpo->addLayout(derecha, 1);
  auto* l = new QVBoxLayout(tab);
  l->addLayout(botones);
  l->addLayout(cuerpo, 1);

  VentanaCatalogo::ConectaDatos(this);
  // Enter in a box of the data tab saves while editing; "Guardar" is the tab's default button.
  ui::BotonPorOmision(tab, btnGuardar);
  connect(btnAsignarHuellas, &QPushButton::clicked, this, [this] { Protege([this] { btnAsignarHuellasClick(); }); });
  connect(btnEliminarHuellas, &QPushButton::clicked, this, [this] { Protege([this] { btnEliminarHuellasClick(); }); });
  return tab;
}

// The one list behind clearing, mode changes and the focus filter. A new box of supplier data goes
// here and also into the search's SELECT, MuestraProveedor, Valores, the box table in
// GuardaProveedor and both of its statements; left out of one of them it would not be cleared,
// shown or stored.
QList<QLineEdit*> TfrmProveedores::CamposDatos() const {
  return {txtClave,    txtNombre,    txtNombreFiscal, txtRFC,       txtFechaCap, txtCalle, txtColonia,
          txtLocalidad, txtEstado,   txtCP,           txtEncargado, txtTelefono, txtFax,   txtCorreo};
}

void TfrmProveedores::FormCreate() {
  sUsuario = rezConsts::sLoginUsuarioActual;
  iUsuario = rezConsts::iUsuarioActual;
  iClave = -1;
  sModo = kConsulta;
  EstableceModo();
}

// --- Set-up and settings -------------------------------------------------------------------

void TfrmProveedores::InicializaModulo() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmProveedores.InicializaModulo"));
  RecuperaConfig();
  // Runs before RecuperaCategs, so that a category inserted here is already in the list read
  // there.
  VerificaCategoriaDefault();
  LimpiaCampos();
  RecuperaCategs();
  // The company's town and state are kept as the proposal for each new supplier; without a company
  // row both members stay as they were.
  db::TSql empresa(Base(), QStringLiteral("SELECT localidad, estado FROM empresa"));
  db::TZQuery& q = empresa.Abre();
  if (!q.Eof()) {
    sLocalidad = Recorta(q.FieldByName(QStringLiteral("localidad")).AsString());
    sEstado = Recorta(q.FieldByName(QStringLiteral("estado")).AsString());
  }
  q.Close();
  sModo = kConsulta;
  EstableceModo();
  pgeProveedores->setCurrentWidget(tabBusqueda);
}

void TfrmProveedores::RecuperaConfig() {
  // A tab has no place of its own: the stored position is left as it is.
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // A stored value counts only if it is a number and a button has that id. An absent entry, a
  // text, or a 7 in a group of three all fall back to porOmision, so the group does not start
  // without a choice.
  auto elige = [&ini](QButtonGroup* grupo, const QString& clave, int porOmision) {
    const QString texto = ini.ReadString(kSeccion, clave, QString()).trimmed();
    bool ok = false;
    const int valor = texto.toInt(&ok);
    QAbstractButton* b = ok ? grupo->button(valor) : nullptr;
    (b ? b : grupo->button(porOmision))->setChecked(true);
  };
  elige(rdgBuscarItems, QStringLiteral("Buscar"), bqNombre);
  elige(rdgOrdenItems, QStringLiteral("Orden"), bqNombre);
  // Called directly so that the visible search box agrees with the criterion just restored.
  rdgBuscarClick();
}

void TfrmProveedores::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

void TfrmProveedores::FormClose() {
  VentanaCatalogo::EscribeAlCerrar(FCerrado, [this](ini::TIniFile& ini) {
    ini.WriteInteger(kSeccion, QStringLiteral("Buscar"), std::max(0, rdgBuscarItems->checkedId()));
    ini.WriteInteger(kSeccion, QStringLiteral("Orden"), std::max(0, rdgOrdenItems->checkedId()));
  });
}

void TfrmProveedores::VerificaCategoriaDefault() {
  // The data form needs at least one supplier category to offer: with none of type P, DEFAULT is
  // added. One existing category, whatever its name, is enough to leave the table alone.
  if (db::TSql(Base(), QStringLiteral("SELECT clave FROM categorias WHERE tipo = 'P'")).Abre().Eof())
    EjecutaSolo(QStringLiteral("INSERT INTO categorias (nombre, tipo, fecha_umov, cuenta) VALUES ('DEFAULT', 'P', :fecha, '')"),
                QStringLiteral("fecha"), QDate::currentDate());
}

void TfrmProveedores::RecuperaCategs() {
  cmbCategorias->clear();
  db::TSql consulta(Base(), QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'P' ORDER BY nombre"));
  for (db::TZQuery& q = consulta.Abre(); !q.Eof(); q.Next()) cmbCategorias->addItem(Recorta(q.Fields(0).AsString()));
  // Adding the first entry to an empty combo selects it by itself; -1 takes that back, so no
  // category appears chosen until a supplier is shown or added.
  cmbCategorias->setCurrentIndex(-1);
}

// --- Modes ---------------------------------------------------------------------------------

void TfrmProveedores::EstableceModo() {
  const bool edicion = sModo == kInsertar || sModo == kModificar;
  VentanaCatalogo::MuestraBusqueda(pgeProveedores, tabBusqueda, edicion);

  const QColor texto = palette().color(QPalette::WindowText);
  for (QLineEdit* e : CamposDatos()) {
    if (e == txtFechaCap) continue;
    VentanaCatalogo::ColorTexto(e, edicion, texto);
    e->setReadOnly(!edicion);
    e->setFocusPolicy(edicion ? Qt::StrongFocus : Qt::NoFocus);
  }
  // The key of a stored supplier is fixed: its purchases, payables, articles and fingerprints
  // refer to it.
  if (sModo == kModificar) txtClave->setReadOnly(true);
  VentanaCatalogo::ColorTexto(txtFechaCap, edicion, texto);
  txtFechaCap->setFocusPolicy(Qt::NoFocus);

  VentanaCatalogo::HabilitaComandos(edicion, {btnInsertar, btnModificar, btnEliminar}, {btnGuardar, btnCancelar});
  cmbCategorias->setEnabled(edicion);
  // Fingerprints hang from a stored key, so the buttons work only while modifying and not while
  // adding, when the key shown is a mere proposal; bLectorHuellas has to be set as well.
  const bool huellas = sModo == kModificar && Acceso::bLectorHuellas;
  btnAsignarHuellas->setEnabled(huellas);
  btnEliminarHuellas->setEnabled(huellas);
}

void TfrmProveedores::LimpiaCampos() {
  for (QLineEdit* e : CamposDatos()) e->clear();
  cmbCategorias->setCurrentIndex(-1);
  txtFechaUltCompra->clear();
  txtDocumento->clear();
  txtImporte->setText(ui::FormatCurr(QStringLiteral("#,##0.00"), money::Currency()));
}

int TfrmProveedores::SiguienteClave() {
  // Above every key a stored row still names, not only the suppliers' own.
  QStringList maximos{QStringLiteral("SELECT MAX(clave) AS m FROM proveedores")};
  // MAX passes over nulls and gives null for an empty table; COALESCE covers the case of no key
  // anywhere, which yields 1. With suppliers up to 12 and a purchase still naming 15 the result is
  // 16, not 13.
  for (const auto& r : kReferencias)
    maximos << QStringLiteral("SELECT MAX(%2) FROM %1").arg(QLatin1String(r[0]), QLatin1String(r[1]));
  const int siguiente = db::TSql(Base(), QStringLiteral("SELECT COALESCE(MAX(m), 0) + 1 FROM (") +
                                             maximos.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(")"))
                            .Escalar()
                            .toInt();
  if (siguiente <= kClaveMaxima) return siguiente;
  // The key box holds four digits: past the greatest one, the lowest key no row names (0 when
  // there is none left, and the box stays empty).
  QStringList usadas{QStringLiteral("SELECT clave AS k FROM proveedores")};
  for (const auto& r : kReferencias)
    usadas << QStringLiteral("SELECT %2 FROM %1").arg(QLatin1String(r[0]), QLatin1String(r[1]));
  const QString tomadas = usadas.join(QStringLiteral(" UNION "));
  // The candidates are 1 and the successor of each used key; the lowest free key is always among
  // them. With 1, 2, 4 and 9999 used they are 1, 2, 3, 5 and 10000: the last exceeds the limit, 1
  // and 2 are taken, and MIN picks 3 over 5. Null keys drop out at u.k >= 0.
  return db::TSql(Base(), QStringLiteral("SELECT COALESCE(MIN(c.k), 0) FROM (SELECT 1 AS k FROM rdb$database UNION "
                                         "SELECT u.k + 1 FROM (%1) u WHERE u.k >= 0) c "
                                         "WHERE c.k <= %2 AND NOT EXISTS (SELECT 1 FROM (%1) t WHERE t.k = c.k)")
                              .arg(tomadas)
                              .arg(kClaveMaxima))
      .Escalar()
      .toInt();
}

// --- Search --------------------------------------------------------------------------------

void TfrmProveedores::btnBuscarClick() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmProveedores.btnBuscarClick"));
  // Emptied first, so that no rows from an earlier search stay on view if the query fails.
  modelo_->Asigna({});
  db::TZQuery q(&Base());
  q.SQL.Add(QStringLiteral("SELECT clave, nombre, rfc, nombrefiscal, calle, colonia, cp, localidad, estado, encargado,"));
  q.SQL.Add(QStringLiteral("telefono, fax, ecorreo, fecha_cap, fecha_umov, categoria, Guid FROM proveedores"));
  q.SQL.Add(QStringLiteral("WHERE estatus = 'A'"));
  // What was typed goes to the engine as a parameter; a quote typed finds the back quote
  // the catalogue stores in its place.
  switch (rdgBuscarItems->checkedId()) {
  case bqClave: {
    // An empty key box adds no condition, so the search then lists every active supplier. The box
    // takes only digits, and 0042 looks for key 42.
    const QString clave = txtClaveBusq->text().trimmed();
    if (!clave.isEmpty()) {
      q.SQL.Add(QStringLiteral("AND clave = :clave"));
      q.ParamByName(QStringLiteral("clave")).setAsInteger(clave.toInt());
    }
    break;
  }
  case bqNombre: {
    // A % or _ typed is a character of the name looked for, not any text or any letter.
    const QString patron = db::PatronContiene(SinComillas(txtNombreBusq->text()));
    q.SQL.Add(QStringLiteral("AND ") + db::CondicionComo(QStringLiteral("nombre"), QStringLiteral("nombre"), patron));
    q.ParamByName(QStringLiteral("nombre")).setAsString(patron);
    break;
  }
  case bqRfc:
    q.SQL.Add(QStringLiteral("AND rfc STARTING WITH :rfc"));
    q.ParamByName(QStringLiteral("rfc")).setAsString(SinComillas(txtRfcBusq->text()));
    break;
  }
  // The ids of rdgOrden index this array; an id outside 0 to 2, such as the -1 of a group with
  // nothing checked, falls back to the order by key.
  static const char* const ordenes[] = {"ORDER BY clave", "ORDER BY nombre", "ORDER BY rfc"};
  const int orden = rdgOrdenItems->checkedId();
  q.SQL.Add(QLatin1String(ordenes[orden >= 0 && orden < 3 ? orden : 0]));
  q.Open();
  // The rows are gathered apart and handed over together, so an error half-way leaves the model
  // empty rather than half filled.
  std::vector<std::unique_ptr<TProveedorItem>> items;
  for (; !q.Eof(); q.Next()) {
    auto item = std::make_unique<TProveedorItem>();
    auto texto = [&q](const char* campo) { return Recorta(q.FieldByName(QLatin1String(campo)).AsString()); };
    item->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    item->SetNombre(texto("nombre"));
    item->SetNombreFiscal(texto("nombrefiscal"));
    item->SetRFC(texto("rfc"));
    item->SetCalle(texto("calle"));
    item->SetColonia(texto("colonia"));
    item->SetCP(texto("cp"));
    item->SetLocalidad(texto("localidad"));
    item->SetEstado(texto("estado"));
    item->SetEncargado(texto("encargado"));
    item->SetTelefono(texto("telefono"));
    item->SetFax(texto("fax"));
    item->SeteCorreo(texto("ecorreo"));
    item->SetCategoria(q.FieldByName(QStringLiteral("categoria")).AsInteger());
    item->SetFechaCaptura(q.FieldByName(QStringLiteral("fecha_cap")).AsDateTime());
    item->SetFechaUMov(q.FieldByName(QStringLiteral("fecha_umov")).AsDateTime());
    item->SetGuid(texto("Guid"));
    items.push_back(std::move(item));
  }
  q.Close();
  modelo_->Asigna(std::move(items));
  txtRegistros->setText(QString::number(modelo_->rowCount()));
  // btnGuardarClick and btnEliminarClick run this search too, with the data tab in front; the list
  // must not take the focus then.
  if (pgeProveedores->currentWidget() == tabBusqueda) {
    lstProveedores->setFocus();
    if (modelo_->rowCount() > 0) lstProveedores->setCurrentIndex(modelo_->index(0, 0));
  }
}

void TfrmProveedores::btnLimpiarClick() {
  txtClaveBusq->clear();
  txtNombreBusq->clear();
  txtRfcBusq->clear();
}

void TfrmProveedores::rdgBuscarClick() {
  const int buscar = rdgBuscarItems->checkedId();
  txtClaveBusq->setVisible(buscar == bqClave);
  txtNombreBusq->setVisible(buscar == bqNombre);
  txtRfcBusq->setVisible(buscar == bqRfc);
  // RecuperaConfig calls this while the window is being set up, possibly with the other tab in
  // front: the boxes are shown or hidden all the same, but the focus is not moved.
  if (pgeProveedores->currentWidget() != tabBusqueda) return;
  if (buscar == bqClave) txtClaveBusq->setFocus();
  else if (buscar == bqNombre) txtNombreBusq->setFocus();
  else if (buscar == bqRfc) txtRfcBusq->setFocus();
}

void TfrmProveedores::btnSeleccionarClick() {
  const TProveedorItem* item = modelo_->Item(lstProveedores->currentIndex().row());
  if (!item) {
    Error(kSeleccionaProveedor, lstProveedores);
    return;
  }
  // A copy, not the pointer: the next search replaces the model's items, while btnModificarClick
  // and btnEliminarClick go on using the supplier chosen here.
  aProveedoresData.ProveedorItem = *item;
  pgeProveedores->setCurrentWidget(tabDatos);
  MuestraProveedor();
  EstableceModo();
}

// --- The supplier on the data tab ----------------------------------------------------------

void TfrmProveedores::MuestraProveedor() {
  const TProveedorItem& p = aProveedoresData.ProveedorItem;
  iClave = p.Clave();
  txtClave->setText(QString::number(p.Clave()));
  txtNombre->setText(p.Nombre());
  txtNombreFiscal->setText(p.NombreFiscal());
  txtRFC->setText(p.RFC());
  txtCalle->setText(p.Calle());
  txtColonia->setText(p.Colonia());
  txtCP->setText(p.CP());
  txtLocalidad->setText(p.Localidad());
  txtEstado->setText(p.Estado());
  txtEncargado->setText(p.Encargado());
  txtTelefono->setText(p.Telefono());
  txtFax->setText(p.Fax());
  txtCorreo->setText(p.eCorreo());
  txtFechaCap->setText(p.FechaCaptura().isValid() ? ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), p.FechaCaptura())
                                                  : QString());
  // From key to name to position in the list. A supplier without a category, or with one the list
  // does not hold, shows the first entry; with an empty list nothing is selected.
  const int categoria = cmbCategorias->findText(NombreCategoria(p.Categoria() > 0 ? QString::number(p.Categoria()) : QString()));
  cmbCategorias->setCurrentIndex(categoria >= 0 ? categoria : (cmbCategorias->count() > 0 ? 0 : -1));
  ProveedorGuid = p.Guid();
  sNombreAnterior = p.Nombre();
  // What the boxes say now, in the form a save would send. GuardaProveedor compares with this to
  // tell a box the user changed from one left alone, so it has to be taken after the last box is
  // filled.
  Mostrados = Valores();
  // The category as stored: one the list cannot show (none) is written as the list shows it.
  Mostrados.insert(QStringLiteral("categoria"), p.Categoria() > 0 ? QVariant(p.Categoria()) : QVariant());
  UltimaCompra();
}

void TfrmProveedores::UltimaCompra() {
  // The purchase the supplier's last save named; cancelled since, the supplier's latest purchase
  // still standing (none when every one was cancelled).
  db::TSql ultima(Base(), QStringLiteral("SELECT c.fecha, c.documento, c.total, TRIM(c.estatus) FROM proveedores p "
                                         "LEFT JOIN compras c ON (p.ultcompra = c.clave) WHERE p.clave = :clave"));
  // q points first at this result and, if that purchase was cancelled, at the other; both TSql
  // objects live to the end of the function, so either stays readable. The LEFT JOIN gives a row
  // of nulls for a supplier whose ultcompra matches no purchase.
  db::TZQuery* q = &ultima.p(QStringLiteral("clave"), iClave).Abre();
  // Built here but opened only when needed; a null estatus counts as standing. If ultcompra is 40
  // and cancelled, and of the supplier's earlier purchases 39 is cancelled too and 38 is not, 38
  // is shown.
  db::TSql vigente(Base(), QStringLiteral("SELECT FIRST 1 fecha, documento, total FROM compras "
                                          "WHERE proveedor = :clave AND COALESCE(TRIM(estatus), '') <> 'C' "
                                          "ORDER BY clave DESC"));
  if (!q->Eof() && q->Fields(3).AsString() == QLatin1String("C")) q = &vigente.p(QStringLiteral("clave"), iClave).Abre();
  if (q->Eof() || q->Fields(0).IsNull()) {
    txtFechaUltCompra->clear();
    txtDocumento->clear();
    txtImporte->setText(ui::FormatCurr(QStringLiteral("#,##0.00"), money::Currency()));
    return;
  }
  txtFechaUltCompra->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), q->Fields(0).AsDateTime()));
  txtDocumento->setText(Recorta(q->Fields(1).AsString()));
  txtImporte->setText(ui::FormatCurr(QStringLiteral("#,##0.00"), q->Fields(2).AsCurrency()));
}

QString TfrmProveedores::NombreCategoria(const QString& clave) {
  // No key gives an empty name without asking the database, and a key no category has gives an
  // empty name too. The type is not tested here, unlike in ClaveCategoria, so callers look the
  // name up in the list before using it.
  if (clave.trimmed().isEmpty()) return {};
  return Recorta(db::TSql(Base(), QStringLiteral("SELECT nombre FROM categorias WHERE clave = :clave"))
                     .p(QStringLiteral("clave"), clave.trimmed().toInt())
                     .Escalar()
                     .toString());
}

QVariant TfrmProveedores::ClaveCategoria(const QString& nombre) {
  // An invalid QVariant means no category, whether nothing was chosen or no category of type P has
  // the name; Valores saves it as null.
  if (nombre.isEmpty()) return {};
  return db::TSql(Base(), QStringLiteral("SELECT clave FROM categorias WHERE nombre = :nombre AND tipo = 'P'"))
      .p(QStringLiteral("nombre"), nombre)
      .Escalar();
}

// --- Commands of the data tab --------------------------------------------------------------

void TfrmProveedores::btnInsertarClick() {
  sModo = kInsertar;
  pgeProveedores->setCurrentWidget(tabDatos);
  EstableceModo();
  // Everything proposed for the new supplier has to be filled in after this call, which empties
  // the boxes.
  LimpiaCampos();
  txtNombre->setFocus();
  txtFechaCap->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDate::currentDate()));
  txtLocalidad->setText(sLocalidad);
  txtEstado->setText(sEstado);
  // The key is proposed, not reserved: another workstation may be offered the same one, and the
  // save then refuses whichever comes second.
  iClave = SiguienteClave();
  txtClave->setText(iClave > 0 ? QString::number(iClave) : QString());
  if (cmbCategorias->currentIndex() < 0 && cmbCategorias->count() > 0) cmbCategorias->setCurrentIndex(0);
  // Made once per new supplier, so a save refused and tried again stores the same Guid.
  ProveedorGuid = rezFunc::NuevoGuid();
}

void TfrmProveedores::btnModificarClick() {
  // From the search tab: the row chosen last.
  if (pgeProveedores->currentWidget() == tabBusqueda && aProveedoresData.ProveedorItem.Clave() > 0) MuestraProveedor();
  // On the data tab the boxes are used as they are: after an insertion they hold the supplier just
  // saved, while ProveedorItem still holds the one chosen in the list.
  if (txtClave->text().trimmed().isEmpty() || iClave <= 0) {
    Error(kSeleccionaProveedor);
    return;
  }
  pgeProveedores->setCurrentWidget(tabDatos);
  sModo = kModificar;
  EstableceModo();
  txtNombre->setFocus();
  // A supplier stored without a Guid gets one with this modification's save.
  if (ProveedorGuid.isEmpty()) ProveedorGuid = rezFunc::NuevoGuid();
}

void TfrmProveedores::btnEliminarClick() {
  if (pgeProveedores->currentWidget() == tabBusqueda && aProveedoresData.ProveedorItem.Clave() > 0) MuestraProveedor();
  if (txtClave->text().trimmed().isEmpty() || iClave <= 0) {
    Error(kSeleccionaProveedor);
    return;
  }
  pgeProveedores->setCurrentWidget(tabDatos);
  if (ui::MessageBox(kEliminar, QStringLiteral("Eliminar"), ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK) return;
  // The key and name of the deactivated supplier stay taken; ValidaClave and ValidaNombre offer to
  // reactivate it when either is typed again for a new one.
  EjecutaSolo(QStringLiteral("UPDATE proveedores SET estatus = 'I' WHERE clave = :clave"), QStringLiteral("clave"), iClave);
  LimpiaCampos();
  iClave = -1;
  sModo = kConsulta;
  EstableceModo();
  btnBuscarClick();
}

void TfrmProveedores::btnCancelarClick() {
  sModo = kConsulta;
  LimpiaCampos();
  // The boxes are empty: no supplier is loaded (a key proposed by "Insertar" was never stored).
  iClave = -1;
  EstableceModo();
  pgeProveedores->setCurrentWidget(tabBusqueda);
}

void TfrmProveedores::btnGuardarClick() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmProveedores.btnGuardarClick"));
  if (sModo != kInsertar && sModo != kModificar) return;
  if (!ValidaDatos()) return;
  if (!GuardaProveedor()) return;
  // A refused save has returned above, with the mode already as it should be: still editing when a
  // box can be corrected, consulting after a reactivation or a removal from another workstation.
  sModo = kConsulta;
  EstableceModo();
  btnBuscarClick();
  btnInsertar->setFocus();
}

// --- Checks --------------------------------------------------------------------------------

void TfrmProveedores::LimpiaComillas(QGroupBox* grupo) {
  for (QLineEdit* e : grupo->findChildren<QLineEdit*>()) {
    const QString limpio = SinComillas(e->text());
    if (limpio != e->text()) e->setText(limpio);
  }
}

bool TfrmProveedores::ValidaDatos() {
  // Quotes are replaced before the checks, because ValidaNombre has to compare the name in the
  // form in which it is stored.
  LimpiaComillas(grpProveedor);
  LimpiaComillas(grpDomicilio);
  LimpiaComillas(grpContacto);
  // Key 0 is no supplier (the pickers hand it back when nothing was chosen).
  if (txtClave->text().trimmed().isEmpty() || txtClave->text().trimmed().toInt() <= 0) {
    Error(kClaveVacia, txtClave);
    return false;
  }
  if (txtNombre->text().trimmed().isEmpty()) {
    Error(kNombreVacio, txtNombre);
    return false;
  }
  // ValidaNombre is skipped when the key fails, so the user is not asked about both at once.
  // Either check may reactivate a supplier and clear the form; it then returns false, and nothing
  // typed is saved.
  return ValidaClave() && ValidaNombre();
}

// Tells whether the supplier with the typed value is active and, as a side effect, leaves its key
// in iClaveEncontrada (-1 for none), where Reactiva picks it up; so this has to run before
// Reactiva. False also covers no match at all, but ValidaClave and ValidaNombre ask only after
// finding a row.
bool TfrmProveedores::ProveedorActivo(const QString& tipo) {
  db::TZQuery q(&Base());
  q.SQL.Add(QStringLiteral("SELECT p.clave, p.estatus, p.rfc FROM proveedores p"));
  if (tipo == QLatin1String("C")) {
    q.SQL.Add(QStringLiteral("WHERE p.clave = :valor"));
    q.ParamByName(QStringLiteral("valor")).setAsInteger(txtClave->text().trimmed().toInt());
  } else if (tipo == QLatin1String("N")) {
    q.SQL.Add(QStringLiteral("WHERE p.nombre = :valor"));
    q.ParamByName(QStringLiteral("valor")).setAsString(txtNombre->text().trimmed());
  } else {
    q.SQL.Add(QStringLiteral("WHERE p.rfc = :valor"));
    q.ParamByName(QStringLiteral("valor")).setAsString(txtRFC->text().trimmed());
  }
  // The supplier being modified does not stand in its own way.
  if (sModo == kModificar) {
    q.SQL.Add(QStringLiteral("AND p.clave <> :propio"));
    q.ParamByName(QStringLiteral("propio")).setAsInteger(iClave);
  }
  q.SQL.Add(QStringLiteral("ORDER BY p.clave"));
  q.Open();
  iClaveEncontrada = q.Eof() ? -1 : q.Fields(0).AsInteger();
  return !q.Eof() && Recorta(q.Fields(1).AsString()) == QLatin1String("A");
}

// Brings the supplier back as it was stored: only estatus changes, and what was typed in the boxes
// is discarded.
void TfrmProveedores::Reactiva() {
  EjecutaSolo(QStringLiteral("UPDATE proveedores SET estatus = 'A' WHERE clave = :clave"), QStringLiteral("clave"),
              iClaveEncontrada);
  LimpiaCampos();
  sModo = kConsulta;
  EstableceModo();
  pgeProveedores->setCurrentWidget(tabBusqueda);
  btnBuscarClick();
}

bool TfrmProveedores::ValidaClave() {
  const int clave = txtClave->text().trimmed().toInt();
  // A key no supplier has passes this check; GuardaProveedor tests it again under the lock, and
  // against the tables whose rows outlive a supplier.
  if (db::TSql(Base(), QStringLiteral("SELECT clave, nombre FROM proveedores WHERE clave = :clave"))
          .p(QStringLiteral("clave"), clave)
          .Abre()
          .Eof())
    return true;
  if (sModo == kModificar && clave == iClave) return true;
  if (sModo != kInsertar && sModo != kModificar) return true;
  // The row exists by now, so a false answer means it is inactive: the user may bring that
  // supplier back instead of adding another under its key.
  if (!ProveedorActivo(QStringLiteral("C"))) {
    if (ui::MessageBox(kClaveInactiva, QStringLiteral("Error"), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
      Reactiva();
    else
      Error(kNombreExiste, txtNombre);
    return false;
  }
  Error(kClaveExiste, txtClave);
  return false;
}

bool TfrmProveedores::ValidaNombre() {
  if (sModo != kInsertar && sModo != kModificar) return true;
  db::TZQuery q(&Base());
  q.SQL.Add(QStringLiteral("SELECT clave FROM proveedores WHERE nombre = :nombre"));
  q.ParamByName(QStringLiteral("nombre")).setAsString(txtNombre->text().trimmed());
  // Without this a supplier saved under its unchanged name would be refused because of its own
  // row.
  if (sModo == kModificar) {
    q.SQL.Add(QStringLiteral("AND clave <> :clave"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  }
  q.Open();
  const bool libre = q.Eof();
  q.Close();
  if (libre) return true;
  // The name is taken either way. An active supplier brings a plain refusal, an inactive one can
  // be reactivated, and each way out returns false because the typed data must not be stored under
  // the same name.
  if (ProveedorActivo(QStringLiteral("N"))) {
    Error(kNombreExiste, txtNombre);
  } else if (ui::MessageBox(kNombreInactivo, QStringLiteral("Error"), ui::MB_YESNO | ui::MB_ICONQUESTION) ==
             ui::IDYES) {
    Reactiva();
  } else {
    Error(kNombreExiste, txtNombre);
  }
  return false;
}

// --- Save ----------------------------------------------------------------------------------

QHash<QString, QVariant> TfrmProveedores::Valores() {
  // The keys of this hash are column names and also the parameter names of the INSERT and the
  // UPDATE, and GuardaProveedor finds the stored values by them in capitals. A name changed here
  // has to change in all those places.
  const QString nombre = txtNombre->text().trimmed();
  const QVariant categoria = ClaveCategoria(cmbCategorias->currentIndex() >= 0 ? cmbCategorias->currentText() : QString());
  // An empty fiscal name counts as the commercial one, both when shown and when saved. A supplier
  // stored without one therefore compares equal while its name is unchanged, and its stored value
  // is kept.
  const QString fiscal = txtNombreFiscal->text().trimmed().isEmpty() ? nombre : txtNombreFiscal->text().trimmed();
  return {{QStringLiteral("nombre"), nombre},
          {QStringLiteral("nombrefiscal"), fiscal},
          {QStringLiteral("rfc"), txtRFC->text().trimmed()},
          {QStringLiteral("categoria"), categoria.isValid() ? QVariant(categoria.toInt()) : QVariant()},
          {QStringLiteral("calle"), txtCalle->text().trimmed()},
          {QStringLiteral("colonia"), txtColonia->text().trimmed()},
          {QStringLiteral("cp"), txtCP->text().trimmed()},
          {QStringLiteral("localidad"), txtLocalidad->text().trimmed()},
          {QStringLiteral("estado"), txtEstado->text().trimmed()},
          {QStringLiteral("encargado"), txtEncargado->text().trimmed()},
          {QStringLiteral("telefono"), txtTelefono->text().trimmed()},
          {QStringLiteral("fax"), txtFax->text().trimmed()},
          {QStringLiteral("ecorreo"), txtCorreo->text().trimmed()}};
}

bool TfrmProveedores::GuardaProveedor() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmProveedores.GuardaProveedor"));
  QHash<QString, QVariant> valores = Valores();
  const QDateTime ahora = VentanaCatalogo::AhoraAlSegundo();
  const int clave = txtClave->text().trimmed().toInt();

  // valores is captured by reference, so the UPDATE binds what the merge with the stored row has
  // left in it, not what the boxes said. The key is bound apart: an insertion uses the typed one,
  // a modification iClave.
  auto datos = [&](db::TSql& s) {
    for (auto v = valores.cbegin(); v != valores.cend(); ++v) s.p(v.key(), v.value());
    s.p(QStringLiteral("ahora"), ahora).p(QStringLiteral("guid"), ProveedorGuid);
  };
  // A refusal found inside the save is told once the transaction and its locks are let go;
  // nothing was stored.
  QString rechazo;
  QLineEdit* foco = nullptr;
  // The names as committed by now, with none to come before this save ends: a workstation
  // saving a supplier holds the catalogue's lock and this one waits for it. The checks before
  // the save saw only what was committed then.
  auto nombreTomado = [&](int propia) {
    // In a modification this runs after the merge, so it tests the name about to be written: if
    // another workstation renamed the supplier and the box was left alone, the newer name is the
    // one looked up.
    if (!NombreDeOtro(Base(), valores.value(QStringLiteral("nombre")).toString(), propia)) return false;
    rechazo = kNombreExiste;
    foco = txtNombre;
    return true;
  };

  if (sModo == kInsertar) {
    int nueva = 0;
    try {
      db::TTransaccion tr(Base());
      // The lock comes before the checks, because an answer read without it could be outdated by
      // the time the INSERT runs.
      ReglasCatalogo::BloqueaCatalogo(Base());
      // The name is tested first and the && stops there, so its refusal is not overwritten by the
      // one for the key.
      if (!nombreTomado(0) && ClaveNombrada(Base(), clave)) {
        // A key typed over the proposed one may be an old supplier's that purchases or
        // payables still name.
        rechazo = kClaveEnUso;
        foco = txtClave;
      }
      if (rechazo.isEmpty()) {
        db::TSql ins(Base(),
                     QStringLiteral("INSERT INTO proveedores (clave, nombre, nombrefiscal, rfc, categoria, calle, colonia, cp, "
                                    "localidad, estado, encargado, telefono, fax, ecorreo, fecha_umov, fecha_cap, estatus, Guid) "
                                    "VALUES (:clave, :nombre, :nombrefiscal, :rfc, :categoria, :calle, :colonia, :cp, :localidad, "
                                    ":estado, :encargado, :telefono, :fax, :ecorreo, :ahora, :ahora, 'A', :guid) RETURNING clave"));
        ins.p(QStringLiteral("clave"), clave);
        datos(ins);
        ins.Ejecuta();
        // The key is read back from the statement itself; iClave takes it only after the commit,
        // so a failed save leaves iClave unchanged.
        nueva = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
        tr.Commit();
      }
    } catch (const db::EZDatabaseError& e) {
      // Another register stored a supplier under this key since the check.
      if (!db::EsDuplicado(e)) throw;
      rechazo = kClaveExiste;
      foco = txtClave;
    }
    if (!rechazo.isEmpty()) {
      Error(rechazo, foco);
      return false;
    }
    iClave = nueva;
  } else {
    bool eliminado = false;
    {
      db::TTransaccion tr(Base());
      ReglasCatalogo::BloqueaCatalogo(Base());
      // The supplier as stored now, locked until the commit: a box left as shown keeps what
      // another workstation stored since; one deleted (deactivated) meanwhile is not brought back.
      const db::TFila actual =
          db::LeeFila(db::TSql(Base(), QStringLiteral("SELECT * FROM proveedores WHERE clave = :clave WITH LOCK"))
                          .p(QStringLiteral("clave"), iClave));
      // No row at all counts as deleted too, since the data reset can remove a supplier outright.
      eliminado = actual.isEmpty() || actual.value(QStringLiteral("ESTATUS")).toString().trimmed() == QLatin1String("I");
      if (!eliminado) {
        // A merge box by box. Shown phone 111, stored meanwhile 222: a box still at 111 takes 222,
        // while one changed to 333 overwrites it. A supplier stored without a category is shown
        // with the first one, say 4; Mostrados holds null, which differs from 4, so 4 is written.
        // The stored row is keyed by column names in capitals, hence toUpper.
        for (auto v = valores.begin(); v != valores.end(); ++v)
          if (Mostrados.contains(v.key()) && Mostrados.value(v.key()) == v.value())
            v.value() = actual.value(v.key().toUpper());
      }
      if (!eliminado && !nombreTomado(iClave)) {
        db::TSql upd(Base(), QStringLiteral("UPDATE proveedores SET nombre = :nombre, nombrefiscal = :nombrefiscal, rfc = :rfc, "
                                            "calle = :calle, colonia = :colonia, cp = :cp, localidad = :localidad, estado = :estado, "
                                            "encargado = :encargado, telefono = :telefono, fax = :fax, fecha_umov = :ahora, "
                                            "ecorreo = :ecorreo, categoria = :categoria, estatus = 'A', Guid = :guid "
                                            "WHERE clave = :clave"));
        upd.p(QStringLiteral("clave"), iClave);
        datos(upd);
        // The row was read and locked above, so exactly one must change; another count throws
        // before Commit.
        if (upd.Ejecuta() != 1)
          throw std::runtime_error(QStringLiteral("No se encontró el proveedor %1").arg(iClave).toStdString());
        tr.Commit();
      }
    }
    if (!rechazo.isEmpty()) {
      Error(rechazo, foco);
      return false;
    }
    if (eliminado) {
      Error(QStringLiteral("El proveedor fue eliminado en otra estación mientras se editaba aquí. No se guardó nada."));
      // There is no row left to modify, so the form goes back to its empty state instead of
      // staying open for another try, and the false result keeps btnGuardarClick from going on.
      LimpiaCampos();
      iClave = -1;
      sModo = kConsulta;
      EstableceModo();
      btnBuscarClick();
      return false;
    }
  }
  const QString nombre = valores.value(QStringLiteral("nombre")).toString().trimmed();
  sNombreAnterior = nombre;
  // The boxes show the supplier as it was stored (a box left as shown took what another
  // workstation stored), and a next modification compares with that, not with what was shown
  // before this save.
  const std::pair<const char*, QLineEdit*> cajas[] = {
      {"nombre", txtNombre},     {"nombrefiscal", txtNombreFiscal}, {"rfc", txtRFC},       {"calle", txtCalle},
      {"colonia", txtColonia},   {"cp", txtCP},                     {"localidad", txtLocalidad}, {"estado", txtEstado},
      {"encargado", txtEncargado}, {"telefono", txtTelefono},      {"fax", txtFax},       {"ecorreo", txtCorreo}};
  for (const auto& [campo, caja] : cajas) caja->setText(valores.value(QLatin1String(campo)).toString().trimmed());
  // The saved value decides, not the combo, since the merge may have taken another workstation's
  // category. A name missing from the list leaves the selection where it was.
  const QVariant categoria = valores.value(QStringLiteral("categoria"));
  if (!categoria.isNull()) {
    const int i = cmbCategorias->findText(NombreCategoria(categoria.toString()));
    if (i >= 0) cmbCategorias->setCurrentIndex(i);
  }
  // Taken after the boxes are refilled, since Valores reads them; the category is then replaced by
  // the one saved, because the combo may be unable to show it.
  Mostrados = Valores();
  Mostrados.insert(QStringLiteral("categoria"), categoria.isNull() ? QVariant() : QVariant(categoria.toInt()));
  return true;
}

// --- Typing aids ---------------------------------------------------------------------------

void TfrmProveedores::txtNombreExit() {
  // Only an empty box is filled, so a fiscal name already typed survives later changes of the
  // commercial name.
  if (txtNombreFiscal->text().trimmed().isEmpty()) txtNombreFiscal->setText(txtNombre->text());
}

bool TfrmProveedores::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstProveedores) {
    // While the list has the focus "Seleccionar" answers Enter, otherwise "Buscar".
    if (event->type() == QEvent::FocusIn) {
      btnSeleccionar->setDefault(true);
      btnBuscar->setDefault(false);
    } else if (event->type() == QEvent::FocusOut) {
      btnSeleccionar->setDefault(false);
      btnBuscar->setDefault(true);
    }
    return QWidget::eventFilter(watched, event);
  }
  // Read-only boxes are left out of both branches: otherwise moving through a supplier on view
  // could fill in its fiscal name without an edit being open.
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && event->type() == QEvent::KeyRelease && !edit->isReadOnly())
    Permisos::Salta(edit, static_cast<QKeyEvent*>(event), edit->maxLength());
  else if (edit == txtNombre && event->type() == QEvent::FocusOut && !txtNombre->isReadOnly())
    txtNombreExit();
  return QWidget::eventFilter(watched, event);
}

// --- Fingerprints --------------------------------------------------------------------------

bool TfrmProveedores::Autorizado(Autoriza::TAutorizacion& autorizacion) {
  // The address of Usuario goes along so that autorizacion carries the user the request settles on
  // to the step that needs it: the enrolment window or the check inside the deletion.
  return Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, QString(), false, &autorizacion.Usuario);
}

void TfrmProveedores::btnAsignarHuellasClick() {
  if (iClave == -1) {
    ui::MessageBox(kSinProveedorHuellas, QStringLiteral("Agregar huellas"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  Autoriza::TAutorizacion autorizacion{QStringLiteral("U03"), iUsuario};
  if (!Autorizado(autorizacion)) return;
  EnrollProveedoresUnit::TEnrollProveedores enrolamiento(this);
  enrolamiento.SetProveedor(iClave);
  enrolamiento.Autorizacion = autorizacion;
  ui::ExecModal(enrolamiento);
}

void TfrmProveedores::btnEliminarHuellasClick() {
  Autoriza::TAutorizacion autorizacion{QStringLiteral("U06"), iUsuario};
  if (!Autorizado(autorizacion)) return;
  if (iClave <= 0) {
    Error(kSeleccionaProveedor);
    return;
  }
  if (ui::MessageBox(kEliminarHuellas, QStringLiteral("Eliminar Huellas"), ui::MB_OKCANCEL | ui::MB_ICONSTOP) != ui::IDOK)
    return;
  // Only a withdrawn authorisation is caught below; a database error goes on to the caller. In
  // both cases Commit is not reached and the fingerprints remain.
  try {
    db::TTransaccion tr(Base());
    // The leave still stands: the question may have stayed open while it was taken away.
    Autoriza::ConfirmaAutorizacion(Base(), autorizacion);
    db::TSql(Base(), QStringLiteral("DELETE FROM FingerProveedor WHERE Proveedor = :Proveedor"))
        .p(QStringLiteral("Proveedor"), iClave)
        .Ejecuta();
    tr.Commit();
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" Las huellas no se eliminaron."),
                   QStringLiteral("Eliminar Huellas"), ui::MB_OK | ui::MB_ICONERROR);
  }
}

} // namespace Proveedores
