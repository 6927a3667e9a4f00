#pragma once
// Several registers at once, each a process of the test's own executable on one private
// Firebird server (ServidorFirebird): the demo articles they sell, the cash sale a register
// saves, the files through which the test and its registers start together and report, and
// the registers' processes.
//
//   testenv::Cajas cajas;
//   cajas.Inicia({"--caja", "1", ...});
//   QTRY_VERIFY(testenv::CajasListas(trabajo.path(), 1));      // each wrote listo.N
//   testenv::EscribeArchivo(trabajo.filePath("empieza"), "1");  // each waits for it
#include "platform/db/ZConnection.h"
#include "sales/PagoTypes.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace testenv {

// The three demo articles every register sells, one line each.
const QStringList& ArticulosCajas();
// The key of the article of that long description; 0 when there is none.
int ClaveDe(db::TZConnection& conn, const QString& descLarga);
// The key of the warehouse TIENDA.
int AlmacenTienda(db::TZConnection& conn);
// The stock of each article (by key) in warehouse almacen; *falta gets the first description
// no article has (then left out).
std::map<int, money::Currency> StockDeArticulos(db::TZConnection& conn, int almacen,
                                                const QStringList& descripciones, QString* falta);
// The main code and the key of each article, in order.
void CodigosYClaves(db::TZConnection& conn, const QStringList& descripciones, QStringList& codigos,
                    std::vector<int>& claves);

// A walk-in customer's sale, paid in cash to the cent, as register caja of user 1 saves it
// from warehouse almacen: one line per code, cantidad(j) of line j.
struct VentaContado {
  VentaContado(db::TZConnection& conn, const QString& comprobante, const QStringList& codigos,
               const std::function<money::Currency(int)>& cantidad, int caja, int almacen);
  VentasTypes::TVenta Venta;
  VentaGuardado::TParametros Parametros;
  PagoTypes::TPagosManager Pagos;
};

// texto written to archivo, replacing what it held.
void EscribeArchivo(const QString& archivo, const QString& texto);
// Waits until archivo exists, ms at most.
void EsperaArchivo(const QString& archivo, int ms);
// Whether every register 1..n said it is ready (trabajo/listo.N) or already ended
// (trabajo/caja.N).
bool CajasListas(const QString& trabajo, int n);

// The registers' processes: this executable started again with the register's arguments, its
// output the test's; killed by their ids if the test leaves early.
class Cajas {
public:
  Cajas() = default;
  ~Cajas();
  Cajas(const Cajas&) = delete;
  Cajas& operator=(const Cajas&) = delete;

  // Starts one register; null when it did not start.
  QProcess* Inicia(const QStringList& args);

  std::vector<std::unique_ptr<QProcess>> procesos;
};

} // namespace testenv
