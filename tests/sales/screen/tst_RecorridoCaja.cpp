// A cashier's random walk through the sales screen, drawn from a seed: codes scanned plain, with
// a quantity, weighed or by their box code, quantities, hand-typed prices, price levels (the
// level box and "Lista de Precios"), units, promotion articles (by article, by category, by
// quantity tiers), manual discounts and their removal, the sale at cost, the card-payment
// switch, the photocopy service, customers (search, credential, loyalty card) put on and taken
// off, lines deleted, returns of the walk's own sales (loaded with F4 or copied with Ctrl+C),
// payments of every kind, notes, quotations, orders and layaways, and the tax recompute of a
// stored sale in the reprint window.
// After every step the ticket must add up: its total is the sum of its lines, subtotal and
// taxes make the total within the cut of each line, every line's taxes follow its current net
// price, no line keeps a discount nobody gives any more, and the open-ticket rows hold the
// ticket. After every payment the stored sale must be what the screen showed: header, lines,
// tax rows, payments and change, stock, the sold lines a return gives back, no open ticket left;
// each stored line's taxes are those of its net price, and the customers' balances and credit,
// the loyalty cards' points or electronic money and the layaways' payments are what the
// walker's own sales and payments left them.
//
// The walker also keeps the drawer a cashier holds: the pesos, dollars and vouchers handed over
// and back at every payment, return, withdrawal, deposit and card cash-out. Every few hundred
// steps, and at the end, the cut is made with the cut window, counted as that drawer (notes and
// coins down to the half peso, the dollars in their own box): its difference is what the count
// left out, its dollar and voucher lines are the walker's, its drawer total the walker's pesos
// plus the dollars at the rate they were taken at, and the withdrawal watcher's drawer the same.
// The drawer then goes to the safe and the next cut starts from nothing.
//
// CI walks seed 20261213; TOLVAR_SEMILLA=<n> walks another one. Every failure names the seed and
// the step, so the same walk runs again up to it.
#include "support/ComandosVentas.h"
#include "support/CorteContado.h"
#include "support/CuadreTicket.h"
#include "support/PantallaVentas.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"
#include "support/VentasGuardadas.h"

#include "cash_reports/cut/CorteCaja.h"
#include "cash_reports/cut/CorteCajaTypes.h"
#include "cash_reports/cut/CorteLote.h"
#include "cash_reports/CteThreadUnit.h"
#include "cash_reports/documents/Reimprimir.h"
#include "cash_reports/documents/ReimprimirTypes.h"
#include "cash_reports/cut/Retiros.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "core/dialogs/EntradaEfectivo.h"
#include "core/data/FixedConnPool.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/EditImporte.h"
#include "platform/ui/Formats.h"
#include "sales/screen/dialogs/Cambio.h"
#include "sales/ClientesBusq.h"
#include "sales/screen/dialogs/Pago.h"
#include "sales/screen/dialogs/VentaRecupera.h"
#include "sales/screen/dialogs/VentaRecupera.h"
#include "sales/screen/VentasRejilla.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

using money::Currency;
using money::RoundingMode;
using ui::DialogTester;
using Ventas::TfrmVentas;
using VentasTypes::TArticuloItem;
using VentasTypes::TVenta;

namespace {

constexpr quint32 kSemillaCI = 20261213;
constexpr int kPasos = 1000;
constexpr int kPasosCorte = 250;   // a cut every so many steps, and one at the end

const QString kDevolucion = QStringLiteral("DEVOLUCION");
const QString kEfectivo = QStringLiteral("EFECTIVO");
const QString kDolares = QStringLiteral("DOLARES");
const QString kCredito = QStringLiteral("CREDITO");
const QString kNota = QStringLiteral("NOTA DE CREDITO");

quint32 SemillaDelRecorrido()
{
  bool ok = false;
  const quint32 s = qEnvironmentVariable("TOLVAR_SEMILLA").toUInt(&ok);
  return ok ? s : kSemillaCI;
}

db::TZConnection& Base() { return dm::dmDatos->sqlBase; }

// The first column of the first row as money (0 when there is none).
Currency Dinero(const QString& sql, const QVariantMap& p = {})
{
  db::TSql s(Base(), sql);
  for (auto it = p.begin(); it != p.end(); ++it)
    s.p(it.key(), it.value());
  db::TZQuery& q = s.Abre();
  return q.Eof() || q.Fields(0).IsNull() ? Currency() : q.Fields(0).AsCurrency();
}

// The shop's half pesos: a fraction below .25 is dropped, up to .75 gives .50, from .75 the next
// whole peso.
Currency AMedios(Currency c)
{
  const int64_t entero = c.raw() / 10000 * 10000;
  const int64_t resto = c.raw() - entero;
  return Currency::fromRaw(resto < 2500 ? entero : resto < 7500 ? entero + 5000 : entero + 10000);
}

// Two decimals as typed at the till ("123.50").
QString Teclea2(Currency c)
{
  const int64_t centavos = c.raw() / 100;
  return QStringLiteral("%1.%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
}
// Three decimals, for weights and bulk quantities.
QString Teclea3(Currency c)
{
  const int64_t milesimas = c.raw() / 10;
  return QStringLiteral("%1.%2").arg(milesimas / 1000).arg(milesimas % 1000, 3, 10, QLatin1Char('0'));
}

// The offscreen platform notes on every dialog shown that it cannot pass size hints on; the
// walk shows hundreds of dialogs, and the notes would bury a failure's line.
QtMessageHandler gAvisos = nullptr;
void FiltraAvisos(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto)
{
  if (tipo != QtWarningMsg || !texto.contains(QLatin1String("propagateSizeHints")))
    gAvisos(tipo, contexto, texto);
}

void Reemplaza(QLineEdit* e, const QString& texto)
{
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  fakes::Teclea(e, texto);
}

// A code the cashier may scan.
struct TCodigo {
  QString codigo;
  int articulo = 0;
  int tipo = 3;       // 0 bulk, 1 kit, 2 service, 3 normal
  int unidad = 0;     // the unit the code sells in
};

// A customer of the demo shop as the walk left it.
struct TCliente {
  int clave = 0;
  QString nombre;
  QString credencial;
  Currency descuento;   // given only while the credential is valid
  bool vigente = false;
};

// A line of a sale being given back: the sold line and what is left of it.
struct TVendido {
  int orden = 0;
  int articulo = 0;
  Currency restante;
  Currency descuento;
};

// One payment as the cashier made it in the payment dialog.
struct TPagoPlan {
  TPagoPlan(const QString& tipo_, const QString& importe_ = {}, const QString& referencia_ = {}, const QString& nota_ = {},
            Currency importeNota_ = {})
      : tipo(tipo_), importe(importe_), referencia(referencia_), nota(nota_), importeNota(importeNota_) {}
  QString tipo;
  QString importe;       // typed; empty: the amount the dialog offers
  QString referencia;
  QString nota;          // credit note number
  Currency importeNota;
};
struct TPagoHecho {
  QString tipo;
  Currency entregado;    // what the amount box held on "Aceptar"
};

// What the screen showed just before a payment.
struct TFoto {
  int ventaAnterior = 0;
  int ticket = 0;
  bool devolucion = false;
  int ventaRef = 0;
  int cliente = 0;
  Currency rTotal, rSubtotal, rIva, rIeps;
  QString comprobante;     // the document's letter
  int tarjeta = 0;         // the loyalty card's key
  Currency excluido;       // the lines kept out of electronic money
  struct TLinea {
    int articulo, unidad, ordenVendida;
    QString descripcion;
    Currency cantidad, precio;
  };
  std::vector<TLinea> lineas;
  std::map<int, Currency> existencia;         // article -> stock before
  std::map<int, Currency> movimiento;         // article -> expected change
  std::map<int, Currency> devueltoAntes;      // sold orden -> ventasdet.devolucion before
  Currency saldoAntes;
  Currency abonado;        // a return: what of its total goes to what is owed on the sale
};

} // namespace

// The walker: the screen, the seed's draws, what the walk knows the ticket should hold.
class TCajero {
public:
  TCajero(testenv::ProgramFolder& folder, quint32 semilla) : folder_(folder), semilla_(semilla), azar_(semilla) {}

  void Prepara();
  void Camina(int pasos);
  QString Resumen() const;

private:
  // --- draws
  int Azar(int n) { return n <= 1 ? 0 : int(azar_.bounded(n)); }
  bool Una(int de) { return Azar(de) == 0; }
  template <class T> const T& Elige(const std::vector<T>& v) { return v[size_t(Azar(int(v.size())))]; }

  QString Donde() const;
  TVenta& Ticket() const { return *frm_->CurrentTicket; }
  bool EnDevolucion() const { return frm_->txtComprobante->text() == kDevolucion; }
  void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
  void Enfoca(int fila);
  int FilaAlAzar() { return Azar(Ticket().Count()); }

  // --- steps of a sale
  void Escanea(const TCodigo& c, Currency cantidad, bool conPrefijo);
  void PasoEscanea();
  void PasoCantidadPrefijo();
  void PasoPeso();
  void PasoCantidad();
  void PasoPrecio();
  void PasoNivel();
  void PasoUnidad();
  void PasoPromocion();
  void PasoServicio();
  void PasoClienteBusqueda();
  void PasoCredencial();
  void PasoQuitaCliente();
  void PasoTarjeta();
  void PasoQuitaTarjeta();
  void PasoElimina();
  void PasoDevolucion();
  void PasoPaga();
  void PasoListaPrecios();
  void PasoDescuento();
  void PasoEliminaDescuentos();
  void PasoAlCosto();
  void PasoComisionTarjeta();
  void PasoDocumento();
  void PasoRecalculaImpuestos();
  // --- steps of a return
  void PasoCantidadDevuelta();
  void PasoCopiaDevolucion();
  void PasoGuardaDevolucion();
  void PasoCancelaTicket();
  // --- the drawer
  void PasoMovimientoCaja();
  void PasoCancelaVenta();
  void PasoReabre();
  void VerificaHistorial(const std::vector<int>& articulos);
  void Responde(const QString& caja, Currency importe);
  void PasoCorte();

  void TomaFoto(TFoto& f);
  void Paga(TFoto& f, const std::vector<TPagoPlan>& plan);
  void CargaVendidos(int venta);
  Currency PrecioDeNivel(const TArticuloItem& r, int nivel);
  void VerificaNivel(const TArticuloItem& r, int nivel);
  void FijaCliente(const TCliente* c);

  // --- checks
  void VerificaInvariantes();
  void VerificaVentaGuardada(const TFoto& f, const std::vector<TPagoHecho>& hechos, Currency cambioMostrado);
  void VerificaCuentas(int venta);

  testenv::ProgramFolder& folder_;
  const quint32 semilla_;
  QRandomGenerator azar_;
  const bool traza_ = qEnvironmentVariableIsSet("TOLVAR_TRAZA");   // every step printed, for a replay
  std::unique_ptr<TfrmVentas> frm_;
  int paso_ = 0;
  QString accion_;
  QStringList historia_;
  QStringList erroresEsperados_;   // error boxes the step may show

  bool redondeo_ = false, redondeoTotal_ = false;
  int almacen_ = 0;
  int pagoDef_ = 0;
  Currency tipoCambio_;
  Currency descuentoTicket_;       // the ticket-total discount row's percentage
  std::map<QString, int> tiposPago_;
  std::map<QString, QString> modos_;   // payment kind -> its mode
  int eleccion_ = 0;                  // [Extra] Choice: 0 points, 1 electronic money
  Currency comision_;                 // the card-payment commission, in percent
  Currency anticipo_;                 // a layaway's advance, in percent of its total
  std::vector<TCodigo> normales_, granel_, kits_, servicios_, cajas_, promocion_;
  std::vector<TCliente> clientes_;
  std::vector<QString> tarjetas_;
  int siguienteNota_ = 7001;

  // What the ticket should hold.
  int clienteEsperado_ = 0;
  Currency descuentoEsperado_;
  int ventaDevuelta_ = 0;
  std::vector<TVendido> vendidos_;   // for a return: the sold line of each ticket line

  // The drawer the cashier holds since the last cut.
  Currency cajonPesos_, cajonDolares_, cajonVales_;
  // What each sale of this cut paid in cash, dollars and vouchers (change taken off), for the
  // sales a cancellation may give back whole: paid in those and by card only.
  // A cancellation also takes back what the sale earned on its loyalty card.
  struct TEfecto {
    Currency pesos, dolares, vales;
    int tarjeta = 0;
    Currency ganado;
  };
  std::map<int, TEfecto> efectos_;
  // What each sale earned on its loyalty card, for its returns: they take it back in the share
  // of the sale's total they return, down to what the card holds.
  struct TGanadoVenta {
    int tarjeta = 0;
    Currency ganado, total, devuelto, quitado;
    // Electronic money is earned on cash: the cash the sale took, and what its returns handed
    // back in cash (their totals less what went to the sale's debt).
    Currency contado, efectivoDevuelto;
  };
  std::map<int, TGanadoVenta> ganados_;
  // The customers' money as the walker handed it over: balance in favour, credit owed, the
  // loyalty cards' points or electronic money, and what each layaway was paid.
  std::map<int, Currency> saldos_, creditos_, tarjetasSaldo_;
  std::map<int, Currency> apartados_;   // sale -> paid
  std::map<int, Currency> fiado_;       // sale -> what is still owed on it on credit
  QDateTime ultimoCorte_;

