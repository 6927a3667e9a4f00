/*
 * Holds one product-and-service key as plain text fields and defines the list that owns such
 * items. When a list is copied, TListaSat::Assign adds a new item for each source item and calls
 * the item's own Assign on it, so the new items start with Tag 0 whatever row the source items
 * had.
 */
#pragma once
// A row of the SAT product-and-service keys (C_CLAVEPRODSERV) and its list.
// Every field holds one column as text, trimmed; Tag is the grid row that shows the item.
#include "catalogue/sat/Lista.h"

#include <QString>

namespace Sat::ProductosModelo {

// Setters store the text as given, with no trimming or checking, so the caller has to pass it
// already trimmed.
class TProductoItem {
public:
  // Copies the catalogue fields; Tag stays.
  void Assign(const TProductoItem& Source);

  // Like the other text getters, returns a reference into the item: it ends with the item and
  // shows later changes, so copy the value to keep it.
  const QString& Complementoquedebeincluir() const { return FComplementoquedebeincluir; }
  void SetComplementoquedebeincluir(const QString& Value) { FComplementoquedebeincluir = Value; }
  const QString& Descripcion() const { return FDescripcion; }
  void SetDescripcion(const QString& Value) { FDescripcion = Value; }
  const QString& Estimulofranjafronteriza() const { return FEstimulofranjafronteriza; }
  void SetEstimulofranjafronteriza(const QString& Value) { FEstimulofranjafronteriza = Value; }
  const QString& Fechafinvigencia() const { return FFechafinvigencia; }
  void SetFechafinvigencia(const QString& Value) { FFechafinvigencia = Value; }
  const QString& Fechainiciovigencia() const { return FFechainiciovigencia; }
  void SetFechainiciovigencia(const QString& Value) { FFechainiciovigencia = Value; }
  const QString& Id() const { return FId; }
  void SetId(const QString& Value) { FId = Value; }
  const QString& Incluiriepstrasladado() const { return FIncluiriepstrasladado; }
  void SetIncluiriepstrasladado(const QString& Value) { FIncluiriepstrasladado = Value; }
  const QString& Incluirivatrasladado() const { return FIncluirivatrasladado; }
  void SetIncluirivatrasladado(const QString& Value) { FIncluirivatrasladado = Value; }
  const QString& Palabrassimilares() const { return FPalabrassimilares; }
  void SetPalabrassimilares(const QString& Value) { FPalabrassimilares = Value; }
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

private:
  QString FComplementoquedebeincluir;
  QString FDescripcion;
  QString FEstimulofranjafronteriza;
  QString FFechafinvigencia;
  QString FFechainiciovigencia;
  QString FId;
  QString FIncluiriepstrasladado;
  QString FIncluirivatrasladado;
  QString FPalabrassimilares;
  // Stays 0 until SetTag is called, so 0 alone does not tell that a row was assigned.
  int FTag = 0;
};

// Gives this catalogue a list type of its own without adding members. Like its base it cannot be
// copied; use Assign, which appends to what is already there.
class TProductosSatManager : public Sat::Lista::TListaSat<TProductoItem> {};

} // namespace Sat::ProductosModelo
