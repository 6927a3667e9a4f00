#pragma once
// The purchase search: a modal dialog in which the administrator looks for a stored purchase
// by optional filters (document, cash box, article, status, supplier, user, dates, payment
// kind), sees the headers with their amounts and status, and picks one.
//
//   BusquedaCompra::TfrmBusquedaCompra dlg(this);
//   if (dlg.ShowModal() == ui::mrOk) RecuperaFromCompraAnterior(dlg.GetCompra());
//
// A row is chosen only while its purchase is stored as the row shows it: one cancelled or
// removed by another register since the search (a modification cancels the purchase it
// replaces) is refused with a message, and the search runs again.
//
// The dialog only reads. Every typed or chosen text is bound as a parameter, and every column
// of the filters and the order is the purchase's own (compras, alias c), never the supplier's
// namesake columns. It keeps its position, order and direction in config.ini
// [BusquedaCompra].
#include "purchasing_stock/queries/ConsulCompra.h"
#include "platform/ui/DialogoBusqueda.h"
#include "purchasing_stock/ConsultaComprasTypes.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace db {
class TZConnection;
}

namespace BusquedaCompra {

using ConsultaComprasTypes::TCompraItem;

// The filters of one search; an empty optional is a filter not ticked.
struct TFiltros {
  std::optional<QString> Documento;                 // the document begins with this text
  std::optional<int> Caja;                          // the cash box
  std::optional<QString> Articulo;                  // a line is of the article with this code
  std::optional<QString> Estatus;                   // "A" or "C"
  std::optional<int> Proveedor;                     // the supplier's key (-1 matches none)
  std::optional<QString> Usuario;                   // part of the capturing user's name
  std::optional<std::pair<QDate, QDate>> Fechas;    // purchase dates, both included
  std::optional<QString> TipoPago;                  // a payment kind's name
};

// The entries of "Orden".
enum TOrden { orDocumento, orEstatus, orProveedor, orFecha };

// The search statement with :named parameters, in the filters' fixed order, then the order
// (Fecha orders by date and then time, both in the direction chosen).
QString SqlBusqueda(const TFiltros& Filtros, int Orden, bool Descendente);
// Runs it on Conexion and reads the rows (texts trimmed).
std::vector<std::unique_ptr<TCompraItem>> BuscaCompras(db::TZConnection& Conexion, const TFiltros& Filtros, int Orden,
                                                       bool Descendente);

// The result list; the rows own their items. Every cell of a row is painted by its status.
class TModeloCompras : public ui::TModeloFilas<TCompraItem> {
  Q_OBJECT
public:
  enum Columna { colCaja, colFecha, colRfc, colEstatus, colSubTotal, colIva, colIeps, colTotal, colDocumento,
                 colProveedor, colCount };
  explicit TModeloCompras(QObject* parent = nullptr) : TModeloFilas(colCount, parent) {}

  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

class TfrmBusquedaCompra : public ui::TDialogoBusqueda, public ConsulCompra::TCriteriosCompra {
  Q_OBJECT
public:
  explicit TfrmBusquedaCompra(QWidget* owner = nullptr);
  ~TfrmBusquedaCompra() override;

  int ShowModal();
  // The key (compras.clave) of the chosen purchase; 0 until one is chosen.
  int GetCompra() const { return iClave; }

  // The payment kinds and the suppliers of the filter lists; run at the first show.
  void InicializaModulo();
  void btnBuscarClick();
  void btnSeleccionarClick();
  void btnLimpiarClick();
  void btnCerrarClick();
  // The filters as ticked, typed and chosen now.
  TFiltros Filtros() const;
  const TModeloCompras* Modelo() const { return modelo_; }

  // The values config.ini gave at creation: only a changed one is written back.
  struct TSaveConfig {
    int Orden = 0;
    int PosX = 0;
    int PosY = 0;
  } SaveConfig;
  int iClave = 0;
  bool IsVisible = false;

  // --- Controls (object names as the fields; the criteria are TCriteriosCompra's) -------
  QDateEdit* dtInicio = nullptr;
  QLabel* lblAl = nullptr;
  QDateEdit* dtFinal = nullptr;
  QLineEdit* txtRegistros = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnSeleccionar = nullptr;
  QPushButton* btnLimpiar = nullptr;
  QPushButton* btnCerrar = nullptr;
  QLabel* pnlActiva = nullptr;
  QLabel* pnlCancelada = nullptr;
  QTreeView* lstCompras = nullptr;

private:
  void CreaControles();
  void FormCreate();
  void FormShow();
  void FormClose();
  // The supplier's key by its name, or -1 when there is none.
  int ClaveProveedor(const QString& Nombre) const;

  TModeloCompras* modelo_ = nullptr;
};

} // namespace BusquedaCompra
