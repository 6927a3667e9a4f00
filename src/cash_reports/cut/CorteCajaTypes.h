#pragma once
// The rows of the cash cut's detail lists and of the list of stored cuts, and the list model
// that owns them. The cut's item threads create rows through the main thread (see
// CteThreadUnit); the windows show a list in a QTreeView.
#include "platform/money/Currency.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace CorteCajaTypes {

// "$" and the amount with two decimals right-aligned in eight characters: the amount labels
// of the cut windows and the "Importe" cells of the detail lists.
QString TextoImporte(money::Currency importe);
QString TextoImporte(double importe);
// The count's difference as its box shows it: to the cent, rounded half away from zero as
// every amount is shown ("-25.13" for -25.1266, "0.00" for -0.0049).
QString TextoDiferencia(money::Currency diferencia);

// The zero date-time (30/12/1899 00:00:00): the start of a cash box's first cut, which has no
// earlier cut to start from.
QDateTime FechaCero();
bool EsFechaCero(const QDateTime& fecha);
// How the start of a cut is shown and printed: "dd/mm/yyyy hh:nn:ss", or kSinCorteAnterior
// for the zero date-time.
inline const QString kSinCorteAnterior = QStringLiteral("Sin corte anterior");
QString TextoInicioCorte(const QDateTime& fecha);

// A row of a list: the text of each of its columns.
class TRenglonCorte {
public:
  virtual ~TRenglonCorte() = default;
  virtual QString Columna(int columna) const = 0;
  // The row's background, invalid for the view's own.
  virtual QVariant Fondo() const { return {}; }
};

class TClienteItem : public TRenglonCorte {
public:
  money::Currency Importe() const { return FImporte; }
  void setImporte(money::Currency v) { FImporte = v; }
  QString Nombre() const { return FNombre; }
  void setNombre(const QString& v) { FNombre = v; }
  QString TipoPago() const { return FTipoPago; }
  void setTipoPago(const QString& v) { FTipoPago = v; }
  // "Cliente", "Importe", "Tipo de Pago".
  QString Columna(int columna) const override;

private:
  money::Currency FImporte;
  QString FNombre;
  QString FTipoPago;
};

class TSaldoClienteItem : public TRenglonCorte {
public:
  QString NombreCliente() const { return FNombreCliente; }
  void setNombreCliente(const QString& v) { FNombreCliente = v; }
  double Importe() const { return FImporte; }
  void setImporte(double v) { FImporte = v; }
  QString ModoPago() const { return FModoPago; }
  void setModoPago(const QString& v) { FModoPago = v; }
  QString TipoPago() const { return FTipoPago; }
  void setTipoPago(const QString& v) { FTipoPago = v; }
  int CveCliente() const { return FCveCliente; }
  void setCveCliente(int v) { FCveCliente = v; }
  // "Cliente", "Importe", "Tipo de Pago" (the payment-kind key).
  QString Columna(int columna) const override;

private:
  QString FNombreCliente;
  double FImporte = 0;
  QString FModoPago;
  QString FTipoPago;
  int FCveCliente = 0;
};

class TProveedorItem : public TRenglonCorte {
public:
  double Importe() const { return FImporte; }
  void setImporte(double v) { FImporte = v; }
  QString Nombre() const { return FNombre; }
  void setNombre(const QString& v) { FNombre = v; }
  // 0 a cash purchase, 1 a payment on a supplier account.
  int Tipo() const { return FTipo; }
  void setTipo(int v) { FTipo = v; }
  // "Proveedor", "Importe".
  QString Columna(int columna) const override;
  // Account payments stand out in $0099A7F7.
  QVariant Fondo() const override;

private:
  double FImporte = 0;
  QString FNombre;
  int FTipo = 0;
};

class TGastoItem : public TRenglonCorte {
public:
  money::Currency Importe() const { return FImporte; }
  void setImporte(money::Currency v) { FImporte = v; }
  QString Nombre() const { return FNombre; }
  void setNombre(const QString& v) { FNombre = v; }
  int Tipo() const { return FTipo; }
  void setTipo(int v) { FTipo = v; }
  // "Gasto", "Importe".
  QString Columna(int columna) const override;

private:
  money::Currency FImporte;
  QString FNombre;
  int FTipo = 0;
};

class TRetiroItem : public TRenglonCorte {
public:
  money::Currency Importe() const { return FImporte; }
  void setImporte(money::Currency v) { FImporte = v; }
  QString NombreUsuario() const { return FNombreUsuario; }
  void setNombreUsuario(const QString& v) { FNombreUsuario = v; }
  // "Usuario", "Importe".
  QString Columna(int columna) const override;

private:
  money::Currency FImporte;
  QString FNombreUsuario;
};

class TCorteItem : public TRenglonCorte {
public:
  QDateTime Hora() const { return FHora; }
  void setHora(const QDateTime& v) { FHora = v; }
  QString Usuario() const { return FUsuario; }
  void setUsuario(const QString& v) { FUsuario = v; }
  QString Caja() const { return FCaja; }
  void setCaja(const QString& v) { FCaja = v; }
  QDateTime FechaFinal() const { return FFechaFinal; }
  void setFechaFinal(const QDateTime& v) { FFechaFinal = v; }
  QDateTime FechaInicial() const { return FFechaInicial; }
  void setFechaInicial(const QDateTime& v) { FFechaInicial = v; }
  QDateTime Fecha() const { return FFecha; }
  void setFecha(const QDateTime& v) { FFecha = v; }
  // "Caja", "Fecha Inicial", "Fecha Final", "Usuario"; dates as "dd/mm/yyyy hh:nn:ss" (the
  // start of a box's first cut as kSinCorteAnterior).
  QString Columna(int columna) const override;

private:
  QDateTime FHora;
  QString FUsuario;
  QString FCaja;
  QDateTime FFechaFinal;
  QDateTime FFechaInicial;
  QDateTime FFecha;
};

// Which list a model shows: it fixes the column captions.
enum TTipoLista {
  tlClientes,         // lstClientes: "Cliente", "Importe", "Tipo de Pago"
  tlProveedores,      // lstProveedores: "Proveedor", "Importe"
  tlRetiros,          // lstRetiros: "Usuario", "Importe"
  tlAbonosApartados,  // lstAbonosApartados: "Cliente", "Importe", "Tipo de Pago"
  tlGastos,           // lstGastos: "Gasto", "Importe"
  tlRetirosTarjeta,   // lstRetirosTarjeta: "Usuario", "Importe"
  tlCortes            // lstCortes: "Caja", "Fecha Inicial", "Fecha Final", "Usuario"
};

QStringList Encabezados(TTipoLista tipo);

// A detail list: owns its rows and frees each one when it is removed. Main thread only.
class TListaDetalle : public QAbstractTableModel {
public:
  explicit TListaDetalle(TTipoLista tipo, QObject* parent = nullptr);
  ~TListaDetalle() override;

  TTipoLista Tipo() const { return tipo_; }
  void Agrega(std::unique_ptr<TRenglonCorte> renglon);
  void Limpia();
  int Count() const { return int(renglones_.size()); }
  TRenglonCorte* Renglon(int fila) const;
  // The row as its class, nullptr when it is another class or out of range.
  template <class T>
  T* Item(int fila) const { return dynamic_cast<T*>(Renglon(fila)); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  TTipoLista tipo_;
  QStringList encabezados_;
  std::vector<std::unique_ptr<TRenglonCorte>> renglones_;
};

} // namespace CorteCajaTypes
