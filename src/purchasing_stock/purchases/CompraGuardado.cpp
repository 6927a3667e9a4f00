#include "purchasing_stock/purchases/CompraGuardado.h"

#include "catalogue/ArticulosTypes.h"
#include "catalogue/ReglasCatalogo.h"
#include "catalogue/Existencias.h"
#include "catalogue/PagoTypes.h"
#include "catalogue/lists/Equivalencias.h"
#include "core/SelloCaja.h"
#include "core/rezConsts.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Reloj.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"
#include "platform/log/SynLog.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "purchasing_stock/purchases/ComprasLogHistory.h"
#include "purchasing_stock/purchases/ComprasTypes.h"
#include "sales/motor/VentaGuardado.h"

#include <QUuid>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace CompraGuardado {

using ComprasTypes::TArticuloItem;
using ComprasTypes::TCompra;
using db::TSql;

namespace {

// A statement on the connection, its text logged at the info level first.
TSql Sentencia(db::TZConnection& conn, const QString& sql) {
  synlog::Log(synlog::sllInfo, sql);
  return TSql(conn, sql);
}

QString FechaTexto(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }
QString HoraTexto(const QTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); }

// A time of whole seconds, as the TIME columns keep it.
QTime Segundos(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

// The document type's name: the type box's text, or the purchase's own type when none is given.
QString Comprobante(const TCompra& Compra, const TParametros& P) {
  const QString tipo = P.sComprobante.trimmed().toUpper();
  return tipo.isEmpty() ? ComprasTypes::NombreComprobante(Compra.TipoDocumento) : tipo;
}

using ComprasLogHistory::MueveExistencia;

// Base units per unit of a line, as the save moves its stock: a box size of 0 counts as 1.
Currency FactorExistencia(const TArticuloItem& l) { return l.CantidadEqui.isZero() ? Currency(1) : l.CantidadEqui; }

// Locks the stock rows (article, warehouse) in article order, the order every save of the till
// and of purchases takes them in, so two saves never hold one row each and wait for the other.
// Nothing of this run has touched a contended row yet, so a lock that meets a committed change
// alone runs again.
void BloqueaExistencias(db::TZConnection& conn, const std::set<std::pair<int, int>>& Filas) {
  for (const auto& [articulo, almacen] : Filas)
    db::ConEspera([&] { return Existencias::Bloquea(conn, almacen, articulo); });
}

// The warehouse that receives a line: its own, or the work warehouse when it names none.
int AlmacenDe(const TArticuloItem& l, const TParametros& P) {
  return l.cveAlmacenToSave > 0 ? l.cveAlmacenToSave : P.cveAlmacenTrabajo;
}

// The open purchase's rows, locked, against its lines: the save stores what the screen shows
// and only while the rows still hold it. A workstation saving the same purchase at the same
// time waits here for the other's commit, which deleted the rows, and then finds none.
void VerificaAbierta(db::TZConnection& conn, const TCompra& Compra, const TParametros& P) {
  struct TFila {
    int Clave, Unidad, Estatus, Almacen;
    Currency Cantidad, Costo, Descuento, Equi;
    // The header, repeated on every row: supplier, document, date, type letter, and the stored
    // purchase a modification replaces (0 for a new purchase).
    int Proveedor;
    QString Documento;
    QDate Fecha;
    QString Tipo;
    int Modificada;
  };
  std::vector<TFila> filas;
  db::ConEspera([&] {
    filas.clear();
    TSql s = Sentencia(conn, QStringLiteral("SELECT clave, unidad, estatus, cvealmacentosave, cantidad, costo, "
                                            "descuento, cantidadequi, cveproveedor, documento, fecha, "
                                            "tipomovimiento, ismodify, cvecompra FROM ComprasBackupDet\n"
                                            "WHERE ticket = :ticket AND caja = :caja AND usuario = :usuario AND "
                                            "articulo IS NOT NULL\nORDER BY orden\nFOR UPDATE WITH LOCK"));
    s.p(QStringLiteral("ticket"), Compra.Ticket).p(QStringLiteral("caja"), P.iCaja).p(QStringLiteral("usuario"), P.iUsuario);
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      filas.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsInteger(), q.Fields(2).AsInteger(),
                       q.Fields(3).AsInteger(), q.Fields(4).AsCurrency(), q.Fields(5).AsCurrency(),
                       q.Fields(6).AsCurrency(), q.Fields(7).AsCurrency(), q.Fields(8).AsInteger(),
                       q.Fields(9).AsString().trimmed(), q.Fields(10).IsNull() ? QDate() : q.Fields(10).AsDate(),
                       q.Fields(11).AsString().trimmed(),
                       q.Fields(12).AsInteger() == 1 && !q.Fields(13).IsNull() ? q.Fields(13).AsInteger() : 0});
    return 0;
  });
  if (filas.empty()) throw ECompraCambiada(true);
  // The header the save stores is the one the rows hold: another workstation that chose
  // another supplier, document, date or type, or opened another stored purchase to modify in
  // this purchase, shows that purchase, not this one. (A row without a date, which the restore
  // reads as none, leaves the date unchecked.)
  const int modificada = Compra.IsModify && Compra.Clave > 0 ? Compra.Clave : 0;
  for (const TFila& f : filas)
    if (f.Proveedor != Compra.CveProveedor || f.Documento != Compra.NombreDocumento.trimmed() ||
        (f.Fecha.isValid() && f.Fecha != Compra.Fecha.date()) || f.Tipo != Compra.TipoDocumento.left(1).trimmed() ||
        f.Modificada != modificada)
      throw ECompraCambiada(false, true);
  bool iguales = filas.size() == Compra.List().size();
  for (size_t i = 0; iguales && i < filas.size(); ++i) {
    const TFila& f = filas[i];
    const TArticuloItem& l = *Compra.List()[i];
    iguales = f.Clave == l.Clave && f.Unidad == l.Unidad && f.Cantidad == l.Cantidad && f.Costo == l.Costo &&
              f.Descuento == l.Descuento && f.Equi == l.CantidadEqui &&
              // A row's warehouse 0 stands for the screen's, which the line took when it was read.
              (f.Almacen == 0 || f.Almacen == l.cveAlmacenToSave) &&
              (f.Estatus != 0) == (l.Estatus == ComprasTypes::teDevolucion);
  }
  if (!iguales) throw ECompraCambiada(false);
}

