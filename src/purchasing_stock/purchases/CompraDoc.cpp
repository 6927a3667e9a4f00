#include "purchasing_stock/purchases/CompraDoc.h"

#include "core/users/Autoriza.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"
#include "purchasing_stock/purchases/CompraGuardado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace CompraDoc {

namespace {

const QString kSeccion = QStringLiteral("CompraDoc");
using ui::kError;

void Mensaje(const QString& texto) { ui::MessageBox(texto, kError, ui::MB_OK | ui::MB_ICONERROR); }

using dm::Conexion;

} // namespace

TfrmCompraDoc::TfrmCompraDoc(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmCompraDoc"));
  setModal(true);
  auto* raiz = new QVBoxLayout(this);

  grpDatos = new QGroupBox(QStringLiteral("Datos del documento"), this);
  grpDatos->setObjectName(QStringLiteral("grpDatos"));
  auto* forma = new QFormLayout(grpDatos);

  cmbDescProv = new QComboBox(grpDatos);
  cmbDescProv->setObjectName(QStringLiteral("cmbDescProv"));
  cmbDescProv->setEditable(true);
  // A typed name chooses a listed supplier; it never becomes a new entry.
  cmbDescProv->setInsertPolicy(QComboBox::NoInsert);
  cmbDescProv->setMinimumWidth(320);
  ui::MayusculasAlEditar(cmbDescProv->lineEdit());
  auto* lblProv = new QLabel(QStringLiteral("&Proveedor:"), grpDatos);
  lblProv->setBuddy(cmbDescProv);
  forma->addRow(lblProv, cmbDescProv);

  txtDocumento = new QLineEdit(grpDatos);
  txtDocumento->setObjectName(QStringLiteral("txtDocumento"));
  txtDocumento->setMaxLength(kLargoDocumento);
  ui::MayusculasAlEditar(txtDocumento);
  auto* lblDoc = new QLabel(QStringLiteral("&Número de documento:"), grpDatos);
  lblDoc->setBuddy(txtDocumento);
  forma->addRow(lblDoc, txtDocumento);

  dtInicio = new QDateEdit(grpDatos);
  dtInicio->setObjectName(QStringLiteral("dtInicio"));
  dtInicio->setCalendarPopup(true);
  dtInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  auto* lblFecha = new QLabel(QStringLiteral("&Fecha del documento:"), grpDatos);
  lblFecha->setBuddy(dtInicio);
  forma->addRow(lblFecha, dtInicio);

  // Costs are always typed without VAT and no supplier discount applies: both stay unticked
  // and out of sight.
  chkIva = new QCheckBox(QStringLiteral("C&ostos con I.V.A. incluido"), grpDatos);
  chkIva->setObjectName(QStringLiteral("chkIva"));
  chkIva->setVisible(false);
  chkDescuento = new QCheckBox(QStringLiteral("Aplicar descuento de proveedor."), grpDatos);
  chkDescuento->setObjectName(QStringLiteral("chkDescuento"));
  chkDescuento->setVisible(false);
  raiz->addWidget(grpDatos);

  raiz->addLayout(ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar));
  connect(btnAceptar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnAceptarClick(); }); });
  connect(cmbDescProv, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int i) { cmbDescProvChange(i); });

  FormCreate();
}

TfrmCompraDoc::~TfrmCompraDoc() = default;

void TfrmCompraDoc::FormCreate()
{
  dtInicio->setDate(QDate::currentDate());
  LastDate = dtInicio->date();
  NewDate = LastDate;
  CveDoc = -1;
  ui::RestauraPosicion(this, ini::TIniFile(rezConsts::ArchivoConfiguracion()), kSeccion);
  chkIva->setChecked(false);
  ClaveProv = -1;
  txtDocumento->clear();
  CargaProveedores();
}

