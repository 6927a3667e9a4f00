/*
 * Runs the test executable a second time as the program, to see what survives a sudden death. The
 * parent starts a child on a folder and learns its progress from files there: EscribeYMata waits
 * for "listo" and kills the child, and LeeTrasReinicio runs a second child to its end.
 * MainReinicio decides from the arguments which of the two roles a process plays.
 */
#include "support/Reinicio.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace testenv {

void EscribeTexto(const QString& archivo, const QString& texto)
{
  QFile f(archivo);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write(texto.toUtf8());
}

QString LeeTexto(const QString& archivo)
{
  QFile f(archivo);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int EsperaSerMatado(const QString& carpeta, const QString& Retrato)
{
  EscribeTexto(carpeta + QStringLiteral("/antes.txt"), Retrato);
  // Written last because the parent may kill this process as soon as "listo" exists; by then
  // antes.txt is already written and closed.
  EscribeTexto(carpeta + QStringLiteral("/listo"), QStringLiteral("1"));
  QEventLoop bucle;
  QTimer::singleShot(120000, &bucle, &QEventLoop::quit);   // never outlives a failed test
  bucle.exec();
  return 0;
}

namespace {

void Arranca(QProcess& p, const QString& carpeta, const QString& etapa)
{
  // The child's output goes straight to the test's own, so its messages show up in the test log.
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(QCoreApplication::applicationFilePath(), testenv::ArgumentosHijo({QStringLiteral("--programa"), carpeta, etapa}));
}

} // namespace

QString EscribeYMata(const QString& carpeta)
{
  QProcess p;
  Arranca(p, carpeta, QStringLiteral("escribe"));
  if (!p.waitForStarted())
    return QStringLiteral("the program did not start: ") + p.errorString();
  const QString listo = carpeta + QStringLiteral("/listo");
  if (!QTest::qWaitFor([&] { return QFile::exists(listo); }, 60000)) {
    p.kill();
    p.waitForFinished(10000);
    return QStringLiteral("the program never wrote listo");
  }
  if (::kill(pid_t(p.processId()), SIGKILL) != 0)
    return QStringLiteral("the program could not be killed");
  if (!p.waitForFinished(10000))
    return QStringLiteral("the killed program did not end");
  // QProcess reports death by a signal as CrashExit. A normal exit means the child left by itself,
  // for example when the two-minute timer of EsperaSerMatado ran out, and then nothing was proved
  // about a sudden end.
  if (p.exitStatus() != QProcess::CrashExit)
    return QStringLiteral("the program ended by itself before the kill (code %1)").arg(p.exitCode());
  return QString();
}

QString LeeTrasReinicio(const QString& carpeta)
{
  QProcess p;
  Arranca(p, carpeta, QStringLiteral("lee"));
  if (!p.waitForStarted())
    return QStringLiteral("the program did not start: ") + p.errorString();
  if (!p.waitForFinished(60000)) {
    // The child is ended before returning, because the database takes one process at a time and
    // the test may open it next.
    p.kill();
    p.waitForFinished(10000);
    return QStringLiteral("the program did not end within a minute");
  }
  if (p.exitStatus() != QProcess::NormalExit)
    return QStringLiteral("the program crashed");
  if (p.exitCode() != 0)
    return QStringLiteral("the program ended with code %1").arg(p.exitCode());
  return QString();
}

int MainReinicio(int argc, char** argv, const std::function<int(const QString& Carpeta, const QString& Etapa)>& Programa,
                 const std::function<int(int argc, char** argv)>& Pruebas)
{
  QApplication app(argc, argv);
  initTestProcess();
  // Four arguments are the program, the flag, the folder and the stage. The test's name that
  // ArgumentosHijo puts first must already have been taken off, or the flag would not be at
  // argv[1].
  if (argc >= 4 && qstrcmp(argv[1], "--programa") == 0)
    return Programa(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  return Pruebas(argc, argv);
}

} // namespace testenv
