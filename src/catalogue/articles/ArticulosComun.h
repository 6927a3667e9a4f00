#pragma once
// What the files of the article window (Articulos.cpp and its pages, Articulos*.cpp) share:
// the statement on the main connection, the message and amount helpers, the grid models and
// the small control builders. Only those files include it.
#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/PresentacionExistencia.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <functional>
#include <vector>

namespace Articulos {

using money::Currency;
using ArticulosTypes::TArticuloItem;
using ArticulosTypes::TCodigoItem;
using ArticulosTypes::TJuegoItem;
using ArticulosTypes::TPreciosArticulo;
using ArticulosTypes::TProveedorItem;
using ImpuestosTypes::TImpuesto;
using ui::TEditImporte;

inline const QString kFormatoImporte = QStringLiteral("#,##0.00");
inline const QString kSeccion = QStringLiteral("Articulos");
inline const QString kCaptionError = QStringLiteral("Error");

// The catalogue's trim: characters 0 to 32 off both ends.
using rezFunc::Recorta;

inline QColor ColorWindows(int c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

inline db::TZConnection& Conexion() {
  return dm::dmDatos->sqlBase;
}

// One local statement with bound parameters on the main connection (and its transaction, when
// one is running).
class TSql : public db::TSql {
public:
  explicit TSql(const QString& sql) : db::TSql(Conexion(), sql) {}
};

// The first column of the first row, or an invalid value.
using db::Escalar;

inline void MuestraError(const QString& texto) {
  ui::MessageBox(texto, kCaptionError, ui::MB_OK | ui::MB_ICONERROR);
}

using rezFunc::NuevoGuid;

inline bool SeleccionaTexto(QComboBox* combo, const QString& texto) {
  const int i = combo->findText(texto, Qt::MatchExactly);
  combo->setCurrentIndex(i);
  return i >= 0;
}

inline void LlenaCombo(QComboBox* combo, const QString& sql) {
  const QSignalBlocker bloqueo(combo);
  combo->clear();
  TSql s(sql);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    combo->addItem(Recorta(q.Fields(0).AsString()));
}

// A list an article points at by key (sql: key, then name): each entry keeps its row's key, so
// the choice stays the same row when another workstation renames it meanwhile.
inline void LlenaComboClaves(QComboBox* combo, const QString& sql) {
  const QSignalBlocker bloqueo(combo);
  combo->clear();
  TSql s(sql);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    combo->addItem(Recorta(q.Fields(1).AsString()), q.Fields(0).AsInteger());
}

// Chooses the entry of row `clave` of a list filled by LlenaComboClaves. A row the list does
// not hold (made on another workstation since it was filled) is added with its key and its name
// as stored now: the article shown keeps it, and a save writes it back instead of refusing the
// article's own unit or taking the list's DEFAULT row.
inline bool SeleccionaClave(QComboBox* combo, const QVariant& clave, const QString& nombre) {
  const bool conClave = clave.isValid() && !clave.isNull();
  int i = conClave ? combo->findData(clave.toInt()) : -1;
  if (i < 0 && conClave && !nombre.isEmpty()) {
    combo->addItem(nombre, clave.toInt());
    i = combo->count() - 1;
  }
  if (i < 0)
    return SeleccionaTexto(combo, nombre);
  combo->setCurrentIndex(i);
  return true;
}

inline QString Importe(Currency v) {
  return ui::FormatCurr(kFormatoImporte, v);
}

// --- Grid models ---------------------------------------------------------------------------

// A table over a list the window owns; each column answers the roles it cares about.
template <class T>
class TModeloLista : public QAbstractTableModel {
public:
  using TValor = std::function<QVariant(const T&, int role)>;
  struct Columna {
    QString titulo;
    TValor valor;
  };

  TModeloLista(std::function<int()> cuenta, std::function<T*(int)> item, std::vector<Columna> columnas, QObject* parent)
      : QAbstractTableModel(parent),
        cuenta_(std::move(cuenta)),
        item_(std::move(item)),
        columnas_(std::move(columnas)) {}

  void Refresca() {
    beginResetModel();
    endResetModel();
  }
  T* Item(int fila) const { return fila >= 0 && fila < cuenta_() ? item_(fila) : nullptr; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cuenta_(); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(columnas_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    T* it = index.isValid() ? Item(index.row()) : nullptr;
    if (!it || index.column() >= int(columnas_.size()) || !columnas_[size_t(index.column())].valor)
      return {};
    return columnas_[size_t(index.column())].valor(*it, role);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(columnas_.size()))
      return columnas_[size_t(section)].titulo;
    return QAbstractTableModel::headerData(section, orientation, role);
  }

private:
  std::function<int()> cuenta_;
  std::function<T*(int)> item_;
  std::vector<Columna> columnas_;
};

template <class T>
typename TModeloLista<T>::TValor Texto(std::function<QString(const T&)> f) {
  return [f](const T& it, int role) -> QVariant { return role == Qt::DisplayRole ? QVariant(f(it)) : QVariant(); };
}

template <class T>
typename TModeloLista<T>::TValor Monto(std::function<Currency(const T&)> f) {
  return [f](const T& it, int role) -> QVariant {
    if (role == Qt::DisplayRole)
      return Importe(f(it));
    if (role == Qt::EditRole)
      return qlonglong(f(it).raw());
    if (role == Qt::TextAlignmentRole)
      return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  };
}

// The search grid: a blank margin, an empty narrow column, then the article columns.
class TModeloArticulos : public QAbstractTableModel {
public:
  enum Columna {
    colMargen,
    colVacia,
    colClave,
    colCodigo,
    colDescripcion,
    colPrecio,
    colExistencia,
    colUnidad,
    colPresentacion,
    colUbicacion,
    colMinimo,
    colMaximo,
    colFaltante,
    colClaveSat,
    colCount
  };

  TModeloArticulos(ArticulosTypes::TArticulosManager& manager, QObject* parent)
      : QAbstractTableModel(parent), manager_(manager) {}

  void Refresca() {
    beginResetModel();
    for (int i = 0; i < manager_.Count(); ++i)
      manager_.Item(i)->Tag = i;
    endResetModel();
  }
  void SetResaltado(int r) {
    resaltado_ = r;
    if (rowCount() > 0)
      Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1), {Qt::BackgroundRole});
  }
  int Resaltado() const { return resaltado_; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : manager_.Count(); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : colCount; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= manager_.Count())
      return {};
    const TArticuloItem& a = *manager_.Item(index.row());
    if (role == Qt::BackgroundRole) {
      const int color =
          resaltado_ == 0 ? ArticulosTypes::ColorTipo(a.Tipo) : ArticulosTypes::ColorExistencia(a.Existencia);
      return color < 0 ? QVariant() : QVariant(ColorWindows(color));
    }
    if (role == Qt::TextAlignmentRole) {
      switch (index.column()) {
        case colPrecio:
        case colExistencia:
        case colMinimo:
        case colMaximo:
        case colFaltante: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return {};
      }
    }
    if (role != Qt::DisplayRole)
      return {};
    switch (index.column()) {
      case colClave: return a.Clave;
      case colCodigo: return a.Codigo;
      case colDescripcion: return a.DescLarga;
      case colPrecio: return Importe(a.Precio);
      case colExistencia: return Importe(a.Existencia);
      case colUnidad: return a.NombreUnidad;
      case colPresentacion: {
        std::vector<PresentacionExistencia::TUnidadEq> eqs;
        for (const auto& u : a.ItemsEq())
          eqs.push_back({u->CantidadBase, u->NombreUnidadEqui});
        return PresentacionExistencia::TextoPresentacion(a.Existencia, a.NombreUnidad, eqs);
      }
      case colUbicacion: return a.NombreUbicacion;
      case colMinimo: return Importe(a.Minimo);
      case colMaximo: return Importe(a.Maximo);
      case colFaltante: return a.Minimo.isZero() && a.Maximo.isZero() ? QStringLiteral("----") : Importe(a.Faltante);
      case colClaveSat: return a.ClaveSat;
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const kTitulos[colCount] = {"",       "",           "Clave",    "Código",       "Descripción",
                                                   "Precio", "Existencia", "Unidad",   "Presentación", "Ubicación",
                                                   "Mínimo", "Máximo",     "Faltante", "ClaveSat"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < colCount)
      return QString::fromUtf8(kTitulos[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
  }

private:
  ArticulosTypes::TArticulosManager& manager_;
  int resaltado_ = 1;
};

// --- Construction --------------------------------------------------------------------------

inline QLabel* Etiqueta(const QString& texto, QWidget* parent) {
  return new QLabel(texto, parent);
}

inline QLineEdit* Edit(const QString& nombre, int largo, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(nombre);
  if (largo > 0)
    e->setMaxLength(largo);
  return e;
}

inline QComboBox* Combo(const QString& nombre, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(nombre);
  return c;
}

inline QPushButton* Boton(const QString& nombre, const QString& texto, QWidget* parent) {
  auto* b = new QPushButton(texto, parent);
  b->setObjectName(nombre);
  return b;
}

inline QTableView* Grid(const QString& nombre, QWidget* parent) {
  auto* g = new QTableView(parent);
  g->setObjectName(nombre);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab goes on to the next control, as from any other one; the arrows move in the list.
  g->setTabKeyNavigation(false);
  g->verticalHeader()->setVisible(false);
  g->verticalHeader()->setDefaultSectionSize(24);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// A radio group: a group box with one button per item, numbered in order.
inline QGroupBox* Radios(const QString& nombre, const QString& titulo, const QStringList& items, QButtonGroup*& grupo,
                  QWidget* parent, bool horizontal = false) {
  return ui::CreaGrupoOpciones(parent, {nombre, titulo, items, horizontal ? 0 : 1, nombre}, grupo);
}

inline void MarcaRadio(QButtonGroup* grupo, int i) {
  if (QAbstractButton* b = grupo->button(i))
    b->setChecked(true);
}

}  // namespace Articulos
