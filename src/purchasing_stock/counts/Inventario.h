#pragma once
// The count window ("Inventarios físicos"): one tab of the main window. Page "Listado" lists
// the count headers of one date and creates new ones (by name or by location, for a
// warehouse); page "Ajuste" holds the lines of the count that is open: codes scanned or typed
// (quantity prefix, equivalence codes), the article picker, quantities typed or weighed, whole
// lists of articles loaded at once, lines removed. Every line is mirrored in its
// InventarioBackup row (one row per line, orden = the line's position) before it shows, so an
// open count comes back line for line after the window, the program or the machine stops.
// Several workstations may capture into one open count; its rows are shared without a lock.
//
// Methods by area:
//   Inventario.cpp          building the window, settings, the header list and form, opening
//                           a count and rebuilding its lines from the stored rows
//   InventarioCaptura.cpp   the code box, quantities, the scale, removals, "Guardar", the grid
//   InventarioCargaArticulos.cpp  the load dialog and the two list loads
#include "core/VentanaAlojada.h"
#include "platform/money/Currency.h"
#include "purchasing_stock/counts/InventarioGroups.h"
#include "purchasing_stock/counts/InventarioTypes.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class QAbstractTableModel;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeView;

namespace Modulos {
class TRegistro;
}
namespace db {
class TZConnection;
}

namespace Inventario {

using money::Currency;
using InventarioGroups::TGroup;
using InventarioTypes::TArticuloItem;
using InventarioTypes::TInventarioItem;

class TModeloInventarios;
class TModeloLineas;

// Columns of the line grid.
enum ColumnaLinea { clBlanco0, clBlanco1, clCodigo, clArticulo, clUnidad, clExistenciaSistema, clExistenciaReal,
                    clDiferencia, clCount };

// The light red of the lines a first apply left unapplied (10070007).
QColor ColorPendiente();

class TfrmInventario : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT

public:
  explicit TfrmInventario(QWidget* owner);
  ~TfrmInventario() override;

  // --- Hosted window ---------------------------------------------------------------------
  void CodigoFoco() override;
  // Not while a load or an apply runs: they let the program repaint, and the window must
  // outlive them.
  bool CloseQuery() override;
  QString NombrePantalla() const override { return QStringLiteral("Inventarios"); }

  // --- List page and headers (Inventario.cpp) --------------------------------------------
  void RecuperaConfig();
  void InicializaModulo();
  void CargaInventarios();
  void CambiaModo(const QString& Modo);
  bool ValidaInventario();
  bool InventarioUnico(const QString& Descripcion);
  // Says that the header form's name, day and warehouse are taken, and puts the focus back on
  // the name.
  void InventarioRepetido();
  void btnInsertarClick();
  void btnCancelarClick();
  void btnGuardarClick();
  void btnSeleccionarClick();
  void btnInventariosClick();
  void SpTBXItem1Click();   // "Mostrar inventarios por fecha"
  void mnuActualizarClick();
  void rdgTipoClick();
  void cmbAlmacenChange();
  void lstInventariosChange();
  // Rebuilds the lines and groups of the open count from its stored rows.
  void CargaRenglones();

  // --- Capture (InventarioCaptura.cpp) ---------------------------------------------------
  void AgregaArticulo();
  void GuardaRenglones();
  void btnArticulosClick();
  void btnCantidadClick();
  void btnDeleteClick();
  void btnDeleteAllClick();
  void btnSaveClick() { GuardaRenglones(); }
  void PesoBscula1Click();
  void RS232ReceiveCallBack(const QString& Data);
  void RefrescaLista();
  void InvalidaGrupo(TGroup* Grupo);
  // Sets the counted quantity of a line (its row first; on a failed write nothing changes),
  // counted against the article's stock as it stands when the quantity is set.
  void FijaCantidad(TArticuloItem* Linea, Currency Valor);
  // The group of an article in the open count, or null.
  TGroup* GrupoDe(int CveArticulo) const;
  // True, after its message, when the article's group is already applied to the stock: its
  // lines take no change, no new line and no removal.
  bool RechazaAplicado(int CveArticulo);
  // False, after its message, when another workstation applied or deleted the open count: the
  // window then lets its lines go and shows the list of counts.
  bool ConteoSigueAbierto();
  // The open count was applied or deleted elsewhere (Motivo says which): the window lets its
  // lines go, shows the list of counts and the message.
  void SueltaConteo(const QString& Motivo);

