#pragma once
// The touch menu: a tab of large picture buttons for the main commands, for touch screens.
// Each button runs the main window's menu command and is enabled only when that menu item
// is, so the user's menu permissions hold here too ("Lista de Precios" only asks whether its
// window exists). "Cerrar ventana" never closes it.
#include "core/VentanaAlojada.h"

#include <QWidget>

class QToolButton;

namespace MainForm {
class TfrmMainForm;
}

namespace MainTouch {

class TfrmMainTouch : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT

public:
  explicit TfrmMainTouch(MainForm::TfrmMainForm* principal, QWidget* parent = nullptr);

  QWidget* pnlPrincipal;
  QToolButton* btnModuloVentas;
  QToolButton* btnModuloCompras;
  QToolButton* btnArticulos;
  QToolButton* btnConsultaVentas;
  QToolButton* btnConsultaCompras;
  QToolButton* btnCorte;
  QToolButton* btnListaPrecios;

private:
  QToolButton* Boton(const char* nombre, const QString& texto, int icono);
};

} // namespace MainTouch
