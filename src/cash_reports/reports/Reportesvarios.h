#pragma once
// Report procedures with no window of their own: the physical-count window creates a hidden
// holder, calls one procedure and frees it.
//
//   Reportesvarios::TfrmReportesVarios frm;
//   frm.ImprimeConteo(QString::number(clave), QStringLiteral("codigo"), QString());
//
// The count lists and values take the count key as decimal text and a field name that picks
// the template ([Reportes] InvConteoCodigo, InvConteoDescripcion, InvConteoExistencias,
// InvValorCodigo, InvValorDescripcion); the warehouse totals take "codigo" or "desc_larga" and
// a warehouse key (InvValorTotalCodigo, InvValorTotalDescripcion). Each runs the common report
// steps on the configured database with the holder's own template patch. Any other field name
// picks no template and ends at the missing-template message. A count key that is no whole
// number raises std::invalid_argument for the caller's error box.
#include <QString>
#include <QVariant>
#include <QWidget>

namespace Reportesvarios {

class TfrmReportesVarios : public QWidget {
  Q_OBJECT
public:
  explicit TfrmReportesVarios(QWidget* owner = nullptr);

  void ImprimeConteo(const QString& sInventario, const QString& sCampo, const QString& sOrden);
  void ImprimeValorInvent(const QString& sInventario, const QString& sCampo, const QString& sOrden);
  void ImprimeValorInventarioTotal(const QString& sCampo, int Almacen);

  // Entries of the main window's report commands that carry no report; they return at once.
  void ImprimeCateg() {}
  void ImprimeUnidades() {}
  void ImprimeDeptos() {}
  void ImprimeClientes() {}
  void ImprimeProveedores() {}
  void ImprimeArticulos() {}
  void ImprimeAjuste() {}
  void ImprimePedidos() {}
  void ImprimeCompFiscal(const QString& sFecha) { Q_UNUSED(sFecha); }
  void ImprimeOperaciones(const QString& sFecha) { Q_UNUSED(sFecha); }
  void ImprimeReporteFiscal(const QString& sFecha) { Q_UNUSED(sFecha); }
  // The day's active tickets ("mm/dd/yyyy") are read and nothing is printed from them. A text
  // that is no such date reads no rows.
  void ImprimeTicketsDelDia(const QString& sFecha);
  // Rows ImprimeTicketsDelDia read last (for its callers' checks).
  int TicketsLeidos() const { return FTicketsLeidos; }

  // Report variable requests: nothing to answer.
  void RptGetValue(const QString& VarName, QVariant& Value) {
    Q_UNUSED(VarName);
    Q_UNUSED(Value);
  }

  // The [Reportes] key of each procedure's field name; empty for a name without a template.
  static QString LlaveConteo(const QString& sCampo);
  static QString LlaveValorInvent(const QString& sCampo);
  static QString LlaveValorInventarioTotal(const QString& sCampo);

private:
  void ImprimeClave(const QString& llave, const QString& sInventario);

  int FTicketsLeidos = 0;
};

} // namespace Reportesvarios
