// The article window over the cloud client, as a user types a new code: found in the shared
// catalogue, not found, token refused, service unreachable or slow (the window is usable
// again and the article is saved without cloud data); after the save, the suggestion or the
// pending article reaches the service with a token of its own.
#include "support/TestEnv.h"

#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/ArticulosNube.h"
#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/rezConsts.h"
#include "fakes/CatalogoNubeFake.h"
#include "online/cloud/ApiRestCatalogo.h"
#include "online/cloud/ApiRestTransporte.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>

#include <mutex>

using Articulos::TfrmArticulos;
using ui::DialogTester;

namespace {

const QString kCodigo = QStringLiteral("7509876543210");
const QString kCorta = QStringLiteral("JABON ROSA");
const QString kLarga = QStringLiteral("JABON DE TOCADOR ROSA 150 G");

void escribe(QLineEdit* e, const QString& texto) {
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, texto);
}

QStringList errores() {
  QStringList r;
  for (const ui::DialogRecord& d : DialogTester::records())
    if (d.caption == QLatin1String("Error") || d.dlgType == ui::mtError)
      r << d.text;
  return r;
}

// The log lines written meanwhile, from any thread.
class Bitacora {
public:
  Bitacora() {
    synlog::TSynLog::Family().SetLevel(synlog::TSynLogInfos::All());
    synlog::TSynLog::Family().SetEchoCustom([this](synlog::TSynLog*, synlog::TSynLogInfo, const QString& texto) {
      std::lock_guard<std::mutex> lock(mutex_);
      lineas_ << texto;
      return true;
    });
  }
  ~Bitacora() { synlog::TSynLog::Family().SetEchoCustom({}); }
  QStringList lineas() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lineas_;
  }
  bool contiene(const QString& parte) const {
    for (const QString& l : lineas())
      if (l.contains(parte)) return true;
    return false;
  }

private:
  mutable std::mutex mutex_;
  QStringList lineas_;
};

} // namespace

