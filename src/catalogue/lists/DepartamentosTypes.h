#pragma once
// One row of the departments window: a department as the list shows it.
#include <QString>

namespace DepartamentosTypes {

class TDepartamentoItem {
public:
  int Clave = 0;
  QString Nombre;  // trimmed
  QString Guid;    // trimmed; empty for rows made before departments carried one
};

} // namespace DepartamentosTypes
