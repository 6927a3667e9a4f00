// Opening cash and deposits: when the prompt comes, what row it leaves in entradaefectivo,
// the drawer pulse and the slip printed through the shipped template.
#include "support/TestEnv.h"

#include "cash_reports/Functions.h"
#include "core/SelloCaja.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "core/dialogs/EntradaEfectivo.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "fakes/PdfTools.h"
#include "fakes/RecordingPrinterSink.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <optional>
#include <QLineEdit>
#include <QPushButton>

using money::Currency;
using ui::DialogTester;

namespace {

// Exercises the opening cash and the deposits from end to end: a queued answer fills the prompt,
// the code under test stores its row, and the test then reads the table, the captured print jobs,
// the recorded dialogs and the file that stands in for the drawer port. The answer has to be
// queued before the call, because the call blocks on the modal prompt. Time comes from the
// replaceable EntradaEfectivo::Ahora, fixed here so that stamps can be compared to the second. The
// database, the globals and the print capture are set up anew before each test and taken down
// after it.
const QDateTime kAhora(QDate(2024, 7, 19), QTime(9, 30, 15, 250));
// Compared with the whole content of cajon.prn, so a second pulse or a stray byte would fail as
// surely as a missing one.
const QByteArray kPulsoPuerto = QByteArray::fromHex("1B40" "0D0A" "1B2101" "0D0A" "011B70003C78" "0D0A");


// Answers the amount prompt like a cashier: the amount (and comment), then Aceptar.
// "<cancelar>" presses Cancelar.
void responde(const QString& importe, const QString& comentario = QString()) {
  // Both texts are captured by value: the handler runs later, inside the modal loop, when this
  // function has already returned.
  DialogTester::queueModal([importe, comentario](QDialog& d) {
    if (importe == QLatin1String("<cancelar>")) {
      d.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
      return;
    }
    auto* txtCantidad = d.findChild<QLineEdit*>(QStringLiteral("txtCantidad"));
    // hasFocus() is true only in the active window; focusWidget() covers a run where the dialog
    // never becomes active.
    QVERIFY(txtCantidad->hasFocus() || d.focusWidget() == txtCantidad);
    fakes::Teclea(txtCantidad, importe);
    if (!comentario.isEmpty()) fakes::Teclea(d.findChild<QLineEdit*>(QStringLiteral("txtComent")), comentario);
    d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
  });
}

} // namespace

