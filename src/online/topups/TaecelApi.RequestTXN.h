#pragma once
// Messages of the request step of a top-up (RequestTXN): the reply read when its success is
// true (TResponseTXNClass) and the refusal read when it is false (TResponseErrorClass). The
// two differ in the type of error. Reading follows TaecelApi::Json; a value of the wrong
// type throws Json::ETaecelJson.
#include <QString>
#include <memory>

namespace TaecelApi::RequestTXN {

class TResponseDataClass {
public:
  QString transID;
  void Assign(const TResponseDataClass& origen) { *this = origen; }
  QString ToJsonString() const;
  static std::unique_ptr<TResponseDataClass> FromJsonString(const QString& texto);
};

class TResponseTXNClass {
public:
  TResponseTXNClass() : data(std::make_unique<TResponseDataClass>()) {}
  std::unique_ptr<TResponseDataClass> data;
  int error = 0;
  QString message;
  bool success = false;
  // Copies every field; the data is copied into this object's own data object.
  void Assign(const TResponseTXNClass& origen);
  QString ToJsonString() const;
  static std::unique_ptr<TResponseTXNClass> FromJsonString(const QString& texto);
};

class TResponseErrorClass {
public:
  QString error;
  QString message;
  bool success = false;
  void Assign(const TResponseErrorClass& origen) { *this = origen; }
  QString ToJsonString() const;
  static std::unique_ptr<TResponseErrorClass> FromJsonString(const QString& texto);
};

} // namespace TaecelApi::RequestTXN
