/*
 * Decides at start-up whether the set-up wizard has to run, and runs it. VerificaPrimerInicio
 * reads the StartUp mark from config.ini and, when it is not set, loads the stored settings into a
 * modal dialog. CurPage drives the dialog: moving forward connects to the database, then stores
 * the company name and fills the combos before the sales page shows. Finishing saves config.ini
 * and the config table, points the report templates at the database, and sets the mark last.
 * FFinalizando shuts out other commands while that save runs.
 */
#include "core/startup/AsistenteUnit.h"

#include "core/startup/Skins.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/os/Archivos.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace AsistenteUnit {

// Does not own the dialog: VerificaPrimerInicio holds it and sets this pointer while the wizard
// lives.
TfrmAsistenteInicial* frmAsistenteInicial = nullptr;

namespace {

// Some config.ini flags are stored as S or N and others through WriteBool. Each key must be
// written in the form CargaConfiguracion reads, which for these is an exact comparison with "S".
QString SN(bool valor) { return valor ? QStringLiteral("S") : QStringLiteral("N"); }

// The log line is written before the message box, so the error is already recorded while the box
// waits for the user.
void MuestraExcepcion(const QString& clase, const QString& mensaje) {
  synlog::Log(synlog::sllError, clase + QStringLiteral(" ") + mensaje);
  ui::MessageBox(clase + QStringLiteral(" Se provocó la excepción : ") + mensaje, QStringLiteral("Error"),
                 ui::MB_OK | ui::MB_ICONERROR);
}

// Needs the exception by reference: the cast looks at its real type to find the database message,
// and a copy made as std::exception would have lost it. Other exceptions have what() read as
// UTF-8.
void MuestraExcepcion(const std::exception& e) {
  if (const auto* dbError = dynamic_cast<const db::EZDatabaseError*>(&e))
    MuestraExcepcion(QStringLiteral("EZDatabaseError"), dbError->Message());
  else
    MuestraExcepcion(QStringLiteral("Exception"), QString::fromUtf8(e.what()));
}

// The folder of the report templates: [Reportes] DirReportes, taken from the program
// folder when relative (the program's own folder is where relative paths start).
QString CarpetaReportes() {
  // Backslashes are turned before the path is tested and joined, so "Reportes\Tickets" becomes
  // "Reportes/Tickets" under the program folder. A missing setting is an empty, relative path and
  // gives the program folder itself.
  QString dir = ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), QString());
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QDir::isRelativePath(dir)) dir = os::programFolder() + dir;
  return dir;
}

}  // namespace

// --- Server search --------------------------------------------------------------------------

QStringList CandidatosServidor(const QString& sServidor) {
  // The list has a single entry, the typed name or localhost when the field is blank. The search
  // thread takes a list, so more candidates can be added here without changing it.
  const QString nombre = sServidor.trimmed();
  return {nombre.isEmpty() ? QStringLiteral("localhost") : nombre};
}

// Blocks the calling thread for up to msEspera milliseconds, which is why the window runs it from
// TBuscaServidores. True means that something accepted a TCP connection on the port, not that a
// database answered.
bool PruebaServidor(const QString& host, int puerto, int msEspera) {
  QTcpSocket socket;
  socket.connectToHost(host, quint16(puerto));
  const bool ok = socket.waitForConnected(msEspera);
  // Drops the connection at once instead of waiting for an orderly close; nothing was sent on it.
  socket.abort();
  return ok;
}

// The thread keeps its own list, so the search does not depend on the text field after it starts.
TBuscaServidores::TBuscaServidores(QStringList candidatos, int puerto, int msEspera, QObject* owner)
    : QThread(owner), FCandidatos(std::move(candidatos)), FPuerto(puerto), FEspera(msEspera) {}

// Destroying a QThread that still runs is a fatal error in Qt, and run() reads the members of this
// class, so the wait has to happen here, before they go.
TBuscaServidores::~TBuscaServidores() { wait(); }

void TBuscaServidores::run() {
  for (const QString& c : FCandidatos) {
    // The request is looked at between candidates only. A probe under way runs to its end, so
    // stopping the search can take as long as FEspera.
    if (isInterruptionRequested()) return;
    // Emitted from the worker thread; the window's connection names the window as receiver, so Qt
    // queues the call to the window's own thread, where widgets may be touched.
    if (PruebaServidor(c, FPuerto, FEspera)) Q_EMIT Encontrado(c);
  }
}

// --- The window ------------------------------------------------------------------------------

