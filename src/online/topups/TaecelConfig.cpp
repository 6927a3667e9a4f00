/*
 * Builds the settings window for electronic top-ups, the small dialog that takes the key and NIP
 * by hand, and the menu entry that opens the window. Options and window positions live in the
 * configuration file; the account and the registered customer live in the database. The window's
 * constructor reads both, then asks the service for the balances if a key and NIP are stored. FKey
 * and FNip keep the pair last read, and every action that changes the stored account compares
 * against them to drop balances of another account. Most buttons run through Protegido, which
 * turns an exception into a message box.
 */
#include "online/topups/TaecelConfig.h"

#include "core/Modulos.h"
#include "core/startup/Skins.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/dialogs/InvProgress.h"
#include "online/topups/TaecelApi.Json.h"
#include "online/topups/TaecelApi.Key.h"
#include "core/rezFunc.h"
#include "online/topups/TaecelCatalogo.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace TaecelApi::Config {

namespace {

const QString kSeccion = QStringLiteral("TaecelConfig");
// Holds only the position of the key dialog (Posx, Posy). The key and NIP themselves go to the
// table TAECELDATOSREGISTRO, not to this section.
const QString kSeccionKeyNip = QStringLiteral("Taecel.KeyNip");

using dm::Conexion;

// Password echo hides the characters on screen only: text() still returns the real value, which
// ValidaDatos and btnAceptarClick rely on.
QLineEdit* CajaOculta(QWidget* padre, const QString& nombre) {
  auto* e = new QLineEdit(padre);
  e->setObjectName(nombre);
  e->setEchoMode(QLineEdit::Password);
  return e;
}

// The length limit also cuts text set by code, so a stored value longer than largo is shown
// shortened.
QLineEdit* Caja(QWidget* padre, const QString& nombre, int largo) {
  auto* e = new QLineEdit(padre);
  e->setObjectName(nombre);
  e->setMaxLength(largo);
  return e;
}

// Each button's id is its index in opciones, and that id is what the configuration file stores.
// Reordering the options would therefore change the meaning of settings already saved. The group
// belongs to its box, and the box to the window, so the caller frees nothing.
QButtonGroup* Grupo(QWidget* padre, QVBoxLayout* capa, const QString& titulo, const QStringList& opciones,
                    const QString& nombre) {
  auto* caja = new QGroupBox(titulo, padre);
  auto* v = new QVBoxLayout(caja);
  auto* g = new QButtonGroup(caja);
  g->setObjectName(nombre);
  for (int i = 0; i < opciones.size(); ++i) {
    auto* r = new QRadioButton(opciones[i], caja);
    g->addButton(r, i);
    v->addWidget(r);
  }
  capa->addWidget(caja);
  return g;
}

// A database or file failure of an action is told in a box; what the action stores is
// written in one transaction, so nothing half-done stays.
template <class F>
void Protegido(const QString& caption, F f) {
  // The actions run inside Qt slots, and an exception must not travel out of a slot through the
  // event loop. Whatever f had left to do after the throw is skipped, so a dialog that closes as
  // its last step stays open.
  try {
    f();
  } catch (const std::exception& e) {
    ui::MessageBox(QString::fromUtf8(e.what()), caption, ui::MB_OK | ui::MB_ICONERROR);
  }
}

// An index without a button, such as a stored 5 in a group of two, checks nothing instead of
// failing on a null pointer.
void Elige(QButtonGroup* g, int i) {
  if (QAbstractButton* b = g->button(i)) b->setChecked(true);
}

} // namespace

// --- Registered customer -------------------------------------------------------------------

