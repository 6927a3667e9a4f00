/*
 * Sends the four catalogue operations to one shared address, where only the name written into the
 * request tells them apart. Each method hands its own request and reply slot, with the common
 * token and cancel flag, to Transporte::Llama, so Token and param must be filled beforehand.
 */
#include "online/cloud/ApiRestArticulosSync.h"

#include "online/cloud/ApiRestTransporte.h"

namespace ApiRest::ArticulosSync {

namespace {
// The catalogue's address: the base address with the path appended as it stands.
QString Url() { return Transporte::UrlBase() + QStringLiteral("articulossync/"); }
} // namespace

void TManagerArticuloSync::SendProduct() {
  // Set anew on each call, so the caller fills only param.
  FRequestAdd->name() = Constantes::NombreAdd();
  Transporte::Llama(*FRequestAdd, Url(), &FToken, FResponseAdd, Cancela);
}

void TManagerArticuloSync::GetProduct() {
  FRequestGet->name() = Constantes::NombreGet();
  Transporte::Llama(*FRequestGet, Url(), &FToken, FResponseGet, Cancela);
}

void TManagerArticuloSync::AddSugerencia() {
  FRequestAddSugerencia->name() = Constantes::NombreSugerencia();
  Transporte::Llama(*FRequestAddSugerencia, Url(), &FToken, FResponseAddSugerencia, Cancela);
}

void TManagerArticuloSync::AddPendiente() {
  FRequestAddPendiente->name() = Constantes::NombrePendiente();
  Transporte::Llama(*FRequestAddPendiente, Url(), &FToken, FResponseAddPendiente, Cancela);
}

} // namespace ApiRest::ArticulosSync
