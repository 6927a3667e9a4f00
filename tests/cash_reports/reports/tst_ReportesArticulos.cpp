// The article report window: what each choice and filter hands its template, the report
// read back from the preview's PDF, the messages, the layout by choice and the window's
// memory in config.ini.
#include "support/ConfigSinEscritura.h"
#include "support/VistaReporte.h"
#include "support/PlantillasPrueba.h"
#include "support/ReportesArticulosFixture.h"
#include "support/Ventanas.h"

#include "cash_reports/reports/ReportesArticulos.h"
#include "cash_reports/reports/ReportesComun.h"
#include "app/Registro.h"
#include "cash_reports/Functions.h"
#include "core/users/MenuPermisos.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "fakes/PdfTools.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using ReportesArticulos::TfrmReportesArticulos;
using ui::DialogTester;

namespace {

// The PDF's text as laid out, one printed line per line, blanks collapsed.
QString Renglones(const QString& pdf) {
  // Blank lines are dropped but line breaks stay, so an expected row such as "990001 ARTICULO
  // PRUEBA UNO 7 $10.00 $70.00" matches whatever gaps the columns leave, yet cannot match across
  // two printed rows.
  QStringList r;
  for (const QString& l : fakes::PdfText(pdf, true).split(QLatin1Char('\n'))) {
    const QString s = l.simplified();
    if (!s.isEmpty()) r << s;
  }
  return r.join(QLatin1Char('\n'));
}

} // namespace

namespace {

// The keys of [Reportes] whose value is a whole file name; init checks that each one reads as the
// key plus ".fr3". ArticulosExistencia is left out because its value is only the start of a name,
// which the chosen stock condition completes.
const char* const kLlaves[] = {"ArticulosCategoria", "ArticulosCodigo", "ArticulosDepartamento", "ArticulosDescripcion",
                               "ArticulosProveedor", "ArticulosUbicacion", "VentaSemanal"};

// Gives a template variable one fixed written form, so the tables can hold it as text: a date and
// time as 01/03/2026 00:00, without seconds and whatever the locale, and an id as its plain
// digits.
QString texto(const QVariant& v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
  return v.toString();
}

} // namespace

