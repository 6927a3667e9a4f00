#include "platform/os/Lanzador.h"
#include "platform/os/Process.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

  const bool iniciado = startDetached(QStringList{program} + arguments, tubo[0]);
  ::close(tubo[0]);
  return iniciado;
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
