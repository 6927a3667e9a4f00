// The print question: its texts and buttons, the answers of each way of closing it, the
// caller's own question, and the place it reopens at.
#include "support/TestEnv.h"

#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/dialogs/DlgImpresion.h"

#include <QLabel>
#include <QPushButton>

using ui::DialogTester;

// Drives the print question over a program folder of its own: its texts, the result each way of
// closing it gives, and the window place it keeps in config.ini. QtTest calls init() before each
// test function and data row, so each one starts with a new folder and a cleared dialog tester.
// lee() and pon() read and write the dialog's section of that config.ini without going through the
// dialog. A handler has to be queued before ShowModal() or Pregunta(), because it runs while the
// dialog is open. What the dialog saved is read after the inner block has destroyed it.
class TestDlgImpresion : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }
  QString lee(const char* llave) const {
    // The default "<nada>" tells a key that is missing from one that is there with an empty text.
    return ini().ReadString(QStringLiteral("DlgImpresion"), QLatin1String(llave), QStringLiteral("<nada>"));
  }
  void pon(const char* llave, const QString& valor) {
    ini().WriteString(QStringLiteral("DlgImpresion"), QLatin1String(llave), valor);
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    DialogTester::clear();
  }
  void cleanup() {
    // A handler still queued here belongs to a dialog that never opened; the count is taken before
    // clear() resets the tester.
    QCOMPARE(DialogTester::pendingModals(), 0);
    DialogTester::clear();
    folder_.reset();
  }

  void textosYBotones() {
    DlgImpresion::TfrmImprimirDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Impresión"));
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("lblCaption"))->text(),
             QStringLiteral("Desea imprimir el Ticket de venta?"));
    auto* aceptar = dlg.findChild<QPushButton*>(QStringLiteral("btnAceptar"));
    auto* cancelar = dlg.findChild<QPushButton*>(QStringLiteral("btnCancelar"));
    QCOMPARE(aceptar->text(), QStringLiteral("Aceptar"));
    QCOMPARE(cancelar->text(), QStringLiteral("Cancelar"));
    QVERIFY(aceptar->isDefault());
    QVERIFY(!cancelar->isDefault());
    dlg.SetCaption(QStringLiteral("Desea imprimir la etiqueta de precio"));
    // Read through the public member, while the first check found the label by its object name:
    // both have to lead to the same label.
    QCOMPARE(dlg.lblCaption->text(), QStringLiteral("Desea imprimir la etiqueta de precio"));
  }

  // Every way of closing it and what the caller gets.
  void respuestas_data() {
    QTest::addColumn<int>("accion");   // 0 Aceptar, 1 Cancelar, 2 Escape, 3 Enter, 4 close box
    QTest::addColumn<int>("resultado");
    QTest::addColumn<bool>("acepta");
    QTest::newRow("Aceptar") << 0 << ui::mrYes << true;
    QTest::newRow("Cancelar") << 1 << ui::mrCancel << false;
    QTest::newRow("Escape") << 2 << ui::mrCancel << false;
    QTest::newRow("Enter takes the default button") << 3 << ui::mrYes << true;
    QTest::newRow("close box") << 4 << ui::mrCancel << false;
  }
  void respuestas() {
    QFETCH(int, accion);
    QFETCH(int, resultado);
    QFETCH(bool, acepta);
    QString pregunta;
    // Runs inside the open dialog: keeps the question shown, then closes the dialog the way the
    // row asks. It is queued twice, so the second run overwrites pregunta with the caller's text.
    const auto maneja = [&pregunta, accion](QDialog& d) {
      pregunta = d.findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
      switch (accion) {
      case 0: QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")), Qt::LeftButton); break;
      case 1: QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnCancelar")), Qt::LeftButton); break;
      case 2: QTest::keyClick(&d, Qt::Key_Escape); break;
      case 3: QTest::keyClick(&d, Qt::Key_Return); break;
      default: d.close(); break;
      }
      // The action itself must have closed the dialog; nothing after this line would.
      QVERIFY(!d.isVisible());
    };
    DialogTester::queueModal(maneja);
    {
      DlgImpresion::TfrmImprimirDlg dlg;
      QCOMPARE(dlg.ShowModal(), resultado);
    }
    QCOMPARE(pregunta, QStringLiteral("Desea imprimir el Ticket de venta?"));
    // The same through the caller's question.
    DialogTester::queueModal(maneja);
    QCOMPARE(DlgImpresion::Pregunta(nullptr, QStringLiteral("¿Imprimir la orden?")), acepta);
    QCOMPARE(pregunta, QStringLiteral("¿Imprimir la orden?"));
    // The caller replaces the question but not the window title.
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Impresión"));
    QCOMPARE(DialogTester::last().answer, resultado);
  }

  void recuerdaSuLugar() {
    pon("Posx", QStringLiteral("140"));
    pon("Posy", QStringLiteral("90"));
    {
      DlgImpresion::TfrmImprimirDlg dlg;
      QCOMPARE(dlg.pos(), QPoint(140, 90));
      // The move happens while the dialog is open, and the returned mrYes is what ShowModal()
      // hands back.
      DialogTester::queueModalResult([](QDialog& d) {
        d.move(200, 120);
        return ui::mrYes;
      });
      QCOMPARE(dlg.ShowModal(), ui::mrYes);
    }
    QCOMPARE(lee("Posx"), QStringLiteral("200"));
    QCOMPARE(lee("Posy"), QStringLiteral("120"));
    // And it opens there next time.
    DlgImpresion::TfrmImprimirDlg otra;
    QCOMPARE(otra.pos(), QPoint(200, 120));
  }

  // Only the coordinate that changed is written back; a dialog left in place writes nothing.
  void escribeSoloLoQueCambio_data() {
    QTest::addColumn<QPoint>("destino");
    QTest::addColumn<QString>("posx");
    QTest::addColumn<QString>("posy");
    // "otro" is planted in both keys while the dialog is open, so it marks a key the dialog left
    // alone. In "moved down" x stays at 140 and Posx keeps "otro", while y goes from 90 to 130 and
    // is written.
    QTest::newRow("left in place") << QPoint(140, 90) << "otro" << "otro";
    QTest::newRow("moved down") << QPoint(140, 130) << "otro" << "130";
    QTest::newRow("moved right") << QPoint(155, 90) << "155" << "otro";
  }
  void escribeSoloLoQueCambio() {
    QFETCH(QPoint, destino);
    QFETCH(QString, posx);
    QFETCH(QString, posy);
    pon("Posx", QStringLiteral("140"));
    pon("Posy", QStringLiteral("90"));
    {
      DlgImpresion::TfrmImprimirDlg dlg;
      // Someone else writes the keys while the dialog is open: what the dialog does not
      // change stays as they left it.
      pon("Posx", QStringLiteral("otro"));
      pon("Posy", QStringLiteral("otro"));
      DialogTester::queueModalResult([destino](QDialog& d) {
        d.move(destino);
        return ui::mrCancel;
      });
      dlg.ShowModal();
    }
    QCOMPARE(lee("Posx"), posx);
    QCOMPARE(lee("Posy"), posy);
  }

  // One key alone, or an empty one, does not move it.
  void posicionIncompleta_data() {
    QTest::addColumn<QString>("posx");
    QTest::addColumn<QString>("posy");
    QTest::newRow("only Posx") << "140" << "";
    QTest::newRow("only Posy") << "" << "90";
  }
  void posicionIncompleta() {
    QFETCH(QString, posx);
    QFETCH(QString, posy);
    QPoint inicial;
    {
      DlgImpresion::TfrmImprimirDlg sinLlaves;
      // The place taken with no keys stored; the incomplete positions below must open at this same
      // point.
      inicial = sinLlaves.pos();
    }
    if (!posx.isEmpty()) pon("Posx", posx);
    if (!posy.isEmpty()) pon("Posy", posy);
    DlgImpresion::TfrmImprimirDlg dlg;
    QCOMPARE(dlg.pos(), inicial);
    // Now Posx exists but is empty. In the row "only Posy" the file then holds an empty Posx and a
    // Posy of 90, and the dialog still opens at the default place.
    pon("Posx", QString());
    pon("Posy", posy);
    DlgImpresion::TfrmImprimirDlg vacio;
    QCOMPARE(vacio.pos(), inicial);
  }
};

TOLVAR_TEST_MAIN(TestDlgImpresion)
#include "tst_DlgImpresion.moc"
