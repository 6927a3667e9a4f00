/*
 * Holds payment-form rows in memory between the catalogue query and the window that lists them.
 * The picker adds an item to the list for each query row, fills it through the setters and reads
 * it back as grid text. The focused item's key and description become the picker's result.
 */
#pragma once
// A row of the SAT payment forms (C_FORMAPAGO) and its list.
// Every field holds one column as text, trimmed; Tag is the grid row that shows the item.
#include "catalogue/sat/Lista.h"

#include <QString>

namespace Sat::FormaPagoModelo {

// A plain holder of values: the setters store what they are given, without trimming or checking.
// The trimming is done by whoever fills the item, as the picker does with Campo.
class TFormaPagoItem {
public:
  // Copies the catalogue fields, and Tag.
  void Assign(const TFormaPagoItem& Source);

  const QString& Bancarizado() const { return FBancarizado; }
  void SetBancarizado(const QString& Value) { FBancarizado = Value; }
  // The picker's statement selects only ID, DESCRIPCION and BANCARIZADO, so in its items this
  // field and the others outside those three stay empty.
  const QString& Cuentadebenenficiario() const { return FCuentadebenenficiario; }
  void SetCuentadebenenficiario(const QString& Value) { FCuentadebenenficiario = Value; }
  const QString& Cuentaordenante() const { return FCuentaordenante; }
  void SetCuentaordenante(const QString& Value) { FCuentaordenante = Value; }
  const QString& Descripcion() const { return FDescripcion; }
  void SetDescripcion(const QString& Value) { FDescripcion = Value; }
  // Both validity dates are plain text, so comparing them compares characters and not days.
  const QString& Fechafindevigencia() const { return FFechafindevigencia; }
  void SetFechafindevigencia(const QString& Value) { FFechafindevigencia = Value; }
  const QString& Fechainiciovigencia() const { return FFechainiciovigencia; }
  void SetFechainiciovigencia(const QString& Value) { FFechainiciovigencia = Value; }
  // The key that the picker hands back as its ID; the invoice stores it as the payment-form key.
  const QString& Id() const { return FId; }
  void SetId(const QString& Value) { FId = Value; }
  const QString& Nombredelbancoemisordelacuentaordenanteencasodeextranjero() const { return FNombredelbancoemisordelacuentaordenanteencasodeextranjero; }
  void SetNombredelbancoemisordelacuentaordenanteencasodeextranjero(const QString& Value) { FNombredelbancoemisordelacuentaordenanteencasodeextranjero = Value; }
  const QString& Numerodeoperacion() const { return FNumerodeoperacion; }
  void SetNumerodeoperacion(const QString& Value) { FNumerodeoperacion = Value; }
  const QString& Patronparacuentabeneficiaria() const { return FPatronparacuentabeneficiaria; }
  void SetPatronparacuentabeneficiaria(const QString& Value) { FPatronparacuentabeneficiaria = Value; }
  const QString& Patronparacuentaordenante() const { return FPatronparacuentaordenante; }
  void SetPatronparacuentaordenante(const QString& Value) { FPatronparacuentaordenante = Value; }
  const QString& Rfcdelemisorcuentadebeneficiario() const { return FRfcdelemisorcuentadebeneficiario; }
  void SetRfcdelemisorcuentadebeneficiario(const QString& Value) { FRfcdelemisorcuentadebeneficiario = Value; }
  const QString& Rfcdelemisordelacuentaordenante() const { return FRfcdelemisordelacuentaordenante; }
  void SetRfcdelemisordelacuentaordenante(const QString& Value) { FRfcdelemisordelacuentaordenante = Value; }
  const QString& Tipocadenapago() const { return FTipocadenapago; }
  void SetTipocadenapago(const QString& Value) { FTipocadenapago = Value; }
  // Set by the picker's EnlazaRenglon when the grid binds the row.
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

private:
  QString FBancarizado;
  QString FCuentadebenenficiario;
  QString FCuentaordenante;
  QString FDescripcion;
  QString FFechafindevigencia;
  QString FFechainiciovigencia;
  QString FId;
  QString FNombredelbancoemisordelacuentaordenanteencasodeextranjero;
  QString FNumerodeoperacion;
  QString FPatronparacuentabeneficiaria;
  QString FPatronparacuentaordenante;
  QString FRfcdelemisorcuentadebeneficiario;
  QString FRfcdelemisordelacuentaordenante;
  QString FTipocadenapago;
  // Zero is also the number of the first row, so it does not tell an unbound item from that one.
  int FTag = 0;
};

// Adds nothing to the list template; it gives the list a type of its own, which the picker
// template takes as its TManager and asks for Item, Add, Items and the focused item.
class TFormaPagoSatManager : public Sat::Lista::TListaSat<TFormaPagoItem> {};

} // namespace Sat::FormaPagoModelo
