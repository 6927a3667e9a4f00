// The touch menu: its buttons and headings, and that it follows the user's menu permissions.
#include "app/MainTouch.h"

#include "app/MainForm.h"
#include "app/Programa.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ui/Dialogs.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

using MainTouch::TfrmMainTouch;

// Checks the touch menu by itself, built without a parent, and inside a main window that opens it
// with AbreMenuTouch(). The tests with a main window prepare the program folder, constants,
// database and current user before building it, and call Programa::Termina() only after it is
// destroyed. Permissions are database rows written before that window exists, and button states
// are read once the menu is open. The price list button stands apart: it goes by whether its
// window is available, not by the user's permissions.
class tst_maintouch : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // A window that does not exist yet is not offered, whatever the permissions.
  void listaDePreciosSinVentana()
  {
    testenv::ProgramFolder carpeta;
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    rezConsts::iUsuarioActual = 1;
    {
      MainForm::TfrmMainForm principal;
      // Has to come before AbreMenuTouch(), because the buttons take their state when the menu
      // opens.
      principal.MarcaDisponible(principal.mnuListaPrecios, false);
      principal.show();
      principal.AbreMenuTouch();
      auto* touch = principal.BuscaModulo<TfrmMainTouch>();
      QVERIFY(touch);
      QVERIFY(!touch->btnListaPrecios->isEnabled());
    }
    Programa::Termina();
  }

  // Needs no database or main window, since captions, icon sizes and headings are there as soon as
  // the menu is built. "Ventas" and "Compras" each appear twice, so every caption is tied to its
  // button's pointer.
  void botones()
  {
    TfrmMainTouch touch(nullptr);
    QCOMPARE(touch.windowTitle(), QStringLiteral("Principal"));
    const QList<QPair<QToolButton*, QString>> esperados = {
        {touch.btnModuloVentas, "Ventas"},       {touch.btnModuloCompras, "Compras"},
        {touch.btnArticulos, "Artículos"},       {touch.btnConsultaVentas, "Ventas"},
        {touch.btnConsultaCompras, "Compras"},   {touch.btnCorte, "Corte"},
        {touch.btnListaPrecios, "Lista de Precios"}};
    for (const auto& [boton, texto] : esperados) {
      QCOMPARE(boton->text(), texto);
      QCOMPARE(boton->iconSize(), QSize(48, 48));
    }
    QStringList titulos;
    // Gathers labels at any depth, so the headings only have to be among them; their order and any
    // further labels don't matter.
    for (QLabel* l : touch.findChildren<QLabel*>())
      titulos << l->text();
    for (const char* t : {"Módulos", "Catálogos", "Consultas"})
      QVERIFY(titulos.contains(QString::fromUtf8(t)));
  }

  // Each button takes its menu item's state when the menu opens; "Lista de Precios" does not.
  void siguePermisos_data()
  {
    QTest::addColumn<int>("modulos");
    QTest::addColumn<int>("consultas");
    QTest::addColumn<QList<bool>>("habilitados");   // ventas, compras, corte, consulta ventas, consulta compras
    // 1 | 32 = 33 enables both module buttons but lacks the 4 that "Corte" needs, and 3 enables
    // both queries. The next row is the reverse: 4 leaves "Corte" alone and 0 takes both queries
    // away.
    QTest::newRow("sin corte") << (1 | 32) << 3 << QList<bool>({true, true, false, true, true});
    QTest::newRow("sólo corte") << 4 << 0 << QList<bool>({false, false, true, false, false});
  }
  void siguePermisos()
  {
    QFETCH(int, modulos);
    QFETCH(int, consultas);
    QFETCH(QList<bool>, habilitados);
    testenv::ProgramFolder carpeta;
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    dm::dmDatos->sqlBase.ExecuteDirect(
        QStringLiteral("INSERT INTO usuarios (clave, login, nombre, tipousuario, estatus) VALUES (60, 'CAJA', 'CAJA', 2, 'A')"));
    // The position in the list is the menu number written to permisos: modulos goes to menu 0 and
    // consultas to menu 3, while the others get a fixed 1. The "sin corte" row thus stores 33, 1,
    // 1, 3, 1, 1.
    const QList<int> mascaras = {modulos, 1, 1, consultas, 1, 1};
    for (int m = 0; m < mascaras.size(); ++m)
      dm::dmDatos->sqlBase.ExecuteDirect(
          QStringLiteral("INSERT INTO permisos (usuario, menu, opciones, permiso) VALUES (60, %1, 8, %2)")
              .arg(m)
              .arg(mascaras.at(m)));
    rezConsts::iUsuarioActual = 60;
    {
      auto principal = std::make_unique<MainForm::TfrmMainForm>();
      // As once their windows exist.
      for (QAction* a : {principal->mnuVentas, principal->mnuCompras, principal->mnuCorteCaja,
                         principal->mnuConsVentas, principal->mnuConsCompras, principal->mnuListaPrecios})
        principal->MarcaDisponible(a, true);
      principal->show();
      principal->AbreMenuTouch();
      auto* touch = principal->BuscaModulo<TfrmMainTouch>();
      QVERIFY(touch);
      // Same order as the habilitados column, because the two lists are compared position by
      // position.
      const QList<bool> vistos = {touch->btnModuloVentas->isEnabled(), touch->btnModuloCompras->isEnabled(),
                                  touch->btnCorte->isEnabled(), touch->btnConsultaVentas->isEnabled(),
                                  touch->btnConsultaCompras->isEnabled()};
      QCOMPARE(vistos, habilitados);
      // Not among this user's catalogue options, and still offered.
      QVERIFY(!principal->mnuListaPrecios->isEnabled());
      QVERIFY(touch->btnListaPrecios->isEnabled());
    }
    Programa::Termina();
  }

  // A user without permission rows: the price list opens from here for him, while a
  // module button run anyway (a stale state) is refused by the dispatch, with a word.
  void sinPermisosSoloListaDePrecios()
  {
    testenv::ProgramFolder carpeta;
    rezConsts::Inicializacion();
    QVERIFY(dm::ConectaBaseDatos());
    // Unlike user 60 in siguePermisos, this one gets no permisos rows, which is the case under
    // test.
    dm::dmDatos->sqlBase.ExecuteDirect(
        QStringLiteral("INSERT INTO usuarios (clave, login, nombre, tipousuario, estatus) VALUES (61, 'NUEVO', 'NUEVO', 2, 'A')"));
    rezConsts::iUsuarioActual = 61;
    {
      auto principal = std::make_unique<MainForm::TfrmMainForm>();
      principal->resize(1200, 800);
      principal->show();
      principal->AbreMenuTouch();
      auto* touch = principal->BuscaModulo<TfrmMainTouch>();
      QVERIFY(touch);
      QVERIFY(!touch->btnCorte->isEnabled());
      ui::DialogTester::clear();
      // click() does nothing on a disabled button, so it is enabled by hand to let the command
      // reach the permission check.
      touch->btnCorte->setEnabled(true);
      touch->btnCorte->click();
      QCOMPARE(ui::DialogTester::records().size(), 1);
      QCOMPARE(ui::DialogTester::last().caption, QStringLiteral("Permisos"));
      QCOMPARE(ui::DialogTester::last().text,
               QStringLiteral("No tiene permiso para usar la opción \"Corte de caja\". Pida al administrador que se la "
                              "asigne en Usuarios y permisos."));
      QCOMPARE(principal->TaskBar->GetFormCount(), 1);  // the touch menu alone
      QVERIFY(touch->btnListaPrecios->isEnabled());
      touch->btnListaPrecios->click();
      // The touch menu stays open beside the new price list tab, hence 2.
      QCOMPARE(principal->TaskBar->GetFormCount(), 2);
      QCOMPARE(principal->TaskBar->GetActiveForm()->objectName(), QStringLiteral("frmListaPrecios"));
      QCOMPARE(ui::DialogTester::pendingModals(), 0);
    }
    Programa::Termina();
  }
};

TOLVAR_TEST_MAIN(tst_maintouch)
#include "tst_maintouch.moc"
