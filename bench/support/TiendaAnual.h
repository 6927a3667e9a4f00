#pragma once
// A copy of the demo shop with a year of sales: 300 000 tickets (1.5 million lines, their
// documents and payments) spread over the last 365 days, about 822 a day on three cash boxes,
// written by the database itself (one EXECUTE BLOCK per day, a commit every 30 days); the time
// the generation takes is printed. TOLVAR_BENCH_VENTAS sets another number of sales.
// The program folder is set to the copy; its database has forced writes on, as the program
// creates it, once the sales are written.
#include "platform/db/ZConnection.h"

#include <QDate>
#include <QTemporaryDir>

namespace bench {

struct TiendaAnual {
  static constexpr int kDias = 365;
  static constexpr int kLineas = 5;
  static constexpr int kLineasCompra = 20;

  QTemporaryDir dir;
  db::TZConnection conn;
  QDate primerDia;
  int ventas = 0;
  int total = 0;
  bool historial = false;
  int comprasDia = 0;
  int compras = 0;

  explicit TiendaAnual(bool conHistorial = false);

 private:
  int Articulos();
  void Genera();
  void HistorialVentas(int primera, int cuantas, const QString& dia);
  void ComprasDelDia(int& siguiente, int articulos, int proveedores, const QString& dia);
};

// One shop per process, generated on first use.
TiendaAnual& Tienda();
// The year with the sales' stock history and the purchases (one per process as well).
TiendaAnual& TiendaConHistorial();

}  // namespace bench