// --- Cancellation ------------------------------------------------------------------------

using ComprasLogHistory::TRenglonGuardado;

void Paso(const TParametros& P, int n) {
  if (P.DespuesDePaso) P.DespuesDePaso(n);
}

// First in each run's transaction: every leave the screen was given still stands.
void ConfirmaAutorizaciones(db::TZConnection& conn, const TParametros& P) {
  for (const Autoriza::TAutorizacion& a : P.Autorizaciones) Autoriza::ConfirmaAutorizacion(conn, a);
}

// The cancellation inside the caller's transaction (see CancelarDocumento), stamped Momento
// at box P.iCaja: the cut of that box and moment hands back the cash an earlier cut counted
// for the purchase. The caller holds that box's lock and took Momento after it.
bool Cancela(db::TZConnection& conn, int Documento, const TParametros& P, const QDateTime& Momento) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("procedure TfrmCompras.CancelarDocumento(Documento: Integer);"));
  // The payable instalments locked first, then checked for payments: a payment committed
  // before the lock is seen here, and one made while this runs has to wait for the
  // instalment and then finds it cancelled.
  db::ConEspera([&] {
    TSql x = Sentencia(conn, QStringLiteral("SELECT clave FROM xpagar WHERE compra = :compra\nFOR UPDATE WITH LOCK"));
    x.p(QStringLiteral("compra"), Documento);
    // Each row is locked as it is fetched: all of them.
    for (db::TZQuery& q = x.Abre(); !q.Eof();) q.Next();
    return 0;
  });
  if (TieneAbonos(conn, Documento)) throw ECompraConAbonos();
  // Active to cancelled once: a purchase cancelled already (or by another register at the
  // same time, which this update waits for) changes no row, and nothing else happens.
  const int cambiadas =
      Sentencia(conn, QStringLiteral("UPDATE compras SET estatus = 'C', FechaHoraCancela = :momento, "
                                     "CajaCancela = :caja\nWHERE clave = :clave AND estatus = 'A'"))
          .p(QStringLiteral("momento"), Momento)
          .p(QStringLiteral("caja"), P.iCaja)
          .p(QStringLiteral("clave"), Documento)
          .Ejecuta();
  if (cambiadas == 0) {
    synlog::Log(synlog::sllInfo, QStringLiteral("La compra %1 no está activa: no se cancela").arg(Documento));
    return false;
  }
  Paso(P, 21);
  // Each line gives back what its save moved, whatever its article or unit became since.
  const std::vector<TRenglonGuardado> lineas =
      ComprasLogHistory::RenglonesGuardados(conn, Documento, P.cveAlmacenTrabajo);
  std::set<std::pair<int, int>> filas;
  for (const TRenglonGuardado& l : lineas)
    if (l.Mueve) filas.insert({l.Articulo, l.Almacen});
  BloqueaExistencias(conn, filas);

  const QString hora = HoraTexto(QTime::currentTime());
  const QString fecha = FechaTexto(QDate::currentDate());
  ComprasLogHistory::TMonitorLog historial(conn);
  historial.GenerateLogID(rezConsts::eCancelarCompra, P.cveAlmacenTrabajo);
  historial.SaveHistoryData(nullptr, P.cveAlmacenTrabajo, Documento, rezConsts::seBeforeChange,
                            rezConsts::eCancelarCompra, hora, fecha);
  historial.UpdateHistoryMovto(Documento);
  historial.SaveHistoryData(nullptr, P.cveAlmacenTrabajo, Documento, rezConsts::seOnChange,
                            rezConsts::eCancelarCompra, hora, fecha);
  Paso(P, 22);

  if (!lineas.empty()) synlog::Log(synlog::sllInfo, QStringLiteral("Se encontraron Artículos para cancelar"));
  // Lines that took no stock when the purchase was saved (kits, articles without stock) give
  // none back.
  for (const TRenglonGuardado& l : lineas) {
    if (!l.Mueve) continue;
    const Currency base = l.Base();
    synlog::Log(synlog::sllInfo, QStringLiteral("Existencia del artículo %1 en el almacén %2: - %3")
                                     .arg(l.Articulo)
                                     .arg(l.Almacen)
                                     .arg(base.toString()));
    Existencias::Suma(conn, l.Almacen, l.Articulo, -base);
  }
  Paso(P, 23);
  Sentencia(conn, QStringLiteral("UPDATE xpagar SET estatus = 'C'\nWHERE compra = :compra"))
      .p(QStringLiteral("compra"), Documento)
      .Ejecuta();
  Paso(P, 24);
  historial.SaveHistoryData(nullptr, P.cveAlmacenTrabajo, Documento, rezConsts::seAfterChange,
                            rezConsts::eCancelarCompra, HoraTexto(QTime::currentTime()),
                            FechaTexto(QDate::currentDate()));
  Paso(P, 25);
  return true;
}

db::TReintentos Reintentos(const TParametros& P, const std::function<void()>& AlFallar) {
  db::TReintentos r;
  r.Intentos = P.Intentos;
  r.MsMaximo = P.MsMaximo;
  r.AlFallar = AlFallar;
  r.Agotado = [](const std::string& causa) { throw ECompraOcupada(QString::fromStdString(causa)); };
  r.AlReintentar = [](const std::string& causa) {
    synlog::Log(synlog::sllInfo, QStringLiteral("La compra se guarda de nuevo: ") + QString::fromStdString(causa));
  };
  return r;
}

// --- Save --------------------------------------------------------------------------------

