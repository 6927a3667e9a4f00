/*
 * Adapts the shared SAT list picker to tax objects. The definition switches the search off and
 * ArmaConsulta accordingly reads the table unfiltered; LlenaItem then copies each column of that
 * SELECT, by name, into an item.
 */
#include "catalogue/sat/ObjetoImpuestoBusqueda.h"

namespace Sat::ObjetoImpuestoBusqueda {

using Sat::ObjetoImpuestoModelo::TObjetoImpuestoItem;

namespace {
Sat::Busqueda::TDefinicion DefinicionVentana()
{
  Sat::Busqueda::TDefinicion d;
  d.objeto = QStringLiteral("frmObjetoImpuesto");
  d.titulo = QStringLiteral("Objeto de Impuesto");
  d.seccion = QStringLiteral("SatObjetoImpuesto");
  d.columnas = {QStringLiteral("Clave"), QStringLiteral("Descripción")};
  // Goes together with ArmaConsulta ignoring its text: enabling the search here would not filter
  // anything until the query uses T.
  d.busqueda = false;
  d.teclasBusqueda = false;
  d.aceptarPorDefecto = true;
  return d;
}
} // namespace

TfrmObjetoImpuesto::TfrmObjetoImpuesto(QWidget* owner) : TfrmBusquedaSatLista(DefinicionVentana(), owner) {}

void TfrmObjetoImpuesto::ArmaConsulta(db::TZQuery& q, const QString& T)
{
  Q_UNUSED(T);  // the window has no search box: always the whole table
  q.SQL.Add(QStringLiteral("SELECT ID, DESCRIPCION, FECHADEINICIODEVIGENCIA,"));
  q.SQL.Add(QStringLiteral("FECHADEFINDEVIGENCIA"));
  q.SQL.Add(QStringLiteral("FROM C_OBJETOIMPUESTO"));
}

void TfrmObjetoImpuesto::LlenaItem(TObjetoImpuestoItem& item, db::TZQuery& q)
{
  item.SetId(Campo(q, QStringLiteral("ID")));
  item.SetDescripcion(Campo(q, QStringLiteral("DESCRIPCION")));
  // The validity dates are kept in the item as text; TextoColumna shows neither of them.
  item.SetFechadeiniciodevigencia(Campo(q, QStringLiteral("FECHADEINICIODEVIGENCIA")));
  item.SetFechadefindevigencia(Campo(q, QStringLiteral("FECHADEFINDEVIGENCIA")));
}

QString TfrmObjetoImpuesto::TextoColumna(const TObjetoImpuestoItem& item, int columna) const
{
  // Column 0 is Clave; any other index gives the description.
  return columna == 0 ? item.Id() : item.Descripcion();
}

} // namespace Sat::ObjetoImpuestoBusqueda
