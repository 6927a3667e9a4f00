/*
 * Decides whether a guarded action may go ahead, and records who allowed it. SolicitaAutorizacion
 * first looks for the asking user's own privilege; failing that, or when told to ask regardless,
 * it runs the dialog, where a supervisor is identified by password or finger and must hold the
 * requested code. Both routes end in Concede, which sets bAutorizacion, logs, appends to
 * bitacora.txt and closes. The functions taking a connection work without the dialog, so that a
 * save can confirm, under a row lock, that an authorization given earlier still stands.
 */
#include "core/users/Autoriza.h"

#include "platform/ui/Posicion.h"

#include "core/users/Acceso.h"
#include "core/users/Credenciales.h"
#include "core/users/Huellas.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace Autoriza {

namespace {

// Section of the configuration file where this dialog keeps its position, apart from the login
// dialog's.
const QString kSeccion = QStringLiteral("Autoriza");

void Error(const QString& texto) { ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR); }

} // namespace

const QStringList& ListaPrivilegios() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Each entry must keep the shape of a three-character code, one dash and the description,
  // because DescripcionPrivilegio cuts at those fixed places.
  static const QStringList lista = {
      QStringLiteral("A01-Eliminar artículos (Articulos)"),
      QStringLiteral("A02-Modificar artículos (Articulos)"),
      QStringLiteral("A03-Modificar compras (Compras)"),
      QStringLiteral("A04-Cambiar fecha de una compra (Compras)"),
      QStringLiteral("A05-Agregar Saldo a una cuenta (Servicios)"),
      QStringLiteral("A06-Eliminar una compra (Compras)"),
      QStringLiteral("A07-Cambiar precios (Compras)"),
      QStringLiteral("C01-Corte de caja administrativo (Corte)"),
      QStringLiteral("C02-Reimpresión de cortes (Corte)"),
      QStringLiteral("C03-Corte de caja de cajeros (Corte)"),
      QStringLiteral("I01-Eliminar Inventario (Inventarios)"),
      QStringLiteral("I02-Mostrar inventarios (Inventarios)"),
      QStringLiteral("M01-Ajuste (Comprobantes)"),
      QStringLiteral("M02-Cotización (Comprobantes)"),
      QStringLiteral("M03-Devolución (Comprobantes)"),
      QStringLiteral("M04-Factura (Comprobantes)"),
      QStringLiteral("M05-Nota (Comprobantes)"),
      QStringLiteral("M06-Ticket (Comprobantes)"),
      QStringLiteral("M07-Pedido (Comprobantes)"),
      QStringLiteral("M08-Apartado (Comprobantes)"),
      QStringLiteral("M20-Guardar Mermas (Mermas)"),
      QStringLiteral("P01-Ajuste (Compras)"),
      QStringLiteral("P02-Gasto (Compras)"),
      QStringLiteral("P03-Mercancia (Compras)"),
      QStringLiteral("P10-Abrir módulo de compras (Compras Movil)"),
      QStringLiteral("P11-Crear una nueva compra (Compras Movil)"),
      QStringLiteral("P12-Guardar la compra (Compras Movil)"),
      QStringLiteral("R01-Ajuste (Reimprimir)"),
      QStringLiteral("R02-Convertir a factura (Reimprimir)"),
      QStringLiteral("R03-Cotización (Reimprimir)"),
      QStringLiteral("R04-Factura (Reimprimir)"),
      QStringLiteral("R05-Nota (Reimprimir)"),
      QStringLiteral("R06-Pedido (Reimprimir)"),
      QStringLiteral("R07-Ticket (Reimprimir)"),
      QStringLiteral("R08-Devolución (Reimprimir)"),
      QStringLiteral("R09-Apartado (Reimprimir)"),
      QStringLiteral("T01-Modificar Transferencia (Transferencias)"),
      QStringLiteral("T02-Cancelar Transferencia (Transferencias)"),
      QStringLiteral("T03-Modificar Almacen de Origen (Transferencias)"),
      QStringLiteral("T04-Modificar Almacen de Destino (Transferencias)"),
      QStringLiteral("T50-Abrir Transferencia (Transferencias Movil)"),
      QStringLiteral("T51-Crear Transferencias (Transferencias Movil)"),
      QStringLiteral("T52-Modificar Transferencia (Transferencias Movil)"),
      QStringLiteral("T53-Aplicar Transferencia (Transferencias Movil)"),
      QStringLiteral("U01-Configurar huellas a usuarios (Permisos)"),
      QStringLiteral("U02-Configurar huellas a clientes (Clientes)"),
      QStringLiteral("U03-Configurar huellas a Proveedores (Proveedores)"),
      QStringLiteral("U04-Eliminar huellas de usuarios (Permisos)"),
      QStringLiteral("U05-Eliminar huellas de clientes (Clientes)"),
      QStringLiteral("U06-Eliminar huellas de Proveedores (Proveedores)"),
      QStringLiteral("V01-Abrir cajón (Ventas)"),
      QStringLiteral("V02-Buscar clientes (Ventas)"),
      QStringLiteral("V03-Cancelar artículo (Ventas)"),
      QStringLiteral("V04-Cancelar venta actual (Ventas)"),
      QStringLiteral("V05-Cancelar venta realizada (Ventas)"),
      QStringLiteral("V06-Cambiar precios (Ventas)"),
      QStringLiteral("V07-Copiar venta anterior (Ventas)"),
      QStringLiteral("V08-Otorgar descuentos (Ventas)"),
      QStringLiteral("V09-Reimprimir comprobantes (Ventas)"),
      QStringLiteral("V10-Retirar efectivo (Ventas)"),
      QStringLiteral("V11-Consecutivos (Ventas)"),
      QStringLiteral("V12-Modificar Consecutivos (Ventas)"),
      QStringLiteral("V13-Otorgar Descuentos (Ventas)"),
      QStringLiteral("V14-Notas de crédito (Ventas)"),
      QStringLiteral("V15-Asignar vendedor (Ventas)"),
      QStringLiteral("V16-Agregar Saldo a Favor a Clientes (Ventas)"),
      QStringLiteral("V17-Abrir una nueva pantalla de ventas (Ventas)"),
      QStringLiteral("V18-Cerrar pantallas de ventas abiertas (Ventas)"),
      QStringLiteral("V19-Borrar todos los articulos de la pantalla actual (Ventas)"),
      QStringLiteral("V20-Personalizar la pantalla de ventas (Ventas)"),
      QStringLiteral("V21-Retiros con Tarjeta (Ventas)"),
      QStringLiteral("V22-Modificar artículos (Ventas)"),
      QStringLiteral("V23-Apartado sin el anticipo forzoso (Ventas)"),
      QStringLiteral("V25-Apartado con 0 días (Ventas)"),
  };
  return lista;
}