  // --- Applying the open count to the stock (InventarioAplica.cpp) ----------------------
  void mnuAfectarClick();
  // One pass over the groups, in one transaction with its history, the stored flags and, when
  // every line is then applied, the closing of the count. True when the count was completed.
  // On failure nothing of it remains and the lines, groups and flags in memory are as before.
  bool AfectaExistencias();
  // Tests only: called after each numbered step of an apply's transaction.
  std::function<void(int Paso)> DespuesDePasoAplica;

  // --- Reports, deletion and clone of the selected header (InventarioReportes.cpp) -------
  void mnuCodigoClick(QAction* Entrada);
  void ValorInventario(QAction* Entrada);
  void mnuValorTotalCodigoClick();
  void mnuValorTotalDescripcionClick();
  void btnEliminarClick();
  void mnuClonarInventarioClick();

  // --- Loads (InventarioCargaArticulos.cpp) ----------------------------------------------
  void mnuListaArticulosClick();
  void cmbUbicacionLoadChange();
  // Captures each code (empty ones skipped) in one transaction, calling Paso after each; on a
  // failure nothing of it is stored and the lines are the stored ones again.
  void CargaCodigos(const QList<QString>& Codigos, const std::function<void()>& Paso);
  // CargaCodigos under the progress window titled Titulo (its own caption when empty), with
  // the window's commands off meanwhile.
  void CargaConProgreso(const QList<QString>& Codigos, const QString& Titulo);

  // --- State -----------------------------------------------------------------------------
  InventarioTypes::TInventariosManager InventariosManager;
  InventarioTypes::TArticulosManager ArticulosManager;
  InventarioGroups::TGroupsManager GroupsManager;
  std::set<int> CveItems;
  QString sClave;
  int cveAlmacen = 0;              // the open count's warehouse
  int cveAlmacenEncabezado = 0;    // the header form's warehouse, for a new header
  QString sAlmacenTrabajo;
  int cveAlmacenTrabajo = 0;
  QString sFecha;   // 'mm/dd/yyyy'
  int iPass = 0;
  bool EnableBascula = false;
  bool PesoManual = false;
  bool CRxt = false;
  bool LFxt = false;
  bool RQPeso = false;
  bool PesoRechazoAvisado = false;   // see BasculaUnit::PesoDelPedido
  int RenglonPeso = 0;               // the row of the line that asked for the weight
  QString PesoBascula;
  // The count whose lines are in memory (sClave may name another selected header).
  int ClaveAbierta = 0;
  // True while a list load runs: the window's other commands wait.
  bool bCargando = false;
  // True while CargaCodigos captures its codes: the grid selects the last line once, at the
  // end, rather than after every code (each selection lays out every row of the grid again),
  // and the capture's messages wait until the load's transaction has ended (Avisa).
  bool bCapturaEnLote = false;
  // True while an apply runs: the window takes no other command.
  bool bAplicando = false;

