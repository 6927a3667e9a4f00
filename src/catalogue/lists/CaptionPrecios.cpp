/*
 * Lets the user rename price levels 2 to 4 and switch them on or off, with config.ini as the
 * store. CargaTitulos reads the stored values into SaveConfig and from there into the fields; that
 * copy stays as read and later tells what has changed. Accepting runs ValidaTitulos, GuardaTitulos
 * and done in that order, and a refused name or a failed write stops the chain with the dialog
 * still open. The window position goes its own way: FormClose stores it when the dialog ends, also
 * after Cancel.
 */
#include "catalogue/lists/CaptionPrecios.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace CaptionPrecios {

namespace {

const QString kSeccion = QStringLiteral("CaptionPrecios");

using rezFunc::Recorta;

// Clave("CaptionPrecio", 2) gives "CaptionPrecio2"; Clave("Precio", 2) with "Active" appended
// gives "Precio2Active". Loading and saving both build their keys here, so the two cannot drift
// apart.
QString Clave(const char* nombre, int nivel) { return QLatin1String(nombre) + QString::number(nivel); }

} // namespace

TfrmCaptionPrecios::TfrmCaptionPrecios(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmCaptionPrecios"));
  setWindowTitle(QStringLiteral("Títulos de Precios"));

  auto* rejilla = new QGridLayout;
  // Builds one row of the grid. edit and check are references to the member pointers, so the call
  // sets the members themselves; they are null until their row has been built.
  auto fila = [&](int n, const QString& etiqueta, QLineEdit*& edit, QCheckBox*& check, const char* nEdit, const char* nCheck) {
    edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(nEdit));
    check = new QCheckBox(QStringLiteral("Activo"), this);
    check->setObjectName(QLatin1String(nCheck));
    auto* label = new QLabel(etiqueta, this);
    label->setBuddy(edit);
    rejilla->addWidget(label, n, 0);
    rejilla->addWidget(edit, n, 1);
    rejilla->addWidget(check, n, 2);
  };
  fila(0, QStringLiteral("Precio 1:"), txtPrecio1, chkPrecio1, "txtPrecio1", "chkPrecio1");
  fila(1, QStringLiteral("Precio 2:"), txtPrecio2, chkPrecio2, "txtPrecio2", "chkPrecio2");
  fila(2, QStringLiteral("Precio 3:"), txtPrecio3, chkPrecio3, "txtPrecio3", "chkPrecio3");
  fila(3, QStringLiteral("Precio 4:"), txtPrecio4, chkPrecio4, "txtPrecio4", "chkPrecio4");
  // Level 1 is always the public price, in use.
  txtPrecio1->setText(QStringLiteral("Precio Público"));
  // Locked because level 1 has no place in SaveConfig: it is neither checked nor written, so a
  // change typed here would be lost.
  txtPrecio1->setEnabled(false);
  chkPrecio1->setChecked(true);
  chkPrecio1->setEnabled(false);

  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(rejilla);
  layout->addLayout(botones);

  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });

  // Comes last because CargaTitulos writes into the edits and boxes created above.
  FormCreate();
}

TfrmCaptionPrecios::~TfrmCaptionPrecios() = default;

void TfrmCaptionPrecios::FormCreate() { CargaTitulos(); }

void TfrmCaptionPrecios::CargaTitulos() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  // The position is kept as read, not as the window ends up after the move; FormClose compares
  // against these numbers.
  SaveConfig.Posy = f.ReadInteger(kSeccion, QStringLiteral("Posy"), 100);
  SaveConfig.Posx = f.ReadInteger(kSeccion, QStringLiteral("Posx"), 100);
  ui::MueveAPosicionGuardada(this, SaveConfig.Posx, SaveConfig.Posy);

  // A missing key yields the default, and the default lands in SaveConfig too. Accepting an
  // untouched "Precio 2" therefore writes no key.
  SaveConfig.CaptionPrecio2 = f.ReadString(kSeccion, Clave("CaptionPrecio", 2), QStringLiteral("Precio 2"));
  SaveConfig.CaptionPrecio3 = f.ReadString(kSeccion, Clave("CaptionPrecio", 3), QStringLiteral("Precio 3"));
  SaveConfig.CaptionPrecio4 = f.ReadString(kSeccion, Clave("CaptionPrecio", 4), QStringLiteral("Precio 4"));
  txtPrecio2->setText(SaveConfig.CaptionPrecio2);
  txtPrecio3->setText(SaveConfig.CaptionPrecio3);
  txtPrecio4->setText(SaveConfig.CaptionPrecio4);

  SaveConfig.Precio2Active = f.ReadBool(kSeccion, Clave("Precio", 2) + QStringLiteral("Active"), false);
  SaveConfig.Precio3Active = f.ReadBool(kSeccion, Clave("Precio", 3) + QStringLiteral("Active"), false);
  SaveConfig.Precio4Active = f.ReadBool(kSeccion, Clave("Precio", 4) + QStringLiteral("Active"), false);
  chkPrecio2->setChecked(SaveConfig.Precio2Active);
  chkPrecio3->setChecked(SaveConfig.Precio3Active);
  chkPrecio4->setChecked(SaveConfig.Precio4Active);
}

