// Preparing a report template for a print job: the database node gets the
// live database, the copy is the job's own, and a failed preparation never
// hands out an older copy.
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace rezFunc;

namespace {

// The name is taken as Latin-1 and appended to the folder without a separator, so the folder text
// has to keep its final slash.
QString fixture(const char* name) {
  return testenv::fuente(QStringLiteral("/tests/fixtures/core/")) + QLatin1String(name);
}

// Gives a null document both when the file cannot be opened and when it does not parse. Callers
// test isNull(), or go on to databaseNode(), where a null document ends in an empty attribute and
// the comparison fails.
QDomDocument loadXml(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  QDomDocument doc;
  if (!doc.setContent(&f))
    return {};
  return doc;
}

// Looks at direct children only: root, then TfrxDataPage, then TfrxIBXDatabase. QDom returns a
// null element for a missing step and accepts further calls on it, so no level needs its own
// check.
QDomElement databaseNode(const QDomDocument& doc) {
  return doc.documentElement().firstChildElement(QStringLiteral("TfrxDataPage")).firstChildElement(QStringLiteral("TfrxIBXDatabase"));
}

// Turns a whole subtree into one string, so that a single comparison covers every element and
// attribute below it.
QString xmlText(const QDomElement& element) {
  QString text;
  QTextStream stream(&text);
  element.save(stream, 1);
  return text;
}

// Asks for the temporary folder on each call, so it follows the current TMPDIR. The result holds
// bare file names, which is why init() puts the folder in front again. The pattern matches the
// fixed name VEDE2Z8.tmp as well as the names of job copies.
QStringList tempCopies() {
  return QDir(DirectorioTemporal()).entryList({QStringLiteral("VEDE2Z8*")}, QDir::Files);
}

} // namespace

