/*
 * Collects a document kind and two typed dates, and checks the dates when the user prints. The
 * constructor builds the controls with default dates, then FormCreate lays the saved settings over
 * them. Meanwhile eventFilter watches the six date edits: a key release goes to Salta, and leaving
 * an edit pads or completes its text. btnImprimirClick fills sFechaIni, sFechaFin and sTipo and
 * has ConvierteFecha judge both dates before Imprime. Closing passes through done, which saves the
 * settings first.
 */
#include "cash_reports/reports/ReportesComprob.h"

#include "cash_reports/reports/ReportesComun.h"
#include "core/Modulos.h"
#include "core/users/Permisos.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GrupoOpciones.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <stdexcept>

namespace ReportesComprob {

namespace {
const QString kSeccion = QStringLiteral("RepComprobantes");

// Empty text does not count as digits, nor does a sign, so -5 fails before toInt could accept it.
bool SoloDigitos(const QString& s) {
  static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
  return digitos.match(s).hasMatch();
}
} // namespace

void Registra(Modulos::TRegistro& registro) { registro.RegistraDialogo<TfrmReportesComprob>(kAccionMenu); }

// Each part may carry spaces but must be all digits. A year of one or two digits gets 2000 added,
// so 5/7/04 is 5 July 2004; a longer one is taken as typed. QDate refuses days that do not exist,
// so 31/02/2024 comes back invalid.
QDate ConvierteFecha(const QString& texto) {
  const QStringList partes = texto.split(QLatin1Char('/'));
  if (partes.size() != 3) return {};
  for (const QString& p : partes)
    if (!SoloDigitos(p.trimmed())) return {};
  int anio = partes[2].trimmed().toInt();
  if (partes[2].trimmed().size() <= 2) anio += 2000;
  return QDate(anio, partes[1].trimmed().toInt(), partes[0].trimmed().toInt());
}

TfrmReportesComprob::TfrmReportesComprob(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmReportesComprob"));
  setWindowTitle(QStringLiteral("Reporte de comprobantes"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  grpFechas = new QGroupBox(QStringLiteral("Rango de fechas"), this);
  grpFechas->setObjectName(QStringLiteral("grpFechas"));
  // Makes one edit and stores it in the given member. The length limit is also what Salta passes
  // on as a full edit, and the event filter brings the edit's keys and focus changes to this
  // dialog.
  auto edit = [this](QLineEdit*& e, const char* nombre, int largo, const char* texto) {
    e = new QLineEdit(QString::fromLatin1(texto), grpFechas);
    e->setObjectName(QLatin1String(nombre));
    e->setMaxLength(largo);
    e->setMaximumWidth(largo == 4 ? 56 : 36);
    e->installEventFilter(this);
  };
  edit(txtDiaIni, "txtDiaIni", 2, "01");
  edit(txtMesIni, "txtMesIni", 2, "07");
  edit(txtAnioIni, "txtAnioIni", 4, "2004");
  edit(txtDiaFin, "txtDiaFin", 2, "31");
  edit(txtMesFin, "txtMesFin", 2, "07");
  edit(txtAnioFin, "txtAnioFin", 4, "2004");
  auto* rejilla = new QGridLayout(grpFechas);
  auto fila = [this, rejilla](int r, const QString& texto, QLineEdit* dia, QLineEdit* mes, QLineEdit* anio) {
    auto* l = new QLabel(texto, grpFechas);
    l->setBuddy(dia);
    rejilla->addWidget(l, r, 0);
    rejilla->addWidget(dia, r, 1);
    rejilla->addWidget(new QLabel(QStringLiteral("/"), grpFechas), r, 2);
    rejilla->addWidget(mes, r, 3);
    rejilla->addWidget(new QLabel(QStringLiteral("/"), grpFechas), r, 4);
    rejilla->addWidget(anio, r, 5);
  };
  fila(0, QStringLiteral("Fec&ha de inicio:"), txtDiaIni, txtMesIni, txtAnioIni);
  fila(1, QStringLiteral("Fecha de fi&n:"), txtDiaFin, txtMesFin, txtAnioFin);
  rejilla->setColumnStretch(6, 1);

  grpImpresion = new QGroupBox(QStringLiteral("Impresión"), this);
  grpImpresion->setObjectName(QStringLiteral("grpImpresion"));
  chkPreliminar = new QCheckBox(QStringLiteral("&Previsualizar"), grpImpresion);
  chkPreliminar->setObjectName(QStringLiteral("chkPreliminar"));
  chkCancelados = new QCheckBox(QStringLiteral("I&ncluir comprobantes cancelados"), grpImpresion);
  chkCancelados->setObjectName(QStringLiteral("chkCancelados"));
  connect(chkPreliminar, &QCheckBox::clicked, this, [this] { chkPreliminarClick(); });
  auto* impresion = new QVBoxLayout(grpImpresion);
  impresion->addWidget(chkPreliminar);
  impresion->addWidget(chkCancelados);

  // Order and captions both carry meaning: FormClose stores the button index as Tipo, and
  // btnImprimirClick takes the letter after the ampersand as the document kind. Reordering changes
  // what a saved index selects, and moving an ampersand changes sTipo.
  rgpComprobante = ui::CreaGrupoOpciones(
      this,
      ui::TGrupoOpciones(QStringLiteral("rgpComprobante"), QStringLiteral("Comprobante"),
                         {QStringLiteral("&Ajustes"), QStringLiteral("&Devoluciones"), QStringLiteral("&Facturas"),
                          QStringLiteral("&Notas"), QStringLiteral("&Pedidos"), QStringLiteral("&Tickets")}),
      grpComprobante);
  grpComprobante->button(0)->setChecked(true);

  btnImprimir = ui::Boton(this, QStringLiteral("Imprimir"), QStringLiteral("btnImprimir"));
  btnCancelar = ui::Boton(this, QStringLiteral("Cancelar"), QStringLiteral("btnCancelar"));
  btnImprimir->setDefault(true);
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });

  auto* izquierda = new QVBoxLayout;
  izquierda->addWidget(grpFechas);
  izquierda->addWidget(grpImpresion);
  izquierda->addStretch(1);
  auto* cuerpo = new QHBoxLayout;
  cuerpo->addLayout(izquierda, 1);
  cuerpo->addWidget(rgpComprobante);
  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  botones->addWidget(btnImprimir);
  botones->addWidget(btnCancelar);
  auto* raiz = new QVBoxLayout(this);
  raiz->addLayout(cuerpo, 1);
  raiz->addLayout(botones);

  QWidget::setTabOrder(txtDiaIni, txtMesIni);
  QWidget::setTabOrder(txtMesIni, txtAnioIni);
  QWidget::setTabOrder(txtAnioIni, txtDiaFin);
  QWidget::setTabOrder(txtDiaFin, txtMesFin);
  QWidget::setTabOrder(txtMesFin, txtAnioFin);
  QWidget::setTabOrder(txtAnioFin, chkPreliminar);
  txtDiaIni->setFocus();

  FormCreate();
}

int TfrmReportesComprob::ShowModal() { return ui::ExecModal(*this); }

int TfrmReportesComprob::Comprobante() const { return grpComprobante->checkedId(); }

// A missing date key leaves the constructor's dates in place, 01/07/2004 to 31/07/2004. For
// Cancelados only an exact S ticks the box.
void TfrmReportesComprob::FormCreate() {
  ReportesComun::RestauraVentana(this, kSeccion, grpComprobante);
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  chkCancelados->setChecked(ini.ReadString(kSeccion, QStringLiteral("Cancelados"), QString()) == QLatin1String("S"));
  auto fecha = [&ini](const QString& clave, QLineEdit* dia, QLineEdit* mes, QLineEdit* anio) {
    const QString texto = ini.ReadString(kSeccion, clave, QString());
    if (texto.isEmpty()) return;
    // The text is cut by position, so it must be dd/mm/yyyy: 05/07/2004 gives 05 from 0, 07 from 3
    // and 2004 from 6. The zeros added by txtDiaIniExit keep that shape.
    dia->setText(texto.mid(0, 2));
    mes->setText(texto.mid(3, 2));
    anio->setText(texto.mid(6, 4));
  };
  fecha(QStringLiteral("FechaIni"), txtDiaIni, txtMesIni, txtAnioIni);
  fecha(QStringLiteral("FechaFin"), txtDiaFin, txtMesFin, txtAnioFin);
}

// GuardaVentana catches its own file errors; the writes after it do not, so done calls this inside
// ProtegeAccion.
void TfrmReportesComprob::FormClose() {
  ReportesComun::GuardaVentana(this, kSeccion, Comprobante());
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  ini.WriteString(kSeccion, QStringLiteral("Cancelados"), chkCancelados->isChecked() ? QStringLiteral("S")
                                                                                      : QStringLiteral("N"));
  const QString barra = QStringLiteral("/");
  ini.WriteString(kSeccion, QStringLiteral("FechaIni"),
                  txtDiaIni->text() + barra + txtMesIni->text() + barra + txtAnioIni->text());
  ini.WriteString(kSeccion, QStringLiteral("FechaFin"),
                  txtDiaFin->text() + barra + txtMesFin->text() + barra + txtAnioFin->text());
}

void TfrmReportesComprob::done(int r) {
  rezFunc::ProtegeAccion([this] { FormClose(); });
  QDialog::done(r);
}

void TfrmReportesComprob::Salta(QLineEdit* edit, const QKeyEvent* tecla) {
  Permisos::Salta(edit, tecla, edit->maxLength());
}

// Serves both day and both month edits, not just the one it is named for: 5 becomes 05, and an
// empty edit becomes 00, which ConvierteFecha later refuses.
void TfrmReportesComprob::txtDiaIniExit(QLineEdit* edit) {
  QString texto = edit->text();
  while (texto.size() < edit->maxLength()) texto.prepend(QLatin1Char('0'));
  edit->setText(texto);
}

// One to three digits count from 2000: 4 gives 2004 and 104 gives 2104. Empty text and four
// characters stay as they are until the check on printing. Shorter text that is not all digits
// throws, so both callers run this inside ProtegeAccion.
void TfrmReportesComprob::AnioExit(QLineEdit* edit) {
  const QString texto = edit->text().trimmed();
  edit->setText(texto);
  if (texto.isEmpty() || texto.size() > 3) return;
  if (!SoloDigitos(texto))
    throw std::invalid_argument(QStringLiteral("'%1' no es un valor entero válido").arg(texto).toStdString());
  edit->setText(QString::number(texto.toInt() + 2000));
}

void TfrmReportesComprob::txtAnioIniExit() { rezFunc::ProtegeAccion([this] { AnioExit(txtAnioIni); }); }
void TfrmReportesComprob::txtAnioFinExit() { rezFunc::ProtegeAccion([this] { AnioExit(txtAnioFin); }); }

bool TfrmReportesComprob::eventFilter(QObject* o, QEvent* e) {
  auto* edit = qobject_cast<QLineEdit*>(o);
  // On release the edit already holds the typed character, so Salta sees the new length.
  if (edit && e->type() == QEvent::KeyRelease) {
    Salta(edit, static_cast<QKeyEvent*>(e));
  } else if (edit && e->type() == QEvent::FocusOut) {
    // Leaving the edit for another control of the dialog, not the dialog losing the focus.
    const Qt::FocusReason razon = static_cast<QFocusEvent*>(e)->reason();
    // A context menu or a switch to another window leaves the text half typed: a lone 1 must not
    // turn into 01 then.
    if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason) return QDialog::eventFilter(o, e);
    if (edit == txtAnioIni) txtAnioIniExit();
    else if (edit == txtAnioFin) txtAnioFinExit();
    else txtDiaIniExit(edit);
  }
  return QDialog::eventFilter(o, e);
}

