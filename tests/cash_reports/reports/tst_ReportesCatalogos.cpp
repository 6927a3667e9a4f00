// The catalogue lists: each choice runs its own template over the demo shop; the top-ups and
// services list by the chosen kind; the filter shows only for that list; the empty key and the
// empty result say so; no template copy stays behind.
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"
#include "support/VistaReporte.h"

#include "cash_reports/reports/ReportesCatalogos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using ReportesCatalogos::TfrmReportesCatalogos;

// The tests drive the window as a user would: pick a list, press print, then read either the
// report's text or the boxes the dialog tester recorded. init() opens the demo shop for each test
// and data row, and most expected texts are queried from that same database when the check runs,
// so they follow the demo data.
class TestReportesCatalogos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  QTemporaryDir tmp_;   // the process's own temporary folder: copies of other test programs never count

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  void ejecuta(const QString& sql) { db::TSql(conn(), sql).Ejecuta(); }
  // Returns the first column of the result, one trimmed text per row, and an empty list when there
  // are no rows. Trimming matters because Firebird pads CHAR columns with blanks, which would
  // spoil the search in the report's text.
  QStringList textos(const QString& sql) {
    QStringList r;
    db::TZQuery q(&conn());
    q.SQL.setText(sql);
    q.Open();
    for (; !q.Eof(); q.Next()) r << q.Fields(0).AsString().trimmed();
    return r;
  }
  // The button's id in the group is the list number, 0 to 7. click() is used because, unlike
  // setChecked(), it also emits clicked(). An id outside the group would give a null button.
  void elige(TfrmReportesCatalogos& w, int orden) { w.grpOrden->button(orden)->click(); }

