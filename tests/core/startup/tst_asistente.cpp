// The first-run wizard: the start-up gate, the pages as a person goes through them, what
// "Finalizar" leaves in config.ini, the database and the report templates, and that the
// set-up is marked as done only once all of that is done. Its server search stays on
// loopback here.
#include "support/DiscoLleno.h"
#include "support/TestEnv.h"
#include "fakes/Teclado.h"

#include "core/startup/AsistenteUnit.h"
#include "core/dm.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTimer>
#include <QXmlStreamReader>

using AsistenteUnit::TfrmAsistenteInicial;
using ui::DialogTester;

namespace {

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The DatabaseName of a template's database node; "<none>" when it has none.
QString baseDeReporte(const QString& path) {
  QXmlStreamReader xml(bytes(path));
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("TfrxIBXDatabase"))
      return xml.attributes().value(QLatin1String("DatabaseName")).toString();
  }
  return QStringLiteral("<none>");
}

void click(QAbstractButton* b) {
  // A failed check here marks the test as failed but returns from this helper, not from the test
  // that called it.
  QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(b->objectName()));
  // A check box takes the click on its box, not on the empty width after its text.
  const QPoint punto = qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
  QTest::mouseClick(b, Qt::LeftButton, {}, punto);
}

}  // namespace

// Each test drives the real wizard over a program folder of its own, then reads config.ini, the
// database and the templates back from disk. Messages and modal dialogs go through DialogTester,
// whose queue and records are shared by the whole program, so init and cleanup empty them around
// every test.
class TestAsistente : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  QString configIni() const { return folder_->file(QStringLiteral("config.ini")); }
  // The default "<no>" tells a missing key apart from one stored with an empty value.
  QString lee(const QString& seccion, const QString& clave) const {
    return ini::TIniFile(configIni()).ReadString(seccion, clave, QStringLiteral("<no>"));
  }
  void escribe(const QString& seccion, const QString& clave, const QString& valor) {
    ini::TIniFile(configIni()).WriteString(seccion, clave, valor);
  }
  // Reads through a connection of its own rather than the window's, so the answer comes from the
  // database and not from what the wizard holds.
  QString valor(const QString& sql) {
    auto conn = folder_->connect();
    return testenv::scalar(*conn, sql);
  }
  void ejecuta(const QString& sql) { folder_->connect()->ExecuteDirect(sql); }

  // The settings are read here, before the window shows, so a test must write its config.ini keys
  // before calling this. The window is shown rather than executed as a modal dialog, which lets
  // the test go on clicking; its outcome is read afterwards from result().
  std::unique_ptr<TfrmAsistenteInicial> abre() {
    auto w = std::make_unique<TfrmAsistenteInicial>();
    w->CargaConfiguracion();
    w->show();
    return w;
  }
  // From the welcome page to the last one, with the business name typed on the way.
  void recorre(TfrmAsistenteInicial& w, const QString& nombre) {
    click(w.NextButton);
    QCOMPARE(w.CurPage, AsistenteUnit::wpEmpresa);
    fakes::Teclea(w.txtNombreComercio, nombre);
    // Entering the sales page stores the business name, so the database already holds it before
    // "Finalizar". If a different company was stored beforehand, the question about replacing it
    // comes during this click, and its answer must be queued by then.
    click(w.NextButton);
    QCOMPARE(w.CurPage, AsistenteUnit::wpVentas);
    click(w.NextButton);
    click(w.NextButton);
    QCOMPARE(w.CurPage, AsistenteUnit::wpFinished);
  }

