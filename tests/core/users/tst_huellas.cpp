// Stored fingerprint templates: the cipher (checked against a vector worked out by hand,
// block by block), the walk over the stored templates with damaged rows among them, and the
// enrolment windows of users and suppliers driven through the scripted reader.
#include "support/TestEnv.h"

#include "core/users/EnrollProveedoresUnit.h"
#include "core/users/EnrollUsuariosUnit.h"
#include "core/users/Huellas.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/fingerprint/LectorSimulado.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QToolButton>

using fingerprint::TLectorSimulado;
using ui::DialogTester;

namespace {

// Checks the cipher of fingerprint templates, the search for the user a sample belongs to, and the
// two enrolment windows, with a simulated reader in place of a device. init registers one reader
// that the windows find by themselves and the tests reach through lector_. In the window tests a
// function queued with queueModal plays the user while ExecModal runs, so it must be queued first;
// it enrols fingers and clicks buttons, and the tables are read back afterwards. The reader
// numbers fingers from 1, while the stored Id starts at 0.
QByteArray utf16le(const QString& text) {
  QByteArray out;
  for (QChar c : text) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

} // namespace

class TestHuellas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Shared with fingerprint::EstableceLector. The test keeps its own reference to drive the
  // reader, and withoutReader still uses it after unregistering it.
  std::shared_ptr<TLectorSimulado> lector_;

  // Looked up at each call because init and cleanup replace dmDatos around every test.
  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  void exec(const QString& sql) { conn().ExecuteDirect(sql); }
  QString scalar(const QString& sql) { return testenv::scalar(conn(), sql); }
  // Table and column names cannot be bound as parameters, so they are put into the text; the
  // values are bound. The template goes in as given, which lets a test store a damaged one.
  void guardaHuella(const QString& tabla, const QString& columna, int clave, int id, const QString& texto) {
    db::TZQuery q(&conn());
    q.SQL.setText(QStringLiteral("INSERT INTO %1 (%2, Id, Template) VALUES (:c, :id, :t)").arg(tabla, columna));
    q.ParamByName(QStringLiteral("c")).setAsInteger(clave);
    q.ParamByName(QStringLiteral("id")).setAsInteger(id);
    q.ParamByName(QStringLiteral("t")).setAsMemo(texto);
    q.ExecSQL();
  }
  // Finger index -> the name whose template is stored there.
  QMap<int, QString> huellasDe(const QString& tabla, const QString& columna, int clave) {
    db::TZQuery q(&conn());
    q.SQL.setText(QStringLiteral("SELECT Id, Template FROM %1 WHERE %2 = %3 ORDER BY Id").arg(tabla, columna).arg(clave));
    q.Open();
    QMap<int, QString> out;
    for (q.First(); !q.Eof(); q.Next()) {
      // A row that is not a valid template throws here and fails the test, so this helper suits
      // tables with good rows only.
      const QByteArray plantilla = Huellas::DescifraPlantilla(q.FieldByName(QStringLiteral("Template")).AsString());
      out.insert(q.FieldByName(QStringLiteral("Id")).AsInteger(),
                 QString::fromUtf8(plantilla.mid(TLectorSimulado::Plantilla(QString()).size())));
    }
    return out;
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    rezConsts::InicializaGlobales();
    QVERIFY(dm::ConectaBaseDatos());
    lector_ = std::make_shared<TLectorSimulado>();
    fingerprint::EstableceLector(lector_);
    DialogTester::clear();
  }
  void cleanup() {
    // Counted before clear() and compared on the last line. QCOMPARE returns when it fails, so
    // comparing here would skip the rest of the teardown and leave the connection open for the
    // next test.
    const int pendientes = DialogTester::pendingModals();
    fingerprint::EstableceLector(nullptr);
    lector_.reset();
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    folder_.reset();
    QCOMPARE(pendientes, 0);
  }

  // --- Cipher ---------------------------------------------------------------------------

