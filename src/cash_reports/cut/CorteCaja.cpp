/*
 * Runs the cash-cut window: it computes a new cut or recomputes a stored one, shows its amounts
 * and detail lists, and prints the selected cut. Both ways set the box, the time window and
 * TipoCorte, then meet in DoCorteZ, which starts the batch; ShowCorteValues receives the results
 * and either stores the new cut or loads the saved count. SystemStates marks the stage reached,
 * and Ocupado is asked before computing, printing or closing. The count boxes serve two owners:
 * FConteoPropio keeps the cashier's own count while FConteoMostrado says that a stored cut's is on
 * show.
 */
#include "cash_reports/cut/CorteCaja.h"

#include "cash_reports/cut/ConteoBilletes.h"
#include "cash_reports/cut/CorteCajaTypes.h"
#include "cash_reports/cut/CorteCajaUsuarios.h"
#include "cash_reports/CteThreadUnit.h"
#include "core/users/Autoriza.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"
#include "sales/FechaUnit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace CorteCaja {

using CorteCajaTypes::TextoImporte;
using money::Currency;

namespace {

// Adds one titled amount row to a group and returns its label. The minimum width is measured for $
// 99,999,999.99, so the column does not shift when figures up to that length replace the initial
// $0.0.
QLabel* Importe(QFormLayout* forma, const QString& titulo, const char* nombre)
{
  auto* l = new QLabel(QStringLiteral("$0.0"));
  l->setObjectName(QLatin1String(nombre));
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("$ 99,999,999.99")));
  forma->addRow(titulo, l);
  return l;
}

// Makes a read-only flat list in which one whole row is selected at a time; lstCortesChange
// depends on that when it takes the first selected row as the cut. Uniform row heights spare Qt
// from measuring each row.
QTreeView* Lista(QWidget* dueno, CorteCajaTypes::TListaDetalle* modelo, const char* nombre)
{
  auto* v = new QTreeView(dueno);
  v->setObjectName(QLatin1String(nombre));
  v->setModel(modelo);
  v->setRootIsDecorated(false);
  v->setUniformRowHeights(true);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  v->header()->setStretchLastSection(true);
  return v;
}

QGroupBox* Grupo(const QString& titulo, QWidget* contenido)
{
  auto* g = new QGroupBox(titulo);
  auto* l = new QVBoxLayout(g);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(contenido);
  return g;
}

// Clears the flags of a batch that did not start, whatever way the command left.
struct TRegresaAReposo {
  TSystemCorteCajaEstates& estados;
  // Set to true when the batch is about to start; from then on ShowCorteValues is the one that
  // removes stDoCorteZ.
  bool iniciado = false;
  ~TRegresaAReposo()
  {
    if (!iniciado)
      estados.remove(stDoCorteZ);
  }
};

} // namespace

