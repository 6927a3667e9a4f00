/*
 * Opens a report through its button or action, answers the modal preview from a queued handler and
 * exports it to PDF there. The handler runs inside the click or action, so its results are ready
 * when that call returns.
 */
#include "support/VistaReporte.h"

#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"

#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace testenv {

QString TextoReporte(QPushButton* boton) {
  // Lives until the function returns, so the PDF still exists while the handler reads its text.
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("reporte.pdf"));
  bool mostrada = false;
  QString texto;
  ui::DialogTester::queueModal([&](QDialog& d) {
    auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
    if (!vista) return;
    mostrada = vista->ExportPdfTo(pdf);
    if (mostrada) texto = TextoPdf(pdf);
    d.reject();
  });
  clic(boton);
  if (!mostrada) {
    QStringList vistos;
    // The dialogs that did open are named in the failure, before clear() empties the records.
    for (const ui::DialogRecord& r : ui::DialogTester::records())
      vistos << (r.objectName.isEmpty() ? r.caption + QStringLiteral(": ") + r.text : r.objectName);
    QTest::qFail(qPrintable(QStringLiteral("no report preview; dialogs: ") + vistos.join(QStringLiteral(" | "))),
                 __FILE__, __LINE__);
    ui::DialogTester::clear();
  }
  return texto;
}

bool VistaAPdf(const std::function<void()>& accion, const QString& pdf) {
  QFile::remove(pdf);
  bool mostrada = false;
  ui::DialogTester::queueModal([&](QDialog& d) {
    auto* vista = qobject_cast<report::TfrxPreviewForm*>(&d);
    QVERIFY(vista);
    // Set before the export, so the answer tells only that a preview showed.
    mostrada = true;
    QVERIFY(vista->ExportPdfTo(pdf));
    d.reject();
  });
  accion();
  return mostrada;
}

} // namespace testenv
