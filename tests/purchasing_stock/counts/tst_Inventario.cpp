// The count window driven as a counter drives it: count headers (duplicates, warehouses,
// locations), codes with quantity prefixes and equivalence codes, quantities typed and
// weighed on a scale behind a pseudo-terminal, removals and the list loads. Each line must be
// on screen exactly when its InventarioBackup row is stored, at its position.
#include "support/BasculaPrueba.h"
#include "support/ConteoFixture.h"
#include "support/PantallaCompras.h"
#include "support/TecleaNumero.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "catalogue/ReglasCatalogo.h"
#include "core/devices/BasculaUnit.h"
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/SerialLink.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DialogTesterMeanwhile.h"
#include "purchasing_stock/counts/Inventario.h"
#include "purchasing_stock/counts/InventarioCargaArticulos.h"
#include "purchasing_stock/counts/InventarioModelos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <future>
#include <thread>

using money::Currency;
using ui::DialogTester;
using Inventario::TfrmInventario;

namespace {

db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

QString valor(const QString& sql) { return testenv::scalar(conn(), sql); }

int conteo(const QString& nombre)
{
  return db::TSql(conn(), QStringLiteral("SELECT MAX(clave) FROM inventario WHERE descrip = :d"))
      .p(QStringLiteral("d"), nombre)
      .Escalar()
      .toInt();
}

int unidad(const QString& nombre)
{
  return db::TSql(conn(), QStringLiteral("SELECT MIN(clave) FROM unidades WHERE nombre = :n"))
      .p(QStringLiteral("n"), nombre)
      .Escalar()
      .toInt();
}

void enfoca(TfrmInventario& frm, int fila)
{
  frm.lstArticulos->setCurrentIndex(frm.ModeloLineas->index(fila, Inventario::clCodigo));
}

// The load dialog answered with a grouping (its index) and the entry and warehouse named.
void cargaLista(int grupo, const QString& entrada, const QString& almacen = QStringLiteral("TIENDA"))
{
  DialogTester::queueModal([=](QDialog& d) {
    auto& dlg = static_cast<InventarioCargaArticulos::TfrmCargaArticulos&>(d);
    dlg.rgpOrden->button(grupo)->click();
    QComboBox* cajas[] = {dlg.cmbCategorias, dlg.cmbDepartamentos, dlg.cmbProveedor, dlg.cmbUbicacion};
    if (grupo < 4)
      cajas[grupo]->setCurrentIndex(cajas[grupo]->findText(entrada));
    dlg.cmbAlmacen->setCurrentIndex(dlg.cmbAlmacen->findText(almacen));
    dlg.btnAceptar->click();
  });
}

// The engine's next transaction number, read in a transaction of its own (one more each call).
qint64 siguienteTransaccion()
{
  db::TTransaccion tr(conn());
  const qint64 n = db::TSql(conn(), QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")).Escalar().toLongLong();
  tr.Commit();
  return n;
}

// A category of n new articles with stock in TIENDA, codes prefijo0 .. prefijo<n-1>; their keys.
QList<int> categoria(int clave, const QString& nombre, const QString& prefijo, int n, int tipo = 3)
{
  db::TSql(conn(), QStringLiteral("INSERT INTO categorias (clave, nombre, tipo) VALUES (:c, :n, 'A')"))
      .p(QStringLiteral("c"), clave)
      .p(QStringLiteral("n"), nombre)
      .Ejecuta();
  QList<int> claves;
  for (int i = 0; i < n; ++i) {
    claves << testenv::ArticuloConteo(prefijo + QString::number(i), QStringLiteral("%1 %2").arg(nombre).arg(i, 2, 10, QLatin1Char('0')),
                                      tipo, QStringLiteral("4"));
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET categoria = :c WHERE clave = :a"))
        .p(QStringLiteral("c"), clave)
        .p(QStringLiteral("a"), claves.last())
        .Ejecuta();
  }
  return claves;
}

} // namespace

class tst_Inventario : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<testenv::BasculaPrueba> bascula_;

  // A count named CONTEO in TIENDA, opened; its key.
  int abre(TfrmInventario& frm)
  {
    testenv::CreaConteo(frm, QStringLiteral("CONTEO"));
    testenv::AbreConteo(frm, QStringLiteral("CONTEO"));
    return conteo(QStringLiteral("CONTEO"));
  }
  // Another workstation runs Toma in a transaction and keeps it open ms milliseconds before
  // committing; Mientras runs here meanwhile, and the other workstation has committed when this
  // returns.
  void mientrasOtraEstacion(const std::function<void(db::TZConnection&)>& Toma, int ms,
                            const std::function<void()>& Mientras)
  {
    std::promise<void> tomado;
    std::thread otra([&] {
      auto c = folder_->connect();
      c->StartTransaction();
      Toma(*c);
      tomado.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      c->Commit();
    });
    struct Espera {
      std::thread& t;
      ~Espera() { if (t.joinable()) t.join(); }
    } espera{otra};
    tomado.get_future().wait();
    Mientras();
    otra.join();
  }

