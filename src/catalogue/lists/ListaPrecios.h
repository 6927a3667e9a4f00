#pragma once
// The price lists window: the active articles with their four price levels (the public price,
// taxes included, and levels 2 to 4), each editable in place; a whole level can take the
// public price, and levels 2 to 4 are named and shown or hidden through the price-level
// captions dialog.
//
// A work window hosted as a tab of the main window (at most one):
//   auto* frm = new ListaPrecios::TfrmListaPrecios(tabHost->ClientArea());
//   tabHost->AddForm(frm, true);   // its first showing runs InicializaModulo
//   frm->btnBuscarClick();          // the first search
// The tab host may always close it (CloseQuery answers true); closing writes the search
// settings and column widths that changed to config.ini [ListaPrecios].
#include "catalogue/ArticuloBusqTypes.h"
#include "catalogue/ArticulosTypes.h"
#include "core/VentanaAlojada.h"

#include <QAbstractTableModel>
#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace ListaPrecios {

// The remembered settings as read on creation; closing writes only what differs.
struct TSaveConfig : ArticuloBusqTypes::TBusquedaGuardada {
  int wdClave = 80;
  int wdCodigo = 130;
  int wdDescripcion = 380;
  int wdPrecioPublico = 114;
  int wdPrecio2 = 100;
  int wdPrecio3 = 100;
  int wdPrecio4 = 100;
};

// The grid: column 0 hidden, column 1 a blank strip, then "Clave", "Código", "Descripción",
// "Precio Público" and the three levels. The rows own their items.
class TListaPreciosModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Columna {
    colOculta,
    colBlanco,
    colClave,
    colCodigo,
    colDescripcion,
    colPrecioPublico,
    colPrecio2,
    colPrecio3,
    colPrecio4,
    colCount
  };
  // A price cell may be edited (column).
  using TPuedeEditar = std::function<bool(int Column)>;
  // The text typed in a price cell (row, column, text).
  using TEditaPrecio = std::function<void(int Row, int Column, const QString& Text)>;

  explicit TListaPreciosModel(QObject* parent = nullptr);

  void Vacia();
  // Appends one row.
  ArticulosTypes::TArticuloItem* Agrega();
  // Call after the rows were appended.
  void Refresca();
  ArticulosTypes::TArticuloItem* Item(int row) const;
  ArticulosTypes::TArticulosManager& Articulos() { return Articulos_; }
  void SetTitulo(int column, const QString& titulo);
  QString Titulo(int column) const;
  void SetEdicion(TPuedeEditar puede, TEditaPrecio edita);
  // Updates the cells of a row after its prices changed.
  void FilaCambiada(int row);

  // The price of a level column (5 to 8) of an item.
  static money::Currency Precio(const ArticulosTypes::TArticuloItem& item, int column);
  static void SetPrecio(ArticulosTypes::TArticuloItem& item, int column, money::Currency valor);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  ArticulosTypes::TArticulosManager Articulos_;
  QString titulos_[colCount];
  TPuedeEditar puedeEditar_;
  TEditaPrecio editaPrecio_;
};

class TfrmListaPrecios : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  // Runs FormCreate: search settings and columns from config.ini.
  explicit TfrmListaPrecios(QWidget* owner = nullptr);
  ~TfrmListaPrecios() override;

  // Clears the category and department choices and shows the page "Búsqueda".
  void InicializaModulo();
  // The window never holds work that closing would lose.
  bool IsReadyToClose() const { return true; }
  // What the tab host asks before closing the tab.
  bool CloseQuery() override { return FormCloseQuery(); }

  void FormCreate();
  void FormShow();
  void FormClose();
  bool FormCloseQuery() { return IsReadyToClose(); }
  void btnBuscarClick();
  void btnLimpiarClick();
  void btnPrecioPublicoRutaClick();
  void mnuImportPreciosClick();
  void chkCategClick();
  void chkCodigoClick();
  void chkDescripClick();
  void chkDeptoClick();
  // Only the price columns in view can be edited.
  bool lstArticulosEditing(int Column) const;
  // The typed text becomes the column's price when it is a number.
  void lstArticulosNewText(int Row, int Column, const QString& Text);
  // Writes the row's four prices: the edited one as typed, the others as stored now (read under
  // the article's lock), and the base unit's price after a public price edit; the row then
  // shows what is stored. A column of -1: no price was edited.
  void lstArticulosEdited(int Row, int Column);
  // The pop-up menu of a column: "Importar Precios" for the levels 2 to 4 (which become the
  // level to copy into), none for the others.
  QMenu* lstArticulosGetPopupMenu(int Column);
  void lstArticulosEnter();
  void lstArticulosExit();
  // Shows, hides and names the level columns from config.ini [CaptionPrecios]; with widths,
  // also the column widths of [ListaPrecios].
  void AplicaTitulosPrecios(bool Anchos = true);

  const TSaveConfig& Guardado() const { return SaveConfig; }
  int ActiveColumnPrecios() const { return FActiveColumnPrecios; }
  const QString& Modo() const { return sModo; }
  bool Mostrada() const { return isShowing; }
  TListaPreciosModel* Modelo() const { return modelo_; }

  QTabWidget* pgcListaPrecios = nullptr;
  QWidget* tsBusqueda = nullptr;
  QCheckBox* chkCodigo = nullptr;
  QLineEdit* txtCodigo = nullptr;
  QCheckBox* chkDescrip = nullptr;
  QLineEdit* txtDescrip = nullptr;
  QCheckBox* chkCateg = nullptr;
  QComboBox* cmbCateg = nullptr;
  QCheckBox* chkDepto = nullptr;
  QComboBox* cmbDepto = nullptr;
  QButtonGroup* rgOrden = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QPushButton* btnPrecioPublicoRuta = nullptr;
  QTableView* lstArticulos = nullptr;
  QWidget* pnlBottom = nullptr;
  QLabel* lblRegistros = nullptr;
  QMenu* pmPrecios = nullptr;
  QAction* mnuImportPrecios = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void RecuperaConfig();
  void CargaListas();
  void EditaPrecio(int Row, int Column, const QString& Text);

  bool isShowing = false;
  bool bBuscarPorDefecto = true;
  TSaveConfig SaveConfig;
  int FActiveColumnPrecios = -1;
  QString sModo;
  TListaPreciosModel* modelo_ = nullptr;
};

} // namespace ListaPrecios
