// The reprint window: the search by each filter (typed texts bound, never part of the SQL),
// the selection of a document, the reprint of a ticket, the conversion of a note into an
// invoice and the renumbering (numbers unique, the sale and its documents consistent, the
// numbering locked as the sale save locks it), a failure midway that leaves everything as it
// was, the tax recompute of a sale with a kit, and the reprint privileges.
#include "support/OtraCaja.h"
#include "support/PlantillasPrueba.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"
#include "support/VentasFixture.h"

#include "cash_reports/documents/Reimprimir.h"
#include "cash_reports/documents/Reportes.h"
#include "cash_reports/documents/ReimprimirTypes.h"
#include "core/users/Autoriza.h"
#include "core/Modulos.h"
#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ui/Dialogs.h"
#include "sales/ClientesBusq.h"
#include "sales/motor/VentaGuardado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using money::Currency;
using Reimprimir::TDocumentosModel;
using Reimprimir::TfrmReimprimir;
using ui::DialogTester;

namespace {

Currency c(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// The supervisor (the demo's administrator) authorizes at the dialog; mensaje and tipo get
// what the dialog was asked.
void autorizaAdministrador(QString* mensaje = nullptr, QString* tipo = nullptr, bool acepta = true) {
  DialogTester::queueModal([=](QDialog& d) {
    auto& dlg = static_cast<Autoriza::TfrmAutoriza&>(d);
    if (mensaje) *mensaje = dlg.sMensaje;
    if (tipo) *tipo = dlg.sTipoAutoriza;
    if (!acepta) {
      dlg.btnCancelar->click();
      return;
    }
    fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("ADMIN"));
    fakes::Teclea(dlg.txtContra, QStringLiteral("quilt"));
    dlg.btnAceptar->click();
  });
}

} // namespace

