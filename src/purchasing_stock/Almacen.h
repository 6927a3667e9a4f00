#pragma once
// The warehouse picker ("Seleccione el Almacén."): a modal dialog in which another window
// chooses one warehouse of table almacenes by name and gets back its key and stored name.
//
//   Almacen::TfrmAlmacen dlg(this);
//   dlg.SetAlmacen(nombre);                        // optional: preselects the name
//   if (ui::ExecModal(dlg) == ui::mrOk) { dlg.GetAlmacen(); dlg.GetNombreAlmacen(); }
//
// It opens on the work warehouse of config.ini [Config] Almacen. A name that matches no
// warehouse keeps the dialog open, so a result mrOk always carries a stored warehouse (never
// key 0). "Cancelar" and Escape end with mrCancel. The position is kept in [Almacen].
#include <QDialog>
#include <QString>
#include <QVariant>

class QComboBox;
class QPushButton;

namespace Almacen {

inline const QString kSeleccioneAlmacen = QStringLiteral("Seleccione el Almacén");

// The characters almacenes.nombre holds: a warehouse box takes no more.
constexpr int kLargoNombre = 50;

// The key of the warehouse of that name (as given); none (an invalid value) when no warehouse
// has it, also for a name longer than the column, which the engine would refuse as the
// statement's parameter.
QVariant ClaveAlmacen(const QString& Nombre);

class TfrmAlmacen : public QDialog {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmAlmacen(QWidget* owner = nullptr);
  ~TfrmAlmacen() override;

  void FormCreate();
  // Writes the position (run when the dialog ends).
  void FormClose();
  // Selects the entry equal to the name; none when no entry has it.
  void SetAlmacen(const QString& Nombre);
  void btnAceptarClick();
  // The chosen warehouse's key; 0 until one was accepted.
  int GetAlmacen() const { return FALmacen; }
  // The chosen warehouse's name as stored.
  QString GetNombreAlmacen() const { return sAlmacen; }

  void done(int result) override;
  void reject() override;

  QComboBox* cmbAlmacen = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

private:
  void RecuperaConfig();
  bool ValidaAlmacen();

  int FALmacen = 0;
  QString sAlmacenTrabajo;
  QString sAlmacen;
};

} // namespace Almacen
