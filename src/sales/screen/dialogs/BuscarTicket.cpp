/*
 * Finds past documents that contain an article and hands the chosen one back through bSelec,
 * iTicket and NumCaja. A code arrives by key or scanner in the code box, or from the article
 * picker, which puts its choice in that same box; either way BuscaTickets reads the box, runs one
 * query and gives the rows to the grid model. Acepta then copies the current row into the result
 * fields and closes the dialog. The configuration is read before the code box gets the focus,
 * because eventFilter needs bLetras to judge the first key.
 */
#include "sales/screen/dialogs/BuscarTicket.h"

#include "catalogue/ArticuloBusq.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Listas.h"
#include "platform/ui/Posicion.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValidator>

using money::Currency;
using rezFunc::Recorta;

namespace BuscarTicket {
using BuscarTicketTypes::TArticuloItem;

namespace {

// The section name is part of the stored configuration: with another name, positions already saved
// would no longer be found.
const QString kSeccion = QStringLiteral("BuscarTicket");
const QString kFormato = QStringLiteral("#,##0.00");
// A returned article is looked for in the documents of the last eight days.
constexpr int kDiasAtras = 8;

} // namespace

// Counts calendar days, not hours: on 10 March at any hour the result is 2 March. BuscaTickets
// includes both end days, so that search spans nine dates, 2 to 10 March.
QDate PrimerDiaBusqueda(const QDateTime& Ahora) { return Ahora.date().addDays(-kDiasAtras); }

// --- Grid ------------------------------------------------------------------------------

QVariant TTicketsModel::Celda(const TArticuloItem& item, int columna) const {
  // colOculta and colBlanco have no case of their own and fall to the default, which leaves their
  // cells empty. A new column needs a case here and a title in headerData.
  switch (columna) {
  case colCaja: return item.Caja();
  case colTicket: return item.Ticket();
  case colFecha: return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), item.Fecha());
  case colHora: return ui::FormatDateTime(QStringLiteral("hh:nn:ss"), item.Hora());
  case colArticulo: return item.Articulo();
  case colUnidad: return item.NombreUnidad();
  case colCantidad: return ui::FormatCurr(kFormato, item.Cantidad());
  case colTotal: return ui::FormatCurr(kFormato, item.Total());
  case colCliente: return item.NombreCliente();
  default: return QString();
  }
}

QVariant TTicketsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The titles are matched to the columns by position alone, so they must keep the order of the
  // Columna enum. The two empty ones belong to colOculta and colBlanco; a column added without a
  // title would leave a null pointer at the end of the array.
  static const char* const titulos[colCount] = {"", "", "Caja", "Ticket", "Fecha", "Hora", "Artículo",
                                                "Unidad", "Cantidad", "Total", "Cliente"};
  return ui::TituloColumna(titulos, section, orientation, role);
}

// --- Window ----------------------------------------------------------------------------

