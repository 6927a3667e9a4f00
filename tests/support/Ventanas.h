#pragma once
// Driving a window as a person would, and the demo shop a window test runs on: shared by the
// tests of the list windows.
#include "support/TestEnv.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractButton;
class QAbstractItemView;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ListaNombres {
class TfrmListaNombres;
}

namespace testenv {

// A fresh copy of the demo program folder with the data module connected and no dialog on
// record; for a test's init().
void AbreDemo(std::unique_ptr<ProgramFolder>& folder);
// Every queued answer was used; then the record is emptied, the data module and the folder go.
// For a test's cleanup(), once its window is gone.
void CierraDemo(std::unique_ptr<ProgramFolder>& folder);

// Shows the window and waits until it is on screen.
void muestra(QWidget* ventana);
// Insertar, the name typed, Guardar: a new row of a list window.
void inserta(ListaNombres::TfrmListaNombres& w, const QString& nombre);
// On the row in hand of a list window, with another workstation's change `otra` committed in
// between: elimina, Eliminar (its question answered OK); else Modificar, the name typed as
// nombre, Guardar. Answers textos() of what the window said after the question.
QStringList actuaTrasOtraEstacion(ListaNombres::TfrmListaNombres& w, bool elimina, const std::function<void()>& otra,
                                  const QString& nombre);
// Modificar on the row in hand (renombra), else Insertar; the name typed; then Guardar while
// another workstation, having taken the catalogue's lock and run sql (:otro bound), keeps its
// transaction open 700 ms before committing. Answers textos() of what the window said.
QStringList guardaMientrasOtraEstacion(ListaNombres::TfrmListaNombres& w, bool renombra, const QString& nombre,
                                       const ProgramFolder& folder, const QString& sql, int otro);

// The texts of column col of the view's rows.
QStringList columna(const QAbstractItemView* vista, int col);
// Clicks the row at column col, scrolled into view first.
void clicFila(QAbstractItemView* vista, int row, int col);
// Clicks the row at column col, then double-clicks it.
void dobleClicFila(QAbstractItemView* vista, int row, int col);
// The same for the row whose column col reads nombre; a failure when no row reads it.
void clicNombre(QAbstractItemView* vista, int col, const QString& nombre);
void dobleClicNombre(QAbstractItemView* vista, int col, const QString& nombre);

void clic(QPushButton* b);
// Clicks b; the test fails when b is disabled, as a person could not click it.
void clicActivo(QAbstractButton* b);
// Replaces the field's text by typing.
void escribe(QLineEdit* e, const QString& texto);
// The same as a person at the keyboard: the field focused, its text selected and deleted,
// then each character one key (accented letters included).
void reescribe(QLineEdit* e, const QString& texto);
// A code typed into a screen's code box as a person types it: the box focused and emptied,
// each character one key (accented letters included), then Enter.
void tecleaCodigo(QLineEdit* caja, const QString& texto);
// "caption: text" of every dialog shown since the record was last emptied.
QStringList textos();
// The same for the message boxes alone (the modal windows left out).
QStringList mensajes();

// The key of the row of tabla named nombre; -1 when there is none.
int clave(db::TZConnection& conn, const QString& tabla, const QString& nombre);

// What a window test on the demo shop holds besides its window: a fresh program folder and a
// connection of the test's own, to arrange rows and to check what the window stored.
struct TiendaDemo {
  std::unique_ptr<ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;

  // A fresh demo folder and the test's connection to its ventas.fdb; for init().
  void AbreTienda();
  // The connection and the folder go; for cleanup(), once the window and the data module are gone.
  void CierraTienda();
  QString valor(const QString& sql) { return scalar(*conn_, sql); }
  void ejecuta(const QString& sql) { conn_->ExecuteDirect(sql); }
};

} // namespace testenv
