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
// all its payable rows in one transaction. A rename or a supplier change is made only while the
// purchase's status is still the one shown: a purchase another register cancelled since (a
// modification cancels it and stores its replacement) is left as it is, and the window says so.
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
class QGridLayout;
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
  std::optional<int> Proveedor;                           // the supplier's key (none chosen, -1: no rows)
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

// Stores a new document name for the purchase (as given: an empty name too) while its status
// is still Estatus, the one the window showed; false, with nothing stored, when it is no
// longer (cancelled since, by another register or by a modification) or the purchase is gone.
bool RenombraDocumento(db::TZConnection& conn, int Compra, const QString& Documento, const QString& Estatus);
// The purchase and every payable row of it name the new supplier, and each supplier's last
// purchase (proveedores.ultcompra) follows, all or none; only while the purchase's status is
// still Estatus, as RenombraDocumento (false, with nothing changed, otherwise). despuesDePaso
// (tests) runs after each step with its number (1 payable rows, 2 purchase, 3 the suppliers'
// last purchases).
bool CambiaProveedor(db::TZConnection& conn, int Compra, int Proveedor, const QString& Estatus,
                     const std::function<void(int Paso)>& despuesDePaso = {});

// One stored purchase as the query windows show it: the header's texts, its lines in order
// and its payments.
struct TCompraLeida {
  QString Documento, Caja, Tipo, Proveedor, Usuario, FechaCompra, FechaCaptura;   // "dd/mm/yyyy" dates
  QString Estatus;                                                                    // "A" or "C"
  money::Currency SubTotal, IVA, IEPS, Total;                                        // SubTotal = Total − (IVA + IEPS)
  std::vector<std::unique_ptr<ConsultaComprasTypes::TDetalleItem>> Lineas;
  std::vector<std::unique_ptr<ConsultaComprasTypes::TPagoItem>> Pagos;
};
// The purchase of that key, or nothing when there is none.
std::optional<TCompraLeida> LeeCompra(db::TZConnection& conn, int Compra);

// A quantity bought as the query windows show it: the decimals it has (a bulk line's 0.125 kg),
// at least two, so that quantity times cost is the amount shown beside it.
QString TextoCantidad(money::Currency Cantidad);

// The criteria both purchase searches offer (this tab and the purchase search dialog) and the
// order of the rows; each window builds them its own way, the dates too.
struct TCriteriosCompra {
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
  QCheckBox* chkTipoPago = nullptr;
  QComboBox* cmbTipoPago = nullptr;
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  QGroupBox* rgSentido = nullptr;
  QButtonGroup* rgSentidoItems = nullptr;
};

// The tab of the query windows that shows one stored purchase: its header fields, and below
// them its lines beside the amounts and its payments. The windows derive from it, so the
// fields are theirs by name.
class TPanelCompra {
public:
  const std::vector<std::unique_ptr<ConsultaComprasTypes::TDetalleItem>>& Detalle() const { return FDetalle; }
  const std::vector<std::unique_ptr<ConsultaComprasTypes::TPagoItem>>& Pagos() const { return FPagos; }

  QLineEdit* txtDocumento = nullptr;
  QLineEdit* txtCaja = nullptr;
  QLineEdit* txtTipo = nullptr;
  QLineEdit* txtProveedor = nullptr;
  QLineEdit* txtUsuario = nullptr;
  QLineEdit* txtFechaComp = nullptr;
  QLineEdit* txtFechaCap = nullptr;
  QTabWidget* pgeDetalles = nullptr;
  QTreeView* lstDetalle = nullptr;
  QLineEdit* txtSubTotal = nullptr;
  QLineEdit* txtIVA = nullptr;
  QLineEdit* txtIEPS = nullptr;
  QLineEdit* txtTotal = nullptr;
  QTreeView* lstTipoPago = nullptr;

protected:
  // How the lines show: with their position ("Orden") or not, and the caption and the pattern
  // of the unit cost and the amount.
  struct TFormaDetalle {
    bool Orden = false;
    QString TituloCosto;
    QString Formato;
  };
  TPanelCompra() = default;
  ~TPanelCompra();

  // The tab "tabDatos"; the lists' models belong to dueno. botones, when given, runs once the
  // header fields exist, with their group and grid (captions in column 0, fields in column 1,
  // one row each from "Documento:" to "Fecha de captura:").
  QWidget* CreaTabCompra(QObject* dueno, const TFormaDetalle& forma,
                         const std::function<void(QGroupBox*, QGridLayout*)>& botones = {});
  // Shows the purchase of that key; with none, the fields are emptied and it says false.
  bool MuestraCompra(db::TZConnection& conn, int Compra);
  void LimpiaCompra();

  // The status of the purchase shown, as read when it was shown; empty with none.
  QString EstatusMostrado;

private:
  std::vector<std::unique_ptr<ConsultaComprasTypes::TDetalleItem>> FDetalle;
  std::vector<std::unique_ptr<ConsultaComprasTypes::TPagoItem>> FPagos;
  ConsultasComun::TModeloLista* modeloDetalle_ = nullptr;
  ConsultasComun::TModeloLista* modeloPagos_ = nullptr;
};

class TfrmConsulCompra : public QWidget,
                         public VentanaAlojada::IVentanaAlojada,
                         public TCriteriosCompra,
                         public TPanelCompra {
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
  QGroupBox* grpCriterios = nullptr;   // holds the TCriteriosCompra controls and the capture dates
  QDateTimeEdit* dtInicio = nullptr;
  QDateTimeEdit* dtFinal = nullptr;
  QCheckBox* chkFechaCaptura = nullptr;
  QDateTimeEdit* dtInicioFC = nullptr;
  QDateTimeEdit* dtFinalFC = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QPushButton* btnReimprimir = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QTreeView* lstCompras = nullptr;
  QAction* mnuGetDocumento = nullptr;
  // "Compra" (its fields are TPanelCompra's).
  QPushButton* btnRenameDocto = nullptr;
  QPushButton* btnProveedor = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* CreaTabBusqueda();
  void FormCreate();
  void CargaCompra();
  // The rename dialog over actual; the new name trimmed, or nothing when cancelled.
  std::optional<QString> PideNombre(const QString& actual);
  // Tells that the purchase changed at another register since it was shown, and what was not done.
  void AvisaCompraCambiada(const QString& QueNoSeHizo);

  std::vector<std::unique_ptr<ConsultaComprasTypes::TCompraItem>> FFilas;
  ConsultasComun::TModeloLista* modeloCompras_ = nullptr;
  bool FCerrado = false;
};

} // namespace ConsulCompra