// Credit instalments of one CREDITO payment: Pagos rows of MontoParcialidades, the last one
// taking what is left of MontoConIntereses, due Plazo days apart from FechaPrimerPago.
void GuardaParcialidades(db::TZConnection& conn, const PagoTypes::TPagoItem& pago, int Compra,
                         const TCompra& C) {
  const int n = pago.Pagos();
  if (n <= 0) return;
  QDate vence = QDate::fromString(pago.FechaPrimerPago().trimmed(), QStringLiteral("dd/MM/yyyy"));
  if (!vence.isValid())
    throw ECompraError(QStringLiteral("La fecha del primer pago no es válida: '%1'").arg(pago.FechaPrimerPago()));
  Currency acumulado;
  for (int i = 1; i <= n; ++i) {
    Currency importe = pago.MontoParcialidades();
    acumulado += importe;
    if (i == n && acumulado != pago.MontoConIntereses()) importe += pago.MontoConIntereses() - acumulado;
    Sentencia(conn, QStringLiteral("INSERT INTO xpagar (compra, proveedor, importe, numpago, plazo, interes,\n"
                                   "intmoratorio, proximopago, tipointeres, tipoplazo, pagado, estatus, fecha,\n"
                                   "cantinteres, cantintmorat) VALUES(:compra, :proveedor, :importe, :numpago, "
                                   ":plazo, :interes, :moratorio, :proximo, :tipointeres, :tipoplazo, 0, 'A', "
                                   ":fecha, 0, 0)"))
        .p(QStringLiteral("compra"), Compra)
        .p(QStringLiteral("proveedor"), C.CveProveedor)
        .c(QStringLiteral("importe"), importe)
        .p(QStringLiteral("numpago"), QStringLiteral("%1/%2").arg(i).arg(n))
        .p(QStringLiteral("plazo"), pago.Plazo())
        .c(QStringLiteral("interes"), n <= 1 ? pago.Interes() : Currency())
        .c(QStringLiteral("moratorio"), pago.IntMoratorio())
        .p(QStringLiteral("proximo"), vence)
        .p(QStringLiteral("tipointeres"), pago.TipoInteres())
        .p(QStringLiteral("tipoplazo"), pago.TipoPlazo())
        .p(QStringLiteral("fecha"), C.Fecha.date())
        .Ejecuta();
    vence = vence.addDays(pago.Plazo());
  }
}

// The article's base unit as stored now (another workstation may have changed it since the line
// was captured), or the line's when the catalogue names none.
int UnidadBase(db::TZConnection& conn, const TArticuloItem& l) {
  const int unidad = Sentencia(conn, QStringLiteral("SELECT unidade FROM articulos WHERE clave = :clave"))
                         .p(QStringLiteral("clave"), l.Clave)
                         .Escalar()
                         .toInt();
  return unidad > 0 ? unidad : l.UnidadBase;
}

// The cost of one base unit known before this purchase, per article of its lines, as stored
// now: the supplier's registered cost of the article, else the article's last cost (what the
// line entry takes). Read before any line is written, with the article rows locked in key
// order to the commit: a line's own copy is the one read when it was captured, and another
// workstation may have bought the article since; and a second line of an article takes the
// cost known before the purchase, not the one the first line stored. An article no longer
// stored keeps the line's copy.
std::map<int, Currency> CostosAnteriores(db::TZConnection& conn, const TCompra& Compra) {
  std::set<int> articulos;
  for (const auto& l : Compra.List()) articulos.insert(l->Clave);
  std::map<int, Currency> costos;
  for (const int articulo : articulos) {
    std::optional<Currency> ultimo;
    db::ConEspera([&] {
      TSql a = Sentencia(conn, QStringLiteral("SELECT ult_costo FROM articulos WHERE clave = :clave FOR UPDATE WITH LOCK"));
      db::TZQuery& q = a.p(QStringLiteral("clave"), articulo).Abre();
      ultimo = q.Eof() ? std::nullopt : std::optional<Currency>(q.Fields(0).AsCurrency());
      return 0;
    });
    if (!ultimo) continue;
    costos[articulo] = ComprasAreas::CostoProveedor(conn, articulo, Compra.CveProveedor).value_or(*ultimo);
  }
  return costos;
}

// The article types as stored now into the lines: the type decides whether a line moves stock
// (a kit or a not-stocked article does not), and another register may have changed it since the
// line was captured (an open purchase may wait for days). An article no longer stored keeps the
// line's copy.
void ReleeTipos(db::TZConnection& conn, TCompra& Compra) {
  std::map<int, int> tipos;
  for (const auto& l : Compra.List()) {
    if (tipos.count(l->Clave)) continue;
    const QVariant t = Sentencia(conn, QStringLiteral("SELECT tipo FROM articulos WHERE clave = :clave"))
                           .p(QStringLiteral("clave"), l->Clave)
                           .Escalar();
    if (t.isValid() && !t.isNull()) tipos[l->Clave] = t.toInt();
  }
  for (const auto& l : Compra.List()) {
    const auto t = tipos.find(l->Clave);
    if (t != tipos.end()) l->Tipo = t->second;
  }
}

// The box sizes as stored now into the lines of other units than the article's own: the stock
// a line moves, the unit cost its article's costs take and what its cancellation takes back
// follow the base units its unit holds, and another workstation may have changed the box
// (equivalencias.cantidad_base) since the line was captured. The equivalence rows stay locked
// to the commit, so the size cannot change under the save. A line of a modification in a unit
// its stored purchase received takes the size that purchase moved (as the copy of its lines
// does): the goods came in those boxes. A line in a unit its article no longer has is refused:
// counted as one base unit, a box would enter the stock as one piece.
void ReleeFactores(db::TZConnection& conn, TCompra& Compra) {
  std::map<std::pair<int, int>, Currency> recibidas;   // (article, unit) of the replaced purchase
  if (Compra.IsModify)
    for (const TRenglonGuardado& g : ComprasLogHistory::RenglonesGuardados(conn, Compra.Clave))
      if (g.Mueve && g.Factor > Currency()) recibidas.emplace(std::pair{g.Articulo, g.Unidad}, g.Factor);
  // The sizes to read, locked in key order (as the stock rows and the articles are), so that
  // two saves never hold one row each and wait for the other.
  std::map<std::pair<int, int>, std::optional<Currency>> factores;
  for (const auto& l : Compra.List())
    if (l->IsEquivalencia && !recibidas.count({l->Clave, l->Unidad})) factores[{l->Clave, l->Unidad}];
  for (auto& [clave, factor] : factores)
    db::ConEspera([&] {
      TSql e = Sentencia(conn, QStringLiteral("SELECT cantidad_base FROM equivalencias\nWHERE articulo = :articulo "
                                              "AND unidad_equi = :unidad\nFOR UPDATE WITH LOCK"));
      db::TZQuery& q = e.p(QStringLiteral("articulo"), clave.first).p(QStringLiteral("unidad"), clave.second).Abre();
      factor = q.Eof() ? std::nullopt
                       : std::optional<Currency>(q.Fields(0).IsNull() ? Currency() : q.Fields(0).AsCurrency());
      return 0;
    });
  int numero = 0;
  for (const auto& l : Compra.List()) {
    ++numero;
    if (!l->IsEquivalencia) continue;
    const std::pair<int, int> clave{l->Clave, l->Unidad};
    const auto r = recibidas.find(clave);
    const std::optional<Currency> factor = r != recibidas.end() ? std::optional<Currency>(r->second) : factores[clave];
    if (!factor)
      throw ECompraError(QStringLiteral("El renglón %1 (%2) es de una unidad que su artículo ya no tiene: cambie su "
                                        "unidad o quítelo, y guarde de nuevo.")
                             .arg(numero)
                             .arg(l->Articulo.trimmed()));
    if (*factor != l->CantidadEqui) {
      synlog::Log(synlog::sllInfo, QStringLiteral("Renglón %1, artículo %2: la unidad %3 trae ahora %4 (capturada con %5)")
                                       .arg(numero)
                                       .arg(l->Clave)
                                       .arg(l->Unidad)
                                       .arg(factor->toString(), l->CantidadEqui.toString()));
      l->CantidadEqui = *factor;
      l->CostoUnitario = factor->isZero() ? l->Costo : l->Costo / *factor;
    }
  }
}

