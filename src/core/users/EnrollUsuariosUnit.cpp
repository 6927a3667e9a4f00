/*
 * Sets up the shared enrolment window for users, giving the base class their tables, key column
 * and wording.
 */
#include "core/users/EnrollUsuariosUnit.h"

namespace EnrollUsuariosUnit {

TEnrollUsuarios::TEnrollUsuarios(QWidget* owner)
    : Huellas::TEnrollHuellas(owner, QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"),
                               QStringLiteral("usuarios"), QStringLiteral("usuario")) {
  setObjectName(QStringLiteral("EnrollUsuarios"));
  setWindowTitle(QStringLiteral("Registro de Huellas"));
}

// GuardaHuellas binds FClave, not FUsuario, so this must run before the user saves.
void TEnrollUsuarios::SetUsuario(int32_t value) {
  FUsuario = value;
  FClave = value;
}

} // namespace EnrollUsuariosUnit
