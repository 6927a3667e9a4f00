/*
 * Registers a workstation with one call that carries neither a token nor the cancel flag, so
 * turning Cancela true does not break it off.
 */
#include "online/cloud/ApiRestUpdate.h"

#include "online/cloud/ApiRestTransporte.h"

namespace ApiRest::Update {

void TManagerUpdate::RegisterEquipo(const QString& HardwareID) {
  FRequestRegisterCliente->Name() = Constantes::NombreRegistro();
  FRequestRegisterCliente->Param()->hardwareid() = HardwareID;
  Transporte::Llama(*FRequestRegisterCliente, Transporte::UrlBase() + Constantes::RutaRegistro(), nullptr,
                    FResponseRegisterCliente);
}

} // namespace ApiRest::Update
