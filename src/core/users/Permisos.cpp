/*
 * Lets an administrator create, change and delete users with their menu masks, privilege codes and
 * fingerprints. The window starts in "Consulta", where choosing a login loads that user;
 * "Insertar" and "Modificar" open the fields, and btnCancelarClick brings it back and reloads from
 * the database. Loading keeps a text of the stored row and rights; saving and deleting lock the
 * row, read that text again and refuse by exception when it differs, so a change made at another
 * workstation is not overwritten. iClave is the key of the user the commands act on, 0 for none,
 * and must name the same user as the list's current item.
 */
#include "core/users/Permisos.h"

#include "core/users/Acceso.h"
#include "core/users/Autoriza.h"
#include "core/users/Credenciales.h"
#include "core/users/EnrollUsuariosUnit.h"
#include "core/users/MenuPermisos.h"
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
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>

#include <stdexcept>

namespace Permisos {

namespace {

// The three values of sModo, compared as text. They are state, not captions: the window titles are
// written out separately. btnGuardarClick does nothing in the first one.
const QString kConsulta = QStringLiteral("Consulta");
const QString kInsertar = QStringLiteral("Insertar");
const QString kModificar = QStringLiteral("Modificar");
// The login that cannot be deleted or renamed in this window and that ReparaAdministrador
// restores. It is compared exactly, which fits the upper case that btnGuardarClick gives a login
// before storing it.
const QString kAdmin = QStringLiteral("ADMIN");

void MuestraError(const QString& mensaje) { ui::MessageBox(mensaje, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR); }

// A failed save is rolled back whole and told with the engine's own words, in the box of the
// login-related windows.
using Acceso::MuestraExcepcion;

// A field whose text is not an amount, an empty one for instance, gives the default amount instead
// of stopping the save.
money::Currency Numero(const QLineEdit* edit) { return ui::StrToCurrDef(edit->text(), money::Currency()); }

// Writes the permisos and privilegios rows of one user. Part of a caller's transaction.
void EscribePermisos(db::TZQuery& q, int clave, const QList<MenuPermisos::TPermisoMenu>& permisos,
                     const QStringList& privilegios) {
  // Old rows go first, so the user ends with just the lists given, whatever was stored before; an
  // empty list leaves him with none. The delete and the inserts belong together: without the
  // caller's transaction, a failure halfway would leave him with part of his rights.
  q.SQL.setText(QStringLiteral("DELETE FROM permisos WHERE usuario = :usuario"));
  q.ParamByName(QStringLiteral("usuario")).setAsInteger(clave);
  q.ExecSQL();
  for (const MenuPermisos::TPermisoMenu& p : permisos) {
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("INSERT INTO permisos (usuario, menu, opciones, permiso)"));
    q.SQL.Add(QStringLiteral("VALUES(:usuario, :menu, :opciones, :permiso)"));
    q.ParamByName(QStringLiteral("usuario")).setAsInteger(clave);
    // LeePermisos and CargaUsuario order the rows by this number and then count them, so the
    // caller passes one entry for every group, also for a group that is not granted.
    q.ParamByName(QStringLiteral("menu")).setAsInteger(p.Menu);
    q.ParamByName(QStringLiteral("opciones")).setAsInteger(p.Opciones);
    q.ParamByName(QStringLiteral("permiso")).setAsInt64(p.Permiso);
    q.ExecSQL();
  }
  q.SQL.setText(QStringLiteral("DELETE FROM privilegios WHERE usuario = :usuario"));
  q.ParamByName(QStringLiteral("usuario")).setAsInteger(clave);
  q.ExecSQL();
  // In this table clave holds the privilege's code and usuario the user's key, while in usuarios
  // clave is the user's key.
  for (const QString& codigo : privilegios) {
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("INSERT INTO privilegios (usuario, clave, adicional)"));
    q.SQL.Add(QStringLiteral("VALUES(:usuario, :clave, '')"));
    q.ParamByName(QStringLiteral("usuario")).setAsInteger(clave);
    q.ParamByName(QStringLiteral("clave")).setAsString(codigo);
    q.ExecSQL();
  }
}

// What another workstation may change in a user while this window shows it: the row as this
// window writes it (the password aside) and the user's rights, as one comparable text. Empty
// when the user no longer exists. With bloquea, the row stays locked to the caller's
// transaction, so nobody changes it between this reading and the save.
QString EstadoGuardado(db::TZQuery& q, int clave, bool bloquea) {
  // A column that GuardaUsuario learns to write must be added here too, or another workstation's
  // change to it would be overwritten unnoticed. contra is left out because a kept password may
  // change meanwhile without harm to the save, and fecha_umov because a new date alone is no
  // change worth refusing for.
  q.SQL.setText(QStringLiteral("SELECT login, nombre, calle, colonia, localidad, estado, telefono, cp, descuento, "
                               "tipousuario, estatus, comision, sueldodiario FROM usuarios WHERE clave = :clave") +
                (bloquea ? QStringLiteral(" FOR UPDATE WITH LOCK") : QString()));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(clave);
  q.Open();
  // The empty text can stand for a missing user because an existing one gives thirteen values
  // joined by line breaks, which is not empty even when the values are.
  if (q.Eof()) {
    q.Close();
    return {};
  }
  QStringList partes;
  // Trimmed in both readings alike, so blanks around a value do not count as a change.
  for (int i = 0; i < q.FieldCount(); ++i) partes << q.Fields(i).AsString().trimmed();
  q.Close();
  // Ordering by all three columns makes the text independent of the order in which the engine
  // returns the rows; otherwise equal rights could compare as different. A row for menu 0 with 7
  // options and mask 35 reads "permiso 0/7/35".
  q.SQL.setText(QStringLiteral("SELECT menu, opciones, permiso FROM permisos WHERE usuario = :usuario "
                               "ORDER BY menu, opciones, permiso"));
  q.ParamByName(QStringLiteral("usuario")).setAsInteger(clave);
  q.Open();
  for (q.First(); !q.Eof(); q.Next())
    partes << QStringLiteral("permiso %1/%2/%3").arg(q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString());
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT clave FROM privilegios WHERE usuario = :usuario ORDER BY clave"));
  q.ParamByName(QStringLiteral("usuario")).setAsInteger(clave);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) partes << QStringLiteral("privilegio ") + q.Fields(0).AsString().trimmed();
  q.Close();
  return partes.join(QLatin1Char('\n'));
}

// The stored password of a user, as it is in the column.
QString ContraGuardada(db::TZQuery& q, int clave) {
  q.SQL.setText(QStringLiteral("SELECT contra FROM usuarios WHERE clave = :clave"));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(clave);
  q.Open();
  // Not trimmed, just as CargaUsuario keeps its copy: GuardaUsuario compares the two texts as they
  // are.
  const QString contra = q.Eof() ? QString() : q.Fields(0).AsString();
  q.Close();
  return contra;
}

// One save of users at a time: every user row locked to the caller's transaction (a
// workstation saving a user holds them: this one waits for it). A login has no row of its own
// before it is saved, so the rows of all users stand for it; then the logins read are the
// ones committed by now, another workstation's new user included.
void BloqueaUsuarios(db::TZConnection& conn) {
  // The loop body is empty on purpose: the engine locks rows as they are fetched, so reading to
  // the end is what locks all of them. Stopping earlier could leave some users free to be changed.
  db::ConEspera([&] {
    db::TSql todos(conn, QStringLiteral("SELECT clave FROM usuarios WITH LOCK"));
    for (db::TZQuery& q = todos.Abre(); !q.Eof(); q.Next()) {
    }
    return 0;
  });
}

// The key of the stored user with this login other than clave, 0 when there is none.
int OtroConLogin(db::TZConnection& conn, const QString& login, int clave) {
  // A new user passes 0, so whoever holds the login is found; a changed user passes his own key,
  // so his own row is no duplicate. It has to run after BloqueaUsuarios in the same transaction,
  // or another workstation could commit the same login between this check and the write.
  db::TSql s(conn, QStringLiteral("SELECT clave FROM usuarios WHERE login = :login AND clave <> :clave ORDER BY clave"));
  s.p(QStringLiteral("login"), login).p(QStringLiteral("clave"), clave);
  db::TZQuery& q = s.Abre();
  return q.Eof() ? 0 : q.FieldByName(QStringLiteral("clave")).AsInteger();
}

// The option whose bit grants "Usuarios y permisos" (MenuPermisos::TextoMenuPermisos).
const QString kOpcionVentana = QStringLiteral("mnuHerramientas");

}  // namespace

// activo picks the message: true for a user who is still active but lost the menu option, false
// for one who is no longer active. The accelerator mark is removed so that the option reads
// "Usuarios y permisos". The text is kept as UTF-8, which the handlers turn back with
// fromStdString.
EAdministradorRetirado::EAdministradorRetirado(bool activo)
    : std::runtime_error(
          (activo ? QStringLiteral("Su usuario ya no tiene permiso para la opción \"%1\": se le quitó mientras esta "
                                   "ventana estaba abierta. No se guardó ningún cambio.")
                        .arg(QString(MenuPermisos::TextoMenuPermisos()).remove(QLatin1Char('&')))
                  : QStringLiteral("Su usuario ya no está activo: se desactivó o se eliminó mientras esta ventana "
                                   "estaba abierta. No se guardó ningún cambio."))
              .toStdString()) {}