  // For the closing line.
  int ventas_ = 0, devoluciones_ = 0, lineasMax_ = 0, cortes_ = 0, movimientosCaja_ = 0, cancelaciones_ = 0;
  std::map<QString, int> usados_;
};

QString TCajero::Donde() const
{
  return QStringLiteral("semilla %1, paso %2 (%3) [antes: %4]")
      .arg(semilla_)
      .arg(paso_)
      .arg(accion_, historia_.mid(qMax(0, historia_.size() - 6)).join(QStringLiteral("; ")));
}

// --- Set-up --------------------------------------------------------------------------------------

void TCajero::Prepara()
{
  // The shop's settings of this walk: rounding and the kind of loyalty money come from the seed.
  redondeo_ = Una(2);
  redondeoTotal_ = Una(2);
  ini::TIniFile ini(folder_.file(QStringLiteral("config.ini")));
  ini.WriteString(QStringLiteral("Config"), QStringLiteral("Promociones"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("Config"), QStringLiteral("Redondeo"), redondeo_ ? QStringLiteral("1") : QStringLiteral("0"));
  ini.WriteString(QStringLiteral("Config"), QStringLiteral("RedondeoTotal"),
                  redondeoTotal_ ? QStringLiteral("1") : QStringLiteral("0"));
  ini.WriteString(QStringLiteral("Config"), QStringLiteral("MsgCredencialVencida"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("REZ"), QStringLiteral("PesoManual"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio3Active"), QStringLiteral("1"));
  for (const auto& [clave, valor] : {std::pair{"PuntosPromocion", "1"}, std::pair{"IDCard", "99"}, std::pair{"From1", "100"},
                                     std::pair{"To1", "199"}, std::pair{"PPesos", "10"}, std::pair{"PPuntos", "1"}})
    ini.WriteString(QStringLiteral("Extra"), QString::fromLatin1(clave), QString::fromLatin1(valor));
  eleccion_ = Azar(2);
  ini.WriteString(QStringLiteral("Extra"), QStringLiteral("Choice"), QString::number(eleccion_));
  // Card payments carry a 3 % commission on every line while the switch (Ctrl+F12) is on.
  comision_ = Currency(3);
  ini.WriteString(QStringLiteral("Config"), QStringLiteral("EnableComisionTarjeta"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("Config"), QStringLiteral("ComisionTarjeta"), QStringLiteral("3"));
  ini.WriteString(QStringLiteral("Config"), QStringLiteral("TipoCobroComision"), QStringLiteral("0"));
  rezConsts::bEnableComisionTarjeta = true;
  rezConsts::cComisionTarjeta = comision_;
  rezConsts::iTipoCobroComision = 0;
  // Hand-typed prices (F3) and a counter scale whose weights the walk hands to the screen.
  rezConsts::bTipoPrecioM = true;
  rezConsts::bTipoPrecioL = false;
  rezConsts::bBascula = true;
  rezConsts::oBascula = nullptr;

  // The codes: every active article by its main code, the box and pack codes, the promotions.
  {
    db::TSql s(Base(), QStringLiteral("SELECT a.clave, o.codigo, a.tipo, a.unidade FROM articulos a "
                                      "JOIN codigos o ON o.articulo = a.clave "
                                      "WHERE a.estatus = 'A' AND o.tipo = 'P' ORDER BY a.clave"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      TCodigo c{q.Fields(1).AsString().trimmed(), q.Fields(0).AsInteger(), q.Fields(2).AsInteger(), q.Fields(3).AsInteger()};
      (c.tipo == 0 ? granel_ : c.tipo == 1 ? kits_ : c.tipo == 2 ? servicios_ : normales_).push_back(c);
    }
    db::TSql e(Base(), QStringLiteral("SELECT e.codigo, e.articulo, e.unidad_equi FROM equivalencias e "
                                      "WHERE e.codigo IS NOT NULL ORDER BY e.codigo"));
    for (db::TZQuery& q = e.Abre(); !q.Eof(); q.Next())
      cajas_.push_back({q.Fields(0).AsString().trimmed(), q.Fields(1).AsInteger(), 3, q.Fields(2).AsInteger()});
  }
  QVERIFY2(!normales_.empty() && !granel_.empty() && !cajas_.empty() && !servicios_.empty(), "catálogo de demostración vacío");

  const QDate hoy = QDate::currentDate();
  const QVariantMap fechas{{QStringLiteral("desde"), hoy.addDays(-1)}, {QStringLiteral("hasta"), hoy.addDays(1)}};
  // Two promotions: 3 for the price of 2 on an article with IVA, 2 for a fixed amount on one with
  // IEPS; and a ticket-total discount of 4 % from 300.00.
  auto candidato = [this](const QString& condicion) {
    std::vector<TCodigo> r;
    for (const TCodigo& c : normales_)
      if (testenv::Valor(QStringLiteral("SELECT 1 FROM articulos WHERE clave = :a AND ") + condicion,
                         {{QStringLiteral("a"), c.articulo}})
              .isValid())
        r.push_back(c);
    return r;
  };
  const std::vector<TCodigo> conIva = candidato(QStringLiteral("iva = 16 AND ieps = 0"));
  const std::vector<TCodigo> conIeps = candidato(QStringLiteral("ieps > 0"));
  QVERIFY(!conIva.empty() && !conIeps.empty());
  promocion_ = {Elige(conIva), Elige(conIeps)};
  const Currency precioIeps = Dinero(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :a"),
                                     {{QStringLiteral("a"), promocion_[1].articulo}});
  struct {
    int clave;
    const char* n;
    const char* m;
    int tipo;
    const TCodigo& c;
    Currency precio;
  } promos[] = {{901, "3", "2", 0, promocion_[0], Currency()},
                {902, "2", nullptr, 1, promocion_[1], AMedios(precioIeps + precioIeps / Currency(2))}};
  for (const auto& p : promos) {
    QVariantMap v = fechas;
    v[QStringLiteral("clave")] = p.clave;
    v[QStringLiteral("n")] = QVariant::fromValue(*Currency::parse(QString::fromLatin1(p.n)));
    v[QStringLiteral("m")] = QVariant::fromValue(p.m ? *Currency::parse(QString::fromLatin1(p.m)) : p.precio);
    v[QStringLiteral("tipo")] = p.tipo;
    testenv::Ejecuta(QStringLiteral("INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, fechaini, "
                                    "fechafin, horaini, horafin) VALUES (:clave, :n, :m, :tipo, 0, :desde, :hasta, "
                                    "'00:00', '23:59')"),
                     v);
    testenv::Ejecuta(QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio, restriccion) "
                                    "VALUES (:clave, :a, :u, :p, 0)"),
                     {{QStringLiteral("clave"), p.clave},
                      {QStringLiteral("a"), p.c.articulo},
                      {QStringLiteral("u"), p.c.unidad},
                      {QStringLiteral("p"), QVariant::fromValue(Dinero(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :a"),
                                                                       {{QStringLiteral("a"), p.c.articulo}}))}});
  }
  descuentoTicket_ = Currency(4);
  {
    QVariantMap v = fechas;
    v[QStringLiteral("p")] = QVariant::fromValue(descuentoTicket_);
    testenv::Ejecuta(QStringLiteral("INSERT INTO descuentos (total, porcentaje, cantidad, fechaini, fechafin) "
                                    "VALUES (300, :p, 0, :desde, :hasta)"),
                     v);
  }

  // Quantity tiers: from 5 pieces an article costs 10 % less. A category promotion: any 3
  // articles of one category for the price of 2.
  {
    const TCodigo& escalas = Elige(conIva);
    const Currency p1 = Dinero(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :a"), {{QStringLiteral("a"), escalas.articulo}});
    testenv::Ejecuta(QStringLiteral("INSERT INTO MultiPrecios (clave, articulo, unidad) VALUES (903, :a, :u)"),
                     {{QStringLiteral("a"), escalas.articulo}, {QStringLiteral("u"), escalas.unidad}});
    for (const auto& [precio, minimo, maximo] : {std::tuple{p1, 1, 4}, std::tuple{AMedios(p1 - p1 / Currency(10)), 5, 9999}})
      testenv::Ejecuta(QStringLiteral("INSERT INTO MultiPreciosDet (MultiPrecio, precio, minimo, maximo, orden) VALUES "
                                      "(903, :p, :mi, :ma, :mi)"),
                       {{QStringLiteral("p"), QVariant::fromValue(precio)}, {QStringLiteral("mi"), minimo}, {QStringLiteral("ma"), maximo}});
    promocion_.push_back(escalas);
    std::vector<TCodigo> categoria;
    for (const TCodigo& c : normales_)
      if (testenv::Valor(QStringLiteral("SELECT 1 FROM articulos a WHERE a.clave = :a AND a.categoria IS NOT NULL AND "
                                        "(SELECT COUNT(*) FROM articulos b WHERE b.categoria = a.categoria) > 1"),
                         {{QStringLiteral("a"), c.articulo}})
              .isValid())
        categoria.push_back(c);
    if (!categoria.empty()) {
      const TCodigo& c = Elige(categoria);
      const int cat = testenv::Valor(QStringLiteral("SELECT categoria FROM articulos WHERE clave = :a"), {{QStringLiteral("a"), c.articulo}}).toInt();
      testenv::Ejecuta(QStringLiteral("INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, fechaini, "
                                      "fechafin, horaini, horafin) VALUES (904, 3, 2, 0, 1, :desde, :hasta, '00:00', '23:59')"),
                       fechas);
      testenv::Ejecuta(QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio, restriccion) "
                                      "VALUES (904, :cat, 0, 0, 0)"),
                       {{QStringLiteral("cat"), cat}});
      for (const TCodigo& o : normales_)
        if (testenv::Valor(QStringLiteral("SELECT categoria FROM articulos WHERE clave = :a"), {{QStringLiteral("a"), o.articulo}}).toInt() == cat)
          promocion_.push_back(o);
    }
  }
  // The cashier may give up to 20 % by hand; a layaway asks 20 % of its total in advance;
  // electronic money is 2 % of the cash paid.
  testenv::Ejecuta(QStringLiteral("UPDATE usuarios SET descuento = 20 WHERE clave = 1"));
  anticipo_ = Currency(20);
  testenv::Ejecuta(QStringLiteral("UPDATE config SET anticipo = 20, tipoanticipo = 1"));
  testenv::Ejecuta(QStringLiteral("DELETE FROM tabuladorDE"));
  testenv::Ejecuta(QStringLiteral("INSERT INTO tabuladorDE (TotalInicial, TotalFinal, porcentaje) VALUES (-1, 100000000, 2)"));

  // Customers: a balance in favour and credit for everybody, discounts behind credentials valid
  // or expired, one credential that is also a loyalty card.
  testenv::Ejecuta(QStringLiteral("UPDATE clientes SET saldoafavor = 100000, limitecredito = 1000000"));
  struct {
    const char* nombre;
    const char* credencial;
    const char* descuento;
    int vence;
  } socios[] = {{"XOCHILT CASAS CHAVEZ", "CRED-XC", "3", 30},
                {"KARLA FUENTE NOLASCO", nullptr, "0", 0},
                {"MARIA OLIVIA MARTINEZ SAGAZ", "99177", "7.5", 30},
                {"JOSE LUIS HERNANDEZ ROBLES", "SOCIO0001", "5", 365},
                {"ROSA MARIA GUTIERREZ PEÑA", "CRED-RG", "10", -1}};
  for (const auto& s : socios) {
    const QString nombre = QString::fromUtf8(s.nombre);
    const Currency descuento = *Currency::parse(QString::fromLatin1(s.descuento));
    testenv::Ejecuta(QStringLiteral("UPDATE clientes SET credencial = :c, vencimcreden = :v, descuento = :d WHERE nombre = :n"),
                     {{QStringLiteral("c"), s.credencial ? QVariant(QString::fromLatin1(s.credencial)) : QVariant()},
                      {QStringLiteral("v"), s.credencial ? QVariant(hoy.addDays(s.vence)) : QVariant()},
                      {QStringLiteral("d"), QVariant::fromValue(descuento)},
                      {QStringLiteral("n"), nombre}});
    const int clave = testenv::Valor(QStringLiteral("SELECT clave FROM clientes WHERE nombre = :n"), {{QStringLiteral("n"), nombre}}).toInt();
    QVERIFY2(clave > 0, s.nombre);
    clientes_.push_back({clave, nombre, s.credencial ? QString::fromLatin1(s.credencial) : QString(), descuento,
                         s.credencial && s.vence >= 0});
    saldos_[clave] = Currency(100000);
    creditos_[clave] = Dinero(QStringLiteral("SELECT SUM(importe - pagado) FROM xcobrar WHERE estatus = 'A' AND cliente = :c"),
                              {{QStringLiteral("c"), clave}});
  }
  // Loyalty cards: three with money on them, two seen for the first time by the walk.
  for (const char* t : {"99110", "99120", "99177"}) {
    testenv::Ejecuta(QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES (:t, 5000)"), {{QStringLiteral("t"), QString::fromLatin1(t)}});
    tarjetasSaldo_[testenv::Valor(QStringLiteral("SELECT clave FROM puntos WHERE idcard = :t"), {{QStringLiteral("t"), QString::fromLatin1(t)}}).toInt()] =
        Currency(5000);
  }
  tarjetas_ = {QStringLiteral("99110"), QStringLiteral("99120"), QStringLiteral("99177"), QStringLiteral("99150"),
               QStringLiteral("99199")};

  {
    db::TSql s(Base(), QStringLiteral("SELECT clave, nombre, modo, montominimo FROM tipopago WHERE aplica LIKE '%V%'"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      tiposPago_[q.Fields(1).AsString().trimmed()] = q.Fields(0).AsInteger();
      modos_[q.Fields(1).AsString().trimmed()] = q.Fields(2).AsString().trimmed();
      if (q.Fields(2).AsString().trimmed() == kDolares)
        tipoCambio_ = q.Fields(3).AsCurrency();
    }
  }
  pagoDef_ = testenv::Valor(QStringLiteral("SELECT pagodef FROM config")).toInt();
  QVERIFY(tipoCambio_ > Currency() && pagoDef_ > 0);

  // The register's drawer: this walk's day starts after a cut, with 2000.00 of opening cash.
  ini.WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
  ini.WriteString(QStringLiteral("Config"), QStringLiteral("ComisionRetiroTarjeta"), QStringLiteral("2"));
  ini.UpdateFile();
  ultimoCorte_ = CorteLote::AlSegundo(QDateTime::currentDateTime()).addSecs(-1);
  testenv::Ejecuta(QStringLiteral("INSERT INTO cortes (fecha, hora, FechaHoraInicial, FechaHoraFinal, usuario, caja) "
                                  "VALUES (:f, :h, :fh, :fh, 1, 1)"),
                   {{QStringLiteral("f"), ultimoCorte_.date()}, {QStringLiteral("h"), ultimoCorte_.time()},
                    {QStringLiteral("fh"), ultimoCorte_}});
  Responde(QStringLiteral("txtCantidad"), Currency(2000));
  QVERIFY(EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnNone, false));
  cajonPesos_ = Currency(2000);
  if (!rezConsts::PoolConexiones)
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);

  frm_ = testenv::AbreVentas();
  QVERIFY(frm_->CurrentTicket);
  QCOMPARE(frm_->iCaja, 1);
  almacen_ = frm_->Config.cveAlmacenTrabajo;
  QVERIFY(almacen_ > 0);
  qInfo("semilla %u: Redondeo=%d RedondeoTotal=%d, promociones en %s y %s", semilla_, int(redondeo_), int(redondeoTotal_),
        qPrintable(promocion_[0].codigo), qPrintable(promocion_[1].codigo));
}

// --- Driving the screen ----------------------------------------------------------------------------

void TCajero::Tecla(Qt::Key k, Qt::KeyboardModifiers m)
{
  // A closed dialog leaves no active window on the offscreen platform; the cashier's desktop
  // gives it back.
  frm_->window()->activateWindow();
  [[maybe_unused]] const bool activa = QTest::qWaitForWindowActive(frm_->window(), 500);
  frm_->CodigoFoco();
  QTest::keyClick(EnDevolucion() ? static_cast<QWidget*>(frm_->lstArticulos) : frm_->txtCodigo, k, m);
}

void TCajero::Enfoca(int fila)
{
  testenv::clicFila(frm_->lstArticulos, fila, VentasRejilla::colArticulo);
  QVERIFY2(Ticket().FocusedItem == Ticket().Items(fila), qPrintable(Donde() + QStringLiteral(": el clic no enfocó el renglón")));
}

// Each step is drawn by weight: scans of every kind most often, line commands once there are
// lines, customers and cards now and then, and the pay key about one step in twelve, so a ticket
// has a few lines when it is paid. A return ticket only gives back quantities, loses lines, is
// saved or is given up.
void TCajero::Camina(int pasos)
{
  QElapsedTimer reloj;
  reloj.start();
  for (paso_ = 1; paso_ <= pasos; ++paso_) {
    DialogTester::clear();
    erroresEsperados_.clear();
    accion_.clear();
    if (paso_ % kPasosCorte == 0 || paso_ == pasos) {
      PasoCorte();
    } else if (Una(40)) {
      PasoMovimientoCaja();
    } else if (Una(60) && !EnDevolucion()) {
      PasoCancelaVenta();
    } else if (Una(80) && !EnDevolucion() && Ticket().Count() > 0) {
      PasoReabre();
    } else if (EnDevolucion()) {
      const int d = Azar(100);
      bool algo = false;
      for (const auto& r : Ticket().List())
        algo = algo || r->Cantidad > Currency();
      if (Ticket().Count() == 0 || d < 3)
        PasoCancelaTicket();
      else if (d < 10)
        PasoElimina();
      else if (d < 35 && algo)
        PasoGuardaDevolucion();
      else if (d < 42)
        PasoCopiaDevolucion();
      else
        PasoCantidadDevuelta();
    } else {
      const int d = Azar(116);
      const bool lineas = Ticket().Count() > 0;
      if (d < 22)
        PasoEscanea();
      else if (d < 32)
        PasoCantidadPrefijo();
      else if (d < 39)
        PasoPeso();
      else if (d < 45 && lineas)
        PasoCantidad();
      else if (d < 50 && lineas)
        PasoPrecio();
      else if (d < 54)
        PasoNivel();
      else if (d < 60 && lineas)
        PasoUnidad();
      else if (d < 67)
        PasoPromocion();
      else if (d < 69)
        PasoServicio();
      else if (d < 72)
        PasoClienteBusqueda();
      else if (d < 74)
        PasoCredencial();
      else if (d < 77)
        PasoQuitaCliente();
      else if (d < 80)
        PasoTarjeta();
      else if (d < 82)
        PasoQuitaTarjeta();
      else if (d < 89 && lineas)
        PasoElimina();
      else if (d < 92)
        PasoDevolucion();
      else if (d < 100 && (lineas || Una(4)))
        PasoPaga();
      else if (d < 102)
        PasoListaPrecios();
      else if (d < 105)
        PasoDescuento();
      else if (d < 106)
        PasoEliminaDescuentos();
      else if (d < 107)
        PasoAlCosto();
      else if (d < 109)
        PasoComisionTarjeta();
      else if (d < 114)
        PasoDocumento();
      else if (d < 115)
        PasoRecalculaImpuestos();
      else
        PasoEscanea();
    }
    if (QTest::currentTestFailed())
      return;
    // Every question the step expected was asked, every dialog it expected was shown.
    QVERIFY2(DialogTester::pendingAnswers() == 0 && DialogTester::pendingModals() == 0 && DialogTester::pendingInputs() == 0,
             qPrintable(Donde() + QStringLiteral(": quedaron respuestas sin usar; mensajes: ") + testenv::Mensajes().join(QStringLiteral(" | "))));
    // No error box the step did not expect.
    for (const ui::DialogRecord& r : DialogTester::records()) {
      const bool error = (r.kind == ui::DialogKind::MessageBox && (r.flags & ui::MB_ICONMASK) == ui::MB_ICONERROR) ||
                         (r.kind == ui::DialogKind::MessageDlg && r.dlgType == ui::mtError);
      bool esperado = false;
      for (const QString& e : erroresEsperados_)
        esperado = esperado || r.text.startsWith(e);
      QVERIFY2(!error || esperado, qPrintable(Donde() + QStringLiteral(": error inesperado: ") + r.caption + QStringLiteral(": ") + r.text));
    }
    VerificaInvariantes();
    if (QTest::currentTestFailed())
      return;
    historia_ << QStringLiteral("%1 %2").arg(paso_).arg(accion_);
    if (traza_)
      qInfo("%s", qPrintable(historia_.last()));
    lineasMax_ = qMax(lineasMax_, Ticket().Count());
  }
  qInfo("semilla %u: %d pasos en %lld ms", semilla_, pasos, reloj.elapsed());
}

QString TCajero::Resumen() const
{
  QStringList u;
  for (const auto& [k, n] : usados_)
    u << QStringLiteral("%1 %2").arg(k).arg(n);
  return QStringLiteral("semilla %1: %2 ventas, %3 devoluciones, %8 cancelaciones, %4 movimientos de caja, %5 cortes, "
                        "hasta %6 renglones; pagos: %7")
      .arg(semilla_)
      .arg(ventas_)
      .arg(devoluciones_)
      .arg(movimientosCaja_)
      .arg(cortes_)
      .arg(lineasMax_)
      .arg(u.join(QStringLiteral(", ")))
      .arg(cancelaciones_);
}

// --- Steps of a sale -------------------------------------------------------------------------------

// Types the code (with "n*" in front when conPrefijo) and checks the new line: the article, its
// unit and the quantity; a fraction of a piece article is refused and adds nothing.
void TCajero::Escanea(const TCodigo& c, Currency cantidad, bool conPrefijo)
{
  const int antes = Ticket().Count();
  const bool fraccion = c.tipo == 3 && cantidad.raw() % 10000 != 0;
  if (fraccion)
    erroresEsperados_ << QStringLiteral("La Cantidad de un articulo del tipo Normal no puede contener fracciones.");
  const QString texto = conPrefijo ? (c.tipo == 0 || fraccion ? Teclea3(cantidad) : QString::number(cantidad.raw() / 10000)) +
                                         QLatin1Char('*') + c.codigo
                                   : c.codigo;
  accion_ += QStringLiteral("escanea ") + texto;
  testenv::Escanea(*frm_, texto);
  if (fraccion) {
    QVERIFY2(Ticket().Count() == antes, qPrintable(Donde() + QStringLiteral(": una fracción de pieza entró al ticket")));
    return;
  }
  QVERIFY2(Ticket().Count() == antes + 1, qPrintable(Donde() + QStringLiteral(": el código no agregó un renglón")));
  const TArticuloItem* r = Ticket().Items(antes);
  QVERIFY2(r->Clave == c.articulo && r->ClaveUnidad == c.unidad && r->Cantidad == cantidad,
           qPrintable(Donde() + QStringLiteral(": renglón %1 unidad %2 cantidad %3").arg(r->Clave).arg(r->ClaveUnidad).arg(r->Cantidad.toSqlText())));
}

void TCajero::PasoEscanea()
{
  const int d = Azar(10);
  const TCodigo& c = d < 6 ? Elige(normales_) : d < 8 ? Elige(cajas_) : d < 9 ? Elige(kits_) : Elige(granel_);
  Escanea(c, Currency(1), false);
}

void TCajero::PasoCantidadPrefijo()
{
  const int d = Azar(10);
  if (d < 2) {
    const TCodigo& c = Elige(granel_);
    Escanea(c, Currency::fromRaw((50 + Azar(4950)) * 10), true);
    return;
  }
  const TCodigo& c = d < 7 ? Elige(normales_) : d < 9 ? Elige(cajas_) : Elige(kits_);
  // Now and then a cashier types a fraction of a piece.
  const Currency cantidad = Una(15) && c.tipo == 3 ? Currency::fromRaw(15000) : Currency(2 + Azar(5));
  Escanea(c, cantidad, true);
}

// A weighed article: the line asks the scale (Ctrl+P) and the scale's frame reaches the screen;
// a litre or metre line takes its quantity with F7, as the scale is not theirs.
void TCajero::PasoPeso()
{
  std::vector<int> granel;
  for (int i = 0; i < Ticket().Count(); ++i)
    if (Ticket().Items(i)->Tipo == 0)
      granel.push_back(i);
  if (granel.empty() || Una(2)) {
    Escanea(Elige(granel_), Currency(1), false);
    if (QTest::currentTestFailed())
      return;
    granel = {Ticket().Count() - 1};
    accion_ += QStringLiteral("; ");
  }
  const int fila = Elige(granel);
  Enfoca(fila);
  if (QTest::currentTestFailed())
    return;
  TArticuloItem* r = Ticket().Items(fila);
  const Currency peso = Currency::fromRaw((50 + Azar(4950)) * 10);
  if (r->UseBascula) {
    accion_ += QStringLiteral("báscula %1 kg en renglón %2").arg(Teclea3(peso)).arg(fila);
    Tecla(Qt::Key_P, Qt::ControlModifier);
    QVERIFY2(frm_->RQPeso, qPrintable(Donde() + QStringLiteral(": Ctrl+P no pidió el peso")));
    frm_->RS232ReceiveCallBack(QStringLiteral("ST,GS,  %1 kg\r").arg(Teclea3(peso)));
  } else {
    accion_ += QStringLiteral("F7 %1 en renglón %2").arg(Teclea3(peso)).arg(fila);
    testenv::TecleaNumero(Teclea3(peso));
    Tecla(Qt::Key_F7);
  }
  QVERIFY2(r->Cantidad == peso, qPrintable(Donde() + QStringLiteral(": la cantidad quedó en ") + r->Cantidad.toSqlText()));
}

void TCajero::PasoCantidad()
{
  const int fila = FilaAlAzar();
  Enfoca(fila);
  if (QTest::currentTestFailed())
    return;
  TArticuloItem* r = Ticket().Items(fila);
  const Currency q = r->Tipo == 0 ? Currency::fromRaw((100 + Azar(2900)) * 10) : Currency(1 + Azar(6));
  const QString texto = r->Tipo == 0 ? Teclea3(q) : QString::number(q.raw() / 10000);
  accion_ = QStringLiteral("F7 %1 en renglón %2").arg(texto).arg(fila);
  testenv::TecleaNumero(texto);
  Tecla(Qt::Key_F7);
  QVERIFY2(r->Cantidad == q, qPrintable(Donde() + QStringLiteral(": la cantidad quedó en ") + r->Cantidad.toSqlText()));
}

void TCajero::PasoPrecio()
{
  const int fila = FilaAlAzar();
  Enfoca(fila);
  if (QTest::currentTestFailed())
    return;
  TArticuloItem* r = Ticket().Items(fila);
  const Currency precio = Currency::fromRaw((50 + Azar(25000)) * 100);
  accion_ = QStringLiteral("F3 %1 en renglón %2").arg(Teclea2(precio)).arg(fila);
  testenv::TecleaNumero(Teclea2(precio));
  Tecla(Qt::Key_F3);
  QVERIFY2(r->PrecioOriginal == precio, qPrintable(Donde() + QStringLiteral(": el precio quedó en ") + r->PrecioOriginal.toSqlText()));
}

// An entry of the level box activated: an active level prices every line at it (a line without
// a price there keeps its own); an inactive one is refused and the box goes back.
void TCajero::PasoNivel()
{
  const int i = Azar(frm_->cmbPrecio->count());
  const int nivel = frm_->cmbPrecio->itemData(i).toInt();
  const int anterior = frm_->NivelSeleccionado();
  accion_ = QStringLiteral("nivel de precio %1").arg(nivel);
  const bool activo = nivel == 1 || ini::TIniFile(folder_.file(QStringLiteral("config.ini")))
                                        .ReadBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio%1Active").arg(nivel), false);
  frm_->cmbPrecio->setCurrentIndex(i);
  emit frm_->cmbPrecio->activated(i);
  if (!activo) {
    QVERIFY2(frm_->NivelSeleccionado() == anterior, qPrintable(Donde() + QStringLiteral(": un nivel inactivo quedó elegido")));
    return;
  }
  QVERIFY2(frm_->NivelSeleccionado() == nivel && Ticket().TipoPrecio == nivel, qPrintable(Donde()));
  for (const auto& r : Ticket().List())
    VerificaNivel(*r, nivel);
}

// The unit of a line by its key on the units bar (Ctrl+1, Ctrl+2, ...).
void TCajero::PasoUnidad()
{
  std::vector<int> filas;
  for (int i = 0; i < Ticket().Count(); ++i)
    if (Ticket().Items(i)->EqManager().Count() > 1)
      filas.push_back(i);
  if (filas.empty()) {
    Escanea(Elige(cajas_), Currency(1), false);
    return;
  }
  const int fila = Elige(filas);
  Enfoca(fila);
  if (QTest::currentTestFailed())
    return;
  TArticuloItem* r = Ticket().Items(fila);
  const int k = Azar(r->EqManager().Count());
  const int unidad = r->EqManager().Items(k)->Unidad;
  const int antes = r->ClaveUnidad;
  accion_ = QStringLiteral("Ctrl+%1 (unidad %2) en renglón %3").arg(k + 1).arg(unidad).arg(fila);
  Tecla(Qt::Key(Qt::Key_1 + k), Qt::ControlModifier);
  const Currency precio = Dinero(QStringLiteral("SELECT precio FROM precios WHERE articulo = :a AND unidad = :u"),
                                 {{QStringLiteral("a"), r->Clave}, {QStringLiteral("u"), unidad}});
  if (precio > Currency())
    QVERIFY2(r->ClaveUnidad == unidad && r->PrecioOriginal == precio,
             qPrintable(Donde() + QStringLiteral(": unidad %1 a %2").arg(r->ClaveUnidad).arg(r->PrecioOriginal.toSqlText())));
  else
    QVERIFY2(r->ClaveUnidad == antes, qPrintable(Donde() + QStringLiteral(": una unidad sin precio quedó en el renglón")));
}

void TCajero::PasoPromocion()
{
  const TCodigo& c = Elige(promocion_);
  if (Una(2))
    Escanea(c, Currency(1 + Azar(5)), true);
  else
    Escanea(c, Currency(1), false);
}

// The photocopy: the amount prompt follows the scan.
void TCajero::PasoServicio()
{
  const Currency importe = Currency::fromRaw((1 + Azar(60)) * 5000);
  testenv::TecleaNumero(Teclea2(importe));
  Escanea(Elige(servicios_), Currency(1), false);
  if (QTest::currentTestFailed())
    return;
  accion_ += QStringLiteral(", importe ") + Teclea2(importe);
  const TArticuloItem* r = Ticket().Items(Ticket().Count() - 1);
  QVERIFY2(r->PrecioOriginal == importe, qPrintable(Donde() + QStringLiteral(": el servicio quedó a ") + r->PrecioOriginal.toSqlText()));
}

// The discount a customer brings while the credential is valid.
void TCajero::FijaCliente(const TCliente* c)
{
  clienteEsperado_ = c ? c->clave : 0;
  descuentoEsperado_ = c && c->vigente ? c->descuento : Currency();
}

void TCajero::PasoClienteBusqueda()
{
  const TCliente& c = Elige(clientes_);
  accion_ = QStringLiteral("F6 ") + c.nombre;
  if (!c.credencial.isEmpty() && !c.vigente)
    erroresEsperados_ << QStringLiteral("La credencial especificada ha vencido");
  DialogTester::queueModal([&c](QDialog& d) {
    auto& busq = static_cast<ClientesBusq::TfrmClientesBusq&>(d);
    testenv::dobleClicNombre(busq.lstClientes, ClientesBusq::TClientesGridModel::colNombre, c.nombre);
  });
  Tecla(Qt::Key_F6);
  FijaCliente(&c);
}

void TCajero::PasoCredencial()
{
  std::vector<const TCliente*> conCredencial;
  for (const TCliente& c : clientes_)
    if (!c.credencial.isEmpty())
      conCredencial.push_back(&c);
  if (Una(8)) {
    accion_ = QStringLiteral("F8 credencial desconocida");
    erroresEsperados_ << QStringLiteral("No se encontró la credencial especificada");
    DialogTester::queueInput(QStringLiteral("NADIE-%1").arg(paso_));
    Tecla(Qt::Key_F8);
    return;
  }
  const TCliente* c = Elige(conCredencial);
  accion_ = QStringLiteral("F8 ") + c->credencial;
  DialogTester::queueInput(c->credencial);
  Tecla(Qt::Key_F8);
  FijaCliente(c);
}

void TCajero::PasoQuitaCliente()
{
  accion_ = QStringLiteral("quita cliente");
  if (!frm_->btnClearCliente->isVisible()) {
    QVERIFY2(clienteEsperado_ == 0, qPrintable(Donde() + QStringLiteral(": hay cliente y no se puede quitar")));
    return;
  }
  testenv::clic(frm_->btnClearCliente);
  FijaCliente(nullptr);
}

// A loyalty card scanned in the code box, or given to the ticket directly; a card that is also
// a customer's credential brings the customer.
void TCajero::PasoTarjeta()
{
  const QString& t = Elige(tarjetas_);
  const int antes = Ticket().Count();
  if (Una(3)) {
    accion_ = QStringLiteral("asigna tarjeta ") + t;
    frm_->AsignaTarjeta(t);
  } else {
    accion_ = QStringLiteral("escanea tarjeta ") + t;
    testenv::Escanea(*frm_, t);
    for (const TCliente& c : clientes_)
      if (c.credencial == t)
        FijaCliente(&c);
  }
  QVERIFY2(Ticket().Count() == antes && Ticket().CveIDCard > 0 && frm_->txtCardID->text() == t,
           qPrintable(Donde() + QStringLiteral(": la tarjeta no quedó en el ticket")));
}

void TCajero::PasoQuitaTarjeta()
{
  accion_ = QStringLiteral("Ctrl+F3 desasigna tarjeta");
  Tecla(Qt::Key_F3, Qt::ControlModifier);
  FijaCliente(nullptr);
  QVERIFY2(Ticket().CveIDCard == 0, qPrintable(Donde()));
}

// F10 with the question answered; "Cancelar" keeps the line.
void TCajero::PasoElimina()
{
  const int fila = FilaAlAzar();
  Enfoca(fila);
  if (QTest::currentTestFailed())
    return;
  const quint64 id = Ticket().Items(fila)->Id;
  const int antes = Ticket().Count();
  const bool acepta = !Una(6);
  accion_ = QStringLiteral("F10 renglón %1%2").arg(fila).arg(acepta ? QString() : QStringLiteral(" (cancelado)"));
  DialogTester::queueAnswer(acepta ? ui::IDOK : ui::IDCANCEL);
  Tecla(Qt::Key_F10);
  bool sigue = false;
  for (const auto& r : Ticket().List())
    sigue = sigue || r->Id == id;
  QVERIFY2(Ticket().Count() == (acepta ? antes - 1 : antes) && sigue != acepta, qPrintable(Donde()));
  if (acepta && !vendidos_.empty())
    vendidos_.erase(vendidos_.begin() + fila);
}

// F4, DEVOLUCION, and one of the walk's sales that still has something to give back. A ticket
// with lines cannot become a return: the screen says so and the ticket stays.
void TCajero::PasoDevolucion()
{
  const int lineas = Ticket().Count();
  std::vector<int> ventas;
  db::TSql s(Base(), QStringLiteral("SELECT v.clave FROM ventas v JOIN comprobantes c ON c.venta = v.clave WHERE c.tipo = 'T' "
                                    "AND v.estatus = 'A' AND c.estatus = 'A' AND EXISTS (SELECT 1 FROM ventasdet d WHERE d.venta = v.clave AND d.juego = 0 "
                                    "AND d.cantidad - COALESCE(d.devolucion, 0) > 0) ORDER BY v.clave"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    ventas.push_back(q.Fields(0).AsInteger());
  if (lineas == 0 && ventas.empty()) {
    PasoEscanea();
    return;
  }
  const int venta = lineas > 0 ? 0 : Elige(ventas);
  accion_ = lineas > 0 ? QStringLiteral("F4 DEVOLUCION con renglones") : QStringLiteral("F4 DEVOLUCION de la venta %1").arg(venta);
  DialogTester::queueModal([](QDialog& d) {
    auto* lista = d.findChild<QTreeWidget*>(QStringLiteral("lstTipos"));
    lista->setCurrentItem(lista->findItems(kDevolucion, Qt::MatchExactly).value(0));
    testenv::clic(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")));
    if (d.isVisible())
      d.reject();
  });
  if (lineas > 0) {
    Tecla(Qt::Key_F4);
    QVERIFY2(Ticket().Count() == lineas && !EnDevolucion(), qPrintable(Donde() + QStringLiteral(": el ticket con renglones se volvió devolución")));
    return;
  }
  DialogTester::queueModalResult([venta](QDialog& d) {
    dynamic_cast<VentaRecupera::TfrmRecuperaVenta&>(d).sVenta = QString::number(venta);
    return int(QDialog::Accepted);
  });
  CargaVendidos(venta);
  Tecla(Qt::Key_F4);
  ventaDevuelta_ = venta;
  clienteEsperado_ = testenv::Valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), venta}}).toInt();
  descuentoEsperado_ = Currency();
  QVERIFY2(EnDevolucion() && Ticket().Count() == int(vendidos_.size()),
           qPrintable(Donde() + QStringLiteral(": se cargaron %1 renglones de %2").arg(Ticket().Count()).arg(vendidos_.size())));
  for (int i = 0; i < Ticket().Count(); ++i)
    QVERIFY2(Ticket().Items(i)->Clave == vendidos_[size_t(i)].articulo && Ticket().Items(i)->Cantidad.isZero(),
             qPrintable(Donde() + QStringLiteral(": renglón %1 de la devolución").arg(i)));
}

// What each line of the sale still holds, as a return gives it back.
void TCajero::CargaVendidos(int venta)
{
  vendidos_.clear();
  db::TSql s(Base(), QStringLiteral("SELECT orden, articulo, cantidad - COALESCE(devolucion, 0), descuento FROM ventasdet "
                                    "WHERE venta = :v AND juego = 0 AND cantidad - COALESCE(devolucion, 0) > 0 ORDER BY orden"));
  for (db::TZQuery& q = s.p(QStringLiteral("v"), venta).Abre(); !q.Eof(); q.Next())
    vendidos_.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), q.Fields(2).AsCurrency(), q.Fields(3).AsCurrency()});
}

