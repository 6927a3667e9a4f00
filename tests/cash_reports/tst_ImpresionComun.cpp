// The print job every printout follows: where the template is found, what a missing one
// says, how variables reach the engine, copies and outputs, and that the job's own copy of
// the template is gone after every job, also when the job fails.
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"

#include "cash_reports/ImpresionComun.h"
#include "core/dm.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <stdexcept>
#include <thread>

using ImpresionComun::TChequeo;
using ImpresionComun::TResultado;
using ImpresionComun::TSalida;
using ImpresionComun::TTrabajo;
using ImpresionComun::TVariables;


class AbreArchivo : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public Q_SLOTS:
  void abre(const QUrl& url) { urls << url; }
};

class TestImpresionComun : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<fakes::PrinterSinkScope> sink_;
  QTemporaryDir tmp_;

  // A job of the top-up fixture: it prints "RECARGA " and its one variable.
  TTrabajo trabajo(const QString& valor = QStringLiteral("X1")) {
    TTrabajo t;
    t.LlavePlantilla = QStringLiteral("RecargaTelefonica");
    t.Impresora = QStringLiteral("TICKET");
    t.Conexion = &dm::dmDatos->sqlBase;
    t.Variables = [valor](TVariables& v) { v.Texto(QStringLiteral("TransId"), valor); };
    return t;
  }
  fakes::RecordingPrinterSink& sink() { return sink_->sink(); }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    // The job's temporary copies are counted in a folder of this test's own.
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
  }
  void init() {
    testenv::AbreDemo(folder_);
    testenv::UsaPlantillasPrueba();
    sink_ = std::make_unique<fakes::PrinterSinkScope>();
  }
  void cleanup() {
    QCOMPARE(testenv::CopiasTemporales(), 0);
    sink_.reset();
    testenv::CierraDemo(folder_);
  }

  // Where the templates are looked up.
  void carpeta_data() {
    QTest::addColumn<QString>("dir");          // [Reportes] DirReportes; "@" is the fixtures folder
    QTest::addColumn<QString>("subcarpeta");   // where the template is copied in the program folder
    QTest::newRow("vacía: Reportes/ del programa") << "" << "Reportes";
    QTest::newRow("relativa con barra invertida") << "Plantillas\\Tickets\\" << "Plantillas/Tickets";
    QTest::newRow("relativa sin barra final") << "Plantillas" << "Plantillas";
    QTest::newRow("absoluta") << "@" << "";
    QTest::newRow("absoluta sin barra final") << "@-" << "";
  }
  void carpeta() {
    QFETCH(QString, dir);
    QFETCH(QString, subcarpeta);
    if (dir == QLatin1String("@")) dir = testenv::CarpetaPlantillasPrueba();
    if (dir == QLatin1String("@-")) dir = testenv::CarpetaPlantillasPrueba().chopped(1);
    if (!subcarpeta.isEmpty()) {
      QVERIFY(QDir().mkpath(folder_->file(subcarpeta)));
      QFile::remove(folder_->file(subcarpeta + QStringLiteral("/RecargaTelefonica.fr3")));
      QVERIFY(QFile::copy(testenv::CarpetaPlantillasPrueba() + QStringLiteral("RecargaTelefonica.fr3"),
                          folder_->file(subcarpeta + QStringLiteral("/RecargaTelefonica.fr3"))));
    }
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), dir);
    TTrabajo t = trabajo();
    QCOMPARE(t.Ejecuta(), TResultado::Hecho);
    QCOMPARE(testenv::TextosImpresos(sink()), QStringList{QStringLiteral("RECARGA X1")});
    QCOMPARE(sink().jobs().at(0).printer, QStringLiteral("TICKET"));
    QVERIFY(ui::DialogTester::records().isEmpty());
  }

  // A missing template: the job's message, or the copy's own, or nothing.
  void sinPlantilla_data() {
    QTest::addColumn<QString>("archivo");    // value of the key
    QTest::addColumn<int>("chequeo");        // 0 key and file, 1 key only
    QTest::addColumn<QString>("mensaje");    // the job's message
    QTest::addColumn<QStringList>("textos");
    QTest::addColumn<ImpresionComun::TResultado>("resultado");
    const QString m = QStringLiteral("El archivo de apartado especificado no existe");
    const QString copia = QStringLiteral("Error de archivo: No se encontró el archivo de reporte especificado.");
    QTest::newRow("llave vacía") << "" << 0 << m << QStringList{"Error: " + m} << TResultado::SinPlantilla;
    QTest::newRow("llave vacía, solo llave") << "" << 1 << m << QStringList{"Error: " + m} << TResultado::SinPlantilla;
    QTest::newRow("archivo falta") << "NoHay.fr3" << 0 << m << QStringList{"Error: " + m} << TResultado::SinPlantilla;
    QTest::newRow("archivo falta, solo llave") << "NoHay.fr3" << 1 << m << QStringList{copia} << TResultado::SinCopia;
    QTest::newRow("sin mensaje (hilo)") << "NoHay.fr3" << 0 << "" << QStringList{} << TResultado::SinPlantilla;
    QTest::newRow("llave vacía sin mensaje") << "" << 1 << "" << QStringList{} << TResultado::SinPlantilla;
    // A file that is there but is no report: not told here as missing; the caller tells a
    // template that did not load.
    QTest::newRow("archivo que no es un reporte") << "NoEsReporte.fr3" << 0 << m << QStringList{} << TResultado::NoCargado;
    QTest::newRow("archivo que no es un reporte, solo llave") << "NoEsReporte.fr3" << 1 << m << QStringList{}
                                                             << TResultado::NoCargado;
  }
  void sinPlantilla() {
    QFETCH(QString, archivo);
    QFETCH(int, chequeo);
    QFETCH(QString, mensaje);
    QFETCH(QStringList, textos);
    QFETCH(ImpresionComun::TResultado, resultado);
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("RecargaTelefonica"), archivo);
    TTrabajo t = trabajo();
    t.Chequeo = chequeo ? TChequeo::SoloLlave : TChequeo::LlaveYArchivo;
    t.Mensaje = mensaje;
    QCOMPARE(t.Ejecuta(), resultado);
    QCOMPARE(testenv::textos(), textos);
    QVERIFY(sink().jobs().isEmpty());
  }

  // The lookup comes first: a document that is not there shows nothing, even when the
  // template is missing too.
  void buscaAntesDeLaPlantilla() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("RecargaTelefonica"), QString());
    TTrabajo t = trabajo();
    t.Mensaje = QStringLiteral("no debe verse");
    bool variables = false;
    t.Busca = [] { return false; };
    t.Variables = [&variables](TVariables&) { variables = true; };
    QCOMPARE(t.Ejecuta(), TResultado::NoEncontrado);
    QVERIFY(ui::DialogTester::records().isEmpty());
    QVERIFY(!variables);
    QVERIFY(sink().jobs().isEmpty());
  }

  // Every value reaches the engine as a literal: texts are never evaluated.
  void variables_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("impreso");
    QTest::newRow("texto") << "texto" << "AB-123" << "RECARGA AB-123";
    QTest::newRow("texto con comilla") << "texto" << "O'Brien" << "RECARGA O'Brien";
    QTest::newRow("texto que parece suma") << "texto" << "1+1" << "RECARGA 1+1";
    QTest::newRow("texto que parece función") << "texto" << "UpperCase('x')" << "RECARGA UpperCase('x')";
    QTest::newRow("texto vacío") << "texto" << "" << "RECARGA";
    QTest::newRow("entero") << "entero" << " 0042" << "RECARGA 42";
    QTest::newRow("entero que no es número") << "entero" << "12+3" << "RECARGA 12+3";
    QTest::newRow("dinero con centavos") << "dinero" << "1234.5" << "RECARGA 1234.5";
    QTest::newRow("valor texto") << "valor" << "Now" << "RECARGA Now";
  }
  void variables() {
    QFETCH(QString, tipo);
    QFETCH(QString, valor);
    QFETCH(QString, impreso);
    TTrabajo t = trabajo();
    t.Variables = [&](TVariables& v) {
      const QString n = QStringLiteral("TransId");
      if (tipo == QLatin1String("texto")) v.Texto(n, valor);
      else if (tipo == QLatin1String("entero")) v.Entero(n, valor);
      else if (tipo == QLatin1String("dinero")) v.Dinero(n, *money::Currency::parse(valor));
      else v.Valor(n, QVariant(valor));
    };
    QCOMPARE(t.Ejecuta(), TResultado::Hecho);
    QCOMPARE(testenv::TextosImpresos(sink()), QStringList{impreso});
  }

  // Copies from the copies key (or fixed); 0 prints nothing.
  void copias_data() {
    QTest::addColumn<QString>("llave");   // CopiasRecarga value; "-" fixed copies of the job
    QTest::addColumn<int>("fijas");
    QTest::addColumn<int>("trabajos");
    QTest::addColumn<int>("copias");
    QTest::newRow("llave 3") << "3" << 1 << 1 << 3;
    QTest::newRow("llave 0") << "0" << 1 << 0 << 0;
    QTest::newRow("llave vacía: 1") << "" << 1 << 1 << 1;
    QTest::newRow("fijas 2") << "-" << 2 << 1 << 2;
  }
  void copias() {
    QFETCH(QString, llave);
    QFETCH(int, fijas);
    QFETCH(int, trabajos);
    QFETCH(int, copias);
    TTrabajo t = trabajo();
    if (llave == QLatin1String("-")) {
      t.Copias = fijas;
    } else {
      testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("CopiasRecarga"), llave);
      t.LlaveCopias = QStringLiteral("CopiasRecarga");
    }
    QCOMPARE(t.Ejecuta(), TResultado::Hecho);
    QCOMPARE(sink().jobs().size(), trabajos);
    if (trabajos) QCOMPARE(sink().jobs().at(0).copies, copias);
  }

  // Failures of the engine print nothing and show nothing; the copy is gone all the same.
  void fallas_data() {
    QTest::addColumn<QString>("plantilla");
    QTest::addColumn<QString>("impresoraFaltante");
    QTest::addColumn<ImpresionComun::TResultado>("resultado");
    QTest::newRow("no carga") << "Rota.fr3" << "" << TResultado::NoCargado;
    QTest::newRow("consulta falla") << "ConsultaMala.fr3" << "" << TResultado::NoPreparado;
    QTest::newRow("impresora no instalada") << "RecargaTelefonica.fr3" << "TICKET" << TResultado::SinSalida;
  }
  void fallas() {
    QFETCH(QString, plantilla);
    QFETCH(QString, impresoraFaltante);
    QFETCH(ImpresionComun::TResultado, resultado);
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("RecargaTelefonica"), plantilla);
    if (!impresoraFaltante.isEmpty()) sink().setMissingPrinters({impresoraFaltante});
    TTrabajo t = trabajo();
    t.Mensaje = QStringLiteral("El archivo de ticket de venta especificado no existe");
    QCOMPARE(t.Ejecuta(), resultado);
    QVERIFY(!t.Error().isEmpty());
    QVERIFY(ui::DialogTester::records().isEmpty());
    QVERIFY(sink().jobs().isEmpty());
  }

  // An error inside the job goes to the caller, and the copy still goes.
  void errorEnVariables() {
    TTrabajo t = trabajo();
    t.Variables = [](TVariables&) { throw std::runtime_error("falla"); };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, t.Ejecuta());
    QCOMPARE(testenv::CopiasTemporales(), 0);
    QVERIFY(sink().jobs().isEmpty());
  }

  // PDF, opened once written, then one print.
  void pdf() {
    AbreArchivo abre;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &abre, "abre");
    const QString archivo = tmp_.filePath(QStringLiteral("recarga.pdf"));
    TTrabajo t = trabajo(QStringLiteral("PDF-7"));
    t.Salida = TSalida::Pdf;
    t.ArchivoPdf = archivo;
    t.AbrePdf = true;
    t.ImprimeTrasPdf = true;
    t.Copias = 3;
    QCOMPARE(t.Ejecuta(), TResultado::Hecho);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(testenv::TextoPdf(archivo), QStringLiteral("RECARGA PDF-7"));
    QCOMPARE(abre.urls, QList<QUrl>{QUrl::fromLocalFile(archivo)});
    QCOMPARE(sink().jobs().size(), 1);
    QCOMPARE(sink().jobs().at(0).copies, 1);
    QCOMPARE(testenv::TextosImpresos(sink()), QStringList{QStringLiteral("RECARGA PDF-7")});
  }

  // Jobs on several threads at once, each with its own copy and report object; the template
  // opens its own database when no connection is given.
  void variosHilos() {
    std::vector<std::thread> hilos;
    std::atomic<int> hechos{0};
    for (int i = 0; i < 4; ++i)
      hilos.emplace_back([i, &hechos] {
        TTrabajo t;
        t.LlavePlantilla = QStringLiteral("RecargaTelefonica");
        t.EnHilo = true;
        t.Variables = [i](TVariables& v) { v.Texto(QStringLiteral("TransId"), QStringLiteral("H%1").arg(i)); };
        if (t.Ejecuta() == TResultado::Hecho) ++hechos;
      });
    for (auto& h : hilos) h.join();
    QCOMPARE(hechos.load(), 4);
    QStringList textos = testenv::TextosImpresos(sink());
    textos.sort();
    QCOMPARE(textos, (QStringList{"RECARGA H0", "RECARGA H1", "RECARGA H2", "RECARGA H3"}));
  }
};

TOLVAR_TEST_MAIN(TestImpresionComun)
#include "tst_ImpresionComun.moc"
