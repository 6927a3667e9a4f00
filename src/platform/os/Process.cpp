#include "platform/os/Process.h"

#include <QProcess>
#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <cerrno>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace os {

bool startProgram(const QString& commandLine) { return startDetached(QProcess::splitCommand(commandLine)); }

bool startDetached(const QStringList& Argumentos, int Entrada) {
  if (Argumentos.isEmpty() || Argumentos.first().isEmpty())
    return false;
  // Spawned with an empty signal mask in a session of its own: the program ends on the
  // system's signals even though this one blocks them (see Senales.h).
  std::vector<QByteArray> textos;
  for (const QString& a : Argumentos)
    textos.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& t : textos)
    argv.push_back(t.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  if (Entrada >= 0)
    posix_spawn_file_actions_adddup2(&acciones, Entrada, STDIN_FILENO);
  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  sigset_t vacio;
  sigemptyset(&vacio);
  posix_spawnattr_setsigmask(&atributos, &vacio);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &acciones, &atributos, argv.data(), environ);
  posix_spawnattr_destroy(&atributos);
  posix_spawn_file_actions_destroy(&acciones);
  if (error != 0)
    return false;
  // Nobody waits for it but this thread, so it leaves no zombie when it ends.
  std::thread([pid] {
    int estado = 0;
    while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

namespace {

// Ends the program's process group: asked first, then killed.
void TerminaGrupo(QProcess& p) {
  const qint64 pid = p.processId();
  if (pid > 0) ::kill(-pid_t(pid), SIGTERM);
  if (p.waitForFinished(2000)) {
    if (pid > 0) ::kill(-pid_t(pid), SIGKILL);   // what it left behind in its group
    return;
  }
  if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
  p.kill();
  p.waitForFinished(-1);
}

} // namespace

ResultadoPrograma ejecutaPrograma(const QString& program, const QStringList& arguments,
                                  const OpcionesPrograma& opciones) {
  ResultadoPrograma r;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& v : opciones.entorno) {
    const qsizetype igual = v.indexOf(QLatin1Char('='));
    if (igual > 0) env.insert(v.left(igual), v.mid(igual + 1));
  }
  p.setProcessEnvironment(env);
  p.setStandardInputFile(QProcess::nullDevice());
  // The program ends on the system's signals even though this one blocks them (Senales.h);
  // its own session: a group to end whole, and no terminal to ask on.
  p.setChildProcessModifier([] {
    sigset_t vacio;
    sigemptyset(&vacio);
    pthread_sigmask(SIG_SETMASK, &vacio, nullptr);
    setsid();
  });
  p.start(program, arguments, QIODevice::ReadOnly);
  if (!p.waitForStarted(-1)) {
    r.error = p.errorString();
    return r;
  }
  r.iniciado = true;
  QElapsedTimer total, quieto;
  total.start();
  quieto.start();
  qint64 ultimo = opciones.avance ? opciones.avance() : 0;
  const bool vigila = opciones.msMaximo >= 0 || opciones.cancelado || (opciones.msSinAvance >= 0 && opciones.avance);
  bool terminado = false;
  while (!terminado) {
    terminado = p.waitForFinished(vigila ? 100 : -1);
    if (terminado || p.state() == QProcess::NotRunning) break;
    // Keep the pipes drained: a chatty program must not block on a full pipe.
    r.salida += p.readAllStandardOutput();
    r.errores += p.readAllStandardError();
    if (opciones.avance) {
      const qint64 ahora = opciones.avance();
      if (ahora != ultimo) {
        ultimo = ahora;
        quieto.restart();
      }
    }
    if (opciones.cancelado && opciones.cancelado()) r.cancelado = true;
    else if (opciones.msMaximo >= 0 && total.elapsed() >= opciones.msMaximo) r.tiempoAgotado = true;
    else if (opciones.msSinAvance >= 0 && opciones.avance && quieto.elapsed() >= opciones.msSinAvance) r.sinAvance = true;
    else continue;
    r.error = r.cancelado ? QStringLiteral("cancelado") : QStringLiteral("tiempo agotado");
    TerminaGrupo(p);
    break;
  }
  r.salida += p.readAllStandardOutput();
  r.errores += p.readAllStandardError();
  if (p.exitStatus() == QProcess::NormalExit && r.error.isEmpty()) r.codigoSalida = p.exitCode();
  return r;
}

ResultadoPrograma runAndWait(const QString& program, const QStringList& arguments, const QStringList& entorno,
                             int msMaximo) {
  OpcionesPrograma o;
  o.entorno = entorno;
  o.msMaximo = msMaximo;
  return ejecutaPrograma(program, arguments, o);
}

} // namespace os
