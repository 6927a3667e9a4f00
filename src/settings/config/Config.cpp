/*
 * Runs the settings window: it fills the controls from config.ini and the database, checks them
 * and writes back what changed. The constructor reads the ini half and the first showEvent the
 * database half. SaveConfig holds the ini values as last stored, under "Section/Key", and both
 * validation and saving compare the controls with it. Saving goes in a fixed order: ini keys,
 * their immediate effects, then the database. The option tree leads to pages of pgeGeneral or to
 * group boxes inside them, and tcChanging in TreeEstate stops the navigation methods from
 * answering changes they cause themselves.
 */
#include "settings/config/Config.h"
#include "online/cloud/dmWebUpdate.h"
#include "online/cloud/mxWebUpdate.h"
#include "settings/config/schedule/TaskSchedDlg.h"
#include "settings/config/schedule/WinTask.h"

#include "core/Mensajes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"
#include "settings/TextoConfiguracion.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using TreeOptionItem::TOptionItem;

namespace Config {

namespace {

// Item data role under which a tree node keeps the pointer to its TOptionItem; LlenaNodos writes
// it and ItemDe reads it.
constexpr int kRolItem = Qt::UserRole + 1;

QString Seccion()
{
  return QStringLiteral("Config");
}

} // namespace

TfrmConfig::TfrmConfig(QWidget* owner) : QDialog(owner)
{
  // FormCreate
  IsShowing = false;
  setObjectName(QStringLiteral("frmConfig"));
  setWindowTitle(QStringLiteral("Configuración"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setProperty("CarpetaRespaldoOmision", os::programPath(QStringLiteral("Backup/")));

  MainTree = new QTreeWidget(this);
  MainTree->setObjectName(QStringLiteral("MainTree"));
  MainTree->setHeaderLabels({QStringLiteral("Pagina")});
  MainTree->setFixedWidth(220);
  pgeGeneral = new QStackedWidget(this);
  pgeGeneral->setObjectName(QStringLiteral("pgeGeneral"));
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  // "Aplicar" and "Cancelar" take Enter while they have the focus (as every other button of
  // the window does); "Aceptar" is the default button everywhere else.
  btnAplicar = new QPushButton(QStringLiteral("Aplicar"), this);
  btnAplicar->setObjectName(QStringLiteral("btnAplicar"));
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

  auto* arriba = new QHBoxLayout;
  arriba->addWidget(MainTree);
  arriba->addWidget(pgeGeneral, 1);
  auto* abajo = new QHBoxLayout;
  abajo->addStretch();
  abajo->addWidget(btnAceptar);
  abajo->addWidget(btnAplicar);
  abajo->addWidget(btnCancelar);
  auto* v = new QVBoxLayout(this);
  v->addLayout(arriba, 1);
  v->addLayout(abajo);

  // Has to come before the lookups by name below and before LeeConfiguracion, which work on the
  // controls made here.
  CreaControles();
  for (const char* n : {"txtPuertoCajon", "txtNombreSucursal"})
    ui::MayusculasAlEditar(W<QLineEdit>(n));
  // The pattern only keeps other characters out while typing: it accepts an empty box and any
  // number of digits. The range 1 to 65535 is checked by ValidaConfiguracion.
  for (const char* n : {"txtHostPuerto", "txtPuertoWebSocket"})
    W<QLineEdit>(n)->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this));
  ConectaAcciones();
  // A scheduler that does not start never stops the window: the button says why when pressed.
  codigoTareas = TaskSchedDlg::IniciaProgramadorTareas(WinTasks);
  connect(W<QPushButton>("btbNew"), &QPushButton::clicked, this,
          [this] { TaskSchedDlg::btbNewClick(this, WinTasks, codigoTareas); });

  // The installed printers, in the system's order.
  const QStringList impresoras = report::PrinterNames();
  for (const char* n : {"cmbPrinters", "cmbPrintersDocumentos", "cmbPrintersNotas"}) {
    W<QComboBox>(n)->addItems(impresoras);
    // Adding items to an empty combo box selects the first one. Clearing the selection keeps a
    // printer nobody chose from looking like the stored setting.
    W<QComboBox>(n)->setCurrentIndex(-1);
  }
  QStringList puertos;
  rezFunc::ListaPuertosSerie(puertos);
  for (const char* n : {"ComboPorts", "ComboPortsCajonSerial", "ComboPortsLS"})
    W<QComboBox>(n)->addItems(puertos);

  try {
    CargaArchivosXml();
  } catch (const std::exception& e) {
    ui::MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  }
  // Comes after the printer and port lists are filled, so the stored values meet complete lists. A
  // failure in CargaArchivosXml is shown above and does not stop the reading.
  LeeConfiguracion();
  const bool respaldo = W<QCheckBox>("chkAutoBackup")->isChecked();
  W<QLineEdit>("txtBackupDir")->setEnabled(respaldo);
  W<QPushButton>("btnOpenBackupDir")->setEnabled(respaldo);
  TreeEstate.clear();

  resize(1320, 700);
}

TfrmConfig::~TfrmConfig() = default;

void TfrmConfig::LeeConfiguracion()
{
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  sCaja = ini.ReadString(Seccion(), QStringLiteral("Caja"), QString());
  // The default also goes into SaveConfig, so without a stored Caja the baseline is "1" and
  // GuardaConfiguracion writes the key only when the box says something else.
  if (sCaja.isEmpty())
    sCaja = QStringLiteral("1");
  sAlmacen = ini.ReadString(Seccion(), QStringLiteral("Almacen"), QString());
  SaveConfig.insert(QStringLiteral("Config/Caja"), sCaja);
  SaveConfig.insert(QStringLiteral("Config/Almacen"), sAlmacen);
  LastChoice = ini.ReadInteger(QStringLiteral("Extra"), QStringLiteral("Choice"), 0);

  // The price-level captions come first: the stored level selects among them later.
  cmbTiposPrecio->clear();
  cmbTiposPrecio->addItem(QStringLiteral("Precio Público"));
  const QString cap = QStringLiteral("CaptionPrecios");
  // Each entry keeps its price level: a level without caption is left out of the list.
  int nivel = 1;
  cmbTiposPrecio->setItemData(0, nivel);
  for (auto [k, def] : {std::pair{"CaptionPrecio2", "Precio Menudeo"}, std::pair{"CaptionPrecio3", "Precio Mayoreo"},
                        std::pair{"CaptionPrecio4", "Precio Costo"}}) {
    // The level rises even when the caption is empty, so list position and price level can differ.
    // With an empty third caption the list holds levels 1, 2 and 4: the last entry sits at index 2
    // and carries 4. Use the item data, not the index, as the level.
    ++nivel;
    const QString t = ini.ReadString(cap, QLatin1String(k), QLatin1String(def));
    if (!t.isEmpty())
      cmbTiposPrecio->addItem(t, nivel);
  }

  ConfigClaves::Lee(ini, this, SaveConfig);
  const QString ticket = ini.ReadString(Seccion(), QStringLiteral("PrinterTicketName"), QString());
  if (!ticket.isEmpty())
    rezConsts::sPrinterTicketName = ticket;
  // Remembers the ticket printer in force, so that FormClose can put it back if another is chosen
  // and not saved. An empty stored name leaves the global as it was.
  FImpresoraTicket = rezConsts::sPrinterTicketName;
  MuestraOpcionPuntos();

  // Position and page: both coordinates, or none.
  ui::RestauraPosicion(this, ini, Seccion());
  // Read as text so that a missing or non-numeric value leaves ok false and the current page
  // unchanged. The range check covers an index stored when the window had more pages.
  const QString ficha = ini.ReadString(Seccion(), QStringLiteral("Ficha"), QString());
  bool ok = false;
  const int indice = ficha.toInt(&ok);
  if (ok && indice >= 0 && indice < pgeGeneral->count())
    pgeGeneral->setCurrentIndex(indice);
}

void TfrmConfig::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // A show event comes each time the window is shown again. Loading once keeps a later one from
  // reading the database values over edits not yet saved.
  if (!FMostrada) {
    FMostrada = true;
    FormShow();
  }
}

