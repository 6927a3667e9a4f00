// The login and password check shared by the login dialog and the supervisor's
// authorization: active users only, the stored password deciphered, and an empty or
// unreadable stored password matching nothing.
#include "support/TestEnv.h"

#include "core/users/Credenciales.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"


// Runs the functions of Credenciales against a demo database that init opens again before each
// test function and data row. init stores five users that differ in status, type and stored
// password; the checks then compare the returned result, the user record filled in and the state
// of the query lent to the call. The hash tests work on strings alone. The last test changes the
// stored password, or the user's row, between the check and the save, and looks at what the row
// holds afterwards.
class TestCredenciales : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  // contraGuardada is stored as it is: the caller ciphers it or not.
  void usuario(int clave, const QString& login, const QString& contraGuardada, const QString& nombre, int tipo,
               const QString& estatus) {
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.setText(QStringLiteral("INSERT INTO usuarios (clave, login, contra, nombre, TipoUsuario, estatus) "
                                 "VALUES (:clave, :login, :contra, :nombre, :tipo, :estatus)"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(clave);
    q.ParamByName(QStringLiteral("login")).setAsString(login);
    q.ParamByName(QStringLiteral("contra")).setAsString(contraGuardada);
    q.ParamByName(QStringLiteral("nombre")).setAsString(nombre);
    q.ParamByName(QStringLiteral("tipo")).setAsInteger(tipo);
    q.ParamByName(QStringLiteral("estatus")).setAsString(estatus);
    q.ExecSQL();
  }
  // Enciphers with the key of the users table, which is a different stored form from the salted
  // hash that CifraContrasenia returns. verifica therefore runs over enciphered rows, and
  // guardaVigente starts from one and ends with a hash.
  static QString cifra(const QString& contra) { return rezFunc::CifraTexto(contra, rezFunc::ObtieneLlaveUsuarios()); }

private Q_SLOTS:
  // Qt Test does not run the test function when init fails, so a failed connection stops before
  // usuario() dereferences dm::dmDatos.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    rezConsts::InicializaGlobales();
    QVERIFY(dm::ConectaBaseDatos());
    // The blanks around the name are there on purpose: verifica expects "Ana", so the name must
    // come out trimmed.
    usuario(2, QStringLiteral("ANA"), cifra(QStringLiteral("ana1")), QStringLiteral("  Ana  "), 2, QStringLiteral("A"));
    usuario(3, QStringLiteral("JEFA"), cifra(QStringLiteral("señora")), QStringLiteral("María"), 1, QStringLiteral("A"));
    usuario(4, QStringLiteral("BETO"), cifra(QStringLiteral("beto1")), QStringLiteral("Beto"), 1, QStringLiteral("I"));
    // Stored without cifra(), so deciphering it cannot give a usable password.
    usuario(5, QStringLiteral("CARO"), QStringLiteral("no es cifrado"), QStringLiteral("Caro"), 2, QStringLiteral("A"));
    usuario(6, QStringLiteral("DORA"), QString(), QStringLiteral("Dora"), 2, QStringLiteral("A"));
  }
  void cleanup() {
    // dmDatos is a plain global pointer, so it is deleted and cleared by hand. It goes before the
    // folder, the reverse of the order in init.
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    folder_.reset();
  }

  void verifica_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("contra");
    QTest::addColumn<Credenciales::TResultado>("resultado");
    QTest::addColumn<int>("clave");   // 0: no user read
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("admin");
    QTest::newRow("válidas") << "ANA" << "ana1" << Credenciales::crValidas << 2 << "Ana" << false;
    QTest::newRow("administrador") << "JEFA" << "señora" << Credenciales::crValidas << 3 << "María" << true;
    // Only the case of one letter differs. The result is a wrong password, yet the record is still
    // filled with user 2.
    QTest::newRow("contraseña distinta, el usuario se lee") << "ANA" << "Ana1" << Credenciales::crContraseniaIncorrecta << 2
                                                          << "Ana" << false;
    // The password is right but the status is I, so the answer is the same as for an unknown login
    // and no user data comes back.
    QTest::newRow("usuario inactivo") << "BETO" << "beto1" << Credenciales::crUsuarioNoRegistrado << 0 << "" << false;
    QTest::newRow("usuario desconocido") << "ZOE" << "x" << Credenciales::crUsuarioNoRegistrado << 0 << "" << false;
    QTest::newRow("login en minúsculas") << "ana" << "ana1" << Credenciales::crUsuarioNoRegistrado << 0 << "" << false;
    // Typing the stored text itself must fail. A fallback that compared the raw column when
    // deciphering fails would let this row through.
    QTest::newRow("guardada ilegible, tecleada igual") << "CARO" << "no es cifrado"
                                                       << Credenciales::crContraseniaIncorrecta << 5 << "Caro" << false;
    QTest::newRow("guardada vacía, tecleada vacía") << "DORA" << "" << Credenciales::crContraseniaIncorrecta << 6 << "Dora"
                                                    << false;
  }
  void verifica() {
    QFETCH(QString, login);
    QFETCH(QString, contra);
    QFETCH(Credenciales::TResultado, resultado);
    QFETCH(int, clave);
    QFETCH(QString, nombre);
    QFETCH(bool, admin);
    db::TZQuery& q = dm::dmDatos->qryConsulta;
    Credenciales::TUsuario usuario;
    QCOMPARE(Credenciales::VerificaCredenciales(q, login, contra, usuario), resultado);
    QCOMPARE(usuario.Clave, clave);
    QCOMPARE(usuario.Nombre, nombre);
    // Type 1 is expected to equal tuAdmin and type 2 not. In the rows with no user read, the
    // untouched type must not count as administrator either.
    QCOMPARE(usuario.Tipo == rezConsts::tuAdmin, admin);
    if (clave != 0) QCOMPARE(usuario.Login, login);
    // The query belongs to the shared data module, so it has to come back closed whatever the
    // result was.
    QVERIFY(!q.Active());
  }

  // The stored hash: salted (the same password twice gives two values), its iteration
  // count kept in the value and honoured when checking, and damaged values matching nothing.
  void hashGuardado() {
    const QString a = Credenciales::CifraContrasenia(QStringLiteral("señora"));
    const QString b = Credenciales::CifraContrasenia(QStringLiteral("señora"));
    QVERIFY(a != b);
    QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(Credenciales::kIteracionesContrasenia)));
    QVERIFY(Credenciales::ContraseniaCorrecta(a, QStringLiteral("señora")));
    QVERIFY(Credenciales::ContraseniaCorrecta(b, QStringLiteral("señora")));
    QVERIFY(!Credenciales::ContraseniaCorrecta(a, QStringLiteral("senora")));
    // Stored trimmed, compared as typed.
    const QString c = Credenciales::CifraContrasenia(QStringLiteral(" clave "), 1000);
    // The explicit 1000 replaces the default count inside the value. The check below can succeed
    // only if it takes the count from there.
    QVERIFY(c.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    QVERIFY(Credenciales::ContraseniaCorrecta(c, QStringLiteral("clave")));
    QVERIFY(!Credenciales::ContraseniaCorrecta(c, QStringLiteral(" clave ")));
  }

  // Qt Test calls this once, before init runs for the first row, so it may use nothing that needs
  // the open database.
  void hashDaniado_data() {
    QTest::addColumn<QString>("guardada");
    const QString bueno = Credenciales::CifraContrasenia(QStringLiteral("x"), 1000);
    // Splitting at $ gives algorithm, iterations, salt and digest as p[0] to p[3]. The rows below
    // change one part and keep the others intact, so a refusal comes from that part.
    const QStringList p = bueno.split(QLatin1Char('$'));
    QTest::newRow("otro algoritmo") << QStringList{QStringLiteral("pbkdf2-md5"), p[1], p[2], p[3]}.join(QLatin1Char('$'));
    QTest::newRow("sin resumen") << QStringList{p[0], p[1], p[2]}.join(QLatin1Char('$'));
    QTest::newRow("resumen vacío") << QStringList{p[0], p[1], p[2], QString()}.join(QLatin1Char('$'));
    QTest::newRow("sin sal") << QStringList{p[0], p[1], QString(), p[3]}.join(QLatin1Char('$'));
    QTest::newRow("iteraciones 0") << QStringList{p[0], QStringLiteral("0"), p[2], p[3]}.join(QLatin1Char('$'));
    QTest::newRow("iteraciones negativas") << QStringList{p[0], QStringLiteral("-5"), p[2], p[3]}.join(QLatin1Char('$'));
    // 2000000000 still fits a signed 32-bit integer, so converting the number does not reject it
    // by itself.
    QTest::newRow("iteraciones desmedidas") << QStringList{p[0], QStringLiteral("2000000000"), p[2], p[3]}.join(QLatin1Char('$'));
    QTest::newRow("iteraciones no numéricas") << QStringList{p[0], QStringLiteral("mil"), p[2], p[3]}.join(QLatin1Char('$'));
    // Well formed in every part, but 1001 rounds give another digest than the 1000 it was made
    // with.
    QTest::newRow("otras iteraciones") << QStringList{p[0], QStringLiteral("1001"), p[2], p[3]}.join(QLatin1Char('$'));
    // The first 8 characters are a true prefix of the digest, so a comparison limited to the
    // stored length would wrongly accept it.
    QTest::newRow("resumen truncado") << QStringList{p[0], p[1], p[2], p[3].left(8)}.join(QLatin1Char('$'));
  }
  void hashDaniado() {
    QFETCH(QString, guardada);
    // "x" is the password the values were made from, so nothing but the damage can make this
    // false.
    QVERIFY(!Credenciales::ContraseniaCorrecta(guardada, QStringLiteral("x")));
  }

  void usuarioActivo_data() {
    QTest::addColumn<int>("clave");
    QTest::addColumn<bool>("activo");
    QTest::addColumn<QString>("login");
    QTest::newRow("activo") << 3 << true << "JEFA";
    QTest::newRow("inactivo") << 4 << false << "";
    QTest::newRow("no existe") << 99 << false << "";
  }
  void usuarioActivo() {
    QFETCH(int, clave);
    QFETCH(bool, activo);
    QFETCH(QString, login);
    db::TZQuery& q = dm::dmDatos->qryModifica;
    Credenciales::TUsuario usuario;
    QCOMPARE(Credenciales::UsuarioActivo(q, clave, usuario), activo);
    QCOMPARE(usuario.Login, login);
    // A refused user leaves the key at 0, even for user 4, whose row exists.
    QCOMPARE(usuario.Clave, activo ? clave : 0);
    QVERIFY(!q.Active());
  }

  // A password checked against one stored value is stored only while the typed one still
  // opens what is stored now: the login's rewrite of an enciphered password and the
  // password change never write over a password set elsewhere after they read it.
  void guardaVigente_data() {
    QTest::addColumn<QString>("otra");     // set elsewhere after the check; empty: none
    QTest::addColumn<QString>("baja");     // the user deleted or deactivated elsewhere; empty: neither
    QTest::addColumn<bool>("guardada");
    QTest::newRow("sin cambios") << "" << "" << true;
    QTest::newRow("otra contraseña") << "otra99" << "" << false;
    // The new salt makes the stored text differ from the one verified, yet "ana1" still opens it.
    // Comparing the two texts alone would refuse this row.
    QTest::newRow("la misma, guardada de nuevo") << "ana1" << "" << true;
    QTest::newRow("usuario eliminado") << "" << "DELETE FROM usuarios WHERE clave = 2" << false;
    QTest::newRow("usuario desactivado") << "" << "UPDATE usuarios SET estatus = 'I' WHERE clave = 2" << false;
  }
  void guardaVigente() {
    QFETCH(QString, otra);
    QFETCH(QString, baja);
    QFETCH(bool, guardada);
    db::TZConnection& cn = dm::dmDatos->sqlBase;
    Credenciales::TUsuario usuario;
    QString verificada;
    // verificada receives the stored value that was checked, to be handed back later when saving.
    QCOMPARE(Credenciales::VerificaCredenciales(dm::dmDatos->qryConsulta, QStringLiteral("ANA"), QStringLiteral("ana1"),
                                                usuario, &verificada),
             Credenciales::crValidas);
    // These two steps play the change made elsewhere, between the check and the save.
    if (!otra.isEmpty()) Credenciales::GuardaContrasenia(cn, 2, otra);
    if (!baja.isEmpty()) cn.ExecuteDirect(baja);
    // Read after those changes, so a refused save must leave the other password in place and not
    // the original one.
    const QString antes = testenv::scalar(cn, QStringLiteral("SELECT contra FROM usuarios WHERE clave = 2"));
    QCOMPARE(Credenciales::GuardaContraseniaVigente(cn, 2, verificada, QStringLiteral("ana1"), QStringLiteral("nueva1")),
             guardada);
    // Saved or refused, the call must end its own transaction.
    QVERIFY(!cn.InTransaction());
    const QString despues = testenv::scalar(cn, QStringLiteral("SELECT contra FROM usuarios WHERE clave = 2"));
    if (guardada)
      QVERIFY(Credenciales::ContraseniaCorrecta(despues, QStringLiteral("nueva1")));
    else
      QCOMPARE(despues, antes);
  }
};

TOLVAR_TEST_MAIN(TestCredenciales)
#include "tst_credenciales.moc"
