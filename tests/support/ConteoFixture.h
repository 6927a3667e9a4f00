#pragma once
// The count window over the demo shop, and the little catalogue a count test needs: articles
// with a stock row in a warehouse, boxes of them, warehouses and the stored rows of a count.
//
//   std::unique_ptr<ProgramFolder> folder;  testenv::AbreDemo(folder);
//   const int a = testenv::ArticuloConteo("T7501", "ARTICULO A", 3, "10");   // stock 10 in TIENDA
//   auto frm = testenv::AbreConteos();
//   testenv::CreaConteo(*frm, "ALMACEN 1");  testenv::AbreConteo(*frm, "ALMACEN 1");
//   testenv::Captura(*frm, "2*T7501");
#include "support/Ventanas.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace Inventario {
class TfrmInventario;
}

namespace testenv {

// An active article sold by the piece (type tipo) with the main code codigo and a stock row
// of existencia in the warehouse named almacen (none when existencia is null). Its key.
int ArticuloConteo(const QString& codigo, const QString& descripcion, int tipo, const QString& existencia,
                   const QString& almacen = QStringLiteral("TIENDA"));
// A stock row of the article in another warehouse.
void ExistenciaConteo(int articulo, const QString& almacen, const QString& existencia);
// A warehouse (created when missing); its key.
int AlmacenConteo(const QString& nombre);

// The window as the menu opens it, for a user of the given type, shown at 1366x700.
std::unique_ptr<Inventario::TfrmInventario> AbreConteos(bool vendedor = false);
// "Insertar", the name typed (type "Nombre"), the warehouse chosen, "Guardar".
void CreaConteo(Inventario::TfrmInventario& frm, const QString& nombre,
                const QString& almacen = QStringLiteral("TIENDA"));
// Selects the header named nombre in the list and opens it ("Seleccionar").
void AbreConteo(Inventario::TfrmInventario& frm, const QString& nombre);
// Types into the code box and presses Enter.
void Captura(Inventario::TfrmInventario& frm, const QString& texto);
// A key pressed in the code box with the window active.
void PulsaConteo(Inventario::TfrmInventario& frm, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier);
// The stored rows of a count, in order: "orden articulo unidad cantidad total".
QStringList FilasConteo(int inventario);
// The lines on screen in the same form, with the text of every grid column after them.
QStringList LineasConteo(Inventario::TfrmInventario& frm);

} // namespace testenv
