// A second register set up from the program's own windows, as a shop owner does it: a
// program folder whose config.ini says Caja=2 starts on its own database; Sistema → "Base de
// datos" points it at the shop's database on a Firebird server (a private one, with a SYSDBA
// password of its own), Sistema → "Configuración" adds register 2 to the shop from its
// register list, and the sales screen then sells on the server as register 2. No database
// tool is used on the way.
#include "support/PantallaVentas.h"
#include "support/ServidorFirebird.h"
#include "support/TestEnv.h"
#include "support/VentasGuardadas.h"

#include "app/MainForm.h"
#include "app/Programa.h"
#include "core/data/BaseDato.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"
#include "settings/config/Config.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using MainForm::TfrmMainForm;
using ui::DialogTester;

namespace {

QString Valor(db::TZConnection& c, const QString& sql) { return testenv::scalar(c, sql); }

// Types a text key by key into a box (clears it first).
void Teclea(QLineEdit* e, const QString& texto)
{
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  for (const QChar c : texto)
    QTest::keyClick(e, c.toLatin1());
}

QStringList Avisos()
{
  QStringList r;
  for (const ui::DialogRecord& d : DialogTester::records())
    if (d.kind != ui::DialogKind::Modal)
      r << d.caption + QStringLiteral(": ") + d.text;
  return r;
}

} // namespace

class tst_cajaNueva : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void segundaCajaDesdeLasVentanas()
  {
    testenv::ServidorFirebird servidor(QStringLiteral("clave-caja-nueva"));
    QString error;
    QVERIFY2(servidor.Inicia(&error), qPrintable(error));
    testenv::ProgramFolder carpeta(QStringLiteral("demo"));
    QVERIFY(servidor.PonBase(carpeta.ventas()));
    // The register's number, as the shop's instructions say; its own database is local.
    ini::TIniFile(carpeta.file(QStringLiteral("config.ini")))
        .WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("2"));
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    QVERIFY(dm::dmDatos->sqlBase.HostName.isEmpty());

    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
    auto principal = std::make_unique<TfrmMainForm>();
    principal->resize(1366, 768);
    principal->show();
    DialogTester::clear();

    // Sistema → "Base de datos": the server, its account and the database on it.
    QVERIFY(principal->mnuBaseDatos->isEnabled());
    QVERIFY(principal->mnuSistema->actions().contains(principal->mnuBaseDatos));
    const QString servidorTexto = QStringLiteral("127.0.0.1/%1").arg(servidor.Puerto());
    DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<BaseDato::TfrmBaseDatos&>(d);
      QCOMPARE(dlg.TipoBase(), QStringLiteral("BaseDato"));
      dlg.rbRemoto->setFocus();
      QTest::keyClick(dlg.rbRemoto, Qt::Key_Space);
      QVERIFY(dlg.rbRemoto->isChecked());
      Teclea(dlg.edtServidor, servidorTexto);
      Teclea(dlg.edtUsuario, QStringLiteral("SYSDBA"));
      Teclea(dlg.edtContra, servidor.Clave());
      Teclea(dlg.edtBase, servidor.Base());
      QTest::keyClick(dlg.edtBase, Qt::Key_Return);
    });
    principal->mnuBaseDatos->trigger();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(Avisos(), QStringList());
    QCOMPARE(dm::dmDatos->sqlBase.HostName, QStringLiteral("127.0.0.1"));
    QCOMPARE(Valor(dm::dmDatos->sqlBase, QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")),
             QFileInfo(servidor.Base()).canonicalFilePath());
    QCOMPARE(Valor(dm::dmDatos->sqlBase, QStringLiteral("SELECT COUNT(*) FROM cajas WHERE numero = 2")), QStringLiteral("0"));

    // Sistema → "Configuración": the register list keeps register 2 and "Aceptar" adds it.
    DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<Config::TfrmConfig&>(d);
      QCOMPARE(dlg.cmbCaja->currentText(), QStringLiteral("2"));
      QTest::keyClick(&dlg, Qt::Key_Return);
      QVERIFY(!dlg.isVisible());
    });
    principal->mnuConfig->trigger();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(Avisos(), QStringList());
    QCOMPARE(Valor(dm::dmDatos->sqlBase, QStringLiteral("SELECT COUNT(*) FROM cajas WHERE numero = 2")), QStringLiteral("1"));
    QCOMPARE(ini::TIniFile(carpeta.file(QStringLiteral("config.ini")))
                 .ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()),
             QStringLiteral("2"));

    // The sales screen opens without complaint and sells on the server as register 2.
    principal->mnuVentas->trigger();
    QCOMPARE(Avisos(), QStringList());
    Ventas::TfrmVentas* v = nullptr;
    for (int i = 0; i < principal->TaskBar->GetFormCount(); ++i)
      if (auto* w = qobject_cast<Ventas::TfrmVentas*>(principal->TaskBar->GetForms(i)))
        v = w;
    QVERIFY(v);
    const QString codigo = Valor(dm::dmDatos->sqlBase,
                                 QStringLiteral("SELECT FIRST 1 c.codigo FROM codigos c JOIN articulos a ON a.clave = c.articulo "
                                                "WHERE c.tipo = 'P' AND a.estatus = 'A' AND a.tipo = 0 ORDER BY c.codigo"));
    QVERIFY(!codigo.isEmpty());
    const testenv::VentaHecha hecha = testenv::Vende(*v, {QStringLiteral("2*") + codigo});
    QVERIFY2(hecha.venta > 0, qPrintable(Avisos().join(QLatin1Char('|'))));
    QCOMPARE(Valor(dm::dmDatos->sqlBase, QStringLiteral("SELECT caja FROM ventas WHERE clave = %1").arg(hecha.venta)),
             QStringLiteral("2"));

    principal.reset();
    Programa::Termina();
  }
};

TOLVAR_TEST_MAIN(tst_cajaNueva)
#include "tst_cajaNueva.moc"
