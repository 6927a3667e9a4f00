#pragma once
// The end-of-day cash cut ("Corte de Caja" tab): "Hacer Corte" sums every movement of a cash
// box since its last stored cut with the fifteen item threads, shows the amounts grouped as
// cash in, cash out and cash in the drawer with six detail lists, takes the count of notes
// and coins, stores the cut and the count together and opens the drawer. The same window
// lists the cuts stored on a day ("Cortes del Día:"); selecting one recomputes it over its
// own window and shows its stored count, and "Imprimir corte" / "Previsualizar corte" print
// the computation shown. The screen's "Total:", the stored system amount and the printed
// cut's total are one figure (CorteRegistros::TMontosCorte); a stored cut takes its count
// with it, so the next cut starts from an empty one.
//
// A cut some of whose items ended without a result is neither stored nor shown as good: the
// cashier is told which items failed and may run it again. While a batch runs the tab does
// not close.
#include "cash_reports/cut/CorteLote.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "core/VentanaAlojada.h"

#include <QDateTime>
#include <QSet>
#include <QWidget>

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace CorteCajaTypes {
class TListaDetalle;
}
namespace ConteoBilletes {
class TConteoBilletes;
}
namespace Modulos {
class TRegistro;
}

namespace CorteCaja {

enum TCorte { tkParcial, tkReimprimir };
enum TSystemCorteCajaEstate { stNone, stDoCorteZ, stShowData, stSendingMessage, stRecoveryData, stShowCortes };
using TSystemCorteCajaEstates = QSet<TSystemCorteCajaEstate>;

// The command of the menu item "mnuCorteCaja".
inline const QString kAccionMenu = QStringLiteral("mnuCorteCaja");
inline const QString kCaption = QStringLiteral("Corte de Caja");
inline const QString kEsperaCorte = QStringLiteral("Espere a que termine el cálculo del corte.");

// Registers "Corte de caja": holders of C01 get this window, anyone else the shift cut after
// a supervisor's C03.
void Registra(Modulos::TRegistro& registro);

class TfrmCorteCaja : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmCorteCaja(QWidget* parent = nullptr);
  ~TfrmCorteCaja() override;

  // IVentanaAlojada: refused while a batch runs.
  bool CloseQuery() override;
  void CodigoFoco() override;

  void btnDoCorteZClick();
  void DoCorteZ(const QDateTime& FechaInicial, const QDateTime& FechaFinal);
  void ShowCorteValues();
  void LoadCortes();
  void ClearCorteValues();
  void lstCortesChange();
  void dtInicioChange();
  void btnPrintCorteClick(bool Preview);
  void btnCancelarClick() { TipoCorte = tkParcial; }
  // True while a new cut or a recomputation runs.
  bool Ocupado() const { return SystemStates.contains(stDoCorteZ) || SystemStates.contains(stRecoveryData); }

  // The eighteen amounts of the last computation shown.
  CorteRegistros::TMontosCorte Montos;
  money::Currency Dolares;
  int iCaja = 0;
  QDateTime dtFechaInicial;
  QDateTime dtFechaFinal;
  QString aUsuario;
  int iUsuarioCorte = -1;
  int iUsuario = 0;
  // The supervisor's leave (C02) of the cut being computed: its store confirms it.
  std::optional<Autoriza::TAutorizacion> AutorizacionCorte;
  TCorte TipoCorte = tkParcial;
  bool EnableCajon = false;
  TSystemCorteCajaEstates SystemStates;
  // The amounts shown come from a complete computation (print and preview need one).
  bool DatosValidos = false;
  CorteLote::TLoteCorte* Lote;

  QPushButton* btnDoCorteZ;
  QPushButton* btnPrintCorte;
  QPushButton* SpTBXButton1;
  QDateEdit* dtInicio;
  QPushButton* btnCancelar;

  QLabel* lblCantidadInicial;
  QLabel* lblCantidadAdicional;
  QLabel* lblAbonosTarjeta;
  QLabel* lblAbonoClientes;
  QLabel* lblAnticiposEfectivo;
  QLabel* lblAbonoApartadosTarjetaClientes;
  QLabel* lblAbonoApartadosEfectivoClientes;
  QLabel* lblRecargaTarjeta;
  QLabel* lblRecargaEfectivo;
  QLabel* lblTotalEntradas;
  QLabel* lblDevoluciones;
  QLabel* lblRetirosEfectivo;
  QLabel* lblPagosProveedores;
  QLabel* lblPagosGastos;
  QLabel* lblRetirosEfectivoTarjeta;
  QLabel* lblTotalSalidas;
  QLabel* lblEntradas;
  QLabel* lblVentasTarjeta;
  QLabel* lblPagosVales;
  QLabel* lblEfectivoVentas;
  QLabel* lblSalidas;
  QLabel* lblDolares;
  QLabel* lblTotalEnCaja;

  CorteCajaTypes::TListaDetalle* mdlClientes;
  CorteCajaTypes::TListaDetalle* mdlProveedores;
  CorteCajaTypes::TListaDetalle* mdlRetiros;
  CorteCajaTypes::TListaDetalle* mdlAbonosApartados;
  CorteCajaTypes::TListaDetalle* mdlGastos;
  CorteCajaTypes::TListaDetalle* mdlRetirosTarjeta;
  CorteCajaTypes::TListaDetalle* mdlCortes;
  QTreeView* lstClientes;
  QTreeView* lstProveedores;
  QTreeView* lstRetiros;
  QTreeView* lstAbonosApartados;
  QTreeView* lstGastos;
  QTreeView* lstRetirosTarjeta;
  QTreeView* lstCortes;

  ConteoBilletes::TConteoBilletes* grpBilletes;
  QLineEdit* txtDiferencia;
  QLabel* lblUsuario;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void RecuperaConfig();
  void MuestraMontos();
  void MuestraConteoGuardado();
  void GuardaCorte();
  void LimpiaConteo();
  void LimpiaMontos();
  // The focus back in the window once a batch has ended.
  void VuelveFoco();

  // The boxes show a stored cut's count (the cut just made, or one selected to print), not
  // the cashier's: the next cut counts what the cashier typed (FConteoPropio, empty when
  // nothing was typed). The first key that edits a box brings the cashier's count back.
  bool FConteoMostrado = false;
  CorteRegistros::TConteo FConteoPropio;
};

} // namespace CorteCaja
