// The password change as the logged-in user goes through it: the rules, in their order,
// with their messages, and what is stored when the change is accepted.
#include "support/TestEnv.h"
#include "support/AnfitrionDialogos.h"
#include "fakes/Teclado.h"

#include "core/users/Contrasenia.h"
#include "core/users/Credenciales.h"
#include "core/RegistroCore.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <thread>

using Contrasenia::TfrmContrasenia;
using ui::DialogTester;

namespace {

// The enciphered form that init stores for ANA, so that the tests start from a password of the
// older kind.
QString cifra(const QString& texto) { return rezFunc::CifraTexto(texto, rezFunc::ObtieneLlaveUsuarios()).trimmed(); }
// The way back from cifra, used to show that a refused change left the old password: it suits only
// a value still enciphered, not one already replaced by a hash.
QString descifra(const QString& texto) { return rezFunc::DescifraTexto(texto.trimmed(), rezFunc::ObtieneLlaveUsuarios()).trimmed(); }
}  // namespace

// Works over two connections: the windows use the one in dm::dmDatos, while conn_ belongs to the
// test and serves to prepare rows and to look at the outcome. What the checks read is therefore
// what another workstation would see, not what the window's own transaction holds.
class TestContrasenia : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;

  QString contraDe(const QString& login) {
    return testenv::scalar(*conn_, QStringLiteral("SELECT contra FROM usuarios WHERE login = '%1'").arg(login));
  }
  // Gives 0 when no user has the login, since an empty text converts to 0; abre relies on it to
  // open the window for nobody.
  int claveDe(const QString& login) {
    return testenv::scalar(*conn_, QStringLiteral("SELECT clave FROM usuarios WHERE login = '%1'").arg(login)).toInt();
  }
  // The window as the menu opens it for the user who logged in as login (no key when no
  // user has it).
  std::unique_ptr<TfrmContrasenia> abre(const QString& login) {
    // Opened with show() and not as a modal, so the test goes on beside it and no Modal record is
    // made: the record counts in the tests that use abre are counts of message boxes.
    auto dlg = std::make_unique<TfrmContrasenia>();
    dlg->iUsuario = claveDe(login);
    dlg->txtUsuario->setText(login);
    dlg->show();
    dlg->activateWindow();
    // Only a warning: a window that does not become active matters to the checks of focus, not to
    // those of the stored password.
    if (!QTest::qWaitForWindowActive(dlg.get())) qWarning("window not active");
    return dlg;
  }

  // The window the menu opens next, for ANA: "Actual1" changed to "cambio9", accepted; a
  // refused change is cancelled after its message.
  void colaCambioAnaCambio9() {
    DialogTester::queueModal([](QDialog& dlg) {
      auto& ventana = static_cast<TfrmContrasenia&>(dlg);
      QCOMPARE(ventana.txtUsuario->text(), QStringLiteral("ANA"));
      fakes::Teclea(ventana.txtContra, QStringLiteral("Actual1"));
      fakes::Teclea(ventana.txtContraNueva, QStringLiteral("cambio9"));
      fakes::Teclea(ventana.txtContraRepite, QStringLiteral("cambio9"));
      QTest::mouseClick(ventana.btnAceptar, Qt::LeftButton);
      // An accepted change closes the window by itself. After a refusal it is still open and has
      // to be cancelled, or the command that opened it would go on waiting.
      if (dlg.isVisible()) ventana.btnCancelar->click();
    });
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    // No key is given, so the database assigns one; the tests read it with claveDe and do not
    // assume a number.
    conn_->ExecuteDirect(QStringLiteral("INSERT INTO usuarios (login, contra, nombre, tipousuario, estatus) VALUES ('ANA', '%1', 'ANA', 2, 'A')")
                             .arg(cifra(QStringLiteral("Actual1"))));
    QVERIFY(dm::ConectaBaseDatos());
    DialogTester::clear();
  }
  // The current user is reset because theMenuCommandActsOnTheLoggedInUser sets these globals and
  // they would outlive its test. Both connections are dropped before the folder that holds their
  // database.
  void cleanup() {
    rezConsts::iUsuarioActual = 0;
    rezConsts::sLoginUsuarioActual.clear();
    delete dm::dmDatos;
    conn_.reset();
    DialogTester::clear();
    folder_.reset();
  }

  // Each row gives what is typed, the message expected and the field that takes the focus; an
  // empty field name marks an accepted change. The rows also fix the order of the rules: "no new"
  // is short and differs from the repetition too, yet the empty field is reported, and "short
  // before different" gets the length message.
  void rules_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("nueva");
    QTest::addColumn<QString>("repite");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("campo");
    const QString ok = QStringLiteral("La contraseña se ha cambiado con éxito");
    QTest::newRow("no current") << "ANA" << "" << "nueva12" << "nueva12" << "Introduce la contraseña" << "txtContra";
    QTest::newRow("wrong current") << "ANA" << "Actual2" << "nueva12" << "nueva12" << "La contraseña no es correcta" << "txtContra";
    QTest::newRow("current is case-sensitive") << "ANA" << "actual1" << "nueva12" << "nueva12" << "La contraseña no es correcta" << "txtContra";
    // The current password is compared as typed, blanks included; it is not trimmed for the user.
    QTest::newRow("current with a blank") << "ANA" << "Actual1 " << "nueva12" << "nueva12" << "La contraseña no es correcta" << "txtContra";
    // The window is opened with key 0 here. The message is the one for a wrong password, so it
    // does not tell that the user is missing.
    QTest::newRow("no such login") << "NADIE" << "Actual1" << "nueva12" << "nueva12" << "La contraseña no es correcta" << "txtContra";
    QTest::newRow("no new") << "ANA" << "Actual1" << "" << "nueva12" << "Introduce la nueva contraseña" << "txtContraNueva";
    QTest::newRow("no repetition") << "ANA" << "Actual1" << "nueva12" << "" << "Repite la contraseña" << "txtContraRepite";
    QTest::newRow("five characters") << "ANA" << "Actual1" << "abcde" << "abcde" << "La contraseña debe de ser de al menos 6 caracteres" << "txtContraNueva";
    QTest::newRow("short before different") << "ANA" << "Actual1" << "abcde" << "abcdf" << "La contraseña debe de ser de al menos 6 caracteres" << "txtContraNueva";
    // The two differ only in the case of the last letter. The focus goes back to the new password,
    // not to the repetition.
    QTest::newRow("different") << "ANA" << "Actual1" << "abcdef" << "abcdeF" << "Las contraseñas no coinciden" << "txtContraNueva";
    QTest::newRow("six characters") << "ANA" << "Actual1" << "abcdef" << "abcdef" << ok << "";
    // Exactly six characters, counting the two quotes: accented letters count as one each, and a
    // quote must reach the database as part of the value.
    QTest::newRow("quotes and accents") << "ANA" << "Actual1" << "o'ñé\"x" << "o'ñé\"x" << ok << "";
    // The log-in compares what is typed with the password stored, which is kept trimmed: a new
    // one of blanks only, or with blanks at its ends, could never be typed again.
    QTest::newRow("blanks only") << "ANA" << "Actual1" << "      " << "      " << "Introduce la nueva contraseña" << "txtContraNueva";
    // Seven characters with the blank, so the length rule is met and it is the blank at the start
    // that is refused.
    QTest::newRow("blanks around") << "ANA" << "Actual1" << " abcdef" << " abcdef"
                                   << "La contraseña no puede empezar ni terminar con espacios" << "txtContraNueva";
    QTest::newRow("blank inside") << "ANA" << "Actual1" << "abc def" << "abc def" << ok << "";
  }
  void rules() {
    QFETCH(QString, login);
    QFETCH(QString, actual);
    QFETCH(QString, nueva);
    QFETCH(QString, repite);
    QFETCH(QString, mensaje);
    QFETCH(QString, campo);
    auto dlg = abre(login);
    fakes::Teclea(dlg->txtContra, actual);
    fakes::Teclea(dlg->txtContraNueva, nueva);
    fakes::Teclea(dlg->txtContraRepite, repite);
    // The message box is answered within the click, so its record can be read on the next line.
    QTest::mouseClick(dlg->btnAceptar, Qt::LeftButton);

    const ui::DialogRecord shown = DialogTester::last();
    QCOMPARE(shown.text, mensaje);
    // One press gives one message: the first rule broken ends the check, even where several are.
    QCOMPARE(DialogTester::records().size(), 1);
    if (campo.isEmpty()) {
      QCOMPARE(shown.caption, QStringLiteral("Aviso"));
      QCOMPARE(dlg->result(), int(QDialog::Accepted));
      QVERIFY(!dlg->isVisible());
      // Stored as a salted hash of the new password, no longer enciphered.
      QVERIFY(!Credenciales::EsFormaAntigua(contraDe(QStringLiteral("ANA"))));
      QVERIFY(Credenciales::ContraseniaCorrecta(contraDe(QStringLiteral("ANA")), nueva));
      QVERIFY(!Credenciales::ContraseniaCorrecta(contraDe(QStringLiteral("ANA")), QStringLiteral("Actual1")));
      // The time of the change is judged by the database's own clock and allowed five minutes, so
      // neither a slow run nor a difference with this program's clock format can upset it.
      QCOMPARE(testenv::scalar(*conn_, QStringLiteral("SELECT IIF(fecha_umov >= DATEADD(-5 MINUTE TO CURRENT_TIMESTAMP), 'ahora', 'no') FROM usuarios WHERE login = 'ANA'")),
               QStringLiteral("ahora"));
    } else {
      QCOMPARE(shown.caption, QStringLiteral("Error"));
      QCOMPARE(shown.buttons, QStringList{QStringLiteral("Aceptar")});
      QVERIFY(dlg->isVisible());
      QCOMPARE(dlg->focusWidget()->objectName(), campo);
      // Reading it back by deciphering shows two things at once: the password is unchanged, and a
      // refused attempt did not turn it into a hash although the current password may have been
      // right.
      QCOMPARE(descifra(contraDe(QStringLiteral("ANA"))), QStringLiteral("Actual1"));
    }
  }

  // The engine refuses the change (here a trigger; a lock or a lost connection alike): the
  // window says so in its own box, keeps the typed passwords and the stored one stays.
  void aRefusedSaveIsToldAndChangesNothing() {
    // The exception must exist before the trigger that names it. From then on any update of the
    // users' table fails, while the reads that check the current password still work, so the
    // failure comes at the save. The objects go away with this test's own folder.
    conn_->ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'falla provocada'"));
    conn_->ExecuteDirect(QStringLiteral("CREATE TRIGGER PRUEBA_FALLA FOR USUARIOS BEFORE UPDATE AS BEGIN "
                                        "EXCEPTION E_PRUEBA; END"));
    const QString antes = contraDe(QStringLiteral("ANA"));
    auto dlg = abre(QStringLiteral("ANA"));
    fakes::Teclea(dlg->txtContra, QStringLiteral("Actual1"));
    fakes::Teclea(dlg->txtContraNueva, QStringLiteral("123456"));
    fakes::Teclea(dlg->txtContraRepite, QStringLiteral("123456"));
    QTest::mouseClick(dlg->btnAceptar, Qt::LeftButton);
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    // Looks for the text inside the message, since the engine's error may carry more around it.
    QVERIFY2(DialogTester::last().text.contains(QStringLiteral("falla provocada")), qPrintable(DialogTester::last().text));
    QVERIFY(dlg->isVisible());
    // What was typed is kept so that the user can press Aceptar again once the cause has gone.
    QCOMPARE(dlg->txtContraNueva->text(), QStringLiteral("123456"));
    QCOMPARE(contraDe(QStringLiteral("ANA")), antes);
  }

  // ADMIN is not added by init but comes with the demo database. His stored password must read the
  // same after ANA's change, which an update without its condition on the user would break.
  void onlyTheUsersOwnRowChanges() {
    const QString admin = contraDe(QStringLiteral("ADMIN"));
    auto dlg = abre(QStringLiteral("ANA"));
    fakes::Teclea(dlg->txtContra, QStringLiteral("Actual1"));
    fakes::Teclea(dlg->txtContraNueva, QStringLiteral("123456"));
    fakes::Teclea(dlg->txtContraRepite, QStringLiteral("123456"));
    QTest::mouseClick(dlg->btnAceptar, Qt::LeftButton);
    QCOMPARE(contraDe(QStringLiteral("ADMIN")), admin);
  }

  // The fields are filled before show() to prove that it is showing the window that empties the
  // passwords, not building it. The login is set by the caller beforehand and must survive,
  // read-only.
  void showingClearsThePasswords() {
    TfrmContrasenia dlg;
    dlg.txtUsuario->setText(QStringLiteral("ANA"));
    dlg.txtContra->setText(QStringLiteral("x"));
    dlg.txtContraNueva->setText(QStringLiteral("y"));
    dlg.show();
    QVERIFY(dlg.txtContra->text().isEmpty());
    QVERIFY(dlg.txtContraNueva->text().isEmpty());
    QVERIFY(dlg.txtUsuario->isReadOnly());
    QCOMPARE(dlg.txtUsuario->text(), QStringLiteral("ANA"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Cambiar contraseña"));
    QCOMPARE(dlg.txtContra->echoMode(), QLineEdit::Password);
  }

  // The current password is right and typed, yet cancelling must neither check nor store anything:
  // no box appears and the old form is still there to decipher.
  void cancelChangesNothing() {
    auto dlg = abre(QStringLiteral("ANA"));
    fakes::Teclea(dlg->txtContra, QStringLiteral("Actual1"));
    QTest::mouseClick(dlg->btnCancelar, Qt::LeftButton);
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    QVERIFY(DialogTester::records().isEmpty());
    QCOMPARE(descifra(contraDe(QStringLiteral("ANA"))), QStringLiteral("Actual1"));
  }

  void keyOnAnEmptyFieldMovesOn() {
    // The fields have no length of their own: only a key that leaves a field empty moves on.
    auto dlg = abre(QStringLiteral("ANA"));
    QCOMPARE(dlg->focusWidget(), dlg->txtContra);
    fakes::Teclea(dlg->txtContra, QStringLiteral("abc"));
    QCOMPARE(dlg->focusWidget(), dlg->txtContra);
    // Delete in an empty field leaves it empty, and that alone moves the focus on to the
    // repetition. Typing "abc" above did not, because each key left some text behind.
    dlg->txtContraNueva->setFocus();
    QTest::keyClick(dlg->txtContraNueva, Qt::Key_Delete);
    QCOMPARE(dlg->focusWidget(), dlg->txtContraRepite);
    // The repetition is empty too, but the focus stays in it: the last password field does not
    // pass it on.
    QTest::keyClick(dlg->txtContraRepite, Qt::Key_Left);
    QCOMPARE(dlg->focusWidget(), dlg->txtContraRepite);
  }

  void positionIsKept() {
    const QString ini = folder_->file(QStringLiteral("config.ini"));
    // The section name has an ñ, so this also covers finding an accented section. A separate
    // TIniFile is used for each access, so the values checked at the end are read afresh and not
    // from the object that wrote 210 and 120.
    ini::TIniFile(ini).WriteString(QStringLiteral("Contraseña"), QStringLiteral("Posx"), QStringLiteral("210"));
    ini::TIniFile(ini).WriteString(QStringLiteral("Contraseña"), QStringLiteral("Posy"), QStringLiteral("120"));
    auto dlg = abre(QStringLiteral("ANA"));
    QCOMPARE(dlg->pos(), QPoint(210, 120));
    dlg->move(15, 25);
    // The position is saved although the window is cancelled: cancelling discards the passwords,
    // not the place of the window.
    QTest::mouseClick(dlg->btnCancelar, Qt::LeftButton);
    QCOMPARE(ini::TIniFile(ini).ReadString(QStringLiteral("Contraseña"), QStringLiteral("Posx"), QString()), QStringLiteral("15"));
    QCOMPARE(ini::TIniFile(ini).ReadString(QStringLiteral("Contraseña"), QStringLiteral("Posy"), QString()), QStringLiteral("25"));
  }

  // Calls the function with the key and the login, as opposed to the test below, which goes
  // through the command registry. The call returns once the queued callback has closed the window,
  // so the new password can be checked straight away.
  void menuCommandOpensItForTheLogin() {
    colaCambioAnaCambio9();
    Contrasenia::CambiaContrasenia(nullptr, claveDe(QStringLiteral("ANA")), QStringLiteral("ANA"));
    QCOMPARE(DialogTester::pendingModals(), 0);
    QVERIFY(Credenciales::ContraseniaCorrecta(contraDe(QStringLiteral("ANA")), QStringLiteral("cambio9")));
  }

  // The logged-in user changes his password from the menu after another workstation changed
  // his row: the change is his own, whatever his login has become or whoever took the old
  // one; a user deleted or deactivated meanwhile changes nothing.
  void theMenuCommandActsOnTheLoggedInUser_data() {
    QTest::addColumn<QStringList>("cambios");
    QTest::addColumn<bool>("cambia");
    const QString renombra = QStringLiteral("UPDATE usuarios SET login = 'ANITA' WHERE login = 'ANA'");
    QTest::newRow("unchanged") << QStringList() << true;
    QTest::newRow("renamed") << QStringList{renombra} << true;
    // The new ANA is given the same password on purpose: a window that looked the user up by login
    // would accept "Actual1" and change the wrong row without complaint. Only the key tells the
    // two apart.
    QTest::newRow("renamed, login reused")
        << QStringList{renombra, QStringLiteral("INSERT INTO usuarios (login, contra, nombre, tipousuario, estatus) "
                                                "VALUES ('ANA', '%1', 'OTRA ANA', 2, 'A')")
                                     .arg(cifra(QStringLiteral("Actual1")))}
        << true;
    QTest::newRow("deactivated") << QStringList{QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE login = 'ANA'")}
                                 << false;
    QTest::newRow("deleted") << QStringList{QStringLiteral("DELETE FROM usuarios WHERE login = 'ANA'")} << false;
  }
  void theMenuCommandActsOnTheLoggedInUser() {
    QFETCH(QStringList, cambios);
    QFETCH(bool, cambia);
    // The key is taken before the changes, because after a rename or a deletion the login no
    // longer leads to it.
    const int ana = claveDe(QStringLiteral("ANA"));
    rezConsts::iUsuarioActual = ana;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ANA");
    {
      // The other workstation's connection ends with the block, before the command opens its
      // window.
      auto otra = folder_->connect();
      for (const QString& sql : cambios) otra->ExecuteDirect(sql);
    }
    // The password of whoever is called ANA after the changes: the same user, the newcomer, or
    // empty when nobody is left.
    const QString otraAna = contraDe(QStringLiteral("ANA"));

    Modulos::TRegistro registro;
    RegistroCore::Registra(registro);
    // The command is found by its name and run with a host that stands for the main window, so the
    // test covers how the command takes the user from the globals and not only the window.
    const Modulos::TComando* comando = registro.Busca(QStringLiteral("mnuCambiaPassword"));
    QVERIFY(comando);
    testenv::AnfitrionDialogos anfitrion;
    colaCambioAnaCambio9();
    (*comando)(anfitrion);
    QCOMPARE(DialogTester::pendingModals(), 0);

    // The password window is recorded as well, as a modal; what must be exactly one is the message
    // box.
    QStringList mensajes;
    for (const ui::DialogRecord& r : DialogTester::records())
      if (r.kind != ui::DialogKind::Modal) mensajes << r.text;
    QCOMPARE(mensajes.size(), 1);
    QCOMPARE(mensajes.first(), cambia ? QStringLiteral("La contraseña se ha cambiado con éxito")
                                               : QStringLiteral("La contraseña no es correcta"));
    const QString suya =
        testenv::scalar(*conn_, QStringLiteral("SELECT contra FROM usuarios WHERE clave = %1").arg(ana));
    // A deleted user has no row to check and is skipped. For a deactivated one the new password
    // must not match, and in the renamed cases it must, read by key.
    if (!suya.isEmpty()) QCOMPARE(Credenciales::ContraseniaCorrecta(suya, QStringLiteral("cambio9")), cambia);
    // Whoever holds the login ANA now keeps his own password.
    if (claveDe(QStringLiteral("ANA")) != ana)
      QCOMPARE(contraDe(QStringLiteral("ANA")), otraAna);
  }

  // A password already stored as a hash is checked against it, and a change stores a new
  // hash with a salt of its own.
  void changeFromAHashedPassword() {
    const QString antes = Credenciales::CifraContrasenia(QStringLiteral("Hash123"));
    conn_->ExecuteDirect(QStringLiteral("UPDATE usuarios SET contra = '%1' WHERE login = 'ANA'").arg(antes));
    // The first round is refused because "Hash12" is one character short; the second is accepted.
    // The new password is the same as the old one, which no rule forbids.
    for (const QString& actual : {QStringLiteral("Hash12"), QStringLiteral("Hash123")}) {
      auto dlg = abre(QStringLiteral("ANA"));
      fakes::Teclea(dlg->txtContra, actual);
      fakes::Teclea(dlg->txtContraNueva, QStringLiteral("Hash123"));
      fakes::Teclea(dlg->txtContraRepite, QStringLiteral("Hash123"));
      QTest::mouseClick(dlg->btnAceptar, Qt::LeftButton);
    }
    // The window of the first round goes away with its pass of the loop, so the two records are
    // one message from each round, in order.
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(DialogTester::records().at(0).text, QStringLiteral("La contraseña no es correcta"));
    QCOMPARE(DialogTester::records().at(1).text, QStringLiteral("La contraseña se ha cambiado con éxito"));
    const QString despues = contraDe(QStringLiteral("ANA"));
    // The password is the same, so the stored texts can differ only if a fresh salt was used.
    QVERIFY(despues != antes);
    QVERIFY(Credenciales::ContraseniaCorrecta(despues, QStringLiteral("Hash123")));
  }

  // The password is changed at another till (the administrator's window, the user's other
  // session) while this window checks the current one: the change stored here is never made
  // over it. The other change lands while the check runs (a stored hash of many iterations
  // makes it long enough); when it comes too late, it waits for this one and is refused.
  void aChangeMadeElsewhereMeanwhileIsNotUndone() {
    const int ana = claveDe(QStringLiteral("ANA"));
    // Two million iterations make checking the current password slow enough for the other save to
    // land in the middle. The cost is kept with the hash, so it is the later check that pays it.
    conn_->ExecuteDirect(QStringLiteral("UPDATE usuarios SET contra = '%1' WHERE clave = %2")
                             .arg(Credenciales::CifraContrasenia(QStringLiteral("Actual1"), 2000000))
                             .arg(ana));
    auto dlg = abre(QStringLiteral("ANA"));
    fakes::Teclea(dlg->txtContra, QStringLiteral("Actual1"));
    fakes::Teclea(dlg->txtContraNueva, QStringLiteral("nueva12"));
    fakes::Teclea(dlg->txtContraRepite, QStringLiteral("nueva12"));

    // Written by the other thread and read here after join().
    std::atomic<bool> guardada = false;
    // Until join() no check may stand in the way: a failing QVERIFY would return and destroy a
    // thread still joinable, which ends the whole program.
    std::thread otra([&] {
      try {
        // The thread opens a connection for itself and shares neither conn_ nor the window's, as
        // the other till would.
        auto c = folder_->connect();
        // Gives the click below time to start its check before the other password is saved. The
        // delay makes that order likely, not certain, which is why both outcomes are accepted.
        QThread::msleep(300);
        Credenciales::GuardaContrasenia(*c, ana, QStringLiteral("otra123"));
        guardada = true;
      } catch (const std::exception&) {
        // Refused while this window held the row.
      }
    });
    // The window is used from the main thread, as Qt requires; the click returns once the check
    // and the save are over.
    QTest::mouseClick(dlg->btnAceptar, Qt::LeftButton);
    otra.join();

    const QString almacenada = contraDe(QStringLiteral("ANA"));
    // Exactly one of the two changes may win. If the other was saved, it must still be there and
    // this window must have been refused, staying open; if it was not, the password typed here is
    // the stored one. Both reporting success is the case that must not happen.
    if (guardada) {
      QVERIFY(Credenciales::ContraseniaCorrecta(almacenada, QStringLiteral("otra123")));
      QCOMPARE(DialogTester::last().text, QStringLiteral("La contraseña no es correcta"));
      QVERIFY(dlg->isVisible());
    } else {
      QVERIFY(Credenciales::ContraseniaCorrecta(almacenada, QStringLiteral("nueva12")));
    }
    // Whichever side won, the window must have ended its transaction: the connection is shared by
    // the whole program, and an open one could keep the user's row locked.
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }
};

TOLVAR_TEST_MAIN(TestContrasenia)
#include "tst_contrasenia.moc"
