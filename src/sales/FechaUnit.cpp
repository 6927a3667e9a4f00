#include "sales/FechaUnit.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace FechaUnit {

namespace {

const QString kSeccion = QStringLiteral("Fecha");
// Room the title bar takes besides the caption: icon and close button.
constexpr int kBotonesTitulo = 90;

// A register number as the sales rows store it, a whole number of at least 1, or 0: every
// register (the cash cut of every box).
bool EsCaja(const QString& texto) {
  bool ok = false;
  const int n = texto.toInt(&ok);
  return ok && n >= 0 && !texto.startsWith(QLatin1Char('+'));
}

} // namespace

TfrmFecha::TfrmFecha(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmFecha"));
  setModal(true);

  grpFecha = new QGroupBox(QStringLiteral("Fecha y Caja"), this);
  grpFecha->setObjectName(QStringLiteral("grpFecha"));
  lblFecha = new QLabel(QStringLiteral("Fecha:"), grpFecha);
  lblFecha->setObjectName(QStringLiteral("lblFecha"));
  dtInicio = new QDateEdit(grpFecha);
  dtInicio->setObjectName(QStringLiteral("dtInicio"));
  dtInicio->setCalendarPopup(true);
  dtInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  lblFecha->setBuddy(dtInicio);
  lblCaja = new QLabel(QStringLiteral("Caja:"), grpFecha);
  lblCaja->setObjectName(QStringLiteral("lblCaja"));
  cmbCajas = new QComboBox(grpFecha);
  cmbCajas->setObjectName(QStringLiteral("cmbCajas"));
  cmbCajas->setEditable(true);
  // Typing a number picks it; it never becomes a new entry of the day's list.
  cmbCajas->setInsertPolicy(QComboBox::NoInsert);
  // The register typed is the one taken: "1" is never completed into "12" of the list.
  cmbCajas->setCompleter(nullptr);
  cmbCajas->setMinimumContentsLength(8);
  cmbCajas->setEditText(QStringLiteral("1"));
  lblCaja->setBuddy(cmbCajas);

  auto* rejilla = new QGridLayout(grpFecha);
  rejilla->addWidget(lblFecha, 0, 0);
  rejilla->addWidget(dtInicio, 0, 1);
  rejilla->addWidget(lblCaja, 1, 0);
  rejilla->addWidget(cmbCajas, 1, 1);
  rejilla->setColumnStretch(1, 1);

  auto* botones = ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grpFecha);
  layout->addLayout(botones);
  // The window takes the height of what it shows, as each type hides a row.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });

  FormCreate();
}

TfrmFecha::~TfrmFecha() = default;

int TfrmFecha::ShowModal() { return ui::ExecModal(*this); }

void TfrmFecha::FormCreate() {
  RecuperaConfig();
  // Only the stored type: the window already shows both rows.
  FDialogType = dtDateBox;
  dtInicio->setDate(QDate::currentDate());
  CargaCajas();
}

void TfrmFecha::RecuperaConfig() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  ui::RestauraPosicion(this, f, kSeccion);
  iCaja = f.ReadInteger(QStringLiteral("Config"), QStringLiteral("Caja"), iCaja);
}

// The registers that sold on the picker's date (today, at creation).
void TfrmFecha::CargaCajas() {
  db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("SELECT caja\n"
                                                    "FROM ventas\n"
                                                    "WHERE fecha = :fecha\n"
                                                    "GROUP BY caja"));
  sql.p(QStringLiteral("fecha"), dtInicio->date());
  db::TZQuery& q = sql.Abre();
  if (!q.Eof()) {
    // Emptying the list empties its text too; a day without sales keeps the "1" offered.
    cmbCajas->clear();
    for (; !q.Eof(); q.Next())
      if (!q.Fields(0).IsNull()) cmbCajas->addItem(QString::number(q.Fields(0).AsInteger()));
  }
  q.Close();
  if (cmbCajas->count() > 0) {
    // This workstation's register when it sold that day; otherwise nothing, with an empty text.
    cmbCajas->setCurrentIndex(cmbCajas->findText(QString::number(iCaja), Qt::MatchExactly));
    if (cmbCajas->currentIndex() < 0) cmbCajas->setEditText(QString());
  }
}

void TfrmFecha::SetCaptionGroup(const QString& Caption) { grpFecha->setTitle(Caption); }

void TfrmFecha::SetDialogType(TDialogType Value) {
  FDialogType = Value;
  Acomoda();
}

void TfrmFecha::Acomoda() {
  const bool fecha = FDialogType != dtOnlyBox;
  const bool caja = FDialogType != dtOnlyDate;
  switch (FDialogType) {
  case dtDateBox: grpFecha->setTitle(QStringLiteral("Fecha y Caja")); break;
  case dtOnlyDate: grpFecha->setTitle(QStringLiteral("Fecha")); break;
  case dtOnlyBox: grpFecha->setTitle(QStringLiteral("Caja")); break;
  }
  // A hidden row takes no room: the register row moves to the top when it is alone.
  lblFecha->setVisible(fecha);
  dtInicio->setVisible(fecha);
  lblCaja->setVisible(caja);
  cmbCajas->setVisible(caja);
}

QString TfrmFecha::GetCaja() const { return cmbCajas->currentText(); }

void TfrmFecha::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmFecha::FormShow() {
  setWindowTitle(sTitulo);
  // The window is as narrow as its rows allow; wide enough, too, for its caption and the
  // title bar's buttons.
  grpFecha->setMinimumWidth(fontMetrics().horizontalAdvance(sTitulo) + kBotonesTitulo);
  if (FDialogType == dtOnlyBox) cmbCajas->setFocus();
  else dtInicio->setFocus();
}

void TfrmFecha::btnAceptarClick() {
  if (FDialogType != dtOnlyDate) {
    // The caller turns the text into a register number: an empty or wrong text is asked
    // again here rather than becoming register 0 there.
    const QString caja = rezFunc::Recorta(cmbCajas->currentText());
    if (!EsCaja(caja)) {
      ui::MessageDlg(QStringLiteral("Indique el número de caja."), ui::mtWarning, ui::mbOK);
      cmbCajas->setFocus();
      cmbCajas->lineEdit()->selectAll();
      return;
    }
    cmbCajas->setEditText(caja);
  }
  dteFecha = dtInicio->date();
  done(ui::mrOk);
}

void TfrmFecha::reject() { done(ui::mrCancel); }

void TfrmFecha::done(int result) {
  if (isVisible()) FormClose();
  QDialog::done(result);
}

void TfrmFecha::FormClose() { ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion); }

} // namespace FechaUnit
