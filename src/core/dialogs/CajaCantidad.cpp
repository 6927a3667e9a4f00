/*
 * Limits a line edit to number text and, after a refusal, selects what was typed so that the next
 * key replaces it.
 */
#include "core/dialogs/CajaCantidad.h"

#include "platform/ui/Dialogs.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace CajaCantidad {

void Prepara(QLineEdit* caja, int decimales, const QString& texto) {
  // With decimales 2 the pattern takes "12.34" but not "12.345"; "-" and empty text also match, so
  // the caller still has to parse.
  const QString fraccion = decimales > 0 ? QStringLiteral("(\\.[0-9]{0,%1})?").arg(decimales) : QString();
  caja->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("^-?[0-9]{0,15}") + fraccion + QStringLiteral("$")), caja));
  caja->setText(texto);
  caja->setFocus();
  caja->selectAll();
}

void Rechaza(QLineEdit* caja) {
  ui::MessageDlg(QStringLiteral("La cantidad es Incorrecta!!!"), ui::mtConfirmation, ui::mbOK);
  caja->setFocus();
  caja->selectAll();
}

} // namespace CajaCantidad
