/*
 * Runs the screen that sells phone top-ups, packages, bill payments and gift cards. Data flows one
 * way: the category loads the carriers, the chosen carrier loads its products, and the chosen
 * product or typed amount gives the total. Charging validates the fields, looks for an earlier
 * open top-up of the same number and product, and hands the sale to the payment dialog, which
 * sends it. The payment lines are then stored in one transaction. FPorGuardar links the two
 * halves: while it is set the top-up exists without its stored payment, so the screen refuses to
 * close and charging again only repeats the save.
 */
#include "online/topups/TaecelApi.RecargasPagos.h"

#include "cash_reports/cut/items/cteRecargas.h"
#include "core/SelloCaja.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "online/topups/TaecelApi.DM.h"
#include "online/topups/TaecelApi.Pago.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Reloj.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Posicion.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/screen/dialogs/Cambio.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QVBoxLayout>

namespace TaecelApi::RecargasPagos {

using money::Currency;

namespace {

// The text has a dot, two decimals and no thousands separator whatever the locale, e.g. 1500 gives
// "1500.00". CalculaTotal parses the amount back from the list text written here, so the format
// must stay one that Currency::parse reads.
QString Dos(Currency c) {
  const Currency r = c.roundTo(2);
  return QString::number(double(r.raw()) / Currency::kScale, 'f', 2);
}

// The longest number or reference the top-up record keeps (TAECELRECARGAS.Telefono): the
// field's limit when the catalogue gives the carrier's field none.
constexpr int kLargoReferencia = 50;

// The longest number the carrier's field takes.
int LargoMaximo(const TCarrier& c) { return c.Max > 0 ? c.Max : kLargoReferencia; }

// The message comes first and the focus after it, so the cursor is in the field to correct once
// the box is closed. foco may be null, and then the focus is left alone.
void Falla(const QString& texto, QWidget* foco) {
  ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  if (foco) foco->setFocus();
}

} // namespace

// The card percentage is charged on the amount plus the commission, not on the amount alone. With
// 100 and a commission of 8, a card at 3 percent gives 108 * 3 / 100 = 3.24, which RedondeaAMedio
// takes to a 0.50 step before it is added to 108. Without a card the total is 108 and
// ComisionTarjeta keeps its initial value.
TTotal CalculaTotal(Currency Monto, Currency Comision, bool Tarjeta, Currency PorcentajeTarjeta) {
  TTotal t;
  // A fraction of a cent could be neither shown, nor taken, nor paid off in the dialog.
  const Currency valor = (Monto + Comision).roundTo(2);
  if (Tarjeta) t.ComisionTarjeta = rezFunc::RedondeaAMedio(PorcentajeTarjeta * valor / Currency(100));
  t.Total = (valor + t.ComisionTarjeta).roundTo(2);
  return t;
}

// Builds the widgets, connects them, reads the settings and only then loads the first carriers.
// The tabs are filled before their signal is connected, so adding them loads nothing.
TTaecelRecargasForm::TTaecelRecargasForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TaecelRecargasForm"));
  setWindowTitle(QStringLiteral("Recargas Telefónicas y Pago de Servicios"));
  auto* raiz = new QVBoxLayout(this);
  imgLogo = new QLabel(this);
  imgLogo->setObjectName(QStringLiteral("imgLogo"));
  imgLogo->setFixedHeight(99);
  imgLogo->setAlignment(Qt::AlignCenter);
  raiz->addWidget(imgLogo);

  tabCategorias = new QTabBar(this);
  tabCategorias->setObjectName(QStringLiteral("tabCategorias"));
  // The number beside each name is the CategoriaID that the carrier query filters by. It travels
  // as tab data because it differs from the tab's index: "Tiempo Aire" is index 0 but category 1.
  const QList<QPair<QString, int>> tabs{{QStringLiteral("Tiempo Aire"), 1},
                                        {QStringLiteral("Paquetes"), 2},
                                        {QStringLiteral("Pago de Servicios"), 3},
                                        {QStringLiteral("GiftCards"), 4}};
  for (const auto& [nombre, tag] : tabs) tabCategorias->setTabData(tabCategorias->addTab(nombre), tag);
  raiz->addWidget(tabCategorias);

