/*
 * Fills the token request with NombreToken and HardwareId, then hands it to Transporte::Llama
 * together with FResponseGenerateToken, the object meant for the reply.
 */
#include "online/ApiRestClienteToken.h"

#include "online/ApiRestTransporte.h"

namespace ApiRest::Cliente::Token {

void TManagerToken::GenerateToken() {
  FRequestGenerateToken->name() = Constantes::NombreToken();
  FRequestGenerateToken->param()->hardwareid() = Constantes::HardwareId();
  Transporte::Llama(*FRequestGenerateToken, Transporte::UrlBase(), nullptr, FResponseGenerateToken);
}

} // namespace ApiRest::Cliente::Token
