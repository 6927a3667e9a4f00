// Whatever changes a line of the till's ticket (a weight from the scale, the price level of the
// ticket or of one line, the quantity, the unit, a repeated scan, a line removed), every line
// ends priced as a new ticket holding the same lines would price them: quantity tiers,
// promotions and volume discounts included.
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"
#include "support/ComandosVentas.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentasTypes.h"

#include <QAction>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>
#include <functional>

using money::Currency;
using testenv::Ejecuta;
using testenv::Valor;
using ui::DialogTester;
using Ventas::TfrmVentas;
using VentasTypes::TArticuloItem;

namespace {

const QString kPlatano = QStringLiteral("PLATANO TABASCO%");                 // bulk, 24.50 a kilo
const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");         // 19.50
const QString kLapiz = QStringLiteral("LAPIZ DEL NO. 2 LA PLUMA 1 PZA");     // 6.50, also by the box of 12

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

void ini(const QString& seccion, const QString& clave, const QString& valor)
{
  ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(seccion, clave, valor);
}

QVariantMap hoy()
{
  return {{QStringLiteral("d"), QDate::currentDate().addDays(-1)}, {QStringLiteral("h"), QDate::currentDate().addDays(1)}};
}

// A promotion in force all day on the article's base unit: N units for M units (tipo 0) or N
// units for the amount M (tipo 1).
void promocion(int clave, const QString& articulo, const char* N, const char* M, int tipo)
{
  QVariantMap p = hoy();
  p[QStringLiteral("clave")] = clave;
  p[QStringLiteral("n")] = QString::fromLatin1(N);
  p[QStringLiteral("m")] = QString::fromLatin1(M);
  p[QStringLiteral("tipo")] = tipo;
  Ejecuta(QStringLiteral("INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, fechaini, "
                         "fechafin, horaini, horafin) VALUES (:clave, :n, :m, :tipo, 0, :d, :h, '00:00', '23:59')"),
          p);
  Ejecuta(QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio, restriccion) "
                         "SELECT :clave, clave, unidade, precio1, 0 FROM articulos WHERE desc_larga LIKE :a"),
          {{QStringLiteral("clave"), clave}, {QStringLiteral("a"), articulo}});
}

// A volume discount in force today on the article: porcentaje percent, or cantidad off each
// unit, from desde units up.
void volumen(int articulo, int desde, int porcentaje, int cantidad)
{
  QVariantMap p = hoy();
  p[QStringLiteral("a")] = articulo;
  p[QStringLiteral("v")] = desde;
  p[QStringLiteral("p")] = porcentaje;
  p[QStringLiteral("c")] = cantidad;
  Ejecuta(QStringLiteral("INSERT INTO descuentos (articulo, volumen, porcentaje, cantidad, total, fechaini, fechafin) "
                         "VALUES (:a, :v, :p, :c, 0, :d, :h)"),
          p);
}

// What a line is charged: its unit, quantity, price, discount and amount.
QStringList renglones(const TfrmVentas& frm)
{
  QStringList r;
  for (const auto& l : frm.CurrentTicket->List())
    r << QStringLiteral("%1 %2 %3 × %4 a %5 - %6% = %7")
             .arg(l->Articulo, l->NombreUnidad, l->Cantidad.toSqlText(), l->Precio.toSqlText(),
                  l->PrecioNeto.toSqlText(), l->Descuento.toSqlText(), l->Importe.toSqlText());
  r << QStringLiteral("total %1, subtotal %2, IVA %3").arg(frm.rTotal.toSqlText(), frm.rSubtotal.toSqlText(),
                                                           frm.rIva.toSqlText());
  return r;
}

// A new ticket (prepared by prepara: its level) given the shown ticket's lines, each scanned
// with its quantity by the code of its unit, charges exactly what the shown ticket charges.
void comoTicketNuevo(TfrmVentas& frm, const std::function<void()>& prepara = {})
{
  const QStringList antes = renglones(frm);
  QStringList codigos;
  for (const auto& l : frm.CurrentTicket->List())
    codigos << l->Cantidad.toSqlText() + QLatin1Char('*') + (l->CodigoEq.isEmpty() ? l->Codigo : l->CodigoEq);
  frm.mnuNuevaVenta->trigger();
  if (prepara)
    prepara();
  for (const QString& codigo : codigos)
    testenv::Escanea(frm, codigo);
  QCOMPARE(antes, renglones(frm));
}

