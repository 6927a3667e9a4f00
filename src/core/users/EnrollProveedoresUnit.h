#pragma once
// The supplier fingerprint enrolment window ("Enroll"): create it, set Proveedor, show it
// modally, free it. Rows go to FingerProveedor.
#include "core/users/Huellas.h"

#include <cstdint>

namespace EnrollProveedoresUnit {

class TEnrollProveedores : public Huellas::TEnrollHuellas {
  Q_OBJECT
public:
  explicit TEnrollProveedores(QWidget* owner = nullptr);

  int32_t Proveedor() const { return FProveedor; }
  void SetProveedor(int32_t value);

private:
  int32_t FProveedor = 0;
};

} // namespace EnrollProveedoresUnit