private slots:
  // On Unix, Qt takes its temporary folder from TMPDIR, so this must be set before a test prints.
  void initTestCase() { qputenv("TMPDIR", QFile::encodeName(tmp_.path())); }
  void init() {
    testenv::AbreDemo(folder_);
    ejecuta(QStringLiteral("INSERT INTO categorias (clave, nombre, tipo, cuenta) VALUES (50, 'PROVEEDOR LOCAL', 'P', '0')"));
    // Two products get bolsaid 1 and one gets bolsaid 2. The counts 2 and 1 in the last two rows
    // of listas_data() depend on this, so a product added here changes them too.
    ejecuta(QStringLiteral("INSERT INTO taecelcarriers (id, nombre, bolsaid) VALUES (1, 'TELCEL', 1)"));
    ejecuta(QStringLiteral("INSERT INTO taecelcarriers (id, nombre, bolsaid) VALUES (2, 'CFE', 2)"));
    ejecuta(QStringLiteral("INSERT INTO taecelcategorias (id, nombre) VALUES (1, 'TIEMPO AIRE')"));
    ejecuta(QStringLiteral("INSERT INTO taecelcategorias (id, nombre) VALUES (2, 'LUZ')"));
    ejecuta(QStringLiteral("INSERT INTO taecelproductos (clave, bolsaid, categoriaid, carrierid, codigo, monto, descripcion) "
                           "VALUES (1, 1, 1, 1, 'TEL050', 50, 'TELCEL CINCUENTA')"));
    ejecuta(QStringLiteral("INSERT INTO taecelproductos (clave, bolsaid, categoriaid, carrierid, codigo, monto, descripcion) "
                           "VALUES (2, 1, 1, 1, 'TEL100', 100, 'TELCEL CIEN')"));
    ejecuta(QStringLiteral("INSERT INTO taecelproductos (clave, bolsaid, categoriaid, carrierid, codigo, monto, descripcion) "
                           "VALUES (3, 2, 2, 2, 'CFE001', 0, 'PAGO DE LUZ')"));
  }
  void cleanup() {
    // cleanup() runs after each test and each data row, so a copy left behind is charged to the
    // row that left it.
    QCOMPARE(testenv::CopiasTemporales(), 0);
    testenv::CierraDemo(folder_);
  }

  // Each list: its title, rows of the demo shop (short names, so none wraps) and its count.
  void listas_data() {
    QTest::addColumn<int>("orden");
    // Empty leaves the combo box as it is.
    QTest::addColumn<QString>("filtro");      // typed into cmbBolsaId (list 7)
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("filas");       // SQL: texts that must appear
    QTest::addColumn<QString>("cuenta");      // SQL: the record count
    QTest::addColumn<QStringList>("ausentes");
    QTest::newRow("categorías") << 0 << "" << "CATÁLOGO DE CATEGORÍAS"
                                << "SELECT nombre FROM categorias" << "SELECT COUNT(*) FROM categorias"
                                << QStringList();
    QTest::newRow("clientes") << 1 << "" << "CATÁLOGO DE CLIENTES"
                              << "SELECT FIRST 4 nombre FROM clientes WHERE CHAR_LENGTH(nombre) < 28 ORDER BY clave"
                              << "SELECT COUNT(*) FROM clientes" << QStringList();
    QTest::newRow("departamentos") << 2 << "" << "CATÁLOGO DE DEPARTAMENTOS" << "SELECT nombre FROM departamentos"
                                   << "SELECT COUNT(*) FROM departamentos" << QStringList();
    // The condition on codigo drops empty codes, since an empty text is contained in any report
    // and would prove nothing. The count joins articulos, so an equivalence whose article doesn't
    // exist is not expected in the printed total.
    QTest::newRow("equivalencias") << 3 << "" << "CATÁLOGO DE EQUIVALENCIAS"
                                   << "SELECT FIRST 4 codigo FROM equivalencias WHERE codigo > '' ORDER BY codigo"
                                   << "SELECT COUNT(*) FROM equivalencias e JOIN articulos a ON a.clave = e.articulo"
                                   << QStringList();
    QTest::newRow("proveedores") << 4 << "" << "CATÁLOGO DE PROVEEDORES"
                                 << "SELECT FIRST 4 nombre FROM proveedores WHERE CHAR_LENGTH(nombre) < 28 ORDER BY clave"
                                 << "SELECT COUNT(*) FROM proveedores" << QStringList();
    QTest::newRow("unidades") << 5 << "" << "CATÁLOGO DE UNIDADES" << "SELECT nombre FROM unidades"
                              << "SELECT COUNT(*) FROM unidades" << QStringList();
    QTest::newRow("usuarios") << 6 << "" << "CATÁLOGO DE USUARIOS" << "SELECT login FROM usuarios"
                              << "SELECT COUNT(*) FROM usuarios" << QStringList({"CONTRA"});
    // rdb$database is Firebird's one-row system table, so this query hands the constant 2 through
    // the same column the other rows use for COUNT(*).
    QTest::newRow("recargas") << 7 << "RECARGAS" << "CATÁLOGO DE RECARGAS Y SERVICIOS"
                              << "SELECT descripcion FROM taecelproductos WHERE bolsaid = 1"
                              << "SELECT 2 FROM rdb$database" << QStringList({"PAGO DE LUZ", "CFE001"});
    // Absent texts are matched as substrings, so TELCEL alone rules out both top-up descriptions.
    QTest::newRow("servicios") << 7 << "SERVICIOS" << "CATÁLOGO DE RECARGAS Y SERVICIOS"
                               << "SELECT descripcion FROM taecelproductos WHERE bolsaid = 2"
                               << "SELECT 1 FROM rdb$database" << QStringList({"TELCEL", "TEL050"});
  }
  void listas() {
    QFETCH(int, orden);
    QFETCH(QString, filtro);
    QFETCH(QString, titulo);
    QFETCH(QString, filas);
    QFETCH(QString, cuenta);
    QFETCH(QStringList, ausentes);
    TfrmReportesCatalogos w;
    testenv::muestra(&w);
    elige(w, orden);
    // findText() returns -1 for a text the combo box doesn't hold, which would clear the
    // selection, so the row's text must match an item exactly.
    if (!filtro.isEmpty()) w.cmbBolsaId->setCurrentIndex(w.cmbBolsaId->findText(filtro));
    const QString texto = testenv::TextoReporte(w.btnImprimir);
    QVERIFY2(texto.contains(titulo), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("ABARROTES LA ESPERANZA")), qPrintable(texto));
    const QStringList esperados = textos(filas);
    // Without this check, a query that finds nothing would let the loop below pass without
    // comparing a single text.
    QVERIFY(!esperados.isEmpty());
    for (const QString& e : esperados) QVERIFY2(texto.contains(e), qPrintable(e + QStringLiteral(" | ") + texto));
    QVERIFY2(texto.contains(QStringLiteral("Registros: ") + textos(cuenta).value(0)), qPrintable(texto));
    for (const QString& a : ausentes) QVERIFY2(!texto.contains(a), qPrintable(a + QStringLiteral(" | ") + texto));
    // The report must come out without a message: a record of another kind than Modal would be a
    // box that interrupted the printing.
    for (const ui::DialogRecord& r : ui::DialogTester::records()) QCOMPARE(r.kind, ui::DialogKind::Modal);
  }

  // The filter shows with the top-ups and services list only.
  void filtro() {
    TfrmReportesCatalogos w;
    testenv::muestra(&w);
    QCOMPARE(w.Orden(), 0);
    QVERIFY(!w.grpFilterGroup->isVisible());
    // The filter already holds a valid kind while hidden, so choosing list 7 and printing at once
    // works without touching it.
    QCOMPARE(w.cmbBolsaId->currentText(), QStringLiteral("RECARGAS"));
    for (int i = 0; i < 8; ++i) {
      elige(w, i);
      QCOMPARE(w.grpFilterGroup->isVisible(), i == 7);
    }
    // The loop ends on list 7 with the filter showing. Within it the filter only goes from hidden
    // to shown, so this step checks the way back.
    elige(w, 1);
    QVERIFY(!w.grpFilterGroup->isVisible());
  }

  // A kind typed into the filter is none of the two: the list is empty and says so.
  void filtroEscrito() {
    TfrmReportesCatalogos w;
    testenv::muestra(&w);
    elige(w, 7);
    // Selecting the text first makes the typing replace RECARGAS instead of adding to it.
    w.cmbBolsaId->lineEdit()->selectAll();
    QTest::keyClicks(w.cmbBolsaId->lineEdit(), QStringLiteral("TODOS"));
    // Kind 0 matches none of the products from init(), which have bolsaid 1 or 2.
    QCOMPARE(TfrmReportesCatalogos::BolsaId(w.cmbBolsaId->currentText()), 0);
    testenv::clic(w.btnImprimir);
    // The qualified testenv::textos() gives the texts of the boxes shown; the member textos() of
    // this class runs SQL.
    QCOMPARE(testenv::textos(),
             QStringList{QStringLiteral("Reportes: No hay información para el reporte solicitado.")});
  }

  void bolsaId_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("bolsa");
    QTest::newRow("recargas") << "RECARGAS" << 1;
    QTest::newRow("servicios") << "SERVICIOS" << 2;
    // One letter short of SERVICIOS: the whole text has to match, and the next row shows that case
    // counts as well.
    QTest::newRow("otro") << "SERVICIO" << 0;
    QTest::newRow("minúsculas") << "recargas" << 0;
    QTest::newRow("vacío") << "" << 0;
  }
  void bolsaId() {
    QFETCH(QString, texto);
    QFETCH(int, bolsa);
    QCOMPARE(TfrmReportesCatalogos::BolsaId(texto), bolsa);
  }

  // An empty key names no template: the message, and the window stays open.
  void claveVacia() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("Unidades"), QString());
    TfrmReportesCatalogos w;
    testenv::muestra(&w);
    elige(w, 5);
    testenv::clic(w.btnImprimir);
    // The two blanks in a row are intended: the file name belongs between them, and it is empty
    // here.
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: El archivo  no existe")});
    QVERIFY(w.isVisible());
  }

  // Nothing of the window goes to config.ini.
  void sinMemoria() {
    // The lambda closes the file before the window opens. Latin-1 turns each byte into one
    // character, so the comparison is byte for byte whatever the file's encoding.
    const QString antes = [] {
      QFile f(rezConsts::ArchivoConfiguracion());
      f.open(QIODevice::ReadOnly);
      return QString::fromLatin1(f.readAll());
    }();
    {
      // The inner block destroys the window before the file is read again, so a write made on
      // closing or in the destructor would show up too.
      TfrmReportesCatalogos w;
      testenv::muestra(&w);
      elige(w, 3);
      w.move(120, 140);
      testenv::clic(w.btnCancelar);
      QVERIFY(!w.isVisible());
    }
    QFile f(rezConsts::ArchivoConfiguracion());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLatin1(f.readAll()), antes);
    // List 3 was chosen in the first window, yet a new one starts at 0.
    TfrmReportesCatalogos otra;
    QCOMPARE(otra.Orden(), 0);
  }

  // Escape closes the window like Cancelar.
  void escape() {
    TfrmReportesCatalogos w;
    testenv::muestra(&w);
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, or the program fails
// to link.
TOLVAR_TEST_MAIN(TestReportesCatalogos)
#include "tst_ReportesCatalogos.moc"
