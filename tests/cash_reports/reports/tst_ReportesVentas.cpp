// The sales report window: each report over a range of the demo shop with a few sales of its
// own, read back from the preview as PDF text; the range rule of the start picker; the window
// memory in [RepVentas]; an empty key and an empty result.
#include "fakes/PdfTools.h"
#include "support/VistaReporte.h"
#include "support/PlantillasPrueba.h"
#include "support/Ventanas.h"
#include "support/VentasFixture.h"

#include "app/Registro.h"
#include "cash_reports/reports/ReportesCompras.h"
#include "cash_reports/reports/ReportesVentas.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Preview.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

using money::Currency;
using ReportesVentas::TfrmReportesVentas;
using ui::DialogTester;

namespace {
// The main window as a menu command sees it; only the owner of dialogs matters here.
class TAnfitrion : public Modulos::IAnfitrion {
public:
  QWidget principal;
  QWidget* VentanaPrincipal() override { return &principal; }
  bool VerificaRequisitosVenta() override { return true; }
protected:
  QWidget* BuscaAlojada(const std::function<bool(QWidget*)>&) const override { return nullptr; }
  void ActivaAlojada(QWidget*) override {}
  QWidget* Aloja(const std::function<QWidget*(QWidget*)>&, const std::function<void(QWidget*)>&, bool) override {
    return nullptr;
  }
};

Currency c(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }
QDateTime dia(int y, int m, int d, int h = 10) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }
}