TfrmAsistenteInicial::TfrmAsistenteInicial(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmAsistenteInicial"));
  setWindowTitle(QStringLiteral("Asistente de configuración."));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName(QStringLiteral("Notebook1"));
  layout->addWidget(Notebook1, 1);

  // Adds a page to Notebook1 and returns its layout, from which the callers get the page through
  // parentWidget(). The calls below must follow the order of TWizardPage, because MuestraPagina
  // uses the value of CurPage as the page index.
  auto pagina = [this](const char* nombre, const QString& titulo) {
    auto* p = new QWidget(Notebook1);
    p->setObjectName(QLatin1String(nombre));
    auto* l = new QVBoxLayout(p);
    auto* t = new QLabel(titulo, p);
    QFont f = t->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    t->setFont(f);
    t->setWordWrap(true);
    l->addWidget(t);
    Notebook1->addWidget(p);
    return l;
  };
  auto check = [](QWidget* parent, const QString& texto, const char* nombre) {
    auto* c = new QCheckBox(texto, parent);
    c->setObjectName(QLatin1String(nombre));
    return c;
  };
  auto combo = [](QWidget* parent, const char* nombre) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(nombre));
    return c;
  };

  // wpWelcome
  {
    auto* l = pagina("tabBienvenida", QStringLiteral("Bienvenido al asistente de configuración inicial"));
    auto* texto = new QLabel(QStringLiteral("Este asistente le ayudará a dejar listo el punto de venta: el nombre del "
                                            "comercio y la forma de trabajar de las pantallas de ventas y de compras."),
                             l->parentWidget());
    texto->setWordWrap(true);
    l->addWidget(texto);
    l->addStretch();
  }
  // wpDataBase
  {
    auto* l = pagina("tabBaseDatos", QStringLiteral("Servidor de la base de datos"));
    QWidget* p = l->parentWidget();
    auto* form = new QFormLayout();
    txtServidor = new QLineEdit(p);
    txtServidor->setObjectName(QStringLiteral("txtServidor"));
    btnBuscarServidor = new QPushButton(QStringLiteral("Buscar"), p);
    btnBuscarServidor->setObjectName(QStringLiteral("btnBuscarServidor"));
    // Push buttons in a QDialog are auto-default: with the focus on one, Enter would press it.
    // Turning that off here and on the other buttons leaves Enter to NextButton.
    btnBuscarServidor->setAutoDefault(false);
    auto* fila = new QHBoxLayout();
    fila->addWidget(txtServidor, 1);
    fila->addWidget(btnBuscarServidor);
    form->addRow(QStringLiteral("Servidor:"), fila);
    l->addLayout(form);
    lstServidores = new QListWidget(p);
    lstServidores->setObjectName(QStringLiteral("lstServidores"));
    l->addWidget(lstServidores, 1);
    connect(btnBuscarServidor, &QPushButton::clicked, this, [this] { btnBuscarServidorClick(); });
    // Found servers are only listed; a double click is what copies one into the field that
    // GuardaConfiguracion saves.
    connect(lstServidores, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { txtServidor->setText(item->text()); });
  }
  // wpEmpresa
  {
    auto* l = pagina("tabEmpresa", QStringLiteral("Datos generales"));
    QWidget* p = l->parentWidget();
    auto* form = new QFormLayout();
    txtNombreComercio = new QLineEdit(p);
    txtNombreComercio->setObjectName(QStringLiteral("txtNombreComercio"));
    txtNombreComercio->setMaxLength(100);
    auto* label = new QLabel(QStringLiteral("Nombre del comercio:"), p);
    label->setBuddy(txtNombreComercio);
    form->addRow(label, txtNombreComercio);
    l->addLayout(form);
    l->addStretch();
  }
  // wpVentas
  {
    auto* l = pagina("tabVentas", QStringLiteral("Configuración de la pantalla de ventas"));
    QWidget* p = l->parentWidget();
    chkBajoInventario = check(p, QStringLiteral("Mostrar Mensaje de producto bajo en inventario."), "chkBajoInventario");
    chkCantidad = check(p,
                        QStringLiteral("Mostrar automáticamente el cuadro de diálogo \"Cantidad\" cuando se capture un código."),
                        "chkCantidad");
    chkAgrupar = check(p, QStringLiteral("Agrupar artículos con el mismo código."), "chkAgrupar");
    chkCobrarEnter = check(p, QStringLiteral("Permitir cobrar con la tecla ENTER."), "chkCobrarEnter");
    chkEnablePromociones = check(p, QStringLiteral("Habilitar promociones."), "chkEnablePromociones");
    chkExVShowDlgPrintTicket = check(p, QStringLiteral("Mostrar cuadro de diálogo imprimir ticket."), "chkExVShowDlgPrintTicket");
    for (QCheckBox* c : {chkBajoInventario, chkCantidad, chkAgrupar, chkCobrarEnter, chkEnablePromociones, chkExVShowDlgPrintTicket})
      l->addWidget(c);
    auto* form = new QFormLayout();
    // The combos on this page and the next stay empty until EntraVentas fills them, since the
    // payment kinds come from the database. cmbTiposPrecio is the exception: CargaConfiguracion
    // fills it from config.ini.
    cmbComprobantes = combo(p, "cmbComprobantes");
    cmbTipoPago = combo(p, "cmbTipoPago");
    cmbTiposPrecio = combo(p, "cmbTiposPrecio");
    form->addRow(QStringLiteral("Comprobante por defecto:"), cmbComprobantes);
    form->addRow(QStringLiteral("Tipo de pago por defecto:"), cmbTipoPago);
    form->addRow(QStringLiteral("Precio por defecto:"), cmbTiposPrecio);
    l->addLayout(form);
    l->addStretch();
  }
  // wpCompras
  {
    auto* l = pagina("tabCompras", QStringLiteral("Configuración de la pantalla de compras"));
    QWidget* p = l->parentWidget();
    auto* form = new QFormLayout();
    cmbCompCompras = combo(p, "cmbCompCompras");
    cmbPagoCompras = combo(p, "cmbPagoCompras");
    form->addRow(QStringLiteral("Comprobante por defecto:"), cmbCompCompras);
    form->addRow(QStringLiteral("Tipo de pago por defecto:"), cmbPagoCompras);
    l->addLayout(form);
    chkCantCompras = check(p, QStringLiteral("Mostrar automáticamente \"cantidad\"."), "chkCantCompras");
    chkArtProveedor = check(p, QStringLiteral("Aceptar únicamente los artículos proporcionados por el proveedor seleccionado."),
                            "chkArtProveedor");
    chkExCShowDlgPrintTicket = check(p, QStringLiteral("Mostrar cuadro de diálogo imprimir ticket."), "chkExCShowDlgPrintTicket");
    for (QCheckBox* c : {chkCantCompras, chkArtProveedor, chkExCShowDlgPrintTicket}) l->addWidget(c);
    l->addStretch();
  }
  // wpFinished
  {
    auto* l = pagina("tabTerminado", QStringLiteral("Configuración inicial completada"));
    QWidget* p = l->parentWidget();
    auto* texto = new QLabel(QStringLiteral("Presione Finalizar para guardar la configuración."), p);
    texto->setWordWrap(true);
    l->addWidget(texto);
    // Moved one step per template by ActualizaReportes.
    barAvance = new QProgressBar(p);
    barAvance->setObjectName(QStringLiteral("barAvance"));
    barAvance->setValue(0);
    l->addWidget(barAvance);
    l->addStretch();
  }

  BackButton = new QPushButton(QStringLiteral("Anterior"), this);
  BackButton->setObjectName(QStringLiteral("BackButton"));
  BackButton->setAutoDefault(false);
  NextButton = new QPushButton(QStringLiteral("&Siguiente >"), this);
  NextButton->setObjectName(QStringLiteral("NextButton"));
  NextButton->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnCancelar->setAutoDefault(false);
  auto* botones = new QHBoxLayout();
  botones->addStretch();
  botones->addWidget(BackButton);
  botones->addWidget(NextButton);
  botones->addWidget(btnCancelar);
  layout->addLayout(botones);
  connect(BackButton, &QPushButton::clicked, this, [this] { BackButtonClick(); });
  connect(NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });

  FIndexPage = 0;
  CurPage = wpWelcome;
  // Has to come after the buttons are created, because it sets their text and visibility.
  MuestraPagina();
  // No connection is opened here; NextButtonClick does that when the user leaves the welcome page.
  DMDatos = new dm::TdmDatos(this);
  DMDatos->setObjectName(QStringLiteral("DMDatos"));
}

