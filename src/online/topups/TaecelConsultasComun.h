#pragma once
// What the top-up query windows (local top-ups, the service's report, the products) share:
// their place in config.ini [ConsultaRecargas], the lists filled from a table, the criteria
// whose check box shows their inputs while ticked, and the list of top-ups with its columns.
#include "online/topups/TaecelConsultasTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace db {
class TSql;
class TZQuery;
} // namespace db

namespace TaecelConsultasComun {

// The window's pages: pgcPrincipal fills it and its first page, "Búsqueda", is made here.
// Returns the layout of that page, its parts top to bottom.
QVBoxLayout* PaginaBusqueda(QWidget* ventana, QTabWidget*& pgcPrincipal);
// The box "Buscar" at the top of the page, its criteria and buttons on a grid.
QGridLayout* GrupoBuscar(QVBoxLayout* pagina);

// Moves a window of its own (not a tab) to the place stored, only when both values are there.
void RestauraPosicion(QWidget* ventana);
// Stores the window's place; a config.ini that cannot be written does not stop it closing.
void GuardaPosicion(const QWidget* ventana);

// The first column of sql's rows on the main database, trimmed; the first one chosen.
void Llena(QComboBox* caja, const QString& sql);

// A ticked criterion shows its inputs and puts the focus in foco; an unticked one hides them.
// They start hidden.
void Criterio(QCheckBox* chk, std::initializer_list<QWidget*> cajas, QWidget* foco);

// The SQL of a search and its parameters, each ticked criterion adding its condition.
struct TFiltros {
  explicit TFiltros(const QString& sql) : Sql(sql) {}

  QString Sql;
  QList<QPair<QString, QVariant>> Parametros;

  // A ticked criterion with a text adds its condition (one line) and the text as parameter nombre.
  // A text longer than its column (largo characters) can match nothing stored there: the
  // condition is then one that no row meets, and the text is not sent.
  void Agrega(const QCheckBox* chk, const QString& texto, const QString& condicion, const QString& nombre,
              int largo);
  // The parameters on the statement made from Sql.
  void Asigna(db::TSql& sentencia) const;
};

// The list of top-ups: Fecha, Tipo de Servicio, TransID, Carrier, Referencia, Folio, Estatus, Monto.
QTreeWidget* ListaRecargas(QWidget* padre);
// One top-up of a query with the columns Fecha, Bolsa, Carrier, Telefono, TransID, Folio,
// Status and Monto (Clave is the caller's), its texts trimmed.
TaecelConsultasTypes::TConsultaItem LeeRecarga(db::TZQuery& q);
// The top-up's line at the end of the list.
void AgregaRecarga(QTreeWidget* lista, const TaecelConsultasTypes::TConsultaItem& i);

} // namespace TaecelConsultasComun
