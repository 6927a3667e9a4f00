// What the settings window's controls do at once: pickers, template repointing, the loyalty
// points questions, the cash in the drawer, the database connection tests and the couplings
// between controls.
#include "support/DiscoLleno.h"
#include "support/MovimientosCaja.h"
#include "support/OtraCaja.h"
#include "support/TestEnv.h"

#include "cash_reports/CteThreadUnit.h"
#include "cash_reports/cut/ValuesInBoxUnit.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/report/design/Xml.h"
#include "platform/ui/Dialogs.h"
#include "online/cloud/dmWebUpdate.h"
#include "online/cloud/mxWebUpdate.h"
#include "settings/config/Config.h"
#include "settings/config/ConfigClaves.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>

using Config::TfrmConfig;
using ui::DialogTester;

namespace {

QByteArray Lee(const QString& archivo)
{
  QFile f(archivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstConfigAcciones : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  QString valor(const QString& sql) { return testenv::scalar(dm::dmDatos->sqlBase, sql); }

private Q_SLOTS:
  void init()
  {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(dm::ConectaBaseDatos());
    DialogTester::clear();
  }
  void cleanup()
  {
    QTRY_COMPARE_WITH_TIMEOUT(ValuesInBoxUnit::TCajaThread::Vivos(), 0, 30000);
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    QCOMPARE(DialogTester::pendingAnswers(), 0);
    DialogTester::clear();
    delete dm::dmDatos;
    folder_.reset();
  }

  // A template picked for "Factura" stores the file's name without its folder; the dialog's
  // title names the group and the template.
  void plantillaGuardaSoloElNombre()
  {
    TfrmConfig dlg;
    dlg.show();
    QString titulo;
    dlg.PideArchivo = [&titulo](const QString& t, const QString&, const QString&) {
      titulo = t;
      return QStringLiteral("/otra/carpeta/FacturaNueva.fr3");
    };
    dlg.findChild<QPushButton*>(QStringLiteral("btnCmbRepFactura"))->click();
    QCOMPARE(titulo, QStringLiteral("Comprobantes (Factura)"));
    QCOMPARE(dlg.findChild<QLineEdit*>(QStringLiteral("txtCmbRepFactura"))->text(), QStringLiteral("FacturaNueva.fr3"));
  }

  // The error-sound picker offers wave files (what the sales screen plays), not templates.
  void sonidoErrorPideUnSonido()
  {
    TfrmConfig dlg;
    dlg.show();
    QString titulo, filtro;
    dlg.PideArchivo = [&](const QString& t, const QString& f, const QString&) {
      titulo = t;
      filtro = f;
      return QStringLiteral("/sonidos/error.wav");
    };
    dlg.findChild<QCheckBox*>(QStringLiteral("chkPlaySound"))->setChecked(true);
    dlg.findChild<QPushButton*>(QStringLiteral("btnSonidoError"))->click();
    QCOMPARE(titulo, QStringLiteral("Archivo de Sonido"));
    QVERIFY2(filtro.startsWith(QStringLiteral("Archivos de Sonido (*.wav")), qPrintable(filtro));
    QVERIFY2(!filtro.contains(QStringLiteral("fr3")), qPrintable(filtro));
    QCOMPARE(dlg.findChild<QLineEdit*>(QStringLiteral("txtSonidoError"))->text(), QStringLiteral("/sonidos/error.wav"));
  }

  // "Configurar" points every template's database node at this program's database and keeps
  // every other byte of the template as its editor writes it.
  void configurarReapuntaPlantillas()
  {
    const QDir reportes(folder_->file(QStringLiteral("Reportes")));
    const QStringList archivos = reportes.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
    QVERIFY(!archivos.isEmpty());
    const QString base = os::programPath(QStringLiteral("base/ventas.fdb"));
    QHash<QString, QByteArray> esperado;
    for (const QString& a : archivos) {
      report::design::TXml xml;
      QVERIFY(report::design::LeeXml(Lee(reportes.filePath(a)), xml, nullptr));
      for (auto& pagina : xml.Raiz->Hijos)
        for (auto& hijo : pagina->Hijos)
          if (hijo->Clase == QLatin1String("TfrxIBXDatabase"))
            hijo->PonAtributo(QStringLiteral("DatabaseName"), base);
      esperado.insert(a, report::design::EscribeXml(xml, xml.Raiz.get()));
    }
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QPushButton*>(QStringLiteral("btnConfigurar"))->click();
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Configuracíón de reportes terminada"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Configuración"));
    for (const QString& a : archivos) {
      const QByteArray ahora = Lee(reportes.filePath(a));
      QVERIFY2(ahora == esperado.value(a), qPrintable(a));
    }
    QVERIFY(Lee(reportes.filePath(QStringLiteral("Nota.fr3"))).contains("DatabaseName=\"" + base.toUtf8() + "\""));
  }

