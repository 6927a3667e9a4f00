/*
 * Builds the designer's dialogs from Qt widgets in code, on a few shared helpers for buttons, spin
 * boxes, tables and memo boxes. They reach the document in two ways. The page, variables and
 * report options dialogs keep edits in their widgets until the caller runs Aplica, while the new
 * element, text, search and designer options dialogs only hold values for the caller to read. The
 * queries and styles dialogs change the document while they are open, so closing them undoes
 * nothing. Those two also use list row numbers as indexes into what the document returns, so the
 * list and the document must keep the same order.
 */
#include "cash_reports/designer/DesignerDialogos.h"

#include "cash_reports/designer/DesignerInspector.h"
#include "platform/report/design/Documento.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

using report::design::TDocumento;
using report::design::TNodo;

namespace DesignerDialogos {

namespace {

// Aceptar and Cancelar at the foot of a dialog.
QDialogButtonBox* Botones(QDialog* d, QLayout* layout)
{
  auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  // The captions are set by hand because Qt would otherwise take them from its own translations or
  // the platform.
  b->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
  b->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnAceptar"));
  b->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  b->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancelar"));
  // The buttons only close the dialog with a result. No write to the document hangs on accepted,
  // so a caller has to test the result before it applies anything.
  QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
  layout->addWidget(b);
  return b;
}

// Auto-default is turned off because a QDialog otherwise makes its push buttons candidates for
// Enter, and pressing Enter in a line edit could then add or delete something.
QPushButton* Boton(QWidget* parent, const char* nombre, const QString& texto)
{
  auto* b = new QPushButton(texto, parent);
  b->setObjectName(QLatin1String(nombre));
  b->setAutoDefault(false);
  return b;
}

// The range has to be set before the value: a new QDoubleSpinBox stops at 99.99, so a width of 210
// would be cut to that. Values outside 0 to 2000 are clamped and the rest are rounded to one
// decimal, so 279.44 becomes 279.4, and that is also what value() gives back later.
QDoubleSpinBox* Milimetros(QWidget* parent, const char* nombre, double valor)
{
  auto* e = new QDoubleSpinBox(parent);
  e->setObjectName(QLatin1String(nombre));
  e->setRange(0, 2000);
  e->setDecimals(1);
  e->setSuffix(QStringLiteral(" mm"));
  e->setValue(valor);
  return e;
}

// The table starts with no rows and takes its column count from the headings, so callers add rows
// with AgregaFila in the same column order.
QTableWidget* Tabla(QWidget* parent, const char* nombre, const QStringList& columnas)
{
  auto* t = new QTableWidget(0, int(columnas.size()), parent);
  t->setObjectName(QLatin1String(nombre));
  t->setHorizontalHeaderLabels(columnas);
  t->horizontalHeader()->setStretchLastSection(true);
  t->verticalHeader()->hide();
  // Tab goes on to the next control; the arrows move between the cells (while a cell is
  // typed in, Tab still takes the text to the next cell).
  t->setTabKeyNavigation(false);
  return t;
}

// A box of several lines whose Tab goes on to the next control, as from any other box.
QPlainTextEdit* Memo(QWidget* parent, const char* nombre, const QString& texto = QString())
{
  auto* m = new QPlainTextEdit(texto, parent);
  m->setObjectName(QLatin1String(nombre));
  m->setTabChangesFocus(true);
  return m;
}

// Appends a row at the end. The table owns the new items. If fewer values than columns are given,
// the remaining cells have no item at all, which Celda reads as empty text.
void AgregaFila(QTableWidget* t, const QStringList& valores)
{
  const int fila = t->rowCount();
  t->insertRow(fila);
  for (int c = 0; c < valores.size(); ++c)
    t->setItem(fila, c, new QTableWidgetItem(valores[c]));
}

// QTableWidget returns null for a cell that was never given an item, so that case becomes an empty
// string and callers need no check of their own.
QString Celda(const QTableWidget* t, int fila, int columna)
{
  const QTableWidgetItem* it = t->item(fila, columna);
  return it ? it->text() : QString();
}

} // namespace

// --- Nuevo -------------------------------------------------------------------------------

TdlgNuevo::TdlgNuevo(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("dlgNuevo"));
  setWindowTitle(QStringLiteral("Nuevo elemento"));
  auto* layout = new QVBoxLayout(this);
  lstElementos = new QListWidget(this);
  lstElementos->setObjectName(QStringLiteral("lstElementos"));
  lstElementos->addItems({QStringLiteral("Reporte"), QStringLiteral("Página"), QStringLiteral("Diálogo")});
  // Preselecting the first row means that Aceptar without a click gives a definite choice.
  lstElementos->setCurrentRow(0);
  connect(lstElementos, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  layout->addWidget(lstElementos);
  Botones(this, layout);
}

// The row number is cast straight to the enum, so the order of the items in the list has to follow
// the enum's values. With no current row Qt gives -1, which is raised to 0.
TdlgNuevo::TElemento TdlgNuevo::Elemento() const { return TElemento(std::max(0, lstElementos->currentRow())); }

// --- Página ------------------------------------------------------------------------------

TdlgPagina::TdlgPagina(TNodo* pagina, QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("dlgPagina"));
  setWindowTitle(QStringLiteral("Configurar página"));
  auto* layout = new QVBoxLayout(this);
  auto* papel = new QGroupBox(QStringLiteral("Papel"), this);
  auto* fp = new QFormLayout(papel);
  // Any text other than poLandscape, compared without regard to case, counts as vertical.
  const bool horizontal = pagina->Atributo(QStringLiteral("Orientation")).compare(QLatin1String("poLandscape"), Qt::CaseInsensitive) == 0;
  // Width and height are shown as stored and are not swapped to fit the orientation.
  edtAncho = Milimetros(papel, "edtAncho", pagina->Numero(QStringLiteral("PaperWidth"), 210));
  edtAlto = Milimetros(papel, "edtAlto", pagina->Numero(QStringLiteral("PaperHeight"), 297));
  fp->addRow(QStringLiteral("Ancho:"), edtAncho);
  fp->addRow(QStringLiteral("Alto:"), edtAlto);
  rbVertical = new QRadioButton(QStringLiteral("Vertical"), papel);
  rbVertical->setObjectName(QStringLiteral("rbVertical"));
  rbHorizontal = new QRadioButton(QStringLiteral("Horizontal"), papel);
  rbHorizontal->setObjectName(QStringLiteral("rbHorizontal"));
  (horizontal ? rbHorizontal : rbVertical)->setChecked(true);
  auto* orientacion = new QHBoxLayout;
  orientacion->addWidget(rbVertical);
  orientacion->addWidget(rbHorizontal);
  fp->addRow(QStringLiteral("Orientación:"), orientacion);
  // Turning the paper swaps its sides.
  connect(rbHorizontal, &QRadioButton::toggled, this, [this] {
    // One connection serves both directions, since the horizontal button also toggles when the
    // vertical one is chosen. It is made after the initial check, so opening the dialog swaps
    // nothing. Both values are read before either is set, or the second would be lost. For
    // example, 210 x 297 turned horizontal becomes 297 x 210, while a sheet already wider than
    // tall keeps its sides.
    const double a = edtAncho->value(), h = edtAlto->value();
    if ((rbHorizontal->isChecked() && a < h) || (rbVertical->isChecked() && a > h)) {
      edtAncho->setValue(h);
      edtAlto->setValue(a);
    }
  });
  layout->addWidget(papel);
  auto* margenes = new QGroupBox(QStringLiteral("Márgenes"), this);
  auto* fm = new QFormLayout(margenes);
  edtIzquierdo = Milimetros(margenes, "edtIzquierdo", pagina->Numero(QStringLiteral("LeftMargin"), 10));
  edtSuperior = Milimetros(margenes, "edtSuperior", pagina->Numero(QStringLiteral("TopMargin"), 10));
  edtDerecho = Milimetros(margenes, "edtDerecho", pagina->Numero(QStringLiteral("RightMargin"), 10));
  edtInferior = Milimetros(margenes, "edtInferior", pagina->Numero(QStringLiteral("BottomMargin"), 10));
  fm->addRow(QStringLiteral("Izquierdo:"), edtIzquierdo);
  fm->addRow(QStringLiteral("Superior:"), edtSuperior);
  fm->addRow(QStringLiteral("Derecho:"), edtDerecho);
  fm->addRow(QStringLiteral("Inferior:"), edtInferior);
  layout->addWidget(margenes);
  Botones(this, layout);
}

