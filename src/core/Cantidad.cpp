/*
 * Names the dialog when it is constructed and passes its show event straight to QDialog; the
 * destructor is defaulted here, out of the header.
 */
#include "core/Cantidad.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Cantidad {

TfrmCantidad::TfrmCantidad(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmCantidad"));
}

TfrmCantidad::~TfrmCantidad() = default;

void TfrmCantidad::ShowChkPrecio(bool, bool) {}

bool TfrmCantidad::UpdateStatus() const { return false; }

void TfrmCantidad::showEvent(QShowEvent* e) { QDialog::showEvent(e); }

void TfrmCantidad::btnAceptarClick() {}

} // namespace Cantidad
