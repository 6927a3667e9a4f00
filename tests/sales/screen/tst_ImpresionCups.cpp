// Printing a sale through a real spooler: a CUPS server of the test's own with the shop's two
// printers, a raw ticket printer (the drawer hangs on it) and a documents printer that takes
// PDF, each a network printer stood in for by a listener of the test. The drawer pulse and
// the ticket reach the ticket printer byte for byte as spooled; a note reaches the documents
// printer as a PDF with its folio and total.
#include "support/CupsPrivado.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"

#include "cash_reports/Functions.h"
#include "cash_reports/documents/Reportes.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/PdfTools.h"
#include "fakes/Teclado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "sales/screen/dialogs/Cambio.h"
#include "sales/GanchosVenta.h"
#include "sales/screen/dialogs/Pago.h"
#include "sales/screen/Ventas.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using ui::DialogTester;

namespace {

const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");   // 19.50
const QByteArray kPulso("\x1B\x40\x1B\x70\x00\x64\xFA", 7);

QString valor(const QString& sql) { return testenv::scalar(dm::dmDatos->sqlBase, sql); }

void pagaEnEfectivo(const QString& importe)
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

// The text of a PDF that came after the printer-language header, if any.
QString TextoPdf(const QByteArray& datos, const QString& carpeta)
{
  const qsizetype i = datos.indexOf("%PDF");
  if (i < 0)
    return {};
  const QString archivo = carpeta + QStringLiteral("/llegada.pdf");
  QFile f(archivo);
  f.open(QIODevice::WriteOnly);
  f.write(datos.mid(i));
  f.close();
  return fakes::PdfText(archivo);
}

} // namespace

class TestImpresionCups : public QObject {
  Q_OBJECT

  testenv::OyenteTcp ticket_;
  testenv::OyenteTcp documentos_;
  std::unique_ptr<testenv::CupsPrivado> cups_;
  std::unique_ptr<testenv::ProgramFolder> folder_;
  QTemporaryDir tmp_;
  QString ticketPrinter_;
  int conexionCajon_ = 0;

  void config(const QString& seccion, const QString& clave, const QString& v)
  {
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(seccion, clave, v);
  }
  // The spooled job files, oldest first.
  QStringList archivosEnCola()
  {
    QStringList r;
    QDir d(cups_->Spool());
    for (const QString& f : d.entryList({QStringLiteral("d*")}, QDir::Files, QDir::Name))
      r << d.filePath(f);
    return r;
  }

private slots:
  void initTestCase()
  {
    // No printer may be asked for before the private server is set.
    if (testenv::CupsPrivado::Programa().isEmpty())
      QFAIL("cupsd no está instalado: los paquetes cups-daemon, cups y cups-filters se instalan con bash "
            "scripts/setup.sh");
    QVERIFY(tmp_.isValid());
    // The functions the templates call, as the program registers them at start.
    Functions::Inicializa();
    QVERIFY(ticket_.Inicia());
    QVERIFY(documentos_.Inicia());
    cups_ = std::make_unique<testenv::CupsPrivado>();
    QString error;
    QVERIFY2(cups_->Inicia(&error), qPrintable(error));
    QVERIFY2(cups_->AgregaImpresora(QStringLiteral("TICKET"), ticket_.Uri(), QStringLiteral("raw"), &error),
             qPrintable(error));
    QVERIFY2(cups_->AgregaImpresora(QStringLiteral("DOCUMENTOS"), documentos_.Uri(),
                                    QStringLiteral("lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"), &error),
             qPrintable(error));
    QVERIFY(!QPrinterInfo::printerInfo(QStringLiteral("TICKET")).isNull());
    QVERIFY(!QPrinterInfo::printerInfo(QStringLiteral("DOCUMENTOS")).isNull());
    ticketPrinter_ = rezConsts::sPrinterTicketName;
    conexionCajon_ = rezConsts::iIndexPrinterConection;
  }

  void cleanupTestCase()
  {
    if (cups_)
      cups_->Detiene();
    Functions::Finaliza();
  }