TfrmBuscarTicket::TfrmBuscarTicket(QWidget* owner) : ui::TDialogoBusqueda(owner) {
  setObjectName(QStringLiteral("frmBuscarTicket"));
  setWindowTitle(QStringLiteral("Busqueda de tickets por artículo"));

  txtCodigo = new QLineEdit(this);
  txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
  txtCodigo->setMaxLength(20);
  txtCodigo->setValidator(new ui::TValidadorMayusculas(txtCodigo));
  txtDescripcion = new QLineEdit(this);
  txtDescripcion->setObjectName(QStringLiteral("txtDescripcion"));
  txtDescripcion->setMaxLength(40);
  txtDescripcion->setValidator(new ui::TValidadorMayusculas(txtDescripcion));
  auto* lblCodigo = new QLabel(QStringLiteral("Código del producto:"), this);
  lblCodigo->setBuddy(txtCodigo);
  auto* lblDescripcion = new QLabel(QStringLiteral("Descripción del producto:"), this);
  lblDescripcion->setBuddy(txtDescripcion);

  // The button pointer is taken by reference, so the call fills the member itself; the connections
  // further down depend on that.
  auto boton = [this](QPushButton*& b, const QString& texto, const char* n) {
    b = ui::Boton(this, texto, QLatin1String(n));
  };
  boton(btnBuscar, QStringLiteral("Buscar"), "btnBuscar");
  boton(btnAceptar, QStringLiteral("Aceptar"), "btnAceptar");
  boton(btnCancelar, QStringLiteral("Cancelar"), "btnCancelar");
  // As the default button it answers an Enter that no other widget consumes. That is why
  // eventFilter has to keep the Enter of the two text boxes to itself.
  btnAceptar->setDefault(true);

  auto* campos = new QGridLayout;
  campos->addWidget(lblCodigo, 0, 0);
  campos->addWidget(txtCodigo, 0, 1);
  campos->addWidget(btnBuscar, 0, 2);
  campos->addWidget(lblDescripcion, 1, 0);
  campos->addWidget(txtDescripcion, 1, 1);
  campos->setColumnStretch(1, 1);

  modelo_ = new TTicketsModel(this);
  lstArticulos = new QTreeView(this);
  lstArticulos->setObjectName(QStringLiteral("lstArticulos"));
  lstArticulos->setModel(modelo_);
  ui::ConfiguraLista(lstArticulos);
  lstArticulos->setColumnHidden(TTicketsModel::colOculta, true);

  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(campos);
  layout->addWidget(lstArticulos, 1);
  layout->addLayout(botones);
  resize(900, 460);

  // Without these two filters the boxes would get neither the search on Enter nor the digits-only
  // rule, since both live in eventFilter.
  txtCodigo->installEventFilter(this);
  txtDescripcion->installEventFilter(this);
  connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  connect(lstArticulos, &QAbstractItemView::doubleClicked, this, [this] { lstArticulosDblClick(); });
  AsignaPasos({[this] { FormShow(); }, [this] { FormClose(); }, [this] { btnCancelarClick(); }});
  FlechasALista({txtCodigo}, lstArticulos);

  FormCreate();
}

// Puts the results at "nothing chosen", so a caller that reads them after a cancelled dialog finds
// no selection. sCodigo is left alone; BuscaTickets sets it.
void TfrmBuscarTicket::FormCreate() {
  bSelec = false;
  iTicket = 0;
  NumCaja = 0;
}

int TfrmBuscarTicket::ShowModal() { return ui::ExecModal(*this); }

void TfrmBuscarTicket::FormShow() {
  RecuperaConfig();
  FocoCodigo();
}

// Loads the window position, 10 by 10 when none is stored, and the shop's rule for codes. Only a
// value of exactly "S" in letraencodigo allows letters; anything else leaves the code box on
// digits only.
void TfrmBuscarTicket::RecuperaConfig() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::MueveAPosicionGuardada(this, f.ReadInteger(kSeccion, QStringLiteral("Posx"), 10), f.ReadInteger(kSeccion, QStringLiteral("Posy"), 10));
  bLetras = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT letraencodigo FROM config")).Escalar().toString() ==
            QStringLiteral("S");
}

// Selecting the old text first lets the next typed or scanned code replace it instead of being
// added to its end.
void TfrmBuscarTicket::FocoCodigo() {
  if (!txtCodigo->isEnabled()) return;
  txtCodigo->selectAll();
  txtCodigo->setFocus();
}

