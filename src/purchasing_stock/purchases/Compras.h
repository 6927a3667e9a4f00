#pragma once
// The purchase screen: one tab of the main window holding every open purchase of this
// register and user in its own purchase tab; the administrator types or scans codes into the
// code box (quantity prefix, equivalence codes, expense items, only the supplier's articles
// when so set), finds and weighs articles, edits cost and quantity and deletes lines. Every
// line is written to the open-purchase rows (ComprasBackupDet) before it shows, and every
// change the moment it is made, so a stopped program finds every purchase again.
//
// It builds on core/PantallaDocumento; its methods live in several files by area:
//   Compras.cpp          building the window, set-up, settings, personalisation, totals,
//                        header display, messages, closing
//   ComprasCodigo.cpp    code entry and article resolution, the cost and quantity prompts,
//                        line deletion, the article picker, description search, scale weight
//   ComprasTickets.cpp   purchase tabs, reopening stored purchases
//   ComprasRejilla.cpp   the line grid, the unit and warehouse menus, the article counters
//   ComprasImportar.cpp  the import of a stored purchase's lines (Ctrl+F5)
//   ComprasGuardar.cpp   the save (F10) and the cancellation of a stored purchase (F9)
//   ComprasEncabezado.cpp the header (F2, opening a stored purchase to modify it), the
//                        document type, discarding the current purchase
//   ComprasComandos.cpp  the line commands (discounts, returns, taxes, price, weight, unit
//                        and warehouse of lines), multi-selection, calculator, customisation
//   ComprasTransferencia.cpp the transfer import (Ctrl+F4)
// The purchase model and its arithmetic (line amount, taxes, totals, counters) live in
// ComprasTypes, the open-purchase rows in ComprasAreas, the settings in ConfigCompras.
#include "core/PantallaDocumento.h"
#include "platform/money/Currency.h"
#include "purchasing_stock/purchases/ComprasTypes.h"
#include "purchasing_stock/purchases/ConfigCompras.h"
#include "ui_Compras.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QToolBar;

namespace VentasRejilla {
class IDocumentoRejilla;
class TModeloRejilla;
}
namespace ComprasAreas {
class TComprasAreas;
}

namespace Compras {

using money::Currency;
using ComprasTypes::TArticuloItem;
using ComprasTypes::TCompra;

// Message posted by the screen to itself: search the code box's text by description.
using Documentos::WM_BUSCADESCRIPCION;

// One line handed over by the transfer import.
struct TTransferData {
  QString Codigo;
  Currency Costo;
  Currency Cantidad;
  int ErrorCode = 0;
};

// The commands, their keys and the screen's menu (ppmMenu, mnuGuardar, ...) are the members of
// its form's class (Compras.ui); the handlers are wired in Compras.cpp and ComprasComandos.cpp.
class TfrmCompras : public Documentos::TPantallaDocumento, public Ui::MenuCompras {
  Q_OBJECT

public:
  explicit TfrmCompras(QWidget* owner);
  ~TfrmCompras() override;

  // --- Hosted window ---------------------------------------------------------------------
  // Open purchases stay in their rows: the screen always closes.
  bool CloseQuery() override { return true; }
  void CodigoFoco() override;
  QString NombrePantalla() const override { return QStringLiteral("Compras"); }

  // --- Set-up (Compras.cpp) --------------------------------------------------------------
  void CargaPersonalizacion();
  void InicializaPantalla();
  void RecuperaConfig();
  // Empties the screen after a save or a cancellation: the boxes, the lines, the totals.
  void InicializaDatos();
  void MuestraEncabezado();
  // The totals of the current purchase, computed and shown (rTotal, rDescuento, rIva, rIeps).
  void CalculaTotales();
  // The grid follows the purchase, its focused line selected, with its totals and counters.
  void MuestraLineas();
  // Writes the layout back ([Compras] Barra, changed grid columns, PrintTicketCompra) and
  // lets go of the scale; run once when the screen closes.
  void FormClose() override;
  void SueltaDocumentos() override { CurrentCompra = nullptr; ComprasManager.reset(); }
  // A line whose open row another workstation changed (ComprasAreas::ERenglonCambiado) is told
  // and the purchase shows as its rows hold it now; any other error, the default box.
  void ErrorDeComando(const std::exception& e) override;
  void cmbAlmacenChange();

  // --- Code entry and line commands (ComprasCodigo.cpp) ----------------------------------
  // Adds a line from the code box (Datos null) or from a transfer line.
  void AgregaArticulo(const TTransferData* Datos = nullptr);
  void mnuCostoClick();
  void mnuCantidadClick();
  void mnuEliminarClick();
  void mnuArticulosClick();
  void BuscaDescripcion(const QString& Texto) override;
  void RS232ReceiveCallBack(const QString& Data) override;
  // Cambio changes the line, then its values are recomputed and its row rewritten; when the
  // write fails the line takes back the values it had and the error goes on to the caller.
  // Then the grid row, the totals and the counters follow.
  void ActualizaRenglon(TArticuloItem& Renglon, const std::function<void()>& Cambio);

