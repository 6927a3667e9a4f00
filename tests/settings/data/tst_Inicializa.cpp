// The data reset on the demo shop: per group what goes, what stays and that new rows are
// numbered from 1; no setting left naming a key that is gone; the date range of the sales; the
// refusals (dates, open sales windows, the question); the backup taken first, restorable, and
// no change at all when it fails, hangs, is cancelled or when a group fails midway.
#include "support/GbakFalso.h"
#include "support/OtraCaja.h"
#include "support/TestEnv.h"

#include "core/users/Credenciales.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "settings/data/Inicializa.h"
#include "settings/Respaldo.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <signal.h>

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

// The kinds whose keys a generator gives, and the integer columns of the schema that name
// such a key: by the column's name, plus the few that carry another name.
const QStringList kClases = {"articulos", "categorias", "clientes", "compras", "comprobantes", "descuentos",
                             "departamentos", "usuarios", "tipopago", "xcobrar", "xpagar", "inventario"};
const std::map<QString, QStringList> kColumnasPorNombre = {
    {"articulos", {"ARTICULO", "CVEARTICULO"}}, {"categorias", {"CATEGORIA"}},   {"clientes", {"CLIENTE"}},
    {"compras", {"COMPRA", "CVECOMPRA"}},       {"comprobantes", {"COMPROBANTE"}}, {"descuentos", {}},
    {"departamentos", {"DEPARTAMENTO"}},        {"usuarios", {"USUARIO"}},       {"tipopago", {"TIPOPAGO"}},
    {"xcobrar", {"XCOBRAR"}},                   {"xpagar", {"XPAGAR"}},          {"inventario", {"INVENTARIO"}}};
const std::map<QString, QStringList> kOtrasColumnas = {
    {"articulos", {"MERMAS.CLAVE", "MERMASBACKUP.CLAVE", "ETIQUETADO.CLAVE", "JUEGOS.CLAVE", "COMPRASBACKUPDET.CLAVE"}},
    {"compras", {"HISTORIALEXISTENCIA.CVEMOVTO:0"}},
    {"tipopago", {"CONFIG.PAGODEF", "CONFIG.PAGOCOMPRAS"}},
    {"inventario", {"HISTORIALEXISTENCIA.CVEMOVTO:11"}}};

// The settings that name a key of a kind: after any reset, none names a key that is gone.
const std::map<QString, QString> kAjustes = {{"CONFIG.PAGODEF", "tipopago"}, {"CONFIG.PAGOCOMPRAS", "tipopago"}};