// Fixture for both kinds of cash entry. The tests reach the database through the global
// dm::dmDatos, which init connects and cleanup deletes, so the helpers below work only between
// those two.
class TestEntradaEfectivo : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Keeps print jobs where the tests can count and read them. It is made in init and dropped in
  // cleanup, so job numbers start at 0 in each test.
  std::unique_ptr<fakes::PrinterSinkScope> impresora_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }
  void exec(const QString& sql) { conn().ExecuteDirect(sql); }

  // Puts a row in the table without going through the prompt, for history that precedes the test.
  // The type is "I" for opening cash and "A" for a deposit. The moment is stored three times, as
  // date, as time and as both together, and the dates are written month first.
  void entrada(int caja, const QString& tipo, const QDateTime& t, const QString& importe = QStringLiteral("100")) {
    // The first arg call fills %1 to %4 in one pass; the two that follow take the lowest number
    // left, %5 and then %6, so their order matters.
    exec(QStringLiteral("INSERT INTO entradaefectivo (fecha, hora, FechaHora, usuario, importe, caja, tipo) "
                        "VALUES ('%1', '%2', '%3', 1, %4, %5, '%6')")
             .arg(t.toString(QStringLiteral("MM/dd/yyyy")), t.toString(QStringLiteral("HH:mm:ss")),
                  t.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")), importe)
             .arg(caja)
             .arg(tipo));
  }
  // Stores a cut with nothing but its date, end and register. The end is written without
  // milliseconds, so a cut at kAhora plus 600 s ends at exactly 09:40:15.
  void corte(int caja, const QDateTime& fin) {
    exec(QStringLiteral("INSERT INTO cortes (fecha, FechaHoraFinal, caja) VALUES ('%1', '%2', %3)")
             .arg(fin.toString(QStringLiteral("MM/dd/yyyy")), fin.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")))
             .arg(caja));
  }
  // The rows recorded at kAhora: "tipo importe usuario caja comentario".
  QStringList registradas() {
    // Rows are looked up by the exact second, although kAhora carries 250 ms: a row stored with
    // its milliseconds, or stamped at any other second, would not be found and the list would come
    // back shorter.
    db::TZQuery q(&conn());
    q.SQL.setText(QStringLiteral("SELECT tipo, importe, usuario, caja, comentario, fecha, hora FROM entradaefectivo "
                                 "WHERE FechaHora = '07/19/2024 09:30:15' ORDER BY caja"));
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
      // The separate fecha and hora columns must agree with FechaHora. If they don't, the row gets
      // a prefix that no expected text has, so the comparison fails and shows why.
      const bool momento = q.FieldByName(QStringLiteral("fecha")).AsDate() == kAhora.date() &&
                           q.FieldByName(QStringLiteral("hora")).AsTime() == QTime(9, 30, 15);
      // Null and empty comments are told apart: null reads "<null>", while an empty one leaves the
      // line ending in a space, as in "A 10.0000 1 2 ".
      out << (momento ? QString() : QStringLiteral("(otro momento) ")) + QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(q.FieldByName(QStringLiteral("tipo")).AsString(),
                      q.FieldByName(QStringLiteral("importe")).AsCurrency().toSqlText())
                 .arg(q.FieldByName(QStringLiteral("usuario")).AsInteger())
                 .arg(q.FieldByName(QStringLiteral("caja")).AsInteger())
                 .arg(q.FieldByName(QStringLiteral("comentario")).IsNull()
                          ? QStringLiteral("<null>")
                          : q.FieldByName(QStringLiteral("comentario")).AsString());
    }
    return out;
  }
  // A job that was not printed gives an empty text, so a contains() check fails instead of
  // indexing past the list. Whitespace runs are collapsed to one space, which lets an expected
  // text span pieces the slip sets apart.
  QString textoImpreso(int job = 0) {
    const auto jobs = impresora_->sink().jobs();
    return job < jobs.size() ? fakes::PdfText(jobs[job].pdf).simplified() : QString();
  }
  // Lists the prompts alone, as "objectName|caption"; message boxes are of another kind and are
  // left out, so a test can count the two separately.
  QStringList modales() {
    QStringList out;
    for (const ui::DialogRecord& r : DialogTester::records())
      if (r.kind == ui::DialogKind::Modal) out << r.objectName + QLatin1Char('|') + r.caption;
    return out;
  }

private Q_SLOTS:
  void initTestCase() { Functions::Inicializa(); }
  void cleanupTestCase() { Functions::Finaliza(); }

  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    // Names the slip template. The tests of a missing or damaged template overwrite this key
    // later.
    ini().WriteString(QStringLiteral("Reportes"), QStringLiteral("Deposito"), QStringLiteral("Deposito.fr3"));
    rezConsts::InicializaGlobales();
    // These assignments come after InicializaGlobales so that the test's values are the ones left
    // standing.
    rezConsts::sPrinterTicketName = QStringLiteral("EPSON TM-T20");
    rezConsts::bUseCajonSerial = false;
    rezConsts::iIndexPrinterConection = 0;
    // The drawer port is a plain file name, so a pulse leaves cajon.prn in the program folder. Its
    // existence tells whether the drawer was opened.
    rezConsts::sPuertoCajon = QStringLiteral("cajon.prn");
    rezConsts::iUsuarioActual = 1;
    QVERIFY(dm::ConectaBaseDatos());
    // Tests that need a moving clock replace this again with their own function.
    EntradaEfectivo::Ahora = [] { return kAhora; };
    impresora_ = std::make_unique<fakes::PrinterSinkScope>();
    DialogTester::clear();
  }
  void cleanup() {
    // Taken before clear() empties the queue and compared on the last line: a failed QCOMPARE
    // returns at once and would skip the rest of the cleanup. A count above zero means that a
    // prompt the test expected never appeared.
    const int pendientes = DialogTester::pendingModals();
    impresora_.reset();
    // Must be put back: unDiaSinCorteSigueAlSiguiente leaves a function holding a reference to its
    // own local variable, which is gone by now.
    EntradaEfectivo::Ahora = [] { return QDateTime::currentDateTime(); };
    // The connection goes before the folder it was opened for, and the pointer is cleared so that
    // nothing keeps the deleted module.
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(pendientes, 0);
  }

  // --- Opening cash ----------------------------------------------------------------------

  void openingCash_data() {
    QTest::addColumn<QString>("antes");        // rows already there, see below
    QTest::addColumn<QString>("tecleado");     // empty: no prompt expected
    QTest::addColumn<QString>("registrada");   // the row left, empty for none
    // User 7 is passed in while the current user global is 1, so the row proves that the argument
    // is what gets stored. Opening cash has no comment, hence the null.
    const QString fila = QStringLiteral("I %1 7 1 <null>");
    QTest::newRow("primer inicio del día") << "" << "500" << fila.arg("500.0000");
    // Zero is dropped at the first opening of the day but kept when a cut has already closed a
    // shift today, as the case with a later cut shows. The return value follows the row: false
    // when nothing was stored.
    QTest::newRow("cero en el primer inicio no se guarda") << "" << "0" << "";
    QTest::newRow("cancelado") << "" << "<cancelar>" << "";
    QTest::newRow("abierta hoy sin corte") << "inicial hoy" << "" << "";
    // The cut at 07:00 ends before the opening at 08:00, so that opening belongs to the running
    // shift and nothing is asked.
    QTest::newRow("corte anterior a la apertura de hoy") << "inicial hoy, corte antes" << "" << "";
    QTest::newRow("corte después de abrir: cero se guarda") << "inicial hoy, corte después" << "0" << fila.arg("0.0000");
    QTest::newRow("corte después de abrir: con centavos") << "inicial hoy, corte después" << "250.75"
                                                          << fila.arg("250.7500");
    // A day closed without a cut goes on today: its opening cash is the shift's, still in the drawer.
    QTest::newRow("abierta ayer sin corte") << "inicial ayer" << "" << "";
    QTest::newRow("abierta ayer y cortada") << "inicial ayer, corte ayer" << "80" << fila.arg("80.0000");
    QTest::newRow("cortada ayer: cero en el primer inicio no se guarda") << "inicial ayer, corte ayer" << "0" << "";
    QTest::newRow("la apertura de otra caja no cuenta") << "inicial hoy caja 2" << "120" << fila.arg("120.0000");
    // A row of type "A" at 08:00 leaves the shift without opening cash, so the prompt still comes.
    QTest::newRow("un depósito no es apertura") << "depósito hoy" << "60.5" << fila.arg("60.5000");
  }
  void openingCash() {
    QFETCH(QString, antes);
    QFETCH(QString, tecleado);
    QFETCH(QString, registrada);
    const QDateTime hoy8(kAhora.date(), QTime(8, 0));
    // "inicial hoy caja 2" also begins with "inicial hoy", so it has to be tested first; otherwise
    // the row would go to register 1 and no prompt would come.
    if (antes.startsWith(QLatin1String("inicial hoy caja 2"))) entrada(2, QStringLiteral("I"), hoy8);
    else if (antes.startsWith(QLatin1String("inicial hoy"))) entrada(1, QStringLiteral("I"), hoy8);
    if (antes.startsWith(QLatin1String("inicial ayer"))) entrada(1, QStringLiteral("I"), hoy8.addDays(-1));
    // 36000 s after 08:00 is 18:00 yesterday. The two cuts of today further down fall at 07:00 and
    // at 08:10, one on each side of the 08:00 opening.
    if (antes.endsWith(QLatin1String("corte ayer"))) corte(1, hoy8.addDays(-1).addSecs(36000));
    if (antes == QStringLiteral("depósito hoy")) entrada(1, QStringLiteral("A"), hoy8);
    if (antes.endsWith(QLatin1String("corte antes"))) corte(1, hoy8.addSecs(-3600));
    if (antes.endsWith(QStringLiteral("corte después"))) corte(1, hoy8.addSecs(600));
    corte(2, hoy8.addSecs(1800));   // another register's cut never counts

    // An answer is queued only where a prompt is expected; if that prompt did not come, cleanup
    // would find the answer still pending.
    if (!tecleado.isEmpty()) responde(tecleado);
    const bool hecho = EntradaEfectivo::VerificaEfectivoInicial(1, 7, rezFunc::tpPrnWindows, false);
    QCOMPARE(hecho, !registrada.isEmpty());
    QCOMPARE(modales(), tecleado.isEmpty() ? QStringList() : QStringList{QStringLiteral("frmCantidad|Dinero Inicial en caja")});
    QCOMPARE(registradas(), registrada.isEmpty() ? QStringList() : QStringList{registrada});
    // With the Windows printer type a stored row gives exactly one slip, a stored zero included,
    // and no row gives none.
    QCOMPARE(impresora_->sink().jobs().size(), registrada.isEmpty() ? 0 : 1);
  }

  // The drawer of box 1 through two days without a cut: 500 opening cash and a deposit of 200
  // on the first day are still there the next morning, no new opening cash is asked for, and
  // the cash the cut counts (the drawer amount) is the 700 in the drawer.
  void unDiaSinCorteSigueAlSiguiente() {
    QDateTime ahora = kAhora.addDays(-1);
    // Captured by reference so that changing the local variable moves the clock between calls.
    EntradaEfectivo::Ahora = [&ahora] { return ahora; };
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
    // Gives the register an earlier cut, on the 17th at 09:30:15. Its end opens the window summed
    // at the end of the test.
    corte(1, ahora.addDays(-1));
    Currency cajon;   // the cash physically in the drawer
    responde(QStringLiteral("500"));
    QVERIFY(EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnNone, false));
    cajon += Currency(500);
    // The deposit falls at 12:30:15 on the 18th, well inside the shift that the opening cash
    // began.
    ahora = ahora.addSecs(3 * 3600);
    responde(QStringLiteral("200"), QStringLiteral("cambio"));
    QVERIFY(EntradaEfectivo::DepositoEfectivo());
    cajon += Currency(200);

    ahora = kAhora;   // the next morning, the program started again
    // No answer is queued, since no prompt should come. The next line counts the opening prompts
    // of both days together and finds just the one from the 18th.
    QVERIFY(!EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnNone, false));
    QCOMPARE(modales().count(QStringLiteral("frmCantidad|Dinero Inicial en caja")), 1);
    // Dereferenced without a test because the cut stored above guarantees a value. The sum runs
    // from that end to the next morning: 500 + 200 = 700.
    const QDateTime inicio = *SelloCaja::FinUltimoCorte(conn(), 1);
    QCOMPARE(ValuesInBoxUnit::CalculaEfectivoCaja(conn(), 1, inicio, kAhora).toString(), cajon.toString());
  }

  // Another workstation of the box records the opening cash while this prompt is open: the
  // shift has its opening cash, this amount is not stored and the cashier is told so.
  void aperturaDeOtraEstacionMientrasPregunta() {
    // The row is inserted from inside the open prompt, after the check that decided to ask. Only a
    // second check at the moment of storing can notice it.
    DialogTester::queueModal([this](QDialog& d) {
      entrada(1, QStringLiteral("I"), kAhora.addSecs(-5), QStringLiteral("300"));
      fakes::Teclea(d.findChild<QLineEdit*>(QStringLiteral("txtCantidad")), QStringLiteral("500"));
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
    });
    QVERIFY(!EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnWindows, true));
    // 300 is the other station's amount alone; had this one been stored as well, the sum would be
    // 800.
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT SUM(importe) FROM entradaefectivo")).Escalar().toString(),
             QStringLiteral("300"));
    QCOMPARE(testenv::mensajes().size(), 1);
    QVERIFY2(testenv::mensajes().first().contains(
                 QStringLiteral("Otra estación ya registró el dinero inicial de la caja 1 en este turno. Este importe no "
                                "se guardó; si entró al cajón, regístrelo como depósito.")),
             qPrintable(testenv::mensajes().first()));
    QVERIFY(impresora_->sink().jobs().isEmpty());
    QVERIFY(!QFile::exists(folder_->file(QStringLiteral("cajon.prn"))));
  }

  // The last argument asks for the drawer, so this path leaves three traces: the row, the slip and
  // the pulse.
  void openingCashSlip() {
    responde(QStringLiteral("1500.5"));
    QVERIFY(EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnWindows, true));
    const auto jobs = impresora_->sink().jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs[0].printer, QStringLiteral("EPSON TM-T20"));
    const QString texto = textoImpreso();
    // The slip has its own formats: the date is day first, and the typed 1500.5 becomes $1,500.50
    // with a thousands separator and two decimals.
    for (const QString& e : {QStringLiteral("DINERO INICIAL EN CAJA"), QStringLiteral("Caja: 1"),
                             QStringLiteral("Fecha: 19/07/2024 Hora: 09:30:15"), QStringLiteral("Usuario: ADMINISTRADOR"),
                             QStringLiteral("Importe: $1,500.50")})
      QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral(" | ") + texto));
    QFile cajon(folder_->file(QStringLiteral("cajon.prn")));
    QVERIFY(cajon.open(QIODevice::ReadOnly));
    QCOMPARE(cajon.readAll(), kPulsoPuerto);
  }

  // With either of these printer types the amount is still recorded, but there is no slip and the
  // drawer stays shut even though the call asks for it.
  void openingCashWithoutWindowsPrinter_data() {
    QTest::addColumn<int>("tipo");
    QTest::newRow("tpPrnNative") << int(rezFunc::tpPrnNative);
    QTest::newRow("tpPrnNone") << int(rezFunc::tpPrnNone);
  }
  void openingCashWithoutWindowsPrinter() {
    QFETCH(int, tipo);
    responde(QStringLiteral("300"));
    QVERIFY(EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::TypPrinter(tipo), true));
    QCOMPARE(registradas().size(), 1);
    QVERIFY(impresora_->sink().jobs().isEmpty());
    QVERIFY(!QFile::exists(folder_->file(QStringLiteral("cajon.prn"))));
  }

  // The maximum itself is allowed: 1000.01 is refused with the prompt left open, then 1000 is
  // accepted and stored in the same run.
  void amountAboveTheMaximumIsRefused() {
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), QStringLiteral("1000"));
    DialogTester::queueModal([](QDialog& d) {
      auto* txtCantidad = d.findChild<QLineEdit*>(QStringLiteral("txtCantidad"));
      auto* btnAceptar = d.findChild<QPushButton*>(QStringLiteral("btnAceptar"));
      fakes::Teclea(txtCantidad, QStringLiteral("1000.01"));
      btnAceptar->click();
      QVERIFY(d.isVisible());
      QCOMPARE(DialogTester::last().text, QStringLiteral("La cantidad es Incorrecta!!!"));
      QCOMPARE(DialogTester::last().dlgType, ui::mtConfirmation);
      // The refused text stays selected, so typing 1000 next replaces it instead of adding to it.
      QCOMPARE(txtCantidad->selectedText(), QStringLiteral("1000.01"));
      fakes::Teclea(txtCantidad, QStringLiteral("1000"));
      btnAceptar->click();
    });
    QVERIFY(EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnNone, false));
    QCOMPARE(registradas(), QStringList{QStringLiteral("I 1000.0000 1 1 <null>")});
  }

  void aDatabaseErrorRecordsAndPrintsNothing() {
    // The exception has to exist before the trigger that raises it. From then on every insert into
    // the table fails inside the database, after the prompt has been answered.
    exec(QStringLiteral("CREATE EXCEPTION E_CAJA 'caja cerrada'"));
    exec(QStringLiteral("CREATE TRIGGER T_CAJA FOR entradaefectivo BEFORE INSERT AS BEGIN EXCEPTION E_CAJA; END"));
    responde(QStringLiteral("500"));
    QVERIFY(!EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnWindows, true));
    const ui::DialogRecord caja = DialogTester::last();
    QVERIFY2(caja.text.startsWith(QStringLiteral("EZDatabaseError Se provoco la excepción : ")), qPrintable(caja.text));
    QVERIFY(caja.text.contains(QStringLiteral("caja cerrada")));
    QCOMPARE(caja.caption, QStringLiteral("Error"));
    // The slip and the pulse must wait for the row: with the insert refused, neither may happen.
    QVERIFY(impresora_->sink().jobs().isEmpty());
    QVERIFY(!QFile::exists(folder_->file(QStringLiteral("cajon.prn"))));
  }

  // --- Deposits --------------------------------------------------------------------------

  void deposit_data() {
    // A dash means the key is absent and an empty text means it is there with no value. For Caja
    // both lead to register 1.
    QTest::addColumn<QString>("caja");          // [Config] Caja ("-": no key)
    QTest::addColumn<QString>("tipoPrinter");   // [Config] TipoPrinter ("-": no key)
    QTest::addColumn<QString>("cajon");         // [Config] EnableCajon ("-": no key)
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("comentario");
    QTest::addColumn<QString>("registrada");
    QTest::addColumn<bool>("impreso");
    QTest::addColumn<bool>("abierto");
    // Without a TipoPrinter the deposit is stored, but nothing is printed and the drawer stays
    // shut despite EnableCajon being S.
    QTest::newRow("sin impresora configurada") << "-" << "-" << "S" << "200" << "cambio" << "A 200.0000 1 1 CAMBIO"
                                               << false << false;
    // Comments are stored in capitals, accented letters included, and the apostrophe has to reach
    // the table intact.
    QTest::newRow("impresora de Windows y cajón") << "3" << "tpPrnWindows" << "S" << "1500.5"
                                                  << "pago a don josé o'neil" << "A 1500.5000 1 3 PAGO A DON JOSÉ O'NEIL"
                                                  << true << true;
    // The printer type is matched whatever its case, and the slip does not depend on the drawer
    // setting. A comment left blank is stored as empty, not as null.
    QTest::newRow("cajón apagado") << "2" << "TPPRNWINDOWS" << "N" << "10" << "" << "A 10.0000 1 2 " << true << false;
    QTest::newRow("caja vacía es la 1") << "" << "tpPrnNone" << "S" << "15" << "x" << "A 15.0000 1 1 X" << false << false;
    QTest::newRow("cero no se guarda") << "-" << "tpPrnWindows" << "S" << "0" << "nada" << "" << false << false;
    QTest::newRow("cancelado") << "-" << "tpPrnWindows" << "S" << "<cancelar>" << "" << "" << false << false;
  }
  void deposit() {
    QFETCH(QString, caja);
    QFETCH(QString, tipoPrinter);
    QFETCH(QString, cajon);
    QFETCH(QString, importe);
    QFETCH(QString, comentario);
    QFETCH(QString, registrada);
    QFETCH(bool, impreso);
    QFETCH(bool, abierto);
    // Removed first so that the "-" cases really run without the key, whatever the demo folder
    // brings.
    ini().DeleteKey(QStringLiteral("Config"), QStringLiteral("Caja"));
    if (caja != QLatin1String("-")) ini().WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), caja);
    if (tipoPrinter != QLatin1String("-"))
      ini().WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), tipoPrinter);
    if (cajon != QLatin1String("-")) ini().WriteString(QStringLiteral("Config"), QStringLiteral("EnableCajon"), cajon);

    responde(importe, comentario);
    QCOMPARE(EntradaEfectivo::DepositoEfectivo(), !registrada.isEmpty());
    QCOMPARE(modales(), QStringList{QStringLiteral("frmCantidadComent|Depósito de efectivo en caja")});
    QCOMPARE(registradas(), registrada.isEmpty() ? QStringList() : QStringList{registrada});
    QCOMPARE(impresora_->sink().jobs().size(), impreso ? 1 : 0);
    QCOMPARE(QFile::exists(folder_->file(QStringLiteral("cajon.prn"))), abierto);
    if (!impreso) return;
    const QString texto = textoImpreso();
    QVERIFY2(texto.contains(QStringLiteral("DEPÓSITO DE EFECTIVO EN CAJA")), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Caja: ") + (caja == QLatin1String("-") ? QStringLiteral("1") : caja)),
             qPrintable(texto));
    // Takes everything from the fifth word on, so a comment with spaces comes back whole: "A
    // 1500.5000 1 3 PAGO A DON JOSÉ O'NEIL" gives "PAGO A DON JOSÉ O'NEIL". When it is empty, the
    // check below demands that the slip carry no comment label.
    const QString comentado = registrada.section(QLatin1Char(' '), 4);
    QCOMPARE(texto.contains(QStringLiteral("Comentario: ") + comentado), !comentado.isEmpty());
  }

  // A cut stored by a workstation whose clock runs ten minutes ahead of this one's: the opening
  // cash or a deposit stored after it is stamped in the second after that cut's end, so the next
  // cut of the box counts it, instead of falling into the window that cut already closed.
  void trasCorteAdelantado_data() {
    // Two further tests take their rows from here, so a change to this column or its rows reaches
    // them too.
    QTest::addColumn<bool>("inicial");
    QTest::newRow("dinero inicial") << true;
    QTest::newRow("depósito") << false;
  }
  void trasCorteAdelantado() {
    QFETCH(bool, inicial);
    corte(1, kAhora.addSecs(600));
    responde(QStringLiteral("100"));
    QVERIFY(inicial ? EntradaEfectivo::VerificaEfectivoInicial(1, 7, rezFunc::tpPrnNone, false)
                    : EntradaEfectivo::DepositoEfectivo(nullptr));
    // The cut ends at 09:40:15 while the clock says 09:30:15; the later of the two wins and one
    // second is added, giving 09:40:16.
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT FechaHora FROM entradaefectivo")).Escalar().toDateTime(),
             QDateTime(kAhora.date(), QTime(9, 40, 16)));
  }

  // Amounts of one register stored in the same second (a deposit right after the opening cash,
  // or every row stamped in the second after a cut stored by a clock that ran ahead): each slip
  // shows its own amount only, and every row keeps the stamp it was stored with, so the cut
  // that follows counts them all.
  void slipOfEachAmountInOneSecond_data() { trasCorteAdelantado_data(); }
  void slipOfEachAmountInOneSecond() {
    QFETCH(bool, inicial);
    // The shared flag has another meaning here: true leaves the clock ahead of any cut, false adds
    // a cut ten minutes in the future. The same three amounts are stored in both cases.
    if (!inicial) corte(1, kAhora.addSecs(600));
    // Deposits take their printer type from config.ini, whereas the opening cash receives it as an
    // argument.
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    responde(QStringLiteral("500"));
    QVERIFY(EntradaEfectivo::VerificaEfectivoInicial(1, 1, rezFunc::tpPrnWindows, false));
    responde(QStringLiteral("40"), QStringLiteral("fondo"));
    QVERIFY(EntradaEfectivo::DepositoEfectivo());
    responde(QStringLiteral("7.25"), QStringLiteral("cambio"));
    QVERIFY(EntradaEfectivo::DepositoEfectivo());
    QCOMPARE(impresora_->sink().jobs().size(), 3);
    const QStringList importes{QStringLiteral("Importe: $500.00"), QStringLiteral("Importe: $40.00"),
                               QStringLiteral("Importe: $7.25")};
    // Compares each of the three slips with each of the three amounts: an amount must appear on
    // its own slip and be absent from the other two.
    for (int job = 0; job < 3; ++job)
      for (int i = 0; i < 3; ++i)
        QVERIFY2(textoImpreso(job).contains(importes[i]) == (i == job), qPrintable(textoImpreso(job)));
    QVERIFY2(textoImpreso(0).contains(QStringLiteral("DINERO INICIAL EN CAJA")), qPrintable(textoImpreso(0)));
    QVERIFY2(textoImpreso(2).contains(QStringLiteral("Comentario: CAMBIO")), qPrintable(textoImpreso(2)));
    // The second shared by the three rows: the clock's own, 09:30:15, or the one after the
    // advanced cut, 09:40:16. None may be pushed forward to make it unique.
    const QDateTime sello = inicial ? QDateTime(kAhora.date(), QTime(9, 30, 15)) : QDateTime(kAhora.date(), QTime(9, 40, 16));
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT COUNT(*) FROM entradaefectivo WHERE FechaHora = :s"))
                 .p(QStringLiteral("s"), sello)
                 .Escalar()
                 .toInt(),
             3);
  }

  // The box's lock held by a cut or a sale at another workstation: the opening cash or the
  // deposit waits for it; held the whole wait, the cashier is told and nothing is stored, so a
  // cut that fixed its end meanwhile never misses a row stamped before it. Let go, it is stored.
  void cajaOcupada_data() { trasCorteAdelantado_data(); }
  void cajaOcupada() {
    QFETCH(bool, inicial);
    auto otra = folder_->connect();
    // Held in an optional so that the transaction can be ended halfway through the test. It runs
    // on a second connection, because a lock taken on the first would not stand in its own way.
    std::optional<db::TTransaccion> corteEnCurso(std::in_place, *otra);
    db::TSql(*otra, QStringLiteral("SELECT numero FROM cajas WHERE numero = 1 WITH LOCK")).Escalar();
    const int espera = conn().LockTimeout;
    // Shortens the wait so that the first attempt gives up while the lock is still held.
    conn().LockTimeout = 0;
    // Queues a fresh answer on each call, as the prompt is shown in both attempts: the amount is
    // asked even while the register is locked.
    auto guarda = [inicial] {
      responde(QStringLiteral("100"));
      return inicial ? EntradaEfectivo::VerificaEfectivoInicial(1, 7, rezFunc::tpPrnNone, false)
                     : EntradaEfectivo::DepositoEfectivo(nullptr);
    };
    DialogTester::clear();
    const bool guardado = guarda();
    // Restored before the checks, because a failed QVERIFY would leave the function with the
    // shortened wait in place.
    conn().LockTimeout = espera;
    QVERIFY(!guardado);
    // The refused attempt must not leave its transaction open on the shared connection.
    QVERIFY(!conn().InTransaction());
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT COUNT(*) FROM entradaefectivo")).Escalar().toInt(), 0);
    QCOMPARE(testenv::mensajes().size(), 1);
    QVERIFY2(testenv::mensajes().first().contains(
                 QStringLiteral("La caja 1 estuvo ocupada todo este tiempo con su corte, una venta o una compra. "
                                "El efectivo no se guardó; regístrelo de nuevo.")),
             qPrintable(testenv::mensajes().first()));
    // Ending the transaction frees the register's row, and the same call now succeeds.
    corteEnCurso.reset();
    QVERIFY(guarda());
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT COUNT(*) FROM entradaefectivo")).Escalar().toInt(), 1);
  }

  // A [Config] Caja that names no register (a letter, a fraction, 0, a negative): neither a
  // deposit nor the opening cash is recorded under a number no cut counts; the cashier is told
  // before any amount is asked.
  void cashForARegisterThatIsNone_data() {
    QTest::addColumn<QString>("caja");
    QTest::newRow("letras") << "abc";
    QTest::newRow("fracción") << "1.5";
    QTest::newRow("cero") << "0";
    QTest::newRow("negativa") << "-2";
  }
  void cashForARegisterThatIsNone() {
    QFETCH(QString, caja);
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), caja);
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("S"));
    const QString aviso = QStringLiteral("El número de caja de esta estación (config.ini, [Config] Caja) no es válido");

    // No answer is queued: the number has to be rejected before the prompt. The message quotes the
    // text as it is written in config.ini.
    QVERIFY(!EntradaEfectivo::DepositoEfectivo());
    QCOMPARE(testenv::mensajes().size(), 1);
    QVERIFY2(testenv::mensajes().first().contains(aviso + QStringLiteral(": \"") + caja + QLatin1Char('"')),
             qPrintable(testenv::mensajes().first()));
    QCOMPARE(modales(), QStringList());

    // The main window's register, read from the same text.
    DialogTester::clear();
    // toInt() gives 0 for "abc" and for "1.5", yet the message must still quote the original text,
    // so the number passed in is not enough to build it.
    QVERIFY(!EntradaEfectivo::VerificaEfectivoInicial(caja.toInt(), 1, rezFunc::tpPrnWindows, true));
    QCOMPARE(testenv::mensajes().size(), 1);
    QVERIFY2(testenv::mensajes().first().contains(aviso + QStringLiteral(": \"") + caja + QLatin1Char('"')),
             qPrintable(testenv::mensajes().first()));

    QCOMPARE(modales(), QStringList());
    QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT COUNT(*) FROM entradaefectivo")).Escalar().toInt(), 0);
    QVERIFY(impresora_->sink().jobs().isEmpty());
    QVERIFY(!QFile::exists(folder_->file(QStringLiteral("cajon.prn"))));
  }

  // Of 310 typed letters the field keeps 300, already in capitals while the prompt is open, and
  // the stored comment is that same text.
  void depositCommentIsCappedAt300() {
    DialogTester::queueModal([](QDialog& d) {
      fakes::Teclea(d.findChild<QLineEdit*>(QStringLiteral("txtCantidad")), QStringLiteral("5"));
      auto* txtComent = d.findChild<QLineEdit*>(QStringLiteral("txtComent"));
      fakes::Teclea(txtComent, QString(310, QLatin1Char('a')));
      QCOMPARE(txtComent->text(), QString(300, QLatin1Char('A')));
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
    });
    QVERIFY(EntradaEfectivo::DepositoEfectivo());
    QCOMPARE(registradas(), QStringList{QStringLiteral("A 5.0000 1 1 ") + QString(300, QLatin1Char('A'))});
  }

  // --- The slip ----------------------------------------------------------------------------

  void slipWithoutTemplate_data() {
    QTest::addColumn<QString>("deposito");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("sin nombre") << "" << "El archivo de Deposito especificado no existe";
    QTest::newRow("archivo que no existe") << "NoEsta.fr3" << "No se encontró el archivo de reporte especificado.";
    // A file that is there but is no report template (damaged, or some other file) is told too:
    // the cashier otherwise waits for a slip that never comes.
    QTest::newRow("archivo que no es un reporte")
        << "Roto.fr3"
        << "No se pudo preparar el reporte de depósito: el archivo \"%1/Roto.fr3\" no es un reporte o no se "
           "pudo leer.";
  }
  void slipWithoutTemplate() {
    QFETCH(QString, deposito);
    QFETCH(QString, mensaje);
    // Written for all the cases, though just the last one names it. Its root element is never
    // closed, so it does not parse as XML.
    QFile roto(folder_->file(QStringLiteral("Reportes/Roto.fr3")));
    QVERIFY(roto.open(QIODevice::WriteOnly));
    roto.write("<?xml version=\"1.0\"?><TfrxReport><Pagina/>");
    roto.close();
    ini().WriteString(QStringLiteral("Reportes"), QStringLiteral("Deposito"), deposito);
    // Called directly and with no row stored: the template is what is being tested, and each case
    // must end in a single message and no print job.
    EntradaEfectivo::ImprimeDeposito(1, kAhora, kAhora);
    QCOMPARE(DialogTester::records().size(), 1);
    // Only the third message has a %1, filled with the folder's path; the other two pass through
    // unchanged.
    QCOMPARE(DialogTester::last().text, mensaje.replace(QStringLiteral("%1"), folder_->file(QStringLiteral("Reportes"))));
    QVERIFY(impresora_->sink().jobs().isEmpty());
  }

  void aDrawerThatCannotOpenStillPrints() {
    // The folders in this path do not exist, so the port cannot be opened. The deposit must still
    // return true and print its slip, with the failure reported in an error box.
    rezConsts::sPuertoCajon = QStringLiteral("no/hay/puerto.prn");
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("S"));
    responde(QStringLiteral("40"), QStringLiteral("fondo"));
    QVERIFY(EntradaEfectivo::DepositoEfectivo());
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(impresora_->sink().jobs().size(), 1);
  }
};

TOLVAR_TEST_MAIN(TestEntradaEfectivo)
#include "tst_entradaefectivo.moc"
