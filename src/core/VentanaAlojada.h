#pragma once
// What the main window asks of a work window it hosts as a tab. Every tab window (sales,
// purchases, articles, counts, cash cut, queries, catalogue lists, the touch menu)
// derives from IVentanaAlojada beside its QWidget base and overrides what it needs; the
// main window reaches its tabs only through this interface, so a renamed method is a
// compile error in the window's `override`, never a call that silently finds nothing.
#include <QString>
#include <QtGlobal>

namespace Mensajes {
class TMensaje;
}

namespace VentanaAlojada {

class IVentanaAlojada {
public:
  virtual ~IVentanaAlojada() = default;

  // May the tab close now? Asked before "Cerrar ventana", "Cerrar todas las ventanas",
  // the double click on the tab and the program's end. A window that may lose nothing
  // agrees.
  virtual bool CloseQuery() { return true; }

  // Closing by the tab commands without asking: a window that answers true has dropped
  // whatever it was doing (an unsaved edit) and is closed without CloseQuery. The program's
  // end still asks CloseQuery.
  virtual bool CierraSinPreguntar() { return false; }

  // The tab became the active one (after the previous one's AlSalir). By default the code
  // box takes the focus.
  virtual void AlActivar() { CodigoFoco(); }

  // Another tab is about to become the active one.
  virtual void AlSalir() {}

  // Puts the focus in the window's code box (the barcode entry of a till window).
  virtual void CodigoFoco() {}

  // The name the log gives the screen when its tab becomes active ("Ventas" logs
  // "Cambiamos la pantalla de Ventas"); empty logs nothing.
  virtual QString NombrePantalla() const { return {}; }

  // An application message the main window offers to its tabs in tab order (1826, the
  // insert-article message); true when this window took it.
  virtual bool MensajeAplicacion(const Mensajes::TMensaje& mensaje) { return false; }
};

// The window that receives the sales messages (1924): the sub-codes 1925..1928 and 1974
// are posted to it as Mensajes::TMensaje events; these two are called directly.
class IVentanaVentas {
public:
  virtual ~IVentanaVentas() = default;
  virtual void ActivaControlesComisionTarjeta() = 0;
  virtual void ActivaControlesIva() = 0;
};

} // namespace VentanaAlojada
