/*
 * Finds stored purchases by optional criteria, shows one with its lines and payments, and lets the
 * user rename its document, change its supplier or print its ticket again. The search tab turns
 * its ticked boxes into a TFiltros; SqlBusqueda writes the statement for them and BuscaCompras
 * binds, runs and reads it into FFilas. Choosing a row sets iClave, and MuestraCompra loads that
 * purchase through LeeCompra into the purchase tab. A rename or a change of supplier is stored
 * only while the purchase still has the status that was shown. The list models read the row
 * vectors in place through lambdas, so a change of a vector goes together with a Refresca of its
 * new size.
 */
#include "purchasing_stock/queries/ConsulCompra.h"

#include "cash_reports/ReimprimirImpresion.h"
#include "core/controls/ConsultasComun.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Mensajes.h"
#include "purchasing_stock/Proveedor.h"
#include "purchasing_stock/LineaCompra.h"
#include "purchasing_stock/queries/RenameDoctoUnit.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

using ConsultaComprasTypes::TCompraItem;
using ConsultasComun::Campo;
using ConsultasComun::TModeloLista;
using money::Currency;
using rezFunc::ProtegeAccion;

namespace ConsulCompra {
using ConsultaComprasTypes::TDetalleItem;
using ConsultaComprasTypes::TPagoItem;

namespace {

// The config.ini section that FormCreate reads and FormClose writes; both must use the same one,
// or the saved order and direction would not come back at the next opening.
const QString kSeccion = QStringLiteral("ConsulCompra");

// Two decimals for the amounts of the search list, the payments and the totals. The cost and
// amount columns of the purchase lines do not use it: they take the format given in TFormaDetalle.
const QString kFormato = QStringLiteral("#,##0.00");

QString Importe(Currency c) { return ui::FormatCurr(kFormato, c); }
QString Dia(const QDateTime& d) { return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), d); }

// A letter other than these three gives an empty text, so the field "Tipo" stays blank instead of
// showing a raw code.
QString NombreTipo(const QString& tipo) {
  if (tipo == QLatin1String("A")) return QStringLiteral("AJUSTE");
  if (tipo == QLatin1String("M")) return QStringLiteral("MERCANCIA");
  if (tipo == QLatin1String("G")) return QStringLiteral("GASTO");
  return {};
}

} // namespace

// --- The search ---------------------------------------------------------------------------

QString SqlBusqueda(const TFiltros& f) {
  // Only the filters that are set add a clause, each with its own named parameter. BuscaCompras
  // binds the same names under the same conditions, so a clause added or renamed here needs the
  // same change there. WHERE 1=1 lets every clause begin with AND, whichever one comes first.
  QStringList s;
  // BuscaCompras reads these columns by position, so their order is tied to its enum. The subtotal
  // is not taken from a column but worked out: a total of 116.00 with 16.00 of iva and 0.00 of
  // ieps gives 100.00. The LEFT JOIN keeps a purchase whose supplier row does not exist; its name
  // and RFC then come back null.
  s << QStringLiteral("SELECT c.clave, c.caja, c.documento, c.fecha, c.fecha_cap,")
    << QStringLiteral("c.estatus, c.total-(c.iva + c.ieps) AS subtotal,")
    << QStringLiteral("c.iva, c.ieps, c.total, c.proveedor, c.usuario, p.Nombre, p.Rfc")
    << QStringLiteral("FROM compras c") << QStringLiteral("LEFT JOIN PROVEEDORES p ON(p.clave = c.proveedor)")
    << QStringLiteral("WHERE 1=1");
  // STARTING WITH compares the text literally, so a % or _ in a document number needs no escaping
  // here, unlike the user's name below.
  if (f.Documento) s << QStringLiteral("AND c.documento STARTING WITH :documento");
  if (f.Caja) s << QStringLiteral("AND c.caja = :caja");
  // A purchase with several lines of the article is listed once.
  if (f.Codigo)
    s << QStringLiteral("AND c.clave IN(SELECT d.compra FROM comprasdet d")
      << QStringLiteral("JOIN codigos co ON d.articulo = co.articulo") << QStringLiteral("WHERE co.codigo = :codigo)");
  if (f.Estatus) s << QStringLiteral("AND c.estatus = :estatus");
  // Compares the key, not the name. Filtros sends -1 when the box is ticked but no supplier is
  // chosen, so the search is still restricted instead of listing the purchases of all suppliers.
  if (f.Proveedor) s << QStringLiteral("AND c.proveedor = :proveedor");
  // % and _ typed are letters of the user's name, not wildcards.
  if (f.Usuario)
    s << QStringLiteral("AND c.usuario IN(SELECT u.clave FROM usuarios u WHERE ") +
             db::CondicionComo(QStringLiteral("u.nombre"), QStringLiteral("usuario"), db::PatronContiene(*f.Usuario)) +
             QStringLiteral(")");
  // Both ends belong to the range, so the same day in both boxes searches that single day. A first
  // date later than the last one matches nothing.
  if (f.Fechas) s << QStringLiteral("AND c.fecha >= :fechaini") << QStringLiteral("AND c.fecha <= :fechafin");
  if (f.FechasCaptura) s << QStringLiteral("AND c.fecha_Cap >= :capini") << QStringLiteral("AND c.fecha_Cap <= :capfin");
  // IN keeps one row per purchase even when it was paid with two payments of the same kind; a
  // plain join would list it twice. The kind is found by its name because the combo holds only
  // names.
  if (f.TipoPago)
    s << QStringLiteral("AND c.clave IN (SELECT cp.compra FROM compraspago cp LEFT JOIN tipopago t ON cp.tipopago = t.clave")
      << QStringLiteral("WHERE t.nombre = :tipopago)");
  // The direction and the order column cannot be bound as parameters, so they are picked from
  // fixed texts here; nothing typed by the user enters the statement as text.
  const QString sentido = f.Descendente ? QStringLiteral("DESC") : QStringLiteral("ASC");
  // The numbers are the button ids of the group "Orden": 1 Estatus, 2 Proveedor, 3 Fecha.
  // Documento, which is 0, and any number outside the list take the default.
  switch (f.Orden) {
  case 1: s << QStringLiteral("ORDER BY c.Estatus ") + sentido; break;
  case 2: s << QStringLiteral("ORDER BY c.Proveedor ") + sentido; break;
  // arg replaces both %1, so the date and the time run in the same direction: with DESC the latest
  // purchase of the latest day comes first.
  case 3: s << QStringLiteral("ORDER BY c.fecha %1, c.hora %1").arg(sentido); break;
  default: s << QStringLiteral("ORDER BY c.Documento ") + sentido; break;
  }
  return s.join(QLatin1Char('\n'));
}