// The pencils' box unit, sold at 70.00 a box.
int cajaDeLapices()
{
  const int lapiz = testenv::ClaveDe(kLapiz);
  const int caja = Valor(QStringLiteral("SELECT FIRST 1 unidad_equi FROM equivalencias WHERE articulo = :a"),
                         {{QStringLiteral("a"), lapiz}})
                       .toInt();
  Ejecuta(QStringLiteral("UPDATE OR INSERT INTO precios (articulo, unidad, precio) VALUES (:a, :u, 70) "
                         "MATCHING (articulo, unidad)"),
          {{QStringLiteral("a"), lapiz}, {QStringLiteral("u"), caja}});
  return caja;
}

void nivel(TfrmVentas& frm, int n)
{
  const int i = frm.cmbPrecio->findData(n);
  frm.cmbPrecio->setCurrentIndex(i);
  emit frm.cmbPrecio->activated(i);
}

} // namespace

class TestVentasRepreciado : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private slots:
  void init()
  {
    testenv::AbreDemo(folder_);
    ini(QStringLiteral("Config"), QStringLiteral("Promociones"), QStringLiteral("1"));
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
  }
  void cleanup()
  {
    rezConsts::bTipoPrecioL = false;
    rezConsts::bTipoPrecioM = false;
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // A weight from the scale, or a quantity worked out from an amount (Ctrl+F7), completes or
  // breaks a promotion's set as the same weight typed would: 3 kilos of bananas in a 3-for-2
  // pay 2; 24.50 worth of them is 1 kilo, which pays 1.
  void pesoDeBasculaConPromocion_data()
  {
    QTest::addColumn<QString>("como");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("total");
    QTest::newRow("báscula completa el juego") << "bascula" << "3" << "48.9999";   // 24.50 less 33.3333 %, cut down, × 3
    QTest::newRow("Ctrl+F7 rompe el juego") << "importe" << "1" << "24.5";
  }
  void pesoDeBasculaConPromocion()
  {
    QFETCH(QString, como);
    QFETCH(QString, cantidad);
    QFETCH(QString, total);
    promocion(910, kPlatano, "3", "2", 0);
    ini(QStringLiteral("REZ"), QStringLiteral("CTRLF7"), QStringLiteral("1"));
    auto frm = testenv::AbreVentas();
    if (como == QLatin1String("bascula")) {
      testenv::Escanea(*frm, testenv::CodigoDe(kPlatano));
    } else {
      testenv::Escanea(*frm, QStringLiteral("3*") + testenv::CodigoDe(kPlatano));
      QCOMPARE(frm->rTotal.toSqlText(), c("48.9999").toSqlText());
    }
    TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    QVERIFY(r && r->Tipo == 0);
    if (como == QLatin1String("bascula")) {
      frm->RQPeso = true;
      frm->RS232ReceiveCallBack(QStringLiteral("  3.000 kg"));
    } else {
      testenv::TecleaNumero(QStringLiteral("24.50"));
      testenv::Pulsa(*frm, Qt::Key_F7, Qt::ControlModifier);
    }
    QCOMPARE(r->Cantidad, c(cantidad.toLatin1().constData()));
    QCOMPARE(frm->rTotal.toSqlText(), c(total.toLatin1().constData()).toSqlText());
    comoTicketNuevo(*frm);
  }

  // The price level of the ticket or of one line (the level box, "Lista de Precios", F3's
  // level chooser) prices the line as a line scanned at that level: 3 tunas for 25.00 stay 25.00 at level 2 (12.00 each; 24.9999 after the cuts), the
  // volume discount of 3.00 off each unit is worked out on the new price, and the quantity
  // tiers still price 3 tunas at 8.00.
  void nivelPreciaComoEscaneo_data()
  {
    QTest::addColumn<QString>("como");
    QTest::addColumn<QString>("regla");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("despues");
    for (const char* como : {"caja", "lista", "elector"}) {
      QTest::addRow("%s, promoción", como) << como << "promocion" << "24.9999" << "24.9999";
      QTest::addRow("%s, volumen", como) << como << "volumen" << "21" << "27";
      QTest::addRow("%s, escalas", como) << como << "escalas" << "24" << "24";
    }
  }
  void nivelPreciaComoEscaneo()
  {
    QFETCH(QString, como);
    QFETCH(QString, regla);
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    const int atun = testenv::ClaveDe(kAtun);
    Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 10, precio2 = 12, desc_auto = 'S' WHERE clave = :c"),
            {{QStringLiteral("c"), atun}});
    if (regla == QLatin1String("promocion")) {
      promocion(911, kAtun, "3", "25", 1);
    } else if (regla == QLatin1String("volumen")) {
      volumen(atun, 1, 0, 3);
    } else {
      ini(QStringLiteral("REZ"), QStringLiteral("AutoPrecio"), QStringLiteral("1"));
      Ejecuta(QStringLiteral("INSERT INTO MultiPrecios (clave, articulo, unidad) SELECT 912, clave, unidade FROM articulos "
                             "WHERE clave = :c"),
              {{QStringLiteral("c"), atun}});
      Ejecuta(QStringLiteral("INSERT INTO MultiPreciosDet (MultiPrecio, precio, minimo, maximo, orden) VALUES "
                             "(912, 9, 1, 2, 0)"));
      Ejecuta(QStringLiteral("INSERT INTO MultiPreciosDet (MultiPrecio, precio, minimo, maximo, orden) VALUES "
                             "(912, 8, 3, 999, 1)"));
    }
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, QStringLiteral("3*") + testenv::CodigoDe(kAtun));
    QCOMPARE(frm->rTotal.toSqlText(), c(antes.toLatin1().constData()).toSqlText());
    if (como == QLatin1String("caja")) {
      nivel(*frm, 2);
    } else if (como == QLatin1String("lista")) {
      frm->mnuPrecio2->trigger();
    } else {
      // F3 with the price-level chooser: the second level.
      rezConsts::bTipoPrecioL = true;
      DialogTester::queueModal([](QDialog& d) {
        auto* lista = d.findChild<QTreeWidget*>(QStringLiteral("lstPrecios"));
        lista->setCurrentItem(lista->topLevelItem(1));
        QTest::keyClick(lista, Qt::Key_Return);
      });
      testenv::Pulsa(*frm, Qt::Key_F3);
    }
    QCOMPARE(frm->rTotal.toSqlText(), c(despues.toLatin1().constData()).toSqlText());
    comoTicketNuevo(*frm, [&] { nivel(*frm, 2); });
  }

  // A price typed with F3 gets the volume discount and the promotion that price gives: 3.00 off
  // each unit is 25 % of 12.00, and 3 tunas for 25.00 stay 25.00 (24.9999 after the cuts).
  void precioManualReevaluaDescuentos_data()
  {
    QTest::addColumn<QString>("regla");
    QTest::addColumn<QString>("total");
    QTest::newRow("volumen") << "volumen" << "27";
    QTest::newRow("promoción") << "promocion" << "24.9999";
  }
  void precioManualReevaluaDescuentos()
  {
    QFETCH(QString, regla);
    QFETCH(QString, total);
    const int atun = testenv::ClaveDe(kAtun);
    Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 10 WHERE clave = :c"), {{QStringLiteral("c"), atun}});
    if (regla == QLatin1String("promocion")) {
      promocion(914, kAtun, "3", "25", 1);
    } else {
      volumen(atun, 1, 0, 3);
    }
    rezConsts::bTipoPrecioM = true;
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, QStringLiteral("3*") + testenv::CodigoDe(kAtun));
    testenv::TecleaNumero(QStringLiteral("12"));
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, c("12"));
    QCOMPARE(frm->rTotal.toSqlText(), c(total.toLatin1().constData()).toSqlText());
  }

  // A quantity changed by F7, by scanning the article again or by removing a line of the same
  // article leaves the promotion and the volume discount as a new ticket of those quantities
  // has them: 10 tunas with 5 % from 10 up, brought to 9, pay 9 whole; a 3-for-2 set
  // completed pays 2; a set broken pays all.
  void cantidadPreciaComoEscaneo_data()
  {
    QTest::addColumn<QString>("como");
    QTest::addColumn<QString>("total");
    QTest::newRow("F7 bajo el volumen") << "volumen" << "175.5";
    QTest::newRow("F7 completa la promoción") << "F7" << "39";
    QTest::newRow("escaneo repetido completa la promoción") << "escaneo" << "39";
    QTest::newRow("eliminar rompe la promoción") << "elimina" << "39";
  }
  void cantidadPreciaComoEscaneo()
  {
    QFETCH(QString, como);
    QFETCH(QString, total);
    const int atun = testenv::ClaveDe(kAtun);
    const QString codigo = testenv::CodigoDe(kAtun);
    if (como == QLatin1String("volumen")) {
      volumen(atun, 10, 5, 0);
    } else {
      promocion(913, kAtun, "3", "2", 0);
    }
    if (como == QLatin1String("escaneo"))
      ini(QStringLiteral("Config"), QStringLiteral("Agrupar"), QStringLiteral("S"));
    auto frm = testenv::AbreVentas();
    if (como == QLatin1String("volumen")) {
      testenv::Escanea(*frm, QStringLiteral("10*") + codigo);
      QCOMPARE(frm->rTotal, c("185.25"));
      testenv::TecleaNumero(QStringLiteral("9"));
      testenv::Pulsa(*frm, Qt::Key_F7);
    } else if (como == QLatin1String("F7")) {
      testenv::Escanea(*frm, codigo);
      testenv::TecleaNumero(QStringLiteral("3"));
      testenv::Pulsa(*frm, Qt::Key_F7);
    } else if (como == QLatin1String("escaneo")) {
      testenv::Escanea(*frm, QStringLiteral("2*") + codigo);
      testenv::Escanea(*frm, codigo);
      QCOMPARE(frm->CurrentTicket->Count(), 1);
    } else {
      for (int i = 0; i < 4; ++i)
        testenv::Escanea(*frm, codigo);
      QCOMPARE(frm->rTotal, c("58.5"));
      frm->EliminaArticulo(frm->CurrentTicket->Items(0), false);
      QCOMPARE(frm->CurrentTicket->Count(), 3);
      frm->EliminaArticulo(frm->CurrentTicket->Items(0), false);
    }
    QCOMPARE(frm->rTotal.toSqlText(), c(total.toLatin1().constData()).toSqlText());
    comoTicketNuevo(*frm);
  }

  // A ticket left in its tab while another is served is priced, when its tab is taken up again,
  // as its lines price now, before anything else changes on it: a 3-for-2 that ended meanwhile
  // no longer gives its set, one that began meanwhile gives it.
  void ticketRetomadoReevaluaPromociones_data()
  {
    QTest::addColumn<bool>("vigenteAntes");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("despues");
    QTest::newRow("la promoción terminó") << true << "39" << "58.5";
    QTest::newRow("la promoción empezó") << false << "58.5" << "39";
  }
  void ticketRetomadoReevaluaPromociones()
  {
    QFETCH(bool, vigenteAntes);
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    const QDate hoy = QDate::currentDate();
    const auto vigencia = [](QDate Desde, QDate Hasta) {
      Ejecuta(QStringLiteral("UPDATE promociones SET fechaini = :d, fechafin = :h WHERE clave = 919"),
              {{QStringLiteral("d"), Desde}, {QStringLiteral("h"), Hasta}});
    };
    promocion(919, kAtun, "3", "2", 0);
    if (!vigenteAntes)
      vigencia(hoy.addDays(1), hoy.addDays(2));
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, QStringLiteral("3*") + testenv::CodigoDe(kAtun));
    QCOMPARE(frm->rTotal.toSqlText(), c(antes.toLatin1().constData()).toSqlText());
    VentasTypes::TVenta* retenido = frm->CurrentTicket;
    frm->mnuNuevaVenta->trigger();
    QVERIFY(frm->CurrentTicket != retenido);

    if (vigenteAntes)
      vigencia(hoy.addDays(-2), hoy.addDays(-1));
    else
      vigencia(hoy.addDays(-1), hoy.addDays(1));
    frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(retenido));
    QCOMPARE(frm->CurrentTicket, retenido);
    QCOMPARE(frm->rTotal.toSqlText(), c(despues.toLatin1().constData()).toSqlText());
    comoTicketNuevo(*frm);
  }

  // A discount given by hand on a line of a 3-for-2 set (Ctrl+I on the line, Ctrl+G on the
  // ticket) or the discounts taken off (Ctrl+E) show at once what the line keeps being charged
  // after the next change of the ticket (another article scanned) and after a restart: the
  // promotion replaces a discount given by hand; with the discounts off, no promotion applies.
  void descuentoEnLineaConPromocion_data()
  {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("total");
    QTest::newRow("Ctrl+I") << "individual" << "39";
    QTest::newRow("Ctrl+G") << "general" << "39";
    QTest::newRow("Ctrl+E") << "elimina" << "58.5";
    // Declined, the automatic discounts stay off for the ticket all the same.
    QTest::newRow("Ctrl+E cancelado") << "cancela" << "58.5";
  }
  void descuentoEnLineaConPromocion()
  {
    QFETCH(QString, comando);
    QFETCH(QString, total);
    promocion(920, kAtun, "3", "2", 0);
    Ejecuta(QStringLiteral("UPDATE usuarios SET descuento = 50 WHERE clave = 1"));
    Ejecuta(QStringLiteral("UPDATE articulos SET desc_auto = 'S' WHERE desc_larga = :a"), {{QStringLiteral("a"), kAtun}});
    QString atun;
    {
      auto frm = testenv::AbreVentas();
      testenv::Escanea(*frm, QStringLiteral("3*") + testenv::CodigoDe(kAtun));
      QCOMPARE(frm->rTotal.toSqlText(), c("39").toSqlText());
      if (comando == QLatin1String("elimina") || comando == QLatin1String("cancela")) {
        DialogTester::queueAnswer(comando == QLatin1String("elimina") ? ui::IDOK : ui::IDCANCEL);
        testenv::Pulsa(*frm, Qt::Key_E, Qt::ControlModifier);
      } else {
        testenv::TecleaNumero(QStringLiteral("10"));
        testenv::Pulsa(*frm, comando == QLatin1String("general") ? Qt::Key_G : Qt::Key_I, Qt::ControlModifier);
      }
      QCOMPARE(frm->rTotal.toSqlText(), c(total.toLatin1().constData()).toSqlText());
      atun = renglones(*frm).first();
      testenv::Escanea(*frm, testenv::CodigoDe(kLapiz));
      QCOMPARE(renglones(*frm).first(), atun);
    }
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    QCOMPARE(renglones(*frm).first(), atun);
  }

  // A volume discount that ended before a restart is gone from the reopened ticket, as from a
  // ticket scanned that day; one still in force comes back.
  void reinicioConVolumenVencido_data()
  {
    QTest::addColumn<bool>("vencido");
    QTest::addColumn<QString>("total");
    QTest::newRow("vigente") << false << "185.25";
    QTest::newRow("vencido") << true << "195";
  }
  void reinicioConVolumenVencido()
  {
    QFETCH(bool, vencido);
    QFETCH(QString, total);
    volumen(testenv::ClaveDe(kAtun), 10, 5, 0);
    {
      auto frm = testenv::AbreVentas();
      testenv::Escanea(*frm, QStringLiteral("10*") + testenv::CodigoDe(kAtun));
      QCOMPARE(frm->rTotal, c("185.25"));
    }
    if (vencido)
      Ejecuta(QStringLiteral("UPDATE descuentos SET fechafin = :f"), {{QStringLiteral("f"), QDate::currentDate().addDays(-1)}});
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->rTotal.toSqlText(), c(total.toLatin1().constData()).toSqlText());
    comoTicketNuevo(*frm);
  }

  // A ticket whose discounts were taken off ("Eliminar descuentos") comes back after a restart
  // with its lines charged at their quantity tiers, price and amount alike: 3 tunas at 8.00
  // are 24.00, not 3 at the catalogue's 10.00.
  void reinicioSinDescuentosConEscalas()
  {
    const int atun = testenv::ClaveDe(kAtun);
    Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 10 WHERE clave = :c"), {{QStringLiteral("c"), atun}});
    ini(QStringLiteral("REZ"), QStringLiteral("AutoPrecio"), QStringLiteral("1"));
    Ejecuta(QStringLiteral("INSERT INTO MultiPrecios (clave, articulo, unidad) SELECT 917, clave, unidade FROM articulos "
                           "WHERE clave = :c"),
            {{QStringLiteral("c"), atun}});
    Ejecuta(QStringLiteral("INSERT INTO MultiPreciosDet (MultiPrecio, precio, minimo, maximo, orden) VALUES "
                           "(917, 9, 1, 2, 0)"));
    Ejecuta(QStringLiteral("INSERT INTO MultiPreciosDet (MultiPrecio, precio, minimo, maximo, orden) VALUES "
                           "(917, 8, 3, 999, 1)"));
    {
      auto frm = testenv::AbreVentas();
      testenv::Escanea(*frm, QStringLiteral("3*") + testenv::CodigoDe(kAtun));
      QCOMPARE(frm->rTotal.toSqlText(), c("24").toSqlText());
      DialogTester::queueAnswer(ui::IDOK);
      testenv::Pulsa(*frm, Qt::Key_E, Qt::ControlModifier);
      QVERIFY(frm->FSinDescuento);
      QCOMPARE(frm->rTotal.toSqlText(), c("24").toSqlText());
    }
    auto frm = testenv::AbreVentas();
    QVERIFY(frm->FSinDescuento);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    const TArticuloItem* r = frm->CurrentTicket->Items(0);
    QCOMPARE(r->Precio.toSqlText(), c("8").toSqlText());
    QCOMPARE(r->Importe.toSqlText(), c("24").toSqlText());
    QCOMPARE(frm->rTotal.toSqlText(), c("24").toSqlText());
  }

  // A line sold by the box takes the volume discount the box's price gives: 2.00 off each unit
  // is 30 % of a pencil, not of a box. A line that had a promotion for the piece has none by
  // the box: 3 pencils in a 3-for-2, then sold as 3 boxes, pay the 3 boxes.
  void unidadReevaluaVolumen_data()
  {
    QTest::addColumn<QString>("regla");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("despues");
    QTest::newRow("volumen") << "volumen" << "4.5" << "68";
    QTest::newRow("promoción de la pieza") << "promocion" << "12.9999" << "210";
  }
  void unidadReevaluaVolumen()
  {
    QFETCH(QString, regla);
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    const int lapiz = testenv::ClaveDe(kLapiz);
    const int caja = cajaDeLapices();
    QVERIFY(caja > 0);
    Ejecuta(QStringLiteral("UPDATE articulos SET desc_auto = 'S' WHERE clave = :a"), {{QStringLiteral("a"), lapiz}});
    if (regla == QLatin1String("volumen"))
      volumen(lapiz, 1, 0, 2);
    else
      promocion(918, kLapiz, "3", "2", 0);
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, (regla == QLatin1String("volumen") ? QString() : QStringLiteral("3*")) + testenv::CodigoDe(kLapiz));
    QCOMPARE(frm->rTotal.toSqlText(), c(antes.toLatin1().constData()).toSqlText());
    frm->CambiaUnidad(caja);
    QCOMPARE(frm->CurrentTicket->FocusedItem->ClaveUnidad, caja);
    QCOMPARE(frm->rTotal.toSqlText(), c(despues.toLatin1().constData()).toSqlText());
    comoTicketNuevo(*frm);
  }

  // Three pencils in a 3-for-2 earn no loyalty points. Once the promotion no longer applies to
  // the line (the discounts taken off with Ctrl+E, the line sold by the box, the promotion's
  // days over when the ticket is shown again, its quantity priced by tiers) the line earns them
  // again at once, as it does after a restart; a line its unit keeps out of them stays out.
  void marcaSinPuntosSigueALaPromocion_data()
  {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("excluidoUnidad");   // the box earns no points by its own rule
    QTest::newRow("Ctrl+E") << "elimina" << false;
    QTest::newRow("por caja") << "caja" << false;
    QTest::newRow("por caja, caja sin puntos") << "caja" << true;
    QTest::newRow("promoción vencida al volver al ticket") << "vencida" << false;
    QTest::newRow("escalas") << "escalas" << false;
  }
  void marcaSinPuntosSigueALaPromocion()
  {
    QFETCH(QString, cambio);
    QFETCH(bool, excluidoUnidad);
    const int lapiz = testenv::ClaveDe(kLapiz);
    const int caja = cajaDeLapices();
    QVERIFY(caja > 0);
    ini(QStringLiteral("Extra"), QStringLiteral("PuntosPromocion"), QStringLiteral("1"));
    if (excluidoUnidad)
      Ejecuta(QStringLiteral("INSERT INTO ArticulosExcluidosDE (articulo, unidad) VALUES (:a, :u)"),
              {{QStringLiteral("a"), lapiz}, {QStringLiteral("u"), caja}});
    if (cambio == QLatin1String("escalas")) {
      ini(QStringLiteral("REZ"), QStringLiteral("AutoPrecio"), QStringLiteral("1"));
      Ejecuta(QStringLiteral("INSERT INTO MultiPrecios (clave, articulo, unidad) SELECT 916, clave, unidade FROM articulos "
                             "WHERE clave = :a"),
              {{QStringLiteral("a"), lapiz}});
      Ejecuta(QStringLiteral("INSERT INTO MultiPreciosDet (MultiPrecio, precio, minimo, maximo, orden) VALUES "
                             "(916, 6, 1, 999, 0)"));
    }
    promocion(915, kLapiz, "3", "2", 0);
    bool marca = false;
    {
      auto frm = testenv::AbreVentas();
      if (cambio == QLatin1String("escalas")) {
        // The tiers apply from the next change of the line on: the promotion meets it first.
        Ejecuta(QStringLiteral("UPDATE MultiPrecios SET unidad = -1 WHERE clave = 916"));
      }
      testenv::Escanea(*frm, QStringLiteral("3*") + testenv::CodigoDe(kLapiz));
      TArticuloItem* r = frm->CurrentTicket->Items(0);
      QVERIFY(r->IsExcluido);
      if (cambio == QLatin1String("elimina")) {
        DialogTester::queueAnswer(ui::IDOK);
        testenv::Pulsa(*frm, Qt::Key_E, Qt::ControlModifier);
      } else if (cambio == QLatin1String("caja")) {
        frm->CambiaUnidad(caja);
        QCOMPARE(r->ClaveUnidad, caja);
      } else if (cambio == QLatin1String("vencida")) {
        VentasTypes::TVenta* retenido = frm->CurrentTicket;
        frm->mnuNuevaVenta->trigger();
        Ejecuta(QStringLiteral("UPDATE promociones SET fechafin = :f WHERE clave = 915"),
                {{QStringLiteral("f"), QDate::currentDate().addDays(-1)}});
        frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(retenido));
        QCOMPARE(frm->CurrentTicket, retenido);
      } else {
        Ejecuta(QStringLiteral("UPDATE MultiPrecios SET unidad = (SELECT unidade FROM articulos WHERE clave = :a) "
                               "WHERE clave = 916"),
                {{QStringLiteral("a"), lapiz}});
        testenv::TecleaNumero(QStringLiteral("4"));
        testenv::Pulsa(*frm, Qt::Key_F7);
        QCOMPARE(r->Cantidad, c("4"));
        QVERIFY(r->IsMultiPrecio);
      }
      QCOMPARE(r->IsExcluido, excluidoUnidad);
      marca = r->IsExcluido;
    }
    // Taken up again after a restart, the line has the same mark.
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->IsExcluido, marca);
  }
};

TOLVAR_TEST_MAIN(TestVentasRepreciado)
#include "tst_VentasRepreciado.moc"
