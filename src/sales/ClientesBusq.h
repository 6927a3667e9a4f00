#pragma once
// The customer search: the dialog in which the user finds one customer by credential, name or
// R.F.C. and hands it back to the window that opened it (the sales screen, the customer editor,
// the sales query, the reprint and settings windows).
//
//   ClientesBusq::TfrmClientesBusq dlg(this);
//   dlg.ShowModal();
//   if (dlg.bSelec) { dlg.sClave.toInt(); dlg.sCliente; dlg.iPrecio; dlg.rDescuento; ... }
//
// The modal result means nothing; test bSelec. With bSelec false the other results are not to
// be used. The dialog keeps its position and its two options in config.ini [ClientesBusq].
#include "platform/ui/DialogoBusqueda.h"
#include "sales/ClientesBusqTypes.h"

#include <QDate>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeView;
class QWidget;

namespace ClientesBusq {

// The result grid: a hidden column, a blank strip, "Nombre", "RFC", "Correo", "Teléfono",
// "Credencial", "Vencimiento", "Precio", "Descuento", "Límite de Crédito". It owns its rows.
class TClientesGridModel : public ui::TModeloFilas<ClientesBusqTypes::TClienteItem> {
  Q_OBJECT
public:
  enum Columna {
    colOculta, colBlanco, colNombre, colRFC, colCorreo, colTelefono, colCredencial, colVencimiento, colPrecio,
    colDescuento, colLimiteCredito, colCount
  };

  explicit TClientesGridModel(QObject* parent = nullptr) : TModeloFilas(colCount, parent) {}

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
  QVariant Celda(const ClientesBusqTypes::TClienteItem& item, int columna) const override;
  bool ADerecha(int columna) const override;
};

class TfrmClientesBusq : public ui::TDialogoBusqueda {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmClientesBusq(QWidget* owner = nullptr);
  ~TfrmClientesBusq() override;

  // Shows the dialog modally (through the dialog service); it opens listing the customers of
  // the remembered options with empty texts.
  int ShowModal();

  // --- Results, valid only when bSelec ---------------------------------------------
  bool bSelec = false;
  int iPrecio = 0;
  QString sClave;          // clientes.clave as decimal text
  QString sCliente;        // the name as shown
  QString sCreden;
  double rDescuento = 0;   // a percentage
  double rLimiteCredito = 0;
  QDate dteFechaVencim;    // null when the customer has no expiry date

  // --- Handlers --------------------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FormClose();
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnLimpiarClick();
  void rdgBuscarClick();
  void rdgOrdenClick();
  void lstClientesEnter();
  void lstClientesExit();

  int CampoNombre() const { return CampoNombreCliente; }

  // --- Controls (object names as the fields) ----------------------------------------
  // "Buscar": 0 "&Credencial", 1 "&Nombre", 2 "&R.F.C.".
  QGroupBox* rdgBuscar = nullptr;
  QButtonGroup* rdgBuscarItems = nullptr;
  QWidget* pnlClave = nullptr;
  QWidget* pnlNombre = nullptr;
  QWidget* pnlRfc = nullptr;
  QLineEdit* txtClaveBusq = nullptr;
  QLineEdit* txtNombreBusq = nullptr;
  QLineEdit* txtRfcBusq = nullptr;
  // "Orden": 0 "&Credencial", 1 "N&ombre", 2 "R.F.&C.".
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QPushButton* btnSalir = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QTreeView* lstClientes = nullptr;

private:
  void RecuperaConfig();
  void Busca();

  TClientesGridModel* modelo_ = nullptr;
  bool IsShowing = false;
  int CampoNombreCliente = 0;
};

} // namespace ClientesBusq
