#pragma once
// The program's application object. Every event the loop delivers goes through notify, the
// one place where an exception that escaped a slot or an event handler anywhere ends: it is
// logged and shown in the application's error box, and the program goes on. Windows handle
// their own commands' errors first; this is the last guard, never the usual path.
#include <QApplication>

namespace Aplicacion {

class TAplicacion : public QApplication {
public:
  TAplicacion(int& argc, char** argv);
  bool notify(QObject* receptor, QEvent* evento) override;
};

} // namespace Aplicacion