  auto* forma = new QFormLayout;
  cmbCarrier = new QComboBox(this);
  cmbCarrier->setObjectName(QStringLiteral("cmbCarrier"));
  forma->addRow(QStringLiteral("Compañía:"), cmbCarrier);
  lblReferencia = new QLabel(QStringLiteral("Número de teléfono:"), this);
  txtReferencia = new QLineEdit(this);
  txtReferencia->setObjectName(QStringLiteral("txtReferencia"));
  // Lets eventFilter see the focus arriving, which makes a number masked by ValidaRecarga readable
  // again.
  txtReferencia->installEventFilter(this);
  forma->addRow(lblReferencia, txtReferencia);
  lblConfirmar = new QLabel(QStringLiteral("Confirmar Número:"), this);
  txtConfirmar = new QLineEdit(this);
  txtConfirmar->setObjectName(QStringLiteral("txtConfirmar"));
  forma->addRow(lblConfirmar, txtConfirmar);
  auto* montos = new QHBoxLayout;
  cmbMonto = new QComboBox(this);
  cmbMonto->setObjectName(QStringLiteral("cmbMonto"));
  txtMonto = new QLineEdit(this);
  txtMonto->setObjectName(QStringLiteral("txtMonto"));
  // Takes up to nine digits and two decimals, but also empty text or a lone dot, so ValidaRecarga
  // still has to parse the amount and check its range.
  txtMonto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}(\\.[0-9]{0,2})?")), txtMonto));
  montos->addWidget(cmbMonto);
  montos->addWidget(txtMonto);
  forma->addRow(QStringLiteral("Monto:"), montos);
  lblComision = new QLabel(QStringLiteral("Comisión:"), this);
  txtComision = new QLineEdit(this);
  txtComision->setObjectName(QStringLiteral("txtComision"));
  txtComision->setReadOnly(true);
  forma->addRow(lblComision, txtComision);
  raiz->addLayout(forma);

  lblPagoTarjeta = new QLabel(QStringLiteral("Pago con Tarjeta"), this);
  lblPagoTarjeta->setObjectName(QStringLiteral("lblPagoTarjeta"));
  lblPagoTarjeta->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  raiz->addWidget(lblPagoTarjeta);
  lblTotal = new QLabel(this);
  lblTotal->setObjectName(QStringLiteral("lblTotal"));
  lblTotal->setStyleSheet(QStringLiteral("color: blue; font-size: 28pt; font-weight: bold;"));
  lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  raiz->addWidget(lblTotal);

  auto* botones = new QHBoxLayout;
  btnCobrar = new QPushButton(QStringLiteral("Cobrar - F1"), this);
  btnCobrar->setObjectName(QStringLiteral("btnCobrar"));
  // Without this, Enter in one of the text fields could press a button of the dialog, because Qt
  // makes dialog buttons auto-default.
  btnCobrar->setAutoDefault(false);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnCancelar->setAutoDefault(false);
  botones->addStretch();
  botones->addWidget(btnCobrar);
  botones->addWidget(btnCancelar);
  raiz->addLayout(botones);

  auto* tarjeta = new QAction(QStringLiteral("Pago con Tarjeta"), this);
  tarjeta->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  auto* cobrar = new QAction(QStringLiteral("Cobrar"), this);
  cobrar->setShortcut(Qt::Key_F1);
  addAction(tarjeta);
  addAction(cobrar);
  // Both actions belong to the dialog, so Ctrl+T and F1 work in it and the same two entries form
  // its context menu.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(tarjeta, &QAction::triggered, this, [this] { SetPagoTarjeta(!FPagoTarjeta); });
  connect(cobrar, &QAction::triggered, this, &TTaecelRecargasForm::CobraRecarga);
  connect(btnCobrar, &QPushButton::clicked, this, &TTaecelRecargasForm::CobraRecarga);
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  // activated is sent only for a choice made by the user. The loaders, which set the index from
  // code, therefore call SeleccionaProveedor or SeleccionaMonto themselves.
  connect(cmbCarrier, &QComboBox::activated, this, [this](int) { rezFunc::ProtegeAccion([this] { SeleccionaProveedor(); }); });
  connect(cmbMonto, &QComboBox::activated, this, [this](int) { SeleccionaMonto(); });
  connect(txtMonto, &QLineEdit::textEdited, this, [this] { CalculaTotal(); });
  // Unlike activated, currentChanged is also sent when code changes the tab; SetCategoriaID relies
  // on that to reload the carriers.
  connect(tabCategorias, &QTabBar::currentChanged, this, [this](int) {
    FCategoriaID = tabCategorias->tabData(tabCategorias->currentIndex()).toInt();
    rezFunc::ProtegeAccion([this] { CargaProveedores(); });
  });

  // Settings.
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  ui::MueveAPosicionGuardada(this, ini.ReadInteger(QStringLiteral("TaecelServices"), QStringLiteral("Left"), 100),
       ini.ReadInteger(QStringLiteral("TaecelServices"), QStringLiteral("Top"), 100));
  // A missing or unreadable percentage counts as zero, so paying by card then adds nothing.
  FComisionTarjeta =
      Currency::parse(ini.ReadString(QStringLiteral("Config"), QStringLiteral("ComisionTarjeta"), QStringLiteral("0")).trimmed())
          .value_or(Currency());
  FCantidadMaxima = ini.ReadFloat(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), 10000000);

  // Hidden before the first load, because SeleccionaMonto shows the commission again when the
  // preselected product has one.
  lblComision->hide();
  txtComision->hide();
  lblPagoTarjeta->hide();
  rezFunc::ProtegeAccion([this] { CargaProveedores(); });
  // Needed when the category has no carriers: CargaProveedores then returns before
  // SeleccionaProveedor, and nothing else would have chosen which of the two amount fields is
  // visible.
  CambiaCampoMonto();
}