// The active user is checked first because OpcionDeUsuario also answers false for an inactive one
// and would give the wrong reason. Both run on the caller's connection inside its transaction, and
// the exception leaves that transaction without a commit. Call it before the first write.
void VerificaAdministrador(db::TZConnection& conn, int32_t iAdministrador) {
  if (!Autoriza::BloqueaUsuarioActivo(conn, iAdministrador)) throw EAdministradorRetirado(false);
  if (!MenuPermisos::OpcionDeUsuario(conn, iAdministrador, kOpcionVentana)) throw EAdministradorRetirado(true);
}

// Inserts when u.Clave is 0 and updates otherwise, then returns the user's key. The order is
// fixed: lock the users, check who is saving, check the login, compare with what was loaded, and
// write only then. Each refusal is an exception thrown before the first write, and one thrown
// later leaves the block without Commit, so the guard undoes the row and the rights together.
int GuardaUsuario(db::TZConnection& conn, const TUsuario& u, int32_t iAdministrador) {
  db::TTransaccion tr(conn);
  BloqueaUsuarios(conn);
  VerificaAdministrador(conn, iAdministrador);
  if (OtroConLogin(conn, u.Login, u.Clave) != 0)
    throw EUsuarioRepetido(QStringLiteral("El usuario %1 ya existe").arg(u.Login).toStdString());
  db::TZQuery q(&conn);
  const bool nuevo = u.Clave == 0;
  // An empty ContraCifrada means "keep the stored one" for an existing user only; a new user has
  // nothing to keep, so his is written as given.
  const bool conservaContra = !nuevo && u.ContraCifrada.isEmpty();
  if (!nuevo) {
    // Under the user's lock: what this window writes replaces what it loaded, never a
    // change another workstation made meanwhile (rights, status) nor a deleted user.
    const QString guardado = EstadoGuardado(q, u.Clave, true);
    // Tested apart from the comparison below, which an empty text would also fail: a deleted user
    // deserves his own message, since there is no stored version left to show.
    if (guardado.isEmpty())
      throw EUsuarioCambiado(
          QStringLiteral("Otra estación eliminó al usuario %1: no se guardaron los cambios.").arg(u.Login).toStdString());
    // A password typed on this screen replaces the one it loaded, never one its owner or
    // another workstation set meanwhile; a kept one is not written, so its change stands.
    if (guardado != u.EstadoCargado || (!conservaContra && ContraGuardada(q, u.Clave) != u.ContraCargada))
      throw EUsuarioCambiado(QStringLiteral("Otra estación modificó al usuario %1 mientras se editaba: no se guardaron "
                                            "los cambios. Se muestra como está guardado ahora.")
                                 .arg(u.Login)
                                 .toStdString());
    // tipousuario is not among the columns, so a save here does not turn a seller into an
    // administrator or the reverse.
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("UPDATE usuarios SET login = :login,"));
    q.SQL.Add(QStringLiteral("nombre = :nombre,"));
    // The same condition decides below whether the parameter gets its value; the two must stay
    // alike, or the statement and its parameters no longer match.
    if (!conservaContra) q.SQL.Add(QStringLiteral("contra = :contra,"));
    q.SQL.Add(QStringLiteral("calle = :calle,"));
    q.SQL.Add(QStringLiteral("colonia = :colonia,"));
    q.SQL.Add(QStringLiteral("localidad = :localidad,"));
    q.SQL.Add(QStringLiteral("estado = :estado,"));
    q.SQL.Add(QStringLiteral("telefono = :telefono,"));
    q.SQL.Add(QStringLiteral("cp = :cp,"));
    q.SQL.Add(QStringLiteral("descuento = :descuento,"));
    q.SQL.Add(QStringLiteral("estatus = :estatus,"));
    q.SQL.Add(QStringLiteral("Comision = :comision,"));
    q.SQL.Add(QStringLiteral("SueldoDiario = :sueldo,"));
    q.SQL.Add(QStringLiteral("fecha_umov = :fecha_umov"));
    q.SQL.Add(QStringLiteral("WHERE clave = :clave"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(u.Clave);
  } else {
    // A user created here gets type 2, the one whose rights can be edited; type 1 is what
    // ReparaAdministrador writes. RETURNING brings back the key the database gave the new row.
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("INSERT INTO usuarios (login, contra, nombre, fecha_cap, calle, colonia,"));
    q.SQL.Add(QStringLiteral("localidad, estado, telefono, cp, fecha_umov, descuento,"));
    q.SQL.Add(QStringLiteral("tipousuario, estatus, comision, SueldoDiario) VALUES("));
    q.SQL.Add(QStringLiteral(":login, :contra, :nombre, :fecha_cap, :calle, :colonia,"));
    q.SQL.Add(QStringLiteral(":localidad, :estado, :telefono, :cp, :fecha_umov, :descuento,"));
    q.SQL.Add(QStringLiteral("2, :estatus, :comision, :sueldo) RETURNING clave"));
    q.ParamByName(QStringLiteral("fecha_cap")).setAsDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  }
  // From here on the parameters are common to both statements, so a name added to one text must be
  // added to the other or moved into its branch.
  q.ParamByName(QStringLiteral("login")).setAsString(u.Login);
  if (!conservaContra) q.ParamByName(QStringLiteral("contra")).setAsString(u.ContraCifrada);
  q.ParamByName(QStringLiteral("nombre")).setAsString(u.Nombre);
  q.ParamByName(QStringLiteral("calle")).setAsString(u.Calle);
  q.ParamByName(QStringLiteral("colonia")).setAsString(u.Colonia);
  q.ParamByName(QStringLiteral("localidad")).setAsString(u.Localidad);
  q.ParamByName(QStringLiteral("estado")).setAsString(u.Estado);
  q.ParamByName(QStringLiteral("telefono")).setAsString(u.Telefono);
  q.ParamByName(QStringLiteral("cp")).setAsString(u.CP);
  q.ParamByName(QStringLiteral("descuento")).setAsCurrency(u.Descuento);
  q.ParamByName(QStringLiteral("estatus")).setAsString(u.Estatus);
  q.ParamByName(QStringLiteral("comision")).setAsCurrency(u.Comision);
  q.ParamByName(QStringLiteral("sueldo")).setAsCurrency(u.SueldoDiario);
  q.ParamByName(QStringLiteral("fecha_umov")).setAsDateTime(QDateTime::currentDateTime());
  q.ExecSQL();
  // The returned key must be read before EscribePermisos, which reuses q for its own statements
  // and would replace the result.
  const int clave = nuevo ? q.FieldByName(QStringLiteral("clave")).AsInteger() : u.Clave;
  EscribePermisos(q, clave, u.Permisos, u.Privilegios);
  tr.Commit();
  return clave;
}

// Creates ADMIN when he is missing and in both cases rewrites his masks and privileges to the full
// set. An existing row itself is not touched. Taking the same lock as GuardaUsuario keeps two
// workstations from creating him at the same time, because the second one reads after the first
// has committed.
void ReparaAdministrador(db::TZConnection& conn) {
  db::TTransaccion tr(conn);
  BloqueaUsuarios(conn);
  db::TZQuery q(&conn);
  q.SQL.setText(QStringLiteral("SELECT clave FROM usuarios WHERE login = :login ORDER BY clave"));
  q.ParamByName(QStringLiteral("login")).setAsString(kAdmin);
  q.Open();
  // The key and the existence are both taken before Close, since they depend on the open result.
  // They are kept apart so that the decision to insert rests on the row and not on its key.
  int clave = q.Eof() ? 0 : q.FieldByName(QStringLiteral("clave")).AsInteger();
  const bool existe = !q.Eof();
  q.Close();
  if (!existe) {
    const QDateTime hoy(QDate::currentDate(), QTime(0, 0));
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("INSERT INTO usuarios (login, contra, nombre,"));
    q.SQL.Add(QStringLiteral("descuento, fecha_cap, fecha_umov, tipousuario, estatus) VALUES("));
    // The type is fixed at 1, which is what HabilitaControlesAdministrador looks for when it
    // closes the rights and status to editing.
    q.SQL.Add(QStringLiteral(":login, :contra, :nombre, 0, :fecha_cap, :fecha_umov, 1, 'A') RETURNING clave"));
    q.ParamByName(QStringLiteral("login")).setAsString(kAdmin);
    q.ParamByName(QStringLiteral("contra")).setAsString(Credenciales::CifraContrasenia(QStringLiteral("quilt")));
    q.ParamByName(QStringLiteral("nombre")).setAsString(QStringLiteral("ADMINISTRADOR"));
    q.ParamByName(QStringLiteral("fecha_cap")).setAsDateTime(hoy);
    q.ParamByName(QStringLiteral("fecha_umov")).setAsDateTime(hoy);
    q.ExecSQL();
    clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
  }
  QList<MenuPermisos::TPermisoMenu> permisos;
  for (const MenuPermisos::TPermisoMenu& p : MenuPermisos::PermisosAdministrador()) permisos << p;
  QStringList privilegios;
  // An entry of the list starts with its three-character code, such as "U01"; that part alone is
  // stored in privilegios.
  for (const QString& entrada : Autoriza::ListaPrivilegios()) privilegios << entrada.left(3);
  EscribePermisos(q, clave, permisos, privilegios);
  tr.Commit();
}