// Sends size, orientation and margins together in one call, whether or not they changed. The
// margins follow QMarginsF's order: left, top, right, bottom.
void TdlgPagina::Aplica(TDocumento& doc, TNodo* pagina) const
{
  doc.PonPagina(pagina, QSizeF(edtAncho->value(), edtAlto->value()), rbHorizontal->isChecked(),
                QMarginsF(edtIzquierdo->value(), edtSuperior->value(), edtDerecho->value(), edtInferior->value()));
}

// --- Datos -------------------------------------------------------------------------------

TdlgDatos::TdlgDatos(TDocumento& doc, QWidget* parent) : QDialog(parent), doc_(doc)
{
  setObjectName(QStringLiteral("dlgDatos"));
  setWindowTitle(QStringLiteral("Datos del reporte"));
  resize(760, 480);
  auto* layout = new QVBoxLayout(this);
  auto* cuerpo = new QHBoxLayout;
  auto* izquierda = new QVBoxLayout;
  lstConsultas = new QListWidget(this);
  lstConsultas->setObjectName(QStringLiteral("lstConsultas"));
  izquierda->addWidget(lstConsultas);
  auto* agregar = Boton(this, "btnAgregar", QStringLiteral("Agregar"));
  auto* eliminar = Boton(this, "btnEliminar", QStringLiteral("Eliminar"));
  izquierda->addWidget(agregar);
  izquierda->addWidget(eliminar);
  cuerpo->addLayout(izquierda, 1);
  auto* derecha = new QFormLayout;
  edtNombre = new QLineEdit(this);
  edtNombre->setObjectName(QStringLiteral("edtNombre"));
  memSQL = Memo(this, "memSQL");
  grdParametros = Tabla(this, "grdParametros", {QStringLiteral("Parámetro"), QStringLiteral("Tipo"), QStringLiteral("Expresión")});
  auto* agregaParam = Boton(this, "btnAgregarParametro", QStringLiteral("Agregar parámetro"));
  derecha->addRow(QStringLiteral("Nombre:"), edtNombre);
  derecha->addRow(QStringLiteral("SQL:"), memSQL);
  derecha->addRow(QStringLiteral("Parámetros:"), grdParametros);
  derecha->addRow(QString(), agregaParam);
  cuerpo->addLayout(derecha, 3);
  layout->addLayout(cuerpo);
  auto* cerrar = Boton(this, "btnCerrar", QStringLiteral("Cerrar"));
  layout->addWidget(cerrar, 0, Qt::AlignRight);
  // Cerrar accepts, but the result makes no difference here: finished is emitted for accept and
  // reject alike, so leaving with Escape also saves the query on screen.
  connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
  // Every change of a query is kept when another query is chosen or the dialog closes.
  connect(this, &QDialog::finished, this, [this] { Guarda(); });

  // Row n of the list stands for element n of Consultas(). Muestra, Guarda and the delete button
  // all index by row, so anything that adds or removes a query must do the same to the list.
  for (const auto& c : doc_.Consultas())
    lstConsultas->addItem(c.Nombre);
  // Guarda has to come first: it reads the form and actual_, which still belong to the previous
  // query, and Muestra overwrites both.
  connect(lstConsultas, &QListWidget::currentRowChanged, this, [this](int fila) {
    Guarda();
    Muestra(fila);
  });
  connect(agregar, &QPushButton::clicked, this, [this] {
    // Saves the query on screen before the document's list of queries grows.
    Guarda();
    const QString nombre = doc_.NombreUnico(QStringLiteral("Consulta"));
    // The starting statement can run on any Firebird database, since RDB$DATABASE is a system
    // table with a single row.
    doc_.AgregaConsulta(nombre, QStringLiteral("SELECT 1 AS UNO FROM RDB$DATABASE"));
    // The form is already saved, so -1 makes the Guarda set off by the row change below return at
    // once.
    actual_ = -1;
    lstConsultas->addItem(nombre);
    lstConsultas->setCurrentRow(lstConsultas->count() - 1);
  });
  connect(eliminar, &QPushButton::clicked, this, [this] {
    const int fila = lstConsultas->currentRow();
    if (fila < 0)
      return;
    // Fetched anew on each click, because the queries may have changed since the dialog opened.
    const auto consultas = doc_.Consultas();
    if (fila < int(consultas.size()))
      doc_.EliminaConsulta(consultas[size_t(fila)].Nodo);
    // Must be reset before the row is taken out, because that changes the current row and runs
    // Guarda. With A, B and C, deleting B leaves C at index 1; if actual_ were still 1, B's fields
    // would be written over C.
    actual_ = -1;
    // takeItem gives up ownership of the item, so it has to be deleted here.
    delete lstConsultas->takeItem(fila);
  });
  // Only the table gains the row. The document receives the parameter at the next Guarda.
  connect(agregaParam, &QPushButton::clicked, this,
          [this] { AgregaFila(grdParametros, {QStringLiteral("Param"), QStringLiteral("ftString"), QString()}); });
  // Done after the connections, so that selecting the first row runs Muestra and fills the form.
  if (lstConsultas->count())
    lstConsultas->setCurrentRow(0);
}

