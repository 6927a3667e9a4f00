/*
 * Loads the SAT key names from the catalogue database and answers look-ups from a published
 * snapshot. Carga fills a private TNombres table by table, adds the built-in lists and then
 * publishes it through gActual in one step; CargaDeCarpeta opens the connection for it, and the
 * background variant runs that on another thread. Look-ups go through busca and Actual, which
 * first wait for a background load. Code that runs inside such a load must therefore not call
 * Actual or EsperaCarga: it would wait for itself.
 */
#include "catalogue/sat/Nombres.h"

#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"

#include <QFileInfo>
#include <iterator>
#include <utility>
#include <atomic>
#include <future>
#include <mutex>

namespace Sat::Nombres {

namespace {

// Atomic because a loading thread may store it while others read it; pointing at const keeps a
// published snapshot from being edited in place.
std::atomic<std::shared_ptr<const TNombres>> gActual;

// The background load under way, if any (CargaDeCarpetaEnSegundoPlano).
std::mutex gCargaMutex;
// Stays set after the load has ended, and waiting on it then returns at once. The mutex guards
// this handle, not the load.
std::shared_future<bool> gCarga;

// Keys are compared as the SAT writes them, without surrounding blanks.
QString clave(const QString& id) { return id.trimmed(); }

// Adds the rows of one table to destino. For a repeated id the last row read wins, since insert
// replaces; rows read before an exception stay in destino.
void lee(db::TZConnection& conn, const QString& tabla, QHash<QString, QString>& destino) {
  // The table name comes from the fixed list below, never from outside.
  db::TZQuery q(&conn);
  q.SQL.setText(QStringLiteral("SELECT id, descripcion FROM ") + tabla);
  q.Open();
  while (!q.Eof()) {
    destino.insert(clave(q.FieldByName(QStringLiteral("id")).AsString()),
                   q.FieldByName(QStringLiteral("descripcion")).AsString().trimmed());
    q.Next();
  }
  q.Close();
}

void integradas(TNombres& n) {
  n.MetodosPago = {{QStringLiteral("PUE"), QStringLiteral("Pago en una sola exhibición")},
                   {QStringLiteral("PPD"), QStringLiteral("Pago en parcialidades o diferido")}};
  n.TiposComprobante = {{QStringLiteral("I"), QStringLiteral("Ingreso")},
                        {QStringLiteral("E"), QStringLiteral("Egreso")},
                        {QStringLiteral("T"), QStringLiteral("Traslado")},
                        {QStringLiteral("N"), QStringLiteral("Nómina")},
                        {QStringLiteral("P"), QStringLiteral("Pago")}};
  n.Impuestos = {{QStringLiteral("001"), QStringLiteral("ISR")},
                 {QStringLiteral("002"), QStringLiteral("IVA")},
                 {QStringLiteral("003"), QStringLiteral("IEPS")}};
}

// The pointer to member picks the list, so one function serves every key look-up. The local
// shared_ptr keeps the snapshot alive until the value is copied out.
QString busca(QHash<QString, QString> TNombres::*lista, const QString& id) {
  const std::shared_ptr<const TNombres> n = Actual();
  if (!n) return {};
  return ((*n).*lista).value(clave(id));
}

} // namespace

bool Carga(db::TZConnection& conn) {
  auto n = std::make_shared<TNombres>();
  // Each table on its own: a catalogue file of an older edition, without one of them (the tax
  // objects came later), still names everything the other tables hold.
  const std::pair<const char*, QHash<QString, QString> TNombres::*> tablas[] = {
      {"C_REGIMENFISCAL", &TNombres::Regimenes}, {"C_FORMAPAGO", &TNombres::FormasPago},
      {"C_USOCFDI", &TNombres::UsosCfdi},         {"C_MONEDA", &TNombres::Monedas},
      {"C_OBJETOIMPUESTO", &TNombres::ObjetosImpuesto}};
  int leidas = 0;
  for (const auto& [tabla, lista] : tablas) {
    // Filled apart from the snapshot, so a table that fails halfway leaves its list empty, not
    // partly filled.
    QHash<QString, QString> nombres;
    try {
      lee(conn, QLatin1String(tabla), nombres);
    } catch (const std::exception&) {
      continue;
    }
    (*n).*lista = std::move(nombres);
    ++leidas;
  }
  if (leidas == 0) return false;
  // Must come before the store: from then on other threads can read the snapshot.
  integradas(*n);
  gActual.store(std::shared_ptr<const TNombres>(std::move(n)));
  // With C_OBJETOIMPUESTO missing, leidas is 4 of 5: the snapshot is published, yet the result is
  // false.
  return leidas == int(std::size(tablas));
}

bool CargaDeCarpeta() {
  const QString base = os::programPath(QStringLiteral("DBSat/CatalogoSat.fdb"));
  if (!QFileInfo::exists(base)) return false;
  try {
    db::TZConnection conn;
    conn.Database = base;
    // The catalogue file is delivered for the same server and account as the main database.
    ::dm::AsignaServidor(conn, rezFunc::ObtieneServidorBD(), rezFunc::ObtienePuertoBD());
    conn.User = rezFunc::ObtieneUsuarioBD();
    conn.Password = rezFunc::ObtieneContraBD();
    conn.Connect();
    const bool ok = Carga(conn);
    conn.Disconnect();
    return ok;
  } catch (const std::exception&) {
    return false;
  }
}

void CargaDeCarpetaEnSegundoPlano() {
  // Waits before taking the lock: EsperaCarga locks the same non-recursive mutex and would
  // deadlock below it.
  EsperaCarga();
  std::lock_guard<std::mutex> cerrojo(gCargaMutex);
  gCarga = std::async(std::launch::async, [] { return CargaDeCarpeta(); }).share();
}

void EsperaCarga() {
  // The handle is copied under the lock and waited on outside it, so several threads can wait at
  // once.
  std::shared_future<bool> carga;
  {
    std::lock_guard<std::mutex> cerrojo(gCargaMutex);
    carga = gCarga;
  }
  if (carga.valid()) carga.wait();
}

void Descarga() {
  // Without this wait, a load still running could publish its snapshot after the store below.
  EsperaCarga();
  gActual.store(nullptr);
}

std::shared_ptr<const TNombres> Actual() {
  EsperaCarga();
  return gActual.load();
}
bool Cargado() { return bool(Actual()); }

QString Regimen(const QString& id) { return busca(&TNombres::Regimenes, id); }
QString FormaPago(const QString& id) { return busca(&TNombres::FormasPago, id); }
QString UsoCfdi(const QString& id) { return busca(&TNombres::UsosCfdi, id); }
QString Moneda(const QString& id) { return busca(&TNombres::Monedas, id); }
QString ObjetoImpuesto(const QString& id) { return busca(&TNombres::ObjetosImpuesto, id); }
QString MetodoPago(const QString& id) { return busca(&TNombres::MetodosPago, id); }
QString TipoComprobante(const QString& id) { return busca(&TNombres::TiposComprobante, id); }
QString NombreImpuesto(const QString& id) { return busca(&TNombres::Impuestos, id); }

QString Impuesto(const QString& clave, const QString& tipo, const QString& tasaCuota) {
  const QString nombre = NombreImpuesto(clave);
  if (nombre.isEmpty()) return {};
  const QString factor = tipo.trimmed();
  QString texto = nombre;
  if (!factor.isEmpty()) texto += QLatin1Char(' ') + factor;
  // An exempt tax shows no rate, even when tasaCuota holds one.
  if (factor.compare(QLatin1String("Exento"), Qt::CaseInsensitive) == 0) return texto;
  bool ok = false;
  const double valor = tasaCuota.trimmed().toDouble(&ok);
  if (!ok) return texto;
  // A Tasa is a fraction shown as a percentage: 0.08 * 100 gives "8.00%". With another factor, or
  // none, the number is shown as it is: "002", "" and "0.5" give "IVA 0.50".
  if (factor.compare(QLatin1String("Tasa"), Qt::CaseInsensitive) == 0)
    texto += QLatin1Char(' ') + QString::number(valor * 100, 'f', 2) + QLatin1Char('%');
  else
    texto += QLatin1Char(' ') + QString::number(valor, 'f', 2);
  return texto;
}

} // namespace Sat::Nombres