void TfrmConfig::FormShow()
{
  IsShowing = true;
  try {
    LeeConfigBaseDatos();
    CargaCajas();
    CargaAlmacenes();
    CargaTiposPago();
    CargaComprobantes();
    CargaDescuentosPago();
    // The snapshot is taken after all the loads, so it holds the values as the controls show them.
    // Keys in FPagosSinGuardar are taken out again, which leaves them without a baseline. If a
    // load throws, the remaining loads and the snapshot are skipped, but the tree is still built
    // below.
    SaveBase = ValoresBaseDatos();
    for (const QString& clave : FPagosSinGuardar)
      SaveBase.remove(clave);
  } catch (const std::exception& e) {
    ui::MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  }
  ActualizaCajon();
  const bool sonido = W<QCheckBox>("chkPlaySound")->isChecked();
  W<QLineEdit>("txtSonidoError")->setEnabled(sonido);
  W<QPushButton>("btnSonidoError")->setEnabled(sonido);
  ActualizaPuntos();
  CreaArbolOpciones();
}

// --- Tree ------------------------------------------------------------------------------------

void TfrmConfig::CreaArbolOpciones()
{
  OptionsManager.Clear();
  auto pagina = [this](const char* n) { return W<QWidget>(n); };
  // A name without a matching group box gives a null Panel, and MainTreeChange ignores a node
  // whose item has none.
  auto grupo = [this](const QString& n) { return static_cast<QWidget*>(findChild<QGroupBox*>(n)); };
  auto nuevo = [](TOptionItem* padre, const QString& caption, QWidget* panel) {
    TOptionItem* i = padre->Add();
    i->Caption = caption;
    i->Panel = panel;
    return i;
  };
  // For a page split into group boxes: choosing its node runs OnEvent, which leaves only the box
  // given here visible.
  auto primero = [this](TOptionItem* i, QWidget* first) {
    i->FirstPanel = first;
    i->OnEvent = [this](TOptionItem* item) { MuestraPrimerPanel(item); };
  };
  TOptionItem* root = OptionsManager.Items.get();

  // An entry for a group box must hang from the item of the page that holds the box, because
  // MuestraGrupo opens the owner's Panel and looks for the box among that page's groups. Entries
  // for whole pages, such as "Compras" or "Báscula", can hang anywhere, since MainTreeChange opens
  // their Panel directly.
  TOptionItem* gen = nuevo(root, QStringLiteral("General"), pagina("tabGeneral"));
  primero(gen, grupo(QStringLiteral("grpGeneral")));
  nuevo(gen, QStringLiteral("Actualizaciones"), grupo(QStringLiteral("grpActualizaciones")));
  nuevo(gen, QStringLiteral("Artículos"), grupo(QStringLiteral("grpArticulos")));
  nuevo(gen, QStringLiteral("Clientes"), grupo(QStringLiteral("grpClientes")));
  nuevo(gen, QStringLiteral("Etiquetado"), grupo(QStringLiteral("grpEtiquetado")));
  nuevo(gen, QStringLiteral("Respaldo"), grupo(QStringLiteral("grpRespaldo")));
  nuevo(gen, QStringLiteral("Sucursales"), grupo(QStringLiteral("grpSucursales")));
  nuevo(gen, QStringLiteral("Servidor de Facturación"), grupo(QStringLiteral("grpFacturacionGeneral")));
  nuevo(gen, QStringLiteral("Logging"), grupo(QStringLiteral("grpLogging")));
  nuevo(gen, QStringLiteral("Compras"), pagina("tabCompras"));
  TOptionItem* ven = nuevo(gen, QStringLiteral("Ventas"), pagina("tabVentas"));
  primero(ven, grupo(QStringLiteral("grpVentas")));
  ven->IsOwner = true;
  nuevo(ven, QStringLiteral("Apartados"), grupo(QStringLiteral("grpApartados")));
  nuevo(ven, QStringLiteral("Monedero Electrónico"), grupo(QStringLiteral("grpMonederoElectronico")));
  nuevo(ven, QStringLiteral("Pagos con tarjeta"), grupo(QStringLiteral("grpPagosTarjeta")));
  nuevo(ven, QStringLiteral("Retiros de Efectivo"), grupo(QStringLiteral("grpRetiros")));
  nuevo(ven, QStringLiteral("Facturación"), grupo(QStringLiteral("grpFacturacion")));
  nuevo(gen, QStringLiteral("Ventas Touch"), grupo(QStringLiteral("grpTouchPanel")));
  nuevo(root, QStringLiteral("Comprobantes"), pagina("tabComprobantes"));
  nuevo(root, QStringLiteral("Descuentos"), pagina("tabDescuentos"));
  TOptionItem* rep = nuevo(root, QStringLiteral("Reportes"), pagina("tabReportes"));
  primero(rep, grupo(QStringLiteral("grpMainReportes")));
  for (const ConfigClaves::TGrupoReportes& g : ConfigClaves::GruposReportes())
    nuevo(rep, g.Caption, grupo(g.Grupo));
  TOptionItem* dis = nuevo(root, QStringLiteral("Dispositivos"), pagina("tabDispositivos"));
  primero(dis, grupo(QStringLiteral("grpDispositivos")));
  nuevo(dis, QStringLiteral("Impresoras"), grupo(QStringLiteral("grpImpresoras")));
  nuevo(dis, QStringLiteral("Báscula"), pagina("tabBascula"));
  nuevo(dis, QStringLiteral("Cajón Serial"), pagina("tabCajonSerial"));
  nuevo(dis, QStringLiteral("Lector Serial"), pagina("tabLectorSerial"));

  // LlenaArbol
  TreeEstate.insert(tcChanging);
  MainTree->clear();
  for (int i = 0; i < root->Count(); ++i)
    LlenaNodos(root->GetItem(i), nullptr);
  MainTree->expandAll();
  TreeEstate.remove(tcChanging);
  // Called once the flag is off, so MainTreeChange is free to react to the selection of the
  // current page's node.
  SincronizaArbol();
}

