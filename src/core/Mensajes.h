#pragma once
// The numbered messages windows of different subsystems send each other without holding
// references. A poster posts (never sends) a TMensaje either to the application, where the
// main window's hook AppMessage reads it, or to a window. The main window routes them:
//   1826 WM_INSERTAARTICULO      application  the articles tab runs its insert command
//   1924 WM_MESSAGESVENTAS       application  wParam a sub-code below, relayed to the sales tab
//   1975 WM_ACTUALIZATITULO      application  the main window rereads its caption
//   11027 WM_VERIFICAACTUALIZACION application the silent update check
//   1807 / 1809 WM_ABREMENUTOUCH main window  open or activate the touch menu tab
//   1808 WM_CIERRAPESTANA        main window  close the active tab
// The sales window receives the relayed sub-codes 1925..1928 and 1974 as TMensaje events
// posted to it (Msg = the sub-code, lParam as received with 1974).
#include <QEvent>
#include <QtGlobal>

class QObject;

namespace Mensajes {

inline constexpr int WM_ABREMENUTOUCH = 1807;
inline constexpr int WM_CIERRAPESTANA = 1808;
inline constexpr int WM_ABREMENUTOUCH2 = 1809;
inline constexpr int WM_INSERTAARTICULO = 1826;
inline constexpr int WM_MESSAGESVENTAS = 1924;
inline constexpr int WM_ACTUALIZATITULO = 1975;
inline constexpr int WM_VERIFICAACTUALIZACION = 11027;

// Sub-codes of WM_MESSAGESVENTAS, all for the sales window.
inline constexpr int WM_LOCKWINDOW = 1925;
inline constexpr int WM_UNLOCKWINDOW = 1926;
inline constexpr int WM_CANCELTIMERMESSAGE = 1927;
inline constexpr int WM_EVENTRETIRO = 1928;
inline constexpr int WM_ACTIVACOMISIONTARJETA = 1930;
inline constexpr int WM_ACTIVAIVA = 1931;
inline constexpr int WM_PINTALOGO = 1974;

// One numbered message as a Qt event.
class TMensaje : public QEvent {
public:
  // The event type every TMensaje carries (registered once per process).
  static QEvent::Type Tipo();

  TMensaje(int msg, qintptr wParam = 0, qintptr lParam = 0);

  int Msg;
  qintptr WParam;
  qintptr LParam;
};

// Posts to the application; the main window's AppMessage reads it. Any thread may post.
void PostMessageAplicacion(int msg, qintptr wParam = 0, qintptr lParam = 0);
// Posts to one window (the main window's own messages, the relays to the sales window).
// The window must outlive the call; posting itself is safe from any thread.
void PostMessageVentana(QObject* ventana, int msg, qintptr wParam = 0, qintptr lParam = 0);

} // namespace Mensajes