TTaecelRecargasForm::~TTaecelRecargasForm() = default;

// Moving to the matching tab sends currentChanged, which reloads the carriers. If that tab is
// already current Qt sends nothing and the list stays as loaded; a value without a tab only
// changes the field.
void TTaecelRecargasForm::SetCategoriaID(int Value) {
  FCategoriaID = Value;
  for (int i = 0; i < tabCategorias->count(); ++i)
    if (tabCategorias->tabData(i).toInt() == Value) {
      tabCategorias->setCurrentIndex(i);
      break;
    }
}

// The carrier is kept as a wish that CargaProveedores resolves while it fills the list, so the
// category and the product code have to be set before this call.
void TTaecelRecargasForm::SetCarrierId(int Value) {
  if (Value == FCarrierId) return;
  FCarrierId = Value;
  rezFunc::ProtegeAccion([this] { CargaProveedores(); });
}

// Rebuilds the carrier list of the current category and selects one. FCarrier points into
// FCarriers, so it is reset before the owners are destroyed. The left joins keep a carrier that
// has no field, format or commission row.
void TTaecelRecargasForm::CargaProveedores() {
  cmbCarrier->clear();
  FCarrier = nullptr;
  FCarriers.clear();
  db::TSql sql(dm::dmDatos->sqlBase,
               QStringLiteral("SELECT tc.Id, tc.Nombre, tc.LogoLocal, tcc.campo, tc.BolsaId, tc.TipoID, "
                              "tcc.nombre as NombreCampo, tcc.MinChar, tcc.MaxChar, tcc.obligatorio, "
                              "tfc.nombre as FormatoCampo, tco.ComisionCliente, tc.ImagenID "
                              "FROM TaecelCarriers tc "
                              "LEFT JOIN TaecelCarrierCampos tcc ON (tc.id = tcc.carrierid) "
                              "LEFT JOIN TaecelFormatoCampos tfc ON (tcc.formatoid = tfc.Id) "
                              "LEFT JOIN TaecelComision tco ON (tc.ComisionId = tco.Id) "
                              "WHERE tc.CategoriaID = :cat ORDER BY tc.Nombre"));
  sql.p("cat", FCategoriaID);
  for (db::TZQuery& q = sql.Abre(); !q.Eof(); q.Next()) {
    auto c = std::make_unique<TCarrier>();
    c->ID = q.FieldByName(QStringLiteral("Id")).AsString().trimmed();
    c->BolsaID = q.FieldByName(QStringLiteral("BolsaId")).AsString().trimmed();
    c->Nombre = q.FieldByName(QStringLiteral("Nombre")).AsString().trimmed();
    c->LogoLocal = q.FieldByName(QStringLiteral("LogoLocal")).AsString().trimmed();
    c->NombreCampo = q.FieldByName(QStringLiteral("NombreCampo")).AsString().trimmed();
    c->FormatoCampo = q.FieldByName(QStringLiteral("FormatoCampo")).AsString().trimmed();
    c->ImagenID = q.FieldByName(QStringLiteral("ImagenID")).AsInteger();
    c->Tipo = q.FieldByName(QStringLiteral("TipoID")).AsInteger();
    c->Min = q.FieldByName(QStringLiteral("MinChar")).AsInteger();
    c->Max = q.FieldByName(QStringLiteral("MaxChar")).AsInteger();
    c->Obligatorio = q.FieldByName(QStringLiteral("obligatorio")).AsInteger() == 1;
    c->Comision = q.FieldByName(QStringLiteral("ComisionCliente")).AsCurrency();
    // The combo and FCarriers grow together, so one index serves both; SeleccionaProveedor depends
    // on it. Sorting or filtering only one of them would select the wrong carrier.
    cmbCarrier->addItem(c->Nombre.toUpper());
    FCarriers.push_back(std::move(c));
  }
  if (FCarriers.empty()) return;
  // The wanted carrier is found by its name, ignoring case. An Id that is not in the table leaves
  // nothing selected and FCarrier null, which ValidaRecarga refuses; a name that is not in this
  // category falls back to the first entry.
  if (FCarrierId != 0) {
    const QVariant nombre = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT tc.Nombre FROM TaecelCarriers tc WHERE tc.Id = :id"))
                                .p("id", FCarrierId)
                                .Escalar();
    if (!nombre.isValid()) {
      cmbCarrier->setCurrentIndex(-1);
      return;
    }
    int elegido = 0;
    for (size_t i = 0; i < FCarriers.size(); ++i)
      if (FCarriers[i]->Nombre.compare(nombre.toString().trimmed(), Qt::CaseInsensitive) == 0) {
        elegido = int(i);
        break;
      }
    cmbCarrier->setCurrentIndex(elegido);
  } else {
    cmbCarrier->setCurrentIndex(0);
  }
  SeleccionaProveedor();
}

