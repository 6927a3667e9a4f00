#include "purchasing_stock/purchases/Compras.h"

#include "core/devices/BasculaUnit.h"
#include "core/Mensajes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "purchasing_stock/Almacen.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "sales/screen/VentasRejilla.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace Compras {

namespace {

QFont Fuente(const ConfigCompras::TFuente& f, const QFont& base)
{
  QFont r = base;
  if (!f.Nombre.isEmpty())
    r.setFamily(f.Nombre);
  if (f.Tamano > 0)
    r.setPointSize(f.Tamano);
  r.setBold(f.Bold);
  r.setItalic(f.Italic);
  r.setUnderline(f.Underline);
  r.setStrikeOut(f.StrikeOut);
  return r;
}

QString TextoMonto(Currency v) { return ui::FormatCurr(QStringLiteral("#,##0.00"), v); }

} // namespace

TfrmCompras::TfrmCompras(QWidget* owner) : TPantallaDocumento(owner)
{
  setObjectName(QStringLiteral("frmCompras"));
  setWindowTitle(QStringLiteral("Compras"));
  CreaControles();
  CreaMenu();
  FormCreate();
}

TfrmCompras::~TfrmCompras()
{
  // The grid lets go of its model, which reads the purchases, before they go.
  CierraAlDestruir(QStringLiteral("Cerrando la pantalla de compras: %1"));
}

// --- Building the window ---------------------------------------------------------------------

