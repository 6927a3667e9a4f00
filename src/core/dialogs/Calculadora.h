#pragma once
// The desktop calculator the sales and purchase screens open (Ctrl+U).
//
//   Calculadora::Abre();   // starts it, or says why it could not
#include <QString>

#include <functional>

namespace Calculadora {

// Starts a program without waiting; tests put a recorder here.
std::function<bool(const QString& Programa)>& LanzaPrograma();
// config.ini [Config] Calculadora when set, else the first of the usual desktop calculators
// found on the machine; empty when there is none.
QString ProgramaCalculadora();
// Starts the calculator; without one, or when it cannot start, "No se encontró una
// calculadora en este equipo." (caption "Calculadora").
void Abre();

} // namespace Calculadora
