// The settings window over config.ini: an untouched "Aceptar" changes only what it must, each
// stored form is written back exactly as the next reader expects, bad input is refused with
// its message, page and focus, and the option tree shows one group at a time.
#include "support/TestEnv.h"
#include "settings/TareasGrabadora.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "settings/config/Config.h"
#include "settings/config/schedule/TaskSchedDlg.h"
#include "settings/config/ConfigClaves.h"
#include "settings/config/schedule/TaskSchedApi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using Config::TfrmConfig;
using ConfigClaves::TForma;
using ui::DialogTester;

namespace {

using TMapa = QMap<QString, QString>;   // "Seccion/Clave" → stored text

// Every key of config.ini, read as the file holds it.
TMapa LeeIni(const QString& archivo)
{
  const ini::TIniFile ini(archivo);
  TMapa m;
  QStringList secciones;
  ini.ReadSections(secciones);
  for (const QString& s : secciones) {
    QStringList claves;
    ini.ReadSection(s, claves);
    for (const QString& k : claves)
      m.insert(s + QLatin1Char('/') + k, ini.ReadString(s, k, QString()));
  }
  return m;
}

// The keys whose text differs, appeared or disappeared.
QStringList Diferencias(const TMapa& antes, const TMapa& despues)
{
  QStringList d;
  for (auto it = despues.cbegin(); it != despues.cend(); ++it)
    if (antes.value(it.key(), QStringLiteral("<ninguna>")) != it.value())
      d << it.key();
  for (auto it = antes.cbegin(); it != antes.cend(); ++it)
    if (!despues.contains(it.key()))
      d << it.key();
  d.sort();
  return d;
}

// A stored value of every key of the window, none of them its default, in its stored form.
void LlenaIniCompleto(const QString& archivo)
{
  ini::TIniFile ini(archivo);
  for (const ConfigClaves::TClave& c : ConfigClaves::Claves()) {
    QString v;
    switch (c.Forma) {
    case TForma::Bool: v = QStringLiteral("1"); break;
    case TForma::SN: v = QStringLiteral("S"); break;
    case TForma::Entero: v = QStringLiteral("1"); break;
    case TForma::Flotante: v = QStringLiteral("2.5"); break;
    case TForma::Moneda: v = QStringLiteral("3.25"); break;
    case TForma::Copias: v = QStringLiteral("2"); break;
    case TForma::Texto: v = QStringLiteral("x") + c.Clave; break;
    case TForma::EnteroTexto: v = c.Clave.startsWith(QLatin1String("Baud")) ? QStringLiteral("19200") : QStringLiteral("7"); break;
    case TForma::Enumeracion: {
      if (c.Seccion == QLatin1String("CAJONSERIAL"))
        continue;   // missing: the save writes the names shown
      const ConfigClaves::TEnumeracion* e = ConfigClaves::EnumeracionDe(c.Control);
      v = e->Nombres.at(1);
      break;
    }
    case TForma::TipoImpresora: v = QStringLiteral("tpPrnWindows"); break;
    case TForma::TipoPrecio: v = QStringLiteral("M"); break;
    }
    ini.WriteString(c.Seccion, c.Clave, v);
  }
  // A label-scale code of 13 characters: "20" + 5 + 5 + 1.
  ini.WriteString(QStringLiteral("Etiquetadora"), QStringLiteral("InicioCodigoBasculaEtiquetadora"), QStringLiteral("20"));
  ini.WriteString(QStringLiteral("Etiquetadora"), QStringLiteral("CaracteresCodigoBasculaEtiquetadora"), QStringLiteral("5"));
  ini.WriteString(QStringLiteral("Etiquetadora"), QStringLiteral("CaracteresPesoBasculaEtiquetadora"), QStringLiteral("5"));
  // Keys of other windows and programs.
  ini.WriteString(QStringLiteral("Servicios"), QStringLiteral("UrlTaecel"), QStringLiteral("https://taecel.example/api"));
  ini.WriteString(QStringLiteral("Servicios"), QStringLiteral("UrlNube"), QStringLiteral("https://nube.example"));
  ini.WriteString(QStringLiteral("Updates"), QStringLiteral("ComandoInstalador"), QStringLiteral("sh instala.sh"));
  ini.WriteString(QStringLiteral("Config"), QStringLiteral("Calculadora"), QStringLiteral("galculator"));
}

template <class T>
T* Hijo(QWidget& w, const QString& nombre)
{
  T* h = w.findChild<T*>(nombre);
  if (!h)
    qFatal("no control %s", qPrintable(nombre));
  return h;
}

// Puts a value into a control the way a person would leave it.
void Pon(TfrmConfig& dlg, const QString& control, const QVariant& valor)
{
  QWidget* w = Hijo<QWidget>(dlg, control);
  if (auto* c = qobject_cast<QCheckBox*>(w))
    c->setChecked(valor.toBool());
  else if (auto* s = qobject_cast<QSpinBox*>(w))
    s->setValue(valor.toInt());
  else if (auto* d = qobject_cast<QDoubleSpinBox*>(w))
    d->setValue(valor.toDouble());
  else if (auto* cb = qobject_cast<QComboBox*>(w))
    cb->setCurrentIndex(cb->findText(valor.toString()));
  else if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(valor.toString());
  else if (qobject_cast<QGroupBox*>(w))
    ConfigClaves::PonIndiceRadio(w, valor.toInt());
}

} // namespace

