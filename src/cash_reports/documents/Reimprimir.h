#pragma once
// The reprint window ("Reimprimir comprobante"): the cashier finds a past sale document on
// the Busqueda tab and prints it again as it was ("Reimprimir"), or loads it on the
// Comprobante tab and prints it under a new number, with corrected customer data, or
// converted from a TICKET or NOTA into a FACTURA ("Imprimir"). The list's pop-up menu
// recomputes a sale's taxes from its articles' current rates.
//
//   Reimprimir::MuestraReimprimir(this, iCaja, iUsuario);   // the sales screen
//
// The main window's "Sistema" menu opens it through Registra. The print procedures the window
// and the other windows use are ReimprimirImpresion::TImpresionesReimprimir; the window owns
// one (Impresiones).
//
// Renumbering, conversion and the tax recompute each write in one transaction: either every
// row changes or none does. A renumbered number is taken under the document numbering's lock
// (VentaGuardado::TomaFolio), a converted invoice draws a new ComprobanteFactura key, as the
// sale save does. Every typed value reaches the database as a bound parameter.
#include "cash_reports/ReimprimirImpresion.h"
#include "cash_reports/documents/ReimprimirTypes.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

namespace db {
class TZQuery;
}

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace Modulos {
class TRegistro;
}

namespace Reimprimir {

// The menu item of the main window's "Sistema" menu that opens the window.
inline const QString kAccionMenu = QStringLiteral("mnuReimprimir");
inline const QString kTextoMenu = QStringLiteral("Reimprimir comprobante");

// Registers the menu command: the window, shown modally with the logged-in user, then freed.
void Registra(Modulos::TRegistro& registro);
// Shows the window modally for a sales screen's cash box and user, and frees it.
void MuestraReimprimir(QWidget* owner, int iCaja, int32_t iUsuario);

// The document list: columns 0 and 1 blank, "Caja", "Número", "Cliente", "Fecha", "Hora",
// "Tipo de Docto.", "Importe"; active rows light blue, others light red.
class TDocumentosModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Columna { colVacia0, colVacia1, colCaja, colNumero, colCliente, colFecha, colHora, colTipo, colImporte, colCount };
  using QAbstractTableModel::QAbstractTableModel;

  void Clear();
  void Asigna(std::vector<std::unique_ptr<ReimprimirTypes::TDocumentoItem>> Items);
  const ReimprimirTypes::TDocumentoItem* Item(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<std::unique_ptr<ReimprimirTypes::TDocumentoItem>> items_;
};

class TfrmReimprimir : public QDialog {
  Q_OBJECT
public:
  explicit TfrmReimprimir(QWidget* owner = nullptr);
  ~TfrmReimprimir() override;

  int ShowModal();

  // --- Commands --------------------------------------------------------------------------
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnReimprimirClick();
  void btnLimpiarClick();
  void btnBuscarClienteClick();
  void txtRFCExit();
  void cmbCompAntSelect();
  void chkFacturaClick();
  void btnImprimirClick();
  void mnuUpdateVentaClick();
  void mnuRegenerarVentaClick();

  void CargaComprobante();
  // The Comprobante tab takes the document of type name, number and cash box (as selecting
  // its row does) and loads it.
  void CargaDocumento(const QString& Tipo, int Numero, int Caja);
  void LimpiaDatos();
  bool ValidaDatos();
  bool VerificaNumeroNuevo();
  bool VerificaPrivilegio();
  // Whether the document of a row is still the active one of its sale, as stored now (the
  // list may be older than a cancellation, a renumbering or a conversion at any register),
  // and, for a layaway document, its layaway still open. When it is not, the cashier is told
  // why (and which document the sale has now, if any); the reprint then prints nothing,
  // since the printouts only find active documents and open layaways.
  bool VerificaVigente(const ReimprimirTypes::TDocumentoItem& Documento);
  // Rewrites the loaded document (customer, number, conversion) in one transaction, with the
  // document's row re-read and locked first; false when the new number was taken meanwhile,
  // or the document is no longer the active one loaded (cancelled, renumbered or converted at
  // another register, or the fields changed since): told to the user, nothing written. A row
  // another register holds is waited for and the whole update runs again; a database error
  // propagates with nothing written.
  bool ActualizaComprobante();
  // The IVA and IEPS of the sale's lines and header from the articles' current rates, in one
  // transaction. Kit components carry no price: only the lines that are not components count.
  static void RecalculaImpuestos(int Venta);

  // The print procedures (Print button, reprint of a ticket on this thread).
  ReimprimirImpresion::TImpresionesReimprimir Impresiones;

