/*
 * Adapts the shared SAT list picker to countries: the window definition, the query on C_PAIS, the
 * copy of a row into an item and the cell texts.
 */
#include "catalogue/sat/PaisBusqueda.h"

namespace Sat::PaisBusqueda {

using Sat::PaisModelo::TPaisItem;

namespace {
Sat::Busqueda::TDefinicion DefinicionVentana()
{
  Sat::Busqueda::TDefinicion d;
  d.objeto = QStringLiteral("frmPaisSat");
  d.titulo = QStringLiteral("País");
  d.seccion = QStringLiteral("SatUnidades");
  d.columnas = {QStringLiteral("Clave"), QStringLiteral("Descripción")};
  return d;
}
} // namespace

TfrmPaisSat::TfrmPaisSat(QWidget* owner) : TfrmBusquedaSatLista(DefinicionVentana(), owner) {}

void TfrmPaisSat::ArmaConsulta(db::TZQuery& q, const QString& T)
{
  q.SQL.Add(QStringLiteral("SELECT ID, DESCRIPCION"));
  q.SQL.Add(QStringLiteral("FROM C_PAIS"));
  // An empty search text lists the whole table, in whatever order the database returns it.
  if (T.isEmpty()) return;
  const QString patron = Contiene(T);
  q.SQL.Add(QStringLiteral("WHERE ") + Como(QStringLiteral("UPPER(DESCRIPCION)"), QStringLiteral("texto"), patron) +
            QStringLiteral(" ORDER BY DESCRIPCION"));
  // Binds the pattern to the parameter named in the Como call; the two names must stay equal.
  q.ParamByName(QStringLiteral("texto")).setAsString(patron);
}

// Fills the two columns selected above; the other text fields of a new TPaisItem stay empty.
void TfrmPaisSat::LlenaItem(TPaisItem& item, db::TZQuery& q)
{
  item.SetId(Campo(q, QStringLiteral("ID")));
  item.SetDescripcion(Campo(q, QStringLiteral("DESCRIPCION")));
}

QString TfrmPaisSat::TextoColumna(const TPaisItem& item, int columna) const
{
  return columna == 0 ? item.Id() : item.Descripcion();
}

} // namespace Sat::PaisBusqueda
