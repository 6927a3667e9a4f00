/*
 * Models the exchange as nested templates: the request carries a parameter type without fields,
 * and the reply wraps a status layer around a single value, read as
 * response()->result()->password().
 */
#pragma once
// The installer password: request and reply.
#include "online/cloud/ApiRestJson.h"

namespace ApiRest::Update::Password {

class TParamClass : public TSinCampos<TParamClass> {};

class TRequestUpdatePassClass : public TPeticion<TRequestUpdatePassClass, TParamClass> {};

class TResultPassClass : public TMensajeDe<TResultPassClass> {
public:
  QString& password() { return FPassword; }

protected:
  // Binds the same string that password() hands out by reference.
  void Campos(const TVisita& v) override { v("FPassword", &FPassword); }

private:
  QString FPassword;
};

class TResponseUpdatePassDataClass : public TResultadoEstado<TResponseUpdatePassDataClass, TResultPassClass> {};

class TResponseUpdatePassClass : public TRespuesta<TResponseUpdatePassClass, TResponseUpdatePassDataClass> {};

} // namespace ApiRest::Update::Password
