#pragma once
// Saved sales for tests: writes a sale the way the sale save leaves it (one ventas header, its
// comprobantes document and its VentasDet lines), so look-ups, returns, cancellations and
// reports can be tested before or without the sales screen.
//
//   testenv::VentaFixture v;
//   v.tipo = "T"; v.numero = 15; v.caja = 2; v.fecha = QDate::currentDate().addDays(-3);
//   v.renglones = {{"7501000000017", c("2")}, {"7501000000024", c("1"), c("1")}};
//   const int venta = testenv::EscribeVenta(conn, v);
#include "platform/db/ZConnection.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

namespace testenv {

// One sale line, named by any code of its article (codigos).
struct RenglonFixture {
  RenglonFixture(const QString& codigo_, money::Currency cantidad_ = money::Currency(1),
                 money::Currency devolucion_ = money::Currency())
      : codigo(codigo_), cantidad(cantidad_), devolucion(devolucion_) {}
  QString codigo;
  money::Currency cantidad = money::Currency(1);
  money::Currency devolucion;      // quantity already returned
  money::Currency precio;          // 0: the article's precio1
  int unidad = 0;                  // 0: the article's base unit (articulos.unidade)
};

struct VentaFixture {
  QString tipo = QStringLiteral("T");        // document letter F N T A C D P R
  int numero = 0;                            // 0: MAX(numero) + 1 of the type
  int caja = 1;
  QDate fecha = QDate::currentDate();        // the header's, the document's and the lines' date
  QTime hora = QTime(12, 0, 0);
  int cliente = 1;                           // 0: none (NULL)
  QString estatus = QStringLiteral("A");     // ventas.estatus
  QString estatusComprobante = QStringLiteral("A");
  int ventaRef = 0;                          // 0: NULL
  money::Currency total;                     // 0: the sum of cantidad x precio
  std::vector<RenglonFixture> renglones;
};

// Writes the sale in one transaction; the new ventas.clave. numeroAsignado, when given, takes
// the document number written.
int EscribeVenta(db::TZConnection& conn, const VentaFixture& venta, int* numeroAsignado = nullptr);

// Key of the article of a code; -1 when no article has it.
int ArticuloDeCodigo(db::TZConnection& conn, const QString& codigo);

} // namespace testenv
