// The sales screen's print step of a saved document: the cash drawer, the print question
// and the printout, as DespachoImpresion decides.
#include "sales/screen/Ventas.h"

#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "sales/screen/DespachoImpresion.h"
#include "sales/GanchosVenta.h"
#include "sales/PagoTypes.h"
#include "sales/motor/VentasTypes.h"

#include <QCheckBox>
#include <QLineEdit>

namespace Ventas {

void TfrmVentas::ImprimeComprobante()
{
  using namespace DespachoImpresion;
  TEntrada e;
  e.Tipo = txtComprobante->text();
  // Read at every call, so a change of the setting holds from the next sale on.
  e.PrintMode = ModoImpresion(
      ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("Config"), QStringLiteral("PrintMode"), {}));
  e.TipoImpresora = Config.TipoImpresora;
  e.TipoImpresoraNotas = Config.TipoImpresoraNotas;
  e.EnableCajon = Config.EnableCajon;
  e.PrintActive = chkPrintActive->isChecked();
  e.ShowDlgPrinter = Config.ShowDlgPrinter;
  e.PagoAbreCajon = PagosAbrenCajon(*PagosManagerGlobal);
  e.PagoEnCajon = PagosEnCajon(*PagosManagerGlobal);
  const TDecision d = Decide(e);

  // The drawer first, once; a port that fails is reported and the print still goes on.
  if (d.AbreCajon)
    rezFunc::ProtegeAccion([] { rezFunc::AbreCajonDinero(); });

  if (d.Pregunta) {
    const auto& pregunta = GanchosVenta::PreguntaImpresion();
    if (pregunta && !pregunta(this))
      return;
  }
  TDocumento doc;
  doc.Comprobante = e.Tipo;
  doc.Caja = QString::number(iCaja);
  doc.Numero = sNumComp;
  doc.CveCard = CurrentTicket ? CurrentTicket->CveIDCard : 0;
  Envia(d.Destino, doc);
}

} // namespace Ventas