void TfrmCompras::CreaControles()
{
  QVBoxLayout* raiz = CreaPestanas();

  // Header: document type, supplier's document, date, supplier, general discount, warehouse.
  QHBoxLayout* enc = CreaEncabezado();
  btnMenu = new QPushButton(QStringLiteral("Menú"), pnlEncabezado);
  btnMenu->setObjectName(QStringLiteral("btnMenu"));
  btnMenu->setFocusPolicy(Qt::NoFocus);
  enc->addWidget(btnMenu);
  txtComprobante = CajaEncabezado(enc, "lblComprobante", QStringLiteral("Comprobante:"), "txtComprobante", 90, 110);
  txtDocumento = CajaEncabezado(enc, "lblDocumento", QStringLiteral("Documento:"), "txtDocumento", 100, 150);
  txtFechaDoc = CajaEncabezado(enc, "lblFechaDoc", QStringLiteral("Fecha:"), "txtFechaDoc", 85, 100);
  enc->addWidget(Etiqueta(pnlEncabezado, "lblProveedor", QStringLiteral("Proveedor:")));
  txtProveedor = CajaSoloLectura(pnlEncabezado, "txtProveedor", 180);
  enc->addWidget(txtProveedor, 1);
  txtDescuentoGeneral =
      CajaEncabezado(enc, "lblDescuentoGeneral", QStringLiteral("Descuento:"), "txtDescuentoGeneral", 50, 70);
  enc->addWidget(Etiqueta(pnlEncabezado, "lblAlmacen", QStringLiteral("Almacén:")));
  cmbAlmacen = new QComboBox(pnlEncabezado);
  cmbAlmacen->setObjectName(QStringLiteral("cmbAlmacen"));
  // Tab reaches it as any other box; choosing a warehouse gives the focus back to the code box.
  cmbAlmacen->setFocusPolicy(Qt::StrongFocus);
  cmbAlmacen->setMinimumWidth(140);
  enc->addWidget(cmbAlmacen);
  raiz->addWidget(pnlEncabezado);

  // A message over the grid, hidden until a command needs it.
  pnlMensaje = new QLabel(this);
  pnlMensaje->setObjectName(QStringLiteral("pnlMensaje"));
  pnlMensaje->setVisible(false);
  raiz->addWidget(pnlMensaje);

  CreaEntradas(raiz);

  // The article counters and the units of the selected line.
  pnlContador = new QWidget(this);
  pnlContador->setObjectName(QStringLiteral("pnlContador"));
  auto* cont = new QHBoxLayout(pnlContador);
  cont->setContentsMargins(0, 0, 0, 0);
  eqToolBar = new QToolBar(QStringLiteral("Equivalencias"), pnlContador);
  eqToolBar->setObjectName(QStringLiteral("eqToolBar"));
  cont->addWidget(eqToolBar, 1);
  QFont fc = font();
  fc.setPointSize(12);
  fc.setBold(true);
  auto* capCount = Etiqueta(pnlContador, "lblArticulosCompra", QStringLiteral("Artículos:"));
  cont->addWidget(capCount);
  lblCount = Etiqueta(pnlContador, "lblCount", QStringLiteral("0"));
  lblCount->setToolTip(QStringLiteral("Artículos en la compra actual."));
  lblCount->setFont(fc);
  cont->addWidget(lblCount);
  auto* capDev = Etiqueta(pnlContador, "lblDevueltos", QStringLiteral("Devueltos:"));
  cont->addWidget(capDev);
  lblCountDev = Etiqueta(pnlContador, "lblCountDev", QStringLiteral("0"));
  lblCountDev->setToolTip(QStringLiteral("Artículos devueltos."));
  lblCountDev->setFont(fc);
  cont->addWidget(lblCountDev);
  raiz->addWidget(pnlContador);

  // The action bar sits right below the counters.
  pnlBotones = new QWidget(this);
  pnlBotones->setObjectName(QStringLiteral("pnlBotones"));
  const QStringList textos = {QStringLiteral("Docto - F2"),     QStringLiteral("Comprob - F3"),
                              QStringLiteral("Artículos - F4"), QStringLiteral("Costo - F5"),
                              QStringLiteral("Cantidad - F7"),  QStringLiteral("Descuent. - F8"),
                              QStringLiteral("Cancelar - F9"),  QStringLiteral("Guardar - F10"),
                              QStringLiteral("Eliminar - F12"), QStringLiteral("IVA"),
                              QStringLiteral("IEPS")};
  for (int i = 0; i < textos.size(); ++i)
    Botones << Boton(QStringLiteral("btn") + QString::number(i + 1), textos[i]);
  // "IVA" and "IEPS" have no key nor menu item: Tab reaches them (Space presses them); a click
  // still leaves the focus in the code box, as on the other buttons of the bar.
  for (QPushButton* b : {Botones[9], Botones[10]})
    b->setFocusPolicy(Qt::TabFocus);
  // The buttons take the size the personalisation gives them: the caption gets the room the
  // style's wide padding would take.
  pnlBotones->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 1px; min-width: 0px; }"));
  pnlBotones->setVisible(false);
  raiz->addWidget(pnlBotones);

  CreaRejilla(new VentasRejilla::TRejillaRenglones(this));
  FDocumento = CreaDocumentoRejilla();
  Modelo = new VentasRejilla::TModeloRejilla(FDocumento.get(), lstArticulos);
  lstArticulos->setModel(Modelo);
  // Column 0 is hidden, column 1 narrow and empty.
  lstArticulos->header()->setMinimumSectionSize(4);
  lstArticulos->header()->resizeSection(1, 4);
  lstArticulos->setColumnHidden(0, true);
  raiz->addWidget(lstArticulos, 1);

  // Totals.
  auto* tot = new QHBoxLayout;
  tot->setSpacing(6);
  auto par = [this, tot](const char* nombreEtiqueta, const QString& texto, QLineEdit*& caja, const char* nombreCaja) {
    tot->addWidget(Etiqueta(this, nombreEtiqueta, texto));
    caja = CajaSoloLectura(this, nombreCaja, 80);
    caja->setMaximumWidth(110);
    caja->setAlignment(Qt::AlignRight);
    tot->addWidget(caja);
  };
  par("lblSubTotal", QStringLiteral("Subtotal:"), txtSubTotal, "txtSubTotal");
  par("lblDescuento", QStringLiteral("Descuento:"), txtDescuento, "txtDescuento");
  par("lblIva", QStringLiteral("IVA:"), txtIva, "txtIva");
  par("lblIeps", QStringLiteral("IEPS:"), txtIeps, "txtIeps");
  CreaImpresion(tot, QStringLiteral("Activar Impresión."));
  tot->addStretch(1);
  CreaTotal(tot, 30, 240);
  raiz->addLayout(tot);

  for (QLineEdit* e : {txtComprobante, txtDocumento, txtFechaDoc, txtProveedor, txtDescuentoGeneral, txtSubTotal,
                       txtDescuento, txtIva, txtIeps})
    e->installEventFilter(this);
  FiltraEntradas();
}