// Goes through levels 2, 3 and 4 in order and stops at the first bad one, so the user gets one
// message at a time with the focus in the field it speaks of. A level that is switched off needs a
// valid name as well.
bool TfrmCaptionPrecios::ValidaTitulos() {
  // An empty text is refused; blanks pass and are stored trimmed (as an empty name). A name
  // with characters config.ini cannot hold is refused too: it would be stored changed.
  const std::pair<QLineEdit*, int> campos[] = {{txtPrecio2, 2}, {txtPrecio3, 3}, {txtPrecio4, 4}};
  for (const auto& [edit, nivel] : campos) {
    QString mensaje;
    if (edit->text().isEmpty())
      mensaje = QStringLiteral("El nombre del tipo de Precio %1 no puede ir vacío, escriba un nombre válido.").arg(nivel);
    else if (const QString faltan = ini::unmappableCp1252(Recorta(edit->text())); !faltan.isEmpty())
      mensaje = QStringLiteral("El nombre del tipo de Precio %1 tiene caracteres que no se pueden guardar en la "
                               "configuración: %2. Cámbielos o quítelos.")
                    .arg(nivel)
                    .arg(faltan);
    if (!mensaje.isEmpty()) {
      ui::MessageBox(mensaje, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
      edit->setFocus();
      return false;
    }
  }
  return true;
}

// Writes the differences from SaveConfig: with caption 2 changed from "Precio 2" to "Mayoreo" and
// the rest untouched, CaptionPrecio2 is the one key written. SaveConfig is not updated here, so
// after a failed write a second "Aceptar" finds the same differences and writes them again,
// including those that had already gone through.
void TfrmCaptionPrecios::GuardaTitulos() {
  ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const std::tuple<QLineEdit*, QString, QCheckBox*, bool, int> niveles[] = {
      {txtPrecio2, SaveConfig.CaptionPrecio2, chkPrecio2, SaveConfig.Precio2Active, 2},
      {txtPrecio3, SaveConfig.CaptionPrecio3, chkPrecio3, SaveConfig.Precio3Active, 3},
      {txtPrecio4, SaveConfig.CaptionPrecio4, chkPrecio4, SaveConfig.Precio4Active, 4}};
  for (const auto& [edit, caption, check, activo, nivel] : niveles) {
    // Read back as typed by every window, quotes included.
    if (edit->text() != caption) f.WriteText(kSeccion, Clave("CaptionPrecio", nivel), Recorta(edit->text()));
    if (check->isChecked() != activo) f.WriteBool(kSeccion, Clave("Precio", nivel) + QStringLiteral("Active"), check->isChecked());
  }
}

void TfrmCaptionPrecios::btnAceptarClick() {
  if (!ValidaTitulos()) return;
  try {
    GuardaTitulos();
  } catch (const ini::EIniFileException&) {
    // The dialog stays open with what was typed, to save again once the file can be written.
    ui::MessageBox(QStringLiteral("No se pudo escribir la configuración en %1: revise que el archivo y su carpeta "
                                  "permitan escribir y vuelva a guardar.")
                       .arg(rezConsts::ArchivoConfiguracion()),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  done(ui::mrOk);
}

// "Aceptar" calls this directly, while "Cancelar" and Escape arrive through reject(). FormClose
// has to run before QDialog::done, which hides the window; a dialog that was not on screen stores
// no position.
void TfrmCaptionPrecios::done(int result) {
  if (isVisible()) FormClose();
  // Escape and the close box end like "Cancelar".
  QDialog::done(result == QDialog::Rejected ? ui::mrCancel : result);
}

// Both coordinates are written when either has moved: read as 100, 100 and closed at x 240, y 100,
// it stores Posy 100 and Posx 240. An unmoved window leaves the file alone.
void TfrmCaptionPrecios::FormClose() {
  if (y() == SaveConfig.Posy && x() == SaveConfig.Posx) return;
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
    f.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the dialog open.
  }
}

} // namespace CaptionPrecios
