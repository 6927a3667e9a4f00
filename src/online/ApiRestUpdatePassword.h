/*
 * Describes the exchange that obtains the installer password: a request that adds no fields of its
 * own, and a reply nested as response, data and result.
 */
#pragma once
// The installer password: request and reply.
#include "online/ApiRestJson.h"

namespace ApiRest::Update::Password {

class TParamClass : public TSinCampos<TParamClass> {};

class TRequestUpdatePassClass : public TPeticion<TRequestUpdatePassClass, TParamClass> {};

class TResultPassClass : public TMensajeDe<TResultPassClass> {
public:
  QString& password() { return FPassword; }

protected:
  void Campos(const TVisita& v) override { v("FPassword", &FPassword); }

private:
  QString FPassword;
};

class TResponseUpdatePassDataClass : public TMensajeDe<TResponseUpdatePassDataClass> {
public:
  // The data object keeps ownership: the pointer is valid from construction and must not outlive
  // it or be deleted.
  TResultPassClass* result() const { return FResult.get(); }
  double& status() { return FStatus; }

protected:
  // The nested result is visited through its raw pointer, so ownership stays in FResult.
  void Campos(const TVisita& v) override {
    v("FResult", FResult.get());
    v("FStatus", &FStatus);
  }

private:
  std::unique_ptr<TResultPassClass> FResult = std::make_unique<TResultPassClass>();
  double FStatus = 0;
};

class TResponseUpdatePassClass : public TRespuesta<TResponseUpdatePassClass, TResponseUpdatePassDataClass> {};

} // namespace ApiRest::Update::Password
