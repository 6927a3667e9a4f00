#pragma once
// The supplier catalogue ("Proveedores"): searches the active suppliers of table
// proveedores, shows one with its last purchase, inserts, modifies and deactivates
// suppliers (a deleted supplier keeps its row with estatus 'I'), reactivates an inactive one
// whose key or name is typed again, and keeps the supplier's fingerprints (FingerProveedor).
//
// A module tab of the main window:
//   auto* frm = new Proveedores::TfrmProveedores(owner);   // added to the tab host
//   frm->InicializaModulo();
//   frm->btnBuscar->click();
//
// A supplier's key is fixed once stored: purchases, payables, articles and fingerprints
// refer to it, so "Modificar" leaves the key box read only. Every save runs in one
// transaction; what the user typed reaches the engine as parameters.
#include "core/VentanaAlojada.h"
#include "core/users/Vigencia.h"
#include "purchasing_stock/suppliers/ProveedoresTypes.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace Proveedores {

// The window's messages.
inline const QString kClaveVacia = QStringLiteral("Introduce la clave del proveedor");
inline const QString kNombreVacio = QStringLiteral("Introduce el nombre del proveedor");
inline const QString kClaveInactiva = QStringLiteral(
    "El proveedor con la clave especificada ya existe pero se encuentra \nInactivo. Desea activarlo para que sea visible? ");
inline const QString kNombreInactivo = QStringLiteral(
    "El proveedor con el nombre especificado ya existe pero se encuentra \nInactivo. Desea activarlo para que sea visible? ");
inline const QString kNombreExiste = QStringLiteral("El nombre del proveedor ya existe");
// A key another supplier holds (found by the check, or stored by another register meanwhile).
inline const QString kClaveExiste = QStringLiteral("La clave del proveedor ya existe");
// A key that no supplier holds but stored purchases, payables or links of a supplier gone still name.
inline const QString kClaveEnUso = QStringLiteral(
    "La clave del proveedor la usan compras, cuentas por pagar o datos de un proveedor que ya no existe; "
    "no se guardó el proveedor. Use otra clave.");
inline const QString kEliminar = QStringLiteral("Se eliminará el proveedor seleccionado");
inline const QString kSinProveedorHuellas = QStringLiteral("El proveedor ya debe existir para poder agregar huellas.");
inline const QString kEliminarHuellas = QStringLiteral("Se eliminarán las huellas registradas del proveedor seleccionado.");
// A command that needs a supplier shown on the data tab, or a row of the list, without one.
inline const QString kSeleccionaProveedor = QStringLiteral("Seleccione un proveedor");

class TModeloProveedores;

