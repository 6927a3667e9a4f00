// The ticket tabs of the sales screen over the demo shop: the open tickets this register and
// user left in ventasareas come back as tabs, each rebuilt when first shown and priced as
// before; new tabs are numbered after the open ones; closing tabs; copying a stored sale.
#include "support/ComandosVentas.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/VentasFixture.h"
#include "support/VentasGuardadas.h"

#include "catalogue/articles/Articulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentasTypes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QToolBar>
#include <QPushButton>
#include <QLineEdit>
#include <QTreeView>
#include <QScopeGuard>

using money::Currency;
using Ventas::TfrmVentas;
using VentasTypes::TVenta;

namespace {

const QString kLeche = QStringLiteral("LECHE ENTERA VACA FELIZ 1 L");
const QString kLapiz = QStringLiteral("LAPIZ DEL NO. 2 LA PLUMA 1 PZA");

Currency c(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

int articulo(const QString& desc)
{
  const QVariant v = db::TSql(conn(), QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :d"))
                         .p(QStringLiteral("d"), desc)
                         .Escalar();
  return v.isValid() ? v.toInt() : -1;
}

int unidad(const QString& nombre)
{
  const QVariant v = db::TSql(conn(), QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = :n"))
                         .p(QStringLiteral("n"), nombre)
                         .Escalar();
  return v.isValid() ? v.toInt() : 0;
}

Currency precio(const QString& desc, const QString& nombreUnidad)
{
  db::TSql q(conn(), QStringLiteral("SELECT precio FROM precios WHERE articulo = :a AND unidad = :u"));
  auto& r = q.p(QStringLiteral("a"), articulo(desc)).p(QStringLiteral("u"), unidad(nombreUnidad)).Abre();
  return r.Eof() ? Currency() : r.Fields(0).AsCurrency();
}

int cajaConfigurada()
{
  return ini::TIniFile(rezConsts::ArchivoConfiguracion())
      .ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("0"))
      .toInt();
}

// One stored line, as the screen writes it when a line is added.
struct Fila {
  int ticket = 0;
  int orden = 0;
  QString desc = kLeche;
  Currency cantidad = Currency(1);
  QString unidadNombre = QStringLiteral("PIEZA");
  QString comprobante = QStringLiteral("T");
  int pagoTarjeta = 0;
  Currency comision;
  int usuario = 1;
};

Fila F(int ticket, int orden, const QString& desc = kLeche, Currency cantidad = Currency(1),
       const QString& unidadNombre = QStringLiteral("PIEZA"))
{
  Fila f;
  f.ticket = ticket;
  f.orden = orden;
  f.desc = desc;
  f.cantidad = cantidad;
  f.unidadNombre = unidadNombre;
  return f;
}

void guarda(const Fila& f)
{
  const Currency p = precio(f.desc, f.unidadNombre.isEmpty() ? QStringLiteral("PIEZA") : f.unidadNombre);
  const Currency base = p.raw() == 0 ? precio(f.desc, QStringLiteral("PIEZA")) : p;
  const Currency conComision =
      Currency::mulDiv(base.raw(), 100 * Currency::kScale + f.comision.raw(), 100 * Currency::kScale,
                       money::RoundingMode::Down);
  db::TSql(conn(), QStringLiteral(
                       "INSERT INTO ventasareas (ticket, caja, usuario, orden, articulo, codigo, descrip, cantidad, "
                       "precio, PrecioOriginal, iva, ieps, tipo, descauto, descotorg, descfechas, descusuario, cliente, "
                       "comprobante, categoria, departamento, comentario, fecha, vendedor, cantidad_cnt, unidad, "
                       "unidadbase, nombreunidadbase, IsEquivalencia, cvecard, ComisionTarjeta, IsPagoTarjeta) "
                       "SELECT :ticket, :caja, :usuario, :orden, a.clave, (SELECT FIRST 1 codigo FROM codigos "
                       "WHERE articulo = a.clave), a.desc_larga, :cantidad, :precio, :original, 0, 0, a.tipo, 'N', 0, "
                       "0, 0, NULL, :comprobante, NULL, NULL, '', CURRENT_DATE, NULL, 'S', :unidad, a.unidade, "
                       "'PIEZA', 0, 0, :comision, :pago FROM articulos a WHERE a.desc_larga = :desc"))
      .p(QStringLiteral("ticket"), f.ticket)
      .p(QStringLiteral("caja"), cajaConfigurada())
      .p(QStringLiteral("usuario"), f.usuario)
      .p(QStringLiteral("orden"), f.orden)
      .c(QStringLiteral("cantidad"), f.cantidad)
      .c(QStringLiteral("precio"), conComision)
      .c(QStringLiteral("original"), base)
      .p(QStringLiteral("comprobante"), f.comprobante)
      .p(QStringLiteral("unidad"), f.unidadNombre)
      .c(QStringLiteral("comision"), f.comision)
      .p(QStringLiteral("pago"), f.pagoTarjeta)
      .p(QStringLiteral("desc"), f.desc)
      .Ejecuta();
}

TVenta* ticketDeTab(TfrmVentas& frm, int i) { return static_cast<TVenta*>(frm.TaskBar->TabObject(i)); }

QStringList captions(TfrmVentas& frm)
{
  QStringList r;
  for (int i = 0; i < frm.TaskBar->TabCount(); ++i)
    r << frm.TaskBar->TabCaption(i);
  return r;
}

void clicTab(TfrmVentas& frm, int i)
{
  QTest::mouseClick(frm.TaskBar, Qt::LeftButton, {}, frm.TaskBar->TabPolygon(i).boundingRect().center());
}

void cierraTab(TfrmVentas& frm, int i)
{
  QTest::mouseClick(frm.TaskBar, Qt::LeftButton, {}, frm.TaskBar->CloseBoxRect(i).center());
}

// The shown ticket is the active tab's, and the grid shows its lines.
void verificaMostrado(TfrmVentas& frm)
{
  QVERIFY(frm.CurrentTicket);
  QCOMPARE(frm.CurrentTicket, ticketDeTab(frm, frm.TaskBar->ActiveTab()));
  QCOMPARE(frm.ActiveTabIndex, frm.TaskBar->ActiveTab());
  QCOMPARE(frm.lstArticulos->model()->rowCount(), frm.CurrentTicket->Count());
}

// "articulo/unit@orden" of the stored rows of a ticket, in orden order.
QStringList filasGuardadas(int ticket)
{
  QStringList r;
  db::TSql q(conn(), QStringLiteral("SELECT articulo, orden, unidad FROM ventasareas WHERE ticket = :t AND usuario = 1 "
                                    "ORDER BY orden"));
  for (auto& rs = q.p(QStringLiteral("t"), ticket).Abre(); !rs.Eof(); rs.Next())
    r << QStringLiteral("%1/%2@%3")
             .arg(rs.Fields(0).AsInteger())
             .arg(rs.Fields(2).AsString().trimmed())
             .arg(rs.Fields(1).AsInteger());
  return r;
}

} // namespace

class TestVentasTickets : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private slots:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  // Three stored tickets come back as three tabs keeping their numbers; only the first is
  // rebuilt before its tab is clicked; every line comes back once, priced as before, in its
  // unit, with its Orden equal to its place (the stored rows renumbered when they had gaps).
  void reabreTicketsGuardados_data()
  {
    QTest::addColumn<bool>("unidadesRepetidas");
    QTest::addColumn<QList<int>>("ordenes");
    QTest::newRow("ordenes seguidos") << false << QList<int>{0, 1, 2};
    QTest::newRow("dos unidades con el mismo nombre") << true << QList<int>{0, 1, 2};
    QTest::newRow("ordenes con huecos") << false << QList<int>{0, 3, 7};
    QTest::newRow("orden repetido") << true << QList<int>{1, 1, 4};
  }
  void reabreTicketsGuardados()
  {
    QFETCH(bool, unidadesRepetidas);
    QFETCH(QList<int>, ordenes);
    const int pieza = unidad(QStringLiteral("PIEZA"));
    const int caja = unidad(QStringLiteral("CAJA"));
    if (unidadesRepetidas) {
      // Units named like others, and newer: the lines keep the unit they are priced in.
      for (const char* n : {"PIEZA", "CAJA"})
        db::TSql(conn(), QStringLiteral("INSERT INTO unidades (nombre, tipo, estatus) VALUES (:n, 3, 'A')"))
            .p(QStringLiteral("n"), QString::fromLatin1(n))
            .Ejecuta();
    }
    // Ticket 4: a piece of milk, a box of milk, three pencils.
    guarda(F(4, ordenes[0], kLeche, Currency(2)));
    guarda(F(4, ordenes[1], kLeche, Currency(1), QStringLiteral("CAJA")));
    guarda(F(4, ordenes[2], kLapiz, Currency(3)));
    guarda(F(7, 0, kLapiz, Currency(5)));
    guarda(F(9, 0, kLeche, Currency(1)));
    guarda(F(9, 1, kLapiz, Currency(1)));

    auto frm = testenv::AbreVentas();
    QCOMPARE(captions(*frm), (QStringList{"Ticket - 1", "Ticket - 2", "Ticket - 3"}));
    QCOMPARE(ticketDeTab(*frm, 0)->Ticket, 4);
    QCOMPARE(ticketDeTab(*frm, 1)->Ticket, 7);
    QCOMPARE(ticketDeTab(*frm, 2)->Ticket, 9);
    QVERIFY(ticketDeTab(*frm, 0)->Loaded);
    QVERIFY(!ticketDeTab(*frm, 1)->Loaded);
    QVERIFY(!ticketDeTab(*frm, 2)->Loaded);
    QCOMPARE(ticketDeTab(*frm, 1)->Count(), 0);
    verificaMostrado(*frm);

    TVenta* t4 = ticketDeTab(*frm, 0);
    QCOMPARE(t4->Count(), 3);
    const Currency leche = precio(kLeche, QStringLiteral("PIEZA"));
    const Currency cajaLeche = precio(kLeche, QStringLiteral("CAJA"));
    const Currency lapiz = precio(kLapiz, QStringLiteral("PIEZA"));
    struct Esperado {
      int articulo;
      int unidad;
      Currency precio, cantidad;
    };
    const QList<Esperado> esperados = {{articulo(kLeche), pieza, leche, Currency(2)},
                                       {articulo(kLeche), caja, cajaLeche, Currency(1)},
                                       {articulo(kLapiz), pieza, lapiz, Currency(3)}};
    for (int i = 0; i < 3; ++i) {
      const auto* r = t4->Items(i);
      QCOMPARE(r->Orden, i);
      QCOMPARE(r->Clave, esperados[i].articulo);
      QCOMPARE(r->ClaveUnidad, esperados[i].unidad);
      QCOMPARE(r->Precio, esperados[i].precio);
      QCOMPARE(r->PrecioNeto, esperados[i].precio);
      QCOMPARE(r->Importe, esperados[i].precio * esperados[i].cantidad);
    }
    QCOMPARE(frm->rTotal, leche * Currency(2) + cajaLeche + lapiz * Currency(3));
    // The stored rows match the lines (and a line change reaches its own row).
    QCOMPARE(filasGuardadas(4), (QStringList{QStringLiteral("%1/PIEZA@0").arg(articulo(kLeche)),
                                             QStringLiteral("%1/CAJA@1").arg(articulo(kLeche)),
                                             QStringLiteral("%1/PIEZA@2").arg(articulo(kLapiz))}));

    clicTab(*frm, 2);
    verificaMostrado(*frm);
    QCOMPARE(frm->CurrentTicket->Ticket, 9);
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    QVERIFY(!ticketDeTab(*frm, 1)->Loaded);
    clicTab(*frm, 1);
    verificaMostrado(*frm);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Importe, lapiz * Currency(5));
    // Back to a ticket already rebuilt: shown again, not read again.
    clicTab(*frm, 0);
    verificaMostrado(*frm);
    QCOMPARE(frm->CurrentTicket->Count(), 3);
    QCOMPARE(frm->rTotal, leche * Currency(2) + cajaLeche + lapiz * Currency(3));
  }

