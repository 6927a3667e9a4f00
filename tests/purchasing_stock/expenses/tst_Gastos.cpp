// The expense-item catalogue driven as an administrator drives it, on the demo shop: new
// items with and without supplier, the code and description checks with the reactivation of
// an inactive item, modifying, deactivating, the searches, the code box without letters, and
// the menu command of the main window.
#include "support/OtraCaja.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "app/MainForm.h"
#include "app/Programa.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"
#include "platform/ui/Dialogs.h"
#include "catalogue/ArticuloBusq.h"
#include "catalogue/ReglasCatalogo.h"
#include "purchasing_stock/expenses/Gastos.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

using Gastos::TfrmGastos;
using ui::DialogTester;

const auto clic = &testenv::clicActivo;
const auto escribe = &testenv::reescribe;
using testenv::columna;

class TestGastos : public QObject, testenv::TiendaDemo {
  Q_OBJECT

  std::unique_ptr<TfrmGastos> w_;

  // An expense item stored as the catalogue stores one; its key.
  int gasto(const QString& codigo, const QString& desc, const QString& estatus = QStringLiteral("A"), int proveedor = 0) {
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO articulos (desc_corta, desc_larga, tipo, estatus, ult_costo) "
                                 "VALUES (:d, :d, 4, :e, 10) RETURNING clave"));
    q.ParamByName(QStringLiteral("d")).setAsString(desc);
    q.ParamByName(QStringLiteral("e")).setAsString(estatus);
    q.ExecSQL();
    const int clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    ejecuta(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (%1, '%2', 'P')").arg(clave).arg(codigo));
    if (proveedor)
      ejecuta(QStringLiteral("INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES (%1, %2, 10)")
                  .arg(clave).arg(proveedor));
    return clave;
  }
  int proveedor(const QString& nombre) {
    db::TZQuery q(conn_.get());
    q.SQL.setText(QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) "
                                 "VALUES ((SELECT COALESCE(MAX(clave), 0) + 1 FROM proveedores), :n, 'A') RETURNING clave"));
    q.ParamByName(QStringLiteral("n")).setAsString(nombre);
    q.ExecSQL();
    return q.FieldByName(QStringLiteral("clave")).AsInteger();
  }

  void abre() {
    w_ = std::make_unique<TfrmGastos>();
    w_->resize(1000, 650);
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    w_->InicializaModulo();
    clic(w_->btnBuscar);
  }
  // Searches by kind (0 code, 1 description, 2 supplier) and answers the codes listed.
  QStringList busca(int tipo, const QString& texto) {
    w_->pgeGastos->setCurrentWidget(w_->tabBusqueda);
    w_->rdgBuscarItems->button(tipo)->click();
    if (tipo == 0) escribe(w_->txtCodigoBusq, texto);
    if (tipo == 1) escribe(w_->txtDescCortaBusq, texto);
    if (tipo == 2) w_->cmbProvDesc->setCurrentIndex(w_->cmbProvDesc->findText(texto));
    w_->btnBuscar->click();
    return columna(w_->lstGastos, 0);
  }
  void elige(const QString& codigo) {
    const int fila = int(busca(0, codigo).indexOf(codigo));
    QVERIFY2(fila >= 0, qPrintable(codigo));
    w_->lstGastos->setCurrentIndex(w_->lstGastos->model()->index(fila, 0));
    clic(w_->btnSeleccionar);
  }
  void captura(const QString& codigo, const QString& desc) {
    escribe(w_->txtCodigo, codigo);
    escribe(w_->txtDescripCorta, desc.left(20));
    escribe(w_->txtDescripLarga, desc);
  }
  QStringList mensajes() {
    QStringList r;
    for (const ui::DialogRecord& d : DialogTester::records()) r << d.text;
    return r;
  }

