/*
 * Extracts single parts of the package with the external unzip program and reads them as XML
 * streams. The shared strings are collected before the sheet, because a cell can refer to them by
 * position only.
 */
#include "support/LectorXlsx.h"

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

namespace testenv {

QString ParteXlsx(const QString& archivo, const char* parte) {
  QProcess p;
  p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archivo, QLatin1String(parte)});
  // Gives up with an empty text when unzip does not start or takes over 20 seconds.
  if (!p.waitForFinished(20000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

QMap<QString, QString> CeldasXlsx(const QString& archivo) {
  QStringList compartidas;
  {
    QXmlStreamReader x(ParteXlsx(archivo, "xl/sharedStrings.xml"));
    QString actual;
    bool enSi = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == QLatin1String("si")) {
        enSi = true;
        actual.clear();
      } else if (x.isStartElement() && x.name() == QLatin1String("t") && enSi) {
        // A string with mixed formatting has several t runs inside one si, so they are appended:
        // "Ca" and "ja" become "Caja".
        actual += x.readElementText();
      } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
        compartidas << actual;
        enSi = false;
      }
    }
  }
  QMap<QString, QString> celdas;
  QXmlStreamReader x(ParteXlsx(archivo, "xl/worksheets/sheet1.xml"));
  QString ref, tipo;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == QLatin1String("c")) {
      ref = x.attributes().value(QLatin1String("r")).toString();
      tipo = x.attributes().value(QLatin1String("t")).toString();
    } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
      const QString v = x.readElementText();
      // For type "s" the value is a zero-based index: 2 takes the third shared string, and an
      // index outside the list gives an empty text.
      celdas[ref] = tipo == QLatin1String("s") ? compartidas.value(v.toInt()) : v;
    }
  }
  return celdas;
}

} // namespace testenv
