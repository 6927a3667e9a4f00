#include "sales/screen/dialogs/Cliente.h"

#include "catalogue/ReglasCatalogo.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"
#include "sales/ClientesBusq.h"

#include <QAction>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValidator>

using rezFunc::Recorta;

namespace Cliente {

namespace {

const QString kSeccion = QStringLiteral("Cliente");

class TCaso : public QValidator {
public:
  TCaso(bool mayusculas, QObject* parent) : QValidator(parent), mayusculas_(mayusculas) {}
  State validate(QString& input, int&) const override {
    input = mayusculas_ ? input.toUpper() : input.toLower();
    return Acceptable;
  }

private:
  bool mayusculas_;
};

bool LeeEntero(const ini::TIniFile& f, const QString& clave, int& valor) {
  if (!f.ValueExists(kSeccion, clave)) return false;
  return ini::parseIniInteger(f.ReadString(kSeccion, clave, QString()), valor);
}

} // namespace

TfrmCliente::TfrmCliente(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmCliente"));
  setWindowTitle(QStringLiteral("Cliente"));

  grpCliente = new QGroupBox(QStringLiteral("Cliente"), this);
  grpCliente->setObjectName(QStringLiteral("grpCliente"));
  auto* campos = new QFormLayout(grpCliente);
  // 1 upper case, -1 lower case, 0 as typed.
  auto campo = [&](QLineEdit*& edit, const char* nombre, const QString& etiqueta, int largo, int caso) {
    edit = new QLineEdit(grpCliente);
    edit->setObjectName(QLatin1String(nombre));
    edit->setMaxLength(largo);
    if (caso != 0) edit->setValidator(new TCaso(caso > 0, edit));
    campos->addRow(etiqueta, edit);
  };
  campo(txtRfc, "txtRfc", QStringLiteral("R.F.&C.:"), 13, 1);
  campo(txtNombre, "txtNombre", QStringLiteral("Nom&bre:"), 75, 1);
  campo(txtCalle, "txtCalle", QStringLiteral("Ca&lle:"), 50, 1);
  campo(txtColonia, "txtColonia", QStringLiteral("Col&onia:"), 25, 1);
  campo(txtCp, "txtCp", QStringLiteral("C.&P:"), 5, 0);
  campo(txtLocalidad, "txtLocalidad", QStringLiteral("Locali&dad:"), 25, 1);
  campo(txtEstado, "txtEstado", QStringLiteral("E&stado:"), 25, 1);
  campo(txtTelefono, "txtTelefono", QStringLiteral("&Teléfono:"), 20, 0);
  campo(txtCelular, "txtCelular", QStringLiteral("Celula&r:"), 20, 0);
  campo(txtCorreo, "txtCorreo", QStringLiteral("Correo electró&nico:"), 50, -1);
  txtCorreo->setReadOnly(true);
  txtNombre->setMinimumWidth(420);
  txtRfc->installEventFilter(this);

  mnuClientes = new QAction(QStringLiteral("Clientes"), this);
  mnuClientes->setObjectName(QStringLiteral("mnuClientes"));
  mnuClientes->setShortcut(QKeySequence(Qt::Key_F9));
  mnuClientes->setShortcutContext(Qt::WindowShortcut);
  addAction(mnuClientes);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  pnlClientes = new QPushButton(QStringLiteral("F9 - Clientes"), this);
  pnlClientes->setObjectName(QStringLiteral("pnlClientes"));
  pnlClientes->setFlat(true);
  pnlClientes->setAutoDefault(false);
  pnlClientes->setFocusPolicy(Qt::NoFocus);
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnCancelar->setAutoDefault(false);
  auto* botones = new QHBoxLayout;
  botones->addWidget(pnlClientes);
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grpCliente);
  layout->addLayout(botones);

  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(ui::mrCancel); });
  connect(pnlClientes, &QPushButton::clicked, this, [this] { mnuClientesClick(); });
  connect(mnuClientes, &QAction::triggered, this, [this] { mnuClientesClick(); });

  FormCreate();
}

TfrmCliente::~TfrmCliente() = default;

int TfrmCliente::ShowModal() { return ui::ExecModal(*this); }

void TfrmCliente::FormCreate() { RecuperaConfig(); }

void TfrmCliente::RecuperaConfig() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  int x = 0, y = 0;
  if (LeeEntero(f, QStringLiteral("Posy"), y) && LeeEntero(f, QStringLiteral("Posx"), x)) ui::MueveAPosicionGuardada(this, x, y);
}

void TfrmCliente::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmCliente::FormShow() {
  // The position as the window opened (stored, or centred when none is stored).
  SaveConfig.Posy = y();
  SaveConfig.Posx = x();
  bAceptar = false;
  txtRfc->setFocus();
  if (iCliente <= 0) LimpiaCampos();
  else rezFunc::ProtegeAccion([this] { CargaCliente(); });
}

