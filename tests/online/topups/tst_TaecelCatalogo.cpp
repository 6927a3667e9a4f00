// The top-up catalogue download against the loopback HTTPS fake: the rows and logo files a
// catalogue gives, lists that come empty, and downloads that must leave the previous
// catalogue whole (a failure while storing, a value that is no number, a malformed reply).
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/dialogs/InvProgress.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/TaecelFake.h"
#include "online/topups/TaecelCatalogo.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>

using fakes::RespuestaTaecel;
using fakes::TaecelFake;
using TaecelApi::Articulos::TTaecelProductsManager;

namespace {

const QString kProductos = QStringLiteral("/app/api/getProducts");

// A catalogue: 3 pockets, 4 categories, `carriers` carriers (the first two share a logo, the
// third and fourth a commission; the fifth is named d'Angelo) and `productos` products.
struct Catalogo {
  int carriers = 12;
  int productos = 200;
  QString monto = QStringLiteral("100");   // amount of the first product
  QString vigencia;                        // validity of the first product
  QString url;                             // the fake's address

  static QString logo(int i) { return QStringLiteral("/logos/logo%1.png").arg(i == 2 ? 1 : i); }

  QByteArray json() const {
    auto lista = [](int n, const std::function<QJsonObject(int)>& f) {
      QJsonArray a;
      for (int i = 1; i <= n; ++i) a.append(f(i));
      return a;
    };
    QJsonObject data{
        {"bolsas", lista(3, [](int i) { return QJsonObject{{"ID", QString::number(i)}, {"Nombre", QStringLiteral("bolsa %1").arg(i)}}; })},
        {"categorias", lista(4, [](int i) { return QJsonObject{{"ID", QString::number(i)}, {"Nombre", QStringLiteral("cat %1").arg(i)}, {"Icono", "ico"}}; })},
        {"comisionTipo", lista(2, [](int i) { return QJsonObject{{"ID", QString::number(i)}, {"Nombre", "fijo"}}; })},
        {"carriersTipo", lista(2, [](int i) { return QJsonObject{{"ID", QString::number(i)}, {"Nombre", "t"}, {"Descripcion", "d"}}; })},
        {"formatoCampos", lista(2, [](int i) { return QJsonObject{{"ID", QString::number(i)}, {"Nombre", "num"}}; })},
        {"carriers", lista(carriers, [this](int i) {
           const int comision = i == 4 ? 3 : i;
           return QJsonObject{
               {"ID", QString::number(i)}, {"Nombre", i == 5 ? QStringLiteral("d'Angelo") : QStringLiteral("carrier %1").arg(i)},
               {"BolsaID", QString::number(1 + i % 3)}, {"CategoriaID", QString::number(1 + i % 4)}, {"Tipo", "1"},
               {"Logotipo", url + logo(i)}, {"Promos", ""},
               {"Campos", QJsonArray{QJsonObject{{"Nombre", "Número"}, {"Campo", "telefono"}, {"Min", "10"}, {"Max", "10"},
                                                 {"Formato", "1"}, {"Obligatorio", "1"}}}},
               {"Comision", QJsonObject{{"ID", QString::number(comision)}, {"CargoTrans", "1.5"}, {"TipoCargo", "1"},
                                        {"AbonoTrans", ""}, {"TipoAbono", "0"}, {"ComisionCliente", "0"}, {"Status", "1"}}}};
         })},
        {"productos", lista(productos, [this](int i) {
           return QJsonObject{{"BolsaID", "1"}, {"CategoriaID", "1"}, {"CarrierID", QString::number(1 + i % std::max(carriers, 1))},
                              {"Codigo", QStringLiteral("tel%1").arg(i)}, {"Monto", i == 1 ? monto : QStringLiteral("50")},
                              {"Vigencia", i == 1 ? vigencia : QStringLiteral("30 dias")}, {"Descripcion", i == 1 ? vigencia : QString()}};
         })}};
    return QJsonDocument(QJsonObject{{"success", true}, {"error", 0}, {"message", ""}, {"data", data}}).toJson(QJsonDocument::Compact);
  }
};

} // namespace

