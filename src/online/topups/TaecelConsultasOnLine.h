#pragma once
// Consultas > "Recargas y Servicios en Linea": the service's own record of the store's
// transactions of one day and one service kind, kept in the work table TAECELREPORTEONLINE
// (replaced by every search) and listed like the local query.
#include "core/VentanaAlojada.h"
#include "online/topups/TaecelConsultasTypes.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace Modulos {
class TRegistro;
}

namespace TaecelConsultasOnLine {

// One transaction of the report, every value as the service wrote it (keys as the service
// names them: Abono, Bolsa, Cargo, Carrier, Comision, Fecha, Folio, IP, Monto, Nota, Región,
// SaldoFinal, Status, Telefono, Timeout, TransID, Via).
using TRecargaDataClass = QMap<QString, QString>;

struct TReportOnLineClass {
  QList<TRecargaDataClass> data;
  int error = 0;
  QString message;
  bool success = false;
};

class TTaecelRequestReportManager {
public:
  QString Key, Nip, Mensaje;
  int ErrorCode = 0;
  TReportOnLineClass ReportOnLine;
  // True when the service returned the report of that day (only the date of Fecha is sent).
  bool getReportOnLine(const QDateTime& Fecha, int BolsaID);
  static const QString kRuta;
};

class TfrmTaecelConsultasOnLine : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmTaecelConsultasOnLine(QWidget* parent = nullptr);
  ~TfrmTaecelConsultasOnLine() override;

  void InicializaModulo();
  void btnBuscarClick();
  void btnReimprimirClick();

  QTabWidget* pgcPrincipal;
  QDateEdit* dtInicio;
  QComboBox* cmbTipoServicio;
  QTreeWidget* lstVentas;
  QPushButton* btnBuscar;
  QPushButton* btnReimprimir;

protected:
  void showEvent(QShowEvent* e) override;

private:
  QList<TaecelConsultasTypes::TConsultaItem> FItems;
  bool FMostrada = false;
  void Muestra(const QList<TaecelConsultasTypes::TConsultaItem>& items);
};

void Registra(Modulos::TRegistro& registro);

} // namespace TaecelConsultasOnLine