TTaecelDatosCliente::TTaecelDatosCliente() {
  // Takes the first row only; the table is treated as holding a single customer. With no row the
  // method leaves before Success is set, and the caller then leaves its boxes alone.
  db::TSql sql(Conexion(), QStringLiteral("SELECT Nombre, Apellidos, NombreComercio, Telefono, Email\n"
                                          "FROM TaecelDatosCliente"));
  db::TZQuery& q = sql.Abre();
  if (q.Eof()) return;
  Nombre = q.FieldByName(QStringLiteral("Nombre")).AsString().trimmed();
  Apellidos = q.FieldByName(QStringLiteral("Apellidos")).AsString().trimmed();
  NombreComercio = q.FieldByName(QStringLiteral("NombreComercio")).AsString().trimmed();
  Telefono = q.FieldByName(QStringLiteral("Telefono")).AsString().trimmed();
  Email = q.FieldByName(QStringLiteral("Email")).AsString().trimmed();
  Success = true;
}

// --- Key and NIP by hand -------------------------------------------------------------------

TfrmKeyNip::TfrmKeyNip(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmKeyNip"));
  setWindowTitle(QStringLiteral("Ingrese sus datos de acceso a servicio Taecel"));
  Skins::AplicaSkinConfig();
  auto* forma = new QFormLayout(this);
  txtKey = CajaOculta(this, QStringLiteral("txtKey"));
  txtNip = CajaOculta(this, QStringLiteral("txtNip"));
  forma->addRow(QStringLiteral("Key:"), txtKey);
  forma->addRow(QStringLiteral("Nip:"), txtNip);
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnAceptar->setDefault(true);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);
  forma->addRow(botones);
  // The slot goes through Protegido, so a database failure while saving is told and the dialog
  // stays open with what was typed.
  connect(btnAceptar, &QPushButton::clicked, this, [this] { Protegido(QStringLiteral("Error"), [this] { btnAceptarClick(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
}

// Restores the saved place. The values are read as text so that an absent one can be told from a
// stored 0: with either missing the dialog stays where Qt puts it, while "0" and "0" move it to
// the corner.
void TfrmKeyNip::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  const QString x = ini.ReadString(kSeccionKeyNip, QStringLiteral("Posx"), QString());
  const QString y = ini.ReadString(kSeccionKeyNip, QStringLiteral("Posy"), QString());
  if (!x.isEmpty() && !y.isEmpty()) ui::MueveAPosicionGuardada(this, x.toInt(), y.toInt());
}

// QDialog closes through here for Aceptar, Cancelar, Esc and the title bar alike, so the position
// is saved in each case. It is taken before QDialog::done hides the dialog.
void TfrmKeyNip::done(int r) {
  // A position that cannot be written is not kept; the dialog closes all the same.
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccionKeyNip);
  QDialog::done(r);
}

// Stops at the first empty box, tells it and puts the focus there. It tests the trimmed text
// because btnAceptarClick stores the trimmed text.
bool TfrmKeyNip::ValidaDatos() {
  // A key or NIP of blanks would be stored empty: it is refused like an empty one.
  if (txtKey->text().trimmed().isEmpty()) {
    ui::MessageBox(QStringLiteral("Introduzca el Key"), QStringLiteral("Error"), ui::MB_OK);
    txtKey->setFocus();
    return false;
  }
  if (txtNip->text().trimmed().isEmpty()) {
    ui::MessageBox(QStringLiteral("Introduzca el Nip"), QStringLiteral("Error"), ui::MB_OK);
    txtNip->setFocus();
    return false;
  }
  return true;
}

// Stores the pair and closes with mrOk only after the commit, so a caller that sees mrOk can read
// the new pair from the database at once.
void TfrmKeyNip::btnAceptarClick() {
  if (!ValidaDatos()) return;
  db::TZConnection& conn = Conexion();
  db::TTransaccion t(conn);
  // The table is used as a single row. An existing row keeps its other registration columns and
  // changes only TKey and TNip; the UPDATE has no WHERE and would reach every row if there were
  // more. An empty table gets a row with just these two values.
  const bool hayFila = !db::TSql(conn, QStringLiteral("Select CuentaID FROM TAECELDATOSREGISTRO")).Abre().Eof();
  db::TSql sql(conn, hayFila ? QStringLiteral("Update TAECELDATOSREGISTRO SET TKey = :TKey, TNip = :TNip")
                             : QStringLiteral("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES(:TKey, :TNip)"));
  sql.p(QStringLiteral("TKey"), txtKey->text().trimmed()).p(QStringLiteral("TNip"), txtNip->text().trimmed()).Ejecuta();
  t.Commit();
  done(ui::mrOk);
}

// --- Settings window -----------------------------------------------------------------------

TfrmTaecelConfig::TfrmTaecelConfig(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmTaecelConfig"));
  setWindowTitle(QStringLiteral("Configuración de Recargas Electrónicas"));
  setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
  auto* raiz = new QVBoxLayout(this);
  pgcConfig = new QTabWidget(this);
  raiz->addWidget(pgcConfig);

  // General
  auto* general = new QWidget(pgcConfig);
  auto* vg = new QVBoxLayout(general);
  chkIsRecargasEnabled = new QCheckBox(QStringLiteral("Habilitar el funcionamiento de Recargas y Pagos de Servicios."), general);
  chkIsAutoClose = new QCheckBox(QStringLiteral("Si la recarga se realiza correctamente, cerrar ventana de pago."), general);
  vg->addWidget(chkIsRecargasEnabled);
  vg->addWidget(chkIsAutoClose);
  // The ids saved as Modo are 0 for charging first and 1 for applying first, by the order of this
  // list.
  rgModo = Grupo(general, vg, QStringLiteral("Modo de uso"),
                 {QStringLiteral("Primero cobro, después aplico."), QStringLiteral("Primero aplico, después cobro.")},
                 QStringLiteral("rgModo"));
  // The ids saved as TipoComision are 0 for the local commission and 1 for the one in the cloud.
  rgTipoComision = Grupo(general, vg, QStringLiteral("Comisión a usar"),
                         {QStringLiteral("Comisión local."), QStringLiteral("Comision en la nube.")},
                         QStringLiteral("rgTipoComision"));
  auto* saldos = new QGroupBox(QStringLiteral("Saldos"), general);
  auto* fs = new QFormLayout(saldos);
  lblSaldoRecargas = new QLabel(QStringLiteral("$0.00"), saldos);
  lblSaldoPagoServicios = new QLabel(QStringLiteral("$0.00"), saldos);
  // The balances are shown as the service wrote them: markup in them is text, not formatting.
  lblSaldoRecargas->setTextFormat(Qt::PlainText);
  lblSaldoPagoServicios->setTextFormat(Qt::PlainText);
  fs->addRow(QStringLiteral("Saldo Recargas:"), lblSaldoRecargas);
  fs->addRow(QStringLiteral("Saldo Pago de Servicios:"), lblSaldoPagoServicios);
  vg->addWidget(saldos);
  btnCatalogoProducts = new QPushButton(QStringLiteral("Descargar Catálogo de Productos"), general);
  vg->addWidget(btnCatalogoProducts);
  pgcConfig->addTab(general, QStringLiteral("General"));

  // Cuenta
  auto* cuenta = new QWidget(pgcConfig);
  auto* vc = new QVBoxLayout(cuenta);
  auto* clave = new QGroupBox(QStringLiteral("Clave de Acceso"), cuenta);
  auto* fc = new QFormLayout(clave);
  txtKey = CajaOculta(clave, QStringLiteral("txtKey"));
  txtNip = CajaOculta(clave, QStringLiteral("txtNip"));
  // These boxes only show the stored pair. Changing it goes through TfrmKeyNip, which validates it
  // and writes it to the database.
  txtKey->setReadOnly(true);
  txtNip->setReadOnly(true);
  fc->addRow(QStringLiteral("Key:"), txtKey);
  fc->addRow(QStringLiteral("Nip:"), txtNip);
  SpTBXButton3 = new QPushButton(QStringLiteral("Configurar Key y Nip"), clave);
  fc->addRow(SpTBXButton3);
  vc->addWidget(clave);
  vc->addStretch();
  pgcConfig->addTab(cuenta, QStringLiteral("Cuenta"));

  // Datos de Registro
  auto* registro = new QWidget(pgcConfig);
  auto* vr = new QVBoxLayout(registro);
  auto* solicitud = new QGroupBox(QStringLiteral("Solicitud de Servicio de Recargas y Pago de Servicios"), registro);
  auto* fr = new QFormLayout(solicitud);
  txtNombre = Caja(solicitud, QStringLiteral("txtNombre"), 100);
  txtApellidos = Caja(solicitud, QStringLiteral("txtApellidos"), 100);
  txtCorreo = Caja(solicitud, QStringLiteral("txtCorreo"), 100);
  // With the minimum of 10 in ValidaRegistro, this limit makes the phone exactly 10 characters
  // long.
  txtTelefono = Caja(solicitud, QStringLiteral("txtTelefono"), 10);
  txtNombreComercial = Caja(solicitud, QStringLiteral("txtNombreComercial"), 150);
  ui::MayusculasAlEditar(txtNombre);
  ui::MayusculasAlEditar(txtApellidos);
  ui::MayusculasAlEditar(txtNombreComercial);
  // Lower-cases the address while it is typed. setText sends the cursor to the end, so its place
  // is taken before and put back after: typing A between b and c gives "bAc" with the cursor at 2,
  // and then "bac" with the cursor still at 2. setText does not emit textEdited, so the slot does
  // not call itself.
  connect(txtCorreo, &QLineEdit::textEdited, txtCorreo, [this](const QString& t) {
    const int pos = txtCorreo->cursorPosition();
    txtCorreo->setText(t.toLower());
    txtCorreo->setCursorPosition(pos);
  });
  fr->addRow(QStringLiteral("Nombre:"), txtNombre);
  fr->addRow(QStringLiteral("Apellidos:"), txtApellidos);
  fr->addRow(QStringLiteral("Correo:"), txtCorreo);
  fr->addRow(QStringLiteral("Teléfono:"), txtTelefono);
  fr->addRow(QStringLiteral("Nombre Comercial:"), txtNombreComercial);
  vr->addWidget(solicitud);
  btnTaecelImportar = new QPushButton(QStringLiteral("Importar datos de Registro"), registro);
  btnTaecelExportar = new QPushButton(QStringLiteral("Exportar Datos de Registro"), registro);
  btnTaecelActivacion = new QPushButton(QStringLiteral("Solicitar activación"), registro);
  auto* br = new QHBoxLayout;
  br->addWidget(btnTaecelImportar);
  br->addWidget(btnTaecelExportar);
  br->addWidget(btnTaecelActivacion);
  vr->addLayout(br);
  vr->addStretch();
  pgcConfig->addTab(registro, QStringLiteral("Datos de Registro"));

  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnAceptar->setDefault(true);
  auto* abajo = new QHBoxLayout;
  abajo->addStretch();
  abajo->addWidget(btnAceptar);
  abajo->addWidget(btnCancelar);
  raiz->addLayout(abajo);

  // Connected without Protegido: btnAceptarClick catches the configuration file's failure itself,
  // because it must also keep the window open.
  connect(btnAceptar, &QPushButton::clicked, this, &TfrmTaecelConfig::btnAceptarClick);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // Ties a button to a method of this window through Protegido; caption becomes the title of the
  // error box. The lambda copies the caption and the method pointer, since enlaza's arguments are
  // gone when the click comes.
  auto enlaza = [this](QPushButton* b, const QString& caption, void (TfrmTaecelConfig::*accion)()) {
    connect(b, &QPushButton::clicked, this, [this, caption, accion] { Protegido(caption, [this, accion] { (this->*accion)(); }); });
  };
  enlaza(SpTBXButton3, QStringLiteral("Error"), &TfrmTaecelConfig::SpTBXButton3Click);
  enlaza(btnCatalogoProducts, QStringLiteral("Descargar Catálogo de Productos"), &TfrmTaecelConfig::btnCatalogoProductsClick);
  enlaza(btnTaecelActivacion, QStringLiteral("Error de Activación"), &TfrmTaecelConfig::btnTaecelActivacionClick);
  enlaza(btnTaecelExportar, QStringLiteral("Exportar Registro"), &TfrmTaecelConfig::btnTaecelExportarClick);
  enlaza(btnTaecelImportar, QStringLiteral("Importar Registro"), &TfrmTaecelConfig::btnTaecelImportarClick);

  // The order matters: LeeConfiguracion fills the widgets created above and, through LeeLlaves,
  // FKey and FNip. MuestraSaldos needs that pair and FBalance. The balances are thus asked for
  // before the window is shown.
  FBalance = std::make_unique<Balance::TTaecelBalanceManager>(kTimeoutSaldosMs);
  LeeConfiguracion();
  MuestraSaldos();
}

TfrmTaecelConfig::~TfrmTaecelConfig() = default;

// Compares the pair now in the database with FKey and FNip. It has to run after the new pair is
// stored and before FKey and FNip are overwritten; at any other moment it would compare a pair
// with itself and keep the old balances. A change in the NIP alone is enough to reset the labels.
void TfrmTaecelConfig::OlvidaSaldosDeOtraCuenta() {
  const Key::TTaecelKeys llaves(Conexion());
  if (llaves.Key() == FKey && llaves.Nip() == FNip) return;
  // The balances shown were read with the pair before: they are not this account's. The
  // labels read as not read until this account's balances are.
  lblSaldoRecargas->setText(QStringLiteral("$0.00"));
  lblSaldoPagoServicios->setText(QStringLiteral("$0.00"));
}

// Balances are checked first, while FKey and FNip still hold the previous pair. If no pair can be
// read, the members and the boxes keep what they had.
void TfrmTaecelConfig::LeeLlaves() {
  OlvidaSaldosDeOtraCuenta();
  const Key::TTaecelKeys llaves(Conexion());
  if (!llaves.Success()) return;
  FKey = llaves.Key();
  FNip = llaves.Nip();
  txtKey->setText(FKey);
  txtNip->setText(FNip);
}

// FSaveConfig keeps the values as read, and GuardaConfiguracion and done compare against it to
// write only what changed. Missing entries read as options off, the first choice of each group,
// and position 100, 100.
void TfrmTaecelConfig::LeeConfiguracion() {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  FSaveConfig.IsRecargasEnabled = ini.ReadBool(kSeccion, QStringLiteral("IsRecargasEnabled"), false);
  FSaveConfig.IsAutoClose = ini.ReadBool(kSeccion, QStringLiteral("IsAutoClose"), false);
  FSaveConfig.Modo = ini.ReadInteger(kSeccion, QStringLiteral("Modo"), 0);
  FSaveConfig.TipoComision = ini.ReadInteger(kSeccion, QStringLiteral("TipoComision"), 0);
  FSaveConfig.Top = ini.ReadInteger(kSeccion, QStringLiteral("Top"), 100);
  FSaveConfig.Left = ini.ReadInteger(kSeccion, QStringLiteral("Left"), 100);
  chkIsRecargasEnabled->setChecked(FSaveConfig.IsRecargasEnabled);
  chkIsAutoClose->setChecked(FSaveConfig.IsAutoClose);
  Elige(rgModo, FSaveConfig.Modo);
  Elige(rgTipoComision, FSaveConfig.TipoComision);
  ui::MueveAPosicionGuardada(this, FSaveConfig.Left, FSaveConfig.Top);

  LeeLlaves();

  // Filling the boxes from code does not emit textEdited, so the stored address is shown as it is,
  // without the lower-casing applied to typing.
  const TTaecelDatosCliente cliente;
  if (cliente.Success) {
    txtNombre->setText(cliente.Nombre);
    txtApellidos->setText(cliente.Apellidos);
    txtCorreo->setText(cliente.Email);
    txtTelefono->setText(cliente.Telefono);
    txtNombreComercial->setText(cliente.NombreComercio);
  }
}

// Without a key and a NIP no request is made. When the request fails the labels stay as they were,
// which is why another account's balances must be cleared before calling this. The service's text
// is only prefixed: "150.00" becomes "$150.00".
void TfrmTaecelConfig::MuestraSaldos() {
  if (FKey.trimmed().isEmpty() || FNip.trimmed().isEmpty()) return;
  if (!FBalance->getBalance()) return;
  lblSaldoRecargas->setText(QStringLiteral("$") + FBalance->getSaldoRecargas());
  lblSaldoPagoServicios->setText(QStringLiteral("$") + FBalance->getSaldoServicios());
}

// Writes only the options that differ from what was read. If Modo was 0 and the second choice is
// now marked, checkedId() is 1 and only Modo is written.
void TfrmTaecelConfig::GuardaConfiguracion() {
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  if (chkIsAutoClose->isChecked() != FSaveConfig.IsAutoClose)
    ini.WriteBool(kSeccion, QStringLiteral("IsAutoClose"), chkIsAutoClose->isChecked());
  if (chkIsRecargasEnabled->isChecked() != FSaveConfig.IsRecargasEnabled)
    ini.WriteBool(kSeccion, QStringLiteral("IsRecargasEnabled"), chkIsRecargasEnabled->isChecked());
  if (rgModo->checkedId() != FSaveConfig.Modo)
    ini.WriteInteger(kSeccion, QStringLiteral("Modo"), rgModo->checkedId());
  if (rgTipoComision->checkedId() != FSaveConfig.TipoComision)
    ini.WriteInteger(kSeccion, QStringLiteral("TipoComision"), rgTipoComision->checkedId());
  // The running program takes the new values from these globals. They come after the writes, so a
  // configuration file that cannot be written throws first and leaves them unchanged.
  rezConsts::bIsAutoClose = chkIsAutoClose->isChecked();
  rezConsts::bIsRecargasEnabled = chkIsRecargasEnabled->isChecked();
}

void TfrmTaecelConfig::btnAceptarClick() {
  try {
    GuardaConfiguracion();
  } catch (const ini::EIniFileException&) {
    // Options that could not be saved are not taken as saved: the window stays open.
    ui::MessageBox(QStringLiteral("No se pudieron guardar las opciones en %1; la ventana sigue abierta.")
                       .arg(QFileInfo(rezConsts::ArchivoConfiguracion()).fileName()),
                   windowTitle(), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // Reached only when the options were saved. accept() goes through done, which then saves the
  // position.
  accept();
}

// Runs on accept, on Cancelar and on closing the window, so the position is kept even when the
// options are discarded. Each coordinate is written only if it moved: from 100, 100 to 340, 100
// only Left is written.
void TfrmTaecelConfig::done(int r) {
  if (x() != FSaveConfig.Left || y() != FSaveConfig.Top) {
    // A position that cannot be written is not kept; the window closes all the same.
    try {
      ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
      if (x() != FSaveConfig.Left) ini.WriteInteger(kSeccion, QStringLiteral("Left"), x());
      if (y() != FSaveConfig.Top) ini.WriteInteger(kSeccion, QStringLiteral("Top"), y());
    } catch (const ini::EIniFileException&) {
    }
  }
  QDialog::done(r);
}

void TfrmTaecelConfig::SpTBXButton3Click() {
  TfrmKeyNip dialogo(this);
  if (ui::ExecModal(dialogo) != ui::mrOk) return;
  // The dialog has already committed the pair when it returns mrOk. LeeLlaves resets the labels if
  // the account changed and MuestraSaldos fills them again; if that request fails, $0.00 remains
  // instead of the former account's balances.
  LeeLlaves();
  MuestraSaldos();
}

void TfrmTaecelConfig::btnCatalogoProductsClick() {
  Articulos::TTaecelProductsManager productos;
  InvProgress::TfrmInvProgress progreso(this);
  // getProducts tells a refusal or an invalid reply itself. A database failure while storing comes
  // out as an exception and is told by Protegido, and the progress window, being a local object,
  // goes away either way.
  productos.getProducts(&progreso);
}

bool TfrmTaecelConfig::ValidaRegistro() {
  // Checked in this order, and only the first failure is told. The trade name has no rule because
  // btnTaecelActivacionClick supplies a default for it.
  const struct {
    QLineEdit* caja;
    int minimo;
    const char* mensaje;
  } reglas[] = {{txtNombre, 5, "El Nombre debe tener al menos 5 caracteres."},
                {txtApellidos, 5, "Los Apellidos deben tener al menos 5 caracteres."},
                {txtCorreo, 5, "El Correo debe tener al menos 5 caracteres."},
                {txtTelefono, 10, "El Telefono debe tener 10 caracteres."}};
  for (const auto& r : reglas) {
    if (r.caja->text().size() >= r.minimo) continue;
    ui::MessageBox(QString::fromUtf8(r.mensaje), QStringLiteral("Error!!!"), ui::MB_OK);
    // Index 2 is "Datos de Registro", the third tab added in the constructor; it must follow any
    // change in the order of the tabs. The page is brought forward before its box takes the focus.
    pgcConfig->setCurrentIndex(2);
    r.caja->setFocus();
    return false;
  }
  return true;
}

void TfrmTaecelConfig::GuardaRegistro(const RegistrarCliente::TTaecelRequestManager& manager) {
  // The account comes from the manager's response and the customer's data from the boxes of this
  // window, on import too. The texts are matched by position, with the phone before the mail,
  // unlike on screen; swapping two of them would still compile.
  RegistrarCliente::GuardaRegistro(manager.Response, {txtNombre->text(), txtApellidos->text(), txtTelefono->text(),
                                                      txtCorreo->text(), txtNombreComercial->text()});
}

void TfrmTaecelConfig::btnTaecelActivacionClick() {
  if (!ValidaRegistro()) return;
  {
    // What was typed is saved before the request, so a refused activation does not lose it. Empty
    // boxes do not overwrite an earlier value. A write that throws ends the action before anything
    // is sent.
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    const QList<QPair<QString, QLineEdit*>> claves = {
        {QStringLiteral("Nombre"), txtNombre}, {QStringLiteral("Apellidos"), txtApellidos},
        {QStringLiteral("Correo"), txtCorreo}, {QStringLiteral("Telefono"), txtTelefono}};
    for (const auto& [clave, caja] : claves)
      if (!caja->text().isEmpty()) ini.WriteString(QStringLiteral("Taecel"), clave, caja->text());
  }
  RegistrarCliente::TTaecelRequestManager manager;
  manager.Nombre = txtNombre->text().trimmed();
  manager.Apellidos = txtApellidos->text().trimmed();
  manager.Correo = txtCorreo->text().trimmed();
  manager.Telefono = txtTelefono->text().trimmed();
  manager.NombreComercial = txtNombreComercial->text().trimmed();
  // The default goes only into the request. GuardaRegistro reads the box again, so an empty trade
  // name is passed on as empty.
  if (manager.NombreComercial.isEmpty()) manager.NombreComercial = QStringLiteral("No Asignado");
  if (!manager.RegistrarCliente()) {
    ui::MessageBox(manager.getMessage(), QStringLiteral("Error de Activación"), ui::MB_OK);
    return;
  }
  GuardaRegistro(manager);
  // Must follow GuardaRegistro, because it reads the pair back from the database to decide whether
  // the balances belong to another account.
  OlvidaSaldosDeOtraCuenta();
  txtKey->setText(manager.Response.data.ws.key);
  txtNip->setText(manager.Response.data.ws.nip);
  ui::MessageBox(QStringLiteral("Activacion realizada con éxito."), QStringLiteral("Activación"), ui::MB_OK);
}

void TfrmTaecelConfig::btnTaecelExportarClick() {
  // The stored row is put back into the same class that holds the service's registration reply, so
  // the exported file has the form that btnTaecelImportarClick reads through setJson.
  RegistrarCliente::TResponseRegisterClienteClass r;
  {
    db::TSql sql(Conexion(), QStringLiteral("SELECT * FROM TaecelDatosRegistro"));
    db::TZQuery& q = sql.Abre();
    if (q.Eof()) {
      ui::MessageBox(QStringLiteral("No hay datos de registro que exportar."), QStringLiteral("Exportar Registro"), ui::MB_OK);
      return;
    }
    auto t = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
    // A NULL number is exported as 0, so the file does not tell a missing id from a zero.
    auto n = [&q](const char* c) {
      return q.FieldByName(QString::fromLatin1(c)).IsNull() ? 0 : q.FieldByName(QString::fromLatin1(c)).AsInteger();
    };
    RegistrarCliente::TResponseDataClass& d = r.data;
    d.cuentaID = t("CuentaId");
    d.usuarioID = n("UsuarioId");
    d.perfilID = n("perfilID");
    d.Status = t("Status");
    d.ReferenciaPagos = t("ReferenciaPagos");
    d.ReportarCompraKEY = t("ReportarCompraKEY");
    d.ReportarCompraURL = t("ReportarCompraURL");
    d.dominio = t("dominio");
    d.via = t("via");
    d.NumeroCuenta = t("NumeroCuenta");
    d.Usuario = t("Usuario");
    d.Nombre = t("Nombre");
    d.ws.key = t("TKEY");
    d.ws.nip = t("TNIP");
    d.NombreCompleto = t("NombreCompleto");
    d.UID = t("UID");
    d.Password = t("TPassword");
    d.Email = t("Email");
    d.envioEmail = n("EnvioEmail");
    // The import refuses a registration whose success is false, so the exported one must carry
    // true.
    r.success = true;
  }
  QFileDialog dlg(this, QStringLiteral("Exportar Datos de Registro"));
  dlg.setObjectName(QStringLiteral("dlgGuardar"));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilter(QStringLiteral("Archivo JSON (*.jsn)"));
  // A name typed without an extension gets this one, so "registro" is saved as "registro.jsn" and
  // passes the filter of the import dialog.
  dlg.setDefaultSuffix(QStringLiteral("jsn"));
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  rezFunc::GuardaTextoEnArchivo(dlg.selectedFiles().first(), r.ToJsonString());
}

void TfrmTaecelConfig::btnTaecelImportarClick() {
  QFileDialog dlg(this, QStringLiteral("Archivo de Configuración"));
  dlg.setObjectName(QStringLiteral("dlgAbrir"));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setNameFilter(QStringLiteral("Archivos JSON (*.jsn)"));
  if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  const QByteArray bytes = rezFunc::LeeArchivo(dlg.selectedFiles().first());
  RegistrarCliente::TTaecelRequestManager manager;
  try {
    // The file is read as Windows-1252: the byte F1 becomes ñ, while an ñ saved as UTF-8 would
    // come in as two characters. Malformed content ends here with a message, before anything is
    // stored.
    manager.setJson(ini::fromCp1252(bytes).trimmed());
  } catch (const Json::ETaecelJson& e) {
    ui::MessageBox(QStringLiteral("El archivo no es un registro válido: ") + QString::fromStdString(e.what()),
                   QStringLiteral("Importar Registro"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // A file can be well formed and still hold a refused registration; storing that would replace
  // the current account with one that was not granted.
  if (!manager.Response.success) {
    ui::MessageBox(QStringLiteral("El archivo no contiene un registro activo; no se importó nada."),
                   QStringLiteral("Importar Registro"), ui::MB_OK);
    return;
  }
  GuardaRegistro(manager);
  OlvidaSaldosDeOtraCuenta();
  ui::MessageBox(QStringLiteral("Datos importados con éxito."), QStringLiteral("Importar Registro"), ui::MB_OK);
}

void Registra(Modulos::TRegistro& registro) {
  registro.Registra(QStringLiteral("mnuRecargasTaecel"), [](Modulos::IAnfitrion& anfitrion) {
    QWidget* principal = anfitrion.VentanaPrincipal();
    {
      // The inner block destroys the window before the configuration is loaded again and the focus
      // goes back to the main window. Both steps run whether the window was accepted or cancelled.
      TfrmTaecelConfig dialogo(principal);
      Modulos::EjecutaDialogo(dialogo);
    }
    rezConsts::CargaConfiguracionGlobal();
    Modulos::DevuelveFoco(principal);
  });
}

} // namespace TaecelApi::Config
