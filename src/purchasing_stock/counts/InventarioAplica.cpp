// "&Afectar existencias": the open count written into the stock of its warehouse in two
// passes. The first pass applies the articles whose counted total equals the stock they were
// counted against and stops when any differs (those lines then show light red); the second
// applies the rest. When every line is applied the count is closed: aplicado 'S', one inventdet
// row per article, its lines archived in InventarioFullDet and taken out of InventarioBackup.
//
// Each apply is one transaction. It first takes the count's header under a row lock and reads
// its state and warehouse there: a count another workstation applied meanwhile is refused, and
// groups another workstation's pass already applied are not applied again. The count's pending
// lines as stored must be the ones the window holds: a line another workstation added, removed
// or changed since refuses the apply (nothing written) and the window shows the lines as they
// are stored. Then the stock rows
// of the groups, locked in article order (the order of every sale, purchase and shrinkage save,
// so no two saves wait for each other), each moved once by what was counted less the stock it
// was counted against: a sale made between counting and applying stays sold, and with nothing
// moved meanwhile the stock ends at the counted total. The history's before and after rows are
// the stock as those locked updates returned it. Then the stored flags (by each line's own
// key), the after rows and the closing. A failure leaves nothing of it and the window's lines,
// groups and flags as they were; an update conflict with a sale or another register runs the
// whole apply again over the stock as committed then, and when the conflicts last the apply
// says so in Spanish. A missing stock row is created holding the movement.
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/counts/InventarioModelos.h"
#include "purchasing_stock/counts/InventariosLogHistory.h"

#include "catalogue/Existencias.h"
#include "core/dialogs/InvProgress.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QMenuBar>
#include <QTabWidget>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace Inventario {

namespace {

using dm::Conexion;

const QString kAfectar = QStringLiteral("Afectar existencias");

void Registra(const QString& sql) { synlog::Log(synlog::sllInfo, sql); }

// The count was applied (or deleted) by another workstation since this one opened it.
struct EConteoCerrado : std::runtime_error {
  explicit EConteoCerrado(const QString& m) : std::runtime_error(m.toStdString()) {}
  QString Mensaje() const { return QString::fromStdString(what()); }
};

// Other registers kept moving the same stock rows for longer than the apply waits.
struct EConteoOcupado : std::runtime_error {
  EConteoOcupado()
      : std::runtime_error(QStringLiteral("No se pudieron afectar las existencias: otras cajas están moviendo al mismo "
                                          "tiempo los mismos artículos. El inventario sigue abierto; intente de nuevo.")
                               .toStdString())
  {
  }
};

// Another workstation added, removed or changed a pending line of the count since this window
// read its lines (also counted it again against the stock as it is after a sale).
struct ELineasCambiadas : std::runtime_error {
  ELineasCambiadas()
      : std::runtime_error(QStringLiteral("Otra estación agregó, quitó o cambió artículos de este inventario; no se "
                                          "afectó nada. Se muestran los artículos como están guardados ahora: "
                                          "revíselos y vuelva a afectar las existencias.")
                               .toStdString())
  {
  }
  QString Mensaje() const { return QString::fromStdString(what()); }
};

// A pending line as its row keeps it: article, quantity, unit, the stock it was counted against
// and its base units (the last two are what the apply moves the stock by). A row that holds no
// stock or base units (written before it kept them) is taken as the window reads it.
struct TLineaPendiente {
  int articulo = 0;
  Currency cantidad;
  int unidad = 0;
  std::optional<Currency> existencia;
  std::optional<Currency> total;
  bool operator==(const TLineaPendiente&) const = default;
};

} // namespace

