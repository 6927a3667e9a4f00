// A cashier sells through the sales screen with each payment kind: F2, the payment dialog, the
// change dialog; then every table the save writes is read back (header, document, payment
// rows, lines, line taxes, stock, stock history, the open ticket gone) together with the rows
// of the kind itself (dollars, credit instalments, credit note used, balance in favour,
// loyalty points, electronic money). The checks run before the payment dialog are seen from
// the same key.
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"

#include "core/dm.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "sales/screen/dialogs/Cambio.h"
#include "sales/screen/dialogs/Pago.h"
#include "sales/screen/dialogs/PuntosPago.h"
#include "sales/screen/Ventas.h"
#include "sales/motor/VentasTypes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <map>

using money::Currency;
using Ventas::TfrmVentas;
using ui::DialogTester;

namespace {

db::TZConnection& base() { return dm::dmDatos->sqlBase; }

const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");      // 19.50, IVA 0 %
const QString kLapiz = QStringLiteral("LAPIZ DEL NO. 2 LA PLUMA 1 PZA");   // IVA 16 %
const QString kBorrador = QStringLiteral("BORRADOR BLANCO ESCOLAR PLUS 1 PZA");
const QString kXochilt = QStringLiteral("XOCHILT CASAS CHAVEZ");           // credit limit 5,000.00
const QString kMaria = QStringLiteral("MARIA OLIVIA MARTINEZ SAGAZ");      // ready to invoice

const QString kFaltante = QStringLiteral(
    "Pago: El importe no es suficiente para cubrir el precio total\r¿Deseas agregar otro tipo de pago?");

// A value as the checks compare it: money with two decimals at least (four when needed),
// NULL as "-".
QString Texto(const db::TZField& f)
{
  if (f.IsNull()) return QStringLiteral("-");
  const QVariant v = f.Value();
  if (v.userType() == qMetaTypeId<Currency>()) {
    QString s = v.value<Currency>().toSqlText();
    while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 3) s.chop(1);
    return s;
  }
  return f.AsString().trimmed();
}

// The rows of a query, fields joined by blanks, rows by " / ". The parameters named in the SQL
// text (":venta", ":cliente", ":numero", ":tarjeta") are bound from the map.
QString Filas(const QString& sql, const std::map<QString, QVariant>& parametros)
{
  db::TSql s(base(), sql);
  for (const auto& [nombre, valor] : parametros)
    if (sql.contains(QLatin1Char(':') + nombre)) s.p(nombre, valor);
  QStringList filas;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    QStringList campos;
    for (int i = 0; i < q.FieldCount(); ++i) campos << Texto(q.Fields(i));
    filas << campos.join(QLatin1Char(' '));
  }
  return filas.join(QStringLiteral(" / "));
}

QString Valor(const QString& sql, const std::map<QString, QVariant>& parametros = {}) { return Filas(sql, parametros); }

int Articulo(const QString& descripcion)
{
  return db::TSql(base(), QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :d"))
      .p(QStringLiteral("d"), descripcion)
      .Escalar()
      .toInt();
}

Currency Existencia(const QString& descripcion)
{
  const QVariant v = db::TSql(base(), QStringLiteral("SELECT SUM(existencia) FROM almacen_existencia "
                                                     "WHERE cveArticulo = :a"))
                         .p(QStringLiteral("a"), Articulo(descripcion))
                         .Escalar();
  return v.isValid() ? v.value<Currency>() : Currency();
}

void Reemplaza(QLineEdit* e, const QString& texto)
{
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  fakes::Teclea(e, texto);
}

// One step of the cashier in the payment dialog: "tipo=NOMBRE", "importe=350", "ref=1234",
// "nota=101", "acepta" (no question expected), "acepta+si" (OK to another payment).
void Paso(Pago::TfrmPago& d, const QString& paso)
{
  const int igual = paso.indexOf(QLatin1Char('='));
  const QString verbo = igual < 0 ? paso : paso.left(igual);
  const QString valor = igual < 0 ? QString() : paso.mid(igual + 1);
  if (verbo == QLatin1String("tipo")) {
    const int i = d.cmbTipo->findText(valor);
    QVERIFY2(i >= 0, qPrintable(valor));
    d.cmbTipo->setCurrentIndex(i);
  } else if (verbo == QLatin1String("importe")) {
    Reemplaza(d.txtImporte, valor);
  } else if (verbo == QLatin1String("ref")) {
    Reemplaza(d.txtReferencia, valor);
  } else if (verbo == QLatin1String("nota")) {
    Reemplaza(d.txtNumeroNota, valor);
  } else if (verbo.startsWith(QLatin1String("acepta"))) {
    if (verbo == QLatin1String("acepta+si")) DialogTester::queueAnswer(ui::IDOK);
    testenv::clic(d.btnAceptar);
  } else {
    QFAIL(qPrintable(QStringLiteral("paso desconocido: ") + paso));
  }
}

// "caption: text" of every box shown (not the windows).
QStringList Avisos()
{
  QStringList r;
  for (const ui::DialogRecord& rec : DialogTester::records())
    if (rec.kind != ui::DialogKind::Modal) r << rec.caption + QStringLiteral(": ") + rec.text;
  return r;
}

} // namespace

