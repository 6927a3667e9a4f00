// What the till shows, charges and stores agrees on the paths a cashier walks: every way of
// changing a line's price leaves its taxes those of its new price (on screen and stored), a
// customer's discount leaves with the customer, the levels of the level box keep their
// meaning when a caption is blank, F3 holds on a line priced by quantity tiers, and a return
// is recorded against the line that was sold.
#include "support/ComandosVentas.h"
#include "support/CorteContado.h"
#include "support/CuadreTicket.h"
#include "support/DiaCorte.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"
#include "support/VentasGuardadas.h"

#include "cash_reports/Functions.h"
#include "cash_reports/ReimprimirImpresion.h"
#include "cash_reports/cut/CorteCaja.h"
#include "cash_reports/cut/CorteCajaTypes.h"
#include "cash_reports/cut/CorteLote.h"
#include "cash_reports/CteThreadUnit.h"
#include "cash_reports/cut/Retiros.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "cash_reports/documents/Reportes.h"
#include "core/dialogs/Cantidad.h"
#include "core/dialogs/EntradaEfectivo.h"
#include "core/data/FixedConnPool.h"
#include "core/rezConsts.h"
#include "fakes/PdfTools.h"
#include "fakes/RecordingPrinterSink.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Formats.h"
#include "platform/ui/EditImporte.h"
#include "sales/screen/dialogs/CambiarMultiprecio.h"
#include "sales/screen/dialogs/Cambio.h"
#include "sales/screen/dialogs/CancelaVenta.h"
#include "sales/ClientesBusq.h"
#include "sales/screen/dialogs/Pago.h"
#include "sales/screen/dialogs/VentaRecupera.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/motor/VentasTypes.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using money::Currency;
using testenv::Ejecuta;
using testenv::Valor;
using ui::DialogTester;
using Ventas::TfrmVentas;
using VentasTypes::TArticuloItem;

