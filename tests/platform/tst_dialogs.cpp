// The dialog service in test mode: queued answers, defaults, the records
// tests read back, modal dialogs driven by handlers, calls from other threads.
#include "support/Programa.h"
#include "platform/ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace ui;

namespace {

// A small dialog like the program's own: a field, Aceptar/Cancelar, and a
// check on Aceptar that refuses an empty field.
class NameDialog : public QDialog {
public:
  NameDialog()
  {
    // Records and the left-open warning identify a dialog by this object name, so the tests
    // compare against it literally.
    setObjectName(QStringLiteral("frmNombre"));
    setWindowTitle(QStringLiteral("Nombre"));
    edtNombre = new QLineEdit(this);
    edtNombre->setObjectName(QStringLiteral("edtNombre"));
    btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtNombre);
    layout->addWidget(btnAceptar);
    layout->addWidget(btnCancelar);
    // done() is called only for a filled field. With an empty one the click handler opens a
    // message box and returns, leaving the dialog open for another try.
    connect(btnAceptar, &QPushButton::clicked, this, [this] {
      if (edtNombre->text().isEmpty())
        MessageDlg(QStringLiteral("Escriba el nombre"), mtWarning, {mbOK}, 0);
      else
        done(mrOk);
    });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { done(mrCancel); });
  }
  // The title changes only once the window is shown, so a record holding the new title proves that
  // the caption was read after showing. The counter lets tests check that one ExecModal call shows
  // the dialog exactly once.
  void showEvent(QShowEvent* e) override
  {
    QDialog::showEvent(e);
    shownTimes++;
    setWindowTitle(QStringLiteral("Nombre del cliente"));
  }

  QLineEdit* edtNombre;
  QPushButton* btnAceptar;
  QPushButton* btnCancelar;
  int shownTimes = 0;
};

} // namespace

