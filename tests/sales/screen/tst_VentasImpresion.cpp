// The print step of the pay command, on the demo shop with its shipped templates: the cash
// drawer pulses once and before the printout, the ticket prints when the cashier says yes, a
// missing template is reported without undoing the sale, and with PrintMode 1 the ticket
// prints from a thread on its own connection while the cashier goes on selling.
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TecleaNumero.h"
#include "support/TestEnv.h"

#include "cash_reports/Functions.h"
#include "cash_reports/ReimprimirImpresion.h"
#include "cash_reports/documents/Reportes.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/PdfTools.h"
#include "fakes/RecordingPrinterSink.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/RawPrinter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "sales/screen/dialogs/Cambio.h"
#include "sales/GanchosVenta.h"
#include "sales/screen/dialogs/Pago.h"
#include "sales/screen/Ventas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QtTest>

#include <mutex>

using Ventas::TfrmVentas;
using ui::DialogTester;

namespace {

db::TZConnection& base() { return dm::dmDatos->sqlBase; }
QString valor(const QString& sql) { return testenv::scalar(base(), sql); }

const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");   // 19.50
const QByteArray kPulso("\x1B\x40\x1B\x70\x00\x64\xFA", 7);

// What reached the drawer and the printers, in order, from any thread.
struct TBitacora {
  std::mutex m;
  QStringList eventos;
  void agrega(const QString& e)
  {
    std::lock_guard<std::mutex> l(m);
    eventos << e;
  }
  QStringList lee()
  {
    std::lock_guard<std::mutex> l(m);
    return eventos;
  }
};

class CajonGrabado : public os::RecordingRawPrinter {
public:
  explicit CajonGrabado(TBitacora& b) : b_(b) {}
  bool Print(const QString& printerName, const QString& documentName, const QByteArray& data) override
  {
    b_.agrega(QStringLiteral("cajon ") + printerName);
    return RecordingRawPrinter::Print(printerName, documentName, data);
  }

private:
  TBitacora& b_;
};

// A printer that writes each job in the log and, when told, holds it until released.
class ImpresoraGrabada : public fakes::RecordingPrinterSink {
public:
  explicit ImpresoraGrabada(TBitacora& b) : b_(b) {}
  bool Print(const report::TfrxPreviewPages& pages, const report::TPrintJob& job, QString* error) override
  {
    b_.agrega(QStringLiteral("impresion ") + job.PrinterName);
    if (detiene) {
      llegaron.release();
      suelta.acquire();
    }
    return RecordingPrinterSink::Print(pages, job, error);
  }
  std::atomic<bool> detiene{false};
  QSemaphore llegaron;
  QSemaphore suelta;

private:
  TBitacora& b_;
};

// Pays with the payment kind named, handing over importe (and the reference, for a kind that
// asks one); the change dialog is closed and counted.
void pagaCon(const QString& tipo, const QString& importe, int* cambios, const QString& referencia = {})
{
  DialogTester::queueModal([tipo, importe, referencia](QDialog& d) {
    auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
    const int i = pago.cmbTipo->findText(tipo);
    QVERIFY2(i >= 0, qPrintable(tipo));
    pago.cmbTipo->setCurrentIndex(i);
    if (!pago.txtReferencia->isHidden())
      fakes::Teclea(pago.txtReferencia, referencia);
    pago.txtImporte->setFocus();
    pago.txtImporte->selectAll();
    QTest::keyClick(pago.txtImporte, Qt::Key_Delete);
    fakes::Teclea(pago.txtImporte, importe);
    testenv::clic(pago.btnAceptar);
  });
  DialogTester::queueModal([cambios](QDialog& d) {
    dynamic_cast<Cambio::TfrmCambio&>(d).accept();
    if (cambios)
      ++*cambios;
  });
}

} // namespace

