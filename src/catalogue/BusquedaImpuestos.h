#pragma once
// The tax picker: a modal list of the rows of impuestos from which the user chooses one.
//
//   BusquedaImpuestos::TfrmBusquedaImpuestos dlg(this);
//   dlg.SetTipoImpuestos(tiIva); dlg.SetAddFalseItem(true);     // optional
//   if (ui::ExecModal(dlg) == ui::mrOk) mio.Assign(dlg.Impuesto());
//
// The chosen tax belongs to the dialog: copy it with Assign before the dialog goes.
// A chosen Clave of -1 is the "no tax" entry.
#include "catalogue/ImpuestosTypes.h"

#include <QDialog>
#include <QPoint>

class QPushButton;
class QTreeView;

namespace Impuestos {
class TImpuestosGridModel;
}

namespace BusquedaImpuestos {

enum TTipoImpuestos {
  tiAll,   // every tax
  tiIva,   // ClaveSat "002" only
  tiIeps   // ClaveSat "003" only
};

class TfrmBusquedaImpuestos : public QDialog {
  Q_OBJECT
public:
  // Runs FormCreate: position from config.ini [BusquedaImpuestos], tiAll, no extra entry.
  explicit TfrmBusquedaImpuestos(QWidget* owner = nullptr);
  ~TfrmBusquedaImpuestos() override;

  TTipoImpuestos TipoImpuestos() const { return FTipoImpuestos; }
  void SetTipoImpuestos(TTipoImpuestos Value) { FTipoImpuestos = Value; }
  // Appends the "no tax" entry (Clave -1) after the rows.
  bool AddFalseItem() const { return FAddFalseItem; }
  void SetAddFalseItem(bool Value) { FAddFalseItem = Value; }
  // The chosen row after the result OK (mrOk); null before.
  ImpuestosTypes::TImpuesto* Impuesto() const { return FImpuesto; }
  void SetImpuesto(ImpuestosTypes::TImpuesto* Value) { FImpuesto = Value; }

  void FormCreate();
  // Loads the rows; runs on every showing.
  void FormShow();
  void FormClose();
  // "Aceptar", Enter and double-click on a row.
  void btnAceptarClick();
  void lstImpuestosChange();

  const ImpuestosTypes::TImpuestosManager& Lista() const { return ImpuestosManager; }

  QTreeView* lstImpuestos = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  // "Cancelar", Escape and the close box end with the result Cancel (mrCancel).
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

private:
  void CargaImpuestos();

  ImpuestosTypes::TImpuestosManager ImpuestosManager;
  ImpuestosTypes::TImpuesto* FImpuesto = nullptr;
  TTipoImpuestos FTipoImpuestos = tiAll;
  bool FAddFalseItem = false;
  Impuestos::TImpuestosGridModel* modelo_ = nullptr;
};

} // namespace BusquedaImpuestos