  // --- Line commands (ComprasComandos.cpp) -----------------------------------------------
  void mnuAyudaClick();
  // F8 and btn6: the selected line's discount.
  void mnuDescIndividualClick();
  // Ctrl+G: one discount for the purchase and every line.
  void btn6Click();
  void mnuEliminarDescuentosClick();
  // "IVA" and "IEPS": a tax of the selected line's article in the catalogue.
  void btn10Click();
  void btn11Click();
  void DevolucionClick();
  // Ctrl+F3: the selected line's selling price (privilege A07), the catalogue's too.
  void mnuCambiarPrecioClick();
  void SolicitarPeso1Click();
  // Opens a weight request for the line: the scale's next weight becomes its quantity.
  void PidePeso(const TArticuloItem& Linea);
  void mnuCalculadoraClick();
  void mnuMultiSelectClick();
  // The warehouse picker for every selected line.
  void mnuAlmacenToSaveClick();
  void mnuBarraClick();
  void mnuPersonalizarClick();
  // A unit item (menus, toolbar) carrying the unit key.
  void CambiaUnidadClick(int Unidad);
  // An item of the popup's "Almacén" submenu.
  void CambiaAlmacenClick(int Almacen);
  // Ctrl+F4: lines from a transfer file (ComprasTransferencia.cpp).
  void mnuImportTransferenciaClick();

  // --- Tabs (ComprasTickets.cpp) ---------------------------------------------------------
  void RecuperaComprasGuardadas();
  void CreaCompra();
  void RecuperaCompraFromDB(int Ticket);
  void TaskBarAddClick() override;
  void mnuNuevaCompraClick() { CreaCompra(); }
  void TaskBarCloseTab(int Index, bool& Close) override;
  void mnuCerrarCompraActivaClick();
  void TaskBarTabChange() override;

  // --- Import from a stored purchase (ComprasImportar.cpp) -------------------------------
  // Ctrl+F5: the purchase search picks a stored purchase whose lines are appended.
  void mnuImportarFromCompraAnteriorClick();
  // Appends copies of the stored purchase's lines (quantities, costs, discounts,
  // warehouses; warehouse 0 takes the screen's), each written to the open rows first. The
  // caller refreshes the grid, totals and counters. False when no line was copied.
  // ComoSeGuardo: the lines of the stored purchase being modified keep the base units per unit
  // their save moved (the box size then), so that saving the purchase again moves the same
  // goods; a copy for a new purchase takes the box sizes of today.
  bool RecuperaFromCompraAnterior(int iClaveCompra, bool ComoSeGuardo = false);

  // --- Save and cancellation (ComprasGuardar.cpp) ----------------------------------------
  // F10: checks, payment (or the adjustment question), the save in one transaction, then
  // ticket, drawer, change and an empty tab. A failed save leaves the purchase on screen.
  void mnuGuardarClick();
  // False, after its message, when the purchase has no supplier or no document number.
  bool VerificaDatos();
  // F9: privilege A06, the header dialog in cancel mode, and the purchase it found cancelled.
  void mnuCancelaAnteriorClick();
  // The purchase's open rows deleted and its lines freed (the header stays).
  void EliminaCompraGuardada();
  // The tab ready for a new purchase of the default type, its screen emptied (after a save, or
  // when the purchase was saved at another workstation).
  void NuevaCompraEnPestana();
  // The current purchase read again from its open rows, as another workstation of this
  // register and user left them; none left: the tab is ready for a new purchase.
  void RecargaCompra();

  // --- Header commands (ComprasEncabezado.cpp) -------------------------------------------
  // F2: the header dialog; a document the supplier already has opens for modification (A03).
  void mnuDocumentoClick();
  // F3 and "Comprob - F3": the document type chooser, with the lines that do not fit the new type.
  void btn2Click();
  // "Cancelar compra actual": the purchase's lines and open rows discarded.
  void mnuCancelaActualClick();
  bool bDescuentoProveedor = false;
  // The line discounts of the current purchase, shown in txtDescuento and stored with it.
  money::Currency rDescuento;

  // --- Grid (ComprasRejilla.cpp) ---------------------------------------------------------
  void RefrescaLista();
  void SeleccionaRenglon();
  void lstArticulosChange() override;
  void LimpiaEquivalencias();
  void CuentaArticulos();
  // The current purchase's line the grid's current row shows, or null.
  TArticuloItem* RenglonActual() const;