// The lines' articles as stored now (their rows are locked by CostosAnteriores, whose keys, the
// articles still stored, come in Articulos); another workstation may have changed them since the
// lines were captured (an open purchase may wait for days), and what follows is told, never
// taken silently:
//   - an article deleted from the catalogue (estatus 'I') takes no purchase: its stock and costs
//     would go on an article no window sells or shows (ECompraError);
//   - a line in the article's own unit whose base unit changed since is refused as a line in a
//     unit the article no longer has (ECompraError), as ReleeFactores refuses a box that is gone
//     (a modification's line in a unit its stored purchase received excepted);
//   - the total the screen handed in and the purchase was paid with, the stored tax amounts and
//     rates and a price that follows the cost are all figured with the taxes the line took when
//     it was captured: a line whose IVA or IEPS rate is no longer the catalogue's stops the save
//     (ECompraImpuestos).
void VerificaArticulos(db::TZConnection& conn, const TCompra& Compra, const std::map<int, Currency>& Articulos) {
  struct TActual {
    QString Estatus;
    int Unidad = 0;
    Currency Iva, Ieps;
  };
  std::map<int, TActual> actuales;
  // The units a modification's stored purchase received, per article: the goods came in them
  // (as ReleeFactores keeps their boxes).
  std::set<std::pair<int, int>> recibidas;
  if (Compra.IsModify)
    for (const TRenglonGuardado& g : ComprasLogHistory::RenglonesGuardados(conn, Compra.Clave))
      recibidas.insert({g.Articulo, g.Unidad});
  for (const auto& [articulo, costo] : Articulos) {
    (void)costo;
    TActual& a = actuales[articulo];
    TSql s = Sentencia(conn, QStringLiteral("SELECT estatus, unidade FROM articulos WHERE clave = :clave"));
    db::TZQuery& q = s.p(QStringLiteral("clave"), articulo).Abre();
    if (!q.Eof()) {
      a.Estatus = q.Fields(0).AsString().trimmed();
      a.Unidad = q.Fields(1).IsNull() ? 0 : q.Fields(1).AsInteger();
    }
    TArticuloItem impuestos;
    impuestos.Clave = articulo;
    ComprasAreas::CargaImpuestos(conn, impuestos);
    ComprasTypes::CalculaImpuestos(impuestos);
    a.Iva = impuestos.IVA;
    a.Ieps = impuestos.IEPS;
  }
  int numero = 0;
  for (const auto& l : Compra.List()) {
    ++numero;
    const auto a = actuales.find(l->Clave);
    if (a == actuales.end()) continue;
    if (a->second.Estatus == QLatin1String("I"))
      throw ECompraError(QStringLiteral("El artículo %1 (renglón %2) fue dado de baja en el catálogo mientras se "
                                        "capturaba esta compra: no se guardó nada. Quítelo de la compra o actívelo "
                                        "de nuevo en el catálogo, y guarde otra vez.")
                             .arg(l->Articulo.trimmed())
                             .arg(numero));
    // A line in the article's own unit that is no longer its base unit: a piece would enter the
    // stock as one of the new unit, and its price row is gone. A modification's line in a unit
    // its stored purchase received keeps it.
    if (!l->IsEquivalencia && a->second.Unidad > 0 && l->Unidad != a->second.Unidad &&
        !recibidas.count({l->Clave, l->Unidad}))
      throw ECompraError(QStringLiteral("El renglón %1 (%2) es de una unidad que su artículo ya no tiene: cambie su "
                                        "unidad o quítelo, y guarde de nuevo.")
                             .arg(numero)
                             .arg(l->Articulo.trimmed()));
  }
  for (const auto& l : Compra.List()) {
    const auto a = actuales.find(l->Clave);
    if (a == actuales.end()) continue;
    if (l->IVA != a->second.Iva || l->IEPS != a->second.Ieps) {
      synlog::Log(synlog::sllInfo, QStringLiteral("Artículo %1: IVA %2, IEPS %3 en el catálogo (capturado con %4, %5)")
                                       .arg(l->Clave)
                                       .arg(a->second.Iva.toString(), a->second.Ieps.toString(), l->IVA.toString(),
                                            l->IEPS.toString()));
      throw ECompraImpuestos(l->Articulo.trimmed(), l->IVA, l->IEPS, a->second.Iva, a->second.Ieps);
    }
  }
}

