#pragma once
// The supplier-and-cost dialog of the article window: adds a supplier with its last cost to
// the article's supplier list, or changes the supplier and cost of one of its rows.
//
//   Adding:   TfrmProveedArticulo dlg(this);
//             if (dlg.ShowModal() == ui::mrOk) use dlg.ClaveProveedor(), NombreProveedor(), Costo();
//   Changing: dlg.SetData(&fila); if (dlg.ShowModal() == ui::mrOk) dlg.GetData(&fila);
//
// It refuses a cost that is not above 0 and a name that is no active supplier's.
#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ArticulosTypes {
class TProveedorItem;
}

namespace ProveedArticulo {

// What each row of the article window's supplier grid holds.
struct TProveedorData {
  ArticulosTypes::TProveedorItem* ProveedorItem = nullptr;
};
using PProveedorData = TProveedorData*;

class TfrmProveedArticulo : public QDialog {
  Q_OBJECT
public:
  // Runs FormCreate: the supplier box from proveedores, its first entry chosen.
  explicit TfrmProveedArticulo(QWidget* owner = nullptr);
  ~TfrmProveedArticulo() override;

  // ui::ExecModal(*this): mrOk after a valid "Agregar", mrCancel otherwise.
  int ShowModal();

  QString NombreProveedor() const { return FNombreProveedor; }
  int ClaveProveedor() const { return FClaveProveedor; }
  // The cost field as Currency (0 when it does not read as a number).
  money::Currency Costo() const { return GetCosto(); }
  money::Currency GetCosto() const;

  // Opens on a row: its supplier chosen by name, its cost, its key. Null changes nothing.
  void SetData(PProveedorData ProveedorData);
  // Writes the choice back into the row's item. Null changes nothing.
  void GetData(PProveedorData ProveedorData) const;

  void FormCreate();
  void FormShow();
  void FormClose();
  void btnAceptarClick();

  QComboBox* cmbProveedor = nullptr;
  QLineEdit* txtCosto = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  // An active supplier of exactly that name: its key into FClaveProveedor.
  bool BuscaProveedor(const QString& Nombre);

  QString FNombreProveedor;
  int FClaveProveedor = 0;
  money::Currency FCosto;
  bool bConDatos = false;
};

} // namespace ProveedArticulo
