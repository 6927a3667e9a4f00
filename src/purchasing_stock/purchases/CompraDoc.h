#pragma once
// TfrmCompraDoc: the header of a purchase, as the supplier's paper gives it: who sent it
// (an active supplier), under which document number and with which date. The purchase screen
// opens it with "Documento" (F2) to state the header of the purchase on screen, and in cancel
// mode with "Cancelar compra" (F9) to name a stored purchase to cancel:
//
//   CompraDoc::TfrmCompraDoc dlg(this);
//   dlg.sTitulo = QStringLiteral("Documento");
//   dlg.bCaptura = true;
//   dlg.iUsuario = iUsuario;
//   dlg.SetProveedor(nombre, clave);
//   dlg.SetDocumento(documento);
//   if (ui::ExecModal(dlg) == CompraDoc::mrAceptar) ... dlg.sClave, dlg.sDocumento, dlg.GetFecha()
//
// Accept checks, in order and each with its message (caption "Error"): a supplier to choose
// from, a document number, a supplier text naming one of the listed suppliers, and in cancel
// mode that the purchase named has no payments on its payables. A date moved from the one the
// dialog opened with needs privilege A04 (a supervisor may grant it), asked even when a field
// check failed. The dialog writes nothing but its position (config.ini [CompraDoc]).
#include "core/users/Vigencia.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace CompraDoc {

// The dialog's modal result on Aceptar; Cancelar, Escape and the close box give 2.
inline constexpr int mrAceptar = 1;
inline constexpr int mrCancelar = 2;
// Longest supplier document number.
inline constexpr int kLargoDocumento = 13;

inline const QString kSeleccionaProveedor = QStringLiteral("Selecciona un proveedor");
inline const QString kIntroduceDocumento = QStringLiteral("Introduce el número de documento");
inline const QString kProveedorValido = QStringLiteral("Introduce un proveedor válido");
inline const QString kSinPermisoFecha = QStringLiteral("No cuenta con permiso para cambiar la fecha de compra.");

enum TipoApertura {
  taAdd,    // state the header of the purchase on screen
  taCancel  // name a stored purchase to cancel
};

class TfrmCompraDoc : public QDialog {
  Q_OBJECT

public:
  explicit TfrmCompraDoc(QWidget* owner = nullptr);
  ~TfrmCompraDoc() override;

  // --- set by the caller
  QString sTitulo;
  int iUsuario = 0;            // whose privilege A04 is asked
  bool bCaptura = false;       // true from F2, false from F9; the dialog does not read it
  TipoApertura TApertura = taAdd;
  QString sUsuario;

  // --- results, set only by an accepted dialog
  QString sClave;              // the supplier's key as text
  QString sDocumento;          // trimmed
  QString sNombreProv;         // the supplier's name as listed
  QString sFecha;              // "dd/mm/yyyy"
  bool bDescuento = false;
  // The leave A04 a date moved from today was given (the user's own or a supervisor's); none
  // when the date was left as it was.
  std::optional<Autoriza::TAutorizacion> AutorizacionFecha;

  // Selects the listed supplier of that key (a supplier renamed since keeps its key), else
  // the one of that name. A purchase without a supplier gets the first one; one whose supplier
  // is no longer listed (deactivated since) gets none.
  void SetProveedor(const QString& NombreProveedor, int Clave = -1);
  // The document number, selected.
  void SetDocumento(const QString& NombreDocumento);
  QDate GetFecha() const;
  bool GetIvaChecked() const;
  // Cancel mode: the key of the active purchase of the supplier and document the accepted
  // dialog named, or 0 when there is none. This is the purchase to cancel.
  int ClaveCompra() const { return CveDoc > 0 ? CveDoc : 0; }
  // The key of the selected supplier; −1 when there is none.
  int ClaveProveedor() const { return ClaveProv; }

  // --- controls
  QGroupBox* grpDatos = nullptr;
  QComboBox* cmbDescProv = nullptr;
  QLineEdit* txtDocumento = nullptr;
  QDateEdit* dtInicio = nullptr;
  QCheckBox* chkIva = nullptr;
  QCheckBox* chkDescuento = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void btnAceptarClick();
  void done(int result) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormCreate();
  void FormShow();
  void CargaProveedores();
  void cmbDescProvChange(int Index);
  bool ValidaDatos();
  bool TieneAbonos();

  QDate LastDate;
  QDate NewDate;
  int CveDoc = -1;
  int ClaveProv = -1;
};

} // namespace CompraDoc
