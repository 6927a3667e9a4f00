#pragma once
// User administration: users, their menu permissions (table permisos, laid out as
// MenuPermisos says) and their privileges (table privilegios), their fingerprints, and
// the repair of the administrator ADMIN.
//
// Every save runs in one transaction: a user's row, its permisos and its privilegios are
// written together or not at all, so a failure midway leaves the former rights intact.
#include "core/users/Vigencia.h"
#include "core/users/MenuPermisos.h"
#include "platform/money/Currency.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

namespace db {
class TZConnection;
}

namespace Permisos {

// --- Field auto-advance shared by the user windows --------------------------------------

// The Windows virtual-key code of a key event (letters 65..90, digits 48..57, keypad
// digits 96..105, F1..F11 112..122, End 35, Home 36, arrows 37..40, ...); 0 for keys
// with no code below 123.
int CodigoTecla(const QKeyEvent* event);
// On release of a key whose code is above 29 and at most 122, other than End, Home and
// the arrows: when the field's text is as long as maxLength, the focus moves to the next
// control. Answers whether it moved.
bool Salta(QLineEdit* edit, const QKeyEvent* event, int maxLength);

// --- Saving a user ----------------------------------------------------------------------

// A user as the window saves him.
struct TUsuario {
  int Clave = 0;   // 0: a new user
  QString Login;   // upper case
  QString Nombre, Calle, Colonia, Localidad, Estado, Telefono, CP;
  QString ContraCifrada;   // empty on a change: the stored password stays
  money::Currency Descuento, Comision, SueldoDiario;
  QString Estatus;   // "A" or "I"
  QList<MenuPermisos::TPermisoMenu> Permisos;
  QStringList Privilegios;   // the granted codes
  // On a change: the user as he was loaded (row and rights), compared under lock with what
  // is stored at the save.
  QString EstadoCargado;
  // On a change with a new password: usuarios.contra as loaded, compared the same way.
  QString ContraCargada;
};

// A save refused because another user has the login.
class EUsuarioRepetido : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
// A save refused because another workstation changed or deleted the user meanwhile.
class EUsuarioCambiado : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The user who administers (the one the window was opened by) is no longer an active user,
// or no longer granted the menu option that opens the window, as stored when a command of the
// window stores. what() is the message for him; nothing was stored.
class EAdministradorRetirado : public std::runtime_error {
public:
  explicit EAdministradorRetirado(bool activo);
};

// Inside the caller's transaction: iAdministrador, read under his row's lock, must still be an
// active user granted "Usuarios y permisos" (it hangs in Sistema, Herramientas, and follows that
// option's bit); otherwise EAdministradorRetirado. The window may stay open a long while: a user
// deactivated or deprived of it meanwhile must not go on writing users and rights (his own
// among them).
void VerificaAdministrador(db::TZConnection& conn, int32_t iAdministrador);

// Writes the user's row, permisos and privilegios on conn, all or nothing (joining a
// transaction the caller has open), in the name of the administering user iAdministrador
// (VerificaAdministrador), and answers his key (a new one from the insert). The
// logins are checked as committed under the lock of every user row, which every save of a
// user takes first: two workstations saving the same login at once are served one after the
// other, and the second is refused with EUsuarioRepetido.
int GuardaUsuario(db::TZConnection& conn, const TUsuario& usuario, int32_t iAdministrador);

// "Actualizar Privilegios": creates ADMIN (password "quilt") when there is none, under the
// same lock, and rewrites his permissions and privileges with every item and code granted.
// It asks nothing of the user who presses it: it is how a shop gets its administrator back
// (missing, or with his rows damaged), and it gives nothing to anyone but ADMIN.
void ReparaAdministrador(db::TZConnection& conn);

// --- The window ---------------------------------------------------------------------------

// Opening the window from a menu command: created, shown modally and freed.
//   Permisos::TfrmPermisos dlg(this);
//   ui::ExecModal(dlg);
// The privilege list it grants from is Autoriza::ListaPrivilegios().
class TfrmPermisos : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPermisos(QWidget* owner = nullptr);
  ~TfrmPermisos() override;

  // The description of a privilege code; works on a window that is never shown.
  QString BuscaAutoriza(const QString& sTipo);

  // Mode the window is in: "Consulta", "Insertar" or "Modificar".
  QString Modo() const { return sModo; }
  // Key of the user shown; 0 while a new user is being entered.
  int ClaveUsuario() const { return iClave; }

