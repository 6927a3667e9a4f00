// The orders search driven as a cashier would: the filters by customer (quotes, accents, an
// empty text), dates and number, the three orders, choosing, clearing, and what the dialog
// remembers.
#include "support/TestEnv.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"
#include "fakes/Teclado.h"

#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/queries/Pedidos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using money::Currency;
using Pedidos::TfrmPedidos;
using ui::DialogTester;

namespace {

// The parse result is dereferenced unchecked, so texto has to be a well-formed amount such as
// "1234.5".
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// ShowModal blocks until the dialog closes, so the handler that plays the cashier is queued first.
// The mrCancel it returns ends a dialog that f left open; when f closes it by choosing a row, that
// result stands, as eligeConDobleClic expects with mrOk.
int abre(TfrmPedidos& dlg, const std::function<void(TfrmPedidos&)>& f) {
  DialogTester::queueModalResult([&](QDialog&) {
    dlg.activateWindow();
    // The focus checks and typed keys in the tests depend on an active window; a failure here only
    // warns, and f still runs.
    if (!QTest::qWaitForWindowActive(&dlg)) qWarning("the dialog did not become active");
    f(dlg);
    return ui::mrCancel;
  });
  return dlg.ShowModal();
}

// Clicks only when the state differs, since a click toggles. The point 8 pixels from the left
// edge, at mid height, falls on the box itself however wide the widget is laid out.
void marca(QCheckBox* chk, bool si) {
  if (chk->isChecked() != si) QTest::mouseClick(chk, Qt::LeftButton, {}, QPoint(8, chk->height() / 2));
}

} // namespace

class TestPedidos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // The fixture's own connection, used to seed rows and look up keys. It has to be released before
  // the folder is closed, as cleanup does.
  std::unique_ptr<db::TZConnection> conn_;
  QMap<int, int> ventas_;  // order number -> ventas.clave
  // Read once, so the seeded dates, the filter limits and the expected text all count from the
  // same day.
  const QDate hoy_ = QDate::currentDate();

  // Writes one order through EscribeVenta and keeps its key in ventas_. The customer must already
  // exist in clientes, because its key is looked up by name.
  void pedido(int numero, const QString& cliente, int diasAtras, const char* estatus = "A", const char* total = "100") {
    testenv::VentaFixture v;
    v.tipo = QStringLiteral("P");
    v.numero = numero;
    // Alternates between 1 and 2: order 2 gets 2 % 2 + 1 = 1, the value columnas expects, and
    // order 3 gets 2.
    v.caja = numero % 2 + 1;
    v.fecha = hoy_.addDays(-diasAtras);
    // An empty name stands for a deleted customer: 9999 is stored as the key and the search is
    // expected to show a blank name.
    v.cliente = cliente.isEmpty() ? 9999 : testenv::clave(*conn_, QStringLiteral("clientes"), cliente);
    v.estatus = QLatin1String(estatus);
    v.total = c(total);
    v.renglones = {{db::TSql(*conn_, QStringLiteral("SELECT FIRST 1 codigo FROM codigos")).Escalar().toString(), c("1")}};
    ventas_[numero] = testenv::EscribeVenta(*conn_, v);
  }
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }
  // Takes the numbers in the order the grid shows them, so comparing the list checks the sorting
  // as well as the filtering.
  static QStringList numeros(const TfrmPedidos& d) { return testenv::columna(d.grdListado, Pedidos::TPedidosModel::colNumero); }

