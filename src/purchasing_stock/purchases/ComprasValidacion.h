#pragma once
// The rules a purchase line's quantity and cost obey wherever they come from: typed in the
// code box ("qty*code"), or read from a transfer file. One place, so a file can put into a
// purchase nothing a person could not type.
#include "platform/money/Currency.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace Compras {

// The caption of the refusals.
inline const QString kErrorCantidad = QStringLiteral("Error en Cantidad");
// A quantity that is no number, 0, or above [Config] CantidadMaxima; a cost above it.
inline const QString kCantidadIncorrecta = QStringLiteral("La cantidad es Incorrecta!!!");
inline const QString kCantidadNegativa = QStringLiteral("La cantidad no puede ser negativa.");
inline const QString kCostoNegativo = QStringLiteral("El costo no puede ser negativo.");
// A line whose amount, or the purchase's total with it, leaves the amounts the program holds.
inline const QString kImporteExcedido =
    QStringLiteral("El importe excede el máximo que la compra puede registrar.");

// Why a quantity (empty: the text was no number) is refused, or an empty text when it is good.
QString ErrorCantidadCompra(const std::optional<money::Currency>& Cantidad);
// Why a cost (empty: no number) is refused: negative or above [Config] CantidadMaxima.
QString ErrorCostoCompra(const std::optional<money::Currency>& Costo);

// A line handed over by the transfer import that the purchase refuses; what() is the message.
class ERenglonRechazado : public std::runtime_error {
public:
  explicit ERenglonRechazado(const QString& Mensaje) : std::runtime_error(Mensaje.toStdString()) {}
};

} // namespace Compras
