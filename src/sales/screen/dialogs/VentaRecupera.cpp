/*
 * Turns a document type, a number and sometimes a register into one active sale. Construction
 * builds the widgets and reads config.ini; showing fills the type rows from the caller's flags, so
 * those must be set earlier, and restores the last type. Each change of row asks the config table
 * how that type is numbered and shows or hides the register box, and the accept handler later
 * reads that visibility to choose its query. A match fills the result fields and closes with mrOk,
 * while a miss leaves the dialog open. Closing passes through done, which saves position and type.
 */
#include "sales/screen/dialogs/VentaRecupera.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezUtils.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Posicion.h"
#include "sales/screen/dialogs/BuscarTicket.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStringListModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace VentaRecupera {

namespace {

const QString kSeccion = QStringLiteral("RecuperaVenta");

QString Letra(const QString& tipo) { return rezUtils::cUtils().GetPrefijoDocumento(tipo); }

// Every type the dialog may offer, in the order of its rows. The remembered type is its place
// here, the same for every caller whatever rows that caller offers.
const QStringList& Tipos() {
  // The index in this list is what config.ini stores, so a reordered or inserted word changes the
  // meaning of saved values: today 4 is NOTA and 6 is TICKET. New words belong at the end, and
  // each also needs its "global" column in the config table.
  static const QStringList tipos{QStringLiteral("AJUSTE"), QStringLiteral("COTIZACION"), QStringLiteral("DEVOLUCION"),
                                 QStringLiteral("FACTURA"), QStringLiteral("NOTA"),      QStringLiteral("PEDIDO"),
                                 QStringLiteral("TICKET"),  QStringLiteral("APARTADO")};
  return tipos;
}

} // namespace

TfrmRecuperaVenta::TfrmRecuperaVenta(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmRecuperaVenta"));
  setWindowTitle(QStringLiteral("Recuperar venta"));

  tipos_ = new QStringListModel(this);
  grdComprobante = new QTreeView(this);
  grdComprobante->setObjectName(QStringLiteral("grdComprobante"));
  grdComprobante->setModel(tipos_);
  grdComprobante->setHeaderHidden(true);
  grdComprobante->setRootIsDecorated(false);
  grdComprobante->setSelectionMode(QAbstractItemView::SingleSelection);
  grdComprobante->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdComprobante->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* lblComprobante = new QLabel(QStringLiteral("&Comprobante:"), this);
  lblComprobante->setBuddy(grdComprobante);

  txtNumero = new QLineEdit(this);
  txtNumero->setObjectName(QStringLiteral("txtNumero"));
  txtNumero->setValidator(new QIntValidator(0, 2147483647, txtNumero));
  auto* lblNumero = new QLabel(QStringLiteral("&Número de Documento:"), this);
  lblNumero->setBuddy(txtNumero);
  txtCaja = new QLineEdit(this);
  txtCaja->setObjectName(QStringLiteral("txtCaja"));
  txtCaja->setValidator(new QIntValidator(0, 2147483647, txtCaja));
  lblCaja = new QLabel(QStringLiteral("C&aja:"), this);
  lblCaja->setObjectName(QStringLiteral("lblCaja"));
  lblCaja->setBuddy(txtCaja);

  auto boton = [this](QPushButton*& b, const QString& texto, const char* n) {
    b = ui::Boton(this, texto, QLatin1String(n));
  };
  boton(btnAceptar, QStringLiteral("Aceptar"), "btnAceptar");
  boton(btnCancelar, QStringLiteral("Cancelar"), "btnCancelar");
  boton(btnBuscarTicket, QStringLiteral("Buscar Ticket"), "btnBuscarTicket");
  btnAceptar->setDefault(true);
  mnuBuscarTicket = new QAction(QStringLiteral("Buscar Ticket"), this);
  mnuBuscarTicket->setObjectName(QStringLiteral("mnuBuscarTicket"));
  mnuBuscarTicket->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  // The action sits in no menu; adding it to the dialog is what makes Ctrl+B work while the dialog
  // is active.
  addAction(mnuBuscarTicket);

  auto* campos = new QFormLayout;
  campos->addRow(lblNumero, txtNumero);
  campos->addRow(lblCaja, txtCaja);
  auto* derecha = new QVBoxLayout;
  derecha->addLayout(campos);
  derecha->addStretch();
  derecha->addWidget(btnBuscarTicket);
  auto* izquierda = new QVBoxLayout;
  izquierda->addWidget(lblComprobante);
  izquierda->addWidget(grdComprobante, 1);
  auto* arriba = new QHBoxLayout;
  arriba->addLayout(izquierda);
  arriba->addLayout(derecha, 1);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(arriba, 1);
  layout->addLayout(botones);
  resize(460, 280);

  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
  connect(btnBuscarTicket, &QPushButton::clicked, this, [this] { mnuBuscarTicketClick(); });
  connect(mnuBuscarTicket, &QAction::triggered, this, [this] { mnuBuscarTicketClick(); });
  // currentChanged covers the arrow keys as well as the mouse. The view has this selection model
  // only once setModel has run, so the connection must come after it.
  connect(grdComprobante->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { grdComprobanteClick(); });

  // Comes last because RecuperaConfig writes into txtCaja, which must exist by then.
  FormCreate();
}