private Q_SLOTS:
  void init() {
    AbreTienda();
    rezConsts::iUsuarioActual = 1;
    QVERIFY(dm::ConectaBaseDatos());
    DialogTester::clear();
  }
  void cleanup() {
    w_.reset();
    const int respuestas = DialogTester::pendingAnswers();
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    CierraTienda();
    QCOMPARE(respuestas, 0);
  }

  // A new item gets a supplier row in any case: the supplier, or null when none is chosen.
  void alta_data() {
    QTest::addColumn<bool>("conProveedor");
    QTest::addColumn<QString>("descripcion");
    QTest::newRow("con proveedor") << true << "LUZ DEL LOCAL";
    QTest::newRow("sin proveedor, con apostrofo") << false << "PAPELERIA D'ANGELO";
  }
  void alta() {
    QFETCH(bool, conProveedor);
    QFETCH(QString, descripcion);
    const int prov = proveedor(QStringLiteral("CFE D'ORO"));
    abre();
    clic(w_->btnInsertar);
    QCOMPARE(w_->Modo(), QStringLiteral("Insertar"));
    captura(QStringLiteral("771234"), descripcion);
    w_->cmbProveedor->setCurrentIndex(conProveedor ? w_->cmbProveedor->findText(QStringLiteral("CFE D'ORO")) : -1);
    w_->txtUltimoCos->setValue(123.45);
    w_->txtIva->setValue(16);
    clic(w_->btnGuardar);
    QCOMPARE(mensajes().join(QLatin1Char('|')), QString());
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
    const QString clave = QString::number(w_->Clave());
    QCOMPARE(valor(QStringLiteral("SELECT tipo || estatus || desc_larga FROM articulos WHERE clave = ") + clave),
             QStringLiteral("4A") + descripcion);
    QCOMPARE(valor(QStringLiteral("SELECT ult_costo FROM articulos WHERE clave = ") + clave), QStringLiteral("123.45"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM codigos WHERE codigo = '771234' AND tipo = 'P' AND articulo = ") + clave),
             QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) || ':' || COALESCE(MAX(proveedor), -1) || ':' || MAX(costo) "
                                  "FROM articulo_proveedores WHERE articulo = ") + clave),
             QStringLiteral("1:%1:123.4500").arg(conProveedor ? prov : -1));
    QCOMPARE(busca(1, descripcion.right(9)), QStringList{QStringLiteral("771234")});
  }

  // "Guardar" is the data page's default: Enter in a field saves the new item.
  void enterGuarda() {
    abre();
    clic(w_->btnInsertar);
    captura(QStringLiteral("771235"), QStringLiteral("AGUA DEL LOCAL"));
    w_->txtDescripLarga->setFocus();
    QTest::keyClick(w_->txtDescripLarga, Qt::Key_Return);
    QCOMPARE(mensajes().join(QLatin1Char('|')), QString());
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM codigos WHERE codigo = '771235'")), QStringLiteral("1"));
  }

  // A code already held is refused when its owner is active or when no expense owner exists.
  void codigoTomado_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("articulo normal") << "SELECT FIRST 1 c.codigo FROM codigos c JOIN articulos a ON a.clave = c.articulo "
                                        "WHERE a.tipo = 3 AND a.estatus = 'A' AND c.tipo = 'P'";
    QTest::newRow("otro gasto") << "SELECT codigo FROM codigos WHERE codigo = '7001'";
    QTest::newRow("solo codigo alterno") << "SELECT codigo FROM codigos WHERE codigo = 'ALT77'";
  }
  void codigoTomado() {
    QFETCH(QString, sql);
    const int otro = gasto(QStringLiteral("7001"), QStringLiteral("AGUA"));
    ejecuta(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (%1, 'ALT77', 'A')").arg(otro));
    ejecuta(QStringLiteral("UPDATE config SET letraencodigo = 'S'"));
    const QString codigo = valor(sql).trimmed();
    QVERIFY(!codigo.isEmpty());
    const QString articulos = valor(QStringLiteral("SELECT COUNT(*) FROM articulos"));
    abre();
    clic(w_->btnInsertar);
    captura(codigo, QStringLiteral("NUEVO GASTO"));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList{Gastos::kCodigoExiste});
    QCOMPARE(w_->Modo(), QStringLiteral("Insertar"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM articulos")), articulos);
  }

  // Another register is saving the same code or long description at the same moment and holds
  // the catalogue's lock: this save waits for it, finds them taken as committed and is refused
  // in the window's words, nothing written.
  void mismoCodigoEnOtraCajaALaVez_data() {
    QTest::addColumn<bool>("modifica");
    QTest::addColumn<QString>("sql");   // the other register's write, :otro its article
    QTest::addColumn<QString>("mensaje");
    const QString codigo = QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:otro, '7777', 'S')");
    const QString descripcion = QStringLiteral("UPDATE articulos SET desc_larga = 'GASTO DE LA OTRA CAJA' WHERE clave = :otro");
    QTest::newRow("nuevo, código") << false << codigo << Gastos::kCodigoExiste;
    QTest::newRow("nuevo, descripción") << false << descripcion << Gastos::kDescripcionAsignada;
    QTest::newRow("modificado, código") << true << codigo << Gastos::kCodigoExiste;
    QTest::newRow("modificado, descripción") << true << descripcion << Gastos::kDescripcionAsignada;
  }
  void mismoCodigoEnOtraCajaALaVez() {
    QFETCH(bool, modifica);
    QFETCH(QString, sql);
    QFETCH(QString, mensaje);
    const int otro = gasto(QStringLiteral("7001"), QStringLiteral("AGUA"));
    const int propio = gasto(QStringLiteral("8001"), QStringLiteral("TELEFONO"));
    abre();
    if (modifica) {
      elige(QStringLiteral("8001"));
      clic(w_->btnModificar);
    } else {
      clic(w_->btnInsertar);
    }
    captura(QStringLiteral("7777"), QStringLiteral("GASTO DE LA OTRA CAJA"));
    const QString estado = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM articulos) || '|' || (SELECT LIST(desc_larga) FROM articulos WHERE clave = %1) || '|' || "
        "(SELECT LIST(codigo) FROM codigos WHERE articulo = %1) || '|' || "
        "(SELECT COUNT(*) FROM codigos WHERE codigo = '7777' AND articulo <> %2) FROM rdb$database").arg(propio).arg(otro);
    const QString modo = w_->Modo();

    testenv::OtraCaja otra(*folder_, sql, otro);
    const QString antes = valor(estado);
    clic(w_->btnGuardar);
    otra.Termina();

    QCOMPARE(mensajes(), QStringList{mensaje});
    QCOMPARE(w_->Modo(), modo);
    QCOMPARE(valor(estado), antes);
  }

  // The code or description of an inactive item asks to reactivate it; Yes lists it again.
  void reactivacion_data() {
    QTest::addColumn<bool>("porCodigo");
    QTest::addColumn<int>("respuesta");
    QTest::newRow("codigo, si") << true << ui::IDYES;
    QTest::newRow("codigo, no") << true << ui::IDNO;
    QTest::newRow("descripcion, si") << false << ui::IDYES;
  }
  void reactivacion() {
    QFETCH(bool, porCodigo);
    QFETCH(int, respuesta);
    const int clave = gasto(QStringLiteral("5005"), QStringLiteral("RENTA"), QStringLiteral("I"));
    abre();
    QCOMPARE(busca(0, QStringLiteral("5005")), QStringList());
    clic(w_->btnInsertar);
    captura(porCodigo ? QStringLiteral("5005") : QStringLiteral("5006"), QStringLiteral("RENTA"));
    DialogTester::queueAnswer(respuesta);
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList{porCodigo ? Gastos::kCodigoInactivo : Gastos::kDescripcionInactiva});
    const bool si = respuesta == ui::IDYES;
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM articulos WHERE clave = %1").arg(clave)),
             si ? QStringLiteral("A") : QStringLiteral("I"));
    QCOMPARE(w_->Modo(), si ? QStringLiteral("Consulta") : QStringLiteral("Insertar"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM codigos WHERE codigo = '5006'")), QStringLiteral("0"));
    if (si) QCOMPARE(busca(0, QStringLiteral("5005")), QStringList{QStringLiteral("5005")});
  }

  // The code or description of an inactive article that is no expense item (a product taken off
  // sale) is refused as taken: the expense catalogue does not put it back on sale.
  void articuloInactivoDeOtroTipo_data() {
    QTest::addColumn<bool>("porCodigo");
    QTest::newRow("codigo") << true;
    QTest::newRow("descripcion") << false;
  }
  void articuloInactivoDeOtroTipo() {
    QFETCH(bool, porCodigo);
    const int clave = gasto(QStringLiteral("5005"), QStringLiteral("TORNILLO VIEJO"), QStringLiteral("I"));
    ejecuta(QStringLiteral("UPDATE articulos SET tipo = 3 WHERE clave = %1").arg(clave));
    const QString articulos = valor(QStringLiteral("SELECT COUNT(*) FROM articulos"));
    abre();
    clic(w_->btnInsertar);
    captura(porCodigo ? QStringLiteral("5005") : QStringLiteral("5006"),
            porCodigo ? QStringLiteral("RENTA") : QStringLiteral("TORNILLO VIEJO"));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList{porCodigo ? Gastos::kCodigoExiste : Gastos::kDescripcionAsignada});
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM articulos WHERE clave = %1").arg(clave)), QStringLiteral("I"));
    QCOMPARE(w_->Modo(), QStringLiteral("Insertar"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM articulos")), articulos);
  }

  // Modifying keeps its own code and description, and leaves the typed code as its only one.
  void modificar() {
    const int clave = gasto(QStringLiteral("8001"), QStringLiteral("TELEFONO"));
    ejecuta(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (%1, '8002', 'A')").arg(clave));
    abre();
    elige(QStringLiteral("8001"));
    clic(w_->btnModificar);
    w_->txtUltimoCos->setValue(99.5);
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT LIST(codigo || tipo) FROM codigos WHERE articulo = %1").arg(clave)),
             QStringLiteral("8001P"));
    QCOMPARE(valor(QStringLiteral("SELECT ult_costo FROM articulos WHERE clave = %1").arg(clave)), QStringLiteral("99.5"));
    clic(w_->btnModificar);
    escribe(w_->txtCodigo, QStringLiteral("8003"));
    clic(w_->btnGuardar);
    QCOMPARE(valor(QStringLiteral("SELECT LIST(codigo || tipo) FROM codigos WHERE articulo = %1").arg(clave)),
             QStringLiteral("8003P"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE desc_larga = 'TELEFONO'")), QStringLiteral("1"));
  }

  // Another workstation changed the item while this window showed it for a change of its long
  // description: what was left as shown keeps what the other one stored (a purchase's new cost,
  // a rate), what was changed here is written; an item deleted or deactivated there is not made
  // again: nothing is stored, the window says so and goes back to the search.
  void cambiadoEnOtraEstacion_data() {
    QTest::addColumn<QString>("otra");     // committed there; %1 the item's key
    QTest::addColumn<QString>("costo");    // typed here; empty: left as shown
    QTest::addColumn<QString>("mensaje");  // empty: saved
    QTest::addColumn<QString>("queda");    // desc_larga|ult_costo|iva|estatus afterwards
    QTest::newRow("costo de una compra") << "UPDATE articulos SET ult_costo = 12.5 WHERE clave = %1" << ""
                                         << "" << "TELEFONO FIJO|12.5000|16.0000|A";
    QTest::newRow("iva") << "UPDATE articulos SET iva = 8 WHERE clave = %1" << "" << ""
                         << "TELEFONO FIJO|10.0000|8.0000|A";
    QTest::newRow("costo en las dos") << "UPDATE articulos SET ult_costo = 12.5 WHERE clave = %1" << "20" << ""
                                      << "TELEFONO FIJO|20.0000|16.0000|A";
    QTest::newRow("desactivado") << "UPDATE articulos SET estatus = 'I' WHERE clave = %1" << ""
                                 << ReglasCatalogo::ArticuloEliminado() << "TELEFONO|10.0000|16.0000|I";
    QTest::newRow("eliminado") << "DELETE FROM articulos WHERE clave = %1" << "" << ReglasCatalogo::ArticuloEliminado()
                               << "";
  }
  void cambiadoEnOtraEstacion() {
    QFETCH(QString, otra);
    QFETCH(QString, costo);
    QFETCH(QString, mensaje);
    QFETCH(QString, queda);
    const int clave = gasto(QStringLiteral("8001"), QStringLiteral("TELEFONO"));
    ejecuta(QStringLiteral("UPDATE articulos SET iva = 16 WHERE clave = %1").arg(clave));
    abre();
    elige(QStringLiteral("8001"));
    clic(w_->btnModificar);
    escribe(w_->txtDescripLarga, QStringLiteral("TELEFONO FIJO"));
    if (!costo.isEmpty()) w_->txtUltimoCos->setValue(costo.toDouble());
    ejecuta(otra.arg(clave));
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});
    QCOMPARE(valor(QStringLiteral("SELECT desc_larga || '|' || ult_costo || '|' || iva || '|' || estatus FROM articulos "
                                  "WHERE clave = %1").arg(clave)),
             queda);
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
    if (!mensaje.isEmpty()) {
      QCOMPARE(w_->pgeGastos->currentWidget(), w_->tabBusqueda);
      QCOMPARE(columna(w_->lstGastos, 0), QStringList());
      return;
    }
    // The saved item stays shown as stored.
    QCOMPARE(QStringList({w_->txtDescripLarga->text(), QString::number(w_->txtUltimoCos->value(), 'f', 4),
                          QString::number(w_->txtIva->value(), 'f', 4), w_->cmbEstatus->currentText().left(1)})
                 .join(QLatin1Char('|')),
             queda);
  }

  // The supplier is one of the fields the window shows: left as shown while the cost is changed
  // here, it keeps what is stored now (another workstation's supplier, one added after this
  // window filled its list, or none); chosen here, it is the one written.
  void proveedorCambiadoEnOtraEstacion_data() {
    QTest::addColumn<QString>("otra");      // committed there; %1 the item, %2 IZZI, %3 AXTEL (new)
    QTest::addColumn<QString>("elegido");   // chosen here; empty: left as shown
    QTest::addColumn<QString>("queda");     // the suppliers stored afterwards
    QTest::newRow("cambiado allá") << "UPDATE articulo_proveedores SET proveedor = %2 WHERE articulo = %1" << ""
                                   << "IZZI";
    QTest::newRow("proveedor nuevo allá") << "UPDATE articulo_proveedores SET proveedor = %3 WHERE articulo = %1"
                                          << "" << "AXTEL";
    QTest::newRow("quitado allá") << "DELETE FROM articulo_proveedores WHERE articulo = %1" << ""
                                  << "<ninguno>";
    QTest::newRow("elegido aquí") << "UPDATE articulo_proveedores SET proveedor = %2 WHERE articulo = %1"
                                  << "PEMEX" << "PEMEX";
    QTest::newRow("sin cambio") << "" << "" << "TELMEX";
  }
  void proveedorCambiadoEnOtraEstacion() {
    QFETCH(QString, otra);
    QFETCH(QString, elegido);
    QFETCH(QString, queda);
    const int telmex = proveedor(QStringLiteral("TELMEX"));
    const int izzi = proveedor(QStringLiteral("IZZI"));
    proveedor(QStringLiteral("PEMEX"));
    const int clave = gasto(QStringLiteral("8001"), QStringLiteral("TELEFONO"), QStringLiteral("A"), telmex);
    abre();
    elige(QStringLiteral("8001"));
    QCOMPARE(w_->cmbProveedor->currentText(), QStringLiteral("TELMEX"));
    clic(w_->btnModificar);
    w_->txtUltimoCos->setValue(20);
    if (!elegido.isEmpty()) w_->cmbProveedor->setCurrentIndex(w_->cmbProveedor->findText(elegido));
    const int axtel = proveedor(QStringLiteral("AXTEL"));
    otra.replace(QStringLiteral("%1"), QString::number(clave))
        .replace(QStringLiteral("%2"), QString::number(izzi))
        .replace(QStringLiteral("%3"), QString::number(axtel));
    if (!otra.isEmpty()) ejecuta(otra);
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT COALESCE(LIST(COALESCE(p.nombre, '<ninguno>') || ':' || ap.costo), '') "
                                  "FROM articulo_proveedores ap LEFT JOIN proveedores p ON (p.clave = ap.proveedor) "
                                  "WHERE ap.articulo = %1").arg(clave)),
             queda + QStringLiteral(":20.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT ult_costo FROM articulos WHERE clave = %1").arg(clave)), QStringLiteral("20"));
  }

  // A purchase of the item is being saved at another register while this window saves a change
  // of its long description: the save waits for the purchase and then keeps its new cost.
  void compraMientrasSeGuarda() {
    const int clave = gasto(QStringLiteral("8001"), QStringLiteral("TELEFONO"));
    abre();
    elige(QStringLiteral("8001"));
    clic(w_->btnModificar);
    escribe(w_->txtDescripLarga, QStringLiteral("TELEFONO FIJO"));
    testenv::OtraCaja compra(*folder_, QStringLiteral("UPDATE articulos SET ult_costo = 12.5 WHERE clave = :otro"), clave,
                             700, false);
    clic(w_->btnGuardar);
    compra.Termina();
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT desc_larga || '|' || ult_costo FROM articulos WHERE clave = %1").arg(clave)),
             QStringLiteral("TELEFONO FIJO|12.5000"));
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
  }

  // What the data page showed of one item is not carried to the next: shown after an item with
  // a supplier and a last purchase, an item without them, or a new one, shows neither, and its
  // save stores no supplier.
  void noHeredaDelGastoAnterior_data() {
    QTest::addColumn<bool>("inserta");   // a new item, or the item 8002 modified
    QTest::newRow("otro gasto") << false;
    QTest::newRow("nuevo gasto") << true;
  }
  void noHeredaDelGastoAnterior() {
    QFETCH(bool, inserta);
    const int prov = proveedor(QStringLiteral("TELMEX"));
    const int conProveedor = gasto(QStringLiteral("8001"), QStringLiteral("TELEFONO"), QStringLiteral("A"), prov);
    ejecuta(QStringLiteral("INSERT INTO compras (clave, fecha, proveedor) VALUES (9001, '2026-03-04', %1)").arg(prov));
    ejecuta(QStringLiteral("UPDATE articulos SET ultcompra = 9001 WHERE clave = %1").arg(conProveedor));
    const int sinProveedor = gasto(QStringLiteral("8002"), QStringLiteral("RENTA"));
    abre();
    elige(QStringLiteral("8001"));
    QCOMPARE(w_->cmbProveedor->currentText(), QStringLiteral("TELMEX"));
    QCOMPARE(w_->txtProv->text(), QStringLiteral("TELMEX"));
    if (inserta) {
      clic(w_->btnInsertar);
      captura(QStringLiteral("8003"), QStringLiteral("AGUA"));
    } else {
      elige(QStringLiteral("8002"));
    }
    QCOMPARE(w_->cmbProveedor->currentIndex(), -1);
    QCOMPARE(w_->txtFechComp->text(), QString());
    QCOMPARE(w_->txtProv->text(), QString());
    if (!inserta) clic(w_->btnModificar);
    w_->txtUltimoCos->setValue(7);
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList());
    const int clave = inserta ? w_->Clave() : sinProveedor;
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) || ':' || COALESCE(MAX(proveedor), -1) FROM articulo_proveedores "
                                  "WHERE articulo = %1").arg(clave)),
             QStringLiteral("1:-1"));
  }

  // A deactivated item is listed by no search.
  void eliminar() {
    const int prov = proveedor(QStringLiteral("TELMEX"));
    gasto(QStringLiteral("6001"), QStringLiteral("INTERNET"), QStringLiteral("A"), prov);
    abre();
    elige(QStringLiteral("6001"));
    DialogTester::queueAnswer(ui::IDOK);
    clic(w_->btnEliminar);
    QCOMPARE(mensajes(), QStringList{Gastos::kEliminar});
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM articulos WHERE desc_larga = 'INTERNET'")), QStringLiteral("I"));
    QCOMPARE(busca(0, QStringLiteral("6001")), QStringList());
    QCOMPARE(busca(1, QStringLiteral("INTERNET")), QStringList());
    QCOMPARE(busca(2, QStringLiteral("TELMEX")), QStringList());
  }

  // A command that needs an item, with none listed or shown, says so and changes nothing.
  void sinGasto_data() {
    QTest::addColumn<QString>("comando");
    QTest::newRow("seleccionar") << "seleccionar";
    QTest::newRow("modificar") << "modificar";
    QTest::newRow("eliminar") << "eliminar";
  }
  void sinGasto() {
    QFETCH(QString, comando);
    abre();
    QCOMPARE(busca(0, QStringLiteral("NOEXISTE")), QStringList());
    if (comando == QLatin1String("seleccionar")) {
      clic(w_->btnSeleccionar);
    } else {
      w_->pgeGastos->setCurrentWidget(w_->tabDatos);
      clic(comando == QLatin1String("modificar") ? w_->btnModificar : w_->btnEliminar);
    }
    QCOMPARE(mensajes(), QStringList{Gastos::kSeleccionaGasto});
    QCOMPARE(w_->Modo(), QStringLiteral("Consulta"));
    QCOMPARE(w_->Clave(), 0);
  }

  void busquedas_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("codigos");
    QTest::newRow("prefijo de codigo") << 0 << "40" << QStringList{"4001", "4002"};
    QTest::newRow("descripcion") << 1 << "GAS" << QStringList{"4001", "4101"};
    QTest::newRow("descripcion con apostrofo") << 1 << "D'ANGELO" << QStringList{"4101"};
    // % and _ are letters of the description, not wildcards.
    QTest::newRow("descripcion con %") << 1 << "%" << QStringList{"4102"};
    QTest::newRow("descripcion: _ es una letra") << 1 << "G_S" << QStringList{};
    QTest::newRow("la caja llena de %") << 1 << QString(20, QLatin1Char('%')) << QStringList{};
    QTest::newRow("proveedor") << 2 << "PEMEX" << QStringList{"4002"};
  }
  void busquedas() {
    QFETCH(int, tipo);
    QFETCH(QString, texto);
    QFETCH(QStringList, codigos);
    const int prov = proveedor(QStringLiteral("PEMEX"));
    gasto(QStringLiteral("4001"), QStringLiteral("GASOLINA"));
    gasto(QStringLiteral("4002"), QStringLiteral("ACEITE"), QStringLiteral("A"), prov);
    gasto(QStringLiteral("4101"), QStringLiteral("GAS D'ANGELO"));
    gasto(QStringLiteral("4102"), QStringLiteral("COMISION 5% BANCO"));
    abre();
    QCOMPARE(busca(tipo, texto), codigos);
    QCOMPARE(w_->txtRegistros->text(), QString::number(codigos.size()));
  }

  // letraencodigo other than "S" keeps letters out of the code box.
  void letrasEnCodigo_data() {
    QTest::addColumn<QString>("letra");
    QTest::addColumn<QString>("queda");
    QTest::newRow("N") << "N" << "12.5";
    QTest::newRow("S") << "S" << "A12.5B";
  }
  void letrasEnCodigo() {
    QFETCH(QString, letra);
    QFETCH(QString, queda);
    ejecuta(QStringLiteral("UPDATE config SET letraencodigo = '%1'").arg(letra));
    abre();
    clic(w_->btnInsertar);
    escribe(w_->txtCodigo, QStringLiteral("A12.5B"));
    QCOMPARE(w_->txtCodigo->text(), queda);
  }

  // Leaving the short description fills an empty long one and never replaces a typed one.
  void descripcionCorta_data() {
    QTest::addColumn<QString>("larga");
    QTest::addColumn<QString>("queda");
    QTest::newRow("vacia") << "" << "AGUA";
    QTest::newRow("escrita") << "AGUA PURIFICADA" << "AGUA PURIFICADA";
  }
  void descripcionCorta() {
    QFETCH(QString, larga);
    QFETCH(QString, queda);
    abre();
    clic(w_->btnInsertar);
    if (!larga.isEmpty()) escribe(w_->txtDescripLarga, larga);
    escribe(w_->txtDescripCorta, QStringLiteral("AGUA"));
    w_->txtIva->setFocus();
    QCOMPARE(w_->txtDescripLarga->text(), queda);
  }

  // Empty fields are named in order and nothing is written.
  void validaciones_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("corta");
    QTest::addColumn<QString>("larga");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("codigo") << "" << "A" << "A" << Gastos::kCodigoVacio;
    QTest::newRow("corta") << "31" << "" << "A" << Gastos::kDescCortaVacia;
    QTest::newRow("larga") << "31" << "A" << "" << Gastos::kDescLargaVacia;
  }
  void validaciones() {
    QFETCH(QString, codigo);
    QFETCH(QString, corta);
    QFETCH(QString, larga);
    QFETCH(QString, mensaje);
    abre();
    clic(w_->btnInsertar);
    w_->txtCodigo->setText(codigo);
    w_->txtDescripCorta->setText(corta);
    w_->txtDescripLarga->setText(larga);
    clic(w_->btnGuardar);
    QCOMPARE(mensajes(), QStringList{mensaje});
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE tipo = 4")), QStringLiteral("0"));
  }

  // The article picker lists an expense item only in its expense mode.
  void selectorDeArticulos_data() {
    QTest::addColumn<bool>("modoGasto");
    QTest::newRow("articulos") << false;
    QTest::newRow("gastos") << true;
  }
  void selectorDeArticulos() {
    QFETCH(bool, modoGasto);
    gasto(QStringLiteral("771299"), QStringLiteral("ZZGASTO UNICO"));
    ArticuloBusq::TfrmArticuloBusq dlg;
    dlg.bGasto = modoGasto;
    dlg.sArticulo = QStringLiteral("ZZGASTO");
    int filas = -1;
    DialogTester::queueModal([&filas](QDialog& d) {
      filas = static_cast<ArticuloBusq::TfrmArticuloBusq&>(d).lstArticulos->model()->rowCount();
      d.reject();
    });
    dlg.ShowModal();
    QCOMPARE(filas, modoGasto ? 1 : 0);
  }

  void comandoDelMenu() {
    gasto(QStringLiteral("1001"), QStringLiteral("LIMPIEZA"));
    rezConsts::Inicializacion();
    {
      rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
      MainForm::TfrmMainForm principal;
      principal.resize(1200, 800);
      principal.show();
      DialogTester::clear();
      QAction* accion = principal.mnuCatalogos->findChild<QAction*>(QStringLiteral("mnuGastos"));
      QVERIFY(accion);
      QVERIFY(accion->isEnabled());
      accion->trigger();
      auto* ventana = qobject_cast<TfrmGastos*>(principal.TaskBar->GetActiveForm());
      QVERIFY(ventana);
      QCOMPARE(ventana->pgeGastos->currentWidget(), ventana->tabBusqueda);
      QCOMPARE(ventana->Lista().size(), size_t(1));
      accion->trigger();
      QCOMPARE(principal.TaskBar->GetFormCount(), 1);
      QCOMPARE(mensajes(), QStringList());
    }
    Programa::Termina();
  }
};

TOLVAR_TEST_MAIN(TestGastos)
#include "tst_Gastos.moc"