private Q_SLOTS:
  // The rows are chosen so that each filter tells them apart. Orders 1 and 6 share a date, order 4
  // must stay out of every result, and order 5 has no customer name.
  void init() {
    testenv::AbreDemo(folder_);
    conn_ = folder_->connect();
    // The doubled quote is SQL's escape, so the stored name is JUAN D'ANGELO. It goes in before
    // order 6, which looks it up.
    db::TSql(*conn_, QStringLiteral("INSERT INTO clientes (nombre) VALUES ('JUAN D''ANGELO')")).Ejecuta();
    pedido(1, QStringLiteral("XOCHILT CASAS CHAVEZ"), 2);
    pedido(2, QString::fromUtf8("ROSA MARIA GUTIERREZ PEÑA"), 0, "A", "1234.5");
    pedido(3, QStringLiteral("KARLA FUENTE NOLASCO"), 5);
    pedido(4, QStringLiteral("KARLA FUENTE NOLASCO"), 1, "U");   // already sold
    pedido(5, QString(), 3);                                      // customer gone
    pedido(6, QStringLiteral("JUAN D'ANGELO"), 2);
    testenv::VentaFixture ticket;                                 // not an order
    ticket.numero = 7;
    ticket.renglones = {};
    testenv::EscribeVenta(*conn_, ticket);
  }
  void cleanup() {
    conn_.reset();
    testenv::CierraDemo(folder_);
  }

  void busca_data() {
    QTest::addColumn<bool>("porCliente");
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<int>("desde");   // days back; -1: no date filter
    QTest::addColumn<int>("hasta");
    QTest::addColumn<QString>("pedido");   // null: no number filter
    QTest::addColumn<int>("orden");
    QTest::addColumn<QStringList>("esperado");
    // The blank name of order 5 sorts first, then JUAN, KARLA, ROSA and XOCHILT.
    QTest::newRow("no filter, by customer") << false << "" << -1 << -1 << QString() << 0
                                            << QStringList{"5", "6", "3", "2", "1"};
    // Oldest first: 5, 3, 2, 2 and 0 days back. Orders 1 and 6 tie on the date and are expected in
    // number order.
    QTest::newRow("no filter, by date") << false << "" << -1 << -1 << QString() << 1 << QStringList{"3", "5", "1", "6", "2"};
    QTest::newRow("no filter, by number") << false << "" << -1 << -1 << QString() << 2
                                          << QStringList{"1", "2", "3", "5", "6"};
    QTest::newRow("customer part") << true << "rosa" << -1 << -1 << QString() << 0 << QStringList{"2"};
    QTest::newRow("customer with accent") << true << QString::fromUtf8("peña") << -1 << -1 << QString() << 0
                                          << QStringList{"2"};
    QTest::newRow("customer with a quote") << true << "d'angelo" << -1 << -1 << QString() << 0 << QStringList{"6"};
    QTest::newRow("quote alone") << true << "'" << -1 << -1 << QString() << 0 << QStringList{"6"};
    QTest::newRow("injection text") << true << "' OR ''='" << -1 << -1 << QString() << 0 << QStringList{};
    // % and _ are letters of the name, not wildcards, even filling the box.
    QTest::newRow("percent sign is a letter") << true << "%" << -1 << -1 << QString() << 0 << QStringList{};
    QTest::newRow("underscore is a letter") << true << "KARLA_FUENTE" << -1 << -1 << QString() << 0 << QStringList{};
    QTest::newRow("a full box of percent signs")
        << true << QString(75, QLatin1Char('%')) << -1 << -1 << QString() << 0 << QStringList{};
    // A ticked filter with no text still demands a customer: order 5 drops out, though it appears
    // when the filter is off.
    QTest::newRow("empty customer text") << true << "" << -1 << -1 << QString() << 0 << QStringList{"6", "3", "2", "1"};
    // Both ends count: from 3 to 2 days back takes in order 5 on the first day and orders 1 and 6
    // on the last.
    QTest::newRow("both limit days") << false << "" << 3 << 2 << QString() << 1 << QStringList{"5", "1", "6"};
    QTest::newRow("one day") << false << "" << 0 << 0 << QString() << 0 << QStringList{"2"};
    QTest::newRow("number") << false << "" << -1 << -1 << QStringLiteral("3") << 0 << QStringList{"3"};
    QTest::newRow("number of a sold order") << false << "" << -1 << -1 << QStringLiteral("4") << 0 << QStringList{};
    // Empty but not null, so the number filter is ticked with nothing in its box; it finds nothing
    // instead of being ignored.
    QTest::newRow("number box emptied") << false << "" << -1 << -1 << QStringLiteral("") << 0 << QStringList{};
    // The box drops the quote, leaving 6.
    QTest::newRow("number with a quote typed") << false << "" << -1 << -1 << QStringLiteral("'6") << 0 << QStringList{"6"};
    QTest::newRow("customer and dates") << true << "KARLA" << 6 << 0 << QString() << 0 << QStringList{"3"};
    // Longer than any stored name (75): the box keeps what a name can hold, and no name matches.
    QTest::newRow("customer text past the name's length")
        << true << QStringLiteral("KARLA FUENTE NOLASCO") + QString(80, QLatin1Char('X')) << -1 << -1 << QString() << 0
        << QStringList{};
  }
  void busca() {
    QFETCH(bool, porCliente);
    QFETCH(QString, cliente);
    QFETCH(int, desde);
    QFETCH(int, hasta);
    QFETCH(QString, pedido);
    QFETCH(int, orden);
    QFETCH(QStringList, esperado);
    TfrmPedidos dlg;
    // A failed check inside the lambda returns only from the lambda; abre then closes the dialog,
    // so the test does not hang.
    abre(dlg, [&](TfrmPedidos& d) {
      QCOMPARE(d.Modelo()->rowCount(), 0);
      marca(d.chkCliente, porCliente);
      QCOMPARE(d.txtCliente->isVisible(), porCliente);
      if (porCliente) {
        QVERIFY(d.txtCliente->hasFocus());
        fakes::Teclea(d.txtCliente, cliente);
      }
      marca(d.chkFecha, desde >= 0);
      QCOMPARE(d.dtFechaInicio->isVisible(), desde >= 0);
      if (desde >= 0) {
        d.dtFechaInicio->setDate(hoy_.addDays(-desde));
        d.dtFechaFinal->setDate(hoy_.addDays(-hasta));
      }
      marca(d.chkPedido, !pedido.isNull());
      if (!pedido.isNull()) {
        // The box does not start out blank (limpiar shows it resetting to "0"), and typing would
        // add to what is there.
        d.txtPedido->clear();
        fakes::Teclea(d.txtPedido, pedido);
      }
      d.rdgOrdenItems->button(orden)->click();
      // Turns an exception from the search, such as an engine error over odd text, into a failure
      // of this data row.
      try {
        if (porCliente) QTest::keyClick(d.txtCliente, Qt::Key_Return);   // Enter searches
        else testenv::clic(d.btnBuscar);
      } catch (const std::exception& e) {
        QFAIL(e.what());
      }
      QCOMPARE(numeros(d), esperado);
      QCOMPARE(d.txtRegistros->text(), QString::number(esperado.size()));
    });
    for (const ui::DialogRecord& r : DialogTester::records()) QCOMPARE(r.kind, ui::DialogKind::Modal);   // no message
  }

  void columnas() {
    TfrmPedidos dlg;
    abre(dlg, [&](TfrmPedidos& d) {
      testenv::clic(d.btnBuscar);
      // Finds order 2 by its number, so the cell checks do not depend on where sorting puts it.
      const int fila = int(numeros(d).indexOf(QStringLiteral("2")));
      using M = Pedidos::TPedidosModel;
      auto celda = [&](int col) { return d.Modelo()->index(fila, col).data().toString(); };
      QCOMPARE(celda(M::colCaja), QStringLiteral("1"));
      QCOMPARE(celda(M::colCliente), QString::fromUtf8("ROSA MARIA GUTIERREZ PEÑA"));
      QCOMPARE(celda(M::colFecha), hoy_.toString(QStringLiteral("dd/MM/yyyy")));
      QCOMPARE(celda(M::colHora), QStringLiteral("12:00:00"));
      QCOMPARE(celda(M::colTotal), QStringLiteral("1,234.50"));
      // Row 0 is order 5, because a fresh dialog sorts by customer and the blank name comes first.
      QCOMPARE(d.Modelo()->index(0, M::colCliente).data().toString(), QString());   // customer gone
      QVERIFY(d.grdListado->hasFocus());
    });
  }

  // Tab leaves the list for the next control at once, and Shift+Tab comes back to it.
  void tabuladorSaleDeLaLista() {
    TfrmPedidos dlg;
    abre(dlg, [&](TfrmPedidos& d) {
      testenv::clic(d.btnBuscar);
      // With several rows, a Tab that merely moved inside the list would be noticed.
      QVERIFY(d.grdListado->model()->rowCount() > 1);
      d.grdListado->setFocus();
      QTest::keyClick(d.grdListado, Qt::Key_Tab);
      QVERIFY(QApplication::focusWidget() != d.grdListado);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      QCOMPARE(QApplication::focusWidget(), d.grdListado);
    });
  }

  void eligeConDobleClic() {
    TfrmPedidos dlg;
    const int r = abre(dlg, [&](TfrmPedidos& d) {
      testenv::clic(d.btnBuscar);
      testenv::dobleClicNombre(d.grdListado, Pedidos::TPedidosModel::colNumero, QStringLiteral("3"));
    });
    QCOMPARE(r, ui::mrOk);
    // The dialog hands back the key of the ventas row, not the order number shown in the grid.
    QCOMPARE(dlg.ClaveVenta(), ventas_[3]);
  }

  // Tries the button twice without a row to choose: before any search, and after searching for 99,
  // which no order has. The dialog must stay open both times, and the key stays 0.
  void seleccionarSinFilasNoHaceNada() {
    TfrmPedidos dlg;
    const int r = abre(dlg, [&](TfrmPedidos& d) {
      testenv::clic(d.btnSeleccionar);
      QVERIFY(d.isVisible());
      marca(d.chkPedido, true);
      d.txtPedido->clear();
      fakes::Teclea(d.txtPedido, QStringLiteral("99"));
      testenv::clic(d.btnBuscar);
      testenv::clic(d.btnSeleccionar);
      QVERIFY(d.isVisible());
      QTest::keyClick(d.grdListado, Qt::Key_Escape);
    });
    QCOMPARE(r, ui::mrCancel);
    QCOMPARE(dlg.ClaveVenta(), 0);
  }

  // Clearing empties the texts and puts the number back to "0", but leaves the filters ticked.
  void limpiar() {
    TfrmPedidos dlg;
    abre(dlg, [&](TfrmPedidos& d) {
      marca(d.chkCliente, true);
      marca(d.chkPedido, true);
      fakes::Teclea(d.txtCliente, QStringLiteral("rosa"));
      d.txtPedido->clear();
      fakes::Teclea(d.txtPedido, QStringLiteral("12"));
      testenv::clic(d.btnLimpiar);
      QCOMPARE(d.txtCliente->text(), QString());
      QCOMPARE(d.txtPedido->text(), QStringLiteral("0"));
      QVERIFY(d.chkCliente->isChecked() && d.chkPedido->isChecked());
    });
  }

  void reabreComoSeDejo() {
    {
      // The inner scope destroys this dialog before config.ini is read and before the second one
      // opens, so the state can only carry over through what was saved.
      TfrmPedidos dlg;
      abre(dlg, [&](TfrmPedidos& d) {
        marca(d.chkFecha, true);
        marca(d.chkPedido, true);
        d.rdgOrdenItems->button(2)->click();
        d.move(40, 50);
      });
    }
    QCOMPARE(ini().ReadString(QStringLiteral("Pedidos"), QStringLiteral("Cliente"), QString()), QStringLiteral("N"));
    QCOMPARE(ini().ReadString(QStringLiteral("Pedidos"), QStringLiteral("Fecha"), QString()), QStringLiteral("S"));
    QCOMPARE(ini().ReadString(QStringLiteral("Pedidos"), QStringLiteral("Orden"), QString()), QStringLiteral("2"));
    TfrmPedidos dlg;
    abre(dlg, [&](TfrmPedidos& d) {
      QVERIFY(!d.chkCliente->isChecked() && !d.txtCliente->isVisible());
      QVERIFY(d.chkFecha->isChecked() && d.dtFechaInicio->isVisible() && d.dtFechaFinal->isVisible());
      QVERIFY(d.chkPedido->isChecked() && d.txtPedido->isVisible());
      QCOMPARE(d.rdgOrdenItems->checkedId(), 2);
      // Filters and order are restored, but the search is not run again until asked for.
      QCOMPARE(d.Modelo()->rowCount(), 0);
    });
  }
};

TOLVAR_TEST_MAIN(TestPedidos)
#include "tst_Pedidos.moc"