// Builds the widgets first, then reads the configuration, sets the day and loads its cuts, and
// connects the signals last. With that order setDate and the first LoadCortes do not run
// dtInicioChange or lstCortesChange on a half-built window.
TfrmCorteCaja::TfrmCorteCaja(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("frmCorteCaja"));
  setWindowTitle(kCaption);

  btnDoCorteZ = new QPushButton(QStringLiteral("Hacer Corte"));
  btnDoCorteZ->setObjectName(QStringLiteral("btnDoCorteZ"));
  btnPrintCorte = new QPushButton(QStringLiteral("Imprimir corte"));
  btnPrintCorte->setObjectName(QStringLiteral("btnPrintCorte"));
  SpTBXButton1 = new QPushButton(QStringLiteral("Previsualizar corte"));
  SpTBXButton1->setObjectName(QStringLiteral("SpTBXButton1"));
  auto* barra = new QHBoxLayout;
  // Enter presses a focused button as Space does.
  for (QPushButton* b : {btnDoCorteZ, btnPrintCorte, SpTBXButton1})
    b->setAutoDefault(true);
  barra->addWidget(btnDoCorteZ);
  barra->addWidget(btnPrintCorte);
  barra->addWidget(SpTBXButton1);
  barra->addStretch();

  // Amounts.
  auto* grpEntradas = new QGroupBox(QStringLiteral("Entradas de Efectivo:"));
  auto* fEntradas = new QFormLayout(grpEntradas);
  lblCantidadInicial = Importe(fEntradas, QStringLiteral("Dinero inicial en caja:"), "lblCantidadInicial");
  lblCantidadAdicional = Importe(fEntradas, QStringLiteral("Dinero adicional en caja:"), "lblCantidadAdicional");
  lblAbonosTarjeta = Importe(fEntradas, QStringLiteral("Abonos con Tarjeta:"), "lblAbonosTarjeta");
  lblAbonoClientes = Importe(fEntradas, QStringLiteral("Abono en Efectivo:"), "lblAbonoClientes");
  lblAnticiposEfectivo = Importe(fEntradas, QStringLiteral("Anticipos de Clientes:"), "lblAnticiposEfectivo");
  lblAbonoApartadosTarjetaClientes =
      Importe(fEntradas, QStringLiteral("Abonos Apartados (Tarjeta):"), "lblAbonoApartadosTarjetaClientes");
  lblAbonoApartadosEfectivoClientes =
      Importe(fEntradas, QStringLiteral("Abonos Apartados (Efectivo):"), "lblAbonoApartadosEfectivoClientes");
  lblRecargaTarjeta = Importe(fEntradas, QStringLiteral("Recargas y Serv. (Tarjeta):"), "lblRecargaTarjeta");
  lblRecargaEfectivo = Importe(fEntradas, QStringLiteral("Recargas y Serv. (Efectivo):"), "lblRecargaEfectivo");
  lblTotalEntradas = Importe(fEntradas, QStringLiteral("Total:"), "lblTotalEntradas");

  auto* grpSalidas = new QGroupBox(QStringLiteral("Salidas de Efectivo:"));
  auto* fSalidas = new QFormLayout(grpSalidas);
  lblDevoluciones = Importe(fSalidas, QStringLiteral("Devoluciones:"), "lblDevoluciones");
  lblRetirosEfectivo = Importe(fSalidas, QStringLiteral("Retiros de efectivo de caja:"), "lblRetirosEfectivo");
  lblPagosProveedores = Importe(fSalidas, QStringLiteral("Pago a proveedores:"), "lblPagosProveedores");
  lblPagosGastos = Importe(fSalidas, QStringLiteral("Gastos:"), "lblPagosGastos");
  lblRetirosEfectivoTarjeta = Importe(fSalidas, QStringLiteral("Retiros con Tarjeta:"), "lblRetirosEfectivoTarjeta");
  lblTotalSalidas = Importe(fSalidas, QStringLiteral("Total:"), "lblTotalSalidas");

  auto* grpCaja = new QGroupBox(QStringLiteral("Dinero en Caja:"));
  auto* fCaja = new QFormLayout(grpCaja);
  lblEntradas = Importe(fCaja, QStringLiteral("Entradas de efectivo ( + ):"), "lblEntradas");
  lblVentasTarjeta = Importe(fCaja, QStringLiteral("Ventas con Tarjeta ( + ):"), "lblVentasTarjeta");
  lblPagosVales = Importe(fCaja, QStringLiteral("Ventas con Vales ( + ):"), "lblPagosVales");
  lblEfectivoVentas = Importe(fCaja, QStringLiteral("Ventas Totales ( + ):"), "lblEfectivoVentas");
  lblSalidas = Importe(fCaja, QStringLiteral("Salidas de efectivo ( - ):"), "lblSalidas");
  lblDolares = Importe(fCaja, QStringLiteral("Dolares Recibidos (inf.):"), "lblDolares");
  lblTotalEnCaja = Importe(fCaja, QStringLiteral("Total:"), "lblTotalEnCaja");

  auto* columnaImportes = new QVBoxLayout;
  columnaImportes->addWidget(grpEntradas);
  columnaImportes->addWidget(grpSalidas);
  columnaImportes->addWidget(grpCaja);
  columnaImportes->addStretch();

  // Detail lists.
  using CorteCajaTypes::TListaDetalle;
  // The first six models are filled by the batch, through the pointers DoCorteZ hands over;
  // mdlCortes is filled by LoadCortes from the stored cuts and is the list the user picks from.
  mdlClientes = new TListaDetalle(CorteCajaTypes::tlClientes, this);
  mdlProveedores = new TListaDetalle(CorteCajaTypes::tlProveedores, this);
  mdlRetiros = new TListaDetalle(CorteCajaTypes::tlRetiros, this);
  mdlAbonosApartados = new TListaDetalle(CorteCajaTypes::tlAbonosApartados, this);
  mdlGastos = new TListaDetalle(CorteCajaTypes::tlGastos, this);
  mdlRetirosTarjeta = new TListaDetalle(CorteCajaTypes::tlRetirosTarjeta, this);
  mdlCortes = new TListaDetalle(CorteCajaTypes::tlCortes, this);
  lstClientes = Lista(this, mdlClientes, "lstClientes");
  lstProveedores = Lista(this, mdlProveedores, "lstProveedores");
  lstRetiros = Lista(this, mdlRetiros, "lstRetiros");
  lstAbonosApartados = Lista(this, mdlAbonosApartados, "lstAbonosApartados");
  lstGastos = Lista(this, mdlGastos, "lstGastos");
  lstRetirosTarjeta = Lista(this, mdlRetirosTarjeta, "lstRetirosTarjeta");
  lstCortes = Lista(this, mdlCortes, "lstCortes");
  auto* rejilla = new QGridLayout;
  rejilla->addWidget(Grupo(QStringLiteral("Detalle de Abono de Clientes"), lstClientes), 0, 0);
  rejilla->addWidget(Grupo(QStringLiteral("Detalle de Pago a Proveedores"), lstProveedores), 0, 1);
  rejilla->addWidget(Grupo(QStringLiteral("Detalle de Retiros de Efectivo"), lstRetiros), 1, 0);
  rejilla->addWidget(Grupo(QStringLiteral("Detalle de Abonos de Apartados"), lstAbonosApartados), 1, 1);
  rejilla->addWidget(Grupo(QStringLiteral("Detalle de Gastos"), lstGastos), 2, 0);
  rejilla->addWidget(Grupo(QStringLiteral("Detalle de Retiros con Tarjeta"), lstRetirosTarjeta), 2, 1);

  // Count and stored cuts.
  grpBilletes = new ConteoBilletes::TConteoBilletes(this);
  txtDiferencia = new QLineEdit(QStringLiteral("0.00"));
  txtDiferencia->setObjectName(QStringLiteral("txtDiferencia"));
  txtDiferencia->setReadOnly(true);
  txtDiferencia->setFocusPolicy(Qt::NoFocus);
  txtDiferencia->setAlignment(Qt::AlignRight);
  grpBilletes->Forma->addRow(QStringLiteral("Diferencia:"), txtDiferencia);
  lblUsuario = new QLabel;
  lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
  grpBilletes->Forma->addRow(QStringLiteral("Usuario:"), lblUsuario);

  auto* grpCortes = new QGroupBox(QStringLiteral("Cortes del Día:"));
  auto* lCortes = new QVBoxLayout(grpCortes);
  auto* barraFecha = new QHBoxLayout;
  dtInicio = new QDateEdit;
  dtInicio->setObjectName(QStringLiteral("dtInicio"));
  dtInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  dtInicio->setCalendarPopup(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnCancelar->setAutoDefault(true);
  barraFecha->addWidget(new QLabel(QStringLiteral("Fecha:")));
  barraFecha->addWidget(dtInicio);
  barraFecha->addWidget(btnCancelar);
  barraFecha->addStretch();
  lCortes->addLayout(barraFecha);
  lCortes->addWidget(lstCortes);

  auto* columnaDerecha = new QVBoxLayout;
  columnaDerecha->addWidget(grpBilletes);
  columnaDerecha->addWidget(grpCortes, 1);

  auto* cuerpo = new QHBoxLayout;
  cuerpo->addLayout(columnaImportes);
  cuerpo->addLayout(rejilla, 1);
  cuerpo->addLayout(columnaDerecha);
  auto* raiz = new QVBoxLayout(this);
  raiz->addLayout(barra);
  raiz->addLayout(cuerpo, 1);

  // FormCreate.
  RecuperaConfig();
  iUsuario = rezConsts::iUsuarioActual;
  Lote = new CorteLote::TLoteCorte(this);
  dtInicio->setDate(CorteLote::AhoraPantalla().date());
  TipoCorte = tkParcial;
  SystemStates.clear();
  LoadCortes();

  connect(btnDoCorteZ, &QPushButton::clicked, this, &TfrmCorteCaja::btnDoCorteZClick);
  connect(btnPrintCorte, &QPushButton::clicked, this, [this] { btnPrintCorteClick(false); });
  connect(SpTBXButton1, &QPushButton::clicked, this, [this] { btnPrintCorteClick(true); });
  connect(btnCancelar, &QPushButton::clicked, this, &TfrmCorteCaja::btnCancelarClick);
  connect(dtInicio, &QDateEdit::dateChanged, this, &TfrmCorteCaja::dtInicioChange);
  // The selection model connected here is the one setModel created in Lista; giving lstCortes
  // another model would create a new one and leave this connection behind.
  connect(lstCortes->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection&, const QItemSelection& anterior) {
            // One computation at a time: a cut chosen while one runs is not taken, and the mark
            // goes back to the cut whose figures are coming (none during a new cut), so the
            // marked row is always the one shown and printed.
            if (Ocupado()) {
              QItemSelectionModel* seleccion = lstCortes->selectionModel();
              // Without the blocker, putting the old selection back would raise selectionChanged
              // again and re-enter this handler.
              const QSignalBlocker sin(seleccion);
              seleccion->select(anterior, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
              if (!anterior.isEmpty())
                seleccion->setCurrentIndex(anterior.indexes().first(), QItemSelectionModel::NoUpdate);
              lstCortes->viewport()->update();
            }
            lstCortesChange();
          });
  // What the cashier types is the cashier's count again.
  for (int i = 1; i <= ConteoBilletes::TConteoBilletes::kCajas; ++i) {
    // Qt calls the filter installed last first. This one comes after the one the count group
    // installed on its boxes, so a stored count is swapped out before the group handles the key.
    grpBilletes->Caja(i)->installEventFilter(this);
    // textEdited comes from the user's edits and not from setText, so filling the boxes with
    // SetConteo leaves FConteoMostrado as it was.
    connect(grpBilletes->Caja(i), &QLineEdit::textEdited, this, [this] { FConteoMostrado = false; });
  }
}