  // A unit renamed on another workstation while a ticket is held: its line in the base unit
  // comes back in that unit (by the key its row keeps), so it is sold and taken from the
  // stock as what it is; a box line stays in its box unit.
  void unidadRenombradaAlReabrir()
  {
    const int pieza = unidad(QStringLiteral("PIEZA"));
    const int caja = unidad(QStringLiteral("CAJA"));
    guarda(F(4, 0, kLeche, Currency(2)));
    guarda(F(4, 1, kLeche, Currency(1), QStringLiteral("CAJA")));
    db::TSql(conn(), QStringLiteral("UPDATE ventasareas SET IsEquivalencia = 1 WHERE ticket = 4 AND orden = 1")).Ejecuta();
    db::TSql(conn(), QStringLiteral("UPDATE unidades SET nombre = 'PZA' WHERE clave = :u")).p(QStringLiteral("u"), pieza).Ejecuta();
    auto frm = testenv::AbreVentas();
    TVenta* venta = frm->CurrentTicket;
    QCOMPARE(venta->Count(), 2);
    QCOMPARE(venta->Items(0)->ClaveUnidad, pieza);
    QVERIFY(!venta->Items(0)->IsEquivalencia);
    QCOMPARE(venta->Items(1)->ClaveUnidad, caja);
    QVERIFY(venta->Items(1)->IsEquivalencia);
  }

