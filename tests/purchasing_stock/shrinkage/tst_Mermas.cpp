// The shrinkage window driven as a clerk drives it: codes typed, quantities prompted, lines
// that survive a restart, the stock warnings and the save, which writes the mermas rows, the
// stock and its history in one transaction or nothing at all.
#include "support/BasculaPrueba.h"
#include "support/ConteoFixture.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/users/Autoriza.h"
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "fakes/Teclado.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "core/devices/BasculaUnit.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/shrinkage/Mermas.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <stdexcept>

using money::Currency;
using ui::DialogTester;
using Mermas::TfrmMermas;

namespace {

db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

QString valor(const QString& sql) { return testenv::scalar(conn(), sql); }

struct EFallaInyectada : std::runtime_error {
  EFallaInyectada() : std::runtime_error("falla inyectada") {}
};

std::unique_ptr<TfrmMermas> abre()
{
  rezConsts::iUsuarioActual = 1;
  auto frm = std::make_unique<TfrmMermas>(nullptr);
  frm->resize(1366, 700);
  testenv::muestra(frm.get());
  return frm;
}

void captura(TfrmMermas& frm, const QString& codigo)
{
  frm.txtCodigo->setFocus();
  frm.txtCodigo->clear();
  fakes::Teclea(frm.txtCodigo, codigo);
  QTest::keyClick(frm.txtCodigo, Qt::Key_Return);
}

// The next number prompt: texto accepted; null cancels; with rechazado a refused value first.
void tecleaNumero(const QString& texto, bool rechazado = false)
{
  DialogTester::queueModal([=](QDialog& d) {
    auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
    if (rechazado) {
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("999999999999"));
      dlg.btnAceptar->click();
    }
    if (texto.isNull()) {
      dlg.reject();
      return;
    }
    dlg.txtCantidad->selectAll();
    QTest::keyClicks(dlg.txtCantidad, texto);
    dlg.btnAceptar->click();
  });
}

void cantidad(TfrmMermas& frm, const QString& texto, bool rechazado = false)
{
  tecleaNumero(texto, rechazado);
  frm.mnuCantidadClick();
}

QString stock(int articulo)
{
  return valor(QStringLiteral("SELECT existencia FROM almacen_existencia ae JOIN almacenes a ON (a.clave = ae.cveAlmacen) "
                              "WHERE a.nombre = 'TIENDA' AND ae.cveArticulo = %1")
                   .arg(articulo));
}