// Qt Test runs initTestCase() once and init() before each test function and each data row. TMPDIR
// and the program folder belong to the whole process, so a test that changes either one has to put
// it back.
class TstPlantillas : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;        // TMPDIR of this test
  QTemporaryDir programa_;   // program folder

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY(tmp_.isValid());
    QVERIFY(programa_.isValid());
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    // Must come before the settings are written: programPath() below resolves config.ini against
    // this folder.
    os::setProgramFolder(programa_.path());
    ini::TIniFile ini(os::programPath(QStringLiteral("config.ini")));
    ini.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QStringLiteral("caja1"));
    ini.WriteString(QStringLiteral("BaseDato"), QStringLiteral("Base"), QStringLiteral("/srv/tolvar/base/ventas.fdb"));
  }

  void init()
  {
    // Dialog records and leftover copies outlive a test. Several tests check that there are none,
    // so each one has to start from zero.
    ui::DialogTester::clear();
    for (const QString& f : tempCopies())
      QFile::remove(DirectorioTemporal() + f);
  }

  void directorioTemporalIsTheSystemsWithSlash()
  {
    // cleanPath() drops a trailing slash, so this expects exactly one at the end. Callers append
    // file names directly to the result.
    QCOMPARE(DirectorioTemporal(), QDir::cleanPath(tmp_.path()) + QLatin1Char('/'));
  }

  void directorioTemporalCreatesOrFallsBack()
  {
    const QByteArray antes = qgetenv("TMPDIR");
    // A missing folder is created.
    const QString nueva = tmp_.path() + QStringLiteral("/nueva/temp");
    // Neither "nueva" nor "temp" exists yet, so the whole path has to be created, not just its
    // last folder.
    qputenv("TMPDIR", QFile::encodeName(nueva));
    QCOMPARE(DirectorioTemporal(), nueva + QLatin1Char('/'));
    QVERIFY(QFileInfo(nueva).isDir());
    // One that cannot be created (its parent is a file) gives way to /var/tmp.
    QFile archivo(tmp_.path() + QStringLiteral("/soyarchivo"));
    // Opening for writing is enough to create the file; it may stay empty.
    QVERIFY(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    qputenv("TMPDIR", QFile::encodeName(archivo.fileName() + QStringLiteral("/temp")));
    QCOMPARE(DirectorioTemporal(), QStringLiteral("/var/tmp/"));
    // A relative one would follow the current folder: it gives way too.
    qputenv("TMPDIR", "relativa/temp");
    const QString relativa = DirectorioTemporal();
    // Restored ahead of the check, because a failing QVERIFY2 returns at once and would leave the
    // relative folder to the tests that follow.
    qputenv("TMPDIR", antes);
    QVERIFY2(QDir::isAbsolutePath(relativa), qPrintable(relativa));
  }

  void baseDatosReporteFromConfig()
  {
    // Server and path from [BaseDato] are joined with a colon: "caja1" and the path written in
    // initTestCase().
    QCOMPARE(BaseDatosReporte(), QStringLiteral("caja1:/srv/tolvar/base/ventas.fdb"));
  }

  void templatePointsAtTheDatabase()
  {
    QString copia;
    QVERIFY(ConfiguraArchivoReporte(fixture("Ticket.fr3"), BaseDatosReporte(), copia));
    QVERIFY(!copia.isEmpty());
    QCOMPARE(QFileInfo(copia).absolutePath() + QLatin1Char('/'), DirectorioTemporal());
    QVERIFY(QFileInfo(copia).fileName().startsWith(QStringLiteral("VEDE2Z8")));
    QVERIFY(ui::DialogTester::records().isEmpty());

    const QDomDocument doc = loadXml(copia);
    QVERIFY(!doc.isNull());
    QCOMPARE(databaseNode(doc).attribute(QStringLiteral("DatabaseName")),
             QStringLiteral("caja1:/srv/tolvar/base/ventas.fdb"));

    // Everything else is as it was in the template.
    const QDomDocument fuente = loadXml(fixture("Ticket.fr3"));
    QVERIFY(!fuente.isNull());
    // Shows that the template itself names another database, so the check above can only pass if
    // the copy was really changed.
    QCOMPARE(databaseNode(fuente).attribute(QStringLiteral("DatabaseName")),
             QStringLiteral("servidor-viejo:C:\\Tolvar\\base\\ventas.fdb"));
    QDomElement a = databaseNode(fuente);
    // A QDomElement is a handle to a shared node, so this edits the tree behind fuente. With that
    // one attribute made equal, the two trees must match as text.
    a.setAttribute(QStringLiteral("DatabaseName"), QStringLiteral("caja1:/srv/tolvar/base/ventas.fdb"));
    QCOMPARE(xmlText(doc.documentElement()), xmlText(fuente.documentElement()));
    const QDomElement query = doc.documentElement().firstChildElement(QStringLiteral("TfrxDataPage"))
                                  .firstChildElement(QStringLiteral("TfrxIBXQuery"));
    // An XML parser turns a plain line break inside an attribute into a blank. The breaks of the
    // query survive only if the copy writes them as character references.
    QCOMPARE(query.attribute(QStringLiteral("SQL.Text")),
             QStringLiteral("SELECT v.numero, v.total\r\nFROM ventas v\r\nWHERE v.clave = :Numero AND v.estatus <> 'C'"));
    QCOMPARE(doc.documentElement().firstChildElement(QStringLiteral("TfrxReportPage"))
                 .firstChildElement(QStringLiteral("TfrxMemoView")).attribute(QStringLiteral("Text")),
             QString::fromUtf8("Artículo & Precio «Niño»"));

    // The attributes keep their order (the report designer diffs stay small).
    QFile f(copia);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    // Read as raw bytes, because attribute lookup in the DOM says nothing about order.
    QVERIFY(texto.contains("<TfrxIBXDatabase Name=\"Base\" DatabaseName=\"caja1:/srv/tolvar/base/ventas.fdb\" LoginPrompt="));
    QFile::remove(copia);
  }

  void accentedDatabaseTextIsUtf8()
  {
    QString copia;
    const QString base = QString::fromUtf8("servidor:/datos/año/ventas.fdb");
    QVERIFY(ConfiguraArchivoReporte(fixture("Ticket.fr3"), base, copia));
    QFile f(copia);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The bytes are searched before parsing: a copy in another declared encoding would also read
    // back correctly through the DOM.
    QVERIFY(f.readAll().contains(base.toUtf8()));
    QCOMPARE(databaseNode(loadXml(copia)).attribute(QStringLiteral("DatabaseName")), base);
    QFile::remove(copia);
  }

  void missingTemplateMessage()
  {
    // Starts with text in it, so an empty result proves that the failed call cleared it.
    QString copia = QStringLiteral("sin tocar");
    QVERIFY(!ConfiguraArchivoReporte(programa_.path() + QStringLiteral("/Reportes/NoExiste.fr3"), BaseDatosReporte(), copia));
    QVERIFY(copia.isEmpty());
    QCOMPARE(ui::DialogTester::records().size(), 1);
    const ui::DialogRecord box = ui::DialogTester::last();
    QCOMPARE(box.text, QStringLiteral("No se encontró el archivo de reporte especificado."));
    QCOMPARE(box.caption, QStringLiteral("Error de archivo"));
    // The flags can carry other bits besides the icon, so only the icon part is compared.
    QCOMPARE(box.flags & ui::MB_ICONMASK, ui::MB_ICONERROR);
    QVERIFY(tempCopies().isEmpty());
  }

  void noDatabaseNodeWritesNothingSilently_data()
  {
    QTest::addColumn<QByteArray>("contenido");
    QFile sinBase(fixture("SinBase.fr3"));
    QVERIFY(sinBase.open(QIODevice::ReadOnly));
    QTest::newRow("no database node") << sinBase.readAll();
    QTest::newRow("other root") << QByteArray("<Reporte><TfrxDataPage><TfrxIBXDatabase DatabaseName=\"x\"/></TfrxDataPage></Reporte>");
    // The node exists but sits inside Grupo, so a search through all descendants would find it and
    // wrongly succeed.
    QTest::newRow("node one level too deep")
        << QByteArray("<TfrxReport><TfrxDataPage><Grupo><TfrxIBXDatabase DatabaseName=\"x\"/></Grupo></TfrxDataPage></TfrxReport>");
    // The database node and the data page are still open when the root is closed, so parsing
    // fails.
    QTest::newRow("broken xml") << QByteArray("<TfrxReport><TfrxDataPage><TfrxIBXDatabase DatabaseName=\"x\"></TfrxReport>");
    QTest::newRow("not xml") << QByteArray("object frxReport: TfrxReport\r\nend\r\n");
    QTest::newRow("empty") << QByteArray();
  }
  void noDatabaseNodeWritesNothingSilently()
  {
    QFETCH(QByteArray, contenido);
    const QString plantilla = programa_.path() + QStringLiteral("/Plantilla.fr3");
    QFile f(plantilla);
    // All rows write to the same path, so the content of the row before has to go.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenido);
    f.close();
    QString copia = QStringLiteral("sin tocar");
    QVERIFY(!ConfiguraArchivoReporte(plantilla, BaseDatosReporte(), copia));
    QVERIFY(copia.isEmpty());
    QVERIFY(tempCopies().isEmpty());
    // Unlike a missing template, an unusable one shows no dialog; the caller learns of it only
    // from the false result and the empty name.
    QVERIFY(ui::DialogTester::records().isEmpty());
  }

  void failedPreparationNeverHandsOutAnOlderCopy()
  {
    // A job prepared and printed earlier...
    QString anterior;
    QVERIFY(ConfiguraArchivoReporte(fixture("Ticket.fr3"), QStringLiteral("vieja:base"), anterior));
    // ...and a stale copy under the fixed shared name VEDE2Z8.tmp of the temporary folder.
    QFile viejo(DirectorioTemporal() + QStringLiteral("VEDE2Z8.tmp"));
    QVERIFY(viejo.open(QIODevice::WriteOnly));
    viejo.write("<TfrxReport/>");
    viejo.close();

    // The next job's template is gone: the job gets no copy to load at all.
    QString copia = QStringLiteral("sin tocar");
    QVERIFY(!ConfiguraArchivoReporte(programa_.path() + QStringLiteral("/Borrado.fr3"), QStringLiteral("nueva:base"), copia));
    QVERIFY(copia.isEmpty());
    {
      TArchivoReporte trabajo(programa_.path() + QStringLiteral("/Borrado.fr3"), QStringLiteral("nueva:base"));
      QVERIFY(!trabajo.Ok());
      QVERIFY(trabajo.Archivo().isEmpty());
    }
    // A good job never reuses another's copy.
    QString siguiente;
    QVERIFY(ConfiguraArchivoReporte(fixture("Ticket.fr3"), QStringLiteral("nueva:base"), siguiente));
    QVERIFY(siguiente != anterior);
    // The earlier copy still exists here and must keep its own database text after the later job
    // was prepared.
    QCOMPARE(databaseNode(loadXml(anterior)).attribute(QStringLiteral("DatabaseName")), QStringLiteral("vieja:base"));
    QCOMPARE(databaseNode(loadXml(siguiente)).attribute(QStringLiteral("DatabaseName")), QStringLiteral("nueva:base"));
    QFile::remove(anterior);
    QFile::remove(siguiente);
    QFile::remove(viejo.fileName());
  }

  void jobCopyIsRemovedWithTheJob()
  {
    QString archivo;
    {
      TArchivoReporte trabajo(fixture("Ticket.fr3"), BaseDatosReporte());
      QVERIFY(trabajo.Ok());
      // The name is taken out of the block because the object that owns the file is gone when its
      // absence is checked.
      archivo = trabajo.Archivo();
      QVERIFY(QFileInfo::exists(archivo));
    }
    QVERIFY(!QFileInfo::exists(archivo));
    QVERIFY(tempCopies().isEmpty());
  }

  void printThreadsEachGetTheirOwnCopy()
  {
    // Print threads prepare at the same time as the main thread; every job must
    // load the database text it asked for.
    std::atomic<int> errores{0};
    std::vector<std::thread> hilos;
    for (int t = 0; t < 8; ++t) {
      // t is captured by value since the loop goes on changing it; the counter is shared by
      // reference and atomic. Failures are counted here and compared on the main thread after the
      // joins.
      hilos.emplace_back([t, &errores] {
        for (int i = 0; i < 25; ++i) {
          // Every pass asks for a different text, 8 x 25 = 200 in all: thread 3, pass 7 gives
          // "caja3:/base/ventas7.fdb". A copy mixed up between jobs therefore shows.
          const QString base = QStringLiteral("caja%1:/base/ventas%2.fdb").arg(t).arg(i);
          TArchivoReporte trabajo(fixture("Ticket.fr3"), base);
          if (!trabajo.Ok() || databaseNode(loadXml(trabajo.Archivo())).attribute(QStringLiteral("DatabaseName")) != base)
            ++errores;
        }
      });
    }
    for (auto& h : hilos)
      h.join();
    QCOMPARE(errores.load(), 0);
    QVERIFY(tempCopies().isEmpty());
  }
};

TOLVAR_TEST_MAIN(TstPlantillas)
#include "tst_plantillas.moc"
