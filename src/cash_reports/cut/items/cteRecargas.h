#pragma once
// Cash-cut item: phone top-ups and bill payments, cash and card apart (not those of a top-up
// the service refused after it was paid: that money went back), and the completed top-ups of
// the window whose payment was never stored (Avisos).
#include "cash_reports/CteThreadUnit.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace db { class TZConnection; }

namespace cteRecargas {

class TRecargasTotales : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TRecargasTotales"; }

protected:
  void ExecQuery() override;
};

// The top-ups the service completed whose payment was never stored (the register stopped
// between the two), one line each (TransID, number, amount, local time), in the order they
// were made: of the box (0: every box) and, with a window, those made after Desde and not
// after Hasta. The top-up screen lists those of its box when it opens; the cash cut those of
// its box and window.
QStringList RecargasSinPago(db::TZConnection& conexion, int Caja, const QDateTime& Desde = {},
                            const QDateTime& Hasta = {});
// The box that tells the cashier of them: "Recargas realizadas sin pago registrado:" and the lines.
QString TextoRecargasSinPago(const QStringList& SinPago);

} // namespace cteRecargas