void TfrmCliente::LimpiaCampos() {
  for (QLineEdit* e : grpCliente->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) e->clear();
  iCliente = 0;
  iPrecio = 0;
  sCreden.clear();
  rDescuento = 0;
  rLimiteCredito = 0;
  dteFechaVencim = QDate();
  sRfcCargado.clear();
}

void TfrmCliente::CargaCliente() {
  // A key that is no customer (any more) leaves the dialog empty, ready for a new one.
  if (!LeeCliente(iCliente)) LimpiaCampos();
}

bool TfrmCliente::LeeCliente(int Clave) {
  db::TSql s(dm::dmDatos->sqlBase, QStringLiteral("SELECT * FROM clientes WHERE clave = :clave"));
  db::TZQuery& q = s.p(QStringLiteral("clave"), Clave).Abre();
  if (q.Eof()) return false;
  auto texto = [&](const char* columna) { return Recorta(q.FieldByName(QLatin1String(columna)).AsString()); };
  iCliente = Clave;
  txtRfc->setText(texto("rfc"));
  txtNombre->setText(texto("nombre"));
  txtCalle->setText(texto("calle"));
  txtColonia->setText(texto("colonia"));
  txtLocalidad->setText(texto("localidad"));
  txtEstado->setText(texto("estado"));
  txtCp->setText(texto("cp"));
  txtTelefono->setText(texto("telefono"));
  txtCelular->setText(texto("celular"));
  txtCorreo->setText(texto("ecorreo"));
  rDescuento = q.FieldByName(QStringLiteral("descuento")).AsFloat();
  iPrecio = q.FieldByName(QStringLiteral("precio")).AsInteger();
  sCreden = texto("credencial");
  dteFechaVencim = q.FieldByName(QStringLiteral("vencimcreden")).AsDate();
  rLimiteCredito = q.FieldByName(QStringLiteral("limitecredito")).AsFloat();
  sRfcCargado = txtRfc->text();
  Mostrados = Cajas();
  iMostrado = Clave;
  return true;
}

QHash<QString, QString> TfrmCliente::Cajas() const {
  return {{QStringLiteral("nombre"), txtNombre->text()},   {QStringLiteral("rfc"), txtRfc->text()},
          {QStringLiteral("calle"), txtCalle->text()},     {QStringLiteral("colonia"), txtColonia->text()},
          {QStringLiteral("localidad"), txtLocalidad->text()}, {QStringLiteral("estado"), txtEstado->text()},
          {QStringLiteral("cp"), txtCp->text()},           {QStringLiteral("telefono"), txtTelefono->text()},
          {QStringLiteral("celular"), txtCelular->text()}};
}

// Leaving the R.F.C. box with an R.F.C. other than the loaded customer's brings up the
// customer it starts (an exact match first): the dialog then shows and edits that customer.
void TfrmCliente::txtRfcExit() {
  const QString rfc = txtRfc->text();
  if (rfc.isEmpty() || rfc == sRfcCargado) return;
  rezFunc::ProtegeAccion([&] {
    const QVariant clave =
        db::TSql(dm::dmDatos->sqlBase,
                 QStringLiteral("SELECT clave FROM clientes WHERE rfc STARTING :rfc\n"
                                "ORDER BY CASE WHEN rfc = :exacto THEN 0 ELSE 1 END, clave ROWS 1"))
            .p(QStringLiteral("rfc"), rfc)
            .p(QStringLiteral("exacto"), rfc)
            .Escalar();
    if (clave.isValid()) LeeCliente(clave.toInt());
  });
}

void TfrmCliente::mnuClientesClick() {
  ClientesBusq::TfrmClientesBusq busqueda(this);
  busqueda.ShowModal();
  if (busqueda.bSelec) {
    iCliente = busqueda.sClave.toInt();
    rezFunc::ProtegeAccion([this] { CargaCliente(); });
  }
  txtRfc->setFocus();
}

// Quotes become the acute accent, and the blanks around a text go: a name of blanks is no name,
// and " JUAN" is the customer JUAN (the till, the search and the invoices show them trimmed).
void TfrmCliente::QuitaComillasGrupo() {
  for (QLineEdit* e : grpCliente->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
    rezFunc::QuitaComillasEdit(e);
    const QString recortado = Recorta(e->text());
    if (recortado != e->text()) e->setText(recortado);
  }
}

