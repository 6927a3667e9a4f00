/*
 * The members here take their arguments and change neither ticket nor screen. Those that return a
 * line give null, those that answer yes or no give false, and a key event's consumed flag keeps
 * the value the caller set.
 */
#include "sales/Ventas.h"

#include <QKeyEvent>

namespace Ventas {

TArticuloItem* TfrmVentas::AgregaArticulo(const QString&, TArticuloItem*) { return nullptr; }
bool TfrmVentas::EsTarjetaCliente(const QString&) const { return false; }
TArticuloItem* TfrmVentas::BuscaRenglon(int, int) const { return nullptr; }
void TfrmVentas::SumaRenglon(TArticuloItem*, Currency) {}
bool TfrmVentas::BuscaCredencial(const QString&) { return false; }
void TfrmVentas::AsignaTarjeta(const QString&) {}
void TfrmVentas::mnuCantidadClick() {}
void TfrmVentas::PideImporte() {}
void TfrmVentas::SolicitaImporteServicio() {}
void TfrmVentas::AbreRecargas(const QString&, int, int) {}
void TfrmVentas::txtCodigoKeyDown(QKeyEvent*, bool&) {}
void TfrmVentas::ReproduceError() const {}
void TfrmVentas::EliminaRenglonGuardado() {}
void TfrmVentas::EliminaArticulo(TArticuloItem*, bool) {}

} // namespace Ventas
