// The price-level chooser on its own: captions and active levels from config.ini, the
// article's four prices, an unknown article, and the position it remembers.
#include "support/ComandosVentas.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "platform/ini/IniFiles.h"
#include "sales/screen/dialogs/CambiarMultiprecio.h"

#include <QTreeWidget>

using money::Currency;
using ui::DialogTester;

// Drives the price dialog through its own calls: FindPrecio takes an article key, Listar builds
// the rows, SetActivePrice picks one, and a queued key press then ends the modal run.
class TestCambiarMultiprecio : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Builds a new ini object on each call, from a path that needs folder_, so it is usable only
  // after init() has run.
  ini::TIniFile config() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

private slots:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  // Level 1 is always active and "Precio Publico"; the others follow [CaptionPrecios].
  void captionsYActivos()
  {
    config().WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio2"), QStringLiteral("Mayoreo"));
    config().WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), QStringLiteral("1"));
    // A caption is written for level 1 as well, to prove it is ignored: row 0 must still read
    // "Precio Publico", not "Otro".
    config().WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio1"), QStringLiteral("Otro"));
    config().WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio4"), QStringLiteral("Minimo"));
    const int atun = testenv::ClaveDe(QStringLiteral("ATUN EN AGUA MAR AZUL 140 G"));
    // Four different prices, so a value taken from the wrong level cannot pass.
    testenv::Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 19.5, precio2 = 18, precio3 = 17, precio4 = 16 "
                                    "WHERE clave = :c"),
                     {{QStringLiteral("c"), atun}});
    CambiarMultiprecio::TfrmCambiarMultiprecio dlg;
    dlg.FindPrecio(atun);
    dlg.Listar();
    QCOMPARE(dlg.lstPrecios->topLevelItemCount(), 4);
    QCOMPARE(dlg.lstPrecios->topLevelItem(0)->text(0), QStringLiteral("Precio Publico"));
    QCOMPARE(dlg.lstPrecios->topLevelItem(1)->text(0), QStringLiteral("Mayoreo"));
    QCOMPARE(dlg.lstPrecios->topLevelItem(3)->text(0), QStringLiteral("Minimo"));
    QCOMPARE(dlg.lstPrecios->topLevelItem(1)->text(1), QStringLiteral("18.00"));
    // Levels count from 0 here: 1 is the second row, "Mayoreo", whose precio2 of 18 is what
    // GetPrecio must return after Enter.
    dlg.SetActivePrice(1);
    // Queued before ExecModal, which blocks until the dialog closes.
    DialogTester::queueModal([](QDialog& d) {
      auto& t = static_cast<CambiarMultiprecio::TfrmCambiarMultiprecio&>(d);
      QTest::keyClick(t.lstPrecios, Qt::Key_Return);
    });
    QCOMPARE(ui::ExecModal(dlg), int(QDialog::Accepted));
    QCOMPARE(dlg.GetPrecio(), Currency(18));
    QCOMPARE(dlg.GetSelectedPrice(), 1);
  }

  // An article that does not exist: an empty list, Enter does nothing, Escape closes.
  void articuloInexistente()
  {
    CambiarMultiprecio::TfrmCambiarMultiprecio dlg;
    dlg.FindPrecio(999999);
    dlg.Listar();
    dlg.SetActivePrice(0);
    // Starts false, so the final check also fails if the queued function never runs.
    bool abierto = false;
    DialogTester::queueModal([&](QDialog& d) {
      auto& t = static_cast<CambiarMultiprecio::TfrmCambiarMultiprecio&>(d);
      QTest::keyClick(t.lstPrecios, Qt::Key_Return);
      // Read between the two keys: Enter must leave the dialog open, and Escape then closes it as
      // Rejected.
      abierto = t.isVisible();
      QTest::keyClick(t.lstPrecios, Qt::Key_Escape);
    });
    QCOMPARE(dlg.lstPrecios->topLevelItemCount(), 0);
    QCOMPARE(ui::ExecModal(dlg), int(QDialog::Rejected));
    QVERIFY(abierto);
    QVERIFY(testenv::Mensajes().isEmpty());
  }
};

TOLVAR_TEST_MAIN(TestCambiarMultiprecio)
#include "tst_CambiarMultiprecio.moc"
