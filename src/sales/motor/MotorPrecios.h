#pragma once
// The pricing steps of the sales screen that read the database: quantity tiers
// (AplicaMultiPrecio), promotions (AplicaPromociones), the volume discount of a line
// (AplicaDescuentoVolumen), the ticket-total discount (AplicaDescuentoTotal, run by every
// CalculaTotales) and the stock check of a line with its warnings (VerificaExistencia).
// The sales screen owns one TMotorPrecios, sets its values from its settings and its ticket
// state, and calls these routines on its own thread; they never touch a widget: the stock
// warnings go through the dialog service, and the screen repaints the lines afterwards.
//
// The engine's queries are its own, on the connection it is given, prepared once and run
// with bound values.
#include "platform/money/Currency.h"
#include "sales/motor/PromotionGroups.h"
#include "sales/motor/VentasTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class TZConnection;
class TZQuery;
}

namespace ConfigVentas {
struct TConfigVentas;
}

namespace MotorPrecios {

using money::Currency;
using VentasTypes::TArticuloItem;
using VentasTypes::TVenta;

inline const QString kMsgSinDisponibilidad = QStringLiteral("Artículo sin disponibilidad en el almacén");
inline const QString kMsgMinimo = QStringLiteral("El artículo alcanzó la disponibilidad mínima del almacén");
inline const QString kMsgCantidadInformada =
    QStringLiteral("El artículo no tiene disponibilidad para la cantidad informada");
inline const QString kCaptionExistencia = QStringLiteral("Información");

class TMotorPrecios {
public:
  explicit TMotorPrecios(db::TZConnection* Conexion);
  ~TMotorPrecios();
  TMotorPrecios(const TMotorPrecios&) = delete;
  TMotorPrecios& operator=(const TMotorPrecios&) = delete;

  // --- Settings of the screen ---
  bool AutoPrecio = false;        // [REZ] AutoPrecio: quantity tiers on
  bool bRedondeo = false;         // [Config] Redondeo: bulk line amounts to halves
  bool bRedondeoTotal = false;    // [Config] RedondeoTotal: ticket total to halves
  bool bPromociones = false;      // [Config] Promociones: the promotion pass runs
  bool MsgBajoInventario = false; // [Config] MsgBajoInventario: the stock check runs
  QString sCantidadNegativa;      // config.cantidadnegativa: "N" forbids selling without stock
  int cveAlmacenTrabajo = 0;      // the working warehouse
  // Copies the values above from the screen's settings.
  void AplicaConfiguracion(const ConfigVentas::TConfigVentas& Config);

  // --- State of the current ticket ---
  bool FSinDescuento = false;     // "Eliminar descuentos" was used: no discount is computed
  Currency rDescuento;            // customer discount percentage of the screen
  // Set by VerificaExistencia: the caller drops the line's stored row.
  bool bEliminaArtSinExistencia = false;

  // The clock of the date and hour windows of promotions and discounts (tests set it).
  std::function<QDateTime()> Ahora = [] { return QDateTime::currentDateTime(); };

  // The sets of the last promotion pass.
  PromotionGroups::TPromotionContainer& PromotionContainer() { return FPromotionContainer; }

  // --- Line pricing ---
  // Card commission, discount and amount from the line's base price (no database).
  void AplicaPrecio(TArticuloItem& Item) const { VentasTypes::AplicaPrecio(Item, bRedondeo); }
  // With AutoPrecio, the unit price from the article's quantity tiers for its unit (not for a
  // line of a return that gives back a sold line: it keeps its sold price).
  void AplicaMultiPrecio(TArticuloItem& Item);
  void CalculaPrecioBase(TArticuloItem& Item) const { VentasTypes::CalculaPrecioBase(Item); }
  void CalculaImpuestos(TArticuloItem& Item) const { VentasTypes::CalculaImpuestos(Item); }
  // The price of one unit of an article, before tiers, discounts and commission: the unit's own
  // price (table precios); a unit without one (no row, or not above 0) holds its base units at
  // the article's first-level price (a box of 12 is 12 pieces, never the price of one).
  Currency PrecioUnidad(int Articulo, int Unidad);
  // The unit's own price (table precios), or none without a row or with none stored.
  std::optional<Currency> PrecioPropioUnidad(int Articulo, int Unidad);

