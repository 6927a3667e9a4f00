// The catalogue menu of the main window on the demo shop: each command opens its real
// window (one tab per window class, or a modal dialog), only under the user's permissions;
// the "insert article" message reaches the articles tab; closing the articles tab drops an
// unsaved edit without asking; and the start-up creates the SAT catalogue module that the
// article window's SAT pickers use.
#include "app/MainForm.h"

#include "catalogue/articles/Articulos.h"
#include "catalogue/lists/Departamentos.h"
#include "catalogue/lists/Equivalencias.h"
#include "catalogue/lists/Impuestos.h"
#include "catalogue/lists/ListaPrecios.h"
#include "catalogue/sat/Datos.h"
#include "catalogue/sat/Busqueda.h"
#include "core/users/Acceso.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/Mensajes.h"
#include "app/Programa.h"
#include "core/dm.h"
#include "core/startup/frmSplashLite.h"
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"
#include "platform/ui/Dialogs.h"
#include "support/PrincipalPrueba.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

using MainForm::TfrmMainForm;

namespace {

// Another work window, to stand in front of the catalogue tab.
class TfrmOtra : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmOtra(QWidget* parent = nullptr) : QWidget(parent) { setWindowTitle(QStringLiteral("Otra")); }
};

// A demo program folder with its database open as the program entry leaves it.
// The menu tests' main window, at the size these windows were laid out for.
class Entorno : public testenv::EntornoPrincipal {
public:
  TfrmMainForm* muestra(int usuario = 1) { return EntornoPrincipal::muestra(usuario, QSize(1200, 800)); }
};

QAction* Comando(TfrmMainForm* f, const QString& nombre) { return f->mnuCatalogos->findChild<QAction*>(nombre); }

QList<QWidget*> Pestanas(TfrmMainForm* f)
{
  QList<QWidget*> r;
  for (int i = 0; i < f->TaskBar->GetFormCount(); ++i)
    r << f->TaskBar->GetForms(i);
  return r;
}

// Rows the first action of a tab window listed: its opening search ran.
int FilasBuscadas(QWidget* ventana)
{
  if (auto* a = qobject_cast<Articulos::TfrmArticulos*>(ventana))
    return a->Articulos().Count();
  if (auto* e = qobject_cast<Equivalencias::TfrmEquivalencias*>(ventana))
    return int(e->Articulos().size());
  if (auto* l = qobject_cast<ListaPrecios::TfrmListaPrecios*>(ventana))
    return l->Modelo()->rowCount();
  return -1;
}

} // namespace

