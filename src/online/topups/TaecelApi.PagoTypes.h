#pragma once
// Payment kinds and payment lines of a top-up: one item class for both (TPagoItem), and the
// two owning lists.
#include "platform/money/Currency.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace TaecelApi::PagoTypes {

class TPagoItem {
public:
  int Clave = 0;
  QString Nombre;
  bool AbrirCajon = false;
  QString Referencia;
  QString Modo;
  money::Currency Enganche, MontoMinimo;
  int Pagos = 0, Plazo = 0, TipoPlazo = 0;
  money::Currency IntMoratorio;
  QString TipoInteres;
  money::Currency Interes, Importe, Comision;
  int Tag = -1;
  QString TipoPago, FechaPrimerPago;
  money::Currency MontoParcialidades, MontoConIntereses;
  int CveNotaCredito = 0, NumeroNotaCredito = 0;
  // Every property but Tag.
  void Assign(const TPagoItem& o) {
    const int tag = Tag;
    *this = o;
    Tag = tag;
  }
};

class TPagosLista {
public:
  virtual ~TPagosLista() { Clear(); }
  TPagoItem* Add() {
    FItems.push_back(std::make_unique<TPagoItem>());
    return FItems.back().get();
  }
  void Add(std::unique_ptr<TPagoItem> item) { FItems.push_back(std::move(item)); }
  void Clear() {
    while (!FItems.empty()) FItems.pop_back();
    FocusedItem = nullptr;
  }
  int Count() const { return int(FItems.size()); }
  TPagoItem* Items(int i) const {
    if (i < 0 || i >= Count()) throw std::out_of_range("El Indice es incorrecto");
    return FItems[size_t(i)].get();
  }
  TPagoItem* FocusedItem = nullptr;

protected:
  std::vector<std::unique_ptr<TPagoItem>> FItems;
};

class TTiposPagosManager : public TPagosLista {};

class TPagosManager : public TPagosLista {
public:
  // Appends a copy of every line of the source (nothing is cleared first).
  void Assign(const TPagosManager& origen) {
    for (int i = 0; i < origen.Count(); ++i) Add()->Assign(*origen.Items(i));
  }
};

} // namespace TaecelApi::PagoTypes