void TfrmInventario::mnuAfectarClick()
{
  if (bAplicando || bCargando)
    return;
  // Only the count whose lines are in memory can be applied, and only while its header is
  // the selected one.
  TInventarioItem* h = InventariosManager.FocusedItem;
  if (!h || ClaveAbierta == 0 || h->Clave != ClaveAbierta) {
    ui::MessageBox(QStringLiteral("Selecciona un inventario"), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  sClave = QString::number(h->Clave);
  const QString pregunta = QStringLiteral("Se afectarán las existencias con los valores capturados");
  synlog::Log(synlog::sllInfo, pregunta);
  if (ui::MessageBox(pregunta, kAfectar, ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;

  bool completo = false;
  bAplicando = true;
  Bloquea(true);
  try {
    completo = AfectaExistencias();
  } catch (const EConteoCerrado& e) {
    bAplicando = false;
    Bloquea(false);
    // Nothing was written; the lines in memory belong to a count that is closed now.
    synlog::Log(synlog::sllWarning, e.Mensaje());
    OlvidaConteo();
    CargaInventarios();
    btnInventariosClick();
    ui::MessageBox(e.Mensaje(), kAfectar, ui::MB_OK | ui::MB_ICONERROR);
    return;
  } catch (const ELineasCambiadas& e) {
    bAplicando = false;
    Bloquea(false);
    // Nothing was written; the window takes the lines as they are stored, and their
    // differences are shown again before any is applied.
    synlog::Log(synlog::sllWarning, e.Mensaje());
    iPass = 0;
    CargaRenglones();
    ui::MessageBox(e.Mensaje(), kAfectar, ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  } catch (...) {
    bAplicando = false;
    Bloquea(false);
    throw;
  }
  bAplicando = false;
  Bloquea(false);

  if (!completo) {
    const QString m = QStringLiteral("Uno o mas registros no fueron actualizados por que tienen diferencias, favor de "
                                     "verificarlo.");
    synlog::Log(synlog::sllInfo, m);
    iPass = 1;
    RefrescaLista();
    ui::MessageBox(m, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  }
  synlog::Log(synlog::sllInfo, QStringLiteral("Actualizar solamente si todos los articulos fueron actualizados"));
  OlvidaConteo();
  iPass = 1;
  CargaInventarios();
  btnInventariosClick();
  ui::MessageBox(QStringLiteral("Proceso terminado"), kAfectar, ui::MB_OK | ui::MB_ICONINFORMATION);
}

bool TfrmInventario::AfectaExistencias()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmInventario.AfectaExistencias"));
  const int inventario = ClaveAbierta;
  const int pass = iPass;

  auto paso = [this](int n) {
    if (DespuesDePasoAplica)
      DespuesDePasoAplica(n);
  };

  // What the committed run applied, for the memory afterwards.
  std::vector<TGroup*> aplicados;      // groups applied by this apply
  std::vector<TGroup*> yaAplicados;    // groups another workstation's pass applied meanwhile
  bool completo = false;

  db::TZConnection& conn = Conexion();
  db::TReintentos r;
  r.AlReintentar = [](const std::string& causa) {
    synlog::Log(synlog::sllWarning, QStringLiteral("Afectar existencias se repite: %1").arg(QString::fromStdString(causa)));
  };
  r.Agotado = [](const std::string& causa) {
    synlog::Log(synlog::sllError, QStringLiteral("Afectar existencias no terminó: %1").arg(QString::fromStdString(causa)));
    throw EConteoOcupado();
  };
  db::ConReintentos(conn, r, [&] {
    aplicados.clear();
    yaAplicados.clear();
    // 1. The header under lock: one apply of a count at a time, and none after it is closed.
    struct TEncabezado {
      bool existe = false;
      bool aplicado = false;
      int almacen = 0;
    };
    const TEncabezado enc = db::ConEspera([&] {
      db::TSql s(conn, QStringLiteral("SELECT aplicado, almacen FROM inventario WHERE clave = :clave "
                                      "FOR UPDATE WITH LOCK"));
      db::TZQuery& q = s.p(QStringLiteral("clave"), inventario).Abre();
      TEncabezado e;
      if (!q.Eof()) {
        e.existe = true;
        e.aplicado = q.FieldByName(QStringLiteral("aplicado")).AsString().trimmed() == QLatin1String("S");
        e.almacen = q.FieldByName(QStringLiteral("almacen")).IsNull() ? cveAlmacen
                                                                        : q.FieldByName(QStringLiteral("almacen")).AsInteger();
      }
      return e;
    });
    if (!enc.existe)
      throw EConteoCerrado(QStringLiteral("El inventario ya no existe: otra estación lo eliminó."));
    if (enc.aplicado)
      throw EConteoCerrado(QStringLiteral("El inventario ya fue aplicado a las existencias en otra estación; no se "
                                          "aplica de nuevo."));
    // The count's own warehouse, whatever the header form shows.
    const int almacen = enc.almacen;
    // 2. The lines another workstation's pass applied meanwhile.
    std::set<int> guardados;
    {
      db::TSql s(conn, QStringLiteral("SELECT renglon FROM InventarioBackup WHERE inventario = :inventario "
                                      "AND stored = 1"));
      for (db::TZQuery& q = s.p(QStringLiteral("inventario"), inventario).Abre(); !q.Eof(); q.Next())
        guardados.insert(q.Fields(0).AsInteger());
    }
    // 3. The pending lines are the ones this window holds: a line another workstation added,
    // removed or changed since would be applied or closed by what this window remembers.
    {
      std::map<int, TLineaPendiente> guardadas, enVentana;
      db::TSql s(conn, QStringLiteral("SELECT renglon, articulo, cantidad, unidad, existencia, CantidadTotal "
                                      "FROM InventarioBackup WHERE inventario = :inventario AND COALESCE(stored, 0) <> 1"));
      auto opcional = [](db::TZQuery& q, int i) {
        return q.Fields(i).IsNull() ? std::optional<Currency>() : std::optional<Currency>(q.Fields(i).AsCurrency());
      };
      for (db::TZQuery& q = s.p(QStringLiteral("inventario"), inventario).Abre(); !q.Eof(); q.Next())
        guardadas[q.Fields(0).AsInteger()] =
            TLineaPendiente{q.Fields(1).IsNull() ? 0 : q.Fields(1).AsInteger(),
                            q.Fields(2).IsNull() ? Currency() : q.Fields(2).AsCurrency(),
                            q.Fields(3).IsNull() ? 0 : q.Fields(3).AsInteger(), opcional(q, 4), opcional(q, 5)};
      for (int i = 0; i < ArticulosManager.Count(); ++i) {
        const TArticuloItem* l = ArticulosManager.Items(i);
        if (l->Stored == 1 || guardados.count(l->Renglon) > 0)
          continue;
        TLineaPendiente v{l->CveArticulo, l->ExistenciaReal, l->CveUnidad, l->ExistenciaSysBase, l->ExistenciaRealBase};
        const auto g = guardadas.find(l->Renglon);
        if (g != guardadas.end() && !g->second.existencia)
          v.existencia.reset();
        if (g != guardadas.end() && !g->second.total)
          v.total.reset();
        enVentana[l->Renglon] = v;
      }
      if (guardadas != enVentana)
        throw ELineasCambiadas();
    }
    // The groups of this pass, copied (the copies share the lines).
    InventarioGroups::TGroupsManager T;
    for (int i = 0; i < GroupsManager.Count(); ++i) {
      TGroup* g = GroupsManager.Items(i);
      if (g->Stored)
        continue;
      bool hecho = false;
      for (int j = 0; j < g->Count() && !hecho; ++j)
        hecho = guardados.count(g->Items(j)->Renglon) > 0;
      if (hecho) {
        yaAplicados.push_back(g);
        continue;
      }
      if (pass == 0 && !g->Diferencia().isZero())
        continue;
      auto copia = std::make_unique<TGroup>();
      copia->Assign(*g);
      T.Add(std::move(copia));
      aplicados.push_back(g);
    }
    // The count is complete when no group is left unapplied after this pass.
    int pendientes = 0;
    for (int i = 0; i < GroupsManager.Count(); ++i)
      if (!GroupsManager.Items(i)->Stored)
        ++pendientes;
    completo = pendientes == int(aplicados.size() + yaAplicados.size());

    if (T.Count() > 0) {
      const QDateTime ahora = QDateTime::currentDateTime();
      const QString hora = ahora.toString(QStringLiteral("hh:mm:ss"));
      const QString fecha = ahora.toString(QStringLiteral("MM/dd/yyyy"));
      InventariosLogHistory::TMonitorLog MonitorLog(conn);
      MonitorLog.GenerateLogID(rezConsts::eInventario, almacen);
      // Linked to the count: the count check reads from it what moved between count and apply.
      MonitorLog.UpdateHistoryMovto(inventario);
      paso(1);
      // 4. Each article's stock moved once, in article order, by what was counted less the
      // stock it was counted against; the locked update gives the stock before and after.
      // The window's own groups: a copy keeps neither the totals nor the stock counted against.
      std::map<int, TGroup*> porArticulo;
      for (TGroup* g : aplicados)
        porArticulo.emplace(g->Clave, g);
      std::map<int, Currency> antes, despues;
      std::set<int> sinFila;   // no stock row before this apply: the apply made it
      InvProgress::TfrmInvProgress progreso(this);
      progreso.Init(T.Count());
      progreso.UpdateCaption(QStringLiteral("Actualizando Existencias"));
      if (isVisible())
        progreso.show();
      bool primero = true;
      for (const auto& [articulo, g] : porArticulo) {
        const Currency movimiento = g->CantidadTotal() - g->CantidadTotalSys();
        const std::optional<Currency> bloqueada =
            db::ConEspera([&] { return Existencias::Bloquea(conn, almacen, articulo); });
        if (bloqueada) {
          antes[articulo] = *bloqueada;
          despues[articulo] = Existencias::Suma(conn, almacen, articulo, movimiento);
        } else {
          // No stock row to move (it went after the capture): the row starts at the count.
          sinFila.insert(articulo);
          Existencias::Fija(conn, almacen, articulo, g->CantidadTotal());
          despues[articulo] = g->CantidadTotal();
        }
        synlog::Log(synlog::sllInfo, QStringLiteral("Existencia del artículo %1 en el almacén %2: %3 + (%4 - %5) = %6")
                                         .arg(articulo)
                                         .arg(almacen)
                                         .arg(bloqueada.value_or(Currency()).toString(), g->CantidadTotal().toString(),
                                              g->CantidadTotalSys().toString(), despues[articulo].toString()));
        if (primero)
          paso(4);
        primero = false;
        progreso.Step();
      }
      MonitorLog.UsaExistencias(&antes, &sinFila);
      MonitorLog.SaveHistoryData(&T, almacen, 0, rezConsts::seBeforeChange, rezConsts::eInventario, hora, fecha);
      paso(2);
      MonitorLog.SaveHistoryData(&T, almacen, 0, rezConsts::seOnChange, rezConsts::eInventario, hora, fecha);
      paso(3);
      // 5. The lines applied, each by its own key.
      for (int i = 0; i < T.Count(); ++i) {
        TGroup* g = T.Items(i);
        for (int j = 0; j < g->Count(); ++j)
          db::TSql(conn, QStringLiteral("UPDATE InventarioBackup SET stored = 1, pass = :pass "
                                        "WHERE inventario = :inventario AND renglon = :renglon"))
              .p(QStringLiteral("pass"), pass)
              .p(QStringLiteral("inventario"), inventario)
              .p(QStringLiteral("renglon"), g->Items(j)->Renglon)
              .Ejecuta();
      }
      paso(5);
      MonitorLog.UsaExistencias(&despues);
      MonitorLog.SaveHistoryData(&T, almacen, 0, rezConsts::seAfterChange, rezConsts::eInventario, hora, fecha);
      paso(6);
    }
    if (!completo)
      return;
    QString sql = QStringLiteral("UPDATE inventario SET aplicado = 'S' WHERE clave = :clave");
    Registra(sql);
    db::TSql(conn, sql).p(QStringLiteral("clave"), inventario).Ejecuta();
    paso(7);
    sql = QStringLiteral("INSERT INTO inventdet (inventario, existencia, articulo, cantidad, cantJuego, juego, updok, "
                         "orden, pass, stored, unidad, CantidadTotal) VALUES (:inventario, :existencia, :articulo, "
                         ":cantidad, 0, 'N', '0', :orden, :pass, 0, :unidad, :total)");
    Registra(sql);
    for (int i = 0; i < GroupsManager.Count(); ++i) {
      TGroup* g = GroupsManager.Items(i);
      db::TSql(conn, sql)
          .p(QStringLiteral("inventario"), inventario)
          .c(QStringLiteral("existencia"), g->CantidadTotalSys())
          .p(QStringLiteral("articulo"), g->Clave)
          .c(QStringLiteral("cantidad"), g->CantidadTotal())
          .p(QStringLiteral("orden"), i)
          .p(QStringLiteral("pass"), pass)
          .p(QStringLiteral("unidad"), g->CveUnidad())
          .c(QStringLiteral("total"), g->CantidadTotal())
          .Ejecuta();
    }
    paso(8);
    sql = QStringLiteral("INSERT INTO InventarioFullDet (inventario, existencia, articulo, cantidad, cantJuego, juego, "
                         "updok, orden, pass, stored, unidad, CantidadTotal) SELECT inventario, existencia, articulo, "
                         "cantidad, cantJuego, juego, updok, orden, pass, stored, unidad, CantidadTotal "
                         "FROM InventarioBackup WHERE inventario = :inventario AND stored = 1");
    Registra(sql);
    db::TSql(conn, sql).p(QStringLiteral("inventario"), inventario).Ejecuta();
    paso(9);
    // Only applied lines close with the count.
    sql = QStringLiteral("DELETE FROM InventarioBackup WHERE inventario = :inventario AND stored = 1");
    Registra(sql);
    db::TSql(conn, sql).p(QStringLiteral("inventario"), inventario).Ejecuta();
    paso(10);
  });

  // Committed: the memory follows.
  for (const std::vector<TGroup*>* lista : {&aplicados, &yaAplicados})
    for (TGroup* g : *lista) {
      g->Stored = true;
      CveItems.insert(g->Clave);
      for (int j = 0; j < g->Count(); ++j) {
        g->Items(j)->Stored = 1;
        if (lista == &aplicados)
          g->Items(j)->Pass = pass;
      }
    }
  return completo;
}

} // namespace Inventario
