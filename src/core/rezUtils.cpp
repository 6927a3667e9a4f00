/*
 * Spells whole amounts in Spanish by splitting them into groups and looking the words up in one
 * table, and maps document type words to letters and back over another. ConvNumero rounds to cents
 * and hands the whole pesos to Letras, which calls itself for the larger groups. The one-argument
 * document lookups wrap the two-argument ones, whose untouched output becomes the empty answer.
 */
#include "core/rezUtils.h"

namespace rezUtils {

namespace {

struct TipoDocumento {
  const char* tipo;
  const char* letra;
};

// Sales and purchases share the letter A for AJUSTE.
constexpr TipoDocumento kTipos[] = {
    {"FACTURA", "F"},    {"NOTA", "N"},       {"TICKET", "T"}, {"AJUSTE", "A"},
    {"COTIZACION", "C"}, {"DEVOLUCION", "D"}, {"PEDIDO", "P"}, {"APARTADO", "R"},
};

} // namespace

cUtils::cUtils() {
  // Positions carry meaning: 1 to 29 are read by their own number, 31 to 37 are the tens from
  // thirty to ninety (28 + tens digit), and 38 to 46 the hundreds (37 + hundreds digit).
  static const char* const palabras[47] = {
      "",           "un",          "dos",          "tres",          "cuatro",        "cinco",
      "seis",       "siete",       "ocho",         "nueve",         "diez",          "once",
      "doce",       "trece",       "catorce",      "quince",        "diez y seis",   "diez y siete",
      "diez y ocho", "diez y nueve", "veinte",     "veintiun",      "veintidos",     "veintitres",
      "veinticuatro", "veinticinco", "veintiseis", "veintisiete",   "veintiocho",    "veintinueve",
      "",           "treinta",     "cuarenta",     "cincuenta",     "sesenta",       "setenta",
      "ochenta",    "noventa",     "ciento",       "doscientos",    "trescientos",   "cuatrocientos",
      "quinientos", "seiscientos", "setecientos",  "ochocientos",   "novecientos",
  };
  for (int i = 0; i < 47; ++i)
    FNumeros[i] = QString::fromLatin1(palabras[i]);
}

// Expects zero or more and gives an empty text for 0. 1234531 splits into millones 1, miles 234
// and resto 531, and reads "un millon doscientos treinta y cuatro mil quinientos treinta y un".
QString cUtils::Letras(int64_t entero) const {
  // A million millions is a billion: every amount money holds is below a thousand billions.
  const int64_t billones = entero / 1000000000000;
  const int64_t millones = (entero % 1000000000000) / 1000000;
  const int64_t miles = (entero % 1000000) / 1000;
  const int resto = int(entero % 1000);
  const int centenas = resto / 100;
  const int decenas = (resto % 100) / 10;
  const int unidades = resto % 10;

  QString texto;
  if (billones == 1)
    texto = QStringLiteral("un billon");
  else if (billones >= 2)
    texto = Letras(billones) + QStringLiteral(" billones");
  if (millones == 1)
    texto += QStringLiteral(" un millon");
  else if (millones >= 2)
    texto += QLatin1Char(' ') + Letras(millones) + QStringLiteral(" millones");
  if (miles > 0)
    texto += QLatin1Char(' ') + Letras(miles) + QStringLiteral(" mil");
  if (centenas > 0) {
    // Exactly 100 is "cien"; 101 to 199 take "ciento".
    if (centenas == 1 && decenas == 0 && unidades == 0)
      texto += QStringLiteral(" cien");
    else
      texto += QLatin1Char(' ') + FNumeros[centenas + 37];
  }
  if (decenas > 2)
    texto += QLatin1Char(' ') + FNumeros[28 + decenas];
  else if (decenas == 1 || decenas == 2)
    texto += QLatin1Char(' ') + FNumeros[decenas * 10 + unidades];
  // 10 to 29 already came whole from the table, so units are added just for 1 to 9 and above 30:
  // 45 gives "cuarenta" and then " y cinco".
  if (unidades > 0 && (decenas == 0 || decenas > 2)) {
    if (decenas > 0)
      texto += QStringLiteral(" y");
    texto += QLatin1Char(' ') + FNumeros[unidades];
  }
  // The groups below the billions start with a space; dropping a leading one keeps recursive
  // results from doubling it.
  if (texto.startsWith(QLatin1Char(' ')))
    texto.remove(0, 1);
  return texto;
}

QString cUtils::ConvNumero(bool bPesos, money::Currency importe) const {
  // Cents are taken from the amount rounded to cents, never from a fraction
  // that would round up to a whole peso ("100/100").
  // The magnitude in hundredths, rounded half away from zero; unsigned, so that the most
  // negative amount has one too.
  const uint64_t magnitud = importe.raw() < 0 ? uint64_t(0) - uint64_t(importe.raw()) : uint64_t(importe.raw());
  // raw() counts ten-thousandths here: 12345 becomes 123 hundredths, that is 1 peso and 23 cents.
  const uint64_t enCentavos = (magnitud + 50) / 100;
  const int64_t entero = int64_t(enCentavos / 100);
  const int centavos = int(enCentavos % 100);
  QString texto = Letras(entero);
  if (bPesos)
    texto += QStringLiteral(" pesos %1/100 m.n.").arg(centavos, 2, 10, QLatin1Char('0'));
  return texto;
}

bool cUtils::GetPrefijoDocumento(const QString& sTipo, QString& sPrefijo) const {
  for (const TipoDocumento& t : kTipos) {
    if (sTipo == QLatin1String(t.tipo)) {
      sPrefijo = QLatin1String(t.letra);
      return true;
    }
  }
  return false;
}

QString cUtils::GetPrefijoDocumento(const QString& sTipo) const {
  QString letra;
  GetPrefijoDocumento(sTipo, letra);
  return letra;
}

bool cUtils::GetTipoDocumento(const QString& sTexto, QString& sTipo) const {
  if (sTexto.isEmpty())
    return false;
  const QChar letra = sTexto.at(0);
  for (const TipoDocumento& t : kTipos) {
    // The letter compared is the table's, not the word's initial, so "R0005" gives APARTADO; a
    // lowercase letter matches nothing.
    if (letra == QLatin1Char(t.letra[0])) {
      sTipo = QLatin1String(t.tipo);
      return true;
    }
  }
  return false;
}

QString cUtils::GetTipoDocumento(const QString& sTexto) const {
  QString tipo;
  GetTipoDocumento(sTexto, tipo);
  return tipo;
}

} // namespace rezUtils
