// The purchase screen's save (F10), cancellation of a stored purchase (F9) and header commands
// (F2, the document type, "Cancelar compra actual"), typed as the administrator does it:
// what is stored, what stays on screen when a command is refused or fails, the messages, and
// a stored purchase opened, modified and saved again, also after the screen was closed.
#include "support/Autorizacion.h"
#include "support/ComprasGuardadas.h"
#include "support/VentasGuardadas.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/DineroQTest.h"
#include "support/Ventanas.h"

#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/CompraDoc.h"
#include "purchasing_stock/purchases/Compras.h"
#include "purchasing_stock/purchases/ComprasTypes.h"
#include "core/controls/rkAeroTabs.h"
#include "sales/screen/dialogs/Cambio.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using money::Currency;
using ui::DialogTester;

namespace {

db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

QString valor(const QString& sql, const QVariant& p = QVariant())
{
  db::TSql s(conn(), sql);
  if (p.isValid())
    s.p(QStringLiteral("p"), p);
  const QVariant v = s.Escalar();
  return v.isValid() ? v.toString().trimmed() : QString();
}

int filasAbiertas(const Compras::TfrmCompras& frm)
{
  return valor(QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet WHERE ticket = :p AND caja = 1 AND usuario = 1"),
               frm.CurrentCompra->Ticket)
      .toInt();
}

const QString kAbonos = QStringLiteral("Esta compra está relacionada con cuentas por pagar,\rse tienen que cancelar los "
                                       "abonos en cuentas por pagar,\rantes de poder cancelarla.");

// Everything a save or a cancellation may change, for "nothing changed".
QString retratoBase()
{
  return valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM compras) || '/' || "
                              "(SELECT COALESCE(LIST(clave || estatus), '') FROM compras) || '/' || "
                              "(SELECT COUNT(*) FROM comprasdet) || '/' || (SELECT COUNT(*) FROM compraspago) || '/' || "
                              "(SELECT COALESCE(SUM(existencia), 0) FROM almacen_existencia) || '/' || "
                              "(SELECT COUNT(*) FROM historialexistencia) || '/' || "
                              "(SELECT COALESCE(LIST(estatus), '') FROM xpagar) FROM rdb$database"));
}

} // namespace

