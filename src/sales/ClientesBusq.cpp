/*
 * Builds the customer search dialog, runs its query and copies the chosen customer into the public
 * result fields. The constructor makes the controls and then restores the saved options; each
 * showing clears the texts, searches at once and puts the cursor in the box of the chosen search
 * field. Busca turns the checked options into one SELECT, LeeItem makes an item of each row, and
 * the grid model takes ownership of them. Choosing reads the customer again by key before filling
 * the results, and bSelec becomes true only there. CampoNombreCliente decides whether the person's
 * or the company's name is searched, sorted, shown and returned.
 */
#include "sales/ClientesBusq.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Listas.h"
#include "platform/ui/Posicion.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValidator>

#include <memory>

using ClientesBusqTypes::TClienteItem;
using rezFunc::Recorta;

namespace ClientesBusq {

namespace {

const QString kSeccion = QStringLiteral("ClientesBusq");
// clientes.credencial: the credential is matched whole, so its box holds as much as the column
// (a 16-digit card number is a credential too).
constexpr int kLargoCredencial = 30;

// A stored number that is not a number counts as absent.
bool LeeEntero(const ini::TIniFile& f, const QString& clave, int& valor) {
  // A missing key answers false before valor is touched, so the caller keeps the value it had.
  if (!f.ValueExists(kSeccion, clave)) return false;
  return ini::parseIniInteger(f.ReadString(kSeccion, clave, QString()), valor);
}

// Ends in a blank and has no WHERE, because Busca and btnSeleccionarClick each append their own.
// Both feed their rows to LeeItem, which looks columns up by name, so a column it reads must stay
// in this list.
const QString kSelect =
    QStringLiteral("SELECT clave, nombre, Empresa, credencial, vencimcreden, rfcEMP, calleEMP, coloniaEMP,\n"
                   "cpEMP, localidadEMP, estadoEMP, telEMP, correoEMP, precio, fechacap, \n"
                   "categoria, descuento, limitecredito FROM Clientes ");

// The customer of the query's current row; the name from Empresa in company-name mode.
std::unique_ptr<TClienteItem> LeeItem(db::TZQuery& q, bool empresa) {
  // Reads the current row without moving the query; the caller does the Eof test first. The list
  // and the final choice both come through here, so they get the same trimming and the same choice
  // of name.
  auto item = std::make_unique<TClienteItem>();
  item->SetCredencial(Recorta(q.FieldByName(QStringLiteral("credencial")).AsString()));
  item->SetRFC(Recorta(q.FieldByName(QStringLiteral("rfcEMP")).AsString()));
  item->SetLimite_Credito(q.FieldByName(QStringLiteral("limitecredito")).AsFloat());
  item->SetDescuento(q.FieldByName(QStringLiteral("descuento")).AsFloat());
  item->SetCliente(q.FieldByName(QStringLiteral("clave")).AsInteger());
  item->SetCorreo(Recorta(q.FieldByName(QStringLiteral("correoEMP")).AsString()));
  item->SetPrecio(q.FieldByName(QStringLiteral("precio")).AsInteger());
  item->SetVencimiento(q.FieldByName(QStringLiteral("vencimcreden")).AsDate());
  item->SetTelefono(Recorta(q.FieldByName(QStringLiteral("telEMP")).AsString()));
  item->SetNombre(Recorta(q.FieldByName(empresa ? QStringLiteral("Empresa") : QStringLiteral("nombre")).AsString()));
  return item;
}

} // namespace

// --- Grid ------------------------------------------------------------------------------

bool TClientesGridModel::ADerecha(int columna) const {
  return columna == colPrecio || columna == colDescuento || columna == colLimiteCredito;
}

QVariant TClientesGridModel::Celda(const TClienteItem& item, int columna) const {
  switch (columna) {
  case colNombre: return item.Nombre();
  case colRFC: return item.RFC();
  case colCorreo: return item.Correo();
  case colTelefono: return item.Telefono();
  case colCredencial: return item.Credencial();
  case colVencimiento:
    // A customer without an expiry date gets an empty cell instead of a formatted null date.
    return item.Vencimiento().isNull() ? QString() : ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), item.Vencimiento());
  case colPrecio: return QString::number(item.Precio());
  case colDescuento: return ui::FormatFloat(QStringLiteral("#,##0.00"), item.Descuento());
  case colLimiteCredito: return ui::FormatFloat(QStringLiteral("#,##0.00"), item.Limite_Credito());
  default: return QString();
  }
}