// Applies the chosen carrier to the whole form: logo, labels, input limits, commission and
// products. With an index of -1 or outside the list it changes nothing. FCarrier stays valid only
// until the next CargaProveedores.
void TTaecelRecargasForm::SeleccionaProveedor() {
  const int i = cmbCarrier->currentIndex();
  if (i < 0 || i >= int(FCarriers.size())) return;
  FCarrier = FCarriers[size_t(i)].get();
  // Logo: the local file, else the stored picture, else the not-available picture.
  QPixmap logo;
  const QString local = FCarrier->LogoLocal.isEmpty() ? QString()
                                                      : QFileInfo(QDir(rezConsts::sRutaAplicacion), FCarrier->LogoLocal).absoluteFilePath();
  bool cargado = false;
  // The stored picture is read only when the local file is not named or does not exist. A file
  // that exists but cannot be loaded goes straight to the not-available picture.
  if (!local.isEmpty() && QFileInfo::exists(local)) cargado = logo.load(local);
  else {
    db::TSql img(dm::dmDatos->sqlBase, QStringLiteral("SELECT Imagen FROM TaecelImagenes WHERE Clave = :c"));
    img.p("c", FCarrier->ImagenID);
    db::TZQuery& q = img.Abre();
    if (!q.Eof()) cargado = logo.loadFromData(q.FieldByName(QStringLiteral("Imagen")).AsBytes());
  }
  if (!cargado) {
    const QString noDisponible = rezConsts::sRutaAplicacion + QStringLiteral("Imagenes/Imagen-no-disponible.png");
    if (!QFileInfo::exists(noDisponible) || !logo.load(noDisponible)) logo = QPixmap();
  }
  // Only a logo too big for the label is scaled, keeping its proportions: 800 x 200 becomes 396 x
  // 99, while 300 x 80 is shown as it is.
  if (!logo.isNull() && (logo.height() >= 100 || logo.width() >= 400))
    logo = logo.scaled(400, 99, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  imgLogo->setPixmap(logo);

  lblReferencia->setText(FCarrier->NombreCampo.isEmpty() ? QStringLiteral("Número de teléfono:") : FCarrier->NombreCampo);
  lblConfirmar->setText(QStringLiteral("Confirmar ") + (FCarrier->NombreCampo.isEmpty() ? QStringLiteral("Número:") : FCarrier->NombreCampo));
  if (FCarrier->FormatoCampo.compare(QLatin1String("Numerico"), Qt::CaseInsensitive) == 0) {
    txtReferencia->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtReferencia));
  } else if (FCarrier->FormatoCampo.compare(QLatin1String("Alfanumerico"), Qt::CaseInsensitive) == 0) {
    txtReferencia->setValidator(nullptr);
  }
  // A number typed before this carrier was chosen that its field cannot hold (longer than its
  // limit, or not of its format) is cleared, never cut or kept as it is: cut alike, the two
  // fields would agree on a number nobody typed, and it would be sent.
  auto cabe = [this](QLineEdit* e) {
    // Measured with the new carrier's limit, since the field itself still has the previous one.
    // txtConfirmar has no validator, so for it the length alone decides. Empty text passes, as
    // "[0-9]*" accepts it.
    if (e->text().size() > LargoMaximo(*FCarrier)) return false;
    QString texto = e->text();
    int pos = 0;
    return !e->validator() || e->validator()->validate(texto, pos) == QValidator::Acceptable;
  };
  if (!cabe(txtReferencia) || !cabe(txtConfirmar)) {
    txtReferencia->clear();
    txtConfirmar->clear();
    txtReferencia->setEchoMode(QLineEdit::Normal);
  }
  // Must come after the check above, because Qt cuts the present text when a shorter limit is set.
  // With a limit of 8, 1234567890 and 1234567899 would both become 12345678 and pass as confirmed.
  txtReferencia->setMaxLength(LargoMaximo(*FCarrier));
  txtConfirmar->setMaxLength(LargoMaximo(*FCarrier));
  txtComision->setText(ui::FormatCurr(QStringLiteral("$#,##0.00"), FCarrier->Comision));
  CambiaCampoMonto();
  CargaProductos();
}

// Tipo 0 sells fixed amounts from the list; another value, or no carrier at all, shows the field
// for typing the amount.
void TTaecelRecargasForm::CambiaCampoMonto() {
  const bool lista = FCarrier && FCarrier->Tipo == 0;
  cmbMonto->setVisible(lista);
  txtMonto->setVisible(!lista);
}

