#pragma once
// A guarded command whose leave is taken away while its next prompt is open: the supervisor
// (the demo's administrator, "ADMIN") authorizes at the authorization dialog, then `luego`
// runs, as another workstation's change made before the command's prompt is answered.
//
//   testenv::AutorizaYLuego([] { testenv::Ejecuta("DELETE FROM privilegios ..."); });
//   frm->btnEliminar->click();
//   QCOMPARE(ultimo.text, testenv::AutorizacionRetirada("A01", " El artículo no se eliminó."));
#include "core/users/Autoriza.h"
#include "fakes/Teclado.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace testenv {

inline void AutorizaYLuego(std::function<void()> luego)
{
  ui::DialogTester::queueModal([luego = std::move(luego)](QDialog& d) {
    QCOMPARE(d.objectName(), QStringLiteral("frmAutoriza"));
    auto& dlg = static_cast<Autoriza::TfrmAutoriza&>(d);
    fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("ADMIN"));
    fakes::Teclea(dlg.txtContra, QStringLiteral("quilt"));
    dlg.btnAceptar->click();
    QVERIFY(dlg.bAutorizacion);
    if (luego)
      luego();
  });
}

// The message of a command whose leave was taken away, followed by what became of its work.
inline QString AutorizacionRetirada(const QString& codigo, const QString& resto)
{
  return QString::fromUtf8(Autoriza::EAutorizacionRetirada(codigo).what()) + resto;
}

} // namespace testenv
