/*
 * Builds a titled box of radio buttons; each button's id in the group is its index in textos, so
 * checkedId() gives the chosen index.
 */
#include "platform/ui/GrupoOpciones.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

namespace ui {

QGroupBox* CreaGrupoOpciones(QWidget* padre, const TGrupoOpciones& opciones, QButtonGroup*& botones)
{
  auto* caja = new QGroupBox(opciones.titulo, padre);
  caja->setObjectName(opciones.nombre);
  botones = new QButtonGroup(caja);
  auto* rejilla = new QGridLayout(caja);
  for (int i = 0; i < opciones.textos.size(); ++i) {
    auto* boton = new QRadioButton(opciones.textos.at(i), caja);
    if (!opciones.nombreBotones.isEmpty())
      boton->setObjectName(opciones.nombreBotones + QString::number(i));
    botones->addButton(boton, i);
    // Zero is handled apart because the division below would fail on it; with 3 columns, button 4
    // goes to row 1, column 1.
    if (opciones.columnas == 0)
      rejilla->addWidget(boton, 0, i);
    else
      rejilla->addWidget(boton, i / opciones.columnas, i % opciones.columnas);
  }
  return caja;
}

} // namespace ui