TfrmAsistenteInicial::~TfrmAsistenteInicial() {
  // Asked before the reset, so that a search with candidates left stops after the current probe.
  // The reset then runs the thread's destructor, which waits for it; this keeps its signals from
  // outliving the window.
  if (FBusqueda) FBusqueda->requestInterruption();
  FBusqueda.reset();
  // The test keeps a dialog that is not the registered one from clearing the pointer of another.
  if (frmAsistenteInicial == this) frmAsistenteInicial = nullptr;
}

// Fills the controls whose values live in config.ini, so it needs no database and runs before the
// dialog is shown. The rest waits for EntraVentas.
void TfrmAsistenteInicial::CargaConfiguracion() {
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  auto s = [&f](const char* seccion, const char* clave, const char* def) {
    return f.ReadString(QLatin1String(seccion), QLatin1String(clave), QString::fromUtf8(def));
  };
  auto b = [&f](const char* seccion, const char* clave, bool def) {
    return f.ReadBool(QLatin1String(seccion), QLatin1String(clave), def);
  };
  sSkinName = s("Config", "SkinName", "Office 2007 Blue");
  Skins::SetSkin(sSkinName);
  txtServidor->setText(s("BaseDato", "Servidor", ""));
  // The default is empty, so a missing key leaves the box unticked, as does any value other than
  // "S".
  chkBajoInventario->setChecked(s("Config", "MsgBajoInventario", "") == QLatin1String("S"));
  chkCantidad->setChecked(s("Config", "Cantidad", "") == QLatin1String("S"));
  chkAgrupar->setChecked(s("Config", "Agrupar", "") == QLatin1String("S"));
  chkCobrarEnter->setChecked(b("Config", "CobrarEnter", false));
  chkEnablePromociones->setChecked(b("Config", "Promociones", false));
  // Unlike the other flags, the two ticket dialogs are on when the key is missing.
  chkExVShowDlgPrintTicket->setChecked(b("Extra", "ExVShowDlgPrintTicket", true));
  cmbTiposPrecio->clear();
  // The order is part of the data: the config table stores the position plus one, so "Precio
  // Público" is 1 and "Precio Costo" is 4. Only the last three captions can be changed from
  // config.ini.
  cmbTiposPrecio->addItem(QStringLiteral("Precio Público"));
  cmbTiposPrecio->addItem(s("CaptionPrecios", "CaptionPrecio2", "Precio Menudeo"));
  cmbTiposPrecio->addItem(s("CaptionPrecios", "CaptionPrecio3", "Precio Mayoreo"));
  cmbTiposPrecio->addItem(s("CaptionPrecios", "CaptionPrecio4", "Precio Costo"));
  chkCantCompras->setChecked(s("Compras", "Cantidad", "") == QLatin1String("S"));
  chkArtProveedor->setChecked(b("Compras", "ArtProveedor", false));
  chkExCShowDlgPrintTicket->setChecked(b("Extra", "ExCShowDlgPrintTicket", true));
  BackButton->setVisible(FIndexPage != 0 && CurPage != wpWelcome);
}

