// The sales statistics over a month of sales written for the test: the rankings take the first
// n articles of the range (cancelled sales, quotations and other months left out, returns
// deducted), the unsold list the rest; the window comes back where it was closed.
#include "support/ConfigSinEscritura.h"
#include "support/PlantillasPrueba.h"
#include "support/TicketFixture.h"
#include "support/Ventanas.h"
#include "support/VentasFixture.h"
#include "support/VistaReporte.h"

#include "cash_reports/reports/ReportesEstadisticas.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/motor/VentaDetalle.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSpinBox>

using money::Currency;
using ReportesEstadisticas::TfrmReportesEstadisticas;

namespace {
struct Articulo {
  int clave = 0;
  QString codigo;
  QString descripcion;
};
}

class TestReportesEstadisticas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  QTemporaryDir tmp_;   // the process's own temporary folder: copies of other test programs never count
  std::vector<Articulo> art_;   // A, B, C sold in March; D only cancelled; E only in April

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

  int venta(const QDate& fecha, const QTime& hora, const QString& tipo, const QString& estatus,
            std::vector<testenv::RenglonFixture> renglones) {
    testenv::VentaFixture v;
    v.tipo = tipo;
    v.fecha = fecha;
    v.hora = hora;
    v.estatus = estatus;
    v.renglones = std::move(renglones);
    return testenv::EscribeVenta(conn(), v);
  }
  void utilidad(int venta, const Articulo& a, int importe) {
    db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET utilidad = :u WHERE venta = :v AND articulo = :a"))
        .c(QStringLiteral("u"), Currency(importe)).p(QStringLiteral("v"), venta).p(QStringLiteral("a"), a.clave)
        .Ejecuta();
  }
  testenv::RenglonFixture renglon(int i, int cantidad, int devolucion = 0) {
    return testenv::RenglonFixture(art_[size_t(i)].codigo, Currency(cantidad), Currency(devolucion));
  }

  void rango(TfrmReportesEstadisticas& w) {
    w.dtInicio->setDateTime(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    w.dtFin->setDateTime(QDateTime(QDate(2025, 3, 31), QTime(9, 0)));
  }

private slots:
  void initTestCase() { qputenv("TMPDIR", QFile::encodeName(tmp_.path())); }
  void init() {
    testenv::AbreDemo(folder_);
    art_.clear();
    db::TZQuery q(&conn());
    q.SQL.setText(QStringLiteral(
        "SELECT FIRST 5 a.clave, MIN(c.codigo), MIN(COALESCE(NULLIF(TRIM(a.desc_larga), ''), a.desc_corta)) "
        "FROM articulos a JOIN codigos c ON (c.articulo = a.clave AND c.tipo = 'P') "
        "WHERE a.estatus = 'A' AND CHAR_LENGTH(a.desc_larga) BETWEEN 8 AND 30 GROUP BY a.clave ORDER BY a.clave"));
    q.Open();
    for (; !q.Eof(); q.Next())
      art_.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsString()});
    QCOMPARE(int(art_.size()), 5);

    const QDate marzo(2025, 3, 10);
    const int v1 = venta(marzo, QTime(9, 0), QStringLiteral("T"), QStringLiteral("A"), {renglon(0, 3), renglon(1, 5, 1)});
    utilidad(v1, art_[0], 6);
    utilidad(v1, art_[1], 40);
    const int v2 = venta(marzo.addDays(5), QTime(18, 0), QStringLiteral("N"), QStringLiteral("A"), {renglon(0, 2)});
    utilidad(v2, art_[0], 4);
    // The last day counts whole, whatever the end picker's time.
    const int v3 = venta(QDate(2025, 3, 31), QTime(20, 0), QStringLiteral("F"), QStringLiteral("A"), {renglon(2, 1)});
    utilidad(v3, art_[2], 5);
    venta(marzo, QTime(11, 0), QStringLiteral("T"), QStringLiteral("C"), {renglon(3, 9)});
    venta(marzo, QTime(11, 0), QStringLiteral("C"), QStringLiteral("A"), {renglon(0, 100)});
    venta(QDate(2025, 4, 2), QTime(8, 0), QStringLiteral("T"), QStringLiteral("A"), {renglon(4, 7)});
  }
  void cleanup() {
    QCOMPARE(testenv::CopiasTemporales(), 0);
    testenv::CierraDemo(folder_);
  }

  void rankings_data() {
    QTest::addColumn<int>("orden");
    QTest::addColumn<int>("registros");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QList<int>>("enOrden");   // articles listed, in this order
    QTest::addColumn<QStringList>("totales");   // the count and the profit total
    // A sale of 2 boxes of 12 of the fifth article with one returned: its 12 pieces lead the
    // 5 of the first (quantities count in the article's base unit), at the box's amount.
    QTest::addColumn<bool>("caja");
    QTest::newRow("más vendidos 2") << 0 << 2 << "LOS ARTÍCULOS MÁS VENDIDOS" << QList<int>{0, 1}
                                    << QStringList{"Registros: 2", "$50.00"} << false;
    QTest::newRow("más vendidos 25") << 0 << 25 << "LOS ARTÍCULOS MÁS VENDIDOS" << QList<int>{0, 1, 2}
                                     << QStringList{"Registros: 3", "$55.00"} << false;
    QTest::newRow("mayor utilidad 2") << 1 << 2 << "CON MAYOR UTILIDAD" << QList<int>{1, 0}
                                      << QStringList{"Registros: 2", "$50.00"} << false;
    QTest::newRow("menos vendidos 2") << 2 << 2 << "LOS ARTÍCULOS MENOS VENDIDOS" << QList<int>{2, 1}
                                      << QStringList{"Registros: 2", "$45.00"} << false;
    QTest::newRow("menos vendidos 1") << 2 << 1 << "LOS ARTÍCULOS MENOS VENDIDOS" << QList<int>{2}
                                      << QStringList{"Registros: 1", "$5.00"} << false;
    QTest::newRow("más vendidos 1, a box of 12") << 0 << 1 << "LOS ARTÍCULOS MÁS VENDIDOS" << QList<int>{4}
                                                << QStringList{"Registros: 1 12 $120.00"} << true;
    QTest::newRow("más vendidos 2, a box of 12") << 0 << 2 << "LOS ARTÍCULOS MÁS VENDIDOS" << QList<int>{4, 0}
                                                << QStringList{"Registros: 2 17 $310.00"} << true;
  }
  void rankings() {
    QFETCH(int, orden);
    QFETCH(int, registros);
    QFETCH(QString, titulo);
    QFETCH(QList<int>, enOrden);
    QFETCH(QStringList, totales);
    QFETCH(bool, caja);
    if (caja) {
      testenv::RenglonFixture r = renglon(4, 2, 1);
      r.precio = Currency(120);
      const int v = venta(QDate(2025, 3, 12), QTime(13, 0), QStringLiteral("T"), QStringLiteral("A"), {r});
      db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET cantidadequi = 12 WHERE venta = :v"))
          .p(QStringLiteral("v"), v)
          .Ejecuta();
    }
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    w.grpOrden->button(orden)->click();
    rango(w);
    w.txtRegistros->selectAll();
    QTest::keyClicks(w.txtRegistros, QString::number(registros));
    QCOMPARE(w.txtRegistros->value(), registros);
    const QString texto = testenv::TextoReporte(w.btnImprimir).simplified();
    QVERIFY2(texto.contains(titulo), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("Del 01/03/2025 al 31/03/2025")), qPrintable(texto));
    qsizetype previo = -1;
    for (int i : enOrden) {
      const qsizetype p = texto.indexOf(art_[size_t(i)].descripcion);
      QVERIFY2(p > previo, qPrintable(art_[size_t(i)].descripcion + QStringLiteral(" | ") + texto));
      previo = p;
    }
    for (int i = 0; i < 5; ++i)
      if (!enOrden.contains(i))
        QVERIFY2(!texto.contains(art_[size_t(i)].descripcion), qPrintable(art_[size_t(i)].descripcion));
    for (const QString& t : totales) QVERIFY2(texto.contains(t), qPrintable(t + QStringLiteral(" | ") + texto));
  }

  // A line sold with a discount counts at what it was sold for: 4 kept (5 sold, 1 returned)
  // at 100 less 10 % are 360.00, not the 400.00 of the price before the discount.
  void importeConDescuento_data() {
    QTest::addColumn<int>("orden");
    QTest::newRow("más vendidos") << 0;
    QTest::newRow("mayor utilidad") << 1;
    QTest::newRow("menos vendidos") << 2;
  }
  void importeConDescuento() {
    QFETCH(int, orden);
    db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET precio = 100, descuento = 10 WHERE articulo = :a"))
        .p(QStringLiteral("a"), art_[1].clave)
        .Ejecuta();
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    w.grpOrden->button(orden)->click();
    rango(w);
    const QString texto = testenv::TextoReporte(w.btnImprimir);
    QVERIFY2(texto.contains(art_[1].descripcion), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("$360.00")), qPrintable(texto));
    QVERIFY2(!texto.contains(QStringLiteral("$400.00")), qPrintable(texto));
  }

  // The totals are the sums of the rows as printed: profits of 10.007, 40.007 and 5.007 print
  // 10.01, 40.01 and 5.01, and their total 55.03 (not the 55.02 of 55.021).
  void totalesDeRenglones_data() { importeConDescuento_data(); }   // the three rankings
  void totalesDeRenglones() {
    QFETCH(int, orden);
    for (int i : {0, 1, 2})
      db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET utilidad = utilidad + :mas WHERE articulo = :a"))
          .c(QStringLiteral("mas"), *Currency::parse(i == 0 ? QStringLiteral("0.0035") : QStringLiteral("0.007")))
          .p(QStringLiteral("a"), art_[size_t(i)].clave)
          .Ejecuta();
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    w.grpOrden->button(orden)->click();
    rango(w);
    const QString texto = testenv::TextoReporte(w.btnImprimir).simplified();
    for (const char* u : {"$10.01", "$40.01", "$5.01"}) QVERIFY2(texto.contains(QLatin1String(u)), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("$55.03 Página")), qPrintable(texto));
  }

  // A kit is sold as one article: the rankings count the kit line (1 kit, at its amount and
  // profit) and not the component rows the save writes after it to move their stock; an
  // article sold only inside kits was not sold by itself, so the unsold list names it.
  void kits_data() {
    QTest::addColumn<int>("orden");
    QTest::newRow("más vendidos") << 0;
    QTest::newRow("mayor utilidad") << 1;
    QTest::newRow("menos vendidos") << 2;
    QTest::newRow("no vendidos") << 3;
  }
  void kits() {
    QFETCH(int, orden);
    const QString kit = testenv::CodigoDe(conn(), QStringLiteral("KIT ESCOLAR BASICO"));
    QVERIFY(!kit.isEmpty());
    testenv::VentaFixture cabecera;
    cabecera.fecha = QDate(2025, 3, 20);
    const int clave = testenv::EscribeVenta(conn(), cabecera);
    VentasTypes::TVenta v;
    v.Comprobante = QStringLiteral("TICKET");
    v.Venta = QString::number(clave);
    testenv::AgregaLinea(conn(), v, kit, Currency(1));
    v.SubTotal();
    VentaDetalle::GuardaDetalleVenta(
        conn(), v, db::TSql(conn(), QStringLiteral("SELECT MIN(clave) FROM almacenes")).Escalar().toInt());
    QStringList componentes;
    db::TSql s(conn(), QStringLiteral("SELECT (SELECT FIRST 1 c.codigo FROM codigos c WHERE c.articulo = d.articulo "
                                      "AND c.tipo = 'P' ORDER BY c.codigo) FROM ventasdet d WHERE d.venta = :v "
                                      "AND d.juego > 0"));
    for (db::TZQuery& q = s.p(QStringLiteral("v"), clave).Abre(); !q.Eof(); q.Next())
      componentes << q.Fields(0).AsString().trimmed();
    QCOMPARE(componentes.size(), 6);
    for (const Articulo& a : art_) QVERIFY(!componentes.contains(a.codigo.trimmed()));

    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    w.grpOrden->button(orden)->click();
    rango(w);
    w.txtRegistros->selectAll();
    QTest::keyClicks(w.txtRegistros, QStringLiteral("25"));
    const QString texto = testenv::TextoReporte(w.btnImprimir).simplified();
    const bool vendido = orden != 3;
    QVERIFY2(texto.contains(QStringLiteral("KIT ESCOLAR BASICO")) == vendido, qPrintable(texto));
    for (const QString& c : componentes) QVERIFY2(texto.contains(c) != vendido, qPrintable(c + QStringLiteral(" | ") + texto));
    // The three articles of the month and the kit: 5 + 4 + 1 + 1 pieces.
    if (vendido) QVERIFY2(texto.contains(QStringLiteral("Registros: 4 11 $")), qPrintable(texto));
  }

  // Every active article without a counted sale in the range, the sold ones left out.
  void noVendidos() {
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    w.grpOrden->button(3)->click();
    rango(w);
    const QString texto = testenv::TextoReporte(w.btnImprimir);
    QVERIFY2(texto.contains(QStringLiteral("ARTÍCULOS NO VENDIDOS")), qPrintable(texto));
    for (int i = 0; i < 3; ++i) QVERIFY2(!texto.contains(art_[size_t(i)].descripcion), qPrintable(texto));
    QVERIFY2(texto.contains(art_[3].descripcion), qPrintable(texto));
    QVERIFY2(texto.contains(art_[4].descripcion), qPrintable(texto));
    const int activos = db::TSql(conn(), QStringLiteral("SELECT COUNT(*) FROM articulos WHERE estatus = 'A'"))
                            .Escalar().toInt();
    QVERIFY2(texto.contains(QStringLiteral("Registros: %1").arg(activos - 3)), qPrintable(texto));
  }

  // The unsold list shows each article's stock as the shelves hold it, the sum of its
  // warehouses (4 + 2.5), not a figure of the article's own row that no sale, purchase or
  // count moves.
  void noVendidosExistencia() {
    const int a = art_[3].clave;
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET existencia = 999 WHERE clave = :a")).p(QStringLiteral("a"), a).Ejecuta();
    db::TSql(conn(), QStringLiteral("DELETE FROM almacen_existencia WHERE cvearticulo = :a")).p(QStringLiteral("a"), a).Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia) "
                                    "SELECT FIRST 2 clave, :a, IIF(clave = (SELECT MIN(clave) FROM almacenes), 4, 2.5) "
                                    "FROM almacenes ORDER BY clave"))
        .p(QStringLiteral("a"), a).Ejecuta();
    const int almacenes = db::TSql(conn(), QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE cvearticulo = :a"))
                              .p(QStringLiteral("a"), a).Escalar().toInt();
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    w.grpOrden->button(3)->click();
    rango(w);
    const QString texto = testenv::TextoReporte(w.btnImprimir).simplified();
    const QString precio = db::TSql(conn(), QStringLiteral("SELECT CAST(precio1 AS NUMERIC(18,2)) FROM articulos WHERE clave = :a"))
                               .p(QStringLiteral("a"), a).Escalar().toString();
    const QString existencia = almacenes == 2 ? QStringLiteral("6.5") : QStringLiteral("4");
    QVERIFY2(texto.contains(QLatin1Char(' ') + existencia + QStringLiteral(" $") + precio), qPrintable(texto));
    QVERIFY2(!texto.contains(QStringLiteral(" 999 $")), qPrintable(texto));
  }

  // An expense item is no article for sale: the unsold list leaves it out.
  void noVendidosSinGastos() {
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET tipo = 4 WHERE clave = :a")).p(QStringLiteral("a"), art_[4].clave).Ejecuta();
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    w.grpOrden->button(3)->click();
    rango(w);
    const QString texto = testenv::TextoReporte(w.btnImprimir);
    QVERIFY2(texto.contains(art_[3].descripcion), qPrintable(texto));
    QVERIFY2(!texto.contains(art_[4].descripcion), qPrintable(texto));
    const int activos = db::TSql(conn(), QStringLiteral("SELECT COUNT(*) FROM articulos WHERE estatus = 'A' AND tipo <> 4"))
                            .Escalar().toInt();
    QVERIFY2(texto.contains(QStringLiteral("Registros: %1").arg(activos - 3)), qPrintable(texto));
  }

  // A range without sales gives the message, not an empty page.
  void sinVentas() {
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    w.dtInicio->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    w.dtFin->setDateTime(QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    testenv::clic(w.btnImprimir);
    QCOMPARE(testenv::textos(),
             QStringList{QStringLiteral("Reportes: No hay información para el reporte solicitado.")});
  }

  // A range whose end comes before its start holds no day: no report lists anything of it.
  // The unsold list named every active article as unsold in it.
  void rangoInvertido_data() {
    QTest::addColumn<int>("orden");
    QTest::newRow("más vendidos") << 0;
    QTest::newRow("mayor utilidad") << 1;
    QTest::newRow("menos vendidos") << 2;
    QTest::newRow("no vendidos") << 3;
  }
  void rangoInvertido() {
    QFETCH(int, orden);
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    w.grpOrden->button(orden)->click();
    w.dtInicio->setDateTime(QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
    w.dtFin->setDateTime(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    const bool mostrado =
        testenv::VistaAPdf([&] { testenv::clic(w.btnImprimir); }, tmp_.filePath(QStringLiteral("invertido.pdf")));
    const QStringList avisos = testenv::mensajes();
    ui::DialogTester::clear();
    QVERIFY(!mostrado);
    QCOMPARE(avisos, QStringList{QStringLiteral("Reportes: No hay información para el reporte solicitado.")});
  }

  void claveVacia() {
    testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("MasVendidos"), QString());
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    testenv::clic(w.btnImprimir);
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: El archivo  no existe")});
  }

  // Both pickers start now; the count starts at 10 and the arrow keys step it.
  void inicio() {
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    QVERIFY(w.dtInicio->dateTime() >= antes && w.dtFin->dateTime() >= antes);
    QCOMPARE(w.Orden(), 0);
    QCOMPARE(w.txtRegistros->value(), 10);
    w.txtRegistros->setFocus();
    QTest::keyClick(w.txtRegistros, Qt::Key_Up);
    QCOMPARE(w.txtRegistros->value(), 11);
    QTest::keyClick(w.txtRegistros, Qt::Key_Down);
    QTest::keyClick(w.txtRegistros, Qt::Key_Down);
    QCOMPARE(w.txtRegistros->value(), 9);
  }

  // A config.ini that cannot be written (a folder in its place) keeps no place but lets the
  // window close with Escape, as the other report windows do; the error left the close.
  void cierraSinConfiguracion() {
    TfrmReportesEstadisticas w;
    testenv::muestra(&w);
    testenv::ConfigSinEscritura sinEscritura;
    QVERIFY(sinEscritura.Ok());
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
  }

  // Without a stored place the window opens at 0, 0; it comes back where it was closed.
  void posicion() {
    {
      TfrmReportesEstadisticas w;
      QCOMPARE(w.pos(), QPoint(0, 0));
      testenv::muestra(&w);
      w.move(100, 200);
      testenv::clic(w.btnCancelar);
    }
    const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    QCOMPARE(ini.ReadString(QStringLiteral("RepEstadisticas"), QStringLiteral("Posx"), QString()), QStringLiteral("100"));
    QCOMPARE(ini.ReadString(QStringLiteral("RepEstadisticas"), QStringLiteral("Posy"), QString()), QStringLiteral("200"));
    TfrmReportesEstadisticas otra;
    QCOMPARE(otra.pos(), QPoint(100, 200));
  }
};

TOLVAR_TEST_MAIN(TestReportesEstadisticas)
#include "tst_ReportesEstadisticas.moc"
