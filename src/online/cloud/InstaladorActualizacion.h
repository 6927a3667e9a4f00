#pragma once
// What happens to a downloaded release: it is checked against what the service announced,
// and handed to the installer command the shop's administrator approved (config.ini
// [Updates] ComandoInstalador). A downloaded file is never run nor made executable here: the
// command gets the file's path and SHA-256 as arguments and the password on its standard
// input. Shared by the update data module's chain and the update component's own download.
#include "online/cloud/ApiRestTransporte.h"

#include <QByteArray>
#include <QString>

namespace InstaladorActualizacion {

// The file's SHA-256 in lower-case hex; empty when it cannot be read.
QString Sha256Archivo(const QString& ruta);

// Whether the file may be handed over: the reply was HTTP 200, announced a length and
// brought exactly that many bytes, which the file on disk holds; the announced size of the
// update information, when it is a whole number, is that length; and its sha256, when
// given, is the file's (any letter case). An empty body, or one that is a JSON object (the
// service's way of refusing a request), is never a release, whatever was announced.
bool DescargaValida(const ApiRest::Transporte::TDescarga& d, const QString& ruta, const QString& sizeAnunciado,
                    const QString& sha256Anunciado, const QString& sha256Archivo);

// The most bytes a release download may bring: the announced size when it is a whole
// number, else kMaximoInstalador; never more than kMaximoInstalador, whatever is announced.
inline constexpr qint64 kMaximoInstalador = qint64(1024) * 1024 * 1024;
qint64 TamanoMaximo(const QString& sizeAnunciado);

// Removes a downloaded file and, when it is one of the program's GUID folders under the
// system temporary folder, that folder too.
void QuitaDescarga(const QString& ruta);

// config.ini [Updates] ComandoInstalador, trimmed.
QString ComandoInstalador();

enum TEntrega {
  eIniciado,     // the approved command started
  eSinComando,   // none approved: the file stays and the user was told where it is
  eNoInicio      // the command could not be started; nothing shown
};

// Starts the approved command (a program and its own arguments, split as a shell would)
// with the file's path and SHA-256 appended and entrada on its standard input.
TEntrega Entrega(const QString& ruta, const QString& sha256, const QByteArray& entrada);

} // namespace InstaladorActualizacion