class TstConfigVentana : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  QString ini_;
  // The user's task service as the window finds it; tests never reach the machine's.
  std::shared_ptr<TTareasGrabadora> tareas_;

  void escribe(const QString& seccion, const QString& clave, const QString& valor)
  {
    ini::TIniFile(ini_).WriteString(seccion, clave, valor);
  }
  // The demo shop stores only some copy counts; the others must be valid for a save to pass.
  void copiasValidas()
  {
    for (const char* k : {"CopiasAjuste", "CopiasCotizacion", "CopiasFactura", "CopiasNota", "CopiasTicket",
                          "CopiasDevolucion", "CopiasNotaCredito", "CopiasPedido"})
      escribe("Reportes", k, "1");
  }
  QString lee(const QString& seccion, const QString& clave)
  {
    return ini::TIniFile(ini_).ReadString(seccion, clave, QStringLiteral("<ninguna>"));
  }

private Q_SLOTS:
  void init()
  {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    ini_ = folder_->file(QStringLiteral("config.ini"));
    QVERIFY(dm::ConectaBaseDatos());
    DialogTester::clear();
    tareas_ = std::make_shared<TTareasGrabadora>();
    TaskSchedApi::CoTaskScheduler_::SetFactory([this] { return tareas_; });
  }
  void cleanup()
  {
    TaskSchedApi::CoTaskScheduler_::SetFactory({});
    DialogTester::clear();
    delete dm::dmDatos;
    folder_.reset();
  }

  // Opening and accepting a full config.ini changes the window's position keys and writes the
  // serial names it shows; every other key keeps its text, the keys no window shows included.
  void aceptarSinCambiosSoloEscribeLoDebido()
  {
    LlenaIniCompleto(ini_);
    const TMapa antes = LeeIni(ini_);
    {
      TfrmConfig dlg;
      dlg.show();
      dlg.btnAceptar->click();
      QCOMPARE(DialogTester::records().size(), 0);
      QVERIFY(!dlg.isVisible());
    }
    const QStringList esperadas = {"CAJONSERIAL/Parity", "CAJONSERIAL/ReceiveMode", "CAJONSERIAL/StopBits",
                                   "Config/Ficha",       "Config/Posx",             "Config/Posy"};
    QCOMPARE(Diferencias(antes, LeeIni(ini_)), esperadas);
    QCOMPARE(lee("CAJONSERIAL", "Parity"), QStringLiteral("ptNONE"));
    QCOMPARE(lee("Servicios", "UrlTaecel"), QStringLiteral("https://taecel.example/api"));
  }

  // The folder as tolvar-mkfolder delivers it saves at once: "Aceptar" (Enter) finds every
  // value it checks valid and changes no setting.
  void carpetaEntregadaSeGuarda()
  {
    const TMapa antes = LeeIni(ini_);
    {
      TfrmConfig dlg;
      dlg.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dlg));
      QTest::keyClick(&dlg, Qt::Key_Return);
      QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
      QVERIFY(!dlg.isVisible());
      QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    // Only the window's place and the serial enumerations (written at every save) change.
    QSet<QString> permitidas = {"Config/Ficha", "Config/Posx", "Config/Posy"};
    for (const ConfigClaves::TClave& c : ConfigClaves::Claves())
      if (c.Forma == ConfigClaves::TForma::Enumeracion)
        permitidas << c.Id();
    for (const QString& k : Diferencias(antes, LeeIni(ini_)))
      QVERIFY2(permitidas.contains(k), qPrintable(k));
  }

  // "Cancelar" writes the position keys only.
  void cancelarSoloEscribePosicion()
  {
    const TMapa antes = LeeIni(ini_);
    {
      TfrmConfig dlg;
      dlg.show();
      Pon(dlg, QStringLiteral("chkCorteGlobal"), true);
      dlg.btnCancelar->click();
    }
    QCOMPARE(Diferencias(antes, LeeIni(ini_)), QStringList({"Config/Ficha", "Config/Posx", "Config/Posy"}));
  }

  // Enter on a focused button presses that button: "Cancelar" cancels (only the position keys
  // are written) and "Aplicar" saves and leaves the window open; neither is taken for
  // "Aceptar", the default button while the focus is on any other control.
  void enterEnElBotonEnfocado_data()
  {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<bool>("guarda");
    QTest::addColumn<bool>("abierta");
    QTest::newRow("cancelar") << "btnCancelar" << false << false;
    QTest::newRow("aplicar") << "btnAplicar" << true << true;
    QTest::newRow("aceptar") << "btnAceptar" << true << false;
  }
  void enterEnElBotonEnfocado()
  {
    QFETCH(QString, boton);
    QFETCH(bool, guarda);
    QFETCH(bool, abierta);
    copiasValidas();
    escribe("Config", "CorteGlobal", "0");
    {
      TfrmConfig dlg;
      dlg.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dlg));
      Pon(dlg, QStringLiteral("chkCorteGlobal"), true);
      auto* b = dlg.findChild<QPushButton*>(boton);
      b->setFocus();
      QVERIFY(b->hasFocus());
      QTest::keyClick(b, Qt::Key_Return);
      QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
      QCOMPARE(dlg.isVisible(), abierta);
    }
    QCOMPARE(lee("Config", "CorteGlobal"), guarda ? QStringLiteral("1") : QStringLiteral("0"));
  }

  // A config.ini that cannot be written: the save says so in Spanish, naming the file, and the
  // window stays open with the change; closing says the position was not kept.
  void configuracionNoEscribible()
  {
    copiasValidas();
    TfrmConfig dlg;
    dlg.show();
    Pon(dlg, QStringLiteral("chkCorteGlobal"), true);
    QVERIFY(QFile::remove(ini_));
    QVERIFY(QDir().mkpath(ini_));   // a folder where the file was: no write gets through
    dlg.btnAceptar->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, QStringLiteral("No se pudo escribir la configuración en %1: revise que el "
                                                       "archivo y su carpeta permitan escribir y vuelva a guardar.")
                                            .arg(ini_));
    QVERIFY(Hijo<QCheckBox>(dlg, "chkCorteGlobal")->isChecked());
    dlg.btnCancelar->click();
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(DialogTester::last().text, QStringLiteral("No se pudo guardar la posición de la ventana en %1.").arg(ini_));
    QVERIFY(QDir().rmdir(ini_));
  }

  void cadaFormaSeReleeExacta_data()
  {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("guardado");
    QTest::newRow("flag") << "chkCorteGlobal" << QVariant(true) << "Config/CorteGlobal" << "1";
    QTest::newRow("flag with true default") << "chkExVShowDlgPrintTicket" << QVariant(false)
                                            << "Extra/ExVShowDlgPrintTicket" << "0";
    QTest::newRow("S/N") << "chkAgrupar" << QVariant(true) << "Config/Agrupar" << "S";
    QTest::newRow("integer") << "txtTimeRetiro" << QVariant(12) << "Ventas/TimeRetiro" << "12";
    QTest::newRow("radio index") << "rgPrintMode" << QVariant(1) << "Config/PrintMode" << "1";
    QTest::newRow("combo index") << "cmbImpresoraCorte" << QVariant("Impresora de Documentos")
                                 << "Config/TipoPrinterCorte" << "1";
    QTest::newRow("floating") << "txtPorcentajeEq" << QVariant(7.25) << "Config/PorcentajeEq" << "7.25";
    QTest::newRow("currency") << "txtMaxVenta" << QVariant(1234.5) << "Ventas/MaxVenta" << "1234.5";
    QTest::newRow("copy count") << "txtCopiTicket" << QVariant(3) << "Reportes/CopiasTicket" << "3";
    QTest::newRow("enumeration") << "ComboParidad" << QVariant("Impar") << "REZ/Parity" << "ptODD";
    QTest::newRow("stop bits") << "ComboParadaLS" << QVariant("1.5") << "REZ/StopBitsLS" << "sbONE5";
    QTest::newRow("printer kind") << "rgTipoImpresoraDocumentos" << QVariant(0) << "Config/TipoPrinterDocumentos"
                                  << "tpPrnWindows";
    QTest::newRow("price mode") << "rgTipoPrecio" << QVariant(1) << "Config/TipoPrecio" << "M";
    QTest::newRow("speed text") << "ComboSpeed" << QVariant("38400") << "REZ/Baud" << "38400";
    QTest::newRow("missing key") << "txtPortPdf" << QVariant(6000) << "Facturacion/PuertoPdfServer" << "6000";
    QTest::newRow("text") << "txtNombreSucursal" << QVariant("CENTRO") << "Sucursales/NombreSucursal" << "CENTRO";
    // What every reader of config.ini gets back is the text as typed.
    QTest::newRow("text with blanks around") << "txtIDCard" << QVariant("  ;6014=  ") << "Extra/IDCard" << "  ;6014=  ";
    QTest::newRow("text in quotes") << "txtTerminator" << QVariant("'#13'") << "REZ/Terminator" << "'#13'";
    QTest::newRow("text with = ; [ and a backslash") << "txtBackupDir" << QVariant("[C:\\resp;=1]\\")
                                                    << "REZ/BackupDir" << "[C:\\resp;=1]\\";
  }
  void cadaFormaSeReleeExacta()
  {
    QFETCH(QString, control);
    QFETCH(QVariant, valor);
    QFETCH(QString, id);
    QFETCH(QString, guardado);
    const QString seccion = id.section(QLatin1Char('/'), 0, 0), clave = id.section(QLatin1Char('/'), 1);
    copiasValidas();
    {
      TfrmConfig dlg;
      dlg.show();
      Pon(dlg, control, valor);
      dlg.btnAplicar->click();
      QCOMPARE(DialogTester::records().size(), 0);
      QVERIFY(dlg.isVisible());
      QCOMPARE(lee(seccion, clave), guardado);
    }
    // A second window reads back what the first one wrote.
    TfrmConfig otra;
    otra.show();
    const auto& claves = ConfigClaves::Claves();
    const auto it = std::find_if(claves.begin(), claves.end(), [&](const auto& c) { return c.Id() == id; });
    QVERIFY(it != claves.end());
    QVariant visto = ConfigClaves::ValorControl(*it, &otra);
    if (it->Forma == TForma::Enumeracion)
      QCOMPARE(visto.toString(), valor.toString());
    else if (qobject_cast<QComboBox*>(otra.findChild<QWidget*>(control)) && it->Forma == TForma::Entero)
      QCOMPARE(otra.findChild<QComboBox*>(control)->currentText(), valor.toString());
    else
      QCOMPARE(visto.toString(), valor.toString());
    otra.btnCancelar->click();
  }

  // Unreadable or unknown stored texts: what the window shows and what a save writes.
  void valoresIlegibles()
  {
    copiasValidas();
    escribe("Ventas", "MaxVenta", "abc");
    escribe("Config", "TipoPrecio", "X");
    {
      TfrmConfig dlg;
      dlg.show();
      QCOMPARE(Hijo<QDoubleSpinBox>(dlg, "txtMaxVenta")->value(), 500.0);
      QCOMPARE(ConfigClaves::IndiceRadio(Hijo<QWidget>(dlg, "rgTipoPrecio")), 0);
      dlg.btnAceptar->click();
    }
    QCOMPARE(lee("Ventas", "MaxVenta"), QStringLiteral("abc"));
    QCOMPARE(lee("Config", "TipoPrecio"), QStringLiteral("L"));
  }

  // The cash drawer enabled on the parallel port of a config.ini without a port: the port box
  // shows "LPT1", and that port is stored, so the drawer opens on the port shown instead of on
  // none. A drawer on the USB printer, or not enabled, needs no port: none is added.
  void puertoDelCajonMostradoSeGuarda_data()
  {
    QTest::addColumn<bool>("cajon");
    QTest::addColumn<int>("conexion");
    QTest::addColumn<QString>("queda");
    QTest::newRow("paralela") << true << 0 << "LPT1";
    QTest::newRow("usb") << true << 1 << "<ninguna>";
    QTest::newRow("sin cajón") << false << 0 << "<ninguna>";
  }
  void puertoDelCajonMostradoSeGuarda()
  {
    QFETCH(bool, cajon);
    QFETCH(int, conexion);
    QFETCH(QString, queda);
    copiasValidas();
    ini::TIniFile(ini_).DeleteKey(QStringLiteral("Config"), QStringLiteral("PuertoCajon"));
    {
      TfrmConfig dlg;
      dlg.show();
      QCOMPARE(Hijo<QLineEdit>(dlg, "txtPuertoCajon")->text(), QStringLiteral("LPT1"));
      Hijo<QCheckBox>(dlg, "chkEnableCajon")->setChecked(cajon);
      Hijo<QGroupBox>(dlg, "rgIndexPrinterConection")->findChild<QButtonGroup*>()->button(conexion)->click();
      dlg.btnAceptar->click();
      QCOMPARE(DialogTester::records().size(), 0);
    }
    QCOMPARE(lee("Config", "PuertoCajon"), queda);
    rezConsts::CargaConfiguracionGlobal();
    QCOMPARE(rezConsts::sPuertoCajon, queda == QLatin1String("<ninguna>") ? QString() : queda);
  }

  // A stored number beyond what its box takes (config.ini edited by hand): the box shows the
  // nearest value it takes, and a save stores that value, so the setting in force is the one
  // shown. A value the box takes is kept as stored.
  void valorFueraDeRango_data()
  {
    QTest::addColumn<QString>("id");         // section/key
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("mostrado");
    QTest::addColumn<QString>("queda");
    QTest::newRow("comisión de tarjeta sobre 100%") << "Config/ComisionTarjeta" << "150" << "txtComisionTarjeta" << 100.0
                                                    << "100";
    QTest::newRow("peso mínimo negativo") << "Config/SensorPesoMinimo" << "-2" << "txtSensorPesoMinimo" << 0.0 << "0";
    QTest::newRow("minutos negativos") << "Ventas/TimeRetiro" << "-5" << "txtTimeRetiro" << 0.0 << "0";
    QTest::newRow("copias de más") << "Reportes/CopiasTicket" << "150" << "txtCopiTicket" << 99.0 << "99";
    QTest::newRow("comisión dentro del rango") << "Config/ComisionTarjeta" << "3.5" << "txtComisionTarjeta" << 3.5
                                               << "3.5";
  }
  void valorFueraDeRango()
  {
    QFETCH(QString, id);
    QFETCH(QString, guardado);
    QFETCH(QString, control);
    QFETCH(double, mostrado);
    QFETCH(QString, queda);
    copiasValidas();
    const QString seccion = id.section(QLatin1Char('/'), 0, 0), clave = id.section(QLatin1Char('/'), 1);
    escribe(seccion, clave, guardado);
    {
      TfrmConfig dlg;
      dlg.show();
      QWidget* w = Hijo<QWidget>(dlg, control.toLatin1().constData());
      if (auto* d = qobject_cast<QDoubleSpinBox*>(w))
        QCOMPARE(d->value(), mostrado);
      else
        QCOMPARE(double(qobject_cast<QSpinBox*>(w)->value()), mostrado);
      dlg.btnAceptar->click();
      QCOMPARE(DialogTester::records().size(), 0);
    }
    QCOMPARE(lee(seccion, clave), queda);
  }

  // A port's speed and data bits are numbers: a letter typed into them is not taken, so what
  // is stored is what the scale, the serial reader or the serial drawer opens its port with.
  void velocidadSoloDigitos_data()
  {
    QTest::addColumn<QString>("interruptor");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<int>("guardado");
    QTest::newRow("scale speed") << "chkBascula" << "ComboSpeed" << "REZ/Baud" << "19a200" << 19200;
    QTest::newRow("reader data bits") << "chkLectorSerial" << "ComboDataBitsLS" << "REZ/DataBitsLS" << "7x" << 7;
    QTest::newRow("drawer speed") << "chkCajonSerial" << "ComboSpeedCajonSerial" << "CAJONSERIAL/Baud" << "4800b"
                                  << 4800;
  }
  void velocidadSoloDigitos()
  {
    QFETCH(QString, interruptor);
    QFETCH(QString, control);
    QFETCH(QString, id);
    QFETCH(QString, tecleado);
    QFETCH(int, guardado);
    const QString seccion = id.section(QLatin1Char('/'), 0, 0), clave = id.section(QLatin1Char('/'), 1);
    copiasValidas();
    TfrmConfig dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Pon(dlg, interruptor, true);
    auto* combo = Hijo<QComboBox>(dlg, control);
    for (int i = 0; i < dlg.pgeGeneral->count(); ++i)
      if (dlg.pgeGeneral->widget(i)->isAncestorOf(combo))
        dlg.pgeGeneral->setCurrentIndex(i);
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), tecleado);
    dlg.btnAplicar->click();
    QCOMPARE(DialogTester::records().size(), 0);
    QCOMPARE(lee(seccion, clave), QString::number(guardado));
    QCOMPARE(ini::TIniFile(ini_).ReadInteger(seccion, clave, -1), guardado);
  }

  // A printer or serial port that is not there today is shown and kept, never saved empty.
  void impresoraYPuertoAusentesSeConservan()
  {
    copiasValidas();
    escribe("Config", "PrinterTicketName", "EPSON-AUSENTE");
    escribe("REZ", "Port", "/dev/ttyAUSENTE");
    {
      TfrmConfig dlg;
      dlg.show();
      QCOMPARE(Hijo<QComboBox>(dlg, "cmbPrinters")->currentText(), QStringLiteral("EPSON-AUSENTE"));
      QCOMPARE(Hijo<QComboBox>(dlg, "ComboPorts")->currentText(), QStringLiteral("/dev/ttyAUSENTE"));
      dlg.btnAceptar->click();
    }
    QCOMPARE(lee("Config", "PrinterTicketName"), QStringLiteral("EPSON-AUSENTE"));
    QCOMPARE(lee("REZ", "Port"), QStringLiteral("/dev/ttyAUSENTE"));
  }

  // A changed warehouse also stores its key, looked up by the name as a bound value.
  void almacenGuardaSuClave()
  {
    copiasValidas();
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (7, 'O''HARA')"));
    {
      TfrmConfig dlg;
      dlg.show();
      dlg.cmbAlmacen->setCurrentIndex(dlg.cmbAlmacen->findText(QStringLiteral("O'HARA")));
      dlg.btnAceptar->click();
    }
    QCOMPARE(lee("Config", "Almacen"), QStringLiteral("O'HARA"));
    QCOMPARE(lee("Almacenes", "ClaveAlmacenTienda"), QStringLiteral("7"));
  }

  void validacion_data()
  {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("pagina");
    QTest::addColumn<QString>("foco");
    QTest::newRow("caja") << "cmbCaja" << "Introduce el número de caja" << "tabGeneral" << "cmbCaja";
    QTest::newRow("almacen") << "cmbAlmacen" << "Selecciona el almacén de trabajo" << "tabGeneral" << "cmbAlmacen";
    const std::initializer_list<std::tuple<const char*, const char*>> copias = {
        {"txtCopiAjuste", "los ajustes"},      {"txtCopiCotiza", "las cotizaciones"},
        {"txtCopiFact", "las facturas"},       {"txtCopiNota", "las notas"},
        {"txtCopiTicket", "los tickets"},      {"txtCopiDevolucion", "las devoluciones"},
        {"txtCopiNotaCred", "las notas de credito"}, {"txtCopiPedido", "los pedidos"}};
    for (auto [n, t] : copias)
      QTest::newRow(n) << n << QStringLiteral("Introduce un número de copias válido para ") + QLatin1String(t)
                       << "tabComprobantes" << n;
    QTest::newRow("bascula etiquetadora")
        << "chkBasculaEtiquetadora"
        << "La cantidad de caracteres configurados en el código de la báscula etiquetadora difiere de 13, favor de "
           "verificar"
        << "tabBascula" << "txtInicioCodigoBasculaEtiquetadora";
    // A largest quantity of 0 would make the payment refuse every amount.
    QTest::newRow("cantidad maxima") << "txtCantidad" << QString(Config::kCantidadMaximaInvalida) << "tabGeneral"
                                     << "txtCantidad";
    // A text config.ini cannot keep as typed, named by its caption.
    QTest::newRow("texto con salto de línea")
        << "txtUrlUpdates=https://tolvar.example/\nactualiza"
        << "El texto de \"URL\" no puede tener saltos de línea: escríbalo en un solo renglón." << "tabGeneral"
        << "txtUrlUpdates";
    QTest::newRow("texto fuera de Windows-1252")
        << "txtNombreSucursal=SUCURSAL 東京"
        << "El texto de \"Nombre de Sucursal\" tiene caracteres que no se pueden guardar en la configuración: 東京. "
           "Cámbielos o quítelos."
        << "tabGeneral" << "txtNombreSucursal";
    // A branch port is a TCP port, as the mail port is.
    for (const char* caso : {"txtHostPuerto=0", "txtHostPuerto=70000", "txtHostPuerto=", "txtHostPuerto=000008080",
                             "txtPuertoWebSocket=999999", "txtPuertoWebSocket=65536", "txtPuertoWebSocket=0"})
      QTest::newRow(caso) << caso << "El número de puerto es incorrecto" << "tabGeneral"
                          << QString::fromLatin1(caso).section(QLatin1Char('='), 0, 0);
    QTest::newRow("plantilla con emoji")
        << "txtCmbRepTicketVenta=ticket😀.fr3"
        << "El texto de \"TicketVenta\" tiene caracteres que no se pueden guardar en la configuración: 😀. "
           "Cámbielos o quítelos."
        << "tabReportes" << "txtCmbRepTicketVenta";
  }
  void validacion()
  {
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);
    QFETCH(QString, pagina);
    QFETCH(QString, foco);
    // Every copy count valid, so that only the case's own check fails.
    copiasValidas();
    TfrmConfig dlg;
    dlg.show();
    dlg.pgeGeneral->setCurrentIndex(dlg.pgeGeneral->count() - 1);
    if (caso == QLatin1String("cmbCaja"))
      dlg.cmbCaja->clear();
    else if (caso == QLatin1String("cmbAlmacen"))
      dlg.cmbAlmacen->setCurrentIndex(-1);
    else if (caso.startsWith(QLatin1String("txtCopi")))
      Pon(dlg, caso, 0);
    else if (caso == QLatin1String("txtCantidad"))
      Pon(dlg, caso, 0.0);
    else if (caso.contains(QLatin1Char('=')))
      Pon(dlg, caso.section(QLatin1Char('='), 0, 0), caso.section(QLatin1Char('='), 1));
    else {
      Pon(dlg, "chkBasculaEtiquetadora", true);
      Pon(dlg, "txtInicioCodigoBasculaEtiquetadora", "20");
      Pon(dlg, "txtCaracteresCodigoBasculaEtiquetadora", 5);
      Pon(dlg, "txtCaracteresPesoBasculaEtiquetadora", 4);   // 12
    }
    Pon(dlg, "chkCorteGlobal", true);
    QFile f(ini_);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();

    dlg.btnAceptar->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(dlg.pgeGeneral->currentWidget()->objectName(), pagina);
    QVERIFY(dlg.focusWidget());
    QCOMPARE(dlg.focusWidget()->objectName(), foco);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), antes);
  }

  // Any port from 1 to 65535 is stored as typed; a port stored before that is not one stays
  // as it is while its box is not touched.
  void puertosSucursal_data()
  {
    QTest::addColumn<QString>("antes");   // stored before opening; empty: no key
    QTest::addColumn<QString>("puerto");   // typed in both boxes; empty: untouched
    QTest::newRow("el menor") << "" << "1";
    QTest::newRow("el mayor") << "" << "65535";
    QTest::newRow("con cero delante") << "" << "08080";
    QTest::newRow("guardado fuera de rango, sin tocar") << "70000" << "";
  }
  void puertosSucursal()
  {
    QFETCH(QString, antes);
    QFETCH(QString, puerto);
    copiasValidas();
    if (!antes.isEmpty()) {
      escribe("Sucursales", "HostPuerto", antes);
      escribe("Sucursales", "PuertoWebSocket", antes);
    }
    TfrmConfig dlg;
    dlg.show();
    if (!puerto.isEmpty()) {
      Pon(dlg, "txtHostPuerto", puerto);
      Pon(dlg, "txtPuertoWebSocket", puerto);
    }
    dlg.btnAceptar->click();
    QCOMPARE(DialogTester::records().size(), 0);
    QVERIFY(!dlg.isVisible());
    const QString guardado = puerto.isEmpty() ? antes : puerto;
    QCOMPARE(lee("Sucursales", "HostPuerto"), guardado);
    QCOMPARE(lee("Sucursales", "PuertoWebSocket"), guardado);
  }

  // A 13-character code passes, and with label-scale codes off any length does.
  void basculaEtiquetadoraValida_data()
  {
    QTest::addColumn<bool>("activa");
    QTest::addColumn<int>("peso");
    QTest::newRow("13 characters") << true << 5;
    QTest::newRow("off, 12 characters") << false << 4;
  }
  void basculaEtiquetadoraValida()
  {
    QFETCH(bool, activa);
    QFETCH(int, peso);
    copiasValidas();
    TfrmConfig dlg;
    dlg.show();
    Pon(dlg, "chkBasculaEtiquetadora", activa);
    Pon(dlg, "txtInicioCodigoBasculaEtiquetadora", "20");
    Pon(dlg, "txtCaracteresCodigoBasculaEtiquetadora", 5);
    Pon(dlg, "txtCaracteresPesoBasculaEtiquetadora", peso);
    QVERIFY(dlg.ValidaConfiguracion());
    QCOMPARE(DialogTester::records().size(), 0);
  }

  void arbol_data()
  {
    QTest::addColumn<QString>("nodo");
    QTest::addColumn<QString>("pagina");
    QTest::addColumn<QString>("grupo");
    QTest::newRow("Reportes") << "Reportes" << "tabReportes" << "grpMainReportes";
    QTest::newRow("Ventas del día") << "Ventas del día" << "tabReportes" << "grp9";
    QTest::newRow("Apartados") << "Apartados" << "tabVentas" << "grpApartados";
    QTest::newRow("Ventas") << "Ventas" << "tabVentas" << "grpVentas";
    QTest::newRow("Sucursales") << "Sucursales" << "tabGeneral" << "grpSucursales";
    QTest::newRow("Impresoras") << "Impresoras" << "tabDispositivos" << "grpImpresoras";
  }
  void arbol()
  {
    QFETCH(QString, nodo);
    QFETCH(QString, pagina);
    QFETCH(QString, grupo);
    TfrmConfig dlg;
    dlg.show();
    const QList<QTreeWidgetItem*> nodos = dlg.MainTree->findItems(nodo, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!nodos.isEmpty());
    // A page first and the group afterwards, as a person would move through the tree.
    dlg.MainTree->setCurrentItem(dlg.MainTree->topLevelItem(0));
    dlg.MainTree->setCurrentItem(nodos.first());
    QWidget* actual = dlg.pgeGeneral->currentWidget();
    QCOMPARE(actual->objectName(), pagina);
    QStringList visibles;
    QWidget* contenido = actual->findChild<QScrollArea*>()->widget();
    for (QGroupBox* g : contenido->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
      if (!g->isHidden())
        visibles << g->objectName();
    QCOMPARE(visibles, QStringList{grupo});
  }

  // At 1366x768 the window fits the screen and every page and group shows whole, without
  // scrolling. With TOLVAR_CAPTURAS set to a folder each one is saved there as a picture.
  void paginasCompletas()
  {
    TfrmConfig dlg;
    dlg.show();
    QVERIFY(dlg.width() <= 1366 && dlg.height() <= 740);
    const QString carpeta = qEnvironmentVariable("TOLVAR_CAPTURAS");
    QList<QTreeWidgetItem*> nodos;
    for (QTreeWidgetItemIterator it(dlg.MainTree); *it; ++it)
      nodos << *it;
    int n = 0;
    for (QTreeWidgetItem* nodo : nodos) {
      dlg.MainTree->setCurrentItem(nodo);
      QCoreApplication::processEvents();
      QWidget* pagina = dlg.pgeGeneral->currentWidget();
      auto* scroll = pagina->findChild<QScrollArea*>();
      QWidget* contenido = scroll->widget();
      QVERIFY2(contenido->minimumSizeHint().height() <= scroll->viewport()->height() &&
                   contenido->minimumSizeHint().width() <= scroll->viewport()->width(),
               qPrintable(QStringLiteral("%1: %2x%3 in %4x%5")
                              .arg(nodo->text(0))
                              .arg(contenido->minimumSizeHint().width())
                              .arg(contenido->minimumSizeHint().height())
                              .arg(scroll->viewport()->width())
                              .arg(scroll->viewport()->height())));
      if (!carpeta.isEmpty())
        dlg.grab().save(QStringLiteral("%1/%2-%3.png").arg(carpeta).arg(++n, 2, 10, QLatin1Char('0')).arg(nodo->text(0)));
    }
  }

  // Without the user's service manager the window still opens and works; "Configurar
  // respaldos" says why it cannot go on, with the code and the service's reason.
  void sinAdministradorDeTareasLaVentanaAbre()
  {
    tareas_->Disponible = false;
    tareas_->Motivo = QStringLiteral("Failed to connect to bus: No medium found");
    TfrmConfig dlg;
    dlg.show();
    auto* boton = dlg.findChild<QPushButton*>(QStringLiteral("btbNew"));
    QVERIFY(boton && boton->isEnabled());
    boton->click();
    QCOMPARE(DialogTester::records().size(), 1);
    // In Spanish, what is missing and what to do; the code and the system's text go to the log.
    QCOMPARE(DialogTester::last().text, TaskSchedDlg::kSinAdministradorServicios);
    QCOMPARE(tareas_->Registros.size(), 0);
  }

  // The stored page opens and its tree node is the selected one.
  void fichaAbreSuPagina()
  {
    TfrmConfig primera;
    const int reportes = primera.pgeGeneral->indexOf(primera.findChild<QWidget*>(QStringLiteral("tabReportes")));
    escribe("Config", "Ficha", QString::number(reportes));
    TfrmConfig dlg;
    dlg.show();
    QCOMPARE(dlg.pgeGeneral->currentWidget()->objectName(), QStringLiteral("tabReportes"));
    QVERIFY(dlg.MainTree->currentItem());
    QCOMPARE(dlg.MainTree->currentItem()->text(0), QStringLiteral("Reportes"));
  }
};

TOLVAR_TEST_MAIN(TstConfigVentana)
#include "tst_ConfigVentana.moc"
