// The purchase search driven as the administrator would: each filter (quotes and injection
// texts included), the order and its direction, what a row shows and how it is painted,
// choosing, "Limpiar", "Salir", and what the dialog keeps in config.ini.
#include "support/ComprasAnteriores.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"
#include "fakes/Teclado.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/queries/BusquedaCompra.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using BusquedaCompra::TfrmBusquedaCompra;
using BusquedaCompra::TModeloCompras;
using ui::DialogTester;

namespace {

// Looked up through dm::dmDatos on each call instead of being kept, because every test opens and
// closes its own demo environment.
db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

// QWidget::hasFocus is true only inside the active window, so the focus checks and the keystrokes
// of the tests depend on this wait. A timeout only warns: the test goes on, and a later check says
// what went wrong.
void activa(QDialog& dlg)
{
  dlg.activateWindow();
  if (!QTest::qWaitForWindowActive(&dlg))
    qWarning("the dialog did not become active");
}

// Shows the dialog modally and runs f while it is on screen; "Salir" when f leaves it open.
int abre(TfrmBusquedaCompra& dlg, const std::function<void(TfrmBusquedaCompra&)>& f)
{
  // Queued before ShowModal because that call does not return until the dialog closes; f has to
  // run from inside it.
  DialogTester::queueModalResult([&](QDialog&) {
    activa(dlg);
    // A failed QCOMPARE or QVERIFY inside f returns from f alone, so control still reaches the
    // close below and the modal loop ends instead of hanging the run.
    f(dlg);
    // When f has already chosen a row or cancelled, the dialog is hidden and its result must stay
    // as it is; "Salir" is clicked only for a dialog still open.
    if (dlg.isVisible())
      dlg.btnCerrar->click();
    return dlg.result();
  });
  return dlg.ShowModal();
}

// Reads the model and not the view, so columns hidden on screen, such as the document, can be
// compared too. The texts come in row order, which makes each comparison a check of the sorting as
// well.
QStringList columnaDe(const TfrmBusquedaCompra& dlg, int col)
{
  QStringList r;
  for (int i = 0; i < dlg.Modelo()->rowCount(); ++i)
    r << dlg.Modelo()->index(i, col).data().toString();
  return r;
}

void elige(QComboBox* combo, const QString& texto)
{
  const int i = combo->findText(texto);
  // findText gives -1 for a missing entry, and setCurrentIndex(-1) would quietly clear the
  // selection. The macro leaves only this function: the test is marked as failed but its caller
  // carries on.
  QVERIFY2(i >= 0, qPrintable(texto));
  combo->setCurrentIndex(i);
}

// Replaces whatever the box holds: the old text is selected and deleted before typing. With an
// empty text the box simply ends up empty, which the "empty cash box" row relies on.
void teclea(QLineEdit* e, const QString& texto)
{
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  fakes::Teclea(e, texto);
}

// "Ascendente" and "Documento", nothing ticked: the list only moves when asked.
void sinFiltros(TfrmBusquedaCompra& dlg)
{
  // A click toggles, so this counts on the date filter being ticked when the dialog opens, as
  // configuracion checks. A second call on the same dialog would tick it again.
  dlg.chkFecha->click();
  // setChecked does not emit clicked, unlike the clicks orden uses to start a search. Both groups
  // are set because the expected lists are in ascending document order, while a dialog without
  // stored settings opens on direction 1, descending.
  dlg.rdgOrdenItems->button(BusquedaCompra::orDocumento)->setChecked(true);
  dlg.rgSentidoItems->button(0)->setChecked(true);
}

} // namespace

// Every test gets its own demo database with the same four purchases, written by init, and the
// expected lists are worked out from those four. Qt runs a _data function before init, so the
// tables name documents and articles by literal text and never by a generated key.
class TestBusquedaCompra : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Filled by init and emptied by cleanup, since the keys belong to one test's database. It lets a
  // test compare GetCompra() with a document it knows by name.
  QMap<QString, int> claves_;   // document -> compras.clave
  QString codArroz_;