// Brings the window in line with CurPage. Code that changes CurPage must call it afterwards, or
// the page on screen and the state drift apart.
void TfrmAsistenteInicial::MuestraPagina() {
  Notebook1->setCurrentIndex(int(CurPage));
  BackButton->setVisible(CurPage != wpWelcome);
  NextButton->setText(CurPage == wpFinished ? QStringLiteral("&Finalizar") : QStringLiteral("&Siguiente >"));
}

// Moves one visible page forward, or saves and closes from the last one. Work that a page depends
// on is done before the page is shown, so a failure leaves the user where they were.
void TfrmAsistenteInicial::NextButtonClick() {
  if (FFinalizando) return;
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmAsistenteInicial.NextButtonClick"));
  if (CurPage != wpFinished) {
    // The loop lets one click cross the database page. From wpWelcome the first pass steps to
    // wpDataBase and continues; the second connects and steps to wpEmpresa. Other pages need a
    // single pass.
    for (;;) {
      if (CurPage == wpDataBase) {
        const bool conectado =
            DMDatos->ConectaInter(QString(), os::programFolder() + rezFunc::ObtieneArchivoBD(), rezFunc::ObtieneContraBD(),
                                  rezFunc::ObtieneUsuarioBD(), QStringLiteral("0"));
        // On failure CurPage stays at wpDataBase while the welcome page is still on screen, since
        // MuestraPagina was not called. The next click therefore goes straight to another
        // connection attempt.
        if (!conectado) {
          ui::MessageBox(QStringLiteral("No se pudo conectar con la base de datos, no es posible continuar."),
                         QStringLiteral("Conexión de Base de Datos"), ui::MB_OK | ui::MB_ICONERROR);
          return;
        }
      }
      // Kept so that a failure in EntraVentas can put the wizard back on the page the user is
      // looking at.
      const TWizardPage anterior = CurPage;
      CurPage = TWizardPage(int(CurPage) + 1);
      if (CurPage == wpDataBase) continue;
      if (CurPage == wpVentas) {
        // Runs with CurPage already advanced but the page not yet shown. After an error the user
        // can correct the name on the company page and press the button again, which repeats the
        // whole step.
        try {
          EntraVentas();
        } catch (const std::exception& e) {
          CurPage = anterior;
          MuestraExcepcion(e);
          return;
        }
      }
      MuestraPagina();
      // The company page has something to type; on the others the focus on NextButton lets Enter
      // go on.
      if (CurPage == wpEmpresa)
        txtNombreComercio->setFocus();
      else
        NextButton->setFocus();
      return;
    }
  }
  // The template pass repaints the window between files: until the save ends, a second
  // Enter, "Anterior", Escape or the close box must not start another command over it.
  FFinalizando = true;
  for (QPushButton* b : {BackButton, NextButton, btnCancelar}) b->setEnabled(false);
  // Reached only from wpFinished, because the loop above either returns or goes round again. A
  // false result leaves the dialog open on the last page with its buttons working, so the save can
  // be repeated.
  const bool terminado = Finaliza();
  FFinalizando = false;
  for (QPushButton* b : {BackButton, NextButton, btnCancelar}) b->setEnabled(true);
  if (terminado) accept();
}

