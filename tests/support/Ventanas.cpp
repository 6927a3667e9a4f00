/*
 * Drives widgets with simulated clicks and keys and reads back what the dialog service recorded.
 * AbreDemo and CierraDemo frame a test that uses the data module, while TiendaDemo gives one a
 * folder and a separate connection. The list window helpers combine clic and escribe with a change
 * made by another workstation, then return the messages through textos. Answers must be queued
 * before the click that raises the question, and the dialog record grows until it is cleared.
 */
#include "support/Ventanas.h"
#include "fakes/Teclado.h"
#include "support/OtraCaja.h"

#include "catalogue/lists/ListaNombres.h"
#include "core/dm.h"
#include "platform/db/ZQuery.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>

namespace testenv {

void AbreDemo(std::unique_ptr<ProgramFolder>& folder)
{
  // The folder comes first: creating it sets the program folder and writes the database path to
  // its config.ini before the data module connects.
  folder = std::make_unique<ProgramFolder>(QStringLiteral("demo"));
  QVERIFY(dm::ConectaBaseDatos());
  ui::DialogTester::clear();
}

void CierraDemo(std::unique_ptr<ProgramFolder>& folder)
{
  QCOMPARE(ui::DialogTester::pendingAnswers(), 0);
  ui::DialogTester::clear();
  // The data module goes before the folder, whose removal deletes the database files.
  delete dm::dmDatos;
  folder.reset();
}

void muestra(QWidget* ventana)
{
  ventana->show();
  [[maybe_unused]] const bool expuesta = QTest::qWaitForWindowExposed(ventana);
}

void inserta(ListaNombres::TfrmListaNombres& w, const QString& nombre)
{
  clic(w.btnInsertar);
  QTest::keyClicks(w.txtNombre, nombre);
  clic(w.btnGuardar);
}

QStringList actuaTrasOtraEstacion(ListaNombres::TfrmListaNombres& w, bool elimina, const std::function<void()>& otra,
                                  const QString& nombre)
{
  // Modificar is clicked before the other station's change, so the window is already editing the
  // row when that change lands; a deletion has no such step.
  if (!elimina) clic(w.btnModificar);
  otra();
  if (elimina) {
    ui::DialogTester::queueAnswer(ui::IDOK);
    clic(w.btnEliminar);
  } else {
    escribe(w.txtNombre, nombre);
    clic(w.btnGuardar);
  }
  // When deleting, the first record is the question itself and is dropped. This counts on the
  // dialog record being empty on entry; an older message would be dropped in its place.
  return textos().mid(elimina ? 1 : 0);
}

QStringList guardaMientrasOtraEstacion(ListaNombres::TfrmListaNombres& w, bool renombra, const QString& nombre,
                                       const ProgramFolder& folder, const QString& sql, int otro)
{
  clic(renombra ? w.btnModificar : w.btnInsertar);
  escribe(w.txtNombre, nombre);
  // Created only after the name is typed, so that the 700 ms of its open transaction fall on the
  // Guardar click and not on the typing.
  OtraCaja otra(folder, sql, otro, 700);
  clic(w.btnGuardar);
  otra.Termina();
  return textos();
}

QStringList columna(const QAbstractItemView* vista, int col)
{
  QStringList r;
  for (int i = 0; i < vista->model()->rowCount(); ++i) r << vista->model()->index(i, col).data().toString();
  return r;
}

void clicFila(QAbstractItemView* vista, int row, int col)
{
  const QModelIndex index = vista->model()->index(row, col);
  // Must precede visualRect, which gives the row's place at the current scroll position. That
  // rectangle is in viewport coordinates, hence the click on the viewport and not on the view.
  vista->scrollTo(index);
  QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(index).center());
}

void dobleClicFila(QAbstractItemView* vista, int row, int col)
{
  const QModelIndex index = vista->model()->index(row, col);
  vista->scrollTo(index);
  const QPoint p = vista->visualRect(index).center();
  QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, p);
  QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, p);
}

void clicNombre(QAbstractItemView* vista, int col, const QString& nombre)
{
  // The match is on the whole text, case included; when several rows read the same, the first is
  // taken.
  const int row = int(columna(vista, col).indexOf(nombre));
  QVERIFY2(row >= 0, qPrintable(nombre));
  clicFila(vista, row, col);
}

void dobleClicNombre(QAbstractItemView* vista, int col, const QString& nombre)
{
  const int row = int(columna(vista, col).indexOf(nombre));
  QVERIFY2(row >= 0, qPrintable(nombre));
  dobleClicFila(vista, row, col);
}

void clic(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

void clicActivo(QAbstractButton* b)
{
  QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
  QTest::mouseClick(b, Qt::LeftButton);
}

void escribe(QLineEdit* e, const QString& texto)
{
  e->selectAll();
  // The explicit Delete matters for an empty texto: keyClicks would then send nothing and the old
  // text would stay selected in the field.
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, texto);
}

void reescribe(QLineEdit* e, const QString& texto)
{
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  fakes::Teclea(e, texto);
}

void tecleaCodigo(QLineEdit* caja, const QString& texto)
{
  caja->setFocus();
  caja->clear();
  fakes::Teclea(caja, texto);
  QTest::keyClick(caja, Qt::Key_Return);
}

// Reading does not empty the record, so a second call returns the earlier dialogs again.
QStringList textos()
{
  QStringList r;
  for (const ui::DialogRecord& d : ui::DialogTester::records()) r << d.caption + QStringLiteral(": ") + d.text;
  return r;
}

QStringList mensajes()
{
  QStringList r;
  for (const ui::DialogRecord& d : ui::DialogTester::records())
    if (d.kind != ui::DialogKind::Modal)
      r << d.caption + QStringLiteral(": ") + d.text;
  return r;
}

int clave(db::TZConnection& conn, const QString& tabla, const QString& nombre)
{
  db::TZQuery q(&conn);
  // A table name cannot be a bound parameter, so tabla is placed in the SQL text while nombre is
  // bound.
  q.SQL.setText(QStringLiteral("SELECT clave FROM %1 WHERE nombre = :n").arg(tabla));
  q.ParamByName(QStringLiteral("n")).setAsString(nombre);
  q.Open();
  return q.Eof() ? -1 : q.Fields(0).AsInteger();
}

void TiendaDemo::AbreTienda()
{
  folder_ = std::make_unique<ProgramFolder>(QStringLiteral("demo"));
  conn_ = folder_->connect();
}

void TiendaDemo::CierraTienda()
{
  // The connection closes before the folder is removed, since its database file lies in that
  // folder.
  conn_.reset();
  folder_.reset();
}

} // namespace testenv