bool TfrmCliente::ValidaCliente() {
  QuitaComillasGrupo();
  if (txtNombre->text().isEmpty()) {
    ui::MessageBox(QStringLiteral("Introduce el nombre del cliente"), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    txtNombre->setFocus();
    return false;
  }
  return true;
}

void TfrmCliente::btnAceptarClick() {
  if (!ValidaCliente()) return;
  bool guardado = false;
  rezFunc::ProtegeAccion([&] { guardado = GuardaCliente(); });
  if (!guardado) return;
  sCliente = txtNombre->text();
  bAceptar = true;
  done(ui::mrOk);
}

bool TfrmCliente::GuardaCliente() {
  QString aviso;
  QLineEdit* foco = nullptr;
  if (!GuardaEnTransaccion(aviso, foco)) {
    // Told once the transaction has ended: while the box waits for the cashier, other registers
    // save their customers, articles and cards and sell to this customer.
    ui::MessageBox(aviso, QStringLiteral("Advertencia"), ui::MB_OK | ui::MB_ICONWARNING);
    foco->setFocus();
    return false;
  }
  // What the caller puts on the ticket comes from the row as saved.
  LeeCliente(iCliente);
  return true;
}

bool TfrmCliente::GuardaEnTransaccion(QString& Aviso, QLineEdit*& Foco) {
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  db::TTransaccion tr(conn);
  // The catalogue's lock: a register saving a customer meanwhile is waited for, and the names
  // and R.F.C.s checked below are those committed by now.
  ReglasCatalogo::BloqueaCatalogo(conn);
  // The customer shown, when it is still there (as stored now, locked until the commit);
  // otherwise the dialog creates one.
  const db::TFila actual =
      iCliente > 0 ? db::LeeFila(db::TSql(conn, QStringLiteral("SELECT * FROM clientes WHERE clave = :clave WITH LOCK"))
                                     .p(QStringLiteral("clave"), iCliente))
                   : db::TFila();
  const bool existe = !actual.isEmpty();
  const int propio = existe ? iCliente : 0;
  // A box left as the dialog showed the customer keeps what is stored now: another register may
  // have saved it since.
  QHash<QString, QVariant> valores;
  const QHash<QString, QString> cajas = Cajas();
  for (auto c = cajas.cbegin(); c != cajas.cend(); ++c)
    valores.insert(c.key(), existe && iMostrado == iCliente && Mostrados.value(c.key()) == c.value()
                                ? actual.value(c.key().toUpper())
                                : QVariant(c.value()));
  const QString nombre = valores.value(QStringLiteral("nombre")).toString();
  const QString rfc = valores.value(QStringLiteral("rfc")).toString();

  // Name and R.F.C. tell customers apart at the till and on invoices: neither may be another's.
  const auto otro = [&](const QString& columna, const QString& valor) {
    return db::TSql(conn, QStringLiteral("SELECT clave FROM clientes WHERE %1 = :valor AND clave <> :propio ROWS 1").arg(columna))
        .p(QStringLiteral("valor"), valor)
        .p(QStringLiteral("propio"), propio)
        .Escalar()
        .isValid();
  };
  if (otro(QStringLiteral("nombre"), nombre)) {
    Aviso = QStringLiteral("Ya existe otro cliente con el nombre ") + nombre;
    Foco = txtNombre;
    return false;
  }
  if (!rfc.isEmpty() && otro(QStringLiteral("rfc"), rfc)) {
    Aviso = QStringLiteral("Ya existe otro cliente con el R.F.C. ") + rfc;
    Foco = txtRfc;
    return false;
  }

  const QDate hoy = QDate::currentDate();
  db::TSql s(conn, existe ? QStringLiteral("UPDATE clientes SET nombre = :nombre, rfc = :rfc, calle = :calle, colonia = :colonia,\n"
                                           "localidad = :localidad, estado = :estado, cp = :cp, telefono = :telefono,\n"
                                           "fechaumov = :hoy, celular = :celular WHERE clave = :clave")
                          : QStringLiteral("INSERT INTO clientes (nombre, rfc, calle, colonia, localidad,\n"
                                           "estado, cp, fechacap, fechaumov, fechaultimoabono, descuento, telefono, celular,\n"
                                           "precio, acumulado) VALUES (:nombre, :rfc, :calle, :colonia, :localidad,\n"
                                           ":estado, :cp, :hoy, :hoy, :hoy, 0, :telefono, :celular, 1, 0) RETURNING clave"));
  for (auto v = valores.cbegin(); v != valores.cend(); ++v) s.p(v.key(), v.value());
  s.p(QStringLiteral("hoy"), hoy);
  if (existe) {
    s.p(QStringLiteral("clave"), iCliente).Ejecuta();
  } else {
    s.Ejecuta();
    iCliente = s.q.FieldByName(QStringLiteral("clave")).AsInteger();
  }
  tr.Commit();
  return true;
}

bool TfrmCliente::eventFilter(QObject* watched, QEvent* event) {
  // The box is left for another control of the dialog; another window taking the focus (a
  // warning on screen, the customer search) leaves the dialog as it is.
  if (watched == txtRfc && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason razon = static_cast<QFocusEvent*>(event)->reason();
    if (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason) txtRfcExit();
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmCliente::done(int result) {
  if (isVisible()) FormClose();
  QDialog::done(result == QDialog::Rejected ? ui::mrCancel : result);
}

void TfrmCliente::FormClose() {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    if (y() != SaveConfig.Posy) f.WriteString(kSeccion, QStringLiteral("Posy"), QString::number(y()));
    if (x() != SaveConfig.Posx) f.WriteString(kSeccion, QStringLiteral("Posx"), QString::number(x()));
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the dialog open.
  }
}

} // namespace Cliente
