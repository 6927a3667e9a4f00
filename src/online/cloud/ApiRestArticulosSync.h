#pragma once
// The client of the shared barcode catalogue. One object serves one operation on one thread:
// the caller sets Token (from a fresh TManagerToken), fills the request's param, calls, and
// reads the reply. Every call POSTs to the base address + "articulossync/" as a bearer call.
#include "online/cloud/ApiRestArticulosSyncMensajes.h"

#include <atomic>

namespace ApiRest::ArticulosSync {

class TManagerArticuloSync {
public:
  Add::TAddProductSyncRequestClass* RequestAdd() const { return FRequestAdd.get(); }
  Add::TResponseAddArticuloSyncClass* ResponseAdd() const { return FResponseAdd.get(); }
  Get::TRequestGetArticuloSyncClass* RequestGet() const { return FRequestGet.get(); }
  Get::TResponseGetArticuloSyncClass* ResponseGet() const { return FResponseGet.get(); }
  AddPendiente::TRequestAddPendiente* RequestAddPendiente() const { return FRequestAddPendiente.get(); }
  AddPendiente::TResponseAddPendiente* ResponseAddPendiente() const { return FResponseAddPendiente.get(); }
  AddSugerencia::TRequestAddSugerencia* RequestAddSugerencia() const { return FRequestAddSugerencia.get(); }
  AddSugerencia::TResponseAddSugerencia* ResponseAddSugerencia() const { return FResponseAddSugerencia.get(); }
  QString& Token() { return FToken; }
  // When set, a call under way is broken off as soon as it turns true.
  const std::atomic<bool>* Cancela = nullptr;

  // Each reply replaces its object (null after an empty reply); a failed call throws and
  // leaves it as it was.
  void SendProduct();
  void GetProduct();
  void AddSugerencia();
  void AddPendiente();

private:
  std::unique_ptr<Add::TAddProductSyncRequestClass> FRequestAdd = std::make_unique<Add::TAddProductSyncRequestClass>();
  std::unique_ptr<Add::TResponseAddArticuloSyncClass> FResponseAdd = std::make_unique<Add::TResponseAddArticuloSyncClass>();
  std::unique_ptr<Get::TRequestGetArticuloSyncClass> FRequestGet = std::make_unique<Get::TRequestGetArticuloSyncClass>();
  std::unique_ptr<Get::TResponseGetArticuloSyncClass> FResponseGet = std::make_unique<Get::TResponseGetArticuloSyncClass>();
  std::unique_ptr<AddPendiente::TRequestAddPendiente> FRequestAddPendiente = std::make_unique<AddPendiente::TRequestAddPendiente>();
  std::unique_ptr<AddPendiente::TResponseAddPendiente> FResponseAddPendiente = std::make_unique<AddPendiente::TResponseAddPendiente>();
  std::unique_ptr<AddSugerencia::TRequestAddSugerencia> FRequestAddSugerencia = std::make_unique<AddSugerencia::TRequestAddSugerencia>();
  std::unique_ptr<AddSugerencia::TResponseAddSugerencia> FResponseAddSugerencia =
      std::make_unique<AddSugerencia::TResponseAddSugerencia>();
  QString FToken;
};

} // namespace ApiRest::ArticulosSync