QVariant TClientesGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // One title for each value of Columna, in the same order, the first two blank for the hidden
  // column and the strip. The array is sized by colCount, so a column added to the enum without a
  // title here would leave a null pointer at the end.
  static const char* const titulos[colCount] = {"",           "",           "Nombre",      "RFC",
                                                "Correo",     "Teléfono",   "Credencial",  "Vencimiento",
                                                "Precio",     "Descuento",  "Límite de Crédito"};
  return ui::TituloColumna(titulos, section, orientation, role);
}

// --- Window ----------------------------------------------------------------------------

TfrmClientesBusq::TfrmClientesBusq(QWidget* owner) : ui::TDialogoBusqueda(owner) {
  setObjectName(QStringLiteral("frmClientesBusq"));
  setWindowTitle(QStringLiteral("Búsqueda de clientes"));
  auto nombre = [](QObject* w, const char* n) { w->setObjectName(QLatin1String(n)); };

  auto radios = [&](QGroupBox*& grupo, QButtonGroup*& botones, const QString& titulo, const char* n,
                    const QStringList& textos) {
    // Button ids follow the order of the texts, from 0. Busca, rdgBuscarClick and config.ini all
    // use these ids, so reordering the captions alone would make a button search or sort by
    // another column.
    grupo = ui::CreaGrupoOpciones(this, {QLatin1String(n), titulo, textos, 0}, botones);
    // One button is checked from the start, so checkedId has a valid answer even when config.ini
    // holds no usable option.
    botones->button(0)->setChecked(true);
  };
  radios(rdgBuscar, rdgBuscarItems, QStringLiteral("Buscar"), "rdgBuscar",
         {QStringLiteral("&Credencial"), QStringLiteral("&Nombre"), QStringLiteral("&R.F.C.")});
  radios(rdgOrden, rdgOrdenItems, QStringLiteral("Orden"), "rdgOrden",
         {QStringLiteral("&Credencial"), QStringLiteral("N&ombre"), QStringLiteral("R.F.&C.")});

  // The three search panels share one place; only the chosen one shows.
  auto panel = [&](QWidget*& p, QLineEdit*& edit, const char* nPanel, const char* nEdit, const QString& etiqueta,
                   int largo, bool mayusculas) {
    p = new QWidget(this);
    nombre(p, nPanel);
    edit = new QLineEdit(p);
    nombre(edit, nEdit);
    edit->setMaxLength(largo);
    if (mayusculas) edit->setValidator(new ui::TValidadorMayusculas(edit));
    auto* caja = new QHBoxLayout(p);
    caja->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(etiqueta, p);
    label->setBuddy(edit);
    caja->addWidget(label);
    caja->addWidget(edit, 1);
  };
  // Only the credential box goes without the upper-case validator: Busca compares the credential
  // for equality, so its letters must stay as typed.
  panel(pnlClave, txtClaveBusq, "pnlClave", "txtClaveBusq", QStringLiteral("Credencial:"), kLargoCredencial, false);
  panel(pnlNombre, txtNombreBusq, "pnlNombre", "txtNombreBusq", QStringLiteral("Nombre:"), 75, true);
  panel(pnlRfc, txtRfcBusq, "pnlRfc", "txtRfcBusq", QStringLiteral("R.F.C.:"), 13, true);
  // A hidden widget takes no room in a box layout, so whichever panel is visible appears in the
  // same spot.
  auto* busqueda = new QVBoxLayout;
  busqueda->addWidget(pnlClave);
  busqueda->addWidget(pnlNombre);
  busqueda->addWidget(pnlRfc);

  auto boton = [&](QPushButton*& b, const QString& texto, const char* n) {
    // Only the explicit default answers Enter: "Buscar", or "&Seleccionar" while in the grid.
    b = ui::Boton(this, texto, QLatin1String(n));
  };
  boton(btnBuscar, QStringLiteral("Buscar"), "btnBuscar");
  boton(btnSeleccionar, QStringLiteral("&Seleccionar"), "btnSeleccionar");
  boton(btnLimpiar, QStringLiteral("&Limpiar"), "btnLimpiar");
  boton(btnSalir, QStringLiteral("Salir"), "btnSalir");
  btnBuscar->setDefault(true);

  auto* opciones = new QHBoxLayout;
  opciones->addWidget(rdgBuscar);
  opciones->addWidget(rdgOrden);
  opciones->addStretch();
  auto* botones = new QHBoxLayout;
  botones->addLayout(busqueda, 1);
  botones->addWidget(btnBuscar);
  botones->addWidget(btnSeleccionar);
  botones->addWidget(btnLimpiar);
  botones->addWidget(btnSalir);

  auto* grpClientes = new QGroupBox(QStringLiteral("Clientes"), this);
  nombre(grpClientes, "grpClientes");
  modelo_ = new TClientesGridModel(this);
  // Choosing needs a row the user moved to; Enter in the grid goes on to the dialog, whose
  // default button then is "&Seleccionar".
  lstClientes = new ui::TListaEleccion(grpClientes);
  nombre(lstClientes, "lstClientes");
  // The model is set before the column settings below, since the header has no sections to hide or
  // size until it has one.
  lstClientes->setModel(modelo_);
  ui::ConfiguraLista(lstClientes);
  lstClientes->setColumnHidden(TClientesGridModel::colOculta, true);
  lstClientes->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Must follow the call for all sections, which would otherwise put the strip back to
  // ResizeToContents and override its 12 pixels.
  lstClientes->header()->setSectionResizeMode(TClientesGridModel::colBlanco, QHeaderView::Fixed);
  lstClientes->header()->resizeSection(TClientesGridModel::colBlanco, 12);
  txtRegistros = new QLineEdit(grpClientes);
  nombre(txtRegistros, "txtRegistros");
  txtRegistros->setReadOnly(true);
  txtRegistros->setFocusPolicy(Qt::NoFocus);
  txtRegistros->setMaximumWidth(90);
  auto* pie = new QHBoxLayout;
  pie->addWidget(new QLabel(QStringLiteral("Registros"), grpClientes));
  pie->addWidget(txtRegistros);
  pie->addStretch();
  auto* cajaClientes = new QVBoxLayout(grpClientes);
  cajaClientes->addWidget(lstClientes);
  cajaClientes->addLayout(pie);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(opciones);
  layout->addLayout(botones);
  layout->addWidget(grpClientes, 1);
  resize(1000, 520);

  connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
  connect(btnSeleccionar, &QPushButton::clicked, this, [this] { btnSeleccionarClick(); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  // "Salir", Escape and the close box.
  const auto salir = [this] {
    // The results are left alone: bSelec is still false from FormShow, so the caller takes
    // nothing.
    btnLimpiarClick();
    done(ui::mrCancel);
  };
  connect(btnSalir, &QPushButton::clicked, this, salir);
  connect(lstClientes, &QAbstractItemView::doubleClicked, this, [this] { btnSeleccionarClick(); });
  // idClicked comes from the user's clicks and not from setChecked, so restoring the saved options
  // starts no search; FormCreate calls rdgBuscarClick itself for that reason.
  connect(rdgBuscarItems, &QButtonGroup::idClicked, this, [this] { rdgBuscarClick(); });
  connect(rdgOrdenItems, &QButtonGroup::idClicked, this, [this] { rdgOrdenClick(); });
  AsignaPasos({[this] { FormShow(); }, [this] { FormClose(); }, salir});
  EnterEligeEnLista(lstClientes, btnBuscar, btnSeleccionar);
  // Up and Down move through the list while the user types.
  FlechasALista({txtClaveBusq, txtNombreBusq, txtRfcBusq}, lstClientes);

  // Comes last because it checks radio buttons and shows one of the panels, which must all exist
  // by then.
  FormCreate();
}

TfrmClientesBusq::~TfrmClientesBusq() = default;

int TfrmClientesBusq::ShowModal() { return ui::ExecModal(*this); }

void TfrmClientesBusq::FormCreate() {
  // While this is false, rdgBuscarClick only chooses the visible panel and does not move the focus
  // in a window that is not yet on screen.
  IsShowing = false;
  RecuperaConfig();
  rdgBuscarClick();
}

void TfrmClientesBusq::RecuperaConfig() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  int x = 0, y = 0;
  // The window moves only when both coordinates can be read; with one missing, neither is used.
  if (LeeEntero(f, QStringLiteral("Posy"), y) && LeeEntero(f, QStringLiteral("Posx"), x)) ui::MueveAPosicionGuardada(this, x, y);
  int opcion = 0;
  // An option with no button changes nothing: for a stored 7, button(7) is null and the first
  // button stays checked.
  if (LeeEntero(f, QStringLiteral("Buscar"), opcion))
    if (QAbstractButton* b = rdgBuscarItems->button(opcion)) b->setChecked(true);
  if (LeeEntero(f, QStringLiteral("Orden"), opcion))
    if (QAbstractButton* b = rdgOrdenItems->button(opcion)) b->setChecked(true);
  // This setting comes from the section Config, not from the dialog's own, and FormClose does not
  // write it. Any value but 0 means company-name mode.
  CampoNombreCliente = f.ReadInteger(QStringLiteral("Config"), QStringLiteral("CampoNombreCliente"), 0);
}

void TfrmClientesBusq::FormShow() {
  // The texts go before the search, so words left from an earlier showing do not narrow the
  // opening list.
  btnLimpiarClick();
  // Reset on each showing, so that a dialog shown twice does not report the first choice after the
  // second is cancelled.
  bSelec = false;
  btnBuscarClick();
  // The search has just put the focus in the list. With the flag set, the call below moves it to
  // the box of the chosen field, ready for typing.
  IsShowing = true;
  rdgBuscarClick();
}

void TfrmClientesBusq::btnBuscarClick() {
  rezFunc::ProtegeAccion([this] { Busca(); });
}

void TfrmClientesBusq::Busca() {
  // Emptied before the query runs, so a search that fails leaves an empty list and a count of 0
  // instead of the previous rows.
  modelo_->Clear();
  txtRegistros->setText(QStringLiteral("0"));
  const bool empresa = CampoNombreCliente != 0;
  // The condition 1=1 lets the chosen filter be appended as "AND ...", or left out, without
  // further changes to the text.
  db::TSql s(dm::dmDatos->sqlBase, kSelect + QStringLiteral("WHERE 1=1"));
  // Every typed text goes to the engine as a parameter: quotes and any other character are
  // searched as they stand.
  QString condicion;
  QVariant valor;
  switch (rdgBuscarItems->checkedId()) {
  case 0:
    // An empty credential box adds no condition, so every customer is listed; the other two
    // options add theirs even when the box is empty.
    if (!txtClaveBusq->text().isEmpty()) {
      condicion = QStringLiteral("AND credencial = :texto");
      valor = txtClaveBusq->text();
    }
    break;
  case 1: {
    // The typed text is found as it stands: % and _ are letters of the name, not wildcards;
    // the pattern is as long as it needs, not cut to the column's length.
    const QString patron = db::PatronContiene(txtNombreBusq->text());
    // The column searched follows the same mode as the name LeeItem shows, so a match can be seen
    // in the grid.
    condicion = QStringLiteral("AND ") +
                db::CondicionComo(empresa ? QStringLiteral("Empresa") : QStringLiteral("Nombre"), QStringLiteral("texto"), patron);
    valor = patron;
    break;
  }
  case 2:
    // STARTING matches from the first letter: ABC finds ABC010101XY1 but not XABC010101XY.
    condicion = QStringLiteral("AND rfcEmp STARTING :texto");
    valor = txtRfcBusq->text();
    break;
  default: break;
  }
  // The R.F.C. order sorts by the column the grid shows and the search filters.
  static const char* const ordenes[] = {"ORDER BY credencial", "ORDER BY Nombre", "ORDER BY rfcEmp"};
  const int orden = rdgOrdenItems->checkedId();
  // checkedId is -1 when no button is checked; that, like any id outside 0 to 2, falls back to the
  // credential order instead of reading past the array.
  QString lineaOrden = QLatin1String(ordenes[orden >= 0 && orden < 3 ? orden : 0]);
  if (orden == 1 && empresa) lineaOrden = QStringLiteral("ORDER BY Empresa");
  if (!condicion.isEmpty()) s.q.SQL.Add(condicion);
  s.q.SQL.Add(lineaOrden);
  // Bound only when a condition was added, because otherwise the statement has no :texto.
  if (!condicion.isEmpty()) s.p(QStringLiteral("texto"), valor);

  db::TZQuery& q = s.Abre();
  std::vector<std::unique_ptr<TClienteItem>> items;
  for (; !q.Eof(); q.Next()) items.push_back(LeeItem(q, empresa));
  q.Close();
  // Counted before the move below, which hands the rows to the model and leaves the vector without
  // them.
  const int n = int(items.size());
  modelo_->Asigna(std::move(items));
  txtRegistros->setText(QString::number(n));
  lstClientes->setFocus();
}

void TfrmClientesBusq::btnSeleccionarClick() {
  // With an empty list this is null, the read below is skipped and the dialog ends with mrCancel,
  // bSelec still false.
  const TClienteItem* listado = modelo_->rowCount() > 0 ? modelo_->Item(lstClientes->currentIndex().row()) : nullptr;
  // What goes back is the customer as stored now, not as the list read it: another register
  // may have changed its level, discount, credential or credit limit since, or removed it.
  std::unique_ptr<TClienteItem> item;
  if (listado) {
    // Tells a failed read from a customer that is gone, since both leave item null. It turns true
    // only after the query and LeeItem have finished; a failure keeps the dialog open with its
    // list, so the user can try again.
    bool leido = false;
    rezFunc::ProtegeAccion([&] {
      db::TSql s(dm::dmDatos->sqlBase, kSelect + QStringLiteral("WHERE clave = :clave"));
      db::TZQuery& q = s.p(QStringLiteral("clave"), listado->Cliente()).Abre();
      if (!q.Eof()) item = LeeItem(q, CampoNombreCliente != 0);
      leido = true;
    });
    if (!leido) return;
    if (!item) {
      ui::MessageBox(QStringLiteral("El cliente elegido ya no existe"), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
      // Searches again so that the missing customer leaves the list. The model owns the row
      // listado points to and drops it here, so listado must not be used after this call.
      btnBuscarClick();
      return;
    }
  }
  if (item) {
    // The results are filled together, from the row just read, so a caller that sees bSelec true
    // finds all of them from the same customer.
    bSelec = true;
    sClave = QString::number(item->Cliente());
    sCliente = item->Nombre();
    rDescuento = item->Descuento();
    iPrecio = item->Precio();
    sCreden = item->Credencial().trimmed();
    dteFechaVencim = item->Vencimiento();
    rLimiteCredito = item->Limite_Credito();
  }
  done(item ? ui::mrOk : ui::mrCancel);
}

void TfrmClientesBusq::btnLimpiarClick() {
  txtClaveBusq->clear();
  txtNombreBusq->clear();
  txtRfcBusq->clear();
}

void TfrmClientesBusq::rdgBuscarClick() {
  const int opcion = rdgBuscarItems->checkedId();
  QLineEdit* const edits[] = {txtClaveBusq, txtNombreBusq, txtRfcBusq};
  QWidget* const paneles[] = {pnlClave, pnlNombre, pnlRfc};
  // Only the panel whose place equals the option's id stays visible, so both arrays must keep the
  // order of the radio buttons: credential, name, R.F.C.
  for (int i = 0; i < 3; ++i) paneles[i]->setVisible(i == opcion);
  if (IsShowing && opcion >= 0 && opcion < 3) edits[opcion]->setFocus();
}

// A new order applies at once to the customers listed.
void TfrmClientesBusq::rdgOrdenClick() {
  // Unlike a change of search field, which only swaps the panel, this runs the query again with
  // whatever the boxes now hold, and the focus ends in the list.
  if (IsShowing) btnBuscarClick();
}

void TfrmClientesBusq::lstClientesEnter() { ListaEnfocada(true); }

void TfrmClientesBusq::lstClientesExit() { ListaEnfocada(false); }

void TfrmClientesBusq::FormClose() {
  // Opening the file is inside the try as well as the writes, so a failure in either is covered by
  // the handler below.
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    // Stored as decimal text, the form LeeEntero parses when RecuperaConfig runs for the next
    // dialog; the two options are stored as their button ids.
    f.WriteString(kSeccion, QStringLiteral("Posy"), QString::number(y()));
    f.WriteString(kSeccion, QStringLiteral("Posx"), QString::number(x()));
    f.WriteString(kSeccion, QStringLiteral("Buscar"), QString::number(rdgBuscarItems->checkedId()));
    f.WriteString(kSeccion, QStringLiteral("Orden"), QString::number(rdgOrdenItems->checkedId()));
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the dialog open.
  }
}

} // namespace ClientesBusq
