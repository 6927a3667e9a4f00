#pragma once
// The taxes window: lists, creates, modifies and deletes the rows of table impuestos.
// Modal; the caller creates it, shows it (ui::ExecModal) and frees it.
#include "catalogue/ImpuestosTypes.h"
#include "catalogue/lists/ListaNombres.h"

#include <QAbstractTableModel>
#include <QPoint>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QTreeView;

namespace Impuestos {

// The grid over a TImpuestosManager, as both tax windows show it: a hidden key column,
// a blank strip, "Nombre", "Cant. Impuesto", "Tipo de impuesto", "Clave SAT".
// Each item's Tag is its row.
class TImpuestosGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Columna { colClave, colBlanco, colNombre, colImpuesto, colTipo, colClaveSat, colCount };

  explicit TImpuestosGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  // Shows the items of the list (null shows nothing); call again after the list changes.
  void Refresca(ImpuestosTypes::TImpuestosManager* Manager);
  ImpuestosTypes::TImpuesto* Item(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  ImpuestosTypes::TImpuestosManager* manager_ = nullptr;
};

// Creates the tree view the tax windows show their rows in.
QTreeView* CreaListaImpuestos(QWidget* parent, TImpuestosGridModel* model);
// The widths of the columns the tax windows show.
void AnchosListaImpuestos(QTreeView* lista);

class TfrmImpuestos : public ListaNombres::TfrmListaNombres {
  Q_OBJECT
public:
  // Runs FormCreate: position from config.ini [Impuestos], rows loaded.
  explicit TfrmImpuestos(QWidget* owner = nullptr);
  ~TfrmImpuestos() override;

  void FormCreate();
  void FormClose() override;
  // The grid moved to another row.
  void lstImpuestosChange();

  ImpuestosTypes::TImpuestosManager& Lista() { return ImpuestosManager; }

  QTreeView* lstImpuestos = nullptr;
  QGroupBox* grpDatos = nullptr;
  QComboBox* cmbTipoImpuesto = nullptr;
  QComboBox* cmbFactor = nullptr;
  QLineEdit* txtPorcentaje = nullptr;

  // Window heights of the two looks: the list alone, and the list with the edit group.
  static constexpr int kAlturaConsulta = 365;
  static constexpr int kAlturaEdicion = 464;

protected:
  void Carga() override { CargaImpuestos(); }
  bool HayFilaEnfocada() const override { return ImpuestosManager.FocusedItem(); }
  void MuestraFila() override { MuestraImpuesto(); }
  bool Valida() override { return ValidaImpuesto(); }
  bool Guarda() override { return GuardaImpuesto(); }
  void Elimina() override;
  void LimpiaCampos() override;
  void AlCancelar() override;
  void ActualizaCampos(bool consulta) override;
  void AlInsertar() override;
  void AlModificar() override;
  void FilaEnfocada(int) override { lstImpuestosChange(); }

private:
  void CargaImpuestos();
  void MuestraImpuesto();
  bool ValidaImpuesto();
  bool ValidaNombre();
  bool GuardaImpuesto();
  void EnfocaFila(int row);

  ImpuestosTypes::TImpuestosManager ImpuestosManager;
  QString ImpuestoGuid;
  // The percentage, factor and type of the row in hand as the grid showed them (with its name).
  money::Currency ImpuestoMostrado;
  QString FactorMostrado;
  QString ClaveSatMostrada;
  TImpuestosGridModel* modelo_ = nullptr;
};

} // namespace Impuestos
