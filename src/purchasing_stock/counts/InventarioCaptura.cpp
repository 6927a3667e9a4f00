// The page "Ajuste" of the count window: codes typed or scanned into the code box (with a
// quantity prefix "2*CODE", equivalence codes), the article picker, quantities typed or weighed
// on the scale, line removals and "Guardar".
//
// Each line has one InventarioBackup row, found by its own key (renglon), never by its
// position, which another workstation's removal or insertion shifts; orden keeps the rows of
// one article side by side. A line shows once its row is stored, and a change of a line
// stays only when its row is rewritten, so a restart finds what was on screen.
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/counts/InventarioModelos.h"

#include "catalogue/ArticuloBusq.h"
#include "catalogue/Existencias.h"
#include "core/devices/BasculaUnit.h"
#include "core/dialogs/Cantidad.h"
#include "core/devices/ComPort.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/db/Campos.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Inventario {

namespace {

using dm::Conexion;

using db::campos::Dinero;
using db::campos::Entero;
using db::campos::Texto;

// The factor of the line's unit as stored now: base units in one of it (1 for the base unit
// or without an equivalence row). Read in the saving transaction: the article's box may hold
// another number of pieces than when this window read the count.
Currency Factor(db::TZConnection& conn, const TArticuloItem& l)
{
  db::TSql s(conn, QStringLiteral("SELECT FIRST 1 cantidad_base AS cantidad FROM equivalencias "
                                  "WHERE articulo = :articulo AND unidad_equi = :unidad"));
  db::TZQuery& q = s.p(QStringLiteral("articulo"), l.CveArticulo).p(QStringLiteral("unidad"), l.CveUnidad).Abre();
  return q.Eof() || q.FieldByName(QStringLiteral("cantidad")).IsNull() ? Currency(1) : Dinero(q, "cantidad");
}

} // namespace

QString ConteoCerrado(db::TZConnection& conn, int Clave, bool Bloquea)
{
  const QVariant aplicado = db::ConEspera([&] {
    return db::TSql(conn, QStringLiteral("SELECT COALESCE(aplicado, 'N') FROM inventario WHERE clave = :clave") +
                              (Bloquea ? QStringLiteral(" FOR UPDATE WITH LOCK") : QString()))
        .p(QStringLiteral("clave"), Clave)
        .Escalar();
  });
  if (!aplicado.isValid())
    return QStringLiteral("El inventario ya no existe: otra estación lo eliminó.");
  if (aplicado.toString().trimmed() == QLatin1String("S"))
    return QStringLiteral("El inventario ya fue aplicado a las existencias en otra estación; no se le agregan ni "
                          "cambian artículos.");
  return QString();
}

namespace {

// Whether a pass already applied the article in the count (a row of it stored). Read under the
// count's header lock, it tells what an apply that ran meanwhile elsewhere did.
bool ArticuloAplicado(db::TZConnection& conn, int Inventario, int CveArticulo)
{
  return db::TSql(conn, QStringLiteral("SELECT FIRST 1 renglon FROM InventarioBackup "
                                       "WHERE inventario = :inventario AND articulo = :articulo AND stored = 1"))
      .p(QStringLiteral("inventario"), Inventario)
      .p(QStringLiteral("articulo"), CveArticulo)
      .Escalar()
      .isValid();
}

// The line's row; its key comes back from the insert.
int InsertaRenglonBackup(int Inventario, int iPass, const TArticuloItem& l)
{
  db::TSql ins(Conexion(), QStringLiteral("INSERT INTO InventarioBackup (inventario, existencia, articulo, cantidad, "
                                          "cantJuego, juego, updok, orden, pass, stored, unidad, CantidadTotal) "
                                          "VALUES (:inventario, :existencia, :articulo, :cantidad, 0, 'N', '0', :orden, "
                                          ":pass, 0, :unidad, :total) RETURNING renglon"));
  ins.p(QStringLiteral("inventario"), Inventario)
      .c(QStringLiteral("existencia"), l.ExistenciaSysBase)
      .p(QStringLiteral("articulo"), l.CveArticulo)
      .c(QStringLiteral("cantidad"), l.ExistenciaReal)
      .p(QStringLiteral("orden"), l.Orden)
      .p(QStringLiteral("pass"), iPass)
      .p(QStringLiteral("unidad"), l.CveUnidad)
      .c(QStringLiteral("total"), l.ExistenciaRealBase)
      .Ejecuta();
  return ins.q.FieldByName(QStringLiteral("renglon")).AsInteger();
}

// The line's row rewritten, found by its key; a row another workstation took away is written
// again (with a key of its own), so the line keeps its row. The line's key after it.
int ActualizaRenglonBackup(int Inventario, int iPass, const TArticuloItem& l)
{
  db::TTransaccion tr(Conexion());
  const int n = l.Renglon == 0 ? 0
                               : db::TSql(Conexion(), QStringLiteral("UPDATE InventarioBackup SET existencia = :existencia, "
                                                                     "cantidad = :cantidad, pass = :pass, stored = :stored, "
                                                                     "CantidadTotal = :total WHERE inventario = :inventario "
                                                                     "AND renglon = :renglon"))
                                     .c(QStringLiteral("existencia"), l.ExistenciaSysBase)
                                     .c(QStringLiteral("cantidad"), l.ExistenciaReal)
                                     .p(QStringLiteral("pass"), iPass)
                                     .p(QStringLiteral("stored"), l.Stored)
                                     .c(QStringLiteral("total"), l.ExistenciaRealBase)
                                     .p(QStringLiteral("inventario"), Inventario)
                                     .p(QStringLiteral("renglon"), l.Renglon)
                                     .Ejecuta();
  const int renglon = n == 0 ? InsertaRenglonBackup(Inventario, iPass, l) : l.Renglon;
  tr.Commit();
  return renglon;
}

} // namespace