// --- Field auto-advance --------------------------------------------------------------------

int CodigoTecla(const QKeyEvent* event) {
  // Translates a Qt key to its Windows virtual-key code, the numbering in which Salta states its
  // ranges. A key not listed, such as Enter, Tab or Backspace, gives 0, which Salta takes as "do
  // not move on".
  const int k = event->key();
  const bool teclado = event->modifiers() & Qt::KeypadModifier;
  // The keypad has its own codes: 7 on it gives 96 + 7 = 103, and 7 in the top row gives 48 + 7 =
  // 55.
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return (teclado ? 96 : 48) + (k - Qt::Key_0);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 65 + (k - Qt::Key_A);
  // F1 to F11 become 112 to 122. F12 would be 123, past Salta's upper limit, so it falls through
  // to 0.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F11) return 112 + (k - Qt::Key_F1);
  switch (k) {
  case Qt::Key_Space: return 32;
  case Qt::Key_PageUp: return 33;
  case Qt::Key_PageDown: return 34;
  case Qt::Key_End: return 35;
  case Qt::Key_Home: return 36;
  case Qt::Key_Left: return 37;
  case Qt::Key_Up: return 38;
  case Qt::Key_Right: return 39;
  case Qt::Key_Down: return 40;
  case Qt::Key_Print: return 44;
  case Qt::Key_Insert: return 45;
  case Qt::Key_Delete: return 46;
  case Qt::Key_Help: return 47;
  case Qt::Key_Meta: return 91;
  case Qt::Key_Menu: return 93;
  // The operator keys have a code here only when they come from the keypad; from the main keyboard
  // they give 0.
  case Qt::Key_Asterisk: return teclado ? 106 : 0;
  case Qt::Key_Plus: return teclado ? 107 : 0;
  case Qt::Key_Minus: return teclado ? 109 : 0;
  case Qt::Key_Period: return teclado ? 110 : 0;
  case Qt::Key_Slash: return teclado ? 111 : 0;
  default: return 0;
  }
}

// Moves the focus to the next field once the key just released has left edit at its full length,
// and tells whether it moved. Codes 35 to 40 are End, Home and the arrows: moving the cursor
// inside a full field must not throw the user out of it. In the postal code field, with a maximum
// of 5, the fifth digit has a code from 48 to 57 and finds a length of 5, so the focus goes on;
// the fourth finds 4 and stays.
bool Salta(QLineEdit* edit, const QKeyEvent* event, int maxLength) {
  const int codigo = CodigoTecla(event);
  if (codigo <= 29 || codigo > 122 || (codigo >= 35 && codigo <= 40)) return false;
  if (edit->text().length() != maxLength) return false;
  // The focus chain is a ring, so coming back to edit means that no other widget qualifies.
  // Widgets that Tab would not reach, disabled ones and those hidden in the window (on another
  // page, for example) are passed over.
  QWidget* siguiente = edit->nextInFocusChain();
  while (siguiente && siguiente != edit &&
         (!(siguiente->focusPolicy() & Qt::TabFocus) || !siguiente->isEnabled() || !siguiente->isVisibleTo(edit->window())))
    siguiente = siguiente->nextInFocusChain();
  if (!siguiente || siguiente == edit) return false;
  siguiente->setFocus(Qt::TabFocusReason);
  return true;
}

// --- The window ------------------------------------------------------------------------------