  // A location ZONA PRUEBA of three new articles in TIENDA, a count CONTEO opened in frm, and
  // the location box's load of it, held for a moment by another workstation that holds the
  // count, so that the load repaints the program while it runs: Durante is called then. The
  // count's key.
  int cargaPorUbicacionDetenida(std::unique_ptr<TfrmInventario>& frm, const std::function<void()>& Durante)
  {
    const int zona = db::TSql(conn(), QStringLiteral("INSERT INTO ubicaciones (nombre) VALUES ('ZONA PRUEBA') "
                                                     "RETURNING clave"))
                         .Escalar()
                         .toInt();
    for (int i = 0; i < 3; ++i) {
      const int a = testenv::ArticuloConteo(QStringLiteral("TUBI%1").arg(i), QStringLiteral("UBICADO %1").arg(i), 3,
                                            QStringLiteral("4"));
      db::TSql(conn(), QStringLiteral("UPDATE almacen_existencia SET cveUbicacion = :u WHERE cveArticulo = :a"))
          .p(QStringLiteral("u"), zona)
          .p(QStringLiteral("a"), a)
          .Ejecuta();
    }
    frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    mientrasOtraEstacion(
        [&](db::TZConnection& c) {
          db::TSql(c, QStringLiteral("SELECT aplicado FROM inventario WHERE clave = :i FOR UPDATE WITH LOCK"))
              .p(QStringLiteral("i"), inv)
              .Escalar();
        },
        400,
        [&] {
          QTimer::singleShot(0, frm.get(), Durante);
          const int i = frm->cmbUbicacionLoad->findText(QStringLiteral("ZONA PRUEBA"));
          frm->cmbUbicacionLoad->setCurrentIndex(i);
          emit frm->cmbUbicacionLoad->activated(i);
        });
    return inv;
  }

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup()
  {
    bascula_.reset();
    rezConsts::TipoUsuarioActual = rezConsts::tuAdmin;
    QLocale::setDefault(QLocale::c());
    testenv::CierraDemo(folder_);
  }

  // A second header of the same name, day and warehouse is refused; another warehouse or
  // another day is stored; an empty name or a warehouse that does not exist store nothing.
  void encabezados_data()
  {
    QTest::addColumn<bool>("ayer");          // the first header dated the day before
    QTest::addColumn<QString>("nombre");     // of the second header
    QTest::addColumn<QString>("almacen");
    QTest::addColumn<int>("guardados");      // headers named ALMACEN 1 or none afterwards
    QTest::addColumn<QStringList>("mensajes");
    QTest::newRow("duplicado") << false << "ALMACEN 1" << "TIENDA" << 1
                               << QStringList{"Error: Ya existe un inventario con el mismo nombre, fecha y Almacén"};
    QTest::newRow("otro almacén") << false << "ALMACEN 1" << "BODEGA" << 2 << QStringList();
    QTest::newRow("otro día") << true << "ALMACEN 1" << "TIENDA" << 2 << QStringList();
    QTest::newRow("sin nombre") << false << "" << "TIENDA" << 1
                                << QStringList{"Error: Introduce una descripción para el inventario"};
    QTest::newRow("almacén inexistente") << false << "ALMACEN 1" << "NINGUNO" << 1
                                         << QStringList{"Error: Seleccione el Almacén"};
  }
  void encabezados()
  {
    QFETCH(bool, ayer);
    QFETCH(QString, nombre);
    QFETCH(QString, almacen);
    QFETCH(int, guardados);
    QFETCH(QStringList, mensajes);
    testenv::AlmacenConteo(QStringLiteral("BODEGA"));
    auto frm = testenv::AbreConteos();
    if (ayer)
      frm->dtInicio->setDate(QDate::currentDate().addDays(-1));
    testenv::CreaConteo(*frm, QStringLiteral("ALMACEN 1"));
    frm->dtInicio->setDate(QDate::currentDate());
    DialogTester::clear();
    testenv::CreaConteo(*frm, nombre, almacen);
    QCOMPARE(testenv::textos(), mensajes);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventario")).toInt(), guardados);
    // The list shows today's headers; the refused form stays open.
    QCOMPARE(frm->txtRegistrosInv->text().toInt(), ayer ? 1 : guardados);
    QCOMPARE(frm->pnlInventario->isVisible(), !mensajes.isEmpty());
  }

  // Two workstations storing a count of one name on the same day at the same moment: the one
  // that stores second sees the first one's header once it is committed and is refused, as it
  // is when the header was there before, instead of storing a second count of that name.
  void encabezadoDeOtraEstacion_data()
  {
    QTest::addColumn<bool>("clon");   // "Clonar Inventario" instead of a new header
    QTest::addColumn<QStringList>("mensajes");
    QTest::newRow("nuevo") << false
                           << QStringList{"Error: Ya existe un inventario con el mismo nombre, fecha y Almacén"};
    QTest::newRow("clon") << true
                          << QStringList{"Duplicar Inventario: Nombre",
                                         "Error: Ya existe un inventario con el mismo nombre y fecha"};
  }
  void encabezadoDeOtraEstacion()
  {
    QFETCH(bool, clon);
    QFETCH(QStringList, mensajes);
    auto frm = testenv::AbreConteos();
    testenv::CreaConteo(*frm, QStringLiteral("FUENTE"));
    testenv::clicNombre(frm->lstInventarios, 3, QStringLiteral("FUENTE"));
    const int tienda = testenv::AlmacenConteo(QStringLiteral("TIENDA"));
    mientrasOtraEstacion(
        [&](db::TZConnection& c) {
          ReglasCatalogo::BloqueaCatalogo(c);
          db::TSql(c, QStringLiteral("INSERT INTO inventario (fecha, aplicado, almacen, descrip) "
                                     "VALUES (CURRENT_DATE, 'N', :a, 'DOBLE')"))
              .p(QStringLiteral("a"), tienda)
              .Ejecuta();
        },
        700,
        [&] {
          DialogTester::clear();
          if (clon) {
            DialogTester::queueInput(QStringLiteral("DOBLE"));
            frm->mnuClonarInventarioClick();
          } else {
            testenv::CreaConteo(*frm, QStringLiteral("DOBLE"));
          }
        });
    QCOMPARE(testenv::textos(), mensajes);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventario WHERE descrip = 'DOBLE'")), QStringLiteral("1"));
  }

