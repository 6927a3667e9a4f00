/*
 * Fetches a URL into a file and tells whether the machine has a usable network address. A download
 * streams each chunk into a QSaveFile while a local event loop waits for the reply to finish. Only
 * then are the outcomes judged in turn: local write, transport error, HTTP status, encoding and
 * length. The temporary file replaces the destination through ConfirmaArchivo once all of them
 * pass.
 */
#include "platform/os/Network.h"
#include "platform/os/Archivos.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace os {

DownloadResult downloadFile(const QUrl& url, const QString& user, const QString& password,
                            const QString& destination, QString* error, int timeoutMs) {
  auto fail = [error](DownloadResult r, const QString& why) {
    if (error)
      *error = why;
    return r;
  };
  if (!url.isValid())
    return fail(DownloadResult::NetworkError, QStringLiteral("invalid address"));

  QSaveFile out(destination);
  // Never write the destination itself: a broken transfer must not reach it.
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly))
    return fail(DownloadResult::FileError, out.errorString());

  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setTransferTimeout(timeoutMs);
  // The body as the server has it: with an encoded one the announced length counts the encoded
  // bytes while the client hands over decoded ones, and a transfer cut short could not be told.
  request.setRawHeader("Accept-Encoding", "identity");
  QNetworkReply* reply = manager.get(request);
  bool authTried = false;
  // The signal comes again when the server refuses the credentials. Returning without filling auth
  // then lets the request end with an authentication error instead of repeating the same account
  // forever.
  QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired, &manager,
                   [&](QNetworkReply*, QAuthenticator* auth) {
                     // One try with the given account; a refused one ends as an error.
                     if (authTried || user.isEmpty())
                       return;
                     authTried = true;
                     auth->setUser(user);
                     auth->setPassword(password);
                   });
  bool writeFailed = false;
  qint64 received = 0;
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
    const QByteArray chunk = reply->readAll();
    received += chunk.size();
    // After a failed write, later chunks are still drained but not written. abort() makes the
    // reply finish, which also ends the wait below.
    if (!writeFailed && out.write(chunk) != chunk.size()) {
      writeFailed = true;
      reply->abort();
    }
  });
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // If the reply has already finished, its signal has passed and nothing would make the loop quit.
  if (!reply->isFinished())
    loop.exec();
  // Picks up bytes that no readyRead handler consumed, so that both the file and the count include
  // the tail.
  const QByteArray rest = reply->readAll();
  received += rest.size();
  if (!writeFailed && !rest.isEmpty() && out.write(rest) != rest.size())
    writeFailed = true;

  const QNetworkReply::NetworkError netError = reply->error();
  const QString netText = reply->errorString();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
  reply->deleteLater();

  // Tested before netError because abort() leaves a cancellation error on the reply, which would
  // otherwise disguise a disk problem as a network one.
  if (writeFailed) {
    out.cancelWriting();
    return fail(DownloadResult::FileError, out.errorString());
  }
  if (netError != QNetworkReply::NoError) {
    out.cancelWriting();
    return fail(DownloadResult::NetworkError, netText);
  }
  // The status is absent for schemes other than HTTP, which are then judged by the other checks
  // alone.
  if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
    out.cancelWriting();
    return fail(DownloadResult::NetworkError, QStringLiteral("HTTP status %1").arg(status.toInt()));
  }
  // A server that encodes the body all the same sends what is not the file.
  if (!encoding.isEmpty() && encoding != "identity") {
    out.cancelWriting();
    return fail(DownloadResult::NetworkError, QStringLiteral("unrequested content encoding %1").arg(QString::fromLatin1(encoding)));
  }
  // With 1000 bytes announced and 900 received, the download fails here. A reply without a
  // Content-Length, such as a chunked one, skips this test.
  if (length.isValid() && length.toLongLong() != received) {
    out.cancelWriting();
    return fail(DownloadResult::NetworkError, QStringLiteral("transfer cut short"));
  }
  if (QString motivo; !ConfirmaArchivo(out, &motivo))
    return fail(DownloadResult::FileError, motivo);
  return DownloadResult::Ok;
}

bool hasNetworkConnection() {
  const auto interfaces = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface& itf : interfaces) {
    const auto flags = itf.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : itf.addressEntries()) {
      const QHostAddress ip = entry.ip();
      if (!ip.isNull() && !ip.isLoopback() && !ip.isLinkLocal())
        return true;
    }
  }
  return false;
}

} // namespace os