// Runs the whole search for the code in txtCodigo and refills the grid. Comprobante must be set
// beforehand, because the query takes only documents of that type.
void TfrmBuscarTicket::BuscaTickets() {
  modelo_->Clear();
  // Both limits come from this single clock reading, so a search that runs across midnight cannot
  // mix two different days.
  const QDateTime ahora = QDateTime::currentDateTime();
  const QDate hasta = ahora.date();
  const QDate desde = PrimerDiaBusqueda(ahora);
  // Kept in the member because the box is emptied at the end of the search; GetCode still returns
  // the code that was searched.
  sCodigo = Recorta(txtCodigo->text());

  // The conditions on vd, v and c discard rows where those joins found nothing, so only the unit,
  // the article and the customer can really be missing. The quantity test works per line: 3 sold
  // and 1 returned stays, 3 sold and 3 returned drops out. The grouping has no sums; it only
  // merges rows equal in every selected column. The order by number matters, since the last row
  // becomes the chosen one.
  db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral(
      "select vd.venta, a.desc_corta, cod.articulo, vd.cantidad, vd.unidad,\n"
      "v.fecha as FechaVenta, v.hora as HoraVenta, vd.devolucion, v.total,\n"
      "c.caja, c.numero, u.nombre as NombreUnidad, cl.nombre as NombreCliente from codigos cod\n"
      "left join VentasDet vd On (cod.articulo = vd.articulo)\n"
      "left join ventas v on (v.clave = vd.venta)\n"
      "left join comprobantes c on (c.venta = v.clave)\n"
      "left join Unidades u on (vd.unidad = u.clave)\n"
      "left join articulos a on (a.clave = cod.articulo)\n"
      "left join clientes cl on (cl.clave = v.cliente)\n"
      "where\n"
      "vd.fecha >= :desde AND vd.fecha <= :hasta AND\n"
      "cod.codigo = :codigo AND c.tipo = :tipo AND\n"
      "(vd.cantidad - vd.devolucion > 0) AND v.estatus = 'A' AND c.estatus = 'A'\n"
      "Group by vd.venta, v.fecha, c.caja, v.hora, cod.articulo, vd.cantidad, vd.unidad, c.numero,\n"
      "u.nombre, a.desc_corta, vd.devolucion, v.total, cl.nombre\n"
      "ORDER by c.numero"));
  sql.p(QStringLiteral("desde"), desde)
      .p(QStringLiteral("hasta"), hasta)
      .p(QStringLiteral("codigo"), sCodigo)
      .p(QStringLiteral("tipo"), Comprobante);
  db::TZQuery& q = sql.Abre();
  std::vector<std::unique_ptr<TArticuloItem>> items;
  for (q.First(); !q.Eof(); q.Next()) {
    auto item = std::make_unique<TArticuloItem>();
    item->SetNombreUnidad(Recorta(q.FieldByName(QStringLiteral("NombreUnidad")).AsString()));
    item->SetClave(q.FieldByName(QStringLiteral("articulo")).AsInteger());
    item->SetNombreCliente(Recorta(q.FieldByName(QStringLiteral("NombreCliente")).AsString()));
    item->SetHora(q.FieldByName(QStringLiteral("HoraVenta")).AsTime());
    item->SetClaveUnidad(q.FieldByName(QStringLiteral("unidad")).AsInteger());
    item->SetCodigo(sCodigo);
    item->SetFecha(q.FieldByName(QStringLiteral("FechaVenta")).AsDate());
    item->SetTotal(q.FieldByName(QStringLiteral("total")).AsCurrency());
    item->SetArticulo(Recorta(q.FieldByName(QStringLiteral("desc_corta")).AsString()));
    item->SetTicket(q.FieldByName(QStringLiteral("numero")).AsInteger());
    // Stores what is left to return, not what was sold: 3 sold less 1 returned shows as 2.
    item->SetCantidad(q.FieldByName(QStringLiteral("cantidad")).AsCurrency() -
                      q.FieldByName(QStringLiteral("devolucion")).AsCurrency());
    item->SetCaja(q.FieldByName(QStringLiteral("caja")).AsInteger());
    items.push_back(std::move(item));
  }
  q.Close();
  // Ownership of the items passes to the model here, so the local vector must not be used
  // afterwards.
  modelo_->Asigna(std::move(items));
  // Starts at colBlanco because the column before it, colOculta, is hidden.
  for (int c = TTicketsModel::colBlanco; c < TTicketsModel::colCount; ++c) lstArticulos->resizeColumnToContents(c);
  txtCodigo->clear();
  // The highest number, the newest document, ends as the chosen row. With nothing found the
  // focus stays in the code box for the next code (a scanner types where the focus is).
  if (modelo_->rowCount() > 0) {
    lstArticulos->setCurrentIndex(modelo_->index(modelo_->rowCount() - 1, TTicketsModel::colCaja));
    lstArticulos->setFocus();
  } else {
    FocoCodigo();
  }
}

