// Import from a stored purchase (Ctrl+F5): the search dialog picks a stored purchase and its
// lines follow the ones already captured, each with its row in ComprasBackupDet, its
// warehouse (the screen's when it named none), its unit cost, price and margin; totals and
// counters follow. A purchase without lines adds nothing, and says so.
#include "support/ComprasAnteriores.h"
#include "support/ComprasGuardadas.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/queries/BusquedaCompra.h"
#include "purchasing_stock/purchases/Compras.h"
#include "purchasing_stock/purchases/ComprasTypes.h"
#include "sales/screen/VentasRejilla.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

using money::Currency;
using ui::DialogTester;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

// The stored rows of the current purchase: "orden codigo cantidad cvealmacentosave".
QStringList filas(Compras::TfrmCompras& frm)
{
  db::TSql s(conn(), QStringLiteral("SELECT orden, codigo, cantidad, cvealmacentosave FROM ComprasBackupDet "
                                    "WHERE ticket = :t AND caja = :c AND usuario = :u ORDER BY orden"));
  s.p(QStringLiteral("t"), frm.CurrentCompra->Ticket).p(QStringLiteral("c"), frm.iCaja).p(QStringLiteral("u"), frm.iUsuario);
  QStringList r;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    r << QStringLiteral("%1 %2 %3 %4")
             .arg(q.Fields(0).AsInteger())
             .arg(q.Fields(1).AsString().trimmed(), q.Fields(2).AsCurrency().toSqlText())
             .arg(q.Fields(3).AsInteger());
  return r;
}

// The lines on screen, as filas() reads the rows.
QStringList lineas(Compras::TfrmCompras& frm)
{
  QStringList r;
  for (const auto& l : frm.CurrentCompra->List())
    r << QStringLiteral("%1 %2 %3 %4").arg(l->Index).arg(l->Codigo, l->Cantidad.toSqlText()).arg(l->cveAlmacenToSave);
  return r;
}

// Ctrl+F5 with the search answered: the row of the purchase dated today whose document is
// documento double-clicked, or "Salir" when documento is empty.
void importa(Compras::TfrmCompras& frm, const QString& documento)
{
  DialogTester::queueModalResult([documento](QDialog& d) {
    auto& dlg = static_cast<BusquedaCompra::TfrmBusquedaCompra&>(d);
    if (documento.isEmpty()) {
      testenv::clic(dlg.btnCerrar);
      return dlg.result();
    }
    testenv::clic(dlg.btnBuscar);
    // The document column is hidden: the row is found by it and clicked where it shows.
    const QStringList documentos = testenv::columna(dlg.lstCompras, BusquedaCompra::TModeloCompras::colDocumento);
    if (!documentos.contains(documento))
      qWarning("no purchase %s in the search", qPrintable(documento));
    else
      testenv::dobleClicFila(dlg.lstCompras, int(documentos.indexOf(documento)), BusquedaCompra::TModeloCompras::colCaja);
    return dlg.result();
  });
  testenv::PulsaCompra(frm, Qt::Key_F5, Qt::ControlModifier);
}

} // namespace

class TestComprasImportar : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  int leche_ = 0, arroz_ = 0, pan_ = 0, sinPrecio_ = 0;
  int bodega_ = 0;

  // A stored purchase of the three lines the import tests copy; its key.
  int compraDeTres()
  {
    testenv::TCompraAnterior p;
    p.documento = QStringLiteral("FAC-3");
    p.renglones = {{leche_, "4", "10", "0", bodega_},
                   {arroz_, "2", "120", "10", 0, testenv::UnidadCompra(conn(), QStringLiteral("CAJA"))},
                   {pan_, "3", "5", "0", 1}};
    return testenv::EscribeCompraAnterior(conn(), p);
  }

