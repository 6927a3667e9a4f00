/*
 * Asks for a service token by sending the request's name and the workstation id to the base
 * address, with no bearer token, as this call is what obtains one.
 */
#include "online/cloud/ApiRestClienteToken.h"

#include "online/cloud/ApiRestTransporte.h"

namespace ApiRest::Cliente::Token {

void TManagerToken::GenerateToken() {
  FRequestGenerateToken->name() = Constantes::NombreToken();
  FRequestGenerateToken->param()->hardwareid() = Constantes::HardwareId();
  Transporte::Llama(*FRequestGenerateToken, Transporte::UrlBase(), nullptr, FResponseGenerateToken, Cancela);
}

} // namespace ApiRest::Cliente::Token