  // --- Fields ----------------------------------------------------------------------------
  QString sClaveComp;
  QString sVenta;
  QString sGlobal;
  QString PrnNameDocumentos;
  QString CarpetaCFDI;
  QString CarpetaFromDate, CarpetaTemp, Serie;
  int iCaja = 1;
  int32_t iUsuario = 0;

  // --- Controls --------------------------------------------------------------------------
  QTabWidget* pgeGeneral = nullptr;
  QWidget* tabDatos = nullptr;
  QWidget* tabBusqueda = nullptr;
  // Busqueda
  QGroupBox* grpBuscar = nullptr;
  QCheckBox* ChkCaja = nullptr;
  QComboBox* cmbCaja = nullptr;
  QCheckBox* chkCliente = nullptr;
  QLineEdit* txtClienteBusq = nullptr;
  QCheckBox* chkCredencial = nullptr;
  QLineEdit* txtCredencial = nullptr;
  QCheckBox* chkEstatus = nullptr;
  QComboBox* cmbEstatus = nullptr;
  QCheckBox* chkFecha = nullptr;
  QDateEdit* dtInicio = nullptr;
  QLabel* lblAl = nullptr;
  QDateEdit* dtFinal = nullptr;
  QCheckBox* chkNoComp = nullptr;
  QLabel* lblDesde = nullptr;
  QLineEdit* txtCompIni = nullptr;
  QLabel* lblHasta = nullptr;
  QLineEdit* txtCompFin = nullptr;
  QCheckBox* chkComprobante = nullptr;
  QComboBox* cmbComprobante = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QPushButton* btnReimprimir = nullptr;
  QTreeView* lstComprobantes = nullptr;
  QMenu* mnuComprobante = nullptr;
  QAction* mnuUpdateVenta = nullptr;
  QAction* mnuRegenerarVenta = nullptr;
  // Comprobante
  QComboBox* cmbCompAnt = nullptr;
  QLineEdit* txtNumeroAnt = nullptr;
  QLineEdit* txtCaja = nullptr;
  QLineEdit* txtNombre = nullptr;
  QLineEdit* txtRFC = nullptr;
  QComboBox* cmbCategorias = nullptr;
  QPushButton* btnBuscarCliente = nullptr;
  QLineEdit* txtCalle = nullptr;
  QLineEdit* txtNoExteriorEmp = nullptr;
  QLineEdit* txtNoInteriorEmp = nullptr;
  QLineEdit* txtColonia = nullptr;
  QLineEdit* txtLocalidad = nullptr;
  QLineEdit* txtMunicipioEmp = nullptr;
  QLineEdit* txtEstado = nullptr;
  QLineEdit* txtPaisEmp = nullptr;
  QLineEdit* txtCP = nullptr;
  QLineEdit* txtTelefono = nullptr;
  QLineEdit* txtCorreo = nullptr;
  QLineEdit* txtNumeroNuevo = nullptr;
  QCheckBox* chkFactura = nullptr;
  QLineEdit* txtSubTotal = nullptr;
  QLineEdit* txtIva = nullptr;
  QLineEdit* txtIeps = nullptr;
  QLineEdit* txtTotal = nullptr;
  QLineEdit* txtRedondeo = nullptr;
  QLineEdit* txtFecha = nullptr;
  QPushButton* btnImprimir = nullptr;
  QPushButton* btnCancelar = nullptr;

  const TDocumentosModel* Modelo() const { return modelo_; }
  // The row the list's focus is on, or null.
  const ReimprimirTypes::TDocumentoItem* Actual() const;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreaControles();
  void FormCreate();
  void FormShow();
  void FormClose();
  void CargaCajas();
  void CargaCategorias();
  void CargaCaja();
  void RecuperaConfig();
  void MuestraFiltros();
  void CambiaDefault(bool buscar);
  bool TeclaNumero(QLineEdit* campo, int tecla);
  // The Cliente and Contacto fields from a row of clientes.
  void MuestraCliente(db::TZQuery& q);
  // The customer whose data the fields show now (0: none), with the name shown for it.
  void MuestraClave(int Cliente);
  // The Importes group from a row with the sale's total, iva, ieps and redondeo.
  void MuestraImportes(db::TZQuery& q);

  TDocumentosModel* modelo_ = nullptr;
  // Whether cmbCompAnt, txtNumeroAnt and txtCaja still name the document loaded.
  bool CamposDelCargado() const;

  money::Currency rTotalCargado;    // total of the document loaded (0: none)
  QDate dFechaCargada;              // its date
  QString sLetraCargada;            // its letter, number and cash box as stored
  int iNumeroCargado = 0;
  int iCajaCargada = 0;
  int iClienteMostrado = 0;         // the customer the Cliente fields were filled from
  QString sNombreMostrado;          // and the name they showed for it
};

} // namespace Reimprimir