// Runs the steps in order of dependence. Settings that could not be saved stop it; a template that
// could not be updated is reported inside ActualizaReportes and does not.
bool TfrmAsistenteInicial::Finaliza() {
  if (!GuardaConfiguracion()) return false;
  ActualizaReportes();
  // Last of all: only a complete set-up is marked as done.
  try {
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteBool(QStringLiteral("Config"), QStringLiteral("StartUp"), true);
  } catch (const ini::EIniFileException& e) {
    MuestraExcepcion(QStringLiteral("EIniFileException"), e.message());
    return false;
  }
  // Disconnects only once everything is stored. After an earlier failure the connection stays
  // open, because a second attempt needs it for the config table.
  DMDatos->DesconectaInter();
  return true;
}

// Steps over the database page, the mirror of the loop in NextButtonClick: from wpEmpresa it
// passes wpDataBase and stops at wpWelcome. Going forward again from there connects again.
void TfrmAsistenteInicial::BackButtonClick() {
  if (FFinalizando || CurPage == wpWelcome) return;
  do {
    CurPage = TWizardPage(int(CurPage) - 1);
  } while (CurPage == wpDataBase);
  MuestraPagina();
}

// The one way out without saving; Escape and the close box come here too. reject() makes the modal
// call return something other than Accepted, which VerificaPrimerInicio then judges.
void TfrmAsistenteInicial::btnCancelarClick() {
  if (FFinalizando) return;
  if (ui::MessageBox(QStringLiteral("Desea salir de la pantalla de configuración inicial?"),
                     QStringLiteral("Configuración inicial"), ui::MB_YESNO | ui::MB_ICONERROR) == ui::IDYES)
    reject();
}

// The event is refused in every case: after a "yes", reject() closes the dialog by itself, and
// after a "no", or during the save, the window has to stay.
void TfrmAsistenteInicial::closeEvent(QCloseEvent* event) {
  // The close box is a cancel, with the same question.
  event->ignore();
  btnCancelarClick();
}

