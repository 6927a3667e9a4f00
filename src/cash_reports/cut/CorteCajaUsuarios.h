#pragma once
// The shift cash cut ("Corte de Caja" tab of a cashier without the end-of-day privilege): the
// cashier counts notes and coins, and "Imprimir Corte" sums the configured cash box's
// movements since its last stored cut with the fifteen item threads, stores the cut and
// the count together and prints the cut. No amount is shown on screen; the stored system
// amount and the printed total are the end-of-day cut's figure (CorteRegistros::TMontosCorte),
// and the count boxes are emptied once the cut is stored.
//
// A cut some of whose items ended without a result is neither stored nor printed: the
// cashier is told which items failed and may press the button again. While a batch runs
// the tab does not close.
#include "cash_reports/cut/CorteLote.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "core/VentanaAlojada.h"

#include <QDateTime>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ConteoBilletes {
class TConteoBilletes;
}

namespace CorteCajaUsuarios {

enum TSystemCorteCajaEstate { stNone, stDoCorteZ, stShowValues, stSendingMessage, stSaveCorte, stShowData };
using TSystemCorteCajaEstates = QSet<TSystemCorteCajaEstate>;

class TfrmCorteCajaUsuarios : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmCorteCajaUsuarios(QWidget* parent = nullptr);
  ~TfrmCorteCajaUsuarios() override;

  // IVentanaAlojada: refused while a batch runs; the focus goes to the $1000 box.
  bool CloseQuery() override;
  void CodigoFoco() override;

  void btnImprimirCorteClick();
  void DoCorteZ(const QDateTime& FechaInicial, const QDateTime& FechaFinal);
  void SaveDataCorte();
  bool Ocupado() const { return SystemStates.contains(stDoCorteZ); }

  CorteRegistros::TMontosCorte Montos;
  int iCaja = 0;
  int CajaDefault = 0;
  QString CajaNoValida;   // why [Config] Caja names no register (empty: it does)
  bool EnableCajon = false;
  QDateTime dtFechaInicial;
  QDateTime dtFechaFinal;
  TSystemCorteCajaEstates SystemStates;
  CorteLote::TLoteCorte* Lote;
  // The supervisor's leave (C03) the window was opened with: every cut it stores confirms it,
  // since the window may stay open a long while.
  std::optional<Autoriza::TAutorizacion> AutorizacionApertura;

  QLabel* lblFecha;
  QLabel* lblUsuario;
  QLabel* lblCaja;
  ConteoBilletes::TConteoBilletes* grpBilletes;
  QPushButton* btnImprimirCorte;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void RecuperaConfig();
};

} // namespace CorteCajaUsuarios
