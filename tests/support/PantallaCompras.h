#pragma once
// The purchase screen over the demo shop, as the menu opens it, and small catalogue fixtures
// for its tests.
//
//   std::unique_ptr<ProgramFolder> folder;  testenv::AbreDemo(folder);
//   const int leche = testenv::ArticuloCompra("PC-LECHE", "LECHE PRUEBA", 3, "10");
//   auto frm = testenv::AbreCompras();       // user 1, stored purchases reopened, shown
//   testenv::CapturaCompra(*frm, "3*PC-LECHE");
#include "support/Ventanas.h"

#include <QString>
#include <memory>

namespace Compras {
class TfrmCompras;
}

namespace testenv {

// Logs user usuario in (rezConsts), creates the screen, shows it at 1366x700 and, when
// recupera, reopens the stored purchases as the menu command does.
std::unique_ptr<Compras::TfrmCompras> AbreCompras(bool recupera = true, int usuario = 1);

// Types texto into the code box (accented letters as single key events) and presses Enter.
void CapturaCompra(Compras::TfrmCompras& frm, const QString& texto);
// The key, pressed in the code box with the window active.
void PulsaCompra(Compras::TfrmCompras& frm, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier);

// An article of type tipo sold by the piece (unit PIEZA, price 15) with the main code codigo
// and last cost costo; active unless estatus says otherwise. Its key.
int ArticuloCompra(const QString& codigo, const QString& descripcion, int tipo, const QString& costo,
                   const QString& estatus = QStringLiteral("A"));
// A box (unit CAJA) of factor pieces of the article with its own code.
void CajaCompra(int articulo, const QString& codigo, const QString& factor);
// A supplier; its key.
int ProveedorCompra(const QString& nombre);
// The article is bought from the supplier at costo.
void SurteCompra(int articulo, int proveedor, const QString& costo);

} // namespace testenv