// Brings the cashier's own count back as soon as an editing key reaches a box that shows a stored
// cut's count. Example: the $500 box shows 7 from the stored cut and the cashier had 3; pressing 5
// first restores the boxes and selects the 3, and then the key replaces it, leaving 5.
bool TfrmCorteCaja::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && FConteoMostrado) {
    auto* caja = qobject_cast<QLineEdit*>(watched);
    const auto* k = static_cast<QKeyEvent*>(event);
    // Enter and Tab carry control characters and the arrows carry no text, so moving between boxes
    // does not count as editing and the stored count stays on show.
    const bool edita = !k->text().isEmpty() && k->text().at(0).isPrint();
    if (caja && (edita || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)) {
      // A stored cut's count is on show: the key edits the cashier's own count, which takes
      // the boxes back; the key replaces what the box it lands in holds.
      grpBilletes->SetConteo(FConteoPropio);
      FConteoMostrado = false;
      caja->selectAll();
    }
  }
  return QWidget::eventFilter(watched, event);
}

TfrmCorteCaja::~TfrmCorteCaja()
{
  // The running items write into this window's results and lists.
  Lote->Abandona();
}

// Supplies the starting box and whether the drawer opens after a cut. iCaja is only a starting
// value: a new cut and a chosen stored cut both overwrite it.
void TfrmCorteCaja::RecuperaConfig()
{
  const auto config = CorteLote::LeeConfig(this);
  iCaja = config.Caja;
  EnableCajon = config.EnableCajon;
}

