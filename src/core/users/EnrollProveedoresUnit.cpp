/*
 * Sets up the shared enrolment window for suppliers, giving the base class their tables, key
 * column and wording.
 */
#include "core/users/EnrollProveedoresUnit.h"

namespace EnrollProveedoresUnit {

TEnrollProveedores::TEnrollProveedores(QWidget* owner)
    : Huellas::TEnrollHuellas(owner, QStringLiteral("FingerProveedor"), QStringLiteral("Proveedor"),
                               QStringLiteral("proveedores"), QStringLiteral("proveedor")) {
  setObjectName(QStringLiteral("EnrollProveedores"));
  setWindowTitle(QStringLiteral("Enroll"));
}

// FClave is the key the base class saves under, so both fields must change together.
void TEnrollProveedores::SetProveedor(int32_t value) {
  FProveedor = value;
  FClave = value;
}

} // namespace EnrollProveedoresUnit
