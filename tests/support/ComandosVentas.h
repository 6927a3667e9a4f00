#pragma once
// Helpers of the sales screen's command tests: the number prompt typed into, the supervisor
// at the authorization dialog, a cashier without privileges, the screen's command keys and
// the messages shown.
//
//   testenv::TecleaNumero("25.00", true);      // next number prompt: "25.00", update box ticked
//   testenv::Pulsa(*frm, Qt::Key_F3);          // the key, pressed in the code box
#include "core/users/Autoriza.h"
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/Ventas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace testenv {

inline QVariant Valor(const QString& sql, const QVariantMap& params = {})
{
  db::TSql s(dm::dmDatos->sqlBase, sql);
  for (auto it = params.begin(); it != params.end(); ++it)
    s.p(it.key(), it.value());
  return s.Escalar();
}

inline void Ejecuta(const QString& sql, const QVariantMap& params = {})
{
  db::TSql s(dm::dmDatos->sqlBase, sql);
  for (auto it = params.begin(); it != params.end(); ++it)
    s.p(it.key(), it.value());
  s.Ejecuta();
}

inline int ClaveDe(const QString& descripcion)
{
  return Valor(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :d"), {{QStringLiteral("d"), descripcion}})
      .toInt();
}

// The next number prompt gets texto typed over its value and "Aceptar" (optionally with the
// price-update box ticked); a null texto cancels it. mientras runs while the prompt is open:
// what another workstation does meanwhile.
inline void TecleaNumero(const QString& texto, bool marcaPrecio = false, QString* titulo = nullptr,
                         std::function<void()> mientras = {})
{
  ui::DialogTester::queueModal([=](QDialog& d) {
    auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
    if (titulo)
      *titulo = dlg.sTitulo;
    if (mientras)
      mientras();
    if (texto.isNull()) {
      dlg.reject();
      return;
    }
    dlg.txtCantidad->selectAll();
    QTest::keyClicks(dlg.txtCantidad, texto);
    if (marcaPrecio && dlg.chkUpdatePrecio)
      dlg.chkUpdatePrecio->setChecked(true);
    dlg.btnAceptar->click();
  });
}

// The supervisor (the demo's administrator) at the authorization dialog; with acepta false
// the dialog is closed unanswered.
inline void AutorizaSupervisor(bool acepta = true)
{
  ui::DialogTester::queueModal([acepta](QDialog& d) {
    auto& dlg = static_cast<Autoriza::TfrmAutoriza&>(d);
    if (!acepta) {
      dlg.reject();
      return;
    }
    fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("ADMIN"));
    fakes::Teclea(dlg.txtContra, QStringLiteral("quilt"));
    dlg.btnAceptar->click();
  });
}

// User 2, "CAJERA", who holds no privilege.
inline void AltaCajera()
{
  db::TSql(dm::dmDatos->sqlBase, QStringLiteral("INSERT INTO usuarios (clave, login, contra, nombre, TipoUsuario, estatus, "
                                                "descuento) VALUES (2, 'CAJERA', :contra, 'CAJERA', 2, 'A', 0)"))
      .p(QStringLiteral("contra"), rezFunc::CifraTexto(QStringLiteral("caja"), rezFunc::ObtieneLlaveUsuarios()))
      .Ejecuta();
}

// A command key pressed where the cashier's focus is: the code box.
inline void Pulsa(Ventas::TfrmVentas& frm, Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
  // A closed dialog leaves no active window behind on the offscreen platform; the screen's
  // keys need it active again, as it is for the cashier.
  frm.window()->activateWindow();
  (void)QTest::qWaitForWindowActive(frm.window(), 500);
  frm.CodigoFoco();
  QTest::keyClick(frm.txtCodigo, tecla, mods);
}

// "caption: text" of every box and prompt shown (not the modal windows).
inline QStringList Mensajes()
{
  QStringList r;
  for (const ui::DialogRecord& d : ui::DialogTester::records())
    if (d.kind != ui::DialogKind::Modal)
      r << d.caption + QStringLiteral(": ") + d.text;
  return r;
}

// The object names of the modal windows shown, in order.
inline QStringList Ventanas()
{
  QStringList r;
  for (const ui::DialogRecord& d : ui::DialogTester::records())
    if (d.kind == ui::DialogKind::Modal)
      r << d.objectName;
  return r;
}

} // namespace testenv
