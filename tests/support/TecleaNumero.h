#pragma once
// Answers to the number prompt (Cantidad::TfrmCantidad) that a screen shows modally.
#include <QString>

namespace testenv {

// The next number prompt: Texto typed over its text and accepted; a null Texto cancels. With
// Rechazado, a value the prompt refuses is accepted first (its message answered), then the
// prompt is cancelled.
void ContestaNumero(const QString& Texto, bool Rechazado = false);

} // namespace testenv
