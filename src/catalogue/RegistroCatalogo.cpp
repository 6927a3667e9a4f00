/*
 * Ties the menu action names of five catalogue windows to their form classes in the registry the
 * caller passes in. Three go in as modules, each with a callback that presses the form's own
 * search button, so the list is filled by the same path as a user's click. Departments and taxes
 * go in as dialogs, without a callback.
 */
#include "catalogue/RegistroCatalogo.h"

#include "catalogue/articles/Articulos.h"
#include "catalogue/lists/Departamentos.h"
#include "catalogue/lists/Equivalencias.h"
#include "catalogue/lists/Impuestos.h"
#include "catalogue/lists/ListaPrecios.h"
#include "core/Modulos.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

namespace RegistroCatalogo {

void Registra(Modulos::TRegistro& registro)
{
  // The list tabs open showing the whole list.
  registro.RegistraModulo<Articulos::TfrmArticulos>(QStringLiteral("mnuArticulos"), false, true,
                                                    [](Articulos::TfrmArticulos* frm) { frm->btnBuscar->click(); });
  registro.RegistraModulo<Equivalencias::TfrmEquivalencias>(
      QStringLiteral("mnuEquivalencias"), false, true,
      [](Equivalencias::TfrmEquivalencias* frm) { frm->btnBuscar->click(); });
  registro.RegistraModulo<ListaPrecios::TfrmListaPrecios>(
      QStringLiteral("mnuListaPrecios"), false, true, [](ListaPrecios::TfrmListaPrecios* frm) {
        // Directly connected slots run before click() returns, while the posted event waits for
        // the event loop, which also deletes it.
        frm->btnBuscar->click();
        // The bottom panel lays itself out again once the grid is filled.
        QCoreApplication::postEvent(frm->pnlBottom, new QEvent(QEvent::LayoutRequest));
      });
  registro.RegistraDialogo<Departamentos::TfrmDepartamentos>(QStringLiteral("mnuDeptos"));
  registro.RegistraDialogo<Impuestos::TfrmImpuestos>(QStringLiteral("mnuImpuestos"));
}

} // namespace RegistroCatalogo
