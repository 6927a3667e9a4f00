// The data reset on the demo shop: per group what goes, what stays and that new rows are
// numbered from 1; the date range of the sales; the refusals (dates, open sales windows, the
// question); the backup taken first, restorable, and no change at all when it fails or when a
// group fails midway.
#include "support/TestEnv.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "settings/Inicializa.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <stdexcept>

using Inicializa::TfrmInicializa;
using ui::DialogTester;

namespace {

const QStringList kTablas = {"arteliminados", "articulos", "codigos", "almacen_existencia", "articulosimpuestos",
                             "juegos", "articulo_proveedores", "equivalencias", "precios", "cajas", "categorias",
                             "clientes", "compras", "comprobantes", "folios", "cortes", "descuentos",
                             "departamentos", "empresa", "proveedores", "retiros", "usuarios", "ticket", "tipopago",
                             "ventas", "ventasareas", "xcobrar", "xpagar", "inventario"};

} // namespace

class tst_Inicializa : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TfrmInicializa> w_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  QString valor(const QString& sql) { return testenv::scalar(conn(), sql); }
  int entero(const QString& sql) { return valor(sql).toInt(); }
  void ejecuta(const QString& sql) { conn().ExecuteDirect(sql); }
  std::map<QString, int> cuentas() {
    std::map<QString, int> r;
    for (const QString& t : kTablas) r[t] = entero(QStringLiteral("SELECT COUNT(*) FROM ") + t);
    r["existencias"] = entero(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE existencia <> 0")) +
                       entero(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE existencia <> 0"));
    return r;
  }
  QString carpetaRespaldo() { return folder_->file(QStringLiteral("Resp aldos")); }
  QStringList respaldos() { return QDir(carpetaRespaldo()).entryList(QDir::Files); }
  void abre() {
    w_ = std::make_unique<TfrmInicializa>();
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  }
  QStringList mensajes() {
    QStringList r;
    for (const ui::DialogRecord& d : DialogTester::records())
      if (d.kind != ui::DialogKind::Modal) r << d.text;
    return r;
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(dm::ConectaBaseDatos());
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("REZ"), QStringLiteral("BackupDir"), carpetaRespaldo() + QLatin1Char('/'));
    // Every table holds something to delete.
    for (const QString& t : kTablas)
      if (entero(QStringLiteral("SELECT COUNT(*) FROM ") + t) == 0) {
        if (t == QLatin1String("folios"))
          ejecuta(QStringLiteral("INSERT INTO folios (tipo, caja, numero) VALUES ('N', 1, 5)"));
        else
          ejecuta(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" DEFAULT VALUES"));
      }
    ejecuta(QStringLiteral("UPDATE articulos SET existencia = 3"));
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = 3"));
    DialogTester::clear();
  }
  void cleanup() {
    w_.reset();
    const int pendientes = DialogTester::pendingModals() + DialogTester::pendingAnswers();
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(pendientes, 0);
  }

  // One group at a time: its rows go, the rest stays, its new rows start at key 1.
  void grupos_data() {
    QTest::addColumn<QString>("casilla");
    QTest::addColumn<QStringList>("vacias");
    QTest::addColumn<QString>("claveUno");   // the table whose next new row gets key 1
    QTest::newRow("eliminados") << "chkArtEliminados" << QStringList{"arteliminados"} << "";
    QTest::newRow("articulos") << "chkArticulos"
                               << QStringList{"articulos", "codigos", "almacen_existencia", "articulosimpuestos",
                                              "juegos", "articulo_proveedores", "equivalencias", "precios",
                                              "existencias"}
                               << "articulos";
    QTest::newRow("precios") << "chkPrecios" << QStringList{"precios"} << "";
    QTest::newRow("existencias") << "chkExistencias" << QStringList{"existencias"} << "";
    QTest::newRow("cajas") << "chkCajas" << QStringList{"cajas"} << "";
    QTest::newRow("categorias") << "chkCategorias" << QStringList{"categorias"} << "categorias";
    QTest::newRow("clientes") << "chkClientes" << QStringList{"clientes"} << "clientes";
    QTest::newRow("compras") << "chkCompras" << QStringList{"compras"} << "compras";
    QTest::newRow("comprobantes") << "chkComprobantes" << QStringList{"comprobantes", "folios"} << "comprobantes";
    QTest::newRow("cortes") << "chkCortes" << QStringList{"cortes"} << "";
    QTest::newRow("descuentos") << "chkDescuentos" << QStringList{"descuentos"} << "descuentos";
    QTest::newRow("departamentos") << "chkDepartamentos" << QStringList{"departamentos"} << "departamentos";
    QTest::newRow("empresa") << "chkEmpresa" << QStringList{"empresa"} << "";
    QTest::newRow("proveedores") << "chkProveedores" << QStringList{"proveedores"} << "";
    QTest::newRow("retiros") << "chkRetiros" << QStringList{"retiros"} << "";
    QTest::newRow("usuarios") << "chkUsuarios" << QStringList{"usuarios"} << "usuarios";
    QTest::newRow("ticket") << "chkTicket" << QStringList{"ticket"} << "";
    QTest::newRow("tipos de pago") << "chkTiposPago" << QStringList{"tipopago"} << "tipopago";
    QTest::newRow("ventas pendientes") << "chkVentasPendientes" << QStringList{"ventasareas"} << "";
    QTest::newRow("por cobrar") << "chkXCobrar" << QStringList{"xcobrar"} << "xcobrar";
    QTest::newRow("por pagar") << "chkXPagar" << QStringList{"xpagar"} << "xpagar";
    QTest::newRow("inventarios") << "chkInventario" << QStringList{"inventario"} << "inventario";
  }
  void grupos() {
    QFETCH(QString, casilla);
    QFETCH(QStringList, vacias);
    QFETCH(QString, claveUno);
    const auto antes = cuentas();
    abre();
    w_->findChild<QCheckBox*>(casilla)->click();
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kFinalizo}));
    const auto despues = cuentas();
    for (const auto& [tabla, n] : antes) {
      if (vacias.contains(tabla)) {
        QVERIFY2(n > 0, qPrintable(tabla));
        QVERIFY2(despues.at(tabla) == 0, qPrintable(tabla));
      } else {
        QVERIFY2(despues.at(tabla) == n, qPrintable(tabla));
      }
    }
    if (!claveUno.isEmpty()) {
      db::TSql nueva(conn(), QStringLiteral("INSERT INTO ") + claveUno + QStringLiteral(" DEFAULT VALUES RETURNING clave"));
      nueva.Ejecuta();
      QCOMPARE(nueva.q.FieldByName(QStringLiteral("clave")).AsInteger(), 1);
    }
    QCOMPARE(respaldos().size(), 1);
  }

  // The unit equivalences take their prices with them; other prices stay.
  void equivalencias() {
    const int conEquivalencia = entero(QStringLiteral(
        "SELECT COUNT(*) FROM precios p WHERE EXISTS (SELECT 1 FROM equivalencias e WHERE e.articulo = p.articulo "
        "AND e.unidad_equi = p.unidad)"));
    const int precios = entero(QStringLiteral("SELECT COUNT(*) FROM precios"));
    QVERIFY(conEquivalencia > 0 && conEquivalencia < precios);
    abre();
    w_->chkEquivalencias->click();
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM equivalencias")), 0);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM precios")), precios - conEquivalencia);
  }

  // "&Artículos" checks "Equivalencias" and "Precios" with it.
  void articulosMarcaSusDependientes() {
    abre();
    w_->chkArticulos->click();
    QVERIFY(w_->chkEquivalencias->isChecked() && w_->chkPrecios->isChecked());
    w_->chkPrecios->click();
    QVERIFY(!w_->chkPrecios->isChecked());
    w_->chkArticulos->click();
    QVERIFY(!w_->chkEquivalencias->isChecked());
    QVERIFY(!w_->dtInicio->isVisible());
    w_->chkVentas->click();
    QVERIFY(w_->dtInicio->isVisible() && w_->dtFinal->isVisible() && w_->lblAl->isVisible());
  }

  // Sales by date, both ends included; an end before the start deletes nothing and asks nothing.
  void fechas_data() {
    QTest::addColumn<int>("inicio");   // days from the first sale
    QTest::addColumn<int>("fin");
    QTest::addColumn<QString>("quedan");   // the days of the sales left
    QTest::newRow("un dia") << 1 << 1 << "0,2";
    QTest::newRow("dos dias") << 0 << 1 << "2";
    QTest::newRow("fin antes del inicio") << 2 << 1 << "0,1,2";
  }
  void fechas() {
    QFETCH(int, inicio);
    QFETCH(int, fin);
    QFETCH(QString, quedan);
    ejecuta(QStringLiteral("DELETE FROM ventas"));
    const QDate dia(2026, 3, 10);
    for (int d = 0; d < 3; ++d)
      db::TSql(conn(), QStringLiteral("INSERT INTO ventas (fecha) VALUES (:f)")).p(QStringLiteral("f"), dia.addDays(d)).Ejecuta();
    abre();
    w_->chkVentas->click();
    w_->dtInicio->setDate(dia.addDays(inicio));
    w_->dtFinal->setDate(dia.addDays(fin));
    const bool valido = fin >= inicio;
    if (valido) DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    const QStringList esperados =
        valido ? QStringList{Inicializa::kPregunta, Inicializa::kFinalizo} : QStringList{Inicializa::kFechas};
    QCOMPARE(mensajes(), esperados);
    QCOMPARE(valor(QStringLiteral("SELECT LIST(DATEDIFF(DAY FROM CAST('2026-03-10' AS DATE) TO fecha), ',') FROM "
                                  "(SELECT fecha FROM ventas ORDER BY fecha)")),
             quedan);
    QCOMPARE(respaldos().size(), valido ? 1 : 0);
  }

  // Nothing checked: asked and finished, no backup, no change. Cancel: nothing either.
  void sinCambios_data() {
    QTest::addColumn<bool>("marca");
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<QStringList>("vistos");
    QTest::newRow("nada marcado") << false << int(ui::IDOK) << QStringList{Inicializa::kPregunta, Inicializa::kFinalizo};
    QTest::newRow("cancelado") << true << int(ui::IDCANCEL) << QStringList{Inicializa::kPregunta};
  }
  void sinCambios() {
    QFETCH(bool, marca);
    QFETCH(int, respuesta);
    QFETCH(QStringList, vistos);
    const auto antes = cuentas();
    abre();
    if (marca) w_->chkClientes->click();
    DialogTester::queueAnswer(respuesta);
    w_->btnAceptar->click();
    QCOMPARE(mensajes(), vistos);
    QVERIFY(cuentas() == antes);
    QVERIFY(respaldos().isEmpty());
  }

  // A sales or purchase tab open: refused for pending sales and purchases only.
  void ventanasAbiertas_data() {
    QTest::addColumn<QString>("casilla");
    QTest::addColumn<bool>("rechazado");
    QTest::newRow("ventas pendientes") << "chkVentasPendientes" << true;
    QTest::newRow("compras") << "chkCompras" << true;
    QTest::newRow("clientes") << "chkClientes" << false;
  }
  void ventanasAbiertas() {
    QFETCH(QString, casilla);
    QFETCH(bool, rechazado);
    const auto antes = cuentas();
    abre();
    w_->VentanasAbiertas = [] { return true; };
    w_->findChild<QCheckBox*>(casilla)->click();
    if (!rechazado) DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    if (rechazado) {
      QCOMPARE(mensajes(), QStringList{Inicializa::kCierreVentanas});
      QVERIFY(cuentas() == antes);
    } else {
      QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kFinalizo}));
    }
  }

  // A group failing midway: every table as before, generators untouched, and the backup
  // taken first restores the data.
  void falloAMitad() {
    const auto antes = cuentas();
    const QString generador = valor(QStringLiteral("SELECT GEN_ID(CLIENTES, 0) FROM rdb$database"));
    abre();
    w_->chkClientes->click();
    w_->chkCompras->click();
    w_->chkUsuarios->click();
    w_->DespuesDeGrupo = [](int orden) {
      if (orden == 9) throw std::runtime_error("falla inyectada");
    };
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    QCOMPARE(mensajes().size(), 2);
    QVERIFY(mensajes().at(1).contains(QStringLiteral("falla inyectada")));
    QVERIFY(cuentas() == antes);
    QCOMPARE(valor(QStringLiteral("SELECT GEN_ID(CLIENTES, 0) FROM rdb$database")), generador);

    QVERIFY(QFile::exists(w_->ArchivoRespaldo));
    const QString restaurada = folder_->file(QStringLiteral("restaurada.fdb"));
    db::RestoreDatabase(w_->ArchivoRespaldo, restaurada);
    auto c = folder_->connect(QStringLiteral("restaurada.fdb"));
    for (const QString& t : {QStringLiteral("clientes"), QStringLiteral("compras"), QStringLiteral("usuarios")})
      QCOMPARE(testenv::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt(), antes.at(t));
  }

  // A backup that cannot be made: the reason, nothing deleted.
  void respaldoFallido() {
    QFile estorbo(carpetaRespaldo());   // a file where the folder should be
    QVERIFY(estorbo.open(QIODevice::WriteOnly));
    estorbo.close();
    const auto antes = cuentas();
    abre();
    w_->chkClientes->click();
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    QCOMPARE(mensajes().size(), 2);
    QVERIFY(mensajes().at(1).startsWith(Inicializa::kSinRespaldo));
    QVERIFY(cuentas() == antes);
  }
};

TOLVAR_TEST_MAIN(tst_Inicializa)

#include "tst_Inicializa.moc"