  // --- Controls --------------------------------------------------------------------------
  QMenuBar* MenuBar = nullptr;
  QMenu* mnuInventarios = nullptr;
  QMenu* mnuConsulta = nullptr;
  QMenu* mnuReportes = nullptr;
  QMenu* mnuProcesos = nullptr;
  QAction* mnuInsertar = nullptr;
  QAction* mnuEliminar = nullptr;
  QAction* mnuGuardar = nullptr;
  QAction* mnuCancelar = nullptr;
  QAction* mnuSeleccionar = nullptr;
  QAction* Salir1 = nullptr;
  QAction* mnuArticulos = nullptr;
  QAction* mnuListaArticulos = nullptr;
  QAction* mnuCantidad = nullptr;
  QAction* mnuEliminarArt = nullptr;
  QAction* PesoBscula1 = nullptr;
  QAction* mnuAfectar = nullptr;
  QAction* mnuCodigo = nullptr;
  QAction* mnuDescrip = nullptr;
  QAction* mnuConteoExistencias = nullptr;
  QAction* mnuCodigoValor = nullptr;
  QAction* mnuDescripValor = nullptr;
  QMenu* ppmInventarios = nullptr;
  QAction* mnuClonar = nullptr;
  QAction* SpTBXItem1 = nullptr;
  QAction* mnuActualizar = nullptr;

  QTabWidget* Paginas = nullptr;
  QWidget* tabBusqueda = nullptr;
  QWidget* tabDatos = nullptr;
  QTreeView* lstInventarios = nullptr;
  TModeloInventarios* ModeloInventarios = nullptr;
  QPushButton* btnInsertar = nullptr;
  QPushButton* btnEliminar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QLineEdit* txtRegistrosInv = nullptr;
  QWidget* pnlInventario = nullptr;
  QRadioButton* rdgTipoNombre = nullptr;
  QRadioButton* rdgTipoUbicacion = nullptr;
  QDateEdit* dtInicio = nullptr;
  QLabel* lblNombre = nullptr;
  QLineEdit* txtNombre = nullptr;
  QComboBox* cmbUbicacion = nullptr;
  QComboBox* cmbAlmacen = nullptr;
  QCheckBox* chkCreateUbicacion = nullptr;
  QPushButton* btnGuardar = nullptr;
  QPushButton* btnCancelar = nullptr;

  QPushButton* btnArticulos = nullptr;
  QPushButton* btnCantidad = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnDeleteAll = nullptr;
  QComboBox* cmbUbicacionLoad = nullptr;
  QPushButton* btnInventarios = nullptr;
  QPushButton* btnSave = nullptr;
  QLabel* lblAlmacen = nullptr;
  QTreeView* lstArticulos = nullptr;
  TModeloLineas* ModeloLineas = nullptr;
  QLineEdit* txtCodigo = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void CreaControles();
  void CreaMenu();
  void FormClose();
  bool TipoNombre() const;
  bool EnAjuste() const;
  // The line's row selected and its line the focused one.
  void SeleccionaRenglon();
  void lstArticulosChange();
  // A load runs: every command but the load's own progress waits.
  void Bloquea(bool Cargando);
  // Adds the line to its article's group (a new group for the first line).
  void AgrupaLinea(TArticuloItem* Linea);
  void QuitaDeGrupo(TArticuloItem* Linea);
  // No count open any more: its lines, groups and codes leave the memory and the grid.
  void OlvidaConteo();
  // The equivalence units, factor, base quantity, texts and difference of a line.
  void CompletaLinea(TArticuloItem& Linea);
  // Shows a message of the capture now, or, while a load captures its codes in one
  // transaction, once that transaction has ended: no box waits for a person while the count's
  // header is held.
  void Avisa(std::function<void()> Mensaje);
  std::vector<std::function<void()>> FAvisosLote;
  bool FCerrado = false;
  QHash<int, TGroup*> FGrupos;         // article key -> its group
  QHash<QString, int> FCodigos;        // code shown -> lines showing it (the duplicate check)
};

// Why the count takes no more lines (another workstation applied or deleted it); empty while it
// is open. Bloquea reads the header under its row lock in the caller's transaction: an apply of
// the count elsewhere, which holds that row, has then either ended or waits for the caller.
QString ConteoCerrado(db::TZConnection& conn, int Clave, bool Bloquea);

// Módulos > "&Inventarios físicos" (mnuInventarios): the count window, after the pre-sale
// checks, with no first action (the window initializes itself).
void Registra(Modulos::TRegistro& registro);

} // namespace Inventario