void TfrmAsistenteInicial::keyPressEvent(QKeyEvent* event) {
  // QDialog would answer Escape with reject() and no question, so the key must not reach the base
  // class.
  if (event->key() == Qt::Key_Escape) {
    btnCancelarClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Starts a search in the background and returns at once; results reach the list one by one through
// Encontrado.
void TfrmAsistenteInicial::btnBuscarServidorClick() {
  // Replacing FBusqueda destroys the old thread object, whose destructor waits. With a search
  // still running that would freeze the window, so the click is ignored.
  if (FBusqueda && FBusqueda->isRunning()) return;
  lstServidores->clear();
  bool ok = false;
  // A port setting that is not a whole number, an empty one included, falls back to 3050.
  int puerto = rezFunc::ObtienePuertoBD().toInt(&ok);
  if (!ok) puerto = 3050;
  // The 1500 milliseconds apply to each candidate, not to the whole search.
  FBusqueda = std::make_unique<TBuscaServidores>(CandidatosServidor(txtServidor->text()), puerto, 1500);
  connect(FBusqueda.get(), &TBuscaServidores::Encontrado, this, [this](const QString& s) { lstServidores->addItem(s); });
  // finished also comes when nothing was found, so the button is always given back after a search.
  connect(FBusqueda.get(), &QThread::finished, this, [this] { btnBuscarServidor->setEnabled(true); });
  btnBuscarServidor->setEnabled(false);
  FBusqueda->start();
}

// Stores the company name and loads the choices of the sales and purchase pages. It runs each time
// the user goes forward from the company page, so it must bear repeating: the combos are cleared
// first and choices made earlier on them are reset. Database errors are left to NextButtonClick.
void TfrmAsistenteInicial::EntraVentas() {
  db::TZQuery q(&DMDatos->sqlBase);
  const QString nombre = txtNombreComercio->text().trimmed();
  q.SQL.setText(QStringLiteral("SELECT rfc, nombre FROM empresa"));
  q.Open();
  const bool hayEmpresa = !q.Eof();
  const QString guardado = hayEmpresa ? q.FieldByName(QStringLiteral("nombre")).AsString().trimmed() : QString();
  q.Close();
  // A database that already holds the shop's company keeps its name unless the user says to
  // replace it: the wizard also runs over a working database when config.ini was lost.
  bool escribe = true;
  // A name this wizard wrote itself may be changed without a question. If "Tienda A" was stored on
  // a first pass and the user comes back and types "Tienda B", guardado equals FNombreEscrito and
  // the new name is written directly.
  if (hayEmpresa && !guardado.isEmpty() && guardado != nombre && guardado != FNombreEscrito) {
    // A blank field never asks and never replaces a stored name; the && ends the test before the
    // message box.
    escribe = !nombre.isEmpty() &&
              ui::MessageBox(QStringLiteral("La base de datos ya tiene los datos de la empresa \"%1\".\n"
                                            "¿Desea reemplazar su nombre por \"%2\"?")
                                 .arg(guardado, nombre),
                             QStringLiteral("Datos generales"), ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
    // Shows the name that stays in force, so that a later pass finds both names equal and does not
    // ask again.
    if (!escribe) txtNombreComercio->setText(guardado);
  }
  if (escribe) {
    // An empty table gets its row here, with the current date; an existing row has only its name
    // changed.
    if (!hayEmpresa) {
      q.SQL.setText(QStringLiteral("INSERT INTO empresa (nombre, fecha) VALUES(:nombre, :fecha)"));
      q.ParamByName(QStringLiteral("fecha")).setAsDateTime(QDateTime::currentDateTime());
    } else {
      q.SQL.setText(QStringLiteral("UPDATE empresa SET nombre = :nombre"));
    }
    q.ParamByName(QStringLiteral("nombre")).setAsString(nombre);
    q.ExecSQL();
    // Set after the statement has run, so a write that failed is not remembered as done.
    FNombreEscrito = nombre;
  }

  q.SQL.setText(QStringLiteral("SELECT comprobantedef, pagodef, precio FROM config"));
  q.Open();
  if (!q.Eof()) {
    sComprobante = q.FieldByName(QStringLiteral("comprobantedef")).AsString();
    sTipoPago = q.FieldByName(QStringLiteral("pagodef")).AsString();
    // The table counts prices from 1 and the combo from 0: a stored 3 selects index 2, the
    // wholesale price.
    cmbTiposPrecio->setCurrentIndex(q.FieldByName(QStringLiteral("precio")).AsInteger() - 1);
  }
  q.Close();

  cmbComprobantes->clear();
  // Only the first letter of the chosen word is saved, so each word here must begin with the
  // letter of its type. APARTADO, whose letter in rezUtils is R, would be saved as A.
  cmbComprobantes->addItems({QStringLiteral("AJUSTE"), QStringLiteral("COTIZACION"), QStringLiteral("DEVOLUCION"),
                             QStringLiteral("FACTURA"), QStringLiteral("NOTA"), QStringLiteral("TICKET"),
                             QStringLiteral("PEDIDO")});
  cmbComprobantes->setCurrentText(QStringLiteral("TICKET"));
  cmbCompCompras->clear();
  cmbCompCompras->addItems({QStringLiteral("AJUSTE"), QStringLiteral("GASTO"), QStringLiteral("MERCANCIA")});
  cmbCompCompras->setCurrentText(QStringLiteral("MERCANCIA"));

  cmbTipoPago->clear();
  cmbPagoCompras->clear();
  q.SQL.setText(QStringLiteral("SELECT clave, nombre, aplica FROM tipopago ORDER BY nombre"));
  q.Open();
  // aplica says where a payment kind is offered: V puts it in the sales combo, C in the purchases
  // one, and a kind with both letters goes in both.
  for (q.First(); !q.Eof(); q.Next()) {
    const QString aplica = q.FieldByName(QStringLiteral("aplica")).AsString();
    const QString nombrePago = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
    if (aplica.contains(QLatin1Char('V'))) {
      cmbTipoPago->addItem(nombrePago);
      // The item just added is the last one, hence count() - 1. If no key matches the shop's
      // stored one, the combo keeps its first item, which Qt selects when it is added to an empty
      // list.
      if (q.FieldByName(QStringLiteral("clave")).AsString() == sTipoPago) cmbTipoPago->setCurrentIndex(cmbTipoPago->count() - 1);
    }
    if (aplica.contains(QLatin1Char('C'))) cmbPagoCompras->addItem(nombrePago);
  }
  q.Close();
  // Without an EFECTIVO entry findText gives -1 and the combo is left with nothing selected. Its
  // text is then empty, and GuardaConfiguracion has no payment kind to look up by name.
  cmbPagoCompras->setCurrentIndex(cmbPagoCompras->findText(QStringLiteral("EFECTIVO")));
}

// Writes config.ini first and the config table second, showing any error itself. If the second
// part fails, the file already has the new values; that does no harm to a repeat, which writes the
// same keys again.
bool TfrmAsistenteInicial::GuardaConfiguracion() {
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmAsistenteInicial.GuardaConfiguracion"));
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    const QString servidor = txtServidor->text().trimmed();
    // The main, image and log databases get the same server, so the three sections must change
    // together.
    f.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), servidor);
    f.WriteString(QStringLiteral("BaseDatoImages"), QStringLiteral("Servidor"), servidor);
    f.WriteString(QStringLiteral("BaseDatoLog"), QStringLiteral("Servidor"), servidor);
    f.WriteString(QStringLiteral("Config"), QStringLiteral("MsgBajoInventario"), SN(chkBajoInventario->isChecked()));
    f.WriteString(QStringLiteral("Config"), QStringLiteral("Cantidad"), SN(chkCantidad->isChecked()));
    f.WriteString(QStringLiteral("Config"), QStringLiteral("Agrupar"), SN(chkAgrupar->isChecked()));
    f.WriteBool(QStringLiteral("Config"), QStringLiteral("CobrarEnter"), chkCobrarEnter->isChecked());
    f.WriteBool(QStringLiteral("Config"), QStringLiteral("Promociones"), chkEnablePromociones->isChecked());
    f.WriteBool(QStringLiteral("Extra"), QStringLiteral("ExVShowDlgPrintTicket"), chkExVShowDlgPrintTicket->isChecked());
    f.WriteString(QStringLiteral("Compras"), QStringLiteral("Cantidad"), SN(chkCantCompras->isChecked()));
    f.WriteBool(QStringLiteral("Compras"), QStringLiteral("ArtProveedor"), chkArtProveedor->isChecked());
    f.WriteBool(QStringLiteral("Extra"), QStringLiteral("ExCShowDlgPrintTicket"), chkExCShowDlgPrintTicket->isChecked());
  } catch (const ini::EIniFileException& e) {
    MuestraExcepcion(QStringLiteral("EIniFileException"), e.message());
    return false;
  }

  try {
    db::TZQuery q(&DMDatos->sqlBase);
    // Turns a payment name into its key, or a null value when no row has that name. It borrows the
    // query that later runs the UPDATE, so it closes the result before returning.
    auto clavePago = [&q](const QString& nombre) {
      q.SQL.setText(QStringLiteral("SELECT clave FROM tipopago WHERE nombre = :nombre"));
      q.ParamByName(QStringLiteral("nombre")).setAsString(nombre);
      q.Open();
      QVariant clave;
      if (!q.Eof()) clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
      q.Close();
      return clave;
    };
    // Both lookups come before the UPDATE text is built, because each one replaces the SQL of the
    // shared query. A null result travels through the parameter and makes COALESCE pick the
    // column's present value.
    const QVariant pagoVenta = clavePago(cmbTipoPago->currentText());
    const QVariant pagoCompra = clavePago(cmbPagoCompras->currentText());
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("UPDATE config SET"));
    q.SQL.Add(QStringLiteral("precio = :precio,"));
    // A payment kind that names no row keeps the one the shop had.
    q.SQL.Add(QStringLiteral("pagodef = COALESCE(CAST(:pagodef AS INTEGER), pagodef),"));
    q.SQL.Add(QStringLiteral("pagocompras = COALESCE(CAST(:pagocompras AS INTEGER), pagocompras),"));
    q.SQL.Add(QStringLiteral("comprobantedef = :comprobantedef,"));
    q.SQL.Add(QStringLiteral("comprobantecompras = :comprobantecompras"));
    // The reverse of the reading in EntraVentas: index 0 is saved as 1. The list order set in
    // CargaConfiguracion must therefore not change.
    q.ParamByName(QStringLiteral("precio")).setAsInteger(cmbTiposPrecio->currentIndex() + 1);
    q.ParamByName(QStringLiteral("pagodef")).setValue(pagoVenta);
    q.ParamByName(QStringLiteral("pagocompras")).setValue(pagoCompra);
    // The column holds the letter, not the word: "TICKET" is saved as "T" and "MERCANCIA" as "M".
    q.ParamByName(QStringLiteral("comprobantedef")).setAsString(cmbComprobantes->currentText().left(1));
    q.ParamByName(QStringLiteral("comprobantecompras")).setAsString(cmbCompCompras->currentText().left(1));
    q.ExecSQL();
  } catch (const std::exception& e) {
    MuestraExcepcion(e);
    return false;
  }
  return true;
}