QString DescripcionPrivilegio(const QString& sTipo) {
  // For "V04", the entry "V04-Cancelar venta actual (Ventas)" matches on its first three
  // characters, and mid(4) skips the code and the dash, giving "Cancelar venta actual (Ventas)".
  // The comparison is exact, so "v04" finds nothing.
  for (const QString& entrada : ListaPrivilegios())
    if (entrada.left(3) == sTipo) return entrada.mid(4);
  return {};
}

TfrmAutoriza::TfrmAutoriza(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmAutoriza"));
  setWindowTitle(QStringLiteral("Autoriza"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* arriba = new QHBoxLayout();
  grpDatos = new QGroupBox(QStringLiteral("Datos de Entrada"), this);
  grpDatos->setObjectName(QStringLiteral("grpDatos"));
  auto* grid = new QGridLayout(grpDatos);
  auto* lblUsuario = new QLabel(QStringLiteral("Usuario:"), grpDatos);
  cmbUserName = new QComboBox(grpDatos);
  cmbUserName->setObjectName(QStringLiteral("cmbUserName"));
  // The supervisor may type a login that is not listed; NoInsert keeps that text from being added
  // to the list.
  cmbUserName->setEditable(true);
  cmbUserName->setInsertPolicy(QComboBox::NoInsert);
  lblUsuario->setBuddy(cmbUserName);
  auto* lblContra = new QLabel(QStringLiteral("Contraseña:"), grpDatos);
  txtContra = new QLineEdit(grpDatos);
  txtContra->setObjectName(QStringLiteral("txtContra"));
  txtContra->setEchoMode(QLineEdit::Password);
  txtContra->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  lblContra->setBuddy(txtContra);
  grid->addWidget(lblUsuario, 0, 0);
  grid->addWidget(cmbUserName, 0, 1);
  grid->addWidget(lblContra, 1, 0);
  grid->addWidget(txtContra, 1, 1);
  arriba->addWidget(grpDatos, 1);
  layout->addLayout(arriba);

  auto* lblComentario = new QLabel(QStringLiteral("&Comentarios:"), this);
  memComentario = new QPlainTextEdit(this);
  memComentario->setObjectName(QStringLiteral("memComentario"));
  // Tab moves on to the next control instead of putting a tab character into the comment.
  memComentario->setTabChangesFocus(true);
  // The buddy makes the label's shortcut, marked by the ampersand in its text, move the focus to
  // the memo.
  lblComentario->setBuddy(memComentario);
  layout->addWidget(lblComentario);
  layout->addWidget(memComentario);

  auto* botones = ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar);
  layout->addLayout(botones);

  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });

  // Runs once the widgets exist, since it fills cmbUserName, and before the test below, since it
  // may create the fingerprint control.
  FormCreate();
  if (DPFPVerificationControl1) {
    arriba->addWidget(DPFPVerificationControl1);
    connect(DPFPVerificationControl1, &fingerprint::TControlVerificacion::OnComplete, this,
            [this](const QByteArray& muestra) { DPFPVerificationControl1Complete(muestra); });
  }
}

