// The purchase query driven as an administrator does it, over purchases stored by the purchase
// save: every criterion alone and some together, the orders, the colours and the stored
// subtotal, the 30-day rule of the date pickers, the loaded purchase, renaming by button and by
// F2, the change of supplier (every instalment of a credit purchase with it, or nothing), and
// "Limpiar" leaving the supplier criterion usable.
#include "support/CatalogoCompras.h"
#include "support/Ventanas.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/CompraGuardado.h"
#include "purchasing_stock/queries/ConsulCompra.h"
#include "purchasing_stock/Proveedor.h"
#include "sales/PagoTypes.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

using ConsulCompra::TfrmConsulCompra;
using money::Currency;
using ui::DialogTester;

namespace {

// The parse result is dereferenced at once, so texto must be a valid amount; the literals and
// table values passed in this file are plain decimals such as "10" or "0.125".
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// Goes through dmDatos on every call instead of keeping a reference, since init opens a new demo
// for each test. The window's transaction state is also checked here, in cambiarProveedor.
db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

// Flattens a whole result set into one string for QCOMPARE: fields joined by "|", rows by ";". Two
// rows (4, 7) and (5, 7) become "4|7;5|7". No rows gives an empty string, which is also what a
// single empty field gives, so an expected "" covers both cases.
QString texto(const QString& sql, const QVariant& p = {}) {
  db::TSql s(conn(), sql);
  // The default QVariant is invalid, which marks SQL without a :p parameter; a value of 0 is still
  // valid and gets bound.
  if (p.isValid()) s.p(QStringLiteral("p"), p);
  QStringList filas;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    QStringList campos;
    for (int i = 0; i < q.FieldCount(); ++i) campos << q.Fields(i).AsString().trimmed();
    filas << campos.join(QLatin1Char('|'));
  }
  return filas.join(QLatin1Char(';'));
}

// Takes at most one parameter, which must be named :p. A statement needing a second value has to
// build it into the SQL, as init does for the user of LUIS-1.
void ejecuta(const QString& sql, const QVariant& p = {}) {
  db::TSql s(conn(), sql);
  if (p.isValid()) s.p(QStringLiteral("p"), p);
  s.Ejecuta();
}

// A type of its own for the failure that cambiarProveedor throws from the DespuesDePaso hook, to
// break off the change of supplier between two steps.
struct EFallaInyectada : std::runtime_error {
  EFallaInyectada() : std::runtime_error("falla inyectada") {}
};

} // namespace

