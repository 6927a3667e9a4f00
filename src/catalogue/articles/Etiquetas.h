#pragma once
// Price and code labels of articles. The article window prints the price label of single
// articles (from its search tab, and after a save when the shop asks for it), keeps a list
// of articles waiting for labels (table Etiquetado) and prints the whole list as price labels
// or as code labels with a barcode.
//
// The printouts themselves (templates [Reportes] EtiquetaPrecio, EtiquetaPrecios and
// EtiquetaCodigos, printer checks and messages) and the print question belong to the later
// subsystems; these commands reach them through GanchosCatalogo.
#include <QList>
#include <QString>

class QWidget;

namespace Etiquetas {

// --- The article window's commands ---------------------------------------------------------

// The price label of one article with the shop's card commission (rezConsts::cComisionTarjeta).
void ImprimeEtiquetaArticulo(int Clave);
// "Imprimir Etiqueta de Precio": one price label per selected article, in the grid's order.
void ImprimeEtiquetasSeleccion(const QList<int>& Claves);
// After a successful save: when the shop asks for a label after every save
// (rezConsts::bImprimirEtiqueta), the print question "Desea imprimir la etiqueta de precio";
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
