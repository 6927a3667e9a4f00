/*
 * Keeps open purchases as rows of ComprasBackupDet, one row per line, with the purchase's header
 * repeated on the rows, and rebuilds a purchase from them. A row is found by register, user,
 * ticket and orden, and orden has to equal the line's position in the purchase. Changes and
 * deletions of a single line also compare the row with a THuella of the line's earlier values, so
 * a row altered elsewhere is not overwritten. LeeCompra restores the lines, completes them from
 * the catalogue and repairs gaps in orden. The free functions at the end are the catalogue
 * look-ups it uses, plus the supplier's cost.
 */
#include "purchasing_stock/purchases/ComprasAreas.h"

#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZConnection.h"
#include "platform/log/SynLog.h"

#include <QVariant>
#include <stdexcept>
#include <vector>

namespace ComprasAreas {

using ComprasTypes::teDevolucion;
using ComprasTypes::teNormal;

namespace {

// The constructor hands this name to the base class, whose shared statements work on that table.
// Several statements below spell the name out in their text, so another table name has to be
// changed in both places.
const QString kTabla = QStringLiteral("ComprasBackupDet");

// A text column always gets a text, never NULL: a line without a description must come back
// as a line, and the restore skips rows whose articulo is null.
QVariant Texto(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

QString Campo(db::TZQuery& q, const char* nombre) {
  return rezFunc::Recorta(q.FieldByName(QString::fromLatin1(nombre)).AsString());
}

// The stored purchase a modification replaces; null for a new purchase.
QVariant ClaveModificada(const TCompra& Compra) {
  // A purchase marked as a modification but with no positive Clave is also stored as null, and
  // LeeCompra then brings it back as a new purchase, since it asks for both the mark and the key.
  return Compra.IsModify && Compra.Clave > 0 ? QVariant(Compra.Clave) : QVariant();
}

// The row still holds the line as Huella has it; a row's warehouse 0 stands for the screen's.
const QString kMismaFila =
    QStringLiteral(" AND clave = :h_clave AND unidad = :h_unidad AND cantidad = :h_cantidad AND costo = :h_costo "
                   "AND descuento = :h_descuento AND (cvealmacentosave = :h_almacen OR "
                   "COALESCE(cvealmacentosave, 0) = 0)");
// Fills the h_ parameters of kMismaFila. The prefix keeps the earlier values apart from the new
// ones within one UPDATE, where :cantidad is the quantity to write and :h_cantidad the quantity
// the row must still have. A statement that appends kMismaFila needs this call before it runs.
void MismaFila(db::TSql& s, const THuella& h) {
  s.p(QStringLiteral("h_clave"), h.Clave)
      .p(QStringLiteral("h_unidad"), h.Unidad)
      .c(QStringLiteral("h_cantidad"), h.Cantidad)
      .c(QStringLiteral("h_costo"), h.Costo)
      .c(QStringLiteral("h_descuento"), h.Descuento)
      .p(QStringLiteral("h_almacen"), h.Almacen);
}

} // namespace

// Copies the values instead of pointing at the line, so a THuella taken before a change still
// holds the old ones afterwards. Its fields are the ones kMismaFila compares; a further field has
// to be added here, in that condition and in MismaFila together.
THuella::THuella(const TArticuloItem& r)
    : Clave(r.Clave), Unidad(r.Unidad), Almacen(r.cveAlmacenToSave), Cantidad(r.Cantidad), Costo(r.Costo),
      Descuento(r.Descuento) {}

// The text is meant for the user and travels as UTF-8 in what(). GuardaRenglon throws it before
// its insert and ActualizaRenglon when its update found no row, so the row in question is as the
// other workstation left it.
ERenglonCambiado::ERenglonCambiado()
    : std::runtime_error(QStringLiteral("Un artículo de la compra ya no está así en la compra guardada: otra estación "
                                        "lo quitó o lo cambió. No se cambió nada; se muestra la compra como está "
                                        "ahora.")
                             .toStdString()) {}

TComprasAreas::TComprasAreas(db::TZConnection& Conexion) : AreasAbiertas::TAreasAbiertas(Conexion, kTabla) {}

// Stores a new line as one row at the end of the purchase's rows. A line already in the purchase
// takes its position there as orden; one not yet added has no position, and its own Index is used,
// which the caller must have set to the place it will take. The count, the check and the insert
// share one transaction.
void TComprasAreas::GuardaRenglon(const TCompra& Compra, const TArticuloItem& Renglon) {
  const int posicion = Compra.IndexOf(&Renglon);
  const int orden = posicion >= 0 ? posicion : Renglon.Index;
  db::TTransaccion tr(FConexion);
  // The new row goes right after the rows of the lines before it: when the purchase's rows are
  // not those (another workstation of this register and user saved the purchase, or removed
  // or added lines), the row would stand apart from them, and the line is not added.
  {
    db::TSql cuenta(FConexion, QStringLiteral("SELECT COUNT(*), MAX(orden) FROM ComprasBackupDet") +
                                   CondicionDocumento());
    ParametrosDocumento(cuenta, Compra.Ticket);
    db::TZQuery& q = cuenta.Abre();
    const int filas = q.Fields(0).AsInteger();
    const int ultima = q.Fields(1).IsNull() ? -1 : q.Fields(1).AsInteger();
    // Both figures are needed. For a fourth line orden is 3, so the table must hold 3 rows with 2
    // as the highest orden; rows 0, 1 and 3 give the right count but a highest of 3, and are
    // refused. For the first line the count is 0 and MAX is NULL, read as -1, which equals 0 - 1.
    if (filas != orden || ultima != orden - 1) {
      synlog::Log(synlog::sllInfo, QStringLiteral("La compra %1 tiene %2 renglones en ComprasBackupDet; se esperaban %3")
                                       .arg(Compra.TicketNumber + 1)
                                       .arg(filas)
                                       .arg(orden));
      // Leaves with the transaction uncommitted and the insert not yet run, so the caller must not
      // keep the line in the purchase.
      throw ERenglonCambiado();
    }
  }
  db::TSql ins(
      FConexion,
      QStringLiteral(
          "INSERT INTO ComprasBackupDet (cveproveedor, nombreproveedor, fecha, fechacaptura, tipomovimiento, "
          "Documento, Usuario, Caja, IsModify, clave, codigo, articulo, cantidad, orden, cantidadtomod, iva, ieps, "
          "costo, costounitario, ultimocosto, tipo, descuento, controlinventario, nombreunidad, unidad, "
          "isequivalencia, unidadbase, nombreunidadbase, cantidadequi, precio, importe, estatus, pxp, porcentaje, "
          "utilidad, cvealmacentosave, nombrealmacentosave, ticket, cvecompra) VALUES (:cveproveedor, :nombreproveedor, "
          ":fecha, :fechacaptura, :tipomovimiento, :documento, :usuario, :caja, :ismodify, :clave, :codigo, "
          ":articulo, :cantidad, :orden, :cantidadtomod, :iva, :ieps, :costo, :costounitario, :ultimocosto, :tipo, "
          ":descuento, :controlinventario, :nombreunidad, :unidad, :isequivalencia, :unidadbase, "
          ":nombreunidadbase, :cantidadequi, :precio, :importe, :estatus, :pxp, :porcentaje, :utilidad, "
          ":cvealmacentosave, :nombrealmacentosave, :ticket, :cvecompra)"));
  // The header goes into each row because the open purchase has no table of its own for it; a
  // purchase without lines therefore has no stored header. Only the date part of Fecha and
  // FechaCaptura is kept, and only the first letter of the document type, so GASTO is stored as G.
  ins.p(QStringLiteral("cveproveedor"), Compra.CveProveedor)
      .p(QStringLiteral("nombreproveedor"), Texto(Compra.NombreProveedor))
      .p(QStringLiteral("fecha"), Compra.Fecha.date())
      .p(QStringLiteral("fechacaptura"), Compra.FechaCaptura.date())
      .p(QStringLiteral("tipomovimiento"), Texto(Compra.TipoDocumento.left(1)))
      .p(QStringLiteral("documento"), Texto(Compra.NombreDocumento))
      .p(QStringLiteral("usuario"), Usuario)
      .p(QStringLiteral("caja"), Caja)
      .p(QStringLiteral("ismodify"), Compra.IsModify ? 1 : 0)
      .p(QStringLiteral("clave"), Renglon.Clave)
      .p(QStringLiteral("codigo"), Texto(Renglon.Codigo))
      .p(QStringLiteral("articulo"), Texto(Renglon.Articulo))
      .c(QStringLiteral("cantidad"), Renglon.Cantidad)
      .p(QStringLiteral("orden"), orden)
      .c(QStringLiteral("cantidadtomod"), Renglon.CantidadToMod)
      .c(QStringLiteral("iva"), Renglon.IVA)
      .c(QStringLiteral("ieps"), Renglon.IEPS)
      .c(QStringLiteral("costo"), Renglon.Costo)
      .c(QStringLiteral("costounitario"), Renglon.CostoUnitario)
      .c(QStringLiteral("ultimocosto"), Renglon.UltimoCosto)
      .p(QStringLiteral("tipo"), Renglon.Tipo)
      .c(QStringLiteral("descuento"), Renglon.Descuento)
      .p(QStringLiteral("controlinventario"), Renglon.ControlInventario ? 1 : 0)
      .p(QStringLiteral("nombreunidad"), Texto(Renglon.NombreUnidad))
      .p(QStringLiteral("unidad"), Renglon.Unidad)
      .p(QStringLiteral("isequivalencia"), Renglon.IsEquivalencia ? 1 : 0)
      .p(QStringLiteral("unidadbase"), Renglon.UnidadBase)
      .p(QStringLiteral("nombreunidadbase"), Texto(Renglon.NombreUnidadBase))
      .c(QStringLiteral("cantidadequi"), Renglon.CantidadEqui)
      .c(QStringLiteral("precio"), Renglon.Precio)
      .c(QStringLiteral("importe"), Renglon.Importe)
      .p(QStringLiteral("estatus"), Renglon.Estatus == teDevolucion ? 1 : 0)
      .p(QStringLiteral("pxp"), Texto(Renglon.PxP))
      .c(QStringLiteral("porcentaje"), Renglon.Porcentaje)
      .c(QStringLiteral("utilidad"), Renglon.Utilidad)
      .p(QStringLiteral("cvealmacentosave"), Renglon.cveAlmacenToSave)
      .p(QStringLiteral("nombrealmacentosave"), Texto(Renglon.NombreAlmacenToSave))
      .p(QStringLiteral("ticket"), Compra.Ticket)
      .p(QStringLiteral("cvecompra"), ClaveModificada(Compra));
  ins.Ejecuta();
  tr.Commit();
}

// Rewrites the row of a line already changed in memory. Antes has to be taken before the change,
// because the row is looked for by its old values: when the quantity goes from 2 to 5, the row
// must still say 2. The row is found by Renglon.Index, so that field must match the line's
// position. Code, description, type and last cost are not written here and stay as GuardaRenglon
// stored them.
void TComprasAreas::ActualizaRenglon(const TCompra& Compra, const TArticuloItem& Renglon, const THuella& Antes) {
  db::TSql upd(FConexion,
               QStringLiteral("UPDATE ComprasBackupDet SET precio = :precio, costo = :costo, importe = :importe, "
                              "cantidad = :cantidad, descuento = :descuento, nombreunidad = :nombreunidad, "
                              "unidad = :unidad, unidadbase = :unidadbase, nombreunidadbase = :nombreunidadbase, "
                              "cantidadequi = :cantidadequi, estatus = :estatus, costounitario = :costounitario, "
                              "isequivalencia = :isequivalencia, cvealmacentosave = :cvealmacentosave, "
                              "nombrealmacentosave = :nombrealmacentosave, iva = :iva, ieps = :ieps, "
                              "utilidad = :utilidad, cantidadtomod = :cantidadtomod") +
                   CondicionDocumento() + QStringLiteral(" AND orden = :orden") + kMismaFila);
  upd.c(QStringLiteral("precio"), Renglon.Precio)
      .c(QStringLiteral("costo"), Renglon.Costo)
      .c(QStringLiteral("importe"), Renglon.Importe)
      .c(QStringLiteral("cantidad"), Renglon.Cantidad)
      .c(QStringLiteral("descuento"), Renglon.Descuento)
      .p(QStringLiteral("nombreunidad"), Texto(Renglon.NombreUnidad))
      .p(QStringLiteral("unidad"), Renglon.Unidad)
      .p(QStringLiteral("unidadbase"), Renglon.UnidadBase)
      .p(QStringLiteral("nombreunidadbase"), Texto(Renglon.NombreUnidadBase))
      .c(QStringLiteral("cantidadequi"), Renglon.CantidadEqui)
      .p(QStringLiteral("estatus"), Renglon.Estatus == teDevolucion ? 1 : 0)
      .c(QStringLiteral("costounitario"), Renglon.CostoUnitario)
      .p(QStringLiteral("isequivalencia"), Renglon.IsEquivalencia ? 1 : 0)
      .p(QStringLiteral("cvealmacentosave"), Renglon.cveAlmacenToSave)
      .p(QStringLiteral("nombrealmacentosave"), Texto(Renglon.NombreAlmacenToSave))
      .c(QStringLiteral("iva"), Renglon.IVA)
      .c(QStringLiteral("ieps"), Renglon.IEPS)
      .c(QStringLiteral("utilidad"), Renglon.Utilidad)
      .c(QStringLiteral("cantidadtomod"), Renglon.CantidadToMod)
      .p(QStringLiteral("orden"), Renglon.Index);
  ParametrosDocumento(upd, Compra.Ticket);
  MismaFila(upd, Antes);
  // Zero rows means the row is gone, has moved to another orden or no longer holds the earlier
  // values. The exception tells the caller to put the line's values back and not to show the
  // change as stored.
  if (upd.Ejecuta() == 0) {
    synlog::Log(synlog::sllInfo, QStringLiteral("El renglón %1 de la compra %2 ya no está así en ComprasBackupDet")
                                     .arg(Renglon.Index + 1)
                                     .arg(Compra.TicketNumber + 1));
    throw ERenglonCambiado();
  }
}

// The fingerprint comes from the line as it is now, so a change in memory that was not yet written
// would keep the row from being found. The caller has to look at the result before removing the
// line from the purchase, and must call this while the line is still in it, since its position
// gives the orden.
bool TComprasAreas::EliminaRenglon(const TCompra& Compra, const TArticuloItem& Renglon) {
  const THuella huella(Renglon);
  return AreasAbiertas::TAreasAbiertas::EliminaRenglon(Compra.Ticket, Compra.IndexOf(&Renglon), kMismaFila,
                                                       [&](db::TSql& s) { MismaFila(s, huella); });
}

// The logged statement is only a readable text with the values filled in; the deletion itself is
// done by the base class for this register, user and ticket.
void TComprasAreas::EliminaCompraGuardada(const TCompra& Compra) {
  synlog::Log(synlog::sllInfo, QStringLiteral("DELETE FROM ComprasBackupDet WHERE ticket = %1 AND caja = %2 AND usuario = %3")
                            .arg(Compra.Ticket)
                            .arg(Caja)
                            .arg(Usuario));
  EliminaDocumento(Compra.Ticket);
}

// Removes the tail of a purchase, the row at Orden included: with rows 0 to 4 and Orden 3, rows 0,
// 1 and 2 remain. Because only the end is cut off, the remaining rows need no renumbering. An
// Orden of 0 empties the purchase.
void TComprasAreas::EliminaRenglonesDesde(const TCompra& Compra, int Orden) {
  db::TSql del(FConexion, QStringLiteral("DELETE FROM ") + FTabla + CondicionDocumento() +
                              QStringLiteral(" AND orden >= :orden"));
  ParametrosDocumento(del, Compra.Ticket);
  del.p(QStringLiteral("orden"), Orden).Ejecuta();
}

// Writes the header again on the purchase's stored rows after it changed on screen. LeeCompra
// reads the header from the first row alone, so the rows must agree: if only some were updated,
// deleting the first one could bring an old header back.
void TComprasAreas::ActualizaEncabezado(const TCompra& Compra) {
  ActualizaColumnas(Compra.Ticket,
                    QStringLiteral("cveProveedor = :proveedor, NombreProveedor = :nombre, Documento = :documento, "
                                   "fecha = :fecha, fechacaptura = :fechacaptura, tipomovimiento = :tipo, "
                                   "IsModify = :ismodify, cveCompra = :cvecompra"),
                    [&](db::TSql& s) {
                      s.p(QStringLiteral("proveedor"), Compra.CveProveedor)
                          .p(QStringLiteral("nombre"), Texto(Compra.NombreProveedor))
                          .p(QStringLiteral("documento"), Texto(Compra.NombreDocumento))
                          .p(QStringLiteral("fecha"), Compra.Fecha.date())
                          .p(QStringLiteral("fechacaptura"), Compra.FechaCaptura.date())
                          .p(QStringLiteral("tipo"), Texto(Compra.TipoDocumento.left(1)))
                          .p(QStringLiteral("ismodify"), Compra.IsModify ? 1 : 0)
                          .p(QStringLiteral("cvecompra"), ClaveModificada(Compra));
                    });
}

// Brings a new selling price to the open purchases of this register and user, for the rows with
// this article in this unit. ExceptoTicket is left out, so its rows have to be written by the
// caller. The stored utilidad is not touched, which does no harm on reading because LeeCompra
// computes it from the line.
void TComprasAreas::ActualizaPrecio(int Articulo, int Unidad, const money::Currency& Precio, int ExceptoTicket) {
  db::TSql upd(FConexion, QStringLiteral("UPDATE ComprasBackupDet SET precio = :precio WHERE caja = :caja AND "
                                         "usuario = :usuario AND clave = :articulo AND unidad = :unidad AND "
                                         "ticket <> :ticket"));
  upd.c(QStringLiteral("precio"), Precio)
      .p(QStringLiteral("caja"), Caja)
      .p(QStringLiteral("usuario"), Usuario)
      .p(QStringLiteral("articulo"), Articulo)
      .p(QStringLiteral("unidad"), Unidad)
      .p(QStringLiteral("ticket"), ExceptoTicket);
  upd.Ejecuta();
}

// Fills Compra from its rows; cveAlmacen is the warehouse for lines stored without one. Reading
// can also write: rows without an article are deleted and gaps in orden closed, so that each
// line's Index matches its row afterwards.
bool TComprasAreas::LeeCompra(int Ticket, TCompra& Compra, int cveAlmacen) {
  db::TSql sel(FConexion, QStringLiteral("SELECT * FROM ComprasBackupDet") + CondicionDocumento() +
                              QStringLiteral(" ORDER BY orden"));
  ParametrosDocumento(sel, Ticket);
  db::TZQuery& q = sel.Abre();
  // With no rows the result is false and Compra keeps what it had, because Clear comes only after
  // this test.
  if (q.Eof()) return false;

  Compra.Clear();
  Compra.NombreDocumento = Campo(q, "documento");
  Compra.NombreProveedor = Campo(q, "nombreproveedor");
  Compra.CveProveedor = q.FieldByName(QStringLiteral("cveproveedor")).AsInteger();
  if (!q.FieldByName(QStringLiteral("fecha")).IsNull())
    Compra.Fecha = QDateTime(q.FieldByName(QStringLiteral("fecha")).AsDate(), QTime(0, 0));
  if (!q.FieldByName(QStringLiteral("fechacaptura")).IsNull())
    Compra.FechaCaptura = QDateTime(q.FieldByName(QStringLiteral("fechacaptura")).AsDate(), QTime(0, 0));
  // Comes back as the single letter that was stored. Writing it again gives the same letter, since
  // left(1) of G is G.
  Compra.TipoDocumento = Campo(q, "tipomovimiento");
  // A modification comes back as one: the stored purchase it replaces and that purchase's
  // capture moment, which the save keeps.
  const int modificada = q.FieldByName(QStringLiteral("cvecompra")).IsNull()
                             ? 0
                             : q.FieldByName(QStringLiteral("cvecompra")).AsInteger();
  // Both columns must agree: a mark without a stored key, or a key without the mark, gives a new
  // purchase with Clave 0.
  Compra.IsModify = q.FieldByName(QStringLiteral("ismodify")).AsInteger() == 1 && modificada > 0;
  Compra.Clave = Compra.IsModify ? modificada : 0;

  std::vector<int> sinArticulo;   // orden of rows that give no line
  bool seguidos = true;           // the rows' orden run 0, 1, 2, ...
  // fila counts the rows read, including those that give no line. Rows 0, 1, 2 with no article in
  // row 1 therefore still count as consecutive, and removing row 1 is enough to repair them; rows
  // 0, 2, 3 do not, and are renumbered at the end.
  for (int fila = 0; !q.Eof(); q.Next(), ++fila) {
    if (q.FieldByName(QStringLiteral("orden")).AsInteger() != fila) seguidos = false;
    if (q.FieldByName(QStringLiteral("articulo")).IsNull()) {
      sinArticulo.push_back(q.FieldByName(QStringLiteral("orden")).AsInteger());
      continue;
    }
    TArticuloItem* r = Compra.Add();
    // The position among the lines, not the row's orden. The two can differ at this point and
    // agree once the repairs below have run.
    r->Index = Compra.Count() - 1;
    r->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    r->Codigo = Campo(q, "codigo");
    r->Articulo = Campo(q, "articulo");
    r->Cantidad = q.FieldByName(QStringLiteral("cantidad")).AsCurrency();
    r->Costo = q.FieldByName(QStringLiteral("costo")).AsCurrency();
    r->CostoUnitario = q.FieldByName(QStringLiteral("costounitario")).AsCurrency();
    r->UltimoCosto = q.FieldByName(QStringLiteral("ultimocosto")).AsCurrency();
    r->Tipo = q.FieldByName(QStringLiteral("tipo")).AsInteger();
    r->Descuento = q.FieldByName(QStringLiteral("descuento")).AsCurrency();
    r->ControlInventario = Campo(q, "controlinventario") == QLatin1String("1");
    r->NombreUnidad = Campo(q, "nombreunidad");
    r->Unidad = q.FieldByName(QStringLiteral("unidad")).AsInteger();
    r->IsEquivalencia = Campo(q, "isequivalencia") == QLatin1String("1");
    r->UnidadBase = q.FieldByName(QStringLiteral("unidadbase")).AsInteger();
    r->NombreUnidadBase = Campo(q, "nombreunidadbase");
    r->CantidadEqui = q.FieldByName(QStringLiteral("cantidadequi")).AsCurrency();
    r->Precio = q.FieldByName(QStringLiteral("precio")).AsCurrency();
    r->Importe = q.FieldByName(QStringLiteral("importe")).AsCurrency();
    // Stored as 0 for a normal line and 1 for a return; any text other than 0 is read as a return.
    r->Estatus = Campo(q, "estatus") == QLatin1String("0") ? teNormal : teDevolucion;
    r->PxP = Campo(q, "pxp");
    r->Porcentaje = q.FieldByName(QStringLiteral("porcentaje")).AsCurrency();
    r->cveAlmacenToSave = q.FieldByName(QStringLiteral("cvealmacentosave")).AsInteger();
    r->NombreAlmacenToSave = Campo(q, "nombrealmacentosave");
    // Computed last because it depends on the values of the line loaded above; the utilidad column
    // is not read.
    r->Utilidad = ComprasTypes::UtilidadRenglon(*r);
  }
  // The lines are complete in memory by now, so the query is closed before the look-ups and
  // repairs below run their own statements on the same connection.
  q.Close();

  // The catalogue part of each line: its units, its warehouse when it had none, its taxes.
  QString nombreAlmacen;
  // The name is looked up at most once, however many lines lack a warehouse. A separate flag is
  // needed because an empty name is also a valid answer, and testing the name itself would repeat
  // the query for each line.
  bool nombreLeido = false;
  for (const auto& r : Compra.List()) {
    CargaUnidades(FConexion, *r);
    if (r->cveAlmacenToSave == 0) {
      // Set in memory only; the row keeps its 0. That is why kMismaFila accepts a row with
      // warehouse 0 or NULL, whatever warehouse the line has.
      r->cveAlmacenToSave = cveAlmacen;
      if (!nombreLeido) {
        nombreAlmacen = NombreAlmacen(FConexion, cveAlmacen);
        nombreLeido = true;
      }
      if (!nombreAlmacen.isEmpty()) r->NombreAlmacenToSave = nombreAlmacen;
    }
    // The taxes follow the catalogue as it is now, not the iva and ieps stored in the row. They
    // must be loaded before CalculaImpuestos, which works out the line's amounts from them.
    CargaImpuestos(FConexion, *r);
    ComprasTypes::CalculaImpuestos(*r);
  }

  // Rows that give no line would leave orden out of step with the lines' positions, and a
  // later update or delete would hit the wrong row: they go, the later rows move up.
  if (!sinArticulo.empty()) {
    db::TTransaccion tr(FConexion);
    // Goes from the last to the first because each deletion moves the later rows up. With 1 and 3
    // to remove, deleting 3 first leaves 1 where it was; deleting 1 first would turn 3 into 2, and
    // the second deletion would hit the row that had been 4.
    for (auto it = sinArticulo.rbegin(); it != sinArticulo.rend(); ++it)
      AreasAbiertas::TAreasAbiertas::EliminaRenglon(Ticket, *it);
    tr.Commit();
  }
  if (!seguidos) RenumeraFilas(Ticket);

  // The stored purchase's capture date takes the place of the one in the rows. The date is set
  // first because Hora is built from it; if the stored purchase is not found, the date from the
  // rows stays.
  if (Compra.IsModify) {
    db::TSql cap(FConexion, QStringLiteral("SELECT fecha_cap, hora FROM compras WHERE clave = :clave"));
    db::TZQuery& c = cap.p(QStringLiteral("clave"), Compra.Clave).Abre();
    if (!c.Eof()) {
      if (!c.FieldByName(QStringLiteral("fecha_cap")).IsNull())
        Compra.FechaCaptura = QDateTime(c.FieldByName(QStringLiteral("fecha_cap")).AsDate(), QTime(0, 0));
      if (!c.FieldByName(QStringLiteral("hora")).IsNull())
        Compra.Hora = QDateTime(Compra.FechaCaptura.date(), c.FieldByName(QStringLiteral("hora")).AsTime());
    }
  }

  // The last line gets the focus. When no row gave a line the pointer is null and the result is
  // still true, so the caller can receive a purchase without lines.
  Compra.FocusedItem = Compra.Count() > 0 ? Compra.List().back().get() : nullptr;
  Compra.Loaded = true;
  return true;
}

// Closes gaps so that orden runs from 0 again: rows 0, 2 and 5 become 0, 1 and 2. The values are
// read into a list first, so the updates do not alter a result still being read. When two rows
// share an orden the method returns before its first update.
void TComprasAreas::RenumeraFilas(int Ticket) {
  db::TTransaccion tr(FConexion);
  std::vector<int> ordenes;
  {
    db::TSql sel(FConexion, QStringLiteral("SELECT orden FROM ComprasBackupDet") + CondicionDocumento() +
                                QStringLiteral(" ORDER BY orden"));
    ParametrosDocumento(sel, Ticket);
    for (db::TZQuery& q = sel.Abre(); !q.Eof(); q.Next()) ordenes.push_back(q.Fields(0).AsInteger());
  }
  // Each row takes its place among the rows; going up from the first, a row's new orden is
  // never one a later row still has. Two rows of one orden cannot be told apart: left as
  // they are.
  for (size_t i = 1; i < ordenes.size(); ++i)
    if (ordenes[i] == ordenes[i - 1]) return;
  for (size_t i = 0; i < ordenes.size(); ++i) {
    if (ordenes[i] == int(i)) continue;
    db::TSql upd(FConexion, QStringLiteral("UPDATE ComprasBackupDet SET orden = :nuevo") + CondicionDocumento() +
                                QStringLiteral(" AND orden = :orden"));
    ParametrosDocumento(upd, Ticket);
    upd.p(QStringLiteral("nuevo"), int(i)).p(QStringLiteral("orden"), ordenes[i]).Ejecuta();
  }
  tr.Commit();
}

// Passes both the tickets that have rows and the purchases open in the tabs. A tab without lines
// has no rows yet, so the stored tickets alone would not show that its number is taken.
int TComprasAreas::ObtieneTicket(const ComprasTypes::TComprasManager& Manager) {
  return ComprasTypes::ObtieneTicket(TicketsGuardados(), Manager);
}

// --- Catalogue look-ups --------------------------------------------------------------------

void CargaUnidades(db::TZConnection& Conexion, TArticuloItem& Renglon) {
  // Emptied first, so that loading the same line again, as after a change of article data, does
  // not list its units twice. The units come from the article's prices: a unit without a price row
  // is not offered, and one missing from Unidades is kept with an empty name.
  Renglon.EqManager().Clear();
  db::TSql sel(Conexion, QStringLiteral("SELECT DISTINCT p.articulo, p.unidad, p.precio, u.nombre FROM precios p "
                                        "LEFT JOIN Unidades u ON (u.clave = p.unidad) WHERE p.articulo = :articulo "
                                        "ORDER BY u.clave"));
  auto& q = sel.p(QStringLiteral("articulo"), Renglon.Clave).Abre();
  for (; !q.Eof(); q.Next()) {
    auto* eq = Renglon.EqManager().Add();
    eq->Nombre = Campo(q, "nombre");
    eq->Unidad = q.FieldByName(QStringLiteral("unidad")).AsInteger();
    eq->Articulo = QString::number(Renglon.Clave);
  }
}

// Replaces the line's list of taxes but leaves its amounts alone; the caller has to run
// CalculaImpuestos afterwards, as LeeCompra does.
void CargaImpuestos(db::TZConnection& Conexion, TArticuloItem& Renglon) {
  Renglon.ImpuestosManager().Clear();
  db::TSql sel(Conexion, QStringLiteral("SELECT i.clave, i.nombre, i.impuesto, i.tipofactor, i.ValorTasaOCuota, "
                                        "i.ClaveSat FROM ArticulosImpuestos a LEFT JOIN Impuestos i "
                                        "ON (a.Impuesto = i.clave) WHERE a.Articulo = :articulo ORDER BY i.nombre"));
  auto& q = sel.p(QStringLiteral("articulo"), Renglon.Clave).Abre();
  for (; !q.Eof(); q.Next()) {
    if (q.FieldByName(QStringLiteral("clave")).IsNull()) continue;   // a link to a tax that is gone
    auto* t = Renglon.ImpuestosManager().Add();
    t->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    t->SetNombre(Campo(q, "nombre"));
    t->SetImpuesto(q.FieldByName(QStringLiteral("impuesto")).AsCurrency());
    t->SetTipoFactor(Campo(q, "tipofactor"));
    t->SetClaveSat(Campo(q, "clavesat"));
  }
}

// An empty result means the supplier has no row for the article, which differs from a row whose
// cost is 0. Callers must test for a value before using the cost.
std::optional<money::Currency> CostoProveedor(db::TZConnection& Conexion, int Articulo, int Proveedor) {
  db::TSql sel(Conexion, QStringLiteral("SELECT ap.costo FROM ARTICULO_PROVEEDORES ap "
                                        "WHERE ap.articulo = :articulo AND ap.proveedor = :proveedor"));
  db::TZQuery& q = sel.p(QStringLiteral("articulo"), Articulo).p(QStringLiteral("proveedor"), Proveedor).Abre();
  if (q.Eof()) return std::nullopt;
  return q.Fields(0).AsCurrency();
}

// Gives an empty text when the warehouse does not exist; LeeCompra then leaves the line's stored
// warehouse name as it was.
QString NombreAlmacen(db::TZConnection& Conexion, int cveAlmacen) {
  const QVariant v = db::TSql(Conexion, QStringLiteral("SELECT nombre FROM almacenes WHERE clave = :clave"))
                         .p(QStringLiteral("clave"), cveAlmacen)
                         .Escalar();
  return v.isValid() ? rezFunc::Recorta(v.toString()) : QString();
}

} // namespace ComprasAreas