bool TfrmCorteCaja::CloseQuery()
{
  if (!Ocupado())
    return true;
  ui::MessageBox(kEsperaCorte, kCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
  return false;
}

void TfrmCorteCaja::CodigoFoco()
{
  if (grpBilletes->txt1000->isEnabled())
    grpBilletes->txt1000->setFocus();
}

// A close is refused while busy because the batch still writes into this window's models; unlike
// CloseQuery, it gives no message. The position is saved just before an accepted close.
void TfrmCorteCaja::closeEvent(QCloseEvent* event)
{
  if (Ocupado()) {
    event->ignore();
    return;
  }
  rezFunc::ProtegeAccion([this] { ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), QStringLiteral("Corte")); });
  QWidget::closeEvent(event);
}

// --- New cut -------------------------------------------------------------------------------

void TfrmCorteCaja::btnDoCorteZClick()
{
  if (Ocupado())
    return;
  // stShowData has to be gone before the batch starts, because ShowCorteValues returns at once
  // while it is set.
  SystemStates.insert(stDoCorteZ);
  SystemStates.remove(stSendingMessage);
  SystemStates.remove(stShowData);
  // Declared outside the protected action, so its destructor also covers the early returns below:
  // a No to the count question, a refused authorization or a cancelled box dialog.
  TRegresaAReposo reposo{SystemStates};
  rezFunc::ProtegeAccion([&] {
    // A stored cut's count shown in the boxes is not this cut's: the cashier's own count is.
    if (FConteoMostrado) {
      grpBilletes->SetConteo(FConteoPropio);
      FConteoMostrado = false;
    }
    // The count is stored with the cut when the batch ends, so it has to be typed beforehand; any
    // answer but Yes leaves the box, the time window and the amounts as they were.
    if (ui::MessageBox(QStringLiteral("Ya se cargaron los billetes y las monedas?"), QStringLiteral("Cargar Monedas"),
                       ui::MB_YESNO | ui::MB_ICONINFORMATION) != ui::IDYES)
      return;
    {
      Autoriza::TfrmAutoriza dlg(this);
      dlg.sMensaje = QStringLiteral("(Caja %1)").arg(iCaja);
      dlg.sTipoAutoriza = QStringLiteral("C02");
      dlg.iUsuario = iUsuario;
      ui::ExecModal(dlg);
      if (!dlg.bAutorizacion)
        return;
      // Kept until the batch ends, since GuardaCorte passes it to the store, which can still
      // reject it with EAutorizacionRetirada.
      AutorizacionCorte = Autoriza::TAutorizacion{dlg.sTipoAutoriza, dlg.GetUsuarioAutoriza()};
    }
    int caja = 0;
    {
      FechaUnit::TfrmFecha dlg(this);
      dlg.sTitulo = QStringLiteral("Caja del Corte");
      dlg.SetDialogType(FechaUnit::dtOnlyBox);
      if (dlg.ShowModal() != ui::mrOk)
        return;
      bool ok = false;
      caja = dlg.GetCaja().trimmed().toInt(&ok);
      if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' no es un valor entero válido").arg(dlg.GetCaja()).toStdString());
    }
    // A number that is no box leaves the window's box as it was.
    const QDateTime inicio = CorteRegistros::FinUltimoCorte(dm::dmDatos->sqlBase, caja);
    // The cut covers what comes after the last cut's end, up to and including its own end. If the
    // last one ended at 14:00:00, a movement stamped exactly 14:00:00 belongs to that cut and a
    // later one to this. Both times are obtained before iCaja is assigned, so a failed query
    // leaves the window's box and times alone.
    const QDateTime fin = CorteLote::FinCorteNuevo(dm::dmDatos->sqlBase, caja);
    iCaja = caja;
    dtFechaInicial = inicio;
    dtFechaFinal = fin;
    iUsuarioCorte = iUsuario;
    // Tells ShowCorteValues to store the results instead of looking up a saved count.
    TipoCorte = tkParcial;
    // The window's amounts, window and box are this cut's from here on, no longer those of the
    // stored cut selected in the list: nothing is printed under that cut's name.
    {
      const QSignalBlocker sin(lstCortes->selectionModel());
      lstCortes->selectionModel()->clearSelection();
      lstCortes->viewport()->update();
    }
    reposo.iniciado = true;
    DoCorteZ(dtFechaInicial, dtFechaFinal);
  });
}

