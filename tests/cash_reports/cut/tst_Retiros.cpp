// Cash withdrawals and card cash-backs: the rows they store, that both rows of a cash-back
// are one transaction, the receipts through the shipped templates, the drawer pulse and what
// the cash-withdrawal watcher is told.
#include "support/TestEnv.h"

#include "cash_reports/Functions.h"
#include "cash_reports/ImpresionComun.h"
#include "cash_reports/cut/CorteRegistros.h"
#include "cash_reports/cut/Retiros.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "fakes/PdfTools.h"
#include "fakes/RecordingPrinterSink.h"
#include "fakes/Teclado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using ui::DialogTester;

namespace {

// The 250 ms are deliberate: stored rows are expected to read 09:30:15, so the fraction must not
// show, and a cut ending 600 seconds later ends at 09:40:15.250, inside a second instead of on its
// edge.
const QDateTime kAhora(QDate(2024, 7, 19), QTime(9, 30, 15, 250));
// The adjacent literals join into one hex string before fromHex runs. cajonAbierto compares the
// whole port file with these bytes, so an extra, missing or repeated pulse counts as a failure.
const QByteArray kPulsoPuerto = QByteArray::fromHex("1B40" "0D0A" "1B2101" "0D0A" "011B70003C78" "0D0A");

// Answers the prompt like a cashier: types the amount into the named box and presses
// Aceptar; "<cancelar>" presses Cancelar. mientras runs while the prompt is open.
void responde(const QString& caja, const QString& importe, std::function<void()> mientras = {}) {
  // The answer is queued before the handler under test is called, because the dialog blocks inside
  // that call. The lambda copies its three values since it runs after responde has returned;
  // references would dangle by then.
  DialogTester::queueModal([caja, importe, mientras](QDialog& d) {
    // Runs before anything is typed or pressed, so a change made here falls between the opening of
    // the prompt and the storing of the row.
    if (mientras) mientras();
    if (importe == QLatin1String("<cancelar>")) {
      d.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
      return;
    }
    // The box has to be named by the caller because the two dialogs differ: txtCantidad in the
    // withdrawal prompt, txtImporte in the cash-back prompt.
    fakes::Teclea(d.findChild<QLineEdit*>(caja), importe);
    d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
  });
}

} // namespace

