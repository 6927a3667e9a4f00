// The count check over counts applied through the count window: articles not counted (a count
// in another warehouse counts, expense items and inactive articles never show, the warehouse
// text), the shortages and surpluses with their totals (lines of a deleted count left out),
// the adjustments as the database holds them, and the report of articles not counted.
#include "support/ConteoFixture.h"
#include "support/VistaReporte.h"
#include "support/Ventanas.h"

#include "cash_reports/reports/ReportesComun.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mensajes.h"
#include "purchasing_stock/queries/ConsultaInventarios.h"
#include "purchasing_stock/counts/Inventario.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using ConsultaInventarios::TfrmConsultaInventarios;
using ui::DialogTester;

namespace {
db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
void ejecuta(const QString& sql) { conn().ExecuteDirect(sql); }
} // namespace

class TestConsultaInventarios : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TfrmConsultaInventarios> w_;
  int bodega_ = 0;
  int conteoBodega_ = 0;

  // A count of the warehouse with the captures, applied.
  int cuenta(const QString& nombre, const QString& almacen, const QStringList& capturas) {
    auto frm = testenv::AbreConteos();
    testenv::CreaConteo(*frm, nombre, almacen);
    testenv::AbreConteo(*frm, nombre);
    for (const QString& c : capturas) testenv::Captura(*frm, c);
    const int clave = db::TSql(conn(), QStringLiteral("SELECT MAX(clave) FROM inventario")).Escalar().toInt();
    // The first pass stops at the differences; the second applies them.
    for (int pasada = 0; pasada < 2; ++pasada) {
      DialogTester::queueAnswer(ui::IDOK);
      frm->mnuAfectarClick();
    }
    [&] { QCOMPARE(db::TSql(conn(), QStringLiteral("SELECT COUNT(*) FROM inventdet WHERE inventario = :c"))
                       .p(QStringLiteral("c"), clave).Escalar().toInt(), capturas.size()); }();
    return clave;
  }

  void abre() {
    w_ = std::make_unique<TfrmConsultaInventarios>();
    w_->resize(1300, 700);
    testenv::muestra(w_.get());
  }

  QStringList codigosNoInventariados() {
    QStringList r;
    for (const auto& f : w_->NoInventariados()) r << f->CodigoArticulo;
    return r;
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    rezConsts::iUsuarioActual = 1;
    bodega_ = testenv::AlmacenConteo(QStringLiteral("BODEGA"));
    testenv::ArticuloConteo(QStringLiteral("T8801"), QStringLiteral("ARTICULO CORTO"), 3, QStringLiteral("10"));
    testenv::ArticuloConteo(QStringLiteral("T8802"), QStringLiteral("ARTICULO EXACTO"), 3, QStringLiteral("4"));
    const int enBodega = testenv::ArticuloConteo(QStringLiteral("T8803"), QStringLiteral("ARTICULO DE BODEGA"), 3, QStringLiteral("6"));
    testenv::ExistenciaConteo(enBodega, QStringLiteral("BODEGA"), QStringLiteral("3"));
    testenv::ArticuloConteo(QStringLiteral("T8804"), QStringLiteral("ARTICULO SIN CONTAR"), 3, QStringLiteral("2"));
    const int inactivo = testenv::ArticuloConteo(QStringLiteral("T8805"), QStringLiteral("ARTICULO INACTIVO"), 3, QStringLiteral("1"));
    const int gasto = testenv::ArticuloConteo(QStringLiteral("T8806"), QStringLiteral("ARTICULO DE GASTO"), 4, QStringLiteral("1"));
    ejecuta(QStringLiteral("UPDATE articulos SET estatus = 'I' WHERE clave = %1").arg(inactivo));
    ejecuta(QStringLiteral("UPDATE articulos SET tipo = 4 WHERE clave = %1").arg(gasto));
    cuenta(QStringLiteral("TIENDA HOY"), QStringLiteral("TIENDA"), {QStringLiteral("8*T8801"), QStringLiteral("4*T8802")});
    conteoBodega_ = cuenta(QStringLiteral("BODEGA HOY"), QStringLiteral("BODEGA"), {QStringLiteral("1*T8803")});
    // Cost and price as the articles have them now.
    ejecuta(QStringLiteral("UPDATE articulos SET ult_costo = 5, precio1 = 7 WHERE desc_larga STARTING 'ARTICULO '"));
    DialogTester::clear();
  }
  void cleanup() {
    if (w_) w_->close();
    w_.reset();
    testenv::CierraDemo(folder_);
  }

  void noInventariados() {
    abre();
    QCOMPARE(w_->cmbAlmacen->currentText(), QStringLiteral("TIENDA"));
    testenv::clic(w_->btnBuscarInventario);
    QCOMPARE(w_->pgeGeneral->currentWidget(), w_->tabArticulosNoInventariados);
    const QStringList codigos = codigosNoInventariados();
    QVERIFY(codigos.contains(QStringLiteral("T8804")));
    // Counted here, counted only in another warehouse, inactive, an expense item: none shows.
    for (const char* c : {"T8801", "T8802", "T8803", "T8805", "T8806"}) QVERIFY2(!codigos.contains(QLatin1String(c)), c);
    QCOMPARE(w_->txtRegistros->text(), QString::number(codigos.size()));
    // BODEGA: only its stock rows; T8803 was counted there.
    w_->cmbAlmacen->setEditText(QStringLiteral("BODEGA"));
    QCOMPARE(w_->cveAlmacen, bodega_);
    QCOMPARE(codigosNoInventariados(), QStringList());
    // A text naming no warehouse keeps the previous one; an apostrophe searches normally.
    w_->cmbAlmacen->setEditText(QStringLiteral("O'NEIL"));
    QCOMPARE(w_->cveAlmacen, bodega_);
    QCOMPARE(testenv::textos(), QStringList());
    // A name longer than a warehouse's column, typed on or pasted, is cut to the column: it
    // names no warehouse, like any other, instead of the engine refusing it at every key.
    w_->cmbAlmacen->setEditText(QString(50, QLatin1Char('X')));
    w_->cmbAlmacen->lineEdit()->end(false);
    QTest::keyClick(w_->cmbAlmacen->lineEdit(), Qt::Key_Y);
    w_->cmbAlmacen->lineEdit()->selectAll();
    w_->cmbAlmacen->lineEdit()->insert(QString(60, QLatin1Char('Z')));   // as a paste inserts it
    QCOMPARE(w_->cveAlmacen, bodega_);
    QCOMPARE(testenv::textos(), QStringList());
    QCOMPARE(w_->cmbAlmacen->currentText(), QString(50, QLatin1Char('Z')));
    // A range without counts lists the counted ones too.
    w_->cmbAlmacen->setEditText(QStringLiteral("TIENDA"));
    w_->dtInventarioIni->setDate(QDate::currentDate().addDays(-9));
    w_->dtInventarioFin->setDate(QDate::currentDate().addDays(-1));
    testenv::clic(w_->btnBuscarInventario);
    QVERIFY(codigosNoInventariados().contains(QStringLiteral("T8801")));
    // So is a work warehouse in config.ini longer than the column: the window opens on none.
    w_->close();
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"),
                                                                  QString(60, QLatin1Char('T')));
    abre();
    QCOMPARE(w_->cveAlmacenTrabajo, 0);
    QCOMPARE(testenv::textos(), QStringList());
  }

  void faltantesYSobrantes() {
    abre();
    testenv::clic(w_->btnBuscar);
    QCOMPARE(w_->pgeGeneral->currentWidget(), w_->tabReportesFaltantes);
    QStringList filas;
    for (const auto& f : w_->Diferencias())
      filas << QStringLiteral("%1 %2 %3 %4 %5").arg(f->CodigoArticulo, f->ExistenciaSys.toString(), f->ExistenciaReal.toString(),
                                                    f->TotalCosto.toString(), f->TotalPrecio.toString());
    QCOMPARE(filas, (QStringList{"T8801 10.00 8.00 -10.00 -14.00", "T8803 3.00 1.00 -10.00 -14.00"}));
    QCOMPARE(w_->lstArticulos->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF7, 0xA7, 0x99));
    QCOMPARE((QStringList{w_->txtFaltanteCosto->text(), w_->txtFaltantePrecio->text(), w_->txtSobranteCosto->text(),
                          w_->txtDiferenciaCosto->text(), w_->txtDiferenciaPrecio->text()}),
             (QStringList{"-20.00", "-28.00", "0.00", "-20.00", "-28.00"}));
    // The lines of a deleted count have no date: not listed.
    ejecuta(QStringLiteral("DELETE FROM inventario WHERE clave = %1").arg(conteoBodega_));
    testenv::clic(w_->btnBuscar);
    QCOMPARE(w_->Diferencias().size(), size_t(1));
    QCOMPARE(w_->txtFaltanteCosto->text(), QStringLiteral("-10.00"));
    QCOMPARE(w_->txtFaltantePrecio->text(), QStringLiteral("-14.00"));
    QCOMPARE(w_->txtRegistrosError->text(), QStringLiteral("1"));
  }

  // A sale made between counting and applying shows as what moved meanwhile; a count with
  // nothing moved shows 0.
  void movidoAlAplicar() {
    auto frm = testenv::AbreConteos();
    testenv::CreaConteo(*frm, QStringLiteral("TIENDA DOS"), QStringLiteral("TIENDA"));
    testenv::AbreConteo(*frm, QStringLiteral("TIENDA DOS"));
    testenv::Captura(*frm, QStringLiteral("5*T8804"));
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = existencia - 1 WHERE cveArticulo = "
                           "(SELECT articulo FROM codigos WHERE codigo = 'T8804')"));
    for (int pasada = 0; pasada < 2; ++pasada) {
      DialogTester::queueAnswer(ui::IDOK);
      frm->mnuAfectarClick();
    }
    frm.reset();
    abre();
    testenv::clic(w_->btnBuscar);
    QStringList filas;
    for (int r = 0; r < w_->lstArticulos->model()->rowCount(); ++r) {
      QStringList celdas;
      for (int c = 0; c < w_->lstArticulos->model()->columnCount(); ++c)
        celdas << w_->lstArticulos->model()->index(r, c).data().toString();
      filas << celdas.mid(0, 5).join(QLatin1Char(' '));
    }
    QCOMPARE(w_->lstArticulos->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Movido al aplicar"));
    QVERIFY2(filas.contains(QStringLiteral("T8804 ARTICULO SIN CONTAR 2.00 5.00 -1.00")), qPrintable(filas.join('\n')));
    QVERIFY2(filas.contains(QStringLiteral("T8801 ARTICULO CORTO 10.00 8.00 0.00")), qPrintable(filas.join('\n')));
  }

  void ajustes() {
    abre();
    testenv::clic(w_->btnBuscarActualizaciones);
    QCOMPARE(w_->Ajustes().size(), size_t(0));
    QCOMPARE(w_->txtRegistrosAjustes->text(), QStringLiteral("0"));
    const int articulo =
        db::TSql(conn(), QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = 'ARTICULO CORTO'")).Escalar().toInt();
    ejecuta(QStringLiteral("INSERT INTO ajustes (clave, usuario, fecha) VALUES (7, 1, CURRENT_DATE + CAST('14:35:00' AS TIME))"));
    ejecuta(QStringLiteral("INSERT INTO ajustesDet (ajuste, articulo, existencia_old, existencia_New, costo_old, costo_New, "
                           "precio_old, precio_New) VALUES (7, %1, 10, 8, 5, 5.5, 7, 7.25)")
                .arg(articulo));
    testenv::clic(w_->btnBuscarActualizaciones);
    QCOMPARE(w_->txtRegistrosAjustes->text(), QStringLiteral("1"));
    QStringList celdas;
    const QAbstractItemModel* m = w_->lstAjustes->model();
    for (int c = 0; c < m->columnCount(); ++c) celdas << m->index(0, c).data().toString();
    const QString usuario = db::TSql(conn(), QStringLiteral("SELECT TRIM(nombre) FROM usuarios WHERE clave = 1")).Escalar().toString();
    QCOMPARE(celdas, (QStringList{QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 14:35"), usuario,
                                  "T8801", "ARTICULO CORTO", "10.00", "8.00", "5.00", "5.50", "7.00", "7.25"}));
  }

  // Enter in a tab's criteria runs that tab's search, as its "Buscar" would; in the result list
  // it does not search again.
  void enterBusca_data() {
    QTest::addColumn<int>("pestana");
    QTest::newRow("no inventariados") << 0;
    QTest::newRow("faltantes y sobrantes") << 1;
    QTest::newRow("actualizaciones") << 2;
  }
  void enterBusca() {
    QFETCH(int, pestana);
    abre();
    const struct {
      QWidget* tab;
      QDateTimeEdit* fecha;
      QLineEdit* registros;
      QTreeView* lista;
    } t[] = {{w_->tabArticulosNoInventariados, w_->dtInventarioFin, w_->txtRegistros, w_->lstArticulosNoInventariados},
             {w_->tabReportesFaltantes, w_->dtFinal, w_->txtRegistrosError, w_->lstArticulos},
             {w_->tabReporteActualizaciones, w_->dtActFinal, w_->txtRegistrosAjustes, w_->lstAjustes}};
    const auto& p = t[pestana];
    w_->pgeGeneral->setCurrentWidget(p.tab);
    p.registros->clear();
    p.fecha->setFocus();
    QTest::keyClick(p.fecha, Qt::Key_Return);
    QCOMPARE(w_->pgeGeneral->currentWidget(), p.tab);
    QVERIFY2(!p.registros->text().isEmpty(), "Enter did not search");
    p.registros->clear();
    p.lista->setFocus();
    QTest::keyClick(p.lista, Qt::Key_Return);
    QVERIFY(p.registros->text().isEmpty());
  }

  // A range whose end day comes before its start holds no day: neither the list nor its
  // printout names the warehouse's articles as not counted in it (they named every one).
  void noInventariadosRangoInvertido() {
    abre();
    w_->dtInventarioIni->setDate(QDate::currentDate());
    w_->dtInventarioFin->setDate(QDate::currentDate().addDays(-1));
    testenv::clic(w_->btnBuscarInventario);
    QCOMPARE(codigosNoInventariados(), QStringList());
    QCOMPARE(w_->txtRegistros->text(), QStringLiteral("0"));
    // The same day at both ends is a range of one day.
    w_->dtInventarioFin->setDate(QDate::currentDate());
    testenv::clic(w_->btnBuscarInventario);
    QVERIFY(codigosNoInventariados().contains(QStringLiteral("T8804")));
    w_->dtInventarioFin->setDate(QDate::currentDate().addDays(-1));
    DialogTester::clear();
    const bool mostrado = testenv::VistaAPdf([&] { testenv::clic(w_->btnImprimirFaltantes); },
                                             QDir(folder_->path()).filePath(QStringLiteral("invertido.pdf")));
    const QStringList avisos = testenv::mensajes();
    DialogTester::clear();
    QVERIFY(!mostrado);
    QCOMPARE(avisos, QStringList{QStringLiteral("Reportes: No hay información para el reporte solicitado.")});
  }

  void reporte() {
    abre();
    w_->dtInventarioIni->setDate(QDate(2026, 1, 2));
    const QString texto = testenv::TextoReporte(w_->btnImprimirFaltantes);
    QVERIFY2(texto.contains(QStringLiteral("02/01/2026")), qPrintable(texto));
    QVERIFY2(texto.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(texto));
    QVERIFY2(texto.contains(QStringLiteral("ARTICULO SIN CONTAR")), qPrintable(texto));
    QVERIFY2(!texto.contains(QStringLiteral("ARTICULO CORTO")), qPrintable(texto));
    // A template that names no database (its data page without the database node): told,
    // not a click that does nothing.
    const QString ruta = ReportesComun::RutaPlantilla(ConsultaInventarios::kPlantilla);
    QFile plantilla(ruta);
    QVERIFY(plantilla.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(plantilla.readAll());
    plantilla.close();
    xml.remove(QRegularExpression(QStringLiteral("<TfrxIBXDatabase [^>]*/>")));
    QVERIFY(!xml.contains(QStringLiteral("TfrxIBXDatabase")));
    QVERIFY(plantilla.open(QIODevice::WriteOnly | QIODevice::Truncate));
    plantilla.write(xml.toUtf8());
    plantilla.close();
    DialogTester::clear();
    testenv::clic(w_->btnImprimirFaltantes);
    QCOMPARE(testenv::textos(),
             QStringList{QStringLiteral("Error: No se puede mostrar el reporte: la plantilla \"%1\" no indica la base de "
                                        "datos de la que lee, o no se pudo copiar a la carpeta temporal.")
                             .arg(QDir::toNativeSeparators(ruta))});
    // Without the template: its message, nothing else.
    QVERIFY(QFile::remove(ruta));
    DialogTester::clear();
    testenv::clic(w_->btnImprimirFaltantes);
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: El archivo InventarioFaltantesInventariar.fr3 no existe")});
  }
};

TOLVAR_TEST_MAIN(TestConsultaInventarios)
#include "tst_ConsultaInventarios.moc"
