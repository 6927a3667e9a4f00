#pragma once
// The article window: a search tab to find articles and a data tab to create, view, modify,
// deactivate and clone one article with its codes, prices, taxes, kit, suppliers, stock row
// and attributes.
//
// As a tab of the main window:
//   auto* frm = new Articulos::TfrmArticulos(owner);   // add it to the tab host; its first
//   showing runs InicializaModulo, then the main window clicks "Buscar" (btnBuscarClick).
//
// From another window, for a code that matched no article (mrOk: an article was saved):
//   Articulos::TfrmArticulos frm(this, true);
//   frm.IncludeAperturaStatus(Articulos::taModal);
//   frm.IncludeAperturaStatus(Articulos::taInsertar);
//   frm.AddCode(codigo);
//   if (frm.ShowModal() == ui::mrOk) ...
// or, to modify an article: include taModal and taModificar, SetArticulo(clave), ShowModal.
// AbreParaCodigo and AbreParaModificar do those sequences in one call. A window opened by the
// leave of a guarded command of its caller (SetAutorizacion) confirms that leave in every
// save's transaction: the window may stay open while it is taken away.
//
// Every save, deactivation and clone runs in one transaction: a failure writes nothing.
// A new code is looked up in ARTICULOS_REZ and the shared barcode catalogue (ArticulosNube);
// a save that commits is told to that catalogue. Pictures (ImagenesArticulo) and labels
// (Etiquetas) are written at once, outside the save.
//
// The class is large; its methods live in several files by tab page:
//   Articulos.cpp             building the window, settings, showing and closing, start,
//                             the editing state of the fields, focus and keys
//   ArticulosDatos.cpp        tab "Datos": the article's own fields and commands (insert,
//                             modify, cancel, save, delete, clone), loading, the checks
//                             before a save, the live code check, the record the save writes
//   ArticulosPrecios.cpp      page "Precios": cost, prices and margin, the article's taxes
//   ArticulosAtributos.cpp    page "Atributos": the attribute fields and their lists
//   ArticulosKits.cpp         page "Kits": the kit's lines and totals
//   ArticulosInventario.cpp   page "Inventario": stock, minimum, maximum
//   ArticulosCodigos.cpp      page "Códigos Alternos"
//   ArticulosProveedores.cpp  page "Proveedores"
//   ArticulosBusqueda.cpp     tab "Búsqueda": filters, the article grid and its menu
// ArticulosComun.h holds what those files share (grid models, statement and control helpers).
#include "catalogue/articles/ArticulosNube.h"
#include "catalogue/ArticulosTypes.h"
#include "catalogue/ImpuestosTypes.h"
#include "core/VentanaAlojada.h"
#include "core/users/Autoriza.h"
#include "core/users/Vigencia.h"
#include "platform/ui/EditImporte.h"
#include "platform/ui/PropertyEditLink.h"

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace AutocompleteEdit {
class TAutocompleteEdit;
}

namespace ImagenesArticulo {
class TGrupoImagen;
class TPaginaImagenes;
}

namespace Articulos {

enum TipoMovimiento {
  tmCreating,
  tmShowing,
  tmConsulta,
  tmInsert,
  tmModify,
  tmDelete,
  tmConsultaMultiPrecios,
  tmModifyMultiPrecio,
  tmInsertMultiPrecio,
  tmModificandoMargenMultiprecio,
  tmModificandoPrecioMultiprecio,
  tmVerificaCodigo,
  tmVerificaDescripcion
};

enum TTipoApertura { taModal, taModificar, taInsertar };

// A small set of enumeration values.
template <class E>
class TConjunto {
public:
  constexpr TConjunto() = default;
  constexpr TConjunto(std::initializer_list<E> valores) {
    for (E v : valores)
      bits_ |= bit(v);
  }
  constexpr bool contains(E v) const { return (bits_ & bit(v)) != 0; }
  constexpr bool isEmpty() const { return bits_ == 0; }
  void include(E v) { bits_ |= bit(v); }
  void exclude(E v) { bits_ &= ~bit(v); }
  constexpr bool operator==(const TConjunto&) const = default;

private:
  static constexpr uint32_t bit(E v) { return int(v) >= 0 && int(v) < 32 ? uint32_t(1) << int(v) : 0; }
  uint32_t bits_ = 0;
};

using TMovimientos = TConjunto<TipoMovimiento>;
using TAperturaStatus = TConjunto<TTipoApertura>;

// The search settings as read at start, compared at close.
struct TSaveConfig {
  bool CategBusq = false;
  bool CodigoBusq = false;
  bool DescripBusq = false;
  bool ProvBusq = false;
  bool DeptoBusq = false;
  int Orden = -1;
  int Resaltado = 1;
};

class TModeloArticulos;
template <class T>
class TModeloLista;

class TfrmArticulos : public QDialog, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmArticulos(QWidget* AOwner, bool IsModal = false);
  ~TfrmArticulos() override;

