/*
 * Wraps Qt's event delivery so that an exception escaping a handler is logged with its receiver
 * and event type, shown to the user, and goes no further.
 */
#include "app/Aplicacion.h"

#include "core/rezFunc.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mensajes.h"

#include <exception>
#include <stdexcept>

namespace Aplicacion {

namespace {

// Gives the class and, if set, the object name, as in "QPushButton btnAceptar"; a null receiver
// gives "?".
QString Nombre(const QObject* o) {
  if (!o) return QStringLiteral("?");
  const QString nombre = o->objectName();
  return QString::fromLatin1(o->metaObject()->className()) + (nombre.isEmpty() ? QString() : QLatin1Char(' ') + nombre);
}

} // namespace

// QApplication keeps the reference to argc, so argc and argv must outlive this object.
TAplicacion::TAplicacion(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacion::notify(QObject* receptor, QEvent* evento) {
  try {
    return QApplication::notify(receptor, evento);
  } catch (const std::exception& e) {
    // Logged before the box, so the record does not wait for the user to close it.
    synlog::Log(synlog::sllError, QStringLiteral("Excepción sin atender en %1 (evento %2): %3")
                                      .arg(Nombre(receptor))
                                      .arg(evento ? int(evento->type()) : -1)
                                      .arg(QString::fromUtf8(e.what())));
    rezFunc::MuestraErrorAplicacion(e);
  } catch (...) {
    // Nothing can be read from an exception of unknown type, so receiver and event type are the
    // only clues.
    synlog::Log(synlog::sllError,
                QStringLiteral("Excepción desconocida sin atender en %1 (evento %2)")
                    .arg(Nombre(receptor))
                    .arg(evento ? int(evento->type()) : -1));
    ui::MessageBox(QStringLiteral("Error inesperado."), ui::ApplicationTitle(), ui::MB_OK | ui::MB_ICONERROR);
  }
  // Reached only after an exception; tells the sender the event was not handled.
  return false;
}

} // namespace Aplicacion