TfrmAutoriza::~TfrmAutoriza() = default;

void TfrmAutoriza::FormCreate() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const QString x = f.ReadString(kSeccion, QStringLiteral("Posx"), QString());
  const QString y = f.ReadString(kSeccion, QStringLiteral("Posy"), QString());
  // A position is restored only when both coordinates are stored. Here this happens at
  // construction, not on showing as in the login dialog.
  if (!x.isEmpty() && !y.isEmpty()) ui::MueveAPosicionGuardada(this, x.toInt(), y.toInt());
  // Read back after the move, so these hold where the window really is, whether it was moved or
  // not. done() compares against them to write only a coordinate that changed.
  SaveConfig.Posx = pos().x();
  SaveConfig.Posy = pos().y();

  cmbUserName->addItems(Acceso::LoginsActivos());
  // Filling the list selects its first login; this leaves the field blank so that no supervisor is
  // proposed.
  cmbUserName->setCurrentIndex(-1);
  cmbUserName->setEditText(QString());

  // The flag is shared with the login dialog: once the engine has failed, later authorization
  // dialogs do not try it again. Only building a new login dialog sets it back to true.
  if (Acceso::bLectorHuellas) {
    try {
      FVerificacion = fingerprint::Lector().CreaVerificacion();
    } catch (const std::exception&) {
      FVerificacion.reset();
    }
    if (!FVerificacion) Acceso::bLectorHuellas = false;
    else DPFPVerificationControl1 = fingerprint::Lector().CreaControlVerificacion(this);
  }
}

bool TienePrivilegio(db::TZConnection& cn, int32_t iUsuario, const QString& sTipo) {
  db::TZQuery q(&cn);
  // The join makes an inactive user hold no privileges, even while the rows in privilegios remain.
  // The cast gives the parameter a text type of its own, independent of the column it is compared
  // with.
  q.SQL.Add(QStringLiteral("SELECT 1 FROM privilegios p JOIN usuarios u ON u.clave = p.usuario"));
  q.SQL.Add(QStringLiteral("WHERE p.usuario = :usuario AND p.clave = CAST(:clave AS VARCHAR(1000))"));
  q.SQL.Add(QStringLiteral("AND u.estatus = 'A'"));
  q.ParamByName(QStringLiteral("usuario")).setAsInteger(iUsuario);
  q.ParamByName(QStringLiteral("clave")).setAsString(sTipo);
  q.Open();
  // Only the existence of a row matters; the selected 1 is never read.
  const bool tiene = !q.IsEmpty();
  q.Close();
  return tiene;
}