// The lines in memory and their backup rows: "orden articulo cantidad".
QString lineas(TfrmMermas& frm)
{
  QStringList m;
  for (int i = 0; i < frm.ArticulosManager.Count(); ++i) {
    const auto* l = frm.ArticulosManager.Items(i);
    m << QStringLiteral("%1 %2 %3").arg(l->Orden).arg(l->Clave).arg(l->Cantidad.toSqlText());
  }
  QStringList b;
  db::TSql s(conn(), QStringLiteral("SELECT orden, clave, cantidad FROM MermasBackup ORDER BY orden"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    b << QStringLiteral("%1 %2 %3").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsInteger()).arg(q.Fields(2).AsCurrency().toSqlText());
  return m.join(QLatin1Char(',')) + QStringLiteral(" | ") + b.join(QLatin1Char(','));
}

// The pending rows, "article quantity" in their order, and the same of a window's lines.
QString pendientes()
{
  QStringList r;
  db::TSql s(conn(), QStringLiteral("SELECT articulo, cantidad FROM MermasBackup ORDER BY orden, renglon"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    r << q.Fields(0).AsString().trimmed() + QLatin1Char(' ') + q.Fields(1).AsCurrency().toSqlText();
  return r.join(QLatin1Char(','));
}

QString enPantalla(TfrmMermas& frm)
{
  QStringList r;
  for (int i = 0; i < frm.ArticulosManager.Count(); ++i)
    r << frm.ArticulosManager.Items(i)->Articulo + QLatin1Char(' ') + frm.ArticulosManager.Items(i)->Cantidad.toSqlText();
  return r.join(QLatin1Char(','));
}

// An equivalence row of the article's base unit holding factor base units (none when empty).
void equivalencia(int articulo, const QString& factor)
{
  if (!factor.isEmpty())
    db::TSql(conn(), QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                                    "cantidad_base, codigo) SELECT clave, unidade, 1, unidade, :f, 'M001X' "
                                    "FROM articulos WHERE clave = :a"))
        .c(QStringLiteral("f"), *Currency::parse(factor))
        .p(QStringLiteral("a"), articulo)
        .Ejecuta();
}

// Window A with the lines MERMA A and MERMA B, and window B opened after it, showing both.
void dosCajas(std::unique_ptr<TfrmMermas>& a, std::unique_ptr<TfrmMermas>& b)
{
  a = abre();
  captura(*a, QStringLiteral("M001"));
  captura(*a, QStringLiteral("M002"));
  b = abre();
}

void selecciona(TfrmMermas& frm, int fila)
{
  frm.lstArticulos->setCurrentIndex(frm.lstArticulos->model()->index(fila, 2));
  QCOMPARE(frm.ArticulosManager.FocusedItem, frm.ArticulosManager.Items(fila));
}

QString escritos()
{
  return QStringList{valor(QStringLiteral("SELECT COUNT(*) FROM mermas")),
                     valor(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia")),
                     valor(QStringLiteral("SELECT COUNT(*) FROM HistorialExistenciaDet")),
                     valor(QStringLiteral("SELECT LIST(cveArticulo || ':' || existencia) FROM almacen_existencia"))}
      .join(QLatin1Char(' '));
}

// The message boxes shown since the record was emptied (the prompts left out).
QStringList avisos()
{
  QStringList r;
  for (const ui::DialogRecord& d : DialogTester::records())
    if (d.kind == ui::DialogKind::MessageBox)
      r << d.caption + QStringLiteral(": ") + d.text;
  return r;
}

} // namespace

class tst_Mermas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<testenv::BasculaPrueba> bascula_;
  int a_ = 0;   // M001: stock 100, cost 10.5
  int b_ = 0;   // M002: stock 20

private Q_SLOTS:
  void init()
  {
    testenv::AbreDemo(folder_);
    a_ = testenv::ArticuloConteo(QStringLiteral("M001"), QStringLiteral("MERMA A"), 3, QStringLiteral("100"));
    db::TSql(conn(), QStringLiteral("UPDATE articulos SET ult_costo = 10.5 WHERE clave = :a")).p(QStringLiteral("a"), a_).Ejecuta();
    b_ = testenv::ArticuloConteo(QStringLiteral("M002"), QStringLiteral("MERMA B"), 3, QStringLiteral("20"));
    DialogTester::clear();
  }
  void cleanup()
  {
    bascula_.reset();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    testenv::CierraDemo(folder_);
  }

  // 10.5 x 3: a line cost of 31.50 and the total in the currency's symbol.
  void costos()
  {
    auto frm = abre();
    captura(*frm, QStringLiteral("M001"));
    cantidad(*frm, QStringLiteral("3"));
    QCOMPARE(frm->ArticulosManager.Items(0)->CostoTotal.toSqlText(), QStringLiteral("31.5000"));
    QCOMPARE(frm->txtTotal->text(), QStringLiteral("$31.50"));
    QCOMPARE(frm->lstArticulos->model()->index(0, 6).data().toString(), QStringLiteral("31.50"));
  }

  // The window's keys reach it from the code box, where the clerk types: F10, and Del with an
  // empty box, remove the selected line; Del in a half-typed code edits the code; F2 saves.
  void teclas_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("caja");       // typed before the key, the cursor at its start
    QTest::addColumn<QString>("quedan");     // the pending lines afterwards
    QTest::addColumn<QString>("cajaDespues");
    QTest::newRow("F10") << int(Qt::Key_F10) << "" << "MERMA A 1.0000" << "";
    QTest::newRow("Supr, caja vacía") << int(Qt::Key_Delete) << "" << "MERMA A 1.0000" << "";
    QTest::newRow("Supr, código a medias") << int(Qt::Key_Delete) << "12" << "MERMA A 1.0000,MERMA B 1.0000" << "2";
    QTest::newRow("F2") << int(Qt::Key_F2) << "" << "" << "";
  }
  void teclas()
  {
    QFETCH(int, tecla);
    QFETCH(QString, caja);
    QFETCH(QString, quedan);
    QFETCH(QString, cajaDespues);
    auto frm = abre();
    frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm.get()));
    captura(*frm, QStringLiteral("M001"));
    captura(*frm, QStringLiteral("M002"));
    QCOMPARE(frm->ArticulosManager.FocusedItem, frm->ArticulosManager.Items(1));
    fakes::Teclea(frm->txtCodigo, caja);
    frm->txtCodigo->setCursorPosition(0);
    QCOMPARE(QApplication::focusWidget(), frm->txtCodigo);
    QTest::keyClick(frm->txtCodigo, Qt::Key(tecla));
    QCOMPARE(pendientes(), quedan);
    QCOMPARE(enPantalla(*frm), quedan);
    QCOMPARE(frm->txtCodigo->text(), cajaDespues);
    QCOMPARE(QApplication::focusWidget(), frm->txtCodigo);
  }

  // The grid only shows the lines: when it takes the focus (Tab from the warehouse box), the
  // focus goes back to the code box, so a code scanned next is added.
  void rejillaDevuelveElFoco()
  {
    auto frm = abre();
    frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm.get()));
    captura(*frm, QStringLiteral("M001"));
    frm->cmbAlmacen->setFocus();
    QTest::keyClick(frm->cmbAlmacen, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), frm->txtCodigo);
    fakes::Teclea(QApplication::focusWidget(), QStringLiteral("M002"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(pendientes(), QStringLiteral("MERMA A 1.0000,MERMA B 1.0000"));
  }

  // A save: one mermas row per line, the stock lowered by quantity x factor, one history
  // header of event 5 with three rows per line whose on-change rows carry the factor; the
  // lines and their backup rows gone, also after a restart.
  void guardado_data()
  {
    QTest::addColumn<QStringList>("cantidades");   // lines of M001, in order
    QTest::addColumn<QString>("factor");           // of the base unit; empty: no equivalence row
    QTest::addColumn<QString>("existencia");
    QTest::newRow("sin equivalencia") << QStringList{"2"} << "" << "98";
    QTest::newRow("factor 12") << QStringList{"2"} << "12" << "76";
    QTest::newRow("dos líneas") << QStringList{"1", "2"} << "" << "97";
  }
  void guardado()
  {
    QFETCH(QStringList, cantidades);
    QFETCH(QString, factor);
    QFETCH(QString, existencia);
    equivalencia(a_, factor);
    auto frm = abre();
    for (const QString& c : cantidades) {
      captura(*frm, QStringLiteral("M001"));
      cantidad(*frm, c);
    }
    frm->mnuPagarClick();
    QCOMPARE(stock(a_), existencia);
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM mermas WHERE clave = %1 AND usuario = 1").arg(a_)).toInt(),
             cantidades.size());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) || ' ' || MIN(Evento) FROM HistorialExistencia")), QStringLiteral("1 5"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM HistorialExistenciaDet")).toInt(), 3 * cantidades.size());
    // The stock moved by each on-change row's quantity times its CantidadEqui.
    const QString f = factor.isEmpty() ? QStringLiteral("1") : factor;
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM HistorialExistenciaDet WHERE Modulo = 1 AND CantidadEqui = %1").arg(f))
                 .toInt(),
             cantidades.size());
    QCOMPARE(valor(QStringLiteral("SELECT SUM(Existencia * CantidadEqui) FROM HistorialExistenciaDet WHERE Modulo = 1"))
                 .toDouble(),
             (Currency(100) - *Currency::parse(existencia)).toDouble());
    QCOMPARE(lineas(*frm), QStringLiteral(" | "));
    QCOMPARE(frm->txtTotal->text(), QStringLiteral("$0.00"));
    frm.reset();
    frm = abre();
    QCOMPARE(frm->ArticulosManager.Count(), 0);
  }

  // A line saved in a warehouse where its article has no stock row, as a sale or a purchase
  // there: the row is made, starting from nothing, and holds what was taken out (quantity x
  // factor); the history's before row says it had none (no unit, 0), its after row is the new
  // row's stock, and before less what moved is after.
  void sinFilaDeExistencia_data()
  {
    QTest::addColumn<QString>("factor");   // empty: no equivalence row
    QTest::newRow("sin equivalencia") << "";
    QTest::newRow("factor 12") << "12";
  }
  void sinFilaDeExistencia()
  {
    QFETCH(QString, factor);
    equivalencia(a_, factor);
    const int bodega = testenv::AlmacenConteo(QStringLiteral("BODEGA"));
    auto frm = abre();
    captura(*frm, QStringLiteral("M001"));
    cantidad(*frm, QStringLiteral("2"));
    frm->cmbAlmacen->setCurrentIndex(frm->cmbAlmacen->findText(QStringLiteral("BODEGA")));
    QCOMPARE(frm->cveAlmacenTrabajo, bodega);
    frm->mnuPagarClick();
    const int f = factor.isEmpty() ? 1 : factor.toInt();
    QCOMPARE(stock(a_), QStringLiteral("100"));
    QCOMPARE(valor(QStringLiteral("SELECT CAST(existencia AS INTEGER) FROM almacen_existencia WHERE cveArticulo = %1 "
                                  "AND cveAlmacen = %2")
                       .arg(a_)
                       .arg(bodega)),
             QString::number(-2 * f));
    QCOMPARE(valor(QStringLiteral("SELECT Almacen || ' ' || Evento FROM HistorialExistencia")),
             QStringLiteral("%1 5").arg(bodega));
    const QString u = valor(QStringLiteral("SELECT unidade FROM articulos WHERE clave = %1").arg(a_));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(Modulo || ':' || Unidad || ':' || CAST(Existencia AS INTEGER) || ':' || "
                                  "CAST(CantidadEqui AS INTEGER), ' ') FROM (SELECT * FROM HistorialExistenciaDet "
                                  "ORDER BY Modulo)")),
             QStringLiteral("0:0:0:1 1:%1:2:%2 2:%1:%3:1").arg(u).arg(f).arg(-2 * f));
  }

  // Open lines come back after a restart in their order, the last one focused, with their total.
  void reinicio()
  {
    auto frm = abre();
    captura(*frm, QStringLiteral("M001"));
    cantidad(*frm, QStringLiteral("2"));
    captura(*frm, QStringLiteral("M002"));
    const QString antes = lineas(*frm);
    frm.reset();
    frm = abre();
    QCOMPARE(lineas(*frm), antes);
    QCOMPARE(frm->ArticulosManager.FocusedItem, frm->ArticulosManager.Items(1));
    QCOMPARE(frm->txtTotal->text(), QStringLiteral("$31.00"));
  }

  // "Cancelar" in the quantity prompt changes nothing, also after a refused value; an
  // unknown code adds nothing and stays in the box.
  void sinCambio_data()
  {
    QTest::addColumn<bool>("rechazado");
    QTest::newRow("cancelar") << false;
    QTest::newRow("cancelar tras un valor rechazado") << true;
  }
  void sinCambio()
  {
    QFETCH(bool, rechazado);
    auto frm = abre();
    captura(*frm, QStringLiteral("M001"));
    const QString antes = lineas(*frm);
    cantidad(*frm, QString(), rechazado);
    QCOMPARE(lineas(*frm), antes);
    captura(*frm, QStringLiteral("999999"));
    QCOMPARE(lineas(*frm), antes);
    QCOMPARE(frm->txtCodigo->text(), QStringLiteral("999999"));
  }

  // The warning counts what the lines of the same article take out, not the whole list: 5 of
  // another article do not make a stock of 3 short.
  void aviso()
  {
    db::TSql(conn(), QStringLiteral("UPDATE almacen_existencia SET existencia = 3, minimo = 0, cantidad_cnt = 'S' "
                                    "WHERE cveArticulo = :a"))
        .p(QStringLiteral("a"), a_)
        .Ejecuta();
    auto frm = abre();
    captura(*frm, QStringLiteral("M002"));
    cantidad(*frm, QStringLiteral("5"));
    captura(*frm, QStringLiteral("M001"));
    cantidad(*frm, QStringLiteral("2"));
    QCOMPARE(avisos(), QStringList());
    captura(*frm, QStringLiteral("M001"));
    QCOMPARE(avisos(), QStringList{QStringLiteral("Información: El artículo alcanzó la disponibilidad mínima del almacén")});
    DialogTester::clear();
    captura(*frm, QStringLiteral("M001"));
    QCOMPARE(avisos(), QStringList{QStringLiteral("Información: Artículo sin disponibilidad en el almacén")});
  }

  // Without M20 and with the supervisor's dialog refused, nothing is saved.
  void sinPrivilegio()
  {
    db::TSql(conn(), QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'M20'")).Ejecuta();
    auto frm = abre();
    captura(*frm, QStringLiteral("M001"));
    const QString antes = escritos() + lineas(*frm);
    frm->mnuPagarClick();
    QCOMPARE(escritos() + lineas(*frm), antes);
  }

  // A failure at any step of a save leaves no row, the stock as it was and the lines with
  // their backup rows; the save then goes through once.
  void fallaEnUnPaso_data()
  {
    QTest::addColumn<int>("paso");
    for (int paso = 1; paso <= 7; ++paso)
      QTest::addRow("paso %d", paso) << paso;
  }
  void fallaEnUnPaso()
  {
    QFETCH(int, paso);
    auto frm = abre();
    captura(*frm, QStringLiteral("M001"));
    cantidad(*frm, QStringLiteral("4"));
    captura(*frm, QStringLiteral("M002"));
    const QString antes = escritos();
    const QString enPantalla = lineas(*frm);
    int vistos = 0;
    frm->DespuesDePaso = [&](int n) {
      if (n == paso) {
        ++vistos;
        throw EFallaInyectada();
      }
    };
    QVERIFY_THROWS_EXCEPTION(EFallaInyectada, frm->mnuPagarClick());
    QCOMPARE(vistos, 1);
    QVERIFY(!conn().InTransaction());
    QCOMPARE(escritos(), antes);
    QCOMPARE(lineas(*frm), enPantalla);
    frm->DespuesDePaso = nullptr;
    frm->mnuPagarClick();
    QCOMPARE(stock(a_), QStringLiteral("96"));
    QCOMPARE(stock(b_), QStringLiteral("19"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM mermas")), QStringLiteral("2"));
  }

  // Shrinkage is saved once: two registers showing the same pending line both save; the
  // second finds it saved already, says so, stores nothing and empties its list.
  void seGuardaUnaVez()
  {
    auto frm = abre();
    captura(*frm, QStringLiteral("M001"));
    auto otra = abre();
    QCOMPARE(otra->ArticulosManager.Count(), 1);
    frm->mnuPagarClick();
    QCOMPARE(stock(a_), QStringLiteral("99"));
    DialogTester::clear();
    otra->mnuPagarClick();
    QCOMPARE(avisos(), QStringList{QStringLiteral("Información: Las mermas en pantalla ya fueron guardadas en otra "
                                                  "caja: no se guardan de nuevo.")});
    QCOMPARE(stock(a_), QStringLiteral("99"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM mermas")), QStringLiteral("1"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM HistorialExistencia")), QStringLiteral("1"));
    QCOMPARE(lineas(*otra), QStringLiteral(" | "));
  }

  // A save stores exactly the lines on screen. Windows A and B both show MERMA A and MERMA
  // B; then B adds a line, changes a quantity or removes a line, and A saves: a line B added
  // stays pending for B; a line on screen that B changed or removed stops A's save (nothing
  // stored, A says so and shows the pending lines as they are). Then each window saves what
  // it shows until nothing is pending: every line is stored once.
  void guardaLoQueMuestra_data()
  {
    QTest::addColumn<QString>("enB");          // "agrega" (MERMA A again), "cantidad" (line 0 to 5), "quita" (line 0)
    QTest::addColumn<bool>("detenido");        // A's first save stored nothing
    QTest::addColumn<QString>("quedan");       // pending after A's first save
    QTest::addColumn<QString>("pantallaA");    // A's lines after it
    QTest::addColumn<QString>("guardadas");    // the mermas rows at the end, "article quantity"
    QTest::newRow("agrega") << "agrega" << false << "MERMA A 1.0000" << ""
                            << "M001 1.0000,M001 1.0000,M002 1.0000";
    QTest::newRow("cantidad") << "cantidad" << true << "MERMA A 5.0000,MERMA B 1.0000"
                              << "MERMA A 5.0000,MERMA B 1.0000" << "M001 5.0000,M002 1.0000";
    QTest::newRow("quita") << "quita" << true << "MERMA B 1.0000" << "MERMA B 1.0000" << "M002 1.0000";
  }
  void guardaLoQueMuestra()
  {
    QFETCH(QString, enB);
    QFETCH(bool, detenido);
    QFETCH(QString, quedan);
    QFETCH(QString, pantallaA);
    QFETCH(QString, guardadas);
    std::unique_ptr<TfrmMermas> a, b;
    dosCajas(a, b);
    QCOMPARE(enPantalla(*b), QStringLiteral("MERMA A 1.0000,MERMA B 1.0000"));
    if (enB == QLatin1String("agrega")) {
      captura(*b, QStringLiteral("M001"));
    } else {
      selecciona(*b, 0);
      if (enB == QLatin1String("cantidad"))
        cantidad(*b, QStringLiteral("5"));
      else
        b->mnuEliminarClick();
    }
    DialogTester::clear();
    a->mnuPagarClick();
    const QString detenida = QStringLiteral("Información: Otra caja guardó, quitó o cambió mermas de las que se muestran: "
                                            "no se guardó nada. Se muestran las mermas pendientes como están ahora; "
                                            "revíselas y guarde de nuevo.");
    QCOMPARE(avisos(), detenido ? QStringList{detenida} : QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM mermas")).toInt() == 0, detenido);
    QCOMPARE(pendientes(), quedan);
    QCOMPARE(enPantalla(*a), pantallaA);
    // Each window saves what it shows, again when its save was stopped.
    for (TfrmMermas* w : {a.get(), b.get()})
      for (int vez = 0; vez < 2 && w->ArticulosManager.Count() > 0; ++vez)
        w->mnuPagarClick();
    QCOMPARE(pendientes(), QString());
    QStringList filas;
    db::TSql s(conn(), QStringLiteral("SELECT o.codigo, m.cantidad FROM mermas m JOIN codigos o ON (o.articulo = m.clave) "
                                      "WHERE o.codigo IN ('M001', 'M002') ORDER BY o.codigo, m.cantidad"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      filas << q.Fields(0).AsString().trimmed() + QLatin1Char(' ') + q.Fields(1).AsCurrency().toSqlText();
    QCOMPARE(filas.join(QLatin1Char(',')), guardadas);
    // The stock moved by exactly what was stored.
    QCOMPARE(stock(a_).toInt() + stock(b_).toInt() +
                 valor(QStringLiteral("SELECT CAST(SUM(cantidad) AS INTEGER) FROM mermas")).toInt(),
             120);
  }

  // A line another register stores while this one saves stays pending, even at the same
  // position and of the same article as a line being saved: the save takes away only the rows
  // it read.
  void lineaDeOtraCajaSigue()
  {
    auto frm = abre();
    captura(*frm, QStringLiteral("M001"));
    auto otra = folder_->connect();
    bool insertada = false;
    frm->DespuesDePaso = [&](int n) {
      if (n != 1 || insertada)
        return;
      insertada = true;
      db::TTransaccion tr(*otra);
      db::TSql(*otra, QStringLiteral("INSERT INTO MermasBackup (Clave, Articulo, Unidad, NombreUnidad, ControlInventario, "
                                     "Costo, Tipo, Orden, Cantidad) SELECT clave, desc_larga, unidade, 'PIEZA', 'S', "
                                     "ult_costo, tipo, 0, 2 FROM articulos WHERE clave = :a"))
          .p(QStringLiteral("a"), a_)
          .Ejecuta();
      tr.Commit();
    };
    frm->mnuPagarClick();
    frm->DespuesDePaso = nullptr;
    QVERIFY(insertada);
    QCOMPARE(stock(a_), QStringLiteral("99"));
    QCOMPARE(lineas(*frm), QStringLiteral(" | 0 %1 2.0000").arg(a_));
    // Saved in its turn.
    auto despues = abre();
    despues->mnuPagarClick();
    QCOMPARE(stock(a_), QStringLiteral("97"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM mermas")), QStringLiteral("2"));
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM MermasBackup")), QStringLiteral("0"));
  }

  // A stale screen changes or removes the line it shows, found by its own key: window B shows
  // MERMA A and MERMA B when window A removes MERMA A (or saves both). B's change of MERMA B
  // reaches MERMA B whatever its position now; B's change of a line no longer pending reaches
  // nothing: B says so and shows the pending lines as they are.
  void pantallaVieja_data()
  {
    QTest::addColumn<QString>("enA");          // "quita" the first line, or "guarda"
    QTest::addColumn<QString>("enB");          // "quita" or "cantidad" (5)
    QTest::addColumn<int>("filaB");            // the line of B's screen
    QTest::addColumn<QString>("quedan");       // the pending rows afterwards
    QTest::addColumn<QString>("pantallaB");    // B's lines afterwards
    QTest::addColumn<bool>("aviso");
    QTest::newRow("quita la siguiente") << "quita" << "quita" << 1 << "" << "MERMA A 1.0000" << false;
    QTest::newRow("cambia la siguiente") << "quita" << "cantidad" << 1 << "MERMA B 5.0000"
                                         << "MERMA A 1.0000,MERMA B 5.0000" << false;
    QTest::newRow("quita la quitada") << "quita" << "quita" << 0 << "MERMA B 1.0000" << "MERMA B 1.0000" << true;
    QTest::newRow("cambia la quitada") << "quita" << "cantidad" << 0 << "MERMA B 1.0000" << "MERMA B 1.0000" << true;
    QTest::newRow("quita una guardada") << "guarda" << "quita" << 1 << "" << "" << true;
    QTest::newRow("cambia una guardada") << "guarda" << "cantidad" << 0 << "" << "" << true;
  }
  void pantallaVieja()
  {
    QFETCH(QString, enA);
    QFETCH(QString, enB);
    QFETCH(int, filaB);
    QFETCH(QString, quedan);
    QFETCH(QString, pantallaB);
    QFETCH(bool, aviso);
    std::unique_ptr<TfrmMermas> a, b;
    dosCajas(a, b);
    QCOMPARE(enPantalla(*b), QStringLiteral("MERMA A 1.0000,MERMA B 1.0000"));
    if (enA == QLatin1String("quita")) {
      selecciona(*a, 0);
      a->mnuEliminarClick();
      QCOMPARE(pendientes(), QStringLiteral("MERMA B 1.0000"));
    } else {
      a->mnuPagarClick();
    }
    DialogTester::clear();
    selecciona(*b, filaB);
    if (enB == QLatin1String("quita"))
      b->mnuEliminarClick();
    else
      cantidad(*b, QStringLiteral("5"));
    QCOMPARE(pendientes(), quedan);
    QCOMPARE(enPantalla(*b), pantallaB);
    const QString texto = QStringLiteral("Información: La merma seleccionada ya no está pendiente: otra caja la guardó o "
                                         "la quitó. Se muestran las mermas pendientes.");
    QCOMPARE(avisos().contains(texto), aviso);
    const bool guardadas = enA == QLatin1String("guarda");
    QCOMPARE(stock(a_), guardadas ? QStringLiteral("99") : QStringLiteral("100"));
    QCOMPARE(stock(b_), guardadas ? QStringLiteral("19") : QStringLiteral("20"));
  }

  // The history is written under the stock row's lock: another register that moves the stock
  // while the save runs waits for it (here it gives up after its lock time-out), so the
  // history's before less what moved is its after, and its after is the stock.
  void historialBajoBloqueo()
  {
    auto frm = abre();
    captura(*frm, QStringLiteral("M001"));
    cantidad(*frm, QStringLiteral("2"));
    auto otra = folder_->connect();
    otra->LockTimeout = 1;
    bool intentado = false;
    frm->DespuesDePaso = [&](int n) {
      if (n != 2 || intentado)
        return;
      intentado = true;
      try {
        db::TTransaccion tr(*otra);
        db::TSql(*otra, QStringLiteral("UPDATE almacen_existencia SET existencia = existencia - 5 "
                                       "WHERE cveArticulo = :a"))
            .p(QStringLiteral("a"), a_)
            .Ejecuta();
        tr.Commit();
      } catch (const std::exception&) {
      }
    };
    frm->mnuPagarClick();
    QVERIFY(intentado);
    QCOMPARE(valor(QStringLiteral("SELECT CAST(b.existencia - m.existencia * m.cantidadequi - a.existencia AS INTEGER) "
                                  "FROM HistorialExistenciaDet b "
                                  "JOIN HistorialExistenciaDet m ON (m.historial = b.historial AND m.modulo = 1) "
                                  "JOIN HistorialExistenciaDet a ON (a.historial = b.historial AND a.modulo = 2) "
                                  "WHERE b.modulo = 0")),
             QStringLiteral("0"));
    QCOMPARE(valor(QStringLiteral("SELECT CAST(existencia AS INTEGER) FROM HistorialExistenciaDet WHERE modulo = 2")),
             valor(QStringLiteral("SELECT CAST(existencia AS INTEGER) FROM almacen_existencia WHERE cveArticulo = %1")
                       .arg(a_)));
  }

  // A bulk line takes its quantity from the scale: the reading requested when the line is
  // added sets it, with "." as the decimal point whatever the locale; a reading without a digit
  // is no reading (the line keeps its quantity and the next reading still counts); a negative
  // or garbled reading is refused with the till's message, and the next reading still counts.
  void pesoDeLaBascula_data()
  {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QList<QByteArray>>("lecturas");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QStringList>("textos");
    QTest::newRow("reading") << "es_MX" << QList<QByteArray>{"  12.50 kg\r"} << "12.5000" << QStringList();
    QTest::newRow("comma locale") << "de_DE" << QList<QByteArray>{"  12.50 kg\r"} << "12.5000" << QStringList();
    QTest::newRow("no digit, then a reading") << "es_MX" << QList<QByteArray>{" kg\r", "3.5\r"} << "3.5000"
                                              << QStringList();
    QTest::newRow("no digit alone") << "de_DE" << QList<QByteArray>{"---\r"} << "1.0000" << QStringList();
    QTest::newRow("negative alone") << "es_MX" << QList<QByteArray>{"-0.500kg\r"} << "1.0000"
                                    << QStringList{"'-0.500kg' no es un valor numérico válido"};
    QTest::newRow("negative, then a reading") << "es_MX" << QList<QByteArray>{"-0.500kg\r", "3.5\r"} << "3.5000"
                                              << QStringList{"'-0.500kg' no es un valor numérico válido"};
    // Nothing on the plate yet, or more than [Config] CantidadMaxima, is no shrinkage: as a
    // typed quantity, it leaves the line as it was; told once, and the next reading counts.
    QTest::newRow("empty plate alone") << "es_MX" << QList<QByteArray>{"0.000kg\r"} << "1.0000"
                                       << QStringList{"La cantidad es Incorrecta!!!"};
    QTest::newRow("empty plate, then a reading") << "es_MX" << QList<QByteArray>{"0.000kg\r", "0.000kg\r", "3.5\r"}
                                                 << "3.5000" << QStringList{"La cantidad es Incorrecta!!!"};
    QTest::newRow("above the maximum") << "es_MX" << QList<QByteArray>{"99999999.000kg\r"} << "1.0000"
                                       << QStringList{"La cantidad es Incorrecta!!!"};
  }
  void pesoDeLaBascula()
  {
    QFETCH(QString, locale);
    QFETCH(QList<QByteArray>, lecturas);
    QFETCH(QString, cantidad);
    QFETCH(QStringList, textos);
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QLocale::setDefault(QLocale(locale));
    const int granel = testenv::ArticuloConteo(QStringLiteral("M003"), QStringLiteral("MERMA GRANEL"), 0, QStringLiteral("50"));
    auto frm = abre();
    captura(*frm, QStringLiteral("M003"));
    QCOMPARE(frm->ArticulosManager.Count(), 1);
    QTRY_COMPARE(bascula_->Equipo().polls(), 1);
    for (const QByteArray& l : lecturas) {
      bascula_->Equipo().write(l);
      QTest::qWait(150);
    }
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->Cantidad.toSqlText(), cantidad);
    QCOMPARE(lineas(*frm), QStringLiteral("0 %1 %2 | 0 %1 %2").arg(granel).arg(cantidad));
    QStringList vistos;
    for (const ui::DialogRecord& d : DialogTester::records())
      vistos << d.text;
    QCOMPARE(vistos, textos);
    // "Cantidad" does not open the prompt for a bulk line while the scale is in use.
    frm->mnuCantidadClick();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(frm->ArticulosManager.Items(0)->Cantidad.toSqlText(), cantidad);
  }

  // A scale read continuously that keeps sending a reading that is no weight: the refusal is
  // told once for the request (the bulk line captured, or Ctrl+P), not again with every
  // reading; the request stays open and the first weight becomes the line's quantity and its
  // stored row. A new request is told again.
  void pesoContinuoQueNoEsPeso_data()
  {
    QTest::addColumn<bool>("conCtrlP");
    QTest::newRow("linea capturada") << false;
    QTest::newRow("Ctrl+P") << true;
  }
  void pesoContinuoQueNoEsPeso()
  {
    QFETCH(bool, conCtrlP);
    const QByteArray negativa("ST,GS, -0.500 kg\r");
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->AbreContinua(negativa);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    const int granel = testenv::ArticuloConteo(QStringLiteral("M003"), QStringLiteral("MERMA GRANEL"), 0, QStringLiteral("50"));
    auto frm = abre();
    if (conCtrlP) {
      bascula_->Equipo().setFrame(QByteArray("  2.000 kg\r"));
      captura(*frm, QStringLiteral("M003"));
      QTRY_VERIFY(!frm->RQPeso);
      QVERIFY(bascula_->Envia(negativa));
      QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    } else {
      captura(*frm, QStringLiteral("M003"));
    }
    QCOMPARE(frm->ArticulosManager.Count(), 1);
    QTest::qWait(1000);   // some ten readings more
    QStringList vistos;
    for (const ui::DialogRecord& d : DialogTester::records())
      vistos << d.text;
    QCOMPARE(vistos, QStringList{QStringLiteral("'ST,GS, -0.500 kg' no es un valor numérico válido")});
    QVERIFY(frm->RQPeso);

    bascula_->Equipo().setFrame(QByteArray("  3.500 kg\r"));
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->Cantidad.toSqlText(), QStringLiteral("3.5000"));
    QCOMPARE(lineas(*frm), QStringLiteral("0 %1 3.5000 | 0 %1 3.5000").arg(granel));
    QVERIFY(!frm->RQPeso);
    QCOMPARE(DialogTester::records().size(), 1);

    QVERIFY(bascula_->Envia(negativa));
    QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    QTest::qWait(500);
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(frm->ArticulosManager.Items(0)->Cantidad.toSqlText(), QStringLiteral("3.5000"));
  }

  // A scale set to take its terminator after each request ([REZ] SendDelimiter) gets it from
  // this window's request too, as from the till's: without it such a scale never answers.
  void pedidoConTerminador()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray("  0.750 kg\r"), {{QStringLiteral("SendDelimiter"), QStringLiteral("1")}});
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    testenv::ArticuloConteo(QStringLiteral("M003"), QStringLiteral("MERMA GRANEL"), 0, QStringLiteral("50"));
    auto frm = abre();
    captura(*frm, QStringLiteral("M003"));
    QTRY_VERIFY2(bascula_->Equipo().received().startsWith("P\r"), bascula_->Equipo().received().constData());
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->Cantidad.toSqlText(), QStringLiteral("0.7500"));
    bascula_->Equipo().clear();
    bascula_->Equipo().setFrame(QByteArray("  1.500 kg\r"));
    QTest::keyClick(frm->txtCodigo, Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY2(bascula_->Equipo().received().startsWith("P\r"), bascula_->Equipo().received().constData());
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->Cantidad.toSqlText(), QStringLiteral("1.5000"));
  }

  // A scale that sends nothing for the bulk line's request is told after the wait; the line
  // keeps its quantity and the weight the scale sends later is still taken, without another
  // message.
  void basculaQueNoResponde()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    const int granel = testenv::ArticuloConteo(QStringLiteral("M003"), QStringLiteral("MERMA GRANEL"), 0, QStringLiteral("50"));
    auto frm = abre();
    captura(*frm, QStringLiteral("M003"));
    QCOMPARE(frm->ArticulosManager.Count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(DialogTester::records().size(), 1, BasculaUnit::kEsperaRespuestaMs + 2000);
    QCOMPARE(DialogTester::records().front().text, BasculaUnit::SinRespuesta());
    QVERIFY(frm->RQPeso);
    bascula_->Equipo().write(QByteArray("  0.750 kg\r"));
    QTRY_COMPARE(frm->ArticulosManager.Items(0)->Cantidad.toSqlText(), QStringLiteral("0.7500"));
    QCOMPARE(lineas(*frm), QStringLiteral("0 %1 0.7500 | 0 %1 0.7500").arg(granel));
    QCOMPARE(DialogTester::records().size(), 1);
  }

  // A work warehouse in config.ini longer than a warehouse's name opens the window (on no
  // warehouse), and a longer name typed into the warehouse box shows no engine error at every
  // key: the box holds what a name holds, and such a name is no warehouse.
  void almacenMasLargoQueSuColumna()
  {
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"), QString(60, QLatin1Char('X')));
    auto frm = abre();
    QCOMPARE(frm->cveAlmacenTrabajo, 0);
    DialogTester::clear();
    frm->cmbAlmacen->lineEdit()->clear();
    QTest::keyClicks(frm->cmbAlmacen->lineEdit(), QString(55, QLatin1Char('B')));
    QVERIFY(DialogTester::records().isEmpty());
    QCOMPARE(frm->cmbAlmacen->currentText(), QString(50, QLatin1Char('B')));
    QCOMPARE(frm->cveAlmacenTrabajo, 0);
  }

  // A slow scale: two bulk lines added, and before the weight of the second arrives the clerk
  // selects the first (Up). The weight is the second's, the article on the plate: the first
  // keeps its quantity, on screen and stored.
  void pesoParaLaLineaQueLoPidio()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    const int primero = testenv::ArticuloConteo(QStringLiteral("M003"), QStringLiteral("MERMA GRANEL"), 0, QStringLiteral("50"));
    const int segundo = testenv::ArticuloConteo(QStringLiteral("M004"), QStringLiteral("OTRA GRANEL"), 0, QStringLiteral("50"));
    auto frm = abre();
    captura(*frm, QStringLiteral("M003"));
    captura(*frm, QStringLiteral("M004"));
    QCOMPARE(frm->ArticulosManager.Count(), 2);
    QTest::keyClick(frm->txtCodigo, Qt::Key_Up);
    QCOMPARE(frm->ArticulosManager.FocusedItem, frm->ArticulosManager.Items(0));
    bascula_->Equipo().write(QByteArray("  0.750 kg\r"));
    QTRY_COMPARE(frm->ArticulosManager.Items(1)->Cantidad.toSqlText(), QStringLiteral("0.7500"));
    QCOMPARE(lineas(*frm),
             QStringLiteral("0 %1 1.0000,1 %2 0.7500 | 0 %1 1.0000,1 %2 0.7500").arg(primero).arg(segundo));
  }

  // A clerk without M20 saves only when a supervisor authorizes at the dialog; a refusal, a
  // wrong password or Cancel save nothing and keep the lines.
  void supervisorM20_data()
  {
    QTest::addColumn<QString>("contra");   // typed by the supervisor ADMIN; null: Cancel
    QTest::addColumn<bool>("guarda");
    QTest::newRow("granted") << "quilt" << true;
    QTest::newRow("wrong password") << "otra" << false;
    QTest::newRow("cancelled") << QString() << false;
  }
  void supervisorM20()
  {
    QFETCH(QString, contra);
    QFETCH(bool, guarda);
    db::TSql(conn(), QStringLiteral("INSERT INTO usuarios (clave, login, contra, nombre, TipoUsuario, estatus) "
                                    "VALUES (2, 'MERMAS', :c, 'CAPTURISTA', 0, 'A')"))
        .p(QStringLiteral("c"), rezFunc::CifraTexto(QStringLiteral("caja"), rezFunc::ObtieneLlaveUsuarios()))
        .Ejecuta();
    auto frm = abre();
    frm->iUsuario = 2;
    captura(*frm, QStringLiteral("M001"));
    cantidad(*frm, QStringLiteral("4"));
    const QString antes = escritos() + lineas(*frm);
    DialogTester::clear();
    DialogTester::queueModal([contra](QDialog& d) {
      QCOMPARE(d.objectName(), QStringLiteral("frmAutoriza"));
      auto& dlg = static_cast<Autoriza::TfrmAutoriza&>(d);
      if (contra.isNull()) {
        dlg.reject();
        return;
      }
      fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("ADMIN"));
      fakes::Teclea(dlg.txtContra, contra);
      dlg.btnAceptar->click();
      if (dlg.isVisible())
        dlg.reject();
    });
    frm->mnuPagarClick();
    QCOMPARE(DialogTester::pendingModals(), 0);
    if (guarda) {
      QCOMPARE(stock(a_), QStringLiteral("96"));
      QCOMPARE(valor(QStringLiteral("SELECT usuario || ' ' || cantidad FROM mermas")), QStringLiteral("2 4.0000"));
      QCOMPARE(lineas(*frm), QStringLiteral(" | "));
    } else {
      QCOMPARE(escritos() + lineas(*frm), antes);
      QCOMPARE(stock(a_), QStringLiteral("100"));
    }
    DialogTester::clear();
  }
};

TOLVAR_TEST_MAIN(tst_Mermas)
#include "tst_Mermas.moc"
