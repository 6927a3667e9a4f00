/*
 * Ties the base dialog to the log database's section and adds a port box and a connection test;
 * loading, checking and storing stay in the base class.
 */
#include "core/data/BaseDato_Log.h"

#include "core/data/dmLogUnit.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <memory>

namespace BaseDato_Log {

TfrmBaseDatosLog::TfrmBaseDatosLog(QWidget* owner) : BaseDato::TfrmBaseDatos(owner, true) {
  setObjectName(QStringLiteral("frmBaseDatosLog"));
  // Must come before RestauraPosicion, which reads the coordinates from this section.
  SetTipoBase(QStringLiteral("BaseDatoLog"));
  btnProbar = new QPushButton(QStringLiteral("Probar Conexión"), this);
  btnProbar->setObjectName(QStringLiteral("btnProbar"));
  // Position 0 puts it left of the stretch, apart from "Aceptar" and "Cancelar".
  layBotones->insertWidget(0, btnProbar);
  connect(btnProbar, &QPushButton::clicked, this, [this] { btnProbarClick(); });
  RestauraPosicion();
}

void TfrmBaseDatosLog::ContraIlegible(const QString& error) {
  ui::MessageBox(error, ui::ApplicationTitle(), ui::MB_OK | ui::MB_ICONERROR);
}

void TfrmBaseDatosLog::btnProbarClick() {
  auto prueba = std::make_unique<dmLogUnit::TdmLog>(nullptr);
  // Receives nothing from the boxes, so text typed but not yet accepted is not passed to the test.
  const bool conectado = prueba->ActivaConex();
  ui::MessageBox(conectado ? QStringLiteral("Se conectó correctamente con la base de datos de logging!!")
                           : QStringLiteral("No se pudo conectar con la base de datos de logging!!"),
                 QStringLiteral("Prueba de conexión"), ui::MB_OK | ui::MB_ICONINFORMATION);
  prueba->DesconectaInter();
}

} // namespace BaseDato_Log
