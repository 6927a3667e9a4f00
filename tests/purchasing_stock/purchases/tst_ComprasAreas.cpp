// The open purchases in ComprasBackupDet: the stored keys of a register and user, the key of
// a new purchase, the deletion of a line with the renumbering of the later rows, the
// rewrite of a changed line, and the restore, which must give back the purchase as it was.
#include "support/TestEnv.h"
#include "support/DineroQTest.h"

#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "purchasing_stock/purchases/ComprasAreas.h"

using ComprasAreas::TComprasAreas;
using namespace ComprasTypes;
using money::Currency;

namespace {

constexpr int kCaja = 1;
constexpr int kUsuario = 1;
constexpr int kArticulo = 1;   // an article of the demo shop; the tests give it their own taxes

Currency C(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

QString Valor(db::TZConnection& conn, const QString& sql, const QVariantList& params = {}) {
  db::TSql q(conn, sql);
  for (int i = 0; i < params.size(); ++i) q.p(QStringLiteral("p%1").arg(i), params[i]);
  const QVariant v = q.Escalar();
  return v.isValid() ? v.toString() : QString();
}

// The orden and article description of the rows of a purchase of this register and user.
QStringList Filas(db::TZConnection& conn, int ticket) {
  db::TSql q(conn, QStringLiteral("SELECT orden, articulo FROM ComprasBackupDet WHERE ticket = :t AND caja = :c "
                                  "AND usuario = :u ORDER BY orden"));
  auto& rs = q.p(QStringLiteral("t"), ticket).p(QStringLiteral("c"), kCaja).p(QStringLiteral("u"), kUsuario).Abre();
  QStringList r;
  for (; !rs.Eof(); rs.Next()) r << rs.Fields(0).AsString() + QLatin1Char(':') + rs.Fields(1).AsString();
  return r;
}

TArticuloItem* Linea(TCompra& compra, const QString& articulo, Currency cantidad = Currency(1),
                     Currency costo = Currency(10)) {
  TArticuloItem* r = compra.Add();
  r->Index = compra.Count() - 1;
  r->Clave = kArticulo;
  r->Codigo = QStringLiteral("C-") + articulo;
  r->Articulo = articulo;
  r->Cantidad = cantidad;
  r->Costo = costo;
  r->CantidadEqui = Currency(1);
  r->cveAlmacenToSave = 1;
  r->NombreAlmacenToSave = QStringLiteral("TIENDA");
  RecalculaRenglon(*r);
  return r;
}

// A purchase of n lines "A", "B", ... stored under its ticket.
void Guarda(TComprasAreas& areas, TCompra& compra, int ticket, int n) {
  compra.Ticket = ticket;
  compra.CveProveedor = 2;
  compra.NombreProveedor = QStringLiteral("PROVEEDOR %1").arg(ticket);
  compra.NombreDocumento = QStringLiteral("DOC-%1").arg(ticket);
  for (int i = 0; i < n; ++i) areas.GuardaRenglon(compra, *Linea(compra, QString(QChar(u'A' + i))));
}

struct Fixture {
  testenv::ProgramFolder folder;
  std::unique_ptr<db::TZConnection> conn = folder.connect();
  TComprasAreas areas{*conn};
  Fixture() {
    areas.Caja = kCaja;
    areas.Usuario = kUsuario;
  }
};

// One open purchase of lines A, B and C (quantities 1 to 3) as two workstations of this
// register and user hold it; the first line's row deleted at the other one (alla), which
// still holds the line in memory.
void PrimeroQuitadoAlla(Fixture& f, TCompra& aqui, TCompra& alla) {
  for (int i = 0; i < 3; ++i) {
    const QString articulo(QChar(u'A' + i));
    f.areas.GuardaRenglon(aqui, *Linea(aqui, articulo, Currency(i + 1)));
    Linea(alla, articulo, Currency(i + 1));
  }
  QVERIFY(f.areas.EliminaRenglon(alla, *alla.GetItem(0)));
}

} // namespace

class TestComprasAreas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Purchases 3 and 7 of this register and user, and rows of another user and another
  // register: only 3 and 7 are this screen's, a third purchase gets 8, and what is done to
  // this screen's purchases never touches the others' rows.
  void guardadosDeEstaCajaYUsuario() {
    Fixture f;
    TComprasAreas otroUsuario(*f.conn), otraCaja(*f.conn);
    otroUsuario.Caja = kCaja;
    otroUsuario.Usuario = 2;
    otraCaja.Caja = 2;
    otraCaja.Usuario = kUsuario;
    TCompra c7, c3, ajena1, ajena2;
    Guarda(f.areas, c7, 7, 2);
    Guarda(f.areas, c3, 3, 3);
    Guarda(otroUsuario, ajena1, 3, 2);
    Guarda(otraCaja, ajena2, 9, 1);
    const QString ajenas = QStringLiteral("SELECT COUNT(*) || '/' || MIN(nombreproveedor) || '/' || MAX(orden) || '/' || "
                                          "SUM(costo) FROM ComprasBackupDet WHERE NOT (caja = 1 AND usuario = 1)");
    const QString antes = Valor(*f.conn, ajenas);

    QCOMPARE(f.areas.TicketsGuardados(), (QList<int>{3, 7}));
    TComprasManager manager;
    for (int i = 0; i < 2; ++i) {
      const int ticket = f.areas.ObtieneTicket(manager);
      const int numero = SiguienteNumeroCompra(manager);
      TCompra* c = manager.Add();
      c->Ticket = ticket;
      c->TicketNumber = numero;
    }
    QCOMPARE(manager.Items(0)->Ticket, 3);
    QCOMPARE(manager.Items(1)->Ticket, 7);
    QCOMPARE(f.areas.ObtieneTicket(manager), 8);
    QCOMPARE(SiguienteNumeroCompra(manager) + 1, 3);

    // Reading, a header change, a line change and deletions of this screen's purchases.
    QVERIFY(f.areas.LeeCompra(3, *manager.Items(0), 1));
    QCOMPARE(manager.Items(0)->Count(), 3);
    manager.Items(0)->NombreProveedor = QStringLiteral("OTRO");
    f.areas.ActualizaEncabezado(*manager.Items(0));
    const ComprasAreas::THuella tercero(*manager.Items(0)->GetItem(2));
    manager.Items(0)->GetItem(2)->Costo = Currency(99);
    f.areas.ActualizaRenglon(*manager.Items(0), *manager.Items(0)->GetItem(2), tercero);
    QVERIFY(f.areas.EliminaRenglon(*manager.Items(0), *manager.Items(0)->GetItem(0)));
    f.areas.EliminaCompraGuardada(c7);
    QCOMPARE(Valor(*f.conn, ajenas), antes);
    QCOMPARE(Valor(*f.conn, QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet WHERE usuario = 2 AND costo = 99")),
             QStringLiteral("0"));
    QCOMPARE(f.areas.TicketsGuardados(), (QList<int>{3}));
    QCOMPARE(Valor(*f.conn, QStringLiteral("SELECT LIST(DISTINCT nombreproveedor) FROM ComprasBackupDet "
                                           "WHERE caja = 1 AND usuario = 1")),
             QStringLiteral("OTRO"));
  }

  // Deleting the 2nd of 4 lines leaves rows 0 to 2, and the former 4th line, now at
  // position 2, is the row its next change rewrites.
  void eliminaSegundoDeCuatro() {
    Fixture f;
    TCompra compra;
    Guarda(f.areas, compra, 0, 4);
    TArticuloItem* segundo = compra.GetItem(1);
    QVERIFY(f.areas.EliminaRenglon(compra, *segundo));
    compra.Remove(segundo);
    QCOMPARE(Filas(*f.conn, 0), (QStringList{"0:A", "1:C", "2:D"}));

    TArticuloItem* cuarto = compra.GetItem(2);
    QCOMPARE(cuarto->Articulo, QStringLiteral("D"));
    const ComprasAreas::THuella fila(*cuarto);
    cuarto->Costo = C("12.5");
    RecalculaRenglon(*cuarto);
    f.areas.ActualizaRenglon(compra, *cuarto, fila);
    QCOMPARE(Valor(*f.conn, QStringLiteral("SELECT articulo || '/' || costo FROM ComprasBackupDet WHERE costo <> 10")),
             QStringLiteral("D/12.5000"));

    // A line whose row is gone is not changed in silence.
    TArticuloItem* nuevo = Linea(compra, QStringLiteral("E"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             f.areas.ActualizaRenglon(compra, *nuevo, ComprasAreas::THuella(*nuevo)));
  }

  // The same open purchase on two workstations of this register and user: the second line
  // deleted at one after the first was deleted at the other finds its row moved and changes
  // nothing, instead of deleting the row that took its place; a line still where it was goes.
  void eliminaRenglonQuitadoEnOtraEstacion() {
    Fixture f;
    TCompra aqui, alla;
    PrimeroQuitadoAlla(f, aqui, alla);
    QCOMPARE(Filas(*f.conn, 0), (QStringList{"0:B", "1:C"}));
    QVERIFY(!f.areas.EliminaRenglon(aqui, *aqui.GetItem(1)));
    QCOMPARE(Filas(*f.conn, 0), (QStringList{"0:B", "1:C"}));
  }

  // The same, for a change: the second line changed at one workstation after the first was
  // deleted at the other finds its row moved and changes nothing, instead of writing itself
  // over the row that took its place; a line still where it was is rewritten.
  void actualizaRenglonQuitadoEnOtraEstacion() {
    Fixture f;
    TCompra aqui, alla;
    PrimeroQuitadoAlla(f, aqui, alla);
    const QString filas = QStringLiteral("SELECT LIST(orden || ':' || articulo || ':' || cantidad || ':' || costo, ' ') "
                                         "FROM (SELECT * FROM ComprasBackupDet ORDER BY orden)");
    const QString antes = Valor(*f.conn, filas);
    TArticuloItem& segundo = *aqui.GetItem(1);
    const ComprasAreas::THuella fila(segundo);
    segundo.Costo = Currency(99);
    RecalculaRenglon(segundo);
    QVERIFY_THROWS_EXCEPTION(ComprasAreas::ERenglonCambiado, f.areas.ActualizaRenglon(aqui, segundo, fila));
    QCOMPARE(Valor(*f.conn, filas), antes);
    // At the workstation that deleted the first line the second is where its row is.
    alla.Remove(alla.GetItem(0));
    TArticuloItem& suyo = *alla.GetItem(0);
    const ComprasAreas::THuella suya(suyo);
    suyo.Costo = Currency(12);
    RecalculaRenglon(suyo);
    f.areas.ActualizaRenglon(alla, suyo, suya);
    QCOMPARE(Valor(*f.conn, filas), QStringLiteral("0:B:2.0000:12.0000 1:C:3.0000:10.0000"));
  }

  // The delete and the renumbering are one step: when the renumbering fails, the deleted row
  // is back and the rows keep their places.
  void eliminaRenglonEsUnPaso() {
    Fixture f;
    TCompra compra;
    Guarda(f.areas, compra, 0, 4);
    // Rows may keep orden 1 but no row may move onto it: the renumbering is refused.
    db::TSql(*f.conn, QStringLiteral("ALTER TABLE ComprasBackupDet ADD CONSTRAINT CHK_PRUEBA_ORDEN "
                                     "CHECK (orden <> 1 OR articulo = 'B')"))
        .Ejecuta();
    QVERIFY_THROWS_EXCEPTION(std::exception, f.areas.EliminaRenglon(compra, *compra.GetItem(1)));
    QCOMPARE(Filas(*f.conn, 0), (QStringList{"0:A", "1:B", "2:C", "3:D"}));
  }

  // What ActualizaRenglon writes is what the restore reads back: a restarted purchase equals
  // the one on screen, texts with quotes and empty texts included.
  void actualizaYLee_data() {
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<QString>("proveedor");
    QTest::addColumn<QString>("unidad");
    QTest::newRow("comillas") << "Tornillo 1/2'' O'Brien" << "D'Angelo & Hijos" << "CAJA 'A'";
    QTest::newRow("textos vacios") << "" << "" << "";
    QTest::newRow("acentos") << "Café Añejo" << "Distribuidora Peñón" << "PAQUETE ñ";
  }
  void actualizaYLee() {
    QFETCH(QString, articulo);
    QFETCH(QString, proveedor);
    QFETCH(QString, unidad);
    Fixture f;
    // The article's taxes: IVA 16 % and IEPS 8 %.
    db::TSql(*f.conn, QStringLiteral("DELETE FROM articulosimpuestos WHERE articulo = :a")).p(QStringLiteral("a"), kArticulo).Ejecuta();
    for (const auto& [sat, tasa] : {std::pair{QStringLiteral("002"), 16}, std::pair{QStringLiteral("003"), 8}}) {
      db::TSql ins(*f.conn, QStringLiteral("INSERT INTO impuestos (nombre, impuesto, tipofactor, clavesat) "
                                           "VALUES (:n, :i, 'Tasa', :s) RETURNING clave"));
      ins.p(QStringLiteral("n"), QStringLiteral("T") + sat).p(QStringLiteral("i"), tasa).p(QStringLiteral("s"), sat).Ejecuta();
      db::TSql(*f.conn, QStringLiteral("INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, :i)"))
          .p(QStringLiteral("a"), kArticulo)
          .p(QStringLiteral("i"), ins.q.FieldByName(QStringLiteral("clave")).AsInteger())
          .Ejecuta();
    }
    const int unidades =
        Valor(*f.conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT articulo, unidad, precio FROM precios "
                                      "WHERE articulo = 1)")).toInt();

    TCompra compra;
    compra.Ticket = 4;
    compra.CveProveedor = 3;
    compra.NombreProveedor = proveedor;
    compra.NombreDocumento = QStringLiteral("F'001");
    compra.TipoDocumento = kGasto;
    compra.Fecha = QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    compra.FechaCaptura = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    Linea(compra, QStringLiteral("PRIMERO"));
    TArticuloItem* r = Linea(compra, articulo, Currency(1), Currency(10));
    r->Codigo = QStringLiteral("75'01");
    r->Tipo = 3;
    r->ControlInventario = true;
    r->PxP = QStringLiteral("1");
    r->Porcentaje = C("35.5");
    r->UltimoCosto = C("9.75");
    r->Precio = Currency(15);
    r->NombreUnidadBase = QStringLiteral("PIEZA");
    r->UnidadBase = 1;
    for (auto* l : {compra.GetItem(0), r}) f.areas.GuardaRenglon(compra, *l);

    // The changes a line goes through after it was added: a unit of 12, a new cost, a
    // return, a warehouse without key (the window's warehouse comes in).
    const ComprasAreas::THuella fila(*r);
    r->Unidad = 5;
    r->NombreUnidad = unidad;
    r->IsEquivalencia = true;
    r->CantidadEqui = Currency(12);
    r->Costo = Currency(120);
    r->Cantidad = Currency(-2);
    r->Estatus = teDevolucion;
    r->Descuento = Currency(5);
    r->cveAlmacenToSave = 0;
    r->NombreAlmacenToSave = QString();
    RecalculaRenglon(*r);
    f.areas.ActualizaRenglon(compra, *r, fila);

    TCompra leida;
    leida.Ticket = 4;
    QVERIFY(f.areas.LeeCompra(4, leida, 1));
    QVERIFY(leida.Loaded);
    QCOMPARE(leida.Count(), 2);
    QCOMPARE(leida.NombreProveedor, proveedor);
    QCOMPARE(leida.NombreDocumento, QStringLiteral("F'001"));
    QCOMPARE(leida.CveProveedor, 3);
    QCOMPARE(leida.TipoDocumento, QStringLiteral("G"));
    QCOMPARE(NombreComprobante(leida.TipoDocumento), kGasto);
    QCOMPARE(leida.Fecha.date(), QDate(2024, 2, 29));
    QCOMPARE(leida.FechaCaptura.date(), QDate(2024, 3, 1));
    const TArticuloItem* l = leida.GetItem(1);
    QCOMPARE(leida.FocusedItem, l);
    QCOMPARE(l->Index, 1);
    QCOMPARE(l->Articulo, articulo);
    QCOMPARE(l->Codigo, QStringLiteral("75'01"));
    QCOMPARE(l->Clave, kArticulo);
    QCOMPARE(l->Tipo, 3);
    QVERIFY(l->ControlInventario);
    QCOMPARE(l->PxP, QStringLiteral("1"));
    QCOMPARE(l->Porcentaje, C("35.5"));
    QCOMPARE(l->UltimoCosto, C("9.75"));
    QCOMPARE(l->Precio, Currency(15));
    QCOMPARE(l->Unidad, 5);
    QCOMPARE(l->NombreUnidad, unidad);
    QVERIFY(l->IsEquivalencia);
    QCOMPARE(l->CantidadEqui, Currency(12));
    QCOMPARE(l->Costo, Currency(120));
    QCOMPARE(l->CostoUnitario, Currency(10));
    QCOMPARE(l->Cantidad, Currency(-2));
    QCOMPARE(l->Estatus, teDevolucion);
    QCOMPARE(l->Descuento, Currency(5));
    QCOMPARE(l->Importe, Currency(-228));
    QCOMPARE(l->UnidadBase, 1);
    QCOMPARE(l->NombreUnidadBase, QStringLiteral("PIEZA"));
    QCOMPARE(l->Utilidad, r->Utilidad);
    // Catalogue values: the units with a price, the window's warehouse, the tax rates.
    QCOMPARE(l->EqManager().Count(), unidades);
    QCOMPARE(l->cveAlmacenToSave, 1);
    QCOMPARE(l->NombreAlmacenToSave, QStringLiteral("TIENDA"));
    QCOMPARE(l->ImpuestosManager().Count(), 2);
    QCOMPARE(l->IVA, Currency(16));
    QCOMPARE(l->IEPS, Currency(8));
    // The first line kept its own warehouse.
    QCOMPARE(leida.GetItem(0)->Articulo, QStringLiteral("PRIMERO"));
  }

  // Rows without an article give no line and leave the table, so orden stays equal to the
  // lines' positions; a purchase without rows stays as it was.
  void filasSinArticulo() {
    Fixture f;
    TCompra compra;
    Guarda(f.areas, compra, 2, 3);
    db::TSql(*f.conn, QStringLiteral("UPDATE ComprasBackupDet SET articulo = NULL WHERE orden = 1")).Ejecuta();
    TCompra leida;
    leida.Ticket = 2;
    QVERIFY(f.areas.LeeCompra(2, leida, 1));
    QCOMPARE(leida.Count(), 2);
    QCOMPARE(Filas(*f.conn, 2), (QStringList{"0:A", "1:C"}));
    const ComprasAreas::THuella fila(*leida.GetItem(1));
    leida.GetItem(1)->Cantidad = Currency(7);
    f.areas.ActualizaRenglon(leida, *leida.GetItem(1), fila);
    QCOMPARE(Valor(*f.conn, QStringLiteral("SELECT articulo FROM ComprasBackupDet WHERE cantidad = 7")),
             QStringLiteral("C"));

    TCompra vacia;
    vacia.NombreProveedor = QStringLiteral("SIN CAMBIO");
    Linea(vacia, QStringLiteral("X"));
    QVERIFY(!f.areas.LeeCompra(11, vacia, 1));
    QCOMPARE(vacia.Count(), 1);
    QCOMPARE(vacia.NombreProveedor, QStringLiteral("SIN CAMBIO"));
  }

  // Rows whose orden skips places (stored apart from the rows before them, as by a line added
  // after another workstation had removed or saved lines) come back as the lines in their
  // order, renumbered from 0, so that their rewrites and a new line meet their rows.
  void filasConHuecos() {
    Fixture f;
    TCompra compra;
    Guarda(f.areas, compra, 2, 3);
    db::TSql(*f.conn, QStringLiteral("UPDATE ComprasBackupDet SET orden = orden * 2 + 1")).Ejecuta();
    TCompra leida;
    leida.Ticket = 2;
    QVERIFY(f.areas.LeeCompra(2, leida, 1));
    QCOMPARE(leida.Count(), 3);
    QCOMPARE(Filas(*f.conn, 2), (QStringList{"0:A", "1:B", "2:C"}));
    const ComprasAreas::THuella fila(*leida.GetItem(2));
    leida.GetItem(2)->Cantidad = Currency(7);
    f.areas.ActualizaRenglon(leida, *leida.GetItem(2), fila);
    QCOMPARE(Valor(*f.conn, QStringLiteral("SELECT articulo FROM ComprasBackupDet WHERE cantidad = 7")),
             QStringLiteral("C"));
    f.areas.GuardaRenglon(leida, *Linea(leida, QStringLiteral("D")));
    QCOMPARE(Filas(*f.conn, 2), (QStringList{"0:A", "1:B", "2:C", "3:D"}));
  }
};

TOLVAR_TEST_MAIN(TestComprasAreas)
#include "tst_ComprasAreas.moc"
