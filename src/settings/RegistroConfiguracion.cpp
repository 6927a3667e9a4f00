#include "settings/RegistroConfiguracion.h"

#include "core/Mensajes.h"
#include "core/Modulos.h"
#include "platform/ui/Dialogs.h"
#include "sales/GanchosVenta.h"
#include "settings/data/Consecutivos.h"
#include "settings/data/Empresa.h"
#include "settings/data/Inicializa.h"
#include "purchasing_stock/purchases/Compras.h"
#include "sales/screen/Ventas.h"

#include <QCoreApplication>
#include <QWidget>

namespace RegistroConfiguracion {

void Registra(Modulos::TRegistro& registro)
{
  // Sistema > "Datos de la &Empresa": a save renames the main window after the company.
  registro.Registra(QStringLiteral("mnuEmpresa"), [](Modulos::IAnfitrion& anfitrion) {
    QWidget* principal = anfitrion.VentanaPrincipal();
    Empresa::TfrmEmpresa dlg(principal);
    ui::ExecModal(dlg);
    if (dlg.bCambios && principal) {
      // The window's own caption message (1975) is handled first, so this caption stays.
      if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(app, Mensajes::TMensaje::Tipo());
      principal->setWindowTitle(QStringLiteral("Ventas - ") + dlg.sNombre);
    }
    Modulos::DevuelveFoco(principal);
  });

  // Sistema > Herramientas > "Inicializar datos": refused while pending sales or purchases are
  // open in a tab of this register.
  registro.Registra(QStringLiteral("mnuInicializar"), [](Modulos::IAnfitrion& anfitrion) {
    QWidget* principal = anfitrion.VentanaPrincipal();
    {
      Inicializa::TfrmInicializa dlg(principal);
      dlg.VentanasAbiertas = [&anfitrion] {
        return anfitrion.BuscaModulo<Ventas::TfrmVentas>() || anfitrion.BuscaModulo<Compras::TfrmCompras>();
      };
      ui::ExecModal(dlg);
    }
    Modulos::DevuelveFoco(principal);
  });

  // The sales window's "Consecutivos" (V11 checked there).
  GanchosVenta::Consecutivos() = [](QWidget* owner, int32_t iUsuario) {
    Consecutivos::TfrmConsecutivos dlg(owner);
    dlg.iUsuario = iUsuario;
    ui::ExecModal(dlg);
  };
}

} // namespace RegistroConfiguracion