private Q_SLOTS:
  void init()
  {
    testenv::AbreDemo(folder_);
    const int acme = testenv::ProveedorCompra(QStringLiteral("ACME"));
    const int luca = testenv::ProveedorCompra(QStringLiteral("D'LUCA"));
    // The next free key, or 1 when the table is empty, so the new user does not collide with one
    // the demo data already has.
    const int usuario =
        db::TSql(conn(), QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM usuarios")).Escalar().toInt();
    // The doubled quote is SQL for a single one: the stored name is MARIA O'NEIL, which the user
    // filter rows search by part.
    db::TSql(conn(), QStringLiteral("INSERT INTO usuarios (clave, login, nombre, tipousuario, estatus) "
                                    "VALUES (:c, 'MARIA', 'MARIA O''NEIL', 2, 'A')"))
        .p(QStringLiteral("c"), usuario)
        .Ejecuta();
    const int leche = testenv::ArticuloCompra(QStringLiteral("PC-LECHE"), QStringLiteral("LECHE PRUEBA"), 3, "10");
    codArroz_ = QStringLiteral("PC-ARROZ");
    const int arroz = testenv::ArticuloCompra(codArroz_, QStringLiteral("ARROZ PRUEBA"), 3, "20");

    const QDate hoy = QDate::currentDate();
    // Writes one purchase dated dias days before today and remembers its key. Total, tax and
    // payment are the same for all four, so the rows differ only in what the filters and orders
    // look at.
    auto compra = [&](const char* doc, int caja, int prov, int dias, QTime hora, const char* estatus, int usr,
                      std::vector<int> articulos, const char* pago) {
      testenv::TCompraAnterior c;
      c.documento = QString::fromLatin1(doc);
      c.caja = caja;
      c.proveedor = prov;
      c.fecha = hoy.addDays(-dias);
      c.hora = hora;
      c.estatus = QLatin1String(estatus);
      c.usuario = usr;
      c.total = QStringLiteral("116");
      c.iva = QStringLiteral("16");
      for (int a : articulos)
        c.renglones.push_back({a, QStringLiteral("1"), QStringLiteral("100")});
      c.pagos = {{QString::fromLatin1(pago), QStringLiteral("116")}};
      claves_[c.documento] = testenv::EscribeCompraAnterior(conn(), c);
    };
    // Two purchases fall on today, 09:00 and 15:00, so only the time can put FAC-001 before
    // FAC-002 when ordering by date.
    compra("FAC-001", 1, acme, 0, QTime(9, 0), "A", 1, {leche}, "EFECTIVO");
    compra("FAC-002", 2, luca, 0, QTime(15, 0), "C", usuario, {arroz}, "CREDITO");
    // Yesterday at 18:00 is the latest hour of the four but not the latest date: an order by time
    // alone would put this purchase last instead of before today's.
    compra("O'BRIEN-7", 1, luca, 1, QTime(18, 0), "A", 1, {leche, arroz}, "TARJETA");
    compra("REM-9", 3, acme, 5, QTime(8, 0), "A", usuario, {arroz}, "EFECTIVO");
  }
  void cleanup()
  {
    claves_.clear();
    testenv::CierraDemo(folder_);
  }

  // Each filter alone, and two together; a text left null leaves its filter unticked. Dates:
  // days back from today, -1 unticked. Every text goes to the database as typed, quotes too.
  void filtros_data()
  {
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<QString>("estatus");
    QTest::addColumn<QString>("proveedor");
    QTest::addColumn<QString>("usuario");
    QTest::addColumn<int>("desde");
    QTest::addColumn<int>("hasta");
    QTest::addColumn<QString>("tipoPago");
    QTest::addColumn<QStringList>("esperado");
    // A null text, distinct from "": null leaves the filter unticked, while "" ticks it and types
    // nothing.
    const QString n;
    QTest::newRow("start state: today") << n << n << n << n << n << n << 0 << 0 << n
                                        << QStringList{"FAC-001", "FAC-002"};
    // Both ends count: REM-9 is exactly 5 days old and O'BRIEN-7 exactly 1, and today's two
    // purchases stay out.
    QTest::newRow("date range") << n << n << n << n << n << n << 5 << 1 << n << QStringList{"O'BRIEN-7", "REM-9"};
    QTest::newRow("document prefix") << "FAC" << n << n << n << n << n << -1 << -1 << n
                                     << QStringList{"FAC-001", "FAC-002"};
    // Typed in lower case against O'BRIEN-7, so the match must ignore case as well as accept the
    // quote.
    QTest::newRow("document with a quote") << "o'b" << n << n << n << n << n << -1 << -1 << n
                                           << QStringList{"O'BRIEN-7"};
    // Taken as plain text this is a prefix that none of the four documents has, so the list must
    // be empty.
    QTest::newRow("document injection text") << "' OR ''='" << n << n << n << n << n << -1 << -1 << n
                                             << QStringList{};
    QTest::newRow("cash box") << n << "2" << n << n << n << n << -1 << -1 << n << QStringList{"FAC-002"};
    // A ticked filter with nothing in it matches no purchase; it is not treated as if it were
    // unticked.
    QTest::newRow("empty cash box") << n << "" << n << n << n << n << -1 << -1 << n << QStringList{};
    // O'BRIEN-7 also has a line of PC-LECHE: one matching line is enough, and the purchase is
    // listed once.
    QTest::newRow("article") << n << n << "PC-ARROZ" << n << n << n << -1 << -1 << n
                             << QStringList{"FAC-002", "O'BRIEN-7", "REM-9"};
    QTest::newRow("article with a quote") << n << n << "PC-'X" << n << n << n << -1 << -1 << n << QStringList{};
    QTest::newRow("cancelled") << n << n << n << "CANCELADA" << n << n << -1 << -1 << n << QStringList{"FAC-002"};
    QTest::newRow("active") << n << n << n << "ACTIVA" << n << n << -1 << -1 << n
                            << QStringList{"FAC-001", "O'BRIEN-7", "REM-9"};
    QTest::newRow("supplier with a quote") << n << n << n << n << "D'LUCA" << n << -1 << -1 << n
                                           << QStringList{"FAC-002", "O'BRIEN-7"};
    QTest::newRow("user, part of the name with a quote") << n << n << n << n << n << "o'ne" << -1 << -1 << n
                                                         << QStringList{"FAC-002", "REM-9"};
    // % and _ are letters of the name, not wildcards; the box keeps what a name can hold.
    QTest::newRow("user: % is a letter") << n << n << n << n << n << "%" << -1 << -1 << n << QStringList{};
    // As a wildcard, _ would match the space in MARIA O'NEIL and bring FAC-002 and REM-9.
    QTest::newRow("user: _ is a letter") << n << n << n << n << n << "MARIA_O" << -1 << -1 << n << QStringList{};
    QTest::newRow("user: a full box of percent signs")
        << n << n << n << n << n << QString(50, QLatin1Char('%')) << -1 << -1 << n << QStringList{};
    QTest::newRow("user injection text") << n << n << n << n << n << "' OR ''='" << -1 << -1 << n << QStringList{};
    QTest::newRow("payment kind") << n << n << n << n << n << n << -1 << -1 << "CREDITO" << QStringList{"FAC-002"};
    // Filters narrow each other: of the three active purchases, O'BRIEN-7 drops out because its
    // supplier is D'LUCA.
    QTest::newRow("supplier and status") << n << n << n << "ACTIVA" << "ACME" << n << -1 << -1 << n
                                         << QStringList{"FAC-001", "REM-9"};
  }
  void filtros()
  {
    QFETCH(QString, documento);
    QFETCH(QString, caja);
    QFETCH(QString, articulo);
    QFETCH(QString, estatus);
    QFETCH(QString, proveedor);
    QFETCH(QString, usuario);
    QFETCH(int, desde);
    QFETCH(int, hasta);
    QFETCH(QString, tipoPago);
    QFETCH(QStringList, esperado);

    TfrmBusquedaCompra dlg;
    abre(dlg, [&](TfrmBusquedaCompra& d) {
      sinFiltros(d);
      auto texto = [](QCheckBox* chk, QLineEdit* e, const QString& valor) {
        if (valor.isNull())
          return;
        chk->click();
        // Ticking the filter must itself move the focus to its box. This is checked before teclea,
        // which sets the focus on its own and would hide a failure.
        QCOMPARE(e->hasFocus(), true);
        teclea(e, valor);
      };
      auto lista = [](QCheckBox* chk, QComboBox* combo, const QString& valor) {
        if (valor.isNull())
          return;
        chk->click();
        elige(combo, valor);
      };
      texto(d.chkDocumento, d.txtDocumentoBusq, documento);
      texto(d.chkCaja, d.txtCajaBusq, caja);
      texto(d.chkArticulo, d.txtArticulo, articulo);
      lista(d.chkEstatus, d.cmbEstatus, estatus);
      lista(d.chkProveedor, d.cmbProveedor, proveedor);
      texto(d.chkUsuario, d.txtUsuarioBusq, usuario);
      lista(d.chkTipoPago, d.cmbTipoPago, tipoPago);
      if (desde >= 0) {
        // sinFiltros left the date filter unticked, so this click ticks it again. That is also how
        // the "start state" row gets its range of today to today.
        d.chkFecha->click();
        d.dtInicio->setDate(QDate::currentDate().addDays(-desde));
        d.dtFinal->setDate(QDate::currentDate().addDays(-hasta));
      }
      testenv::clic(d.btnBuscar);
      QCOMPARE(columnaDe(d, TModeloCompras::colDocumento), esperado);
      QCOMPARE(d.txtRegistros->text(), QString::number(esperado.size()));
    });
    // A database error would have shown the error box.
    QCOMPARE(testenv::mensajes(), QStringList{});
  }

  // The order entry and its direction; picking a direction searches at once. Fecha orders by
  // date and then time.
  void orden_data()
  {
    QTest::addColumn<int>("orden");
    QTest::addColumn<bool>("descendente");
    QTest::addColumn<int>("columna");
    QTest::addColumn<QStringList>("esperado");
    const int doc = TModeloCompras::colDocumento;
    QTest::newRow("Documento ASC") << 0 << false << doc << QStringList{"FAC-001", "FAC-002", "O'BRIEN-7", "REM-9"};
    QTest::newRow("Documento DESC") << 0 << true << doc << QStringList{"REM-9", "O'BRIEN-7", "FAC-002", "FAC-001"};
    // Three purchases tie on ACTIVA and their order among themselves is not part of the check, so
    // the sorted column is compared and not the documents. The supplier rows do the same.
    QTest::newRow("Estatus ASC") << 1 << false << int(TModeloCompras::colEstatus)
                                 << QStringList{"ACTIVA", "ACTIVA", "ACTIVA", "CANCELADA"};
    QTest::newRow("Estatus DESC") << 1 << true << int(TModeloCompras::colEstatus)
                                  << QStringList{"CANCELADA", "ACTIVA", "ACTIVA", "ACTIVA"};
    QTest::newRow("Proveedor ASC") << 2 << false << int(TModeloCompras::colProveedor)
                                   << QStringList{"ACME", "ACME", "D'LUCA", "D'LUCA"};
    QTest::newRow("Proveedor DESC") << 2 << true << int(TModeloCompras::colProveedor)
                                    << QStringList{"D'LUCA", "D'LUCA", "ACME", "ACME"};
    // Dates run 5 days ago, yesterday, today, today; the last two are separated by 09:00 and
    // 15:00. Comparing documents shows the time being used, which the date column could not.
    QTest::newRow("Fecha ASC") << 3 << false << doc << QStringList{"REM-9", "O'BRIEN-7", "FAC-001", "FAC-002"};
    QTest::newRow("Fecha DESC") << 3 << true << doc << QStringList{"FAC-002", "FAC-001", "O'BRIEN-7", "REM-9"};
  }
  void orden()
  {
    QFETCH(int, orden);
    QFETCH(bool, descendente);
    QFETCH(int, columna);
    QFETCH(QStringList, esperado);
    TfrmBusquedaCompra dlg;
    abre(dlg, [&](TfrmBusquedaCompra& d) {
      d.chkFecha->click();
      d.rdgOrdenItems->button(orden)->click();
      // Neither opening the dialog nor picking the order entry runs a search; the list fills only
      // with the direction click below.
      QCOMPARE(d.Modelo()->rowCount(), 0);
      // The wanted direction may already be the checked one. Clicking a checked radio button emits
      // clicked but not toggled, so the search has to follow the click and not a change of state.
      QTest::mouseClick(d.rgSentidoItems->button(descendente ? 1 : 0), Qt::LeftButton);
      QCOMPARE(columnaDe(d, columna), esperado);
    });
  }

  // What a row shows and how it is painted: light blue active, salmon cancelled.
  void fila()
  {
    TfrmBusquedaCompra dlg;
    abre(dlg, [&](TfrmBusquedaCompra& d) {
      sinFiltros(d);
      testenv::clic(d.btnBuscar);
      // Row 1 is FAC-002 because sinFiltros sorts by document ascending; row 0 is FAC-001, the
      // active purchase used for the other colour.
      const QModelIndex i = d.Modelo()->index(1, 0);   // FAC-002
      QStringList celdas;
      for (int c = 0; c < TModeloCompras::colCount; ++c)
        celdas << d.Modelo()->index(1, c).data().toString();
      // The amounts add up as 100.00 + 16.00 + 0.00 = 116.00. The last two cells, document and
      // supplier, come from the model although the view hides those columns.
      QCOMPARE(celdas, (QStringList{"2", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), "", "CANCELADA",
                                    "100.00", "16.00", "0.00", "116.00", "FAC-002", "D'LUCA"}));
      QCOMPARE(i.data(Qt::BackgroundRole).value<QColor>(), ui::StringToColor(QStringLiteral("$0099A7F7")));
      // Column 3 here and column 0 above: the colour goes with the purchase's status and is not
      // limited to the status cell.
      QCOMPARE(d.Modelo()->index(0, 3).data(Qt::BackgroundRole).value<QColor>(),
               ui::StringToColor(QStringLiteral("$00DCBFA5")));
      QVERIFY(d.lstCompras->isColumnHidden(TModeloCompras::colDocumento));
      QVERIFY(d.lstCompras->isColumnHidden(TModeloCompras::colProveedor));
      QVERIFY(!d.lstCompras->isColumnHidden(TModeloCompras::colRfc));
    });
  }

  // A double-click on a row chooses it; on an empty list it does nothing and the dialog stays.
  void elegir()
  {
    TfrmBusquedaCompra dlg;
    const int r = abre(dlg, [&](TfrmBusquedaCompra& d) {
      // The date filter is still on as the dialog opened, so only today's two purchases are found.
      testenv::clic(d.btnBuscar);
      QCOMPARE(d.Modelo()->rowCount(), 2);
      testenv::dobleClicNombre(d.lstCompras, TModeloCompras::colTotal, QStringLiteral("116.00"));
    });
    QCOMPARE(r, ui::mrOk);
    // Both rows show 116.00, so the double-click may land on either; the test asks only for the
    // key of a purchase that init wrote.
    QVERIFY(claves_.values().contains(dlg.GetCompra()));

    TfrmBusquedaCompra vacio;
    const int r2 = abre(vacio, [&](TfrmBusquedaCompra& d) {
      d.chkDocumento->click();
      teclea(d.txtDocumentoBusq, QStringLiteral("NADA"));
      testenv::clic(d.btnBuscar);
      QCOMPARE(d.Modelo()->rowCount(), 0);
      QTest::mouseDClick(d.lstCompras->viewport(), Qt::LeftButton);
      // The select button must refuse an empty list as well. The dialog stays open, abre then
      // closes it with "Salir", and that gives the mrCancel and key 0 checked below.
      testenv::clic(d.btnSeleccionar);
      QVERIFY(d.isVisible());
    });
    QCOMPARE(r2, ui::mrCancel);
    QCOMPARE(vacio.GetCompra(), 0);
  }

  // Enter chooses while the list has the focus and searches elsewhere.
  void enter()
  {
    TfrmBusquedaCompra dlg;
    const int r = abre(dlg, [&](TfrmBusquedaCompra& d) {
      sinFiltros(d);
      d.chkDocumento->click();
      teclea(d.txtDocumentoBusq, QStringLiteral("REM"));
      // Return in a text box must search and leave the dialog open; the same key pressed in the
      // list further down closes it with a choice.
      QTest::keyClick(d.txtDocumentoBusq, Qt::Key_Return);
      QCOMPARE(columnaDe(d, TModeloCompras::colDocumento), QStringList{"REM-9"});
      QVERIFY(d.isVisible());
      d.lstCompras->setFocus();
      // In a QDialog, Return presses the default button, so moving the focus to the list has to
      // make the select button the default one.
      QVERIFY(d.btnSeleccionar->isDefault());
      QTest::keyClick(d.lstCompras, Qt::Key_Return);
    });
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(dlg.GetCompra(), claves_.value(QStringLiteral("REM-9")));
  }

  // "Salir", Escape and the close box give no choice.
  void salir_data()
  {
    QTest::addColumn<int>("como");
    QTest::newRow("Salir") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
  }
  void salir()
  {
    QFETCH(int, como);
    TfrmBusquedaCompra dlg;
    const int r = abre(dlg, [&](TfrmBusquedaCompra& d) {
      testenv::clic(d.btnBuscar);
      // A row is made current first, so that leaving without a choice has something to discard;
      // with nothing selected, a key of 0 would prove little.
      d.lstCompras->setCurrentIndex(d.Modelo()->index(0, 0));
      if (como == 0)
        testenv::clic(d.btnCerrar);
      else if (como == 1)
        QTest::keyClick(d.lstCompras, Qt::Key_Escape);
      else
        d.close();
    });
    QCOMPARE(r, ui::mrCancel);
    QCOMPARE(dlg.GetCompra(), 0);
  }

  // "Limpiar" empties the texts and the supplier list; the supplier filter then matches none.
  void limpiar()
  {
    TfrmBusquedaCompra dlg;
    abre(dlg, [&](TfrmBusquedaCompra& d) {
      sinFiltros(d);
      d.chkDocumento->click();
      teclea(d.txtDocumentoBusq, QStringLiteral("FAC"));
      d.chkCaja->click();
      teclea(d.txtCajaBusq, QStringLiteral("7"));
      testenv::clic(d.btnLimpiar);
      QCOMPARE(d.txtDocumentoBusq->text(), QString());
      // The cash box goes back to 1 and not to an empty text, which as a ticked filter would match
      // nothing.
      QCOMPARE(d.txtCajaBusq->text(), QStringLiteral("1"));
      QCOMPARE(d.cmbProveedor->count(), 0);
      testenv::clic(d.btnBuscar);
      // Both filters are still ticked: the empty document prefix matches everything, and cash box
      // 1 leaves FAC-001 and O'BRIEN-7.
      QCOMPARE(columnaDe(d, TModeloCompras::colDocumento), (QStringList{"FAC-001", "O'BRIEN-7"}));
      d.chkProveedor->click();
      testenv::clic(d.btnBuscar);
      QCOMPARE(d.Modelo()->rowCount(), 0);
    });
  }

  // [BusquedaCompra]: the stored order and direction select their entries (an order out of
  // range selects "Documento"); closing writes the direction always and the order only when
  // it changed.
  void configuracion_data()
  {
    QTest::addColumn<QString>("orden");      // stored; null: none
    QTest::addColumn<QString>("sentido");
    QTest::addColumn<int>("eligeOrden");     // -1: left as it opens
    QTest::addColumn<int>("ordenVisto");
    QTest::addColumn<int>("sentidoVisto");
    QTest::addColumn<QString>("ordenEscrito");
    QTest::addColumn<QString>("sentidoEscrito");
    const QString n;
    // With nothing stored the dialog opens on "Documento" descending, and closing it writes the
    // direction but no order.
    QTest::newRow("fresh") << n << n << -1 << 0 << 1 << n << "1";
    QTest::newRow("stored Fecha ascending") << "3" << "0" << -1 << 3 << 0 << "3" << "0";
    // -3 is out of range, so entry 0 is selected; that differs from the stored value, so closing
    // replaces it with 0 even though the user picked nothing.
    QTest::newRow("negative order") << "-3" << "1" << -1 << 0 << 1 << "0" << "1";
    // ordenVisto is read before the test picks anything: it opens on the stored 1, then entry 2 is
    // clicked and 2 is written.
    QTest::newRow("changed order") << "1" << "1" << 2 << 1 << 1 << "2" << "1";
  }
  void configuracion()
  {
    QFETCH(QString, orden);
    QFETCH(QString, sentido);
    QFETCH(int, eligeOrden);
    QFETCH(int, ordenVisto);
    QFETCH(int, sentidoVisto);
    QFETCH(QString, ordenEscrito);
    QFETCH(QString, sentidoEscrito);
    const QString seccion = QStringLiteral("BusquedaCompra");
    {
      // This object lives in a block of its own so that it is gone before the dialog is built and
      // reads the same file.
      ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
      ini.EraseSection(seccion);
      if (!orden.isNull())
        ini.WriteString(seccion, QStringLiteral("Orden"), orden);
      if (!sentido.isNull())
        ini.WriteString(seccion, QStringLiteral("Sentido"), sentido);
    }
    TfrmBusquedaCompra dlg;
    // Checked before the dialog is shown: the stored settings must already be applied once the
    // constructor returns.
    QCOMPARE(dlg.rdgOrdenItems->checkedId(), ordenVisto);
    QCOMPARE(dlg.rgSentidoItems->checkedId(), sentidoVisto);
    QVERIFY(dlg.chkFecha->isChecked());
    QCOMPARE(dlg.dtInicio->date(), QDate::currentDate());
    abre(dlg, [&](TfrmBusquedaCompra& d) {
      if (eligeOrden >= 0)
        d.rdgOrdenItems->button(eligeOrden)->click();
    });
    // Opened only after abre has returned, because the dialog writes its settings when it closes.
    const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    auto valor = [&](const char* clave) {
      return ini.ValueExists(seccion, QLatin1String(clave)) ? ini.ReadString(seccion, QLatin1String(clave), QString())
                                                            : QString();
    };
    QCOMPARE(valor("Orden"), ordenEscrito);
    QCOMPARE(valor("Sentido"), sentidoEscrito);
  }
};

// The .moc include that follows is required because the Q_OBJECT class is declared in a .cpp file
// and not in a header.
TOLVAR_TEST_MAIN(TestBusquedaCompra)
#include "tst_BusquedaCompra.moc"
