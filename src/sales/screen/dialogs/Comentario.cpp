/*
 * Asks for one line of text and remembers where its window stood. The constructor builds the
 * controls, each showing by the program runs FormShow, and done runs FormClose before the window
 * goes away. SaveConfig ties the two ends together: it holds the coordinates config.ini had at the
 * showing, so closing writes back just those that differ.
 */
#include "sales/screen/dialogs/Comentario.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace Comentario {

namespace {

const QString kSeccion = QStringLiteral("Comentarios");

// The value is read as text so that a missing key, an empty value and a non-number all end as
// nullopt, while 0 stays a valid coordinate: " 120 " gives 120, "12a" gives nullopt.
std::optional<int> LeeEntero(const ini::TIniFile& f, const QString& clave) {
  bool ok = false;
  const int v = f.ReadString(kSeccion, clave, QString()).trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

} // namespace

TfrmComentario::TfrmComentario(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmComentario"));
  setWindowTitle(QStringLiteral("Comentario"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  memComentario = new QLineEdit(this);
  memComentario->setObjectName(QStringLiteral("memComentario"));
  memComentario->setMinimumWidth(420);
  // Comments are kept in capitals, typed or pasted.
  memComentario->setValidator(new ui::TValidadorMayusculas(memComentario));
  layout->addWidget(memComentario);
  layout->addLayout(ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar));
  connect(btnAceptar, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

TfrmComentario::~TfrmComentario() = default;

void TfrmComentario::SetMaxLength(int Length) { memComentario->setMaxLength(Length); }

void TfrmComentario::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous events come from the window system, as when a minimized window is restored;
  // running FormShow for them would move the window and select the text again.
  if (!e->spontaneous()) FormShow();
}

void TfrmComentario::FormShow() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  SaveConfig.Posy = LeeEntero(f, QStringLiteral("Posy"));
  SaveConfig.Posx = LeeEntero(f, QStringLiteral("Posx"));
  if (SaveConfig.Posx && SaveConfig.Posy) ui::MueveAPosicionGuardada(this, *SaveConfig.Posx, *SaveConfig.Posy);
  memComentario->setFocus();
  memComentario->selectAll();
}

void TfrmComentario::done(int result) {
  // The position has to be read before QDialog::done hides the window.
  if (isVisible()) FormClose();
  QDialog::done(result);
}

void TfrmComentario::FormClose() {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    // A coordinate the file did not hold counts as changed, so the first closing stores it; one
    // stored as 100 and still 100 is not written.
    if (!SaveConfig.Posy || *SaveConfig.Posy != y())
      f.WriteString(kSeccion, QStringLiteral("Posy"), QString::number(y()));
    if (!SaveConfig.Posx || *SaveConfig.Posx != x())
      f.WriteString(kSeccion, QStringLiteral("Posx"), QString::number(x()));
  } catch (const ini::EIniFileException&) {
    // A config.ini that cannot be written must not keep the prompt open.
  }
}

} // namespace Comentario
