/*
 * Declares the request and reply of four catalogue operations, one namespace each. A request is a
 * TPeticion around a param class, a reply a TRespuesta around an inner object. The accessors
 * return references, so callers read and assign the fields in place, while ToJsonString and
 * LeeJson reach the same fields through Campos.
 */
#pragma once
// The shared-barcode catalogue's messages: Add (a product), Get (a barcode look-up),
// AddSugerencia (new descriptions for a known barcode), AddPendiente (a new barcode).
#include "online/cloud/ApiRestJson.h"

namespace ApiRest::ArticulosSync::Add {

// A field the caller does not set still goes out, as "", since Campos lists it regardless.
class TParamClass : public TMensajeDe<TParamClass> {
public:
  QString& codigo() { return FCodigo; }
  QString& descCorta() { return FDescCorta; }
  QString& descLarga() { return FDescLarga; }

protected:
  // The quoted strings, not the members, fix the JSON keys: "FDescCorta" is sent as "descCorta".
  // Changing one changes the message, a field not listed here is neither written nor read, and the
  // order of the calls is the order in the text.
  void Campos(const TVisita& v) override {
    v("FCodigo", &FCodigo);
    v("FDescCorta", &FDescCorta);
    v("FDescLarga", &FDescLarga);
  }

private:
  QString FCodigo, FDescCorta, FDescLarga;
};

// The class passes itself as the first template argument so that FromJsonString builds and returns
// this very type.
class TAddProductSyncRequestClass : public TPeticion<TAddProductSyncRequestClass, TParamClass> {};
class TAddProductSyncResponseClass : public TMensajeEstado<TAddProductSyncResponseClass> {};
class TResponseAddArticuloSyncClass : public TRespuesta<TResponseAddArticuloSyncClass, TAddProductSyncResponseClass> {};

} // namespace ApiRest::ArticulosSync::Add

namespace ApiRest::ArticulosSync::Get {

class TParamGetClass : public TMensajeDe<TParamGetClass> {
public:
  QString& codigo() { return FCodigo; }   // the barcode

protected:
  void Campos(const TVisita& v) override { v("FCodigo", &FCodigo); }

private:
  QString FCodigo;
};

class TRequestGetArticuloSyncClass : public TPeticion<TRequestGetArticuloSyncClass, TParamGetClass> {};

// The fields start empty and stay so when the reply lacks their key or holds null for it.
class TResultGetClass : public TMensajeDe<TResultGetClass> {
public:
  QString& codigo() { return FCodigo; }
  QString& desc_corta() { return FDesc_corta; }
  QString& desc_larga() { return FDesc_larga; }
  QString& message() { return FMessage; }   // why the barcode was not found

protected:
  // The underscore is part of the key: "FDesc_corta" becomes "desc_corta", while the Add param
  // uses "descCorta". The spellings are different keys, so they cannot be unified on this side
  // alone.
  void Campos(const TVisita& v) override {
    v("FCodigo", &FCodigo);
    v("FDesc_corta", &FDesc_corta);
    v("FDesc_larga", &FDesc_larga);
    v("FMessage", &FMessage);
  }

private:
  QString FCodigo, FDesc_corta, FDesc_larga, FMessage;
};

// Here message lies inside result and only status stands beside it; the replies of the other three
// operations hold message and status side by side.
class TResponseGetClass : public TResultadoEstado<TResponseGetClass, TResultGetClass> {};
class TResponseGetArticuloSyncClass : public TRespuesta<TResponseGetArticuloSyncClass, TResponseGetClass> {};

} // namespace ApiRest::ArticulosSync::Get

namespace ApiRest::ArticulosSync::AddSugerencia {

// Shares its name with the param classes of Add and AddPendiente but is a separate type; only the
// namespace tells them apart.
class TParamClass : public TMensajeDe<TParamClass> {
public:
  QString& codigo() { return FCodigo; }
  QString& descCortaAnterior() { return FDescCortaAnterior; }
  QString& descCortaSugerida() { return FDescCortaSugerida; }
  QString& descLargaAnterior() { return FDescLargaAnterior; }
  QString& descLargaSugerida() { return FDescLargaSugerida; }
  QString& usuario() { return FUsuario; }

protected:
  void Campos(const TVisita& v) override {
    v("FCodigo", &FCodigo);
    v("FDescCortaAnterior", &FDescCortaAnterior);
    v("FDescCortaSugerida", &FDescCortaSugerida);
    v("FDescLargaAnterior", &FDescLargaAnterior);
    v("FDescLargaSugerida", &FDescLargaSugerida);
    v("FUsuario", &FUsuario);
  }

private:
  QString FCodigo, FDescCortaAnterior, FDescCortaSugerida, FDescLargaAnterior, FDescLargaSugerida, FUsuario;
};

class TRequestAddSugerencia : public TPeticion<TRequestAddSugerencia, TParamClass> {};
class TResponseClass : public TMensajeEstado<TResponseClass> {};
class TResponseAddSugerencia : public TRespuesta<TResponseAddSugerencia, TResponseClass> {};

} // namespace ApiRest::ArticulosSync::AddSugerencia

namespace ApiRest::ArticulosSync::AddPendiente {

class TParamClass : public TMensajeDe<TParamClass> {
public:
  QString& codigo() { return FCodigo; }
  QString& descCorta() { return FDescCorta; }
  QString& descLarga() { return FDescLarga; }
  QString& usuario() { return FUsuario; }

protected:
  // The same keys as in Add's param, with "usuario" written last.
  void Campos(const TVisita& v) override {
    v("FCodigo", &FCodigo);
    v("FDescCorta", &FDescCorta);
    v("FDescLarga", &FDescLarga);
    v("FUsuario", &FUsuario);
  }

private:
  QString FCodigo, FDescCorta, FDescLarga, FUsuario;
};

class TRequestAddPendiente : public TPeticion<TRequestAddPendiente, TParamClass> {};
class TResponseClass : public TMensajeEstado<TResponseClass> {};
class TResponseAddPendiente : public TRespuesta<TResponseAddPendiente, TResponseClass> {};

} // namespace ApiRest::ArticulosSync::AddPendiente
