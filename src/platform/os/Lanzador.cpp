#include "platform/os/Lanzador.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace os {

namespace {

// What one pipe holds without a reader (Linux's default capacity).
constexpr qsizetype kCapacidadTubo = 65536;

std::atomic<ILanzador*> gLanzador{nullptr};

} // namespace

bool startWithInput(const QString& program, const QStringList& arguments, const QByteArray& entrada) {
  if (program.isEmpty() || entrada.size() > kCapacidadTubo)
    return false;
  int tubo[2];
  if (pipe2(tubo, O_CLOEXEC) != 0)
    return false;
  // The input goes into the pipe before the program exists, and the writing end is closed:
  // the program reads it and then the end of its input, and nothing here waits for it.
  qsizetype escritos = 0;
  while (escritos < entrada.size()) {
    const ssize_t n = ::write(tubo[1], entrada.constData() + escritos, size_t(entrada.size() - escritos));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ::close(tubo[0]);
      ::close(tubo[1]);
      return false;
    }
    escritos += n;
  }
  ::close(tubo[1]);

  std::vector<QByteArray> textos;
  textos.push_back(program.toLocal8Bit());
  for (const QString& a : arguments)
    textos.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& t : textos)
    argv.push_back(t.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_adddup2(&acciones, tubo[0], STDIN_FILENO);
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
  ::close(tubo[0]);
  if (error != 0)
    return false;
  // Reaped here while this process lives, so it leaves no zombie.
  std::thread([pid] {
    int estado = 0;
    while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool LanzadorSistema::Inicia(const QString& programa, const QStringList& argumentos, const QByteArray& entrada) {
  return startWithInput(programa, argumentos, entrada);
}

bool RecordingLanzador::Inicia(const QString& programa, const QStringList& argumentos, const QByteArray& entrada) {
  Iniciados.append({programa, argumentos, entrada});
  return Acepta;
}

ILanzador& lanzador() {
  static LanzadorSistema sistema;
  ILanzador* l = gLanzador.load();
  return l ? *l : sistema;
}

void setLanzador(ILanzador* l) { gLanzador.store(l); }

LanzadorOverride::LanzadorOverride(ILanzador* l) : previo_(gLanzador.load()) { setLanzador(l); }
LanzadorOverride::~LanzadorOverride() { setLanzador(previo_); }

} // namespace os
