#pragma once
// Fills, at start, the hooks through which the earlier subsystems reach the printouts of this
// one. Called once by the program's start-up registration (and by the test set-up).

namespace RegistroReportes {

// The catalogue's hooks: the label printouts (TImpresionesReimprimir) and the print question
// (DlgImpresion).
void RegistraGanchosCatalogo();

} // namespace RegistroReportes