// Loads one query into the form and records it in actual_ as the one Guarda will write back. A row
// outside the list, such as -1 when nothing is selected, leaves the form empty, and Guarda's own
// range check then skips it.
void TdlgDatos::Muestra(int fila)
{
  actual_ = fila;
  grdParametros->setRowCount(0);
  const auto consultas = doc_.Consultas();
  if (fila < 0 || fila >= int(consultas.size())) {
    edtNombre->clear();
    memSQL->clear();
    return;
  }
  const auto& c = consultas[size_t(fila)];
  edtNombre->setText(c.Nombre);
  memSQL->setPlainText(c.SQL);
  for (const auto& p : c.Parametros)
    AgregaFila(grdParametros, {p.Nombre, p.TipoDato, p.Expresion});
}

// Writes the form back to the query at actual_, but only if something differs, so merely browsing
// the list never calls PonConsulta. It runs on a row change, before a query is added and when the
// dialog finishes.
void TdlgDatos::Guarda()
{
  const auto consultas = doc_.Consultas();
  if (actual_ < 0 || actual_ >= int(consultas.size()))
    return;
  const auto& c = consultas[size_t(actual_)];
  std::vector<report::design::TParametro> parametros;
  // Rows with an empty name are dropped, so clearing the name is how a parameter is removed in
  // this dialog.
  for (int f = 0; f < grdParametros->rowCount(); ++f)
    if (!Celda(grdParametros, f, 0).isEmpty())
      parametros.push_back({Celda(grdParametros, f, 0), Celda(grdParametros, f, 1), Celda(grdParametros, f, 2)});
  // Parameters are compared by position, so a different order counts as a change. The size test
  // comes first and guards the indexing in the loop.
  bool igual = c.Nombre == edtNombre->text() && c.SQL == memSQL->toPlainText() && c.Parametros.size() == parametros.size();
  for (size_t i = 0; igual && i < parametros.size(); ++i)
    igual = c.Parametros[i].Nombre == parametros[i].Nombre && c.Parametros[i].TipoDato == parametros[i].TipoDato &&
            c.Parametros[i].Expresion == parametros[i].Expresion;
  if (igual)
    return;
  // A name the report cannot take is refused; the rest of the query's changes are kept.
  QString nombre = edtNombre->text();
  // The document is asked about the name only when it changed, so an untouched name never raises a
  // warning.
  if (nombre != c.Nombre)
    if (const QString problema = doc_.ProblemaNombreConsulta(c.Nodo, nombre); !problema.isEmpty()) {
      ui::MessageDlg(problema, ui::mtWarning, ui::mbOK);
      nombre = c.Nombre;
      // The stored name goes back into the box as well; otherwise the next Guarda would see the
      // refused name again and repeat the warning.
      edtNombre->setText(nombre);
    }
  doc_.PonConsulta(c.Nodo, nombre, memSQL->toPlainText(), parametros);
  // Uses actual_ and not the list's current row, because during a row change the current row is
  // already the newly chosen query.
  if (QListWidgetItem* it = lstConsultas->item(actual_))
    it->setText(nombre);
}

