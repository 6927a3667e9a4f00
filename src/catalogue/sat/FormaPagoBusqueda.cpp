#include "catalogue/sat/FormaPagoBusqueda.h"

#include "catalogue/sat/Datos.h"
#include "platform/ui/Dialogs.h"

namespace Sat::FormaPagoBusqueda {

using Sat::FormaPagoModelo::TFormaPagoItem;

namespace {
Sat::Busqueda::TDefinicion DefinicionVentana()
{
  Sat::Busqueda::TDefinicion d;
  d.objeto = QStringLiteral("frmFormaPagoSat");
  d.titulo = QStringLiteral("Forma de Pago");
  d.seccion = QStringLiteral("SatUnidades");
  d.columnas = {QStringLiteral("Clave"), QStringLiteral("Descripción"), QStringLiteral("Bancarizado")};
  return d;
}
} // namespace

TfrmFormaPagoSat::TfrmFormaPagoSat(QWidget* owner) : TfrmBusquedaSatLista(DefinicionVentana(), owner) {}

void TfrmFormaPagoSat::ArmaConsulta(db::TZQuery& q, const QString& T)
{
  q.SQL.Add(QStringLiteral("SELECT ID, DESCRIPCION, BANCARIZADO"));
  q.SQL.Add(QStringLiteral("FROM C_FORMAPAGO"));
  if (T.isEmpty()) return;
  const QString patron = Contiene(T);
  q.SQL.Add(QStringLiteral("WHERE ") + Como(QStringLiteral("UPPER(DESCRIPCION)"), QStringLiteral("texto"), patron) +
            QStringLiteral(" ORDER BY DESCRIPCION"));
  q.ParamByName(QStringLiteral("texto")).setAsString(patron);
}

void TfrmFormaPagoSat::LlenaItem(TFormaPagoItem& item, db::TZQuery& q)
{
  item.SetId(Campo(q, QStringLiteral("ID")));
  item.SetDescripcion(Campo(q, QStringLiteral("DESCRIPCION")));
  item.SetBancarizado(Campo(q, QStringLiteral("BANCARIZADO")));
}

QString TfrmFormaPagoSat::TextoColumna(const TFormaPagoItem& item, int columna) const
{
  switch (columna) {
  case 0: return item.Id();
  case 1: return item.Descripcion();
  default: return item.Bancarizado();
  }
}

namespace {
// The key is compared as a text this long, not as the ID column's own short type: a key
// longer than any payment-form key (a payment kind's key holds up to five characters) then
// finds no form instead of failing in the engine. A longer key names no form either.
constexpr int kLargoClave = 100;
} // namespace

QString TfrmFormaPagoSat::getDescripcion(const QString& clave)
{
  if (clave.size() > kLargoClave) return {};
  db::TZQuery q(&Sat::Datos::SatDmDatos->sqlBase);
  try {
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("SELECT ID, DESCRIPCION FROM C_FORMAPAGO"));
    q.SQL.Add(QStringLiteral("WHERE ID = CAST(:id AS VARCHAR(%1))").arg(kLargoClave));
    q.ParamByName(QStringLiteral("id")).setAsString(clave);
    q.Open();
    const QString descripcion = q.Eof() ? QString() : Campo(q, QStringLiteral("DESCRIPCION"));
    q.Close();
    return descripcion;
  } catch (const db::EZDatabaseError& e) {
    ui::MessageBox(e.Message(), ui::ApplicationTitle(), ui::MB_OK | ui::MB_ICONERROR);
    return {};
  }
}

} // namespace Sat::FormaPagoBusqueda
