/*
 * Opens the sales screen for a given user and types codes into it. The user and login globals are
 * set before the screen is created, and stored tickets are loaded before it is shown; the database
 * has to be open already.
 */
#include "support/PantallaVentas.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "support/Ventanas.h"
#include "platform/db/Sql.h"
#include "sales/screen/Ventas.h"

#include <QLineEdit>
#include <QTest>

namespace testenv {

std::unique_ptr<Ventas::TfrmVentas> AbreVentas(bool recupera, int usuario)
{
  rezConsts::iUsuarioActual = usuario;
  rezConsts::sLoginUsuarioActual =
      db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT login FROM usuarios WHERE clave = :c"))
          .p(QStringLiteral("c"), usuario)
          .Escalar()
          .toString()
          .trimmed();
  auto frm = std::make_unique<Ventas::TfrmVentas>(nullptr);
  frm->resize(1366, 700);
  if (recupera)
    frm->RecuperaVentasGuardadas();
  muestra(frm.get());
  return frm;
}

void Escanea(Ventas::TfrmVentas& frm, const QString& texto)
{
  tecleaCodigo(frm.txtCodigo, texto);
}

} // namespace testenv
