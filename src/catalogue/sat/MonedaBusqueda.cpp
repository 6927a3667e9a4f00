/*
 * Adapts the shared SAT list picker to currencies: the window definition, the query, the copy of a
 * row into an item and the cell texts. LlenaItem reads by column name, so a column it names has to
 * be in the SELECT of ArmaConsulta.
 */
#include "catalogue/sat/MonedaBusqueda.h"

namespace Sat::MonedaBusqueda {

using Sat::MonedaModelo::TMonedaItem;

namespace {
Sat::Busqueda::TDefinicion DefinicionVentana()
{
  Sat::Busqueda::TDefinicion d;
  d.objeto = QStringLiteral("frmMonedaSat");
  d.titulo = QStringLiteral("Moneda");
  d.seccion = QStringLiteral("SatUnidades");
  d.columnas = {QStringLiteral("Clave"), QStringLiteral("Descripción")};
  return d;
}
} // namespace

TfrmMonedaSat::TfrmMonedaSat(QWidget* owner) : TfrmBusquedaSatLista(DefinicionVentana(), owner) {}

void TfrmMonedaSat::ArmaConsulta(db::TZQuery& q, const QString& T)
{
  q.SQL.Add(QStringLiteral("SELECT ID, DESCRIPCION, Decimales"));
  q.SQL.Add(QStringLiteral("FROM C_MONEDA"));
  // Without a search text the query ends here: no filter, no ordering and no parameter to bind.
  if (T.isEmpty()) return;
  const QString patron = Contiene(T);
  q.SQL.Add(QStringLiteral("WHERE ") + Como(QStringLiteral("UPPER(Descripcion)"), QStringLiteral("texto"), patron) +
            QStringLiteral(" ORDER BY Descripcion"));
  // The name must be the one passed to Como above.
  q.ParamByName(QStringLiteral("texto")).setAsString(patron);
}

void TfrmMonedaSat::LlenaItem(TMonedaItem& item, db::TZQuery& q)
{
  item.SetId(Campo(q, QStringLiteral("ID")));
  item.SetDescripcion(Campo(q, QStringLiteral("DESCRIPCION")));
  item.SetDecimales(Campo(q, QStringLiteral("Decimales")));
}

QString TfrmMonedaSat::TextoColumna(const TMonedaItem& item, int columna) const
{
  // Decimales is kept in the item but has no column.
  return columna == 0 ? item.Id() : item.Descripcion();
}

} // namespace Sat::MonedaBusqueda