  // An empty report folder still ends with the message.
  void configurarSinPlantillas()
  {
    ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), QStringLiteral("vacia/"));
    QDir(folder_->path()).mkdir(QStringLiteral("vacia"));
    TfrmConfig dlg;
    dlg.show();
    dlg.ConfiguraReportes();
    QCOMPARE(DialogTester::last().text, QStringLiteral("Configuracíón de reportes terminada"));
  }

  // "Configurar" works on the folder the templates are printed from: with no folder stored
  // that is Reportes beside the program, and a folder written the Windows way is the same
  // folder.
  void configurarUsaLaCarpetaDeImpresion_data()
  {
    QTest::addColumn<QString>("carpeta");   // "<sin>": the key is not there
    QTest::newRow("sin carpeta") << QStringLiteral("<sin>");
    QTest::newRow("vacia") << QString();
    QTest::newRow("con diagonal invertida") << QStringLiteral("Reportes\\");
    QTest::newRow("relativa") << QStringLiteral("Reportes/");
  }
  void configurarUsaLaCarpetaDeImpresion()
  {
    QFETCH(QString, carpeta);
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    if (carpeta == QLatin1String("<sin>"))
      ini.DeleteKey(QStringLiteral("Reportes"), QStringLiteral("DirReportes"));
    else
      ini.WriteString(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), carpeta);
    const QString nota = folder_->file(QStringLiteral("Reportes/Nota.fr3"));
    const QString base = os::programPath(QStringLiteral("base/ventas.fdb"));
    QVERIFY(!Lee(nota).contains("DatabaseName=\"" + base.toUtf8() + "\""));
    TfrmConfig dlg;
    dlg.show();
    dlg.ConfiguraReportes();
    QCOMPARE(DialogTester::last().text, QStringLiteral("Configuracíón de reportes terminada"));
    QVERIFY(Lee(nota).contains("DatabaseName=\"" + base.toUtf8() + "\""));
  }

  // A template the disk cannot take whole stays as it was, and is named as not configured.
  void configurarConDiscoLlenoConservaPlantillas()
  {
    const QDir reportes(folder_->file(QStringLiteral("Reportes")));
    const QString nota = reportes.filePath(QStringLiteral("Nota.fr3"));
    const QByteArray antes = Lee(nota);
    QVERIFY(antes.size() > 2048);
    TfrmConfig dlg;
    dlg.show();
    {
      const testenv::DiscoLleno lleno(1024);
      dlg.ConfiguraReportes();
    }
    QCOMPARE(Lee(nota), antes);
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(DialogTester::records().first().text, QStringLiteral("Configuracíón de reportes terminada"));
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("Nota.fr3")), qPrintable(DialogTester::last().text));
  }

  // Changing between points and electronic money asks first: No keeps every card's points and
  // the previous choice, Yes zeroes them at once.
  void puntosPreguntaAntesDeBorrar_data()
  {
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<QString>("puntos");
    QTest::addColumn<int>("eleccion");
    QTest::newRow("no") << ui::IDNO << "150" << 0;
    QTest::newRow("yes") << ui::IDYES << "0" << 1;
  }
  void puntosPreguntaAntesDeBorrar()
  {
    QFETCH(int, respuesta);
    QFETCH(QString, puntos);
    QFETCH(int, eleccion);
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (900, 'T1', 150)"));
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QCheckBox*>(QStringLiteral("chkPuntosPromocion"))->setChecked(true);
    QGroupBox* choice = dlg.findChild<QGroupBox*>(QStringLiteral("rgChoice"));
    DialogTester::queueAnswer(respuesta);
    choice->findChild<QButtonGroup*>()->button(1)->click();
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Advertencia"));
    QCOMPARE(DialogTester::last().text,
             QStringLiteral("Se borrarán los puntos o Dinero Electrónico de todas las tarjetas. ¿Desea Continuar?"));
    QCOMPARE(ConfigClaves::IndiceRadio(choice), eleccion);
    QCOMPARE(valor(QStringLiteral("SELECT CAST(puntos AS INTEGER) FROM puntos WHERE clave = 900")), puntos);
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("txtDE"))->isHidden(), eleccion == 0);
  }

  // Changing to electronic money while zeroing the cards cannot be done at once: another
  // register's sale holding a card's points is waited for and its points are zeroed too; a
  // zeroing that fails is told, and the choice stays on points (what a save writes), so the
  // points kept are never read as pesos.
  void puntosCambioConTarjetaOcupada_data()
  {
    QTest::addColumn<bool>("falla");
    QTest::newRow("otra caja vendiendo") << false;
    QTest::newRow("la base lo rechaza") << true;
  }
  void puntosCambioConTarjetaOcupada()
  {
    QFETCH(bool, falla);
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (900, 'T1', 150)"));
    if (falla) {
      dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'puntos bloqueados'"));
      dm::dmDatos->sqlBase.ExecuteDirect(
          QStringLiteral("CREATE TRIGGER T_PRUEBA FOR puntos BEFORE UPDATE AS BEGIN EXCEPTION E_PRUEBA; END"));
    }
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QCheckBox*>(QStringLiteral("chkPuntosPromocion"))->setChecked(true);
    QGroupBox* choice = dlg.findChild<QGroupBox*>(QStringLiteral("rgChoice"));
    DialogTester::queueAnswer(ui::IDYES);
    if (falla) {
      choice->findChild<QButtonGroup*>()->button(1)->click();
    } else {
      testenv::OtraCaja otra(*folder_, QStringLiteral("UPDATE puntos SET puntos = puntos + :otro WHERE clave = 900"), 25,
                             500, false);
      choice->findChild<QButtonGroup*>()->button(1)->click();
      otra.Termina();
    }
    QCOMPARE(DialogTester::records().size(), falla ? 2 : 1);
    if (falla)
      QVERIFY2(DialogTester::last().text.contains(QStringLiteral("puntos bloqueados")),
               qPrintable(DialogTester::last().text));
    QCOMPARE(ConfigClaves::IndiceRadio(choice), falla ? 0 : 1);
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("txtDE"))->isHidden(), falla);
    QCOMPARE(valor(QStringLiteral("SELECT CAST(puntos AS INTEGER) FROM puntos WHERE clave = 900")),
             falla ? QStringLiteral("150") : QStringLiteral("0"));
    // What a save stores is the choice shown.
    dlg.btnAceptar->click();
    QCOMPARE(ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadInteger(QStringLiteral("Extra"), QStringLiteral("Choice"), 0),
             falla ? 0 : 1);
  }

  // Another register's sale keeps a card's points for longer than the zeroing's retries: the
  // user reads why in Spanish, never the engine's text; no card changes, and a change between
  // points and electronic money stays on the previous choice.
  void puntosOtraCajaNoSuelta_data()
  {
    QTest::addColumn<bool>("cambioDeEleccion");   // else "Poner a cero"
    QTest::newRow("poner a cero") << false;
    QTest::newRow("cambio a dinero electronico") << true;
  }
  void puntosOtraCajaNoSuelta()
  {
    QFETCH(bool, cambioDeEleccion);
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (900, 'T1', 150)"));
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QCheckBox*>(QStringLiteral("chkPuntosPromocion"))->setChecked(true);
    QGroupBox* choice = dlg.findChild<QGroupBox*>(QStringLiteral("rgChoice"));
    auto otra = folder_->connect();
    db::TTransaccion tr(*otra);
    db::TSql(*otra, QStringLiteral("UPDATE puntos SET puntos = puntos + 10 WHERE clave = 900")).Ejecuta();
    // This register does not wait for the held row: each run meets it at once.
    const int espera = std::exchange(dm::dmDatos->sqlBase.LockTimeout, 0);
    DialogTester::queueAnswer(ui::IDYES);
    if (cambioDeEleccion)
      choice->findChild<QButtonGroup*>()->button(1)->click();
    else
      dlg.findChild<QPushButton*>(QStringLiteral("btnSetCero"))->click();
    dm::dmDatos->sqlBase.LockTimeout = espera;
    QCOMPARE(DialogTester::last().text, Config::kPuntosOcupados);
    QCOMPARE(ConfigClaves::IndiceRadio(choice), 0);
    tr.Commit();
    QCOMPARE(valor(QStringLiteral("SELECT CAST(puntos AS INTEGER) FROM puntos WHERE clave = 900")), QStringLiteral("160"));
  }

  void puntosACero_data()
  {
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<QString>("puntos");
    QTest::newRow("no") << ui::IDNO << "150";
    QTest::newRow("yes") << ui::IDYES << "0";
  }
  void puntosACero()
  {
    QFETCH(int, respuesta);
    QFETCH(QString, puntos);
    dm::dmDatos->sqlBase.ExecuteDirect(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (900, 'T1', 150)"));
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QCheckBox*>(QStringLiteral("chkPuntosPromocion"))->setChecked(true);
    DialogTester::queueAnswer(respuesta);
    dlg.findChild<QPushButton*>(QStringLiteral("btnSetCero"))->click();
    QCOMPARE(DialogTester::last().text, QStringLiteral("Es ta función pondrá la cantidad de puntos a cero de todas "
                                                       "las tarjetas.\rDesea continuar?"));
    QCOMPARE(valor(QStringLiteral("SELECT CAST(puntos AS INTEGER) FROM puntos WHERE clave = 900")), puntos);
  }

  // "Mostrar $" shows the drawer's amount since the box's latest cut, even when it arrives after
  // the window closed; an amount that could not be computed (no connection, a failed sum) is
  // told, never left unanswered.
  void mostrarEfectivo_data()
  {
    QTest::addColumn<bool>("conPool");
    QTest::addColumn<QString>("falla");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("calculado") << true << QString() << QStringLiteral("La cantidad en caja es: 800");
    QTest::newRow("sin conexiones") << false << QString()
                                    << QStringLiteral("No se pudo calcular la cantidad en caja: No hay conexiones para "
                                                      "calcular el efectivo en caja");
    QTest::newRow("falla una suma") << true << QStringLiteral("TRetiroEfectivo")
                                    << QStringLiteral("No se pudo calcular la cantidad en caja: falla de prueba");
  }
  void mostrarEfectivo()
  {
    QFETCH(bool, conPool);
    QFETCH(QString, falla);
    QFETCH(QString, mensaje);
    CteThreadUnit::TCorteComun::AntesDeConsulta = [falla](const QString& clase) {
      if (clase == falla)
        throw std::runtime_error("falla de prueba");
    };
    const auto restaura = qScopeGuard([] { CteThreadUnit::TCorteComun::AntesDeConsulta = nullptr; });
    if (conPool)
      rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    testenv::EscribeMovimientos(dm::dmDatos->sqlBase, {"R 00:00:01 1000 ayer", "CORTE 00:00:02 ayer", "I 00:00:00 500",
                                                       "V T 00:00:01 300 1"});
    {
      TfrmConfig dlg;
      dlg.show();
      dlg.findChild<QPushButton*>(QStringLiteral("btnMostrarEfectivo"))->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(ValuesInBoxUnit::TCajaThread::Vivos(), 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(DialogTester::records().size(), 1, 5000);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Ventas"));
  }

  // The connection tests of the image and log databases.
  void pruebaConexion_data()
  {
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<bool>("bien");
    QTest::newRow("images ok") << "btnImagenesPromociones" << "base/imgpromos.fdb" << true;
    QTest::newRow("images wrong path") << "btnImagenesPromociones" << "base/imgpromos.fdb" << false;
    QTest::newRow("log ok") << "btnTestDBLogging" << "base/Log.fdb" << true;
    QTest::newRow("log wrong path") << "btnTestDBLogging" << "base/Log.fdb" << false;
  }
  void pruebaConexion()
  {
    QFETCH(QString, boton);
    QFETCH(QString, archivo);
    QFETCH(bool, bien);
    // The module's database is not where the program folder says: the connection dialog is
    // cancelled (nothing queued for it) and the test reports the error.
    if (!bien)
      QVERIFY(QFile::rename(folder_->file(archivo), folder_->file(archivo + QStringLiteral(".otro"))));
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QPushButton*>(boton)->click();
    const ui::DialogRecord r = DialogTester::last();
    QCOMPARE(r.caption, QStringLiteral("Prueba de conexión"));
    QCOMPARE(r.text, bien ? QStringLiteral("Se ha conectado correctamente") : QStringLiteral("Error de Conexión"));
  }

  // Printer kinds enable their combo; the ticket printer's name follows its combo at once.
  void impresoras()
  {
    TfrmConfig dlg;
    dlg.show();
    QComboBox* tickets = dlg.findChild<QComboBox*>(QStringLiteral("cmbPrinters"));
    QGroupBox* tipo = dlg.findChild<QGroupBox*>(QStringLiteral("rgTipoImpresora"));
    tipo->findChild<QButtonGroup*>()->button(1)->click();
    QVERIFY(!tickets->isEnabled());
    tipo->findChild<QButtonGroup*>()->button(0)->click();
    QVERIFY(tickets->isEnabled());
    tickets->addItem(QStringLiteral("TM-T88"));
    tickets->setCurrentText(QStringLiteral("TM-T88"));
    QCOMPARE(rezConsts::sPrinterTicketName, QStringLiteral("TM-T88"));
  }

  // Couplings: the scale's display and scan mode, the drawer's port, the serial drawer's notice.
  void acoplamientos()
  {
    TfrmConfig dlg;
    dlg.show();
    QGroupBox* scan = dlg.findChild<QGroupBox*>(QStringLiteral("rgScan"));
    QCheckBox* mostrar = dlg.findChild<QCheckBox*>(QStringLiteral("chkShowBascula"));
    scan->findChild<QButtonGroup*>()->button(0)->click();
    mostrar->click();
    QCOMPARE(ConfigClaves::IndiceRadio(scan), 1);
    scan->findChild<QButtonGroup*>()->button(0)->click();
    QVERIFY(!mostrar->isChecked());

    QCheckBox* cajon = dlg.findChild<QCheckBox*>(QStringLiteral("chkEnableCajon"));
    QLineEdit* puerto = dlg.findChild<QLineEdit*>(QStringLiteral("txtPuertoCajon"));
    QGroupBox* conexion = dlg.findChild<QGroupBox*>(QStringLiteral("rgIndexPrinterConection"));
    cajon->setChecked(true);
    conexion->findChild<QButtonGroup*>()->button(0)->click();
    QVERIFY(puerto->isEnabled());
    conexion->findChild<QButtonGroup*>()->button(1)->click();
    QVERIFY(!puerto->isEnabled());

    dlg.findChild<QCheckBox*>(QStringLiteral("chkCajonSerial"))->click();
    QCOMPARE(DialogTester::last().text, QStringLiteral("Para que esta función tenga efecto, debe reiniciar la aplicación!!!"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Reiniciar la aplicación"));
  }

  // A changed update URL and switch take effect before the window closes.
  void efectosInmediatos()
  {
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    for (const char* k : {"CopiasAjuste", "CopiasCotizacion", "CopiasFactura", "CopiasNota", "CopiasTicket",
                          "CopiasDevolucion", "CopiasNotaCredito", "CopiasPedido"})
      ini.WriteString(QStringLiteral("Reportes"), QLatin1String(k), QStringLiteral("1"));
    rezConsts::bMostrarArticulosSAT = false;
    // The update component the program creates at start.
    std::unique_ptr<dmWebUpdate::TdmUpdate> actualizaciones(new dmWebUpdate::TdmUpdate);
    dmWebUpdate::dmUpdate = actualizaciones.get();
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QLineEdit*>(QStringLiteral("txtUrlUpdates"))->setText(QStringLiteral("https://act.example"));
    dlg.findChild<QCheckBox*>(QStringLiteral("chkMostrarArticulosSAT"))->setChecked(true);
    dlg.btnAplicar->click();
    QCOMPARE(rezConsts::sUrlUpdates, QStringLiteral("https://act.example"));
    QVERIFY(rezConsts::bMostrarArticulosSAT);
    const QString url = actualizaciones->mxWebUpdate->ProductInfo.URL();
    dmWebUpdate::dmUpdate = nullptr;
    QVERIFY2(url.endsWith(QStringLiteral("://act.example")), qPrintable(url));
  }
};

TOLVAR_TEST_MAIN(TstConfigAcciones)
#include "tst_ConfigAcciones.moc"
