/*
 * Declares the message that registers a workstation by its hardware id and the reply, which holds
 * a message and a status.
 */
#pragma once
// Workstation registration: request and reply.
#include "online/cloud/ApiRestJson.h"

namespace ApiRest::Cliente::Register {

class TParamRegisterClienteClass : public TMensajeDe<TParamRegisterClienteClass> {
public:
  QString& hardwareid() { return Fhardwareid; }

protected:
  // Gives the key "hardwareid", the same one the token's param gets from "FHardwareid".
  void Campos(const TVisita& v) override { v("Fhardwareid", &Fhardwareid); }

private:
  QString Fhardwareid;
};

class TRequestRegisterClienteClass : public TPeticion<TRequestRegisterClienteClass, TParamRegisterClienteClass> {
public:
  // Second spellings of name() and param(), reaching the same fields.
  QString& Name() { return name(); }
  TParamRegisterClienteClass* Param() const { return param(); }
};

class TResponseDataClass : public TMensajeEstado<TResponseDataClass> {};

class TResponseRegisterClienteClass : public TRespuesta<TResponseRegisterClienteClass, TResponseDataClass> {};

} // namespace ApiRest::Cliente::Register