// Puts the database path into each report template and checks that the file still loads. Errors
// are shown one file at a time and the rest go on, so one bad template does not stop the set-up.
void TfrmAsistenteInicial::ActualizaReportes() {
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmAsistenteInicial.ActualizaReportes"));
  const QString carpeta = CarpetaReportes();
  // Built the same way as the path given to ConectaInter, so the reports open the database the
  // wizard connected to.
  const QString baseDatos = os::programFolder() + rezFunc::ObtieneArchivoBD();
  QDir dir(carpeta);
  // The names are collected before any file is rewritten, so the replacements made in the loop
  // cannot change what it visits. A folder that does not exist gives an empty list and the loop
  // does nothing.
  const QStringList archivos = dir.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
  barAvance->setMaximum(int(archivos.size()));
  barAvance->setValue(0);
  for (const QString& nombre : archivos) {
    const QString archivo = dir.filePath(nombre);
    scope.Log(synlog::sllInfo, archivo);
    // The database node gets the path; a template without one is left as it is.
    QFile plantilla(archivo);
    QByteArray parcheada;
    if (plantilla.open(QIODevice::ReadOnly) && rezFunc::ParcheaPlantilla(plantilla.readAll(), baseDatos, parcheada)) {
      // Closed before the replacement, since Windows can refuse to replace a file that is still
      // open.
      plantilla.close();
      // Written beside it and put in place whole: a disk that fills on the way leaves the
      // template as it was.
      QString motivo;
      if (!os::EscribeArchivoCompleto(archivo, parcheada, &motivo))
        MuestraExcepcion(QStringLiteral("EInOutError"), QStringLiteral("No se pudo escribir %1: %2").arg(archivo, motivo));
    }
    // The template must still be one the report engine reads.
    report::TfrxReport rpt;
    // Keeps the engine from showing its own error windows; the text is taken from ErrorText() and
    // goes through MuestraExcepcion like the other errors.
    rpt.EngineOptions.SilentMode = true;
    // Checks the file on disk, whether it was patched, left alone or could not be written.
    if (!rpt.LoadFromFile(archivo)) {
      const QString error = rpt.ErrorText().isEmpty() ? QStringLiteral("No se pudo leer ") + archivo : rpt.ErrorText();
      MuestraExcepcion(QStringLiteral("EReportError"), error);
    }
    barAvance->setValue(barAvance->value() + 1);
    // Lets the progress bar repaint between files, but also delivers waiting clicks and keys. The
    // FFinalizando tests in the button handlers depend on this.
    QCoreApplication::processEvents();
  }
}