// --- Focus, grid and key handling ----------------------------------------------------------------

void TfrmInventario::CodigoFoco()
{
  if (!EnAjuste())
    return;
  if (txtCodigo->isEnabled())
    txtCodigo->setFocus();
  else
    lstArticulos->setFocus();
}

bool TfrmInventario::eventFilter(QObject* watched, QEvent* e)
{
  if (watched == txtCodigo && e->type() == QEvent::ShortcutOverride) {
    // Ctrl+A loads a list and Del removes a line (with an empty box), as the menu says,
    // rather than selecting or deleting text.
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_A && k->modifiers() == Qt::ControlModifier) ||
        (k->key() == Qt::Key_Delete && txtCodigo->text().isEmpty()))
      return true;
  }
  if (watched == txtCodigo && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!txtCodigo->text().isEmpty() && !bCargando)
        rezFunc::ProtegeAccion([this] { AgregaArticulo(); });
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // The selection moves in the grid while the focus stays in the box.
      QKeyEvent copia(QEvent::KeyPress, k->key(), k->modifiers());
      QCoreApplication::sendEvent(lstArticulos, &copia);
      return true;
    }
    default:
      break;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TfrmInventario::RefrescaLista() { ModeloLineas->Reinicia([] {}); }

void TfrmInventario::InvalidaGrupo(TGroup* Grupo)
{
  if (!Grupo)
    return;
  Grupo->Invalidate();
  std::vector<TArticuloItem*> lineas;
  for (int i = 0; i < Grupo->Count(); ++i)
    lineas.push_back(Grupo->Items(i));
  ModeloLineas->Cambia(lineas);
}

void TfrmInventario::SeleccionaRenglon()
{
  const int n = ArticulosManager.Count();
  if (n == 0)
    return;
  int fila = ArticulosManager.FocusedItem ? ArticulosManager.IndexOf(ArticulosManager.FocusedItem) : -1;
  if (fila < 0)
    fila = n - 1;
  const QModelIndex i = ModeloLineas->index(fila, clCodigo);
  lstArticulos->setCurrentIndex(i);
  lstArticulos->scrollTo(i);
}

void TfrmInventario::lstArticulosChange()
{
  const QModelIndex i = lstArticulos->currentIndex();
  if (i.isValid() && i.row() < ArticulosManager.Count())
    ArticulosManager.FocusedItem = ArticulosManager.Items(i.row());
  CodigoFoco();
}

void TfrmInventario::QuitaDeGrupo(TArticuloItem* l)
{
  TGroup* g = GrupoDe(l->CveArticulo);
  if (!g || g->IndexOf(l) < 0)
    return;
  g->Remove(l);
  if (g->Count() == 0) {
    FGrupos.remove(l->CveArticulo);
    GroupsManager.Remove(g);
  } else {
    InvalidaGrupo(g);
  }
}

// --- Capture of one code ----------------------------------------------------------------------

