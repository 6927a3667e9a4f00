#pragma once
// Amounts in Spanish words and the one-letter document prefixes.
#include "platform/money/Currency.h"

#include <QString>
#include <array>

namespace rezUtils {

class cUtils {
public:
  cUtils();

  // The amount in words, as printed on tickets and notes. The amount is
  // rounded to cents first (half away from zero), so 1.999 reads "dos pesos
  // 00/100 m.n."; a negative amount is written as its magnitude. With bPesos
  // the text ends in " pesos NN/100 m.n."; 0 gives that suffix alone with its
  // leading space. Millions of millions are written as billions ("un billon").
  QString ConvNumero(bool bPesos, money::Currency importe) const;

  // Letter of a document type word ("TICKET" -> "T"), matched exactly. An
  // unknown word leaves sPrefijo as it was and answers false.
  bool GetPrefijoDocumento(const QString& sTipo, QString& sPrefijo) const;
  QString GetPrefijoDocumento(const QString& sTipo) const;   // empty when unknown

  // Type word of a text by its first letter ("T0012" -> "TICKET"). An unknown
  // letter or an empty text leaves sTipo as it was and answers false.
  bool GetTipoDocumento(const QString& sTexto, QString& sTipo) const;
  QString GetTipoDocumento(const QString& sTexto) const;     // empty when unknown

private:
  QString Letras(int64_t entero) const;

  // Index 1..46; 30 is empty.
  std::array<QString, 47> FNumeros;
};

} // namespace rezUtils