void TfrmCompraDoc::CargaProveedores()
{
  // Each entry keeps its supplier's key: two suppliers of one name stay two suppliers.
  const QSignalBlocker bloqueo(cmbDescProv);
  cmbDescProv->clear();
  db::TSql s(Conexion(), QStringLiteral("SELECT clave, nombre FROM proveedores WHERE estatus = 'A' "
                                        "AND nombre <> '' ORDER BY nombre"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    const QString nombre = rezFunc::Recorta(q.FieldByName(QStringLiteral("nombre")).AsString());
    if (!nombre.isEmpty())
      cmbDescProv->addItem(nombre, q.FieldByName(QStringLiteral("clave")).AsInteger());
  }
  ClaveProv = -1;
  if (cmbDescProv->count() > 0) {
    cmbDescProv->setCurrentIndex(0);
    ClaveProv = cmbDescProv->itemData(0).toInt();
  }
}

void TfrmCompraDoc::cmbDescProvChange(int Index)
{
  if (Index >= 0)
    ClaveProv = cmbDescProv->itemData(Index).toInt();
}

void TfrmCompraDoc::SetProveedor(const QString& NombreProveedor, int Clave)
{
  if (cmbDescProv->count() == 0)
    return;
  // The key first: the name the purchase holds may be one the supplier no longer has, and
  // the first entry would then take the purchase to another supplier.
  int i = Clave > 0 ? cmbDescProv->findData(Clave) : -1;
  if (i < 0)
    i = cmbDescProv->findText(rezFunc::Recorta(NombreProveedor), Qt::MatchFixedString);
  // A purchase of a supplier no longer listed (deactivated since) gets no other supplier
  // unseen: none is chosen, and Aceptar asks for one.
  if (i < 0 && (Clave > 0 || !rezFunc::Recorta(NombreProveedor).isEmpty())) {
    cmbDescProv->setCurrentIndex(-1);
    cmbDescProv->setEditText(QString());
    ClaveProv = -1;
    return;
  }
  if (i < 0)
    i = 0;
  cmbDescProv->setCurrentIndex(i);
  // The same index again changes no signal: the key is taken here as well.
  ClaveProv = cmbDescProv->itemData(i).toInt();
}

void TfrmCompraDoc::SetDocumento(const QString& NombreDocumento)
{
  txtDocumento->setText(NombreDocumento);
  txtDocumento->selectAll();
}

QDate TfrmCompraDoc::GetFecha() const { return dtInicio->date(); }

bool TfrmCompraDoc::GetIvaChecked() const { return chkIva->isChecked(); }

void TfrmCompraDoc::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!e->spontaneous())
    FormShow();
}

void TfrmCompraDoc::FormShow()
{
  setWindowTitle(sTitulo);
  adjustSize();
  txtDocumento->setFocus();
}

bool TfrmCompraDoc::TieneAbonos()
{
  CveDoc = CompraGuardado::BuscaCompraActiva(Conexion(), ClaveProv, txtDocumento->text().trimmed());
  if (CveDoc <= 0)
    return false;
  return CompraGuardado::TieneAbonos(Conexion(), CveDoc);
}

bool TfrmCompraDoc::ValidaDatos()
{
  btnAceptar->setFocus();
  // The supplier text names a listed supplier only when it equals one of its entries; that
  // entry is then the supplier chosen, whatever was selected before.
  const QString textoProv = rezFunc::Recorta(cmbDescProv->currentText());
  const int indice = textoProv.isEmpty() ? -1 : cmbDescProv->findText(textoProv, Qt::MatchFixedString);
  if (indice >= 0 && indice != cmbDescProv->currentIndex())
    cmbDescProv->setCurrentIndex(indice);
  if (indice >= 0)
    ClaveProv = cmbDescProv->itemData(indice).toInt();

  bool valido = false;
  if (ClaveProv < 0) {
    Mensaje(kSeleccionaProveedor);
    cmbDescProv->setFocus();
  } else if (txtDocumento->text().trimmed().isEmpty()) {
    Mensaje(kIntroduceDocumento);
    txtDocumento->setFocus();
  } else if (textoProv.isEmpty()) {
    Mensaje(kProveedorValido);
    txtDocumento->setFocus();
  } else if (indice < 0) {
    // A name no active supplier has: the purchase would go to the supplier selected before.
    Mensaje(kProveedorValido);
    cmbDescProv->setFocus();
    cmbDescProv->lineEdit()->selectAll();
  } else if (TApertura == taCancel && TieneAbonos()) {
    Mensaje(CompraGuardado::MensajeAbonos());
    txtDocumento->setFocus();
  } else {
    valido = true;
  }

  // A moved date needs its privilege, asked whatever the fields gave.
  NewDate = dtInicio->date();
  AutorizacionFecha.reset();
  if (NewDate != LastDate) {
    Autoriza::TAutorizacion autorizacion{QStringLiteral("A04"), iUsuario};
    if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, QString(), false, &autorizacion.Usuario)) {
      Mensaje(kSinPermisoFecha);
      valido = false;
    } else {
      AutorizacionFecha = autorizacion;
    }
  }
  return valido;
}

void TfrmCompraDoc::btnAceptarClick()
{
  if (!ValidaDatos())
    return;
  sClave = QString::number(ClaveProv);
  sDocumento = txtDocumento->text().trimmed();
  sNombreProv = rezFunc::Recorta(cmbDescProv->currentText());
  sFecha = ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), dtInicio->date());
  bDescuento = chkDescuento->isChecked();
  synlog::Log(synlog::sllInfo, QStringLiteral("Documento de compra: proveedor %1, documento %2, fecha %3")
                                   .arg(sClave, sDocumento, sFecha));
  done(mrAceptar);
}

void TfrmCompraDoc::done(int result)
{
  if (isVisible())
    ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion);
  // Cancelar, Escape and the close box answer 2, as the callers expect.
  QDialog::done(result == QDialog::Rejected ? mrCancelar : result);
}

} // namespace CompraDoc
