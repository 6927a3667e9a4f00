#include "sales/screen/dialogs/PuntosPago.h"

#include "core/dm.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "sales/motor/VentaGuardado.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

using money::Currency;

namespace PuntosPago {

namespace {

const QString kCaption = QStringLiteral("Cancelar");
// puntos.idcard: a card number holds at most as much as its column.
constexpr int kLargoTarjeta = 30;

bool EsEnter(QEvent* event)
{
  if (event->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(event)->key();
  return k == Qt::Key_Return || k == Qt::Key_Enter;
}

} // namespace

TfrmPuntosPago::TfrmPuntosPago(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmPuntosPago"));
  setWindowTitle(QStringLiteral("Cambio de puntos"));
  setModal(true);

  txtCardID = new QLineEdit(this);
  txtCardID->setObjectName(QStringLiteral("txtCardID"));
  txtCardID->setMinimumWidth(200);
  txtCardID->setMaxLength(kLargoTarjeta);
  txtPuntosAcum = new ui::TEditImporte(2, this);
  txtPuntosAcum->setObjectName(QStringLiteral("txtPuntosAcum"));
  txtPuntosAcum->setReadOnly(true);
  txtPuntosAcum->setFocusPolicy(Qt::NoFocus);
  txtPuntos = new ui::TEditImporte(2, this);
  txtPuntos->setObjectName(QStringLiteral("txtPuntos"));
  // The arrows never step the points: a cashier pressing them while going about the dialog
  // would exchange points nobody typed.
  txtPuntos->FlechasA(nullptr);
  // Points are taken to the cent, as the fields show them: a third decimal is not typed (it
  // would be exchanged unseen, or rounded up into points nobody typed).
  txtPuntos->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("^[0-9]{0,12}(\\.[0-9]{0,%1})?$").arg(txtPuntos->Decimales())), txtPuntos));

  auto* campos = new QFormLayout;
  campos->addRow(QStringLiteral("Tarjeta ID:"), txtCardID);
  campos->addRow(QStringLiteral("Puntos Acumulados:"), txtPuntosAcum);
  campos->addRow(QStringLiteral("Puntos a Cambiar:"), txtPuntos);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(campos);
  layout->addLayout(ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar));
  // Enter belongs to the fields (search, then accept), never to a default button; on a button
  // the focus reached it presses that button.
  btnAceptar->setDefault(false);
  btnAceptar->setAutoDefault(true);
  btnCancelar->setAutoDefault(true);
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  // Another card text no longer names the card found: its points are not the ones shown.
  connect(txtCardID, &QLineEdit::textEdited, this, [this] {
    CveIDCard = -1;
    Puntos = Currency();
    txtPuntosAcum->SetValor(Currency());
  });
  txtCardID->installEventFilter(this);
  txtPuntos->installEventFilter(this);
  txtCardID->setFocus();
}

TfrmPuntosPago::~TfrmPuntosPago() = default;

bool TfrmPuntosPago::eventFilter(QObject* watched, QEvent* event)
{
  if (EsEnter(event)) {
    if (watched == txtCardID) {
      if (!txtCardID->text().isEmpty()) BuscaTarjeta();
      return true;
    }
    if (watched == txtPuntos) {
      if (!txtCardID->text().isEmpty()) btnAceptarClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmPuntosPago::BuscaTarjeta()
{
  CveIDCard = -1;
  try {
    db::TSql s(dm::dmDatos->sqlBase, VentaGuardado::SqlTarjeta());
    db::TZQuery& q = s.p(QStringLiteral("idcard"), txtCardID->text()).Abre();
    if (q.Eof()) return;
    CveIDCard = q.FieldByName(QStringLiteral("clave")).AsInteger();
    Puntos = q.FieldByName(QStringLiteral("puntos")).AsCurrency();
    txtPuntosAcum->SetValor(Puntos);
    txtPuntos->setFocus();
    txtPuntos->selectAll();
  } catch (const db::EZDatabaseError& e) {
    ui::MessageBox(e.Message(), ui::ApplicationTitle(), ui::MB_OK | ui::MB_ICONERROR);
  }
}

void TfrmPuntosPago::btnAceptarClick()
{
  const Currency puntos = txtPuntos->Valor();
  // The card's points as the field shows them, to its cents (a card accrues to four
  // decimals): what the cashier reads is what may be exchanged, and exchanging all of it
  // takes the whole balance, the fraction the field rounds up included.
  const Currency acumulados = txtPuntosAcum->Valor();
  const Currency mostrados = acumulados.roundTo(txtPuntosAcum->Decimales());
  QString mensaje;
  if (puntos > mostrados)
    mensaje = QStringLiteral("La cantidad de puntos a cambiar no puede ser mayor que la cantidad de puntos acumulados.");
  else if (CveIDCard == -1)
    mensaje = QStringLiteral("Seleccione una tarjeta válida.");
  else if (puntos <= Currency())
    mensaje = QStringLiteral("La cantidad de puntos a cambiar debe ser mayor que cero.");
  if (!mensaje.isEmpty()) {
    ui::MessageBox(mensaje, kCaption, ui::MB_OK);
    // What is typed next replaces what was refused: the card while none is found, else the
    // points.
    QLineEdit* corregir = CveIDCard == -1 ? txtCardID : txtPuntos;
    corregir->setFocus();
    corregir->selectAll();
    return;
  }
  try {
    // The points the card holds now, not those shown: another register may have exchanged
    // them since the search. A register changing them at this moment holds the card's row: the
    // statement waits for it and runs again over what it committed. The balance and its
    // history row are stored together or not at all.
    db::TTransaccion tr(dm::dmDatos->sqlBase);
    const bool cambiadas =
        db::ConEspera([&] {
          return VentaGuardado::CambiaPuntosTarjeta(dm::dmDatos->sqlBase, CveIDCard, std::min(puntos, acumulados));
        });
    tr.Commit();
    if (!cambiadas) {
      const QVariant ahora = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT puntos FROM puntos WHERE clave = :clave"))
                                 .p(QStringLiteral("clave"), CveIDCard)
                                 .Escalar();
      Puntos = ahora.isValid() ? ahora.value<Currency>() : Currency();
      txtPuntosAcum->SetValor(Puntos);
      ui::MessageBox(QStringLiteral("La tarjeta ya no tiene esos puntos: se cambiaron en otra caja. Puntos acumulados "
                                    "ahora: %1. No se cambió ningún punto.")
                         .arg(txtPuntosAcum->text()),
                     kCaption, ui::MB_OK);
      txtPuntos->setFocus();
      txtPuntos->selectAll();
      return;
    }
  } catch (const db::EZDatabaseError& e) {
    ui::MessageBox(e.Message(), ui::ApplicationTitle(), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  done(QDialog::Accepted);
}

} // namespace PuntosPago