// Runs the search on a query object lent by the caller and closes it again before returning. The
// rows come back as items owned by the returned vector, so nothing in them depends on the query
// afterwards. No match gives an empty vector.
std::vector<std::unique_ptr<TCompraItem>> BuscaCompras(db::TZQuery& q, const TFiltros& f) {
  // The window passes the shared qryConsulta, which may have served another statement before; it
  // is closed before its text is replaced.
  q.Close();
  q.SQL.setText(SqlBusqueda(f));
  // Logged before the values are bound, so the log shows the parameter names and not what the user
  // typed.
  synlog::Log(synlog::sllInfo, q.SQL.Text());
  // Sets one parameter by name. It is called only for filters that are set, because the statement
  // has no parameter for the others.
  auto p = [&q](const char* n, const QVariant& v) { q.ParamByName(QLatin1String(n)).setValue(v); };
  if (f.Documento) p("documento", *f.Documento);
  if (f.Caja) p("caja", *f.Caja);
  if (f.Codigo) p("codigo", *f.Codigo);
  if (f.Estatus) p("estatus", *f.Estatus);
  if (f.Proveedor) p("proveedor", *f.Proveedor);
  // The pattern is built by the same PatronContiene call that SqlBusqueda used for the condition;
  // the two must stay the same, so that the condition fits the pattern bound to it.
  if (f.Usuario) p("usuario", db::PatronContiene(*f.Usuario));
  if (f.Fechas) {
    p("fechaini", f.Fechas->first);
    p("fechafin", f.Fechas->second);
  }
  if (f.FechasCaptura) {
    p("capini", f.FechasCaptura->first);
    p("capfin", f.FechasCaptura->second);
  }
  if (f.TipoPago) p("tipopago", *f.TipoPago);
  q.Open();
  std::vector<std::unique_ptr<TCompraItem>> filas;
  // Positions in the SELECT list of SqlBusqueda, in the same order. A column inserted there
  // without its name here would shift every later field, for example the iva into the subtotal.
  enum { fClave, fCaja, fDocumento, fFecha, fFechaCap, fEstatus, fSubtotal, fIva, fIeps, fTotal, fProveedor, fUsuario,
         fNombre, fRfc };
  for (; !q.Eof(); q.Next()) {
    auto i = std::make_unique<TCompraItem>();
    i->SetClave(q.Fields(fClave).AsInteger());
    i->SetUsario(q.Fields(fUsuario).AsInteger());
    i->SetProveedor(q.Fields(fProveedor).AsInteger());
    i->SetNombreProveedor(q.Fields(fNombre).AsString().trimmed());
    i->SetRfcProveedor(q.Fields(fRfc).AsString().trimmed());
    i->SetCaja(q.Fields(fCaja).AsInteger());
    i->SetDocumento(q.Fields(fDocumento).AsString().trimmed());
    i->SetEstatus(q.Fields(fEstatus).AsString().trimmed());
    i->SetFecha(q.Fields(fFecha).AsDateTime());
    i->SetSubtotal(q.Fields(fSubtotal).AsCurrency());
    i->SetIVA(q.Fields(fIva).AsCurrency());
    i->SetIEPS(q.Fields(fIeps).AsCurrency());
    i->SetTotal(q.Fields(fTotal).AsCurrency());
    i->SetFechaCaptura(q.Fields(fFechaCap).AsDateTime());
    filas.push_back(std::move(i));
  }
  q.Close();
  return filas;
}

namespace {

// The status as the query windows read it: the trimmed letter, empty for none.
const QString kEstatusGuardado = QStringLiteral("COALESCE(TRIM(estatus), '')");

} // namespace

// The status test and the write are one UPDATE, so no other workstation can cancel the purchase
// between them. If the row was shown as "A" and is now "C", or no longer exists, no row matches
// and the result is false with nothing written. Both sides of the comparison are trimmed, and a
// null status counts as empty.
bool RenombraDocumento(db::TZConnection& conn, int Compra, const QString& Documento, const QString& Estatus) {
  return db::TSql(conn, QStringLiteral("UPDATE compras SET documento = :documento\nWHERE clave = :clave AND ") +
                            kEstatusGuardado + QStringLiteral(" = :estatus"))
             .p(QStringLiteral("documento"), Documento)
             .p(QStringLiteral("clave"), Compra)
             .p(QStringLiteral("estatus"), Estatus.trimmed())
             .Ejecuta() > 0;
}

// Moves a purchase to another supplier together with its instalments and both suppliers' last
// purchase, all in one transaction. It returns false before the first write when the purchase is
// gone or its status is not the one shown. despuesDePaso, which may be empty, is called after
// steps 1, 2 and 3, all before the commit, so an exception thrown from it leaves the method
// without committing.
bool CambiaProveedor(db::TZConnection& conn, int Compra, int Proveedor, const QString& Estatus,
                     const std::function<void(int)>& despuesDePaso) {
  db::TTransaccion tr(conn);
  // The supplier the purchase names now (another workstation may have changed it since it was
  // shown) and its status, its row locked to the commit: a purchase cancelled since it was
  // shown (a modification cancels it and stores its replacement) is no longer the one shown.
  QVariant anterior;
  // Stays false unless the locked row is read and its status agrees, so a purchase that no longer
  // exists is refused in the same way as a cancelled one.
  bool igual = false;
  // The results leave through igual and anterior, which are both assigned on each run of the
  // lambda; the 0 it returns is not used.
  db::ConEspera([&] {
    db::TSql s(conn, QStringLiteral("SELECT proveedor, ") + kEstatusGuardado +
                         QStringLiteral(" FROM compras WHERE clave = :compra FOR UPDATE WITH LOCK"));
    db::TZQuery& q = s.p(QStringLiteral("compra"), Compra).Abre();
    igual = !q.Eof() && q.Fields(1).AsString() == Estatus.trimmed();
    // An invalid variant stands for "no supplier before", which keeps it apart from a real key;
    // the step that corrects the former supplier is then skipped.
    anterior = q.Eof() || q.Fields(0).IsNull() ? QVariant() : QVariant(q.Fields(0).AsInteger());
    return 0;
  });
  if (!igual) return false;
  // Every instalment of a credit purchase is owed to the purchase's supplier.
  db::TSql(conn, QStringLiteral("UPDATE xPagar SET proveedor = :proveedor\nWHERE compra = :compra"))
      .p(QStringLiteral("proveedor"), Proveedor)
      .p(QStringLiteral("compra"), Compra)
      .Ejecuta();
  if (despuesDePaso) despuesDePaso(1);
  db::TSql(conn, QStringLiteral("UPDATE compras SET proveedor = :proveedor\nWHERE clave = :compra"))
      .p(QStringLiteral("proveedor"), Proveedor)
      .p(QStringLiteral("compra"), Compra)
      .Ejecuta();
  if (despuesDePaso) despuesDePaso(2);
  // Each supplier's last purchase follows: the supplier the purchase leaves, when it was its
  // last one, takes its latest remaining purchase (none when it has no other); the new supplier
  // takes this purchase when it is later than its own last one.
  if (anterior.isValid() && !anterior.isNull() && anterior.toInt() != Proveedor) {
    // This must run after compras was updated, because the subquery counts the purchases each
    // supplier has now. If supplier 5 has purchases 80 and 100 and 100 moves to supplier 7, MAX
    // gives 80; run earlier it would still give 100. When the last purchase of supplier 5 is
    // another one, say 120, the WHERE matches nothing and it stays.
    db::TSql(conn, QStringLiteral("UPDATE proveedores p SET p.ultcompra = (SELECT MAX(c.clave) FROM compras c "
                                  "WHERE c.proveedor = p.clave)\nWHERE p.clave = :anterior AND p.ultcompra = :compra"))
        .p(QStringLiteral("anterior"), anterior.toInt())
        .p(QStringLiteral("compra"), Compra)
        .Ejecuta();
  }
  // Later means a higher key. With purchase 100, a new supplier whose last one is 90 or null gets
  // 100, while one at 150 keeps 150. Both parameters, compra and compraanterior, carry the same
  // key.
  db::TSql(conn, QStringLiteral("UPDATE proveedores SET ultcompra = :compra\n"
                                "WHERE clave = :proveedor AND (ultcompra IS NULL OR ultcompra < :compraanterior)"))
      .p(QStringLiteral("compra"), Compra)
      .p(QStringLiteral("proveedor"), Proveedor)
      .p(QStringLiteral("compraanterior"), Compra)
      .Ejecuta();
  if (despuesDePaso) despuesDePaso(3);
  // Until here nothing is final: the instalments, the purchase and the suppliers' last purchases
  // are stored together or not at all, and the row lock taken at the start ends with the
  // transaction.
  tr.Commit();
  return true;
}

