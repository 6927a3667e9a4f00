/*
 * Defines the uses-of-CFDI picker on top of the shared SAT search window: its titles and columns,
 * its query, and how a result row becomes an item and then grid text. A use is found by part of
 * its description, narrowed by the receiver's tax regime when one is set.
 */
#include "catalogue/sat/UsoCfdiBusqueda.h"

namespace Sat::UsoCfdiBusqueda {

using Sat::UsoCfdiModelo::TUsoCfdiItem;

namespace {
Sat::Busqueda::TDefinicion DefinicionVentana()
{
  Sat::Busqueda::TDefinicion d;
  d.objeto = QStringLiteral("frmUsoCfdiSat");
  d.titulo = QStringLiteral("Uso de CFDI");
  d.seccion = QStringLiteral("SatUnidades");
  d.columnas = {QStringLiteral("Clave"), QStringLiteral("Descripción")};
  return d;
}
} // namespace

TfrmUsoCfdiSat::TfrmUsoCfdiSat(QWidget* owner) : TfrmBusquedaSatLista(DefinicionVentana(), owner) {}

void TfrmUsoCfdiSat::ArmaConsulta(db::TZQuery& q, const QString& T)
{
  q.SQL.Add(QStringLiteral("SELECT ID, DESCRIPCION, RegimenFiscalReceptor"));
  q.SQL.Add(QStringLiteral("FROM C_USOCFDI"));
  // The always-true condition lets either filter start with AND, whether both, one or none is
  // added.
  q.SQL.Add(QStringLiteral("WHERE 1=1"));
  const QString texto = Contiene(T), regimen = Contiene(FClaveRegimenFiscal);
  if (!T.isEmpty()) q.SQL.Add(QStringLiteral("AND ") + Como(QStringLiteral("UPPER(DESCRIPCION)"), QStringLiteral("texto"), texto));
  if (!FClaveRegimenFiscal.isEmpty())
    q.SQL.Add(QStringLiteral("AND ") +
              Como(QStringLiteral("UPPER(RegimenFiscalReceptor)"), QStringLiteral("regimen"), regimen));
  // Each parameter exists only if its clause was added above, so these tests must match those of
  // the clauses.
  if (!T.isEmpty()) q.ParamByName(QStringLiteral("texto")).setAsString(texto);
  if (!FClaveRegimenFiscal.isEmpty()) q.ParamByName(QStringLiteral("regimen")).setAsString(regimen);
}

void TfrmUsoCfdiSat::LlenaItem(TUsoCfdiItem& item, db::TZQuery& q)
{
  item.SetId(Campo(q, QStringLiteral("ID")));
  item.SetDescripcion(Campo(q, QStringLiteral("DESCRIPCION")));
  item.SetRegimenFiscalReceptor(Campo(q, QStringLiteral("RegimenFiscalReceptor")));
}

QString TfrmUsoCfdiSat::TextoColumna(const TUsoCfdiItem& item, int columna) const
{
  return columna == 0 ? item.Id() : item.Descripcion();
}

} // namespace Sat::UsoCfdiBusqueda