void TfrmCompras::CreaMenu()
{
  // The commands, their keys and the menu as the screen's form declares them (Compras.ui).
  setupUi(this);
  CreaMenuUnidades();

  // The line commands are wired in ComprasComandos.cpp.
  ConectaComandos();

  // Wiring; every handler keeps the screen usable after an error (the default error box).
  for (QObject* o : {static_cast<QObject*>(mnuArticulos), static_cast<QObject*>(Botones[2])})
    Liga(o, [this] { mnuArticulosClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuCosto), static_cast<QObject*>(Botones[3])})
    Liga(o, [this] { mnuCostoClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuCantidad), static_cast<QObject*>(Botones[4])})
    Liga(o, [this] { mnuCantidadClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuEliminar), static_cast<QObject*>(Botones[8]),
                     static_cast<QObject*>(EliminarArt1)})
    Liga(o, [this] { mnuEliminarClick(); });
  Liga(mnuNuevaCompra, [this] { mnuNuevaCompraClick(); });
  // The header, the document type (F3, as its button says), the save and the cancellations.
  for (QObject* o : {static_cast<QObject*>(mnuDocumento), static_cast<QObject*>(Botones[0])})
    Liga(o, [this] { mnuDocumentoClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuComprobante), static_cast<QObject*>(Botones[1])})
    Liga(o, [this] { btn2Click(); });
  for (QObject* o : {static_cast<QObject*>(mnuCancelarCompraAnt), static_cast<QObject*>(Botones[6])})
    Liga(o, [this] { mnuCancelaAnteriorClick(); });
  for (QObject* o : {static_cast<QObject*>(mnuGuardar), static_cast<QObject*>(Botones[7])})
    Liga(o, [this] { mnuGuardarClick(); });
  Liga(mnuCancelarCompraActual, [this] { mnuCancelaActualClick(); });
  Liga(mnuCerrarCompraActiva, [this] { mnuCerrarCompraActivaClick(); });
  Liga(mnuImportarCompra, [this] { mnuImportarFromCompraAnteriorClick(); });
  connect(btnMenu, &QPushButton::clicked, this,
          [this] { ppmMenu->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });
  connect(cmbAlmacen, qOverload<int>(&QComboBox::activated), this,
          [this](int) { Protege([this] { cmbAlmacenChange(); }); });
  TeclasPestanas(QStringLiteral("mnuCompra"), QStringLiteral("Compra siguiente"), QStringLiteral("Compra anterior"),
                 [this] { return ComprasManager->Loaded; });
  // The tabs, the bar, the context menus and the grid's current row.
  ConectaPantalla(ppmMenu, mnuBarra);
}

// --- Set-up ------------------------------------------------------------------------------

void TfrmCompras::FormCreate()
{
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmCompras.FormCreate(Sender: TObject);"));
  ComprasManager = std::make_unique<ComprasTypes::TComprasManager>();
  Areas = std::make_unique<ComprasAreas::TComprasAreas>(dm::dmDatos->sqlBase);
  CurrentCompra = nullptr;
  ActiveTabIndex = -1;
  SystemStates.Clear();
  bImportFromTransferencia = false;
  iClavePedido = -1;
  iUsuario = rezConsts::iUsuarioActual;
  sUsuario = rezConsts::sNombreUsuarioActual;
  RQPeso = false;
  ColorDevolucion = ui::StringToColor(ConfigCompras::kColorDevolucion);

  CargaPersonalizacion();
  InicializaPantalla();

  ConectaBascula();
  LimpiaEquivalencias();
}

