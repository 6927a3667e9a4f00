// The sale recovery look-up driven as a cashier would: the types offered per caller, numbering
// across or per cash register, cancelled and unknown documents, what the boxes accept, the
// remembered type row, "Buscar Ticket", and the values handed back.
#include "support/TestEnv.h"
#include "support/VentasFixture.h"
#include "support/Ventanas.h"
#include "fakes/Teclado.h"

#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/dialogs/BuscarTicket.h"
#include "sales/screen/dialogs/VentaRecupera.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using money::Currency;
using ui::DialogTester;
using VentaRecupera::TfrmRecuperaVenta;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

void activa(QDialog& dlg) {
  dlg.activateWindow();
  if (!QTest::qWaitForWindowActive(&dlg)) qWarning("the dialog did not become active");
}

int abre(QDialog& dlg, const std::function<void()>& f, const std::function<int()>& mostrar) {
  DialogTester::queueModalResult([&](QDialog&) {
    activa(dlg);
    f();
    return ui::mrCancel;
  });
  return mostrar();
}

int abre(TfrmRecuperaVenta& dlg, const std::function<void(TfrmRecuperaVenta&)>& f) {
  return abre(dlg, [&] { f(dlg); }, [&] { return dlg.ShowModal(); });
}

void eligeTipo(TfrmRecuperaVenta& d, const QString& tipo) {
  testenv::clicNombre(d.grdComprobante, 0, tipo);
}

} // namespace

