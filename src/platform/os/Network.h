#pragma once
// Downloads over HTTP(S) and the "are we online" check.
#include <QString>
#include <QUrl>

namespace os {

enum class DownloadResult {
  Ok,
  FileError,     // the destination could not be written
  NetworkError   // no answer, an error answer (HTTP status not 2xx), or a broken transfer
};

// Downloads url into destination. The body goes to a temporary file beside the
// destination, which takes its place only when the whole body arrived; on any
// failure the destination is left exactly as it was and no partial file
// remains. user/password answer an authentication request (when user is not
// empty). Runs a local event loop: callable from any thread. A transfer that
// moves no data for timeoutMs fails.
DownloadResult downloadFile(const QUrl& url, const QString& user, const QString& password,
                            const QString& destination, QString* error = nullptr, int timeoutMs = 30000);

// True when some network interface other than the loopback is up and holds an
// address beyond link-local: a connection of any kind.
bool hasNetworkConnection();

} // namespace os
