// The settings window behind the main window's menu on the demo shop: an open sales tab shows
// or hides its tax fields and card-commission controls as soon as "Aplicar" saves them, and
// after the window closes the cash-withdrawal watcher runs on the saved interval.
#include "app/MainForm.h"
#include "app/Programa.h"
#include "cash_reports/cut/RetirosCls.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"
#include "settings/config/Config.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

using MainForm::TfrmMainForm;

namespace {

// Walks the task bar's forms in index order and returns the first one that casts to the sales
// screen, or nullptr when none is open, so the caller checks the result before using it.
Ventas::TfrmVentas* PantallaVentas(TfrmMainForm* f)
{
  for (int i = 0; i < f->TaskBar->GetFormCount(); ++i)
    if (auto* v = qobject_cast<Ventas::TfrmVentas*>(f->TaskBar->GetForms(i)))
      return v;
  return nullptr;
}

} // namespace

class TstConfigPrincipal : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { ui::DialogTester::clear(); }
  void cleanup() { QCOMPARE(ui::DialogTester::pendingModals(), 0); }

  void aplicarLlegaALaVentaAbierta()
  {
    testenv::ProgramFolder carpeta;
    {
      // The inner block destroys this ini object before the settings are initialised and the main
      // window is built.
      ini::TIniFile ini(carpeta.file(QStringLiteral("config.ini")));
      for (const char* k : {"CopiasAjuste", "CopiasCotizacion", "CopiasFactura", "CopiasNota", "CopiasTicket",
                            "CopiasDevolucion", "CopiasNotaCredito", "CopiasPedido"})
        ini.WriteString(QStringLiteral("Reportes"), QLatin1String(k), QStringLiteral("1"));
    }
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    // The session user is set by hand, before the main window is constructed, because the test
    // goes through no login.
    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    rezConsts::sNombreUsuarioActual = QStringLiteral("ADMINISTRADOR");
    auto principal = std::make_unique<TfrmMainForm>();
    principal->resize(1366, 768);
    principal->show();
    ui::DialogTester::clear();
    principal->mnuVentas->trigger();
    Ventas::TfrmVentas* v = PantallaVentas(principal.get());
    QVERIFY(v);
    // Both controls start hidden and the interval starts at 5, so the later checks can pass only
    // if the dialog changed them.
    QVERIFY(!v->txtIva->isVisible());
    QVERIFY(!v->mnuPagoTarjeta->isVisible());
    QVERIFY(RetirosCls::RetiroControl);
    QCOMPARE(RetirosCls::RetiroControl->TimeRetiro(), 5);

    // A failed check inside the lambda returns from the lambda alone; this flag then stays false
    // and fails the test outside.
    bool vistoAntesDeCerrar = false;
    // Queued before the menu is triggered, since the handler has to act while the dialog is open.
    // The cast relies on the next modal being the settings window.
    ui::DialogTester::queueModal([&](QDialog& d) {
      auto& dlg = static_cast<Config::TfrmConfig&>(d);
      dlg.findChild<QCheckBox*>(QStringLiteral("chkMostrarCamposIva"))->setChecked(true);
      dlg.findChild<QCheckBox*>(QStringLiteral("chkEnableComisionTarjeta"))->setChecked(true);
      dlg.btnAplicar->click();
      // The sales tab follows while the settings window is still open.
      QTRY_VERIFY(v->txtIva->isVisible());
      QTRY_VERIFY(v->mnuPagoTarjeta->isVisible());
      vistoAntesDeCerrar = dlg.isVisible();
      // Set after "Aplicar", so 17 can be saved only by the "Aceptar" click.
      dlg.findChild<QSpinBox*>(QStringLiteral("txtTimeRetiro"))->setValue(17);
      dlg.btnAceptar->click();
    });
    principal->mnuConfig->trigger();
    QVERIFY(vistoAntesDeCerrar);
    QCOMPARE(RetirosCls::RetiroControl->TimeRetiro(), 17);

    // The window goes before Programa::Termina(), while the program folder, a local, outlives
    // both.
    principal.reset();
    Programa::Termina();
  }
};

TOLVAR_TEST_MAIN(TstConfigPrincipal)
#include "tst_ConfigPrincipal.moc"
