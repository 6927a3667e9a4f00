// The demo folder prints: tolvar-mkfolder --demo sends tickets, documents and notes to the
// "PDF" printer with printing on, so a newcomer's first sale leaves its ticket as a PDF file
// in the program folder's Impresiones/ (folio, lines, total and amount in words, read back
// with pdftotext). A folder that cannot be written is told, and the sale stays saved. The
// test templates keep printing off.
#include "app/MainForm.h"
#include "app/Programa.h"
#include "cash_reports/Functions.h"
#include "core/users/Acceso.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/startup/frmSplashLite.h"
#include "core/rezConsts.h"
#include "fakes/PdfTools.h"
#include "fakes/Teclado.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "sales/screen/dialogs/Cambio.h"
#include "sales/screen/dialogs/Pago.h"
#include "sales/screen/Ventas.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "ProgramFolder.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using ui::DialogTester;

namespace {

const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");   // 19.50
const QString kSal = QStringLiteral("SAL DE MESA MAR AZUL 1 KG");      // 12.50

// The start-up notice read to the end and accepted; then ADMIN logs in with the delivered
// password.
void Entra()
{
  DialogTester::queueModal([](QDialog& d) {
    auto& aviso = static_cast<frmSplashLite::TFormSplashLite&>(d);
    for (int i = 0; i < 5; ++i)
      aviso.Timer1Timer();
    QTest::mouseClick(aviso.btnAceptar, Qt::LeftButton);
  });
  DialogTester::queueModal([](QDialog& d) {
    auto& acceso = static_cast<Acceso::TfrmAcceso&>(d);
    acceso.cmbUserName->setEditText(QString());
    QTest::keyClicks(acceso.cmbUserName, QStringLiteral("ADMIN"));
    QTest::keyClicks(acceso.txtPassword, QStringLiteral("quilt"));
    QTest::mouseClick(acceso.btnAceptar, Qt::LeftButton);
  });
}

// The opening cash the main window asks for on the day's first start.
void DineroInicial(const QString& importe)
{
  DialogTester::queueModal([importe](QDialog& d) {
    fakes::Teclea(d.findChild<QLineEdit*>(QStringLiteral("txtCantidad")), importe);
    d.findChild<QPushButton*>(QStringLiteral("btnAceptar"))->click();
  });
}

void PagaEnEfectivo(const QString& importe)
{
  DialogTester::queueModal([importe](QDialog& d) {
    auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
    pago.cmbTipo->setCurrentIndex(pago.cmbTipo->findText(QStringLiteral("EFECTIVO")));
    pago.txtImporte->setFocus();
    pago.txtImporte->selectAll();
    QTest::keyClick(pago.txtImporte, Qt::Key_Delete);
    fakes::Teclea(pago.txtImporte, importe);
    testenv::clic(pago.btnAceptar);
  });
  DialogTester::queueModal([](QDialog& d) { dynamic_cast<Cambio::TfrmCambio&>(d).accept(); });
}

// The program from its start to the sales tab, and its end.
struct Arranque {
  Arranque()
  {
    rezConsts::Inicializacion();
    Entra();
    int codigo = -1;
    principal.reset(Programa::Inicia(codigo));
  }
  ~Arranque()
  {
    principal.reset();
    Programa::Termina();
  }

  Ventas::TfrmVentas* AbreVentas()
  {
    principal->resize(1366, 768);
    testenv::muestra(principal.get());
    principal->mnuVentas->trigger();
    for (int i = 0; i < principal->TaskBar->GetFormCount(); ++i)
      if (auto* v = qobject_cast<Ventas::TfrmVentas*>(principal->TaskBar->GetForms(i)))
        return v;
    return nullptr;
  }

  std::unique_ptr<MainForm::TfrmMainForm> principal;
};

QString Valor(const QString& sql) { return testenv::scalar(dm::dmDatos->sqlBase, sql); }

} // namespace

