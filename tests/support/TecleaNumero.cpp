/*
 * Queues the callback that will type into the next modal number prompt and close it, so whatever
 * opens the prompt runs on unattended.
 */
#include "support/TecleaNumero.h"

#include "core/dialogs/Cantidad.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testenv {

void ContestaNumero(const QString& Texto, bool Rechazado)
{
  ui::DialogTester::queueModal([=](QDialog& d) {
    auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
    if (Rechazado) {
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("999999999999"));
      dlg.btnAceptar->click();
      dlg.reject();
      return;
    }
    // An empty but non-null Texto gets past this: it types nothing, so Aceptar is clicked on the
    // prompt's own text.
    if (Texto.isNull()) {
      dlg.reject();
      return;
    }
    dlg.txtCantidad->selectAll();
    QTest::keyClicks(dlg.txtCantidad, Texto);
    dlg.btnAceptar->click();
  });
}

} // namespace testenv