void TfrmCompras::CargaPersonalizacion()
{
  ConfigCompras::TPersonalizacion p;
  try {
    p = ConfigCompras::LeePersonalizacion(ini::TIniFile(rezConsts::ArchivoConfiguracion()));
  } catch (const std::exception& e) {
    // A size that is no number: the administrator is told, and the screen opens with the
    // customisation's defaults rather than not at all.
    rezFunc::MuestraErrorAplicacion(e);
    p = ConfigCompras::LeePersonalizacion(ini::TIniFile(QString()));
  }
  const QList<ConfigCompras::TColumnaCompras>& columnas = ConfigCompras::ColumnasCompras();

  CaptionsColumnas = QStringList(ConfigCompras::colCount, QString());
  ColoresColumnas = QList<QColor>(ConfigCompras::colCount, QColor());
  QHeaderView* h = lstArticulos->header();
  SaveConfig.Anchos.clear();
  SaveConfig.Posiciones.clear();
  for (int i = 0; i < columnas.size() && i < p.Columnas.size(); ++i) {
    const ConfigCompras::TColumnaCompras& c = columnas[i];
    const ConfigCompras::TColumnaLeida& l = p.Columnas[i];
    CaptionsColumnas[c.Columna] = l.Caption.isEmpty() ? c.Caption : l.Caption;
    ColoresColumnas[c.Columna] = ui::StringToColor(l.Color.isEmpty() ? c.Color : l.Color);
    lstArticulos->setColumnHidden(c.Columna, !l.Visible);
    h->resizeSection(c.Columna, l.Ancho);
    SaveConfig.Anchos << l.Ancho;
    SaveConfig.Posiciones << l.Posicion;
  }
  // Positions are visual places; the columns are moved there from the leftmost place on.
  QList<int> orden;
  for (int i = 0; i < columnas.size() && i < p.Columnas.size(); ++i)
    orden << i;
  std::stable_sort(orden.begin(), orden.end(),
                   [&p](int a, int b) { return p.Columnas[a].Posicion < p.Columnas[b].Posicion; });
  for (int i : orden) {
    const int destino = std::clamp(p.Columnas[i].Posicion, 0, ConfigCompras::colCount - 1);
    const int desde = h->visualIndex(columnas[i].Columna);
    if (desde != destino)
      h->moveSection(desde, destino);
  }

  if (!p.clSeleccion.isEmpty()) {
    const QColor sel = ui::StringToColor(p.clSeleccion);
    if (sel.isValid()) {
      QPalette pal = lstArticulos->palette();
      pal.setColor(QPalette::Inactive, QPalette::Highlight, sel);
      // The row's text stays readable on that colour (the default selected text is white,
      // like the default selection colour): the list's text colour, else black or white.
      const QColor texto = ui::StringToColor(p.Lista.Color);
      const auto contraste = [&sel](const QColor& c) { return std::abs(c.lightness() - sel.lightness()) >= 96; };
      pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   texto.isValid() && contraste(texto) ? texto : (sel.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white)));
      lstArticulos->setPalette(pal);
    }
  }

  // Action bar: the buttons side by side from the left, btnAncho wide and btnAlto high.
  const QFont fb = Fuente(p.Botones, font());
  const QColor cb = ui::StringToColor(p.Botones.Color);
  for (QPushButton* b : Botones) {
    b->setFont(fb);
    if (cb.isValid()) {
      QPalette pal = b->palette();
      pal.setColor(QPalette::ButtonText, cb);
      b->setPalette(pal);
    }
  }
  AcomodaBotones(p.btnAlto, p.btnAncho);

  QFont fh = Fuente(p.Encabezado, h->font());
  h->setFont(fh);
  if (p.Encabezado.Tamano > 0)
    h->setMinimumHeight(2 * p.Encabezado.Tamano);
  const QColor ch = ui::StringToColor(p.Encabezado.Color);
  if (ch.isValid()) {
    QPalette pal = h->palette();
    pal.setColor(QPalette::ButtonText, ch);
    pal.setColor(QPalette::WindowText, ch);
    h->setPalette(pal);
  }
  lstArticulos->setFont(Fuente(p.Lista, lstArticulos->font()));
  const QColor cl = ui::StringToColor(p.Lista.Color);
  if (cl.isValid()) {
    QPalette pal = lstArticulos->palette();
    pal.setColor(QPalette::Text, cl);
    lstArticulos->setPalette(pal);
  }
  Modelo->RepintaEncabezado();
  Modelo->RepintaTodo();
}

