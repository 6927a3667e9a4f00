// The top-up settings window against the loopback HTTPS fake: the two balances and how each
// kind of failure reads, the options saved only on Aceptar, the 10 s bound on the balance
// query at opening, the key and NIP dialog, and the menu command that opens the window.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/TaecelFake.h"
#include "online/RegistroOnline.h"
#include "online/topups/TaecelApi.Balance.h"
#include "online/topups/TaecelConfig.h"
#include "online/topups/TaecelRegistro.h"
#include "online/topups/TaecelCatalogo.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using fakes::RespuestaTaecel;
using fakes::TaecelFake;
using TaecelApi::Config::TfrmKeyNip;
using TaecelApi::Config::TfrmTaecelConfig;
using ui::DialogTester;


namespace {

// Replies are scripted and requests are looked up under this path, so it has to match the path the
// balance query asks for. With another path the checks on peticiones(kBalance) would find no
// request.
const QString kBalance = QStringLiteral("/app/api/getBalance");

// Builds a successful balance reply with one entry per amount, numbered from 1: {"10.00"} gives a
// data list holding Bolsa 1, ID 1, Saldo 10.00. The amounts go in as they are, without JSON
// escaping, so a quote or a backslash in one would break the reply.
QByteArray cuerpoSaldos(const QStringList& montos) {
  QStringList filas;
  // The first arg() fills both places of %1 and the second fills %2. The amount goes in last, so a
  // percent sign within it is not taken for a place marker.
  for (int i = 0; i < montos.size(); ++i)
    filas << QStringLiteral(R"({"Bolsa":"Bolsa %1","ID":"%1","Saldo":"%2"})").arg(i + 1).arg(montos[i]);
  return QStringLiteral(R"({"success":true,"error":0,"message":"","data":[%1]})").arg(filas.join(',')).toUtf8();
}

// The main window as a menu command sees it.
class Anfitrion : public Modulos::IAnfitrion {
public:
  // There is no main window in these tests, so a command that asks for one gets null.
  QWidget* VentanaPrincipal() override { return nullptr; }
  bool VerificaRequisitosVenta() override { return true; }

protected:
  QWidget* BuscaAlojada(const std::function<bool(QWidget*)>&) const override { return nullptr; }
  void ActivaAlojada(QWidget*) override {}
  // Neither function is called and no window is made. A command that tried to host its window here
  // would show nothing, so the menu test passes only if the window opens as a modal dialog.
  QWidget* Aloja(const std::function<QWidget*(QWidget*)>&, const std::function<void(QWidget*)>&, bool) override {
    return nullptr;
  }
};

// What a label shows, as a user selecting it would copy it.
QString mostrado(QLabel* l) {
  // A QLabel takes a selection only when its text can be selected, so this has to come before
  // setSelection(). The selected text is what is drawn: had the label read "<b>1.00</b>" as
  // formatting, the tags would be missing from the result. The length is counted on the source
  // text, which equals the drawn text when the label shows it plain.
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->setSelection(0, int(l->text().size()));
  return l->selectedText();
}

} // namespace

// Each test starts from a newly opened demo folder, a fake service of its own and no registration.
// TfrmTaecelConfig asks for the balances while it is being constructed, so the registration row,
// the scripted replies and the config.ini values must be in place before the window is declared.
// Dialogs that a click opens are answered from a queue, which must be filled before the click.
class TestTaecelConfig : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TaecelFake> fake_;

  // The connection is reached through dm::dmDatos at each call and not kept in a field, since
  // init() opens the demo again for each test.
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  void sql(const QString& s) { db::TSql(conn(), s).Ejecuta(); }
  // Opens config.ini anew at each call, so it reads what the file holds and not what a window
  // remembers. The default "<nada>" tells a key that was never written from one written with an
  // empty value. The method can share its name with the namespace because a name before :: is not
  // looked up among functions.
  QString ini(const QString& seccion, const QString& clave) {
    return ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadString(seccion, clave, QStringLiteral("<nada>"));
  }
  // The key and NIP dialog, when it opens next: the pair typed and "Aceptar".
  void tecleaLlave(const QString& key, const QString& nip) {
    // The texts are captured by value because the function runs later, when the dialog opens. The
    // cast is unchecked, so the next dialog to open after this call must be the key and NIP one.
    DialogTester::queueModalResult([key, nip](QDialog& d) -> int {
      auto& k = static_cast<TfrmKeyNip&>(d);
      k.txtKey->setText(key);
      k.txtNip->setText(nip);
      k.btnAceptar->click();
      // A refused pair leaves the dialog visible after the click. Cancel is then given as the
      // result, so the test does not wait on a dialog that nobody will close.
      return k.isVisible() ? int(ui::mrCancel) : k.result();
    });
  }
  // Leaves exactly one row, with values that later checks look for: LLAVE and NIP in the requests,
  // C-1, 7 and TIENDA as the fields that a change of key must keep. PerfilID and EnvioEmail are
  // not given, which is why the export query wraps them in COALESCE.
  void registra() {
    sql("DELETE FROM TAECELDATOSREGISTRO");
    sql("INSERT INTO TAECELDATOSREGISTRO (CuentaID, UsuarioID, Usuario, TKey, TNip, Email) "
        "VALUES ('C-1', 7, 'TIENDA', 'LLAVE', 'NIP', 'a@b.mx')");
  }