  void init()
  {
    testenv::AbreDemo(folder_);
    config(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    config(QStringLiteral("Config"), QStringLiteral("TipoPrinterNotas"), QStringLiteral("tpPrnWindows"));
    config(QStringLiteral("Config"), QStringLiteral("PrinterNameNotas"), QStringLiteral("DOCUMENTOS"));
    config(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("S"));
    config(QStringLiteral("Config"), QStringLiteral("PrintMode"), QStringLiteral("0"));
    // The screen loads the printer settings when it opens.
    config(QStringLiteral("Config"), QStringLiteral("PrinterTicketName"), QStringLiteral("TICKET"));
    config(QStringLiteral("Config"), QStringLiteral("IndexPrinterConection"), QStringLiteral("1"));
    rezConsts::CargaConfiguracionGlobal();
    GanchosVenta::PreguntaImpresion() = [](QWidget*) { return true; };
  }

  void cleanup()
  {
    QVERIFY(Reportes::TPrintThread::EsperaHilos(60000));
    QCOMPARE(DialogTester::pendingModals(), 0);
    GanchosVenta::PreguntaImpresion() = nullptr;
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    rezConsts::sPrinterTicketName = ticketPrinter_;
    rezConsts::iIndexPrinterConection = conexionCajon_;
    testenv::CierraDemo(folder_);
  }

  // A cash ticket: the pulse is the first job on the ticket printer, then the ticket, each
  // exactly as the spooler took it.
  void cajonYTicket()
  {
    const int antes = ticket_.Recibidos().size();
    const int enCola = archivosEnCola().size();
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    pagaEnEfectivo(QStringLiteral("20"));
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'T'")), QStringLiteral("1"));
    QVERIFY2(DialogTester::records().size() == 2, qPrintable(testenv::textos().join(QLatin1Char('\n'))));

    QVERIFY2(ticket_.Espera(antes + 2, 60000), "the ticket printer did not get the pulse and the ticket");
    const QList<QByteArray> llegadas = ticket_.Recibidos().mid(antes);
    QCOMPARE(llegadas.at(0), kPulso);
    const QStringList cola = archivosEnCola().mid(enCola);
    QCOMPARE(cola.size(), 2);
    QFile pulso(cola.at(0)), ticket(cola.at(1));
    QVERIFY(pulso.open(QIODevice::ReadOnly) && ticket.open(QIODevice::ReadOnly));
    QCOMPARE(pulso.readAll(), kPulso);
    const QByteArray spooled = ticket.readAll();
    QVERIFY(!spooled.isEmpty());
    QVERIFY(llegadas.at(1) == spooled);
    const QString texto = TextoPdf(llegadas.at(1), tmp_.path());
    const QString folio = valor(QStringLiteral("SELECT numero FROM comprobantes WHERE tipo = 'T'"));
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("Ticket:\\s*%1\\b").arg(folio))), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("19.50")), qPrintable(texto));
  }

  // A note goes from its print thread to the documents printer and arrives as a PDF; its
  // drawer pulse goes to the ticket printer.
  void notaEnDocumentos()
  {
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    const int antesDocs = documentos_.Recibidos().size();
    const int antesTicket = ticket_.Recibidos().size();
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    frm->txtComprobante->setText(QStringLiteral("NOTA"));
    frm->CurrentTicket->Comprobante = QStringLiteral("NOTA");
    frm->CurrentTicket->TipoComprobante = QStringLiteral("N");
    pagaEnEfectivo(QStringLiteral("50"));
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'N'")), QStringLiteral("1"));
    QVERIFY(Reportes::TPrintThread::EsperaHilos(60000));

    QVERIFY2(documentos_.Espera(antesDocs + 1, 90000), "the documents printer got nothing");
    const QByteArray llegada = documentos_.Recibidos().at(antesDocs);
    QVERIFY(llegada.contains("%PDF"));
    const QString texto = TextoPdf(llegada, tmp_.path());
    const QString folio = valor(QStringLiteral("SELECT numero FROM comprobantes WHERE tipo = 'N'"));
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("Folio:\\s*%1\\b").arg(folio))), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("39.00")), qPrintable(texto));
    QVERIFY(ticket_.Espera(antesTicket + 1, 30000));
    QCOMPARE(ticket_.Recibidos().at(antesTicket), kPulso);
  }
};

TOLVAR_TEST_MAIN(TestImpresionCups)
#include "tst_ImpresionCups.moc"
