#pragma once
// The sales query: a main-window tab in which saved sales are looked up by optional filters
// (article code, cash boxes, customer, status, dates, document numbers, type, payment kind,
// user, total), listed one document a row with the sums of the active ones, and one chosen
// sale shown in full: header, lines, payments, documents, electronic invoices and serial
// numbers. On the listed or loaded sale it reprints a document, changes the customer (V02),
// prints the serial numbers, saves a quotation as PDF and exports the selected rows to an
// Excel file (.xlsx).
//
//   auto* frm = new ConsulVenta::TfrmVentasConsulta(owner);   // added to the tab host
//   frm->InicializaModulo();                                  // once it is a tab
//
// Printing belongs to a later subsystem: the window reaches it through Ganchos(), filled at
// start; while a hook is empty its action does nothing. The search binds every typed text as
// a parameter; the only write, the change of customer, runs in one transaction.
#include "core/VentanaAlojada.h"
#include "platform/money/Currency.h"
#include "sales/queries/ConsultaventaTypes.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace db {
class TZQuery;
}

namespace ConsultasComun {
class TModeloLista;
}

namespace ConsulVenta {

// What the window hands to the printouts (filled once at start by the print subsystem).
struct TGanchos {
  // Starts the print thread of the type named ("TICKET", "NOTA", "COTIZACION", "DEVOLUCION",
  // "APARTADO") for a document and returns at once.
  std::function<void(const QString& Comprobante, const QString& Caja, const QString& Numero, int CveCard)> Reimprime;
  // Prints the serial numbers sold in a sale, on the calling thread.
  std::function<void(int Venta)> ImprimeNumerosSerie;
  // Writes a quotation's printout to a PDF file, opens it and prints one copy.
  std::function<void(const QString& Comprobante, const QString& Caja, const QString& Numero, const QString& Archivo)>
      ExportaCotizacionPDF;
};
TGanchos& Ganchos();

// The filters of one search; an empty optional is a filter not ticked.
struct TFiltros {
  std::optional<QString> Codigo;                       // an article code the sale holds
  std::optional<std::pair<int, int>> Cajas;            // cash-box range
  std::optional<QString> Cliente;                      // part of the customer's name
  std::optional<QString> Estatus;                      // the document's status letter
  std::optional<std::pair<QDate, QDate>> Fechas;       // document dates, both included
  std::optional<std::pair<int, int>> Numeros;          // a document number of the sale
  std::optional<QString> Tipo;                         // the document's type letter
  std::optional<QString> TipoPago;                     // a payment kind's name
  std::optional<QString> Usuario;                      // part of the user's name (empty: any named user)
  std::optional<std::pair<money::Currency, money::Currency>> Totales;
};

// The search statement: every document with a number that passes the filters, one row per
// document (a sale with several electronic invoices shows its latest), newest number first.
QString SqlBusqueda(const TFiltros& Filtros);
// Runs it on q (any connection) and reads the rows.
std::vector<std::unique_ptr<ConsultaventaTypes::TConsultaItem>> BuscaVentas(db::TZQuery& q, const TFiltros& Filtros);

class TfrmVentasConsulta : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmVentasConsulta(QWidget* owner = nullptr);
  ~TfrmVentasConsulta() override;

  // Window settings, default document type, payment kinds; shows "Búsqueda".
  void InicializaModulo();

  // --- Commands ------------------------------------------------------------------------
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnLimpiarClick();
  void btnSearchCodigoClick();
  void dtInicioCloseUp();
  void btnReimprimirClick();
  void txtClienteSubEditButton0Click();
  void btnImprimirNumerosSerieClick();
  void mnuHabilitarSeleccionMultipleClick();
  void mnuExportarExcelClick();
  void mnuGuardarPDFClick();
  // Writes the selected rows, in list order, to an .xlsx file.
  void ExportaExcel(const QString& Archivo);
  void FormClose();

  // The filters as ticked and typed now.
  TFiltros Filtros() const;

  // --- State ---------------------------------------------------------------------------
  bool IsShowing = false;
  int iClave = 0;
  QString sGlobal;
  int iUsuario = 0;
  ConsultaventaTypes::TArticulosManager ArticulosManager;
  ConsultaventaTypes::TFoliosManager FoliosManager;
  ConsultaventaTypes::TNumerosSerieManager NumerosSerieManager;
  const std::vector<std::unique_ptr<ConsultaventaTypes::TConsultaItem>>& Filas() const { return FFilas; }
  const std::vector<std::unique_ptr<ConsultaventaTypes::TTipoPagoItem>>& Pagos() const { return FPagos; }
  const std::vector<std::unique_ptr<ConsultaventaTypes::TComprobanteItem>>& Comprobantes() const { return FComprobantes; }
  // The row of the focused node of lstVentas, or null.
  const ConsultaventaTypes::TConsultaItem* FilaEnfocada() const;