private Q_SLOTS:
  // The order matters: the folder is opened first because apunta() is given that folder's
  // config.ini, and this must happen before a test builds a window that contacts the service. A
  // failed check here makes Qt Test skip the test function.
  void init() {
    testenv::AbreDemo(folder_);
    fake_ = std::make_unique<TaecelFake>();
    QVERIFY(fake_->listo());
    fake_->apunta(rezConsts::ArchivoConfiguracion());
    sql("DELETE FROM TAECELDATOSREGISTRO");
    sql("DELETE FROM TAECELDATOSCLIENTE");
  }
  void cleanup() {
    fake_.reset();
    // An answer still in the queue means that a dialog the test expected never opened. Without
    // this check such a test could pass, and the answer would go to a dialog of a later test.
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // --- Balances when the window opens -----------------------------------------------------

  void saldos_data() {
    QTest::addColumn<QList<RespuestaTaecel>>("guion");
    QTest::addColumn<QString>("recargas");
    QTest::addColumn<QString>("servicios");
    QTest::addColumn<QStringList>("mensajes");
    // Sets only the status and the body, and leaves the other members of the reply at their
    // defaults.
    auto r = [](int estado, const QByteArray& cuerpo) { RespuestaTaecel x; x.estado = estado; x.cuerpo = cuerpo; return x; };
    RespuestaTaecel corta;
    corta.corta = true;
    QTest::newRow("both balances") << QList<RespuestaTaecel>{r(200, cuerpoSaldos({"1,234.50", "99.00"}))}
                                   << "$1,234.50" << "$99.00" << QStringList();
    // The first entry goes to the top-up label and the second to the services label. When the
    // reply is good but has no second entry, that label shows a bare "$", unlike the "$0.00" that
    // remains after a failed query.
    QTest::newRow("one entry only") << QList<RespuestaTaecel>{r(200, cuerpoSaldos({"10.00"}))} << "$10.00" << "$"
                                    << QStringList();
    // The balances are shown as the service wrote them: markup in them is text, not formatting.
    QTest::newRow("markup shown as sent") << QList<RespuestaTaecel>{r(200, cuerpoSaldos({"<b>1.00</b>", "&lt;2.00"}))}
                                          << "$<b>1.00</b>" << "$&lt;2.00" << QStringList();
    // A refusal comes with HTTP status 200, so it is known by the success field and not by the
    // status. The message shown joins the service's text and its error number, here 14.
    QTest::newRow("refused") << QList<RespuestaTaecel>{r(200, R"({"success":false,"error":14,"message":"Acceso denegado","data":[]})")}
                             << "$0.00" << "$0.00" << QStringList{"Obtener Saldos: Acceso denegado Codigo de error = 14"};
    QTest::newRow("status 500") << QList<RespuestaTaecel>{r(500, "oops")} << "$0.00" << "$0.00"
                                << QStringList{"Obtener Saldos: Error al procesar la petición getBalance."};
    // The expected text stops after the colon because saldos() compares only the beginning of each
    // message; what follows it is not checked.
    QTest::newRow("not JSON") << QList<RespuestaTaecel>{r(200, "<html>mantenimiento</html>")} << "$0.00" << "$0.00"
                              << QStringList{"Obtener Saldos: Respuesta no válida del servicio de saldos: "};
    // This reply is valid JSON and says success, but data is a string. It has to read as an
    // invalid reply, like the HTML page above, and not as an empty list of balances.
    QTest::newRow("data not a list")
        << QList<RespuestaTaecel>{r(200, R"({"success":true,"error":0,"message":"","data":"1.00"})")} << "$0.00" << "$0.00"
        << QStringList{"Obtener Saldos: Respuesta no válida del servicio de saldos: "};
    // A dropped connection gives two messages in this order: the transport failure first, then the
    // general one that status 500 gives alone.
    QTest::newRow("dropped connection") << QList<RespuestaTaecel>{corta} << "$0.00" << "$0.00"
                                        << QStringList{"Error al procesar la petición: ETaecelTransporte Error al procesar la petición : ",
                                                       "Obtener Saldos: Error al procesar la petición getBalance."};
  }
  // The window makes its query in the constructor, so the labels, the messages and the recorded
  // request can be checked as soon as it is declared.
  void saldos() {
    QFETCH(QList<RespuestaTaecel>, guion);
    QFETCH(QString, recargas);
    QFETCH(QString, servicios);
    QFETCH(QStringList, mensajes);
    registra();
    fake_->guion(kBalance, guion);
    TfrmTaecelConfig w;
    QCOMPARE(mostrado(w.lblSaldoRecargas), recargas);
    QCOMPARE(mostrado(w.lblSaldoPagoServicios), servicios);
    const QStringList vistos = testenv::mensajes();
    // The number of messages is compared first. It catches an extra message and keeps the index of
    // the loop below within both lists.
    QCOMPARE(vistos.size(), mensajes.size());
    for (int i = 0; i < mensajes.size(); ++i) QVERIFY2(vistos[i].startsWith(mensajes[i]), qPrintable(vistos[i]));
    const auto p = fake_->peticiones(kBalance);
    QVERIFY(!p.isEmpty());
    // Both the names and their order are compared, so an added or a moved field fails the test.
    QCOMPARE(p[0].nombres(), (QStringList{"key", "nip"}));
    QCOMPARE(p[0].campo("key"), QStringLiteral("LLAVE"));
    QCOMPARE(w.txtKey->text(), QStringLiteral("LLAVE"));
    QCOMPARE(w.txtKey->echoMode(), QLineEdit::Password);
  }

  void sinLlaveNoPregunta_data() {
    QTest::addColumn<QString>("fila");
    QTest::newRow("no row") << QString();
    // A key made only of blanks counts as no key, even with a NIP beside it.
    QTest::newRow("blank key") << "INSERT INTO TAECELDATOSREGISTRO (TKey, TNip) VALUES ('  ', 'NIP')";
  }
  void sinLlaveNoPregunta() {
    QFETCH(QString, fila);
    if (!fila.isEmpty()) sql(fila);
    // Balances other than zero are made ready on purpose: if the window did ask, the labels would
    // read $5.00 and $6.00 and not the $0.00 expected below.
    fake_->guion(kBalance, {RespuestaTaecel{200, cuerpoSaldos({"5.00", "6.00"})}});
    TfrmTaecelConfig w;
    QCOMPARE(w.lblSaldoRecargas->text(), QStringLiteral("$0.00"));
    QCOMPARE(w.lblSaldoPagoServicios->text(), QStringLiteral("$0.00"));
    QVERIFY(fake_->peticiones(kBalance).isEmpty());
    QVERIFY(testenv::mensajes().isEmpty());
  }

  // A service that never answers holds the window at most 10 s.
  void servicioMudo() {
    registra();
    RespuestaTaecel lenta{200, cuerpoSaldos({"1.00", "2.00"})};
    // The reply is good but comes after 25 s, far beyond the bound. A window that waited for it
    // would show $1.00 and fail both the time check and the label check.
    lenta.demoraMs = 25000;
    fake_->guion(kBalance, {lenta});
    QElapsedTimer reloj;
    reloj.start();
    TfrmTaecelConfig w;
    // The constructor returns only when the query has ended, so the time measured is how long the
    // window was held. The extra 1500 ms leaves room for building the window: with a bound of 10 s
    // the test allows 11.5 s.
    QVERIFY2(reloj.elapsed() < TfrmTaecelConfig::kTimeoutSaldosMs + 1500, qPrintable(QString::number(reloj.elapsed())));
    QCOMPARE(w.lblSaldoRecargas->text(), QStringLiteral("$0.00"));
    // Only the last message is compared, since a transport failure puts a message of its own
    // before this one.
    QCOMPARE(testenv::mensajes().last(), QStringLiteral("Obtener Saldos: Error al procesar la petición getBalance."));
    // Qt's own English words for the time-out never reach the cashier.
    for (const QString& m : testenv::mensajes())
      QVERIFY2(!m.contains(QLatin1String("canceled"), Qt::CaseInsensitive), qPrintable(m));
  }

  // --- Options ------------------------------------------------------------------------------

  void opciones_data() {
    QTest::addColumn<bool>("acepta");
    QTest::newRow("Aceptar") << true;
    QTest::newRow("Cancelar") << false;
  }
  void opciones() {
    QFETCH(bool, acepta);
    {
      // The braces end the TIniFile before the window opens the same file.
      ini::TIniFile f(rezConsts::ArchivoConfiguracion());
      f.WriteBool("TaecelConfig", "IsAutoClose", true);
      f.WriteInteger("TaecelConfig", "Modo", 1);
    }
    // The flags in memory are set by hand because they are global and may hold what an earlier
    // test left. Both start opposite to what the test then chooses, so a change in them can only
    // come from Aceptar.
    rezConsts::bIsAutoClose = true;
    rezConsts::bIsRecargasEnabled = false;
    TfrmTaecelConfig w;
    QVERIFY(w.chkIsAutoClose->isChecked());
    QCOMPARE(w.rgModo->checkedId(), 1);
    // TipoComision was not written to the file, so the window falls back to its first choice, 0.
    QCOMPARE(w.rgTipoComision->checkedId(), 0);
    w.chkIsRecargasEnabled->setChecked(true);
    w.chkIsAutoClose->setChecked(false);
    w.rgTipoComision->button(1)->setChecked(true);
    (acepta ? w.btnAceptar : w.btnCancelar)->click();
    QCOMPARE(w.result(), int(acepta ? QDialog::Accepted : QDialog::Rejected));
    // On Cancelar the key must still be missing, not written as 0. That is what "<nada>" shows
    // here and for TipoComision below.
    QCOMPARE(ini("TaecelConfig", "IsRecargasEnabled"), acepta ? QStringLiteral("1") : QStringLiteral("<nada>"));
    QCOMPARE(ini("TaecelConfig", "IsAutoClose"), acepta ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(ini("TaecelConfig", "TipoComision"), acepta ? QStringLiteral("1") : QStringLiteral("<nada>"));
    QCOMPARE(ini("TaecelConfig", "Modo"), QStringLiteral("1"));   // unchanged: not written again
    QCOMPARE(rezConsts::bIsRecargasEnabled, acepta);
    // The flag started true and the box was cleared, so it becomes false on Aceptar and stays true
    // on Cancelar.
    QCOMPARE(rezConsts::bIsAutoClose, !acepta);
  }

  // The name is stored as 'ANA ' and shown as "ANA", so blanks at the end do not reach the box.
  // The doubled quote is only SQL escaping: the stored name has one, and it must come back as one.
  void clienteRegistrado() {
    sql("INSERT INTO TAECELDATOSCLIENTE (Nombre, Apellidos, Telefono, Email, NombreComercio) "
        "VALUES ('ANA ', 'PEREZ LOPEZ', '5512345678', 'ana@x.mx', 'ABARROTES D''ANGELO')");
    TfrmTaecelConfig w;
    QCOMPARE(w.txtNombre->text(), QStringLiteral("ANA"));
    QCOMPARE(w.txtCorreo->text(), QStringLiteral("ana@x.mx"));
    QCOMPARE(w.txtTelefono->text(), QStringLiteral("5512345678"));
    QCOMPARE(w.txtNombreComercial->text(), QStringLiteral("ABARROTES D'ANGELO"));
  }

  // --- Key and NIP by hand --------------------------------------------------------------------

  void keyNip_data() {
    QTest::addColumn<bool>("conFila");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("mensaje");   // empty: stored
    QTest::newRow("empty key") << true << "" << "1234" << "Error: Introduzca el Key";
    QTest::newRow("key of blanks") << true << "   " << "1234" << "Error: Introduzca el Key";
    QTest::newRow("nip of blanks") << true << "K2" << "  " << "Error: Introduzca el Nip";
    // The blanks around " K2 " are dropped before storing, and the quote in N'2 checks that the
    // value reaches the database without breaking the statement.
    QTest::newRow("replaces key and nip only") << true << " K2 " << "N'2" << "";
    QTest::newRow("creates the row") << false << "K2" << "N'2" << "";
  }
  void keyNip() {
    QFETCH(bool, conFila);
    QFETCH(QString, key);
    QFETCH(QString, nip);
    QFETCH(QString, mensaje);
    if (conFila) registra();
    sql("INSERT INTO TAECELDATOSCLIENTE (Nombre) VALUES ('CLIENTE')");
    fake_->guion(kBalance, {RespuestaTaecel{200, cuerpoSaldos({"7.00", "8.00"})}});
    TfrmTaecelConfig w;
    // Clears what was recorded while the window opened, so that the messages compared below come
    // only from the key and NIP dialog.
    DialogTester::clear();
    tecleaLlave(key, nip);
    w.SpTBXButton3->click();
    if (!mensaje.isEmpty()) {
      QCOMPARE(testenv::mensajes(), QStringList{mensaje});
      // A refused pair must neither add a row nor touch the existing one: the count stays at 1 or
      // 0 as it began, and the key is still LLAVE.
      QCOMPARE(testenv::scalar(conn(), "SELECT COUNT(*) FROM TAECELDATOSREGISTRO").toInt(), conFila ? 1 : 0);
      if (conFila) QCOMPARE(testenv::scalar(conn(), "SELECT TKey FROM TAECELDATOSREGISTRO"), QStringLiteral("LLAVE"));
      return;
    }
    QVERIFY(testenv::mensajes().isEmpty());
    db::TSql q(conn(), "SELECT TKey, TNip, CuentaID, UsuarioID, Usuario, Email FROM TAECELDATOSREGISTRO");
    db::TZQuery& r = q.Abre();
    QVERIFY(!r.Eof());
    // The key and the NIP are compared untrimmed, so a blank stored with them fails the test. The
    // other fields are trimmed first, and in a row just created they read as empty.
    QCOMPARE(r.FieldByName("TKey").AsString(), QStringLiteral("K2"));
    QCOMPARE(r.FieldByName("TNip").AsString(), QStringLiteral("N'2"));
    QCOMPARE(r.FieldByName("CuentaID").AsString().trimmed(), conFila ? QStringLiteral("C-1") : QString());
    QCOMPARE(r.FieldByName("Usuario").AsString().trimmed(), conFila ? QStringLiteral("TIENDA") : QString());
    QCOMPARE(r.FieldByName("Email").AsString().trimmed(), conFila ? QStringLiteral("a@b.mx") : QString());
    QCOMPARE(testenv::scalar(conn(), "SELECT Nombre FROM TAECELDATOSCLIENTE").trimmed(), QStringLiteral("CLIENTE"));
    QCOMPARE(w.txtKey->text(), QStringLiteral("K2"));
    QCOMPARE(w.lblSaldoRecargas->text(), QStringLiteral("$7.00"));
    const auto p = fake_->peticiones(kBalance);
    // With a row from the start, the label already showed $7.00 on opening, so it proves nothing
    // by itself. The key of the last request shows that the balances were asked for again with the
    // new pair.
    QCOMPARE(p.last().campo("key"), QStringLiteral("K2"));
    // Closing the dialog keeps its position in config.ini, so the key must now exist, whatever its
    // value.
    QCOMPARE(ini("Taecel.KeyNip", "Posx") != QStringLiteral("<nada>"), true);
  }

  // Another key or NIP whose balances cannot be read: the labels no longer show the balances
  // of the account before, which are not this one's; the same pair read again keeps them.
  void saldosTrasCambioDeLlave_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<RespuestaTaecel>("respuesta");
    QTest::addColumn<QString>("recargas");
    QTest::addColumn<QString>("servicios");
    const RespuestaTaecel rechazo{200, R"({"success":false,"error":14,"message":"Acceso denegado","data":[]})"};
    RespuestaTaecel corta;
    corta.corta = true;
    QTest::newRow("other key, refused") << "K2" << "NIP" << rechazo << "$0.00" << "$0.00";
    QTest::newRow("other NIP, unreachable") << "LLAVE" << "N2" << corta << "$0.00" << "$0.00";
    // The pair is the one already stored, so the balances on screen still belong to this account
    // and a refusal leaves them there.
    QTest::newRow("same pair, refused") << "LLAVE" << "NIP" << rechazo << "$1,234.50" << "$99.00";
  }
  void saldosTrasCambioDeLlave() {
    QFETCH(QString, key);
    QFETCH(QString, nip);
    QFETCH(RespuestaTaecel, respuesta);
    QFETCH(QString, recargas);
    QFETCH(QString, servicios);
    registra();
    // The replies are served in order: the first to the query on opening, the second to the query
    // after the key and NIP dialog closes.
    fake_->guion(kBalance, {RespuestaTaecel{200, cuerpoSaldos({"1,234.50", "99.00"})}, respuesta});
    TfrmTaecelConfig w;
    QCOMPARE(w.lblSaldoRecargas->text(), QStringLiteral("$1,234.50"));
    DialogTester::clear();
    tecleaLlave(key, nip);
    w.SpTBXButton3->click();
    // Exactly two requests: accepting the dialog asks again even when the pair has not changed.
    QCOMPARE(fake_->peticiones(kBalance).size(), 2);
    QVERIFY(!testenv::mensajes().isEmpty());
    QCOMPARE(w.lblSaldoRecargas->text(), recargas);
    QCOMPARE(w.lblSaldoPagoServicios->text(), servicios);
  }

  // --- Registration ---------------------------------------------------------------------------

  void activacion_data() {
    QTest::addColumn<bool>("socio");             // the build has a partner pair
    QTest::addColumn<QList<RespuestaTaecel>>("guion");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<bool>("guarda");
    auto r = [](int estado, const QByteArray& cuerpo) { RespuestaTaecel x; x.estado = estado; x.cuerpo = cuerpo; return x; };
    RespuestaTaecel corta;
    corta.corta = true;
    const QByteArray exito = R"({"success":true,"error":0,"message":"","data":{"cuentaID":"CTA-9","usuarioID":12,"perfilID":3,)"
                             R"("Usuario":"TIENDA","Email":"ana@x.mx","envioEmail":1,"ws":{"key":"NUEVA-KEY","nip":"NUEVO-NIP"}}})";
    QTest::newRow("activated") << true << QList<RespuestaTaecel>{r(200, exito)} << "Activación: Activacion realizada con éxito." << true;
    // The account is made at the service: texts longer than their columns are stored cut,
    // the key and NIP whole.
    auto texto = [](int n, char letra) { return QString(n, QLatin1Char(letra)); };
    const QByteArray largo =
        QJsonDocument(QJsonObject{{"success", true}, {"error", 0}, {"message", ""},
                                  {"data", QJsonObject{{"cuentaID", texto(80, 'c')}, {"usuarioID", 12}, {"perfilID", 3},
                                                       {"Status", texto(80, 's')}, {"Nombre", texto(150, 'n')},
                                                       {"NombreCompleto", texto(300, 'm')}, {"dominio", texto(150, 'd')},
                                                       {"ReportarCompraURL", texto(300, 'u')}, {"Email", texto(150, 'e')},
                                                       {"envioEmail", 1},
                                                       {"ws", QJsonObject{{"key", "NUEVA-KEY"}, {"nip", "NUEVO-NIP"}}}}}})
            .toJson(QJsonDocument::Compact);
    // activacion() looks for the word "longer" in this row's name to choose what it expects, so
    // renaming the row changes the checks.
    QTest::newRow("activated, texts longer than their columns")
        << true << QList<RespuestaTaecel>{r(200, largo)} << "Activación: Activacion realizada con éxito." << true;
    QTest::newRow("refused") << true << QList<RespuestaTaecel>{r(200, R"({"success":false,"error":7,"message":"Correo duplicado"})")}
                             << "Error de Activación: Correo duplicado. Código de Error: 7." << false;
    QTest::newRow("status 500") << true << QList<RespuestaTaecel>{r(500, "x")}
                                << "Error de Activación: No se pudo establecer conexión con el servidor" << false;
    QTest::newRow("unreachable") << true << QList<RespuestaTaecel>{corta}
                                 << "Error de Activación: No se pudo establecer conexión con el servidor" << false;
    // A reply that is no registration reply says so; nothing is stored.
    const QString sinRespuesta = QStringLiteral("Error de Activación: La respuesta del servicio no es válida; no se guardó ningún registro.");
    QTest::newRow("reply not JSON") << true << QList<RespuestaTaecel>{r(200, "<html>mantenimiento</html>")} << sinRespuesta << false;
    QTest::newRow("reply without success") << true << QList<RespuestaTaecel>{r(200, R"({"error":0,"message":"ok"})")} << sinRespuesta << false;
    // A success value that is neither true nor false is not taken as a refusal: the service's
    // answer is unknown, so the message says that the reply is not valid.
    QTest::newRow("success neither true nor false") << true << QList<RespuestaTaecel>{r(200, R"({"success":"quiza","error":0})")}
                                                    << sinRespuesta << false;
    // A successful reply is scripted although nothing should be sent. If the request went out, the
    // account would be stored and the checks below would fail.
    QTest::newRow("no partner pair") << false << QList<RespuestaTaecel>{r(200, exito)}
                                     << "Error de Activación: El registro de cuentas no está disponible en esta instalación." << false;
  }
  void activacion() {
    QFETCH(bool, socio);
    QFETCH(QList<RespuestaTaecel>, guion);
    QFETCH(QString, mensaje);
    QFETCH(bool, guarda);
    registra();
    sql("INSERT INTO TAECELDATOSCLIENTE (Nombre) VALUES ('ANTERIOR')");
    const QString hex = QStringLiteral("00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF");
    // The 64 hex digits give 32 bytes, and fromLatin1 turns each byte into one character, so none
    // is lost. The pair is ciphered with this text while the hex form goes along with it in the
    // credentials, from which the window must recover SOCIO-KEY and SOCIO-NIP.
    const QString llave = QString::fromLatin1(rezFunc::HexATexto(hex.toLatin1()));
    // This is a reference to the program's own credentials, not a copy, so the assignment below
    // changes what the window will use. The copy in antes is what puts them back.
    auto& c = TaecelApi::RegistrarCliente::CredencialesSocio();
    const auto antes = c;
    c = socio ? TaecelApi::RegistrarCliente::TCredencialesSocio{rezFunc::CifraTexto("SOCIO-KEY", llave),
                                                                rezFunc::CifraTexto("SOCIO-NIP", llave), hex}
              : TaecelApi::RegistrarCliente::TCredencialesSocio{};
    fake_->guion(TaecelApi::RegistrarCliente::TTaecelRequestManager::kRuta, guion);
    fake_->guion(kBalance, {RespuestaTaecel{200, cuerpoSaldos({"3.00", "4.00"})}});
    TfrmTaecelConfig w;
    QCOMPARE(w.lblSaldoRecargas->text(), QStringLiteral("$3.00"));
    DialogTester::clear();
    w.txtNombre->setText("ANA MARIA");
    w.txtApellidos->setText("PEREZ LOPEZ");
    w.txtCorreo->setText("ana@x.mx");
    // The phone has 10 characters counting the blank and the dash (2 + 1 + 4 + 1 + 2) but only 8
    // digits. It is accepted because the rule counts characters.
    w.txtTelefono->setText("55 1234-56");
    w.btnTaecelActivacion->click();
    // Put back as soon as the click has returned, since a failed check further down leaves the
    // function at once and would carry these credentials into the next row.
    c = antes;
    QCOMPARE(testenv::mensajes(), QStringList{mensaje});
    const auto p = fake_->peticiones(TaecelApi::RegistrarCliente::TTaecelRequestManager::kRuta);
    if (socio) {
      QVERIFY(!p.isEmpty());
      QCOMPARE(p[0].nombres(), (QStringList{"key", "nip", "nombre", "apellidos", "correo", "telefono", "nomComercial", "forzarActivacion"}));
      QCOMPARE(p[0].campo("key"), QStringLiteral("SOCIO-KEY"));
      QCOMPARE(p[0].campo("nip"), QStringLiteral("SOCIO-NIP"));
      // The shop name was left empty. The service is sent "No Asignado" in its place, while the
      // client's row keeps an empty text, as the check on NombreComercio below shows.
      QCOMPARE(p[0].campo("nomComercial"), QStringLiteral("No Asignado"));
    } else {
      QVERIFY(p.isEmpty());
    }
    const bool largos = QString::fromLatin1(QTest::currentDataTag()).contains("longer");
    // When nothing is stored, the row must still be the one registra() wrote: LLAVE, C-1 and 7.
    // When the account is stored, the three parts come from the reply, with the 80 characters of
    // cuentaID cut to 50.
    QCOMPARE(testenv::scalar(conn(), "SELECT TRIM(TKey) || '/' || TRIM(CuentaID) || '/' || UsuarioID FROM TAECELDATOSREGISTRO"),
             largos  ? "NUEVA-KEY/" + QString(50, 'c') + "/12"
             : guarda ? QStringLiteral("NUEVA-KEY/CTA-9/12")
                      : QStringLiteral("LLAVE/C-1/7"));
    // The lengths follow the order of the query: 80 is cut to 50, 150 to 100 and 300 to 255. The
    // NIP closes the text to show that it was stored whole.
    if (largos)
      QCOMPARE(testenv::scalar(conn(), "SELECT CHAR_LENGTH(Status) || '/' || CHAR_LENGTH(Nombre) || '/' || "
                                       "CHAR_LENGTH(NombreCompleto) || '/' || CHAR_LENGTH(Dominio) || '/' || "
                                       "CHAR_LENGTH(ReportarCompraURL) || '/' || CHAR_LENGTH(Email) || '/' || TNip "
                                       "FROM TAECELDATOSREGISTRO"),
               QStringLiteral("50/100/255/100/255/100/NUEVO-NIP"));
    // COALESCE turns a NULL into "-", which tells the old row, where the shop name was never
    // given, from the new one, where it is an empty text.
    QCOMPARE(testenv::scalar(conn(), "SELECT TRIM(Nombre) || '|' || COALESCE(NombreComercio, '-') FROM TAECELDATOSCLIENTE"),
             guarda ? QStringLiteral("ANA MARIA|") : QStringLiteral("ANTERIOR|-"));
    QCOMPARE(w.txtKey->text(), guarda ? QStringLiteral("NUEVA-KEY") : QStringLiteral("LLAVE"));
    // The balances shown were the account's before: a new account's are not read yet.
    QCOMPARE(w.lblSaldoRecargas->text(), guarda ? QStringLiteral("$0.00") : QStringLiteral("$3.00"));
    QCOMPARE(w.lblSaldoPagoServicios->text(), guarda ? QStringLiteral("$0.00") : QStringLiteral("$4.00"));
  }

  // Each row breaks one rule and keeps the other three, so the message names the box at fault.
  // "ANAMA" and "PEREZ" have exactly 5 characters, the shortest that is accepted, and the phone of
  // 9 is one short.
  void validaRegistro_data() {
    QTest::addColumn<QStringList>("cajas");   // nombre, apellidos, correo, telefono
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("short name") << QStringList{"ANA", "PEREZ", "a@b.mx", "5512345678"} << "El Nombre debe tener al menos 5 caracteres.";
    QTest::newRow("short surnames") << QStringList{"ANAMA", "PE", "a@b.mx", "5512345678"} << "Los Apellidos deben tener al menos 5 caracteres.";
    QTest::newRow("short mail") << QStringList{"ANAMA", "PEREZ", "a@b", "5512345678"} << "El Correo debe tener al menos 5 caracteres.";
    QTest::newRow("phone of 9") << QStringList{"ANAMA", "PEREZ", "a@b.mx", "551234567"} << "El Telefono debe tener 10 caracteres.";
  }
  void validaRegistro() {
    QFETCH(QStringList, cajas);
    QFETCH(QString, mensaje);
    TfrmTaecelConfig w;
    w.txtNombre->setText(cajas[0]);
    w.txtApellidos->setText(cajas[1]);
    w.txtCorreo->setText(cajas[2]);
    w.txtTelefono->setText(cajas[3]);
    w.btnTaecelActivacion->click();
    QCOMPARE(testenv::mensajes(), QStringList{"Error!!!: " + mensaje});
    // No request of any kind is expected: init() left no registration, so opening the window asks
    // for no balances, and the refused form is not sent.
    QVERIFY(fake_->peticiones().isEmpty());
  }

  void exportaEImporta() {
    registra();
    QTemporaryDir dir;
    const QString archivo = dir.filePath("registro.jsn");
    auto elige = [](const QString& ruta) {
      // Queued for the next file dialog, so it must be called before the click that opens it.
      // accept() is protected in QFileDialog and is therefore called by its name.
      DialogTester::queueModal([ruta](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        f.selectFile(ruta);
        QMetaObject::invokeMethod(&f, "accept");
      });
    };
    // Joins the row into one text so that a single comparison covers it. A NULL in any part would
    // make the whole text NULL, hence the COALESCE on the two columns that registra() does not
    // fill.
    const QString consulta = "SELECT CuentaID || '|' || UsuarioID || '|' || COALESCE(PerfilID, 0) || '|' || TKey || '|' || "
                             "TNip || '|' || Usuario || '|' || Email || '|' || COALESCE(EnvioEmail, 0) FROM TAECELDATOSREGISTRO";
    const QString antes = testenv::scalar(conn(), consulta);
    TfrmTaecelConfig w;
    DialogTester::clear();
    elige(archivo);
    w.btnTaecelExportar->click();
    QVERIFY(QFile::exists(archivo));
    QVERIFY(QString::fromLatin1(rezFunc::LeeArchivo(archivo)).startsWith(R"({"data":{"email":"a@b.mx","nombre":"")"));
    // The row is removed so that the comparison after the import can succeed only if the file
    // carried every field in the query.
    sql("DELETE FROM TAECELDATOSREGISTRO");
    elige(archivo);
    w.btnTaecelImportar->click();
    QCOMPARE(testenv::mensajes(), QStringList{"Importar Registro: Datos importados con éxito."});
    QCOMPARE(testenv::scalar(conn(), consulta), antes);

    // A file that is no registration stores nothing.
    DialogTester::clear();
    rezFunc::GuardaTextoEnArchivo(archivo, "esto no es JSON");
    elige(archivo);
    w.btnTaecelImportar->click();
    QCOMPARE(testenv::mensajes().size(), 1);
    QVERIFY(testenv::mensajes().first().startsWith("Importar Registro: El archivo no es un registro válido"));
    // The rejected file must also leave the row from the good import in place, not just add none.
    QCOMPARE(testenv::scalar(conn(), consulta), antes);
  }

  // A failure while storing the catalogue is told and the window stays usable.
  void catalogoConFalla() {
    registra();
    fake_->guion(kBalance, {RespuestaTaecel{200, cuerpoSaldos({"1.00", "2.00"})}});
    fake_->guion(TaecelApi::Articulos::TTaecelProductsManager::kRuta,
                 {RespuestaTaecel{200, R"({"success":true,"data":{"bolsas":[{"ID":"1","Nombre":"a"}]}})"}});
    sql("DELETE FROM TaecelBolsas");
    sql("INSERT INTO TaecelBolsas (Id, Nombre) VALUES (5, 'ANTERIOR')");
    // The hook ignores the section number and throws at the first section it is called for. It is
    // static and outlives the window, so it is cleared right after the click; otherwise the second
    // download would fail too.
    TaecelApi::Articulos::TTaecelProductsManager::AntesDeSeccion() = [](int) { throw std::runtime_error("disco lleno"); };
    TfrmTaecelConfig w;
    w.btnCatalogoProducts->click();
    TaecelApi::Articulos::TTaecelProductsManager::AntesDeSeccion() = nullptr;
    QCOMPARE(testenv::mensajes(), QStringList{"Descargar Catálogo de Productos: disco lleno"});
    QCOMPARE(testenv::scalar(conn(), "SELECT TRIM(Nombre) FROM TaecelBolsas"), QStringLiteral("ANTERIOR"));
    // The same window downloads again, now without the failure. The pocket "a" is stored in
    // capitals, which is why "A" is expected.
    w.btnCatalogoProducts->click();
    QCOMPARE(testenv::scalar(conn(), "SELECT TRIM(Nombre) FROM TaecelBolsas"), QStringLiteral("A"));
  }

  // A config.ini that cannot be written (a folder in its place, a full disk) never keeps the
  // window or its key and NIP dialog from closing: the position is not kept, a key entered is
  // stored and the dialog closes with OK; options that could not be saved are told and the
  // window stays open, so that nothing reads as saved.
  void cierraSinConfig_data() {
    QTest::addColumn<QString>("accion");
    QTest::addColumn<int>("resultado");
    QTest::addColumn<QStringList>("mensajes");
    QTest::newRow("Cancelar") << "cancelar" << int(QDialog::Rejected) << QStringList();
    QTest::newRow("Aceptar without changes") << "aceptar" << int(QDialog::Accepted) << QStringList();
    // -1 stands for a window that must still be open after the click, so there is no dialog result
    // to compare.
    QTest::newRow("Aceptar with a changed option")
        << "opcion" << -1
        << QStringList{"Configuración de Recargas Electrónicas: No se pudieron guardar las opciones en config.ini; "
                       "la ventana sigue abierta."};
    QTest::newRow("key and NIP, Aceptar") << "llave" << int(ui::mrOk) << QStringList();
    QTest::newRow("key and NIP, Cancelar") << "llaveCancelar" << int(ui::mrCancel) << QStringList();
  }
  void cierraSinConfig() {
    QFETCH(QString, accion);
    QFETCH(int, resultado);
    QFETCH(QStringList, mensajes);
    const QString archivo = rezConsts::ArchivoConfiguracion();
    QVERIFY(QFile::rename(archivo, archivo + ".guardado"));
    // A folder with the file's name makes every write to config.ini fail, while the real file
    // waits under another name.
    QVERIFY(QDir().mkdir(archivo));
    // Runs on every way out of the test, a failed check included. The folder is removed first
    // because the rename cannot succeed while its name is taken.
    const auto restaura = qScopeGuard([archivo] {
      QDir(archivo).removeRecursively();
      QFile::rename(archivo + ".guardado", archivo);
    });
    // Checks the setup itself: if writing still worked, the cases below would pass without having
    // tested a failure.
    QVERIFY_THROWS_EXCEPTION(ini::EIniFileException, ini::TIniFile(archivo).WriteString("Prueba", "Valor", "1"));
    if (accion.startsWith("llave")) {
      TfrmKeyNip k;
      k.show();
      // Moving the dialog gives it a position worth saving, so closing it has to deal with the
      // file that cannot be written.
      k.move(20, 30);
      k.txtKey->setText("K3");
      k.txtNip->setText("N3");
      (accion == "llave" ? k.btnAceptar : k.btnCancelar)->click();
      QVERIFY(!k.isVisible());
      QCOMPARE(k.result(), resultado);
      QCOMPARE(testenv::scalar(conn(), "SELECT COUNT(*) FROM TAECELDATOSREGISTRO WHERE TKey = 'K3'").toInt(),
               accion == "llave" ? 1 : 0);
    } else {
      TfrmTaecelConfig w;
      w.show();
      w.move(20, 30);
      if (accion == "opcion") w.chkIsRecargasEnabled->setChecked(true);
      (accion == "cancelar" ? w.btnCancelar : w.btnAceptar)->click();
      QCOMPARE(w.isVisible(), resultado < 0);
      // In the -1 case the window is still open and Cancelar is clicked next. It must close then
      // without a further message, as the list compared at the end holds only one.
      if (resultado >= 0) QCOMPARE(w.result(), resultado);
      else w.btnCancelar->click();
      QVERIFY(!w.isVisible());
    }
    QCOMPARE(testenv::mensajes(), mensajes);
  }

  // --- Menu -------------------------------------------------------------------------------------

  void menu() {
    Modulos::TRegistro registro;
    RegistroOnline::Registra(registro);
    const Modulos::TComando* comando = registro.Busca(QStringLiteral("mnuRecargasTaecel"));
    QVERIFY(comando);
    // Set to false so that the final check can hold only if Aceptar, clicked in the window that
    // the command opened, changed it.
    rezConsts::bIsRecargasEnabled = false;
    // Queued before the command runs, because the command returns only after the modal window has
    // closed. A failed QVERIFY in here leaves just this function; the checks after the command
    // still run.
    DialogTester::queueModal([](QDialog& d) {
      auto* w = qobject_cast<TfrmTaecelConfig*>(&d);
      QVERIFY(w);
      QCOMPARE(w->windowTitle(), QStringLiteral("Configuración de Recargas Electrónicas"));
      w->chkIsRecargasEnabled->setChecked(true);
      w->btnAceptar->click();
    });
    Anfitrion anfitrion;
    (*comando)(anfitrion);
    QCOMPARE(ini("TaecelConfig", "IsRecargasEnabled"), QStringLiteral("1"));
    QVERIFY(rezConsts::bIsRecargasEnabled);
  }
};

// The class uses Q_OBJECT inside a .cpp, so the .moc file of the same name has to be included
// after it; without that its meta-object is missing and the test does not link.
TOLVAR_TEST_MAIN(TestTaecelConfig)
#include "tst_TaecelConfig.moc"
