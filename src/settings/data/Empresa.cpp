/*
 * Runs the tabbed dialog where the shop edits its own data, which lives in two places: the single
 * row of empresa, reached through kColumnas, and config.ini. The constructor builds the boxes and
 * reads config.ini; the first show then loads the row. Each source leaves a snapshot, Mostrados
 * for the row and SaveConfig for the mail settings and the logo, and a save compares the boxes
 * with them to tell what the user changed. "Guardar" validates first, then writes the row and the
 * counter customer's copy in one transaction, and touches config.ini only after the commit.
 */
#include "settings/data/Empresa.h"

#include "catalogue/sat/PaisBusqueda.h"
#include "catalogue/sat/RegimenFiscalBusqueda.h"
#include "catalogue/sat/UsoCfdiBusqueda.h"
#include "catalogue/ReglasCatalogo.h"
#include "core/Mensajes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/crypto/Certificados.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"
#include "settings/TextoConfiguracion.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace Empresa {

using db::TSql;

namespace {

// The two sections of config.ini used here: kEmpresa holds the file paths, the folders, the key
// password and the window position, kCorreo the mail settings.
const QString kEmpresa = QStringLiteral("Empresa");
const QString kCorreo = QStringLiteral("Correo");
// This text and the subject below are what the boxes show while config.ini has no value of its
// own. They are also kept in SaveConfig, so a default left untouched is not written to the file.
const QString kMensajeDefecto = QStringLiteral("Estimado Cliente: Usted ha recibido una factura Electronica.");
const QString kAsuntoDefecto = QStringLiteral("Envio Automático de Factura Electrónica, favor de no responder.");
// The preset mail providers of rdgMailServer items 0 and 1.
const QString kDominios[] = {QStringLiteral("@gmail.com"), QStringLiteral("@outlook.com")};

const rezTypes::THexItem kFraseCancelacion[] = {{QStringLiteral("745734"), 1}, {QStringLiteral("D0D0A"), 5}, {QStringLiteral("3"), 4}, {QStringLiteral("366D336C652F49"), 2}, {QStringLiteral("5556345A556C6F"), 3}, {QStringLiteral("45414141414374794339"), 0}};
// The highest number in the second field of the entries above, not their count: six entries,
// numbered 0 to 5 and listed out of order. It has to agree with the table.
constexpr int kUltimoFraseCancelacion = 5;

// How a box treats letter case: kMayusculas installs a validator, kMinusculas rewrites the text as
// it is typed, and kLibre leaves it alone.
enum TModo { kLibre, kMayusculas, kMinusculas };

// A search dialog of an SAT catalogue: the entry chosen there fills the description box and
// the key box.
template <class TDialogo>
void EligeSat(QWidget* padre, QLineEdit* descripcion, QLineEdit* clave) {
  // TDialogo can be any dialog that offers Descripcion() and ID(). Both boxes are set together and
  // only on OK, so a description never stands beside the key of another entry; cancelling leaves
  // the pair as it was.
  rezFunc::ProtegeAccion([&] {
    TDialogo dlg(padre);
    if (ui::ExecModal(dlg) == ui::mrOk) {
      descripcion->setText(dlg.Descripcion());
      clave->setText(dlg.ID());
    }
  });
}

// The columns of empresa in the order they are written, each with its box.
struct TColumna {
  // Also serves as the SQL parameter name and as the key in Mostrados and guardados. QHash keys
  // are case sensitive, so a lookup must use the spelling given here, "NoExterior" and not
  // "noexterior".
  const char* columna;
  // Null for a column that has no box. Code walking the table must test it before use; the save
  // fills such a column with the current time.
  QLineEdit* TfrmEmpresa::*caja;
};
// Load, snapshot and save all loop over this table, so a column added here takes part in the three
// of them, provided the constructor creates its box before the window is shown.
const TColumna kColumnas[] = {
    {"rfc", &TfrmEmpresa::txtRfcEmp},
    {"nombre", &TfrmEmpresa::txtNombreEmp},
    {"calle", &TfrmEmpresa::txtCalleEmp},
    {"NoExterior", &TfrmEmpresa::txtNoExteriorEmp},
    {"NoInterior", &TfrmEmpresa::txtNoInteriorEmp},
    {"colonia", &TfrmEmpresa::txtColoniaEmp},
    {"localidad", &TfrmEmpresa::txtLocalidadEmp},
    {"Referencia", &TfrmEmpresa::txtReferenciaEmp},
    {"Municipio", &TfrmEmpresa::txtMunicipioEmp},
    {"estado", &TfrmEmpresa::txtEstadoEmp},
    {"Pais", &TfrmEmpresa::txtPaisEmp},
    {"cp", &TfrmEmpresa::txtCpEmp},
    {"telefono", &TfrmEmpresa::txtTelefonoEmp},
    {"fax", &TfrmEmpresa::txtFaxEmp},
    {"correoe", &TfrmEmpresa::txtCorreoEmp},
    {"RegimenFiscal", &TfrmEmpresa::txtRegimenFiscal},
    {"fecha", nullptr},
    {"CalleExp", &TfrmEmpresa::txtCalleExp},
    {"NoExteriorExp", &TfrmEmpresa::txtNoExteriorExp},
    {"NoInteriorExp", &TfrmEmpresa::txtNoInteriorExp},
    {"coloniaExp", &TfrmEmpresa::txtColoniaExp},
    {"localidadExp", &TfrmEmpresa::txtLocalidadExp},
    {"ReferenciaExp", &TfrmEmpresa::txtReferenciaExp},
    {"MunicipioExp", &TfrmEmpresa::txtMunicipioExp},
    {"estadoExp", &TfrmEmpresa::txtEstadoExp},
    {"PaisExp", &TfrmEmpresa::txtPaisExp},
    {"CpExp", &TfrmEmpresa::txtCPexp},
    {"Serie", &TfrmEmpresa::txtSerie},
    {"ClaveRegimenFiscal", &TfrmEmpresa::txtClaveRegimenFiscal},
    {"ClavePaisSat", &TfrmEmpresa::txtClavePaisSat},
    {"UsoCFDIDef", &TfrmEmpresa::txtUsoCFDI},
    {"UsoCFDIKeyDef", &TfrmEmpresa::txtClaveUsoCFDI},
};

// The empresa column a box shows.
QString ColumnaDe(QLineEdit* TfrmEmpresa::*caja) {
  // Compares pointers to members, not texts, so two boxes with equal contents are still told
  // apart.
  for (const TColumna& c : kColumnas)
    if (c.caja == caja) return QString::fromLatin1(c.columna);
  // A box missing from kColumnas gives an empty name, and the lookup in guardados then gives an
  // empty value. Each box used in kCopia therefore has to appear in kColumnas too, or the
  // customer's column would be blanked.
  return {};
}

// The counter customer's copy of the fiscal address, each value cut to its column.
struct TCopia {
  const char* columna;
  QLineEdit* TfrmEmpresa::*caja;
  // Characters kept, counted from the left. The customer's columns are narrower than the boxes:
  // "Colonia" accepts 50 characters and COLONIAEMP takes 30, so a name of 42 loses its last 12 in
  // the copy while empresa keeps it whole.
  int largo;
};
const TCopia kCopia[] = {
    {"CALLEEMP", &TfrmEmpresa::txtCalleEmp, 35},       {"COLONIAEMP", &TfrmEmpresa::txtColoniaEmp, 30},
    {"LOCALIDADEMP", &TfrmEmpresa::txtLocalidadEmp, 25}, {"ESTADOEMP", &TfrmEmpresa::txtEstadoEmp, 25},
    {"CPEMP", &TfrmEmpresa::txtCpEmp, 5},               {"PaisEmp", &TfrmEmpresa::txtPaisEmp, 30},
};

// Uses the same key as Descifra below; the two must change together, or values already in
// config.ini could no longer be read back.
QString Cifra(const QString& texto) { return rezFunc::CifraTextoIni(texto, rezFunc::ObtieneLlaveUsuarios()); }

// Gives the plain text of a value stored by Cifra. A value that cannot be deciphered becomes an
// empty text, so a damaged entry opens the window with an empty box instead of throwing out of the
// constructor.
QString Descifra(const QString& texto) {
  try {
    return rezFunc::DescifraTexto(texto.trimmed(), rezFunc::ObtieneLlaveUsuarios());
  } catch (const std::exception&) {
    return {};
  }
}

void MuestraError(const QString& texto) { ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR); }

} // namespace

