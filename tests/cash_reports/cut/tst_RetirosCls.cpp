// The cash-withdrawal watcher: from the drawer amount and its settings it reminds, locks,
// unlocks and forgets, and tells the sales screen only by the posted sub-codes of 1924. The
// stored lock survives a restart; a cash cut starts the counted cash again.
#include "support/SoloLectura.h"
#include "support/MovimientosCaja.h"
#include "support/PlantillasPrueba.h"
#include "support/PantallaVentas.h"
#include "support/TestEnv.h"

#include "cash_reports/cut/CorteRegistros.h"
#include "cash_reports/cut/Retiros.h"
#include "cash_reports/cut/RetirosCls.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "cash_reports/CteThreadUnit.h"
#include "core/data/FixedConnPool.h"
#include "core/Mensajes.h"
#include "core/VentanaAlojada.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/Teclado.h"
#include "platform/db/Reloj.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Process.h"
#include "platform/ui/Dialogs.h"
#include "sales/GanchosVenta.h"
#include "sales/screen/Ventas.h"

#include <QApplication>
#include <QThread>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <limits>

#include <unistd.h>

using money::Currency;
using RetirosCls::TRetiro;
using ui::DialogTester;

namespace {

Currency c(const QString& s) { return *Currency::parse(s); }

// Records the sub-codes the watcher posts with 1924 and, when a sales screen is given, relays
// them to it as the main window does.
class Buzon : public QObject {
public:
  // Messages still queued from an earlier case are delivered (and dropped) first.
  Buzon() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~Buzon() override { QCoreApplication::instance()->removeEventFilter(this); }
  QStringList codigos;
  bool relevo = false;   // relay to the open sales screen
  // The posted messages so far, then forgotten.
  QString toma() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QString r = codigos.join(QLatin1Char(' '));
    codigos.clear();
    return r;
  }

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == QCoreApplication::instance() && e->type() == Mensajes::TMensaje::Tipo()) {
      auto* m = static_cast<Mensajes::TMensaje*>(e);
      if (m->Msg == Mensajes::WM_MESSAGESVENTAS) {
        codigos << QString::number(m->WParam);
        if (relevo)
          for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<VentanaAlojada::IVentanaVentas*>(w)) {
              Mensajes::PostMessageVentana(w, int(m->WParam));
              break;
            }
        return true;
      }
    }
    return false;
  }
};

} // namespace

class TestRetirosCls : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  static void ajustes(const QStringList& claves) {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    for (const QString& kv : claves)
      ini.WriteString(QStringLiteral("Ventas"), kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    ini.UpdateFile();
  }
  static bool bloqueoGuardado() {
    return ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadBool(QStringLiteral("Ventas"), QStringLiteral("Locked"), false);
  }

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() {
    CteThreadUnit::TCorteComun::AntesDeConsulta = {};
    QTRY_COMPARE_WITH_TIMEOUT(ValuesInBoxUnit::TCajaThread::Vivos(), 0, 30000);
    QVERIFY(!GanchosVenta::AcumulaEfectivo());
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    testenv::CierraDemo(folder_);
  }

