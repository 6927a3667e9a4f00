// The comment prompt and the sales screen's "Comentarios" command: capitals, the length
// limit, Cancel, the remembered position, and what the focused ticket line keeps.
#include "support/PantallaVentas.h"
#include "support/TestEnv.h"

#include "fakes/Teclado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/dialogs/Comentario.h"
#include "sales/screen/Ventas.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

using Comentario::TfrmComentario;
using ui::DialogTester;

// Drives the prompt in two ways: directly, by running the dialog modally, and through the sales
// screen's action, which opens it on its own. Both run a modal loop that blocks the test, so the
// handler that types and clicks is queued before the dialog opens and runs while it is on screen.
// The data tables give the input and the expected text or stored value, and the checks after the
// loop read what remains. Each test gets its own demo folder, whose config.ini carries the window
// position between the test and the dialog.
class TestComentario : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  // Builds a new reader on each call, so the checks after a dialog has closed don't go through an
  // object made before it wrote.
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

  // The Delete does the clearing, not the typing: with an empty text nothing is typed, and the old
  // content would otherwise stay selected but present.
  static void reemplaza(QLineEdit* e, const QString& texto) {
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    fakes::Teclea(e, texto);
  }

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() {
    // A handler still queued here means that a dialog the test expected never opened.
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  void dialogo_data() {
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<int>("largo");         // SetMaxLength; 0: not called
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("boton");     // Aceptar, Cancelar, Enter, Escape
    QTest::addColumn<int>("resultado");
    QTest::addColumn<QString>("texto");     // the field's text afterwards
    QTest::newRow("minúsculas a mayúsculas") << "" << 0 << "sin cebolla" << "Aceptar" << int(QDialog::Accepted)
                                             << "SIN CEBOLLA";
    QTest::newRow("acentos y eñe") << "" << 0 << QString::fromUtf8("jalapeño y piña, más sal") << "Enter"
                                   << int(QDialog::Accepted) << QString::fromUtf8("JALAPEÑO Y PIÑA, MÁS SAL");
    // Eight letters typed against a limit of 5 leave the first five, in capitals: "abcdefgh" gives
    // "ABCDE".
    QTest::newRow("largo máximo") << "" << 5 << "abcdefgh" << "Aceptar" << int(QDialog::Accepted) << "ABCDE";
    QTest::newRow("texto inicial a la vista") << "PARA LLEVAR" << 0 << "<nada>" << "Aceptar"
                                              << int(QDialog::Accepted) << "PARA LLEVAR";
    // Cancel does not put the old text back in the field: it still holds "OTRO", so a caller must
    // go by the result and not by the text.
    QTest::newRow("cancelar") << "PARA LLEVAR" << 0 << "otro" << "Cancelar" << int(QDialog::Rejected) << "OTRO";
    QTest::newRow("escape") << "PARA LLEVAR" << 0 << "otro" << "Escape" << int(QDialog::Rejected) << "OTRO";
  }
  void dialogo() {
    QFETCH(QString, inicial);
    QFETCH(int, largo);
    QFETCH(QString, tecleado);
    QFETCH(QString, boton);
    QFETCH(int, resultado);
    QFETCH(QString, texto);
    TfrmComentario d;
    d.memComentario->setText(inicial);
    if (largo > 0) d.SetMaxLength(largo);
    DialogTester::queueModal([&](QDialog&) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Comentario"));
      // hasFocus() also needs the window to be active; focusWidget() accepts the box as the
      // dialog's focus when it is not.
      QVERIFY(d.memComentario->hasFocus() || d.focusWidget() == d.memComentario);
      QCOMPARE(d.memComentario->text(), inicial);
      // The marker keeps "type nothing" apart from typing an empty text, which would clear the
      // initial one.
      if (tecleado != QLatin1String("<nada>")) reemplaza(d.memComentario, tecleado);
      if (boton == QLatin1String("Aceptar")) testenv::clic(d.btnAceptar);
      else if (boton == QLatin1String("Cancelar")) testenv::clic(d.btnCancelar);
      else QTest::keyClick(d.memComentario, boton == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
    });
    QCOMPARE(ui::ExecModal(d), resultado);
    QCOMPARE(d.memComentario->text(), texto);
  }

  // [Comentarios] Posx/Posy: applied when both are there, written back only when they changed.
  void posicion_data() {
    QTest::addColumn<QString>("guardada");   // "x,y" as stored; empty: no keys
    QTest::addColumn<QString>("mueve");      // "x,y" to move to while open; empty: not moved
    QTest::addColumn<QString>("posx");
    QTest::addColumn<QString>("posy");
    // The leading zeros reveal a needless write: "0150" is read as 150, so saving the position
    // again would store "150" and "70" instead of the original text.
    QTest::newRow("sin cambio no se escribe") << "0150,070" << "" << "0150" << "070";
    QTest::newRow("movida se escribe") << "0150,070" << "310,220" << "310" << "220";
    QTest::newRow("sin posición guardada") << "" << "40,30" << "40" << "30";
  }
  void posicion() {
    QFETCH(QString, guardada);
    QFETCH(QString, mueve);
    QFETCH(QString, posx);
    QFETCH(QString, posy);
    const QString s = QStringLiteral("Comentarios");
    if (!guardada.isEmpty()) {
      ini().WriteString(s, QStringLiteral("Posx"), guardada.section(QLatin1Char(','), 0, 0));
      ini().WriteString(s, QStringLiteral("Posy"), guardada.section(QLatin1Char(','), 1, 1));
    }
    {
      // The inner scope destroys the dialog before config.ini is read below, so anything it saves
      // up to its destruction is already there.
      TfrmComentario d;
      DialogTester::queueModal([&](QDialog&) {
        // With no stored keys there is no known starting position to compare with.
        if (!guardada.isEmpty())
          QCOMPARE(d.pos(), QPoint(guardada.section(QLatin1Char(','), 0, 0).toInt(),
                                   guardada.section(QLatin1Char(','), 1, 1).toInt()));
        if (!mueve.isEmpty())
          d.move(mueve.section(QLatin1Char(','), 0, 0).toInt(), mueve.section(QLatin1Char(','), 1, 1).toInt());
        testenv::clic(d.btnAceptar);
      });
      ui::ExecModal(d);
    }
    QCOMPARE(ini().ReadString(s, QStringLiteral("Posx"), QString()), posx);
    QCOMPARE(ini().ReadString(s, QStringLiteral("Posy"), QString()), posy);
  }

  // The screen's command edits the focused line's comment: trimmed and in capitals on OK,
  // untouched on Cancel; without a focused line no prompt opens.
  void comando_data() {
    QTest::addColumn<bool>("enfocado");
    QTest::addColumn<QString>("tecleado");   // "<cancelar>": Cancelar
    QTest::addColumn<QString>("guardado");
    QTest::newRow("se guarda recortado") << true << "  sin hielo   " << "SIN HIELO";
    // An empty comment accepted with OK replaces "ANTERIOR"; it is not taken as a cancel.
    QTest::newRow("se puede borrar") << true << "" << "";
    QTest::newRow("cancelar lo deja") << true << "<cancelar>" << "ANTERIOR";
    QTest::newRow("sin renglón enfocado") << false << "" << "ANTERIOR";
  }
  void comando() {
    QFETCH(bool, enfocado);
    QFETCH(QString, tecleado);
    QFETCH(QString, guardado);
    auto frm = testenv::AbreVentas(false);
    auto* t = frm->VentasManager->Add(std::make_unique<VentasTypes::TVenta>());
    frm->CurrentTicket = t;
    VentasTypes::TArticuloItem* r = t->Add();
    r->Comentario = QStringLiteral("ANTERIOR");
    if (enfocado) t->FocusedItem = r;
    // Queued only when a prompt is expected; without a focused line the handler would stay pending
    // and fail the check in cleanup.
    if (enfocado) {
      DialogTester::queueModal([&](QDialog& d) {
        // The command creates the dialog itself, so the test reaches its widgets by object name;
        // renaming one breaks the look-up.
        auto* memComentario = d.findChild<QLineEdit*>(QStringLiteral("memComentario"));
        QVERIFY(memComentario);
        QCOMPARE(memComentario->text(), QStringLiteral("ANTERIOR"));
        QCOMPARE(memComentario->maxLength(), 1000);
        if (tecleado == QLatin1String("<cancelar>")) {
          // Something different is typed first, so that Cancel has a change to discard.
          reemplaza(memComentario, QStringLiteral("otro"));
          testenv::clic(d.findChild<QPushButton*>(QStringLiteral("btnCancelar")));
          return;
        }
        reemplaza(memComentario, tecleado);
        testenv::clic(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")));
      });
    }
    // Returns only after the queued handler has closed the prompt, so the comment can be checked
    // right away.
    frm->Comentarios1->trigger();
    QCOMPARE(r->Comentario, guardado);
    // Tells "no prompt opened" from "opened and changed nothing", since both leave "ANTERIOR" in
    // the line.
    QCOMPARE(DialogTester::records().size(), enfocado ? 1 : 0);
    frm->CurrentTicket = nullptr;
  }
};

TOLVAR_TEST_MAIN(TestComentario)
#include "tst_Comentario.moc"