void TCajero::TomaFoto(TFoto& f)
{
  f.comprobante = Ticket().TipoComprobante;
  f.tarjeta = Ticket().CveIDCard;
  if (f.tarjeta > 0 && !tarjetasSaldo_.count(f.tarjeta))
    tarjetasSaldo_[f.tarjeta] = Currency();   // a card the walk saw first: it holds nothing yet
  for (const auto& r : Ticket().List())
    if (r->IsExcluido)
      f.excluido += r->Importe;
  f.ventaAnterior = testenv::Valor(QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM ventas")).toInt();
  f.ticket = Ticket().Ticket;
  f.devolucion = EnDevolucion();
  f.ventaRef = f.devolucion ? ventaDevuelta_ : 0;
  f.cliente = Ticket().Cliente;
  f.rTotal = frm_->rTotal;
  f.rSubtotal = frm_->rSubtotal;
  f.rIva = frm_->rIva;
  f.rIeps = frm_->rIeps;
  for (int i = 0; i < Ticket().Count(); ++i) {
    const TArticuloItem& r = *Ticket().Items(i);
    f.lineas.push_back({r.Clave, r.ClaveUnidad, f.devolucion ? vendidos_[size_t(i)].orden : -1, r.Articulo, r.Cantidad, r.Precio});
    // Stock moves by the quantity in base units; a kit moves its components, a service nothing.
    auto mueve = [&f](int articulo, Currency cantidad) {
      f.movimiento[articulo] += f.comprobante == QLatin1String("C") ? Currency() : f.devolucion ? cantidad : -cantidad;
    };
    if (r.Tipo == 0 || r.Tipo == 3) {
      Currency factor = Dinero(QStringLiteral("SELECT cantidad_base FROM equivalencias WHERE articulo = :a AND unidad_equi = :u"),
                               {{QStringLiteral("a"), r.Clave}, {QStringLiteral("u"), r.ClaveUnidad}});
      if (factor.isZero())
        factor = Currency(1);
      mueve(r.Clave, factor.multiply(r.Cantidad, RoundingMode::Down));
    } else if (r.Tipo == 1) {
      db::TSql s(Base(), QStringLiteral("SELECT articulo, cantidad FROM juegos WHERE clave = :k"));
      for (db::TZQuery& q = s.p(QStringLiteral("k"), r.Clave).Abre(); !q.Eof(); q.Next())
        mueve(q.Fields(0).AsInteger(), r.Cantidad.multiply(q.Fields(1).AsCurrency(), RoundingMode::Down));
    }
  }
  for (const auto& [articulo, mov] : f.movimiento)
    f.existencia[articulo] = Dinero(QStringLiteral("SELECT existencia FROM almacen_existencia WHERE cvealmacen = :w AND cvearticulo = :a"),
                                    {{QStringLiteral("w"), almacen_}, {QStringLiteral("a"), articulo}});
  if (f.devolucion) {
    db::TSql s(Base(), QStringLiteral("SELECT orden, devolucion FROM ventasdet WHERE venta = :v AND juego = 0"));
    for (db::TZQuery& q = s.p(QStringLiteral("v"), f.ventaRef).Abre(); !q.Eof(); q.Next())
      f.devueltoAntes[q.Fields(0).AsInteger()] = q.Fields(1).AsCurrency();
  }
  f.saldoAntes = Dinero(QStringLiteral("SELECT saldoafavor FROM clientes WHERE clave = :c"), {{QStringLiteral("c"), f.cliente}});
}

// F2 with the payment dialog driven by the plan: each payment's kind, amount, reference or note;
// "Aceptar"; a payment short of the rest answers "yes" to another one.
void TCajero::Paga(TFoto& f, const std::vector<TPagoPlan>& plan)
{
  std::vector<TPagoHecho> hechos;
  Currency cambioMostrado = Currency(-1);
  DialogTester::queueModal([this, plan, &hechos](QDialog& d) {
    auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
    for (const TPagoPlan& p : plan) {
      if (!pago.isVisible())
        break;
      const int i = pago.cmbTipo->findText(p.tipo);
      QVERIFY2(i >= 0, qPrintable(p.tipo));
      pago.cmbTipo->setCurrentIndex(i);
      if (!p.importe.isEmpty())
        Reemplaza(pago.txtImporte, p.importe);
      if (!p.referencia.isEmpty())
        Reemplaza(pago.txtReferencia, p.referencia);
      if (!p.nota.isEmpty())
        Reemplaza(pago.txtNumeroNota, p.nota);
      const Currency entregado = p.nota.isEmpty() ? pago.txtImporte->Valor() : p.importeNota;
      const Currency pesos = p.tipo == kDolares ? entregado.roundTo(2).multiply(tipoCambio_, RoundingMode::Down) : entregado.roundTo(2);
      if (pesos < pago.txtTotal->Valor().roundTo(2))
        DialogTester::queueAnswer(ui::IDOK);
      const int antes = pago.PagosManager.Count();
      testenv::clic(pago.btnAceptar);
      // A payment the dialog refused is not handed over; the cashier goes on with the next one.
      if (pago.PagosManager.Count() > antes)
        hechos.push_back({p.tipo, entregado});
    }
    if (pago.isVisible())
      pago.reject();
  });
  DialogTester::queueModal([&cambioMostrado](QDialog& d) {
    cambioMostrado = dynamic_cast<Cambio::TfrmCambio&>(d).rCambio;
    d.accept();
  });
  Tecla(Qt::Key_F2);
  if (QTest::currentTestFailed())
    return;
  QVERIFY2(DialogTester::pendingModals() == 0,
           qPrintable(Donde() + QStringLiteral(": el pago no terminó; mensajes: ") + testenv::Mensajes().join(QStringLiteral(" | "))));
  VerificaVentaGuardada(f, hechos, cambioMostrado);
  {
    std::vector<int> movidos;
    for (const auto& [articulo, mov] : f.movimiento)
      movidos.push_back(articulo);
    VerificaHistorial(movidos);
  }
  // What the customer handed over went into the drawer, the change came out of it in pesos.
  TEfecto efecto;
  bool devolvible = true;
  for (const TPagoHecho& p : hechos) {
    if (p.tipo == kEfectivo)
      efecto.pesos += p.entregado.roundTo(2);
    else if (p.tipo == kDolares)
      efecto.dolares += p.entregado.roundTo(2);
    else if (p.tipo == QLatin1String("VALES"))
      efecto.vales += p.entregado.roundTo(2);
    else if (p.tipo != QLatin1String("TARJETA"))
      devolvible = false;
  }
  efecto.pesos -= cambioMostrado;
  cajonPesos_ += efecto.pesos;
  cajonDolares_ += efecto.dolares;
  cajonVales_ += efecto.vales;
  const int venta = testenv::Valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt();
  if (devolvible && f.comprobante == QLatin1String("T") && !QTest::currentTestFailed())
    efectos_[venta] = efecto;
  // The customer's money: what each payment took, up to what was left to pay; a sale earns
  // points on its total, or electronic money on the cash it took.
  Currency restante = f.rTotal.roundTo(2), contado, monedero, pagado;
  for (const TPagoHecho& p : hechos) {
    const Currency pesos = p.tipo == kDolares ? p.entregado.roundTo(2).multiply(tipoCambio_, RoundingMode::Down) : p.entregado.roundTo(2);
    const Currency importe = p.tipo == kCredito ? p.entregado : qMin(pesos, restante);
    const QString modo = modos_[p.tipo];
    if (modo == QLatin1String("SALDO A FAVOR"))
      saldos_[f.cliente] -= importe;
    else if (modo == kCredito) {
      creditos_[f.cliente] += importe;
      fiado_[venta] += importe;
    }
    else if (modo == QLatin1String("MONEDERO ELECTRONICO"))
      monedero += importe;
    else if (modo == QLatin1String("CONTADO"))
      contado += importe;
    pagado += importe;
    restante -= qMin(pesos, restante);
  }
  if (f.tarjeta > 0) {
    Currency& tarjeta = tarjetasSaldo_[f.tarjeta];
    tarjeta -= monedero;
    Currency ganado;
    if (eleccion_ == 0)
      ganado = Currency::mulDiv(f.rTotal.raw(), 1, 10, RoundingMode::Down);
    else if (contado - f.excluido > Currency())
      ganado = Currency::mulDiv((contado - f.excluido).raw(), 2, 100, RoundingMode::Down);
    tarjeta += ganado;
    if (ganado > Currency())
      ganados_[venta] = {f.tarjeta, ganado,
                         Dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), venta}}),
                         Currency(), Currency(), contado, Currency()};
    if (const auto e = efectos_.find(venta); e != efectos_.end()) {
      e->second.tarjeta = f.tarjeta;
      e->second.ganado = ganado;
    }
  }
  if (f.comprobante == QLatin1String("R"))
    apartados_[venta] = pagado;
  VerificaCuentas(venta);
  FijaCliente(nullptr);
  ++ventas_;
}