namespace {

const QString kRefresco = QStringLiteral("REFRESCO COLA COLA REAL 600 ML");   // IVA 16 %, also by the pack of 6
const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");          // 19.50, IVA 0 %
const QString kLapiz = QStringLiteral("LAPIZ DEL NO. 2 LA PLUMA 1 PZA");
const QString kSocio = QStringLiteral("JOSE LUIS HERNANDEZ ROBLES");          // credential SOCIO0001, 5 %
const QString kKit = QStringLiteral("KIT ESCOLAR BASICO");
const QString kArroz = QStringLiteral("ARROZ A GRANEL");                       // sold by the kilo

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

Currency dinero(const QString& sql, const QVariantMap& p = {})
{
  const QVariant v = Valor(sql, p);
  return v.isValid() ? v.value<Currency>() : Currency();
}

int unidad(const QString& nombre)
{
  return Valor(QStringLiteral("SELECT clave FROM unidades WHERE nombre = :n"), {{QStringLiteral("n"), nombre}}).toInt();
}

// The ticket's lines and totals agree, or the test fails saying where.
void cuadra(const TfrmVentas& frm)
{
  const QStringList d = testenv::Descuadres(frm);
  QVERIFY2(d.isEmpty(), qPrintable(d.join(QLatin1Char('\n'))));
}

// The customer search (F6) answered with the demo's member at that price level and discount,
// credential valid for a month.
void eligeSocio(TfrmVentas& frm, int nivel = 1, double descuento = 5)
{
  const int clave = Valor(QStringLiteral("SELECT clave FROM clientes WHERE nombre = :n"), {{QStringLiteral("n"), kSocio}})
                        .toInt();
  DialogTester::queueModal([clave, nivel, descuento](QDialog& d) {
    auto& dlg = static_cast<ClientesBusq::TfrmClientesBusq&>(d);
    dlg.sClave = QString::number(clave);
    dlg.sCliente = kSocio;
    dlg.rDescuento = descuento;
    dlg.rLimiteCredito = 1500;
    dlg.iPrecio = nivel;
    dlg.sCreden = QStringLiteral("SOCIO0001");
    dlg.dteFechaVencim = QDate::currentDate().addDays(30);
    dlg.bSelec = true;
    dlg.accept();
  });
  testenv::Pulsa(frm, Qt::Key_F6);
}

// One payment of the payment dialog: kind, amount typed (empty: the amount offered),
// reference and the number of the credit note used.
struct TPagoDia {
  TPagoDia(const QString& tipo_, const QString& importe_ = {}, const QString& referencia_ = {}, const QString& nota_ = {})
      : tipo(tipo_), importe(importe_), referencia(referencia_), nota(nota_) {}
  QString tipo;
  QString importe;
  QString referencia;
  QString nota;
};

// F2 with the payments given in order (a payment short of the rest answers yes to another
// one); the change the change dialog showed.
Currency cobra(TfrmVentas& frm, const QList<TPagoDia>& pagos)
{
  DialogTester::queueModal([pagos](QDialog& d) {
    auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
    for (int i = 0; i < pagos.size(); ++i) {
      const TPagoDia& p = pagos[i];
      QVERIFY(pago.isVisible());
      pago.cmbTipo->setCurrentIndex(pago.cmbTipo->findText(p.tipo));
      QCOMPARE(pago.cmbTipo->currentText(), p.tipo);
      if (!p.importe.isEmpty()) {
        pago.txtImporte->setFocus();
        pago.txtImporte->selectAll();
        QTest::keyClick(pago.txtImporte, Qt::Key_Delete);
        fakes::Teclea(pago.txtImporte, p.importe);
      }
      if (!p.referencia.isEmpty())
        fakes::Teclea(pago.txtReferencia, p.referencia);
      if (!p.nota.isEmpty())
        fakes::Teclea(pago.txtNumeroNota, p.nota);
      if (i + 1 < pagos.size())
        DialogTester::queueAnswer(ui::IDOK);   // another payment
      testenv::clic(pago.btnAceptar);
    }
  });
  Currency cambio(-1);
  DialogTester::queueModal([&cambio](QDialog& d) {
    cambio = dynamic_cast<Cambio::TfrmCambio&>(d).rCambio;
    d.accept();
  });
  testenv::Pulsa(frm, Qt::Key_F2);
  return cambio;
}

// An amount prompt answered: the amount typed into the box named caja, then "Aceptar".
void respondeImporte(const QString& caja, const QString& importe)
{
  DialogTester::queueModal([caja, importe](QDialog& d) {
    fakes::Teclea(d.findChild<QLineEdit*>(caja), importe);
    d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
  });
}

// Ctrl+Z on the till: the document of type tipo numbered numero chosen and its cancellation
// confirmed; sale venta is cancelled.
void cancelaTicket(TfrmVentas& frm, int numero, int venta, const QString& tipo = QStringLiteral("TICKET"))
{
  testenv::RespondeCancelacion(numero, tipo);
  testenv::Pulsa(frm, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Valor(QStringLiteral("SELECT estatus FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), venta}}).toString(),
           QStringLiteral("C"));
}

// A payment on the account of sale venta in cash at a box (the sale's one instalment), as the
// receivables program records it.
void abonaACuenta(int venta, Currency importe, int enCaja)
{
  const QDateTime ahora = QDateTime::currentDateTime();
  Ejecuta(QStringLiteral("INSERT INTO xcobrarpagos (xcobrar, importe, tipopago, caja, fecha, hora, fechahora) "
                         "SELECT clave, :importe, 1, :caja, :f, :h, :fh FROM xcobrar WHERE venta = :v"),
          {{QStringLiteral("importe"), importe.toDouble()},
           {QStringLiteral("caja"), enCaja},
           {QStringLiteral("f"), ahora.date()},
           {QStringLiteral("h"), ahora.time()},
           {QStringLiteral("fh"), ahora},
           {QStringLiteral("v"), venta}});
  Ejecuta(QStringLiteral("UPDATE xcobrar SET pagado = pagado + :importe WHERE venta = :v"),
          {{QStringLiteral("importe"), importe.toDouble()}, {QStringLiteral("v"), venta}});
}

// Box 1 with a cut stored a moment ago, ending at inicio, and the pool the cut's items take
// their connections from, freed once the items have ended.
struct TCajaCortada {
  const QDateTime inicio = CorteLote::AlSegundo(QDateTime::currentDateTime()).addSecs(-5);
  TCajaCortada()
  {
    Ejecuta(QStringLiteral("INSERT INTO cortes (fecha, hora, FechaHoraInicial, FechaHoraFinal, usuario, caja) "
                           "VALUES (:f, :h, :fh, :fh, 1, 1)"),
            {{QStringLiteral("f"), inicio.date()}, {QStringLiteral("h"), inicio.time()}, {QStringLiteral("fh"), inicio}});
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
  }
  ~TCajaCortada()
  {
    QTRY_COMPARE_WITH_TIMEOUT(CteThreadUnit::TCorteComun::Vivos(), 0, 30000);
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
  }
  TCajaCortada(const TCajaCortada&) = delete;
  TCajaCortada& operator=(const TCajaCortada&) = delete;
};

// Box 1's drawer since its last cut: pesos, dollars (worth tasa pesos each) and vouchers. Each
// shift opens with 500.00 (the first a moment after the cut of cortada, in a second of its own);
// a cut checks the watcher's drawer, then takes the cut counted as the drawer (pesos and
// dollars; the vouchers are its voucher line): both agree with it, and the drawer leaves with it.
struct TCajon {
  Currency pesos, dolares, vales;
  Currency tasa;
  explicit TCajon(const TCajaCortada& cortada)
  {
    const QDateTime inicio = cortada.inicio;
    EntradaEfectivo::Ahora = [inicio] { return inicio.addSecs(2); };
    abre();
    EntradaEfectivo::Ahora = [] { return QDateTime::currentDateTime(); };
  }
  void abre()
  {
    respondeImporte(QStringLiteral("txtCantidad"), QStringLiteral("500"));
    QVERIFY(EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnNone, false));
    pesos += Currency(500);
  }
  void corte(const QString& paso)
  {
    const Currency enCaja = pesos + dolares * tasa;
    const QDate hoy = QDate::currentDate();
    const Currency vigilante = ValuesInBoxUnit::CalculaEfectivoCaja(
        dm::dmDatos->sqlBase, 1, hoy, ValuesInBoxUnit::HoraUltimoCorte(dm::dmDatos->sqlBase, 1, hoy),
        QTime::currentTime().addSecs(2));
    QVERIFY2(vigilante == enCaja, qPrintable(QStringLiteral("vigilante tras %1: %2 en lugar de %3")
                                                 .arg(paso, vigilante.toString(), enCaja.toString())));
    CorteCaja::TfrmCorteCaja w;
    testenv::CortaContado(w, testenv::Billetes(pesos), dolares.isZero() ? QString() : QString::number(dolares.toDouble()));
    QVERIFY2(w.txtDiferencia->text() == QStringLiteral("0.00"),
             qPrintable(QStringLiteral("corte tras %1: diferencia %2").arg(paso, w.txtDiferencia->text())));
    QVERIFY2(w.lblPagosVales->text() == CorteCajaTypes::TextoImporte(vales),
             qPrintable(QStringLiteral("corte tras %1: vales %2 en lugar de %3")
                            .arg(paso, w.lblPagosVales->text(), CorteCajaTypes::TextoImporte(vales))));
    // The layaway payments' list adds up to their line (all of them cash here, but for what
    // returns credited to a layaway, listed under the credit note's kind and bringing no cash).
    const QString nota =
        Valor(QStringLiteral("SELECT FIRST 1 clave FROM tipopago WHERE modo = 'NOTA DE CREDITO'")).toString();
    Currency abonos;
    for (int i = 0; i < w.mdlAbonosApartados->Count(); ++i) {
      const auto* abono = w.mdlAbonosApartados->Item<CorteCajaTypes::TSaldoClienteItem>(i);
      if (abono->TipoPago() != nota)
        abonos += Currency::fromDouble(abono->Importe());
    }
    QCOMPARE(CorteCajaTypes::TextoImporte(abonos), w.lblAbonoApartadosEfectivoClientes->text());
    QCOMPARE(dinero(QStringLiteral("SELECT ImporteSistema FROM CORTEUSUARIOS ORDER BY FechaFinal DESC ROWS 1")), enCaja);
    pesos = dolares = vales = {};
  }
  void cortaYAbre(const QString& paso)
  {
    corte(paso);
    if (!QTest::currentTestFailed())
      abre();
  }
};

// Each way a line gets a new price, on an 85.00 soft drink with IVA 16 %.
enum TCambio { F3Manual, ElectorNiveles, CajaNiveles, ListaPrecios, Unidad, ComisionTarjeta, Promocion, DescuentoTicket };

} // namespace

class TestVentasCuadre : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  void ini(const QString& s, const QString& k, const QString& v)
  {
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(s, k, v);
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
    rezConsts::cComisionTarjeta = Currency();
    rezConsts::iTipoCobroComision = 0;
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // The line's taxes follow its price whatever changed it, on screen and in the stored sale:
  // subtotal + IVA equals the total up to the cuts, the stored lines, tax rows and header agree.
  void impuestosSiguenAlPrecio_data()
  {
    QTest::addColumn<int>("cambio");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("subtotal");
    QTest::addColumn<QString>("iva");
    QTest::newRow("F3 a mano") << int(F3Manual) << "58" << "50" << "8";
    QTest::newRow("elector de niveles") << int(ElectorNiveles) << "58" << "50" << "8";
    QTest::newRow("caja de niveles") << int(CajaNiveles) << "58" << "50" << "8";
    QTest::newRow("Lista de Precios") << int(ListaPrecios) << "58" << "50" << "8";
    QTest::newRow("unidad") << int(Unidad) << "464" << "400" << "64";
    QTest::newRow("comisión de tarjeta") << int(ComisionTarjeta) << "87.55" << "75.4741" << "12.0758";
    QTest::newRow("promoción 2 por 1") << int(Promocion) << "85" << "73.2758" << "11.7241";
    QTest::newRow("descuento del ticket") << int(DescuentoTicket) << "76.5" << "65.9482" << "10.5517";
  }
  void impuestosSiguenAlPrecio()
  {
    QFETCH(int, cambio);
    QFETCH(QString, total);
    QFETCH(QString, subtotal);
    QFETCH(QString, iva);
    const int refresco = testenv::ClaveDe(kRefresco);
    const int paquete = unidad(QStringLiteral("PAQUETE"));
    QVERIFY(refresco > 0 && paquete > 0);
    Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 85, precio2 = 58, desc_auto = 'S' WHERE clave = :c"),
            {{QStringLiteral("c"), refresco}});
    Ejecuta(QStringLiteral("UPDATE OR INSERT INTO precios (articulo, unidad, precio) VALUES (:c, :u, 464) "
                           "MATCHING (articulo, unidad)"),
            {{QStringLiteral("c"), refresco}, {QStringLiteral("u"), paquete}});
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
    if (cambio == ComisionTarjeta) {
      rezConsts::cComisionTarjeta = c("3");
      rezConsts::iTipoCobroComision = 0;
    }
    if (cambio == Promocion) {
      ini(QStringLiteral("Config"), QStringLiteral("Promociones"), QStringLiteral("1"));
      Ejecuta(QStringLiteral("INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, fechaini, "
                             "fechafin, horaini, horafin) VALUES (900, 2, 1, 0, 0, :d, :h, '00:00', '23:59')"),
              {{QStringLiteral("d"), QDate::currentDate().addDays(-1)}, {QStringLiteral("h"), QDate::currentDate().addDays(1)}});
      Ejecuta(QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio, restriccion) "
                             "SELECT 900, clave, unidade, 85, 0 FROM articulos WHERE clave = :c"),
              {{QStringLiteral("c"), refresco}});
    }
    if (cambio == DescuentoTicket)
      Ejecuta(QStringLiteral("INSERT INTO descuentos (total, porcentaje, cantidad, fechaini, fechafin) "
                             "VALUES (50, 10, 0, :d, :h)"),
              {{QStringLiteral("d"), QDate::currentDate().addDays(-1)}, {QStringLiteral("h"), QDate::currentDate().addDays(1)}});

    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, (cambio == Promocion ? QStringLiteral("2*") : QString()) + testenv::CodigoDe(kRefresco));
    TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    QVERIFY(r);
    switch (TCambio(cambio)) {
    case F3Manual:
      rezConsts::bTipoPrecioM = true;
      testenv::TecleaNumero(QStringLiteral("58"));
      testenv::Pulsa(*frm, Qt::Key_F3);
      break;
    case ElectorNiveles:
      rezConsts::bTipoPrecioL = true;
      DialogTester::queueModal([](QDialog& d) {
        auto* lista = d.findChild<QTreeWidget*>(QStringLiteral("lstPrecios"));
        lista->setCurrentItem(lista->topLevelItem(1));
        QTest::keyClick(lista, Qt::Key_Return);
      });
      testenv::Pulsa(*frm, Qt::Key_F3);
      break;
    case CajaNiveles: {
      const int i = frm->cmbPrecio->findData(2);
      frm->cmbPrecio->setCurrentIndex(i);
      emit frm->cmbPrecio->activated(i);
      break;
    }
    case ListaPrecios:
      frm->mnuPrecio2->trigger();
      break;
    case Unidad:
      frm->CambiaUnidad(paquete);
      break;
    case ComisionTarjeta:
      frm->PagoconTarjeta1->trigger();
      break;
    case Promocion:
    case DescuentoTicket:
      break;
    }
    cuadra(*frm);
    QCOMPARE(frm->rTotal, *Currency::parse(total));
    QCOMPARE(frm->rSubtotal, *Currency::parse(subtotal));
    QCOMPARE(frm->rIva, *Currency::parse(iva));

    const testenv::Figuras mostradas = testenv::FigurasDe(*frm);
    const int venta = testenv::CobraEnEfectivo(*frm);
    QCOMPARE(testenv::DescuadresGuardados(venta, mostradas), QStringList{});
  }

  // The member's discount goes with the member: the next walk-in sale, or the same ticket once
  // the customer or the card is gone, or a new ticket, pays the catalogue price.
  void descuentoSeVaConElCliente_data()
  {
    QTest::addColumn<QString>("como");
    QTest::newRow("tras cobrar") << "cobra";
    QTest::newRow("quitar cliente") << "quita";
    QTest::newRow("quitar tarjeta") << "tarjeta";
    QTest::newRow("ticket nuevo") << "nuevo";
  }
  void descuentoSeVaConElCliente()
  {
    QFETCH(QString, como);
    Ejecuta(QStringLiteral("UPDATE articulos SET desc_auto = 'S' WHERE desc_larga = :d"), {{QStringLiteral("d"), kAtun}});
    auto frm = testenv::AbreVentas();
    eligeSocio(*frm);
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    QCOMPARE(frm->rTotal, c("18.525"));
    if (como == QStringLiteral("cobra")) {
      testenv::CobraEnEfectivo(*frm);
      testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    } else if (como == QStringLiteral("quita")) {
      frm->btnClearCliente->click();
    } else if (como == QStringLiteral("tarjeta")) {
      frm->mnuBorrarTarjeta->trigger();
    } else {
      frm->mnuNuevaVenta->trigger();
      testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    }
    QCOMPARE(frm->CurrentTicket->Cliente, 0);
    QCOMPARE(frm->rTotal, c("19.50"));
    QCOMPARE(frm->CurrentTicket->FocusedItem->Descuento, Currency());
    QCOMPARE(frm->txtDescuento->text(), QStringLiteral("0.00%"));
    cuadra(*frm);
  }

  // Another customer by credential (F8) prices the ticket with that customer's discount.
  // A promotion that lapses gives the line back the cashier's own discount: 10 % on a tuna,
  // two of them in a 2-for-1, back to one with F7: the one tuna is 17.55 again.
  void promocionQueCaducaConservaElDescuentoManual()
  {
    ini(QStringLiteral("Config"), QStringLiteral("Promociones"), QStringLiteral("1"));
    const int atun = Valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :d"), {{QStringLiteral("d"), kAtun}})
                         .toInt();
    Ejecuta(QStringLiteral("INSERT INTO promociones (clave, cantpromocion, cantvendida, tipo, agrupacion, fechaini, "
                           "fechafin, horaini, horafin) VALUES (901, 2, 1, 0, 0, :d, :h, '00:00', '23:59')"),
            {{QStringLiteral("d"), QDate::currentDate().addDays(-1)}, {QStringLiteral("h"), QDate::currentDate().addDays(1)}});
    Ejecuta(QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio, restriccion) "
                           "SELECT 901, clave, unidade, 19.50, 0 FROM articulos WHERE clave = :c"),
            {{QStringLiteral("c"), atun}});
    Ejecuta(QStringLiteral("UPDATE usuarios SET descuento = 10 WHERE clave = 1"));
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    testenv::TecleaNumero(QStringLiteral("10"));
    testenv::Pulsa(*frm, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(frm->rTotal.toSqlText(), c("17.55").toSqlText());
    testenv::TecleaNumero(QStringLiteral("2"));
    testenv::Pulsa(*frm, Qt::Key_F7);
    QCOMPARE(frm->rTotal.toSqlText(), c("19.50").toSqlText());
    testenv::TecleaNumero(QStringLiteral("1"));
    testenv::Pulsa(*frm, Qt::Key_F7);
    QCOMPARE(frm->CurrentTicket->Items(0)->Descuento, c("10"));
    QCOMPARE(frm->rTotal.toSqlText(), c("17.55").toSqlText());
    cuadra(*frm);
  }

  // A line sold by the pack of 6 keeps the pack's price at every level, as scanning the pack's
  // code at that level prices it (one article, unit and level: one price), and "Cobrar al
  // costo" charges the pack's six pieces.
  void nivelEnRenglonDePaquete_data()
  {
    QTest::addColumn<QString>("como");
    QTest::addColumn<QString>("total");
    QTest::newRow("escaneado en el nivel 2") << "escanea" << "464.00";
    QTest::newRow("caja de niveles") << "caja" << "464.00";
    QTest::newRow("lista de precios") << "lista" << "464.00";
    QTest::newRow("cobrar al costo") << "costo" << "72.00";   // 12.00 a piece
  }
  void nivelEnRenglonDePaquete()
  {
    QFETCH(QString, como);
    QFETCH(QString, total);
    const int refresco = testenv::ClaveDe(kRefresco);
    const int paquete = unidad(QStringLiteral("PAQUETE"));
    Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 85, precio2 = 17, ult_costo = 12 WHERE clave = :c"),
            {{QStringLiteral("c"), refresco}});
    Ejecuta(QStringLiteral("UPDATE OR INSERT INTO precios (articulo, unidad, precio) VALUES (:c, :u, 464) "
                           "MATCHING (articulo, unidad)"),
            {{QStringLiteral("c"), refresco}, {QStringLiteral("u"), paquete}});
    const QString codigo = Valor(QStringLiteral("SELECT FIRST 1 codigo FROM equivalencias WHERE articulo = :c AND "
                                                "unidad_equi = :u AND cantidad_base = 6"),
                                 {{QStringLiteral("c"), refresco}, {QStringLiteral("u"), paquete}})
                               .toString()
                               .trimmed();
    QVERIFY(!codigo.isEmpty());
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
    auto frm = testenv::AbreVentas();
    auto nivel2 = [&] {
      const int i = frm->cmbPrecio->findData(2);
      frm->cmbPrecio->setCurrentIndex(i);
      emit frm->cmbPrecio->activated(i);
    };
    if (como == QLatin1String("escanea")) nivel2();
    testenv::Escanea(*frm, codigo);
    QCOMPARE(frm->rTotal, c("464"));
    if (como == QLatin1String("caja")) nivel2();
    if (como == QLatin1String("lista")) frm->mnuPrecio2->trigger();
    if (como == QLatin1String("costo")) frm->mnuCobrarAlCosto->trigger();
    cuadra(*frm);
    QCOMPARE(frm->rTotal.toSqlText(), c(total.toLatin1().constData()).toSqlText());
  }

  // The level chosen in the ticket's box comes back with the open ticket after a restart:
  // its lines keep their price, new lines take that level, the box shows it. A level switched
  // off meanwhile does not come back: new lines take the box's.
  void nivelDelTicketTrasReinicio_data()
  {
    QTest::addColumn<bool>("apagado");
    QTest::addColumn<int>("nivel");
    QTest::addColumn<QString>("total");
    QTest::newRow("nivel vigente") << false << 2 << "34";
    QTest::newRow("nivel apagado al reabrir") << true << 1 << "37";
  }
  void nivelDelTicketTrasReinicio()
  {
    QFETCH(bool, apagado);
    QFETCH(int, nivel);
    QFETCH(QString, total);
    const int refresco = testenv::ClaveDe(kRefresco);
    Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 20, precio2 = 17 WHERE clave = :c"), {{QStringLiteral("c"), refresco}});
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
    {
      auto frm = testenv::AbreVentas();
      const int i = frm->cmbPrecio->findData(2);
      frm->cmbPrecio->setCurrentIndex(i);
      emit frm->cmbPrecio->activated(i);
      testenv::Escanea(*frm, testenv::CodigoDe(kRefresco));
      QCOMPARE(frm->CurrentTicket->Items(0)->Precio, c("17"));
    }
    if (apagado)
      ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("0"));
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Precio, c("17"));
    QCOMPARE(frm->cmbPrecio->currentData().toInt(), nivel);
    QCOMPARE(frm->CurrentTicket->TipoPrecio, nivel);
    testenv::Escanea(*frm, testenv::CodigoDe(kRefresco));
    QCOMPARE(frm->rTotal, c(total.toLatin1().constData()));
    cuadra(*frm);
  }

  void otroClientePorCredencial()
  {
    Ejecuta(QStringLiteral("UPDATE articulos SET desc_auto = 'S' WHERE desc_larga = :d"), {{QStringLiteral("d"), kAtun}});
    Ejecuta(QStringLiteral("UPDATE clientes SET credencial = 'CRED-XC', descuento = 10, vencimcreden = :v "
                           "WHERE nombre = 'XOCHILT CASAS CHAVEZ'"),
            {{QStringLiteral("v"), QDate::currentDate().addDays(30)}});
    auto frm = testenv::AbreVentas();
    eligeSocio(*frm);
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kAtun));
    QCOMPARE(frm->rTotal, c("37.05"));
    DialogTester::queueInput(QStringLiteral("CRED-XC"));
    testenv::Pulsa(*frm, Qt::Key_F8);
    QCOMPARE(frm->txtDescuento->text(), QStringLiteral("10.00%"));
    QCOMPARE(frm->rTotal, c("35.10"));
    cuadra(*frm);
  }

  // A level refused (switched off) leaves the box on the level it showed, also when the
  // customer's search had moved it, and new lines keep that level's price.
  void nivelRechazadoVuelveAlMostrado()
  {
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio4Active"), QStringLiteral("0"));
    const int refresco = testenv::ClaveDe(kRefresco);
    Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 85, precio2 = 80, precio4 = 40 WHERE clave = :c"),
            {{QStringLiteral("c"), refresco}});
    auto frm = testenv::AbreVentas();
    eligeSocio(*frm, 2);
    QCOMPARE(frm->NivelSeleccionado(), 2);
    const int costo = frm->cmbPrecio->findData(4);
    frm->cmbPrecio->setCurrentIndex(costo);
    emit frm->cmbPrecio->activated(costo);
    QCOMPARE(testenv::Mensajes(), QStringList{QStringLiteral("Tipo de Precio: El tipo de precio seleccionado es inválido.")});
    QCOMPARE(frm->NivelSeleccionado(), 2);
    testenv::Escanea(*frm, testenv::CodigoDe(kRefresco));
    QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(80));
  }

  // A return refunds each line at the discount it was sold with: neither the ticket-total
  // discount its quantities reach nor a promotion pass after a deletion changes it.
  void devolucionConservaElDescuentoVendido()
  {
    ini(QStringLiteral("Config"), QStringLiteral("Promociones"), QStringLiteral("1"));
    Ejecuta(QStringLiteral("INSERT INTO descuentos (total, porcentaje, cantidad, fechaini, fechafin) VALUES (10, 4, 0, :d, :h)"),
            {{QStringLiteral("d"), QDate::currentDate().addDays(-1)}, {QStringLiteral("h"), QDate::currentDate().addDays(1)}});
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + testenv::CodigoDe(kLapiz),
                                                        QStringLiteral("3*") + testenv::CodigoDe(kAtun)});
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :v AND descuento = 4"),
                   {{QStringLiteral("v"), v.venta}})
                 .toInt(),
             2);
    // The pencils sold without it (the row came after them): their return refunds them at 0 %,
    // although the return's quantities reach the row today.
    Ejecuta(QStringLiteral("UPDATE ventasdet SET descuento = 0 WHERE venta = :v AND orden = 0"), {{QStringLiteral("v"), v.venta}});
    testenv::PreparaDevolucion(*frm, v.venta);
    QCOMPARE(frm->CurrentTicket->Items(0)->Descuento, Currency());
    QCOMPARE(frm->CurrentTicket->Items(1)->Descuento, Currency(4));
    frm->EliminaArticulo(frm->CurrentTicket->Items(0), false);
    QCOMPARE(frm->CurrentTicket->Items(0)->Descuento, Currency(4));
    // More tuna than are left is refused by the sold line's own remainder.
    TArticuloItem* atun = frm->CurrentTicket->Items(0);
    atun->Cantidad = Currency(4);
    frm->PreciaRenglon(*atun);
    DialogTester::clear();
    QVERIFY(!frm->ValidaCantidadDevolucion());
    QCOMPARE(testenv::Mensajes(), QStringList{QStringLiteral("Error: El máximo a devolver para ") + kAtun +
                                              QStringLiteral(" es: 3")});
    QCOMPARE(atun->Descuento, Currency(4));
    cuadra(*frm);
  }

  // With the third level's caption blank the box's third entry is the fourth level: choosing it
  // charges precio4, never precio3, and "Lista de Precios" offers no third level.
  void nivelesConCaptionVacio()
  {
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio3"), QString());
    for (const char* n : {"Precio2Active", "Precio3Active", "Precio4Active"})
      ini(QStringLiteral("CaptionPrecios"), QLatin1String(n), QStringLiteral("1"));
    const int refresco = testenv::ClaveDe(kRefresco);
    Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 85, precio2 = 80, precio3 = 70, precio4 = 40 WHERE clave = :c"),
            {{QStringLiteral("c"), refresco}});
    auto frm = testenv::AbreVentas();
    const QString costo = ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
                              .ReadString(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio4"), QString());
    QVERIFY(!costo.isEmpty());
    QCOMPARE(frm->cmbPrecio->count(), 3);
    QCOMPARE(frm->cmbPrecio->itemText(2), costo);
    QVERIFY(!frm->mnuPrecio3->isVisible());
    QCOMPARE(frm->mnuPrecio4->text(), costo);
    testenv::Escanea(*frm, testenv::CodigoDe(kRefresco));

    frm->cmbPrecio->setCurrentIndex(2);
    emit frm->cmbPrecio->activated(2);
    QCOMPARE(frm->iPrecio, 4);
    QCOMPARE(frm->CurrentTicket->TipoPrecio, 4);
    QCOMPARE(frm->CurrentTicket->FocusedItem->Precio, Currency(40));
    // A code typed now is priced at the level shown, too.
    testenv::Escanea(*frm, testenv::CodigoDe(kRefresco));
    QCOMPARE(frm->rTotal, Currency(80));
    frm->mnuPrecio2->trigger();
    QCOMPARE(frm->CurrentTicket->FocusedItem->Precio, Currency(80));
    cuadra(*frm);
  }

  // F3 on a line priced by quantity tiers keeps the price typed (and a quantity change then
  // prices the line by its tiers again).
  void precioManualEnRenglonConEscalas()
  {
    ini(QStringLiteral("REZ"), QStringLiteral("AutoPrecio"), QStringLiteral("1"));
    const int atun = testenv::ClaveDe(kAtun);
    Ejecuta(QStringLiteral("INSERT INTO MultiPrecios (clave, articulo, unidad) SELECT 900, clave, unidade FROM articulos "
                           "WHERE clave = :c"),
            {{QStringLiteral("c"), atun}});
    Ejecuta(QStringLiteral("INSERT INTO MultiPreciosDet (MultiPrecio, precio, minimo, maximo, orden) VALUES "
                           "(900, 10, 1, 999, 0)"));
    rezConsts::bTipoPrecioM = true;
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    const TArticuloItem* r = frm->CurrentTicket->FocusedItem;
    QVERIFY(r->IsMultiPrecio);
    QCOMPARE(r->Precio, Currency(10));
    testenv::TecleaNumero(QStringLiteral("25"));
    testenv::Pulsa(*frm, Qt::Key_F3);
    QCOMPARE(r->Precio, Currency(25));
    QCOMPARE(frm->rTotal, Currency(25));
    cuadra(*frm);
  }

  // The open ticket keeps the price typed on a tier line: after a restart the line has it
  // again (also on a ticket paid by card, whose stored prices hold the commission), and a line
  // at its tier price keeps that one.
  void precioManualEnEscalasTrasReinicio_data()
  {
    QTest::addColumn<bool>("tarjeta");
    QTest::newRow("en efectivo") << false;
    QTest::newRow("pagado con tarjeta") << true;
  }
  void precioManualEnEscalasTrasReinicio()
  {
    QFETCH(bool, tarjeta);
    ini(QStringLiteral("REZ"), QStringLiteral("AutoPrecio"), QStringLiteral("1"));
    int clave = 900;
    for (const QString& d : {kAtun, kRefresco}) {
      Ejecuta(QStringLiteral("INSERT INTO MultiPrecios (clave, articulo, unidad) "
                             "SELECT :m, clave, unidade FROM articulos WHERE desc_larga = :d"),
              {{QStringLiteral("m"), clave}, {QStringLiteral("d"), d}});
      Ejecuta(QStringLiteral("INSERT INTO MultiPreciosDet (MultiPrecio, precio, minimo, maximo, orden) VALUES "
                             "(:m, 10.01, 1, 999, 0)"),
              {{QStringLiteral("m"), clave++}});
    }
    rezConsts::bTipoPrecioM = true;
    rezConsts::iTipoCobroComision = 0;
    rezConsts::cComisionTarjeta = c("3.5");
    QStringList precios;
    Currency total;
    {
      auto frm = testenv::AbreVentas();
      testenv::Escanea(*frm, testenv::CodigoDe(kRefresco));
      testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
      if (tarjeta)
        frm->mnuPagoTarjetaClick();
      testenv::TecleaNumero(QStringLiteral("25.01"));
      testenv::Pulsa(*frm, Qt::Key_F3);
      for (const auto& r : frm->CurrentTicket->List())
        precios << r->Precio.toSqlText();
      QCOMPARE(VentasTypes::PrecioSinComision(*frm->CurrentTicket->Items(0)), c("10.01"));
      QCOMPARE(VentasTypes::PrecioSinComision(*frm->CurrentTicket->Items(1)), c("25.01"));
      total = frm->rTotal;
    }
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    QCOMPARE(frm->CurrentTicket->IsPagoTarjeta, tarjeta);
    QStringList vistos;
    for (const auto& r : frm->CurrentTicket->List())
      vistos << r->Precio.toSqlText();
    QCOMPARE(vistos, precios);
    QCOMPARE(VentasTypes::PrecioSinComision(*frm->CurrentTicket->Items(0)), c("10.01"));
    QCOMPARE(VentasTypes::PrecioSinComision(*frm->CurrentTicket->Items(1)), c("25.01"));
    QCOMPARE(frm->rTotal, total);
    cuadra(*frm);
  }

  // A return built with Ctrl+C refunds what was paid: two 6-packs sold at 103.50 less 10 %
  // (186.30) come back in their unit, at their sold price and discount after a price rise,
  // the stock gets the 12 pieces and the sold line is returned whole. The copy asks the
  // return's privilege.
  void devolucionCopiadaReembolsaLoPagado()
  {
    const int refresco = testenv::ClaveDe(kRefresco);
    const int paquete = unidad(QStringLiteral("PAQUETE"));
    Ejecuta(QStringLiteral("UPDATE OR INSERT INTO precios (articulo, unidad, precio) VALUES (:c, :u, 103.50) "
                           "MATCHING (articulo, unidad)"),
            {{QStringLiteral("c"), refresco}, {QStringLiteral("u"), paquete}});
    Ejecuta(QStringLiteral("UPDATE usuarios SET descuento = 10 WHERE clave = 1"));
    const QString codigo = Valor(QStringLiteral("SELECT FIRST 1 codigo FROM equivalencias WHERE articulo = :c AND "
                                                "unidad_equi = :u AND cantidad_base = 6"),
                                 {{QStringLiteral("c"), refresco}, {QStringLiteral("u"), paquete}})
                               .toString()
                               .trimmed();
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, QStringLiteral("2*") + codigo);
    testenv::TecleaNumero(QStringLiteral("10"));
    testenv::Pulsa(*frm, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(frm->rTotal, c("186.30"));
    const int venta = testenv::CobraEnEfectivo(*frm);
    Ejecuta(QStringLiteral("UPDATE precios SET precio = 120 WHERE articulo = :c AND unidad = :u"),
            {{QStringLiteral("c"), refresco}, {QStringLiteral("u"), paquete}});
    Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 21 WHERE clave = :c"), {{QStringLiteral("c"), refresco}});
    const Currency antes = testenv::Existencia(testenv::CodigoDe(kRefresco));

    testenv::PreparaDevolucion(*frm, venta);
    // What Ctrl+C does once the sale is chosen.
    frm->CopiaVenta(QString::number(venta));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    const TArticuloItem* r = frm->CurrentTicket->Items(0);
    QCOMPARE(r->ClaveUnidad, paquete);
    QCOMPARE(r->Cantidad, Currency(2));
    QCOMPARE(r->Descuento, c("10"));
    QCOMPARE(frm->rTotal, c("186.30"));
    cuadra(*frm);
    DialogTester::clear();
    DialogTester::queueAnswer(ui::IDOK);   // "Se guardará la devolución"
    DialogTester::queueModal([](QDialog& d) { dynamic_cast<Cambio::TfrmCambio&>(d).accept(); });
    frm->mnuPagar->trigger();
    QCOMPARE(dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = (SELECT MAX(clave) FROM ventas)")), c("186.30"));
    QCOMPARE(dinero(QStringLiteral("SELECT devolucion FROM ventasdet WHERE venta = :v AND juego = 0"),
                    {{QStringLiteral("v"), venta}}),
             Currency(2));
    QCOMPARE(testenv::Existencia(testenv::CodigoDe(kRefresco)) - antes, Currency(12));
  }

  // Ctrl+C in a return makes the return: a cashier without the return's privilege (M03)
  // needs a supervisor, and a refusal copies nothing.
  void copiaEnDevolucionPideElPrivilegio()
  {
    Ejecuta(QStringLiteral("INSERT INTO usuarios (clave, login, contra, nombre, TipoUsuario, estatus) "
                           "VALUES (2, 'CAJERA', 'x', 'CAJERA', 2, 'A')"));
    for (const char* p : {"V07", "M03", "M06"})
      Ejecuta(QStringLiteral("INSERT INTO privilegios (usuario, clave, adicional) VALUES (2, :p, '')"),
              {{QStringLiteral("p"), QString::fromLatin1(p)}});
    auto vendedor = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*vendedor, {testenv::CodigoDe(kAtun)});
    vendedor.reset();
    auto frm = testenv::AbreVentas(true, 2);
    testenv::PreparaDevolucion(*frm, v.venta);
    QCOMPARE(frm->txtComprobante->text(), QStringLiteral("DEVOLUCION"));
    Ejecuta(QStringLiteral("DELETE FROM privilegios WHERE usuario = 2 AND clave = 'M03'"));
    frm->CurrentTicket->Clear();
    DialogTester::clear();
    QString primero;
    DialogTester::queueModal([&primero](QDialog& d) {
      primero = d.objectName();
      d.reject();
    });
    testenv::Pulsa(*frm, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(primero, QStringLiteral("frmAutoriza"));
    QCOMPARE(frm->CurrentTicket->Count(), 0);
  }

  // The leave of a return chosen with F4 (M03), or of a copy with Ctrl+C (V07, M03 in a
  // return), counts as stored once the sale is chosen: taken away while the chooser was open,
  // no line comes in and the cashier is told.
  void ventaElegidaSinPermiso_data()
  {
    QTest::addColumn<QString>("via");          // "F4", "Ctrl+C" or "Ctrl+C en devolucion"
    QTest::addColumn<QString>("privilegio");   // taken from the cashier while the chooser is open
    QTest::addColumn<QString>("mensaje");      // empty: the lines come in
    const QString retirada = QStringLiteral("El usuario que autorizó \"%1\" ya no está activo o ya no tiene ese privilegio. %2");
    QTest::newRow("F4") << "F4" << "M03"
                        << retirada.arg(QStringLiteral("Devolución (Comprobantes)"), QStringLiteral("No se cargó la devolución."));
    QTest::newRow("F4, sin V08") << "F4" << "V08" << QString();
    QTest::newRow("Ctrl+C") << "Ctrl+C" << "V07"
                            << retirada.arg(QStringLiteral("Copiar venta anterior (Ventas)"), QStringLiteral("No se copió la venta."));
    QTest::newRow("Ctrl+C en devolucion") << "Ctrl+C en devolucion" << "M03"
                                          << retirada.arg(QStringLiteral("Devolución (Comprobantes)"),
                                                          QStringLiteral("No se copió la venta."));
  }
  void ventaElegidaSinPermiso()
  {
    QFETCH(QString, via);
    QFETCH(QString, privilegio);
    QFETCH(QString, mensaje);
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {testenv::CodigoDe(kAtun)});
    if (via == QLatin1String("Ctrl+C en devolucion")) {
      testenv::PreparaDevolucion(*frm, v.venta);
      QCOMPARE(frm->txtComprobante->text(), QStringLiteral("DEVOLUCION"));
      frm->CurrentTicket->Clear();
    }
    DialogTester::clear();
    const auto elige = [venta = v.venta, privilegio](QDialog& d) {
      auto& recupera = dynamic_cast<VentaRecupera::TfrmRecuperaVenta&>(d);
      Ejecuta(QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = :p"), {{QStringLiteral("p"), privilegio}});
      recupera.sVenta = QString::number(venta);
      return int(QDialog::Accepted);
    };
    if (via == QLatin1String("F4")) {
      DialogTester::queueModal([](QDialog& d) {
        auto* lista = d.findChild<QTreeWidget*>(QStringLiteral("lstTipos"));
        lista->setCurrentItem(lista->findItems(QStringLiteral("DEVOLUCION"), Qt::MatchExactly).value(0));
        d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
      });
      DialogTester::queueModalResult(elige);
      testenv::Pulsa(*frm, Qt::Key_F4);
    } else {
      DialogTester::queueModalResult(elige);
      testenv::Pulsa(*frm, Qt::Key_C, Qt::ControlModifier);
    }
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(frm->CurrentTicket->Count(), mensaje.isEmpty() ? 1 : 0);
    if (!mensaje.isEmpty()) {
      QCOMPARE(DialogTester::last().text, mensaje);
      if (via == QLatin1String("F4"))
        QCOMPARE(frm->txtComprobante->text(), frm->Config.sComprobanteDef);
    }
  }

  // A return is recorded against the sold line it gives back, also after an earlier line of
  // the return was deleted: the sold tuna take the return, the pencils stay whole, and the
  // cancellation of the sale gives back exactly what the customer still holds.
  void devolucionContraElRenglonVendido_data()
  {
    QTest::addColumn<bool>("copia");   // the lines copied into the return (Ctrl+C), not loaded
    QTest::newRow("renglones cargados") << false;
    QTest::newRow("venta copiada") << true;
  }
  void devolucionContraElRenglonVendido()
  {
    QFETCH(bool, copia);
    auto frm = testenv::AbreVentas();
    const QString lapiz = testenv::CodigoDe(kLapiz);
    const QString atun = testenv::CodigoDe(kAtun);
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("5*") + lapiz, QStringLiteral("3*") + atun});
    testenv::PreparaDevolucion(*frm, v.venta);
    if (copia) {
      // The ticket emptied and the sale copied in again, as the copy command does.
      frm->CurrentTicket->Clear();
      frm->CopiaVenta(QString::number(v.venta));
    }
    QCOMPARE(frm->CurrentTicket->Count(), 2);
    frm->EliminaArticulo(frm->CurrentTicket->Items(0), false);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Articulo.trimmed(), kAtun);
    // One tuna comes back: F7 on it, then the return saved (F2 and its question).
    frm->CurrentTicket->FocusedItem = frm->CurrentTicket->Items(0);
    frm->SeleccionaRenglon();
    DialogTester::queueModalResult([](QDialog& d) {
      static_cast<Cantidad::TfrmCantidad&>(d).rCantidad = 1;
      return int(QDialog::Accepted);
    });
    frm->mnuCantidad->trigger();
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, Currency(1));
    DialogTester::queueAnswer(ui::IDOK);   // "Se guardará la devolución"
    DialogTester::queueModal([](QDialog& d) { dynamic_cast<Cambio::TfrmCambio&>(d).accept(); });
    frm->mnuPagar->trigger();

    auto devuelto = [&](const QString& desc) {
      return dinero(QStringLiteral("SELECT d.devolucion FROM ventasdet d JOIN articulos a ON a.clave = d.articulo "
                                   "WHERE d.venta = :v AND d.juego = 0 AND a.desc_larga = :d"),
                    {{QStringLiteral("v"), v.venta}, {QStringLiteral("d"), desc}});
    };
    QCOMPARE(devuelto(kLapiz), Currency());
    QCOMPARE(devuelto(kAtun), Currency(1));
    QCOMPARE(Valor(QStringLiteral("SELECT ventareforden FROM ventasdet WHERE venta = (SELECT MAX(clave) FROM ventas)")).toInt(),
             1);

    const Currency lapices = testenv::Existencia(lapiz);
    const Currency atunes = testenv::Existencia(atun);
    QVERIFY(CancelaVenta::CancelaVenta(dm::dmDatos->sqlBase, v.venta, QStringLiteral("TICKET"),
                                       frm->Config.cveAlmacenTrabajo));
    QCOMPARE(testenv::Existencia(lapiz) - lapices, Currency(5));
    QCOMPARE(testenv::Existencia(atun) - atunes, Currency(2));
  }

  // A return refunds the price the line was sold at, also for an article that has quantity
  // tiers today: three tunas sold at 19.50, the tiers added after the sale (10.00 from one
  // unit), one tuna coming back with F7 is 19.50.
  void devolucionNoTomaLasEscalasDeHoy()
  {
    ini(QStringLiteral("REZ"), QStringLiteral("AutoPrecio"), QStringLiteral("1"));
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("3*") + testenv::CodigoDe(kAtun)});
    Ejecuta(QStringLiteral("INSERT INTO MultiPrecios (clave, articulo, unidad) SELECT 900, clave, unidade FROM articulos "
                           "WHERE clave = :c"),
            {{QStringLiteral("c"), testenv::ClaveDe(kAtun)}});
    Ejecuta(QStringLiteral("INSERT INTO MultiPreciosDet (MultiPrecio, precio, minimo, maximo, orden) VALUES "
                           "(900, 10, 1, 999, 1)"));
    testenv::PreparaDevolucion(*frm, v.venta);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    TArticuloItem* atun = frm->CurrentTicket->Items(0);
    frm->CurrentTicket->FocusedItem = atun;
    frm->SeleccionaRenglon();
    DialogTester::queueModalResult([](QDialog& d) {
      static_cast<Cantidad::TfrmCantidad&>(d).rCantidad = 1;
      return int(QDialog::Accepted);
    });
    frm->mnuCantidad->trigger();
    QCOMPARE(atun->Cantidad, Currency(1));
    QCOMPARE(atun->Precio.toSqlText(), c("19.50").toSqlText());
    QCOMPARE(frm->rTotal.toSqlText(), c("19.50").toSqlText());
    QVERIFY(!atun->IsExcluido);
    cuadra(*frm);
  }

  // The price level box, the "Lista de Precios" items and the card switch leave a return at
  // the sold price: a tuna sold at 19.50 comes back at 19.50 with level 2 (25.00) chosen or
  // with the card commission (3.5 %) switched on.
  void devolucionConservaElPrecioVendido_data()
  {
    QTest::addColumn<QString>("como");
    QTest::newRow("caja de niveles") << "caja";
    QTest::newRow("lista de precios") << "lista";
    QTest::newRow("pago con tarjeta") << "tarjeta";
  }
  void devolucionConservaElPrecioVendido()
  {
    QFETCH(QString, como);
    ini(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
    auto frm = testenv::AbreVentas();
    const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("3*") + testenv::CodigoDe(kAtun)});
    Ejecuta(QStringLiteral("UPDATE articulos SET precio2 = 25 WHERE clave = :c"), {{QStringLiteral("c"), testenv::ClaveDe(kAtun)}});
    testenv::PreparaDevolucion(*frm, v.venta);
    TArticuloItem* atun = frm->CurrentTicket->Items(0);
    frm->CurrentTicket->FocusedItem = atun;
    frm->SeleccionaRenglon();
    DialogTester::queueModalResult([](QDialog& d) {
      static_cast<Cantidad::TfrmCantidad&>(d).rCantidad = 1;
      return int(QDialog::Accepted);
    });
    frm->mnuCantidad->trigger();
    QCOMPARE(frm->rTotal.toSqlText(), c("19.50").toSqlText());
    if (como == QStringLiteral("caja")) {
      const int nivel = frm->cmbPrecio->findData(2);
      frm->cmbPrecio->setCurrentIndex(nivel);
      emit frm->cmbPrecio->activated(nivel);
    } else if (como == QStringLiteral("lista")) {
      frm->mnuPrecio2->trigger();
    } else {
      rezConsts::iTipoCobroComision = 0;
      rezConsts::cComisionTarjeta = c("3.5");
      frm->mnuPagoTarjetaClick();
    }
    QCOMPARE(atun->Precio.toSqlText(), c("19.50").toSqlText());
    QCOMPARE(frm->rTotal.toSqlText(), c("19.50").toSqlText());
    cuadra(*frm);
  }

  // A customer given by credential (F8) after the first line stays with the open ticket: the
  // screen opened again, as after a restart, shows the ticket with its customer.
  void clientePorCredencialVuelveConElTicket()
  {
    const int socio = Valor(QStringLiteral("SELECT clave FROM clientes WHERE nombre = :n"), {{QStringLiteral("n"), kSocio}}).toInt();
    Ejecuta(QStringLiteral("UPDATE clientes SET credencial = 'SOCIO0001', vencimcreden = :v WHERE clave = :c"),
            {{QStringLiteral("v"), QDate::currentDate().addDays(30)}, {QStringLiteral("c"), socio}});
    {
      auto frm = testenv::AbreVentas();
      testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
      DialogTester::queueInput(QStringLiteral("SOCIO0001"));
      testenv::Pulsa(*frm, Qt::Key_F8);
      QCOMPARE(frm->CurrentTicket->Cliente, socio);
    }
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Cliente, socio);
    QCOMPARE(frm->txtCliente->text(), kSocio);
  }

  // 97.50 paid with 10 dollars at 18.4567 (184.567 pesos): the dollars are worth 184.57 and
  // the change is 87.07, the same whole cents shown, stored with the sale and in its payment.
  void cambioEnDolaresAlCentavo()
  {
    Ejecuta(QStringLiteral("UPDATE tipopago SET montominimo = 18.4567 WHERE modo = 'DOLARES'"));
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, QStringLiteral("5*") + testenv::CodigoDe(kAtun));
    QCOMPARE(frm->rTotal, c("97.50"));
    const Currency cambio = cobra(*frm, {{QStringLiteral("DOLARES"), QStringLiteral("10"), {}}});
    QCOMPARE(cambio.toSqlText(), QStringLiteral("87.0700"));
    const QString venta = QStringLiteral("(SELECT MAX(clave) FROM ventas)");
    QCOMPARE(dinero(QStringLiteral("SELECT cambio FROM ventas WHERE clave = ") + venta).toSqlText(),
             QStringLiteral("87.0700"));
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(importe) FROM ventaspago WHERE venta = ") + venta), c("97.50"));
    QCOMPARE(dinero(QStringLiteral("SELECT dolares FROM controldolares WHERE venta = ") + venta), Currency(10));
  }

  // A mixed day built through the screens, with the drawer the cashier physically holds kept
  // beside it: opening cash, a deposit, sales in cash, by card, half and half, on credit, a
  // layaway, a return, a cancelled sale, a card ticket converted to an invoice, a withdrawal,
  // a card cash-out with its commission, a sale in dollars and one with a voucher, both with
  // change in pesos. The cut counted as that drawer (pesos and dollars in their boxes) differs
  // by 0, the voucher is the cut's voucher line, the dollars its dollar line, and the
  // withdrawal watcher's drawer is the cut's.
  void diaMixtoCuadraConElCajon()
  {
    ini(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
    ini(QStringLiteral("Config"), QStringLiteral("ComisionRetiroTarjeta"), QStringLiteral("2"));
    Ejecuta(QStringLiteral("UPDATE tipopago SET montominimo = 17.5 WHERE modo = 'DOLARES'"));
    // The day starts after the last cut of the register.
    const QDateTime inicio = CorteLote::AlSegundo(QDateTime::currentDateTime()).addSecs(-1);
    Ejecuta(QStringLiteral("INSERT INTO cortes (fecha, hora, FechaHoraInicial, FechaHoraFinal, usuario, caja) "
                           "VALUES (:f, :h, :fh, :fh, 1, 1)"),
            {{QStringLiteral("f"), inicio.date()}, {QStringLiteral("h"), inicio.time()}, {QStringLiteral("fh"), inicio}});
    struct {
      Currency pesos, dolares, vales;
    } cajon;
    const QString atun = testenv::CodigoDe(kAtun);   // 19.50

    // Opening cash and a deposit.
    respondeImporte(QStringLiteral("txtCantidad"), QStringLiteral("500"));
    QVERIFY(EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnNone, false));
    cajon.pesos += Currency(500);
    respondeImporte(QStringLiteral("txtCantidad"), QStringLiteral("200"));
    QVERIFY(EntradaEfectivo::DepositoEfectivo());
    cajon.pesos += Currency(200);

    auto frm = testenv::AbreVentas();
    // Cash: 39.00 paid with 50.00.
    testenv::Escanea(*frm, QStringLiteral("2*") + atun);
    Currency cambio = cobra(*frm, {{QStringLiteral("EFECTIVO"), QStringLiteral("50"), {}}});
    QCOMPARE(cambio, c("11"));
    cajon.pesos += Currency(50) - cambio;
    const int ventaEfectivo = Valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt();
    // Card.
    testenv::Escanea(*frm, atun);
    cobra(*frm, {{QStringLiteral("TARJETA"), {}, QStringLiteral("4321")}});
    // Half and half: 40.00 in cash, the rest by card.
    testenv::Escanea(*frm, QStringLiteral("4*") + atun);
    QCOMPARE(frm->rTotal, c("78"));
    cobra(*frm, {{QStringLiteral("EFECTIVO"), QStringLiteral("40"), {}}, {QStringLiteral("TARJETA"), {}, QStringLiteral("9876")}});
    cajon.pesos += Currency(40);
    // Credit, to the member.
    eligeSocio(*frm);
    testenv::Escanea(*frm, QStringLiteral("3*") + atun);
    cobra(*frm, {{QStringLiteral("CREDITO"), {}, {}}});
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM xcobrar WHERE venta = (SELECT MAX(clave) FROM ventas)")).toInt(), 1);
    // A layaway for the member: 100.00 of advance in cash.
    // The till's document chooser offers no layaway: the kind is set as the till's other tests
    // set one.
    eligeSocio(*frm);
    frm->txtComprobante->setText(QStringLiteral("APARTADO"));
    frm->CurrentTicket->Comprobante = QStringLiteral("APARTADO");
    frm->CurrentTicket->TipoComprobante = QStringLiteral("R");
    testenv::Escanea(*frm, QStringLiteral("10*") + atun);
    cobra(*frm, {{QStringLiteral("EFECTIVO"), QStringLiteral("100"), {}}});
    cajon.pesos += Currency(100);
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(importe) FROM ApartadosAbonoGeneral WHERE fechahora > :i"),
                    {{QStringLiteral("i"), inicio}}),
             Currency(100));
    // A return of one tuna of the cash sale: 19.50 handed back.
    testenv::Devuelve(*frm, ventaEfectivo, {Currency(1)});
    cajon.pesos -= c("19.50");
    QCOMPARE(dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = (SELECT MAX(clave) FROM ventas)")), c("19.50"));
    // A sale cancelled: its cash goes back to the customer.
    {
      const testenv::VentaHecha v = testenv::Vende(*frm, {QStringLiteral("3*") + atun});
      cancelaTicket(*frm, v.numero, v.venta);
    }
    // A card ticket converted to an invoice: the ticket cancelled beside the new invoice.
    testenv::Escanea(*frm, QStringLiteral("2*") + atun);
    cobra(*frm, {{QStringLiteral("TARJETA"), {}, QStringLiteral("1111")}});
    testenv::RenumeraComprobante(dm::dmDatos->sqlBase, Valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt(),
                                 QStringLiteral("F"));
    // A withdrawal and a card cash-out of 200.00 at 2 %: the commission goes on the card.
    Retiros::TContexto contexto;
    contexto.iCaja = 1;
    contexto.iUsuario = 1;
    respondeImporte(QStringLiteral("txtCantidad"), QStringLiteral("300"));
    QVERIFY(Retiros::mnuRetirarClick(contexto));
    cajon.pesos -= Currency(300);
    respondeImporte(QStringLiteral("txtImporte"), QStringLiteral("200"));
    QVERIFY(Retiros::mnuRetirosconTarjetaClick(contexto));
    cajon.pesos -= Currency(200);
    // 97.50 paid with 10 dollars at 17.50: 77.50 of change in pesos.
    testenv::Escanea(*frm, QStringLiteral("5*") + atun);
    cambio = cobra(*frm, {{QStringLiteral("DOLARES"), QStringLiteral("10"), {}}});
    QCOMPARE(cambio, c("77.50"));
    cajon.dolares += Currency(10);
    cajon.pesos -= cambio;
    // 58.50 paid with a 100.00 voucher: 41.50 of change in pesos, the voucher kept whole.
    testenv::Escanea(*frm, QStringLiteral("3*") + atun);
    cambio = cobra(*frm, {{QStringLiteral("VALES"), QStringLiteral("100"), QStringLiteral("0077")}});
    QCOMPARE(cambio, c("41.50"));
    cajon.vales += Currency(100);
    cajon.pesos -= cambio;
    frm.reset();
    QCOMPARE(cajon.pesos, c("240.50"));

    // The withdrawal watcher's drawer, up to now.
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(rezConsts::kPoolConexiones, 20000, 5);
    const QDateTime fin = CorteLote::AlSegundo(QDateTime::currentDateTime()).addSecs(1);
    const Currency vigilante =
        ValuesInBoxUnit::CalculaEfectivoCaja(dm::dmDatos->sqlBase, 1, fin.date(), inicio.time(), fin.time().addSecs(1));

    // The cut, counted as the drawer.
    CorteLote::Ahora = [fin] { return fin; };
    {
      CorteCaja::TfrmCorteCaja w;
      testenv::CortaContado(w, testenv::Billetes(cajon.pesos), QStringLiteral("10"));
      QCOMPARE(w.txtDiferencia->text(), QStringLiteral("0.00"));
      QCOMPARE(w.lblDolares->text(), CorteCajaTypes::TextoImporte(cajon.dolares));
      QCOMPARE(w.lblPagosVales->text(), CorteCajaTypes::TextoImporte(cajon.vales));
      // The drawer in pesos, the dollars at 17.50.
      QCOMPARE(w.lblTotalEnCaja->text(), CorteCajaTypes::TextoImporte(cajon.pesos + c("175")));
      QCOMPARE(vigilante, cajon.pesos + c("175"));
    }
    QCOMPARE(Valor(QStringLiteral("SELECT CAST(ImporteSistema AS VARCHAR(20)) || '|' || CAST(Diferencia AS VARCHAR(20)) "
                                  "|| '|' || CAST(Dolares AS VARCHAR(20)) FROM CORTEUSUARIOS"))
                 .toString(),
             QStringLiteral("415.5000|0.0000|10.0000"));
    QTRY_COMPARE_WITH_TIMEOUT(CteThreadUnit::TCorteComun::Vivos(), 0, 30000);
    CorteLote::Ahora = [] { return QDateTime::currentDateTime(); };
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
  }
  // A sale counted by one cut and cancelled after it: the cashier hands its money back out of
  // the drawer as it was paid (the cash, or the voucher whole against the change given for it,
  // which comes back), and the next cut counts that outflow. Counted as the drawer it
  // physically holds, that cut differs by 0, and the withdrawal watcher's drawer is the same.
  void cancelacionDeUnCorteAnterior_data()
  {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("importe");
    QTest::newRow("efectivo") << "EFECTIVO" << "50";
    QTest::newRow("vale con cambio") << "VALES" << "100";
  }
  void cancelacionDeUnCorteAnterior()
  {
    QFETCH(QString, tipo);
    QFETCH(QString, importe);
    ini(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
    const TCajaCortada cortada;
    const QDateTime inicio = cortada.inicio;
    struct {
      Currency pesos, vales;
    } cajon;
    // The cut of box 1 on the machine's clock, counted as the drawer's pesos: its difference
    // and its voucher line.
    auto corte = [&cajon](QString& diferencia, QString& vales) {
      CorteCaja::TfrmCorteCaja w;
      testenv::CortaContado(w, testenv::Billetes(cajon.pesos));
      diferencia = w.txtDiferencia->text();
      vales = w.lblPagosVales->text();
    };

    // The shift opened a moment ago, in a second of its own.
    EntradaEfectivo::Ahora = [inicio] { return inicio.addSecs(2); };
    respondeImporte(QStringLiteral("txtCantidad"), QStringLiteral("500"));
    const bool abierta = EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnNone, false);
    EntradaEfectivo::Ahora = [] { return QDateTime::currentDateTime(); };
    QVERIFY(abierta);
    cajon.pesos += Currency(500);
    auto frm = testenv::AbreVentas();
    // 39.00 of tuna, paid in cash or with a 100.00 voucher.
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kAtun));
    const Currency cambio = cobra(*frm, {{tipo, importe, tipo == QLatin1String("VALES") ? QStringLiteral("0077") : QString()}});
    QCOMPARE(cambio, Currency(*Currency::parse(importe)) - c("39"));
    if (tipo == QLatin1String("VALES"))
      cajon.vales += Currency(100);
    else
      cajon.pesos += *Currency::parse(importe);
    cajon.pesos -= cambio;
    const int venta = Valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt();
    const int numero =
        Valor(QStringLiteral("SELECT numero FROM comprobantes WHERE venta = :v"), {{QStringLiteral("v"), venta}}).toInt();

    QString diferencia, vales;
    corte(diferencia, vales);
    QCOMPARE(diferencia, QStringLiteral("0.00"));
    QCOMPARE(vales, CorteCajaTypes::TextoImporte(cajon.vales));

    // The drawer leaves with the cut; the next shift opens with 300.00.
    cajon = {};
    respondeImporte(QStringLiteral("txtCantidad"), QStringLiteral("300"));
    QVERIFY(EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnNone, false));
    cajon.pesos += Currency(300);
    // The sale is cancelled: the customer gets back what was paid and gives back the change.
    cancelaTicket(*frm, numero, venta);
    if (tipo == QLatin1String("VALES"))
      cajon.vales -= Currency(100);
    else
      cajon.pesos -= *Currency::parse(importe);
    cajon.pesos += cambio;
    frm.reset();

    const QDate hoy = QDate::currentDate();
    const Currency vigilante = ValuesInBoxUnit::CalculaEfectivoCaja(
        dm::dmDatos->sqlBase, 1, hoy, ValuesInBoxUnit::HoraUltimoCorte(dm::dmDatos->sqlBase, 1, hoy),
        QTime::currentTime().addSecs(2));
    QCOMPARE(vigilante, cajon.pesos);
    corte(diferencia, vales);
    QCOMPARE(diferencia, QStringLiteral("0.00"));
    QCOMPARE(vales, CorteCajaTypes::TextoImporte(cajon.vales));
    QCOMPARE(dinero(QStringLiteral("SELECT ImporteSistema FROM CORTEUSUARIOS ORDER BY FechaFinal DESC ROWS 1")), cajon.pesos);
  }

  // A sale with part of it (or all of it) returned and then cancelled: the return paid its part
  // out of the drawer in cash, and the cancellation hands back only what the customer still paid
  // for. What was paid in kind goes back as it came (a voucher whole, the dollars, each against
  // the change given for it), and the pesos settle the rest: what the returns already paid out of
  // a voucher or of the dollars comes back into the drawer with the change. A layaway's payments
  // go back the same way. Each cut, whether the sale, its return and its cancellation fall into
  // one window or several, counted as the drawer it physically holds (pesos and dollars; the
  // vouchers are its voucher line), differs by 0, and so does the withdrawal watcher's drawer.
  void cancelacionTrasDevolucion_data()
  {
    QTest::addColumn<QString>("pago");         // EFECTIVO, VALES, DOLARES, NOTA (a credit note and cash) or
                                               // APARTADO (a layaway paid in cash)
    QTest::addColumn<int>("devueltos");        // tunas returned of the two sold
    QTest::addColumn<QStringList>("cortes");   // the steps after which a cut is taken
    QTest::newRow("efectivo: todo en un corte") << "EFECTIVO" << 1 << QStringList();
    QTest::newRow("efectivo: venta y devolucion en un corte, cancelacion en otro")
        << "EFECTIVO" << 1 << QStringList{QStringLiteral("devolucion")};
    QTest::newRow("efectivo: venta en un corte, devolucion y cancelacion en otro")
        << "EFECTIVO" << 1 << QStringList{QStringLiteral("venta")};
    QTest::newRow("efectivo: cada paso en su corte")
        << "EFECTIVO" << 1 << QStringList{QStringLiteral("venta"), QStringLiteral("devolucion")};
    // The cancellation's window holds the sale, or an earlier one does.
    for (const char* pago : {"VALES", "APARTADO"}) {
      const QString p = QString::fromLatin1(pago).toLower();
      QTest::newRow(qPrintable(p + QStringLiteral(": todo en un corte"))) << pago << 1 << QStringList();
      QTest::newRow(qPrintable(p + QStringLiteral(": cada paso en su corte")))
          << pago << 1 << QStringList{QStringLiteral("venta"), QStringLiteral("devolucion")};
    }
    QTest::newRow("vales: todo devuelto, cada paso en su corte")
        << "VALES" << 2 << QStringList{QStringLiteral("venta"), QStringLiteral("devolucion")};
    QTest::newRow("dolares: todo en un corte") << "DOLARES" << 1 << QStringList();
    QTest::newRow("nota: todo en un corte") << "NOTA" << 1 << QStringList();
    QTest::newRow("nota: cada paso en su corte")
        << "NOTA" << 1 << QStringList{QStringLiteral("venta"), QStringLiteral("devolucion")};
  }
  void cancelacionTrasDevolucion()
  {
    QFETCH(QString, pago);
    QFETCH(int, devueltos);
    QFETCH(QStringList, cortes);
    ini(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
    Ejecuta(QStringLiteral("UPDATE tipopago SET montominimo = 17.5 WHERE modo = 'DOLARES'"));
    const TCajaCortada cortada;
    TCajon cajon(cortada);
    cajon.tasa = c("17.50");

    auto frm = testenv::AbreVentas();
    // 39.00 of tuna (two at 19.50), paid with 50.00 in cash (11.00 of change), with a 100.00
    // voucher (61.00 of change in pesos), with 10 dollars at 17.50 (136.00 of change in pesos),
    // with a 30.00 credit note and 10.00 in cash (1.00 of change), or put aside for the member
    // (no discount) with all of it paid in cash.
    const bool apartado = pago == QLatin1String("APARTADO");
    if (apartado) {
      eligeSocio(*frm, 1, 0);
      frm->txtComprobante->setText(QStringLiteral("APARTADO"));
      frm->CurrentTicket->Comprobante = QStringLiteral("APARTADO");
      frm->CurrentTicket->TipoComprobante = QStringLiteral("R");
    }
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kAtun));
    QCOMPARE(frm->rTotal, c("39"));
    Currency cambio;
    struct TEntregado {
      Currency pesos, dolares, vales, nota;
    } entregado;
    if (pago == QLatin1String("VALES")) {
      cambio = cobra(*frm, {{QStringLiteral("VALES"), QStringLiteral("100"), QStringLiteral("0077")}});
      QCOMPARE(cambio, c("61"));
      entregado.vales = Currency(100);
    } else if (pago == QLatin1String("DOLARES")) {
      cambio = cobra(*frm, {{QStringLiteral("DOLARES"), QStringLiteral("10"), {}}});
      QCOMPARE(cambio, c("136"));
      entregado.dolares = Currency(10);
    } else if (pago == QLatin1String("NOTA")) {
      Ejecuta(QStringLiteral("INSERT INTO notascredito (numero, caja, importe, estatus) VALUES (7001, 1, 30, 'A')"));
      cambio = cobra(*frm, {{QStringLiteral("NOTA DE CREDITO"), {}, {}, QStringLiteral("7001")},
                            {QStringLiteral("EFECTIVO"), QStringLiteral("10"), {}}});
      QCOMPARE(cambio, c("1"));
      entregado.pesos = c("10");
      entregado.nota = Currency(30);
    } else if (apartado) {
      cambio = cobra(*frm, {{QStringLiteral("EFECTIVO"), QStringLiteral("39"), {}}});
      QCOMPARE(cambio, Currency());
      entregado.pesos = c("39");
    } else {
      cambio = cobra(*frm, {{QStringLiteral("EFECTIVO"), QStringLiteral("50"), {}}});
      QCOMPARE(cambio, c("11"));
      entregado.pesos = c("50");
    }
    cajon.pesos += entregado.pesos - cambio;
    cajon.dolares += entregado.dolares;
    cajon.vales += entregado.vales;
    const int venta = Valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt();
    const int numero =
        Valor(QStringLiteral("SELECT numero FROM comprobantes WHERE venta = :v"), {{QStringLiteral("v"), venta}}).toInt();
    if (cortes.contains(QStringLiteral("venta")))
      cajon.cortaYAbre(QStringLiteral("la venta"));
    if (QTest::currentTestFailed())
      return;

    // Tunas come back: 19.50 each paid out of the drawer.
    testenv::Devuelve(*frm, venta, {Currency(devueltos)});
    const Currency devuelto = c("19.50") * devueltos;
    cajon.pesos -= devuelto;
    if (cortes.contains(QStringLiteral("devolucion")))
      cajon.cortaYAbre(QStringLiteral("la devolución"));
    if (QTest::currentTestFailed())
      return;

    // The sale is cancelled: the customer gives back the tuna still held and gets back what
    // was handed over, giving back the change and what the return already paid.
    cancelaTicket(*frm, numero, venta, apartado ? QStringLiteral("APARTADO") : QStringLiteral("TICKET"));
    cajon.pesos -= entregado.pesos - cambio - devuelto;
    cajon.dolares -= entregado.dolares;
    cajon.vales -= entregado.vales;
    // A credit note the return paid part of stays with the shop, and what the customer still
    // paid with it comes back in cash with the rest (one the return did not touch would be
    // active again instead).
    if (entregado.nota > Currency()) {
      QCOMPARE(Valor(QStringLiteral("SELECT estatus FROM notascredito WHERE numero = 7001")).toString(), QStringLiteral("U"));
      cajon.pesos -= entregado.nota;
    }
    frm.reset();
    cajon.corte(QStringLiteral("la cancelación"));
  }

  // A sale on credit to the member, a payment on its account received in cash at the box (as
  // the receivables program records it: a row of XCOBRARPAGOS on the instalment, and the
  // instalment's pagado), then the sale cancelled: the member gives the goods back and gets
  // back the cash paid on the account, and owes nothing of the sale. Each cut, whether the
  // sale, the payment and the cancellation fall into one window or several, counted as the
  // drawer it physically holds, differs by 0, and so does the withdrawal watcher's drawer; a
  // payment by card is not cash, neither when received nor when given back.
  void abonoDeVentaCancelada_data()
  {
    QTest::addColumn<QStringList>("cortes");   // the steps after which a cut is taken
    QTest::addColumn<int>("tipoPago");         // of the payment on account: 1 cash, 2 card
    QTest::newRow("todo en un corte") << QStringList() << 1;
    QTest::newRow("abono en un corte, cancelacion en otro") << QStringList{QStringLiteral("abono")} << 1;
    QTest::newRow("venta en un corte, abono y cancelacion en otro") << QStringList{QStringLiteral("venta")} << 1;
    QTest::newRow("cada paso en su corte") << QStringList{QStringLiteral("venta"), QStringLiteral("abono")} << 1;
    QTest::newRow("abono con tarjeta") << QStringList{QStringLiteral("abono")} << 2;
  }
  void abonoDeVentaCancelada()
  {
    QFETCH(QStringList, cortes);
    QFETCH(int, tipoPago);
    ini(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
    const TCajaCortada cortada;
    TCajon cajon(cortada);

    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kAtun));
    eligeSocio(*frm);
    cobra(*frm, {{QStringLiteral("CREDITO"), {}, {}}});
    const int venta = Valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt();
    const int numero =
        Valor(QStringLiteral("SELECT numero FROM comprobantes WHERE venta = :v"), {{QStringLiteral("v"), venta}}).toInt();
    const QString debe = QStringLiteral("SELECT SUM(importe - pagado) FROM xcobrar WHERE estatus = 'A' AND venta = :v");
    QVERIFY(dinero(debe, {{QStringLiteral("v"), venta}}) > c("20"));
    if (cortes.contains(QStringLiteral("venta")))
      cajon.cortaYAbre(QStringLiteral("la venta"));
    if (QTest::currentTestFailed())
      return;

    // 20.00 paid on the account.
    const QDateTime ahora = QDateTime::currentDateTime();
    Ejecuta(QStringLiteral("INSERT INTO xcobrarpagos (xcobrar, importe, tipopago, caja, fecha, hora, fechahora) "
                           "SELECT clave, 20, :tp, 1, :f, :h, :fh FROM xcobrar WHERE venta = :v"),
            {{QStringLiteral("tp"), tipoPago},
             {QStringLiteral("f"), ahora.date()},
             {QStringLiteral("h"), ahora.time()},
             {QStringLiteral("fh"), ahora},
             {QStringLiteral("v"), venta}});
    Ejecuta(QStringLiteral("UPDATE xcobrar SET pagado = pagado + 20 WHERE venta = :v"), {{QStringLiteral("v"), venta}});
    if (tipoPago == 1)
      cajon.pesos += c("20");
    if (cortes.contains(QStringLiteral("abono")))
      cajon.cortaYAbre(QStringLiteral("el abono"));
    if (QTest::currentTestFailed())
      return;

    cancelaTicket(*frm, numero, venta);
    if (tipoPago == 1)
      cajon.pesos -= c("20");
    frm.reset();
    QCOMPARE(dinero(debe, {{QStringLiteral("v"), venta}}), Currency());
    cajon.corte(QStringLiteral("la cancelación"));
  }

  // A return against a sale not wholly paid: on credit to the member (paid so far on its
  // account in cash), or a layaway with only its down payment in cash; and, beside them, a sale
  // paid whole in cash. The goods returned first lower what the member still owes on the sale,
  // and only what the member had paid beyond the new, lower total comes back in cash out of the
  // drawer, as the change dialog tells the cashier; the sale cancelled afterwards hands back the
  // rest of what was paid, and nothing is owed. Each cut of box 1, whether the sale, the return
  // and the cancellation fall into one window or several, or the sale and its payments were
  // taken at box 2, counted as the drawer it physically holds, differs by 0, and so does the
  // withdrawal watcher's drawer.
  void devolucionDeVentaNoPagada_data()
  {
    QTest::addColumn<QString>("venta");        // CREDITO, APARTADO, or paid whole: EFECTIVO, TARJETA, SALDO A FAVOR
    QTest::addColumn<QString>("pagado");       // on the account, the layaway's down payment, or the cash
    QTest::addColumn<QStringList>("cortes");   // the steps after which a cut is taken
    QTest::addColumn<QString>("otraCaja");     // what box 2 takes: the sale and its payments, or the return
    QTest::addColumn<int>("devueltos");        // tunas returned, one return each
    QTest::addColumn<bool>("cancela");         // the sale cancelled after the returns
    QTest::addColumn<QString>("despues");      // paid on the account in cash after the returns
    const QStringList ninguno, venta{QStringLiteral("venta")}, devolucion{QStringLiteral("devolucion")},
        cadaPaso{QStringLiteral("venta"), QStringLiteral("devolucion")};
    QTest::newRow("credito sin abonos: todo en un corte")
        << "CREDITO" << "0" << ninguno << "" << 1 << true << "0";
    QTest::newRow("credito con abono menor: devolucion en otro corte")
        << "CREDITO" << "10" << venta << "" << 1 << true << "0";
    QTest::newRow("credito con abono mayor: todo en un corte")
        << "CREDITO" << "30" << ninguno << "" << 1 << true << "0";
    QTest::newRow("credito con abono mayor: cada paso en su corte")
        << "CREDITO" << "30" << cadaPaso << "" << 1 << true << "0";
    QTest::newRow("credito con abono mayor: venta en otra caja")
        << "CREDITO" << "30" << ninguno << "venta" << 1 << true << "0";
    QTest::newRow("credito sin abonos: venta en otra caja, cancelacion en otro corte")
        << "CREDITO" << "0" << devolucion << "venta" << 1 << true << "0";
    QTest::newRow("credito con abono mayor: devolucion en otra caja")
        << "CREDITO" << "30" << ninguno << "devolucion" << 1 << true << "0";
    QTest::newRow("credito con abono mayor: sin cancelar")
        << "CREDITO" << "30" << ninguno << "" << 1 << false << "0";
    QTest::newRow("credito con abono mayor: dos devoluciones")
        << "CREDITO" << "30" << ninguno << "" << 2 << false << "0";
    QTest::newRow("credito con abono menor: dos devoluciones, cada paso en su corte")
        << "CREDITO" << "10" << cadaPaso << "" << 2 << true << "0";
    QTest::newRow("apartado con anticipo menor: todo en un corte")
        << "APARTADO" << "10" << ninguno << "" << 1 << true << "0";
    QTest::newRow("apartado con anticipo menor: cada paso en su corte")
        << "APARTADO" << "10" << cadaPaso << "" << 1 << true << "0";
    QTest::newRow("apartado con anticipo mayor: cada paso en su corte")
        << "APARTADO" << "30" << cadaPaso << "" << 1 << true << "0";
    QTest::newRow("apartado con anticipo mayor: venta en otra caja")
        << "APARTADO" << "30" << ninguno << "venta" << 1 << true << "0";
    QTest::newRow("apartado con anticipo menor: devolucion en otra caja")
        << "APARTADO" << "10" << ninguno << "devolucion" << 1 << true << "0";
    QTest::newRow("apartado con anticipo menor: sin cancelar")
        << "APARTADO" << "10" << ninguno << "" << 1 << false << "0";
    QTest::newRow("apartado con anticipo mayor: dos devoluciones")
        << "APARTADO" << "30" << ninguno << "" << 2 << true << "0";
    QTest::newRow("apartado con anticipo menor: dos devoluciones, sin cancelar")
        << "APARTADO" << "10" << ninguno << "" << 2 << false << "0";
    QTest::newRow("apartado pagado: dos devoluciones, cada paso en su corte")
        << "APARTADO" << "39" << cadaPaso << "" << 2 << true << "0";
    QTest::newRow("apartado con anticipo mayor: dos devoluciones en otra caja")
        << "APARTADO" << "30" << ninguno << "devolucion" << 2 << false << "0";
    QTest::newRow("contado: todo en un corte")
        << "EFECTIVO" << "39" << ninguno << "" << 1 << true << "0";
    QTest::newRow("contado: venta en otra caja")
        << "EFECTIVO" << "39" << ninguno << "venta" << 1 << true << "0";
    QTest::newRow("contado: venta en otra caja, cancelacion en otro corte")
        << "EFECTIVO" << "39" << devolucion << "venta" << 1 << true << "0";
    // Goods paid by card or from the balance in favour come back in cash, out of the drawer.
    QTest::newRow("tarjeta: dos devoluciones, cada paso en su corte")
        << "TARJETA" << "39" << cadaPaso << "" << 2 << false << "0";
    QTest::newRow("tarjeta: venta en otra caja")
        << "TARJETA" << "39" << ninguno << "venta" << 1 << false << "0";
    QTest::newRow("tarjeta: devolucion en otra caja")
        << "TARJETA" << "39" << ninguno << "devolucion" << 1 << false << "0";
    QTest::newRow("saldo a favor: dos devoluciones, cada paso en su corte")
        << "SALDO A FAVOR" << "39" << cadaPaso << "" << 2 << false << "0";
    QTest::newRow("saldo a favor: devolucion en otra caja")
        << "SALDO A FAVOR" << "39" << ninguno << "devolucion" << 1 << false << "0";
    QTest::newRow("credito sin abonos: abono tras la devolucion")
        << "CREDITO" << "0" << ninguno << "" << 1 << true << "19.50";
    QTest::newRow("credito con abono menor: abono tras la devolucion, cada paso en su corte")
        << "CREDITO" << "10" << cadaPaso << "" << 1 << true << "9.50";
  }

  void devolucionDeVentaNoPagada()
  {
    QFETCH(QString, venta);
    QFETCH(QString, pagado);
    QFETCH(QStringList, cortes);
    QFETCH(QString, otraCaja);
    QFETCH(int, devueltos);
    QFETCH(bool, cancela);
    QFETCH(QString, despues);
    const bool ventaEnOtra = otraCaja == QLatin1String("venta");
    const bool apartado = venta == QLatin1String("APARTADO");
    const bool credito = venta == QLatin1String("CREDITO");
    const Currency abonado = *Currency::parse(pagado);
    // The sales screen of box 1, or of box 2.
    auto caja = [this](std::unique_ptr<TfrmVentas>& frm, int numero) {
      frm.reset();
      ini(QStringLiteral("Config"), QStringLiteral("Caja"), QString::number(numero));
      frm = testenv::AbreVentas();
    };
    ini(QStringLiteral("Config"), QStringLiteral("Caja"), ventaEnOtra ? QStringLiteral("2") : QStringLiteral("1"));
    const TCajaCortada cortada;
    TCajon cajon(cortada);

    // 39.00 of tuna (two at 19.50) for the member (no discount).
    auto frm = testenv::AbreVentas();
    eligeSocio(*frm, 1, 0);
    if (apartado) {
      frm->txtComprobante->setText(QStringLiteral("APARTADO"));
      frm->CurrentTicket->Comprobante = QStringLiteral("APARTADO");
      frm->CurrentTicket->TipoComprobante = QStringLiteral("R");
    }
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kAtun));
    QCOMPARE(frm->rTotal, c("39"));
    // Paid by card or from the balance in favour: no cash comes in.
    const bool sinEfectivo = venta == QLatin1String("TARJETA") || venta == QLatin1String("SALDO A FAVOR");
    if (credito)
      cobra(*frm, {{QStringLiteral("CREDITO"), {}, {}}});
    else if (venta == QLatin1String("TARJETA"))
      cobra(*frm, {{QStringLiteral("TARJETA"), {}, QStringLiteral("4321")}});
    else if (venta == QLatin1String("SALDO A FAVOR")) {
      Ejecuta(QStringLiteral("UPDATE clientes SET saldoafavor = 100 WHERE nombre = :n"), {{QStringLiteral("n"), kSocio}});
      cobra(*frm, {{QStringLiteral("SALDO A FAVOR"), {}, {}}});
      QCOMPARE(dinero(QStringLiteral("SELECT saldoafavor FROM clientes WHERE nombre = :n"), {{QStringLiteral("n"), kSocio}}),
               c("61"));
    } else
      QCOMPARE(cobra(*frm, {{QStringLiteral("EFECTIVO"), pagado, {}}}), Currency());
    const int clave = Valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt();
    const QVariantMap v{{QStringLiteral("v"), clave}};
    const int numero = Valor(QStringLiteral("SELECT numero FROM comprobantes WHERE venta = :v"), v).toInt();
    // What the member still owes on the sale: the instalments less what was paid on them, the
    // layaway less its payments, or the sale less its payments.
    const QString debe =
        credito ? QStringLiteral("SELECT SUM(importe - pagado) FROM xcobrar WHERE estatus = 'A' AND venta = :v")
        : apartado ? QStringLiteral("SELECT MAX(a.total) - COALESCE(SUM(aag.importe), 0) FROM apartados a "
                                    "LEFT JOIN ApartadosAbonoGeneral aag ON aag.apartado = a.clave "
                                    "WHERE a.estatus = 'A' AND a.venta = :v")
                   : QStringLiteral("SELECT MAX(v.total) - SUM(vp.importe) FROM ventas v JOIN ventaspago vp "
                                    "ON vp.venta = v.clave WHERE v.estatus = 'A' AND v.clave = :v");
    auto abona = [clave](Currency importe, int enCaja) { abonaACuenta(clave, importe, enCaja); };
    if (credito && abonado > Currency())
      abona(abonado, ventaEnOtra ? 2 : 1);
    QCOMPARE(dinero(debe, v), c("39") - abonado);
    if (ventaEnOtra)
      caja(frm, 1);
    else if (!sinEfectivo)
      cajon.pesos += abonado;
    if (cortes.contains(QStringLiteral("venta")))
      cajon.cortaYAbre(QStringLiteral("la venta"));
    if (QTest::currentTestFailed())
      return;

    // The tunas come back one by one: each return hands back in cash what the member has paid
    // beyond the sale's new worth and not yet got back, as the change dialog tells the cashier.
    if (otraCaja == QLatin1String("devolucion"))
      caja(frm, 2);
    Currency enEfectivo, nuevo = c("39");
    for (int i = 0; i < devueltos; ++i) {
      Currency mostrado(-1);
      testenv::Devuelve(*frm, clave, {Currency(1)}, &mostrado);
      nuevo -= c("19.50");
      const Currency hastaAhora = abonado > nuevo ? abonado - nuevo : Currency();
      QCOMPARE(mostrado, hastaAhora - enEfectivo);
      if (otraCaja != QLatin1String("devolucion"))
        cajon.pesos -= hastaAhora - enEfectivo;
      enEfectivo = hastaAhora;
    }
    if (venta != QLatin1String("EFECTIVO"))
      QCOMPARE(dinero(debe, v), abonado > nuevo ? Currency() : nuevo - abonado);
    // The balance in favour stays as the sale left it: the return paid in cash.
    if (venta == QLatin1String("SALDO A FAVOR"))
      QCOMPARE(dinero(QStringLiteral("SELECT saldoafavor FROM clientes WHERE nombre = :n"), {{QStringLiteral("n"), kSocio}}),
               c("61"));
    // The layaway is held for the member while a tuna of it is; once both are back it is over.
    if (apartado)
      QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM apartados WHERE estatus = 'A' AND venta = :v"), v).toInt(),
               devueltos < 2 ? 1 : 0);
    if (otraCaja == QLatin1String("devolucion"))
      caja(frm, 1);
    if (cortes.contains(QStringLiteral("devolucion")))
      cajon.cortaYAbre(QStringLiteral("la devolución"));
    if (QTest::currentTestFailed())
      return;

    // What is left owing is paid at box 1.
    const Currency tras = *Currency::parse(despues);
    if (tras > Currency()) {
      abona(tras, 1);
      cajon.pesos += tras;
      QCOMPARE(dinero(debe, v), nuevo - (abonado + tras - enEfectivo));
    }

    if (cancela) {
      // The member gives back the tuna still held and gets back what was paid and not yet
      // handed back.
      cancelaTicket(*frm, numero, clave, apartado ? QStringLiteral("APARTADO") : QStringLiteral("TICKET"));
      cajon.pesos -= abonado + tras - enEfectivo;
      QCOMPARE(dinero(debe, v), Currency());
    }
    frm.reset();
    cajon.corte(cancela ? QStringLiteral("la cancelación") : QStringLiteral("la devolución"));
  }

  // The printed return says what left the drawer. A return against a sale on credit lowers
  // what the member owes and hands back in cash only what was paid beyond the sale's new worth:
  // printed at once, from a print thread or again later, it shows the cash the change dialog
  // told the cashier and the part credited to the account; the watcher and the cut, counted
  // as the drawer, agree.
  void devolucionImpresa_data()
  {
    QTest::addColumn<QString>("venta");      // CREDITO, or EFECTIVO (paid whole in cash)
    QTest::addColumn<QString>("pagado");     // paid on the account before the return, or the cash
    QTest::addColumn<int>("modo");           // [Config] PrintMode of the return; 2: printed again afterwards
    QTest::addColumn<QString>("efectivo");   // handed back in cash
    QTest::addColumn<QString>("aCuenta");    // credited to what the member owes
    QTest::newRow("credito sin abonos") << "CREDITO" << "0" << 0 << "0" << "19.50";
    QTest::newRow("credito sin abonos, desde un hilo") << "CREDITO" << "0" << 1 << "0" << "19.50";
    QTest::newRow("credito sin abonos, reimpresa") << "CREDITO" << "0" << 2 << "0" << "19.50";
    QTest::newRow("credito con abono mayor") << "CREDITO" << "30" << 0 << "10.50" << "9";
    QTest::newRow("credito con abono mayor, desde un hilo") << "CREDITO" << "30" << 1 << "10.50" << "9";
    QTest::newRow("contado") << "EFECTIVO" << "39" << 0 << "19.50" << "0";
    QTest::newRow("contado, reimpresa") << "EFECTIVO" << "39" << 2 << "19.50" << "0";
  }

  void devolucionImpresa()
  {
    QFETCH(QString, venta);
    QFETCH(QString, pagado);
    QFETCH(int, modo);
    QFETCH(QString, efectivo);
    QFETCH(QString, aCuenta);
    const Currency abonado = *Currency::parse(pagado), devuelto = *Currency::parse(efectivo),
                   abonadoPorDevolucion = *Currency::parse(aCuenta);
    // The ticket printer records what it prints, with the functions the templates call; the
    // return prints as it is saved (PrintMode 0 or 1), or only when printed again (2).
    struct TFunciones {
      TFunciones() { Functions::Inicializa(); }
      ~TFunciones() { Functions::Finaliza(); }
    } funciones;
    fakes::PrinterSinkScope impresora;
    ini(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    ini(QStringLiteral("Config"), QStringLiteral("PrintMode"), QString::number(modo == 1 ? 1 : 0));
    ini(QStringLiteral("Extra"), QStringLiteral("ExVShowDlgPrintTicket"), QStringLiteral("0"));
    ini(QStringLiteral("Ventas"), QStringLiteral("EnablePrint"), modo == 2 ? QStringLiteral("N") : QStringLiteral("S"));
    const TCajaCortada cortada;
    TCajon cajon(cortada);

    // 39.00 of tuna (two at 19.50) for the member.
    auto frm = testenv::AbreVentas();
    eligeSocio(*frm, 1, 0);
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kAtun));
    QCOMPARE(frm->rTotal, c("39"));
    if (venta == QLatin1String("CREDITO"))
      cobra(*frm, {{QStringLiteral("CREDITO"), {}, {}}});
    else
      QCOMPARE(cobra(*frm, {{QStringLiteral("EFECTIVO"), pagado, {}}}), Currency());
    const int clave = Valor(QStringLiteral("SELECT MAX(clave) FROM ventas")).toInt();
    if (venta == QLatin1String("CREDITO") && abonado > Currency())
      abonaACuenta(clave, abonado, 1);
    cajon.pesos += abonado;
    QVERIFY(Reportes::TPrintThread::EsperaHilos(30000));
    impresora.sink().clear();   // the sale's own ticket

    // One tuna comes back.
    Currency mostrado(-1);
    const int devolucion = testenv::Devuelve(*frm, clave, {Currency(1)}, &mostrado);
    QVERIFY(Reportes::TPrintThread::EsperaHilos(30000));
    QCOMPARE(mostrado, devuelto);
    cajon.pesos -= devuelto;
    QCOMPARE(dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = :d"), {{QStringLiteral("d"), devolucion}}),
             c("19.50"));
    if (modo == 2) {
      QVERIFY(impresora.sink().jobs().isEmpty());
      const QString numero =
          Valor(QStringLiteral("SELECT numero FROM comprobantes WHERE venta = :d"), {{QStringLiteral("d"), devolucion}})
              .toString();
      QCOMPARE(ReimprimirImpresion::TImpresionesReimprimir().ImprimeComprobante(QStringLiteral("DEVOLUCION"),
                                                                               QStringLiteral("1"), numero, 0),
               ImpresionComun::TResultado::Hecho);
    }
    const auto trabajos = impresora.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    const QString texto = fakes::PdfText(trabajos.first().pdf).simplified();
    auto importe = [](Currency v) { return QStringLiteral("$") + ui::FormatCurr(QStringLiteral("#,##0.00"), v); };
    QVERIFY2(texto.contains(QStringLiteral("IMPORTE DEVUELTO: ") + importe(devuelto)), qPrintable(texto));
    if (abonadoPorDevolucion > Currency())
      QVERIFY2(texto.contains(QStringLiteral("Abonado a su cuenta: ") + importe(abonadoPorDevolucion)), qPrintable(texto));
    else
      QVERIFY2(!texto.contains(QStringLiteral("Abonado")), qPrintable(texto));

    // Printing off again for the cut, which would print too.
    ini(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnNone"));
    frm.reset();
    cajon.corte(QStringLiteral("la devolución"));
  }

  // A sale whose total was rounded ([Config] RedondeoTotal) given back in parts: each return
  // hands back its own total, rounded as a ticket's, but all of them together exactly what was
  // paid, never more: the one that takes back the last of the sale hands back what is left.
  // Pieces, a pack, a kit and an article by weight; the rounding on or off when returning. The
  // screen, the change dialog, the stored return and the printed figure agree, and the drawer
  // counted by the cut and the watcher has exactly the money left.
  void devolucionesDeVentaRedondeada_data()
  {
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<QString>("enUnidad");          // the line's unit, empty for the article's own
    QTest::addColumn<QString>("precio");          // of that unit
    QTest::addColumn<QString>("vendido");
    QTest::addColumn<QString>("pagado");          // the sale's rounded total
    QTest::addColumn<bool>("redondeaAlDevolver");
    QTest::addColumn<QStringList>("devoluciones");   // the quantity of each return, in order
    QTest::addColumn<QStringList>("devuelto");       // what each hands back
    const QStringList tres{"1", "1", "1"};
    QTest::newRow("piezas una por una") << kLapiz << "" << "33.30" << "3" << "100" << true << tres
                                        << QStringList{"33.50", "33.50", "33"};
    QTest::newRow("piezas dos y una") << kLapiz << "" << "33.30" << "3" << "100" << true << QStringList{"2", "1"}
                                      << QStringList{"66.50", "33.50"};
    QTest::newRow("piezas todas juntas") << kLapiz << "" << "33.30" << "3" << "100" << true << QStringList{"3"}
                                         << QStringList{"100"};
    QTest::newRow("piezas sin redondeo al devolver") << kLapiz << "" << "33.30" << "3" << "100" << false << tres
                                                     << QStringList{"33.30", "33.30", "33.40"};
    QTest::newRow("piezas redondeadas hacia abajo") << kLapiz << "" << "33.40" << "3" << "100" << true << tres
                                                    << QStringList{"33.50", "33.50", "33"};
    QTest::newRow("paquetes uno por uno") << kRefresco << "PAQUETE" << "33.30" << "3" << "100" << true << tres
                                          << QStringList{"33.50", "33.50", "33"};
    QTest::newRow("kits uno por uno") << kKit << "" << "33.30" << "3" << "100" << true << tres
                                      << QStringList{"33.50", "33.50", "33"};
    QTest::newRow("granel por cuartos") << kArroz << "" << "33.30" << "1" << "33.50" << true
                                        << QStringList{"0.25", "0.25", "0.25", "0.25"}
                                        << QStringList{"8.50", "8.50", "8.50", "8"};
    QTest::newRow("granel un cuarto y el resto") << kArroz << "" << "33.30" << "1" << "33.50" << true
                                                 << QStringList{"0.25", "0.75"} << QStringList{"8.50", "25"};
  }

  void devolucionesDeVentaRedondeada()
  {
    QFETCH(QString, articulo);
    QFETCH(QString, enUnidad);
    QFETCH(QString, precio);
    QFETCH(QString, vendido);
    QFETCH(QString, pagado);
    QFETCH(bool, redondeaAlDevolver);
    QFETCH(QStringList, devoluciones);
    QFETCH(QStringList, devuelto);
    auto monto = [](const QString& texto) { return *Currency::parse(texto); };
    const int clave = testenv::ClaveDe(articulo);
    QString codigo = testenv::CodigoDe(articulo);
    if (enUnidad.isEmpty()) {
      Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = :p WHERE clave = :c"),
              {{QStringLiteral("p"), precio.toDouble()}, {QStringLiteral("c"), clave}});
    } else {
      const QVariantMap a{{QStringLiteral("c"), clave}, {QStringLiteral("u"), unidad(enUnidad)}};
      Ejecuta(QStringLiteral("UPDATE OR INSERT INTO precios (articulo, unidad, precio) VALUES (:c, :u, :p) "
                             "MATCHING (articulo, unidad)"),
              {{QStringLiteral("c"), clave}, {QStringLiteral("u"), unidad(enUnidad)}, {QStringLiteral("p"), precio.toDouble()}});
      codigo = Valor(QStringLiteral("SELECT FIRST 1 codigo FROM equivalencias WHERE articulo = :c AND unidad_equi = :u"), a)
                   .toString()
                   .trimmed();
    }
    ini(QStringLiteral("Config"), QStringLiteral("RedondeoTotal"), QStringLiteral("1"));
    const TCajaCortada cortada;
    TCajon cajon(cortada);

    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, vendido + QStringLiteral("*") + codigo);
    QCOMPARE(frm->rTotal, monto(pagado));
    const int venta = testenv::CobraEnEfectivo(*frm);
    cajon.pesos += monto(pagado);
    QCOMPARE(dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), venta}}),
             monto(pagado));
    if (!redondeaAlDevolver) {
      frm.reset();
      ini(QStringLiteral("Config"), QStringLiteral("RedondeoTotal"), QStringLiteral("0"));
      frm = testenv::AbreVentas();
    }

    Currency suma;
    for (int i = 0; i < devoluciones.size(); ++i) {
      const Currency esperado = monto(devuelto[i]);
      Currency mostrado(-1), enPantalla(-1);
      const int devolucion = testenv::Devuelve(*frm, venta, {monto(devoluciones[i])}, &mostrado,
                                               &enPantalla);
      const QString paso = QStringLiteral("devolución %1").arg(i + 1);
      QVERIFY2(enPantalla == esperado, qPrintable(paso + QStringLiteral(" en pantalla: ") + enPantalla.toString()));
      QVERIFY2(mostrado == esperado, qPrintable(paso + QStringLiteral(" en el cambio: ") + mostrado.toString()));
      QCOMPARE(dinero(QStringLiteral("SELECT total FROM ventas WHERE clave = :d"), {{QStringLiteral("d"), devolucion}}),
               esperado);
      QCOMPARE(VentaGuardado::DevueltoPorDevolucion(dm::dmDatos->sqlBase, devolucion).Efectivo, esperado);
      suma += mostrado;
      cajon.pesos -= mostrado;
    }
    QCOMPARE(suma, monto(pagado));
    QCOMPARE(dinero(QStringLiteral("SELECT SUM(cantidad - devolucion) FROM ventasdet WHERE venta = :v AND juego = 0"),
                    {{QStringLiteral("v"), venta}}),
             Currency());
    frm.reset();
    cajon.corte(QStringLiteral("las devoluciones"));
  }
};

TOLVAR_TEST_MAIN(TestVentasCuadre)
#include "tst_VentasCuadre.moc"
