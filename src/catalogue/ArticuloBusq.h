#pragma once
// The article picker: the one dialog through which every window lets the user find and
// choose an article by code, description and filters, with the price of one level and the
// stock of one warehouse.
//
//   ArticuloBusq::TfrmArticuloBusq dlg(this);
//   dlg.SetListaPrecios(nivel);          // optional, 1..4
//   dlg.bGasto = true;                   // optional: expense items only
//   dlg.sArticulo = texto;               // optional: open with a description search
//   dlg.ShowModal();
//   if (dlg.bSelec) { dlg.GetCodigo(); dlg.GetClave(); dlg.GetDescripcion(); ... }
//
// The modal result means nothing; test bSelec. With nothing chosen the texts are empty and
// the key is 0. The dialog keeps its filters and position in config.ini [ArticuloBusq].
#include "catalogue/ArticuloBusqTypes.h"
#include "platform/ui/DialogoBusqueda.h"

#include <QAbstractTableModel>
#include <QString>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeView;
class QWidget;

namespace ArticuloBusq {

// The remembered settings as read on opening; closing writes only what differs.
struct TSaveConfig : ArticuloBusqTypes::TBusquedaGuardada {
  int Posx = 0;
  int Posy = 0;
  QString CategName;
  QString CodigoName;
  QString DescripName;
  QString ProvName;
  QString DeptoName;
};

// Row colour of an article type (0 bulk, 1 kit, 2 not stocked, 3 normal) as a Windows colour
// number ($00BBGGRR); -1 for a type that is not painted.
int ColorTipoArticulo(int Tipo);

// The result grid: a hidden key column, a narrow blank strip, "Código", "Descripción",
// "Precio", "Existencia", "Modelo", "Talla", "Color", "Catálogo", "Ubicación", "Categoria",
// "Departamento"; every cell in the colour of the article type.
class TArticulosGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Columna {
    colClave, colBlanco, colCodigo, colDescripcion, colPrecio, colExistencia, colModelo, colTalla,
    colColor, colCatalogo, colUbicacion, colCategoria, colDepartamento, colCount
  };

  explicit TArticulosGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  // Shows the items of the list (null shows nothing); each item's Tag becomes its row.
  void Refresca(ArticuloBusqTypes::TArticulosManager* Manager);
  ArticuloBusqTypes::TArticuloItem* Item(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  ArticuloBusqTypes::TArticulosManager* manager_ = nullptr;
};

class TfrmArticuloBusq : public ui::TDialogoBusqueda {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmArticuloBusq(QWidget* owner = nullptr);
  ~TfrmArticuloBusq() override;

  // --- The contract with callers ---------------------------------------------------
  // Price level of the "Precio" column: 1..4, anything else 1.
  void SetListaPrecios(int Value);
  // Shows the dialog modally (through the dialog service); the first search runs on opening.
  int ShowModal();
  QString GetCodigo() const { return sCodigo; }
  int GetClave() const { return Clave; }
  QString GetDescripcion() const { return Descripcion; }
  QString GetDescripcionCorta() const { return DescripcionCorta; }

  bool bSelec = false;
  // Preset description: the dialog opens searching it (and then keeps its filters as stored).
  QString sArticulo;
  int Clave = 0;
  // Expense mode: only expense items (article type 4).
  bool bGasto = false;

  // --- Handlers --------------------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FormClose();
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnLimpiarClick();
  void btnCerrarClick();
  void rdgOrdenClick();
  void cmbAlmacenChange();
  void BuscaProveedor();
  void chkCategClick();
  void chkCodigoClick();
  void chkDescripClick();
  void chkProvClick();
  void chkDeptoClick();
  void chkCatalogosClick();
  void chkColoresClick();
  void chkMarcasClick();
  void chkModelosClick();
  void chkTallasClick();
  void chkShowImagenClick();
  void DockablePanelProductoClose();
  void lstArticulosChange();
  void lstArticulosEnter();
  void lstArticulosExit();