  // --- Opening -----------------------------------------------------------------------------
  void SetArticulo(int Clave) { iClave = Clave; }
  void SetAutorizacion(const Autoriza::TAutorizacion& Autorizacion) { FAutorizacion = Autorizacion; }
  void IncludeAperturaStatus(TTipoApertura Apertura);
  void ExcludeAperturaStatus(TTipoApertura Apertura);
  // The code another window typed and that matched no article; the code field takes it when
  // the window opens for insertion.
  void AddCode(const QString& Code) { sAutoCode = Code; }
  // Shows the window modally (through the dialog service) and answers its modal result.
  int ShowModal();

  // The two sequences of the other windows: create for an unknown code, modify an article.
  // True when an article was saved (modal result mrOk).
  static bool AbreParaCodigo(QWidget* owner, const QString& codigo);
  // With autorizacion, the leave the caller's command was given (SetAutorizacion).
  static bool AbreParaModificar(QWidget* owner, int clave, const Autoriza::TAutorizacion* autorizacion = nullptr);

  // --- Commands ----------------------------------------------------------------------------
  // Runs on the first showing (once; a caller may also run it before showing).
  void InicializaModulo();
  // Also run by the main window on its "insert article" message.
  void btnInsertarClick();
  void btnModificarClick();
  void btnGuardarClick();
  void btnCancelarClick();
  void btnEliminarClick();
  void mnuClonarArtculoClick();
  void mnuAddNewProductClick();
  // Search tab.
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnLimpiarClick();
  void btnValidateClick();
  // "Imprimir Etiqueta de Precio": one price label per selected row.
  void btnEtiquetaPrecioClick();
  // Kit, codes, suppliers and taxes.
  void btnkAgregarClick();
  void btnkEliminarClick();
  void btnCodigoAltAddClick();
  void mnuDeleteCodigoItemClick();
  void btnAddProvClick();
  void btnModProvClick();
  void btnDelProvClick();
  void btnAgregarImpuestoClick();
  void btnDeleteImpuestoClick();
  void btnCalculateMargenClick();
  // SAT pickers: the product-and-service key, the tax object (description and key).
  void btnClaveSatClick();
  void txtObjetoImpuestoSubEditButton0Click();
  // "Catalogos de Atributos": the list window of one attribute (Catalogos::TTipoCatalogo),
  // then the proposals of its field reloaded.
  void mnuCatalogoAtributoClick(int Tipo);
  // Starts the in-place edit of the kit line's quantity.
  void EditaCantidadJuego(int fila);

  // As a tab of the main window: closing drops an unsaved edit without asking, the focused
  // field is kept while another tab is in front, and 1826 runs the insert command.
  bool CierraSinPreguntar() override;
  void AlSalir() override { SaveControlFocus(); }
  void AlActivar() override { LoadControlFocus(); }
  QString NombrePantalla() const override { return QStringLiteral("Articulos"); }
  bool MensajeAplicacion(const Mensajes::TMensaje& mensaje) override;
  void CancelAnyAction();
  bool IsReadyToClose();
  void SaveControlFocus();
  void LoadControlFocus();
  void ReDraw();

  // --- Load, validation, save --------------------------------------------------------------
  void SeleccionaArticulo();
  void CargaArticulo();
  bool ValidaDatos();
  // False when nothing was saved because another workstation deleted the article or changed
  // what was changed here (told, and the article shown again or left).
  bool GuardaArticulo();
  void CalculaFaltantes();
  // Key of a name in one of nine lists (0 categorias .. 8 tallas); 0 when not found.
  int ObtieneClave(const QString& nombre, int tipo);
  // Key of the row chosen in a list the window filled with keys (categories, departments,
  // locations, units; tipo as in ObtieneClave for one typed or without a key); 0 for none.
  int ClaveElegida(QComboBox* combo, int tipo);