class tst_demoImprimePdf : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  QString carpeta_;

  QString impresiones() const { return carpeta_ + QStringLiteral("/Impresiones"); }
  QStringList tickets() const
  {
    return QDir(impresiones()).entryList({QStringLiteral("*-Ticket de venta*.pdf")}, QDir::Files, QDir::Name);
  }

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY(tmp_.isValid());
    // A fresh demo folder as tolvar-mkfolder --demo lays it out (a throw-away copy: no
    // forced writes).
    carpeta_ = tmp_.filePath(QStringLiteral("bin"));
    setup::FolderOptions opciones = setup::DemoFolderOptions();
    opciones.forcedWrites = false;
    setup::CreateProgramFolder(carpeta_, opciones);
    os::setProgramFolder(carpeta_);
    // The real printers of the machine, the PDF printer among them.
    report::SetPrinterSink(nullptr);
    // What the program registers at start for its templates.
    Functions::Inicializa();
  }

  void cleanupTestCase() { Functions::Finaliza(); }

  void init() { DialogTester::clear(); }
  void cleanup() { QCOMPARE(DialogTester::pendingModals(), 0); }

  void configuracion_data()
  {
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("llave");
    QTest::addColumn<QString>("valor");
    QTest::newRow("impresora de tickets") << "Config" << "PrinterTicketName" << "PDF";
    QTest::newRow("tipo de tickets") << "Config" << "TipoPrinter" << "tpPrnWindows";
    QTest::newRow("impresora de documentos") << "Config" << "PrinterNameDocumentos" << "PDF";
    QTest::newRow("tipo de documentos") << "Config" << "TipoPrinterDocumentos" << "tpPrnWindows";
    QTest::newRow("impresora de notas") << "Config" << "PrinterNameNotas" << "PDF";
    QTest::newRow("tipo de notas") << "Config" << "TipoPrinterNotas" << "tpPrnWindows";
    QTest::newRow("impresión activa") << "Ventas" << "EnablePrint" << "S";
    QTest::newRow("sin pregunta") << "Extra" << "ExVShowDlgPrintTicket" << "0";
  }
  // The demo folder prints to "PDF"; the test templates' demo keeps printing off.
  void configuracion()
  {
    QFETCH(QString, seccion);
    QFETCH(QString, llave);
    QFETCH(QString, valor);
    QCOMPARE(ini::TIniFile(carpeta_ + QStringLiteral("/config.ini")).ReadString(seccion, llave, {}), valor);
    const ini::TIniFile plantilla(testenv::templatesRoot() + QStringLiteral("/demo/config.ini"));
    QCOMPARE(plantilla.ReadString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), {}), QStringLiteral("tpPrnNone"));
    QVERIFY(plantilla.ReadString(QStringLiteral("Config"), QStringLiteral("PrinterTicketName"), {}).isEmpty());
  }

  // A newcomer logs in, gives the opening cash, sells two lines for cash: the ticket is a
  // PDF in Impresiones/ with its folio, its lines, its total and the amount in words.
  void primeraVentaEscribeSuTicket()
  {
    QVERIFY(tickets().isEmpty());
    Arranque p;
    QVERIFY(p.principal);
    DineroInicial(QStringLiteral("500"));
    Ventas::TfrmVentas* frm = p.AbreVentas();
    QVERIFY(frm);
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kAtun));
    testenv::Escanea(*frm, testenv::CodigoDe(kSal));
    PagaEnEfectivo(QStringLiteral("100"));
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);

    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'T'")), QStringLiteral("1"));
    const QString folio = Valor(QStringLiteral("SELECT numero FROM comprobantes WHERE tipo = 'T'"));
    for (const ui::DialogRecord& r : DialogTester::records())
      QVERIFY2(r.caption != QLatin1String("Error"), qPrintable(r.text));

    const QStringList t = tickets();
    QCOMPARE(t.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}-Ticket de venta\\.pdf$")).match(t.first()).hasMatch(),
             qPrintable(t.first()));
    const QString texto = fakes::PdfText(QDir(impresiones()).filePath(t.first()));
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("Ticket:\\s*%1\\b").arg(folio))), qPrintable(texto));
    QVERIFY2(texto.contains(kAtun), qPrintable(texto));
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("2\\b.*x \\$19\\.50"))), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("$39.00")), qPrintable(texto));
    QVERIFY2(texto.contains(kSal), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("$12.50")), qPrintable(texto));
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("TOTAL:\\s*\\$51\\.50"))), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("CINCUENTA Y UN PESOS 50/100 M.N.")), qPrintable(texto));
  }

  // Impresiones/ cannot be made (a file has its name): the cashier is told, the sale is
  // saved all the same and its sequence goes on to the change.
  void sinCarpetaLaVentaQuedaYSeDice()
  {
    QVERIFY(QDir(impresiones()).removeRecursively());
    {
      QFile estorbo(impresiones());
      QVERIFY(estorbo.open(QIODevice::WriteOnly));
    }
    Arranque p;
    QVERIFY(p.principal);
    Ventas::TfrmVentas* frm = p.AbreVentas();
    QVERIFY(frm);
    DialogTester::clear();
    testenv::Escanea(*frm, testenv::CodigoDe(kSal));
    PagaEnEfectivo(QStringLiteral("20"));
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);

    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'T'")), QStringLiteral("2"));
    const QList<ui::DialogRecord> r = DialogTester::records();
    int error = -1, cambio = -1;
    for (int i = 0; i < r.size(); ++i) {
      if (r.at(i).caption == QLatin1String("Error")) error = i;
      if (r.at(i).objectName == QLatin1String("frmCambio")) cambio = i;
    }
    QVERIFY2(error >= 0, qPrintable(testenv::textos().join(QLatin1Char('\n'))));
    QVERIFY2(r.at(error).text.startsWith(QStringLiteral("La impresora \"PDF\" no pudo guardar la impresión \"Ticket de venta\"")),
             qPrintable(r.at(error).text));
    QVERIFY(cambio > error);
    QVERIFY(QFileInfo(impresiones()).isFile());
  }
};

TOLVAR_TEST_MAIN(tst_demoImprimePdf)
#include "tst_demoImprimePdf.moc"
