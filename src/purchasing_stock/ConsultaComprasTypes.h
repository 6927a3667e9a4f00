#pragma once
// The rows in which the purchase screens hold what they read back from the purchase tables
// for display: a purchase header (TCompraItem), a purchase line (TDetalleItem) and a payment
// of a purchase (TPagoItem). They are display records only: nothing is written back from
// them. Each property is a plain getter and a setter that only assigns; texts are stored as
// the code that fills them gives them (trimmed). A new row has empty texts, zero amounts and
// keys, and null dates.
//
// Namesake classes live in other units (the sales payment model's TPagoItem, the per-article
// purchase history's TCompraItem); outside this one name them with the unit:
// ConsultaComprasTypes::TCompraItem.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

namespace ConsultaComprasTypes {

using money::Currency;

// One purchase header (table compras, with its supplier from proveedores).
class TCompraItem {
public:
  QString Estatus() const { return FEstatus; }               // "A" active, "C" cancelled
  int Clave() const { return FClave; }                       // compras.clave
  Currency IEPS() const { return FIEPS; }
  Currency IVA() const { return FIVA; }
  Currency Subtotal() const { return FSubtotal; }            // total − (iva + ieps)
  QDateTime Fecha() const { return FFecha; }
  QString NombreProveedor() const { return FNombreProveedor; }
  Currency Total() const { return FTotal; }
  QString Documento() const { return FDocumento; }           // the supplier's document reference
  int Proveedor() const { return FProveedor; }
  int Caja() const { return FCaja; }
  QString RfcProveedor() const { return FRfcProveedor; }
  int Usario() const { return FUsario; }                     // the user who captured it
  QDateTime FechaCaptura() const { return FFechaCaptura; }   // fecha_cap

  void SetEstatus(const QString& Value) { FEstatus = Value; }
  void SetClave(int Value) { FClave = Value; }
  void SetIEPS(Currency Value) { FIEPS = Value; }
  void SetIVA(Currency Value) { FIVA = Value; }
  void SetSubtotal(Currency Value) { FSubtotal = Value; }
  void SetFecha(const QDateTime& Value) { FFecha = Value; }
  void SetNombreProveedor(const QString& Value) { FNombreProveedor = Value; }
  void SetTotal(Currency Value) { FTotal = Value; }
  void SetDocumento(const QString& Value) { FDocumento = Value; }
  void SetProveedor(int Value) { FProveedor = Value; }
  void SetCaja(int Value) { FCaja = Value; }
  void SetRfcProveedor(const QString& Value) { FRfcProveedor = Value; }
  void SetUsario(int Value) { FUsario = Value; }
  void SetFechaCaptura(const QDateTime& Value) { FFechaCaptura = Value; }

private:
  QString FEstatus;
  int FClave = 0;
  Currency FIEPS;
  Currency FIVA;
  Currency FSubtotal;
  QDateTime FFecha;
  QString FNombreProveedor;
  Currency FTotal;
  QString FDocumento;
  int FProveedor = 0;
  int FCaja = 0;
  QString FRfcProveedor;
  int FUsario = 0;
  QDateTime FFechaCaptura;
};

// One purchase line (table comprasdet).
class TDetalleItem {
public:
  Currency Costo() const { return FCosto; }
  Currency Importe() const { return FImporte; }              // cost × quantity less the line's discount
  QString Unidad() const { return FUnidad; }                 // the unit's name
  Currency Cantidad() const { return FCantidad; }
  QString Descripcion() const { return FDescripcion; }       // articulos.desc_larga
  int Orden() const { return FOrden; }

  void SetCosto(Currency Value) { FCosto = Value; }
  void SetImporte(Currency Value) { FImporte = Value; }
  void SetUnidad(const QString& Value) { FUnidad = Value; }
  void SetCantidad(Currency Value) { FCantidad = Value; }
  void SetDescripcion(const QString& Value) { FDescripcion = Value; }
  void SetOrden(int Value) { FOrden = Value; }

private:
  Currency FCosto;
  Currency FImporte;
  QString FUnidad;
  Currency FCantidad;
  QString FDescripcion;
  int FOrden = 0;
};

// One payment of a purchase (table compraspago).
class TPagoItem {
public:
  Currency Importe() const { return FImporte; }
  QString Nombre() const { return FNombre; }                 // the payment kind's name
  QString Referencia() const { return FReferencia; }

  void SetImporte(Currency Value) { FImporte = Value; }
  void SetNombre(const QString& Value) { FNombre = Value; }
  void SetReferencia(const QString& Value) { FReferencia = Value; }

private:
  Currency FImporte;
  QString FNombre;
  QString FReferencia;
};

// --- How the purchase lists show a header's status ----------------------------------------

// A purchase counts as active when its status begins with "A".
bool EsActiva(const QString& Estatus);
// "ACTIVA" for a status beginning "A", "CANCELADA" for one beginning "C", empty otherwise.
QString TextoEstatus(const QString& Estatus);

// --- The texts the purchase searches compare ----------------------------------------------

// The columns a typed search text is compared with (compras.documento, codigos.codigo,
// usuarios.nombre): a search box takes no more characters than its column holds, so what it
// shows is what is searched, and the engine is never handed a longer text, which it refuses.
constexpr int kLargoDocumento = 20;
constexpr int kLargoCodigo = 20;
constexpr int kLargoUsuario = 50;

} // namespace ConsultaComprasTypes
