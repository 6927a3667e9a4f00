#pragma once
// What every document line has, a sale's or a purchase's: it is never copied, and its Id is
// unique for the life of the process, so work finished elsewhere (a grid row, a worker thread)
// finds its line again, or learns that the line is gone.
#include <QtGlobal>

namespace Documentos {

class TRenglon {
public:
  TRenglon();
  TRenglon(const TRenglon&) = delete;
  TRenglon& operator=(const TRenglon&) = delete;

  const quint64 Id;
};

} // namespace Documentos