void TfrmCompras::AcomodaBotones(int Alto, int Ancho)
{
  pnlBotones->setFixedHeight(Alto + 10);
  int x = 4;
  for (QPushButton* b : Botones) {
    b->setGeometry(x, 5, Ancho, Alto);
    x += Ancho + 2;
  }
  pnlBotones->setMinimumWidth(0);
}

void TfrmCompras::InicializaPantalla()
{
  RQPeso = false;
  RecuperaConfig();
  cmbAlmacen->clear();
  db::TSql s(dm::dmDatos->sqlBase, QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    cmbAlmacen->addItem(q.FieldByName(QStringLiteral("nombre")).AsString().trimmed());
  // The box shows the warehouse in use: the one whose name is exactly the configured one, as
  // its key was looked up; none when no warehouse has that name, and the administrator is
  // told so before capturing lines that would have no warehouse to go to.
  cmbAlmacen->setCurrentIndex(Config.cveAlmacenTrabajo > 0 ? cmbAlmacen->findText(Config.sAlmacenTrabajo.trimmed())
                                                           : -1);
  if (Config.cveAlmacenTrabajo <= 0 && !Config.sAlmacenTrabajo.trimmed().isEmpty())
    ui::MessageBox(QStringLiteral("El almacén de trabajo \"%1\" de la configuración no existe. Elija el almacén en la "
                                  "lista de almacenes antes de capturar la compra.")
                       .arg(Config.sAlmacenTrabajo.trimmed()),
                   QStringLiteral("Almacén"), ui::MB_OK | ui::MB_ICONWARNING);
  InicializaDatos();
}

void TfrmCompras::RecuperaConfig()
{
  synlog::Log(synlog::sllInfo, QStringLiteral("procedure TfrmCompras.RecuperaConfig;"));
  SystemStates.Include(ComprasTypes::stLoadingConfig);
  Config.RecuperaConfig(dm::dmDatos->sqlBase);
  SystemStates.Exclude(ComprasTypes::stLoadingConfig);
  iCaja = Config.iCaja;
  Areas->Caja = iCaja;
  Areas->Usuario = iUsuario;
  mnuBarra->setChecked(Config.Barra);
  pnlBotones->setVisible(Config.Barra);
  SaveConfig.Barra = Config.Barra;
  SaveConfig.EnablePrint = Config.EnablePrint;
  chkPrintActive->setChecked(Config.EnablePrint);
  txtComprobante->setText(Config.sComprobanteDef);
  cveAlmacen = Config.cveAlmacen;
}

void TfrmCompras::cmbAlmacenChange()
{
  const QVariant clave = Almacen::ClaveAlmacen(cmbAlmacen->currentText());
  if (clave.isValid())
    cveAlmacen = clave.toInt();
  CodigoFoco();
}

void TfrmCompras::InicializaDatos()
{
  txtCodigo->clear();
  txtDocumento->clear();
  txtFechaDoc->clear();
  txtProveedor->clear();
  if (CurrentCompra) {
    CurrentCompra->Clear();
    RefrescaLista();
  }
  for (QLineEdit* e : {txtSubTotal, txtDescuento, txtIva, txtIeps})
    e->setText(QStringLiteral("0"));
  PonTotal(ui::CurrencyString() + QStringLiteral("0.00"));
  pnlMensaje->setVisible(false);
}

void TfrmCompras::MuestraEncabezado()
{
  if (!CurrentCompra)
    return;
  // Each purchase keeps its own document type: the box shows the shown purchase's.
  txtComprobante->setText(ComprasTypes::NombreComprobante(CurrentCompra->TipoDocumento));
  txtDocumento->setText(CurrentCompra->NombreDocumento);
  txtProveedor->setText(CurrentCompra->NombreProveedor);
  txtDescuentoGeneral->setText(TextoMonto(CurrentCompra->Descuento));
  txtFechaDoc->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), CurrentCompra->Fecha));
}

