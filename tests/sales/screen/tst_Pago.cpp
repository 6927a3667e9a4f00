// The payment dialog over the demo shop (plus a few credit notes and loyalty cards): a payment of each kind and what it hands back,
// several payments for one document, the change, the checks and their messages, credit
// notes looked up by number and cash register, balances and points, the credit plan,
// purchases and layaways, and the invoice keys of an invoice.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "catalogue/sat/Factura.h"
#include "core/dm.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "platform/ui/Formats.h"
#include "sales/screen/dialogs/Pago.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTreeWidget>
#include <QWheelEvent>

using money::Currency;
using money::RoundingMode;
using Pago::TfrmPago;
using PagoTypes::TPagoItem;
using ui::DialogTester;

namespace {

// Turns an amount written in a test row into a Currency. value() counts on the parse having
// worked, so an empty or malformed text must not get here. Decimals beyond the cent are kept,
// which the totals 494.248 and 1120.165 need.
Currency Dinero(const QString& texto) { return Currency::parse(texto).value(); }
// Two decimals are enough for most comparisons but hide thousandths; where those matter the tests
// compare toSqlText(), which shows four decimals.
QString Texto(Currency c) { return ui::FormatCurr(QStringLiteral("0.00"), c); }

// The sales screen computes under round-down; the dialog is opened from there.
class ModoVentas {
public:
  // The member initializer saves the thread's present mode before the body sets the new one. The
  // object has to be a named variable that lives as long as the dialog whose sums it governs.
  explicit ModoVentas(RoundingMode modo = RoundingMode::Down) : antes_(money::threadRoundingMode())
  {
    money::setThreadRoundingMode(modo);
  }
  // Runs also when a failed QCOMPARE returns early from the test. Without it round-down would stay
  // on in the thread and reach tests that set no mode, such as compras() and apartado().
  ~ModoVentas() { money::setThreadRoundingMode(antes_); }

private:
  RoundingMode antes_;
};

// Replaces the content of a field as a cashier would, with the focus in it and key by key, so that
// the field's own key handling takes part. setText() would go round that, which is why the steps
// "notatexto" and "fija" exist apart.
void Reemplaza(QLineEdit* e, const QString& texto)
{
  // Taking the focus also makes the field left behind lose it, and that has effects of its own:
  // leaving the cash-register field, for example, looks the credit note up.
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  fakes::Teclea(e, texto);
}

void Elige(TfrmPago& d, const QString& nombre)
{
  // findText() gives -1 for a kind that is not offered. Without the check below
  // setCurrentIndex(-1) would just clear the choice, and the test would fail later for a reason
  // hard to see. Choosing the kind already selected emits no change.
  const int i = d.cmbTipo->findText(nombre);
  QVERIFY2(i >= 0, qPrintable(nombre));
  d.cmbTipo->setCurrentIndex(i);
}

// "NOMBRE importe real" per payment.
QStringList Pagos(const PagoTypes::TPagosManager& pagos)
{
  QStringList r;
  // The first figure is what the payment covers, the second what was handed over: 350 paid with a
  // 500 note reads "EFECTIVO 350.00 500.00". In the rows a cash or card payment that leaves
  // something to pay has 0.00 as its second figure, and so does a credit note. A payment in
  // dollars shows the pesos covered in both.
  for (const auto& p : pagos.List())
    r << QStringLiteral("%1 %2 %3").arg(p->Nombre(), Texto(p->Importe()), Texto(p->ImporteReal()));
  return r;
}

// "caption: text" of every box shown (not the windows).
QStringList Mensajes()
{
  QStringList r;
  // Modal records are the windows themselves, such as the payment dialog; skipping them leaves the
  // message boxes, which the rows list in the order they appear.
  for (const ui::DialogRecord& rec : DialogTester::records())
    if (rec.kind != ui::DialogKind::Modal) r << rec.caption + QStringLiteral(": ") + rec.text;
  return r;
}

// Compared exactly, so the \r is part of it. It is expected once for each payment that falls
// short: 350 paid as 100, 100 and 150 raises it twice.
const QString kFaltante = QStringLiteral(
    "Pago: El importe no es suficiente para cubrir el precio total\r¿Deseas agregar otro tipo de pago?");
// The rows raise it in two situations: credit after another payment when the kind asks no down
// payment, and credit for just a part of what is left to pay.
const QString kMezcla = QStringLiteral(
    "Error: No se pueden mezclar un Crédito con pagos de contado, guarde el crédito y después aplique un abono en "
    "Cuentas por cobrar.");

// One step of a cashier: "tipo=NOMBRE", "importe=350", "ref=1234", "nota=101", "caja=2",
// "notatexto=..." (put in the note field without typing), "fija=..." (the amount set as a value, not typed),
// "acepta" (no question expected),
// "acepta+si" / "acepta+no" (answers the question), "cancela".
void Paso(TfrmPago& d, const QString& paso)
{
  // Splits at the first "=", so the value may hold others: "notatexto=101 OR 1=1" gives the verb
  // "notatexto" and the value "101 OR 1=1". A step without "=" is a verb alone.
  const int igual = paso.indexOf(QLatin1Char('='));
  const QString verbo = igual < 0 ? paso : paso.left(igual);
  const QString valor = igual < 0 ? QString() : paso.mid(igual + 1);
  // Most steps type through Reemplaza(). "notatexto" and "fija" set the content directly, to bring
  // in what typing would not let through, such as a note that is no number or an amount of -100.
  if (verbo == QLatin1String("tipo")) Elige(d, valor);
  else if (verbo == QLatin1String("importe")) Reemplaza(d.txtImporte, valor);
  else if (verbo == QLatin1String("ref")) Reemplaza(d.txtReferencia, valor);
  else if (verbo == QLatin1String("nota")) Reemplaza(d.txtNumeroNota, valor);
  else if (verbo == QLatin1String("caja")) Reemplaza(d.txtCaja, valor);
  else if (verbo == QLatin1String("notatexto")) d.txtNumeroNota->setText(valor);
  else if (verbo == QLatin1String("fija")) d.txtImporte->SetValor(*money::Currency::parse(valor));
  else if (verbo == QLatin1String("cancela")) testenv::clic(d.btnCancelar);
  else if (verbo.startsWith(QLatin1String("acepta"))) {
    // The answer has to be queued before the click, because the question opens and is answered
    // while the click is still being handled. An error box needs no queued answer, so a step that
    // ends in an error is written as plain "acepta".
    if (verbo == QLatin1String("acepta+si")) DialogTester::queueAnswer(ui::IDOK);
    if (verbo == QLatin1String("acepta+no")) DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::clic(d.btnAceptar);
  } else {
    // Makes a misspelt step fail, where it would otherwise pass as a step that did nothing.
    QFAIL(qPrintable(QStringLiteral("paso desconocido: ") + paso));
  }
}

} // namespace

// Plays scripts of cashier steps in the real payment dialog over a demo shop. Prepara() changes
// tables or config.ini, the test fills in the dialog's inputs (total, customer, document type),
// and a queued handler runs the steps through Paso() while ui::ExecModal() holds the dialog open.
// The results are read afterwards from the dialog object: PagosManager, rCambio, bAceptar and
// clsFactura(). So the shop is prepared before the dialog is built, the handler queued before
// ExecModal(), and the dialog kept alive until the last check.
class TestPago : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  // Asked for at each call, so no reference to the connection is held from one test to the next.
  db::TZConnection& Db() { return dm::dmDatos->sqlBase; }
  int Cliente(const QString& nombre) { return testenv::clave(Db(), QStringLiteral("clientes"), nombre); }
  int Tarjeta(const QString& idcard)
  {
    // toInt() gives 0 for a text that is no number, the same 0 that pago() passes for "no card",
    // so the idcard has to be one that init() inserted.
    return testenv::scalar(Db(), QStringLiteral("SELECT clave FROM puntos WHERE idcard = '%1'").arg(idcard)).toInt();
  }
  ini::TIniFile Config() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

  // SQL statements ("{cliente}" stands for the customer's key) and "ini:Seccion:Clave=valor".
  void Prepara(const QStringList& preparacion, int cliente)
  {
    // A copy of each statement, because replace() below edits the text in place.
    for (QString p : preparacion) {
      if (p.startsWith(QLatin1String("ini:"))) {
        // "ini:Config:CantidadMaxima=1000" loses its first four characters, splits at ":" into the
        // section and "CantidadMaxima=1000", and then at "=" into key and value. Neither may
        // contain ":" or "=", since anything after a further one is dropped.
        const QStringList partes = p.mid(4).split(QLatin1Char(':'));
        const QStringList kv = partes.at(1).split(QLatin1Char('='));
        Config().WriteString(partes.at(0), kv.at(0), kv.at(1));
      } else {
        // The key is 0 in a row without a customer, so "{cliente}" belongs in rows that name one.
        Db().ExecuteDirect(p.replace(QStringLiteral("{cliente}"), QString::number(cliente)));
      }
    }
  }

  // Runs the steps in the open dialog; whatever is still open afterwards is cancelled, after
  // the remaining total was read.
  QString Corre(TfrmPago& d, const QStringList& guion)
  {
    QString restante;
    // The script runs inside ExecModal() below, while the dialog is open. Capturing by reference
    // is valid because ExecModal() returns before this function's locals go away.
    DialogTester::queueModal([&](QDialog&) {
      for (const QString& paso : guion) {
        // A step may have closed the dialog, by accepting or cancelling; the steps after it are
        // skipped and not played into a closed window.
        if (!d.isVisible()) break;
        Paso(d, paso);
      }
      // Read before the reject() below, and also when the dialog has already closed: 0.00 after a
      // sale paid in full, 60.00 when 40 of 100 were paid and the next payment was refused.
      restante = d.txtTotal->text();
      // Lets ExecModal() return when the script left the dialog open, as it does after an error
      // message. Payments already taken stay in PagosManager, and bAceptar stays false.
      if (d.isVisible()) d.reject();
    });
    ui::ExecModal(d);
    return restante;
  }

