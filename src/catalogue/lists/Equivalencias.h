#pragma once
// The equivalences window: gives an article further units of sale besides its base unit (a
// box of 12), each with its own code, scanned at the sales screen like an article
// code, and its own price row in precios. A price is typed or follows the article's last cost
// plus a margin; one command changes the default margin and re-prices every equivalence that
// followed the old one.
//
// A module tab of the main window:
//   auto* frm = new Equivalencias::TfrmEquivalencias(owner);   // added to the tab host
//   frm->btnBuscar->click();                                   // its first action
//
// Every save runs in one transaction and binds what the user typed as parameters.
#include "catalogue/lists/EquivalenciasTypes.h"
#include "core/VentanaAlojada.h"
#include "platform/money/Currency.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeView;

namespace Equivalencias {

enum TMovimiento { tmNone, tmConsulta, tmInsert, tmUpdate, tmDelete };

// Price of one equivalence unit that follows a margin: costo × (1 + porcentaje / 100),
// rounded once to four decimals.
money::Currency PrecioConPorcentaje(money::Currency costo, money::Currency porcentaje);

class TModeloArticulos;
class TModeloEquivalencias;

class TfrmEquivalencias : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  // Creation: settings, lists of suppliers and warehouses, default margin; tab "Búsqueda".
  explicit TfrmEquivalencias(QWidget* owner = nullptr);
  ~TfrmEquivalencias() override;

  // --- Commands ----------------------------------------------------------------------------
  // Search tab.
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnLimpiarClick();
  // Data tab.
  void btnNuevaClick();
  void btnModificarClick();
  void btnEliminarClick();
  void btnGuardarClick();
  void btnCancelarClick();
  void chkPorcentajeClick();
  // "Configurar porcentaje de equivalencias": re-prices the units that follow the old default
  // from what is stored, read under lock; says so when the chosen article's units are no
  // longer as the grid listed them.
  void mnuConfigurarPorcentajeClick();
  // Loads the equivalences of the chosen article into the grid.
  void CargaEquivalencias();
  // Writes the window's settings to config.ini (also run when the window closes).
  void FormClose();

  // --- What the window holds ---------------------------------------------------------------
  TMovimiento Estado() const { return tmAction; }
  int Articulo() const { return iClave; }
  money::Currency PorcentajeEq() const { return FPorcentajeEq; }
  int CveAlmacen() const { return cveAlmacen; }
  const std::vector<std::unique_ptr<EquivalenciasTypes::TArticuloItem>>& Articulos() const;
  const std::vector<std::unique_ptr<EquivalenciasTypes::TArticuloEqItem>>& Equivalencias() const;