  // --- What the window holds (read by the main window and the tests) -----------------------
  TMovimientos SystemStates() const { return FSystemStates; }
  TAperturaStatus AperturaStatus() const { return FAperturaStatus; }
  int Clave() const { return iClave; }
  int CveAlmacenActivo() const { return cveAlmacenActivo; }
  int CveProveedor() const { return cveProveedor; }
  bool MargenUtilidad() const { return bMargenUtilidad; }
  QString Guid() const { return ArticuloGuid; }
  const ArticulosTypes::TArticulosManager& Articulos() const { return ArticulosManager; }
  const ImpuestosTypes::TImpuestosManager& Impuestos() const { return ImpuestosManager; }
  const ArticulosTypes::TJuegoLineas& LineasJuego() const { return FJuego; }
  const std::vector<std::unique_ptr<ArticulosTypes::TCodigoItem>>& CodigosAlternos() const { return FCodigos; }
  const std::vector<std::unique_ptr<ArticulosTypes::TProveedorItem>>& Proveedores() const { return FProveedores; }
  const ui::TPropertyEditLink* EditLink() const { return FEditLink.get(); }

  int iUsuario = 0;
  QString sUsuario;
  QPointer<QWidget> ControlFocus;

  // --- Controls (object names as the fields) -----------------------------------------------
  QTabWidget* pgeArticulos = nullptr;
  QWidget* tabDatos = nullptr;
  QWidget* tabBusqueda = nullptr;
  // Group "Artículo".
  QGroupBox* grpArticulo = nullptr;
  QLineEdit* txtCodigo = nullptr;
  QLabel* ImageValidaCodigo = nullptr;
  QLineEdit* txtDescripCorta = nullptr;
  QLineEdit* txtDescripLarga = nullptr;
  QLabel* ImageValidaDescripcion = nullptr;
  QLineEdit* txtFechaCap = nullptr;
  QComboBox* cmbEstatus = nullptr;
  QComboBox* cmbUnidades = nullptr;
  QComboBox* cmbCategorias = nullptr;
  QComboBox* cmbDeptos = nullptr;
  QComboBox* cmbUbicacion = nullptr;
  QLineEdit* txtClaveSat = nullptr;
  QPushButton* btnClaveSat = nullptr;
  QLineEdit* txtObjetoImpuesto = nullptr;
  QPushButton* btnObjetoImpuesto = nullptr;
  QLineEdit* txtClaveObjetoImpuesto = nullptr;
  QPushButton* btnInsertar = nullptr;
  QPushButton* btnEliminar = nullptr;
  QPushButton* btnModificar = nullptr;
  QPushButton* btnGuardar = nullptr;
  QPushButton* btnCancelar = nullptr;
  QTabWidget* pgeOpciones = nullptr;
  // Page "Precios".
  QWidget* tabPrecios = nullptr;
  ui::TEditImporte* txtUltimoCos = nullptr;
  ui::TEditImporte* txtCostoProm = nullptr;
  QLabel* lblCosto = nullptr;
  QGroupBox* grpImpuestos = nullptr;
  ui::TEditImporte* txtIva = nullptr;
  ui::TEditImporte* txtIeps = nullptr;
  ui::TEditImporte* txtPrecioPublico = nullptr;
  ui::TEditImporte* txtPrecio1 = nullptr;
  QCheckBox* chkPorcentaje = nullptr;
  ui::TEditImporte* txtPorcentaje = nullptr;
  QPushButton* btnCalculateMargen = nullptr;
  QLabel* lblPrecioPublico = nullptr;
  QLabel* lblPrecio2 = nullptr;
  QLabel* lblPrecio3 = nullptr;
  QLabel* lblPrecio4 = nullptr;
  ui::TEditImporte* txtPrecio2 = nullptr;
  ui::TEditImporte* txtPrecio3 = nullptr;
  ui::TEditImporte* txtPrecio4 = nullptr;
  QCheckBox* chkDescAuto = nullptr;
  QTableView* lstImpuestos = nullptr;
  QPushButton* btnAgregarImpuesto = nullptr;
  QPushButton* btnDeleteImpuesto = nullptr;
  // Page "Atributos".
  QWidget* tabAtributos = nullptr;
  QGroupBox* grpAtributos = nullptr;
  AutocompleteEdit::TAutocompleteEdit* txtCatalogo = nullptr;
  AutocompleteEdit::TAutocompleteEdit* txtMarca = nullptr;
  AutocompleteEdit::TAutocompleteEdit* txtModelo = nullptr;
  AutocompleteEdit::TAutocompleteEdit* txtColor = nullptr;
  AutocompleteEdit::TAutocompleteEdit* txtTalla = nullptr;
  // Page "Kits".
  QWidget* tabKits = nullptr;
  QTableView* lstJuego = nullptr;
  QPushButton* btnkAgregar = nullptr;
  QPushButton* btnkEliminar = nullptr;
  QLineEdit* txtkCosto = nullptr;
  QLineEdit* txtkPrecio = nullptr;
  // Page "Inventario".
  QWidget* tabInventario = nullptr;
  QCheckBox* chkCantidad = nullptr;
  QGroupBox* grpExistencia = nullptr;
  ui::TEditImporte* txtExistencia = nullptr;
  ui::TEditImporte* txtMaximo = nullptr;
  ui::TEditImporte* txtMinimo = nullptr;
  QLineEdit* txtFaltanteMinimo = nullptr;
  QLineEdit* txtFaltanteMaximo = nullptr;
  QLineEdit* txtSobregirada = nullptr;
  QCheckBox* chkUseSN = nullptr;
  // Page "Códigos Alternos".
  QWidget* tabCodigos = nullptr;
  QLineEdit* txtCodigoAlt = nullptr;
  QPushButton* btnCodigoAltAdd = nullptr;
  QTableView* lstCodigos = nullptr;
  QAction* mnuDeleteCodigoItem = nullptr;
  // Page "Proveedores".
  QWidget* tabProveedores = nullptr;
  QTableView* lstProveedores = nullptr;
  QPushButton* btnAddProv = nullptr;
  QPushButton* btnModProv = nullptr;
  QPushButton* btnDelProv = nullptr;
  // Pages "Multi-Precios" (hidden) and "Imágenes".
  QWidget* tabMultiPrecios = nullptr;
  QWidget* tabImagenes = nullptr;
  ImagenesArticulo::TPaginaImagenes* pagImagenes = nullptr;
  // Tab "Búsqueda".
  QGroupBox* grpFiltros = nullptr;
  QCheckBox* chkCodigoBusq = nullptr;
  QLineEdit* txtCodigoBusq = nullptr;
  QCheckBox* chkCategBusq = nullptr;
  QComboBox* cmbCategBusq = nullptr;
  QCheckBox* chkDeptoBusq = nullptr;
  QComboBox* cmbDeptoBusq = nullptr;
  QCheckBox* chkProvBusq = nullptr;
  QComboBox* cmbProvDesc = nullptr;
  QCheckBox* chkUbicacionBusq = nullptr;
  QComboBox* cmbUbicacionBusq = nullptr;
  QCheckBox* chkDescripBusq = nullptr;
  QLineEdit* txtDescripBusq = nullptr;
  QCheckBox* chkCatalogo = nullptr;
  QComboBox* cmbCatalogo = nullptr;
  QCheckBox* chkColor = nullptr;
  QComboBox* cmbColor = nullptr;
  QCheckBox* chkMarca = nullptr;
  QComboBox* cmbMarca = nullptr;
  QCheckBox* chkModelo = nullptr;
  QComboBox* cmbModelo = nullptr;
  QCheckBox* chkTalla = nullptr;
  QComboBox* cmbTalla = nullptr;
  QCheckBox* chkConExistencia = nullptr;
  QCheckBox* chkConEquivalencias = nullptr;
  QCheckBox* chkConMultiprecios = nullptr;
  QComboBox* cmbAlmacen = nullptr;
  // "Orden": 0 Clave .. 6 Existencia; "Tipo de búsqueda": 0 exacta, 1 tokens;
  // "Resaltado": 0 Por Tipo, 1 Por Existencia.
  QGroupBox* rdgOrden = nullptr;
  QButtonGroup* rdgOrdenItems = nullptr;
  QGroupBox* rgTipoBusqueda = nullptr;
  QButtonGroup* rgTipoBusquedaItems = nullptr;
  QGroupBox* rgResaltado = nullptr;
  QButtonGroup* rgResaltadoItems = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QPushButton* btnValidate = nullptr;
  QPushButton* btnImprimirEtiqueta = nullptr;
  QFrame* pnlGranel = nullptr;
  QLabel* lblGranel = nullptr;
  QLabel* lblJuego = nullptr;
  QLabel* lblNoInventariable = nullptr;
  QLabel* lblNormal = nullptr;
  QTableView* lstArticulos = nullptr;
  // The picture of the focused row, shown while "Mostrar imagen del producto" is checked.
  ImagenesArticulo::TGrupoImagen* grpImagenPreview = nullptr;
  QMenu* PopupTools = nullptr;
  QAction* mnuSeleccionMultiple = nullptr;
  QAction* mnuAgregarArticulosEtiquetado = nullptr;
  QAction* mnuLimpiarListaEtiquetado = nullptr;
  QAction* mnuImprimeCodigos = nullptr;
  QAction* mnuImprimeEtiquetas = nullptr;
  QAction* mnuClonarArtculo = nullptr;
  QAction* mnuAddNewProduct = nullptr;
  QAction* mnuMostrarImagen = nullptr;
  QMenu* mnuCatalogosAtributos = nullptr;
  QAction* mnuCatCatalogos = nullptr;
  QAction* mnuCatColores = nullptr;
  QAction* mnuCatMarcas = nullptr;
  QAction* mnuCatModelos = nullptr;
  QAction* mnuCatTallas = nullptr;

