#pragma once
// The service token: its messages and the token client. A token is never kept: each
// operation that needs one makes a TManagerToken, asks, uses the answer and frees it.
#include "online/cloud/ApiRestJson.h"

#include <atomic>

namespace ApiRest::Cliente::Token {

class TParamTokenClass : public TMensajeDe<TParamTokenClass> {
public:
  QString& hardwareid() { return FHardwareid; }
  QString& filename() { return FFilename; }

protected:
  void Campos(const TVisita& v) override {
    v("FHardwareid", &FHardwareid);
    v("FFilename", &FFilename);
  }

private:
  QString FHardwareid, FFilename;
};

class TRequestGenerateTokenClass : public TPeticion<TRequestGenerateTokenClass, TParamTokenClass> {};

class TResponseTokenClass : public TMensajeDe<TResponseTokenClass> {
public:
  QString& result() { return FResult; }   // the token on success, the reason otherwise
  double& status() { return FStatus; }

protected:
  void Campos(const TVisita& v) override {
    v("FResult", &FResult);
    v("FStatus", &FStatus);
  }

private:
  QString FResult;
  double FStatus = 0;
};

class TResponseGenerateTokenClass : public TRespuesta<TResponseGenerateTokenClass, TResponseTokenClass> {};

class TManagerToken {
public:
  TRequestGenerateTokenClass* RequestGenerateToken() const { return FRequestGenerateToken.get(); }
  // Null after a call whose reply was empty.
  TResponseGenerateTokenClass* ResponseGenerateToken() const { return FResponseGenerateToken.get(); }

  // Asks the base address for a token with the stored workstation id; the reply replaces
  // ResponseGenerateToken (status 200: result is the token). Throws on a failed call.
  void GenerateToken();
  // When set, the call is broken off as soon as it turns true.
  const std::atomic<bool>* Cancela = nullptr;

private:
  std::unique_ptr<TRequestGenerateTokenClass> FRequestGenerateToken = std::make_unique<TRequestGenerateTokenClass>();
  std::unique_ptr<TResponseGenerateTokenClass> FResponseGenerateToken = std::make_unique<TResponseGenerateTokenClass>();
};

} // namespace ApiRest::Cliente::Token
