// The inventory report procedures: the physical-count lists and values and the warehouse
// totals, read back from the preview's PDF; the field names without a template, the count key
// that is no number, and the entries that print nothing.
#include "support/VistaReporte.h"
#include "support/PlantillasPrueba.h"
#include "support/ReportesArticulosFixture.h"
#include "support/Ventanas.h"
#include "support/VentasFixture.h"

#include "cash_reports/reports/Reportesvarios.h"
#include "cash_reports/Functions.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/PdfTools.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

using Reportesvarios::TfrmReportesVarios;
using ui::DialogTester;

namespace {

// The PDF's text as laid out, one printed line per line, blanks collapsed.
QString Renglones(const QString& pdf) {
  // PdfText gives the laid-out text with its padding. Simplifying each line and dropping blank
  // ones lets the expected strings below be written with single spaces between columns, whatever
  // the column widths.
  QStringList r;
  for (const QString& l : fakes::PdfText(pdf, true).split(QLatin1Char('\n'))) {
    const QString s = l.simplified();
    if (!s.isEmpty()) r << s;
  }
  return r.join(QLatin1Char('\n'));
}

} // namespace

// Each test runs on a demo folder that init opens and cleanup closes. Within it are three counts:
// one open, one with result rows and one without lines. A test hands a report call to the imprime
// helper, which gives the call a new form, returns the printed text and leaves the messages in
// mensajes_. Expected figures are worked out from the quantities init writes and the costs of the
// three fixture articles, so a change to either means recalculating the data tables.
class TestReportesvarios : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // This folder becomes TMPDIR, so cleanup can expect it to hold no leftover copies. The PDFs go
  // to a folder of their own and do not mix with what is counted.
  QTemporaryDir tmp_;
  QTemporaryDir pdfs_;
  // Holds the keys of the articles uno, dos and tres and of the warehouses tienda and norte. They
  // are valid only after Escribe has run on the database now open.
  testenv::ReportesArticulosFixture fx_;
  QStringList mensajes_;   // the messages of the last procedure run
  int abierto_ = 0;    // a count still open: its lines in inventariobackup
  int aplicado_ = 0;   // an applied count: its lines in inventdet
  int vacio_ = 0;      // a count without lines

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  // Writes the header of a count and returns its key. The fixed date is the one the report prints
  // as 10/03/2026. The header is stored with aplicado 'N' for all counts, the applied one too:
  // what sets that one apart is its lines in inventdet.
  int conteo(const QString& descrip, int almacen) {
    db::TSql s(conn(), QStringLiteral("INSERT INTO inventario (fecha, aplicado, almacen, descrip) "
                                      "VALUES ('2026-03-10', 'N', :a, :d) RETURNING clave"));
    // The key comes back through RETURNING, so the same statement object must stay alive until the
    // field has been read.
    s.p(QStringLiteral("a"), almacen).p(QStringLiteral("d"), descrip).Ejecuta();
    return s.q.FieldByName(QStringLiteral("clave")).AsInteger();
  }
  // The table name goes into the SQL text because a name cannot be bound as a parameter; the
  // values are bound. Quantities are whole numbers here, and cantidadesComoSeImprimen puts in its
  // fractions with an UPDATE afterwards.
  void linea(const char* tabla, int inventario, int articulo, int existencia, int cantidad, int orden) {
    db::TSql(conn(), QStringLiteral("INSERT INTO %1 (inventario, existencia, articulo, cantidad, orden) "
                                    "VALUES (:i, :e, :a, :c, :o)").arg(QLatin1String(tabla)))
        .p(QStringLiteral("i"), inventario).p(QStringLiteral("e"), existencia).p(QStringLiteral("a"), articulo)
        .p(QStringLiteral("c"), cantidad).p(QStringLiteral("o"), orden).Ejecuta();
  }

  // Runs a procedure; the preview, when one shows, is written to a PDF and its text returned.
  QString imprime(const std::function<void(TfrmReportesVarios&)>& procedimiento, bool* mostrado = nullptr) {
    // Each call reuses this path. The file is read only when a preview was shown in this call, so
    // the text of an earlier report cannot be returned by mistake.
    const QString pdf = pdfs_.filePath(QStringLiteral("reporte.pdf"));
    // The form lives only inside the callback, so each run starts from a new one and nothing
    // carries over between two reports.
    const bool visto = testenv::VistaAPdf([&] {
      TfrmReportesVarios frm;
      procedimiento(frm);
    }, pdf);
    mensajes_.clear();
    // The preview leaves a text of its own among the recorded ones. With it filtered out, an empty
    // mensajes_ means that the procedure itself said nothing.
    for (const QString& m : testenv::textos())
      if (!m.startsWith(QLatin1String("Vista previa"))) mensajes_ << m;
    // The messages must be copied before this, because clearing drops the records they are read
    // from.
    if (!visto) DialogTester::clear();
    if (mostrado) *mostrado = visto;
    // Without a preview the result is an empty string, so a caller that must tell that apart from
    // an unexpected text passes mostrado.
    return visto ? Renglones(pdf) : QString();
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    QVERIFY(pdfs_.isValid());
    // Has to be set before the first report runs, so that temporary files land in the folder of
    // this process.
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    Functions::Inicializa();   // the functions the templates call, as the program registers them
  }
  void cleanupTestCase() { Functions::Finaliza(); }
  void init() {
    testenv::AbreDemo(folder_);
    // The report tests need each key of [Reportes] to name its own template, for instance
    // InvConteoCodigo to hold InvConteoCodigo.fr3. Checking it here makes a wrong configuration
    // fail at once and not as a puzzling missing report.
    for (const char* llave : {"InvConteoCodigo", "InvConteoDescripcion", "InvConteoExistencias", "InvValorCodigo",
                              "InvValorDescripcion", "InvValorTotalCodigo", "InvValorTotalDescripcion"})
      QCOMPARE(ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(QStringLiteral("Reportes"), QLatin1String(llave), QString()),
               QLatin1String(llave) + QStringLiteral(".fr3"));
    // Clears the keys of the previous test's database before new rows are written and new keys
    // taken.
    fx_ = {};
    fx_.Escribe(conn());
    // Open count: UNO counted 4 + 2 against 7 in stock, DOS 2 against 0.
    abierto_ = conteo(QStringLiteral("CONTEO DE PRUEBA"), fx_.tienda);
    // UNO stands on two lines, orden 1 and 3, each with the stock of 7. The report has to join
    // them into one row: the counted amounts add up to 4 + 2 = 6 while the stock stays 7 and not
    // 14, which gives a difference of -1.
    linea("inventariobackup", abierto_, fx_.uno, 7, 4, 1);
    linea("inventariobackup", abierto_, fx_.dos, 0, 2, 2);
    linea("inventariobackup", abierto_, fx_.uno, 7, 2, 3);
    // Applied count: its result rows win over lines left behind.
    aplicado_ = conteo(QStringLiteral("CONTEO APLICADO"), fx_.norte);
    linea("inventdet", aplicado_, fx_.tres, 4, 3, 1);
    // This line of 50 must never reach the paper: the row "applied count" requires PRUEBA UNO to
    // be absent.
    linea("inventariobackup", aplicado_, fx_.uno, 7, 50, 1);
    vacio_ = conteo(QStringLiteral("CONTEO VACIO"), fx_.tienda);
  }
  // Runs after each test, also after those that end in a message: no temporary copy, no scratch
  // file and no unanswered dialog may remain. The checks come before the demo folder is closed.
  void cleanup() {
    QCOMPARE(testenv::CopiasTemporales(), 0);
    QVERIFY(!QFile::exists(rezFunc::DirectorioTemporal() + QStringLiteral("VEDE2Z8.tmp")));
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // Feeds the slot imprime() without arguments. The helper of the same name takes arguments and
  // stands outside the slots, so Qt Test does not run it as a test. The %1 in the expected texts
  // becomes the key of the count when the test runs, and the order of the texts matters because
  // the search only moves forward.
  void imprime_data() {
    QTest::addColumn<QString>("procedimiento");   // conteo, valor, total
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("conteo");          // abierto, aplicado; for total: tienda, norte
    QTest::addColumn<QStringList>("esperado");
    QTest::addColumn<QStringList>("ausente");
    // The last row adds the columns: stock 7 + 0 = 7, counted 6 + 2 = 8 and difference -1 + 2 = 1,
    // after the number of articles, 2.
    QTest::newRow("count by code")
        << "conteo" << "codigo" << "abierto"
        << QStringList{"ABARROTES LA ESPERANZA", "CONTEO FÍSICO", "Conteo %1: CONTEO DE PRUEBA",
                       "Almacén: TIENDA Fecha: 10/03/2026", "Código Descripción Existencia Contado Diferencia",
                       "990001 ARTICULO PRUEBA UNO 7 6 -1", "990002 ARTICULO PRUEBA DOS 0 2 2",
                       "Total de artículos: 2 7 8 1", "Página 1 de 1"}
        << QStringList{"TRES"};
    // Sorted by description, DOS comes before UNO, the reverse of the order by code.
    QTest::newRow("count by description")
        << "conteo" << "desc_larga" << "abierto"
        << QStringList{"990002 ARTICULO PRUEBA DOS 0 2 2", "990001 ARTICULO PRUEBA UNO 7 6 -1"} << QStringList{};
    // With the field Existencias the same procedure prints a sheet to be filled in by hand: the
    // stock is shown, the counted amount is a blank rule and there is no Contado column.
    QTest::newRow("counting sheet")
        << "conteo" << "Existencias" << "abierto"
        << QStringList{"HOJA DE CONTEO", "Código Descripción Existencia Conteo",
                       "990002 ARTICULO PRUEBA DOS 0 ________________", "990001 ARTICULO PRUEBA UNO 7 ________________",
                       "Total de artículos: 2 7"}
        << QStringList{"Contado"};
    QTest::newRow("applied count")
        << "conteo" << "codigo" << "aplicado"
        << QStringList{"Conteo %1: CONTEO APLICADO", "Almacén: BODEGA NORTE", "990003 ARTICULO PRUEBA TRES 4 3 -1",
                       "Total de artículos: 1 4 3 -1"}
        << QStringList{"PRUEBA UNO"};
    // Value is counted quantity times cost: UNO 6 x 10.00 = 60.00 and DOS 2 x 20.00 = 40.00,
    // together 100.00. The last column is the difference times cost: -1 x 10.00 and 2 x 20.00,
    // together 30.00.
    QTest::newRow("count value by code")
        << "valor" << "codigo" << "abierto"
        << QStringList{"VALOR DEL CONTEO", "Conteo %1: CONTEO DE PRUEBA",
                       "990001 ARTICULO PRUEBA UNO 6 $10.00 $60.00 -$10.00", "990002 ARTICULO PRUEBA DOS 2 $20.00 $40.00 $40.00",
                       "Total de artículos: 2 8 $100.00 $30.00"}
        << QStringList{};
    QTest::newRow("count value by description")
        << "valor" << "desc_larga" << "abierto"
        << QStringList{"990002 ARTICULO PRUEBA DOS 2 $20.00 $40.00 $40.00", "990001 ARTICULO PRUEBA UNO 6"} << QStringList{};
    QTest::newRow("warehouse total by code")
        << "total" << "codigo" << "norte"
        << QStringList{"VALOR DEL INVENTARIO", "Almacén: BODEGA NORTE", "990003 ARTICULO PRUEBA TRES 4 $5.00 $20.00",
                       "Artículos: 1 Valor total: $20.00"}
        << QStringList{"PRUEBA UNO"};
    // Articles with zero or negative stock are listed too: DOS at 0 is worth 0.00, and TRES at -2
    // x 5.00 is worth -10.00.
    QTest::newRow("warehouse total by description")
        << "total" << "desc_larga" << "tienda"
        << QStringList{"Almacén: TIENDA", "990002 ARTICULO PRUEBA DOS 0 $20.00 $0.00", "990003 ARTICULO PRUEBA TRES -2 $5.00 -$10.00",
                       "990001 ARTICULO PRUEBA UNO 7 $10.00 $70.00"}
        << QStringList{};
  }
  void imprime() {
    QFETCH(QString, procedimiento);
    QFETCH(QString, campo);
    QFETCH(QString, conteo);
    QFETCH(QStringList, esperado);
    QFETCH(QStringList, ausente);
    // For the warehouse total the key is that of a warehouse and not of a count. Any word other
    // than the three tested here falls through to TIENDA.
    const int clave = conteo == QLatin1String("abierto")   ? abierto_
                      : conteo == QLatin1String("aplicado") ? aplicado_
                      : conteo == QLatin1String("norte")    ? fx_.norte
                                                            : fx_.tienda;
    bool mostrado = false;
    const QString t = imprime(
        [&](TfrmReportesVarios& frm) {
          // The same ORDER BY 1 goes in for every field, yet the rows are expected by code for
          // codigo and by description for desc_larga. The printed order must therefore follow
          // campo.
          if (procedimiento == QLatin1String("conteo")) frm.ImprimeConteo(QString::number(clave), campo, QStringLiteral("ORDER BY 1"));
          else if (procedimiento == QLatin1String("valor")) frm.ImprimeValorInvent(QString::number(clave), campo, QString());
          else frm.ImprimeValorInventarioTotal(campo, clave);
        },
        &mostrado);
    QVERIFY2(mostrado, qPrintable(mensajes_.join(QLatin1Char('\n'))));
    // Each search starts where the last match ended. This checks the order of the rows as well as
    // their presence, and one printed line cannot satisfy two expected texts.
    qsizetype hallado = 0;
    for (const QString& e : esperado) {
      const QString buscado = QString(e).replace(QStringLiteral("%1"), QString::number(clave));
      const qsizetype i = t.indexOf(buscado, hallado);
      QVERIFY2(i >= 0, qPrintable(buscado + QStringLiteral("\n---\n") + t.left(2500)));
      hallado = i + buscado.size();
    }
    for (const QString& a : ausente) QVERIFY2(!t.contains(a), qPrintable(a));
    QVERIFY2(mensajes_.isEmpty(), qPrintable(mensajes_.join(QLatin1Char('\n'))));
  }

  // The totals are the sums of the rows as printed. At a cost of 1.0025 the count values
  // 6.015 and 2.005 print 6.02 and 2.01, and their total 8.03; the differences -1.0025 and
  // 2.005 print -1.00 and 2.01, and 1.01. At 1.0015, 7 and 3 in the second warehouse are worth
  // 7.0105 and 3.0045, printed 7.01 and 3.00, and with the 20.00 of TRES 30.01 together.
  void totalesComoSeImprimen_data() {
    // The costs are chosen so that rounding late would show. Unrounded, the count values add to
    // 8.02 and the differences to 1.0025, printed 1.00, where the rows give 8.03 and 1.01. The
    // warehouse adds to 30.015, which would print 30.02 and not 30.01.
    QTest::addColumn<QString>("procedimiento");
    QTest::addColumn<QString>("costo");
    QTest::addColumn<QStringList>("esperado");
    QTest::newRow("count value") << "valor" << "1.0025"
                                 << QStringList{"990001 ARTICULO PRUEBA UNO 6 $1.00 $6.02 -$1.00",
                                                "990002 ARTICULO PRUEBA DOS 2 $1.00 $2.01 $2.01",
                                                "Total de artículos: 2 8 $8.03 $1.01"};
    QTest::newRow("warehouse total") << "total" << "1.0015"
                                     << QStringList{"990002 ARTICULO PRUEBA DOS 3 $1.00 $3.00",
                                                    "990003 ARTICULO PRUEBA TRES 4 $5.00 $20.00",
                                                    "990001 ARTICULO PRUEBA UNO 7 $1.00 $7.01", "Artículos: 3 Valor total: $30.01"};
  }
  void totalesComoSeImprimen() {
    QFETCH(QString, procedimiento);
    QFETCH(QString, costo);
    QFETCH(QStringList, esperado);
    // Only UNO and DOS change cost. TRES keeps its 5.00, which the warehouse row relies on for its
    // 20.00.
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET ult_costo = :c WHERE clave IN (:uno, :dos)"))
        .c(QStringLiteral("c"), *money::Currency::parse(costo)).p(QStringLiteral("uno"), fx_.uno)
        .p(QStringLiteral("dos"), fx_.dos).Ejecuta();
    // Gives the second warehouse stock of UNO and DOS beside TRES. The count value does not depend
    // on these rows, since its quantities come from the lines of the count.
    for (const auto& [articulo, existencia] : {std::pair{fx_.uno, 7}, std::pair{fx_.dos, 3}})
      db::TSql(conn(), QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia) VALUES (:n, :a, :e)"))
          .p(QStringLiteral("n"), fx_.norte).p(QStringLiteral("a"), articulo).p(QStringLiteral("e"), existencia).Ejecuta();
    const QString t = imprime([&](TfrmReportesVarios& frm) {
      if (procedimiento == QLatin1String("valor")) frm.ImprimeValorInvent(QString::number(abierto_), QStringLiteral("desc_larga"), QString());
      else frm.ImprimeValorInventarioTotal(QStringLiteral("desc_larga"), fx_.norte);
    });
    for (const QString& e : esperado) QVERIFY2(t.contains(e), qPrintable(e + QStringLiteral("\n---\n") + t.left(2500)));
  }

  // Quantities are shown to the four decimals they are stored with, so their totals are the
  // sums of the rows as printed: UNO counted 4 + 2.2345 against 7, DOS 1.2345 against 0.5005.
  void cantidadesComoSeImprimen_data() {
    QTest::addColumn<QString>("procedimiento");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QStringList>("esperado");
    // The difference of DOS is 1.2345 - 0.5005 = 0.7340, printed without the trailing zero. The
    // totals follow the rows: 7 + 0.5005, 6.2345 + 1.2345 and -0.7655 + 0.734. The same list
    // serves both orders because this test looks for each text anywhere.
    const QStringList conteo{"990001 ARTICULO PRUEBA UNO 7 6.2345 -0.7655", "990002 ARTICULO PRUEBA DOS 0.5005 1.2345 0.734",
                             "Total de artículos: 2 7.5005 7.469 -0.0315"};
    QTest::newRow("count by code") << "conteo" << "codigo" << conteo;
    QTest::newRow("count by description") << "conteo" << "desc_larga" << conteo;
    QTest::newRow("counting sheet") << "conteo" << "Existencias"
                                    << QStringList{"990002 ARTICULO PRUEBA DOS 0.5005 ________________", "Total de artículos: 2 7.5005"};
    // Half a cent rounds away from zero: 6.2345 x 10.00 = 62.345 prints 62.35, and -7.655 prints
    // -7.66. The difference total is -7.66 + 14.68 = 7.02, where the unrounded sum 7.025 would
    // print 7.03.
    const QStringList valor{"990001 ARTICULO PRUEBA UNO 6.2345 $10.00 $62.35 -$7.66",
                            "990002 ARTICULO PRUEBA DOS 1.2345 $20.00 $24.69 $14.68", "Total de artículos: 2 7.469 $87.04 $7.02"};
    QTest::newRow("count value by code") << "valor" << "codigo" << valor;
    QTest::newRow("count value by description") << "valor" << "desc_larga" << valor;
  }
  void cantidadesComoSeImprimen() {
    QFETCH(QString, procedimiento);
    QFETCH(QString, campo);
    QFETCH(QStringList, esperado);
    db::TSql(conn(), QStringLiteral("UPDATE inventariobackup SET cantidad = IIF(orden = 2, 1.2345, 2.2345), "
                                    "existencia = IIF(orden = 2, 0.5005, existencia) WHERE inventario = :i AND orden IN (2, 3)"))
        .p(QStringLiteral("i"), abierto_).Ejecuta();
    const QString t = imprime([&](TfrmReportesVarios& frm) {
      if (procedimiento == QLatin1String("conteo")) frm.ImprimeConteo(QString::number(abierto_), campo, QStringLiteral("ORDER BY 1"));
      else frm.ImprimeValorInvent(QString::number(abierto_), campo, QString());
    });
    for (const QString& e : esperado) QVERIFY2(t.contains(e), qPrintable(e + QStringLiteral("\n---\n") + t.left(2500)));
  }

  // Field names without a template (matched exactly) end at the missing-template message.
  void sinLlave_data() {
    QTest::addColumn<QString>("procedimiento");
    QTest::addColumn<QString>("campo");
    QTest::newRow("department list") << "conteo" << "DEPARTAMENTO";
    QTest::newRow("supplier list") << "conteo" << "PROVEEDOR";
    QTest::newRow("category list") << "conteo" << "CATEGORIA";
    // Only the spelling Existencias selects the counting sheet, and only for the count list; as
    // the next row shows, the value report has no template for it.
    QTest::newRow("lower-case existencias") << "conteo" << "existencias";
    QTest::newRow("value of the counting sheet") << "valor" << "Existencias";
    QTest::newRow("total, upper case") << "total" << "CODIGO";
  }
  void sinLlave() {
    QFETCH(QString, procedimiento);
    QFETCH(QString, campo);
    // Starts as true so that the check below passes only if imprime has really set it to false.
    bool mostrado = true;
    imprime(
        [&](TfrmReportesVarios& frm) {
          if (procedimiento == QLatin1String("conteo")) frm.ImprimeConteo(QString::number(abierto_), campo, QString());
          else if (procedimiento == QLatin1String("valor")) frm.ImprimeValorInvent(QString::number(abierto_), campo, QString());
          else frm.ImprimeValorInventarioTotal(campo, fx_.tienda);
        },
        &mostrado);
    QVERIFY(!mostrado);
    // The two spaces are part of the expected text: the file name that belongs between them is
    // empty.
    QCOMPARE(mensajes_, QStringList{QStringLiteral("Error: El archivo  no existe")});
  }

  // A known field whose configuration key is blank ends at the same message as an unknown field.
  // init requires the key to be filled, so it has to be emptied here, after init.
  void llaveVacia() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("InvValorCodigo"), QString());
    bool mostrado = true;
    imprime([&](TfrmReportesVarios& frm) { frm.ImprimeValorInvent(QString::number(abierto_), QStringLiteral("codigo"), QString()); },
            &mostrado);
    QVERIFY(!mostrado);
    QCOMPARE(mensajes_, QStringList{QStringLiteral("Error: El archivo  no existe")});
  }

  // A count that exists but has no lines opens no preview; the user gets the message that there is
  // no information.
  void conteoSinLineas() {
    bool mostrado = true;
    imprime([&](TfrmReportesVarios& frm) { frm.ImprimeConteo(QString::number(vacio_), QStringLiteral("codigo"), QString()); },
            &mostrado);
    QVERIFY(!mostrado);
    QCOMPARE(mensajes_, QStringList{QStringLiteral("Reportes: No hay información para el reporte solicitado.")});
  }

  // A count key that is no number is an error for the caller; nothing is left behind.
  void claveNoNumero() {
    TfrmReportesVarios frm;
    // Called directly, the exception reaches the caller and no dialog is recorded.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, frm.ImprimeConteo(QStringLiteral("12a"), QStringLiteral("codigo"), QString()));
    QVERIFY(DialogTester::records().isEmpty());
    // The same kind of error inside ProtegeAccion does not escape: it becomes exactly one dialog
    // that names the rejected text.
    rezFunc::ProtegeAccion([&] { frm.ImprimeValorInvent(QStringLiteral("x"), QStringLiteral("desc_larga"), QString()); });
    QCOMPARE(DialogTester::records().size(), 1);
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("'x' no es un valor entero válido")));
    DialogTester::clear();
  }

  // The entries of the main window's report commands print nothing and show nothing.
  void sinReporte() {
    // Writes three sales dated 10 March 2026, two with status A and the last with status C.
    for (int i = 0; i < 3; ++i) {
      testenv::VentaFixture v;
      v.fecha = QDate(2026, 3, 10);
      v.estatusComprobante = i == 2 ? QStringLiteral("C") : QStringLiteral("A");
      v.renglones = {{QStringLiteral("990001")}};
      testenv::EscribeVenta(conn(), v);
    }
    TfrmReportesVarios frm;
    frm.ImprimeCateg();
    frm.ImprimeUnidades();
    frm.ImprimeDeptos();
    frm.ImprimeClientes();
    frm.ImprimeProveedores();
    frm.ImprimeArticulos();
    frm.ImprimeAjuste();
    frm.ImprimePedidos();
    frm.ImprimeCompFiscal(QStringLiteral("03/10/2026"));
    frm.ImprimeOperaciones(QStringLiteral("03/10/2026"));
    frm.ImprimeReporteFiscal(QStringLiteral("03/10/2026"));
    // The date text is read month first: 03/10/2026 is 10 March and finds the two sales of status
    // A, leaving out the one of status C. Written as 10/03/2026 it means 3 October, which has
    // none, so the count must fall back to 0.
    frm.ImprimeTicketsDelDia(QStringLiteral("03/10/2026"));
    QCOMPARE(frm.TicketsLeidos(), 2);
    frm.ImprimeTicketsDelDia(QStringLiteral("10/03/2026"));
    QCOMPARE(frm.TicketsLeidos(), 0);
    // The handler must leave the value it is handed untouched, so 5 goes in and 5 comes out.
    QVariant valor(5);
    frm.RptGetValue(QStringLiteral("Clave"), valor);
    QCOMPARE(valor, QVariant(5));
    QVERIFY(DialogTester::records().isEmpty());
    QVERIFY(!frm.isVisible());
  }
};

// The moc file is included after this because the class with Q_OBJECT is declared in a .cpp and
// not in a header.
TOLVAR_TEST_MAIN(TestReportesvarios)
#include "tst_Reportesvarios.moc"
