// The sales screen behind the main window's menu on the demo shop: "Ventas" (Ctrl+T) opens it
// as one tab after the pre-sale checks, with every stored ticket of the register and user
// reopened; the touch menu's button opens it too; the sales messages relayed by the main
// window reach it (card-commission and tax controls, logo).
#include "app/MainForm.h"
#include "app/MainTouch.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/Mensajes.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"
#include "support/PrincipalPrueba.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

using MainForm::TfrmMainForm;

namespace {

using Entorno = testenv::EntornoPrincipal;

Ventas::TfrmVentas* PantallaVentas(TfrmMainForm* f)
{
  for (int i = 0; i < f->TaskBar->GetFormCount(); ++i)
    if (auto* v = qobject_cast<Ventas::TfrmVentas*>(f->TaskBar->GetForms(i)))
      return v;
  return nullptr;
}

} // namespace

class tst_mainform_ventas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { ui::DialogTester::clear(); }
  void cleanup() { QCOMPARE(ui::DialogTester::pendingModals(), 0); }

  void abrePorMenu()
  {
    Entorno e;
    QVERIFY(e.conectada);
    TfrmMainForm* f = e.muestra();
    QVERIFY(f->mnuVentas->isEnabled());
    QCOMPARE(f->mnuVentas->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    f->mnuVentas->trigger();
    Ventas::TfrmVentas* v = PantallaVentas(f);
    QVERIFY(v);
    QCOMPARE(f->TaskBar->GetActiveForm(), static_cast<QWidget*>(v));
    QVERIFY(v->isVisible());
    QVERIFY(f->updatesEnabled());
    // The stored tickets were reopened: at least the one new ticket is there.
    QVERIFY(v->VentasManager->Count() >= 1);
    QVERIFY(v->CurrentTicket);

    // Once open, the command only brings it to the front.
    f->mnuVentas->trigger();
    QCOMPARE(f->TaskBar->GetFormCount(), 1);
    QVERIFY(ui::DialogTester::records().isEmpty());
  }

  void mensajesDeVentas()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    f->mnuVentas->trigger();
    Ventas::TfrmVentas* v = PantallaVentas(f);
    QVERIFY(v);

    rezConsts::bEnableComisionTarjeta = true;
    rezConsts::bMostrarCamposIva = true;
    Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_ACTIVACOMISIONTARJETA, 0);
    Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_ACTIVAIVA, 0);
    QTRY_VERIFY(v->mnuPagoTarjeta->isVisible());
    QTRY_VERIFY(v->txtIva->isVisible());

    rezConsts::bEnableComisionTarjeta = false;
    rezConsts::bMostrarCamposIva = false;
    Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_ACTIVACOMISIONTARJETA, 0);
    Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, Mensajes::WM_ACTIVAIVA, 0);
    QTRY_VERIFY(!v->mnuPagoTarjeta->isVisible());
    QTRY_VERIFY(!v->txtIva->isVisible());
    // The Ctrl+F12 item stays whatever the setting.
    QVERIFY(v->PagoconTarjeta1->isEnabled());

    // The cash-withdrawal sub-codes are accepted and change nothing.
    for (int sub : {Mensajes::WM_LOCKWINDOW, Mensajes::WM_UNLOCKWINDOW, Mensajes::WM_CANCELTIMERMESSAGE,
                    Mensajes::WM_EVENTRETIRO})
      Mensajes::PostMessageAplicacion(Mensajes::WM_MESSAGESVENTAS, sub, 0);
    QTest::qWait(50);
    QVERIFY(v->txtCodigo->isEnabled());
  }

  void botonDelMenuTactil()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    f->AbreMenuTouch();
    auto* touch = qobject_cast<MainTouch::TfrmMainTouch*>(f->TaskBar->GetActiveForm());
    QVERIFY(touch);
    QVERIFY(touch->btnModuloVentas->isEnabled());
    touch->btnModuloVentas->click();
    QVERIFY(PantallaVentas(f));
  }
};

TOLVAR_TEST_MAIN(tst_mainform_ventas)
#include "tst_mainform_ventas.moc"
