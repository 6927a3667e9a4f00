/*
 * Gives the top-up query windows their common page, criteria, SQL filters and list. A window calls
 * PaginaBusqueda and passes the returned layout to GrupoBuscar, which finds its parent through it.
 * A search starts a TFiltros on SQL that already has a WHERE clause, adds its criteria, makes the
 * statement from the finished Sql and then calls Asigna on it.
 */
#include "online/topups/TaecelConsultasComun.h"

#include "core/rezFunc.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Posicion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace TaecelConsultasComun {

using TaecelConsultasTypes::TConsultaItem;

namespace {

const QString kSeccion = QStringLiteral("ConsultaRecargas");

} // namespace

QVBoxLayout* PaginaBusqueda(QWidget* ventana, QTabWidget*& pgcPrincipal) {
  auto* raiz = new QVBoxLayout(ventana);
  pgcPrincipal = new QTabWidget(ventana);
  raiz->addWidget(pgcPrincipal);
  auto* busqueda = new QWidget(pgcPrincipal);
  // Built on the page itself, so callers get the page back with parentWidget() and can parent
  // their controls to it.
  auto* vb = new QVBoxLayout(busqueda);
  pgcPrincipal->addTab(busqueda, QStringLiteral("Búsqueda"));
  return vb;
}

QGridLayout* GrupoBuscar(QVBoxLayout* pagina) {
  auto* grupo = new QGroupBox(QStringLiteral("Buscar"), pagina->parentWidget());
  pagina->addWidget(grupo);
  return new QGridLayout(grupo);
}

void RestauraPosicion(QWidget* ventana) {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // Read as text so that a missing value (empty) differs from a stored 0, which is a valid place.
  const QString x = ini.ReadString(kSeccion, QStringLiteral("Posx"), QString());
  const QString y = ini.ReadString(kSeccion, QStringLiteral("Posy"), QString());
  if (!x.isEmpty() && !y.isEmpty() && ventana->isWindow()) ui::MueveAPosicionGuardada(ventana, x.toInt(), y.toInt());
}

void GuardaPosicion(const QWidget* ventana) { ui::GuardaPosicion(ventana, rezConsts::ArchivoConfiguracion(), kSeccion); }

// Appends without clearing, so a second call on the same box would repeat its entries. With no
// rows the box has no current text, and Agrega then skips its criterion even when ticked.
void Llena(QComboBox* caja, const QString& sql) {
  db::TSql s(dm::dmDatos->sqlBase, sql);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) caja->addItem(q.Fields(0).AsString().trimmed());
  if (caja->count() > 0) caja->setCurrentIndex(0);
}

void Criterio(QCheckBox* chk, std::initializer_list<QWidget*> cajas, QWidget* foco) {
  for (QWidget* c : cajas) c->setVisible(false);
  // The boxes are copied into a QList because the initializer_list's array ends with the call,
  // while the lambda runs at each later toggle.
  QObject::connect(chk, &QCheckBox::toggled, chk, [cajas = QList<QWidget*>(cajas), foco](bool on) {
    for (QWidget* c : cajas) c->setVisible(on);
    if (on) foco->setFocus();
  });
}

void TFiltros::Agrega(const QCheckBox* chk, const QString& texto, const QString& condicion, const QString& nombre,
                      int largo) {
  if (!chk->isChecked() || texto.isEmpty()) return;
  if (!rezFunc::CabeEnColumna(texto, largo)) {
    Sql += QStringLiteral("AND 1 = 0\n");
    return;
  }
  // The condition goes into the SQL as written, so it must be fixed text that begins with AND;
  // what the user typed travels only as a parameter.
  Sql += condicion + QLatin1Char('\n');
  Parametros << qMakePair(nombre, QVariant(texto));
}

void TFiltros::Asigna(db::TSql& sentencia) const {
  for (const auto& [n, v] : Parametros) sentencia.p(n, v);
}

QTreeWidget* ListaRecargas(QWidget* padre) {
  auto* lista = new QTreeWidget(padre);
  lista->setRootIsDecorated(false);
  lista->setHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Tipo de Servicio"), QStringLiteral("TransID"),
                          QStringLiteral("Carrier"), QStringLiteral("Referencia"), QStringLiteral("Folio"),
                          QStringLiteral("Estatus"), QStringLiteral("Monto")});
  return lista;
}

// Bolsa fills TipoServicio and Telefono fills Referencia; the item's own Bolsa field stays empty.
TConsultaItem LeeRecarga(db::TZQuery& q) {
  TConsultaItem i;
  i.Fecha = q.FieldByName(QStringLiteral("Fecha")).AsDateTime();
  i.TipoServicio = q.FieldByName(QStringLiteral("Bolsa")).AsString().trimmed();
  i.Carrier = q.FieldByName(QStringLiteral("Carrier")).AsString().trimmed();
  i.Referencia = q.FieldByName(QStringLiteral("Telefono")).AsString().trimmed();
  i.TransID = q.FieldByName(QStringLiteral("TransID")).AsString().trimmed();
  i.Folio = q.FieldByName(QStringLiteral("Folio")).AsString().trimmed();
  i.Status = q.FieldByName(QStringLiteral("Status")).AsString().trimmed();
  i.Monto = q.FieldByName(QStringLiteral("Monto")).AsString().trimmed();
  return i;
}

void AgregaRecarga(QTreeWidget* lista, const TConsultaItem& i) {
  // The values follow the header order of ListaRecargas, with TransID before Carrier; change both
  // together. The tree owns the new line.
  new QTreeWidgetItem(lista, {i.Fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm")), i.TipoServicio, i.TransID, i.Carrier,
                              i.Referencia, i.Folio, i.Status, i.Monto});
}

} // namespace TaecelConsultasComun