class TestApiRestArticulos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;
  std::unique_ptr<fakes::CatalogoNubeFake> nube_;
  const fakes::NombresNube nombres_ = fakes::CatalogoNubeFake::nombres();

  QString valor(const QString& sql) { return testenv::scalar(*conn_, sql); }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    QVERIFY(dm::ConectaBaseDatos());
    nube_ = std::make_unique<fakes::CatalogoNubeFake>();
    nube_->agregaProducto(kCodigo, kCorta, kLarga);
    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    rezConsts::bTolvarSync = true;
    DialogTester::clear();
  }
  void cleanup() {
    QVERIFY(ArticulosNube::EsperaNotificaciones(20000));
    ApiRest::Transporte::setLimiteConsulta(ApiRest::Transporte::kLimiteConsultaMs);
    ArticulosNube::QuitaServicio();
    rezConsts::bTolvarSync = false;
    QCOMPARE(DialogTester::pendingModals(), 0);
    nube_.reset();
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    conn_.reset();
    folder_.reset();
  }

  void codigoNuevo_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("encontrado");     // descriptions filled from the cloud
    QTest::addColumn<QString>("bitacora");    // a line logged by the look-up, or empty
    QTest::addColumn<bool>("error");          // the failure shown
    QTest::addColumn<QString>("larga");       // long description as saved
    QTest::addColumn<QString>("envio");       // request after the save: its name, or empty
    QTest::newRow("found, saved changed: suggestion") << "" << kCodigo << true << "" << false << "JABON ROSA 180 G"
                                                      << nombres_.Sugerencia;
    QTest::newRow("not found: pending") << "" << "7501112223334" << false << "Artículo no encontrado" << false
                                        << "GALLETA MARIA" << nombres_.Pendiente;
    QTest::newRow("token refused: nothing sent") << "rechazo" << kCodigo << false << "Equipo no registrado" << false
                                                 << "JABON A MANO" << "";
    QTest::newRow("unreachable") << "inalcanzable" << kCodigo << false << "" << true << "JABON A MANO" << "";
    QTest::newRow("slow past the wait") << "lento" << kCodigo << false << "" << true << "JABON A MANO" << "";
    QTest::newRow("trickling past the look-up's limit") << "goteo" << kCodigo << false << "" << true << "JABON A MANO" << "";
  }
  void codigoNuevo() {
    QFETCH(QString, caso);
    QFETCH(QString, codigo);
    QFETCH(bool, encontrado);
    QFETCH(QString, bitacora);
    QFETCH(bool, error);
    QFETCH(QString, larga);
    QFETCH(QString, envio);

    ArticulosNube::ConfiguraServicio(nube_->servicio());
    if (caso == QLatin1String("rechazo"))
      nube_->setEstadoToken(403, QStringLiteral("Equipo no registrado"));
    QString urlCaida;
    if (caso == QLatin1String("inalcanzable")) {
      QTcpServer cerrado;
      QVERIFY(cerrado.listen(QHostAddress::LocalHost, 0));
      urlCaida = QStringLiteral("https://127.0.0.1:%1/api/").arg(cerrado.serverPort());
      cerrado.close();
      ArticulosNube::ConfiguraServicio(fakes::CatalogoNubeFake::servicioEn(urlCaida));
    }
    if (caso == QLatin1String("lento")) {
      // The token is answered after the program's own wait without progress has passed.
      fakes::GuionNube g;
      g.demoraMs = 17000;
      nube_->setGuion(nombres_.Token, g);
    }
    if (caso == QLatin1String("goteo")) {
      // The token comes a piece every 0.3 s: never a wait without progress, 6 s in all.
      ApiRest::Transporte::setLimiteConsulta(2000);
      fakes::GuionNube g;
      g.cuerpo = R"({"response":{"status":200,"result":"TOKEN-9"}})";
      g.pasoMs = 300;
      g.piezas = 20;
      nube_->setGuion(nombres_.Token, g);
    }

    Bitacora log;
    TfrmArticulos frm(nullptr);
    frm.show();
    frm.btnInsertar->click();
    QElapsedTimer reloj;
    reloj.start();
    escribe(frm.txtCodigo, codigo);
    QTest::keyClick(frm.txtCodigo, Qt::Key_Return);
    QVERIFY2(reloj.elapsed() < 30000, qPrintable(QString::number(reloj.elapsed())));

    QCOMPARE(frm.txtDescripCorta->text(), encontrado ? kCorta : QString());
    QCOMPARE(frm.txtDescripLarga->text(), encontrado ? kLarga : QString());
    if (!bitacora.isEmpty())
      QVERIFY2(log.contiene(bitacora), qPrintable(log.lineas().join(QLatin1Char('|'))));
    QCOMPARE(errores().size(), error ? 1 : 0);
    if (caso == QLatin1String("goteo")) {
      QVERIFY2(reloj.elapsed() < 4000, qPrintable(QString::number(reloj.elapsed())));
      QVERIFY2(errores().first().contains(QStringLiteral("el servicio no terminó de responder en 2 segundos")),
               qPrintable(errores().first()));
    }
    if (caso == QLatin1String("inalcanzable"))
      QVERIFY(log.contiene(urlCaida));   // the failure is in the log too
    // The window is the user's again: the short description takes the next keys.
    QCOMPARE(frm.focusWidget(), frm.txtDescripCorta);
    QVERIFY(frm.SystemStates().contains(Articulos::tmInsert));

    nube_->quitaGuiones();
    DialogTester::clear();
    const QList<fakes::PeticionNube> antes = nube_->peticiones();
    escribe(frm.txtDescripCorta, larga.left(20));
    escribe(frm.txtDescripLarga, larga);
    frm.pgeOpciones->setCurrentWidget(frm.tabPrecios);
    escribe(frm.txtPrecioPublico, QStringLiteral("25"));
    frm.btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT a.desc_larga FROM articulos a JOIN codigos c ON c.articulo = a.clave "
                                  "WHERE c.tipo = 'P' AND c.codigo = '%1'").arg(codigo)).trimmed(),
             larga);
    if (caso == QLatin1String("lento") || caso == QLatin1String("goteo"))
      return;   // the service answers again: the pending article goes as in "not found"
    QVERIFY(ArticulosNube::EsperaNotificaciones(20000));

    const QList<fakes::PeticionNube> despues = nube_->peticiones().mid(antes.size());
    if (envio.isEmpty()) {
      for (const auto& p : despues)
        QCOMPARE(p.nombre(), nombres_.Token);   // at most a refused token
      if (caso == QLatin1String("inalcanzable"))
        QVERIFY(log.contiene(QStringLiteral("Catálogo en la nube: ") + urlCaida));
      return;
    }
    QCOMPARE(despues.size(), 2);
    QCOMPARE(despues[0].nombre(), nombres_.Token);
    QCOMPARE(despues[1].nombre(), envio);
    // Its own token, not the look-up's.
    const QString token = despues[1].autorizacion.mid(7);
    QCOMPARE(despues[1].autorizacion, QStringLiteral("Bearer ") + nube_->tokens().last());
    QCOMPARE(nube_->tokens().size(), 2);
    QVERIFY(token != nube_->tokens().first());
    QCOMPARE(nube_->peticiones(nombres_.Get).first().autorizacion, QStringLiteral("Bearer ") + nube_->tokens().first());
    const QJsonObject p = despues[1].param();
    if (envio == nombres_.Sugerencia) {
      QCOMPARE(p.keys().size(), 6);
      QCOMPARE(p.value(QLatin1String("codigo")).toString(), codigo);
      QCOMPARE(p.value(QLatin1String("descCortaAnterior")).toString(), kCorta);
      QCOMPARE(p.value(QLatin1String("descLargaAnterior")).toString(), kLarga);
      QCOMPARE(p.value(QLatin1String("descCortaSugerida")).toString(), larga.left(20));
      QCOMPARE(p.value(QLatin1String("descLargaSugerida")).toString(), larga);
    } else {
      QCOMPARE(p.keys().size(), 4);
      QCOMPARE(p.value(QLatin1String("codigo")).toString(), codigo);
      QCOMPARE(p.value(QLatin1String("descCorta")).toString(), larga.left(20));
      QCOMPARE(p.value(QLatin1String("descLarga")).toString(), larga);
    }
    QVERIFY(p.contains(QLatin1String("usuario")));
  }

  // Descriptions from the shared catalogue reach the article as one line of text: control
  // characters the service sends (line breaks, tabs, escapes) become a space, and what does
  // not fit its column is cut to it. Saved as they came, they are no suggestion to the
  // catalogue; a description the user changed is, with the catalogue's own text as before.
  void descripcionesDeFuera_data() {
    QTest::addColumn<QString>("larga");   // typed over the long description; empty: left as it came
    QTest::newRow("saved as they came: nothing sent") << QString();
    QTest::newRow("long one changed: suggestion") << QStringLiteral("JABON ROSA 150 G");
  }
  void descripcionesDeFuera() {
    QFETCH(QString, larga);
    const QString codigo = QStringLiteral("7501234500011");
    const QString largaNube = QString(120, QLatin1Char('L')) + QStringLiteral("\n");
    nube_->agregaProducto(codigo, QStringLiteral("JABON\r\nROSA\t150\x1b[2J G "), largaNube);
    ArticulosNube::ConfiguraServicio(nube_->servicio());
    TfrmArticulos frm(nullptr);
    frm.show();
    frm.btnInsertar->click();
    escribe(frm.txtCodigo, codigo);
    QTest::keyClick(frm.txtCodigo, Qt::Key_Return);
    QCOMPARE(frm.txtDescripCorta->text(), QStringLiteral("JABON ROSA 150 [2J G "));
    QCOMPARE(frm.txtDescripLarga->text(), QString(100, QLatin1Char('L')));
    if (!larga.isEmpty())
      escribe(frm.txtDescripLarga, larga);
    frm.pgeOpciones->setCurrentWidget(frm.tabPrecios);
    escribe(frm.txtPrecioPublico, QStringLiteral("25"));
    const qsizetype antes = nube_->peticiones().size();
    frm.btnGuardar->click();
    QCOMPARE(errores(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT a.desc_corta FROM articulos a JOIN codigos c ON c.articulo = a.clave "
                                  "WHERE c.tipo = 'P' AND c.codigo = '%1'").arg(codigo)).trimmed(),
             QStringLiteral("JABON ROSA 150 [2J G"));
    QVERIFY(ArticulosNube::EsperaNotificaciones(20000));
    const QList<fakes::PeticionNube> despues = nube_->peticiones().mid(antes);
    if (larga.isEmpty()) {
      QCOMPARE(despues.size(), 0);
      return;
    }
    QCOMPARE(despues.size(), 2);
    QCOMPARE(despues[1].nombre(), nombres_.Sugerencia);
    const QJsonObject p = despues[1].param();
    QCOMPARE(p.value(QLatin1String("descLargaAnterior")).toString(), QString(120, QLatin1Char('L')) + QLatin1Char(' '));
    QCOMPARE(p.value(QLatin1String("descLargaSugerida")).toString(), larga);
    QCOMPARE(p.value(QLatin1String("descCortaSugerida")).toString(), QStringLiteral("JABON ROSA 150 [2J G"));
  }
};

TOLVAR_TEST_MAIN(TestApiRestArticulos)
#include "tst_ApiRestArticulos.moc"