  // Cancel button role: Escape runs "Cancelar" while it is enabled.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

private:
  // Construction.
  void CreaControles();
  QWidget* CreaPaginaPrecios();
  QWidget* CreaPaginaKits();
  QWidget* CreaPaginaInventario();
  QWidget* CreaPaginaCodigos();
  QWidget* CreaPaginaProveedores();
  QWidget* CreaTabBusqueda();
  void CreaEditsAtributos();
  void CargaConfiguracion();
  void FormShow();
  void FormClose();

  // State.
  void ActivaControles();
  void HabilitaCampos(bool editando);
  void LimpiaCampos();
  void ActualizaPestanaKits();
  bool Editando() const;
  void OcultaAvisos();
  void CargaListas();
  void CargaValoresDefault();
  void GuardaValoresDefault();
  void VerificaCategoriaDefault();
  void VerificaDepartamentoDefault();
  void VerificaUnidadDefault();
  void AlineaDerecha();
  void ActivaBotonesDialogo();
  void DesactivaBotonesDialogo();
  void HazDefault(QPushButton* boton);

  // Load.
  void CargaJuego();
  void CargaCodigos();
  void CargaProveedores();
  void CargaImpuestosArticulo();
  QString ObtieneNombre(const QString& tabla, const QVariant& clave);
  void CargaListaAtributo(AutocompleteEdit::TAutocompleteEdit* campo, QComboBox* combo, const QString& tabla);

