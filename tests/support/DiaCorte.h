#pragma once
// A day of cash movements for the cash-cut tests: one cash box (kCaja) with one movement of
// every kind the cut sums inside the window (Inicio(), Fin()], plus rows a minute before the
// start and a minute after the end (which no cut counts) and rows of another box (counted
// only when the cut covers every box). The expected result of each item is a constant, for
// the box and for all boxes.
#include "cash_reports/cut/CorteItems.h"
#include "platform/db/ZConnection.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <array>

namespace testenv {

struct DiaCorte {
  static constexpr int kCaja = 1;
  static constexpr int kOtraCaja = 2;
  // The window of the day's cut: after 08:00:00, up to 20:00:00 included.
  static QDateTime Inicio();
  static QDateTime Fin();

  // The names the detail rows show.
  static inline const QString kCliente = QStringLiteral("CLIENTE DEL CORTE");
  static inline const QString kProveedor = QStringLiteral("PROVEEDOR DEL CORTE");
  static inline const QString kUsuario = QStringLiteral("CAJERO DEL CORTE");
  // desc_larga of the article bought as an expense (an article of the demo shop).
  QString Gasto;
  int Cliente = 0;
  int Proveedor = 0;
  int Usuario = 0;

  // Expected Total and Tarjeta of each item, indexed by CorteItems::TItemCorte.
  static const CorteItems::TResultadosCorte kEsperadoCaja;
  static const CorteItems::TResultadosCorte kEsperadoTodas;
  // The system amount of the box's cut.
  static const money::Currency kImporteSistemaCaja;
};

// Writes the day into the database; the keys and names the rows use.
DiaCorte EscribeDiaCorte(db::TZConnection& conn);

// A sale's document renumbered, or converted to the document letter tipo, as the reprint
// window saves it: the active document cancelled and a new active one of the same sale, date
// and cash box with the next number of its letter.
void RenumeraComprobante(db::TZConnection& conn, int venta, const QString& tipo);

} // namespace testenv
