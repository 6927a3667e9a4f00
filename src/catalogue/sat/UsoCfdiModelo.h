#pragma once
// A row of the SAT uses of CFDI (C_USOCFDI) and its list. The list class carries the
// name TPaisSatManager, as the country list of PaisModelo does; the namespaces keep them apart.
// Every field holds one column as text, trimmed; Tag is the grid row that shows the item.
#include "catalogue/sat/Lista.h"

#include <QString>

namespace Sat::UsoCfdiModelo {

class TUsoCfdiItem {
public:
  // Copies the catalogue fields but RegimenFiscalReceptor, and Tag.
  void Assign(const TUsoCfdiItem& Source);

  const QString& Aplicaparatipopersonafisica() const { return FAplicaparatipopersonafisica; }
  void SetAplicaparatipopersonafisica(const QString& Value) { FAplicaparatipopersonafisica = Value; }
  const QString& Aplicaparatipopersonamoral() const { return FAplicaparatipopersonamoral; }
  void SetAplicaparatipopersonamoral(const QString& Value) { FAplicaparatipopersonamoral = Value; }
  const QString& Descripcion() const { return FDescripcion; }
  void SetDescripcion(const QString& Value) { FDescripcion = Value; }
  const QString& Fechafindevigencia() const { return FFechafindevigencia; }
  void SetFechafindevigencia(const QString& Value) { FFechafindevigencia = Value; }
  const QString& Fechainiciodevigencia() const { return FFechainiciodevigencia; }
  void SetFechainiciodevigencia(const QString& Value) { FFechainiciodevigencia = Value; }
  const QString& Id() const { return FId; }
  void SetId(const QString& Value) { FId = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  const QString& RegimenFiscalReceptor() const { return FRegimenFiscalReceptor; }
  void SetRegimenFiscalReceptor(const QString& Value) { FRegimenFiscalReceptor = Value; }

private:
  QString FAplicaparatipopersonafisica;
  QString FAplicaparatipopersonamoral;
  QString FDescripcion;
  QString FFechafindevigencia;
  QString FFechainiciodevigencia;
  QString FId;
  int FTag = 0;
  QString FRegimenFiscalReceptor;
};

class TPaisSatManager : public Sat::Lista::TListaSat<TUsoCfdiItem> {};

} // namespace Sat::UsoCfdiModelo
