#include "support/Caida.h"

#include "support/TestEnv.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace testenv {

namespace {

int lote = 1;

// What a child late to start is doing: the stage it wrote and the stacks of its threads.
QString Diagnostico(qint64 pid, const QString& carpeta) {
  QFile etapa(carpeta + QStringLiteral("/etapa"));
  QString texto = QStringLiteral("stage reached: ") +
                  (etapa.open(QIODevice::ReadOnly) ? QString::fromLatin1(etapa.readAll().trimmed())
                                                   : QStringLiteral("none"));
  const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
  if (!gdb.isEmpty()) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(gdb, {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"), QStringLiteral("-ex"),
                  QStringLiteral("thread apply all bt")});
    if (p.waitForFinished(60000)) return texto + QStringLiteral("\n") + QString::fromLocal8Bit(p.readAll());
    p.kill();
    p.waitForFinished();
  }
  const QString proc = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString& t : QDir(proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    for (const char* que : {"wchan", "stack"}) {
      QFile f(proc + QLatin1Char('/') + t + QLatin1Char('/') + QLatin1String(que));
      if (f.open(QIODevice::ReadOnly))
        texto += QStringLiteral("\nthread %1 %2: %3").arg(t, QLatin1String(que), QString::fromLatin1(f.readAll()));
    }
  }
  return texto;
}

} // namespace

int LoteCaida() { return lote; }

void Anota(const QString& archivo, const QByteArray& linea) {
  const int fd = ::open(QFile::encodeName(archivo).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) qFatal("cannot open %s", qPrintable(archivo));
  if (::write(fd, linea.constData(), size_t(linea.size())) != linea.size()) qFatal("cannot write %s", qPrintable(archivo));
  ::fsync(fd);
  ::close(fd);
}

void Etapa(const QString& carpeta, const char* etapa) {
  QFile f(carpeta + QStringLiteral("/etapa"));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray(etapa) + '\n');
}

void Listo(const QString& carpeta) {
  Etapa(carpeta, "ready");
  Anota(carpeta + QStringLiteral("/listo"), "1\n");
}

namespace {

bool SinBarridoUnaVez(const QString& baseDatos) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("fbsvcmgr"),
          {QStringLiteral("service_mgr"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
           QStringLiteral("action_properties"), QStringLiteral("dbname"), baseDatos,
           QStringLiteral("prp_sweep_interval"), QStringLiteral("0")});
  const bool termino = p.waitForFinished(60000);
  if (termino && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
  // Why, for the log: the tool's own words, its exit or the signal that ended it.
  const QString como = !termino                                ? QStringLiteral("no end within 60 s")
                       : p.exitStatus() == QProcess::CrashExit ? QStringLiteral("ended by a signal")
                                                               : QStringLiteral("exit %1").arg(p.exitCode());
  if (!termino) p.kill();
  qWarning("fbsvcmgr did not turn the sweep off on %s: %s; %s", qPrintable(baseDatos), qPrintable(como),
           p.readAll().constData());
  return false;
}

} // namespace

bool SinBarrido(const QString& baseDatos) {
  // On a loaded machine the tool has failed now and then at a crash test's start: each failure
  // is logged with the tool's own words, and the setting is tried up to three times.
  for (int intento = 0; intento < 3; ++intento) {
    if (intento > 0) QThread::msleep(1000);
    if (SinBarridoUnaVez(baseDatos)) return true;
  }
  return false;
}