// Read from the table again on each call. ConvierteLlavePrivada passes it to the key conversion
// beside the password the user typed, and the two are not interchangeable.
QString FraseCancelacion() { return rezFunc::LeeConstanteCifrada(kFraseCancelacion, kUltimoFraseCancelacion); }

// The local helpers create and name the widgets, page after page, then the signals are connected
// and config.ini is read last, because LeeConfiguracion fills boxes that must already exist. The
// row of empresa is not read here but on the first show.
TfrmEmpresa::TfrmEmpresa(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmEmpresa"));
  setWindowTitle(QStringLiteral("Empresa"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  // Creates a box under the object name given. A largo of 0 sets no limit. Any other value limits
  // text set by code as well as typing, so a longer stored value is cut when it is loaded;
  // FormShow allows for that.
  auto caja = [this](const char* nombre, int largo, TModo modo) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nombre));
    if (largo > 0) e->setMaxLength(largo);
    if (modo == kMayusculas) e->setValidator(new ui::TValidadorMayusculas(e));
    // textEdited fires for the user's typing and not for setText, so the handler does not call
    // itself again, and an address loaded from the table keeps its stored case until it is edited.
    if (modo == kMinusculas)
      connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // setText sends the cursor to the end. Without saving and restoring the position, a
        // capital typed in the middle of an address would make the next letter land at its end.
        const int pos = e->cursorPosition();
        e->setText(t.toLower());
        e->setCursorPosition(pos);
      });
    return e;
  };
  // Read only stops typing, not setText: these boxes are filled by the search dialogs, the file
  // and folder choosers and the load.
  auto soloLectura = [&](const char* nombre) {
    QLineEdit* e = caja(nombre, 0, kLibre);
    e->setReadOnly(true);
    return e;
  };
  auto boton = [this](const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(nombre));
    return b;
  };
  // The layout has no parent yet. The form it is added to takes it over, along with the widgets in
  // it.
  auto conBoton = [this](QLineEdit* e, QPushButton* b) {
    auto* fila = new QHBoxLayout;
    fila->addWidget(e, 1);
    fila->addWidget(b);
    return fila;
  };
  // Rows of a form, each a caption and a box of the window's own.
  struct TFila {
    // UTF-8 text. An "&" marks the Alt shortcut: addRow makes the box the buddy of its caption, so
    // with "Ca&lle:" Alt+L moves to the street box.
    const char* etiqueta;
    QLineEdit* TfrmEmpresa::*campo;
    const char* nombre;
    int largo;
    TModo modo;
  };
  auto filas = [&](QFormLayout* f, std::initializer_list<TFila> lista) {
    for (const TFila& c : lista) {
      // The pointer to member says which field of the window receives the new box, so the later
      // code can reach it by name. Rows appear in the order of the list.
      this->*c.campo = caja(c.nombre, c.largo, c.modo);
      f->addRow(QString::fromUtf8(c.etiqueta), this->*c.campo);
    }
  };
  // An SAT catalogue's entry: its description and key, read only, and the "..." button that
  // opens the catalogue's search, in one row.
  auto filaSat = [&](QFormLayout* f, const QString& etiqueta, QLineEdit*& descripcion, const char* nombre,
                     QLineEdit*& clave, const char* nombreClave, QPushButton*& b, const char* nombreBoton) {
    // The three reference parameters are fields of the window, assigned here. The connections at
    // the end of the constructor read them, so a row must be built before its button is connected.
    descripcion = soloLectura(nombre);
    clave = soloLectura(nombreClave);
    b = boton(nombreBoton, QStringLiteral("..."));
    auto* fila = conBoton(descripcion, b);
    fila->addWidget(clave);
    f->addRow(etiqueta, fila);
  };

  pgcEmpresa = new QTabWidget(this);
  pgcEmpresa->setObjectName(QStringLiteral("pgcEmpresa"));

  // "Datos de Facturación"
  auto* facturacion = new QWidget;
  auto* f1 = new QFormLayout(facturacion);
  filas(f1, {{"Nombre (*):", &TfrmEmpresa::txtNombreEmp, "txtNombreEmp", 100, kMayusculas},
             {"RFC (*):", &TfrmEmpresa::txtRfcEmp, "txtRfcEmp", 13, kMayusculas}});
  // Rows follow the order of the calls, which is why the plain rows of this page are split in
  // groups around the two catalogue rows.
  filaSat(f1, QStringLiteral("Régimen Fiscal (*):"), txtRegimenFiscal, "txtRegimenFiscal", txtClaveRegimenFiscal,
          "txtClaveRegimenFiscal", btnRegimen, "SpTBXButtonEdit1");
  filas(f1, {{"Ca&lle:", &TfrmEmpresa::txtCalleEmp, "txtCalleEmp", 50, kMayusculas},
             {"No. Exterior:", &TfrmEmpresa::txtNoExteriorEmp, "txtNoExteriorEmp", 20, kMayusculas},
             {"No. Interior:", &TfrmEmpresa::txtNoInteriorEmp, "txtNoInteriorEmp", 20, kMayusculas},
             {"Col&onia:", &TfrmEmpresa::txtColoniaEmp, "txtColoniaEmp", 50, kMayusculas},
             {"Locali&dad:", &TfrmEmpresa::txtLocalidadEmp, "txtLocalidadEmp", 50, kMayusculas},
             {"Referencia:", &TfrmEmpresa::txtReferenciaEmp, "txtReferenciaEmp", 50, kMayusculas},
             {"Municipio:", &TfrmEmpresa::txtMunicipioEmp, "txtMunicipioEmp", 50, kMayusculas},
             {"E&stado:", &TfrmEmpresa::txtEstadoEmp, "txtEstadoEmp", 20, kMayusculas}});
  filaSat(f1, QStringLiteral("País:"), txtPaisEmp, "txtPaisEmp", txtClavePaisSat, "txtClavePaisSat", btnPais,
          "txtPaisEmpSubEditButton0");
  filas(f1, {{"Código Postal (*):", &TfrmEmpresa::txtCpEmp, "txtCpEmp", 5, kLibre},
             {"&Teléfono:", &TfrmEmpresa::txtTelefonoEmp, "txtTelefonoEmp", 20, kLibre},
             {"Fa&x:", &TfrmEmpresa::txtFaxEmp, "txtFaxEmp", 20, kMayusculas},
             {"Email:", &TfrmEmpresa::txtCorreoEmp, "txtCorreoEmp", 50, kMinusculas}});
  auto* nota = new QLabel(QStringLiteral("El nombre o razón social del Receptor y del  Emisor se deben capturar en "
                                         "mayúsculas, sin acentos y sin el régimen capital o societario."));
  nota->setWordWrap(true);
  f1->addRow(nota);
  pgcEmpresa->addTab(facturacion, QStringLiteral("Datos de Facturación"));

  // "Datos de Sucursal"
  auto* sucursal = new QWidget;
  auto* f2 = new QFormLayout(sucursal);
  filas(f2, {{"Calle:", &TfrmEmpresa::txtCalleExp, "txtCalleExp", 50, kMayusculas},
             {"No. Exterior:", &TfrmEmpresa::txtNoExteriorExp, "txtNoExteriorExp", 35, kMayusculas},
             {"No. Interior:", &TfrmEmpresa::txtNoInteriorExp, "txtNoInteriorExp", 35, kMayusculas},
             {"Colonia:", &TfrmEmpresa::txtColoniaExp, "txtColoniaExp", 25, kMayusculas},
             {"Localidad:", &TfrmEmpresa::txtLocalidadExp, "txtLocalidadExp", 25, kMayusculas},
             {"Referencia:", &TfrmEmpresa::txtReferenciaExp, "txtReferenciaExp", 25, kMayusculas},
             {"Municipio:", &TfrmEmpresa::txtMunicipioExp, "txtMunicipioExp", 25, kMayusculas},
             {"Estado:", &TfrmEmpresa::txtEstadoExp, "txtEstadoExp", 25, kMayusculas},
             {"País:", &TfrmEmpresa::txtPaisExp, "txtPaisExp", 10, kMayusculas},
             {"Código Postal:", &TfrmEmpresa::txtCPexp, "txtCPexp", 5, kMayusculas}});
  pgcEmpresa->addTab(sucursal, QStringLiteral("Datos de Sucursal"));

  // "Certificados SAT"
  auto* certificados = new QWidget;
  auto* f3 = new QFormLayout(certificados);
  // Converting the .Key file needs this password, and choosing the file starts the conversion at
  // once, so the box comes first on the page.
  txtPrivateKey = caja("txtPrivateKey", 0, kLibre);
  txtPrivateKey->setEchoMode(QLineEdit::Password);
  txtFileKey = soloLectura("txtFileKey");
  txtFileCer = soloLectura("txtFileCer");
  btnFileKey = boton("btnFileKey", QStringLiteral("..."));
  btnFileCer = boton("btnFileCer", QStringLiteral("..."));
  btnGeneratePemFiles =
      boton("btnGeneratePemFiles", QStringLiteral("Generar Archivos necesarios para cancelación de facturas"));
  // This box and "Uso de CFDI" sit among the certificates but belong to the empresa row and are
  // saved through kColumnas; the password and the two paths above go to config.ini.
  txtSerie = caja("txtSerie", 10, kLibre);
  f3->addRow(QStringLiteral("Clave Privada:"), txtPrivateKey);
  f3->addRow(QStringLiteral("Archivo .Key:"), conBoton(txtFileKey, btnFileKey));
  f3->addRow(QStringLiteral("Archivo .Cer:"), conBoton(txtFileCer, btnFileCer));
  f3->addRow(btnGeneratePemFiles);
  f3->addRow(QStringLiteral("Serie (Opcional):"), txtSerie);
  filaSat(f3, QStringLiteral("Uso de CFDI:"), txtUsoCFDI, "txtUsoCFDI", txtClaveUsoCFDI, "txtClaveUsoCFDI", btnUsoCfdi,
          "txtUsoCFDISubEditButton0");
  pgcEmpresa->addTab(certificados, QStringLiteral("Certificados SAT"));

  // "Configuración Adicional"
  auto* adicional = new QWidget;
  auto* v4 = new QVBoxLayout(adicional);
  grpMailServer = new QGroupBox(QStringLiteral("Servidor de Correo"), adicional);
  grpMailServer->setObjectName(QStringLiteral("rdgMailServer"));
  rdgMailServer = new QButtonGroup(grpMailServer);
  auto* hm = new QHBoxLayout(grpMailServer);
  // The position of each provider is its button id, the TipoMailServer number kept in config.ini
  // and, for 0 and 1, the index into kDominios. Reordering them would change the meaning of
  // settings already stored; 2 is tested by number elsewhere as the choice with its own server.
  const QString proveedores[] = {QStringLiteral("Gmail"), QStringLiteral("Outlook"), QStringLiteral("Otro")};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(proveedores[i], grpMailServer);
    rdgMailServer->addButton(r, i);
    hm->addWidget(r);
  }
  v4->addWidget(grpMailServer);
  auto* f4 = new QFormLayout;
  txtEmailAcount = caja("txtEmailAcount", 0, kLibre);
  // Shows the provider's domain right after the account box, so that for a preset provider the
  // user sees what follows the account name.
  lblServer = new QLabel(this);
  lblServer->setObjectName(QStringLiteral("lblServer"));
  auto* cuenta = new QHBoxLayout;
  cuenta->addWidget(txtEmailAcount, 1);
  cuenta->addWidget(lblServer);
  f4->addRow(QStringLiteral("Cuenta de Correo:"), cuenta);
  txtEmailPass = caja("txtEmailPass", 0, kLibre);
  f4->addRow(QStringLiteral("Contrasenia:"), txtEmailPass);
  txtServerName = caja("txtServerName", 0, kLibre);
  lblServerName = new QLabel(QStringLiteral("Servidor de Salida:"), this);
  f4->addRow(lblServerName, txtServerName);
  txtPort = caja("txtPort", 0, kLibre);
  lblPort = new QLabel(QStringLiteral("Puerto:"), this);
  f4->addRow(lblPort, txtPort);
  v4->addLayout(f4);
  grpSecurityMail = new QGroupBox(QStringLiteral("Tipo de Seguridad"), adicional);
  grpSecurityMail->setObjectName(QStringLiteral("rdgSecurityMail"));
  rdgSecurityMail = new QButtonGroup(grpSecurityMail);
  auto* hs = new QHBoxLayout(grpSecurityMail);
  // The position is again the stored number, here SecurityTLS: 0 for the first item and 1 for the
  // second.
  const QString seguridad[] = {QStringLiteral("Implicit TLS"), QStringLiteral("Excplicit TLS")};
  for (int i = 0; i < 2; ++i) {
    auto* r = new QRadioButton(seguridad[i], grpSecurityMail);
    rdgSecurityMail->addButton(r, i);
    hs->addWidget(r);
  }
  v4->addWidget(grpSecurityMail);
  auto* grpDatos = new QGroupBox(QStringLiteral("Datos a mostrar en el correo enviado"), adicional);
  auto* f5 = new QFormLayout(grpDatos);
  txtAsuntoCorreo = caja("txtAsuntoCorreo", 0, kLibre);
  txtEmisorCorreo = caja("txtEmisorCorreo", 0, kLibre);
  txtMensajeCorreo = new QPlainTextEdit(grpDatos);
  txtMensajeCorreo->setObjectName(QStringLiteral("txtMensajeCorreo"));
  // Tab goes on to the next box, as from any other; Enter starts a new line of the message.
  txtMensajeCorreo->setTabChangesFocus(true);
  f5->addRow(QStringLiteral("Asunto:"), txtAsuntoCorreo);
  f5->addRow(QStringLiteral("Nombre del Negocio:"), txtEmisorCorreo);
  f5->addRow(QStringLiteral("Mensaje:"), txtMensajeCorreo);
  v4->addWidget(grpDatos);
  pgcEmpresa->addTab(adicional, QStringLiteral("Configuración Adicional"));

  // "Ubicación de Facturas"
  auto* ubicacion = new QWidget;
  auto* f6 = new QFormLayout(ubicacion);
  // Captions go above their boxes, because they are long and the paths need the full width.
  f6->setRowWrapPolicy(QFormLayout::WrapAllRows);
  txtDirFacturas = soloLectura("txtDirFacturas");
  // Unlike the other paths of this page it can be typed in, which is also how the logo is taken
  // away: an emptied box is saved as no logo.
  txtLogo = caja("txtLogo", 0, kLibre);
  txtMega = soloLectura("txtMega");
  txtDropBox = soloLectura("txtDropBox");
  btnDirFacturas = boton("btnDirFacturas", QStringLiteral("..."));
  btnLogo = boton("btnlogo", QStringLiteral("..."));
  btnMega = boton("btnMega", QStringLiteral("..."));
  btnDropBox = boton("btnDropBox", QStringLiteral("..."));
  f6->addRow(QStringLiteral("Carpeta donde se almacenan las facturas:"), conBoton(txtDirFacturas, btnDirFacturas));
  f6->addRow(QStringLiteral("Ruta de la imagen del Logo"), conBoton(txtLogo, btnLogo));
  f6->addRow(QStringLiteral("Carpeta MEGA para Respaldo en la Nube  (Opcional):"), conBoton(txtMega, btnMega));
  f6->addRow(QStringLiteral("Carpeta DropBox para Respaldo en la Nube  (Opcional):"), conBoton(txtDropBox, btnDropBox));
  pgcEmpresa->addTab(ubicacion, QStringLiteral("Ubicación de Facturas"));

  btnGuardar = new QPushButton(QStringLiteral("Guardar"), this);
  btnGuardar->setObjectName(QStringLiteral("btnGuardar"));
  btnGuardar->setDefault(true);
  btnCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
  btnCerrar->setObjectName(QStringLiteral("SpTBXButton3"));
  // Every button takes Enter while it has the focus; "Guardar" is the default button elsewhere.
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnGuardar);
  botones->addWidget(btnCerrar);
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(pgcEmpresa);
  raiz->addLayout(botones);

  // Turns a method of the window into a slot that runs inside ProtegeAccion, so an exception such
  // as the one GuardaEmpresa throws when config.ini cannot be written meets that guard before it
  // reaches Qt's event loop.
  auto protege = [this](auto f) { return [this, f] { rezFunc::ProtegeAccion([this, f] { (this->*f)(); }); }; };
  connect(btnGuardar, &QPushButton::clicked, this, protege(&TfrmEmpresa::btnGuardarClick));
  connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnGeneratePemFiles, &QPushButton::clicked, this, protege(&TfrmEmpresa::btnGeneratePemFilesClick));
  connect(rdgMailServer, &QButtonGroup::idClicked, this, [this] { rdgMailServerClick(); });
  // The certificate is converted as soon as it is chosen; a cancelled choice returns false and
  // converts nothing.
  connect(btnFileCer, &QPushButton::clicked, this, [this] {
    if (EligeArchivo(txtFileCer, QStringLiteral("Archivo Cer"),
                     QStringLiteral("Cer Files (*.CER *.Cer *.cer);;Todos los Archivos (*)")))
      ConvierteCertificado();
  });
  // Converts with the password that is in its box at this moment. If it was typed later or
  // mistyped, the button that generates the files repeats the conversion without choosing the file
  // again.
  connect(btnFileKey, &QPushButton::clicked, this, [this] {
    if (EligeArchivo(txtFileKey, QStringLiteral("Archivo Key"),
                     QStringLiteral("Key Files (*.KEY *.Key *.key);;Todos los Archivos (*)")))
      ConvierteLlavePrivada();
  });
  connect(btnLogo, &QPushButton::clicked, this, [this] {
    EligeArchivo(txtLogo, QStringLiteral("Archivo de Logo"), QStringLiteral("JPG Files (*.JPG *.Jpg *.jpg);;Todos los Archivos (*)"));
  });
  // The length is checked after a cancelled choice too, on the folder already in the box.
  connect(btnDirFacturas, &QPushButton::clicked, this, [this] {
    EligeCarpeta(txtDirFacturas);
    VerificaDirFacturas();
  });
  connect(btnMega, &QPushButton::clicked, this, [this] { EligeCarpeta(txtMega); });
  connect(btnDropBox, &QPushButton::clicked, this, [this] { EligeCarpeta(txtDropBox); });
  connect(btnRegimen, &QPushButton::clicked, this, [this] {
    EligeSat<Sat::RegimenFiscalBusqueda::TfrmRegimenFiscal>(this, txtRegimenFiscal, txtClaveRegimenFiscal);
  });
  connect(btnPais, &QPushButton::clicked, this,
          [this] { EligeSat<Sat::PaisBusqueda::TfrmPaisSat>(this, txtPaisEmp, txtClavePaisSat); });
  connect(btnUsoCfdi, &QPushButton::clicked, this,
          [this] { EligeSat<Sat::UsoCfdiBusqueda::TfrmUsoCfdiSat>(this, txtUsoCFDI, txtClaveUsoCFDI); });

  pgcEmpresa->setCurrentIndex(0);
  LeeConfiguracion();
}

