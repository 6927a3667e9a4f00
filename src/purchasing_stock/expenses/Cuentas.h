#pragma once
// The service balance accounts ("Cuentas de servicios"): every service article is tied to an
// account (servicios.cuenta) whose balance (cuentas.Saldo) deposits raise. The dialog lists
// the accounts with their balances, inserts and renames accounts, deletes them (their
// services move to the account "DEFAULT", their movements stay in CuentasDet) and records
// deposits. "DEFAULT" can be neither renamed nor deleted.
//
//   Cuentas::TfrmCuentas dlg(principal);
//   dlg.iUsuario = rezConsts::iUsuarioActual;   // whose privilege A05 a deposit checks
//   ui::ExecModal(dlg);
//
// A deposit (balance and movement row), a deletion and a save each run in one transaction; a
// save checks the name again under the catalogue's lock, so two workstations never store one
// name twice. A deposit or a deletion that meets another workstation's deposit in progress on
// the account waits for it and then goes on: the balance holds both deposits.
#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace Modulos {
class TRegistro;
}

namespace CuentasTypes {

// One account of the list.
class TCuentasItem {
public:
  int Clave() const { return FClave; }
  money::Currency Saldo() const { return FSaldo; }
  const QString& Nombre() const { return FNombre; }
  void SetClave(int Value) { FClave = Value; }
  void SetSaldo(money::Currency Value) { FSaldo = Value; }
  void SetNombre(const QString& Value) { FNombre = Value; }

private:
  int FClave = 0;
  money::Currency FSaldo;
  QString FNombre;
};

} // namespace CuentasTypes

namespace Cuentas {

inline const QString kTitulo = QStringLiteral("Cuentas de servicios");
inline const QString kNombreVacio = QStringLiteral("Introduce el nombre de la cuenta.");
inline const QString kCuentaExiste = QStringLiteral("La cuenta ya existe");
inline const QString kModificarDefault = QStringLiteral("No se puede Modificar la cuenta DEFAULT.");
inline const QString kEliminarDefault = QStringLiteral("No se puede Eliminar la cuenta DEFAULT.");
inline const QString kSinDefault = QStringLiteral("No existe la cuenta DEFAULT.");
inline const QString kEliminar = QStringLiteral("Se eliminará la cuenta seleccionada");
// The account of the command was deleted (at another workstation) after the list was read.
inline const QString kCuentaEliminada = QStringLiteral("La cuenta ya no existe: se eliminó en otra estación.");
// A command that needs a row of the list without one focused.
inline const QString kSeleccionaCuenta = QStringLiteral("Seleccione una cuenta");

// Catálogos > "Cuentas de servicios": the modal dialog for the logged-in user.
void Registra(Modulos::TRegistro& registro);

class TModeloCuentas;

class TfrmCuentas : public QDialog {
  Q_OBJECT
public:
  // Runs FormCreate: the stored position and the list.
  explicit TfrmCuentas(QWidget* owner = nullptr);
  ~TfrmCuentas() override;

  int iUsuario = 0;

  void btnInsertarClick();
  void btnModificarClick();
  void btnEliminarClick();
  void btnGuardarClick();
  void btnCancelarClick();
  void btnDepositarClick();

  const QString& Modo() const { return sModo; }
  const std::vector<std::unique_ptr<CuentasTypes::TCuentasItem>>& Lista() const;
  // Focuses the row of the account with that name (tests and keyboard users alike).
  bool SeleccionaCuenta(const QString& nombre);

  QTreeView* lstCuentas = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QPushButton* btnInsertar = nullptr;
  QPushButton* btnModificar = nullptr;
  QPushButton* btnEliminar = nullptr;
  QPushButton* btnDepositar = nullptr;
  QGroupBox* grpCuenta = nullptr;
  QLineEdit* txtNombre = nullptr;
  QPushButton* btnGuardar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void CargaLista();
  void EstableceModo();
  // The focused account, or null (its message shown when avisa).
  const CuentasTypes::TCuentasItem* Actual(bool avisa) const;
  // Another account than the one being modified has the name.
  bool NombreTomado(const QString& nombre) const;
  QVariant ClaveDefault() const;
  void Error(const QString& texto, QWidget* foco = nullptr);
  // The account of the command is gone: says so and shows the accounts as they are.
  void CuentaEliminada();

  QString sModo;
  int iClave = 0;
  // The name of the account being modified as the list showed it.
  QString sNombreMostrado;
  bool FCerrado = false;
  TModeloCuentas* modelo_ = nullptr;
};

} // namespace Cuentas