private Q_SLOTS:
  void init() {
    // A new folder for every test and every data row, so no row sees the settings or rows another
    // one left.
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("blank"));
    DialogTester::clear();
  }
  void cleanup() {
    // An answer or a modal step still queued means that a dialog the test counted on did not open,
    // which counts as a failure even when the test's own checks passed.
    QCOMPARE(DialogTester::pendingAnswers(), 0);
    QCOMPARE(DialogTester::pendingModals(), 0);
    DialogTester::clear();
    folder_.reset();
  }

  // --- The gate -----------------------------------------------------------------------------

  void gate_data() {
    QTest::addColumn<QString>("startUp");      // "" = no key
    QTest::addColumn<QString>("isServidor");   // "" = no key
    QTest::addColumn<QString>("accion");       // what the person does in the wizard
    QTest::addColumn<bool>("sigue");
    QTest::addColumn<bool>("asistente");
    QTest::addColumn<QString>("startUpDespues");
    QTest::newRow("set up") << "1" << "" << "" << true << false << "1";
    QTest::newRow("set up, server") << "1" << "S" << "" << true << false << "1";
    // Without the key, a cancelled wizard leaves config.ini without it: the "<no>" expected here
    // is the default that lee returns, not a stored value.
    QTest::newRow("no key") << "" << "" << "cancelar" << false << true << "<no>";
    QTest::newRow("cancelled") << "0" << "N" << "cancelar" << false << true << "0";
    QTest::newRow("cancelled, no IsServidor") << "0" << "" << "cancelar" << false << true << "0";
    // On a server, cancelling counts as done: the program goes on and StartUp becomes 1. The same
    // choice with IsServidor "N" stops the start and leaves 0.
    QTest::newRow("cancelled on a server") << "0" << "S" << "cancelar" << true << true << "1";
    QTest::newRow("finished") << "0" << "N" << "finalizar" << true << true << "1";
    QTest::newRow("finished on a server") << "0" << "S" << "finalizar" << true << true << "1";
  }
  void gate() {
    QFETCH(QString, startUp);
    QFETCH(QString, isServidor);
    QFETCH(QString, accion);
    QFETCH(bool, sigue);
    QFETCH(bool, asistente);
    QFETCH(QString, startUpDespues);
    ini::TIniFile f(configIni());
    // The folder's own config.ini may bring a StartUp value, so it is removed first and written
    // again only when the row gives one.
    f.DeleteKey(QStringLiteral("Config"), QStringLiteral("StartUp"));
    if (!startUp.isEmpty()) f.WriteString(QStringLiteral("Config"), QStringLiteral("StartUp"), startUp);
    if (!isServidor.isEmpty()) f.WriteString(QStringLiteral("Config"), QStringLiteral("IsServidor"), isServidor);

    bool visto = false;
    if (accion == QLatin1String("cancelar")) {
      // The step is only queued here. It runs inside VerificaPrimerInicio, once the wizard is open
      // as a modal dialog, and visto records that it did.
      DialogTester::queueModal([&](QDialog& dlg) {
        visto = true;
        QCOMPARE(AsistenteUnit::frmAsistenteInicial, &dlg);
        // The question is asked while the click is being handled, so its answer has to be queued
        // before the click.
        DialogTester::queueAnswer(ui::IDYES);
        QTest::mouseClick(static_cast<TfrmAsistenteInicial&>(dlg).btnCancelar, Qt::LeftButton);
        QCOMPARE(DialogTester::last().text, QStringLiteral("Desea salir de la pantalla de configuración inicial?"));
        QCOMPARE(DialogTester::last().caption, QStringLiteral("Configuración inicial"));
        QVERIFY(!dlg.isVisible());
      });
    } else if (accion == QLatin1String("finalizar")) {
      DialogTester::queueModal([&](QDialog& dlg) {
        visto = true;
        auto& w = static_cast<TfrmAsistenteInicial&>(dlg);
        recorre(w, QStringLiteral("MI TIENDA"));
        // With every page passed, the mark in config.ini is still the row's own value; pressing
        // "Finalizar" is what changes it.
        QCOMPARE(lee(QStringLiteral("Config"), QStringLiteral("StartUp")), startUp);
        click(w.NextButton);
        QVERIFY(!dlg.isVisible());
      });
    }
    QCOMPARE(AsistenteUnit::VerificaPrimerInicio(), sigue);
    QCOMPARE(visto, asistente);
    // The global pointer holds the wizard while it is open, as the queued step checks, and must be
    // null again once the gate returns.
    QCOMPARE(AsistenteUnit::frmAsistenteInicial, nullptr);
    QCOMPARE(lee(QStringLiteral("Config"), QStringLiteral("StartUp")), startUpDespues);
  }

  // On a server a cancelled wizard still starts the program. A config.ini that cannot take
  // the set-up mark (here a folder in its place) is named to the user, and the wizard comes
  // again at the next start.
  void cancelledOnAServerWithoutConfigIni() {
    escribe(QStringLiteral("Config"), QStringLiteral("StartUp"), QStringLiteral("0"));
    escribe(QStringLiteral("Config"), QStringLiteral("IsServidor"), QStringLiteral("S"));
    DialogTester::queueModal([&](QDialog& dlg) {
      // The swap happens with the wizard already open. The gate has read the real file by then, so
      // what fails is the writing of the mark and not the decision to open the wizard.
      QVERIFY(QFile::rename(configIni(), configIni() + QStringLiteral(".guardado")));
      QVERIFY(QDir().mkdir(configIni()));
      DialogTester::queueAnswer(ui::IDYES);
      QTest::mouseClick(static_cast<TfrmAsistenteInicial&>(dlg).btnCancelar, Qt::LeftButton);
    });
    bool sigue = false;
    // An exception leaving the gate is reported with its own text; the gate is expected to turn
    // the failed write into a message and return true.
    try {
      sigue = AsistenteUnit::VerificaPrimerInicio();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    QVERIFY(sigue);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Configuración inicial"));
    QVERIFY2(DialogTester::last().text.contains(configIni()), qPrintable(DialogTester::last().text));
    // rmdir removes nothing but an empty folder, so this also shows that nothing was written
    // inside it. The real file has to be back before StartUp is read.
    QVERIFY(QDir().rmdir(configIni()));
    QVERIFY(QFile::rename(configIni() + QStringLiteral(".guardado"), configIni()));
    // The mark is still 0, and that is what brings the wizard up again at the next start.
    QCOMPARE(lee(QStringLiteral("Config"), QStringLiteral("StartUp")), QStringLiteral("0"));
  }

  // A config.ini that does not say whether the set-up was done (missing, empty, garbled) is
  // named to the user before the wizard opens; one that says "not yet" opens it silently.
  void configIniIlegible_data() {
    QTest::addColumn<QByteArray>("contenido");   // "<ninguno>": no file at all
    QTest::addColumn<bool>("aviso");
    QTest::newRow("sin archivo") << QByteArray("<ninguno>") << true;
    QTest::newRow("vacio") << QByteArray() << true;
    // The length is given because the data holds zero bytes, and a plain C string would end at the
    // first of them.
    QTest::newRow("basura") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00[Con\xff\xfe=\x01\x02", 19) << true;
    // The section is there but the key name is cut off, so StartUp cannot be found: the same case
    // as a missing key.
    QTest::newRow("cortado") << QByteArray("[Config]\r\nStar") << true;
    QTest::newRow("aun sin configurar") << QByteArray("[Config]\r\nStartUp=0\r\n") << false;
  }
  void configIniIlegible() {
    QFETCH(QByteArray, contenido);
    QFETCH(bool, aviso);
    // The folder comes with a config.ini; it is removed for every row so that "<ninguno>" really
    // means no file.
    QFile::remove(configIni());
    if (contenido != "<ninguno>") {
      QFile f(configIni());
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(contenido);
    }
    // The dialog is closed with a result instead of a click on its cancel button, so no question
    // about leaving joins the records counted below.
    DialogTester::queueModalResult(QDialog::Rejected);   // the wizard, cancelled
    QVERIFY(!AsistenteUnit::VerificaPrimerInicio());
    const QList<ui::DialogRecord> r = DialogTester::records();
    // The wizard itself is one record. With a notice there are two, the notice first and the
    // wizard last, which also fixes their order.
    QCOMPARE(r.size(), aviso ? 2 : 1);
    QCOMPARE(r.last().objectName, QStringLiteral("frmAsistenteInicial"));
    if (aviso) {
      QCOMPARE(r.first().caption, QStringLiteral("Configuración inicial"));
      QCOMPARE(r.first().text, QStringLiteral("El archivo de configuración %1 no existe o está dañado.\n"
                                              "Se abrirá el asistente de configuración inicial.")
                                   .arg(QDir::toNativeSeparators(configIni())));
    }
  }

  // The wizard run over a database that already holds the shop's company (config.ini lost):
  // its name is replaced only when the user says so, and nothing else of it changes.
  void empresaGuardadaSoloSiSeConfirma_data() {
    QTest::addColumn<QString>("tecleado");
    // With 0 no answer is queued, and the test expects no question in the records.
    QTest::addColumn<int>("respuesta");   // 0: no question expected
    QTest::addColumn<QString>("queda");
    QTest::newRow("reemplaza") << "MI TIENDA" << int(ui::IDYES) << "MI TIENDA";
    QTest::newRow("conserva") << "MI TIENDA" << int(ui::IDNO) << "ABARROTES LA ESPERANZA";
    QTest::newRow("sin nombre") << "" << 0 << "ABARROTES LA ESPERANZA";
    QTest::newRow("el mismo") << "ABARROTES LA ESPERANZA" << 0 << "ABARROTES LA ESPERANZA";
  }
  void empresaGuardadaSoloSiSeConfirma() {
    QFETCH(QString, tecleado);
    QFETCH(int, respuesta);
    QFETCH(QString, queda);
    // The table is emptied first so that exactly one known company exists; its rfc serves to show
    // that the other columns are left alone.
    ejecuta(QStringLiteral("DELETE FROM empresa"));
    ejecuta(QStringLiteral("INSERT INTO empresa (nombre, rfc, fecha) VALUES "
                           "('ABARROTES LA ESPERANZA', 'EAS010101AB1', CURRENT_TIMESTAMP)"));
    // The question comes up inside recorre, on entering the sales page, not at "Finalizar", so the
    // answer is queued before the walk starts.
    if (respuesta) DialogTester::queueAnswer(respuesta);
    auto w = abre();
    recorre(*w, tecleado);
    click(w->NextButton);
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // Messages are picked by caption, so any other message shown on the way does not disturb the
    // count.
    QStringList preguntas;
    for (const ui::DialogRecord& r : DialogTester::records())
      if (r.caption == QLatin1String("Datos generales")) preguntas << r.text;
    QCOMPARE(preguntas.size(), respuesta ? 1 : 0);
    if (respuesta)
      QCOMPARE(preguntas.first(), QStringLiteral("La base de datos ya tiene los datos de la empresa \"ABARROTES LA "
                                                 "ESPERANZA\".\n¿Desea reemplazar su nombre por \"MI TIENDA\"?"));
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), queda);
    QCOMPARE(valor(QStringLiteral("SELECT rfc FROM empresa")), QStringLiteral("EAS010101AB1"));
    // Still one row: a new name updates the stored company and does not add a second one.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM empresa")), QStringLiteral("1"));
  }

  // --- The pages --------------------------------------------------------------------------

  void pagesForwardAndBack() {
    auto w = abre();
    QCOMPARE(w->windowTitle(), QStringLiteral("Asistente de configuración."));
    QCOMPARE(w->Notebook1->currentIndex(), int(AsistenteUnit::wpWelcome));
    // isHidden tells whether the button itself was hidden, whatever the state of the window around
    // it.
    QVERIFY(w->BackButton->isHidden());
    QCOMPARE(w->NextButton->text(), QStringLiteral("&Siguiente >"));
    click(w->NextButton);
    QCOMPARE(w->Notebook1->currentIndex(), int(AsistenteUnit::wpEmpresa));
    QVERIFY(!w->BackButton->isHidden());
    click(w->NextButton);
    QCOMPARE(w->Notebook1->currentIndex(), int(AsistenteUnit::wpVentas));
    QCOMPARE(w->focusWidget(), w->NextButton);
    click(w->BackButton);
    QCOMPARE(w->Notebook1->currentIndex(), int(AsistenteUnit::wpEmpresa));
    // The database page is never shown, going back either.
    click(w->BackButton);
    QCOMPARE(w->CurPage, AsistenteUnit::wpWelcome);
    QCOMPARE(w->Notebook1->currentIndex(), int(AsistenteUnit::wpWelcome));
    QVERIFY(w->BackButton->isHidden());
    // Four clicks lead from the welcome page to the last one: business, sales, purchases, finish.
    // No business name is typed in this test, and the empty records at the end show that an empty
    // one raises no message.
    click(w->NextButton);
    click(w->NextButton);
    click(w->NextButton);
    click(w->NextButton);
    QCOMPARE(w->CurPage, AsistenteUnit::wpFinished);
    QCOMPARE(w->NextButton->text(), QStringLiteral("&Finalizar"));
    QVERIFY(DialogTester::records().isEmpty());
  }

  void noDatabaseStopsOnTheWelcomePage() {
    // The connection is tried when the welcome page is left, so the file must be gone before that
    // click. The window itself opens without a database.
    QVERIFY(QFile::remove(folder_->ventas()));
    auto w = abre();
    click(w->NextButton);
    QCOMPARE(DialogTester::last().text, QStringLiteral("No se pudo conectar con la base de datos, no es posible continuar."));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Conexión de Base de Datos"));
    QCOMPARE(w->Notebook1->currentIndex(), int(AsistenteUnit::wpWelcome));
    QVERIFY(w->isVisible());
    QCOMPARE(lee(QStringLiteral("Config"), QStringLiteral("StartUp")), QStringLiteral("0"));
  }

  void salesPageReadsTheDatabase() {
    escribe(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio3"), QStringLiteral("Socios"));
    // Both numbers are stored codes. Payment 2 must show as TARJETA, and price 3 must select entry
    // 2, because prices count from 1 and list entries from 0.
    ejecuta(QStringLiteral("UPDATE config SET pagodef = 2, precio = 3"));
    auto w = abre();
    click(w->NextButton);
    // The outer blanks must be dropped and the apostrophe kept; an apostrophe pasted straight into
    // an SQL text would end the quoted string early.
    fakes::Teclea(w->txtNombreComercio, QStringLiteral("  Abarrotes D'Ángel  "));
    click(w->NextButton);
    // The business is recorded when the sales page is entered.
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), QStringLiteral("Abarrotes D'Ángel"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM empresa")), QStringLiteral("1"));
    QCOMPARE(w->cmbTiposPrecio->count(), 4);
    QCOMPARE(w->cmbTiposPrecio->itemText(1), QStringLiteral("Precio Menudeo"));
    QCOMPARE(w->cmbTiposPrecio->itemText(2), QStringLiteral("Socios"));
    QCOMPARE(w->cmbTiposPrecio->currentIndex(), 2);
    QCOMPARE(w->cmbComprobantes->currentText(), QStringLiteral("TICKET"));
    QCOMPARE(w->cmbComprobantes->count(), 7);
    QCOMPARE(w->cmbTipoPago->currentText(), QStringLiteral("TARJETA"));
    QStringList venta, compra;
    for (int i = 0; i < w->cmbTipoPago->count(); ++i) venta << w->cmbTipoPago->itemText(i);
    for (int i = 0; i < w->cmbPagoCompras->count(); ++i) compra << w->cmbPagoCompras->itemText(i);
    QCOMPARE(compra, (QStringList{"CREDITO", "EFECTIVO", "TARJETA"}));
    QCOMPARE(venta.size(), 8);
    QCOMPARE(w->cmbPagoCompras->currentText(), QStringLiteral("EFECTIVO"));
    QCOMPARE(w->cmbCompCompras->currentText(), QStringLiteral("MERCANCIA"));
    // Back and forth again: the same lists, once; the name changed on the way.
    click(w->BackButton);
    // The box still holds the earlier name, so it is cleared before typing. No answer is queued
    // for this change: a name entered in this same run is replaced without a question.
    w->txtNombreComercio->clear();
    fakes::Teclea(w->txtNombreComercio, QStringLiteral("OTRO"));
    click(w->NextButton);
    // Entering the page a second time must not add the entries again, so the count stays at 8 and
    // not 16.
    QCOMPARE(w->cmbTipoPago->count(), 8);
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), QStringLiteral("OTRO"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM empresa")), QStringLiteral("1"));
  }

  void settingsComeFromConfigIni() {
    escribe(QStringLiteral("Config"), QStringLiteral("MsgBajoInventario"), QStringLiteral("S"));
    escribe(QStringLiteral("Config"), QStringLiteral("CobrarEnter"), QStringLiteral("1"));
    escribe(QStringLiteral("Extra"), QStringLiteral("ExVShowDlgPrintTicket"), QStringLiteral("0"));
    // "Cantidad" exists in two sections. Setting it under Compras must check the purchases box and
    // leave the sales one, chkCantidad, as it was.
    escribe(QStringLiteral("Compras"), QStringLiteral("Cantidad"), QStringLiteral("S"));
    escribe(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QStringLiteral("caja1"));
    auto w = abre();
    QVERIFY(w->chkBajoInventario->isChecked());
    QVERIFY(!w->chkCantidad->isChecked());
    QVERIFY(w->chkCobrarEnter->isChecked());
    // Both spellings of yes and no are in use: "S" for some keys, "1" and "0" for others. This box
    // goes off with "0", while its purchases twin, whose key is not written here, stays on.
    QVERIFY(!w->chkExVShowDlgPrintTicket->isChecked());
    QVERIFY(w->chkExCShowDlgPrintTicket->isChecked());
    QVERIFY(w->chkCantCompras->isChecked());
    QVERIFY(!w->chkArtProveedor->isChecked());
    QCOMPARE(w->txtServidor->text(), QStringLiteral("caja1"));
    QCOMPARE(w->sSkinName, QStringLiteral("Office 2007 Blue"));
  }

  // --- Finishing --------------------------------------------------------------------------

  void finishWritesSettingsRowsAndTemplates() {
    // A second template, one without a database node and one the engine cannot read.
    QVERIFY(QFile::copy(testenv::fuente(QStringLiteral("/tests/fixtures/core/Ticket.fr3")), folder_->file(QStringLiteral("Reportes/Ticket.fr3"))));
    QVERIFY(QFile::copy(testenv::fuente(QStringLiteral("/tests/fixtures/core/SinBase.fr3")), folder_->file(QStringLiteral("Reportes/SinBase.fr3"))));
    {
      QFile roto(folder_->file(QStringLiteral("Reportes/Roto.fr3")));
      QVERIFY(roto.open(QIODevice::WriteOnly));
      roto.write("<TfrxReport><TfrxDataPage><TfrxIBXDatabase DatabaseName=\"x\"/>");
    }
    // Kept to compare byte by byte afterwards: a template without a database node must not be
    // rewritten at all.
    const QByteArray sinBase = bytes(folder_->file(QStringLiteral("Reportes/SinBase.fr3")));
    // Every template of the folder counts once: the shipped ones and the three above.
    const int plantillas = int(QDir(folder_->file(QStringLiteral("Reportes")))
                                   .entryList({QStringLiteral("*.fr3")}, QDir::Files)
                                   .size());
    // The blanks around the name must be gone in config.ini after finishing, and the one name is
    // written to three sections.
    escribe(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QStringLiteral("  localhost "));

    auto w = abre();
    click(w->NextButton);
    fakes::Teclea(w->txtNombreComercio, QStringLiteral("La Esquina"));
    click(w->NextButton);
    click(w->chkBajoInventario);
    click(w->chkAgrupar);
    click(w->chkEnablePromociones);
    // This box starts checked, so the click turns it off and "0" is expected; the boxes clicked
    // above it start unchecked and end as "S" or "1".
    click(w->chkExVShowDlgPrintTicket);
    w->cmbComprobantes->setCurrentText(QStringLiteral("NOTA"));
    w->cmbTipoPago->setCurrentText(QStringLiteral("TARJETA"));
    w->cmbTiposPrecio->setCurrentIndex(2);
    click(w->NextButton);
    w->cmbCompCompras->setCurrentText(QStringLiteral("GASTO"));
    w->cmbPagoCompras->setCurrentText(QStringLiteral("CREDITO"));
    click(w->chkArtProveedor);
    click(w->NextButton);
    click(w->NextButton);
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!w->isVisible());

    const QList<QPair<QString, QString>> esperados{
        {"BaseDato/Servidor", "localhost"}, {"BaseDatoImages/Servidor", "localhost"}, {"BaseDatoLog/Servidor", "localhost"},
        {"Config/MsgBajoInventario", "S"}, {"Config/Cantidad", "N"}, {"Config/Agrupar", "S"}, {"Config/CobrarEnter", "0"},
        {"Config/Promociones", "1"}, {"Extra/ExVShowDlgPrintTicket", "0"}, {"Compras/Cantidad", "N"},
        {"Compras/ArtProveedor", "1"}, {"Extra/ExCShowDlgPrintTicket", "1"}, {"Config/StartUp", "1"}};
    for (const auto& [clave, esperado] : esperados) {
      const QStringList partes = clave.split(QLatin1Char('/'));
      QCOMPARE(lee(partes[0], partes[1]), esperado);
    }
    // One character per column: price 3 from list entry 2, payment 2 for TARJETA, purchase payment
    // 3 for CREDITO, then N for NOTA and G for GASTO. CREDITO is the first entry of its list yet
    // is stored as 3, so the code comes from the payment kind and not from its position.
    QCOMPARE(valor(QStringLiteral("SELECT precio || pagodef || pagocompras || comprobantedef || comprobantecompras FROM config")),
             QStringLiteral("323NG"));
    QCOMPARE(valor(QStringLiteral("SELECT nombre FROM empresa")), QStringLiteral("La Esquina"));

    // With localhost as the server the path is written without a host in front, although the
    // template as it came read "localhost:base/ventas.fdb".
    const QString base = os::programFolder() + QStringLiteral("base/ventas.fdb");
    QCOMPARE(baseDeReporte(folder_->file(QStringLiteral("Reportes/Deposito.fr3"))), base);
    QCOMPARE(baseDeReporte(folder_->file(QStringLiteral("Reportes/Ticket.fr3"))), base);
    QCOMPARE(bytes(folder_->file(QStringLiteral("Reportes/SinBase.fr3"))), sinBase);
    // One message for the unreadable template; the others went on.
    const QList<ui::DialogRecord> shown = DialogTester::records();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("EReportError Se provocó la excepción : ")), qPrintable(shown[0].text));
    // The bar reaches the full count because the unreadable template and the one without a node
    // advance it too.
    QCOMPARE(w->barAvance->value(), plantillas);
    QCOMPARE(w->barAvance->maximum(), plantillas);
    // Finishing also closes the window's database connection.
    QVERIFY(!w->DMDatos->sqlBase.Connected());
  }

  // A disk that fills while the templates are pointed at the database (from the second
  // template to the end of the pass): a template the disk cannot take whole stays as it was
  // and is told, one message for it, and the set-up goes on.
  void templateCutShortStaysAsItWas() {
    const QString nota = folder_->file(QStringLiteral("Reportes/Nota.fr3"));
    // Read before the wizard opens, as the reference for a template that must survive a failed
    // write unchanged.
    const QByteArray antes = bytes(nota);
    QVERIFY(antes.size() > 16384);   // larger than what the file keeps in memory before writing
    auto w = abre();
    recorre(*w, QStringLiteral("X"));
    // The disk counts as full for as long as this object lives; resetting the pointer gives the
    // space back.
    std::unique_ptr<testenv::DiscoLleno> lleno;
    QProgressBar* barra = w->barAvance;
    // Runs at each repaint of the template pass.
    std::function<void()> vigila = [&] {
      if (barra->value() < barra->maximum()) {
        if (!lleno) lleno = std::make_unique<testenv::DiscoLleno>(4096);
        QTimer::singleShot(0, barra, vigila);
      } else {
        // The space has to be back before the pass ends, because the StartUp mark is written after
        // the templates and needs the disk too.
        lleno.reset();
      }
    };
    QTimer::singleShot(0, barra, vigila);
    click(w->NextButton);
    // Shows that the limit was lifted during the pass. That it was ever in place follows from the
    // messages, which must not be empty.
    QVERIFY(!lleno);
    QVERIFY(!w->isVisible());
    QCOMPARE(bytes(nota), antes);
    const QList<ui::DialogRecord> avisos = DialogTester::records();
    QVERIFY(!avisos.isEmpty());
    for (const ui::DialogRecord& r : avisos)
      QVERIFY2(r.text.startsWith(QStringLiteral("EInOutError Se provocó la excepción : No se pudo escribir ")), qPrintable(r.text));
    // Other templates may have failed as well, so the test asks for one message naming this file
    // and does not fix how many there are.
    QVERIFY(std::any_of(avisos.begin(), avisos.end(), [&](const ui::DialogRecord& r) { return r.text.contains(nota); }));
    QCOMPARE(lee(QStringLiteral("Config"), QStringLiteral("StartUp")), QStringLiteral("1"));
  }

  // While the templates are pointed at the database the window keeps repainting; a second
  // Enter, an Escape or "Anterior" pressed then is not a second command over the first.
  void finishingTakesNoOtherCommand_data() {
    QTest::addColumn<QString>("accion");
    QTest::newRow("Enter again") << "enter";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Anterior") << "anterior";
    QTest::newRow("close box") << "cerrar";
  }
  void finishingTakesNoOtherCommand() {
    QFETCH(QString, accion);
    {
      // Last by name, so a second run over the folder meets it again.
      QFile roto(folder_->file(QStringLiteral("Reportes/ZRoto.fr3")));
      QVERIFY(roto.open(QIODevice::WriteOnly));
      roto.write("<TfrxReport><TfrxDataPage><TfrxIBXDatabase DatabaseName=\"x\"/>");
    }
    auto w = abre();
    recorre(*w, QStringLiteral("X"));
    bool intentado = false;
    TfrmAsistenteInicial* ventana = w.get();
    // Runs at the first repaint of the template pass.
    QTimer::singleShot(0, ventana, [&intentado, ventana, accion] {
      intentado = true;
      if (accion == QLatin1String("enter"))
        QTest::keyClick(ventana, Qt::Key_Return);
      else if (accion == QLatin1String("escape"))
        QTest::keyClick(ventana, Qt::Key_Escape);
      else if (accion == QLatin1String("anterior"))
        QTest::mouseClick(ventana->BackButton, Qt::LeftButton);
      else
        ventana->close();
    });
    click(w->NextButton);
    QVERIFY(intentado);
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QVERIFY(!w->isVisible());
    // Still on the last page: "Anterior" pressed in the middle of the pass did not move back.
    QCOMPARE(w->CurPage, AsistenteUnit::wpFinished);
    // Only the one message for the unreadable template: no question, no second pass.
    const QList<ui::DialogRecord> shown = DialogTester::records();
    // A second pass would read ZRoto.fr3 again and add another message, and a cancel would add its
    // question, so a count of 1 rules out both.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("EReportError")), qPrintable(shown[0].text));
    QCOMPARE(w->barAvance->value(), w->barAvance->maximum());
    QCOMPARE(lee(QStringLiteral("Config"), QStringLiteral("StartUp")), QStringLiteral("1"));
  }

  void unnamedPaymentKindKeepsTheStoredOne() {
    ejecuta(QStringLiteral("UPDATE config SET pagodef = 4, pagocompras = 2"));
    auto w = abre();
    recorre(*w, QStringLiteral("X"));
    // Entering the sales page fills and selects these lists, so they are emptied after the walk.
    // With no payment kind selected in either list, the stored 4 and 2 must stay.
    w->cmbTipoPago->clear();
    w->cmbPagoCompras->setCurrentIndex(-1);
    click(w->NextButton);
    QCOMPARE(valor(QStringLiteral("SELECT pagodef || '-' || pagocompras FROM config")), QStringLiteral("4-2"));
  }

  void startUpIsWrittenOnlyAfterTheDatabase() {
    ejecuta(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'config bloqueada'"));
    // The trigger names the exception, so the exception is created first. It rejects updates of
    // config and nothing else: the walk still stores the business name in empresa, and the failure
    // comes at "Finalizar".
    ejecuta(QStringLiteral("CREATE TRIGGER PRUEBA_CONFIG FOR CONFIG BEFORE UPDATE AS BEGIN EXCEPTION E_PRUEBA; END"));
    const QString antes = baseDeReporte(folder_->file(QStringLiteral("Reportes/Deposito.fr3")));
    auto w = abre();
    recorre(*w, QStringLiteral("X"));
    click(w->NextButton);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("config bloqueada")), qPrintable(DialogTester::last().text));
    QVERIFY(w->isVisible());
    QCOMPARE(lee(QStringLiteral("Config"), QStringLiteral("StartUp")), QStringLiteral("0"));
    // The template still names its old database, so the templates are touched only after the
    // database has accepted the settings.
    QCOMPARE(baseDeReporte(folder_->file(QStringLiteral("Reportes/Deposito.fr3"))), antes);

    // Once the database takes it, the same button finishes the set-up. (The trigger goes through
    // the window's own connection: a connection keeps its prepared statements, and those see a
    // schema change made elsewhere only once prepared again.)
    w->DMDatos->sqlBase.ExecuteDirect(QStringLiteral("DROP TRIGGER PRUEBA_CONFIG"));
    click(w->NextButton);
    QVERIFY(!w->isVisible());
    QCOMPARE(lee(QStringLiteral("Config"), QStringLiteral("StartUp")), QStringLiteral("1"));
  }

  void emptyReportFolderMeansTheProgramFolder() {
    // An empty DirReportes sends the pass to the program folder itself, where Raiz.fr3 is placed.
    escribe(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), QString());
    QVERIFY(QFile::copy(testenv::fuente(QStringLiteral("/tests/fixtures/core/Ticket.fr3")), folder_->file(QStringLiteral("Raiz.fr3"))));
    auto w = abre();
    recorre(*w, QStringLiteral("X"));
    click(w->NextButton);
    QCOMPARE(baseDeReporte(folder_->file(QStringLiteral("Raiz.fr3"))), os::programFolder() + QStringLiteral("base/ventas.fdb"));
    // The Reportes folder below it is not searched, so its template keeps the path it came with.
    QCOMPARE(baseDeReporte(folder_->file(QStringLiteral("Reportes/Deposito.fr3"))), QStringLiteral("localhost:base/ventas.fdb"));
  }

  void cancelAnsweredNoStays() {
    auto w = abre();
    DialogTester::queueAnswer(ui::IDNO);
    click(w->btnCancelar);
    QVERIFY(w->isVisible());
    // Each answer serves one question, so the second "No" is queued separately; Escape asks the
    // same thing as the cancel button.
    DialogTester::queueAnswer(ui::IDNO);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(DialogTester::last().buttons, (QStringList{QStringLiteral("Sí"), QStringLiteral("No")}));
  }

  // --- The server search ----------------------------------------------------------------------

  void searchProbesOnlyWhatIsNamed_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("candidatos");
    // With nothing typed, or blanks alone, the search falls back to this computer. Otherwise the
    // typed text, trimmed, is the one candidate.
    QTest::newRow("nothing typed") << "" << QStringList{"localhost"};
    QTest::newRow("blanks") << "   " << QStringList{"localhost"};
    QTest::newRow("a name") << " servidor1 " << QStringList{"servidor1"};
    QTest::newRow("an address") << "127.0.0.1" << QStringList{"127.0.0.1"};
  }
  void searchProbesOnlyWhatIsNamed() {
    QFETCH(QString, texto);
    QFETCH(QStringList, candidatos);
    QCOMPARE(AsistenteUnit::CandidatosServidor(texto), candidatos);
  }

  void searchFindsAListeningServer() {
    QTcpServer servidor;
    // No port is given, so the system picks a free one, and it can be read only after listen
    // succeeds.
    QVERIFY(servidor.listen(QHostAddress::LocalHost));
    const int puerto = servidor.serverPort();
    // The system completes the connection for a listening socket by itself, so this works although
    // the test handles no events during the call.
    QVERIFY(AsistenteUnit::PruebaServidor(QStringLiteral("127.0.0.1"), puerto, 2000));

    AsistenteUnit::TBuscaServidores busqueda({QStringLiteral("127.0.0.1")}, puerto, 2000);
    // Both spies are attached before the thread starts, so a search that ends at once is still
    // counted.
    QSignalSpy encontrado(&busqueda, &AsistenteUnit::TBuscaServidores::Encontrado);
    QSignalSpy terminado(&busqueda, &QThread::finished);
    busqueda.start();
    // The search may end before the wait starts: count what arrived, however early.
    QTRY_COMPARE_WITH_TIMEOUT(terminado.size(), 1, 5000);
    QCOMPARE(encontrado.size(), 1);
    QCOMPARE(encontrado[0][0].toString(), QStringLiteral("127.0.0.1"));

    // The same probe on the same port must now fail, which shows that the earlier success came
    // from the listening server.
    servidor.close();
    QVERIFY(!AsistenteUnit::PruebaServidor(QStringLiteral("127.0.0.1"), puerto, 2000));
  }
};

TOLVAR_TEST_MAIN(TestAsistente)
#include "tst_asistente.moc"