// Reads one purchase into plain data, with no control involved: the header first, then the names
// its keys stand for, then its lines and payments. nullopt means that the header row does not
// exist; a purchase without lines or payments is still returned, with those vectors empty.
std::optional<TCompraLeida> LeeCompra(db::TZConnection& conn, int Compra) {
  db::TSql compra(conn, QStringLiteral("SELECT * FROM compras WHERE clave = :clave"));
  db::TZQuery& q = compra.p(QStringLiteral("clave"), Compra).Abre();
  if (q.Eof()) return std::nullopt;
  TCompraLeida c;
  c.Caja = q.FieldByName(QStringLiteral("caja")).AsString().trimmed();
  c.Documento = q.FieldByName(QStringLiteral("documento")).AsString().trimmed();
  c.Estatus = q.FieldByName(QStringLiteral("estatus")).AsString().trimmed();
  // Only the name of the type is kept. The status, in contrast, stays as its stored letter,
  // because the updates compare it with the database later.
  c.Tipo = NombreTipo(q.FieldByName(QStringLiteral("tipo")).AsString().trimmed());
  c.FechaCaptura = Dia(q.FieldByName(QStringLiteral("fecha_cap")).AsDateTime());
  c.FechaCompra = Dia(q.FieldByName(QStringLiteral("fecha")).AsDateTime());
  c.IVA = q.FieldByName(QStringLiteral("iva")).AsCurrency();
  c.IEPS = q.FieldByName(QStringLiteral("ieps")).AsCurrency();
  c.Total = q.FieldByName(QStringLiteral("total")).AsCurrency();
  // Worked out in the same way as the subtotal column of the search, so the list and the purchase
  // tab agree on the amount.
  c.SubTotal = c.Total - (c.IVA + c.IEPS);
  // Both keys are taken out before the query is closed, since the name lookups that need them come
  // after it.
  const int proveedor = q.FieldByName(QStringLiteral("proveedor")).AsInteger();
  const int usuario = q.FieldByName(QStringLiteral("usuario")).AsInteger();
  q.Close();
  // Looks up one name by key. A key without a row gives an empty name, so a purchase whose
  // supplier or user is gone can still be shown.
  auto nombre = [&conn](const QString& sql, int clave) {
    const QVariant v = db::TSql(conn, sql).p(QStringLiteral("clave"), clave).Escalar();
    return v.isValid() ? v.toString().trimmed() : QString();
  };
  c.Proveedor = nombre(QStringLiteral("SELECT nombre FROM proveedores WHERE clave = :clave"), proveedor);
  c.Usuario = nombre(QStringLiteral("SELECT nombre FROM usuarios WHERE clave = :clave"), usuario);

  // The LEFT JOINs keep a line whose article or unit no longer exists, with a blank description or
  // unit; an inner join would drop it and the visible lines would no longer add up to the
  // purchase. The loop reads the columns by position, from 0 for cantidad to 5 for descuento.
  db::TSql lineas(conn, QStringLiteral("SELECT d.cantidad, d.costo, a.desc_larga, u.nombre as unidad, d.orden, d.descuento\n"
                                       "FROM comprasdet d\nLEFT JOIN articulos a ON d.articulo=a.clave\n"
                                       "LEFT JOIN unidades u ON d.unidad=u.clave\nWHERE d.compra = :clave ORDER BY d.orden"));
  for (db::TZQuery& l = lineas.p(QStringLiteral("clave"), Compra).Abre(); !l.Eof(); l.Next()) {
    auto d = std::make_unique<TDetalleItem>();
    d->SetDescripcion(l.Fields(2).AsString().trimmed());
    d->SetCantidad(l.Fields(0).AsCurrency());
    d->SetCosto(l.Fields(1).AsCurrency());
    d->SetUnidad(l.Fields(3).AsString().trimmed());
    // The line's amount as the purchase counted it, less its discount.
    d->SetImporte(ComprasTypes::NetoLinea(d->Cantidad(), d->Costo(), l.Fields(5).AsCurrency()));
    d->SetOrden(l.Fields(4).AsInteger());
    c.Lineas.push_back(std::move(d));
  }
  // Here too a payment whose kind is missing from tipopago stays in the list with its amount and
  // reference, only without a name.
  db::TSql pagos(conn, QStringLiteral("SELECT t.nombre, c.importe, c.referencia FROM compraspago c\n"
                                      "LEFT JOIN tipopago t ON c.tipopago = t.clave WHERE c.compra = :clave"));
  for (db::TZQuery& p = pagos.p(QStringLiteral("clave"), Compra).Abre(); !p.Eof(); p.Next()) {
    auto i = std::make_unique<TPagoItem>();
    i->SetNombre(p.Fields(0).AsString().trimmed());
    i->SetImporte(p.Fields(1).AsCurrency());
    i->SetReferencia(p.Fields(2).AsString().trimmed());
    c.Pagos.push_back(std::move(i));
  }
  return c;
}

