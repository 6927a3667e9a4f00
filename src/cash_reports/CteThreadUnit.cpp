#include "cash_reports/CteThreadUnit.h"

#include "cash_reports/cut/CorteCajaTypes.h"
#include "core/data/FixedConnPool.h"
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"
#include "sales/screen/dialogs/CancelaVenta.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

namespace CteThreadUnit {

namespace {
std::atomic<int> gVivos{0};
}

std::function<void(const QString&)> TCorteComun::AntesDeConsulta;

TCorteComun::TCorteComun(const QDateTime& FechaInicial_, const QDateTime& FechaFinal_, int Caja_, PResults Results_,
                         CorteCajaTypes::TListaDetalle* Tree_)
    : FechaInicial(FechaInicial_), FechaFinal(FechaFinal_), Caja(Caja_), Results(Results_), Tree(Tree_)
{
  ++gVivos;
}

// Dropping the reference gives the connection back to the pool.
TCorteComun::~TCorteComun() { --gVivos; }

int TCorteComun::Vivos() { return gVivos.load(); }

void TCorteComun::run() { Ejecuta(); }

void TCorteComun::Ejecuta()
{
  FError.clear();
  FExito = false;
  try {
    if (!rezConsts::PoolConexiones)
      throw std::runtime_error("No hay conexiones para los procesos del corte");
    Connections = std::make_unique<FixedConnPool::TConnectionRef>(rezConsts::PoolConexiones->GetConnection());
    if (AntesDeConsulta)
      AntesDeConsulta(QString::fromLatin1(Clase()));
    EjecutaVentana();
    FExito = true;
  } catch (const FixedConnPool::EConnPoolException& e) {
    FError = e.Message();
  } catch (const db::EZDatabaseError& e) {
    FError = e.Message();
  } catch (const std::exception& e) {
    FError = QString::fromUtf8(e.what());
  } catch (...) {
    FError = QStringLiteral("Error desconocido");
  }
  // The window goes on with the other items; the result record keeps what it held.
  if (!FExito)
    synlog::Log(synlog::sllError, QString::fromLatin1(Clase()) + QStringLiteral(": ") + FError);
}

void TCorteComun::EjecutaCon(db::TZConnection& conexion)
{
  FError.clear();
  FExito = false;
  FConexionDada = &conexion;
  try {
    if (AntesDeConsulta)
      AntesDeConsulta(QString::fromLatin1(Clase()));
    EjecutaVentana();
  } catch (...) {
    FConexionDada = nullptr;
    throw;
  }
  FConexionDada = nullptr;
  FExito = true;
}

void TCorteComun::EjecutaVentana()
{
  if (Caja != 0) {
    ExecQuery();
    return;
  }
  const std::vector<TTramo> tramos = TramosTodas(Conexion(), FechaInicial);
  if (tramos.empty()) {
    ExecQuery();
    return;
  }
  // Each part runs as a computation of its box alone; the window and the record come back
  // whatever happens.
  struct TRestaura {
    TCorteComun& t;
    PResults destino;
    QDateTime inicio;
    ~TRestaura() {
      t.Results = destino;
      t.Caja = 0;
      t.FechaInicial = inicio;
    }
  } restaura{*this, Results, FechaInicial};
  TResults suma;
  for (const TTramo& tramo : tramos) {
    TResults parte;
    Results = &parte;
    Caja = tramo.Caja;
    FechaInicial = tramo.Inicio;
    ExecQuery();
    suma.Total += parte.Total;
    suma.Tarjeta += parte.Tarjeta;
    suma.Pesos += parte.Pesos;
    suma.TipoCambio = parte.TipoCambio;
    suma.Avisos += parte.Avisos;
  }
  *restaura.destino = suma;
}

std::vector<TTramo> TramosTodas(db::TZConnection& conn, const QDateTime& Inicio)
{
  {
    db::TZQuery q(&conn);
    q.SQL.Add(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN caja = 0 THEN 1 ELSE 0 END) FROM cortes"));
    q.SQL.Add(QStringLiteral("WHERE FechaHoraFinal = :ini"));
    q.ParamByName(QStringLiteral("ini")).setAsDateTime(Inicio);
    q.Open();
    const bool deUnaCaja = q.Fields(0).AsInteger() > 0 && q.Fields(1).AsInteger() == 0;
    q.Close();
    if (!deUnaCaja)
      return {};
  }
  db::TZQuery q(&conn);
  q.SQL.Add(QStringLiteral("SELECT k.caja, MAX(c.FechaHoraFinal) AS inicio FROM ("));
  q.SQL.Add(QStringLiteral("SELECT numero AS caja FROM cajas UNION SELECT caja FROM cortes"));
  q.SQL.Add(QStringLiteral("UNION SELECT caja FROM ventas UNION SELECT CajaCancela FROM ventas"));
  q.SQL.Add(QStringLiteral("UNION SELECT caja FROM compras UNION SELECT CajaCancela FROM compras"));
  q.SQL.Add(QStringLiteral("UNION SELECT caja FROM retiros"));
  q.SQL.Add(QStringLiteral("UNION SELECT caja FROM RetirosTarjeta UNION SELECT caja FROM entradaefectivo"));
  q.SQL.Add(QStringLiteral("UNION SELECT caja FROM XCOBRARPAGOS UNION SELECT caja FROM XPAGARPAGOS"));
  q.SQL.Add(QStringLiteral("UNION SELECT caja FROM saldosclientes UNION SELECT caja FROM ApartadosAbonoGeneral"));
  q.SQL.Add(QStringLiteral("UNION SELECT caja FROM TaecelRecargas) k"));
  q.SQL.Add(QStringLiteral("LEFT JOIN cortes c ON (c.FechaHoraFinal <= :ini AND (c.caja = k.caja OR c.caja = 0))"));
  q.SQL.Add(QStringLiteral("WHERE k.caja IS NOT NULL"));
  q.SQL.Add(QStringLiteral("GROUP BY k.caja ORDER BY k.caja"));
  q.ParamByName(QStringLiteral("ini")).setAsDateTime(Inicio);
  std::vector<TTramo> tramos;
  for (q.Open(); !q.Eof(); q.Next()) {
    const int caja = q.Fields(0).AsInteger();
    const QDateTime inicio = q.Fields(1).IsNull() ? CorteCajaTypes::FechaCero() : q.Fields(1).AsDateTime();
    tramos.push_back({caja == 0 ? kSoloCajaCero : caja, inicio});
  }
  q.Close();
  return tramos;
}

db::TZConnection& TCorteComun::Conexion()
{
  if (FConexionDada)
    return *FConexionDada;
  if (!Connections || !*Connections || !(*Connections)->Connection())
    throw std::runtime_error("El proceso del corte no tiene conexión");
  return *(*Connections)->Connection();
}

void TCorteComun::EntregaRenglon(const std::function<std::unique_ptr<CorteCajaTypes::TRenglonCorte>()>& crea)
{
  CorteCajaTypes::TListaDetalle* lista = Tree;
  if (!lista)
    return;
  auto agrega = [lista, &crea] { lista->Agrega(crea()); };
  if (QThread::currentThread() == lista->thread())
    agrega();
  else
    QMetaObject::invokeMethod(lista, agrega, Qt::BlockingQueuedConnection);
}

void TCorteComun::AgregaCaja(db::TZQuery& q, const QString& columna) const
{
  if (ConCaja())
    q.SQL.Add(QStringLiteral("AND ") + columna + QStringLiteral(" = :caja"));
}

void TCorteComun::AsignaVentana(db::TZQuery& q) const
{
  q.ParamByName(QStringLiteral("ini")).setAsDateTime(FechaInicial);
  q.ParamByName(QStringLiteral("fin")).setAsDateTime(FechaFinal);
  if (ConCaja())
    q.ParamByName(QStringLiteral("caja")).setAsInteger(CajaSql(Caja));
}

money::Currency TCorteComun::Dinero(db::TZQuery& q, const QString& campo)
{
  if (q.Eof() || q.FieldByName(campo).IsNull())
    return {};
  return q.FieldByName(campo).AsCurrency();
}

double TCorteComun::Flotante(db::TZQuery& q, const QString& campo)
{
  if (q.Eof() || q.FieldByName(campo).IsNull())
    return 0;
  return q.FieldByName(campo).AsFloat();
}

void VentasDeModo(db::TZQuery& q, const QString& Seleccion, const QString& Modo, bool Apartados, bool Canceladas,
                  int Caja, const QDateTime& Inicio, const QDateTime& Fin, bool FinAbierto, const QStringList& Resto)
{
  const QString letras = Apartados ? QStringLiteral("('F', 'N', 'T', 'R')") : QStringLiteral("('F', 'N', 'T')");
  const QString finVentana = FinAbierto ? QStringLiteral(" < :fin") : QStringLiteral(" <= :fin");
  q.SQL.Add(Seleccion);
  q.SQL.Add(QStringLiteral("FROM ventas v"));
  q.SQL.Add(QStringLiteral("JOIN ventaspago vp ON (v.clave = vp.venta)"));
  q.SQL.Add(QStringLiteral("JOIN tipopago tp ON (tp.clave = vp.tipopago)"));
  if (Canceladas) {
    // Cancelled at the box in the window, sold before it: an earlier cut counted the sale.
    // Its documents are all cancelled now; one of those letters made it a sale.
    q.SQL.Add(QStringLiteral("WHERE v.FechaHoraCancela > :ini"));
    q.SQL.Add(QStringLiteral("AND v.FechaHoraCancela") + finVentana);
    // A box's drawer also hands back a sale another box took in the window: that box's cut
    // keeps it (below).
    q.SQL.Add(Caja != 0 ? QStringLiteral("AND (v.FechaHora <= :ini OR v.caja <> :caja)")
                        : QStringLiteral("AND v.FechaHora <= :ini"));
    q.SQL.Add(QStringLiteral("AND v.Estatus = 'C'"));
    if (Caja != 0)
      q.SQL.Add(QStringLiteral("AND v.CajaCancela = :caja"));
    q.SQL.Add(QStringLiteral("AND EXISTS (SELECT 1 FROM comprobantes c WHERE c.venta = v.clave AND c.tipo IN ") + letras +
              QStringLiteral(")"));
  } else {
    q.SQL.Add(QStringLiteral("WHERE v.FechaHora > :ini"));
    q.SQL.Add(QStringLiteral("AND v.FechaHora") + finVentana);
    if (Caja != 0)
      q.SQL.Add(QStringLiteral("AND v.caja = :caja"));
    // Active with an active document of those letters; or cancelled after the window: the
    // window counted it (its cut has it), and the cut of the cancellation hands it back (the
    // branch above), so a window computed again later still counts it; or, for one box,
    // cancelled at another box, whose drawer handed it back while this one keeps it. Each
    // payment once.
    q.SQL.Add(QStringLiteral("AND (v.Estatus = 'A' AND EXISTS (SELECT 1 FROM comprobantes c WHERE c.venta = v.clave "
                             "AND c.tipo IN ") +
              letras + QStringLiteral(" AND c.Estatus = 'A')"));
    q.SQL.Add(QStringLiteral("OR v.Estatus = 'C' AND (v.FechaHoraCancela") +
              (FinAbierto ? QStringLiteral(" >= :fin") : QStringLiteral(" > :fin")) +
              (Caja != 0 ? QStringLiteral(" OR COALESCE(v.CajaCancela, v.caja) <> v.caja") : QString()) +
              QStringLiteral(") AND EXISTS (SELECT 1 FROM comprobantes c WHERE c.venta = v.clave AND c.tipo IN ") + letras +
              QStringLiteral("))"));
  }
  q.SQL.Add(QStringLiteral("AND tp.modo = :modo"));
  for (const QString& linea : Resto)
    q.SQL.Add(linea);
  q.ParamByName(QStringLiteral("ini")).setAsDateTime(Inicio);
  q.ParamByName(QStringLiteral("fin")).setAsDateTime(Fin);
  if (Caja != 0)
    q.ParamByName(QStringLiteral("caja")).setAsInteger(CajaSql(Caja));
  q.ParamByName(QStringLiteral("modo")).setAsString(Modo);
}

money::Currency TCorteComun::VentasPorModo(const QString& modo, bool apartados, bool canceladas)
{
  db::TZQuery q(&Conexion());
  // Every payment kind of the mode: a shop may keep several (two cash kinds, two card terminals).
  VentasDeModo(q, QStringLiteral("SELECT SUM(vp.importe) AS importe"), modo, apartados, canceladas, Caja, FechaInicial,
               FechaFinal, false);
  q.Open();
  return Dinero(q, QStringLiteral("importe"));
}

money::Currency TCorteComun::CambioEnVales(bool canceladas)
{
  return CteThreadUnit::CambioEnVales(Conexion(), Caja, FechaInicial, FechaFinal, false, canceladas);
}

QString SqlEfectivoDeCompra(const QString& c)
{
  // The total less what other kinds paid, on the side of the total's sign: a purchase took
  // cash out (0 at least), goods handed back brought it in (0 at most).
  const QString efectivo = QStringLiteral("%1.total - COALESCE((SELECT SUM(o.importe) FROM compraspago o "
                                          "JOIN tipopago ot ON (ot.clave = o.tipopago) "
                                          "WHERE o.compra = %1.clave AND COALESCE(ot.modo, '') <> 'CONTADO'), 0)")
                               .arg(c);
  return QStringLiteral("CASE WHEN %1.total < 0 THEN MINVALUE(%2, 0) ELSE MAXVALUE(%2, 0) END").arg(c, efectivo);
}

QString SqlCompraConEfectivo(const QString& c)
{
  return QStringLiteral("EXISTS (SELECT 1 FROM compraspago cp JOIN tipopago tp ON (tp.clave = cp.tipopago) "
                        "WHERE cp.compra = %1.clave AND tp.modo = 'CONTADO')")
      .arg(c);
}

namespace {

// The moment a purchase was stored: the rows stored before FechaHoraGuarda existed have their
// FechaHora (a modification among them is counted at the moment of the purchase it replaced).
QString GuardadaCompra(const QString& c) { return QStringLiteral("COALESCE(%1.FechaHoraGuarda, %1.FechaHora)").arg(c); }

// Stored in the window (at the box) and not cancelled within it; a cancellation at another box
// hands it back there.
QString CompraGuardadaEnVentana(const QString& c, bool ConCaja)
{
  const QString guarda = GuardadaCompra(c);
  return QStringLiteral("%1 > :ini AND %1 <= :fin").arg(guarda) +
         (ConCaja ? QStringLiteral(" AND %1.caja = :caja").arg(c) : QString()) +
         QStringLiteral(" AND (%1.estatus = 'A' OR %1.estatus = 'C' AND (%1.FechaHoraCancela > :fin").arg(c) +
         (ConCaja ? QStringLiteral(" OR COALESCE(%1.CajaCancela, %1.caja) <> %1.caja").arg(c) : QString()) +
         QStringLiteral("))");
}

// Cancelled in the window (at the box), stored before it (or, for one box, at another box).
QString CompraDevueltaEnVentana(const QString& c, bool ConCaja)
{
  const QString guarda = GuardadaCompra(c);
  return QStringLiteral("%1.estatus = 'C' AND %1.FechaHoraCancela > :ini AND %1.FechaHoraCancela <= :fin").arg(c) +
         (ConCaja ? QStringLiteral(" AND %1.CajaCancela = :caja AND (%2 <= :ini OR %1.caja <> :caja)").arg(c, guarda)
                  : QStringLiteral(" AND %1 <= :ini").arg(guarda));
}

} // namespace

QString SqlCompraEnVentana(const QString& c, bool ConCaja)
{
  return QStringLiteral("((%1) OR (%2))").arg(CompraGuardadaEnVentana(c, ConCaja), CompraDevueltaEnVentana(c, ConCaja));
}

QString SqlEfectivoDeCompraEnVentana(const QString& c, bool ConCaja)
{
  return QStringLiteral("CASE WHEN %1 THEN -(%2) ELSE %2 END").arg(CompraDevueltaEnVentana(c, ConCaja), SqlEfectivoDeCompra(c));
}

QString SqlAnticipoEnEfectivo() { return QStringLiteral("COALESCE(TRIM(modopago), '') <> 'TARJETA'"); }

money::Currency CambioEnVales(db::TZConnection& conn, int Caja, const QDateTime& Inicio, const QDateTime& Fin,
                              bool FinAbierto, bool Canceladas)
{
  db::TZQuery q(&conn);
  // The completing payment is the sale's last one.
  VentasDeModo(q, QStringLiteral("SELECT SUM(v.cambio) AS importe"), QStringLiteral("VALES"), true, Canceladas, Caja,
               Inicio, Fin, FinAbierto,
               {QStringLiteral("AND vp.orden = (SELECT MAX(x.orden) FROM ventaspago x WHERE x.venta = v.clave)")});
  q.Open();
  const auto& campo = q.FieldByName(QStringLiteral("importe"));
  return q.Eof() || campo.IsNull() ? money::Currency() : campo.AsCurrency();
}

namespace {

// The sales with documents of the letters given cancelled at box Caja (every box for 0) in the
// window, sold before it or within it, in key order; ConDevoluciones: only those with an active
// return.
std::vector<int> VentasCanceladas(db::TZConnection& conn, int Caja, const QDateTime& Inicio, const QDateTime& Fin,
                                  bool FinAbierto, const QString& Letras, bool ConDevoluciones)
{
  db::TZQuery q(&conn);
  q.SQL.Add(QStringLiteral("SELECT v.clave FROM ventas v"));
  q.SQL.Add(QStringLiteral("WHERE v.Estatus = 'C' AND v.FechaHoraCancela > :ini"));
  q.SQL.Add(QStringLiteral("AND v.FechaHoraCancela") + (FinAbierto ? QStringLiteral(" < :fin") : QStringLiteral(" <= :fin")));
  if (Caja != 0)
    q.SQL.Add(QStringLiteral("AND v.CajaCancela = :caja"));
  q.SQL.Add(QStringLiteral("AND EXISTS (SELECT 1 FROM comprobantes c WHERE c.venta = v.clave AND c.tipo IN ") + Letras +
            QStringLiteral(")"));
  if (ConDevoluciones)
    q.SQL.Add(QStringLiteral("AND EXISTS (SELECT 1 FROM ventas d WHERE d.ventaref = v.clave AND d.estatus = 'A')"));
  q.SQL.Add(QStringLiteral("ORDER BY v.clave"));
  q.ParamByName(QStringLiteral("ini")).setAsDateTime(Inicio);
  q.ParamByName(QStringLiteral("fin")).setAsDateTime(Fin);
  if (Caja != 0)
    q.ParamByName(QStringLiteral("caja")).setAsInteger(CajaSql(Caja));
  std::vector<int> ventas;
  for (q.Open(); !q.Eof(); q.Next())
    ventas.push_back(q.Fields(0).AsInteger());
  q.Close();
  return ventas;
}

} // namespace

money::Currency EfectivoDevuelto(db::TZConnection& conn, int Caja, const QDateTime& Inicio, const QDateTime& Fin,
                                 bool FinAbierto, bool Apartados)
{
  db::TZQuery q(&conn);
  VentasDeModo(q, QStringLiteral("SELECT SUM(vp.importe) AS importe"), QStringLiteral("CONTADO"), Apartados, true, Caja,
               Inicio, Fin, FinAbierto);
  q.Open();
  const auto& campo = q.FieldByName(QStringLiteral("importe"));
  const money::Currency efectivo = q.Eof() || campo.IsNull() ? money::Currency() : campo.AsCurrency();
  q.Close();
  // Every sale cancelled at the box in the window, sold before it or within it: the cash paid
  // on the account of its credit (each payment counted by the cut of its own window) goes back
  // out of the drawer, and the part of its cash its returns paid out does not leave the drawer
  // a second time.
  const QString letras = Apartados ? QStringLiteral("('F', 'N', 'T', 'R')") : QStringLiteral("('F', 'N', 'T')");
  money::Currency abonos, pagado;
  for (int venta : VentasCanceladas(conn, Caja, Inicio, Fin, FinAbierto, letras, false))
    abonos += CancelaVenta::AbonosEnEfectivo(conn, venta);
  for (const auto& [venta, importe] : PagadoEnDevoluciones(conn, Caja, Inicio, Fin, FinAbierto, letras))
    pagado += importe;
  return efectivo + abonos - CambioEnVales(conn, Caja, Inicio, Fin, FinAbierto, true) - pagado;
}

std::vector<std::pair<int, money::Currency>> PagadoEnDevoluciones(db::TZConnection& conn, int Caja,
                                                                  const QDateTime& Inicio, const QDateTime& Fin,
                                                                  bool FinAbierto, const QString& Letras)
{
  std::vector<std::pair<int, money::Currency>> r;
  for (int venta : VentasCanceladas(conn, Caja, Inicio, Fin, FinAbierto, Letras, true)) {
    const money::Currency pagado = CancelaVenta::EfectivoPagadoEnDevoluciones(conn, venta);
    if (!pagado.isZero())
      r.emplace_back(venta, pagado);
  }
  return r;
}

money::Currency TCorteComun::SumaRetiros(const QString& seleccion, const QString& desde,
                                         const std::function<void(const QString&)>& anota)
{
  db::TZQuery q(&Conexion());
  q.SQL.Add(seleccion);
  q.SQL.Add(desde);
  q.SQL.Add(QStringLiteral("LEFT JOIN Usuarios u ON(r.Usuario = u.clave)"));
  q.SQL.Add(QStringLiteral("WHERE r.FechaHora > :ini"));
  q.SQL.Add(QStringLiteral("AND r.FechaHora <= :fin"));
  AgregaCaja(q, QStringLiteral("r.caja"));
  q.SQL.Add(QStringLiteral("ORDER BY r.FechaHora"));
  AsignaVentana(q);
  if (anota)
    anota(q.SQL.Text());
  q.Open();
  money::Currency total;
  for (; !q.Eof(); q.Next()) {
    const QString nombre = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
    const money::Currency importe = Dinero(q, QStringLiteral("importe"));
    total += importe;
    EntregaRenglon([&] {
      auto r = std::make_unique<CorteCajaTypes::TRetiroItem>();
      r->setNombreUsuario(nombre);
      r->setImporte(importe);
      return r;
    });
  }
  q.Close();
  return total;
}

} // namespace CteThreadUnit
