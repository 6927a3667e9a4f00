/*
 * Lets a test run several copies of its own executable as registers and keep them in step through
 * files in a shared work folder. The test starts each one with Cajas::Inicia, polls CajasListas
 * until they have reported, and writes a file that they wait for with EsperaArchivo. VentaContado
 * prepares the sale, its save parameters and its payment, but saves nothing itself. The remaining
 * functions look up articles and stock by the long descriptions of the demo data.
 */
#include "support/VariasCajas.h"
#include "support/Programa.h"

#include "support/TicketFixture.h"

#include "catalogue/Existencias.h"
#include "platform/db/Sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace testenv {

const QStringList& ArticulosCajas() {
  static const QStringList articulos = {
      QStringLiteral("LAPIZ DEL NO. 2 LA PLUMA 1 PZA"),
      QStringLiteral("BORRADOR BLANCO ESCOLAR PLUS 1 PZA"),
      QStringLiteral("SACAPUNTAS METALICO ESCOLAR PLUS 1 PZA"),
  };
  return articulos;
}

// With no row the empty result converts to 0, which StockDeArticulos relies on to tell a missing
// article.
int ClaveDe(db::TZConnection& conn, const QString& descLarga) {
  return db::TSql(conn, QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :d"))
      .p(QStringLiteral("d"), descLarga)
      .Escalar()
      .toInt();
}

int AlmacenTienda(db::TZConnection& conn) {
  return db::TSql(conn, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).Escalar().toInt();
}

// The caller passes an empty *falta: a text already in it counts as an earlier miss and is kept. A
// description listed twice gives one entry, as the map is keyed by article.
std::map<int, money::Currency> StockDeArticulos(db::TZConnection& conn, int almacen,
                                                const QStringList& descripciones, QString* falta) {
  std::map<int, money::Currency> stock;
  for (const QString& a : descripciones) {
    const int art = ClaveDe(conn, a);
    if (art > 0) stock[art] = Existencias::Existencia(conn, almacen, art);
    else if (falta->isEmpty()) *falta = a;
  }
  return stock;
}

// Appends without clearing, so both lists should arrive empty for index i to mean the same article
// in each. A description without an article still takes its place, with an empty code and key 0.
void CodigosYClaves(db::TZConnection& conn, const QStringList& descripciones, QStringList& codigos,
                    std::vector<int>& claves) {
  for (const QString& a : descripciones) {
    codigos << CodigoDe(conn, a);
    claves.push_back(ClaveDe(conn, a));
  }
}

VentaContado::VentaContado(db::TZConnection& conn, const QString& comprobante, const QStringList& codigos,
                           const std::function<money::Currency(int)>& cantidad, int caja, int almacen) {
  Venta.Comprobante = comprobante;
  Venta.TipoComprobante = VentaGuardado::LetraComprobante(Venta.Comprobante);
  Venta.VentaRef = QStringLiteral("null");
  Venta.Ticket = 1;
  for (int j = 0; j < codigos.size(); ++j) AgregaLinea(conn, Venta, codigos[j], cantidad(j));
  Venta.SubTotal();
  Parametros.iCaja = caja;
  Parametros.iUsuario = 1;
  Parametros.CveClienteGeneral = 1;
  Parametros.cveAlmacenTrabajo = almacen;
  // Taken once all the lines are in. The parameters and the single payment copy these figures, so
  // a line added to Venta afterwards would leave them behind.
  const VentasTypes::TTotalesVenta t = VentasTypes::Totales(Venta, false);
  Parametros.rSubtotal = t.rSubtotal;
  Parametros.rIva = t.rIva;
  Parametros.rIeps = t.rIeps;
  Parametros.rTotal = t.rTotal;
  PagoTypes::TPagoItem* pago = Pagos.Add();
  pago->SetClave(1);
  pago->SetModo(PagoTypes::kModoContado);
  pago->SetImporte(t.rTotal);
}

void EscribeArchivo(const QString& archivo, const QString& texto) {
  QFile f(archivo);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(texto.toUtf8());
}

// Checks every 5 ms and returns quietly when the time runs out; the caller has to check for the
// file if it matters.
void EsperaArchivo(const QString& archivo, int ms) {
  QElapsedTimer espera;
  espera.start();
  while (!QFile::exists(archivo) && espera.elapsed() < ms) QThread::msleep(5);
}

// Either file will do, so a register that ended early does not keep the test waiting for its listo
// file.
bool CajasListas(const QString& trabajo, int n) {
  for (int caja = 1; caja <= n; ++caja)
    if (!QFile::exists(trabajo + QStringLiteral("/listo.%1").arg(caja)) &&
        !QFile::exists(trabajo + QStringLiteral("/caja.%1").arg(caja)))
      return false;
  return true;
}

Cajas::~Cajas() {
  for (auto& p : procesos)
    if (p->state() != QProcess::NotRunning) {
      p->kill();
      // Waits for the killed process to end, 5 seconds at most, before its QProcess is destroyed.
      p->waitForFinished(5000);
    }
}

QProcess* Cajas::Inicia(const QStringList& args) {
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::ForwardedChannels);
  p->start(QCoreApplication::applicationFilePath(), testenv::ArgumentosHijo(args));
  const bool iniciado = p->waitForStarted();
  // Kept even when the start failed. Cajas stays the owner, so the caller must not delete the
  // pointer; it remains good as the vector grows, since the QProcess itself does not move.
  procesos.push_back(std::move(p));
  return iniciado ? procesos.back().get() : nullptr;
}

} // namespace testenv
