/*
 * Loads the connection kept in one config.ini section into a dialog, writes it back, and can
 * return the section to an earlier state. Showing the dialog fills the boxes; "Aceptar" checks
 * them, stores them and only then closes; done() keeps the window position on the way out. Dialog
 * and TConexionGuardada share nothing but the file, which every step opens anew. The section name
 * must be set before showing, and a TConexionGuardada must be built before the dialog writes.
 */
#include "core/data/BaseDato.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace BaseDato {

// Without the port box edtPuerto stays null, and the code that loads, checks and stores the values
// tests for that.
TfrmBaseDatos::TfrmBaseDatos(QWidget* owner) : TfrmBaseDatos(owner, false) {}

// Only builds and wires the widgets. The section name is not needed yet: values come in with
// FormShow.
TfrmBaseDatos::TfrmBaseDatos(QWidget* owner, bool conPuerto) : QDialog(owner) {
  setObjectName(QStringLiteral("frmBaseDatos"));
  setWindowTitle(QStringLiteral("Base de datos"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  layout->addLayout(grid);

  auto addEdit = [&](int row, const QString& caption, const char* name) {
    auto* label = new QLabel(caption, this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
  };
  edtServidor = addEdit(0, QStringLiteral("Servidor:"), "edtServidor");
  edtUsuario = addEdit(1, QStringLiteral("Usuario:"), "edtUsuario");
  edtContra = addEdit(2, QStringLiteral("Contraseña:"), "edtContra");
  edtContra->setEchoMode(QLineEdit::Password);
  // The port box pushes the rest down: the base label and its box take rows 3 and 4 without it, 4
  // and 5 with it.
  int row = 3;
  if (conPuerto) {
    edtPuerto = addEdit(row++, QStringLiteral("Puerto:"), "edtPuerto");
  }
  auto* lblBase = new QLabel(QStringLiteral("Ubicación de la Base de datos:"), this);
  grid->addWidget(lblBase, row++, 0, 1, 2);
  edtBase = new QLineEdit(this);
  edtBase->setObjectName(QStringLiteral("edtBase"));
  lblBase->setBuddy(edtBase);
  btnBuscar = new QPushButton(QStringLiteral("Buscar"), this);
  btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
  auto* baseRow = new QHBoxLayout();
  baseRow->addWidget(edtBase, 1);
  baseRow->addWidget(btnBuscar);
  grid->addLayout(baseRow, row++, 0, 1, 2);

  rbLocal = new QRadioButton(QStringLiteral("Servidor local"), this);
  rbLocal->setObjectName(QStringLiteral("rbLocal"));
  rbRemoto = new QRadioButton(QStringLiteral("Servidor remoto"), this);
  rbRemoto->setObjectName(QStringLiteral("rbRemoto"));
  auto* grupo = new QButtonGroup(this);
  grupo->addButton(rbLocal);
  grupo->addButton(rbRemoto);
  auto* radios = new QHBoxLayout();
  radios->addWidget(rbLocal);
  radios->addWidget(rbRemoto);
  layout->addLayout(radios);

  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  layBotones = new QHBoxLayout();
  layBotones->addStretch();
  layBotones->addWidget(btnAceptar);
  layBotones->addWidget(btnCancelar);
  layout->addLayout(layBotones);

  // The two radio buttons exclude each other, so watching rbLocal alone reports a change in either
  // direction.
  connect(rbLocal, &QRadioButton::toggled, this, [this] { AplicaTipoConexion(); });
  connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// Needs both coordinates: with one key missing the dialog stays where it is. FTipoBase must
// already be set.
void TfrmBaseDatos::RestauraPosicion() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  if (f.ValueExists(FTipoBase, QStringLiteral("Posx")) && f.ValueExists(FTipoBase, QStringLiteral("Posy"))) {
    ui::MueveAPosicionGuardada(this, f.ReadInteger(FTipoBase, QStringLiteral("Posx"), x()), f.ReadInteger(FTipoBase, QStringLiteral("Posy"), y()));
  }
}

void TfrmBaseDatos::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, such as a restored minimised window; loading
  // again then would throw away what the user has typed.
  if (!event->spontaneous()) FormShow();
}

void TfrmBaseDatos::FormShow() {
  if (RestauraPosicionAlMostrar()) RestauraPosicion();
  // Taken after the restore, so that done() measures only the user's own move.
  posInicial_ = pos();
  // A dialog shown a second time must not keep the true of an earlier "Aceptar".
  bAceptar = false;

  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  edtServidor->setText(f.ReadString(FTipoBase, QStringLiteral("Servidor"), QString()));
  edtUsuario->setText(f.ReadString(FTipoBase, QStringLiteral("Usuario"), QString()));
  edtBase->setText(f.ReadString(FTipoBase, QStringLiteral("Base"), QString()));
  if (edtPuerto) edtPuerto->setText(f.ReadString(FTipoBase, QStringLiteral("Puerto"), QStringLiteral("3050")));

  // Emptied first, so a section without "Contra" does not show the password of an earlier showing.
  edtContra->clear();
  if (f.ValueExists(FTipoBase, QStringLiteral("Contra"))) {
    const QString cifrada = f.ReadString(FTipoBase, QStringLiteral("Contra"), QString());
    // A password that cannot be deciphered does not stop the loading: the box stays empty,
    // ContraIlegible decides whether to tell the user, and "Aceptar" refuses until one is typed.
    try {
      edtContra->setText(rezFunc::DescifraTexto(cifrada, rezFunc::ObtieneLlaveConexion()));
    } catch (const std::exception& e) {
      edtContra->clear();
      ContraIlegible(QString::fromUtf8(e.what()));
    }
  }

  // Only the exact text "Local" means local; a missing key reads as empty and so selects remote.
  const bool local = f.ReadString(FTipoBase, QStringLiteral("Conexion"), QString()) == QLatin1String("Local");
  rbLocal->setChecked(local);
  // An exclusive group ignores unchecking its checked button, so on a later showing it is this
  // call that moves the choice from local to remote.
  rbRemoto->setChecked(!local);
  // Called directly because toggled fires only on a change: on a first showing with a remote
  // server rbLocal stays unchecked and no signal comes.
  AplicaTipoConexion();
}

// Local replaces whatever server was typed with "localhost" and locks the box. Remote unlocks it
// but leaves the text, so "localhost" stays until it is typed over.
void TfrmBaseDatos::AplicaTipoConexion() {
  if (rbLocal->isChecked()) {
    edtServidor->setEnabled(false);
    btnBuscar->setEnabled(true);
    edtServidor->setText(QStringLiteral("localhost"));
  } else {
    edtServidor->setEnabled(true);
    btnBuscar->setEnabled(false);
  }
}

void TfrmBaseDatos::btnBuscarClick() {
  // Opens in the folder of the current path: /datos for /datos/ventas.fdb.
  QFileDialog dlg(this, QString(), QFileInfo(edtBase->text()).absolutePath(),
                  QStringLiteral("Base de datos de Interbase/Firebird (*.gdb *.fdb)"));
  dlg.setObjectName(QStringLiteral("dlgAbrir"));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  if (ui::ExecModal(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
    edtBase->setText(dlg.selectedFiles().constFirst());
  }
}

// Works in three stages: empty boxes, text the file cannot hold, then the writing. A failure in
// any of them returns with the dialog open and bAceptar still false.
void TfrmBaseDatos::btnAceptarClick() {
  struct Campo {
    QLineEdit* edit;
    const char* mensaje;
  };
  // The order here decides which empty box is reported first. A locked server box passes, since
  // AplicaTipoConexion has filled it.
  const Campo campos[] = {
      {edtServidor, "Introduce el servidor donde se encuentran las bases de datos"},
      {edtUsuario, "Introduce un usuario válido para las bases de datos"},
      {edtContra, "Introduce una contraseña válida para el usuario"},
      {edtBase, "Introduce la ruta de la base de datos ventas"},
  };
  for (const Campo& c : campos) {
    if (c.edit->text().isEmpty()) {
      ui::MessageBox(QString::fromUtf8(c.mensaje), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
      c.edit->setFocus();
      return;
    }
  }
  // config.ini keeps Windows-1252 text, one value a line: a text it cannot keep as typed is
  // refused before any key is written, so the section never holds a mix of old and new values.
  struct Texto {
    QLineEdit* edit;
    const char* campo;
  };
  const Texto textos[] = {
      {edtServidor, "Servidor"}, {edtUsuario, "Usuario"}, {edtContra, "Contraseña"},
      {edtPuerto, "Puerto"},     {edtBase, "Ubicación de la Base de datos"},
  };
  for (const Texto& t : textos) {
    // The list serves both forms of the dialog; edtPuerto is null in the one without a port.
    if (!t.edit) continue;
    const QString texto = t.edit->text();
    const QString campo = QString::fromUtf8(t.campo);
    // Empty when every character fits Windows-1252: "Peña" passes, "Łukasz" is refused for its Ł.
    // Line breaks do fit that code page, hence their separate test.
    const QString faltan = ini::unmappableCp1252(texto);
    QString problema;
    if (texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r')))
      problema = QStringLiteral("El texto de \"%1\" no puede tener saltos de línea: escríbalo en un solo renglón.").arg(campo);
    else if (!faltan.isEmpty() && t.edit == edtContra)
      // The password's characters are not shown on the screen.
      problema = QStringLiteral("La contraseña tiene caracteres que no se pueden guardar en la configuración. "
                                "Cámbielos o quítelos.");
    else if (!faltan.isEmpty())
      problema = QStringLiteral("El texto de \"%1\" tiene caracteres que no se pueden guardar en la configuración: "
                                "%2. Cámbielos o quítelos.")
                     .arg(campo, faltan);
    if (problema.isEmpty()) continue;
    ui::MessageBox(problema, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    t.edit->setFocus();
    return;
  }
  // Accepted only once stored: the callers connect with what config.ini holds.
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(FTipoBase, QStringLiteral("Servidor"), edtServidor->text());
    f.WriteString(FTipoBase, QStringLiteral("Usuario"), edtUsuario->text());
    // Must use the same key FormShow deciphers with, or the next showing could not read the
    // password back.
    f.WriteString(FTipoBase, QStringLiteral("Contra"),
                  rezFunc::CifraTextoIni(edtContra->text(), rezFunc::ObtieneLlaveConexion()));
    f.WriteString(FTipoBase, QStringLiteral("Base"), edtBase->text());
    if (edtPuerto) f.WriteString(FTipoBase, QStringLiteral("Puerto"), edtPuerto->text());
    // FormShow compares with this same "Local"; the two texts must change together.
    f.WriteString(FTipoBase, QStringLiteral("Conexion"),
                  rbLocal->isChecked() ? QStringLiteral("Local") : QStringLiteral("Remota"));
  } catch (const ini::EIniFileException& e) {
    ui::MessageBox(QStringLiteral("No se pudo guardar la conexión en config.ini: ") + e.message(), QStringLiteral("Error"),
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // Set before accept(), which closes the dialog and signals its end, so whoever reacts to that
  // already reads true.
  bAceptar = true;
  accept();
}

// accept(), reject(), Esc and the window's close button all pass through here. A dialog that was
// never shown has no starting position to compare with, and without a section name there is
// nowhere to write.
void TfrmBaseDatos::done(int result) {
  // The position is kept whatever way the dialog closes, only where it moved.
  if (isVisible() && !FTipoBase.isEmpty()) {
    try {
      ini::TIniFile f(rezConsts::ArchivoConfiguracion());
      // Each coordinate is written by itself: a dialog opened at (100, 80) and left at (100, 200)
      // stores only Posy=200.
      if (pos().y() != posInicial_.y()) f.WriteInteger(FTipoBase, QStringLiteral("Posy"), pos().y());
      if (pos().x() != posInicial_.x()) f.WriteInteger(FTipoBase, QStringLiteral("Posx"), pos().x());
    } catch (const ini::EIniFileException&) {
      // A read-only config.ini must not keep the dialog open.
    }
  }
  QDialog::done(result);
}

namespace {

// The position belongs to the window, not to the connection, so keeping and restoring a connection
// both pass over it.
bool EsPosicion(const QString& clave) {
  return clave.compare(QLatin1String("Posx"), Qt::CaseInsensitive) == 0 ||
         clave.compare(QLatin1String("Posy"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Keeps the values as the file has them, the password still enciphered, so no key is needed to put
// them back. A section without keys gives an empty list, and Restaura then removes every
// connection key.
TConexionGuardada::TConexionGuardada(const QString& TipoBase) : FTipoBase(TipoBase) {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  QStringList claves;
  f.ReadSection(FTipoBase, claves);
  for (const QString& clave : claves)
    if (!EsPosicion(clave)) FValores.append({clave, f.ReadString(FTipoBase, clave, QString())});
}

bool TConexionGuardada::Restaura() const {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    QStringList guardadas, ahora;
    for (const auto& [clave, valor] : FValores) guardadas << clave;
    f.ReadSection(FTipoBase, ahora);
    // Names are compared without regard to case, as a kept "servidor" must protect "Servidor". If
    // Servidor and Usuario were kept and Puerto appeared since, Puerto is deleted and the other
    // two are rewritten below.
    for (const QString& clave : ahora)
      if (!EsPosicion(clave) && !guardadas.contains(clave, Qt::CaseInsensitive)) f.DeleteKey(FTipoBase, clave);
    for (const auto& [clave, valor] : FValores) f.WriteString(FTipoBase, clave, valor);
  } catch (const ini::EIniFileException& e) {
    ui::MessageBox(QStringLiteral("No se pudo volver a guardar la conexión anterior en config.ini: ") + e.message(),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  return true;
}

} // namespace BaseDato