// Loads the products of FCarrier, which must not be null. This is also done for carriers with a
// typed amount, whose list is hidden: the sale still needs a product for its Codigo and BolsaId.
void TTaecelRecargasForm::CargaProductos() {
  cmbMonto->clear();
  FProduct = nullptr;
  FProducts.clear();
  db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("SELECT tp.BolsaId, tp.CarrierId, tp.Codigo, tp.Monto "
                                                    "FROM TaecelProductos tp "
                                                    "WHERE tp.BolsaId = :b\n AND tp.CarrierId = :c ORDER BY tp.Monto"));
  sql.p("b", FCarrier->BolsaID.toInt()).p("c", FCarrier->ID.toInt());
  for (db::TZQuery& q = sql.Abre(); !q.Eof(); q.Next()) {
    auto p = std::make_unique<TProduct>();
    p->BolsaId = q.FieldByName(QStringLiteral("BolsaId")).AsInteger();
    p->CarrierId = q.FieldByName(QStringLiteral("CarrierId")).AsInteger();
    p->Codigo = q.FieldByName(QStringLiteral("Codigo")).AsString().trimmed();
    p->Monto = q.FieldByName(QStringLiteral("Monto")).AsCurrency();
    p->Comision = FCarrier->Comision;
    cmbMonto->addItem(Dos(p->Monto));
    FProducts.push_back(std::move(p));
  }
  // FProduct stays null here, so ValidaRecarga refuses the sale until a carrier with products is
  // chosen.
  if (FProducts.empty()) return;
  int elegido = 0;
  for (size_t i = 0; i < FProducts.size(); ++i)
    if (!FCodigo.isEmpty() && FProducts[i]->Codigo.compare(FCodigo, Qt::CaseInsensitive) == 0) {
      elegido = int(i);
      break;
    }
  cmbMonto->setCurrentIndex(elegido);
  SeleccionaMonto();
}

void TTaecelRecargasForm::SeleccionaMonto() {
  const int i = cmbMonto->currentIndex();
  if (i < 0 || i >= int(FProducts.size())) return;
  FProduct = FProducts[size_t(i)].get();
  if (!FProduct->Comision.isZero()) {
    lblComision->show();
    txtComision->show();
  }
  CalculaTotal();
}

// Recomputes the total from what the form shows. Text that is not an amount ends the method before
// FTotal changes; ValidaRecarga refuses such a typed amount, so that earlier total does not reach
// the payment dialog.
void TTaecelRecargasForm::CalculaTotal() {
  FImporteComisionTarjeta = Currency();
  // A carrier with a typed amount charges the typed amount.
  const bool tecleado = FCarrier && FCarrier->Tipo != 0;
  const std::optional<Currency> monto = Currency::parse((tecleado ? txtMonto->text() : cmbMonto->currentText()).trimmed());
  if (!monto) return;
  const Currency comision = FProduct ? FProduct->Comision : (FCarrier ? FCarrier->Comision : Currency());
  // The namespace is needed: inside the class the plain name finds the member without parameters
  // and hides the free function.
  const TTotal t = RecargasPagos::CalculaTotal(*monto, comision, FPagoTarjeta, FComisionTarjeta);
  FImporteComisionTarjeta = t.ComisionTarjeta;
  FTotal = t.Total;
  lblTotal->setText(ui::CurrencyString() + Dos(FTotal));
}

// The total is recomputed even when the value does not change, so a call also refreshes the label.
void TTaecelRecargasForm::SetPagoTarjeta(bool Value) {
  if (Value != FPagoTarjeta) {
    FPagoTarjeta = Value;
    lblPagoTarjeta->setVisible(Value);
  }
  CalculaTotal();
}

// Only looks at the event and passes it on; returning true here would keep the field from getting
// its focus.
bool TTaecelRecargasForm::eventFilter(QObject* o, QEvent* e) {
  if (o == txtReferencia && e->type() == QEvent::FocusIn) txtReferencia->setEchoMode(QLineEdit::Normal);
  return QDialog::eventFilter(o, e);
}