// --- The purchase tab -----------------------------------------------------------------------

QString TextoCantidad(Currency Cantidad) { return ui::FormatCurr(QStringLiteral("#,##0.00##"), Cantidad); }

TPanelCompra::~TPanelCompra() {
  // The lists read the rows, which go before the widgets do.
  for (TModeloLista* m : {modeloDetalle_, modeloPagos_})
    if (m) m->Refresca(0);
}

// Builds the tab "Compra" and fills the panel's control fields, so it has to run before
// MuestraCompra or LimpiaCompra. What varies between hosts comes in through forma (the order
// column, the cost title and the number format) and through botones, which lets the host put its
// own buttons into the group. The models get dueno as their owner; the returned tab has no parent
// until the host adds it somewhere.
QWidget* TPanelCompra::CreaTabCompra(QObject* dueno, const TFormaDetalle& forma,
                                     const std::function<void(QGroupBox*, QGridLayout*)>& botones) {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabDatos"));
  auto* compra = new QGroupBox(QStringLiteral("Compra"), tab);
  compra->setObjectName(QStringLiteral("grpCompra"));
  auto* g = new QGridLayout(compra);
  txtDocumento = Campo(compra, "txtDocumento", true);
  txtCaja = Campo(compra, "txtCaja", true);
  txtTipo = Campo(compra, "txtTipo", true);
  txtProveedor = Campo(compra, "txtProveedor", true);
  txtUsuario = Campo(compra, "txtUsuario", true);
  txtFechaComp = Campo(compra, "txtFechaComp", true);
  txtFechaCap = Campo(compra, "txtFechaCap", true);
  // The host may pass no function. It receives the group and its grid while this method is still
  // running, so any button it creates exists when CreaTabCompra returns.
  if (botones) botones(compra, g);
  ConsultasComun::Rotulos(g, compra,
                          {{"Documento:", txtDocumento}, {"Caja:", txtCaja}, {"Tipo:", txtTipo}, {"Proveedor:", txtProveedor},
                           {"Usuario:", txtUsuario}, {"Fecha de compra:", txtFechaComp}, {"Fecha de captura:", txtFechaCap}});

  pgeDetalles = new QTabWidget(tab);
  pgeDetalles->setObjectName(QStringLiteral("pgeDetalles"));
  auto* detalle = new QWidget;
  // Looks the row up in FDetalle at each call and does not check the range. The model must
  // therefore not be told of more rows than the vector holds.
  auto linea = [this](int r) -> const TDetalleItem& { return *FDetalle[size_t(r)]; };
  // A copy for the column lambdas: they live as long as the model, while forma is a reference that
  // may be a temporary, as it is in the constructor of TfrmConsulCompra.
  const QString formato = forma.Formato;
  std::vector<TModeloLista::TColumna> columnas;
  // Pushed before the fixed columns are appended, so when the host asks for it the order number is
  // the first column.
  if (forma.Orden) columnas.push_back({QStringLiteral("Orden"), [linea](int r) { return QString::number(linea(r).Orden()); }, true});
  columnas.insert(
      columnas.end(),
      {{QStringLiteral("Cant."), [linea](int r) { return TextoCantidad(linea(r).Cantidad()); }, true},
       {QStringLiteral("Unidad"), [linea](int r) { return linea(r).Unidad(); }},
       {QStringLiteral("Artículo"), [linea](int r) { return linea(r).Descripcion(); }},
       {forma.TituloCosto, [linea, formato](int r) { return ui::FormatCurr(formato, linea(r).Costo()); }, true},
       {QStringLiteral("Importe"), [linea, formato](int r) { return ui::FormatCurr(formato, linea(r).Importe()); }, true}});
  modeloDetalle_ = new TModeloLista(dueno, std::move(columnas));
  lstDetalle = ConsultasComun::CreaLista(detalle, "lstDetalle", modeloDetalle_);
  auto* importes = new QGroupBox(QStringLiteral("Importes"), detalle);
  importes->setObjectName(QStringLiteral("grpImportes"));
  auto* gi = new QGridLayout(importes);
  txtSubTotal = Campo(importes, "txtSubTotal", true, true);
  txtIVA = Campo(importes, "txtIVA", true, true);
  txtIEPS = Campo(importes, "txtIEPS", true, true);
  txtTotal = Campo(importes, "txtTotal", true, true);
  // Rotulos returns a row number, which receives the stretch; the spare height goes there instead
  // of spreading the four amounts apart.
  gi->setRowStretch(ConsultasComun::Rotulos(gi, importes, {{"SubTotal:", txtSubTotal}, {"IVA:", txtIVA}, {"IEPS:", txtIEPS},
                                                           {"Total:", txtTotal}}),
                    1);
  auto* ld = new QHBoxLayout(detalle);
  ld->addWidget(lstDetalle, 1);
  ld->addWidget(importes);
  pgeDetalles->addTab(detalle, QStringLiteral("Detalle de Compra"));

  auto* pagos = new QWidget;
  auto pago = [this](int r) -> const TPagoItem& { return *FPagos[size_t(r)]; };
  modeloPagos_ = new TModeloLista(dueno, {{QStringLiteral("Tipo de Pago"), [pago](int r) { return pago(r).Nombre(); }},
                                          {QStringLiteral("Importe"), [pago](int r) { return Importe(pago(r).Importe()); }, true},
                                          {QStringLiteral("Referencia"), [pago](int r) { return pago(r).Referencia(); }}});
  lstTipoPago = ConsultasComun::CreaLista(pagos, "lstTipoPago", modeloPagos_);
  auto* lp = new QHBoxLayout(pagos);
  lp->addWidget(lstTipoPago);
  pgeDetalles->addTab(pagos, QStringLiteral("Tipos de Pago"));

  auto* l = new QVBoxLayout(tab);
  l->addWidget(compra);
  l->addWidget(pgeDetalles, 1);
  return tab;
}

// Empties the fields and the remembered status, but not the lines and payments: MuestraCompra has
// already emptied those when it calls this.
void TPanelCompra::LimpiaCompra() {
  EstatusMostrado.clear();
  for (QLineEdit* e : {txtDocumento, txtCaja, txtTipo, txtProveedor, txtUsuario, txtFechaComp, txtFechaCap, txtSubTotal, txtIVA,
                       txtIEPS, txtTotal})
    e->clear();
}

