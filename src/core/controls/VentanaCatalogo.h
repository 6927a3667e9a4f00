#pragma once
// What the catalogue windows with a search tab and a data tab share (the expense items, the
// suppliers): the command rows of both tabs and their connections, the look of a box by mode,
// the one-statement saves and the writing of the window's settings when it closes. Each window
// keeps its own fields, checks and SQL.
//
// A window W using it has the public buttons btnBuscar, btnSeleccionar, btnLimpiar,
// btnInsertar, btnModificar, btnEliminar, btnGuardar and btnCancelar, the option groups
// rdgBuscarItems and rdgOrdenItems, and the command methods named after the buttons
// (btnBuscarClick, ...).
#include "core/rezFunc.h"
#include "platform/db/ZConnection.h"
#include "platform/ini/IniFiles.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>

class QColor;
class QDateTime;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace VentanaCatalogo {

// The window's modes: a record being inserted or modified, or the records only shown.
inline const QString kInsertar = QStringLiteral("Insertar");
inline const QString kModificar = QStringLiteral("Modificar");
inline const QString kConsulta = QStringLiteral("Consulta");

// The shop's database, where the catalogues are kept.
db::TZConnection& Base();

// A command of the window: what goes wrong reaches the user in a message box titled "Error".
template <class F>
void Protege(F&& accion) {
  rezFunc::ProtegeAccion(std::forward<F>(accion), QStringLiteral("Error"));
}

// A box named nombre that takes longitud characters at most (0: no limit).
QLineEdit* Campo(QWidget* padre, const char* nombre, int longitud);

// The message box "Error" with texto, then the focus to foco (when given and enabled).
void Error(const QString& texto, QWidget* foco = nullptr);

// Runs one statement on Base() with one parameter as a save of its own: committed when it
// went through, rolled back when it failed. The rows it changed.
int EjecutaSolo(const QString& sql, const QString& parametro, const QVariant& valor);

// Now to the whole second, as the catalogues store fecha_cap and fecha_umov.
QDateTime AhoraAlSegundo();

// The window's tab control, named nombre and filling the window: the pages in order, each
// with its caption.
QTabWidget* CreaPaginas(QWidget* ventana, const QString& nombre,
                        std::initializer_list<std::pair<QWidget*, QString>> paginas);
// A titled group box named nombre, a child of padre, with a grid for its fields.
QGridLayout* Grupo(QWidget* padre, QGroupBox*& box, const char* nombre, const QString& titulo);
// A caption and its field (the caption's buddy) at fila, col of a grid, the field ancho
// columns wide.
void Fila(QGridLayout* g, QWidget* padre, int fila, int col, const QString& texto, QWidget* campo, int ancho = 1);

// The data tab's command row: Insertar, Eliminar, Modificar, Guardar (the default) and
// Cancelar, children of tab, left-aligned.
QHBoxLayout* CreaBotonesDatos(QWidget* tab, QPushButton*& insertar, QPushButton*& eliminar, QPushButton*& modificar,
                              QPushButton*& guardar, QPushButton*& cancelar);
// The search tab's command column: Buscar (the default), Seleccionar, Limpiar (captioned
// textoLimpiar) and the read-only "Registros:" count.
QVBoxLayout* CreaBotonesBusqueda(QWidget* tab, const QString& textoLimpiar, QPushButton*& buscar,
                                 QPushButton*& seleccionar, QPushButton*& limpiar, QLineEdit*& registros);
// The search tab's layout: the "Buscar" options, the search boxes, the "Orden" options and the
// command column in a row above the list.
void ColocaBusqueda(QWidget* tab, QWidget* buscar, QLayout* cajas, QWidget* orden, QLayout* botones, QWidget* lista);

// The search tab is hidden and disabled while a record is edited.
void MuestraBusqueda(QTabWidget* pge, QWidget* tabBusqueda, bool edicion);
// The commands that start an edit, or the ones that end it, as the mode allows.
void HabilitaComandos(bool edicion, std::initializer_list<QPushButton*> inicio, std::initializer_list<QPushButton*> fin);
// A box's text in the window's text colour normal while editing, in blue while only shown.
void ColorTexto(QWidget* caja, bool edicion, const QColor& normal);

// Runs escribe on the program's config.ini once, the first time the window closes; a file
// that cannot be written is logged and does not keep the window open.
void EscribeAlCerrar(bool& cerrado, const std::function<void(ini::TIniFile&)>& escribe);

// The data tab's commands: each click runs the window's command (the save and the changes
// through Protege).
template <class W>
void ConectaDatos(W* w) {
  QObject::connect(w->btnInsertar, &QPushButton::clicked, w, [w] { Protege([w] { w->btnInsertarClick(); }); });
  QObject::connect(w->btnModificar, &QPushButton::clicked, w, [w] { Protege([w] { w->btnModificarClick(); }); });
  QObject::connect(w->btnEliminar, &QPushButton::clicked, w, [w] { Protege([w] { w->btnEliminarClick(); }); });
  QObject::connect(w->btnGuardar, &QPushButton::clicked, w, [w] { Protege([w] { w->btnGuardarClick(); }); });
  QObject::connect(w->btnCancelar, &QPushButton::clicked, w, [w] { w->btnCancelarClick(); });
}

// The search tab's commands; another order re-runs the search at once.
template <class W>
void ConectaBusqueda(W* w) {
  QObject::connect(w->btnBuscar, &QPushButton::clicked, w, [w] { Protege([w] { w->btnBuscarClick(); }); });
  QObject::connect(w->btnSeleccionar, &QPushButton::clicked, w, [w] { Protege([w] { w->btnSeleccionarClick(); }); });
  QObject::connect(w->btnLimpiar, &QPushButton::clicked, w, [w] { w->btnLimpiarClick(); });
  QObject::connect(w->rdgBuscarItems, &QButtonGroup::idClicked, w, [w] { w->rdgBuscarClick(); });
  QObject::connect(w->rdgOrdenItems, &QButtonGroup::idClicked, w, [w] { Protege([w] { w->btnBuscarClick(); }); });
}

} // namespace VentanaCatalogo
