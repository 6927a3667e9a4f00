/*
 * Runs the dialog that keeps the service accounts and their balances. CargaLista reads the
 * accounts into TModeloCuentas, which owns them, and Actual gives a command the focused one. sModo
 * has to be set before EstableceModo, which derives the usable buttons and fields from it; iClave
 * and sNombreMostrado remember the account being renamed. Saving, deleting and depositing check
 * first, then write in one transaction on the shared connection, and read the list again once it
 * has ended.
 */
#include "purchasing_stock/expenses/Cuentas.h"

#include "catalogue/Catalogos.h"
#include "catalogue/ReglasCatalogo.h"
#include "core/users/Autoriza.h"
#include "core/dialogs/Cantidad.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Listas.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"

#include <QAbstractTableModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

using CuentasTypes::TCuentasItem;
using rezFunc::Recorta;

namespace Cuentas {

namespace {

const QString kSeccion = QStringLiteral("cuentas");
// The values of sModo. EstableceModo takes the first two as editing and anything else as rest.
const QString kInsertar = QStringLiteral("Insertar");
const QString kModificar = QStringLiteral("Modificar");
const QString kConsulta = QStringLiteral("Consulta");

// The save, delete and deposit buttons run through here because they reach the database. The
// insert, modify and cancel buttons go without it: they work on the list in memory and on the
// controls.
template <class F>
void Protege(F&& accion) {
  rezFunc::ProtegeAccion(std::forward<F>(accion), QStringLiteral("Error"));
}

// The statements of this dialog and its transactions use this one connection, which is what puts a
// statement run inside a TTransaccion block under that transaction.
db::TZConnection& Base() { return dm::dmDatos->sqlBase; }

} // namespace

void Registra(Modulos::TRegistro& registro) {
  registro.Registra(QStringLiteral("mnuCuentas"), [](Modulos::IAnfitrion& anfitrion) {
    QWidget* principal = anfitrion.VentanaPrincipal();
    {
      // The inner block destroys the dialog before the focus goes back to the main window. The
      // user is set before the dialog runs because a deposit checks that user's authorisation.
      TfrmCuentas dlg(principal);
      dlg.iUsuario = rezConsts::iUsuarioActual;
      Modulos::EjecutaDialogo(dlg);
    }
    Modulos::DevuelveFoco(principal);
  });
}

// A flat table of four columns where the first two have neither title nor content; the name is
// column 2 and the balance column 3. SeleccionaCuenta and the column widths count on these
// positions.
class TModeloCuentas : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;
  std::vector<std::unique_ptr<TCuentasItem>> Items;

  // Replaces the whole list and destroys the former items, so a pointer got from Item or Actual
  // must not be used afterwards. The reset also leaves the view without a current row until one is
  // chosen again.
  void Asigna(std::vector<std::unique_ptr<TCuentasItem>> items) {
    beginResetModel();
    Items = std::move(items);
    endResetModel();
  }
  // An invalid index has row -1 and gives null here, so callers can pass the view's current row
  // without checking it first.
  TCuentasItem* Item(int row) const { return row >= 0 && row < int(Items.size()) ? Items[size_t(row)].get() : nullptr; }
  // A row has no children: answering 0 for a valid parent keeps the tree view from showing the
  // list again beneath each account.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(Items.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
  QVariant data(const QModelIndex& index, int role) const override {
    const TCuentasItem* item = Item(index.row());
    if (!item) return {};
    if (role == Qt::TextAlignmentRole && index.column() == 3) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    if (index.column() == 2) return item->Nombre();
    if (index.column() == 3) return ui::FormatCurr(QStringLiteral("#,##0.00"), item->Saldo());
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == 2) return QStringLiteral("Nombre de Cuenta");
    if (section == 3) return QStringLiteral("Saldo");
    return QString();
  }
};

