// The commands of the count window that act on the header selected in the list: the count
// reports, the deletion of a header and the clone of a count.
//
// A deletion removes the header row only (its stored lines and results stay, the count check
// reads them); deleting the count that is open drops its lines from the window. A clone is a
// new open count of today in the source's warehouse with one line per article of the source,
// counted 0 against the stock of that warehouse now, captured and applied like any count.
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/counts/InventarioModelos.h"

#include "cash_reports/reports/Reportesvarios.h"
#include "catalogue/Existencias.h"
#include "catalogue/ReglasCatalogo.h"
#include "core/users/Autoriza.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/Almacen.h"

#include <QAction>
#include <QDate>
#include <QTreeView>

#include <algorithm>

namespace Inventario {

namespace {

using dm::Conexion;

using ui::kError;

// Characters a count's name holds (inventario.descrip).
constexpr int kLargoDescripcion = 50;

// A new open count of day D named N in the warehouse, with one line at 0 per article of the
// count K's applied result, in its order, in the article's base unit, against the warehouse's
// stock now. Its key.
int ClonaConteo(db::TZConnection& conn, int K, int almacen, const QString& N, const QDate& D)
{
  db::TSql ins(conn, QStringLiteral("INSERT INTO inventario (fecha, aplicado, almacen, descrip) "
                                    "VALUES (:f, 'N', :a, :d) RETURNING clave"));
  ins.p(QStringLiteral("f"), D).p(QStringLiteral("a"), almacen).p(QStringLiteral("d"), N).Ejecuta();
  const int K2 = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
  struct TFuente {
    int articulo;
    int unidad;
  };
  std::vector<TFuente> fuente;
  {
    db::TSql s(conn, QStringLiteral("SELECT id.articulo, MIN(id.orden) AS orden, MAX(a.unidade) AS unidad "
                                    "FROM inventdet id LEFT JOIN articulos a ON (a.clave = id.articulo) "
                                    "WHERE id.inventario = :k GROUP BY id.articulo ORDER BY 2, 1"));
    for (db::TZQuery& q = s.p(QStringLiteral("k"), K).Abre(); !q.Eof(); q.Next())
      fuente.push_back({q.Fields(0).AsInteger(), q.Fields(2).IsNull() ? 0 : q.Fields(2).AsInteger()});
  }
  int orden = 0;
  for (const TFuente& f : fuente) {
    db::TSql(conn, QStringLiteral("INSERT INTO InventarioBackup (inventario, existencia, articulo, cantidad, "
                                  "cantJuego, juego, updok, orden, pass, stored, unidad, CantidadTotal) "
                                  "VALUES (:k2, :existencia, :articulo, 0, 0, 'N', '0', :orden, 0, 0, :unidad, 0)"))
        .p(QStringLiteral("k2"), K2)
        .c(QStringLiteral("existencia"), Existencias::Existencia(conn, almacen, f.articulo))
        .p(QStringLiteral("articulo"), f.articulo)
        .p(QStringLiteral("orden"), orden++)
        .p(QStringLiteral("unidad"), f.unidad)
        .Ejecuta();
  }
  return K2;
}

} // namespace

void TfrmInventario::mnuCodigoClick(QAction* Entrada)
{
  TInventarioItem* h = InventariosManager.FocusedItem;
  if (!h) {
    ui::MessageBox(QStringLiteral("Selecciona un inventario"), kError, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  sClave = QString::number(h->Clave);
  QString campo = QStringLiteral("codigo"), orden = QStringLiteral("ORDER BY codigo");
  if (Entrada == mnuDescrip) {
    campo = QStringLiteral("desc_larga");
    orden = QStringLiteral("ORDER BY desc_larga");
  } else if (Entrada == mnuConteoExistencias) {
    campo = QStringLiteral("Existencias");
  }
  {
    Reportesvarios::TfrmReportesVarios frm(this);
    frm.ImprimeConteo(sClave, campo, orden);
  }
  activateWindow();
}

void TfrmInventario::ValorInventario(QAction* Entrada)
{
  TInventarioItem* h = InventariosManager.FocusedItem;
  if (!h) {
    ui::MessageBox(QStringLiteral("Selecciona un inventario"), kError, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  sClave = QString::number(h->Clave);
  const bool descripcion = Entrada == mnuDescripValor;
  {
    Reportesvarios::TfrmReportesVarios frm(this);
    frm.ImprimeValorInvent(sClave, descripcion ? QStringLiteral("desc_larga") : QStringLiteral("codigo"),
                           descripcion ? QStringLiteral("ORDER BY desc_larga") : QStringLiteral("ORDER BY codigo"));
  }
  activateWindow();
}

namespace {

void ValorTotal(QWidget* owner, const QString& campo)
{
  Almacen::TfrmAlmacen picker(owner);
  if (ui::ExecModal(picker) != QDialog::Accepted)
    return;
  Reportesvarios::TfrmReportesVarios frm(owner);
  frm.ImprimeValorInventarioTotal(campo, picker.GetAlmacen());
}

} // namespace

void TfrmInventario::mnuValorTotalCodigoClick() { ValorTotal(this, QStringLiteral("codigo")); }
void TfrmInventario::mnuValorTotalDescripcionClick() { ValorTotal(this, QStringLiteral("desc_larga")); }

void TfrmInventario::btnEliminarClick()
{
  const QModelIndex i = lstInventarios->currentIndex();
  TInventarioItem* h = InventariosManager.FocusedItem;
  if (!h || !i.isValid()) {
    ui::MessageBox(QStringLiteral("Selecciona un inventario"), kError, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  const int clave = h->Clave;
  const int fila = i.row();
  sClave = QString::number(clave);
  Autoriza::TAutorizacion autorizacion{QStringLiteral("I01"), rezConsts::iUsuarioActual};
  if (!Autoriza::SolicitaAutorizacion(this, rezConsts::iUsuarioActual, autorizacion.Tipo, QString(), false,
                                      &autorizacion.Usuario))
    return;
  if (ui::MessageBox(QStringLiteral("Se eliminará el inventario seleccionado"), QStringLiteral("Eliminar"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;
  try {
    db::TTransaccion tr(Conexion());
    // The leave still stands: the question may have stayed open while it was taken away.
    Autoriza::ConfirmaAutorizacion(Conexion(), autorizacion);
    // Another workstation applying the count, or capturing or loading into it, holds its header
    // for a moment: the deletion waits for it and then deletes the header as it is then.
    db::ConEspera([&] {
      return db::TSql(Conexion(), QStringLiteral("DELETE FROM inventario WHERE clave = :clave"))
          .p(QStringLiteral("clave"), clave)
          .Ejecuta();
    });
    tr.Commit();
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" El inventario no se eliminó."), kError,
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  } catch (const db::EZDatabaseError& e) {
    if (!db::EsConflicto(e))
      throw;
    // Held for longer than the deletion waits.
    synlog::Log(synlog::sllWarning, QStringLiteral("Inventario %1 no eliminado: %2").arg(clave).arg(QString::fromUtf8(e.what())));
    ui::MessageBox(QStringLiteral("El inventario se está usando en otra estación (se está aplicando o se le están "
                                  "agregando artículos); no se eliminó. Intente de nuevo en un momento."),
                   kError, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  synlog::Log(synlog::sllInfo, QStringLiteral("Inventario %1 eliminado").arg(clave));
  // The open count's lines go with its header.
  if (ClaveAbierta == clave)
    OlvidaConteo();
  InventariosManager.FocusedItem = nullptr;
  CargaInventarios();
  if (InventariosManager.Count() > 0)
    lstInventarios->setCurrentIndex(ModeloInventarios->index(std::min(fila, InventariosManager.Count() - 1), 2));
  CambiaModo(QStringLiteral("Consulta"));
}

void TfrmInventario::mnuClonarInventarioClick()
{
  TInventarioItem* h = InventariosManager.FocusedItem;
  if (!h) {
    ui::MessageBox(QStringLiteral("Selecciona un inventario"), kError, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  const int K = h->Clave;
  const int almacen = h->CveAlmacen;
  QString N = h->Descripcion;
  if (!ui::InputQuery(QStringLiteral("Duplicar Inventario"), QStringLiteral("Nombre"), N))
    return;
  // The name as the header keeps it, so the check below looks for what would be stored.
  N = N.trimmed().left(kLargoDescripcion).trimmed();
  const QDate D = QDate::currentDate();
  if (N.isEmpty()) {
    ui::MessageBox(QStringLiteral("Introduce una descripción para el inventario"), kError, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  db::TZConnection& conn = Conexion();
  bool repetido = false;
  {
    db::TTransaccion tr(conn);
    // The name is checked under the lock of the shop's shared lists: a header of that name
    // another workstation is storing at this moment is seen once committed, and refuses this one.
    ReglasCatalogo::BloqueaCatalogo(conn);
    repetido = db::TSql(conn, QStringLiteral("SELECT FIRST 1 clave FROM inventario WHERE descrip = :n AND fecha = :f"))
                   .p(QStringLiteral("n"), N)
                   .p(QStringLiteral("f"), D)
                   .Escalar()
                   .isValid();
    if (!repetido) {
      const int K2 = ClonaConteo(conn, K, almacen, N, D);
      tr.Commit();
      synlog::Log(synlog::sllInfo, QStringLiteral("Inventario %1 clonado de %2").arg(K2).arg(K));
    }
  }
  // The lock is let go before the window says so.
  if (repetido) {
    ui::MessageBox(QStringLiteral("Ya existe un inventario con el mismo nombre y fecha"), kError,
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  CargaInventarios();
}

} // namespace Inventario
