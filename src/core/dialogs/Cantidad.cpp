/*
 * Asks for a number in a modal prompt and returns it as a double and, where it fits, as a currency
 * amount. The caller sets the title, the starting value and the decimals mode before showing it,
 * because FormShow reads them on each show. Accepting passes the text through LeeValor: a refused
 * value keeps the prompt open, a good one is stored and ends in done, which saves the window
 * position. Position and maximum come from config.ini when the dialog is built.
 */
#include "core/dialogs/Cantidad.h"

#include "core/dialogs/CajaCantidad.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Posicion.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace Cantidad {

namespace {

const QString kSeccion = QStringLiteral("Cantidad");

// Goes through text instead of an integer read with a default, so that a missing or malformed key
// gives nullopt and cannot be mistaken for a stored 0.
std::optional<int> LeeEntero(const ini::TIniFile& f, const QString& clave) {
  bool ok = false;
  const int v = f.ReadString(kSeccion, clave, QString()).trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// "0.00" for two places, "0" for none.
QString Patron(int decimales) {
  return decimales > 0 ? QStringLiteral("0.") + QString(decimales, QLatin1Char('0')) : QStringLiteral("0");
}

} // namespace

// An empty result means the text is refused; a result with an empty Importe means only the amount
// failed. The maximum is tested before truncation: with Maxima 10 and no decimals, "10.5" is
// refused although it would truncate to 10.
std::optional<TValorTecleado> LeeValor(const QString& texto, bool bDecimales, double Maxima) {
  const std::optional<double> valor = ui::TryStrToFloat(texto);
  // The maximum bounds the size, whatever the sign: a negative past it is no quantity or amount
  // either (one past what money holds failed in the caller, when it made the amount).
  if (!valor || !std::isfinite(*valor) || std::fabs(*valor) > Maxima) return std::nullopt;
  TValorTecleado r;
  try {
    if (bDecimales) {
      r.Valor = *valor;
      // The amount is taken from the text when it can be, so that it does not pass through the
      // binary rounding of a double; converting the double is the fallback.
      const std::optional<money::Currency> exacto = ui::TryStrToCurr(texto);
      r.Importe = exacto ? exacto : money::Currency::fromDouble(*valor, money::RoundingMode::Nearest);
    } else {
      // Truncates towards zero: 2.75 gives 2 and -2.75 gives -2. The amount is made from the
      // truncated number so that both agree.
      r.Valor = std::trunc(*valor);
      r.Importe = money::Currency::fromDouble(r.Valor, money::RoundingMode::Nearest);
    }
  } catch (const std::overflow_error&) {
    r.Importe.reset();
  }
  return r;
}

TPosicion TPosicion::Lee() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  return TPosicion{LeeEntero(f, QStringLiteral("Posx")), LeeEntero(f, QStringLiteral("Posy"))};
}

// Needs both coordinates; with only one stored the window keeps its default place.
void TPosicion::Aplica(QWidget* w) const {
  if (Posx && Posy) ui::MueveAPosicionGuardada(w, *Posx, *Posy);
}

void TPosicion::Guarda(const QWidget* w) const {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    // Compared with the value read when the dialog was built, so a coordinate that has not changed
    // is not written again.
    if (!Posy || *Posy != w->y())
      f.WriteString(kSeccion, QStringLiteral("Posy"), QString::number(w->y()));
    if (!Posx || *Posx != w->x())
      f.WriteString(kSeccion, QStringLiteral("Posx"), QString::number(w->x()));
  } catch (const ini::EIniFileException&) {
    // A config.ini that cannot be written must not keep the prompt open.
  }
}

double CantidadMaxima() {
  constexpr double kPorOmision = 10000000;
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const QString texto = f.ReadString(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), QString());
  if (texto.trimmed().isEmpty())
    return kPorOmision;
  // A setting that is no positive number would let every amount pass, or none: the default
  // stays, and the log says why.
  const double v = f.ReadFloat(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), std::nan(""));
  // NaN is the default passed to ReadFloat and is caught here by isfinite, so a fallback cannot
  // pass for a real setting; zero and negatives fail the second test.
  if (!std::isfinite(v) || v <= 0) {
    synlog::Log(synlog::sllWarning,
                QStringLiteral("config.ini [Config] CantidadMaxima=\"%1\" no es un número positivo; se usa %2")
                    .arg(texto)
                    .arg(kPorOmision, 0, 'f', 0));
    return kPorOmision;
  }
  return v;
}

