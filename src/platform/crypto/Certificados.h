#pragma once
// The SAT certificate and private-key files (DER, the key as encrypted PKCS#8) turned into the
// files that invoice cancellation reads, with libcrypto in this process (no password ever
// reaches a command line):
//   certificate + ".Pem"  the public key, then the certificate, both PEM;
//   key + ".Pem"          the private key decrypted, PKCS#8 PEM;
//   key + ".enc"          the private key as traditional PEM, DES-EDE3-CBC under a pass phrase.
// Each file is written under a temporary name and renamed when whole, so a failure leaves no
// partial file and an earlier good file as it was; the two key files are written both before
// either is renamed, so they are never one new beside one old. The two key files are the
// owner's only (0600), from their first byte. Only a plain file of at most a megabyte is read
// (a pipe or a device chosen by mistake would never end).
#include <QString>

namespace crypto {

// False with the reason in *error (file unreadable, not a DER certificate, not writable).
bool CertificadoAPem(const QString& archivoCer, QString* error);
// The key file opened with password; writes .Pem and .enc. False with the reason in *error
// (a wrong password or a file that is no encrypted PKCS#8 key: nothing is written).
bool LlavePrivadaAPem(const QString& archivoKey, const QString& password, const QString& fraseEnc,
                      QString* error);

} // namespace crypto