void TfrmCompras::CalculaTotales()
{
  if (!CurrentCompra) {
    rTotal = rDescuento = rIva = rIeps = Currency();
  } else {
    // One computation for what shows and what the save stores.
    const ComprasTypes::TTotalesCompra t = ComprasTypes::CalculaTotales(*CurrentCompra);
    rTotal = t.Total;
    rDescuento = t.Descuento;
    rIva = t.Iva;
    rIeps = t.Ieps;
    txtSubTotal->setText(TextoMonto(t.SubTotal));
  }
  if (!CurrentCompra)
    txtSubTotal->setText(TextoMonto(Currency()));
  txtDescuento->setText(TextoMonto(rDescuento));
  txtIva->setText(TextoMonto(rIva));
  txtIeps->setText(TextoMonto(rIeps));
  PonTotal(ui::CurrencyString() + ui::FormatCurr(QStringLiteral("0.00"), rTotal));
}

bool TfrmCompras::EsGasto() const
{
  return CurrentCompra && ComprasTypes::NombreComprobante(CurrentCompra->TipoDocumento) == ComprasTypes::kGasto;
}

// --- Focus and events ----------------------------------------------------------------------

void TfrmCompras::CodigoFoco()
{
  if (txtCodigo->isEnabled() && GPanel1->isEnabled())
    txtCodigo->setFocus();
}

void TfrmCompras::EnterSinCodigo()
{
  if (Config.IsEnabledCobrarEnter && mnuGuardar->isEnabled())
    mnuGuardar->trigger();
}

bool TfrmCompras::FiltraEntrada(QObject* watched, QEvent* e)
{
  if (watched == txtDescripcion && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = k->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const QString texto = txtDescripcion->text();
      if (!texto.isEmpty())
        Protege([this, texto] { BuscaDescripcion(texto); });
      return true;
    }
    if (!Config.bLetras && !k->text().isEmpty() && key != Qt::Key_Backspace && key != Qt::Key_Tab &&
        key != Qt::Key_Backtab && !k->modifiers().testFlag(Qt::ControlModifier)) {
      const QString t = k->text();
      // Without letters in codes the box takes digits only.
      if (!(t.size() == 1 && t.at(0).isDigit()))
        return true;
    }
  }
  return false;
}

void TfrmCompras::FormClose()
{
  synlog::Log(synlog::sllInfo,
              QStringLiteral("procedure TfrmCompras.FormClose(Sender: TObject; var Action: TCloseAction);"));
  FCerrado = true;
  // The scale lets go of the screen before anything that may fail: a layout that cannot be
  // written must not leave the scale calling a closed (or freed) screen, nor keep the name
  // "Compras" from the screen opened next.
  DesconectaBascula();
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  QList<int> anchos, posiciones;
  QHeaderView* h = lstArticulos->header();
  const QList<ConfigCompras::TColumnaCompras>& columnas = ConfigCompras::ColumnasCompras();
  for (int i = 0; i < columnas.size(); ++i) {
    const int col = columnas[i].Columna;
    // A hidden column has no width on screen: it keeps the one it was given.
    anchos << (h->isSectionHidden(col) && i < SaveConfig.Anchos.size() ? SaveConfig.Anchos[i] : h->sectionSize(col));
    posiciones << h->visualIndex(col);
  }
  ConfigCompras::GuardaConfig(ini, SaveConfig, mnuBarra->isChecked(), chkPrintActive->isChecked(), anchos, posiciones);
}

} // namespace Compras