// Common start of both kinds of cut. It hands the batch the six detail models to fill and
// ShowCorteValues as the call to make at the end. The box comes from iCaja, not from a parameter,
// and the callback reads TipoCorte, so callers must set both before calling.
void TfrmCorteCaja::DoCorteZ(const QDateTime& FechaInicial, const QDateTime& FechaFinal)
{
  auto _ = synlog::TSynLog::Enter(QStringLiteral("procedure TfrmCorteCaja.DoCorteZ(FechaInicial, FechaFinal: TDateTime);"));
  CorteItems::TListasCorte listas;
  listas.lstClientes = mdlClientes;
  listas.lstGastos = mdlGastos;
  listas.lstProveedores = mdlProveedores;
  listas.lstAbonosApartados = mdlAbonosApartados;
  listas.lstRetiros = mdlRetiros;
  listas.lstRetirosTarjeta = mdlRetirosTarjeta;
  Lote->Inicia(FechaInicial, FechaFinal, iCaja, listas, [this] { ShowCorteValues(); });
  QCoreApplication::processEvents();
}

// Takes over when the batch ends, for new and stored cuts alike. Failed items lead to cleared
// amounts and a message; a full result is turned into Montos, shown, and then stored or completed
// with its saved count according to TipoCorte. Both paths remove stDoCorteZ and stRecoveryData.
void TfrmCorteCaja::ShowCorteValues()
{
  auto _ = synlog::TSynLog::Enter(QStringLiteral("procedure TfrmCorteCaja.ShowCorteValues;"));
  if (SystemStates.contains(stShowData))
    return;
  // Stays set until the next command removes it, so a second call for the same batch does nothing;
  // for a new cut it could otherwise store twice.
  SystemStates.insert(stShowData);
  synlog::Log(synlog::sllInfo, QStringLiteral("Pasamos el filtro stShowValues y mostramos la información"));

  if (!Lote->Fallidos.isEmpty()) {
    // An incomplete computation is neither stored nor left on screen to be printed; the
    // count typed stays for the next try.
    LimpiaMontos();
    if (TipoCorte == tkReimprimir) {
      const QSignalBlocker sin(lstCortes->selectionModel());
      // Leaves no row marked whose figures are missing. It also lets the user pick the same cut
      // again, since clicking a row already selected raises no selection change.
      lstCortes->selectionModel()->clearSelection();
    }
    SystemStates.remove(stDoCorteZ);
    SystemStates.remove(stRecoveryData);
    ui::MessageBox(CorteLote::MensajeFallidos(Lote->Fallidos, TipoCorte == tkParcial), kCaption,
                   ui::MB_OK | ui::MB_ICONERROR);
    VuelveFoco();
    return;
  }

  Montos = CorteRegistros::TMontosCorte::DeResultados(Lote->Resultados);
  Dolares = Montos.Dolares;
  MuestraMontos();
  if (TipoCorte == tkParcial) {
    // GuardaCorte handles its own failures, so the states below are removed even when the cut was
    // not stored.
    GuardaCorte();
  } else {
    MuestraConteoGuardado();
  }
  synlog::Log(synlog::sllInfo, QStringLiteral("Exclude(SystemStates, stDoCorteZ);"));
  SystemStates.remove(stDoCorteZ);
  synlog::Log(synlog::sllInfo, QStringLiteral("Exclude(SystemStates, stRecoveryData);"));
  SystemStates.remove(stRecoveryData);
  CorteLote::AvisaRecargasSinPago(Lote->Resultados);
  // The progress window took the focus away: it comes back to the window, on the count
  // after a new cut and on the list of cuts after a stored one.
  VuelveFoco();
}

void TfrmCorteCaja::VuelveFoco()
{
  if (!isVisible())
    return;
  window()->activateWindow();
  if (TipoCorte == tkReimprimir)
    lstCortes->setFocus(Qt::OtherFocusReason);
  else
    CodigoFoco();
}

