// The purchase screen's line entry, typed as an administrator types: quantity prefixes,
// equivalence codes, expense documents, the supplier's articles, unknown codes, the same
// article twice, the cost and quantity prompts, line deletion and a weight from a scale
// behind a pseudo-terminal. Each line must be on screen exactly when its ComprasBackupDet row is.
#include "support/BasculaPrueba.h"
#include "support/PantallaCompras.h"
#include "support/TecleaNumero.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "catalogue/ArticuloBusq.h"
#include "core/devices/BasculaUnit.h"
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "fakes/SerialLink.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/Compras.h"
#include "purchasing_stock/purchases/ComprasTypes.h"
#include "sales/screen/VentasRejilla.h"

#include <QCheckBox>
#include <QLabel>
#include <QTreeView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using money::Currency;
using ui::DialogTester;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

db::TZConnection& conn() { return dm::dmDatos->sqlBase; }

ini::TIniFile config() { return ini::TIniFile(rezConsts::ArchivoConfiguracion()); }

// The stored rows of the current purchase: "orden cantidad costo costounitario importe".
QStringList filas(Compras::TfrmCompras& frm)
{
  db::TSql s(conn(), QStringLiteral("SELECT orden, cantidad, costo, costounitario, importe FROM ComprasBackupDet "
                                    "WHERE ticket = :t AND caja = :c AND usuario = :u ORDER BY orden"));
  s.p(QStringLiteral("t"), frm.CurrentCompra->Ticket).p(QStringLiteral("c"), frm.iCaja).p(QStringLiteral("u"), frm.iUsuario);
  QStringList r;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    r << QStringLiteral("%1 %2 %3 %4 %5")
             .arg(q.Fields(0).AsInteger())
             .arg(q.Fields(1).AsCurrency().toSqlText(), q.Fields(2).AsCurrency().toSqlText(),
                  q.Fields(3).AsCurrency().toSqlText(), q.Fields(4).AsCurrency().toSqlText());
  return r;
}

// A purchase of 4 lines of PC-1 (quantities 1 to 4 at 10) on screen, the 2nd selected.
std::unique_ptr<Compras::TfrmCompras> cuatroRenglones()
{
  testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA"), 3, QStringLiteral("10"));
  auto frm = testenv::AbreCompras();
  for (int i = 1; i <= 4; ++i) {
    if (i > 1)
      DialogTester::queueAnswer(ui::IDYES);
    testenv::CapturaCompra(*frm, QString::number(i) + QStringLiteral("*PC-1"));
  }
  frm->CurrentCompra->FocusedItem = frm->CurrentCompra->GetItem(1);
  frm->SeleccionaRenglon();
  return frm;
}

// Another workstation of this register and user removed the purchase's first line: its row
// goes and the later rows move up.
void primeroQuitadoEnOtraEstacion(Compras::TfrmCompras& frm)
{
  db::TSql(conn(), QStringLiteral("DELETE FROM ComprasBackupDet WHERE ticket = :t AND orden = 0"))
      .p(QStringLiteral("t"), frm.CurrentCompra->Ticket)
      .Ejecuta();
  db::TSql(conn(), QStringLiteral("UPDATE ComprasBackupDet SET orden = orden - 1 WHERE ticket = :t"))
      .p(QStringLiteral("t"), frm.CurrentCompra->Ticket)
      .Ejecuta();
}

// The lines on screen, as the rows store them.
QStringList lineas(Compras::TfrmCompras& frm)
{
  QStringList r;
  for (const auto& l : frm.CurrentCompra->List())
    r << QStringLiteral("%1 %2 %3 %4 %5")
             .arg(l->Index)
             .arg(l->Cantidad.toSqlText(), l->Costo.toSqlText(), l->CostoUnitario.toSqlText(), l->Importe.toSqlText());
  return r;
}

} // namespace

class TestComprasCodigo : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<testenv::BasculaPrueba> bascula_;

