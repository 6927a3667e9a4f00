#pragma once
// A row of the SAT tax objects (C_OBJETOIMPUESTO) and its list.
// Every field holds one column as text, trimmed; Tag is the grid row that shows the item.
#include "catalogue/sat/Lista.h"

#include <QString>

namespace Sat::ObjetoImpuestoModelo {

class TObjetoImpuestoItem {
public:
  // Copies the catalogue fields; Tag stays.
  void Assign(const TObjetoImpuestoItem& Source);

  const QString& Descripcion() const { return FDescripcion; }
  void SetDescripcion(const QString& Value) { FDescripcion = Value; }
  const QString& Fechadefindevigencia() const { return FFechadefindevigencia; }
  void SetFechadefindevigencia(const QString& Value) { FFechadefindevigencia = Value; }
  const QString& Fechadeiniciodevigencia() const { return FFechadeiniciodevigencia; }
  void SetFechadeiniciodevigencia(const QString& Value) { FFechadeiniciodevigencia = Value; }
  const QString& Id() const { return FId; }
  void SetId(const QString& Value) { FId = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

private:
  QString FDescripcion;
  QString FFechadefindevigencia;
  QString FFechadeiniciodevigencia;
  QString FId;
  int FTag = 0;
};

class TObjetoImpuestoManager : public Sat::Lista::TListaSat<TObjetoImpuestoItem> {};

} // namespace Sat::ObjetoImpuestoModelo
