// "&Afectar existencias": the open count written into the stock of its warehouse in two
// passes. The first pass applies the articles whose counted total equals the stock they were
// counted against and stops when any differs (those lines then show light red); the second
// applies the rest. When every line is applied the count is closed: aplicado 'S', one inventdet
// row per article, its lines archived in InventarioFullDet and taken out of InventarioBackup.
//
// Each apply is one transaction: the history header and its before and quantity rows, the
// stock of every group, the stored flags, the after rows and the closing. A failure leaves
// nothing of it and the window's lines, groups and flags as they were; an update conflict with
// a sale or another register runs the whole apply again over the stock as committed then.
//
// Each group's stock is set once to its counted total, so an apply repeated after a failure,
// or an article captured on several lines, never adds a count twice. A missing stock row is
// created at the counted total.
#include "purchasing_stock/Inventario.h"
#include "purchasing_stock/InventarioModelos.h"
#include "purchasing_stock/InventariosLogHistory.h"

#include "catalogue/Existencias.h"
#include "core/InvProgress.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QMenuBar>
#include <QTabWidget>

#include <vector>

namespace Inventario {

namespace {

db::TZConnection& Conexion() { return dm::dmDatos->sqlBase; }

const QString kAfectar = QStringLiteral("Afectar existencias");

void Registra(const QString& sql) { synlog::Log(synlog::sllInfo, sql); }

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
  ModeloLineas->Reinicia([this] {
    ArticulosManager.Clear();
    GroupsManager.Clear();
    FGrupos.clear();
    FCodigos.clear();
    CveItems.clear();
    ClaveAbierta = 0;
  });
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
  // The groups of this pass, copied (the copies share the lines).
  InventarioGroups::TGroupsManager T;
  std::vector<TGroup*> originales;
  for (int i = 0; i < GroupsManager.Count(); ++i) {
    TGroup* g = GroupsManager.Items(i);
    if (g->Stored)
      continue;
    if (pass == 0 && !g->Diferencia().isZero())
      continue;
    auto copia = std::make_unique<TGroup>();
    copia->Assign(*g);
    T.Add(std::move(copia));
    originales.push_back(g);
  }
  // The count is complete when no group is left unapplied after this pass.
  int pendientes = 0;
  for (int i = 0; i < GroupsManager.Count(); ++i)
    if (!GroupsManager.Items(i)->Stored)
      ++pendientes;
  const bool completo = pendientes == int(originales.size());

  auto paso = [this](int n) {
    if (DespuesDePasoAplica)
      DespuesDePasoAplica(n);
  };

  db::TZConnection& conn = Conexion();
  db::TReintentos r;
  r.AlReintentar = [](const std::string& causa) {
    synlog::Log(synlog::sllWarning, QStringLiteral("Afectar existencias se repite: %1").arg(QString::fromStdString(causa)));
  };
  db::ConReintentos(conn, r, [&] {
    if (T.Count() > 0) {
      const QDateTime ahora = QDateTime::currentDateTime();
      const QString hora = ahora.toString(QStringLiteral("hh:mm:ss"));
      const QString fecha = ahora.toString(QStringLiteral("MM/dd/yyyy"));
      InventariosLogHistory::TMonitorLog MonitorLog(conn);
      MonitorLog.GenerateLogID(rezConsts::eInventario, cveAlmacen);
      paso(1);
      MonitorLog.SaveHistoryData(&T, cveAlmacen, 0, rezConsts::seBeforeChange, rezConsts::eInventario, hora, fecha);
      paso(2);
      MonitorLog.SaveHistoryData(&T, cveAlmacen, 0, rezConsts::seOnChange, rezConsts::eInventario, hora, fecha);
      paso(3);
      InvProgress::TfrmInvProgress progreso(this);
      progreso.Init(T.Count());
      progreso.UpdateCaption(QStringLiteral("Actualizando Existencias"));
      if (isVisible())
        progreso.show();
      for (int i = 0; i < T.Count(); ++i) {
        TGroup* g = T.Items(i);
        Existencias::Fija(conn, cveAlmacen, g->Clave, g->CantidadTotal());
        for (int j = 0; j < g->Count(); ++j) {
          const TArticuloItem* l = g->Items(j);
          db::TSql(conn, QStringLiteral("UPDATE InventarioBackup SET stored = 1, pass = :pass "
                                        "WHERE articulo = :articulo AND inventario = :inventario AND orden = :orden"))
              .p(QStringLiteral("pass"), pass)
              .p(QStringLiteral("articulo"), l->CveArticulo)
              .p(QStringLiteral("inventario"), inventario)
              .p(QStringLiteral("orden"), l->Orden)
              .Ejecuta();
        }
        if (i == 0)
          paso(4);
        progreso.Step();
      }
      paso(5);
      MonitorLog.SaveHistoryData(&T, cveAlmacen, 0, rezConsts::seAfterChange, rezConsts::eInventario, hora, fecha);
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
                         "FROM InventarioBackup WHERE inventario = :inventario");
    Registra(sql);
    db::TSql(conn, sql).p(QStringLiteral("inventario"), inventario).Ejecuta();
    paso(9);
    sql = QStringLiteral("DELETE FROM InventarioBackup WHERE inventario = :inventario");
    Registra(sql);
    db::TSql(conn, sql).p(QStringLiteral("inventario"), inventario).Ejecuta();
    paso(10);
  });

  // Committed: the memory follows.
  for (TGroup* g : originales) {
    g->Stored = true;
    CveItems.insert(g->Clave);
    for (int j = 0; j < g->Count(); ++j) {
      g->Items(j)->Stored = 1;
      g->Items(j)->Pass = pass;
    }
  }
  return completo;
}

} // namespace Inventario