namespace {
// Shared by the two functions below. With bloquea, the row found stays locked against changes by
// other transactions until the current one ends. An unknown or inactive user returns no row, so
// nothing is locked and the answer is false.
bool LeeUsuarioActivo(db::TZConnection& cn, int32_t iUsuario, bool bloquea) {
  db::TZQuery q(&cn);
  q.SQL.setText(QStringLiteral("SELECT clave FROM usuarios WHERE clave = :clave AND estatus = 'A'") +
                (bloquea ? QStringLiteral(" WITH LOCK") : QString()));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(iUsuario);
  q.Open();
  const bool activo = !q.Eof();
  q.Close();
  return activo;
}
} // namespace

bool BloqueaUsuarioActivo(db::TZConnection& cn, int32_t iUsuario) {
  // A locking read can collide with another transaction that holds the same row, so it goes
  // through db::ConEspera; the plain read in UsuarioActivo does not.
  return db::ConEspera([&] { return LeeUsuarioActivo(cn, iUsuario, true); });
}

bool UsuarioActivo(db::TZConnection& cn, int32_t iUsuario) { return LeeUsuarioActivo(cn, iUsuario, false); }

// The message shows the description of the privilege, or the bare code when the list has no such
// entry: "V04" appears as "Cancelar venta actual (Ventas)", an unlisted "Z99" as "Z99".
// toStdString yields UTF-8, which is what Acceso::MuestraExcepcion expects when it turns what()
// back into text.
EAutorizacionRetirada::EAutorizacionRetirada(const QString& sTipo)
    : std::runtime_error(QStringLiteral("El usuario que autorizó \"%1\" ya no está activo o ya no tiene ese privilegio.")
                             .arg(DescripcionPrivilegio(sTipo).isEmpty() ? sTipo : DescripcionPrivilegio(sTipo))
                             .toStdString()) {}

void ConfirmaAutorizacion(db::TZConnection& cn, const TAutorizacion& autorizacion) {
  // The order matters: the user's row is locked first, so the user cannot be deactivated between
  // this check and the end of the transaction, and only then is the privilege read. Call it inside
  // the transaction that does the save, since the lock ends with it. The row in privilegios is
  // read but not locked. An inactive user fails at the first test and the second query is not run.
  if (!BloqueaUsuarioActivo(cn, autorizacion.Usuario) || !TienePrivilegio(cn, autorizacion.Usuario, autorizacion.Tipo))
    throw EAutorizacionRetirada(autorizacion.Tipo);
}

bool TfrmAutoriza::VerificaAutoriza(int32_t iUsuario, const QString& sTipo) {
  // Replaces any earlier answer. If the query throws, the assignment does not happen and
  // bAutorizacion keeps its previous value.
  bAutorizacion = TienePrivilegio(dm::dmDatos->sqlBase, iUsuario, sTipo);
  return bAutorizacion;
}

void TfrmAutoriza::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events from the window system, such as restoring a minimized window, are left out;
  // otherwise FormShow would wipe a half-typed password.
  if (!event->spontaneous()) FormShow();
}

void TfrmAutoriza::FormShow() {
  // Each showing starts as refused, so a cancelled dialog cannot pass on the answer of an earlier
  // check or showing.
  bAutorizacion = false;
  // sTipoAutoriza must therefore be set before the dialog is shown. The description found here is
  // used again in the bitacora.txt record, and is empty for a code that is not in the list.
  sNombreAutoriza = DescripcionPrivilegio(sTipoAutoriza);
  setWindowTitle(QStringLiteral("Autorización - ") + sNombreAutoriza);
  ui::AnchoParaTitulo(this);
  txtContra->clear();
  cmbUserName->setFocus();
}

