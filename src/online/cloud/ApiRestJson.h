#pragma once
// The JSON rule of the cloud service's messages. A message class is a plain object whose
// fields are its JSON content: it lists its fields, in declared order and by their names in
// the class ("FURL"), and this unit writes and reads them. The key of a field is its name
// without the leading F, first remaining letter lower-cased (ClaveJson). Every field is
// written, empty texts as ""; a nested message becomes a nested object.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace ApiRest {

// "FName" -> "name", "FURL" -> "uRL", "FDesc_corta" -> "desc_corta", "Fhardwareid" -> "hardwareid".
QString ClaveJson(const QString& campo);

// A text that is not a JSON object where a message was expected.
class EConversion : public std::runtime_error {
public:
  explicit EConversion(const QString& mensaje) : std::runtime_error(mensaje.toStdString()) {}
};

class TMensaje {
public:
  virtual ~TMensaje() = default;
  TMensaje() = default;
  TMensaje(const TMensaje&) = delete;
  TMensaje& operator=(const TMensaje&) = delete;

  // The object as JSON text, keys in the order the fields are declared.
  QString ToJsonString() const;
  // Fills the fields from the keys of objeto; a key that is missing or null leaves its field as
  // it is. A value of another kind than its field throws EConversion naming the key.
  void LeeJson(const QJsonObject& objeto);

  using TCampo = std::variant<QString*, double*, qint32*, QStringList*, TMensaje*>;
  using TVisita = std::function<void(const char* campo, TCampo valor)>;

protected:
  // Every field, in declared order, by its name in the class.
  virtual void Campos(const TVisita& visita) = 0;

private:
  void Escribe(QString& texto) const;
};

// The object of a reply text: none for an empty text or JSON null; EConversion for anything
// else that is not a JSON object.
std::optional<QJsonObject> ObjetoDeTexto(const QString& texto);

// The class operation FromJsonString of every message class T.
template <class T>
class TMensajeDe : public TMensaje {
public:
  static std::unique_ptr<T> FromJsonString(const QString& texto) {
    const std::optional<QJsonObject> objeto = ObjetoDeTexto(texto);
    if (!objeto)
      return nullptr;
    auto r = std::make_unique<T>();
    r->LeeJson(*objeto);
    return r;
  }
};

// The envelope of every request: name (the request the service dispatches on) and param.
template <class T, class TParam>
class TPeticion : public TMensajeDe<T> {
public:
  QString& name() { return FName; }
  TParam* param() const { return FParam.get(); }

protected:
  void Campos(const TMensaje::TVisita& v) override {
    v("FName", &FName);
    v("FParam", FParam.get());
  }

private:
  QString FName;
  std::unique_ptr<TParam> FParam = std::make_unique<TParam>();
};

// The envelope of every reply: response.
template <class T, class TResponse>
class TRespuesta : public TMensajeDe<T> {
public:
  TResponse* response() const { return FResponse.get(); }

protected:
  void Campos(const TMensaje::TVisita& v) override { v("FResponse", FResponse.get()); }

private:
  std::unique_ptr<TResponse> FResponse = std::make_unique<TResponse>();
};

// The inner object of a reply: message and status.
template <class T>
class TMensajeEstado : public TMensajeDe<T> {
public:
  QString& message() { return FMessage; }
  double& status() { return FStatus; }

protected:
  void Campos(const TMensaje::TVisita& v) override {
    v("FMessage", &FMessage);
    v("FStatus", &FStatus);
  }

private:
  QString FMessage;
  double FStatus = 0;
};

// The inner object of a reply: a nested result and status.
template <class T, class TResult>
class TResultadoEstado : public TMensajeDe<T> {
public:
  TResult* result() const { return FResult.get(); }
  double& status() { return FStatus; }

protected:
  void Campos(const TMensaje::TVisita& v) override {
    v("FResult", FResult.get());
    v("FStatus", &FStatus);
  }

private:
  std::unique_ptr<TResult> FResult = std::make_unique<TResult>();
  double FStatus = 0;
};

// A param class without fields: written as an empty object.
template <class T>
class TSinCampos : public TMensajeDe<T> {
protected:
  void Campos(const TMensaje::TVisita&) override {}
};

} // namespace ApiRest
