/*
 * Works out the commission and the card total of a cash withdrawal while the amount is typed, and
 * accepts the amount once it is within the workstation's limit. The limit is read in the
 * constructor, but the percentage only when the window shows, so an amount set before that is
 * computed without the configured commission. Each edit passes through one text-changed handler
 * that refills the two read-only boxes, and accepting stores nothing: the result stays in the
 * members behind the getters.
 */
#include "sales/screen/dialogs/RetiroTarjeta.h"

#include "core/dialogs/CajaCantidad.h"
#include "core/dialogs/Cantidad.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Posicion.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

namespace RetiroTarjeta {

namespace {

const QString kSeccion = QStringLiteral("RetiroTarjeta");

QLineEdit* Caja(QWidget* padre, const QString& nombre, bool soloLectura) {
  auto* e = new QLineEdit(padre);
  e->setObjectName(nombre);
  e->setAlignment(Qt::AlignRight);
  e->setMinimumWidth(160);
  e->setReadOnly(soloLectura);
  return e;
}

// Text that does not parse as an amount, such as an empty box, counts as zero, so the callers need
// no error path of their own.
money::Currency Lee(const QLineEdit* e) {
  return ui::TryStrToCurr(e->text().trimmed()).value_or(money::Currency());
}

} // namespace

TfrmRetiroTarjeta::TfrmRetiroTarjeta(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmRetiroTarjeta"));
  setWindowTitle(QStringLiteral("Retiros con Tarjeta"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  txtImporte = Caja(this, QStringLiteral("txtImporte"), false);
  // Cash is handed out in cents.
  txtImporte->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,12}(\\.[0-9]{0,2})?$")), txtImporte));
  txtComision = Caja(this, QStringLiteral("txtComision"), true);
  txtImporteTotal = Caja(this, QStringLiteral("txtImporteTotal"), true);
  int fila = 0;
  for (auto [texto, caja] : {std::pair{QStringLiteral("Cantidad:"), txtImporte},
                             std::pair{QStringLiteral("Comisión:"), txtComision},
                             std::pair{QStringLiteral("Total:"), txtImporteTotal}}) {
    auto* l = new QLabel(texto, this);
    l->setBuddy(caja);
    grid->addWidget(l, fila, 0);
    grid->addWidget(caja, fila++, 1);
  }
  layout->addLayout(grid);
  layout->addLayout(ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar));
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(txtImporte, &QLineEdit::textChanged, this, [this] { txtImporteChange(); });
  CantidadMaxima = Cantidad::CantidadMaxima();
}

TfrmRetiroTarjeta::~TfrmRetiroTarjeta() = default;

money::Currency TfrmRetiroTarjeta::getImporte() const { return Lee(txtImporte); }

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. They are skipped so that the position, the percentage and the typed amount are not
// touched in the middle of a withdrawal.
void TfrmRetiroTarjeta::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::RestauraPosicion(this, f, kSeccion);
  // A missing or unreadable percentage becomes zero, and then the total equals the amount.
  ComisionRetiroTarjeta =
      ui::TryStrToCurr(f.ReadString(QStringLiteral("Config"), QStringLiteral("ComisionRetiroTarjeta"), QString()).trimmed())
          .value_or(money::Currency());
  txtImporte->setFocus();
  txtImporte->selectAll();
}

void TfrmRetiroTarjeta::txtImporteChange() {
  const money::Currency importe = getImporte();
  if (importe <= money::Currency()) return;
  // The card is charged in cents: the commission is rounded once to a cent, and the figure
  // shown is the one stored, counted by the cut and printed.
  const money::Currency centavos = money::Currency::mulDiv(importe.raw(), ComisionRetiroTarjeta.raw(),
                                                           __int128(100) * money::Currency::kScale * 100);
  // The quotient above counts cents, and this factor turns them back into raw units. With a scale
  // of 10000, 200.00 at 2.5 percent is 2000000 * 25000 / 100000000 = 500 cents, then 500 * 100 =
  // 50000 raw, or 5.00, and the total is 205.00.
  TotalComision = centavos * (money::Currency::kScale / 100);
  Total = importe + TotalComision;
  txtComision->setText(ui::FormatCurr(QStringLiteral("0.00"), TotalComision));
  txtImporteTotal->setText(ui::FormatCurr(QStringLiteral("0.00"), Total));
}

void TfrmRetiroTarjeta::btnAceptarClick() {
  // The cash leaves the drawer: an amount past what this workstation takes for any amount (a
  // barcode scanned into the box) is typed again, never handed out.
  if (getImporte().toDouble() > CantidadMaxima) {
    // Only amounts above the maximum get here; one exactly equal to it is accepted.
    CajaCantidad::Rechaza(txtImporte);
    return;
  }
  done(ui::mrOk);
}

void TfrmRetiroTarjeta::done(int result) {
  // The position must be saved before the base call, which hides the window. Cancelling with
  // Escape also passes through here, since QDialog::reject() ends in done().
  if (isVisible()) ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion);
  QDialog::done(result);
}

} // namespace RetiroTarjeta