void TfrmConfig::LlenaNodos(TOptionItem* item, QTreeWidgetItem* padre)
{
  auto* nodo = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(MainTree);
  nodo->setText(0, item->Caption);
  // Links node and item both ways: ItemDe goes from node to item through this data, while
  // MuestraGrupo and SincronizaArbol go from item to node through Tag. The node only borrows the
  // item, which belongs to OptionsManager, so the tree has to be filled again whenever the options
  // are rebuilt. The pointer travels as void*, so ItemDe must cast it back to the same type.
  nodo->setData(0, kRolItem, QVariant::fromValue(static_cast<void*>(item)));
  item->Tag = nodo;
  for (int i = 0; i < item->Count(); ++i)
    LlenaNodos(item->GetItem(i), nodo);
}

TOptionItem* TfrmConfig::ItemDe(QTreeWidgetItem* nodo) const
{
  return nodo ? static_cast<TOptionItem*>(nodo->data(0, kRolItem).value<void*>()) : nullptr;
}

void TfrmConfig::MainTreeChange(QTreeWidgetItem* nodo)
{
  if (TreeEstate.contains(tcChanging))
    return;
  TOptionItem* item = ItemDe(nodo);
  if (!item || !item->Panel)
    return;
  // An item stands for a group box or for a whole page. A group box is no page of pgeGeneral, so
  // MuestraGrupo first opens the page of its owner.
  if (qobject_cast<QGroupBox*>(item->Panel)) {
    MuestraGrupo(item);
    return;
  }
  // Set only around the page change, so that whatever it triggers does not come back in here. The
  // first panel is shown afterwards, with the flag off.
  TreeEstate.insert(tcChanging);
  pgeGeneral->setCurrentWidget(item->Panel);
  TreeEstate.remove(tcChanging);
  if (item->FirstPanel && item->OnEvent)
    item->OnEvent(item);
}

