/*
 * Identifies the person starting the program and holds the result in the dialog's fields until the
 * caller reads it. Construction builds the widgets, fills the user list and tries the fingerprint
 * engine; after that there are two ways in, the accept button with login and password, or a
 * completed finger sample. Both check against the database, fill the same user fields, set
 * bAcceso, log the access and close through accept(), which ends in done(). The window position is
 * read from the configuration file on showing and written back on closing. LoginsActivos and
 * MuestraExcepcion also serve the authorization dialog.
 */
#include "core/users/Acceso.h"

#include "platform/ui/Posicion.h"

#include "core/users/Credenciales.h"
#include "core/users/Huellas.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/ZDbError.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace Acceso {

bool bLectorHuellas = true;

namespace {

const QString kSeccion = QStringLiteral("Acceso");

void Error(const QString& texto) { ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR); }

} // namespace

void MuestraExcepcion(const std::exception& e) {
  // The cast sees the real type behind the reference, so a database failure is named as such in
  // the log and the box, and anything else is shown as a plain "Exception".
  const bool deBase = dynamic_cast<const db::EZDatabaseError*>(&e) != nullptr;
  const QString texto = (deBase ? QStringLiteral("EZDatabaseError") : QStringLiteral("Exception")) +
                        QStringLiteral(" Se provoco la excepción : ") + QString::fromUtf8(e.what());
  synlog::Log(synlog::sllError, texto);
  Error(texto);
}

QStringList LoginsActivos() {
  // Nothing is caught here: a failed query reaches the caller as an exception. With no active
  // users the result is an empty list.
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT login FROM usuarios"));
  q.SQL.Add(QStringLiteral("WHERE estatus = 'A'"));
  q.SQL.Add(QStringLiteral("ORDER BY login"));
  q.Open();
  QStringList logins;
  for (q.First(); !q.Eof(); q.Next()) logins << q.FieldByName(QStringLiteral("login")).AsString().trimmed();
  q.Close();
  return logins;
}

TfrmAcceso::TfrmAcceso(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmAcceso"));
  setWindowTitle(QStringLiteral("Ingrese su nombre de usuario para continuar..."));
  setModal(true);
  ui::AnchoParaTitulo(this);

  auto* layout = new QHBoxLayout(this);
  auto* izquierda = new QVBoxLayout();
  auto* imagen = new QLabel(this);
  imagen->setObjectName(QStringLiteral("imgAcceso"));
  imagen->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
  imagen->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  izquierda->addWidget(imagen);
  layout->addLayout(izquierda);

  auto* derecha = new QVBoxLayout();
  lblRazon = new QLabel(QStringLiteral("Por favor ingrese su usuario y contraseña para acceder al punto de venta:"), this);
  lblRazon->setObjectName(QStringLiteral("lblRazon"));
  lblRazon->setWordWrap(true);
  derecha->addWidget(lblRazon);

  auto* grid = new QGridLayout();
  auto* lblUsuario = new QLabel(QStringLiteral("Usuario:"), this);
  cmbUserName = new QComboBox(this);
  cmbUserName->setObjectName(QStringLiteral("cmbUserName"));
  // Editable, so a login can be typed even if it is not in the list; NoInsert keeps typed text
  // from becoming a list entry when Enter is pressed.
  cmbUserName->setEditable(true);
  cmbUserName->setInsertPolicy(QComboBox::NoInsert);
  lblUsuario->setBuddy(cmbUserName);
  auto* lblContra = new QLabel(QStringLiteral("Contraseña:"), this);
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  // Qt takes a character code here; 42 is the asterisk.
  txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  lblContra->setBuddy(txtPassword);
  grid->addWidget(lblUsuario, 0, 0);
  grid->addWidget(cmbUserName, 1, 0);
  grid->addWidget(lblContra, 2, 0);
  grid->addWidget(txtPassword, 3, 0);
  derecha->addLayout(grid);

  auto* botones = ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar);
  derecha->addLayout(botones);
  layout->addLayout(derecha, 1);

  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });

  // Must come after the widgets exist, because it fills cmbUserName, and before the test below,
  // because it is what creates the fingerprint control. Without a reader the pointer stays null
  // and nothing is added or connected.
  FormCreate();
  if (DPFPVerificationControl1) {
    izquierda->addWidget(DPFPVerificationControl1);
    connect(DPFPVerificationControl1, &fingerprint::TControlVerificacion::OnComplete, this,
            [this](const QByteArray& muestra) { DPFPVerificationControl1Complete(muestra); });
  }
  // Added last so that the picture and the fingerprint control, if there is one, stay together at
  // the top of the column.
  izquierda->addStretch();
  cmbUserName->setFocus();
}

TfrmAcceso::~TfrmAcceso() = default;

void TfrmAcceso::FormCreate() {
  cmbUserName->addItems(LoginsActivos());
  // Filling an empty combo box selects its first entry; clearing the index and the text makes the
  // user choose or type a login instead of starting with somebody else's.
  cmbUserName->setCurrentIndex(-1);
  cmbUserName->setEditText(QString());
  // The skin ([Config] SkinName) is the application's style sheet, already on every window.

  bLectorHuellas = true;
  // A missing engine is not an error: an exception and a null result both end with FVerificacion
  // empty, which turns the shared flag off and leaves the password as the way in.
  try {
    FVerificacion = fingerprint::Lector().CreaVerificacion();
  } catch (const std::exception&) {
    FVerificacion.reset();
  }
  if (!FVerificacion) bLectorHuellas = false;
  if (bLectorHuellas) DPFPVerificationControl1 = fingerprint::Lector().CreaControlVerificacion(this);
}

