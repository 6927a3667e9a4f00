// The shop-wide half of the settings window: what it loads from config, Sistema,
// descuentospago and SyncCatalogos, what a save stores, and that a failing save stores nothing.
#include "support/TestEnv.h"

#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "sales/motor/VentaGuardado.h"
#include "support/OtraCaja.h"
#include "support/VentasFixture.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "settings/config/Config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using Config::TfrmConfig;
using ui::DialogTester;

class TstConfigBaseDatos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  void exec(const QString& sql) { dm::dmDatos->sqlBase.ExecuteDirect(sql); }
  QString valor(const QString& sql) { return testenv::scalar(dm::dmDatos->sqlBase, sql); }
  // Every row of a query, one text per row with its columns joined by "|".
  QStringList filas(const QString& sql)
  {
    QStringList r;
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.setText(sql);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      QStringList c;
      for (int i = 0; i < q.FieldCount(); ++i)
        c << q.Fields(i).AsString();
      r << c.join(QLatin1Char('|'));
    }
    return r;
  }
  static QStringList items(QListWidget* l)
  {
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
      r << l->item(i)->text();
    return r;
  }
  static QStringList items(QComboBox* c)
  {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
      r << c->itemText(i);
    return r;
  }

private Q_SLOTS:
  void init()
  {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(dm::ConectaBaseDatos());
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    for (const char* k : {"CopiasAjuste", "CopiasCotizacion", "CopiasFactura", "CopiasNota", "CopiasTicket",
                          "CopiasDevolucion", "CopiasNotaCredito", "CopiasPedido"})
      ini.WriteString(QStringLiteral("Reportes"), QLatin1String(k), QStringLiteral("1"));
    DialogTester::clear();
  }
  void cleanup()
  {
    DialogTester::clear();
    delete dm::dmDatos;
    folder_.reset();
  }

  // An installation without the optional columns opens and saves; their controls keep their
  // design values.
  void sinColumnasOpcionales()
  {
    for (const char* c : {"ANTICIPO", "DIASAPARTADO", "TIPOANTICIPO", "ENABLEPRODUCTIMAGES", "LOGGING"})
      exec(QStringLiteral("ALTER TABLE CONFIG DROP ") + QLatin1String(c));
    dm::ConectaBaseDatos();   // a fresh attachment sees the new shape
    TfrmConfig dlg;
    dlg.show();
    QCOMPARE(dlg.txtAnticipoForzoso->value(), 13.0);
    QVERIFY(dlg.rdbPorcentaje->isChecked());
    QCOMPARE(dlg.rdbPorcentaje->text(), QStringLiteral("Porcenta&je"));
    dlg.chkCodigo->setChecked(true);
    dlg.btnAceptar->click();
    QCOMPARE(DialogTester::records().size(), 0);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(valor("SELECT letraencodigo FROM config"), QStringLiteral("S"));
  }

  // What the window shows of the stored row and rows.
  void cargaLoGuardado()
  {
    exec(QStringLiteral("UPDATE config SET precio = 3, letraencodigo = 'S', cantidadnegativa = 'N', "
                        "notaglobal = 'S', facturaglobal = 'N', anticipo = 25.5, tipoanticipo = 0, "
                        "diasapartado = 45, logging = 'S', enableproductimages = '1'"));
    exec(QStringLiteral("UPDATE sistema SET valor = '2.5' WHERE clave = 'COMISIONUSUARIO'"));
    exec(QStringLiteral("UPDATE synccatalogos SET articulos = 'S', promociones = 'S'"));
    TfrmConfig dlg;
    dlg.show();
    QCOMPARE(dlg.cmbTiposPrecio->currentIndex(), 2);
    QVERIFY(dlg.chkCodigo->isChecked());
    QVERIFY(!dlg.chkCantidadNegativa->isChecked());
    QCOMPARE(dlg.findChild<QComboBox*>(QStringLiteral("cmbNotaGlobal"))->currentText(), QStringLiteral("SI"));
    QCOMPARE(dlg.findChild<QComboBox*>(QStringLiteral("cmbFacturaGlobal"))->currentText(), QStringLiteral("NO"));
    QCOMPARE(dlg.txtAnticipoForzoso->value(), 25.5);
    QVERIFY(dlg.rdbCantidad->isChecked());
    QCOMPARE(dlg.txtDiasApartado->value(), 45);
    QVERIFY(dlg.chkLogging->isChecked());
    QVERIFY(dlg.chkEnableImagenesArticulos->isChecked());
    QCOMPARE(dlg.txtComisionUsuario->value(), 2.5);
    QVERIFY(dlg.findChild<QCheckBox*>(QStringLiteral("chkArticulos"))->isChecked());
    QVERIFY(dlg.findChild<QCheckBox*>(QStringLiteral("chkPromociones"))->isChecked());
    QVERIFY(!dlg.findChild<QCheckBox*>(QStringLiteral("chkClientes"))->isChecked());
  }

  // A payment kind for sales and purchases is offered in both default combos; a name with an
  // apostrophe is stored by its key like any other.
  void tiposDePago()
  {
    exec(QStringLiteral("INSERT INTO tipopago (clave, nombre, aplica) VALUES (90, 'VALE D''ORO', 'VC')"));
    TfrmConfig dlg;
    dlg.show();
    QVERIFY(items(dlg.cmbTipoPago).contains(QStringLiteral("VALE D'ORO")));
    QVERIFY(items(dlg.cmbPagoCompras).contains(QStringLiteral("VALE D'ORO")));
    dlg.cmbTipoPago->setCurrentText(QStringLiteral("VALE D'ORO"));
    dlg.cmbPagoCompras->setCurrentText(QStringLiteral("VALE D'ORO"));
    QVERIFY(items(dlg.lstNoAceptados).contains(QStringLiteral("VALE D'ORO")));
    dlg.lstNoAceptados->setCurrentRow(items(dlg.lstNoAceptados).indexOf(QStringLiteral("VALE D'ORO")));
    dlg.btnIzq->click();
    dlg.btnAceptar->click();
    QCOMPARE(DialogTester::records().size(), 0);
    QCOMPARE(valor("SELECT pagodef FROM config"), QStringLiteral("90"));
    QCOMPARE(valor("SELECT pagocompras FROM config"), QStringLiteral("90"));
    QCOMPARE(valor("SELECT COUNT(*) FROM descuentospago WHERE tipopago = 90"), QStringLiteral("1"));
  }

  // Every kind moved to "NO aceptados" leaves descuentospago empty.
  void todosNoAceptados()
  {
    TfrmConfig dlg;
    dlg.show();
    QVERIFY(dlg.lstAceptados->count() > 0);
    while (dlg.lstAceptados->count() > 0) {
      dlg.lstAceptados->setCurrentRow(0);
      dlg.btnDer->click();
    }
    dlg.btnAceptar->click();
    QCOMPARE(valor("SELECT COUNT(*) FROM descuentospago"), QStringLiteral("0"));
  }

  // No default payment kind in force (none stored, as the data reset of the payment kinds
  // leaves it, or one no longer there): the window shows the first kind of each list, and that
  // kind is the one stored, whatever else the save changes or not.
  void defaultQueNoEstaSeGuardaElMostrado_data()
  {
    QTest::addColumn<QString>("guardado");
    QTest::newRow("ninguno") << "NULL";
    QTest::newRow("uno que ya no está") << "999";
  }
  void defaultQueNoEstaSeGuardaElMostrado()
  {
    QFETCH(QString, guardado);
    exec(QStringLiteral("UPDATE config SET pagodef = %1, pagocompras = %1").arg(guardado));
    QString venta, compra;
    {
      TfrmConfig dlg;
      dlg.show();
      QCOMPARE(dlg.cmbTipoPago->currentIndex(), 0);
      QCOMPARE(dlg.cmbPagoCompras->currentIndex(), 0);
      venta = dlg.cmbTipoPago->currentText();
      compra = dlg.cmbPagoCompras->currentText();
      dlg.btnAceptar->click();
      QCOMPARE(DialogTester::records().size(), 0);
    }
    QCOMPARE(valor("SELECT t.nombre FROM config c JOIN tipopago t ON t.clave = c.pagodef"), venta);
    QCOMPARE(valor("SELECT t.nombre FROM config c JOIN tipopago t ON t.clave = c.pagocompras"), compra);
  }

  // With no payment kind to choose, the stored defaults stay.
  void sinTiposDePagoSeConservaElDefault()
  {
    exec(QStringLiteral("UPDATE config SET pagodef = 1, pagocompras = 1"));
    exec(QStringLiteral("UPDATE tipopago SET aplica = 'X'"));
    TfrmConfig dlg;
    dlg.show();
    QCOMPARE(dlg.cmbTipoPago->count(), 0);
    dlg.btnAceptar->click();
    QCOMPARE(DialogTester::records().size(), 0);
    QCOMPARE(valor("SELECT pagodef || '/' || pagocompras FROM config"), QStringLiteral("1/1"));
  }

  // A statement that fails in the middle of the save leaves every table as it was, says so,
  // and keeps the window open.
  void fallaNoGuardaNada()
  {
    exec(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'falla de prueba'"));
    // The kind moved below is written as its own row's insert or delete: either fails.
    exec(QStringLiteral("CREATE TRIGGER T_PRUEBA FOR DESCUENTOSPAGO BEFORE INSERT OR DELETE AS BEGIN EXCEPTION E_PRUEBA; END"));
    dm::ConectaBaseDatos();
    const QStringList config = filas(QStringLiteral("SELECT * FROM config"));
    const QStringList sistema = filas(QStringLiteral("SELECT * FROM sistema ORDER BY clave"));
    const QStringList descuentos = filas(QStringLiteral("SELECT * FROM descuentospago ORDER BY tipopago"));
    const QStringList sync = filas(QStringLiteral("SELECT * FROM synccatalogos"));
    QVERIFY(!descuentos.isEmpty());
    TfrmConfig dlg;
    dlg.show();
    dlg.chkCodigo->setChecked(!dlg.chkCodigo->isChecked());
    dlg.txtComisionUsuario->setValue(7);
    dlg.findChild<QCheckBox*>(QStringLiteral("chkArticulos"))->setChecked(true);
    // A kind moved, so that the payment kinds that take discounts are written too.
    QListWidget* desde = dlg.lstNoAceptados->count() > 0 ? dlg.lstNoAceptados : dlg.lstAceptados;
    QVERIFY(desde == dlg.lstNoAceptados || dlg.lstAceptados->count() > 1);
    desde->setCurrentRow(0);
    desde->currentItem()->setSelected(true);
    (desde == dlg.lstNoAceptados ? dlg.btnIzq : dlg.btnDer)->click();
    dlg.btnAceptar->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(DialogTester::records().size(), 1);
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("falla de prueba")), qPrintable(DialogTester::last().text));
    QCOMPARE(filas(QStringLiteral("SELECT * FROM config")), config);
    QCOMPARE(filas(QStringLiteral("SELECT * FROM sistema ORDER BY clave")), sistema);
    QCOMPARE(filas(QStringLiteral("SELECT * FROM descuentospago ORDER BY tipopago")), descuentos);
    QCOMPARE(filas(QStringLiteral("SELECT * FROM synccatalogos")), sync);
  }

  // Switching the notes between numbering per register and shared touches no FOLIOS row; the
  // notes saved afterwards on two registers repeat no number of their new numbering.
  void cambioDeNumeracionNoRepite_data()
  {
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<QList<int>>("cajasPrevias");   // stored notes: register of numbers 1, 2, ...
    QTest::newRow("per register to shared") << "N" << "SI" << QList<int>{1, 2, 1, 2, 1};
    QTest::newRow("shared to per register") << "S" << "NO" << QList<int>{1, 2, 1, 2};
  }
  void cambioDeNumeracionNoRepite()
  {
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    QFETCH(QList<int>, cajasPrevias);
    db::TZConnection& conn = dm::dmDatos->sqlBase;
    exec(QStringLiteral("INSERT INTO cajas (numero) VALUES (2)"));
    exec(QStringLiteral("UPDATE config SET notaglobal = '%1'").arg(antes));
    // Per register the stored notes are 1, 1, 2, 2, 3; shared they are 1, 2, 3, 4.
    QHash<int, int> ultimo;
    for (int i = 0; i < cajasPrevias.size(); ++i) {
      testenv::VentaFixture f;
      f.tipo = QStringLiteral("N");
      f.caja = cajasPrevias[i];
      f.numero = antes == QLatin1String("N") ? ++ultimo[f.caja] : i + 1;
      testenv::EscribeVenta(conn, f);
    }
    const QStringList folios = filas(QStringLiteral("SELECT * FROM folios ORDER BY 1, 2"));
    {
      TfrmConfig dlg;
      dlg.show();
      dlg.findChild<QComboBox*>(QStringLiteral("cmbNotaGlobal"))->setCurrentText(despues);
      dlg.btnAceptar->click();
      QCOMPARE(DialogTester::records().size(), 0);
    }
    QCOMPARE(filas(QStringLiteral("SELECT * FROM folios ORDER BY 1, 2")), folios);

    // Notes saved on both registers afterwards, numbered as the sale save numbers them with
    // the scope it reads as stored.
    for (int caja : {2, 1, 2, 1}) {
      int numero = 0;
      bool porCaja = false;
      {
        db::TTransaccion t(conn);
        porCaja = VentaGuardado::NumeracionPorCaja(conn, QStringLiteral("N"));
        QCOMPARE(porCaja, despues == QLatin1String("NO"));
        numero = VentaGuardado::FolioDeDocumento(conn, QStringLiteral("N"), caja);
        testenv::VentaFixture f;
        f.tipo = QStringLiteral("N");
        f.caja = caja;
        f.numero = numero;
        testenv::EscribeVenta(conn, f);
        t.Commit();
      }
      const QString alcance = porCaja ? QStringLiteral(" AND caja = %1").arg(caja) : QString();
      QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'N' AND numero = %1%2")
                         .arg(numero)
                         .arg(alcance)),
               QStringLiteral("1"));
    }
  }

  // A note being saved at register 1 (its number drawn per register, not yet committed) while
  // the notes are made shared: the switch waits for that save, so the first shared note is
  // numbered above it instead of repeating its number.
  void cambioDeNumeracionEsperaLaNotaEnCurso()
  {
    db::TZConnection& conn = dm::dmDatos->sqlBase;
    exec(QStringLiteral("INSERT INTO cajas (numero) VALUES (2)"));
    exec(QStringLiteral("UPDATE config SET notaglobal = 'N'"));
    auto nota = [](db::TZConnection& cn, int caja) {
      const int numero = VentaGuardado::FolioDeDocumento(cn, QStringLiteral("N"), caja);
      testenv::VentaFixture f;
      f.tipo = QStringLiteral("N");
      f.caja = caja;
      f.numero = numero;
      testenv::EscribeVenta(cn, f);
      return numero;
    };
    for (int caja : {1, 2}) {
      db::TTransaccion t(conn);
      QCOMPARE(nota(conn, caja), 1);
      t.Commit();
    }

    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QComboBox*>(QStringLiteral("cmbNotaGlobal"))->setCurrentText(QStringLiteral("SI"));
    // Register 1's save, on its own connection and thread: it draws its number, holds it for
    // a second, and commits.
    std::atomic<int> enCurso{0};
    QString error;
    std::thread caja1([&] {
      try {
        auto otra = folder_->connect();
        db::TTransaccion t(*otra);
        enCurso = nota(*otra, 1);
        QThread::msleep(1000);
        t.Commit();
      } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        enCurso = -1;
      }
    });
    while (enCurso == 0)
      QThread::msleep(10);
    dlg.btnAceptar->click();
    int compartida = 0;
    {
      db::TTransaccion t(conn);
      compartida = nota(conn, 2);
      t.Commit();
    }
    caja1.join();
    QCOMPARE(error, QString());
    QCOMPARE(enCurso.load(), 2);
    QCOMPARE(DialogTester::records().size(), 0);
    QCOMPARE(valor(QStringLiteral("SELECT notaglobal FROM config")), QStringLiteral("S"));
    QCOMPARE(compartida, 3);
  }

  // A switch turned on, applied, and turned off again is stored off by "Aceptar": after
  // "Aplicar" the stored values are what the window compares with. Keys only.
  void aplicarEsLaNuevaBase_data()
  {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("consulta");   // config.ini key "Seccion/Clave", or SQL
    QTest::newRow("redondeo") << "chkRedondeo" << "Config/Redondeo";
    QTest::newRow("comisión de tarjeta") << "chkEnableComisionTarjeta" << "Config/EnableComisionTarjeta";
    QTest::newRow("límite de crédito") << "chkLimiteCred" << "SELECT limitecred FROM config";
    QTest::newRow("sincroniza artículos") << "chkArticulos" << "SELECT articulos FROM synccatalogos";
  }
  void aplicarEsLaNuevaBase()
  {
    QFETCH(QString, control);
    QFETCH(QString, consulta);
    auto guardado = [&]() -> QString {
      if (consulta.startsWith(QLatin1String("SELECT")))
        return valor(consulta);
      const QStringList k = consulta.split(QLatin1Char('/'));
      return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).ReadString(k[0], k[1], QStringLiteral("0"));
    };
    const QString antes = guardado();
    TfrmConfig dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* chk = dlg.findChild<QCheckBox*>(control);
    QVERIFY(chk);
    const bool inicial = chk->isChecked();
    auto pulsa = [](QWidget* w, Qt::Key tecla) { QTest::keyClick(w, tecla); };
    pulsa(chk, Qt::Key_Space);
    QCOMPARE(chk->isChecked(), !inicial);
    pulsa(dlg.btnAplicar, Qt::Key_Space);
    QCOMPARE(DialogTester::records().size(), 0);
    QVERIFY(dlg.isVisible());
    QVERIFY(guardado() != antes);
    pulsa(chk, Qt::Key_Space);
    QCOMPARE(chk->isChecked(), inicial);
    pulsa(dlg.btnAceptar, Qt::Key_Space);
    QCOMPARE(DialogTester::records().size(), 0);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(guardado(), antes);
  }

  // The default price level is the entry's level, whatever captions are empty: a level
  // without an entry stays stored, and "Costo" is level 4.
  void nivelDePrecio_data()
  {
    QTest::addColumn<int>("guardado");
    QTest::addColumn<QString>("elegido");   // the entry chosen, empty: none touched
    QTest::addColumn<int>("esperado");
    QTest::newRow("nivel sin renglón, sin tocar") << 3 << QString() << 3;
    QTest::newRow("costo") << 1 << QStringLiteral("Costo") << 4;
    QTest::newRow("costo sin tocar") << 4 << QString() << 4;
    QTest::newRow("mayoreo") << 4 << QStringLiteral("Mayoreo") << 2;
  }
  void nivelDePrecio()
  {
    QFETCH(int, guardado);
    QFETCH(QString, elegido);
    QFETCH(int, esperado);
    ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio3"), QString());
    exec(QStringLiteral("UPDATE config SET precio = %1").arg(guardado));
    TfrmConfig dlg;
    dlg.show();
    QCOMPARE(items(dlg.cmbTiposPrecio), (QStringList{"Precio Público", "Mayoreo", "Costo"}));
    if (guardado == 4)
      QCOMPARE(dlg.cmbTiposPrecio->currentText(), QStringLiteral("Costo"));
    if (!elegido.isEmpty())
      dlg.cmbTiposPrecio->setCurrentText(elegido);
    dlg.btnAceptar->click();
    QCOMPARE(DialogTester::records().size(), 0);
    QCOMPARE(valor("SELECT precio FROM config"), QString::number(esperado));
  }

  // An untouched "Aceptar" leaves the shop-wide values another register changed meanwhile;
  // a value this window changed is written, and only it.
  void soloLoQueCambio()
  {
    TfrmConfig dlg;
    dlg.show();
    // Meanwhile, on another register.
    exec(QStringLiteral("UPDATE config SET notaglobal = IIF(notaglobal = 'S', 'N', 'S'), "
                        "limitecred = IIF(limitecred = 'S', 'N', 'S'), precio = 2"));
    exec(QStringLiteral("UPDATE synccatalogos SET clientes = IIF(clientes = 'S', 'N', 'S')"));
    exec(QStringLiteral("UPDATE sistema SET valor = '9' WHERE clave = 'COMISIONUSUARIO'"));
    exec(QStringLiteral("DELETE FROM descuentospago"));
    const QStringList config = filas(QStringLiteral("SELECT notaglobal, limitecred, precio, letraencodigo FROM config"));
    const QStringList sync = filas(QStringLiteral("SELECT * FROM synccatalogos"));
    dlg.chkCodigo->setChecked(!dlg.chkCodigo->isChecked());
    const QString letra = dlg.chkCodigo->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    dlg.btnAceptar->click();
    QCOMPARE(DialogTester::records().size(), 0);
    QStringList esperado = config;
    esperado[0] = esperado[0].left(esperado[0].lastIndexOf(QLatin1Char('|')) + 1) + letra;
    QCOMPARE(filas(QStringLiteral("SELECT notaglobal, limitecred, precio, letraencodigo FROM config")), esperado);
    QCOMPARE(filas(QStringLiteral("SELECT * FROM synccatalogos")), sync);
    QCOMPARE(valor("SELECT valor FROM sistema WHERE clave = 'COMISIONUSUARIO'"), QStringLiteral("9"));
    QCOMPARE(valor("SELECT COUNT(*) FROM descuentospago"), QStringLiteral("0"));
  }

  // The payment kinds that take discounts while another register changes them: this window
  // writes only the kinds it moved, over what the other stored meanwhile, and never a kind
  // twice.
  void descuentosDeOtraCaja_data()
  {
    QTest::addColumn<QList<int>>("aceptadas");   // stored when the window opens
    QTest::addColumn<QString>("otra");           // the other register's change meanwhile
    QTest::addColumn<int>("mueve");              // the kind this window moves to the other list
    QTest::addColumn<QList<int>>("esperadas");
    QTest::newRow("la otra acepta una, esta otra") << QList<int>{} << "INSERT INTO descuentospago VALUES (91)" << 92
                                                   << QList<int>{91, 92};
    QTest::newRow("la otra quita una, esta otra")
        << QList<int>{91, 92, 93} << "DELETE FROM descuentospago WHERE tipopago = 91" << 93 << QList<int>{92};
    QTest::newRow("las dos aceptan la misma") << QList<int>{} << "INSERT INTO descuentospago VALUES (92)" << 92
                                              << QList<int>{92};
    QTest::newRow("las dos quitan la misma")
        << QList<int>{91, 92} << "DELETE FROM descuentospago WHERE tipopago = 92" << 92 << QList<int>{91};
  }
  void descuentosDeOtraCaja()
  {
    QFETCH(QList<int>, aceptadas);
    QFETCH(QString, otra);
    QFETCH(int, mueve);
    QFETCH(QList<int>, esperadas);
    exec(QStringLiteral("DELETE FROM descuentospago"));
    for (int clave : {91, 92, 93})
      exec(QStringLiteral("INSERT INTO tipopago (clave, nombre, aplica) VALUES (%1, 'VALE %1', 'V')").arg(clave));
    for (int clave : aceptadas)
      exec(QStringLiteral("INSERT INTO descuentospago VALUES (%1)").arg(clave));
    TfrmConfig dlg;
    dlg.show();
    exec(otra);
    const QString nombre = QStringLiteral("VALE %1").arg(mueve);
    const bool aceptada = aceptadas.contains(mueve);
    QListWidget* desde = aceptada ? dlg.lstAceptados : dlg.lstNoAceptados;
    desde->setCurrentRow(items(desde).indexOf(nombre));
    QVERIFY(desde->currentItem() && desde->currentItem()->isSelected());
    (aceptada ? dlg.btnDer : dlg.btnIzq)->click();
    dlg.btnAceptar->click();
    QCOMPARE(DialogTester::records().size(), 0);
    QStringList esperado;
    for (int clave : esperadas)
      esperado << QString::number(clave);
    QCOMPARE(filas(QStringLiteral("SELECT tipopago FROM descuentospago ORDER BY tipopago")), esperado);
  }

  // Another register is saving at this very moment (its transaction holds the config row, as
  // an article's save or this window's own save does): the save waits for it and then stores
  // what this window changed, keeping what the other stored.
  void guardaMientrasOtraCajaGuarda()
  {
    exec(QStringLiteral("UPDATE config SET precio = 1"));
    TfrmConfig dlg;
    dlg.show();
    dlg.chkCodigo->setChecked(!dlg.chkCodigo->isChecked());
    const QString letra = dlg.chkCodigo->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    {
      testenv::OtraCaja otra(*folder_, QStringLiteral("UPDATE config SET precio = :otro"), 3);
      dlg.btnAceptar->click();
      otra.Termina();
    }
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(valor("SELECT letraencodigo || precio FROM config"), letra + QStringLiteral("3"));
  }

  // Another register keeps the config row for longer than the save's retries (its save of the
  // settings or of an article does not end): the save says why in Spanish, never the engine's
  // text, stores nothing of the shop's settings and the window stays open with the change.
  void otraCajaNoSueltaLaConfiguracion()
  {
    const QStringList config = filas(QStringLiteral("SELECT * FROM config"));
    TfrmConfig dlg;
    dlg.show();
    dlg.chkCodigo->setChecked(!dlg.chkCodigo->isChecked());
    {
      auto otra = folder_->connect();
      db::TTransaccion tr(*otra);
      db::TSql(*otra, QStringLiteral("UPDATE config SET precio = precio")).Ejecuta();
      // This register does not wait for the held row: each run meets it at once.
      const int espera = std::exchange(dm::dmDatos->sqlBase.LockTimeout, 0);
      dlg.btnAceptar->click();
      dm::dmDatos->sqlBase.LockTimeout = espera;
    }
    QVERIFY(dlg.isVisible());
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(DialogTester::last().text, Config::kConfiguracionOcupada);
    QCOMPARE(filas(QStringLiteral("SELECT * FROM config")), config);
  }

  // The numbering scope of each document type and the rest of the row are stored as shown.
  void guardaRenglon()
  {
    TfrmConfig dlg;
    dlg.show();
    dlg.findChild<QComboBox*>(QStringLiteral("cmbNotaGlobal"))->setCurrentText(QStringLiteral("SI"));
    dlg.findChild<QComboBox*>(QStringLiteral("cmbNotaCredGlobal"))->setCurrentText(QStringLiteral("NO"));
    dlg.cmbComprobantes->setCurrentText(QStringLiteral("COTIZACION"));
    dlg.cmbCompCompras->setCurrentText(QStringLiteral("GASTO"));
    dlg.cmbTiposPrecio->setCurrentIndex(1);
    dlg.rdbCantidad->setChecked(true);
    dlg.txtAnticipoForzoso->setValue(150.25);
    dlg.txtComisionVendedores->setValue(3.5);
    dlg.findChild<QCheckBox*>(QStringLiteral("chkTiposPago"))->setChecked(true);
    dlg.btnAceptar->click();
    QCOMPARE(DialogTester::records().size(), 0);
    QCOMPARE(valor("SELECT notaglobal || notacredglobal || comprobantedef || comprobantecompras || precio FROM config"),
             QStringLiteral("SNCG2"));
    QCOMPARE(valor("SELECT tipoanticipo || '/' || anticipo FROM config"), QStringLiteral("0/150.2500"));
    QCOMPARE(valor("SELECT valor FROM sistema WHERE clave = 'COMISIONVENTAS'"), QStringLiteral("3.5"));
    QCOMPARE(valor("SELECT tipospago FROM synccatalogos"), QStringLiteral("S"));
  }
};

TOLVAR_TEST_MAIN(TstConfigBaseDatos)
#include "tst_ConfigBaseDatos.moc"
