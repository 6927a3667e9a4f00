// What the settings window's controls do at once, before or without a save: the couplings
// between controls, the pickers, the template repointing, the database dialogs and tests, the
// loyalty points, the cash in the drawer and the invoicing companion programs.
#include "settings/config/Config.h"

#include "cash_reports/ImpresionComun.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "catalogue/ArticuloBusq.h"
#include "catalogue/sat/MonedaBusqueda.h"
#include "core/data/BaseDato.h"
#include "core/data/BaseDato_Log.h"
#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/data/dmLogUnit.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Archivos.h"
#include "platform/os/Paths.h"
#include "platform/os/Programas.h"
#include "platform/report/design/Xml.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/ClientesBusq.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTreeWidget>

#include <mutex>

namespace Config {

namespace {

// The name under which the session's start entry is written. RegistraVelmor and QuitaVelmor must
// pass the same one: with a changed name, an entry written earlier would no longer be found and
// removed.
const QString kAutoinicio = QStringLiteral("Velmor-Facturacion");

// The button group whose parent is the box itself. Direct children only, so the group of a box
// nested inside is not returned in its place; null when the box has none.
QButtonGroup* Botones(QWidget* grupo)
{
  return grupo->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
}

// A folder of config.ini (relative ones lie in the program folder).
QString Carpeta(const QString& carpeta)
{
  // An empty folder stays empty instead of turning into the program folder, so a caller can still
  // tell "none given". "Reportes" becomes the Reportes folder beside the program; an absolute path
  // comes back unchanged.
  if (carpeta.isEmpty() || QDir::isAbsolutePath(carpeta))
    return carpeta;
  return os::programPath(carpeta);
}

// The label beside a control (its buddy).
void HabilitaEtiqueta(QWidget* control, bool on)
{
  // The buddy link is kept by the label, not by the control, so the labels of the whole window are
  // searched for the one that points here. A control without such a label changes nothing.
  for (QLabel* l : control->window()->findChildren<QLabel*>())
    if (l->buddy() == control)
      l->setEnabled(on);
}

} // namespace

// Throws when the retries run out, so the handlers here call it through rezFunc::ProtegeAccion.
// There is no WHERE: every row of puntos is set, and only a backup could bring the old points
// back.
void ReiniciaPuntosTarjetas()
{
  // Every card at once, or none: a sale of another register holding a card's points is waited
  // for, and the zeroing runs again over what that sale stored.
  db::TReintentos r;
  // The database's own cause goes to the log; the exception carries the text meant for the user
  // instead.
  r.Agotado = [](const std::string& causa) {
    synlog::Log(synlog::sllError, QStringLiteral("Los puntos no se pusieron a cero: ") + QString::fromStdString(causa));
    throw std::runtime_error(kPuntosOcupados.toStdString());
  };
  // The lambda is the unit that is run again on each attempt, so it builds its statement anew and
  // keeps nothing from the attempt before.
  db::ConReintentos(dm::dmDatos->sqlBase, r,
                    [] { db::TSql(dm::dmDatos->sqlBase, QStringLiteral("UPDATE puntos SET\npuntos = 0")).Ejecuta(); });
}

// Needs the controls to exist already: they are looked up by object name and several are used
// right here, so a renamed control breaks its coupling at run time, not when compiling. It also
// assigns PideArchivo and PideCarpeta, so a replacement for either must be set after this has run.
void TfrmConfig::ConectaAcciones()
{
  // Both buttons share one handler; the button passed is how it tells "Aceptar" from "Aplicar".
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAplicarClick(btnAceptar); });
  connect(btnAplicar, &QPushButton::clicked, this, [this] { btnAplicarClick(btnAplicar); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(MainTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n) { MainTreeChange(n); });
  // Clicking the node that is already current emits no currentItemChanged, so the click is
  // followed as well. A click on another node therefore reaches MainTreeChange twice, which has to
  // stand being repeated for the same node.
  connect(MainTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { MainTreeChange(n); });
  // Keeps the tree in step when the page changes by another way than the tree. While tcChanging is
  // in TreeEstate a change is already under way, and syncing then would start a second one from
  // inside the first.
  connect(pgeGeneral, &QStackedWidget::currentChanged, this, [this] {
    if (!TreeEstate.contains(tcChanging))
      SincronizaArbol();
  });
  connect(btnDer, &QPushButton::clicked, this, &TfrmConfig::btnDerClick);
  connect(btnIzq, &QPushButton::clicked, this, &TfrmConfig::btnIzqClick);

  // Printers
  for (auto [radio, combo] : {std::pair{"rgTipoImpresora", "cmbPrinters"},
                              std::pair{"rgTipoImpresoraDocumentos", "cmbPrintersDocumentos"},
                              std::pair{"rgTipoImpresoraNotas", "cmbPrintersNotas"}}) {
    // Looked up once and captured as a plain pointer: the lambda outlives the loop variables. Only
    // option 0 of each radio box uses the printer list, so any other option disables it.
    QComboBox* cb = W<QComboBox>(combo);
    connect(Botones(W<QGroupBox>(radio)), &QButtonGroup::idClicked, this, [cb](int id) { cb->setEnabled(id == 0); });
  }
  // Takes effect as soon as the text changes, before a save. FImpresoraTicket holds the stored
  // name, which is the one that counts again once the window is closed.
  connect(W<QComboBox>("cmbPrinters"), &QComboBox::currentTextChanged, this,
          [](const QString& t) { rezConsts::sPrinterTicketName = t; });
  connect(W<QCheckBox>("chkEnableCajon"), &QCheckBox::toggled, this, &TfrmConfig::ActualizaCajon);
  connect(Botones(W<QGroupBox>("rgIndexPrinterConection")), &QButtonGroup::idClicked, this, &TfrmConfig::ActualizaCajon);

  // Error sound
  connect(W<QCheckBox>("chkPlaySound"), &QCheckBox::toggled, this, [this](bool on) {
    W<QLineEdit>("txtSonidoError")->setEnabled(on);
    W<QPushButton>("btnSonidoError")->setEnabled(on);
  });
  connect(W<QPushButton>("btnSonidoError"), &QPushButton::clicked, this, [this] {
    // The sales screen plays wave files (os::playWave).
    const QString f = PideArchivo(QStringLiteral("Archivo de Sonido"),
                                  QStringLiteral("Archivos de Sonido (*.wav *.WAV);;Todos los Archivos (*)"), QString());
    // An empty answer means the picker was cancelled; the path already in the box stays. The other
    // pickers here follow the same rule.
    if (!f.isEmpty())
      W<QLineEdit>("txtSonidoError")->setText(f);
  });

  // Scale, serial drawer, serial reader
  connect(W<QCheckBox>("chkBascula"), &QCheckBox::toggled, this, [this](bool on) {
    W<QGroupBox>("grpPuertoBascula")->setEnabled(on);
    W<QCheckBox>("chkPesoAuto")->setEnabled(on);
    W<QCheckBox>("chkPesoManual")->setEnabled(on);
  });
  // Two one-way couplings keep these controls consistent: checking chkShowBascula moves rgScan to
  // option 1, and choosing option 0 unchecks it. They cannot chase each other, since the second
  // reacts to 0 alone and unchecking does nothing in the first.
  connect(W<QCheckBox>("chkShowBascula"), &QCheckBox::toggled, this, [this](bool on) {
    if (on)
      ConfigClaves::PonIndiceRadio(W<QGroupBox>("rgScan"), 1);
  });
  connect(Botones(W<QGroupBox>("rgScan")), &QButtonGroup::idClicked, this, [this](int id) {
    if (id == 0)
      W<QCheckBox>("chkShowBascula")->setChecked(false);
  });
  connect(W<QCheckBox>("chkCajonSerial"), &QCheckBox::toggled, this,
          [this](bool on) { W<QGroupBox>("grpCajonSerial")->setEnabled(on); });
  // Uses clicked, not toggled: toggled also fires when code sets the box, which must enable the
  // group (above) but not tell the user to restart. IsShowing holds the message back as well until
  // the window is in use.
  connect(W<QCheckBox>("chkCajonSerial"), &QCheckBox::clicked, this, [this] {
    if (IsShowing)
      ui::MessageBox(QStringLiteral("Para que esta función tenga efecto, debe reiniciar la aplicación!!!"),
                     QStringLiteral("Reiniciar la aplicación"), ui::MB_OK | ui::MB_ICONINFORMATION);
  });
  connect(W<QCheckBox>("chkLectorSerial"), &QCheckBox::toggled, this,
          [this](bool on) { W<QGroupBox>("grpLectorSerial")->setEnabled(on); });
  // The toggled signal comes only with a change. A box that starts unchecked and is loaded as
  // unchecked never emits it, so the disabled state has to be set by hand; loading a checked one
  // then enables its group through the connections above.
  W<QGroupBox>("grpPuertoBascula")->setEnabled(false);
  W<QCheckBox>("chkPesoAuto")->setEnabled(false);
  W<QCheckBox>("chkPesoManual")->setEnabled(false);
  W<QGroupBox>("grpCajonSerial")->setEnabled(false);
  W<QGroupBox>("grpLectorSerial")->setEnabled(false);

  // Folders
  auto carpeta = [this](const char* caja) {
    // The lambda holds just the window pointer and is copied into each connection, so it remains
    // valid after this method returns.
    QLineEdit* e = W<QLineEdit>(caja);
    // The picker opens at the resolved folder, but the box receives what was picked: a relative
    // folder is replaced by the full path once the user accepts.
    QString d = PideCarpeta(Carpeta(e->text()));
    if (d.isEmpty())
      return;
    // The box ends up with exactly one closing slash: "/datos/copias" is stored as
    // "/datos/copias/", while a root that already ends in one is not doubled.
    if (!d.endsWith(QLatin1Char('/')))
      d += QLatin1Char('/');
    e->setText(d);
  };
  connect(W<QPushButton>("SpTBXButton1"), &QPushButton::clicked, this, [carpeta] { carpeta("txtDirReportes"); });
  connect(W<QPushButton>("btnOpenBackupDir"), &QPushButton::clicked, this, [carpeta] { carpeta("txtBackupDir"); });
  connect(W<QCheckBox>("chkAutoBackup"), &QCheckBox::toggled, this, [this](bool on) {
    W<QLineEdit>("txtBackupDir")->setEnabled(on);
    W<QPushButton>("btnOpenBackupDir")->setEnabled(on);
  });

  // Templates
  for (const ConfigClaves::TGrupoReportes& g : ConfigClaves::GruposReportes())
    for (const QString& k : g.Claves) {
      // The button's name is "btn" + prefix + key. BuscaReporte takes that name apart again to
      // find the text box, so the two naming schemes have to change together.
      QPushButton* b = findChild<QPushButton*>(QStringLiteral("btn") + g.Prefijo + k);
      connect(b, &QPushButton::clicked, this, [this, b] { BuscaReporte(b); });
    }
  connect(W<QPushButton>("btnConfigurar"), &QPushButton::clicked, this, &TfrmConfig::btnConfigurarClick);

  // Pickers of values
  connect(W<QPushButton>("btnMoneda"), &QPushButton::clicked, this, &TfrmConfig::txtMonedaSubEditButton0Click);
  connect(W<QPushButton>("btnServicioEntrega"), &QPushButton::clicked, this, &TfrmConfig::btnServicioEntregaClick);
  connect(W<QPushButton>("btnCliente"), &QPushButton::clicked, this, &TfrmConfig::btnClienteClick);
  for (auto [boton, caja, titulo] : {std::tuple{"btnImageHome", "txtImageHome", "Imágen de Home"},
                                     std::tuple{"btnImageReturn", "txtImageReturn", "Imágen de Regresar"},
                                     std::tuple{"btnImageButton", "txtImageButton", "Imágen de Botón"}}) {
    // Copied into plain locals because a lambda cannot capture structured bindings before C++20.
    QLineEdit* e = W<QLineEdit>(caja);
    const QString t = QString::fromUtf8(titulo);
    connect(W<QPushButton>(boton), &QPushButton::clicked, this, [this, e, t] {
      const QString f = PideArchivo(t, QStringLiteral("Archivo de Imágen (*.jpg *.jpeg)"), QString());
      if (!f.isEmpty())
        e->setText(f);
    });
  }

  // Databases
  connect(W<QPushButton>("btnImagenesPromociones"), &QPushButton::clicked, this,
          &TfrmConfig::btnImagenesPromocionesClick);
  connect(W<QPushButton>("btnTestDBLogging"), &QPushButton::clicked, this, &TfrmConfig::btnTestDBLoggingClick);
  connect(W<QPushButton>("btnDBImagenes"), &QPushButton::clicked, this, &TfrmConfig::btnDBImagenesClick);
  connect(W<QPushButton>("btnLoggingDataBase"), &QPushButton::clicked, this, &TfrmConfig::btnLoggingDataBaseClick);

  // Points programme
  connect(W<QCheckBox>("chkPuntosPromocion"), &QCheckBox::toggled, this, &TfrmConfig::ActualizaPuntos);
  // idClicked also fires when the option already chosen is clicked again; rgChoiceClick compares
  // with LastChoice to ignore that.
  connect(Botones(W<QGroupBox>("rgChoice")), &QButtonGroup::idClicked, this, &TfrmConfig::rgChoiceClick);
  connect(W<QPushButton>("btnSetCero"), &QPushButton::clicked, this, &TfrmConfig::btnSetCeroClick);
  connect(W<QPushButton>("btnMostrarEfectivo"), &QPushButton::clicked, this, &TfrmConfig::MuestraEfectivoCaja);

  // Companion programs
  for (auto [boton, caja, filtro, titulo] :
       {std::tuple{"btnOpenFacturador", "txtFacturador", "Aplicación Facturador (*.exe)", "Archivo Facturador"},
        std::tuple{"btnOpenVelmor", "txtVelmor", "Aplicación Velmor (*.exe)", "Archivo Velmor"}}) {
    QLineEdit* e = W<QLineEdit>(caja);
    const QString f = QString::fromUtf8(filtro), t = QString::fromUtf8(titulo);
    connect(W<QPushButton>(boton), &QPushButton::clicked, this, [this, e, f, t] {
      const QString archivo = PideArchivo(t, f, QString());
      if (!archivo.isEmpty())
        e->setText(archivo);
    });
  }
  connect(W<QPushButton>("btnStartVelmor"), &QPushButton::clicked, this, &TfrmConfig::btnStartVelmorClick);
  connect(W<QPushButton>("btnCloseVelmor"), &QPushButton::clicked, this, &TfrmConfig::btnCloseVelmorClick);
  connect(W<QPushButton>("btnCloseFacturador"), &QPushButton::clicked, this, &TfrmConfig::btnCloseFacturadorClick);
  connect(W<QCheckBox>("chkStart"), &QCheckBox::clicked, this, &TfrmConfig::chkStartClick);
  connect(W<QPushButton>("btnStartWebSocket"), &QPushButton::clicked, this, &TfrmConfig::btnStartWebSocketClick);

  // The dialogs of the pickers.
  PideArchivo = [this](const QString& titulo, const QString& filtro, const QString& carpeta) {
    // The buttons connected above read this member when they are clicked, not when they are
    // connected, so it does not matter that it is assigned last, and a replacement set later is
    // honoured.
    QFileDialog dlg(this, titulo);
    dlg.setObjectName(QStringLiteral("dlgAbrir"));
    // Qt's own dialog is used instead of the system's, so it is an ordinary widget that can be
    // found by the object name just set.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(filtro);
    // With no folder given it starts in the templates folder, as typed in its box even if not
    // saved. Every file picker in these handlers passes none, so sounds, images and programs start
    // there too.
    dlg.setDirectory(carpeta.isEmpty() ? Carpeta(W<QLineEdit>("txtDirReportes")->text()) : carpeta);
    if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
      return QString();
    return dlg.selectedFiles().first();
  };
  PideCarpeta = [this](const QString& carpeta) {
    QFileDialog dlg(this, QStringLiteral("Seleccione un directorio:"));
    dlg.setObjectName(QStringLiteral("dlgCarpeta"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::Directory);
    // Only folders are listed. An empty result again stands for a cancelled dialog.
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setDirectory(carpeta);
    if (ui::ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
      return QString();
    return dlg.selectedFiles().first();
  };
}

void TfrmConfig::ActualizaCajon()
{
  const bool cajon = W<QCheckBox>("chkEnableCajon")->isChecked();
  QGroupBox* conexion = W<QGroupBox>("rgIndexPrinterConection");
  conexion->setEnabled(cajon);
  // The port matters only with the drawer enabled and connection 0 chosen. Drawer on with
  // connection 1 leaves the radio buttons usable and the port grey; drawer off greys both,
  // whatever the connection.
  const bool puerto = cajon && ConfigClaves::IndiceRadio(conexion) == 0;
  QLineEdit* e = W<QLineEdit>("txtPuertoCajon");
  e->setEnabled(puerto);
  HabilitaEtiqueta(e, puerto);
}

// Changes only whether the controls can be used. Which of them are visible depends on the kind of
// programme and is left to MuestraOpcionPuntos, so a hidden field may well be enabled.
void TfrmConfig::ActualizaPuntos()
{
  const bool on = W<QCheckBox>("chkPuntosPromocion")->isChecked();
  for (const char* n : {"rgChoice", "txtPuntos", "txtPesos", "txtIDCard", "txtIDCard2", "txtFrom1", "txtTo1",
                        "txtFrom2", "txtTo2", "btnSetCero", "txtDE"})
    W<QWidget>(n)->setEnabled(on);
}

void TfrmConfig::MuestraOpcionPuntos()
{
  // Any index but 1 counts as points, so the points fields are the fallback. The two name lists
  // are shown in opposition: exactly one set is visible after the call.
  const bool puntos = ConfigClaves::IndiceRadio(W<QGroupBox>("rgChoice")) != 1;
  for (const char* n : {"txtPuntos", "txtPesos", "lblIgual", "lblPesos", "lblPuntos"})
    W<QWidget>(n)->setVisible(puntos);
  for (const char* n : {"lblDE", "txtDE", "lblPorcientoDE"})
    W<QWidget>(n)->setVisible(!puntos);
}

// LastChoice is the last choice accepted, and the radio box may run ahead of it until the user
// confirms. With LastChoice 0, a click on option 1 gives nuevo = 1; answering no leaves
// reiniciados false and puts the radio back to 0. Answering yes zeroes the cards first and only
// then sets LastChoice to 1. The zeroing happens here, not at the save, so "Cancelar" does not
// bring the points back.
void TfrmConfig::rgChoiceClick()
{
  QGroupBox* choice = W<QGroupBox>("rgChoice");
  const int nuevo = ConfigClaves::IndiceRadio(choice);
  if (nuevo == LastChoice)
    return;
  if (!IsShowing) {
    LastChoice = nuevo;   // loading the stored choice asks nothing
    MuestraOpcionPuntos();
    return;
  }
  const int r = ui::MessageBox(
      QStringLiteral("Se borrarán los puntos o Dinero Electrónico de todas las tarjetas. ¿Desea Continuar?"),
      QStringLiteral("Advertencia"), ui::MB_YESNO | ui::MB_ICONWARNING);
  bool reiniciados = false;
  if (r == ui::IDYES)
    rezFunc::ProtegeAccion([&reiniciados] {
      // The flag is set on the line after the reset, so an exception from it skips the flag and
      // the old choice is restored below.
      ReiniciaPuntosTarjetas();
      reiniciados = true;
    });
  // The new choice only with the cards zeroed: points kept must not be read as pesos, nor
  // pesos as points.
  if (reiniciados) {
    MuestraOpcionPuntos();
    LastChoice = nuevo;
  } else {
    // LastChoice is still the old value here, so should this handler be entered again by the
    // change, it would find nothing new and return.
    ConfigClaves::PonIndiceRadio(choice, LastChoice);
    MuestraOpcionPuntos();
  }
}

void TfrmConfig::btnSetCeroClick()
{
  const int r = ui::MessageBox(QStringLiteral("Es ta función pondrá la cantidad de puntos a cero de todas las "
                                              "tarjetas.\rDesea continuar?"),
                               QStringLiteral("Error"), ui::MB_YESNO);
  // The same reset as a change of programme, but the choice stays as it is. It throws when another
  // register keeps a card busy too long, hence the guarded call.
  if (r == ui::IDYES)
    rezFunc::ProtegeAccion([] { ReiniciaPuntosTarjetas(); });
}

// One handler serves all the template buttons and works from the button's object name alone.
void TfrmConfig::BuscaReporte(QPushButton* sender)
{
  const QString nombre = sender->objectName();
  QString grupo;
  // The nearest enclosing group box gives the picker its title; the walk stops at the first one so
  // that an outer box does not replace it.
  for (QWidget* p = sender->parentWidget(); p; p = p->parentWidget())
    if (auto* g = qobject_cast<QGroupBox*>(p)) {
      grupo = g->title();
      break;
    }
  // Nine characters are cut: "btn" and a prefix of six. A button named "btn", six letters and
  // "Ticket" shows "(Ticket)"; a prefix of another length would cut the title in the wrong place.
  const QString archivo = PideArchivo(grupo + QStringLiteral(" (") + nombre.mid(9) + QLatin1Char(')'),
                                      QStringLiteral("Archivos de Reportes (*.fr3)"), QString());
  if (archivo.isEmpty())
    return;
  // Dropping only "btn" and putting "txt" before the rest gives the box that belongs to the
  // button. Just the file name is kept, so the folder browsed to is not remembered.
  if (auto* caja = findChild<QLineEdit*>(QStringLiteral("txt") + nombre.mid(3)))
    caja->setText(QFileInfo(archivo).fileName());
}

// Points the database node of every template in the folder at the database under the program
// folder. Templates are handled one by one: a failure is noted and the rest go on, so a run can
// end with some changed and others not. It can be repeated, as it writes the same path each time.
void TfrmConfig::ConfiguraReportes()
{
  // The folder the templates are printed from (Reportes beside the program when none is
  // stored), as config.ini holds it, not as the box shows it.
  const QString dir = ImpresionComun::DirectorioReportes();
  const QString base = os::programPath(QStringLiteral("base/ventas.fdb"));
  // Hidden and system files are included, otherwise such templates would be passed over unnoticed.
  // Subfolders are not entered.
  const QFileInfoList archivos =
      QDir(dir).entryInfoList({QStringLiteral("*.fr3")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  // At least 1, because a progress bar whose minimum and maximum are both 0 shows an endless busy
  // animation instead of a finished state.
  barAvance->setMaximum(std::max<int>(1, int(archivos.size())));
  barAvance->setValue(0);
  QStringList fallidos;
  for (const QFileInfo& fi : archivos) {
    // The whole tree is read and written back, so whatever the engine does not read stays.
    QFile f(fi.filePath());
    QString error;
    report::design::TXml xml;
    // Each step runs only if the one before succeeded, and a document without a root counts as a
    // failure, so xml.Raiz can be used below whenever ok is true.
    bool ok = f.open(QIODevice::ReadOnly) && report::design::LeeXml(f.readAll(), xml, &error) && xml.Raiz;
    // Closed before the write below puts a new file in place under this same name.
    f.close();
    // A file with another root is left alone and is not reported: ok remains true.
    if (ok && xml.Raiz->Clase == QLatin1String("TfrxReport")) {
      // Only database nodes directly inside a data page are considered, and the first one found
      // wins. The pointer is borrowed from the tree in xml, so it must not outlive this pass of
      // the loop.
      report::design::TNodo* nodo = nullptr;
      for (auto& pagina : xml.Raiz->Hijos)
        if (pagina->Clase == QLatin1String("TfrxDataPage"))
          for (auto& hijo : pagina->Hijos)
            if (!nodo && hijo->Clase == QLatin1String("TfrxIBXDatabase"))
              nodo = hijo.get();
      // Without such a node the file is not rewritten at all.
      if (nodo) {
        nodo->PonAtributo(QStringLiteral("DatabaseName"), base);
        // Written beside it and put in place whole: a disk that fills on the way leaves the
        // template as it was.
        ok = os::EscribeArchivoCompleto(fi.filePath(), report::design::EscribeXml(xml, xml.Raiz.get()), &error);
      }
    }
    if (!ok) {
      fallidos << fi.fileName();
      synlog::Log(synlog::sllError, QStringLiteral("Configurar reportes: %1: %2").arg(fi.filePath(), error));
    }
    // Advances for failed and skipped files too, so the bar reaches its end in every case.
    barAvance->setValue(barAvance->value() + 1);
    // Lets the bar repaint between files. User input is held back, so the window cannot be closed
    // nor the button pressed again in the middle of the loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  ui::MessageBox(QStringLiteral("Configuracíón de reportes terminada"), QStringLiteral("Configuración"), ui::MB_OK);
  if (!fallidos.isEmpty())
    ui::MessageBox(QStringLiteral("No se pudieron configurar los reportes:\n") + fallidos.join(QLatin1Char('\n')),
                   QStringLiteral("Configuración"), ui::MB_OK | ui::MB_ICONERROR);
}

void TfrmConfig::txtMonedaSubEditButton0Click()
{
  Sat::MonedaBusqueda::TfrmMonedaSat dlg(this);
  if (ui::ExecModal(dlg) != ui::mrOk)
    return;
  // Description and key come from the same selection and are set together; cancelling leaves both,
  // so the name shown does not drift from the key beside it.
  W<QLineEdit>("txtMoneda")->setText(dlg.Descripcion());
  W<QLineEdit>("txtClaveMoneda")->setText(dlg.ID());
}

void TfrmConfig::btnServicioEntregaClick()
{
  ArticuloBusq::TfrmArticuloBusq dlg(this);
  dlg.ShowModal();
  // This search dialog reports a choice through bSelec rather than through a dialog result;
  // without one the box keeps its code. The client search below works the same way.
  if (dlg.bSelec)
    W<QLineEdit>("txtCodigoServicioEntrega")->setText(dlg.GetCodigo().trimmed());
}

void TfrmConfig::btnClienteClick()
{
  ClientesBusq::TfrmClientesBusq dlg(this);
  dlg.ShowModal();
  if (dlg.bSelec)
    W<QLineEdit>("txtClienteMostrador")->setText(dlg.sCliente.trimmed());
}

namespace {

void MuestraPrueba(bool conectado)
{
  ui::MessageBox(conectado ? QStringLiteral("Se ha conectado correctamente") : QStringLiteral("Error de Conexión"),
                 QStringLiteral("Prueba de conexión"), ui::MB_OK | ui::MB_ICONERROR);
}

} // namespace

void TfrmConfig::btnImagenesPromocionesClick()
{
  // The test uses a module of its own that lives for this click. It is disconnected after the
  // message has been answered, and also when the connection failed.
  dmImagesPromo::TdmImages modulo;
  MuestraPrueba(modulo.ActivaConex());
  modulo.DesconectaInter();
}

void TfrmConfig::btnTestDBLoggingClick()
{
  dmLogUnit::TdmLog modulo;
  MuestraPrueba(modulo.ActivaConex());
  modulo.DesconectaInter();
}

void TfrmConfig::btnDBImagenesClick()
{
  BaseDato::TfrmBaseDatos dlg(this);
  // Set before the dialog is run, as it selects which database the dialog deals with.
  dlg.SetTipoBase(QStringLiteral("BaseDatoImages"));
  ui::ExecModal(dlg);
  // An accepted dialog reconnects at once, without waiting for "Aplicar"; cancelling this settings
  // window afterwards does not undo that.
  if (dlg.bAceptar)
    dm::ConectaBaseDatos();
}

void TfrmConfig::btnLoggingDataBaseClick()
{
  BaseDato_Log::TfrmBaseDatosLog dlg(this);
  ui::ExecModal(dlg);
  if (dlg.bAceptar)
    dm::ConectaBaseDatos();
}

void TfrmConfig::MuestraEfectivoCaja()
{
  // The answer needs nothing of this window: it is shown even after the window has closed.
  auto* hilo = new ValuesInBoxUnit::TCajaThread(qApp);
  // Both callbacks are set before start(), so a quick result cannot arrive with nobody listening.
  // They capture nothing, which is what lets them run after the window is gone.
  hilo->OnNotifyData = [](money::Currency total) {
    ui::MessageBox(QStringLiteral("La cantidad en caja es: ") + ui::CurrToStr(total), QStringLiteral("Ventas"),
                   ui::MB_OK);
  };
  // Asked for, the amount never fails in silence.
  hilo->OnError = [](const QString& mensaje) {
    ui::MessageBox(QStringLiteral("No se pudo calcular la cantidad en caja: ") + mensaje, QStringLiteral("Ventas"),
                   ui::MB_OK | ui::MB_ICONERROR);
  };
  hilo->start();
}

// --- Companion programs ----------------------------------------------------------------------

namespace {

// For requests where there is nothing to do, shown as information; real failures use the error
// icon at their own call.
void NoHace(const QString& texto)
{
  ui::MessageBox(texto, QStringLiteral("Información"), ui::MB_OK | ui::MB_ICONINFORMATION);
}

} // namespace

void TfrmConfig::btnStartVelmorClick()
{
  const QString velmor = W<QLineEdit>("txtVelmor")->text();
  // isFile is false for a folder as well as for a missing path, so only an existing file gets as
  // far as being started.
  if (velmor.isEmpty() || !QFileInfo(velmor).isFile()) {
    NoHace(QStringLiteral("No se encontró el programa Velmor: ") + velmor);
    return;
  }
  // The path is the whole program, whatever blanks or quotes it holds.
  if (!os::programas().Inicia({velmor}))
    ui::MessageBox(QStringLiteral("No se pudo ejecutar la aplicación"), QStringLiteral("Error"),
                   ui::MB_OK | ui::MB_ICONERROR);
}

void TfrmConfig::btnCloseVelmorClick()
{
  const QString velmor = W<QLineEdit>("txtVelmor")->text();
  // An empty box is answered without calling Termina. A count of 0 is told to the user as "not
  // running"; a successful close says nothing.
  if (velmor.isEmpty() || os::programas().Termina(velmor) == 0)
    NoHace(QStringLiteral("Velmor no está en ejecución."));
}

void TfrmConfig::btnCloseFacturadorClick()
{
  const QString facturador = W<QLineEdit>("txtFacturador")->text();
  if (facturador.isEmpty() || os::programas().Termina(facturador) == 0)
    NoHace(QStringLiteral("El Facturador no está en ejecución."));
}

// Uses the path in the box, saved or not. Without an existing file it returns silently and writes
// no entry; telling the user is left to the caller.
void TfrmConfig::RegistraVelmor()
{
  const QString velmor = W<QLineEdit>("txtVelmor")->text();
  if (velmor.isEmpty() || !QFileInfo(velmor).isFile())
    return;
  if (!os::escribeAutoinicio(kAutoinicio, velmor))
    ui::MessageBox(QStringLiteral("No se pudo registrar el inicio automático de Velmor en ") + os::carpetaAutoinicio(),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
}

// Needs no path, since the entry is found by its name: it works with the box empty or the program
// already deleted.
void TfrmConfig::QuitaVelmor()
{
  if (!os::quitaAutoinicio(kAutoinicio))
    ui::MessageBox(QStringLiteral("No se pudo quitar el inicio automático de Velmor de ") + os::carpetaAutoinicio(),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
}

// Acts at once on this user's session start, not at the save: unchecking removes the entry and
// checking writes it.
void TfrmConfig::chkStartClick()
{
  if (!W<QCheckBox>("chkStart")->isChecked()) {
    QuitaVelmor();
    return;
  }
  // Checked by the user without the program there: told that nothing will start with the
  // session (the switch stays; the entry is written when the window opens with the file in
  // place). Loading the stored switch, before the window shows, says nothing.
  const QString velmor = W<QLineEdit>("txtVelmor")->text();
  if (isVisible() && (velmor.isEmpty() || !QFileInfo(velmor).isFile()))
    NoHace(QStringLiteral("No se encontró el programa Velmor: ") + velmor);
  // Called even after the notice above: it looks at the file itself and writes nothing when it is
  // not there.
  RegistraVelmor();
}

void TfrmConfig::btnStartWebSocketClick()
{
  // Both the boxes as shown and the settings in force must agree. Ticking chkEquipoPrincpal
  // without saving leaves rezConsts::bEquipoPrincipal false and is refused; so is a box just
  // unticked while the global is still true.
  if (!W<QCheckBox>("chkEquipoPrincpal")->isChecked() || !W<QCheckBox>("chkEnableFacturacion")->isChecked() ||
      !rezConsts::bEquipoPrincipal || !rezConsts::bEnableFacturacion) {
    NoHace(QStringLiteral("El servidor de Facturación sólo se ejecuta en el equipo principal con la Facturación "
                          "Electrónica habilitada en la configuración guardada."));
    return;
  }
  StartWebServer();
}

void TfrmConfig::StartWebServer()
{
  // Checked again because this method is public and can be called without the button; here a
  // refusal is silent.
  if (!rezConsts::bEquipoPrincipal || !rezConsts::bEnableFacturacion)
    return;
  const QString servidor = os::programPath(QStringLiteral("tpdvsvr"));
  // Looking for and starting a process may take a while, so it is done on a pool thread to keep
  // the window responsive. The task captures the path by value and not the window, which may be
  // destroyed before it ends.
  QThreadPool::globalInstance()->start([servidor] {
    // One check-and-start at a time, so that two presses start one server.
    static std::mutex m;
    // Static, so shared by all the tasks. On two quick presses the second task waits here, then
    // finds the server running and returns without starting another.
    std::lock_guard<std::mutex> candado(m);
    // What the user is told when no server started (none when one already runs); the task
    // touches no window: it is shown on the main thread.
    QString aviso;
    bool error = false;
    // An exception must not leave a pool task, as it would end the whole program; it is logged and
    // turned into a notice.
    try {
      if (os::programas().Corriendo(servidor))
        return;
      if (!QFileInfo(servidor).isFile()) {
        aviso = QStringLiteral("No se encontró el servidor de Facturación: ") + servidor;
      } else if (!os::programas().Inicia({servidor})) {
        synlog::Log(synlog::sllError, QStringLiteral("No se pudo ejecutar el servidor de Facturación ") + servidor);
        aviso = QStringLiteral("No se pudo ejecutar la aplicación");
        error = true;
      }
    } catch (const std::exception& e) {
      synlog::Log(synlog::sllError, QStringLiteral("Servidor de Facturación: ") + QString::fromUtf8(e.what()));
      aviso = QStringLiteral("No se pudo ejecutar la aplicación");
      error = true;
    }
    if (aviso.isEmpty())
      return;
    // Queued to the application object, so the box opens on the main thread and this call returns
    // immediately. A blocking call would keep the mutex held for as long as the message stays
    // open. The text and flag are copied, as the task's locals are gone by then.
    QMetaObject::invokeMethod(
        qApp,
        [aviso, error] {
          if (error)
            ui::MessageBox(aviso, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
          else
            NoHace(aviso);
        },
        Qt::QueuedConnection);
  });
}

} // namespace Config
