#pragma once
// Update information: the request the update check sends and the reply it reads.
#include "online/cloud/ApiRestJson.h"

namespace ApiRest::Info::Request {

class TParamClass : public TSinCampos<TParamClass> {};

class TRequestInfo : public TPeticion<TRequestInfo, TParamClass> {};

} // namespace ApiRest::Info::Request

namespace ApiRest::Info::Response {

class TWhatsNewClass : public TMensajeDe<TWhatsNewClass> {
public:
  qint32& count() { return FCount; }
  QStringList& items() { return FItems; }   // one line of release notes each

protected:
  void Campos(const TVisita& v) override {
    v("FCount", &FCount);
    v("FItems", &FItems);
  }

private:
  qint32 FCount = 0;
  QStringList FItems;
};

class TProductClass : public TMensajeDe<TProductClass> {
public:
  QString& Author() { return FAuthor; }
  QString& email() { return FEmail; }
  QString& productName() { return FProductName; }
  QString& URL() { return FURL; }
  QString& version() { return FVersion; }   // the version offered

protected:
  void Campos(const TVisita& v) override {
    v("FAuthor", &FAuthor);
    v("FEmail", &FEmail);
    v("FProductName", &FProductName);
    v("FURL", &FURL);
    v("FVersion", &FVersion);
  }

private:
  QString FAuthor, FEmail, FProductName, FURL, FVersion;
};

class TUpdateClass : public TMensajeDe<TUpdateClass> {
public:
  QString& clientFileName() { return FClientFileName; }
  QString& runParameters() { return FRunParameters; }
  QString& size() { return FSize; }
  QString& UpdateURL() { return FUpdateURL; }   // the installer; its last path segment is the file name
  QString& sha256() { return FSha256; }         // the installer's SHA-256 in hex, when the service gives it

protected:
  void Campos(const TVisita& v) override {
    v("FClientFileName", &FClientFileName);
    v("FRunParameters", &FRunParameters);
    v("FSize", &FSize);
    v("FUpdateURL", &FUpdateURL);
    v("FSha256", &FSha256);
  }

private:
  QString FClientFileName, FRunParameters, FSize, FUpdateURL, FSha256;
};

class TUpdateInfoClass : public TMensajeDe<TUpdateInfoClass> {
public:
  TWhatsNewClass* WhatsNew() const { return FWhatsNew.get(); }
  TProductClass* product() const { return FProduct.get(); }
  TUpdateClass* update() const { return FUpdate.get(); }

protected:
  void Campos(const TVisita& v) override {
    v("FWhatsNew", FWhatsNew.get());
    v("FProduct", FProduct.get());
    v("FUpdate", FUpdate.get());
  }

private:
  std::unique_ptr<TWhatsNewClass> FWhatsNew = std::make_unique<TWhatsNewClass>();
  std::unique_ptr<TProductClass> FProduct = std::make_unique<TProductClass>();
  std::unique_ptr<TUpdateClass> FUpdate = std::make_unique<TUpdateClass>();
};

class TResultClass : public TMensajeDe<TResultClass> {
public:
  TUpdateInfoClass* updateinfo() const { return FUpdateinfo.get(); }

protected:
  void Campos(const TVisita& v) override { v("FUpdateinfo", FUpdateinfo.get()); }

private:
  std::unique_ptr<TUpdateInfoClass> FUpdateinfo = std::make_unique<TUpdateInfoClass>();
};

class TResponseClass : public TResultadoEstado<TResponseClass, TResultClass> {};

class TResponseInfoClass : public TRespuesta<TResponseInfoClass, TResponseClass> {};

} // namespace ApiRest::Info::Response

// The update units declare the same messages; only the pair above is sent or read.
namespace ApiRest::Update::Request {
using ApiRest::Info::Request::TParamClass;
using ApiRest::Info::Request::TRequestInfo;
} // namespace ApiRest::Update::Request
namespace ApiRest::Update::Response {
using namespace ApiRest::Info::Response;
} // namespace ApiRest::Update::Response