private Q_SLOTS:
  void init()
  {
    // QtTest calls init() for each data row too, so every row gets its own shop. The rows rely on
    // it: the two CHEQUE rows both insert a payment kind with key 90, and others delete or change
    // payment kinds without putting them back.
    testenv::AbreDemo(folder_);
    // Credit notes to pay with (one used already, two of cash register 2) and two loyalty cards.
    for (const char* nota : {"101, 1, 150, 'A'", "102, 1, 500, 'U'", "101, 2, 80, 'A'", "103, 2, 200, 'A'"})
      Db().ExecuteDirect(QStringLiteral("INSERT INTO notascredito (numero, caja, importe, estatus) VALUES (%1)")
                             .arg(QLatin1String(nota)));
    // The cards hold 120 and 15.75 points. The second is used to the cent: a payment of 15.75
    // passes and one of 15.76 is refused.
    Db().ExecuteDirect(QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('TARJ0001', 120)"));
    Db().ExecuteDirect(QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('TARJ0002', 15.75)"));
  }
  void cleanup()
  {
    // Catches a window that was expected and did not open, such as the authorisation a layaway
    // asks for.
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  void pago_data()
  {
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("cliente");        // customer name, "" none
    QTest::addColumn<QString>("tarjeta");        // loyalty card idcard, "" none
    // Discounts given in the sale. Above 0, at least this much has to be paid with kinds that
    // admit discounts.
    QTest::addColumn<QString>("descuentos");
    QTest::addColumn<bool>("limite");            // bLimiteCred
    QTest::addColumn<QStringList>("preparacion");
    QTest::addColumn<QStringList>("guion");
    // In the form Pagos() builds, in the order the payments were entered, and including those that
    // stay in the list when the dialog is cancelled.
    QTest::addColumn<QStringList>("pagos");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("aceptado");
    QTest::addColumn<QString>("restante");       // txtTotal when the steps ended
    QTest::addColumn<QStringList>("mensajes");

    const QString xochilt = QStringLiteral("XOCHILT CASAS CHAVEZ");
    const QString rosa = QString::fromUtf8("ROSA MARIA GUTIERREZ PEÑA");
    // The column montominimo has two meanings: for DOLARES it is the exchange rate, for CREDITO
    // the smallest amount the kind accepts (see "crédito bajo el mínimo").
    const QString dolar1850 = QStringLiteral("UPDATE tipopago SET montominimo = 18.50 WHERE modo = 'DOLARES'");
    // With 'N' a credit note is found by its number and cash register together. The demo shop's
    // own setting finds it by number alone, as "nota global por número" does.
    const QString notasPorCaja = QStringLiteral("UPDATE config SET notacredglobal = 'N'");
    const QString notaValida = QStringLiteral("Error: Introduce un número de nota de crédito válido.");

    // --- one payment, change
    QTest::newRow("efectivo con cambio") << "350" << "" << "" << "0" << false << QStringList{}
                                         << QStringList{"tipo=EFECTIVO", "importe=500", "acepta"}
                                         << QStringList{"EFECTIVO 350.00 500.00"} << "150.00" << true << "0.00"
                                         << QStringList{};
    // No kind is chosen because the dialog opens on EFECTIVO. The change is 200.05 − 123.45 =
    // 76.60.
    QTest::newRow("efectivo con centavos") << "123.45" << "" << "" << "0" << false << QStringList{}
                                           << QStringList{"importe=200.05", "acepta"}
                                           << QStringList{"EFECTIVO 123.45 200.05"} << "76.60" << true << "0.00"
                                           << QStringList{};
    QTest::newRow("tarjeta exacta") << "350" << "" << "" << "0" << false << QStringList{}
                                    << QStringList{"tipo=TARJETA", "importe=350", "ref=1234", "acepta"}
                                    << QStringList{"TARJETA 350.00 350.00"} << "0.00" << true << "0.00"
                                    << QStringList{};
    // Vouchers give change like cash: 100 − 99.50 = 0.50. The second figure keeps the full 100
    // that was handed over.
    QTest::newRow("vales con referencia") << "99.50" << "" << "" << "0" << false << QStringList{}
                                          << QStringList{"tipo=VALES", "importe=100", "ref=V77", "acepta"}
                                          << QStringList{"VALES 99.50 100.00"} << "0.50" << true << "0.00"
                                          << QStringList{};
    // 20 × 18.50 = 370 pesos, of which 350 pay the sale and 20.00 are change. The 370 do not show
    // in the payment; the dollars handed over are kept in a field of their own, which
    // camposDelPago() checks.
    QTest::newRow("dólares con cambio") << "350" << "" << "" << "0" << false << QStringList{dolar1850}
                                        << QStringList{"tipo=DOLARES", "importe=20", "acepta"}
                                        << QStringList{"DOLARES 350.00 350.00"} << "20.00" << true << "0.00"
                                        << QStringList{};
    // The demo shop's rate is 17.50, so 20 dollars are exactly 350 pesos and nothing is given
    // back.
    QTest::newRow("dólares al tipo de la tienda") << "350" << "" << "" << "0" << false << QStringList{}
                                                  << QStringList{"tipo=DOLARES", "importe=20", "acepta"}
                                                  << QStringList{"DOLARES 350.00 350.00"} << "0.00" << true << "0.00"
                                                  << QStringList{};

    // --- several payments
    QTest::newRow("tarjeta y efectivo") << "350" << "" << "" << "0" << false << QStringList{}
                                        << QStringList{"tipo=TARJETA", "importe=200", "ref=4321", "acepta+si",
                                                       "importe=200", "acepta"}
                                        << QStringList{"TARJETA 200.00 0.00", "EFECTIVO 150.00 200.00"} << "50.00"
                                        << true << "0.00" << QStringList{kFaltante};
    // 10 × 18.50 = 185, which leaves 165; 200 in cash then gives 35.00 of change. The script does
    // not choose a kind for the second payment, since the dialog is back on EFECTIVO after the
    // first.
    QTest::newRow("dólares parciales y efectivo")
        << "350" << "" << "" << "0" << false << QStringList{dolar1850}
        << QStringList{"tipo=DOLARES", "importe=10", "acepta+si", "importe=200", "acepta"}
        << QStringList{"DOLARES 185.00 185.00", "EFECTIVO 165.00 200.00"} << "35.00" << true << "0.00"
        << QStringList{kFaltante};
    // The first two payments leave 250 and 150, so the question comes twice. The last one covers
    // what is left and is the one that carries a real amount.
    QTest::newRow("tres pagos") << "350" << "" << "" << "0" << false << QStringList{}
                                << QStringList{"importe=100", "acepta+si", "tipo=TARJETA", "importe=100", "ref=1",
                                               "acepta+si", "importe=150", "acepta"}
                                << QStringList{"EFECTIVO 100.00 0.00", "TARJETA 100.00 0.00",
                                               "EFECTIVO 150.00 150.00"}
                                << "0.00" << true << "0.00" << QStringList{kFaltante, kFaltante};
    // Answering no to the question discards the payment just entered: the list stays empty and the
    // whole 350 is still to be paid.
    QTest::newRow("no agregar otro pago") << "350" << "" << "" << "0" << false << QStringList{}
                                          << QStringList{"importe=100", "acepta+no"} << QStringList{} << "0.00"
                                          << false << "350.00" << QStringList{kFaltante};
    // Cancelling does not empty the list. A caller has to look at bAceptar, since a payment in
    // PagosManager does not mean the sale was paid.
    QTest::newRow("cancelar conserva lo pagado")
        << "350" << "" << "" << "0" << false << QStringList{}
        << QStringList{"tipo=TARJETA", "importe=100", "ref=1", "acepta+si", "cancela"}
        << QStringList{"TARJETA 100.00 0.00"} << "0.00" << false << "250.00" << QStringList{kFaltante};

    // --- the checks
    QTest::newRow("sin importe") << "350" << "" << "" << "0" << false << QStringList{}
                                 << QStringList{"importe=0", "acepta"} << QStringList{} << "0.00" << false
                                 << "350.00" << QStringList{"Error: Introduce el importe."};
    // The field takes no sign, typed or pasted; an amount below zero that reaches the dialog
    // all the same is no payment (it would add to what is left and store a payment that takes
    // money out).
    QTest::newRow("importe negativo") << "350" << "" << "" << "0" << false << QStringList{}
                                             << QStringList{"fija=-100", "acepta"} << QStringList{} << "0.00"
                                             << false << "350.00" << QStringList{"Error: Introduce el importe."};
    // 5000 in cash for 350 would be an ordinary payment with change; the configured maximum of
    // 1000 refuses it before that.
    QTest::newRow("cantidad máxima") << "350" << "" << "" << "0" << false
                                     << QStringList{"ini:Config:CantidadMaxima=1000"}
                                     << QStringList{"importe=5000", "acepta"} << QStringList{} << "0.00" << false
                                     << "350.00"
                                     << QStringList{"Error: La cantidad del importe no puede ser mayor que la "
                                                    "Cantidad Máxima Permitida."};
    // A maximum that is no positive number (config.ini edited by hand) is the default one, as
    // in every other amount prompt: it never refuses every payment.
    QTest::newRow("cantidad máxima cero") << "350" << "" << "" << "0" << false
                                          << QStringList{"ini:Config:CantidadMaxima=0"}
                                          << QStringList{"importe=400", "acepta"}
                                          << QStringList{"EFECTIVO 350.00 400.00"} << "50.00" << true << "0.00"
                                          << QStringList{};
    QTest::newRow("cantidad máxima negativa") << "350" << "" << "" << "0" << false
                                              << QStringList{"ini:Config:CantidadMaxima=-5"}
                                              << QStringList{"importe=400", "acepta"}
                                              << QStringList{"EFECTIVO 350.00 400.00"} << "50.00" << true << "0.00"
                                              << QStringList{};
    // A card's excess would be cash handed out of a drawer the card never filled.
    QTest::newRow("tarjeta sobre lo que falta")
        << "100" << "" << "" << "0" << false << QStringList{}
        << QStringList{"tipo=TARJETA", "importe=150", "ref=1234", "acepta"} << QStringList{} << "0.00" << false
        << "100.00"
        << QStringList{"Error: Con este tipo de pago el importe pagado no puede ser mayor que el total."};
    // 100 would match the sale's total, but 40 are already paid. The card is compared with the 60
    // still owed and is refused.
    QTest::newRow("tarjeta sobre lo que falta tras efectivo")
        << "100" << "" << "" << "0" << false << QStringList{}
        << QStringList{"importe=40", "acepta+si", "tipo=TARJETA", "importe=100", "ref=1234", "acepta"}
        << QStringList{"EFECTIVO 40.00 0.00"} << "0.00" << false << "60.00"
        << QStringList{kFaltante, "Error: Con este tipo de pago el importe pagado no puede ser mayor que el total."};
    // Change comes out of the drawer: only cash, vouchers and dollars give it, the payments
    // whose change the cut and the drawer watcher count. A kind of any other mode (a cheque)
    // pays at most what is left, and exactly that is accepted.
    QTest::newRow("cheque sobre lo que falta")
        << "100" << "" << "" << "0" << false
        << QStringList{"INSERT INTO tipopago (clave, nombre, aplica, modo, abrircajon, referencia) "
                       "VALUES (90, 'CHEQUE', 'V', 'CHEQUE', 'S', 'N')"}
        << QStringList{"tipo=CHEQUE", "importe=150", "acepta"} << QStringList{} << "0.00" << false << "100.00"
        << QStringList{"Error: Con este tipo de pago el importe pagado no puede ser mayor que el total."};
    QTest::newRow("cheque por lo que falta")
        << "100" << "" << "" << "0" << false
        << QStringList{"INSERT INTO tipopago (clave, nombre, aplica, modo, abrircajon, referencia) "
                       "VALUES (90, 'CHEQUE', 'V', 'CHEQUE', 'S', 'N')"}
        << QStringList{"tipo=CHEQUE", "importe=100", "acepta"} << QStringList{"CHEQUE 100.00 100.00"} << "0.00"
        << true << "0.00" << QStringList{};
    // The proposed 350 is left as it is, so the reference is the one thing missing.
    QTest::newRow("tarjeta sin referencia")
        << "350" << "" << "" << "0" << false << QStringList{} << QStringList{"tipo=TARJETA", "acepta"}
        << QStringList{} << "0.00" << false << "350.00"
        << QStringList{"Error: Introduce los cuatro ultimos dígitos de la cuenta o tarjeta."};
    // Key 2 is TARJETA, and deleting its row takes away its right to pay discounted sales. The
    // message lists the kinds that still may, in alphabetical order and one per line, so a payment
    // kind added to the demo shop for sales may have to be added to this text.
    QTest::newRow("descuentos con un tipo que no los admite")
        << "350" << "" << "" << "50" << false << QStringList{"DELETE FROM descuentospago WHERE tipopago = 2"}
        << QStringList{"tipo=TARJETA", "importe=350", "ref=1111", "acepta"} << QStringList{} << "0.00" << false
        << "350.00"
        << QStringList{"Error: La venta contiene descuentos, se debe de pagar al menos $50.00\ncon los siguientes "
                       "tipos de pago:\nCREDITO\nDOLARES\nEFECTIVO\nMONEDERO ELECTRONICO\nNOTA DE CREDITO\n"
                       "SALDO A FAVOR\nVALES\n"};
    // Same shop as the row above. 300 on the card leave exactly the 50 of discounts, cash pays
    // them, and the sale is accepted.
    QTest::newRow("descuentos cubiertos por otro tipo")
        << "350" << "" << "" << "50" << false << QStringList{"DELETE FROM descuentospago WHERE tipopago = 2"}
        << QStringList{"tipo=TARJETA", "importe=300", "ref=1111", "acepta+si", "importe=50", "acepta"}
        << QStringList{"TARJETA 300.00 0.00", "EFECTIVO 50.00 50.00"} << "0.00" << true << "0.00"
        << QStringList{kFaltante};
    // At a rate of 0 the dollars would be worth nothing. The cashier is told to correct the rate,
    // and is not asked for another payment as with an amount that falls short.
    QTest::newRow("tipo de cambio cero")
        << "350" << "" << "" << "0" << false
        << QStringList{"UPDATE tipopago SET montominimo = 0 WHERE modo = 'DOLARES'"}
        << QStringList{"tipo=DOLARES", "importe=20", "acepta"} << QStringList{} << "0.00" << false << "350.00"
        << QStringList{QString::fromUtf8("Error: El tipo de cambio del dólar debe ser mayor que cero; corríjalo en "
                                         "el tipo de pago DOLARES.")};
    // 'X' is no operation the dialog asks for, so its list of kinds comes up empty. Accepting then
    // has to end in a message and leave the total as it was.
    QTest::newRow("sin tipos de pago") << "350" << "" << "" << "0" << false
                                       << QStringList{"UPDATE tipopago SET aplica = 'X'"} << QStringList{"acepta"}
                                       << QStringList{} << "0.00" << false << "350.00"
                                       << QStringList{"Error: No hay tipos de pago registrados para esta operación."};

    // --- credit
    QTest::newRow("crédito sin cliente") << "350" << "" << "" << "0" << false << QStringList{}
                                         << QStringList{"tipo=CREDITO", "acepta"} << QStringList{} << "0.00" << false
                                         << "350.00"
                                         << QStringList{"Error: Para este tipo de pago se requiere introducir un "
                                                        "cliente."};
    // Choosing CREDITO proposes the whole amount owed, so the script types none.
    QTest::newRow("crédito completo") << "350" << xochilt << "" << "0" << false << QStringList{}
                                      << QStringList{"tipo=CREDITO", "acepta"}
                                      << QStringList{"CREDITO 350.00 350.00"} << "0.00" << true << "0.00"
                                      << QStringList{};
    // Here montominimo is a true minimum: the credit of 350 is below 500.
    QTest::newRow("crédito bajo el mínimo")
        << "350" << xochilt << "" << "0" << false
        << QStringList{"UPDATE tipopago SET montominimo = 500 WHERE modo = 'CREDITO'"}
        << QStringList{"tipo=CREDITO", "acepta"} << QStringList{} << "0.00" << false << "350.00"
        << QStringList{"Error: Para este tipo de pago el importe mínimo es de: $500.00"};
    // This customer's limit is 800. Asking for 1000 is 200 too much; the row "crédito dentro del
    // límite" asks for exactly 800 and is accepted.
    QTest::newRow("crédito sobre el límite")
        << "1000" << rosa << "" << "0" << true << QStringList{} << QStringList{"tipo=CREDITO", "acepta"}
        << QStringList{} << "0.00" << false << "1000.00"
        << QStringList{"Error: El Cliente a sobrepasado su Límite de Crédito.\r\n\r\nFavor de Cubrir la cantidad de "
                       "$200.00 con otro método de pago."};
    // What the customer owes lowers the credit available. The account with status 'A' counts for
    // 300 − 100 = 200, the one with 'P' for nothing. That leaves 800 − 200 = 600, and 700 is 100
    // above it.
    QTest::newRow("crédito sobre lo disponible")
        << "700" << rosa << "" << "0" << true
        << QStringList{"INSERT INTO xcobrar (cliente, importe, pagado, estatus) VALUES ({cliente}, 300, 100, 'A')",
                       "INSERT INTO xcobrar (cliente, importe, pagado, estatus) VALUES ({cliente}, 900, 0, 'P')"}
        << QStringList{"tipo=CREDITO", "acepta"} << QStringList{} << "0.00" << false << "700.00"
        << QStringList{"Error: El Cliente a sobrepasado su Límite de Crédito.\r\n\r\nFavor de Cubrir la cantidad de "
                       "$100.00 con otro método de pago."};
    QTest::newRow("crédito dentro del límite") << "800" << rosa << "" << "0" << true << QStringList{}
                                               << QStringList{"tipo=CREDITO", "acepta"}
                                               << QStringList{"CREDITO 800.00 800.00"} << "0.00" << true << "0.00"
                                               << QStringList{};
    QTest::newRow("crédito mayor que el total")
        << "350" << xochilt << "" << "0" << false << QStringList{}
        << QStringList{"tipo=CREDITO", "importe=400", "acepta"} << QStringList{} << "0.00" << false << "350.00"
        << QStringList{"Error: Con este tipo de pago el importe pagado no puede ser mayor que el total."};
    // The 250 would cover what is left, yet credit cannot follow cash when the kind asks no down
    // payment. "crédito tras su enganche" plays the same steps with a down payment set, and they
    // pass.
    QTest::newRow("crédito tras efectivo")
        << "350" << xochilt << "" << "0" << false << QStringList{}
        << QStringList{"importe=100", "acepta+si", "tipo=CREDITO", "importe=250", "acepta"}
        << QStringList{"EFECTIVO 100.00 0.00"} << "0.00" << false << "250.00" << QStringList{kFaltante, kMezcla};
    // Refused at once with the message about mixing; the question about adding another payment
    // does not appear, as it would for cash.
    QTest::newRow("crédito por una parte") << "350" << xochilt << "" << "0" << false << QStringList{}
                                           << QStringList{"tipo=CREDITO", "importe=200", "acepta"} << QStringList{}
                                           << "0.00" << false << "350.00" << QStringList{kMezcla};

    // A kind that asks a down payment takes it in another kind first, then finances the rest.
    const QString enganche20 = QStringLiteral("UPDATE tipopago SET enganche = 20 WHERE modo = 'CREDITO'");
    // The 100 in cash are more than the 20 % asked, whether of the 350 (70) or of the 250 left
    // (50), so the rest goes on credit.
    QTest::newRow("crédito tras su enganche")
        << "350" << xochilt << "" << "0" << false << QStringList{enganche20}
        << QStringList{"importe=100", "acepta+si", "tipo=CREDITO", "importe=250", "acepta"}
        << QStringList{"EFECTIVO 100.00 0.00", "CREDITO 250.00 250.00"} << "0.00" << true << "0.00"
        << QStringList{kFaltante};
    // Nothing was paid before, so the down payment is 20 % of the full 350: 70.00.
    QTest::newRow("crédito sin su enganche")
        << "350" << xochilt << "" << "0" << false << QStringList{enganche20}
        << QStringList{"tipo=CREDITO", "acepta"} << QStringList{} << "0.00" << false << "350.00"
        << QStringList{"Error: Para este tipo de pago el enganche debe ser de al menos. Pague al menos: $70.00 con "
                       "otro tipo de pago."};
    // The percentage is taken of the 310 to be financed and not of the original 350: 310 × 20 % =
    // 62.00, and the 40 already paid do not reach it.
    QTest::newRow("crédito tras un enganche corto")
        << "350" << xochilt << "" << "0" << false << QStringList{enganche20}
        << QStringList{"importe=40", "acepta+si", "tipo=CREDITO", "importe=310", "acepta"}
        << QStringList{"EFECTIVO 40.00 0.00"} << "0.00" << false << "310.00"
        << QStringList{kFaltante, "Error: Para este tipo de pago el enganche debe ser de al menos. Pague al menos: "
                                  "$62.00 con otro tipo de pago."};
    // A down payment does not open the way to a partial credit: 200 of the 250 left is refused
    // like any other mix.
    QTest::newRow("crédito tras su enganche por una parte")
        << "350" << xochilt << "" << "0" << false << QStringList{enganche20}
        << QStringList{"importe=100", "acepta+si", "tipo=CREDITO", "importe=200", "acepta"}
        << QStringList{"EFECTIVO 100.00 0.00"} << "0.00" << false << "250.00" << QStringList{kFaltante, kMezcla};

    // --- balance in favour
    QTest::newRow("saldo sin cliente") << "350" << "" << "" << "0" << false << QStringList{}
                                       << QStringList{"tipo=SALDO A FAVOR", "importe=100", "acepta"} << QStringList{}
                                       << "0.00" << false << "350.00"
                                       << QStringList{"Error: Para este tipo de pago se requiere introducir un "
                                                      "cliente."};
    // 150 is below the total, so what refuses it is the balance of 100. The customer check has
    // already passed.
    QTest::newRow("saldo insuficiente")
        << "350" << xochilt << "" << "0" << false
        << QStringList{"UPDATE clientes SET saldoafavor = 100 WHERE clave = {cliente}"}
        << QStringList{"tipo=SALDO A FAVOR", "importe=150", "acepta"} << QStringList{} << "0.00" << false << "350.00"
        << QStringList{"Error: No cuenta con el Saldo a Favor suficiente para pagar el importe seleccionado."};
    // The proposed amount is the balance cut down to a half peso: 123.74 becomes 123.50. That
    // leaves 350 − 123.50 = 226.50, and 300 in cash give 73.50 of change.
    QTest::newRow("saldo en medios pesos y efectivo")
        << "350" << xochilt << "" << "0" << false
        << QStringList{"UPDATE clientes SET saldoafavor = 123.74 WHERE clave = {cliente}"}
        << QStringList{"tipo=SALDO A FAVOR", "acepta+si", "importe=300", "acepta"}
        << QStringList{"SALDO A FAVOR 123.50 0.00", "EFECTIVO 226.50 300.00"} << "73.50" << true << "0.00"
        << QStringList{kFaltante};
    // No change comes out of a balance: an amount above what is left to pay is refused.
    QTest::newRow("saldo mayor que el total")
        << "100" << xochilt << "" << "0" << false
        << QStringList{"UPDATE clientes SET saldoafavor = 500 WHERE clave = {cliente}"}
        << QStringList{"tipo=SALDO A FAVOR", "importe=200", "acepta"} << QStringList{} << "0.00" << false << "100.00"
        << QStringList{"Error: Con este tipo de pago el importe pagado no puede ser mayor que el total."};
    // The balance of 500 would allow 100, but 50 are left after the cash, and the limit is what is
    // left.
    QTest::newRow("saldo mayor que lo que resta")
        << "350" << xochilt << "" << "0" << false
        << QStringList{"UPDATE clientes SET saldoafavor = 500 WHERE clave = {cliente}"}
        << QStringList{"importe=300", "acepta+si", "tipo=SALDO A FAVOR", "importe=100", "acepta"}
        << QStringList{"EFECTIVO 300.00 0.00"} << "0.00" << false << "50.00"
        << QStringList{kFaltante, "Error: Con este tipo de pago el importe pagado no puede ser mayor que el total."};
    // A total of 494.248 is shown as 494.25. Typing the figure shown is 0.002 above the real total
    // and still counts as paying all of it: no error, nothing left and no change.
    QTest::newRow("saldo por el total mostrado")
        << "494.248" << xochilt << "" << "0" << false
        << QStringList{"UPDATE clientes SET saldoafavor = 1000 WHERE clave = {cliente}"}
        << QStringList{"tipo=SALDO A FAVOR", "importe=494.25", "acepta"} << QStringList{"SALDO A FAVOR 494.25 494.25"}
        << "0.00" << true << "0.00" << QStringList{};
    // The cut to half pesos does not apply when the balance covers the total: the proposal is the
    // full 80.25 and not 80.00.
    QTest::newRow("saldo exacto con centavos")
        << "80.25" << xochilt << "" << "0" << false
        << QStringList{"UPDATE clientes SET saldoafavor = 100 WHERE clave = {cliente}"}
        << QStringList{"tipo=SALDO A FAVOR", "acepta"} << QStringList{"SALDO A FAVOR 80.25 80.25"} << "0.00" << true
        << "0.00" << QStringList{};

    // --- electronic money
    QTest::newRow("monedero sin tarjeta")
        << "350" << "" << "" << "0" << false << QStringList{}
        << QStringList{"tipo=MONEDERO ELECTRONICO", "importe=10", "acepta"} << QStringList{} << "0.00" << false
        << "350.00"
        << QStringList{"Error: No cuenta con el Dinero Electrónico suficiente para pagar el importe seleccionado."};
    // Points pay peso for peso, cents included, and a card can be emptied completely.
    QTest::newRow("monedero 15.75") << "15.75" << "" << "TARJ0002" << "0" << false << QStringList{}
                                    << QStringList{"tipo=MONEDERO ELECTRONICO", "importe=15.75", "acepta"}
                                    << QStringList{"MONEDERO ELECTRONICO 15.75 15.75"} << "0.00" << true << "0.00"
                                    << QStringList{};
    // The card's 120 points would cover 50, so the message is the one about the total and not the
    // one about the points.
    QTest::newRow("monedero mayor que el total")
        << "10" << "" << "TARJ0001" << "0" << false << QStringList{}
        << QStringList{"tipo=MONEDERO ELECTRONICO", "importe=50", "acepta"} << QStringList{} << "0.00" << false
        << "10.00" << QStringList{"Error: Con este tipo de pago el importe pagado no puede ser mayor que el total."};
    // One cent above the 15.75 points on the card, and below the total, so that the points alone
    // decide.
    QTest::newRow("monedero mayor que los puntos")
        << "50" << "" << "TARJ0002" << "0" << false << QStringList{}
        << QStringList{"tipo=MONEDERO ELECTRONICO", "importe=15.76", "acepta"} << QStringList{} << "0.00" << false
        << "50.00"
        << QStringList{"Error: No cuenta con el Dinero Electrónico suficiente para pagar el importe seleccionado."};

    // --- credit notes
    QTest::newRow("nota por número y caja") << "150" << "" << "" << "0" << false << QStringList{notasPorCaja}
                                            << QStringList{"tipo=NOTA DE CREDITO", "nota=101", "caja=1", "acepta"}
                                            << QStringList{"NOTA DE CREDITO 150.00 0.00"} << "0.00" << true << "0.00"
                                            << QStringList{};
    // Note 101 exists at both registers, for 150 at register 1 and for 80 at register 2. Taking
    // off 80 shows that the register was part of the search: 350 − 80 = 270.
    QTest::newRow("nota de otra caja y efectivo")
        << "350" << "" << "" << "0" << false << QStringList{notasPorCaja}
        << QStringList{"tipo=NOTA DE CREDITO", "nota=101", "caja=2", "acepta+si", "importe=270", "acepta"}
        << QStringList{"NOTA DE CREDITO 80.00 0.00", "EFECTIVO 270.00 270.00"} << "0.00" << true << "0.00"
        << QStringList{kFaltante};
    // Note 103 exists, but at register 2. With numbering per register, asking for it at register 1
    // gets the same answer as a number that does not exist.
    QTest::newRow("nota en otra caja") << "350" << "" << "" << "0" << false << QStringList{notasPorCaja}
                                       << QStringList{"tipo=NOTA DE CREDITO", "nota=103", "caja=1", "acepta"}
                                       << QStringList{} << "0.00" << false << "350.00" << QStringList{notaValida};
    // init() stores note 102 with status 'U', a used note. It is refused with the same message as
    // an unknown one.
    QTest::newRow("nota usada") << "350" << "" << "" << "0" << false << QStringList{notasPorCaja}
                                << QStringList{"tipo=NOTA DE CREDITO", "nota=102", "caja=1", "acepta"}
                                << QStringList{} << "0.00" << false << "350.00" << QStringList{notaValida};
    QTest::newRow("nota desconocida") << "350" << "" << "" << "0" << false << QStringList{}
                                      << QStringList{"tipo=NOTA DE CREDITO", "nota=999", "acepta"} << QStringList{}
                                      << "0.00" << false << "350.00" << QStringList{notaValida};
    // The text begins with the number of a real note, 101. It is refused as a whole and not read
    // up to the first blank.
    QTest::newRow("nota con texto que no es número")
        << "350" << "" << "" << "0" << false << QStringList{}
        << QStringList{"tipo=NOTA DE CREDITO", "notatexto=101 OR 1=1", "acepta"} << QStringList{} << "0.00" << false
        << "350.00" << QStringList{notaValida};
    // Without the setting per register, 103 is found though the script never names its register 2.
    // Its 200 equal the total, so no question follows.
    QTest::newRow("nota global por número") << "200" << "" << "" << "0" << false << QStringList{}
                                            << QStringList{"tipo=NOTA DE CREDITO", "nota=103", "acepta"}
                                            << QStringList{"NOTA DE CREDITO 200.00 0.00"} << "0.00" << true << "0.00"
                                            << QStringList{};
    // The note comes in at its full value and gives no change, so 150 against a total of 100 is
    // refused, with a message of its own.
    QTest::newRow("nota mayor que el total")
        << "100" << "" << "" << "0" << false << QStringList{notasPorCaja}
        << QStringList{"tipo=NOTA DE CREDITO", "nota=101", "caja=1", "acepta"} << QStringList{} << "0.00" << false
        << "100.00"
        << QStringList{"Error: El importe de la nota de crédito no puede ser mayor al importe total a pagar"};
    // The repeat has to be noticed among the payments already entered: the dialog writes nothing,
    // so the database still shows the note as unused. The first 150 stay in the list and 200 are
    // left to pay.
    QTest::newRow("nota repetida")
        << "350" << "" << "" << "0" << false << QStringList{notasPorCaja}
        << QStringList{"tipo=NOTA DE CREDITO", "nota=101", "caja=1", "acepta+si", "tipo=NOTA DE CREDITO", "nota=101",
                       "caja=1", "acepta"}
        << QStringList{"NOTA DE CREDITO 150.00 0.00"} << "0.00" << false << "200.00"
        << QStringList{kFaltante, "Error: El número de nota de crédito especificado ya fue tomado en cuenta para el "
                                  "pago, no es posible duplicar."};
    // Numbered per cash register, the same number of another register is another note.
    QTest::newRow("nota del mismo número en otra caja")
        << "350" << "" << "" << "0" << false << QStringList{notasPorCaja}
        << QStringList{"tipo=NOTA DE CREDITO", "nota=101", "caja=1", "acepta+si", "tipo=NOTA DE CREDITO", "nota=101",
                       "caja=2", "acepta+si", "importe=120", "acepta"}
        << QStringList{"NOTA DE CREDITO 150.00 0.00", "NOTA DE CREDITO 80.00 0.00", "EFECTIVO 120.00 120.00"} << "0.00"
        << true << "0.00" << QStringList{kFaltante, kFaltante};
    // The counterpart of the row above: with the register also the same, it is the same note of
    // 80, and 350 − 80 = 270 stay to be paid.
    QTest::newRow("nota repetida en la misma caja")
        << "350" << "" << "" << "0" << false << QStringList{notasPorCaja}
        << QStringList{"tipo=NOTA DE CREDITO", "nota=101", "caja=2", "acepta+si", "tipo=NOTA DE CREDITO", "nota=101",
                       "caja=2", "acepta"}
        << QStringList{"NOTA DE CREDITO 80.00 0.00"} << "0.00" << false << "270.00"
        << QStringList{kFaltante, "Error: El número de nota de crédito especificado ya fue tomado en cuenta para el "
                                  "pago, no es posible duplicar."};
    QTest::newRow("nota repetida con efectivo elegido")
        << "350" << "" << "" << "0" << false << QStringList{notasPorCaja}
        << QStringList{"tipo=NOTA DE CREDITO", "nota=101", "caja=1", "acepta+si", "tipo=NOTA DE CREDITO", "nota=101",
                       "tipo=EFECTIVO", "importe=200", "acepta"}
        << QStringList{"NOTA DE CREDITO 150.00 0.00"} << "0.00" << false << "200.00"
        << QStringList{kFaltante, "Error: El número de nota de crédito especificado ya fue tomado en cuenta para el "
                                  "pago, no es posible duplicar."};
  }
  void pago()
  {
    QFETCH(QString, total);
    QFETCH(QString, cliente);
    QFETCH(QString, tarjeta);
    QFETCH(QString, descuentos);
    QFETCH(bool, limite);
    QFETCH(QStringList, preparacion);
    QFETCH(QStringList, guion);
    QFETCH(QStringList, pagos);
    QFETCH(QString, cambio);
    QFETCH(bool, aceptado);
    QFETCH(QString, restante);
    QFETCH(QStringList, mensajes);
    const int clave = cliente.isEmpty() ? 0 : Cliente(cliente);
    // Key 0 means "no customer". A name not found in the demo shop would otherwise turn a customer
    // row into a row without one.
    QVERIFY(cliente.isEmpty() || clave > 0);
    // Done before the dialog exists, so whatever it reads when it is built or opened is already
    // what the row asks for.
    Prepara(preparacion, clave);
    ModoVentas modo;

    TfrmPago d;
    d.sTipoOper = QStringLiteral("V");
    d.rTotal = Dinero(total);
    d.iCliente = clave;
    d.cveCard = tarjeta.isEmpty() ? 0 : Tarjeta(tarjeta);
    d.rDescuentos = Dinero(descuentos);
    d.bLimiteCred = limite;
    // A plain ticket: no invoice keys are asked, as for 'F', and no advance, as for a layaway 'R'.
    d.SetTipoComprobante(QStringLiteral("T"));
    const QString resta = Corre(d, guion);

    QCOMPARE(Mensajes(), mensajes);
    QCOMPARE(Pagos(d.PagosManager), pagos);
    QCOMPARE(d.bAceptar, aceptado);
    QCOMPARE(Texto(d.rCambio), cambio);
    QCOMPARE(resta, restante);
    // The invoice object gets the total and the payments when the dialog is accepted; factura()
    // checks that it stays empty when it is not. The total is compared unrounded.
    if (aceptado) {
      QCOMPARE(d.clsFactura()->ImporteTotal(), Dinero(total));
      QCOMPARE(Pagos(*d.clsFactura()->PagosManager()), pagos);
    }
  }

  // Every field of the payment each kind hands back.
  void camposDelPago_data()
  {
    QTest::addColumn<QStringList>("preparacion");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("guion");
    QTest::addColumn<QString>("esperado");
    // camposDelPago() builds the same text from the payment, so the two patterns have to be
    // changed together. "cajon" is 1 for a kind that opens the cash drawer.
    const QString base = QStringLiteral("clave=%1 sat=%2 modo=%3 cajon=%4 ref=%5");
    QTest::newRow("efectivo") << QStringList{} << "350" << QStringList{"acepta"}
                              << base.arg("1", "01", "CONTADO", "1", "") + " dolares=0.00 tc=0.00";
    QTest::newRow("tarjeta: referencia en mayúsculas")
        << QStringList{} << "350" << QStringList{"tipo=TARJETA", "ref=ab12", "acepta"}
        << base.arg("2", "04", "TARJETA", "0", "AB12") + " dolares=0.00 tc=0.00";
    // The payment covers 350 pesos, while Dolares() keeps all 20 dollars received and TipoCambio()
    // the rate they were taken at.
    QTest::newRow("dólares") << QStringList{"UPDATE tipopago SET montominimo = 18.50 WHERE modo = 'DOLARES'"} << "350"
                             << QStringList{"tipo=DOLARES", "importe=20", "acepta"}
                             << base.arg("4", "01", "DOLARES", "1", "") + " dolares=20.00 tc=18.50";
    // The note's key is not known beforehand, so the row carries the query for it in parentheses,
    // and the test replaces it with the result.
    QTest::newRow("nota de crédito")
        << QStringList{} << "200" << QStringList{"tipo=NOTA DE CREDITO", "nota=103", "acepta"}
        << base.arg("5", "17", "NOTA DE CREDITO", "0", "") + " dolares=0.00 tc=0.00 nota=103 cvenota=" +
               "(SELECT clave FROM notascredito WHERE numero = 103)";
  }
  void camposDelPago()
  {
    QFETCH(QStringList, preparacion);
    QFETCH(QString, total);
    QFETCH(QStringList, guion);
    QFETCH(QString, esperado);
    Prepara(preparacion, 0);
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Dinero(total);
    d.SetTipoComprobante(QStringLiteral("T"));
    Corre(d, guion);
    QVERIFY(d.bAceptar);
    // Checked before Items(0) is used, which needs a payment to be there.
    QCOMPARE(d.PagosManager.Count(), 1);
    const TPagoItem* p = d.PagosManager.Items(0);
    QString visto = QStringLiteral("clave=%1 sat=%2 modo=%3 cajon=%4 ref=%5 dolares=%6 tc=%7")
                        .arg(QString::number(p->Clave()), p->ClaveSat(), p->Modo(), p->AbrirCajon() ? "1" : "0",
                             p->Referencia(), Texto(p->Dolares()), Texto(p->TipoCambio()));
    QString espera = esperado;
    if (p->Modo() == PagoTypes::kModoNotaCredito) {
      visto += QStringLiteral(" nota=%1 cvenota=%2").arg(p->NumeroNotaCredito()).arg(p->CveNotaCredito());
      // Swaps the query for its result. sub points at "(", and mid(sub + 1, size − sub − 2) leaves
      // out that character and the closing ")". The query therefore has to be the last thing in
      // the expected text.
      const int sub = espera.indexOf(QStringLiteral("(SELECT"));
      espera = espera.left(sub) + testenv::scalar(Db(), espera.mid(sub + 1, espera.size() - sub - 2));
    }
    QCOMPARE(visto, espera);
    // Importe() is what the payment covers, so it equals the total in each row, also when the
    // dollars handed over were worth 370.
    QCOMPARE(p->Importe(), Dinero(total));
    QCOMPARE(p->Tag(), 0);
    QVERIFY(!d.clsFactura()->IsPagoCredito());
  }

  // The amount is taken to the cent, as the field shows it once left: thousandths typed or
  // pasted never make a payment of 0.00 nor a balance, credit or check of a figure nobody sees.
  // Each payment as "NOMBRE importe real conIntereses", to four decimals.
  void importeAlCentavo_data()
  {
    QTest::addColumn<QStringList>("preparacion");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QStringList>("guion");
    QTest::addColumn<QStringList>("pagos");
    QTest::addColumn<QStringList>("mensajes");
    const QString xochilt = QStringLiteral("XOCHILT CASAS CHAVEZ");
    const QStringList sinImporte{QStringLiteral("Error: Introduce el importe.")};
    // 0.004 is 0.00 once taken to the cent, so it gets the same message as an amount of zero.
    QTest::newRow("efectivo en milésimas") << QStringList{} << "" << QStringList{"importe=0.004", "acepta"}
                                           << QStringList{} << sinImporte;
    QTest::newRow("tarjeta en milésimas") << QStringList{} << ""
                                          << QStringList{"tipo=TARJETA", "importe=0.001", "ref=1", "acepta"}
                                          << QStringList{} << sinImporte;
    QTest::newRow("dólares en milésimas") << QStringList{} << "" << QStringList{"tipo=DOLARES", "importe=0.004", "acepta"}
                                          << QStringList{} << sinImporte;
    // Taken as typed, 100.004 would exceed the balance of 100. To the cent it is exactly the
    // balance and is accepted as a part of the 350, which brings the question about another
    // payment.
    QTest::newRow("saldo que se ve completo")
        << QStringList{"UPDATE clientes SET saldoafavor = 100 WHERE clave = {cliente}"} << xochilt
        << QStringList{"tipo=SALDO A FAVOR", "importe=100.004", "acepta+si"}
        << QStringList{"SALDO A FAVOR 100.0000 0.0000 0.0000"} << QStringList{kFaltante};
    // 350.004 becomes 350.00, so it is not above the total. The fourth figure is the amount with
    // interest, and it equals the credit because the plan carries none.
    QTest::newRow("crédito por el total") << QStringList{} << xochilt
                                          << QStringList{"tipo=CREDITO", "importe=350.004", "acepta"}
                                          << QStringList{"CREDITO 350.0000 350.0000 350.0000"} << QStringList{};
    // The opposite side: 349.996 becomes 350.00. Left as typed it would be a credit for a part of
    // the sale, which is refused.
    QTest::newRow("crédito que se ve por el total") << QStringList{} << xochilt
                                                    << QStringList{"tipo=CREDITO", "importe=349.996", "acepta"}
                                                    << QStringList{"CREDITO 350.0000 350.0000 350.0000"}
                                                    << QStringList{};
  }
  void importeAlCentavo()
  {
    QFETCH(QStringList, preparacion);
    QFETCH(QString, cliente);
    QFETCH(QStringList, guion);
    QFETCH(QStringList, pagos);
    QFETCH(QStringList, mensajes);
    const int clave = cliente.isEmpty() ? 0 : Cliente(cliente);
    Prepara(preparacion, clave);
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Currency(350);
    d.iCliente = clave;
    d.SetTipoComprobante(QStringLiteral("T"));
    Corre(d, guion);
    QCOMPARE(Mensajes(), mensajes);
    QStringList vistos;
    // Four decimals here, as Pagos() would hide thousandths that had stayed in a stored payment.
    for (const auto& p : d.PagosManager.List())
      vistos << QStringLiteral("%1 %2 %3 %4")
                    .arg(p->Nombre(), p->Importe().toSqlText(), p->ImporteReal().toSqlText(),
                         p->MontoConIntereses().toSqlText());
    QCOMPARE(vistos, pagos);
  }

  // A total with thousandths (a bulk line, a percentage) paid whole on credit: the credit is the
  // sale's total, not the total rounded to the cent, whether the amount shown is left as it is or
  // typed as shown.
  void creditoPorUnTotalConMilesimas_data()
  {
    QTest::addColumn<QStringList>("guion");
    QTest::newRow("importe propuesto") << QStringList{"tipo=CREDITO", "acepta"};
    // 1120.165 is shown as 1120.17. Typed back, that is 0.005 above the real total and must still
    // be understood as all of it.
    QTest::newRow("importe tecleado como se ve") << QStringList{"tipo=CREDITO", "importe=1120.17", "acepta"};
  }
  void creditoPorUnTotalConMilesimas()
  {
    QFETCH(QStringList, guion);
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Dinero(QStringLiteral("1120.165"));
    d.iCliente = Cliente(QStringLiteral("XOCHILT CASAS CHAVEZ"));
    d.SetTipoComprobante(QStringLiteral("T"));
    Corre(d, guion);
    QCOMPARE(Mensajes(), QStringList{});
    QCOMPARE(d.PagosManager.Count(), 1);
    // 1120.1650 and not 1120.1700: the stored credit is the sale's own total.
    QCOMPARE(d.PagosManager.List().front()->Importe().toSqlText(), QStringLiteral("1120.1650"));
  }

  // The credit plan as the dialog computes it and hands it on to the save.
  void planDeCreditoEnElDialogo_data()
  {
    QTest::addColumn<int>("pagos");       // tipopago.pagos of the CREDITO kind
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("pagosDelPago");
    QTest::addColumn<QString>("parcialidad");
    QTest::addColumn<QString>("ultimo");
    QTest::addColumn<int>("dias");        // last instalment after the base date
    // 1100 / 3 = 366.666…, cut to 366.66. The last instalment takes what the others leave: 1100 −
    // 2 × 366.66 = 366.68. With 30 days between instalments the third falls 90 days after the base
    // date.
    QTest::newRow("1100 en 3") << 3 << "1100" << 3 << "366.66" << "366.68" << 90;
    QTest::newRow("1000 en 3") << 3 << "1000" << 3 << "333.33" << "333.34" << 90;
    QTest::newRow("una sola") << 1 << "350.25" << 1 << "350.25" << "350.25" << 30;
    // A kind with 0 instalments is treated as one: the whole amount after 30 days.
    QTest::newRow("sin número de pagos") << 0 << "500" << 1 << "500.00" << "500.00" << 30;
  }
  void planDeCreditoEnElDialogo()
  {
    QFETCH(int, pagos);
    QFETCH(QString, total);
    QFETCH(int, pagosDelPago);
    QFETCH(QString, parcialidad);
    QFETCH(QString, ultimo);
    QFETCH(int, dias);
    Db().ExecuteDirect(QStringLiteral("UPDATE tipopago SET pagos = %1 WHERE modo = 'CREDITO'").arg(pagos));
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Dinero(total);
    d.iCliente = Cliente(QStringLiteral("XOCHILT CASAS CHAVEZ"));
    // A fixed base date keeps the expected dates independent of today: 1 March plus 30 days is
    // 31/03/2026.
    d.dteFecha = QDate(2026, 3, 1);
    d.SetTipoComprobante(QStringLiteral("N"));
    QString vistoUltimo, fechaUltimo;
    DialogTester::queueModal([&](QDialog&) {
      Elige(d, QStringLiteral("CREDITO"));
      // The credit groups stay hidden even with CREDITO chosen, but their fields are filled all
      // the same, and the last instalment is read from them below.
      QVERIFY(d.grpCredito->isHidden());
      QVERIFY(d.grpPagos->isHidden());
      vistoUltimo = d.txtUltimoPago->text();
      fechaUltimo = d.txtFUltimoPago->text();
      testenv::clic(d.btnAceptar);
    });
    ui::ExecModal(d);
    QVERIFY(d.bAceptar);
    QCOMPARE(Mensajes(), QStringList{});
    const TPagoItem* p = d.PagosManager.Items(0);
    QVERIFY(p);
    QCOMPARE(p->Modo(), PagoTypes::kModoCredito);
    QCOMPARE(p->Importe(), Dinero(total));
    QCOMPARE(p->Pagos(), pagosDelPago);
    QCOMPARE(p->Plazo(), 30);
    QCOMPARE(p->TipoPlazo(), 360);
    QCOMPARE(p->TipoInteres(), QStringLiteral("S"));
    QCOMPARE(p->FechaPrimerPago(), QStringLiteral("31/03/2026"));
    QCOMPARE(Texto(p->MontoParcialidades()), parcialidad);
    QCOMPARE(p->MontoConIntereses(), Dinero(total));
    // Works the last instalment out of the payment handed on, as the total with interest less the
    // instalments before it, and compares it with the same figure as the dialog shows it. For 1100
    // in 3 that is 1100 − 366.66 × 2 = 366.68.
    QCOMPARE(Texto(p->MontoConIntereses() - p->MontoParcialidades() * (p->Pagos() - 1)), ultimo);
    QCOMPARE(vistoUltimo, ultimo);
    QCOMPARE(fechaUltimo, ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDate(2026, 3, 1).addDays(dias)));
    QVERIFY(d.clsFactura()->IsPagoCredito());
  }

  void planDeCredito_data()
  {
    QTest::addColumn<QString>("monto");
    QTest::addColumn<int>("plazo");
    QTest::addColumn<int>("pagos");
    QTest::addColumn<QString>("interes");
    QTest::addColumn<int>("anio");
    QTest::addColumn<bool>("simple");
    QTest::addColumn<bool>("abajo");     // under the sales screen's round-down
    QTest::addColumn<QString>("intereses");
    QTest::addColumn<QString>("parcialidad");
    QTest::addColumn<QString>("ultimo");
    QTest::newRow("1100 en 3") << "1100" << 30 << 3 << "0" << 360 << true << true << "0.0000" << "366.66" << "366.68";
    // With 30-day instalments in a 360-day year the 2 % applies once per instalment: 1000 × 0.02 ×
    // 3 = 60. The 1060 make two instalments of 353.33 and a last one of 353.34.
    QTest::newRow("simple al 2 por ciento") << "1000" << 30 << 3 << "2" << 360 << true << false << "60.0000"
                                            << "353.33" << "353.34";
    // The same plan under round-down has to give the same figures, so the sales screen's rounding
    // does not change what a customer is charged.
    QTest::newRow("simple al 2 por ciento, redondeo abajo")
        << "1000" << 30 << 3 << "2" << 360 << true << true << "60.0000" << "353.33" << "353.34";
    // Compound: 1000 × 1.02³ = 1061.208. A third is 353.736, and the instalment is 353.73 even in
    // Nearest mode, so it is cut and not rounded. The last one takes the remainder with its
    // thousandths: 1061.208 − 707.46 = 353.748.
    QTest::newRow("compuesto al 2 por ciento") << "1000" << 30 << 3 << "2" << 360 << false << false << "61.2080"
                                               << "353.73" << "353.7480";
    // A year of 0 days gives a plan without interest, and the 1000 are simply divided in three;
    // the next row asks the same of compound interest.
    QTest::newRow("año de cero días") << "1000" << 30 << 3 << "2" << 0 << true << true << "0.0000" << "333.33"
                                      << "333.34";
    QTest::newRow("compuesto, año de cero días")
        << "1000" << 30 << 3 << "2" << 0 << false << true << "0.0000" << "333.33" << "333.34";
    // 0 instalments give the whole amount in one, as in the dialog's own plan.
    QTest::newRow("cero pagos") << "1000" << 30 << 0 << "0" << 360 << true << true << "0.0000" << "1000.00"
                                << "1000.00";
  }
  void planDeCredito()
  {
    QFETCH(QString, monto);
    QFETCH(int, plazo);
    QFETCH(int, pagos);
    QFETCH(QString, interes);
    QFETCH(int, anio);
    QFETCH(bool, simple);
    QFETCH(bool, abajo);
    QFETCH(QString, intereses);
    QFETCH(QString, parcialidad);
    QFETCH(QString, ultimo);
    // A named variable, so the row's mode is still in force during the calculation; a temporary
    // would put the old mode back at once.
    ModoVentas modo(abajo ? RoundingMode::Down : RoundingMode::Nearest);
    const Pago::TPlanCredito plan =
        Pago::CalculaPlanCredito(Dinero(monto), plazo, pagos, Dinero(interes), anio, simple, QDate(2026, 1, 10));
    QCOMPARE(ui::FormatCurr(QStringLiteral("0.0000"), plan.Intereses), intereses);
    QCOMPARE(plan.Total, Dinero(monto) + plan.Intereses);
    QCOMPARE(Texto(plan.Parcialidad), parcialidad);
    // Compared as amounts and not through Texto(), because the compound plan ends in 353.748 and
    // two decimals would hide its thousandths.
    QCOMPARE(plan.UltimoPago, Dinero(ultimo));
    // The first payment falls one term after the base date: 10 January plus 30 days is 9 February.
    QCOMPARE(plan.FechaPrimerPago, QDate(2026, 1, 10).addDays(plazo));
  }

  void saldoEnMediosPesos_data()
  {
    QTest::addColumn<QString>("saldo");
    QTest::addColumn<QString>("importe");   // the amount once the kind is chosen
    // Cut to the half peso below and not rounded to the nearest: 123.74 and 123.76 both give
    // 123.50, and 123.25 gives 123.00.
    QTest::newRow("123.74") << "123.74" << "123.50";
    QTest::newRow("123.76") << "123.76" << "123.50";
    QTest::newRow("123.25") << "123.25" << "123.00";
    QTest::newRow("123.50") << "123.50" << "123.50";
    // A balance under half a peso proposes nothing.
    QTest::newRow("0.30") << "0.30" << "0.00";
    // The proposal never goes above the 350 of the sale, however large the balance is.
    QTest::newRow("mayor que el total") << "900" << "350.00";
  }
  void saldoEnMediosPesos()
  {
    QFETCH(QString, saldo);
    QFETCH(QString, importe);
    const int cliente = Cliente(QStringLiteral("KARLA FUENTE NOLASCO"));
    db::TSql(Db(), QStringLiteral("UPDATE clientes SET saldoafavor = :s WHERE clave = :c"))
        .c(QStringLiteral("s"), Dinero(saldo))
        .p(QStringLiteral("c"), cliente)
        .Ejecuta();
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Currency(350);
    d.iCliente = cliente;
    QString visto, nombre, etiqueta, grupo;
    DialogTester::queueModal([&](QDialog&) {
      Elige(d, QStringLiteral("SALDO A FAVOR"));
      visto = d.txtImporte->text();
      // The group for balances and the one for loyalty cards are the same widgets. Here txtIdCard
      // holds the customer's name and lblTarjeta says "Cliente:"; with a card they hold its idcard
      // and "Tarjeta:", which vistaPorTipo() checks.
      nombre = d.txtIdCard->text();
      etiqueta = d.lblTarjeta->text();
      grupo = d.grpDE->title();
      QVERIFY(!d.grpDE->isHidden());
      d.reject();
    });
    ui::ExecModal(d);
    QCOMPARE(visto, importe);
    QCOMPARE(nombre, QStringLiteral("KARLA FUENTE NOLASCO"));
    QCOMPARE(etiqueta, QStringLiteral("Cliente:"));
    QCOMPARE(grupo, QStringLiteral("Saldo a Favor"));
  }

  // Each kind shows its own group; the dollar group converts as the cashier types.
  void vistaPorTipo()
  {
    Db().ExecuteDirect(QStringLiteral("UPDATE tipopago SET montominimo = 18.50 WHERE modo = 'DOLARES'"));
    db::TSql(Db(), QStringLiteral("UPDATE config SET notacredglobal = 'N'")).Ejecuta();
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Currency(350);
    d.cveCard = Tarjeta(QStringLiteral("TARJ0001"));
    DialogTester::queueModal([&](QDialog&) {
      d.activateWindow();
      // The focus is checked further down and focus changes have to reach the fields, which needs
      // the window to be active first.
      QVERIFY(QTest::qWaitForWindowActive(&d));
      QCOMPARE(d.windowTitle(), QStringLiteral("Pago"));
      QCOMPARE(d.cmbTipo->currentText(), QStringLiteral("EFECTIVO"));
      QCOMPARE(d.txtTotal->text(), QStringLiteral("350.00"));
      QCOMPARE(d.txtImporte->text(), QStringLiteral("350.00"));
      QVERIFY(d.txtReferencia->isHidden());
      QVERIFY(d.lstPagos->isHidden());
      QCOMPARE(d.focusWidget(), d.txtImporte);
      Elige(d, QStringLiteral("DOLARES"));
      QVERIFY(!d.grpDolar->isHidden());
      QVERIFY(d.grpNota->isHidden() && d.grpDE->isHidden());
      Reemplaza(d.txtImporte, QStringLiteral("20"));
      QCOMPARE(d.lblDolares->text(), QStringLiteral("20.00 Dolares"));
      // 20 × 18.50 = 370.00, shown while typing and before anything is accepted. It is the full
      // worth of the dollars, not limited to the 350 owed.
      QCOMPARE(d.lblPesos->text(), QStringLiteral("370.00 Pesos"));
      QCOMPARE(d.lblTipoCambio->text(), QStringLiteral("18.50"));
      Elige(d, QStringLiteral("NOTA DE CREDITO"));
      QVERIFY(!d.grpNota->isHidden() && d.grpDolar->isHidden());
      // A credit note brings its own amount, so the field is locked and shows 0.00 until a note
      // has been found.
      QVERIFY(!d.txtImporte->isEnabled());
      QCOMPARE(d.txtImporte->text(), QStringLiteral("0.00"));
      QVERIFY(!d.txtCaja->isHidden());
      // The register comes proposed as 1, so the other note with the number 101 is reached by
      // typing a 2.
      QCOMPARE(d.txtCaja->text(), QStringLiteral("1"));
      Reemplaza(d.txtNumeroNota, QStringLiteral("101"));
      Reemplaza(d.txtCaja, QStringLiteral("2"));
      // Leaving the cash-register field looks the note up.
      d.txtNumeroNota->setFocus();
      // 80.00 is the note of register 2; register 1 has a 101 for 150.
      QCOMPARE(d.txtImporteNota->text(), QStringLiteral("80.00"));
      // sNotaCred holds the note's key in the table and not the number typed, which two notes
      // share.
      QCOMPARE(d.sNotaCred, testenv::scalar(Db(), QStringLiteral("SELECT clave FROM notascredito WHERE numero = 101 "
                                                                 "AND caja = 2")));
      Elige(d, QStringLiteral("MONEDERO ELECTRONICO"));
      QVERIFY(!d.grpDE->isHidden() && d.grpNota->isHidden());
      QCOMPARE(d.grpDE->title(), QStringLiteral("Monedero Electrónico"));
      QCOMPARE(d.lblTarjeta->text(), QStringLiteral("Tarjeta:"));
      QCOMPARE(d.txtIdCard->text(), QStringLiteral("TARJ0001"));
      QCOMPARE(d.txtPuntos->text(), QStringLiteral("120.00"));
      // The amount stays: it is below the points.
      QCOMPARE(d.txtImporte->text(), QStringLiteral("80.00"));
      Elige(d, QStringLiteral("TARJETA"));
      QVERIFY(!d.txtReferencia->isHidden());
      QVERIFY(d.grpDE->isHidden());
      d.reject();
    });
    ui::ExecModal(d);
    QVERIFY(!d.bAceptar);
  }

  void listaDePagos()
  {
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Currency(350);
    QStringList filas;
    int ancho = 0;
    DialogTester::queueModal([&](QDialog&) {
      Paso(d, QStringLiteral("importe=100.5"));
      Paso(d, QStringLiteral("acepta+si"));
      QVERIFY(!d.lstPagos->isHidden());
      // Measured after the first payment, once the list of payments is showing, and checked when
      // the dialog has closed.
      ancho = d.width();
      for (int i = 0; i < d.lstPagos->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* f = d.lstPagos->topLevelItem(i);
        filas << f->text(0) + QLatin1Char('|') + f->text(1) + QLatin1Char('|') + f->text(2);
      }
      QCOMPARE(d.txtTotal->text(), QStringLiteral("249.50"));
      QCOMPARE(d.txtImporte->text(), QStringLiteral("249.50"));
      QCOMPARE(d.cmbTipo->currentText(), QStringLiteral("EFECTIVO"));
      QCOMPARE(d.lstPagos->currentItem(), d.lstPagos->topLevelItem(0));
      d.reject();
    });
    ui::ExecModal(d);
    QCOMPARE(filas, QStringList{"EFECTIVO|100.50|"});
    QVERIFY(ancho >= 650);
  }

  // Presets and a dialog that cannot be cancelled.
  void tipoPreestablecidoYNoCancelable()
  {
    TfrmPago d;
    d.rTotal = Currency(100);
    // 2 is the key of TARJETA. It is set before the dialog opens, which then starts on that kind
    // with its reference field showing.
    d.setTipoPago(2);
    d.SetCancelable(false);
    // Starts as true, so the check at the end also fails if the handler never gets as far as
    // pressing Esc.
    bool cerrado = true;
    DialogTester::queueModal([&](QDialog&) {
      QCOMPARE(d.cmbTipo->currentText(), QStringLiteral("TARJETA"));
      QVERIFY(!d.txtReferencia->isHidden());
      QVERIFY(!d.btnCancelar->isEnabled());
      // Esc closes a QDialog unless the dialog prevents it. A dialog that cannot be cancelled has
      // to stay open, and the steps below show that paying still closes it.
      QTest::keyClick(d.txtImporte, Qt::Key_Escape);
      cerrado = !d.isVisible();
      Paso(d, QStringLiteral("ref=9"));
      Paso(d, QStringLiteral("acepta"));
    });
    ui::ExecModal(d);
    QVERIFY(!cerrado);
    QVERIFY(d.bAceptar);
    QCOMPARE(Pagos(d.PagosManager), QStringList{"TARJETA 100.00 100.00"});
  }

  void compras()
  {
    TfrmPago d;
    d.sTipoOper = QStringLiteral("C");
    d.rTotal = Currency(350);
    d.SetTipoComprobante(QString());
    QStringList tipos;
    DialogTester::queueModal([&](QDialog&) {
      for (int i = 0; i < d.cmbTipo->count(); ++i) tipos << d.cmbTipo->itemText(i);
      QCOMPARE(d.cmbTipo->currentText(), QStringLiteral("EFECTIVO"));
      // An amount of 0 is no error in a purchase: it only falls short.
      Paso(d, QStringLiteral("importe=0"));
      // Answered with no, so the payment of 0 is not stored and all 350 remain for the credit that
      // follows.
      Paso(d, QStringLiteral("acepta+no"));
      // A purchase on credit needs no customer.
      Paso(d, QStringLiteral("tipo=CREDITO"));
      Paso(d, QStringLiteral("importe=350"));
      Paso(d, QStringLiteral("acepta"));
    });
    ui::ExecModal(d);
    // The list comes in alphabetical order, yet the dialog opens on EFECTIVO, its second entry:
    // the kind proposed is not just the first one.
    QCOMPARE(tipos, (QStringList{"CREDITO", "EFECTIVO", "TARJETA"}));
    QCOMPARE(Mensajes(), QStringList{kFaltante});
    QVERIFY(d.bAceptar);
    QCOMPARE(Pagos(d.PagosManager), QStringList{"CREDITO 350.00 350.00"});
    QVERIFY(d.clsFactura()->IsPagoCredito());
  }

  void apartado()
  {
    // The demo shop asks a 20 % advance on layaways.
    TfrmPago d;
    d.rTotal = Currency(350);
    d.iCliente = Cliente(QStringLiteral("XOCHILT CASAS CHAVEZ"));
    d.SetTipoComprobante(QStringLiteral("R"));
    QStringList tipos;
    QString autoriza;
    DialogTester::queueModal([&](QDialog&) {
      for (int i = 0; i < d.cmbTipo->count(); ++i) tipos << d.cmbTipo->itemText(i);
      Paso(d, QStringLiteral("importe=0"));
      // Queued from inside the running handler and before "acepta": the message about the advance
      // is followed by an authorisation window, and that window has to find its handler waiting.
      // Rejecting it leaves the payment dialog open with nothing stored.
      DialogTester::queueModal([&](QDialog& a) {
        autoriza = a.objectName();
        a.reject();
      });
      Paso(d, QStringLiteral("acepta"));
      QVERIFY(d.isVisible());
      QCOMPARE(d.PagosManager.Count(), 0);
      // An advance of at least 20 % is one payment and ends the layaway's payment.
      Paso(d, QStringLiteral("importe=100"));
      Paso(d, QStringLiteral("acepta"));
    });
    ui::ExecModal(d);
    // CREDITO is offered for sales and purchases but not for a layaway, even with a customer set.
    QVERIFY(!tipos.contains(QStringLiteral("CREDITO")));
    QVERIFY(tipos.contains(QStringLiteral("EFECTIVO")));
    // 20 % of 350 is 70.00.
    QCOMPARE(Mensajes(), QStringList{"Error: El apartado requiere un anticipo forzoso. Pague al menos: $70.00."});
    QCOMPARE(autoriza, QStringLiteral("frmAutoriza"));
    QVERIFY(d.bAceptar);
    // 100 of 350 is accepted without the question about another payment, as a layaway takes one
    // payment and leaves the rest owed. The real amount is 0.00, as in other cash payments that
    // leave something to pay.
    QCOMPARE(Pagos(d.PagosManager), QStringList{"EFECTIVO 100.00 0.00"});
    QCOMPARE(d.rCambio, Currency());
  }

  // A layaway paid in dollars: the advance is compared in pesos, the payment is the pesos the
  // dollars cover (at most what is owed) with the dollars received, the excess is change.
  void apartadoEnDolares_data()
  {
    QTest::addColumn<QString>("dolares");
    QTest::addColumn<QString>("pago");       // "importe real dolares tipo de cambio", "" none
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QStringList>("mensajes");
    // 20 % of 348 is 69.60.
    const QStringList anticipo{"Error: El apartado requiere un anticipo forzoso. Pague al menos: $69.60."};
    // 10 × 17.50 = 175.00 pesos, above the 69.60 asked. The figure 10 is below it, so the row
    // passes just when pesos are compared.
    QTest::newRow("10 dólares cubren el anticipo") << "10" << "175.00 175.00 10.00 17.50" << "0.00" << QStringList{};
    // 30 × 17.50 = 525.00. The payment stops at the 348 owed, the other 177.00 are change, and the
    // field for dollars keeps all 30.
    QTest::newRow("30 dólares con cambio") << "30" << "348.00 348.00 30.00 17.50" << "177.00" << QStringList{};
    // 70 × 17.50 = 1225.00, less 348 gives 877.00: the change may be larger than the amount owed.
    QTest::newRow("70 dólares con cambio") << "70" << "348.00 348.00 70.00 17.50" << "877.00" << QStringList{};
    // 3 × 17.50 = 52.50, below 69.60. The message comes first and then the authorisation window.
    QTest::newRow("3 dólares piden autorización") << "3" << "" << "0.00" << anticipo;
  }
  void apartadoEnDolares()
  {
    QFETCH(QString, dolares);
    QFETCH(QString, pago);
    QFETCH(QString, cambio);
    QFETCH(QStringList, mensajes);
    Db().ExecuteDirect(QStringLiteral("UPDATE tipopago SET montominimo = 17.50 WHERE modo = 'DOLARES'"));
    TfrmPago d;
    d.rTotal = Dinero(QStringLiteral("348"));
    d.iCliente = Cliente(QStringLiteral("XOCHILT CASAS CHAVEZ"));
    d.SetTipoComprobante(QStringLiteral("R"));
    DialogTester::queueModal([&](QDialog&) {
      Paso(d, QStringLiteral("tipo=DOLARES"));
      Paso(d, QStringLiteral("importe=") + dolares);
      // Just the row that falls short opens the authorisation window. A handler queued in the
      // others would still be pending at the end, and cleanup() would fail.
      if (!mensajes.isEmpty()) DialogTester::queueModal([](QDialog& a) { a.reject(); });
      Paso(d, QStringLiteral("acepta"));
      if (d.isVisible()) d.reject();
    });
    ui::ExecModal(d);
    QCOMPARE(Mensajes(), mensajes);
    QCOMPARE(d.bAceptar, !pago.isEmpty());
    QString visto;
    // visto stays empty when no payment was taken, which matches the empty text of that row.
    if (d.PagosManager.Count() == 1) {
      const TPagoItem* p = d.PagosManager.Items(0);
      visto = QStringLiteral("%1 %2 %3 %4").arg(Texto(p->Importe()), Texto(p->ImporteReal()), Texto(p->Dolares()),
                                                Texto(p->TipoCambio()));
    }
    QCOMPARE(visto, pago);
    QCOMPARE(Texto(d.rCambio), cambio);
  }

  // Dollars whose pesos are beyond any amount (a code scanned into the field): the pesos are
  // not shown while typing, and "Aceptar" tells why nothing is taken; the dialog stays open.
  void dolaresQueNoCaben_data()
  {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QStringList>("mensajes");
    // A sale checks the configured maximum and stops there. The layaway in the next row gets a
    // different message, under the application's title and not under "Error".
    QTest::newRow("venta") << "T"
                           << QStringList{"Error: La cantidad del importe no puede ser mayor que la Cantidad Máxima "
                                          "Permitida."};
    QTest::newRow("apartado") << "R"
                              << QStringList{ui::ApplicationTitle() +
                                             ": El importe excede el máximo que se puede manejar."};
  }
  void dolaresQueNoCaben()
  {
    QFETCH(QString, comprobante);
    QFETCH(QStringList, mensajes);
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Currency(350);
    d.iCliente = Cliente(QStringLiteral("XOCHILT CASAS CHAVEZ"));
    d.SetTipoComprobante(comprobante);
    QString pesos;
    bool abierto = false;
    DialogTester::queueModal([&](QDialog&) {
      Paso(d, QStringLiteral("tipo=DOLARES"));
      // At the shop's rate of 17.50 this would be 1,575,000,000,000,000 pesos, so the label for
      // pesos has to be empty and not show a wrong figure.
      Paso(d, QStringLiteral("importe=90000000000000"));
      pesos = d.lblPesos->text();
      Paso(d, QStringLiteral("acepta"));
      // Noted before reject() closes the dialog, to show that accepting did not.
      abierto = d.isVisible();
      d.reject();
    });
    ui::ExecModal(d);
    QCOMPARE(pesos, QString());
    QCOMPARE(Mensajes(), mensajes);
    QVERIFY(abierto);
    QCOMPARE(d.PagosManager.Count(), 0);
    QCOMPARE(d.txtTotal->Valor(), Currency(350));
  }

  // Dollars at a rate with four decimals are worth whole cents: the pesos shown, the payment,
  // what is left to pay and the change come from the same rounded pesos.
  void dolaresAlCentavo_data()
  {
    QTest::addColumn<QString>("comprobante");
    QTest::addColumn<QStringList>("guion");
    QTest::addColumn<QString>("pesos");      // lblPesos after the dollars were typed
    QTest::addColumn<QStringList>("pagos");  // "importe importe-real" of each payment
    QTest::addColumn<QString>("cambio");
    // 20 × 18.4567 = 369.134, 10 × 18.4567 = 184.567, 30 × 18.4567 = 553.701
    QTest::newRow("con cambio") << "T" << QStringList{"tipo=DOLARES", "importe=20", "acepta"} << "369.13 Pesos"
                                << QStringList{"350.0000 350.0000"} << "19.1300";
    // 184.567 is taken as 184.57. From there on the sums use the rounded figure: 350 − 184.57 =
    // 165.43, and 200 − 165.43 = 34.57. The empty column means the label is not compared in this
    // row.
    QTest::newRow("parciales y efectivo")
        << "T" << QStringList{"tipo=DOLARES", "importe=10", "acepta+si", "importe=200", "acepta"} << ""
        << QStringList{"184.5700 184.5700", "165.4300 200.0000"} << "34.5700";
    // Dollars are taken in cents: the pesos shown are those of the dollars taken.
    // 10.56 × 18.4567 = 194.9028 (10.555 × 18.4567 = 194.8105)
    QTest::newRow("dólares con más de dos decimales")
        << "T" << QStringList{"tipo=DOLARES", "importe=10.555", "acepta+si", "importe=200", "acepta"} << "194.90 Pesos"
        << QStringList{"194.9000 194.9000", "155.1000 200.0000"} << "44.9000";
    // 553.701 is taken as 553.70; less the 348 owed, 205.70 are change.
    QTest::newRow("apartado con cambio") << "R" << QStringList{"tipo=DOLARES", "importe=30", "acepta"} << "553.70 Pesos"
                                         << QStringList{"348.0000 348.0000"} << "205.7000";
  }
  void dolaresAlCentavo()
  {
    QFETCH(QString, comprobante);
    QFETCH(QStringList, guion);
    QFETCH(QString, pesos);
    QFETCH(QStringList, pagos);
    QFETCH(QString, cambio);
    Db().ExecuteDirect(QStringLiteral("UPDATE tipopago SET montominimo = 18.4567 WHERE modo = 'DOLARES'"));
    // Without a forced advance the layaway row depends on the rounding alone.
    Db().ExecuteDirect(QStringLiteral("UPDATE config SET anticipo = 0"));
    ModoVentas modo;
    TfrmPago d;
    d.sTipoOper = QStringLiteral("V");
    d.rTotal = Currency(comprobante == QStringLiteral("R") ? 348 : 350);
    d.iCliente = Cliente(QStringLiteral("XOCHILT CASAS CHAVEZ"));
    d.SetTipoComprobante(comprobante);
    QString visto;
    DialogTester::queueModal([&](QDialog&) {
      for (const QString& paso : guion) {
        if (!d.isVisible()) break;
        Paso(d, paso);
        // Keeps the label after the first amount typed, which is the one in dollars; a later
        // "importe" step is cash and must not replace it.
        if (paso.startsWith(QStringLiteral("importe=")) && visto.isEmpty()) visto = d.lblPesos->text();
      }
      if (d.isVisible()) d.reject();
    });
    ui::ExecModal(d);
    if (!pesos.isEmpty()) QCOMPARE(visto, pesos);
    QVERIFY(d.bAceptar);
    QStringList hechos;
    for (const auto& p : d.PagosManager.List())
      hechos << p->Importe().toSqlText() + QLatin1Char(' ') + p->ImporteReal().toSqlText();
    QCOMPARE(hechos, pagos);
    QCOMPARE(d.rCambio.toSqlText(), cambio);
  }

  // The dollar's rate changed at another workstation while the dialog stood open: the dollars
  // are not taken at the rate the dialog read, the cashier sees the new one and accepts again.
  void tipoDeCambioCambiado()
  {
    Db().ExecuteDirect(QStringLiteral("UPDATE tipopago SET montominimo = 18.50 WHERE modo = 'DOLARES'"));
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Currency(350);
    d.SetTipoComprobante(QStringLiteral("T"));
    QString pesos, tipoCambio;
    DialogTester::queueModal([&](QDialog&) {
      d.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      Paso(d, QStringLiteral("tipo=DOLARES"));
      Paso(d, QStringLiteral("importe=20"));
      QCOMPARE(d.lblPesos->text(), QStringLiteral("370.00 Pesos"));
      // From 18.50 to 17.00 turns the 20 dollars from 370 pesos, enough for the sale, into 340,
      // which is not.
      Db().ExecuteDirect(QStringLiteral("UPDATE tipopago SET montominimo = 17.00 WHERE modo = 'DOLARES'"));
      Paso(d, QStringLiteral("acepta"));
      QVERIFY(d.isVisible());
      QCOMPARE(d.PagosManager.Count(), 0);
      pesos = d.lblPesos->text();
      tipoCambio = d.lblTipoCambio->text();
      QCOMPARE(QApplication::focusWidget(), d.txtImporte);
      // The second try goes ahead at the new rate. 340 leave 10 to pay, so this time the question
      // about another payment comes and needs its answer.
      Paso(d, QStringLiteral("acepta+si"));
      if (d.isVisible()) d.reject();
    });
    ui::ExecModal(d);
    QCOMPARE(pesos, QStringLiteral("340.00 Pesos"));
    QCOMPARE(tipoCambio, QStringLiteral("17.00"));
    QCOMPARE(Mensajes(), (QStringList{QString::fromUtf8("Error: El tipo de cambio del dólar cambió a $17.00 mientras se "
                                                         "cobraba; revise el importe."),
                                      kFaltante}));
    QCOMPARE(d.PagosManager.Count(), 1);
    const TPagoItem* p = d.PagosManager.Items(0);
    // The payment holds the new rate and its pesos, 20 × 17.00 = 340.00; nothing of the 18.50 the
    // dialog started with remains.
    QCOMPARE(Texto(p->Importe()), QStringLiteral("340.00"));
    QCOMPARE(Texto(p->Dolares()), QStringLiteral("20.00"));
    QCOMPARE(Texto(p->TipoCambio()), QStringLiteral("17.00"));
  }

  // A layaway takes one payment of at most what is owed; cash or vouchers above it are change,
  // as the dollars' excess is: what the customer handed over is the payment plus the change.
  void apartadoConCambio_data()
  {
    QTest::addColumn<QStringList>("guion");
    QTest::addColumn<QStringList>("pagos");
    QTest::addColumn<QString>("cambio");
    // 500 − 348 = 152.00. The payment covers the 348 and keeps the 500 received, so payment plus
    // change is what was handed over.
    QTest::newRow("efectivo sobre el total") << QStringList{"importe=500", "acepta"}
                                             << QStringList{"EFECTIVO 348.00 500.00"} << "152.00";
    // Five cents of change must come out whole, also under round-down.
    QTest::newRow("efectivo con centavos") << QStringList{"importe=348.05", "acepta"}
                                           << QStringList{"EFECTIVO 348.00 348.05"} << "0.05";
    QTest::newRow("vales sobre el total") << QStringList{"tipo=VALES", "importe=400", "ref=V9", "acepta"}
                                          << QStringList{"VALES 348.00 400.00"} << "52.00";
    QTest::newRow("efectivo exacto") << QStringList{"importe=348", "acepta"} << QStringList{"EFECTIVO 348.00 348.00"}
                                     << "0.00";
    // Above the 20 % advance, 69.60 of 348, and below the total: accepted as the single payment,
    // with no change.
    QTest::newRow("anticipo") << QStringList{"importe=100", "acepta"} << QStringList{"EFECTIVO 100.00 0.00"}
                              << "0.00";
    // A card gives no change, so nothing is taken, and the empty list also tells the test to
    // expect the error message.
    QTest::newRow("tarjeta sobre el total")
        << QStringList{"tipo=TARJETA", "importe=400", "ref=1234", "acepta"} << QStringList{} << "0.00";
  }
  void apartadoConCambio()
  {
    QFETCH(QStringList, guion);
    QFETCH(QStringList, pagos);
    QFETCH(QString, cambio);
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Currency(348);
    d.iCliente = Cliente(QStringLiteral("XOCHILT CASAS CHAVEZ"));
    d.SetTipoComprobante(QStringLiteral("R"));
    Corre(d, guion);
    QCOMPARE(Texto(d.rCambio), cambio);
    QCOMPARE(Pagos(d.PagosManager), pagos);
    QCOMPARE(d.bAceptar, !pagos.isEmpty());
    if (pagos.isEmpty())
      QCOMPARE(Mensajes(),
               QStringList{"Error: Con este tipo de pago el importe pagado no puede ser mayor que el total."});
    else
      QCOMPARE(Mensajes(), QStringList{});
  }

  // Without a forced advance a layaway may be accepted with no payment at all.
  void apartadoSinAnticipo()
  {
    Db().ExecuteDirect(QStringLiteral("UPDATE config SET anticipo = 0"));
    TfrmPago d;
    d.rTotal = Currency(350);
    d.iCliente = Cliente(QStringLiteral("XOCHILT CASAS CHAVEZ"));
    d.SetTipoComprobante(QStringLiteral("R"));
    // No handler is queued for an authorisation window, and cleanup() and the checks below make
    // sure that no message appears.
    Corre(d, {QStringLiteral("importe=0"), QStringLiteral("acepta")});
    QVERIFY(d.bAceptar);
    QCOMPARE(d.PagosManager.Count(), 0);
    QCOMPARE(Mensajes(), QStringList{});
    QCOMPARE(d.rCambio, Currency());
  }

  // An invoice asks its keys once paid; cancelling them keeps the cashier in the payment
  // dialog with the payments entered, and "Aceptar" asks them again.
  void factura_data()
  {
    // "ok" accepts the invoice-keys window and "cancela" rejects it. An "ok" has to come last,
    // because it closes the payment dialog and the loop would go on with steps for a closed
    // window.
    QTest::addColumn<QStringList>("llaves");   // how each invoice-keys dialog ends, in order
    QTest::addColumn<bool>("cancelaPago");     // then the payment dialog is cancelled
    QTest::addColumn<bool>("aceptado");
    QTest::addColumn<QString>("usoCfdi");
    QTest::newRow("llaves aceptadas") << QStringList{"ok"} << false << true << "G03";
    QTest::newRow("llaves canceladas y luego aceptadas") << QStringList{"cancela", "ok"} << false << true << "G03";
    QTest::newRow("llaves canceladas y pago cancelado") << QStringList{"cancela"} << true << false << "";
  }
  void factura()
  {
    QFETCH(QStringList, llaves);
    QFETCH(bool, cancelaPago);
    QFETCH(bool, aceptado);
    QFETCH(QString, usoCfdi);
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Dinero(QStringLiteral("350"));
    d.iCliente = Cliente(QStringLiteral("XOCHILT CASAS CHAVEZ"));
    d.SetTipoComprobante(QStringLiteral("F"));
    QStringList formas;
    QList<bool> abiertoTrasLlaves;
    QStringList pagosTrasCancelar;
    DialogTester::queueModal([&](QDialog&) {
      Paso(d, QStringLiteral("tipo=TARJETA"));
      Paso(d, QStringLiteral("importe=100"));
      Paso(d, QStringLiteral("ref=1234"));
      Paso(d, QStringLiteral("acepta+si"));
      for (int i = 0; i < llaves.size(); ++i) {
        const QString fin = llaves.at(i);
        // A new handler for each pass, since each "acepta" on a fully paid invoice opens the
        // window once. fin is captured by value, so the handler keeps the ending of its own pass.
        // The proposed payment form is read before the window closes.
        DialogTester::queueModal([&formas, fin](QDialog& dlg) {
          auto& s = static_cast<Sat::Factura::TfrmPagoSat&>(dlg);
          formas << s.txtClaveFormaPago->text();
          if (fin == QLatin1String("ok")) testenv::clic(s.btnAceptar);
          else s.reject();
        });
        // The cash is typed in the first pass alone. After cancelled keys the payments are still
        // there and nothing is left to pay, so "acepta" goes straight to the keys again.
        if (i == 0) Paso(d, QStringLiteral("importe=300"));
        Paso(d, QStringLiteral("acepta"));
        abiertoTrasLlaves << d.isVisible();
        // Filled just when the keys were cancelled and the dialog stayed open, to show that the
        // payments survive it.
        if (d.isVisible()) pagosTrasCancelar = Pagos(d.PagosManager);
      }
      if (cancelaPago && d.isVisible()) Paso(d, QStringLiteral("cancela"));
    });
    ui::ExecModal(d);
    QCOMPARE(d.bAceptar, aceptado);
    // The largest payment proposes the payment form: the cash.
    QCOMPARE(formas, QStringList(llaves.size(), QStringLiteral("01")));
    // The payment dialog stays open after cancelled keys and closes after accepted ones.
    for (int i = 0; i < llaves.size(); ++i) QCOMPARE(abiertoTrasLlaves.at(i), llaves.at(i) != QLatin1String("ok"));
    const QStringList pagos{"TARJETA 100.00 0.00", "EFECTIVO 250.00 300.00"};
    QCOMPARE(Pagos(d.PagosManager), pagos);
    if (llaves.contains(QStringLiteral("cancela"))) QCOMPARE(pagosTrasCancelar, pagos);
    // 100 on the card leave 250, and 300 in cash give 50.00. The figure is there even in the row
    // that ends cancelled, so the change alone does not tell that a sale was paid.
    QCOMPARE(Texto(d.rCambio), QStringLiteral("50.00"));
    QCOMPARE(d.clsFactura()->ClaveUsoCFDI(), usoCfdi);
    if (aceptado) {
      QCOMPARE(d.clsFactura()->ClaveFormaPago(), QStringLiteral("01"));
      QCOMPARE(d.clsFactura()->ImporteTotal(), Currency(350));
      QCOMPARE(Pagos(*d.clsFactura()->PagosManager()), pagos);
      QVERIFY(!d.clsFactura()->IsPagoCredito());
    } else {
      // With the payment cancelled the invoice object holds neither payments nor total, although
      // the dialog's own PagosManager still has both payments.
      QCOMPARE(d.clsFactura()->PagosManager()->Count(), 0);
      QCOMPARE(d.clsFactura()->ImporteTotal(), Currency());
    }
    QCOMPARE(Mensajes(), QStringList{kFaltante});
  }

  // A cashier without a mouse: the kind by its mnemonic and first letter, the reference by
  // Shift+Tab, the amount by its mnemonic, Enter accepts, and the payment list and both buttons
  // are reached with Tab; Esc closes without a payment accepted, from any field.
  void soloTeclado_data()
  {
    QTest::addColumn<bool>("cierraConEsc");
    QTest::newRow("paga") << false;
    QTest::newRow("escape") << true;
  }
  void soloTeclado()
  {
    QFETCH(bool, cierraConEsc);
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Currency(350);
    // Sends the key to whichever widget has the focus and not to a chosen field, so a wrong tab
    // order or a lost focus shows up as text in the wrong place.
    auto tecla = [](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
      QWidget* foco = QApplication::focusWidget();
      QVERIFY(foco);
      QTest::keyClick(foco, Qt::Key(k), m);
    };
    auto escribe = [](const QString& texto) { QTest::keyClicks(QApplication::focusWidget(), texto); };
    QSet<QString> alcanzados;
    DialogTester::queueModal([&](QDialog&) {
      d.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      QCOMPARE(QApplication::focusWidget(), d.txtImporte);
      tecla(Qt::Key_T, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), d.cmbTipo);
      // The letter picks TARJETA in the list, and the choice moves the focus to the amount by
      // itself.
      escribe(QStringLiteral("T"));
      QCOMPARE(d.cmbTipo->currentText(), QStringLiteral("TARJETA"));
      QCOMPARE(QApplication::focusWidget(), d.txtImporte);
      // The reference is two stops before the amount, hence Shift+Tab twice.
      tecla(Qt::Key_Backtab, Qt::ShiftModifier);
      tecla(Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget(), d.txtReferencia);
      escribe(QStringLiteral("4321"));
      tecla(Qt::Key_M, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget(), d.txtImporte);
      // Selects the proposed 350.00 so that the digits typed next replace it.
      tecla(Qt::Key_A, Qt::ControlModifier);
      escribe(QStringLiteral("200"));
      // 200 on the card leave 150, so Enter brings the question; its answer has to be waiting by
      // then.
      DialogTester::queueAnswer(ui::IDOK);
      tecla(Qt::Key_Return);
      QCOMPARE(d.PagosManager.Count(), 1);
      QVERIFY(!d.lstPagos->isHidden());
      // Tab goes round every field that takes the focus.
      for (int i = 0; i < 30; ++i) {
        // Collects the name of each stop. 30 Tabs are enough to go round the dialog, and the set
        // drops the repeats; the list of payments is among the stops because a payment was entered
        // before.
        alcanzados << QApplication::focusWidget()->objectName();
        tecla(Qt::Key_Tab);
      }
      if (cierraConEsc) {
        // The Tabs end on some field that depends on their number, so the mnemonic brings the
        // focus back to the amount first.
        tecla(Qt::Key_M, Qt::AltModifier);
        tecla(Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        // Leaves the handler only; the checks after ExecModal() still run for this row.
        return;
      }
      tecla(Qt::Key_M, Qt::AltModifier);
      tecla(Qt::Key_A, Qt::ControlModifier);
      escribe(QStringLiteral("150"));
      tecla(Qt::Key_Return);
      QVERIFY(!d.isVisible());
    });
    ui::ExecModal(d);
    for (const char* nombre : {"cmbTipo", "txtImporte", "lstPagos", "btnAceptar", "btnCancelar"})
      QVERIFY2(alcanzados.contains(QLatin1String(nombre)), nombre);
    QCOMPARE(d.bAceptar, !cierraConEsc);
    // The card payment was taken before the dialog closed and stays in the list in both rows;
    // after Esc just bAceptar says that nothing was accepted.
    QCOMPARE(Pagos(d.PagosManager).first(), QStringLiteral("TARJETA 200.00 0.00"));
    QCOMPARE(d.PagosManager.Items(0)->Referencia(), QStringLiteral("4321"));
    if (!cierraConEsc) QCOMPARE(Pagos(d.PagosManager).last(), QStringLiteral("EFECTIVO 150.00 150.00"));
  }

  // Choosing a kind with the arrows puts the focus in the amount; the arrows pressed next still
  // choose the kind and never change the amount, nor does the wheel over it. Keys: "Alt+T",
  // "Up", "Down", "rueda" (one notch up over the amount), or digits typed over the amount.
  void lasFlechasEligenElTipo_data()
  {
    QTest::addColumn<QStringList>("teclas");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("importe");

    // The kinds stand as EFECTIVO, TARJETA, VALES. The first Down moves to TARJETA and puts the
    // focus in the amount, so the second is pressed there and has to reach VALES all the same.
    QTest::newRow("dos abajo desde la lista") << QStringList{"Alt+T", "Down", "Down"} << "VALES" << "350.00";
    QTest::newRow("y una arriba") << QStringList{"Alt+T", "Down", "Down", "Up"} << "TARJETA" << "350.00";
    QTest::newRow("desde el importe") << QStringList{"Down", "Down"} << "VALES" << "350.00";
    // At the first kind Up does nothing: it neither jumps to the last kind nor raises the amount.
    QTest::newRow("arriba en el primero") << QStringList{"Up", "Up"} << "EFECTIVO" << "350.00";
    // The cashier's figure survives the change of kind, and stays "200" as typed: it is neither
    // formatted as 200.00 nor replaced by the total.
    QTest::newRow("importe tecleado") << QStringList{"200", "Down"} << "TARJETA" << "200";
    QTest::newRow("rueda") << QStringList{"rueda", "rueda"} << "EFECTIVO" << "350.00";
  }
  void lasFlechasEligenElTipo()
  {
    QFETCH(QStringList, teclas);
    QFETCH(QString, tipo);
    QFETCH(QString, importe);
    // Three plain kinds: EFECTIVO (the default), TARJETA, VALES.
    Db().ExecuteDirect(QStringLiteral("UPDATE tipopago SET aplica = 'C' WHERE modo NOT IN ('CONTADO', 'TARJETA', 'VALES')"));
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Currency(350);
    DialogTester::queueModal([&](QDialog&) {
      d.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      // The rows count positions in a list of three, so a different number of kinds would make
      // their expectations meaningless.
      QCOMPARE(d.cmbTipo->count(), 3);
      for (const QString& t : teclas) {
        QWidget* foco = QApplication::focusWidget();
        QVERIFY(foco);
        if (t == QLatin1String("Alt+T")) {
          QTest::keyClick(foco, Qt::Key_T, Qt::AltModifier);
          QCOMPARE(QApplication::focusWidget(), d.cmbTipo);
        } else if (t == QLatin1String("Up") || t == QLatin1String("Down")) {
          QTest::keyClick(foco, t == QLatin1String("Up") ? Qt::Key_Up : Qt::Key_Down);
          // Each arrow must leave the focus in the amount, where the next key of the row is then
          // pressed.
          QCOMPARE(QApplication::focusWidget(), d.txtImporte);
        } else if (t == QLatin1String("rueda")) {
          const QPointF centro = QPointF(d.txtImporte->rect().center());
          // An angle of 120 is one notch of an ordinary wheel. The event is sent directly to the
          // field, so the position of the real pointer does not matter.
          QWheelEvent rueda(centro, d.txtImporte->mapToGlobal(centro), QPoint(), QPoint(0, 120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
          QApplication::sendEvent(d.txtImporte, &rueda);
        } else {
          QTest::keyClick(foco, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClicks(foco, t);
        }
      }
      QCOMPARE(d.cmbTipo->currentText(), tipo);
      // The text in the list and the manager's focused item both record the chosen kind and have
      // to move together.
      QCOMPARE(d.TipoPagosManager.FocusedItem()->Nombre(), tipo);
      QCOMPARE(d.txtImporte->text(), importe);
      QCOMPARE(d.txtImporte->Valor(), Dinero(importe));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(!d.isVisible());
    });
    ui::ExecModal(d);
    QVERIFY(!d.bAceptar);
  }

  // The credit note takes no amount, so choosing it leaves the focus on "Aceptar": the arrows
  // pressed next still go on choosing the kind, never stop there.
  void lasFlechasPasanPorLaNota()
  {
    // EFECTIVO (the default), NOTA DE CREDITO, TARJETA.
    Db().ExecuteDirect(
        QStringLiteral("UPDATE tipopago SET aplica = 'C' WHERE modo NOT IN ('CONTADO', 'TARJETA', 'NOTA DE CREDITO')"));
    ModoVentas modo;
    TfrmPago d;
    d.rTotal = Currency(350);
    QStringList vistos;
    DialogTester::queueModal([&](QDialog&) {
      d.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      // Goes EFECTIVO, NOTA DE CREDITO, TARJETA and back. Each key is sent to the widget with the
      // focus, so on the credit note it is the button "Aceptar" that receives the arrow and has to
      // pass it on.
      for (int k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k));
        vistos << d.cmbTipo->currentText() + QLatin1Char(' ') + QApplication::focusWidget()->objectName();
      }
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    ui::ExecModal(d);
    QCOMPARE(vistos, (QStringList{"NOTA DE CREDITO btnAceptar", "TARJETA txtImporte", "NOTA DE CREDITO btnAceptar",
                                  "EFECTIVO txtImporte"}));
  }

  // The dialog writes nothing: the save sequence stores the payments.
  void noEscribeEnLaBase()
  {
    db::TSql(Db(), QStringLiteral("UPDATE config SET notacredglobal = 'N'")).Ejecuta();
    TfrmPago d;
    // Equal to note 101 of register 1, so this one payment closes the dialog and the checks below
    // look at an accepted sale.
    d.rTotal = Currency(150);
    Corre(d, {QStringLiteral("tipo=NOTA DE CREDITO"), QStringLiteral("nota=101"), QStringLiteral("caja=1"),
              QStringLiteral("acepta")});
    QVERIFY(d.bAceptar);
    // Still 'A': accepting the dialog does not mark the note as used. Until the payments are
    // saved, the same note could be found again.
    QCOMPARE(testenv::scalar(Db(), QStringLiteral("SELECT estatus FROM notascredito WHERE numero = 101 AND caja = 1")),
             QStringLiteral("A"));
    QCOMPARE(testenv::scalar(Db(), QStringLiteral("SELECT COUNT(*) FROM ventaspago")), QStringLiteral("0"));
  }

  // The window keeps its place in config.ini [Pago]; a place on a monitor that is gone (or
  // beyond today's resolution) opens it where the cashier sees it, and that place is kept.
  void posicion_data()
  {
    QTest::addColumn<QPoint>("guardada");
    QTest::addColumn<bool>("aplicada");
    QTest::newRow("en la pantalla") << QPoint(40, 30) << true;
    QTest::newRow("segundo monitor ya no está") << QPoint(3000, 30) << false;
    // A place left of the primary screen, as left behind by a monitor that stood on that side; x
    // may be stored as a negative number.
    QTest::newRow("a la izquierda, negativa") << QPoint(-1600, 30) << false;
  }
  void posicion()
  {
    QFETCH(QPoint, guardada);
    QFETCH(bool, aplicada);
    // Written before the dialog is built, because the place is already applied when the
    // constructor ends: pos() is compared before the dialog is shown.
    Config().WriteInteger(QStringLiteral("Pago"), QStringLiteral("Posx"), guardada.x());
    Config().WriteInteger(QStringLiteral("Pago"), QStringLiteral("Posy"), guardada.y());
    TfrmPago d;
    // For a place that is not applied no exact position is expected, just that the window ends up
    // on the screen.
    if (aplicada) QCOMPARE(d.pos(), guardada);
    d.rTotal = Currency(10);
    Corre(d, {QStringLiteral("cancela")});
    // frameGeometry() includes the title bar, and availableGeometry() leaves out panels and task
    // bars, so the whole window has to be within reach.
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(d.frameGeometry()));
    // Cancelling also stores the place, and it is in the file while d still exists. A stored 3000
    // or -1600 has been replaced by where the window really was.
    QCOMPARE(Config().ReadInteger(QStringLiteral("Pago"), QStringLiteral("Posx"), 0), d.x());
    QCOMPARE(Config().ReadInteger(QStringLiteral("Pago"), QStringLiteral("Posy"), 0), d.y());
  }
};

TOLVAR_TEST_MAIN(TestPago)
#include "tst_Pago.moc"
