#pragma once
// A group of exclusive options: a titled group box with one radio button per text, the
// buttons numbered in order (0, 1, ...) in a QButtonGroup, as the windows' "Orden" and
// "Buscar" choices use it.
#include <QString>
#include <QStringList>

#include <utility>

class QButtonGroup;
class QGroupBox;
class QWidget;

namespace ui {

struct TGrupoOpciones {
  TGrupoOpciones(QString nombre_, QString titulo_, QStringList textos_, int columnas_ = 1, QString nombreBotones_ = {})
      : nombre(std::move(nombre_)), titulo(std::move(titulo_)), textos(std::move(textos_)), columnas(columnas_),
        nombreBotones(std::move(nombreBotones_)) {}

  QString nombre;          // the group box's object name
  QString titulo;          // its caption
  QStringList textos;      // one button each
  int columnas = 1;        // 1: one under another; 0: all in one row; n: a grid of n columns
  QString nombreBotones;   // when set, button i is named nombreBotones + i
};

// Creates the box (a child of padre) and its buttons; botones is created as a child of the
// box. No button is checked.
QGroupBox* CreaGrupoOpciones(QWidget* padre, const TGrupoOpciones& opciones, QButtonGroup*& botones);

} // namespace ui