class TestVentasImpresion : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  TBitacora bitacora_;
  std::shared_ptr<ImpresoraGrabada> impresora_;
  std::unique_ptr<CajonGrabado> cajon_;
  std::unique_ptr<os::RawPrinterOverride> cajonScope_;
  int preguntas_ = 0;
  bool respuesta_ = true;
  QString ticketPrinter_;
  int conexionCajon_ = 0;
  QString puertoCajon_;

  void config(const QString& seccion, const QString& clave, const QString& v)
  {
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(seccion, clave, v);
  }
  QStringList impresiones()
  {
    QStringList r;
    for (const QString& e : bitacora_.lee())
      if (e.startsWith(QStringLiteral("impresion")))
        r << e;
    return r;
  }
  int pulsos() const { return int(cajon_->jobs().size()); }

  // The screen with a ticket of one can of tuna, ready to pay.
  std::unique_ptr<TfrmVentas> ventaDeAtun()
  {
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    return frm;
  }

private slots:
  void initTestCase()
  {
    // The functions the templates call, as the program registers them at start.
    Functions::Inicializa();
    ticketPrinter_ = rezConsts::sPrinterTicketName;
    conexionCajon_ = rezConsts::iIndexPrinterConection;
    puertoCajon_ = rezConsts::sPuertoCajon;
  }

  void cleanupTestCase() { Functions::Finaliza(); }

  void init()
  {
    testenv::AbreDemo(folder_);
    // A shop whose ticket printer is a system printer with the drawer behind it.
    config(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnWindows"));
    config(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("S"));
    config(QStringLiteral("Config"), QStringLiteral("PrintMode"), QStringLiteral("0"));
    // The screen loads the printer settings when it opens.
    config(QStringLiteral("Config"), QStringLiteral("PrinterTicketName"), QStringLiteral("TICKET"));
    config(QStringLiteral("Config"), QStringLiteral("IndexPrinterConection"), QStringLiteral("1"));
    rezConsts::CargaConfiguracionGlobal();
    bitacora_.eventos.clear();
    impresora_ = std::make_shared<ImpresoraGrabada>(bitacora_);
    report::SetPrinterSink(impresora_);
    cajon_ = std::make_unique<CajonGrabado>(bitacora_);
    cajonScope_ = std::make_unique<os::RawPrinterOverride>(cajon_.get());
    preguntas_ = 0;
    respuesta_ = true;
    GanchosVenta::PreguntaImpresion() = [this](QWidget*) {
      ++preguntas_;
      return respuesta_;
    };
  }

  void cleanup()
  {
    impresora_->detiene = false;
    impresora_->suelta.release(10);
    QVERIFY(Reportes::TPrintThread::EsperaHilos(30000));
    QCOMPARE(DialogTester::pendingModals(), 0);
    GanchosVenta::PreguntaImpresion() = nullptr;
    cajonScope_.reset();
    cajon_.reset();
    report::SetPrinterSink(nullptr);
    impresora_.reset();
    delete rezConsts::PoolConexiones;
    rezConsts::PoolConexiones = nullptr;
    rezConsts::sPrinterTicketName = ticketPrinter_;
    rezConsts::iIndexPrinterConection = conexionCajon_;
    rezConsts::sPuertoCajon = puertoCajon_;
    testenv::CierraDemo(folder_);
  }

  // Paid in cash: one pulse of the drawer on the ticket printer, then the question, then
  // the ticket itself, with its folio and total.
  void ticketConCajon()
  {
    auto frm = ventaDeAtun();
    int cambios = 0;
    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("20"), &cambios);
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);

    QCOMPARE(cambios, 1);
    QCOMPARE(preguntas_, 1);
    QCOMPARE(bitacora_.lee(), (QStringList{QStringLiteral("cajon TICKET"), QStringLiteral("impresion TICKET")}));
    QCOMPARE(cajon_->jobs().size(), 1);
    QCOMPARE(cajon_->jobs().first().data, kPulso);
    const auto jobs = impresora_->jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().printer, QStringLiteral("TICKET"));
    const QString texto = fakes::PdfText(jobs.first().pdf);
    const QString folio = valor(QStringLiteral("SELECT numero FROM comprobantes WHERE tipo = 'T'"));
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("Ticket:\\s*%1\\b").arg(folio))), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("19.50")), qPrintable(texto));
    QVERIFY2(texto.contains(kAtun), qPrintable(texto));
  }

  // No on the question: the drawer has opened all the same, nothing prints.
  void ticketSinImprimir()
  {
    respuesta_ = false;
    auto frm = ventaDeAtun();
    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("20"), nullptr);
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(preguntas_, 1);
    QCOMPARE(pulsos(), 1);
    QVERIFY(impresora_->jobs().isEmpty());
  }

  // The drawer after a ticket paid by one kind: cash opens it even when its kind is not marked
  // to open the drawer (change is handed back), a card leaves it shut unless its kind is
  // marked; without a system ticket printer only a marked kind opens it. The ticket prints all
  // the same; without the question and with the print switch on, it prints unasked.
  void cajonSegunElPago_data()
  {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QString>("abrircajon");   // the kind's tipopago.abrircajon
    QTest::addColumn<QString>("impresora");
    QTest::addColumn<int>("pulsos");
    QTest::addColumn<int>("impresiones");
    QTest::newRow("efectivo sin marca") << "EFECTIVO" << "20" << "N" << "tpPrnWindows" << 1 << 1;
    QTest::newRow("efectivo marcado") << "EFECTIVO" << "20" << "S" << "tpPrnWindows" << 1 << 1;
    QTest::newRow("tarjeta") << "TARJETA" << "19.50" << "N" << "tpPrnWindows" << 0 << 1;
    QTest::newRow("tarjeta marcada") << "TARJETA" << "19.50" << "S" << "tpPrnWindows" << 1 << 1;
    QTest::newRow("efectivo sin marca ni impresora") << "EFECTIVO" << "20" << "N" << "tpPrnNone" << 0 << 0;
    QTest::newRow("tarjeta marcada sin impresora") << "TARJETA" << "19.50" << "S" << "tpPrnNone" << 1 << 0;
  }
  void cajonSegunElPago()
  {
    QFETCH(QString, tipo);
    QFETCH(QString, importe);
    QFETCH(QString, abrircajon);
    QFETCH(QString, impresora);
    QFETCH(int, pulsos);
    QFETCH(int, impresiones);
    db::TSql(base(), QStringLiteral("UPDATE tipopago SET abrircajon = :a WHERE nombre = :n"))
        .p(QStringLiteral("a"), abrircajon)
        .p(QStringLiteral("n"), tipo)
        .Ejecuta();
    config(QStringLiteral("Extra"), QStringLiteral("ExVShowDlgPrintTicket"), QStringLiteral("0"));
    config(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), impresora);
    auto frm = ventaDeAtun();
    frm->chkPrintActive->setChecked(true);
    pagaCon(tipo, importe, nullptr, QStringLiteral("4321"));
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'T'")), QStringLiteral("1"));
    QCOMPARE(preguntas_, 0);
    QCOMPARE(this->pulsos(), pulsos);
    QCOMPARE(impresora_->jobs().size(), impresiones);
  }

  // A ticket printer that is no system printer prints nothing and asks nothing; the drawer
  // of a cash sale still opens.
  void impresoraNoWindows()
  {
    config(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QStringLiteral("tpPrnNone"));
    auto frm = ventaDeAtun();
    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("20"), nullptr);
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(preguntas_, 0);
    QCOMPARE(pulsos(), 1);
    QVERIFY(impresora_->jobs().isEmpty());
  }

  // A quotation is saved without payment: the drawer opens with EnableCajon alone, and it
  // prints on the ticket printer without a question.
  void cotizacion()
  {
    auto frm = ventaDeAtun();
    frm->txtComprobante->setText(QStringLiteral("COTIZACION"));
    frm->CurrentTicket->Comprobante = QStringLiteral("COTIZACION");
    frm->CurrentTicket->TipoComprobante = QStringLiteral("C");
    DialogTester::queueAnswer(ui::IDOK);
    DialogTester::queueModal([](QDialog& d) { dynamic_cast<Cambio::TfrmCambio&>(d).accept(); });
    frm->mnuPagarClick();
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'C'")), QStringLiteral("1"));
    QCOMPARE(preguntas_, 0);
    QVERIFY2(bitacora_.lee() == (QStringList{QStringLiteral("cajon TICKET"), QStringLiteral("impresion TICKET")}),
             qPrintable(bitacora_.lee().join(QLatin1Char(',')) + QLatin1Char('\n') + testenv::textos().join(QLatin1Char('\n'))));
  }

  // A drawer port that cannot be written is reported; the ticket prints all the same and
  // the change dialog still comes.
  void puertoDelCajonFalla()
  {
    config(QStringLiteral("Config"), QStringLiteral("IndexPrinterConection"), QStringLiteral("0"));
    config(QStringLiteral("Config"), QStringLiteral("PuertoCajon"), QStringLiteral("no-existe/puerto"));
    rezConsts::CargaConfiguracionGlobal();
    auto frm = ventaDeAtun();
    int cambios = 0;
    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("20"), &cambios);
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(cambios, 1);
    QCOMPARE(impresora_->jobs().size(), 1);
    bool reportado = false;
    for (const auto& r : DialogTester::records())
      reportado = reportado || r.text.contains(QStringLiteral("no-existe/puerto"));
    QVERIFY2(reportado, qPrintable(testenv::textos().join(QLatin1Char('\n'))));
  }

  // The template is gone: its message, nothing printed, the sale stays saved and the
  // change dialog still shows.
  void sinPlantilla()
  {
    QVERIFY(QFile::remove(folder_->file(QStringLiteral("Reportes/TicketVenta.fr3"))));
    auto frm = ventaDeAtun();
    int cambios = 0;
    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("20"), &cambios);
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(cambios, 1);
    QVERIFY(impresora_->jobs().isEmpty());
    bool visto = false;
    for (const auto& r : DialogTester::records())
      if (r.text == QStringLiteral("El archivo de ticket de venta especificado no existe")) {
        visto = true;
        QCOMPARE(r.caption, QStringLiteral("Error"));
      }
    QVERIFY2(visto, qPrintable(testenv::textos().join(QLatin1Char('\n'))));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ventas")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'T' AND estatus = 'A'")),
             QStringLiteral("1"));
    QCOMPARE(frm->CurrentTicket->Count(), 0);
  }

  // The ticket printer refuses the job (switched off, not installed): the cashier is told,
  // directly or from the print thread, and the sale stays stored with its change shown.
  void impresoraFalla_data()
  {
    QTest::addColumn<QString>("modo");
    QTest::newRow("al cobrar") << "0";
    QTest::newRow("en un hilo") << "1";
  }
  void impresoraFalla()
  {
    QFETCH(QString, modo);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(1, 200, 5);
    config(QStringLiteral("Config"), QStringLiteral("PrintMode"), modo);
    impresora_->setMissingPrinters({QStringLiteral("TICKET")});
    auto frm = ventaDeAtun();
    int cambios = 0;
    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("20"), &cambios);
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QVERIFY(Reportes::TPrintThread::EsperaHilos(30000));
    QCOMPARE(cambios, 1);
    QVERIFY(impresora_->jobs().isEmpty());
    const QString folio = valor(QStringLiteral("SELECT numero FROM comprobantes WHERE tipo = 'T' AND estatus = 'A'"));
    QVERIFY(!folio.isEmpty());
    QStringList avisos;
    for (const auto& r : DialogTester::records())
      if (r.text.startsWith(QStringLiteral("No se pudo imprimir")))
        avisos << r.caption + QStringLiteral(": ") + r.text;
    QCOMPARE(avisos, QStringList{QStringLiteral("Error: No se pudo imprimir el TICKET %1 de la caja 1; el documento "
                                                "quedó guardado y puede reimprimirse.")
                                     .arg(folio)});
    QCOMPARE(frm->CurrentTicket->Count(), 0);
  }

  // PrintMode is read at every sale: 1 sends the ticket to a print thread, which reads the
  // sale on a pooled connection and prints while the cashier scans the next article.
  void ticketEnHilo()
  {
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(1, 200, 5);
    auto frm = ventaDeAtun();
    config(QStringLiteral("Config"), QStringLiteral("PrintMode"), QStringLiteral("1"));
    impresora_->detiene = true;
    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("20"), nullptr);
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);

    // The thread has prepared the ticket and waits at the printer; the screen is free.
    QVERIFY(impresora_->llegaron.tryAcquire(1, 30000));
    QCOMPARE(Reportes::TPrintThread::Vivos(), 1);
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    // Waiting at the printer it holds no connection: the pool's only one is free.
    QVERIFY(rezConsts::PoolConexiones->GetConnection());

    impresora_->suelta.release();
    QVERIFY(Reportes::TPrintThread::EsperaHilos(30000));
    const auto jobs = impresora_->jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().printer, QStringLiteral("TICKET"));
    const QString folio = valor(QStringLiteral("SELECT numero FROM comprobantes WHERE tipo = 'T'"));
    QVERIFY(fakes::PdfText(jobs.first().pdf).contains(QRegularExpression(QStringLiteral("Ticket:\\s*%1\\b").arg(folio))));
    // The connection went back to the pool.
    QVERIFY(rezConsts::PoolConexiones->GetConnection());
    QCOMPARE(pulsos(), 1);
  }

  // The printed ticket counts its articles as the screen counts them under the grid, from
  // the pay command, the print thread and the reprint window alike: 4 cans, 1.25 kg of rice (one article
  // whatever its weight), 3 photocopies (no stock: none) and 2 kits (their components are
  // not counted again) are 7, never the 10.25 or more that adding the quantities gives.
  void cuentaDeArticulos_data()
  {
    QTest::addColumn<QString>("modo");
    QTest::addColumn<bool>("reimprime");
    QTest::newRow("al cobrar") << "0" << false;
    QTest::newRow("en un hilo") << "1" << false;
    QTest::newRow("reimpreso") << "2" << true;   // the sale prints nothing, the reprint does
  }
  void cuentaDeArticulos()
  {
    QFETCH(QString, modo);
    QFETCH(bool, reimprime);
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(1, 200, 5);
    config(QStringLiteral("Config"), QStringLiteral("PrintMode"), modo);
    auto frm = testenv::AbreVentas();
    testenv::ContestaNumero(QStringLiteral("3"));   // the photocopies' amount
    testenv::Escanea(*frm, QStringLiteral("3*") + testenv::CodigoDe(QStringLiteral("COPIA FOTOSTATICA")));
    testenv::Escanea(*frm, QStringLiteral("4*") + testenv::CodigoDe(kAtun));
    testenv::Escanea(*frm, QStringLiteral("1.25*") + testenv::CodigoDe(QStringLiteral("ARROZ A GRANEL")));
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(QStringLiteral("KIT ESCOLAR BASICO")));
    QCOMPARE(frm->CurrentTicket->Count(), 4);
    QCOMPARE(frm->lblCount->text(), QStringLiteral("7"));
    // The amount prompt's closing left no window active offscreen.
    frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm.get()));
    frm->txtCodigo->setFocus();

    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("5000"), nullptr);
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QVERIFY(Reportes::TPrintThread::EsperaHilos(30000));
    if (reimprime) {
      QVERIFY(impresora_->jobs().isEmpty());
      const QString folio = valor(QStringLiteral("SELECT numero FROM comprobantes WHERE tipo = 'T'"));
      ReimprimirImpresion::TImpresionesReimprimir().ImprimeComprobante(QStringLiteral("TICKET"), QStringLiteral("1"),
                                                                      folio, 0);
    }
    const auto jobs = impresora_->jobs();
    QCOMPARE(jobs.size(), 1);
    const QString texto = fakes::PdfText(jobs.first().pdf);
    QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("Artículos:\\s*7(?![\\d.])"))), qPrintable(texto));
  }

  // With PrintMode 2 a ticket prints nothing (the question is still asked).
  void modoSinImpresion()
  {
    config(QStringLiteral("Config"), QStringLiteral("PrintMode"), QStringLiteral("2"));
    auto frm = ventaDeAtun();
    pagaCon(QStringLiteral("EFECTIVO"), QStringLiteral("20"), nullptr);
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(preguntas_, 1);
    QVERIFY(impresora_->jobs().isEmpty());
    QCOMPARE(Reportes::TPrintThread::Vivos(), 0);
  }
};

TOLVAR_TEST_MAIN(TestVentasImpresion)
#include "tst_VentasImpresion.moc"