  // --- Ticket ---
  // The promotion pass over every line of the ticket (the caller checks bPromociones); while
  // FSinDescuento is set no promotion applies and every line goes back to its own discount.
  void AplicaPromociones(TVenta& Venta);
  // The promotion's no-points mark (IsExcluido through IsExcluidoPromocion) put on a line the
  // pass finds a promotion for, and taken off one it finds none for; a line of a return that
  // gives back a sold line is left as the return made it.
  static void MarcaPromocion(TArticuloItem& Item);
  static void QuitaMarcaPromocion(TArticuloItem& Item);
  // The volume discount of a line: sets DescuentoFechas (0 when no row applies now) and
  // Descuento, not the prices. An amount off each unit is a percentage of the line's price
  // before card commission.
  void AplicaDescuentoVolumen(TArticuloItem& Item);
  // The ticket-total discount: sets Descuento of every line and prices them again. The lines of
  // a return keep the discount they were sold with.
  void AplicaDescuentoTotal(TVenta& Venta);
  // AplicaDescuentoTotal, then the totals to show.
  VentasTypes::TTotalesVenta CalculaTotales(TVenta& Venta);
  // The stock warnings of a line; may set bEliminaArtSinExistencia. A kit line is checked by
  // its components, whose stock its sale moves; a return, which puts stock back, is not checked.
  void VerificaExistencia(TVenta& Venta, TArticuloItem& Item);

  // One change of the ticket, such as a scan, that prices the same line more than once (the
  // check that the new line fits the ticket, then the line itself): while one of these lives,
  // the quantity tiers of an article's unit and the volume discount of the same article,
  // groups, quantity and day are read from the database once and answered from that reading
  // again. The screen opens one around the change; outside one every call reads.
  class TUnCambio {
  public:
    explicit TUnCambio(TMotorPrecios& Motor) : FMotor(Motor) { ++FMotor.FCambios; }
    ~TUnCambio() {
      if (--FMotor.FCambios == 0) FMotor.OlvidaLecturas();
    }
    TUnCambio(const TUnCambio&) = delete;
    TUnCambio& operator=(const TUnCambio&) = delete;

  private:
    TMotorPrecios& FMotor;
  };

  // The quantity of the article that the ticket takes, in base units: every line of that
  // article, each converted by the equivalence factor of its unit, and what every kit line
  // takes of it as a component (the kit's quantity times the component's, as its sale moves).
  Currency CantidadEnTicket(const TVenta& Venta, int Articulo);
  // The line's quantity in base units (equivalencias.cantidad_base of its unit; 1 for the
  // base unit or a unit without a row).
  Currency CantidadBase(const TArticuloItem& Item);

private:
  db::TZQuery& Consulta(std::unique_ptr<db::TZQuery>& q, const QString& sql);
  // equivalencias.cantidad_base of the article's unit, or none without a row.
  std::optional<Currency> CantidadBaseUnidad(int Articulo, int Unidad);
  // The components of a kit as stored now, each with its quantity in one kit.
  std::vector<std::pair<int, Currency>> Componentes(int Kit);
  // The article's stock and minimum in the working warehouse and whether it controls stock.
  struct TExistencia {
    Currency existencia, minimo;
    bool controla = false;
  };
  TExistencia Existencia(int Articulo);
  // The discount a line has without a ticket-total discount: the larger of the cashier's (or
  // promotion's) discount and the volume discount, or the customer discount for lines that
  // take automatic discounts when it beats both.
  Currency DescuentoPropio(const TArticuloItem& Item) const;

  // What one change of the ticket has read (TUnCambio).
  struct TTramo {
    Currency precio, minimo, maximo;
    int orden = 0;
  };
  struct TTramosLeidos {
    int articulo = 0, unidad = 0;
    bool hay = false;                 // the unit has quantity tiers
    std::vector<TTramo> tramos;       // in their order
  };
  struct TVolumenLeido {
    int articulo = 0, departamento = 0, categoria = 0;
    Currency cantidad;
    QDate hoy;
    int cuenta = 0;
    Currency porcentaje, importe;
  };
  void OlvidaLecturas() {
    FTramosLeidos.clear();
    FVolumenLeido.clear();
  }
  int FCambios = 0;
  std::vector<TTramosLeidos> FTramosLeidos;
  std::vector<TVolumenLeido> FVolumenLeido;

  db::TZConnection* FConexion;
  PromotionGroups::TPromotionContainer FPromotionContainer;
  std::unique_ptr<db::TZQuery> FQryMultiPrecio, FQryMultiPrecioDet, FQryPromociones, FQryVolumen, FQryTotal,
      FQryExistencia, FQryFactor, FQryJuego, FQryPrecioUnidad, FQryPrecio1;
};

} // namespace MotorPrecios