void TfrmInventario::AgregaArticulo()
{
  if (ClaveAbierta == 0)
    return;
  db::TZConnection& conn = Conexion();
  const QString texto = txtCodigo->text().trimmed();
  if (texto.isEmpty()) {
    txtCodigo->clear();
    return;
  }
  // 1. Quantity prefix: "2*7501"; without one the line starts at 0. Not a number, a negative
  // one or one above the largest quantity the shop takes anywhere ([Config] CantidadMaxima, as
  // the till and the purchases): the text stays for the counter to correct and nothing else
  // happens.
  const rezFunc::TCantidadCodigo leido = rezFunc::SeparaCantidad(texto, Currency(), txtCodigo);
  if (leido.FaltaCantidad())
    return;
  const QString C = leido.Codigo;
  const std::optional<Currency> Q = leido.Cantidad;
  if (!Q || *Q < Currency() || Q->toDouble() > Cantidad::CantidadMaxima())
    return;

  // 2. A code already in the list.
  synlog::Log(synlog::sllInfo, QStringLiteral("Revisamos si el articulo ya se encuentra en la lista"));
  if (FCodigos.value(C) > 0) {
    txtCodigo->clear();
    Avisa([] { ui::MessageDlg(QStringLiteral("El articulo ya se encuentra en la lista"), ui::mtInformation, ui::mbOK); });
    return;
  }

  struct TFin {
    TfrmInventario* f;
    ~TFin()
    {
      if (!f->bCapturaEnLote)
        f->SeleccionaRenglon();
      f->txtCodigo->clear();
    }
  } fin{this};

  // 3. An equivalence code names a unit of an article.
  synlog::Log(synlog::sllInfo, QStringLiteral("Si no se encuentra en la lista, buscamos el codigo en la tabla de equivalencias"));
  int articuloEq = 0, unidadEq = 0;
  QString nombreUnidadEq;
  {
    db::TSql s(conn, QStringLiteral("SELECT FIRST 1 e.articulo, e.unidad_equi, u.nombre AS nombreunidad "
                                    "FROM equivalencias e LEFT JOIN unidades u ON (u.clave = e.unidad_equi) "
                                    "WHERE e.codigo = :codigo"));
    db::TZQuery& q = s.p(QStringLiteral("codigo"), C).Abre();
    if (!q.Eof()) {
      articuloEq = Entero(q, "articulo");
      unidadEq = Entero(q, "unidad_equi");
      nombreUnidadEq = Texto(q, "nombreunidad");
    }
  }

  // 4. The article, with a stock row in the count's warehouse, active and no expense item.
  synlog::Log(synlog::sllInfo, QStringLiteral("Si no se encuentra en la lista, buscamos el codigo en la base de datos"));
  QList<int> candidatos;
  if (articuloEq) {
    candidatos << articuloEq;
  } else {
    db::TSql s(conn, QStringLiteral("SELECT DISTINCT articulo FROM codigos WHERE codigo = :codigo"));
    for (db::TZQuery& q = s.p(QStringLiteral("codigo"), C).Abre(); !q.Eof(); q.Next())
      candidatos << Entero(q, "articulo");
  }
  const QString sqlArticulo = QStringLiteral("SELECT FIRST 1 a.clave, a.desc_larga, a.tipo, ae.existencia, "
                                             "u.nombre AS NombreUnidad, u.clave AS UnidadBase "
                                             "FROM almacen_existencia ae "
                                             "JOIN articulos a ON (a.clave = ae.cveArticulo) "
                                             "JOIN unidades u ON (a.unidade = u.clave) "
                                             "WHERE ae.cveAlmacen = :almacen AND ae.cveArticulo = :articulo "
                                             "AND a.estatus = 'A' AND a.tipo <> 4");
  synlog::Log(synlog::sllInfo, QStringLiteral("Extraemos la información de la base de datos"));
  synlog::Log(synlog::sllInfo, sqlArticulo);
  auto nueva = std::make_unique<TArticuloItem>();
  TArticuloItem& l = *nueva;
  bool encontrado = false;
  for (int articulo : candidatos) {
    db::TSql s(conn, sqlArticulo);
    db::TZQuery& q = s.p(QStringLiteral("almacen"), cveAlmacen).p(QStringLiteral("articulo"), articulo).Abre();
    if (q.Eof())
      continue;
    l.CveArticulo = Entero(q, "clave");
    l.Articulo = Texto(q, "desc_larga");
    l.Tipo = Entero(q, "tipo");
    l.ExistenciaSys = Dinero(q, "existencia");
    l.CveUnidadBase = Entero(q, "UnidadBase");
    l.NombreUnidadBase = Texto(q, "NombreUnidad");
    encontrado = true;
    break;
  }
  if (!encontrado)
    return;   // unknown code, no stock row here, inactive or an expense item: nothing added
  // An article already applied to the stock takes no new line: it would never reach the stock.
  if (RechazaAplicado(l.CveArticulo)) {
    txtCodigo->clear();
    return;
  }

  // 5. The unit, the place beside the article's other lines, the fields.
  l.CveUnidad = articuloEq ? unidadEq : l.CveUnidadBase;
  l.NombreUnidad = articuloEq ? nombreUnidadEq : l.NombreUnidadBase;
  TGroup* g = GrupoDe(l.CveArticulo);
  const int pos = g && g->Count() > 0 ? ArticulosManager.IndexOf(g->GetLast()) + 1 : ArticulosManager.Count();
  l.Orden = pos;
  l.Codigo = C;
  l.ExistenciaSysBase = l.ExistenciaSys;
  l.ExistenciaReal = *Q;
  l.CantidadGuardada = l.ExistenciaReal;
  l.Changed = false;
  l.Stored = 0;
  l.Pass = 0;
  CompletaLinea(l);

  // 6. The row first, the later rows moved down with it in one transaction, while the count's
  // header is held: a line stored into a count being applied elsewhere would stay pending in a
  // closed count.
  // An article another workstation's pass applied meanwhile takes no new line either.
  QString cerrado;
  bool aplicado = false;
  {
    db::TTransaccion tr(conn);
    cerrado = ConteoCerrado(conn, ClaveAbierta, true);
    aplicado = cerrado.isEmpty() && ArticuloAplicado(conn, ClaveAbierta, l.CveArticulo);
    if (cerrado.isEmpty() && !aplicado) {
      if (pos < ArticulosManager.Count())
        db::TSql(conn, QStringLiteral("UPDATE InventarioBackup SET orden = orden + 1 "
                                      "WHERE inventario = :inventario AND orden >= :orden"))
            .p(QStringLiteral("inventario"), ClaveAbierta)
            .p(QStringLiteral("orden"), pos)
            .Ejecuta();
      l.Renglon = InsertaRenglonBackup(ClaveAbierta, iPass, l);
      tr.Commit();
    }
  }
  // The lock is let go before the window says so.
  if (!cerrado.isEmpty()) {
    SueltaConteo(cerrado);
    return;
  }
  if (aplicado) {
    RechazaAplicado(l.CveArticulo);   // marks the article applied and says so
    return;
  }
  TArticuloItem* linea = nueva.get();
  ModeloLineas->Inserta(pos, [&] {
    ArticulosManager.Insert(pos, std::move(nueva));
    if (pos < ArticulosManager.Count() - 1)
      ArticulosManager.Renumera();
  });
  ArticulosManager.FocusedItem = linea;
  ++FCodigos[linea->Codigo.trimmed()];
  AgrupaLinea(linea);
  InvalidaGrupo(GrupoDe(linea->CveArticulo));

  // 7. A bulk article captured by hand asks the scale for its weight. One loaded with a list
  // was never put on the plate: it stays at 0 for the counter to weigh (Ctrl+P) or type.
  if (linea->Tipo == 0 && EnableBascula && rezConsts::oBascula && !bCapturaEnLote) {
    RQPeso = true;
    RenglonPeso = linea->Renglon;
    PesoRechazoAvisado = false;
    // Through the scale, which adds the terminator it is set to take, as the till asks.
    rezConsts::oBascula->Send(QStringLiteral("P"));
    BasculaUnit::EsperaRespuesta(this, [this] { return RQPeso; });
  }
}

