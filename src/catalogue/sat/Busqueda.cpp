/*
 * Runs a modal search-and-pick dialog over the SAT catalogue database; a TDefinicion gives its
 * titles, columns, settings section and whether the search box shows. A search upper-cases the
 * text, empties the list, has ArmaConsulta fill the query and hands each record to AgregaRenglon.
 * The grid model stores only a row count and reads its cells back through the window, so a change
 * to the list must be followed by MuestraLista. Accepting keeps the focused row's id and
 * description in FID and FDescripcion. The window position is read on creation and written on
 * closing.
 */
#include "catalogue/sat/Busqueda.h"

#include "platform/db/Sql.h"

#include "catalogue/sat/Datos.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Listas.h"
#include "platform/ui/Posicion.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace Sat::Busqueda {

namespace {

// Grid columns before the catalogue's own.
constexpr int kColOculta = 0;
constexpr int kColBlanco = 1;
// Catalogue column n sits at grid column n + 2; the columns before it give no text and no header.
constexpr int kPrimeraColumna = 2;

} // namespace

// The grid's rows are the items of the window's list, read through the window.
class TModeloSat : public QAbstractTableModel {
public:
  TModeloSat(TfrmBusquedaSat* ventana) : QAbstractTableModel(ventana), FVentana(ventana) {}

  // The reset makes the view drop its current row and selection, so a new search starts with no
  // row chosen.
  void Refresca(int renglones)
  {
    beginResetModel();
    // The view must see the count change only between the begin and end calls; it stays as it is
    // while the list is being refilled.
    FRenglones = renglones;
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FRenglones; }
  int columnCount(const QModelIndex& parent = {}) const override
  {
    // A definition with two columns gives four here: the hidden one, the blank strip and its own
    // two.
    return parent.isValid() ? 0 : kPrimeraColumna + int(FVentana->FDefinicion.columnas.size());
  }
  QVariant data(const QModelIndex& index, int role) const override
  {
    if (role != Qt::DisplayRole || !index.isValid() || index.column() < kPrimeraColumna) return {};
    // Between LimpiaLista and MuestraLista the list can be shorter than the count the view knows;
    // rows past its end show blank.
    if (index.row() >= FVentana->Renglones()) return {};
    return FVentana->Texto(index.row(), index.column() - kPrimeraColumna);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override
  {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < kPrimeraColumna) return {};
    return FVentana->FDefinicion.columnas.value(section - kPrimeraColumna);
  }

private:
  TfrmBusquedaSat* FVentana;
  int FRenglones = 0;
};

TfrmBusquedaSat::TfrmBusquedaSat(const TDefinicion& definicion, QWidget* owner)
    : QDialog(owner), FDefinicion(definicion)
{
  setObjectName(FDefinicion.objeto);
  setWindowTitle(FDefinicion.titulo);
  setModal(true);
  resize(620, 420);

  lblBuscar = new QLabel(QStringLiteral("Buscar:"), this);
  lblBuscar->setObjectName(QStringLiteral("lblBuscar"));
  txtBuscar = new QLineEdit(this);
  txtBuscar->setObjectName(QStringLiteral("txtBuscar"));
  // The pattern is compared with the description column; one longer than the narrowest of
  // them (150) would fail in the engine instead of finding nothing.
  txtBuscar->setMaxLength(100);
  lblBuscar->setBuddy(txtBuscar);
  auto boton = [this](const QString& nombre, const QString& texto) {
    return ui::Boton(this, texto, nombre);
  };
  btnBuscar = boton(QStringLiteral("btnBuscar"), QStringLiteral("Buscar"));
  btnAceptar = boton(QStringLiteral("btnAceptar"), QStringLiteral("Aceptar"));
  btnCancelar = boton(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"));
  btnAceptar->setDefault(FDefinicion.aceptarPorDefecto);

  // Needs FDefinicion already set, since the view asks for the column count as soon as it gets the
  // model.
  FModelo = new TModeloSat(this);
  lstData = new QTreeView(this);
  lstData->setObjectName(QStringLiteral("lstData"));
  lstData->setModel(FModelo);
  ui::ConfiguraLista(lstData);
  lstData->setColumnHidden(kColOculta, true);
  lstData->setColumnWidth(kColBlanco, 12);
  lstData->setColumnWidth(kPrimeraColumna, 90);
  // With two catalogue columns, grid column 2 keeps its 90 pixels and column 3 gets 380.
  for (int c = kPrimeraColumna + 1; c < FModelo->columnCount(); ++c) lstData->setColumnWidth(c, 380);

  auto* busqueda = new QHBoxLayout;
  busqueda->addWidget(lblBuscar);
  busqueda->addWidget(txtBuscar, 1);
  busqueda->addWidget(btnBuscar);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(busqueda);
  layout->addWidget(lstData, 1);
  layout->addLayout(botones);
  // Hidden rather than left out: btnBuscarClick reads txtBuscar even in a picker without a search
  // box.
  for (QWidget* w : {static_cast<QWidget*>(lblBuscar), static_cast<QWidget*>(txtBuscar),
                     static_cast<QWidget*>(btnBuscar)})
    w->setVisible(FDefinicion.busqueda);

  connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
  connect(lstData, &QAbstractItemView::doubleClicked, this, [this] { btnAceptarClick(); });
  // The selection model belongs to the model set above; calling setModel again would replace it
  // and lose this connection.
  connect(lstData->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { lstDataChange(); });
  if (FDefinicion.teclasBusqueda) txtBuscar->installEventFilter(this);

  FormCreate();
}

TfrmBusquedaSat::~TfrmBusquedaSat() = default;

void TfrmBusquedaSat::FormCreate()
{
  InicializaModulo();
  // The catalogue database opens with the first picker; a failure shows with the first search.
  Sat::Datos::ConectaBaseSat();
  txtBuscar->setEnabled(true);
  btnBuscar->setEnabled(true);
}

void TfrmBusquedaSat::InicializaModulo()
{
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const int top = f.ReadInteger(FDefinicion.seccion, QStringLiteral("Top"), 100);
  const int left = f.ReadInteger(FDefinicion.seccion, QStringLiteral("Left"), 100);
  ui::MueveAPosicionGuardada(this, left, top);
}

void TfrmBusquedaSat::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimized
  // window, and must not count as an opening.
  if (!event->spontaneous()) FormShow();
}