TfrmPermisos::TfrmPermisos(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmPermisos"));
  setWindowTitle(QStringLiteral("Permisos"));
  setModal(true);
  // Who is running the window, taken once when it is built. iUsuario is the one
  // VerificaAdministrador checks before a save or a deletion and the one who asks for
  // authorizations; the user being shown is iClave.
  sUsuario = rezConsts::sLoginUsuarioActual;
  iUsuario = rezConsts::iUsuarioActual;

  auto* layout = new QHBoxLayout(this);
  lstUsuarios = new QListWidget(this);
  lstUsuarios->setObjectName(QStringLiteral("lstUsuarios"));
  // Sorting means a row may move when a login is added or renamed, so users are found again by
  // their text and not by a remembered row number.
  lstUsuarios->setSortingEnabled(true);
  lstUsuarios->setMaximumWidth(180);
  layout->addWidget(lstUsuarios);

  auto* derecha = new QVBoxLayout();
  layout->addLayout(derecha, 1);
  pgeGeneral = new QTabWidget(this);
  pgeGeneral->setObjectName(QStringLiteral("pgeGeneral"));
  derecha->addWidget(pgeGeneral, 1);

  // The maximum length has two uses: it limits the typing and, for the fields with the event
  // filter, it is the length at which Salta moves on. A value of 0 would leave Qt's default limit.
  auto edit = [this](QWidget* parent, const char* name, int maxLength, bool mayusculas) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    if (mayusculas) e->setValidator(new ui::TValidadorMayusculas(e));
    return e;
  };
  // Accepts up to 13 digits and, after a point, up to 4 decimals, which with the point makes the
  // 18 characters allowed: 13 + 1 + 4. No sign can be typed, and an empty field is accepted.
  auto numero = [&](QWidget* parent, const char* name) {
    auto* e = edit(parent, name, 18, false);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,13}(\\.\\d{0,4})?")), e));
    return e;
  };

  // Page "Usuario".
  tabUsuario = new QWidget(pgeGeneral);
  tabUsuario->setObjectName(QStringLiteral("tabUsuario"));
  pgeGeneral->addTab(tabUsuario, QStringLiteral("Usuario"));
  auto* usuarioLayout = new QVBoxLayout(tabUsuario);
  grpEntrada = new QGroupBox(QStringLiteral("Datos de entrada"), tabUsuario);
  grpEntrada->setObjectName(QStringLiteral("grpEntrada"));
  auto* entrada = new QFormLayout(grpEntrada);
  cmbEstatus = new QComboBox(grpEntrada);
  cmbEstatus->setObjectName(QStringLiteral("cmbEstatus"));
  cmbEstatus->addItems({QStringLiteral("ACTIVO"), QStringLiteral("INACTIVO")});
  txtUsuario = edit(grpEntrada, "txtUsuario", 10, true);
  txtContra = edit(grpEntrada, "txtContra", 30, false);
  txtContra->setEchoMode(QLineEdit::Password);
  txtRepiteContra = edit(grpEntrada, "txtRepiteContra", 30, false);
  txtRepiteContra->setEchoMode(QLineEdit::Password);
  txtNombre = edit(grpEntrada, "txtNombre", 50, true);
  txtComision = numero(grpEntrada, "txtComision");
  txtSueldoDiario = numero(grpEntrada, "txtSueldoDiario");
  // The buddy is what makes the accelerator in the caption move the focus to the field; the label
  // shares the field's parent so that both are enabled and hidden with the same box.
  auto fila = [](QFormLayout* form, const QString& caption, QWidget* w) {
    auto* label = new QLabel(caption, w->parentWidget());
    label->setBuddy(w);
    form->addRow(label, w);
  };
  fila(entrada, QStringLiteral("Es&tado:"), cmbEstatus);
  fila(entrada, QStringLiteral("&Usuario:"), txtUsuario);
  fila(entrada, QStringLiteral("&Contraseña:"), txtContra);
  fila(entrada, QStringLiteral("&Repetir contraseña:"), txtRepiteContra);
  fila(entrada, QStringLiteral("&Nombre:"), txtNombre);
  fila(entrada, QStringLiteral("Comisión:"), txtComision);
  fila(entrada, QStringLiteral("Sueldo Diario:"), txtSueldoDiario);
  usuarioLayout->addWidget(grpEntrada);

  grpPersonales = new QGroupBox(QStringLiteral("Datos personales"), tabUsuario);
  grpPersonales->setObjectName(QStringLiteral("grpPersonales"));
  auto* personales = new QFormLayout(grpPersonales);
  txtCalle = edit(grpPersonales, "txtCalle", 35, true);
  txtColonia = edit(grpPersonales, "txtColonia", 25, true);
  txtLocalidad = edit(grpPersonales, "txtLocalidad", 25, true);
  txtEstado = edit(grpPersonales, "txtEstado", 25, true);
  txtCP = edit(grpPersonales, "txtCP", 5, false);
  txtTelefono = edit(grpPersonales, "txtTelefono", 25, true);
  fila(personales, QStringLiteral("Ca&lle:"), txtCalle);
  fila(personales, QStringLiteral("Colon&ia:"), txtColonia);
  fila(personales, QStringLiteral("Locali&dad:"), txtLocalidad);
  fila(personales, QStringLiteral("&Estado:"), txtEstado);
  fila(personales, QStringLiteral("C.&P.:"), txtCP);
  fila(personales, QStringLiteral("&Teléfono:"), txtTelefono);
  usuarioLayout->addWidget(grpPersonales);

  auto* huellas = new QHBoxLayout();
  btnAsignarHuellas = new QPushButton(QStringLiteral("Asignar Huellas"), tabUsuario);
  btnAsignarHuellas->setObjectName(QStringLiteral("btnAsignarHuellas"));
  btnEliminarHuellas = new QPushButton(QStringLiteral("Eliminar Huellas"), tabUsuario);
  btnEliminarHuellas->setObjectName(QStringLiteral("btnEliminarHuellas"));
  huellas->addWidget(btnAsignarHuellas);
  huellas->addWidget(btnEliminarHuellas);
  huellas->addStretch();
  usuarioLayout->addLayout(huellas);
  usuarioLayout->addStretch();

  // Page "Permisos": the group boxes in a row, each group's options below.
  tabPermisos = new QWidget(pgeGeneral);
  tabPermisos->setObjectName(QStringLiteral("tabPermisos"));
  pgeGeneral->addTab(tabPermisos, QStringLiteral("Permisos"));
  auto* permisosLayout = new QVBoxLayout(tabPermisos);
  pnlMenus = new QWidget(tabPermisos);
  pnlMenus->setObjectName(QStringLiteral("pnlMenus"));
  auto* menusLayout = new QHBoxLayout(pnlMenus);
  pnlGeneral = new QWidget(tabPermisos);
  pnlGeneral->setObjectName(QStringLiteral("pnlGeneral"));
  auto* generalLayout = new QHBoxLayout(pnlGeneral);
  generalLayout->setAlignment(Qt::AlignTop);
  // Built from GruposMenu in its order, so the index in chkGrupos, pnlGrupos and chkOpciones is
  // the group's menu number, and the index inside chkOpciones[n] is the option's bit. Loading and
  // saving the masks both count on this.
  for (const MenuPermisos::TGrupoMenu& g : MenuPermisos::GruposMenu()) {
    auto* chk = new QCheckBox(g.Grupo, pnlMenus);
    chk->setObjectName(g.NombreCheck);
    menusLayout->addWidget(chk);
    auto* pnl = new QWidget(pnlGeneral);
    pnl->setObjectName(g.NombrePanel);
    auto* pnlLayout = new QVBoxLayout(pnl);
    pnlLayout->setAlignment(Qt::AlignTop);
    QList<QCheckBox*> opciones;
    for (int k = 0; k < g.Opciones.size(); ++k) {
      auto* opc = new QCheckBox(g.Opciones[k].Caption, pnl);
      opc->setObjectName(g.NombreCheck + QString::number(k));
      // btnGuardarClick adds up this property to form the mask.
      opc->setProperty("valor", g.Opciones[k].Valor);
      pnlLayout->addWidget(opc);
      opciones << opc;
    }
    generalLayout->addWidget(pnl);
    pnl->setVisible(false);
    // Taken before the box is appended and captured by value, so each connection keeps its own
    // group number: 0 for the first, 1 for the second.
    const int grupo = int(chkGrupos.size());
    connect(chk, &QCheckBox::toggled, this, [this, grupo] { grupoClick(grupo); });
    chkGrupos << chk;
    pnlGrupos << pnl;
    chkOpciones << opciones;
  }
  permisosLayout->addWidget(pnlMenus);
  permisosLayout->addWidget(pnlGeneral, 1);

  // Page "Privilegios".
  tabPrivilegios = new QWidget(pgeGeneral);
  tabPrivilegios->setObjectName(QStringLiteral("tabPrivilegios"));
  pgeGeneral->addTab(tabPrivilegios, QStringLiteral("Privilegios"));
  auto* privLayout = new QVBoxLayout(tabPrivilegios);
  grpPrivilegios = new QGroupBox(QStringLiteral("Privilegios"), tabPrivilegios);
  grpPrivilegios->setObjectName(QStringLiteral("grpPrivilegios"));
  auto* privGrid = new QGridLayout(grpPrivilegios);
  // Both privilege lists sort themselves, so an entry moved from one to the other falls into place
  // without any work in the moving code.
  lstPrivTotal = new QListWidget(grpPrivilegios);
  lstPrivTotal->setObjectName(QStringLiteral("lstPrivTotal"));
  lstPrivTotal->setSortingEnabled(true);
  lstPrivOtor = new QListWidget(grpPrivilegios);
  lstPrivOtor->setObjectName(QStringLiteral("lstPrivOtor"));
  lstPrivOtor->setSortingEnabled(true);
  auto boton = [this](QWidget* parent, const QString& texto, const char* name) {
    return ui::Boton(parent, texto, QLatin1String(name));
  };
  btnDer = boton(grpPrivilegios, QStringLiteral(">"), "btnDer");
  btnIzq = boton(grpPrivilegios, QStringLiteral("<"), "btnIzq");
  btndertodos = boton(grpPrivilegios, QStringLiteral(">>"), "btndertodos");
  btnizqtodos = boton(grpPrivilegios, QStringLiteral("<<"), "btnizqtodos");
  auto* movimientos = new QVBoxLayout();
  movimientos->addStretch();
  for (QPushButton* b : {btnDer, btnIzq, btndertodos, btnizqtodos}) movimientos->addWidget(b);
  movimientos->addStretch();
  privGrid->addWidget(new QLabel(QStringLiteral("Lista de privilegios"), grpPrivilegios), 0, 0);
  privGrid->addWidget(new QLabel(QStringLiteral("Privilegios otorgados"), grpPrivilegios), 0, 2);
  privGrid->addWidget(lstPrivTotal, 1, 0);
  privGrid->addLayout(movimientos, 1, 1);
  privGrid->addWidget(lstPrivOtor, 1, 2);
  privLayout->addWidget(grpPrivilegios, 1);
  auto* descuento = new QHBoxLayout();
  txtDescuento = numero(tabPrivilegios, "txtDescuento");
  auto* lblDescuento = new QLabel(QStringLiteral("Descuento máximo permitido para otorgar:"), tabPrivilegios);
  lblDescuento->setBuddy(txtDescuento);
  descuento->addWidget(lblDescuento);
  descuento->addWidget(txtDescuento);
  descuento->addStretch();
  privLayout->addLayout(descuento);

  // Command buttons.
  auto* botones = new QHBoxLayout();
  btnInsertar = boton(this, QStringLiteral("Insertar"), "btnInsertar");
  btnEliminar = boton(this, QStringLiteral("Eliminar"), "btnEliminar");
  btnModificar = boton(this, QStringLiteral("Modificar"), "btnModificar");
  btnGuardar = boton(this, QStringLiteral("Guardar"), "btnGuardar");
  btnGuardar->setDefault(true);
  btnCancelar = boton(this, QStringLiteral("Cancelar"), "btnCancelar");
  btnSalir = boton(this, QStringLiteral("Salir"), "btnSalir");
  btnUpdateRules = boton(this, QStringLiteral("Actualizar Privilegios"), "btnUpdateRules");
  botones->addWidget(btnUpdateRules);
  botones->addStretch();
  for (QPushButton* b : {btnInsertar, btnEliminar, btnModificar, btnGuardar, btnCancelar, btnSalir}) botones->addWidget(b);
  derecha->addLayout(botones);

  // Needed besides currentRowChanged: a click on the row that is already current changes no row,
  // yet it has to load that user again.
  connect(lstUsuarios, &QListWidget::itemClicked, this, [this] { lstUsuariosClick(); });
  connect(lstUsuarios, &QListWidget::currentRowChanged, this, [this] {
    // Keyboard moves in the list load the user as a click does; not while editing.
    if (sModo == kConsulta && lstUsuarios->isEnabled()) lstUsuariosClick();
  });
  connect(btnDer, &QPushButton::clicked, this, [this] { MuevePrivilegio(lstPrivTotal, lstPrivOtor); });
  connect(btnIzq, &QPushButton::clicked, this, [this] { MuevePrivilegio(lstPrivOtor, lstPrivTotal); });
  connect(lstPrivTotal, &QListWidget::itemDoubleClicked, this, [this] { MuevePrivilegio(lstPrivTotal, lstPrivOtor); });
  connect(lstPrivOtor, &QListWidget::itemDoubleClicked, this, [this] { MuevePrivilegio(lstPrivOtor, lstPrivTotal); });
  connect(btndertodos, &QPushButton::clicked, this, [this] { MueveTodos(lstPrivTotal, lstPrivOtor); });
  connect(btnizqtodos, &QPushButton::clicked, this, [this] { MueveTodos(lstPrivOtor, lstPrivTotal); });
  connect(btnInsertar, &QPushButton::clicked, this, [this] { btnInsertarClick(); });
  connect(btnEliminar, &QPushButton::clicked, this, [this] { btnEliminarClick(); });
  connect(btnModificar, &QPushButton::clicked, this, [this] { btnModificarClick(); });
  connect(btnGuardar, &QPushButton::clicked, this, [this] { btnGuardarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  connect(btnSalir, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnUpdateRules, &QPushButton::clicked, this, [this] { btnUpdateRulesClick(); });
  connect(btnAsignarHuellas, &QPushButton::clicked, this, [this] { btnAsignarHuellasClick(); });
  connect(btnEliminarHuellas, &QPushButton::clicked, this, [this] { btnEliminarHuellasClick(); });

  // The password, the amounts and the discount are not in the list, so those fields do not advance
  // by themselves. The repeated password is here also for the key filter that eventFilter applies
  // to it alone.
  for (QLineEdit* e : {txtUsuario, txtNombre, txtRepiteContra, txtCalle, txtColonia, txtLocalidad, txtEstado, txtTelefono, txtCP})
    e->installEventFilter(this);

  // Position kept from the last closing, only when both values are there.
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  // Read as text so that a missing value can be told from a stored 0.
  const QString x = f.ReadString(QStringLiteral("Permisos"), QStringLiteral("Posx"), QString());
  const QString y = f.ReadString(QStringLiteral("Permisos"), QStringLiteral("Posy"), QString());
  if (!x.isEmpty() && !y.isEmpty()) ui::MueveAPosicionGuardada(this, x.toInt(), y.toInt());
  posInicial_ = pos();

  // No user is loaded here: showEvent does that through btnCancelarClick, once the window is
  // really shown.
  sModo = kConsulta;
  cmbEstatus->setCurrentIndex(0);
  CargaPrivilegios();
}

TfrmPermisos::~TfrmPermisos() = default;

// Besides answering, this refills both privilege lists, so what was shown as granted goes back to
// the full list.
QString TfrmPermisos::BuscaAutoriza(const QString& sTipo) {
  CargaPrivilegios();
  return Autoriza::DescripcionPrivilegio(sTipo);
}

void TfrmPermisos::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, as when a minimized window is restored.
  // Resetting on it would throw away an edit in progress, so only a show made by the program loads
  // the list and goes to "Consulta".
  if (!event->spontaneous()) btnCancelarClick();
}

