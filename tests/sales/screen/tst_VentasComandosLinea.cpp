// The line commands of the sales screen as a cashier uses them from the code box: the price
// (F3) by hand with the catalogue update and by the price-level chooser, deleting a line
// (F10, Del), the article search (F9) with a quantity prefix, and "Cantidad en Precio"
// (Ctrl+F7); each with the privilege it needs.
#include "support/ComandosVentas.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"

#include "catalogue/ArticuloBusq.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/DialogTesterMeanwhile.h"
#include "platform/ui/Formats.h"
#include "sales/screen/dialogs/CambiarMultiprecio.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentasTypes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using money::Currency;
using testenv::Valor;
using ui::DialogTester;
using Ventas::TfrmVentas;
using VentasTypes::TArticuloItem;

namespace {

const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");        // 19.50
const QString kArroz = QStringLiteral("ARROZ A GRANEL");                    // bulk
const QString kRefresco = QStringLiteral("REFRESCO COLA COLA REAL 600 ML"); // also by the pack

Currency c(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

Currency dinero(const QString& sql, const QVariantMap& p = {})
{
  db::TSql s(dm::dmDatos->sqlBase, sql);
  for (auto it = p.begin(); it != p.end(); ++it)
    s.p(it.key(), it.value());
  return s.Abre().Fields(0).AsCurrency();
}

QString codigo(const QString& desc) { return testenv::CodigoDe(desc); }

// orden and articulo of the shown ticket's open-ticket rows.
QList<QPair<int, int>> filas(const TfrmVentas& frm)
{
  db::TSql s(dm::dmDatos->sqlBase, QStringLiteral("SELECT orden, articulo FROM ventasareas WHERE ticket = :t "
                                                  "AND caja = :c AND usuario = :u ORDER BY orden"));
  db::TZQuery& q =
      s.p(QStringLiteral("t"), frm.CurrentTicket->Ticket).p(QStringLiteral("c"), frm.iCaja).p(QStringLiteral("u"), frm.iUsuario).Abre();
  QList<QPair<int, int>> r;
  for (; !q.Eof(); q.Next())
    r << qMakePair(q.Fields(0).AsInteger(), q.Fields(1).AsInteger());
  return r;
}

} // namespace

class TestVentasComandosLinea : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  void ini(const QString& s, const QString& k, const QString& v)
  {
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(s, k, v);
  }

  std::unique_ptr<TfrmVentas> abre(int usuario = 1)
  {
    auto frm = testenv::AbreVentas(false, usuario);
    testenv::AseguraTicket(*frm);
    frm->CodigoFoco();
    return frm;
  }

private slots:
  void init()
  {
    testenv::AbreDemo(folder_);
    rezConsts::bTipoPrecioM = false;
    rezConsts::bTipoPrecioL = false;
  }
  void cleanup()
  {
    rezConsts::bTipoPrecioM = false;
    rezConsts::bTipoPrecioL = false;
    testenv::CierraDemo(folder_);
  }