// --- The gate ----------------------------------------------------------------------------------

bool ConfiguracionLegible() {
  // Any whole number under StartUp will do, so a stored 0 means a readable file whose set-up is
  // still pending. A missing key reads as an empty text, which toInt refuses.
  bool ok = false;
  ini::TIniFile(rezConsts::ArchivoConfiguracion())
      .ReadString(QStringLiteral("Config"), QStringLiteral("StartUp"), QString())
      .toInt(&ok);
  return ok;
}

// True means the program may go on. That is so when the mark is already set, when the wizard was
// completed, or when the machine is marked as server, even if its wizard was cancelled.
bool VerificaPrimerInicio() {
  auto scope = synlog::TSynLog::Enter(QStringLiteral("VerificaPrimerInicio"));
  // Read before the wizard opens; only the exact value "S" makes this machine a server, and a
  // missing key counts as "N".
  const QString isServidor =
      ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("Config"), QStringLiteral("IsServidor"), QStringLiteral("N"));
  if (ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadBool(QStringLiteral("Config"), QStringLiteral("StartUp"), false)) return true;
  // Every installed config.ini says whether the set-up was done; one that does not say it
  // is missing, empty or garbled, and the user is told before the wizard asks again.
  if (!ConfiguracionLegible())
    ui::MessageBox(QStringLiteral("El archivo de configuración %1 no existe o está dañado.\n"
                                  "Se abrirá el asistente de configuración inicial.")
                       .arg(QDir::toNativeSeparators(rezConsts::ArchivoConfiguracion())),
                   QStringLiteral("Configuración inicial"), ui::MB_OK | ui::MB_ICONWARNING);

  auto asistente = std::make_unique<TfrmAsistenteInicial>(nullptr);
  // The pointer is set before the settings load and the dialog runs, so it is valid for the whole
  // life of the window.
  frmAsistenteInicial = asistente.get();
  asistente->CargaConfiguracion();
  const int resultado = ui::ExecModal(*asistente);
  // Destroys the dialog here rather than at the end of the function, so its search thread has
  // ended before the result is acted on.
  asistente.reset();
  frmAsistenteInicial = nullptr;

  // Finaliza has already written the mark in this case, so nothing is left to store.
  if (resultado == QDialog::Accepted) return true;
  // A cancelled wizard does not keep a server from starting, and the mark is set so that it is not
  // asked again. On other machines cancelling falls through to false, and the wizard returns at
  // the next start.
  if (isServidor == QLatin1String("S")) {
    try {
      ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteBool(QStringLiteral("Config"), QStringLiteral("StartUp"), true);
    } catch (const ini::EIniFileException& e) {
      // The server starts all the same; without the mark the wizard comes again next time.
      synlog::Log(synlog::sllError, e.message());
      ui::MessageBox(QStringLiteral("No se pudo guardar en %1 que la configuración inicial está hecha; el asistente "
                                    "se abrirá de nuevo en el próximo inicio.")
                         .arg(QDir::toNativeSeparators(rezConsts::ArchivoConfiguracion())),
                     QStringLiteral("Configuración inicial"), ui::MB_OK | ui::MB_ICONWARNING);
    }
    return true;
  }
  return false;
}

}  // namespace AsistenteUnit
