#pragma once
// Barcode symbols as runs of modules: EAN-13 and EAN-8 for article codes, Code 128 for
// folios, Code 39 for labels.
#include "platform/report/Template.h"

#include <QString>
#include <vector>

namespace report {

struct TBarcode {
  bool Valid = false;
  QString Error;                 // why the data cannot be encoded
  QString Text;                  // the human-readable line (with the check digit for EAN)
  std::vector<int> Widths;       // module counts, bar first, then space, bar, ...
  int Modules() const;
};

// calcCheckSum: EAN computes the check digit from the first 12 (7) digits; Code 39 adds
// its modulo-43 character. Code 128 always carries its check symbol.
TBarcode EncodeBarcode(TBarType type, const QString& data, bool calcCheckSum);

// Check digit of an EAN-13 (12 digits given) or EAN-8 (7 digits given); -1 for bad input.
int EanCheckDigit(const QString& digits);

} // namespace report
