#pragma once
// Reading back an .xlsx file a window wrote: one part of the package as unzip gives it, or the
// first sheet's cells by reference ("A1", "B6"), shared strings resolved and numbers as
// written.
//
//   const QMap<QString, QString> celdas = testenv::CeldasXlsx(archivo);
//   QCOMPARE(celdas.value("A1"), "Detalle de Compra de Artículos");
#include <QMap>
#include <QString>

namespace testenv {

// The text of one part of the package ("xl/worksheets/sheet1.xml"); empty when missing.
QString ParteXlsx(const QString& archivo, const char* parte);
// The cells of the first sheet that hold a value.
QMap<QString, QString> CeldasXlsx(const QString& archivo);

} // namespace testenv