// What the save re-reads into the lines (type, box size, unit cost), as the lines came: put
// back at each run, so that a rerun checks the open rows against the lines as captured, and
// when the save fails (the guard goes without Conserva), so that the purchase stays as it came.
class TLineasCapturadas {
public:
  explicit TLineasCapturadas(TCompra& Compra) : FCompra(Compra) {
    for (const auto& l : Compra.List()) FValores.push_back({l->Tipo, l->CantidadEqui, l->CostoUnitario});
  }
  ~TLineasCapturadas() {
    if (!FConserva) Restaura();
  }
  TLineasCapturadas(const TLineasCapturadas&) = delete;
  TLineasCapturadas& operator=(const TLineasCapturadas&) = delete;
  // The save stored the lines as re-read: they stay so.
  void Conserva() { FConserva = true; }
  void Restaura() {
    for (size_t i = 0; i < FValores.size() && i < FCompra.List().size(); ++i) {
      TArticuloItem& l = *FCompra.List()[i];
      l.Tipo = FValores[i].Tipo;
      l.CantidadEqui = FValores[i].CantidadEqui;
      l.CostoUnitario = FValores[i].CostoUnitario;
    }
  }

private:
  struct TValores {
    int Tipo;
    Currency CantidadEqui, CostoUnitario;
  };
  TCompra& FCompra;
  std::vector<TValores> FValores;
  bool FConserva = false;
};

// The costs, prices, supplier cost and stock of one saved line; CostoAnterior is the cost of
// one base unit known before the purchase.
void GuardaCostos(db::TZConnection& conn, const TArticuloItem& l, int Compra, int Proveedor, const TParametros& P,
                  Currency CostoAnterior) {
  const Currency costoProm = CostoPromedio(l.Costo, l.CantidadEqui, CostoAnterior);
  const Currency costoDescuento = CostoDescuento(l.CostoUnitario, l.Descuento);
  synlog::Log(synlog::sllInfo, QStringLiteral("Iva = ") + l.IVA.toString());
  synlog::Log(synlog::sllInfo, QStringLiteral("Ieps = ") + l.IEPS.toString());
  synlog::Log(synlog::sllInfo, QStringLiteral("Clave = %1").arg(l.Clave));
  synlog::Log(synlog::sllInfo, QStringLiteral("Cantidad = ") + l.Cantidad.toString());
  synlog::Log(synlog::sllInfo, QStringLiteral("Unidad = %1").arg(l.Unidad));
  synlog::Log(synlog::sllInfo, QStringLiteral("Costo = ") + l.Costo.toString());
  synlog::Log(synlog::sllInfo, QStringLiteral("CostoSinImpuestos = ") + l.Costo.toString());
  synlog::Log(synlog::sllInfo, QStringLiteral("ArticuloItem.CostoUnitario = ") + l.CostoUnitario.toString());
  synlog::Log(synlog::sllInfo, QStringLiteral("ArticuloItem.Descuento = ") + l.Descuento.toString());
  synlog::Log(synlog::sllInfo, QStringLiteral("CostoDescuento = ") + costoDescuento.toString());

  // The article's pricing as stored now, its row locked for the update below: another
  // register may have changed the mode or the margin since the line was captured.
  QString pxp = l.PxP;
  Currency porcentaje = l.Porcentaje;
  db::ConEspera([&] {
    TSql a = Sentencia(conn, QStringLiteral("SELECT precio_x_porcentaje, porcentaje_precio FROM articulos\n"
                                            "WHERE clave = :clave FOR UPDATE WITH LOCK"));
    a.p(QStringLiteral("clave"), l.Clave);
    db::TZQuery& q = a.Abre();
    if (!q.Eof()) {
      pxp = q.Fields(0).AsString();
      porcentaje = q.Fields(1).AsCurrency();
    }
    return 0;
  });
  const bool porPorcentaje = pxp.trimmed() == QLatin1String("1");
  const Currency cero;
  // A line returned to the supplier takes its pieces out; it is no purchase at its cost: the
  // article's costs and prices, its box's and its supplier's cost stay those its purchases left.
  const bool devuelta = l.Cantidad < cero;
  // A price that follows the cost needs a cost: without one the price stays as it was.
  const bool cambiaPrecio = !devuelta && porPorcentaje && costoDescuento > cero;
  const bool cambiaCosto = !devuelta && costoDescuento > cero;
  const bool cambiaPromedio = !devuelta && costoProm > cero;
  // The same public price the article window gives this cost and margin, to the cent: a
  // purchase at an unchanged cost leaves the price as it was.
  const Currency precio1 =
      cambiaPrecio ? ArticulosTypes::PublicoPorMargen(costoDescuento, porcentaje, l.IVA, l.IEPS, true) : Currency();
  if (porPorcentaje) synlog::Log(synlog::sllInfo, QStringLiteral("Actualizamos los costos y los precios por porcentaje"));
  QString sql = QStringLiteral("UPDATE articulos SET ultcompra  = :compra");
  if (cambiaCosto) sql += QStringLiteral("\n,ult_costo = :ultcosto");
  if (cambiaPromedio) sql += QStringLiteral("\n,costoprom = :costoprom");
  if (cambiaPrecio) sql += QStringLiteral("\n,precio1 = :precio1");
  sql += QStringLiteral("\nWHERE clave = :clave");
  TSql art = Sentencia(conn, sql);
  art.p(QStringLiteral("compra"), Compra).p(QStringLiteral("clave"), l.Clave);
  if (cambiaCosto) art.c(QStringLiteral("ultcosto"), costoDescuento);
  if (cambiaPromedio) art.c(QStringLiteral("costoprom"), costoProm);
  if (cambiaPrecio) art.c(QStringLiteral("precio1"), precio1);
  art.Ejecuta();
  if (cambiaPrecio) ReglasCatalogo::PrecioEnJuegos(conn, l.Clave, precio1);
  if (!devuelta && porPorcentaje && P.bArtProveedor)
    Sentencia(conn, QStringLiteral("UPDATE articulo_Proveedores SET costo  = :costo\nWHERE proveedor = :proveedor\n"
                                   "AND articulo = :articulo"))
        .c(QStringLiteral("costo"), costoDescuento)
        .p(QStringLiteral("proveedor"), Proveedor)
        .p(QStringLiteral("articulo"), l.Clave)
        .Ejecuta();
  // precio1 is a price of one base unit: it belongs to the base unit's price row.
  if (cambiaPrecio)
    Sentencia(conn, QStringLiteral("UPDATE precios SET precio  = :precio\nWHERE articulo = :articulo\n"
                                   "AND unidad = :unidad"))
        .c(QStringLiteral("precio"), precio1)
        .p(QStringLiteral("articulo"), l.Clave)
        .p(QStringLiteral("unidad"), UnidadBase(conn, l))
        .Ejecuta();

  // Stock, in base units, in the warehouse that receives the line.
  if (MueveExistencia(l.Tipo)) {
    const Currency base = l.Cantidad * FactorExistencia(l);
    const int almacen = AlmacenDe(l, P);
    synlog::Log(synlog::sllInfo,
                QStringLiteral("Existencia del artículo %1 en el almacén %2: + %3").arg(l.Clave).arg(almacen).arg(base.toString()));
    Existencias::Suma(conn, almacen, l.Clave, base);
  }
  if (devuelta) return;

  const bool registrado = ComprasAreas::CostoProveedor(conn, l.Clave, Proveedor).has_value();
  auto costoProveedor = [&](Currency costo) {
    Sentencia(conn, registrado ? QStringLiteral("UPDATE articulo_proveedores SET costo = :costo\n"
                                                "WHERE articulo = :articulo AND\nproveedor = :proveedor")
                               : QStringLiteral("INSERT INTO articulo_proveedores (articulo, proveedor, costo) "
                                                "VALUES(:articulo, :proveedor, :costo)"))
        .c(QStringLiteral("costo"), costo)
        .p(QStringLiteral("articulo"), l.Clave)
        .p(QStringLiteral("proveedor"), Proveedor)
        .Ejecuta();
  };
  if (l.IsEquivalencia) {
    if (l.Costo > cero) {
      Sentencia(conn, QStringLiteral("UPDATE equivalencias SET\ncosto_equi = :costo\nWHERE articulo = :articulo\n"
                                     "and unidad_equi = :unidad"))
          .c(QStringLiteral("costo"), l.Costo)
          .p(QStringLiteral("articulo"), l.Clave)
          .p(QStringLiteral("unidad"), l.Unidad)
          .Ejecuta();
      TSql eq = Sentencia(conn, QStringLiteral("SELECT use_porc, porcentaje from equivalencias\n"
                                               "WHERE articulo = :articulo\nand unidad_equi = :unidad"));
      eq.p(QStringLiteral("articulo"), l.Clave).p(QStringLiteral("unidad"), l.Unidad);
      db::TZQuery& q = eq.Abre();
      if (!q.Eof() && q.Fields(0).AsString().trimmed().startsWith(QLatin1Char('1'))) {
        // The price the equivalences window gives this cost and percentage.
        const Currency precio = Equivalencias::PrecioConPorcentaje(l.Costo, q.Fields(1).AsCurrency());
        Sentencia(conn, QStringLiteral("UPDATE PRECIOS set precio = :precio\n"
                                       "where (ARTICULO = :articulo) and (UNIDAD = :unidad)"))
            .c(QStringLiteral("precio"), precio)
            .p(QStringLiteral("articulo"), l.Clave)
            .p(QStringLiteral("unidad"), l.Unidad)
            .Ejecuta();
      }
      costoProveedor(l.CostoUnitario);
    } else if (!registrado) {
      costoProveedor(Currency());
    }
  } else {
    // The supplier's cost of one base unit, as the line entry reads it back: a line kept in a
    // box its article no longer has costs the box, not the piece.
    costoProveedor(l.CostoUnitario);
  }
}

} // namespace

