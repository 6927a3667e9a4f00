#pragma once
// A row of the SAT tax regimes (C_REGIMENFISCAL) and its list.
// Every field holds one column as text, trimmed; Tag is the grid row that shows the item.
#include "catalogue/sat/Lista.h"

#include <QString>

namespace Sat::RegimenFiscalModelo {

class TRegimenItem {
public:
  // Copies the catalogue fields; Tag stays.
  void Assign(const TRegimenItem& Source);

  const QString& Descripcion() const { return FDescripcion; }
  void SetDescripcion(const QString& Value) { FDescripcion = Value; }
  const QString& Fechadefindevigencia() const { return FFechadefindevigencia; }
  void SetFechadefindevigencia(const QString& Value) { FFechadefindevigencia = Value; }
  const QString& Fechadeiniciodevigencia() const { return FFechadeiniciodevigencia; }
  void SetFechadeiniciodevigencia(const QString& Value) { FFechadeiniciodevigencia = Value; }
  const QString& Fisica() const { return FFisica; }
  void SetFisica(const QString& Value) { FFisica = Value; }
  const QString& Id() const { return FId; }
  void SetId(const QString& Value) { FId = Value; }
  const QString& Moral() const { return FMoral; }
  void SetMoral(const QString& Value) { FMoral = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

private:
  QString FDescripcion;
  QString FFechadefindevigencia;
  QString FFechadeiniciodevigencia;
  QString FFisica;
  QString FId;
  QString FMoral;
  int FTag = 0;
};

class TRegimenFiscalManager : public Sat::Lista::TListaSat<TRegimenItem> {};

} // namespace Sat::RegimenFiscalModelo