// Checks the fields in the order they are filled in and stops at the first failure with a message
// and the focus on it. After a true result FCarrier and FProduct are not null, which
// SinRecargaAbierta and CobraRecarga rely on without checking again.
bool TTaecelRecargasForm::ValidaRecarga() {
  if (!FCarrier || cmbCarrier->currentText().trimmed().isEmpty()) {
    Falla(QStringLiteral("Selecciona un proveedor de recargas."), cmbCarrier);
    return false;
  }
  if (txtReferencia->text().trimmed().isEmpty()) {
    Falla(QStringLiteral("Agrega un número de celular válido."), txtReferencia);
    return false;
  }
  if (txtConfirmar->text().trimmed().isEmpty()) {
    // Masks the first number so that it cannot be read off the screen while the confirmation is
    // typed. It becomes readable when its field gets the focus.
    txtReferencia->setEchoMode(QLineEdit::Password);
    Falla(QStringLiteral("El campo Confirmar Número no debe ir vacío."), txtConfirmar);
    return false;
  }
  // Case is ignored, so "ab12" confirms "AB12"; what is sent is the spelling in txtReferencia.
  if (txtReferencia->text().compare(txtConfirmar->text(), Qt::CaseInsensitive) != 0) {
    Falla(QStringLiteral("La confirmación del campo Número de Celular no coinciden."), txtConfirmar);
    return false;
  }
  const int largo = int(ReferenciaTecleada().size());
  // A field without a maximum in the catalogue (0) is limited by its length only.
  if (largo < FCarrier->Min || (FCarrier->Max > 0 && largo > FCarrier->Max)) {
    Falla(QStringLiteral("Número incorrecto, favor de verificar."), txtReferencia);
    return false;
  }
  // The upper limit matters because the input pattern allows up to 999999999.99, above the default
  // maximum of 10000000. Zero, empty text and a missing product are refused too.
  if (FCarrier->Tipo != 0) {
    const std::optional<Currency> monto = Currency::parse(txtMonto->text().trimmed());
    if (!FProduct || !monto || *monto <= Currency() || monto->toDouble() > FCantidadMaxima) {
      Falla(QStringLiteral("Selecciona el Monto."), txtMonto);
      return false;
    }
  } else if (!FProduct || cmbMonto->currentText().trimmed().isEmpty()) {
    Falla(QStringLiteral("Selecciona el Monto."), cmbMonto);
    return false;
  }
  return true;
}

// Sells the top-up in two stages, sending and storing the payment. The second can be repeated on
// its own, because the dialog's results are kept in members.
void TTaecelRecargasForm::CobraRecarga() {
  rezFunc::ProtegeAccion([this] {
    // A retry after a failed save enters here and uses the kept FResultado and FPagos. It must
    // come before validation and the payment dialog, or the same top-up would be sent a second
    // time.
    if (FPorGuardar) {
      // The top-up is made; only its payments are missing.
      if (GuardaPagos()) {
        Cambio::TfrmCambio cambio(this);
        cambio.SetVisibility(false);
        cambio.rCambio = FCambio;
        ui::ExecModal(cambio);
        done(QDialog::Accepted);
      }
      return;
    }
    if (!ValidaRecarga()) return;
    if (!SinRecargaAbierta()) return;
    int tipoPago = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT pagodef FROM config")).Escalar().toInt();
    // Takes the first kind by name whose modo is TARJETA and whose aplica contains R. If there is
    // none, the default from config stays.
    if (FPagoTarjeta) {
      const QVariant tarjeta =
          db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave, nombre FROM tipopago t WHERE aplica LIKE :a "
                                                        "AND modo = :m ORDER BY nombre ROWS 1"))
              .p("a", QStringLiteral("%R%"))
              .p("m", QStringLiteral("TARJETA"))
              .Escalar();
      if (tarjeta.isValid()) tipoPago = tarjeta.toInt();
    }
    Pago::TfrmTaecelPago dlg(this);
    dlg.rTotal = FTotal;
    dlg.sTipoOper = QStringLiteral("R");
    dlg.setTipoPago(tipoPago);
    dlg.SetCancelable(true);
    dlg.Usuario = FUsuario;
    dlg.BolsaId = FProduct->BolsaId;
    dlg.Producto = FProduct->Codigo;
    dlg.Referencia = ReferenciaTecleada();
    if (FCarrier->Tipo != 0) {
      dlg.RequireMonto = true;
      dlg.Monto = txtMonto->text().trimmed();
    } else {
      dlg.Monto = cmbMonto->currentText().trimmed();
    }
    const int cerrado = ui::ExecModal(dlg);
    // The dialog is destroyed at the end of this action, so everything needed to save, or to save
    // again later, is copied out now.
    FCambio = dlg.rCambio;
    FResultado = dlg.ResultRequest;
    // PagosManager's Assign appends, so lines left from an earlier attempt would be stored along
    // with the new ones without this.
    FPagos.Clear();
    FPagos.Assign(dlg.PagosManager);
    FTaecelRequestManager.Assign(dlg.TaecelRequestManager);
    // A pending top-up paid in the dialog is stored with its pending row, like a made one.
    const bool pagada = FResultado.Pendiente && FResultado.ClaveRecarga != 0 && FPagos.Count() > 0;
    // A pending result with ClaveRecarga 12 and one payment line goes on to be stored. The same
    // result without lines, or with ClaveRecarga 0, stops here.
    if (!FResultado.Success && !pagada) {
      // "Aceptar" took the payment (and may have opened the drawer) for a top-up that was not
      // made: nothing is stored, and the cashier must not take it for a sale.
      if (cerrado == QDialog::Accepted && FPagos.Count() > 0)
        ui::MessageBox(QStringLiteral("La recarga no se realizó y su pago no se registró; devuelva al cliente lo cobrado. "
                                      "Para venderla, cobre de nuevo y aplíquela con Aplicar-F1."),
                       QStringLiteral("Recargas"), ui::MB_OK | ui::MB_ICONWARNING);
      return;
    }
    // Set before the save is tried: if GuardaPagos fails the flag remains, done refuses to close
    // the screen and the next Cobrar retries.
    FPorGuardar = true;
    if (!GuardaPagos()) return;
    Cambio::TfrmCambio cambio(this);
    cambio.SetVisibility(false);
    cambio.rCambio = FCambio;
    ui::ExecModal(cambio);
    done(QDialog::Accepted);
  });
}