  // Each row: settings, cash movements written before the watcher starts, then steps:
  //   "V 999.99" a computation gives that amount      "T" a tick of the reminder timer
  //   "S 100" a withdrawal of 100                      "RESET" the card cash-back's reset
  //   "U" the sales screen attaches                    "RELOAD" the settings are reread
  //   "+<movement>" a movement is written (see MovimientosCaja.h)
  //   "AJUSTE k=v" a setting of [Ventas] is changed (the settings window)
  //   "= 1928 1925" the sub-codes posted since the last check
  // and at the end: the lock status, [Ventas] Locked and whether the reminder timer runs.
  void casos_data() {
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<QStringList>("movimientos");
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<bool>("bloqueado");
    QTest::addColumn<bool>("guardado");
    QTest::addColumn<bool>("temporizador");

    const QStringList inicial500{"I 00:00:00 500"};
    const QStringList bloquea{"DisableVentas=1"};
    QTest::newRow("debajo del límite: solo oculta")
        << QStringList{} << inicial500 << QStringList{"V 999.99", "= 1927"} << false << false << false;
    QTest::newRow("en el límite: aviso inmediato")
        << QStringList{} << inicial500 << QStringList{"V 1000", "= 1928"} << false << false << true;
    QTest::newRow("avisos cada tic sin bloqueo")
        << QStringList{} << inicial500 << QStringList{"V 1000", "T", "T", "T", "T", "= 1928 1928 1928 1928 1928"} << false
        << false << true;
    QTest::newRow("tercer tic bloquea")
        << bloquea << inicial500 << QStringList{"V 1000", "T", "T", "= 1928 1928 1928", "T", "= 1928 1925"} << true << true
        << false;
    QTest::newRow("CountAdvertencias 0: el primer tic bloquea")
        << QStringList{"DisableVentas=1", "CountAdvertencias=0"} << inicial500 << QStringList{"V 1000", "T", "= 1928 1928 1925"}
        << true << true << false;
    QTest::newRow("bloqueado no avisa aunque siga arriba")
        << bloquea << inicial500 << QStringList{"V 1000", "T", "T", "T", "= 1928 1928 1928 1928 1925", "V 1200", "= "} << true
        << true << false;
    QTest::newRow("un cálculo debajo desbloquea")
        << bloquea << inicial500 << QStringList{"V 1000", "T", "T", "T", "=  1928 1928 1928 1928 1925", "V 900", "= 1927 1926"}
        << false << false << false;
    QTest::newRow("avisando: un cálculo debajo detiene")
        << QStringList{} << inicial500 << QStringList{"V 1500", "T", "= 1928 1928", "V 400", "= 1927"} << false << false << false;
    QTest::newRow("reset del reembolso desbloquea sin olvidar el bloqueo")
        << bloquea << inicial500 << QStringList{"V 1000", "T", "T", "T", "RESET", "= 1928 1928 1928 1928 1925 1926", "V 1200", "= "}
        << false << true << false;
    QTest::newRow("reinicio bloqueado: se anuncia al abrir ventas")
        << QStringList{"EnableMessages=1", "DisableVentas=1", "Locked=1"} << inicial500 << QStringList{"U", "= 1925", "V 900", "= 1927 1926"} << false
        << false << false;
    // Without DisableVentas nothing locks the sales screen: a lock stored before it was turned
    // off is neither announced nor in force, and is forgotten.
    QTest::newRow("bloqueo guardado sin DisableVentas no se anuncia")
        << QStringList{"EnableMessages=1", "Locked=1"} << inicial500 << QStringList{"U", "= "} << false << false << false;
    QTest::newRow("DisableVentas apagado en los ajustes mientras bloquea")
        << QStringList{"EnableMessages=1", "DisableVentas=1"} << inicial500
        << QStringList{"V 1000", "T", "T", "T", "= 1928 1928 1928 1928 1925", "AJUSTE DisableVentas=0", "RELOAD", "= 1926",
                       "V 1200", "= 1928"}
        << false << false << true;
    QTest::newRow("corte de caja: el inicial anterior ya no cuenta")
        << QStringList{} << QStringList{"I 00:00:00 500", "CORTE 00:00:01"} << QStringList{"V 600", "= 1928"} << false << false
        << true;
    QTest::newRow("corte durante el día y recarga de ajustes")
        << QStringList{} << inicial500 << QStringList{"V 600", "= 1927", "+CORTE 00:00:01", "RELOAD", "V 600", "= 1928"} << false
        << false << true;
    // Turning the watcher off ends whatever it had started: the reminders stop, a lock is
    // lifted and forgotten, since no computation would ever lift it again.
    QTest::newRow("apagado en los ajustes mientras avisa")
        << QStringList{"EnableMessages=1"} << inicial500
        << QStringList{"V 1000", "T", "= 1928 1928", "AJUSTE EnableMessages=0", "RELOAD", "= 1927"} << false << false
        << false;
    QTest::newRow("apagado en los ajustes mientras bloquea")
        << QStringList{"EnableMessages=1", "DisableVentas=1"} << inicial500
        << QStringList{"V 1000", "T", "T", "T", "= 1928 1928 1928 1928 1925", "AJUSTE EnableMessages=0", "RELOAD",
                       "= 1927 1926"}
        << false << false << false;
    QTest::newRow("reinicio con bloqueo guardado y vigilante apagado")
        << QStringList{"DisableVentas=1", "Locked=1"} << inicial500 << QStringList{"U", "= "} << false << false << false;
    QTest::newRow("MaxVenta con centavos")
        << QStringList{"MaxVenta=750.25"} << QStringList{} << QStringList{"V 750.24", "= 1927", "V 750.25", "= 1928"} << false
        << false << true;
  }
  void casos() {
    QFETCH(QStringList, config);
    QFETCH(QStringList, movimientos);
    QFETCH(QStringList, pasos);
    QFETCH(bool, bloqueado);
    QFETCH(bool, guardado);
    QFETCH(bool, temporizador);
    ajustes(config);
    testenv::EscribeMovimientos(conn(), movimientos);
    Buzon buzon;
    TRetiro r;
    for (const QString& paso : pasos) {
      const QString arg = paso.section(QLatin1Char(' '), 1).trimmed();
      if (paso.startsWith(QLatin1String("V ")))
        r.SetVentaReal(c(arg));
      else if (paso == QLatin1String("T"))
        r.OnTimer();
      else if (paso.startsWith(QLatin1String("S ")))
        r.SustraeImporteRetiro(c(arg));
      else if (paso == QLatin1String("RESET"))
        r.Reset();
      else if (paso == QLatin1String("U")) {
        r.BeginUpdate();
        r.EndUpdate();
      } else if (paso == QLatin1String("RELOAD"))
        r.ReloadConfig();
      else if (paso.startsWith(QLatin1Char('+')))
        testenv::EscribeMovimientos(conn(), {paso.mid(1)});
      else if (paso.startsWith(QLatin1String("AJUSTE ")))
        ajustes({arg});
      else if (paso.startsWith(QLatin1Char('=')))
        QCOMPARE(buzon.toma(), paso.mid(1).simplified());
      else
        QFAIL(qPrintable(paso));
    }
    QCOMPARE(r.Status() == RetirosCls::tsLock, bloqueado);
    QCOMPARE(bloqueoGuardado(), guardado);
    QCOMPARE(r.TimerActivo(), temporizador);
  }

