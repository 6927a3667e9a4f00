// The sales query driven as a manager would, on the demo shop with sales of our own: every
// search filter, the sums of the active documents (each once, whatever invoices it has), the
// numbering scope that follows the chosen type, the loaded sale's lines, payments, documents,
// invoices and serial numbers, the reprints, the change of customer and the Excel export read
// back from the file.
#include "support/LectorXlsx.h"
#include "support/PlantillasPrueba.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"
#include "support/VentasFixture.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DialogTesterMeanwhile.h"
#include "sales/ClientesBusq.h"
#include "sales/queries/ConsulVenta.h"
#include "sales/queries/ConsultaventaTypes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

using ConsulVenta::TfrmVentasConsulta;
using money::Currency;
using ui::DialogTester;

namespace {

// The text must be a well-formed amount, because the parsed result is dereferenced without a
// check.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// Taken afresh from the data module at each call, so it follows the database that init opens for
// each test. The window works through this connection too, which is why a test can look at
// InTransaction() after the window has finished.
db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

// Returns the first value of the query as trimmed text, or an empty string when there is no valid
// value, so a toInt() on it gives 0. The one parameter must be called :p, and it is bound only
// when a valid p is passed.
QString valor(const QString& sql, const QVariant& p = {}) {
  db::TSql s(conn(), sql);
  if (p.isValid()) s.p(QStringLiteral("p"), p);
  const QVariant v = s.Escalar();
  return v.isValid() ? v.toString().trimmed() : QString();
}

// Runs the statement as it stands, with nothing bound: values are put into the text by the caller,
// who must double any quotes. Tests also use it to play the part of another register changing the
// data.
void ejecuta(const QString& sql) { conn().ExecuteDirect(sql); }

// The name must match the whole column. An unknown customer gives 0, not an error.
int cliente(const char* nombre) { return valor(QStringLiteral("SELECT clave FROM clientes WHERE nombre = :p"), QString::fromUtf8(nombre)).toInt(); }

// The main code of the n-th article (from 0).
QString codigoDe(int n) {
  // ROWS counts from 1 and both ends are included, so n = 0 asks for ROWS 1 TO 1 and n = 40 for
  // ROWS 41 TO 41. When there are fewer codes the result is empty, which init checks for.
  return valor(QStringLiteral("SELECT codigo FROM codigos WHERE tipo = 'P' ORDER BY articulo, codigo ROWS %1 TO %1").arg(n + 1));
}

// Adds one payment row to a sale already written. It does not touch the sale's total, so the
// payments of a test sale need not add up to it.
void pago(int venta, int tipopago, const char* importe, const QString& referencia = {}) {
  db::TSql(conn(), QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, referencia, orden, comision) "
                                  "VALUES (:v, :t, :i, :r, 0, 0)"))
      .p(QStringLiteral("v"), venta)
      .p(QStringLiteral("t"), tipopago)
      .c(QStringLiteral("i"), c(importe))
      .p(QStringLiteral("r"), referencia)
      .Ejecuta();
}

// Every invoice gets the same date and hour, so two invoices of one sale can't be told apart by
// time, only by what else the rows hold, such as the uuid.
void factura(int venta, const QString& uuid) {
  db::TSql(conn(), QStringLiteral("INSERT INTO facturas (venta, uuid, nombrefactura, fecha, hora) "
                                  "VALUES (:v, :u, :n, CURRENT_DATE, '10:30:00')"))
      .p(QStringLiteral("v"), venta)
      .p(QStringLiteral("u"), uuid)
      .p(QStringLiteral("n"), uuid + QStringLiteral(".xml"))
      .Ejecuta();
}

// Chooses by the exact text, as the user sees it. The check returns from this helper only: after a
// failure the calling test still runs on with the earlier choice, although it is already marked as
// failed.
void escoge(QComboBox* combo, const QString& texto) {
  const int i = combo->findText(texto);
  QVERIFY2(i >= 0, qPrintable(texto));
  combo->setCurrentIndex(i);
}

} // namespace

// Each test function, and each data row of one, runs between its own init and cleanup. init fills
// the shop but opens no window: a test first changes the rows or settings it needs and then calls
// abre, so that the window starts from them.
class TestConsulVenta : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Null until the test calls abre; cleanup destroys it before the demo database is closed.
  std::unique_ptr<TfrmVentasConsulta> w_;
  // The sales of the shop, by name.
  QMap<QString, int> ventas_;
  // The document number that the fixture reports as written, under the same names as ventas_.
  // Reading an unknown name with [] gives 0 and adds it to the map.
  QMap<QString, int> numeros_;
  QString codigoA_, codigoB_;
  // Key of the second user, the only one whose name holds PEREZ among those that init adds.
  int luis_ = 0;

  // Writes a sale with its document and lines and files its key and number under the given name.
  // The other helpers and the expected lists refer to sales by that name, so using a name twice
  // hides the earlier sale.
  int venta(const QString& tipo, int numero, int caja, const QDate& fecha, int cliente, const QString& estatusDoc,
            const std::vector<testenv::RenglonFixture>& renglones, const char* nombre) {
    testenv::VentaFixture v;
    v.tipo = tipo;
    v.numero = numero;
    v.caja = caja;
    v.fecha = fecha;
    v.cliente = cliente;
    v.estatusComprobante = estatusDoc;
    v.renglones = renglones;
    int n = 0;
    // The fixture returns the key of the sale and gives the document number back through n.
    const int clave = testenv::EscribeVenta(conn(), v, &n);
    ventas_[QLatin1String(nombre)] = clave;
    numeros_[QLatin1String(nombre)] = n;
    return clave;
  }

  // The window is shown before InicializaModulo is called. Settings such as the default document
  // type must be in the database by now: numeracionSigueAlTipo writes them before it calls this.
  void abre() {
    w_ = std::make_unique<TfrmVentasConsulta>();
    w_->resize(1200, 700);
    testenv::muestra(w_.get());
    w_->InicializaModulo();
  }

  // Every filter off.
  void sinFiltros() {
    // The window does not open with all of them off: with TICKET as default type, for example, the
    // type filter is on. Clearing all ten makes the rows found depend only on what the test turns
    // on afterwards.
    for (QCheckBox* chk : {w_->chkArticulo, w_->chkCaja, w_->chkCliente, w_->chkEstatus, w_->chkFecha, w_->chkNoComp,
                           w_->chkComprobante, w_->chkTipoPago, w_->chkUsuario, w_->chkTotal})
      chk->setChecked(false);
  }

  // "type number" of the listed rows, in list order.
  QStringList listados() {
    QStringList r;
    for (const auto& f : w_->Filas()) r << f->Tipo + QString::number(f->Numero);
    return r;
  }
  QString doc(const char* nombre, const char* tipo) { return QLatin1String(tipo) + QString::number(numeros_[QLatin1String(nombre)]); }

  // Makes the row of a named sale the current one. The sale is found by its key, and its position
  // in Filas() is used as the row of the list, so the two must be in the same order. A search that
  // lists the sale must have run before.
  void enfoca(const char* nombre) {
    const int clave = ventas_[QLatin1String(nombre)];
    for (size_t i = 0; i < w_->Filas().size(); ++i)
      if (w_->Filas()[i]->Venta == clave) {
        w_->lstVentas->setFocus();
        w_->lstVentas->setCurrentIndex(w_->lstVentas->model()->index(int(i), 0));
        return;
      }
    // Reached when the sale is not listed. It marks the test as failed but returns from this
    // helper only, so the test goes on with whatever row was current.
    QFAIL(nombre);
  }

  // The note shown and selected in the window, and the customer search queued to choose
  // XOCHILT CASAS CHAVEZ when the customer box's button opens it.
  void eligeNotaParaXochilt() { eligeParaXochilt("NOTA", "nota"); }
  // Leaves everything ready for the change of customer: the sale is loaded and the search dialog
  // has its answer queued, but nothing has been opened yet. The caller queues the reply to the
  // question and then clicks the customer box's button.
  void eligeParaXochilt(const char* tipo, const char* nombre) {
    abre();
    sinFiltros();
    w_->chkComprobante->setChecked(true);
    escoge(w_->cmbComprobante, QLatin1String(tipo));
    testenv::clic(w_->btnBuscar);
    enfoca(nombre);
    testenv::clic(w_->btnSeleccionar);
    // Queued before the click, because the dialog is modal: the click does not return until the
    // dialog closes, so the test could not act on it afterwards. The cast is not checked, so the
    // next modal dialog to open must be the customer search.
    DialogTester::queueModal([](QDialog& d) {
      auto& busq = static_cast<ClientesBusq::TfrmClientesBusq&>(d);
      testenv::dobleClicNombre(busq.lstClientes, ClientesBusq::TClientesGridModel::colNombre, QStringLiteral("XOCHILT CASAS CHAVEZ"));
    });
  }

  // A line of the sale "ticket" with the article of code A.
  void lineaDelTicket(int orden, int juego, const char* cant, const char* precio, const char* desc, const char* iva) {
    // The IVA is the amount stored for the line, not a rate: 3 at 10.00 less 15 % is 25.50, and 16
    // % of that gives the 4.08 used below. The line is added to those the sale has already, so the
    // tests first delete the one that init wrote.
    db::TSql(conn(), QStringLiteral("INSERT INTO ventasdet (venta, orden, articulo, cantidad, precio, descuento, iva, juego) "
                                    "VALUES (:v, :o, :a, :c, :p, :d, :i, :j)"))
        .p(QStringLiteral("v"), ventas_[QStringLiteral("ticket")]).p(QStringLiteral("o"), orden)
        .p(QStringLiteral("a"), testenv::ArticuloDeCodigo(conn(), codigoA_))
        .c(QStringLiteral("c"), c(cant)).c(QStringLiteral("p"), c(precio)).c(QStringLiteral("d"), c(desc))
        .c(QStringLiteral("i"), c(iva)).p(QStringLiteral("j"), juego).Ejecuta();
  }

  // The window opened, the tickets searched and the sale "ticket" loaded with Enter.
  void cargaTicket() {
    // Call it after the last change to the sale, its lines or the settings, since the window shows
    // what it reads when the sale is loaded.
    abre();
    sinFiltros();
    w_->chkComprobante->setChecked(true);
    escoge(w_->cmbComprobante, QStringLiteral("TICKET"));
    testenv::clic(w_->btnBuscar);
    enfoca("ticket");
    QTest::keyClick(w_->lstVentas, Qt::Key_Return);
  }

