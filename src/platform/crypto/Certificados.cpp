#include "platform/crypto/Certificados.h"
#include "platform/os/Archivos.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <functional>
#include <memory>
#include <vector>

namespace crypto {

namespace {

struct LiberaBio {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct LiberaX509 {
  void operator()(X509* x) const { X509_free(x); }
};
struct LiberaPkey {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Bio = std::unique_ptr<BIO, LiberaBio>;

QString ErrorOpenSsl() {
  const unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (e == 0) return QString();
  char texto[256];
  ERR_error_string_n(e, texto, sizeof texto);
  return QString::fromLatin1(texto);
}

// A certificate or key file of the SAT is a few kilobytes: anything far bigger is not one.
constexpr qint64 kTamanoMaximo = 1 << 20;

bool LeeArchivo(const QString& archivo, QByteArray& datos, QString* error) {
  // Only a plain file is opened: a pipe or a device would keep the window waiting (or reading)
  // without end.
  const QFileInfo info(archivo);
  if (info.exists() && !info.isFile()) {
    if (error) *error = QStringLiteral("No se pudo leer %1: no es un archivo.").arg(archivo);
    return false;
  }
  if (info.size() > kTamanoMaximo) {
    if (error)
      *error = QStringLiteral("No se pudo leer %1: es demasiado grande para ser un certificado o una llave (%2 bytes).")
                   .arg(archivo)
                   .arg(info.size());
    return false;
  }
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("No se pudo leer %1: %2").arg(archivo, f.errorString());
    return false;
  }
  datos = f.read(kTamanoMaximo);
  return true;
}

// One file to write: what genera puts in a memory BIO. privado: readable by the owner only
// (0600), whatever the umask and a file already there.
struct TSalida {
  QString destino;
  std::function<bool(BIO*)> genera;
  bool privado = false;
};

// Writes the files through temporary names: every one is generated and written whole before
// the first takes its name, so a failure leaves each file there before as it was (never a
// new one beside an old one) and no partial file.
bool Escribe(const std::vector<TSalida>& salidas, QString* error) {
  std::vector<std::unique_ptr<QSaveFile>> archivos;
  for (const TSalida& s : salidas) {
    Bio mem(BIO_new(BIO_s_mem()));
    if (!mem || !s.genera(mem.get())) {
      if (error) *error = QStringLiteral("No se pudo generar %1: %2").arg(s.destino, ErrorOpenSsl());
      return false;
    }
    char* p = nullptr;
    const long n = BIO_get_mem_data(mem.get(), &p);
    auto f = std::make_unique<QSaveFile>(s.destino);
    const bool abierto = f->open(QIODevice::WriteOnly);
    // The temporary file is made private before a byte is in it; the rename keeps its mode.
    if (abierto && s.privado && ::fchmod(f->handle(), S_IRUSR | S_IWUSR) != 0) {
      if (error) *error = QStringLiteral("No se pudo proteger %1").arg(s.destino);
      return false;
    }
    if (!abierto || f->write(p, n) != n) {
      if (error) *error = QStringLiteral("No se pudo escribir %1: %2").arg(s.destino, f->errorString());
      return false;
    }
    archivos.push_back(std::move(f));
  }
  for (const auto& f : archivos)
    if (!os::ConfirmaArchivo(*f)) {
      if (error) *error = QStringLiteral("No se pudo escribir %1: %2").arg(f->fileName(), f->errorString());
      return false;
    }
  return true;
}

int PasaPassword(char* buf, int size, int, void* u) {
  const QByteArray& clave = *static_cast<const QByteArray*>(u);
  const int n = std::min<int>(size, clave.size());
  memcpy(buf, clave.constData(), size_t(n));
  return n;
}

} // namespace

bool CertificadoAPem(const QString& archivoCer, QString* error) {
  QByteArray der;
  if (!LeeArchivo(archivoCer, der, error)) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
  std::unique_ptr<X509, LiberaX509> cert(d2i_X509(nullptr, &p, der.size()));
  if (!cert) {
    if (error) *error = QStringLiteral("%1 no es un certificado: %2").arg(archivoCer, ErrorOpenSsl());
    return false;
  }
  return Escribe({{archivoCer + QStringLiteral(".Pem"),
                   [&](BIO* b) {
                     EVP_PKEY* publica = X509_get0_pubkey(cert.get());
                     return publica && PEM_write_bio_PUBKEY(b, publica) == 1 && PEM_write_bio_X509(b, cert.get()) == 1;
                   }}},
                 error);
}

bool LlavePrivadaAPem(const QString& archivoKey, const QString& password, const QString& fraseEnc, QString* error) {
  QByteArray der;
  if (!LeeArchivo(archivoKey, der, error)) return false;
  Bio entrada(BIO_new_mem_buf(der.constData(), int(der.size())));
  QByteArray clave = password.toUtf8();
  std::unique_ptr<EVP_PKEY, LiberaPkey> llave(d2i_PKCS8PrivateKey_bio(entrada.get(), nullptr, PasaPassword, &clave));
  clave.fill('\0');
  if (!llave) {
    if (error)
      *error = QStringLiteral("No se pudo abrir la llave privada %1 (¿contraseña incorrecta?): %2")
                   .arg(archivoKey, ErrorOpenSsl());
    return false;
  }
  QByteArray frase = fraseEnc.toUtf8();
  // The two key files are one pair: both are replaced, or neither.
  const bool ok = Escribe(
      {{archivoKey + QStringLiteral(".Pem"),
        [&](BIO* b) { return PEM_write_bio_PKCS8PrivateKey(b, llave.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1; },
        true},
       {archivoKey + QStringLiteral(".enc"),
        [&](BIO* b) {
          return PEM_write_bio_PrivateKey_traditional(b, llave.get(), EVP_des_ede3_cbc(),
                                                      reinterpret_cast<unsigned char*>(frase.data()), int(frase.size()),
                                                      nullptr, nullptr) == 1;
        },
        true}},
      error);
  frase.fill('\0');
  return ok;
}

} // namespace crypto