// Loads the purchase and shows it, or leaves the tab empty and returns false when it no longer
// exists. Lines and payments are emptied before the read, so if LeeCompra throws, the rows of the
// previous purchase do not remain in the lists.
bool TPanelCompra::MuestraCompra(db::TZConnection& conn, int Compra) {
  FDetalle.clear();
  modeloDetalle_->Refresca(0);
  FPagos.clear();
  modeloPagos_->Refresca(0);
  std::optional<TCompraLeida> c = LeeCompra(conn, Compra);
  if (!c) {
    LimpiaCompra();
    return false;
  }
  txtCaja->setText(c->Caja);
  txtDocumento->setText(c->Documento);
  txtTipo->setText(c->Tipo);
  txtFechaCap->setText(c->FechaCaptura);
  txtFechaComp->setText(c->FechaCompra);
  txtIVA->setText(Importe(c->IVA));
  txtIEPS->setText(Importe(c->IEPS));
  txtTotal->setText(Importe(c->Total));
  txtSubTotal->setText(Importe(c->SubTotal));
  txtProveedor->setText(c->Proveedor);
  txtUsuario->setText(c->Usuario);
  // Taken from the same read as the visible fields. RenombraDocumento and CambiaProveedor compare
  // it with the stored status, so it must describe exactly what the user sees.
  EstatusMostrado = c->Estatus;
  // The vectors are filled before the models learn the new counts; in the reverse order a model
  // could ask for a row that is not there yet.
  FDetalle = std::move(c->Lineas);
  FPagos = std::move(c->Pagos);
  modeloDetalle_->Refresca(int(FDetalle.size()));
  modeloPagos_->Refresca(int(FPagos.size()));
  return true;
}

// --- The window -------------------------------------------------------------------------------