void TfrmAutoriza::done(int result) {
  // Runs for accept and reject alike, and before QDialog::done hides the window. Coordinates are
  // written separately: with a start at 100, 200 and an end at 100, 260, only Posy is written.
  if (isVisible()) {
    try {
      ini::TIniFile f(rezConsts::ArchivoConfiguracion());
      if (pos().y() != SaveConfig.Posy) f.WriteInteger(kSeccion, QStringLiteral("Posy"), pos().y());
      if (pos().x() != SaveConfig.Posx) f.WriteInteger(kSeccion, QStringLiteral("Posx"), pos().x());
    } catch (const ini::EIniFileException&) {
      // A read-only config.ini must not keep the dialog open.
    }
  }
  QDialog::done(result);
}

void TfrmAutoriza::btnAceptarClick() {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmAutoriza.btnAceptarClick"));
  try {
    // On false the user has already been told why and the focus is where the correction is needed,
    // so the dialog just stays open for another try. A database failure also leaves it open.
    if (!ValidaSupervisor()) return;
  } catch (const std::exception& e) {
    Acceso::MuestraExcepcion(e);
    return;
  }
  // Reached only after every check has passed.
  Concede();
}

// The supervisor must be an active user, type the right password and hold the code.
bool TfrmAutoriza::ValidaSupervisor() {
  db::TZQuery q(&dm::dmDatos->sqlBase);
  Credenciales::TUsuario usuario;
  // The login is upper-cased as in the login dialog. Empty fields are not tested beforehand; they
  // go to the credential check like any other input. The stored form of the password is not
  // requested, because this dialog does not rewrite it.
  const Credenciales::TResultado resultado = Credenciales::VerificaCredenciales(
      q, cmbUserName->currentText().toUpper(), txtContra->text(), usuario);
  if (resultado == Credenciales::crUsuarioNoRegistrado) {
    Error(QStringLiteral("Usuario no registrado"));
    cmbUserName->setFocus();
    cmbUserName->lineEdit()->selectAll();
    return false;
  }
  if (resultado == Credenciales::crContraseniaIncorrecta) {
    Error(QStringLiteral("Contraseña o nombre de usuario incorrecto"));
    txtContra->setFocus();
    txtContra->selectAll();
    return false;
  }
  // Filled in before the privilege is checked, so after a refusal they name the user who was
  // refused. They identify an authorizer only when bAutorizacion is true.
  sUsuarioAutoriza = QString::number(usuario.Clave);
  sNomUsuario = usuario.Nombre;
  // A correct password is not enough: the supervisor must hold the very code requested. On failure
  // the login is selected, ready for another user to be typed over it.
  if (!TienePrivilegio(dm::dmDatos->sqlBase, sUsuarioAutoriza.toInt(), sTipoAutoriza)) {
    Error(QStringLiteral("No se cuenta con los privilegios suficientes"));
    cmbUserName->setFocus();
    cmbUserName->lineEdit()->selectAll();
    return false;
  }
  return true;
}

void TfrmAutoriza::DPFPVerificationControl1Complete(const QByteArray& muestra) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmAutoriza.DPFPVerificationControl1Complete"));
  if (!FVerificacion) return;
  try {
    // Tells apart two cases that both come back without a user: a finger that belongs to someone
    // inactive, and one that matches nobody.
    bool pasoInactivo = false;
    const auto activo = Huellas::BuscaUsuarioPorHuella(dm::dmDatos->sqlBase, *FVerificacion, muestra, &pasoInactivo);
    if (!activo) {
      // The finger of a supervisor who left is known, not authorized: the dialog stays open.
      if (pasoInactivo) return;
      Error(QStringLiteral("La huella no se encuentra registrada."));
      // An unknown finger ends the request as refused, unlike in the login dialog, where the
      // sample is ignored and the window stays open.
      reject();
      return;
    }
    sUsuarioAutoriza = QString::number(activo->Clave);
    sNomUsuario = activo->Nombre;
    // The finger replaces only the login and password; the privilege is checked just as for a
    // typed supervisor. Lacking it leaves the dialog open so that someone else can try.
    if (!TienePrivilegio(dm::dmDatos->sqlBase, sUsuarioAutoriza.toInt(), sTipoAutoriza)) {
      Error(QStringLiteral("No se cuenta con los privilegios suficientes"));
      cmbUserName->setFocus();
      cmbUserName->lineEdit()->selectAll();
      return;
    }
  } catch (const std::exception& e) {
    Acceso::MuestraExcepcion(e);
    return;
  }
  Concede();
}

