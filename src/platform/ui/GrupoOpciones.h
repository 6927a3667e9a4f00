#pragma once
// A group of exclusive options: a titled group box with one radio button per text, the
// buttons numbered in order (0, 1, ...) in a QButtonGroup, as the windows' "Orden" and
// "Buscar" choices use it.
#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QWidget;

namespace ui {

struct TGrupoOpciones {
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