TfrmConsulCompra::TfrmConsulCompra(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("frmConsulCompra"));
  setWindowTitle(QStringLiteral("Consulta de compras"));
  pgeGeneral = new QTabWidget(this);
  pgeGeneral->setObjectName(QStringLiteral("pgeGeneral"));
  tabBusqueda = CreaTabBusqueda();
  tabDatos = CreaTabCompra(this, {true, QStringLiteral("Costo"), QStringLiteral("#,##0.000")},
                           [this](QGroupBox* compra, QGridLayout* g) {
                             btnRenameDocto = ui::Boton(compra, QStringLiteral("Renombrar Docto."), QStringLiteral("btnRenameDocto"));
                             btnProveedor = ui::Boton(compra, QStringLiteral("Cambiar Proveedor"), QStringLiteral("btnProveedor"));
                             // Rows 0 and 3 are those of Documento and Proveedor in the label list
                             // of CreaTabCompra, so each button stands beside the field it
                             // changes.
                             g->addWidget(btnRenameDocto, 0, 2);
                             g->addWidget(btnProveedor, 3, 2);
                             g->setColumnStretch(1, 1);
                           });
  // Connected only after CreaTabCompra has returned, because the two buttons are created inside
  // the function passed to it.
  connect(btnRenameDocto, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnRenameDoctoClick(); }); });
  connect(btnProveedor, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnProveedorClick(); }); });
  pgeGeneral->addTab(tabBusqueda, QStringLiteral("Búsqueda"));
  pgeGeneral->addTab(tabDatos, QStringLiteral("Compra"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(pgeGeneral);
  // Last, because it sets controls of both tabs: the criteria, the order and direction groups, and
  // the page control of the purchase details.
  FormCreate();
}

TfrmConsulCompra::~TfrmConsulCompra() {
  // The lists read the rows, which go before the widgets do.
  modeloCompras_->Refresca(0);
}

// The row of the list's current index, or null when there is none or it lies beyond the rows held.
// The item belongs to FFilas and dies with the next search, so callers that go on to open a dialog
// or print copy the key first.
const TCompraItem* TfrmConsulCompra::FilaEnfocada() const {
  const QModelIndex i = lstCompras->currentIndex();
  if (!i.isValid() || i.row() >= int(FFilas.size())) return nullptr;
  return FFilas[size_t(i.row())].get();
}

QWidget* TfrmConsulCompra::CreaTabBusqueda() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabBusqueda"));
  grpCriterios = new QGroupBox(QStringLiteral("Buscar"), tab);
  grpCriterios->setObjectName(QStringLiteral("grpCriterios"));
  QGroupBox* b = grpCriterios;
  auto* g = new QGridLayout(b);
  auto check = [b](const char* nombre, const QString& texto) { return ConsultasComun::Casilla(b, nombre, texto); };
  auto combo = [b](const char* nombre) {
    auto* c = new QComboBox(b);
    c->setObjectName(QLatin1String(nombre));
    return c;
  };
  // The grid row of the next criterion. The FilaCriterio calls share it, so the order of the
  // blocks below is the order on screen.
  int fila = 0;
  chkDocumento = check("chkDocumento", QStringLiteral("&Documento:"));
  txtDocumentoBusq = Campo(b, "txtDocumentoBusq");
  txtDocumentoBusq->setMaxLength(ConsultaComprasTypes::kLargoDocumento);
  ui::MayusculasAlEditar(txtDocumentoBusq);
  ConsultasComun::FilaCriterio(g, fila, chkDocumento, {txtDocumentoBusq}, txtDocumentoBusq);

  chkCaja = check("chkCaja", QStringLiteral("&Caja:"));
  txtCajaBusq = Campo(b, "txtCajaBusq");
  // The upper limit keeps the number within an int, so the toInt in Filtros cannot overflow. An
  // empty box is still possible and reads as cash box 0.
  txtCajaBusq->setValidator(new QIntValidator(0, 999999999, txtCajaBusq));
  txtCajaBusq->setMaximumWidth(110);
  // This row is laid out by hand, since the short field has to be aligned to the left instead of
  // filling the column; it therefore advances fila itself.
  g->addWidget(chkCaja, fila, 0);
  g->addWidget(txtCajaBusq, fila++, 1, Qt::AlignLeft);
  ConsultasComun::Criterio(chkCaja, {txtCajaBusq}, txtCajaBusq);

  chkArticulo = check("chkArticulo", QStringLiteral("Articulo (Cod):"));
  txtArticulo = Campo(b, "txtArticulo");
  txtArticulo->setMaxLength(ConsultaComprasTypes::kLargoCodigo);
  ui::MayusculasAlEditar(txtArticulo);
  ConsultasComun::FilaCriterio(g, fila, chkArticulo, {txtArticulo}, txtArticulo);

  chkEstatus = check("chkEstatus", QStringLiteral("&Estatus:"));
  cmbEstatus = combo("cmbEstatus");
  cmbEstatus->addItems({QStringLiteral("ACTIVA"), QStringLiteral("CANCELADA")});
  cmbEstatus->setCurrentIndex(-1);
  ConsultasComun::FilaCriterio(g, fila, chkEstatus, {cmbEstatus}, cmbEstatus, cmbEstatus);

  chkProveedor = check("chkProveedor", QStringLiteral("Pro&veedor:"));
  cmbProveedor = combo("cmbProveedor");
  ConsultasComun::FilaCriterio(g, fila, chkProveedor, {cmbProveedor}, cmbProveedor);

  chkUsuario = check("chkUsuario", QStringLiteral("Usuari&o:"));
  txtUsuarioBusq = Campo(b, "txtUsuarioBusq");
  txtUsuarioBusq->setMaxLength(ConsultaComprasTypes::kLargoUsuario);
  ui::MayusculasAlEditar(txtUsuarioBusq);
  ConsultasComun::FilaCriterio(g, fila, chkUsuario, {txtUsuarioBusq}, txtUsuarioBusq);

  chkFecha = check("chkFecha", QStringLiteral("Fecha Docto.:"));
  dtInicio = ConsultasComun::Fecha(b, "dtInicio");
  dtFinal = ConsultasComun::Fecha(b, "dtFinal");
  ConsultasComun::FilaCriterio(g, fila, chkFecha, {dtInicio, new QLabel(QStringLiteral("al"), b), dtFinal});

  chkFechaCaptura = check("chkFechaCaptura", QStringLiteral("Fecha Captura:"));
  dtInicioFC = ConsultasComun::Fecha(b, "dtInicioFC");
  dtFinalFC = ConsultasComun::Fecha(b, "dtFinalFC");
  ConsultasComun::FilaCriterio(g, fila, chkFechaCaptura, {dtInicioFC, new QLabel(QStringLiteral("al"), b), dtFinalFC});

  chkTipoPago = check("chkTipoPago", QStringLiteral("&Tipo de pago:"));
  cmbTipoPago = combo("cmbTipoPago");
  ConsultasComun::FilaCriterio(g, fila, chkTipoPago, {cmbTipoPago}, cmbTipoPago, cmbTipoPago);
  g->setColumnStretch(1, 1);

  // The position of an option is its button id, and that id goes unchanged into TFiltros::Orden.
  // Reordering the texts means changing the switch in SqlBusqueda too, and also alters the meaning
  // of the number saved in config.ini.
  rdgOrden = ui::CreaGrupoOpciones(tab, {QStringLiteral("rdgOrden"), QStringLiteral("Orden"),
                                         {QStringLiteral("Documento"), QStringLiteral("Estatus"), QStringLiteral("Proveedor"),
                                          QStringLiteral("Fecha")}},
                                   rdgOrdenItems);
  rgSentido = ui::CreaGrupoOpciones(
      tab, {QStringLiteral("rgSentido"), QStringLiteral("Sentido"), {QStringLiteral("Ascendente"), QStringLiteral("Descendente")}},
      rgSentidoItems);

  btnBuscar = ui::Boton(tab, QStringLiteral("Buscar"), QStringLiteral("btnBuscar"));
  btnSeleccionar = ui::Boton(tab, QStringLiteral("Seleccionar"), QStringLiteral("btnSeleccionar"));
  btnLimpiar = ui::Boton(tab, QStringLiteral("Limpiar"), QStringLiteral("btnLimpiar"));
  btnReimprimir = ui::Boton(tab, QStringLiteral("Reimprimir"), QStringLiteral("btnReimprimir"));
  txtRegistros = Campo(tab, "txtRegistros", true, true);
  txtRegistros->setMaximumWidth(100);

  // Reads FFilas in place without a range check, so btnBuscarClick has to keep the model's count
  // equal to the size of the vector.
  auto fila_ = [this](int r) -> const TCompraItem& { return *FFilas[size_t(r)]; };
  modeloCompras_ = new TModeloLista(
      this, {{QStringLiteral("Clave"), [fila_](int r) { return QString::number(fila_(r).Clave()); }, true},
             {QStringLiteral("Caja"), [fila_](int r) { return QString::number(fila_(r).Caja()); }, true},
             {QStringLiteral("Documento"), [fila_](int r) { return fila_(r).Documento(); }},
             {QStringLiteral("Fecha Docto."), [fila_](int r) { return Dia(fila_(r).Fecha()); }},
             {QStringLiteral("Fecha Captura"), [fila_](int r) { return Dia(fila_(r).FechaCaptura()); }},
             {QStringLiteral("Proveedor"), [fila_](int r) { return fila_(r).NombreProveedor(); }},
             {QStringLiteral("RFC"), [fila_](int r) { return fila_(r).RfcProveedor(); }},
             {QStringLiteral("Estatus"), [fila_](int r) { return ConsultaComprasTypes::TextoEstatus(fila_(r).Estatus()); }},
             {QStringLiteral("SubTotal"), [fila_](int r) { return Importe(fila_(r).Subtotal()); }, true},
             {QStringLiteral("IVA"), [fila_](int r) { return Importe(fila_(r).IVA()); }, true},
             {QStringLiteral("IEPS"), [fila_](int r) { return Importe(fila_(r).IEPS()); }, true},
             {QStringLiteral("Total"), [fila_](int r) { return Importe(fila_(r).Total()); }, true}});
  // Any status that is not active gets the colour of a cancelled purchase, an empty one included
  // if EsActiva does not accept it.
  modeloCompras_->Fondo = [fila_](int r) -> QVariant {
    return ConsultaComprasTypes::EsActiva(fila_(r).Estatus()) ? ConsultasComun::ColorActiva() : ConsultasComun::ColorCancelada();
  };
  lstCompras = ConsultasComun::CreaLista(tab, "lstCompras", modeloCompras_);
  // With this policy the actions added to the list form its context menu, so no separate menu is
  // needed for the rename.
  lstCompras->setContextMenuPolicy(Qt::ActionsContextMenu);
  mnuGetDocumento = new QAction(QStringLiteral("Renombrar documento"), lstCompras);
  mnuGetDocumento->setObjectName(QStringLiteral("mnuGetDocumento"));
  mnuGetDocumento->setShortcut(QKeySequence(Qt::Key_F2));
  // F2 works only while the list itself has the focus; while the user types in a criterion it does
  // not open the rename dialog.
  mnuGetDocumento->setShortcutContext(Qt::WidgetShortcut);
  lstCompras->addAction(mnuGetDocumento);

  auto* pie = new QHBoxLayout;
  ConsultasComun::Leyendas(tab, pie);
  pie->addSpacing(12);
  ConsultasComun::Rotulos(pie, tab, {{"Registros:", txtRegistros}});
  pie->addStretch();
  ConsultasComun::DisponeBusqueda(tab, grpCriterios, {rdgOrden, rgSentido, btnBuscar, btnSeleccionar, btnLimpiar, btnReimprimir},
                                  lstCompras, pie);

  connect(btnBuscar, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnBuscarClick(); }); });
  connect(btnSeleccionar, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnSeleccionarClick(); }); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(btnReimprimir, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnReimprimirClick(); }); });
  connect(lstCompras, &QAbstractItemView::doubleClicked, this, [this] { ProtegeAccion([this] { btnSeleccionarClick(); }); });
  connect(mnuGetDocumento, &QAction::triggered, this, [this] { ProtegeAccion([this] { mnuGetDocumentoClick(); }); });
  // A click on a direction searches again at once, whereas the order group has no such connection
  // here and takes effect at the next search. idClicked is sent for the user's clicks and not for
  // setChecked, so restoring the direction in FormCreate starts no search.
  connect(rgSentidoItems, &QButtonGroup::idClicked, this, [this] { ProtegeAccion([this] { btnBuscarClick(); }); });
  ConsultasComun::AlCerrarCalendario(dtInicio, [this] { dtInicioCloseUp(); });
  ConsultasComun::AlCerrarCalendario(dtInicioFC, [this] { dtInicioFCCloseUp(); });
  // Both callbacks press the buttons instead of calling the handlers, so the Enter key goes
  // through the same ProtegeAccion wrapping as a click.
  ConsultasComun::TeclaEnter(this, {grpCriterios, rdgOrden, rgSentido}, lstCompras, [this] { btnBuscar->click(); },
                             [this] { btnSeleccionar->click(); });
  return tab;
}

