#include "cash_reports/RegistroReportes.h"

#include "cash_reports/ReimprimirImpresion.h"
#include "catalogue/GanchosCatalogo.h"
#include "sales/screen/dialogs/DlgImpresion.h"

namespace RegistroReportes {

void RegistraGanchosCatalogo() {
  // Each printout on an instance of its own, as the other windows use the reprint procedures.
  GanchosCatalogo::EtiquetaPrecio() = [](int Articulo, money::Currency Comision) {
    ReimprimirImpresion::TImpresionesReimprimir().ImprimeEtiquetaPrecio(Articulo, Comision);
  };
  GanchosCatalogo::EtiquetasPrecios() = [] { ReimprimirImpresion::TImpresionesReimprimir().ImprimeEtiquetaPrecio(); };
  GanchosCatalogo::EtiquetasCodigos() = [] { ReimprimirImpresion::TImpresionesReimprimir().ImprimeEtiquetaCodigos(); };
  GanchosCatalogo::PreguntaImpresion() = [](QWidget* owner, const QString& caption) {
    return DlgImpresion::Pregunta(owner, caption);
  };
}

} // namespace RegistroReportes
