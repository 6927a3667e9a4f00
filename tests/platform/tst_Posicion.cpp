// Window positions read back from config.ini: a window goes to its stored place only when it
// shows there; a place left by a monitor that is gone, a larger resolution or a damaged file
// keeps the window's default placement.
#include "support/Programa.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Posicion.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <climits>

namespace {

QRect Disponible() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A dialog of a fixed size, as most of the program's dialogs are.
struct Dialogo : QDialog {
  Dialogo() { setFixedSize(300, 200); }
};

} // namespace

class TestPosicion : public QObject {
  Q_OBJECT

private slots:
  void marcoVisible_data() {
    QTest::addColumn<QList<QRect>>("pantallas");
    QTest::addColumn<QPoint>("lugar");
    QTest::addColumn<QSize>("tam");
    QTest::addColumn<bool>("visible");
    const QRect principal(0, 0, 1920, 1040);
    const QRect derecha(1920, 0, 1280, 984);
    const QRect izquierda(-1280, 0, 1280, 984);
    const QList<QRect> una{principal};
    const QList<QRect> dos{principal, derecha};
    const QList<QRect> conIzquierda{izquierda, principal};
    const QSize d(400, 300);
    QTest::newRow("en la pantalla") << una << QPoint(100, 100) << d << true;
    QTest::newRow("en el segundo monitor") << dos << QPoint(2200, 300) << d << true;
    QTest::newRow("segundo monitor ya no está") << una << QPoint(2200, 300) << d << false;
    QTest::newRow("monitor a la izquierda") << conIzquierda << QPoint(-1000, 100) << d << true;
    QTest::newRow("negativa sin monitor a la izquierda") << una << QPoint(-1000, 100) << d << false;
    QTest::newRow("resolución mayor que la de hoy") << una << QPoint(2500, 1300) << d << false;
    QTest::newRow("un poco fuera a la derecha") << una << QPoint(1700, 100) << d << true;
    QTest::newRow("casi toda fuera a la derecha") << una << QPoint(1800, 100) << d << false;
    QTest::newRow("casi toda fuera abajo") << una << QPoint(100, 900) << d << false;
    QTest::newRow("barra de título arriba de la pantalla") << una << QPoint(100, -40) << d << false;
    QTest::newRow("entre dos monitores") << dos << QPoint(1800, 100) << d << true;
    QTest::newRow("mayor que la pantalla") << una << QPoint(0, 0) << QSize(2500, 1400) << true;
    QTest::newRow("números enormes") << una << QPoint(INT_MAX - 10, INT_MAX - 10) << d << false;
    QTest::newRow("números enormes negativos") << una << QPoint(INT_MIN, INT_MIN) << d << false;
  }
  void marcoVisible() {
    QFETCH(QList<QRect>, pantallas);
    QFETCH(QPoint, lugar);
    QFETCH(QSize, tam);
    QFETCH(bool, visible);
    QCOMPARE(ui::MarcoVisible(lugar.x(), lugar.y(), tam, pantallas), visible);
  }

  // On the screen there is: a place on it is taken, a place off it keeps the dialog's default
  // (centred) placement, and the dialog opens on the screen where the keyboard can reach it.
  void mueveDialogo_data() {
    QTest::addColumn<QPoint>("lugar");
    QTest::addColumn<bool>("mueve");
    const QRect a = Disponible();
    QTest::newRow("en la pantalla") << a.topLeft() + QPoint(20, 30) << true;
    QTest::newRow("a la derecha de la pantalla") << QPoint(a.right() + 200, a.top() + 10) << false;
    QTest::newRow("negativa") << QPoint(a.left() - 1500, a.top() + 10) << false;
    QTest::newRow("debajo de la pantalla") << QPoint(a.left() + 10, a.bottom() + 300) << false;
    QTest::newRow("enorme") << QPoint(INT_MAX - 100, INT_MAX - 100) << false;
  }
  void mueveDialogo() {
    QFETCH(QPoint, lugar);
    QFETCH(bool, mueve);
    Dialogo d;
    QCOMPARE(ui::MueveAPosicionGuardada(&d, lugar), mueve);
    QRect marco;
    QTimer::singleShot(0, &d, [&] {
      marco = d.frameGeometry();
      d.reject();
    });
    d.exec();
    if (mueve) QCOMPARE(marco.topLeft(), lugar);
    QVERIFY2(Disponible().contains(marco), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(marco.x()).arg(marco.y()).arg(marco.width()).arg(marco.height())));
  }

  // A widget inside another window takes the place as given (coordinates of its parent).
  void hijaSeMueveTalCual() {
    QWidget padre;
    QWidget hija(&padre);
    QVERIFY(ui::MueveAPosicionGuardada(&hija, -5000, 7000));
    QCOMPARE(hija.pos(), QPoint(-5000, 7000));
  }

  // RestauraPosicion reads Posx / Posy and goes through the same check.
  void restauraPosicion_data() {
    QTest::addColumn<QString>("posx");
    QTest::addColumn<QString>("posy");
    QTest::addColumn<bool>("mueve");
    QTest::newRow("en la pantalla") << QString::number(Disponible().left() + 40) << QString::number(Disponible().top() + 50) << true;
    QTest::newRow("otro monitor") << "3000" << "200" << false;
    QTest::newRow("negativa") << "-1900" << "10" << false;
  }
  void restauraPosicion() {
    QFETCH(QString, posx);
    QFETCH(QString, posy);
    QFETCH(bool, mueve);
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("config.ini"));
    {
      ini::TIniFile f(archivo);
      f.WriteString(QStringLiteral("Ventana"), QStringLiteral("Posx"), posx);
      f.WriteString(QStringLiteral("Ventana"), QStringLiteral("Posy"), posy);
    }
    Dialogo d;
    const QPoint antes = d.pos();
    ui::RestauraPosicion(&d, ini::TIniFile(archivo), QStringLiteral("Ventana"));
    QCOMPARE(d.pos(), mueve ? QPoint(posx.toInt(), posy.toInt()) : antes);
    QCOMPARE(d.testAttribute(Qt::WA_Moved), mueve);
  }
};

TOLVAR_TEST_MAIN(TestPosicion)
#include "tst_Posicion.moc"
