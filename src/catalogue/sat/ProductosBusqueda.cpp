/*
 * Adapts the shared SAT list picker to the product-and-service keys. ArmaConsulta selects the
 * columns, LlenaItem stores each of them in a TProductoItem, and TextoColumna shows just the key
 * and the description. A new column therefore needs a place in the SELECT, in LlenaItem and in the
 * item, and in the definition and TextoColumna too if it is to be seen.
 */
#include "catalogue/sat/ProductosBusqueda.h"

namespace Sat::ProductosBusqueda {

using Sat::ProductosModelo::TProductoItem;

namespace {
Sat::Busqueda::TDefinicion DefinicionVentana()
{
  Sat::Busqueda::TDefinicion d;
  d.objeto = QStringLiteral("frmProductosSat");
  d.titulo = QStringLiteral("Claves de Productos y Servicios");
  d.seccion = QStringLiteral("SatUnidades");
  d.columnas = {QStringLiteral("Clave"), QStringLiteral("Descripción")};
  return d;
}
} // namespace

TfrmProductosSat::TfrmProductosSat(QWidget* owner) : TfrmBusquedaSatLista(DefinicionVentana(), owner) {}

void TfrmProductosSat::ArmaConsulta(db::TZQuery& q, const QString& T)
{
  q.SQL.Add(QStringLiteral("SELECT ID, DESCRIPCION, INCLUIRIVATRASLADADO, INCLUIRIEPSTRASLADADO,"));
  q.SQL.Add(QStringLiteral("COMPLEMENTOQUEDEBEINCLUIR, FECHAINICIOVIGENCIA, FECHAFINVIGENCIA,"));
  q.SQL.Add(QStringLiteral("ESTIMULOFRANJAFRONTERIZA, PALABRASSIMILARES"));
  q.SQL.Add(QStringLiteral("FROM C_CLAVEPRODSERV"));
  // An empty text skips the filter, the ordering and the parameter, so the whole table is read in
  // no set order.
  if (T.isEmpty()) return;
  const QString patron = Contiene(T);
  // Matches are sorted by key here, while the currency and country pickers sort by description.
  q.SQL.Add(QStringLiteral("WHERE ") + Como(QStringLiteral("UPPER(DESCRIPCION)"), QStringLiteral("texto"), patron) +
            QStringLiteral(" ORDER BY ID"));
  q.ParamByName(QStringLiteral("texto")).setAsString(patron);
}

void TfrmProductosSat::LlenaItem(TProductoItem& item, db::TZQuery& q)
{
  item.SetId(Campo(q, QStringLiteral("ID")));
  item.SetDescripcion(Campo(q, QStringLiteral("DESCRIPCION")));
  // From here on the values are not displayed; they are there for code that reads the chosen item.
  item.SetIncluirivatrasladado(Campo(q, QStringLiteral("INCLUIRIVATRASLADADO")));
  item.SetIncluiriepstrasladado(Campo(q, QStringLiteral("INCLUIRIEPSTRASLADADO")));
  item.SetComplementoquedebeincluir(Campo(q, QStringLiteral("COMPLEMENTOQUEDEBEINCLUIR")));
  item.SetFechainiciovigencia(Campo(q, QStringLiteral("FECHAINICIOVIGENCIA")));
  item.SetFechafinvigencia(Campo(q, QStringLiteral("FECHAFINVIGENCIA")));
  item.SetEstimulofranjafronteriza(Campo(q, QStringLiteral("ESTIMULOFRANJAFRONTERIZA")));
  item.SetPalabrassimilares(Campo(q, QStringLiteral("PALABRASSIMILARES")));
}

QString TfrmProductosSat::TextoColumna(const TProductoItem& item, int columna) const
{
  // Column 0 is Clave; every other index falls to the description.
  return columna == 0 ? item.Id() : item.Descripcion();
}

} // namespace Sat::ProductosBusqueda