private Q_SLOTS:
  // Fills the shop with the same sales for each test. Numbers, boxes, dates, states and totals are
  // chosen so that each filter separates some sales from the others; changing one of them changes
  // the expected lists of several tests.
  void init() {
    testenv::AbreDemo(folder_);
    // User 1 is the one the window shows as ADMINISTRADOR, and the one whose privileges
    // cambioDeClientePermisoRetirado takes away.
    rezConsts::iUsuarioActual = 1;
    codigoA_ = codigoDe(0);
    // Must belong to another article than code A: the search by code A expects only the ticket and
    // the adjustment.
    codigoB_ = codigoDe(40);
    QVERIFY(!codigoA_.isEmpty() && !codigoB_.isEmpty());
    // RETURNING makes the insert give back a value, so valor can run it and read the new key in
    // one step.
    luis_ = valor(QStringLiteral("INSERT INTO usuarios (login, contra, nombre, estatus) VALUES ('LUIS', '', 'LUIS PEREZ', 'A') "
                                 "RETURNING clave"))
                .toInt();
    // The quote is doubled for SQL, so the name stored is D'ANGELO ROSAS. It serves the customer
    // filter with a quote and the escaping in the Excel export.
    ejecuta(QStringLiteral("INSERT INTO clientes (nombre, rfcemp) VALUES ('D''ANGELO ROSAS', 'ROSD800101AAA')"));
    // Some checks compare with the database's CURRENT_DATE, so both clocks must be on the same
    // day.
    const QDate hoy = QDate::currentDate();
    const int karla = cliente("KARLA FUENTE NOLASCO"), xochilt = cliente("XOCHILT CASAS CHAVEZ");
    // The list is ordered by descending number, so the numbers fix the expected order: 105, 104,
    // 103, 102, 101, then the note with 7 and the adjustment with 3. The order in which the sales
    // are written here plays no part.
    venta(QStringLiteral("T"), 101, 1, hoy, karla, QStringLiteral("A"), {{codigoA_, c("2"), {}}}, "ticket");
    venta(QStringLiteral("T"), 102, 2, hoy, xochilt, QStringLiteral("C"), {{codigoB_}}, "cancelado");
    venta(QStringLiteral("T"), 103, 1, hoy, cliente("D'ANGELO ROSAS"), QStringLiteral("U"), {{codigoB_}}, "usado");
    // Ten days old, so the searches for today leave it out: they find six of the seven listed
    // sales.
    venta(QStringLiteral("N"), 7, 1, hoy.addDays(-10), karla, QStringLiteral("A"), {{codigoB_, c("3")}}, "nota");
    // The only sale in box 3 and, with total 10, the only one below 20. The box and total filters
    // rely on both.
    venta(QStringLiteral("A"), 3, 3, hoy, 0, QStringLiteral("A"), {{codigoA_}}, "ajuste");
    const int deLuis = venta(QStringLiteral("T"), 104, 1, hoy, karla, QStringLiteral("A"), {{codigoB_, c("5")}}, "luis");
    db::TSql(conn(), QStringLiteral("UPDATE ventas SET usuario = :u WHERE clave = :v"))
        .p(QStringLiteral("u"), luis_).p(QStringLiteral("v"), deLuis).Ejecuta();
    // A sale without a user is still listed when the user filter is off. With the filter on and
    // its text empty it drops out, because a named user is then required.
    const int sinUsuario = venta(QStringLiteral("T"), 105, 1, hoy, karla, QStringLiteral("A"), {{codigoB_}}, "sinusuario");
    db::TSql(conn(), QStringLiteral("UPDATE ventas SET usuario = NULL WHERE clave = :v")).p(QStringLiteral("v"), sinUsuario).Ejecuta();
    // A document without a number is never listed.
    const int sinNumero = venta(QStringLiteral("T"), 106, 1, hoy, karla, QStringLiteral("A"), {{codigoB_}}, "sinnumero");
    // The sale stays in ventas_ and belongs to KARLA, so it would show up under its name in the
    // lists if the search let it through.
    db::TSql(conn(), QStringLiteral("UPDATE comprobantes SET numero = NULL WHERE venta = :v")).p(QStringLiteral("v"), sinNumero).Ejecuta();
    // Replaces the totals of the fixture with round figures that the tests can count on. A range
    // from 20 to 116 holds 20, 30, 50 and 116 and leaves out 10, 200 and 500; the subtotal is set
    // to the same figure, with no regard to taxes.
    for (auto [nombre, total] : {std::pair{"ticket", 116}, std::pair{"cancelado", 50}, std::pair{"usado", 30},
                                 std::pair{"nota", 200}, std::pair{"ajuste", 10}, std::pair{"luis", 500},
                                 std::pair{"sinusuario", 20}})
      db::TSql(conn(), QStringLiteral("UPDATE ventas SET total = :t, subtotal = :t WHERE clave = :v"))
          .p(QStringLiteral("t"), total).p(QStringLiteral("v"), ventas_[QLatin1String(nombre)]).Ejecuta();
    // Payment type 1 is shown as EFECTIVO and type 2 as TARJETA. Only the cancelled sale has a
    // card payment, so the payment type filter must find it alone.
    pago(ventas_[QStringLiteral("ticket")], 1, "10.00");
    pago(ventas_[QStringLiteral("cancelado")], 2, "5.00", QStringLiteral("4321"));
    // The ticket has two electronic invoices.
    factura(ventas_[QStringLiteral("ticket")], QStringLiteral("UUID-PRIMERA"));
    // Must be written after the first one: the list is expected to show this uuid on the ticket's
    // single row.
    factura(ventas_[QStringLiteral("ticket")], QStringLiteral("UUID-SEGUNDA"));
    // Last step, so that the messages and dialogs a test counts are only those it caused itself.
    DialogTester::clear();
  }

  // Runs after failed tests too, when the window may not exist. The window goes first, while the
  // database it uses is still open.
  void cleanup() {
    if (w_) w_->close();
    w_.reset();
    // The hooks hold references to local variables of the test that has just ended, so they must
    // not live on into the next one.
    ConsulVenta::Ganchos() = {};
    testenv::CierraDemo(folder_);
  }

  void filtros_data() {
    // What desde and hasta mean depends on filtro: a code, a box number, days counted from today,
    // an amount or a name. QtTest calls this function before init, so codes and keys are not known
    // yet: the letter A stands for code A, and sales are given by name.
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QStringList>("esperados");   // names of the sales, in list order
    QTest::newRow("sin filtro: todo lo numerado, número descendente")
        << "" << "" << "" << QStringList{"sinusuario", "luis", "usado", "cancelado", "ticket", "nota", "ajuste"};
    QTest::newRow("código de artículo") << "codigo" << "A" << "" << QStringList{"ticket", "ajuste"};
    // The quote has to reach the query as part of the value. If it ended the SQL text the search
    // would fail with a message, and filtros accepts none.
    QTest::newRow("código con comilla") << "codigo" << "X'1" << "" << QStringList{};
    // Both ends count: the cancelled sale is in box 2 and the adjustment in box 3.
    QTest::newRow("cajas 2 a 3") << "caja" << "2" << "3" << QStringList{"cancelado", "ajuste"};
    QTest::newRow("cliente por parte del nombre") << "cliente" << "KARLA" << ""
                                                  << QStringList{"sinusuario", "luis", "ticket", "nota"};
    QTest::newRow("cliente con comilla") << "cliente" << "D'ANGELO" << "" << QStringList{"usado"};
    // What is typed is found as it stands: % and _ are letters of the name, not wildcards.
    QTest::newRow("cliente: % es una letra") << "cliente" << "%" << "" << QStringList{};
    // As a wildcard the underscore would match the space in KARLA FUENTE and list four sales.
    QTest::newRow("cliente: _ es una letra") << "cliente" << "KARLA_FUENTE" << "" << QStringList{};
    // 20 letters of the name and 80 more make 100. The search must find nothing, without an error
    // about the length and without matching on the part that fits.
    QTest::newRow("cliente más largo que la columna")
        << "cliente" << QStringLiteral("KARLA FUENTE NOLASCO") + QString(80, QLatin1Char('X')) << "" << QStringList{};
    // The state is that of the document, so an active one of any type is listed, the adjustment
    // included.
    QTest::newRow("estatus activa") << "estatus" << "ACTIVA" << ""
                                    << QStringList{"sinusuario", "luis", "ticket", "nota", "ajuste"};
    QTest::newRow("estatus cancelada (del documento)") << "estatus" << "CANCELADA" << "" << QStringList{"cancelado"};
    QTest::newRow("estatus utilizada") << "estatus" << "UTILIZADA" << "" << QStringList{"usado"};
    // The two figures are days added to today, so 0 and 0 is today alone and -10 and -10 the
    // single day of the note.
    QTest::newRow("fechas: hoy") << "fecha" << "0" << "0" << QStringList{"sinusuario", "luis", "usado", "cancelado", "ticket", "ajuste"};
    QTest::newRow("fechas: hace diez días") << "fecha" << "-10" << "-10" << QStringList{"nota"};
    QTest::newRow("número de documento") << "numero" << "102" << "103" << QStringList{"usado", "cancelado"};
    QTest::newRow("tipo AJUSTE") << "tipo" << "AJUSTE" << "" << QStringList{"ajuste"};
    QTest::newRow("tipo NOTA") << "tipo" << "NOTA" << "" << QStringList{"nota"};
    QTest::newRow("tipo de pago") << "tipopago" << "TARJETA" << "" << QStringList{"cancelado"};
    QTest::newRow("usuario por nombre") << "usuario" << "PEREZ" << "" << QStringList{"luis"};
    QTest::newRow("usuario vacío: con usuario nombrado")
        << "usuario" << "" << "" << QStringList{"luis", "usado", "cancelado", "ticket", "nota", "ajuste"};
    QTest::newRow("usuario con comilla") << "usuario" << "O'" << "" << QStringList{};
    QTest::newRow("usuario: % es una letra") << "usuario" << "%" << "" << QStringList{};
    QTest::newRow("usuario: _ es una letra") << "usuario" << "LUIS_PEREZ" << "" << QStringList{};
    // 10 letters of the name and 60 more, the same case as for the customer: no rows and no error.
    QTest::newRow("usuario más largo que la columna")
        << "usuario" << QStringLiteral("LUIS PEREZ") + QString(60, QLatin1Char('X')) << "" << QStringList{};
    // The ends are the totals of two listed sales, 20 and 116, so the row fails if either end is
    // left out.
    QTest::newRow("total entre, ambos incluidos") << "total" << "20" << "116"
                                                  << QStringList{"sinusuario", "usado", "cancelado", "ticket"};
  }

  // One search with a single filter on. The branch for filtro fills in the boxes, and the checks
  // after it are shared by all the rows.
  void filtros() {
    QFETCH(QString, filtro);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QStringList, esperados);
    abre();
    sinFiltros();
    if (filtro == QLatin1String("codigo")) {
      w_->chkArticulo->setChecked(true);
      testenv::escribe(w_->txtArticulo, desde == QLatin1String("A") ? codigoA_ : desde);
    } else if (filtro == QLatin1String("caja")) {
      // Holds because sinFiltros has turned the type filter off; with it on, the numbering scope
      // of the type may disable the box filter.
      QVERIFY(w_->chkCaja->isEnabled());
      w_->chkCaja->setChecked(true);
      testenv::escribe(w_->txtCajaIni, desde);
      testenv::escribe(w_->txtCajaFin, hasta);
    } else if (filtro == QLatin1String("cliente")) {
      w_->chkCliente->setChecked(true);
      w_->txtClienteBusq->setEditText(desde);
    } else if (filtro == QLatin1String("estatus")) {
      w_->chkEstatus->setChecked(true);
      escoge(w_->cmbEstatus, desde);
    } else if (filtro == QLatin1String("fecha")) {
      w_->chkFecha->setChecked(true);
      w_->dtInicio->setDate(QDate::currentDate().addDays(desde.toInt()));
      w_->dtFinal->setDate(QDate::currentDate().addDays(hasta.toInt()));
    } else if (filtro == QLatin1String("numero")) {
      w_->chkNoComp->setChecked(true);
      testenv::escribe(w_->txtCompIni, desde);
      testenv::escribe(w_->txtCompFin, hasta);
    } else if (filtro == QLatin1String("tipo")) {
      w_->chkComprobante->setChecked(true);
      escoge(w_->cmbComprobante, desde);
    } else if (filtro == QLatin1String("tipopago")) {
      w_->chkTipoPago->setChecked(true);
      escoge(w_->cmbTipoPago, desde);
    } else if (filtro == QLatin1String("usuario")) {
      w_->chkUsuario->setChecked(true);
      w_->txtUsuarioBusq->setText(desde);
    } else if (filtro == QLatin1String("total")) {
      w_->chkTotal->setChecked(true);
      w_->txtTotalIni->setText(desde);
      w_->txtTotalFin->setText(hasta);
    }
    testenv::clic(w_->btnBuscar);
    // Checked before the rows, so a failed query shows its own message here and does not pass for
    // an empty result.
    QCOMPARE(testenv::textos(), QStringList());
    QStringList nombres;
    // Turns each key back into its name. A listed sale that the tests did not write has no name
    // and gives an empty string, so it fails the comparison too.
    for (const auto& f : w_->Filas()) nombres << ventas_.key(f->Venta);
    QCOMPARE(nombres, esperados);
    QCOMPARE(w_->txtRegistros->text(), QString::number(esperados.size()));
  }

  // A total typed that is no amount (a comma out of place, more than an amount holds) is said,
  // with its box focused, and no search runs: before, it searched as if 0 had been typed and
  // listed nothing, as though no sale were in range. An empty box stays 0.
  void totalNoValido_data() {
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("malo");   // the text said; empty: the search runs
    // A comma is taken as a thousands separator only where one belongs: 1,16 is refused, while
    // 1,000 further down is read as one thousand.
    QTest::newRow("coma fuera de lugar") << "20" << "1,16" << "1,16";
    QTest::newRow("más de lo que cabe en un importe") << "20" << "9999999999999999" << "9999999999999999";
    QTest::newRow("desde no válido") << "2,0" << "116" << "2,0";
    // From 20 to 1000 there are six sales: 20, 30, 50, 116, 200 and 500.
    QTest::newRow("miles con coma") << "20" << "1,000" << "";
  }
  void totalNoValido() {
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, malo);
    abre();
    sinFiltros();
    testenv::clic(w_->btnBuscar);
    // The full list has seven rows. Keeping its size lets the test tell a search that did not run,
    // with seven still listed, from one that ran and found six or none.
    const size_t todas = w_->Filas().size();
    QVERIFY(todas > 0);
    w_->chkTotal->setChecked(true);
    testenv::escribe(w_->txtTotalIni, desde);
    testenv::escribe(w_->txtTotalFin, hasta);
    testenv::clic(w_->btnBuscar);
    if (malo.isEmpty()) {
      QCOMPARE(testenv::mensajes(), QStringList());
      QCOMPARE(w_->Filas().size(), size_t(6));   // every total from 20 up: all but the adjustment
      return;
    }
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Error: '%1' no es un importe válido").arg(malo)});
    QCOMPARE(w_->Filas().size(), todas);
    // The faulty text tells which box must have the focus. This works because no row of the data
    // has the same text at both ends.
    QLineEdit* caja = malo == desde ? w_->txtTotalIni : w_->txtTotalFin;
    QVERIFY(caja->hasFocus());
  }

  // A sale listed with its invoices counts once; only active documents are summed.
  void sumasCuentanCadaDocumentoActivoUnaVez() {
    // The dates are left as the window opens them. They must take in today but not the note of ten
    // days ago, hence six rows.
    abre();
    sinFiltros();
    w_->chkFecha->setChecked(true);
    testenv::clic(w_->btnBuscar);
    QCOMPARE(w_->Filas().size(), size_t(6));
    Currency suma;
    int veces = 0;
    for (const auto& f : w_->Filas()) {
      if (f->Venta == ventas_[QStringLiteral("ticket")]) {
        ++veces;
        // The invoice written last is the one listed, and veces makes sure that the other does not
        // bring a second row.
        QCOMPARE(f->FacturaUUID, QStringLiteral("UUID-SEGUNDA"));
      }
      if (ConsultaventaTypes::EsActiva(f->Estatus)) suma += f->Total;
    }
    QCOMPARE(veces, 1);
    // The expected sum comes from the database and not from the window: 116 + 500 + 20 + 10 = 646.
    // The document without a number is active and of today, so it has to be left out by name here,
    // as the list leaves it out.
    const QString esperado = valor(QStringLiteral("SELECT SUM(v.total) FROM ventas v JOIN comprobantes c ON c.venta = v.clave "
                                                  "WHERE c.fecha = CURRENT_DATE AND c.estatus = 'A' AND c.numero IS NOT NULL"));
    QCOMPARE(suma, *Currency::parse(esperado));
    QCOMPARE(w_->txtSumaTotal->text(), suma.toString());
    // Cancelled and used rows are listed and painted salmon, the active ones light blue.
    const int fila = int(std::find_if(w_->Filas().begin(), w_->Filas().end(),
                                      [&](const auto& f) { return f->Venta == ventas_[QStringLiteral("cancelado")]; }) -
                         w_->Filas().begin());
    // Column 3 holds the state as a word, while the row itself keeps the letter.
    QCOMPARE(w_->lstVentas->model()->index(fila, 3).data().toString(), QStringLiteral("CANCELADA"));
    QCOMPARE(w_->lstVentas->model()->index(fila, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF7, 0xA7, 0x99));
    // Row 0 is the highest number, 105, an active sale.
    QCOMPARE(w_->lstVentas->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xA5, 0xBF, 0xDC));
  }

  // Tests the sum alone, on rows made by hand, without using the window.
  void sumasDeLasFilas() {
    using ConsultaventaTypes::TConsultaItem;
    TConsultaItem a, b, vacia, cancelada;
    a.Estatus = QStringLiteral("A"), a.Total = c("116"), a.IVA = c("16"), a.Subtotal = c("100");
    b.Estatus = QStringLiteral("A"), b.Total = c("10.5"), b.IEPS = c("0.5"), b.Subtotal = c("10");
    cancelada.Estatus = QStringLiteral("C"), cancelada.Total = c("99");
    // It has a total but no state, so it does not count as active and its 7 must not appear in the
    // sum.
    vacia.Total = c("7");
    // The first row is passed twice and must count once: 116 + 10.5 = 126.5 in total and 100 + 10
    // = 110 in subtotals. The 99 of the cancelled row stays out as well.
    const auto s = ConsultaventaTypes::SumaTotales({&a, &b, &cancelada, &vacia, &a});
    QCOMPARE(s.Total, c("126.5"));
    QCOMPARE(s.Iva, c("16"));
    QCOMPARE(s.Ieps, c("0.5"));
    QCOMPARE(s.SubTotal, c("110"));
  }

  // The box filter fits the numbering scope of the type chosen, also after a change of type.
  void numeracionSigueAlTipo() {
    // Written before the window opens. Tickets get S and notes N, so going from one type to the
    // other has to change the scope, and T makes TICKET the type first shown.
    ejecuta(QStringLiteral("UPDATE config SET notaglobal = 'N', ticketglobal = 'S', ajusteglobal = 'S', comprobantedef = 'T'"));
    abre();
    QCOMPARE(w_->cmbComprobante->currentText(), QStringLiteral("TICKET"));
    QVERIFY(!w_->chkCaja->isEnabled());
    QVERIFY(!w_->chkCaja->isChecked());
    QVERIFY(w_->txtCaja->isHidden());
    escoge(w_->cmbComprobante, QStringLiteral("NOTA"));
    // With N the box filter is not only enabled but also ticked and its box shown. With S it is
    // disabled and unticked, so a tick left over from the notes can't narrow a search for tickets.
    QCOMPARE(w_->sGlobal, QStringLiteral("N"));
    QVERIFY(w_->chkCaja->isEnabled());
    QVERIFY(w_->chkCaja->isChecked());
    QVERIFY(!w_->txtCaja->isHidden());
    // Going back matters as much as the first change: it shows that the state follows the type and
    // is not just set once on opening.
    escoge(w_->cmbComprobante, QStringLiteral("TICKET"));
    QCOMPARE(w_->sGlobal, QStringLiteral("S"));
    QVERIFY(!w_->chkCaja->isEnabled());
    QVERIFY(!w_->chkCaja->isChecked());
    // Without the type filter the box filter may be used.
    w_->chkComprobante->setChecked(false);
    // The type is still TICKET, with scope S; it is the filter being off that frees the box
    // filter.
    QVERIFY(w_->chkCaja->isEnabled());
  }

  // Builds one sale with something in each of the lists of the data page, loads it once and then
  // checks list by list.
  void detalleDeLaVenta() {
    const int clave = ventas_[QStringLiteral("ticket")];
    const int articulo = testenv::ArticuloDeCodigo(conn(), codigoA_);
    // Three lines: one with discount and IVA, a kit component (not shown), one more.
    ejecuta(QStringLiteral("DELETE FROM ventasdet WHERE venta = %1").arg(clave));
    // Written before the line with orden 0, so the list is right only if it is sorted by orden and
    // not by the order of writing.
    lineaDelTicket(1, 0, "1", "2", "0", "0");
    lineaDelTicket(0, 0, "3", "10", "15", "4.08");
    // It shares orden 0 with a shown line, so only its juego of 1 can keep it out of the list.
    lineaDelTicket(0, 1, "9", "1", "0", "0");
    // A second document of the same sale, cancelled. The documents list must show it next to the
    // active ticket, each with its own state.
    ejecuta(QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, estatus, caja, fecha) VALUES (%1, 'F', 55, 'C', 1, CURRENT_DATE)").arg(clave));
    // The space at the end of the number is deliberate: the list is expected to show it without.
    db::TSql(conn(), QStringLiteral("INSERT INTO numerosserie (articulo, sn, venta, estatus) VALUES (:a, 'SN-0001 ', :v, 'V')"))
        .p(QStringLiteral("a"), articulo).p(QStringLiteral("v"), clave).Ejecuta();
    // The subtotal stored by init is still 116. The 100.00 expected further down is the total less
    // the taxes: 117 - 16 - 1.
    ejecuta(QStringLiteral("UPDATE ventas SET iva = 16, ieps = 1, total = 117 WHERE clave = %1").arg(clave));

    cargaTicket();
    QCOMPARE(w_->iClave, clave);
    QCOMPARE(w_->pgeGeneral->currentWidget(), w_->tabDatos);
    QCOMPARE(w_->txtCliente->text(), QStringLiteral("KARLA FUENTE NOLASCO"));
    QCOMPARE(w_->txtUsuario->text(), QStringLiteral("ADMINISTRADOR"));
    QCOMPARE(w_->txtVendedor->text(), QString());
    QCOMPARE(w_->txtTotal->text(), QStringLiteral("117.00"));
    QCOMPARE(w_->txtSubtotal->text(), QStringLiteral("100.00"));
    // Lines: juego 0 only, in orden order; 3 x 10.00 less 15 % is 25.50.
    QCOMPARE(testenv::columna(w_->lstDetalle, 5), (QStringList{"25.50", "2.00"}));
    QCOMPARE(testenv::columna(w_->lstDetalle, 0), (QStringList{"3.00", "1.00"}));
    // The line with discount and IVA has a background of its own; the plain one has none and keeps
    // the default.
    QVERIFY(w_->lstDetalle->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(!w_->lstDetalle->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
    // Payments and documents.
    QCOMPARE(testenv::columna(w_->lstTipoPago, 2), QStringList{"EFECTIVO"});
    QCOMPARE(testenv::columna(w_->lstTipoPago, 1), QStringList{"10.00"});
    QStringList docs;
    for (int r = 0; r < w_->lstComprobantes->model()->rowCount(); ++r)
      docs << testenv::columna(w_->lstComprobantes, 0).at(r) + QLatin1Char(' ') + testenv::columna(w_->lstComprobantes, 1).at(r) +
                  QLatin1Char(' ') + testenv::columna(w_->lstComprobantes, 2).at(r);
    // Sorted because the order of the documents is not part of what is tested.
    docs.sort();
    QCOMPARE(docs, (QStringList{"FACTURA 55 Cancelada", "TICKET 101 Activa"}));
    // Both invoices, and the serial number trimmed.
    QCOMPARE(testenv::columna(w_->lstFolioFiscal, 2).size(), 2);
    QVERIFY(testenv::columna(w_->lstFolioFiscal, 2).contains(QStringLiteral("UUID-PRIMERA")));
    QCOMPARE(testenv::columna(w_->lstNumerosSerie, 1), QStringList{"SN-0001"});

    // The serial numbers print through the hook, for the loaded sale.
    int impresa = 0;
    // The hook stands in for the printer and keeps the sale it is given. Starting from 0, impresa
    // also shows whether the hook was called at all.
    ConsulVenta::Ganchos().ImprimeNumerosSerie = [&](int v) { impresa = v; };
    testenv::clic(w_->btnImprimirNumerosSerie);
    QCOMPARE(impresa, clave);
  }

  // A loaded sale's line shows the amount the sale priced, stored and printed: its net price
  // (the price less the discount) cut to four decimals, times the quantity, cut again.
  void importeDeLineaComoLaVenta_data() {
    // The amounts are compared as the list shows them, with thousands separators and two decimals.
    // In the second row 7.77 x 0.6667 is 5.180259, and cutting it to 5.1802 before multiplying by
    // 100 is what makes the difference.
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("descuento");
    QTest::addColumn<QString>("importe");
    QTest::newRow("tres a 10.00 menos 15 %") << "3" << "10" << "15" << "25.50";
    // 7.77 less 33.33 % is 5.1802 a unit: 518.02, not 518.0259 rounded up.
    QTest::newRow("cien a 7.77 menos 33.33 %") << "100" << "7.77" << "33.33" << "518.02";
    // 9.99 less 12.5 % is 8.7412 a unit: 1,748.24, not 1,748.25.
    QTest::newRow("doscientos a 9.99 menos 12.5 %") << "200" << "9.99" << "12.5" << "1,748.24";
  }
  void importeDeLineaComoLaVenta() {
    QFETCH(QString, cantidad);
    QFETCH(QString, precio);
    QFETCH(QString, descuento);
    QFETCH(QString, importe);
    ejecuta(QStringLiteral("DELETE FROM ventasdet WHERE venta = %1").arg(ventas_[QStringLiteral("ticket")]));
    // The line is written within this one statement, so the texts made by qPrintable live long
    // enough.
    lineaDelTicket(0, 0, qPrintable(cantidad), qPrintable(precio), qPrintable(descuento), "0");
    cargaTicket();
    QCOMPARE(testenv::columna(w_->lstDetalle, 5), QStringList{importe});
  }

  // A bulk line shows the amount the sale charged for it: rounded to halves when the sale was
  // priced with [Config] Redondeo (its total says so), as priced when it was not, whatever the
  // setting says now.
  void importeDeGranelComoLaVenta_data() {
    // In the first two rows the setting at the time of the sale and the setting now are opposites,
    // so an amount that followed the present setting would fail in both.
    QTest::addColumn<bool>("redondeoVenta");
    QTest::addColumn<bool>("redondeoAhora");
    QTest::addColumn<QString>("importe");
    QTest::newRow("redondeada, ajuste apagado después") << true << false << "10.50";
    QTest::newRow("sin redondear, ajuste encendido después") << false << true << "10.40";
    QTest::newRow("redondeada, mismo ajuste") << true << true << "10.50";
  }
  void importeDeGranelComoLaVenta() {
    QFETCH(bool, redondeoVenta);
    QFETCH(bool, redondeoAhora);
    QFETCH(QString, importe);
    const int venta = ventas_[QStringLiteral("ticket")];
    ejecuta(QStringLiteral("DELETE FROM ventasdet WHERE venta = %1").arg(venta));
    // Type 0 makes the article one sold in bulk, which is what brings the rounding into play.
    ejecuta(QStringLiteral("UPDATE articulos SET tipo = 0 WHERE clave = %1").arg(testenv::ArticuloDeCodigo(conn(), codigoA_)));
    // 0.400 kg at 26.00: 10.40, rounded 10.50.
    lineaDelTicket(0, 0, "0.4", "26", "0", "0");
    // The stored redondeo is 0 in every case, so the only trace of how the sale was priced is its
    // total, 10.50 or 10.40, against the 10.40 that the line gives unrounded.
    ejecuta(QStringLiteral("UPDATE ventas SET total = %1, redondeo = 0 WHERE clave = %2")
                .arg(redondeoVenta ? QStringLiteral("10.50") : QStringLiteral("10.40"))
                .arg(venta));
    // Set before the window opens and the sale is loaded, so the present setting has every chance
    // to influence the amount.
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Redondeo"), redondeoAhora ? QStringLiteral("1") : QStringLiteral("0"));
    cargaTicket();
    QCOMPARE(testenv::columna(w_->lstDetalle, 5), QStringList{importe});
  }

  // Five types have a printout. For A, F and P the button neither prints nor says anything. The
  // rest are documents of the printable types that can no longer be printed, each with the message
  // expected.
  void reimpresion_data() {
    QTest::addColumn<QString>("letra");
    QTest::addColumn<QString>("nombre");   // empty: nothing printed
    QTest::addColumn<QString>("caso");     // the document as stored when the reprint is asked
    QTest::addColumn<QString>("mensaje");  // what the cashier is told instead of a reprint
    QTest::newRow("T") << "T" << "TICKET" << "" << "";
    QTest::newRow("N") << "N" << "NOTA" << "" << "";
    QTest::newRow("C") << "C" << "COTIZACION" << "" << "";
    QTest::newRow("D") << "D" << "DEVOLUCION" << "" << "";
    QTest::newRow("R") << "R" << "APARTADO" << "" << "";
    QTest::newRow("A") << "A" << "" << "" << "";
    QTest::newRow("F") << "F" << "" << "" << "";
    QTest::newRow("P") << "P" << "" << "" << "";
    // A document that is no longer the active one of its sale, listed so or changed at another
    // register after the search: its printout would find nothing (or print an empty return).
    const QString cancelado = QStringLiteral("Error: El comprobante %1 900 de la caja 4 está cancelado. No se imprimió nada.");
    QTest::newRow("T cancelado") << "T" << "" << "cancelado" << cancelado.arg(QStringLiteral("TICKET"));
    QTest::newRow("D cancelado") << "D" << "" << "cancelado" << cancelado.arg(QStringLiteral("DEVOLUCION"));
    // The list still shows this one as active, so the refusal has to come from a fresh look at the
    // document and not from the listed row.
    QTest::newRow("N cancelada tras buscar") << "N" << "" << "despues" << cancelado.arg(QStringLiteral("NOTA"));
    QTest::newRow("D cancelada tras buscar") << "D" << "" << "despues" << cancelado.arg(QStringLiteral("DEVOLUCION"));
    QTest::newRow("T convertido en factura tras buscar")
        << "T" << "" << "convertido"
        << "Error: El comprobante TICKET 900 de la caja 4 está cancelado; su venta está ahora en el comprobante "
           "FACTURA 12 de la caja 4. No se imprimió nada.";
    QTest::newRow("C usada") << "C" << "" << "usado"
                             << "Error: El comprobante COTIZACION 900 de la caja 4 ya se utilizó. No se imprimió nada.";
    QTest::newRow("R cerrado")
        << "R" << "" << "apartadoCerrado"
        << "Error: El comprobante APARTADO 900 de la caja 4 ya no tiene un apartado vigente: se canceló o se "
           "devolvieron sus artículos. No se imprimió nada.";
  }

  void reimpresion() {
    QFETCH(QString, letra);
    QFETCH(QString, nombre);
    QFETCH(QString, caso);
    QFETCH(QString, mensaje);
    // Only these two cases are written in their final state. The others begin as active: some are
    // changed after the search, and for the closed layaway it is the layaway that is closed, not
    // its document.
    const QString estatus = caso == QLatin1String("cancelado") ? QStringLiteral("C")
                            : caso == QLatin1String("usado")   ? QStringLiteral("U")
                                                               : QStringLiteral("A");
    // Box 4 and number 900 are used by no other sale of the shop, so the search by number lists
    // this one alone.
    const int clave = venta(letra, 900, 4, QDate::currentDate(), 0, estatus, {{codigoA_}}, "reimprimir");
    // The reprint of a layaway depends on its own record as well as on the document. With C the
    // layaway is closed while its document stays active.
    if (letra == QLatin1String("R"))
      db::TSql(conn(), QStringLiteral("INSERT INTO apartados (venta, cliente, referencia, total, estatus, cvePrimerAbono) "
                                      "VALUES (:v, 1, 0, 25, :e, 0)"))
          .p(QStringLiteral("v"), clave)
          .p(QStringLiteral("e"), caso == QLatin1String("apartadoCerrado") ? QStringLiteral("C") : QStringLiteral("A"))
          .Ejecuta();
    QStringList hechas;
    ConsulVenta::Ganchos().Reimprime = [&](const QString& comp, const QString& caja, const QString& numero, int card) {
      hechas << QStringLiteral("%1 %2 %3 %4").arg(comp, caja, numero).arg(card);
    };
    abre();
    sinFiltros();
    w_->chkNoComp->setChecked(true);
    testenv::escribe(w_->txtCompIni, QStringLiteral("900"));
    testenv::escribe(w_->txtCompFin, QStringLiteral("900"));
    testenv::clic(w_->btnBuscar);
    enfoca("reimprimir");
    // Saving as PDF is offered for quotations only, and going by the type alone: the quotation
    // already used has it enabled too.
    QCOMPARE(w_->mnuGuardarPDF->isEnabled(), letra == QLatin1String("C"));
    // Another register changes the document after the search.
    if (caso == QLatin1String("despues") || caso == QLatin1String("convertido"))
      db::TSql(conn(), QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = :v")).p(QStringLiteral("v"), clave).Ejecuta();
    // The sale now has an active document of another type, which the message must name. Without it
    // the same cancelled ticket would give the shorter message.
    if (caso == QLatin1String("convertido"))
      db::TSql(conn(), QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja) "
                                      "VALUES (:v, 'F', 12, NULL, CURRENT_DATE, 'A', 4)"))
          .p(QStringLiteral("v"), clave)
          .Ejecuta();
    // Asked twice to see that the first attempt leaves nothing behind: each click prints again, or
    // refuses again with the same message.
    testenv::clic(w_->btnReimprimir);
    testenv::clic(w_->btnReimprimir);
    // The hook gets type, box, number and card in that order, so a ticket gives "TICKET 4 900 0".
    const QString una = nombre + QStringLiteral(" 4 900 0");
    QCOMPARE(hechas, (nombre.isEmpty() ? QStringList() : QStringList{una, una}));
    QCOMPARE(testenv::textos(), (mensaje.isEmpty() ? QStringList() : QStringList{mensaje, mensaje}));
  }

  void cambioDeCliente_data() {
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<bool>("cambia");
    QTest::newRow("sí") << int(ui::IDYES) << true;
    QTest::newRow("no") << int(ui::IDNO) << false;
  }

  // Follows the customer through each place that holds one: the sale, its document, its
  // instalments and the box in the window. The answer No goes through the same steps and must
  // leave them all as they were.
  void cambioDeCliente() {
    QFETCH(int, respuesta);
    QFETCH(bool, cambia);
    const int clave = ventas_[QStringLiteral("nota")];
    const int karla = cliente("KARLA FUENTE NOLASCO"), xochilt = cliente("XOCHILT CASAS CHAVEZ");
    // The note was sold on credit, in two instalments, 40.00 of them paid already.
    for (const char* numpago : {"1/2", "2/2"})
      db::TSql(conn(), QStringLiteral("INSERT INTO xcobrar (venta, cliente, importe, numpago, pagado, estatus, fecha, orden) "
                                      "VALUES (:v, :c, 100, :n, :pagado, 'A', CURRENT_DATE, 1)"))
          .p(QStringLiteral("v"), clave)
          .p(QStringLiteral("c"), karla)
          .p(QStringLiteral("n"), QString::fromLatin1(numpago))
          .c(QStringLiteral("pagado"), c(numpago[0] == '1' ? "40" : "0"))
          .Ejecuta();
    // What a customer owes on its active instalments.
    const auto debe = [](int cte) {
      // SUM over no rows is null, which valor returns as an empty text; it is taken as owing
      // nothing, because an empty text must not be parsed and dereferenced.
      const QString v = valor(QStringLiteral("SELECT SUM(importe - pagado) FROM xcobrar WHERE estatus = 'A' AND cliente = :p"), cte);
      return v.isEmpty() ? Currency() : *Currency::parse(v);
    };
    // Taken after the instalments are written, since the demo customers may have debts of their
    // own: the test compares differences and not totals.
    const Currency debeKarla = debe(karla), debeXochilt = debe(xochilt);
    eligeNotaParaXochilt();
    // Queued after the search dialog and before the click, because the click runs through both the
    // search and the question before it returns.
    DialogTester::queueAnswer(respuesta);
    w_->txtClienteSubEditButton0->click();
    // Shows that the queued search was really opened; otherwise the case answered No could pass
    // without any dialog.
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Desea cambiar el cliente de la venta?"));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Cambio de Cliente"));
    const int esperado = cambia ? xochilt : karla;
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :p"), clave).toInt(), esperado);
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM comprobantes WHERE venta = :p"), clave).toInt(), esperado);
    QCOMPARE(w_->txtCliente->text(), cambia ? QStringLiteral("XOCHILT CASAS CHAVEZ") : QStringLiteral("KARLA FUENTE NOLASCO"));
    // What is still owed on the sale is owed by the sale's customer: its instalments go with it.
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM xcobrar WHERE venta = :p AND cliente = ") + QString::number(esperado),
                   clave),
             QStringLiteral("2"));
    // What is left to pay of the two instalments: (100 - 40) + (100 - 0) = 160.
    const Currency movido = cambia ? c("160") : Currency();
    QCOMPARE(debe(karla), debeKarla - movido);
    QCOMPARE(debe(xochilt), debeXochilt + movido);
  }

  // A layaway is printed, paid and counted in the cut under its own customer: it follows the
  // sale's new customer; its payments keep the customer who paid them.
  void cambioDeClienteDeUnApartado() {
    const int karla = cliente("KARLA FUENTE NOLASCO"), xochilt = cliente("XOCHILT CASAS CHAVEZ");
    const int clave = venta(QStringLiteral("R"), 31, 1, QDate::currentDate(), karla, QStringLiteral("A"), {{codigoA_}},
                            "apartado");
    // valor binds a single parameter, used here for the sale, so the customer's key goes into the
    // text as a number.
    const int apartado = valor(QStringLiteral("INSERT INTO apartados (venta, cliente, referencia, total, estatus, "
                                              "cvePrimerAbono) VALUES (:p, ") + QString::number(karla) +
                                   QStringLiteral(", 0, 300, 'A', 0) RETURNING clave"),
                               clave)
                             .toInt();
    // A payment of 100 on the 300 owed, made by KARLA. It is here to show that the change of
    // customer leaves it alone.
    db::TSql(conn(), QStringLiteral("INSERT INTO ApartadosAbonoGeneral (Apartado, Cliente, Fecha, Hora, importe, "
                                    "SaldoAnterior, caja, Usuario, tipopago) VALUES (:a, :c, CURRENT_DATE, '10:00:00', "
                                    "100, 300, 1, 1, 1)"))
        .p(QStringLiteral("a"), apartado)
        .p(QStringLiteral("c"), karla)
        .Ejecuta();
    eligeParaXochilt("APARTADO", "apartado");
    DialogTester::queueAnswer(ui::IDYES);
    w_->txtClienteSubEditButton0->click();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :p"), clave).toInt(), xochilt);
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM apartados WHERE venta = :p"), clave).toInt(), xochilt);
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ApartadosAbonoGeneral WHERE apartado = :p"), apartado).toInt(), karla);
  }

  // The leave V02 counts as stored when the sale's customer is changed: taken from the user,
  // or the user deactivated, while the search and the question were open, nothing changes and
  // the user is told; another privilege taken away meanwhile changes nothing.
  void cambioDeClientePermisoRetirado_data() {
    // Each row is a whole statement, run as it stands while the question is on the screen.
    QTest::addColumn<QString>("cambio");   // made while the question is open
    QTest::addColumn<bool>("cambia");
    QTest::newRow("sin V02") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V02'" << false;
    QTest::newRow("desactivado") << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << false;
    QTest::newRow("sin V08") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V08'" << true;
  }
  void cambioDeClientePermisoRetirado() {
    QFETCH(QString, cambio);
    QFETCH(bool, cambia);
    const int clave = ventas_[QStringLiteral("nota")];
    const int karla = cliente("KARLA FUENTE NOLASCO"), xochilt = cliente("XOCHILT CASAS CHAVEZ");
    eligeNotaParaXochilt();
    // The statement runs when the question is already open and before it is answered Yes. The user
    // thus had the privilege when the button was clicked and may lack it when the change is
    // stored.
    ui::queueAnswerMeanwhile(ui::IDYES, [cambio] { ejecuta(cambio); });
    w_->txtClienteSubEditButton0->click();
    QCOMPARE(DialogTester::pendingModals(), 0);
    if (!cambia) {
      QCOMPARE(DialogTester::last().text, QStringLiteral("El usuario que autorizó \"Buscar clientes (Ventas)\" ya no está activo "
                                                         "o ya no tiene ese privilegio. No se cambió el cliente de la venta."));
      QCOMPARE(DialogTester::last().caption, QStringLiteral("Cambio de Cliente"));
    }
    const int esperado = cambia ? xochilt : karla;
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :p"), clave).toInt(), esperado);
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM comprobantes WHERE venta = :p"), clave).toInt(), esperado);
    QCOMPARE(w_->txtCliente->text(), cambia ? QStringLiteral("XOCHILT CASAS CHAVEZ") : QStringLiteral("KARLA FUENTE NOLASCO"));
    // Holds for the refusals as well as for the change that is made: neither may leave a
    // transaction open on the shared connection.
    QVERIFY(!conn().InTransaction());
  }

  // The sale and its document change together: a failing document update leaves the sale too.
  void cambioDeClienteEsUnaTransaccion() {
    // Makes the second of the two updates fail on purpose and checks that the first did not
    // remain.
    const int clave = ventas_[QStringLiteral("nota")];
    const int karla = cliente("KARLA FUENTE NOLASCO");
    ejecuta(QStringLiteral("CREATE EXCEPTION e_prueba 'documento bloqueado'"));
    // It fires on any update of a document. The note was written earlier by init, and searching
    // for and loading it only reads, so the change of customer is the first to hit it.
    ejecuta(QStringLiteral("CREATE TRIGGER t_prueba FOR comprobantes BEFORE UPDATE AS BEGIN EXCEPTION e_prueba; END"));
    eligeNotaParaXochilt();
    DialogTester::queueAnswer(ui::IDYES);
    w_->txtClienteSubEditButton0->click();
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("documento bloqueado")));
    // Read back from the database, while the next line checks that the window did not show the new
    // customer either.
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :p"), clave).toInt(), karla);
    QCOMPARE(w_->txtCliente->text(), QStringLiteral("KARLA FUENTE NOLASCO"));
  }

  void exportaExcel_data() {
    QTest::addColumn<bool>("multiple");
    QTest::newRow("selección múltiple") << true;
    QTest::newRow("una fila") << false;
  }

  void exportaExcel() {
    QFETCH(bool, multiple);
    QTemporaryDir dir;
    abre();
    sinFiltros();
    w_->chkFecha->setChecked(true);
    testenv::clic(w_->btnBuscar);
    if (multiple) {
      // Must come before selectAll, which in single selection can't take more than one row.
      w_->mnuHabilitarSeleccionMultiple->trigger();
      w_->lstVentas->selectAll();
    } else {
      enfoca("ticket");
      w_->lstVentas->selectAll();   // one row at most while multiple selection is off
    }
    const QString archivo = dir.filePath(QStringLiteral("ventas"));
    QString filtro, titulo;
    // The function given both fills in the dialog and supplies its result, so no one has to press
    // the save button. The name is given without extension, and the export is expected to add
    // .xlsx.
    DialogTester::queueModalResult([&](QDialog& d) {
      auto& f = static_cast<QFileDialog&>(d);
      filtro = f.nameFilters().join(QLatin1Char(';'));
      f.selectFile(archivo);
      return int(QDialog::Accepted);
    });
    w_->mnuExportarExcel->trigger();
    // Only the save dialog was shown: no error box.
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().objectName, QStringLiteral("SaveDlg"));
    QCOMPARE(filtro, QStringLiteral("Archivo de Excel (*.xlsx)"));
    const QString xlsx = archivo + QStringLiteral(".xlsx");
    QVERIFY2(QFile::exists(xlsx), qPrintable(xlsx));
    // An .xlsx file is a package of XML parts. Numbers stand in the sheet itself, while texts are
    // kept in the shared strings and the sheet only refers to them, so the two are looked for in
    // different parts.
    const QString hoja = testenv::ParteXlsx(xlsx, "xl/worksheets/sheet1.xml");
    const QString textos = testenv::ParteXlsx(xlsx, "xl/sharedStrings.xml");
    for (const char* t : {"Caja", "Remision", "Fecha", "Hora", "Cliente", "RFC", "Estatus", "Subtotal", "Iva", "Ieps", "Total"})
      QVERIFY2(textos.contains(QStringLiteral(">%1<").arg(QLatin1String(t))), t);
    const QString wb = testenv::ParteXlsx(xlsx, "xl/workbook.xml");
    QVERIFY(wb.contains(QStringLiteral("name=\"Ventas\"")));
    // Counts the opening tags of the rows: one of headings plus six sales, or plus one. The space
    // after the name keeps out other tags that begin with the same letters.
    const int filas = int(hoja.count(QStringLiteral("<row ")));
    QCOMPARE(filas, multiple ? 1 + 6 : 2);
    // The ticket's row: its number as a number, the customer as text, the status letter.
    QVERIFY(hoja.contains(QStringLiteral("<v>%1</v>").arg(numeros_[QStringLiteral("ticket")])));
    QVERIFY(textos.contains(QStringLiteral("KARLA FUENTE NOLASCO")));
    QVERIFY(textos.contains(QStringLiteral("<t>A</t>")));
    // An apostrophe may be written in XML as it is or as an entity, so both forms are accepted.
    if (multiple) QVERIFY(textos.contains(QStringLiteral("D&apos;ANGELO ROSAS")) || textos.contains(QStringLiteral("D'ANGELO ROSAS")));
    // The ticket's total (2 x its price) as a number.
    const QString total = valor(QStringLiteral("SELECT CAST(total AS DOUBLE PRECISION) FROM ventas WHERE clave = :p"),
                                ventas_[QStringLiteral("ticket")]);
    // Format g with 15 digits drops needless zeros, so 116 is looked for as 116 and not as 116.00.
    QVERIFY2(hoja.contains(QStringLiteral("<v>%1</v>").arg(QString::number(total.toDouble(), 'g', 15))), qPrintable(total));
  }

  void inicioDeFechas_data() {
    // The two sides of the limit: a range of 30 days is left alone and one of 31 is corrected.
    QTest::addColumn<int>("dias");
    QTest::addColumn<bool>("corrige");
    QTest::newRow("31 días") << 31 << true;
    QTest::newRow("30 días") << 30 << false;
  }

  void inicioDeFechas() {
    QFETCH(int, dias);
    QFETCH(bool, corrige);
    abre();
    const QDateTime fin = w_->dtFinal->dateTime();
    w_->dtInicio->setDateTime(fin.addDays(-dias));
    // Calls what runs when the calendar closes, since setting the date from code opens no
    // calendar.
    w_->dtInicioCloseUp();
    // 720 hours are 30 days. The corrected start is counted back from the present moment, not from
    // the end date.
    const QDateTime esperado = corrige ? QDateTime::currentDateTime().addSecs(-720 * 3600) : fin.addDays(-dias);
    // The window read the clock a little earlier than the test does, so a difference of under two
    // minutes is accepted.
    QVERIFY(qAbs(w_->dtInicio->dateTime().secsTo(esperado)) < 120);
  }

  // Clearing empties what was typed and puts the number ranges back to 1, but keeps the ticked
  // filters and the dates.
  void limpiarDejaFiltrosYFechas() {
    abre();
    w_->chkUsuario->setChecked(true);
    w_->txtUsuarioBusq->setText(QStringLiteral("LUIS"));
    w_->txtCompIni->setText(QStringLiteral("9"));
    const QDate inicio = w_->dtInicio->date();
    // Makes sure the list of customers had something in it, so that finding it empty afterwards is
    // the work of the button.
    QVERIFY(w_->txtClienteBusq->count() > 0);
    testenv::clic(w_->btnLimpiar);
    QVERIFY(w_->chkUsuario->isChecked());
    QCOMPARE(w_->txtUsuarioBusq->text(), QString());
    QCOMPARE(w_->txtCompIni->text(), QStringLiteral("1"));
    QCOMPARE(w_->txtCajaFin->text(), QStringLiteral("1"));
    QCOMPARE(w_->txtClienteBusq->count(), 0);
    QCOMPARE(w_->dtInicio->date(), inicio);
  }
};

// The class with Q_OBJECT is declared in this .cpp, so the code that moc generates for it has to
// be included here, after the class.
TOLVAR_TEST_MAIN(TestConsulVenta)
#include "tst_ConsulVenta.moc"
