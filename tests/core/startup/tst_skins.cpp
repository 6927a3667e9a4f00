// The named skins: one style sheet for the whole program, chosen by [Config] SkinName.
#include "core/startup/Skins.h"

#include "platform/ini/IniFiles.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

// Covers the skin list, choosing by name, choosing from config.ini, and the parsing of the sheets.
// SetSkin changes the style sheet of qApp, which outlives a single test, so a case that depends on
// the starting skin has to set it first.
class tst_skins : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void nombres()
  {
    const QStringList lista = Skins::ListaSkins();
    QVERIFY(lista.contains(Skins::SkinPorOmision()));
    QCOMPARE(Skins::SkinPorOmision(), QStringLiteral("Office 2007 Blue"));
    // Default is left out because choosing it empties the application's style sheet, as
    // aplicaYRecuerda checks.
    for (const QString& nombre : lista)
      if (nombre != QLatin1String("Default"))
        QVERIFY2(!Skins::HojaEstilo(nombre).isEmpty(), qPrintable(nombre));
  }

  void aplicaYRecuerda()
  {
    // Case is ignored in the name passed, and SkinActual answers with the spelling used in the
    // list.
    QVERIFY(Skins::SetSkin(QStringLiteral("office 2007 black")));
    QCOMPARE(Skins::SkinActual(), QStringLiteral("Office 2007 Black"));
    QCOMPARE(qApp->styleSheet(), Skins::HojaEstilo(QStringLiteral("Office 2007 Black")));
    // An unknown name returns false and keeps the skin already applied.
    QVERIFY(!Skins::SetSkin(QStringLiteral("Windows XP")));
    QCOMPARE(Skins::SkinActual(), QStringLiteral("Office 2007 Black"));
    QVERIFY(Skins::SetSkin(QStringLiteral("Default")));
    QVERIFY(qApp->styleSheet().isEmpty());
  }

  void desdeLaConfiguracion_data()
  {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("esperado");
    // An empty valor makes the test delete the key, so this row checks the fallback to the default
    // skin.
    QTest::newRow("sin clave") << QString() << "Office 2007 Blue";
    QTest::newRow("plateado") << "Office 2007 Silver" << "Office 2007 Silver";
  }
  void desdeLaConfiguracion()
  {
    QFETCH(QString, valor);
    QFETCH(QString, esperado);
    testenv::ProgramFolder carpeta;
    ini::TIniFile ini(carpeta.file(QStringLiteral("config.ini")));
    // Neither row expects Aluminum, so an AplicaSkinConfig that changed nothing would fail both.
    Skins::SetSkin(QStringLiteral("Aluminum"));
    if (valor.isEmpty())
      ini.DeleteKey(QStringLiteral("Config"), QStringLiteral("SkinName"));
    else
      ini.WriteString(QStringLiteral("Config"), QStringLiteral("SkinName"), valor);
    Skins::AplicaSkinConfig();
    QCOMPARE(Skins::SkinActual(), esperado);
  }

  // Every sheet parses: Qt only says so with a warning when a widget is polished with it.
  void hojasValidas()
  {
    // Must come before the loop: only warnings issued after this call fail the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("[Cc]ould not parse")));
    for (const QString& nombre : Skins::ListaSkins()) {
      Skins::SetSkin(nombre);
      QWidget ventana;
      auto* capa = new QVBoxLayout(&ventana);
      auto* barra = new QMenuBar(&ventana);
      barra->addMenu(QStringLiteral("&Módulos"));
      capa->addWidget(barra);
      capa->addWidget(new QPushButton(QStringLiteral("Aceptar"), &ventana));
      capa->addWidget(new QTabBar(&ventana));
      ventana.show();
      QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    }
  }
};

TOLVAR_TEST_MAIN(tst_skins)
#include "tst_skins.moc"
