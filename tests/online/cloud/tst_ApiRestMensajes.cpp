// The cloud service's messages as JSON text: the key rule, every request class written
// whole (keys in declared order, empty texts as ""), and replies read back from texts with
// missing keys, nested objects, JSON null, an empty body and things that are no object.
#include "support/TestEnv.h"

#include "online/cloud/ApiRestArticulosSyncMensajes.h"
#include "online/cloud/ApiRestClienteRegister.h"
#include "online/cloud/ApiRestClienteToken.h"
#include "online/cloud/ApiRestInfo.h"
#include "online/cloud/ApiRestUpdatePassword.h"

using namespace ApiRest;

namespace {

// One request of each class, filled as its caller would.
QString peticion(const QString& caso) {
  // Nothing but the name is set here and for "password", yet both must come out with "param":{}:
  // an untouched param is written as an empty object, not left out.
  if (caso == QLatin1String("info")) {
    Info::Request::TRequestInfo r;
    r.name() = QStringLiteral("Info");
    return r.ToJsonString();
  }
  if (caso == QLatin1String("password")) {
    Update::Password::TRequestUpdatePassClass r;
    r.name() = QStringLiteral("Pass");
    return r.ToJsonString();
  }
  if (caso == QLatin1String("token")) {
    Cliente::Token::TRequestGenerateTokenClass r;
    r.name() = QStringLiteral("Token");
    // Only the id is set. The filename stays unset so that the expected text can show it written
    // as "", in its place after hardwareid.
    r.param()->hardwareid() = QStringLiteral("HW-1");
    return r.ToJsonString();
  }
  if (caso == QLatin1String("register")) {
    Cliente::Register::TRequestRegisterClienteClass r;
    // This class spells its accessors Name() and Param(), but the expected JSON still has "name"
    // and "param". The key does not follow the accessor's capitals.
    r.Name() = QStringLiteral("Reg");
    r.Param()->hardwareid() = QStringLiteral("HW-2");
    return r.ToJsonString();
  }
  if (caso == QLatin1String("add")) {
    ArticulosSync::Add::TAddProductSyncRequestClass r;
    r.name() = QStringLiteral("Add");
    r.param()->codigo() = QStringLiteral("750");
    // One text with all the awkward characters: the quote and the backslash must be escaped, while
    // the slash and the accented letter must go out as they are.
    r.param()->descLarga() = QStringLiteral("JABÓN \"ROSA\" 1/2\\");
    return r.ToJsonString();
  }
  if (caso == QLatin1String("get")) {
    ArticulosSync::Get::TRequestGetArticuloSyncClass r;
    r.name() = QStringLiteral("Get");
    r.param()->codigo() = QStringLiteral("7509876543210");
    return r.ToJsonString();
  }
  if (caso == QLatin1String("sugerencia")) {
    ArticulosSync::AddSugerencia::TRequestAddSugerencia r;
    r.name() = QStringLiteral("Sug");
    auto* p = r.param();
    // Filled from the last field to the first, so a writer that followed the order of assignment
    // would give the reverse of the expected text.
    p->usuario() = QStringLiteral("u");
    p->descLargaSugerida() = QStringLiteral("ls");
    p->descLargaAnterior() = QStringLiteral("la");
    p->descCortaSugerida() = QStringLiteral("cs");
    p->descCortaAnterior() = QStringLiteral("ca");
    p->codigo() = QStringLiteral("1");
    return r.ToJsonString();
  }
  if (caso == QLatin1String("pendiente")) {
    ArticulosSync::AddPendiente::TRequestAddPendiente r;
    r.name() = QStringLiteral("Pend");
    r.param()->codigo() = QStringLiteral("2");
    r.param()->descCorta() = QStringLiteral("C");
    return r.ToJsonString();
  }
  // A reply written out: nested objects, an array of texts, numbers, the key of FURL.
  Info::Response::TResponseInfoClass r;
  // The whole chain is walked on a fresh reply without creating anything: a message brings its
  // nested objects with it, and callers count on these pointers being there.
  auto* info = r.response()->result()->updateinfo();
  info->WhatsNew()->count() = 2;
  info->WhatsNew()->items() = QStringList{QStringLiteral("Uno"), QStringLiteral("Dos")};
  info->product()->URL() = QStringLiteral("servidor/x/");
  info->product()->version() = QStringLiteral("4.2");
  info->update()->UpdateURL() = QStringLiteral("servidor/x/setup.exe");
  // The status is a floating-point field, but a whole value must be written as 200, with no
  // decimal part. It also comes after "result", although "result" is filled first.
  r.response()->status() = 200;
  return r.ToJsonString();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". There is no init or cleanup because the tests share nothing: each one builds its
// own messages and none touches the network.
class TestApiRestMensajes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The rule takes off one leading F and lowers the letter that follows, leaving the rest alone:
  // FURL gives URL and then "uRL", and FFilename gives Filename and then "filename". The
  // odd-looking "uRL" is therefore part of the format, and the replies below depend on it.
  void claveJson_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("clave");
    QTest::newRow("plain") << "FName" << "name";
    QTest::newRow("all capitals") << "FURL" << "uRL";
    QTest::newRow("underscore kept") << "FDesc_corta" << "desc_corta";
    QTest::newRow("already lower") << "Fhardwareid" << "hardwareid";
    QTest::newRow("inner capitals kept") << "FWhatsNew" << "whatsNew";
    QTest::newRow("only the first F goes") << "FFilename" << "filename";
  }
  void claveJson() {
    QFETCH(QString, campo);
    QFETCH(QString, clave);
    QCOMPARE(ClaveJson(campo), clave);
  }

