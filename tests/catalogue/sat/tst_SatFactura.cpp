// The invoice-keys dialog as the payment dialog opens it: the keys it proposes from the
// customer, the payments and config.ini, the pickers behind its "..." buttons, the exchange
// rates it takes, and what the caller gets back.
#include "support/TestEnv.h"

#include "catalogue/sat/Datos.h"
#include "catalogue/sat/Busqueda.h"
#include "catalogue/sat/Factura.h"
#include "core/dm.h"
#include "fakes/Teclado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using Cfdi::Classes::TclsFactura;
using money::Currency;
using Sat::Factura::TfrmPagoSat;
using ui::DialogTester;

namespace {

// "MODO:ClaveSat:importe" per payment, in order.
void Pagos(TclsFactura& f, const QStringList& pagos)
{
  // One "MODO:ClaveSat:importe" string becomes one payment: "TARJETA:04:300" gives mode and name
  // TARJETA, key 04 and an amount of 300. All three parts are required, and the amount has to be a
  // whole number because toInt turns other text into 0. List order matters, since equal amounts
  // are decided by position.
  for (const QString& texto : pagos) {
    const QStringList partes = texto.split(QLatin1Char(':'));
    PagoTypes::TPagoItem* p = f.PagosManager()->Add();
    p->SetModo(partes.at(0));
    p->SetNombre(partes.at(0));
    p->SetClaveSat(partes.at(1));
    p->SetImporte(Currency(partes.at(2).toInt()));
  }
}

// A person picks a row of a catalogue picker: types the text, searches, moves down and accepts.
void EligeEnCatalogo(const QString& texto, int bajadas)
{
  // This only queues the steps, so it has to be called before the click that opens the picker;
  // that click does not return until the picker has closed. The arguments are captured by value
  // because the function has already returned by the time the steps run.
  DialogTester::queueModal([texto, bajadas](QDialog& dlg) {
    // The cast is unchecked, so the next modal window to open must be one of the catalogue
    // pickers.
    auto& p = static_cast<Sat::Busqueda::TfrmBusquedaSat&>(dlg);
    fakes::Teclea(p.txtBuscar, texto);
    QTest::mouseClick(p.btnBuscar, Qt::LeftButton);
    // The arrow keys go to the search box rather than to the list, so this relies on the picker
    // moving its selection from there.
    for (int i = 0; i < bajadas; ++i) QTest::keyClick(p.txtBuscar, Qt::Key_Down);
    QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
  });
}

} // namespace

