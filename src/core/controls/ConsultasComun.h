#pragma once
// The layout the query windows share (sales, purchases, per-article purchases, count check,
// stock-movement history): criteria whose check box shows its inputs while ticked, a
// "Buscar" button that Enter presses except in the result list (where Enter presses
// "Seleccionar"), a read-only "Registros:" count, the status colours of the rows and the
// list model whose columns read the window's rows by position.
//
//   auto* modelo = new ConsultasComun::TModeloLista(this, {{"Clave", [this](int r) {...}, true}});
//   modelo->Fondo = [this](int r) -> QVariant { return ConsultasComun::ColorActiva(); };
//   ConsultasComun::Criterio(chkDocumento, {txtDocumentoBusq}, txtDocumentoBusq);
//   ConsultasComun::TeclaEnter(this, {grpCriterios}, lstCompras, buscar, seleccionar);
#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QBoxLayout;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QTreeView;
class QWidget;

namespace ConsultasComun {

// Rows by status: active rows and surpluses; cancelled rows, shortages and history rows that
// do not add up; the plain rows of the history.
QColor ColorActiva();     // 14466981, $00DCBFA5, light blue
QColor ColorCancelada();  // 10070007, $0099A7F7, light red
QColor ColorAmarillo();   // 9758701,  $0094E7ED, pale yellow

// A read-only list whose columns read the window's rows by position.
class TModeloLista : public QAbstractTableModel {
public:
  struct TColumna {
    QString Titulo;
    std::function<QString(int)> Texto;
    bool Derecha = false;
  };
  TModeloLista(QObject* parent, std::vector<TColumna> columnas);

  std::function<QVariant(int)> Fondo;   // background of a row; every cell of it
  // A row with a background writes in black (the sales list keeps the style's own colour).
  bool LetraNegra = true;

  // The list now has filas rows (the old ones are gone).
  void Refresca(int filas);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<TColumna> FColumnas;
  int FFilas = 0;
};

// A list view over the model, its columns fitting their content.
QTreeView* CreaLista(QWidget* parent, const char* nombre, QAbstractItemModel* modelo);
// A read-only field (right-aligned when numerico).
QLineEdit* Campo(QWidget* parent, const char* nombre, bool soloLectura = false, bool numerico = false);
// A date picker with a drop-down calendar showing "dd/MM/yyyy", at the current moment.
QDateTimeEdit* Fecha(QWidget* parent, const char* nombre);
// A colour swatch of the legend.
QLabel* Leyenda(QWidget* parent, const char* nombre, const QString& texto, const QColor& color);
// The legend of the status colours, "Activa" (pnlActiva) and "Cancelada" (pnlCancelada),
// added to pie; the two swatches.
std::pair<QLabel*, QLabel*> Leyendas(QWidget* parent, QBoxLayout* pie);

// A caption (UTF-8) and its field.
using TRotulo = std::pair<const char*, QWidget*>;
// Each caption and its field, side by side, added to l in order.
void Rotulos(QBoxLayout* l, QWidget* parent, std::initializer_list<TRotulo> campos);
// Each caption and its field on a row of g from fila on (captions in column 0, fields in
// column 1); the row after the last.
int Rotulos(QGridLayout* g, QWidget* parent, std::initializer_list<TRotulo> campos, int fila = 0);

// The search tab: the criteria (taking the spare width) with derecha stacked at their right,
// the result list below taking the spare height, pie at the bottom.
void DisponeBusqueda(QWidget* tab, QWidget* criterios, std::initializer_list<QWidget*> derecha, QWidget* lista,
                     QLayout* pie);

// A check box of the criteria.
QCheckBox* Casilla(QWidget* parent, const char* nombre, const QString& texto);
// The widgets side by side from the left (nulls left out), without margins.
QHBoxLayout* EnLinea(std::initializer_list<QWidget*> widgets);
// A criterion on row fila of g (fila then moves on): chk in column 0 and its inputs in column
// 1, one widget alone or several in line (nulls left out); they show while chk is ticked, as
// Criterio says.
void FilaCriterio(QGridLayout* g, int& fila, QCheckBox* chk, std::initializer_list<QWidget*> entradas,
                  QWidget* foco = nullptr, QComboBox* primera = nullptr);

// The check box shows entradas while ticked; ticking puts the focus on foco and, when
// primera has items and none is chosen, chooses its first.
void Criterio(QCheckBox* chk, const std::vector<QWidget*>& entradas, QWidget* foco = nullptr,
              QComboBox* primera = nullptr);

// Enter in any child of the criteria widgets runs buscar; in the list it runs seleccionar
// (when given). A calendar's own Enter is left to it.
void TeclaEnter(QObject* dueno, const std::vector<QWidget*>& criterios, QTreeView* lista,
                std::function<void()> buscar, std::function<void()> seleccionar);

// The article picker's button "Buscar Art.", which Tab passes by, pressed by F9 from any
// control of ventana while the button is shown and enabled (F9 does nothing otherwise).
void TeclaArticulos(QWidget* ventana, QAbstractButton* boton);

// alCerrar runs when the picker's drop-down calendar closes.
void AlCerrarCalendario(QDateTimeEdit* picker, std::function<void()> alCerrar);

// The 30-day rule of a date range chosen in the drop-down: when the two pickers are more than
// 30 whole days apart (either order), the start moves to the current moment minus 720 hours.
void ReglaTreintaDias(QDateTimeEdit* inicio, const QDateTimeEdit* fin);
// Whole days between two moments, as the date pickers count them.
qint64 DiasEntre(const QDateTime& a, const QDateTime& b);

} // namespace ConsultasComun