class tst_mainform_catalogo : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void init() { ui::DialogTester::clear(); }
  void cleanup() { QCOMPARE(ui::DialogTester::pendingModals(), 0); }

  // A tab command opens its window once, runs its first search, and the second choice only
  // brings the tab back to the front.
  void pestanas_data()
  {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("activos");
    QTest::newRow("artículos") << "mnuArticulos" << "Articulos::TfrmArticulos"
                               << "SELECT COUNT(*) FROM articulos WHERE estatus = 'A' AND tipo <> 4";
    QTest::newRow("equivalencias") << "mnuEquivalencias" << "Equivalencias::TfrmEquivalencias"
                                   << "SELECT COUNT(*) FROM articulos a JOIN almacen_existencia ae ON "
                                      "ae.cveArticulo = a.clave JOIN codigos o ON o.articulo = a.clave "
                                      "WHERE a.estatus = 'A' AND a.tipo <> 4 AND o.tipo = 'P' AND ae.cveAlmacen = "
                                      "(SELECT clave FROM almacenes WHERE nombre = 'TIENDA')";
    QTest::newRow("lista de precios") << "mnuListaPrecios" << "ListaPrecios::TfrmListaPrecios" << "";
  }
  void pestanas()
  {
    QFETCH(QString, comando);
    QFETCH(QString, clase);
    QFETCH(QString, activos);
    Entorno e;
    TfrmMainForm* f = e.muestra();
    QAction* accion = Comando(f, comando);
    QVERIFY(accion);
    QVERIFY(accion->isVisible());
    QVERIFY(accion->isEnabled());

    accion->trigger();
    QCOMPARE(Pestanas(f).size(), 1);
    QWidget* ventana = f->TaskBar->GetActiveForm();
    QVERIFY(ventana);
    QCOMPARE(QString::fromLatin1(ventana->metaObject()->className()), clase);
    QVERIFY(ventana->isVisible());
    QVERIFY(f->imgLogo->isHidden());
    QVERIFY(f->updatesEnabled());
    const int filas = FilasBuscadas(ventana);
    QVERIFY2(filas > 0, qPrintable(QString::number(filas)));
    if (!activos.isEmpty())
      QCOMPARE(QString::number(filas), e.valor(activos));

    // Another tab in front, then the same command again: no second window.
    f->AbreModulo<TfrmOtra>(false, false);
    QCOMPARE(Pestanas(f).size(), 2);
    accion->trigger();
    QCOMPARE(Pestanas(f).size(), 2);
    QCOMPARE(f->TaskBar->GetActiveForm(), ventana);
    QVERIFY(ui::DialogTester::records().isEmpty());
  }

  // A dialog command shows its window modally over the main window and opens no tab.
  void dialogos_data()
  {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("clase");
    QTest::addColumn<QString>("tabla");
    QTest::newRow("departamentos") << "mnuDeptos" << "Departamentos::TfrmDepartamentos" << "departamentos";
    QTest::newRow("impuestos") << "mnuImpuestos" << "Impuestos::TfrmImpuestos" << "impuestos";
  }
  void dialogos()
  {
    QFETCH(QString, comando);
    QFETCH(QString, clase);
    QFETCH(QString, tabla);
    Entorno e;
    TfrmMainForm* f = e.muestra();
    QAction* accion = Comando(f, comando);
    QVERIFY(accion && accion->isEnabled());
    QString vista;
    QWidget* duenio = nullptr;
    bool modal = false;
    int filas = -1;
    ui::DialogTester::queueModal([&](QDialog& d) {
      vista = QString::fromLatin1(d.metaObject()->className());
      duenio = d.parentWidget();
      modal = d.isModal();
      if (auto* deptos = qobject_cast<Departamentos::TfrmDepartamentos*>(&d))
        filas = deptos->findChild<QTreeView*>()->model()->rowCount();
      else if (auto* impuestos = qobject_cast<Impuestos::TfrmImpuestos*>(&d))
        filas = impuestos->Lista().Count();
      d.reject();
    });
    accion->trigger();
    QCOMPARE(vista, clase);
    QCOMPARE(duenio, f);
    QVERIFY(modal);
    QCOMPARE(QString::number(filas), e.valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla));
    QCOMPARE(f->TaskBar->GetFormCount(), 0);
  }

  // The commands stay under the user's permissions: a Catálogos mask of 5 gives "&Artículos"
  // and "&Departamentos" only; the others can be neither seen nor chosen; with every menu
  // enabled the report editor is there too.
  void bajoPermisos()
  {
    Entorno e;
    e.sql(QStringLiteral("INSERT INTO usuarios (clave, login, nombre, tipousuario, estatus) VALUES (60, 'U60', "
                         "'USUARIO 60', 2, 'A')"));
    const QList<int> mascaras = {0xFFFF, 5, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    for (int menu = 0; menu < mascaras.size(); ++menu)
      e.sql(QStringLiteral("INSERT INTO permisos (usuario, menu, opciones, permiso) VALUES (60, %1, 8, %2)")
                .arg(menu)
                .arg(mascaras.at(menu)));
    TfrmMainForm* f = e.muestra(60);
    QVERIFY(f->mnuArticulos->isVisible() && f->mnuArticulos->isEnabled());
    QVERIFY(f->mnuDeptos->isVisible() && f->mnuDeptos->isEnabled());
    for (QAction* a : {f->mnuCodigos, f->mnuEquivalencias, f->mnuImpuestos, f->mnuListaPrecios})
      QVERIFY2(!a->isVisible() && !a->isEnabled(), qPrintable(a->objectName()));
    f->mnuListaPrecios->trigger();
    f->mnuImpuestos->trigger();
    QCOMPARE(f->TaskBar->GetFormCount(), 0);
    QVERIFY(ui::DialogTester::records().isEmpty());

    f->HabilitaMenus(true);
    QVERIFY(f->mnuCodigos->isVisible());
    QVERIFY(f->mnuCodigos->isEnabled());
    QVERIFY(f->mnuImpuestos->isEnabled());
  }

  // "Agregar Nuevo..." of the articles tab posts the insert message; the main window routes
  // it to the articles tab even when another tab is in front and the articles tab is second.
  void insertaArticuloPorMensaje()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    f->mnuListaPrecios->trigger();
    f->mnuArticulos->trigger();
    auto* articulos = qobject_cast<Articulos::TfrmArticulos*>(f->TaskBar->GetActiveForm());
    QVERIFY(articulos);
    QCOMPARE(f->TaskBar->GetFormIndex(articulos), 1);
    QCOMPARE(articulos->pgeArticulos->currentWidget(), articulos->tabBusqueda);

    Mensajes::PostMessageAplicacion(Mensajes::WM_INSERTAARTICULO);
    f->TaskBar->SetActiveFormIndex(0);
    QCoreApplication::processEvents();
    QVERIFY(articulos->SystemStates().contains(Articulos::tmInsert));
    QCOMPARE(articulos->pgeArticulos->currentWidget(), articulos->tabDatos);
    QCOMPARE(articulos->cmbEstatus->currentText(), QStringLiteral("ACTIVO"));
    articulos->btnCancelar->click();
    QVERIFY(articulos->SystemStates().isEmpty());

    f->TaskBar->SetActiveForm(articulos);
    articulos->mnuAddNewProduct->trigger();
    QVERIFY(!articulos->SystemStates().contains(Articulos::tmInsert));  // posted, not yet run
    QCoreApplication::processEvents();
    QVERIFY(articulos->SystemStates().contains(Articulos::tmInsert));
    QCOMPARE(Pestanas(f).size(), 2);
  }

  // With no articles tab the message has nothing to act on: no window opens.
  void insertaArticuloSinPestana()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    Mensajes::PostMessageAplicacion(Mensajes::WM_INSERTAARTICULO);
    QCoreApplication::processEvents();
    QCOMPARE(f->TaskBar->GetFormCount(), 0);
    QVERIFY(ui::DialogTester::records().isEmpty());
  }

  // "Agregar Nuevo..." (Ctrl+N) in an article window opened over the main window (the sales
  // screen's unknown code) belongs to that window, which is typing an article: the articles
  // tab behind it is left as it was.
  void agregarNuevoEnVentanaModal()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    f->mnuArticulos->trigger();
    auto* articulos = qobject_cast<Articulos::TfrmArticulos*>(f->TaskBar->GetActiveForm());
    QVERIFY(articulos);
    QVERIFY(articulos->SystemStates().isEmpty());
    ui::DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<Articulos::TfrmArticulos&>(d);
      QVERIFY(dlg.SystemStates().contains(Articulos::tmInsert));
      dlg.mnuAddNewProduct->trigger();
      QCoreApplication::processEvents();
      QCOMPARE(dlg.txtCodigo->text(), QStringLiteral("1234"));
      dlg.btnCancelar->click();
    });
    QVERIFY(!Articulos::TfrmArticulos::AbreParaCodigo(f, QStringLiteral("1234")));
    QCoreApplication::processEvents();
    QVERIFY(articulos->SystemStates().isEmpty());
    QCOMPARE(articulos->pgeArticulos->currentWidget(), articulos->tabBusqueda);
  }

  // "Cerrar ventana" on an articles tab half-way through a new article cancels it and
  // closes the tab without a question; nothing is saved.
  void cerrarArticulosEnAlta()
  {
    Entorno e;
    TfrmMainForm* f = e.muestra();
    f->mnuArticulos->trigger();
    QPointer<Articulos::TfrmArticulos> articulos =
        qobject_cast<Articulos::TfrmArticulos*>(f->TaskBar->GetActiveForm());
    QVERIFY(articulos);
    articulos->btnInsertar->click();
    articulos->txtCodigo->setText(QStringLiteral("7509990000400"));
    articulos->txtDescripLarga->setText(QStringLiteral("SIN GUARDAR"));
    f->mnuCerrarVentana->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!articulos);
    QCOMPARE(f->TaskBar->GetFormCount(), 0);
    QVERIFY(f->imgLogo->isVisible());
    QVERIFY(ui::DialogTester::records().isEmpty());
    QCOMPARE(e.valor(QStringLiteral("SELECT COUNT(*) FROM codigos WHERE codigo = '7509990000400'")),
             QStringLiteral("0"));
  }

  // The start-up creates the SAT catalogue module, left disconnected; the SAT key picker of
  // an article opened from the menu connects it; the shutdown frees it.
  void arranqueConCatalogoSat()
  {
    testenv::ProgramFolder carpeta;
    rezConsts::Inicializacion();
    ui::DialogTester::queueModal([](QDialog& d) {
      auto& aviso = static_cast<frmSplashLite::TFormSplashLite&>(d);
      for (int i = 0; i < 5; ++i)
        aviso.Timer1Timer();
      QTest::mouseClick(aviso.btnAceptar, Qt::LeftButton);
    });
    ui::DialogTester::queueModal([](QDialog& d) {
      auto& acceso = static_cast<Acceso::TfrmAcceso&>(d);
      acceso.cmbUserName->setEditText(QString());
      QTest::keyClicks(acceso.cmbUserName, QStringLiteral("admin"));
      QTest::keyClicks(acceso.txtPassword, QStringLiteral("quilt"));
      QTest::mouseClick(acceso.btnAceptar, Qt::LeftButton);
    });
    int codigo = -1;
    std::unique_ptr<TfrmMainForm> principal(Programa::Inicia(codigo));
    QVERIFY(principal);
    Sat::Datos::TSatDmDatos* modulo = Sat::Datos::SatDmDatos;
    QVERIFY(modulo);
    QVERIFY(!modulo->sqlBase.Connected());

    principal->show();
    principal->mnuArticulos->trigger();
    auto* articulos = qobject_cast<Articulos::TfrmArticulos*>(principal->TaskBar->GetActiveForm());
    QVERIFY(articulos);
    articulos->btnInsertar->click();
    ui::DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<Sat::Busqueda::TfrmBusquedaSat&>(d);
      dlg.lstData->setCurrentIndex(dlg.lstData->model()->index(0, 2));
      dlg.btnAceptar->click();
    });
    articulos->btnClaveSat->click();
    QVERIFY(!articulos->txtClaveSat->text().isEmpty());
    QCOMPARE(Sat::Datos::SatDmDatos, modulo);
    QVERIFY(modulo->sqlBase.Connected());
    articulos->btnCancelar->click();

    principal.reset();
    Programa::Termina();
    QVERIFY(!Sat::Datos::SatDmDatos);
  }
};

TOLVAR_TEST_MAIN(tst_mainform_catalogo)
#include "tst_mainform_catalogo.moc"