// Drives the two menu handlers of Retiros from outside. A test queues the dialog answers, calls
// the handler with contexto(), then reads four traces: the database rows, the recorded print jobs,
// the drawer port file and avisos_. init builds a new folder, connection and set of hooks for each
// data row, so nothing stored by one row is seen by the next.
class TestRetiros : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<fakes::PrinterSinkScope> impresora_;
  // Filled by the context callbacks as well as by the hooks set in init. Tests mostly compare the
  // whole list, so the order of the calls is checked along with their presence.
  QStringList avisos_;   // what the watcher was told
  // The program's own handler, kept because init replaces it with a recorder before each test and
  // cleanup has to put it back.
  std::function<void()> cancelaPorDefecto_;

  // Looked up on each call, since cleanup deletes dmDatos and init connects again; a reference
  // kept from one test to the next would dangle.
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }
  void exec(const QString& sql) { conn().ExecuteDirect(sql); }

  // Returns one string per row, its columns joined by single spaces. The queries have no ORDER BY,
  // so callers compare results of at most one row, or just the number of rows.
  QStringList filas(const QString& sql) {
    db::TZQuery q(&conn());
    q.SQL.setText(sql);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
      QStringList c;
      // A null is spelled out so that it can't pass for an empty text: the commission row, whose
      // comentario is null, ends in "2 C <null>".
      for (int i = 0; i < q.FieldCount(); ++i) c << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
      out << c.join(QLatin1Char(' '));
    }
    return out;
  }
  // The amount is cast to text by the database, so the comparison sees the stored decimals:
  // 1500.50 typed reads back as 1500.5000.
  QStringList retiros() {
    return filas(QStringLiteral("SELECT fecha, hora, FechaHora, usuario, CAST(importe AS VARCHAR(30)), caja FROM retiros"));
  }
  // The last four columns are amount, percentage, commission and box, so 500 at 2 % in box 2 ends
  // in "500.0000 2.0000 10.0000 2".
  QStringList retirosTarjeta() {
    return filas(QStringLiteral("SELECT fecha, hora, FechaHora, usuario, CAST(importe AS VARCHAR(30)), "
                                "CAST(pComision AS VARCHAR(30)), CAST(Comision AS VARCHAR(30)), caja FROM RetirosTarjeta"));
  }
  // The commission half of a cash-back lands in this table. A plain withdrawal leaves it empty,
  // which trasCorteAdelantado relies on.
  QStringList entradas() {
    return filas(QStringLiteral("SELECT fecha, hora, FechaHora, usuario, CAST(importe AS VARCHAR(30)), caja, tipo, comentario "
                                "FROM entradaefectivo"));
  }
  // An index past the last job gives an empty text, so a receipt that was not printed fails the
  // caller's contains check instead of reading out of range. simplified() turns line breaks and
  // runs of blanks into single spaces, which lets the expected fragments be written on one line.
  QString textoImpreso(int job = 0) {
    const auto jobs = impresora_->sink().jobs();
    return job < jobs.size() ? fakes::PdfText(jobs[job].pdf).simplified() : QString();
  }
  // False both when the file does not exist and when its bytes differ. Tests that must prove
  // nothing at all was sent check QFile::exists instead.
  bool cajonAbierto() {
    QFile cajon(folder_->file(QStringLiteral("cajon.prn")));
    return cajon.open(QIODevice::ReadOnly) && cajon.readAll() == kPulsoPuerto;
  }
  // Box 2 and user 1 are the values that reappear in the expected rows and receipts. The defaults,
  // a Windows printer and an enabled drawer, are the case in which both a receipt and a pulse are
  // expected.
  Retiros::TContexto contexto(rezFunc::TypPrinter tipo = rezFunc::tpPrnWindows, bool cajon = true) {
    Retiros::TContexto c;
    c.iCaja = 2;
    c.iUsuario = 1;
    c.TipoImpresora = tipo;
    c.EnableCajon = cajon;
    c.CodigoFoco = [this] { avisos_ << QStringLiteral("CodigoFoco"); };
    c.BlinkTimerReset = [this] { avisos_ << QStringLiteral("BlinkTimerReset"); };
    return c;
  }
  // Makes the database refuse the commission row, so a cash-back fails halfway through its two
  // inserts. The trigger lives in this test's own database and needs no removal.
  void impideEntradas() {
    exec(QStringLiteral("CREATE EXCEPTION E_CAJA 'caja cerrada'"));
    exec(QStringLiteral("CREATE TRIGGER T_CAJA FOR entradaefectivo BEFORE INSERT AS BEGIN EXCEPTION E_CAJA; END"));
  }