void TfrmAutoriza::Concede() {
  // Set before anything is recorded, because the callers look at this flag and a failure to write
  // the file must not change it. accept() comes last: it closes the dialog through done().
  bAutorizacion = true;
  synlog::Log(synlog::sllUserAuth, QStringLiteral("Autorización %1 de %2 (%3)").arg(sTipoAutoriza, sNomUsuario, sMensaje));
  EscribeBitacora();
  accept();
}

void TfrmAutoriza::EscribeBitacora() {
  // The memo keeps its lines apart the way the file always had them.
  QString comentario = memComentario->toPlainText();
  // Line ends are first reduced to a bare \n and then all expanded. Text "a\r\nb\nc" becomes
  // "a\nb\nc" and then "a\r\nb\r\nc"; without the first step, an existing \r\n would turn into
  // \r\r\n.
  comentario.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  // Gives a record such as "Fecha: 05/03/2024 14:07:09, Autorización: Cancelar venta actual
  // (Ventas), Detalle: (Caja 1), Usuario: ..., Comentario: ...". In the format, nn is the minutes,
  // since mm is the month. A comment of several lines makes the record span several lines of the
  // file.
  const QString linea = QStringLiteral("Fecha: ") +
                        ui::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), QDateTime::currentDateTime()) +
                        QStringLiteral(", ") + QStringLiteral("Autorización: ") + sNombreAutoriza +
                        QStringLiteral(", Detalle: ") + sMensaje + QStringLiteral(", Usuario: ") + sNomUsuario +
                        QStringLiteral(", Comentario: ") + comentario + QStringLiteral("\r\n");
  // Opened to append, so earlier records are kept, and without text mode, so the \r\n pairs built
  // above reach the disk unchanged. The file closes when f goes out of scope.
  QFile f(os::programPath(QStringLiteral("bitacora.txt")));
  // A file that cannot be written does not take the authorization back.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
    synlog::Log(synlog::sllWarning, QStringLiteral("No se pudo escribir en bitacora.txt: ") + f.errorString());
    return;
  }
  // write() returns -1 on failure; as with a failed open, this is logged as a warning and the
  // authorization stands.
  if (f.write(ini::toCp1252(linea)) < 0)
    synlog::Log(synlog::sllWarning, QStringLiteral("No se pudo escribir en bitacora.txt: ") + f.errorString());
}

bool SolicitaAutorizacion(QWidget* owner, int32_t iUsuario, const QString& sTipo, const QString& sMensaje, bool bSiempre,
                          int32_t* supervisor) {
  // Built even when no window will be needed, because the check is one of its methods; it is then
  // destroyed without having been shown.
  TfrmAutoriza dlg(owner);
  // With bSiempre the test stops at its first half: the asking user's own privilege is not looked
  // up and the dialog is always shown. A database failure in the lookup is not caught here and
  // reaches the caller.
  if (!bSiempre && dlg.VerificaAutoriza(iUsuario, sTipo)) {
    if (supervisor) *supervisor = iUsuario;
    return true;
  }
  // These must be in place before ExecModal: showing the dialog derives its title from the code,
  // and granting writes the code and the message to the log.
  dlg.sTipoAutoriza = sTipo;
  dlg.iUsuario = iUsuario;
  dlg.sMensaje = sMensaje;
  ui::ExecModal(dlg);
  // After a refusal or a cancel, *supervisor is left as the caller had it, so it should be read
  // only when the result is true.
  if (dlg.bAutorizacion && supervisor) *supervisor = dlg.GetUsuarioAutoriza();
  return dlg.bAutorizacion;
}

} // namespace Autoriza