// A payment plan from the kinds the ticket allows: cash with or without change, card, vouchers,
// dollars, the customer's balance or credit, loyalty money, a credit note; some split in two.
void TCajero::PasoPaga()
{
  accion_ = QStringLiteral("F2");
  if (Ticket().Count() == 0) {
    const int antes = testenv::Valor(QStringLiteral("SELECT COUNT(*) FROM ventas")).toInt();
    Tecla(Qt::Key_F2);
    QVERIFY2(testenv::Valor(QStringLiteral("SELECT COUNT(*) FROM ventas")).toInt() == antes,
             qPrintable(Donde() + QStringLiteral(": se guardó un ticket vacío")));
    return;
  }
  const Currency total = frm_->rTotal.roundTo(2);
  if (total < Currency::fromRaw(5000)) {
    PasoEscanea();
    return;
  }
  const Currency mitad = Currency::fromRaw(total.raw() / 2 / 5000 * 5000);
  const bool cliente = Ticket().Cliente > 0;
  const Currency monedero = Ticket().CveIDCard > 0
                                ? Dinero(QStringLiteral("SELECT puntos FROM puntos WHERE clave = :c"), {{QStringLiteral("c"), Ticket().CveIDCard}})
                                : Currency();
  std::vector<QString> formas = {QStringLiteral("efectivo"), QStringLiteral("efectivo"), QStringLiteral("efectivo exacto"),
                                 QStringLiteral("tarjeta"), QStringLiteral("vales"), QStringLiteral("dolares"),
                                 QStringLiteral("efectivo y tarjeta"), QStringLiteral("nota"), QStringLiteral("vales de más"),
                                 QStringLiteral("tarjeta de más"), QStringLiteral("dolares y efectivo")};
  if (cliente)
    formas.insert(formas.end(), {QStringLiteral("saldo"), QStringLiteral("saldo y efectivo"), QStringLiteral("credito")});
  if (cliente)
    formas.insert(formas.end(), {QStringLiteral("saldo de más"), QStringLiteral("saldo tecleado")});
  if (monedero >= Currency(1))
    formas.insert(formas.end(), {QStringLiteral("monedero"), QStringLiteral("monedero y efectivo")});
  if (monedero > total + Currency(51))
    formas.push_back(QStringLiteral("monedero de más"));
  const QString forma = Elige(formas);
  std::vector<TPagoPlan> plan;
  const TPagoPlan resto{kEfectivo};   // the cash the dialog offers for what is left
  if (forma == QLatin1String("efectivo")) {
    static const int extras[] = {0, 0, 50, 100, 500, 2000, 10000};
    const Currency arriba = Currency::fromRaw((total.raw() + 9999) / 10000 * 10000);
    plan = {{kEfectivo, Teclea2(arriba + Currency::fromRaw(extras[Azar(7)] * 100))}};
  } else if (forma == QLatin1String("efectivo exacto")) {
    plan = {{kEfectivo}};
  } else if (forma == QLatin1String("tarjeta")) {
    plan = {{QStringLiteral("TARJETA"), QString(), QStringLiteral("4321")}};
  } else if (forma == QLatin1String("vales")) {
    plan = {{QStringLiteral("VALES"), QString(), QStringLiteral("0077")}};
  } else if (forma == QLatin1String("dolares")) {
    const int64_t dolares = (total.raw() + tipoCambio_.raw() - 1) / tipoCambio_.raw() + Azar(3);
    plan = {{kDolares, QString::number(dolares)}};
  } else if (forma == QLatin1String("vales de más")) {
    // A voucher worth more than the ticket: the change comes out of the drawer in pesos.
    plan = {{QStringLiteral("VALES"), Teclea2(total + Currency(1 + Azar(80))), QStringLiteral("0078")}};
  } else if (forma == QLatin1String("tarjeta de más")) {
    // A card gives no change: refused, and the cash handed over pays.
    const Currency demas = total + Currency(1 + Azar(50));
    erroresEsperados_ << QStringLiteral("Con este tipo de pago el importe pagado no puede ser mayor que el total.");
    plan = {{QStringLiteral("TARJETA"), Teclea2(demas), QStringLiteral("4321")}, {kEfectivo, Teclea2(demas)}};
  } else if (forma == QLatin1String("dolares y efectivo")) {
    // Part in dollars, the rest in cash.
    const int64_t dolares = qMax<int64_t>(1, total.raw() / tipoCambio_.raw() / 2);
    plan = {{kDolares, QString::number(dolares)}, resto};
  } else if (forma == QLatin1String("efectivo y tarjeta") && mitad > Currency()) {
    plan = {{kEfectivo, Teclea2(mitad)}, {QStringLiteral("TARJETA"), QString(), QStringLiteral("9876")}};
  } else if (forma == QLatin1String("nota")) {
    // A note for the whole ticket is at most its total, cut to the cent.
    const Currency importe = Una(3) ? Currency::fromRaw(frm_->rTotal.raw() / 100 * 100) : qMax(mitad, Currency(1));
    const int numero = siguienteNota_++;
    testenv::Ejecuta(QStringLiteral("INSERT INTO notascredito (numero, caja, importe, estatus) VALUES (:n, 1, :i, 'A')"),
                     {{QStringLiteral("n"), numero}, {QStringLiteral("i"), QVariant::fromValue(importe)}});
    plan = {{kNota, QString(), QString(), QString::number(numero), importe}, resto};
  } else if (forma == QLatin1String("saldo")) {
    plan = {{QStringLiteral("SALDO A FAVOR")}, resto};
  } else if (forma == QLatin1String("saldo tecleado")) {
    // The total as the dialog shows it, to the cent.
    plan = {{QStringLiteral("SALDO A FAVOR"), Teclea2(total)}};
  } else if (forma == QLatin1String("saldo y efectivo") && mitad > Currency()) {
    plan = {{QStringLiteral("SALDO A FAVOR"), Teclea2(mitad)}, resto};
  } else if (forma.endsWith(QStringLiteral("de más"))) {
    // More than the ticket asked on a balance that gives no change: refused, or taken without
    // change; the cash handed over then pays.
    const Currency demas = total + Currency(1 + Azar(50));
    erroresEsperados_ << QStringLiteral("Con este tipo de pago el importe pagado no puede ser mayor que el total.");
    plan = {{forma.startsWith(QLatin1String("saldo")) ? QStringLiteral("SALDO A FAVOR") : QStringLiteral("MONEDERO ELECTRONICO"),
             Teclea2(demas)},
            {kEfectivo, Teclea2(demas)}};
  } else if (forma == QLatin1String("credito")) {
    plan = {{kCredito}};
  } else if (forma == QLatin1String("monedero")) {
    plan = {{QStringLiteral("MONEDERO ELECTRONICO")}, resto};
  } else if (forma == QLatin1String("monedero y efectivo") && mitad > Currency()) {
    plan = {{QStringLiteral("MONEDERO ELECTRONICO"), Teclea2(qMin(mitad, AMedios(monedero) - Currency::fromRaw(5000)))}, resto};
  } else {
    plan = {{kEfectivo}};
  }
  accion_ = QStringLiteral("F2 %1 por %2").arg(forma, total.toSqlText());
  ++usados_[forma];
  TFoto f;
  TomaFoto(f);
  Paga(f, plan);
}

