/*
 * Asks for a number and a comment in one modal dialog. The caller sets sTitulo, rCantidad and
 * bDecimales after construction, and they reach the screen only when the window is shown.
 * Accepting checks the text against CantidadMaxima and fills rCantidad, FImporte and Comentario
 * before closing; a refused number keeps the dialog open. Every close goes through done, which
 * marks a cancelled prompt and saves the window position in config.ini.
 */
#include "core/CantidadComent.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace CantidadComent {

namespace {

const QString kSeccion = QStringLiteral("Cantidad");

// Gives no value for a missing, empty or non-numeric entry, so that a stored 0 remains a real
// coordinate.
std::optional<int> LeeEntero(const ini::TIniFile& f, const QString& clave) {
  bool ok = false;
  const int v = f.ReadString(kSeccion, clave, QString()).trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

} // namespace

TfrmCantidadComent::TfrmCantidadComent(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmCantidadComent"));
  setWindowTitle(QStringLiteral("Cantidad"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  lblTexto = new QLabel(QStringLiteral("C&antidad:"), this);
  lblTexto->setObjectName(QStringLiteral("lblTexto"));
  txtCantidad = new QLineEdit(this);
  txtCantidad->setObjectName(QStringLiteral("txtCantidad"));
  txtCantidad->setAlignment(Qt::AlignRight);
  txtCantidad->setMinimumWidth(160);
  lblTexto->setBuddy(txtCantidad);
  grid->addWidget(lblTexto, 0, 0);
  grid->addWidget(txtCantidad, 0, 1);
  auto* lblComent = new QLabel(QStringLiteral("Comentario:"), this);
  txtComent = new QLineEdit(this);
  txtComent->setObjectName(QStringLiteral("txtComent"));
  txtComent->setMaxLength(300);
  txtComent->setMinimumWidth(320);
  lblComent->setBuddy(txtComent);
  // Comments are kept in capitals, as they are printed.
  connect(txtComent, &QLineEdit::textEdited, this, [this](const QString& texto) {
    // setText moves the cursor to the end, so its place is put back to allow typing in mid-text.
    // setText does not emit textEdited, so this handler does not call itself.
    const int cursor = txtComent->cursorPosition();
    txtComent->setText(texto.toUpper());
    txtComent->setCursorPosition(cursor);
  });
  grid->addWidget(lblComent, 1, 0);
  grid->addWidget(txtComent, 1, 1);
  layout->addLayout(grid);

  layout->addLayout(ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar));
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });

  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  SaveConfig.Posy = LeeEntero(f, QStringLiteral("Posy"));
  SaveConfig.Posx = LeeEntero(f, QStringLiteral("Posx"));
  // One coordinate alone is not used: without both, the window gets its default place.
  if (SaveConfig.Posx && SaveConfig.Posy) move(*SaveConfig.Posx, *SaveConfig.Posy);
  CantidadMaxima = f.ReadFloat(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), 10000000);
}

TfrmCantidadComent::~TfrmCantidadComent() = default;

void TfrmCantidadComent::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, as when a minimized window is restored;
  // running FormShow then would overwrite what the user has typed.
  if (!e->spontaneous()) FormShow();
}

void TfrmCantidadComent::FormShow() {
  setWindowTitle(sTitulo);
  FImporte.reset();
  // Digits, an optional sign and, with decimals, one point: the point is the decimal
  // separator whatever the machine's locale. A whole-number box still takes a typed
  // fraction; its whole part is what counts.
  txtCantidad->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("^-?[0-9]{0,15}(\\.[0-9]{0,4})?$")), txtCantidad));
  // Without decimals the fraction is cut, not rounded: 2.9 is shown as 2.
  txtCantidad->setText(bDecimales ? ui::FormatFloat(QStringLiteral("0.00"), rCantidad)
                                  : ui::FormatFloat(QStringLiteral("0"), std::trunc(rCantidad)));
  txtCantidad->setFocus();
  txtCantidad->selectAll();
}

// Keeps the dialog open with the refused text selected, so the next key typed replaces it.
void TfrmCantidadComent::Rechaza() {
  ui::MessageDlg(QStringLiteral("La cantidad es Incorrecta!!!"), ui::mtConfirmation, ui::mbOK);
  rCantidad = 1;
  FImporte.reset();
  txtCantidad->setFocus();
  txtCantidad->selectAll();
}

void TfrmCantidadComent::btnAceptarClick() {
  btnAceptar->setFocus();
  const QString texto = txtCantidad->text().trimmed();
  if (texto.isEmpty()) return;
  const std::optional<double> valor = ui::TryStrToFloat(texto);
  // The limit itself passes: with 10000000, that number is accepted and 10000001 is refused. There
  // is no lower limit, so negative numbers go through.
  if (!valor || !std::isfinite(*valor) || *valor > CantidadMaxima) {
    Rechaza();
    return;
  }
  try {
    if (bDecimales) {
      rCantidad = *valor;
      const std::optional<money::Currency> exacto = ui::TryStrToCurr(texto);
      // The text is converted directly to keep its exact decimals; the double is rounded to an
      // amount only if that conversion gives nothing.
      FImporte = exacto ? exacto : money::Currency::fromDouble(*valor, money::RoundingMode::Nearest);
    } else {
      // Both results take the whole part: 12.9 gives 12 and -2.7 gives -2.
      rCantidad = std::trunc(*valor);
      FImporte = money::Currency::fromDouble(rCantidad, money::RoundingMode::Nearest);
    }
  } catch (const std::overflow_error&) {
    // Beyond what an amount can hold.
    Rechaza();
    return;
  }
  // Text set by code does not pass through the textEdited handler, so capitals are applied here
  // too. The cut comes after, since capitals can be longer: "ß" becomes "SS".
  Comentario = txtComent->text().toUpper().left(300);
  done(ui::mrOk);
}

void TfrmCantidadComent::done(int result) {
  if (result != ui::mrOk) {
    // A typed -1 is also accepted as a number, so callers must tell a cancel by the dialog's
    // result.
    rCantidad = -1;
    FImporte.reset();
  }
  // This must come before QDialog::done, which hides the window. A coordinate is written only if
  // it was not stored or has changed.
  if (isVisible()) {
    try {
      ini::TIniFile f(rezConsts::ArchivoConfiguracion());
      if (!SaveConfig.Posy || *SaveConfig.Posy != y())
        f.WriteString(kSeccion, QStringLiteral("Posy"), QString::number(y()));
      if (!SaveConfig.Posx || *SaveConfig.Posx != x())
        f.WriteString(kSeccion, QStringLiteral("Posx"), QString::number(x()));
    } catch (const ini::EIniFileException&) {
      // A config.ini that cannot be written must not keep the prompt open.
    }
  }
  QDialog::done(result);
}

} // namespace CantidadComent
