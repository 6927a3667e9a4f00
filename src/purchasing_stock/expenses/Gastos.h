#pragma once
// The expense-item catalogue ("Gastos"): the rows of articulos with tipo 4 that expense
// purchases (GASTO documents) take as lines. Searches the active items by code prefix, long
// description or supplier, shows one with its last purchase, inserts, modifies, deactivates
// (estatus 'I') and reactivates an inactive item whose code or description is typed again.
//
// A module tab of the main window (Catálogos > "&Gastos"):
//   auto* frm = new Gastos::TfrmGastos(owner);   // added to the tab host
//   frm->InicializaModulo();
//   frm->btnBuscar->click();
//
// Every save runs in one transaction; what the user typed reaches the engine as parameters.
// An item keeps one primary code ('P'); the save replaces all of its codes by the typed one.
// A modification re-reads the item under lock and writes only the fields changed in the window:
// the others keep what another workstation or a purchase stored meanwhile.
#include "core/VentanaAlojada.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace Modulos {
class TRegistro;
}

namespace GastosTypes {

// One found item: a row of the search list.
class TGastoItem {
public:
  int Clave() const { return FClave; }
  const QString& Codigo() const { return FCodigo; }
  int Tipo() const { return FTipo; }
  const QString& Descripcion() const { return FDescripcion; }
  void SetClave(int Value) { FClave = Value; }
  void SetCodigo(const QString& Value) { FCodigo = Value; }
  void SetTipo(int Value) { FTipo = Value; }
  void SetDescripcion(const QString& Value) { FDescripcion = Value; }

private:
  int FClave = 0;
  QString FCodigo;
  int FTipo = 0;
  QString FDescripcion;
};

} // namespace GastosTypes

namespace Gastos {

inline const QString kCodigoVacio = QStringLiteral("Introduce el código del gasto");
inline const QString kCodigoExiste = QStringLiteral("El código especificado ya existe");
inline const QString kCodigoInactivo = QStringLiteral(
    "El codigo especificado ya existe pero el tipo de Gasto se encuentra \nInactivo. Desea activarlo para que sea visible? ");
inline const QString kDescCortaVacia = QStringLiteral("Introduce la descripción corta");
inline const QString kDescLargaVacia = QStringLiteral("Introduce la descripción larga");
inline const QString kDescripcionAsignada = QStringLiteral("La descripción larga ya fue asignada a otro artículo.");
inline const QString kDescripcionInactiva = QStringLiteral(
    "Ya existe un artículo con la descripcion especificada pero se encuentra \nInactivo. Desea activarlo para que sea visible? ");
inline const QString kEliminar = QStringLiteral("Se eliminará el registro seleccionado");
// A command that needs an item (a row of the list, or the item shown) without one.
inline const QString kSeleccionaGasto = QStringLiteral("Seleccione un gasto");

// Catálogos > "&Gastos": a locked tab, prepared, with one search run.
void Registra(Modulos::TRegistro& registro);

class TModeloGastos;

class TfrmGastos : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmGastos(QWidget* owner = nullptr);
  ~TfrmGastos() override;

  void InicializaModulo();

  // --- Commands ----------------------------------------------------------------------------
  void btnBuscarClick();
  void rdgBuscarClick();
  void btnLimpiarClick();
  void btnSeleccionarClick();
  void cmbProvDescChange();
  void btnInsertarClick();
  void btnModificarClick();
  void btnEliminarClick();
  void btnGuardarClick();
  void btnCancelarClick();
  void txtDescripCortaExit();
  // Writes the [Gastos] settings that changed (also run when the window closes).
  void FormClose();

  // --- What the window holds ---------------------------------------------------------------
  const QString& Modo() const { return sModo; }
  int Clave() const { return iClave; }
  bool Letras() const { return bLetras; }
  const std::vector<std::unique_ptr<GastosTypes::TGastoItem>>& Lista() const;