class TfrmProveedores : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmProveedores(QWidget* owner = nullptr);
  ~TfrmProveedores() override;

  // Settings, the default category, the category list, the company's locality and state;
  // "Consulta" on the search tab.
  void InicializaModulo();

  // --- Commands ----------------------------------------------------------------------------
  void btnInsertarClick();
  void btnModificarClick();
  void btnEliminarClick();
  void btnGuardarClick();
  void btnCancelarClick();
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnLimpiarClick();
  void rdgBuscarClick();
  void RecuperaCategs();
  void txtNombreExit();
  void btnAsignarHuellasClick();
  void btnEliminarHuellasClick();
  // Writes the "Buscar" and "Orden" choices to config.ini (also run when the window closes).
  void FormClose();

  // --- What the window holds ---------------------------------------------------------------
  const QString& Modo() const { return sModo; }
  int Clave() const { return iClave; }
  const QString& Guid() const { return ProveedorGuid; }
  const std::vector<std::unique_ptr<ProveedoresTypes::TProveedorItem>>& Lista() const;

  // --- Controls (object names as the fields) -----------------------------------------------
  QTabWidget* pgeProveedores = nullptr;
  QWidget* tabDatos = nullptr;
  QWidget* tabBusqueda = nullptr;
  // Tab "Búsqueda". "Buscar": 0 Clave, 1 Nombre, 2 R.F.C.; "Orden" the same.
  QGroupBox* rdgBuscar = nullptr;
  QButtonGroup* rdgBuscarItems = nullptr;
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  QLineEdit* txtClaveBusq = nullptr;
  QLineEdit* txtNombreBusq = nullptr;
  QLineEdit* txtRfcBusq = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QTreeView* lstProveedores = nullptr;
  // Tab "Datos".
  QPushButton* btnInsertar = nullptr;
  QPushButton* btnEliminar = nullptr;
  QPushButton* btnModificar = nullptr;
  QPushButton* btnGuardar = nullptr;
  QPushButton* btnCancelar = nullptr;
  QGroupBox* grpProveedor = nullptr;
  QLineEdit* txtClave = nullptr;
  QLineEdit* txtNombre = nullptr;
  QLineEdit* txtNombreFiscal = nullptr;
  QLineEdit* txtRFC = nullptr;
  QComboBox* cmbCategorias = nullptr;
  QLineEdit* txtFechaCap = nullptr;
  QGroupBox* grpDomicilio = nullptr;
  QLineEdit* txtCalle = nullptr;
  QLineEdit* txtColonia = nullptr;
  QLineEdit* txtLocalidad = nullptr;
  QLineEdit* txtEstado = nullptr;
  QLineEdit* txtCP = nullptr;
  QGroupBox* grpContacto = nullptr;
  QLineEdit* txtEncargado = nullptr;
  QLineEdit* txtTelefono = nullptr;
  QLineEdit* txtFax = nullptr;
  QLineEdit* txtCorreo = nullptr;
  QGroupBox* grpUltimaCompra = nullptr;
  QLineEdit* txtFechaUltCompra = nullptr;
  QLineEdit* txtDocumento = nullptr;
  QLineEdit* txtImporte = nullptr;
  QGroupBox* grpHuellas = nullptr;
  QPushButton* btnAsignarHuellas = nullptr;
  QPushButton* btnEliminarHuellas = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreaControles();
  QWidget* CreaTabDatos();
  QWidget* CreaTabBusqueda();
  void FormCreate();
  void RecuperaConfig();
  void VerificaCategoriaDefault();
  void EstableceModo();
  void LimpiaCampos();
  int SiguienteClave();
  void MuestraProveedor();
  void UltimaCompra();
  bool ValidaDatos();
  bool ValidaClave();
  bool ValidaNombre();
  // kind "C" by key, "N" by name, "R" by RFC. The supplier found becomes the one a
  // following reactivation acts on.
  bool ProveedorActivo(const QString& tipo);
  void LimpiaComillas(QGroupBox* grupo);
  // False when the key was taken meanwhile (its message shown): nothing was written.
  bool GuardaProveedor();
  // The boxes as a save writes them, by parameter (and column) name.
  QHash<QString, QVariant> Valores();
  QVariant ClaveCategoria(const QString& nombre);
  QString NombreCategoria(const QString& clave);
  // Yes to a reactivation question: the supplier found by ProveedorActivo is active again,
  // the window back in "Consulta" on a new search.
  void Reactiva();
  // Asks privilege autorizacion.Tipo for the window's user; true when held or granted, and
  // then autorizacion.Usuario is the user whose privilege gave the leave.
  bool Autorizado(Autoriza::TAutorizacion& autorizacion);
  QList<QLineEdit*> CamposDatos() const;

  int iClave = -1;
  QString sModo;
  QString sLocalidad;
  QString sEstado;
  QString sNombreAnterior;
  ProveedoresTypes::TProveedoresData aProveedoresData;
  QString sUsuario;
  int iUsuario = 0;
  QString ProveedorGuid;
  // The supplier as MuestraProveedor showed it (Valores): a modification writes the boxes changed
  // since and keeps what another workstation stored in the rest.
  QHash<QString, QVariant> Mostrados;
  // The supplier ProveedorActivo found last.
  int iClaveEncontrada = -1;
  bool FCerrado = false;

  TModeloProveedores* modelo_ = nullptr;
};

} // namespace Proveedores
