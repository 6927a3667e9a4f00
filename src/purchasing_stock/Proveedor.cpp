/*
 * Lets the user pick or type a supplier name and turns it into a key by querying proveedores. The
 * constructor builds the controls and fills the list; SetData may then move the selection.
 * Accepting looks the text up and, on a match, stores name and key for GetData before closing;
 * otherwise the dialog stays open.
 */
#include "purchasing_stock/Proveedor.h"

#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mayusculas.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Proveedor {

TfrmProveedor::TfrmProveedor(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmProveedor"));
  setWindowTitle(QStringLiteral("Proveedor"));
  setModal(true);

  auto* etiqueta = new QLabel(QStringLiteral("Proveedor:"), this);
  cmbProveedor = new QComboBox(this);
  cmbProveedor->setObjectName(QStringLiteral("cmbProveedor"));
  cmbProveedor->setEditable(true);
  // The box is editable, so NoInsert keeps Enter from adding typed text to the list as if it were
  // a stored supplier.
  cmbProveedor->setInsertPolicy(QComboBox::NoInsert);
  cmbProveedor->setMinimumWidth(360);
  ui::MayusculasAlEditar(cmbProveedor->lineEdit());
  etiqueta->setBuddy(cmbProveedor);

  auto* botones = ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar);
  auto* l = new QVBoxLayout(this);
  l->addWidget(etiqueta);
  l->addWidget(cmbProveedor);
  l->addLayout(botones);

  connect(btnAceptar, &QPushButton::clicked, this,
          [this] { rezFunc::ProtegeAccion([this] { btnAceptarClick(); }, QStringLiteral("Error")); });
  FormCreate();
}

TfrmProveedor::~TfrmProveedor() = default;

void TfrmProveedor::FormCreate() {
  cmbProveedor->clear();
  db::TSql consulta(dm::dmDatos->sqlBase, QStringLiteral("SELECT nombre FROM proveedores ORDER BY nombre"));
  for (db::TZQuery& q = consulta.Abre(); !q.Eof(); q.Next()) cmbProveedor->addItem(rezFunc::Recorta(q.Fields(0).AsString()));
  cmbProveedor->setCurrentIndex(cmbProveedor->count() > 0 ? 0 : -1);
}

void TfrmProveedor::SetData(const TProveedorData& Data) {
  // findText gives -1 when no entry matches, which clears the selection FormCreate made; the list
  // must therefore be filled first.
  cmbProveedor->setCurrentIndex(cmbProveedor->findText(Data.Nombre, Qt::MatchExactly));
}

void TfrmProveedor::btnAceptarClick() {
  // Stored names carry the back quote where a quote was typed.
  QString nombre = cmbProveedor->currentText().trimmed();
  nombre.replace(QLatin1Char('\''), QLatin1Char('`'));
  nombre.replace(QLatin1Char('"'), QLatin1Char('`'));
  // Blank text, or text that CabeEnColumna rejects for 50, skips the query and leaves clave
  // invalid, ending in the same message as an unknown name.
  const QVariant clave =
      rezFunc::CabeEnColumna(nombre, 50) && !nombre.isEmpty()
          ? db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM proveedores WHERE nombre = :nombre ORDER BY clave"))
                .p(QStringLiteral("nombre"), nombre)
                .Escalar()
          : QVariant();
  if (!clave.isValid()) {
    ui::MessageDlg(kProveedorValido, ui::mtError, {ui::mbOK});
    cmbProveedor->setFocus();
    return;
  }
  Nombre = nombre;
  Clave = clave.toInt();
  done(ui::mrOk);
}

void TfrmProveedor::GetData(TProveedorData& Data) const {
  // Until an accept succeeds these are still key 0 and an empty name.
  Data.Clave = Clave;
  Data.Nombre = Nombre;
}

void TfrmProveedor::reject() { done(ui::mrCancel); }

} // namespace Proveedor
