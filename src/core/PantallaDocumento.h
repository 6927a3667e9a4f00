#pragma once
// The skeleton the two document screens build on, the till (Ventas::TfrmVentas) and the
// purchase screen (Compras::TfrmCompras): one tab of the main window holding one tab per open
// document (TaskBar), the code and description entry boxes, the line grid, the article
// counter, the totals' print switch and the action bar, the screen's menu with its keys, and
// the rules every document screen keeps:
//   - the screen's command keys win over the entry boxes' own, and Del edits a box that has
//     text and deletes the selected line from an empty one;
//   - the Menu key (or the right button) in an entry box opens the screen's menu;
//   - Enter in the code box adds the code, or runs the screen's Enter command when it is
//     empty; the arrows move in the grid while the focus stays in the code box;
//   - the grid and the read-only boxes never keep the focus: it goes back to the code box;
//   - the scale reports its weight to the screen while it is open;
//   - the layout is written back once, when the screen closes (FormClose).
// Each screen builds its own header and totals, declares its commands, their keys and its menu
// in its form (a Designer form compiled with the screen), wires them in code, and answers the
// hooks below.
#include "core/VentanaAlojada.h"
#include "platform/money/Currency.h"

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;
class QVBoxLayout;

namespace rkAeroTabs {
class TrkAeroTabs;
}

namespace Documentos {

// Message posted by a document screen to itself: search the code box's text by description.
inline constexpr int WM_BUSCADESCRIPCION = 1929;

class TPantallaDocumento : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT

public:
  explicit TPantallaDocumento(QWidget* owner);
  ~TPantallaDocumento() override;

  // --- Hooks each screen answers -----------------------------------------------------------
  // Document tabs: another tab chosen, the "+" of the tabs, a tab's close button (Close says
  // whether the tab goes).
  virtual void TaskBarTabChange() = 0;
  virtual void TaskBarAddClick() = 0;
  virtual void TaskBarCloseTab(int Index, bool& Close) = 0;
  // The grid's current row changed.
  virtual void lstArticulosChange() = 0;
  // The description search of Texto.
  virtual void BuscaDescripcion(const QString& Texto) = 0;
  // A reading of the scale.
  virtual void RS232ReceiveCallBack(const QString& Texto) = 0;
  // Writes the layout back and lets go of the scale; run once when the screen closes.
  virtual void FormClose() = 0;
  // The screen's open documents go; the last step of CierraAlDestruir, once the grid no
  // longer reads them.
  virtual void SueltaDocumentos() = 0;
  // An error a command of the screen raised (Protege): the default error box. A screen answers
  // the errors it knows itself (the error of a row another workstation changed, for example).
  virtual void ErrorDeComando(const std::exception& e);

  // --- State -------------------------------------------------------------------------------
  int ActiveTabIndex = -1;
  bool RQPeso = false;
  // A reading that is no weight was already refused for the open request (BasculaUnit::PesoDelPedido).
  bool PesoRechazoAvisado = false;
  int iUsuario = 0;
  int iCaja = 0;
  QString sUsuario;
  money::Currency rIva, rIeps, rTotal;
  // The grid columns as personalised: caption and background colour (invalid: none).
  QStringList CaptionsColumnas;
  QList<QColor> ColoresColumnas;

  // --- Controls ----------------------------------------------------------------------------
  rkAeroTabs::TrkAeroTabs* TaskBar = nullptr;
  QWidget* pnlEncabezado = nullptr;
  QWidget* GPanel1 = nullptr;          // the entry boxes
  QLineEdit* txtCodigo = nullptr;
  QLineEdit* txtDescripcion = nullptr;
  QTreeView* lstArticulos = nullptr;
  QLabel* lblCount = nullptr;
  QLineEdit* txtSubTotal = nullptr;
  QLineEdit* txtIva = nullptr;
  QLineEdit* txtIeps = nullptr;
  QLabel* txtTotal = nullptr;
  QCheckBox* chkPrintActive = nullptr;
  QWidget* pnlBotones = nullptr;       // the action bar

  // The popup of the selected line's units (the grid's right button when it has any).
  QMenu* UnidadesPopupMenu = nullptr;

protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

  // The code box's keys (Enter, the arrows); Consumida when the box must not see the key.
  void txtCodigoKeyDown(QKeyEvent* e, bool& Consumida);
  // Enter with a code typed, and Enter in the empty code box.
  virtual void AgregaCodigo() = 0;
  virtual void EnterSinCodigo() = 0;
  // The grid moves its current row; the focus stays in the entry box.
  void PasaTeclaRejilla(QKeyEvent* e);

