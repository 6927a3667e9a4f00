/*
 * Wraps numbered messages in a Qt event type registered on first use and queues them for the
 * application or one window.
 */
#include "core/Mensajes.h"

#include <QCoreApplication>

namespace Mensajes {

QEvent::Type TMensaje::Tipo()
{
  static const QEvent::Type tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
  return tipo;
}

TMensaje::TMensaje(int msg, qintptr wParam, qintptr lParam)
    : QEvent(Tipo()), Msg(msg), WParam(wParam), LParam(lParam)
{
}

void PostMessageAplicacion(int msg, qintptr wParam, qintptr lParam)
{
  // The event is created with new because Qt's queue takes ownership and deletes it after
  // delivery.
  if (QCoreApplication* app = QCoreApplication::instance())
    QCoreApplication::postEvent(app, new TMensaje(msg, wParam, lParam));
}

void PostMessageVentana(QObject* ventana, int msg, qintptr wParam, qintptr lParam)
{
  if (ventana)
    QCoreApplication::postEvent(ventana, new TMensaje(msg, wParam, lParam));
}

} // namespace Mensajes