private slots:
  void init() { testenv::AbreDemo(folder_); }

  void cleanup()
  {
    bascula_.reset();
    QLocale::setDefault(QLocale::c());
    testenv::CierraDemo(folder_);
  }

  // What one typed code adds, with the document type and the article type it meets.
  void captura_data()
  {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<int>("tipoArticulo");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("respuesta");   // to the question asked, 0: none
    QTest::addColumn<QStringList>("esperadas");   // lines "orden cantidad costo costounitario importe"
    QTest::addColumn<QString>("caja");    // the code box afterwards
    QTest::addColumn<QStringList>("textos");

    const QString noExiste = QStringLiteral("Cancelar: El articulo no existe, desea darlo de alta?");
    QTest::newRow("prefijo 3") << "3*PC-1" << 3 << "MERCANCIA" << "" << 0
                               << QStringList{"0 3.0000 10.0000 10.0000 30.0000"} << "" << QStringList();
    const QString incorrecta = QStringLiteral("Error en Cantidad: La cantidad es Incorrecta!!!");
    QTest::newRow("prefijo 0 rechazado") << "0*PC-1" << 3 << "MERCANCIA" << "" << 0 << QStringList() << "0*PC-1"
                                         << QStringList{incorrecta};
    QTest::newRow("sin prefijo") << "PC-1" << 3 << "MERCANCIA" << "" << 0
                                 << QStringList{"0 1.0000 10.0000 10.0000 10.0000"} << "" << QStringList();
    QTest::newRow("prefijo vacío") << "*PC-1" << 3 << "MERCANCIA" << "" << 0 << QStringList() << "*PC-1"
                                   << QStringList();
    QTest::newRow("prefijo x") << "x*PC-1" << 3 << "MERCANCIA" << "" << 0 << QStringList() << "x*PC-1"
                               << QStringList{incorrecta};
    QTest::newRow("2.5 con coma regional") << "2.5*PC-1" << 0 << "MERCANCIA" << "de_DE" << 0
                                           << QStringList{"0 2.5000 10.0000 10.0000 25.0000"} << "" << QStringList();
    QTest::newRow("caja de 12") << "PC-CAJA" << 3 << "MERCANCIA" << "" << 0
                                << QStringList{"0 1.0000 120.0000 10.0000 120.0000"} << "" << QStringList();
    QTest::newRow("gasto en GASTO") << "PC-1" << 4 << "GASTO" << "" << 0
                                    << QStringList{"0 1.0000 10.0000 10.0000 10.0000"} << "" << QStringList();
    QTest::newRow("normal en GASTO") << "PC-1" << 3 << "GASTO" << "" << int(ui::IDCANCEL) << QStringList() << ""
                                     << QStringList{noExiste};
    QTest::newRow("gasto en MERCANCIA") << "PC-1" << 4 << "MERCANCIA" << "" << int(ui::IDCANCEL) << QStringList()
                                        << "" << QStringList{noExiste};
    QTest::newRow("código desconocido") << "NO-EXISTE" << 3 << "MERCANCIA" << "" << int(ui::IDCANCEL)
                                        << QStringList() << "" << QStringList{noExiste};
  }
  void captura()
  {
    QFETCH(QString, tecleado);
    QFETCH(int, tipoArticulo);
    QFETCH(QString, documento);
    QFETCH(QString, locale);
    QFETCH(int, respuesta);
    QFETCH(QStringList, esperadas);
    QFETCH(QString, caja);
    QFETCH(QStringList, textos);
    const int art = testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA"), tipoArticulo,
                                            QStringLiteral("10"));
    testenv::CajaCompra(art, QStringLiteral("PC-CAJA"), QStringLiteral("12"));
    if (!locale.isEmpty())
      QLocale::setDefault(QLocale(locale));
    auto frm = testenv::AbreCompras();
    frm->CurrentCompra->TipoDocumento = documento;
    if (respuesta)
      DialogTester::queueAnswer(respuesta);
    testenv::CapturaCompra(*frm, tecleado);

    QCOMPARE(testenv::mensajes(), textos);
    QCOMPARE(lineas(*frm), esperadas);
    QCOMPARE(filas(*frm), esperadas);
    QCOMPARE(frm->Modelo->rowCount(), esperadas.size());
    QCOMPARE(frm->txtCodigo->text(), caja);
    if (tecleado.startsWith(QLatin1Char('*')))
      QCOMPARE(frm->txtCodigo->selectedText(), caja);   // selected, ready to be typed over
    if (tecleado == QStringLiteral("PC-CAJA")) {
      const auto& l = *frm->CurrentCompra->List().front();
      QCOMPARE(l.CantidadEqui, c("12"));
      QVERIFY(l.IsEquivalencia);
      QCOMPARE(l.NombreUnidad, QStringLiteral("CAJA"));
      QCOMPARE(l.NombreUnidadBase, QStringLiteral("PIEZA"));
    }
  }

  // A typed quantity is never guessed: what is no number, 0, negative or above [Config]
  // CantidadMaxima (a garbage setting keeps 10,000,000) is refused with its message and the
  // text stays selected; a line whose amount would overflow the purchase's total (the tenth
  // of 10,000,000 x $10,000,000) is refused too, and the total stays what the lines add up to.
  void cantidadTecleada_data()
  {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("maxima");   // [Config] CantidadMaxima; null: none
    QTest::addColumn<int>("previas");      // lines of 10,000,000 x $10,000,000 typed before
    QTest::addColumn<QString>("mensaje");  // null: the line is added
    const QString incorrecta = QStringLiteral("La cantidad es Incorrecta!!!");
    const QString excede = QStringLiteral("El importe excede el máximo que la compra puede registrar.");
    QTest::newRow("0") << "0*PC-1" << QString() << 0 << incorrecta;
    QTest::newRow("abc") << "abc*PC-1" << QString() << 0 << incorrecta;
    QTest::newRow("1e12") << "1e12*PC-1" << QString() << 0 << incorrecta;
    QTest::newRow("30 dígitos") << "123456789012345678901234567890*PC-1" << QString() << 0 << incorrecta;
    QTest::newRow("-5") << "-5*PC-1" << QString() << 0 << "La cantidad no puede ser negativa.";
    QTest::newRow("sobre el máximo") << "10000000.01*PC-1" << QString() << 0 << incorrecta;
    QTest::newRow("el máximo") << "10000000*PC-1" << QString() << 0 << QString();
    QTest::newRow("máximo abc, 20 millones") << "20000000*PC-1" << "abc" << 0 << incorrecta;
    QTest::newRow("máximo abc, 5") << "5*PC-1" << "abc" << 0 << QString();
    QTest::newRow("máximo -1, 5") << "5*PC-1" << "-1" << 0 << QString();
    QTest::newRow("novena línea enorme") << "10000000*PC-GRANDE" << QString() << 8 << QString();
    QTest::newRow("décima línea desborda") << "10000000*PC-GRANDE" << QString() << 9 << excede;
  }
  void cantidadTecleada()
  {
    QFETCH(QString, tecleado);
    QFETCH(QString, maxima);
    QFETCH(int, previas);
    QFETCH(QString, mensaje);
    if (!maxima.isNull())
      config().WriteString(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), maxima);
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA"), 3, QStringLiteral("10"));
    testenv::ArticuloCompra(QStringLiteral("PC-GRANDE"), QStringLiteral("ARTICULO CARO"), 3, QStringLiteral("10000000"));
    auto frm = testenv::AbreCompras();
    for (int i = 0; i < previas; ++i) {
      if (i > 0)
        DialogTester::queueAnswer(ui::IDYES);   // the same article again
      testenv::CapturaCompra(*frm, QStringLiteral("10000000*PC-GRANDE"));
    }
    QCOMPARE(frm->CurrentCompra->Count(), previas);
    const Currency antes = frm->rTotal;
    DialogTester::clear();
    if (previas > 0)
      DialogTester::queueAnswer(ui::IDYES);
    testenv::CapturaCompra(*frm, tecleado);

    QStringList errores;
    for (const ui::DialogRecord& d : DialogTester::records())
      if (d.caption == QStringLiteral("Error en Cantidad"))
        errores << d.text;
    QCOMPARE(errores, mensaje.isNull() ? QStringList() : QStringList{mensaje});
    const int esperadas = previas + (mensaje.isNull() ? 1 : 0);
    QCOMPARE(frm->CurrentCompra->Count(), esperadas);
    QCOMPARE(filas(*frm), lineas(*frm));
    QCOMPARE(frm->Modelo->rowCount(), esperadas);
    Currency suma;
    for (const auto& l : frm->CurrentCompra->List())
      suma = suma + l->Importe;
    QVERIFY(suma >= Currency());
    QCOMPARE(frm->rTotal, suma);
    if (!mensaje.isNull()) {
      QCOMPARE(frm->rTotal, antes);
      QCOMPARE(frm->txtCodigo->text(), tecleado);
      QCOMPARE(frm->txtCodigo->selectedText(), tecleado);
    }
  }

  // The cost (F5) or quantity (F7) of the selected line that would make the purchase's total
  // overflow is refused with a message; the line and its row keep their values.
  void promptQueDesborda_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("tecleadoLinea");   // the last line, typed before the prompt
    QTest::newRow("costo") << int(Qt::Key_F5) << "10000000" << "10000000*PC-1";
    QTest::newRow("cantidad") << int(Qt::Key_F7) << "10000000" << "1*PC-GRANDE";
  }
  void promptQueDesborda()
  {
    QFETCH(int, tecla);
    QFETCH(QString, tecleado);
    QFETCH(QString, tecleadoLinea);
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA"), 3, QStringLiteral("10"));
    testenv::ArticuloCompra(QStringLiteral("PC-GRANDE"), QStringLiteral("ARTICULO CARO"), 3, QStringLiteral("10000000"));
    auto frm = testenv::AbreCompras();
    for (int i = 0; i < 9; ++i) {
      if (i > 0)
        DialogTester::queueAnswer(ui::IDYES);
      testenv::CapturaCompra(*frm, QStringLiteral("10000000*PC-GRANDE"));
    }
    DialogTester::queueAnswer(ui::IDYES);
    testenv::CapturaCompra(*frm, tecleadoLinea);
    QCOMPARE(frm->CurrentCompra->Count(), 10);
    const QStringList antes = lineas(*frm);
    const Currency total = frm->rTotal;
    DialogTester::clear();
    testenv::ContestaNumero(tecleado);
    testenv::PulsaCompra(*frm, tecla);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(testenv::mensajes(),
             QStringList{QStringLiteral("Error en Cantidad: El importe excede el máximo que la compra puede registrar.")});
    QCOMPARE(lineas(*frm), antes);
    QCOMPARE(filas(*frm), antes);
    QCOMPARE(frm->rTotal, total);
  }

  // An unknown code offers the article window in insert mode with that code.
  void codigoDesconocidoAbreAlta()
  {
    auto frm = testenv::AbreCompras();
    DialogTester::queueAnswer(ui::IDOK);
    QString modal;
    DialogTester::queueModalResult([&modal](QDialog& d) {
      modal = d.objectName();
      return int(QDialog::Rejected);
    });
    testenv::CapturaCompra(*frm, QStringLiteral("NUEVO-77"));
    QCOMPARE(DialogTester::pendingModals(), 0);
    QVERIFY(!modal.isEmpty());
    QCOMPARE(frm->CurrentCompra->Count(), 0);
    QCOMPARE(frm->txtCodigo->text(), QString());
  }

  // With [Compras] ArtProveedor only the purchase supplier's articles are taken, at the
  // supplier's cost, by their own code or by a box code; any other is refused before
  // anything else is looked up.
  void articulosDelProveedor_data()
  {
    QTest::addColumn<bool>("surtido");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QStringList>("textos");
    QTest::addColumn<int>("lineas");
    const QStringList ajeno{QStringLiteral("Artículo Erroneo: El artículo no corresponde al proveedor seleccionado.")};
    QTest::newRow("del proveedor") << true << "PC-1" << QStringList() << 1;
    QTest::newRow("caja del proveedor") << true << "PC-1-CJ" << QStringList() << 1;
    QTest::newRow("ajeno") << false << "PC-1" << ajeno << 0;
    QTest::newRow("caja ajena") << false << "PC-1-CJ" << ajeno << 0;
  }
  void articulosDelProveedor()
  {
    QFETCH(bool, surtido);
    QFETCH(QString, codigo);
    QFETCH(QStringList, textos);
    QFETCH(int, lineas);
    config().WriteString(QStringLiteral("Compras"), QStringLiteral("ArtProveedor"), QStringLiteral("1"));
    const int art = testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA"), 3,
                                            QStringLiteral("10"));
    testenv::CajaCompra(art, QStringLiteral("PC-1-CJ"), QStringLiteral("12"));
    const int prov = testenv::ProveedorCompra(QStringLiteral("PROVEEDOR COMPRAS"));
    const int otro = testenv::ProveedorCompra(QStringLiteral("OTRO PROVEEDOR"));
    testenv::SurteCompra(art, surtido ? prov : otro, QStringLiteral("8.5"));
    auto frm = testenv::AbreCompras();
    frm->CurrentCompra->CveProveedor = prov;
    testenv::CapturaCompra(*frm, codigo);
    QCOMPARE(testenv::mensajes(), textos);
    QCOMPARE(frm->CurrentCompra->Count(), lineas);
    QCOMPARE(frm->txtCodigo->text(), QString());
    if (lineas) {
      const auto& l = *frm->CurrentCompra->List().front();
      QCOMPARE(l.Clave, art);
      QCOMPARE(l.CantidadEqui, c(codigo.endsWith(QLatin1String("-CJ")) ? "12" : "1"));
      if (!l.IsEquivalencia)
        QCOMPARE(l.Costo, c("8.5"));
    }
  }

  // With [Config] FindInCode an unknown text becomes a description search (message 1929):
  // the article chosen is added with the quantity typed before "*".
  void busquedaPorDescripcion()
  {
    config().WriteString(QStringLiteral("Config"), QStringLiteral("FindInCode"), QStringLiteral("1"));
    auto frm = testenv::AbreCompras();
    QString buscado, elegido;
    DialogTester::queueModal([&](QDialog& dlg) {
      auto& picker = static_cast<ArticuloBusq::TfrmArticuloBusq&>(dlg);
      buscado = picker.sArticulo;
      picker.chkDescrip->setChecked(true);
      picker.txtDescripBusq->setText(QStringLiteral("LECHE ENTERA VACA FELIZ"));
      testenv::clic(picker.btnBuscar);
      picker.lstArticulos->setFocus();
      picker.lstArticulos->setCurrentIndex(
          picker.lstArticulos->model()->index(0, ArticuloBusq::TArticulosGridModel::colCodigo));
      elegido = picker.lstArticulos->currentIndex().data().toString();
      testenv::clic(picker.btnSeleccionar);
    });
    testenv::CapturaCompra(*frm, QStringLiteral("3*leche"));
    QTRY_COMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(buscado, QStringLiteral("3*leche"));
    QVERIFY(!elegido.isEmpty());
    QTRY_COMPARE(frm->CurrentCompra->Count(), 1);
    QCOMPARE(frm->CurrentCompra->List().front()->Codigo, elegido);
    QCOMPARE(frm->CurrentCompra->List().front()->Cantidad, c("3"));
    QCOMPARE(testenv::mensajes(), QStringList());
  }

  // A supplier cost of 0 asks the cost at once; Cancel leaves the line at 0.
  void costoCeroPideCosto_data()
  {
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("costo");
    QTest::newRow("25.50") << "25.50" << "25.5000";
    QTest::newRow("cancelar") << QString() << "10.0000";   // the article's last cost stays
  }
  void costoCeroPideCosto()
  {
    QFETCH(QString, tecleado);
    QFETCH(QString, costo);
    const int art = testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA"), 3,
                                            QStringLiteral("10"));
    const int prov = testenv::ProveedorCompra(QStringLiteral("PROVEEDOR COMPRAS"));
    testenv::SurteCompra(art, prov, QStringLiteral("0"));
    auto frm = testenv::AbreCompras();
    frm->CurrentCompra->CveProveedor = prov;
    testenv::ContestaNumero(tecleado);
    testenv::CapturaCompra(*frm, QStringLiteral("2*PC-1"));
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::records().front().caption, QStringLiteral("Costo"));
    QCOMPARE(frm->CurrentCompra->List().front()->Costo.toSqlText(), costo);
    QCOMPARE(filas(*frm), lineas(*frm));
  }

  // The same article twice asks; No leaves one line, Yes adds a second.
  void mismoArticuloDosVeces_data()
  {
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<int>("lineas");
    QTest::newRow("no") << int(ui::IDNO) << 1;
    QTest::newRow("sí") << int(ui::IDYES) << 2;
  }
  void mismoArticuloDosVeces()
  {
    QFETCH(int, respuesta);
    QFETCH(int, lineas);
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA"), 3, QStringLiteral("10"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    DialogTester::queueAnswer(respuesta);
    testenv::CapturaCompra(*frm, QStringLiteral("PC-1"));
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Advertencia: El artículo seleccionado ya se encuentra en la lista.\r\n"
                                                    "Desea agregarlo nuevamente?")});
    QCOMPARE(frm->CurrentCompra->Count(), lineas);
    QCOMPARE(filas(*frm).size(), lineas);
  }

  // The cost (F5) and quantity (F7) prompts of the selected line: a negative cost or a
  // quantity of 0 changes nothing, Cancel leaves the line (also after a refused value, when
  // the prompt holds 1), and an accepted value changes the line and its row, the amount
  // always net of the line's discount.
  void prompts_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<bool>("rechazado");
    QTest::addColumn<QString>("esperada");   // "orden cantidad costo costounitario importe"
    const QString igual = QStringLiteral("0 4.0000 10.0000 10.0000 36.0000");
    QTest::newRow("costo 12.5") << int(Qt::Key_F5) << "12.5" << false << "0 4.0000 12.5000 12.5000 45.0000";
    QTest::newRow("costo 0") << int(Qt::Key_F5) << "0" << false << "0 4.0000 0.0000 0.0000 0.0000";
    QTest::newRow("costo negativo") << int(Qt::Key_F5) << "-3" << false << igual;
    QTest::newRow("costo cancelado") << int(Qt::Key_F5) << QString() << false << igual;
    QTest::newRow("costo rechazado y cancelado") << int(Qt::Key_F5) << QString() << true << igual;
    QTest::newRow("cantidad 6") << int(Qt::Key_F7) << "6" << false << "0 6.0000 10.0000 10.0000 54.0000";
    QTest::newRow("cantidad 0") << int(Qt::Key_F7) << "0" << false << igual;
    QTest::newRow("cantidad cancelada") << int(Qt::Key_F7) << QString() << false << igual;
    QTest::newRow("cantidad rechazada y cancelada") << int(Qt::Key_F7) << QString() << true << igual;
  }
  void prompts()
  {
    QFETCH(int, tecla);
    QFETCH(QString, tecleado);
    QFETCH(bool, rechazado);
    QFETCH(QString, esperada);
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA"), 3, QStringLiteral("10"));
    auto frm = testenv::AbreCompras();
    frm->CurrentCompra->Descuento = c("10");   // new lines take the purchase's discount
    testenv::CapturaCompra(*frm, QStringLiteral("4*PC-1"));
    DialogTester::clear();
    testenv::ContestaNumero(tecleado, rechazado);
    testenv::PulsaCompra(*frm, tecla);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(lineas(*frm), QStringList{esperada});
    QCOMPARE(filas(*frm), QStringList{esperada});
    QCOMPARE(frm->focusWidget(), static_cast<QWidget*>(frm->txtCodigo));   // back in the code box
  }

  // Deleting the 2nd of 4 lines deletes its row and renumbers the later ones; Cancel keeps it.
  // When another workstation of this register and user removed the 1st line meanwhile, the
  // row that took the 2nd line's place is not deleted: nothing is, and the purchase shows as
  // its rows hold it now.
  void eliminaRenglon_data()
  {
    QTest::addColumn<int>("respuesta");
    QTest::addColumn<bool>("otra");
    QTest::addColumn<QStringList>("cantidades");
    QTest::newRow("aceptar") << int(ui::IDOK) << false << QStringList{"1.0000", "3.0000", "4.0000"};
    QTest::newRow("cancelar") << int(ui::IDCANCEL) << false << QStringList{"1.0000", "2.0000", "3.0000", "4.0000"};
    QTest::newRow("quitado en otra estación") << int(ui::IDOK) << true << QStringList{"2.0000", "3.0000", "4.0000"};
  }
  void eliminaRenglon()
  {
    QFETCH(int, respuesta);
    QFETCH(bool, otra);
    QFETCH(QStringList, cantidades);
    auto frm = cuatroRenglones();
    if (otra) {
      primeroQuitadoEnOtraEstacion(*frm);
    }
    DialogTester::clear();
    DialogTester::queueAnswer(respuesta);
    testenv::PulsaCompra(*frm, Qt::Key_F12);
    QStringList esperados{QStringLiteral("Eliminar: ¿Desea eliminar el artículo seleccionado?")};
    if (otra)
      esperados << QStringLiteral("Eliminar: El artículo seleccionado ya no está así en la compra guardada: otra "
                                  "estación lo quitó o lo cambió. No se eliminó nada; se muestra la compra como está "
                                  "ahora.");
    QCOMPARE(testenv::mensajes(), esperados);
    QStringList enPantalla, guardadas;
    for (const auto& l : frm->CurrentCompra->List())
      enPantalla << l->Cantidad.toSqlText();
    for (const QString& f : filas(*frm))
      guardadas << f.section(QLatin1Char(' '), 1, 1);
    QCOMPARE(enPantalla, cantidades);
    QCOMPARE(guardadas, cantidades);
    QCOMPARE(filas(*frm), lineas(*frm));   // orden 0..n-1 equals every line's Index
    QCOMPARE(frm->Modelo->rowCount(), cantidades.size());
  }

  // A change of the 2nd of 4 lines after another workstation of this register and user removed
  // the 1st: the row that took the 2nd line's place keeps its values, nothing changes, and
  // the purchase shows as its rows hold it now. The general discount changes every line or
  // none.
  void cambiaRenglonQuitadoEnOtraEstacion_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<QString>("tecleado");
    QTest::newRow("costo") << int(Qt::Key_F5) << int(Qt::NoModifier) << "99";
    QTest::newRow("cantidad") << int(Qt::Key_F7) << int(Qt::NoModifier) << "7";
    QTest::newRow("descuento general") << int(Qt::Key_G) << int(Qt::ControlModifier) << "5";
  }
  void cambiaRenglonQuitadoEnOtraEstacion()
  {
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(QString, tecleado);
    auto frm = cuatroRenglones();
    primeroQuitadoEnOtraEstacion(*frm);
    const QStringList antes = filas(*frm);
    DialogTester::clear();
    testenv::ContestaNumero(tecleado, false);
    testenv::PulsaCompra(*frm, tecla, Qt::KeyboardModifiers(modificadores));
    QCOMPARE(testenv::mensajes(),
             QStringList{QStringLiteral("Advertencia: Un artículo de la compra ya no está así en la compra guardada: "
                                        "otra estación lo quitó o lo cambió. No se cambió nada; se muestra la compra "
                                        "como está ahora.")});
    QCOMPARE(filas(*frm), antes);
    QCOMPARE(lineas(*frm), antes);
    QCOMPARE(frm->Modelo->rowCount(), 3);
  }

  // A line typed after another workstation of this register and user saved the purchase (its
  // rows went) or removed its 1st line: no row goes after rows that are not there, nothing is
  // added, and the purchase shows as its rows hold it now (an empty purchase when saved).
  void renglonNuevoTrasOtraEstacion_data()
  {
    QTest::addColumn<bool>("guardada");
    QTest::addColumn<QStringList>("cantidades");
    QTest::newRow("guardada en otra estación") << true << QStringList{};
    QTest::newRow("quitado en otra estación") << false << QStringList{"2.0000", "3.0000", "4.0000"};
  }
  void renglonNuevoTrasOtraEstacion()
  {
    QFETCH(bool, guardada);
    QFETCH(QStringList, cantidades);
    auto frm = cuatroRenglones();
    if (guardada)
      db::TSql(conn(), QStringLiteral("DELETE FROM ComprasBackupDet WHERE ticket = :t"))
          .p(QStringLiteral("t"), frm->CurrentCompra->Ticket)
          .Ejecuta();
    else
      primeroQuitadoEnOtraEstacion(*frm);
    DialogTester::clear();
    DialogTester::queueAnswer(ui::IDYES);   // the same article again
    testenv::CapturaCompra(*frm, QStringLiteral("9*PC-1"));
    QVERIFY2(testenv::mensajes().contains(
                 QStringLiteral("Advertencia: Un artículo de la compra ya no está así en la compra guardada: otra "
                                "estación lo quitó o lo cambió. No se cambió nada; se muestra la compra como está "
                                "ahora.")),
             qPrintable(testenv::mensajes().join(QLatin1Char('\n'))));
    QStringList enPantalla, guardadas;
    for (const auto& l : frm->CurrentCompra->List())
      enPantalla << l->Cantidad.toSqlText();
    for (const QString& f : filas(*frm))
      guardadas << f.section(QLatin1Char(' '), 1, 1);
    QCOMPARE(enPantalla, cantidades);
    QCOMPARE(guardadas, cantidades);
    QCOMPARE(filas(*frm), lineas(*frm));   // orden 0..n-1 equals every line's Index
    QCOMPARE(frm->Modelo->rowCount(), cantidades.size());
  }

  // A line shows only once its row is written, and a change stays only when its row is
  // rewritten: a failing write shows the error and leaves screen and rows as they were.
  void escrituraFallida_data()
  {
    QTest::addColumn<int>("tecla");        // 0: a new line typed
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QStringList>("esperadas");
    const QString primera = QStringLiteral("0 2.0000 10.0000 10.0000 20.0000");
    QTest::newRow("línea nueva") << 0 << "7*PC-1" << QStringList{primera};
    QTest::newRow("costo") << int(Qt::Key_F5) << "99" << QStringList{primera};
    QTest::newRow("cantidad") << int(Qt::Key_F7) << "7" << QStringList{primera};
  }
  void escrituraFallida()
  {
    QFETCH(int, tecla);
    QFETCH(QString, tecleado);
    QFETCH(QStringList, esperadas);
    testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("ARTICULO COMPRA"), 3, QStringLiteral("10"));
    conn().ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_PRUEBA_COMPRAS 'disco lleno'"));
    conn().ExecuteDirect(QStringLiteral(
        "CREATE TRIGGER T_PRUEBA_COMPRAS FOR COMPRASBACKUPDET BEFORE INSERT OR UPDATE AS BEGIN "
        "IF (NEW.CANTIDAD = 7 OR NEW.COSTO = 99) THEN EXCEPTION E_PRUEBA_COMPRAS; END"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("2*PC-1"));
    DialogTester::clear();
    if (tecla) {
      testenv::ContestaNumero(tecleado);
      testenv::PulsaCompra(*frm, tecla);
    } else {
      DialogTester::queueAnswer(ui::IDYES);   // the same article again
      testenv::CapturaCompra(*frm, tecleado);
    }
    bool error = false;
    for (const QString& m : testenv::mensajes())
      error = error || m.contains(QStringLiteral("disco lleno"));
    QVERIFY2(error, qPrintable(testenv::mensajes().join(QLatin1Char('\n'))));
    QCOMPARE(lineas(*frm), esperadas);
    QCOMPARE(filas(*frm), esperadas);
    QCOMPARE(frm->Modelo->rowCount(), esperadas.size());
    QCOMPARE(frm->txtTotal->text(), QStringLiteral("$20.00"));
  }

  // A bulk article asks the scale; the weight, read with a point whatever the locale, fills
  // the line and its row. A reading that is no weight (negative, garbled) is refused with the
  // till's message, the line keeps its quantity and the request stays open for the next one.
  void pesoDeLaBascula_data()
  {
    QTest::addColumn<QList<QByteArray>>("lecturas");
    QTest::addColumn<QString>("esperada");   // "orden cantidad costo costounitario importe"
    QTest::addColumn<QStringList>("textos");
    const QString pesada = QStringLiteral("0 1.2500 20.0000 20.0000 25.0000");
    const QString sinPeso = QStringLiteral("0 1.0000 20.0000 20.0000 20.0000");
    const QString negativa = QStringLiteral("'-0.500kg' no es un valor numérico válido");
    QTest::newRow("lectura") << QList<QByteArray>{"  1.250 kg\r"} << pesada << QStringList();
    QTest::newRow("con signo +") << QList<QByteArray>{"ST,GS,+001.250kg\r"} << pesada << QStringList();
    QTest::newRow("negativa sola") << QList<QByteArray>{"-0.500kg\r"} << sinPeso << QStringList{negativa};
    QTest::newRow("negativa, luego lectura") << QList<QByteArray>{"-0.500kg\r", "  1.250 kg\r"} << pesada
                                             << QStringList{negativa};
    QTest::newRow("ilegible, luego lectura") << QList<QByteArray>{"1.2.5 kg\r", "  1.250 kg\r"} << pesada
                                             << QStringList{"'1.2.5 kg' no es un valor numérico válido"};
  }
  void pesoDeLaBascula()
  {
    QFETCH(QList<QByteArray>, lecturas);
    QFETCH(QString, esperada);
    QFETCH(QStringList, textos);
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray());
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));

    testenv::ArticuloCompra(QStringLiteral("PC-GRANEL"), QStringLiteral("ARTICULO A GRANEL"), 0, QStringLiteral("20"));
    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-GRANEL"));
    QCOMPARE(frm->CurrentCompra->Count(), 1);
    QTRY_COMPARE(bascula_->Equipo().polls(), 1);
    for (const QByteArray& l : lecturas) {
      bascula_->Equipo().write(l);
      QTest::qWait(150);
    }
    QTRY_COMPARE(lineas(*frm), QStringList{esperada});
    QCOMPARE(filas(*frm), lineas(*frm));
    QStringList vistos;
    for (const ui::DialogRecord& d : DialogTester::records())
      vistos << d.text;
    QCOMPARE(vistos, textos);
    QCOMPARE(frm->RQPeso, esperada != QStringLiteral("0 1.2500 20.0000 20.0000 25.0000"));
  }

  // A scale read continuously that keeps sending a reading that is no weight: the refusal is
  // told once for the request (the bulk line captured, or Ctrl+B), not again with every
  // reading; the request stays open and the first weight becomes the line's quantity, cost
  // and stored row. A new request is told again.
  void pesoContinuoQueNoEsPeso_data()
  {
    QTest::addColumn<bool>("conCtrlB");
    QTest::newRow("linea capturada") << false;
    QTest::newRow("Ctrl+B") << true;
  }
  void pesoContinuoQueNoEsPeso()
  {
    QFETCH(bool, conCtrlB);
    const QByteArray negativa("ST,GS, -0.500 kg\r");
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->AbreContinua(negativa);
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    testenv::ArticuloCompra(QStringLiteral("PC-GRANEL"), QStringLiteral("ARTICULO A GRANEL"), 0, QStringLiteral("20"));
    auto frm = testenv::AbreCompras();
    if (conCtrlB) {
      bascula_->Equipo().setFrame(QByteArray("  2.000 kg\r"));
      testenv::CapturaCompra(*frm, QStringLiteral("PC-GRANEL"));
      QTRY_VERIFY(!frm->RQPeso);
      QVERIFY(bascula_->Envia(negativa));
      testenv::PulsaCompra(*frm, Qt::Key_B, Qt::ControlModifier);
    } else {
      testenv::CapturaCompra(*frm, QStringLiteral("PC-GRANEL"));
    }
    QCOMPARE(frm->CurrentCompra->Count(), 1);
    QTest::qWait(1000);   // some ten readings more
    QStringList vistos;
    for (const ui::DialogRecord& d : DialogTester::records())
      vistos << d.text;
    QCOMPARE(vistos, QStringList{QStringLiteral("'ST,GS, -0.500 kg' no es un valor numérico válido")});
    QVERIFY(frm->RQPeso);

    bascula_->Equipo().setFrame(QByteArray("  1.250 kg\r"));
    const QString pesada = QStringLiteral("0 1.2500 20.0000 20.0000 25.0000");
    QTRY_COMPARE(lineas(*frm), QStringList{pesada});
    QCOMPARE(filas(*frm), QStringList{pesada});
    QVERIFY(!frm->RQPeso);
    QCOMPARE(DialogTester::records().size(), 1);

    QVERIFY(bascula_->Envia(negativa));
    testenv::PulsaCompra(*frm, Qt::Key_B, Qt::ControlModifier);
    QTest::qWait(500);
    QCOMPARE(DialogTester::records().size(), 2);
    QCOMPARE(lineas(*frm), QStringList{pesada});
  }
};

TOLVAR_TEST_MAIN(TestComprasCodigo)
#include "tst_ComprasCodigo.moc"