// Fills the boxes that config.ini feeds and, for the mail settings and the logo, keeps the values
// as read in SaveConfig. GuardaConfiguracion writes those only when the box differs, and writes
// the other ones on each save.
void TfrmEmpresa::LeeConfiguracion() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const QString x = f.ReadString(kEmpresa, QStringLiteral("Posx"), QString());
  const QString y = f.ReadString(kEmpresa, QStringLiteral("Posy"), QString());
  // The position is read as text so that one never saved (empty) is told apart from 0, which is a
  // real coordinate. Both halves are needed; with only one stored the window stays where it opens.
  if (!x.isEmpty() && !y.isEmpty()) ui::MueveAPosicionGuardada(this, x.toInt(), y.toInt());
  txtPrivateKey->setText(Descifra(f.ReadString(kEmpresa, QStringLiteral("PrivateKey"), QString())));
  txtFileKey->setText(f.ReadString(kEmpresa, QStringLiteral("FileKey"), QString()));
  txtFileCer->setText(f.ReadString(kEmpresa, QStringLiteral("FileCer"), QString()));
  txtDirFacturas->setText(f.ReadString(kEmpresa, QStringLiteral("DirFacturas"), QString()));
  SaveConfig.Logo = f.ReadString(kEmpresa, QStringLiteral("FacturaLogo"), QString());
  txtLogo->setText(SaveConfig.Logo);
  txtDropBox->setText(f.ReadString(kEmpresa, QStringLiteral("DirDropBox"), QString()));
  txtMega->setText(f.ReadString(kEmpresa, QStringLiteral("DirMega"), QString()));

  SaveConfig.TipoMailServer = f.ReadInteger(kCorreo, QStringLiteral("TipoMailServer"), 0);
  SaveConfig.EmailAccount = f.ReadString(kCorreo, QStringLiteral("EmailAccount"), QString());
  // SaveConfig.EmailPass holds the enciphered form, because the save compares it with the
  // enciphered box. The default is enciphered for the same reason.
  SaveConfig.EmailPass = f.ReadString(kCorreo, QStringLiteral("EmailPass"), Cifra(QString()));
  SaveConfig.ServerName = f.ReadString(kCorreo, QStringLiteral("ServerName"), QStringLiteral("SMTP.Server"));
  // 465 is the usual port for mail over implicit TLS, in line with the default of 0 for
  // SecurityTLS below.
  SaveConfig.Port = f.ReadInteger(kCorreo, QStringLiteral("Port"), 465);
  SaveConfig.SecurityTLS = f.ReadInteger(kCorreo, QStringLiteral("SecurityTLS"), 0);
  SaveConfig.MensajeCorreo = f.ReadMultiline(kCorreo, QStringLiteral("MensajeCorreo"), kMensajeDefecto);
  SaveConfig.EmisorCorreo = f.ReadString(kCorreo, QStringLiteral("EmisorCorreo"), QString());
  SaveConfig.AsuntoCorreo = f.ReadString(kCorreo, QStringLiteral("AsuntoCorreo"), kAsuntoDefecto);
  // button() gives null for a number the group does not have. A stored 7 checks nothing,
  // checkedId() stays -1 and the save leaves the 7 in the file.
  if (QAbstractButton* b = rdgMailServer->button(SaveConfig.TipoMailServer)) b->setChecked(true);
  if (QAbstractButton* b = rdgSecurityMail->button(SaveConfig.SecurityTLS)) b->setChecked(true);
  txtEmailAcount->setText(SaveConfig.EmailAccount);
  txtEmailPass->setText(Descifra(SaveConfig.EmailPass).trimmed());
  txtServerName->setText(SaveConfig.ServerName);
  // Shown from the number, not from the stored text, so ValidaCorreo can recognise an untouched
  // port by comparing it with the same QString::number form.
  txtPort->setText(QString::number(SaveConfig.Port));
  txtMensajeCorreo->setPlainText(SaveConfig.MensajeCorreo);
  txtEmisorCorreo->setText(SaveConfig.EmisorCorreo);
  txtAsuntoCorreo->setText(SaveConfig.AsuntoCorreo);
  // setChecked does not emit idClicked, so the boxes that depend on the provider are shown or
  // hidden by this direct call.
  rdgMailServerClick();
}