void TfrmPermisos::done(int result) {
  // The position has to be taken before QDialog::done, which hides the window. A window that was
  // not on screen has no position worth keeping.
  if (isVisible()) {
    try {
      ini::TIniFile f(rezConsts::ArchivoConfiguracion());
      f.WriteInteger(QStringLiteral("Permisos"), QStringLiteral("Posx"), pos().x());
      f.WriteInteger(QStringLiteral("Permisos"), QStringLiteral("Posy"), pos().y());
    } catch (const ini::EIniFileException&) {
      // A read-only config.ini must not keep the window open.
    }
  }
  QDialog::done(result);
}

bool TfrmPermisos::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && event->type() == QEvent::KeyRelease) {
    // Done on release and not on press, because by then the character is in the field and its
    // length can be compared with the maximum.
    Salta(edit, static_cast<QKeyEvent*>(event), edit->maxLength());
  } else if (edit == txtRepiteContra && event->type() == QEvent::KeyPress) {
    // The repetition takes letters and digits only (no paste either): what the login
    // screen's keyboard can type for sure.
    auto* key = static_cast<QKeyEvent*>(event);
    const QString texto = key->text();
    // Keys without text, such as the arrows, go on untouched. Escape does carry a character and
    // would be refused below, so it is let through to close the dialog.
    if (texto.size() == 1 && key->key() != Qt::Key_Escape) {
      const QChar c = texto[0];
      const bool letra = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
      // Backspace, Tab and Enter arrive as control characters and have to be named to pass.
      // Others, such as the one Ctrl+V produces, are swallowed by returning true.
      const bool pasa = letra || (c >= u'0' && c <= u'9') || c == u'\b' || c == u'\t' || c == u'\r' || c == u'\n';
      if (!pasa) return true;
      // Only a text that folding changes is set again, and what was selected stays selected:
      // the letter then replaces the selection, as a repetition typed over a wrong one must.
      const QString plegado = letra ? rezFunc::QuitaAcentos(txtRepiteContra->text()) : QString();
      if (letra && plegado != txtRepiteContra->text()) {
        // Cursor and selection are read before setText, which drops the selection and moves the
        // cursor to the end.
        const int cursor = txtRepiteContra->cursorPosition();
        const int inicio = txtRepiteContra->selectionStart();
        const int largo = int(txtRepiteContra->selectedText().size());
        const bool mismoLargo = plegado.size() == txtRepiteContra->text().size();
        txtRepiteContra->setText(plegado);
        // selectionStart is -1 when nothing is selected. The old range is restored only if folding
        // kept the length, since otherwise its numbers could cover other characters.
        if (inicio >= 0 && mismoLargo)
          txtRepiteContra->setSelection(inicio, largo);
        else
          txtRepiteContra->setCursorPosition(cursor);
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The starting point for any user: the full list on the left and nothing granted. CargaUsuario
// then moves the granted entries across, so an entry sits in one list or the other and not in
// both.
void TfrmPermisos::CargaPrivilegios() {
  lstPrivTotal->clear();
  lstPrivOtor->clear();
  lstPrivTotal->addItems(Autoriza::ListaPrivilegios());
}

// A current item is not enough: Qt can keep one that is not selected, and that counts as no
// choice. The commands take the empty text as "nobody selected".
QString TfrmPermisos::LoginSeleccionado() const {
  const QListWidgetItem* item = lstUsuarios->currentItem();
  return item && item->isSelected() ? item->text() : QString();
}

// A login that is not in the list leaves the selection as it was. Unless the caller blocks the
// list's signals, the change of row can load the user.
void TfrmPermisos::SeleccionaLogin(const QString& login) {
  const QList<QListWidgetItem*> encontrados = lstUsuarios->findItems(login, Qt::MatchExactly);
  if (!encontrados.isEmpty()) lstUsuarios->setCurrentItem(encontrados.first());
}

// Rebuilds the list from the database and keeps the selection by login. The fields are not
// touched, so a caller that wants the user shown must call CargaUsuario afterwards.
void TfrmPermisos::CargaUsuarios() {
  const QString seleccionado = LoginSeleccionado();
  // Clearing, filling and selecting change the current row; without the blocker those steps would
  // load users while the list is half built.
  QSignalBlocker bloqueo(lstUsuarios);
  lstUsuarios->clear();
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.setText(QStringLiteral("SELECT login FROM usuarios ORDER BY login"));
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) lstUsuarios->addItem(q.FieldByName(QStringLiteral("login")).AsString().trimmed());
  q.Close();
  if (!seleccionado.isEmpty()) SeleccionaLogin(seleccionado);
  // Reached without a current item when nothing was selected before or the selected login is gone;
  // the first user is then taken. With an empty list nobody is selected.
  if (!lstUsuarios->currentItem() && lstUsuarios->count() > 0) lstUsuarios->setCurrentRow(0);
}

// Used when a reading fails, since the fields may then hold parts of a user. With the key at 0,
// Modificar and Eliminar ask for a selection instead of acting on what is left.
void TfrmPermisos::OlvidaUsuario() {
  iClave = 0;
  FEstadoCargado.clear();
  FContraCargada.clear();
  LimpiaCampos();
  CargaPrivilegios();
  // Unchecking a group runs grupoClick, which hides its panel and clears its options, so they need
  // no loop of their own.
  for (QCheckBox* chk : chkGrupos) chk->setChecked(false);
}

void TfrmPermisos::LimpiaCampos() {
  for (QLineEdit* e : {txtUsuario, txtContra, txtRepiteContra, txtNombre, txtComision, txtSueldoDiario, txtCalle, txtColonia,
                       txtLocalidad, txtEstado, txtCP, txtTelefono, txtDescuento})
    e->clear();
}

void TfrmPermisos::lstUsuariosClick() {
  // While a user is being changed the fields hold unsaved work that a reload would erase. In
  // "Insertar" the click is let through: it fills the fields from the chosen user, and the save
  // still creates a new one.
  if (sModo == kModificar) return;
  if (CargaSeleccionado()) AplicaModo();
}

// False means that a problem was already told to the user and the caller should stop. True
// includes the case of nothing selected, where there was nothing to load.
bool TfrmPermisos::CargaSeleccionado() {
  const QString login = LoginSeleccionado();
  bool existe = false;
  try {
    existe = CargaUsuario();
  } catch (const std::exception& e) {
    OlvidaUsuario();
    MuestraExcepcion(e);
    return false;
  }
  if (existe || login.isEmpty()) return true;
  // The list was read before another workstation deleted him: the list as stored now (what
  // is being entered for a new user stays).
  MuestraError(QStringLiteral("Otra estación eliminó al usuario ") + login + QStringLiteral("."));
  if (sModo == kInsertar) CargaUsuarios();
  else btnCancelarClick();
  return false;
}

// Fills the whole window from the selected login: the comparison text first, then the row, the
// menu masks and the privileges. Returns false when nothing is selected or the login is no longer
// stored; an engine error leaves as an exception, for the caller to tell.
bool TfrmPermisos::CargaUsuario() {
  const QString login = LoginSeleccionado();
  if (login.isEmpty()) return false;
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmPermisos.CargaUsuario"));
  // Until the chosen user is read whole, no command may act on the one shown before: a
  // reading that fails midway leaves no key, so Eliminar cannot take the user shown before
  // for the one the list and its question name.
  iClave = 0;
  FEstadoCargado.clear();
  FContraCargada.clear();
  db::TZQuery q(&dm::dmDatos->sqlBase);
  // The user as stored, taken before the fields are read: a change made elsewhere after this
  // point makes the save refuse rather than write over it.
  q.SQL.setText(QStringLiteral("SELECT clave FROM usuarios WHERE login = :login"));
  q.ParamByName(QStringLiteral("login")).setAsString(login);
  q.Open();
  const int clave = q.Eof() ? 0 : q.FieldByName(QStringLiteral("clave")).AsInteger();
  q.Close();
  // Read without a lock, since the user may look at the window for as long as he likes.
  // GuardaUsuario and the deletion repeat this reading with the lock and compare the two texts.
  FEstadoCargado = clave == 0 ? QString() : EstadoGuardado(q, clave, false);
  q.SQL.setText(QStringLiteral("SELECT * FROM usuarios WHERE login = :login"));
  q.ParamByName(QStringLiteral("login")).setAsString(login);
  q.Open();
  if (q.Eof()) {
    q.Close();
    // No command may act on the user shown before under this login.
    iClave = 0;
    return false;
  }
  // The lists go back to the full set before the granted entries are moved below; without it the
  // previous user's privileges would stay granted.
  CargaPrivilegios();
  // Reads from q's current row, so it can be used only until q is closed or given another
  // statement.
  auto campo = [&q](const char* nombre) { return q.FieldByName(QLatin1String(nombre)).AsString().trimmed(); };
  iClave = q.FieldByName(QStringLiteral("clave")).AsInteger();
  txtUsuario->setText(campo("login"));
  // The stored password is a one-way hash: the boxes stay empty, and left empty when the
  // user is changed they keep it.
  FContraCargada = q.FieldByName(QStringLiteral("contra")).AsString();
  txtContra->clear();
  txtRepiteContra->clear();
  txtNombre->setText(campo("nombre"));
  txtCalle->setText(campo("calle"));
  txtColonia->setText(campo("colonia"));
  txtLocalidad->setText(campo("localidad"));
  txtEstado->setText(campo("estado"));
  txtTelefono->setText(campo("telefono"));
  txtCP->setText(campo("cp"));
  txtDescuento->setText(ui::CurrToStr(q.FieldByName(QStringLiteral("descuento")).AsCurrency()));
  txtComision->setText(ui::CurrToStr(q.FieldByName(QStringLiteral("comision")).AsCurrency()));
  txtSueldoDiario->setText(ui::CurrToStr(q.FieldByName(QStringLiteral("sueldodiario")).AsCurrency()));
  TipoUsuario = q.FieldByName(QStringLiteral("tipousuario")).AsInteger();
  // Any status other than "A" is shown as inactive.
  cmbEstatus->setCurrentIndex(campo("estatus") == QLatin1String("A") ? 0 : 1);
  q.Close();

  // A group without a row is shown as not granted, never as the previous user had it.
  for (QCheckBox* chk : chkGrupos) chk->setChecked(false);
  q.SQL.setText(QStringLiteral("SELECT * FROM permisos WHERE usuario = :usuario ORDER BY usuario, menu"));
  q.ParamByName(QStringLiteral("usuario")).setAsInteger(iClave);
  q.Open();
  // The n-th row goes to the n-th group, by the same count that LeePermisos uses, so the window
  // shows what the main menu will apply. Rows beyond the groups are ignored.
  int n = 0;
  for (q.First(); !q.Eof() && n < chkGrupos.size(); q.Next(), ++n) {
    const int64_t permiso = q.FieldByName(QStringLiteral("permiso")).AsInt64();
    const int opciones = q.FieldByName(QStringLiteral("opciones")).AsInteger();
    // A mask of 0 leaves the group unchecked and its panel hidden. With 7 options and mask 35 = 32
    // + 2 + 1 the first group is checked, and in it options 0, 1 and 5.
    chkGrupos[n]->setChecked(permiso != 0);
    for (int k = 0; k < chkOpciones[n].size(); ++k)
      chkOpciones[n][k]->setChecked(permiso != 0 && MenuPermisos::OpcionMarcada(opciones, permiso, k));
  }
  q.Close();
  // Depends on TipoUsuario, so it comes after that field has been read from the user's row.
  HabilitaControlesAdministrador();

  q.SQL.setText(QStringLiteral("SELECT * FROM privilegios WHERE usuario = :usuario ORDER BY clave"));
  q.ParamByName(QStringLiteral("usuario")).setAsInteger(iClave);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    const QString codigo = q.FieldByName(QStringLiteral("clave")).AsString().trimmed();
    for (int i = 0; i < lstPrivTotal->count(); ++i) {
      if (lstPrivTotal->item(i)->text().left(3) == codigo) {
        // takeItem hands the entry over without deleting it and addItem gives it to the other
        // list. The loop ends at once because the rows after i have moved up by one. A stored code
        // that no entry starts with is passed over.
        lstPrivOtor->addItem(lstPrivTotal->takeItem(i));
        break;
      }
    }
  }
  q.Close();
  return true;
}

// The administrator's rights and status cannot be taken away here.
void TfrmPermisos::HabilitaControlesAdministrador() {
  // Type 1 is the administrator. This can run in any mode: a control enabled here stays unusable
  // while the box or page around it is disabled, and one disabled here stays so when that box is
  // opened for editing.
  const bool habilitado = TipoUsuario != 1;
  for (QWidget* pnl : pnlGrupos) pnl->setEnabled(habilitado);
  pnlMenus->setEnabled(habilitado);
  for (QWidget* w : std::initializer_list<QWidget*>{lstPrivTotal, lstPrivOtor, btnDer, btnIzq, btndertodos, btnizqtodos, cmbEstatus})
    w->setEnabled(habilitado);
}

// Runs on any change of the group's box, whether by the user or by setChecked while loading.
// Unchecking clears the options as well, so a group checked again starts with none and no hidden
// option survives.
void TfrmPermisos::grupoClick(int grupo) {
  const bool marcado = chkGrupos[grupo]->isChecked();
  pnlGrupos[grupo]->setVisible(marcado);
  if (!marcado) {
    for (QCheckBox* opc : chkOpciones[grupo]) opc->setChecked(false);
  }
}

void TfrmPermisos::MuevePrivilegio(QListWidget* origen, QListWidget* destino) {
  const int fila = origen->currentRow();
  // Without a selected entry the buttons do nothing.
  if (fila < 0 || !origen->currentItem()->isSelected()) return;
  destino->addItem(origen->takeItem(fila));
  // The arrival list is left without a current row, so pressing the opposite button does not send
  // back an entry the user did not pick.
  destino->setCurrentRow(-1);
  if (grpPrivilegios->isEnabled() && pgeGeneral->currentWidget() == tabPrivilegios) {
    origen->setFocus();
    // Selects the entry that took the place of the one moved, so that repeated clicks go down the
    // list. When the last of five goes (row 4), four remain and min(4, 3) selects row 3.
    if (origen->count() > 0) origen->setCurrentRow(std::min(fila, origen->count() - 1));
  }
}

void TfrmPermisos::MueveTodos(QListWidget* origen, QListWidget* destino) {
  while (origen->count() > 0) destino->addItem(origen->takeItem(0));
}

// Fields that cannot be edited show blue text and take the focus by click only, so their text can
// still be selected and copied. Leaving out Tab focus also takes them out of the search in Salta.
void TfrmPermisos::HabilitaEdicion(bool editable) {
  const QColor color = editable ? QApplication::palette(txtNombre).color(QPalette::Text) : QColor(Qt::blue);
  for (QLineEdit* e : {txtUsuario, txtContra, txtRepiteContra, txtNombre, txtComision, txtSueldoDiario, txtCalle, txtColonia,
                       txtLocalidad, txtEstado, txtCP, txtTelefono, txtDescuento}) {
    e->setReadOnly(!editable);
    e->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Text, color);
    e->setPalette(p);
  }
}

