#pragma once
// The report editor: a work tab in which the user opens, edits, saves and previews the .fr3
// templates the documents and reports print from. The first page ("Diseñador") holds the
// page canvas with its toolbars, the object inspector, the data tree and the report tree;
// the second ("Vista previa") the engine's preview of the template as it stands, with its
// own toolbar. The menu bar above both drives the editor's commands. The main menu's
// "Catálogos" > "Editor de reportes" opens it through Registra (one tab at most).
//
// The class is large; its methods live in several files by role:
//   Designer.cpp             building the window, the document's signals, the title, Registra
//   DesignerLienzo.cpp       the canvas: the designer page, its page tabs and docks, the page
//                            shown, the selection, new bands, the alignment palette's moves
//   DesignerPropiedades.cpp  the toolbars and the properties they set on the selection (font,
//                            style, alignment, frame, colours)
//   DesignerComandos.cpp     the commands: menu bar, shortcuts, undo and redo, file (new, open,
//                            save, recent files, page set-up), edit, find and the report menu
//   DesignerVistaPrevia.cpp  the "Vista previa" page and its toolbar, the zoom box
// The object inspector itself is DesignerInspector::TInspector, the trees DesignerArboles and
// the dialogs DesignerDialogos.
#include "core/VentanaAlojada.h"
#include "platform/report/Report.h"

#include <QStringList>
#include <functional>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QDockWidget;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QToolBar;

namespace Modulos {
class TRegistro;
}

namespace report {
class TfrxPreviewForm;
namespace design {
class TDocumento;
class TLienzo;
class TNodo;
}
}

namespace DesignerArboles {
class TArbolDatos;
class TArbolReporte;
}

namespace DesignerInspector {
class TInspector;
}

namespace Designer {

// The zoom factor a text of the zoom box asks for: the first "%" becomes a blank, blanks go,
// "," or "." is the decimal point, and the number is divided by 100. Nothing when no text
// remains; ok false when what remains is no number.
std::optional<double> ZoomDeTexto(const QString& texto, bool* ok = nullptr);

// Recent files of the editor, newest first, at most 10; kept in config.ini.
QStringList ArchivosRecientes();
void AgregaArchivoReciente(const QString& archivo);

class TfrmDesigner : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmDesigner(QWidget* parent = nullptr);
  ~TfrmDesigner() override;

  bool CloseQuery() override { return FormCloseQuery(); }
  void AlActivar() override {}
  QString NombrePantalla() const override { return QStringLiteral("Editor de Reportes"); }

  // Opens a template in the designer (without asking about the current one).
  bool AbreArchivo(const QString& archivo);
  // Saves the template; false when it could not be written (the reason was shown).
  bool GuardaArchivo(const QString& archivo);

  report::design::TDocumento* Documento() const { return FDocumento; }
  report::design::TLienzo* Lienzo() const { return FLienzo; }
  report::design::TNodo* PaginaActual() const { return FPagina; }
  void MuestraPagina(report::design::TNodo* pagina);

  // Menu bar and its items.
  QMenuBar* MainMenu;
  QMenu *File1, *Edit1, *Report1, *View1, *Help1, *mnuMRU, *ToolbarsMenu;
  QAction *NewMI, *NewReportMI, *NewPageMI, *NewDialogMI, *OpenMI, *SaveMI, *SaveasMI, *PreviewMI, *PagesettingsMI,
      *ExitMI;
  QAction *UndoMI, *RedoMI, *CutMI, *CopyMI, *PasteMI, *DeleteMI, *DeletePageMI, *SelectAllMI, *GroupMI, *UngroupMI,
      *EditMI, *FindMI, *ReplaceMI, *FindNextMI, *BringtoFrontMI, *SendtoBackMI;
  QAction *DataMI, *VariablesMI, *StylesMI, *ReportOptionsMI;
  QAction *ToolbarsMI, *StandardMI, *TextMI, *FrameMI, *AlignmentPaletteMI, *ObjectInspectorMI, *DataTreeMI,
      *ReportTreeMI, *RulersMI, *GuidesMI, *DeleteGuidesMI, *OptionsMI;
  QAction *HelpContentsMI, *AboutFastReportMI;

  QTabWidget* PageControl1;
  QWidget *DesignerSheet, *PreviewSheet;