class TestReimprimir : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<fakes::PrinterSinkScope> sink_;
  std::unique_ptr<TfrmReimprimir> w_;
  QTemporaryDir tmp_;
  QStringList codigos_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  void exec(const QString& sql) { conn().ExecuteDirect(sql); }
  QVariant valor(const QString& sql, const QVariantList& p = {}) {
    db::TSql s(conn(), sql);
    for (int i = 0; i < p.size(); ++i) s.p(QStringLiteral("p%1").arg(i), p[i]);
    return s.Escalar();
  }
  QStringList filas(const QString& sql) {
    db::TZQuery q(&conn());
    q.SQL.setText(sql);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
      QStringList f;
      for (int i = 0; i < q.FieldCount(); ++i)
        f << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString().trimmed());
      out << f.join(QLatin1Char(' '));
    }
    return out;
  }
  // Everything the Print button may write.
  QStringList estado() {
    QStringList e;
    e << filas(QStringLiteral("SELECT clave, venta, tipo, numero, cliente, fecha, estatus, caja FROM comprobantes "
                              "ORDER BY clave"));
    e << filas(QStringLiteral("SELECT clave, cliente, iva, ieps FROM ventas ORDER BY clave"));
    e << filas(QStringLiteral("SELECT clave, nombre, empresa, rfcemp FROM clientes ORDER BY clave"));
    e << filas(QStringLiteral("SELECT tipo, caja, numero FROM folios ORDER BY tipo, caja"));
    e << filas(QStringLiteral("SELECT clave FROM comprobantefactura ORDER BY clave"));
    e << filas(QStringLiteral("SELECT venta, orden, juego, iva, ieps FROM ventasdet ORDER BY venta, orden, juego"));
    return e;
  }

  // A sale with its one document; the new sale key.
  int documento(const QString& tipo, int numero, int caja, const char* total, int diasAtras = 0, int cliente = 1,
                const QString& estatus = QStringLiteral("A")) {
    testenv::VentaFixture v;
    v.tipo = tipo;
    v.numero = numero;
    v.caja = caja;
    v.total = c(total);
    v.fecha = QDate::currentDate().addDays(-diasAtras);
    v.cliente = cliente;
    v.estatusComprobante = estatus;
    v.renglones = {{codigos_.first()}};
    return testenv::EscribeVenta(conn(), v);
  }
  void cliente(int clave, const QString& nombre, const QString& credencial, const QString& rfc = QString()) {
    db::TSql(conn(), QStringLiteral("INSERT INTO clientes (clave, nombre, empresa, credencial, rfcemp, calleemp, "
                                    "coloniaemp, localidademp, estadoemp, cpemp) VALUES (:c, :n, :e, :cr, :rfc, "
                                    "'REFORMA 1', 'CENTRO', 'PUEBLA', 'PUEBLA', '72000')"))
        .p(QStringLiteral("c"), clave)
        .p(QStringLiteral("n"), nombre)
        .p(QStringLiteral("e"), nombre)
        .p(QStringLiteral("cr"), credencial)
        .p(QStringLiteral("rfc"), rfc.isEmpty() ? QVariant() : QVariant(rfc))
        .Ejecuta();
  }

  TfrmReimprimir& abre() {
    w_ = std::make_unique<TfrmReimprimir>();
    testenv::muestra(w_.get());
    return *w_;
  }
  QStringList listados() {
    QStringList r;
    const TDocumentosModel* m = w_->Modelo();
    for (int i = 0; i < m->rowCount(); ++i) {
      const auto* d = m->Item(i);
      r << QStringLiteral("%1 %2/%3").arg(ReimprimirTypes::NombreTipo(d->TipoDocumento())).arg(d->Numero()).arg(d->Caja());
    }
    r.sort();
    return r;
  }
  // Clicks the row of the document and "Seleccionar".
  void selecciona(const QString& tipo, int numero) {
    const TDocumentosModel* m = w_->Modelo();
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->Item(i)->TipoDocumento() == ReimprimirTypes::LetraTipo(tipo) && m->Item(i)->Numero() == numero) {
        testenv::clicFila(w_->lstComprobantes, i, TDocumentosModel::colNumero);
        testenv::clic(w_->btnSeleccionar);
        return;
      }
    QFAIL(qPrintable(QStringLiteral("no row %1 %2").arg(tipo).arg(numero)));
  }
  // Every type and every box, any date and status.
  void buscaTodo() {
    w_->ChkCaja->setChecked(false);
    w_->chkFecha->setChecked(false);
    w_->chkEstatus->setChecked(false);
    w_->chkComprobante->setChecked(false);
    testenv::clic(w_->btnBuscar);
  }
  // Busqueda: the document of a type and number, selected.
  void carga(const QString& tipo, int numero) {
    buscaTodo();
    selecciona(tipo, numero);
  }
  void datosFactura() {
    testenv::escribe(w_->txtRFC, QStringLiteral("FEON800101AB1"));
    testenv::escribe(w_->txtNombre, QStringLiteral("FERRETERIA O'NEIL"));
    testenv::escribe(w_->txtCalle, QStringLiteral("JUAREZ 5"));
    testenv::escribe(w_->txtColonia, QStringLiteral("CENTRO"));
    testenv::escribe(w_->txtLocalidad, QStringLiteral("TLAXCALA"));
    testenv::escribe(w_->txtEstado, QStringLiteral("TLAXCALA"));
    testenv::escribe(w_->txtCP, QStringLiteral("90000"));
  }
  // The document chosen in the search list, where its pop-up menu is offered.
  void eligeEnLaLista(const QString& tipo, int numero) {
    abre();
    buscaTodo();
    selecciona(tipo, numero);
    w_->pgeGeneral->setCurrentWidget(w_->tabBusqueda);
  }
  QStringList errores() {
    QStringList r;
    for (const auto& d : DialogTester::records())
      if (d.kind != ui::DialogKind::Modal) r << d.caption + QStringLiteral(": ") + d.text;
    return r;
  }
  QStringList modales() {
    QStringList r;
    for (const auto& d : DialogTester::records())
      if (d.kind == ui::DialogKind::Modal) r << d.objectName;
    return r;
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
  }
  void init() {
    testenv::AbreDemo(folder_);
    testenv::UsaPlantillasPrueba();
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("1"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrintMode"), QStringLiteral("0"));
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrinterNameNotas"), QStringLiteral("NOTAS"));
    rezConsts::sPrinterTicketName = QStringLiteral("TICKET");
    rezConsts::iUsuarioActual = 1;
    codigos_.clear();
    db::TSql s(conn(), QStringLiteral("SELECT FIRST 3 codigo FROM codigos WHERE tipo = 'P' ORDER BY articulo"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) codigos_ << q.Fields(0).AsString().trimmed();
    QCOMPARE(codigos_.size(), 3);
    exec(QStringLiteral("UPDATE config SET notaglobal = 'S', ticketglobal = 'S', cotizacionglobal = 'S'"));
    sink_ = std::make_unique<fakes::PrinterSinkScope>();
  }
  void cleanup() {
    w_.reset();
    QCOMPARE(DialogTester::pendingModals(), 0);
    sink_.reset();
    testenv::CierraDemo(folder_);
  }

  // --- Pure rules ----------------------------------------------------------------------------

  void impuestosLinea_data() {
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("iva");
    QTest::addColumn<QString>("ieps");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("montoIva");
    QTest::addColumn<QString>("montoIeps");
    // Each figure cut down to four decimals, as the sales screen stores them.
    QTest::newRow("IVA 16") << "116" << "2" << "16" << "0" << "100.0000" << "32.0000" << "0.0000";
    QTest::newRow("IEPS 8") << "108" << "1" << "0" << "8" << "100.0000" << "0.0000" << "8.0000";
    QTest::newRow("sin tasas") << "50" << "3" << "0" << "0" << "50.0000" << "0.0000" << "0.0000";
    QTest::newRow("ambas, base con decimales") << "10" << "3" << "16" << "8" << "8.0645" << "3.8709" << "1.9354";
    // Many pieces: the amounts come from the line's exact base, as the sale stored them,
    // not from one piece's rounded base times the quantity (1379.3120).
    QTest::newRow("muchas piezas") << "10" << "1000" << "16" << "0" << "8.6206" << "1379.3103" << "0.0000";
  }
  void impuestosLinea() {
    QFETCH(QString, precio);
    QFETCH(QString, cantidad);
    QFETCH(QString, iva);
    QFETCH(QString, ieps);
    auto m = [](const QString& s) { return *Currency::parse(s); };
    const auto r = ReimprimirTypes::CalculaImpuestosLinea(m(precio), m(cantidad), m(iva), m(ieps));
    QTEST(r.Base.toSqlText(), "base");
    QTEST(r.Iva.toSqlText(), "montoIva");
    QTEST(r.Ieps.toSqlText(), "montoIeps");
  }

  // --- Search ----------------------------------------------------------------------------------

  void abreConTicketsDeHoy() {
    TfrmReimprimir& w = abre();
    QCOMPARE(w.txtRegistros->text(), QStringLiteral("0"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Reimprimir comprobante"));
    w_.reset();
    documento(QStringLiteral("T"), 101, 1, "10");
    documento(QStringLiteral("T"), 102, 1, "20");
    documento(QStringLiteral("T"), 90, 1, "10", 1);                    // yesterday
    documento(QStringLiteral("T"), 103, 2, "10");                      // other box
    documento(QStringLiteral("N"), 5, 1, "10");                        // a note
    documento(QStringLiteral("T"), 104, 1, "10", 0, 1, QStringLiteral("C"));   // cancelled
    abre();
    QCOMPARE(listados(), (QStringList{QStringLiteral("TICKET 101/1"), QStringLiteral("TICKET 102/1")}));
    QCOMPARE(w_->txtRegistros->text(), QStringLiteral("2"));
    QCOMPARE(w_->pgeGeneral->currentWidget(), w_->tabBusqueda);
    // Highest number first.
    QCOMPARE(testenv::columna(w_->lstComprobantes, TDocumentosModel::colNumero),
             (QStringList{QStringLiteral("102"), QStringLiteral("101")}));
  }

  // Each filter alone (plus the ones that stay ticked where told), over the same documents.
  void filtros_data() {
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QStringList>("esperado");
    const QStringList todos{"COTIZACION 10/2", "NOTA 10/1", "NOTA 11/1", "TICKET 10/1", "TICKET 101/1",
                            "TICKET 102/2", "TICKET 99/1"};
    QTest::newRow("ninguno") << "" << "" << todos;
    QTest::newRow("caja 2") << "caja" << "2" << QStringList{"COTIZACION 10/2", "TICKET 102/2"};
    QTest::newRow("cliente con apóstrofo") << "cliente" << "O'BRI" << QStringList{"NOTA 10/1", "TICKET 102/2", "TICKET 99/1"};
    QTest::newRow("cliente inyectado") << "cliente" << "' OR 1=1 OR nombre LIKE '" << QStringList{};
    // What is typed is found as it stands: % and _ are letters, not wildcards.
    QTest::newRow("cliente con %") << "cliente" << "%" << QStringList{};
    QTest::newRow("cliente con _") << "cliente" << "O_BRI" << QStringList{};
    QTest::newRow("credencial con %") << "credencial" << "%" << QStringList{};
    // A text as long as the column searched (the boxes hold no more) is searched, not refused
    // by the database.
    QTest::newRow("cliente tan largo como la columna") << "cliente" << QString(75, QLatin1Char('O')) << QStringList{};
    QTest::newRow("credencial tan larga como la columna") << "credencial" << QString(30, QLatin1Char('A'))
                                                         << QStringList{};
    QTest::newRow("credencial") << "credencial" << "ABC" << QStringList{"NOTA 10/1", "TICKET 102/2", "TICKET 99/1"};
    QTest::newRow("credencial inyectada") << "credencial" << "x') OR (1=1" << QStringList{};
    QTest::newRow("activas") << "estatus" << "ACTIVA" << QStringList{"COTIZACION 10/2", "NOTA 10/1", "TICKET 10/1",
                                                                       "TICKET 101/1", "TICKET 102/2"};
    QTest::newRow("canceladas") << "estatus" << "CANCELADA" << QStringList{"NOTA 11/1", "TICKET 99/1"};
    QTest::newRow("fecha de hoy") << "fecha" << "0" << QStringList{"COTIZACION 10/2", "NOTA 10/1", "NOTA 11/1",
                                                                    "TICKET 101/1", "TICKET 102/2", "TICKET 99/1"};
    QTest::newRow("fecha de ayer") << "fecha" << "1" << QStringList{"TICKET 10/1"};
    // Every document of each sale that has some document numbered 10, of any type.
    QTest::newRow("número 10 a 10") << "numero" << "10-10"
                                    << QStringList{"COTIZACION 10/2", "NOTA 10/1", "TICKET 10/1", "TICKET 99/1"};
    QTest::newRow("número 100 a 110") << "numero" << "100-110" << QStringList{"TICKET 101/1", "TICKET 102/2"};
    QTest::newRow("tipo NOTA") << "tipo" << "NOTA" << QStringList{"NOTA 10/1", "NOTA 11/1"};
    QTest::newRow("tipo FACTURA") << "tipo" << "FACTURA" << QStringList{};
  }
  void filtros() {
    QFETCH(QString, filtro);
    QFETCH(QString, valor);
    cliente(900, QStringLiteral("O'BRIEN SA"), QStringLiteral("ABC123"));
    cliente(901, QStringLiteral("LOPEZ"), QStringLiteral("XYZ"));
    exec(QStringLiteral("INSERT INTO cajas (numero) VALUES (2)"));
    documento(QStringLiteral("T"), 101, 1, "10", 0, 901);
    documento(QStringLiteral("T"), 102, 2, "20", 0, 900);
    documento(QStringLiteral("T"), 10, 1, "30", 1, 901);
    documento(QStringLiteral("C"), 10, 2, "40", 0, 901);
    documento(QStringLiteral("N"), 11, 1, "50", 0, 901, QStringLiteral("C"));
    // A note renumbered from ticket 99: the sale has both documents.
    const int venta = documento(QStringLiteral("N"), 10, 1, "60", 0, 900);
    db::TSql(conn(), QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja) "
                                    "VALUES (:v, 'T', 99, 900, CURRENT_DATE, 'C', 1)"))
        .p(QStringLiteral("v"), venta)
        .Ejecuta();

    TfrmReimprimir& w = abre();
    buscaTodo();
    if (filtro == "caja") {
      w.ChkCaja->setChecked(true);
      w.cmbCaja->setCurrentText(valor);
    } else if (filtro == "cliente") {
      w.chkCliente->setChecked(true);
      fakes::Teclea(w.txtClienteBusq, valor);
    } else if (filtro == "credencial") {
      w.chkCredencial->setChecked(true);
      fakes::Teclea(w.txtCredencial, valor);
    } else if (filtro == "estatus") {
      w.chkEstatus->setChecked(true);
      w.cmbEstatus->setCurrentText(valor);
    } else if (filtro == "fecha") {
      w.chkFecha->setChecked(true);
      w.dtInicio->setDate(QDate::currentDate().addDays(-valor.toInt()));
      w.dtFinal->setDate(QDate::currentDate().addDays(-valor.toInt()));
    } else if (filtro == "numero") {
      w.chkNoComp->setChecked(true);
      testenv::escribe(w.txtCompIni, valor.section(QLatin1Char('-'), 0, 0));
      testenv::escribe(w.txtCompFin, valor.section(QLatin1Char('-'), 1, 1));
    } else if (filtro == "tipo") {
      w.chkComprobante->setChecked(true);
      w.cmbComprobante->setCurrentText(valor);
    }
    testenv::clic(w.btnBuscar);
    QTEST(listados(), "esperado");
    QCOMPARE(w.txtRegistros->text(), QString::number(listados().size()));
    QCOMPARE(errores(), QStringList());
    // The boxes hold what their columns do (clientes.nombre, clientes.credencial).
    QCOMPARE(w.txtClienteBusq->maxLength(), 75);
    QCOMPARE(w.txtCredencial->maxLength(), 30);
  }

  // Enter in "Desde:" with "Hasta:" empty copies the number and searches.
  void enterEnElRango() {
    documento(QStringLiteral("T"), 7, 1, "10");
    documento(QStringLiteral("T"), 8, 1, "10");
    TfrmReimprimir& w = abre();
    w.chkNoComp->setChecked(true);
    testenv::escribe(w.txtCompIni, QStringLiteral("7"));
    QTest::keyClick(w.txtCompIni, Qt::Key_Return);
    QCOMPARE(w.txtCompFin->text(), QStringLiteral("7"));
    QCOMPARE(listados(), QStringList{QStringLiteral("TICKET 7/1")});
  }

  // --- Selection -------------------------------------------------------------------------------

  void seleccion_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("cargado");
    QTest::addColumn<bool>("convertible");
    QTest::newRow("NOTA") << "NOTA" << true << true;
    QTest::newRow("TICKET") << "TICKET" << true << true;
    QTest::newRow("COTIZACION") << "COTIZACION" << true << false;
    QTest::newRow("AJUSTE: no está en la lista") << "AJUSTE" << false << false;
    QTest::newRow("PEDIDO: no está en la lista") << "PEDIDO" << false << false;
  }
  void seleccion() {
    QFETCH(QString, tipo);
    QFETCH(bool, cargado);
    QFETCH(bool, convertible);
    cliente(900, QStringLiteral("O'BRIEN SA"), QStringLiteral("ABC123"), QStringLiteral("OBR010101AAA"));
    documento(ReimprimirTypes::LetraTipo(tipo), 12, 1, "116", 2, 900);
    exec(QStringLiteral("UPDATE ventas SET iva = 16"));
    abre();
    carga(tipo, 12);
    QCOMPARE(w_->cmbCompAnt->currentIndex() >= 0, cargado);
    QCOMPARE(w_->chkFactura->isEnabled(), convertible);
    QCOMPARE(w_->txtNumeroAnt->text(), QStringLiteral("12"));
    QCOMPARE(w_->txtNumeroNuevo->text(), QStringLiteral("12"));
    QCOMPARE(w_->sClaveComp.isEmpty(), !cargado);
    QCOMPARE(w_->pgeGeneral->currentWidget(), cargado ? w_->tabDatos : w_->tabBusqueda);
    QCOMPARE(w_->txtNombre->text(), cargado ? QStringLiteral("O'BRIEN SA") : QString());
    QCOMPARE(w_->txtRFC->text(), cargado ? QStringLiteral("OBR010101AAA") : QString());
    QCOMPARE(w_->txtTotal->text(), cargado ? QStringLiteral("116.00") : QStringLiteral("0.00"));
    QCOMPARE(w_->txtSubTotal->text(), cargado ? QStringLiteral("100.00") : QStringLiteral("0.00"));
    QCOMPARE(w_->txtFecha->text(),
             cargado ? QDate::currentDate().addDays(-2).toString(QStringLiteral("dd/MM/yyyy")) : QString());
  }

  // A sale whose total was rounded to halves: the lines came to 99.80, 100.00 was charged and
  // 0.20 is its rounding. The SubTotal box is what the lines come to without their taxes, so
  // the five boxes add up: SubTotal + IVA + IEPS + Redondeo = Total (86.04 + 13.76 + 0 + 0.20).
  void importesDeTotalRedondeado() {
    documento(QStringLiteral("T"), 12, 1, "100");
    exec(QStringLiteral("UPDATE ventas SET iva = 13.76, ieps = 0, redondeo = 0.20"));
    abre();
    carga(QStringLiteral("TICKET"), 12);
    QCOMPARE(w_->txtTotal->text(), QStringLiteral("100.00"));
    QCOMPARE(w_->txtRedondeo->text(), QStringLiteral("0.20"));
    QCOMPARE(w_->txtIva->text(), QStringLiteral("13.76"));
    QCOMPARE(w_->txtSubTotal->text(), QStringLiteral("86.04"));
  }

  // At the keyboard: Enter on the list selects the document; on the Comprobante tab Enter is
  // "Imprimir" (the note renumbered and printed); back on the Busqueda tab Enter searches again.
  void enterEnCadaPestana() {
    const int venta = documento(QStringLiteral("N"), 12, 1, "50");
    abre();
    w_->chkComprobante->setChecked(false);
    QTest::keyClick(w_.get(), Qt::Key_Return);   // Buscar, the Busqueda tab's default
    QCOMPARE(listados(), QStringList{QStringLiteral("NOTA 12/1")});
    w_->lstComprobantes->setFocus();
    QTest::keyClick(w_->lstComprobantes, Qt::Key_Return);
    QCOMPARE(w_->pgeGeneral->currentWidget(), w_->tabDatos);
    QCOMPARE(w_->txtNumeroAnt->text(), QStringLiteral("12"));
    testenv::reescribe(w_->txtNumeroNuevo, QStringLiteral("70"));
    QTest::keyClick(w_->txtNumeroNuevo, Qt::Key_Return);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(filas(QStringLiteral("SELECT tipo, numero, estatus FROM comprobantes WHERE venta = %1 ORDER BY clave")
                       .arg(venta)),
             (QStringList{QStringLiteral("N 12 C"), QStringLiteral("N 70 A")}));
    QCOMPARE(testenv::TextosImpresos(sink_->sink()).size(), 1);
    w_->pgeGeneral->setCurrentWidget(w_->tabBusqueda);
    w_->chkEstatus->setChecked(false);
    w_->txtRegistros->clear();
    QTest::keyClick(w_.get(), Qt::Key_Return);
    QCOMPARE(listados(), (QStringList{QStringLiteral("NOTA 12/1"), QStringLiteral("NOTA 70/1")}));
  }

  // --- Reprint ---------------------------------------------------------------------------------

  void reimpresion_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("imprime");
    QTest::newRow("TICKET") << "TICKET" << true;
    QTest::newRow("FACTURA") << "FACTURA" << false;
    QTest::newRow("AJUSTE") << "AJUSTE" << false;
    QTest::newRow("PEDIDO") << "PEDIDO" << false;
  }
  void reimpresion() {
    QFETCH(QString, tipo);
    QFETCH(bool, imprime);
    const int venta = documento(ReimprimirTypes::LetraTipo(tipo), 31, 1, "25");
    const QStringList antes = estado();
    abre();
    buscaTodo();
    testenv::clicFila(w_->lstComprobantes, 0, TDocumentosModel::colNumero);
    testenv::clic(w_->btnReimprimir);
    const QStringList textos = testenv::TextosImpresos(sink_->sink());
    QCOMPARE(textos.size(), imprime ? 1 : 0);
    if (imprime) {
      QVERIFY2(textos[0].startsWith(QStringLiteral("TICKET 31 CAJA 1 VENTA %1").arg(venta)), qPrintable(textos[0]));
      QCOMPARE(sink_->sink().jobs().at(0).printer, QStringLiteral("TICKET"));
      QCOMPARE(w_->sGlobal, QStringLiteral("S"));
    }
    QCOMPARE(errores(), QStringList());
    QCOMPARE(estado(), antes);
  }

  // The ticket printer refuses the reprint, or the ticket's template does not load, or its
  // query fails: nothing is printed, the cashier is told, nothing changes.
  void reimpresionFalla_data() {
    QTest::addColumn<QString>("plantilla");   // empty: the shipped one, on a printer that refuses
    QTest::newRow("la impresora falla") << QString();
    QTest::newRow("no carga") << "Rota.fr3";
    QTest::newRow("consulta falla") << "ConsultaMala.fr3";
    QTest::newRow("no es una plantilla") << "NoEsReporte.fr3";
  }
  void reimpresionFalla() {
    QFETCH(QString, plantilla);
    if (plantilla.isEmpty())
      sink_->sink().setMissingPrinters({QStringLiteral("TICKET")});
    else
      testenv::PonIni(QStringLiteral("Reportes"), QStringLiteral("TicketVenta"), plantilla);
    documento(QStringLiteral("T"), 31, 1, "25");
    const QStringList antes = estado();
    abre();
    buscaTodo();
    testenv::clicFila(w_->lstComprobantes, 0, TDocumentosModel::colNumero);
    testenv::clic(w_->btnReimprimir);
    QVERIFY(sink_->sink().jobs().isEmpty());
    QCOMPARE(errores(), QStringList{QStringLiteral("Error: No se pudo imprimir el TICKET 31 de la caja 1; el documento "
                                                   "quedó guardado y puede reimprimirse.")});
    QCOMPARE(estado(), antes);
  }

  // A document that is no longer the active one of its sale (cancelled, renumbered, converted
  // into an invoice, cancelled at another register after the list was filled), or a layaway
  // document whose layaway is closed, is not reprinted: the cashier is told why, nothing is
  // printed, on either print mode.
  void reimpresionDeDocumentoNoVigente_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("printMode");
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensaje");
    const QString cancelado = QStringLiteral("Error: El comprobante %1 31 de la caja 1 está cancelado. No se imprimió nada.");
    // The ticket prints here (mode 0) or in a print thread (mode 1); the others in their threads.
    QTest::newRow("TICKET cancelado") << "TICKET" << 0 << "cancelado" << cancelado.arg(QStringLiteral("TICKET"));
    QTest::newRow("TICKET cancelado, en hilo") << "TICKET" << 1 << "cancelado" << cancelado.arg(QStringLiteral("TICKET"));
    for (const char* t : {"NOTA", "COTIZACION", "DEVOLUCION", "APARTADO"})
      QTest::newRow(qPrintable(QStringLiteral("%1 cancelado").arg(QLatin1String(t))))
          << QString::fromLatin1(t) << 0 << "cancelado" << cancelado.arg(QLatin1String(t));
    QTest::newRow("ticket renumerado")
        << "TICKET" << 0 << "renumerado"
        << "Error: El comprobante TICKET 31 de la caja 1 está cancelado; su venta está ahora en el comprobante TICKET "
           "40 de la caja 1. No se imprimió nada.";
    QTest::newRow("nota convertida en factura")
        << "NOTA" << 0 << "convertido"
        << "Error: El comprobante NOTA 31 de la caja 1 está cancelado; su venta está ahora en el comprobante FACTURA "
           "12 de la caja 1. No se imprimió nada.";
    QTest::newRow("ticket cancelado en otra caja tras buscar")
        << "TICKET" << 0 << "despues" << cancelado.arg(QStringLiteral("TICKET"));
    QTest::newRow("devolución cancelada en otra caja tras buscar")
        << "DEVOLUCION" << 0 << "despues" << cancelado.arg(QStringLiteral("DEVOLUCION"));
    // A layaway document stays active when every piece of it was returned; its layaway is closed.
    QTest::newRow("apartado cerrado")
        << "APARTADO" << 0 << "apartadoCerrado"
        << "Error: El comprobante APARTADO 31 de la caja 1 ya no tiene un apartado vigente: se canceló o se "
           "devolvieron sus artículos. No se imprimió nada.";
    // An empty message: the document is printed.
    QTest::newRow("apartado vigente") << "APARTADO" << 0 << "apartadoVigente" << "";
  }
  void reimpresionDeDocumentoNoVigente() {
    QFETCH(QString, tipo);
    QFETCH(int, printMode);
    QFETCH(QString, caso);
    testenv::PonIni(QStringLiteral("Config"), QStringLiteral("PrintMode"), QString::number(printMode));
    // The print threads take their connections from the pool.
    rezConsts::PoolConexiones = new FixedConnPool::TFixedConnectionPool(2, 20000, 5);
    const auto suelta = qScopeGuard([] {
      QVERIFY(Reportes::TPrintThread::EsperaHilos(30000));
      delete rezConsts::PoolConexiones;
      rezConsts::PoolConexiones = nullptr;
    });
    const QString letra = ReimprimirTypes::LetraTipo(tipo);
    const bool listadoActivo = caso == QLatin1String("despues") || caso.startsWith(QLatin1String("apartado"));
    const int venta = documento(letra, 31, 1, "25", 0, 1, listadoActivo ? QStringLiteral("A") : QStringLiteral("C"));
    if (caso == QLatin1String("renumerado"))
      exec(QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja) "
                          "VALUES (%1, 'T', 40, 1, CURRENT_DATE, 'A', 1)").arg(venta));
    if (caso.startsWith(QLatin1String("apartado")))
      exec(QStringLiteral("INSERT INTO apartados (venta, cliente, referencia, total, estatus, cvePrimerAbono) "
                          "VALUES (%1, 1, 0, 25, '%2', 0)")
               .arg(venta)
               .arg(caso == QLatin1String("apartadoCerrado") ? QLatin1Char('C') : QLatin1Char('A')));
    if (caso == QLatin1String("convertido"))
      exec(QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, cliente, fecha, estatus, caja) "
                          "VALUES (%1, 'F', 12, 1, CURRENT_DATE, 'A', 1)").arg(venta));
    abre();
    buscaTodo();
    const TDocumentosModel* m = w_->Modelo();
    int fila = -1;
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->Item(i)->TipoDocumento() == letra && m->Item(i)->Numero() == 31) fila = i;
    QVERIFY(fila >= 0);
    if (caso == QLatin1String("despues"))
      exec(QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = %1").arg(venta));
    const QStringList antes = estado();
    testenv::clicFila(w_->lstComprobantes, fila, TDocumentosModel::colNumero);
    testenv::clic(w_->btnReimprimir);
    QVERIFY(Reportes::TPrintThread::EsperaHilos(30000));
    QFETCH(QString, mensaje);
    const QStringList impresos = testenv::TextosImpresos(sink_->sink());
    if (mensaje.isEmpty()) {
      QCOMPARE(impresos.size(), 1);
      QVERIFY2(impresos[0].startsWith(tipo) && impresos[0].contains(QStringLiteral(" 31 CAJA 1 ")), qPrintable(impresos[0]));
      QCOMPARE(errores(), QStringList());
    } else {
      QCOMPARE(impresos, QStringList());
      QCOMPARE(errores(), QStringList{mensaje});
    }
    QCOMPARE(estado(), antes);
  }

  // --- Conversion and renumbering ----------------------------------------------------------------

  void convierteNotaEnFactura() {
    const int otra = documento(QStringLiteral("F"), 40, 2, "10");   // MAX(numero) of the invoices
    Q_UNUSED(otra);
    const int venta = documento(QStringLiteral("N"), 12, 1, "116", 3);
    const int facturas0 = valor(QStringLiteral("SELECT COUNT(*) FROM comprobantefactura")).toInt();
    abre();
    carga(QStringLiteral("NOTA"), 12);
    w_->chkFactura->click();
    QCOMPARE(w_->txtNumeroNuevo->text(), QStringLiteral("41"));
    datosFactura();
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(modales(), QStringList());   // the administrator holds R02: no dialog

    const int numero = valor(QStringLiteral("SELECT MAX(clave) FROM comprobantefactura")).toInt();
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantefactura")).toInt(), facturas0 + 1);
    QCOMPARE(w_->txtNumeroNuevo->text(), QString::number(numero));
    const int cliente = valor(QStringLiteral("SELECT clave FROM clientes WHERE nombre = :p0"),
                              {QStringLiteral("FERRETERIA O'NEIL")}).toInt();
    QVERIFY(cliente > 0);
    const QString fecha = QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(filas(QStringLiteral("SELECT tipo, numero, cliente, CAST(fecha AS VARCHAR(10)), estatus, caja FROM comprobantes WHERE venta = %1 "
                                  "ORDER BY clave").arg(venta)),
             (QStringList{QStringLiteral("N 12 1 %1 C 1").arg(fecha),
                          QStringLiteral("F %1 %2 %3 A 1").arg(numero).arg(cliente).arg(fecha)}));
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :p0"), {venta}).toInt(), cliente);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'F' AND numero = :p0 AND "
                                  "estatus = 'A'"), {numero}).toInt(), 1);
    QCOMPARE(filas(QStringLiteral("SELECT rfcemp, calleemp, cpemp, precio FROM clientes WHERE clave = %1").arg(cliente)),
             QStringList{QStringLiteral("FEON800101AB1 JUAREZ 5 90000 1")});
    QVERIFY(sink_->sink().jobs().isEmpty());   // an invoice has no printout here

    // The tab now holds the invoice (trasImprimirMuestraElNuevo): printing again writes no
    // document and takes no number.
    const QString documentos = QStringLiteral("SELECT clave, venta, tipo, numero, cliente, fecha, estatus, caja "
                                              "FROM comprobantes ORDER BY clave");
    const QStringList despues = filas(documentos);
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(filas(documentos), despues);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantefactura")).toInt(), facturas0 + 1);
  }

  // After a renumbering or a conversion the Comprobante tab holds the document as it is now
  // stored (its type, number, date and figures), not the one just cancelled, and the list no
  // longer shows the cancelled one as active: a second Print prints the new document again
  // instead of refusing its own number ("El número de comprobante nuevo ya existe").
  void trasImprimirMuestraElNuevo_data() {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<QString>("tipoNuevo");
    QTest::addColumn<int>("impresos");   // printouts after the second Print
    QTest::newRow("renumeración") << "renumeración" << "NOTA" << 2;
    QTest::newRow("conversión") << "conversión" << "FACTURA" << 0;
  }
  void trasImprimirMuestraElNuevo() {
    QFETCH(QString, cambio);
    QFETCH(QString, tipoNuevo);
    QFETCH(int, impresos);
    const int venta = documento(QStringLiteral("N"), 12, 1, "116", 3);
    abre();
    carga(QStringLiteral("NOTA"), 12);
    cambiaNotaCargada(cambio);
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    const QString sqlNuevo =
        QStringLiteral("SELECT numero FROM comprobantes WHERE venta = %1 AND estatus = 'A'").arg(venta);
    const int nuevo = valor(sqlNuevo).toInt();
    QVERIFY(nuevo != 12);

    QCOMPARE(w_->cmbCompAnt->currentText(), tipoNuevo);
    QCOMPARE(w_->txtNumeroAnt->text(), QString::number(nuevo));
    QCOMPARE(w_->txtNumeroNuevo->text(), QString::number(nuevo));
    QVERIFY(!w_->chkFactura->isChecked());
    QCOMPARE(w_->txtFecha->text(), QDate::currentDate().addDays(-3).toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(w_->txtTotal->text(), QStringLiteral("116.00"));
    QCOMPARE(w_->sVenta, QString::number(venta));
    QVERIFY(listados().contains(QStringLiteral("%1 %2/1").arg(tipoNuevo).arg(nuevo)));
    for (int i = 0; i < w_->Modelo()->rowCount(); ++i) {
      const auto* d = w_->Modelo()->Item(i);
      if (d->CveVenta() == venta && d->Numero() == 12) QCOMPARE(d->Estatus(), QStringLiteral("C"));
    }

    const QString documentos = QStringLiteral("SELECT tipo, numero, estatus FROM comprobantes WHERE venta = %1 "
                                              "ORDER BY clave").arg(venta);
    const QStringList antes = filas(documentos);
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(filas(documentos), antes);
    QCOMPARE(testenv::TextosImpresos(sink_->sink()).size(), impresos);
  }

  // Another register saves an invoice after the conversion box was ticked: the invoice number
  // shown is then taken, but the conversion draws its own, so it goes ahead instead of saying
  // "El número de comprobante nuevo ya existe" about a number nobody typed.
  void conversionConFacturaDeOtraCaja() {
    documento(QStringLiteral("F"), 40, 2, "10");
    const int venta = documento(QStringLiteral("N"), 12, 1, "116");
    abre();
    carga(QStringLiteral("NOTA"), 12);
    w_->chkFactura->click();
    QCOMPARE(w_->txtNumeroNuevo->text(), QStringLiteral("41"));
    datosFactura();
    documento(QStringLiteral("F"), 41, 2, "10");   // the other register's invoice
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(filas(QStringLiteral("SELECT tipo, estatus FROM comprobantes WHERE venta = %1 ORDER BY clave").arg(venta)),
             (QStringList{QStringLiteral("N C"), QStringLiteral("F A")}));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE tipo = 'F' AND estatus = 'A' AND numero = "
                                  "(SELECT numero FROM comprobantes WHERE venta = :p0 AND estatus = 'A')"), {venta}).toInt(),
             1);
  }

  // Another register holds the sale's row (a return, a tax recompute) when the note is converted:
  // the conversion waits for it and runs again, and the invoice number it draws is the next
  // one of the numbering; no number is drawn by a run that is then undone and lost.
  void conversionEsperaSinPerderNumero() {
    const int venta = documento(QStringLiteral("N"), 12, 1, "116");
    abre();
    carga(QStringLiteral("NOTA"), 12);
    w_->chkFactura->click();
    datosFactura();
    const int ultimo = valor(QStringLiteral("SELECT GEN_ID(GEN_COMPROBANTEFACTURA, 0) FROM rdb$database")).toInt();
    testenv::OtraCaja otra(*folder_, QStringLiteral("UPDATE ventas SET total = total WHERE clave = :otro"), venta, 700,
                           false);
    testenv::clic(w_->btnImprimir);
    otra.Termina();
    QCOMPARE(errores(), QStringList());
    QCOMPARE(w_->txtNumeroNuevo->text(), QString::number(ultimo + 1));
    QCOMPARE(valor(QStringLiteral("SELECT GEN_ID(GEN_COMPROBANTEFACTURA, 0) FROM rdb$database")).toInt(), ultimo + 1);
    QCOMPARE(filas(QStringLiteral("SELECT tipo, numero, estatus FROM comprobantes WHERE venta = %1 ORDER BY clave").arg(venta)),
             (QStringList{QStringLiteral("N 12 C"), QStringLiteral("F %1 A").arg(ultimo + 1)}));
  }

  // What the Print button is asked to do with the note loaded: "renumeración" (a new number),
  // "conversión" (into an invoice) or "cliente" (the same number, another customer).
  void cambiaNotaCargada(const QString& cambio) {
    if (cambio == "conversión") {
      w_->chkFactura->click();
      datosFactura();
    } else if (cambio == "renumeración") {
      testenv::escribe(w_->txtNumeroNuevo, QStringLiteral("30"));
    } else {
      testenv::escribe(w_->txtNombre, QStringLiteral("CLIENTE NUEVO"));
    }
  }

  // The document loaded was cancelled or renumbered at another register meanwhile: it is not
  // renumbered a second time (two active documents for one sale), nor given a customer and
  // printed as if it were still active.
  void documentoCambiadoEnOtraCaja_data() {
    QTest::addColumn<QString>("cambio");
    QTest::newRow("renumeración") << "renumeración";
    QTest::newRow("conversión") << "conversión";
    QTest::newRow("mismo número, otro cliente") << "cliente";
  }
  void documentoCambiadoEnOtraCaja() {
    QFETCH(QString, cambio);
    const int venta = documento(QStringLiteral("N"), 12, 1, "50");
    abre();
    carga(QStringLiteral("NOTA"), 12);
    cambiaNotaCargada(cambio);
    auto otra = folder_->connect();
    db::TSql(*otra, QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = :v")).p(QStringLiteral("v"), venta).Ejecuta();
    const QStringList antes = estado();
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList{QStringLiteral("Error: El número de comprobante especificado no existe")});
    QCOMPARE(estado(), antes);
    QVERIFY(sink_->sink().jobs().isEmpty());
  }

  // Another register is cancelling the document at the moment Print is pressed: the window
  // waits for it and then refuses, instead of failing with the engine's conflict message.
  void documentoCanceladoMientrasSeGuarda_data() { documentoCambiadoEnOtraCaja_data(); }
  void documentoCanceladoMientrasSeGuarda() {
    QFETCH(QString, cambio);
    const int venta = documento(QStringLiteral("N"), 12, 1, "50");
    abre();
    carga(QStringLiteral("NOTA"), 12);
    cambiaNotaCargada(cambio);
    const QStringList antes = estado();
    testenv::OtraCaja otra(*folder_, QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = :otro"), venta, 700);
    testenv::clic(w_->btnImprimir);
    otra.Termina();
    QCOMPARE(errores(), QStringList{QStringLiteral("Error: El número de comprobante especificado no existe")});
    QStringList esperado = antes;
    esperado.replaceInStrings(QRegularExpression(QStringLiteral("^(\\d+ %1 N 12 \\S+ \\S+ )A( 1)$").arg(venta)),
                              QStringLiteral("\\1C\\2"));
    QCOMPARE(estado(), esperado);
    QVERIFY(sink_->sink().jobs().isEmpty());
  }

  // The "Comprobante anterior" fields changed after the document was loaded no longer name
  // it: Print changes nothing (neither the loaded document nor the one the fields name) and
  // prints nothing.
  void camposDistintosDelCargado_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("nuevo");
    QTest::newRow("número de otra nota") << "txtNumeroAnt" << "20" << "20";
    QTest::newRow("otra caja, el mismo número") << "txtCaja" << "2" << "12";
    QTest::newRow("otro tipo") << "cmbCompAnt" << "TICKET" << "500";
  }
  void camposDistintosDelCargado() {
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    QFETCH(QString, nuevo);
    exec(QStringLiteral("UPDATE config SET notaglobal = 'N'"));
    exec(QStringLiteral("INSERT INTO cajas (numero) VALUES (2)"));
    cliente(901, QStringLiteral("LOPEZ"), QStringLiteral("XYZ"));
    documento(QStringLiteral("N"), 12, 1, "50");
    documento(QStringLiteral("N"), 20, 1, "70", 0, 901);
    documento(QStringLiteral("N"), 12, 2, "80", 0, 901);
    abre();
    carga(QStringLiteral("NOTA"), 12);
    QCOMPARE(w_->txtCaja->text(), QStringLiteral("1"));
    if (campo == "cmbCompAnt") {
      w_->cmbCompAnt->setFocus();
      while (w_->cmbCompAnt->currentText() != valor) QTest::keyClick(w_->cmbCompAnt, Qt::Key_Down);
    } else {
      testenv::escribe(w_->findChild<QLineEdit*>(campo), valor);
    }
    testenv::escribe(w_->txtNumeroNuevo, nuevo);
    testenv::escribe(w_->txtNombre, QStringLiteral("CLIENTE NUEVO"));
    const QStringList antes = estado();
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList{QStringLiteral("Error: El número de comprobante especificado no existe")});
    QCOMPARE(estado(), antes);
    QVERIFY(sink_->sink().jobs().isEmpty());
  }

  // A number typed by hand: taken under the numbering's lock, recorded as the last number
  // drawn, so the next sale of that numbering draws above it.
  void renumeraNota_data() {
    QTest::addColumn<QString>("global");     // notaglobal
    QTest::addColumn<int>("cajaFolio");
    QTest::newRow("numeración de todas las cajas") << "S" << -1;
    QTest::newRow("numeración por caja") << "N" << 1;
  }
  void renumeraNota() {
    QFETCH(QString, global);
    QFETCH(int, cajaFolio);
    exec(QStringLiteral("UPDATE config SET notaglobal = '%1'").arg(global));
    const int venta = documento(QStringLiteral("N"), 12, 1, "50");
    abre();
    carga(QStringLiteral("NOTA"), 12);
    testenv::escribe(w_->txtNumeroNuevo, QStringLiteral("70"));
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(filas(QStringLiteral("SELECT tipo, numero, estatus FROM comprobantes WHERE venta = %1 ORDER BY clave")
                       .arg(venta)),
             (QStringList{QStringLiteral("N 12 C"), QStringLiteral("N 70 A")}));
    QCOMPARE(valor(QStringLiteral("SELECT numero FROM folios WHERE tipo = 'N' AND caja = :p0"), {cajaFolio}).toInt(), 70);
    QCOMPARE(testenv::TextosImpresos(sink_->sink()).size(), 1);   // the note under its new number
    QVERIFY(testenv::TextosImpresos(sink_->sink()).at(0).startsWith(QStringLiteral("NOTA 70 CAJA 1")));
    {
      db::TTransaccion tr(conn());
      QCOMPARE(VentaGuardado::SiguienteFolio(conn(), QStringLiteral("N"), cajaFolio), 71);
    }
  }

  // Another workstation switches the notes between per register and shared, and commits, after
  // the renumbering read the scope and before it locked the numbering: the number is taken in
  // the scope as stored under the lock (the row a sale of that scope waits on), and the row of
  // the scope left behind is not touched.
  void renumeraMientrasCambiaLaNumeracion_data() {
    QTest::addColumn<QString>("antes");     // notaglobal when Print is pressed
    QTest::addColumn<QString>("despues");   // notaglobal committed meanwhile
    QTest::addColumn<int>("cajaFolio");     // the FOLIOS row of the scope after the switch
    QTest::addColumn<int>("cajaDejada");    // the FOLIOS row of the scope before it
    QTest::newRow("por caja a todas las cajas") << "N" << "S" << -1 << 1;
    QTest::newRow("todas las cajas a por caja") << "S" << "N" << 1 << -1;
  }
  void renumeraMientrasCambiaLaNumeracion() {
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    QFETCH(int, cajaFolio);
    QFETCH(int, cajaDejada);
    exec(QStringLiteral("UPDATE config SET notaglobal = '%1'").arg(antes));
    const int venta = documento(QStringLiteral("N"), 12, 1, "50");
    abre();
    carga(QStringLiteral("NOTA"), 12);
    testenv::escribe(w_->txtNumeroNuevo, QStringLiteral("70"));
    const QString dejada = QStringLiteral("SELECT numero FROM folios WHERE tipo = 'N' AND caja = %1").arg(cajaDejada);
    const QStringList folioDejado = filas(dejada);
    const testenv::CambioDeNumeracion cambio(*folder_, despues);
    testenv::clic(w_->btnImprimir);
    QVERIFY(cambio.Hecho());
    QCOMPARE(errores(), QStringList());
    QCOMPARE(filas(QStringLiteral("SELECT tipo, numero, estatus FROM comprobantes WHERE venta = %1 ORDER BY clave")
                       .arg(venta)),
             (QStringList{QStringLiteral("N 12 C"), QStringLiteral("N 70 A")}));
    QCOMPARE(valor(QStringLiteral("SELECT numero FROM folios WHERE tipo = 'N' AND caja = :p0"), {cajaFolio}).toInt(), 70);
    QCOMPARE(filas(dejada), folioDejado);
  }

  // A renumbered or converted document gives its sale the customer typed: what the sale still
  // owes (its credit instalments) and its layaway go with the sale, as the sales query's change
  // of customer moves them. Without a name the sale has no customer, and the debt keeps its own.
  void renumeraConOtroCliente_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("caso");   // "renumera", "convierte", "sinNombre"
    QTest::newRow("nota a crédito renumerada") << "NOTA" << "renumera";
    QTest::newRow("nota a crédito convertida en factura") << "NOTA" << "convierte";
    QTest::newRow("apartado renumerado") << "APARTADO" << "renumera";
    QTest::newRow("nota renumerada sin nombre") << "NOTA" << "sinNombre";
  }
  void renumeraConOtroCliente() {
    QFETCH(QString, tipo);
    QFETCH(QString, caso);
    const int venta = documento(ReimprimirTypes::LetraTipo(tipo), 12, 1, "116");
    exec(QStringLiteral("INSERT INTO xcobrar (venta, cliente, importe, numpago, pagado, estatus, fecha, orden) "
                        "VALUES (%1, 1, 116, '1/1', 0, 'A', CURRENT_DATE, 1)").arg(venta));
    exec(QStringLiteral("INSERT INTO apartados (venta, cliente, referencia, total, estatus, cvePrimerAbono) "
                        "VALUES (%1, 1, 0, 116, 'A', 0)").arg(venta));
    abre();
    carga(tipo, 12);
    if (caso == QLatin1String("convierte")) w_->chkFactura->click();
    else testenv::escribe(w_->txtNumeroNuevo, QStringLiteral("70"));
    if (caso == QLatin1String("sinNombre")) w_->txtNombre->clear();
    else datosFactura();
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    const int nuevo = valor(QStringLiteral("SELECT clave FROM clientes WHERE nombre = :p0"),
                            {QStringLiteral("FERRETERIA O'NEIL")}).toInt();
    const QString esperado = caso == QLatin1String("sinNombre") ? QString() : QString::number(nuevo);
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :p0"), {venta}).toString(), esperado);
    const QString deuda = caso == QLatin1String("sinNombre") ? QStringLiteral("1") : esperado;
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM xcobrar WHERE venta = :p0"), {venta}).toString(), deuda);
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM apartados WHERE venta = :p0"), {venta}).toString(), deuda);
  }

  // The customer's data as stored reach the Comprobante tab whole, so Print writes them back as
  // they were: a street, colony or company name as long as its column is not cut by the field
  // that shows it. A new customer's name goes into nombre cut to that column.
  void datosDelClienteCompletos_data() {
    QTest::addColumn<QString>("caso");   // "documento", "rfc", "nuevo"
    QTest::newRow("calle y colonia del cliente del documento") << "documento";
    QTest::newRow("razón social traída por el R.F.C.") << "rfc";
    QTest::newRow("cliente nuevo de nombre largo") << "nuevo";
  }
  void datosDelClienteCompletos() {
    QFETCH(QString, caso);
    const QString calle = QStringLiteral("AV. DE LOS INSURGENTES SUR ENTRE EJE 7 Y EJE 8 NUM");
    const QString colonia = QStringLiteral("SANTA MARIA DE LA RIBERA PONIE");
    const QString empresa = QStringLiteral("DISTRIBUIDORA DE MATERIALES PARA LA CONSTRUCCION Y FERRETERIA DEL CENTRO "
                                           "DEL PAIS, S.A. DE C.V.").left(100);
    QCOMPARE(calle.size(), 50);
    QCOMPARE(colonia.size(), 30);
    QVERIFY(empresa.size() > 90);
    const QString nuevo = QStringLiteral("COMERCIALIZADORA DE ABARROTES, SEMILLAS Y CEREALES DE LA SIERRA NORTE DE "
                                         "PUEBLA, S.A. DE C.V.");
    QVERIFY(nuevo.size() > 75 && nuevo.size() <= 100);
    db::TSql(conn(), QStringLiteral("INSERT INTO clientes (clave, nombre, empresa, rfcemp, calleemp, coloniaemp, "
                                    "localidademp, estadoemp, cpemp) VALUES (900, :n, :e, 'DMC010101AB1', :calle, "
                                    ":colonia, 'PUEBLA', 'PUEBLA', '72000')"))
        .p(QStringLiteral("n"), caso == QLatin1String("documento") ? empresa.left(75) : QStringLiteral("DIMACO"))
        .p(QStringLiteral("e"), caso == QLatin1String("documento") ? empresa.left(75) : empresa)
        .p(QStringLiteral("calle"), calle)
        .p(QStringLiteral("colonia"), colonia)
        .Ejecuta();
    const QStringList guardado =
        filas(QStringLiteral("SELECT empresa, calleemp, coloniaemp FROM clientes WHERE clave = 900"));
    const int venta = documento(QStringLiteral("N"), 12, 1, "116", 0, caso == QLatin1String("documento") ? 900 : 1);
    abre();
    carga(QStringLiteral("NOTA"), 12);
    if (caso == QLatin1String("rfc")) {
      testenv::escribe(w_->txtRFC, QStringLiteral("DMC010101AB1"));
      w_->txtRFCExit();
      QCOMPARE(w_->txtNombre->text(), empresa);
    } else if (caso == QLatin1String("nuevo")) {
      w_->txtRFC->clear();
      testenv::escribe(w_->txtNombre, nuevo);
    }
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    if (caso == QLatin1String("nuevo")) {
      QCOMPARE(filas(QStringLiteral("SELECT nombre, empresa FROM clientes WHERE clave = (SELECT cliente FROM "
                                    "comprobantes WHERE venta = %1 AND estatus = 'A')").arg(venta)),
               QStringList{nuevo.left(75).trimmed() + QStringLiteral(" <null>")});
      QCOMPARE(filas(QStringLiteral("SELECT empresa, calleemp, coloniaemp FROM clientes WHERE clave = 900")), guardado);
    } else {
      QCOMPARE(filas(QStringLiteral("SELECT empresa, calleemp, coloniaemp FROM clientes WHERE clave = 900")), guardado);
      QCOMPARE(valor(QStringLiteral("SELECT cliente FROM comprobantes WHERE venta = :p0 AND estatus = 'A'"), {venta}).toInt(),
               900);
    }
  }

  // Another customer brought by its R.F.C. (typed, or chosen with "...") brings its own phone:
  // Print no longer writes the phone of the customer shown before into it. A customer without
  // a phone leaves the field empty.
  void clientePorRfcTraeSuTelefono_data() {
    QTest::addColumn<QString>("telefono");   // the phone stored for the customer brought
    QTest::newRow("con teléfono") << "2225550002";
    QTest::newRow("sin teléfono") << "";
  }
  void clientePorRfcTraeSuTelefono() {
    QFETCH(QString, telefono);
    cliente(901, QStringLiteral("ABARROTES LUPITA"), QStringLiteral("C901"), QStringLiteral("ALU010101AB1"));
    cliente(902, QStringLiteral("MISCELANEA PEPE"), QStringLiteral("C902"), QStringLiteral("MPE020202CD2"));
    exec(QStringLiteral("UPDATE clientes SET telemp = '2225550001' WHERE clave = 901"));
    db::TSql(conn(), QStringLiteral("UPDATE clientes SET telemp = :t WHERE clave = 902"))
        .p(QStringLiteral("t"), telefono.isEmpty() ? QVariant() : QVariant(telefono))
        .Ejecuta();
    const int venta = documento(QStringLiteral("N"), 12, 1, "116", 0, 901);
    abre();
    carga(QStringLiteral("NOTA"), 12);
    QCOMPARE(w_->txtTelefono->text(), QStringLiteral("2225550001"));
    testenv::escribe(w_->txtRFC, QStringLiteral("MPE020202CD2"));
    w_->txtRFCExit();
    QCOMPARE(w_->txtNombre->text(), QStringLiteral("MISCELANEA PEPE"));
    QCOMPARE(w_->txtTelefono->text(), telefono);
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM comprobantes WHERE venta = :p0 AND estatus = 'A'"), {venta}).toInt(),
             902);
    QCOMPARE(valor(QStringLiteral("SELECT COALESCE(telemp, '') FROM clientes WHERE clave = 902")).toString().trimmed(),
             telefono);
    QCOMPARE(valor(QStringLiteral("SELECT telemp FROM clientes WHERE clave = 901")).toString().trimmed(),
             QStringLiteral("2225550001"));
  }

  // The customer chosen with "..." is the one whose data fill the Comprobante tab and who gets
  // the document: not the first customer sharing its R.F.C. (the generic one of the public at
  // large), nor, when it has no R.F.C., the customer shown before, whose R.F.C. Print then
  // erased.
  void clienteElegidoConBuscar_data() {
    QTest::addColumn<QString>("rfc");   // of the customer chosen (and of the one before it)
    QTest::newRow("R.F.C. genérico compartido") << "XAXX010101000";
    QTest::newRow("sin R.F.C.") << "";
  }
  void clienteElegidoConBuscar() {
    QFETCH(QString, rfc);
    cliente(901, QStringLiteral("ABARROTES LUPITA"), QStringLiteral("C901"), QStringLiteral("ALU010101AB1"));
    cliente(902, QStringLiteral("CLIENTE C"), QStringLiteral("C902"), rfc);
    cliente(903, QStringLiteral("CLIENTE B"), QStringLiteral("C903"), rfc);
    exec(QStringLiteral("UPDATE clientes SET calleemp = 'HIDALGO 3', telemp = '2225550003' WHERE clave = 903"));
    const int venta = documento(QStringLiteral("N"), 12, 1, "116", 0, 901);
    abre();
    carga(QStringLiteral("NOTA"), 12);
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<ClientesBusq::TfrmClientesBusq&>(d);
      dlg.bSelec = true;
      dlg.sClave = QStringLiteral("903");
      d.reject();
    });
    testenv::clic(w_->btnBuscarCliente);
    QCOMPARE(w_->txtNombre->text(), QStringLiteral("CLIENTE B"));
    QCOMPARE(w_->txtRFC->text(), rfc);
    QCOMPARE(w_->txtCalle->text(), QStringLiteral("HIDALGO 3"));
    QCOMPARE(w_->txtTelefono->text(), QStringLiteral("2225550003"));
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM comprobantes WHERE venta = :p0 AND estatus = 'A'"), {venta}).toInt(),
             903);
    QCOMPARE(filas(QStringLiteral("SELECT rfcemp, empresa FROM clientes WHERE clave IN (901, 902) ORDER BY clave")),
             (QStringList{QStringLiteral("ALU010101AB1 ABARROTES LUPITA"),
                          (rfc.isEmpty() ? QStringLiteral("<null>") : rfc) + QStringLiteral(" CLIENTE C")}));
  }

  // A document renumbered with its customer as loaded (the name not changed) keeps that
  // customer: one made at the till (a name, no company name nor R.F.C.) is not duplicated, with
  // the sale and its debt moved to the copy, and one whose company name differs from its name
  // keeps its company name.
  void renumeraConSuCliente_data() {
    QTest::addColumn<QString>("empresa");
    QTest::addColumn<QString>("rfc");
    QTest::newRow("cliente de mostrador") << "" << "";
    QTest::newRow("razón social distinta del nombre") << "PEPE SA DE CV" << "PEP010101AB1";
  }
  void renumeraConSuCliente() {
    QFETCH(QString, empresa);
    QFETCH(QString, rfc);
    db::TSql(conn(), QStringLiteral("INSERT INTO clientes (clave, nombre, empresa, rfcemp) VALUES (905, 'PEPE', :e, :r)"))
        .p(QStringLiteral("e"), empresa.isEmpty() ? QVariant() : QVariant(empresa))
        .p(QStringLiteral("r"), rfc.isEmpty() ? QVariant() : QVariant(rfc))
        .Ejecuta();
    const int venta = documento(QStringLiteral("N"), 12, 1, "116", 0, 905);
    exec(QStringLiteral("UPDATE ventas SET cliente = 905 WHERE clave = %1").arg(venta));
    exec(QStringLiteral("INSERT INTO xcobrar (venta, cliente, importe, numpago, pagado, estatus, fecha, orden) "
                        "VALUES (%1, 905, 116, '1/1', 0, 'A', CURRENT_DATE, 1)").arg(venta));
    const int clientes = valor(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt();
    abre();
    carga(QStringLiteral("NOTA"), 12);
    QCOMPARE(w_->txtNombre->text(), QStringLiteral("PEPE"));
    testenv::escribe(w_->txtNumeroNuevo, QStringLiteral("30"));
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), clientes);
    QCOMPARE(filas(QStringLiteral("SELECT numero, cliente FROM comprobantes WHERE venta = %1 AND estatus = 'A'").arg(venta)),
             QStringList{QStringLiteral("30 905")});
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :p0"), {venta}).toInt(), 905);
    QCOMPARE(valor(QStringLiteral("SELECT cliente FROM xcobrar WHERE venta = :p0"), {venta}).toInt(), 905);
    QCOMPARE(filas(QStringLiteral("SELECT nombre, empresa FROM clientes WHERE clave = 905")),
             QStringList{QStringLiteral("PEPE ") + (empresa.isEmpty() ? QStringLiteral("<null>") : empresa)});
  }

  // A TICKET or FACTURA typed by hand takes its number from the counter too: the next one
  // drawn is above it, and a number the counter already gave out is refused.
  void renumeraTicketOFactura_data() {
    QTest::addColumn<QString>("letra");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("tabla");
    QTest::newRow("ticket") << "T" << "TICKET" << "ComprobanteTicket";
    QTest::newRow("factura") << "F" << "FACTURA" << "ComprobanteFactura";
  }
  void renumeraTicketOFactura() {
    QFETCH(QString, letra);
    QFETCH(QString, nombre);
    QFETCH(QString, tabla);
    const int venta = documento(letra, 12, 1, "50");
    const auto siguiente = [&] {
      db::TSql s(conn(), QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (fecha, hora, caja) VALUES (CURRENT_DATE, CURRENT_TIME, 1) RETURNING clave"));
      s.Ejecuta();
      return s.q.FieldByName(QStringLiteral("clave")).AsInteger();
    };
    const int dado = siguiente();   // a number the counter gave to another sale
    abre();
    carga(nombre, 12);
    testenv::escribe(w_->txtNumeroNuevo, QString::number(dado));
    testenv::clic(w_->btnImprimir);
    QCOMPARE(filas(QStringLiteral("SELECT numero, estatus FROM comprobantes WHERE venta = %1").arg(venta)), QStringList{QStringLiteral("12 A")});
    testenv::escribe(w_->txtNumeroNuevo, QString::number(dado + 50));
    testenv::clic(w_->btnImprimir);
    QCOMPARE(filas(QStringLiteral("SELECT numero, estatus FROM comprobantes WHERE venta = %1 ORDER BY clave").arg(venta)),
             (QStringList{QStringLiteral("12 C"), QStringLiteral("%1 A").arg(dado + 50)}));
    QCOMPARE(siguiente(), dado + 51);
  }

  // Another register takes the same ticket or invoice number at the moment Print is pressed
  // (its counter row not yet committed): the window waits for it, then says the number is
  // taken and changes nothing.
  void numeroTomadoMientrasSeGuarda_data() { renumeraTicketOFactura_data(); }
  void numeroTomadoMientrasSeGuarda() {
    QFETCH(QString, letra);
    QFETCH(QString, nombre);
    QFETCH(QString, tabla);
    const int venta = documento(letra, 12, 1, "50");
    const int nuevo = valor(QStringLiteral("SELECT MAX(clave) FROM ") + tabla).toInt() + 100;
    abre();
    carga(nombre, 12);
    testenv::escribe(w_->txtNumeroNuevo, QString::number(nuevo));
    const QString documentos = QStringLiteral("SELECT clave, venta, tipo, numero, cliente, estatus, caja FROM comprobantes "
                                              "ORDER BY clave");
    const QStringList antes = filas(documentos);
    const QStringList folios = filas(QStringLiteral("SELECT tipo, caja, numero FROM folios ORDER BY tipo, caja"));
    testenv::OtraCaja otra(*folder_, QStringLiteral("INSERT INTO ") + tabla +
                                         QStringLiteral(" (clave, fecha, hora, caja) VALUES (:otro, CURRENT_DATE, "
                                                        "CURRENT_TIME, 2)"),
                           nuevo, 700);
    testenv::clic(w_->btnImprimir);
    otra.Termina();
    QCOMPARE(errores(), QStringList{QStringLiteral("Error: El número de comprobante nuevo ya existe")});
    QCOMPARE(filas(documentos), antes);
    QCOMPARE(filas(QStringLiteral("SELECT tipo, caja, numero FROM folios ORDER BY tipo, caja")), folios);
    QCOMPARE(filas(QStringLiteral("SELECT numero, estatus FROM comprobantes WHERE venta = %1").arg(venta)),
             QStringList{QStringLiteral("12 A")});
    QVERIFY(sink_->sink().jobs().isEmpty());
  }

  // While a renumbering holds the numbering, a register drawing it is told at once (no-wait)
  // and draws above the renumbered document once it commits.
  void renumeracionBloqueaLaNumeracion() {
    auto otra = folder_->connect();
    otra->LockTimeout = 0;
    const int venta = documento(QStringLiteral("N"), 5, 1, "10");
    db::TTransaccion tr(conn());
    VentaGuardado::TomaFolio(conn(), QStringLiteral("N"), VentaGuardado::kCajaGlobal, 9);
    {
      db::TTransaccion tr2(*otra);
      QVERIFY_THROWS_EXCEPTION(VentaGuardado::EConflictoFolio,
                               VentaGuardado::SiguienteFolio(*otra, QStringLiteral("N"), VentaGuardado::kCajaGlobal));
    }
    db::TSql(conn(), QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, fecha, estatus, caja) "
                                    "VALUES (:v, 'N', 9, CURRENT_DATE, 'A', 1)"))
        .p(QStringLiteral("v"), venta)
        .Ejecuta();
    tr.Commit();
    db::TTransaccion tr3(*otra);
    QCOMPARE(VentaGuardado::SiguienteFolio(*otra, QStringLiteral("N"), VentaGuardado::kCajaGlobal), 10);
  }

  void validacion_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("convertir");
    QTest::addColumn<QString>("nuevo");
    QTest::addColumn<QString>("vacio");     // field emptied
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("número nuevo en 0") << "NOTA" << false << "0" << "" << "Introduce el número de comprobante nuevo";
    QTest::newRow("número de otra nota activa, otra caja")
        << "NOTA" << false << "20" << "" << "El número de comprobante nuevo ya existe";
    QTest::newRow("número de una nota cancelada: libre") << "NOTA" << false << "21" << "" << "";
    QTest::newRow("factura sin RFC") << "NOTA" << true << "" << "txtRFC" << "Introduce el R.F.C. del cliente";
    QTest::newRow("factura sin calle") << "NOTA" << true << "" << "txtCalle" << "Introduce la calle del cliente";
    QTest::newRow("factura sin CP") << "NOTA" << true << "" << "txtCP" << "Introduce el código postal del cliente";
    QTest::newRow("nota sin nombre: sin cliente") << "NOTA" << false << "" << "txtNombre" << "";
  }
  void validacion() {
    QFETCH(QString, tipo);
    QFETCH(bool, convertir);
    QFETCH(QString, nuevo);
    QFETCH(QString, vacio);
    QFETCH(QString, mensaje);
    cliente(900, QStringLiteral("O'BRIEN SA"), QStringLiteral("ABC123"), QStringLiteral("OBR010101AAA"));
    const int venta = documento(QStringLiteral("N"), 12, 1, "50", 0, 900);
    documento(QStringLiteral("N"), 20, 2, "50");
    documento(QStringLiteral("N"), 21, 2, "50", 0, 1, QStringLiteral("C"));
    abre();
    carga(tipo, 12);
    if (convertir) {
      w_->chkFactura->click();
      datosFactura();
    }
    if (!nuevo.isEmpty()) testenv::escribe(w_->txtNumeroNuevo, nuevo);
    if (!vacio.isEmpty()) w_->findChild<QLineEdit*>(vacio)->clear();
    const QStringList antes = estado();
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores(), mensaje.isEmpty() ? QStringList() : QStringList{QStringLiteral("Error: ") + mensaje});
    if (!mensaje.isEmpty()) {
      QCOMPARE(estado(), antes);
      return;
    }
    if (vacio == "txtNombre") {
      QVERIFY(valor(QStringLiteral("SELECT cliente FROM comprobantes WHERE venta = :p0"), {venta}).isNull());
      QCOMPARE(valor(QStringLiteral("SELECT cliente FROM ventas WHERE clave = :p0"), {venta}).toInt(), 900);
    }
  }

  // A failure on any table midway leaves every row as it was.
  void fallaALaMitad_data() {
    QTest::addColumn<QString>("tabla");
    QTest::addColumn<QString>("evento");
    QTest::addColumn<bool>("convertir");
    QTest::newRow("nuevo cliente") << "clientes" << "INSERT" << true;
    QTest::newRow("número de factura") << "comprobantefactura" << "INSERT" << true;
    QTest::newRow("nuevo comprobante") << "comprobantes" << "INSERT" << true;
    QTest::newRow("cliente de la venta") << "ventas" << "UPDATE" << true;
    QTest::newRow("renumeración: numeración") << "folios" << "INSERT OR UPDATE" << false;
    QTest::newRow("renumeración: cliente de la venta") << "ventas" << "UPDATE" << false;
  }
  void fallaALaMitad() {
    QFETCH(QString, tabla);
    QFETCH(QString, evento);
    QFETCH(bool, convertir);
    documento(QStringLiteral("N"), 12, 1, "50");
    abre();
    carga(QStringLiteral("NOTA"), 12);
    if (convertir) {
      w_->chkFactura->click();
      datosFactura();
    } else {
      testenv::escribe(w_->txtNumeroNuevo, QStringLiteral("30"));
    }
    exec(QStringLiteral("CREATE EXCEPTION E_REIMP 'falla a la mitad'"));
    exec(QStringLiteral("CREATE TRIGGER T_REIMP FOR %1 BEFORE %2 AS BEGIN EXCEPTION E_REIMP; END").arg(tabla, evento));
    const QStringList antes = estado();
    testenv::clic(w_->btnImprimir);
    QCOMPARE(errores().size(), 1);
    QVERIFY2(errores().at(0).contains(QStringLiteral("falla a la mitad")), qPrintable(errores().at(0)));
    QCOMPARE(estado(), antes);
    QVERIFY(sink_->sink().jobs().isEmpty());
  }

  // --- Taxes -------------------------------------------------------------------------------------

  void impuestosDeVentaConKit() {
    const int a = testenv::ArticuloDeCodigo(conn(), codigos_[0]);
    const int kit = testenv::ArticuloDeCodigo(conn(), codigos_[1]);
    const int comp = testenv::ArticuloDeCodigo(conn(), codigos_[2]);
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET iva = 16, ieps = 0 WHERE clave = :a")).p(QStringLiteral("a"), a).Ejecuta();
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET iva = 0, ieps = 8 WHERE clave = :a")).p(QStringLiteral("a"), kit).Ejecuta();
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET iva = 16, ieps = 0 WHERE clave = :a")).p(QStringLiteral("a"), comp).Ejecuta();
    const int venta = documento(QStringLiteral("T"), 55, 1, "324");
    const int otra = documento(QStringLiteral("T"), 54, 1, "10");
    exec(QStringLiteral("DELETE FROM ventasdet WHERE venta = %1").arg(venta));
    auto linea = [&](int orden, int juego, int articulo, const char* cantidad, const char* precio, const char* iva) {
      db::TSql(conn(), QStringLiteral("INSERT INTO ventasdet (venta, orden, juego, articulo, cantidad, precio, iva, ieps) "
                                      "VALUES (:v, :o, :j, :a, :c, :p, :i, 0)"))
          .p(QStringLiteral("v"), venta).p(QStringLiteral("o"), orden).p(QStringLiteral("j"), juego)
          .p(QStringLiteral("a"), articulo).c(QStringLiteral("c"), c(cantidad)).c(QStringLiteral("p"), c(precio))
          .c(QStringLiteral("i"), c(iva)).Ejecuta();
    };
    linea(1, 0, a, "2", "116", "1");
    linea(2, 0, kit, "1", "108", "1");     // the kit: its price and taxes
    linea(2, 1, comp, "3", "0", "0");      // its components: no price
    linea(2, 2, a, "1", "0", "0");
    linea(3, 0, 999999, "1", "50", "5");   // an article that no longer exists
    // Tax rows as the sale stored them, before the rates changed.
    auto fila = [&](int v, int articulo, int orden, const char* clave, const char* tasa, const char* importe) {
      db::TSql(conn(), QStringLiteral("INSERT INTO VentasDetImpuestos (venta, articulo, orden, ClaveSat, TipoFactor, "
                                      "TasaoCuota, Importe) VALUES (:v, :a, :o, :c, 'Tasa', :t, :i)"))
          .p(QStringLiteral("v"), v).p(QStringLiteral("a"), articulo).p(QStringLiteral("o"), orden)
          .p(QStringLiteral("c"), QString::fromLatin1(clave)).p(QStringLiteral("t"), QString::fromLatin1(tasa))
          .c(QStringLiteral("i"), c(importe)).Ejecuta();
    };
    fila(venta, a, 1, "002", "0.080000", "1");
    fila(venta, kit, 2, "002", "0.000000", "0");
    fila(otra, a, 1, "002", "0.160000", "1.3793");
    const QStringList otraAntes = filas(QStringLiteral("SELECT orden, iva, ieps FROM ventasdet WHERE venta = %1").arg(otra));

    eligeEnLaLista(QStringLiteral("TICKET"), 55);
    w_->mnuUpdateVenta->trigger();
    QCOMPARE(errores(), QStringList{QStringLiteral("Impuestos: Se actualizaron los impuestos.")});
    QCOMPARE(filas(QStringLiteral("SELECT orden, juego, CAST(iva AS VARCHAR(20)), CAST(ieps AS VARCHAR(20)) "
                                  "FROM ventasdet WHERE venta = %1 ORDER BY orden, juego").arg(venta)),
             (QStringList{"1 0 32.0000 0.0000", "2 0 0.0000 8.0000", "2 1 0.0000 0.0000", "2 2 0.0000 0.0000",
                          "3 0 0.0000 0.0000"}));
    QCOMPARE(filas(QStringLiteral("SELECT CAST(iva AS VARCHAR(20)), CAST(ieps AS VARCHAR(20)), "
                                  "CAST(total AS VARCHAR(20)) FROM ventas WHERE clave = %1").arg(venta)),
             QStringList{QStringLiteral("32.0000 8.0000 324.0000")});
    QCOMPARE(filas(QStringLiteral("SELECT orden, articulo, ClaveSat, TipoFactor, TasaoCuota, CAST(importe AS VARCHAR(20)) "
                                  "FROM VentasDetImpuestos WHERE venta = %1 ORDER BY orden, ClaveSat").arg(venta)),
             (QStringList{QStringLiteral("1 %1 002 Tasa 0.160000 32.0000").arg(a),
                          QStringLiteral("2 %1 002 Tasa 0.000000 0.0000").arg(kit),
                          QStringLiteral("2 %1 003 Tasa 0.080000 8.0000").arg(kit)}));
    QCOMPARE(filas(QStringLiteral("SELECT orden, iva, ieps FROM ventasdet WHERE venta = %1").arg(otra)), otraAntes);
    QCOMPARE(filas(QStringLiteral("SELECT CAST(importe AS VARCHAR(20)) FROM VentasDetImpuestos WHERE venta = %1").arg(otra)),
             QStringList{QStringLiteral("1.3793")});
  }

  // A bulk line the sale charged rounded to halves (1.950 kg at 29.00 is 56.55, charged 56.50)
  // keeps its taxes in what was charged: 48.7068 + 7.7931, not 48.75 + 7.80.
  void impuestosDeGranelRedondeado() {
    const int a = testenv::ArticuloDeCodigo(conn(), codigos_[0]);
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET iva = 16, ieps = 0, tipo = 0 WHERE clave = :a"))
        .p(QStringLiteral("a"), a)
        .Ejecuta();
    const int venta = documento(QStringLiteral("T"), 56, 1, "56.50");
    exec(QStringLiteral("DELETE FROM ventasdet WHERE venta = %1").arg(venta));
    db::TSql(conn(), QStringLiteral("INSERT INTO ventasdet (venta, orden, juego, articulo, cantidad, precio, iva, ieps) "
                                    "VALUES (:v, 0, 0, :a, 1.95, 29, 0, 0)"))
        .p(QStringLiteral("v"), venta)
        .p(QStringLiteral("a"), a)
        .Ejecuta();
    eligeEnLaLista(QStringLiteral("TICKET"), 56);
    w_->mnuUpdateVenta->trigger();
    QCOMPARE(errores(), QStringList{QStringLiteral("Impuestos: Se actualizaron los impuestos.")});
    QCOMPARE(filas(QStringLiteral("SELECT CAST(subtotal AS VARCHAR(20)), CAST(iva AS VARCHAR(20)), "
                                  "CAST(total AS VARCHAR(20)) FROM ventas WHERE clave = %1").arg(venta)),
             QStringList{QStringLiteral("48.7068 7.7931 56.5000")});
    QCOMPARE(filas(QStringLiteral("SELECT CAST(iva AS VARCHAR(20)) FROM ventasdet WHERE venta = %1").arg(venta)),
             QStringList{QStringLiteral("7.7931")});
  }

  // A line's IVA row follows the article's tax as it is now, factor type included, as a sale
  // made now would store it: an article sold exempt that now pays 16 % gets a "Tasa" row with
  // its rate and amount (not an exempt row carrying an amount), and one sold at 16 % that is
  // now exempt gets an "Exento" row (not a rate of 0 %, which is another thing to the SAT).
  void impuestosSiguenElTipoDeFactor_data() {
    QTest::addColumn<QString>("factorVendido");
    QTest::addColumn<QString>("tasaVendida");
    QTest::addColumn<QString>("importeVendido");
    QTest::addColumn<QString>("factorAhora");
    QTest::addColumn<QString>("tasaAhora");
    QTest::addColumn<QString>("renglon");   // ClaveSat TipoFactor TasaoCuota Importe
    QTest::addColumn<QString>("iva");       // of the line and of the sale
    QTest::newRow("exento que ahora paga 16 %") << "Exento" << "0.000000" << "0" << "Tasa" << "16"
                                               << "002 Tasa 0.160000 16.0000" << "16.0000";
    QTest::newRow("16 % que ahora es exento") << "Tasa" << "0.160000" << "16" << "Exento" << "0"
                                             << "002 Exento 0.000000 0.0000" << "0.0000";
    QTest::newRow("16 % que ahora es 0 %") << "Tasa" << "0.160000" << "16" << "Tasa" << "0"
                                          << "002 Tasa 0.000000 0.0000" << "0.0000";
    QTest::newRow("exento sigue exento") << "Exento" << "0.000000" << "0" << "Exento" << "0"
                                        << "002 Exento 0.000000 0.0000" << "0.0000";
  }
  void impuestosSiguenElTipoDeFactor() {
    QFETCH(QString, factorVendido);
    QFETCH(QString, tasaVendida);
    QFETCH(QString, importeVendido);
    QFETCH(QString, factorAhora);
    QFETCH(QString, tasaAhora);
    QFETCH(QString, renglon);
    QFETCH(QString, iva);
    const int a = testenv::ArticuloDeCodigo(conn(), codigos_[0]);
    // The article's tax now: its IVA box and its one IVA of the tax list.
    const int impuesto = valor(QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM impuestos")).toInt();
    db::TSql(conn(), QStringLiteral("INSERT INTO impuestos (clave, nombre, impuesto, tipofactor, valortasaocuota, clavesat) "
                                    "VALUES (:i, 'IVA AHORA', :t, :f, '', '002')"))
        .p(QStringLiteral("i"), impuesto).c(QStringLiteral("t"), c(tasaAhora.toLatin1().constData()))
        .p(QStringLiteral("f"), factorAhora).Ejecuta();
    db::TSql(conn(), QStringLiteral("DELETE FROM ArticulosImpuestos WHERE articulo = :a")).p(QStringLiteral("a"), a).Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO ArticulosImpuestos (articulo, impuesto) VALUES (:a, :i)"))
        .p(QStringLiteral("a"), a).p(QStringLiteral("i"), impuesto).Ejecuta();
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET iva = :t, ieps = 0 WHERE clave = :a"))
        .c(QStringLiteral("t"), c(tasaAhora.toLatin1().constData())).p(QStringLiteral("a"), a).Ejecuta();
    // The sale as it was stored: one piece at 116.00 with the tax row of then.
    testenv::VentaFixture v;
    v.tipo = QStringLiteral("T");
    v.numero = 60;
    v.renglones = {{codigos_[0]}};
    v.renglones[0].precio = c("116");
    const int venta = testenv::EscribeVenta(conn(), v);
    db::TSql(conn(), QStringLiteral("INSERT INTO VentasDetImpuestos (venta, articulo, orden, ClaveSat, TipoFactor, "
                                    "TasaoCuota, Importe) VALUES (:v, :a, 0, '002', :f, :t, :i)"))
        .p(QStringLiteral("v"), venta).p(QStringLiteral("a"), a).p(QStringLiteral("f"), factorVendido)
        .p(QStringLiteral("t"), tasaVendida).c(QStringLiteral("i"), c(importeVendido.toLatin1().constData())).Ejecuta();
    eligeEnLaLista(QStringLiteral("TICKET"), 60);
    w_->mnuUpdateVenta->trigger();
    QCOMPARE(errores(), QStringList{QStringLiteral("Impuestos: Se actualizaron los impuestos.")});
    QCOMPARE(filas(QStringLiteral("SELECT ClaveSat, TipoFactor, TasaoCuota, CAST(importe AS VARCHAR(20)) "
                                  "FROM VentasDetImpuestos WHERE venta = %1").arg(venta)),
             QStringList{renglon});
    QCOMPARE(filas(QStringLiteral("SELECT CAST(d.iva AS VARCHAR(20)), CAST(v.iva AS VARCHAR(20)) FROM ventasdet d "
                                  "JOIN ventas v ON v.clave = d.venta WHERE d.venta = %1").arg(venta)),
             QStringList{iva + QLatin1Char(' ') + iva});
  }

  // The taxes follow what each line charged: a line's discount (a ticket discount of 10 %
  // among them) lowers its taxes, so subtotal + taxes is still the total.
  void impuestosConDescuento_data() {
    QTest::addColumn<QString>("descuento");
    QTest::addColumn<QString>("iva");
    QTest::newRow("10 % de descuento") << "10" << "10.5517";    // 76.50 with 16 % IVA
    QTest::newRow("sin descuento") << "0" << "11.7241";         // 85.00
    QTest::newRow("descuento total") << "100" << "0.0000";
  }
  void impuestosConDescuento() {
    QFETCH(QString, descuento);
    QFETCH(QString, iva);
    const int a = testenv::ArticuloDeCodigo(conn(), codigos_[0]);
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET iva = 16, ieps = 0 WHERE clave = :a")).p(QStringLiteral("a"), a).Ejecuta();
    const int venta = documento(QStringLiteral("T"), 56, 1, "76.50");
    exec(QStringLiteral("DELETE FROM ventasdet WHERE venta = %1").arg(venta));
    db::TSql(conn(), QStringLiteral("INSERT INTO ventasdet (venta, orden, juego, articulo, cantidad, precio, descuento, iva, "
                                    "ieps) VALUES (:v, 1, 0, :a, 1, 85, :d, 0, 0)"))
        .p(QStringLiteral("v"), venta).p(QStringLiteral("a"), a).c(QStringLiteral("d"), c(descuento.toLatin1().constData()))
        .Ejecuta();
    eligeEnLaLista(QStringLiteral("TICKET"), 56);
    w_->mnuUpdateVenta->trigger();
    QCOMPARE(errores(), QStringList{QStringLiteral("Impuestos: Se actualizaron los impuestos.")});
    QCOMPARE(filas(QStringLiteral("SELECT CAST(iva AS VARCHAR(20)) FROM ventasdet WHERE venta = %1").arg(venta)),
             QStringList{iva + QStringLiteral("")});
    QCOMPARE(filas(QStringLiteral("SELECT CAST(iva AS VARCHAR(20)) FROM ventas WHERE clave = %1").arg(venta)),
             QStringList{iva});
    QCOMPARE(filas(QStringLiteral("SELECT CAST(importe AS VARCHAR(20)) FROM VentasDetImpuestos WHERE venta = %1 "
                                  "AND ClaveSat = '002'").arg(venta)),
             QStringList{iva});
  }

  // A sale of 2 pieces at 116.00 saved with IVA 16 %; the article's rates change and the
  // taxes are recomputed: the subtotal the ticket prints and each line's price without taxes
  // follow the new rates by the sale's formula, so subtotal + IVA + IEPS is still the total,
  // which does not change.
  void impuestosRecalculaSubtotal_data() {
    QTest::addColumn<QString>("tasaIva");
    QTest::addColumn<QString>("tasaIeps");
    QTest::addColumn<QString>("descuento");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("precioBase");
    QTest::addColumn<QString>("figuras");   // subtotal iva ieps total of the header
    QTest::newRow("IVA de 16 a 8") << "8" << "0" << "0" << "232" << "107.4074" << "214.8148 17.1851 0.0000 232.0000";
    QTest::newRow("IVA 16 e IEPS 8") << "16" << "8" << "0" << "232" << "93.5483" << "187.0967 29.9354 14.9677 232.0000";
    QTest::newRow("sin impuestos") << "0" << "0" << "0" << "232" << "116.0000" << "232.0000 0.0000 0.0000 232.0000";
    QTest::newRow("10 % de descuento, IVA 8") << "8" << "0" << "10" << "208.80" << "96.6666"
                                              << "193.3333 15.4666 0.0000 208.8000";
  }
  void impuestosRecalculaSubtotal() {
    QFETCH(QString, tasaIva);
    QFETCH(QString, tasaIeps);
    QFETCH(QString, descuento);
    QFETCH(QString, total);
    QFETCH(QString, precioBase);
    QFETCH(QString, figuras);
    const int a = testenv::ArticuloDeCodigo(conn(), codigos_[0]);
    testenv::VentaFixture v;
    v.tipo = QStringLiteral("T");
    v.numero = 57;
    v.total = c(total.toLatin1().constData());
    v.renglones = {{codigos_[0], c("2")}};
    v.renglones[0].precio = c("116");
    const int venta = testenv::EscribeVenta(conn(), v);
    // As the sale stored it with IVA 16 %.
    db::TSql(conn(), QStringLiteral("UPDATE ventasdet SET descuento = :d, iva = 0, ieps = 0 WHERE venta = :v"))
        .c(QStringLiteral("d"), c(descuento.toLatin1().constData())).p(QStringLiteral("v"), venta).Ejecuta();
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET iva = :i, ieps = :e WHERE clave = :a"))
        .c(QStringLiteral("i"), c(tasaIva.toLatin1().constData())).c(QStringLiteral("e"), c(tasaIeps.toLatin1().constData()))
        .p(QStringLiteral("a"), a).Ejecuta();
    eligeEnLaLista(QStringLiteral("TICKET"), 57);
    w_->mnuUpdateVenta->trigger();
    QCOMPARE(errores(), QStringList{QStringLiteral("Impuestos: Se actualizaron los impuestos.")});
    QCOMPARE(filas(QStringLiteral("SELECT CAST(subtotal AS VARCHAR(20)), CAST(iva AS VARCHAR(20)), CAST(ieps AS VARCHAR(20)), "
                                  "CAST(total AS VARCHAR(20)) FROM ventas WHERE clave = %1").arg(venta)),
             QStringList{figuras});
    QCOMPARE(filas(QStringLiteral("SELECT CAST(PrecioBase AS VARCHAR(20)) FROM ventasdet WHERE venta = %1").arg(venta)),
             QStringList{precioBase});
    // What the ticket prints adds up to the cent.
    const QStringList f = figuras.split(QLatin1Char(' '));
    QCOMPARE((c(f[0].toLatin1().constData()) + c(f[1].toLatin1().constData()) + c(f[2].toLatin1().constData())).roundTo(2),
             c(f[3].toLatin1().constData()));
  }

  // A sale the sales screen stored (its figures cut down to four decimals), its articles' rates
  // unchanged: the recompute finds the same taxes, subtotal and prices without taxes, whether
  // the window is opened from the sales screen or from the main menu before any sales screen
  // set this thread's rounding.
  void impuestosComoLosGuardoLaVenta_data() {
    QTest::addColumn<bool>("desdeVentas");
    QTest::newRow("desde el menú") << false;
    QTest::newRow("desde la pantalla de ventas") << true;
  }
  void impuestosComoLosGuardoLaVenta() {
    QFETCH(bool, desdeVentas);
    const money::RoundingMode modo = money::threadRoundingMode();
    auto restaura = qScopeGuard([modo] { money::setThreadRoundingMode(modo); });
    money::setThreadRoundingMode(desdeVentas ? money::RoundingMode::Down : money::RoundingMode::Nearest);
    const int a = testenv::ArticuloDeCodigo(conn(), codigos_[0]);
    const int b = testenv::ArticuloDeCodigo(conn(), codigos_[1]);
    exec(QStringLiteral("UPDATE articulos SET iva = 16, ieps = 8 WHERE clave = %1").arg(a));
    exec(QStringLiteral("UPDATE articulos SET iva = 16, ieps = 0 WHERE clave = %1").arg(b));
    testenv::VentaFixture v;
    v.tipo = QStringLiteral("T");
    v.numero = 59;
    v.renglones = {{codigos_[0], c("3")}, {codigos_[1], c("1")}};
    v.renglones[0].precio = c("10");
    v.renglones[1].precio = c("2");
    const int venta = testenv::EscribeVenta(conn(), v);
    // 3 x 10.00 with IVA 16 % and IEPS 8 %: 24.193548 + 3.870967 + 1.935483; 2.00 with IVA
    // 16 %: 1.724137 + 0.275862.
    exec(QStringLiteral("UPDATE ventas SET subtotal = 25.9176, iva = 4.1467, ieps = 1.9354, total = 32 WHERE clave = %1")
             .arg(venta));
    exec(QStringLiteral("UPDATE ventasdet SET iva = 3.8709, ieps = 1.9354, PrecioBase = 8.0645 WHERE venta = %1 "
                        "AND articulo = %2").arg(venta).arg(a));
    exec(QStringLiteral("UPDATE ventasdet SET iva = 0.2758, ieps = 0, PrecioBase = 1.7241 WHERE venta = %1 "
                        "AND articulo = %2").arg(venta).arg(b));
    const QString sqlVenta = QStringLiteral("SELECT CAST(subtotal AS VARCHAR(20)), CAST(iva AS VARCHAR(20)), "
                                            "CAST(ieps AS VARCHAR(20)) FROM ventas WHERE clave = %1").arg(venta);
    const QString sqlLineas = QStringLiteral("SELECT CAST(iva AS VARCHAR(20)), CAST(ieps AS VARCHAR(20)), "
                                             "CAST(PrecioBase AS VARCHAR(20)) FROM ventasdet WHERE venta = %1 "
                                             "ORDER BY orden").arg(venta);
    const QStringList venta0 = filas(sqlVenta);
    const QStringList lineas0 = filas(sqlLineas);
    QCOMPARE(venta0, QStringList{QStringLiteral("25.9176 4.1467 1.9354")});
    eligeEnLaLista(QStringLiteral("TICKET"), 59);
    w_->mnuUpdateVenta->trigger();
    QCOMPARE(errores(), QStringList{QStringLiteral("Impuestos: Se actualizaron los impuestos.")});
    QCOMPARE(filas(sqlVenta), venta0);
    QCOMPARE(filas(sqlLineas), lineas0);
  }

  // The Comprobante tab holds the sale whose taxes are recomputed from the list: its figures
  // show the taxes now stored, not the ones read before (and the Print button then works on
  // what it shows). Another sale's recompute leaves the tab as it was.
  void impuestosSeMuestranEnElCargado_data() {
    QTest::addColumn<bool>("mismaVenta");
    QTest::addColumn<QString>("iva");
    QTest::addColumn<QString>("subtotal");
    QTest::newRow("la venta cargada") << true << "32.00" << "200.00";
    QTest::newRow("otra venta") << false << "0.00" << "232.00";
  }
  void impuestosSeMuestranEnElCargado() {
    QFETCH(bool, mismaVenta);
    QFETCH(QString, iva);
    QFETCH(QString, subtotal);
    const int a = testenv::ArticuloDeCodigo(conn(), codigos_[0]);
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET iva = 16, ieps = 0 WHERE clave = :a")).p(QStringLiteral("a"), a).Ejecuta();
    for (int numero : {60, 61}) {
      testenv::VentaFixture v;
      v.tipo = QStringLiteral("T");
      v.numero = numero;
      v.total = c("232");
      v.renglones = {{codigos_[0], c("2")}};
      v.renglones[0].precio = c("116");
      const int venta = testenv::EscribeVenta(conn(), v);
      exec(QStringLiteral("UPDATE ventas SET iva = 0, ieps = 0, subtotal = 232 WHERE clave = %1").arg(venta));
    }
    abre();
    carga(QStringLiteral("TICKET"), 60);
    QCOMPARE(w_->txtIva->text(), QStringLiteral("0.00"));
    w_->pgeGeneral->setCurrentWidget(w_->tabBusqueda);
    const TDocumentosModel* m = w_->Modelo();
    for (int i = 0; i < m->rowCount(); ++i)
      if (m->Item(i)->Numero() == (mismaVenta ? 60 : 61)) testenv::clicFila(w_->lstComprobantes, i, TDocumentosModel::colNumero);
    w_->mnuUpdateVenta->trigger();
    QCOMPARE(errores(), QStringList{QStringLiteral("Impuestos: Se actualizaron los impuestos.")});
    QCOMPARE(w_->txtIva->text(), iva);
    QCOMPARE(w_->txtIeps->text(), QStringLiteral("0.00"));
    QCOMPARE(w_->txtSubTotal->text(), subtotal);
    QCOMPARE(w_->txtTotal->text(), QStringLiteral("232.00"));
  }

  // Another register saves a return of the sale or cancels it while its taxes are recomputed:
  // the recompute waits for it and runs again over what it committed, instead of failing with
  // the engine's conflict message.
  void impuestosMientrasOtraCajaGuarda_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("devolución") << "UPDATE ventasdet SET devolucion = devolucion + 1 WHERE venta = :otro";
    QTest::newRow("cancelación") << "UPDATE ventas SET estatus = 'C' WHERE clave = :otro";
  }
  void impuestosMientrasOtraCajaGuarda() {
    QFETCH(QString, sql);
    const int a = testenv::ArticuloDeCodigo(conn(), codigos_[0]);
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET iva = 16, ieps = 0 WHERE clave = :a")).p(QStringLiteral("a"), a).Ejecuta();
    testenv::VentaFixture v;
    v.tipo = QStringLiteral("T");
    v.numero = 58;
    v.renglones = {{codigos_[0], c("2")}};
    v.renglones[0].precio = c("116");
    const int venta = testenv::EscribeVenta(conn(), v);
    eligeEnLaLista(QStringLiteral("TICKET"), 58);
    testenv::OtraCaja otra(*folder_, sql, venta, 700, false);
    w_->mnuUpdateVenta->trigger();
    otra.Termina();
    QCOMPARE(errores(), QStringList{QStringLiteral("Impuestos: Se actualizaron los impuestos.")});
    QCOMPARE(filas(QStringLiteral("SELECT CAST(subtotal AS VARCHAR(20)), CAST(iva AS VARCHAR(20)) FROM ventas "
                                  "WHERE clave = %1").arg(venta)),
             QStringList{QStringLiteral("200.0000 32.0000")});
    QCOMPARE(filas(QStringLiteral("SELECT CAST(iva AS VARCHAR(20)) FROM ventasdet WHERE venta = %1").arg(venta)),
             QStringList{QStringLiteral("32.0000")});
  }

  void impuestosFallaNoCambiaNada() {
    const int venta = documento(QStringLiteral("T"), 55, 1, "116");
    exec(QStringLiteral("UPDATE ventasdet SET precio = 116, iva = 1 WHERE venta = %1").arg(venta));
    exec(QStringLiteral("UPDATE articulos SET iva = 16"));
    exec(QStringLiteral("CREATE EXCEPTION E_IMP 'sin impuestos'"));
    exec(QStringLiteral("CREATE TRIGGER T_IMP FOR ventas BEFORE UPDATE AS BEGIN EXCEPTION E_IMP; END"));
    const QStringList antes = estado();
    abre();
    buscaTodo();
    testenv::clicFila(w_->lstComprobantes, 0, TDocumentosModel::colNumero);
    w_->mnuUpdateVenta->trigger();
    QCOMPARE(errores().size(), 1);
    QVERIFY(errores().at(0).contains(QStringLiteral("sin impuestos")));
    QCOMPARE(estado(), antes);
  }

  void regenerarFactura() {
    documento(QStringLiteral("F"), 8, 1, "10");
    const QStringList antes = estado();
    abre();
    buscaTodo();
    testenv::clicFila(w_->lstComprobantes, 0, TDocumentosModel::colNumero);
    DialogTester::queueAnswer(ui::IDOK);
    w_->mnuRegenerarVenta->trigger();
    const auto r = DialogTester::last();
    QCOMPARE(r.caption, QStringLiteral("Regenerar Factura"));
    QCOMPARE(r.text, QStringLiteral("Desea Regenerar la factura? Esto generará una nueva factura ante el SAT.\n"
                                    "La factura anterior debe ser cancelada manualmente."));
    QCOMPARE(estado(), antes);
  }

  // --- Privileges ----------------------------------------------------------------------------------

  void privilegios_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("convertir");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("quien");     // "titular", "supervisor", "rechazo"
    QTest::newRow("nota, titular") << "NOTA" << false << "R05" << "titular";
    QTest::newRow("nota, supervisor") << "NOTA" << false << "R05" << "supervisor";
    QTest::newRow("nota, rechazado") << "NOTA" << false << "R05" << "rechazo";
    QTest::newRow("conversión, titular") << "NOTA" << true << "R02" << "titular";
    QTest::newRow("conversión, supervisor") << "NOTA" << true << "R02" << "supervisor";
    QTest::newRow("conversión, rechazada") << "NOTA" << true << "R02" << "rechazo";
    QTest::newRow("cotización, supervisor") << "COTIZACION" << false << "R03" << "supervisor";
  }
  void privilegios() {
    QFETCH(QString, tipo);
    QFETCH(bool, convertir);
    QFETCH(QString, codigo);
    QFETCH(QString, quien);
    db::TSql(conn(), QStringLiteral("INSERT INTO usuarios (clave, login, contra, nombre, TipoUsuario, estatus) "
                                    "VALUES (2, 'CAJERA', :contra, 'CAJERA', 2, 'A')"))
        .p(QStringLiteral("contra"), rezFunc::CifraTexto(QStringLiteral("caja"), rezFunc::ObtieneLlaveUsuarios()))
        .Ejecuta();
    if (quien == "titular")
      db::TSql(conn(), QStringLiteral("INSERT INTO privilegios (usuario, clave) VALUES (2, :c)"))
          .p(QStringLiteral("c"), codigo)
          .Ejecuta();
    rezConsts::iUsuarioActual = 2;
    const int venta = documento(ReimprimirTypes::LetraTipo(tipo), 12, 1, "50");
    abre();
    carga(tipo, 12);
    if (convertir) {
      w_->chkFactura->click();
      datosFactura();
    } else {
      testenv::escribe(w_->txtNumeroNuevo, QStringLiteral("13"));
    }
    QString mensaje, pedido;
    if (quien != "titular") autorizaAdministrador(&mensaje, &pedido, quien == "supervisor");
    testenv::clic(w_->btnImprimir);
    QCOMPARE(modales(), quien == "titular" ? QStringList() : QStringList{QStringLiteral("frmAutoriza")});
    if (quien != "titular") {
      QCOMPARE(pedido, codigo);
      QCOMPARE(mensaje, QStringLiteral("(Comprobante: %1)").arg(convertir ? QStringLiteral("FACTURA") : tipo));
    }
    const int activos = valor(QStringLiteral("SELECT COUNT(*) FROM comprobantes WHERE venta = :p0 AND estatus = 'A' "
                                             "AND numero = 12"), {venta}).toInt();
    QCOMPARE(activos, quien == "rechazo" ? 1 : 0);
  }

  // The main window's command: registered under the menu item of "Sistema".
  void comandoDelMenu() {
    Modulos::TRegistro registro;
    Reimprimir::Registra(registro);
    QVERIFY(registro.Contiene(Reimprimir::kAccionMenu));
  }
};

TOLVAR_TEST_MAIN(TestReimprimir)
#include "tst_Reimprimir.moc"
