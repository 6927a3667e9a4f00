#pragma once
// Past-ticket search by article: the cashier scans or types the code of an article a customer
// brings back (or finds the article by description) and gets the active documents of one type
// from the last eight days that still hold a returnable quantity of it.
//
//   BuscarTicket::TfrmBuscarTicket dlg(this);
//   dlg.Comprobante = QStringLiteral("T");   // document letter to search
//   dlg.ShowModal();
//   if (dlg.bSelec) { dlg.iTicket; dlg.GetNumCaja(); }
//
// The modal result means nothing ("Aceptar" closes with OK also with no row); test bSelec.
// The window keeps its position in config.ini [BuscarTicket].
#include "platform/ui/DialogoBusqueda.h"
#include "sales/screen/dialogs/BuscarTicketTypes.h"

#include <QDate>
#include <QDateTime>

class QLineEdit;
class QPushButton;
class QTreeView;

namespace BuscarTicket {

// The first day the search covers at the moment Ahora: eight calendar days before Ahora's own
// day, also when a change of daylight-saving time in those days made them an hour shorter or
// longer.
QDate PrimerDiaBusqueda(const QDateTime& Ahora);

// The grid: a hidden column, a blank strip, "Caja", "Ticket", "Fecha", "Hora", "Artículo",
// "Unidad", "Cantidad", "Total", "Cliente". The rows own their items.
class TTicketsModel : public ui::TModeloFilas<BuscarTicketTypes::TArticuloItem> {
  Q_OBJECT
public:
  enum Columna { colOculta, colBlanco, colCaja, colTicket, colFecha, colHora, colArticulo, colUnidad,
                 colCantidad, colTotal, colCliente, colCount };
  explicit TTicketsModel(QObject* parent = nullptr) : TModeloFilas(colCount, parent) {}

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
  QVariant Celda(const BuscarTicketTypes::TArticuloItem& item, int columna) const override;
  bool ADerecha(int columna) const override { return columna == colTotal; }
};

class TfrmBuscarTicket : public ui::TDialogoBusqueda {
  Q_OBJECT
public:
  explicit TfrmBuscarTicket(QWidget* owner = nullptr);

  int ShowModal();
  int GetNumCaja() const { return NumCaja; }
  QString GetCode() const { return sCodigo; }

  // Input: the one-letter document type to search.
  QString Comprobante;
  // Results.
  bool bSelec = false;
  int iTicket = 0;
  int NumCaja = 0;
  QString sCodigo;

  void FormCreate();
  void FormShow();
  void FormClose();
  void btnBuscarClick();
  void btnAceptarClick();
  void btnCancelarClick();
  void lstArticulosDblClick();
  void BuscaTickets();
  void BuscaPorDescripcion();

  QLineEdit* txtCodigo = nullptr;
  QLineEdit* txtDescripcion = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;
  QTreeView* lstArticulos = nullptr;
  const TTicketsModel* Modelo() const { return modelo_; }
  bool Letras() const { return bLetras; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void RecuperaConfig();
  void FocoCodigo();
  void Acepta(bool desdeGrid);

  TTicketsModel* modelo_ = nullptr;
  bool bLetras = false;
};

} // namespace BuscarTicket