// --- Variables ---------------------------------------------------------------------------

TdlgVariables::TdlgVariables(TDocumento& doc, QWidget* parent) : QDialog(parent), doc_(doc)
{
  setObjectName(QStringLiteral("dlgVariables"));
  setWindowTitle(QStringLiteral("Variables del reporte"));
  resize(600, 400);
  auto* layout = new QVBoxLayout(this);
  grdVariables = Tabla(this, "grdVariables", {QStringLiteral("Variable"), QStringLiteral("Expresión")});
  // originales_ remembers the names present on opening, which lets Aplica tell which ones were
  // removed.
  for (const auto& v : doc_.Variables()) {
    AgregaFila(grdVariables, {v.Nombre, v.Expresion});
    originales_ << v.Nombre;
  }
  layout->addWidget(grdVariables);
  auto* fila = new QHBoxLayout;
  auto* agregar = Boton(this, "btnAgregar", QStringLiteral("Agregar"));
  auto* eliminar = Boton(this, "btnEliminar", QStringLiteral("Eliminar"));
  fila->addWidget(agregar);
  fila->addWidget(eliminar);
  fila->addStretch();
  layout->addLayout(fila);
  connect(agregar, &QPushButton::clicked, this, [this] {
    // The number is the row count plus one: with three rows the new one is called Variable4.
    AgregaFila(grdVariables, {QStringLiteral("Variable%1").arg(grdVariables->rowCount() + 1), QString()});
    grdVariables->setCurrentCell(grdVariables->rowCount() - 1, 0);
  });
  // Takes the row out of the table only; the variable stays in the document until Aplica.
  connect(eliminar, &QPushButton::clicked, this, [this] {
    if (grdVariables->currentRow() >= 0)
      grdVariables->removeRow(grdVariables->currentRow());
  });
  Botones(this, layout);
}