  // "Guardar" is the header's default: Enter in the name box or the warehouse box saves it.
  void enterGuarda_data()
  {
    QTest::addColumn<QString>("campo");
    QTest::newRow("nombre") << "txtNombre";
    QTest::newRow("almacén") << "cmbAlmacen";
  }
  void enterGuarda()
  {
    QFETCH(QString, campo);
    auto frm = testenv::AbreConteos();
    frm->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm->window()));
    testenv::clic(frm->btnInsertar);
    frm->rdgTipoNombre->setChecked(true);
    testenv::escribe(frm->txtNombre, QStringLiteral("POR ENTER"));
    frm->cmbAlmacen->setCurrentText(QStringLiteral("TIENDA"));
    QWidget* w = frm->findChild<QWidget*>(campo);
    QVERIFY(w);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(testenv::textos(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventario WHERE descrip = 'POR ENTER'")).toInt(), 1);
    QVERIFY(!frm->pnlInventario->isVisible());
  }

  // "Ubicación" takes the location's name; "Crear ubicación." adds a new name once.
  void ubicaciones()
  {
    testenv::AlmacenConteo(QStringLiteral("BODEGA"));
    auto frm = testenv::AbreConteos();
    testenv::clic(frm->btnInsertar);
    frm->rdgTipoUbicacion->setChecked(true);
    QVERIFY(frm->cmbUbicacion->isVisible());
    QVERIFY(!frm->chkCreateUbicacion->isVisible());
    frm->cmbUbicacion->setCurrentIndex(frm->cmbUbicacion->findText(QStringLiteral("PASILLO 2")));
    testenv::clic(frm->btnGuardar);
    QCOMPARE(testenv::columna(frm->lstInventarios, 3), QStringList{QStringLiteral("PASILLO 2")});
    for (const QString& almacen : {QStringLiteral("TIENDA"), QStringLiteral("BODEGA")}) {
      testenv::clic(frm->btnInsertar);
      frm->rdgTipoNombre->setChecked(true);
      frm->chkCreateUbicacion->setChecked(true);
      testenv::escribe(frm->txtNombre, QStringLiteral("ZONA NUEVA"));
      frm->cmbAlmacen->setCurrentText(almacen);
      testenv::clic(frm->btnGuardar);
    }
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ubicaciones WHERE nombre = 'ZONA NUEVA'")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventario WHERE descrip = 'ZONA NUEVA'")), QStringLiteral("2"));
    QVERIFY(testenv::textos().isEmpty());
  }

  // Pieces and boxes of one article side by side in one group: both rows show the article's
  // difference, 3 + 2 x 12 = 27 less the system stock of 10.
  void piezasYCajas()
  {
    const int a = testenv::ArticuloConteo(QStringLiteral("T7501"), QStringLiteral("ARTICULO A"), 3, QStringLiteral("10"));
    testenv::CajaCompra(a, QStringLiteral("T7501B"), QStringLiteral("12"));
    const int b = testenv::ArticuloConteo(QStringLiteral("T7502"), QStringLiteral("ARTICULO B"), 3, QStringLiteral("4"));
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    for (const char* c : {"T7501", "T7502", "T7501B"})
      testenv::Captura(*frm, QString::fromLatin1(c));
    QCOMPARE(frm->GroupsManager.Count(), 2);
    enfoca(*frm, 0);
    testenv::ContestaNumero(QStringLiteral("3"));
    testenv::PulsaConteo(*frm, Qt::Key_F7);
    enfoca(*frm, 1);
    testenv::ContestaNumero(QStringLiteral("2"));
    testenv::PulsaConteo(*frm, Qt::Key_F7);
    const int pieza = unidad(QStringLiteral("PIEZA")), caja = unidad(QStringLiteral("CAJA"));
    const QStringList filas{QStringLiteral("0 %1 %2 3.0000 3.0000").arg(a).arg(pieza),
                            QStringLiteral("1 %1 %2 2.0000 24.0000").arg(a).arg(caja),
                            QStringLiteral("2 %1 %2 0.0000 0.0000").arg(b).arg(pieza)};
    QCOMPARE(testenv::FilasConteo(inv), filas);
    QCOMPARE(testenv::LineasConteo(*frm),
             QStringList({filas[0] + " | T7501 | ARTICULO A | PIEZA | 10 PIEZA | 3 PIEZA | 17.00",
                          filas[1] + " | T7501B | ARTICULO A | CAJA | 10 PIEZA | 2 CAJA (24) | 17.00",
                          filas[2] + " | T7502 | ARTICULO B | PIEZA | 4 PIEZA | 0 PIEZA | -4.00"}));
    for (const ui::DialogRecord& d : DialogTester::records())
      QCOMPARE(d.kind, ui::DialogKind::Modal);   // the two prompts, no message
  }

  // What one typed text adds: a quantity prefix; a prefix that is no number or negative, an
  // unknown code and an article without stock in the count's warehouse add nothing.
  void codigos_data()
  {
    QTest::addColumn<QStringList>("tecleados");
    QTest::addColumn<QStringList>("cantidades");   // of the stored rows
    QTest::addColumn<QString>("caja");             // the code box afterwards
    QTest::addColumn<QStringList>("mensajes");
    QTest::newRow("prefijo") << QStringList{"2*T7501"} << QStringList{"2.0000"} << "" << QStringList();
    QTest::newRow("prefijo decimal") << QStringList{"1.5*T7501"} << QStringList{"1.5000"} << "" << QStringList();
    QTest::newRow("prefijo no numérico") << QStringList{"X*T7501"} << QStringList() << "X*T7501" << QStringList();
    QTest::newRow("prefijo negativo") << QStringList{"-1*T7501"} << QStringList() << "-1*T7501" << QStringList();
    QTest::newRow("prefijo mayor que el máximo")
        << QStringList{"20000000*T7501"} << QStringList() << "20000000*T7501" << QStringList();
    QTest::newRow("dos veces") << QStringList{"T7501", "T7501"} << QStringList{"0.0000"} << ""
                               << QStringList{"Información: El articulo ya se encuentra en la lista"};
    QTest::newRow("desconocido") << QStringList{"NOEXISTE"} << QStringList() << "" << QStringList();
    QTest::newRow("sin existencia aquí") << QStringList{"T7509"} << QStringList() << "" << QStringList();
  }
  void codigos()
  {
    QFETCH(QStringList, tecleados);
    QFETCH(QStringList, cantidades);
    QFETCH(QString, caja);
    QFETCH(QStringList, mensajes);
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    testenv::ArticuloConteo(QStringLiteral("T7501"), QStringLiteral("ARTICULO A"), 0, QStringLiteral("10"));
    testenv::ArticuloConteo(QStringLiteral("T7509"), QStringLiteral("SOLO EN BODEGA"), 3, QStringLiteral("5"),
                            QStringLiteral("BODEGA"));
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    for (const QString& t : tecleados)
      testenv::Captura(*frm, t);
    QStringList guardadas;
    for (const QString& f : testenv::FilasConteo(inv))
      guardadas << f.section(QLatin1Char(' '), 3, 3);
    QCOMPARE(guardadas, cantidades);
    QCOMPARE(frm->ArticulosManager.Count(), cantidades.size());
    QCOMPARE(frm->txtCodigo->text(), caja);
    QCOMPARE(testenv::textos(), mensajes);
  }

  // A work warehouse in config.ini longer than a warehouse's name opens the window (on no
  // warehouse), and a longer name typed into the new header's warehouse box shows no engine
  // error at every key: the box holds what a name holds, and such a name is no warehouse.
  void almacenMasLargoQueSuColumna()
  {
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"), QString(60, QLatin1Char('X')));
    auto frm = testenv::AbreConteos();
    QCOMPARE(frm->cveAlmacenTrabajo, 0);
    DialogTester::clear();
    testenv::clic(frm->btnInsertar);
    frm->cmbAlmacen->lineEdit()->clear();
    QTest::keyClicks(frm->cmbAlmacen->lineEdit(), QString(55, QLatin1Char('B')));
    QVERIFY(testenv::textos().isEmpty());
    QCOMPARE(frm->cmbAlmacen->currentText(), QString(50, QLatin1Char('B')));
    // Saved: a name that is no warehouse is refused as such, and nothing is stored.
    QTest::keyClicks(frm->txtNombre, QStringLiteral("CONTEO"));
    frm->btnGuardarClick();
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Error: Seleccione el Almacén")});
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM inventario")), QStringLiteral("0"));
  }

  // A seller counts without seeing the system stock or the difference.
  void vendedor_data()
  {
    QTest::addColumn<bool>("vendedor");
    QTest::newRow("administrador") << false;
    QTest::newRow("vendedor") << true;
  }
  void vendedor()
  {
    QFETCH(bool, vendedor);
    auto frm = testenv::AbreConteos(vendedor);
    QCOMPARE(frm->lstArticulos->isColumnHidden(Inventario::clExistenciaSistema), vendedor);
    QCOMPARE(frm->lstArticulos->isColumnHidden(Inventario::clDiferencia), vendedor);
    QVERIFY(!frm->lstArticulos->isColumnHidden(Inventario::clExistenciaReal));
  }

  // "Cancelar" leaves the quantity, also after a refused value (the prompt then holds 1).
  void cantidadCancelada_data()
  {
    QTest::addColumn<bool>("rechazado");
    QTest::newRow("cancelar") << false;
    QTest::newRow("rechazado y cancelar") << true;
  }
  void cantidadCancelada()
  {
    QFETCH(bool, rechazado);
    testenv::ArticuloConteo(QStringLiteral("T7501"), QStringLiteral("ARTICULO A"), 3, QStringLiteral("10"));
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    testenv::Captura(*frm, QStringLiteral("4*T7501"));
    testenv::ContestaNumero(QString(), rechazado);
    testenv::PulsaConteo(*frm, Qt::Key_F7);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, Currency(4));
    QCOMPARE(testenv::FilasConteo(inv).value(0).section(QLatin1Char(' '), 3, 3), QStringLiteral("4.0000"));
  }

  // Removing the second of three lines: the others at 0 and 1, another count untouched; two
  // lines of one article and unit under two codes: one removal deletes exactly one row.
  void eliminar()
  {
    const int a = testenv::ArticuloConteo(QStringLiteral("T7501"), QStringLiteral("ARTICULO A"), 3, QStringLiteral("1"));
    const int b = testenv::ArticuloConteo(QStringLiteral("T7502"), QStringLiteral("ARTICULO B"), 3, QStringLiteral("1"));
    const int c = testenv::ArticuloConteo(QStringLiteral("T7503"), QStringLiteral("ARTICULO C"), 3, QStringLiteral("1"));
    db::TSql(conn(), QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, 'T7501X', 'S')"))
        .p(QStringLiteral("a"), a)
        .Ejecuta();
    auto frm = testenv::AbreConteos();
    testenv::CreaConteo(*frm, QStringLiteral("OTRO"));
    testenv::AbreConteo(*frm, QStringLiteral("OTRO"));
    testenv::Captura(*frm, QStringLiteral("T7502"));
    testenv::Captura(*frm, QStringLiteral("T7503"));
    const QStringList otro = testenv::FilasConteo(conteo(QStringLiteral("OTRO")));
    testenv::clic(frm->btnInventarios);
    const int inv = abre(*frm);
    for (const char* codigo : {"T7501", "T7502", "T7503"})
      testenv::Captura(*frm, QString::fromLatin1(codigo));
    enfoca(*frm, 1);
    DialogTester::queueAnswer(ui::IDOK);
    testenv::clic(frm->btnDelete);
    const int pieza = unidad(QStringLiteral("PIEZA"));
    QCOMPARE(testenv::FilasConteo(inv), QStringList({QStringLiteral("0 %1 %2 0.0000 0.0000").arg(a).arg(pieza),
                                                     QStringLiteral("1 %1 %2 0.0000 0.0000").arg(c).arg(pieza)}));
    QCOMPARE(testenv::FilasConteo(conteo(QStringLiteral("OTRO"))), otro);
    QCOMPARE(frm->ArticulosManager.FocusedItem, frm->ArticulosManager.Items(1));

    // The same article and unit under its alternate code, beside the first line.
    testenv::Captura(*frm, QStringLiteral("T7501X"));
    QCOMPARE(testenv::FilasConteo(inv).size(), 3);
    QCOMPARE(frm->ArticulosManager.Items(1)->Codigo, QStringLiteral("T7501X"));
    enfoca(*frm, 0);
    DialogTester::queueAnswer(ui::IDOK);
    testenv::clic(frm->btnDelete);
    QCOMPARE(testenv::FilasConteo(inv), QStringList({QStringLiteral("0 %1 %2 0.0000 0.0000").arg(a).arg(pieza),
                                                     QStringLiteral("1 %1 %2 0.0000 0.0000").arg(c).arg(pieza)}));
    QCOMPARE(frm->ArticulosManager.Items(0)->Codigo, QStringLiteral("T7501X"));
    Q_UNUSED(b);
  }

  // Reopening rebuilds each stored row once, in order, even for an article with two main
  // codes or none; "Guardar" writes every line back at its own position.
  void reabrir()
  {
    const int a = testenv::ArticuloConteo(QStringLiteral("T7501"), QStringLiteral("ARTICULO A"), 3, QStringLiteral("10"));
    testenv::CajaCompra(a, QStringLiteral("T7501B"), QStringLiteral("12"));
    const int b = testenv::ArticuloConteo(QStringLiteral("T7502"), QStringLiteral("ARTICULO B"), 3, QStringLiteral("4"));
    db::TSql(conn(), QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, 'T7502P', 'P')"))
        .p(QStringLiteral("a"), b)
        .Ejecuta();
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    for (const char* c : {"5*T7501", "2*T7501B", "3*T7502"})
      testenv::Captura(*frm, QString::fromLatin1(c));
    const QStringList antes = testenv::LineasConteo(*frm);
    frm.reset();
    frm = testenv::AbreConteos();
    testenv::AbreConteo(*frm, QStringLiteral("CONTEO"));
    QCOMPARE(testenv::LineasConteo(*frm), antes);
    QCOMPARE(frm->GroupsManager.Count(), 2);
    QCOMPARE(frm->GroupsManager.FindGroup(a)->CantidadTotal(), Currency(29));
    const QStringList filas = testenv::FilasConteo(inv);
    testenv::clic(frm->btnSave);
    QCOMPARE(testenv::FilasConteo(inv), filas);
  }

  // The scale: a bulk capture asks "P"; the reading, with a point whatever the locale, sets
  // the quantity; F7 waits for the scale; Ctrl+P asks again with CR and LF as set; a frame
  // without a digit changes nothing, a negative one is refused with a message.
  void bascula()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray("1.250kg\r"), {{QStringLiteral("CRXT"), QStringLiteral("1")},
                                                                   {QStringLiteral("LFXT"), QStringLiteral("1")}});
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    testenv::ArticuloConteo(QStringLiteral("TGRANEL"), QStringLiteral("A GRANEL"), 0, QStringLiteral("3"));
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    testenv::Captura(*frm, QStringLiteral("TGRANEL"));
    QTRY_COMPARE(frm->ArticulosManager.Count() == 1 ? frm->ArticulosManager.Items(0)->ExistenciaReal : Currency(),
                 *Currency::parse(QStringLiteral("1.25")));
    QCOMPARE(bascula_->Equipo().received(), QByteArray("P"));
    QCOMPARE(testenv::FilasConteo(inv).value(0).section(QLatin1Char(' '), 3), QStringLiteral("1.2500 1.2500"));
    // F7: nothing, the quantity comes from the scale.
    testenv::PulsaConteo(*frm, Qt::Key_F7);
    QCOMPARE(DialogTester::records().size(), 0);
    // Ctrl+P with a frame that carries no digit.
    bascula_->Equipo().clear();
    bascula_->Equipo().setFrame(QByteArray("kg\r"));
    testenv::PulsaConteo(*frm, Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE(bascula_->Equipo().received(), QByteArray("P\r\n"));
    QTest::qWait(300);
    QCOMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, *Currency::parse(QStringLiteral("1.25")));
    QVERIFY(testenv::textos().isEmpty());
    // A negative reading is no weight: refused with its message, the count keeps its quantity.
    bascula_->Equipo().write(QByteArray("-0.500kg\r"));
    QTRY_COMPARE(testenv::textos().size(), 1);
    QVERIFY2(testenv::textos().front().endsWith(QStringLiteral("'-0.500kg' no es un valor numérico válido")),
             qPrintable(testenv::textos().front()));
    QCOMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, *Currency::parse(QStringLiteral("1.25")));
    // The request stays open: the next reading is taken.
    bascula_->Equipo().write(QByteArray("2.5\r"));
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, *Currency::parse(QStringLiteral("2.5")));
  }

  // A reading above [Config] CantidadMaxima (a scale glitch) is refused as a typed quantity is:
  // told once, the line keeps its quantity and its row, and the next weight counts.
  void pesoSobreElMaximo()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray("99999999.000kg\r"));
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    testenv::ArticuloConteo(QStringLiteral("TGRANEL"), QStringLiteral("A GRANEL"), 0, QStringLiteral("3"));
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    testenv::Captura(*frm, QStringLiteral("TGRANEL"));
    QTRY_COMPARE(testenv::textos().size(), 1);
    QVERIFY2(testenv::textos().front().endsWith(QStringLiteral("La cantidad es Incorrecta!!!")),
             qPrintable(testenv::textos().front()));
    QCOMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, Currency());
    QCOMPARE(testenv::FilasConteo(inv).value(0).section(QLatin1Char(' '), 3), QStringLiteral("0.0000 0.0000"));
    bascula_->Equipo().write(QByteArray("2.5\r"));
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, *Currency::parse(QStringLiteral("2.5")));
    QCOMPARE(testenv::textos().size(), 1);
  }

  // Loading a category of bulk articles with the scale in use weighs nothing: nobody put them on
  // the plate, so the scale is not asked, and whatever it holds does not become the counted
  // quantity of a loaded line. Every line stays at 0, on screen and stored; Ctrl+P still weighs
  // the focused line.
  void cargaDeGranelNoPesa()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray("1.250kg\r"));
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    categoria(904, QStringLiteral("GRANEL"), QStringLiteral("TGR"), 3, 0);
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    cargaLista(0, QStringLiteral("GRANEL"));
    testenv::PulsaConteo(*frm, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(frm->ArticulosManager.Count(), 3);
    QTest::qWait(BasculaUnit::kEsperaRespuestaMs + 500);
    QCOMPARE(bascula_->Equipo().received(), QByteArray());
    QVERIFY2(testenv::textos().filter(BasculaUnit::SinRespuesta()).isEmpty(),
             qPrintable(testenv::textos().join(QLatin1Char('|'))));
    for (int i = 0; i < 3; ++i)
      QCOMPARE(frm->ArticulosManager.Items(i)->ExistenciaReal, Currency());
    for (const QString& fila : testenv::FilasConteo(inv))
      QCOMPARE(fila.section(QLatin1Char(' '), 3), QStringLiteral("0.0000 0.0000"));
    testenv::PulsaConteo(*frm, Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE(frm->ArticulosManager.FocusedItem->ExistenciaReal, *Currency::parse(QStringLiteral("1.25")));
  }

  // A scale set to take its terminator after each request ([REZ] SendDelimiter) gets it from
  // the capture's request too, as from the till's: without it such a scale never answers.
  void pedidoConTerminador()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray("1.250kg\r"), {{QStringLiteral("SendDelimiter"), QStringLiteral("1")}});
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    testenv::ArticuloConteo(QStringLiteral("TGRANEL"), QStringLiteral("A GRANEL"), 0, QStringLiteral("3"));
    auto frm = testenv::AbreConteos();
    abre(*frm);
    testenv::Captura(*frm, QStringLiteral("TGRANEL"));
    QTRY_VERIFY2(bascula_->Equipo().received().startsWith("P\r"), bascula_->Equipo().received().constData());
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, *Currency::parse(QStringLiteral("1.25")));
    // Ctrl+P too.
    bascula_->Equipo().clear();
    bascula_->Equipo().setFrame(QByteArray("2.500kg\r"));
    testenv::PulsaConteo(*frm, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY2(bascula_->Equipo().received().startsWith("P\r"), bascula_->Equipo().received().constData());
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, *Currency::parse(QStringLiteral("2.5")));
  }

  // A scale that sends nothing for the bulk capture's request is told after the wait; the
  // count keeps its quantity and the weight the scale sends later is still taken, without
  // another message.
  void basculaQueNoResponde()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    testenv::ArticuloConteo(QStringLiteral("TGRANEL"), QStringLiteral("A GRANEL"), 0, QStringLiteral("3"));
    auto frm = testenv::AbreConteos();
    abre(*frm);
    testenv::Captura(*frm, QStringLiteral("TGRANEL"));
    QCOMPARE(frm->ArticulosManager.Count(), 1);
    const Currency antes = frm->ArticulosManager.Items(0)->ExistenciaReal;
    QTRY_COMPARE_WITH_TIMEOUT(testenv::textos().size(), 1, BasculaUnit::kEsperaRespuestaMs + 2000);
    QVERIFY2(testenv::textos().front().endsWith(BasculaUnit::SinRespuesta()), qPrintable(testenv::textos().front()));
    QCOMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, antes);
    bascula_->Equipo().write(QByteArray("2.5\r"));
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, *Currency::parse(QStringLiteral("2.5")));
    QCOMPARE(testenv::textos().size(), 1);
  }

  // A slow scale: two bulk articles captured, and before the weight of the second arrives the
  // counter selects the first (Up). The weight is the second's, the article on the plate: the
  // first keeps its counted quantity, on screen and stored.
  void pesoParaLaLineaQueLoPidio()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    testenv::ArticuloConteo(QStringLiteral("TGRANEL"), QStringLiteral("A GRANEL"), 0, QStringLiteral("3"));
    testenv::ArticuloConteo(QStringLiteral("TGRANEL2"), QStringLiteral("B GRANEL"), 0, QStringLiteral("4"));
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    testenv::Captura(*frm, QStringLiteral("TGRANEL"));
    testenv::Captura(*frm, QStringLiteral("TGRANEL2"));
    QCOMPARE(frm->ArticulosManager.Count(), 2);
    testenv::PulsaConteo(*frm, Qt::Key_Up);
    QCOMPARE(frm->ArticulosManager.FocusedItem, frm->ArticulosManager.Items(0));
    bascula_->Equipo().write(QByteArray("2.5\r"));
    QTRY_COMPARE(frm->ArticulosManager.Items(1)->ExistenciaReal, *Currency::parse(QStringLiteral("2.5")));
    QCOMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, Currency());
    const QStringList filas = testenv::FilasConteo(inv);
    QCOMPARE(filas.value(0).section(QLatin1Char(' '), 3), QStringLiteral("0.0000 0.0000"));
    QCOMPARE(filas.value(1).section(QLatin1Char(' '), 3), QStringLiteral("2.5000 2.5000"));
  }

  // A scale read continuously that keeps sending a reading that is no weight: the refusal is
  // told once for the request (the bulk line captured, or Ctrl+P), not again with every
  // reading; the request stays open and the first weight becomes the counted quantity, on
  // screen and stored. A new request is told again.
  void basculaContinuaQueNoEsPeso_data()
  {
    QTest::addColumn<bool>("conCtrlP");
    QTest::newRow("linea capturada") << false;
    QTest::newRow("Ctrl+P") << true;
  }
  void basculaContinuaQueNoEsPeso()
  {
    QFETCH(bool, conCtrlP);
    const QByteArray negativa("ST,GS, -0.500 kg\r");
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->AbreContinua(negativa);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    testenv::ArticuloConteo(QStringLiteral("TGRANEL"), QStringLiteral("A GRANEL"), 0, QStringLiteral("3"));
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    if (conCtrlP) {
      bascula_->Equipo().setFrame(QByteArray("2.000kg\r"));
      testenv::Captura(*frm, QStringLiteral("TGRANEL"));
      QTRY_VERIFY(!frm->RQPeso);
      QVERIFY(bascula_->Envia(negativa));
      testenv::PulsaConteo(*frm, Qt::Key_P, Qt::ControlModifier);
    } else {
      testenv::Captura(*frm, QStringLiteral("TGRANEL"));
    }
    QCOMPARE(frm->ArticulosManager.Count(), 1);
    QTest::qWait(1000);   // some ten readings more
    QCOMPARE(testenv::textos().size(), 1);
    QVERIFY2(testenv::textos().front().endsWith(QStringLiteral("'ST,GS, -0.500 kg' no es un valor numérico válido")),
             qPrintable(testenv::textos().front()));
    QVERIFY(frm->RQPeso);

    bascula_->Equipo().setFrame(QByteArray("1.250kg\r"));
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, *Currency::parse(QStringLiteral("1.25")));
    QCOMPARE(testenv::FilasConteo(inv).value(0).section(QLatin1Char(' '), 3), QStringLiteral("1.2500 1.2500"));
    QVERIFY(!frm->RQPeso);
    QCOMPARE(testenv::textos().size(), 1);

    QVERIFY(bascula_->Envia(negativa));
    testenv::PulsaConteo(*frm, Qt::Key_P, Qt::ControlModifier);
    QTest::qWait(500);
    QCOMPARE(testenv::textos().size(), 2);
    QCOMPARE(frm->ArticulosManager.Items(0)->ExistenciaReal, *Currency::parse(QStringLiteral("1.25")));
  }

  // "Menores ó igual a 0" over another warehouse loads exactly its articles at 0 and -3; a
  // category loaded twice adds nothing the second time; the dialog comes back as it was left.
  void cargas()
  {
    const int bodega = testenv::AlmacenConteo(QStringLiteral("BODEGA"));
    Q_UNUSED(bodega);
    QList<int> claves;
    const char* existencias[] = {"0", "-3", "5"};
    for (int i = 0; i < 3; ++i) {
      const QString codigo = QStringLiteral("TCERO%1").arg(i);
      claves << testenv::ArticuloConteo(codigo, QStringLiteral("CERO %1").arg(i), 3, QStringLiteral("7"));
      testenv::ExistenciaConteo(claves.last(), QStringLiteral("BODEGA"), QString::fromLatin1(existencias[i]));
    }
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    cargaLista(4, QString(), QStringLiteral("BODEGA"));
    testenv::PulsaConteo(*frm, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QStringList articulos;
    for (const QString& f : testenv::FilasConteo(inv))
      articulos << f.section(QLatin1Char(' '), 1, 1) + QLatin1Char(' ') + f.section(QLatin1Char(' '), 3, 3);
    QCOMPARE(articulos, QStringList({QStringLiteral("%1 0.0000").arg(claves[0]), QStringLiteral("%1 0.0000").arg(claves[1])}));
    QVERIFY(frm->txtCodigo->isEnabled());

    // A category of two articles, twice.
    db::TSql(conn(), QStringLiteral("INSERT INTO categorias (clave, nombre, tipo) VALUES (900, 'CONTEO PRUEBA', 'A')")).Ejecuta();
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET categoria = 900 WHERE clave IN (:a, :b)"))
        .p(QStringLiteral("a"), claves[1])
        .p(QStringLiteral("b"), claves[2])
        .Ejecuta();
    cargaLista(0, QStringLiteral("CONTEO PRUEBA"));
    testenv::PulsaConteo(*frm, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(testenv::FilasConteo(inv).size(), 3);
    DialogTester::clear();
    cargaLista(0, QStringLiteral("CONTEO PRUEBA"));
    testenv::PulsaConteo(*frm, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(testenv::FilasConteo(inv).size(), 3);
    QCOMPARE(testenv::textos().filter(QStringLiteral("ya se encuentra")).size(), 2);

    // The dialog at its last grouping and position.
    DialogTester::queueModal([](QDialog& d) {
      d.move(140, 90);
      static_cast<InventarioCargaArticulos::TfrmCargaArticulos&>(d).rgpOrden->button(2)->click();
      d.reject();
    });
    testenv::PulsaConteo(*frm, Qt::Key_A, Qt::ControlModifier);
    int grupo = -1;
    QPoint donde;
    DialogTester::queueModal([&](QDialog& d) {
      grupo = static_cast<InventarioCargaArticulos::TfrmCargaArticulos&>(d).rgpOrden->checkedId();
      donde = d.pos();
      d.reject();
    });
    testenv::PulsaConteo(*frm, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(grupo, 2);
    QCOMPARE(donde, QPoint(140, 90));
    QCOMPARE(testenv::FilasConteo(inv).size(), 3);
  }

  // A load is one transaction, not one per article: its rows are committed together. When a
  // row cannot be stored, none of the load's rows stays and the window shows the stored lines
  // again; the lines from before the load stay, on screen and stored.
  void cargaEnUnaTransaccion()
  {
    const QList<int> lote = categoria(901, QStringLiteral("LOTE"), QStringLiteral("TLOTE"), 12);
    const QList<int> malo = categoria(902, QStringLiteral("MALO"), QStringLiteral("TMALO"), 6);
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    testenv::Captura(*frm, QStringLiteral("TMALO0"));

    const qint64 antes = siguienteTransaccion();
    // The selection moves once, to the last line loaded, not after every article (each move
    // lays out every row of the grid again).
    int movimientos = 0;
    const QMetaObject::Connection c = QObject::connect(frm->lstArticulos->selectionModel(),
                                                       &QItemSelectionModel::currentRowChanged, [&] { ++movimientos; });
    cargaLista(0, QStringLiteral("LOTE"));
    testenv::PulsaConteo(*frm, Qt::Key_A, Qt::ControlModifier);
    QObject::disconnect(c);
    // The load's transaction and the second probe's (a commit per article would be 13).
    const qint64 transacciones = siguienteTransaccion() - antes;
    QVERIFY2(transacciones <= 3, qPrintable(QString::number(transacciones)));
    QCOMPARE(testenv::FilasConteo(inv).size(), 13);
    QCOMPARE(testenv::LineasConteo(*frm).size(), 13);
    QCOMPARE(movimientos, 1);
    QCOMPARE(frm->lstArticulos->currentIndex().row(), 12);
    QCOMPARE(frm->ArticulosManager.FocusedItem, frm->ArticulosManager.Items(12));
    QVERIFY(testenv::textos().filter(QStringLiteral("Error")).isEmpty());

    // The fourth article of the next load cannot be stored.
    conn().ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_CONTEO_PRUEBA 'renglon rechazado'"));
    conn().ExecuteDirect(QStringLiteral("CREATE TRIGGER CONTEO_PRUEBA FOR INVENTARIOBACKUP ACTIVE BEFORE INSERT AS "
                                        "BEGIN IF (NEW.ARTICULO = %1) THEN EXCEPTION E_CONTEO_PRUEBA; END")
                             .arg(malo[3]));
    const QStringList filas = testenv::FilasConteo(inv);
    const QStringList lineas = testenv::LineasConteo(*frm);
    DialogTester::clear();
    cargaLista(0, QStringLiteral("MALO"));
    testenv::PulsaConteo(*frm, Qt::Key_A, Qt::ControlModifier);
    QVERIFY2(testenv::textos().join(QLatin1Char('\n')).contains(QStringLiteral("renglon rechazado")),
             qPrintable(testenv::textos().join(QLatin1Char('\n'))));
    QCOMPARE(testenv::FilasConteo(inv), filas);
    QCOMPARE(testenv::LineasConteo(*frm), lineas);
    QVERIFY(frm->txtCodigo->isEnabled());
    QVERIFY(!conn().InTransaction());
    Q_UNUSED(lote);
  }

  // A load tells what it refused (an article already in the list) only once its transaction
  // has ended: while a box waits for the counter, the count is not held, so another
  // workstation capturing into it, or applying it, does not wait for the counter to read.
  void cargaNoRetieneElConteoEnSusMensajes()
  {
    const QList<int> claves = categoria(903, QStringLiteral("AVISOS"), QStringLiteral("TAVISO"), 3);
    auto frm = testenv::AbreConteos();
    const int inv = abre(*frm);
    testenv::Captura(*frm, QStringLiteral("TAVISO1"));
    auto otra = folder_->connect();
    otra->LockTimeout = 1;
    QStringList retenido;   // per box: what was held while it was open
    DialogTester::clear();
    ui::whileEveryBox([&] {
      QString r = conn().InTransaction() ? QStringLiteral("transacción") : QStringLiteral("libre");
      try {
        db::TTransaccion tr(*otra);
        db::TSql(*otra, QStringLiteral("SELECT aplicado FROM inventario WHERE clave = :i FOR UPDATE WITH LOCK"))
            .p(QStringLiteral("i"), inv)
            .Escalar();
        tr.Commit();
      } catch (const std::exception&) {
        r += QStringLiteral(", conteo bloqueado");
      }
      retenido << r;
    });
    cargaLista(0, QStringLiteral("AVISOS"));
    testenv::PulsaConteo(*frm, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(testenv::textos().filter(QStringLiteral("ya se encuentra")).size(), 1);
    QCOMPARE(retenido, QStringList{QStringLiteral("libre")});
    QCOMPARE(testenv::FilasConteo(inv).size(), 3);
    QCOMPARE(testenv::LineasConteo(*frm).size(), 3);
    Q_UNUSED(claves);
  }
  // While a load runs (the location box's, which lets the program repaint) the window does not
  // let itself be closed: the tab's close command and the program's end are told to wait, and
  // the load stores and shows every article, instead of the window being freed under the load.
  void noSeCierraDuranteUnaCarga()
  {
    std::unique_ptr<TfrmInventario> frm;
    bool durante = false, cierra = true;
    DialogTester::clear();
    const int inv = cargaPorUbicacionDetenida(frm, [&] {
      durante = frm->bCargando;
      cierra = static_cast<VentanaAlojada::IVentanaAlojada&>(*frm).CloseQuery();
    });
    QVERIFY(durante);
    QVERIFY(!cierra);
    QCOMPARE(testenv::textos(), QStringList{QStringLiteral("Inventarios físicos: Espere a que termine la carga de "
                                                           "artículos o la afectación de existencias.")});
    QCOMPARE(testenv::FilasConteo(inv).size(), 3);
    QCOMPARE(testenv::LineasConteo(*frm).size(), 3);
    // Idle, it closes.
    DialogTester::clear();
    QVERIFY(static_cast<VentanaAlojada::IVentanaAlojada&>(*frm).CloseQuery());
    QVERIFY(testenv::textos().isEmpty());
  }
  // The location box's load, like the list's, owns the program while its transaction is open:
  // a key or a click on another tab (a sale at the till) waits for the load's end instead of
  // running in the middle of it, where the sale's save would join the load's transaction (kept
  // uncommitted until the load ends, undone with it when the load fails).
  void cargaPorUbicacionSinOtrasVentanas()
  {
    std::unique_ptr<TfrmInventario> frm;
    QString modal;
    DialogTester::clear();
    const int inv = cargaPorUbicacionDetenida(frm, [&] {
      QWidget* w = QApplication::activeModalWidget();
      modal = w ? w->windowTitle() : QStringLiteral("ninguna");
    });
    QCOMPARE(modal, QStringLiteral("Articulos por Ubicación"));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(testenv::FilasConteo(inv).size(), 3);
    QCOMPARE(testenv::LineasConteo(*frm).size(), 3);
    QVERIFY(frm->txtCodigo->isEnabled());
    QVERIFY(testenv::textos().isEmpty());
  }
};

TOLVAR_TEST_MAIN(tst_Inventario)
#include "tst_Inventario.moc"