// A test goes the same way nearly throughout: init opens the demo data and writes the fixture
// rows, the test may add rows of its own, a window is shown, ajusta sets its filters, and then
// either Reporte() is read directly or imprime prints and the text is searched. Qt Test calls init
// and cleanup around every data row, so what one row inserts must not be counted on by the next.
class TestReportesArticulos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // TMPDIR points here during the whole run, so the temporary files that cleanup looks for land in
  // a folder of the test's own.
  QTemporaryDir tmp_;
  // Kept apart from tmp_, so that the PDF the tests write does not lie in the temporary folder
  // under check.
  QTemporaryDir pdfs_;
  // The ids of the rows written by init: the two warehouses (tienda, norte), the supplier and the
  // articles. Expected values and SQL parameters take them from here because they are not known
  // beforehand.
  testenv::ReportesArticulosFixture fx_;
  QStringList mensajes_;   // the messages of the last click on Imprimir

  // The data module's own connection, so dm::dmDatos must exist before a test writes rows with it.
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  // Picks the entry of a list as a click in its open list does.
  static void elige(QComboBox* c, const QString& nombre) {
    // A missing name fails the test here, but QVERIFY2 returns only from this helper: the caller
    // goes on with the list unchanged, and later failures may be mere consequences of this one.
    const int i = c->findText(nombre);
    QVERIFY2(i >= 0, qPrintable(nombre));
    c->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a pick by the user, so it is
    // emitted by hand for whatever listens to that signal.
    emit c->activated(i);
  }
  // Types a text; letters outside ASCII go as key events of their own.
  static void escribe(QLineEdit* e, const QString& t) {
    // The old text is selected and deleted first, so the typed text replaces it. With an empty t
    // the edit is simply left empty, which rangoInvalido relies on.
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    for (QChar ch : t) {
      if (ch.unicode() < 128) {
        QTest::keyClicks(e, QString(ch));
      } else {
        // QTest::keyClicks works from Latin-1 characters mapped to keys, so a letter such as Ñ
        // goes in as the text of a bare key press. No release follows, as a line edit inserts on
        // the press.
        QKeyEvent p(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e, &p);
      }
    }
    // An edit keeps no more than its column holds.
    const QString cabe = t.left(e->maxLength());
    // Accepts the text as typed or in capitals, since an edit may turn its input to upper case;
    // anything else, such as a lost accented letter, fails. A text longer than maxLength is
    // compared by its first maxLength characters.
    QCOMPARE(e->text(), cabe.toUpper() == e->text() ? cabe.toUpper() : cabe);
  }
  // Sets the window's filters: the choice, Todo or Rango, and the two inputs of the choice
  // (supplier or location list for 4, 5 and 7, the condition's index for 6).
  void ajusta(TfrmReportesArticulos& w, int orden, bool rango, const QString& desde, const QString& hasta) {
    w.rgpOrden->button(orden)->click();
    (rango ? w.rdoRango : w.rdoTodo)->click();
    switch (orden) {
      case 0:
        if (!desde.isEmpty()) elige(w.cmbCategIni, desde);
        if (!hasta.isEmpty()) elige(w.cmbCategFin, hasta);
        break;
      case 1:
        // The edits are filled only under Rango, both of them, so empty arguments clear the pair.
        if (rango) escribe(w.txtCodigoIni, desde), escribe(w.txtCodigoFin, hasta);
        break;
      case 2:
        if (!desde.isEmpty()) elige(w.cmbDeptoIni, desde);
        if (!hasta.isEmpty()) elige(w.cmbDeptoFin, hasta);
        break;
      case 3:
        if (rango) escribe(w.txtDescripIni, desde), escribe(w.txtDescripFin, hasta);
        break;
      case 4:
      // Here desde is required: elige runs whatever it holds, and fails the test if the list has
      // no such entry.
      case 7: elige(w.cmbProveedor, desde); break;
      case 5: elige(w.cmbUbicacion, desde); break;
      // desde carries the index of the condition as text: "0" for stock <= 0, "1" for stock > 0
      // and "2" for stock < 5.
      case 6: w.rdgCondicion->button(desde.toInt())->click(); break;
    }
    if (orden == 7) {
      // Sunday 1 to Sunday 15 March 2026, a span that touches three weeks starting on Monday. A
      // test that wants other dates must set the pickers after calling ajusta, or they are
      // overwritten here.
      w.dtInicio->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
      w.dtFin->setDateTime(QDateTime(QDate(2026, 3, 15), QTime(23, 59)));
    }
  }
  // Clicks Imprimir; the preview, when one shows, is written to a PDF and its text returned.
  QString imprime(TfrmReportesArticulos& w, bool* mostrado = nullptr) {
    // Every print writes the same file, so its text is read before this method returns; the next
    // print replaces it.
    const QString pdf = pdfs_.filePath(QStringLiteral("reporte.pdf"));
    const bool visto = testenv::VistaAPdf([&] { testenv::clic(w.btnImprimir); }, pdf);
    // The preview also appears among the recorded texts, under a title starting with "Vista
    // previa". It is filtered out, so an empty mensajes_ means that the click brought up no other
    // message.
    mensajes_.clear();
    for (const QString& m : testenv::textos())
      if (!m.startsWith(QLatin1String("Vista previa"))) mensajes_ << m;
    // Comes after the texts were copied to mensajes_, as the dialogs' record is emptied here.
    if (!visto) DialogTester::clear();
    // Callers start their flag at the value they do not expect, true where a message should stop
    // the report, so that the check depends on what is written here.
    if (mostrado) *mostrado = visto;
    return visto ? Renglones(pdf) : QString();
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    QVERIFY(pdfs_.isValid());
    // Qt reads TMPDIR for the temporary folder on Unix, so it has to be set before anything in the
    // run asks for that folder.
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    Functions::Inicializa();   // the functions the templates call, as the program registers them
  }
  // Undoes Inicializa once, after the last test; the functions stay registered between tests.
  void cleanupTestCase() { Functions::Finaliza(); }
  void init() {
    // Must come first: both the configuration check and the fixture need the demo's folder and
    // database to be open.
    testenv::AbreDemo(folder_);
    // The shipped configuration names every template of the window.
    for (const char* llave : kLlaves)
      QCOMPARE(ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("Reportes"), QLatin1String(llave), QString()),
               QLatin1String(llave) + QStringLiteral(".fr3"));
    // The ids of the previous test are wiped before Escribe stores new ones, so none can linger
    // from a database already closed.
    fx_ = {};
    fx_.Escribe(conn());
  }
  void cleanup() {
    // Checked after every data row, whether a report was shown or stopped by a message: no
    // temporary copy may be left over, nor may a dialog still wait to be shown. The demo is closed
    // last, since the checks look at its state.
    QCOMPARE(testenv::CopiasTemporales(), 0);
    QVERIFY(!QFile::exists(rezFunc::DirectorioTemporal() + QStringLiteral("VEDE2Z8.tmp")));
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // What each choice hands its template.
  void variables_data() {
    // plantilla is a key of [Reportes] for most choices and a finished file name for the stock
    // conditions. The variables are listed in the order in which the window hands them over, and
    // that order is compared too.
    QTest::addColumn<int>("orden");
    QTest::addColumn<bool>("rango");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("plantilla");
    QTest::addColumn<QStringList>("variables");   // %1 TIENDA, %2 PROVEEDOR D'ANGELO
    QTest::newRow("category, all") << 0 << false << "" << "" << "ArticulosCategoria"
                                   << QStringList{"CategoriaIni='0'", "CategoriaFin='ZZZZZZZZZZZZZ'"};
    QTest::newRow("category, range") << 0 << true << "PRUEBA CAT A" << "PRUEBA CAT B" << "ArticulosCategoria"
                                     << QStringList{"CategoriaIni='PRUEBA CAT A'", "CategoriaFin='PRUEBA CAT B'"};
    QTest::newRow("code, all") << 1 << false << "" << "" << "ArticulosCodigo"
                               << QStringList{"Codigoini=''", "Codigofin='ZZZZZZZZZZZZZ'"};
    // The blank before 990001 and the one after 990002 must reach the template: the codes are not
    // trimmed.
    QTest::newRow("code, range keeps blanks") << 1 << true << " 990001" << "990002 " << "ArticulosCodigo"
                                              << QStringList{"Codigoini=' 990001'", "Codigofin='990002 '"};
    // The warehouse goes as its id, without quotes, and after the two bounds; listas depends on it
    // being the last variable.
    QTest::newRow("department, all") << 2 << false << "" << "" << "ArticulosDepartamento"
                                     << QStringList{"DepartamentoIni='0'", "DepartamentoFin='ZZZZZZZZZZZZZ'", "Almacen=%1"};
    QTest::newRow("department, range") << 2 << true << "BEBIDAS" << "PRUEBAS" << "ArticulosDepartamento"
                                       << QStringList{"DepartamentoIni='BEBIDAS'", "DepartamentoFin='PRUEBAS'", "Almacen=%1"};
    // A quote within a bound is doubled so that it does not end the literal: O'HARA becomes
    // 'O''HARA'. The Ñ passes unchanged.
    QTest::newRow("description with a quote") << 3 << true << "O'HARA" << "OÑA" << "ArticulosDescripcion"
                                              << QStringList{"Descripcionini='O''HARA'", "Descripcionfin='OÑA'"};
    // The supplier goes as an id, so the quote in the name needs no treatment here.
    QTest::newRow("supplier") << 4 << false << "PROVEEDOR D'ANGELO" << "" << "ArticulosProveedor"
                              << QStringList{"Proveedorini=%2"};
    QTest::newRow("location") << 5 << false << "BODEGA PRUEBA" << "" << "ArticulosUbicacion"
                              << QStringList{"Almacen=%1", "Ubicacion='BODEGA PRUEBA'"};
    QTest::newRow("stock <= 0") << 6 << false << "0" << "" << "MenorQueCero.fr3" << QStringList{"Almacen=%1"};
    QTest::newRow("stock > 0") << 6 << true << "1" << "" << "MayorQueCero.fr3" << QStringList{"Almacen=%1"};
    QTest::newRow("stock < 5") << 6 << false << "2" << "" << "MenorQue5.fr3" << QStringList{"Almacen=%1"};
    // NombreProveedor is plain text and not a literal, so D'ANGELO keeps its single quote. The
    // dates go as date and time values, just as the pickers hold them.
    QTest::newRow("weekly, name unquoted")
        << 7 << false << "PROVEEDOR D'ANGELO" << "" << "VentaSemanal"
        << QStringList{"FechaInicial=01/03/2026 00:00", "FechaFinal=15/03/2026 23:59", "Proveedor=%2",
                       "NombreProveedor=PROVEEDOR D'ANGELO"};
  }
  void variables() {
    QFETCH(int, orden);
    QFETCH(bool, rango);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, plantilla);
    QFETCH(QStringList, variables);
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    ajusta(w, orden, rango, desde, hasta);
    // Reporte() tells what would be printed without printing it, so nothing has to be cleared
    // afterwards.
    const ReportesArticulos::TReporte r = w.Reporte();
    // An empty Llave means that the window already worked out the file name, which is then in
    // Archivo.
    QCOMPARE(r.Llave.isEmpty() ? r.Archivo : r.Llave, plantilla);
    QStringList dados;
    for (const auto& v : r.Variables) dados << v.Nombre + QLatin1Char('=') + texto(v.Valor);
    QStringList esperados;
    // replace() leaves a row without a marker as it is, whereas QString::arg would warn about the
    // missing one.
    for (const QString& v : variables) esperados << QString(v).replace(QStringLiteral("%1"), QString::number(fx_.tienda))
                                                      .replace(QStringLiteral("%2"), QString::number(fx_.proveedor));
    QCOMPARE(dados, esperados);
  }

  // The reports themselves, read back from the preview.
  void imprime_data() {
    // The texts in esperado must stand in the order in which the report prints them, since the
    // search does not go back. Those in ausente may not occur anywhere. An empty almacen keeps the
    // warehouse that the window chose.
    QTest::addColumn<int>("orden");
    QTest::addColumn<bool>("rango");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("almacen");
    QTest::addColumn<QStringList>("esperado");
    QTest::addColumn<QStringList>("ausente");
    // Each category's heading precedes its own article, so the order also proves the grouping.
    // TRES belongs to PRUEBA CAT C and falls outside the range.
    QTest::newRow("category range")
        << 0 << true << "PRUEBA CAT A" << "PRUEBA CAT B" << ""
        << QStringList{"ABARROTES LA ESPERANZA", "ARTÍCULOS POR CATEGORÍA", "Categorías: PRUEBA CAT A a PRUEBA CAT B",
                       "Categoría: PRUEBA CAT A", "990001 ARTICULO PRUEBA UNO PRUEBAS $10.00 $15.00 7",
                       "Categoría: PRUEBA CAT B", "990002 ARTICULO PRUEBA DOS PRUEBAS $20.00 $30.00 0",
                       "Total de artículos: 2"}
        << QStringList{"TRES", "DEFAULT"};
    QTest::newRow("category all") << 0 << false << "" << "" << ""
                                  << QStringList{"Categoría: DEFAULT", "Categoría: PRUEBA CAT C", "ARTICULO PRUEBA TRES"}
                                  << QStringList{};
    // The total reads "2 7": two articles, with a stock of 7 + 0.
    QTest::newRow("code range") << 1 << true << "990001" << "990002" << ""
                                << QStringList{"ARTÍCULOS POR CÓDIGO", "990001 ARTICULO PRUEBA UNO", "990002 ARTICULO PRUEBA DOS",
                                               "Total de artículos: 2 7"}
                                << QStringList{"TRES"};
    // A bound is compared as a whole text: "ARTICULO PRUEBA UNO" is longer than "ARTICULO PRUEBA
    // U" and so sorts after it, which leaves UNO out, while DOS and TRES lie between the bounds.
    QTest::newRow("description range") << 3 << true << "ARTICULO PRUEBA D" << "ARTICULO PRUEBA U" << ""
                                       << QStringList{"ARTICULO PRUEBA DOS", "ARTICULO PRUEBA TRES", "Total de artículos: 2"}
                                       << QStringList{"PRUEBA UNO"};
    // A bound longer than the description column is cut to it as typed, not refused by the
    // database when the report runs.
    QTest::newRow("description range, end longer than the column")
        << 3 << true << "ARTICULO PRUEBA D" << QStringLiteral("ARTICULO PRUEBA U") + QString(110, QLatin1Char('Z')) << ""
        << QStringList{"ARTICULO PRUEBA DOS", "ARTICULO PRUEBA TRES", "ARTICULO PRUEBA UNO", "Total de artículos: 3"}
        << QStringList{};
    // Each row is stock times cost: 0 x 20 = 0, -2 x 5 = -10 and 7 x 10 = 70. The total is
    // therefore 3 articles, 5 pieces and $60.00; negative stock is subtracted and not taken as
    // zero. Within the department the rows go by description, so 990003 comes before 990001.
    QTest::newRow("department in TIENDA")
        << 2 << true << "PRUEBAS" << "PRUEBAS" << "TIENDA"
        << QStringList{"ARTÍCULOS POR DEPARTAMENTO", "Almacén: TIENDA", "Departamento: PRUEBAS",
                       "990002 ARTICULO PRUEBA DOS 0 $20.00 $0.00", "990003 ARTICULO PRUEBA TRES -2 $5.00 -$10.00",
                       "990001 ARTICULO PRUEBA UNO 7 $10.00 $70.00",
                       "Artículos: 3 5 $60.00", "Total de artículos: 3 5 $60.00"}
        << QStringList{"BEBIDAS"};
    // Over all warehouses TRES has -2 in TIENDA plus 4 in BODEGA NORTE, that is 2, worth $10.00.
    // The totals become 0 + 2 + 7 = 9 pieces and 0 + 10 + 70 = $80.00.
    QTest::newRow("department, unknown warehouse: all of them")
        << 2 << true << "PRUEBAS" << "PRUEBAS" << "NINGUNO"
        << QStringList{"Almacén: Todos", "990003 ARTICULO PRUEBA TRES 2 $5.00 $10.00", "Total de artículos: 3 9 $80.00"}
        << QStringList{};
    // A warehouse name typed longer than the column of names is cut to it: no warehouse has it,
    // so the report is of all of them, not refused by the database.
    QTest::newRow("department, warehouse typed longer than the column")
        << 2 << true << "PRUEBAS" << "PRUEBAS" << QString(60, QLatin1Char('N'))
        << QStringList{"Almacén: Todos", "Total de artículos: 3 9 $80.00"} << QStringList{};
    QTest::newRow("supplier") << 4 << false << "PROVEEDOR D'ANGELO" << "" << ""
                              << QStringList{"ARTÍCULOS POR PROVEEDOR", "Proveedor: PROVEEDOR D'ANGELO",
                                             "990002 ARTICULO PRUEBA DOS $19.00 $20.00 $30.00",
                                             "990001 ARTICULO PRUEBA UNO $9.50 $10.00 $15.00", "Total de artículos: 2"}
                              << QStringList{"TRES"};
    // The total counts only the stock of TIENDA: 0 - 2 + 7 = 5.
    QTest::newRow("location") << 5 << false << "BODEGA PRUEBA" << "" << "TIENDA"
                              << QStringList{"ARTÍCULOS POR UBICACIÓN", "Ubicación: BODEGA PRUEBA", "Almacén: TIENDA",
                                             "ARTICULO PRUEBA DOS", "990003 ARTICULO PRUEBA TRES PRUEBAS -2",
                                             "Total de artículos: 3 5"}
                              << QStringList{};
    // Both edges of the condition are covered, a stock of exactly 0 and one below it.
    QTest::newRow("stock <= 0") << 6 << false << "0" << "" << "TIENDA"
                                << QStringList{"Existencia menor o igual a cero", "990002 ARTICULO PRUEBA DOS PRUEBAS $20.00 0",
                                               "990003 ARTICULO PRUEBA TRES PRUEBAS $5.00 -2"}
                                << QStringList{"PRUEBA UNO"};
    QTest::newRow("stock > 0") << 6 << false << "1" << "" << "TIENDA"
                               << QStringList{"Existencia mayor que cero", "990001 ARTICULO PRUEBA UNO PRUEBAS $10.00 7"}
                               << QStringList{"PRUEBA DOS", "PRUEBA TRES"};
    // The same articles give other figures in another warehouse: TRES has 4 here against -2 in
    // TIENDA, and UNO has 0 against 7.
    QTest::newRow("stock < 5 in BODEGA NORTE") << 6 << false << "2" << "" << "BODEGA NORTE"
                                               << QStringList{"Almacén: BODEGA NORTE", "ARTICULO PRUEBA TRES PRUEBAS $5.00 4",
                                                              "ARTICULO PRUEBA UNO PRUEBAS $10.00 0"}
                                               << QStringList{};
    // The sales come from the fixture. The final count adds up the rows of the weeks and not
    // distinct articles: UNO sold in both weeks counts twice, so it is 2 + 1 = 3, with 3 + 3 = 6
    // pieces and 60 + 45 = $105.00.
    QTest::newRow("weekly sales")
        << 7 << false << "PROVEEDOR D'ANGELO" << "" << ""
        << QStringList{"VENDIDOS POR SEMANA", "Proveedor: PROVEEDOR D'ANGELO", "Del 01/03/2026 al 15/03/2026",
                       "Semana del 02/03/2026", "990002 ARTICULO PRUEBA DOS 1 $30.00", "990001 ARTICULO PRUEBA UNO 2 $30.00",
                       "Artículos: 2 3 $60.00", "Semana del 09/03/2026", "990001 ARTICULO PRUEBA UNO 3 $45.00",
                       "Artículos: 1 3 $45.00",
                       "Total de artículos: 3 6 $105.00"}
        << QStringList{"TRES"};
  }
  void imprime() {
    QFETCH(int, orden);
    QFETCH(bool, rango);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, almacen);
    QFETCH(QStringList, esperado);
    QFETCH(QStringList, ausente);
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    ajusta(w, orden, rango, desde, hasta);
    // The name is typed and not picked, because some rows need a warehouse that the list does not
    // have.
    if (!almacen.isEmpty()) w.cmbAlmacenes->setEditText(almacen);
    bool mostrado = false;
    const QString t = imprime(w, &mostrado);
    // If no preview came up, the failure shows the messages that the window gave instead.
    QVERIFY2(mostrado, qPrintable(mensajes_.join(QLatin1Char('\n'))));
    // Each search starts where the last match ended, so texts that repeat, such as the subtotals,
    // must each be found anew and in order.
    qsizetype hallado = 0;
    for (const QString& e : esperado) {
      const qsizetype i = t.indexOf(e, hallado);
      QVERIFY2(i >= 0, qPrintable(e + QStringLiteral("\n---\n") + t.left(2500)));
      hallado = i + e.size();
    }
    // Searched in the whole text and not only after the last match.
    for (const QString& a : ausente) QVERIFY2(!t.contains(a), qPrintable(a));
    QVERIFY2(mensajes_.isEmpty(), qPrintable(mensajes_.join(QLatin1Char('\n'))));
  }

  // The weekly sales count whole days of sales only: the pickers keep the time of day the
  // window opened at, yet a sale early on the first day and late on the last one count; a
  // quotation and a return are no sales; a box of 12 counts 12 pieces at the box's amount.
  void ventaSemanalDiasYDocumentos() {
    // Writes a sale of a single line. The pieces per unit are set afterwards with an UPDATE on
    // every line of that sale, which is why a sale made here should have just one; factor 1 means
    // that the article is sold by the piece.
    auto venta = [&](const QDate& fecha, const QTime& hora, const QString& tipo, const char* codigo, int cantidad,
                     int precio, int factor = 1) {
      testenv::VentaFixture v;
      v.tipo = tipo;
      v.fecha = fecha;
      v.hora = hora;
      testenv::RenglonFixture r{QString::fromLatin1(codigo), money::Currency(cantidad)};
      r.precio = money::Currency(precio);
      v.renglones = {r};
      const int clave = testenv::EscribeVenta(conn(), v);
      db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET cantidadequi = :f WHERE venta = :v"))
          .p(QStringLiteral("f"), factor).p(QStringLiteral("v"), clave).Ejecuta();
    };
    // Sold at 8:00, five hours before the time that the start picker will hold; the next sale, at
    // 23:59:59, is far later than the 9:00 of the end picker. Comparing date and time instead of
    // days would lose both.
    venta(QDate(2026, 3, 1), QTime(8, 0), QStringLiteral("T"), "990002", 1, 30);
    venta(QDate(2026, 3, 15), QTime(23, 59, 59), QStringLiteral("T"), "990002", 1, 30);
    // One box of 12 for 180. With the fixture's 3 pieces for 45 in the same week, UNO must print
    // 15 pieces and $225.00.
    venta(QDate(2026, 3, 11), QTime(12, 0), QStringLiteral("T"), "990001", 1, 180, 12);
    // If the two documents of types C and D were counted, their 50 and 7 pieces would show in the
    // UNO row for the week of 09/03/2026, which must stay at 15.
    venta(QDate(2026, 3, 10), QTime(12, 0), QStringLiteral("C"), "990001", 50, 15);
    venta(QDate(2026, 3, 10), QTime(12, 0), QStringLiteral("D"), "990001", 7, 15);
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    ajusta(w, 7, false, QStringLiteral("PROVEEDOR D'ANGELO"), QString());
    // Set after ajusta, which puts its own times for the weekly choice.
    w.dtInicio->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(13, 0)));
    w.dtFin->setDateTime(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    bool mostrado = false;
    const QString t = imprime(w, &mostrado);
    QVERIFY2(mostrado, qPrintable(mensajes_.join(QLatin1Char('\n'))));
    // 1 March is a Sunday, so its sale belongs to the week that began on Monday 23 February,
    // before the range itself starts. The totals are 1 + 2 + 2 = 5 rows, 1 + 3 + 16 = 20 pieces
    // and 30 + 60 + 255 = $345.00.
    const QStringList esperado{"Semana del 23/02/2026", "990002 ARTICULO PRUEBA DOS 1 $30.00", "Artículos: 1 1 $30.00",
                               "Semana del 02/03/2026", "990002 ARTICULO PRUEBA DOS 1 $30.00",
                               "990001 ARTICULO PRUEBA UNO 2 $30.00", "Artículos: 2 3 $60.00",
                               "Semana del 09/03/2026", "990002 ARTICULO PRUEBA DOS 1 $30.00",
                               "990001 ARTICULO PRUEBA UNO 15 $225.00", "Artículos: 2 16 $255.00",
                               "Total de artículos: 5 20 $345.00"};
    qsizetype hallado = 0;
    for (const QString& e : esperado) {
      const qsizetype i = t.indexOf(e, hallado);
      QVERIFY2(i >= 0, qPrintable(e + QStringLiteral("\n---\n") + t.left(2500)));
      hallado = i + e.size();
    }
  }

  // The week's and the report's totals are the sums of the rows as printed: two articles sold
  // for 31.6635 each (33.33 less 5 %) print 31.66 each and 63.32 together; 1.2345 kg of each
  // at 10.00 print the quantity whole, and 2.469 together.
  void ventaSemanalTotalesDeRenglones_data() {
    // The values are picked so that the two ways of adding differ. Unrounded, the discount row
    // would total 63.327 and print $63.33 instead of $63.32; the weighed row would total 24.69
    // instead of 12.35 + 12.35 = $24.70.
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("descuento");
    QTest::addColumn<QStringList>("esperado");
    QTest::newRow("discount") << "1" << "33.33" << "5"
                              << QStringList{"990002 ARTICULO PRUEBA DOS 1 $31.66", "990001 ARTICULO PRUEBA UNO 1 $31.66",
                                             "Artículos: 2 2 $63.32", "Total de artículos: 2 2 $63.32"};
    QTest::newRow("weighed") << "1.2345" << "10" << "0"
                             << QStringList{"990002 ARTICULO PRUEBA DOS 1.2345 $12.35", "990001 ARTICULO PRUEBA UNO 1.2345 $12.35",
                                            "Artículos: 2 2.469 $24.70", "Total de artículos: 2 2.469 $24.70"};
  }
  void ventaSemanalTotalesDeRenglones() {
    QFETCH(QString, cantidad);
    QFETCH(QString, precio);
    QFETCH(QString, descuento);
    QFETCH(QStringList, esperado);
    for (const char* codigo : {"990001", "990002"}) {
      testenv::VentaFixture v;
      // A Tuesday in the week after the fixture's sales, so the totals hold just the two sales
      // written here.
      v.fecha = QDate(2026, 3, 17);
      // parse gives a result that must be dereferenced, so the texts in the table have to be valid
      // amounts.
      testenv::RenglonFixture r{QString::fromLatin1(codigo), *money::Currency::parse(cantidad)};
      r.precio = *money::Currency::parse(precio);
      v.renglones = {r};
      const int clave = testenv::EscribeVenta(conn(), v);
      // The discount is put on the line once the sale exists, as a percentage: 33.33 less 5 % is
      // 31.6635.
      db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET descuento = :d WHERE venta = :v"))
          .c(QStringLiteral("d"), *money::Currency::parse(descuento)).p(QStringLiteral("v"), clave).Ejecuta();
    }
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    ajusta(w, 7, false, QStringLiteral("PROVEEDOR D'ANGELO"), QString());
    // Monday to Sunday of a single week, so the subtotal of the week and the total of the report
    // must agree.
    w.dtInicio->setDateTime(QDateTime(QDate(2026, 3, 16), QTime(0, 0)));
    w.dtFin->setDateTime(QDateTime(QDate(2026, 3, 22), QTime(0, 0)));
    const QString t = imprime(w);
    // Each text is looked for in the whole report; the order is not checked here.
    for (const QString& e : esperado) QVERIFY2(t.contains(e), qPrintable(e + QStringLiteral("\n---\n") + t));
  }

  // Stock is shown to the four decimals it is stored with, so the totals are the sums of the
  // rows as printed: 1.2345 kg of UNO and of DOS print whole, and 2.469 together (0.469 with
  // the -2 of TRES in the same warehouse).
  void existenciasComoSeImprimen_data() {
    QTest::addColumn<int>("orden");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("total");
    QTest::newRow("category") << 0 << "PRUEBA CAT A" << "PRUEBA CAT B" << "Total de artículos: 2 2.469";
    QTest::newRow("code") << 1 << "990001" << "990002" << "Total de artículos: 2 2.469";
    // The amount also adds the printed rows: 24.69 for DOS, 12.35 for UNO and -10.00 for TRES make
    // $27.04.
    QTest::newRow("department") << 2 << "PRUEBAS" << "PRUEBAS" << "Total de artículos: 3 0.469 $27.04";
    // This list is not limited to the typed warehouse: TRES counts its 2 pieces over both
    // warehouses (-2 and 4), and with the 1.2345 of DOS the total is 3.2345.
    QTest::newRow("description") << 3 << "ARTICULO PRUEBA D" << "ARTICULO PRUEBA U" << "Total de artículos: 2 3.2345";
    QTest::newRow("location") << 5 << "BODEGA PRUEBA" << "" << "Total de artículos: 3 0.469";
  }
  void existenciasComoSeImprimen() {
    QFETCH(int, orden);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, total);
    // Only the stock in TIENDA is changed, and only for UNO and DOS; TRES keeps its -2 there.
    db::TSql(conn(), QStringLiteral("UPDATE almacen_existencia SET existencia = 1.2345 WHERE cvearticulo IN (:uno, :dos) "
                                    "AND cvealmacen = :t"))
        .p(QStringLiteral("uno"), fx_.uno).p(QStringLiteral("dos"), fx_.dos).p(QStringLiteral("t"), fx_.tienda).Ejecuta();
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    // All the choices in the table use Rango except the location, which has a single list and no
    // range.
    ajusta(w, orden, orden != 5, desde, hasta);
    w.cmbAlmacenes->setEditText(QStringLiteral("TIENDA"));
    const QString t = imprime(w);
    // The range by description covers DOS but not UNO, so one row with this stock is enough there;
    // the other choices must print both.
    QVERIFY2(t.count(QStringLiteral(" 1.2345")) >= (orden == 3 ? 1 : 2), qPrintable(t));
    // 1.235 is what 1.2345 becomes when cut to three decimals by rounding.
    QVERIFY2(!t.contains(QStringLiteral("1.235")), qPrintable(t));
    QVERIFY2(t.contains(total), qPrintable(total + QStringLiteral("\n---\n") + t));
  }

  // "Todo" is every article: also one whose category, department or description sorts
  // outside "0" to "ZZZZZZZZZZZZZ" (an accented first letter, a bracket); a range keeps its
  // bounds.
  void todoSinLimites_data() {
    QTest::addColumn<int>("orden");
    QTest::addColumn<bool>("rango");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<bool>("listado");   // the article is in the report
    QTest::newRow("category, all") << 0 << false << "" << "" << true;
    QTest::newRow("category, range") << 0 << true << "PRUEBA CAT A" << "PRUEBA CAT C" << false;
    QTest::newRow("department, all") << 2 << false << "" << "" << true;
    QTest::newRow("description, all") << 3 << false << "" << "" << true;
    // The description begins with Ñ, which falls outside "A" to "Z" in the order that the report
    // compares by, even though the alphabet puts it between them.
    QTest::newRow("description, range") << 3 << true << "A" << "Z" << false;
  }
  void todoSinLimites() {
    QFETCH(int, orden);
    QFETCH(bool, rango);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(bool, listado);
    // The category and the department come first because the article's row needs the ids that
    // RETURNING gives back. They are read from field 0 once each statement has run.
    db::TSql cat(conn(), QStringLiteral("INSERT INTO categorias (nombre, tipo) VALUES ('ÚTILES PRUEBA', 'A') RETURNING clave"));
    cat.Ejecuta();
    db::TSql dep(conn(), QStringLiteral("INSERT INTO departamentos (nombre) VALUES ('(SIN DEPARTAMENTO)') RETURNING clave"));
    dep.Ejecuta();
    db::TSql art(conn(), QStringLiteral("INSERT INTO articulos (desc_corta, desc_larga, precio1, ult_costo, existencia, "
                                        "categoria, departamento, tipo, estatus) VALUES ('ÑANDU DE PELUCHE', "
                                        "'ÑANDU DE PELUCHE', 90, 50, 0, :cat, :dep, 3, 'A') RETURNING clave"));
    art.p(QStringLiteral("cat"), cat.q.Fields(0).AsInteger()).p(QStringLiteral("dep"), dep.q.Fields(0).AsInteger()).Ejecuta();
    // The code and the stock row complete the article: the final check looks for "990010" next to
    // the description, and the department list goes by the stock in TIENDA.
    db::TSql(conn(), QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, '990010', 'P')"))
        .p(QStringLiteral("a"), art.q.Fields(0).AsInteger()).Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia) VALUES (:t, :a, 3)"))
        .p(QStringLiteral("t"), fx_.tienda).p(QStringLiteral("a"), art.q.Fields(0).AsInteger()).Ejecuta();
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    ajusta(w, orden, rango, desde, hasta);
    w.cmbAlmacenes->setEditText(QStringLiteral("TIENDA"));
    bool mostrado = false;
    const QString t = imprime(w, &mostrado);
    QVERIFY2(mostrado, qPrintable(mensajes_.join(QLatin1Char('\n'))));
    // The fixture's articles must be there in every case, so a missing ÑANDU cannot be the result
    // of an empty report.
    QVERIFY2(t.contains(QStringLiteral("ARTICULO PRUEBA")), qPrintable(t.left(2500)));
    // Covers both outcomes: present where listado is true, absent where it is false.
    QVERIFY2(t.contains(QStringLiteral("990010 ÑANDU DE PELUCHE")) == listado, qPrintable(t));
  }

  // An expense item (type 4, an expense category, bought from the supplier) is no article: no
  // article list and no stock list names it, whatever the filter, also when a purchase of it
  // left it a stock row (3 in TIENDA, at BODEGA PRUEBA).
  void sinGastos_data() {
    QTest::addColumn<int>("orden");
    QTest::addColumn<QString>("desde");   // supplier, or the condition's index
    QTest::addColumn<QString>("presente");   // an article the list does show
    QTest::newRow("category, all") << 0 << "" << "ARTICULO PRUEBA UNO";
    QTest::newRow("code, all") << 1 << "" << "ARTICULO PRUEBA UNO";
    QTest::newRow("description, all") << 3 << "" << "ARTICULO PRUEBA UNO";
    QTest::newRow("supplier") << 4 << "PROVEEDOR D'ANGELO" << "ARTICULO PRUEBA UNO";
    QTest::newRow("stock <= 0") << 6 << "0" << "ARTICULO PRUEBA DOS";
    QTest::newRow("stock < 5") << 6 << "2" << "ARTICULO PRUEBA DOS";
    QTest::newRow("location") << 5 << "BODEGA PRUEBA" << "ARTICULO PRUEBA UNO";
  }
  void sinGastos() {
    QFETCH(int, orden);
    QFETCH(QString, desde);
    QFETCH(QString, presente);
    db::TSql cat(conn(), QStringLiteral("INSERT INTO categorias (nombre, tipo) VALUES ('GASTOS PRUEBA', 'G') RETURNING clave"));
    cat.Ejecuta();
    // Without a department, and with type 4, which is what must keep it off the lists; the rest of
    // the row looks like an article in active use.
    db::TSql gasto(conn(), QStringLiteral("INSERT INTO articulos (desc_corta, desc_larga, precio1, ult_costo, existencia, "
                                          "categoria, departamento, tipo, estatus) VALUES ('PAPELERIA OFICINA', "
                                          "'PAPELERIA OFICINA', 0, 12, 0, :cat, NULL, 4, 'A') RETURNING clave"));
    gasto.p(QStringLiteral("cat"), cat.q.Fields(0).AsInteger()).Ejecuta();
    const int clave = gasto.q.Fields(0).AsInteger();
    db::TSql(conn(), QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, '990009', 'P')"))
        .p(QStringLiteral("a"), clave).Ejecuta();
    // Links the expense to the supplier whose list is printed, so the supplier report would
    // otherwise have a reason to name it.
    db::TSql(conn(), QStringLiteral("INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES (:a, :p, 12)"))
        .p(QStringLiteral("a"), clave).p(QStringLiteral("p"), fx_.proveedor).Ejecuta();
    // The location's id is looked up by name within the INSERT; with no location of that name, no
    // row would be written at all. The 3 pieces are fewer than 5, so the expense meets the
    // condition of the stock < 5 list too.
    db::TSql(conn(), QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia) "
                                    "SELECT :al, :a, clave, 3 FROM ubicaciones WHERE nombre = 'BODEGA PRUEBA'"))
        .p(QStringLiteral("al"), fx_.tienda).p(QStringLiteral("a"), clave).Ejecuta();
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    ajusta(w, orden, false, desde, QString());
    w.cmbAlmacenes->setEditText(QStringLiteral("TIENDA"));
    bool mostrado = false;
    const QString t = imprime(w, &mostrado);
    QVERIFY2(mostrado, qPrintable(mensajes_.join(QLatin1Char('\n'))));
    // Proves that the list has content before the absence of the expense is taken as a result.
    QVERIFY2(t.contains(presente), qPrintable(t.left(2500)));
    // Both the description and the code are searched, as a row could show through either of them.
    QVERIFY2(!t.contains(QStringLiteral("PAPELERIA OFICINA")) && !t.contains(QStringLiteral("990009")), qPrintable(t));
  }

  // A supplier without articles: a message instead of an empty page.
  void sinInformacion() {
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    ajusta(w, 4, false, QStringLiteral("PROVEEDOR SIN ARTICULOS"), QString());
    bool mostrado = true;
    imprime(w, &mostrado);
    QVERIFY(!mostrado);
    // The dialog's title comes before the colon, so the comparison fixes the title as well as the
    // text, and that there is just one message.
    QCOMPARE(mensajes_, QStringList{QStringLiteral("Reportes: No hay información para el reporte solicitado.")});
  }

  // With no file named for the choice, the report stops with a message and the window stays open.
  // The message puts the name in the middle of the sentence, hence the two blanks where nothing is
  // written.
  void llaveVacia() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("ArticulosCodigo"), QString());
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    ajusta(w, 1, false, QString(), QString());
    bool mostrado = true;
    imprime(w, &mostrado);
    QVERIFY(!mostrado);
    QCOMPARE(mensajes_, QStringList{QStringLiteral("Error: El archivo  no existe")});
    QVERIFY(w.isVisible());
  }

  // A stock-condition file that is not there: the shared patch's message.
  void sinArchivoExistencia() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("ArticulosExistencia"), QStringLiteral("C:\\Plantillas\\Otra"));
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    ajusta(w, 6, false, QStringLiteral("1"), QString());
    // The folder in the setting is dropped and the condition is added to what remains: "Otra" and
    // index 1 give OtraMayorQueCero.fr3.
    QCOMPARE(w.Reporte().Archivo, QStringLiteral("OtraMayorQueCero.fr3"));
    bool mostrado = true;
    imprime(w, &mostrado);
    QVERIFY(!mostrado);
    QCOMPARE(mensajes_, QStringList{QStringLiteral("Error de archivo: No se encontró el archivo de reporte especificado.")});
  }

  // The name is built from the last part of the setting plus an ending by condition: 0 gives
  // MenorQueCero, 1 MayorQueCero and 2 MenorQue5, followed by ".fr3". An empty setting leaves the
  // ending alone, the names that variables() expects.
  void archivoExistencia_data() {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("condicion");
    QTest::addColumn<QString>("archivo");
    QTest::newRow("name") << "Existencia" << 1 << "ExistenciaMayorQueCero.fr3";
    QTest::newRow("folder dropped") << "C:\\Plantillas\\Existencia" << 0 << "ExistenciaMenorQueCero.fr3";
    QTest::newRow("empty") << "" << 2 << "MenorQue5.fr3";
  }
  void archivoExistencia() {
    QFETCH(QString, valor);
    QFETCH(int, condicion);
    QFETCH(QString, archivo);
    QCOMPARE(TfrmReportesArticulos::ArchivoExistencia(valor, condicion), archivo);
  }

  // Rango with an empty input of the pair stops with a message; Todo passes with the same lists.
  void rangoInvalido_data() {
    QTest::addColumn<int>("orden");
    QTest::newRow("category") << 0;
    QTest::newRow("code") << 1;
    QTest::newRow("department") << 2;
    QTest::newRow("description") << 3;
  }
  void rangoInvalido() {
    QFETCH(int, orden);
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    // With empty arguments both edits are cleared, but the lists stay on their first entries, a
    // valid pair; that is why the next lines unselect the end list for categories and departments.
    ajusta(w, orden, true, QString(), QString());
    if (orden == 0) w.cmbCategFin->setCurrentIndex(-1);
    if (orden == 2) w.cmbDeptoFin->setCurrentIndex(-1);
    // Fills one side only: the code case shows that a single empty input is enough to stop the
    // report, while the description case has both empty.
    if (orden == 1) escribe(w.txtCodigoIni, QStringLiteral("990001"));
    bool mostrado = true;
    imprime(w, &mostrado);
    QVERIFY(!mostrado);
    QCOMPARE(mensajes_, QStringList{QStringLiteral("Error: Introduce un rango válido")});
    DialogTester::clear();
    w.rdoTodo->click();
    imprime(w, &mostrado);
    QVERIFY(mostrado);
  }

  // Which filter each choice shows.
  void disposicion_data() {
    // Supplier and weekly sales share a panel and a label and differ in the group below: the first
    // shows the warehouse, the second the dates. The stock condition keeps the radios although it
    // has no Desde and Hasta.
    QTest::addColumn<int>("orden");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("etiqueta");   // lblUbicacion's text, "-" hidden
    QTest::addColumn<bool>("radios");
    QTest::addColumn<bool>("desdeHasta");
    QTest::addColumn<bool>("almacen");
    QTest::addColumn<bool>("fechas");
    QTest::newRow("category") << 0 << "pnlCateg" << "-" << true << true << true << false;
    QTest::newRow("code") << 1 << "pnlCodigo" << "-" << true << true << true << false;
    QTest::newRow("department") << 2 << "pnlDepto" << "-" << true << true << true << false;
    QTest::newRow("description") << 3 << "pnlDescrip" << "-" << true << true << true << false;
    QTest::newRow("supplier") << 4 << "pnlProveedor" << "Proveedor:" << false << false << true << false;
    QTest::newRow("location") << 5 << "pnlUbicacion" << "Ubicación:" << false << false << true << false;
    QTest::newRow("condition") << 6 << "pnlCondicion" << "Existencia:" << true << false << true << false;
    QTest::newRow("weekly") << 7 << "pnlProveedor" << "Proveedor:" << false << false << false << true;
  }
  void disposicion() {
    QFETCH(int, orden);
    QFETCH(QString, panel);
    QFETCH(QString, etiqueta);
    QFETCH(bool, radios);
    QFETCH(bool, desdeHasta);
    QFETCH(bool, almacen);
    QFETCH(bool, fechas);
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    // A window with no choice remembered opens with none selected, so the click that follows is a
    // real change.
    QCOMPARE(w.ItemIndex(), -1);
    w.rgpOrden->button(orden)->click();
    // The panels are found by object name, and a renamed one would give a null pointer here. All
    // seven are checked, so exactly the expected one may be visible.
    for (const char* p : {"pnlCateg", "pnlCodigo", "pnlDepto", "pnlDescrip", "pnlProveedor", "pnlUbicacion", "pnlCondicion"})
      QCOMPARE(w.findChild<QWidget*>(QLatin1String(p))->isVisible(), panel == QLatin1String(p));
    QCOMPARE(w.lblUbicacion->isVisible(), etiqueta != QLatin1String("-"));
    if (etiqueta != QLatin1String("-")) QCOMPARE(w.lblUbicacion->text(), etiqueta);
    QCOMPARE(w.rdoTodo->isVisible(), radios);
    QCOMPARE(w.rdoRango->isVisible(), radios);
    QCOMPARE(w.lblDesde->isVisible(), desdeHasta);
    QCOMPARE(w.lblHasta->isVisible(), desdeHasta);
    QCOMPARE(w.grpAlmacen->isVisible(), almacen);
    QCOMPARE(w.grpFechas->isVisible(), fechas);
  }

  void rangoHabilita() {
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    const QList<QWidget*> entradas{w.txtCodigoIni, w.txtCodigoFin, w.cmbCategIni, w.cmbCategFin, w.cmbDeptoIni,
                                   w.cmbDeptoFin, w.txtDescripIni, w.txtDescripFin, w.lblDesde, w.lblHasta};
    QVERIFY(w.rdoTodo->isChecked());
    for (QWidget* e : entradas) QVERIFY(!e->isEnabled());
    w.rdoRango->click();
    for (QWidget* e : entradas) QVERIFY(e->isEnabled());
    w.rdoTodo->click();
    for (QWidget* e : entradas) QVERIFY(!e->isEnabled());
  }

  // Picking an end department before the start moves the end to the start.
  void parDepartamentos() {
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    ajusta(w, 2, true, QStringLiteral("PRUEBAS"), QString());
    // BEBIDAS sorts before PRUEBAS, the start, so the end must jump back to PRUEBAS.
    elige(w.cmbDeptoFin, QStringLiteral("BEBIDAS"));
    QCOMPARE(w.cmbDeptoFin->currentText(), QStringLiteral("PRUEBAS"));
    // Moving the start to an earlier department keeps the pair in order, so the end stays where it
    // was.
    elige(w.cmbDeptoIni, QStringLiteral("ABARROTES"));
    QCOMPARE(w.cmbDeptoFin->currentText(), QStringLiteral("PRUEBAS"));
    // The category pair has no such rule.
    w.rgpOrden->button(0)->click();
    elige(w.cmbCategIni, QStringLiteral("PRUEBA CAT B"));
    // The end now precedes the start and is left as picked.
    elige(w.cmbCategFin, QStringLiteral("PRUEBA CAT A"));
    QCOMPARE(w.cmbCategFin->currentText(), QStringLiteral("PRUEBA CAT A"));
  }

  // Lists filled on show, first entries chosen, the work warehouse found in any letter case.
  void listas_data() {
    QTest::addColumn<QString>("trabajo");
    QTest::addColumn<QString>("elegido");
    QTest::newRow("same case") << "TIENDA" << "TIENDA";
    QTest::newRow("other case") << "bodega norte" << "BODEGA NORTE";
    QTest::newRow("no such warehouse") << "MATRIZ" << "";
  }
  void listas() {
    QFETCH(QString, trabajo);
    QFETCH(QString, elegido);
    // Written before the window is shown, as the lists are filled and the warehouse is looked up
    // at that moment.
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Almacen"), trabajo);
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    // The setting is kept as it was written, while the list shows the name in the letter case of
    // the table.
    QCOMPARE(w.sAlmacenTrabajo, trabajo);
    QCOMPARE(w.cmbAlmacenes->currentText(), elegido);
    QCOMPARE(w.cmbCategIni->currentIndex(), 0);
    QCOMPARE(w.cmbDeptoIni->currentText(), QStringLiteral("ABARROTES"));
    QCOMPARE(w.cmbProveedor->currentIndex(), 0);
    QCOMPARE(w.cmbUbicacion->currentIndex(), 0);
    QVERIFY(w.cmbProveedor->findText(QStringLiteral("PROVEEDOR D'ANGELO")) >= 0);
    // Found at the last position, which shows that the categories are sorted by name.
    QCOMPARE(w.cmbCategIni->findText(QStringLiteral("PRUEBA CAT C")), w.cmbCategIni->count() - 1);
    w.rgpOrden->button(2)->click();
    // For departments the warehouse is the last variable handed over. A warehouse that was not
    // found gives 0, the value with which the report covers all of them.
    const int almacen = w.Reporte().Variables.back().Valor.toInt();
    QCOMPARE(almacen, elegido.isEmpty() ? 0 : elegido == QLatin1String("TIENDA") ? fx_.tienda : fx_.norte);
    const QDate hoy = QDate::currentDate();
    // Today is read after the window opened, so if midnight passes between the two, the picker
    // rightly holds yesterday.
    QVERIFY(w.dtInicio->date() == hoy || w.dtInicio->date() == hoy.addDays(-1));
  }

  // Reportes > Artículos opens the window; its permission bit follows Compras and Ventas.
  void menu() {
    Modulos::TRegistro registro;
    Registro::RegistraModulos(registro);
    QVERIFY(registro.Contiene(ReportesArticulos::kAccionMenu));
    // The group is taken by position and its name checked next, so a group inserted before it
    // fails there rather than in a puzzling way later.
    const MenuPermisos::TGrupoMenu& reportes = MenuPermisos::GruposMenu()[2];
    QCOMPARE(reportes.Nombre, QStringLiteral("mnuReportes"));
    QCOMPARE(reportes.Opciones.at(2).Nombre, ReportesArticulos::kAccionMenu);
    // The option is the third in its group and its value is a bit: 1, 2, 4.
    QCOMPARE(reportes.Opciones.at(2).Valor, 4);
  }

  // Position and choice kept in [RepArticulos]; none chosen is stored as -1.
  void memoria() {
    {
      // The inner block ends the first window before the second is made, so the second can only
      // know the choice and the position through config.ini.
      TfrmReportesArticulos w;
      testenv::muestra(&w);
      w.move(120, 90);
      w.rgpOrden->button(3)->click();
      testenv::clic(w.btnCancelar);
    }
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    const QString s = ReportesArticulos::kSeccion;
    QCOMPARE(ini.ReadString(s, QStringLiteral("Tipo"), QString()), QStringLiteral("3"));
    // The position is read back from the file and not assumed to be 120, 90, because the window
    // system may place the window elsewhere.
    const int x = ini.ReadString(s, QStringLiteral("Posx"), QString()).toInt();
    const int y = ini.ReadString(s, QStringLiteral("Posy"), QString()).toInt();
    TfrmReportesArticulos w;
    // Choice and position are already restored by the constructor, before the window is shown. The
    // panel is checked only after showing, since a child of a hidden window does not count as
    // visible.
    QCOMPARE(w.ItemIndex(), 3);
    QCOMPARE(w.pos(), QPoint(x, y));
    testenv::muestra(&w);
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("pnlDescrip"))->isVisible());
  }

  // A config.ini that cannot be written (a folder in its place) keeps no memory but lets the
  // window close with Escape, with a report chosen or none; with none the error left the close.
  void cierraSinConfiguracion_data() {
    QTest::addColumn<int>("orden");
    QTest::newRow("none chosen") << -1;
    QTest::newRow("description") << 3;
  }
  void cierraSinConfiguracion() {
    QFETCH(int, orden);
    TfrmReportesArticulos w;
    testenv::muestra(&w);
    // Sets the choice directly, because -1, none chosen, has no button to click.
    w.SetItemIndex(orden);
    QCOMPARE(w.ItemIndex(), orden);
    // Made once the window is open, so opening reads a normal configuration and only what follows
    // meets the folder. It lasts until the end of the test and therefore covers the close.
    testenv::ConfigSinEscritura sinEscritura;
    QVERIFY(sinEscritura.Ok());
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
  }
};

// The class is declared in a .cpp, so the .moc produced from it has to be included after the class
// for its slots and signals to link.
TOLVAR_TEST_MAIN(TestReportesArticulos)
#include "tst_ReportesArticulos.moc"
