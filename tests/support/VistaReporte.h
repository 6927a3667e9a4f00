#pragma once
// Reading back a report a window shows: the click that opens the modal preview, the preview
// exported to PDF and its text read, the preview closed.
#include <QString>

class QPushButton;

namespace testenv {

// Clicks boton expecting a report preview; its pages go to a PDF whose text (blanks collapsed)
// is answered. A failure when no preview opened.
QString TextoReporte(QPushButton* boton);

} // namespace testenv