  // --- Controls (object names as the fields) -----------------------------------------------
  QTabWidget* pgeEquivalencias = nullptr;
  QWidget* tabBusqueda = nullptr;
  QWidget* tabDatos = nullptr;
  // Tab "Búsqueda".
  QCheckBox* chkCodigoBusq = nullptr;
  QLineEdit* txtCodigoBusq = nullptr;
  QCheckBox* chkCategBusq = nullptr;
  QComboBox* cmbCategBusq = nullptr;
  QCheckBox* chkDeptoBusq = nullptr;
  QComboBox* cmbDeptoBusq = nullptr;
  QCheckBox* chkProvBusq = nullptr;
  QComboBox* cmbProvBusq = nullptr;
  QCheckBox* chkDescripBusq = nullptr;
  QLineEdit* txtDescripBusq = nullptr;
  QCheckBox* chkConEquivalencias = nullptr;
  QComboBox* cmbAlmacen = nullptr;
  // "Orden": 0 Código, 1 Descripción, 2 Categoría, 3 Departamento.
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  // "Tipo de búsqueda": 0 exacta, 1 por tokens.
  QGroupBox* rgTipoBusqueda = nullptr;
  QButtonGroup* rgTipoBusquedaItems = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QTreeView* lstArticulos = nullptr;
  // Tab "Datos".
  QLineEdit* txtArticulo = nullptr;
  QLineEdit* txtCodigoBase = nullptr;
  QLineEdit* txtCodigoEq = nullptr;
  QComboBox* cmbUnidadEq = nullptr;
  QLineEdit* txtCantidadEq = nullptr;
  QLineEdit* txtUnidadBase = nullptr;
  QLineEdit* txtPrecioEq = nullptr;
  QCheckBox* chkPorcentaje = nullptr;
  QLineEdit* txtPorcentaje = nullptr;
  QPushButton* btnNueva = nullptr;
  QPushButton* btnModificar = nullptr;
  QPushButton* btnEliminar = nullptr;
  QPushButton* btnGuardar = nullptr;
  QPushButton* btnCancelar = nullptr;
  QTreeView* lstArticulosEq = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* mnuConfigurarPorcentaje = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void CreaControles();
  QWidget* CreaTabBusqueda();
  QWidget* CreaTabDatos();
  void FormCreate();
  void FormShow();
  void ActivaControles();
  void LimpiaCampos();
  void lstArticulosEqChange();
  void txtPorcentajeChange();
  // The quantity typed while the price follows the margin re-prices the unit.
  void txtCantidadEqChange();
  // The price of the unit by its margin: the cost of the quantity in the field at the article's
  // last cost (kept in CostoEq), plus the margin in the field.
  void PreciaPorMargen();
  void cmbAlmacenChange();
  void cmbProvBusqChange();
  QStringList SeparaPalabras(const QString& texto);
  bool GuardaNueva();
  bool GuardaModificada();
  // The save's transaction: under the catalogue's lock the unit's code checked again as
  // committed (CodigoOcupado, with Propio), and under the article's lock the article itself (an
  // article another register deleted or deactivated is refused), the unit against the base unit
  // as stored (IgualALaBase when it is that unit; a row without one, BaseEnVentana) and, when
  // BuscaRepetida, the article's units; then Escribe with the stored base unit, committed when
  // it returns true (false: the equivalence is gone). A refusal is shown; false then.
  bool GuardaBajoBloqueo(const QString& Codigo, const QString& Propio, int BaseEnVentana, const QString& IgualALaBase,
                         bool BuscaRepetida, const std::function<bool(int)>& Escribe);
  void TerminaGuardado();
  // The key of a unit by its name; -1 when there is none.
  int ClaveUnidad(const QString& nombre);
  // The key of the unit chosen in "Unidad:" (named nombre); by its name when the list holds no
  // key for it. -1 when there is none.
  int UnidadElegida(const QString& nombre);
  money::Currency UltimoCosto();
  // An article holds the code, or a unit other than the one being edited (Propio: its code;
  // empty for a new unit).
  bool CodigoOcupado(const QString& codigo, const QString& Propio);
  bool ExisteEquivalencia(int unidad);
  // The amount a field shows; nullopt when it reads as no number.
  static std::optional<money::Currency> Importe(const QLineEdit* campo);
  static QString Texto(money::Currency valor);
  // The price field reads as an amount (empty: 0); otherwise says so and focuses it. A price
  // typed as "12,50" or too long for an amount is refused, never stored as 0.
  bool PrecioLegible();
  void Error(const QString& texto, QWidget* foco = nullptr);

  // Fields.
  int iClave = 0;
  int iUnidad = 0;
  int iUnidad_Base = 0;
  int iUnidadEq = 0;
  int iUnidadEqOld = 0;
  QString CodigoEqui;
  money::Currency CostoEq;
  money::Currency FPorcentajeEq;
  QString EquivalenciaGuid;
  int CveProveedor = 0;
  QString sAlmacenTrabajo;
  int cveAlmacenTrabajo = 0;
  int cveAlmacen = 0;
  TMovimiento tmAction = tmNone;
  // The unit as "Modificar" showed it: a save writes the fields changed since and keeps what
  // another register stored in the rest.
  struct TMostrada {
    QString Codigo;
    money::Currency Cantidad;
    bool Porcentaje = false;
    money::Currency Margen;
    money::Currency Precio;
  } FMostrada;
  bool isShowing = false;
  bool FCerrado = false;

  TModeloArticulos* modeloArticulos_ = nullptr;
  TModeloEquivalencias* modeloEquivalencias_ = nullptr;
};

} // namespace Equivalencias