// Qt Test runs init and cleanup around each test function and again around each data row, so every
// row starts from the same six purchases in a newly opened demo and may change them freely. Inside
// a test the usual order is: alter the data, abre, set the criteria, search, enfoca, then act and
// compare both the window and the tables.
class TestConsulCompra : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<testenv::CatalogoCompras> cat_;
  // Null until the test calls abre, which lets a test prepare data the window must read when it
  // opens.
  std::unique_ptr<TfrmConsulCompra> w_;
  // Filled by compra with the key each save returned. It keeps the original document even after a
  // rename, so tests can still reach the purchase by its first name.
  QMap<QString, int> compras_;   // by document
  int sur_ = 0;                  // a second supplier
  int luis_ = 0;

  // A purchase saved as the purchase screen saves it: lines (article, quantity, cost), paid in
  // cash or on credit in two instalments.
  int compra(const QString& documento, int proveedor, const std::vector<std::tuple<int, const char*, const char*>>& lineas,
             bool credito = false) {
    // The lines go into the purchase before its parameters are built, because the payment is then
    // sized from p.rTotal. The total of the payments therefore follows from the lines and needs no
    // separate figure in the calls.
    ComprasTypes::TCompra compra;
    testenv::PreparaCompra(compra, proveedor, documento);
    for (const auto& [articulo, cantidad, costo] : lineas)
      testenv::RenglonCompra(conn(), compra, articulo, c(cantidad), c(costo), 0, cat_->Tienda);
    CompraGuardado::TParametros p = testenv::ParametrosCompra(compra, cat_->Tienda);
    PagoTypes::TPagosManager pagos;
    // Two instalments of half the total each: a total of 20 would give two of 10. These become the
    // xpagar rows that cambiarProveedor and compraCanceladaEnOtraCaja look at.
    if (credito) testenv::PagoCredito(pagos, 2, p.rTotal / Currency(2), p.rTotal, 15, QDate::currentDate());
    else testenv::PagoContado(pagos, p.rTotal);
    const int clave = CompraGuardado::GuardaCompra(conn(), compra, pagos, p).Clave;
    compras_[documento] = clave;
    return clave;
  }

  // Must run before any access to w_. InicializaModulo comes after the window is shown, and
  // calling abre again replaces the previous window, as guardaOrden does to check what a new one
  // reads back.
  void abre() {
    w_ = std::make_unique<TfrmConsulCompra>();
    w_->resize(1300, 750);
    testenv::muestra(w_.get());
    w_->InicializaModulo();
  }

  // Unticks the criteria whatever state the window opened with. Tests that count on seeing the six
  // purchases need it, since VIEJA is dated ten days back and any date range left ticked could
  // hide it.
  void sinCriterios() {
    for (QCheckBox* chk : {w_->chkDocumento, w_->chkCaja, w_->chkArticulo, w_->chkEstatus, w_->chkProveedor, w_->chkUsuario,
                           w_->chkFecha, w_->chkFechaCaptura, w_->chkTipoPago})
      chk->setChecked(false);
  }

  // Keeps the order of the list, so a test that does not fix the order itself must sort the result
  // before comparing.
  QStringList documentos() {
    QStringList r;
    for (const auto& f : w_->Filas()) r << f->Documento();
    return r;
  }

  // Returns the position in Filas(), or -1 when the document is not listed. Callers use it as a
  // row of the list's model too, so both must stay in the same order.
  int fila(const QString& documento) {
    for (size_t i = 0; i < w_->Filas().size(); ++i)
      if (w_->Filas()[i]->Documento() == documento) return int(i);
    return -1;
  }

  // Makes the purchase current, because Return, F2 and the select button act on the current row.
  // When the document is not listed, QVERIFY2 marks the test failed but returns only from this
  // helper, and the caller goes on.
  void enfoca(const QString& documento) {
    const int f = fila(documento);
    QVERIFY2(f >= 0, qPrintable(documento));
    w_->lstCompras->setFocus();
    w_->lstCompras->setCurrentIndex(w_->lstCompras->model()->index(f, 0));
  }

  // findText matches the whole text and its case by default, so t must be written exactly as
  // offered; a text that is not offered fails the test instead of leaving the old choice in place.
  void escoge(QComboBox* combo, const QString& t) {
    const int i = combo->findText(t);
    QVERIFY2(i >= 0, qPrintable(t));
    combo->setCurrentIndex(i);
  }

  // Queues the rename dialog answered with nombre typed over the proposed one.
  void respondeNombre(const QString& nombre, QString* propuesto = nullptr) {
    // Has to be queued before the click or key that opens the dialog, since the modal dialog holds
    // the test until it closes. propuesto is written while the dialog is open, so the caller's
    // string must still exist then and is read afterwards.
    DialogTester::queueModalResult([nombre, propuesto](QDialog& d) {
      auto* e = d.findChild<QLineEdit*>(QStringLiteral("memComentario"));
      if (propuesto) *propuesto = e->text();
      e->selectAll();
      // Typing an empty string would send no keys and leave the proposed name standing, so the
      // empty case deletes the selected text instead.
      if (nombre.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
      else QTest::keyClicks(e, nombre);
      // Accepting through the real button runs the dialog's own handling of the name; the result
      // returned is whatever that click left in the dialog.
      QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")), Qt::LeftButton);
      return d.result();
    });
  }

  void respondeProveedor(const QString& nombre) {
    DialogTester::queueModalResult([nombre](QDialog& d) {
      // The cast is unchecked, so this answer may be queued only when the next modal dialog is the
      // supplier one. The name must be among those it offers: findText gives -1 otherwise, which
      // leaves nothing chosen.
      auto& dlg = static_cast<Proveedor::TfrmProveedor&>(d);
      dlg.cmbProveedor->setCurrentIndex(dlg.cmbProveedor->findText(nombre));
      QTest::mouseClick(dlg.btnAceptar, Qt::LeftButton);
      return d.result();
    });
  }

private Q_SLOTS:
  // Stores six purchases. The catalogue's supplier gets O'BRIEN-1, F-200 (cancelled), VIEJA and
  // CRED-1 (on credit); the second supplier gets F-100 and LUIS-1. The order of saving matters:
  // the expected last purchase of each supplier in cambiarProveedor depends on it, so a new
  // purchase added here can change those rows as well as the criteria lists.
  void init() {
    testenv::AbreDemo(folder_);
    rezConsts::iUsuarioActual = 1;
    cat_ = std::make_unique<testenv::CatalogoCompras>(conn());
    // Read after the catalogue is built, so the key lies above those of the suppliers stored by
    // then. That also leaves sur_ + 1 free for the third supplier in cambiarProveedor.
    sur_ = texto(QStringLiteral("SELECT MAX(clave) + 1 FROM proveedores")).toInt();
    ejecuta(QStringLiteral("INSERT INTO proveedores (clave, nombre, rfc, estatus) VALUES (:p, 'DISTRIBUIDORA SUR', 'DSU900101AAA', 'A')"),
            sur_);
    // An INSERT with RETURNING yields a row, so it is run through texto to get the new key back
    // rather than through ejecuta.
    luis_ = texto(QStringLiteral("INSERT INTO usuarios (login, contra, nombre, estatus) VALUES ('LUIS', '', 'LUIS PEREZ', 'A') "
                                 "RETURNING clave"))
                .toInt();
    // The article bought also has a second code.
    ejecuta(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:p, 'ALT-NORMAL', 'S')"), cat_->Normal);
    compra(QStringLiteral("O'BRIEN-1"), cat_->Proveedor, {{cat_->Normal, "3", "10"}});
    // The same article is on the first and third lines on purpose: the article criterion must
    // still list the purchase once, and seleccionar checks that the two lines stay apart and in
    // order. The amounts are 10, 10 and 20.
    compra(QStringLiteral("F-100"), sur_, {{cat_->Normal, "1", "10"}, {cat_->Granel, "2", "5"}, {cat_->Normal, "2", "10"}});
    const int cancelada = compra(QStringLiteral("F-200"), cat_->Proveedor, {{cat_->Granel, "1", "5"}});
    CompraGuardado::TParametros cancela;
    cancela.iUsuario = 1;
    cancela.iCaja = 1;
    cancela.cveAlmacenTrabajo = cat_->Tienda;
    QVERIFY(CompraGuardado::CancelarDocumento(conn(), cancelada, cancela));
    const int vieja = compra(QStringLiteral("VIEJA"), cat_->Proveedor, {{cat_->Granel, "1", "5"}});
    // The two dates differ, ten days back against three, so the document date and capture date
    // criteria cannot be mistaken for each other. It is also the one purchase moved to register 2.
    ejecuta(QStringLiteral("UPDATE compras SET fecha = CURRENT_DATE - 10, fecha_cap = CURRENT_DATE - 3, caja = 2 WHERE clave = :p"),
            vieja);
    compra(QStringLiteral("CRED-1"), cat_->Proveedor, {{cat_->Granel, "4", "5"}}, true);
    const int deLuis = compra(QStringLiteral("LUIS-1"), sur_, {{cat_->Granel, "1", "5"}});
    // The user is changed after saving, so LUIS-1 alone belongs to LUIS PEREZ. The user's key goes
    // in through arg because ejecuta binds a single parameter.
    ejecuta(QStringLiteral("UPDATE compras SET usuario = %1 WHERE clave = :p").arg(luis_), deLuis);
    // Drops whatever the setup left in DialogTester, so that the later checks on texts, messages
    // and pending dialogs concern the test's own actions.
    DialogTester::clear();
  }

  // The window is closed and destroyed first, while the database it may write its order to is
  // still open; the catalogue and the demo folder go after it. The check covers tests that ended
  // before abre.
  void cleanup() {
    if (w_) w_->close();
    w_.reset();
    cat_.reset();
    testenv::CierraDemo(folder_);
  }

  // Date values are two offsets in days from today, start and end: "-20,-11" runs from twenty days
  // ago to eleven days ago.
  void criterios_data() {
    QTest::addColumn<QStringList>("criterios");   // "name=value" ticked, every other one cleared
    QTest::addColumn<QStringList>("esperados");   // documents, by document ascending
    const QStringList hoy = {"CRED-1", "F-100", "F-200", "LUIS-1", "O'BRIEN-1"};
    QTest::newRow("ninguno") << QStringList{} << QStringList{"CRED-1", "F-100", "F-200", "LUIS-1", "O'BRIEN-1", "VIEJA"};
    QTest::newRow("fecha de hoy") << QStringList{"fecha=0,0"} << hoy;
    // VIEJA is dated exactly ten days back, so a range of that single day finds it only if both
    // ends are included. The next row stops one day short and must find nothing.
    QTest::newRow("fecha: un solo día, ambos extremos") << QStringList{"fecha=-10,-10"} << QStringList{"VIEJA"};
    QTest::newRow("fecha: termina el día anterior") << QStringList{"fecha=-20,-11"} << QStringList{};
    QTest::newRow("captura: un solo día") << QStringList{"captura=-3,-3"} << QStringList{"VIEJA"};
    QTest::newRow("documento: prefijo con apóstrofo") << QStringList{"documento=O'B"} << QStringList{"O'BRIEN-1"};
    QTest::newRow("documento: prefijo") << QStringList{"documento=F-"} << QStringList{"F-100", "F-200"};
    // O'BRIEN-1 contains an apostrophe but does not begin with one, so an empty result shows both
    // that the quote is handled as text and that the match is by prefix.
    QTest::newRow("documento: sólo apóstrofo") << QStringList{"documento='"} << QStringList{};
    QTest::newRow("caja") << QStringList{"caja=2"} << QStringList{"VIEJA"};
    QTest::newRow("artículo: código principal, una vez") << QStringList{"articulo=NORMAL"} << QStringList{"F-100", "O'BRIEN-1"};
    QTest::newRow("artículo: otro código") << QStringList{"articulo=ALT-NORMAL"} << QStringList{"F-100", "O'BRIEN-1"};
    QTest::newRow("artículo: código con apóstrofo") << QStringList{"articulo=X'1"} << QStringList{};
    QTest::newRow("estatus CANCELADA") << QStringList{"estatus=CANCELADA"} << QStringList{"F-200"};
    QTest::newRow("estatus ACTIVA") << QStringList{"estatus=ACTIVA"}
                                    << QStringList{"CRED-1", "F-100", "LUIS-1", "O'BRIEN-1", "VIEJA"};
    QTest::newRow("proveedor") << QStringList{"proveedor=DISTRIBUIDORA SUR"} << QStringList{"F-100", "LUIS-1"};
    QTest::newRow("usuario: parte del nombre") << QStringList{"usuario=PER"} << QStringList{"LUIS-1"};
    QTest::newRow("usuario con apóstrofo") << QStringList{"usuario=O'"} << QStringList{};
    // % and _ are letters of the name, not wildcards.
    QTest::newRow("usuario: % es una letra") << QStringList{"usuario=%"} << QStringList{};
    // As a wildcard the underscore would stand for the space in LUIS PEREZ and find LUIS-1, so the
    // empty result tells the two readings apart.
    QTest::newRow("usuario: _ es una letra") << QStringList{"usuario=LUIS_PEREZ"} << QStringList{};
    QTest::newRow("usuario: la caja llena de %") << QStringList{"usuario=" + QString(50, QLatin1Char('%'))} << QStringList{};
    QTest::newRow("tipo de pago") << QStringList{"tipopago=CREDITO"} << QStringList{"CRED-1"};
    // Texts longer than any stored one find nothing, as any text no purchase has.
    QTest::newRow("documento más largo que la columna") << QStringList{"documento=F-1000000000000000000000"} << QStringList{};
    QTest::newRow("código más largo que la columna") << QStringList{"articulo=CG-1000000000000000000000"} << QStringList{};
    QTest::newRow("usuario más largo que la columna")
        << QStringList{"usuario=PERO QUE NOMBRE TAN LARGO TIENE ESTE USUARIO DE LA TIENDA"} << QStringList{};
    // Each criterion removes something: the supplier leaves O'BRIEN-1, F-200, VIEJA and CRED-1;
    // the status drops F-200, today's date drops VIEJA, and the article drops CRED-1, which has
    // only the bulk article.
    QTest::newRow("combinados") << QStringList{"proveedor=PROVEEDOR DE COMPRAS", "estatus=ACTIVA", "fecha=0,0", "articulo=NORMAL"}
                                << QStringList{"O'BRIEN-1"};
  }

  void criterios() {
    QFETCH(QStringList, criterios);
    QFETCH(QStringList, esperados);
    abre();
    sinCriterios();
    // Order 0 is by document and direction 0 is ascending, the order in which the expected lists
    // are written.
    w_->rdgOrdenItems->button(0)->setChecked(true);
    w_->rgSentidoItems->button(0)->setChecked(true);
    for (const QString& cr : criterios) {
      const QString nombre = cr.section(QLatin1Char('='), 0, 0);
      // Takes everything after the first "=", so a value may itself contain that sign.
      QString valor = cr.section(QLatin1Char('='), 1);
      // The article's key is known only once the catalogue exists, so the table holds a
      // placeholder. The whole value is compared, which leaves "ALT-NORMAL" as it is.
      if (valor == QLatin1String("NORMAL")) valor = QStringLiteral("CG-%1").arg(cat_->Normal);
      auto fechas = [&](QDateTimeEdit* a, QDateTimeEdit* b) {
        a->setDate(QDate::currentDate().addDays(valor.section(QLatin1Char(','), 0, 0).toInt()));
        b->setDate(QDate::currentDate().addDays(valor.section(QLatin1Char(','), 1, 1).toInt()));
      };
      // The comma operator keeps ticking the box and filling its field in one branch. A criterion
      // name that matches no branch fails the row, so a typing error in the table cannot pass as a
      // search without criteria.
      if (nombre == QLatin1String("fecha")) w_->chkFecha->setChecked(true), fechas(w_->dtInicio, w_->dtFinal);
      else if (nombre == QLatin1String("captura")) w_->chkFechaCaptura->setChecked(true), fechas(w_->dtInicioFC, w_->dtFinalFC);
      else if (nombre == QLatin1String("documento")) w_->chkDocumento->setChecked(true), testenv::escribe(w_->txtDocumentoBusq, valor);
      else if (nombre == QLatin1String("caja")) w_->chkCaja->setChecked(true), testenv::escribe(w_->txtCajaBusq, valor);
      else if (nombre == QLatin1String("articulo")) w_->chkArticulo->setChecked(true), testenv::escribe(w_->txtArticulo, valor);
      else if (nombre == QLatin1String("estatus")) w_->chkEstatus->setChecked(true), escoge(w_->cmbEstatus, valor);
      else if (nombre == QLatin1String("proveedor")) w_->chkProveedor->setChecked(true), escoge(w_->cmbProveedor, valor);
      else if (nombre == QLatin1String("usuario")) w_->chkUsuario->setChecked(true), testenv::escribe(w_->txtUsuarioBusq, valor);
      else if (nombre == QLatin1String("tipopago")) w_->chkTipoPago->setChecked(true), escoge(w_->cmbTipoPago, valor);
      else QFAIL(qPrintable(nombre));
    }
    testenv::clic(w_->btnBuscar);
    // Even the odd texts, with apostrophes, wildcards or too many letters, must search without
    // raising a dialog.
    QCOMPARE(testenv::textos(), QStringList());
    QCOMPARE(documentos(), esperados);
    QCOMPARE(w_->txtRegistros->text(), QString::number(esperados.size()));
  }

  void orden_data() {
    QTest::addColumn<int>("orden");
    QTest::addColumn<int>("sentido");
    QTest::addColumn<QString>("columna");   // the list column whose texts the order sorts
    // Each order is tried in both directions, eight rows in all. The number is the button id in
    // rdgOrdenItems, and the last text tells orden which value to read from the rows.
    for (auto [nombre, orden, columna] : {std::tuple{"Documento", 0, "Documento"}, std::tuple{"Estatus", 1, "Estatus"},
                                          std::tuple{"Proveedor", 2, "Clave proveedor"}, std::tuple{"Fecha", 3, "Fecha"}})
      for (int sentido : {0, 1})
        QTest::addRow("%s %s", nombre, sentido ? "descendente" : "ascendente") << orden << sentido << QString::fromLatin1(columna);
  }

  void orden() {
    QFETCH(int, orden);
    QFETCH(int, sentido);
    QFETCH(QString, columna);
    abre();
    sinCriterios();
    w_->rdgOrdenItems->button(orden)->setChecked(true);
    // Clicking the direction searches.
    QTest::mouseClick(w_->rgSentidoItems->button(sentido), Qt::LeftButton);
    QCOMPARE(w_->Filas().size(), size_t(6));
    QStringList valores;
    for (const auto& f : w_->Filas()) {
      // The values are made so that sorting them as text equals their natural order: supplier keys
      // are padded to six digits (9 becomes 000009 and sorts before 000010), and dates are written
      // year first.
      if (columna == QLatin1String("Documento")) valores << f->Documento();
      else if (columna == QLatin1String("Estatus")) valores << f->Estatus();
      else if (columna == QLatin1String("Clave proveedor")) valores << QStringLiteral("%1").arg(f->Proveedor(), 6, 10, QLatin1Char('0'));
      else valores << f->Fecha().toString(QStringLiteral("yyyyMMdd"));
    }
    // The list is compared with a sorted copy of its own values, so rows with equal values may
    // come in any order among themselves.
    QStringList ordenados = valores;
    std::sort(ordenados.begin(), ordenados.end());
    if (sentido) std::reverse(ordenados.begin(), ordenados.end());
    QCOMPARE(valores, ordenados);
    // If all the values were equal any order would pass, so the stored purchases must differ in
    // the sorted column.
    QVERIFY(valores.first() != valores.last());
  }

  // Rows by status; the subtotal is the stored total less the stored taxes.
  void filaDeLaLista() {
    // The lines of F-100 add up to 40, so the expected subtotal of 180 (200 - 16 - 4) can come
    // only from the stored figures and not from adding the lines again.
    ejecuta(QStringLiteral("UPDATE compras SET total = 200, iva = 16, ieps = 4 WHERE clave = :p"), compras_[QStringLiteral("F-100")]);
    abre();
    testenv::clic(w_->btnBuscar);
    const QAbstractItemModel* m = w_->lstCompras->model();
    const int f100 = fila(QStringLiteral("F-100")), f200 = fila(QStringLiteral("F-200"));
    QStringList celdas;
    for (int col = 0; col < m->columnCount(); ++col) celdas << m->index(f100, col).data().toString();
    // Columns 5 to 11, supplier to total. Because mid(5) runs to the end, a column added after the
    // total breaks this comparison too.
    QCOMPARE(celdas.mid(5), (QStringList{"DISTRIBUIDORA SUR", "DSU900101AAA", "ACTIVA", "180.00", "16.00", "4.00", "200.00"}));
    QCOMPARE(m->index(f100, 3).data().toString(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(m->index(f200, 7).data().toString(), QStringLiteral("CANCELADA"));
    // The first and last columns stand for the whole row: both must carry the colour of the row's
    // status.
    for (int col : {0, 11}) {
      QCOMPARE(m->index(f100, col).data(Qt::BackgroundRole).value<QColor>(), QColor(0xA5, 0xBF, 0xDC));
      QCOMPARE(m->index(f200, col).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF7, 0xA7, 0x99));
    }
  }

  // The purchase chosen shows its header, its lines in order and its payments.
  void seleccionar() {
    abre();
    testenv::clic(w_->btnBuscar);
    enfoca(QStringLiteral("F-100"));
    // Return on the list loads the purchase and moves to its tab; the other tests do the same
    // through btnSeleccionar.
    QTest::keyClick(w_->lstCompras, Qt::Key_Return);
    QCOMPARE(w_->pgeGeneral->currentWidget(), w_->tabDatos);
    QCOMPARE(w_->iClave, compras_[QStringLiteral("F-100")]);
    QCOMPARE(w_->txtDocumento->text(), QStringLiteral("F-100"));
    QCOMPARE(w_->txtProveedor->text(), QStringLiteral("DISTRIBUIDORA SUR"));
    QCOMPARE(w_->txtTipo->text(), QStringLiteral("MERCANCIA"));
    QStringList lineas;
    for (const auto& d : w_->Detalle())
      lineas << QStringLiteral("%1 %2 %3 %4").arg(d->Orden()).arg(d->Cantidad().toString(), d->Costo().toString(), d->Importe().toString());
    QCOMPARE(lineas, (QStringList{"0 1.00 10.00 10.00", "1 2.00 5.00 10.00", "2 2.00 10.00 20.00"}));
    QCOMPARE(w_->Pagos().size(), size_t(1));
    QCOMPARE(w_->Pagos()[0]->Nombre(), texto(QStringLiteral("SELECT nombre FROM tipopago WHERE clave = 1")));
    const Currency total = *Currency::parse(texto(QStringLiteral("SELECT total FROM compras WHERE clave = :p"), w_->iClave));
    QCOMPARE(w_->Pagos()[0]->Importe(), total);
  }

  // A bulk line shows the quantity bought, all its decimals: quantity times cost is the amount
  // beside it.
  void cantidadGranel_data() {
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("costo");
    QTest::addColumn<QStringList>("celdas");   // "Cant.", "Costo", "Importe"
    // The amounts check by hand: 0.125 x 80 = 10, 1.0625 x 16 = 17 and 1200 x 2.5 = 3000.
    // Quantities show at least two decimals and more when they have them, while cost and amount
    // show three.
    QTest::newRow("kilos de tres decimales") << "0.125" << "80" << QStringList{"0.125", "80.000", "10.000"};
    QTest::newRow("kilos de cuatro decimales") << "1.0625" << "16" << QStringList{"1.0625", "16.000", "17.000"};
    QTest::newRow("piezas") << "1200" << "2.5" << QStringList{"1,200.00", "2.500", "3,000.000"};
  }
  void cantidadGranel() {
    QFETCH(QString, cantidad);
    QFETCH(QString, costo);
    QFETCH(QStringList, celdas);
    // qPrintable points into a temporary that lives until the end of this statement; compra parses
    // both texts before that, so the pointers must not be kept in a variable first.
    compra(QStringLiteral("GRANEL-1"), cat_->Proveedor, {{cat_->Granel, qPrintable(cantidad), qPrintable(costo)}});
    abre();
    testenv::clic(w_->btnBuscar);
    enfoca(QStringLiteral("GRANEL-1"));
    testenv::clic(w_->btnSeleccionar);
    QAbstractItemModel* m = w_->lstDetalle->model();
    QCOMPARE(m->rowCount(), 1);
    QStringList vistas;
    for (int col : {1, 4, 5}) vistas << m->index(0, col).data().toString();
    QCOMPARE(vistas, celdas);
  }

  void treintaDias_data() {
    QTest::addColumn<bool>("captura");
    QTest::addColumn<int>("dias");     // the start this many days before the end (negative: after it)
    QTest::addColumn<bool>("movido");
    for (bool captura : {false, true}) {
      const char* p = captura ? "captura" : "documento";
      // Thirty days apart is the limit and stays as chosen. Forty days is too wide and -31 puts
      // the start after the end, and both bring the start to thirty days before the end.
      QTest::addRow("%s: 40 días antes", p) << captura << 40 << true;
      QTest::addRow("%s: 31 días después", p) << captura << -31 << true;
      QTest::addRow("%s: 30 días antes", p) << captura << 30 << false;
    }
  }

  void treintaDias() {
    QFETCH(bool, captura);
    QFETCH(int, dias);
    QFETCH(bool, movido);
    abre();
    QDateTimeEdit* inicio = captura ? w_->dtInicioFC : w_->dtInicio;
    QDateTimeEdit* fin = captura ? w_->dtFinalFC : w_->dtFinal;
    const QDateTime base = QDateTime::currentDateTime();
    fin->setDateTime(base);
    inicio->setDateTime(base.addDays(-dias));
    // Setting the dates from code does not open or close a calendar, so the handler for its
    // closing is called directly.
    if (captura) w_->dtInicioFCCloseUp();
    else w_->dtInicioCloseUp();
    // With 40 days the start must read today - 30; with 30 it keeps the chosen date. The end must
    // not move in either case.
    QCOMPARE(inicio->date(), movido ? QDate::currentDate().addDays(-30) : base.addDays(-dias).date());
    QCOMPARE(fin->dateTime(), base);
  }

  void renombrar_data() {
    QTest::addColumn<bool>("conF2");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("mostrada");   // F2 on the purchase shown on the tab "Compra"
    // The button works on the loaded purchase, so its rows have mostrada true; F2 works on the
    // current row of the list, which may be another purchase.
    QTest::newRow("botón") << false << "NUEVO-9" << true;
    QTest::newRow("botón, nombre vacío") << false << "" << true;
    QTest::newRow("F2 sobre la compra mostrada") << true << "NUEVO-9" << true;
    QTest::newRow("F2 sobre otra compra") << true << "NUEVO-9" << false;
    QTest::newRow("F2, nombre vacío") << true << "" << false;
  }

  void renombrar() {
    QFETCH(bool, conF2);
    QFETCH(QString, nombre);
    QFETCH(bool, mostrada);
    abre();
    testenv::clic(w_->btnBuscar);
    // With mostrada false, CRED-1 is loaded on the tab while F2 is later pressed on F-100, so a
    // rename that took the loaded purchase would hit the wrong one.
    enfoca(mostrada ? QStringLiteral("F-100") : QStringLiteral("CRED-1"));
    testenv::clic(w_->btnSeleccionar);
    QString propuesto;
    respondeNombre(nombre, &propuesto);
    if (conF2) {
      w_->pgeGeneral->setCurrentWidget(w_->tabBusqueda);
      enfoca(QStringLiteral("F-100"));
      QTest::keyClick(w_->lstCompras, Qt::Key_F2);
    } else {
      testenv::clic(w_->btnRenameDocto);
    }
    QCOMPARE(DialogTester::pendingModals(), 0);
    // The proposed name must be that of the purchase being renamed, even while CRED-1 is the one
    // shown.
    QCOMPARE(propuesto, QStringLiteral("F-100"));
    const int renombrada = conF2 ? compras_[QStringLiteral("F-100")] : w_->iClave;
    QCOMPARE(texto(QStringLiteral("SELECT documento FROM compras WHERE clave = :p"), renombrada), nombre);
    // The tab follows the rename only when it shows the renamed purchase; otherwise it keeps
    // CRED-1.
    QCOMPARE(w_->txtDocumento->text(), mostrada ? nombre : QStringLiteral("CRED-1"));
    // The other purchases keep theirs.
    QCOMPARE(texto(QStringLiteral("SELECT COUNT(*) FROM compras WHERE documento IN ('O''BRIEN-1', 'VIEJA')")), QStringLiteral("2"));
  }

  // Nothing loaded: the button does nothing; an empty list: F2 does nothing.
  void renombrarSinCompra() {
    // No answer is queued, so the empty text list at the end shows that neither the button nor F2
    // opened anything.
    abre();
    sinCriterios();
    w_->chkDocumento->setChecked(true);
    testenv::escribe(w_->txtDocumentoBusq, QStringLiteral("NINGUNO"));
    testenv::clic(w_->btnBuscar);
    testenv::clic(w_->btnRenameDocto);
    w_->lstCompras->setFocus();
    QTest::keyClick(w_->lstCompras, Qt::Key_F2);
    QCOMPARE(testenv::textos(), QStringList());
  }

  // Each supplier's last purchase follows the change: the purchase leaves the one it was the
  // last of (that one's last is then its latest other purchase, or none), and becomes the last
  // of the new supplier when it is later than that one's.
  void cambiarProveedor_data() {
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("destino");
    QTest::addColumn<int>("falla");   // the step after which the change fails; 0 none
    QTest::addColumn<QString>("ultimaAntes");   // document of the purchase's first supplier's last purchase after
    QTest::addColumn<QString>("ultimaDestino"); // and of the new supplier's
    // The last purchase goes by the order of saving, not by date: when CRED-1 leaves, VIEJA takes
    // its place although O'BRIEN-1 has a later date. LUIS-1 was saved after CRED-1, so it stays
    // the last of the new supplier.
    QTest::newRow("a crédito, dos parcialidades") << "CRED-1" << "DISTRIBUIDORA SUR" << 0 << "VIEJA" << "LUIS-1";
    QTest::newRow("de contado, sin cuentas por pagar") << "O'BRIEN-1" << "DISTRIBUIDORA SUR" << 0 << "CRED-1" << "LUIS-1";
    QTest::newRow("a un proveedor sin compras") << "CRED-1" << "PROVEEDOR NUEVO" << 0 << "VIEJA" << "CRED-1";
    QTest::newRow("falla tras las parcialidades") << "CRED-1" << "DISTRIBUIDORA SUR" << 1 << "CRED-1" << "LUIS-1";
    QTest::newRow("falla tras la compra") << "CRED-1" << "DISTRIBUIDORA SUR" << 2 << "CRED-1" << "LUIS-1";
    QTest::newRow("falla tras las últimas compras") << "CRED-1" << "PROVEEDOR NUEVO" << 3 << "CRED-1" << "";
  }

  void cambiarProveedor() {
    QFETCH(QString, documento);
    QFETCH(QString, destino);
    QFETCH(int, falla);
    QFETCH(QString, ultimaAntes);
    QFETCH(QString, ultimaDestino);
    const int clave = compras_[documento];
    const int nuevo = sur_ + 1;
    ejecuta(QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES (:p, 'PROVEEDOR NUEVO', 'A')"), nuevo);
    const int destinoClave = destino == QLatin1String("DISTRIBUIDORA SUR") ? sur_ : nuevo;
    // The inner join gives an empty text when the supplier has no last purchase, which is what the
    // last row expects of PROVEEDOR NUEVO.
    auto ultima = [&](int proveedor) {
      return texto(QStringLiteral("SELECT c.documento FROM proveedores p JOIN compras c ON (c.clave = p.ultcompra) "
                                  "WHERE p.clave = :p"),
                   proveedor);
    };
    // Three parts split by " / ": the supplier of the purchase, those of its instalments, and key
    // and supplier of every other purchase. After a failure the whole text must match; after a
    // change only the third part must.
    auto estado = [&] {
      return texto(QStringLiteral("SELECT proveedor FROM compras WHERE clave = :p"), clave) + QStringLiteral(" / ") +
             texto(QStringLiteral("SELECT proveedor FROM xpagar WHERE compra = :p ORDER BY clave"), clave) + QStringLiteral(" / ") +
             texto(QStringLiteral("SELECT clave, proveedor FROM compras WHERE clave <> :p ORDER BY clave"), clave);
    };
    const QString antes = estado();
    abre();
    testenv::clic(w_->btnBuscar);
    enfoca(documento);
    testenv::clic(w_->btnSeleccionar);
    QCOMPARE(w_->txtProveedor->text(), QStringLiteral("PROVEEDOR DE COMPRAS"));
    // Called with the number of each finished step; throwing there leaves the change half made at
    // a known point. With falla 0 no step is expected to match and the change runs to its end.
    w_->DespuesDePaso = [falla](int paso) {
      if (paso == falla) throw EFallaInyectada();
    };
    respondeProveedor(destino);
    testenv::clic(w_->btnProveedor);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(ultima(cat_->Proveedor), ultimaAntes);
    QCOMPARE(ultima(destinoClave), ultimaDestino);
    // After a failure at any step the tables and the tab must be as before, the transaction must
    // be closed so that the connection can be used again, and the user must get exactly one
    // message.
    if (falla) {
      QCOMPARE(estado(), antes);
      QCOMPARE(w_->txtProveedor->text(), QStringLiteral("PROVEEDOR DE COMPRAS"));
      QVERIFY(!conn().InTransaction());
      QCOMPARE(testenv::mensajes().size(), 1);
      return;
    }
    const QString sur = QString::number(destinoClave);
    QCOMPARE(texto(QStringLiteral("SELECT proveedor FROM compras WHERE clave = :p"), clave), sur);
    // The credit purchase has two instalments, so the key appears twice joined by ";". The cash
    // purchase has no xpagar rows and gives an empty text. Despite its name, sur holds the key of
    // whichever supplier was chosen.
    QCOMPARE(texto(QStringLiteral("SELECT proveedor FROM xpagar WHERE compra = :p ORDER BY clave"), clave),
             documento == QLatin1String("CRED-1") ? sur + QLatin1Char(';') + sur : QString());
    QCOMPARE(estado().section(QStringLiteral(" / "), 2), antes.section(QStringLiteral(" / "), 2));
    QCOMPARE(w_->txtProveedor->text(), destino);
  }

  // A purchase shown active that another register cancelled afterwards (a modification cancels
  // it too and stores its replacement under another key): a rename or a change of supplier
  // would land on the cancelled purchase while the replacement keeps the old document or
  // supplier, so neither is made, and the window says so. A purchase shown cancelled is
  // renamed or given another supplier as shown.
  void compraCanceladaEnOtraCaja_data() {
    QTest::addColumn<QString>("accion");        // "botón", "F2" or "proveedor"
    QTest::addColumn<QString>("documento");
    QTest::addColumn<bool>("cancelaMientras");  // cancelled by another register once shown
    QTest::newRow("renombrar con el botón") << "botón" << "CRED-1" << true;
    QTest::newRow("renombrar con F2") << "F2" << "CRED-1" << true;
    QTest::newRow("cambiar el proveedor") << "proveedor" << "CRED-1" << true;
    QTest::newRow("mostrada cancelada: botón") << "botón" << "F-200" << false;
    QTest::newRow("mostrada cancelada: F2") << "F2" << "F-200" << false;
    QTest::newRow("mostrada cancelada: proveedor") << "proveedor" << "F-200" << false;
    QTest::newRow("sin estatus guardado: botón") << "botón" << "O'BRIEN-1" << false;
    QTest::newRow("sin estatus guardado: proveedor") << "proveedor" << "O'BRIEN-1" << false;
  }

  void compraCanceladaEnOtraCaja() {
    QFETCH(QString, accion);
    QFETCH(QString, documento);
    QFETCH(bool, cancelaMientras);
    const int clave = compras_[documento];
    // Cleared before the window opens, so the purchase is loaded with no status. Such a purchase
    // did not change meanwhile and must still accept the rename and the new supplier.
    if (documento == QLatin1String("O'BRIEN-1")) ejecuta(QStringLiteral("UPDATE compras SET estatus = NULL WHERE clave = :p"), clave);
    abre();
    testenv::clic(w_->btnBuscar);
    enfoca(documento);
    testenv::clic(w_->btnSeleccionar);
    // Cancelled directly in the database, from register 2, after the purchase was loaded: the
    // window goes on showing it as active until the action is tried.
    if (cancelaMientras) {
      CompraGuardado::TParametros otra;
      otra.iUsuario = 1;
      otra.iCaja = 2;
      otra.cveAlmacenTrabajo = cat_->Tienda;
      QVERIFY(CompraGuardado::CancelarDocumento(conn(), clave, otra));
    }
    DialogTester::clear();
    const QString proveedorAntes = texto(QStringLiteral("SELECT proveedor FROM compras WHERE clave = :p"), clave);
    if (accion == QLatin1String("proveedor")) {
      respondeProveedor(QStringLiteral("DISTRIBUIDORA SUR"));
      testenv::clic(w_->btnProveedor);
    } else {
      respondeNombre(QStringLiteral("NUEVO-9"));
      if (accion == QLatin1String("F2")) {
        w_->pgeGeneral->setCurrentWidget(w_->tabBusqueda);
        enfoca(documento);
        QTest::keyClick(w_->lstCompras, Qt::Key_F2);
      } else {
        testenv::clic(w_->btnRenameDocto);
      }
    }
    // The queued answer must be used up in the refused cases too, so the dialog does open and is
    // accepted before the change is turned down.
    QCOMPARE(DialogTester::pendingModals(), 0);
    const QString documentoAhora = texto(QStringLiteral("SELECT documento FROM compras WHERE clave = :p"), clave);
    const QString proveedorAhora = texto(QStringLiteral("SELECT proveedor FROM compras WHERE clave = :p"), clave);
    if (!cancelaMientras) {
      QCOMPARE(testenv::mensajes(), QStringList{});
      if (accion == QLatin1String("proveedor")) {
        QCOMPARE(proveedorAhora, QString::number(sur_));
        QCOMPARE(w_->txtProveedor->text(), QStringLiteral("DISTRIBUIDORA SUR"));
      } else {
        QCOMPARE(documentoAhora, QStringLiteral("NUEVO-9"));
        QCOMPARE(w_->txtDocumento->text(), QStringLiteral("NUEVO-9"));
      }
      return;
    }
    QCOMPARE(documentoAhora, documento);
    QCOMPARE(proveedorAhora, proveedorAntes);
    // DISTINCT folds the two instalments into one value, so a single supplier equal to the old one
    // shows that neither was moved.
    QCOMPARE(texto(QStringLiteral("SELECT DISTINCT proveedor FROM xpagar WHERE compra = :p"), clave), proveedorAntes);
    QCOMPARE(w_->txtDocumento->text(), documento);
    QCOMPARE(w_->txtProveedor->text(), QStringLiteral("PROVEEDOR DE COMPRAS"));
    QCOMPARE(testenv::mensajes(),
             QStringList{QStringLiteral("Información: La compra cambió en otra caja después de mostrarse aquí (fue "
                                        "cancelada o modificada): no se %1. Búsquela de nuevo.")
                             .arg(accion == QLatin1String("proveedor") ? QStringLiteral("cambió su proveedor")
                                                                       : QStringLiteral("renombró"))});
  }

  // A supplier renamed at another workstation after the window was opened: the name offered is
  // the one read then, and the supplier criterion still finds that supplier's purchases.
  void proveedorRenombradoEnOtraEstacion() {
    abre();
    sinCriterios();
    // Done after abre, so the combo still offers the old name while the table holds the new one.
    // Finding F-100 and LUIS-1 shows that the search does not depend on the name now stored.
    ejecuta(QStringLiteral("UPDATE proveedores SET nombre = 'DISTRIBUIDORA DEL SUR' WHERE clave = :p"), sur_);
    w_->chkProveedor->setChecked(true);
    escoge(w_->cmbProveedor, QStringLiteral("DISTRIBUIDORA SUR"));
    testenv::clic(w_->btnBuscar);
    QStringList encontrados = documentos();
    encontrados.sort();
    QCOMPARE(encontrados, (QStringList{"F-100", "LUIS-1"}));
    QCOMPARE(testenv::textos(), QStringList());
  }

  // After "Limpiar" the supplier names are still offered and the supplier criterion finds.
  void limpiarConservaProveedores() {
    abre();
    sinCriterios();
    w_->chkProveedor->setChecked(true);
    escoge(w_->cmbProveedor, QStringLiteral("DISTRIBUIDORA SUR"));
    w_->chkDocumento->setChecked(true);
    testenv::escribe(w_->txtDocumentoBusq, QStringLiteral("F-"));
    testenv::escribe(w_->txtCajaBusq, QStringLiteral("7"));
    testenv::clic(w_->btnLimpiar);
    QCOMPARE(w_->txtDocumentoBusq->text(), QString());
    // The register box does not end up empty: the 7 typed above is replaced by 1.
    QCOMPARE(w_->txtCajaBusq->text(), QStringLiteral("1"));
    QVERIFY(w_->cmbProveedor->findText(QStringLiteral("DISTRIBUIDORA SUR")) >= 0);
    escoge(w_->cmbProveedor, QStringLiteral("DISTRIBUIDORA SUR"));
    testenv::clic(w_->btnBuscar);
    QStringList encontrados = documentos();
    encontrados.sort();
    // LUIS-1 does not begin with "F-", so its presence shows the document criterion no longer
    // applies, while the absence of the other supplier's purchases shows the supplier criterion
    // still does.
    QCOMPARE(encontrados, (QStringList{"F-100", "LUIS-1"}));
  }

  // Closing stores the order when it changed and the direction always.
  void guardaOrden() {
    abre();
    w_->rdgOrdenItems->button(2)->setChecked(true);
    w_->rgSentidoItems->button(0)->setChecked(true);
    // The window is closed before it is destroyed because closing is what stores the order; the
    // second abre then has to read it back.
    w_->close();
    w_.reset();
    abre();
    QCOMPARE(w_->rdgOrdenItems->checkedId(), 2);
    QCOMPARE(w_->rgSentidoItems->checkedId(), 0);
  }
};

// The test class is declared with Q_OBJECT in a .cpp file, so its moc output has to be included
// after it, or the test slots would not be found.
TOLVAR_TEST_MAIN(TestConsulCompra)
#include "tst_ConsulCompra.moc"