  // The entry boxes whose menu key and command keys the screen takes: the code and
  // description boxes, and what a screen adds.
  virtual bool EsEntrada(QObject* watched) const;
  // An event of an entry box besides the menu, the command keys and the code box's keys;
  // what it returns is the filter's answer.
  virtual bool FiltraEntrada(QObject* watched, QEvent* e) { return false; }

  // --- Totals and counters -----------------------------------------------------------------
  // Shows Texto in a label that changes with every line (the total, an article counter). The
  // label keeps a fixed size: the height it is laid out at, and the width its text needs,
  // never less than AnchoMinimo. A label free to change size has the whole window (and the
  // main window holding it) laid out again at every new text; this one only when the text
  // needs another width, as a label free to change size would be laid out anyway.
  static void PonEtiqueta(QLabel& Etiqueta, const QString& Texto, int AnchoMinimo);
  // The total (txtTotal), never narrower than CreaTotal made it.
  void PonTotal(const QString& Texto);
  // The width of a five-digit count in an article counter's font: a count that gains a digit
  // (the 10th or the 100th line) keeps its width.
  static int AnchoContador(const QLabel& Contador);

  // --- Building ----------------------------------------------------------------------------
  static QLineEdit* CajaSoloLectura(QWidget* padre, const char* nombre, int ancho);
  static QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto);
  // The window's column layout with the document tabs on top.
  QVBoxLayout* CreaPestanas();
  // The header row (pnlEncabezado), no margins.
  QHBoxLayout* CreaEncabezado();
  // A caption and a read-only box of the header, side by side in fila; Maximo 0: no maximum
  // width.
  QLineEdit* CajaEncabezado(QBoxLayout* fila, const char* NombreEtiqueta, const QString& Texto, const char* Nombre,
                            int Ancho, int Maximo = 0);
  // The code and description boxes (GPanel1), in a large font.
  void CreaEntradas(QVBoxLayout* raiz);
  // Rejilla becomes lstArticulos: rows selected whole, nothing edited in place, movable
  // columns. The screen gives it its model.
  void CreaRejilla(QTreeView* Rejilla);
  // The print switch (chkPrintActive) with Texto.
  void CreaImpresion(QBoxLayout* fila, const QString& Texto);
  // The total (txtTotal) in a large bold font.
  void CreaTotal(QBoxLayout* fila, int Puntos, int Ancho);
  // A button of the action bar.
  QPushButton* Boton(const QString& Nombre, const QString& Texto);
  // The entry boxes and the grid report to eventFilter.
  void FiltraEntradas();

  // --- Menu and wiring ---------------------------------------------------------------------
  // The screen's commands, their keys and its menu come from its form (setupUi on the screen);
  // the handlers are wired in code.
  //
  // Creates UnidadesPopupMenu; each screen fills it as the selected line changes.
  void CreaMenuUnidades();
  // Runs a command of the screen (a key, a menu item, a button, a tab, the scale): an error it
  // raises goes to ErrorDeComando and no further, so the screen stays usable.
  void Protege(const std::function<void()>& Comando);
  // Manejador on a menu item or a button, through Protege.
  void Liga(QObject* Origen, const std::function<void()>& Manejador);
  // The keys of the commands on the screen, which work wherever the focus is inside the
  // screen; Menu, the screen's menu, on the right button of the screen and of the entry
  // boxes, and on their Menu key; the units' menu on the grid (the screen's menu when the
  // selected line has no units); Barra showing the action bar; the tabs and the grid's
  // current row.
  void ConectaPantalla(QMenu* Menu, QAction* Barra);
  // Ctrl+PgDown and Ctrl+PgUp show the next and the previous document, as a click on its tab
  // does, once Cargados() says the screen's documents are loaded; the focus goes back to the
  // code box. The two actions are keys of the screen, not items of its menu; Nombre names
  // them ("<Nombre>Siguiente", "<Nombre>Anterior"); Siguiente and Anterior are their captions.
  void TeclasPestanas(const QString& Nombre, const QString& Siguiente, const QString& Anterior,
                      const std::function<bool()>& Cargados);

  // --- Scale and closing -------------------------------------------------------------------
  // The scale's readings go to RS232ReceiveCallBack under the screen's name while it is open.
  void ConectaBascula();
  void DesconectaBascula();
  // For the screen's destructor: FormClose when the screen did not close (its error logged
  // after Aviso), then the grid lets go of its model, then the documents go
  // (SueltaDocumentos) before any other member of the screen.
  void CierraAlDestruir(const QString& Aviso);
  bool FCerrado = false;

private:
  int FAnchoTotal = 0;   // the total's least width (CreaTotal)
  QMenu* FMenu = nullptr;   // the screen's menu (ConectaPantalla)
};

} // namespace Documentos