private Q_SLOTS:
  void initTestCase() {
    Functions::Inicializa();
    // Has to be read here, before the first init overwrites it.
    cancelaPorDefecto_ = Retiros::CancelaRecordatorio;
  }
  void cleanupTestCase() { Functions::Finaliza(); }

  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    rezConsts::InicializaGlobales();
    // These settings come after InicializaGlobales so that they are the ones in force when the
    // handlers run.
    rezConsts::sPrinterTicketName = QStringLiteral("EPSON TM-T20");
    rezConsts::bUseCajonSerial = false;
    rezConsts::iIndexPrinterConection = 0;
    // A plain file name stands where a port would be, so the pulse ends up in a file of the test
    // folder that cajonAbierto can read.
    rezConsts::sPuertoCajon = QStringLiteral("cajon.prn");
    rezConsts::iUsuarioActual = 1;
    QVERIFY(dm::ConectaBaseDatos());
    Retiros::Ahora = [] { return kAhora; };
    // The test object is shared by all tests of the run, so the list is emptied before the hooks
    // start to fill it.
    avisos_.clear();
    // The amount goes into the entry as text with four decimals, "Sustrae 1500.5000", so a wrong
    // amount fails the comparison just as a missing call does.
    Retiros::SustraeImporteRetiro = [this](money::Currency c) { avisos_ << QStringLiteral("Sustrae ") + c.toSqlText(); };
    Retiros::CancelaRecordatorio = [this] { avisos_ << QStringLiteral("1927"); };
    Retiros::ResetRetiro = [this] { avisos_ << QStringLiteral("Reset"); };
    impresora_ = std::make_unique<fakes::PrinterSinkScope>();
    DialogTester::clear();
  }
  void cleanup() {
    // Read before DialogTester::clear() empties the queue. An answer left over means that a dialog
    // the test expected never opened.
    const int pendientes = DialogTester::pendingModals();
    impresora_.reset();
    Retiros::Ahora = [] { return QDateTime::currentDateTime(); };
    Retiros::SustraeImporteRetiro = nullptr;
    Retiros::CancelaRecordatorio = cancelaPorDefecto_;
    Retiros::ResetRetiro = nullptr;
    // The connection goes before folder_.reset(), because its database belongs to that folder. The
    // pointer is set to null so that it does not keep pointing at the deleted object.
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    folder_.reset();
    // Checked last because a failing QCOMPARE returns from the function at once; placed earlier it
    // would skip the restoring of the hooks and the closing of the database.
    QCOMPARE(pendientes, 0);
  }

  // --- Withdrawal --------------------------------------------------------------------------

  void withdrawal_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("cajon");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("fila");      // empty: nothing stored
    QTest::addColumn<QStringList>("avisos");
    // The date, time and joined moment come from kAhora, then user 1, the amount in place of %1,
    // and box 2.
    const QString fila = QStringLiteral("19/07/2024 09:30:15 19/07/2024 09:30:15 1 %1 2");
    // CodigoFoco is expected even when nothing is stored; Sustrae comes before it only when a row
    // was stored.
    const QStringList foco{QStringLiteral("CodigoFoco")};
    QTest::newRow("con centavos, impresora de Windows") << int(rezFunc::tpPrnWindows) << true << "1500.50"
        << fila.arg("1500.5000") << QStringList{QStringLiteral("Sustrae 1500.5000"), QStringLiteral("CodigoFoco")};
    // The native printer only does away with the receipt: the row is stored, the watcher is told
    // and the drawer still opens.
    QTest::newRow("impresora nativa: sin recibo") << int(rezFunc::tpPrnNative) << true << "200"
        << fila.arg("200.0000") << QStringList{QStringLiteral("Sustrae 200.0000"), QStringLiteral("CodigoFoco")};
    QTest::newRow("sin cajón") << int(rezFunc::tpPrnWindows) << false << "10"
        << fila.arg("10.0000") << QStringList{QStringLiteral("Sustrae 10.0000"), QStringLiteral("CodigoFoco")};
    // Zero, a negative amount and Cancelar end alike: no row, no receipt, no pulse, and only
    // CodigoFoco called.
    QTest::newRow("cero") << int(rezFunc::tpPrnWindows) << true << "0" << "" << foco;
    QTest::newRow("negativo") << int(rezFunc::tpPrnWindows) << true << "-5" << "" << foco;
    QTest::newRow("cancelado") << int(rezFunc::tpPrnWindows) << true << "<cancelar>" << "" << foco;
  }
  void withdrawal() {
    QFETCH(int, tipo);
    QFETCH(bool, cajon);
    QFETCH(QString, tecleado);
    QFETCH(QString, fila);
    QFETCH(QStringList, avisos);
    responde(QStringLiteral("txtCantidad"), tecleado);
    // The handler's result says whether a row was stored, so it is compared with the presence of
    // an expected row.
    QCOMPARE(Retiros::mnuRetirarClick(contexto(rezFunc::TypPrinter(tipo), cajon)), !fila.isEmpty());
    QCOMPARE(DialogTester::records().first().caption, QStringLiteral("Efectivo"));
    QCOMPARE(retiros(), fila.isEmpty() ? QStringList() : QStringList{fila});
    QCOMPARE(avisos_, avisos);
    // A receipt needs both a stored row and the Windows printer, while the pulse checked below
    // depends on the stored row and the cajon flag, whatever the printer.
    const bool impreso = !fila.isEmpty() && tipo == int(rezFunc::tpPrnWindows);
    QCOMPARE(impresora_->sink().jobs().size(), impreso ? 1 : 0);
    QCOMPARE(cajonAbierto(), !fila.isEmpty() && cajon);
  }

  void withdrawalReceipt() {
    responde(QStringLiteral("txtCantidad"), QStringLiteral("1500.50"));
    QVERIFY(Retiros::mnuRetirarClick(contexto()));
    const auto jobs = impresora_->sink().jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].printer, QStringLiteral("EPSON TM-T20"));
    const QString texto = textoImpreso();
    // The receipt formats the amount for reading, $1,500.50, unlike the 1500.5000 of the row. On
    // failure the message shows the wanted fragment beside the whole printed text.
    for (const QString& e : {QStringLiteral("RETIRO DE EFECTIVO"), QStringLiteral("Caja: 2"),
                             QStringLiteral("Fecha: 19/07/2024 Hora: 09:30:15"), QStringLiteral("Usuario: ADMINISTRADOR"),
                             QStringLiteral("Importe: $1,500.50")})
      QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral(" | ") + texto));
  }

  void withdrawalRefusedAuthorization() {
    // Without V10 the handler asks for another user's authorization first. Only that dialog is
    // answered, and its name is checked, so an amount prompt opening in its place would fail the
    // test.
    exec(QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V10'"));
    DialogTester::queueModal([](QDialog& d) {
      QCOMPARE(d.objectName(), QStringLiteral("frmAutoriza"));
      d.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
    });
    QVERIFY(!Retiros::mnuRetirarClick(contexto()));
    QVERIFY(retiros().isEmpty());
    QCOMPARE(avisos_, QStringList{QStringLiteral("CodigoFoco")});
    QVERIFY(impresora_->sink().jobs().isEmpty());
  }

  // --- Receipts without their template -------------------------------------------------

  void receiptWithoutTemplate_data() {
    QTest::addColumn<bool>("tarjeta");
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("mensaje");
    // An empty name and a name with no file behind it must lead to the same message; only the kind
    // of receipt changes the text.
    QTest::newRow("retiro sin nombre") << false << "" << Retiros::kSinRetiro;
    QTest::newRow("retiro, archivo que no existe") << false << "NoEsta.fr3" << Retiros::kSinRetiro;
    QTest::newRow("tarjeta sin nombre") << true << "" << Retiros::kSinRetiroTarjeta;
    QTest::newRow("tarjeta, archivo que no existe") << true << "NoEsta.fr3" << Retiros::kSinRetiroTarjeta;
  }
  void receiptWithoutTemplate() {
    QFETCH(bool, tarjeta);
    QFETCH(QString, archivo);
    QFETCH(QString, mensaje);
    ini().WriteString(QStringLiteral("Reportes"), tarjeta ? QStringLiteral("RetiroTarjeta") : QStringLiteral("Retiro"), archivo);
    if (tarjeta) responde(QStringLiteral("txtImporte"), QStringLiteral("100"));
    else responde(QStringLiteral("txtCantidad"), QStringLiteral("100"));
    // True although nothing prints: the result tells of the stored row, not of the paper.
    QVERIFY(tarjeta ? Retiros::mnuRetirosconTarjetaClick(contexto()) : Retiros::mnuRetirarClick(contexto()));
    // The row stands and the watcher is told all the same.
    QCOMPARE((tarjeta ? retirosTarjeta() : retiros()).size(), 1);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QVERIFY(impresora_->sink().jobs().isEmpty());
    QVERIFY(!avisos_.isEmpty());
  }

  // A receipt whose template is there but does not load prints nothing and says so: the cash
  // has left the drawer and the cashier knows it has no paper. The row and the watcher stand.
  void receiptThatDoesNotPrint_data() {
    QTest::addColumn<bool>("tarjeta");
    QTest::newRow("retiro") << false;
    QTest::newRow("retiro con tarjeta") << true;
  }
  void receiptThatDoesNotPrint() {
    QFETCH(bool, tarjeta);
    // The file exists under the configured name but holds no report, which leads to the
    // kNoSeImprimio messages instead of the kSinRetiro ones given when there is no template.
    QFile roto(ImpresionComun::DirectorioReportes() + QStringLiteral("Roto.fr3"));
    QVERIFY(roto.open(QIODevice::WriteOnly));
    roto.write("esto no es un reporte");
    roto.close();
    ini().WriteString(QStringLiteral("Reportes"), tarjeta ? QStringLiteral("RetiroTarjeta") : QStringLiteral("Retiro"),
                      QStringLiteral("Roto.fr3"));
    if (tarjeta) responde(QStringLiteral("txtImporte"), QStringLiteral("100"));
    else responde(QStringLiteral("txtCantidad"), QStringLiteral("100"));
    QVERIFY(tarjeta ? Retiros::mnuRetirosconTarjetaClick(contexto()) : Retiros::mnuRetirarClick(contexto()));
    QCOMPARE((tarjeta ? retirosTarjeta() : retiros()).size(), 1);
    QVERIFY(impresora_->sink().jobs().isEmpty());
    QCOMPARE(DialogTester::last().text, tarjeta ? Retiros::kNoSeImprimioRetiroTarjeta : Retiros::kNoSeImprimioRetiro);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    // One entry from each path is enough here: Reset belongs to the cash-back and Sustrae with its
    // amount to the withdrawal. The full lists are compared in cashBack and withdrawal.
    QVERIFY(avisos_.contains(tarjeta ? QStringLiteral("Reset") : QStringLiteral("Sustrae 100.0000")));
  }

  // --- Card cash-back ----------------------------------------------------------------------

  void cashBack_data() {
    QTest::addColumn<QString>("porcentaje");   // [Config] ComisionRetiroTarjeta ("-": none)
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("fila");
    QTest::addColumn<QString>("entrada");
    // The placeholders take the amount, the percentage and the commission. The commission must
    // appear again as the amount of the entrada row, with the same stamp, user and box.
    const QString fila = QStringLiteral("19/07/2024 09:30:15 19/07/2024 09:30:15 1 %1 %2 %3 2");
    const QString entrada = QStringLiteral("19/07/2024 09:30:15 19/07/2024 09:30:15 1 %1 2 C <null>");
    // 500 × 2 % = 10.00. Further down, 123.45 × 3.5 % = 4.32075 is stored as 4.3200: rounded to
    // cents first, then kept with four decimals.
    QTest::newRow("500 al 2 %") << "2" << "500" << fila.arg("500.0000", "2.0000", "10.0000") << entrada.arg("10.0000");
    QTest::newRow("200 al 3.5 %") << "3.5" << "200.00" << fila.arg("200.0000", "3.5000", "7.0000") << entrada.arg("7.0000");
    // The commission is stored in the cents the dialog showed and the card was charged.
    QTest::newRow("123.45 al 3.5 %") << "3.5" << "123.45" << fila.arg("123.4500", "3.5000", "4.3200") << entrada.arg("4.3200");
    // "-" leaves the setting unwritten. The commission is then zero, yet its row is stored all the
    // same, with 0.0000.
    QTest::newRow("sin comisión configurada") << "-" << "80" << fila.arg("80.0000", "0.0000", "0.0000") << entrada.arg("0.0000");
    QTest::newRow("cero") << "2" << "0" << "" << "";
    QTest::newRow("cancelado") << "2" << "<cancelar>" << "" << "";
  }
  void cashBack() {
    QFETCH(QString, porcentaje);
    QFETCH(QString, tecleado);
    QFETCH(QString, fila);
    QFETCH(QString, entrada);
    if (porcentaje != QLatin1String("-"))
      ini().WriteString(QStringLiteral("Config"), QStringLiteral("ComisionRetiroTarjeta"), porcentaje);
    responde(QStringLiteral("txtImporte"), tecleado);
    QCOMPARE(Retiros::mnuRetirosconTarjetaClick(contexto()), !fila.isEmpty());
    QCOMPARE(DialogTester::records().first().caption, QStringLiteral("Retiros con Tarjeta"));
    QCOMPARE(retirosTarjeta(), fila.isEmpty() ? QStringList() : QStringList{fila});
    QCOMPARE(entradas(), entrada.isEmpty() ? QStringList() : QStringList{entrada});
    // The order is part of the check. Unlike a withdrawal, a cash-back does not call CodigoFoco,
    // and one that stores nothing leaves the list empty.
    const QStringList avisados{QStringLiteral("BlinkTimerReset"), QStringLiteral("1927"), QStringLiteral("Reset")};
    QCOMPARE(avisos_, fila.isEmpty() ? QStringList() : avisados);
    QCOMPARE(impresora_->sink().jobs().size(), fila.isEmpty() ? 0 : 1);
    QCOMPARE(cajonAbierto(), !fila.isEmpty());
  }

  // A cut stored by a workstation whose clock runs ten minutes ahead of this one's: a withdrawal
  // or a cash-back stored after it (and the cash-back's commission) is stamped in the second
  // after that cut's end, so the next cut of the box counts it, instead of falling into the
  // window that cut already closed.
  void trasCorteAdelantado_data() {
    QTest::addColumn<bool>("tarjeta");
    QTest::newRow("retiro") << false;
    QTest::newRow("retiro con tarjeta") << true;
  }
  void trasCorteAdelantado() {
    QFETCH(bool, tarjeta);
    // The cut runs from 08:30:15.250 to 09:40:15.250, so this workstation's 09:30:15 lies inside a
    // period that is already closed.
    CorteRegistros::GuardarCorteZ(conn(), kAhora.addSecs(-3600), kAhora.addSecs(600), QStringLiteral("1"),
                                  QStringLiteral("2"));
    responde(tarjeta ? QStringLiteral("txtImporte") : QStringLiteral("txtCantidad"), QStringLiteral("100"));
    QVERIFY(tarjeta ? Retiros::mnuRetirosconTarjetaClick(contexto()) : Retiros::mnuRetirarClick(contexto()));
    // The end at 09:40:15.250 moves the stamp to the next whole second, 09:40:16, instead of the
    // clock's 09:30:15.
    const QStringList sello{QStringLiteral("19/07/2024 09:40:16")};
    QCOMPARE(filas(tarjeta ? QStringLiteral("SELECT FechaHora FROM RetirosTarjeta") : QStringLiteral("SELECT FechaHora FROM retiros")),
             sello);
    // The commission must carry the same moved stamp, or the two halves of one cash-back could
    // fall into different cuts. For a withdrawal the table stays empty.
    QCOMPARE(filas(QStringLiteral("SELECT FechaHora FROM entradaefectivo")), tarjeta ? sello : QStringList());
  }

  // Two withdrawals, or two cash-backs, of one box stored in the same second (a cashier who
  // takes out two amounts one after the other): each receipt shows its own amount only.
  void receiptsOfOneSecond_data() { trasCorteAdelantado_data(); }
  void receiptsOfOneSecond() {
    QFETCH(bool, tarjeta);
    const QString caja = tarjeta ? QStringLiteral("txtImporte") : QStringLiteral("txtCantidad");
    const QStringList importes{QStringLiteral("150"), QStringLiteral("37.25")};
    for (const QString& importe : importes) {
      responde(caja, importe);
      QVERIFY(tarjeta ? Retiros::mnuRetirosconTarjetaClick(contexto()) : Retiros::mnuRetirarClick(contexto()));
    }
    // A single distinct moment proves that both rows share their second, so the receipts can't
    // have been told apart by time.
    QCOMPARE(filas(tarjeta ? QStringLiteral("SELECT DISTINCT FechaHora FROM RetirosTarjeta")
                           : QStringLiteral("SELECT DISTINCT FechaHora FROM retiros")),
             QStringList{QStringLiteral("19/07/2024 09:30:15")});
    QCOMPARE(impresora_->sink().jobs().size(), 2);
    const QStringList impresos{QStringLiteral("$150.00"), QStringLiteral("$37.25")};
    // Each receipt is searched for both amounts and may hold just the one with its own index: job
    // 0 shows $150.00 and not $37.25, job 1 the reverse.
    for (int job = 0; job < 2; ++job)
      for (int i = 0; i < 2; ++i)
        QVERIFY2(textoImpreso(job).contains(impresos[i]) == (i == job), qPrintable(textoImpreso(job)));
  }

  // A shop's own template that still finds its row by the box and the moment (the variables
  // "Fecha" and "Hora") prints its amount as it always did.
  void receiptOfTemplateByMoment_data() { trasCorteAdelantado_data(); }
  void receiptOfTemplateByMoment() {
    QFETCH(bool, tarjeta);
    QFile plantilla(ImpresionComun::DirectorioReportes() + (tarjeta ? QStringLiteral("RetiroTarjeta.fr3") : QStringLiteral("Retiro.fr3")));
    QVERIFY(plantilla.open(QIODevice::ReadOnly));
    QString texto = QString::fromUtf8(plantilla.readAll());
    plantilla.close();
    // RDB$DB_KEY is Firebird's internal row key, which picks one row even when several share a
    // moment. The test swaps this condition for one on FechaHora to get a template that searches
    // by time.
    const QString porClave = QStringLiteral("r.RDB$DB_KEY = :Clave");
    // The parameter list is XML kept inside an attribute of the template's XML, hence the double
    // escaping: &amp;lt; stands for a < that is escaped twice.
    const QString paramClave = QStringLiteral("&lt;item Name=&quot;Clave&quot; DataType=&quot;ftBytes&quot; "
                                              "Expression=&quot;&amp;lt;Clave&amp;gt;&quot;/&gt;");
    // replace() does nothing when its text is not found. Without this check a reworded template
    // would go through unaltered and the test would pass without trying the search by moment.
    QVERIFY(texto.contains(porClave) && texto.contains(paramClave));
    texto.replace(porClave, QStringLiteral("r.FechaHora = :Momento"));
    // The cash-back joins the date of "Fecha" to the time of "Hora"; the withdrawal takes both
    // from "Fecha". Firebird reads a date with slashes as month first, so the text is 07/19/2024
    // 09:30:15. It stops at the seconds, so the equality finds the row only if the stamp was
    // stored without the clock's 250 ms.
    texto.replace(paramClave, tarjeta ? QStringLiteral("&lt;item Name=&quot;Momento&quot; DataType=&quot;ftString&quot; Expression=&quot;"
                                                       "FormatDateTime('mm/dd/yyyy', &amp;lt;Fecha&amp;gt;) + ' ' + "
                                                       "FormatDateTime('hh:nn:ss', &amp;lt;Hora&amp;gt;)&quot;/&gt;")
                                      : QStringLiteral("&lt;item Name=&quot;Momento&quot; DataType=&quot;ftString&quot; Expression=&quot;"
                                                       "FormatDateTime('mm/dd/yyyy hh:nn:ss', &amp;lt;Fecha&amp;gt;)&quot;/&gt;"));
    QVERIFY(plantilla.open(QIODevice::WriteOnly | QIODevice::Truncate));
    plantilla.write(texto.toUtf8());
    plantilla.close();
    responde(tarjeta ? QStringLiteral("txtImporte") : QStringLiteral("txtCantidad"), QStringLiteral("1500.50"));
    QVERIFY(tarjeta ? Retiros::mnuRetirosconTarjetaClick(contexto()) : Retiros::mnuRetirarClick(contexto()));
    QVERIFY2(textoImpreso().contains(QStringLiteral("$1,500.50")), qPrintable(textoImpreso()));
  }

  void cashBackReceipt() {
    // With 2 % on 500 the receipt has to add up: 500.00 handed over, 10.00 commission, 510.00
    // charged to the card.
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("ComisionRetiroTarjeta"), QStringLiteral("2"));
    responde(QStringLiteral("txtImporte"), QStringLiteral("500"));
    QVERIFY(Retiros::mnuRetirosconTarjetaClick(contexto()));
    const QString texto = textoImpreso();
    for (const QString& e : {QStringLiteral("RETIRO CON TARJETA"), QStringLiteral("Caja: 2"),
                             QStringLiteral("Fecha: 19/07/2024 Hora: 09:30:15"), QStringLiteral("Usuario: ADMINISTRADOR"),
                             QStringLiteral("Efectivo entregado: $500.00"), QStringLiteral("Comisión (2.00%): $10.00"),
                             QStringLiteral("Total con tarjeta: $510.00")})
      QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral(" | ") + texto));
  }

  // The cash-back and its commission are one record of the drawer: a failed commission row
  // leaves neither, nothing prints, the drawer stays shut and the watcher is not touched.
  void cashBackIsOneTransaction() {
    impideEntradas();
    responde(QStringLiteral("txtImporte"), QStringLiteral("500"));
    QVERIFY(!Retiros::mnuRetirosconTarjetaClick(contexto()));
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("caja cerrada")));
    QVERIFY(retirosTarjeta().isEmpty());
    QVERIFY(entradas().isEmpty());
    QVERIFY(impresora_->sink().jobs().isEmpty());
    // Asks for no file at all, which is stricter than !cajonAbierto(), since that would also
    // accept a wrong pulse.
    QVERIFY(!QFile::exists(folder_->file(QStringLiteral("cajon.prn"))));
    QVERIFY(avisos_.isEmpty());
  }

  // The leave V10 is confirmed when the withdrawal or the cash-back is stored: its giver
  // deprived of V10, deactivated or deleted while the amount was typed stores nothing, opens
  // no drawer and is told; another privilege taken away meanwhile changes nothing.
  void leaveTakenWhileTyping_data() {
    QTest::addColumn<bool>("tarjeta");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("guarda");
    const QString sinV10 = QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V10'");
    QTest::newRow("retiro, sin V10") << false << sinV10 << false;
    QTest::newRow("retiro, desactivado") << false << QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE clave = 1") << false;
    QTest::newRow("retiro, eliminado") << false << QStringLiteral("DELETE FROM usuarios WHERE clave = 1") << false;
    // The control case: V09 is taken away in the same manner and at the same moment, so the
    // refusals above are shown to come from V10 and the user's state, not from just any change
    // made while the prompt is open.
    QTest::newRow("retiro, sin V09") << false << QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V09'")
                                      << true;
    QTest::newRow("con tarjeta, sin V10") << true << sinV10 << false;
  }
  void leaveTakenWhileTyping() {
    QFETCH(bool, tarjeta);
    QFETCH(QString, cambio);
    QFETCH(bool, guarda);
    // The change runs inside the open prompt, after the handler has already let user 1 through.
    // Only a second check at the time of storing can notice it.
    responde(tarjeta ? QStringLiteral("txtImporte") : QStringLiteral("txtCantidad"), QStringLiteral("100"),
             [this, cambio] { exec(cambio); });
    QCOMPARE(tarjeta ? Retiros::mnuRetirosconTarjetaClick(contexto()) : Retiros::mnuRetirarClick(contexto()), guarda);
    QCOMPARE((tarjeta ? retirosTarjeta() : retiros()).size(), guarda ? 1 : 0);
    QCOMPARE(entradas().size(), guarda && tarjeta ? 1 : 0);
    QCOMPARE(cajonAbierto(), guarda);
    // Holds for stored and refused cases alike: a transaction left open by a refusal would still
    // be pending on the shared connection.
    QVERIFY(!conn().InTransaction());
    if (!guarda) {
      QCOMPARE(DialogTester::last().text, QStringLiteral("El usuario que autorizó \"Retirar efectivo (Ventas)\" ya no está "
                                                         "activo o ya no tiene ese privilegio. El retiro no se guardó."));
      QVERIFY(impresora_->sink().jobs().isEmpty());
    }
  }

  void withdrawalDatabaseErrorStoresAndTellsNothing() {
    // The trigger refuses the only insert of a withdrawal, so the failure comes after the amount
    // was accepted but before the receipt, the pulse and Sustrae.
    exec(QStringLiteral("CREATE EXCEPTION E_RET 'sin retiros'"));
    exec(QStringLiteral("CREATE TRIGGER T_RET FOR retiros BEFORE INSERT AS BEGIN EXCEPTION E_RET; END"));
    responde(QStringLiteral("txtCantidad"), QStringLiteral("50"));
    QVERIFY(!Retiros::mnuRetirarClick(contexto()));
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("sin retiros")));
    QVERIFY(retiros().isEmpty());
    QVERIFY(impresora_->sink().jobs().isEmpty());
    QVERIFY(!QFile::exists(folder_->file(QStringLiteral("cajon.prn"))));
    // CodigoFoco is still called after a database error, as it is after a cancelled prompt;
    // Sustrae is absent because no cash was recorded as taken out.
    QCOMPARE(avisos_, QStringList{QStringLiteral("CodigoFoco")});
  }
};

TOLVAR_TEST_MAIN(TestRetiros)
#include "tst_Retiros.moc"
