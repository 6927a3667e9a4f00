#pragma once
// The article report window "Reporte de artículos": article lists by category, code,
// department, description, supplier, shelf location and stock condition, and the weekly
// sales of one supplier's articles. Opened modally by the main window's report command and
// freed by it:
//
//   ReportesArticulos::TfrmReportesArticulos frm(owner);
//   frm.exec();
//
// Every report runs the common report steps (ReportesComun) on the configured database with
// the shared template patch (rezFunc::ConfiguraArchivoReporte). Typed and picked texts reach
// the templates as quoted literals, which the templates bind as query parameters. The window
// keeps its position and choice in config.ini [RepArticulos].
#include "cash_reports/reports/ReportesComun.h"

#include <QDialog>
#include <QString>

#include <vector>

class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Modulos {
class TRegistro;
}

namespace ReportesArticulos {

inline const QString kSeccion = QStringLiteral("RepArticulos");
inline const QString kRangoInvalido = QStringLiteral("Introduce un rango válido");
// The menu entry that opens the window (Reportes > Artículos).
inline const QString kAccionMenu = QStringLiteral("mnuRepArticulos");

// The choices of rgpOrden.
enum TOrden {
  oCategoria = 0, oCodigo, oDepartamento, oDescripcion, oProveedor, oUbicacion, oCondicion, oVentaSemanal
};

// One report as the window would run it: a [Reportes] key, or (stock condition) a file in
// the template folder, and its variables.
struct TReporte {
  QString Llave;
  QString Archivo;
  std::vector<ReportesComun::TVariable> Variables;
};

class TfrmReportesArticulos : public QDialog {
  Q_OBJECT
public:
  explicit TfrmReportesArticulos(QWidget* owner = nullptr);
  ~TfrmReportesArticulos() override;

  // The chosen report, -1 when none.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // The report the current choice and filters select (no validation); the warehouse and
  // supplier keys are looked up now.
  TReporte Reporte();
  // The file of the stock-condition reports: the file-name part of [Reportes]
  // ArticulosExistencia followed by the condition's suffix.
  static QString ArchivoExistencia(const QString& valor, int condicion);

  // Warehouse key of the name in cmbAlmacenes (0 when none matches) and supplier key of the
  // name in cmbProveedor (-1 when none matches).
  int ClaveAlmacen();
  int ClaveProveedor();

  // Components (their object names are these names).
  QGroupBox* rgpOrdenGrupo = nullptr;
  QButtonGroup* rgpOrden = nullptr;
  QGroupBox* grpDeptos = nullptr;
  QRadioButton* rdoTodo = nullptr;
  QRadioButton* rdoRango = nullptr;
  QLabel* lblDesde = nullptr;
  QLabel* lblHasta = nullptr;
  QLabel* lblUbicacion = nullptr;
  QWidget* pnlCateg = nullptr;
  QComboBox* cmbCategIni = nullptr;
  QComboBox* cmbCategFin = nullptr;
  QWidget* pnlCodigo = nullptr;
  QLineEdit* txtCodigoIni = nullptr;
  QLineEdit* txtCodigoFin = nullptr;
  QWidget* pnlDepto = nullptr;
  QComboBox* cmbDeptoIni = nullptr;
  QComboBox* cmbDeptoFin = nullptr;
  QWidget* pnlDescrip = nullptr;
  QLineEdit* txtDescripIni = nullptr;
  QLineEdit* txtDescripFin = nullptr;
  QWidget* pnlProveedor = nullptr;
  QComboBox* cmbProveedor = nullptr;
  QWidget* pnlUbicacion = nullptr;
  QComboBox* cmbUbicacion = nullptr;
  QGroupBox* pnlCondicion = nullptr;   // the "Condición" choice is the panel itself
  QButtonGroup* rdgCondicion = nullptr;
  QGroupBox* grpAlmacen = nullptr;
  QComboBox* cmbAlmacenes = nullptr;
  QGroupBox* grpFechas = nullptr;
  QDateTimeEdit* dtInicio = nullptr;
  QDateTimeEdit* dtFin = nullptr;
  QPushButton* btnImprimir = nullptr;
  QPushButton* btnCancelar = nullptr;

  QString sAlmacenTrabajo;   // [Config] Almacen

  void done(int r) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void rgpOrdenClick();
  void rdoTodoClick();
  void cmbDeptoIniSelect();
  void btnImprimirClick();
  void btnCancelarClick();

  void LlenaLista(const QString& sql, const std::vector<QComboBox*>& listas, bool recorta = false);
  bool RangoValido() const;
};

// Registers the menu command.
void Registra(Modulos::TRegistro& registro);

} // namespace ReportesArticulos