// --- Quantities ------------------------------------------------------------------------------------

// Whether the open count still takes lines: another workstation may have applied or deleted it
// since this window opened it. When it does not, the window says so, lets its lines go and shows
// the list of counts, so that nothing is written into a closed count.
bool TfrmInventario::ConteoSigueAbierto()
{
  const QString m = ConteoCerrado(Conexion(), ClaveAbierta, false);
  if (m.isEmpty())
    return true;
  SueltaConteo(m);
  return false;
}

void TfrmInventario::SueltaConteo(const QString& Motivo)
{
  synlog::Log(synlog::sllWarning, Motivo);
  OlvidaConteo();
  CargaInventarios();
  btnInventariosClick();
  Avisa([Motivo] { ui::MessageBox(Motivo, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR); });
}

void TfrmInventario::Avisa(std::function<void()> Mensaje)
{
  if (bCapturaEnLote)
    FAvisosLote.push_back(std::move(Mensaje));
  else
    Mensaje();
}

void TfrmInventario::FijaCantidad(TArticuloItem* l, Currency Valor)
{
  const Currency real = l->ExistenciaReal, base = l->ExistenciaRealBase;
  const Currency sistema = l->ExistenciaSys, sistemaBase = l->ExistenciaSysBase;
  auto restaura = [&] {
    l->ExistenciaReal = real;
    l->ExistenciaRealBase = base;
    l->ExistenciaSys = sistema;
    l->ExistenciaSysBase = sistemaBase;
  };
  l->ExistenciaReal = Valor;
  QString cerrado;
  bool aplicado = false;
  try {
    // The row is written while the count's header is held, as a new line's is: an apply
    // running elsewhere has then ended, and an article its pass applied keeps its quantity and
    // its row stays applied (rewritten as pending, the next apply would move its stock again).
    db::TTransaccion tr(Conexion());
    cerrado = ConteoCerrado(Conexion(), ClaveAbierta, true);
    aplicado = cerrado.isEmpty() && ArticuloAplicado(Conexion(), ClaveAbierta, l->CveArticulo);
    if (cerrado.isEmpty() && !aplicado) {
      // The quantity is what is on the shelf now, so it stands against the stock now: a line
      // loaded with a list, cloned or captured earlier and counted later keeps the sales and
      // purchases made in between once, instead of taking them off (or adding them) again
      // when the count is applied.
      l->ExistenciaSys = Existencias::Existencia(Conexion(), cveAlmacen, l->CveArticulo);
      l->ExistenciaSysBase = l->ExistenciaSys;
      l->ExistenciaRealBase = Factor(Conexion(), *l) * Valor;
      l->Renglon = ActualizaRenglonBackup(ClaveAbierta, iPass, *l);
      tr.Commit();
    }
  } catch (...) {
    // The row keeps the previous quantity and stock, and so does the line.
    restaura();
    throw;
  }
  if (!cerrado.isEmpty()) {
    SueltaConteo(cerrado);
    return;   // l went with the count's lines
  }
  if (aplicado) {
    restaura();
    RechazaAplicado(l->CveArticulo);   // marks the article applied and says so
    return;
  }
  l->CantidadGuardada = Valor;
  l->Recalcula();
  l->Changed = true;
  InvalidaGrupo(GrupoDe(l->CveArticulo));
}