  // --- State -----------------------------------------------------------------------------
  ConfigCompras::TConfigCompras Config;
  ConfigCompras::TSaveConfig SaveConfig;   // the grid layout as applied
  ComprasTypes::TSystemComprasEstates SystemStates;
  std::unique_ptr<ComprasTypes::TComprasManager> ComprasManager;
  TCompra* CurrentCompra = nullptr;        // owned by ComprasManager
  std::unique_ptr<ComprasAreas::TComprasAreas> Areas;
  bool bImportFromTransferencia = false;
  int iClavePedido = -1;
  int cveAlmacen = 0;
  quint64 RenglonPeso = 0;   // the line the weight was asked for (its Id)
  QString PesoBascula;
  // CaptionsColumnas and ColoresColumnas: grid columns 0..14.
  QColor ColorDevolucion;

  // --- Controls --------------------------------------------------------------------------
  QLineEdit* txtComprobante = nullptr;
  QLineEdit* txtDocumento = nullptr;
  QLineEdit* txtFechaDoc = nullptr;
  QLineEdit* txtProveedor = nullptr;
  QLineEdit* txtDescuentoGeneral = nullptr;
  QComboBox* cmbAlmacen = nullptr;
  QPushButton* btnMenu = nullptr;          // drops ppmMenu down
  QWidget* pnlMensaje = nullptr;
  QWidget* pnlContador = nullptr;          // the article counters
  QLabel* lblCountDev = nullptr;
  QToolBar* eqToolBar = nullptr;
  VentasRejilla::TModeloRejilla* Modelo = nullptr;
  QLineEdit* txtDescuento = nullptr;
  QList<QPushButton*> Botones;             // the action bar (pnlBotones): btn1 .. btn11

private:
  void CreaControles();
  void CreaMenu();
  void FormCreate();
  void AcomodaBotones(int Alto, int Ancho);
  // Enter in the code box: the code's line, or the save when the box is empty and the
  // settings let Enter save (IsEnabledCobrarEnter).
  void AgregaCodigo() override { AgregaArticulo(); }
  void EnterSinCodigo() override;
  // The description box: Enter searches its text; without letters in codes it takes digits.
  bool FiltraEntrada(QObject* watched, QEvent* e) override;
  // The handlers of the commands above on their menu items and buttons.
  void ConectaComandos();
  // Cambio on the line with its row rewritten, after Catalogo's statements, all in one
  // transaction; on failure the line takes back every value it had.
  void CambiaRenglon(TArticuloItem& Renglon, const std::function<void()>& Cambio,
                     const std::function<void()>& Catalogo = {});
  void CambiaImpuesto(int Tipo, const QString& ClaveSat);
  // Catalogo changes the article's taxes in the catalogue; then every line of the article, in
  // the purchase on screen (with its row, in the same transaction) and in the other open
  // purchases, takes them again, so that every figure shown and saved follows the catalogue.
  void CambiaImpuestosArticulo(int Articulo, const std::function<void()>& Catalogo);
  // Catalogo changes the selling price of the article in that unit; then every line of the
  // article in that unit, in the purchase on screen and in the other open purchases (their rows
  // included, in the same transaction), shows that price and its margin.
  void CambiaPrecioArticulo(int Articulo, int Unidad, const money::Currency& Precio,
                            const std::function<void()>& Catalogo);
  // The type of the current purchase as a name ("GASTO", "MERCANCIA", "AJUSTE").
  bool EsGasto() const;
  // Why an article may not become a line of the current purchase, however the line comes:
  // typed (AgregaArticulo) or copied from a stored purchase (RecuperaFromCompraAnterior).
  enum class TRechazoArticulo {
    Ninguno,
    NoDelProveedor,   // [Compras] ArtProveedor on and the supplier has no row for the article
    OtroTipo,         // an expense item (type 4) outside an expense document, or the reverse
    Inactivo,         // estatus "I"
  };
  TRechazoArticulo RevisaArticulo(int Articulo, int Tipo, const QString& Estatus) const;
  // While a transfer import runs: ends the import's transaction with what it stored so far,
  // runs Paso with no transaction open on the connection and starts the import's next one
  // (ComprasTransferencia.cpp). Outside an import, empty.
  std::function<void(const std::function<void()>& Paso)> FFueraDeImportacion;
  // Set by AgregaArticulo when an imported element's code names no article the document takes
  // and [Config] FindInCode asks for the description search: the import runs it for that
  // element at once.
  bool FBuscaElemento = false;
  bool FCierraOtraPestana = false;
  // What the grid shows of the current purchase (ComprasRejilla.cpp).
  std::unique_ptr<VentasRejilla::IDocumentoRejilla> FDocumento;
  std::unique_ptr<VentasRejilla::IDocumentoRejilla> CreaDocumentoRejilla();
};

} // namespace Compras