// The price level n of a line as the catalogue gives it: a line in another unit (a pack) has
// that unit's price at every level, as scanning the unit's code gives it; without one, the
// article's first price.
Currency TCajero::PrecioDeNivel(const TArticuloItem& r, int nivel)
{
  const QVariantMap a{{QStringLiteral("a"), r.Clave}};
  const int base = testenv::Valor(QStringLiteral("SELECT unidade FROM articulos WHERE clave = :a"), a).toInt();
  if (r.ClaveUnidad != base && r.ClaveUnidad != 0) {
    const QVariant unidad = testenv::Valor(QStringLiteral("SELECT precio FROM precios WHERE articulo = :a AND unidad = :u"),
                                           {{QStringLiteral("a"), r.Clave}, {QStringLiteral("u"), r.ClaveUnidad}});
    return unidad.isValid() ? unidad.value<Currency>() : Dinero(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :a"), a);
  }
  return Dinero(QStringLiteral("SELECT precio%1 FROM articulos WHERE clave = :a").arg(nivel), a);
}

void TCajero::VerificaNivel(const TArticuloItem& r, int nivel)
{
  const Currency precio = PrecioDeNivel(r, nivel);
  if (precio > Currency())
    QVERIFY2(r.PrecioOriginal == precio, qPrintable(Donde() + QStringLiteral(": %1 quedó a %2, su nivel %4 dice %3")
                                                              .arg(r.Articulo, r.PrecioOriginal.toSqlText(), precio.toSqlText())
                                                              .arg(nivel)));
}

// "Lista de Precios", Precio n, on one line: an active level with a price there prices the line.
void TCajero::PasoListaPrecios()
{
  if (Ticket().Count() == 0) {
    PasoEscanea();
    return;
  }
  const int fila = FilaAlAzar();
  Enfoca(fila);
  if (QTest::currentTestFailed())
    return;
  const int nivel = 1 + Azar(4);
  QAction* accion[] = {frm_->mnuPrecio1, frm_->mnuPrecio2, frm_->mnuPrecio3, frm_->mnuPrecio4};
  TArticuloItem* r = Ticket().Items(fila);
  const Currency antes = r->PrecioOriginal;
  const bool activo = nivel == 1 || ini::TIniFile(folder_.file(QStringLiteral("config.ini")))
                                        .ReadBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio%1Active").arg(nivel), false);
  accion_ = QStringLiteral("Lista de Precios, Precio %1 en renglón %2").arg(nivel).arg(fila);
  accion[nivel - 1]->trigger();
  if (activo && PrecioDeNivel(*r, nivel) > Currency())
    VerificaNivel(*r, nivel);
  else
    QVERIFY2(r->PrecioOriginal == antes, qPrintable(Donde() + QStringLiteral(": el precio cambió a ") + r->PrecioOriginal.toSqlText()));
}

// Ctrl+I on one line or Ctrl+G on every line: a percentage typed, up to the cashier's 20 %;
// more is refused; a line that takes no discount says so.
void TCajero::PasoDescuento()
{
  if (Ticket().Count() == 0) {
    PasoEscanea();
    return;
  }
  const int fila = FilaAlAzar();
  Enfoca(fila);
  if (QTest::currentTestFailed())
    return;
  const bool general = Una(2);
  const Currency valor = Una(10) ? Currency(25) : Currency(Azar(21));
  TArticuloItem* r = Ticket().Items(fila);
  accion_ = QStringLiteral("%1 descuento %2 % en renglón %3").arg(general ? QStringLiteral("Ctrl+G") : QStringLiteral("Ctrl+I"),
                                                                 valor.toSqlText())
                .arg(fila);
  const bool excede = valor > Currency(20);
  if (excede)
    erroresEsperados_ << QStringLiteral("El descuento otorgado no puede ser mayor a ");
  else if (!general && !r->DescuentoAutomatico)
    erroresEsperados_ << QStringLiteral("No se puede aplicar descuento al artículo seleccionado");
  testenv::TecleaNumero(QString::number(valor.raw() / 10000));
  Tecla(general ? Qt::Key_G : Qt::Key_I, Qt::ControlModifier);
  if (excede || (!general && !r->DescuentoAutomatico))
    return;
  // A line in a promotion that applies takes the promotion's discount instead, at once.
  for (const auto& l : Ticket().List())
    if (general || l.get() == r)
      QVERIFY2(l->DescuentoManual == valor && (l->DescuentoUsuario == valor || !l->DescuentoEfectivo.isZero()),
               qPrintable(Donde() + QStringLiteral(": %1 quedó con descuento %2").arg(l->Articulo, l->Descuento.toSqlText())));
}

// Ctrl+E: every discount of the ticket goes, answered "Aceptar"; "Cancelar" keeps them (the
// automatic ones stay off for the ticket either way).
void TCajero::PasoEliminaDescuentos()
{
  if (Ticket().Count() == 0) {
    PasoEscanea();
    return;
  }
  const bool acepta = !Una(4);
  accion_ = QStringLiteral("Ctrl+E elimina descuentos%1").arg(acepta ? QString() : QStringLiteral(" (cancelado)"));
  DialogTester::queueAnswer(acepta ? ui::IDOK : ui::IDCANCEL);
  Tecla(Qt::Key_E, Qt::ControlModifier);
  if (acepta)
    for (const auto& l : Ticket().List())
      QVERIFY2(l->Descuento.isZero(), qPrintable(Donde() + QStringLiteral(": %1 conserva descuento %2").arg(l->Articulo, l->Descuento.toSqlText())));
}

// Ctrl+F4: every line at its cost (a pack at its pieces' cost); again, back to the level's prices.
void TCajero::PasoAlCosto()
{
  if (Ticket().Count() == 0) {
    PasoEscanea();
    return;
  }
  const bool alCosto = !frm_->VentaAlCosto;
  accion_ = alCosto ? QStringLiteral("Ctrl+F4 cobra al costo") : QStringLiteral("Ctrl+F4 vuelve a los precios");
  Tecla(Qt::Key_F4, Qt::ControlModifier);
  for (const auto& r : Ticket().List()) {
    if (!alCosto) {
      VerificaNivel(*r, frm_->NivelSeleccionado());
      continue;
    }
    if (r->Tipo != 0 && r->Tipo != 3)
      continue;
    Currency factor = Dinero(QStringLiteral("SELECT cantidad_base FROM equivalencias WHERE articulo = :a AND unidad_equi = :u"),
                             {{QStringLiteral("a"), r->Clave}, {QStringLiteral("u"), r->ClaveUnidad}});
    if (factor <= Currency())
      factor = Currency(1);
    const Currency costo = r->Costo.multiply(factor, money::threadRoundingMode());
    QVERIFY2(r->PrecioOriginal == costo,
             qPrintable(Donde() + QStringLiteral(": %1 al costo quedó a %2, cuesta %3").arg(r->Articulo, r->PrecioOriginal.toSqlText(), costo.toSqlText())));
  }
}

// Ctrl+F12: the card-payment switch; while on, every line carries the commission.
void TCajero::PasoComisionTarjeta()
{
  const bool antes = Ticket().IsPagoTarjeta;
  accion_ = antes ? QStringLiteral("Ctrl+F12 quita el pago con tarjeta") : QStringLiteral("Ctrl+F12 pago con tarjeta");
  Tecla(Qt::Key_F12, Qt::ControlModifier);
  QVERIFY2(Ticket().IsPagoTarjeta != antes && frm_->mnuPagoTarjeta->isChecked() == Ticket().IsPagoTarjeta,
           qPrintable(Donde() + QStringLiteral(": el interruptor no cambió")));
}

// The ticket saved as another document: NOTA chosen with F4; a quotation, an order or a
// layaway as the screen's commands set them (no key of the till offers them). A quotation and
// an order are saved after their question, with no payment; a layaway takes one payment of
// at least its advance, in pesos, vouchers, the customer's balance or dollars (dollars above
// the total give change).
void TCajero::PasoDocumento()
{
  if (Ticket().Count() == 0 || frm_->rTotal.roundTo(2) < Currency(1)) {
    PasoEscanea();
    return;
  }
  const int d = Azar(4);
  static const QString nombres[] = {QStringLiteral("NOTA"), QStringLiteral("COTIZACION"), QStringLiteral("PEDIDO"),
                                    QStringLiteral("APARTADO")};
  const QString nombre = nombres[d];
  if (d >= 2 && Ticket().Cliente == 0) {
    // An order and a layaway are a customer's.
    const TCliente& c = clientes_[1];
    DialogTester::queueModal([&c](QDialog& dlg) {
      auto& busq = static_cast<ClientesBusq::TfrmClientesBusq&>(dlg);
      testenv::dobleClicNombre(busq.lstClientes, ClientesBusq::TClientesGridModel::colNombre, c.nombre);
    });
    Tecla(Qt::Key_F6);
    FijaCliente(&c);
    if (Ticket().Count() == 0 || frm_->rTotal.roundTo(2) < Currency(1))
      return;
  }
  if (d == 0) {
    DialogTester::queueModal([](QDialog& dlg) {
      auto* lista = dlg.findChild<QTreeWidget*>(QStringLiteral("lstTipos"));
      lista->setCurrentItem(lista->findItems(QStringLiteral("NOTA"), Qt::MatchExactly).value(0));
      testenv::clic(dlg.findChild<QPushButton*>(QStringLiteral("btnAceptar")));
    });
    Tecla(Qt::Key_F4);
  } else {
    frm_->txtComprobante->setText(nombre);
    Ticket().Comprobante = nombre;
    Ticket().TipoComprobante = nombre == QLatin1String("COTIZACION") ? QStringLiteral("C")
                               : nombre == QLatin1String("PEDIDO")   ? QStringLiteral("P")
                                                                      : QStringLiteral("R");
  }
  QVERIFY2(frm_->txtComprobante->text() == nombre, qPrintable(Donde() + QStringLiteral(": el comprobante es ") + frm_->txtComprobante->text()));
  ++usados_[nombre];
  const Currency total = frm_->rTotal.roundTo(2);
  accion_ += QStringLiteral("%1%2 por %3").arg(accion_.isEmpty() ? QString() : QStringLiteral("; "), nombre, total.toSqlText());
  TFoto f;
  TomaFoto(f);
  if (d == 0) {
    Paga(f, {{kEfectivo}});
    return;
  }
  if (d == 3) {
    // The advance is 20 % of the total, to the cent above.
    const Currency minimo = Currency::fromRaw((total.multiply(anticipo_, RoundingMode::Up).raw() / 100 + 99) / 100 * 10000);
    const int forma = Azar(6);
    const Currency parte = qMin(total, minimo + Currency(Azar(int(qMax(Currency(), total - minimo).raw() / 10000) + 1)));
    if (forma == 0) {
      Paga(f, {{QStringLiteral("VALES"), Teclea2(parte), QStringLiteral("0079")}});
    } else if (forma == 1) {
      Paga(f, {{QStringLiteral("SALDO A FAVOR"), Teclea2(parte)}});
    } else if (forma == 2) {
      const int64_t dolares = qMax<int64_t>(1, (minimo.raw() + tipoCambio_.raw() - 1) / tipoCambio_.raw() + Azar(int(total.raw() / tipoCambio_.raw()) + 3));
      Paga(f, {{kDolares, QString::number(dolares)}});
    } else {
      Paga(f, {{kEfectivo, Teclea2(parte)}});
    }
    return;
  }
  // A quotation or an order: its question, then the change dialog; nothing is paid.
  Currency cambioMostrado = Currency(-1);
  DialogTester::queueAnswer(ui::IDOK);
  DialogTester::queueModal([&cambioMostrado](QDialog& dlg) {
    cambioMostrado = dynamic_cast<Cambio::TfrmCambio&>(dlg).rCambio;
    dlg.accept();
  });
  Tecla(Qt::Key_F2);
  QVERIFY2(DialogTester::pendingModals() == 0 && DialogTester::pendingAnswers() == 0,
           qPrintable(Donde() + QStringLiteral(": no se guardó; mensajes: ") + testenv::Mensajes().join(QStringLiteral(" | "))));
  VerificaVentaGuardada(f, {}, cambioMostrado);
  if (QTest::currentTestFailed())
    return;
  std::vector<int> movidos;
  for (const auto& [articulo, mov] : f.movimiento)
    movidos.push_back(articulo);
  VerificaHistorial(movidos);
  VerificaCuentas(testenv::Valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt());
  FijaCliente(nullptr);
}

// "Actualizar Impuestos de la venta" in the reprint window on one of the walk's documents:
// its stored taxes stay those of each line's net price.
void TCajero::PasoRecalculaImpuestos()
{
  std::vector<std::pair<QString, int>> documentos;
  db::TSql s(Base(), QStringLiteral("SELECT c.tipo, c.numero, v.clave FROM comprobantes c JOIN ventas v ON v.clave = c.venta "
                                    "WHERE v.estatus = 'A' ORDER BY v.clave DESC ROWS 20"));
  std::vector<int> ventas;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    documentos.push_back({q.Fields(0).AsString().trimmed(), q.Fields(1).AsInteger()});
    ventas.push_back(q.Fields(2).AsInteger());
  }
  if (documentos.empty()) {
    PasoEscanea();
    return;
  }
  const int i = Azar(int(documentos.size()));
  const auto [letra, numero] = documentos[size_t(i)];
  accion_ = QStringLiteral("Actualizar Impuestos de la venta %1 (%2 %3)").arg(ventas[size_t(i)]).arg(letra).arg(numero);
  {
    Reimprimir::TfrmReimprimir w;
    testenv::muestra(&w);
    w.ChkCaja->setChecked(false);
    w.chkFecha->setChecked(false);
    w.chkEstatus->setChecked(false);
    w.chkComprobante->setChecked(false);
    testenv::clic(w.btnBuscar);
    const Reimprimir::TDocumentosModel* m = w.Modelo();
    int fila = -1;
    for (int k = 0; k < m->rowCount() && fila < 0; ++k)
      if (m->Item(k)->TipoDocumento() == letra && m->Item(k)->Numero() == numero)
        fila = k;
    QVERIFY2(fila >= 0, qPrintable(Donde() + QStringLiteral(": el documento no aparece")));
    testenv::clicFila(w.lstComprobantes, fila, Reimprimir::TDocumentosModel::colNumero);
    testenv::clic(w.btnSeleccionar);
    w.pgeGeneral->setCurrentWidget(w.tabBusqueda);
    w.mnuUpdateVenta->trigger();
  }
  VerificaCuentas(ventas[size_t(i)]);
}