// Brings the document in line with the table: first it writes new or changed rows, then it removes
// the original names that are gone. Rows are matched by name, so renaming A to B writes B as a new
// variable with an empty category and then deletes A.
void TdlgVariables::Aplica()
{
  QStringList quedan;
  // A copy taken before any write, so the iterators found in it stay valid while PonVariable
  // changes the document.
  const auto antes = doc_.Variables();
  for (int f = 0; f < grdVariables->rowCount(); ++f) {
    const QString nombre = Celda(grdVariables, f, 0), expresion = Celda(grdVariables, f, 1);
    // Trimming serves only this blank test; the name is compared and stored as typed, outer spaces
    // included.
    if (nombre.trimmed().isEmpty())
      continue;
    // Has to be noted before the comparison below, because unchanged rows must count as kept too
    // or the last loop would delete them.
    quedan << nombre;
    // A variable found under the same name keeps its category; only its expression can change
    // here.
    const auto it = std::find_if(antes.begin(), antes.end(), [&](const auto& v) { return v.Nombre == nombre; });
    if (it == antes.end() || it->Expresion != expresion)
      doc_.PonVariable(nombre, expresion, it == antes.end() ? QString() : it->Categoria);
  }
  for (const QString& nombre : originales_)
    if (!quedan.contains(nombre))
      doc_.EliminaVariable(nombre);
}

// --- Estilos -----------------------------------------------------------------------------

