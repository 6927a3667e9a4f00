#include "support/PrincipalPrueba.h"

#include "app/MainForm.h"
#include "app/Programa.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ui/Dialogs.h"

namespace testenv {

EntornoPrincipal::EntornoPrincipal(const QString& plantilla) : carpeta(plantilla)
{
  rezConsts::Inicializacion();
  conectada = dm::ConectaBaseDatos();
}

EntornoPrincipal::~EntornoPrincipal()
{
  principal.reset();
  Programa::Termina();
}

MainForm::TfrmMainForm* EntornoPrincipal::muestra(int usuario, QSize tamano)
{
  rezConsts::iUsuarioActual = usuario;
  rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
  rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
  principal = std::make_unique<MainForm::TfrmMainForm>();
  principal->resize(tamano);
  principal->show();
  principal->activateWindow();
  ui::DialogTester::clear();
  return principal.get();
}

void EntornoPrincipal::sql(const QString& texto) { dm::dmDatos->sqlBase.ExecuteDirect(texto); }

QString EntornoPrincipal::valor(const QString& texto) { return scalar(dm::dmDatos->sqlBase, texto); }

} // namespace testenv
