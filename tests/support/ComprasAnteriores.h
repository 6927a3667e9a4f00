#pragma once
// Stored purchases written straight into compras, comprasdet and compraspago, for the tests of
// the purchase search and of the import from a stored purchase.
//
//   testenv::TCompraAnterior c;
//   c.documento = "FAC-001";
//   c.renglones = {{leche, "3", "10"}, {arroz, "1", "120", "10", 0, testenv::UnidadCompra("CAJA")}};
//   const int clave = testenv::EscribeCompraAnterior(conn, c);
#include "platform/db/ZConnection.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <utility>
#include <vector>

namespace testenv {

struct TRenglonAnterior {
  int articulo = 0;
  QString cantidad = QStringLiteral("1");
  QString costo = QStringLiteral("0");
  QString descuento = QStringLiteral("0");
  int almacen = 1;                 // 0: the line names no warehouse
  int unidad = 0;                  // 0: the article's own unit (articulos.unidade)
};

struct TCompraAnterior {
  int proveedor = 0;               // 0: none
  QString documento;
  QDate fecha = QDate::currentDate();
  QTime hora = QTime(10, 0);
  int caja = 1;
  int usuario = 1;
  QString estatus = QStringLiteral("A");
  QString tipo = QStringLiteral("M");
  QString total = QStringLiteral("0");
  QString iva = QStringLiteral("0");
  QString ieps = QStringLiteral("0");
  std::vector<TRenglonAnterior> renglones;
  std::vector<std::pair<QString, QString>> pagos;   // payment kind's name, amount
};

// The purchase with its lines (orden 0, 1, ...) and payments; its key.
int EscribeCompraAnterior(db::TZConnection& conn, const TCompraAnterior& compra);
// The key of the unit named nombre.
int UnidadCompra(db::TZConnection& conn, const QString& nombre);

} // namespace testenv