// --- Steps of a return --------------------------------------------------------------------------------

// F7 on a line of the return: what comes back, now and then more than the customer still holds.
void TCajero::PasoCantidadDevuelta()
{
  const int fila = FilaAlAzar();
  Enfoca(fila);
  if (QTest::currentTestFailed())
    return;
  TArticuloItem* r = Ticket().Items(fila);
  const Currency restante = vendidos_[size_t(fila)].restante;
  Currency q;
  QString texto;
  if (r->Tipo == 0) {
    q = Una(8) ? restante + Currency(1) : Currency::mulDiv(restante.raw(), 1 + Azar(1000), 1000, RoundingMode::Down).roundTo(3, RoundingMode::Down);
    texto = Teclea3(q);
  } else {
    q = Una(8) ? restante + Currency(1) : Currency(Azar(int(restante.raw() / 10000) + 1));
    texto = QString::number(q.raw() / 10000);
  }
  accion_ = QStringLiteral("F7 devuelve %1 en renglón %2 (quedan %3)").arg(texto).arg(fila).arg(restante.toSqlText());
  testenv::TecleaNumero(texto);
  Tecla(Qt::Key_F7);
  QVERIFY2(r->Cantidad == q, qPrintable(Donde() + QStringLiteral(": la cantidad quedó en ") + r->Cantidad.toSqlText()));
}

// Ctrl+C in a return: one of the walk's sales copied in, each line with what the customer
// still holds of it, at the unit, price and discount it was sold with.
void TCajero::PasoCopiaDevolucion()
{
  std::vector<int> ventas;
  db::TSql s(Base(), QStringLiteral("SELECT v.clave FROM ventas v JOIN comprobantes c ON c.venta = v.clave WHERE c.tipo = 'T' "
                                    "AND v.estatus = 'A' AND c.estatus = 'A' AND EXISTS (SELECT 1 FROM ventasdet d WHERE d.venta = v.clave AND d.juego = 0 "
                                    "AND d.cantidad - COALESCE(d.devolucion, 0) > 0) ORDER BY v.clave"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    ventas.push_back(q.Fields(0).AsInteger());
  const int venta = Una(2) || ventas.empty() ? ventaDevuelta_ : Elige(ventas);
  accion_ = QStringLiteral("Ctrl+C copia la venta %1 a la devolución").arg(venta);
  DialogTester::queueModalResult([venta](QDialog& d) {
    dynamic_cast<VentaRecupera::TfrmRecuperaVenta&>(d).sVenta = QString::number(venta);
    return int(QDialog::Accepted);
  });
  Tecla(Qt::Key_C, Qt::ControlModifier);
  CargaVendidos(venta);
  ventaDevuelta_ = venta;
  clienteEsperado_ = testenv::Valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), venta}}).toInt();
  descuentoEsperado_ = Currency();
  QVERIFY2(EnDevolucion() && Ticket().Count() == int(vendidos_.size()),
           qPrintable(Donde() + QStringLiteral(": se copiaron %1 renglones de %2").arg(Ticket().Count()).arg(vendidos_.size())));
  for (int i = 0; i < Ticket().Count(); ++i) {
    const TArticuloItem& r = *Ticket().Items(i);
    const Currency precio = Dinero(QStringLiteral("SELECT precio FROM ventasdet WHERE venta = :v AND orden = :o AND juego = 0"),
                                   {{QStringLiteral("v"), venta}, {QStringLiteral("o"), vendidos_[size_t(i)].orden}});
    QVERIFY2(r.Clave == vendidos_[size_t(i)].articulo && r.Cantidad == vendidos_[size_t(i)].restante && r.Precio == precio,
             qPrintable(Donde() + QStringLiteral(": renglón %1 copiado como %2 × %3 a %4, se vendió a %5 y quedan %6")
                                      .arg(i)
                                      .arg(r.Clave)
                                      .arg(r.Cantidad.toSqlText(), r.Precio.toSqlText(), precio.toSqlText(),
                                           vendidos_[size_t(i)].restante.toSqlText())));
  }
}

// F2 on a return: refused when a line gives back more than its sold line still holds, else
// confirmed and saved.
void TCajero::PasoGuardaDevolucion()
{
  QString excedido;
  for (int i = 0; i < Ticket().Count() && excedido.isEmpty(); ++i)
    if (Ticket().Items(i)->Cantidad > vendidos_[size_t(i)].restante)
      excedido = QStringLiteral("El máximo a devolver para ") + Ticket().Items(i)->Articulo + QStringLiteral(" es: ") +
                 ui::CurrToStr(vendidos_[size_t(i)].restante);
  accion_ = QStringLiteral("F2 guarda la devolución de la venta %1%2").arg(ventaDevuelta_).arg(excedido.isEmpty() ? QString() : QStringLiteral(" (excedida)"));
  if (!excedido.isEmpty()) {
    erroresEsperados_ << excedido;
    const int antes = testenv::Valor(QStringLiteral("SELECT COUNT(*) FROM ventas")).toInt();
    Tecla(Qt::Key_F2);
    QVERIFY2(testenv::Mensajes().join(QLatin1Char('|')).contains(excedido),
             qPrintable(Donde() + QStringLiteral(": se esperaba «") + excedido + QStringLiteral("»; mensajes: ") + testenv::Mensajes().join(QStringLiteral(" | "))));
    QVERIFY2(testenv::Valor(QStringLiteral("SELECT COUNT(*) FROM ventas")).toInt() == antes,
             qPrintable(Donde() + QStringLiteral(": se guardó una devolución de más")));
    return;
  }
  TFoto f;
  TomaFoto(f);
  // What is still owed on the sale takes the return first; only the rest comes back in cash.
  Currency& fiado = fiado_[ventaDevuelta_];
  f.abonado = qMin(fiado, f.rTotal);
  Currency cambioMostrado = Currency(-1);
  DialogTester::queueAnswer(ui::IDOK);   // "Se guardará la devolución"
  DialogTester::queueModal([&cambioMostrado](QDialog& d) {
    cambioMostrado = dynamic_cast<Cambio::TfrmCambio&>(d).rCambio;
    d.accept();
  });
  Tecla(Qt::Key_F2);
  QVERIFY2(DialogTester::pendingModals() == 0 && DialogTester::pendingAnswers() == 0,
           qPrintable(Donde() + QStringLiteral(": la devolución no se guardó; mensajes: ") + testenv::Mensajes().join(QStringLiteral(" | "))));
  VerificaVentaGuardada(f, {}, cambioMostrado);
  {
    std::vector<int> movidos;
    for (const auto& [articulo, mov] : f.movimiento)
      movidos.push_back(articulo);
    VerificaHistorial(movidos);
  }
  cajonPesos_ -= cambioMostrado;   // the refund, in cash
  if (const auto gv = ganados_.find(f.ventaRef); gv != ganados_.end()) {
    TGanadoVenta& v = gv->second;
    const Currency total = Dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = (SELECT MAX(clave) FROM ventas)"));
    v.devuelto += total;
    v.efectivoDevuelto += total - f.abonado;
    // The card keeps the earning's share of what the customer still holds of the sale; for
    // electronic money also no more than its share of the cash still paid: a return is handed
    // back in cash whatever else paid the sale.
    const auto parte = [&v](Currency tiene, Currency de) {
      return de > Currency() ? Currency::mulDiv(v.ganado.raw(), tiene.raw(), de.raw(), RoundingMode::Down) : Currency();
    };
    Currency conserva = parte(std::clamp(v.total - v.devuelto, Currency(), v.total), v.total);
    if (eleccion_ != 0)
      conserva = qMin(conserva, parte(std::clamp(v.contado - v.efectivoDevuelto, Currency(), qMax(v.contado, Currency())), v.contado));
    Currency& saldo = tarjetasSaldo_[v.tarjeta];
    const Currency quita = qMin(qMax(saldo, Currency()), v.ganado - v.quitado - conserva);
    if (quita > Currency()) {
      saldo -= quita;
      v.quitado += quita;
    }
  }
  if (f.abonado > Currency()) {
    fiado -= f.abonado;
    creditos_[testenv::Valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), f.ventaRef}}).toInt()] -=
        f.abonado;
  }
  VerificaCuentas(testenv::Valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt());
  vendidos_.clear();
  ventaDevuelta_ = 0;
  FijaCliente(nullptr);
  ++devoluciones_;
}

// Ctrl+Y: the return is given up (or, emptied, left); the ticket goes back to the default document.
void TCajero::PasoCancelaTicket()
{
  accion_ = QStringLiteral("Ctrl+Y cancela la devolución");
  if (Ticket().Count() > 0 || Ticket().Cliente > 0)
    DialogTester::queueAnswer(ui::IDOK);
  Tecla(Qt::Key_Y, Qt::ControlModifier);
  QVERIFY2(!EnDevolucion() && Ticket().Count() == 0, qPrintable(Donde()));
  vendidos_.clear();
  ventaDevuelta_ = 0;
  FijaCliente(nullptr);
}

// --- The drawer ------------------------------------------------------------------------------------------

// The next amount prompt answered: the amount typed into the box named caja, then "Aceptar".
void TCajero::Responde(const QString& caja, Currency importe)
{
  DialogTester::queueModal([caja, importe](QDialog& d) {
    auto* e = d.findChild<QLineEdit*>(caja);
    QVERIFY2(e, qPrintable(caja));
    fakes::Teclea(e, Teclea2(importe));
    d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
  });
}

// A withdrawal (F11), a deposit or a card cash-out (Ctrl+M) at 2 % commission, with the amount
// the drawer can give.
void TCajero::PasoMovimientoCaja()
{
  const int d = Azar(3);
  const Currency importe = Currency::fromRaw((1 + Azar(400)) * 5000);
  Retiros::TContexto c;
  c.iCaja = frm_->iCaja;
  c.iUsuario = frm_->iUsuario;
  c.owner = frm_.get();
  if (d == 0 || (d == 2 && cajonPesos_ < importe)) {
    accion_ = QStringLiteral("depósito de %1").arg(Teclea2(importe));
    Responde(QStringLiteral("txtCantidad"), importe);
    QVERIFY2(EntradaEfectivo::DepositoEfectivo(frm_.get()), qPrintable(Donde()));
    cajonPesos_ += importe;
  } else if (d == 1 && cajonPesos_ >= importe) {
    accion_ = QStringLiteral("retiro de %1").arg(Teclea2(importe));
    Responde(QStringLiteral("txtCantidad"), importe);
    QVERIFY2(Retiros::mnuRetirarClick(c), qPrintable(Donde()));
    cajonPesos_ -= importe;
  } else if (cajonPesos_ >= importe) {
    accion_ = QStringLiteral("retiro con tarjeta de %1").arg(Teclea2(importe));
    Responde(QStringLiteral("txtImporte"), importe);
    QVERIFY2(Retiros::mnuRetirosconTarjetaClick(c), qPrintable(Donde()));
    cajonPesos_ -= importe;
  } else {
    accion_ = QStringLiteral("sin efectivo para retirar");
    return;
  }
  ++movimientosCaja_;
}

// Ctrl+Z on one of this cut's sales that nothing was returned from: the customer gets back what
// was paid (the cash, the dollars and the voucher; the change goes back into the drawer).
void TCajero::PasoCancelaVenta()
{
  std::vector<int> candidatas;
  for (const auto& [venta, efecto] : efectos_)
    if (testenv::Valor(QStringLiteral("SELECT 1 FROM ventas v WHERE v.clave = :v AND v.estatus = 'A' "
                                      "AND NOT EXISTS (SELECT 1 FROM ventasdet d WHERE d.venta = v.clave AND d.devolucion > 0) "
                                      "AND NOT EXISTS (SELECT 1 FROM ventas r WHERE r.ventaref = v.clave)"),
                       {{QStringLiteral("v"), venta}})
            .isValid())
      candidatas.push_back(venta);
  if (candidatas.empty()) {
    accion_ = QStringLiteral("sin venta que cancelar");
    return;
  }
  const int venta = Elige(candidatas);
  const int numero = testenv::Valor(QStringLiteral("SELECT numero FROM comprobantes WHERE venta = :v AND tipo = 'T' AND estatus = 'A'"),
                                    {{QStringLiteral("v"), venta}})
                         .toInt();
  accion_ = QStringLiteral("Ctrl+Z cancela la venta %1 (ticket %2)").arg(venta).arg(numero);
  testenv::RespondeCancelacion(numero);
  Tecla(Qt::Key_Z, Qt::ControlModifier);
  QVERIFY2(testenv::Valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), venta}}).toString() ==
               QLatin1String("C"),
           qPrintable(Donde() + QStringLiteral(": la venta no quedó cancelada; mensajes: ") + testenv::Mensajes().join(QStringLiteral(" | "))));
  {
    std::vector<int> movidos;
    db::TSql s(Base(), QStringLiteral("SELECT DISTINCT articulo FROM ventasdet WHERE venta = :v"));
    for (db::TZQuery& q = s.p(QStringLiteral("v"), venta).Abre(); !q.Eof(); q.Next())
      movidos.push_back(q.Fields(0).AsInteger());
    db::TSql k(Base(), QStringLiteral("SELECT DISTINCT j.articulo FROM ventasdet d JOIN juegos j ON j.clave = d.articulo "
                                      "WHERE d.venta = :v"));
    for (db::TZQuery& q = k.p(QStringLiteral("v"), venta).Abre(); !q.Eof(); q.Next())
      movidos.push_back(q.Fields(0).AsInteger());
    VerificaHistorial(movidos);
  }
  const TEfecto e = efectos_.at(venta);
  // What the card has spent of it since stays spent: the card never goes below zero.
  if (e.tarjeta > 0) {
    Currency& saldo = tarjetasSaldo_[e.tarjeta];
    saldo -= qMin(qMax(saldo, Currency()), e.ganado);
  }
  cajonPesos_ -= e.pesos;
  cajonDolares_ -= e.dolares;
  cajonVales_ -= e.vales;
  efectos_.erase(venta);
  ++cancelaciones_;
}

