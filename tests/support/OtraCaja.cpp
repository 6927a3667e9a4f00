/*
 * Plays a second register against the code under test. OtraCaja works on its own thread and uses a
 * promise to hold its constructor until the statement has run, then keeps the transaction open
 * while the test goes on. CambioDeNumeracion needs no thread: it sets a shared hook of
 * VentaGuardado that makes its change in the middle of a save.
 */
#include "support/OtraCaja.h"

#include "catalogue/ReglasCatalogo.h"
#include "sales/motor/VentaGuardado.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"

#include <QThread>

#include <future>

namespace testenv {

OtraCaja::OtraCaja(const ProgramFolder& folder, const QString& sql, int otro, int msAbierta, bool catalogo) {
  std::promise<void> listo;
  std::future<void> escrito = listo.get_future();
  // A connection belongs to the thread that opened it: all of the other register's work is
  // done on its own thread.
  hilo_ = std::thread([&folder, sql, otro, msAbierta, catalogo, this, listo = std::move(listo)]() mutable {
    bool avisado = false;
    try {
      auto cn = folder.connect();
      db::TTransaccion tr(*cn);
      if (catalogo)
        ReglasCatalogo::BloqueaCatalogo(*cn);
      db::TSql(*cn, sql).p(QStringLiteral("otro"), otro).Ejecuta();
      listo.set_value();
      avisado = true;
      QThread::msleep(msAbierta);
      tr.Commit();
    } catch (...) {
      // The promise takes one result only, so a failure after set_value goes to error_, which
      // Termina reads after the join.
      if (avisado)
        error_ = std::current_exception();
      else
        listo.set_exception(std::current_exception());
    }
  });
  try {
    escrito.get();
  } catch (...) {
    // The destructor does not run when a constructor throws, and destroying a joinable thread
    // would end the program.
    hilo_.join();
    throw;
  }
}

OtraCaja::~OtraCaja() {
  if (hilo_.joinable())
    hilo_.join();
}

void OtraCaja::Termina() {
  if (hilo_.joinable())
    hilo_.join();
  if (error_)
    std::rethrow_exception(error_);
}

CambioDeNumeracion::CambioDeNumeracion(const ProgramFolder& folder, const QString& notaglobal) {
  VentaGuardado::AntesDeBloquearFolio = [this, &folder, notaglobal](const QString& letra, int) {
    // Other letters are not counted; only the first call for "N" makes the change.
    if (letra != QLatin1String("N") || cambios_++ > 0) return;
    auto otra = folder.connect();
    db::TTransaccion t(*otra);
    VentaGuardado::BloqueaNumeracion(*otra, QStringLiteral("N"));
    db::TSql(*otra, QStringLiteral("UPDATE config SET notaglobal = :g")).p(QStringLiteral("g"), notaglobal).Ejecuta();
    t.Commit();
  };
}

CambioDeNumeracion::~CambioDeNumeracion() { VentaGuardado::AntesDeBloquearFolio = nullptr; }

} // namespace testenv
