#pragma once
// Reading a row's columns by name the way the stock and purchase windows use them: texts
// without their padding, and NULL as 0.
//
//   using db::campos::Texto;
//   item.Codigo = Texto(q, "codigo");
#include "platform/db/ZQuery.h"
#include "platform/money/Currency.h"

#include <QString>

namespace db::campos {

inline QString Texto(TZQuery& q, const char* campo)
{
  return q.FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
}

inline int Entero(TZQuery& q, const char* campo)
{
  const auto& f = q.FieldByName(QString::fromLatin1(campo));
  return f.IsNull() ? 0 : f.AsInteger();
}

inline money::Currency Dinero(TZQuery& q, const char* campo)
{
  const auto& f = q.FieldByName(QString::fromLatin1(campo));
  return f.IsNull() ? money::Currency() : f.AsCurrency();
}

} // namespace db::campos