void TfrmPermisos::ActualizaBotonesHuellas() {
  // Outside the two editing modes the buttons are off even with a reader present.
  const bool edicion = sModo == kInsertar || sModo == kModificar;
  btnAsignarHuellas->setEnabled(edicion && Acceso::bLectorHuellas);
  btnEliminarHuellas->setEnabled(edicion && Acceso::bLectorHuellas);
}

// What every mode shares: the ADMIN login stays as it is and the fingerprint buttons.
void TfrmPermisos::AplicaModo() {
  // Must run after HabilitaEdicion, which makes the login field editable again together with the
  // rest. It looks at the text on screen, so the user has to be loaded first.
  if (txtUsuario->text().trimmed() == kAdmin) {
    txtUsuario->setReadOnly(true);
    txtUsuario->setFocusPolicy(Qt::ClickFocus);
    QPalette p = txtUsuario->palette();
    p.setColor(QPalette::Text, Qt::blue);
    txtUsuario->setPalette(p);
  }
  ActualizaBotonesHuellas();
}

// The one way back to "Consulta": besides the Cancelar button it serves the first show, the end of
// a save or a deletion, and a refusal because the user changed elsewhere. Whatever was typed is
// dropped without a question.
void TfrmPermisos::btnCancelarClick() {
  sModo = kConsulta;
  setWindowTitle(QStringLiteral("Permisos"));
  btnInsertar->setVisible(true);
  btnEliminar->setVisible(true);
  btnModificar->setVisible(true);
  btnGuardar->setVisible(false);
  btnCancelar->setVisible(false);
  HabilitaEdicion(false);
  LimpiaCampos();
  CargaPrivilegios();
  grpEntrada->setEnabled(false);
  grpPersonales->setEnabled(false);
  grpPrivilegios->setEnabled(false);
  tabPermisos->setEnabled(false);
  txtDescuento->setEnabled(false);
  lstUsuarios->setEnabled(true);
  // A failed reading is told; the window stays in "Consulta" with what it could read. The
  // user shown stays shown, also when another workstation renamed him meanwhile.
  try {
    // The order matters. The list item first takes the user's present login, then the list is
    // rebuilt and finds him by that text, and then he is read. Without the first step a renamed
    // user would not be found and the first in the list would be shown. LimpiaCampos leaves iClave
    // alone, which RenombraMostrado needs.
    RenombraMostrado();
    CargaUsuarios();
    CargaUsuario();
  } catch (const std::exception& e) {
    OlvidaUsuario();
    MuestraExcepcion(e);
  }
  AplicaModo();
  lstUsuarios->setFocus();
}

