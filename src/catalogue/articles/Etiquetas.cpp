/*
 * Prints price and code labels through hooks fetched from GanchosCatalogo, and keeps the table
 * Etiquetado of article keys with SQL on the main connection. Printing a selection and accepting
 * the question after a save both end in ImprimeEtiquetaArticulo; the list printouts receive no
 * keys. A hook that is not set makes its print command do nothing, without a message.
 */
#include "catalogue/articles/Etiquetas.h"

#include "catalogue/GanchosCatalogo.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ui/Dialogs.h"

namespace Etiquetas {

// --- Commands ------------------------------------------------------------------------------

void ImprimeEtiquetaArticulo(int Clave) {
  if (const auto& imprime = GanchosCatalogo::EtiquetaPrecio()) imprime(Clave, rezConsts::cComisionTarjeta);
}

void ImprimeEtiquetasSeleccion(const QList<int>& Claves) {
  for (int clave : Claves) ImprimeEtiquetaArticulo(clave);
}

void PreguntaEtiquetaGuardado(QWidget* owner, int Clave) {
  if (!rezConsts::bImprimirEtiqueta) return;
  const auto& pregunta = GanchosCatalogo::PreguntaImpresion();
  // A question hook that is not set counts as a no.
  if (pregunta && pregunta(owner, QStringLiteral("Desea imprimir la etiqueta de precio"))) ImprimeEtiquetaArticulo(Clave);
}

void AgregaArticulosEtiquetado(const QList<int>& Claves) {
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  db::TTransaccion tr(conn);
  // One statement per article: a key already listed stays once, whoever listed it meanwhile.
  db::TSql agrega(conn, QStringLiteral("UPDATE OR INSERT INTO Etiquetado (Clave) VALUES (:clave) MATCHING (Clave)"));
  for (int clave : Claves) agrega.p(QStringLiteral("clave"), clave).Ejecuta();
  // Commit comes after the loop, so an exception on one key skips it for the whole batch.
  tr.Commit();
}

bool LimpiaListaEtiquetado() {
  // Any answer other than Yes leaves the table untouched and gives false.
  if (ui::MessageBox(QStringLiteral("Desea eliminar la lista de artículos de etiquetado?"), QStringLiteral("Advertencia"),
                     ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
    return false;
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.setText(QStringLiteral("DELETE FROM Etiquetado"));
  q.ExecSQL();
  return true;
}

void ImprimeEtiquetas() {
  if (const auto& imprime = GanchosCatalogo::EtiquetasPrecios()) imprime();
}

void ImprimeCodigos() {
  if (const auto& imprime = GanchosCatalogo::EtiquetasCodigos()) imprime();
}

} // namespace Etiquetas
