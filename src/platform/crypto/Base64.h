#pragma once
// Base64 in the layout the stored texts use (the Windows "base64" string form):
// lines of 64 characters, every line, the last one too, ended by CR LF.
#include <QByteArray>
#include <optional>

namespace crypto {

// Empty data gives an empty text.
QByteArray base64Lines(const QByteArray& data);

// Decodes base64 text; line breaks, blanks and tabs anywhere are skipped.
// Any other character outside the alphabet, or a broken end, gives nullopt.
std::optional<QByteArray> base64Decode(const QByteArray& text);

} // namespace crypto