  // Validation.
  bool ValidaCodigoUnico(const QString& codigo);
  bool ValidaDescripcionUnica(const QString& descripcion);
  // Every row sql finds (its first column an article key) is this article's own; an article
  // being inserted owns none.
  bool SoloDeEsteArticulo(const QString& sql, const QString& parametro, const QString& valor);
  // The owner of a duplicate code ("C") or long description ("D"): active, the message;
  // inactive, the question to reactivate it.
  void VerificaEstatus(const QString& tipo, const QString& valor);
  void ReactivaArticulo(int clave);
  bool ValidaUnidad();
  bool ValidaCodigosAlternos();
  bool ValidaImportes();
  bool ValidaJuego();
  void ErrorPrecio(const QString& mensaje, bool cambiaPagina = true);
  void QuitaComillasGrupo();

  // Live code check.
  void txtCodigoEnter();
  void txtCodigoExit();
  // key: the Windows virtual-key code of the released key (13 for Enter).
  void txtCodigoKeyUp(int key);
  void txtDescripLargaExit();
  void txtDescripCortaExit();
  void EjecutaSalida(QWidget* campo);
  void VerificaCodigoDescripcion();
  bool CodigoEnUso(const QString& codigo);
  bool CodigoEnEquivalencia(const QString& codigo);
  // Descriptions of a new article from ARTICULOS_REZ or the shared catalogue, by its code.
  void BuscarArticuloREZ();

  // Save: the form read into the record ArticuloGuardado::GuardaArticulo writes.
  ArticulosTypes::TArticuloRegistro LeeRegistro();
  int ObtieneTipoUnidad(int clave);

  // Prices.
  void LeePrecios();
  void EscribePrecios();
  // Reads the price fields, runs one calculation on them and shows what changed.
  void Recalcula(void (ArticulosTypes::TPreciosArticulo::*Calculo)());
  void ActualizaEtiquetaCosto();
  void txtPorcentajeChange();
  void txtUltimoCosChange();
  void txtUltimoCosValueChanged();
  void txtIvaChange();
  void txtIvaValueChanged();
  void txtPrecioPublicoChange();
  void chkPorcentajeClick();
  void AplicaModoMargen();

