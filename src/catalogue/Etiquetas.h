#pragma once
// Price and code labels of articles. The article window prints the price label of single
// articles (from its search tab, and after a save when the shop asks for it), keeps a list
// of articles waiting for labels (table Etiquetado) and prints the whole list as price labels
// or as code labels with a barcode.
//
// The printouts come from report templates in the report folder ([Reportes] DirReportes):
// [Reportes] EtiquetaPrecio (one article; variables Articulo and Comision), EtiquetaPrecios
// and EtiquetaCodigos (the list). The program ships EtiquetaPrecio.fr3, EtiquetaPrecios.fr3
// and EtiquetaCodigos.fr3, used when the keys are not set.
#include "platform/money/Currency.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

namespace Etiquetas {

// --- The label printouts -------------------------------------------------------------------
// Each reads the printer choice ([Config] TipoPrinterEtiquetas: 0 with [Config] PrinterName,
// 1 with PrinterNameDocumentos) and the printer kind [Config] TipoPrinter; a kind "none" prints
// nothing. They print on the ticket printer (rezConsts::sPrinterTicketName).

// One price label of one article: previewed when [Ventas] PreviewEtiquetaPrecio is 0,
// printed without dialog when it is 1. A printer kind "none" ends it silently.
void ImprimeEtiquetaPrecio(int Articulo, money::Currency Comision);
// The price labels of the list, previewed with the print dialog on.
void ImprimeEtiquetaPrecio();
// The code labels of the list, previewed with the print dialog on.
void ImprimeEtiquetaCodigos();

// --- The print question --------------------------------------------------------------------

// "Impresión": one question and the buttons "Aceptar" (6) and "Cancelar" (2). It remembers
// its place in config.ini [DlgImpresion] Posx/Posy.
class TfrmImprimirDlg : public QDialog {
  Q_OBJECT
public:
  explicit TfrmImprimirDlg(QWidget* owner = nullptr);
  ~TfrmImprimirDlg() override;
  // Replaces the question ("Desea imprimir el Ticket de venta?").
  void SetCaption(const QString& aCaption);
  // Shows the dialog (through the dialog service): 6 for "Aceptar", 2 for "Cancelar".
  int ShowModal();

  QLabel* lblPregunta = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

protected:
  void done(int result) override;

private:
  QString FPosx, FPosy;
};

// --- The article window's commands ---------------------------------------------------------

// The price label of one article with the shop's card commission (rezConsts::cComisionTarjeta).
void ImprimeEtiquetaArticulo(int Clave);
// "Imprimir Etiqueta de Precio": one price label per selected article, in the grid's order.
void ImprimeEtiquetasSeleccion(const QList<int>& Claves);
// After a successful save: when the shop asks for a label after every save
// (rezConsts::bImprimirEtiqueta), the question "Desea imprimir la etiqueta de precio";
// "Aceptar" prints the saved article's price label.
void PreguntaEtiquetaGuardado(QWidget* owner, int Clave);
// "Agregar Articulos para Etiquetado": the selected articles join the list; one listed
// already is not listed twice.
void AgregaArticulosEtiquetado(const QList<int>& Claves);
// "Limpiar la lista de Etiquetado": asks, and on Yes empties the list. True when emptied.
bool LimpiaListaEtiquetado();
// "Imprime Etiquetas" and "Imprime Códigos": the list's printouts. Printing keeps the list.
void ImprimeEtiquetas();
void ImprimeCodigos();

} // namespace Etiquetas
