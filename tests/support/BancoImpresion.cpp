/*
 * Prepares and clears away what a printout test needs, and stores the sales it prints. Prepara
 * runs once and keeps the ticket printer's name; Abre then overwrites that global for a test and
 * Cierra puts it back. Documento and ConexionPrincipal use the open connection, so they belong
 * between Abre and Cierra.
 */
#include "support/BancoImpresion.h"

#include "support/PlantillasPrueba.h"
#include "support/VentasFixture.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"

#include <QFile>

namespace testenv {

bool TBancoImpresion::Prepara() {
  if (!tmp_.isValid()) return false;
  qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
  ticketPrinter_ = rezConsts::sPrinterTicketName;
  return true;
}

bool TBancoImpresion::Abre(bool plantillasPrueba) {
  AbreDemo(folder_);
  if (plantillasPrueba) UsaPlantillasPrueba();
  rezConsts::sPrinterTicketName = QStringLiteral("TICKET");
  codigo_ = db::TSql(conn(), QStringLiteral("SELECT FIRST 1 codigo FROM codigos WHERE tipo = 'P' ORDER BY articulo"))
                .Escalar().toString();
  sink_ = std::make_unique<fakes::PrinterSinkScope>();
  return !codigo_.isEmpty();
}

bool TBancoImpresion::Cierra() {
  // Counted before the release but returned after it, so a leftover copy fails the test and the
  // printer name is still restored.
  const bool limpio = CopiasTemporales() == 0;
  sink_.reset();
  rezConsts::sPrinterTicketName = ticketPrinter_;
  CierraDemo(folder_);
  return limpio;
}

db::TZConnection& TBancoImpresion::conn() { return dm::dmDatos->sqlBase; }

int TBancoImpresion::Documento(const QString& tipo, int numero, int caja, const money::Currency& total,
                               const money::Currency& redondeo, const QString& estatus) {
  VentaFixture v;
  v.tipo = tipo;
  v.numero = numero;
  v.caja = caja;
  v.total = total;
  v.estatusComprobante = estatus;
  v.renglones = {{codigo_}};
  const int venta = EscribeVenta(conn(), v);
  // The fixture gets no rounding here, so it is set afterwards on the row whose key EscribeVenta
  // returned.
  db::TSql(conn(), QStringLiteral("UPDATE ventas SET redondeo = :r WHERE clave = :v"))
      .c(QStringLiteral("r"), redondeo)
      .p(QStringLiteral("v"), venta)
      .Ejecuta();
  return venta;
}

QString TBancoImpresion::ConexionPrincipal() {
  return db::TSql(conn(), QStringLiteral("SELECT CURRENT_CONNECTION FROM rdb$database")).Escalar().toString();
}

} // namespace testenv
