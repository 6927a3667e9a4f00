#pragma once
// Cash-cut item: opening cash.
#include "cash_reports/CteThreadUnit.h"

#include <QDateTime>

namespace db {
class TZConnection;
}

namespace cteEfectivoInicial {

// The opening cash of box Caja (every box for 0) stamped after Inicio and up to Fin: every
// opening-cash row of the window, so the cut, the drawer amount and the withdrawal watcher's
// limit count the same cash whatever order the rows come in.
money::Currency EfectivoInicial(db::TZConnection& conexion, const QDateTime& Inicio, const QDateTime& Fin, int Caja);

class TEfectivoInicial : public CteThreadUnit::TCorteComun {
public:
  using TCorteComun::TCorteComun;
  const char* Clase() const override { return "TEfectivoInicial"; }

protected:
  void ExecQuery() override;
};

} // namespace cteEfectivoInicial
