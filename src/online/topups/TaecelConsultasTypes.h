#pragma once
// The rows of the top-up query windows: one top-up and one of its payments.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

namespace TaecelConsultasTypes {

struct TConsultaItem {
  int Clave = 0;
  QDateTime Fecha;
  QString TipoServicio, Carrier, Referencia, TransID, Folio, Status, Monto, Bolsa;
};

struct TTipoPagoItem {
  QString Nombre;
  money::Currency Importe;
  QString Factura;
};

} // namespace TaecelConsultasTypes
