#pragma once
// The user fingerprint enrolment window ("Registro de Huellas"): create it, set Usuario,
// show it modally, free it. Rows go to FingerUsuario.
#include "core/users/Huellas.h"

#include <cstdint>

namespace EnrollUsuariosUnit {

class TEnrollUsuarios : public Huellas::TEnrollHuellas {
  Q_OBJECT
public:
  explicit TEnrollUsuarios(QWidget* owner = nullptr);

  int32_t Usuario() const { return FUsuario; }
  void SetUsuario(int32_t value);

private:
  int32_t FUsuario = 0;
};

} // namespace EnrollUsuariosUnit