class TestTaecelCatalogo : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TaecelFake> fake_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  void sql(const QString& s) { db::TSql(conn(), s).Ejecuta(); }
  int cuenta(const QString& tabla) { return testenv::scalar(conn(), "SELECT COUNT(*) FROM " + tabla).toInt(); }
  QString valor(const QString& s) { return testenv::scalar(conn(), s); }

  Catalogo base() { Catalogo c; c.url = fake_->url(); return c; }
  void sirve(const Catalogo& c) { fake_->guion(kProductos, {RespuestaTaecel{200, c.json()}}); }
  void descarga() { TTaecelProductsManager().getProducts(nullptr); }
  int pedidosLogo() {
    int n = 0;
    for (const auto& p : fake_->peticiones()) n += p.ruta.startsWith(QLatin1String("/logos/"));
    return n;
  }
  // The rows that a download must not have changed.
  QList<int> cuentas() {
    return {cuenta("TaecelBolsas"), cuenta("TaecelCarriers"), cuenta("TaecelComision"), cuenta("TaecelImagenes"),
            cuenta("TaecelProductos"), cuenta("TaecelCarrierCampos")};
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    fake_ = std::make_unique<TaecelFake>();
    QVERIFY(fake_->listo());
    fake_->apunta(rezConsts::ArchivoConfiguracion());
    // The logo downloads go through the program's plain file download: it trusts the fake's
    // certificate as an authority, with every check on.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(QSslCertificate::fromPath(fake_->archivoCertificado()));
    QSslConfiguration::setDefaultConfiguration(ssl);
    for (int i = 1; i <= 40; ++i) fake_->guion(Catalogo::logo(i), {RespuestaTaecel{200, QByteArray("PNG-") + QByteArray::number(i)}});
    sql("DELETE FROM TAECELDATOSREGISTRO");
    sql("INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES ('LLAVE', 'NIP')");
    QDir(rezConsts::sRutaAplicacion + "Imagenes/Taecel").removeRecursively();
    TTaecelProductsManager::AntesDeSeccion() = nullptr;
  }
  void cleanup() {
    TTaecelProductsManager::AntesDeSeccion() = nullptr;
    TTaecelProductsManager::LimiteLogoMs() = TTaecelProductsManager::kLimiteLogoMs;
    fake_.reset();
    testenv::CierraDemo(folder_);
  }

  void catalogoCompleto() {
    Catalogo c = base();
    c.vigencia = QString(1500, QLatin1Char('v'));
    sirve(c);
    InvProgress::TfrmInvProgress progreso;
    TTaecelProductsManager().getProducts(&progreso);
    QVERIFY(testenv::mensajes().isEmpty());
    QCOMPARE(fake_->peticiones(kProductos).first().nombres(), (QStringList{"key", "nip"}));
    QCOMPARE(cuentas(), (QList<int>{3, 12, 11, 11, 200, 12}));
    QCOMPARE(cuenta("TaecelCategorias"), 4);
    QCOMPARE(pedidosLogo(), 11);
    QCOMPARE(QDir(rezConsts::sRutaAplicacion + "Imagenes/Taecel").entryList(QDir::Files).size(), 11);
    // Every carrier names its logo's row, the two sharing one logo name the same row.
    QCOMPARE(cuenta("TaecelCarriers c JOIN TaecelImagenes i ON i.Clave = c.ImagenID "
                    "WHERE c.LogoLocal = 'Imagenes\\Taecel\\' || i.Nombre"), 12);
    QCOMPARE(valor("SELECT COUNT(DISTINCT ImagenID) FROM TaecelCarriers WHERE Id IN (1, 2)"), QStringLiteral("1"));
    QCOMPARE(valor("SELECT Nombre FROM TaecelCarriers WHERE Id = 5"), QStringLiteral("D'ANGELO"));
    QCOMPARE(valor("SELECT CHAR_LENGTH(Vigencia) FROM TaecelProductos WHERE Codigo = 'TEL1'"), QStringLiteral("1000"));
    QCOMPARE(valor("SELECT CHAR_LENGTH(Descripcion) FROM TaecelProductos WHERE Codigo = 'TEL1'"), QStringLiteral("1000"));
    QCOMPARE(valor("SELECT COUNT(*) FROM TaecelComision WHERE AbonoTrans IS NULL"), QStringLiteral("11"));
    QCOMPARE(progreso.barAvance->maximum(), 200);

    // Again: the logos on disk are reused, nothing is fetched.
    descarga();
    QCOMPARE(pedidosLogo(), 11);
    QCOMPARE(cuentas(), (QList<int>{3, 12, 11, 11, 200, 12}));
  }

  // A download that cannot be stored whole leaves the previous catalogue as it was; a good
  // one afterwards stores everything.
  void fallosDejanElCatalogo_data() {
    QTest::addColumn<QString>("monto");
    QTest::addColumn<int>("seccion");      // a failure injected before this section
    QTest::addColumn<QByteArray>("cuerpo"); // a whole reply instead of the catalogue
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("failure in section 9") << "100" << 9 << QByteArray() << "";
    QTest::newRow("amount that is no number") << "12abc" << 0 << QByteArray()
                                              << "Descargar Catálogo de Productos: El catálogo recibido tiene un valor que no es un número: Monto = \"12abc\". No se modificó el catálogo.";
    QTest::newRow("malformed reply") << "100" << 0 << QByteArray(R"({"success":true,"data":{"carriers":"x"}})")
                                     << "Descargar Catálogo de Productos: La respuesta del catálogo no es válida: \"carriers\" no es una lista. No se modificó el catálogo.";
    QTest::newRow("product code longer than its column")
        << "100" << 0
        << (R"({"success":true,"data":{"productos":[{"BolsaID":"1","CategoriaID":"1","CarrierID":"1","Codigo":")" +
            QByteArray(60, 'Z') + R"(","Monto":"10"}]}})")
        << "Descargar Catálogo de Productos: El catálogo recibido tiene un código de más de 50 caracteres: Codigo = \"" +
               QString(60, QLatin1Char('Z')) + "\". No se modificó el catálogo.";
    // A refusal or an error answer is told: pressing the button and seeing nothing would read
    // as a catalogue brought up to date.
    QTest::newRow("refused") << "100" << 0 << QByteArray(R"({"success":false,"error":1,"message":"NIP incorrecto"})")
                             << "Descargar Catálogo de Productos: El servicio no entregó el catálogo: NIP incorrecto "
                                "Código de Error: 1. No se modificó el catálogo.";
    // What the shop charges is never negative: a product's amount or a carrier's commission.
    QTest::newRow("negative amount") << "-100" << 0 << QByteArray()
                                     << "Descargar Catálogo de Productos: El catálogo recibido tiene un importe negativo: Monto = \"-100\". No se modificó el catálogo.";
    QTest::newRow("error answer") << "100" << 0 << QByteArray("HTTP 503")
                                  << "Descargar Catálogo de Productos: Error al contactar al servidor. Código de Error: 503. "
                                     "No se modificó el catálogo.";
    Catalogo comision;
    comision.url = QStringLiteral("https://127.0.0.1:1");
    QTest::newRow("negative customer commission")
        << "100" << 0 << comision.json().replace(R"("ComisionCliente":"0")", R"("ComisionCliente":"-2.5")")
        << "Descargar Catálogo de Productos: El catálogo recibido tiene un importe negativo: ComisionCliente = \"-2.5\". No se modificó el catálogo.";
    // A number its column cannot hold is told as the catalogue's, not as the engine's error.
    QTest::newRow("required flag beyond its column")
        << "100" << 0 << comision.json().replace(R"("Obligatorio":"1")", R"("Obligatorio":"70000")")
        << "Descargar Catálogo de Productos: El catálogo recibido tiene un valor fuera de medida: Obligatorio = \"70000\". No se modificó el catálogo.";
  }
  void fallosDejanElCatalogo() {
    QFETCH(QString, monto);
    QFETCH(int, seccion);
    QFETCH(QByteArray, cuerpo);
    QFETCH(QString, mensaje);
    Catalogo viejo = base();
    viejo.carriers = 4;
    viejo.productos = 10;
    sirve(viejo);
    descarga();
    const QList<int> antes = cuentas();
    QCOMPARE(antes, (QList<int>{3, 4, 3, 3, 10, 4}));
    ui::DialogTester::clear();

    Catalogo nuevo = base();
    nuevo.monto = monto;
    if (cuerpo.isEmpty()) sirve(nuevo);
    else if (cuerpo.startsWith("HTTP ")) fake_->guion(kProductos, {RespuestaTaecel{cuerpo.mid(5).toInt(), "<html></html>"}});
    else fake_->guion(kProductos, {RespuestaTaecel{200, cuerpo}});
    static int fallaEn = 0;
    fallaEn = seccion;
    TTaecelProductsManager::AntesDeSeccion() = [](int n) {
      if (n == fallaEn) throw std::runtime_error("falla inyectada");
    };
    bool lanzo = false;
    try {
      descarga();
    } catch (const std::runtime_error&) {
      lanzo = true;
    }
    QCOMPARE(lanzo, seccion != 0);
    QCOMPARE(cuentas(), antes);
    QCOMPARE(testenv::mensajes(), mensaje.isEmpty() ? QStringList() : QStringList{mensaje});

    TTaecelProductsManager::AntesDeSeccion() = nullptr;
    sirve(base());
    descarga();
    QCOMPARE(cuentas(), (QList<int>{3, 12, 11, 11, 200, 12}));
    QCOMPARE(cuenta("TaecelCarriers c JOIN TaecelImagenes i ON i.Clave = c.ImagenID"), 12);
  }

  // Texts of the catalogue longer than their columns are stored cut to them; a logo whose
  // name cannot be stored as its local path is left out, and the rest of the catalogue is
  // stored all the same.
  void textosLargos() {
    Catalogo c = base();
    c.carriers = 4;
    c.productos = 10;
    QJsonObject raiz = QJsonDocument::fromJson(c.json()).object();
    QJsonObject data = raiz["data"].toObject();
    auto largo = [](int n, char letra) { return QString(n, QLatin1Char(letra)); };
    auto cambia = [&](const char* lista, int i, const std::function<void(QJsonObject&)>& f) {
      QJsonArray a = data[lista].toArray();
      QJsonObject o = a[i].toObject();
      f(o);
      a[i] = o;
      data[lista] = a;
    };
    cambia("bolsas", 0, [&](QJsonObject& o) { o["Nombre"] = largo(80, 'b'); });
    cambia("categorias", 0, [&](QJsonObject& o) { o["Nombre"] = largo(80, 'c'); o["Icono"] = largo(300, 'i'); });
    cambia("comisionTipo", 0, [&](QJsonObject& o) { o["Nombre"] = largo(80, 't'); });
    cambia("carriersTipo", 0, [&](QJsonObject& o) { o["Nombre"] = largo(80, 'n'); o["Descripcion"] = largo(300, 'd'); });
    cambia("formatoCampos", 0, [&](QJsonObject& o) { o["Nombre"] = largo(80, 'f'); });
    cambia("carriers", 0, [&](QJsonObject& o) {
      o["Nombre"] = largo(150, 'p');
      o["Promos"] = largo(5000, 'x');
      o["Campos"] = QJsonArray{QJsonObject{{"Nombre", largo(150, 'm')}, {"Campo", largo(80, 'k')}, {"Min", "10"},
                                           {"Max", "10"}, {"Formato", "1"}, {"Obligatorio", "1"}}};
    });
    cambia("carriers", 2, [&](QJsonObject& o) { o["Logotipo"] = c.url + "/" + largo(260, 'r') + Catalogo::logo(3); });
    cambia("carriers", 3, [&](QJsonObject& o) { o["Logotipo"] = c.url + "/logos/" + largo(250, 'l') + ".png"; });
    raiz["data"] = data;
    fake_->guion(kProductos, {RespuestaTaecel{200, QJsonDocument(raiz).toJson(QJsonDocument::Compact)}});
    descarga();
    QCOMPARE(testenv::mensajes(), QStringList());
    QCOMPARE(cuentas().mid(0, 2), (QList<int>{3, 4}));
    QCOMPARE(cuenta("TaecelProductos"), 10);
    QCOMPARE(valor("SELECT Nombre FROM TaecelBolsas WHERE Id = 1"), largo(50, 'B'));
    QCOMPARE(valor("SELECT Nombre || '|' || Icono FROM TaecelCategorias WHERE Id = 1"), largo(50, 'C') + "|" + largo(255, 'I'));
    QCOMPARE(valor("SELECT Nombre FROM TaecelComisionTipo WHERE Id = 1"), largo(50, 'T'));
    QCOMPARE(valor("SELECT Nombre || '|' || Descripcion FROM TaecelCarriersTipo WHERE Id = 1"),
             largo(50, 'N') + "|" + largo(255, 'D'));
    QCOMPARE(valor("SELECT Nombre FROM TaecelFormatoCampos WHERE Id = 1"), largo(50, 'F'));
    QCOMPARE(valor("SELECT Nombre || '|' || CHAR_LENGTH(Promos) FROM TaecelCarriers WHERE Id = 1"), largo(100, 'P') + "|4000");
    QCOMPARE(valor("SELECT Nombre || '|' || Campo FROM TaecelCarrierCampos WHERE CarrierId = 1"),
             largo(100, 'm') + "|" + largo(50, 'k'));
    QCOMPARE(valor("SELECT CHAR_LENGTH(Logotipo) FROM TaecelCarriers WHERE Id = 3"), QStringLiteral("255"));
    QCOMPARE(valor("SELECT COALESCE(LogoLocal, '') || '|' || COALESCE(ImagenID, 0) FROM TaecelCarriers WHERE Id = 4"),
             QStringLiteral("|0"));
  }

  // A list that comes empty keeps its rows; an empty number is stored as NULL.
  void listasVacias() {
    sirve(base());
    descarga();
    Catalogo c = base();
    c.productos = 0;
    c.carriers = 0;
    sirve(c);
    descarga();
    QCOMPARE(cuentas(), (QList<int>{3, 12, 11, 11, 200, 12}));
    c = base();
    c.monto = QString();
    sirve(c);
    descarga();
    QCOMPARE(valor("SELECT COUNT(*) FROM TaecelProductos WHERE Codigo = 'TEL1' AND Monto IS NULL"), QStringLiteral("1"));
  }

  // A reply with products and no carriers replaces the products (and keeps the carriers).
  void productosSinCarriers() {
    sirve(base());
    descarga();
    Catalogo c = base();
    c.carriers = 0;
    c.productos = 5;
    c.monto = QStringLiteral("77");
    sirve(c);
    descarga();
    QCOMPARE(cuentas(), (QList<int>{3, 12, 11, 11, 5, 12}));
    QCOMPARE(valor("SELECT Monto FROM TaecelProductos WHERE Codigo = 'TEL1'"), QStringLiteral("77"));
  }

  // Only https addresses are fetched (never a logo in clear text), and a name that is no
  // file name is not used.
  void logosNoValidos_data() {
    QTest::addColumn<QString>("logotipo");
    QTest::newRow("plain http") << "{http}/logos/logo1.png";
    QTest::newRow("file address") << "file:///etc/passwd";
    QTest::newRow("ends in a slash") << "{url}/logos/";
    QTest::newRow("dot dot") << "{url}/logos/..";
  }
  void logosNoValidos() {
    QFETCH(QString, logotipo);
    Catalogo c = base();
    c.carriers = 1;
    c.productos = 1;
    // A plain HTTP server that answers anything with 404 and counts who came.
    QTcpServer plano;
    QVERIFY(plano.listen(QHostAddress::LocalHost));
    int visitas = 0;
    connect(&plano, &QTcpServer::newConnection, &plano, [&] {
      while (QTcpSocket* s = plano.nextPendingConnection()) {
        ++visitas;
        connect(s, &QTcpSocket::readyRead, s, [s] {
          s->readAll();
          s->write("HTTP/1.1 404 No\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          s->disconnectFromHost();
        });
      }
    });
    QByteArray cuerpo = c.json();
    logotipo.replace("{url}", fake_->url()).replace("{http}", QStringLiteral("http://127.0.0.1:%1").arg(plano.serverPort()));
    cuerpo.replace((fake_->url() + Catalogo::logo(1)).toUtf8(), logotipo.toUtf8());
    fake_->guion(kProductos, {RespuestaTaecel{200, cuerpo}});
    descarga();
    QCOMPARE(visitas, 0);
    QCOMPARE(valor("SELECT COALESCE(LogoLocal, '') FROM TaecelCarriers"), QString());
    QCOMPARE(pedidosLogo(), 0);
    QCOMPARE(cuenta("TaecelImagenes"), 0);
    QCOMPARE(cuenta("TaecelCarriers WHERE ImagenID IS NULL"), 1);
  }

  // A logo that does not come whole within the limit, or is larger than a logo, is left out
  // (no file, no image row) and the rest of the catalogue is stored: the window is held no
  // longer than the limit, however slowly the server drips its bytes.
  void logosSinMedida_data() {
    QTest::addColumn<int>("goteoMs");
    QTest::addColumn<int>("tamano");
    QTest::newRow("dripping server") << 200 << 20;
    QTest::newRow("larger than a logo") << 0 << 2 * 1024 * 1024;
  }
  void logosSinMedida() {
    QFETCH(int, goteoMs);
    QFETCH(int, tamano);
    RespuestaTaecel lenta{200, QByteArray(tamano, 'P')};
    lenta.goteoMs = goteoMs;
    fake_->guion(Catalogo::logo(3), {lenta});
    TTaecelProductsManager::LimiteLogoMs() = 3000;
    Catalogo c = base();
    c.carriers = 4;
    c.productos = 10;
    sirve(c);
    QElapsedTimer reloj;
    reloj.start();
    descarga();
    QVERIFY2(reloj.elapsed() < 8000, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(testenv::mensajes(), QStringList());
    QCOMPARE(cuentas(), (QList<int>{3, 4, 3, 2, 10, 4}));
    QCOMPARE(cuenta("TaecelCarriers WHERE Id = 3 AND ImagenID IS NULL"), 1);
    QVERIFY(!QFileInfo::exists(rezConsts::sRutaAplicacion + "Imagenes/Taecel/LOGO3.PNG"));
  }

  void sinRegistroNoPide() {
    sql("DELETE FROM TAECELDATOSREGISTRO");
    sirve(base());
    descarga();
    QVERIFY(fake_->peticiones().isEmpty());
    QVERIFY(testenv::mensajes().isEmpty());
  }
};

TOLVAR_TEST_MAIN(TestTaecelCatalogo)
#include "tst_TaecelCatalogo.moc"
