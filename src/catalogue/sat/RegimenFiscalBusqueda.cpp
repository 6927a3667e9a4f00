/*
 * Adapts the shared SAT list picker to tax regimes, with two columns more than the key and
 * description: Fisica and Moral. The titles in the definition and the cases of TextoColumna are
 * matched by position, so they must change together.
 */
#include "catalogue/sat/RegimenFiscalBusqueda.h"

namespace Sat::RegimenFiscalBusqueda {

using Sat::RegimenFiscalModelo::TRegimenItem;

namespace {
Sat::Busqueda::TDefinicion DefinicionVentana()
{
  Sat::Busqueda::TDefinicion d;
  d.objeto = QStringLiteral("frmRegimenFiscal");
  d.titulo = QStringLiteral("Régimen Fiscal");
  d.seccion = QStringLiteral("SatRegimenFiscal");
  // Positions 0 to 3 are the column numbers that TextoColumna answers.
  d.columnas = {QStringLiteral("Clave"), QStringLiteral("Descripción"), QStringLiteral("Fisica"),
                QStringLiteral("Moral")};
  // Unlike the tax objects picker, this one leaves busqueda as TDefinicion sets it, and
  // ArmaConsulta does use the search text.
  d.teclasBusqueda = false;
  d.aceptarPorDefecto = true;
  return d;
}
} // namespace

TfrmRegimenFiscal::TfrmRegimenFiscal(QWidget* owner) : TfrmBusquedaSatLista(DefinicionVentana(), owner) {}

void TfrmRegimenFiscal::ArmaConsulta(db::TZQuery& q, const QString& T)
{
  q.SQL.Add(QStringLiteral("SELECT ID, DESCRIPCION, FISICA, MORAL, FECHADEINICIODEVIGENCIA,"));
  q.SQL.Add(QStringLiteral("FECHADEFINDEVIGENCIA"));
  q.SQL.Add(QStringLiteral("FROM C_REGIMENFISCAL"));
  // With no text the query has neither WHERE nor ORDER BY, and there is no parameter to bind.
  if (T.isEmpty()) return;
  const QString patron = Contiene(T);
  q.SQL.Add(QStringLiteral("WHERE ") + Como(QStringLiteral("UPPER(DESCRIPCION)"), QStringLiteral("texto"), patron) +
            QStringLiteral(" ORDER BY DESCRIPCION"));
  q.ParamByName(QStringLiteral("texto")).setAsString(patron);
}

void TfrmRegimenFiscal::LlenaItem(TRegimenItem& item, db::TZQuery& q)
{
  item.SetId(Campo(q, QStringLiteral("ID")));
  item.SetDescripcion(Campo(q, QStringLiteral("DESCRIPCION")));
  item.SetFisica(Campo(q, QStringLiteral("FISICA")));
  item.SetMoral(Campo(q, QStringLiteral("MORAL")));
  // The validity dates are stored as text but have no column in the grid.
  item.SetFechadeiniciodevigencia(Campo(q, QStringLiteral("FECHADEINICIODEVIGENCIA")));
  item.SetFechadefindevigencia(Campo(q, QStringLiteral("FECHADEFINDEVIGENCIA")));
}

QString TfrmRegimenFiscal::TextoColumna(const TRegimenItem& item, int columna) const
{
  switch (columna) {
  case 0: return item.Id();
  case 1: return item.Descripcion();
  case 2: return item.Fisica();
  // Column 3, and any index outside 0 to 2, gives Moral; a fifth column would need its own case.
  default: return item.Moral();
  }
}

} // namespace Sat::RegimenFiscalBusqueda