void TfrmPermisos::btnInsertarClick() {
  sModo = kInsertar;
  setWindowTitle(QStringLiteral("Permisos - Insertar"));
  for (QLineEdit* e : {txtUsuario, txtContra, txtRepiteContra, txtNombre, txtCalle, txtColonia, txtLocalidad, txtEstado, txtCP,
                       txtTelefono})
    e->clear();
  txtComision->setText(QStringLiteral("0"));
  txtSueldoDiario->setText(QStringLiteral("0"));
  // The new user has no key until he is saved. With 0 here btnAsignarHuellasClick explains that he
  // must exist first, and leaving this mode renames nobody in the list.
  iClave = 0;
  CargaPrivilegios();
  // Every user created here is a seller, whoever was shown before: the rights are editable.
  TipoUsuario = 2;
  HabilitaControlesAdministrador();
  btnGuardar->setVisible(true);
  btnCancelar->setVisible(true);
  btnInsertar->setVisible(false);
  btnEliminar->setVisible(false);
  btnModificar->setVisible(false);
  HabilitaEdicion(true);
  grpEntrada->setEnabled(true);
  grpPersonales->setEnabled(true);
  grpPrivilegios->setEnabled(true);
  tabPermisos->setEnabled(true);
  txtDescuento->setEnabled(true);
  AplicaModo();
  pgeGeneral->setCurrentWidget(tabUsuario);
  txtUsuario->setFocus();
}