int TfrmRecuperaVenta::ShowModal() { return ui::ExecModal(*this); }

void TfrmRecuperaVenta::FormCreate() {
  bAjuste = false;
  bCotizacion = true;
  bDevolucion = false;
  bPedido = false;
  RecuperaConfig();
}

void TfrmRecuperaVenta::RecuperaConfig() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  int x = 0, y = 0;
  // Both coordinates must parse as integers; if either is missing or malformed the dialog is not
  // moved.
  if (ini::parseIniInteger(f.ReadString(kSeccion, QStringLiteral("Posx"), QString()), x) &&
      ini::parseIniInteger(f.ReadString(kSeccion, QStringLiteral("Posy"), QString()), y))
    ui::MueveAPosicionGuardada(this, x, y);
  txtCaja->setText(QString::number(f.ReadInteger(QStringLiteral("Config"), QStringLiteral("Caja"), 1)));
  // Kept as read, whatever its range; FormShow clamps it before using it as an index.
  iRenglon = f.ReadInteger(kSeccion, QStringLiteral("Comprobante"), 0);
}

void TfrmRecuperaVenta::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored. Running FormShow for those would throw away the row the cashier has selected.
  if (!event->spontaneous()) FormShow();
}

void TfrmRecuperaVenta::FormShow() {
  setWindowTitle(sTitulo);
  QStringList filas;
  if (bAjuste) filas << QStringLiteral("AJUSTE");
  if (bCotizacion) filas << QStringLiteral("COTIZACION");
  if (bDevolucion) filas << QStringLiteral("DEVOLUCION");
  filas << QStringLiteral("FACTURA") << QStringLiteral("NOTA");
  if (bPedido) filas << QStringLiteral("PEDIDO");
  filas << QStringLiteral("TICKET") << QStringLiteral("APARTADO");
  {
    // The selection model is silenced here and below so that filling the rows and choosing one do
    // not each start a config query; FormShow calls grdComprobanteClick itself once the final row
    // is set.
    const QSignalBlocker sin(grdComprobante->selectionModel());
    tipos_->setStringList(filas);
  }
  // The type chosen last, by whichever caller: a place past the last type is APARTADO, and a
  // type this caller does not offer gives its first row.
  const QString recordado = Tipos().at(std::clamp(iRenglon, 0, int(Tipos().size()) - 1));
  // With the default flags the rows are COTIZACION, FACTURA, NOTA, TICKET, APARTADO. A saved 6
  // (TICKET) becomes row 3; a saved 5 (PEDIDO) is not offered, so indexOf gives -1 and max turns
  // it into row 0.
  const int fila = std::max(int(filas.indexOf(recordado)), 0);
  {
    const QSignalBlocker sin(grdComprobante->selectionModel());
    grdComprobante->setCurrentIndex(tipos_->index(fila));
  }
  txtNumero->setFocus();
  grdComprobanteClick();
}

QString TfrmRecuperaVenta::TipoElegido() const {
  const QModelIndex i = grdComprobante->currentIndex();
  return i.isValid() ? i.data().toString() : QString();
}

void TfrmRecuperaVenta::grdComprobanteClick() {
  const QString tipo = TipoElegido();
  if (tipo.isEmpty()) return;
  // The type word comes from the fixed list above, never from typing: it names the column.
  const QString global =
      db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT ") + tipo + QStringLiteral("global AS xglobal FROM config"))
          .Escalar()
          .toString();
  // Only an exact "S" means one numbering for all registers; any other text, an empty one
  // included, keeps the register box in use. Hiding the box leaves its text in place, and
  // btnAceptarClick still reads it.
  const bool porCaja = global != QStringLiteral("S");
  txtCaja->setEnabled(porCaja);
  txtCaja->setVisible(porCaja);
  lblCaja->setVisible(porCaja);
  lblCaja->setEnabled(porCaja);
}