  // The texts are compared character by character, so spacing and key order count. The token row
  // (hardwareid before filename) and the reply row (whatsNew before product, sha256 last) are not
  // in alphabetical order, so output from a QJsonObject, which sorts its keys, would fail them.
  void escribe_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("json");
    QTest::newRow("update info: param without fields") << "info" << R"({"name":"Info","param":{}})";
    QTest::newRow("installer password: empty param") << "password" << R"({"name":"Pass","param":{}})";
    QTest::newRow("token: filename never set") << "token" << R"({"name":"Token","param":{"hardwareid":"HW-1","filename":""}})";
    QTest::newRow("registration") << "register" << R"({"name":"Reg","param":{"hardwareid":"HW-2"}})";
    QTest::newRow("add: escapes, empty text")
        << "add" << QStringLiteral("{\"name\":\"Add\",\"param\":{\"codigo\":\"750\",\"descCorta\":\"\",\"descLarga\":\"JABÓN \\\"ROSA\\\" 1/2\\\\\"}}");
    QTest::newRow("get") << "get" << R"({"name":"Get","param":{"codigo":"7509876543210"}})";
    QTest::newRow("suggestion: declared order, not filling order")
        << "sugerencia"
        << R"({"name":"Sug","param":{"codigo":"1","descCortaAnterior":"ca","descCortaSugerida":"cs","descLargaAnterior":"la","descLargaSugerida":"ls","usuario":"u"}})";
    QTest::newRow("pending: empty texts written") << "pendiente"
                                                  << R"({"name":"Pend","param":{"codigo":"2","descCorta":"C","descLarga":"","usuario":""}})";
    // No branch of peticion() tests for "respuesta": the reply is what it builds for a name it
    // does not know. A misspelt case in another row would end there too and show up as a text
    // mismatch.
    QTest::newRow("reply: nested, array, numbers, uRL")
        << "respuesta"
        << R"({"response":{"result":{"updateinfo":{"whatsNew":{"count":2,"items":["Uno","Dos"]},"product":{"author":"","email":"","productName":"","uRL":"servidor/x/","version":"4.2"},"update":{"clientFileName":"","runParameters":"","size":"","updateURL":"servidor/x/setup.exe","sha256":""}}},"status":200}})";
  }
  void escribe() {
    QFETCH(QString, caso);
    QFETCH(QString, json);
    QCOMPARE(peticion(caso), json);
  }

  // Three outcomes are kept apart across these tests: an object gives a reply, even if it is
  // empty; an empty text or JSON null gives no reply; everything else throws. When "objeto" is
  // false the last three columns are not looked at.
  void leeProducto_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("objeto");      // false: no reply object
    QTest::addColumn<double>("status");
    QTest::addColumn<QString>("descCorta");
    QTest::addColumn<QString>("message");
    QTest::newRow("found") << R"({"response":{"result":{"codigo":"750","desc_corta":"JABON","desc_larga":"JABON ROSA","message":""},"status":200}})"
                           << true << 200.0 << "JABON" << "";
    QTest::newRow("found, empty text") << R"({"response":{"status":200,"result":{"desc_corta":""}}})" << true << 200.0 << "" << "";
    QTest::newRow("refused: status and message") << R"({"response":{"result":{"message":"No existe"},"status":404}})"
                                                 << true << 404.0 << "" << "No existe";
    QTest::newRow("missing status reads 0") << R"({"response":{"result":{"message":"x"}}})" << true << 0.0 << "" << "x";
    // An empty object is still a reply: status reads 0 and the texts are empty, so code that
    // checks for status 200 treats it as a failure without testing each level for null.
    QTest::newRow("missing response") << "{}" << true << 0.0 << "" << "";
    QTest::newRow("null where a text goes reads as absent") << R"({"response":{"status":200,"result":{"desc_corta":null}}})"
                                                             << true << 200.0 << "" << "";
    // The status accepts a fraction because its field is a double. The 32-bit count in the update
    // information does not, as tipoEquivocadoInfo shows.
    QTest::newRow("status as a fraction") << R"({"response":{"status":200.5}})" << true << 200.5 << "" << "";
    QTest::newRow("unknown keys ignored") << R"({"otro":1,"response":{"status":200,"extra":[1]}})" << true << 200.0 << "" << "";
    QTest::newRow("empty text") << "" << false << 0.0 << "" << "";
    QTest::newRow("blank text") << " \r\n" << false << 0.0 << "" << "";
    QTest::newRow("JSON null") << "null" << false << 0.0 << "" << "";
  }
  void leeProducto() {
    QFETCH(QString, texto);
    QFETCH(bool, objeto);
    QFETCH(double, status);
    QFETCH(QString, descCorta);
    QFETCH(QString, message);
    const auto r = ArticulosSync::Get::TResponseGetArticuloSyncClass::FromJsonString(texto);
    QCOMPARE(bool(r), objeto);
    // Without a reply there is nothing to dereference, so the rows without an object end here,
    // after the comparison above has confirmed that this was expected.
    if (!r)
      return;
    QCOMPARE(r->response()->status(), status);
    QCOMPARE(r->response()->result()->desc_corta(), descCorta);
    QCOMPARE(r->response()->result()->message(), message);
  }

  void noEsObjeto_data() {
    QTest::addColumn<QString>("texto");
    // The element inside is a well-formed reply, but the array around it is not unwrapped.
    QTest::newRow("array") << R"([{"response":{"status":200}}])";
    QTest::newRow("HTML error page") << "<html><body><h1>502 Bad Gateway</h1></body></html>";
    QTest::newRow("broken JSON") << R"({"response":{"status":200)";
    QTest::newRow("a number") << "200";
    QTest::newRow("a text") << R"("ok")";
  }
  void noEsObjeto() {
    QFETCH(QString, texto);
    // Valid JSON that is not an object and text that is not JSON at all end in the same exception,
    // so a caller needs one handler for both.
    QVERIFY_THROWS_EXCEPTION(EConversion, Cliente::Token::TResponseGenerateTokenClass::FromJsonString(texto));
  }

  // A reply whose values are not of their fields' kinds is refused whole, whatever its status.
  void tipoEquivocado_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("clave");   // the key the message names
    // The token reply does carry a text in "result", as the transport tests read it. The article
    // reply wants an object there, so a refusal in the token's form throws, and its 401 is not
    // passed on.
    QTest::newRow("result a text where an object goes") << R"({"response":{"result":"Token inválido","status":401}})" << "result";
    QTest::newRow("a number where a text goes") << R"({"response":{"status":200,"result":{"codigo":"750","desc_corta":750}}})"
                                                << "desc_corta";
    QTest::newRow("an object where a text goes") << R"({"response":{"status":200,"result":{"desc_larga":{"a":1}}}})" << "desc_larga";
    QTest::newRow("status as a text") << R"({"response":{"status":"200","result":{}}})" << "status";
    QTest::newRow("status true") << R"({"response":{"status":true}})" << "status";
    QTest::newRow("response an array") << R"({"response":[{"status":200}]})" << "response";
  }
  void tipoEquivocado() {
    QFETCH(QString, texto);
    QFETCH(QString, clave);
    try {
      ArticulosSync::Get::TResponseGetArticuloSyncClass::FromJsonString(texto);
      // Reached only when the reader accepts the text. QFAIL marks the test as failed before the
      // handler below could look at a message.
      QFAIL("read");
    } catch (const EConversion& e) {
      // The key is looked for with its quotation marks, so the message has to name that exact key
      // and not just contain the word somewhere.
      QVERIFY2(QString::fromStdString(e.what()).contains(QLatin1Char('"') + clave + QLatin1Char('"')), e.what());
    }
  }

  void tipoEquivocadoInfo_data() {
    QTest::addColumn<QString>("texto");
    QTest::newRow("items not an array") << R"({"response":{"status":200,"result":{"updateinfo":{"whatsNew":{"items":"Uno"}}}}})";
    // The first item is good and the second is not: one wrong element is enough to refuse the
    // reply.
    QTest::newRow("an item a number") << R"({"response":{"status":200,"result":{"updateinfo":{"whatsNew":{"items":["Uno",2]}}}}})";
    QTest::newRow("count a fraction") << R"({"response":{"status":200,"result":{"updateinfo":{"whatsNew":{"count":1.5}}}}})";
    // 5000000000 is above 2147483647, the largest 32-bit signed value. It must be refused rather
    // than wrapped round to some other count.
    QTest::newRow("count beyond 32 bits") << R"({"response":{"status":200,"result":{"updateinfo":{"whatsNew":{"count":5000000000}}}}})";
    QTest::newRow("version a number") << R"({"response":{"status":200,"result":{"updateinfo":{"product":{"version":4.2}}}}})";
  }
  void tipoEquivocadoInfo() {
    QFETCH(QString, texto);
    QVERIFY_THROWS_EXCEPTION(EConversion, Info::Response::TResponseInfoClass::FromJsonString(texto));
  }

  // Nested objects, an array and a 32-bit count read back, FURL under "uRL".
  void leeInformacion() {
    // The text holds both "uRL" and "URL", the second with the value "no", so a reader that
    // ignored case could pick the wrong one. Keys also come in another order than the writer's
    // (items before count), which must not matter.
    const auto r = Info::Response::TResponseInfoClass::FromJsonString(QString::fromUtf8(
        R"({"response":{"status":200,"result":{"updateinfo":{"product":{"uRL":"servidor/x/","URL":"no","version":"4.2"},)"
        R"("whatsNew":{"items":["Uno","Dos"],"count":2},"update":{"updateURL":"servidor/x/setup.exe"}}}}})"));
    QVERIFY(r);
    auto* info = r->response()->result()->updateinfo();
    QCOMPARE(info->product()->URL(), QStringLiteral("servidor/x/"));
    QCOMPARE(info->product()->version(), QStringLiteral("4.2"));
    QCOMPARE(info->WhatsNew()->count(), 2);
    QCOMPARE(info->WhatsNew()->items(), (QStringList{QStringLiteral("Uno"), QStringLiteral("Dos")}));
    QCOMPARE(info->update()->UpdateURL(), QStringLiteral("servidor/x/setup.exe"));
    QCOMPARE(r->response()->status(), 200.0);
  }

  // What is written is read back the same: one rule both ways.
  void idaYVuelta() {
    ArticulosSync::AddSugerencia::TRequestAddSugerencia r;
    r.name() = QStringLiteral("Sug");
    r.param()->codigo() = QStringLiteral("7501");
    r.param()->descLargaSugerida() = QStringLiteral("AÑO \"NUEVO\"");
    // Requests can be read as well as written, with the same static reader as the replies.
    const auto leida = ArticulosSync::AddSugerencia::TRequestAddSugerencia::FromJsonString(r.ToJsonString());
    QVERIFY(leida);
    // Comparing the two texts covers the unset fields too, since those are written as "".
    QCOMPARE(leida->ToJsonString(), r.ToJsonString());
    // The value is checked by itself as well: if the writer dropped the field, both texts above
    // would still be equal.
    QCOMPARE(leida->param()->descLargaSugerida(), QStringLiteral("AÑO \"NUEVO\""));
  }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it,
// under this source file's own base name.
TOLVAR_TEST_MAIN(TestApiRestMensajes)
#include "tst_ApiRestMensajes.moc"
