#pragma once
// A row of the SAT countries (C_PAIS) and its list.
// Every field holds one column as text, trimmed; Tag is the grid row that shows the item.
#include "catalogue/sat/Lista.h"

#include <QString>

namespace Sat::PaisModelo {

class TPaisItem {
public:
  // Copies the catalogue fields, and Tag.
  void Assign(const TPaisItem& Source);

  const QString& Agrupaciones() const { return FAgrupaciones; }
  void SetAgrupaciones(const QString& Value) { FAgrupaciones = Value; }
  const QString& Descripcion() const { return FDescripcion; }
  void SetDescripcion(const QString& Value) { FDescripcion = Value; }
  const QString& Formatodecodigopostal() const { return FFormatodecodigopostal; }
  void SetFormatodecodigopostal(const QString& Value) { FFormatodecodigopostal = Value; }
  const QString& Formatoderegistrodeidentidadtributaria() const { return FFormatoderegistrodeidentidadtributaria; }
  void SetFormatoderegistrodeidentidadtributaria(const QString& Value) { FFormatoderegistrodeidentidadtributaria = Value; }
  const QString& Id() const { return FId; }
  void SetId(const QString& Value) { FId = Value; }
  const QString& Validaciondelregistrodeidentidadtributaria() const { return FValidaciondelregistrodeidentidadtributaria; }
  void SetValidaciondelregistrodeidentidadtributaria(const QString& Value) { FValidaciondelregistrodeidentidadtributaria = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

private:
  QString FAgrupaciones;
  QString FDescripcion;
  QString FFormatodecodigopostal;
  QString FFormatoderegistrodeidentidadtributaria;
  QString FId;
  QString FValidaciondelregistrodeidentidadtributaria;
  int FTag = 0;
};

class TPaisSatManager : public Sat::Lista::TListaSat<TPaisItem> {};

} // namespace Sat::PaisModelo