// Sets the starting state from config.ini. It touches only controls and fields; the lists that
// need the database are filled by InicializaModulo.
void TfrmConsulCompra::FormCreate() {
  iClave = 0;
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  const QString caja = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()).trimmed();
  // A missing or blank setting means cash box 1.
  iCaja = caja.isEmpty() ? 1 : caja.toInt();
  txtCajaBusq->setText(QString::number(iCaja));
  sRdBuscar = ini.ReadString(kSeccion, QStringLiteral("Orden"), QStringLiteral("0"));
  // Text that is no number and negative values become 0. A value with no button, such as 9,
  // selects Documento below while SaveConfig keeps the 9, so FormClose sees 0 against 9 and writes
  // the valid order back.
  SaveConfig.Orden = std::max(0, sRdBuscar.trimmed().toInt());
  if (QAbstractButton* x = rdgOrdenItems->button(SaveConfig.Orden)) x->setChecked(true);
  else rdgOrdenItems->button(0)->setChecked(true);
  // 1 is Descendente, as Filtros reads it, so without a saved value the newest purchases come
  // first when ordering by date.
  const int sentido = ini.ReadInteger(kSeccion, QStringLiteral("Sentido"), 1);
  if (QAbstractButton* x = rgSentidoItems->button(sentido)) x->setChecked(true);
  const QDateTime ahora = QDateTime::currentDateTime();
  for (QDateTimeEdit* d : {dtInicio, dtFinal, dtInicioFC, dtFinalFC}) d->setDateTime(ahora);
  pgeDetalles->setCurrentIndex(0);
  // Together with the dates just set, this limits the first search to today's purchases unless the
  // user changes the criteria, instead of reading the whole table.
  chkFecha->setChecked(true);
}

// Fills the payment kinds and the suppliers from the database and brings the search tab to the
// front. It may run again, since each combo is cleared first. It uses the shared qryConsulta,
// closing it after each list.
void TfrmConsulCompra::InicializaModulo() {
  db::TZQuery& q = dm::dmDatos->qryConsulta;
  cmbTipoPago->clear();
  q.Close();
  q.SQL.setText(QStringLiteral("SELECT nombre FROM tipopago ORDER BY nombre"));
  q.Open();
  for (; !q.Eof(); q.Next()) cmbTipoPago->addItem(q.Fields(0).AsString().trimmed());
  q.Close();
  // No payment kind is preselected, whereas the supplier combo below starts at its first entry
  // when it has one.
  cmbTipoPago->setCurrentIndex(-1);
  cmbProveedor->clear();
  // Each name with its supplier's key: renamed at another workstation meanwhile, the supplier
  // chosen is still the one found.
  q.SQL.setText(QStringLiteral("SELECT nombre, clave FROM proveedores\nWHERE estatus = 'A'\nORDER BY nombre"));
  q.Open();
  for (; !q.Eof(); q.Next()) cmbProveedor->addItem(q.Fields(0).AsString().trimmed(), q.Fields(1).AsInteger());
  q.Close();
  cmbProveedor->setCurrentIndex(cmbProveedor->count() ? 0 : -1);
  pgeGeneral->setCurrentWidget(tabBusqueda);
}

void TfrmConsulCompra::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Opens the way for btnBuscarClick, which does nothing before the first show.
  IsVisible = true;
}

// Turns the controls into the filters of one search. An unticked box leaves its optional empty,
// whatever its field holds; a ticked one sets it even when the field is empty.
TFiltros TfrmConsulCompra::Filtros() const {
  TFiltros f;
  if (chkDocumento->isChecked()) f.Documento = txtDocumentoBusq->text();
  if (chkCaja->isChecked()) f.Caja = txtCajaBusq->text().trimmed().toInt();
  if (chkArticulo->isChecked()) f.Codigo = txtArticulo->text().trimmed();
  // The first letter of the visible text is the stored code: "ACTIVA" gives "A" and "CANCELADA"
  // gives "C". The entries of cmbEstatus must keep those initials.
  if (chkEstatus->isChecked()) f.Estatus = cmbEstatus->currentText().left(1);
  if (chkProveedor->isChecked())
    f.Proveedor = cmbProveedor->currentIndex() < 0 ? -1 : cmbProveedor->currentData().toInt();
  if (chkUsuario->isChecked()) f.Usuario = txtUsuarioBusq->text();
  if (chkFecha->isChecked()) f.Fechas = std::pair{dtInicio->date(), dtFinal->date()};
  if (chkFechaCaptura->isChecked()) f.FechasCaptura = std::pair{dtInicioFC->date(), dtFinalFC->date()};
  if (chkTipoPago->isChecked()) f.TipoPago = cmbTipoPago->currentText();
  // checkedId is -1 when no button is checked; that becomes 0, the order by document.
  f.Orden = std::max(0, rdgOrdenItems->checkedId());
  f.Descendente = rgSentidoItems->checkedId() == 1;
  return f;
}

void TfrmConsulCompra::btnBuscarClick() {
  if (!IsVisible) return;
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmConsulCompra.btnBuscarClick(Sender: TObject);"));
  // The old rows go before the query runs. If it fails, the window shows an empty list and 0
  // records rather than results that do not belong to the criteria on screen.
  FFilas.clear();
  modeloCompras_->Refresca(0);
  txtRegistros->setText(QStringLiteral("0"));
  FFilas = BuscaCompras(dm::dmDatos->qryConsulta, Filtros());
  modeloCompras_->Refresca(int(FFilas.size()));
  txtRegistros->setText(QString::number(FFilas.size()));
}

void TfrmConsulCompra::btnSeleccionarClick() {
  const TCompraItem* f = FilaEnfocada();
  if (!f) return;
  // From here on the rename and supplier buttons of the tab "Compra" act on this key, even if the
  // user moves to another row of the search list.
  iClave = f->Clave();
  CargaCompra();
}

