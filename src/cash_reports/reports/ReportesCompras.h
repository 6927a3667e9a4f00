#pragma once
// The purchase report window (menu Reportes > Compras): purchases by document or by supplier
// over a date range, every document number and every supplier. It remembers its place and
// the chosen report in config.ini [RepCompras].
#include "cash_reports/reports/ReportesComun.h"

namespace Modulos {
class TRegistro;
}

namespace ReportesCompras {

inline const QString kAccionMenu = QStringLiteral("mnuRepCompras");
inline const QString kSeccion = QStringLiteral("RepCompras");
// With the empty text it spans every document number or supplier name.
inline const QString kUltimo = QStringLiteral("ZZZZZZZZZZZZZ");

inline const QStringList kOpciones{QStringLiteral("Documento"), QStringLiteral("Proveedor")};
inline const QStringList kLlaves{QStringLiteral("ComprasDocumento"), QStringLiteral("ComprasProveedor")};

class TfrmReportesCompras : public ReportesComun::TfrmReporteFechas {
  Q_OBJECT
public:
  explicit TfrmReportesCompras(QWidget* owner = nullptr);
  ~TfrmReportesCompras() override;

  void FormCreate();
  void FormShow() override;
  void FormClose() override;
  void btnImprimirClick() override;
};

void Registra(Modulos::TRegistro& registro);

} // namespace ReportesCompras