TdlgEstilos::TdlgEstilos(TDocumento& doc, QWidget* parent) : QDialog(parent), doc_(doc)
{
  setObjectName(QStringLiteral("dlgEstilos"));
  setWindowTitle(QStringLiteral("Estilos"));
  resize(640, 420);
  auto* layout = new QVBoxLayout(this);
  auto* cuerpo = new QHBoxLayout;
  auto* izquierda = new QVBoxLayout;
  lstEstilos = new QListWidget(this);
  lstEstilos->setObjectName(QStringLiteral("lstEstilos"));
  izquierda->addWidget(lstEstilos);
  auto* agregar = Boton(this, "btnAgregar", QStringLiteral("Agregar"));
  auto* eliminar = Boton(this, "btnEliminar", QStringLiteral("Eliminar"));
  izquierda->addWidget(agregar);
  izquierda->addWidget(eliminar);
  cuerpo->addLayout(izquierda, 1);
  // The inspector is given the document itself, so this dialog has no Aplica and no Cancelar.
  Inspector = new DesignerInspector::TInspector(&doc_, this);
  cuerpo->addWidget(Inspector, 2);
  layout->addLayout(cuerpo);
  auto* cerrar = Boton(this, "btnCerrar", QStringLiteral("Cerrar"));
  layout->addWidget(cerrar, 0, Qt::AlignRight);
  connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
  // Shows the style at the chosen row. No selection, or a row beyond the styles, passes an empty
  // list, which leaves the inspector without a node.
  connect(lstEstilos, &QListWidget::currentRowChanged, this, [this](int fila) {
    const auto estilos = doc_.Estilos();
    Inspector->MuestraNodos(fila >= 0 && fila < int(estilos.size()) ? std::vector<TNodo*>{estilos[size_t(fila)]}
                                                                     : std::vector<TNodo*>{});
  });
  connect(agregar, &QPushButton::clicked, this, [this] {
    // The unique name is only a suggestion that the user can overtype. Cancelling or entering
    // blanks adds nothing.
    QString nombre = doc_.NombreUnico(QStringLiteral("Estilo"));
    if (!ui::InputQuery(QStringLiteral("Estilos"), QStringLiteral("Nombre del estilo:"), nombre) || nombre.trimmed().isEmpty())
      return;
    doc_.AgregaEstilo(nombre.trimmed());
    Llena();
    // Llena leaves no row selected, so the last one is chosen here; this counts on the document
    // listing a new style at the end.
    lstEstilos->setCurrentRow(lstEstilos->count() - 1);
  });
  connect(eliminar, &QPushButton::clicked, this, [this] {
    const auto estilos = doc_.Estilos();
    const int fila = lstEstilos->currentRow();
    if (fila < 0 || fila >= int(estilos.size()))
      return;
    // The inspector was given a plain pointer to this node, so it has to let go before the
    // document removes the style.
    Inspector->MuestraNodos({});
    doc_.EliminaEstilo(estilos[size_t(fila)]);
    Llena();
  });
  Llena();
}

// Rebuilds the whole list in the order of Estilos(), which the row handlers rely on. Clearing it
// also drops the selection, so a caller that wants a style shown must select a row afterwards.
void TdlgEstilos::Llena()
{
  lstEstilos->clear();
  for (TNodo* e : doc_.Estilos())
    lstEstilos->addItem(e->Nombre());
}

// --- Opciones del reporte ----------------------------------------------------------------

TdlgOpcionesReporte::TdlgOpcionesReporte(TDocumento& doc, QWidget* parent) : QDialog(parent), doc_(doc)
{
  setObjectName(QStringLiteral("dlgOpcionesReporte"));
  setWindowTitle(QStringLiteral("Opciones del reporte"));
  auto* layout = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  edtNombre = new QLineEdit(doc_.OpcionReporte(QStringLiteral("ReportOptions.Name")), this);
  edtNombre->setObjectName(QStringLiteral("edtNombre"));
  edtAutor = new QLineEdit(doc_.OpcionReporte(QStringLiteral("ReportOptions.Author")), this);
  edtAutor->setObjectName(QStringLiteral("edtAutor"));
  memDescripcion = Memo(this, "memDescripcion", doc_.OpcionReporte(QStringLiteral("ReportOptions.Description.Text")));
  f->addRow(QStringLiteral("Nombre:"), edtNombre);
  f->addRow(QStringLiteral("Autor:"), edtAutor);
  f->addRow(QStringLiteral("Descripción:"), memDescripcion);
  layout->addLayout(f);
  Botones(this, layout);
}

