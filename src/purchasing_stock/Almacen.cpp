/*
 * Lets the user pick a warehouse by name and turns that name into a key. The constructor builds
 * the widgets and runs FormCreate, which reads the configuration, fills the list and selects the
 * work warehouse. Accepting goes through btnAceptarClick, which looks the text up in the database
 * and sets FALmacen and sAlmacen before closing. Accepting and cancelling both end in done, where
 * the position is saved. ClaveAlmacen makes a similar lookup for callers that need no dialog.
 */
#include "purchasing_stock/Almacen.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Almacen {

namespace {
const QString kSeccion = QStringLiteral("Almacen");
}

QVariant ClaveAlmacen(const QString& Nombre) {
  if (!rezFunc::CabeEnColumna(Nombre, kLargoNombre)) return {};
  const QVariant clave = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :n"))
                             .p(QStringLiteral("n"), Nombre)
                             .Escalar();
  // A null that still carries a type is turned into an invalid QVariant, so callers need only test
  // isValid().
  return clave.isNull() ? QVariant() : clave;
}

TfrmAlmacen::TfrmAlmacen(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmAlmacen"));
  setWindowTitle(QStringLiteral("Seleccione el Almacén."));
  setModal(true);

  auto* etiqueta = new QLabel(QStringLiteral("Almacén:"), this);
  cmbAlmacen = new QComboBox(this);
  cmbAlmacen->setObjectName(QStringLiteral("cmbAlmacen"));
  // The user may type a name as well as choose one; NoInsert keeps typed text from becoming an
  // entry of the list.
  cmbAlmacen->setEditable(true);
  cmbAlmacen->setInsertPolicy(QComboBox::NoInsert);
  cmbAlmacen->setMinimumWidth(300);
  etiqueta->setBuddy(cmbAlmacen);

  auto* botones = ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar);
  auto* l = new QVBoxLayout(this);
  l->addWidget(etiqueta);
  l->addWidget(cmbAlmacen);
  l->addLayout(botones);

  connect(btnAceptar, &QPushButton::clicked, this,
          [this] { rezFunc::ProtegeAccion([this] { btnAceptarClick(); }, QStringLiteral("Error")); });
  // Has to come after the widgets and the layout: FormCreate fills cmbAlmacen, and the check of
  // the stored position goes by the size hint the layout gives.
  FormCreate();
}

TfrmAlmacen::~TfrmAlmacen() = default;

void TfrmAlmacen::RecuperaConfig() {
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  sAlmacenTrabajo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("TIENDA"));
  // RestauraPosicion asks only that both keys exist; here a key with an empty value also counts as
  // no position.
  if (!ini.ReadString(kSeccion, QStringLiteral("Posy"), QString()).isEmpty() &&
      !ini.ReadString(kSeccion, QStringLiteral("Posx"), QString()).isEmpty())
    ui::RestauraPosicion(this, ini, kSeccion);
}

void TfrmAlmacen::FormCreate() {
  // Goes first because it reads sAlmacenTrabajo, the name selected at the end.
  RecuperaConfig();
  cmbAlmacen->clear();
  db::TSql consulta(dm::dmDatos->sqlBase, QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
  for (db::TZQuery& q = consulta.Abre(); !q.Eof(); q.Next()) cmbAlmacen->addItem(rezFunc::Recorta(q.Fields(0).AsString()));
  // When the work warehouse is not in the list, findText gives -1 and nothing is selected.
  cmbAlmacen->setCurrentIndex(cmbAlmacen->count() > 0 ? cmbAlmacen->findText(sAlmacenTrabajo, Qt::MatchExactly) : -1);
}

void TfrmAlmacen::SetAlmacen(const QString& Nombre) {
  cmbAlmacen->setCurrentIndex(cmbAlmacen->findText(Nombre, Qt::MatchExactly));
}

bool TfrmAlmacen::ValidaAlmacen() {
  if (!cmbAlmacen->currentText().trimmed().isEmpty()) return true;
  ui::MessageBox(kSeleccioneAlmacen, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  cmbAlmacen->setFocus();
  return false;
}

void TfrmAlmacen::btnAceptarClick() {
  if (!ValidaAlmacen()) return;
  // The name in capitals, as warehouses are named; a warehouse stored with small letters is
  // found by its name as chosen from the list (or typed so).
  const QString tal = cmbAlmacen->currentText().trimmed();
  bool encontrado = false;
  // Typing "tienda" looks for "TIENDA" first and for "tienda" only if that fails; the first match
  // ends the search. The length is checked for each form, since capitals can be longer than the
  // typed text ("ß" becomes "SS").
  for (const QString& nombre : {tal.toUpper(), tal}) {
    if (encontrado || !rezFunc::CabeEnColumna(nombre, kLargoNombre)) continue;
    db::TSql consulta(dm::dmDatos->sqlBase,
                      QStringLiteral("SELECT clave, nombre FROM almacenes WHERE nombre = :nombre ORDER BY clave"));
    db::TZQuery& q = consulta.p(QStringLiteral("nombre"), nombre).Abre();
    // If several warehouses share the name, the order by clave makes the lowest key win.
    if (!q.Eof()) {
      encontrado = true;
      FALmacen = q.FieldByName(QStringLiteral("clave")).AsInteger();
      sAlmacen = rezFunc::Recorta(q.FieldByName(QStringLiteral("nombre")).AsString());
    }
  }
  // A name that matches no warehouse would hand back key 0, which must never become the
  // warehouse of a purchase line or a report: it is refused like an empty choice.
  if (!encontrado) {
    ui::MessageBox(kSeleccioneAlmacen, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    cmbAlmacen->setFocus();
    return;
  }
  // Reached only after a row was found, so mrOk goes with a key and name that were both set above.
  done(ui::mrOk);
}

void TfrmAlmacen::done(int result) {
  // The position is written before QDialog::done hides the window, and not at all for a dialog
  // that was never shown.
  if (isVisible()) FormClose();
  QDialog::done(result);
}

// Replaces QDialog's version so that Escape and the window's close button give mrCancel, the same
// result code as the rest of the dialogs' ui constants.
void TfrmAlmacen::reject() { done(ui::mrCancel); }

void TfrmAlmacen::FormClose() { ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion); }

} // namespace Almacen