ECompraConAbonos::ECompraConAbonos() : ECompraError(MensajeAbonos()) {}

ECompraNoActiva::ECompraNoActiva(int Clave)
    : ECompraError(QStringLiteral("La compra %1 ya no está activa: fue cancelada o no existe, no se puede modificar.")
                       .arg(Clave)) {}

ECompraOcupada::ECompraOcupada(const QString& causa)
    : ECompraError(QStringLiteral("No se pudo guardar la compra: otras cajas están guardando al mismo tiempo "
                                  "movimientos de los mismos artículos. La compra sigue en pantalla; guárdela de nuevo.")),
      Causa(causa) {}

ECompraCambiada::ECompraCambiada(bool guardada, bool encabezado)
    : ECompraError(guardada     ? QStringLiteral("Esta compra ya fue guardada o descartada en otra estación: no se "
                                                 "guardó de nuevo.")
                   : encabezado ? QStringLiteral("Otra estación cambió el proveedor, el documento, la fecha o el tipo de "
                                                 "esta compra mientras se capturaba aquí: no se guardó nada. Se muestra "
                                                 "la compra como está ahora; revísela y guárdela de nuevo.")
                                : QStringLiteral("Otra estación quitó, cambió o agregó artículos de esta compra mientras "
                                                 "se capturaba aquí: no se guardó nada. Se muestra la compra como está "
                                                 "ahora; revísela y guárdela de nuevo.")),
      Guardada(guardada) {}

ECompraCambiada::ECompraCambiada(const QString& mensaje) : ECompraError(mensaje), Guardada(false) {}

ECompraImpuestos::ECompraImpuestos(const QString& Articulo, Currency IvaAntes, Currency IepsAntes, Currency IvaAhora,
                                   Currency IepsAhora)
    : ECompraCambiada(QStringLiteral("Los impuestos de %1 cambiaron en el catálogo mientras se capturaba esta compra "
                                     "(IVA %2 %, IEPS %3 %; ahora IVA %4 %, IEPS %5 %): no se guardó nada. Se muestra "
                                     "la compra con los impuestos de ahora; revise el total y guárdela de nuevo.")
                          .arg(Articulo, IvaAntes.toString(), IepsAntes.toString(), IvaAhora.toString(),
                               IepsAhora.toString())) {}

ECompraCajaOcupada::ECompraCajaOcupada(int Caja)
    : ECompraError(QStringLiteral("No se pudo guardar la compra: la caja %1 estuvo ocupada todo este tiempo con su "
                                  "corte, una venta u otra compra. La compra no se guardó y sigue en pantalla; guárdela de "
                                  "nuevo.")
                       .arg(Caja)) {}

QString MensajeAbonos() {
  return QStringLiteral("Esta compra está relacionada con cuentas por pagar,\rse tienen que cancelar los abonos en "
                        "cuentas por pagar,\rantes de poder cancelarla.");
}

Currency CostoDescuento(Currency CostoUnitario, Currency Descuento) {
  const Currency divisor = Currency(1) + Descuento / Currency(100);
  if (divisor <= Currency()) return Currency();
  return CostoUnitario / divisor;
}