// Opens the picker with the typed description and searches for the article chosen there. The inner
// block destroys the picker before the focus is set. The description is cleared even when nothing
// was chosen.
void TfrmBuscarTicket::BuscaPorDescripcion() {
  {
    ArticuloBusq::TfrmArticuloBusq picker(this);
    picker.sArticulo = Recorta(txtDescripcion->text());
    picker.ShowModal();
    if (picker.bSelec) {
      // BuscaTickets takes its code from the box, so the text has to be set first. Setting it from
      // code does not pass through eventFilter, so a chosen code with letters is searched even
      // when typing letters is barred.
      txtCodigo->setText(picker.GetCodigo());
      BuscaTickets();
    }
  }
  txtDescripcion->clear();
  FocoCodigo();
}

// Always goes through the picker, without a starting text: what is typed in either box is not
// searched from here, only by Enter. If the picker is cancelled, the code box keeps its text and
// gets the focus.
void TfrmBuscarTicket::btnBuscarClick() {
  {
    ArticuloBusq::TfrmArticuloBusq picker(this);
    picker.ShowModal();
    if (picker.bSelec) {
      txtCodigo->setText(picker.GetCodigo());
      BuscaTickets();
    }
  }
  FocoCodigo();
}

// Shared end of the button and the double click. With a current row both store its cash box and
// number and close. Without one, the double click does nothing, while the button still closes with
// bSelec unchanged.
void TfrmBuscarTicket::Acepta(bool desdeGrid) {
  const QModelIndex actual = lstArticulos->currentIndex();
  const TArticuloItem* item = actual.isValid() ? modelo_->Item(actual.row()) : nullptr;
  if (item) {
    NumCaja = item->Caja();
    iTicket = item->Ticket();
    bSelec = true;
  } else if (desdeGrid) {
    return;
  }
  done(ui::mrOk);
}

void TfrmBuscarTicket::btnAceptarClick() { Acepta(false); }
void TfrmBuscarTicket::lstArticulosDblClick() { Acepta(true); }

// Clears bSelec because callers judge the outcome by that flag and not by the modal result.
void TfrmBuscarTicket::btnCancelarClick() {
  bSelec = false;
  done(ui::mrCancel);
}

// Handles Enter in both boxes and limits what can be typed in the code box. With bLetras false,
// "7" passes while "A" and "-" are swallowed. Backspace, arrows and control combinations pass
// because their text is empty or not printable. Whatever is not consumed goes on to the base
// class.
bool TfrmBuscarTicket::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtCodigo || watched == txtDescripcion) {
    auto* edit = static_cast<QLineEdit*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      // Enter in a box searches and goes no further, so it never reaches the default "Aceptar".
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // An Enter on a blank box starts no search, yet it is consumed all the same, so it cannot
        // close the dialog by way of the default button.
        if (!Recorta(edit->text()).isEmpty()) {
          if (edit == txtCodigo) BuscaTickets();
          else BuscaPorDescripcion();
        }
        return true;
      }
      // Codes of digits only, unless the shop's codes may carry letters.
      if (edit == txtCodigo && !bLetras && !k->text().isEmpty() && k->text().at(0).isPrint() &&
          !(k->text().size() == 1 && k->text().at(0) >= QLatin1Char('0') && k->text().at(0) <= QLatin1Char('9')))
        return true;
      break;
    }
    default: break;
    }
  }
  // Up and Down in the code box move through the list.
  return TDialogoBusqueda::eventFilter(watched, event);
}

// Saves the position under the same keys RecuperaConfig reads. Only the ini exception is caught;
// any other still reaches the caller.
void TfrmBuscarTicket::FormClose() {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
    f.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the dialog open.
  }
}

} // namespace BuscarTicket