void TfrmPermisos::btnModificarClick() {
  // Both are required: a login may stay selected after a failed reading, and then the key is 0
  // because the fields hold nobody.
  if (LoginSeleccionado().isEmpty() || iClave == 0) {
    ui::MessageBox(QStringLiteral("Selecciona un usuario"), QStringLiteral("Modificar"), ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  // The user is changed as stored now, not as the list showed him when selected: another
  // workstation may have changed him since, his login too.
  try {
    RenombraMostrado();
  } catch (const std::exception& e) {
    MuestraExcepcion(e);
    return;
  }
  // Done before the mode changes, so a failure leaves the window in "Consulta". The text and
  // password kept by this reading are the ones the save will compare with, so the time in which
  // another workstation's change can cause a refusal starts here.
  if (!CargaSeleccionado()) return;
  sModo = kModificar;
  setWindowTitle(QStringLiteral("Permisos - Modificar"));
  grpEntrada->setEnabled(true);
  grpPersonales->setEnabled(true);
  grpPrivilegios->setEnabled(true);
  tabPermisos->setEnabled(true);
  txtDescuento->setEnabled(true);
  // The list stays closed during the edit so that its current item remains the user being changed;
  // btnGuardarClick writes the new login on that item.
  lstUsuarios->setEnabled(false);
  btnGuardar->setVisible(true);
  btnCancelar->setVisible(true);
  btnInsertar->setVisible(false);
  btnEliminar->setVisible(false);
  btnModificar->setVisible(false);
  HabilitaEdicion(true);
  AplicaModo();
  if (pgeGeneral->currentWidget() == tabUsuario) txtNombre->setFocus();
}

// Returns true on purpose, so that it can follow the failed condition with && inside an if: the
// message appears only when the condition holds, and the caller then returns.
bool TfrmPermisos::FallaValidacion(const QString& mensaje, QLineEdit* campo) {
  MuestraError(mensaje);
  pgeGeneral->setCurrentWidget(tabUsuario);
  campo->setFocus();
  return true;
}

void TfrmPermisos::btnGuardarClick() {
  if (sModo != kInsertar && sModo != kModificar) return;
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmPermisos.btnGuardarClick"));
  // Stored trimmed and in upper case, since logins are compared exactly: " ana " becomes "ANA" and
  // meets an existing "ANA" in OtroConLogin.
  const QString login = txtUsuario->text().trimmed().toUpper();
  if (login.isEmpty() && FallaValidacion(QStringLiteral("Introduce el nombre de entrada del usuario"), txtUsuario)) return;
  if (txtNombre->text().trimmed().isEmpty() && FallaValidacion(QStringLiteral("Introduce el nombre del usuario"), txtNombre))
    return;
  // A user being changed keeps his password when both boxes are left empty.
  const bool conservaContra = sModo == kModificar && txtContra->text().isEmpty() && txtRepiteContra->text().isEmpty();
  if (!conservaContra) {
    if (txtContra->text().isEmpty() && FallaValidacion(QStringLiteral("Introduce la contraseña"), txtContra)) return;
    if (txtRepiteContra->text().isEmpty() && FallaValidacion(QStringLiteral("Repite la contraseña"), txtRepiteContra))
      return;
  }
  // When the password is kept both boxes are empty and therefore equal, so this test needs no
  // exception for that case.
  if (txtContra->text() != txtRepiteContra->text() &&
      FallaValidacion(QStringLiteral("Las contraseñas no coinciden"), txtContra))
    return;

  TUsuario u;
  // Decided by the mode and not by iClave alone: clicking a user in the list during "Insertar"
  // loads his key, and using it would overwrite him instead of creating a new user.
  u.Clave = sModo == kModificar ? iClave : 0;
  u.Login = login;
  u.Nombre = txtNombre->text();
  u.Calle = txtCalle->text();
  u.Colonia = txtColonia->text();
  u.Localidad = txtLocalidad->text();
  u.Estado = txtEstado->text();
  u.Telefono = txtTelefono->text();
  u.CP = txtCP->text();
  if (!conservaContra) u.ContraCifrada = Credenciales::CifraContrasenia(txtContra->text());
  u.Descuento = Numero(txtDescuento);
  u.Comision = Numero(txtComision);
  u.SueldoDiario = Numero(txtSueldoDiario);
  u.Estatus = cmbEstatus->currentText() == QLatin1String("INACTIVO") ? QStringLiteral("I") : QStringLiteral("A");
  // What was loaded travels with what was typed, and GuardaUsuario compares it with the stored row
  // under the lock. For a new user it is not looked at.
  u.EstadoCargado = FEstadoCargado;
  u.ContraCargada = FContraCargada;
  // The rights as the window shows them.
  for (int n = 0; n < chkGrupos.size(); ++n) {
    // Starts with 0 options and mask 0 and is appended also for an unchecked group, because the
    // rows are later matched to the groups by their order. With Compras and Ventas checked in the
    // first group it becomes 7 options and 1 + 32 = 33. A group checked with no option gives mask
    // 0, which hides the menu just the same.
    MenuPermisos::TPermisoMenu p;
    p.Menu = n;
    if (chkGrupos[n]->isChecked()) {
      p.Opciones = int(chkOpciones[n].size());
      for (QCheckBox* opc : chkOpciones[n])
        if (opc->isChecked()) p.Permiso += opc->property("valor").toInt();
    }
    u.Permisos << p;
  }
  // Only the code at the start of the entry is stored, and CargaUsuario finds the entry again by
  // the same three characters.
  for (int i = 0; i < lstPrivOtor->count(); ++i) u.Privilegios << lstPrivOtor->item(i)->text().left(3);

  int clave = 0;
  // The handlers go from the particular to the general, and each leaves the window differently: a
  // lost right closes it, a repeated login keeps the data for another try, a user changed
  // elsewhere is shown again as stored. Any other error keeps the data and the mode, so the save
  // can be repeated.
  try {
    clave = GuardaUsuario(dm::dmDatos->sqlBase, u, iUsuario);
  } catch (const EAdministradorRetirado& e) {
    RetiraAdministrador(e);
    return;
  } catch (const EUsuarioRepetido& e) {
    // Nothing was written; the entered data stays for another login.
    MuestraError(QString::fromStdString(e.what()));
    pgeGeneral->setCurrentWidget(tabUsuario);
    txtUsuario->setFocus();
    txtUsuario->selectAll();
    return;
  } catch (const EUsuarioCambiado& e) {
    // Nothing was written: the window goes back to the user as stored.
    MuestraError(QString::fromStdString(e.what()));
    btnCancelarClick();
    return;
  } catch (const std::exception& e) {
    // Nothing of this save stays (the guard rolled it back): the user keeps the row and rights it had.
    MuestraExcepcion(e);
    return;
  }

  // The key and the list item are brought to the saved user together, before btnCancelarClick
  // runs: there RenombraMostrado writes the login of iClave on the current item, so the two must
  // already be the same user.
  iClave = clave;
  {
    QSignalBlocker bloqueo(lstUsuarios);
    if (sModo == kInsertar)
      lstUsuarios->addItem(login);
    else if (QListWidgetItem* item = lstUsuarios->currentItem())
      item->setText(login);  // a renamed user is found again under his new login
    SeleccionaLogin(login);
  }
  btnCancelarClick();
}

// Deletes the user shown, after a question, with his masks, privileges and fingerprints. It works
// on the key that was loaded and uses the login for the messages and for refusing ADMIN.
void TfrmPermisos::btnEliminarClick() {
  const QString login = LoginSeleccionado();
  if (login.isEmpty() || iClave == 0) {
    ui::MessageBox(QStringLiteral("Selecciona un usuario"), QStringLiteral("Eliminar"), ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  if (login == kAdmin) {
    MuestraError(QStringLiteral("No se permite eliminar el usuario ADMIN"));
    return;
  }
  if (ui::MessageBox(QStringLiteral("Se eliminará al usuario ") + login, QStringLiteral("Eliminar"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmPermisos.btnEliminarClick"));
  db::TZConnection& con = dm::dmDatos->sqlBase;
  db::TZQuery q(&dm::dmDatos->sqlBase);
  try {
    // The user goes with everything that names it, so a later user given the same key
    // cannot inherit its rights or fingerprints.
    db::TTransaccion tr(con);
    // Checked inside the transaction and after the question, since the box may have stayed open
    // while this administrator lost his own right.
    VerificaAdministrador(con, iUsuario);
    // Under the user's lock: only the user as this window shows him goes, never one another
    // workstation changed meanwhile (renamed, perhaps to ADMIN, or deactivated).
    const QString guardado = EstadoGuardado(q, iClave, true);
    // An empty text means he was already deleted elsewhere. That is no reason to stop: the
    // statements below remove whatever rows still carry his key, and the window reloads as after
    // any deletion.
    if (!guardado.isEmpty() && guardado != FEstadoCargado)
      throw EUsuarioCambiado(QStringLiteral("Otra estación modificó al usuario %1 mientras se mostraba: no se eliminó. "
                                            "Se muestra como está guardado ahora.")
                                 .arg(login)
                                 .toStdString());
    // The rows that refer to the user go first and his own row last, so no moment inside the
    // transaction has rights or fingerprints pointing at a missing user.
    for (const char* sql : {"DELETE FROM permisos WHERE usuario = :clave", "DELETE FROM privilegios WHERE usuario = :clave",
                            "DELETE FROM FingerUsuario WHERE Usuario = :clave", "DELETE FROM usuarios WHERE clave = :clave"}) {
      q.SQL.setText(QLatin1String(sql));
      q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
      q.ExecSQL();
    }
    tr.Commit();
  } catch (const EAdministradorRetirado& e) {
    RetiraAdministrador(e);
    return;
  } catch (const EUsuarioCambiado& e) {
    // Nothing was deleted: the window goes back to the users as stored.
    MuestraError(QString::fromStdString(e.what()));
    btnCancelarClick();
    return;
  } catch (const std::exception& e) {
    MuestraExcepcion(e);
    return;
  }
  {
    QSignalBlocker bloqueo(lstUsuarios);
    // With no current row CargaUsuarios has no login to look for and selects the first user.
    lstUsuarios->setCurrentRow(-1);
  }
  // Without this, RenombraMostrado would look up the key just deleted when the window reloads.
  iClave = 0;
  btnCancelarClick();
}

// Writes the stored login of iClave on the list's current item, because reading a user starts from
// that text. It requires both to be the same user, and does nothing without a key or an item. If
// the row is gone the item keeps its old text, and the reading that follows finds out that he no
// longer exists.
void TfrmPermisos::RenombraMostrado() {
  QListWidgetItem* item = lstUsuarios->currentItem();
  if (iClave == 0 || !item) return;
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.setText(QStringLiteral("SELECT login FROM usuarios WHERE clave = :clave"));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  q.Open();
  if (!q.Eof()) {
    // Changing the text can move the item in the sorted list; the blocker keeps that from loading
    // a user in the middle of the step.
    QSignalBlocker bloqueo(lstUsuarios);
    item->setText(q.Fields(0).AsString().trimmed());
  }
  q.Close();
}

void TfrmPermisos::btnUpdateRulesClick() {
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmPermisos.btnUpdateRulesClick"));
  try {
    ReparaAdministrador(dm::dmDatos->sqlBase);
  } catch (const std::exception& e) {
    MuestraExcepcion(e);
  }
}

void TfrmPermisos::RetiraAdministrador(const EAdministradorRetirado& e) {
  // Nothing was stored; the window is no longer his to use.
  MuestraError(QString::fromStdString(e.what()));
  reject();
}

// On entry autorizacion names the privilege asked for and the user of the window. Its Usuario is
// handed over by address, so the answer can name whoever granted the leave, and the later check is
// made against that person.
bool TfrmPermisos::PideAutorizacion(Autoriza::TAutorizacion& autorizacion) {
  return Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, QString(), false, &autorizacion.Usuario);
}

void TfrmPermisos::btnAsignarHuellasClick() {
  if (iClave == 0) {
    ui::MessageBox(QStringLiteral("El usuario ya debe existir para poder agregar huellas."), QStringLiteral("Agregar huellas"),
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // Starts with this window's own user; PideAutorizacion may put another in his place.
  Autoriza::TAutorizacion autorizacion{QStringLiteral("U01"), iUsuario};
  try {
    if (!PideAutorizacion(autorizacion)) return;
  } catch (const std::exception& e) {
    MuestraExcepcion(e);
    return;
  }
  EnrollUsuariosUnit::TEnrollUsuarios enrolamiento(this);
  // The key and the leave are set before the window runs, because its save needs both: whose
  // fingers they are, and a leave that must still stand at that moment. That save is its own, so
  // cancelling the edit here afterwards does not take the fingerprints back.
  enrolamiento.SetUsuario(iClave);
  enrolamiento.Autorizacion = autorizacion;
  ui::ExecModal(enrolamiento);
}

void TfrmPermisos::btnEliminarHuellasClick() {
  // A refusal of the engine (the privilege's reading, the removal) is told; the fingerprints
  // then stay as they were.
  Autoriza::TAutorizacion autorizacion{QStringLiteral("U04"), iUsuario};
  try {
    if (!PideAutorizacion(autorizacion) || iClave == 0) return;
    if (ui::MessageBox(QStringLiteral("Se eliminarán las huellas registradas del usuario seleccionado."),
                       QStringLiteral("Eliminar Huellas"), ui::MB_OKCANCEL | ui::MB_ICONERROR) != ui::IDOK)
      return;
    // Opened only after the question has been answered, so no transaction is held while the box
    // waits for the user.
    db::TTransaccion tr(dm::dmDatos->sqlBase);
    // The leave still stands: the question may have stayed open while it was taken away.
    Autoriza::ConfirmaAutorizacion(dm::dmDatos->sqlBase, autorizacion);
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("Delete From FingerUsuario"));
    q.SQL.Add(QStringLiteral("Where Usuario = :Usuario"));
    q.ParamByName(QStringLiteral("Usuario")).setAsInteger(iClave);
    q.ExecSQL();
    // The removal takes effect here and not with Guardar: cancelling the edit afterwards does not
    // bring the fingerprints back.
    tr.Commit();
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" Las huellas no se eliminaron."),
                   QStringLiteral("Eliminar Huellas"), ui::MB_OK | ui::MB_ICONERROR);
  } catch (const std::exception& e) {
    MuestraExcepcion(e);
  }
}

// The window lives only for this call, so each opening takes the current user again and starts
// from the stored data. Changes are saved by the window itself, and nothing is returned to the
// caller.
void AdministraUsuarios(QWidget* owner) {
  TfrmPermisos ventana(owner);
  ui::ExecModal(ventana);
}

}  // namespace Permisos