  // The settings window takes up to 999999 minutes between reminders: a long wait is the
  // longest a timer holds (about 24.8 days), never a wait that wrapped round to a few seconds or
  // below zero (no reminder after the first, no lock).
  void avisoConEsperaLarga_data() {
    QTest::addColumn<int>("minutos");
    QTest::addColumn<int>("intervalo");
    QTest::newRow("5 minutos") << 5 << 300000;
    QTest::newRow("35791 minutos, lo más que cabe") << 35791 << 2147460000;
    QTest::newRow("40000 minutos") << 40000 << std::numeric_limits<int>::max();
    QTest::newRow("71583 minutos") << 71583 << std::numeric_limits<int>::max();
    QTest::newRow("999999 minutos") << 999999 << std::numeric_limits<int>::max();
  }
  void avisoConEsperaLarga() {
    QFETCH(int, minutos);
    QFETCH(int, intervalo);
    ajustes({QStringLiteral("TimeRetiro=%1").arg(minutos)});
    testenv::EscribeMovimientos(conn(), {"I 00:00:00 500"});
    Buzon buzon;
    TRetiro r;
    r.SetVentaReal(c("1000"));
    QCOMPARE(buzon.toma(), QStringLiteral("1928"));
    QVERIFY(r.TimerActivo());
    QCOMPARE(r.IntervaloAviso(), intervalo);
  }