bool TfrmInventario::RechazaAplicado(int CveArticulo)
{
  TGroup* g = GrupoDe(CveArticulo);
  if (!g || !g->Stored) {
    // Another workstation's pass may have applied the article since this window read the
    // count: its stored row says so, and the window's lines of it follow.
    if (ClaveAbierta == 0 || !ArticuloAplicado(Conexion(), ClaveAbierta, CveArticulo))
      return false;
    if (g) {
      g->Stored = true;
      for (int j = 0; j < g->Count(); ++j)
        g->Items(j)->Stored = 1;
      InvalidaGrupo(g);
    }
    CveItems.insert(CveArticulo);
  }
  Avisa([] {
    ui::MessageBox(QStringLiteral("El artículo ya fue aplicado a las existencias en este inventario; no se puede cambiar."),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  });
  return true;
}

void TfrmInventario::btnCantidadClick()
{
  TArticuloItem* l = ArticulosManager.FocusedItem;
  if (!bCargando && l && ClaveAbierta != 0 && ArticulosManager.IndexOf(l) >= 0 &&
      !(EnableBascula && l->Tipo == 0 && !PesoManual) && !RechazaAplicado(l->CveArticulo)) {
    Cantidad::TfrmCantidad dlg(this);
    dlg.rCantidad = l->ExistenciaReal.toDouble();
    dlg.sTitulo = QStringLiteral("Cantidad");
    dlg.bDecimales = l->Tipo == 0;
    // Cancel leaves the line, also after a refused value (the prompt then holds 1).
    if (ui::ExecModal(dlg) == QDialog::Accepted && dlg.Importe() && *dlg.Importe() >= Currency())
      FijaCantidad(l, *dlg.Importe());
  }
  CodigoFoco();
}

// --- Scale -----------------------------------------------------------------------------------------

void TfrmInventario::PesoBscula1Click()
{
  TArticuloItem* l = ArticulosManager.FocusedItem;
  if (bCargando || !l || l->Tipo != 0 || !EnableBascula || !rezConsts::oBascula)
    return;
  RQPeso = true;
  RenglonPeso = l->Renglon;
  PesoRechazoAvisado = false;
  QString pedido = QStringLiteral("P");
  if (CRxt)
    pedido += QLatin1Char('\r');
  if (LFxt)
    pedido += QLatin1Char('\n');
  rezConsts::oBascula->Send(pedido);
  BasculaUnit::EsperaRespuesta(this, [this] { return RQPeso; });
}

void TfrmInventario::RS232ReceiveCallBack(const QString& Data)
{
  if (!RQPeso)
    return;
  BasculaUnit::RespuestaRecibida(this);
  const QString peso = BasculaUnit::SoloPeso(Data);
  // A frame without a digit is no reading: the request stays open for the next one.
  if (!std::any_of(peso.begin(), peso.end(), [](QChar c) { return c.isDigit(); }))
    return;
  // A reading that is no weight (negative, garbled) is refused once per request; the request
  // stays open.
  const std::optional<Currency> valor = BasculaUnit::PesoDelPedido(Data, PesoRechazoAvisado);
  if (!valor)
    return;
  // More than the largest quantity the shop takes (a scale glitch) is refused as a typed one
  // is: told once per request, which stays open for the weight that follows.
  if (valor->toDouble() > Cantidad::CantidadMaxima()) {
    if (!PesoRechazoAvisado) {
      PesoRechazoAvisado = true;
      ui::MessageBox(QStringLiteral("La cantidad es Incorrecta!!!"), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    }
    return;
  }
  RQPeso = false;
  PesoBascula = peso;
  // The line that asked for the weight, wherever the selection went meanwhile (another bulk
  // line selected would take a weight nobody put on the plate for it); none when it was
  // removed or its count let go meanwhile.
  TArticuloItem* l = nullptr;
  for (int i = 0; i < ArticulosManager.Count() && !l; ++i)
    if (ArticulosManager.Items(i)->Renglon == RenglonPeso)
      l = ArticulosManager.Items(i);
  RenglonPeso = 0;
  if (l && l->Tipo == 0 && !RechazaAplicado(l->CveArticulo))
    FijaCantidad(l, *valor);
}

// --- Removals --------------------------------------------------------------------------------------

void TfrmInventario::btnDeleteClick()
{
  TArticuloItem* l = ArticulosManager.FocusedItem;
  const int pos = l ? ArticulosManager.IndexOf(l) : -1;
  if (bCargando || pos < 0 || !lstArticulos->currentIndex().isValid()) {
    CodigoFoco();
    return;
  }
  // A count another workstation closed takes no removal (ConteoSigueAbierto lets its lines go).
  if (!ConteoSigueAbierto())
    return;
  if (RechazaAplicado(l->CveArticulo) ||
      ui::MessageBox(QStringLiteral("¿Desea eliminar el artículo seleccionado?"), QStringLiteral("Eliminar"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK) {
    CodigoFoco();
    return;
  }
  db::TZConnection& conn = Conexion();
  QString cerrado;
  bool aplicado = false;
  {
    // Exactly this line's row (by its key), then the later rows move up, while the count's
    // header is held: an apply of the count running elsewhere has then ended, and a line it
    // applied, or a count it closed, is not touched (its stock already moved by the line).
    db::TTransaccion tr(conn);
    cerrado = ConteoCerrado(conn, ClaveAbierta, true);
    aplicado = cerrado.isEmpty() && ArticuloAplicado(conn, ClaveAbierta, l->CveArticulo);
    if (cerrado.isEmpty() && !aplicado) {
      const QVariant orden = db::TSql(conn, QStringLiteral("SELECT orden FROM InventarioBackup "
                                                           "WHERE inventario = :inventario AND renglon = :renglon"))
                                 .p(QStringLiteral("inventario"), ClaveAbierta)
                                 .p(QStringLiteral("renglon"), l->Renglon)
                                 .Escalar();
      db::TSql(conn, QStringLiteral("DELETE FROM InventarioBackup WHERE inventario = :inventario AND renglon = :renglon"))
          .p(QStringLiteral("inventario"), ClaveAbierta)
          .p(QStringLiteral("renglon"), l->Renglon)
          .Ejecuta();
      if (orden.isValid() && !orden.isNull())
        db::TSql(conn, QStringLiteral("UPDATE InventarioBackup SET orden = orden - 1 "
                                      "WHERE inventario = :inventario AND orden > :orden"))
            .p(QStringLiteral("inventario"), ClaveAbierta)
            .p(QStringLiteral("orden"), orden.toInt())
            .Ejecuta();
      tr.Commit();
    }
  }
  // The lock is let go before the window says so.
  if (!cerrado.isEmpty()) {
    SueltaConteo(cerrado);
    return;   // l went with the count's lines
  }
  if (aplicado) {
    RechazaAplicado(l->CveArticulo);   // marks the article applied and says so
    CodigoFoco();
    return;
  }
  QuitaDeGrupo(l);
  if (--FCodigos[l->Codigo.trimmed()] <= 0)
    FCodigos.remove(l->Codigo.trimmed());
  ModeloLineas->Quita(pos, [&] { ArticulosManager.Remove(l); });
  const int n = ArticulosManager.Count();
  ArticulosManager.FocusedItem = n == 0 ? nullptr : ArticulosManager.Items(pos < n ? pos : n - 1);
  SeleccionaRenglon();
  CodigoFoco();
}

void TfrmInventario::btnDeleteAllClick()
{
  if (bCargando || ClaveAbierta == 0)
    return;
  // A count another workstation closed takes no removal (ConteoSigueAbierto lets its lines go).
  if (!ConteoSigueAbierto())
    return;
  const QString conAplicados = QStringLiteral("El inventario ya tiene artículos aplicados a las existencias; no se "
                                              "pueden eliminar todos.");
  auto hayAplicados = [this] {
    return db::TSql(Conexion(), QStringLiteral("SELECT FIRST 1 renglon FROM InventarioBackup "
                                               "WHERE inventario = :inventario AND stored = 1"))
        .p(QStringLiteral("inventario"), ClaveAbierta)
        .Escalar()
        .isValid();
  };
  // Lines already applied to the stock stay with their count, also those another workstation's
  // pass applied since this window read the count.
  bool aplicados = hayAplicados();
  for (int i = 0; i < GroupsManager.Count() && !aplicados; ++i)
    aplicados = GroupsManager.Items(i)->Stored;
  if (aplicados) {
    ui::MessageBox(conAplicados, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  }
  if (ui::MessageBox(QStringLiteral("¿Desea eliminar todos los articulos de la lista?"), QStringLiteral("Eliminar"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;
  QString cerrado;
  {
    // While the count's header is held: an apply running elsewhere has then ended, and what it
    // applied or closed is not touched.
    db::TTransaccion tr(Conexion());
    cerrado = ConteoCerrado(Conexion(), ClaveAbierta, true);
    aplicados = cerrado.isEmpty() && hayAplicados();
    if (cerrado.isEmpty() && !aplicados) {
      db::TSql(Conexion(), QStringLiteral("DELETE FROM InventarioBackup WHERE inventario = :inventario"))
          .p(QStringLiteral("inventario"), ClaveAbierta)
          .Ejecuta();
      tr.Commit();
    }
  }
  if (!cerrado.isEmpty()) {
    SueltaConteo(cerrado);
    return;
  }
  if (aplicados) {
    ui::MessageBox(conAplicados, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  }
  ModeloLineas->Reinicia([this] {
    GroupsManager.Clear();
    FGrupos.clear();
    FCodigos.clear();
    ArticulosManager.Clear();
  });
  CveItems.clear();
  iPass = 0;
  CodigoFoco();
}

// --- Writing every line again ------------------------------------------------------------------

// "Guardar" writes the window's lines into their rows. Another workstation may have changed
// the count since this window read it (a quantity typed there, a line taken away or added):
// what it stored is kept for every line this window did not change itself, the window then
// shows the lines as they are stored and names the articles another workstation changed.
void TfrmInventario::GuardaRenglones()
{
  if (ClaveAbierta == 0)
    return;
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmInventario.GuardaRenglones"));
  if (!ConteoSigueAbierto())
    return;
  db::TZConnection& conn = Conexion();
  std::vector<std::pair<int, int>> nuevos;   // line, key of the row written for it
  std::vector<int> escritas;                  // lines whose quantity was written
  QStringList ajenos;                         // articles another workstation changed meanwhile
  QString cerrado;
  {
    db::TTransaccion tr(conn);
    // While the count's header is held (every writer of the count's rows holds it): an apply
    // running elsewhere has then ended, a count it closed takes no row, the rows it applied
    // are seen as applied below, and the rows read here stay as read until the commit.
    cerrado = ConteoCerrado(conn, ClaveAbierta, true);
    if (cerrado.isEmpty()) {
      struct TFila {
        int stored = 0;
        Currency cantidad;
        int articulo = 0;
      };
      std::map<int, TFila> filas;   // renglon -> the row as stored
      {
        db::TSql s(conn, QStringLiteral("SELECT renglon, COALESCE(stored, 0) AS stored, cantidad, articulo "
                                        "FROM InventarioBackup WHERE inventario = :inventario"));
        for (db::TZQuery& q = s.p(QStringLiteral("inventario"), ClaveAbierta).Abre(); !q.Eof(); q.Next())
          filas[Entero(q, "renglon")] = TFila{Entero(q, "stored"), Dinero(q, "cantidad"), Entero(q, "articulo")};
      }
      auto nombre = [&](int articulo) {
        return db::TSql(conn, QStringLiteral("SELECT desc_larga FROM articulos WHERE clave = :a"))
            .p(QStringLiteral("a"), articulo)
            .Escalar()
            .toString()
            .trimmed();
      };
      // What another workstation changed: a row it rewrote or took away of a line this window
      // did not change since it read or wrote it, and a row this window does not know.
      std::set<int> conocidas;
      for (int i = 0; i < ArticulosManager.Count(); ++i) {
        const TArticuloItem& l = *ArticulosManager.Items(i);
        if (l.Renglon == 0)
          continue;
        conocidas.insert(l.Renglon);
        const bool propia = l.ExistenciaReal != l.CantidadGuardada;
        const auto f = filas.find(l.Renglon);
        if (!propia && (f == filas.end() || (f->second.stored == 0 && f->second.cantidad != l.CantidadGuardada)))
          ajenos << l.Articulo;
      }
      for (const auto& [renglon, f] : filas)
        if (conocidas.count(renglon) == 0)
          ajenos << nombre(f.articulo);
      ajenos.removeDuplicates();
      // Then every line is written as before; on a screen older than the rows, only the lines
      // this window changed itself (their quantity, not their place: the rows' order is the
      // one stored) and lines without a row.
      const bool vieja = !ajenos.isEmpty();
      for (int i = 0; i < ArticulosManager.Count(); ++i) {
        const TArticuloItem& l = *ArticulosManager.Items(i);
        const bool propia = l.ExistenciaReal != l.CantidadGuardada;
        const auto f = l.Renglon == 0 ? filas.end() : filas.find(l.Renglon);
        if (f == filas.end()) {
          if (l.Renglon == 0 || propia)
            nuevos.push_back({i, InsertaRenglonBackup(ClaveAbierta, iPass, l)});
          continue;
        }
        if (f->second.stored != 0 || (vieja && !propia))
          continue;
        db::TSql(conn, vieja ? QStringLiteral("UPDATE InventarioBackup SET cantidad = :cantidad, CantidadTotal = :total, "
                                              "pass = :pass WHERE inventario = :inventario AND renglon = :renglon")
                             : QStringLiteral("UPDATE InventarioBackup SET articulo = :articulo, unidad = :unidad, "
                                              "cantidad = :cantidad, existencia = :existencia, CantidadTotal = :total, "
                                              "orden = :orden, pass = :pass WHERE inventario = :inventario "
                                              "AND renglon = :renglon"))
            .p(QStringLiteral("articulo"), l.CveArticulo)
            .p(QStringLiteral("unidad"), l.CveUnidad)
            .c(QStringLiteral("cantidad"), l.ExistenciaReal)
            .c(QStringLiteral("existencia"), l.ExistenciaSysBase)
            .c(QStringLiteral("total"), l.ExistenciaRealBase)
            .p(QStringLiteral("orden"), l.Orden)
            .p(QStringLiteral("pass"), iPass)
            .p(QStringLiteral("inventario"), ClaveAbierta)
            .p(QStringLiteral("renglon"), l.Renglon)
            .Ejecuta();
        escritas.push_back(i);
      }
      tr.Commit();
    }
  }
  if (!cerrado.isEmpty()) {
    SueltaConteo(cerrado);
    return;
  }
  for (const auto& [i, renglon] : nuevos) {
    ArticulosManager.Items(i)->Renglon = renglon;
    ArticulosManager.Items(i)->CantidadGuardada = ArticulosManager.Items(i)->ExistenciaReal;
  }
  for (int i : escritas)
    ArticulosManager.Items(i)->CantidadGuardada = ArticulosManager.Items(i)->ExistenciaReal;
  if (ajenos.isEmpty())
    return;
  // The lock is let go before the window says so.
  const QString m = QStringLiteral("Otra estación cambió estos artículos del inventario después de que esta pantalla "
                                   "los leyó: %1. Se conservó lo que esa estación guardó; se muestran los artículos "
                                   "como están guardados ahora.")
                        .arg(ajenos.join(QStringLiteral(", ")));
  synlog::Log(synlog::sllWarning, m);
  sClave = QString::number(ClaveAbierta);
  CargaRenglones();
  ui::MessageBox(m, QStringLiteral("Guardar"), ui::MB_OK | ui::MB_ICONWARNING);
  CodigoFoco();
}

// --- Picker --------------------------------------------------------------------------------------

void TfrmInventario::btnArticulosClick()
{
  if (bCargando || ClaveAbierta == 0)
    return;
  {
    ArticuloBusq::TfrmArticuloBusq picker(this);
    picker.ShowModal();
    if (picker.bSelec) {
      txtCodigo->setText(picker.GetCodigo());
      AgregaArticulo();
    }
  }
  CodigoFoco();
}

// --- While a load runs ---------------------------------------------------------------------------

void TfrmInventario::Bloquea(bool Cargando)
{
  bCargando = Cargando;
  MenuBar->setEnabled(!Cargando);
  for (QAction* a : mnuConsulta->actions())
    a->setEnabled(!Cargando);
  for (QWidget* w : std::initializer_list<QWidget*>{btnArticulos, btnCantidad, btnDelete, btnDeleteAll, btnInventarios,
                                                    btnSave, cmbUbicacionLoad, txtCodigo})
    w->setEnabled(!Cargando);
}

} // namespace Inventario
