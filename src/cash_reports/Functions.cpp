/*
 * Supplies functions that report scripts can call: rounding, amounts in words, zero padding, hours
 * worked and SAT catalogue names. Inicializa registers the TFunctions module; when one is built
 * for a script, its constructor declares every function there with one common handler. A script
 * call then reaches EjecutaFuncion, which picks the branch by name, converts the parameters and
 * wraps the result as a report value. The calculations keep no state; the registration flag is the
 * one variable that changes, and it is guarded by a mutex.
 */
#include "cash_reports/Functions.h"

#include "catalogue/sat/Nombres.h"
#include "platform/report/ReportValue.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <mutex>

namespace Functions {

namespace {

const QString kCategoria = QStringLiteral("VeviZOD");

// Word tables of the amounts in words. They never change, so they are constants
// rather than tables filled at start-up; threads may read them at any time.
const std::array<const char*, 30> kUnidades = {
    "",           "un",          "dos",          "tres",         "cuatro",      "cinco",
    "seis",       "siete",       "ocho",         "nueve",        "diez",        "once",
    "doce",       "trece",       "catorce",      "quince",       "diez y seis", "diez y siete",
    "diez y ocho", "diez y nueve", "veinte",     "veintiun",     "veintidos",   "veintitres",
    "veinticuatro", "veinticinco", "veintiseis", "veintisiete", "veintiocho",  "veintinueve"};
// The first three entries are placeholders that keep the index equal to the tens digit; words()
// takes 10 to 29 from kUnidades instead.
const std::array<const char*, 10> kDecenas = {"", "", "", "treinta", "cuarenta", "cincuenta",
                                              "sesenta", "setenta", "ochenta", "noventa"};
const std::array<const char*, 10> kCentenas = {"", "ciento", "doscientos", "trescientos", "cuatrocientos",
                                               "quinientos", "seiscientos", "setecientos", "ochocientos",
                                               "novecientos"};

// Splits the number into millions, thousands and a last group of three digits, and calls itself
// for the first two. 1234567 gives "un millon", then words(234) plus "mil", then "quinientos
// sesenta y siete". Zero gives an empty text.
QString words(int64_t n) {
  QString text;
  const int64_t millones = n / 1000000;
  const int64_t miles = (n % 1000000) / 1000;
  const int64_t h = (n % 1000) / 100;
  const int64_t t = (n % 100) / 10;
  const int64_t u = n % 10;
  // The singular needs its own case; from two up the count is itself put in words, so 2000
  // millions reads "dos mil millones".
  if (millones == 1) text += QStringLiteral("un millon");
  else if (millones > 1) text += words(millones) + QStringLiteral(" millones");
  if (miles > 0) text += QLatin1Char(' ') + words(miles) + QStringLiteral(" mil");
  if (h > 0) {
    // Exactly 100 is "cien", while 101 to 199 start with "ciento". Through the recursion 100000
    // becomes "cien mil".
    if (h == 1 && t == 0 && u == 0) text += QStringLiteral(" cien");
    else text += QLatin1Char(' ') + QLatin1String(kCentenas[size_t(h)]);
  }
  if (t > 0) {
    // From 30 up the tens have their own word and the unit follows below. From 10 to 29 a single
    // entry covers both digits, for example t=2 and u=3 read entry 23.
    if (t > 2) text += QLatin1Char(' ') + QLatin1String(kDecenas[size_t(t)]);
    else text += QLatin1Char(' ') + QLatin1String(kUnidades[size_t(t * 10 + u)]);
  }
  // Skipped for 10 to 29, whose unit is already in the word above; otherwise 23 would repeat its
  // "tres". The "y" needs a tens word before it: 45 is "cuarenta y cinco" but 105 is "ciento
  // cinco".
  if (u > 0 && (t == 0 || t > 2)) {
    if (t > 0) text += QStringLiteral(" y");
    text += QLatin1Char(' ') + QLatin1String(kUnidades[size_t(u)]);
  }
  // Each part below the millions brings its own leading space, so one is left over when there are
  // no millions.
  if (text.startsWith(QLatin1Char(' '))) text.remove(0, 1);
  return text;
}

// Guards gRegistrado and keeps registering and clearing from running at the same time.
std::mutex gMutex;
bool gRegistrado = false;

} // namespace

double RedondeoArticulo(double Value) {
  const double entero = std::trunc(Value);
  const double fraccion = Value - entero;
  double paso = 0;
  if (fraccion >= 0.75) paso = 1;
  else if (fraccion >= 0.25) paso = 0.5;
  return entero + paso;
}

QString FloatToText(money::Currency Value, bool bPesos) {
  // Pesos and cents of the amount rounded to cents (half away from zero), as the figure
  // printed beside the words shows it: 99.9999 is "cien pesos 00/100", not "noventa y nueve
  // pesos 100/100". The magnitude is unsigned so that the most negative amount has one too.
  const int64_t raw = Value.raw();
  const uint64_t magnitud = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
  // The raw amount counts ten-thousandths, so 100 of them make a cent and adding 50 rounds the
  // half up. For 99.9999 the raw 999999 becomes 10000 cents, that is 100 pesos and 00 cents. The
  // rounding also applies when bPesos is false and the cents are not written.
  const uint64_t enCentavos = (magnitud + 50) / 100;
  const int64_t signo = raw < 0 ? -1 : 1;
  const int64_t n = signo * int64_t(enCentavos / 100);
  const int64_t centavos = signo * int64_t(enCentavos % 100);
  QString text = words(n);
  if (bPesos) {
    QString c = QString::number(std::llabs(centavos)).rightJustified(2, QLatin1Char('0'));
    if (centavos < 0) c.prepend(QLatin1Char('-'));
    text += QStringLiteral(" pesos ") + c + QStringLiteral("/100 m.n.");
  }
  return text;
}

// Puts Length zeros in front and keeps the last Length characters: 42 with 8 gives 00000042. A
// longer number loses its leading digits, so 12345 with 3 gives 345.
QString LeftPad(int64_t Value, int Length) {
  if (Length <= 0) return {};
  const QString s = QString(Length, QLatin1Char('0')) + QString::number(Value);
  return s.right(Length);
}

QString HorasLaboradas(const QDateTime& HoraEntrada, const QDateTime& HoraSalida) {
  // Without a valid exit from 2020 onwards the result is blank rather than a time.
  if (!HoraSalida.isValid() || HoraSalida < QDateTime(QDate(2020, 1, 1), QTime(0, 0))) return {};
  // The two moments as whole milliseconds on the report dates' day count (the wall clock,
  // as ToDelphiDate counts it), so that a whole-minute shift gives its minutes exactly: day
  // fractions in floating point lose one now and then (a 2-minute shift read as 00:01).
  constexpr qint64 kMsDia = 24LL * 60 * 60 * 1000;
  auto ms = [](const QDateTime& d) -> qint64 {
    if (!d.isValid()) return 0;
    const qint64 dias = QDate(1899, 12, 30).daysTo(d.date());
    const qint64 hora = d.time().msecsSinceStartOfDay();
    // Before 30 December 1899 a Delphi date has a negative day number while its time part still
    // counts as a magnitude, so 06:00 on the 29th is minus one day minus six hours.
    return dias < 0 ? dias * kMsDia - hora : dias * kMsDia + hora;
  };
  const qint64 entrada = ms(HoraEntrada);
  qint64 salida = ms(HoraSalida);
  // An exit earlier than the entry is on the next day.
  if (entrada > salida) salida += kMsDia;
  // For an entry at 22:00 and an exit at 06:00 of the same date, the added day leaves 8 hours. An
  // exit still earlier than the entry after that day counts by its distance.
  const qint64 diferencia = std::llabs(salida - entrada);
  // Hours are not cut at a day, so 26 and a half hours print as 26:30; leftover seconds are
  // dropped.
  const qint64 horas = diferencia / (60LL * 60 * 1000);
  const qint64 minutos = (diferencia % (60LL * 60 * 1000)) / (60 * 1000);
  return QString::asprintf("%.2d:%.2d", int(horas), int(minutos));
}

TFunctions::TFunctions(report::TfsScript* AScript) : report::TfsRTTIModule(AScript) {
  // The handler captures this, so it must not be called once the module has been destroyed.
  auto handler = [this](const QString& name, const std::vector<report::Value>& params) {
    return EjecutaFuncion(name, params);
  };
  struct Decl {
    const char* syntax;
    const char* description;
  };
  // A new function needs an entry here and a branch in EjecutaFuncion under its name in capitals.
  static const Decl decls[] = {
      {"function RedondeoArticulo(Value: Extended): Extended;", " Redondea cantidades"},
      {"function FloatToText(Value: Currency; bPesos: Boolean):String;", " Convierte un valor real a su equivalente en texto"},
      {"function LeftPad(Value: Integer; Length: Integer=8): string", " Agrega el caracter 0 a la Izq. de Value"},
      {"function HorasLaboradas(HoraEntrada, HoraSalida: TDateTime): string;",
       " Devuelve el número de horas (incluidas las horas fraccionarias) entre dos valores TDateTime especificados."},
      {"function ObtenerRegimen(ClaveRegimen: string): string;", " Devuelve el régimen fiscal dado por la clave"},
      {"function ObtenerMetodoPago(ID: string): string;", " Devuelve el método de pago dado por el ID"},
      {"function ObtenerFormaPago(ID: string): string;", " Devuelve la forma de pago dado por el ID"},
      {"function ObtenerFacturaTipo(ID: string): string;", " Devuelve el tipo de factura"},
      {"function ObtenerUsoCfdi(ID: string): string;", " Devuelve el uso que se le va a dar al CFDI"},
      {"function ObtenerObjetoImpuesto(ID: string): string;", " Devuelve la descripcion de Objeto impuesto dado por el ID"},
      {"function ObtenerImpuesto(Clave, Tipo, TasaCuota: string): string;", " Devuelve el impuesto compuesto por los datos dados"},
      {"function ObtenerMoneda(ID: string): string;", " Devuelve la descripcion de la Moneda"},
      {"function ObtenerTipoComprobante(ID: string): string;", " Devuelve la descripcion del tipo de comprobante"},
      {"function ObtenerNombreImpuesto(ID: string): string;", " Devuelve el nombre del impuesto"},
  };
  for (const Decl& d : decls)
    AScript->AddMethod(QString::fromUtf8(d.syntax), handler, kCategoria, QString::fromUtf8(d.description));
}

// Names are compared exactly, so MethodName has to arrive in capitals. The calculations read their
// parameters with at(), which throws if one is missing, while the look-ups take a missing one as
// empty text.
report::Value TFunctions::EjecutaFuncion(const QString& MethodName, const std::vector<report::Value>& Params) {
  using report::Value;
  if (MethodName == QLatin1String("REDONDEOARTICULO")) return Value::fromFloat(RedondeoArticulo(Params.at(0).toDouble()));
  if (MethodName == QLatin1String("FLOATTOTEXT"))
    return Value::fromText(FloatToText(Params.at(0).toMoney(), Params.at(1).toBool()).toUpper());
  // The length is limited before it is narrowed to int, where a large value could wrap; a negative
  // one becomes 0 and gives an empty text.
  if (MethodName == QLatin1String("LEFTPAD"))
    return Value::fromText(LeftPad(Params.at(0).toInt(), int(std::clamp<int64_t>(Params.at(1).toInt(), 0, INT_MAX))));
  if (MethodName == QLatin1String("HORASLABORADAS"))
    return Value::fromText(HorasLaboradas(Params.at(0).toDateTime(), Params.at(1).toDateTime()));
  // The SAT look-ups answer from the names loaded at start-up (a snapshot that never
  // changes, so print threads may call them too); before the load, or for a key the
  // catalogue does not know, they answer an empty text.
  auto texto = [&](size_t i) { return i < Params.size() ? Params[i].toText() : QString(); };
  using namespace Sat::Nombres;
  if (MethodName == QLatin1String("OBTENERREGIMEN")) return Value::fromText(Regimen(texto(0)));
  if (MethodName == QLatin1String("OBTENERMETODOPAGO")) return Value::fromText(MetodoPago(texto(0)));
  if (MethodName == QLatin1String("OBTENERFORMAPAGO")) return Value::fromText(FormaPago(texto(0)));
  // Shares its look-up with OBTENERTIPOCOMPROBANTE below, so both script names give the same
  // answer for a key.
  if (MethodName == QLatin1String("OBTENERFACTURATIPO")) return Value::fromText(TipoComprobante(texto(0)));
  if (MethodName == QLatin1String("OBTENERUSOCFDI")) return Value::fromText(UsoCfdi(texto(0)));
  if (MethodName == QLatin1String("OBTENEROBJETOIMPUESTO")) return Value::fromText(ObjetoImpuesto(texto(0)));
  if (MethodName == QLatin1String("OBTENERIMPUESTO")) return Value::fromText(Impuesto(texto(0), texto(1), texto(2)));
  if (MethodName == QLatin1String("OBTENERMONEDA")) return Value::fromText(Moneda(texto(0)));
  if (MethodName == QLatin1String("OBTENERTIPOCOMPROBANTE")) return Value::fromText(TipoComprobante(texto(0)));
  if (MethodName == QLatin1String("OBTENERNOMBREIMPUESTO")) return Value::fromText(NombreImpuesto(texto(0)));
  // An unknown name gives a default value instead of an error.
  return Value();
}

void Inicializa() {
  std::lock_guard<std::mutex> lock(gMutex);
  // A repeated call leaves the module registered once. The flag is set after registering, so if
  // that throws a later call can try again.
  if (gRegistrado) return;
  report::RegisterRTTIModule<TFunctions>();
  gRegistrado = true;
}

void Finaliza() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gRegistrado) return;
  report::ClearRTTIModules();
  // Lets a later Inicializa register the module again.
  gRegistrado = false;
}

} // namespace Functions
