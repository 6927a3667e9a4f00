#pragma once
// Whole files written beside their name and put in its place at the end (QSaveFile): the one
// way such a file is finished, so that it is either all there or the old one stays.
#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace os {

// Puts f in its place only when every byte written to it reached the file; otherwise drops
// it (the file that was there stays) and answers false with the reason in motivo.
// QSaveFile::commit() alone answers true for a file the disk took only part of: a write cut
// short on the way (a disk that fills, a size limit) returns the bytes it wrote and leaves
// no error, and the rest is dropped without a word.
bool ConfirmaArchivo(QSaveFile& f, QString* motivo = nullptr);

// Writes the whole file or nothing (beside it, then renamed over the old one), making its
// folder when missing; false on any failure, with the reason in error.
bool EscribeArchivoCompleto(const QString& ruta, const QByteArray& datos, QString* error = nullptr);

} // namespace os