  // A limit too large for money, written by hand in config.ini, is the default limit the sales
  // screen's reminder names, not an error that leaves the program without its watcher.
  void limiteFueraDeRango_data() {
    QTest::addColumn<QString>("maxVenta");
    QTest::addColumn<Currency>("limite");
    QTest::newRow("1e15") << "1e15" << Currency(500);
    QTest::newRow("-1e16") << "-1e16" << Currency(500);
    QTest::newRow("el mayor que cabe") << "900000000000000" << c("900000000000000");
  }
  void limiteFueraDeRango() {
    QFETCH(QString, maxVenta);
    QFETCH(Currency, limite);
    ajustes({QStringLiteral("EnableMessages=1"), QStringLiteral("MaxVenta=") + maxVenta});
    std::unique_ptr<TRetiro> r;
    try {
      r = std::make_unique<TRetiro>();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    QCOMPARE(r->MaxVenta().toString(), limite.toString());
    ajustes({QStringLiteral("MaxVenta=800")});
    r->ReloadConfig();
    QCOMPARE(r->MaxVenta().toString(), c("800").toString());
    ajustes({QStringLiteral("MaxVenta=") + maxVenta});
    try {
      r->ReloadConfig();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    QCOMPARE(r->MaxVenta().toString(), limite.toString());
  }

  // A withdrawal starts a computation only when it may end a reminder or a lock.
  void retiroPideCalculo_data() {
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("retiro");
    QTest::addColumn<bool>("calcula");
    QTest::newRow("sin aviso ni bloqueo") << "" << "800" << false;
    QTest::newRow("avisando y queda debajo") << "1500" << "600" << true;
    QTest::newRow("avisando y sigue arriba") << "1500" << "400" << false;
  }
  void retiroPideCalculo() {
    QFETCH(QString, antes);
    QFETCH(QString, retiro);
    QFETCH(bool, calcula);
    testenv::EscribeMovimientos(conn(), {"I 00:00:00 500"});
    Buzon buzon;
    TRetiro r;
    if (!antes.isEmpty())
      r.SetVentaReal(c(antes));
    r.SustraeImporteRetiro(c(retiro));
    QCOMPARE(r.CalculoPendiente(), calcula);
  }

  // With the watcher off, sales and withdrawals move the estimate and nothing is posted.
  void apagadoNoPublica() {
    Buzon buzon;
    TRetiro r;
    GanchosVenta::AcumulaEfectivo()(c("5000"));
    QCOMPARE(r.Venta().toString(), c("5000").toString());
    QTest::qWait(1300);
    QCOMPARE(buzon.toma(), QString());
    QCOMPARE(ValuesInBoxUnit::TCajaThread::Vivos(), 0);
  }

  // The opening cash of the shift the limit starts from: recorded after the latest cut of the
  // box, whatever its day, as the drawer amount counts it. One stamped at that cut's end was
  // counted by that cut and opened the shift before it; without a cut today one at the day's
  // first instant counts, and one recorded after a cut of an earlier day that no cut closed.
  void efectivoInicialDelTurno_data() {
    QTest::addColumn<QStringList>("movimientos");
    QTest::addColumn<Currency>("inicial");
    QTest::newRow("sin corte hoy") << QStringList{"I 00:00:00 500"} << c("500");
    QTest::newRow("tras el corte de ayer") << QStringList{"CORTE 20:00:00 ayer", "I 20:30:00 400 ayer"} << c("400");
    QTest::newRow("antes del corte de ayer") << QStringList{"I 19:00:00 400 ayer", "CORTE 20:00:00 ayer"} << Currency();
    QTest::newRow("en el fin del corte") << QStringList{"I 00:00:01 500", "CORTE 00:00:01"} << Currency();
    QTest::newRow("después del corte") << QStringList{"CORTE 00:00:01", "I 00:00:01.001 300"} << c("300");
    // Every opening cash of the shift, as the cut counts them, whatever order they come in.
    QTest::newRow("dos aperturas en el turno") << QStringList{"I 00:00:00 500", "I 00:00:02 300"} << c("800");
  }
  void efectivoInicialDelTurno() {
    QFETCH(QStringList, movimientos);
    QFETCH(Currency, inicial);
    testenv::EscribeMovimientos(conn(), movimientos);
    TRetiro r;
    QCOMPARE(r.EfectivoInicialTurno().toString(), inicial.toString());
  }

  // A workstation without a box of its own watches every box: after a cut of box 1 alone, the
  // opening cash of box 2, which no cut has counted, is in the shift still, as the drawer
  // amount and the next cut of every box count it; box 1's, before its cut, is not.
  void efectivoInicialDeTodasLasCajas() {
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Caja"), QString());
    testenv::EscribeMovimientos(conn(), {"I 00:00:00.500 500", "I 00:00:00.600 300 caja2", "CORTE 00:00:01"});
    TRetiro r;
    QCOMPARE(r.EfectivoInicialTurno().toString(), c("300").toString());
  }

  // A box number that names no box (a letter, a negative, a fraction) is no box's opening cash:
  // neither every box's (the text read as 0) nor box 1's.
  void efectivoInicialDeUnaCajaQueNoEs_data() {
    QTest::addColumn<QString>("caja");
    QTest::newRow("letra") << QStringLiteral("abc");
    QTest::newRow("negativa") << QStringLiteral("-2");
    QTest::newRow("fracción") << QStringLiteral("1.5");
  }
  void efectivoInicialDeUnaCajaQueNoEs() {
    QFETCH(QString, caja);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Caja"), caja);
    testenv::EscribeMovimientos(conn(), {"I 00:00:00.500 500", "I 00:00:00.600 300 caja2"});
    TRetiro r;
    QCOMPARE(r.EfectivoInicialTurno().toString(), Currency().toString());
  }

  // A sale saved through the sale's hook adds cash, the computation finds the drawer over the
  // limit and reminds; a withdrawal brings it below and hides the reminder.
  void ventaYRetiroDeVerdad() {
    ajustes({"EnableMessages=1"});
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    testenv::EscribeMovimientos(conn(), {"I 00:00:00 500"});
    Buzon buzon;
    TRetiro r;
    QCOMPARE(r.EfectivoInicialTurno().toString(), c("500").toString());
    testenv::EscribeMovimientos(conn(), {"V T 00:00:01 1200 1"});
    GanchosVenta::AcumulaEfectivo()(c("1200"));
    QTRY_VERIFY_WITH_TIMEOUT(!buzon.codigos.isEmpty(), 15000);
    QCOMPARE(buzon.toma(), QStringLiteral("1928"));
    QCOMPARE(r.Venta().toString(), c("1700").toString());
    testenv::EscribeMovimientos(conn(), {"R 00:00:01 800"});
    r.SustraeImporteRetiro(c("800"));
    QTRY_VERIFY_WITH_TIMEOUT(!buzon.codigos.isEmpty(), 15000);
    QCOMPARE(buzon.toma(), QStringLiteral("1927"));
    QCOMPARE(r.Venta().toString(), c("900").toString());
    QVERIFY(!r.TimerActivo());
  }

  // A cut taken while the program runs starts a new shift: the drawer amount counts from the
  // cut, and so does the opening cash the limit sits on. 500 opened the day; 600 of sales after
  // the cut is over MaxVenta (500) and reminds, whether the new shift opened with nothing or
  // with 300 (a drawer of 900 against a limit of 800), not against the 500 of before the cut.
  void limiteDelTurnoTrasUnCorte_data() {
    QTest::addColumn<QStringList>("trasElCorte");
    QTest::addColumn<QString>("codigos");
    QTest::addColumn<Currency>("inicial");
    QTest::newRow("sin apertura tras el corte") << QStringList{} << QStringLiteral("1928") << Currency();
    QTest::newRow("apertura tras el corte")
        << QStringList{"I 00:00:01.500 300"} << QStringLiteral("1928") << c("300");
  }
  void limiteDelTurnoTrasUnCorte() {
    QFETCH(QStringList, trasElCorte);
    QFETCH(QString, codigos);
    QFETCH(Currency, inicial);
    ajustes({"EnableMessages=1"});
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    testenv::EscribeMovimientos(conn(), {"I 00:00:00 500"});
    Buzon buzon;
    TRetiro r;
    QCOMPARE(r.EfectivoInicialTurno().toString(), c("500").toString());
    testenv::EscribeMovimientos(conn(), QStringList{"CORTE 00:00:01"} + trasElCorte + QStringList{"V T 00:00:02 600 1"});
    GanchosVenta::AcumulaEfectivo()(c("600"));
    QTRY_VERIFY_WITH_TIMEOUT(!buzon.codigos.isEmpty(), 15000);
    QCOMPARE(buzon.toma(), codigos);
    QCOMPARE(r.Venta().toString(), (inicial + c("600")).toString());
    QCOMPARE(r.EfectivoInicialTurno().toString(), inicial.toString());
  }

  // A cut stored at this workstation takes the drawer's cash into its count: the watcher counts
  // again from the cut at once, so the reminder, or the lock, of the shift just closed ends with
  // it instead of ticking on over an emptied drawer until the next sale.
  void corteTerminaAvisoYBloqueo_data() {
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<int>("tics");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("despues");
    QTest::newRow("avisando") << QStringList{"EnableMessages=1"} << 1 << "1928 1928" << "1927";
    QTest::newRow("bloqueado") << QStringList{"EnableMessages=1", "DisableVentas=1"} << 3 << "1928 1928 1928 1928 1925"
                               << "1927 1926";
  }
  void corteTerminaAvisoYBloqueo() {
    QFETCH(QStringList, config);
    QFETCH(int, tics);
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    ajustes(config);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    testenv::EscribeMovimientos(conn(), {"I 00:00:00 500", "V T 00:00:01 1200 1"});
    Buzon buzon;
    TRetiro r;
    r.SetVentaReal(c("1700"));
    for (int i = 0; i < tics; ++i)
      r.OnTimer();
    QCOMPARE(buzon.toma(), antes);
    CorteRegistros::GuardaCorte(conn(), CorteRegistros::FinUltimoCorte(conn(), 1), db::AhoraServidor(conn()), 1, 1, 1,
                                {}, {});
    QTRY_VERIFY_WITH_TIMEOUT(!buzon.codigos.isEmpty(), 15000);
    QCOMPARE(buzon.toma(), despues);
    QCOMPARE(r.Venta().toString(), Currency().toString());
    QCOMPARE(r.Status(), RetirosCls::tsNormal);
    QVERIFY(!r.TimerActivo());
    QVERIFY(!bloqueoGuardado());
  }

  // Computations that overlap (a slow one, and one started after a withdrawal) count in the
  // order they were started: the older amount, arriving late, does not bring back the reminder
  // the newer one ended.
  void calculoAtrasadoNoCuenta() {
    ajustes({"EnableMessages=1"});
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    testenv::EscribeMovimientos(conn(), {"I 00:00:00 500", "V T 00:00:01 1200 1"});
    Buzon buzon;
    TRetiro r;
    r.SetVentaReal(c("1700"));
    QCOMPARE(buzon.toma(), QStringLiteral("1928"));
    std::atomic<int> llegadas{0};
    std::atomic<bool> suelta{false};
    CteThreadUnit::TCorteComun::AntesDeConsulta = [&](const QString& clase) {
      if (clase == QLatin1String("TDolares") && llegadas++ == 0)
        while (!suelta) QThread::msleep(5);
    };
    r.Calc();   // has read the drawer before the withdrawal, and is held before its last sum
    QTRY_COMPARE_WITH_TIMEOUT(llegadas.load(), 1, 15000);
    testenv::EscribeMovimientos(conn(), {"R 00:00:02 800"});
    r.SustraeImporteRetiro(c("800"));
    QTRY_VERIFY_WITH_TIMEOUT(!buzon.codigos.isEmpty(), 15000);
    QCOMPARE(buzon.toma(), QStringLiteral("1927"));
    suelta = true;
    QTRY_COMPARE_WITH_TIMEOUT(ValuesInBoxUnit::TCajaThread::Vivos(), 0, 15000);
    QCOMPARE(buzon.toma(), QString());
    QCOMPARE(r.Venta().toString(), c("900").toString());
    QVERIFY(!r.TimerActivo());
  }

  // A lock stored while DisableVentas was on does not hold the sales screen's commands once it
  // is off: the screen opens unlocked and a return still offers no command that reprices it.
  void bloqueoGuardadoSinDisableVentas() {
    ajustes({"EnableMessages=1", "Locked=1"});
    Buzon buzon;
    buzon.relevo = true;
    RetirosCls::RetiroControl = new TRetiro;
    std::unique_ptr<TRetiro> r(RetirosCls::RetiroControl);
    auto frm = testenv::AbreVentas();
    QTRY_COMPARE_WITH_TIMEOUT(ValuesInBoxUnit::TCajaThread::Vivos(), 0, 15000);
    QCoreApplication::processEvents();
    QVERIFY(frm->txtCodigo->isEnabled());
    frm->txtComprobante->setText(QStringLiteral("DEVOLUCION"));
    frm->Botones();
    QVERIFY(!frm->btn2->isEnabled());
    QVERIFY(!frm->mnuPrecio->isEnabled());
    frm.reset();
  }

  // A config.ini that cannot be written (read-only, a full disk) keeps only the lock across a
  // restart from being stored: the watcher still locks on the third tick and unlocks when a
  // computation finds the drawer below the limit, without an error after every sale.
  void configIniDeSoloLectura() {
    if (::geteuid() != 0)
      QSKIP("making config.ini read-only for root needs a bind mount");
    ajustes({"DisableVentas=1"});
    testenv::EscribeMovimientos(conn(), {"I 00:00:00 500"});
    const QString config = rezConsts::ArchivoConfiguracion();
    testenv::SoloLectura soloLectura(config);
    if (!soloLectura.Activo())
      QSKIP("no bind mount here");
    DialogTester::clear();
    Buzon buzon;
    TRetiro r;
    r.SetVentaReal(c("1000"));
    r.OnTimer();
    r.OnTimer();
    r.OnTimer();
    QCOMPARE(buzon.toma(), QStringLiteral("1928 1928 1928 1928 1925"));
    QCOMPARE(r.Status(), RetirosCls::tsLock);
    r.SetVentaReal(c("900"));
    QCOMPARE(buzon.toma(), QStringLiteral("1927 1926"));
    QCOMPARE(r.Status(), RetirosCls::tsNormal);
    r.SetVentaReal(c("950"));
    QCOMPARE(buzon.toma(), QStringLiteral("1927"));
    // Told once, not at every computation.
    QCOMPARE(DialogTester::records().size(), 1);
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("config.ini")));
  }

