// The progress window long loops drive.
#include "core/dialogs/InvProgress.h"

#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

using InvProgress::TfrmInvProgress;

class tst_invprogress : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void textosIniciales()
  {
    TfrmInvProgress p;
    QCOMPARE(p.windowTitle(), QStringLiteral("Registros por proveedor"));
    QCOMPARE(p.lblCaption->text(), QStringLiteral("CARGANDO REGISTROS"));
    QCOMPARE(p.barAvance->text(), QStringLiteral("0%"));
    QVERIFY(p.windowFlags() & Qt::WindowStaysOnTopHint);
  }

  void pasos_data()
  {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("pasos");
    QTest::addColumn<int>("posicion");
    QTest::addColumn<QString>("texto");
    QTest::newRow("a la mitad") << 4 << 2 << 2 << "50%";
    QTest::newRow("completo") << 3 << 3 << 3 << "100%";
    QTest::newRow("más pasos que registros") << 3 << 7 << 3 << "100%";
    QTest::newRow("sin registros") << 0 << 2 << 0 << "";
  }
  void pasos()
  {
    QFETCH(int, total);
    QFETCH(int, pasos);
    QFETCH(int, posicion);
    QFETCH(QString, texto);
    TfrmInvProgress p;
    p.show();
    p.Init(total);
    for (int i = 0; i < pasos; ++i)
      p.Step();
    QCOMPARE(p.barAvance->value(), posicion);
    QCOMPARE(p.barAvance->maximum(), total);
    if (!texto.isEmpty())
      QCOMPARE(p.barAvance->text(), texto);
  }

  void initVuelveACero()
  {
    TfrmInvProgress p;
    p.Init(5);
    p.Step();
    p.Step();
    p.Init(10);
    QCOMPARE(p.barAvance->value(), 0);
    QCOMPARE(p.barAvance->maximum(), 10);
  }

  // Step lets the window repaint while the caller's loop runs: a posted event gets through.
  void pasoAtiendeMensajes()
  {
    TfrmInvProgress p;
    p.Init(2);
    bool atendido = false;
    QTimer::singleShot(0, &p, [&atendido] { atendido = true; });
    p.Step();
    QVERIFY(atendido);
  }

  // While the window shows, the long task it tells of owns the program: what is typed or
  // clicked on another window (a command, a tab's close, a sale) does not run in the middle
  // of it, and the window's own Esc (with Cancelar) still calls the work off.
  void otrasVentanasEsperanAlTrabajo()
  {
    QWidget principal;
    auto* texto = new QLineEdit(&principal);
    auto* boton = new QPushButton(QStringLiteral("Otra orden"), &principal);
    auto* capa = new QVBoxLayout(&principal);
    capa->addWidget(texto);
    capa->addWidget(boton);
    int ordenes = 0;
    connect(boton, &QPushButton::clicked, &principal, [&ordenes] { ++ordenes; });
    principal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&principal));
    texto->setFocus();
    {
      TfrmInvProgress p(&principal);
      p.PermiteCancelar();
      p.Init(3);
      p.show();
      QVERIFY(QTest::qWaitForWindowExposed(&p));
      QTest::keyClick(principal.windowHandle(), Qt::Key_A);
      QTest::mouseClick(principal.windowHandle(), Qt::LeftButton, {}, boton->geometry().center());
      p.Step();
      QCOMPARE(texto->text(), QString());
      QCOMPARE(ordenes, 0);
      QTest::keyClick(p.windowHandle(), Qt::Key_Escape);
      p.Step();
      QVERIFY(p.Cancelado());
    }
    // The task over, the other window takes its input again.
    QTest::keyClick(principal.windowHandle(), Qt::Key_A);
    QTest::mouseClick(principal.windowHandle(), Qt::LeftButton, {}, boton->geometry().center());
    QCOMPARE(texto->text(), QStringLiteral("a"));
    QCOMPARE(ordenes, 1);
  }

  void textos()
  {
    TfrmInvProgress p;
    p.UpdateCaption(QStringLiteral("PROCESANDO ARTÍCULOS"));
    p.UpdateTitle(QStringLiteral("Inventario físico"));
    QCOMPARE(p.lblCaption->text(), QStringLiteral("PROCESANDO ARTÍCULOS"));
    QCOMPARE(p.windowTitle(), QStringLiteral("Inventario físico"));
  }
};

TOLVAR_TEST_MAIN(tst_invprogress)
#include "tst_invprogress.moc"
