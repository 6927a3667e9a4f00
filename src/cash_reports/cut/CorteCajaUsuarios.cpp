/*
 * Runs the cut of a shift from one window: the cashier types the count of notes and coins,
 * confirms, and the cut is computed, stored and printed without its amounts being shown on screen.
 * The click handler fixes the time window and starts the batch through DoCorteZ, then returns; the
 * batch calls SaveDataCorte when it ends, and that method does the storing and printing. The two
 * halves share the dates, the register and SystemStates, where stDoCorteZ marks a cut in progress
 * and stShowData a result already handled. RecuperaConfig has to run before any of this, as it
 * supplies the register.
 */
#include "cash_reports/cut/CorteCajaUsuarios.h"

#include "cash_reports/cut/ConteoBilletes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace CorteCajaUsuarios {

namespace {
// For the log lines only: the month comes first here, while the window's date label puts the day
// first.
QString Instante(const QDateTime& t) { return ui::FormatDateTime(QStringLiteral("mm/dd/yyyy hh:nn:ss"), t); }
} // namespace

TfrmCorteCajaUsuarios::TfrmCorteCajaUsuarios(QWidget* parent) : QWidget(parent)
{
  auto _ = synlog::TSynLog::Enter(QStringLiteral("procedure TfrmCorteCajaUsuarios.FormCreate(Sender: TObject);"));
  setObjectName(QStringLiteral("frmCorteCajaUsuarios"));
  setWindowTitle(CorteLote::kTituloCorte);

  lblFecha = new QLabel;
  lblFecha->setObjectName(QStringLiteral("lblFecha"));
  lblUsuario = new QLabel;
  lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
  lblCaja = new QLabel;
  lblCaja->setObjectName(QStringLiteral("lblCaja"));
  auto* barra = new QHBoxLayout;
  barra->addWidget(new QLabel(QStringLiteral("Fecha:")));
  barra->addWidget(lblFecha);
  barra->addSpacing(16);
  barra->addWidget(new QLabel(QStringLiteral("Usuario:")));
  barra->addWidget(lblUsuario);
  barra->addSpacing(16);
  barra->addWidget(new QLabel(QStringLiteral("Caja:")));
  barra->addWidget(lblCaja);
  barra->addStretch();

  grpBilletes = new ConteoBilletes::TConteoBilletes(this);
  btnImprimirCorte = new QPushButton(QStringLiteral("Imprimir Corte"));
  btnImprimirCorte->setObjectName(QStringLiteral("btnImprimirCorte"));
  // Enter presses the focused button as Space does.
  btnImprimirCorte->setAutoDefault(true);

  auto* cuerpo = new QHBoxLayout;
  auto* columna = new QVBoxLayout;
  columna->addWidget(grpBilletes);
  columna->addWidget(btnImprimirCorte, 0, Qt::AlignRight);
  columna->addStretch();
  cuerpo->addLayout(columna);
  cuerpo->addStretch();
  auto* raiz = new QVBoxLayout(this);
  raiz->addLayout(barra);
  raiz->addLayout(cuerpo, 1);
  // After the last box of the count (the dollars), the button.
  setTabOrder(grpBilletes->txtDolares, btnImprimirCorte);

  SystemStates.clear();
  // Fills iCaja and EnableCajon, which the drawer step below reads, so it cannot move after it.
  RecuperaConfig();
  CajaDefault = iCaja;
  // The cashier counts the drawer's contents, so it opens with the window.
  if (EnableCajon && iCaja == CajaDefault)
    rezFunc::ProtegeAccion([] { rezFunc::AbreCajonDinero(); });
  Lote = new CorteLote::TLoteCorte(this);

  connect(btnImprimirCorte, &QPushButton::clicked, this, &TfrmCorteCajaUsuarios::btnImprimirCorteClick);
}

// The batch's completion callback captures this window, so the batch is let go before the window's
// members are destroyed.
TfrmCorteCajaUsuarios::~TfrmCorteCajaUsuarios() { Lote->Abandona(); }