// The two date fields are month first, while the check builds its own day-first text, the order
// ConvierteFecha reads. They are filled before the check, so after a refused date they hold what
// was typed.
void TfrmReportesComprob::btnImprimirClick() {
  const QString barra = QStringLiteral("/");
  sFechaIni = txtMesIni->text() + barra + txtDiaIni->text() + barra + txtAnioIni->text();
  sFechaFin = txtMesFin->text() + barra + txtDiaFin->text() + barra + txtAnioFin->text();
  auto valida = [&](QLineEdit* dia, QLineEdit* mes, QLineEdit* anio) {
    if (ConvierteFecha(dia->text() + barra + mes->text() + barra + anio->text()).isValid()) return true;
    ui::MessageBox(kFechaInvalida, QStringLiteral("Error"), ui::MB_OK);
    dia->setFocus();
    return false;
  };
  // The start goes first and a failure stops here, so one message appears at a time and the focus
  // lands on the day of the refused date.
  if (!valida(txtDiaIni, txtMesIni, txtAnioIni)) return;
  if (!valida(txtDiaFin, txtMesFin, txtAnioFin)) return;
  const QAbstractButton* b = grpComprobante->checkedButton();
  // The caption keeps its ampersand at position 0, so "&Facturas" gives F.
  sTipo = b ? b->text().mid(1, 1) : QString();
  Imprime();
}

void TfrmReportesComprob::btnCancelarClick() { reject(); }

} // namespace ReportesComprob