  // The document type a stored ticket reopens with; open returns are dropped when the screen
  // opens.
  void comprobanteAlReabrir_data()
  {
    QTest::addColumn<QString>("letra");
    QTest::addColumn<QString>("nombre");   // empty: the default document type
    QTest::addColumn<QString>("letraTicket");
    QTest::newRow("pedido P") << "P" << "" << "";
    QTest::newRow("sin letra") << "" << "" << "";
    QTest::newRow("nota") << "N" << "NOTA" << "N";
    QTest::newRow("apartado") << "R" << "APARTADO" << "R";
    QTest::newRow("cotizacion") << "C" << "COTIZACION" << "C";
  }
  void comprobanteAlReabrir()
  {
    QFETCH(QString, letra);
    QFETCH(QString, nombre);
    QFETCH(QString, letraTicket);
    Fila f;
    f.ticket = 3;
    f.comprobante = letra;
    guarda(f);
    Fila otro = F(8, 0, kLapiz);
    otro.comprobante = QStringLiteral("N");
    guarda(otro);
    auto frm = testenv::AbreVentas();
    const QString defecto = frm->Config.sComprobanteDef;
    const QString esperado = nombre.isEmpty() ? defecto : nombre;
    // The pay button says what Enter does with the ticket shown, also after another tab.
    const QString cobro = QStringList{QStringLiteral("FACTURA"), QStringLiteral("NOTA"), QStringLiteral("TICKET")}
                                  .contains(esperado)
                              ? QStringLiteral("Cobrar - Enter")
                              : QStringLiteral("Guardar - Enter");
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
      QCOMPARE(frm->CurrentTicket->Ticket, 3);
      QCOMPARE(frm->txtComprobante->text(), esperado);
      QCOMPARE(frm->CurrentTicket->Comprobante, esperado);
      QCOMPARE(frm->CurrentTicket->TipoComprobante, letraTicket.isEmpty() ? defecto.left(1) : letraTicket);
      QCOMPARE(frm->CurrentTicket->Count(), 1);
      QCOMPARE(frm->btnDiasApartado->isVisibleTo(frm.get()), letra == QLatin1String("R"));
      QCOMPARE(frm->btn1->text(), cobro);
      if (vuelta == 0) {
        testenv::Pulsa(*frm, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(frm->CurrentTicket->Ticket, 8);
        QCOMPARE(frm->txtComprobante->text(), QStringLiteral("NOTA"));
        QCOMPARE(frm->btn1->text(), QStringLiteral("Cobrar - Enter"));
        QVERIFY(!frm->btnDiasApartado->isVisibleTo(frm.get()));
        testenv::Pulsa(*frm, Qt::Key_PageUp, Qt::ControlModifier);
      }
    }
  }