void TfrmConfig::MuestraPrimerPanel(TOptionItem* item)
{
  // Hides the boxes of the child entries; a child that is a page of its own fails the cast and is
  // left alone. The loop after it covers the boxes registered for this page, including those
  // without an entry in the tree.
  for (int i = 0; i < item->Count(); ++i)
    if (auto* g = qobject_cast<QGroupBox*>(item->GetItem(i)->Panel))
      g->setVisible(false);
  if (item->FirstPanel) {
    for (QGroupBox* g : FGruposPagina.value(item->Panel))
      g->setVisible(g == item->FirstPanel);
    sGrupoActual = item->FirstPanel->objectName();
  }
}

void TfrmConfig::MuestraGrupo(TOptionItem* item)
{
  if (TreeEstate.contains(tcChanging))
    return;
  // Held to the end because selecting the node below can call MainTreeChange, which would
  // otherwise start this method again.
  TreeEstate.insert(tcChanging);
  TOptionItem* owner = item->getOwner();
  if (owner->Panel && pgeGeneral->indexOf(owner->Panel) >= 0 && pgeGeneral->currentWidget() != owner->Panel)
    pgeGeneral->setCurrentWidget(owner->Panel);
  sGrupoActual = item->Panel->objectName();
  // Boxes are matched by object name, so two boxes of one page must not share a name or both would
  // show.
  for (QGroupBox* g : FGruposPagina.value(owner->Panel))
    g->setVisible(g->objectName() == sGrupoActual);
  if (item->Tag) {
    MainTree->setCurrentItem(item->Tag);
    MainTree->setFocus();
  }
  TreeEstate.remove(tcChanging);
}

