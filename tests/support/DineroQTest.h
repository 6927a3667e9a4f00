#pragma once
// Money in a failed QCOMPARE: the amount as text ("12.5000"), not bytes.
#include "platform/money/Currency.h"

#include <QTest>

namespace QTest {
template <>
inline char* toString(const money::Currency& c)
{
  return qstrdup(c.toSqlText().toUtf8().constData());
}
} // namespace QTest