TfrmCantidad::TfrmCantidad(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmCantidad"));
  setWindowTitle(QStringLiteral("Cantidad"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* fila = new QHBoxLayout();
  lblTexto = new QLabel(QStringLiteral("C&antidad:"), this);
  lblTexto->setObjectName(QStringLiteral("lblTexto"));
  txtCantidad = new QLineEdit(this);
  txtCantidad->setObjectName(QStringLiteral("txtCantidad"));
  txtCantidad->setAlignment(Qt::AlignRight);
  txtCantidad->setMinimumWidth(160);
  lblTexto->setBuddy(txtCantidad);
  fila->addWidget(lblTexto);
  fila->addWidget(txtCantidad, 1);
  layout->addLayout(fila);

  chkUpdatePrecio = new QCheckBox(QStringLiteral("Actualizar precio en la Base de Datos."), this);
  chkUpdatePrecio->setObjectName(QStringLiteral("chkUpdatePrecio"));
  chkUpdatePrecio->setVisible(false);
  layout->addWidget(chkUpdatePrecio);

  layout->addLayout(ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar));
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });

  FDecimales = 2;
  SaveConfig = TPosicion::Lee();
  SaveConfig.Aplica(this);
  FCantidadMaxima = CantidadMaxima();
}

TfrmCantidad::~TfrmCantidad() = default;

// The check state is set even when the box is hidden, and UpdateStatus reads only that state:
// ShowChkPrecio(false, true) still makes it answer true.
void TfrmCantidad::ShowChkPrecio(bool Value, bool Checked) {
  chkUpdatePrecio->setVisible(Value);
  chkUpdatePrecio->setChecked(Checked);
}

bool TfrmCantidad::UpdateStatus() const { return chkUpdatePrecio->isChecked(); }

void TfrmCantidad::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous shows come from the window system, as on restoring a minimised window; running
  // FormShow then would overwrite what the user has typed.
  if (!e->spontaneous()) FormShow();
}

void TfrmCantidad::FormShow() {
  setWindowTitle(sTitulo);
  FImporte.reset();
  // Truncated before formatting, so that 2.75 without decimals is shown as 2 and not rounded to 3,
  // the same way LeeValor treats typed text.
  const double inicial = bDecimales ? rCantidad : std::trunc(rCantidad);
  CajaCantidad::Prepara(txtCantidad, bDecimales ? FDecimales : 0,
                        ui::FormatFloat(Patron(bDecimales ? FDecimales : 0), inicial));
}

// The dialog stays open with the refused text selected. From here on rCantidad is 1, not the
// starting value, even if the user then cancels.
void TfrmCantidad::Rechaza() {
  CajaCantidad::Rechaza(txtCantidad);
  rCantidad = 1;
  FImporte.reset();
}

void TfrmCantidad::btnAceptarClick() {
  btnAceptar->setFocus();
  const QString texto = txtCantidad->text().trimmed();
  // Empty text is neither accepted nor refused: no message appears and rCantidad keeps its value.
  if (texto.isEmpty()) return;
  const std::optional<TValorTecleado> valor = LeeValor(texto, bDecimales, FCantidadMaxima);
  if (!valor) {
    Rechaza();
    return;
  }
  // Beyond what an amount can hold the number stands, the amount does not.
  rCantidad = valor->Valor;
  FImporte = valor->Importe;
  done(ui::mrOk);
}

void TfrmCantidad::done(int result) {
  // Saved only while visible, and before QDialog::done hides the window: a dialog that was never
  // shown has no position worth keeping.
  if (isVisible()) FormClose();
  QDialog::done(result);
}

void TfrmCantidad::FormClose() { SaveConfig.Guarda(this); }

} // namespace Cantidad