  // A ticket of a customer with a discount reopens with the discount only while the
  // customer's credential is in force, as when the customer was chosen.
  void descuentoDelClienteAlReabrir_data()
  {
    QTest::addColumn<int>("dias");        // the credential's expiry, from today
    QTest::addColumn<bool>("descuento");
    QTest::newRow("vigente") << 30 << true;
    QTest::newRow("vence hoy") << 0 << true;
    QTest::newRow("vencida") << -1 << false;
  }
  void descuentoDelClienteAlReabrir()
  {
    QFETCH(int, dias);
    QFETCH(bool, descuento);
    const int cliente = db::TSql(conn(), QStringLiteral("SELECT MIN(clave) FROM clientes WHERE clave > 1")).Escalar().toInt();
    db::TSql(conn(), QStringLiteral("UPDATE clientes SET descuento = 10, vencimcreden = :v WHERE clave = :c"))
        .p(QStringLiteral("v"), QDate::currentDate().addDays(dias))
        .p(QStringLiteral("c"), cliente)
        .Ejecuta();
    Fila f = F(3, 0, kLeche, Currency(2));
    guarda(f);
    db::TSql(conn(), QStringLiteral("UPDATE ventasareas SET cliente = :c, descauto = 'S', descotorg = 10 WHERE ticket = 3"))
        .p(QStringLiteral("c"), cliente)
        .Ejecuta();
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Cliente, cliente);
    const Currency lista = precio(kLeche, QStringLiteral("PIEZA")) * Currency(2);
    const Currency esperado =
        descuento ? VentasTypes::QuitaPorcentaje(lista, c("10"), money::threadRoundingMode()) : lista;
    QCOMPARE(frm->CurrentTicket->Items(0)->Descuento, descuento ? c("10") : Currency());
    QCOMPARE(frm->rTotal.toSqlText(), esperado.toSqlText());
  }

  // The cashier's own discount on a line comes back with the ticket, also for an article with
  // a promotion: 10 % on a tuna of a 2-for-1 is 17.55 for one tuna and 19.50 for two, before
  // and after the screen is opened again, and the one tuna is 17.55 again after a restart in
  // the promotion.
  void descuentoDelCajeroAlReabrir_data()
  {
    QTest::addColumn<int>("cantidad");   // tunas when the screen closes
    QTest::addColumn<QString>("total");
    QTest::newRow("fuera de la promocion") << 1 << "17.55";
    QTest::newRow("en la promocion") << 2 << "19.50";
  }
  void descuentoDelCajeroAlReabrir()
  {
    QFETCH(int, cantidad);
    QFETCH(QString, total);
    ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Config"), QStringLiteral("Promociones"), QStringLiteral("1"));
    const QString atun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");
    db::TSql(conn(), QStringLiteral("INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, "
                                    "fechaini, fechafin, horaini, horafin) VALUES (901, 2, 1, 0, 0, :d, :h, '00:00', '23:59')"))
        .p(QStringLiteral("d"), QDate::currentDate().addDays(-1))
        .p(QStringLiteral("h"), QDate::currentDate().addDays(1))
        .Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio, restriccion) "
                                    "SELECT 901, clave, unidade, 19.50, 0 FROM articulos WHERE clave = :c"))
        .p(QStringLiteral("c"), articulo(atun))
        .Ejecuta();
    db::TSql(conn(), QStringLiteral("UPDATE usuarios SET descuento = 10 WHERE clave = 1")).Ejecuta();
    {
      auto frm = testenv::AbreVentas();
      testenv::Escanea(*frm, testenv::CodigoDe(atun));
      testenv::TecleaNumero(QStringLiteral("10"));
      testenv::Pulsa(*frm, Qt::Key_G, Qt::ControlModifier);
      QCOMPARE(frm->rTotal.toSqlText(), c("17.55").toSqlText());
      testenv::TecleaNumero(QString::number(cantidad));
      testenv::Pulsa(*frm, Qt::Key_F7);
      QCOMPARE(frm->rTotal.toSqlText(), c(qPrintable(total)).toSqlText());
    }
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->rTotal.toSqlText(), c(qPrintable(total)).toSqlText());
    testenv::TecleaNumero(QStringLiteral("1"));
    testenv::Pulsa(*frm, Qt::Key_F7);
    QCOMPARE(frm->CurrentTicket->Items(0)->Descuento.toSqlText(), c("10").toSqlText());
    QCOMPARE(frm->rTotal.toSqlText(), c("17.55").toSqlText());
  }

  // "Eliminar descuentos" holds after a restart, accepted or declined: with a 4 % discount on
  // tickets of 10.00 or more, a tuna (19.50) and a line added after the command come back at
  // the total they had, and a tuna added after the restart takes no discount either; every
  // stored row carries the mark.
  void sinDescuentosAlReabrir_data()
  {
    QTest::addColumn<int>("respuesta");
    QTest::newRow("aceptado") << int(ui::IDOK);
    QTest::newRow("declinado") << int(ui::IDCANCEL);
  }
  void sinDescuentosAlReabrir()
  {
    QFETCH(int, respuesta);
    const QString atun = testenv::CodigoDe(QStringLiteral("ATUN EN AGUA MAR AZUL 140 G"));
    testenv::Ejecuta(QStringLiteral("INSERT INTO descuentos (total, porcentaje, cantidad, fechaini, fechafin) "
                                    "VALUES (10, 4, 0, :d, :h)"),
                     {{QStringLiteral("d"), QDate::currentDate().addDays(-1)},
                      {QStringLiteral("h"), QDate::currentDate().addDays(1)}});
    Currency total;
    int ticket = 0;
    {
      auto frm = testenv::AbreVentas();
      testenv::Escanea(*frm, atun);
      QCOMPARE(frm->rTotal.toSqlText(), c("18.72").toSqlText());
      ui::DialogTester::queueAnswer(respuesta);
      testenv::Pulsa(*frm, Qt::Key_E, Qt::ControlModifier);
      QVERIFY(frm->FSinDescuento);
      testenv::Escanea(*frm, testenv::CodigoDe(kLapiz));
      total = frm->rTotal;
      ticket = frm->CurrentTicket->Ticket;
    }
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Ticket, ticket);
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    QCOMPARE(frm->rTotal.toSqlText(), total.toSqlText());
    QVERIFY(frm->FSinDescuento);
    QVERIFY(frm->CurrentTicket->SinDescuento);
    testenv::Escanea(*frm, atun);
    QCOMPARE(frm->rTotal.toSqlText(), (total + c("19.50")).toSqlText());
    QCOMPARE(testenv::Valor(QStringLiteral("SELECT LIST(DISTINCT COALESCE(SinDescuento, 0)) || '/' || COUNT(*) "
                                           "FROM ventasareas WHERE ticket = :t"),
                            {{QStringLiteral("t"), ticket}})
                 .toString(),
             QStringLiteral("1/3"));
  }

  // A line whose article is edited from the grid (double click) takes the article as saved,
  // and keeps it after a restart: milk renamed and no longer discounted automatically shows
  // its new name and 2 × 27.50 without the customer's 10 %, before and after the screen is
  // opened again, never the old name and 49.50 that its row would give back.
  void articuloEditadoAlReabrir()
  {
    const int cliente = db::TSql(conn(), QStringLiteral("SELECT MIN(clave) FROM clientes WHERE clave > 1")).Escalar().toInt();
    testenv::Ejecuta(QStringLiteral("UPDATE clientes SET credencial = 'C-77', descuento = 10, precio = 1, "
                                    "vencimcreden = CURRENT_DATE + 30 WHERE clave = :c"),
                     {{QStringLiteral("c"), cliente}});
    const QString nombre = QStringLiteral("LECHE ENTERA RENOMBRADA 1 L");
    {
      auto frm = testenv::AbreVentas();
      ui::DialogTester::queueInput(QStringLiteral("C-77"));
      testenv::Pulsa(*frm, Qt::Key_F8);
      testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kLeche));
      QCOMPARE(frm->rTotal, c("49.50"));
      ui::DialogTester::queueModal([&](QDialog& d) {
        auto& art = static_cast<Articulos::TfrmArticulos&>(d);
        art.activateWindow();
        [[maybe_unused]] const bool activa = QTest::qWaitForWindowActive(&art);
        art.txtDescripLarga->setFocus();
        art.txtDescripLarga->selectAll();
        QTest::keyClicks(art.txtDescripLarga, nombre);
        art.chkDescAuto->setChecked(false);
        art.btnGuardar->click();
        if (art.isVisible())
          art.btnCancelar->click();
      });
      frm->lstArticulosDblClick();
      QCOMPARE(frm->CurrentTicket->Items(0)->Articulo, nombre);
      QCOMPARE(frm->rTotal, c("55.00"));
    }
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Cliente, cliente);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Articulo, nombre);
    QVERIFY(!frm->CurrentTicket->Items(0)->DescuentoAutomatico);
    QCOMPARE(frm->rTotal, c("55.00"));
  }

  // A ticket comes back with its customer, card and seller only while they still exist: one
  // removed while the ticket waited (the customer deleted, the card cancelled, the seller let
  // go) leaves the ticket and its stored rows, and the header shows nothing of it.
  void loQueYaNoEstaAlReabrir_data()
  {
    QTest::addColumn<bool>("borraCliente");
    QTest::addColumn<bool>("borraTarjeta");
    QTest::addColumn<bool>("borraVendedor");
    QTest::newRow("todo vigente") << false << false << false;
    QTest::newRow("cliente borrado") << true << false << false;
    QTest::newRow("tarjeta cancelada") << false << true << false;
    QTest::newRow("vendedor dado de baja") << false << false << true;
  }
  void loQueYaNoEstaAlReabrir()
  {
    QFETCH(bool, borraCliente);
    QFETCH(bool, borraTarjeta);
    QFETCH(bool, borraVendedor);
    const int cliente = db::TSql(conn(), QStringLiteral("SELECT MIN(clave) FROM clientes WHERE clave > 1")).Escalar().toInt();
    db::TSql(conn(), QStringLiteral("UPDATE clientes SET nombre = 'ROSA PEREZ', descuento = 0 WHERE clave = :c"))
        .p(QStringLiteral("c"), cliente)
        .Ejecuta();
    db::TSql t(conn(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('C-777', 40) RETURNING clave"));
    t.Ejecuta();
    const int tarjeta = t.q.FieldByName(QStringLiteral("clave")).AsInteger();
    db::TSql v(conn(), QStringLiteral("INSERT INTO vendedores (nombre) VALUES ('JUAN LOPEZ') RETURNING clave"));
    v.Ejecuta();
    const int vendedor = v.q.FieldByName(QStringLiteral("clave")).AsInteger();
    guarda(F(3, 0, kLeche));
    guarda(F(3, 1, kLapiz));
    db::TSql(conn(), QStringLiteral("UPDATE ventasareas SET cliente = :c, cvecard = :t, vendedor = :v WHERE ticket = 3"))
        .p(QStringLiteral("c"), cliente)
        .p(QStringLiteral("t"), tarjeta)
        .p(QStringLiteral("v"), vendedor)
        .Ejecuta();
    if (borraCliente)
      db::TSql(conn(), QStringLiteral("DELETE FROM clientes WHERE clave = :c")).p(QStringLiteral("c"), cliente).Ejecuta();
    if (borraTarjeta)
      db::TSql(conn(), QStringLiteral("DELETE FROM puntos WHERE clave = :t")).p(QStringLiteral("t"), tarjeta).Ejecuta();
    if (borraVendedor)
      db::TSql(conn(), QStringLiteral("DELETE FROM vendedores WHERE clave = :v")).p(QStringLiteral("v"), vendedor).Ejecuta();

    auto frm = testenv::AbreVentas();
    TVenta* venta = frm->CurrentTicket;
    QCOMPARE(venta->Count(), 2);
    QCOMPARE(venta->Cliente, borraCliente ? 0 : cliente);
    QCOMPARE(frm->txtCliente->isVisibleTo(frm.get()), !borraCliente);
    QCOMPARE(frm->txtCliente->text(), borraCliente ? QString() : QStringLiteral("ROSA PEREZ"));
    QCOMPARE(venta->CveIDCard, borraTarjeta ? 0 : tarjeta);
    QCOMPARE(frm->txtCardID->isVisibleTo(frm.get()), !borraTarjeta);
    QCOMPARE(frm->txtCardID->text(), borraTarjeta ? QString() : QStringLiteral("C-777"));
    QCOMPARE(venta->Vendedor, borraVendedor ? 0 : vendedor);
    QCOMPARE(frm->tbVendedor->isVisibleTo(frm.get()), !borraVendedor);
    QCOMPARE(frm->lblVendedor->text(), borraVendedor ? QString() : QStringLiteral("Vendedor: JUAN LOPEZ"));
    // The stored rows say the same: a restart again finds none of what is gone.
    QCOMPARE(testenv::Valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = 3 AND "
                                           "COALESCE(cliente, 0) = :c AND COALESCE(cvecard, 0) = :t AND "
                                           "COALESCE(vendedor, 0) = :v"),
                            {{QStringLiteral("c"), borraCliente ? 0 : cliente},
                             {QStringLiteral("t"), borraTarjeta ? 0 : tarjeta},
                             {QStringLiteral("v"), borraVendedor ? 0 : vendedor}})
                 .toInt(),
             2);
  }

  // The seller belongs to the sale: once the sale is cancelled (Ctrl+Y) or saved, the ticket
  // has none, the seller toolbar is gone, and the next sale is stored without that seller.
  void vendedorSeVaConLaVenta_data()
  {
    QTest::addColumn<bool>("cobra");   // false: Ctrl+Y
    QTest::newRow("Ctrl+Y") << false;
    QTest::newRow("cobrada") << true;
  }
  void vendedorSeVaConLaVenta()
  {
    QFETCH(bool, cobra);
    db::TSql v(conn(), QStringLiteral("INSERT INTO vendedores (nombre) VALUES ('JUAN LOPEZ') RETURNING clave"));
    v.Ejecuta();
    const int vendedor = v.q.FieldByName(QStringLiteral("clave")).AsInteger();
    guarda(F(3, 0, kLeche));
    db::TSql(conn(), QStringLiteral("UPDATE ventasareas SET vendedor = :v WHERE ticket = 3"))
        .p(QStringLiteral("v"), vendedor)
        .Ejecuta();
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Vendedor, vendedor);
    QVERIFY(frm->tbVendedor->isVisibleTo(frm.get()));

    if (cobra) {
      const int venta = testenv::CobraEnEfectivo(*frm);
      QCOMPARE(testenv::Valor(QStringLiteral("SELECT vendedor FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), venta}})
                   .toInt(),
               vendedor);
    } else {
      ui::DialogTester::queueAnswer(ui::IDOK);
      testenv::Pulsa(*frm, Qt::Key_Y, Qt::ControlModifier);
      QCOMPARE(frm->CurrentTicket->Count(), 0);
    }
    QCOMPARE(frm->CurrentTicket->Vendedor, 0);
    QVERIFY(!frm->tbVendedor->isVisibleTo(frm.get()));
    QCOMPARE(frm->lblVendedor->text(), QString());

    testenv::Escanea(*frm, testenv::CodigoDe(kLapiz));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QVERIFY(testenv::Valor(QStringLiteral("SELECT vendedor FROM ventasareas WHERE ticket = :t"),
                           {{QStringLiteral("t"), frm->CurrentTicket->Ticket}})
                .isNull());
    const int siguiente = testenv::CobraEnEfectivo(*frm);
    QVERIFY(testenv::Valor(QStringLiteral("SELECT vendedor FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), siguiente}})
                .isNull());
  }

  void devolucionesAbiertasSeDescartan()
  {
    Fila d;
    d.ticket = 2;
    d.comprobante = QStringLiteral("D");
    guarda(d);
    guarda(F(5, 0, kLapiz));
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->TaskBar->TabCount(), 1);
    QCOMPARE(frm->CurrentTicket->Ticket, 5);
    QCOMPARE(filasGuardadas(2), QStringList());
  }

  // A return whose tab was closed leaves its rows, and a new tab takes that stored ticket: the
  // return does not come back, since its rows name neither the sale it gives back nor the sold
  // line of each of its lines (rebuilt, it would refund each line at today's price with nothing
  // to check it against). Its rows go and the tab opens empty, of the default type.
  void devolucionCerradaNoVuelve()
  {
    auto frm = testenv::AbreVentas();
    const QString tipo = frm->txtComprobante->text();
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + testenv::CodigoDe(kLapiz)});
    testenv::PreparaDevolucion(*frm, v.venta);
    QCOMPARE(frm->txtComprobante->text(), QStringLiteral("DEVOLUCION"));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    const int devolucion = frm->CurrentTicket->Ticket;
    frm->TaskBarAddClick();
    QCOMPARE(frm->TaskBar->TabCount(), 2);
    cierraTab(*frm, 0);
    QCOMPARE(frm->TaskBar->TabCount(), 1);

    frm->TaskBarAddClick();
    QCOMPARE(frm->CurrentTicket->Ticket, devolucion);
    verificaMostrado(*frm);
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QCOMPARE(frm->txtComprobante->text(), tipo);
    QCOMPARE(frm->CurrentTicket->Comprobante, tipo);
    QCOMPARE(frm->CurrentTicket->VentaRef, QStringLiteral("null"));
    QCOMPARE(filasGuardadas(devolucion), QStringList());
    // A line scanned now is a line of the default document, stored as such.
    testenv::Escanea(*frm, testenv::CodigoDe(kLeche));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(testenv::Valor(QStringLiteral("SELECT comprobante FROM ventasareas WHERE ticket = :t"),
                            {{QStringLiteral("t"), devolucion}})
                 .toString(),
             frm->CurrentTicket->TipoComprobante);
  }

  // A ticket marked for card payment stores its prices with the commission and shows the
  // same prices again; without the optional columns the ticket reopens without the mark.
  void pagoConTarjeta()
  {
    Fila f;
    f.ticket = 1;
    f.pagoTarjeta = 1;
    f.comision = c("3.5");
    f.cantidad = Currency(2);
    guarda(f);
    auto frm = testenv::AbreVentas();
    QVERIFY(frm->CurrentTicket->IsPagoTarjeta);
    QVERIFY(frm->mnuPagoTarjeta->isChecked());
    const auto* r = frm->CurrentTicket->Items(0);
    const Currency conComision = precio(kLeche, QStringLiteral("PIEZA")).multiply(c("1.035"), money::RoundingMode::Down);
    QCOMPARE(r->ComisionTarjeta, c("3.5"));
    QCOMPARE(r->PrecioOriginal, precio(kLeche, QStringLiteral("PIEZA")));
    QCOMPARE(r->Precio, conComision);
    QCOMPARE(r->PrecioComisionTarjeta, conComision);
    QCOMPARE(r->Importe, conComision * Currency(2));
  }

  void sinColumnasOpcionales()
  {
    guarda(F(1, 0, kLapiz, Currency(2)));
    conn().ExecuteDirect(QStringLiteral("ALTER TABLE VENTASAREAS DROP ISPAGOTARJETA"));
    conn().ExecuteDirect(QStringLiteral("ALTER TABLE VENTASAREAS DROP COMISIONTARJETA"));
    auto frm = testenv::AbreVentas();
    QVERIFY(!frm->CurrentTicket->IsPagoTarjeta);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Importe, precio(kLapiz, QStringLiteral("PIEZA")) * Currency(2));
  }

  // Stored values the screen corrects when it reads them back.
  void valoresCorregidos_data()
  {
    QTest::addColumn<QString>("unidadNombre");
    QTest::addColumn<Currency>("cantidad");
    QTest::addColumn<int>("claveUnidad");   // -1: the PIEZA key
    QTest::addColumn<Currency>("cantidadReabierta");
    QTest::newRow("cantidad 0") << "PIEZA" << Currency() << -1 << Currency(1);
    QTest::newRow("cantidad negativa") << "PIEZA" << Currency(-2) << -1 << Currency(1);
    // A line its row stores in the base unit stays in it, by the base unit key the row keeps.
    QTest::newRow("unidad que ya no existe") << "GRUESA" << Currency(2) << -1 << Currency(2);
  }
  void valoresCorregidos()
  {
    QFETCH(QString, unidadNombre);
    QFETCH(Currency, cantidad);
    QFETCH(int, claveUnidad);
    QFETCH(Currency, cantidadReabierta);
    Fila f;
    f.ticket = 6;
    f.cantidad = cantidad;
    f.unidadNombre = unidadNombre;
    guarda(f);
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    const auto* r = frm->CurrentTicket->Items(0);
    QCOMPARE(r->Cantidad, cantidadReabierta);
    QCOMPARE(r->ClaveUnidad, claveUnidad < 0 ? unidad(QStringLiteral("PIEZA")) : claveUnidad);
    QCOMPARE(r->NombreUnidad, unidadNombre);
  }

  // New tabs: captioned after the highest open one; a stored ticket no tab holds is taken
  // (with its lines) before a fresh number.
  void numeracionDeTabs()
  {
    guarda(F(4, 0, kLeche));
    guarda(F(7, 0, kLapiz, Currency(3)));
    auto frm = testenv::AbreVentas();
    QCOMPARE(captions(*frm), (QStringList{"Ticket - 1", "Ticket - 2"}));
    frm->TaskBarAddClick();
    QCOMPARE(captions(*frm), (QStringList{"Ticket - 1", "Ticket - 2", "Ticket - 3"}));
    QCOMPARE(frm->CurrentTicket->Ticket, 8);
    verificaMostrado(*frm);
    // Close "Ticket - 2" (ticket 7, not shown): its rows stay.
    cierraTab(*frm, 1);
    QCOMPARE(captions(*frm), (QStringList{"Ticket - 1", "Ticket - 3"}));
    QCOMPARE(frm->CurrentTicket->Ticket, 8);
    verificaMostrado(*frm);
    QCOMPARE(filasGuardadas(7).size(), 1);
    // The new tab is "Ticket - 4" and takes stored ticket 7 back, lines and all.
    frm->TaskBarAddClick();
    QCOMPARE(captions(*frm), (QStringList{"Ticket - 1", "Ticket - 3", "Ticket - 4"}));
    QCOMPARE(frm->CurrentTicket->Ticket, 7);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(3));
    verificaMostrado(*frm);
    frm->TaskBarAddClick();
    QCOMPARE(frm->CurrentTicket->Ticket, 9);
    QCOMPARE(frm->CurrentTicket->Count(), 0);
  }

  // The tickets' tabs from the keyboard: Ctrl+PgDown shows the next ticket and Ctrl+PgUp the
  // previous one, as a click on its tab does; at either end the key changes nothing.
  void tabsConElTeclado()
  {
    guarda(F(4, 0, kLeche));
    guarda(F(7, 0, kLapiz, Currency(3)));
    guarda(F(9, 0, kLeche, Currency(2)));
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->TaskBar->TabCount(), 3);
    QCOMPARE(frm->CurrentTicket->Ticket, 4);
    testenv::Pulsa(*frm, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(frm->CurrentTicket->Ticket, 7);
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(3));
    verificaMostrado(*frm);
    testenv::Pulsa(*frm, Qt::Key_PageDown, Qt::ControlModifier);
    testenv::Pulsa(*frm, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(frm->CurrentTicket->Ticket, 9);
    verificaMostrado(*frm);
    testenv::Pulsa(*frm, Qt::Key_PageUp, Qt::ControlModifier);
    testenv::Pulsa(*frm, Qt::Key_PageUp, Qt::ControlModifier);
    testenv::Pulsa(*frm, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(frm->CurrentTicket->Ticket, 4);
    verificaMostrado(*frm);
    // The cashier types on in the code box.
    QCOMPARE(QApplication::focusWidget(), frm->txtCodigo);
  }

  void cerrarUltimaTabSeRechaza()
  {
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->TaskBar->TabCount(), 1);
    cierraTab(*frm, 0);
    QCOMPARE(frm->TaskBar->TabCount(), 1);
    QCOMPARE(frm->VentasManager->Count(), 1);
    const auto d = ui::DialogTester::last();
    QCOMPARE(d.caption, QStringLiteral("Error"));
    QCOMPARE(d.text, QStringLiteral("No se puede eliminar, al menos debe existir una venta abierta."));
    verificaMostrado(*frm);
  }

  // Closing tabs: the shown one (then another tab is clicked), or one before the shown one.
  void cerrarTabs()
  {
    guarda(F(4, 0, kLeche));
    guarda(F(7, 0, kLapiz));
    guarda(F(7, 1, kLapiz));
    guarda(F(9, 0, kLeche, Currency(3)));
    guarda(F(11, 0, kLapiz, Currency(4)));
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->TaskBar->TabCount(), 4);

    // One before the shown one: the shown ticket stays, and its tab stays the active one.
    clicTab(*frm, 2);
    QCOMPARE(frm->CurrentTicket->Ticket, 9);
    cierraTab(*frm, 0);
    QCOMPARE(frm->TaskBar->TabCount(), 3);
    QCOMPARE(frm->CurrentTicket->Ticket, 9);
    verificaMostrado(*frm);

    // The shown one (ticket 9, index 1); then the tab that took its index is clicked.
    cierraTab(*frm, 1);
    QCOMPARE(frm->TaskBar->TabCount(), 2);
    QCOMPARE(frm->VentasManager->Count(), 2);
    verificaMostrado(*frm);
    clicTab(*frm, 0);
    QCOMPARE(frm->CurrentTicket->Ticket, 7);
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    verificaMostrado(*frm);
    clicTab(*frm, 1);
    QCOMPARE(frm->CurrentTicket->Ticket, 11);
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(4));
    verificaMostrado(*frm);
    // Closed tickets keep their rows.
    QCOMPARE(filasGuardadas(4).size(), 1);
    QCOMPARE(filasGuardadas(9).size(), 1);
  }

  // The lines a refused invoice marks (missing SAT data) are marked on the refused ticket only:
  // another tab shows its lines unmarked, whatever data they lack, and the marks come back
  // with the next refusal.
  void marcasDeFacturaSonDelTicket()
  {
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET clavesat = '' WHERE desc_larga IN (:a, :b)"))
        .p(QStringLiteral("a"), kLeche)
        .p(QStringLiteral("b"), kLapiz)
        .Ejecuta();
    guarda(F(4, 0, kLeche));
    guarda(F(7, 0, kLapiz));
    rezConsts::bMostrarArticulosSAT = true;
    const auto restablece = qScopeGuard([] { rezConsts::bMostrarArticulosSAT = false; });
    auto frm = testenv::AbreVentas();
    const QColor marca(0xF7, 0xA7, 0x99);
    auto marcado = [&] { return frm->Modelo->index(0, 3).data(Qt::BackgroundRole).value<QColor>() == marca; };
    // What the invoice checks leave when they refuse ticket 4 for its line.
    frm->ArticuloRequerimientoSat = VentasTypes::arNoAssignedClaveSat;
    frm->SystemStates.Include(Ventas::stMostrarArticulosSat);
    QVERIFY(marcado());

    clicTab(*frm, 1);
    QCOMPARE(frm->CurrentTicket->Ticket, 7);
    QVERIFY(frm->CurrentTicket->Items(0)->SatStates.Contains(VentasTypes::arNoAssignedClaveSat));
    QVERIFY(!marcado());
    clicTab(*frm, 0);
    QCOMPARE(frm->CurrentTicket->Ticket, 4);
    QVERIFY(!marcado());
  }

  // The delivery-service line of a card payment (commission as a line) is each ticket's own:
  // switched on in one tab and then in another, each ticket gets its line; switched off, each
  // ticket loses its own, whatever tab was shown in between.
  void servicioDeComisionPorTicket()
  {
    rezConsts::iTipoCobroComision = 1;
    rezConsts::cComisionTarjeta = c("3.5");
    rezConsts::sCodigoServicioEntrega = QStringLiteral("9101");
    const auto restablece = qScopeGuard([] {
      rezConsts::iTipoCobroComision = 0;
      rezConsts::cComisionTarjeta = Currency();
      rezConsts::sCodigoServicioEntrega.clear();
    });
    guarda(F(4, 0, kLeche));
    guarda(F(7, 0, kLapiz));
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->TaskBar->TabCount(), 2);
    clicTab(*frm, 1);   // both tickets shown once
    clicTab(*frm, 0);
    const auto servicios = [](const TVenta& v) {
      int n = 0;
      for (const auto& r : v.List())
        n += r->Codigo == QStringLiteral("9101");
      return n;
    };
    TVenta* a = ticketDeTab(*frm, 0);
    TVenta* b = ticketDeTab(*frm, 1);

    testenv::Pulsa(*frm, Qt::Key_F12, Qt::ControlModifier);
    QVERIFY(a->IsPagoTarjeta);
    QCOMPARE(servicios(*a), 1);

    clicTab(*frm, 1);
    QCOMPARE(frm->CurrentTicket, b);
    testenv::Pulsa(*frm, Qt::Key_F12, Qt::ControlModifier);
    QVERIFY(b->IsPagoTarjeta);
    QCOMPARE(servicios(*b), 1);
    QCOMPARE(servicios(*a), 1);

    clicTab(*frm, 0);
    testenv::Pulsa(*frm, Qt::Key_F12, Qt::ControlModifier);
    QVERIFY(!a->IsPagoTarjeta);
    QCOMPARE(servicios(*a), 0);
    QCOMPARE(a->Count(), 1);
    QCOMPARE(filasGuardadas(4).size(), 1);
    QCOMPARE(servicios(*b), 1);

    clicTab(*frm, 1);
    testenv::Pulsa(*frm, Qt::Key_F12, Qt::ControlModifier);
    QVERIFY(!b->IsPagoTarjeta);
    QCOMPARE(servicios(*b), 0);
    QCOMPARE(filasGuardadas(7).size(), 1);
  }

  void nuevaVentaSinPrivilegio()
  {
    db::TSql(conn(), QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V17'")).Ejecuta();
    auto frm = testenv::AbreVentas();
    frm->TaskBarAddClick();   // the supervisor's dialog is closed without an authorization
    QCOMPARE(frm->TaskBar->TabCount(), 1);
    QCOMPARE(frm->VentasManager->Count(), 1);
    QCOMPARE(ui::DialogTester::last().kind, ui::DialogKind::Modal);
    verificaMostrado(*frm);
  }

  // Copying a stored sale: every line entered again by its principal code at today's price;
  // into a return, only what is left to return of each line, at the price it was sold (the
  // refund is what was paid).
  void copiaVenta_data()
  {
    QTest::addColumn<bool>("devolucion");
    QTest::addColumn<QStringList>("esperado");   // "code quantity price" of each line
    QTest::newRow("venta") << false << QStringList{"<leche> 2.00 27.50", "<lapiz> 3.00 6.50"};
    QTest::newRow("devolucion") << true << QStringList{"<lapiz> 2.00 6.00"};
  }
  void copiaVenta()
  {
    QFETCH(bool, devolucion);
    QFETCH(QStringList, esperado);
    const auto codigoP = [](const QString& desc) {
      return db::TSql(conn(), QStringLiteral("SELECT codigo FROM codigos WHERE articulo = :a AND tipo = 'P'"))
          .p(QStringLiteral("a"), articulo(desc))
          .Escalar()
          .toString();
    };
    testenv::VentaFixture v;
    v.fecha = QDate::currentDate().addDays(-20);
    testenv::RenglonFixture cajas(codigoP(kLeche), Currency(2), devolucion ? Currency(2) : Currency());
    cajas.unidad = unidad(QStringLiteral("CAJA"));
    cajas.precio = c("290");   // the box price of that day
    testenv::RenglonFixture lapices(codigoP(kLapiz), Currency(3), devolucion ? Currency(1) : Currency());
    lapices.precio = c("6");
    v.renglones = {cajas, lapices};
    const int venta = testenv::EscribeVenta(conn(), v);

    guarda(F(0, 0, kLapiz, Currency(9)));   // what the ticket had before
    auto frm = testenv::AbreVentas();
    if (devolucion) {
      frm->CurrentTicket->Comprobante = QStringLiteral("DEVOLUCION");
      frm->CurrentTicket->TipoComprobante = QStringLiteral("D");
      frm->txtComprobante->setText(QStringLiteral("DEVOLUCION"));
    }
    frm->CopiaVenta(QString::number(venta));
    QStringList lineas;
    for (const auto& l : frm->CurrentTicket->List())
      lineas << QStringLiteral("%1 %2 %3").arg(l->Codigo, l->Cantidad.toString(), l->Precio.toString());
    for (QString& e : esperado)
      e.replace(QStringLiteral("<leche>"), codigoP(kLeche)).replace(QStringLiteral("<lapiz>"), codigoP(kLapiz));
    QCOMPARE(lineas, esperado);
    for (const auto& l : frm->CurrentTicket->List())
      QCOMPARE(l->ClaveUnidad, unidad(QStringLiteral("PIEZA")));
    // The ticket's stored rows are the copied lines only.
    QCOMPARE(filasGuardadas(0).size(), esperado.size());
  }

  // "Clonar artículos" copies the lines of a sale, not its customer: the ticket keeps its own
  // customer and the discount and level that customer gives (none, and the screen's level,
  // without customer), whoever the copied sale was sold to; the ticket shows that discount and
  // charges the same after a restart.
  void copiaVentaConservaCliente_data()
  {
    QTest::addColumn<bool>("conCliente");        // the ticket's customer: 5 %, level 1
    QTest::addColumn<bool>("ventaConCliente");   // the copied sale's customer: 10 %, level 2
    QTest::newRow("ticket sin cliente, venta de un cliente") << false << true;
    QTest::newRow("ticket con cliente, venta sin cliente") << true << false;
    QTest::newRow("ticket con cliente, venta de otro cliente") << true << true;
  }
  void copiaVentaConservaCliente()
  {
    QFETCH(bool, conCliente);
    QFETCH(bool, ventaConCliente);
    const auto cliente = [](const QString& nombre, const QString& credencial, int descuento, int nivel) {
      db::TSql(conn(), QStringLiteral("UPDATE clientes SET credencial = :cr, descuento = :d, precio = :p, "
                                      "vencimcreden = :v WHERE nombre = :n"))
          .p(QStringLiteral("cr"), credencial)
          .p(QStringLiteral("d"), descuento)
          .p(QStringLiteral("p"), nivel)
          .p(QStringLiteral("v"), QDate::currentDate().addDays(30))
          .p(QStringLiteral("n"), nombre)
          .Ejecuta();
      return db::TSql(conn(), QStringLiteral("SELECT clave FROM clientes WHERE nombre = :n"))
          .p(QStringLiteral("n"), nombre)
          .Escalar()
          .toInt();
    };
    const int propio = cliente(QStringLiteral("JOSE LUIS HERNANDEZ ROBLES"), QStringLiteral("PROPIO01"), 5, 1);
    const int otro = cliente(QStringLiteral("ROSA MARIA GUTIERREZ PEÑA"), QStringLiteral("OTRO01"), 10, 2);
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET precio1 = 20, precio2 = 15 WHERE desc_larga = :d"))
        .p(QStringLiteral("d"), kLapiz)
        .Ejecuta();
    testenv::VentaFixture v;
    v.cliente = ventaConCliente ? otro : 0;
    testenv::RenglonFixture lapices(testenv::CodigoDe(kLapiz), Currency(2));
    lapices.precio = c("15");
    v.renglones = {lapices};
    const int venta = testenv::EscribeVenta(conn(), v);

    const double descuento = conCliente ? 5.0 : 0.0;
    const Currency importe = conCliente ? c("38") : c("40");   // 2 at 20, less the ticket's discount
    {
      auto frm = testenv::AbreVentas();
      if (conCliente)
        QVERIFY(frm->BuscaCredencial(QStringLiteral("PROPIO01")));
      frm->CopiaVenta(QString::number(venta));
      QCOMPARE(frm->CurrentTicket->Count(), 1);
      QCOMPARE(frm->CurrentTicket->Cliente, conCliente ? propio : 0);
      QCOMPARE(frm->CurrentTicket->Descuento, descuento);
      QCOMPARE(frm->CurrentTicket->TipoPrecio, 1);
      QCOMPARE(frm->cmbPrecio->currentData().toInt(), 1);
      QCOMPARE(frm->txtDescuento->isVisible(), conCliente);
      QCOMPARE(frm->CurrentTicket->Items(0)->PrecioOriginal, Currency(20));
      QCOMPARE(frm->CurrentTicket->Items(0)->Importe, importe);
    }
    auto frm = testenv::AbreVentas(true);
    QCOMPARE(frm->CurrentTicket->Cliente, conCliente ? propio : 0);
    QCOMPARE(frm->CurrentTicket->Descuento, descuento);
    QCOMPARE(frm->CurrentTicket->TipoPrecio, 1);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Importe, importe);
  }

  void copiaVentaSinArticulos()
  {
    testenv::VentaFixture v;
    const int venta = testenv::EscribeVenta(conn(), v);
    guarda(F(0, 0, kLeche));
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    frm->CopiaVenta(QString::number(venta));
    const auto d = ui::DialogTester::last();
    QCOMPARE(d.caption, QStringLiteral("Recuperar"));
    QCOMPARE(d.text, QStringLiteral("Esta venta no tiene artículos para recuperar"));
    // The ticket was emptied, rows and all.
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QCOMPARE(filasGuardadas(0), QStringList());
  }
};

TOLVAR_TEST_MAIN(TestVentasTickets)
#include "tst_VentasTickets.moc"