const QString kAdmin = QStringLiteral("COALESCE(tipousuario, 0) = 1 AND COALESCE(estatus, '') = 'A'");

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
    // The reset of the users keeps the active administrators.
    r["usuarios"] = entero(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE NOT (") + kAdmin + ")");
    r["administradores"] = entero(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE ") + kAdmin);
    r["existencias"] = entero(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE existencia <> 0")) +
                       entero(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE existencia <> 0"));
    return r;
  }
  // "TABLA.COLUMNA" (or "TABLA.COLUMNA:evento" for the stock history) of every reference to
  // a key of the kind.
  QStringList referencias(const QString& clase) {
    QStringList r = kOtrasColumnas.count(clase) ? kOtrasColumnas.at(clase) : QStringList();
    for (const QString& nombre : kColumnasPorNombre.at(clase)) {
      db::TSql q(conn(), QStringLiteral(
                             "SELECT TRIM(rf.rdb$relation_name) || '.' || TRIM(rf.rdb$field_name) FROM rdb$relation_fields rf "
                             "JOIN rdb$fields f ON f.rdb$field_name = rf.rdb$field_source "
                             "JOIN rdb$relations r ON r.rdb$relation_name = rf.rdb$relation_name "
                             "WHERE rf.rdb$field_name = :nombre AND f.rdb$field_type IN (7, 8, 16) "
                             "AND COALESCE(f.rdb$field_scale, 0) = 0 AND COALESCE(r.rdb$system_flag, 0) = 0 "
                             "AND r.rdb$view_blr IS NULL"));
      q.p(QStringLiteral("nombre"), nombre);
      q.Abre();
      for (; !q.q.Eof(); q.q.Next()) r << q.q.Fields(0).AsString();
    }
    return r;
  }
  static void parte(const QString& ref, QString& tabla, QString& columna, QString& evento) {
    const QStringList a = ref.split(QLatin1Char(':'));
    tabla = a[0].section(QLatin1Char('.'), 0, 0);
    columna = a[0].section(QLatin1Char('.'), 1, 1);
    evento = a.size() > 1 ? a[1] : QString();
  }
  // Every reference to a key of every kind points at key (rows added where a table is empty).
  void apuntaA(int clave) {
    for (const QString& clase : kClases)
      for (const QString& ref : referencias(clase)) {
        QString tabla, columna, evento;
        parte(ref, tabla, columna, evento);
        if (!evento.isEmpty()) {   // one stock-history row of that event
          ejecuta(QStringLiteral("INSERT INTO %1 (%2, evento) VALUES (%3, %4)").arg(tabla, columna).arg(clave).arg(evento));
          continue;
        }
        if (entero(QStringLiteral("SELECT COUNT(*) FROM ") + tabla) == 0) {
          try {
            ejecuta(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tabla));
          } catch (const std::exception&) {
          }
        }
        const QString sql = QStringLiteral("UPDATE %1 SET %2 = %3").arg(tabla, columna, QString::number(clave));
        try {
          ejecuta(sql);
        } catch (const db::EZDatabaseError&) {
          ejecuta(sql + QStringLiteral(" ROWS 1"));   // a unique key: one row is enough
        }
      }
  }
  // A new row of the kind: its key, named by no other row.
  void nuevaSinHerencia(const QString& clase) {
    db::TSql nueva(conn(), QStringLiteral("INSERT INTO ") + clase + QStringLiteral(" DEFAULT VALUES RETURNING clave"));
    nueva.Ejecuta();
    const int clave = nueva.q.FieldByName(QStringLiteral("clave")).AsInteger();
    for (const QString& ref : referencias(clase)) {
      QString tabla, columna, evento;
      parte(ref, tabla, columna, evento);
      const int n = entero(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3%4")
                               .arg(tabla, columna, QString::number(clave),
                                    evento.isEmpty() ? QString() : QStringLiteral(" AND evento = ") + evento));
      QVERIFY2(n == 0, qPrintable(QStringLiteral("%1 %2 hereda %3 filas de %4").arg(clase).arg(clave).arg(n).arg(ref)));
    }
  }
  // Settings that name a key no row of its kind has.
  QStringList ajustesHuerfanos() {
    QStringList r;
    for (const auto& [ajuste, clase] : kAjustes) {
      QString tabla, columna, evento;
      parte(ajuste, tabla, columna, evento);
      const QString valores = valor(QStringLiteral("SELECT LIST(a.%2) FROM %1 a WHERE a.%2 IS NOT NULL AND NOT EXISTS "
                                                   "(SELECT 1 FROM %3 k WHERE k.clave = a.%2)")
                                        .arg(tabla, columna, clase));
      if (!valores.isEmpty()) r << ajuste + QStringLiteral(" = ") + valores;
    }
    return r;
  }
  QString carpetaRespaldo() { return folder_->file(QStringLiteral("Resp aldos")); }
  // The tables of groups reset the database many times: there a stand-in gbak copies the
  // database file (let go while it runs), which is quick. The real gbak makes the backups of
  // the tests further down, which restore them.
  void gbakRapido() {
    const QString s = testenv::GbakFalso(folder_->file(QStringLiteral("gbak copia.sh")), "#!/bin/sh\ncat \"$2\" > \"$3\"\n");
    QVERIFY(!s.isEmpty());
    Respaldo::ProgramaGbak() = s;
  }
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
    if (!qEnvironmentVariableIsEmpty("TOLVAR_RESPALDO_SIN_FIN")) return;   // the child of respaldoInterrumpido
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
    if (entero(QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE NOT (") + kAdmin + ")") == 0)
      ejecuta(QStringLiteral("INSERT INTO usuarios (login, nombre, tipousuario, estatus) VALUES ('CAJERO', 'CAJERO', 2, 'A')"));
    ejecuta(QStringLiteral("UPDATE articulos SET existencia = 3"));
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = 3"));
    DialogTester::clear();
  }
  void cleanup() {
    Respaldo::ProgramaGbak() = QStringLiteral("/usr/bin/gbak");
    Respaldo::Limites() = Respaldo::TLimites();
    if (!folder_) return;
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
    QTest::addColumn<QString>("claveUno");   // the kind whose next new row must inherit nothing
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
    QTest::newRow("proveedores") << "chkProveedores" << QStringList{"proveedores", "articulo_proveedores"} << "";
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
    gbakRapido();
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
    if (!claveUno.isEmpty()) nuevaSinHerencia(claveUno);
    QCOMPARE(respaldos().size(), 1);
  }

  // Every reset choice on a database where every reference points at key 1 (sales, purchase
  // lines, receivables, stock history, discounts, permissions, the default payment kinds, ...):
  // afterwards no setting names a key that is gone, and a new row of each kind takes a key
  // nothing else names.
  void nadaHeredado_data() {
    QTest::addColumn<QStringList>("casillas");
    for (const char* c :
         {"chkArtEliminados", "chkArticulos", "chkEquivalencias", "chkPrecios", "chkExistencias", "chkCajas",
          "chkCategorias", "chkClientes", "chkCompras", "chkComprobantes", "chkCortes", "chkDescuentos",
          "chkDepartamentos", "chkEmpresa", "chkProveedores", "chkRetiros", "chkUsuarios", "chkTicket", "chkTiposPago",
          "chkVentas", "chkVentasPendientes", "chkXCobrar", "chkXPagar", "chkInventario"})
      QTest::newRow(c) << QStringList{QString::fromLatin1(c)};
    QTest::newRow("todo") << QStringList{"*"};
  }
  void nadaHeredado() {
    QFETCH(QStringList, casillas);
    gbakRapido();
    apuntaA(1);
    abre();
    for (QCheckBox* c : w_->findChildren<QCheckBox*>())
      if (casillas.contains(QStringLiteral("*")) || casillas.contains(c->objectName())) c->setChecked(true);
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kFinalizo}));
    QCOMPARE(ajustesHuerfanos(), QStringList());
    for (const QString& clase : kClases) nuevaSinHerencia(clase);
  }

  // A group leaves no row of another table that only made sense with the rows it deleted: the
  // open tickets, counts, shrinkage and purchases of the articles gone, the articles' search
  // copy, the open tickets and purchases of the users gone, the counted cash of the cuts gone,
  // the lines and payments of the sales gone. The rows are made first (`filas` counts them).
  void sinHuerfanos_data() {
    QTest::addColumn<QString>("casilla");
    QTest::addColumn<QString>("prepara");
    QTest::addColumn<QString>("filas");
    QTest::addColumn<QString>("huerfanas");
    const QString sinArticulo =
        QStringLiteral(" WHERE %1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM articulos a WHERE a.clave = %1)");
    QTest::newRow("tickets abiertos") << "chkArticulos"
                                      << "INSERT INTO ventasareas (ticket, caja, usuario, orden, articulo, codigo, descrip, "
                                         "cantidad, precio) SELECT FIRST 1 7, 1, 1, 1, clave, 'X', 'X', 1, 10 FROM articulos"
                                      << "SELECT COUNT(*) FROM ventasareas WHERE articulo IS NOT NULL"
                                      << "SELECT COUNT(*) FROM ventasareas v" + sinArticulo.arg("v.articulo");
    QTest::newRow("conteos abiertos") << "chkArticulos"
                                      << "INSERT INTO inventariobackup (inventario, articulo, cantidad) SELECT FIRST 1 "
                                         "(SELECT MAX(clave) FROM inventario), clave, 1 FROM articulos"
                                      << "SELECT COUNT(*) FROM inventariobackup WHERE articulo IS NOT NULL"
                                      << "SELECT COUNT(*) FROM inventariobackup b" + sinArticulo.arg("b.articulo");
    QTest::newRow("mermas abiertas") << "chkArticulos"
                                     << "INSERT INTO mermasbackup (clave, articulo, cantidad) SELECT FIRST 1 clave, 'X', 1 "
                                        "FROM articulos"
                                     << "SELECT COUNT(*) FROM mermasbackup WHERE clave IS NOT NULL"
                                     << "SELECT COUNT(*) FROM mermasbackup m" + sinArticulo.arg("m.clave");
    QTest::newRow("compras abiertas") << "chkArticulos"
                                      << "INSERT INTO comprasbackupdet (ticket, caja, usuario, clave, codigo, articulo, "
                                         "cantidad) SELECT FIRST 1 3, 1, 1, clave, 'X', 'X', 1 FROM articulos"
                                      << "SELECT COUNT(*) FROM comprasbackupdet WHERE clave IS NOT NULL"
                                      << "SELECT COUNT(*) FROM comprasbackupdet c" + sinArticulo.arg("c.clave");
    QTest::newRow("copia de búsqueda") << "chkArticulos" << ""
                                       << "SELECT COUNT(*) FROM descripciones_busqueda"
                                       << "SELECT COUNT(*) FROM descripciones_busqueda d" + sinArticulo.arg("d.clave");
    QTest::newRow("conteo de caja de los cortes")
        << "chkCortes"
        << "EXECUTE BLOCK AS BEGIN "
           "INSERT INTO cortes (fecha, hora, fechahorainicial, fechahorafinal, usuario, caja) VALUES "
           "('2026-03-10', '21:00:00', '2026-03-10 08:00:00', '2026-03-10 21:00:00', 1, 1); "
           "INSERT INTO corteusuarios (usuario, fecha, hora, fechainicial, fechafinal) VALUES "
           "(1, '2026-03-10', '21:00:00', '2026-03-10 08:00:00', '2026-03-10 21:00:00'); END"
        << "SELECT COUNT(*) FROM corteusuarios"
        << "SELECT COUNT(*) FROM corteusuarios u WHERE NOT EXISTS (SELECT 1 FROM cortes c WHERE c.fechahorafinal "
           "IS NOT DISTINCT FROM u.fechafinal)";
    // The open tickets and purchases of the users gone: no one can log in to reopen them.
    const QString sinUsuario =
        QStringLiteral(" WHERE %1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM usuarios u WHERE u.clave = %1)");
    QTest::newRow("tickets abiertos de los usuarios")
        << "chkUsuarios"
        << "INSERT INTO ventasareas (ticket, caja, usuario, orden, codigo, descrip, cantidad, precio) "
           "SELECT FIRST 1 8, 1, clave, 1, 'X', 'X', 1, 10 FROM usuarios WHERE NOT (" + kAdmin + ")"
        << "SELECT COUNT(*) FROM ventasareas WHERE usuario IS NOT NULL"
        << "SELECT COUNT(*) FROM ventasareas v" + sinUsuario.arg("v.usuario");
    QTest::newRow("compras abiertas de los usuarios")
        << "chkUsuarios"
        << "INSERT INTO comprasbackupdet (ticket, caja, usuario, codigo, articulo, cantidad) "
           "SELECT FIRST 1 4, 1, clave, 'X', 'X', 1 FROM usuarios WHERE NOT (" + kAdmin + ")"
        << "SELECT COUNT(*) FROM comprasbackupdet WHERE usuario IS NOT NULL"
        << "SELECT COUNT(*) FROM comprasbackupdet c" + sinUsuario.arg("c.usuario");
    // The sales of the range go with their lines, line taxes, payments and dollars received.
    QTest::newRow("renglones y pagos de las ventas")
        << "chkVentas"
        << "EXECUTE BLOCK AS DECLARE v INTEGER; BEGIN "
           "INSERT INTO ventas (fecha, total) VALUES (CURRENT_DATE, 10) RETURNING clave INTO :v; "
           "INSERT INTO ventasdet (venta, orden, articulo, cantidad, precio) VALUES (:v, 1, 1, 1, 10); "
           "INSERT INTO ventasdetimpuestos (venta, articulo, orden, importe) VALUES (:v, 1, 1, 1.38); "
           "INSERT INTO ventaspago (venta, tipopago, importe) VALUES (:v, 1, 10); "
           "INSERT INTO controldolares (venta, dolares, tipocambio) VALUES (:v, 1, 17); END"
        << "SELECT COUNT(*) FROM ventas WHERE fecha = CURRENT_DATE"
        << "SELECT (SELECT COUNT(*) FROM ventasdet d WHERE NOT EXISTS (SELECT 1 FROM ventas v WHERE v.clave = d.venta)) + "
           "(SELECT COUNT(*) FROM ventasdetimpuestos i WHERE NOT EXISTS (SELECT 1 FROM ventas v WHERE v.clave = i.venta)) + "
           "(SELECT COUNT(*) FROM ventaspago p WHERE NOT EXISTS (SELECT 1 FROM ventas v WHERE v.clave = p.venta)) + "
           "(SELECT COUNT(*) FROM controldolares c WHERE NOT EXISTS (SELECT 1 FROM ventas v WHERE v.clave = c.venta)) "
           "FROM rdb$database";
    // The suppliers' article links, fingerprints and warehouse exclusions go with them.
    QTest::newRow("vínculos de los proveedores")
        << "chkProveedores"
        << "EXECUTE BLOCK AS DECLARE p INTEGER; BEGIN "
           "SELECT MIN(clave) FROM proveedores INTO :p; "
           "INSERT INTO articulo_proveedores (articulo, proveedor, costo) SELECT FIRST 1 clave, :p, 5 FROM articulos; "
           "INSERT INTO fingerproveedor (proveedor, id, template) VALUES (:p, 1, 'huella'); "
           "INSERT INTO almacen_proveedores_excluidos (cveproveedor) VALUES (:p); END"
        << "SELECT (SELECT COUNT(*) FROM articulo_proveedores WHERE proveedor IS NOT NULL) * "
           "(SELECT COUNT(*) FROM fingerproveedor) * (SELECT COUNT(*) FROM almacen_proveedores_excluidos) "
           "FROM rdb$database"
        << "SELECT (SELECT COUNT(*) FROM articulo_proveedores a WHERE NOT EXISTS "
           "(SELECT 1 FROM proveedores p WHERE p.clave = a.proveedor)) + "
           "(SELECT COUNT(*) FROM fingerproveedor f WHERE f.proveedor IS NOT NULL AND NOT EXISTS "
           "(SELECT 1 FROM proveedores p WHERE p.clave = f.proveedor)) + "
           "(SELECT COUNT(*) FROM almacen_proveedores_excluidos e WHERE e.cveproveedor IS NOT NULL AND NOT EXISTS "
           "(SELECT 1 FROM proveedores p WHERE p.clave = e.cveproveedor)) FROM rdb$database";
  }
  void sinHuerfanos() {
    QFETCH(QString, casilla);
    QFETCH(QString, prepara);
    QFETCH(QString, filas);
    QFETCH(QString, huerfanas);
    gbakRapido();
    if (!prepara.isEmpty()) ejecuta(prepara);
    QVERIFY(entero(filas) > 0);
    QCOMPARE(entero(huerfanas), 0);
    abre();
    w_->findChild<QCheckBox*>(casilla)->click();
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kFinalizo}));
    QCOMPARE(entero(huerfanas), 0);
  }

  // The users' reset keeps the active administrators and their permissions: the shop can log
  // in afterwards. Without one it is refused and nothing changes.
  void usuariosConservaAdministrador_data() {
    QTest::addColumn<bool>("hayAdministrador");
    QTest::newRow("con administrador") << true;
    QTest::newRow("sin administrador activo") << false;
  }
  void usuariosConservaAdministrador() {
    QFETCH(bool, hayAdministrador);
    if (!hayAdministrador) ejecuta(QStringLiteral("UPDATE usuarios SET estatus = 'B' WHERE tipousuario = 1"));
    const auto antes = cuentas();
    const int permisos = entero(QStringLiteral(
        "SELECT COUNT(*) FROM permisos p JOIN usuarios u ON u.clave = p.usuario WHERE ") + kAdmin);
    abre();
    w_->chkUsuarios->click();
    if (hayAdministrador) DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    if (!hayAdministrador) {
      QCOMPARE(mensajes(), QStringList{Inicializa::kSinAdministrador});
      QVERIFY(cuentas() == antes);
      QVERIFY(respaldos().isEmpty());
      return;
    }
    QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kFinalizo}));
    QVERIFY(antes.at("administradores") > 0);
    QCOMPARE(cuentas().at("administradores"), antes.at("administradores"));
    QCOMPARE(cuentas().at("usuarios"), 0);
    QVERIFY(permisos > 0);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM permisos")), permisos);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM privilegios p WHERE NOT EXISTS "
                                   "(SELECT 1 FROM usuarios u WHERE u.clave = p.usuario)")),
             0);
    // The demo's administrator still logs in.
    db::TZQuery q(&conn());
    Credenciales::TUsuario u;
    QCOMPARE(Credenciales::VerificaCredenciales(q, QStringLiteral("ADMIN"), QStringLiteral("quilt"), u),
             Credenciales::crValidas);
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

  // Enter on the focused "Cancelar" closes the window and asks nothing: it is not taken for
  // "Aceptar" (which asks whether to delete, and deletes on a second Enter).
  void enterEnCancelar() {
    const auto antes = cuentas();
    abre();
    w_->chkClientes->click();
    w_->btnCancelar->setFocus();
    QVERIFY(w_->btnCancelar->hasFocus());
    QTest::keyClick(w_->btnCancelar, Qt::Key_Return);
    QCOMPARE(mensajes(), QStringList());
    QVERIFY(!w_->isVisible());
    QCOMPARE(w_->result(), int(QDialog::Rejected));
    QVERIFY(cuentas() == antes);
  }

  // A sales or purchase tab open: refused for the groups that delete open tickets' or
  // purchases' lines (pending sales, purchases, articles, users) only.
  void ventanasAbiertas_data() {
    QTest::addColumn<QString>("casilla");
    QTest::addColumn<bool>("rechazado");
    QTest::newRow("ventas pendientes") << "chkVentasPendientes" << true;
    QTest::newRow("compras") << "chkCompras" << true;
    QTest::newRow("articulos") << "chkArticulos" << true;   // their open-ticket lines go with them
    QTest::newRow("usuarios") << "chkUsuarios" << true;     // the open tickets of the users gone too
    QTest::newRow("clientes") << "chkClientes" << false;
  }
  void ventanasAbiertas() {
    QFETCH(QString, casilla);
    QFETCH(bool, rechazado);
    // The open ticket of a cashier, on the tab open at this register.
    ejecuta(QStringLiteral("INSERT INTO ventasareas (ticket, caja, usuario, orden, codigo, descrip, cantidad, precio) "
                           "SELECT FIRST 1 9, 1, clave, 1, 'X', 'X', 1, 10 FROM usuarios WHERE NOT (") +
            kAdmin + QStringLiteral(")"));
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

  // Another register sells while the reset runs, its sale holding an article's row: the reset
  // waits for that sale and then runs whole, instead of stopping with the database's conflict.
  void otraCajaVendiendo() {
    gbakRapido();
    abre();
    w_->chkArtEliminados->click();
    w_->chkExistencias->click();
    std::unique_ptr<testenv::OtraCaja> otra;
    w_->DespuesDeGrupo = [&](int orden) {
      if (orden == 1 && !otra)
        otra = std::make_unique<testenv::OtraCaja>(
            *folder_,
            QStringLiteral("UPDATE articulos SET existencia = existencia - :otro "
                           "WHERE clave = (SELECT MIN(clave) FROM articulos)"),
            1, 1000, false);
    };
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    QVERIFY(otra);
    otra->Termina();
    QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kFinalizo}));
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE existencia <> 0")), 0);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM arteliminados")), 0);
  }

  // Another register adds a row of a group being reset (a customer, a user) while the reset
  // runs, after the reset deleted that group, and commits it a moment later: the reset waits
  // for it and keeps it (it came after the deletion), and the generator restarts above its key,
  // so the new rows numbered after the reset never run into it. When the reset meets a
  // conflict afterwards and runs again, the run made again deletes that row as well.
  void otraCajaDaAltaDurante_data() {
    QTest::addColumn<QString>("casilla");
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("valores");
    QTest::addColumn<bool>("repite");
    QTest::newRow("clientes") << "chkClientes" << "clientes" << "DEFAULT VALUES" << false;
    QTest::newRow("categorias") << "chkCategorias" << "categorias" << "DEFAULT VALUES" << false;
    QTest::newRow("usuarios") << "chkUsuarios" << "usuarios"
                              << "(login, nombre, tipousuario, estatus) VALUES ('OTRA', 'OTRA', 2, 'A')" << false;
    QTest::newRow("clientes, corrida repetida") << "chkClientes" << "clientes" << "DEFAULT VALUES" << true;
  }
  void otraCajaDaAltaDurante() {
    QFETCH(QString, casilla);
    QFETCH(QString, tabla);
    QFETCH(QString, valores);
    QFETCH(bool, repite);
    gbakRapido();
    abre();
    w_->findChild<QCheckBox*>(casilla)->click();
    std::unique_ptr<testenv::OtraCaja> otra;
    int suya = 0;
    w_->DespuesDeGrupo = [&](int) {
      if (otra) return;
      otra = std::make_unique<testenv::OtraCaja>(
          *folder_,
          QStringLiteral("EXECUTE BLOCK (otro INTEGER = :otro) AS BEGIN INSERT INTO ") + tabla + QLatin1Char(' ') +
              valores + QStringLiteral("; END"),
          0, 1500, false);
      // Its key: the generator's last, as nothing else here takes one.
      suya = entero(QStringLiteral("SELECT GEN_ID(") + tabla + QStringLiteral(", 0) FROM rdb$database"));
      if (repite)
        throw db::EZDatabaseError(QStringLiteral("update conflicts with concurrent update"), 335544451);
    };
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    QVERIFY(otra);
    otra->Termina();
    QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kFinalizo}));
    QVERIFY(suya > 0);
    // This register adds rows of that kind until it passes the other's key.
    for (int clave = 0; clave <= suya;) {
      db::TSql s(conn(), QStringLiteral("INSERT INTO ") + tabla + QLatin1Char(' ') +
                             QString(valores).replace(QStringLiteral("OTRA"), QStringLiteral("N%1").arg(clave)) +
                             QStringLiteral(" RETURNING clave"));
      try {
        s.Ejecuta();
      } catch (const db::EZDatabaseError& e) {
        QFAIL(qPrintable(QStringLiteral("la clave %1 ya era de otra caja: %2").arg(suya).arg(e.Message())));
      }
      clave = s.q.FieldByName(QStringLiteral("clave")).AsInteger();
    }
    // The other's row: kept when added after the deletion, deleted by the run made again.
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM ") + tabla + QStringLiteral(" WHERE clave = ") +
                    QString::number(suya)),
             repite ? 0 : 1);
  }

  // Another register is saving a customer when the reset starts, and commits it while the
  // reset runs: the reset waits for that save and deletes its customer too, as it deletes
  // every customer committed before it; no customer is left behind whose key the restarted
  // generator gives again.
  void otraCajaGuardandoAlEmpezar() {
    gbakRapido();
    abre();
    w_->chkClientes->click();
    const int antes = entero(QStringLiteral("SELECT GEN_ID(CLIENTES, 0) FROM rdb$database"));
    testenv::OtraCaja otra(*folder_,
                           QStringLiteral("EXECUTE BLOCK (otro INTEGER = :otro) AS BEGIN "
                                          "INSERT INTO clientes (nombre) VALUES ('OTRA CAJA'); END"),
                           0, 2000, false);
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    otra.Termina();
    QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kFinalizo}));
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM clientes")), 0);
    // New customers up to past the key the other register took: none meets a taken key.
    for (int clave = 0; clave <= antes + 1;) {
      db::TSql alta(conn(), QStringLiteral("INSERT INTO clientes (nombre) VALUES ('NUEVO') RETURNING clave"));
      try {
        alta.Ejecuta();
      } catch (const db::EZDatabaseError& e) {
        QFAIL(qPrintable(e.Message()));
      }
      clave = alta.q.FieldByName(QStringLiteral("clave")).AsInteger();
    }
  }

  // Another register is saving a sale of the newest customer when the reset of the customers
  // starts, and commits it while the reset runs: the generator restarts above that customer's
  // key, so no new customer takes over that sale.
  void otraCajaVendeAlClienteAlEmpezar() {
    gbakRapido();
    db::TSql nuevo(conn(), QStringLiteral("INSERT INTO clientes (nombre) VALUES ('EL MAS NUEVO') RETURNING clave"));
    nuevo.Ejecuta();
    const int suyo = nuevo.q.FieldByName(QStringLiteral("clave")).AsInteger();
    abre();
    w_->chkClientes->click();
    testenv::OtraCaja otra(*folder_,
                           QStringLiteral("INSERT INTO ventas (caja, fecha, cliente, total) "
                                          "VALUES (2, CURRENT_DATE, :otro, 100)"),
                           suyo, 1500, false);
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    otra.Termina();
    QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kFinalizo}));
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM ventas WHERE cliente = %1").arg(suyo)), 1);
    for (int clave = 0; clave < suyo;) {
      db::TSql alta(conn(), QStringLiteral("INSERT INTO clientes (nombre) VALUES ('NUEVO') RETURNING clave"));
      alta.Ejecuta();
      clave = alta.q.FieldByName(QStringLiteral("clave")).AsInteger();
      QVERIFY2(clave != suyo, "un cliente nuevo toma la venta de otro");
    }
  }

  // Another register's save holds the customers longer than the reset waits: the reset says
  // so in Spanish and deletes nothing.
  void otraCajaNoTermina() {
    gbakRapido();
    abre();
    w_->chkClientes->click();
    w_->chkArtEliminados->click();
    w_->Reintentos.MsMaximo = 1500;
    conn().LockTimeout = 1;
    const auto antes = cuentas();
    testenv::OtraCaja otra(*folder_,
                           QStringLiteral("EXECUTE BLOCK (otro INTEGER = :otro) AS BEGIN "
                                          "INSERT INTO clientes (nombre) VALUES ('OTRA CAJA'); END"),
                           0, 6000, false);
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kOcupada}));
    QVERIFY(cuentas() == antes);
    otra.Termina();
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
    for (const QString& t : {QStringLiteral("clientes"), QStringLiteral("compras")})
      QCOMPARE(testenv::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM ") + t).toInt(), antes.at(t));
    QCOMPARE(testenv::scalar(*c, QStringLiteral("SELECT COUNT(*) FROM usuarios")).toInt(),
             antes.at("usuarios") + antes.at("administradores"));
  }

  // Run as a child by respaldoInterrumpido: backs its database up again and again into the
  // folder it is given, until killed.
  void respaldaSinFin() {
    const QString carpeta = qEnvironmentVariable("TOLVAR_RESPALDO_SIN_FIN");
    if (carpeta.isEmpty()) QSKIP("only as the other process of respaldoInterrumpido");
    const QString base = qEnvironmentVariable("TOLVAR_RESPALDO_BASE");
    for (int n = 1; n < 10000; ++n)
      db::BackupDatabase(base, carpeta + QStringLiteral("/backup-%1.fbk").arg(n));
  }

  // The reset's backup killed while it is written: never a file under a backup's name that
  // is not whole (each one restores), and the hidden partial file it leaves goes at the next
  // reset.
  void respaldoInterrumpido() {
    const QString carpeta = carpetaRespaldo();
    QVERIFY(QDir().mkpath(carpeta));
    // The child's own copy of the shop's database.
    const QString base = folder_->file(QStringLiteral("copia.fdb"));
    db::BackupDatabase(folder_->ventas(), folder_->file(QStringLiteral("copia.fbk")));
    db::RestoreDatabase(folder_->file(QStringLiteral("copia.fbk")), base);
    QStringList parciales;
    for (int intento = 0; intento < 20 && parciales.isEmpty(); ++intento) {
      QProcess hijo;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("TOLVAR_RESPALDO_SIN_FIN"), carpeta);
      env.insert(QStringLiteral("TOLVAR_RESPALDO_BASE"), base);
      hijo.setProcessEnvironment(env);
      hijo.start(QCoreApplication::applicationFilePath(), testenv::ArgumentosHijo({QStringLiteral("respaldaSinFin")}));
      QVERIFY(hijo.waitForStarted());
      QElapsedTimer espera;
      espera.start();
      // Killed while a partial file is there, after a few whole backups.
      while (espera.elapsed() < 20000) {
        const QStringList todos = QDir(carpeta).entryList(QDir::Files | QDir::Hidden);
        if (todos.size() > 2 && !todos.filter(QStringLiteral(".parcial")).isEmpty()) break;
        QThread::msleep(2);
      }
      ::kill(pid_t(hijo.processId()), SIGKILL);
      hijo.waitForFinished(10000);
      parciales = QDir(carpeta).entryList({QStringLiteral(".*.parcial")}, QDir::Files | QDir::Hidden);
    }
    QVERIFY(!parciales.isEmpty());
    const QStringList respaldos = QDir(carpeta).entryList({QStringLiteral("*.fbk")}, QDir::Files);
    QVERIFY(!respaldos.isEmpty());
    for (const QString& r : respaldos) {
      const QString restaurada = folder_->file(QStringLiteral("r-") + r + QStringLiteral(".fdb"));
      try {
        db::RestoreDatabase(carpeta + QLatin1Char('/') + r, restaurada);
      } catch (const std::exception& e) {
        QFAIL(qPrintable(r + QStringLiteral(": ") + QString::fromUtf8(e.what())));
      }
      QFile::remove(restaurada);
    }
    // The next reset: its own backup, and the leftover gone.
    abre();
    w_->chkRetiros->click();
    DialogTester::queueAnswer(ui::IDOK);
    w_->btnAceptar->click();
    QCOMPARE(mensajes(), (QStringList{Inicializa::kPregunta, Inicializa::kFinalizo}));
    QCOMPARE(QDir(carpeta).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(QFile::exists(w_->ArchivoRespaldo));
  }

  // The reset's backup by a gbak that never ends: ended with its process group at the time
  // limit, when its file stops growing, or by the window's Cancelar while it runs;
  // the reason is shown, nothing is deleted, no file is left, the window stays usable and the
  // database is open again.
  void respaldoQueNoTermina_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("motivo");
    QTest::newRow("tiempo") << "tiempo" << "gbak no terminó en";
    QTest::newRow("sin avance") << "avance" << "El respaldo dejó de avanzar";
    QTest::newRow("cancelar") << "cancelar" << Respaldo::kCancelado;
  }
  void respaldoQueNoTermina() {
    QFETCH(QString, caso);
    QFETCH(QString, motivo);
    const QString gbak = testenv::GbakColgado(folder_->file(QStringLiteral("gbak colgado.sh")));
    Respaldo::ProgramaGbak() = gbak;
    Respaldo::Limites().MsMaximo = caso == QLatin1String("tiempo") ? 1500 : 60000;
    Respaldo::Limites().MsSinAvance = caso == QLatin1String("avance") ? 1000 : -1;
    const auto antes = cuentas();
    abre();
    w_->chkClientes->click();
    DialogTester::queueAnswer(ui::IDOK);
    // Once gbak runs: the window shows it, and Cancelar ends it.
    bool enCurso = false;
    QTimer vigia;
    vigia.setInterval(50);
    connect(&vigia, &QTimer::timeout, this, [&] {
      if (!QFile::exists(gbak + QStringLiteral(".pids"))) return;
      vigia.stop();
      enCurso = w_->lblRespaldo->isVisible() && !w_->btnAceptar->isEnabled() && w_->btnCancelar->isEnabled();
      if (caso == QLatin1String("cancelar")) w_->btnCancelar->click();
    });
    vigia.start();
    QElapsedTimer reloj;
    reloj.start();
    w_->btnAceptar->click();
    QVERIFY2(reloj.elapsed() < 15000, qPrintable(QString::number(reloj.elapsed())));
    QVERIFY(enCurso);
    QCOMPARE(mensajes().size(), 2);
    QVERIFY2(mensajes().at(1).startsWith(Inicializa::kSinRespaldo) && mensajes().at(1).contains(motivo),
             qPrintable(mensajes().at(1)));
    QVERIFY(cuentas() == antes);
    QVERIFY(w_->isVisible() && w_->btnAceptar->isEnabled() && w_->btnCancelar->isEnabled());
    QVERIFY(!w_->lblRespaldo->isVisible());
    QCOMPARE(testenv::PidsDeGbak(gbak).size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(testenv::GbakTerminado(gbak), 5000);
    QCOMPARE(QDir(carpetaRespaldo()).entryList(QDir::Files | QDir::Hidden), QStringList());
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
