#pragma once
// The departments window: lists, adds, renames and deletes the rows of table departamentos.
// The department "DEFAULT" can be neither changed nor deleted; the articles of a deleted
// department move to it.
//
// Opened modally from the main menu ("&Departamentos"); the caller frees it:
//   Departamentos::TfrmDepartamentos frm(this);
//   ui::ExecModal(frm);
#include "catalogue/lists/DepartamentosTypes.h"
#include "catalogue/lists/ListaNombres.h"

#include <QAbstractTableModel>
#include <QString>

#include <memory>
#include <vector>

class QGroupBox;
class QTreeView;

namespace Departamentos {

// Column 0 the hidden key, column 1 a blank strip, column 2 "Departamento". The rows own
// their items.
class TDepartamentosModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Columna { colClave, colBlanco, colNombre, colCount };
  explicit TDepartamentosModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void Asigna(std::vector<std::unique_ptr<DepartamentosTypes::TDepartamentoItem>> items);
  DepartamentosTypes::TDepartamentoItem* Item(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<std::unique_ptr<DepartamentosTypes::TDepartamentoItem>> items_;
};

class TfrmDepartamentos : public ListaNombres::TfrmListaNombres {
  Q_OBJECT
public:
  // Runs FormCreate: position from config.ini [Departamentos], rows loaded.
  explicit TfrmDepartamentos(QWidget* owner = nullptr);
  ~TfrmDepartamentos() override;

  void FormCreate();
  void FormClose() override;

  // Key of the row being modified, or of the row last inserted.
  int Clave() const { return iClave; }

  QTreeView* lstDepartamentos = nullptr;
  QGroupBox* grpDepartamento = nullptr;

  static constexpr int kAlturaConsulta = 225;
  static constexpr int kAlturaInsertar = 310;
  static constexpr int kAlturaModificar = 308;

protected:

  void Carga() override { CargaDepartamentos(); }
  void MuestraFila() override { MuestraDepartamento(); }
  bool Valida() override { return ValidaDepartamento(); }
  bool Guarda() override { return GuardaDepartamento(); }
  void Elimina() override;
  void AlInsertar() override;
  void AlModificar() override;
  void Ejecuta(const std::function<void()>& comando) override;

private:
  void CargaDepartamentos();
  void MuestraDepartamento();
  bool ValidaDepartamento();
  bool ExisteDepartamento();
  // The name as a save stores it.
  QString NombreAGuardar() const;
  bool GuardaDepartamento();
  DepartamentosTypes::TDepartamentoItem* ItemEnfocado() const;

  QString DepartamentoGuid;
  TDepartamentosModel* modelo_ = nullptr;
};

} // namespace Departamentos