TOptionItem* TfrmConfig::BuscaOpcionPagina(TOptionItem* item, QWidget* pagina)
{
  // Searches depth first and tests each child before its descendants. The item passed in is not
  // tested itself, and a page without an entry gives nullptr, which SincronizaArbol takes as
  // nothing to select.
  for (int i = 0; i < item->Count(); ++i) {
    TOptionItem* hijo = item->GetItem(i);
    if (hijo->Panel == pagina)
      return hijo;
    if (TOptionItem* r = BuscaOpcionPagina(hijo, pagina))
      return r;
  }
  return nullptr;
}

void TfrmConfig::SincronizaArbol()
{
  TOptionItem* item = BuscaOpcionPagina(OptionsManager.Items.get(), pgeGeneral->currentWidget());
  if (item && item->Tag) {
    MainTree->setCurrentItem(item->Tag);
    MainTree->setFocus();
  }
}

void TfrmConfig::MuestraPagina(QWidget* pagina, QWidget* foco)
{
  // Takes the user to a control that failed validation, which may be on another page or in a
  // hidden group box. The tree selection is not moved here. Without foco only the page changes.
  pgeGeneral->setCurrentWidget(pagina);
  if (foco) {
    // A group box of the page hiding the control is shown with it.
    for (QGroupBox* g : FGruposPagina.value(pagina))
      if (g->isAncestorOf(foco)) {
        for (QGroupBox* otro : FGruposPagina.value(pagina))
          otro->setVisible(otro == g);
        sGrupoActual = g->objectName();
      }
    foco->setFocus();
  }
}

// --- Validation and save --------------------------------------------------------------------

