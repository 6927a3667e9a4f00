#pragma once
// The purchase query: a main-window tab in which recorded purchases are found by optional
// criteria (document prefix, cash box, an article code, status, supplier, user, document and
// capture dates, payment kind), listed one purchase a row in the chosen order, and one chosen
// purchase shown with its lines and payments. On it the administrator renames the document
// (button or F2 on the list), changes the supplier, and reprints the listed purchase's ticket.
//
//   auto* frm = new ConsulCompra::TfrmConsulCompra(owner);   // added to the tab host
//   frm->InicializaModulo();
//   frm->btnBuscarClick();                                  // today's purchases
//
// Every typed criterion is bound as a parameter; the supplier change writes the purchase and
// all its payable rows in one transaction.
#include "core/VentanaAlojada.h"
#include "purchasing_stock/ConsultaComprasTypes.h"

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
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace db {
class TZConnection;
class TZQuery;
}

namespace ConsultasComun {
class TModeloLista;
}

namespace ConsulCompra {

// The criteria of one search; an empty optional is a criterion not ticked.
struct TFiltros {
  std::optional<QString> Documento;                       // a prefix of the document
  std::optional<int> Caja;
  std::optional<QString> Codigo;                          // any code of an article of a line
  std::optional<QString> Estatus;                         // "A" or "C"
  std::optional<QString> Proveedor;                       // the supplier's name (none named: no rows)
  std::optional<QString> Usuario;                         // part of the user's name
  std::optional<std::pair<QDate, QDate>> Fechas;          // document date, both ends included
  std::optional<std::pair<QDate, QDate>> FechasCaptura;   // capture date, both ends included
  std::optional<QString> TipoPago;                        // a payment kind's name
  int Orden = 0;                                          // "Documento", "Estatus", "Proveedor", "Fecha"
  bool Descendente = false;
};

QString SqlBusqueda(const TFiltros& Filtros);
// Runs the search on q and reads the rows.
std::vector<std::unique_ptr<ConsultaComprasTypes::TCompraItem>> BuscaCompras(db::TZQuery& q, const TFiltros& Filtros);

// Stores a new document name for the purchase (as given: an empty name too).
void RenombraDocumento(db::TZConnection& conn, int Compra, const QString& Documento);
// The purchase and every payable row of it name the new supplier, all or none. despuesDePaso
// (tests) runs after each statement with its number (1 payable rows, 2 purchase).
void CambiaProveedor(db::TZConnection& conn, int Compra, int Proveedor,
                     const std::function<void(int Paso)>& despuesDePaso = {});

// One stored purchase as the query windows show it: the header's texts, its lines in order
// and its payments.
struct TCompraLeida {
  QString Documento, Caja, Tipo, Proveedor, Usuario, FechaCompra, FechaCaptura;   // "dd/mm/yyyy" dates
  money::Currency SubTotal, IVA, IEPS, Total;                                        // SubTotal = Total − (IVA + IEPS)
  std::vector<std::unique_ptr<ConsultaComprasTypes::TDetalleItem>> Lineas;
  std::vector<std::unique_ptr<ConsultaComprasTypes::TPagoItem>> Pagos;
};
// The purchase of that key, or nothing when there is none.
std::optional<TCompraLeida> LeeCompra(db::TZConnection& conn, int Compra);

class TfrmConsulCompra : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmConsulCompra(QWidget* owner = nullptr);
  ~TfrmConsulCompra() override;

  // Payment kinds, active suppliers; "Búsqueda" becomes the active tab.
  void InicializaModulo();

  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnRenameDoctoClick();
  void mnuGetDocumentoClick();
  void btnProveedorClick();
  void btnReimprimirClick();
  void btnLimpiarClick();
  void dtInicioCloseUp();
  void dtInicioFCCloseUp();
  void FormClose();

