/*
 * Runs a modal prompt that reads an amount and a comment in one go. The constructor builds the
 * widgets and restores the window position, and the caller then sets the public fields, which are
 * read when the window is shown. Accepting parses the text and either fills the results and
 * closes, or refuses and stays open. Both ways of closing end in done, which settles the results
 * and stores the position.
 */
#include "core/dialogs/CantidadComent.h"

#include "core/dialogs/CajaCantidad.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace CantidadComent {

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
    // setText moves the cursor to the end, so its place is put back for typing in mid-text. It
    // doesn't emit textEdited, so this handler isn't called again.
    const int cursor = txtComent->cursorPosition();
    txtComent->setText(texto.toUpper());
    txtComent->setCursorPosition(cursor);
  });
  grid->addWidget(lblComent, 1, 0);
  grid->addWidget(txtComent, 1, 1);
  layout->addLayout(grid);

  layout->addLayout(ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar));
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });

  SaveConfig = Cantidad::TPosicion::Lee();
  SaveConfig.Aplica(this);
  FCantidadMaxima = Cantidad::CantidadMaxima();
}

TfrmCantidadComent::~TfrmCantidadComent() = default;

void TfrmCantidadComent::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as a restore after minimizing;
  // preparing the box again there would overwrite what was typed.
  if (!e->spontaneous()) FormShow();
}

void TfrmCantidadComent::FormShow() {
  setWindowTitle(sTitulo);
  // Showing the same dialog again must not report the amount of an earlier run.
  FImporte.reset();
  // Cash is counted in centavos: an amount takes two places. A whole-number box still takes
  // a typed fraction; its whole part is what counts.
  CajaCantidad::Prepara(txtCantidad, bDecimales ? 2 : 4,
                        bDecimales ? ui::FormatFloat(QStringLiteral("0.00"), rCantidad)
                                   : ui::FormatFloat(QStringLiteral("0"), std::trunc(rCantidad)));
}

void TfrmCantidadComent::Rechaza() {
  CajaCantidad::Rechaza(txtCantidad);
  rCantidad = 1;
  FImporte.reset();
}

void TfrmCantidadComent::btnAceptarClick() {
  btnAceptar->setFocus();
  const QString texto = txtCantidad->text().trimmed();
  if (texto.isEmpty()) return;
  const std::optional<Cantidad::TValorTecleado> valor = Cantidad::LeeValor(texto, bDecimales, FCantidadMaxima);
  // Beyond what an amount can hold is refused: the amount is what is stored.
  if (!valor || !valor->Importe) {
    Rechaza();
    return;
  }
  rCantidad = valor->Valor;
  FImporte = valor->Importe;
  // The cut follows the capitals because they can lengthen the text: "ß" becomes "SS".
  Comentario = txtComent->text().toUpper().left(300);
  done(ui::mrOk);
}

void TfrmCantidadComent::done(int result) {
  // This also replaces the 1 left by an earlier refusal.
  if (result != ui::mrOk) {
    rCantidad = -1;
    FImporte.reset();
  }
  // Must come before QDialog::done, which hides the window and would make this test false.
  if (isVisible()) SaveConfig.Guarda(this);
  QDialog::done(result);
}

} // namespace CantidadComent
