#pragma once
// One row of table clientes as the customer search lists it.
#include <QDate>
#include <QString>

namespace ClientesBusqTypes {

class TClienteItem {
public:
  QString Credencial() const { return FCredencial; }
  QString RFC() const { return FRFC; }
  double Limite_Credito() const { return FLimite_Credito; }
  double Descuento() const { return FDescuento; }  // a percentage
  int Cliente() const { return FCliente; }         // clientes.clave
  QString Correo() const { return FCorreo; }
  int Precio() const { return FPrecio; }           // the customer's price level
  QDate Vencimiento() const { return FVencimiento; }  // null: no expiry stored
  QString Telefono() const { return FTelefono; }
  QString Nombre() const { return FNombre; }       // Nombre, or Empresa in company-name mode

  void SetCredencial(const QString& Value) { FCredencial = Value; }
  void SetRFC(const QString& Value) { FRFC = Value; }
  void SetLimite_Credito(double Value) { FLimite_Credito = Value; }
  void SetDescuento(double Value) { FDescuento = Value; }
  void SetCliente(int Value) { FCliente = Value; }
  void SetCorreo(const QString& Value) { FCorreo = Value; }
  void SetPrecio(int Value) { FPrecio = Value; }
  void SetVencimiento(const QDate& Value) { FVencimiento = Value; }
  void SetTelefono(const QString& Value) { FTelefono = Value; }
  void SetNombre(const QString& Value) { FNombre = Value; }

private:
  QString FCredencial;
  QString FRFC;
  double FLimite_Credito = 0;
  double FDescuento = 0;
  int FCliente = 0;
  QString FCorreo;
  int FPrecio = 0;
  QDate FVencimiento;
  QString FTelefono;
  QString FNombre;
};

} // namespace ClientesBusqTypes