  // --- Controls (object names as the fields) -------------------------------------------
  QTabWidget* pgeGeneral = nullptr;
  QWidget* tabDatos = nullptr;
  QWidget* tabBusqueda = nullptr;
  // "Búsqueda".
  QCheckBox* chkArticulo = nullptr;
  QLineEdit* txtArticulo = nullptr;
  QPushButton* btnSearchCodigo = nullptr;
  QCheckBox* chkCaja = nullptr;
  QLabel* lblDesdeCaja = nullptr;
  QLabel* lblHastaCaja = nullptr;
  QLineEdit* txtCajaIni = nullptr;
  QLineEdit* txtCajaFin = nullptr;
  QCheckBox* chkCliente = nullptr;
  QComboBox* txtClienteBusq = nullptr;
  QCheckBox* chkEstatus = nullptr;
  QComboBox* cmbEstatus = nullptr;
  QCheckBox* chkFecha = nullptr;
  QDateTimeEdit* dtInicio = nullptr;
  QLabel* lblAl = nullptr;
  QDateTimeEdit* dtFinal = nullptr;
  QCheckBox* chkNoComp = nullptr;
  QLabel* lblDesdeComp = nullptr;
  QLabel* lblHastaComp = nullptr;
  QLineEdit* txtCompIni = nullptr;
  QLineEdit* txtCompFin = nullptr;
  QCheckBox* chkComprobante = nullptr;
  QComboBox* cmbComprobante = nullptr;
  QCheckBox* chkTipoPago = nullptr;
  QComboBox* cmbTipoPago = nullptr;
  QCheckBox* chkUsuario = nullptr;
  QLineEdit* txtUsuarioBusq = nullptr;
  QCheckBox* chkTotal = nullptr;
  QLabel* lblEntreTotal = nullptr;
  QLabel* lblYTotal = nullptr;
  QLineEdit* txtTotalIni = nullptr;
  QLineEdit* txtTotalFin = nullptr;
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QPushButton* btnReimprimir = nullptr;
  QToolButton* btnTools = nullptr;
  QMenu* pmTools = nullptr;
  QAction* mnuHabilitarSeleccionMultiple = nullptr;
  QAction* mnuExportarExcel = nullptr;
  QAction* mnuGuardarPDF = nullptr;
  QLabel* pnlActiva = nullptr;
  QLabel* pnlCancelada = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QLineEdit* txtSumaSubTotal = nullptr;
  QLineEdit* txtSumaIva = nullptr;
  QLineEdit* txtSumaIeps = nullptr;
  QLineEdit* txtSumaTotal = nullptr;
  QTreeView* lstVentas = nullptr;
  // "Datos".
  QLineEdit* txtCaja = nullptr;
  QLabel* lblCaja = nullptr;
  QLineEdit* txtFechaCap = nullptr;
  QLineEdit* txtHora = nullptr;
  QLineEdit* txtUsuario = nullptr;
  QLineEdit* txtVendedor = nullptr;
  QLineEdit* txtCliente = nullptr;
  QToolButton* txtClienteSubEditButton0 = nullptr;
  QTabWidget* pgeDetalles = nullptr;
  QTreeView* lstDetalle = nullptr;
  QLineEdit* txtSubtotal = nullptr;
  QLineEdit* txtIva = nullptr;
  QLineEdit* txtIeps = nullptr;
  QLineEdit* txtTotal = nullptr;
  QLineEdit* txtRedondeo = nullptr;
  QTreeView* lstTipoPago = nullptr;
  QTreeView* lstComprobantes = nullptr;
  QTreeView* lstFolioFiscal = nullptr;
  QPushButton* btnGenerarFactura = nullptr;
  QPushButton* btnCancelarFactura = nullptr;
  QPushButton* btnVistaPreviaFactura = nullptr;
  QTreeView* lstNumerosSerie = nullptr;
  QPushButton* btnImprimirNumerosSerie = nullptr;
  QPushButton* btnCapturarNumerosSerie = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void CreaControles();
  QWidget* CreaTabBusqueda();
  QWidget* CreaTabDatos();
  void FormCreate();
  void FormShow();
  void CargaConfiguracion();
  void CargaTiposPago();
  void CargaCaja();
  void VerificaNumeracionGlobal();
  void SumaTotales();
  void MuestraVenta();
  void CargaFoliosFiscales();
  void CargaNumerosSerie();
  void lstVentasChange();
  void cmbComprobanteChange();
  // The save dialog; the chosen file, or empty when cancelled.
  QString PideArchivo(const QString& Titulo, const QString& Filtro, const QString& Extension, const QString& Nombre);

  std::vector<std::unique_ptr<ConsultaventaTypes::TConsultaItem>> FFilas;
  std::vector<std::unique_ptr<ConsultaventaTypes::TTipoPagoItem>> FPagos;
  std::vector<std::unique_ptr<ConsultaventaTypes::TComprobanteItem>> FComprobantes;
  ConsultasComun::TModeloLista* modeloVentas_ = nullptr;
  ConsultasComun::TModeloLista* modeloDetalle_ = nullptr;
  ConsultasComun::TModeloLista* modeloPagos_ = nullptr;
  ConsultasComun::TModeloLista* modeloComprobantes_ = nullptr;
  ConsultasComun::TModeloLista* modeloFolios_ = nullptr;
  ConsultasComun::TModeloLista* modeloSeries_ = nullptr;
  bool FCerrado = false;
};

} // namespace ConsulVenta