class TestVentaRecupera : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;
  QString codigo_;
  QMap<QString, int> ventas_;  // name -> ventas.clave

  int venta(const char* nombre, const QString& tipo, int numero, int caja, const char* total, const char* estatus = "A",
            const char* estatusComp = "A", int ventaRef = 0) {
    testenv::VentaFixture v;
    v.tipo = tipo;
    v.numero = numero;
    v.caja = caja;
    v.fecha = QDate(2026, 3, 9);
    v.hora = QTime(17, 5, 9);
    v.total = c(total);
    v.estatus = QLatin1String(estatus);
    v.estatusComprobante = QLatin1String(estatusComp);
    v.ventaRef = ventaRef;
    v.renglones = {{codigo_, c("1")}};
    return ventas_[QLatin1String(nombre)] = testenv::EscribeVenta(*conn_, v);
  }
  void global(const QString& tipo, const char* valor) {
    db::TSql(*conn_, QStringLiteral("UPDATE config SET %1global = '%2'").arg(tipo, QLatin1String(valor))).Ejecuta();
  }
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    conn_ = folder_->connect();
    codigo_ = db::TSql(*conn_, QStringLiteral("SELECT FIRST 1 codigo FROM codigos ORDER BY articulo")).Escalar().toString();
    venta("t201c1", QStringLiteral("T"), 201, 1, "1234.5");
    venta("t201c2", QStringLiteral("T"), 201, 2, "80", "A", "A", 77);
    venta("f5", QStringLiteral("F"), 5, 1, "116");
    venta("n7cancelada", QStringLiteral("N"), 7, 1, "10", "C", "C");
    venta("n8doc", QStringLiteral("N"), 8, 1, "10", "A", "C");
    venta("r4", QStringLiteral("R"), 4, 2, "300");
    venta("a3", QStringLiteral("A"), 3, 1, "0");
  }
  void cleanup() {
    conn_.reset();
    testenv::CierraDemo(folder_);
  }

  void tiposOfrecidos_data() {
    QTest::addColumn<bool>("ajuste");
    QTest::addColumn<bool>("cotizacion");
    QTest::addColumn<bool>("devolucion");
    QTest::addColumn<bool>("pedido");
    QTest::addColumn<QStringList>("filas");
    QTest::newRow("defaults") << false << true << false << false
                              << QStringList{"COTIZACION", "FACTURA", "NOTA", "TICKET", "APARTADO"};
    QTest::newRow("cancellation") << false << false << false << false << QStringList{"FACTURA", "NOTA", "TICKET", "APARTADO"};
    QTest::newRow("all") << true << true << true << true
                         << QStringList{"AJUSTE", "COTIZACION", "DEVOLUCION", "FACTURA", "NOTA", "PEDIDO", "TICKET", "APARTADO"};
  }
  void tiposOfrecidos() {
    QFETCH(bool, ajuste);
    QFETCH(bool, cotizacion);
    QFETCH(bool, devolucion);
    QFETCH(bool, pedido);
    QFETCH(QStringList, filas);
    TfrmRecuperaVenta dlg;
    QVERIFY(!dlg.bAjuste && dlg.bCotizacion && !dlg.bDevolucion && !dlg.bPedido);
    dlg.sTitulo = QStringLiteral("Cancelar venta");
    dlg.bAjuste = ajuste;
    dlg.bCotizacion = cotizacion;
    dlg.bDevolucion = devolucion;
    dlg.bPedido = pedido;
    abre(dlg, [&](TfrmRecuperaVenta& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Cancelar venta"));
      QCOMPARE(testenv::columna(d.grdComprobante, 0), filas);
      QCOMPARE(d.TipoElegido(), filas.first());
      QVERIFY(d.txtNumero->hasFocus());
    });
  }

  void busca_data() {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("global");   // the type's numbering across registers
    QTest::addColumn<QString>("numero");   // typed
    QTest::addColumn<QString>("caja");     // typed when the box shows
    QTest::addColumn<QString>("venta");    // fixture name; empty: not found
    QTest::newRow("ticket numbered across registers") << "TICKET" << "S" << "201" << "" << "t201c1";
    QTest::newRow("ticket per register, register 2") << "TICKET" << "N" << "201" << "2" << "t201c2";
    QTest::newRow("ticket per register, register 1") << "TICKET" << "N" << "201" << "1" << "t201c1";
    QTest::newRow("ticket of another register") << "TICKET" << "N" << "201" << "3" << "";
    QTest::newRow("invoice") << "FACTURA" << "S" << "5" << "" << "f5";
    QTest::newRow("number of another type") << "FACTURA" << "S" << "201" << "" << "";
    QTest::newRow("cancelled sale") << "NOTA" << "S" << "7" << "" << "";
    QTest::newRow("cancelled document") << "NOTA" << "S" << "8" << "" << "";
    QTest::newRow("layaway per register") << "APARTADO" << "N" << "4" << "2" << "r4";
    QTest::newRow("unknown number") << "TICKET" << "S" << "999" << "" << "";
    QTest::newRow("empty number") << "TICKET" << "S" << "" << "" << "";
    QTest::newRow("empty register") << "TICKET" << "N" << "201" << "" << "";
    QTest::newRow("quote and accent typed: digits kept") << "TICKET" << "S" << QString::fromUtf8("2'0é1") << "" << "t201c1";
  }
  void busca() {
    QFETCH(QString, tipo);
    QFETCH(QString, global);
    QFETCH(QString, numero);
    QFETCH(QString, caja);
    QFETCH(QString, venta);
    this->global(tipo, global == QLatin1String("S") ? "S" : "N");
    TfrmRecuperaVenta dlg;
    dlg.sTitulo = QStringLiteral("Recuperar comprobante");
    dlg.bCotizacion = false;
    const int r = abre(dlg, [&](TfrmRecuperaVenta& d) {
      eligeTipo(d, tipo);
      QCOMPARE(d.txtCaja->isVisible(), global != QLatin1String("S"));
      QCOMPARE(d.lblCaja->isVisible(), global != QLatin1String("S"));
      d.txtNumero->clear();
      fakes::Teclea(d.txtNumero, numero);
      if (d.txtCaja->isVisible()) {
        d.txtCaja->clear();
        fakes::Teclea(d.txtCaja, caja);
      }
      QTest::keyClick(d.txtNumero, Qt::Key_Return);
      if (venta.isEmpty()) {
        QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Error: La venta especificada no existe")});
        QVERIFY(d.isVisible());
        QVERIFY(d.txtNumero->hasFocus());
      }
    });
    if (venta.isEmpty()) {
      QCOMPARE(r, ui::mrCancel);
      return;
    }
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(testenv::mensajes(), QStringList{});
    QCOMPARE(dlg.sVenta, QString::number(ventas_.value(venta)));
    QCOMPARE(dlg.sTipoComp, tipo);
  }

  // After "La venta especificada no existe" the number is typed again over the wrong one,
  // without reaching for the mouse: the next number typed replaces it and Enter finds it.
  void otroNumeroTrasNoHallarla() {
    global(QStringLiteral("TICKET"), "S");
    TfrmRecuperaVenta dlg;
    dlg.bCotizacion = false;
    const int r = abre(dlg, [&](TfrmRecuperaVenta& d) {
      eligeTipo(d, QStringLiteral("TICKET"));
      fakes::Teclea(d.txtNumero, QStringLiteral("999"));
      QTest::keyClick(d.txtNumero, Qt::Key_Return);
      QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Error: La venta especificada no existe")});
      fakes::Teclea(d.txtNumero, QStringLiteral("201"));
      QCOMPARE(d.txtNumero->text(), QStringLiteral("201"));
      QTest::keyClick(d.txtNumero, Qt::Key_Return);
    });
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(dlg.sVenta, QString::number(ventas_.value(QStringLiteral("t201c1"))));
  }

  // A number typed for a type numbered across registers that stands at two registers (both
  // numbered per register before the shop switched): the workstation's own register's sale,
  // never whichever the database returns first; with none at this register, the earlier one.
  void numeroEnDosCajas_data() {
    QTest::addColumn<QString>("estacion");   // [Config] Caja
    QTest::addColumn<QString>("venta");
    QTest::newRow("register 2") << "2" << "t201c2";
    QTest::newRow("register 1") << "1" << "t201c1";
    QTest::newRow("register 3, none of its own") << "3" << "t201c1";
  }
  void numeroEnDosCajas() {
    QFETCH(QString, estacion);
    QFETCH(QString, venta);
    // Register 2's sale stored first, so that the database's own order would give it to all.
    db::TSql(*conn_, QStringLiteral("DELETE FROM comprobantes WHERE venta = :v")).p(QStringLiteral("v"), ventas_["t201c1"]).Ejecuta();
    db::TSql(*conn_, QStringLiteral("INSERT INTO comprobantes (venta, tipo, numero, fecha, estatus, caja) "
                                    "VALUES (:v, 'T', 201, '2026-03-09', 'A', 1)"))
        .p(QStringLiteral("v"), ventas_["t201c1"])
        .Ejecuta();
    global(QStringLiteral("TICKET"), "S");
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), estacion);
    TfrmRecuperaVenta dlg;
    dlg.bCotizacion = false;
    const int r = abre(dlg, [&](TfrmRecuperaVenta& d) {
      eligeTipo(d, QStringLiteral("TICKET"));
      QVERIFY(!d.txtCaja->isVisible());
      fakes::Teclea(d.txtNumero, QStringLiteral("201"));
      QTest::keyClick(d.txtNumero, Qt::Key_Return);
    });
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(dlg.sVenta, QString::number(ventas_.value(venta)));
  }

  void valoresDevueltos() {
    global(QStringLiteral("TICKET"), "N");
    TfrmRecuperaVenta dlg;
    const int r = abre(dlg, [&](TfrmRecuperaVenta& d) {
      eligeTipo(d, QStringLiteral("TICKET"));
      d.txtNumero->setFocus();
      fakes::Teclea(d.txtNumero, QStringLiteral("0201"));
      d.txtCaja->clear();
      fakes::Teclea(d.txtCaja, QStringLiteral("2"));
      testenv::clic(d.btnAceptar);
    });
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(dlg.sVenta, QString::number(ventas_["t201c2"]));
    QCOMPARE(dlg.sVentaRef, QStringLiteral("77"));
    QCOMPARE(dlg.sNumero, QStringLiteral("201"));
    QCOMPARE(dlg.sFecha, QStringLiteral("09/03/2026"));
    QCOMPARE(dlg.sHora, QStringLiteral("17:05:09"));
    QCOMPARE(dlg.sTotal, QStringLiteral("80.00"));
    QCOMPARE(dlg.sTipoComp, QStringLiteral("TICKET"));

    TfrmRecuperaVenta otro;
    abre(otro, [&](TfrmRecuperaVenta& d) {
      eligeTipo(d, QStringLiteral("TICKET"));
      fakes::Teclea(d.txtNumero, QStringLiteral("201"));
      d.txtCaja->clear();
      fakes::Teclea(d.txtCaja, QStringLiteral("1"));
      QTest::keyClick(d.txtNumero, Qt::Key_Return);
    });
    QCOMPARE(otro.sTotal, QStringLiteral("1,234.50"));
    QCOMPARE(otro.sVentaRef, QString());
  }

  // The register box starts at the workstation's register, or 1.
  void cajaDeLaEstacion() {
    global(QStringLiteral("TICKET"), "N");
    {
      TfrmRecuperaVenta dlg;
      QCOMPARE(dlg.txtCaja->text(), QStringLiteral("1"));
    }
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("4"));
    TfrmRecuperaVenta dlg;
    QCOMPARE(dlg.txtCaja->text(), QStringLiteral("4"));
  }

  void escapeCancela() {
    TfrmRecuperaVenta dlg;
    const int r = abre(dlg, [&](TfrmRecuperaVenta& d) {
      fakes::Teclea(d.txtNumero, QStringLiteral("201"));
      QTest::keyClick(d.txtNumero, Qt::Key_Escape);
    });
    QCOMPARE(r, ui::mrCancel);
    QCOMPARE(dlg.sVenta, QString());
  }

  // The type chosen is remembered, whatever the rows the next caller offers: a ticket looked
  // up to be copied (five rows) is the type offered to cancel a sale (four rows), never the
  // layaway that stands at its place there. A type the next caller does not offer gives its
  // first row; a remembered place past the last type is APARTADO.
  void renglonRecordado_data() {
    QTest::addColumn<bool>("primeroCotizacion");   // the first caller offers COTIZACION
    QTest::addColumn<QString>("elegido");          // chosen there; empty: the stored value below
    QTest::addColumn<int>("guardado");             // [RecuperaVenta] Comprobante when nothing is chosen
    QTest::addColumn<bool>("luegoCotizacion");     // the next caller offers COTIZACION
    QTest::addColumn<QString>("esperado");
    QTest::newRow("copia y luego cancelación") << true << "TICKET" << 0 << false << "TICKET";
    QTest::newRow("cancelación y luego copia") << false << "NOTA" << 0 << true << "NOTA";
    QTest::newRow("apartado en las dos") << true << "APARTADO" << 0 << false << "APARTADO";
    QTest::newRow("cotización, que la cancelación no ofrece") << true << "COTIZACION" << 0 << false << "FACTURA";
    QTest::newRow("más allá del último tipo") << true << "" << 9 << false << "APARTADO";
  }
  void renglonRecordado() {
    QFETCH(bool, primeroCotizacion);
    QFETCH(QString, elegido);
    QFETCH(int, guardado);
    QFETCH(bool, luegoCotizacion);
    QFETCH(QString, esperado);
    if (elegido.isEmpty()) {
      ini().WriteInteger(QStringLiteral("RecuperaVenta"), QStringLiteral("Comprobante"), guardado);
    } else {
      TfrmRecuperaVenta primero;
      primero.bCotizacion = primeroCotizacion;
      abre(primero, [&](TfrmRecuperaVenta& d) { eligeTipo(d, elegido); });
      QVERIFY(ini().ValueExists(QStringLiteral("RecuperaVenta"), QStringLiteral("Posx")));
    }
    TfrmRecuperaVenta luego;
    luego.bCotizacion = luegoCotizacion;
    abre(luego, [&](TfrmRecuperaVenta& d) { QCOMPARE(d.TipoElegido(), esperado); });
  }

  // Ctrl+B: the ticket found by article fills number and register; Enter then finds the sale,
  // that one also where the type is numbered across registers and the number stands at two
  // registers (numbered per register before the shop switched): register 1 holds another 201.
  void buscarTicket_data() {
    QTest::addColumn<QString>("global");
    QTest::newRow("per register") << "N";
    QTest::newRow("across registers") << "S";
  }
  void buscarTicket() {
    QFETCH(QString, global);
    this->global(QStringLiteral("TICKET"), global == QLatin1String("S") ? "S" : "N");
    db::TSql(*conn_, QStringLiteral("UPDATE ventasdet SET fecha = CURRENT_DATE WHERE venta = :v"))
        .p(QStringLiteral("v"), ventas_["t201c2"])
        .Ejecuta();
    TfrmRecuperaVenta dlg;
    QString comprobante;
    const int r = abre(dlg, [&](TfrmRecuperaVenta& d) {
      eligeTipo(d, QStringLiteral("TICKET"));
      DialogTester::queueModal([&](QDialog& q) {
        auto& busca = static_cast<BuscarTicket::TfrmBuscarTicket&>(q);
        activa(busca);
        comprobante = busca.Comprobante;
        fakes::Teclea(busca.txtCodigo, codigo_);
        QTest::keyClick(busca.txtCodigo, Qt::Key_Return);
        QCOMPARE(busca.Modelo()->rowCount(), 1);
        QTest::keyClick(busca.lstArticulos, Qt::Key_Return);
      });
      d.txtNumero->setFocus();
      QTest::keyClick(d.txtNumero, Qt::Key_B, Qt::ControlModifier);
      QCOMPARE(d.txtNumero->text(), QStringLiteral("201"));
      QCOMPARE(d.txtCaja->text(), QStringLiteral("2"));
      QCOMPARE(d.focusWidget(), d.btnAceptar);
      QTest::keyClick(d.btnAceptar, Qt::Key_Return);
    });
    QCOMPARE(comprobante, QStringLiteral("T"));
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(dlg.sVenta, QString::number(ventas_["t201c2"]));
  }
};

TOLVAR_TEST_MAIN(TestVentaRecupera)
#include "tst_VentaRecupera.moc"
