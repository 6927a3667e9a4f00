/*
 * Ties four query windows to the menu commands that open them, by handing each window type and the
 * object name of its command to the module registry. Two of them also get a start-up function,
 * which prepares the window and then presses its search button, so that they open with a search
 * already run.
 */
#include "purchasing_stock/RegistroConsultas.h"

#include "core/Modulos.h"
#include "purchasing_stock/queries/AnalisisInventario.h"
#include "purchasing_stock/queries/ConsulCompra.h"
#include "purchasing_stock/queries/ConsultaInventarios.h"
#include "purchasing_stock/queries/Kardex.h"

#include <QPushButton>

namespace RegistroConsultas {

void Registra(Modulos::TRegistro& registro) {
  // Opened on today's purchases.
  registro.RegistraModulo<ConsulCompra::TfrmConsulCompra>(QStringLiteral("mnuConsCompras"), false, true,
                                                          [](ConsulCompra::TfrmConsulCompra* frm) {
                                                            // The click comes second, so the search runs on
                                                            // controls that are already set up.
                                                            frm->InicializaModulo();
                                                            frm->btnBuscar->click();
                                                          });
  registro.RegistraModulo<Kardex::TfrmKardex>(QStringLiteral("SpTBXItem2"), false, true, [](Kardex::TfrmKardex* frm) {
    frm->InicializaModulo();
    frm->btnBuscar->click();
  });
  registro.RegistraModulo<AnalisisInventario::TfrmAnalisisInventario>(QStringLiteral("mnuAnalisisInventario"), false, true);
  registro.RegistraModulo<ConsultaInventarios::TfrmConsultaInventarios>(QStringLiteral("mnuRptActualizaciones"), false, true);
}

} // namespace RegistroConsultas
