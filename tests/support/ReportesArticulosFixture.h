#pragma once
// A few articles of their own on top of the demo shop, for the article and inventory
// reports: three articles of department PRUEBAS at location BODEGA PRUEBA, each in its own
// category, two bought from supplier PROVEEDOR D'ANGELO, with stock in TIENDA and (the
// third) in a second warehouse BODEGA NORTE; and sales of them in March 2026.
//
//   code    description            category       cost   price  TIENDA  BODEGA NORTE
//   990001  ARTICULO PRUEBA UNO    PRUEBA CAT A   10.00  15.00    7
//   990002  ARTICULO PRUEBA DOS    PRUEBA CAT B   20.00  30.00    0
//   990003  ARTICULO PRUEBA TRES   PRUEBA CAT C    5.00   8.00   -2        4
//
// Supplier costs: UNO 9.50, DOS 19.00. Sales (tickets): Mon 02/03/2026 2 UNO at 15.00,
// Wed 04/03/2026 1 DOS at 30.00, Mon 09/03/2026 3 UNO at 15.00; a cancelled sale of 100 UNO
// on 03/03/2026 and a sale of 5 UNO on 20/02/2026.
#include "platform/db/ZConnection.h"

#include <QString>

namespace testenv {

struct ReportesArticulosFixture {
  int uno = 0, dos = 0, tres = 0;   // articulos.clave
  int tienda = 0, norte = 0;        // almacenes.clave
  int proveedor = 0;                // PROVEEDOR D'ANGELO
  int sinArticulos = 0;             // supplier PROVEEDOR SIN ARTICULOS

  void Escribe(db::TZConnection& conn);
};

} // namespace testenv