// Stores the new cut from Montos, the count in the boxes and the authorization, then shows the
// difference the store returned. ShowCorteValues calls it only when no item of the batch has
// failed, so a partial result does not get here.
void TfrmCorteCaja::GuardaCorte()
{
  try {
    // The owner of the cut and the current user go in separately; they can differ, because
    // iUsuarioCorte comes from iUsuario, which the constructor took when the window was created.
    const auto guardado = CorteRegistros::GuardaCorte(dm::dmDatos->sqlBase, dtFechaInicial, dtFechaFinal, iUsuarioCorte,
                                                      iCaja, rezConsts::iUsuarioActual, Montos, grpBilletes->Conteo(),
                                                      AutorizacionCorte ? &*AutorizacionCorte : nullptr);
    txtDiferencia->setText(CorteCajaTypes::TextoDiferencia(guardado.Diferencia));
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    LimpiaMontos();
    ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" El corte no se guardó."), kCaption,
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  } catch (const std::exception& e) {
    // Not stored: its figures are no cut's (another workstation's cut may hold the same
    // movements). The count typed stays for the next try.
    LimpiaMontos();
    rezFunc::MuestraErrorAplicacion(e, kCaption);
    return;
  }
  // The count stays on screen beside its difference, as the cut just stored's; the next cut
  // starts from an empty count of the cashier's own.
  FConteoPropio = {};
  FConteoMostrado = true;
  if (EnableCajon)
    rezFunc::ProtegeAccion([] { rezFunc::AbreCajonDinero(); });
  // The new cut appears in the list if its end falls on the day in dtInicio. It is not selected,
  // so printing it takes choosing it first, which computes its figures again from the stored time
  // window.
  rezFunc::ProtegeAccion([this] { LoadCortes(); });
}

// Writes the amounts to the labels and changes nothing else, so it serves both for showing a
// result and, once LimpiaMontos has emptied Montos, for clearing the window.
void TfrmCorteCaja::MuestraMontos()
{
  const auto& m = Montos;
  lblCantidadInicial->setText(TextoImporte(m.CantidadInicial));
  lblCantidadAdicional->setText(TextoImporte(m.CantidadAdicional));
  lblAbonoClientes->setText(TextoImporte(m.AbonoClientes));
  lblAbonosTarjeta->setText(TextoImporte(m.AbonosTarjeta));
  lblAnticiposEfectivo->setText(TextoImporte(m.AnticiposEfectivo));
  lblAbonoApartadosTarjetaClientes->setText(TextoImporte(m.AbonoApartadosTarjetaClientes));
  lblAbonoApartadosEfectivoClientes->setText(TextoImporte(m.AbonoApartadosEfectivoClientes));
  lblRecargaEfectivo->setText(TextoImporte(m.RecargaEfectivo));
  lblRecargaTarjeta->setText(TextoImporte(m.RecargaTarjeta));
  lblRetirosEfectivo->setText(TextoImporte(m.RetirosEfectivo));
  lblPagosProveedores->setText(TextoImporte(m.PagosProveedores));
  lblPagosGastos->setText(TextoImporte(m.PagosGastos));
  lblDevoluciones->setText(TextoImporte(m.Devoluciones));
  lblRetirosEfectivoTarjeta->setText(TextoImporte(m.RetirosEfectivoTarjeta));
  lblPagosVales->setText(TextoImporte(m.PagosVales));
  lblEfectivoVentas->setText(TextoImporte(m.EfectivoVentas));
  const Currency entradas = m.TotalEntradas();
  const Currency salidas = m.TotalSalidas();
  lblTotalEntradas->setText(TextoImporte(entradas));
  lblEntradas->setText(TextoImporte(entradas));
  lblTotalSalidas->setText(TextoImporte(salidas));
  lblSalidas->setText(TextoImporte(salidas));
  lblVentasTarjeta->setText(TextoImporte(m.TotalTarjeta()));
  lblTotalEnCaja->setText(TextoImporte(m.CalculaTotalEnCaja()));
  lblDolares->setText(TextoImporte(Dolares));
}

// --- Stored cuts ---------------------------------------------------------------------------

void TfrmCorteCaja::LoadCortes()
{
  const QDate dia = dtInicio->date();
  // Emptying the list would otherwise change the selection and reach lstCortesChange in the middle
  // of the refill.
  const QSignalBlocker sin(lstCortes->selectionModel());
  mdlCortes->Limpia();
  db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("SELECT c.*, u.nombre "
                                                    "FROM cortes c "
                                                    "LEFT JOIN usuarios u ON (c.usuario = u.clave) "
                                                    "WHERE c.FechaHoraFinal >= :dia "
                                                    "AND c.FechaHoraFinal < :siguiente "
                                                    "ORDER BY c.FechaHoraFinal"));
  // The whole day: a cut's end keeps its milliseconds, so one ending within 23:59:59 is this
  // day's; one ending at midnight is the next day's.
  sql.p(QStringLiteral("dia"), QDateTime(dia, QTime(0, 0, 0)));
  sql.p(QStringLiteral("siguiente"), QDateTime(dia.addDays(1), QTime(0, 0, 0)));
  auto& q = sql.Abre();
  while (!q.Eof()) {
    auto item = std::make_unique<CorteCajaTypes::TCorteItem>();
    item->setCaja(q.FieldByName(QStringLiteral("caja")).AsString());
    item->setUsuario(q.FieldByName(QStringLiteral("nombre")).AsString().trimmed());
    item->setFecha(q.FieldByName(QStringLiteral("fecha")).AsDateTime());
    item->setHora(q.FieldByName(QStringLiteral("hora")).AsDateTime());
    item->setFechaInicial(q.FieldByName(QStringLiteral("FechaHoraInicial")).AsDateTime());
    item->setFechaFinal(q.FieldByName(QStringLiteral("FechaHoraFinal")).AsDateTime());
    mdlCortes->Agrega(std::move(item));
    q.Next();
  }
}

