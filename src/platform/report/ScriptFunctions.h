#pragma once
// Functions the program adds to the template language. A module class (a TfsRTTIModule)
// is registered once at start-up; every report run builds a TfsScript, which creates one
// instance of each registered module, and the module's constructor declares its
// functions with AddMethod, each bound to a call handler:
//
//   class TMisFunciones : public report::TfsRTTIModule {
//   public:
//     explicit TMisFunciones(report::TfsScript* s) : TfsRTTIModule(s) {
//       s->AddMethod("function Doble(Value: Integer): Integer;",
//                    [this](const QString& name, const std::vector<report::Value>& p) { ... },
//                    "Categoria", " Descripción");
//     }
//   };
//   report::RegisterRTTIModule<TMisFunciones>();
//
// The declaration is a Pascal heading; its parameter types convert the arguments
// (Integer, Int64, Extended/Double/Real, Currency, Boolean, string, TDateTime, Variant)
// and its defaults fill omitted ones. The handler gets the function name in upper case.
#include "platform/report/ReportValue.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace report {

class TfsScript;

using TfsCallMethod = std::function<Value(const QString& MethodName, const std::vector<Value>& Params)>;

enum class TfsType { Variant, Integer, Float, Currency, Boolean, String, DateTime, None };

struct TfsParam {
  QString Name;
  TfsType Type = TfsType::Variant;
  bool HasDefault = false;
  Value Default;
};

struct TfsMethod {
  QString Name;
  QString Syntax;
  QString Category;
  QString Description;
  std::vector<TfsParam> Params;
  TfsType Result = TfsType::Variant;
  TfsCallMethod Handler;
};

class TfsRTTIModule {
public:
  explicit TfsRTTIModule(TfsScript* AScript) : Script(AScript) {}
  virtual ~TfsRTTIModule() = default;
  TfsRTTIModule(const TfsRTTIModule&) = delete;
  TfsRTTIModule& operator=(const TfsRTTIModule&) = delete;

protected:
  TfsScript* Script;
};

using TfsModuleFactory = std::function<std::unique_ptr<TfsRTTIModule>(TfsScript*)>;

// Adds a module to the list every script instantiates. Call at program start.
void RegisterRTTIModule(const TfsModuleFactory& factory);
template <class T>
void RegisterRTTIModule() {
  RegisterRTTIModule([](TfsScript* s) -> std::unique_ptr<TfsRTTIModule> { return std::make_unique<T>(s); });
}
// Drops every registered module (program end, tests).
void ClearRTTIModules();

// The functions of one report run.
class TfsScript {
public:
  // Creates an instance of every registered module (they add their methods).
  TfsScript();
  ~TfsScript();
  TfsScript(const TfsScript&) = delete;
  TfsScript& operator=(const TfsScript&) = delete;

  // Throws EEvalError when the declaration does not parse.
  void AddMethod(const QString& Syntax, TfsCallMethod CallMethod, const QString& Category = {},
                 const QString& Description = {});
  const TfsMethod* FindMethod(const QString& name) const;
  const std::vector<TfsMethod>& Methods() const { return methods_; }
  // Converts the arguments by the declaration, fills defaults and runs the handler.
  // False when there is no such method; EEvalError on a wrong argument count or type.
  bool CallMethod(const QString& name, const std::vector<Value>& args, Value& out) const;

private:
  std::vector<TfsMethod> methods_;
  std::vector<std::unique_ptr<TfsRTTIModule>> modules_;
};

// Parses "function Name(A: Integer; B, C: string = 'x'): Extended;".
TfsMethod ParseDeclaration(const QString& syntax);
// Converts a value to a declared parameter type.
Value ConvertToType(const Value& v, TfsType type);

} // namespace report
