// The purchase screen's line commands, typed as the administrator types them: discounts,
// returns, the article's taxes, the selling price (A07), the scale weight, the unit and the
// warehouse of lines, multi-selection and the calculator. A changed line must be on screen as
// its ComprasBackupDet row holds it.
#include "support/Autorizacion.h"
#include "support/BasculaPrueba.h"
#include "support/ComandosVentas.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "catalogue/BusquedaImpuestos.h"
#include "core/devices/BasculaUnit.h"
#include "core/dialogs/Calculadora.h"
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/SerialLink.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/Almacen.h"
#include "purchasing_stock/purchases/Compras.h"
#include "purchasing_stock/purchases/ComprasTypes.h"
#include "purchasing_stock/purchases/ConfigCompras.h"
#include "sales/screen/PersoVentas.h"
#include "sales/screen/VentasRejilla.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using money::Currency;
using ui::DialogTester;

namespace {

// The parse result is dereferenced unchecked, so the argument has to be a well-formed amount.
// Expected values can then be written as "25.5" and compared as Currency, without binary rounding.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// This is the program's own connection, not a second one. The helpers therefore read what the
// screen has just written, and InTransaction() in cambiarPrecio() speaks about the transaction of
// the command under test.
db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

// The first column of the first row, as stored money.
QString moneda(const QString& sql)
{
  // Four decimals come back, as in "15.0000". An empty result gives "<ninguno>", so a row that
  // does not exist cannot pass for one that holds 0.0000; almacenDelMenu() relies on that
  // difference.
  db::TSql s(conn(), sql);
  db::TZQuery& q = s.Abre();
  return q.Eof() ? QStringLiteral("<ninguno>") : q.Fields(0).AsCurrency().toSqlText();
}

// The stored rows of the current purchase, one column: "orden valor".
QStringList columna(Compras::TfrmCompras& frm, const QString& campo)
{
  // The parameter is pasted into the statement, so it may be a column or a whole SQL expression
  // such as cantidad || ' ' || estatus. The cast turns either into text, and ORDER BY orden makes
  // the list follow the order of the lines.
  db::TSql s(conn(), QStringLiteral("SELECT orden, CAST(%1 AS VARCHAR(120)) FROM ComprasBackupDet WHERE ticket = :t AND caja = :c AND "
                                    "usuario = :u ORDER BY orden")
                         .arg(campo));
  // Ticket, till and user together pick out the purchase of the active tab. Rows of another open
  // purchase stay out, and after SetActiveTab() the same call reads the other one.
  s.p(QStringLiteral("t"), frm.CurrentCompra->Ticket).p(QStringLiteral("c"), frm.iCaja).p(QStringLiteral("u"), frm.iUsuario);
  QStringList r;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    r << q.Fields(0).AsString() + QLatin1Char(' ') + q.Fields(1).AsString().trimmed();
  return r;
}

// The index counts from 0 within CurrentCompra, so the result depends on the active tab. Call it
// again after a tab change or a command instead of keeping the reference.
ComprasTypes::TArticuloItem& linea(Compras::TfrmCompras& frm, int i) { return *frm.CurrentCompra->GetItem(i); }

// Selects the line i as a click on its row does.
void selecciona(Compras::TfrmCompras& frm, int i)
{
  // Commands act on FocusedItem, which the grid's current index sets. The comparison confirms that
  // the link worked; if it fails, QCOMPARE leaves this helper alone and the calling test runs on,
  // already marked as failed.
  frm.lstArticulos->setCurrentIndex(frm.Modelo->index(i, ConfigCompras::colArticulo));
  QCOMPARE(frm.CurrentCompra->FocusedItem, &linea(frm, i));
}

// Returns the key it was given, so that calls can stand inside a list of keys, as impuestos() does
// when it links three new taxes to the article.
int impuesto(int clave, const char* nombre, const char* tasa, const char* sat)
{
  // The rate goes through the member .c(), which binds a Currency, while c(tasa) is the free
  // function above that parses the text. The factor type is fixed to 'Tasa' for all the taxes made
  // here.
  db::TSql(conn(), QStringLiteral("INSERT INTO impuestos (clave, nombre, impuesto, tipofactor, clavesat) "
                                  "VALUES (:c, :n, :i, 'Tasa', :s)"))
      .p(QStringLiteral("c"), clave)
      .p(QStringLiteral("n"), QString::fromLatin1(nombre))
      .c(QStringLiteral("i"), c(tasa))
      .p(QStringLiteral("s"), QString::fromLatin1(sat))
      .Ejecuta();
  return clave;
}

QStringList impuestosDe(int articulo)
{
  // Sorting by name makes the list independent of the order in which taxes were linked. It is a
  // text order: "IEPS 8", "IEPS 9", "IVA 0", "IVA 16". An article without taxes gives an empty
  // list.
  db::TSql s(conn(), QStringLiteral("SELECT i.nombre FROM ArticulosImpuestos a JOIN impuestos i ON i.clave = a.impuesto "
                                    "WHERE a.articulo = :a ORDER BY i.nombre"));
  s.p(QStringLiteral("a"), articulo);
  QStringList r;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    r << q.Fields(0).AsString().trimmed();
  return r;
}

// The keys of [CustomCompras] the customisation dialog writes (the grid's widths and
// positions are the screen's).
QSet<QString> clavesPerso()
{
  // The prefixes are compared with case, and this matters: "posX"-like keys of the grid are
  // dropped, while the dialog's own "Posx" and "Posy" stay in the result. A set is returned
  // because the order of keys in the section is of no interest.
  QStringList l;
  ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadSection(ConfigCompras::kSeccionCustom, l);
  QSet<QString> r;
  for (const QString& k : l)
    if (!k.startsWith(QLatin1String("wd")) && !k.startsWith(QLatin1String("pos")))
      r << k;
  return r;
}

// "Personalizar" of the screen, with accion run while the dialog is on screen.
void personaliza(Compras::TfrmCompras& frm, std::function<void(PersoVentas::TfrmPersonalizaVentas&)> accion)
{
  // The handler has to be queued before the action is triggered, since trigger() does not return
  // until the modal dialog is closed. accion must therefore close the dialog itself, by accepting
  // or rejecting it. The cast is unchecked: the next dialog to open has to be the customisation
  // one.
  DialogTester::queueModal([accion](QDialog& d) { accion(static_cast<PersoVentas::TfrmPersonalizaVentas&>(d)); });
  frm.mnuPersonalizar->trigger();
  // Nothing pending means that the dialog did open and used up the handler. Without this check an
  // action that did nothing would pass unnoticed.
  QCOMPARE(DialogTester::pendingModals(), 0);
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of a
// data-driven one, so no test sees the articles, purchases or settings of another. Within a test
// the usual order is: prepare the database and config.ini, open the screen, capture lines, queue
// the dialog answers, press the key, then compare memory, grid and stored rows.
class TestComprasComandos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Filled by the two scale tests and null in the others. As a member it lasts until cleanup(),
  // after the test function has returned, even when a failed comparison ends the test early.
  std::unique_ptr<testenv::BasculaPrueba> bascula_;

private slots:
  // Opens a new demo folder for the test; cleanup() closes the same one through folder_.
  void init() { testenv::AbreDemo(folder_); }

  void cleanup()
  {
    // The scale goes first, while the demo folder it was opened under still exists. On tests that
    // never opened one, reset() on a null pointer does nothing.
    bascula_.reset();
    // The launcher is shared by the whole process. calculadora() puts in a lambda that refers to
    // one of its local variables, so it must not outlive that test, even if the test stops
    // halfway. The replacement starts no program and reports failure.
    Calculadora::LanzaPrograma() = [](const QString&) { return false; };
    // An answer left in the queue would be given to the first dialog of a later test, so it counts
    // as a failure here, in the test that left it.
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // Every command of the menu and of the action bar has its action, F3 (the document type) too.
  void comandosActivos()
  {
    auto frm = testenv::AbreCompras();
    // The names are collected instead of checked one at a time, so a failure lists all the
    // disabled commands at once.
    QStringList apagados;
    // A std::function is used because the lambda calls itself for submenus. An entry that opens a
    // submenu is not tested itself, its contents are; separators are skipped.
    std::function<void(QMenu*)> recorre = [&](QMenu* m) {
      for (QAction* a : m->actions()) {
        if (a->menu())
          recorre(a->menu());
        else if (!a->isSeparator() && !a->isEnabled())
          apagados << a->objectName();
      }
    };
    recorre(frm->ppmMenu);
    for (QPushButton* b : frm->Botones)
      if (!b->isEnabled())
        apagados << b->objectName();
    QCOMPARE(apagados, QStringList{});
  }

  // The Menu key in the code box opens the screen's menu, not the box's edit menu.
  void teclaMenu()
  {
    auto frm = testenv::AbreCompras();
    // Focus inside a window takes effect once the window is active, so the test waits for that
    // before it gives the code box the focus.
    frm->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm->window()));
    frm->txtCodigo->setFocus();
    // What the window system sends for the Menu key.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(2, 2), frm->txtCodigo->mapToGlobal(QPoint(2, 2)));
    // sendEvent() delivers the event directly to the code box. The popup may appear later, so the
    // next check keeps trying until the time runs out.
    QApplication::sendEvent(frm->txtCodigo, &menu);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(frm->ppmMenu));
    // Escape closes the menu again, because an open popup would go on taking the keyboard and
    // mouse input.
    QTest::keyClick(frm->ppmMenu, Qt::Key_Escape);
    QTRY_VERIFY(!frm->ppmMenu->isVisible());
  }

  // F8 (or Ctrl+G, general) on a line of 3 at 20.00. A discount takes at most the whole cost:
  // more would give the line, and the purchase, a negative amount.
  void descuentoIndividual_data()
  {
    QTest::addColumn<bool>("general");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("descuento");
    QTest::addColumn<QString>("importe");
    QTest::addColumn<QStringList>("mensajes");
    // The values above 100 are refused with this message. A negative discount and a cancelled
    // prompt are dropped without any, which is why their rows expect an empty list.
    const QStringList mayor{QStringLiteral("Error: El descuento no puede ser mayor que 100%.")};
    // Worked values: 3 at 20.00 is 60.00, and 10% off leaves 54.00. The row for 100 is the highest
    // accepted discount and brings the amount to exactly 0; 100.5 is just over the limit.
    QTest::newRow("10") << false << "10" << "10.0000" << "54.0000" << QStringList{};
    QTest::newRow("-5 nada") << false << "-5" << "0.0000" << "60.0000" << QStringList{};
    // A null text stands for a prompt that is cancelled rather than answered.
    QTest::newRow("cancelar") << false << QString() << "0.0000" << "60.0000" << QStringList{};
    QTest::newRow("100") << false << "100" << "100.0000" << "0.0000" << QStringList{};
    QTest::newRow("150 nada") << false << "150" << "0.0000" << "60.0000" << mayor;
    QTest::newRow("general 100") << true << "100" << "100.0000" << "0.0000" << QStringList{};
    QTest::newRow("general 100.5 nada") << true << "100.5" << "0.0000" << "60.0000" << mayor;
  }
  void descuentoIndividual()
  {
    QFETCH(bool, general);
    QFETCH(QString, tecleado);
    QFETCH(QString, descuento);
    QFETCH(QString, importe);
    QFETCH(QStringList, mensajes);
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO"), 3, QStringLiteral("20"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("3*PC-1"));
    // Drops what was recorded while the line was captured, so mensajes() below holds just what the
    // discount command said. The answer is queued after this and before the key, because the key
    // press returns once the prompt has been dealt with.
    DialogTester::clear();
    testenv::TecleaNumero(tecleado);
    if (general)
      testenv::PulsaCompra(*frm, Qt::Key_G, Qt::ControlModifier);
    else
      testenv::PulsaCompra(*frm, Qt::Key_F8);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(testenv::mensajes(), mensajes);
    QCOMPARE(linea(*frm, 0).Descuento.toSqlText(), descuento);
    QCOMPARE(linea(*frm, 0).Importe.toSqlText(), importe);
    // The stored row has to agree with the line in memory, also when the discount was refused: "0
    // 60.0000" then, "0 54.0000" after 10%.
    QCOMPARE(columna(*frm, QStringLiteral("importe")), QStringList{QStringLiteral("0 ") + importe});
    // The general discount is also kept on the purchase itself. When 100.5 is refused, this value
    // has to stay at 0 like the line's.
    if (general)
      QCOMPARE(frm->CurrentCompra->Descuento.toSqlText(), descuento);
  }

  // Ctrl+G gives every line the discount; Ctrl+E takes them off and the box keeps it.
  void descuentoGeneralYEliminar()
  {
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("20"));
    testenv::ArticuloCompra(QStringLiteral("PC-2"), QStringLiteral("DOS"), 3, QStringLiteral("10"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    testenv::CapturaCompra(*frm, QStringLiteral("2*PC-2"));
    // 5% takes 20.00 to 19.00 on both lines: one piece at 20.00 and two at 10.00. The equal
    // amounts come from the quantities chosen, not from one line being copied to the other.
    testenv::TecleaNumero(QStringLiteral("5"));
    testenv::PulsaCompra(*frm, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(columna(*frm, QStringLiteral("descuento")), (QStringList{"0 5.0000", "1 5.0000"}));
    QCOMPARE(columna(*frm, QStringLiteral("importe")), (QStringList{"0 19.0000", "1 19.0000"}));
    QCOMPARE(frm->txtDescuentoGeneral->text(), QStringLiteral("5.00"));
    QCOMPARE(frm->CurrentCompra->Descuento, c("5"));

    // The command asks before it removes anything, so the answer has to be waiting when the key is
    // pressed. Its text is then read from the last recorded dialog.
    DialogTester::queueAnswer(ui::IDOK);
    testenv::PulsaCompra(*frm, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(DialogTester::records().last().text, QStringLiteral("Se eliminarán todos los descuentos"));
    QCOMPARE(columna(*frm, QStringLiteral("descuento")), (QStringList{"0 0.0000", "1 0.0000"}));
    // The amount is worked out again from quantity and cost, 2 x 10.00 = 20.00, so clearing the
    // percentage alone would not be enough.
    QCOMPARE(linea(*frm, 1).Importe, c("20"));
    QCOMPARE(frm->txtDescuentoGeneral->text(), QStringLiteral("5.00"));
  }

  // Ctrl+D turns a line into a return and back.
  void devolucion()
  {
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("10"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("4*PC-1"));
    // A return is the same line with its quantity negated and another status: 4 becomes -4 and the
    // stored status goes from 0 to 1. The note and the row colour follow, so memory, grid and row
    // are all compared.
    testenv::PulsaCompra(*frm, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(linea(*frm, 0).Cantidad, c("-4"));
    QCOMPARE(linea(*frm, 0).Estatus, ComprasTypes::teDevolucion);
    QCOMPARE(frm->Modelo->index(0, ConfigCompras::colNotas).data().toString(), QStringLiteral("DEVOLUCION"));
    QCOMPARE(frm->Modelo->index(0, ConfigCompras::colCodigo).data(Qt::BackgroundRole).value<QColor>(),
             frm->ColorDevolucion);
    QCOMPARE(columna(*frm, QStringLiteral("cantidad || ' ' || estatus")), QStringList{"0 -4.0000 1"});
    // The counter of returned pieces shows 4, without the minus sign that the line carries.
    QCOMPARE(frm->lblCountDev->text(), QStringLiteral("4"));
    // The second press has to restore the sign as well as the status; a line left at -4 with
    // status 0 would reduce the purchase without showing as a return.
    testenv::PulsaCompra(*frm, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(linea(*frm, 0).Cantidad, c("4"));
    QCOMPARE(linea(*frm, 0).Estatus, ComprasTypes::teNormal);
    QCOMPARE(columna(*frm, QStringLiteral("cantidad || ' ' || estatus")), QStringList{"0 4.0000 0"});
  }

  // The "IVA" and "IEPS" buttons change the article's taxes in the catalogue.
  void impuestos_data()
  {
    // The number is the button's position in frm->Botones, so a change in the order of the action
    // bar means changing these rows.
    QTest::addColumn<int>("boton");        // 9 IVA, 10 IEPS
    QTest::addColumn<QString>("elegido");  // the picker's row
    QTest::addColumn<QStringList>("quedan");
    QTest::addColumn<QString>("ieps");     // the line's rate
    // The article starts with IVA 16, IEPS 8 and IEPS 9. "SIN IEPS" takes away both IEPS taxes and
    // leaves the IVA, so the line's rate falls from 8 + 9 = 17 to 0.
    QTest::newRow("IEPS sin impuesto") << 10 << "SIN IEPS" << QStringList{"IVA 16"} << "0.0000";
    // Choosing a tax the article already has must neither remove it nor link it twice.
    QTest::newRow("IVA que ya tiene") << 9 << "IVA 16" << QStringList{"IEPS 8", "IEPS 9", "IVA 16"} << "17.0000";
    // A new IVA is added beside the old one: "IVA 16" is not replaced. The IEPS rate stays at 17
    // because the IVA button does not touch it.
    QTest::newRow("IVA nuevo") << 9 << "IVA 0" << QStringList{"IEPS 8", "IEPS 9", "IVA 0", "IVA 16"} << "17.0000";
  }
  void impuestos()
  {
    QFETCH(int, boton);
    QFETCH(QString, elegido);
    QFETCH(QStringList, quedan);
    QFETCH(QString, ieps);
    const int art = testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("10"));
    // The links go before the taxes they refer to. With both tables empty, the article holds
    // exactly the three taxes linked below and the expected lists are complete.
    db::TSql(conn(), QStringLiteral("DELETE FROM ArticulosImpuestos")).Ejecuta();
    db::TSql(conn(), QStringLiteral("DELETE FROM impuestos")).Ejecuta();
    for (int i : {impuesto(1, "IVA 16", "16", "002"), impuesto(2, "IEPS 8", "8", "003"), impuesto(3, "IEPS 9", "9", "003")})
      db::TSql(conn(), QStringLiteral("INSERT INTO ArticulosImpuestos (articulo, impuesto) VALUES (:a, :i)"))
          .p(QStringLiteral("a"), art)
          .p(QStringLiteral("i"), i)
          .Ejecuta();
    // Exists in the catalogue without being linked to the article, which is what the "IVA nuevo"
    // row needs in order to add it.
    impuesto(4, "IVA 0", "0", "002");
    auto frm = testenv::AbreCompras();
    frm->mnuBarra->trigger();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    // The line adds up the article's IEPS rates: 8 + 9 = 17. This is the starting point from which
    // the expected rates are judged.
    QCOMPARE(linea(*frm, 0).IEPS, c("17"));
    // The handler runs later, when the picker opens, so the text is captured by value. It searches
    // all the cells for the name, which keeps the test independent of the picker's column and row
    // order. If no cell matches, the picker is accepted with the row it had.
    DialogTester::queueModal([elegido](QDialog& d) {
      auto& p = static_cast<BusquedaImpuestos::TfrmBusquedaImpuestos&>(d);
      QAbstractItemModel* m = p.lstImpuestos->model();
      for (int i = 0; i < m->rowCount(); ++i)
        for (int col = 0; col < m->columnCount(); ++col)
          if (m->index(i, col).data().toString().trimmed() == elegido)
            p.lstImpuestos->setCurrentIndex(m->index(i, col));
      p.btnAceptar->click();
    });
    QTest::mouseClick(frm->Botones[boton], Qt::LeftButton);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(impuestosDe(art), quedan);
    // The catalogue, the line in memory and its stored row are checked apart, since the command
    // has to change all three together.
    QCOMPARE(linea(*frm, 0).IEPS.toSqlText(), ieps);
    QCOMPARE(columna(*frm, QStringLiteral("ieps")), QStringList{QStringLiteral("0 ") + ieps});
  }

  // A tax taken from the article through one of its lines leaves every line of the article,
  // in this purchase (rows included) and in another open one: the amounts shown and saved are
  // those the purchases have when they are read back.
  void impuestosDeTodasLasLineas()
  {
    const int art = testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("10"));
    // The second article carries the same two taxes and serves as the control: it has to keep its
    // 8% while the other one loses it.
    const int otro = testenv::ArticuloCompra(QStringLiteral("PC-2"), QStringLiteral("DOS"), 3, QStringLiteral("10"));
    db::TSql(conn(), QStringLiteral("DELETE FROM ArticulosImpuestos")).Ejecuta();
    db::TSql(conn(), QStringLiteral("DELETE FROM impuestos")).Ejecuta();
    impuesto(1, "IVA 16", "16", "002");
    impuesto(2, "IEPS 8", "8", "003");
    for (int a : {art, otro})
      for (int i : {1, 2})
        db::TSql(conn(), QStringLiteral("INSERT INTO ArticulosImpuestos (articulo, impuesto) VALUES (:a, :i)"))
            .p(QStringLiteral("a"), a)
            .p(QStringLiteral("i"), i)
            .Ejecuta();
    auto frm = testenv::AbreCompras();
    frm->mnuBarra->trigger();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    testenv::CapturaCompra(*frm, QStringLiteral("PC-2"));
    DialogTester::queueAnswer(ui::IDYES);   // the article again
    testenv::CapturaCompra(*frm, QStringLiteral("2*PC-1"));
    // Ctrl+N starts a second purchase in its own tab, and the next capture goes there. The first
    // purchase stays open behind it.
    testenv::PulsaCompra(*frm, Qt::Key_N, Qt::ControlModifier);
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    // One piece at 10.00 with 8% gives 0.80.
    QCOMPARE(frm->txtIeps->text(), QStringLiteral("0.80"));
    // Makes the first purchase current again. Its cost is 10 + 10 + 2 x 10 = 40.00, and 8% of that
    // is the 3.20 expected next.
    frm->TaskBar->SetActiveTab(0);
    QCOMPARE(frm->txtIeps->text(), QStringLiteral("3.20"));
    selecciona(*frm, 0);
    DialogTester::queueModal([](QDialog& d) {
      auto& p = static_cast<BusquedaImpuestos::TfrmBusquedaImpuestos&>(d);
      QAbstractItemModel* m = p.lstImpuestos->model();
      for (int i = 0; i < m->rowCount(); ++i)
        for (int col = 0; col < m->columnCount(); ++col)
          if (m->index(i, col).data().toString().trimmed() == QLatin1String("SIN IEPS"))
            p.lstImpuestos->setCurrentIndex(m->index(i, col));
      p.btnAceptar->click();
    });
    QTest::mouseClick(frm->Botones[10], Qt::LeftButton);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(impuestosDe(art), QStringList{"IVA 16"});
    QCOMPARE(linea(*frm, 2).IEPS, c("0"));
    QCOMPARE(frm->Modelo->index(2, ConfigCompras::colIeps).data().toString(), QStringLiteral("0.00"));
    QCOMPARE(columna(*frm, QStringLiteral("ieps")), (QStringList{"0 0.0000", "1 8.0000", "2 0.0000"}));
    // PC-2 alone is still taxed: 8% of 10.00 is 0.80. The total on screen must have been worked
    // out again, not just the lines.
    QCOMPARE(frm->txtIeps->text(), QStringLiteral("0.80"));
    // The other purchase was in the background during the command. Both its line and its total
    // must already be without the tax when it is shown.
    frm->TaskBar->SetActiveTab(1);
    QCOMPARE(linea(*frm, 0).IEPS, c("0"));
    QCOMPARE(frm->txtIeps->text(), QStringLiteral("0.00"));
  }

  // Ctrl+F3: a holder of A07 passes, anyone else needs the supervisor; 0 is refused. The
  // leave taken away at another workstation while the price is typed changes nothing and is
  // told; another privilege taken away does not stand in the way.
  void cambiarPrecio_data()
  {
    QTest::addColumn<int>("usuario");
    QTest::addColumn<int>("supervisor");   // 0 no dialog, 1 accepted, -1 closed
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("utilidad");
    QTest::addColumn<QString>("cambio");   // made while the price prompt is open
    // User 1 is the holder in some rows and the authorising supervisor in others, so one statement
    // serves both cases.
    const QString sinA07 = QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'A07'");
    // The profit is a percentage of the cost of 20: (25.50 - 20) / 20 = 27.5%, and for the
    // starting price (15 - 20) / 20 = -25%. Rows that expect 15.0000 and -25.0000 are therefore
    // those where nothing may change.
    QTest::newRow("titular 25.50") << 1 << 0 << "25.50" << "25.5000" << "27.5000" << QString();
    QTest::newRow("cero") << 1 << 0 << "0" << "15.0000" << "-25.0000" << QString();
    QTest::newRow("cajera autorizada") << 2 << 1 << "25.50" << "25.5000" << "27.5000" << QString();
    // The refused cashier never reaches the price prompt, so there is no typed text and no answer
    // may be queued for it.
    QTest::newRow("cajera sin permiso") << 2 << -1 << QString() << "15.0000" << "-25.0000" << QString();
    QTest::newRow("titular, A07 retirado") << 1 << 0 << "25.50" << "15.0000" << "-25.0000" << sinA07;
    QTest::newRow("titular desactivado") << 1 << 0 << "25.50" << "15.0000" << "-25.0000"
                                         << QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE clave = 1");
    QTest::newRow("supervisor, A07 retirado") << 2 << 1 << "25.50" << "15.0000" << "-25.0000" << sinA07;
    // The price goes through here: taking away A06 has no effect on a command that depends on A07.
    QTest::newRow("supervisor, A06 retirado") << 2 << 1 << "25.50" << "25.5000" << "27.5000"
                                              << QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'A06'");
  }
  void cambiarPrecio()
  {
    QFETCH(int, usuario);
    QFETCH(int, supervisor);
    QFETCH(QString, tecleado);
    QFETCH(QString, precio);
    QFETCH(QString, utilidad);
    QFETCH(QString, cambio);
    const int art = testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("20"));
    // A kit that holds it, its price recorded as the article window left it.
    const int kit = testenv::ArticuloCompra(QStringLiteral("PC-K"), QStringLiteral("PAQUETE"), 1, QStringLiteral("20"));
    // The kit's component row keeps its own copy of the selling price. It starts at 15, like the
    // article, so the last check can tell whether the command updated this copy too.
    db::TSql(conn(), QStringLiteral("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (:k, :a, 2, 15)"))
        .p(QStringLiteral("k"), kit)
        .p(QStringLiteral("a"), art)
        .Ejecuta();
    // The cashier has to be registered before the screen is opened in her name.
    if (usuario == 2)
      testenv::AltaCajera();
    auto frm = testenv::AbreCompras(true, usuario);
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    DialogTester::clear();
    // The supervisor's dialog comes before the price prompt, so its answer is queued first;
    // answers are used in the order in which they were queued.
    if (supervisor)
      testenv::AutorizaSupervisor(supervisor > 0);
    if (!cambio.isEmpty()) {
      // The statement runs once the price prompt is open, after the first permission check has
      // passed. Only a check made again after the price is accepted can notice it, and that is
      // what these rows exercise.
      DialogTester::queueModal([cambio, tecleado](QDialog& d) {
        db::TSql(conn(), cambio).Ejecuta();
        auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
        // The prompt may come with a value already in the box; selecting it all makes the typed
        // price replace it instead of being added to it.
        dlg.txtCantidad->selectAll();
        QTest::keyClicks(dlg.txtCantidad, tecleado);
        dlg.btnAceptar->click();
      });
    } else if (supervisor >= 0) {
      // Reached for supervisor 0 and 1. With -1 the prompt does not open, and an answer queued for
      // it would remain and fail the pending check below.
      testenv::TecleaNumero(tecleado);
    }
    testenv::PulsaCompra(*frm, Qt::Key_F3, Qt::ControlModifier);
    QCOMPARE(DialogTester::pendingModals(), 0);
    // A change made during the prompt does not by itself mean a refusal: the A06 row also has one,
    // but expects 25.5000. The expected price tells the two apart, and the message is compared
    // just for the refusals.
    const bool retirado = !cambio.isEmpty() && precio == QLatin1String("15.0000");
    if (retirado)
      QCOMPARE(DialogTester::last().text,
               testenv::AutorizacionRetirada(QStringLiteral("A07"), QStringLiteral(" El precio no se cambió.")));
    // Accepted or refused, the command must not leave its transaction open, as later writes on
    // this shared connection would then fall inside it.
    QVERIFY(!conn().InTransaction());
    QCOMPARE(linea(*frm, 0).Precio.toSqlText(), precio);
    QCOMPARE(linea(*frm, 0).Utilidad.toSqlText(), utilidad);
    QCOMPARE(columna(*frm, QStringLiteral("precio")), QStringList{QStringLiteral("0 ") + precio});
    // The catalogue follows: the article's price and the price of the line's unit.
    QCOMPARE(moneda(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = %1").arg(art)), precio);
    QCOMPARE(moneda(QStringLiteral("SELECT precio FROM precios WHERE articulo = %1").arg(art)), precio);
    QCOMPARE(moneda(QStringLiteral("SELECT precio FROM juegos WHERE articulo = %1").arg(art)), precio);
  }

  // A new selling price (Ctrl+F3) reaches every line of the article in that unit, in this
  // purchase and in another open one, rows included: no line shows, nor brings back after a
  // restart, the price the catalogue no longer has.
  void precioDeTodasLasLineas()
  {
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("20"));
    testenv::ArticuloCompra(QStringLiteral("PC-2"), QStringLiteral("DOS"), 3, QStringLiteral("20"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    testenv::CapturaCompra(*frm, QStringLiteral("PC-2"));
    // Answers the question about the repeated article, so that PC-1 has two lines, 0 and 2, with
    // PC-2 between them as the line that must not change.
    DialogTester::queueAnswer(ui::IDYES);   // the article again
    testenv::CapturaCompra(*frm, QStringLiteral("2*PC-1"));
    testenv::PulsaCompra(*frm, Qt::Key_N, Qt::ControlModifier);
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    frm->TaskBar->SetActiveTab(0);
    selecciona(*frm, 0);
    DialogTester::clear();
    testenv::TecleaNumero(QStringLiteral("25.50"));
    testenv::PulsaCompra(*frm, Qt::Key_F3, Qt::ControlModifier);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(linea(*frm, 2).Precio, c("25.5"));
    // Profit follows the price on the unselected line too: (25.50 - 20) / 20 = 27.5%.
    QCOMPARE(linea(*frm, 2).Utilidad, c("27.5"));
    QCOMPARE(frm->Modelo->index(2, ConfigCompras::colPrecio).data().toString(), QStringLiteral("25.50"));
    // PC-2 keeps 15. The change goes by article, not by position or by purchase.
    QCOMPARE(linea(*frm, 1).Precio, c("15"));
    QCOMPARE(columna(*frm, QStringLiteral("precio")), (QStringList{"0 25.5000", "1 15.0000", "2 25.5000"}));
    // The purchase in the background must have been changed both in memory and in its stored row.
    frm->TaskBar->SetActiveTab(1);
    QCOMPARE(linea(*frm, 0).Precio, c("25.5"));
    QCOMPARE(columna(*frm, QStringLiteral("precio")), QStringList{"0 25.5000"});
  }

  // A row that cannot be written (gone from ComprasBackupDet: another workstation saved or
  // discarded the purchase) undoes the whole command: the catalogue's price and taxes stay as
  // they were, it is told, and the purchase shows as its rows hold it, without lines.
  void fallaNoCambiaNada_data()
  {
    QTest::addColumn<bool>("precio");   // else the IEPS button
    QTest::newRow("precio") << true;
    QTest::newRow("impuesto") << false;
  }
  void fallaNoCambiaNada()
  {
    QFETCH(bool, precio);
    const int art = testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("20"));
    // The article starts without taxes, so an empty list at the end proves that the command linked
    // none.
    db::TSql(conn(), QStringLiteral("DELETE FROM ArticulosImpuestos")).Ejecuta();
    db::TSql(conn(), QStringLiteral("DELETE FROM impuestos")).Ejecuta();
    impuesto(2, "IEPS 8", "8", "003");
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    // Removes the stored rows while the screen still has the line in memory. The command then
    // finds no row to update, which is the failure it has to undo.
    db::TSql(conn(), QStringLiteral("DELETE FROM ComprasBackupDet")).Ejecuta();
    if (precio) {
      testenv::TecleaNumero(QStringLiteral("25.50"));
      testenv::PulsaCompra(*frm, Qt::Key_F3, Qt::ControlModifier);
    } else {
      DialogTester::queueModal([](QDialog& d) {
        auto& p = static_cast<BusquedaImpuestos::TfrmBusquedaImpuestos&>(d);
        p.lstImpuestos->setCurrentIndex(p.lstImpuestos->model()->index(0, 0));
        p.btnAceptar->click();
      });
      QTest::mouseClick(frm->Botones[10], Qt::LeftButton);
    }
    QCOMPARE(DialogTester::pendingModals(), 0);
    // The whole list of messages is compared, so the warning has to be given once and no other
    // message may come with it.
    QCOMPARE(testenv::mensajes(),
             QStringList{QStringLiteral("Advertencia: Un artículo de la compra ya no está así en la compra guardada: "
                                        "otra estación lo quitó o lo cambió. No se cambió nada; se muestra la compra "
                                        "como está ahora.")});
    // The screen takes its lines from the stored rows again, and there are none left, so the
    // purchase is empty instead of showing a line that is no longer saved.
    QCOMPARE(frm->CurrentCompra->Count(), 0);
    // The price must be back to 15.0000 in the article and in its unit price; a catalogue changed
    // without the purchase would mean that half of the command remained.
    QCOMPARE(moneda(QStringLiteral("SELECT precio1 FROM articulos WHERE clave = %1").arg(art)), QStringLiteral("15.0000"));
    QCOMPARE(moneda(QStringLiteral("SELECT precio FROM precios WHERE articulo = %1").arg(art)), QStringLiteral("15.0000"));
    QCOMPARE(impuestosDe(art), QStringList());
  }

  // A line switched to a box of 12 (CAJA) and back to PIEZA.
  void unidad()
  {
    const int art = testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("2"));
    testenv::CajaCompra(art, QStringLiteral("PC-CAJA"), QStringLiteral("12"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("3*PC-1"));
    // Turns a unit's place in the menu into its shortcut: the first entry is Ctrl+1, the second
    // Ctrl+2, which works for up to nine units. The menu is read at the moment of the call, so the
    // order of the units need not be known. An unknown name gives a key that selects no unit, and
    // the comparisons after it fail.
    auto atajo = [&](const QString& nombre) {
      const QList<QAction*> items = frm->mnuEquivalencias->actions();
      for (int i = 0; i < items.size(); ++i)
        if (items[i]->text() == nombre)
          return Qt::Key(Qt::Key_1 + i);
      return Qt::Key_unknown;
    };
    testenv::PulsaCompra(*frm, atajo(QStringLiteral("CAJA")), Qt::ControlModifier);
    // The cost is that of the piece times the content of the box: 2 x 12 = 24. The quantity stays
    // at 3 and now means three boxes.
    QCOMPARE(linea(*frm, 0).Costo, c("24"));
    QCOMPARE(linea(*frm, 0).CantidadEqui, c("12"));
    QCOMPARE(linea(*frm, 0).Precio, c("170"));
    QVERIFY(linea(*frm, 0).IsEquivalencia);
    QCOMPARE(linea(*frm, 0).Cantidad, c("3"));
    QCOMPARE(columna(*frm, QStringLiteral("nombreunidad || ' ' || costo || ' ' || cantidadequi")),
             QStringList{"0 CAJA 24.0000 12.0000"});
    // Back to the piece, the cost must be exactly 2 again and the content 1, with the stored row
    // following.
    testenv::PulsaCompra(*frm, atajo(QStringLiteral("PIEZA")), Qt::ControlModifier);
    QCOMPARE(linea(*frm, 0).Costo, c("2"));
    QCOMPARE(linea(*frm, 0).CantidadEqui, c("1"));
    QVERIFY(!linea(*frm, 0).IsEquivalencia);
    QCOMPARE(columna(*frm, QStringLiteral("nombreunidad || ' ' || costo || ' ' || cantidadequi")),
             QStringList{"0 PIEZA 2.0000 1.0000"});
  }

  // A warehouse from the popup: the stored name, the row and a stock row of 0 there.
  void almacenDelMenu()
  {
    // Inserted before the screen is opened, so that the warehouse is there when its popup is
    // filled. The accent in the name also checks that the text survives the trip through menu,
    // line and database.
    db::TSql(conn(), QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (2, 'ALMACÉN 2')")).Ejecuta();
    const int art = testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("2"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    auto* submenu = frm->UnidadesPopupMenu->findChild<QMenu*>(QStringLiteral("mnuAlmacenes"));
    // Stops the test here if the submenu is not found, before its pointer is used.
    QVERIFY(submenu);
    QAction* item = nullptr;
    for (QAction* a : submenu->actions())
      if (a->text() == QStringLiteral("ALMACÉN 2"))
        item = a;
    QVERIFY(item && item->isEnabled());
    item->trigger();
    QCOMPARE(linea(*frm, 0).cveAlmacenToSave, 2);
    QCOMPARE(linea(*frm, 0).NombreAlmacenToSave, QStringLiteral("ALMACÉN 2"));
    QCOMPARE(columna(*frm, QStringLiteral("cvealmacentosave || ' ' || nombrealmacentosave")),
             QStringList{QStringLiteral("0 2 ALMACÉN 2")});
    // The amount "0.0000" requires a row that exists; without one, moneda() would answer
    // "<ninguno>".
    QCOMPARE(moneda(QStringLiteral("SELECT existencia FROM almacen_existencia WHERE cvealmacen = 2 AND cvearticulo = %1")
                        .arg(art)),
             QStringLiteral("0.0000"));
  }

  // With multi-selection the warehouse picker changes every selected line.
  void almacenMultiSeleccion()
  {
    db::TSql(conn(), QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (2, 'BODEGA')")).Ejecuta();
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("2"));
    testenv::ArticuloCompra(QStringLiteral("PC-2"), QStringLiteral("DOS"), 3, QStringLiteral("2"));
    testenv::ArticuloCompra(QStringLiteral("PC-3"), QStringLiteral("TRES"), 3, QStringLiteral("2"));
    auto frm = testenv::AbreCompras();
    for (const char* codigo : {"PC-1", "PC-2", "PC-3"})
      testenv::CapturaCompra(*frm, QString::fromLatin1(codigo));
    frm->mnuMultiSelect->trigger();
    QCOMPARE(frm->lstArticulos->selectionMode(), QAbstractItemView::ExtendedSelection);
    QItemSelectionModel* sel = frm->lstArticulos->selectionModel();
    sel->clearSelection();
    for (int f : {0, 2})
      sel->select(frm->Modelo->index(f, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<Almacen::TfrmAlmacen&>(d);
      // The name is typed in lower case over the emptied box, and the picker has to recognise it
      // as BODEGA. The stored rows show the warehouse's own spelling, not the one typed.
      QLineEdit* e = dlg.cmbAlmacen->lineEdit();
      e->selectAll();
      QTest::keyClick(e, Qt::Key_Delete);
      QTest::keyClicks(e, QStringLiteral("bodega"));
      dlg.btnAceptar->click();
    });
    frm->mnuAlmacenToSave->trigger();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(columna(*frm, QStringLiteral("cvealmacentosave || ' ' || nombrealmacentosave")),
             (QStringList{"0 2 BODEGA", "1 1 TIENDA", "2 2 BODEGA"}));
    QCOMPARE(linea(*frm, 2).NombreAlmacenToSave, QStringLiteral("BODEGA"));
    // The same menu entry switches multi-selection off, and the grid goes back to one line at a
    // time.
    frm->mnuMultiSelect->trigger();
    QCOMPARE(frm->lstArticulos->selectionMode(), QAbstractItemView::SingleSelection);
  }

  // Ctrl+B asks the scale for a bulk line only; the weight becomes its quantity.
  void peso()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    // Abre() answers with the text of the failure, empty when the port is ready. The scale is
    // opened before the screen, with the first weight it will report.
    const QString falla = bascula_->Abre(QByteArray("  1.250 kg\r"));
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    fakes::FakeScale& balanza = bascula_->Equipo();
    // Both articles cost the same and differ in the third argument: this one, made with 0, is
    // weighed; PC-1, made with 3, is not.
    testenv::ArticuloCompra(QStringLiteral("PC-GRANEL"), QStringLiteral("GRANEL"), 0, QStringLiteral("20"));
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("NORMAL"), 3, QStringLiteral("20"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-GRANEL"));
    // Capturing a bulk article already asks the scale for the weight. The reply comes through the
    // event loop, so the check waits for it instead of comparing at once.
    QTRY_COMPARE(linea(*frm, 0).Cantidad, c("1.25"));
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    // The count of requests is kept to prove that nothing happens: after Ctrl+B on the normal line
    // and 200 ms for a request to arrive, it must be the same.
    const int antes = balanza.polls();
    testenv::PulsaCompra(*frm, Qt::Key_B, Qt::ControlModifier);   // the normal line
    QVERIFY(!frm->RQPeso);
    QTest::qWait(200);
    QCOMPARE(balanza.polls(), antes);
    QCOMPARE(linea(*frm, 1).Cantidad, c("1"));

    // A different weight from the first, so that the new quantity can only come from this second
    // request.
    balanza.setFrame(QByteArray("  2.500 kg\r"));
    selecciona(*frm, 0);
    testenv::PulsaCompra(*frm, Qt::Key_B, Qt::ControlModifier);
    QTRY_COMPARE(linea(*frm, 0).Cantidad, c("2.5"));
    QCOMPARE(columna(*frm, QStringLiteral("cantidad")), (QStringList{"0 2.5000", "1 1.0000"}));

    // Nothing on the plate is no quantity: the line keeps its own, and the screen says so.
    balanza.setFrame(QByteArray("  0.000 kg\r"));
    DialogTester::clear();
    testenv::PulsaCompra(*frm, Qt::Key_B, Qt::ControlModifier);
    // RQPeso is true while a weight is awaited. Its fall marks the reply as handled, and only then
    // can the message and the unchanged quantity be judged.
    QTRY_VERIFY(!frm->RQPeso);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Error en Cantidad: La cantidad es Incorrecta!!!")});
    QCOMPARE(linea(*frm, 0).Cantidad, c("2.5"));
    QCOMPARE(columna(*frm, QStringLiteral("cantidad")), (QStringList{"0 2.5000", "1 1.0000"}));
  }

  // A scale that sends nothing for Ctrl+B is told after the wait; the line keeps its quantity
  // and the weight the scale sends later is still taken, without another message.
  void pesoSinRespuesta()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    // The port opens normally but the scale has nothing to send, which is different from a scale
    // that could not be opened.
    const QString falla = bascula_->Abre(QByteArray());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    testenv::ArticuloCompra(QStringLiteral("PC-GRANEL"), QStringLiteral("GRANEL"), 0, QStringLiteral("20"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-GRANEL"));
    // Clears what the capture may have recorded, so that the counts of 1 below refer to the Ctrl+B
    // request alone.
    DialogTester::clear();
    selecciona(*frm, 0);
    testenv::PulsaCompra(*frm, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(frm->RQPeso);
    // The wait follows the program's own limit plus two seconds of margin, so a change to that
    // limit does not break the test.
    QTRY_COMPARE_WITH_TIMEOUT(DialogTester::records().size(), 1, BasculaUnit::kEsperaRespuestaMs + 2000);
    QCOMPARE(DialogTester::records().front().text, BasculaUnit::SinRespuesta());
    QCOMPARE(linea(*frm, 0).Cantidad, c("1"));
    // The weight arrives without a new request, after the warning was given. It is still applied
    // to the line, and the final count shows that no second message came with it.
    bascula_->Equipo().write(QByteArray("  2.500 kg\r"));
    QTRY_COMPARE(linea(*frm, 0).Cantidad, c("2.5"));
    QCOMPARE(columna(*frm, QStringLiteral("cantidad")), (QStringList{"0 2.5000"}));
    QCOMPARE(DialogTester::records().size(), 1);
  }

  // A fresh config.ini: the purchase grid's defaults; "Aceptar" writes the white colours
  // (and the position) once, then only the position.
  void personalizarSinCambios()
  {
    // Without the section, the dialog shows the built-in defaults, and all the keys found
    // afterwards were written by this test.
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).EraseSection(ConfigCompras::kSeccionCustom);
    auto frm = testenv::AbreCompras();
    personaliza(*frm, [](PersoVentas::TfrmPersonalizaVentas& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Personalizar Compras"));
      QStringList colores, rotulos, titulos;
      // The dialog keeps its colour panels, labels, title boxes and check boxes in parallel lists,
      // one place per column, so one index reads the same column in all of them.
      for (int i = 0; i < d.pnlCol.size(); ++i) {
        colores << ui::ColorToString(d.pnlCol[i]->Color());
        rotulos << d.lblCol[i]->text();
        titulos << d.edCol[i]->text();
        QVERIFY(d.chkCol[i]->isChecked());
      }
      QCOMPARE(rotulos, (QStringList{"Código:", "Artículo:", "Cantidad:", "Unidad:", "Costo:", "Descuento:", "Importe:",
                                     "Precio:", "IVA:", "Utilidad:", "Anotaciones:", "Almacén", "IEPS:"}));
      QCOMPARE(titulos, (QStringList{"Código", "Articulo", "Cantidad", "Unidad", "Costo", "Descuento", "Importe",
                                     "Precio", "IVA", "Utilidad", "Notas", "Almacén", "IEPS"}));
      QCOMPARE(colores, (QStringList{"clWhite", "$00FFF4EA", "clWhite", "$00E6EAF4", "clWhite", "$00ECFAE9", "clWhite",
                                     "$00E6FFFF", "clWhite", "clWhite", "clWhite", "$00FFF4EA", "clWhite"}));
      QCOMPARE(d.btn1->size(), QSize(90, 33));
      QCOMPARE(d.lblBtn->font().pointSize(), 8);
      QCOMPARE(d.lblHeader->font().pointSize(), 12);
      QCOMPARE(d.lblListado->font().family(), QStringLiteral("Verdana"));
      // Accepting comes last because it closes the dialog whose widgets are being compared.
      d.btnAceptar->click();
    });
    // Of the thirteen column colours, the eight shown as clWhite are written; the five tinted ones
    // are not. With the selection colour and the two position keys that makes eleven.
    const QSet<QString> blancas = {"Posx", "Posy", "clCodigo", "clCantidad", "clCosto", "clImporte", "clIva",
                                   "clUtilidad", "clNotas", "clIeps", "clSeleccion"};
    QCOMPARE(clavesPerso(), blancas);
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    for (const char* k : {"clCodigo", "clSeleccion"})
      QCOMPARE(ini.ReadString(ConfigCompras::kSeccionCustom, QLatin1String(k), QString()), QStringLiteral("clWhite"));
    // The second use finds what the first wrote and writes only its position.
    personaliza(*frm, [](PersoVentas::TfrmPersonalizaVentas& d) { d.btnAceptar->click(); });
    QCOMPARE(clavesPerso(), blancas);
  }

  // The scanned line stays visible while the code box has the focus: the selected row's text
  // is drawn in a colour that shows on the selection colour (white by default).
  void seleccionVisible_data()
  {
    QTest::addColumn<QString>("seleccion");
    QTest::addColumn<QString>("texto");
    // Empty texts mean that the key is not written, so this row tests the built-in colours.
    QTest::newRow("por omisión") << QString() << QString();
    QTest::newRow("blanca, texto azul marino") << "clWhite" << "clNavy";
    // Selection and text are set to the same colour on purpose: the screen has to choose another
    // colour for the selected text, as the configured one would disappear.
    QTest::newRow("azul marino, texto azul marino") << "clNavy" << "clNavy";
  }
  void seleccionVisible()
  {
    QFETCH(QString, seleccion);
    QFETCH(QString, texto);
    // The colours are put in the file before the screen opens, so that it starts with them.
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    if (!seleccion.isEmpty())
      ini.WriteString(ConfigCompras::kSeccionCustom, QStringLiteral("clSeleccion"), seleccion);
    if (!texto.isEmpty())
      ini.WriteString(ConfigCompras::kSeccionCustom, QStringLiteral("LColorFuente"), texto);
    testenv::ArticuloCompra(QStringLiteral("PC-SEL"), QStringLiteral("LINEA VISIBLE"), 1, QStringLiteral("10"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-SEL"));
    QCOMPARE(frm->lstArticulos->model()->rowCount(), 1);
    QVERIFY(!frm->lstArticulos->hasFocus());
    const QModelIndex celda = frm->lstArticulos->model()->index(0, ConfigCompras::colArticulo);
    QVERIFY(frm->lstArticulos->selectionModel()->isRowSelected(0, QModelIndex()));
    // Both colours are read from the same palette group, since the contrast matters between the
    // pair that is drawn together.
    const QPalette pal = frm->lstArticulos->palette();
    const QColor fondo = pal.color(QPalette::Inactive, QPalette::Highlight);
    const QColor letra = pal.color(QPalette::Inactive, QPalette::HighlightedText);
    // Lightness goes from 0 to 255. White (255) against navy (64) differs by 191 and passes; navy
    // on navy differs by 0 and fails.
    QVERIFY2(std::abs(fondo.lightness() - letra.lightness()) >= 96,
             qPrintable(fondo.name() + QStringLiteral(" on ") + letra.name()));
    // What is painted: the description cell holds pixels of a colour far from its background.
    const QImage img = frm->lstArticulos->viewport()->grab().toImage();
    // visualRect() is in viewport coordinates, the same as the grabbed image. Cutting it to the
    // image keeps the pixel reads inside when the column is wider than the visible part.
    const QRect r = frm->lstArticulos->visualRect(celda).intersected(img.rect());
    QVERIFY(!r.isEmpty());
    int marcados = 0;
    // Two pixels are left out along the edges, so that a grid line or a focus frame is not counted
    // as text.
    for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
      for (int x = r.left() + 2; x < r.right() - 1; ++x)
        if (std::abs(QColor(img.pixel(x, y)).lightness() - fondo.lightness()) >= 96)
          ++marcados;
    // One contrasting pixel is enough. The palette check above covers the configured colours, and
    // this one covers what was really painted.
    QVERIFY2(marcados > 0, "the selected line's description is not visible");
  }

  // A column hidden in the dialog is written "0" and the screen hides it at once; shown
  // again in a later use it is written "1".
  void personalizarVisible()
  {
    auto frm = testenv::AbreCompras();
    // Builds the handler for either state. The flag is captured by value, since the handler runs
    // later, when the dialog opens.
    auto cambia = [](bool visible) {
      return [visible](PersoVentas::TfrmPersonalizaVentas& d) {
        auto* c = d.findChild<QCheckBox*>(QStringLiteral("chkColImporte"));
        QVERIFY(c);
        c->setChecked(visible);
        d.btnAceptar->click();
      };
    };
    personaliza(*frm, cambia(false));
    // The file is opened anew for each reading, so the value compared is the one the dialog has
    // just saved.
    QCOMPARE(ini::TIniFile(rezConsts::ArchivoConfiguracion())
                 .ReadString(ConfigCompras::kSeccionCustom, QStringLiteral("chkImporte"), QString()),
             QStringLiteral("0"));
    // The same screen is still open, so the hidden column proves that the change applies without
    // opening it again.
    QVERIFY(frm->lstArticulos->isColumnHidden(ConfigCompras::colImporte));
    personaliza(*frm, cambia(true));
    QCOMPARE(ini::TIniFile(rezConsts::ArchivoConfiguracion())
                 .ReadString(ConfigCompras::kSeccionCustom, QStringLiteral("chkImporte"), QString()),
             QStringLiteral("1"));
    QVERIFY(!frm->lstArticulos->isColumnHidden(ConfigCompras::colImporte));
  }

  // "abc" as the header size is refused with its message; the sample keeps its size.
  void personalizarTamanoInvalido()
  {
    auto frm = testenv::AbreCompras();
    personaliza(*frm, [](PersoVentas::TfrmPersonalizaVentas& d) {
      // The text is typed key by key, as the check runs on each change of the box, not when the
      // dialog is accepted.
      d.cmbHTamano->setFocus();
      d.cmbHTamano->lineEdit()->selectAll();
      QTest::keyClick(d.cmbHTamano->lineEdit(), Qt::Key_Delete);
      QTest::keyClicks(d.cmbHTamano->lineEdit(), QStringLiteral("abc"));
      QCOMPARE(d.lblHeader->font().pointSize(), 12);
      // Leaves without accepting, so the invalid size is not saved.
      d.reject();
    });
    QVERIFY(DialogTester::records().size() > 0);
    bool visto = false;
    // The message may be recorded several times, once for each rejected change, so any of the
    // records may match. Only its beginning is compared, as the rest is the detail of the error.
    for (const ui::DialogRecord& r : DialogTester::records())
      visto = visto || r.text.startsWith(QStringLiteral("cmbHTamanoChange - ERROR: "));
    QVERIFY(visto);
  }

  // Ctrl+U starts [Config] Calculadora; without a calculator the screen says so.
  void calculadora()
  {
    QStringList lanzados;
    // Stands in for the real launcher: it notes the path and answers true, as if the program had
    // started.
    Calculadora::LanzaPrograma() = [&](const QString& p) {
      lanzados << p;
      return true;
    };
    // The path has to reach the launcher exactly as it is written here.
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("Config"), QStringLiteral("Calculadora"), QStringLiteral("/usr/bin/micalc"));
    auto frm = testenv::AbreCompras();
    testenv::PulsaCompra(*frm, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(lanzados, QStringList{QStringLiteral("/usr/bin/micalc")});
    // A launcher that answers false stands for a computer where the calculator cannot be started,
    // even though a path is configured.
    Calculadora::LanzaPrograma() = [](const QString&) { return false; };
    testenv::PulsaCompra(*frm, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(DialogTester::records().last().text, QStringLiteral("No se encontró una calculadora en este equipo."));
  }
};

// The .moc file included below has to stay at the end: the Q_OBJECT class is defined in a .cpp,
// and its meta-object code needs the full class definition above it.
TOLVAR_TEST_MAIN(TestComprasComandos)
#include "tst_ComprasComandos.moc"