// The screen closed and opened again, as after a restart: the open ticket (its rows are its
// lines, so one with lines) comes back with its lines, quantities, prices and customer.
void TCajero::PasoReabre()
{
  accion_ = QStringLiteral("cierra y reabre la pantalla con %1 renglones").arg(Ticket().Count());
  struct TRenglon {
    int clave, unidad;
    Currency cantidad, precio;
    bool operator==(const TRenglon&) const = default;
  };
  auto renglones = [this] {
    std::vector<TRenglon> r;
    for (const auto& a : Ticket().List())
      r.push_back({a->Clave, a->ClaveUnidad, a->Cantidad, a->PrecioOriginal});
    return r;
  };
  const std::vector<TRenglon> antes = renglones();
  const int cliente = Ticket().Cliente;
  // Stored credentials are checked again: an expired one says so.
  for (const TCliente& c : clientes_)
    if (c.clave == cliente && !c.credencial.isEmpty() && !c.vigente)
      erroresEsperados_ << QStringLiteral("La credencial especificada ha vencido");
  frm_.reset();
  frm_ = testenv::AbreVentas();
  QVERIFY2(frm_->CurrentTicket, qPrintable(Donde()));
  QVERIFY2(renglones() == antes && Ticket().Cliente == cliente,
           qPrintable(Donde() + QStringLiteral(": volvieron %1 renglones de %2, cliente %3 de %4")
                                    .arg(Ticket().Count())
                                    .arg(antes.size())
                                    .arg(Ticket().Cliente)
                                    .arg(cliente)));
}

// The stock history of each article moved chains in the working warehouse (each entry starts
// where the one before ended) and ends at the stock.
void TCajero::VerificaHistorial(const std::vector<int>& articulos)
{
  for (const int articulo : articulos) {
    struct TEntrada {
      Currency antes, despues;
      bool hayAntes = false, hayDespues = false;
    };
    std::map<int, TEntrada> entradas;
    db::TSql h(Base(), QStringLiteral("SELECT h.clave, d.modulo, d.existencia FROM HistorialExistencia h "
                                      "JOIN HistorialExistenciaDet d ON (d.historial = h.clave) "
                                      "WHERE h.almacen = :w AND d.articulo = :a AND d.modulo <> 1 ORDER BY h.clave, d.orden"));
    for (db::TZQuery& q = h.p(QStringLiteral("w"), almacen_).p(QStringLiteral("a"), articulo).Abre(); !q.Eof(); q.Next()) {
      TEntrada& e = entradas[q.Fields(0).AsInteger()];
      if (q.Fields(1).AsInteger() == 0 && !e.hayAntes) {
        e.antes = q.Fields(2).AsCurrency();
        e.hayAntes = true;
      } else if (q.Fields(1).AsInteger() == 2) {
        e.despues = q.Fields(2).AsCurrency();
        e.hayDespues = true;
      }
    }
    const TEntrada* previa = nullptr;
    for (const auto& [clave, e] : entradas) {
      QVERIFY2(!previa || !previa->hayDespues || !e.hayAntes || e.antes == previa->despues,
               qPrintable(Donde() + QStringLiteral(": la historia del artículo %1 salta de %2 a %3 en la entrada %4")
                                        .arg(articulo)
                                        .arg(previa ? previa->despues.toSqlText() : QString(), e.antes.toSqlText())
                                        .arg(clave)));
      previa = &e;
    }
    if (previa && previa->hayDespues) {
      const Currency stock = Dinero(QStringLiteral("SELECT SUM(existencia) FROM almacen_existencia WHERE cvealmacen = :w "
                                                   "AND cvearticulo = :a"),
                                    {{QStringLiteral("w"), almacen_}, {QStringLiteral("a"), articulo}});
      QVERIFY2(previa->despues == stock, qPrintable(Donde() + QStringLiteral(": la historia del artículo %1 termina en %2, "
                                                                            "la existencia es %3")
                                                               .arg(articulo)
                                                               .arg(previa->despues.toSqlText(), stock.toSqlText())));
    }
  }
}

// "Hacer Corte" in the cut window, counted as the walker's drawer.
void TCajero::PasoCorte()
{
  accion_ = QStringLiteral("corte de caja con %1 pesos, %2 dólares y %3 en vales")
                .arg(cajonPesos_.toSqlText(), cajonDolares_.toSqlText(), cajonVales_.toSqlText());
  // Every movement of this second is in the cut, none of the next.
  QTest::qWait(1001 - QTime::currentTime().msec());
  const QDateTime fin = CorteLote::AlSegundo(QDateTime::currentDateTime());
  // The notes and coins of the drawer's pesos, down to the half peso the boxes count.
  const QList<int> conteo = testenv::Billetes(cajonPesos_);
  const Currency enCajon = qMax(cajonPesos_, Currency());
  const Currency contado = enCajon - Currency::fromRaw(enCajon.raw() % 5000);
  const Currency dolaresEnPesos = cajonDolares_.multiply(tipoCambio_, RoundingMode::Down);
  // The watcher's drawer over the same window.
  const Currency vigilante = ValuesInBoxUnit::CalculaEfectivoCaja(
      Base(), 1, fin.date(), ValuesInBoxUnit::HoraUltimoCorte(Base(), 1, fin.date()), fin.time().addSecs(1));
  CorteLote::Ahora = [fin] { return fin; };
  const auto reloj = qScopeGuard([] { CorteLote::Ahora = [] { return QDateTime::currentDateTime(); }; });
  {
    CorteCaja::TfrmCorteCaja w;
    testenv::CortaContado(w, conteo, Teclea2(cajonDolares_));
    if (QTest::currentTestFailed())
      return;
    const Currency diferencia = contado - cajonPesos_;
    const auto igual = [this](const QString& que, const QString& visto, const QString& esperado) {
      QVERIFY2(visto == esperado, qPrintable(Donde() + QStringLiteral(": %1 %2, el cajón dice %3").arg(que, visto, esperado)));
    };
    // Shown to the cent, a half cent away from zero.
    const qint64 centavos = (std::abs(diferencia.raw()) + 50) / 100;
    const Currency alCentavo = Currency::fromRaw((diferencia.raw() < 0 ? -centavos : centavos) * 100);
    igual(QStringLiteral("diferencia"), w.txtDiferencia->text(), alCentavo.toSqlText().chopped(2));
    if (QTest::currentTestFailed())
      return;
    igual(QStringLiteral("dólares"), w.lblDolares->text(), CorteCajaTypes::TextoImporte(cajonDolares_));
    if (QTest::currentTestFailed())
      return;
    igual(QStringLiteral("vales"), w.lblPagosVales->text(), CorteCajaTypes::TextoImporte(cajonVales_));
    if (QTest::currentTestFailed())
      return;
    igual(QStringLiteral("total en caja"), w.lblTotalEnCaja->text(), CorteCajaTypes::TextoImporte(cajonPesos_ + dolaresEnPesos));
    if (QTest::currentTestFailed())
      return;
  }
  QVERIFY2(vigilante == cajonPesos_ + dolaresEnPesos,
           qPrintable(Donde() + QStringLiteral(": el vigilante de retiros cuenta %1, el cajón tiene %2")
                                    .arg(vigilante.toSqlText(), (cajonPesos_ + dolaresEnPesos).toSqlText())));
  QTRY_VERIFY_WITH_TIMEOUT(CteThreadUnit::TCorteComun::Vivos() == 0, 30000);
  // The drawer goes to the safe.
  cajonPesos_ = cajonDolares_ = cajonVales_ = Currency();
  efectos_.clear();   // a sale of an earlier cut is not given back from this drawer
  ultimoCorte_ = fin;
  // The next movement is stamped after the cut's last second.
  while (CorteLote::AlSegundo(QDateTime::currentDateTime()) <= fin)
    QTest::qWait(50);
  ++cortes_;
}

// --- Checks ----------------------------------------------------------------------------------------------

// What must hold after every step.
//  1. The total is the sum of the line amounts (to half pesos with [Config] RedondeoTotal).
//  2. Subtotal, IVA and IEPS make the lines' net amounts within the cut of each line: at most
//     0.0001 per line and per tax.
//  3. Every line's IVA and IEPS come from its current net price and quantity; its amount is
//     net price × quantity, cut (a bulk line to half pesos with [Config] Redondeo).
//  4. The ticket's customer is the one the cashier left, with the discount that customer brings
//     (none on a return); no line keeps a discount nobody gives: a line's discount is its own
//     (promotion, or the sold line's on a return), the customer's or the ticket-total discount.
//  5. The open-ticket rows hold the ticket's lines: article and quantity in order.
void TCajero::VerificaInvariantes()
{
  const TVenta& v = Ticket();
  const bool devolucion = EnDevolucion();
  QVERIFY2(!devolucion || int(vendidos_.size()) == v.Count(),
           qPrintable(Donde() + QStringLiteral(": la devolución tiene %1 renglones de %2 vendidos").arg(v.Count()).arg(vendidos_.size())));
  const QStringList descuadres = testenv::Descuadres(*frm_);
  QVERIFY2(descuadres.isEmpty(), qPrintable(Donde() + QStringLiteral(": ") + descuadres.join(QStringLiteral("; "))));
  for (int i = 0; i < v.Count(); ++i) {
    const TArticuloItem& r = *v.Items(i);
    const QString renglon = QStringLiteral(": renglón %1 (%2)").arg(i).arg(r.Articulo);
    const bool propio = r.Descuento == r.DescuentoUsuario;
    if (devolucion)
      QVERIFY2(r.Descuento == vendidos_[size_t(i)].descuento,
               qPrintable(Donde() + renglon + QStringLiteral(": devuelve con descuento %1, se vendió con %2")
                                       .arg(r.Descuento.toSqlText(), vendidos_[size_t(i)].descuento.toSqlText())));
    else
      QVERIFY2(propio || r.Descuento.isZero() || r.Descuento == descuentoTicket_ || (descuentoEsperado_ > Currency() && r.Descuento == descuentoEsperado_),
               qPrintable(Donde() + renglon + QStringLiteral(": descuento %1 sin origen (propio %2, del cliente %3)")
                                       .arg(r.Descuento.toSqlText(), r.DescuentoUsuario.toSqlText(), descuentoEsperado_.toSqlText())));
  }
  for (int i = 0; i < v.Count() && !devolucion; ++i) {
    // A return gives back the sold price, commission or not.
    const Currency comision = v.IsPagoTarjeta && !devolucion ? comision_ : Currency();
    QVERIFY2(v.Items(i)->ComisionTarjeta == comision,
             qPrintable(Donde() + QStringLiteral(": renglón %1 con comisión %2, el pago con tarjeta pide %3")
                                      .arg(i)
                                      .arg(v.Items(i)->ComisionTarjeta.toSqlText(), comision.toSqlText())));
  }
  QVERIFY2(v.Cliente == clienteEsperado_ && frm_->rDescuento == descuentoEsperado_,
           qPrintable(Donde() + QStringLiteral(": cliente %1 con descuento %2, se esperaba %3 con %4")
                                   .arg(v.Cliente)
                                   .arg(frm_->rDescuento.toSqlText())
                                   .arg(clienteEsperado_)
                                   .arg(descuentoEsperado_.toSqlText())));

  db::TSql s(Base(), QStringLiteral("SELECT orden, articulo, cantidad FROM ventasareas WHERE ticket = :t AND caja = :c "
                                    "AND usuario = :u ORDER BY orden"));
  int fila = 0;
  for (db::TZQuery& q = s.p(QStringLiteral("t"), v.Ticket).p(QStringLiteral("c"), frm_->iCaja).p(QStringLiteral("u"), frm_->iUsuario).Abre();
       !q.Eof(); q.Next(), ++fila) {
    const bool igual = fila < v.Count() && q.Fields(0).AsInteger() == fila && q.Fields(1).AsInteger() == v.Items(fila)->Clave &&
                       q.Fields(2).AsCurrency() == v.Items(fila)->Cantidad;
    QVERIFY2(igual, qPrintable(Donde() + QStringLiteral(": la fila guardada %1 (artículo %2, cantidad %3) no es el renglón")
                                            .arg(q.Fields(0).AsInteger())
                                            .arg(q.Fields(1).AsInteger())
                                            .arg(q.Fields(2).AsCurrency().toSqlText())));
  }
  QVERIFY2(fila == v.Count(), qPrintable(Donde() + QStringLiteral(": %1 filas guardadas para %2 renglones").arg(fila).arg(v.Count())));
}

