/*
 * Produces inventory count, value and warehouse reports without a window of its own, and counts a
 * day's active tickets. Each report procedure maps a field name to a [Reportes] key and passes it
 * to ReportesComun::ProduceReporte with one integer variable, Clave or Almacen. The ticket count
 * works apart from the reports, on the data module's shared qryAuxiliar1.
 */
#include "cash_reports/reports/Reportesvarios.h"

#include "cash_reports/reports/ReportesComun.h"
#include "core/dm.h"

#include <QDate>
#include <stdexcept>

namespace Reportesvarios {

namespace {

// The field names are matched exactly, letter case included: the callers pass them as stored.
QString Llave(const QString& sCampo, const char* codigo, const char* descripcion, const char* existencias = nullptr) {
  // With no existencias key given, that field name falls through to the empty result:
  // "Existencias" gives InvConteoExistencias for the count list, but an empty key for the value
  // report.
  if (sCampo == QLatin1String("codigo")) return QLatin1String(codigo);
  if (sCampo == QLatin1String("desc_larga")) return QLatin1String(descripcion);
  if (existencias && sCampo == QLatin1String("Existencias")) return QLatin1String(existencias);
  return QString();
}

} // namespace

TfrmReportesVarios::TfrmReportesVarios(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("frmReportesVarios"));
}

QString TfrmReportesVarios::LlaveConteo(const QString& sCampo) {
  return Llave(sCampo, "InvConteoCodigo", "InvConteoDescripcion", "InvConteoExistencias");
}

QString TfrmReportesVarios::LlaveValorInvent(const QString& sCampo) {
  return Llave(sCampo, "InvValorCodigo", "InvValorDescripcion");
}

QString TfrmReportesVarios::LlaveValorInventarioTotal(const QString& sCampo) {
  return Llave(sCampo, "InvValorTotalCodigo", "InvValorTotalDescripcion");
}

void TfrmReportesVarios::ImprimeClave(const QString& llave, const QString& sInventario) {
  bool ok = false;
  // Blanks around the number are accepted: " 12 " gives 12, while "12a" or an empty text leaves ok
  // false.
  const int clave = sInventario.trimmed().toInt(&ok);
  // The key is only needed once a template is there: without one the missing-template
  // message is all that happens.
  auto variables = [&]() -> std::vector<ReportesComun::TVariable> {
    if (!ok) throw std::invalid_argument(QStringLiteral("'%1' no es un valor entero válido").arg(sInventario).toStdString());
    return {{QStringLiteral("Clave"), clave}};
  };
  // The variables are worked out before ProduceReporte starts, so a bad count key throws before
  // any template is touched. An empty llave skips that check and goes on to the missing-template
  // message.
  ReportesComun::ProduceReporte(llave, ReportesComun::TFormaBase::A, ReportesComun::TParche::ConfiguraPlantilla,
                                llave.isEmpty() ? std::vector<ReportesComun::TVariable>{} : variables());
}

void TfrmReportesVarios::ImprimeConteo(const QString& sInventario, const QString& sCampo, const QString& sOrden) {
  Q_UNUSED(sOrden);   // the template orders its rows
  ImprimeClave(LlaveConteo(sCampo), sInventario);
}

void TfrmReportesVarios::ImprimeValorInvent(const QString& sInventario, const QString& sCampo, const QString& sOrden) {
  Q_UNUSED(sOrden);
  ImprimeClave(LlaveValorInvent(sCampo), sInventario);
}

void TfrmReportesVarios::ImprimeValorInventarioTotal(const QString& sCampo, int Almacen) {
  // The warehouse arrives as an int, so there is no text to check. An unknown field name passes an
  // empty key, which ends at the missing-template message.
  ReportesComun::ProduceReporte(LlaveValorInventarioTotal(sCampo), ReportesComun::TFormaBase::A,
                                ReportesComun::TParche::ConfiguraPlantilla, {{QStringLiteral("Almacen"), Almacen}});
}

void TfrmReportesVarios::ImprimeTicketsDelDia(const QString& sFecha) {
  // Reset first, so a query that fails to open leaves 0 and not the previous day's count.
  FTicketsLeidos = 0;
  db::TZQuery& q = dm::dmDatos->qryAuxiliar1;
  // The query object is shared, so whatever it had open is closed before its text is replaced.
  q.Close();
  q.SQL.setText(QStringLiteral(
      "SELECT caja, numero FROM comprobantes WHERE tipo = 'T' AND fecha = :fecha AND estatus = 'A' ORDER BY caja, numero"));
  // Month comes first: "03/15/2024" is 15 March, while "15/03/2024" is no valid date. In that case
  // the parameter is cleared to NULL, and since fecha = NULL is never true in SQL, no row is read
  // and the count stays 0.
  const QDate fecha = QDate::fromString(sFecha, QStringLiteral("MM/dd/yyyy"));
  if (fecha.isValid()) q.ParamByName(QStringLiteral("fecha")).setAsDate(fecha);
  else q.ParamByName(QStringLiteral("fecha")).Clear();
  q.Open();
  for (; !q.Eof(); q.Next()) ++FTicketsLeidos;
  q.Close();
}

} // namespace Reportesvarios