  QListWidget* lstUsuarios = nullptr;
  QTabWidget* pgeGeneral = nullptr;
  QWidget* tabUsuario = nullptr;
  QWidget* tabPermisos = nullptr;
  QWidget* tabPrivilegios = nullptr;

  QGroupBox* grpEntrada = nullptr;
  QComboBox* cmbEstatus = nullptr;
  QLineEdit* txtUsuario = nullptr;
  QLineEdit* txtContra = nullptr;
  QLineEdit* txtRepiteContra = nullptr;
  QLineEdit* txtNombre = nullptr;
  QLineEdit* txtComision = nullptr;
  QLineEdit* txtSueldoDiario = nullptr;
  QGroupBox* grpPersonales = nullptr;
  QLineEdit* txtCalle = nullptr;
  QLineEdit* txtColonia = nullptr;
  QLineEdit* txtLocalidad = nullptr;
  QLineEdit* txtEstado = nullptr;
  QLineEdit* txtCP = nullptr;
  QLineEdit* txtTelefono = nullptr;
  QPushButton* btnAsignarHuellas = nullptr;
  QPushButton* btnEliminarHuellas = nullptr;

  // Page "Permisos": one group check box and one panel of option check boxes per menu
  // group, in MenuPermisos order. Each option box carries its bit in the property "valor".
  QWidget* pnlMenus = nullptr;
  QWidget* pnlGeneral = nullptr;
  QList<QCheckBox*> chkGrupos;
  QList<QWidget*> pnlGrupos;
  QList<QList<QCheckBox*>> chkOpciones;

  QGroupBox* grpPrivilegios = nullptr;
  QListWidget* lstPrivTotal = nullptr;
  QListWidget* lstPrivOtor = nullptr;
  QPushButton* btnDer = nullptr;
  QPushButton* btnIzq = nullptr;
  QPushButton* btndertodos = nullptr;
  QPushButton* btnizqtodos = nullptr;
  QLineEdit* txtDescuento = nullptr;

  QPushButton* btnInsertar = nullptr;
  QPushButton* btnEliminar = nullptr;
  QPushButton* btnModificar = nullptr;
  QPushButton* btnGuardar = nullptr;
  QPushButton* btnCancelar = nullptr;
  QPushButton* btnSalir = nullptr;
  QPushButton* btnUpdateRules = nullptr;

  void done(int result) override;

  // The commands, as the buttons run them.
  void btnInsertarClick();
  void btnModificarClick();
  void btnEliminarClick();
  void btnGuardarClick();
  void btnCancelarClick();
  void btnUpdateRulesClick();
  void btnAsignarHuellasClick();
  void btnEliminarHuellasClick();
  void lstUsuariosClick();

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CargaPrivilegios();
  void CargaUsuarios();
  // Loads the selected user; false when he is not stored (any more).
  bool CargaUsuario();
  // Loads the selected user as stored now; false after telling a failure or that another
  // workstation deleted him (the list then read again).
  bool CargaSeleccionado();
  void LimpiaCampos();
  // After a failed reading: no user shown, no key, nothing granted on screen.
  void OlvidaUsuario();
  // The list entry of the user shown (iClave) takes the login he has as stored now: renamed at
  // another workstation, he is found again under it rather than taken for deleted.
  void RenombraMostrado();
  void AplicaModo();
  void HabilitaEdicion(bool editable);
  void HabilitaControlesAdministrador();
  void ActualizaBotonesHuellas();
  void grupoClick(int grupo);
  void MuevePrivilegio(QListWidget* origen, QListWidget* destino);
  void MueveTodos(QListWidget* origen, QListWidget* destino);
  bool FallaValidacion(const QString& mensaje, QLineEdit* campo);
  QString LoginSeleccionado() const;
  void SeleccionaLogin(const QString& login);
  // Asks privilege autorizacion.Tipo for the logged-in user; true when held or granted, and
  // then autorizacion.Usuario is the user whose privilege gave the leave.
  bool PideAutorizacion(Autoriza::TAutorizacion& autorizacion);
  // A command refused because its user may no longer administer: told, and the window closes.
  void RetiraAdministrador(const EAdministradorRetirado& e);

  int iClave = 0;
  int TipoUsuario = 0;
  QString sModo;
  QString sUsuario;
  int iUsuario = 0;
  QPoint posInicial_;
  // The user shown as stored when loaded (row and rights); a save of changes compares it,
  // under lock, with what is stored then.
  QString FEstadoCargado;
  QString FContraCargada;
};

// The menu command's work: the window, modal, owned by owner, freed on return.
void AdministraUsuarios(QWidget* owner);

}  // namespace Permisos
