#pragma once
// The connection dialog of the log database: the dialog of BaseDato on the fixed section
// [BaseDatoLog], with a port box and a connection test.
#include "core/data/BaseDato.h"

class QPushButton;

namespace BaseDato_Log {

class TfrmBaseDatosLog : public BaseDato::TfrmBaseDatos {
  Q_OBJECT
public:
  explicit TfrmBaseDatosLog(QWidget* owner = nullptr);

  QPushButton* btnProbar = nullptr;

protected:
  bool RestauraPosicionAlMostrar() const override { return false; }
  // Reported in the application's error box rather than passed over.
  void ContraIlegible(const QString& error) override;

private:
  void btnProbarClick();
};

} // namespace BaseDato_Log