  // --- Controls (object names as the fields) -----------------------------------------------
  QTabWidget* pgeGastos = nullptr;
  QWidget* tabBusqueda = nullptr;
  QWidget* tabDatos = nullptr;
  // "Buscar": 0 Código, 1 Descripción, 2 Proveedor; "Orden": 0 Código, 1 Descripción.
  QGroupBox* rdgBuscar = nullptr;
  QButtonGroup* rdgBuscarItems = nullptr;
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  QWidget* pnlCodigo = nullptr;
  QWidget* pnlDescripcion = nullptr;
  QWidget* pnlProveedor = nullptr;
  QLineEdit* txtCodigoBusq = nullptr;
  QLineEdit* txtDescCortaBusq = nullptr;
  QComboBox* cmbProvDesc = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QTreeView* lstGastos = nullptr;

  QLineEdit* txtCodigo = nullptr;
  QLineEdit* txtDescripCorta = nullptr;
  QLineEdit* txtDescripLarga = nullptr;
  QLineEdit* txtFechaCap = nullptr;
  QComboBox* cmbEstatus = nullptr;
  QPushButton* btnInsertar = nullptr;
  QPushButton* btnEliminar = nullptr;
  QPushButton* btnModificar = nullptr;
  QPushButton* btnGuardar = nullptr;
  QPushButton* btnCancelar = nullptr;
  QTabWidget* pgeFicha = nullptr;
  QComboBox* cmbProveedor = nullptr;
  QComboBox* cmbCategorias = nullptr;
  QDoubleSpinBox* txtIva = nullptr;
  QDoubleSpinBox* txtIeps = nullptr;
  QDoubleSpinBox* txtUltimoCos = nullptr;
  QLineEdit* txtFechComp = nullptr;
  QLineEdit* txtProv = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreaControles();
  QWidget* CreaTabBusqueda();
  QWidget* CreaTabDatos();
  void FormCreate();
  void EstableceModo();
  void LimpiaCampos();
  void CargaGasto();
  void CargaMovimientos();
  bool VerificaCodigo();
  bool VerificaDescripcion();
  // Yes to a reactivation question: the owner is active again, the window back in
  // "Consulta" on a new search.
  void Reactiva(int clave);
  // Fields emptied, "Consulta", a new search on the search tab.
  void VuelveABusqueda();
  // Writes the item in one transaction, under the catalogue's lock: a code or long description
  // another workstation stored since the checks is refused with the checks' words and nothing
  // is written; false then. A modified item another workstation deleted or deactivated since
  // it was shown is not made again: nothing is written, the window says so and goes back to the
  // search.
  bool Guarda();
  // The statements of the save, in the caller's transaction; the item's key, 0 when the item
  // to modify is gone or was deactivated meanwhile (nothing written then).
  int Escribe(const QString& codigo, const QVariant& categoria, const QVariant& proveedor, const QDateTime& ahora);

  // The fields of the item as the data page shows them.
  struct TDatos {
    QString Corta, Larga, Categoria, Proveedor;
    money::Currency Costo, Iva, Ieps;
    bool Activo = true;
  };
  TDatos Pantalla() const;
  // The supplier the data page shows for an item: the first of its supplier rows whose supplier
  // exists, as {key, trimmed name}; an invalid key when there is none.
  std::pair<QVariant, QString> ProveedorGuardado(int clave) const;
  // The item as CargaGasto showed it: a modification writes the fields changed since and keeps
  // in the others what is stored now (another workstation's change, a purchase's cost).
  TDatos Mostrado;

  QString sModo;
  int iClave = 0;
  bool bLetras = false;
  int cveProveedor = 0;
  struct TSaveConfig {
    int Buscar = 0, Orden = 0, Ficha = 0, Ficha2 = 0;
  } SaveConfig;
  bool FCerrado = false;
  TModeloGastos* modelo_ = nullptr;
};

} // namespace Gastos