  TFiltros Filtros() const;
  const std::vector<std::unique_ptr<ConsultaComprasTypes::TCompraItem>>& Filas() const { return FFilas; }
  const std::vector<std::unique_ptr<ConsultaComprasTypes::TDetalleItem>>& Detalle() const { return FDetalle; }
  const std::vector<std::unique_ptr<ConsultaComprasTypes::TPagoItem>>& Pagos() const { return FPagos; }
  const ConsultaComprasTypes::TCompraItem* FilaEnfocada() const;

  // Tests: runs after each statement of the supplier change.
  std::function<void(int Paso)> DespuesDePaso;

  // --- State ---------------------------------------------------------------------------
  int iClave = 0;
  int iCaja = 1;
  QString sRdBuscar;
  struct {
    int Orden = 0;
  } SaveConfig;
  bool IsVisible = false;

  // --- Controls ------------------------------------------------------------------------
  QTabWidget* pgeGeneral = nullptr;
  QWidget* tabBusqueda = nullptr;
  QWidget* tabDatos = nullptr;
  QGroupBox* grpCriterios = nullptr;
  QCheckBox* chkDocumento = nullptr;
  QLineEdit* txtDocumentoBusq = nullptr;
  QCheckBox* chkCaja = nullptr;
  QLineEdit* txtCajaBusq = nullptr;
  QCheckBox* chkArticulo = nullptr;
  QLineEdit* txtArticulo = nullptr;
  QCheckBox* chkEstatus = nullptr;
  QComboBox* cmbEstatus = nullptr;
  QCheckBox* chkProveedor = nullptr;
  QComboBox* cmbProveedor = nullptr;
  QCheckBox* chkUsuario = nullptr;
  QLineEdit* txtUsuarioBusq = nullptr;
  QCheckBox* chkFecha = nullptr;
  QDateTimeEdit* dtInicio = nullptr;
  QDateTimeEdit* dtFinal = nullptr;
  QCheckBox* chkFechaCaptura = nullptr;
  QDateTimeEdit* dtInicioFC = nullptr;
  QDateTimeEdit* dtFinalFC = nullptr;
  QCheckBox* chkTipoPago = nullptr;
  QComboBox* cmbTipoPago = nullptr;
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  QGroupBox* rgSentido = nullptr;
  QButtonGroup* rgSentidoItems = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QPushButton* btnReimprimir = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QTreeView* lstCompras = nullptr;
  QAction* mnuGetDocumento = nullptr;
  // "Compra".
  QLineEdit* txtDocumento = nullptr;
  QLineEdit* txtCaja = nullptr;
  QLineEdit* txtTipo = nullptr;
  QLineEdit* txtProveedor = nullptr;
  QLineEdit* txtUsuario = nullptr;
  QLineEdit* txtFechaComp = nullptr;
  QLineEdit* txtFechaCap = nullptr;
  QPushButton* btnRenameDocto = nullptr;
  QPushButton* btnProveedor = nullptr;
  QTabWidget* pgeDetalles = nullptr;
  QTreeView* lstDetalle = nullptr;
  QLineEdit* txtSubTotal = nullptr;
  QLineEdit* txtIVA = nullptr;
  QLineEdit* txtIEPS = nullptr;
  QLineEdit* txtTotal = nullptr;
  QTreeView* lstTipoPago = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* CreaTabBusqueda();
  QWidget* CreaTabDatos();
  void FormCreate();
  void CargaCompra();
  void LimpiaDatos();
  // The rename dialog over actual; the new name trimmed, or nothing when cancelled.
  std::optional<QString> PideNombre(const QString& actual);

  std::vector<std::unique_ptr<ConsultaComprasTypes::TCompraItem>> FFilas;
  std::vector<std::unique_ptr<ConsultaComprasTypes::TDetalleItem>> FDetalle;
  std::vector<std::unique_ptr<ConsultaComprasTypes::TPagoItem>> FPagos;
  ConsultasComun::TModeloLista* modeloCompras_ = nullptr;
  ConsultasComun::TModeloLista* modeloDetalle_ = nullptr;
  ConsultasComun::TModeloLista* modeloPagos_ = nullptr;
  bool FCerrado = false;
};

} // namespace ConsulCompra