// Resets the boxes and what is shown beside them. FConteoPropio and FConteoMostrado are left
// alone, so lstCortesChange can blank the boxes without losing the count it has just set aside.
void TfrmCorteCaja::LimpiaConteo()
{
  grpBilletes->Limpia();
  txtDiferencia->setText(QStringLiteral("0.00"));
  lblUsuario->clear();
}

void TfrmCorteCaja::ClearCorteValues()
{
  LimpiaConteo();
  LimpiaMontos();
}

// Empties the six detail lists and the amounts but neither the count nor mdlCortes, so a failed
// cut can be retried with what was typed.
void TfrmCorteCaja::LimpiaMontos()
{
  for (auto* m : {mdlClientes, mdlProveedores, mdlRetiros, mdlAbonosApartados, mdlGastos, mdlRetirosTarjeta})
    m->Limpia();
  // The dollars keep their last value.
  Montos = {};
  MuestraMontos();
}

void TfrmCorteCaja::dtInicioChange()
{
  rezFunc::ProtegeAccion([this] {
    // A running batch keeps its amounts and lists; only the list of cuts follows the day.
    if (!Ocupado())
      ClearCorteValues();
    LoadCortes();
  });
}

// Recomputes the stored cut picked in the list. It takes the cut's box and times from the row,
// looks up its user, sets the cashier's count aside and starts the same batch as a new cut, with
// TipoCorte at tkReimprimir so that the result is shown and not stored.
void TfrmCorteCaja::lstCortesChange()
{
  auto _ = synlog::TSynLog::Enter(
      QStringLiteral("procedure TfrmCorteCaja.lstCortesChange(Sender: TBaseVirtualTree; Node: PVirtualNode);"));
  if (Ocupado())
    return;
  SystemStates.insert(stRecoveryData);
  SystemStates.remove(stSendingMessage);
  SystemStates.remove(stShowData);
  synlog::Log(synlog::sllInfo, QStringLiteral("Pasamos todos los filtros y continuamos mostrando la información"));
  const QModelIndexList filas = lstCortes->selectionModel()->selectedRows();
  auto* corte = filas.isEmpty() ? nullptr : mdlCortes->Item<CorteCajaTypes::TCorteItem>(filas.first().row());
  if (!corte) {
    synlog::Log(synlog::sllInfo, QStringLiteral("(CorteData = nil)"));
    SystemStates.remove(stRecoveryData);
    return;
  }
  synlog::Log(synlog::sllInfo, QStringLiteral("if (CorteData <> nil) then begin"));
  bool iniciado = false;
  rezFunc::ProtegeAccion([&] {
    // corte belongs to mdlCortes, which LoadCortes empties, so its values are copied into members
    // before processEvents below can let other handlers run.
    iCaja = corte->Caja().toInt();
    dtFechaInicial = corte->FechaInicial();
    dtFechaFinal = corte->FechaFinal();
    // The list item is given the user's name but not the key, and MuestraConteoGuardado needs the
    // key to find the count. The cut is looked up by its end time and box.
    db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("SELECT c.usuario, u.nombre "
                                                      "FROM Cortes c "
                                                      "LEFT JOIN usuarios u ON (c.usuario = u.clave) "
                                                      "WHERE c.FechaHoraFinal = :fin AND c.caja = :caja"));
    sql.p(QStringLiteral("fin"), dtFechaFinal).p(QStringLiteral("caja"), iCaja);
    auto& q = sql.Abre();
    if (q.Eof()) {
      aUsuario.clear();
      // No stored row was found; -1 makes MuestraConteoGuardado return without a query.
      iUsuarioCorte = -1;
    } else {
      aUsuario = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
      iUsuarioCorte = q.FieldByName(QStringLiteral("usuario")).AsInteger();
    }
    // The cashier's count is kept aside while the boxes show the stored cut's.
    if (!FConteoMostrado)
      FConteoPropio = grpBilletes->Conteo();
    // The count is set aside only when the flag was still false. Example: the cashier types 3 in
    // the $500 box, opens one stored cut and then another; at the second the boxes hold the first
    // cut's count, so saving again would replace the 3.
    FConteoMostrado = true;
    LimpiaConteo();
    QCoreApplication::processEvents();
    TipoCorte = tkReimprimir;
    iniciado = true;
    DoCorteZ(dtFechaInicial, dtFechaFinal);
  });
  // A failure before the start leaves no batch that would end and remove the state, so it is
  // removed here.
  if (!iniciado)
    SystemStates.remove(stRecoveryData);
}