// Compares each box with the document's present value and writes only those that differ, so
// accepting without edits makes no write. The option names must stay the same as those read in the
// constructor.
void TdlgOpcionesReporte::Aplica()
{
  const std::pair<QString, QString> valores[] = {
      {QStringLiteral("ReportOptions.Name"), edtNombre->text()},
      {QStringLiteral("ReportOptions.Author"), edtAutor->text()},
      {QStringLiteral("ReportOptions.Description.Text"), memDescripcion->toPlainText()}};
  for (const auto& [atributo, valor] : valores)
    if (doc_.OpcionReporte(atributo) != valor)
      doc_.PonOpcionReporte(atributo, valor);
}

// --- Memo --------------------------------------------------------------------------------

TdlgMemo::TdlgMemo(TDocumento& doc, TNodo* memo, QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("dlgMemo"));
  setWindowTitle(QStringLiteral("Editor de texto - %1").arg(memo->Nombre()));
  resize(720, 440);
  auto* layout = new QVBoxLayout(this);
  auto* partes = new QSplitter(this);
  // Widgets join the splitter by being created as its children, so the text is index 0 and the
  // tree index 1 for the stretch factors below.
  memTexto = Memo(partes, "memTexto", memo->Texto());
  arbExpresiones = new QTreeWidget(partes);
  arbExpresiones->setObjectName(QStringLiteral("arbExpresiones"));
  arbExpresiones->setHeaderHidden(true);
  const auto datos = doc.ArbolDatos();
  // Only entries that can be inserted carry text in Qt::UserRole. Branches and datasets have none,
  // which is how the insert action knows to ignore them.
  auto* ramaDatos = new QTreeWidgetItem(arbExpresiones, {QStringLiteral("Datos")});
  for (const auto& ds : datos.Datasets) {
    auto* r = new QTreeWidgetItem(ramaDatos, {ds.Nombre});
    for (const QString& campo : ds.Campos) {
      auto* c = new QTreeWidgetItem(r, {campo});
      // The field name is quoted and the dataset name is not: field TOTAL of Consulta1 gives
      // Consulta1."TOTAL".
      c->setData(0, Qt::UserRole, QStringLiteral("%1.\"%2\"").arg(ds.Nombre, campo));
    }
  }
  auto* ramaVariables = new QTreeWidgetItem(arbExpresiones, {QStringLiteral("Variables")});
  for (const auto& v : datos.Variables) {
    // A name that starts with a space is shown trimmed but gets no insert text, so it acts as a
    // plain label in the tree.
    auto* it = new QTreeWidgetItem(ramaVariables, {v.Nombre.trimmed()});
    if (!v.Nombre.startsWith(QLatin1Char(' ')))
      it->setData(0, Qt::UserRole, v.Nombre);
  }
  auto* ramaFunciones = new QTreeWidgetItem(arbExpresiones, {QStringLiteral("Funciones")});
  for (const QString& f : datos.Funciones) {
    auto* it = new QTreeWidgetItem(ramaFunciones, {f});
    // Keeps what stands before the first parenthesis and adds an empty pair, so an entry like
    // Copy(S, From) inserts Copy(). An entry without a parenthesis is kept whole.
    it->setData(0, Qt::UserRole, f.section(QLatin1Char('('), 0, 0) + QStringLiteral("()"));
  }
  // Opens just the three top branches, so datasets are visible while their fields stay folded.
  arbExpresiones->expandToDepth(0);
  partes->setStretchFactor(0, 3);
  partes->setStretchFactor(1, 1);
  layout->addWidget(partes);
  auto* insertar = Boton(this, "btnInsertar", QStringLiteral("Insertar expresión"));
  layout->addWidget(insertar, 0, Qt::AlignLeft);
  // Shared by the button and the double click. It does nothing without a current item or when that
  // item has no insert text.
  auto inserta = [this] {
    if (QTreeWidgetItem* it = arbExpresiones->currentItem(); it && !it->data(0, Qt::UserRole).toString().isEmpty())
      InsertaExpresion(it->data(0, Qt::UserRole).toString());
  };
  connect(insertar, &QPushButton::clicked, this, inserta);
  connect(arbExpresiones, &QTreeWidget::itemDoubleClicked, this, inserta);
  Botones(this, layout);
}