  // --- Read-only views for the owner and the tests ----------------------------------
  const ArticuloBusqTypes::TArticulosManager& Articulos() const { return ArticulosManager; }
  int ListaPrecios() const { return FListaPrecios; }
  int CveAlmacen() const { return cveAlmacen; }
  int CveAlmacenTrabajo() const { return cveAlmacenTrabajo; }
  int CveProveedor() const { return cveProveedor; }
  bool ImagenNoDisponible() const { return ImageNoDisponible; }

  // --- Controls (object names as the fields) ----------------------------------------
  QTreeView* lstArticulos = nullptr;
  QGroupBox* grpBuscar = nullptr;
  QCheckBox* chkCateg = nullptr;
  QComboBox* cmbCategBusq = nullptr;
  QCheckBox* chkCodigo = nullptr;
  QLineEdit* txtCodigoBusq = nullptr;
  QCheckBox* chkDescrip = nullptr;
  QLineEdit* txtDescripBusq = nullptr;
  QCheckBox* chkProv = nullptr;
  QComboBox* cmbProvDesc = nullptr;
  QCheckBox* chkDepto = nullptr;
  QComboBox* cmbDeptoBusq = nullptr;
  QCheckBox* chkCatalogos = nullptr;
  QComboBox* cmbCatalogos = nullptr;
  QCheckBox* chkColores = nullptr;
  QComboBox* cmbColores = nullptr;
  QCheckBox* chkMarcas = nullptr;
  QComboBox* cmbMarcas = nullptr;
  QCheckBox* chkModelos = nullptr;
  QComboBox* cmbModelos = nullptr;
  QCheckBox* chkTallas = nullptr;
  QComboBox* cmbTallas = nullptr;
  // "Orden": 0 Clave, 1 Código, 2 Descripción, 3 Categoría, 4 Departamento.
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  QGroupBox* grpAlmacenes = nullptr;
  QComboBox* cmbAlmacen = nullptr;
  // "Tipo de búsqueda": 0 "Búsqueda exacta", 1 "Búsqueda por tokens".
  QGroupBox* rgTipoBusqueda = nullptr;
  QButtonGroup* rgTipoBusquedaItems = nullptr;
  QLineEdit* txtRegistros = nullptr;
  // Shown, with its reason, when a description search lists only part of the articles found.
  QLabel* lblRecortada = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QPushButton* btnCerrar = nullptr;
  QCheckBox* chkShowImagen = nullptr;
  QGroupBox* DockablePanelProducto = nullptr;
  QPushButton* btnCerrarPanel = nullptr;
  QLabel* imgProducto = nullptr;

private:
  void CargaCatalogos();
  void CargaLista(const QString& Tabla, QComboBox* Combo);
  void RecuperaConfig();
  void CargaProveedoresAlmacenes();
  void LimpiaFiltros();
  void MuestraArticulos();
  // Shows or hides the notice that the list is cut.
  void MuestraRecorte(bool Recortada);
  // The listed article is still active, of the kind listed, and its code still one of its
  // primary codes, as the database has them now.
  bool SigueComoSeListo(const ArticuloBusqTypes::TArticuloItem& Item);
  void EnfocaArticulo();
  void MuestraImagen();
  // Words of the description for the token search; shows the lexer's stop message.
  QStringList SeparaPalabras(const QString& Texto);
  // Key of a chosen name (the first row), 0 when there is none.
  int ObtenClave(const QString& Sql, const QString& Nombre, const QString& LineaExtra = QString());
  // The same, with no row told apart.
  std::optional<int> BuscaClave(const QString& Sql, const QString& Nombre, const QString& LineaExtra = QString());
  void MuestraEntrada(QCheckBox* Check, QWidget* Entrada, bool Enfoca);

  ArticuloBusqTypes::TArticulosManager ArticulosManager;
  TArticulosGridModel* modelo_ = nullptr;
  TSaveConfig SaveConfig;
  bool isShowing = false;
  bool IsBusqDesc = false;
  int FListaPrecios = 1;
  int cveProveedor = -1;
  QString sAlmacenTrabajo;
  QString sCodigo;
  int cveAlmacenTrabajo = 0;
  int cveAlmacen = 0;
  QString Descripcion;
  QString DescripcionCorta;
  bool ImageNoDisponible = false;
  bool posicionLeida_ = false;
  bool abierto_ = false;
};

} // namespace ArticuloBusq