void TfrmAcceso::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimized
  // window. Skipping them keeps the dialog where the user has since moved it.
  if (!event->spontaneous()) RecuperaConfig();
}

void TfrmAcceso::RecuperaConfig() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const QString x = f.ReadString(kSeccion, QStringLiteral("Posx"), QString());
  const QString y = f.ReadString(kSeccion, QStringLiteral("Posy"), QString());
  // Both coordinates are needed; if either is missing the window keeps its default place. They are
  // read as text so that a missing key can be told from a stored 0.
  if (!x.isEmpty() && !y.isEmpty()) ui::MueveAPosicionGuardada(this, x.toInt(), y.toInt());
}

// accept() and reject() both pass through here, so the position is saved after a log-in and after
// a cancel alike. It is taken before QDialog::done, which hides the window and would make the
// isVisible test fail.
void TfrmAcceso::done(int result) {
  if (isVisible()) {
    try {
      ini::TIniFile f(rezConsts::ArchivoConfiguracion());
      f.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
      f.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
    } catch (const ini::EIniFileException&) {
      // A read-only config.ini must not keep anyone out.
    }
  }
  QDialog::done(result);
}

bool TfrmAcceso::ValidaDatos() {
  if (cmbUserName->currentText().isEmpty()) {
    Error(QStringLiteral("Introduzca el usuario"));
    cmbUserName->setFocus();
    return false;
  }
  if (txtPassword->text().isEmpty()) {
    Error(QStringLiteral("Introduzca su contraseña"));
    txtPassword->setFocus();
    return false;
  }
  return true;
}

void TfrmAcceso::btnAceptarClick() {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmAcceso.btnAceptarClick"));
  if (!ValidaDatos()) return;
  try {
    // Upper-cased before the lookup, and set before the outcome is known: after a failed attempt
    // it still holds what was typed, so the getters mean something only when AccesoConcedido() is
    // true.
    sUserLogin = cmbUserName->currentText().toUpper();
    db::TZQuery q(&dm::dmDatos->sqlBase);
    Credenciales::TUsuario usuario;
    // Receives the password in its stored form, needed further down to decide whether it must be
    // rewritten.
    QString guardada;
    const Credenciales::TResultado resultado =
        Credenciales::VerificaCredenciales(q, sUserLogin, txtPassword->text(), usuario, &guardada);
    if (resultado == Credenciales::crUsuarioNoRegistrado) {
      Error(QStringLiteral("Usuario no registrado"));
      cmbUserName->setFocus();
      cmbUserName->lineEdit()->selectAll();
      return;
    }
    UserType = usuario.Tipo;
    if (resultado == Credenciales::crContraseniaIncorrecta) {
      Error(QStringLiteral("Contraseña incorrecta"));
      txtPassword->setFocus();
      txtPassword->selectAll();
      return;
    }
    iUserCve = usuario.Clave;
    sUserName = usuario.Nombre;
    // Granted before the rewrite below, whose failure is only logged and does not undo the log-in.
    bAcceso = true;
    // A password still stored enciphered becomes a hash now that it is known to be right
    // (unless it was changed meanwhile: then the new one stays as it is).
    if (Credenciales::EsFormaAntigua(guardada)) {
      try {
        Credenciales::GuardaContraseniaVigente(dm::dmDatos->sqlBase, usuario.Clave, guardada, txtPassword->text(),
                                               txtPassword->text());
      } catch (const std::exception& e) {
        // The user is who he says; the rewrite is tried again at the next log-in.
        synlog::Log(synlog::sllWarning,
                    QStringLiteral("No se pudo actualizar la contraseña de %1: %2").arg(sUserLogin, QString::fromUtf8(e.what())));
      }
    }
  } catch (const std::exception& e) {
    MuestraExcepcion(e);
    return;
  }
  synlog::Log(synlog::sllUserAuth, QStringLiteral("Acceso de %1 por contraseña").arg(sUserLogin));
  accept();
}

void TfrmAcceso::DPFPVerificationControl1Complete(const QByteArray& muestra) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmAcceso.DPFPVerificationControl1Complete"));
  if (!FVerificacion) return;
  try {
    const auto activo = Huellas::BuscaUsuarioPorHuella(dm::dmDatos->sqlBase, *FVerificacion, muestra);
    // No active user matched: the dialog stays open without a message, so the finger can be tried
    // again or the password typed.
    if (!activo) return;
    UserType = activo->Tipo;
    iUserCve = activo->Clave;
    sUserName = activo->Nombre;
    // Taken from the matched record, not from the combo box, which may be empty or show another
    // login.
    sUserLogin = activo->Login;
    bAcceso = true;
  } catch (const std::exception& e) {
    MuestraExcepcion(e);
    return;
  }
  synlog::Log(synlog::sllUserAuth, QStringLiteral("Acceso de %1 por huella").arg(sUserLogin));
  accept();
}

} // namespace Acceso