class TestComprasGuardar : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<Compras::TfrmCompras> frm_;
  int proveedor_ = 0;
  int pieza_ = 0;    // PC-PIEZA, a normal article; its box PC-CAJA holds 12
  int kit_ = 0;      // PC-KIT, type 1
  int gasto_ = 0;    // PC-LUZ, an expense item

  Compras::TfrmCompras& frm() { return *frm_; }

  void abre() { frm_ = testenv::AbreCompras(); }
  void cierra()
  {
    frm_.reset();
  }
  // The stored purchase F-100 of the supplier: 2 boxes of PC-PIEZA, paid in cash.
  int compraGuardada()
  {
    testenv::CapturaCompra(frm(), QStringLiteral("2*PC-CAJA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    const int compra = testenv::GuardaEnEfectivo(frm());
    DialogTester::clear();
    return compra;
  }
  int almacen() const { return frm_->CurrentCompra->Count() > 0 ? frm_->CurrentCompra->GetItem(0)->cveAlmacenToSave : 0; }
  Currency existencia() { return testenv::Existencia(QStringLiteral("PC-PIEZA")); }
  void eligeTipo(const QString& tipo)
  {
    DialogTester::queueModal([tipo](QDialog& d) {
      auto* lista = d.findChild<QTreeWidget*>(QStringLiteral("lstTipos"));
      const auto filas = lista->findItems(tipo, Qt::MatchExactly);
      if (!filas.isEmpty())
        lista->setCurrentItem(filas.first());
      testenv::clic(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")));
    });
    frm().Botones[1]->click();
  }

private slots:
  void init()
  {
    testenv::AbreDemo(folder_);
    proveedor_ = testenv::ProveedorCompra(QStringLiteral("PROVEEDOR PRUEBA"));
    pieza_ = testenv::ArticuloCompra(QStringLiteral("PC-PIEZA"), QStringLiteral("PIEZA PRUEBA"), 3, QStringLiteral("10"));
    testenv::CajaCompra(pieza_, QStringLiteral("PC-CAJA"), QStringLiteral("12"));
    kit_ = testenv::ArticuloCompra(QStringLiteral("PC-KIT"), QStringLiteral("KIT PRUEBA"), 1, QStringLiteral("10"));
    gasto_ = testenv::ArticuloCompra(QStringLiteral("PC-LUZ"), QStringLiteral("RECIBO DE LUZ"), 4, QStringLiteral("30"));
  }
  void cleanup()
  {
    frm_.reset();
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // F2, F10 in cash: the header, its payment and lines stored, 2 boxes of 12 add 24 pieces
  // in the receiving warehouse and the kit nothing; the open rows are gone and the tab empty.
  void guardaEnEfectivo()
  {
    abre();
    const Currency antes = existencia();
    testenv::CapturaCompra(frm(), QStringLiteral("2*PC-CAJA"));
    testenv::CapturaCompra(frm(), QStringLiteral("PC-KIT"));
    const int almacenLinea = almacen();
    QVERIFY(almacenLinea > 0);
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    QCOMPARE(frm().txtDocumento->text(), QStringLiteral("F-100"));
    QCOMPARE(frm().txtProveedor->text(), QStringLiteral("PROVEEDOR PRUEBA"));
    const Currency total = frm().rTotal;
    QCOMPARE(total, Currency(250));
    QCOMPARE(filasAbiertas(frm()), 2);

    const int compra = testenv::GuardaEnEfectivo(frm());
    QVERIFY(compra > 0);
    QCOMPARE(valor(QStringLiteral("SELECT documento || '/' || proveedor || '/' || estatus || '/' || tipo || '/' || "
                                  "CAST(total AS NUMERIC(18,2)) FROM compras WHERE clave = :p"), compra),
             QStringLiteral("F-100/%1/A/M/250.00").arg(proveedor_));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) || '/' || CAST(SUM(importe) AS NUMERIC(18,2)) FROM compraspago "
                                  "WHERE compra = :p"), compra),
             QStringLiteral("1/250.00"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM comprasdet WHERE compra = :p"), compra), QStringLiteral("2"));
    QCOMPARE(valor(QStringLiteral("SELECT ultcompra FROM proveedores WHERE clave = :p"), proveedor_),
             QString::number(compra));
    QCOMPARE(testenv::ExistenciaEn(pieza_, almacenLinea), antes + Currency(24));
    QCOMPARE(testenv::Existencia(QStringLiteral("PC-KIT")), Currency());
    QCOMPARE(filasAbiertas(frm()), 0);
    QCOMPARE(frm().CurrentCompra->Count(), 0);
    QCOMPARE(frm().CurrentCompra->CveProveedor, 0);
    QVERIFY(frm().txtDocumento->text().isEmpty());
    QVERIFY(frm().txtProveedor->text().isEmpty());
    QCOMPARE(frm().txtTotal->text(), QStringLiteral("$0.00"));
    QVERIFY(frm().SystemStates.IsEmpty());
    QVERIFY(testenv::mensajes().isEmpty());
  }

  // The payment dialog closed without accepting stores nothing; the purchase stays.
  void pagoSinAceptarNoGuarda()
  {
    abre();
    testenv::CapturaCompra(frm(), QStringLiteral("2*PC-CAJA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    const QString antes = retratoBase();
    DialogTester::queueModalResult(QDialog::Rejected);
    testenv::PulsaCompra(frm(), Qt::Key_F10);
    QCOMPARE(retratoBase(), antes);
    QCOMPARE(frm().CurrentCompra->Count(), 1);
    QCOMPARE(filasAbiertas(frm()), 1);
    QCOMPARE(frm().txtDocumento->text(), QStringLiteral("F-100"));
    QVERIFY(frm().SystemStates.IsEmpty());
  }

  // An adjustment asks instead of taking a payment, stores none, and its change is 0.
  void ajuste()
  {
    db::TSql(conn(), QStringLiteral("UPDATE config SET comprobantecompras = 'A'")).Ejecuta();
    abre();
    QCOMPARE(frm().txtComprobante->text(), QStringLiteral("AJUSTE"));
    testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("AJ-1"));
    DialogTester::queueAnswer(ui::IDOK);
    DialogTester::queueModalResult(ui::mrCancel);   // no ticket
    Currency cambio(-1);
    DialogTester::queueModal([&cambio](QDialog& d) {
      auto& c = dynamic_cast<Cambio::TfrmCambio&>(d);
      cambio = c.rCambio;
      c.accept();
    });
    testenv::PulsaCompra(frm(), Qt::Key_F10);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Ajuste: Se guardará el ajuste")});
    QCOMPARE(cambio, Currency());
    const int compra = testenv::UltimaCompra();
    QCOMPARE(valor(QStringLiteral("SELECT documento || '/' || tipo FROM compras WHERE clave = :p"), compra),
             QStringLiteral("AJ-1/A"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM compraspago WHERE compra = :p"), compra), QStringLiteral("0"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM xpagar WHERE compra = :p"), compra), QStringLiteral("0"));
  }

  // F10 refuses a purchase without lines, supplier or document, with the reason, and stores
  // nothing.
  void verificaDatos_data()
  {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("proveedor");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("sin artículos") << "" << true << "Error!!!: La compra no tiene artículos.";
    QTest::newRow("sin proveedor") << "PC-PIEZA" << false << "Error!!!: Selecciona un proveedor.";
    QTest::newRow("sin documento") << "PC-PIEZA" << true << "Error!!!: El documento debe llevar un identificador válido";
  }
  void verificaDatos()
  {
    QFETCH(QString, codigo);
    QFETCH(bool, proveedor);
    QFETCH(QString, mensaje);
    abre();
    if (!codigo.isEmpty())
      testenv::CapturaCompra(frm(), codigo);
    // A header restored from the open rows may name the supplier without a document.
    if (proveedor)
      frm().CurrentCompra->CveProveedor = proveedor_;
    const QString antes = retratoBase();
    testenv::PulsaCompra(frm(), Qt::Key_F10);
    QCOMPARE(testenv::mensajes(), QStringList{mensaje});
    QCOMPARE(retratoBase(), antes);
    QVERIFY(frm().SystemStates.IsEmpty());
  }

  // A save that fails midway stores nothing and leaves the purchase on screen, with its
  // open rows, and the error shown.
  void falloAlGuardarDejaLaCompra()
  {
    abre();
    testenv::CapturaCompra(frm(), QStringLiteral("2*PC-CAJA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    conn().ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'disco lleno'"));
    conn().ExecuteDirect(QStringLiteral("CREATE TRIGGER T_PRUEBA FOR COMPRASDET BEFORE INSERT AS "
                                        "BEGIN EXCEPTION E_PRUEBA; END"));
    const QString antes = retratoBase();
    DialogTester::clear();
    testenv::RespondePago(frm());
    testenv::PulsaCompra(frm(), Qt::Key_F10);
    // The print question and the change dialog never came.
    QCOMPARE(DialogTester::pendingModals(), 2);
    DialogTester::clear();
    QCOMPARE(retratoBase(), antes);
    QCOMPARE(frm().CurrentCompra->Count(), 1);
    QCOMPARE(frm().CurrentCompra->Clave, 0);
    QCOMPARE(filasAbiertas(frm()), 1);
    QCOMPARE(frm().txtDocumento->text(), QStringLiteral("F-100"));
    QVERIFY(frm().SystemStates.IsEmpty());
  }

  // The same open purchase at another workstation of this register and user: a line changed
  // there meanwhile stops the save, nothing is stored and the purchase shows as its rows hold
  // it now; saved (or discarded) there, it is not saved again and the tab is left empty.
  void otraEstacion_data()
  {
    QTest::addColumn<bool>("guardada");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("cambió una cantidad") << false
                                         << "Error: Otra estación quitó, cambió o agregó artículos de esta compra "
                                            "mientras se capturaba aquí: no se guardó nada. Se muestra la compra como "
                                            "está ahora; revísela y guárdela de nuevo.";
    QTest::newRow("la guardó") << true
                               << "Error: Esta compra ya fue guardada o descartada en otra estación: no se guardó de "
                                  "nuevo.";
  }
  void otraEstacion()
  {
    QFETCH(bool, guardada);
    QFETCH(QString, mensaje);
    abre();
    testenv::CapturaCompra(frm(), QStringLiteral("2*PC-CAJA"));
    testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-200"));
    db::TSql(conn(), guardada ? QStringLiteral("DELETE FROM ComprasBackupDet WHERE ticket = :t AND caja = 1 AND usuario = 1")
                              : QStringLiteral("UPDATE ComprasBackupDet SET cantidad = 5 WHERE ticket = :t AND caja = 1 "
                                               "AND usuario = 1 AND orden = 0"))
        .p(QStringLiteral("t"), frm().CurrentCompra->Ticket)
        .Ejecuta();
    const QString antes = retratoBase();
    DialogTester::clear();
    testenv::RespondePago(frm());
    testenv::PulsaCompra(frm(), Qt::Key_F10);
    // The print question and the change dialog never came.
    QCOMPARE(DialogTester::pendingModals(), 2);
    QCOMPARE(testenv::mensajes(), QStringList{mensaje});
    DialogTester::clear();
    QCOMPARE(retratoBase(), antes);
    QCOMPARE(frm().CurrentCompra->Clave, 0);
    QVERIFY(frm().SystemStates.IsEmpty());
    if (guardada) {
      QCOMPARE(frm().CurrentCompra->Count(), 0);
      QCOMPARE(frm().txtDocumento->text(), QString());
      QCOMPARE(frm().Modelo->rowCount(), 0);
    } else {
      QCOMPARE(frm().CurrentCompra->Count(), 2);
      QCOMPARE(frm().CurrentCompra->GetItem(0)->Cantidad, Currency(5));
      QCOMPARE(frm().txtDocumento->text(), QStringLiteral("F-200"));
      QCOMPARE(frm().Modelo->rowCount(), 2);
      // Saved again as it shows now.
      testenv::GuardaEnEfectivo(frm());
      QCOMPARE(existencia(), Currency(61));
    }
  }

  // The article's IVA changed at another workstation after the line was captured: the total the
  // purchase was paid with was figured with the old rate. The save stops with the change told,
  // nothing is stored, and the purchase shows again with the catalogue's taxes and total; saved
  // again, the stored rates and amounts are the catalogue's.
  void impuestosCambiadosEnOtraEstacion_data()
  {
    QTest::addColumn<bool>("conIva");   // the article had IVA 16 % when the line was captured
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("total");  // shown after the refusal
    QTest::addColumn<QString>("guardada");  // compras.iva|total, comprasdet.iva when saved again
    QTest::newRow("le pusieron IVA") << false
                                     << "Error: Los impuestos de PIEZA PRUEBA cambiaron en el catálogo mientras se "
                                        "capturaba esta compra (IVA 0.00 %, IEPS 0.00 %; ahora IVA 16.00 %, IEPS 0.00 "
                                        "%): no se guardó nada. Se muestra la compra con los impuestos de ahora; "
                                        "revise el total y guárdela de nuevo."
                                     << "$23.00" << "3.20|23.00|16.00";
    QTest::newRow("le quitaron el IVA") << true
                                        << "Error: Los impuestos de PIEZA PRUEBA cambiaron en el catálogo mientras se "
                                           "capturaba esta compra (IVA 16.00 %, IEPS 0.00 %; ahora IVA 0.00 %, IEPS "
                                           "0.00 %): no se guardó nada. Se muestra la compra con los impuestos de "
                                           "ahora; revise el total y guárdela de nuevo."
                                        << "$20.00" << "0.00|20.00|0.00";
  }
  void impuestosCambiadosEnOtraEstacion()
  {
    QFETCH(bool, conIva);
    QFETCH(QString, mensaje);
    QFETCH(QString, total);
    QFETCH(QString, guardada);
    int iva = valor(QStringLiteral("SELECT MIN(clave) FROM impuestos WHERE clavesat = '002' AND impuesto = 16")).toInt();
    if (iva == 0) {
      iva = valor(QStringLiteral("SELECT COALESCE(MAX(clave), 0) + 1 FROM impuestos")).toInt();
      db::TSql(conn(), QStringLiteral("INSERT INTO impuestos (clave, nombre, impuesto, tipofactor, clavesat) "
                                      "VALUES (:c, 'IVA 16', 16, 'Tasa', '002')"))
          .p(QStringLiteral("c"), iva)
          .Ejecuta();
    }
    const auto impuestoDe = [&](db::TZConnection& c) {
      db::TSql(c, conIva ? QStringLiteral("INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:a, :i)")
                         : QStringLiteral("DELETE FROM articulosimpuestos WHERE articulo = :a AND impuesto = :i"))
          .p(QStringLiteral("a"), pieza_)
          .p(QStringLiteral("i"), iva)
          .Ejecuta();
    };
    if (conIva)
      impuestoDe(conn());
    abre();
    testenv::CapturaCompra(frm(), QStringLiteral("2*PC-PIEZA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-300"));
    QCOMPARE(frm().txtTotal->text(), conIva ? QStringLiteral("$23.00") : QStringLiteral("$20.00"));
    {
      // The article window of another workstation, on its own connection.
      db::TZConnection otra;
      otra.Database = conn().Database;
      otra.HostName = conn().HostName;
      otra.Port = conn().Port;
      otra.User = conn().User;
      otra.Password = conn().Password;
      otra.Connect();
      conIva = !conIva;
      impuestoDe(otra);
      otra.Disconnect();
    }
    const QString antes = retratoBase();
    DialogTester::clear();
    testenv::RespondePago(frm());
    testenv::PulsaCompra(frm(), Qt::Key_F10);
    // The print question and the change dialog never came.
    QCOMPARE(DialogTester::pendingModals(), 2);
    QCOMPARE(testenv::mensajes(), QStringList{mensaje});
    DialogTester::clear();
    QCOMPARE(retratoBase(), antes);
    QCOMPARE(frm().CurrentCompra->Count(), 1);
    QCOMPARE(frm().CurrentCompra->Clave, 0);
    QCOMPARE(frm().txtTotal->text(), total);
    QCOMPARE(frm().txtDocumento->text(), QStringLiteral("F-300"));
    QVERIFY(frm().SystemStates.IsEmpty());

    const int compra = testenv::GuardaEnEfectivo(frm());
    QVERIFY(compra > 0);
    QCOMPARE(valor(QStringLiteral("SELECT CAST(c.iva AS NUMERIC(18,2)) || '|' || CAST(c.total AS NUMERIC(18,2)) || '|' "
                                  "|| CAST(d.iva AS NUMERIC(18,2)) FROM compras c JOIN comprasdet d ON d.compra = c.clave "
                                  "WHERE c.clave = :p"),
                   compra),
             guardada);
  }

  // The article was deleted from the catalogue (made inactive) at another workstation after
  // the line was captured: the save says so and stores nothing (no stock, cost or purchase on
  // a deleted article); the purchase stays on screen and, the article active again, is saved.
  void articuloDadoDeBajaEnOtraEstacion()
  {
    abre();
    testenv::CapturaCompra(frm(), QStringLiteral("PC-KIT"));
    testenv::CapturaCompra(frm(), QStringLiteral("2*PC-PIEZA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-400"));
    const Currency antesExistencia = existencia();
    const auto estatus = [this](const QString& e) {
      // The article window of another workstation, on its own connection.
      db::TZConnection otra;
      otra.Database = conn().Database;
      otra.HostName = conn().HostName;
      otra.Port = conn().Port;
      otra.User = conn().User;
      otra.Password = conn().Password;
      otra.Connect();
      db::TSql(otra, QStringLiteral("UPDATE articulos SET estatus = :e WHERE clave = :a"))
          .p(QStringLiteral("e"), e)
          .p(QStringLiteral("a"), pieza_)
          .Ejecuta();
      otra.Disconnect();
    };
    estatus(QStringLiteral("I"));
    const QString antes = retratoBase();
    const QString costos = valor(QStringLiteral("SELECT ult_costo || '/' || COALESCE(ultcompra, 0) FROM articulos "
                                                "WHERE clave = :p"),
                                 pieza_);
    DialogTester::clear();
    testenv::RespondePago(frm());
    testenv::PulsaCompra(frm(), Qt::Key_F10);
    // The print question and the change dialog never came.
    QCOMPARE(DialogTester::pendingModals(), 2);
    QCOMPARE(testenv::mensajes(),
             QStringList{QStringLiteral("Error: El artículo PIEZA PRUEBA (renglón 2) fue dado de baja en el catálogo "
                                        "mientras se capturaba esta compra: no se guardó nada. Quítelo de la compra o "
                                        "actívelo de nuevo en el catálogo, y guarde otra vez.")});
    DialogTester::clear();
    QCOMPARE(retratoBase(), antes);
    QCOMPARE(valor(QStringLiteral("SELECT ult_costo || '/' || COALESCE(ultcompra, 0) FROM articulos WHERE clave = :p"),
                   pieza_),
             costos);
    QCOMPARE(frm().CurrentCompra->Count(), 2);
    QCOMPARE(frm().CurrentCompra->Clave, 0);
    QCOMPARE(filasAbiertas(frm()), 2);
    QVERIFY(frm().SystemStates.IsEmpty());

    estatus(QStringLiteral("A"));
    QVERIFY(testenv::GuardaEnEfectivo(frm()) > 0);
    QCOMPARE(existencia(), antesExistencia + Currency(2));
  }

  // F9: the boxes leave the warehouse that received them; a second cancellation finds no
  // such document; the purchase on screen is not touched.
  void cancelaAnterior()
  {
    abre();
    const Currency antes = existencia();
    const int compra = compraGuardada();
    QCOMPARE(existencia(), antes + Currency(24));
    testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));

    testenv::CancelaAnterior(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    QCOMPARE(testenv::mensajes(), (QStringList{QStringLiteral("Cancelar: Se cancelará el documento F-100"),
                                      QStringLiteral("Cancelar: El documento F-100 ha sido cancelado")}));
    QCOMPARE(existencia(), antes);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM compras WHERE clave = :p"), compra), QStringLiteral("C"));
    QCOMPARE(frm().CurrentCompra->Count(), 1);

    DialogTester::clear();
    testenv::CancelaAnterior(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    QCOMPARE(testenv::mensajes(), (QStringList{QStringLiteral("Cancelar: Se cancelará el documento F-100"),
                                      QStringLiteral("Error: El documento F-100 no existe")}));
    QCOMPARE(existencia(), antes);
    QCOMPARE(frm().CurrentCompra->Count(), 1);
  }

  // Refusals of F9 change nothing, stored or on screen: no A06, payments on the payables,
  // the question answered Cancel.
  void cancelaAnteriorRechazada_data()
  {
    QTest::addColumn<QString>("caso");
    QTest::newRow("sin A06") << "A06";
    QTest::newRow("con abonos") << "abonos";
    QTest::newRow("pregunta cancelada") << "pregunta";
  }
  void cancelaAnteriorRechazada()
  {
    QFETCH(QString, caso);
    abre();
    const int compra = compraGuardada();
    testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
    QStringList esperados;
    if (caso == QLatin1String("A06")) {
      db::TSql(conn(), QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'A06'")).Ejecuta();
      DialogTester::queueModalResult(QDialog::Rejected);   // no supervisor authorizes
      esperados << QStringLiteral("Error: No cuenta con permiso para modificar una compra.");
    } else if (caso == QLatin1String("abonos")) {
      db::TSql x(conn(), QStringLiteral("INSERT INTO xpagar (compra, proveedor, importe, numpago, estatus) "
                                        "VALUES (:c, :p, 50, '1/1', 'A') RETURNING clave"));
      x.p(QStringLiteral("c"), compra).p(QStringLiteral("p"), proveedor_).Ejecuta();
      db::TSql(conn(), QStringLiteral("INSERT INTO xpagarpagos (xpagar, numero, importe, tipopago, caja, fecha) "
                                      "VALUES (:x, 1, 10, 1, 1, CURRENT_DATE)"))
          .p(QStringLiteral("x"), x.q.FieldByName(QStringLiteral("clave")).AsInteger())
          .Ejecuta();
      DialogTester::queueModalResult([](QDialog& d) {
        auto& doc = dynamic_cast<CompraDoc::TfrmCompraDoc&>(d);
        doc.cmbDescProv->setCurrentIndex(doc.cmbDescProv->findText(QStringLiteral("PROVEEDOR PRUEBA")));
        doc.txtDocumento->setText(QStringLiteral("F-100"));
        testenv::clic(doc.btnAceptar);
        return CompraDoc::mrCancelar;
      });
      esperados << QStringLiteral("Error: ") + kAbonos;
    } else {
      testenv::RespondeDocumento(QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
      DialogTester::queueAnswer(ui::IDCANCEL);
      esperados << QStringLiteral("Cancelar: Se cancelará el documento F-100");
    }
    const QString antes = retratoBase();
    testenv::PulsaCompra(frm(), Qt::Key_F9);
    QCOMPARE(testenv::mensajes(), esperados);
    QCOMPARE(retratoBase(), antes);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM compras WHERE clave = :p"), compra), QStringLiteral("A"));
    QCOMPARE(frm().CurrentCompra->Count(), 1);
  }

  // F9 on F-100 while another register cancels it, or modifies it (its stored purchase
  // cancelled and the edited one stored under the same supplier and document), after the
  // header dialog found it: nothing is cancelled here, and the message says what happened to
  // the document, which still exists when it was modified.
  void cancelaAnteriorCambiadaEnOtraCaja_data()
  {
    QTest::addColumn<bool>("modificada");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("cancelada") << false << QStringLiteral("Error: El documento F-100 no existe");
    QTest::newRow("modificada") << true
                                << QStringLiteral("Error: El documento F-100 se modificó en otra caja mientras se "
                                                  "cancelaba aquí: no se canceló. Revíselo y, si aún debe cancelarse, "
                                                  "cancélelo de nuevo.");
  }
  void cancelaAnteriorCambiadaEnOtraCaja()
  {
    QFETCH(bool, modificada);
    QFETCH(QString, mensaje);
    abre();
    const int compra = compraGuardada();
    const Currency antes = existencia();
    auto nueva = std::make_shared<int>(0);
    DialogTester::queueModal([compra, modificada, nueva](QDialog& d) {
      auto& doc = dynamic_cast<CompraDoc::TfrmCompraDoc&>(d);
      doc.cmbDescProv->setCurrentIndex(doc.cmbDescProv->findText(QStringLiteral("PROVEEDOR PRUEBA")));
      doc.txtDocumento->setText(QStringLiteral("F-100"));
      testenv::clic(doc.btnAceptar);
      // The other register, once the dialog found the purchase.
      db::TSql(conn(), QStringLiteral("UPDATE compras SET estatus = 'C' WHERE clave = :c"))
          .p(QStringLiteral("c"), compra)
          .Ejecuta();
      if (modificada) {
        db::TSql ins(conn(), QStringLiteral("INSERT INTO compras (proveedor, documento, fecha, usuario, estatus, total, "
                                            "caja, tipo, fecha_cap) SELECT proveedor, documento, fecha, usuario, 'A', "
                                            "total, caja, tipo, fecha_cap FROM compras WHERE clave = :c"));
        ins.p(QStringLiteral("c"), compra).Ejecuta();
        *nueva = valor(QStringLiteral("SELECT MAX(clave) FROM compras")).toInt();
      }
    });
    DialogTester::queueAnswer(ui::IDOK);   // "Se cancelará el documento F-100"
    testenv::PulsaCompra(frm(), Qt::Key_F9);
    QCOMPARE(testenv::mensajes(), (QStringList{QStringLiteral("Cancelar: Se cancelará el documento F-100"), mensaje}));
    QCOMPARE(existencia(), antes);
    if (modificada) {
      QVERIFY(*nueva > compra);
      QCOMPARE(valor(QStringLiteral("SELECT estatus FROM compras WHERE clave = :p"), *nueva), QStringLiteral("A"));
    }
  }

  // The leave a purchase command was given, taken away at another workstation before the
  // command stores: A06 while the cancellation's header dialog is open, A03 while a stored
  // purchase is open for modification, A04 while a purchase with a moved date is open. Nothing
  // is stored, the purchase on screen stays and the screen says why; another privilege taken
  // away does not stand in the way.
  void autorizacionRetiradaAntesDeGuardar_data()
  {
    QTest::addColumn<QString>("orden");
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<bool>("guarda");
    const QString desactiva = QStringLiteral("UPDATE usuarios SET estatus = 'I' WHERE clave = 1");
    for (const char* orden : {"A06", "A03", "A04"}) {
      const QString o = QString::fromLatin1(orden);
      QTest::addRow("%s retirado", orden) << o
                                          << QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = '%1'").arg(o)
                                          << false;
      QTest::addRow("%s, usuario desactivado", orden) << o << desactiva << false;
      QTest::addRow("%s, A07 retirado", orden) << o << QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'A07'")
                                               << true;
    }
  }
  void autorizacionRetiradaAntesDeGuardar()
  {
    QFETCH(QString, orden);
    QFETCH(QString, cambio);
    QFETCH(bool, guarda);
    abre();
    const int compra = compraGuardada();
    const QString otraEstacion = cambio;
    QString esperado;
    QString antes;
    QStringList mensajes;
    if (orden == QLatin1String("A06")) {
      testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
      antes = retratoBase();
      DialogTester::clear();
      DialogTester::queueModal([otraEstacion](QDialog& d) {
        db::TSql(conn(), otraEstacion).Ejecuta();
        auto& doc = dynamic_cast<CompraDoc::TfrmCompraDoc&>(d);
        doc.cmbDescProv->setCurrentIndex(doc.cmbDescProv->findText(QStringLiteral("PROVEEDOR PRUEBA")));
        doc.txtDocumento->setFocus();
        doc.txtDocumento->selectAll();
        QTest::keyClick(doc.txtDocumento, Qt::Key_Delete);
        fakes::Teclea(doc.txtDocumento, QStringLiteral("F-100"));
        testenv::clic(doc.btnAceptar);
      });
      DialogTester::queueAnswer(ui::IDOK);   // "Se cancelará el documento F-100"
      testenv::PulsaCompra(frm(), Qt::Key_F9);
      esperado = QStringLiteral(" La compra no se canceló.");
      mensajes = testenv::mensajes();
      QCOMPARE(frm().CurrentCompra->Count(), 1);
    } else {
      if (orden == QLatin1String("A03")) {
        DialogTester::queueAnswer(ui::IDOK);
        testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
        QVERIFY(frm().CurrentCompra->IsModify);
      } else {
        testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
        DialogTester::queueModal([](QDialog& d) {
          auto& doc = dynamic_cast<CompraDoc::TfrmCompraDoc&>(d);
          doc.cmbDescProv->setCurrentIndex(doc.cmbDescProv->findText(QStringLiteral("PROVEEDOR PRUEBA")));
          doc.txtDocumento->setText(QStringLiteral("F-300"));
          doc.dtInicio->setDate(QDate::currentDate().addDays(-2));
          testenv::clic(doc.btnAceptar);
        });
        testenv::PulsaCompra(frm(), Qt::Key_F2);
        QCOMPARE(frm().CurrentCompra->Fecha.date(), QDate::currentDate().addDays(-2));
      }
      db::TSql(conn(), otraEstacion).Ejecuta();
      antes = retratoBase();
      DialogTester::clear();
      const int nueva = testenv::GuardaEnEfectivo(frm());
      QCOMPARE(nueva > 0, guarda);
      esperado = QStringLiteral(" La compra no se guardó.");
      if (!guarda) {
        // Refused after the payment was taken: the print question and the change are never shown.
        QCOMPARE(DialogTester::pendingModals(), 2);
        mensajes = testenv::mensajes();
        DialogTester::clear();
      }
    }
    QVERIFY(!conn().InTransaction());
    if (guarda) {
      QVERIFY(retratoBase() != antes);
      if (orden != QLatin1String("A04"))
        QCOMPARE(valor(QStringLiteral("SELECT estatus FROM compras WHERE clave = :p"), compra), QStringLiteral("C"));
      return;
    }
    QVERIFY(!mensajes.isEmpty());
    QCOMPARE(mensajes.last(), (orden == QLatin1String("A06") ? QStringLiteral("Error: ") : QStringLiteral("Error!!!: ")) +
                                             testenv::AutorizacionRetirada(orden, esperado));
    QCOMPARE(retratoBase(), antes);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM compras WHERE clave = :p"), compra), QStringLiteral("A"));
    if (orden != QLatin1String("A06")) {
      QVERIFY(frm().CurrentCompra->Count() > 0);
      QCOMPARE(frm().CurrentCompra->IsModify, orden == QLatin1String("A03"));
    }
  }

  // F2 on a document the supplier already has, with A03, opens it: its lines and date show;
  // saved, the old purchase is 'C', the new one 'A', and the stock follows the new quantity.
  void modificacion()
  {
    abre();
    const Currency antes = existencia();
    const int compra = compraGuardada();
    db::TSql(conn(), QStringLiteral("UPDATE compras SET fecha = DATEADD(-3 DAY TO CURRENT_DATE) WHERE clave = :c"))
        .p(QStringLiteral("c"), compra)
        .Ejecuta();
    const QString fechaHora = valor(QStringLiteral("SELECT fechahora FROM compras WHERE clave = :p"), compra);

    DialogTester::queueAnswer(ui::IDOK);
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Modificar Documento: Se encontró un documento con el nombre "
                                                    "asignado, desea abrirlo para modificar?")});
    QVERIFY(frm().CurrentCompra->IsModify);
    QCOMPARE(frm().CurrentCompra->Clave, compra);
    QCOMPARE(frm().CurrentCompra->Count(), 1);
    QCOMPARE(frm().CurrentCompra->GetItem(0)->Cantidad, Currency(2));
    QCOMPARE(frm().txtFechaDoc->text(), QDate::currentDate().addDays(-3).toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(filasAbiertas(frm()), 1);

    // A modification survives a header dialog closed without accepting.
    DialogTester::queueModalResult(QDialog::Rejected);
    testenv::PulsaCompra(frm(), Qt::Key_F2);
    QVERIFY(frm().CurrentCompra->IsModify);
    QCOMPARE(frm().CurrentCompra->Clave, compra);

    // 3 boxes instead of 2.
    frm().CurrentCompra->FocusedItem = frm().CurrentCompra->GetItem(0);
    frm().SeleccionaRenglon();
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("3"));
      dlg.btnAceptar->click();
    });
    testenv::PulsaCompra(frm(), Qt::Key_F7);
    const int nueva = testenv::GuardaEnEfectivo(frm());
    QVERIFY(nueva > compra);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM compras WHERE clave = :p"), compra), QStringLiteral("C"));
    QCOMPARE(valor(QStringLiteral("SELECT estatus || '/' || documento FROM compras WHERE clave = :p"), nueva),
             QStringLiteral("A/F-100"));
    QCOMPARE(valor(QStringLiteral("SELECT fechahora FROM compras WHERE clave = :p"), nueva), fechaHora);
    QCOMPARE(existencia(), antes + Currency(36));
    QVERIFY(!frm().CurrentCompra->IsModify);
  }

  // F2 accepted again on the header of the purchase already open for modification names that
  // same stored purchase: it stays the modification, with the lines as edited, and nothing is
  // asked. Saved, the stored purchase is replaced by the edited one, never stored beside it,
  // whatever answer a question about opening it would have taken.
  void modificacionConElMismoEncabezado_data()
  {
    QTest::addColumn<int>("respuesta");   // queued for a question about opening it again
    QTest::newRow("Aceptar") << int(ui::IDOK);
    QTest::newRow("Cancelar") << int(ui::IDCANCEL);
  }
  void modificacionConElMismoEncabezado()
  {
    QFETCH(int, respuesta);
    abre();
    const Currency antes = existencia();
    const int compra = compraGuardada();
    DialogTester::queueAnswer(ui::IDOK);
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    QVERIFY(frm().CurrentCompra->IsModify);

    // 3 boxes instead of 2.
    frm().CurrentCompra->FocusedItem = frm().CurrentCompra->GetItem(0);
    frm().SeleccionaRenglon();
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("3"));
      dlg.btnAceptar->click();
    });
    testenv::PulsaCompra(frm(), Qt::Key_F7);
    DialogTester::clear();

    DialogTester::queueAnswer(respuesta);
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    QCOMPARE(testenv::mensajes(), QStringList());
    DialogTester::clear();
    QVERIFY(frm().CurrentCompra->IsModify);
    QCOMPARE(frm().CurrentCompra->Clave, compra);
    QCOMPARE(frm().CurrentCompra->Count(), 1);
    QCOMPARE(frm().CurrentCompra->GetItem(0)->Cantidad, Currency(3));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(DISTINCT ismodify || '/' || cvecompra || '/' || CAST(cantidad AS "
                                  "INTEGER)) FROM ComprasBackupDet WHERE ticket = :p"),
                   frm().CurrentCompra->Ticket),
             QStringLiteral("1/%1/3").arg(compra));

    const int nueva = testenv::GuardaEnEfectivo(frm());
    QVERIFY(nueva > compra);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM compras WHERE clave = :p"), compra), QStringLiteral("C"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM compras WHERE documento = 'F-100' AND estatus = 'A'")),
             QStringLiteral("1"));
    QCOMPARE(existencia(), antes + Currency(36));
  }

  // F2 opens a stored purchase of two lines, and the database refuses the open row of its
  // second line: the purchase on screen stays as it was before F2 (its line, its header, its
  // rows), never a modification holding only the first stored line, which the save would
  // put in place of the stored purchase. With no line on screen the header taken stays, as a
  // new purchase.
  void modificacionQueNoSeAbre_data()
  {
    QTest::addColumn<bool>("conLinea");   // a line captured before F2
    QTest::newRow("con una línea") << true;
    QTest::newRow("sin líneas") << false;
  }
  void modificacionQueNoSeAbre()
  {
    QFETCH(bool, conLinea);
    abre();
    testenv::CapturaCompra(frm(), QStringLiteral("2*PC-CAJA"));
    testenv::CapturaCompra(frm(), QStringLiteral("PC-KIT"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    const int compra = testenv::GuardaEnEfectivo(frm());
    QVERIFY(compra > 0);
    DialogTester::clear();
    if (conLinea) {
      testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
      testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-200"));
    }
    conn().ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_ABRIR_PRUEBA 'renglon rechazado'"));
    conn().ExecuteDirect(QStringLiteral("CREATE TRIGGER ABRIR_PRUEBA FOR COMPRASBACKUPDET ACTIVE BEFORE INSERT AS "
                                        "BEGIN IF (NEW.CODIGO = 'PC-KIT') THEN EXCEPTION E_ABRIR_PRUEBA; END"));
    DialogTester::clear();
    const QString antes = retratoBase();

    DialogTester::queueAnswer(ui::IDOK);
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    QVERIFY2(testenv::mensajes().join(QLatin1Char('\n')).contains(QStringLiteral("renglon rechazado")),
             qPrintable(testenv::mensajes().join(QLatin1Char('\n'))));
    QVERIFY(!conn().InTransaction());
    QCOMPARE(retratoBase(), antes);
    QVERIFY(!frm().CurrentCompra->IsModify);
    QCOMPARE(frm().CurrentCompra->Clave, 0);
    QStringList lineas;
    for (const auto& l : frm().CurrentCompra->List())
      lineas << l->Codigo;
    QCOMPARE(lineas, conLinea ? QStringList{QStringLiteral("PC-PIEZA")} : QStringList());
    QCOMPARE(frm().Modelo->rowCount(), lineas.size());
    const QString documento = conLinea ? QStringLiteral("F-200") : QStringLiteral("F-100");
    QCOMPARE(frm().CurrentCompra->NombreDocumento, documento);
    QCOMPARE(frm().txtDocumento->text(), documento);
    QCOMPARE(valor(QStringLiteral("SELECT COALESCE(LIST(codigo || '/' || documento || '/' || ismodify), '') FROM "
                                  "ComprasBackupDet WHERE ticket = :p"),
                   frm().CurrentCompra->Ticket),
             conLinea ? QStringLiteral("PC-PIEZA/F-200/0") : QString());
  }

  // The boxes of a stored purchase held 12 pieces; the box now holds 10. Opening the purchase to
  // modify it and saving it as it was changes no stock: the goods received are the same, and
  // the cancelled purchase takes back what it brought in.
  void modificacionConCajaCambiada()
  {
    abre();
    const Currency antes = existencia();
    const int compra = compraGuardada();
    QCOMPARE(existencia(), antes + Currency(24));
    db::TSql(conn(), QStringLiteral("UPDATE equivalencias SET cantidad_base = 10 WHERE articulo = :a"))
        .p(QStringLiteral("a"), pieza_)
        .Ejecuta();
    DialogTester::queueAnswer(ui::IDOK);
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    QVERIFY(frm().CurrentCompra->IsModify);
    QCOMPARE(frm().CurrentCompra->GetItem(0)->CantidadEqui, Currency(12));
    const int nueva = testenv::GuardaEnEfectivo(frm());
    QVERIFY(nueva > compra);
    QCOMPARE(existencia(), antes + Currency(24));
  }

  // The box of a stored purchase (2 boxes of 12 at 120, 10 a piece) was removed from the
  // catalogue, as the equivalences window removes it (the unit and its price). Opened to modify,
  // the line keeps the box it was received in; its article's unit is still the piece: saved as
  // it was, the supplier's cost stays the cost of one piece, and the line switched to PIEZA is
  // 2 pieces at 10 that bring in 2 pieces.
  void modificacionConCajaQuitada_data()
  {
    QTest::addColumn<bool>("aPiezas");       // the line switched to PIEZA before the save
    QTest::addColumn<QString>("costo");       // the line's cost on screen
    QTest::addColumn<int>("entran");          // pieces the new purchase brings in
    QTest::newRow("como se recibió") << false << "120" << 24;
    QTest::newRow("cambiada a piezas") << true << "10" << 2;
  }
  void modificacionConCajaQuitada()
  {
    QFETCH(bool, aPiezas);
    QFETCH(QString, costo);
    QFETCH(int, entran);
    abre();
    const Currency antes = existencia();
    const int compra = compraGuardada();
    QCOMPARE(valor(QStringLiteral("SELECT CAST(costo AS NUMERIC(18,2)) FROM articulo_proveedores WHERE articulo = :p"),
                   pieza_),
             QStringLiteral("10"));
    for (const char* sql : {"DELETE FROM equivalencias WHERE articulo = :p",
                            "DELETE FROM precios WHERE articulo = :p AND unidad IN (SELECT clave FROM unidades WHERE "
                            "nombre = 'CAJA')"})
      db::TSql(conn(), QString::fromLatin1(sql)).p(QStringLiteral("p"), pieza_).Ejecuta();
    DialogTester::queueAnswer(ui::IDOK);
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    QVERIFY(frm().CurrentCompra->IsModify);
    QCOMPARE(frm().CurrentCompra->GetItem(0)->CantidadEqui, Currency(12));
    if (aPiezas) {
      frm().CurrentCompra->FocusedItem = frm().CurrentCompra->GetItem(0);
      frm().SeleccionaRenglon();
      const QList<QAction*> unidades = frm().mnuEquivalencias->actions();
      QCOMPARE(unidades.size(), 1);
      QCOMPARE(unidades[0]->text(), QStringLiteral("PIEZA"));
      testenv::PulsaCompra(frm(), Qt::Key_1, Qt::ControlModifier);
    }
    QCOMPARE(frm().CurrentCompra->GetItem(0)->Costo, *Currency::parse(costo));
    QCOMPARE(frm().CurrentCompra->GetItem(0)->CantidadEqui, Currency(aPiezas ? 1 : 12));
    const int nueva = testenv::GuardaEnEfectivo(frm());
    QVERIFY(nueva > compra);
    QCOMPARE(existencia(), antes + Currency(entran));
    QCOMPARE(valor(QStringLiteral("SELECT CAST(costo AS NUMERIC(18,2)) FROM articulo_proveedores WHERE articulo = :p"),
                   pieza_),
             QStringLiteral("10"));
  }

  // A modification is found again after the screen was closed and opened: the same stored
  // purchase, its capture moment, and the save replaces it.
  void modificacionTrasCerrarLaPantalla()
  {
    abre();
    const Currency antes = existencia();
    const int compra = compraGuardada();
    DialogTester::queueAnswer(ui::IDOK);
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    QVERIFY(frm().CurrentCompra->IsModify);
    cierra();

    abre();
    QVERIFY(frm().CurrentCompra->IsModify);
    QCOMPARE(frm().CurrentCompra->Clave, compra);
    QCOMPARE(frm().CurrentCompra->Count(), 1);
    QCOMPARE(frm().CurrentCompra->Hora.time().toString(QStringLiteral("hh:mm:ss")),
             valor(QStringLiteral("SELECT hora FROM compras WHERE clave = :p"), compra).left(8));
    const int nueva = testenv::GuardaEnEfectivo(frm());
    QVERIFY(nueva > compra);
    QCOMPARE(valor(QStringLiteral("SELECT LIST(estatus) FROM compras WHERE documento = 'F-100'")), QStringLiteral("C,A"));
    QCOMPARE(existencia(), antes + Currency(24));
  }

  // A modification (A03), or a purchase whose date was moved (A04), found again after the
  // screen was closed comes back without the leave it was given, and its user no longer holds
  // that privilege: the save asks it again, as the header dialog does. Refused, nothing is
  // stored and the purchase stays on screen; a supervisor's leave is confirmed by the save, so
  // one taken away meanwhile stores nothing either.
  void recuperadaPideSuAutorizacion_data()
  {
    QTest::addColumn<QString>("privilegio");
    QTest::addColumn<bool>("autoriza");    // the supervisor answers the authorization dialog
    QTest::addColumn<QString>("cambio");   // run once he authorized
    QTest::addColumn<QString>("mensaje");  // the last message; empty: the purchase is saved
    for (const char* p : {"A03", "A04"}) {
      const QString privilegio = QString::fromLatin1(p);
      const bool fecha = privilegio == QLatin1String("A04");
      QTest::addRow("%s sin autorización", p)
          << privilegio << false << QString()
          << (fecha ? QStringLiteral("Error: No cuenta con permiso para cambiar la fecha de compra.")
                    : QStringLiteral("Error: No cuenta con permiso para modificar una compra."));
      QTest::addRow("%s autorizada", p) << privilegio << true << QString() << QString();
      QTest::addRow("%s autorizada y retirada", p)
          << privilegio << true
          << QStringLiteral("DELETE FROM privilegios WHERE usuario = 3 AND clave = '%1'").arg(privilegio)
          << QStringLiteral("Error!!!: ") +
                 testenv::AutorizacionRetirada(privilegio, QStringLiteral(" La compra no se guardó."));
    }
  }
  void recuperadaPideSuAutorizacion()
  {
    QFETCH(QString, privilegio);
    QFETCH(bool, autoriza);
    QFETCH(QString, cambio);
    QFETCH(QString, mensaje);
    const bool fecha = privilegio == QLatin1String("A04");
    // A supervisor holding the privilege.
    db::TSql(conn(), QStringLiteral("INSERT INTO usuarios (clave, login, contra, nombre, TipoUsuario, estatus) "
                                    "VALUES (3, 'SUPERVISOR', :contra, 'SUPERVISOR', 1, 'A')"))
        .p(QStringLiteral("contra"), rezFunc::CifraTexto(QStringLiteral("clave"), rezFunc::ObtieneLlaveUsuarios()))
        .Ejecuta();
    db::TSql(conn(), QStringLiteral("INSERT INTO privilegios (usuario, clave, adicional) VALUES (3, :p, '')"))
        .p(QStringLiteral("p"), privilegio)
        .Ejecuta();
    abre();
    const int compra = compraGuardada();
    const QDate movida = QDate::currentDate().addDays(-2);
    if (fecha) {
      testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
      DialogTester::queueModal([movida](QDialog& d) {
        auto& doc = dynamic_cast<CompraDoc::TfrmCompraDoc&>(d);
        doc.cmbDescProv->setCurrentIndex(doc.cmbDescProv->findText(QStringLiteral("PROVEEDOR PRUEBA")));
        doc.txtDocumento->setText(QStringLiteral("F-300"));
        doc.dtInicio->setDate(movida);
        testenv::clic(doc.btnAceptar);
      });
      testenv::PulsaCompra(frm(), Qt::Key_F2);
      QCOMPARE(frm().CurrentCompra->Fecha.date(), movida);
    } else {
      DialogTester::queueAnswer(ui::IDOK);
      testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
      QVERIFY(frm().CurrentCompra->IsModify);
    }
    cierra();
    db::TSql(conn(), QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = :p"))
        .p(QStringLiteral("p"), privilegio)
        .Ejecuta();

    abre();
    QCOMPARE(frm().CurrentCompra->IsModify, !fecha);
    if (fecha)
      QCOMPARE(frm().CurrentCompra->Fecha.date(), movida);
    const QString antes = retratoBase();
    DialogTester::clear();
    QString pidio;
    DialogTester::queueModal([&pidio, autoriza, cambio](QDialog& d) {
      auto* dlg = dynamic_cast<Autoriza::TfrmAutoriza*>(&d);
      pidio = dlg ? dlg->sTipoAutoriza : d.objectName();
      if (!dlg || !autoriza) {
        d.reject();
        return;
      }
      fakes::Teclea(dlg->cmbUserName->lineEdit(), QStringLiteral("SUPERVISOR"));
      fakes::Teclea(dlg->txtContra, QStringLiteral("clave"));
      dlg->btnAceptar->click();
      QVERIFY(dlg->bAutorizacion);
      if (!cambio.isEmpty())
        db::TSql(conn(), cambio).Ejecuta();
    });
    const int nueva = testenv::GuardaEnEfectivo(frm());
    QCOMPARE(pidio, privilegio);
    QVERIFY(!conn().InTransaction());
    if (mensaje.isEmpty()) {
      QVERIFY(nueva > compra);
      if (fecha)
        QCOMPARE(valor(QStringLiteral("SELECT DATEDIFF(DAY FROM fecha TO CURRENT_DATE) FROM compras WHERE clave = :p"), nueva),
                 QStringLiteral("2"));
      else
        QCOMPARE(valor(QStringLiteral("SELECT LIST(estatus) FROM compras WHERE documento = 'F-100'")), QStringLiteral("C,A"));
      return;
    }
    QCOMPARE(nueva, 0);
    QCOMPARE(testenv::mensajes().last(), mensaje);
    QCOMPARE(retratoBase(), antes);
    QCOMPARE(valor(QStringLiteral("SELECT estatus FROM compras WHERE clave = :p"), compra), QStringLiteral("A"));
    QCOMPARE(frm().CurrentCompra->IsModify, !fecha);
    QCOMPARE(frm().CurrentCompra->Count(), 1);
    DialogTester::clear();   // the payment's answers never asked for
  }

  // F2 on a stored document refused: payments on its payables, no A03. Nothing is opened, the
  // purchase on screen keeps its lines and header, nothing stored changes.
  void modificacionRechazada_data()
  {
    QTest::addColumn<bool>("abonos");
    QTest::newRow("con abonos") << true;
    QTest::newRow("sin A03") << false;
  }
  void modificacionRechazada()
  {
    QFETCH(bool, abonos);
    abre();
    const int compra = compraGuardada();
    if (abonos) {
      db::TSql x(conn(), QStringLiteral("INSERT INTO xpagar (compra, proveedor, importe, numpago, estatus) "
                                        "VALUES (:c, :p, 50, '1/1', 'A') RETURNING clave"));
      x.p(QStringLiteral("c"), compra).p(QStringLiteral("p"), proveedor_).Ejecuta();
      db::TSql(conn(), QStringLiteral("INSERT INTO xpagarpagos (xpagar, numero, importe, tipopago, caja, fecha) "
                                      "VALUES (:x, 1, 10, 1, 1, CURRENT_DATE)"))
          .p(QStringLiteral("x"), x.q.FieldByName(QStringLiteral("clave")).AsInteger())
          .Ejecuta();
    } else {
      db::TSql(conn(), QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'A03'")).Ejecuta();
    }
    testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-200"));
    DialogTester::clear();
    const QString antes = retratoBase();

    testenv::RespondeDocumento(QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    if (!abonos)
      DialogTester::queueModalResult(QDialog::Rejected);   // no supervisor authorizes
    testenv::PulsaCompra(frm(), Qt::Key_F2);
    QCOMPARE(testenv::mensajes(), QStringList{abonos ? QStringLiteral("Error: ") + kAbonos
                                            : QStringLiteral("Error: No cuenta con permiso para modificar una compra.")});
    QCOMPARE(retratoBase(), antes);
    QVERIFY(!frm().CurrentCompra->IsModify);
    QCOMPARE(frm().CurrentCompra->Count(), 1);
    QCOMPARE(frm().CurrentCompra->GetItem(0)->Codigo, QStringLiteral("PC-PIEZA"));
    QCOMPARE(frm().CurrentCompra->NombreDocumento, QStringLiteral("F-200"));
    QCOMPARE(frm().txtDocumento->text(), QStringLiteral("F-200"));
    QCOMPARE(filasAbiertas(frm()), 1);
  }

  // F2 on a stored document answered Cancel keeps the lines on screen under the new header,
  // in the open rows as well; so does a document no purchase has. "IVA:" stays "IVA:".
  void encabezadoSinModificar_data()
  {
    QTest::addColumn<QString>("documento");
    QTest::newRow("documento guardado, Cancelar") << "F-100";
    QTest::newRow("documento nuevo") << "F-300";
  }
  void encabezadoSinModificar()
  {
    QFETCH(QString, documento);
    abre();
    compraGuardada();
    testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
    if (documento == QLatin1String("F-100"))
      DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), documento);
    QVERIFY(!frm().CurrentCompra->IsModify);
    QCOMPARE(frm().CurrentCompra->Count(), 1);
    QCOMPARE(frm().CurrentCompra->GetItem(0)->Codigo, QStringLiteral("PC-PIEZA"));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(DISTINCT documento || '/' || cveproveedor || '/' || ismodify) "
                                  "FROM ComprasBackupDet WHERE ticket = :p"),
                   frm().CurrentCompra->Ticket),
             QStringLiteral("%1/%2/0").arg(documento).arg(proveedor_));
    // The totals' caption keeps naming the tax amount.
    QCOMPARE(frm().findChild<QLabel*>(QStringLiteral("lblIva"))->text(), QStringLiteral("IVA:"));
  }

  // F2 on a purchase whose supplier another station renamed meanwhile: the dialog shows that
  // supplier under its new name, and accepted as it opens the purchase stays that supplier's.
  void encabezadoDeProveedorRenombrado()
  {
    testenv::ProveedorCompra(QStringLiteral("ABARROTES PRIMERO"));
    abre();
    testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-300"));
    QCOMPARE(frm().CurrentCompra->CveProveedor, proveedor_);
    db::TSql(conn(), QStringLiteral("UPDATE proveedores SET nombre = 'PROVEEDOR PRUEBA SA' WHERE clave = :c"))
        .p(QStringLiteral("c"), proveedor_)
        .Ejecuta();
    QString mostrado;
    DialogTester::queueModal([&mostrado](QDialog& d) {
      auto& doc = dynamic_cast<CompraDoc::TfrmCompraDoc&>(d);
      mostrado = doc.cmbDescProv->currentText();
      testenv::clic(doc.btnAceptar);
    });
    testenv::PulsaCompra(frm(), Qt::Key_F2);
    QCOMPARE(mostrado, QStringLiteral("PROVEEDOR PRUEBA SA"));
    QCOMPARE(frm().CurrentCompra->CveProveedor, proveedor_);
    QCOMPARE(frm().txtProveedor->text(), QStringLiteral("PROVEEDOR PRUEBA SA"));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(DISTINCT cveproveedor || '/' || documento) FROM ComprasBackupDet "
                                  "WHERE ticket = :p"),
                   frm().CurrentCompra->Ticket),
             QStringLiteral("%1/F-300").arg(proveedor_));
  }

  // F2 on a purchase whose supplier another station deactivated meanwhile: the dialog chooses
  // no supplier in its place, and Aceptar asks for one, instead of handing the purchase to the
  // first supplier of the list unseen. Closed, the purchase keeps its supplier; choosing
  // another one takes it.
  void encabezadoDeProveedorDadoDeBaja()
  {
    const int primero = testenv::ProveedorCompra(QStringLiteral("ABARROTES PRIMERO"));
    abre();
    testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-300"));
    db::TSql(conn(), QStringLiteral("UPDATE proveedores SET estatus = 'I' WHERE clave = :c"))
        .p(QStringLiteral("c"), proveedor_)
        .Ejecuta();
    DialogTester::clear();
    QString mostrado;
    DialogTester::queueModalResult([&mostrado](QDialog& d) {
      auto& doc = dynamic_cast<CompraDoc::TfrmCompraDoc&>(d);
      mostrado = doc.cmbDescProv->currentText();
      testenv::clic(doc.btnAceptar);
      return CompraDoc::mrCancelar;   // refused: the administrator closes it
    });
    testenv::PulsaCompra(frm(), Qt::Key_F2);
    QCOMPARE(mostrado, QString());
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Error: Selecciona un proveedor")});
    QCOMPARE(frm().CurrentCompra->CveProveedor, proveedor_);
    QCOMPARE(frm().txtProveedor->text(), QStringLiteral("PROVEEDOR PRUEBA"));

    testenv::Documento(frm(), QStringLiteral("ABARROTES PRIMERO"), QStringLiteral("F-300"));
    QCOMPARE(frm().CurrentCompra->CveProveedor, primero);
    QCOMPARE(valor(QStringLiteral("SELECT LIST(DISTINCT cveproveedor || '/' || documento) FROM ComprasBackupDet "
                                  "WHERE ticket = :p"),
                   frm().CurrentCompra->Ticket),
             QStringLiteral("%1/F-300").arg(primero));
  }

  // The document type button: the question for the lines that do not fit, asked again for
  // each misfit answered Cancel; OK empties the purchase and its open rows; the same type
  // again asks nothing.
  void tipoDeDocumento_data()
  {
    QTest::addColumn<QString>("defecto");        // config.comprobantecompras
    QTest::addColumn<QStringList>("codigos");
    QTest::addColumn<QString>("nuevo");
    QTest::addColumn<QList<int>>("respuestas");
    QTest::addColumn<QString>("pregunta");       // empty: none asked
    QTest::addColumn<int>("lineas");
    const QString noGastos = QStringLiteral("Gastos: ¿Desea eliminar todos los artículos que no sean gastos?");
    const QString gastos = QStringLiteral("Gastos: ¿Desea eliminar todos los artículos que sean gastos?");
    QTest::newRow("mercancía a gasto, OK") << "M" << QStringList{"PC-PIEZA"} << "GASTO" << QList<int>{ui::IDOK}
                                            << noGastos << 0;
    QTest::newRow("gasto a mercancía, OK") << "G" << QStringList{"PC-LUZ"} << "MERCANCIA" << QList<int>{ui::IDOK}
                                            << gastos << 0;
    QTest::newRow("tres que no caben, Cancel") << "M" << QStringList{"PC-PIEZA", "PC-KIT", "PC-CAJA"} << "GASTO"
                                               << QList<int>{ui::IDCANCEL, ui::IDCANCEL, ui::IDCANCEL} << noGastos << 3;
    QTest::newRow("mercancía otra vez") << "M" << QStringList{"PC-PIEZA"} << "MERCANCIA" << QList<int>{} << "" << 1;
    QTest::newRow("gasto otra vez") << "G" << QStringList{"PC-LUZ"} << "GASTO" << QList<int>{} << "" << 1;
  }
  void tipoDeDocumento()
  {
    QFETCH(QString, defecto);
    QFETCH(QStringList, codigos);
    QFETCH(QString, nuevo);
    QFETCH(QList<int>, respuestas);
    QFETCH(QString, pregunta);
    QFETCH(int, lineas);
    db::TSql(conn(), QStringLiteral("UPDATE config SET comprobantecompras = :c")).p(QStringLiteral("c"), defecto).Ejecuta();
    abre();
    for (const QString& c : codigos)
      testenv::CapturaCompra(frm(), c);
    QCOMPARE(frm().CurrentCompra->Count(), codigos.size());
    DialogTester::clear();
    for (int r : respuestas)
      DialogTester::queueAnswer(r);
    eligeTipo(nuevo);
    QStringList esperados;
    for (int i = 0; i < respuestas.size(); ++i)
      esperados << pregunta;
    QCOMPARE(testenv::mensajes(), esperados);
    QCOMPARE(frm().txtComprobante->text(), nuevo);
    QCOMPARE(frm().CurrentCompra->TipoDocumento, nuevo);
    QCOMPARE(frm().CurrentCompra->Count(), lineas);
    QCOMPARE(filasAbiertas(frm()), lineas);
    if (lineas > 0)
      QCOMPARE(valor(QStringLiteral("SELECT LIST(DISTINCT tipomovimiento) FROM ComprasBackupDet WHERE ticket = :p"),
                     frm().CurrentCompra->Ticket),
               nuevo.left(1));
  }

  // Each tab keeps its own document type: a type chosen on tab 1 stays there, a new tab shows
  // and saves its own (merchandise with its payment and stock history, or an adjustment
  // asked as such), and tab 1 shows its type again when it is back.
  void tipoPorPestana_data()
  {
    QTest::addColumn<QString>("defecto");    // config.comprobantecompras
    QTest::addColumn<QString>("primera");    // the type chosen on tab 1
    QTest::addColumn<QString>("guardado");   // compras.tipo / payments / history rows of tab 2's save
    QTest::newRow("gasto en la primera") << "M" << "GASTO" << "M/1/1";
    QTest::newRow("mercancía en la primera, ajuste por omisión") << "A" << "MERCANCIA" << "A/0/1";
  }
  void tipoPorPestana()
  {
    QFETCH(QString, defecto);
    QFETCH(QString, primera);
    QFETCH(QString, guardado);
    db::TSql(conn(), QStringLiteral("UPDATE config SET comprobantecompras = :c")).p(QStringLiteral("c"), defecto).Ejecuta();
    abre();
    const QString propio = ComprasTypes::NombreComprobante(defecto);
    eligeTipo(primera);
    QCOMPARE(frm().txtComprobante->text(), primera);
    testenv::PulsaCompra(frm(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(frm().TaskBar->ActiveTab(), 1);
    QCOMPARE(frm().txtComprobante->text(), propio);
    const Currency antes = existencia();
    testenv::CapturaCompra(frm(), QStringLiteral("4*PC-PIEZA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-400"));
    DialogTester::clear();
    int compra = 0;
    if (defecto == QLatin1String("A")) {
      DialogTester::queueAnswer(ui::IDOK);
      DialogTester::queueModalResult(ui::mrCancel);   // no ticket
      DialogTester::queueModal([](QDialog& d) { d.accept(); });
      testenv::PulsaCompra(frm(), Qt::Key_F10);
      QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Ajuste: Se guardará el ajuste")});
      compra = testenv::UltimaCompra();
    } else {
      compra = testenv::GuardaEnEfectivo(frm());
    }
    QVERIFY(compra > 0);
    QCOMPARE(valor(QStringLiteral("SELECT tipo || '/' || (SELECT COUNT(*) FROM compraspago p WHERE p.compra = c.clave) "
                                  "|| '/' || (SELECT COUNT(*) FROM historialexistencia h WHERE h.cvemovto = c.clave) "
                                  "FROM compras c WHERE c.clave = :p"),
                   compra),
             guardado);
    QCOMPARE(existencia(), antes + Currency(4));
    QCOMPARE(frm().txtComprobante->text(), propio);
    frm().TaskBar->SetActiveTab(0);
    QCOMPARE(frm().txtComprobante->text(), primera);
    QCOMPARE(ComprasTypes::NombreComprobante(frm().CurrentCompra->TipoDocumento), primera);
  }

  // F3, as the type button says, opens the type chooser from the code box.
  void tipoConF3()
  {
    abre();
    DialogTester::queueModal([](QDialog& d) {
      auto* lista = d.findChild<QTreeWidget*>(QStringLiteral("lstTipos"));
      lista->setCurrentItem(lista->findItems(QStringLiteral("GASTO"), Qt::MatchExactly).value(0));
      testenv::clic(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")));
    });
    testenv::PulsaCompra(frm(), Qt::Key_F3);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(frm().txtComprobante->text(), QStringLiteral("GASTO"));
    QCOMPARE(frm().CurrentCompra->TipoDocumento, QStringLiteral("GASTO"));
    // An expense item is found now.
    testenv::CapturaCompra(frm(), QStringLiteral("PC-LUZ"));
    QCOMPARE(frm().CurrentCompra->Count(), 1);
  }

  // "Cancelar compra actual" discards the lines and the header they were under: lines typed
  // afterwards need a header of their own before they are saved.
  void cancelaCompraActual()
  {
    abre();
    testenv::CapturaCompra(frm(), QStringLiteral("2*PC-CAJA"));
    testenv::Documento(frm(), QStringLiteral("PROVEEDOR PRUEBA"), QStringLiteral("F-100"));
    DialogTester::queueAnswer(ui::IDOK);
    frm().mnuCancelarCompraActual->trigger();
    QCOMPARE(frm().CurrentCompra->Count(), 0);
    QCOMPARE(filasAbiertas(frm()), 0);
    QVERIFY(frm().txtDocumento->text().isEmpty());
    testenv::CapturaCompra(frm(), QStringLiteral("PC-PIEZA"));
    DialogTester::clear();
    testenv::PulsaCompra(frm(), Qt::Key_F10);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Error!!!: Selecciona un proveedor.")});
    QCOMPARE(testenv::UltimaCompra(), 0);
  }

  // The purchase is stored under this workstation's register; a text that is no register number
  // keeps the screen from opening, told in Spanish, instead of storing purchases under a number
  // no cut counts.
  void cajaDeLaEstacion_data()
  {
    QTest::addColumn<QString>("caja");   // "-" no key at all
    QTest::addColumn<int>("guardada");   // -1: the screen does not open
    QTest::newRow("sin clave") << "-" << 0;
    QTest::newRow("vacia") << "" << 0;
    QTest::newRow("con blancos") << " 2 " << 2;
    QTest::newRow("letras") << "abc" << -1;
    QTest::newRow("negativa") << "-2" << -1;
  }
  void cajaDeLaEstacion()
  {
    QFETCH(QString, caja);
    QFETCH(int, guardada);
    {
      ini::TIniFile f(folder_->file(QStringLiteral("config.ini")));
      if (caja == QLatin1String("-"))
        f.DeleteKey(QStringLiteral("Config"), QStringLiteral("Caja"));
      else
        f.WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), caja);
    }
    if (guardada < 0) {
      try {
        abre();
        QFAIL("the purchase screen opened");
      } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), rezConsts::MensajeCajaNoValida(caja));
      }
      return;
    }
    abre();
    QCOMPARE(frm().iCaja, guardada);
    const int compra = compraGuardada();
    QVERIFY(compra > 0);
    QCOMPARE(valor(QStringLiteral("SELECT caja FROM compras WHERE clave = :p"), compra).toInt(), guardada);
  }
};

TOLVAR_TEST_MAIN(TestComprasGuardar)
#include "tst_ComprasGuardar.moc"