Currency CostoPromedio(Currency Costo, Currency CantidadEqui, Currency UltimoCosto) {
  if (Costo <= Currency()) return Currency();
  const Currency unitario = CantidadEqui.isZero() ? Costo : Costo / CantidadEqui;
  if (UltimoCosto > Currency()) return (unitario + UltimoCosto) / Currency(2);
  return unitario;
}

int BuscaCompraActiva(db::TZConnection& conn, int Proveedor, const QString& Documento) {
  return Sentencia(conn, QStringLiteral("SELECT co.clave as compra\nFROM compras co\nWHERE co.documento = :documento\n"
                                        "AND co.proveedor = :proveedor\nAND co.estatus = 'A'\nORDER BY co.clave"))
      .p(QStringLiteral("documento"), Documento)
      .p(QStringLiteral("proveedor"), Proveedor)
      .Escalar()
      .toInt();
}

bool TieneAbonos(db::TZConnection& conn, int Compra) {
  return Sentencia(conn, QStringLiteral("SELECT FIRST 1 x.clave FROM xpagar x\n"
                                        "JOIN xpagarpagos p ON (p.xpagar = x.clave)\nWHERE x.compra = :compra"))
      .p(QStringLiteral("compra"), Compra)
      .Escalar()
      .isValid();
}

bool CancelarDocumento(db::TZConnection& conn, int Documento, const TParametros& P) {
  bool cancelada = false;
  db::ConReintentos(conn, Reintentos(P, {}), [&] {
    Paso(P, 0);
    ConfirmaAutorizaciones(conn, P);
    // The stamp after the box's lock, as for a save: a cut of the box that fixed its end
    // meanwhile has waited for this commit, or this cancellation is stamped after that end.
    if (!VentaGuardado::BloqueaCaja(conn, P.iCaja)) throw ECompraCajaOcupada(P.iCaja);
    cancelada = Cancela(conn, Documento, P, SelloCaja::MomentoCaja(conn, db::AhoraServidor(conn), true));
  });
  return cancelada;
}

