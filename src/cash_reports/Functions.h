#pragma once
// The functions the program adds to the report templates' language: rounding of
// quantities, amounts in Spanish words, zero padding and worked hours, plus the SAT
// catalogue look-ups, answered from Sat::Nombres (empty until the names are loaded).
#include "platform/money/Currency.h"
#include "platform/report/ScriptFunctions.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace Functions {

// The module every report script instantiates (registered by Inicializa).
class TFunctions : public report::TfsRTTIModule {
public:
  explicit TFunctions(report::TfsScript* AScript);

  // The one handler of every function; MethodName arrives in upper case.
  report::Value EjecutaFuncion(const QString& MethodName, const std::vector<report::Value>& Params);
};

// Program start: fills the word tables and adds TFunctions to the engine's modules.
// Safe to call more than once.
void Inicializa();
// Program end: removes the module and releases the word tables.
void Finaliza();

// The computations, usable without a report.
double RedondeoArticulo(double Value);
// Amount in words, lower case as built (the report function upper-cases it).
QString FloatToText(money::Currency Value, bool bPesos);
// The whole number is padded: templates hand it codes and folios read from text fields,
// bar codes of 12 or 13 digits among them, which do not fit 32 bits.
QString LeftPad(int64_t Value, int Length = 8);
QString HorasLaboradas(const QDateTime& HoraEntrada, const QDateTime& HoraSalida);

} // namespace Functions
