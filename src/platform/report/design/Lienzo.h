#pragma once
// The page canvas's interface, with no drawing yet.
#include <QWidget>
namespace report::design {
class TDocumento; class TNodo;
class TLienzo : public QWidget {
  Q_OBJECT
public:
  TLienzo(TDocumento*, QWidget* parent) : QWidget(parent) {}
  void MuestraPagina(TNodo*) {}
  void PonZoom(double) {}
  void PonRejilla(bool, double, bool) {}
  void PonReglas(bool) {}
  void PonGuias(bool) {}
  void EliminaGuias() {}
  void PonHerramienta(const QString&) {}
Q_SIGNALS:
  void editaObjeto(report::design::TNodo*);
};
}