// Clears the fiscal boxes before the load, so that with an empty table the user starts from blank
// ones. The branch boxes and the catalogue rows are not touched.
void TfrmEmpresa::LimpiaCampos() {
  for (QLineEdit* e : {txtRfcEmp, txtNombreEmp, txtCalleEmp, txtColoniaEmp, txtLocalidadEmp, txtEstadoEmp, txtCpEmp,
                       txtTelefonoEmp, txtFaxEmp, txtCorreoEmp})
    e->clear();
}

// A window gets a show event each time it is shown, for instance when restored after being
// minimised. Loading the row again would throw away unsaved typing, so only the first event loads
// it. The flag is set before the load, so a load that fails is not repeated either.
void TfrmEmpresa::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (mostrado_) return;
  mostrado_ = true;
  rezFunc::ProtegeAccion([this] { FormShow(); });
}

void TfrmEmpresa::FormShow() {
  LimpiaCampos();
  // A query object shared through the data module, hence the Close before its SQL is replaced and
  // again once the values are copied.
  db::TZQuery& q = dm::dmDatos->qryModifica;
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT * FROM empresa"));
  q.Open();
  // Only the first row is read, since empresa is treated as a table of one row. With none, the
  // boxes stay as they are and the save will insert one.
  if (!q.Eof())
    for (const TColumna& c : kColumnas)
      if (c.caja) (this->*c.caja)->setText(q.FieldByName(QString::fromLatin1(c.columna)).AsString().trimmed());
  q.Close();
  // Taken from the boxes and not from the query, because a box may cut what it is given. A stored
  // PaisExp of 14 characters shows 10; the snapshot has the same 10, so the untouched box counts
  // as unchanged and the save keeps all 14.
  Mostrados.clear();
  for (const TColumna& c : kColumnas)
    if (c.caja) Mostrados.insert(QString::fromLatin1(c.columna), (this->*c.caja)->text().trimmed());
}

