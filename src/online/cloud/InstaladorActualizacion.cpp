/*
 * Checks a finished download, removes it when it is not wanted, and hands an accepted one to the
 * configured installer command. The hash is worked out apart from the check, by Sha256Archivo, and
 * passed into DescargaValida and later Entrega. The functions keep no state between calls, so the
 * caller has to hold the path and hash and call them in that order.
 */
#include "online/cloud/InstaladorActualizacion.h"

#include "core/rezConsts.h"
#include "platform/crypto/Sha256.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Lanzador.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QUuid>

namespace InstaladorActualizacion {

// Loads the whole file into memory. An empty result from a failed read cannot match a hash the
// service announced.
QString Sha256Archivo(const QString& ruta) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return QString::fromLatin1(crypto::sha256(f.readAll()).toHex());
}

namespace {

// Whether the file holds a JSON object rather than a release: the service answers a
// refused download (a token no longer valid, a file it does not have) with its usual JSON
// reply, and that must not reach the installer. Only a body small enough to be a reply is read.
bool EsRespuestaDelServicio(const QString& ruta) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly) || f.size() > ApiRest::Transporte::kMaximoRespuesta)
    return false;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
  return error.error == QJsonParseError::NoError && doc.isObject();
}

} // namespace

bool DescargaValida(const ApiRest::Transporte::TDescarga& d, const QString& ruta, const QString& sizeAnunciado,
                    const QString& sha256Anunciado, const QString& sha256Archivo) {
  // A negative announced length is refused here, before any byte counts are compared.
  if (d.http != 200 || d.anunciado < 0 || d.recibidos != d.anunciado)
    return false;
  const QFileInfo archivo(ruta);
  // The cheap tests come first; the body is opened and parsed only when the sizes already agree.
  if (!archivo.isFile() || archivo.size() != d.recibidos || d.recibidos == 0 || EsRespuestaDelServicio(ruta))
    return false;
  bool entero = false;
  const qint64 size = sizeAnunciado.trimmed().toLongLong(&entero);
  // Text that is no number skips this comparison: "abc" leaves entero false, while " 1500 " must
  // equal 1500 bytes received.
  if (entero && size != d.recibidos)
    return false;
  const QString sha = sha256Anunciado.trimmed();
  if (!sha.isEmpty() && sha.compare(sha256Archivo, Qt::CaseInsensitive) != 0)
    return false;
  return true;
}

// Examples: "5000" gives 5000; "", "abc" and "-1" give 1073741824, and so does "2000000000", which
// is over the cap.
qint64 TamanoMaximo(const QString& sizeAnunciado) {
  bool entero = false;
  const qint64 size = sizeAnunciado.trimmed().toLongLong(&entero);
  return entero && size >= 0 ? qMin(size, kMaximoInstalador) : kMaximoInstalador;
}

void QuitaDescarga(const QString& ruta) {
  if (ruta.isEmpty())
    return;
  QFile::remove(ruta);
  const QFileInfo archivo(ruta);
  const QString carpeta = archivo.absolutePath();
  // The folder goes only if its parent is the temporary folder and its own name parses as a GUID.
  // For a file lying directly in the temporary folder the parent test fails, so that shared folder
  // is kept.
  const bool propia = QDir::cleanPath(QFileInfo(carpeta).absolutePath()) == QDir::cleanPath(QDir::tempPath()) &&
                      !QUuid::fromString(archivo.dir().dirName()).isNull();
  if (propia)
    QDir(carpeta).removeRecursively();
}

QString ComandoInstalador() {
  return ini::TIniFile(rezConsts::ArchivoConfiguracion())
      .ReadString(QStringLiteral("Updates"), QStringLiteral("ComandoInstalador"), QString())
      .trimmed();
}

TEntrega Entrega(const QString& ruta, const QString& sha256, const QByteArray& entrada) {
  // With "prog -q" configured, programa is "prog" and the arguments are -q, ruta, sha256. An empty
  // setting gives an empty list, which must be caught before takeFirst.
  QStringList comando = QProcess::splitCommand(ComandoInstalador());
  if (comando.isEmpty()) {
    ui::MessageBox(QStringLiteral("La actualización se descargó en %1; pida al administrador que la instale.")
                       .arg(QDir::toNativeSeparators(ruta)),
                   QStringLiteral("Actualización"), ui::MB_OK | ui::MB_ICONINFORMATION);
    return eSinComando;
  }
  const QString programa = comando.takeFirst();
  comando << ruta << sha256;
  return os::lanzador().Inicia(programa, comando, entrada) ? eIniciado : eNoInicio;
}

} // namespace InstaladorActualizacion