void TfrmCorteCajaUsuarios::RecuperaConfig()
{
  auto _ = synlog::TSynLog::Enter(QStringLiteral("procedure TfrmCorteCajaUsuarios.RecuperaConfig;"));
  const auto config = CorteLote::LeeConfig(this);
  iCaja = config.Caja;
  CajaNoValida = config.CajaNoValida;
  EnableCajon = config.EnableCajon;
}

// The labels are filled on each show, not once in the constructor, so a window shown again carries
// the current date and user name.
void TfrmCorteCajaUsuarios::showEvent(QShowEvent* event)
{
  lblFecha->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), CorteLote::AhoraPantalla()));
  lblUsuario->setText(rezConsts::sNombreUsuarioActual);
  lblCaja->setText(QString::number(iCaja));
  QWidget::showEvent(event);
}

bool TfrmCorteCajaUsuarios::CloseQuery()
{
  if (!Ocupado())
    return true;
  ui::MessageBox(QStringLiteral("Espere a que termine el cálculo del corte."), CorteLote::kTituloCorte,
                 ui::MB_OK | ui::MB_ICONINFORMATION);
  return false;
}

// Refuses without a message, unlike CloseQuery, which tells the cashier to wait. It covers a close
// that reaches the widget directly.
void TfrmCorteCajaUsuarios::closeEvent(QCloseEvent* event)
{
  if (Ocupado()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TfrmCorteCajaUsuarios::CodigoFoco()
{
  if (grpBilletes->txt1000->isEnabled())
    grpBilletes->txt1000->setFocus();
}

// Either Enter key moves from one count box to the next, as Tab does. QLineEdit leaves the key
// unaccepted, so it arrives here; from the dollars box the tab order leads to the print button.
void TfrmCorteCajaUsuarios::keyPressEvent(QKeyEvent* event)
{
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      qobject_cast<QLineEdit*>(focusWidget())) {
    focusNextChild();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfrmCorteCajaUsuarios::btnImprimirCorteClick()
{
  auto _ = synlog::TSynLog::Enter(QStringLiteral("procedure TfrmCorteCajaUsuarios.btnImprimirCorteClick(Sender: TObject);"));
  if (Ocupado())
    return;
  // Set before the question is asked, because the message box runs its own event loop and the
  // window must already count as busy. Removing stShowData lets SaveDataCorte act again: left over
  // from an earlier cut, it would make that method return at once.
  SystemStates.insert(stDoCorteZ);
  SystemStates.remove(stSendingMessage);
  SystemStates.remove(stShowValues);
  SystemStates.remove(stShowData);
  bool iniciado = false;
  rezFunc::ProtegeAccion([&] {
    if (ui::MessageBox(QStringLiteral("Seguro que desea Imprimir el corte del turno?"),
                       QStringLiteral("Impresión de corte"), ui::MB_YESNO) != ui::IDYES)
      return;
    // The shift's cut is this workstation's register: one that names none is not cut as every
    // register.
    if (!CajaNoValida.isEmpty())
      throw std::runtime_error(CajaNoValida.toStdString());
    synlog::Log(synlog::sllInfo, QStringLiteral("Obtenemos la hora del ultimo corte z"));
    // The new cut starts where the register's last one ended, so successive cuts join: if the last
    // ended at 14:00, this one runs from 14:00 to the end FinCorteNuevo gives.
    dtFechaInicial = CorteRegistros::FinUltimoCorte(dm::dmDatos->sqlBase, iCaja);
    synlog::Log(synlog::sllInfo, QStringLiteral("la fecha del Ultimo Corte es:") + Instante(dtFechaInicial));
    dtFechaFinal = CorteLote::FinCorteNuevo(dm::dmDatos->sqlBase, iCaja);
    synlog::Log(synlog::sllInfo, QStringLiteral("la fecha Final que se usará para este corte es:") + Instante(dtFechaFinal));
    synlog::Log(synlog::sllInfo,
                QStringLiteral("la fecha Inicial que se usará para este corte es:") + Instante(dtFechaInicial));
    synlog::Log(synlog::sllInfo, QStringLiteral("Mandamos llamar la funcion DoCorteZ"));
    iniciado = true;
    DoCorteZ(dtFechaInicial, dtFechaFinal);
  });
  // A "No" or an invalid register leaves iniciado false, and no batch will come to clear the flag,
  // so it is cleared here. Once the batch is being started, the flag is left to SaveDataCorte.
  if (!iniciado)
    SystemStates.remove(stDoCorteZ);
}

// SaveDataCorte stores and prints dtFechaInicial and dtFechaFinal, not these parameters, so a
// caller must pass the values held in those fields or the amounts would belong to another window.
void TfrmCorteCajaUsuarios::DoCorteZ(const QDateTime& FechaInicial, const QDateTime& FechaFinal)
{
  auto _ = synlog::TSynLog::Enter(
      QStringLiteral("procedure TfrmCorteCajaUsuarios.DoCorteZ(FechaInicial, FechaFinal: TDateTime);"));
  Lote->Inicia(FechaInicial, FechaFinal, iCaja, {}, [this] { SaveDataCorte(); });
  QCoreApplication::processEvents();
}

void TfrmCorteCajaUsuarios::SaveDataCorte()
{
  auto _ = synlog::TSynLog::Enter(QStringLiteral("procedure TfrmCorteCajaUsuarios.SaveDataCorte;"));
  // One batch is stored once: a second call finds stShowData set and leaves before GuardaCorte.
  if (SystemStates.contains(stShowData))
    return;
  SystemStates.insert(stShowData);
  // One failed item is enough to drop the whole cut. Nothing is stored or printed and the count
  // stays in its boxes, so the cashier can press the button again without retyping it.
  if (!Lote->Fallidos.isEmpty()) {
    SystemStates.remove(stDoCorteZ);
    ui::MessageBox(CorteLote::MensajeFallidos(Lote->Fallidos, true), CorteLote::kTituloCorte,
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // The same figures as the end-of-day cut shows for this window, card cash-outs included:
  // the next cut starts after this one, so what this one leaves out is never counted.
  Montos = CorteRegistros::TMontosCorte::DeResultados(Lote->Resultados);
  // Storing comes before clearing and printing. Both handlers return, so a cut that was not stored
  // is never printed and the typed count is kept. Handlers are tried in order, so the one for a
  // withdrawn authorization stands before the general one.
  try {
    CorteRegistros::GuardaCorte(dm::dmDatos->sqlBase, dtFechaInicial, dtFechaFinal, rezConsts::iUsuarioActual, iCaja,
                                rezConsts::iUsuarioActual, Montos, grpBilletes->Conteo(),
                                AutorizacionApertura ? &*AutorizacionApertura : nullptr);
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    SystemStates.remove(stDoCorteZ);
    ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" El corte no se guardó."), CorteLote::kTituloCorte,
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  } catch (const std::exception& e) {
    SystemStates.remove(stDoCorteZ);
    rezFunc::MuestraErrorAplicacion(e, CorteLote::kTituloCorte);
    return;
  }
  // The count belongs to the cut just stored; the next shift starts from an empty one.
  grpBilletes->Limpia();
  // Printing uses the amounts and the batch's dollar total, not the count, so the boxes can
  // already be empty. The busy flag goes only after this call, which keeps a new cut from
  // replacing Montos or the dates meanwhile.
  CorteLote::ImprimeCorte(dtFechaInicial, dtFechaFinal, rezConsts::sNombreUsuarioActual, Montos,
                          Lote->Resultados[CorteItems::icDolares].Total, false, iCaja);
  SystemStates.remove(stDoCorteZ);
  CorteLote::AvisaRecargasSinPago(Lote->Resultados);
}

} // namespace CorteCajaUsuarios