  void knownVector() {
    // Worked out with AES-256 single blocks and the CFB-8 register shifted by hand.
    const QByteArray plantilla = utf16le(QStringLiteral("Plantilla de huella ñ"));
    // CFB-8 works byte by byte and needs no padding: 21 characters make 42 bytes in UTF-16, the
    // cipher keeps 42, and base64 turns them into 56 characters with no = at the end.
    QCOMPARE(Huellas::CifraPlantilla(plantilla),
             QStringLiteral("dnlohuKPG0VSomkJ4yZnR8whegJua44om3GqTbJr4n3PvnRyI+B4Vuq/"));
    QCOMPARE(Huellas::DescifraPlantilla(QStringLiteral("dnlohuKPG0VSomkJ4yZnR8whegJua44om3GqTbJr4n3PvnRyI+B4Vuq/")),
             plantilla);
  }

  void roundTrip_data() {
    QTest::addColumn<QByteArray>("plantilla");
    QTest::newRow("un byte") << QByteArray("\x01", 1);
    // The length is given because a zero byte would otherwise end the string; zero bytes must
    // survive the trip.
    QTest::newRow("par") << QByteArray("\x00\xFF", 2);
    QTest::newRow("un bloque") << QByteArray(16, '\x5A');
    // 33 bytes: two AES blocks of 16 and one byte more.
    QTest::newRow("bloque y medio impar") << QByteArray("0123456789abcdefghijklmnopqrstuvw");
    QByteArray grande(1632, Qt::Uninitialized);
    // The fixed seed gives the same 1632 bytes in each run, so a failure can be repeated.
    QRandomGenerator gen(5827);
    for (char& c : grande) c = char(gen.bounded(256));
    QTest::newRow("plantilla de lector") << grande;
  }
  void roundTrip() {
    QFETCH(QByteArray, plantilla);
    const QString texto = Huellas::CifraPlantilla(plantilla);
    QVERIFY(!texto.contains(QLatin1Char('\n')));
    // Padded base64 on a single line: one byte gives 4 characters and 1632 bytes give 2176.
    QCOMPARE(texto.size() % 4, 0);
    QCOMPARE(Huellas::DescifraPlantilla(texto), plantilla);
    // Every text starts from the same vector: the same template always gives the same text.
    QCOMPARE(Huellas::CifraPlantilla(plantilla), texto);
  }

  void notATemplate_data() {
    QTest::addColumn<QString>("texto");
    QTest::newRow("vacío") << "";
    QTest::newRow("no es base64") << "esto no es base64!";
    // The text has 20 characters, a multiple of four, so its length looks right. What must be
    // noticed is the = placed before the last character.
    QTest::newRow("base64 truncado") << "dnlohuKPG0VSomkJ4y=Z";
  }
  void notATemplate() {
    QFETCH(QString, texto);
    QVERIFY_THROWS_EXCEPTION(Huellas::EPlantilla, Huellas::DescifraPlantilla(texto));
  }

  // --- Walk over the stored templates --------------------------------------------------

