#pragma once
// How the subsystems put their windows behind the main window's menu. Each subsystem has
// one function that registers its menu commands in a TRegistro, keyed by the menu item
// names the users' permission masks are stored under ("mnuArticulos", "Permisos1"); the
// shell calls those functions in subsystem order and binds each registered command to its
// menu item. A menu item without a registered command stays in the menu, disabled.
//
// A command runs with the shell as IAnfitrion: the main window, the pre-sale checks, and
// the work-window tabs (one per window class).
#include "core/VentanaAlojada.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>

class QDialog;

namespace Modulos {

class IAnfitrion {
public:
  virtual ~IAnfitrion() = default;

  // The main window: owner of the dialogs a command shows.
  virtual QWidget* VentanaPrincipal() = 0;

  // The checks a sales-type window passes before it opens (register, warehouse, payment
  // kinds); each failure shows its message. True when all pass.
  virtual bool VerificaRequisitosVenta() = 0;

  // Opens a work window by the main window's rule: an open window of class T is activated
  // and nothing else happens (answers null); otherwise, when requisitos is set, the pre-sale
  // checks must pass, then a new T is added as the active tab and primeraAccion runs on it,
  // with the main window's painting frozen throughout when bloqueado is set.
  template <class T>
  T* AbreModulo(bool requisitos, bool bloqueado, const std::function<void(T*)>& primeraAccion = {});

  // The open tab whose window is a T, or null.
  template <class T>
  T* BuscaModulo() const
  {
    return static_cast<T*>(BuscaAlojada([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; }));
  }

protected:
  // The first open tab for which es answers true, or null.
  virtual QWidget* BuscaAlojada(const std::function<bool(QWidget*)>& es) const = 0;
  virtual void ActivaAlojada(QWidget* ventana) = 0;
  // Adds the window crea makes (parented to the tab area it is given) as the active tab,
  // then runs inicia on it, with the main window's painting frozen when bloqueado is set.
  virtual QWidget* Aloja(const std::function<QWidget*(QWidget* area)>& crea,
                         const std::function<void(QWidget*)>& inicia, bool bloqueado) = 0;
};

template <class T>
T* IAnfitrion::AbreModulo(bool requisitos, bool bloqueado, const std::function<void(T*)>& primeraAccion)
{
  static_assert(std::is_base_of_v<VentanaAlojada::IVentanaAlojada, T>,
                "a work window implements VentanaAlojada::IVentanaAlojada");
  if (T* abierta = BuscaModulo<T>()) {
    ActivaAlojada(abierta);
    return nullptr;
  }
  if (requisitos && !VerificaRequisitosVenta())
    return nullptr;
  T* ventana = nullptr;
  Aloja(
      [&ventana](QWidget* area) {
        ventana = new T(area);
        return static_cast<QWidget*>(ventana);
      },
      [&primeraAccion, &ventana](QWidget*) {
        if (primeraAccion)
          primeraAccion(ventana);
      },
      bloqueado);
  return ventana;
}

// A menu command as a subsystem provides it.
using TComando = std::function<void(IAnfitrion&)>;

class TRegistro {
public:
  // Registers the command of the menu item named accion; a second registration of the
  // same item replaces the first.
  void Registra(const QString& accion, TComando comando) { FComandos.insert(accion, std::move(comando)); }
  // Opens a work window of class T (see IAnfitrion::AbreModulo) as the command of accion.
  template <class T>
  void RegistraModulo(const QString& accion, bool requisitos, bool bloqueado,
                      std::function<void(T*)> primeraAccion = {})
  {
    Registra(accion, [requisitos, bloqueado, primeraAccion](IAnfitrion& anfitrion) {
      anfitrion.AbreModulo<T>(requisitos, bloqueado, primeraAccion);
    });
  }
  // Shows a modal dialog D (constructed with the main window as owner) as the command of
  // accion; the main window takes the focus back afterwards.
  template <class D>
  void RegistraDialogo(const QString& accion);

  const TComando* Busca(const QString& accion) const
  {
    auto it = FComandos.constFind(accion);
    return it == FComandos.constEnd() ? nullptr : &it.value();
  }
  bool Contiene(const QString& accion) const { return FComandos.contains(accion); }

private:
  QHash<QString, TComando> FComandos;
};

// Runs a modal dialog through the dialog service (defined in Modulos.cpp so this header
// needs no dialog include).
void EjecutaDialogo(QDialog& dialogo);

// The main window takes the focus back after a command's dialog: its control that had the
// focus (the box of the work window the command was chosen from) has it again; the main
// window holds it itself only when none of its controls had it.
void DevuelveFoco(QWidget* principal);

template <class D>
void TRegistro::RegistraDialogo(const QString& accion)
{
  Registra(accion, [](IAnfitrion& anfitrion) {
    QWidget* principal = anfitrion.VentanaPrincipal();
    {
      D dialogo(principal);
      EjecutaDialogo(dialogo);
    }
    DevuelveFoco(principal);
  });
}

} // namespace Modulos
