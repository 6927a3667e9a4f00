#pragma once
// The stock history of sales saved by several registers at once, checked as a whole: every
// sale's before less what it moved is its after, for every article it moved, and each
// article's sales chain from the starting stock to the final one (a sale starts from the stock
// the previous sale of that article left). For sales that only take stock out (no returns,
// no cancellations); the moved quantity is taken in base units.
//
//   const QStringList d = testenv::DescuadresHistorial(conn, ventaInicial, inicial, final, &sumas);
//   QVERIFY2(d.isEmpty(), qPrintable(d.join("; ")));
#include "platform/db/ZConnection.h"
#include "platform/money/Currency.h"

#include <QStringList>
#include <map>

namespace testenv {

// Sales with a key above ventaInicial; inicial and final: stock per article of the articles
// sold, before the first and after the last sale. *Historias (when given) gets how many
// (history header, article) pairs were checked.
QStringList DescuadresHistorial(db::TZConnection& conn, int ventaInicial, const std::map<int, money::Currency>& inicial,
                                const std::map<int, money::Currency>& final, int* Historias = nullptr);

} // namespace testenv