void TfrmRecuperaVenta::btnAceptarClick() {
  btnAceptar->setFocus();
  const QString tipo = TipoElegido();
  const QString letra = Letra(tipo);
  bool numeroOk = false, cajaOk = true;
  const int numero = txtNumero->text().trimmed().toInt(&numeroOk);
  // isHidden reflects only what grdComprobanteClick set on the box itself, whereas isVisible would
  // also depend on its parent window being on screen.
  const bool porCaja = !txtCaja->isHidden();
  // cajaOk is updated only when the box is shown. With a hidden box, text that does not parse
  // gives 0 and does not stop the search, because the register then only orders the rows.
  const int caja = porCaja ? txtCaja->text().trimmed().toInt(&cajaOk) : txtCaja->text().trimmed().toInt();

  bool hallada = false;
  if (!letra.isEmpty() && numeroOk && cajaOk) {
    // Document and sale must both be active ('A'); the test on v.estatus also drops documents
    // without a sale, so the left join behaves as an inner one. Example for shared numbering:
    // number 15 exists at registers 1 and 2. With caja = 2 the sale of register 2 comes first;
    // with caja = 3 neither matches and the lower clave wins.
    db::TSql sql(dm::dmDatos->sqlBase,
                 QStringLiteral("SELECT v.clave, v.fecha, v.hora, v.caja, v.total, ventaref FROM comprobantes c\n"
                                "LEFT JOIN ventas v ON c.venta = v.clave\n"
                                "WHERE c.tipo = :tipo\n"
                                "AND c.numero = :numero AND v.estatus = 'A' AND c.estatus = 'A'") +
                     (porCaja ? QStringLiteral("\nAND v.caja = :caja")
                              // A type numbered across registers may still hold one number at
                              // several registers (numbered per register before the switch):
                              // the register in the hidden box (this workstation's, or the one
                              // "Buscar Ticket" chose) decides, then the earlier sale.
                              : QStringLiteral("\nORDER BY CASE WHEN v.caja = :caja THEN 0 ELSE 1 END, v.clave")));
    sql.p(QStringLiteral("tipo"), letra).p(QStringLiteral("numero"), numero).p(QStringLiteral("caja"), caja);
    db::TZQuery& q = sql.Abre();
    // Only the first row is read, which is why the ordering in the query decides between
    // duplicates.
    if (!q.Eof()) {
      hallada = true;
      sVenta = q.FieldByName(QStringLiteral("clave")).AsString();
      sVentaRef = q.FieldByName(QStringLiteral("ventaref")).AsString();
      // Built from the parsed integer, so leading zeros are gone: "0015" comes back as "15".
      sNumero = QString::number(numero);
      sFecha = ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), q.FieldByName(QStringLiteral("fecha")).AsDate());
      sHora = ui::FormatDateTime(QStringLiteral("hh:nn:ss"), q.FieldByName(QStringLiteral("hora")).AsTime());
      sTotal = ui::FormatCurr(QStringLiteral("#,##0.00"), q.FieldByName(QStringLiteral("total")).AsCurrency());
      sTipoComp = tipo;
    }
  }
  // An empty or unparsable number, a type without a letter and a search without rows all end in
  // this same message; the first two never reach the database.
  if (!hallada) {
    ui::MessageBox(QStringLiteral("La venta especificada no existe"), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    // Selected, so the next number typed replaces the one not found.
    txtNumero->setFocus();
    txtNumero->selectAll();
    return;
  }
  done(ui::mrOk);
}

void TfrmRecuperaVenta::mnuBuscarTicketClick() {
  BuscarTicket::TfrmBuscarTicket busca(this);
  busca.Comprobante = Letra(TipoElegido());
  busca.ShowModal();
  if (!busca.bSelec) return;
  // The register is copied even when its box is hidden, since it then decides between equal
  // numbers. Nothing is looked up yet: the focus moves to Aceptar, and the cashier's confirmation
  // runs the query.
  txtCaja->setText(QString::number(busca.GetNumCaja()));
  txtNumero->setText(QString::number(busca.iTicket));
  btnAceptar->setFocus();
}

// Escape and the window's close button arrive here, so they leave by the same route as Cancelar.
void TfrmRecuperaVenta::reject() { done(ui::mrCancel); }

void TfrmRecuperaVenta::done(int result) {
  // A dialog that is no longer visible has already saved its state, so a second call does not
  // write it again. Rejected is translated to mrCancel so that callers see one value for a
  // cancelled dialog, however it was closed.
  if (isVisible()) FormClose();
  QDialog::done(result == QDialog::Rejected ? ui::mrCancel : result);
}

void TfrmRecuperaVenta::FormClose() {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
    f.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
    const int tipo = int(Tipos().indexOf(TipoElegido()));
    // The type is remembered after a cancel too. With no row selected indexOf gives -1 and the
    // earlier value stays in the file.
    if (tipo >= 0) f.WriteInteger(kSeccion, QStringLiteral("Comprobante"), tipo);
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the dialog open.
  }
}

} // namespace VentaRecupera