// Tests usually queue replies, make the call as program code would, then compare both the return
// value and the DialogRecord left behind. The queues and the record list are shared static state,
// so init and cleanup empty them around every test.
class TstDialogs : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void initTestCase()
  {
    // MessageDlg with mtCustom and ShowMessage take their caption from this name, so it has to be
    // set before any test runs.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tolvar Punto de Venta"));
  }
  // Qt Test runs this before each test function and also before each data row, so a row starts
  // with empty queues and no records.
  void init()
  {
    DialogTester::setEnabled(true);
    DialogTester::clear();
  }
  void cleanup()
  {
    // Runs after a failed test too, so replies it left unused cannot reach the next one.
    DialogTester::clear();
    DialogTester::setEnabled(false);
  }

  void messageBoxDefaults_data()
  {
    // The column type must match both the streamed values and the QFETCH type exactly; Qt Test
    // does not convert between int and unsigned here.
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << (MB_OK | MB_ICONINFORMATION) << QStringList{"Aceptar"} << IDOK;
    QTest::newRow("OK Cancel") << MB_OKCANCEL << QStringList{"Aceptar", "Cancelar"} << IDOK;
    // MB_DEFBUTTON2 selects by position: the second of Aceptar, Cancelar is Cancelar, hence
    // IDCANCEL.
    QTest::newRow("OK Cancel, second") << (MB_OKCANCEL | MB_DEFBUTTON2) << QStringList{"Aceptar", "Cancelar"}
                                       << IDCANCEL;
    QTest::newRow("Yes No") << (MB_YESNO | MB_ICONQUESTION) << QStringList{"Sí", "No"} << IDYES;
    QTest::newRow("Yes No, second") << (MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) << QStringList{"Sí", "No"}
                                    << IDNO;
    QTest::newRow("Yes No Cancel, third") << (MB_YESNOCANCEL | MB_DEFBUTTON3)
                                          << QStringList{"Sí", "No", "Cancelar"} << IDCANCEL;
    // Yes/No has no third button, so the position is out of range and the first button, Sí, is the
    // default.
    QTest::newRow("third of two falls back to the first") << (MB_YESNO | MB_DEFBUTTON3)
                                                          << QStringList{"Sí", "No"} << IDYES;
    QTest::newRow("Retry Cancel") << (MB_RETRYCANCEL | MB_ICONERROR) << QStringList{"Reintentar", "Cancelar"}
                                  << IDRETRY;
    QTest::newRow("Abort Retry Ignore, second") << (MB_ABORTRETRYIGNORE | MB_DEFBUTTON2)
                                                << QStringList{"Anular", "Reintentar", "Ignorar"} << IDRETRY;
    QTest::newRow("modality flags ignored") << (MB_YESNO | MB_SYSTEMMODAL | MB_TOPMOST)
                                            << QStringList{"Sí", "No"} << IDYES;
  }

  void messageBoxDefaults()
  {
    QFETCH(unsigned, flags);
    QFETCH(QStringList, buttons);
    QFETCH(int, answer);
    // Nothing is queued, so the answer has to come from the default button that the flags select.
    QCOMPARE(MessageBox(QStringLiteral("¿Desea continuar?"), QStringLiteral("Ventas"), flags), answer);
    const DialogRecord r = DialogTester::last();
    QCOMPARE(r.kind, DialogKind::MessageBox);
    QCOMPARE(r.caption, QStringLiteral("Ventas"));
    QCOMPARE(r.text, QStringLiteral("¿Desea continuar?"));
    // The flags are recorded as passed, including the modality bits that have no effect on buttons
    // or answer.
    QCOMPARE(r.flags, flags);
    QCOMPARE(r.buttons, buttons);
    QCOMPARE(r.answer, answer);
    QVERIFY(r.usedDefault);
  }

  void messageDlgCaptionsAndDefaults_data()
  {
    // The message type and button set travel as plain int and unsigned, and the test function
    // rebuilds them with TMsgDlgType() and fromBits().
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("answer");
    QTest::newRow("warning") << int(mtWarning) << TMsgDlgButtons{mbOK}.bits() << "Advertencia"
                             << QStringList{"Aceptar"} << mrOk;
    QTest::newRow("error") << int(mtError) << TMsgDlgButtons{mbOK}.bits() << "Error" << QStringList{"Aceptar"}
                           << mrOk;
    QTest::newRow("information") << int(mtInformation) << TMsgDlgButtons{mbOK}.bits() << "Información"
                                 << QStringList{"Aceptar"} << mrOk;
    // The set is written No, Yes but the buttons come out Sí, No: display order is fixed and does
    // not follow the order in the braces.
    QTest::newRow("confirmation, button order")
        << int(mtConfirmation) << TMsgDlgButtons{mbNo, mbYes}.bits() << "Confirmación"
        << QStringList{"Sí", "No"} << mrYes;
    QTest::newRow("custom takes the application title")
        << int(mtCustom) << (mbOK | mbCancel).bits() << "Tolvar Punto de Venta"
        << QStringList{"Aceptar", "Cancelar"} << mrOk;
    // The default goes by rank, not position: Sí is displayed first, yet OK outranks it and the
    // answer is mrOk.
    QTest::newRow("OK is default before Yes") << int(mtConfirmation) << TMsgDlgButtons{mbYes, mbOK}.bits()
                                              << "Confirmación" << QStringList{"Sí", "Aceptar"} << mrOk;
    QTest::newRow("Retry is default without OK or Yes")
        << int(mtError) << mbAbortRetryIgnore.bits() << "Error"
        << QStringList{"Anular", "Reintentar", "Ignorar"} << mrRetry;
    // Without OK, Yes or Retry the first displayed button wins. Cancel and No are displayed as No,
    // Cancelar, so the answer is mrNo.
    QTest::newRow("else the first") << int(mtWarning) << TMsgDlgButtons{mbCancel, mbNo}.bits() << "Advertencia"
                                    << QStringList{"No", "Cancelar"} << mrNo;
    QTest::newRow("the to-all buttons")
        << int(mtConfirmation) << mbYesAllNoAllCancel.bits() << "Confirmación"
        << QStringList{"Sí", "No", "Cancelar", "No a todos", "Sí a todos"} << mrYes;
    QTest::newRow("All and Close") << int(mtInformation) << TMsgDlgButtons{mbClose, mbAll}.bits() << "Información"
                                   << QStringList{"Todos", "Cerrar"} << mrAll;
  }

  void messageDlgCaptionsAndDefaults()
  {
    QFETCH(int, type);
    QFETCH(unsigned, buttons);
    QFETCH(QString, caption);
    QFETCH(QStringList, texts);
    QFETCH(int, answer);
    // The 7 is an arbitrary help context, passed only to check that it reaches the record's
    // helpCtx.
    QCOMPARE(MessageDlg(QStringLiteral("Texto"), TMsgDlgType(type), TMsgDlgButtons::fromBits(buttons), 7), answer);
    const DialogRecord r = DialogTester::last();
    QCOMPARE(r.kind, DialogKind::MessageDlg);
    QCOMPARE(r.caption, caption);
    QCOMPARE(r.buttons, texts);
    QCOMPARE(r.dlgType, TMsgDlgType(type));
    QCOMPARE(r.helpCtx, 7);
    QCOMPARE(r.answer, answer);
  }

  void queuedAnswersGoToQuestionsInOrder()
  {
    // Only boxes with a choice consume answers. Dos takes IDNO, Cinco takes mrCancel and Seis
    // takes mrRetry, while the one-button boxes Uno, Tres and Cuatro leave the queue alone. Siete
    // finds it empty and falls back to its second button, Cancelar.
    DialogTester::queueAnswer(IDNO);
    DialogTester::queueAnswer(mrCancel);
    // The ID and mr constants share one queue: this mrRetry is expected back from MessageBox as
    // IDRETRY.
    DialogTester::queueAnswer(mrRetry);

    QCOMPARE(MessageBox(QStringLiteral("Uno"), QStringLiteral("C1"), MB_OK), IDOK);   // one button: takes nothing
    QCOMPARE(MessageBox(QStringLiteral("Dos"), QStringLiteral("C2"), MB_YESNO), IDNO);
    ShowMessage(QStringLiteral("Tres"));
    MessageDlg(QStringLiteral("Cuatro"), mtError, {mbOK}, 0);
    QCOMPARE(MessageDlg(QStringLiteral("Cinco"), mtConfirmation, mbYesNoCancel, 0), mrCancel);
    // Two of the three answers are used by now; only mrRetry remains.
    QCOMPARE(DialogTester::pendingAnswers(), 1);
    QCOMPARE(MessageBox(QStringLiteral("Seis"), QStringLiteral("C6"), MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);
    QCOMPARE(MessageBox(QStringLiteral("Siete"), QStringLiteral("C7"), MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);

    const QList<DialogRecord> rs = DialogTester::records();
    QStringList texts;
    for (const DialogRecord& r : rs)
      texts << r.text;
    QCOMPARE(texts, QStringList({"Uno", "Dos", "Tres", "Cuatro", "Cinco", "Seis", "Siete"}));
    QCOMPARE(rs[2].kind, DialogKind::ShowMessage);
    QCOMPARE(rs[2].caption, QStringLiteral("Tolvar Punto de Venta"));
    QCOMPARE(rs[2].buttons, QStringList{"Aceptar"});
    QCOMPARE(rs[2].answer, mrOk);
    // Index 1 is Dos, answered from the queue; index 6 is Siete, answered by its default.
    QVERIFY(!rs[1].usedDefault);
    QVERIFY(rs[6].usedDefault);
  }

  void answerThatIsNotAButtonFallsBackToDefault()
  {
    DialogTester::queueAnswer(IDYES);
    // The expected warning must be registered before the call that emits it, and the test fails if
    // it never appears. The 6 is the value of IDYES, which an OK/Cancel box does not offer.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("queued answer 6 .*¿Imprimir\\?")));
    QCOMPARE(MessageBox(QStringLiteral("¿Imprimir?"), QStringLiteral("Ventas"), MB_OKCANCEL | MB_DEFBUTTON2),
             IDCANCEL);
    QVERIFY(DialogTester::last().usedDefault);
    // The unusable answer is consumed all the same, so it cannot slip through to a later question.
    QCOMPARE(DialogTester::pendingAnswers(), 0);
  }

  void clearForgetsEverything()
  {
    DialogTester::queueAnswer(IDNO);
    DialogTester::queueInput(QStringLiteral("x"));
    DialogTester::queueModalResult(mrOk);
    ShowMessage(QStringLiteral("hola"));
    DialogTester::clear();
    QVERIFY(DialogTester::records().isEmpty());
    QCOMPARE(DialogTester::pendingAnswers() + DialogTester::pendingInputs() + DialogTester::pendingModals(), 0);
    // IDYES is the box's default. Had the IDNO queued above survived clear(), it would be returned
    // instead.
    QCOMPARE(MessageBox(QStringLiteral("q"), QStringLiteral("c"), MB_YESNO), IDYES);
  }

  void inputs_data()
  {
    QTest::addColumn<bool>("queue");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("value");
    QTest::newRow("accepted") << true << true << true << "12";
    QTest::newRow("accepted empty") << true << true << true << "";
    QTest::newRow("cancelled") << true << false << false << "5";
    // With an empty queue the query counts as cancelled, and the caller's variable keeps its
    // initial 5.
    QTest::newRow("nothing queued cancels") << false << false << false << "5";
  }

  void inputs()
  {
    QFETCH(bool, queue);
    QFETCH(bool, accept);
    QFETCH(bool, result);
    QFETCH(QString, value);
    // Value does double duty: it is the text to queue and also what the variable must hold
    // afterwards.
    if (queue)
      DialogTester::queueInput(value, accept);
    QString cantidad = QStringLiteral("5");
    QCOMPARE(InputQuery(QStringLiteral("Cantidad"), QStringLiteral("Escriba la cantidad"), cantidad, true), result);
    QCOMPARE(cantidad, value);
    const DialogRecord r = DialogTester::last();
    QCOMPARE(r.kind, DialogKind::InputQuery);
    QCOMPARE(r.caption, QStringLiteral("Cantidad"));
    QCOMPARE(r.text, QStringLiteral("Escriba la cantidad"));
    QCOMPARE(r.buttons, QStringList({"Aceptar", "Cancelar"}));
    QVERIFY(r.password);
    // The record keeps both sides: value is the text before the query, input the text after it. In
    // the accepted row these are 5 and 12.
    QCOMPARE(r.value, QStringLiteral("5"));
    QCOMPARE(r.input, value);
    QCOMPARE(r.answer, result ? 1 : 0);
  }

  void inputBox()
  {
    DialogTester::queueInput(QStringLiteral("Norte"));
    QCOMPARE(InputBox(QStringLiteral("Almacén"), QStringLiteral("Nombre"), QStringLiteral("General")),
             QStringLiteral("Norte"));
    // An explicit cancel and, in the call after it, an empty queue both make InputBox return the
    // default it was given, General.
    DialogTester::queueInputCancel();
    QCOMPARE(InputBox(QStringLiteral("Almacén"), QStringLiteral("Nombre"), QStringLiteral("General")),
             QStringLiteral("General"));
    QCOMPARE(InputBox(QStringLiteral("Almacén"), QStringLiteral("Nombre"), QStringLiteral("General")),
             QStringLiteral("General"));
    QCOMPARE(DialogTester::last().kind, DialogKind::InputBox);
    QVERIFY(!DialogTester::last().password);
  }

  void inputsAndAnswersQueueApart()
  {
    // The IDNO is queued first, yet InputQuery passes over it and takes the 3. IDNO is not the
    // default of the Yes/No box, so getting it below shows it was still waiting.
    DialogTester::queueAnswer(IDNO);
    DialogTester::queueInput(QStringLiteral("3"));
    QString v;
    QVERIFY(InputQuery(QStringLiteral("c"), QStringLiteral("p"), v));
    QCOMPARE(v, QStringLiteral("3"));
    QCOMPARE(MessageBox(QStringLiteral("q"), QStringLiteral("c"), MB_YESNO), IDNO);
  }

  // --- modal dialogs -------------------------------------------------------

  void modalDrivenLikeAPerson()
  {
    NameDialog dlg;
    bool wasVisible = false;
    // The handler runs inside ExecModal, while the dialog is on screen, so capturing a local by
    // reference is fine: it outlives the call.
    DialogTester::queueModal([&wasVisible](QDialog& d) {
      auto& n = static_cast<NameDialog&>(d);
      wasVisible = n.isVisible();
      // This click opens the nested warning box. It has a single button, so it returns at once
      // without a queued answer and the handler carries on.
      QTest::mouseClick(n.btnAceptar, Qt::LeftButton);   // empty: refused, dialog stays open
      QTest::keyClicks(n.edtNombre, QStringLiteral("Ana"));
      QTest::mouseClick(n.btnAceptar, Qt::LeftButton);
    });
    QCOMPARE(ExecModal(dlg), mrOk);
    QVERIFY(wasVisible);
    QCOMPARE(dlg.edtNombre->text(), QStringLiteral("Ana"));
    QCOMPARE(dlg.shownTimes, 1);

    const QList<DialogRecord> rs = DialogTester::records();
    QCOMPARE(rs.size(), 2);
    // The dialog comes first although it finishes last: its record is placed on opening, and its
    // answer is filled in once it closes.
    QCOMPARE(rs[0].kind, DialogKind::Modal);
    QCOMPARE(rs[0].objectName, QStringLiteral("frmNombre"));
    QCOMPARE(rs[0].caption, QStringLiteral("Nombre del cliente"));
    QCOMPARE(rs[0].answer, mrOk);
    QCOMPARE(rs[1].text, QStringLiteral("Escriba el nombre"));   // the nested box, after its window
    QCOMPARE(rs[1].caption, QStringLiteral("Advertencia"));
  }

  void modalResultHandler()
  {
    NameDialog dlg;
    // This kind of handler does not close the dialog itself; the number it returns becomes the
    // result. No button of NameDialog yields mrYes, so that value can only come from here.
    DialogTester::queueModalResult([](QDialog& d) {
      static_cast<NameDialog&>(d).edtNombre->setText(QStringLiteral("Luis"));
      return int(mrYes);
    });
    QCOMPARE(ExecModal(dlg), mrYes);
    QCOMPARE(dlg.edtNombre->text(), QStringLiteral("Luis"));
    QCOMPARE(dlg.shownTimes, 1);
    QCOMPARE(DialogTester::last().answer, mrYes);
    QVERIFY(!DialogTester::last().usedDefault);
  }

  void modalResultHandlerThatClosesKeepsItsOwnResult()
  {
    NameDialog dlg;
    // The click already ends the dialog with mrCancel, so the mrOk returned afterwards is ignored.
    DialogTester::queueModalResult([](QDialog& d) {
      QTest::mouseClick(static_cast<NameDialog&>(d).btnCancelar, Qt::LeftButton);
      return int(mrOk);
    });
    QCOMPARE(ExecModal(dlg), mrCancel);
  }

  void modalWithoutHandlerIsRejected()
  {
    NameDialog dlg;
    QCOMPARE(ExecModal(dlg), int(QDialog::Rejected));
    // Even with no handler queued the dialog is really shown once, so its showEvent code runs
    // before the rejection.
    QCOMPARE(dlg.shownTimes, 1);
    QVERIFY(DialogTester::last().usedDefault);
  }

  void modalLeftOpenIsRejectedWithWarning()
  {
    NameDialog dlg;
    // The handler edits the field but never calls done(), so ExecModal has to end the dialog
    // itself and warn, naming it by object name.
    DialogTester::queueModal([](QDialog& d) { static_cast<NameDialog&>(d).edtNombre->setText(QStringLiteral("x")); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("left the dialog \"frmNombre\" open")));
    QCOMPARE(ExecModal(dlg), int(QDialog::Rejected));
  }

  void nestedModalsTakeHandlersInOrder()
  {
    NameDialog outer;
    NameDialog inner;
    // Both dialogs are of the same class, so a different object name is needed to tell their
    // records apart.
    inner.setObjectName(QStringLiteral("frmInterno"));
    // Handlers are taken in the order windows open. The outer dialog uses this one, and the inner
    // ExecModal takes the mrCancel queued below; queued the other way round, the outer would get
    // mrCancel.
    DialogTester::queueModal([&inner](QDialog& d) {
      QCOMPARE(ExecModal(inner), mrCancel);   // the next handler answers the inner window
      d.done(mrOk);
    });
    DialogTester::queueModalResult(mrCancel);
    QCOMPARE(ExecModal(outer), mrOk);
    const QList<DialogRecord> rs = DialogTester::records();
    QCOMPARE(rs.size(), 2);
    QCOMPARE(rs[0].objectName, QStringLiteral("frmNombre"));
    QCOMPARE(rs[0].answer, mrOk);
    QCOMPARE(rs[1].objectName, QStringLiteral("frmInterno"));
    QCOMPARE(rs[1].answer, mrCancel);
  }

  // --- threads ---------------------------------------------------------------

  void boxFromAnotherThreadRunsOnTheMainThread()
  {
    DialogTester::queueAnswer(IDNO);
    DialogTester::queueInput(QStringLiteral("7"));
    // Starts at a value that is no button's ID, so an answer never written cannot pass for a real
    // one.
    std::atomic<int> answer{-1};
    std::atomic<bool> done{false};
    // A plain QString is enough, because the main thread reads it only after join().
    QString typed;
    std::thread worker([&] {
      answer = MessageBox(QStringLiteral("¿Reintentar la conexión?"), QStringLiteral("Red"), MB_YESNO);
      InputQuery(QStringLiteral("Caja"), QStringLiteral("Número"), typed);
      ShowMessage(QStringLiteral("listo"));
      done = true;
    });
    // The worker waits for the main thread: nothing happens until its loop runs.
    QThread::msleep(200);
    // msleep blocks the main thread without processing events, so the worker must still be stuck
    // in its first call.
    QVERIFY(!done.load());
    // qWaitFor keeps processing events, which lets the three calls run here. Joining before done
    // is set would deadlock: the main thread would wait for a worker that needs its event loop.
    QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    QCOMPARE(answer.load(), IDNO);
    QCOMPARE(typed, QStringLiteral("7"));
    // Calls made by the worker land in the same record list, in the order they were made.
    QCOMPARE(DialogTester::records().size(), 3);
    QCOMPARE(DialogTester::last().text, QStringLiteral("listo"));
  }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
TOLVAR_QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