// Fills in the count, user and difference saved with a stored cut, after ShowCorteValues has shown
// the recomputed amounts. The difference is the saved one and is not worked out again from those
// amounts.
void TfrmCorteCaja::MuestraConteoGuardado()
{
  if (iUsuarioCorte == -1)
    return;
  rezFunc::ProtegeAccion([this] {
    db::TSql sql(dm::dmDatos->sqlBase,
                 QStringLiteral("SELECT cu.Usuario, cu.ImporteUsuario, cu.ImporteSistema, "
                                "cu.Diferencia, cu.B1000, cu.B500, cu.B200, cu.B100, cu.B50, "
                                "cu.B20, cu.B10, cu.B5, cu.B2, cu.B1, cu.B05, cu.Dolares, u.nombre "
                                "FROM CorteUsuarios cu "
                                "LEFT JOIN usuarios u ON (cu.usuario = u.clave) "
                                "WHERE cu.FechaFinal = :fin "
                                "AND cu.usuario = :usuario"));
    sql.p(QStringLiteral("fin"), dtFechaFinal).p(QStringLiteral("usuario"), iUsuarioCorte);
    auto& q = sql.Abre();
    if (q.Eof())
      return;
    auto n = [&q](const char* campo) { return q.FieldByName(QLatin1String(campo)).AsInteger(); };
    lblUsuario->setText(q.FieldByName(QStringLiteral("nombre")).AsString().trimmed());
    txtDiferencia->setText(CorteCajaTypes::TextoDiferencia(q.FieldByName(QStringLiteral("Diferencia")).AsCurrency()));
    CorteRegistros::TConteo c;
    c.B1000 = n("B1000");
    c.B500 = n("B500");
    c.B200 = n("B200");
    c.B100 = n("B100");
    c.B50 = n("B50");
    c.B20 = n("B20");
    c.B10 = n("B10");
    c.B5 = n("B5");
    c.B2 = n("B2");
    c.B1 = n("B1");
    c.B05 = n("B05");
    // A row without dollars leaves c.Dolares at its initial value instead of reading a NULL as an
    // amount.
    if (!q.FieldByName(QStringLiteral("Dolares")).IsNull())
      c.Dolares = q.FieldByName(QStringLiteral("Dolares")).AsCurrency();
    // SetConteo raises no textEdited, so FConteoMostrado stays true and the first editing key
    // brings the cashier's own count back.
    grpBilletes->SetConteo(c);
  });
}

// Prints or previews the figures already held, without computing them again. lstCortesChange has
// set the times, user and box of the selected cut, and ShowCorteValues its amounts, which is why a
// selection is required.
void TfrmCorteCaja::btnPrintCorteClick(bool Preview)
{
  auto _ = synlog::TSynLog::Enter(QStringLiteral("procedure TfrmCorteCaja.btnPrintCorteClick(Sender: TObject);"));
  // The figures of the cut being computed are not all in yet.
  if (Ocupado()) {
    ui::MessageBox(kEsperaCorte, kCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  if (mdlCortes->Count() == 0 || !lstCortes->selectionModel()->hasSelection()) {
    ui::MessageBox(QStringLiteral("Seleccione un corte"), QStringLiteral("Imprimir"), ui::MB_OK);
    return;
  }
  synlog::Log(synlog::sllInfo, QStringLiteral("El nombre de usuario es: ") + aUsuario);
  CorteLote::ImprimeCorte(dtFechaInicial, dtFechaFinal, aUsuario, Montos, Dolares, Preview, iCaja);
}

// --- Menu ----------------------------------------------------------------------------------

void Registra(Modulos::TRegistro& registro)
{
  // The menu action picks one of two windows by permission. A user with C01 gets this window;
  // anyone else gets TfrmCorteCajaUsuarios, after a C03 authorization unless that window is
  // already open.
  registro.Registra(kAccionMenu, [](Modulos::IAnfitrion& anfitrion) {
    rezFunc::ProtegeAccion([&anfitrion] {
      const int32_t usuario = rezConsts::iUsuarioActual;
      bool corteDelDia = false;
      {
        Autoriza::TfrmAutoriza verifica;
        corteDelDia = verifica.VerificaAutoriza(usuario, QStringLiteral("C01"));
      }
      if (corteDelDia) {
        anfitrion.AbreModulo<TfrmCorteCaja>(false, true);
        return;
      }
      // A window opened through this action has already passed the authorization below, so it is
      // not asked for again.
      if (anfitrion.BuscaModulo<CorteCajaUsuarios::TfrmCorteCajaUsuarios>()) {
        anfitrion.AbreModulo<CorteCajaUsuarios::TfrmCorteCajaUsuarios>(false, false);
        return;
      }
      Autoriza::TfrmAutoriza dlg(anfitrion.VentanaPrincipal());
      dlg.sTipoAutoriza = QStringLiteral("C03");
      dlg.iUsuario = usuario;
      ui::ExecModal(dlg);
      if (!dlg.bAutorizacion)
        return;
      // The authorization is handed to the window it opened; a null result from AbreModulo leaves
      // nothing to hand it to.
      if (auto* ventana = anfitrion.AbreModulo<CorteCajaUsuarios::TfrmCorteCajaUsuarios>(false, true))
        ventana->AutorizacionApertura = Autoriza::TAutorizacion{dlg.sTipoAutoriza, dlg.GetUsuarioAutoriza()};
    });
  });
}

} // namespace CorteCaja