  // Kits.
  void AgregaComponenteJuego(const QString& codigo);
  void lstJuegoNewText(const QModelIndex& index, const QString& texto);
  void TerminaEdicionJuego(bool aceptar);
  void CalculaTotalesJuego();
  void RefrescaJuego();

  // Codes, suppliers, taxes.
  void RefrescaCodigos();
  void RefrescaProveedores();
  void lstProveedoresChange();
  void RefrescaImpuestos();
  void SeleccionaImpuestoEnfocado();
  void lstImpuestosChange();

  // Search.
  QStringList ObtieneTokens(const QString& texto);
  void cmbProvDescChange();
  void cmbAlmacenChange();
  void rgResaltadoClick();
  void lstArticulosChange();
  // Keys of the selected rows of the search grid, in row order.
  QList<int> ClavesSeleccionadas() const;
  void mnuMostrarImagenClick(bool checked);

  void Protege(const std::function<void()>& accion);

  // Fields.
  int iClave = 0;
  int iUnidad = 0;
  int OldUnidad = 0;
  bool bLetras = false;
  bool isShowing = false;
  double rMonedaMenor = 1;
  double CantidadMaxima = 10000000;
  QString sAutoCode;
  TMovimientos FSystemStates;
  int cveProveedor = 0;
  QString sAlmacenTrabajo;
  int cveAlmacenDefault = 0;
  int cveAlmacenActivo = -1;
  // The warehouse whose stock row the fields show: the search's may change after loading.
  int FAlmacenMostrado = -1;
  QString FCodigoAnterior;
  QString FDescripcionAnterior;
  TSaveConfig SaveConfig;
  int cveMultiprecio = -1;
  ImpuestosTypes::TImpuestosManager ImpuestosManager;
  ArticulosTypes::TArticulosManager ArticulosManager;
  bool bMargenUtilidad = false;
  bool FIsModal = false;
  TAperturaStatus FAperturaStatus;
  QString ArticuloGuid;
  // The fields show a stored article (loaded, not cleared since): the picture page acts on it.
  bool FArticuloEnPantalla = false;
  // "Controlar existencia" taken by a unit that is not stocked, and how it was before.
  bool FSinControlPorUnidad = false;
  bool FControlAntesDeUnidad = false;
  bool FPrimerShow = true;
  bool FInicializado = false;
  bool FCerrando = false;
  bool FCerrado = false;
  bool FCancelActivo = true;
  bool FSinSalidaCodigo = false;
  // The look-up moves the focus out of the code field itself; that exit must not look it up again.
  bool FBuscandoREZ = false;
  ArticulosNube::TDatosNube FNube;
  ArticulosTypes::TPreciosArticulo FPrecios;
  // The loaded article as the window showed it, and its stored rows' prints taken just before:
  // a modification writes what was changed since over what is stored then.
  std::shared_ptr<const ArticulosTypes::TArticuloRegistro> FMostrado;
  // The leave "Modificar" was given (A02): confirmed again in the save's transaction, since the
  // article may stay open for editing a long while.
  std::optional<Autoriza::TAutorizacion> FAutorizacionModifica;
  ArticulosTypes::THuellasArticulo FHuellas;
  // The leave of the command that opened the window, when one did (SetAutorizacion).
  std::optional<Autoriza::TAutorizacion> FAutorizacion;

  ArticulosTypes::TJuegoLineas FJuego;
  std::vector<std::unique_ptr<ArticulosTypes::TCodigoItem>> FCodigos;
  std::vector<std::unique_ptr<ArticulosTypes::TProveedorItem>> FProveedores;
  std::unique_ptr<ui::TPropertyEditLink> FEditLink;

  TModeloArticulos* modeloArticulos_ = nullptr;
  TModeloLista<ArticulosTypes::TJuegoItem>* modeloJuego_ = nullptr;
  TModeloLista<ArticulosTypes::TCodigoItem>* modeloCodigos_ = nullptr;
  TModeloLista<ArticulosTypes::TProveedorItem>* modeloProveedores_ = nullptr;
  TModeloLista<ImpuestosTypes::TImpuesto>* modeloImpuestos_ = nullptr;
  QPushButton* FDefaultAnterior = nullptr;
};

}  // namespace Articulos
