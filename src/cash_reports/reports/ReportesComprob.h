#pragma once
// The document report dialog: a document kind, a date range typed as day / month / year, a
// preview flag and an include-cancelled flag. It checks the range and remembers its settings
// ([RepComprobantes]); its print step produces nothing yet.
#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
namespace Modulos {
class TRegistro;
}

namespace ReportesComprob {

inline const QString kAccionMenu = QStringLiteral("mnuRepComprobantes");
void Registra(Modulos::TRegistro& registro);

inline const QString kFechaInvalida = QStringLiteral("Introduce una fecha válida");

// A day/month/year text as a date of the short date format (d/m/y, a two-digit year in this
// century); invalid when it is none.
QDate ConvierteFecha(const QString& texto);

class TfrmReportesComprob : public QDialog {
  Q_OBJECT
public:
  explicit TfrmReportesComprob(QWidget* owner = nullptr);

  int ShowModal();

  QGroupBox* grpFechas = nullptr;
  QLineEdit* txtDiaIni = nullptr;
  QLineEdit* txtMesIni = nullptr;
  QLineEdit* txtAnioIni = nullptr;
  QLineEdit* txtDiaFin = nullptr;
  QLineEdit* txtMesFin = nullptr;
  QLineEdit* txtAnioFin = nullptr;
  QGroupBox* grpImpresion = nullptr;
  QCheckBox* chkPreliminar = nullptr;
  QCheckBox* chkCancelados = nullptr;
  QGroupBox* rgpComprobante = nullptr;
  QButtonGroup* grpComprobante = nullptr;
  QPushButton* btnImprimir = nullptr;
  QPushButton* btnCancelar = nullptr;

  QString sFechaIni;   // month/day/year of the start edits
  QString sFechaFin;
  QString sTipo;       // the document letter: A, D, F, N, P or T

  void FormCreate();
  void FormClose();
  // A key released in a date edit: a full edit moves on, except on End, Home and the arrows.
  void Salta(QLineEdit* edit, const QKeyEvent* tecla);
  void txtDiaIniExit(QLineEdit* edit);
  void txtAnioIniExit();
  void txtAnioFinExit();
  void chkPreliminarClick() {}
  void btnImprimirClick();
  void btnCancelarClick();

  int Comprobante() const;

protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void done(int r) override;

private:
  void AnioExit(QLineEdit* edit);
  void Imprime() {}
};

} // namespace ReportesComprob