TGuardado GuardaCompra(db::TZConnection& conn, TCompra& Compra, const PagoTypes::TPagosManager& Pagos,
                       const TParametros& P) {
  auto log = synlog::TSynLog::Enter(QStringLiteral("procedure TfrmCompras.GuardaCompra;"));
  const QString tipo = Comprobante(Compra, P);
  const QString documento = P.sDocumento.trimmed().isEmpty() ? Compra.NombreDocumento.trimmed() : P.sDocumento.trimmed();
  if (tipo != ComprasTypes::kMercancia && tipo != ComprasTypes::kGasto && tipo != ComprasTypes::kAjuste)
    throw ECompraError(QStringLiteral("Tipo de documento no válido: %1").arg(tipo));
  if (Compra.Count() == 0) throw ECompraError(QStringLiteral("La compra no tiene artículos."));
  if (Compra.CveProveedor == 0) throw ECompraError(QStringLiteral("Selecciona un proveedor."));
  if (documento.isEmpty()) throw ECompraError(QStringLiteral("El documento debe llevar un identificador válido"));
  const bool gasto = tipo == ComprasTypes::kGasto;
  const bool ajuste = tipo == ComprasTypes::kAjuste;

  // Dates: a modification keeps the capture moment of the purchase it replaces.
  synlog::Log(synlog::sllInfo, Compra.IsModify ? QStringLiteral("Es una modificación de Compra")
                                               : QStringLiteral("Es una Nueva de Compra"));
  TGuardado g;
  TLineasCapturadas capturadas(Compra);
  db::ConReintentos(conn, Reintentos(P, {}), [&] {
    Paso(P, 0);
    capturadas.Restaura();
    ConfirmaAutorizaciones(conn, P);
    // The stamp comes after the box's lock: a cut of the box that fixed its end meanwhile has
    // waited for this purchase's commit, or this purchase is stamped after that end.
    if (!VentaGuardado::BloqueaCaja(conn, P.iCaja)) throw ECompraCajaOcupada(P.iCaja);
    if (P.bCompraAbierta) VerificaAbierta(conn, Compra, P);
    // The server's clock, never at or before the end of the latest stored cut.
    const QDateTime ahora = SelloCaja::MomentoCaja(conn, db::AhoraServidor(conn), true);
    const QDateTime fechaHora = Compra.IsModify ? QDateTime(Compra.FechaCaptura.date(), Segundos(Compra.Hora.time()))
                                                : ahora;
    g.FechaHora = fechaHora;
    // 1. The stored purchase this one replaces.
    if (Compra.IsModify) {
      if (!Cancela(conn, Compra.Clave, P, ahora)) throw ECompraNoActiva(Compra.Clave);
      Paso(P, 1);
    }
    // The supplier as stored now, its row locked to the commit: one deleted (made inactive) at
    // another workstation since the header was chosen takes no purchase. Active is 'A', as the
    // supplier lists offer them; any other status is not.
    std::optional<QString> estatus;
    db::ConEspera([&] {
      TSql s = Sentencia(conn, QStringLiteral("SELECT estatus FROM proveedores WHERE clave = :clave\n"
                                              "FOR UPDATE WITH LOCK"));
      db::TZQuery& q = s.p(QStringLiteral("clave"), Compra.CveProveedor).Abre();
      estatus = q.Eof() ? std::nullopt : std::optional<QString>(q.Fields(0).AsString().trimmed());
      return 0;
    });
    if (!estatus) throw ECompraError(QStringLiteral("Introduce un proveedor válido"));
    if (*estatus != QLatin1String("A"))
      throw ECompraError(QStringLiteral("El proveedor de esta compra fue dado de baja en el catálogo: elija otro "
                                        "proveedor y guarde de nuevo."));

    ReleeTipos(conn, Compra);
    ReleeFactores(conn, Compra);
    // The stock rows the lines move, locked before the snapshots: the before and after rows
    // are then exactly the stock around this purchase.
    std::set<std::pair<int, int>> filas;
    for (const auto& l : Compra.List())
      if (MueveExistencia(l->Tipo)) filas.insert({l->Clave, AlmacenDe(*l, P)});
    BloqueaExistencias(conn, filas);
    const std::map<int, Currency> anteriores = CostosAnteriores(conn, Compra);
    VerificaArticulos(conn, Compra, anteriores);

    // 2. Stock history: header, stock before, quantities.
    ComprasLogHistory::TMonitorLog historial(conn);
    if (!gasto) {
      const QString hora = HoraTexto(QTime::currentTime());
      const QString fecha = FechaTexto(QDate::currentDate());
      historial.GenerateLogID(rezConsts::eCompra, P.cveAlmacenTrabajo);
      historial.SaveHistoryData(&Compra, P.cveAlmacenTrabajo, 0, rezConsts::seBeforeChange, rezConsts::eCompra, hora,
                                fecha);
      historial.SaveHistoryData(&Compra, P.cveAlmacenTrabajo, 0, rezConsts::seOnChange, rezConsts::eCompra, hora, fecha);
    }
    Paso(P, 2);

    // 3. Header; the key from the insert itself.
    TSql ins = Sentencia(conn, QStringLiteral("INSERT INTO compras (proveedor, documento, fecha, FechaHora, usuario, "
                                              "estatus,\ntotal, caja, iva, ieps, descuento, tipo, fecha_cap, hora, FechaHoraGuarda) "
                                              "VALUES(:proveedor, :documento, :fecha, :fechahora, :usuario, 'A', "
                                              ":total, :caja, :iva, :ieps, :descuento, :tipo, :fechacap, :hora, :guarda)\n"
                                              "RETURNING clave"));
    ins.p(QStringLiteral("proveedor"), Compra.CveProveedor)
        .p(QStringLiteral("documento"), documento)
        .p(QStringLiteral("fecha"), Compra.Fecha.date())
        .p(QStringLiteral("fechahora"), fechaHora)
        .p(QStringLiteral("usuario"), P.iUsuario)
        .c(QStringLiteral("total"), P.rTotal)
        .p(QStringLiteral("caja"), P.iCaja)
        .c(QStringLiteral("iva"), P.rIva)
        .c(QStringLiteral("ieps"), P.rIeps)
        .c(QStringLiteral("descuento"), P.rDescuento)
        .p(QStringLiteral("tipo"), tipo.left(1))
        .p(QStringLiteral("fechacap"), fechaHora.date())
        .p(QStringLiteral("hora"), fechaHora.time())
        // The moment it was stored: the cut that holds it counts the purchase's cash.
        .p(QStringLiteral("guarda"), ahora);
    ins.Ejecuta();
    const int clave = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
    Paso(P, 3);

    // 4. The supplier's last purchase; the history belongs to it.
    Sentencia(conn, QStringLiteral("UPDATE proveedores SET ultcompra = :compra\nWHERE clave = :clave"))
        .p(QStringLiteral("compra"), clave)
        .p(QStringLiteral("clave"), Compra.CveProveedor)
        .Ejecuta();
    if (!gasto) historial.UpdateHistoryMovto(clave);
    Paso(P, 4);

    // 5. Payments, and the instalments of a credit.
    if (!ajuste) {
      for (const auto& pago : Pagos.List()) {
        Sentencia(conn, QStringLiteral("INSERT INTO compraspago (compra, tipopago, importe, referencia) "
                                       "VALUES(:compra, :tipopago, :importe, :referencia)"))
            .p(QStringLiteral("compra"), clave)
            .p(QStringLiteral("tipopago"), pago->Clave())
            .c(QStringLiteral("importe"), pago->Importe())
            .p(QStringLiteral("referencia"), pago->Referencia())
            .Ejecuta();
        if (pago->Modo() == PagoTypes::kModoCredito) GuardaParcialidades(conn, *pago, clave, Compra);
      }
    }
    Paso(P, 5);

    // 6. Lines, with their costs, prices and stock.
    int orden = 0;
    for (const auto& l : Compra.List()) {
      Sentencia(conn, QStringLiteral("INSERT INTO comprasdet (compra,orden,articulo,cantidad,\n"
                                     "descuento,unidad, costo, iva, ieps, cantidad_cnt, Almacen, UUID, FactorExistencia) VALUES(:compra, "
                                     ":orden, :articulo, :cantidad, :descuento, :unidad, :costo, :iva, :ieps, :cnt, "
                                     ":almacen, :uuid, :factor)"))
          .p(QStringLiteral("compra"), clave)
          .p(QStringLiteral("orden"), orden)
          .p(QStringLiteral("articulo"), l->Clave)
          .c(QStringLiteral("cantidad"), l->Cantidad)
          .c(QStringLiteral("descuento"), l->Descuento)
          .p(QStringLiteral("unidad"), l->Unidad)
          .c(QStringLiteral("costo"), l->Costo)
          .c(QStringLiteral("iva"), l->IVA)
          .c(QStringLiteral("ieps"), l->IEPS)
          .p(QStringLiteral("cnt"), l->ControlInventario ? QStringLiteral("S") : QStringLiteral("N"))
          .p(QStringLiteral("almacen"), AlmacenDe(*l, P))
          .p(QStringLiteral("uuid"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
          // What this line moves, for its cancellation: the factor, or 0 for no stock.
          .c(QStringLiteral("factor"), MueveExistencia(l->Tipo) ? FactorExistencia(*l) : Currency())
          .Ejecuta();
      const auto anterior = anteriores.find(l->Clave);
      GuardaCostos(conn, *l, clave, Compra.CveProveedor, P,
                   anterior != anteriores.end() ? anterior->second : l->UltimoCosto);
      ++orden;
    }
    Paso(P, 6);

    // 7. Stock after.
    if (!gasto)
      historial.SaveHistoryData(&Compra, P.cveAlmacenTrabajo, 0, rezConsts::seAfterChange, rezConsts::eCompra,
                                HoraTexto(QTime::currentTime()), FechaTexto(QDate::currentDate()));
    Paso(P, 7);

    // 8. The open purchase's rows go with the same commit.
    ComprasAreas::TComprasAreas areas(conn);
    areas.Caja = P.iCaja;
    areas.Usuario = P.iUsuario;
    areas.EliminaCompraGuardada(Compra);
    Paso(P, 8);
    g.Clave = clave;
  });
  capturadas.Conserva();
  Compra.Clave = g.Clave;
  return g;
}

} // namespace CompraGuardado
