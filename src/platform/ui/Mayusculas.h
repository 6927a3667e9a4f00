#pragma once
// Text fields kept in capitals, as the shop's catalogues store their texts and codes.
#include <QValidator>

class QLineEdit;

namespace ui {

// A validator that turns whatever is typed or pasted into capitals (the field shows the
// capitals at once). For a search box or any field with a validator of its own to replace.
class TValidadorMayusculas : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// Keeps a field in capitals as it is edited by hand, the cursor where it was; text the
// program sets is left as it is.
void MayusculasAlEditar(QLineEdit* edit);

} // namespace ui