TfrmCuentas::TfrmCuentas(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmCuentas"));
  setWindowTitle(kTitulo);
  // The model has to exist before the list, which receives it on creation.
  modelo_ = new TModeloCuentas(this);

  lstCuentas = ui::CreaLista(this, QStringLiteral("lstCuentas"), modelo_);
  lstCuentas->setColumnWidth(0, 12);
  lstCuentas->setColumnWidth(1, 12);
  lstCuentas->setColumnWidth(2, 150);
  lstCuentas->setColumnWidth(3, 100);
  txtRegistros = new QLineEdit(this);
  txtRegistros->setObjectName(QStringLiteral("txtRegistros"));
  txtRegistros->setReadOnly(true);
  txtRegistros->setFocusPolicy(Qt::NoFocus);
  btnInsertar = ui::Boton(this, QStringLiteral("Insertar"), QStringLiteral("btnInsertar"));
  btnModificar = ui::Boton(this, QStringLiteral("Modificar"), QStringLiteral("btnModificar"));
  btnEliminar = ui::Boton(this, QStringLiteral("Eliminar"), QStringLiteral("btnEliminar"));
  btnDepositar = ui::Boton(this, QStringLiteral("Depositar"), QStringLiteral("btnDepositar"));
  grpCuenta = new QGroupBox(QStringLiteral("Cuenta"), this);
  grpCuenta->setObjectName(QStringLiteral("grpCuenta"));
  txtNombre = new QLineEdit(grpCuenta);
  txtNombre->setObjectName(QStringLiteral("txtNombre"));
  txtNombre->setToolTip(QStringLiteral("Nombre de la cuenta"));
  txtNombre->setMaxLength(20);
  ui::MayusculasAlEditar(txtNombre);
  btnGuardar = ui::Boton(grpCuenta, QStringLiteral("Guardar"), QStringLiteral("btnGuardar"));
  btnGuardar->setDefault(true);
  btnCancelar = ui::Boton(grpCuenta, QStringLiteral("Cancelar"), QStringLiteral("btnCancelar"));

  auto* registros = new QHBoxLayout;
  registros->addWidget(new QLabel(QStringLiteral("Registros:"), this));
  registros->addWidget(txtRegistros);
  registros->addStretch();
  auto* botones = new QHBoxLayout;
  for (QPushButton* b : {btnInsertar, btnModificar, btnEliminar, btnDepositar}) botones->addWidget(b);
  auto* gc = new QHBoxLayout(grpCuenta);
  auto* etiqueta = new QLabel(QStringLiteral("&Nombre:"), grpCuenta);
  etiqueta->setBuddy(txtNombre);
  gc->addWidget(etiqueta);
  gc->addWidget(txtNombre, 1);
  gc->addWidget(btnGuardar);
  gc->addWidget(btnCancelar);
  auto* l = new QVBoxLayout(this);
  l->addWidget(lstCuentas, 1);
  l->addLayout(registros);
  l->addLayout(botones);
  l->addWidget(grpCuenta);
  resize(420, 320);

  connect(btnInsertar, &QPushButton::clicked, this, [this] { btnInsertarClick(); });
  connect(btnModificar, &QPushButton::clicked, this, [this] { btnModificarClick(); });
  connect(lstCuentas, &QAbstractItemView::doubleClicked, this, [this] { btnModificarClick(); });
  connect(btnEliminar, &QPushButton::clicked, this, [this] { Protege([this] { btnEliminarClick(); }); });
  connect(btnGuardar, &QPushButton::clicked, this, [this] { Protege([this] { btnGuardarClick(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  connect(btnDepositar, &QPushButton::clicked, this, [this] { Protege([this] { btnDepositarClick(); }); });

  // FormCreate: the stored position when both coordinates are there, then the list.
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // Both coordinates must read as whole numbers. With Posx=100 and no Posy, okY stays false and
  // the dialog opens where Qt places it.
  bool okX = false, okY = false;
  const int x = ini.ReadString(kSeccion, QStringLiteral("Posx"), QString()).trimmed().toInt(&okX);
  const int y = ini.ReadString(kSeccion, QStringLiteral("Posy"), QString()).trimmed().toInt(&okY);
  if (okX && okY) ui::MueveAPosicionGuardada(this, x, y);
  // The list is read before EstableceModo, which enables Modificar and Eliminar by the number of
  // rows.
  sModo = kConsulta;
  CargaLista();
  EstableceModo();
}

TfrmCuentas::~TfrmCuentas() = default;

// The reference lives as long as the dialog, but the items in it are replaced by each CargaLista.
const std::vector<std::unique_ptr<TCuentasItem>>& TfrmCuentas::Lista() const { return modelo_->Items; }

// Each showing starts at rest with the focus on Insertar, dropping an edit left open.
void TfrmCuentas::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  btnCancelarClick();
}

// Accepting, rejecting and closing the window all pass through here. FCerrado keeps the position
// from being written twice, and a settings file that can't be written is logged without stopping
// the dialog from closing.
void TfrmCuentas::done(int result) {
  if (!FCerrado) {
    FCerrado = true;
    try {
      ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
      ini.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
      ini.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
    } catch (const std::exception& e) {
      synlog::Log(synlog::sllError, QString::fromUtf8(e.what()));
    }
  }
  QDialog::done(result);
}

void TfrmCuentas::CargaLista() {
  db::TSql s(Base(), QStringLiteral("SELECT clave, nombre, Saldo FROM cuentas ORDER BY nombre"));
  // The rows are gathered apart and handed over at the end, so a query that fails midway leaves
  // the former list in place.
  std::vector<std::unique_ptr<TCuentasItem>> items;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    auto item = std::make_unique<TCuentasItem>();
    item->SetClave(q.Fields(0).AsInteger());
    item->SetNombre(Recorta(q.Fields(1).AsString()));
    item->SetSaldo(q.Fields(2).AsCurrency());
    items.push_back(std::move(item));
  }
  // The count is taken before the move, which leaves the vector without its items.
  txtRegistros->setText(QString::number(items.size()));
  modelo_->Asigna(std::move(items));
}

// Compares the name exactly, capitals included, against the trimmed names of the list. Without a
// match the current row stays as it was and the answer is false.
bool TfrmCuentas::SeleccionaCuenta(const QString& nombre) {
  for (int i = 0; i < modelo_->rowCount(); ++i)
    if (modelo_->Item(i)->Nombre() == nombre) {
      lstCuentas->setCurrentIndex(modelo_->index(i, 2));
      return true;
    }
  return false;
}

// The item belongs to the model and lasts until the next CargaLista; the commands copy its key
// before they go on to write.
const TCuentasItem* TfrmCuentas::Actual(bool avisa) const {
  const TCuentasItem* item = modelo_->Item(lstCuentas->currentIndex().row());
  if (!item && avisa)
    ui::MessageBox(kSeleccionaCuenta, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  return item;
}

void TfrmCuentas::EstableceModo() {
  const bool edicion = sModo == kInsertar || sModo == kModificar;
  const bool hay = modelo_->rowCount() > 0;
  btnInsertar->setEnabled(!edicion);
  btnModificar->setEnabled(!edicion && hay);
  btnEliminar->setEnabled(!edicion && hay);
  btnGuardar->setEnabled(edicion);
  btnCancelar->setEnabled(edicion);
  txtNombre->setReadOnly(!edicion);
  txtNombre->setFocusPolicy(edicion ? Qt::StrongFocus : Qt::NoFocus);
  // At rest the account group is out of sight.
  grpCuenta->setVisible(edicion);
}

void TfrmCuentas::Error(const QString& texto, QWidget* foco) {
  // The box comes first because it takes the focus while open; the field to correct gets it
  // afterwards.
  ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  if (foco) foco->setFocus();
}

void TfrmCuentas::CuentaEliminada() {
  synlog::Log(synlog::sllWarning, kCuentaEliminada);
  // The edit is left before the list is read again, and EstableceModo runs once more because the
  // number of rows may have changed. The message comes last, with the current accounts already
  // behind it.
  btnCancelarClick();
  CargaLista();
  EstableceModo();
  Error(kCuentaEliminada);
}

// Depends on sModo and iClave. While account 7 is being modified, a row with key 7 is the account
// itself and gives false, and key 9 gives true; while inserting, a row found is enough to refuse
// the name.
bool TfrmCuentas::NombreTomado(const QString& nombre) const {
  const QVariant otra = db::TSql(Base(), QStringLiteral("SELECT clave FROM cuentas WHERE nombre = :n"))
                            .p(QStringLiteral("n"), nombre)
                            .Escalar();
  return otra.isValid() && (sModo == kInsertar || otra.toInt() != iClave);
}

// Invalid when there is no such account. Callers have to test isValid first, since toInt would
// turn that into key 0.
QVariant TfrmCuentas::ClaveDefault() const {
  return db::TSql(Base(), QStringLiteral("SELECT clave FROM cuentas WHERE nombre = 'DEFAULT'")).Escalar();
}

void TfrmCuentas::btnInsertarClick() {
  txtNombre->clear();
  sModo = kInsertar;
  EstableceModo();
  txtNombre->setFocus();
}

void TfrmCuentas::btnModificarClick() {
  const TCuentasItem* item = Actual(true);
  if (!item) return;
  sModo = kModificar;
  // Key and name are copied because the save needs them after the list may have changed.
  // sNombreMostrado is what the save compares with the stored name to notice a rename made
  // elsewhere.
  iClave = item->Clave();
  sNombreMostrado = item->Nombre();
  txtNombre->setText(item->Nombre());
  EstableceModo();
  txtNombre->setFocus();
}

void TfrmCuentas::btnCancelarClick() {
  // EstableceModo comes before setFocus: while editing, btnInsertar is disabled and a disabled
  // button can't take the focus.
  sModo = kConsulta;
  EstableceModo();
  txtNombre->clear();
  btnInsertar->setFocus();
}

void TfrmCuentas::btnGuardarClick() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmCuentas.btnGuardarClick"));
  if (sModo != kInsertar && sModo != kModificar) return;
  const QString nombre = txtNombre->text().trimmed();
  if (nombre.isEmpty()) {
    Error(kNombreVacio, txtNombre);
    return;
  }
  // This first check answers quickly and without a lock. It can be outdated by the time of
  // writing, so the check inside the transaction is the one that decides.
  if (NombreTomado(nombre)) {
    Error(kCuentaExiste, txtNombre);
    return;
  }
  if (sModo == kModificar) {
    const QVariant predeterminada = ClaveDefault();
    if (predeterminada.isValid() && predeterminada.toInt() == iClave) {
      Error(kModificarDefault);
      return;
    }
  }
  // The outcome of the transaction, read after it ends: tomado means the name belongs to another
  // account, existe turns false when the account is gone, and a text in cambio tells of a change
  // made elsewhere. Any of the three leaves the block without a commit.
  bool existe = true;
  bool tomado = false;
  QString cambio;
  {
    db::TTransaccion tr(Base());
    // A workstation storing a name meanwhile is waited for: the names read now are those
    // committed, and none can be stored before this save ends.
    ReglasCatalogo::BloqueaCatalogo(Base());
    tomado = NombreTomado(nombre);
    if (!tomado && sModo == kModificar) {
      // The account as stored now, under its lock: renamed at another workstation since the
      // list was read, it keeps that name; deleted, there is nothing to rename.
      existe = false;
      // The function runs for the row found, which is how existe learns that the account is still
      // there. It answers whether the stored name is the one shown: shown LUZ and stored LUZ lets
      // the rename go on, stored AGUA does not.
      cambio = Catalogos::CambioDeOtraEstacion(
          QStringLiteral("cuentas"), iClave,
          [&](db::TZQuery& q) {
            existe = true;
            return Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()) == sNombreMostrado;
          },
          false);
    }
    if (!tomado && existe && cambio.isEmpty()) {
      // A new account starts with balance 0; from this dialog, deposits are what raises it.
      if (sModo == kInsertar)
        db::TSql(Base(), QStringLiteral("INSERT INTO cuentas (nombre, Saldo) VALUES (:n, 0)")).p(QStringLiteral("n"), nombre).Ejecuta();
      else
        db::TSql(Base(), QStringLiteral("UPDATE cuentas SET nombre = :n WHERE clave = :clave"))
            .p(QStringLiteral("n"), nombre)
            .p(QStringLiteral("clave"), iClave)
            .Ejecuta();
      tr.Commit();
    }
  }
  // Told once the lock is let go; the name stays typed for editing.
  if (tomado) {
    Error(kCuentaExiste, txtNombre);
    return;
  }
  // Deleted meanwhile at another workstation: nothing to rename.
  if (!existe) {
    CuentaEliminada();
    return;
  }
  // Also reached when another workstation renamed the account. The typed name is dropped, the list
  // shows the stored one, and the reason is told at the end.
  btnCancelarClick();
  CargaLista();
  EstableceModo();
  if (!cambio.isEmpty()) {
    synlog::Log(synlog::sllWarning, cambio);
    Error(cambio);
  }
}

void TfrmCuentas::btnEliminarClick() {
  const TCuentasItem* item = Actual(true);
  if (!item) return;
  // Copied before the question box, so the steps that follow rest on the key and not on the list
  // item.
  const int clave = item->Clave();
  if (ui::MessageBox(kEliminar, QStringLiteral("Eliminar"), ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK) return;
  const QVariant predeterminada = ClaveDefault();
  // The services of the account need somewhere to go.
  if (!predeterminada.isValid()) {
    Error(kSinDefault);
    return;
  }
  if (predeterminada.toInt() == clave) {
    Error(kEliminarDefault);
    return;
  }
  {
    db::TTransaccion tr(Base());
    // The services move before the account is deleted, in the same transaction: if the deletion
    // fails they stay tied to their account.
    db::TSql(Base(), QStringLiteral("UPDATE servicios SET cuenta = :def WHERE cuenta = :clave"))
        .p(QStringLiteral("def"), predeterminada.toInt())
        .p(QStringLiteral("clave"), clave)
        .Ejecuta();
    // A deposit in progress at another workstation is waited for; the account then goes.
    db::ConEspera([&] {
      return db::TSql(Base(), QStringLiteral("DELETE FROM cuentas WHERE clave = :clave"))
          .p(QStringLiteral("clave"), clave)
          .Ejecuta();
    });
    tr.Commit();
  }
  CargaLista();
  btnCancelarClick();
}

// Asks for the authorisation, then for the amount, and checks the authorisation again when
// writing. Balance and movement row are committed together, so neither is stored without the
// other.
void TfrmCuentas::btnDepositarClick() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmCuentas.btnDepositarClick"));
  const TCuentasItem* item = Actual(true);
  if (!item) return;
  const int clave = item->Clave();
  Autoriza::TAutorizacion autorizacion{QStringLiteral("A05"), iUsuario};
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, QString(), false, &autorizacion.Usuario)) return;
  Cantidad::TfrmCantidad dlg(this);
  dlg.rCantidad = 0;
  dlg.sTitulo = QStringLiteral("Importe");
  dlg.bDecimales = true;
  if (ui::ExecModal(dlg) != QDialog::Accepted || !dlg.Importe()) return;
  const money::Currency importe = *dlg.Importe();
  // Zero or a negative amount ends the command without a message and without writing.
  if (importe <= money::Currency()) return;
  // Taken once before the transaction, so date and time of the movement come from the same instant
  // and don't include the wait for another deposit.
  QDateTime ahora = QDateTime::currentDateTime();
  bool existe = false;
  try {
    db::TTransaccion tr(Base());
    // The leave still stands: the amount prompt may have stayed open while it was taken away.
    Autoriza::ConfirmaAutorizacion(Base(), autorizacion);
    // A deposit in progress at another workstation is waited for, then added to: the balance
    // holds both.
    existe = db::ConEspera([&] {
      return db::TSql(Base(), QStringLiteral("UPDATE cuentas SET Saldo = Saldo + :importe WHERE clave = :clave"))
                 .c(QStringLiteral("importe"), importe)
                 .p(QStringLiteral("clave"), clave)
                 .Ejecuta() > 0;
    });
    // Deleted meanwhile at another workstation: the deposit has no balance to go to, and the
    // guard rolls back.
    if (existe) {
      // The time is rebuilt from hours, minutes and seconds to drop the milliseconds. A deposit
      // belongs to no sale, hence the NULL in Venta.
      db::TSql(Base(), QStringLiteral("INSERT INTO CuentasDet (TipoMovimiento, Cuenta, Venta, Fecha, Hora, Importe) "
                                      "VALUES (1, :clave, NULL, :fecha, :hora, :importe)"))
          .p(QStringLiteral("clave"), clave)
          .p(QStringLiteral("fecha"), ahora.date())
          .p(QStringLiteral("hora"), QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second()))
          .c(QStringLiteral("importe"), importe)
          .Ejecuta();
      tr.Commit();
    }
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    // Only a withdrawn authorisation is handled here; other errors go on to Protege, with nothing
    // committed.
    Error(QString::fromUtf8(e.what()) + QStringLiteral(" El depósito no se guardó."));
    return;
  }
  if (!existe) {
    CuentaEliminada();
    return;
  }
  CargaLista();
  EstableceModo();
}

} // namespace Cuentas
