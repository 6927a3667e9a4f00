#pragma once
// Fills the sales screen's cash-register commands (GanchosVenta::ComandosCaja): the cash
// withdrawal (F11), the card cash-back (Ctrl+M) and the
// price label printed after a price change (F3). Called once at start.
namespace ComandosVentas {

void Registra();

} // namespace ComandosVentas
