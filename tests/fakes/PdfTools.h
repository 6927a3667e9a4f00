#pragma once
// Reading PDF files back in tests with poppler's tools: the text (pdftotext), a page as an
// image (pdftoppm) and the page sizes (pdfinfo).
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace fakes {

// The text of the PDF, laid out as on the page ("-layout"); pages are separated by a form feed.
QString PdfText(const QString& pdf, bool layout = true);
// One page (1-based) at the given resolution.
QImage PdfPageImage(const QString& pdf, int page, int dpi);
// Page sizes in points.
QList<QSizeF> PdfPageSizes(const QString& pdf);

// An EAN-13 read from one pixel row of an image: the digits, or empty when the row holds
// no readable symbol. Reads the bars' widths, so it checks what was really drawn.
QString DecodeEan13Row(const QImage& image, int y);
// The first EAN-13 found scanning the image's rows.
QString FindEan13(const QImage& image);

} // namespace fakes
