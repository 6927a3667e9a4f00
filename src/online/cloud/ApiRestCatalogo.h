#pragma once
// The article window's shared-catalogue client (ArticulosNube::TClienteCatalogo) over the
// cloud service's own client: a fresh TManagerToken for every token, a TManagerArticuloSync
// for every call. Failures reach the window as ArticulosNube::ENube.
#include "catalogue/articles/ArticulosNube.h"

namespace ApiRest::Catalogo {

class TClienteApiRest : public ArticulosNube::TClienteCatalogo {
public:
  ArticulosNube::TRespuestaToken GenerateToken() override;
  ArticulosNube::TProductoNube GetProduct(const QString& Token, const QString& Codigo) override;
  void AddSugerencia(const QString& Token, const ArticulosNube::TSugerencia& Sugerencia) override;
  void AddPendiente(const QString& Token, const ArticulosNube::TPendiente& Pendiente) override;
};

// The service as the program runs it: clients of the class above; the machine's own
// answer on whether it is online.
ArticulosNube::TServicio Servicio();

// Called once at start: the article window's hooks go to the cloud from then on.
void Configura();

} // namespace ApiRest::Catalogo