void TfrmBusquedaSat::FormShow()
{
  // Only the first showing searches and sets the focus; a later one keeps the rows already listed.
  if (FIsShowing) return;
  btnBuscarClick();
  FIsShowing = true;
  MuestraLista();
  if (FDefinicion.busqueda)
    txtBuscar->setFocus();
  else
    lstData->setFocus();
}

QString TfrmBusquedaSat::TextoBusqueda(const QString& texto)
{
  // Letter by letter, as UPPER writes the stored descriptions: "crédito" and "españa" meet
  // "CRÉDITO" and "ESPAÑA"; a letter never becomes two.
  QString t = rezFunc::Recorta(texto);
  // QChar maps one to one, so "ß" stays as it is, where QString::toUpper would give "SS".
  for (QChar& c : t) c = c.toUpper();
  return t;
}

QString TfrmBusquedaSat::Contiene(const QString& texto)
{
  return db::PatronContiene(texto);
}

QString TfrmBusquedaSat::Como(const QString& expresion, const QString& parametro, const QString& patron)
{
  return db::CondicionComo(expresion, parametro, patron);
}

QString TfrmBusquedaSat::Campo(db::TZQuery& q, const QString& columna)
{
  return rezFunc::Recorta(q.FieldByName(columna).AsString());
}

void TfrmBusquedaSat::btnBuscarClick()
{
  const QString T = TextoBusqueda(txtBuscar->text());
  LimpiaLista();
  // The query lives for this call only, on the connection held by SatDmDatos, which must exist
  // before the first search.
  db::TZQuery q(&Sat::Datos::SatDmDatos->sqlBase);
  try {
    q.Close();
    q.SQL.Clear();
    ArmaConsulta(q, T);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) AgregaRenglon(q);
    q.Close();
  } catch (const std::exception& e) {
    // What was read before the failure is not a result.
    LimpiaLista();
    // The grid is emptied before the error is shown, so no partial rows stand behind the message.
    MuestraLista();
    rezFunc::MuestraErrorAplicacion(e);
    return;
  }
  MuestraLista();
}

void TfrmBusquedaSat::MuestraLista()
{
  // The model takes the new count before the rows are linked; an empty list links none.
  FModelo->Refresca(Renglones());
  for (int r = 0; r < Renglones(); ++r) EnlazaRenglon(r);
}

void TfrmBusquedaSat::lstDataChange()
{
  const QModelIndex actual = lstData->currentIndex();
  // -1 stands for no current row.
  EnfocaRenglon(actual.isValid() ? actual.row() : -1);
}

void TfrmBusquedaSat::btnAceptarClick()
{
  QString id, descripcion;
  // With no row to take, the dialog stays open and the previous FID and FDescripcion are
  // untouched.
  if (!TomaEnfocado(id, descripcion)) return;
  FDescripcion = descripcion;
  FID = id;
  done(ui::mrOk);
}

bool TfrmBusquedaSat::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == txtBuscar && event->type() == QEvent::KeyPress) {
    auto* tecla = static_cast<QKeyEvent*>(event);
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter never reaches a button from the search box.
      if (!txtBuscar->text().isEmpty()) btnBuscarClick();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Arrows may carry the keypad flag, which is ignored; with Shift, Ctrl or Alt the key stays
      // with the text box.
      if (tecla->modifiers() & ~Qt::KeypadModifier) break;
      {
        // Moves the list's current row while the focus stays in the text box. sendEvent delivers
        // before returning, so a local event is enough.
        QKeyEvent copia(QEvent::KeyPress, tecla->key(), Qt::NoModifier);
        QCoreApplication::sendEvent(lstData, &copia);
      }
      return true;
    default:
      break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Esc and the title bar's close button also arrive here, so they save the position through done as
// Cancelar does.
void TfrmBusquedaSat::reject() { done(ui::mrCancel); }

void TfrmBusquedaSat::done(int result)
{
  // Must come before QDialog::done, which hides the window; a second call on a hidden window
  // writes nothing.
  if (isVisible()) FormClose();
  QDialog::done(result);
}

void TfrmBusquedaSat::FormClose()
{
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    // The same section and keys that InicializaModulo reads.
    f.WriteInteger(FDefinicion.seccion, QStringLiteral("Top"), y());
    f.WriteInteger(FDefinicion.seccion, QStringLiteral("Left"), x());
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the window open.
  }
}

} // namespace Sat::Busqueda
