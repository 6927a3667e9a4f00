#include "core/users/Contrasenia.h"

#include "core/users/Acceso.h"
#include "core/users/Credenciales.h"
#include "core/users/Permisos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace Contrasenia {

namespace {
const QString kSeccion = QStringLiteral("Contraseña");
}  // namespace

TfrmContrasenia::TfrmContrasenia(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmContrasenia"));
  setWindowTitle(QStringLiteral("Cambiar contraseña"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  layout->addLayout(form);
  auto edit = [&](const QString& caption, const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    auto* label = new QLabel(caption, this);
    label->setBuddy(e);
    form->addRow(label, e);
    return e;
  };
  txtUsuario = edit(QStringLiteral("Usuario:"), "txtUsuario");
  txtUsuario->setReadOnly(true);
  txtUsuario->setFocusPolicy(Qt::ClickFocus);
  txtContra = edit(QStringLiteral("Contraseña:"), "txtContra");
  txtContraNueva = edit(QStringLiteral("Nueva:"), "txtContraNueva");
  txtContraRepite = edit(QStringLiteral("Repetir:"), "txtContraRepite");
  for (QLineEdit* e : {txtContra, txtContraNueva, txtContraRepite}) {
    e->setEchoMode(QLineEdit::Password);
    e->installEventFilter(this);
  }

  auto* botones = ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar);
  layout->addLayout(botones);
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });

  RecuperaConfig();
}

void TfrmContrasenia::RecuperaConfig() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const QString x = f.ReadString(kSeccion, QStringLiteral("Posx"), QString());
  const QString y = f.ReadString(kSeccion, QStringLiteral("Posy"), QString());
  if (!x.isEmpty() && !y.isEmpty()) ui::MueveAPosicionGuardada(this, x.toInt(), y.toInt());
}

void TfrmContrasenia::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  txtContra->clear();
  txtContraNueva->clear();
  txtContraRepite->clear();
  txtContra->setFocus();
}

void TfrmContrasenia::done(int result) {
  if (isVisible()) {
    try {
      ini::TIniFile f(rezConsts::ArchivoConfiguracion());
      f.WriteInteger(kSeccion, QStringLiteral("Posx"), pos().x());
      f.WriteInteger(kSeccion, QStringLiteral("Posy"), pos().y());
    } catch (const ini::EIniFileException&) {
      // A read-only config.ini must not keep the window open.
    }
  }
  QDialog::done(result);
}

bool TfrmContrasenia::eventFilter(QObject* watched, QEvent* event) {
  // These fields have no length limit of their own (0), so a key moves the focus on only
  // while the field is empty.
  if (event->type() == QEvent::KeyRelease) {
    if (auto* e = qobject_cast<QLineEdit*>(watched)) Permisos::Salta(e, static_cast<QKeyEvent*>(event), 0);
  }
  return QDialog::eventFilter(watched, event);
}

bool TfrmContrasenia::Falla(const QString& mensaje, QLineEdit* campo) {
  campo->setFocus();
  ui::MessageBox(mensaje, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  return true;
}

void TfrmContrasenia::btnAceptarClick() {
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmContrasenia.btnAceptarClick"));
  if (txtContra->text().isEmpty() && Falla(QStringLiteral("Introduce la contraseña"), txtContra)) return;

  // A user deleted or deactivated since he logged in has no password to change.
  bool correcta = false;
  QString guardada;
  try {
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.setText(QStringLiteral("SELECT contra FROM usuarios WHERE clave = :clave AND estatus = 'A'"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(iUsuario);
    q.Open();
    if (!q.Eof()) {
      guardada = q.Fields(0).AsString();
      correcta = Credenciales::ContraseniaCorrecta(guardada, txtContra->text());
    }
    q.Close();
  } catch (const std::exception& e) {
    Acceso::MuestraExcepcion(e);
    return;
  }
  if (!correcta && Falla(QStringLiteral("La contraseña no es correcta"), txtContra)) return;
  // The password is stored trimmed and the log-in compares what is typed: blanks alone are no
  // password, and blanks at its ends could never be typed again.
  const QString nueva = txtContraNueva->text();
  if (nueva.trimmed().isEmpty() && Falla(QStringLiteral("Introduce la nueva contraseña"), txtContraNueva)) return;
  if (txtContraRepite->text().isEmpty() && Falla(QStringLiteral("Repite la contraseña"), txtContraRepite)) return;
  if (nueva.trimmed() != nueva &&
      Falla(QStringLiteral("La contraseña no puede empezar ni terminar con espacios"), txtContraNueva))
    return;
  if (txtContraNueva->text().length() < 6 &&
      Falla(QStringLiteral("La contraseña debe de ser de al menos 6 caracteres"), txtContraNueva))
    return;
  if (txtContraNueva->text() != txtContraRepite->text() &&
      Falla(QStringLiteral("Las contraseñas no coinciden"), txtContraNueva))
    return;

  // Stored as a salted hash, whatever kind the old one was, and only while the current
  // password is still the one typed: changed meanwhile at another till, it is no longer
  // correct. A refused change is told and the window stays, with what was typed.
  bool vigente = false;
  try {
    vigente = Credenciales::GuardaContraseniaVigente(dm::dmDatos->sqlBase, iUsuario, guardada, txtContra->text(),
                                                     txtContraNueva->text());
  } catch (const std::exception& e) {
    Acceso::MuestraExcepcion(e);
    return;
  }
  if (!vigente && Falla(QStringLiteral("La contraseña no es correcta"), txtContra)) return;
  ui::MessageBox(QStringLiteral("La contraseña se ha cambiado con éxito"), QStringLiteral("Aviso"),
                 ui::MB_OK | ui::MB_ICONINFORMATION);
  accept();
}

void CambiaContrasenia(QWidget* owner, int32_t iClave, const QString& login) {
  TfrmContrasenia ventana(owner);
  ventana.iUsuario = iClave;
  ventana.txtUsuario->setText(login);
  ui::ExecModal(ventana);
}

}  // namespace Contrasenia
