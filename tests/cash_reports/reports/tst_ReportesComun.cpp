// The frame every report window uses: quoted texts, the template patch of the windows, the
// template folder, producing a report (the steps, the copy always removed, the messages).
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"

#include "cash_reports/reports/ReportesComun.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ReportesComun;
using ui::DialogTester;

class TestReportesComun : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  QTemporaryDir tmp_;

  QString escribe(const QString& nombre, const QByteArray& contenido) {
    const QString ruta = folder_->file(QStringLiteral("Reportes/") + nombre);
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(contenido);
    return ruta;
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    qputenv("TMPDIR", QFile::encodeName(tmp_.filePath(QStringLiteral("tmp"))));
  }
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() {
    QCOMPARE(testenv::CopiasTemporales(), 0);
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  void textoCitado_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("citado");
    QTest::newRow("plain") << "ABC" << "'ABC'";
    QTest::newRow("quote inside") << "O'Hara" << "'O''Hara'";
    QTest::newRow("empty") << "" << "''";
    QTest::newRow("only quotes") << "''" << "''''''";
  }
  void textoCitado() {
    QFETCH(QString, texto);
    QFETCH(QString, citado);
    QCOMPARE(TextoCitado(texto), citado);
  }

  // The copy names the database and keeps the rest of the template as it was.
  void configuraPlantilla() {
    const QString copia = ConfiguraPlantilla(folder_->file(QStringLiteral("Reportes/VentasFecha.fr3")),
                                             QStringLiteral("servidor:/datos/ventas.fdb"));
    QVERIFY(!copia.isEmpty());
    QVERIFY(QFileInfo(copia).fileName().startsWith(QStringLiteral("VEDE2Z8")));
    report::TfrxReport copiaRpt, original;
    QVERIFY(copiaRpt.LoadFromFile(copia));
    QVERIFY(original.LoadFromFile(folder_->file(QStringLiteral("Reportes/VentasFecha.fr3"))));
    QCOMPARE(copiaRpt.Template()->Databases.front().DatabaseName, QStringLiteral("servidor:/datos/ventas.fdb"));
    QCOMPARE(copiaRpt.Template()->Queries.size(), original.Template()->Queries.size());
    for (size_t i = 0; i < original.Template()->Queries.size(); ++i)
      QCOMPARE(copiaRpt.Template()->Queries[i].SQL, original.Template()->Queries[i].SQL);
    QVERIFY(QFile::remove(copia));
  }

  // No data page with the database node: nothing is written.
  void sinNodoBase() {
    const QString ruta = escribe(QStringLiteral("SinBase.fr3"),
                                 "<?xml version=\"1.0\"?><TfrxReport><TfrxDataPage Name=\"Data\"/>"
                                 "<TfrxReportPage Name=\"Page1\"/></TfrxReport>");
    QCOMPARE(ConfiguraPlantilla(ruta, QStringLiteral("x:y")), QString());
    // The node is looked for among the data page's own children only.
    const QString otra = escribe(QStringLiteral("Otra.fr3"),
                                 "<?xml version=\"1.0\"?><TfrxReport><TfrxDataPage Name=\"Data\"><X>"
                                 "<TfrxIBXDatabase Name=\"B\"/></X></TfrxDataPage></TfrxReport>");
    QCOMPARE(ConfiguraPlantilla(otra, QStringLiteral("x:y")), QString());
  }

  void errores_data() {
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("not XML") << QByteArray("<TfrxReport><TfrxDataPage>") << "no es XML válido";
    QTest::newRow("missing") << QByteArray() << "No se pudo abrir la plantilla";
    // Said in Spanish whole, not with the system's English words for the cause.
    QTest::newRow("missing, the cause") << QByteArray() << "NoEsta.fr3\": el archivo no existe.";
  }
  void errores() {
    QFETCH(QByteArray, contenido);
    QFETCH(QString, mensaje);
    const QString ruta = contenido.isEmpty() ? folder_->file(QStringLiteral("Reportes/NoEsta.fr3"))
                                             : escribe(QStringLiteral("Mala.fr3"), contenido);
    try {
      ConfiguraPlantilla(ruta, QStringLiteral("x:y"));
      QFAIL("no error");
    } catch (const rezFunc::ERezFunc& e) {
      QVERIFY2(e.Message().contains(mensaje), qPrintable(e.Message()));
    }
  }

  // The template folder of [Reportes] DirReportes and the key's file name.
  void rutaPlantilla_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("esperada");
    QTest::newRow("default") << "" << "Reportes/VentasFecha.fr3";
    QTest::newRow("relative, with slash") << "Plantillas/" << "Plantillas/VentasFecha.fr3";
    QTest::newRow("relative, no slash") << "Plantillas" << "Plantillas/VentasFecha.fr3";
    QTest::newRow("backslashes") << "Mis\\Plantillas\\" << "Mis/Plantillas/VentasFecha.fr3";
  }
  void rutaPlantilla() {
    QFETCH(QString, dir);
    QFETCH(QString, esperada);
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), dir);
    QCOMPARE(RutaPlantilla(QStringLiteral("VentasFecha.fr3")), folder_->file(esperada));
  }

  // Producing: a key to a template without the database node is told with either patch, as
  // is one that is not XML with the file patch; with the window's patch that one raises
  // (after the clean-up), for the window's error box.
  void produce_data() {
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<int>("parche");
    QTest::addColumn<bool>("lanza");
    const QByteArray sinBase = "<?xml version=\"1.0\"?><TfrxReport><TfrxDataPage Name=\"Data\"/></TfrxReport>";
    QTest::newRow("no node, own patch") << sinBase << int(TParche::ConfiguraPlantilla) << false;
    QTest::newRow("no node, file patch") << sinBase << int(TParche::ConfiguraArchivoReporte) << false;
    QTest::newRow("not XML, own patch") << QByteArray("<TfrxReport>") << int(TParche::ConfiguraPlantilla) << true;
    QTest::newRow("not XML, file patch") << QByteArray("<TfrxReport>") << int(TParche::ConfiguraArchivoReporte) << false;
  }
  void produce() {
    QFETCH(QByteArray, contenido);
    QFETCH(int, parche);
    QFETCH(bool, lanza);
    escribe(QStringLiteral("Prueba.fr3"), contenido);
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("Prueba"), QStringLiteral("Prueba.fr3"));
    bool lanzo = false;
    try {
      QVERIFY(!ProduceReporte(QStringLiteral("Prueba"), TFormaBase::A, TParche(parche), {}));
    } catch (const rezFunc::ERezFunc&) {
      lanzo = true;
    }
    QCOMPARE(lanzo, lanza);
    QCOMPARE(testenv::textos(),
             lanza ? QStringList()
                   : QStringList{QStringLiteral("Error: No se puede mostrar el reporte: la plantilla \"%1\" no indica la "
                                                "base de datos de la que lee, o no se pudo copiar a la carpeta temporal.")
                                     .arg(QDir::toNativeSeparators(RutaPlantilla(QStringLiteral("Prueba.fr3"))))});
  }

  // A key missing from config.ini reads as empty.
  void llaveFaltante() {
    QVERIFY(!ProduceReporte(QStringLiteral("NoHayTal"), TFormaBase::B, TParche::ConfiguraArchivoReporte, {}));
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: El archivo  no existe")});
  }
};

TOLVAR_TEST_MAIN(TestReportesComun)
#include "tst_ReportesComun.moc"