// Shows the server, port and security boxes for "Otro" and the domain label for the rest. With
// nothing checked the id is -1, which hides the server boxes and leaves the label's text as it
// was.
void TfrmEmpresa::rdgMailServerClick() {
  const int i = rdgMailServer->checkedId();
  const bool otro = i == 2;
  lblServer->setVisible(!otro);
  if (i == 0 || i == 1) lblServer->setText(kDominios[i]);
  for (QWidget* w : std::initializer_list<QWidget*>{lblServerName, txtServerName, lblPort, txtPort, grpSecurityMail})
    w->setVisible(otro);
}

// Accepts only the characters 0 to 9, so "-5" and "4.5" fail, and so do digits of other scripts
// that QChar::isDigit would take. An empty text passes, as there is no character to refuse.
bool TfrmEmpresa::EsNumero(const QString& texto) {
  for (QChar c : texto)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

bool TfrmEmpresa::ValidaCorreo() {
  const QString puerto = txtPort->text().trimmed();
  // A TCP port is 1 to 65535; a larger number would be stored and never reach a server. The
  // port is the "Otro" server's: with a preset provider its box is hidden and nobody can mend
  // it there, so a port read from config.ini and left as it was (one stored before ports were
  // checked, 0 say) is not checked and stays as stored.
  const bool leido = puerto == QString::number(SaveConfig.Port);
  // With a stored 0 and Gmail chosen, an untouched "0" is let through. The same 0 under "Otro" is
  // checked, and so is a port edited to 70000 before switching back to Gmail, since it no longer
  // equals the stored one.
  if ((rdgMailServer->checkedId() == 2 || !leido) && !TextoConfiguracion::PuertoValido(puerto)) {
    MuestraError(kPuertoIncorrecto);
    return false;
  }
  // A preset provider needs no server name, and its box is hidden then, so an empty one is refused
  // only for "Otro".
  if (rdgMailServer->checkedId() == 2 && txtServerName->text().trimmed().isEmpty()) {
    MuestraError(kFaltaServidor);
    return false;
  }
  return true;
}

// Checks the texts in the order of the list and stops at the first problem, so the user gets one
// message at a time, with the cursor already in the box to mend. A text newly written by
// GuardaConfiguracion needs an entry here as well.
bool TfrmEmpresa::ValidaTextos() {
  struct TTexto {
    QWidget* caja;
    const char* campo;
    QString texto;
    // Passed on to TextoConfiguracion::Problema. It is true for the message, which can have
    // several lines, and for the two passwords, which reach the file enciphered.
    bool lineas;
  };
  // Every text a save writes to config.ini (the passwords are stored enciphered, from their
  // Windows-1252 bytes).
  const TTexto textos[] = {
      {txtPrivateKey, "Clave Privada", txtPrivateKey->text(), true},
      {txtFileKey, "Archivo .Key", txtFileKey->text(), false},
      {txtFileCer, "Archivo .Cer", txtFileCer->text(), false},
      {txtEmailAcount, "Cuenta de Correo", txtEmailAcount->text(), false},
      {txtEmailPass, "Contrasenia", txtEmailPass->text(), true},
      {txtServerName, "Servidor de Salida", txtServerName->text(), false},
      {txtAsuntoCorreo, "Asunto", txtAsuntoCorreo->text(), false},
      {txtEmisorCorreo, "Nombre del Negocio", txtEmisorCorreo->text(), false},
      {txtMensajeCorreo, "Mensaje", txtMensajeCorreo->toPlainText(), true},
      {txtDirFacturas, "Carpeta donde se almacenan las facturas", txtDirFacturas->text(), false},
      {txtLogo, "Ruta de la imagen del Logo", txtLogo->text(), false},
      {txtMega, "Carpeta MEGA para Respaldo en la Nube", txtMega->text(), false},
      {txtDropBox, "Carpeta DropBox para Respaldo en la Nube", txtDropBox->text(), false},
  };
  for (const TTexto& t : textos) {
    const QString problema = TextoConfiguracion::Problema(QString::fromUtf8(t.campo), t.texto, t.lineas);
    if (problema.isEmpty()) continue;
    MuestraError(problema);
    // The box may be on a page that is not showing, where it could not take the focus, so its page
    // is brought forward first. Adding a box to a page's layout made that page its ancestor,
    // although the window was given as its parent.
    for (int i = 0; i < pgcEmpresa->count(); ++i)
      if (pgcEmpresa->widget(i)->isAncestorOf(t.caja)) pgcEmpresa->setCurrentIndex(i);
    t.caja->setFocus();
    return false;
  }
  return true;
}

// Both checks run before anything is written, so a refused value leaves the table and the file
// untouched. When GuardaEmpresa throws, accept() is not reached and the window stays open with
// what was typed.
void TfrmEmpresa::btnGuardarClick() {
  if (!ValidaCorreo()) return;
  if (!ValidaTextos()) return;
  GuardaEmpresa();
  accept();
}

// Stores the row and the customer's copy first and config.ini last. The file cannot take part in
// the transaction, so writing it earlier could leave new settings beside a row that was never
// committed.
void TfrmEmpresa::GuardaEmpresa() {
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  // What empresa holds after the save, column by column.
  QHash<QString, QString> guardados;
  {
    // The block ends right after the commit, so the locks taken inside it are not held while
    // config.ini is written.
    db::TTransaccion tr(conn);
    // The shop-wide lock first, which every shop-wide save takes: while the table is still
    // empty there is no row to lock, and two workstations saving the first company data at
    // once would each insert one. The second waits here for the first's commit and then
    // finds its row.
    ReglasCatalogo::BloqueaCatalogo(conn);
    // The row as stored now, locked until the commit: a box left as the window showed it keeps
    // this value, so a save of another workstation since the window opened is not undone.
    bool existe = false;
    {
      TSql actual(conn, QStringLiteral("SELECT * FROM empresa WITH LOCK"));
      db::TZQuery& q = actual.Abre();
      existe = !q.Eof();
      for (const TColumna& c : kColumnas) {
        if (!c.caja) continue;
        const QString nombre = QString::fromLatin1(c.columna);
        const QString caja = (this->*c.caja)->text().trimmed();
        // If the window showed "A" and another workstation has stored "B" since, a box still at
        // "A" saves "B", while one edited to "C" saves "C". A column with no snapshot counts as
        // changed.
        const bool cambiada = !Mostrados.contains(nombre) || Mostrados.value(nombre) != caja;
        guardados.insert(nombre, existe && !cambiada ? q.FieldByName(nombre).AsString().trimmed() : caja);
      }
    }
    // Names and placeholders come from the same table in the same order, which the INSERT relies
    // on to pair them. The values themselves travel as parameters and never enter the SQL text.
    QStringList columnas, valores;
    for (const TColumna& c : kColumnas) {
      columnas << QString::fromLatin1(c.columna);
      valores << QStringLiteral(":") + QString::fromLatin1(c.columna);
    }
    QString sql;
    // The UPDATE has no WHERE and relies on empresa holding one row; the lock and the existence
    // test above are what keep a second one from being inserted.
    if (existe) {
      QStringList pares;
      for (int i = 0; i < columnas.size(); ++i) pares << columnas[i] + QStringLiteral(" = ") + valores[i];
      sql = QStringLiteral("UPDATE empresa SET ") + pares.join(QStringLiteral(", "));
    } else {
      sql = QStringLiteral("INSERT INTO empresa (") + columnas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES(") +
            valores.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    TSql guarda(conn, sql);
    // Binds one value to each placeholder. The column without a box, fecha, gets the time of this
    // save.
    for (const TColumna& c : kColumnas) {
      const QString nombre = QString::fromLatin1(c.columna);
      if (c.caja)
        guarda.p(nombre, guardados.value(nombre));
      else
        guarda.p(nombre, QDateTime::currentDateTime());
    }
    guarda.Ejecuta();

    // The counter customer is found by name and carries a copy of the fiscal address. The copy is
    // made in the same transaction, so the two change together or not at all; when there is no
    // such customer this step is skipped.
    const QVariant cliente = TSql(conn, QStringLiteral("SELECT clave FROM clientes WHERE nombre = :nombre"))
                                 .p(QStringLiteral("nombre"), kClienteMostrador)
                                 .Escalar();
    if (cliente.isValid()) {
      QStringList pares;
      for (const TCopia& c : kCopia)
        pares << QString::fromLatin1(c.columna) + QStringLiteral(" = :") + QString::fromLatin1(c.columna);
      TSql copia(conn, QStringLiteral("UPDATE clientes SET ") + pares.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE clave = :clave"));
      // Reads guardados and not the boxes, so the copy agrees with the row just written, including
      // values kept from another workstation. A street of 50 characters is cut to 35 here.
      for (const TCopia& c : kCopia)
        copia.p(QString::fromLatin1(c.columna), guardados.value(ColumnaDe(c.caja)).left(c.largo));
      copia.p(QStringLiteral("clave"), cliente).Ejecuta();
    }
    tr.Commit();
  }
  // Set as soon as the row is committed and before config.ini is tried, because the company data
  // has changed whatever happens to the file.
  sNombre = guardados.value(QStringLiteral("nombre"));
  bCambios = true;
  // GuardaConfiguracion posts WM_ACTUALIZATITULO as its last step. When it throws before getting
  // there the handler posts it instead, since the stored name may already be a new one.
  try {
    GuardaConfiguracion();
  } catch (const ini::EIniFileException&) {
    // The row is stored; the user is told so, and what was not, and the window stays open.
    Mensajes::PostMessageAplicacion(Mensajes::WM_ACTUALIZATITULO);
    throw std::runtime_error(
        QStringLiteral("Los datos de la empresa se guardaron, pero no se pudo escribir la configuración en %1: los "
                       "certificados, el correo y las carpetas no se guardaron.")
            .arg(rezConsts::ArchivoConfiguracion())
            .toStdString());
  }
}

// Writes the boxes of config.ini, some always and some only when they differ from SaveConfig.
// SaveConfig is not refreshed here, so after a write that failed halfway a second "Guardar" still
// sees the same differences and writes them again.
void TfrmEmpresa::GuardaConfiguracion() {
  ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  f.WriteText(kEmpresa, QStringLiteral("FileKey"), txtFileKey->text());
  f.WriteText(kEmpresa, QStringLiteral("FileCer"), txtFileCer->text());
  f.WriteString(kEmpresa, QStringLiteral("PrivateKey"), Cifra(txtPrivateKey->text()));
  // A stored choice the window does not offer shows no item; it stays as it is until one is chosen.
  const int tipo = rdgMailServer->checkedId();
  if (tipo >= 0 && tipo != SaveConfig.TipoMailServer) f.WriteInteger(kCorreo, QStringLiteral("TipoMailServer"), tipo);
  if (txtEmailAcount->text() != SaveConfig.EmailAccount)
    f.WriteText(kCorreo, QStringLiteral("EmailAccount"), txtEmailAcount->text());
  // Trimmed as LeeConfiguracion trims it when showing it, then compared in enciphered form with
  // what was read from the file.
  const QString pass = Cifra(txtEmailPass->text().trimmed());
  if (pass != SaveConfig.EmailPass) f.WriteString(kCorreo, QStringLiteral("EmailPass"), pass);
  f.WriteText(kEmpresa, QStringLiteral("DirFacturas"), txtDirFacturas->text());
  // The sales windows are told to repaint only when the path changed. The last argument is 1 when
  // the logo was removed and 0 when there is one to draw.
  if (txtLogo->text() != SaveConfig.Logo) {
    f.WriteText(kEmpresa, QStringLiteral("FacturaLogo"), txtLogo->text());
    Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_PINTALOGO,
                                    txtLogo->text().isEmpty() ? 1 : 0);
  }
  f.WriteText(kEmpresa, QStringLiteral("DirDropBox"), txtDropBox->text());
  f.WriteText(kEmpresa, QStringLiteral("DirMega"), txtMega->text());
  if (txtMensajeCorreo->toPlainText() != SaveConfig.MensajeCorreo)
    f.WriteMultiline(kCorreo, QStringLiteral("MensajeCorreo"), txtMensajeCorreo->toPlainText());
  if (txtEmisorCorreo->text() != SaveConfig.EmisorCorreo)
    f.WriteText(kCorreo, QStringLiteral("EmisorCorreo"), txtEmisorCorreo->text());
  if (txtAsuntoCorreo->text() != SaveConfig.AsuntoCorreo)
    f.WriteText(kCorreo, QStringLiteral("AsuntoCorreo"), txtAsuntoCorreo->text());
  if (txtServerName->text() != SaveConfig.ServerName)
    f.WriteText(kCorreo, QStringLiteral("ServerName"), txtServerName->text());
  // ValidaCorreo has already passed this text. A stored port that it let through unchecked equals
  // SaveConfig.Port, so the comparison skips it and the file keeps it as it was.
  const int puerto = txtPort->text().trimmed().toInt();
  if (puerto != SaveConfig.Port) f.WriteInteger(kCorreo, QStringLiteral("Port"), puerto);
  // -1 when no item is checked, as with a stored number the window does not offer; the stored one
  // is then kept.
  const int seguridad = rdgSecurityMail->checkedId();
  if (seguridad >= 0 && seguridad != SaveConfig.SecurityTLS) f.WriteInteger(kCorreo, QStringLiteral("SecurityTLS"), seguridad);
  Mensajes::PostMessageAplicacion(Mensajes::WM_ACTUALIZATITULO);
}

// A failure is logged and shown here, so callers need only the result to decide whether to go on.
// The chosen path stays in its box either way.
bool TfrmEmpresa::ConvierteCertificado() {
  QString error;
  if (crypto::CertificadoAPem(txtFileCer->text(), &error)) return true;
  synlog::Log(synlog::sllError, QStringLiteral("TfrmEmpresa.ConvierteCertificado: ") + error);
  MuestraError(QStringLiteral("ECertificado Se provoco la excepción : ") + error);
  return false;
}

// Takes the password as it stands in the box, saved or not, so a conversion can be tried before
// "Guardar".
bool TfrmEmpresa::ConvierteLlavePrivada() {
  QString error;
  if (crypto::LlavePrivadaAPem(txtFileKey->text(), txtPrivateKey->text(), FraseCancelacion(), &error)) return true;
  synlog::Log(synlog::sllError, QStringLiteral("TfrmEmpresa.ConvierteLlavePrivada: ") + error);
  MuestraError(QStringLiteral("ELlavePrivada Se provoco la excepción : ") + error);
  return false;
}

void TfrmEmpresa::btnGeneratePemFilesClick() {
  // A failed step stops the rest, and success is said only when the three files are there.
  if (!ConvierteLlavePrivada() || !ConvierteCertificado()) return;
  const QString key = txtFileKey->text(), cer = txtFileCer->text();
  // The suffix is added to the full name and does not replace the extension: emisor.key gives
  // emisor.key.Pem and emisor.key.enc, and emisor.cer gives emisor.cer.Pem. The capital P matters
  // on file systems that distinguish case.
  if (QFile::exists(key + QStringLiteral(".Pem")) && QFile::exists(key + QStringLiteral(".enc")) &&
      QFile::exists(cer + QStringLiteral(".Pem")))
    ui::MessageBox(kArchivosGenerados, QStringLiteral("Archivos para cancelación"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TfrmEmpresa::VerificaDirFacturas() {
  // 230 characters pass and 231 warn, counting the separator that EligeCarpeta adds at the end. It
  // is only a warning: the folder stays in the box and can still be saved.
  if (txtDirFacturas->text().size() > 230)
    ui::MessageBox(kUbicacionLarga, QStringLiteral("Ubicación no válida"), ui::MB_OK | ui::MB_ICONWARNING);
}

// Lets the user pick a folder, starting from the one in the box. Cancelling changes nothing.
void TfrmEmpresa::EligeCarpeta(QLineEdit* caja) {
  QFileDialog dlg(this, QStringLiteral("Seleccione un directorio:"), caja->text());
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  QString carpeta = QDir::toNativeSeparators(dlg.selectedFiles().first());
  if (!carpeta.endsWith(QDir::separator())) carpeta += QDir::separator();
  caja->setText(carpeta);
}

// Returns true only when a file was chosen and put in the box, which is what the callers use to
// decide on converting it. The dialog opens in the folder of the file already there.
bool TfrmEmpresa::EligeArchivo(QLineEdit* caja, const QString& titulo, const QString& filtro) {
  QFileDialog dlg(this, titulo, QFileInfo(caja->text()).absolutePath(), filtro);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  caja->setText(dlg.selectedFiles().first());
  return true;
}

// accept, reject and the window's close button all end here, so the position is kept however the
// dialog is closed. It is read before QDialog::done hides the window, and stored under the keys
// that LeeConfiguracion looks up.
void TfrmEmpresa::done(int r) {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(kEmpresa, QStringLiteral("Posy"), QString::number(y()));
    f.WriteString(kEmpresa, QStringLiteral("Posx"), QString::number(x()));
  } catch (const ini::EIniFileException&) {
    // A config.ini that cannot be written must not keep the window open.
  }
  QDialog::done(r);
}

} // namespace Empresa