// The sale just stored against what the screen showed before F2: the header's totals, one line
// per line (a return: per line given back) with its article, quantity and price, tax rows that
// make the header's IVA and IEPS, the payments as handed over and the change, the stock moved by
// quantity × unit factor (a return the other way, a kit by its components), the sold lines a
// return gives back, the customer's balance, and no open-ticket row left.
void TCajero::VerificaVentaGuardada(const TFoto& f, const std::vector<TPagoHecho>& hechos, Currency cambioMostrado)
{
  const QString donde = Donde() + QStringLiteral(": venta guardada");
  const int venta = testenv::Valor(QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM ventas")).toInt();
  QVERIFY2(venta > f.ventaAnterior && testenv::Valor(QStringLiteral("SELECT COUNT(*) FROM ventas WHERE clave > :v"),
                                                     {{QStringLiteral("v"), f.ventaAnterior}})
                                              .toInt() == 1,
           qPrintable(donde + QStringLiteral(": no se guardó una venta; mensajes: ") + testenv::Mensajes().join(QStringLiteral(" | "))));
  const QVariantMap pv{{QStringLiteral("v"), venta}};

  db::TSql h(Base(), QStringLiteral("SELECT total, iva, ieps, subtotal, cambio, COALESCE(ventaref, 0) FROM ventas WHERE clave = :v"));
  db::TZQuery& e = h.p(QStringLiteral("v"), venta).Abre();
  const Currency total = e.Fields(0).AsCurrency(), iva = e.Fields(1).AsCurrency(), ieps = e.Fields(2).AsCurrency();
  const Currency subtotal = e.Fields(3).AsCurrency(), cambio = e.Fields(4).AsCurrency();
  const int ventaRef = e.Fields(5).AsInteger();
  QVERIFY2(total == f.rTotal && iva == f.rIva && ieps == f.rIeps && subtotal == f.rSubtotal,
           qPrintable(donde + QStringLiteral(": total %1 IVA %2 IEPS %3 subtotal %4; la pantalla mostró %5 %6 %7 %8")
                                  .arg(total.toSqlText(), iva.toSqlText(), ieps.toSqlText(), subtotal.toSqlText(), f.rTotal.toSqlText(),
                                       f.rIva.toSqlText(), f.rIeps.toSqlText(), f.rSubtotal.toSqlText())));
  if (f.devolucion)
    QVERIFY2(ventaRef == f.ventaRef, qPrintable(donde + QStringLiteral(": devuelve la venta %1, no la %2").arg(ventaRef).arg(f.ventaRef)));

  // Lines.
  std::vector<const TFoto::TLinea*> esperadas;
  for (const TFoto::TLinea& l : f.lineas)
    if (!f.devolucion || l.cantidad > Currency())
      esperadas.push_back(&l);
  db::TSql d(Base(), QStringLiteral("SELECT articulo, cantidad, precio, unidad FROM ventasdet WHERE venta = :v AND juego = 0 ORDER BY orden"));
  size_t n = 0;
  for (db::TZQuery& q = d.p(QStringLiteral("v"), venta).Abre(); !q.Eof(); q.Next(), ++n) {
    QVERIFY2(n < esperadas.size(), qPrintable(donde + QStringLiteral(": más renglones guardados que en pantalla")));
    const TFoto::TLinea& l = *esperadas[n];
    QVERIFY2(q.Fields(0).AsInteger() == l.articulo && q.Fields(1).AsCurrency() == l.cantidad && q.Fields(2).AsCurrency() == l.precio &&
                 q.Fields(3).AsInteger() == l.unidad,
             qPrintable(donde + QStringLiteral(": renglón %1 guardado como artículo %2 × %3 a %4, la pantalla tenía %5 (%6) × %7 a %8")
                                    .arg(n)
                                    .arg(q.Fields(0).AsInteger())
                                    .arg(q.Fields(1).AsCurrency().toSqlText(), q.Fields(2).AsCurrency().toSqlText())
                                    .arg(l.articulo)
                                    .arg(l.descripcion, l.cantidad.toSqlText(), l.precio.toSqlText())));
  }
  QVERIFY2(n == esperadas.size(), qPrintable(donde + QStringLiteral(": %1 renglones guardados de %2").arg(n).arg(esperadas.size())));

  // Tax rows.
  const Currency filasIva = Dinero(QStringLiteral("SELECT SUM(importe) FROM VentasDetImpuestos WHERE venta = :v AND ClaveSat = '002'"), pv);
  const Currency filasIeps = Dinero(QStringLiteral("SELECT SUM(importe) FROM VentasDetImpuestos WHERE venta = :v AND ClaveSat = '003'"), pv);
  QVERIFY2(filasIva == iva && filasIeps == ieps,
           qPrintable(donde + QStringLiteral(": las filas de impuestos suman IVA %1 IEPS %2, el encabezado %3 y %4")
                                  .arg(filasIva.toSqlText(), filasIeps.toSqlText(), iva.toSqlText(), ieps.toSqlText())));

  // Payments and change: each payment as handed over, up to what was left to pay (the rest of a
  // sale is collected to the cent); change only from cash, dollars and vouchers.
  if (f.devolucion) {
    QVERIFY2(testenv::Valor(QStringLiteral("SELECT COUNT(*) FROM ventaspago WHERE venta = :v"), pv).toInt() == 0 && cambio.isZero() &&
                 cambioMostrado == f.rTotal - f.abonado,
             qPrintable(donde + QStringLiteral(": la devolución guardó pagos o cambio %1, mostró %2").arg(cambio.toSqlText(), cambioMostrado.toSqlText())));
  } else if (f.comprobante == QLatin1String("C") || f.comprobante == QLatin1String("P")) {
    QVERIFY2(testenv::Valor(QStringLiteral("SELECT COUNT(*) FROM ventaspago WHERE venta = :v"), pv).toInt() == 0 && cambio.isZero(),
             qPrintable(donde + QStringLiteral(": se guardaron pagos o cambio %1 sin cobrar").arg(cambio.toSqlText())));
  } else {
    QStringList esperados;
    Currency restante = f.rTotal.roundTo(2), cambioEsperado;
    for (const TPagoHecho& p : hechos) {
      const Currency pesos = p.tipo == kDolares ? p.entregado.roundTo(2).multiply(tipoCambio_, RoundingMode::Down) : p.entregado.roundTo(2);
      const Currency importe = p.tipo == kCredito ? p.entregado : qMin(pesos, restante);
      if (pesos >= restante && (p.tipo == kEfectivo || p.tipo == kDolares || p.tipo == QLatin1String("VALES")))
        cambioEsperado = pesos - restante;
      esperados << QStringLiteral("%1 %2").arg(p.tipo == kDolares ? pagoDef_ : tiposPago_[p.tipo]).arg(importe.toSqlText());
      restante -= qMin(pesos, restante);
    }
    QStringList guardados;
    Currency suma;
    db::TSql s(Base(), QStringLiteral("SELECT tipopago, importe FROM ventaspago WHERE venta = :v ORDER BY orden"));
    for (db::TZQuery& q = s.p(QStringLiteral("v"), venta).Abre(); !q.Eof(); q.Next()) {
      guardados << QStringLiteral("%1 %2").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsCurrency().toSqlText());
      suma += q.Fields(1).AsCurrency();
    }
    const bool apartado = f.comprobante == QLatin1String("R");
    QVERIFY2(guardados == esperados && (apartado ? suma.roundTo(2) <= total.roundTo(2) : suma.roundTo(2) == total.roundTo(2)),
             qPrintable(donde + QStringLiteral(": pagos %1, entregados %2 (total %3)")
                                    .arg(guardados.join(QStringLiteral(", ")), esperados.join(QStringLiteral(", ")), total.toSqlText())));
    QVERIFY2(cambio == cambioEsperado && cambioMostrado == cambio,
             qPrintable(donde + QStringLiteral(": cambio guardado %1, mostrado %2, esperado %3")
                                    .arg(cambio.toSqlText(), cambioMostrado.toSqlText(), cambioEsperado.toSqlText())));
  }

  // Stock of the working warehouse.
  for (const auto& [articulo, mov] : f.movimiento) {
    const Currency despues = Dinero(QStringLiteral("SELECT existencia FROM almacen_existencia WHERE cvealmacen = :w AND cvearticulo = :a"),
                                    {{QStringLiteral("w"), almacen_}, {QStringLiteral("a"), articulo}});
    QVERIFY2(despues - f.existencia.at(articulo) == mov,
             qPrintable(donde + QStringLiteral(": la existencia del artículo %1 pasó de %2 a %3, debía moverse %4")
                                    .arg(articulo)
                                    .arg(f.existencia.at(articulo).toSqlText(), despues.toSqlText(), mov.toSqlText())));
  }

  // The sold lines a return gives back.
  if (f.devolucion) {
    std::map<int, Currency> devuelto;
    for (const TFoto::TLinea& l : f.lineas)
      devuelto[l.ordenVendida] += l.cantidad;
    db::TSql s(Base(), QStringLiteral("SELECT orden, devolucion FROM ventasdet WHERE venta = :v AND juego = 0"));
    for (db::TZQuery& q = s.p(QStringLiteral("v"), f.ventaRef).Abre(); !q.Eof(); q.Next()) {
      const int orden = q.Fields(0).AsInteger();
      const Currency esperado = f.devueltoAntes.count(orden) ? f.devueltoAntes.at(orden) + devuelto[orden] : devuelto[orden];
      QVERIFY2(q.Fields(1).AsCurrency() == esperado,
               qPrintable(donde + QStringLiteral(": el renglón vendido %1 de la venta %2 registra %3 devueltos, se devolvieron %4")
                                      .arg(orden)
                                      .arg(f.ventaRef)
                                      .arg(q.Fields(1).AsCurrency().toSqlText(), esperado.toSqlText())));
    }
  }

  QVERIFY2(testenv::Valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = :t AND caja = :c AND usuario = :u"),
                          {{QStringLiteral("t"), f.ticket}, {QStringLiteral("c"), frm_->iCaja}, {QStringLiteral("u"), frm_->iUsuario}})
                   .toInt() == 0,
           qPrintable(donde + QStringLiteral(": quedaron filas del ticket abierto")));
  QVERIFY2(Ticket().Count() == 0 && !EnDevolucion(), qPrintable(donde + QStringLiteral(": la pantalla no quedó con un ticket nuevo")));
}

// After every payment, return and tax recompute: what the shop owes and is owed.
//  1. Each stored line of the sale: its amount is its net price (the price less its discount)
//     times its quantity (a bulk line rounded to halves: that amount rounded), the lines and the
//     stored rounding make the total, and its taxes (the line's and its tax rows) are those of
//     the amount it is charged.
//  2. Every customer's balance in favour and credit owed are what the walker paid with and
//     charged to them; every loyalty card holds the points or electronic money the walker's
//     sales earned and spent.
//  3. Every layaway stores its total and, as its payments, what the walker paid on it.
void TCajero::VerificaCuentas(int venta)
{
  const QString donde = Donde() + QStringLiteral(": venta %1").arg(venta);
  const money::RoundingMode modo = money::threadRoundingMode();
  constexpr __int128 kCien = 100 * Currency::kScale;
  Currency suma;
  db::TSql d(Base(), QStringLiteral("SELECT d.orden, d.precio, d.descuento, d.cantidad, d.iva, d.ieps, a.tipo FROM ventasdet d "
                                    "JOIN articulos a ON a.clave = d.articulo WHERE d.venta = :v AND d.juego = 0 ORDER BY d.orden"));
  for (db::TZQuery& q = d.p(QStringLiteral("v"), venta).Abre(); !q.Eof(); q.Next()) {
    const int orden = q.Fields(0).AsInteger();
    const Currency precio = q.Fields(1).AsCurrency(), descuento = q.Fields(2).AsCurrency(), cantidad = q.Fields(3).AsCurrency();
    const Currency neto = VentasTypes::QuitaPorcentaje(precio, descuento, modo);
    Currency importe = neto.multiply(cantidad, modo);
    if (redondeo_ && q.Fields(6).AsInteger() == 0)
      importe = VentasTypes::RedondeaImporte(importe);
    // A bulk line charged rounded to halves has its taxes in what it is charged.
    const bool cobradoRedondeado = importe != neto.multiply(cantidad, modo);
    suma += importe;
    struct TFila {
      QString clave;
      Currency tasa, importe;
    };
    std::vector<TFila> filas;
    Currency tasas;
    db::TSql t(Base(), QStringLiteral("SELECT ClaveSat, TasaoCuota, importe FROM VentasDetImpuestos WHERE venta = :v AND orden = :o"));
    for (db::TZQuery& r = t.p(QStringLiteral("v"), venta).p(QStringLiteral("o"), orden).Abre(); !r.Eof(); r.Next()) {
      const Currency tasa = Currency::fromRaw(Currency::parse(r.Fields(1).AsString().trimmed()).value_or(Currency()).raw() * 100);
      filas.push_back({r.Fields(0).AsString().trimmed(), tasa, r.Fields(2).AsCurrency()});
      tasas += tasa;
    }
    Currency iva, ieps;
    for (const TFila& f : filas) {
      const Currency esperado =
          cobradoRedondeado
              ? Currency::mulDiv(__int128(importe.raw()) * kCien, f.tasa.raw(), __int128(kCien) * (kCien + tasas.raw()), modo)
              : Currency::mulDiv(__int128(neto.raw()) * cantidad.raw() * kCien, f.tasa.raw(),
                                 __int128(Currency::kScale) * kCien * (kCien + tasas.raw()), modo);
      QVERIFY2(f.importe == esperado, qPrintable(donde + QStringLiteral(", renglón %1: impuesto %2 de %3, el de su neto %4 × %5 (cobrado %7) es %6")
                                                             .arg(orden)
                                                             .arg(f.clave, f.importe.toSqlText(), neto.toSqlText(), cantidad.toSqlText(),
                                                                  esperado.toSqlText(), importe.toSqlText())));
      (f.clave == QLatin1String("002") ? iva : ieps) += f.importe;
    }
    QVERIFY2(q.Fields(4).AsCurrency() == iva && q.Fields(5).AsCurrency() == ieps,
             qPrintable(donde + QStringLiteral(", renglón %1: guarda IVA %2 e IEPS %3, sus filas de impuestos %4 y %5")
                                    .arg(orden)
                                    .arg(q.Fields(4).AsCurrency().toSqlText(), q.Fields(5).AsCurrency().toSqlText(), iva.toSqlText(),
                                         ieps.toSqlText())));
  }
  const Currency total = Dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), venta}});
  const Currency redondeo = Dinero(QStringLiteral("SELECT redondeo FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), venta}});
  QVERIFY2(suma + redondeo == total, qPrintable(donde + QStringLiteral(": los renglones suman %1 y el redondeo %2, el total es %3")
                                                            .arg(suma.toSqlText(), redondeo.toSqlText(), total.toSqlText())));

  for (const auto& [cliente, saldo] : saldos_) {
    const QVariantMap c{{QStringLiteral("c"), cliente}};
    const Currency visto = Dinero(QStringLiteral("SELECT saldoafavor FROM clientes WHERE clave = :c"), c);
    QVERIFY2(visto == saldo, qPrintable(donde + QStringLiteral(": el cliente %1 tiene %2 a favor, el cajero le dejó %3")
                                                    .arg(cliente)
                                                    .arg(visto.toSqlText(), saldo.toSqlText())));
    const Currency debe = Dinero(QStringLiteral("SELECT SUM(importe - pagado) FROM xcobrar WHERE estatus = 'A' AND cliente = :c"), c);
    QVERIFY2(debe == creditos_[cliente], qPrintable(donde + QStringLiteral(": el cliente %1 debe %2 a crédito, se le fiaron %3")
                                                                .arg(cliente)
                                                                .arg(debe.toSqlText(), creditos_[cliente].toSqlText())));
  }
  for (const auto& [tarjeta, saldo] : tarjetasSaldo_) {
    const Currency visto = Dinero(QStringLiteral("SELECT puntos FROM puntos WHERE clave = :t"), {{QStringLiteral("t"), tarjeta}});
    QVERIFY2(visto == saldo, qPrintable(donde + QStringLiteral(": la tarjeta %1 tiene %2, sus ventas le dejan %3")
                                                    .arg(tarjeta)
                                                    .arg(visto.toSqlText(), saldo.toSqlText())));
  }
  for (const auto& [apartado, pagado] : apartados_) {
    const QVariantMap v{{QStringLiteral("v"), apartado}};
    const Currency totalApartado = Dinero(QStringLiteral("SELECT total FROM apartados WHERE venta = :v"), v);
    const Currency abonos = Dinero(QStringLiteral("SELECT SUM(b.importe) FROM ApartadosAbonoGeneral b JOIN apartados a "
                                                  "ON a.clave = b.apartado WHERE a.venta = :v"), v);
    const Currency totalVenta = Dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = :v"), v);
    QVERIFY2(totalApartado == totalVenta && abonos == pagado && pagado.roundTo(2) <= totalApartado.roundTo(2),
             qPrintable(donde + QStringLiteral(": el apartado de la venta %1 guarda total %2 (la venta %3) y abonos %4; se pagaron %5")
                                    .arg(apartado)
                                    .arg(totalApartado.toSqlText(), totalVenta.toSqlText(), abonos.toSqlText(), pagado.toSqlText())));
  }
}

// --- The test ----------------------------------------------------------------------------------------------

class TestRecorridoCaja : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private slots:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup()
  {
    rezConsts::bTipoPrecioM = false;
    rezConsts::bBascula = false;
    rezConsts::bEnableComisionTarjeta = false;
    rezConsts::cComisionTarjeta = Currency();
    DialogTester::clear();
    QTRY_COMPARE_WITH_TIMEOUT(CteThreadUnit::TCorteComun::Vivos(), 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(ValuesInBoxUnit::TCajaThread::Vivos(), 0, 30000);
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    testenv::CierraDemo(folder_);
  }

  void recorrido()
  {
    gAvisos = qInstallMessageHandler(FiltraAvisos);
    const auto restaura = qScopeGuard([] { qInstallMessageHandler(gAvisos); });
    TCajero cajero(*folder_, SemillaDelRecorrido());
    cajero.Prepara();
    if (QTest::currentTestFailed())
      return;
    cajero.Camina(kPasos);
    qInfo("%s", qPrintable(cajero.Resumen()));
  }
};

TOLVAR_TEST_MAIN(TestRecorridoCaja)
#include "tst_RecorridoCaja.moc"