  // F3 with manual prices and the update box: the line, the catalogue price and the margin
  // kept as the catalogue keeps it (percent over the cost, stored with "." decimals).
  void precioManualActualizaCatalogo()
  {
    const int atun = testenv::ClaveDe(kAtun);
    testenv::Ejecuta(QStringLiteral("UPDATE articulos SET ult_costo = 20, precio_x_porcentaje = '1' WHERE clave = :c"),
                     {{QStringLiteral("c"), atun}});
    // Two kits hold it, its price recorded as the article window left it.
    for (const QString& kit : {kArroz, kRefresco})
      testenv::Ejecuta(QStringLiteral("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (:k, :a, 2, 19.5)"),
                       {{QStringLiteral("k"), testenv::ClaveDe(kit)}, {QStringLiteral("a"), atun}});
    rezConsts::bTipoPrecioM = true;
    auto frm = abre();
    testenv::Escanea(*frm, codigo(kAtun));
    QString titulo;
    testenv::TecleaNumero(QStringLiteral("25.00"), true, &titulo);
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(titulo, QStringLiteral("Precio"));
    const TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    QCOMPARE(r->Precio, Currency(25));
    QCOMPARE(r->PrecioOriginal, Currency(25));
    QCOMPARE(dinero(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :c"), {{QStringLiteral("c"), atun}}),
             Currency(25));
    // (25 / 20 − 1) × 100
    QCOMPARE(dinero(QStringLiteral("SELECT porcentaje_precio FROM articulos WHERE clave = :c"), {{QStringLiteral("c"), atun}}),
             Currency(25));
    QCOMPARE(dinero(QStringLiteral("SELECT precio FROM precios WHERE articulo = :c AND unidad = :u"),
                    {{QStringLiteral("c"), atun}, {QStringLiteral("u"), r->ClaveUnidad}}),
             Currency(25));
    // Every kit that holds it (the shop's own and the two above) records its new public price.
    QCOMPARE(testenv::Valor(QStringLiteral("SELECT COUNT(*) || '|' || LIST(DISTINCT precio) FROM juegos WHERE articulo = :a"),
                            {{QStringLiteral("a"), atun}})
                 .toString(),
             QStringLiteral("3|25.0000"));
  }

  // The margin a stored price writes comes from the article as stored at that moment: another
  // register's purchase may have changed its cost, or its pricing mode, since the line was
  // scanned.
  void precioManualConCostoDeOtraCaja_data()
  {
    QTest::addColumn<QString>("modo");        // precio_x_porcentaje after the scan
    QTest::addColumn<QString>("margen");      // porcentaje_precio written (or left)
    QTest::newRow("nuevo costo") << QStringLiteral("1") << QStringLiteral("100.0000");
    QTest::newRow("ya sin margen") << QStringLiteral("0") << QStringLiteral("7.0000");
  }
  void precioManualConCostoDeOtraCaja()
  {
    QFETCH(QString, modo);
    QFETCH(QString, margen);
    const int atun = testenv::ClaveDe(kAtun);
    testenv::Ejecuta(QStringLiteral("UPDATE articulos SET ult_costo = 20, precio_x_porcentaje = '1', porcentaje_precio = 7 "
                                    "WHERE clave = :c"),
                     {{QStringLiteral("c"), atun}});
    rezConsts::bTipoPrecioM = true;
    auto frm = abre();
    testenv::Escanea(*frm, codigo(kAtun));
    // Another register's purchase: the cost halves, or the article leaves margin pricing.
    testenv::Ejecuta(QStringLiteral("UPDATE articulos SET ult_costo = 12.5, precio_x_porcentaje = :m WHERE clave = :c"),
                     {{QStringLiteral("m"), modo}, {QStringLiteral("c"), atun}});
    testenv::TecleaNumero(QStringLiteral("25.00"), true);
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(testenv::Valor(QStringLiteral("SELECT precio1 || '|' || porcentaje_precio FROM articulos WHERE clave = :c"),
                            {{QStringLiteral("c"), atun}})
                 .toString(),
             QStringLiteral("25.0000|") + margen);
  }

  // The catalogue's statements of a stored price go together: when one fails none stays (the
  // article's price, its unit's price, its kits), and the cashier is told.
  void precioManualFallidoNoDejaNada()
  {
    const int atun = testenv::ClaveDe(kAtun);
    testenv::Ejecuta(QStringLiteral("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (:k, :a, 2, 19.5)"),
                     {{QStringLiteral("k"), testenv::ClaveDe(kArroz)}, {QStringLiteral("a"), atun}});
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_PRUEBA_PROMOCION 'promocion rechazada'"));
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("CREATE TRIGGER T_PRUEBA_PROMOCION FOR PromocionesDet BEFORE UPDATE "
                                                      "AS BEGIN EXCEPTION E_PRUEBA_PROMOCION; END"));
    const QString catalogo = QStringLiteral(
        "SELECT a.precio1 || '|' || (SELECT LIST(precio) FROM precios WHERE articulo = a.clave) || '|' || "
        "(SELECT LIST(DISTINCT precio) FROM juegos WHERE articulo = a.clave) FROM articulos a WHERE a.clave = :c");
    const QString antes = Valor(catalogo, {{QStringLiteral("c"), atun}}).toString();
    rezConsts::bTipoPrecioM = true;
    auto frm = abre();
    testenv::Escanea(*frm, codigo(kAtun));
    testenv::Ejecuta(QStringLiteral("INSERT INTO PromocionesDet (promocion, articulo, unidad, precio) VALUES (77, :a, :u, 1)"),
                     {{QStringLiteral("a"), atun}, {QStringLiteral("u"), frm->CurrentTicket->FocusedItem->ClaveUnidad}});
    testenv::TecleaNumero(QStringLiteral("25.00"), true);
    testenv::Pulsa(*frm, Qt::Key_F3);
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("promocion rechazada")));
    QCOMPARE(Valor(catalogo, {{QStringLiteral("c"), atun}}).toString(), antes);
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }

  // Sold by the pack: the pack's own price and its promotions change, the article's does not.
  void precioManualEquivalencia()
  {
    const int refresco = testenv::ClaveDe(kRefresco);
    // The pack of six gets a code of its own to be scanned by.
    testenv::Ejecuta(QStringLiteral("UPDATE equivalencias SET codigo = 'PAQ-REFRESCO-6' WHERE articulo = :a "
                                    "AND unidad_equi = (SELECT clave FROM unidades WHERE nombre = 'PAQUETE')"),
                     {{QStringLiteral("a"), refresco}});
    const QVariant paquete = Valor(QStringLiteral("SELECT FIRST 1 codigo FROM equivalencias WHERE articulo = :a "
                                                  "AND codigo = 'PAQ-REFRESCO-6'"),
                                   {{QStringLiteral("a"), refresco}});
    QVERIFY2(paquete.isValid(), "the demo soft drink is sold by the pack of six");
    const Currency antes =
        dinero(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :c"), {{QStringLiteral("c"), refresco}});
    rezConsts::bTipoPrecioM = true;
    auto frm = abre();
    testenv::Escanea(*frm, paquete.toString().trimmed());
    const TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    QVERIFY(r);
    testenv::Ejecuta(QStringLiteral("INSERT INTO PromocionesDet (promocion, articulo, unidad, precio) VALUES (77, :a, :u, 1)"),
                     {{QStringLiteral("a"), refresco}, {QStringLiteral("u"), r->ClaveUnidad}});
    // A kit holding the article keeps the article's public price, which the pack leaves.
    testenv::Ejecuta(QStringLiteral("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (:k, :a, 1, :p)"),
                     {{QStringLiteral("k"), testenv::ClaveDe(kArroz)}, {QStringLiteral("a"), refresco},
                      {QStringLiteral("p"), antes.toDouble()}});
    testenv::TecleaNumero(QStringLiteral("80"), true);
    testenv::Pulsa(*frm, Qt::Key_F3);
    QVERIFY(r->IsEquivalencia);
    QCOMPARE(dinero(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :c"), {{QStringLiteral("c"), refresco}}),
             antes);
    QCOMPARE(dinero(QStringLiteral("SELECT precio FROM PromocionesDet WHERE promocion = 77")), Currency(80));
    QCOMPARE(dinero(QStringLiteral("SELECT precio FROM juegos WHERE articulo = :a"), {{QStringLiteral("a"), refresco}}),
             antes);
  }

  // F3 with manual prices and the update box on a line priced by quantity tiers (by the piece
  // or by the pack): the first tier of the line's unit takes the price typed, with its margin
  // over what that unit costs (a pack costs its pieces); the other tiers and the other unit's
  // tiers stay as they were.
  void precioManualActualizaEscalas_data()
  {
    QTest::addColumn<bool>("paquete");
    QTest::newRow("pieza") << false;
    QTest::newRow("paquete") << true;
  }
  void precioManualActualizaEscalas()
  {
    QFETCH(bool, paquete);
    ini(QStringLiteral("REZ"), QStringLiteral("AutoPrecio"), QStringLiteral("1"));
    const int refresco = testenv::ClaveDe(kRefresco);
    const QVariantMap art{{QStringLiteral("a"), refresco}};
    testenv::Ejecuta(QStringLiteral("UPDATE equivalencias SET codigo = 'PAQ-REFRESCO-6' WHERE articulo = :a "
                                    "AND unidad_equi = (SELECT clave FROM unidades WHERE nombre = 'PAQUETE')"),
                     art);
    testenv::Ejecuta(QStringLiteral("UPDATE articulos SET ult_costo = 10 WHERE clave = :a"), art);
    const int pieza = Valor(QStringLiteral("SELECT unidade FROM articulos WHERE clave = :a"), art).toInt();
    const int paq = Valor(QStringLiteral("SELECT unidad_equi FROM equivalencias WHERE codigo = 'PAQ-REFRESCO-6'")).toInt();
    const Currency piezas =
        dinero(QStringLiteral("SELECT cantidad_base FROM equivalencias WHERE codigo = 'PAQ-REFRESCO-6'"));
    QVERIFY(piezas > Currency(1));
    // Tiers 900 by the piece, 901 by the pack.
    int clave = 900;
    for (int unidad : {pieza, paq}) {
      testenv::Ejecuta(QStringLiteral("INSERT INTO MultiPrecios (clave, articulo, unidad) VALUES (:m, :a, :u)"),
                       {{QStringLiteral("m"), clave}, {QStringLiteral("a"), refresco}, {QStringLiteral("u"), unidad}});
      for (const char* tramo : {"50, 1, 99, 0, 3", "40, 100, 9999, 1, 2"})
        testenv::Ejecuta(QStringLiteral("INSERT INTO MultiPreciosDet (MultiPrecio, precio, minimo, maximo, orden, "
                                        "MargenUtilidad) VALUES (:m, ") +
                             QLatin1String(tramo) + QStringLiteral(")"),
                         {{QStringLiteral("m"), clave}});
      ++clave;
    }
    rezConsts::bTipoPrecioM = true;
    auto frm = abre();
    testenv::Escanea(*frm, paquete ? QStringLiteral("PAQ-REFRESCO-6") : codigo(kRefresco));
    const TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    QVERIFY(r->IsMultiPrecio);
    // A quarter over the unit's cost.
    const Currency precio =
        Currency(10).multiply(paquete ? piezas : Currency(1), money::RoundingMode::Nearest).multiply(c("1.25"), money::RoundingMode::Nearest);
    testenv::TecleaNumero(QString::number(precio.toDouble(), 'f', 2), true);
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(r->Precio, precio);
    const QString tramos = QStringLiteral("SELECT LIST(precio || '/' || MargenUtilidad, ' ') FROM "
                                          "(SELECT precio, MargenUtilidad FROM MultiPreciosDet WHERE MultiPrecio = :m "
                                          "ORDER BY orden)");
    const QString elegido = precio.toSqlText() + QStringLiteral("/25.0000 40.0000/2.0000");
    const QString intacto = QStringLiteral("50.0000/3.0000 40.0000/2.0000");
    QCOMPARE(Valor(tramos, {{QStringLiteral("m"), 900}}).toString(), paquete ? intacto : elegido);
    QCOMPARE(Valor(tramos, {{QStringLiteral("m"), 901}}).toString(), paquete ? elegido : intacto);
  }

  // A price of 0 is ignored; without the box the catalogue stays.
  void precioManualCeroSinActualizar()
  {
    rezConsts::bTipoPrecioM = true;
    auto frm = abre();
    testenv::Escanea(*frm, codigo(kAtun));
    const int atun = testenv::ClaveDe(kAtun);
    const Currency antes = frm->CurrentTicket->FocusedItem->Precio;
    testenv::TecleaNumero(QStringLiteral("0"), true);
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(frm->CurrentTicket->FocusedItem->Precio, antes);
    DialogTester::clear();
    testenv::TecleaNumero(QStringLiteral("22"));
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(frm->CurrentTicket->FocusedItem->Precio, Currency(22));
    QCOMPARE(dinero(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :c"), {{QStringLiteral("c"), atun}}), antes);
  }

  // F3 with a price of 0 or below: the line keeps its price and the cashier is told why, by
  // hand or from a price level that has no price.
  void precioNoPositivo_data()
  {
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("precio");
    QTest::newRow("a mano 0") << true << "0";
    QTest::newRow("a mano negativo") << true << "-5";
    QTest::newRow("nivel en 0") << false << "0";
    QTest::newRow("nivel negativo") << false << "-1";
  }
  void precioNoPositivo()
  {
    QFETCH(bool, manual);
    QFETCH(QString, precio);
    rezConsts::bTipoPrecioM = manual;
    rezConsts::bTipoPrecioL = !manual;
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
    auto frm = abre();
    testenv::Escanea(*frm, codigo(kAtun));
    const TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    const Currency antes = r->Precio;
    if (manual) {
      testenv::TecleaNumero(precio, true);
    } else {
      testenv::Ejecuta(QStringLiteral("UPDATE articulos SET precio2 = ") + precio + QStringLiteral(" WHERE clave = :c"),
                       {{QStringLiteral("c"), testenv::ClaveDe(kAtun)}});
      DialogTester::queueModal([](QDialog& d) {
        auto& dlg = static_cast<CambiarMultiprecio::TfrmCambiarMultiprecio&>(d);
        dlg.lstPrecios->setCurrentItem(dlg.lstPrecios->topLevelItem(1));
        QTest::keyClick(dlg.lstPrecios, Qt::Key_Return);
      });
    }
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(testenv::Mensajes(),
             QStringList{QStringLiteral("Cambiar precio: El precio debe ser mayor que cero; el artículo conserva su precio.")});
    QCOMPARE(r->Precio, antes);
    QCOMPARE(dinero(QStringLiteral("SELECT precio FROM ventasareas WHERE ticket = :t AND caja = :c AND usuario = :u"),
                    {{QStringLiteral("t"), frm->CurrentTicket->Ticket},
                     {QStringLiteral("c"), frm->iCaja},
                     {QStringLiteral("u"), frm->iUsuario}}),
             antes);
  }

  // By price levels: the chooser lists the article's prices; an inactive level stays open
  // with its message, the first level is taken with Enter.
  void precioPorNivel()
  {
    rezConsts::bTipoPrecioL = true;
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio3Active"), QStringLiteral("0"));
    auto frm = abre();
    testenv::Escanea(*frm, codigo(kAtun));
    const int atun = testenv::ClaveDe(kAtun);
    testenv::Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 18.75, precio3 = 15 WHERE clave = :c"),
                     {{QStringLiteral("c"), atun}});
    QStringList captions;
    DialogTester::queueModal([&captions](QDialog& d) {
      auto& dlg = static_cast<CambiarMultiprecio::TfrmCambiarMultiprecio&>(d);
      for (int i = 0; i < dlg.lstPrecios->topLevelItemCount(); ++i)
        captions << dlg.lstPrecios->topLevelItem(i)->text(0) + QStringLiteral(" ") + dlg.lstPrecios->topLevelItem(i)->text(1);
      dlg.lstPrecios->setCurrentItem(dlg.lstPrecios->topLevelItem(2));
      QTest::keyClick(dlg.lstPrecios, Qt::Key_Return);
      QVERIFY(dlg.isVisible());
      dlg.lstPrecios->setCurrentItem(dlg.lstPrecios->topLevelItem(0));
      QTest::keyClick(dlg.lstPrecios, Qt::Key_Return);
    });
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(captions.first(), QStringLiteral("Precio Publico 18.75"));
    QCOMPARE(captions.size(), 4);
    QCOMPARE(testenv::Mensajes(), QStringList{QStringLiteral("Preco no válido: El precio seleccionado no se encuentra activo.")});
    QCOMPARE(frm->CurrentTicket->FocusedItem->Precio, c("18.75"));
  }

  // By price levels on a line sold by the pack: the chooser offers the pack's price, as the
  // level box and "Lista de Precios" price a pack, and the line keeps it; never the article's
  // price of one piece.
  void precioPorNivelEnPaquete()
  {
    rezConsts::bTipoPrecioL = true;
    const int refresco = testenv::ClaveDe(kRefresco);
    testenv::Ejecuta(QStringLiteral("UPDATE equivalencias SET codigo = 'PAQ-REFRESCO-6' WHERE articulo = :a "
                                    "AND unidad_equi = (SELECT clave FROM unidades WHERE nombre = 'PAQUETE')"),
                     {{QStringLiteral("a"), refresco}});
    auto frm = abre();
    testenv::Escanea(*frm, QStringLiteral("PAQ-REFRESCO-6"));
    const TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    QVERIFY(r && r->IsEquivalencia);
    const Currency paquete = r->Precio;
    QVERIFY(paquete != dinero(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :c"), {{QStringLiteral("c"), refresco}}));
    QString ofrecido;
    DialogTester::queueModal([&ofrecido](QDialog& d) {
      auto& dlg = static_cast<CambiarMultiprecio::TfrmCambiarMultiprecio&>(d);
      ofrecido = dlg.lstPrecios->topLevelItem(0)->text(1);
      dlg.lstPrecios->setCurrentItem(dlg.lstPrecios->topLevelItem(0));
      QTest::keyClick(dlg.lstPrecios, Qt::Key_Return);
    });
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(ofrecido, ui::FormatCurr(QStringLiteral("#,##0.00"), paquete));
    QCOMPARE(r->Precio, paquete);
    QCOMPARE(r->PrecioOriginal, paquete);
    QCOMPARE(frm->rTotal, paquete);
  }

  // Without a line the chooser names the levels only and sets the ticket's level.
  void precioSinRenglonEligeNivel()
  {
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
    auto frm = abre();
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<CambiarMultiprecio::TfrmCambiarMultiprecio&>(d);
      QVERIFY(dlg.lstPrecios->isColumnHidden(1));
      dlg.lstPrecios->setCurrentItem(dlg.lstPrecios->topLevelItem(1));
      QTest::keyClick(dlg.lstPrecios, Qt::Key_Return);
    });
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(frm->CurrentTicket->TipoPrecio, 2);
    QCOMPARE(frm->cmbPrecio->currentIndex(), 1);
  }

  // Deleting the second of three lines, by F10 and by Del from the empty code box:
  // the third row moves to orden 1 and is focused, the line deleted is audited.
  void eliminaSegundoDeTres_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::newRow("F10") << int(Qt::Key_F10);
    QTest::newRow("Supr") << int(Qt::Key_Delete);
  }
  void eliminaSegundoDeTres()
  {
    QFETCH(int, tecla);
    auto frm = abre();
    testenv::Escanea(*frm, codigo(kRefresco));
    testenv::Escanea(*frm, QStringLiteral("2*") + codigo(kAtun));
    testenv::Escanea(*frm, codigo(kArroz));
    frm->CurrentTicket->FocusedItem = frm->CurrentTicket->Items(1);
    frm->SeleccionaRenglon();
    DialogTester::queueAnswer(ui::IDOK);
    testenv::Pulsa(*frm, Qt::Key(tecla));
    QCOMPARE(testenv::Mensajes(), QStringList{QStringLiteral("Eliminar: ¿Desea eliminar el artículo seleccionado?")});
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    const int arroz = testenv::ClaveDe(kArroz);
    QCOMPARE(frm->CurrentTicket->FocusedItem->Clave, arroz);
    QCOMPARE(frm->CurrentTicket->FocusedItem->Orden, 1);
    QCOMPARE(filas(*frm), (QList<QPair<int, int>>{{0, testenv::ClaveDe(kRefresco)}, {1, arroz}}));
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ArtEliminados WHERE articulo = :a AND cantidad = 2 AND usuario = 1"),
                   {{QStringLiteral("a"), testenv::ClaveDe(kAtun)}})
                 .toInt(),
             1);
  }

  // Del with text in the code box edits the text and leaves the lines alone.
  void suprConTextoEditaCodigo()
  {
    auto frm = abre();
    testenv::Escanea(*frm, codigo(kAtun));
    QTest::keyClicks(frm->txtCodigo, QStringLiteral("123"));
    frm->txtCodigo->setCursorPosition(0);
    QTest::keyClick(frm->txtCodigo, Qt::Key_Delete);
    QCOMPARE(frm->txtCodigo->text(), QStringLiteral("23"));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(DialogTester::records().size(), 0);
  }

  // F9 after "5*": the picked article comes with quantity 5.
  void busquedaArticulosConPrefijo()
  {
    auto frm = abre();
    QTest::keyClicks(frm->txtCodigo, QStringLiteral("5*"));
    const QString atun = codigo(kAtun);
    int lista = 0;
    DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<ArticuloBusq::TfrmArticuloBusq&>(d);
      lista = dlg.ListaPrecios();
      dlg.chkCodigo->setChecked(true);
      dlg.txtCodigoBusq->setText(atun);
      dlg.btnBuscar->click();
      QTest::keyClick(dlg.lstArticulos, Qt::Key_Down);
      dlg.btnSeleccionar->click();
    });
    QTest::keyClick(frm->txtCodigo, Qt::Key_F9);
    QCOMPARE(lista, 1);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Clave, testenv::ClaveDe(kAtun));
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(5));
    QVERIFY(frm->txtCodigo->text().isEmpty());
  }

  // "Cantidad en Precio": an amount of money over the price, cut down to four decimals; a
  // line without price is refused.
  void cantidadEnPrecio_data()
  {
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("cantidad");   // empty: refused, the quantity stays 1
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("3.3333") << "3.00" << "10.00" << "3.3333" << QString();
    QTest::newRow("exacta") << "26.00" << "13" << "0.5" << QString();
    // An amount that buys less than the smallest quantity a line holds: no line of nothing.
    QTest::newRow("menos de una diezmilésima") << "1000.00" << "0.05" << QString()
                                               << QStringLiteral("Error: La cantidad es Incorrecta!!!");
    QTest::newRow("cero") << "0" << "10" << QString()
                          << QStringLiteral("Error: El artículo no tiene precio, no se puede calcular la cantidad.");
  }
  void cantidadEnPrecio()
  {
    QFETCH(QString, precio);
    QFETCH(QString, importe);
    QFETCH(QString, cantidad);
    QFETCH(QString, mensaje);
    ini(QStringLiteral("REZ"), QStringLiteral("CTRLF7"), QStringLiteral("1"));
    auto frm = abre();
    TArticuloItem* r = testenv::AgregaRenglon(*frm, codigo(kArroz));
    r->Precio = r->PrecioOriginal = *Currency::parse(precio);
    if (!mensaje.isEmpty()) {
      // A line with a price asks the amount first.
      if (r->Precio > Currency())
        testenv::TecleaNumero(importe, false);
      testenv::Pulsa(*frm, Qt::Key_F7, Qt::ControlModifier);
      QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), 1.0);
      QCOMPARE(testenv::Mensajes(), QStringList{mensaje});
      QCOMPARE(r->Cantidad, Currency(1));
      QCOMPARE(DialogTester::pendingModals(), 0);
      return;
    }
    QString titulo;
    testenv::TecleaNumero(importe, false, &titulo);
    testenv::Pulsa(*frm, Qt::Key_F7, Qt::ControlModifier);
    QCOMPARE(titulo, QStringLiteral("Cantidad Vendida"));
    QCOMPARE(r->Cantidad, *Currency::parse(cantidad));
    QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("cantidad")).toDouble(), cantidad.toDouble());
  }

  // Each guarded line command: a holder goes on silently, a cashier meets the supervisor
  // dialog for that privilege, and a refusal changes nothing.
  void privilegios_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("autorizacion");
    QTest::newRow("F3") << int(Qt::Key_F3) << int(Qt::NoModifier) << "Autorización - Cambiar precios (Ventas)";
    QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << "Autorización - Cancelar artículo (Ventas)";
    QTest::newRow("Ctrl+G") << int(Qt::Key_G) << int(Qt::ControlModifier) << "Autorización - Otorgar Descuentos (Ventas)";
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(Qt::ControlModifier) << "Autorización - Otorgar Descuentos (Ventas)";
  }
  void privilegios()
  {
    QFETCH(int, tecla);
    QFETCH(int, mods);
    QFETCH(QString, autorizacion);
    rezConsts::bTipoPrecioM = true;
    testenv::AltaCajera();
    {
      // The holder: the command's own prompt comes first, without any authorization.
      auto frm = abre(1);
      testenv::AgregaRenglon(*frm, codigo(kAtun));
      DialogTester::queueModalResult(QDialog::Rejected);
      DialogTester::queueAnswer(ui::IDCANCEL);
      testenv::Pulsa(*frm, Qt::Key(tecla), Qt::KeyboardModifiers(mods));
      QVERIFY(!testenv::Ventanas().contains(QStringLiteral("frmAutoriza")));
      QCOMPARE(frm->CurrentTicket->Count(), 1);
      DialogTester::clear();
      frm.reset();
    }
    auto frm = abre(2);
    testenv::AgregaRenglon(*frm, codigo(kAtun));
    const Currency precio = frm->CurrentTicket->FocusedItem->Precio;
    testenv::AutorizaSupervisor(false);
    testenv::Pulsa(*frm, Qt::Key(tecla), Qt::KeyboardModifiers(mods));
    QCOMPARE(testenv::Ventanas(), QStringList{QStringLiteral("frmAutoriza")});
    QCOMPARE(DialogTester::records().first().caption, autorizacion);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->FocusedItem->Precio, precio);
  }

  // The leave of F3 counts as stored once the price is chosen: V06 taken from the cashier or
  // from the supervisor who gave it, or the cashier deactivated, while the prompt or the level
  // chooser was open changes neither the line nor the catalogue, and says so; another
  // privilege taken away meanwhile changes nothing.
  void precioConPermisoRetirado_data()
  {
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("usuario");
    QTest::addColumn<QString>("cambio");   // made while the prompt is open
    QTest::addColumn<bool>("cambia");
    const QString sinV06 = QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V06'");
    QTest::newRow("a mano, sin V06") << true << 1 << sinV06 << false;
    QTest::newRow("a mano, desactivado") << true << 1 << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << false;
    QTest::newRow("a mano, sin V08") << true << 1 << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V08'" << true;
    QTest::newRow("nivel, sin V06") << false << 1 << sinV06 << false;
    QTest::newRow("supervisor, sin V06") << true << 2 << sinV06 << false;
    QTest::newRow("supervisor") << true << 2 << QString() << true;
  }
  void precioConPermisoRetirado()
  {
    QFETCH(bool, manual);
    QFETCH(int, usuario);
    QFETCH(QString, cambio);
    QFETCH(bool, cambia);
    rezConsts::bTipoPrecioM = manual;
    rezConsts::bTipoPrecioL = !manual;
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
    const int atun = testenv::ClaveDe(kAtun);
    testenv::Ejecuta(QStringLiteral("UPDATE articulos SET precio2 = 25 WHERE clave = :c"), {{QStringLiteral("c"), atun}});
    const QString catalogo = QStringLiteral("SELECT precio1 FROM articulos WHERE clave = :c");
    const Currency catalogoAntes = dinero(catalogo, {{QStringLiteral("c"), atun}});
    if (usuario != 1)
      testenv::AltaCajera();
    auto frm = abre(usuario);
    testenv::Escanea(*frm, codigo(kAtun));
    const TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    const Currency antes = r->Precio;
    if (usuario != 1)
      testenv::AutorizaSupervisor(true);
    const auto mientras = [cambio] {
      if (!cambio.isEmpty())
        testenv::Ejecuta(cambio);
    };
    if (manual) {
      testenv::TecleaNumero(QStringLiteral("25.00"), true, nullptr, mientras);
    } else {
      DialogTester::queueModal([mientras](QDialog& d) {
        auto& dlg = static_cast<CambiarMultiprecio::TfrmCambiarMultiprecio&>(d);
        mientras();
        dlg.lstPrecios->setCurrentItem(dlg.lstPrecios->topLevelItem(1));
        QTest::keyClick(dlg.lstPrecios, Qt::Key_Return);
      });
    }
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(testenv::Mensajes(),
             cambia ? QStringList{}
                    : QStringList{QStringLiteral("Error: El usuario que autorizó \"Cambiar precios (Ventas)\" ya no está "
                                                 "activo o ya no tiene ese privilegio. No se cambió el precio.")});
    QCOMPARE(r->Precio, cambia ? Currency(25) : antes);
    QCOMPARE(dinero(catalogo, {{QStringLiteral("c"), atun}}), cambia && manual ? Currency(25) : catalogoAntes);
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }

  // The leave of F10 counts as stored once the question is answered: V03 taken from the
  // cashier or from the supervisor who gave it, or the cashier deactivated, meanwhile removes
  // nothing and records nothing, and says so.
  void eliminaConPermisoRetirado_data()
  {
    QTest::addColumn<int>("usuario");
    QTest::addColumn<QString>("cambio");   // made while the question is open
    QTest::addColumn<bool>("elimina");
    const QString sinV03 = QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V03'");
    QTest::newRow("sin V03") << 1 << sinV03 << false;
    QTest::newRow("desactivado") << 1 << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << false;
    QTest::newRow("sin V08") << 1 << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V08'" << true;
    QTest::newRow("supervisor, sin V03") << 2 << sinV03 << false;
  }
  void eliminaConPermisoRetirado()
  {
    QFETCH(int, usuario);
    QFETCH(QString, cambio);
    QFETCH(bool, elimina);
    if (usuario != 1)
      testenv::AltaCajera();
    auto frm = abre(usuario);
    testenv::Escanea(*frm, codigo(kAtun));
    if (usuario != 1)
      testenv::AutorizaSupervisor(true);
    ui::queueAnswerMeanwhile(ui::IDOK, [cambio] { testenv::Ejecuta(cambio); });
    testenv::Pulsa(*frm, Qt::Key_F10);
    QStringList mensajes{QStringLiteral("Eliminar: ¿Desea eliminar el artículo seleccionado?")};
    if (!elimina)
      mensajes << QStringLiteral("Error: El usuario que autorizó \"Cancelar artículo (Ventas)\" ya no está activo o ya no "
                                 "tiene ese privilegio. No se eliminó el artículo.");
    QCOMPARE(testenv::Mensajes(), mensajes);
    QCOMPARE(frm->CurrentTicket->Count(), elimina ? 0 : 1);
    QCOMPARE(filas(*frm).size(), elimina ? 0 : 1);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ArtEliminados")).toInt(), elimina ? 1 : 0);
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }
};

TOLVAR_TEST_MAIN(TestVentasComandosLinea)
#include "tst_VentasComandosLinea.moc"