private Q_SLOTS:
  void init()
  {
    testenv::AbreDemo(folder_);
    leche_ = testenv::ArticuloCompra(QStringLiteral("PC-LECHE"), QStringLiteral("LECHE PRUEBA"), 3, "10");
    arroz_ = testenv::ArticuloCompra(QStringLiteral("PC-ARROZ"), QStringLiteral("ARROZ PRUEBA"), 3, "10");
    testenv::CajaCompra(arroz_, QStringLiteral("PC-ARROZ-12"), QStringLiteral("12"));
    pan_ = testenv::ArticuloCompra(QStringLiteral("PC-PAN"), QStringLiteral("PAN PRUEBA"), 3, "5");
    sinPrecio_ = testenv::ArticuloCompra(QStringLiteral("PC-SINPRECIO"), QStringLiteral("SIN PRECIO"), 3, "50");
    db::TSql(conn(), QStringLiteral("DELETE FROM precios WHERE articulo = :a")).p(QStringLiteral("a"), sinPrecio_).Ejecuta();
    bodega_ = db::TSql(conn(), QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM almacenes")).Escalar().toInt();
    db::TSql(conn(), QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (:c, 'BODEGA PRUEBA')"))
        .p(QStringLiteral("c"), bodega_)
        .Ejecuta();
  }
  void cleanup() { testenv::CierraDemo(folder_); }

  // Three stored lines after two captured ones: five lines in order, five rows, the focused
  // line kept, the totals and counters of all five; a second import adds three more without
  // asking about articles already listed; a restart finds every line.
  void ctrlF5()
  {
    compraDeTres();
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("2*PC-SINPRECIO"));
    testenv::CapturaCompra(*frm, QStringLiteral("PC-LECHE"));
    QCOMPARE(frm->CurrentCompra->Count(), 2);
    const ComprasTypes::TArticuloItem* enfocada = frm->CurrentCompra->FocusedItem;
    const int almacen = frm->cveAlmacen;

    importa(*frm, QStringLiteral("FAC-3"));
    const QStringList esperado{
        QStringLiteral("0 PC-SINPRECIO 2.0000 %1").arg(frm->CurrentCompra->GetItem(0)->cveAlmacenToSave),
        QStringLiteral("1 PC-LECHE 1.0000 %1").arg(frm->CurrentCompra->GetItem(1)->cveAlmacenToSave),
        QStringLiteral("2 PC-LECHE 4.0000 %1").arg(bodega_),
        QStringLiteral("3 PC-ARROZ 2.0000 %1").arg(almacen),   // stored without a warehouse
        QStringLiteral("4 PC-PAN 3.0000 1")};
    QCOMPARE(lineas(*frm), esperado);
    QCOMPARE(filas(*frm), esperado);
    QCOMPARE(frm->CurrentCompra->FocusedItem, enfocada);
    QCOMPARE(frm->Modelo->rowCount(), 5);
    QCOMPARE(frm->CurrentCompra->GetItem(2)->NombreAlmacenToSave, QStringLiteral("BODEGA PRUEBA"));
    // 2 × 50 + 10 + 4 × 10 + (240 less 10 %) + 15: the discount counts in the total.
    const ComprasTypes::TTotalesCompra t = ComprasTypes::CalculaTotales(*frm->CurrentCompra);
    QCOMPARE(t.SubTotal, c("381"));
    QCOMPARE(frm->rTotal, t.Total);
    QCOMPARE(frm->lblCount->text(), QStringLiteral("12"));
    QCOMPARE(testenv::mensajes(), QStringList{});
    QCOMPARE(frm->focusWidget(), static_cast<QWidget*>(frm->txtCodigo));

    importa(*frm, QStringLiteral("FAC-3"));
    QCOMPARE(frm->CurrentCompra->Count(), 8);
    QCOMPARE(filas(*frm).size(), 8);
    QCOMPARE(testenv::mensajes(), QStringList{});

    frm.reset();
    auto otra = testenv::AbreCompras();
    QCOMPARE(otra->CurrentCompra->Count(), 8);
    QCOMPARE(lineas(*otra).mid(0, 5), esperado);
  }

  // One stored line copied: its unit's factor and unit cost, its price in that unit and the
  // margin, the amount before the discount, its warehouse, and a returned line (negative
  // quantity) coming back as a returned line.
  void renglon_data()
  {
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<bool>("caja");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("costo");
    QTest::addColumn<QString>("descuento");
    QTest::addColumn<int>("almacen");         // stored; -1 the test warehouse
    QTest::addColumn<QString>("costoUnitario");
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("utilidad");
    QTest::addColumn<bool>("devolucion");
    QTest::newRow("box of 12 at 120") << "arroz" << true << "2" << "120" << "0" << 1 << "10" << "240" << "170"
                                      << "41.67" << false;
    QTest::newRow("discounted piece") << "leche" << false << "3" << "10" << "10" << 1 << "10" << "27" << "15"
                                      << "50" << false;
    QTest::newRow("no price in its unit") << "sinprecio" << false << "1" << "50" << "0" << 1 << "50" << "50"
                                          << "0" << "-100" << false;
    QTest::newRow("no price, no cost") << "sinprecio" << false << "1" << "0" << "0" << 1 << "0" << "0" << "0"
                                       << "-1" << false;
    QTest::newRow("no warehouse") << "leche" << false << "1" << "10" << "0" << 0 << "10" << "10" << "15" << "50"
                                  << false;
    QTest::newRow("other warehouse") << "leche" << false << "1" << "10" << "0" << -1 << "10" << "10" << "15" << "50"
                                     << false;
    QTest::newRow("returned line") << "leche" << false << "-2" << "10" << "0" << 1 << "10" << "-20" << "15" << "50"
                                   << true;
  }
  void renglon()
  {
    QFETCH(QString, articulo);
    QFETCH(bool, caja);
    QFETCH(QString, cantidad);
    QFETCH(QString, costo);
    QFETCH(QString, descuento);
    QFETCH(int, almacen);
    QFETCH(QString, costoUnitario);
    QFETCH(QString, importe);
    QFETCH(QString, precio);
    QFETCH(QString, utilidad);
    QFETCH(bool, devolucion);
    const int clave = articulo == QLatin1String("arroz") ? arroz_ : articulo == QLatin1String("leche") ? leche_ : sinPrecio_;
    if (almacen < 0)
      almacen = bodega_;
    testenv::TCompraAnterior p;
    p.renglones = {{clave, cantidad, costo, descuento, almacen,
                    caja ? testenv::UnidadCompra(conn(), QStringLiteral("CAJA")) : 0}};
    const int compra = testenv::EscribeCompraAnterior(conn(), p);

    auto frm = testenv::AbreCompras();
    QVERIFY(frm->RecuperaFromCompraAnterior(compra));
    QCOMPARE(frm->CurrentCompra->Count(), 1);
    const ComprasTypes::TArticuloItem& r = *frm->CurrentCompra->GetItem(0);
    QCOMPARE(r.Clave, clave);
    QCOMPARE(r.IsEquivalencia, caja);
    QCOMPARE(r.CantidadEqui, caja ? c("12") : c("1"));
    QCOMPARE(r.CantidadEquiToMod, r.CantidadEqui);
    QCOMPARE(r.CantidadToMod, r.Cantidad);
    QCOMPARE(r.CostoUnitario.toSqlText(), Currency::parse(costoUnitario)->toSqlText());
    QCOMPARE(r.Importe, *Currency::parse(importe));
    QCOMPARE(r.Precio, *Currency::parse(precio));
    QCOMPARE(r.Utilidad, *Currency::parse(utilidad));
    QCOMPARE(r.Descuento, *Currency::parse(descuento));
    QCOMPARE(r.cveAlmacenToSave, almacen == 0 ? frm->cveAlmacen : almacen);
    QCOMPARE(r.Estatus, devolucion ? ComprasTypes::teDevolucion : ComprasTypes::teNormal);
    QCOMPARE(r.IVA, c("0"));   // the article's taxes now, not the stored rate
    QVERIFY(r.EqManager().Count() > 0 || articulo == QLatin1String("sinprecio"));
    db::TSql s(conn(), QStringLiteral("SELECT cvealmacentosave, estatus, costounitario FROM ComprasBackupDet "
                                      "WHERE ticket = :t AND caja = :c AND usuario = :u AND orden = 0"));
    db::TZQuery& q =
        s.p(QStringLiteral("t"), frm->CurrentCompra->Ticket).p(QStringLiteral("c"), frm->iCaja).p(QStringLiteral("u"), frm->iUsuario).Abre();
    QVERIFY(!q.Eof());
    QCOMPARE(q.Fields(0).AsInteger(), r.cveAlmacenToSave);
    QCOMPARE(q.Fields(1).AsInteger(), devolucion ? 1 : 0);
    QCOMPARE(q.Fields(2).AsCurrency(), r.CostoUnitario);
  }

  // The database refuses the open row of the third stored line: the error shows, and the two
  // lines copied before it (stored, as a copy keeps them) show in the list, the totals and the
  // counter with the line typed before, as a restart finds them.
  void fallaAMitad()
  {
    compraDeTres();
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("2*PC-SINPRECIO"));
    conn().ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_COPIA_PRUEBA 'renglon rechazado'"));
    conn().ExecuteDirect(QStringLiteral("CREATE TRIGGER COPIA_PRUEBA FOR COMPRASBACKUPDET ACTIVE BEFORE INSERT AS "
                                        "BEGIN IF (NEW.CODIGO = 'PC-PAN') THEN EXCEPTION E_COPIA_PRUEBA; END"));
    importa(*frm, QStringLiteral("FAC-3"));
    QVERIFY2(testenv::mensajes().join(QLatin1Char('\n')).contains(QStringLiteral("renglon rechazado")),
             qPrintable(testenv::mensajes().join(QLatin1Char('\n'))));
    QCOMPARE(lineas(*frm), filas(*frm));
    QCOMPARE(frm->CurrentCompra->Count(), 3);
    QCOMPARE(frm->Modelo->rowCount(), 3);
    // 2 × 50 + 4 × 10 + (240 less 10 %).
    QCOMPARE(ComprasTypes::CalculaTotales(*frm->CurrentCompra).SubTotal, c("356"));
    QCOMPARE(frm->rTotal, ComprasTypes::CalculaTotales(*frm->CurrentCompra).Total);
    QCOMPARE(frm->lblCount->text(), QStringLiteral("8"));
    QCOMPARE(frm->focusWidget(), static_cast<QWidget*>(frm->txtCodigo));
  }

  // A purchase without lines, or a key of no purchase, adds nothing and writes no row; the
  // command says why.
  void sinRenglones()
  {
    testenv::TCompraAnterior vacia;
    vacia.documento = QStringLiteral("VACIA");
    const int clave = testenv::EscribeCompraAnterior(conn(), vacia);
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-LECHE"));
    const QStringList antes = filas(*frm);

    QVERIFY(!frm->RecuperaFromCompraAnterior(clave));
    QVERIFY(!frm->RecuperaFromCompraAnterior(clave + 1000));
    QCOMPARE(frm->CurrentCompra->Count(), 1);

    importa(*frm, QStringLiteral("VACIA"));
    QCOMPARE(frm->CurrentCompra->Count(), 1);
    QCOMPARE(filas(*frm), antes);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Información: La compra seleccionada no tiene artículos.")});
  }

  // A stored line of an article gone from the catalogue is not copied (it would be a line of
  // no article), and the user is told which; an article with a second main code is copied once.
  void catalogoCambiado()
  {
    testenv::TCompraAnterior p;
    p.renglones = {{leche_, "2", "10"}};
    const int compra = testenv::EscribeCompraAnterior(conn(), p);
    db::TSql(conn(), QStringLiteral("INSERT INTO comprasdet (compra, orden, articulo, cantidad, unidad, costo, almacen) "
                                    "VALUES (:c, 1, -77, 1, 2, 5, 1)"))
        .p(QStringLiteral("c"), compra)
        .Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, 'PC-LECHE-2', 'P')"))
        .p(QStringLiteral("a"), leche_)
        .Ejecuta();
    auto frm = testenv::AbreCompras();
    QVERIFY(frm->RecuperaFromCompraAnterior(compra));
    QCOMPARE(lineas(*frm).size(), 1);
    QCOMPARE(frm->CurrentCompra->GetItem(0)->Clave, leche_);
    QCOMPARE(filas(*frm).size(), 1);
    QCOMPARE(testenv::mensajes(),
             QStringList{QStringLiteral("Advertencia: El renglón 2 de la compra es de un artículo que ya no existe en "
                                        "el catálogo: no se copió.")});
    // Two such lines are told in one message.
    DialogTester::clear();
    db::TSql(conn(), QStringLiteral("INSERT INTO comprasdet (compra, orden, articulo, cantidad, unidad, costo, almacen) "
                                    "VALUES (:c, 2, -78, 1, 2, 5, 1)"))
        .p(QStringLiteral("c"), compra)
        .Ejecuta();
    QVERIFY(frm->RecuperaFromCompraAnterior(compra));
    QCOMPARE(frm->CurrentCompra->Count(), 2);
    QCOMPARE(testenv::mensajes(),
             QStringList{QStringLiteral("Advertencia: Los renglones 2 y 3 de la compra son de artículos que ya no "
                                        "existen en el catálogo: no se copiaron.")});
  }

  // A stored line in a unit its article no longer has (the box was removed from the
  // catalogue) has no size to buy it by: it is not copied, and the copy says so, instead of
  // coming back as one piece at the box's cost.
  void unidadQueYaNoTiene()
  {
    testenv::TCompraAnterior p;
    p.renglones = {{leche_, "2", "10"}, {arroz_, "2", "120", "0", 0, testenv::UnidadCompra(conn(), QStringLiteral("CAJA"))}};
    const int compra = testenv::EscribeCompraAnterior(conn(), p);
    db::TSql(conn(), QStringLiteral("DELETE FROM equivalencias WHERE articulo = :a")).p(QStringLiteral("a"), arroz_).Ejecuta();
    auto frm = testenv::AbreCompras();
    QVERIFY(frm->RecuperaFromCompraAnterior(compra));
    QCOMPARE(frm->CurrentCompra->Count(), 1);
    QCOMPARE(frm->CurrentCompra->GetItem(0)->Clave, leche_);
    QCOMPARE(filas(*frm).size(), 1);
    QCOMPARE(testenv::mensajes(),
             QStringList{QStringLiteral("Advertencia: El renglón 2 de la compra es de una unidad que su artículo ya no "
                                        "tiene: no se copió.")});
  }

  // A copied line obeys the rules of a typed one: with [Compras] ArtProveedor only the
  // purchase supplier's articles, only articles of the document's kind (expense items only in
  // an expense document), no inactive article. A line that breaks one is not copied, and the
  // copy names it under its cause; the purchase reopened for modification keeps its lines.
  void reglasDeCaptura_data()
  {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("modifica");
    QTest::addColumn<int>("copiadas");
    QTest::addColumn<QStringList>("textos");
    QTest::newRow("de otro proveedor")
        << "proveedor" << false << 1
        << QStringList{QStringLiteral("Advertencia: El renglón 2 de la compra es de un artículo que no corresponde al "
                                      "proveedor seleccionado: no se copió.")};
    QTest::newRow("gasto en una compra de mercancía")
        << "gasto" << false << 1
        << QStringList{QStringLiteral("Advertencia: El renglón 2 de la compra es de un artículo que no va en un "
                                      "documento de tipo MERCANCIA: no se copió.")};
    QTest::newRow("inactivo") << "inactivo" << false << 1
                              << QStringList{QStringLiteral("Advertencia: El renglón 2 de la compra es de un artículo "
                                                            "inactivo: no se copió.")};
    QTest::newRow("dos inactivos y uno de otro proveedor")
        << "todos" << false << 1
        << QStringList{QStringLiteral("Advertencia: El renglón 2 de la compra es de un artículo que no corresponde al "
                                      "proveedor seleccionado: no se copió.\nLos renglones 3 y 4 de la compra son de "
                                      "artículos inactivos: no se copiaron.")};
    QTest::newRow("modificación: se conserva") << "todos" << true << 4 << QStringList{};
  }
  void reglasDeCaptura()
  {
    QFETCH(QString, caso);
    QFETCH(bool, modifica);
    QFETCH(int, copiadas);
    QFETCH(QStringList, textos);
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("Compras"), QStringLiteral("ArtProveedor"),
                     caso == QLatin1String("proveedor") || caso == QLatin1String("todos") ? QStringLiteral("1")
                                                                                          : QStringLiteral("0"));
    const int prov = testenv::ProveedorCompra(QStringLiteral("PROVEEDOR COPIA"));
    const int otro = testenv::ProveedorCompra(QStringLiteral("OTRO PROVEEDOR"));
    const int gasto = testenv::ArticuloCompra(QStringLiteral("PC-GASTO"), QStringLiteral("LUZ PRUEBA"), 4, "100");
    const int inactivo = testenv::ArticuloCompra(QStringLiteral("PC-INACTIVO"), QStringLiteral("INACTIVO PRUEBA"), 3,
                                                 "10", QStringLiteral("I"));
    const int inactivo2 = testenv::ArticuloCompra(QStringLiteral("PC-INACTIVO-2"), QStringLiteral("INACTIVO DOS"), 3,
                                                  "10", QStringLiteral("I"));
    for (const int a : {leche_, gasto, inactivo, inactivo2})
      testenv::SurteCompra(a, prov, QStringLiteral("10"));
    testenv::SurteCompra(pan_, otro, QStringLiteral("5"));
    testenv::TCompraAnterior p;
    p.proveedor = prov;
    p.renglones = {{leche_, "2", "10"}};
    if (caso == QLatin1String("proveedor"))
      p.renglones.push_back({pan_, "1", "5"});
    else if (caso == QLatin1String("gasto"))
      p.renglones.push_back({gasto, "1", "100"});
    else if (caso == QLatin1String("inactivo"))
      p.renglones.push_back({inactivo, "1", "10"});
    else
      p.renglones.insert(p.renglones.end(), {{pan_, "1", "5"}, {inactivo, "1", "10"}, {inactivo2, "1", "10"}});
    const int compra = testenv::EscribeCompraAnterior(conn(), p);
    auto frm = testenv::AbreCompras();
    frm->CurrentCompra->CveProveedor = prov;
    QVERIFY(frm->RecuperaFromCompraAnterior(compra, modifica));
    QCOMPARE(frm->CurrentCompra->Count(), copiadas);
    QCOMPARE(frm->CurrentCompra->GetItem(0)->Clave, leche_);
    QCOMPARE(filas(*frm).size(), copiadas);
    QCOMPARE(testenv::mensajes(), textos);
  }

  // A copied line passes the amount check of a typed one: a line whose amount, or the
  // purchase's total with it, leaves the amounts the program holds is not copied, and the copy
  // names it, instead of the total failing afterwards; the lines that fit are copied. The
  // purchase reopened for modification is checked the same way.
  void importeExcedido_data()
  {
    QTest::addColumn<QStringList>("cantidades");   // of PC-LECHE, PC-PAN, PC-ARROZ (by the piece)
    QTest::addColumn<QStringList>("costos");
    QTest::addColumn<bool>("modifica");
    QTest::addColumn<int>("copiadas");
    QTest::addColumn<QString>("texto");
    const QString uno = QStringLiteral("Advertencia: El renglón 2 de la compra excede el importe que la compra puede "
                                       "registrar: no se copió.");
    QTest::newRow("un renglón que no cabe solo")
        << QStringList{"2", "1000000", "1"} << QStringList{"10", "1000000000000", "10"} << false << 2 << uno;
    QTest::newRow("no cabe con los anteriores")
        << QStringList{"1", "1", "1"} << QStringList{"500000000000000", "500000000000000", "10"} << false << 2 << uno;
    QTest::newRow("dos que no caben")
        << QStringList{"1", "1", "1"} << QStringList{"500000000000000", "500000000000000", "500000000000000"} << false
        << 1
        << QStringLiteral("Advertencia: Los renglones 2 y 3 de la compra exceden el importe que la compra puede "
                          "registrar: no se copiaron.");
    QTest::newRow("modificación") << QStringList{"2", "1000000", "1"} << QStringList{"10", "1000000000000", "10"} << true
                                  << 2 << uno;
  }
  void importeExcedido()
  {
    QFETCH(QStringList, cantidades);
    QFETCH(QStringList, costos);
    QFETCH(bool, modifica);
    QFETCH(int, copiadas);
    QFETCH(QString, texto);
    testenv::TCompraAnterior p;
    const int articulos[] = {leche_, pan_, arroz_};
    for (int i = 0; i < 3; ++i)
      p.renglones.push_back({articulos[i], cantidades[i], costos[i]});
    const int compra = testenv::EscribeCompraAnterior(conn(), p);
    auto frm = testenv::AbreCompras();
    QVERIFY(frm->RecuperaFromCompraAnterior(compra, modifica));
    QCOMPARE(frm->CurrentCompra->Count(), copiadas);
    QCOMPARE(frm->CurrentCompra->GetItem(0)->Clave, leche_);
    QCOMPARE(filas(*frm).size(), copiadas);
    QCOMPARE(testenv::mensajes(), QStringList{texto});
    // The purchase as copied is totalled and shown.
    frm->RefrescaLista();
    const ComprasTypes::TTotalesCompra t = ComprasTypes::CalculaTotales(*frm->CurrentCompra);
    QVERIFY(t.Total > Currency());
  }

  // A line copied (Ctrl+F5) or reopened for modification (F2) keeps its article's "price
  // follows cost": saved at cost 10 with a margin of 50 %, the hand-set price 99 becomes 15.
  void precioSigueAlCosto_data()
  {
    QTest::addColumn<bool>("modifica");
    QTest::newRow("Ctrl+F5") << false;
    QTest::newRow("modificación") << true;
  }
  void precioSigueAlCosto()
  {
    QFETCH(bool, modifica);
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET precio_x_porcentaje = '1', porcentaje_precio = 50, "
                                    "precio1 = 99 WHERE clave = :a"))
        .p(QStringLiteral("a"), leche_)
        .Ejecuta();
    db::TSql(conn(), QStringLiteral("UPDATE precios SET precio = 99 WHERE articulo = :a")).p(QStringLiteral("a"), leche_).Ejecuta();
    testenv::TCompraAnterior p;
    p.proveedor = testenv::ProveedorCompra(QStringLiteral("PROVEEDOR PRUEBA"));
    p.documento = QStringLiteral("FAC-9");
    p.renglones = {{leche_, "4", "10", "0", 1}};
    testenv::EscribeCompraAnterior(conn(), p);
    auto frm = testenv::AbreCompras();
    if (modifica) {
      DialogTester::queueAnswer(ui::IDOK);
      testenv::Documento(*frm, QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("FAC-9"));
      QVERIFY(frm->CurrentCompra->IsModify);
    } else {
      importa(*frm, QStringLiteral("FAC-9"));
      testenv::Documento(*frm, QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("FAC-10"));
    }
    QCOMPARE(frm->CurrentCompra->Count(), 1);
    DialogTester::clear();
    QVERIFY(testenv::GuardaEnEfectivo(*frm) > 0);
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT CAST(a.precio1 AS NUMERIC(18,2)) || '/' || "
                                             "(SELECT CAST(MAX(p.precio) AS NUMERIC(18,2)) FROM precios p "
                                             "WHERE p.articulo = a.clave) FROM articulos a WHERE a.clave = :a"))
                 .p(QStringLiteral("a"), leche_)
                 .Escalar()
                 .toString(),
             QStringLiteral("15.00/15.00"));
  }

  // The row chosen is the purchase as the search showed it: one another register cancelled
  // meanwhile (a modification cancels it too and stores its replacement under another key) or
  // removed is not copied with the lines it had; the dialog says so and shows the search again,
  // where the replacement can be chosen. A purchase listed as cancelled is copied as listed.
  void compraCambiadaTrasLaBusqueda_data()
  {
    QTest::addColumn<QString>("listada");     // its status when the search lists it
    QTest::addColumn<QString>("mientras");    // what another register does before the choice
    QTest::addColumn<QString>("mensaje");     // empty: the lines are copied
    const QString cancelada = QStringLiteral("Información: La compra seleccionada fue cancelada en otra caja después "
                                             "de la búsqueda (una modificación también la cancela): no se copió. Se "
                                             "muestra la búsqueda de nuevo.");
    QTest::newRow("modificada en otra caja") << "A" << "modifica" << cancelada;
    QTest::newRow("cancelada en otra caja") << "A" << "cancela" << cancelada;
    QTest::newRow("borrada") << "A" << "borra"
                             << "Información: La compra seleccionada ya no existe: no se copió. Se muestra la "
                                "búsqueda de nuevo.";
    QTest::newRow("cancelada al buscar") << "C" << "" << "";
    QTest::newRow("sin cambios") << "A" << "" << "";
    QTest::newRow("sin estatus") << "" << "" << "";
  }
  void compraCambiadaTrasLaBusqueda()
  {
    QFETCH(QString, listada);
    QFETCH(QString, mientras);
    QFETCH(QString, mensaje);
    testenv::TCompraAnterior p;
    p.documento = QStringLiteral("FAC-3");
    p.estatus = listada;
    p.renglones = {{leche_, "4", "10"}, {arroz_, "2", "10"}};
    const int clave = testenv::EscribeCompraAnterior(conn(), p);
    if (listada.isEmpty())
      db::TSql(conn(), QStringLiteral("UPDATE compras SET estatus = NULL WHERE clave = :c")).p(QStringLiteral("c"), clave).Ejecuta();
    auto frm = testenv::AbreCompras();

    int reemplazo = 0;
    QStringList estatusTrasElAviso;
    DialogTester::queueModalResult([&](QDialog& d) {
      auto& dlg = static_cast<BusquedaCompra::TfrmBusquedaCompra&>(d);
      testenv::clic(dlg.btnBuscar);
      if (mientras == QLatin1String("modifica") || mientras == QLatin1String("cancela"))
        db::TSql(conn(), QStringLiteral("UPDATE compras SET estatus = 'C' WHERE clave = :c"))
            .p(QStringLiteral("c"), clave)
            .Ejecuta();
      if (mientras == QLatin1String("modifica")) {
        testenv::TCompraAnterior r = p;
        r.renglones = {{leche_, "5", "10"}};
        reemplazo = testenv::EscribeCompraAnterior(conn(), r);
      }
      if (mientras == QLatin1String("borra")) {
        db::TSql(conn(), QStringLiteral("DELETE FROM comprasdet WHERE compra = :c")).p(QStringLiteral("c"), clave).Ejecuta();
        db::TSql(conn(), QStringLiteral("DELETE FROM compraspago WHERE compra = :c")).p(QStringLiteral("c"), clave).Ejecuta();
        db::TSql(conn(), QStringLiteral("DELETE FROM compras WHERE clave = :c")).p(QStringLiteral("c"), clave).Ejecuta();
      }
      if (dlg.Modelo()->rowCount() != 1)
        qWarning("the search lists %d purchases", dlg.Modelo()->rowCount());
      testenv::dobleClicFila(dlg.lstCompras, 0, BusquedaCompra::TModeloCompras::colCaja);
      if (dlg.isVisible()) {
        // Still open: the search as it is now, and the replacement chosen from it.
        for (int i = 0; i < dlg.Modelo()->rowCount(); ++i)
          estatusTrasElAviso << dlg.Modelo()->index(i, BusquedaCompra::TModeloCompras::colEstatus).data().toString();
        const int fila = reemplazo ? (dlg.Modelo()->Item(0)->Clave() == reemplazo ? 0 : 1) : -1;
        if (fila >= 0)
          testenv::dobleClicFila(dlg.lstCompras, fila, BusquedaCompra::TModeloCompras::colCaja);
        else
          testenv::clic(dlg.btnCerrar);
      }
      return dlg.result();
    });
    testenv::PulsaCompra(*frm, Qt::Key_F5, Qt::ControlModifier);

    QCOMPARE(testenv::mensajes(), mensaje.isEmpty() ? QStringList{} : QStringList{mensaje});
    QStringList copiadas;
    for (const auto& l : frm->CurrentCompra->List())
      copiadas << QStringLiteral("%1 %2").arg(l->Codigo, l->Cantidad.toSqlText());
    QCOMPARE(filas(*frm), lineas(*frm));
    if (mensaje.isEmpty()) {
      QCOMPARE(copiadas, (QStringList{QStringLiteral("PC-LECHE 4.0000"), QStringLiteral("PC-ARROZ 2.0000")}));
      return;
    }
    if (mientras == QLatin1String("modifica")) {
      // The search shown again lists the cancelled purchase and its replacement; the
      // replacement's lines are the ones copied.
      estatusTrasElAviso.sort();
      QCOMPARE(estatusTrasElAviso, (QStringList{QStringLiteral("ACTIVA"), QStringLiteral("CANCELADA")}));
      QCOMPARE(copiadas, QStringList{QStringLiteral("PC-LECHE 5.0000")});
    } else {
      QCOMPARE(copiadas, QStringList{});
    }
  }

  // "Salir" in the search copies nothing and says nothing.
  void salir()
  {
    compraDeTres();
    auto frm = testenv::AbreCompras();
    importa(*frm, QString());
    QCOMPARE(frm->CurrentCompra->Count(), 0);
    QCOMPARE(filas(*frm), QStringList{});
    QCOMPARE(testenv::mensajes(), QStringList{});
    QVERIFY(frm->mnuImportarCompra->isEnabled());
  }
};

TOLVAR_TEST_MAIN(TestComprasImportar)
#include "tst_ComprasImportar.moc"