QString MataEnRondas(const TCaida& Caida) {
  const QString programa = QCoreApplication::applicationFilePath();
  const unsigned base = Caida.Semilla + 1000u * unsigned(lote);
  std::mt19937 rng(base);
  QElapsedTimer reloj;
  reloj.start();
  int guardados = 0;
  qint64 arranques = 0, revisiones = 0, arranqueMaximo = 0;
  const QString listo = Caida.Carpeta + QStringLiteral("/listo");
  // A loaded machine saves slowly: while the kills have not yet fallen among enough saves,
  // the batch goes on for up to as many rounds again, each one checked the same way.
  int ronda = 0;
  for (; ronda < Caida.Rondas || (Caida.Guardados && guardados < Caida.Rondas / 2 && ronda < 2 * Caida.Rondas);
       ++ronda) {
    const unsigned semilla = base + unsigned(ronda);
    const unsigned sorteo = rng() % unsigned(Caida.EsperaMaxima + 1);
    auto lugar = [&](int espera) {
      return QStringLiteral("batch %1, round %2, child seed %3, kill after %4 ms: ").arg(lote).arg(ronda).arg(semilla).arg(espera);
    };
    QString donde = lugar(int(sorteo));
    QFile::remove(listo);
    QFile::remove(Caida.Carpeta + QStringLiteral("/etapa"));
    QProcess hijo;
    hijo.setProcessEnvironment(Caida.Entorno);
    hijo.setProcessChannelMode(QProcess::ForwardedChannels);
    hijo.start(programa, testenv::ArgumentosHijo({QStringLiteral("--guarda"), Caida.Carpeta, QString::number(semilla)}));
    if (!hijo.waitForStarted()) return donde + QStringLiteral("the child did not start");
    QElapsedTimer espera0;
    espera0.start();
    while (!QFile::exists(listo)) {
      if (hijo.state() != QProcess::Running) return donde + QStringLiteral("the child ended");
      // A start takes under a second on a quiet machine and under 6 s with the suite running
      // beside it on two cores; 30 s means it is stuck, and says where.
      if (espera0.elapsed() >= 30000)
        return donde + QStringLiteral("the child never started saving; ") + Diagnostico(hijo.processId(), Caida.Carpeta);
      hijo.waitForFinished(2);  // also notices a child that ended
    }
    arranques += espera0.elapsed();
    arranqueMaximo = std::max(arranqueMaximo, espera0.elapsed());
    // The kill's moment is drawn in the child's own time: a loaded machine that starts the child
    // slowly saves slowly too, so the wait grows with this start (a quiet one takes under a
    // second) and the kills keep falling among the saves, not only before the first one.
    const double escala = std::clamp(double(espera0.elapsed()) / 1000.0, 1.0, 8.0);
    const int espera = int(double(sorteo) * escala);
    donde = lugar(espera);
    if (hijo.waitForFinished(espera)) return donde + QStringLiteral("the child stopped saving");
    if (::kill(pid_t(hijo.processId()), SIGKILL) != 0) return donde + QStringLiteral("kill failed");
    if (!hijo.waitForFinished(10000)) return donde + QStringLiteral("the killed child did not end");
    if (hijo.exitStatus() != QProcess::CrashExit) return donde + QStringLiteral("the child was not killed");

    QElapsedTimer revision;
    revision.start();
    auto cn = std::make_unique<db::TZConnection>();
    cn->Database = Caida.Carpeta + QStringLiteral("/base/ventas.fdb");
    cn->Connect();
    const QString falla = Caida.Revisa ? Caida.Revisa(*cn) : QString();
    if (!falla.isEmpty()) return donde + falla;
    if (Caida.Guardados) guardados = Caida.Guardados(*cn);
    cn.reset();
    revisiones += revision.elapsed();
  }
  qInfo("batch %d: %d rounds, %d documents stored; a round %.1f ms (child start %.1f ms, at most %lld ms; check %.1f ms)",
        lote, ronda, guardados, double(reloj.elapsed()) / ronda, double(arranques) / ronda, arranqueMaximo,
        double(revisiones) / ronda);
  // The kills fell among the saves, not only before the first of each child.
  if (Caida.Guardados && guardados < Caida.Rondas / 2)
    return QStringLiteral("only %1 documents stored in %2 rounds").arg(guardados).arg(ronda);
  return {};
}

int MainCaida(int argc, char** argv, const std::function<int(const QString&, unsigned)>& Hijo,
              const std::function<int(int, char**)>& Pruebas) {
  // The child needs no windows: a plain application starts sooner.
  if (argc >= 4 && qstrcmp(argv[1], "--guarda") == 0) {
    QCoreApplication app(argc, argv);
    return Hijo(QString::fromLocal8Bit(argv[2]), unsigned(QByteArray(argv[3]).toUInt()));
  }
  // "--lote N" picks the batch; QTest sees the other arguments.
  std::vector<char*> args(argv, argv + argc);
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (qstrcmp(args[i], "--lote") == 0) {
      lote = QByteArray(args[i + 1]).toInt();
      if (lote < 1) qFatal("bad batch %s", args[i + 1]);
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
      break;
    }
  }
  argc = int(args.size());
  args.push_back(nullptr);
  argv = args.data();
  // The engine's lock and shared-memory files of this batch and its children stay apart from
  // the rest of the test run's: the kills leave engines dead in the middle of their work, and
  // no other test should meet what they leave, nor this batch what others do.
  QTemporaryDir bloqueos;
  if (!bloqueos.isValid()) qFatal("cannot create a lock folder");
  qputenv("FIREBIRD_LOCK", QFile::encodeName(bloqueos.path()));
  QApplication app(argc, argv);
  initTestProcess();
  return Pruebas(argc, argv);
}

} // namespace testenv
