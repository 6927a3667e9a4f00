#pragma once
// A row of the SAT currencies (C_MONEDA) and its list.
// Every field holds one column as text, trimmed; Tag is the grid row that shows the item.
#include "catalogue/sat/Lista.h"

#include <QString>

namespace Sat::MonedaModelo {

class TMonedaItem {
public:
  // Copies the catalogue fields but Decimales; Tag stays.
  void Assign(const TMonedaItem& Source);

  const QString& Descripcion() const { return FDescripcion; }
  void SetDescripcion(const QString& Value) { FDescripcion = Value; }
  const QString& Id() const { return FId; }
  void SetId(const QString& Value) { FId = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  const QString& Decimales() const { return FDecimales; }
  void SetDecimales(const QString& Value) { FDecimales = Value; }

private:
  QString FDescripcion;
  QString FId;
  int FTag = 0;
  QString FDecimales;
};

class TMonedaSatManager : public Sat::Lista::TListaSat<TMonedaItem> {};

} // namespace Sat::MonedaModelo
