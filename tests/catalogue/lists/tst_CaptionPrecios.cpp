// The price-level captions dialog: what it shows from config.ini [CaptionPrecios], the empty-name
// checks, and that "Aceptar" writes only what changed.
#include "support/TestEnv.h"

#include "catalogue/lists/CaptionPrecios.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using CaptionPrecios::TfrmCaptionPrecios;
using ui::DialogTester;

namespace {

// Runs the captions dialog against a real config.ini and checks both what it shows and what
// reaches the file. Each test has its own demo folder; values are written to the ini before the
// dialog is built, since its constructor reads them. muestra() opens the dialog with a queued
// handler that edits and clicks, and the file is inspected afterwards, key by key through lee() or
// as a whole through bytes(). Comparing the raw bytes before and after proves that nothing at all
// was written; bytes() gives an empty array when the file cannot be opened.
QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The focus checks and key strokes below need an active window; a timeout warns and lets the test
// carry on.
void activa(QDialog& dlg) {
  dlg.activateWindow();
  if (!QTest::qWaitForWindowActive(&dlg)) qWarning("the dialog did not become active");
}

} // namespace

// Only a program folder is set up: these tests open no database connection of their own.
class TestCaptionPrecios : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  QString configIni() const { return folder_->file(QStringLiteral("config.ini")); }
  ini::TIniFile ini() const { return ini::TIniFile(configIni()); }
  // The default "<no>" tells a missing key from one stored empty: an untouched Posx gives "<no>",
  // a blanked name gives an empty string.
  QString lee(const QString& clave) const { return ini().ReadString(QStringLiteral("CaptionPrecios"), clave, QStringLiteral("<no>")); }

  // Runs f on the shown dialog and answers its result.
  int muestra(TfrmCaptionPrecios& dlg, const std::function<void(TfrmCaptionPrecios&)>& f) {
    // The handler waits in the queue until ExecModal shows the dialog. Its mrCancel matters only
    // when f left the dialog open; after an accepted "Aceptar" the callers get mrOk.
    DialogTester::queueModalResult([&](QDialog&) {
      activa(dlg);
      f(dlg);
      return ui::mrCancel;
    });
    return ui::ExecModal(dlg);
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    DialogTester::clear();
  }
  void cleanup() {
    // A leftover handler would mean that a dialog never opened.
    QCOMPARE(DialogTester::pendingModals(), 0);
    DialogTester::clear();
    folder_.reset();
  }

  void withoutTheSectionTheDefaultsShow() {
    // The demo file has names of its own in this section; without erasing it the defaults would
    // not show.
    ini().EraseSection(QStringLiteral("CaptionPrecios"));
    TfrmCaptionPrecios dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Títulos de Precios"));
    QCOMPARE(dlg.txtPrecio2->text(), QStringLiteral("Precio 2"));
    QCOMPARE(dlg.txtPrecio3->text(), QStringLiteral("Precio 3"));
    QCOMPARE(dlg.txtPrecio4->text(), QStringLiteral("Precio 4"));
    QVERIFY(!dlg.chkPrecio2->isChecked());
    QVERIFY(!dlg.chkPrecio3->isChecked());
    QVERIFY(!dlg.chkPrecio4->isChecked());
    // With no Posx and Posy stored, the window goes to 100, 100.
    QCOMPARE(dlg.pos(), QPoint(100, 100));
    // Level 1 is the public price, always on and not editable.
    QCOMPARE(dlg.txtPrecio1->text(), QStringLiteral("Precio Público"));
    QVERIFY(dlg.chkPrecio1->isChecked());
    QVERIFY(!dlg.txtPrecio1->isEnabled());
    QVERIFY(!dlg.chkPrecio1->isEnabled());
  }

  void theStoredNamesAndSwitchesShow() {
    // Written before the dialog is built; the names and switches are left as the demo file has
    // them.
    ini().WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("Posx"), QStringLiteral("250"));
    ini().WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("Posy"), QStringLiteral("40"));
    TfrmCaptionPrecios dlg;
    // The demo shop's names.
    QCOMPARE(dlg.txtPrecio2->text(), QStringLiteral("Mayoreo"));
    QCOMPARE(dlg.txtPrecio3->text(), QStringLiteral("Socios"));
    QCOMPARE(dlg.txtPrecio4->text(), QStringLiteral("Costo"));
    QVERIFY(dlg.chkPrecio2->isChecked());
    QVERIFY(dlg.chkPrecio3->isChecked());
    QVERIFY(!dlg.chkPrecio4->isChecked());
    QCOMPARE(dlg.pos(), QPoint(250, 40));
  }

  void anEmptyNameIsRefused_data() {
    QTest::addColumn<int>("nivel");
    QTest::newRow("level 2") << 2;
    QTest::newRow("level 3") << 3;
    QTest::newRow("level 4") << 4;
  }
  void anEmptyNameIsRefused() {
    QFETCH(int, nivel);
    // Taken before the dialog exists, so a write made while opening it would show up too.
    const QByteArray antes = bytes(configIni());
    TfrmCaptionPrecios dlg;
    // Indexed by price level. Levels start at 1 and level 1 cannot be edited, so the first two
    // places stay null and nivel must be 2, 3 or 4.
    QLineEdit* edits[] = {nullptr, nullptr, dlg.txtPrecio2, dlg.txtPrecio3, dlg.txtPrecio4};
    bool abierto = false;
    bool enfocado = false;
    const int r = muestra(dlg, [&](TfrmCaptionPrecios& d) {
      edits[nivel]->clear();
      // The demo has level 4 switched off, so this is a real change waiting to be saved. It would
      // reach the file if the dialog wrote anything before checking the names.
      d.chkPrecio4->setChecked(true);
      QTest::mouseClick(d.btnAceptar, Qt::LeftButton);
      abierto = d.isVisible();
      // Read while the dialog is still open: the box at fault must have the focus, ready for
      // correction.
      enfocado = edits[nivel]->hasFocus();
    });
    QVERIFY(abierto);
    QVERIFY(enfocado);
    QCOMPARE(r, ui::mrCancel);
    const QList<ui::DialogRecord> vistos = DialogTester::records();
    QCOMPARE(vistos.size(), 2);  // the dialog and its message
    QCOMPARE(vistos[1].text, QStringLiteral("El nombre del tipo de Precio %1 no puede ir vacío, escriba un nombre válido.").arg(nivel));
    QCOMPARE(vistos[1].caption, QStringLiteral("Error"));
    QCOMPARE(vistos[1].flags & ui::MB_TYPEMASK, ui::MB_OK);
    // Nothing was written, not even the switch that did change.
    QCOMPARE(bytes(configIni()), antes);
  }

  void aceptarWithoutChangesWritesNothing() {
    const QByteArray antes = bytes(configIni());
    TfrmCaptionPrecios dlg;
    const int r = muestra(dlg, [](TfrmCaptionPrecios& d) { QTest::mouseClick(d.btnAceptar, Qt::LeftButton); });
    QCOMPARE(r, ui::mrOk);
    // Equal bytes mean that not even the position or an identical value was rewritten.
    QCOMPARE(bytes(configIni()), antes);
  }

  void onlyWhatChangedIsWritten() {
    // A key spelled as a person would edit it: unchanged values keep their own text.
    ini().WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio3Active"), QStringLiteral("5"));
    TfrmCaptionPrecios dlg;
    const int r = muestra(dlg, [](TfrmCaptionPrecios& d) {
      // Blanks around a name are dropped on saving: "  Medio mayoreo " is stored as "Medio
      // mayoreo".
      d.txtPrecio2->setText(QStringLiteral("  Medio mayoreo "));
      d.chkPrecio4->setChecked(true);
      QTest::mouseClick(d.btnAceptar, Qt::LeftButton);
    });
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(lee(QStringLiteral("CaptionPrecio2")), QStringLiteral("Medio mayoreo"));
    QCOMPARE(lee(QStringLiteral("Precio4Active")), QStringLiteral("1"));
    QCOMPARE(lee(QStringLiteral("CaptionPrecio3")), QStringLiteral("Socios"));
    // A switch that is on is written as "1", as Precio4Active shows. The "5" still here proves
    // that this key was left alone and not saved again with the same meaning.
    QCOMPARE(lee(QStringLiteral("Precio3Active")), QStringLiteral("5"));
    // The window was not moved, so accepting adds no position.
    QCOMPARE(lee(QStringLiteral("Posx")), QStringLiteral("<no>"));
  }

  void blanksPassAndAreStoredEmpty() {
    TfrmCaptionPrecios dlg;
    const int r = muestra(dlg, [](TfrmCaptionPrecios& d) {
      // The empty-name check looks at the text as typed and the trimming comes later, so three
      // blanks pass and an empty value is stored.
      d.txtPrecio3->setText(QStringLiteral("   "));
      QTest::mouseClick(d.btnAceptar, Qt::LeftButton);
    });
    QCOMPARE(r, ui::mrOk);
    // The key must be there with an empty value; a removed key would bring the default name back.
    QVERIFY(ini().ValueExists(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio3")));
    QCOMPARE(lee(QStringLiteral("CaptionPrecio3")), QString());
  }

  void cancelWritesNoNameButKeepsAMovedPosition() {
    TfrmCaptionPrecios dlg;
    const int r = muestra(dlg, [](TfrmCaptionPrecios& d) {
      d.txtPrecio2->setText(QStringLiteral("OTRO"));
      // The position is kept apart from the names: Escape drops "OTRO" but the move to 180, 120 is
      // still saved.
      d.move(180, 120);
      QTest::keyClick(&d, Qt::Key_Escape);
    });
    QCOMPARE(r, ui::mrCancel);
    QCOMPARE(lee(QStringLiteral("CaptionPrecio2")), QStringLiteral("Mayoreo"));
    QCOMPARE(lee(QStringLiteral("Posx")), QStringLiteral("180"));
    QCOMPARE(lee(QStringLiteral("Posy")), QStringLiteral("120"));
  }

  // Every window reads a name back as it was typed: one in quotes keeps them; a character
  // config.ini cannot hold is refused with a message naming it, before anything is written,
  // instead of being stored as "?".
  void namesAreStoredAsTyped_data() {
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("mensaje");  // empty: accepted
    // Ini readers commonly strip a pair of quotes around a value, which would turn "VIP" in quotes
    // into the bare word.
    QTest::newRow("in double quotes") << "\"VIP\"" << "";
    QTest::newRow("in apostrophes") << "'SOCIOS'" << "";
    QTest::newRow("accented") << "Precio Público" << "";
    // The star has no place in the code page of the file, while the accented name above does.
    QTest::newRow("not in the code page") << "Mayoreo ★"
                                          << "El nombre del tipo de Precio 3 tiene caracteres que no se pueden guardar "
                                             "en la configuración: ★. Cámbielos o quítelos.";
  }
  void namesAreStoredAsTyped() {
    QFETCH(QString, nombre);
    QFETCH(QString, mensaje);
    const QByteArray antes = bytes(configIni());
    TfrmCaptionPrecios dlg;
    bool abierto = false;
    bool enfocado = false;
    const int r = muestra(dlg, [&](TfrmCaptionPrecios& d) {
      d.txtPrecio3->setText(nombre);
      // A second change, so that a refusal can be seen to hold back the whole save and not just
      // the name.
      d.chkPrecio4->setChecked(true);
      QTest::mouseClick(d.btnAceptar, Qt::LeftButton);
      abierto = d.isVisible();
      enfocado = d.txtPrecio3->hasFocus();
    });
    if (mensaje.isEmpty()) {
      QCOMPARE(r, ui::mrOk);
      QCOMPARE(DialogTester::records().size(), 1);
      QCOMPARE(lee(QStringLiteral("CaptionPrecio3")), nombre);
      // A new dialog, built but never shown, reads the name from the file as any later window
      // would.
      QCOMPARE(TfrmCaptionPrecios().txtPrecio3->text(), nombre);
      return;
    }
    QVERIFY(abierto);
    QVERIFY(enfocado);
    QCOMPARE(r, ui::mrCancel);
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(bytes(configIni()), antes);
  }

  // A config.ini that cannot be written: "Aceptar" says so and the dialog stays open with the
  // names typed, instead of an error escaping the button.
  void aConfigurationThatCannotBeWrittenKeepsTheDialogOpen() {
    TfrmCaptionPrecios dlg;
    bool abierto = false;
    const int r = muestra(dlg, [&](TfrmCaptionPrecios& d) {
      // The file is swapped only now because the dialog had to load its values from it first.
      QVERIFY(QFile::remove(configIni()));
      QVERIFY(QDir().mkpath(configIni()));  // a folder where the file was: no write gets through
      d.txtPrecio2->setText(QStringLiteral("OTRO"));
      QTest::mouseClick(d.btnAceptar, Qt::LeftButton);
      abierto = d.isVisible();
    });
    // rmdir removes only an empty folder, so this also shows that nothing was left inside. It runs
    // before the checks, so a failure there does not leave the folder behind.
    QVERIFY(QDir().rmdir(configIni()));
    QVERIFY(abierto);
    QCOMPARE(r, ui::mrCancel);
    QCOMPARE(DialogTester::records().size(), 2);
    // Record 0 is the dialog itself and record 1 its message, which names the full path of the
    // file.
    QCOMPARE(DialogTester::records().at(1).text,
             QStringLiteral("No se pudo escribir la configuración en %1: revise que el archivo y su carpeta permitan "
                            "escribir y vuelva a guardar.")
                 .arg(configIni()));
  }

  void enterAccepts() {
    TfrmCaptionPrecios dlg;
    const int r = muestra(dlg, [](TfrmCaptionPrecios& d) {
      d.txtPrecio4->setFocus();
      // setFocus does not select the text and the cursor stands at its end, so " X" is added to
      // "Costo" and not put in its place.
      QTest::keyClicks(d.txtPrecio4, QStringLiteral(" X"));
      QTest::keyClick(d.txtPrecio4, Qt::Key_Return);
    });
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(lee(QStringLiteral("CaptionPrecio4")), QStringLiteral("Costo X"));
  }
};

TOLVAR_TEST_MAIN(TestCaptionPrecios)
#include "tst_CaptionPrecios.moc"
