#include "catalogue/articles/ProveedArticulo.h"

#include "catalogue/ArticulosTypes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

using money::Currency;

namespace ProveedArticulo {

namespace {

const QString kSeccion = QStringLiteral("ProveedorArticulos");
const QString kClaveNombre = QStringLiteral("NombreProveedor");
// proveedores.nombre holds this many characters; the box takes no more.
constexpr int kLargoNombre = 50;

using rezFunc::Recorta;

} // namespace

TfrmProveedArticulo::TfrmProveedArticulo(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmProveedArticulo"));
  setWindowTitle(QStringLiteral("Agregar proveedor"));

  cmbProveedor = new QComboBox(this);
  cmbProveedor->setObjectName(QStringLiteral("cmbProveedor"));
  cmbProveedor->setEditable(true);
  cmbProveedor->setInsertPolicy(QComboBox::NoInsert);
  cmbProveedor->lineEdit()->setMaxLength(kLargoNombre);
  // Supplier names are compared exactly: the box must not turn a name typed with other
  // capitals into the stored one.
  cmbProveedor->completer()->setCaseSensitivity(Qt::CaseSensitive);
  txtCosto = new QLineEdit(this);
  txtCosto->setObjectName(QStringLiteral("txtCosto"));
  txtCosto->setAlignment(Qt::AlignRight);
  txtCosto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9,]*\\.?[0-9]*")), txtCosto));

  auto* campos = new QFormLayout;
  campos->addRow(QStringLiteral("Proveedor:"), cmbProveedor);
  campos->addRow(QStringLiteral("Ultimo costo:"), txtCosto);

  btnAceptar = new QPushButton(QStringLiteral("Agregar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  btnAceptar->setAutoDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnCancelar->setAutoDefault(false);
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(campos);
  layout->addLayout(botones);

  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });

  FormCreate();
}

TfrmProveedArticulo::~TfrmProveedArticulo() = default;

int TfrmProveedArticulo::ShowModal() { return ui::ExecModal(*this); }

void TfrmProveedArticulo::FormCreate() {
  // A deleted supplier stays in proveedores with estatus 'I'; it is offered no more.
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT nombre FROM proveedores WHERE estatus = 'A'"));
  q.SQL.Add(QStringLiteral("ORDER BY nombre"));
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) cmbProveedor->addItem(Recorta(q.Fields(0).AsString()));
  q.Close();
  cmbProveedor->setCurrentIndex(cmbProveedor->count() > 0 ? 0 : -1);
  txtCosto->setText(ui::FormatCurr(QStringLiteral("0.00"), Currency()));
}

void TfrmProveedArticulo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmProveedArticulo::FormShow() {
  // A row handed in with SetData keeps its supplier; adding starts from the last one used.
  if (bConDatos) return;
  const QString nombre = ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(kSeccion, kClaveNombre, QString());
  cmbProveedor->setCurrentIndex(cmbProveedor->findText(nombre, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

Currency TfrmProveedArticulo::GetCosto() const {
  return ui::StrToCurrDef(txtCosto->text(), Currency()).roundTo(4);
}

void TfrmProveedArticulo::SetData(PProveedorData ProveedorData) {
  if (!ProveedorData || !ProveedorData->ProveedorItem) return;
  const ArticulosTypes::TProveedorItem& item = *ProveedorData->ProveedorItem;
  cmbProveedor->setCurrentIndex(cmbProveedor->findText(item.Nombre, Qt::MatchExactly | Qt::MatchCaseSensitive));
  // Up to four decimals, so that opening and accepting a row never rounds its cost.
  txtCosto->setText(ui::FormatCurr(QStringLiteral("0.00##"), item.Costo));
  FClaveProveedor = item.Clave;
  bConDatos = true;
}

void TfrmProveedArticulo::GetData(PProveedorData ProveedorData) const {
  if (!ProveedorData || !ProveedorData->ProveedorItem) return;
  ArticulosTypes::TProveedorItem& item = *ProveedorData->ProveedorItem;
  item.Clave = FClaveProveedor;
  item.Nombre = FNombreProveedor;
  item.Costo = GetCosto();
}

void TfrmProveedArticulo::btnAceptarClick() {
  FNombreProveedor = cmbProveedor->currentText();
  FCosto = GetCosto();
  if (FCosto <= Currency()) {
    ui::MessageBox(QStringLiteral("El costo debe ser mayor que 0."), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    txtCosto->setFocus();
    return;
  }
  if (!BuscaProveedor(FNombreProveedor)) {
    ui::MessageBox(QStringLiteral("Seleccione un proveedor válido"), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    cmbProveedor->setFocus();
    return;
  }
  done(ui::mrOk);
}

bool TfrmProveedArticulo::BuscaProveedor(const QString& Nombre) {
  // A longer name is no supplier's, and the engine would refuse it as the parameter.
  if (!rezFunc::CabeEnColumna(Nombre, kLargoNombre)) return false;
  db::TZQuery q(&dm::dmDatos->sqlBase);
  q.SQL.Add(QStringLiteral("SELECT clave FROM proveedores"));
  q.SQL.Add(QStringLiteral("WHERE nombre = :nombre AND estatus = 'A'"));
  q.ParamByName(QStringLiteral("nombre")).setAsString(Nombre);
  q.Open();
  const bool encontrado = !q.Eof();
  if (encontrado) FClaveProveedor = q.Fields(0).AsInteger();
  q.Close();
  return encontrado;
}

void TfrmProveedArticulo::done(int result) {
  if (isVisible()) FormClose();
  // Escape and the close box end like "Cancelar".
  QDialog::done(result == QDialog::Rejected ? ui::mrCancel : result);
}

void TfrmProveedArticulo::FormClose() {
  // Remembered on every closing, Cancel included.
  try {
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(kSeccion, kClaveNombre, cmbProveedor->currentText());
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini must not keep the dialog open.
  }
}

} // namespace ProveedArticulo