void TfrmConsulCompra::CargaCompra() {
  // When the purchase was removed since the search, MuestraCompra has emptied the tab and the user
  // stays on the search.
  if (!MuestraCompra(dm::dmDatos->sqlBase, iClave)) return;
  pgeGeneral->setCurrentWidget(tabDatos);
  if (!Detalle().empty()) lstDetalle->setFocus();
}

// QueNoSeHizo completes the phrase "no se ...", so it has to be a verb in the past: "renombró"
// gives "no se renombró".
void TfrmConsulCompra::AvisaCompraCambiada(const QString& QueNoSeHizo) {
  ui::MessageBox(QStringLiteral("La compra cambió en otra caja después de mostrarse aquí (fue cancelada o modificada): "
                                "no se %1. Búsquela de nuevo.")
                     .arg(QueNoSeHizo),
                 QStringLiteral("Información"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

// nullopt means the dialog was cancelled, and the callers then do nothing. An accepted text is
// trimmed, so one made only of blanks comes back as an empty string and not as nullopt.
std::optional<QString> TfrmConsulCompra::PideNombre(const QString& actual) {
  RenameDoctoUnit::TfrmRenameDocto dlg(this);
  dlg.memComentario->setText(actual);
  if (ui::ExecModal(dlg) != QDialog::Accepted) return std::nullopt;
  return dlg.memComentario->text().trimmed();
}

// Renames the purchase loaded in the tab "Compra", checked against EstatusMostrado. Nothing is
// done while no purchase has been chosen, that is, with iClave at 0.
void TfrmConsulCompra::btnRenameDoctoClick() {
  if (iClave <= 0) return;
  const std::optional<QString> nuevo = PideNombre(txtDocumento->text());
  if (!nuevo) return;
  if (!RenombraDocumento(dm::dmDatos->sqlBase, iClave, *nuevo, EstatusMostrado)) {
    AvisaCompraCambiada(QStringLiteral("renombró"));
    return;
  }
  // Only after the update succeeded, so the field does not show a name that was not stored. The
  // rows of the search are not changed here; they take the new name at the next search.
  txtDocumento->setText(*nuevo);
}

void TfrmConsulCompra::mnuGetDocumentoClick() {
  const TCompraItem* f = FilaEnfocada();
  if (!f || f->Clave() <= 0) return;
  // Key and status are copied before the dialog opens, so the update uses the values of the row
  // the user started from and does not need the item afterwards. The status is the row's own,
  // since EstatusMostrado may belong to a different purchase.
  const int clave = f->Clave();
  const QString estatus = f->Estatus();
  const std::optional<QString> nuevo = PideNombre(f->Documento());
  if (!nuevo) return;
  if (!RenombraDocumento(dm::dmDatos->sqlBase, clave, *nuevo, estatus)) {
    AvisaCompraCambiada(QStringLiteral("renombró"));
    return;
  }
  // The tab "Compra" shows the new name only when it shows this purchase.
  if (clave == iClave) txtDocumento->setText(*nuevo);
}

void TfrmConsulCompra::btnProveedorClick() {
  if (iClave <= 0) return;
  Proveedor::TfrmProveedor dlg(this);
  // The dialog starts with key 0 and the name on screen; the key of the supplier finally chosen
  // comes back through GetData.
  Proveedor::TProveedorData datos{0, txtProveedor->text().trimmed()};
  dlg.SetData(datos);
  if (ui::ExecModal(dlg) != ui::mrOk) return;
  dlg.GetData(datos);
  // Passes the status shown, so a purchase cancelled while the dialog was open is refused. The
  // name on screen changes only once the transaction has been committed.
  if (!CambiaProveedor(dm::dmDatos->sqlBase, iClave, datos.Clave, EstatusMostrado, DespuesDePaso)) {
    AvisaCompraCambiada(QStringLiteral("cambió su proveedor"));
    return;
  }
  txtProveedor->setText(datos.Nombre.trimmed());
}

void TfrmConsulCompra::btnReimprimirClick() {
  const TCompraItem* f = FilaEnfocada();
  if (!f) return;
  // Only the key is needed from here on, for the ticket and for the message, so the row itself is
  // not used after this.
  const int clave = f->Clave();
  ReimprimirImpresion::TImpresionesReimprimir impresion;
  // SinCopia also ends without a message here, like a finished printout; the remaining results are
  // reported with the purchase's key.
  const ImpresionComun::TResultado r = impresion.ImprimeTicketCompra(clave);
  // A missing template was reported by the printout itself; any other failure is told here.
  if (r != ImpresionComun::TResultado::Hecho && r != ImpresionComun::TResultado::SinPlantilla &&
      r != ImpresionComun::TResultado::SinCopia)
    ui::MessageBox(QStringLiteral("No se pudo imprimir el ticket de la compra %1.").arg(clave), QStringLiteral("Error"),
                   ui::MB_OK | ui::MB_ICONERROR);
}

void TfrmConsulCompra::btnLimpiarClick() {
  txtDocumentoBusq->clear();
  txtArticulo->clear();
  txtUsuarioBusq->clear();
  txtDocumento->clear();
  txtCajaBusq->setText(QStringLiteral("1"));
  // The supplier names stay: the supplier criterion keeps working after a clean.
  cmbProveedor->setCurrentIndex(cmbProveedor->count() ? 0 : -1);
}

// Hooked to the closing of the start date's calendar only: choosing a start may adjust the pair,
// while choosing an end date does not call the rule. The capture dates below work in the same way
// with their own pair.
void TfrmConsulCompra::dtInicioCloseUp() { ConsultasComun::ReglaTreintaDias(dtInicio, dtFinal); }
void TfrmConsulCompra::dtInicioFCCloseUp() { ConsultasComun::ReglaTreintaDias(dtInicioFC, dtFinalFC); }

void TfrmConsulCompra::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

// Saves the order and the direction. FCerrado lets it run once even if more close events arrive,
// and it is set before the write, so a failed save is not tried again.
void TfrmConsulCompra::FormClose() {
  if (FCerrado) return;
  FCerrado = true;
  // An error while writing config.ini is shown and goes no further: this runs inside a Qt close
  // event, which an exception must not leave, and the window should still close.
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    const int orden = std::max(0, rdgOrdenItems->checkedId());
    // The order is written only when it differs from the value read at creation, while the
    // direction is written at every close; -1, for no button checked, is saved as 0.
    if (orden != SaveConfig.Orden) ini.WriteString(kSeccion, QStringLiteral("Orden"), QString::number(orden));
    ini.WriteInteger(kSeccion, QStringLiteral("Sentido"), std::max(0, rgSentidoItems->checkedId()));
  } catch (const std::exception& e) {
    rezFunc::MuestraErrorAplicacion(e);
  }
}

} // namespace ConsulCompra