  // Designer page.
  QMainWindow* aDesigner;
  QTabBar* tabPaginas;
  QToolBar *tbEstandar, *tbTexto, *tbMarco, *tbAlineacion;
  QDockWidget *dockInspector, *dockArbolDatos, *dockArbolReporte;
  DesignerInspector::TInspector* Inspector;
  DesignerArboles::TArbolDatos* ArbolDatos;
  DesignerArboles::TArbolReporte* ArbolReporte;
  QMenu* mnuBandas;
  QFontComboBox* cbFuente;
  QComboBox *cbTamano, *cbAnchoMarco;

  // Preview page.
  report::TfrxReport frxReport1;
  report::TfrxPreviewForm* frxPreview1 = nullptr;
  QToolBar* ToolBar;
  QStatusBar* StatusBar;
  QLabel* StatusPanels[3];
  QAction *PrintB, *OpenB, *SaveB, *ExportB, *PdfB, *EmailB, *FindB, *ZoomPlusB, *ZoomMinusB, *FullScreenBtn,
      *OutlineB, *ThumbB, *PageSettingsB, *DesignerB, *FirstB, *PriorB, *NextB, *LastB, *CancelB;
  QComboBox* ZoomCB;
  QLineEdit* PageE;
  QMenu *RightMenu, *ExportPopup;

  static constexpr int kMensajeZoom = 1324;

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  void CreaMenu();
  void CreaDisenador();
  void CreaBarras();
  void CreaVistaPrevia();
  void ActualizaEstado();
  void LlenaPaginas();
  void ActualizaTitulo();
  std::vector<report::design::TNodo*> Seleccion() const;
  report::design::TNodo* BandaDestino() const;
  report::design::TNodo* NodoDePropiedades() const;
  // Asks to save a modified template: true when the caller may go on.
  bool PreguntaGuardar();
  QString PideArchivo(bool guardar);
  void AgregaBanda(const QString& clase);
  void PonFuente(const std::function<void(report::design::TNodo*, QString&, QString&)>& cambia);
  // A bit of a set property (Font.Style, Frame.Typ) turned on or off on the selection.
  void CambiaBits(const QString& atributo, int bit, bool activo);
  // The style and frame-line buttons show pressed the bits the first chosen object has, so
  // that pressing one turns its bit off where it is on.
  void MarcaBotonesBits();
  void PonPropiedadSeleccion(const QString& atributo, const QString& valor);
  void Alinea(int modo);
  void BuscaEn(int desde);

  // Commands.
  bool FormCloseQuery();
  void NewItemCmd();
  void NewReportCmd();
  void NewPageCmd();
  void NewDialogCmd();
  void OpenCmd();
  bool SaveCmd();
  bool SaveAsCmd();
  void PreviewCmd();
  void PageSettingsCmd();
  void File1Click();
  void mnuMRUClick(const QString& archivo);
  void CutCmd();
  void CopyCmd();
  void PasteCmd();
  void DeleteCmd();
  void DeletePageCmd();
  void SelectAllCmd();
  void EditCmd();
  void FindCmd();
  void ReplaceCmd();
  void FindNextCmd();
  void ReportDataCmd();
  void VariablesCmd();
  void ReportStylesCmd();
  void ReportOptionsCmd();
  void OptionsCmd();
  void HelpContentsCmd();
  void AboutCmd();

  // Preview.
  void PageControl1Change(int indice);
  void PreparaVistaPrevia();
  void frxPreview1PageChanged(int pagina, int paginas);
  void PrintBClick();
  void OpenBClick();
  void SaveBClick();
  void PdfBClick();
  void FindBClick();
  void ZoomPlusBClick();
  void ZoomMinusBClick();
  void ZoomCBClick();
  void PageSettingsBClick();
  void DesignerBClick();
  void PageEKeyPress();
  void CancelBClick();
  void RefrescaZoom();
  void PideRefrescoZoom();

  report::design::TDocumento* FDocumento;
  report::design::TLienzo* FLienzo = nullptr;
  report::design::TNodo* FPagina = nullptr;
  std::vector<report::design::TNodo*> FEncontrados;
  int FEncontrado = -1;
  QString FTextoBuscado, FTextoBuscadoVista;
  bool FMayusculas = false;
  bool FMostrarRejilla = true, FAjustarRejilla = true;
  double FPasoRejilla = 4;
  bool FActualizando = false;
  struct TBotonBits {
    QAction* Accion;
    QString Atributo;
    int Bit;
  };
  std::vector<TBotonBits> FBotonesBits;
};

// Puts the editor behind the main menu's "Editor de reportes" (mnuCodigos).
void Registra(Modulos::TRegistro& registro);

} // namespace Designer