bool TfrmConfig::ValidaConfiguracion()
{
  // Takes the focus from the box being edited, so that it finishes its edit before the values are
  // read: a spin box, for one, turns the typed text into its value when it loses the focus.
  btnAplicar->setFocus();
  // Returns false so that each check can report, show the control and leave in one statement. The
  // first failure ends the validation, and nothing has been written by then.
  auto falla = [this](const QString& texto, const char* pagina, QWidget* foco) {
    ui::MessageBox(texto, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    MuestraPagina(W<QWidget>(pagina), foco);
    return false;
  };
  // toInt gives 0 for text that is no number, so "", "abc", "0" and "-1" are all refused here.
  if (cmbCaja->currentText().trimmed().toInt() <= 0)
    return falla(QStringLiteral("Introduce el número de caja"), "tabGeneral", cmbCaja);
  if (cmbAlmacen->currentIndex() < 0)
    return falla(QStringLiteral("Selecciona el almacén de trabajo"), "tabGeneral", cmbAlmacen);
  const std::initializer_list<std::pair<const char*, const char*>> copias = {
      {"txtCopiAjuste", "los ajustes"},       {"txtCopiCotiza", "las cotizaciones"},
      {"txtCopiFact", "las facturas"},        {"txtCopiNota", "las notas"},
      {"txtCopiTicket", "los tickets"},       {"txtCopiDevolucion", "las devoluciones"},
      {"txtCopiNotaCred", "las notas de credito"}, {"txtCopiPedido", "los pedidos"}};
  for (auto [n, texto] : copias) {
    QSpinBox* s = W<QSpinBox>(n);
    if (s->value() < 1)
      return falla(QStringLiteral("Introduce un número de copias válido para ") + QLatin1String(texto),
                   "tabComprobantes", s);
  }
  if (W<QCheckBox>("chkBasculaEtiquetadora")->isChecked()) {
    QLineEdit* inicio = W<QLineEdit>("txtInicioCodigoBasculaEtiquetadora");
    // Prefix, item code, weight and check digits must fill the 13 characters exactly. A prefix
    // "20" with 5, 5 and 1 gives 2 + 5 + 5 + 1 = 13 and passes; with 6 for the weight it gives 14
    // and is refused.
    const int largo = inicio->text().trimmed().size() + W<QSpinBox>("txtCaracteresCodigoBasculaEtiquetadora")->value() +
                      W<QSpinBox>("txtCaracteresPesoBasculaEtiquetadora")->value() +
                      W<QSpinBox>("txtCodigoVerificacion")->value();
    if (largo != 13)
      return falla(QStringLiteral("La cantidad de caracteres configurados en el código de la báscula etiquetadora "
                                  "difiere de 13, favor de verificar"),
                   "tabBascula", inicio);
  }
  if (auto* cantidad = W<QDoubleSpinBox>("txtCantidad"); cantidad->value() <= 0)
    return falla(kCantidadMaximaInvalida, "tabGeneral", cantidad);
  // The branch ports are TCP ports, checked as the mail port is. One stored before and left as
  // it is, is not written, so it is not checked either.
  const std::initializer_list<std::pair<const char*, const char*>> puertos = {
      {"txtHostPuerto", "Sucursales/HostPuerto"}, {"txtPuertoWebSocket", "Sucursales/PuertoWebSocket"}};
  for (auto [n, id] : puertos) {
    QLineEdit* puerto = W<QLineEdit>(n);
    if (puerto->text() != SaveConfig.value(QLatin1String(id)).toString() &&
        !TextoConfiguracion::PuertoValido(puerto->text()))
      return falla(TextoConfiguracion::kPuertoIncorrecto, "tabGeneral", puerto);
  }
  // A text the save would write must come back as it is: one line of Windows-1252.
  auto texto = [this](QWidget* control, const QString& valor, const QString& clave) {
    QString campo = TextoConfiguracion::Etiqueta(control);
    // A control that no label names is reported by its ini key, so the message still tells which
    // setting is wrong.
    if (campo.isEmpty())
      campo = clave;
    const QString problema = TextoConfiguracion::Problema(campo, valor);
    if (problema.isEmpty())
      return true;
    ui::MessageBox(problema, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    // The key table does not say which page a control is on, so the page is found by looking for
    // the one that contains it.
    for (int i = 0; i < pgeGeneral->count(); ++i)
      if (pgeGeneral->widget(i)->isAncestorOf(control))
        MuestraPagina(pgeGeneral->widget(i), control);
    return false;
  };
  // The same comparison GuardaConfiguracion makes before writing. An old stored text that would
  // fail the check does not block the save as long as it is left alone.
  if (cmbAlmacen->currentText() != SaveConfig.value(QStringLiteral("Config/Almacen")).toString() &&
      !texto(cmbAlmacen, cmbAlmacen->currentText(), QStringLiteral("Almacen")))
    return false;
  for (const ConfigClaves::TClave& c : ConfigClaves::Claves()) {
    // Only free text can hold a character or line break the file cannot keep, and a read-only key
    // is not checked.
    if (c.Forma != ConfigClaves::TForma::Texto || c.SoloLectura)
      continue;
    QWidget* control = findChild<QWidget*>(c.Control);
    if (!control)
      continue;
    const QString valor = ConfigClaves::ValorControl(c, this).toString();
    if (valor != SaveConfig.value(c.Id()).toString() && !texto(control, valor, c.Clave))
      return false;
  }
  return true;
}

bool TfrmConfig::GuardaConfiguracion()
{
  // Collects the "Section/Key" id of every key this method or ConfigClaves::Guarda reports as
  // written; EfectosInmediatos acts on these ids alone.
  QStringList escritas;
  try {
    // Runs before config.ini is opened for writing, so a failure here leaves the file untouched
    // and the window open.
    AgregaCaja();
  } catch (const std::exception& e) {
    ui::MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    if (cmbCaja->currentText() != SaveConfig.value(QStringLiteral("Config/Caja")).toString()) {
      ini.WriteText(Seccion(), QStringLiteral("Caja"), cmbCaja->currentText());
      escritas << QStringLiteral("Config/Caja");
      // The baseline follows the write, so a later "Aplicar" in the same window does not write an
      // unchanged value again.
      SaveConfig.insert(QStringLiteral("Config/Caja"), cmbCaja->currentText());
    }
    if (cmbAlmacen->currentText() != SaveConfig.value(QStringLiteral("Config/Almacen")).toString()) {
      ini.WriteText(Seccion(), QStringLiteral("Almacen"), cmbAlmacen->currentText());
      escritas << QStringLiteral("Config/Almacen");
      SaveConfig.insert(QStringLiteral("Config/Almacen"), cmbAlmacen->currentText());
      const QVariant clave =
          db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave from almacenes\nWHERE nombre = :nombre"))
              .p(QStringLiteral("nombre"), cmbAlmacen->currentText())
              .Escalar();
      // The file keeps the warehouse by name and also by its database key. When the query finds no
      // row for the name, only the name is written.
      if (clave.isValid())
        ini.WriteInteger(QStringLiteral("Almacenes"), QStringLiteral("ClaveAlmacenTienda"), clave.toInt());
    }
    escritas << ConfigClaves::Guarda(ini, this, SaveConfig);
    // Once the printer is stored it becomes the one FormClose leaves in force.
    if (escritas.contains(QStringLiteral("Config/PrinterTicketName")))
      FImpresoraTicket = W<QComboBox>("cmbPrinters")->currentText();
    // Without a stored drawer port the drawer has none, while the box shows its default:
    // with the drawer enabled on the parallel port, the port shown is stored.
    if (W<QCheckBox>("chkEnableCajon")->isChecked() &&
        ConfigClaves::IndiceRadio(W<QGroupBox>("rgIndexPrinterConection")) == 0 &&
        !ini.ValueExists(Seccion(), QStringLiteral("PuertoCajon"))) {
      ini.WriteText(Seccion(), QStringLiteral("PuertoCajon"), W<QLineEdit>("txtPuertoCajon")->text());
      escritas << QStringLiteral("Config/PuertoCajon");
    }
  } catch (const ini::EIniFileException&) {
    // What was written stays written; the immediate effects of those keys still apply.
    EfectosInmediatos(escritas);
    ui::MessageBox(QStringLiteral("No se pudo escribir la configuración en %1: revise que el archivo y su carpeta "
                                  "permitan escribir y vuelva a guardar.")
                       .arg(rezConsts::ArchivoConfiguracion()),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  } catch (const std::exception& e) {
    // Also reached when the warehouse query or AgregaCaja's later companions in this block throw
    // after some keys were written: the running program has to match what the file already holds.
    EfectosInmediatos(escritas);
    ui::MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  EfectosInmediatos(escritas);

  try {
    // Last, because it is a separate store: if it fails, the ini keys stay written and their
    // effects stay applied, and false keeps the window open for another try.
    GuardaBaseDatos();
  } catch (const std::exception& e) {
    ui::MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  return true;
}

void TfrmConfig::EfectosInmediatos(const QStringList& escritas)
{
  // Only ids in the list take effect. After a partial save the list is shorter, and a setting that
  // was not written keeps its old value in memory.
  auto cambio = [&escritas](const char* id) { return escritas.contains(QLatin1String(id)); };
  if (cambio("Updates/EnabledUpdates"))
    rezConsts::bEnabledUpdates = W<QCheckBox>("chkEnabledUpdates")->isChecked();
  if (cambio("Updates/UrlUpdates")) {
    rezConsts::sUrlUpdates = W<QLineEdit>("txtUrlUpdates")->text();
    // The update component asks the new address from now on.
    if (dmWebUpdate::dmUpdate)
      dmWebUpdate::dmUpdate->mxWebUpdate->ProductInfo.SetURL(rezConsts::sUrlUpdates);
  }
  if (cambio("Ventas/MostrarCamposIva")) {
    rezConsts::bMostrarCamposIva = W<QCheckBox>("chkMostrarCamposIva")->isChecked();
    SaveConfig.insert(QStringLiteral("Ventas/MostrarCamposIva"), rezConsts::bMostrarCamposIva);
    Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_ACTIVAIVA, 0);
  }
  if (cambio("Ventas/MostrarArticulosSAT"))
    rezConsts::bMostrarArticulosSAT = W<QCheckBox>("chkMostrarArticulosSAT")->isChecked();
  if (cambio("Extra/SonidoError")) {
    const QString archivo = W<QLineEdit>("txtSonidoError")->text();
    // When the file does not exist the sound already in memory stays in use, although the new path
    // is stored.
    if (QFile::exists(archivo))
      rezConsts::sSonidoError = rezFunc::LeeArchivo(archivo);
  }
  // The session starts the watchdog stored: a new path replaces the one its entry starts.
  if (cambio("Facturacion/Velmor") && W<QCheckBox>("chkStart")->isChecked())
    RegistraVelmor();
  if (cambio("Config/EnableComisionTarjeta")) {
    rezConsts::bEnableComisionTarjeta = W<QCheckBox>("chkEnableComisionTarjeta")->isChecked();
    Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_ACTIVACOMISIONTARJETA, 0);
  }
}

void TfrmConfig::btnAplicarClick(QPushButton* sender)
{
  if (!ValidaConfiguracion())
    return;
  if (!GuardaConfiguracion())
    return;   // the database half failed: the window stays open with the user's changes
  // Both buttons save the same way. Only "Aceptar" closes the window, through accept and done, and
  // so through FormClose.
  if (sender == btnAceptar)
    accept();
}

// --- Closing ---------------------------------------------------------------------------------

void TfrmConfig::FormClose()
{
  // Closing from the window frame gets here twice: closeEvent calls it, and QDialog::closeEvent
  // then rejects the dialog, which runs done. The flag makes the second call do nothing.
  if (FCerrada)
    return;
  FCerrada = true;
  // A ticket printer chosen and not saved is not left in force.
  rezConsts::sPrinterTicketName = FImpresoraTicket;
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteString(Seccion(), QStringLiteral("Posy"), QString::number(y()));
    ini.WriteString(Seccion(), QStringLiteral("Posx"), QString::number(x()));
    // The page is stored by its index, which LeeConfiguracion reads back, so changing the order of
    // the pages makes a stored value open a different one.
    ini.WriteString(Seccion(), QStringLiteral("Ficha"), QString::number(pgeGeneral->currentIndex()));
  } catch (const ini::EIniFileException&) {
    ui::MessageBox(QStringLiteral("No se pudo guardar la posición de la ventana en %1.").arg(rezConsts::ArchivoConfiguracion()),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  }
}

void TfrmConfig::done(int r)
{
  // accept and reject both end in done, so this covers the buttons and Esc. It runs before
  // QDialog::done hides the window, while position and page are still those the user left.
  FormClose();
  QDialog::done(r);
}

void TfrmConfig::closeEvent(QCloseEvent* event)
{
  FormClose();
  QDialog::closeEvent(event);
}

} // namespace Config
