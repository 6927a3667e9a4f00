/*
 * Builds the shared controls of catalogue windows and runs their common save, mode and closing
 * steps. The functions keep no state of their own: the controls they create go back through
 * pointer references or the return value, and the calling window keeps them. The two button
 * builders return layouts that belong to no widget yet; the window has to place them, the search
 * column through ColocaBusqueda. On a change of mode the window passes the same edicion flag to
 * MuestraBusqueda, HabilitaComandos and ColorTexto.
 */
#include "core/controls/VentanaCatalogo.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"

#include <QColor>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace VentanaCatalogo {

db::TZConnection& Base() { return dm::dmDatos->sqlBase; }

QLineEdit* Campo(QWidget* padre, const char* nombre, int longitud) {
  auto* e = new QLineEdit(padre);
  e->setObjectName(QLatin1String(nombre));
  // A length of 0 must skip this call, because a maximum of 0 would let nothing be typed.
  if (longitud > 0) e->setMaxLength(longitud);
  return e;
}

void Error(const QString& texto, QWidget* foco) {
  ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  if (foco && foco->isEnabled()) foco->setFocus();
}

// An exception from Ejecuta leaves before Commit, so tr is destroyed uncommitted.
int EjecutaSolo(const QString& sql, const QString& parametro, const QVariant& valor) {
  db::TTransaccion tr(Base());
  const int filas = db::TSql(Base(), sql).p(parametro, valor).Ejecuta();
  tr.Commit();
  return filas;
}

QDateTime AhoraAlSegundo() {
  QDateTime ahora = QDateTime::currentDateTime();
  // QTime built without milliseconds has them at 0, so 10:15:42.873 becomes 10:15:42.000.
  ahora.setTime(QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second()));
  return ahora;
}

QTabWidget* CreaPaginas(QWidget* ventana, const QString& nombre,
                        std::initializer_list<std::pair<QWidget*, QString>> paginas) {
  auto* pge = new QTabWidget(ventana);
  pge->setObjectName(nombre);
  // addTab makes each page a child of the tab control, whatever parent it was created with, and
  // the list order gives the page indexes.
  for (const auto& [pagina, titulo] : paginas) pge->addTab(pagina, titulo);
  auto* l = new QVBoxLayout(ventana);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(pge);
  return pge;
}

QGridLayout* Grupo(QWidget* padre, QGroupBox*& box, const char* nombre, const QString& titulo) {
  box = new QGroupBox(titulo, padre);
  box->setObjectName(QLatin1String(nombre));
  return new QGridLayout(box);
}

// The caption takes one column and the field starts in the next: with col 2 and ancho 3 the field
// covers columns 3 to 5, and the next free column is 6.
void Fila(QGridLayout* g, QWidget* padre, int fila, int col, const QString& texto, QWidget* campo, int ancho) {
  auto* l = new QLabel(texto, padre);
  l->setBuddy(campo);
  g->addWidget(l, fila, col);
  g->addWidget(campo, fila, col + 1, 1, ancho);
}

QHBoxLayout* CreaBotonesDatos(QWidget* tab, QPushButton*& insertar, QPushButton*& eliminar, QPushButton*& modificar,
                              QPushButton*& guardar, QPushButton*& cancelar) {
  insertar = ui::Boton(tab, QStringLiteral("Insertar"), QStringLiteral("btnInsertar"));
  eliminar = ui::Boton(tab, QStringLiteral("Eliminar"), QStringLiteral("btnEliminar"));
  modificar = ui::Boton(tab, QStringLiteral("Modificar"), QStringLiteral("btnModificar"));
  guardar = ui::Boton(tab, QStringLiteral("Guardar"), QStringLiteral("btnGuardar"));
  guardar->setDefault(true);
  cancelar = ui::Boton(tab, QStringLiteral("Cancelar"), QStringLiteral("btnCancelar"));
  auto* botones = new QHBoxLayout;
  for (QPushButton* b : {insertar, eliminar, modificar, guardar, cancelar}) botones->addWidget(b);
  botones->addStretch();
  return botones;
}

QVBoxLayout* CreaBotonesBusqueda(QWidget* tab, const QString& textoLimpiar, QPushButton*& buscar,
                                 QPushButton*& seleccionar, QPushButton*& limpiar, QLineEdit*& registros) {
  buscar = ui::Boton(tab, QStringLiteral("Buscar"), QStringLiteral("btnBuscar"));
  buscar->setDefault(true);
  seleccionar = ui::Boton(tab, QStringLiteral("&Seleccionar"), QStringLiteral("btnSeleccionar"));
  limpiar = ui::Boton(tab, textoLimpiar, QStringLiteral("btnLimpiar"));
  registros = Campo(tab, "txtRegistros", 0);
  registros->setReadOnly(true);
  // The count is only for reading, so neither the Tab key nor a click stops on it.
  registros->setFocusPolicy(Qt::NoFocus);
  auto* botones = new QVBoxLayout;
  for (QPushButton* b : {buscar, seleccionar, limpiar}) botones->addWidget(b);
  auto* fila = new QHBoxLayout;
  fila->addWidget(new QLabel(QStringLiteral("Registros:"), tab));
  fila->addWidget(registros);
  botones->addLayout(fila);
  botones->addStretch();
  return botones;
}

// The boxes take the spare width and the list the spare height. The layouts passed in become part
// of the new one, so they must not already sit in another.
void ColocaBusqueda(QWidget* tab, QWidget* buscar, QLayout* cajas, QWidget* orden, QLayout* botones, QWidget* lista) {
  auto* arriba = new QHBoxLayout;
  arriba->addWidget(buscar);
  arriba->addLayout(cajas, 1);
  arriba->addWidget(orden);
  arriba->addLayout(botones);
  auto* l = new QVBoxLayout(tab);
  l->addLayout(arriba);
  l->addWidget(lista, 1);
}

void MuestraBusqueda(QTabWidget* pge, QWidget* tabBusqueda, bool edicion) {
  const int indice = pge->indexOf(tabBusqueda);
  pge->setTabEnabled(indice, !edicion);
  pge->setTabVisible(indice, !edicion);
}

void HabilitaComandos(bool edicion, std::initializer_list<QPushButton*> inicio, std::initializer_list<QPushButton*> fin) {
  for (QPushButton* b : inicio) b->setEnabled(!edicion);
  for (QPushButton* b : fin) b->setEnabled(edicion);
}

// Only the text colour of a copied palette changes. The caller must keep normal from before the
// first call, since afterwards the box's own palette may already hold the blue.
void ColorTexto(QWidget* caja, bool edicion, const QColor& normal) {
  QPalette p = caja->palette();
  p.setColor(QPalette::Text, edicion ? normal : QColor(Qt::blue));
  caja->setPalette(p);
}

void EscribeAlCerrar(bool& cerrado, const std::function<void(ini::TIniFile&)>& escribe) {
  if (cerrado) return;
  // Set before writing, so a failed write is not tried again on a later close.
  cerrado = true;
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    escribe(ini);
  } catch (const std::exception& e) {
    synlog::Log(synlog::sllError, QString::fromUtf8(e.what()));
  }
}

} // namespace VentanaCatalogo
