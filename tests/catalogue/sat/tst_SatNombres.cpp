// The SAT names the printed documents show: loaded from the demo folder's catalogue
// database, with the built-in lists beside them, empty for unknown keys and before a load,
// and read from several threads at once while the names are loaded again.
#include "support/TestEnv.h"

#include "catalogue/sat/Nombres.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/db/ZConnection.h"

#include <QFile>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

class TestSatNombres : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private Q_SLOTS:
  void init() {
    Sat::Nombres::Descarga();
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
  }
  void cleanup() {
    Sat::Nombres::Descarga();
    folder_.reset();
  }

  void nombres_data() {
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("nombre");
    QTest::newRow("régimen") << "Regimen" << "601" << "General de Ley Personas Morales";
    QTest::newRow("régimen con blancos") << "Regimen" << " 601 " << "General de Ley Personas Morales";
    QTest::newRow("forma de pago") << "FormaPago" << "01" << "Efectivo";
    QTest::newRow("forma de pago tarjeta") << "FormaPago" << "04" << "Tarjeta de crédito";
    QTest::newRow("uso cfdi") << "UsoCfdi" << "G03" << "Gastos en general.";
    QTest::newRow("moneda") << "Moneda" << "MXN" << "Peso Mexicano";
    QTest::newRow("objeto impuesto") << "ObjetoImpuesto" << "02" << "Sí objeto de impuesto.";
    QTest::newRow("método de pago") << "MetodoPago" << "PPD" << "Pago en parcialidades o diferido";
    QTest::newRow("tipo de comprobante") << "TipoComprobante" << "E" << "Egreso";
    QTest::newRow("impuesto") << "NombreImpuesto" << "002" << "IVA";
    QTest::newRow("régimen desconocido") << "Regimen" << "999" << "";
    QTest::newRow("forma de pago vacía") << "FormaPago" << "" << "";
    QTest::newRow("moneda desconocida") << "Moneda" << "ZZZ" << "";
    QTest::newRow("método desconocido") << "MetodoPago" << "PIP" << "";
  }
  void nombres() {
    QFETCH(QString, lista);
    QFETCH(QString, clave);
    QFETCH(QString, nombre);
    auto busca = [&]() -> QString {
      using namespace Sat::Nombres;
      if (lista == QLatin1String("Regimen")) return Regimen(clave);
      if (lista == QLatin1String("FormaPago")) return FormaPago(clave);
      if (lista == QLatin1String("UsoCfdi")) return UsoCfdi(clave);
      if (lista == QLatin1String("Moneda")) return Moneda(clave);
      if (lista == QLatin1String("ObjetoImpuesto")) return ObjetoImpuesto(clave);
      if (lista == QLatin1String("MetodoPago")) return MetodoPago(clave);
      if (lista == QLatin1String("TipoComprobante")) return TipoComprobante(clave);
      return NombreImpuesto(clave);
    };
    // Nothing answers before the names are loaded.
    QVERIFY(!Sat::Nombres::Cargado());
    QCOMPARE(busca(), QString());
    QVERIFY(Sat::Nombres::CargaDeCarpeta());
    QVERIFY(Sat::Nombres::Cargado());
    QCOMPARE(busca(), nombre);
  }

  void impuesto_data() {
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("tasa");
    QTest::addColumn<QString>("texto");
    QTest::newRow("iva 16") << "002" << "Tasa" << "0.160000" << "IVA Tasa 16.00%";
    QTest::newRow("iva 0") << "002" << "Tasa" << "0.000000" << "IVA Tasa 0.00%";
    QTest::newRow("ieps 8") << "003" << "Tasa" << "0.080000" << "IEPS Tasa 8.00%";
    QTest::newRow("ieps cuota") << "003" << "Cuota" << "1.5" << "IEPS Cuota 1.50";
    QTest::newRow("exento") << "002" << "Exento" << "" << "IVA Exento";
    QTest::newRow("clave desconocida") << "009" << "Tasa" << "0.16" << "";
  }
  void impuesto() {
    QFETCH(QString, clave);
    QFETCH(QString, tipo);
    QFETCH(QString, tasa);
    QFETCH(QString, texto);
    QVERIFY(Sat::Nombres::CargaDeCarpeta());
    QCOMPARE(Sat::Nombres::Impuesto(clave, tipo, tasa), texto);
  }

  // The start-up loads the names in the background: a look-up made while that load runs, on
  // any thread, waits for it and gets the name, never the empty answer of "not loaded".
  void segundoPlano() {
    const QString regimen = QStringLiteral("General de Ley Personas Morales");
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
      Sat::Nombres::Descarga();
      Sat::Nombres::CargaDeCarpetaEnSegundoPlano();
      std::atomic<int> malos{0};
      std::vector<std::thread> hilos;
      for (int i = 0; i < 4; ++i)
        hilos.emplace_back([&] {
          if (Sat::Nombres::Regimen(QStringLiteral("601")) != regimen) ++malos;
        });
      QCOMPARE(Sat::Nombres::Regimen(QStringLiteral("601")), regimen);
      for (std::thread& h : hilos) h.join();
      QCOMPARE(malos.load(), 0);
      QVERIFY(Sat::Nombres::Cargado());
    }
    // Without the file the background load publishes nothing, and says so by answering empty.
    Sat::Nombres::Descarga();
    QVERIFY(QFile::remove(folder_->file(QStringLiteral("DBSat/CatalogoSat.fdb"))));
    Sat::Nombres::CargaDeCarpetaEnSegundoPlano();
    QVERIFY(!Sat::Nombres::Cargado());
    QCOMPARE(Sat::Nombres::Regimen(QStringLiteral("601")), QString());
  }

  void sinArchivoNoCarga() {
    QVERIFY(QFile::remove(folder_->file(QStringLiteral("DBSat/CatalogoSat.fdb"))));
    QVERIFY(!Sat::Nombres::CargaDeCarpeta());
    QVERIFY(!Sat::Nombres::Cargado());
    QCOMPARE(Sat::Nombres::Regimen(QStringLiteral("601")), QString());
  }

  // A catalogue file of an older edition lacks a table (the tax objects came later): the
  // names its other tables hold are still there for the documents; only that list is empty.
  void catalogoSinUnaTabla() {
    {
      db::TZConnection conn;
      conn.Database = folder_->file(QStringLiteral("DBSat/CatalogoSat.fdb"));
      dm::AsignaServidor(conn, rezFunc::ObtieneServidorBD(), rezFunc::ObtienePuertoBD());
      conn.User = rezFunc::ObtieneUsuarioBD();
      conn.Password = rezFunc::ObtieneContraBD();
      conn.Connect();
      conn.ExecuteDirect(QStringLiteral("DROP TABLE C_OBJETOIMPUESTO"));
      conn.Disconnect();
    }
    QVERIFY(!Sat::Nombres::CargaDeCarpeta());   // not every list could be read
    QVERIFY(Sat::Nombres::Cargado());
    QCOMPARE(Sat::Nombres::Regimen(QStringLiteral("601")), QStringLiteral("General de Ley Personas Morales"));
    QCOMPARE(Sat::Nombres::FormaPago(QStringLiteral("04")), QStringLiteral("Tarjeta de crédito"));
    QCOMPARE(Sat::Nombres::UsoCfdi(QStringLiteral("G03")), QStringLiteral("Gastos en general."));
    QCOMPARE(Sat::Nombres::Moneda(QStringLiteral("MXN")), QStringLiteral("Peso Mexicano"));
    QCOMPARE(Sat::Nombres::Impuesto(QStringLiteral("002"), QStringLiteral("Tasa"), QStringLiteral("0.16")),
             QStringLiteral("IVA Tasa 16.00%"));
    QCOMPARE(Sat::Nombres::ObjetoImpuesto(QStringLiteral("02")), QString());
  }

  // Eight readers at once while the main thread loads the names again and again: every
  // answer is the whole name, never a torn or half-built list.
  void variosHilos() {
    QVERIFY(Sat::Nombres::CargaDeCarpeta());
    const QString regimen = QStringLiteral("General de Ley Personas Morales");
    const QString transferencia = QStringLiteral("Transferencia electrónica de fondos");
    const QString iva = QStringLiteral("IVA Tasa 16.00%");
    std::atomic<bool> alto{false};
    std::atomic<int> malos{0}, lecturas{0};
    std::vector<std::thread> hilos;
    for (int i = 0; i < 8; ++i)
      hilos.emplace_back([&] {
        while (!alto.load()) {
          if (Sat::Nombres::Regimen(QStringLiteral("601")) != regimen) ++malos;
          if (Sat::Nombres::FormaPago(QStringLiteral("03")) != transferencia) ++malos;
          if (Sat::Nombres::Impuesto(QStringLiteral("002"), QStringLiteral("Tasa"), QStringLiteral("0.16")) != iva) ++malos;
          ++lecturas;
        }
      });
    for (int i = 0; i < 5; ++i) QVERIFY(Sat::Nombres::CargaDeCarpeta());
    while (lecturas.load() < 2000) QThread::msleep(5);
    alto = true;
    for (auto& h : hilos) h.join();
    QCOMPARE(malos.load(), 0);
  }
};

TOLVAR_TEST_MAIN(TestSatNombres)
#include "tst_SatNombres.moc"