class TestVentasPagoTipos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  void Ini(const QString& linea)
  {
    // "Seccion:Clave=valor"
    const int dos = linea.indexOf(QLatin1Char(':'));
    const int igual = linea.indexOf(QLatin1Char('='));
    ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
        .WriteString(linea.left(dos), linea.mid(dos + 1, igual - dos - 1), linea.mid(igual + 1));
  }

  // The shop's own rows a case needs, each with its values bound:
  //   "precio|DESCRIPCION|1100"        the article's public price
  //   "excluido|DESCRIPCION"           no electronic money on the article (its base unit)
  //   "nota|501|30"                    an active credit note number 501 of caja 1
  //   "saldo|CLIENTE|100"              the customer's balance in favour
  //   "tarjeta|99150|15.75"            a loyalty card with its points or money
  //   "tabulador|0|500|5"              a band of electronic money
  //   "credito|NOMBRE|pagos|plazo"     a credit kind without down payment or interest
  //   "credito|NOMBRE|pagos|plazo|20"  ... asking a down payment of 20 %
  void Prepara(const QString& linea)
  {
    const QStringList a = linea.split(QLatin1Char('|'));
    const QString& verbo = a.at(0);
    auto dinero = [](const QString& t) { return *Currency::parse(t); };
    if (verbo == QLatin1String("precio")) {
      db::TSql(base(), QStringLiteral("UPDATE articulos SET precio1 = :p WHERE clave = :a"))
          .c(QStringLiteral("p"), dinero(a.at(2)))
          .p(QStringLiteral("a"), Articulo(a.at(1)))
          .Ejecuta();
    } else if (verbo == QLatin1String("excluido")) {
      db::TSql(base(), QStringLiteral("INSERT INTO ArticulosExcluidosDE (articulo, unidad) "
                                      "SELECT clave, unidade FROM articulos WHERE clave = :a"))
          .p(QStringLiteral("a"), Articulo(a.at(1)))
          .Ejecuta();
    } else if (verbo == QLatin1String("nota")) {
      db::TSql(base(), QStringLiteral("INSERT INTO notascredito (numero, caja, importe, estatus) "
                                      "VALUES (:numero, 1, :importe, 'A')"))
          .p(QStringLiteral("numero"), a.at(1).toInt())
          .c(QStringLiteral("importe"), dinero(a.at(2)))
          .Ejecuta();
    } else if (verbo == QLatin1String("saldo")) {
      db::TSql(base(), QStringLiteral("UPDATE clientes SET saldoafavor = :s WHERE nombre = :n"))
          .c(QStringLiteral("s"), dinero(a.at(2)))
          .p(QStringLiteral("n"), a.at(1))
          .Ejecuta();
    } else if (verbo == QLatin1String("tarjeta")) {
      db::TSql(base(), QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES (:idcard, :puntos)"))
          .p(QStringLiteral("idcard"), a.at(1))
          .c(QStringLiteral("puntos"), dinero(a.at(2)))
          .Ejecuta();
    } else if (verbo == QLatin1String("tabulador")) {
      db::TSql(base(), QStringLiteral("INSERT INTO tabuladorDE (TotalInicial, TotalFinal, porcentaje) "
                                      "VALUES (:desde, :hasta, :porcentaje)"))
          .c(QStringLiteral("desde"), dinero(a.at(1)))
          .c(QStringLiteral("hasta"), dinero(a.at(2)))
          .c(QStringLiteral("porcentaje"), dinero(a.at(3)))
          .Ejecuta();
    } else if (verbo == QLatin1String("credito")) {
      db::TSql(base(), QStringLiteral("INSERT INTO tipopago (nombre, aplica, modo, enganche, montominimo, tipointeres, "
                                      "intmoratorio, pagos, plazo, tipoplazo, abrircajon, referencia, clavesat) "
                                      "VALUES (:nombre, 'V', 'CREDITO', :enganche, 0, 'S', 0, :pagos, :plazo, 360, 'N', "
                                      "'N', '99')"))
          .p(QStringLiteral("nombre"), a.at(1))
          .c(QStringLiteral("enganche"), a.size() > 4 ? dinero(a.at(4)) : Currency())
          .p(QStringLiteral("pagos"), a.at(2).toInt())
          .p(QStringLiteral("plazo"), a.at(3).toInt())
          .Ejecuta();
    } else {
      QFAIL(qPrintable(QStringLiteral("preparación desconocida: ") + linea));
    }
  }

  // The customer on the ticket as the credential look-up of the screen puts it there.
  int PonCliente(TfrmVentas& frm, const QString& nombre)
  {
    db::TSql(base(), QStringLiteral("UPDATE clientes SET credencial = 'PRUEBA-CLIENTE', vencimcreden = :vence "
                                    "WHERE nombre = :n"))
        .p(QStringLiteral("vence"), QDate::currentDate().addDays(30))
        .p(QStringLiteral("n"), nombre)
        .Ejecuta();
    if (!frm.BuscaCredencial(QStringLiteral("PRUEBA-CLIENTE"))) return -1;
    return frm.CurrentTicket->Cliente;
  }

  // "2*DESCRIPCION" or "DESCRIPCION": scanned by the article's code.
  static void Escanea(TfrmVentas& frm, const QString& renglon)
  {
    const int por = renglon.indexOf(QLatin1Char('*'));
    const QString descripcion = por < 0 ? renglon : renglon.mid(por + 1);
    const QString codigo = testenv::CodigoDe(descripcion);
    QVERIFY2(!codigo.isEmpty(), qPrintable(descripcion));
    testenv::Escanea(frm, por < 0 ? codigo : renglon.left(por + 1) + codigo);
  }

private slots:
  void init()
  {
    testenv::AbreDemo(folder_);
    DialogTester::clear();
  }
  void cleanup()
  {
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // One sale per payment kind, with what the save writes for it.
  void venta_data()
  {
    QTest::addColumn<QStringList>("ini");           // "Seccion:Clave=valor", before the screen opens
    QTest::addColumn<QStringList>("preparacion");   // see Prepara
    QTest::addColumn<QString>("cliente");           // customer name, "" walk-in
    QTest::addColumn<QString>("tarjeta");           // loyalty card scanned, "" none
    QTest::addColumn<QStringList>("renglones");     // "2*DESCRIPCION"
    QTest::addColumn<QStringList>("guion");         // payment dialog steps
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QStringList>("mensajes");      // boxes shown while paying
    // ventaspago: kind, importe, orden, referencia, credit note number (by orden).
    QTest::addColumn<QString>("pagos");
    // The kind's own rows: "SQL => rows" (":venta", ":cliente", ":numero" bound).
    QTest::addColumn<QStringList>("propias");

    const QStringList sinIni;
    const QStringList nada;
    const QString dosAtunes = QStringLiteral("2*") + kAtun;

    QTest::newRow("efectivo con cambio")
        << sinIni << nada << "" << "" << QStringList{dosAtunes} << QStringList{"tipo=EFECTIVO", "importe=50", "acepta"}
        << "39.00" << "11.00" << nada << "EFECTIVO 39.00 0 - -"
        << QStringList{"SELECT COUNT(*) FROM controldolares => 0", "SELECT COUNT(*) FROM xcobrar => 0",
                       // a walk-in sale is nobody's last purchase
                       "SELECT COUNT(*) FROM clientes WHERE ultimacompra IS NOT NULL OR acumulado <> 0 => 0"};

    QTest::newRow("tarjeta con referencia")
        << sinIni << nada << "" << "" << QStringList{dosAtunes}
        << QStringList{"tipo=TARJETA", "importe=39", "ref=1234", "acepta"} << "39.00" << "0.00" << nada
        << "TARJETA 39.00 0 1234 -" << nada;

    // Dollars at the shop's 17.50: 3 dollars are 52.50 pesos; the payment row is in pesos
    // under the default kind.
    QTest::newRow("dólares")
        << sinIni << nada << "" << "" << QStringList{dosAtunes} << QStringList{"tipo=DOLARES", "importe=3", "acepta"}
        << "39.00" << "13.50" << nada << "EFECTIVO 39.00 0 - -"
        << QStringList{"SELECT dolares FROM controldolares WHERE venta = :venta => 3.00",
                       "SELECT tipocambio FROM controldolares WHERE venta = :venta => 17.50"};
    QTest::newRow("efectivo y dólares")
        << sinIni << nada << "" << "" << QStringList{dosAtunes}
        << QStringList{"importe=20", "acepta+si", "tipo=DOLARES", "importe=2", "acepta"} << "39.00" << "16.00"
        << QStringList{kFaltante} << "EFECTIVO 20.00 0 - - / EFECTIVO 19.00 1 - -"
        << QStringList{"SELECT dolares FROM controldolares WHERE venta = :venta => 2.00"};
    QTest::newRow("dólares y efectivo")
        << sinIni << nada << "" << "" << QStringList{dosAtunes}
        << QStringList{"tipo=DOLARES", "importe=2", "acepta+si", "importe=5", "acepta"} << "39.00" << "1.00"
        << QStringList{kFaltante} << "EFECTIVO 35.00 0 - - / EFECTIVO 4.00 1 - -"
        << QStringList{"SELECT dolares FROM controldolares WHERE venta = :venta => 2.00"};

    // The total rounded to halves: lines of 39.86 are charged 40.00 and the sale keeps the
    // 0.14 its rounding added, so lines + rounding = total.
    QTest::newRow("total redondeado")
        << QStringList{"Config:Redondeo=1", "Config:RedondeoTotal=1"} << QStringList{"precio|" + kLapiz + "|39.86"}
        << "" << "" << QStringList{kLapiz} << QStringList{"tipo=EFECTIVO", "importe=50", "acepta"} << "40.00"
        << "10.00" << nada << "EFECTIVO 40.00 0 - -"
        << QStringList{"SELECT total, redondeo FROM ventas WHERE clave = :venta => 40.00 0.14"};

    // 1,100.00 in three instalments 15 days apart: the last one takes the cents.
    QTest::newRow("crédito en tres pagos")
        << sinIni << QStringList{"precio|" + kLapiz + "|1100", "credito|CREDITO 3 QUINCENAS|3|15"} << kXochilt << ""
        << QStringList{kLapiz} << QStringList{"tipo=CREDITO 3 QUINCENAS", "acepta"} << "1100.00" << "0.00" << nada
        << "CREDITO 3 QUINCENAS 1100.00 0 - -"
        << QStringList{
               "SELECT numpago, importe, DATEDIFF(DAY FROM fecha TO proximopago), plazo, interes, pagado, estatus, "
               "orden, IIF(cliente = :cliente, 'cliente', 'otro'), IIF(fecha = CURRENT_DATE, 'hoy', 'otro día') "
               "FROM xcobrar WHERE venta = :venta ORDER BY orden "
               "=> 1/3 366.66 15 15 0.00 0.00 A 1 cliente hoy / 2/3 366.66 30 15 0.00 0.00 A 2 cliente hoy / "
               "3/3 366.68 45 15 0.00 0.00 A 3 cliente hoy",
               "SELECT acumulado, IIF(ultimacompra = :venta, 'esta venta', 'otra') FROM clientes "
               "WHERE clave = :cliente => 1100.00 esta venta"};
    // A down payment of 300.00 in cash and the rest, 800.00, on credit: the cash is stored as
    // the sale's cash (the drawer holds it) and the credit is what is financed.
    QTest::newRow("enganche en efectivo y crédito")
        << sinIni << QStringList{"precio|" + kLapiz + "|1100", "credito|CREDITO ENGANCHE|1|30|20"} << kXochilt << ""
        << QStringList{kLapiz}
        << QStringList{"importe=300", "acepta+si", "tipo=CREDITO ENGANCHE", "importe=800", "acepta"} << "1100.00"
        << "0.00" << QStringList{kFaltante} << "EFECTIVO 300.00 0 - - / CREDITO ENGANCHE 800.00 1 - -"
        << QStringList{"SELECT numpago, importe, DATEDIFF(DAY FROM fecha TO proximopago) FROM xcobrar "
                       "WHERE venta = :venta => 1/1 800.00 30",
                       "SELECT acumulado FROM clientes WHERE clave = :cliente => 1100.00"};
    QTest::newRow("crédito de un pago")
        << sinIni << nada << kXochilt << "" << QStringList{dosAtunes} << QStringList{"tipo=CREDITO", "acepta"}
        << "39.00" << "0.00" << nada << "CREDITO 39.00 0 - -"
        << QStringList{"SELECT numpago, importe, DATEDIFF(DAY FROM fecha TO proximopago), interes FROM xcobrar "
                       "WHERE venta = :venta => 1/1 39.00 30 0.00"};

    QTest::newRow("nota de crédito y efectivo")
        << sinIni << QStringList{"nota|501|30"} << "" << "" << QStringList{dosAtunes}
        << QStringList{"tipo=NOTA DE CREDITO", "nota=501", "acepta+si", "importe=10", "acepta"} << "39.00" << "1.00"
        << QStringList{kFaltante} << "NOTA DE CREDITO 30.00 0 - 501 / EFECTIVO 9.00 1 - -"
        << QStringList{"SELECT numero, estatus FROM notascredito => 501 U"};
    QTest::newRow("nota de crédito exacta")
        << sinIni << QStringList{"nota|502|39"} << "" << "" << QStringList{dosAtunes}
        << QStringList{"tipo=NOTA DE CREDITO", "nota=502", "acepta"} << "39.00" << "0.00" << nada
        << "NOTA DE CREDITO 39.00 0 - 502" << QStringList{"SELECT numero, estatus FROM notascredito => 502 U"};

    QTest::newRow("saldo a favor")
        << sinIni << QStringList{"saldo|" + kXochilt + "|100"} << kXochilt << "" << QStringList{dosAtunes}
        << QStringList{"tipo=SALDO A FAVOR", "acepta"} << "39.00" << "0.00" << nada << "SALDO A FAVOR 39.00 0 - -"
        << QStringList{"SELECT saldoafavor, acumulado FROM clientes WHERE clave = :cliente => 61.00 39.00"};
    // The dialog offers the balance in half pesos: 45.60 offers 45.50, the rest is cash.
    QTest::newRow("saldo a favor y efectivo")
        << sinIni << QStringList{"saldo|" + kXochilt + "|45.60", "precio|" + kLapiz + "|60"} << kXochilt << ""
        << QStringList{kLapiz} << QStringList{"tipo=SALDO A FAVOR", "acepta+si", "importe=20", "acepta"} << "60.00"
        << "5.50" << QStringList{kFaltante} << "SALDO A FAVOR 45.50 0 - - / EFECTIVO 14.50 1 - -"
        << QStringList{"SELECT saldoafavor FROM clientes WHERE clave = :cliente => 0.10"};
    // A second payment from the balance has only what the first left of it: 45.60 less 30.00
    // does not pay 20.00 more, and the sale is paid with what the balance really holds.
    QTest::newRow("dos pagos de un saldo a favor")
        << sinIni << QStringList{"saldo|" + kXochilt + "|45.60", "precio|" + kLapiz + "|60"} << kXochilt << ""
        << QStringList{kLapiz}
        << QStringList{"tipo=SALDO A FAVOR", "importe=30", "acepta+si", "tipo=SALDO A FAVOR", "importe=20", "acepta",
                       "tipo=EFECTIVO", "importe=30", "acepta"}
        << "60.00" << "0.00"
        << QStringList{kFaltante, "Error: No cuenta con el Saldo a Favor suficiente para pagar el importe seleccionado."}
        << "SALDO A FAVOR 30.00 0 - - / EFECTIVO 30.00 1 - -"
        << QStringList{"SELECT saldoafavor FROM clientes WHERE clave = :cliente => 15.60"};

    // Points at 10 pesos a point: the card's 15.75 points pay 15.75 of the ticket, the cash the
    // rest, and the sale earns 1.95 points on its 19.50.
    const QStringList puntos = {"Extra:PuntosPromocion=1", "Extra:IDCard=99", "Extra:From1=100", "Extra:To1=199",
                                "Extra:Choice=0",          "Extra:PPesos=10", "Extra:PPuntos=1"};
    QTest::newRow("puntos como dinero")
        << puntos << QStringList{"tarjeta|99150|15.75"} << "" << "99150" << QStringList{kAtun}
        << QStringList{"tipo=MONEDERO ELECTRONICO", "importe=15.75", "acepta+si", "importe=5", "acepta"} << "19.50"
        << "1.25" << QStringList{kFaltante} << "MONEDERO ELECTRONICO 15.75 0 - - / EFECTIVO 3.75 1 - -"
        << QStringList{"SELECT puntos, IIF(uventa = :numero, 'este ticket', 'otro'), "
                       "IIF(fechauventa = CURRENT_DATE, 'hoy', 'otro día') FROM puntos WHERE idcard = '99150' "
                       "=> 1.95 este ticket hoy"};
    QTest::newRow("puntos ganados en efectivo")
        << puntos << QStringList{"tarjeta|99150|0"} << "" << "99150" << QStringList{dosAtunes}
        << QStringList{"importe=40", "acepta"} << "39.00" << "1.00" << nada << "EFECTIVO 39.00 0 - -"
        << QStringList{"SELECT puntos FROM puntos WHERE idcard = '99150' => 3.90"};

    // Electronic money: 350.00 of which 20.00 are excluded lines, paid 50.00 with the card's
    // money and 300.00 cash; a 5 % band from 0 to 500 gives 14.00 on the 280.00 base.
    const QStringList monedero = {"Extra:PuntosPromocion=1", "Extra:IDCard=99", "Extra:From1=100", "Extra:To1=199",
                                  "Extra:Choice=1"};
    QTest::newRow("dinero electrónico")
        << monedero
        << QStringList{"precio|" + kLapiz + "|330", "precio|" + kBorrador + "|20", "excluido|" + kBorrador,
                       "tarjeta|99150|80", "tabulador|0|500|5"}
        << "" << "99150" << QStringList{kLapiz, kBorrador}
        << QStringList{"tipo=MONEDERO ELECTRONICO", "importe=50", "acepta+si", "importe=300", "acepta"} << "350.00"
        << "0.00" << QStringList{kFaltante} << "MONEDERO ELECTRONICO 50.00 0 - - / EFECTIVO 300.00 1 - -"
        << QStringList{
               "SELECT puntos, IIF(uventa = :numero, 'este ticket', 'otro') FROM puntos WHERE idcard = '99150' "
               "=> 44.00 este ticket",
               "SELECT credencial, importe, IIF(venta = :numero, 'este ticket', 'otro') FROM pagosmonedero "
               "=> 99150 50.00 este ticket",
               "SELECT tipo, importe, saldoanterior, saldo, IIF(venta = :numero, 'este ticket', 'otro') "
               "FROM monedero_historial ORDER BY tipo DESC "
               "=> P 50.00 80.00 30.00 este ticket / G 14.00 30.00 44.00 este ticket"};
  }
  void venta()
  {
    QFETCH(QStringList, ini);
    QFETCH(QStringList, preparacion);
    QFETCH(QString, cliente);
    QFETCH(QString, tarjeta);
    QFETCH(QStringList, renglones);
    QFETCH(QStringList, guion);
    QFETCH(QString, total);
    QFETCH(QString, cambio);
    QFETCH(QStringList, mensajes);
    QFETCH(QString, pagos);
    QFETCH(QStringList, propias);

    for (const QString& l : ini) Ini(l);
    for (const QString& p : preparacion) Prepara(p);
    // The stock of every article sold, before.
    std::map<QString, Currency> antes;
    std::map<QString, Currency> vendido;
    for (const QString& r : renglones) {
      const int por = r.indexOf(QLatin1Char('*'));
      const QString d = por < 0 ? r : r.mid(por + 1);
      antes[d] = Existencia(d);
      vendido[d] += por < 0 ? Currency(1) : *Currency::parse(r.left(por));
    }

    auto frm = testenv::AbreVentas();
    for (const QString& r : renglones) Escanea(*frm, r);
    if (!tarjeta.isEmpty()) {
      testenv::Escanea(*frm, tarjeta);
      QVERIFY(frm->CurrentTicket->CveIDCard > 0);
    }
    int clave = frm->CveClienteGeneral;
    if (!cliente.isEmpty()) {
      clave = PonCliente(*frm, cliente);
      QVERIFY(clave > 0);
    }
    QCOMPARE(frm->rTotal.toSqlText(), Currency::parse(total)->toSqlText());
    const int ticket = frm->CurrentTicket->Ticket;

    DialogTester::clear();
    DialogTester::queueModal([&guion](QDialog& d) {
      auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
      for (const QString& paso : guion) {
        if (!pago.isVisible()) break;
        Paso(pago, paso);
      }
      if (pago.isVisible()) pago.reject();
    });
    QString cambioMostrado, numeroMostrado;
    DialogTester::queueModal([&](QDialog& d) {
      auto& c = dynamic_cast<Cambio::TfrmCambio&>(d);
      cambioMostrado = c.rCambio.toString();
      numeroMostrado = c.txtComprobante->text();
      c.accept();
    });
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(Avisos(), mensajes);
    QCOMPARE(cambioMostrado, Currency::parse(cambio)->toString());

    // The header and its document.
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), QStringLiteral("1"));
    const int venta = Valor(QStringLiteral("SELECT clave FROM ventas")).toInt();
    const std::map<QString, QVariant> p = {{QStringLiteral("venta"), venta},
                                           {QStringLiteral("cliente"), clave},
                                           {QStringLiteral("numero"), numeroMostrado.toInt()}};
    QCOMPARE(Valor(QStringLiteral("SELECT total, cambio, estatus, IIF(cliente = :cliente, 'cliente', 'otro') "
                                  "FROM ventas WHERE clave = :venta"),
                   p),
             QStringLiteral("%1 %2 A cliente")
                 .arg(Currency::parse(total)->toSqlText().chopped(2), Currency::parse(cambio)->toSqlText().chopped(2)));
    QCOMPARE(Valor(QStringLiteral("SELECT tipo, IIF(numero = :numero, 'número mostrado', 'otro'), estatus, "
                                  "IIF(cliente = :cliente, 'cliente', 'otro') FROM comprobantes WHERE venta = :venta"),
                   p),
             QStringLiteral("T número mostrado A cliente"));
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes")), QStringLiteral("1"));

    // The payments.
    QCOMPARE(Valor(QStringLiteral("SELECT t.nombre, vp.importe, vp.orden, COALESCE(NULLIF(TRIM(vp.referencia), ''), "
                                  "'-'), n.numero FROM ventaspago vp JOIN tipopago t ON t.clave = vp.tipopago "
                                  "LEFT JOIN notascredito n ON n.clave = vp.notacredito WHERE vp.venta = :venta "
                                  "ORDER BY vp.orden"),
                   p),
             pagos);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ventaspago WHERE venta <> :venta"), p), QStringLiteral("0"));

    // The lines, their taxes (one row per tax of each line) and the stock they took.
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ventasdet WHERE venta = :venta AND juego = 0"), p).toInt(),
             int(renglones.size()));
    const QString impuestos = Valor(QStringLiteral("SELECT COUNT(*) FROM VentasDetImpuestos WHERE venta = :venta"), p);
    QVERIFY(impuestos.toInt() > 0);
    QCOMPARE(impuestos, Valor(QStringLiteral("SELECT COUNT(*) FROM ventasdet d JOIN articulosimpuestos ai "
                                             "ON ai.articulo = d.articulo WHERE d.venta = :venta AND d.juego = 0"),
                              p));
    for (const auto& [descripcion, cantidad] : vendido) {
      const QVariant vendida = db::TSql(base(), QStringLiteral("SELECT SUM(cantidad) FROM ventasdet "
                                                               "WHERE venta = :venta AND articulo = :a"))
                                   .p(QStringLiteral("venta"), venta)
                                   .p(QStringLiteral("a"), Articulo(descripcion))
                                   .Escalar();
      QCOMPARE(vendida.value<Currency>().toSqlText(), cantidad.toSqlText());
      QCOMPARE(Existencia(descripcion).toSqlText(), (antes[descripcion] - cantidad).toSqlText());
    }

    // The stock history of the sale, and the open ticket gone.
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia WHERE cvemovto = :venta"), p),
             QStringLiteral("1"));
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = :t"), {{QStringLiteral("t"), ticket}}),
             QStringLiteral("0"));

    // What the kind itself writes.
    for (const QString& propia : propias) {
      const QStringList partes = propia.split(QStringLiteral(" => "));
      QCOMPARE(Valor(partes.at(0), p), partes.at(1));
    }

    // A fresh ticket waits.
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QVERIFY(!frm->SystemStates.Contains(Ventas::stSavingVenta));
    QVERIFY(!frm->SystemStates.Contains(Ventas::stShowingData));
  }

  // The points a sale earns are points the card can change: 157.50 at 10 pesos a point earns
  // 15.75, and the points dialog takes all 15.75 off again.
  void puntosGanadosYCambiados()
  {
    for (const char* l : {"Extra:PuntosPromocion=1", "Extra:IDCard=99", "Extra:From1=100", "Extra:To1=199",
                          "Extra:Choice=0", "Extra:PPesos=10", "Extra:PPuntos=1"})
      Ini(QString::fromLatin1(l));
    Prepara(QStringLiteral("precio|") + kLapiz + QStringLiteral("|157.50"));
    auto frm = testenv::AbreVentas();
    Escanea(*frm, kLapiz);
    testenv::Escanea(*frm, QStringLiteral("99177"));   // a card seen for the first time
    QVERIFY(frm->CurrentTicket->CveIDCard > 0);
    DialogTester::queueModal([](QDialog& d) {
      auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
      Paso(pago, QStringLiteral("importe=200"));
      Paso(pago, QStringLiteral("acepta"));
    });
    DialogTester::queueModal([](QDialog& d) { d.accept(); });
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    const QString tarjeta = QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '99177'");
    QCOMPARE(Valor(tarjeta), QStringLiteral("15.75"));

    PuntosPago::TfrmPuntosPago dlg(frm.get());
    DialogTester::queueModal([&dlg](QDialog&) {
      Reemplaza(dlg.txtCardID, QStringLiteral("99177"));
      QTest::keyClick(dlg.txtCardID, Qt::Key_Return);
      Reemplaza(dlg.txtPuntos, QStringLiteral("15.75"));
      QTest::keyClick(dlg.txtPuntos, Qt::Key_Return);
    });
    QCOMPARE(ui::ExecModal(dlg), int(QDialog::Accepted));
    QCOMPARE(Valor(tarjeta), QStringLiteral("0.00"));
  }

  // "Verificar el LIMITE DE CRÉDITO" switched at another workstation after this screen opened:
  // the payment dialog and the save follow the setting as stored. Two tuna (39.00) on credit to
  // a customer whose limit is 10.00: refused in the dialog, in its words, once the check is on
  // (the dialog then cancelled: nothing saved); stored once it is off.
  void limiteCambiadoEnOtraCaja_data()
  {
    QTest::addColumn<bool>("revisaAlAbrir");
    QTest::addColumn<bool>("revisaAlCobrar");
    QTest::addColumn<QStringList>("mensajes");
    QTest::addColumn<QString>("ventas");
    QTest::newRow("se activó") << false << true
                               << QStringList{QStringLiteral("Error: El Cliente a sobrepasado su Límite de Crédito.\r\n\r\n"
                                                             "Favor de Cubrir la cantidad de $29.00 con otro método de pago.")}
                               << "0";
    QTest::newRow("se desactivó") << true << false << QStringList{} << "1";
  }
  void limiteCambiadoEnOtraCaja()
  {
    QFETCH(bool, revisaAlAbrir);
    QFETCH(bool, revisaAlCobrar);
    QFETCH(QStringList, mensajes);
    QFETCH(QString, ventas);
    auto revisa = [](bool si) {
      db::TSql(base(), QStringLiteral("UPDATE config SET limitecred = :s"))
          .p(QStringLiteral("s"), si ? QStringLiteral("S") : QStringLiteral("N"))
          .Ejecuta();
    };
    revisa(revisaAlAbrir);
    db::TSql(base(), QStringLiteral("UPDATE clientes SET limitecredito = 10 WHERE nombre = :n"))
        .p(QStringLiteral("n"), kXochilt)
        .Ejecuta();
    auto frm = testenv::AbreVentas();
    Escanea(*frm, QStringLiteral("2*") + kAtun);
    QVERIFY(PonCliente(*frm, kXochilt) > 0);
    revisa(revisaAlCobrar);

    DialogTester::clear();
    DialogTester::queueModal([](QDialog& d) {
      auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
      Paso(pago, QStringLiteral("tipo=CREDITO"));
      Paso(pago, QStringLiteral("acepta"));
      if (pago.isVisible()) pago.reject();
    });
    if (!revisaAlCobrar) DialogTester::queueModal([](QDialog& d) { d.accept(); });
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(Avisos(), mensajes);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), ventas);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM xcobrar")), ventas);
  }

  // The checks run on F2 before the payment dialog: the message the cashier reads, the ticket
  // kept and nothing saved.
  void rechazos_data()
  {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QStringList>("ini");
    QTest::addColumn<QString>("cantidad");     // of tuna; a return returns from a sale of 2
    QTest::addColumn<QString>("mensaje");      // "caption: text"

    const QString cliente = QStringLiteral("Error!!!: Selecciona un cliente.");
    const QString empresa = QStringLiteral("\rDirijase a Sistema -> Datos de la Empresa.");
    const QStringList listaParaFacturar = {"Empresa:DirFacturas=Facturas", "Empresa:FileKey=csd.key",
                                           "Empresa:FileCer=csd.cer"};
    QTest::newRow("factura sin cliente") << "FACTURA" << "" << listaParaFacturar << "1" << cliente;
    QTest::newRow("apartado sin cliente") << "APARTADO" << "" << QStringList{} << "1" << cliente;
    QTest::newRow("factura sin carpeta")
        << "FACTURA" << kMaria << QStringList{"Empresa:DirFacturas=", "Empresa:FileKey=csd.key", "Empresa:FileCer=csd.cer"}
        << "1"
        << "Error!!!: La carpeta donde se almacenarán las facturas no se encuentra asignada." + empresa;
    QTest::newRow("factura sin archivo key")
        << "FACTURA" << kMaria << QStringList{"Empresa:DirFacturas=Facturas", "Empresa:FileKey=", "Empresa:FileCer=csd.cer"}
        << "1" << "Error!!!: No se encuentra seleccionado el Archivo Key." + empresa;
    QTest::newRow("factura a cliente sin rfc")
        << "FACTURA" << QString::fromUtf8("ROSA MARIA GUTIERREZ PEÑA") << listaParaFacturar << "1"
        << QStringLiteral("Error!!!: El cliente seleccionado no tiene el RFC asignado.\rDirijase a Catálogos -> "
                          "Clientes.");
    QTest::newRow("devolución de más") << "DEVOLUCION" << "" << QStringList{} << "3"
                                       << QStringLiteral("Error: El máximo a devolver para ") + kAtun +
                                              QStringLiteral(" es: 2");
  }
  void rechazos()
  {
    QFETCH(QString, comprobante);
    QFETCH(QString, cliente);
    QFETCH(QStringList, ini);
    QFETCH(QString, cantidad);
    QFETCH(QString, mensaje);
    for (const QString& l : ini) Ini(l);

    auto frm = testenv::AbreVentas();
    int ventaRef = 0;
    if (comprobante == QLatin1String("DEVOLUCION")) {
      // The sale being returned: 2 tuna, paid in cash.
      Escanea(*frm, QStringLiteral("2*") + kAtun);
      DialogTester::queueModal([](QDialog& d) {
        auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
        Paso(pago, QStringLiteral("importe=50"));
        Paso(pago, QStringLiteral("acepta"));
      });
      DialogTester::queueModal([](QDialog& d) { d.accept(); });
      QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
      ventaRef = Valor(QStringLiteral("SELECT clave FROM ventas")).toInt();
      QVERIFY(ventaRef > 0);
      // Without a window manager nothing gives the screen back its activation after the
      // change dialog; a cashier's desktop does.
      QApplication::setActiveWindow(frm.get());
      frm->txtCodigo->setFocus();
    }
    const QString ventas = Valor(QStringLiteral("SELECT COUNT(*) FROM ventas"));
    const QString existencia = Existencia(kAtun).toSqlText();

    Escanea(*frm, cantidad + QLatin1Char('*') + kAtun);
    frm->txtComprobante->setText(comprobante);
    frm->CurrentTicket->Comprobante = comprobante;
    if (ventaRef > 0) {
      // The line gives back the sold line 0.
      frm->CurrentTicket->VentaRef = QString::number(ventaRef);
      frm->CurrentTicket->Items(0)->OrdenVentaRef = 0;
    }
    if (!cliente.isEmpty()) QVERIFY(PonCliente(*frm, cliente) > 0);
    const int ticket = frm->CurrentTicket->Ticket;

    DialogTester::clear();
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(Avisos(), QStringList{mensaje});
    // No payment dialog, nothing saved, the ticket and its stored rows as they were.
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), ventas);
    QCOMPARE(Existencia(kAtun).toSqlText(), existencia);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = :t"), {{QStringLiteral("t"), ticket}}),
             QStringLiteral("1"));
    // The focus back where the cashier goes on: the code box, the lines of a return.
    QVERIFY(comprobante == QLatin1String("DEVOLUCION") ? frm->lstArticulos->hasFocus() : frm->txtCodigo->hasFocus());
    QVERIFY(!frm->SystemStates.Contains(Ventas::stSavingVenta));
  }
};

TOLVAR_TEST_MAIN(TestVentasPagoTipos)
#include "tst_VentasPagoTipos.moc"