// The length check, the search for an open top-up and the payment dialog all take the number from
// here, so they see the same trimmed text.
QString TTaecelRecargasForm::ReferenciaTecleada() const { return txtReferencia->text().trimmed(); }

// Returns true when a new top-up may be sent: there is no open one for this number and product, or
// the cashier has just discarded it. FProduct must not be null, so it runs after ValidaRecarga.
bool TTaecelRecargasForm::SinRecargaAbierta() {
  const std::optional<Request::TRecargaAbierta> abierta =
      Request::RecargaAbierta(dm::dmDatos->sqlBase, ReferenciaTecleada(), FProduct->Codigo);
  if (!abierta) return true;
  const QString texto = Request::TextoRecargaAbierta(*abierta);
  if (abierta->Status == QLatin1String(Request::kStatusPendiente)) {
    // Its outcome is asked for again now; the cashier tries once it is known.
    Request::ConciliaPendientes();
    ui::MessageBox(texto, QStringLiteral("Recargas"), ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  // Sent without an answer: once the request's own time is long past, the cashier who has
  // checked with the service may set it aside and send a new one.
  const qint64 espera = DM::kTimeoutRequestMs / 1000 + 30;
  // An unreadable date counts as too recent, and so does one later than this computer's clock,
  // since secsTo is then negative. If the request limit were 60000 ms, the wait would be 60 + 30 =
  // 90 seconds.
  if (!abierta->FechaLocal.isValid() || abierta->FechaLocal.secsTo(QDateTime::currentDateTime()) < espera) {
    ui::MessageBox(texto, QStringLiteral("Recargas"), ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  // Any answer but yes leaves the earlier top-up open and sends nothing.
  if (ui::MessageBox(texto + QStringLiteral("\r¿Confirmó en Recargas y Servicios en Linea que no se realizó? "
                                            "Sí la descarta y envía una nueva."),
                     QStringLiteral("Recargas"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return false;
  Request::DescartaRecarga(dm::dmDatos->sqlBase, abierta->Clave);
  return true;
}

// The text tells the cashier to use Cobrar again, which works because FPorGuardar is still set
// after this exception.
ECajaOcupada::ECajaOcupada(int Caja)
    : std::runtime_error(QStringLiteral("No se pudo registrar el pago de la recarga: la caja %1 estuvo ocupada todo este "
                                        "tiempo con su corte, una venta o una compra. El pago no se guardó; regístrelo de "
                                        "nuevo con Cobrar.")
                             .arg(Caja)
                             .toStdString()) {}

// Stores the payment of one top-up: its time and status, its lines and its commission. The commit
// is the last step, so an exception on the way leaves without committing a part of them. Errors go
// to the caller.
void GuardaPagos(db::TZConnection& conn, const Request::TResultRequest& Resultado, const PagoTypes::TPagosManager& Pagos,
                 int Usuario) {
  db::TTransaccion tr(conn);
  // The register to lock is the one recorded with the top-up; the configured one is used only when
  // no row is found.
  const QVariant cajaRecarga = db::TSql(conn, QStringLiteral("SELECT Caja FROM TAECELRECARGAS WHERE Clave = :c"))
                                   .p("c", Resultado.ClaveRecarga)
                                   .Escalar();
  const int caja = cajaRecarga.isValid() ? cajaRecarga.toInt() : Request::CajaConfigurada();
  // The lock comes before the time is read. Otherwise a cut could end between the two, and the
  // payment would carry a time that belongs before it.
  if (!VentaGuardado::BloqueaCaja(conn, caja)) throw ECajaOcupada(caja);
  // The row's lock, waited for while a check of pending top-ups writes its final answer. A
  // refusal that check wrote for a top-up taken here as pending told nobody (it was unpaid
  // then): the row goes back to pending, and the next check finds it paid and tells.
  // The server's clock, never at or before the end of the latest stored cut.
  const QDateTime ahora = SelloCaja::MomentoCaja(conn, db::AhoraServidor(conn));
  // With Pendiente set, a row that is neither pending nor EXITOSA goes back to pending; one
  // already EXITOSA keeps its status. Without Pendiente only FechaLocal changes.
  db::ConEspera([&] {
    return db::TSql(conn, QStringLiteral("UPDATE TAECELRECARGAS SET FechaLocal = :ahora, Status = IIF(:reabre = 1 AND "
                                         "Status <> :pendiente AND UPPER(Status) <> 'EXITOSA', :pendienteOtra, Status) "
                                         "WHERE Clave = :c"))
        .p("ahora", ahora)
        .p("reabre", Resultado.Pendiente ? 1 : 0)
        .p("pendiente", QString::fromLatin1(Request::kStatusPendiente))
        .p("pendienteOtra", QString::fromLatin1(Request::kStatusPendiente))
        .p("c", Resultado.ClaveRecarga)
        .Ejecuta();
  });
  // orden starts at 0 and keeps the order in which the lines were taken; venta holds the key of
  // the top-up.
  for (int i = 0; i < Pagos.Count(); ++i) {
    const PagoTypes::TPagoItem* l = Pagos.Items(i);
    db::TSql(conn, QStringLiteral("INSERT INTO TaecelPagos (venta, tipopago, importe, orden) VALUES (:v, :t, :i, :o)"))
        .p("v", Resultado.ClaveRecarga)
        .p("t", l->Clave)
        .c("i", l->Importe)
        .p("o", i)
        .Ejecuta();
  }
  // A commission of zero writes no row. Its date is the one in the result, not the time stamped on
  // the top-up above.
  if (Resultado.Comision > Currency()) {
    db::TSql(conn, QStringLiteral("INSERT INTO Comisiones (CveMovto, TipoMovto, Comision, caja, Usuario, Fecha) "
                                  "VALUES (:cve, 'P', :com, :caja, :u, :f)"))
        .p("cve", Resultado.ClaveRecarga)
        .c("com", Resultado.Comision)
        .p("caja", Request::CajaConfigurada())
        .p("u", Usuario)
        .p("f", Resultado.Fecha)
        .Ejecuta();
  }
  tr.Commit();
}

// Turns a failure into a message and false, leaving FPorGuardar set for another try. The flag is
// cleared only once the transaction has been committed.
bool TTaecelRecargasForm::GuardaPagos() {
  try {
    RecargasPagos::GuardaPagos(dm::dmDatos->sqlBase, FResultado, FPagos, FUsuario);
  } catch (const std::exception& e) {
    rezFunc::MuestraErrorAplicacion(e);
    return false;
  }
  FPorGuardar = false;
  // A pending top-up just paid is asked about at once: a refusal found now reaches the cashier
  // while the customer is still here.
  if (FResultado.Pendiente) Request::ConciliaPendientes();
  return true;
}

// The checks run on the first show only; FMostrado keeps a later show from repeating them.
void TTaecelRecargasForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (FMostrado) return;
  FMostrado = true;
  // Top-ups left pending are asked for again in the background.
  Request::ConciliaPendientes();
  // Top-ups the service made whose payment was never stored (the register stopped between
  // the two) are shown to the cashier until they are paid.
  rezFunc::ProtegeAccion([this] {
    const QStringList sinPago = cteRecargas::RecargasSinPago(dm::dmDatos->sqlBase, Request::CajaConfigurada());
    if (!sinPago.isEmpty())
      ui::MessageBox(cteRecargas::TextoRecargasSinPago(sinPago), QStringLiteral("Recargas"), ui::MB_OK | ui::MB_ICONWARNING);
  });
  // The carrier and product asked for at opening serve once. They are cleared directly, without
  // SetCarrierId, which would reload the list; from then on a change of category starts at its
  // first carrier and lowest amount.
  if (FCarrierId != 0) {
    txtReferencia->setFocus();
    FCarrierId = 0;
    FCodigo.clear();
  }
}

// Escape, Cancelar and the window's close button all end here through reject, so this one test
// keeps the screen open while a payment is unsaved. Accepted passes, as CobraRecarga uses it only
// after a successful save.
void TTaecelRecargasForm::done(int r) {
  if (r != QDialog::Accepted && FPorGuardar) {
    ui::MessageBox(QStringLiteral("La recarga ya se realizó: registre su pago con Cobrar."), QStringLiteral("Recargas"),
                   ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  // A position that cannot be written is not kept; the screen closes all the same.
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteInteger(QStringLiteral("TaecelServices"), QStringLiteral("Top"), y());
    ini.WriteInteger(QStringLiteral("TaecelServices"), QStringLiteral("Left"), x());
  } catch (const ini::EIniFileException&) {
  }
  QDialog::done(r);
}

// Opens the screen and returns when it closes; zero or an empty code means no preselection. The
// order matters: SetCarrierId starts the load that reads both the category and the code, so it
// goes last.
void AbreRecargas(QWidget* owner, int32_t Usuario, const QString& Codigo, int CategoriaID, int CarrierId) {
  TTaecelRecargasForm w(owner);
  w.setUsuario(Usuario);
  if (CategoriaID != 0) w.SetCategoriaID(CategoriaID);
  if (!Codigo.isEmpty()) w.SetCodigo(Codigo);
  if (CarrierId != 0) w.SetCarrierId(CarrierId);
  ui::ExecModal(w);
}

} // namespace TaecelApi::RecargasPagos