class TestReportesVentas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  QTemporaryDir tmp_;
  QStringList avisos_;   // the boxes shown by the last imprime()

  // Clicks the report's option on its text, as a person does.
  static void elige(ReportesComun::TfrmReporteFechas& w, int orden) {
    QAbstractButton* b = w.rgpOrdenBotones->button(orden);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    QVERIFY(b->isChecked());
  }
  QStringList codigos_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  int venta(const QString& tipo, QDate fecha, const char* total, const QString& estatus = QStringLiteral("A"),
            std::vector<testenv::RenglonFixture> renglones = {}) {
    testenv::VentaFixture v;
    v.tipo = tipo;
    v.fecha = fecha;
    v.total = c(total);
    v.estatus = estatus;
    v.renglones = renglones.empty() ? std::vector<testenv::RenglonFixture>{{codigos_.at(0)}} : renglones;
    return testenv::EscribeVenta(conn(), v);
  }
  // A line of the article of codigo at the price and cost given.
  testenv::RenglonFixture renglon(int i, const char* cantidad, const char* precio) {
    testenv::RenglonFixture r(codigos_.at(i), c(cantidad));
    r.precio = c(precio);
    return r;
  }
  void costo(int venta, int i, const char* costo) {
    db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET costo = :c WHERE venta = :v AND articulo = "
                                    "(SELECT FIRST 1 articulo FROM codigos WHERE codigo = :k)"))
        .c(QStringLiteral("c"), c(costo)).p(QStringLiteral("v"), venta).p(QStringLiteral("k"), codigos_.at(i)).Ejecuta();
  }
  void descuento(int venta, int i, const char* porcentaje) {
    db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET descuento = :d WHERE venta = :v AND articulo = "
                                    "(SELECT FIRST 1 articulo FROM codigos WHERE codigo = :k)"))
        .c(QStringLiteral("d"), c(porcentaje)).p(QStringLiteral("v"), venta).p(QStringLiteral("k"), codigos_.at(i)).Ejecuta();
  }
  QString descripcion(int i) {
    return db::TSql(conn(), QStringLiteral("SELECT COALESCE(NULLIF(TRIM(a.desc_larga), ''), a.desc_corta) FROM articulos a "
                                           "JOIN codigos k ON k.articulo = a.clave WHERE k.codigo = :k"))
        .p(QStringLiteral("k"), codigos_.at(i)).Escalar().toString().trimmed();
  }

  // A line of the article of codigo i taken off a ticket before it was paid.
  void elimina(QDate fecha, const char* hora, int i, const char* cantidad, const char* precio) {
    db::TSql(conn(), QStringLiteral("INSERT INTO arteliminados (articulo, codigo, descripcion, cantidad, precio, fecha, hora, "
                                    "unidad, usuario) SELECT k.articulo, k.codigo, :d, :c, :p, :f, :h, 1, "
                                    "(SELECT MIN(clave) FROM usuarios) FROM codigos k WHERE k.codigo = :k"))
        .p(QStringLiteral("d"), descripcion(i)).c(QStringLiteral("c"), c(cantidad)).c(QStringLiteral("p"), c(precio))
        .p(QStringLiteral("f"), fecha).p(QStringLiteral("h"), QTime::fromString(QLatin1String(hora), QStringLiteral("hh:mm")))
        .p(QStringLiteral("k"), codigos_.at(i)).Ejecuta();
  }
  // Shrinkage of the article of codigo i at that cost.
  void merma(QDate fecha, int i, const char* cantidad, const char* costo) {
    db::TSql(conn(), QStringLiteral("INSERT INTO mermas (clave, fecha, hora, usuario, cantidad, unidad, costo) "
                                    "SELECT k.articulo, :f, '08:00:00', (SELECT MIN(clave) FROM usuarios), :c, "
                                    "(SELECT MIN(clave) FROM unidades), :p FROM codigos k WHERE k.codigo = :k"))
        .p(QStringLiteral("f"), fecha).c(QStringLiteral("c"), c(cantidad)).c(QStringLiteral("p"), c(costo))
        .p(QStringLiteral("k"), codigos_.at(i)).Ejecuta();
  }

  // Chooses the report, sets the range and clicks Imprimir; the text of the preview's PDF, or
  // "" when no preview was shown.
  QString imprime(TfrmReportesVentas& w, int orden, const QDateTime& de, const QDateTime& a) {
    elige(w, orden);
    w.dtInicio->setDateTime(de);
    w.dtFin->setDateTime(a);
    QString texto;
    const QString pdf = tmp_.filePath(QStringLiteral("reporte.pdf"));
    const bool vista = testenv::VistaAPdf([&] { testenv::clic(w.btnImprimir); }, pdf);
    avisos_.clear();
    for (const ui::DialogRecord& r : DialogTester::records())
      if (r.kind != ui::DialogKind::Modal) avisos_ << r.caption + QStringLiteral(": ") + r.text;
    if (!vista) {
      // Nothing was shown: the handler stays queued; drop it.
      DialogTester::clear();
      return {};
    }
    return fakes::PdfText(pdf, true).simplified();
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    qputenv("TMPDIR", QFile::encodeName(tmp_.filePath(QStringLiteral("tmp"))));
  }
  void init() {
    testenv::AbreDemo(folder_);
    for (const QString& k : ReportesVentas::kLlaves) testenv::PonIni(QStringLiteral("Reportes"), k, k + QStringLiteral(".fr3"));
    codigos_.clear();
    db::TSql s(conn(), QStringLiteral("SELECT FIRST 3 k.codigo FROM codigos k JOIN articulos a ON a.clave = k.articulo "
                                      "WHERE k.tipo = 'P' AND a.estatus = 'A' ORDER BY k.articulo"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) codigos_ << q.Fields(0).AsString().trimmed();
    QCOMPARE(codigos_.size(), 3);
  }
  void cleanup() {
    QCOMPARE(testenv::CopiasTemporales(), 0);
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // Sales by date: one row per day of tickets, notes and invoices, returns apart; cancelled
  // sales, quotations and days outside the range do not count.
  void ventasPorFecha() {
    venta(QStringLiteral("T"), QDate(2021, 3, 1), "100");
    venta(QStringLiteral("N"), QDate(2021, 3, 1), "50.5");
    venta(QStringLiteral("F"), QDate(2021, 3, 2), "20");
    venta(QStringLiteral("D"), QDate(2021, 3, 2), "7.25");
    venta(QStringLiteral("T"), QDate(2021, 3, 1), "999", QStringLiteral("C"));
    venta(QStringLiteral("C"), QDate(2021, 3, 1), "888");
    venta(QStringLiteral("T"), QDate(2021, 2, 28), "777");
    venta(QStringLiteral("T"), QDate(2021, 3, 3), "666");
    TfrmReportesVentas w;
    testenv::muestra(&w);
    // The range is whole days: the times of the pickers do not cut a day.
    const QString t = imprime(w, 0, dia(2021, 3, 1, 18), dia(2021, 3, 2, 8));
    QVERIFY2(t.contains(QStringLiteral("VENTAS POR FECHA")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Del 01/03/2021 al 02/03/2021")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("01/03/2021 2 $150.50 $0.00 $0.00 $150.50 $0.00 $150.50")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("02/03/2021 1 $20.00 $0.00 $0.00 $20.00 $7.25 $12.75")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Totales: 3 $170.50 $0.00 $0.00 $170.50 $7.25 $163.25")), qPrintable(t));
    QVERIFY(!t.contains(QStringLiteral("999")) && !t.contains(QStringLiteral("888")) && !t.contains(QStringLiteral("777")));
    const QString empresa = db::TSql(conn(), QStringLiteral("SELECT FIRST 1 nombre FROM empresa")).Escalar().toString().trimmed();
    QVERIFY2(t.contains(empresa), qPrintable(empresa));
  }

  // Each sale: day of March 2021, document letter, subtotal, IVA, IEPS, rounding and total as
  // the sale save stores them. A day's row and the totals add up as printed: subtotal, taxes
  // and the rounding of the totals make the total (a ticket of 99.80 rounded to 100.00 shows
  // 86.03 + 13.77 + 0.20); the total less the returns is the net; a column's total is the sum
  // of its rows as printed (two days of 10.005 print 10.01 each and 20.02 together).
  void ventasPorFechaCuadra_data() {
    QTest::addColumn<QStringList>("ventas");
    QTest::addColumn<QStringList>("renglones");
    QTest::addColumn<QString>("totales");
    QTest::newRow("rounded total") << QStringList{"1 T 86.0344 13.7655 0 0.2001 100"}
                                   << QStringList{"01/03/2021 1 $86.03 $13.77 $0.20 $100.00 $0.00 $100.00"}
                                   << "Totales: 1 $86.03 $13.77 $0.20 $100.00 $0.00 $100.00";
    QTest::newRow("rows as printed")
        << QStringList{"1 T 8.625 1.38 0 0 10.005", "2 N 8.625 1.0005 0.3795 0 10.005", "2 D 1.7284 0.2766 0 0 2.005"}
        << QStringList{"01/03/2021 1 $8.63 $1.38 $0.00 $10.01 $0.00 $10.01", "02/03/2021 1 $8.63 $1.38 $0.00 $10.01 $2.01 $8.00"}
        << "Totales: 2 $17.26 $2.76 $0.00 $20.02 $2.01 $18.01";
  }
  void ventasPorFechaCuadra() {
    QFETCH(QStringList, ventas);
    QFETCH(QStringList, renglones);
    QFETCH(QString, totales);
    for (const QString& texto : ventas) {
      const QStringList v = texto.split(QLatin1Char(' '));
      const int clave = venta(v.at(1), QDate(2021, 3, v.at(0).toInt()), qPrintable(v.at(6)));
      db::TSql(conn(), QStringLiteral("UPDATE ventas SET subtotal = :s, iva = :i, ieps = :e, redondeo = :r WHERE clave = :v"))
          .c(QStringLiteral("s"), c(qPrintable(v.at(2)))).c(QStringLiteral("i"), c(qPrintable(v.at(3))))
          .c(QStringLiteral("e"), c(qPrintable(v.at(4)))).c(QStringLiteral("r"), c(qPrintable(v.at(5))))
          .p(QStringLiteral("v"), clave).Ejecuta();
    }
    TfrmReportesVentas w;
    testenv::muestra(&w);
    const QString t = imprime(w, 0, dia(2021, 3, 1), dia(2021, 3, 2));
    QVERIFY2(t.contains(QStringLiteral("Fecha Ventas Subtotal Impuestos Redondeo Total Devoluciones Neto")), qPrintable(t));
    for (const QString& r : renglones) QVERIFY2(t.contains(r), qPrintable(r + QStringLiteral(" | ") + t));
    QVERIFY2(t.contains(totales), qPrintable(t));
  }

  // A return counts only with the sale it gives back: a sale cancelled after a return does not
  // count, nor does its return (the return of 30.00 and the cancellation together gave the
  // customer back the whole sale, which was never counted); a layaway is no sale of the report
  // and neither is its return. The day of the return is not 30.00 short.
  void ventasPorFechaDevolucionDeCancelada_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("estatus");
    QTest::newRow("cancelled ticket") << "T" << "C";
    QTest::newRow("layaway") << "R" << "A";
  }
  void ventasPorFechaDevolucionDeCancelada() {
    QFETCH(QString, tipo);
    QFETCH(QString, estatus);
    const int original = venta(tipo, QDate(2021, 3, 1), "100", estatus);
    testenv::VentaFixture d;
    d.tipo = QStringLiteral("D");
    d.fecha = QDate(2021, 3, 2);
    d.total = c("30");
    d.ventaRef = original;
    d.renglones = {{codigos_.at(0)}};
    testenv::EscribeVenta(conn(), d);
    venta(QStringLiteral("T"), QDate(2021, 3, 2), "50");
    TfrmReportesVentas w;
    testenv::muestra(&w);
    const QString t = imprime(w, 0, dia(2021, 3, 1), dia(2021, 3, 2));
    QVERIFY2(t.contains(QStringLiteral("02/03/2021 1 $50.00 $0.00 $0.00 $50.00 $0.00 $50.00")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Totales: 1 $50.00 $0.00 $0.00 $50.00 $0.00 $50.00")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Neto 02/03/2021")), qPrintable(t));
  }

  // Profit per article: quantity x (price − cost) of the sale lines, largest first.
  void utilidad() {
    const int v1 = venta(QStringLiteral("T"), QDate(2021, 5, 10), "0", QStringLiteral("A"),
                         {renglon(0, "2", "30"), renglon(1, "1", "100")});
    costo(v1, 0, "20");
    costo(v1, 1, "60");
    const int v2 = venta(QStringLiteral("N"), QDate(2021, 5, 11), "0", QStringLiteral("A"), {renglon(0, "3", "30")});
    costo(v2, 0, "25");
    const int v3 = venta(QStringLiteral("T"), QDate(2021, 5, 11), "0", QStringLiteral("C"), {renglon(2, "1", "500")});
    costo(v3, 2, "1");
    TfrmReportesVentas w;
    testenv::muestra(&w);
    const QString t = imprime(w, 1, dia(2021, 5, 10), dia(2021, 5, 11));
    QVERIFY2(t.contains(QStringLiteral("UTILIDAD DE LAS VENTAS")), qPrintable(t));
    // Article 1: 100 − 60 = 40; article 0: 2 x (30 − 20) + 3 x (30 − 25) = 35.
    QVERIFY2(t.contains(codigos_.at(1) + QLatin1Char(' ') + descripcion(1) + QStringLiteral(" 1 $100.00 $60.00 $40.00 40.0")),
             qPrintable(t));
    QVERIFY2(t.contains(codigos_.at(0) + QLatin1Char(' ') + descripcion(0) + QStringLiteral(" 5 $150.00 $115.00 $35.00 23.3")),
             qPrintable(t));
    QVERIFY(t.indexOf(codigos_.at(1)) < t.indexOf(codigos_.at(0)));
    QVERIFY2(t.contains(QStringLiteral("Totales: $250.00 $175.00 $75.00")), qPrintable(t));
    QVERIFY(!t.contains(codigos_.at(2)));
  }

  // A line sold with a discount counts what it was sold for: 100 less 10 % is 90, so its
  // profit over a cost of 60 is 30 (33.3 %), not the 40 of the price before the discount;
  // 3 at 33.33 less 5 % are 94.9905 (31.6635 each).
  void utilidadConDescuento() {
    const int v1 = venta(QStringLiteral("T"), QDate(2021, 5, 10), "0", QStringLiteral("A"),
                         {renglon(0, "3", "33.33"), renglon(1, "1", "100")});
    costo(v1, 0, "20");
    costo(v1, 1, "60");
    descuento(v1, 0, "5");
    descuento(v1, 1, "10");
    TfrmReportesVentas w;
    testenv::muestra(&w);
    const QString t = imprime(w, 1, dia(2021, 5, 10), dia(2021, 5, 10));
    QVERIFY2(t.contains(codigos_.at(1) + QLatin1Char(' ') + descripcion(1) + QStringLiteral(" 1 $90.00 $60.00 $30.00 33.3")),
             qPrintable(t));
    QVERIFY2(t.contains(codigos_.at(0) + QLatin1Char(' ') + descripcion(0) + QStringLiteral(" 3 $94.99 $60.00 $34.99 36.8")),
             qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Totales: $184.99 $120.00 $64.99")), qPrintable(t));
  }

  // Each line: quantity, price, cost, discount %, quantity returned, base units per unit.
  // What was returned of a line is no longer sold (2 sold at 30, cost 20, 1 returned leave
  // 30.00 sold and 10.00 of profit, as the line's stored profit says); a box of 12 counts 12
  // pieces at the box's price and cost; the totals are the sums of the rows as printed (two
  // articles sold for 31.6635 each, 33.33 less 5 %, print 31.66 each and 63.32 together).
  void utilidadRenglones_data() {
    QTest::addColumn<QStringList>("lineas");
    QTest::addColumn<QStringList>("renglones");   // per article: what follows its description
    QTest::addColumn<QString>("totales");
    QTest::newRow("returned, box") << QStringList{"2 30 20 0 1 1", "1 120 100 0 0 12"}
                                   << QStringList{" 1 $30.00 $20.00 $10.00 33.3", " 12 $120.00 $100.00 $20.00 16.7"}
                                   << "Totales: $150.00 $120.00 $30.00";
    QTest::newRow("rows as printed") << QStringList{"1 33.33 20 5 0 1", "1 33.33 20 5 0 1"}
                                     << QStringList{" 1 $31.66 $20.00 $11.66", " 1 $31.66 $20.00 $11.66"}
                                     << "Totales: $63.32 $40.00 $23.32";
  }
  void utilidadRenglones() {
    QFETCH(QStringList, lineas);
    QFETCH(QStringList, renglones);
    QFETCH(QString, totales);
    std::vector<testenv::RenglonFixture> rs;
    for (int i = 0; i < lineas.size(); ++i) {
      const QStringList l = lineas.at(i).split(QLatin1Char(' '));
      rs.push_back(renglon(i, qPrintable(l.at(0)), qPrintable(l.at(1))));
    }
    const int v = venta(QStringLiteral("T"), QDate(2021, 5, 10), "0", QStringLiteral("A"), rs);
    for (int i = 0; i < lineas.size(); ++i) {
      const QStringList l = lineas.at(i).split(QLatin1Char(' '));
      db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET costo = :costo, descuento = :descuento, devolucion = :dev, "
                                      "cantidadequi = :factor WHERE venta = :v AND orden = :orden"))
          .c(QStringLiteral("costo"), c(qPrintable(l.at(2)))).c(QStringLiteral("descuento"), c(qPrintable(l.at(3))))
          .c(QStringLiteral("dev"), c(qPrintable(l.at(4)))).c(QStringLiteral("factor"), c(qPrintable(l.at(5))))
          .p(QStringLiteral("v"), v).p(QStringLiteral("orden"), i).Ejecuta();
    }
    TfrmReportesVentas w;
    testenv::muestra(&w);
    const QString t = imprime(w, 1, dia(2021, 5, 10), dia(2021, 5, 10));
    for (int i = 0; i < renglones.size(); ++i)
      QVERIFY2(t.contains(codigos_.at(i) + QLatin1Char(' ') + descripcion(i) + renglones.at(i)), qPrintable(t));
    QVERIFY2(t.contains(totales), qPrintable(t));
  }

  void articulosEliminados() {
    elimina(QDate(2021, 6, 1), "09:15", 0, "2", "12.5");
    elimina(QDate(2021, 6, 2), "17:40", 1, "1", "80");
    elimina(QDate(2021, 6, 5), "10:00", 2, "1", "5");
    TfrmReportesVentas w;
    testenv::muestra(&w);
    const QString t = imprime(w, 2, dia(2021, 6, 1), dia(2021, 6, 2));
    const QString usuario =
        db::TSql(conn(), QStringLiteral("SELECT nombre FROM usuarios WHERE clave = (SELECT MIN(clave) FROM usuarios)"))
            .Escalar().toString().trimmed();
    QVERIFY2(t.contains(QStringLiteral("ARTÍCULOS ELIMINADOS")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("01/06/2021 09:15 ") + usuario + QLatin1Char(' ') + codigos_.at(0)), qPrintable(t));
    QVERIFY2(t.contains(descripcion(0) + QStringLiteral(" 2 $25.00")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("02/06/2021 17:40")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Artículos eliminados: 2 Total: 3 $105.00")), qPrintable(t));
    QVERIFY(!t.contains(codigos_.at(2)));
  }

  void mermas() {
    merma(QDate(2021, 7, 1), 0, "3", "10");
    merma(QDate(2021, 7, 31), 1, "0.5", "40");
    merma(QDate(2021, 8, 1), 2, "1", "1000");
    TfrmReportesVentas w;
    testenv::muestra(&w);
    const QString t = imprime(w, 3, dia(2021, 7, 1), dia(2021, 7, 31));
    QVERIFY2(t.contains(QStringLiteral("MERMAS")), qPrintable(t));
    QVERIFY2(t.contains(codigos_.at(0) + QLatin1Char(' ') + descripcion(0) + QStringLiteral(" 3")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("$10.00 $30.00")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("$40.00 $20.00")), qPrintable(t));
    QVERIFY2(t.contains(QStringLiteral("Total de mermas: $50.00")), qPrintable(t));
    QVERIFY(!t.contains(codigos_.at(2)));
  }

  // The totals are the sums of the rows as printed: half a piece at 33.33, removed from a
  // ticket or lost, prints 16.67 (16.665) twice, and 33.34 together; 1.2345 kg removed twice
  // print whole, and 2.469 together.
  void totalesComoSeImprimen_data() {
    QTest::addColumn<int>("orden");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("renglon");   // printed on each of the two rows
    QTest::addColumn<QString>("total");
    QTest::newRow("articulos eliminados") << 2 << "0.5" << " 0.5 $16.67" << "Artículos eliminados: 2 Total: 1 $33.34";
    QTest::newRow("articulos eliminados, weighed") << 2 << "1.2345" << " 1.2345 $41.15"
                                                  << "Artículos eliminados: 2 Total: 2.469 $82.30";
    QTest::newRow("mermas") << 3 << "0.5" << " $33.33 $16.67" << "Total de mermas: $33.34";
  }
  void totalesComoSeImprimen() {
    QFETCH(int, orden);
    QFETCH(QString, cantidad);
    QFETCH(QString, renglon);
    QFETCH(QString, total);
    for (int i : {0, 1}) {
      if (orden == 2)
        elimina(QDate(2021, 6, 1), "09:15", i, qPrintable(cantidad), "33.33");
      else
        merma(QDate(2021, 6, 1), i, qPrintable(cantidad), "33.33");
    }
    TfrmReportesVentas w;
    testenv::muestra(&w);
    const QString t = imprime(w, orden, dia(2021, 6, 1), dia(2021, 6, 1));
    QCOMPARE(t.count(renglon), 2);
    QVERIFY2(t.contains(total), qPrintable(t));
  }

  // A range with nothing in it says so and shows no preview.
  void sinInformacion_data() {
    QTest::addColumn<int>("orden");
    for (int i = 0; i < ReportesVentas::kOpciones.size(); ++i)
      QTest::newRow(qPrintable(ReportesVentas::kLlaves.at(i))) << i;
  }
  void sinInformacion() {
    QFETCH(int, orden);
    TfrmReportesVentas w;
    testenv::muestra(&w);
    QCOMPARE(imprime(w, orden, dia(1999, 1, 1), dia(1999, 1, 31)), QString());
    QCOMPARE(avisos_, QStringList{QStringLiteral("Reportes: No hay información para el reporte solicitado.")});
    QVERIFY(w.isVisible());
  }

  // An empty key: the message, and no copy of anything.
  void llaveVacia() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("VentasFecha"), QString());
    TfrmReportesVentas w;
    testenv::muestra(&w);
    QCOMPARE(imprime(w, 0, dia(2021, 3, 1), dia(2021, 3, 2)), QString());
    QCOMPARE(avisos_, QStringList{QStringLiteral("Error: El archivo  no existe")});
    QVERIFY(!QDir(rezFunc::DirectorioTemporal()).exists() ||
            QDir(rezFunc::DirectorioTemporal()).entryList(QDir::Files).filter(QStringLiteral("VEDE2Z8")).isEmpty());
  }

  // A template that is not there: the reader's error reaches the error box, no copy is left.
  void plantillaFaltante() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("Mermas"), QStringLiteral("NoExiste.fr3"));
    TfrmReportesVentas w;
    testenv::muestra(&w);
    QCOMPARE(imprime(w, 3, dia(2021, 3, 1), dia(2021, 3, 2)), QString());
    QCOMPARE(avisos_.size(), 1);
    QVERIFY2(avisos_.at(0).contains(QStringLiteral("NoExiste.fr3")), qPrintable(avisos_.at(0)));
  }

  // Closing the start calendar: more than 30 whole days back moves the start to 720 hours ago.
  void rangoFechas_data() {
    QTest::addColumn<QDateTime>("inicio");
    QTest::addColumn<QDateTime>("fin");
    QTest::addColumn<bool>("cambia");
    QTest::newRow("more than 30 days") << QDateTime(QDate(2026, 3, 1), QTime(10, 0)) << QDateTime(QDate(2026, 4, 15), QTime(9, 0)) << true;
    QTest::newRow("30 whole days") << QDateTime(QDate(2026, 3, 1), QTime(10, 0)) << QDateTime(QDate(2026, 3, 31), QTime(10, 0)) << false;
    QTest::newRow("30 days and 23 hours") << QDateTime(QDate(2026, 3, 1), QTime(10, 0)) << QDateTime(QDate(2026, 4, 1), QTime(9, 0)) << false;
  }
  void rangoFechas() {
    QFETCH(QDateTime, inicio);
    QFETCH(QDateTime, fin);
    QFETCH(bool, cambia);
    TfrmReportesVentas w;
    testenv::muestra(&w);
    w.dtFin->setDateTime(fin);
    w.dtInicio->setDateTime(inicio);
    QCOMPARE(w.dtInicio->dateTime(), inicio);   // typing does not run the rule
    // Open the start picker's calendar and close it as a person would.
    QWidget* cal = w.dtInicio->calendarWidget();
    QVERIFY(cal);
    QWidget* popup = cal->window();
    popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-720 * 3600);
    popup->hide();
    const QDateTime despues = QDateTime::currentDateTime().addSecs(-720 * 3600);
    if (cambia) {
      QVERIFY(w.dtInicio->dateTime() >= antes.addMSecs(-antes.time().msec()));
      QVERIFY(w.dtInicio->dateTime() <= despues);
    } else {
      QCOMPARE(w.dtInicio->dateTime(), inicio);
    }
    QCOMPARE(w.dtFin->dateTime(), fin);
  }

  // Place, choice and the last range are written on close; only place and choice come back,
  // and both pickers open on today.
  void memoria() {
    testenv::PonIni(QStringLiteral("RepVentas"), QStringLiteral("FechaIni"), QStringLiteral("01/01/2020"));
    {
      TfrmReportesVentas w;
      testenv::muestra(&w);
      QCOMPARE(w.dtInicio->date(), QDate::currentDate());
      QCOMPARE(w.dtFin->date(), QDate::currentDate());
      QCOMPARE(w.Orden(), 0);
      elige(w, 2);
      w.move(40, 50);
      w.dtInicio->setDate(QDate(2025, 2, 3));
      w.dtFin->setDate(QDate(2025, 2, 9));
      QTest::keyClick(&w, Qt::Key_Escape);
      QVERIFY(!w.isVisible());
    }
    const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    const QString s = QStringLiteral("RepVentas");
    QCOMPARE(f.ReadString(s, QStringLiteral("Tipo"), QString()), QStringLiteral("2"));
    QCOMPARE(f.ReadString(s, QStringLiteral("FechaIni"), QString()), QStringLiteral("03/02/2025"));
    QCOMPARE(f.ReadString(s, QStringLiteral("FechaFin"), QString()), QStringLiteral("09/02/2025"));
    const int x = f.ReadString(s, QStringLiteral("Posx"), QString()).toInt();
    const int y = f.ReadString(s, QStringLiteral("Posy"), QString()).toInt();
    TfrmReportesVentas otra;
    QCOMPARE(otra.Orden(), 2);
    QCOMPARE(otra.pos(), QPoint(x, y));
    QCOMPARE(otra.dtInicio->date(), QDate::currentDate());
  }

  // A stored position or choice that is no number leaves the designed place and choice.
  void memoriaInvalida() {
    testenv::PonIni(QStringLiteral("RepVentas"), QStringLiteral("Posx"), QStringLiteral("abc"));
    testenv::PonIni(QStringLiteral("RepVentas"), QStringLiteral("Posy"), QStringLiteral("10"));
    testenv::PonIni(QStringLiteral("RepVentas"), QStringLiteral("Tipo"), QStringLiteral("x"));
    TfrmReportesVentas w;
    QCOMPARE(w.Orden(), 0);
    QCOMPARE(testenv::textos(), QStringList());
  }

  // Reportes > Ventas and Reportes > Compras open their windows, modal, with their captions.
  void menu_data() {
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("ventas") << ReportesVentas::kAccionMenu << "Reporte de Ventas";
    QTest::newRow("compras") << ReportesCompras::kAccionMenu << "Reporte de Compras";
  }
  void menu() {
    QFETCH(QString, accion);
    QFETCH(QString, titulo);
    Modulos::TRegistro registro;
    Registro::RegistraModulos(registro);
    const Modulos::TComando* comando = registro.Busca(accion);
    QVERIFY(comando);
    QString visto;
    DialogTester::queueModal([&](QDialog& d) {
      visto = d.windowTitle();
      QVERIFY(d.isModal());
      QTest::keyClick(&d, Qt::Key_Escape);
    });
    TAnfitrion anfitrion;
    (*comando)(anfitrion);
    QCOMPARE(visto, titulo);
  }

  // Several reports in a row, each with its own copy, none left behind.
  void variosSeguidos() {
    venta(QStringLiteral("T"), QDate(2021, 3, 1), "100");
    TfrmReportesVentas w;
    testenv::muestra(&w);
    QVERIFY(!imprime(w, 0, dia(2021, 3, 1), dia(2021, 3, 1)).isEmpty());
    QVERIFY(!imprime(w, 1, dia(2021, 3, 1), dia(2021, 3, 1)).isEmpty());
    QCOMPARE(testenv::CopiasTemporales(), 0);
    QVERIFY(w.isVisible());
  }
};

TOLVAR_TEST_MAIN(TestReportesVentas)
#include "tst_ReportesVentas.moc"
