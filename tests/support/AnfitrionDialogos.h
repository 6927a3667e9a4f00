#pragma once
// A main window for menu commands that only show dialogs: it owns them and has no tabs to
// open or find.
#include "core/Modulos.h"

#include <QWidget>

namespace testenv {

struct AnfitrionDialogos : Modulos::IAnfitrion {
  explicit AnfitrionDialogos(QWidget* principal = nullptr) : p(principal) {}
  QWidget* VentanaPrincipal() override { return p; }
  bool VerificaRequisitosVenta() override { return true; }
  QWidget* BuscaAlojada(const std::function<bool(QWidget*)>&) const override { return nullptr; }
  void ActivaAlojada(QWidget*) override {}
  QWidget* Aloja(const std::function<QWidget*(QWidget*)>&, const std::function<void(QWidget*)>&, bool) override {
    return nullptr;
  }

  QWidget* p;
};

}  // namespace testenv
