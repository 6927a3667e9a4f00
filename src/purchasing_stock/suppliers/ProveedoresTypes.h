#pragma once
// One row of the supplier catalogue's search list: a supplier of table proveedores as the
// list and the data tab show it. A class of its own, unrelated to the namesakes of other
// units; outside this one name it ProveedoresTypes::TProveedorItem.
#include <QDateTime>
#include <QString>

namespace ProveedoresTypes {

class TProveedorItem {
public:
  int Clave() const { return FClave; }
  void SetClave(int Value) { FClave = Value; }
  const QString& Encargado() const { return FEncargado; }
  void SetEncargado(const QString& Value) { FEncargado = Value; }
  const QString& CP() const { return FCP; }
  void SetCP(const QString& Value) { FCP = Value; }
  const QString& Colonia() const { return FColonia; }
  void SetColonia(const QString& Value) { FColonia = Value; }
  const QString& Fax() const { return FFax; }
  void SetFax(const QString& Value) { FFax = Value; }
  const QString& Localidad() const { return FLocalidad; }
  void SetLocalidad(const QString& Value) { FLocalidad = Value; }
  const QString& RFC() const { return FRFC; }
  void SetRFC(const QString& Value) { FRFC = Value; }
  const QString& Calle() const { return FCalle; }
  void SetCalle(const QString& Value) { FCalle = Value; }
  const QDateTime& FechaUMov() const { return FFechaUMov; }
  void SetFechaUMov(const QDateTime& Value) { FFechaUMov = Value; }
  // Key of the supplier's categorias row; 0 when it has none.
  int Categoria() const { return FCategoria; }
  void SetCategoria(int Value) { FCategoria = Value; }
  const QDateTime& FechaCaptura() const { return FFechaCaptura; }
  void SetFechaCaptura(const QDateTime& Value) { FFechaCaptura = Value; }
  const QString& Telefono() const { return FTelefono; }
  void SetTelefono(const QString& Value) { FTelefono = Value; }
  const QString& NombreFiscal() const { return FNombreFiscal; }
  void SetNombreFiscal(const QString& Value) { FNombreFiscal = Value; }
  const QString& Nombre() const { return FNombre; }
  void SetNombre(const QString& Value) { FNombre = Value; }
  const QString& eCorreo() const { return FeCorreo; }
  void SeteCorreo(const QString& Value) { FeCorreo = Value; }
  const QString& Estado() const { return FEstado; }
  void SetEstado(const QString& Value) { FEstado = Value; }
  const QString& Guid() const { return FGuid; }
  void SetGuid(const QString& Value) { FGuid = Value; }

private:
  int FClave = 0;
  QString FEncargado;
  QString FCP;
  QString FColonia;
  QString FFax;
  QString FLocalidad;
  QString FRFC;
  QString FCalle;
  QDateTime FFechaUMov;
  int FCategoria = 0;
  QDateTime FFechaCaptura;
  QString FTelefono;
  QString FNombreFiscal;
  QString FNombre;
  QString FeCorreo;
  QString FEstado;
  QString FGuid;
};

// The data of one list row, as the window keeps the last one chosen.
struct TProveedoresData {
  TProveedorItem ProveedorItem;
};

} // namespace ProveedoresTypes
