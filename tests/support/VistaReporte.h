#pragma once
// Reading back a report a window shows: the click that opens the modal preview, the preview
// exported to PDF and its text read, the preview closed.
#include <QString>

#include <functional>

class QPushButton;

namespace testenv {

// Clicks boton expecting a report preview; its pages go to a PDF whose text (blanks collapsed)
// is answered. A failure when no preview opened.
QString TextoReporte(QPushButton* boton);

// Runs accion expecting a report preview: one that shows is exported to pdf (removed first) and
// closed, and the answer is true. When none showed its handler stays queued, so the caller can
// still read the dialog records before it clears them.
bool VistaAPdf(const std::function<void()>& accion, const QString& pdf);

} // namespace testenv
