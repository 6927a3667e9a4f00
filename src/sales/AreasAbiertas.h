#pragma once
// What the stores of open documents share: the open tickets of the sales screen
// (ventasareas) and the open purchases of the purchase screen (ComprasBackupDet) keep one row
// per document line, keyed by register (caja), user (usuario), document number (ticket) and
// line position (orden, from 0). Every statement here is restricted to this register and
// user, so other registers' and users' rows are never read, changed or deleted.
//
// The table name is the store's own constant, never user text; every value is bound.
#include <QList>
#include <QString>

#include <functional>

namespace db {
class TZConnection;
class TSql;
}

namespace AreasAbiertas {

class TAreasAbiertas {
public:
  TAreasAbiertas(db::TZConnection& Conexion, const QString& Tabla);
  virtual ~TAreasAbiertas() = default;

  int Caja = 0;
  int Usuario = 0;

  // The distinct document numbers stored for this register and user, ascending.
  QList<int> TicketsGuardados();
  // Drops the row of Orden and moves the later rows one place up, in one transaction, so
  // that orden keeps equal to the lines' positions. Mismo (" AND ..." conditions whose
  // parameters Valores binds) narrows the row to the one the caller shows; when no row
  // matches, nothing changes and the answer is false.
  bool EliminaRenglon(int Ticket, int Orden, const QString& Mismo = QString(),
                      const std::function<void(db::TSql&)>& Valores = nullptr);
  // Every row of the document.
  void EliminaDocumento(int Ticket);
  // One UPDATE of every row of the document: "SET " + Asignaciones, whose parameters Valores
  // binds (ticket, caja and usuario are bound here).
  void ActualizaColumnas(int Ticket, const QString& Asignaciones, const std::function<void(db::TSql&)>& Valores);

protected:
  db::TZConnection& FConexion;
  const QString FTabla;
  // " WHERE ticket = :ticket AND caja = :caja AND usuario = :usuario"
  static QString CondicionDocumento();
  // Binds :ticket, :caja and :usuario.
  void ParametrosDocumento(db::TSql& Sql, int Ticket) const;
};

} // namespace AreasAbiertas