  // The sales screen after a restart with the lock stored: it opens locked and refuses a code.
  // A withdrawal at the till that brings the drawer below the limit gives it back once the
  // drawer is recomputed, and clears the stored lock; a card cash-back gives it back at once
  // and hides the reminder, the stored lock staying until the drawer is found below the limit.
  void pantallaBloqueadaHastaRetiro_data() {
    QTest::addColumn<bool>("tarjeta");
    QTest::newRow("retiro de efectivo") << false;
    QTest::newRow("retiro con tarjeta") << true;
  }
  void pantallaBloqueadaHastaRetiro() {
    QFETCH(bool, tarjeta);
    ajustes({"EnableMessages=1", "DisableVentas=1", "Locked=1"});
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    testenv::EscribeMovimientos(conn(), {"I 00:00:00 500", "V T 00:00:01 1200 1"});
    Buzon buzon;
    buzon.relevo = true;
    RetirosCls::RetiroControl = new TRetiro;
    std::unique_ptr<TRetiro> r(RetirosCls::RetiroControl);
    auto frm = testenv::AbreVentas();
    QTRY_VERIFY_WITH_TIMEOUT(!frm->GPanel1->isEnabled(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(ValuesInBoxUnit::TCajaThread::Vivos(), 0, 15000);
    QCoreApplication::processEvents();
    QVERIFY(!frm->txtCodigo->isEnabled());
    QVERIFY(!frm->btn1->isEnabled());
    QVERIFY(frm->RetiroHint->isVisible());
    QCOMPARE(frm->RetiroHint->Caption(), QStringLiteral("El sistema se encuentra bloqueado."));
    const QString codigo =
        db::TSql(conn(), QStringLiteral("SELECT FIRST 1 codigo FROM codigos WHERE tipo = 'P' ORDER BY articulo")).Escalar().toString();
    testenv::Escanea(*frm, codigo);
    QCOMPARE(frm->CurrentTicket->Count(), 0);

    Retiros::TContexto ctx;
    ctx.iCaja = r->Caja();
    ctx.iUsuario = 1;
    DialogTester::queueModal([tarjeta](QDialog& d) {
      fakes::Teclea(d.findChild<QLineEdit*>(tarjeta ? QStringLiteral("txtImporte") : QStringLiteral("txtCantidad")),
                    QStringLiteral("1000"));
      d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
    });
    QVERIFY(tarjeta ? Retiros::mnuRetirosconTarjetaClick(ctx) : Retiros::mnuRetirarClick(ctx));
    QTRY_VERIFY_WITH_TIMEOUT(frm->GPanel1->isEnabled(), 15000);
    QVERIFY(frm->btn1->isEnabled());
    QVERIFY(!frm->RetiroHint->isVisible());
    QCOMPARE(bloqueoGuardado(), tarjeta);
    testenv::Escanea(*frm, codigo);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ValuesInBoxUnit::TCajaThread::Vivos(), 0, 15000);
    frm.reset();
  }
};

TOLVAR_TEST_MAIN(TestRetirosCls)
#include "tst_RetirosCls.moc"