// Each test gets a fresh demo folder and database connection, fills a dialog through its setters,
// and then drives it through Abre while it is modal. Results are read from the dialog's
// clsFactura, its fields or config.ini.
class TestSatFactura : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  // Opens the ini file anew on each call, so a read made after a dialog has gone does not go
  // through an object created before it.
  ini::TIniFile Config() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }
  // Text that is not a number ends up as 0, which is why usoCfdiDelCliente checks for a key above
  // 0 before using it.
  int Cliente(const QString& rfc) const
  {
    return testenv::scalar(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM clientes WHERE rfc = '%1'").arg(rfc))
        .toInt();
  }

  // Runs accion while the dialog is open and returns the modal result. The callers' actions finish
  // the dialog themselves, by accepting, rejecting or closing it. They may capture locals by
  // reference, because they run before ExecModal returns.
  int Abre(TfrmPagoSat& d, std::function<void(TfrmPagoSat&)> accion)
  {
    DialogTester::queueModal([accion](QDialog& dlg) { accion(static_cast<TfrmPagoSat&>(dlg)); });
    return ui::ExecModal(d);
  }

private Q_SLOTS:
  void init()
  {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(dm::ConectaBaseDatos());
    // Cleared last, so nothing recorded during the connection counts in a test that checks the
    // number of dialogs shown.
    DialogTester::clear();
  }
  void cleanup()
  {
    // A modal still queued here means that a window the test expected never opened.
    QCOMPARE(DialogTester::pendingModals(), 0);
    DialogTester::clear();
    // Both connections go before the folder that holds their files. Deleting a null pointer does
    // nothing, so a test that never reached the catalogue can end here too.
    delete Sat::Datos::SatDmDatos;
    delete dm::dmDatos;
    folder_.reset();
  }

  void alCrearse_data()
  {
    QTest::addColumn<bool>("configurado");
    QTest::addColumn<QString>("moneda");
    QTest::addColumn<QString>("claveMoneda");
    QTest::addColumn<QString>("tipoCambio");
    QTest::addColumn<QPoint>("posicion");
    // This row expects the values the dialog falls back on when the three currency keys are
    // absent; the next row's values are both written to config.ini and expected back.
    QTest::newRow("sin ajustes") << false << "Peso Mexicano" << "MXN" << "1.00" << QPoint(100, 100);
    QTest::newRow("con ajustes") << true << "Dólar americano" << "USD" << "18.20" << QPoint(150, 80);
  }
  void alCrearse()
  {
    QFETCH(bool, configurado);
    QFETCH(QString, moneda);
    QFETCH(QString, claveMoneda);
    QFETCH(QString, tipoCambio);
    QFETCH(QPoint, posicion);
    ini::TIniFile c = Config();
    // Removed in both rows, so currency settings already in the demo config.ini cannot hide the
    // fallback values.
    for (const char* k : {"Moneda", "ClaveMoneda", "TipoCambio"})
      c.DeleteKey(QStringLiteral("Config"), QString::fromLatin1(k));
    if (configurado) {
      c.WriteString(QStringLiteral("Config"), QStringLiteral("Moneda"), moneda);
      c.WriteString(QStringLiteral("Config"), QStringLiteral("ClaveMoneda"), claveMoneda);
      c.WriteString(QStringLiteral("Config"), QStringLiteral("TipoCambio"), tipoCambio);
      c.WriteInteger(QStringLiteral("SatFactura"), QStringLiteral("Posx"), posicion.x());
      c.WriteInteger(QStringLiteral("SatFactura"), QStringLiteral("Posy"), posicion.y());
    }
    // Built only after config.ini is ready. The checks that follow never show the window, so they
    // cover what construction alone has filled in.
    TfrmPagoSat d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Factura CFDI"));
    QCOMPARE(d.Cliente(), 0);
    QCOMPARE(d.txtMoneda->text(), moneda);
    QCOMPARE(d.txtClaveMoneda->text(), claveMoneda);
    QCOMPARE(d.txtTipoCambio->text(), tipoCambio);
    QCOMPARE(d.pos(), posicion);
    // These fields change only through the pickers, which keeps each key and its description
    // together; the exchange rate is the one value to be typed.
    for (QLineEdit* e : {d.txtUsoCFDI, d.txtClaveUsoCFDI, d.txtFormaPago, d.txtClaveFormaPago, d.txtMoneda,
                         d.txtClaveMoneda})
      QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
    QVERIFY(!d.txtTipoCambio->isReadOnly());
  }

  void usoCfdiDelCliente_data()
  {
    QTest::addColumn<QString>("rfc");
    QTest::addColumn<QString>("uso");
    QTest::addColumn<QString>("clave");
    QTest::newRow("mostrador") << "XAXX010101000" << "Sin efectos fiscales." << "S01";
    QTest::newRow("gastos en general") << "CACX7605101P8" << "Gastos en general." << "G03";
    QTest::newRow("adquisición") << "FUNK671228PH6" << "Adquisición de mercancías." << "G01";
    // An empty RFC selects a customer without a stored use, and both fields are then expected to
    // be empty.
    QTest::newRow("sin uso guardado") << "" << "" << "";
  }
  void usoCfdiDelCliente()
  {
    QFETCH(QString, rfc);
    QFETCH(QString, uso);
    QFETCH(QString, clave);
    // NULL and an empty string both count as no stored use. MIN returns a single row even when no
    // customer matches, and its NULL then fails the check below instead of testing a customer that
    // does not exist.
    const int cliente = rfc.isEmpty() ? testenv::scalar(dm::dmDatos->sqlBase,
                                                        QStringLiteral("SELECT MIN(clave) FROM clientes WHERE "
                                                                       "claveusocfdi IS NULL OR claveusocfdi = ''"))
                                            .toInt()
                                      : Cliente(rfc);
    QVERIFY(cliente > 0);
    TfrmPagoSat d;
    // Filled beforehand so that the row without a stored use proves SetCliente clears the old
    // description, rather than finding a field that was empty all along.
    d.txtUsoCFDI->setText(QStringLiteral("anterior"));
    d.SetCliente(cliente);
    QCOMPARE(d.Cliente(), cliente);
    QCOMPARE(d.txtUsoCFDI->text(), uso);
    QCOMPARE(d.txtClaveUsoCFDI->text(), clave);
  }

  void formaDePagoPropuesta_data()
  {
    QTest::addColumn<QStringList>("pagos");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("descripcion");
    QTest::addColumn<bool>("credito");
    // Both payments are 300, so the first one's key, 04, is proposed.
    QTest::newRow("iguales: gana el primero") << QStringList{"TARJETA:04:300", "CONTADO:01:300"} << "04"
                                              << "Tarjeta de crédito" << false;
    // Single payments are compared, not totals per key: 01 adds up to 349, yet 28 wins with its
    // one payment of 250 against 249.
    QTest::newRow("el mayor") << QStringList{"CONTADO:01:100", "TARJETA:28:250", "CONTADO:01:249"} << "28"
                              << "Tarjeta de débito" << false;
    // A credit payment takes precedence over amount: 100 on credit beats 500 in cash.
    QTest::newRow("crédito tras un pago mayor") << QStringList{"CONTADO:01:500", "CREDITO:99:100"} << "99"
                                                << "Por definir" << true;
    // The first credit payment counts even at zero, so 99 is proposed and not the later credit's
    // 04.
    QTest::newRow("el primer crédito decide") << QStringList{"CREDITO:99:0", "CONTADO:01:50", "CREDITO:04:10"}
                                              << "99" << "Por definir" << true;
    // Outside credit, a payment needs an amount above zero to be proposed; if none has one, the
    // key and description stay empty.
    QTest::newRow("un pago en cero no se elige") << QStringList{"TARJETA:04:0", "CONTADO:01:20"} << "01"
                                                 << "Efectivo" << false;
    QTest::newRow("todo en cero") << QStringList{"TARJETA:04:0"} << "" << "" << false;
    QTest::newRow("sin pagos") << QStringList{} << "" << "" << false;
  }
  void formaDePagoPropuesta()
  {
    QFETCH(QStringList, pagos);
    QFETCH(QString, clave);
    QFETCH(QString, descripcion);
    QFETCH(bool, credito);
    TfrmPagoSat d;
    Pagos(*d.clsFactura(), pagos);
    // Copied out while the window is open and compared afterwards, because a failing QCOMPARE
    // inside the lambda would leave only the lambda and not the test.
    QString vistaClave, vistaDescripcion;
    Abre(d, [&](TfrmPagoSat& p) {
      vistaClave = p.txtClaveFormaPago->text();
      vistaDescripcion = p.txtFormaPago->text();
      p.reject();
    });
    QCOMPARE(vistaClave, clave);
    QCOMPARE(vistaDescripcion, descripcion);
    QCOMPARE(d.clsFactura()->IsPagoCredito(), credito);
  }

  void tipoDeCambio_data()
  {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aceptado");
    QTest::addColumn<QString>("guardado");
    QTest::newRow("18.50") << "18.50" << true << "18.50";
    // An accepted rate is kept as typed, without added decimals: "17" stays "17".
    QTest::newRow("entero") << "17" << true << "17";
    QTest::newRow("menor que uno") << "0.05" << true << "0.05";
    // Surrounding spaces are dropped before the rate is stored, so " 17.25 " becomes "17.25".
    QTest::newRow("con espacios") << " 17.25 " << true << "17.25";
    // In the refused rows the stored rate is expected to be empty, since nothing reaches the
    // invoice data until the dialog is accepted.
    QTest::newRow("coma al final") << "18," << false << "";
    QTest::newRow("sin entero") << ".5" << false << "";
    QTest::newRow("punto al final") << "1." << false << "";
    QTest::newRow("exponente") << "1e3" << false << "";
    QTest::newRow("vacío") << "" << false << "";
    QTest::newRow("negativo") << "-1" << false << "";
    QTest::newRow("negativo con decimales") << "-18.50" << false << "";
    QTest::newRow("cero") << "0" << false << "";
    QTest::newRow("cero con decimales") << "0.00" << false << "";
  }
  void tipoDeCambio()
  {
    QFETCH(QString, texto);
    QFETCH(bool, aceptado);
    QFETCH(QString, guardado);
    TfrmPagoSat d;
    // A customer with a stored use and a cash payment fill in the other keys, leaving the exchange
    // rate as the only reason "Aceptar" could refuse.
    d.SetCliente(Cliente(QStringLiteral("CACX7605101P8")));
    Pagos(*d.clsFactura(), {QStringLiteral("CONTADO:01:100")});
    bool abierta = false;
    const int r = Abre(d, [&](TfrmPagoSat& p) {
      // The dialog opens with a proposed rate, which would otherwise mix with the typed text.
      p.txtTipoCambio->clear();
      fakes::Teclea(p.txtTipoCambio, texto);
      QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
      abierta = p.isVisible();
      // Only a refused rate leaves the window open; rejecting after an accepted one would
      // interfere with the result being tested.
      if (abierta) p.reject();
    });
    QCOMPARE(r, aceptado ? ui::mrOk : ui::mrCancel);
    QCOMPARE(abierta, !aceptado);
    QCOMPARE(d.clsFactura()->TipoCambio(), guardado);
    // The single record is the dialog itself, so a message box would make it two.
    QCOMPARE(DialogTester::records().size(), 1);   // never a message
  }

  // A customer without a stored use: "Aceptar" waits until one is picked.
  void sinUsoHastaElegirlo()
  {
    const int cliente = testenv::scalar(dm::dmDatos->sqlBase,
                                        QStringLiteral("SELECT MIN(clave) FROM clientes WHERE claveusocfdi IS NULL "
                                                       "OR claveusocfdi = ''"))
                            .toInt();
    TfrmPagoSat d;
    d.SetCliente(cliente);
    Pagos(*d.clsFactura(), {QStringLiteral("TARJETA:04:80")});
    bool abierta = false;
    QString uso;
    bool focoEnAceptar = false;
    const int r = Abre(d, [&](TfrmPagoSat& p) {
      QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
      abierta = p.isVisible();
      // Queued before the button is pressed, because the click runs the whole picker and returns
      // with the field already filled. The text matches the middle of "Gastos en general.", so the
      // search is not limited to the start of a description.
      EligeEnCatalogo(QStringLiteral("en general"), 1);
      QTest::mouseClick(p.btnUsoCFDI, Qt::LeftButton);
      uso = p.txtUsoCFDI->text();
      // Asks the window for its own focus child, which does not depend on the window being active
      // on the desktop.
      focoEnAceptar = p.focusWidget() == p.btnAceptar;
      QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
    });
    QVERIFY(abierta);
    QCOMPARE(uso, QStringLiteral("Gastos en general."));
    QVERIFY(focoEnAceptar);
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(d.clsFactura()->ClaveUsoCFDI(), QStringLiteral("G03"));
    QCOMPARE(d.clsFactura()->ClaveFormaPago(), QStringLiteral("04"));
  }

  // The payment form and the currency changed through their pickers; a cancelled picker
  // leaves its fields alone.
  void cambiarConLosCatalogos()
  {
    TfrmPagoSat d;
    d.SetCliente(Cliente(QStringLiteral("CACX7605101P8")));
    Pagos(*d.clsFactura(), {QStringLiteral("CONTADO:01:100")});
    QStringList formaTrasCancelar;
    const int r = Abre(d, [&](TfrmPagoSat& p) {
      // The picker is cancelled first, while the proposed 01 is still in place, so any change to
      // the fields would show.
      DialogTester::queueModal([](QDialog& picker) { picker.reject(); });
      QTest::mouseClick(p.btnFormaPago, Qt::LeftButton);
      formaTrasCancelar = {p.txtClaveFormaPago->text(), p.txtFormaPago->text()};
      EligeEnCatalogo(QStringLiteral("tarjeta de d"), 1);
      QTest::mouseClick(p.btnFormaPago, Qt::LeftButton);
      // Typed in capitals to find "Dólar americano", so the search has to ignore case.
      EligeEnCatalogo(QStringLiteral("AMERICANO"), 1);
      QTest::mouseClick(p.btnMoneda, Qt::LeftButton);
      p.txtTipoCambio->clear();
      fakes::Teclea(p.txtTipoCambio, QStringLiteral("18.35"));
      QTest::keyClick(p.txtTipoCambio, Qt::Key_Return);   // "Aceptar" is the default button
    });
    // The extra parentheses keep the comma inside the braces from being read as a macro argument
    // separator.
    QCOMPARE(formaTrasCancelar, (QStringList{"01", "Efectivo"}));
    QCOMPARE(r, ui::mrOk);
    const TclsFactura& f = *d.clsFactura();
    QCOMPARE(f.ClaveFormaPago(), QStringLiteral("28"));
    QCOMPARE(f.ClaveMoneda(), QStringLiteral("USD"));
    QCOMPARE(f.Moneda(), QStringLiteral("Dólar americano"));
    QCOMPARE(f.TipoCambio(), QStringLiteral("18.35"));
    QCOMPARE(f.ClaveUsoCFDI(), QStringLiteral("G03"));
    QCOMPARE(d.txtFormaPago->text(), QStringLiteral("Tarjeta de débito"));
  }

  // The payment dialog's side: keys and payments come back on OK only.
  void elLlamadorRecibeLasClaves_data()
  {
    QTest::addColumn<bool>("acepta");
    QTest::newRow("Aceptar") << true;
    QTest::newRow("cierre de la ventana") << false;
  }
  void elLlamadorRecibeLasClaves()
  {
    QFETCH(bool, acepta);
    TclsFactura pagoDialogo;   // the payment dialog's own invoice data
    PagoTypes::TPagosManager pagos;
    // Equal amounts, so the expected key 04 comes from being first in the list.
    for (const char* p : {"04", "01"}) {
      PagoTypes::TPagoItem* i = pagos.Add();
      i->SetModo(QString::fromLatin1(p) == QLatin1String("04") ? PagoTypes::kModoTarjeta : PagoTypes::kModoContado);
      i->SetClaveSat(QString::fromLatin1(p));
      i->SetImporte(Currency(300));
    }
    {
      // The inner scope destroys the dialog before the checks below, so the caller's data must
      // stand on its own and the position must have been saved by then.
      TfrmPagoSat dlg;
      dlg.SetCliente(Cliente(QStringLiteral("FUNK671228PH6")));
      dlg.clsFactura()->PagosManager()->Assign(pagos);
      dlg.clsFactura()->SetImporteTotal(Currency(600));
      // Differs from both positions used in alCrearse, so the values read back at the end come
      // from this move.
      dlg.move(210, 120);
      const int r = Abre(dlg, [acepta](TfrmPagoSat& p) {
        if (acepta)
          QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
        else
          p.close();
      });
      // Copying only on OK is the caller's part of the agreement; after a cancel its invoice data
      // keeps its initial empty state.
      if (r == ui::mrOk) pagoDialogo.Assign(dlg.clsFactura());
      QCOMPARE(r, acepta ? ui::mrOk : ui::mrCancel);
    }
    if (acepta) {
      QCOMPARE(pagoDialogo.ClaveUsoCFDI(), QStringLiteral("G01"));
      QCOMPARE(pagoDialogo.ClaveFormaPago(), QStringLiteral("04"));
      QCOMPARE(pagoDialogo.ClaveMoneda(), QStringLiteral("MXN"));
      QCOMPARE(pagoDialogo.Moneda(), QStringLiteral("Peso Mexicano"));
      QCOMPARE(pagoDialogo.TipoCambio(), QStringLiteral("1.00"));
      QCOMPARE(pagoDialogo.ImporteTotal(), Currency(600));
      QCOMPARE(pagoDialogo.PagosManager()->Count(), 2);
      QVERIFY(!pagoDialogo.IsPagoCredito());
    } else {
      QVERIFY(pagoDialogo.ClaveUsoCFDI().isEmpty());
      QVERIFY(pagoDialogo.ClaveFormaPago().isEmpty());
      QCOMPARE(pagoDialogo.PagosManager()->Count(), 0);
    }
    // Either way the dialog remembers where it was.
    QCOMPARE(Config().ReadInteger(QStringLiteral("SatFactura"), QStringLiteral("Posx"), 0), 210);
    // The fallback of 0 differs from the expected 120, so a key that was never written fails the
    // check.
    QCOMPARE(Config().ReadInteger(QStringLiteral("SatFactura"), QStringLiteral("Posy"), 0), 120);
  }
};

TOLVAR_TEST_MAIN(TestSatFactura)
#include "tst_SatFactura.moc"