  void damagedTemplatesAreSkipped_data() {
    QTest::addColumn<QString>("danada");
    QTest::newRow("texto que no es base64") << "%%% dañada %%%";
    // This one is valid base64 and deciphers without error, so the refusal has to come later, when
    // the content is used as a template.
    QTest::newRow("cifrado de algo que no es plantilla") << Huellas::CifraPlantilla("basura");
    QTest::newRow("vacía") << "";
  }
  void damagedTemplatesAreSkipped() {
    QFETCH(QString, danada);
    QStringList avisos;
    synlog::TSynLog::Family().SetLevel(synlog::TSynLogInfos::All());
    synlog::TSynLog::Family().SetDestinationPath(folder_->file(QStringLiteral("Log")));
    // The function keeps a reference to the local list avisos, so it must be removed before this
    // test returns.
    synlog::TSynLog::Family().SetEchoCustom([&](synlog::TSynLog*, synlog::TSynLogInfo nivel, const QString& texto) {
      if (nivel == synlog::sllWarning) avisos << texto;
      return false;
    });
    // Three different users: 7 has the damaged row, 8 a good one of somebody else and 9 the one
    // that matches the sample.
    guardaHuella(QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"), 7, 3, danada);
    guardaHuella(QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"), 8, 1,
                 Huellas::CifraPlantilla(TLectorSimulado::Plantilla(QStringLiteral("BETO"))));
    guardaHuella(QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"), 9, 0,
                 Huellas::CifraPlantilla(TLectorSimulado::Plantilla(QStringLiteral("ANA"))));
    auto verificacion = lector_->CreaVerificacion();
    const auto usuario = Huellas::BuscaHuella(dm::dmDatos->qryModifica, QStringLiteral("FingerUsuario"),
                                              QStringLiteral("Usuario"), *verificacion,
                                              TLectorSimulado::Muestra(QStringLiteral("ANA")));
    // Taken off before the first check, because a failed check returns at once and would leave the
    // log calling into a list that no longer exists.
    synlog::TSynLog::Family().SetEchoCustom({});
    synlog::TSynLog::Family().SetLevel({});
    QCOMPARE(usuario, std::optional<int>(9));
    // One warning together with user 9 shows that the walk met the damaged row, reported it and
    // went on to the match.
    QCOMPARE(avisos.size(), 1);
    QVERIFY2(avisos[0].contains(QStringLiteral("FingerUsuario")) && avisos[0].contains(QStringLiteral("7")),
             qPrintable(avisos[0]));
    // A walk that ends without a match gives an empty optional, not a key of 0.
    QVERIFY(!Huellas::BuscaHuella(dm::dmDatos->qryModifica, QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"),
                                  *verificacion, TLectorSimulado::Muestra(QStringLiteral("NADIE"))));
  }

  // --- Enrolment windows ------------------------------------------------------------------

  void enrolAndSave() {
    // Finger 5 already has a row from an earlier sitting; finger 9 too, and is not enrolled now.
    guardaHuella(QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"), 1, 4,
                 Huellas::CifraPlantilla(TLectorSimulado::Plantilla(QStringLiteral("VIEJA"))));
    // Id 8 is finger 9, which this sitting does not touch. The row above, with Id 4, is finger 5
    // and will be replaced.
    guardaHuella(QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"), 1, 8,
                 Huellas::CifraPlantilla(TLectorSimulado::Plantilla(QStringLiteral("OTRA"))));
    EnrollUsuariosUnit::TEnrollUsuarios dlg;
    dlg.SetUsuario(1);
    DialogTester::queueModal([&](QDialog& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Registro de Huellas"));
      QVERIFY(lector_->RegistraDedo(2, QStringLiteral("ANA-1")));
      QVERIFY(lector_->RegistraDedo(2, QStringLiteral("ANA-2")));   // the same finger again: the last counts
      QVERIFY(lector_->RegistraDedo(5, QStringLiteral("ANA-5")));
      // The control is asked by finger number, from 1, not by the stored Id.
      QVERIFY(dlg.DPFPEnrollmentControl1->Registrado(2));
      dlg.ToolButton1->click();
      QVERIFY(!d.isVisible());
    });
    QCOMPARE(ui::ExecModal(dlg), int(QDialog::Accepted));
    // Finger 2 is stored as Id 1 with its second enrolment, finger 5 replaces VIEJA at Id 4, and
    // OTRA stays at Id 8.
    const QMap<int, QString> esperadas{{1, QStringLiteral("ANA-2")}, {4, QStringLiteral("ANA-5")}, {8, QStringLiteral("OTRA")}};
    QCOMPARE(huellasDe(QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"), 1), esperadas);
    // Two rows from before and one new make 3. The count is needed because a repeated Id would
    // overwrite its entry in the map and go unseen.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario")), QStringLiteral("3"));
  }

  // Enrolling a finger must not write by itself: the second button closes the window as rejected
  // and the table stays empty.
  void closeWritesNothing() {
    EnrollUsuariosUnit::TEnrollUsuarios dlg;
    dlg.SetUsuario(1);
    DialogTester::queueModal([&](QDialog& d) {
      QVERIFY(lector_->RegistraDedo(1, QStringLiteral("ANA")));
      dlg.ToolButton2->click();
      QVERIFY(!d.isVisible());
    });
    QCOMPARE(ui::ExecModal(dlg), int(QDialog::Rejected));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario")), QStringLiteral("0"));
  }

  void supplierWindow() {
    // toInt gives 0 for text that is not a number, so the next check stops the test if no usable
    // supplier key was found.
    const int proveedor = scalar(QStringLiteral("SELECT MIN(clave) FROM proveedores")).toInt();
    QVERIFY(proveedor > 0);
    EnrollProveedoresUnit::TEnrollProveedores dlg;
    dlg.SetProveedor(proveedor);
    DialogTester::queueModal([&](QDialog& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Enroll"));
      // Finger 10 is the highest number and must be stored as Id 9.
      QVERIFY(lector_->RegistraDedo(10, QStringLiteral("PROV")));
      dlg.ToolButton1->click();
    });
    ui::ExecModal(dlg);
    QCOMPARE(huellasDe(QStringLiteral("FingerProveedor"), QStringLiteral("Proveedor"), proveedor),
             (QMap<int, QString>{{9, QStringLiteral("PROV")}}));
    // The supplier's finger must not end up in the users' table.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario")), QStringLiteral("0"));
  }

  void aFailedSaveKeepsTheEarlierFingers() {
    // The database refuses the second finger: nothing of this sitting stays, the window
    // stays open with the error, and the finger stored before is untouched.
    guardaHuella(QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"), 1, 0,
                 Huellas::CifraPlantilla(TLectorSimulado::Plantilla(QStringLiteral("ANTES"))));
    exec(QStringLiteral("CREATE EXCEPTION E_HUELLA 'huella rechazada'"));
    // Id 6 is finger 7, the last of the three enrolled below. Finger 1 would replace the stored
    // ANTES, so the final check also shows that this replacement did not stay.
    exec(QStringLiteral("CREATE TRIGGER T_HUELLA FOR FingerUsuario BEFORE INSERT AS BEGIN "
                        "IF (NEW.Id = 6) THEN EXCEPTION E_HUELLA; END"));
    EnrollUsuariosUnit::TEnrollUsuarios dlg;
    dlg.SetUsuario(1);
    DialogTester::queueModal([&](QDialog& d) {
      lector_->RegistraDedo(1, QStringLiteral("NUEVA"));
      lector_->RegistraDedo(3, QStringLiteral("TRES"));
      lector_->RegistraDedo(7, QStringLiteral("SIETE"));
      dlg.ToolButton1->click();
      QVERIFY(d.isVisible());
      // The failed save leaves the window open, so it has to be closed here or ExecModal would not
      // return.
      d.reject();
    });
    ui::ExecModal(dlg);
    QList<ui::DialogRecord> cajas;
    // The records can hold other kinds of dialog, so the message boxes are picked out before
    // counting them.
    for (const ui::DialogRecord& r : DialogTester::records())
      if (r.kind == ui::DialogKind::MessageBox) cajas << r;
    QCOMPARE(cajas.size(), 1);
    QVERIFY2(cajas[0].text.contains(QStringLiteral("huella rechazada")), qPrintable(cajas[0].text));
    QCOMPARE(cajas[0].caption, QStringLiteral("Error"));
    // The failed save must also close its transaction, or later work on this shared connection
    // would run inside it.
    QVERIFY(!conn().InTransaction());
    QCOMPARE(huellasDe(QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"), 1),
             (QMap<int, QString>{{0, QStringLiteral("ANTES")}}));
  }

  void position() {
    ini::TIniFile ini(folder_->file(QStringLiteral("config.ini")));
    {
      EnrollUsuariosUnit::TEnrollUsuarios dlg;
      // With no saved position the window opens at 100, 100. The inner block destroys it before
      // the settings are written.
      QCOMPARE(dlg.pos(), QPoint(100, 100));
    }
    ini.WriteInteger(QStringLiteral("EnrollUsuarios"), QStringLiteral("top"), 140);
    ini.WriteInteger(QStringLiteral("EnrollUsuarios"), QStringLiteral("left"), 70);
    // The supplier window takes its place from the EnrollUsuarios section too: left 70 is x and
    // top 140 is y.
    EnrollProveedoresUnit::TEnrollProveedores dlg;
    QCOMPARE(dlg.pos(), QPoint(70, 140));
    DialogTester::queueModal([&](QDialog& d) {
      // The position has to be saved even when the window is closed by rejecting it.
      d.move(90, 160);
      d.reject();
    });
    ui::ExecModal(dlg);
    // Written above as "top" and read here as "Top": the key must be found whatever its case, or 0
    // would come back.
    QCOMPARE(ini.ReadInteger(QStringLiteral("EnrollUsuarios"), QStringLiteral("Top"), 0), 160);
    QCOMPARE(ini.ReadInteger(QStringLiteral("EnrollUsuarios"), QStringLiteral("Left"), 0), 90);
  }

  void withoutReader() {
    // Unregistered before the window is built, so the window never gets a reader to listen to.
    fingerprint::EstableceLector(nullptr);
    EnrollUsuariosUnit::TEnrollUsuarios dlg;
    dlg.SetUsuario(1);
    DialogTester::queueModal([&](QDialog& d) {
      // The reader object still exists, but with no control attached the enrolment has nobody to
      // receive it and returns false.
      QVERIFY(!lector_->RegistraDedo(1, QStringLiteral("ANA")));
      const QList<QLabel*> etiquetas = d.findChildren<QLabel*>();
      QVERIFY(std::any_of(etiquetas.begin(), etiquetas.end(), [](QLabel* l) {
        return l->text() == QStringLiteral("No hay lector de huellas conectado");
      }));
      // Saving with no finger enrolled must finish the window without writing a row.
      dlg.ToolButton1->click();
    });
    ui::ExecModal(dlg);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM FingerUsuario")), QStringLiteral("0"));
  }

  void scriptedReaderPlaysWhenTheWindowShows() {
    // The script is loaded before the window exists, and nothing below enrols a finger by hand:
    // the steps must start playing by themselves once the window is there.
    lector_->CargaGuion(QStringLiteral("registro 3 ANA; registro 4 ANA-4 10; captura ANA"));
    EnrollUsuariosUnit::TEnrollUsuarios dlg;
    dlg.SetUsuario(1);
    DialogTester::queueModal([&](QDialog&) {
      // Keeps the event loop running until finger 4 is enrolled, because the steps do not play
      // inside this call. Finger 3 comes earlier in the script.
      QTRY_VERIFY(dlg.DPFPEnrollmentControl1->Registrado(4));
      // The capture waits for a verification control.
      QCOMPARE(lector_->PasosPendientes(), 1);
      dlg.ToolButton1->click();
    });
    ui::ExecModal(dlg);
    QCOMPARE(huellasDe(QStringLiteral("FingerUsuario"), QStringLiteral("Usuario"), 1),
             (QMap<int, QString>{{2, QStringLiteral("ANA")}, {3, QStringLiteral("ANA-4")}}));
  }
};

// The class declares Q_OBJECT inside a .cpp file, so the moc output has to be included in this
// same file, after the class.
TOLVAR_TEST_MAIN(TestHuellas)
#include "tst_huellas.moc"
