#pragma once
// One row of the past-ticket search: a saved document line that still holds a returnable
// quantity of the article searched for. Namesake classes live in other units; outside this one
// name it BuscarTicketTypes::TArticuloItem.
#include "platform/money/Currency.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace BuscarTicketTypes {

class TArticuloItem {
public:
  QString NombreUnidad() const { return FNombreUnidad; }
  int Clave() const { return FClave; }
  QString NombreCliente() const { return FNombreCliente; }
  QTime Hora() const { return FHora; }
  int ClaveUnidad() const { return FClaveUnidad; }
  QString Codigo() const { return FCodigo; }
  QDate Fecha() const { return FFecha; }
  money::Currency Total() const { return FTotal; }
  QString Articulo() const { return FArticulo; }
  int Ticket() const { return FTicket; }
  // The quantity that can still be returned: sold less already returned.
  money::Currency Cantidad() const { return FCantidad; }
  int Caja() const { return FCaja; }

  void SetNombreUnidad(const QString& Value) { FNombreUnidad = Value; }
  void SetClave(int Value) { FClave = Value; }
  void SetNombreCliente(const QString& Value) { FNombreCliente = Value; }
  void SetHora(const QTime& Value) { FHora = Value; }
  void SetClaveUnidad(int Value) { FClaveUnidad = Value; }
  void SetCodigo(const QString& Value) { FCodigo = Value; }
  void SetFecha(const QDate& Value) { FFecha = Value; }
  void SetTotal(money::Currency Value) { FTotal = Value; }
  void SetArticulo(const QString& Value) { FArticulo = Value; }
  void SetTicket(int Value) { FTicket = Value; }
  void SetCantidad(money::Currency Value) { FCantidad = Value; }
  void SetCaja(int Value) { FCaja = Value; }

private:
  QString FNombreUnidad;
  int FClave = 0;
  QString FNombreCliente;
  QTime FHora;
  int FClaveUnidad = 0;
  QString FCodigo;
  QDate FFecha;
  money::Currency FTotal;
  QString FArticulo;
  int FTicket = 0;
  money::Currency FCantidad;
  int FCaja = 0;
};

} // namespace BuscarTicketTypes