// The dialog never writes to the memo node, which it uses only while being built. The caller takes
// the edited text from here.
QString TdlgMemo::Texto() const { return memTexto->toPlainText(); }

// Puts the expression in square brackets at the cursor, replacing any selected text, and returns
// the focus to the text so that typing can go on.
void TdlgMemo::InsertaExpresion(const QString& expresion)
{
  memTexto->insertPlainText(QLatin1Char('[') + expresion + QLatin1Char(']'));
  memTexto->setFocus();
}

// --- Buscar ------------------------------------------------------------------------------

TdlgBuscar::TdlgBuscar(bool reemplazar, QWidget* parent) : QDialog(parent)
{
  // One class serves both searching and replacing; the flag changes the object name, the title and
  // whether the second box is shown.
  setObjectName(reemplazar ? QStringLiteral("dlgReemplazar") : QStringLiteral("dlgBuscar"));
  setWindowTitle(reemplazar ? QStringLiteral("Reemplazar") : QStringLiteral("Buscar"));
  auto* layout = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  edtBuscar = new QLineEdit(this);
  edtBuscar->setObjectName(QStringLiteral("edtBuscar"));
  edtReemplazar = new QLineEdit(this);
  edtReemplazar->setObjectName(QStringLiteral("edtReemplazar"));
  f->addRow(QStringLiteral("Buscar:"), edtBuscar);
  // The replacement box exists in both modes, so the member can always be read. When it is not in
  // the layout it must be hidden, or as a child of the dialog it would be drawn over the other
  // controls.
  if (reemplazar)
    f->addRow(QStringLiteral("Reemplazar con:"), edtReemplazar);
  else
    edtReemplazar->hide();
  chkMayusculas = new QCheckBox(QStringLiteral("Distinguir mayúsculas y minúsculas"), this);
  chkMayusculas->setObjectName(QStringLiteral("chkMayusculas"));
  f->addRow(QString(), chkMayusculas);
  layout->addLayout(f);
  Botones(this, layout);
}

// --- Opciones del diseñador --------------------------------------------------------------

TdlgOpcionesDisenador::TdlgOpcionesDisenador(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("dlgOpcionesDisenador"));
  setWindowTitle(QStringLiteral("Opciones del diseñador"));
  auto* layout = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  // The boxes start unchecked here, so the caller has to load the present settings before showing
  // the dialog and read them back afterwards.
  chkMostrarRejilla = new QCheckBox(QStringLiteral("Mostrar rejilla"), this);
  chkMostrarRejilla->setObjectName(QStringLiteral("chkMostrarRejilla"));
  chkAjustarRejilla = new QCheckBox(QStringLiteral("Ajustar a la rejilla"), this);
  chkAjustarRejilla->setObjectName(QStringLiteral("chkAjustarRejilla"));
  edtPaso = new QDoubleSpinBox(this);
  edtPaso->setObjectName(QStringLiteral("edtPaso"));
  // The lower limit keeps the grid step from being zero or negative. It also lifts the spin box's
  // initial 0 to 1.
  edtPaso->setRange(1, 100);
  edtPaso->setDecimals(1);
  edtPaso->setSuffix(QStringLiteral(" px"));
  f->addRow(QString(), chkMostrarRejilla);
  f->addRow(QString(), chkAjustarRejilla);
  f->addRow(QStringLiteral("Tamaño de la rejilla:"), edtPaso);
  layout->addLayout(f);
  Botones(this, layout);
}

} // namespace DesignerDialogos
