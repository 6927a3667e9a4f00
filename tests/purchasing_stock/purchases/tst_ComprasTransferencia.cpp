// The transfer import of the purchase screen (Ctrl+F4) over zip archives made here with the
// same zip library: the unit each element names, empty and missing lists, a bad element in
// the middle, an article created on the way, articles of another supplier, and the prompts of
// typed lines afterwards.
#include "support/BasculaPrueba.h"
#include "support/PantallaCompras.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "catalogue/articles/Articulos.h"
#include "catalogue/ArticuloBusq.h"
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/Compras.h"
#include "purchasing_stock/purchases/ComprasTypes.h"
#include "sales/screen/VentasRejilla.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <minizip/zip.h>

using money::Currency;
using ui::DialogTester;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// A zip archive at ruta with one entry of the text, written as Windows-1252.
void archivo(const QString& ruta, const QString& entrada, const QString& texto)
{
  zipFile z = zipOpen64(QFile::encodeName(ruta).constData(), APPEND_STATUS_CREATE);
  QVERIFY(z);
  if (!entrada.isEmpty()) {
    zip_fileinfo info{};
    QCOMPARE(zipOpenNewFileInZip64(z, entrada.toLatin1().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
             ZIP_OK);
    const QByteArray bytes = ini::toCp1252(texto);
    QCOMPARE(zipWriteInFileInZip(z, bytes.constData(), unsigned(bytes.size())), ZIP_OK);
    QCOMPARE(zipCloseFileInZip(z), ZIP_OK);
  }
  QCOMPARE(zipClose(z, nullptr), ZIP_OK);
}

// One element: {"codigo": ..., "desc_larga": ..., "unidad": ..., "cantidad": ..., "costo": ...}.
QString elemento(const char* codigo, const char* unidad, const char* cantidad, const char* costo)
{
  return QStringLiteral(R"({"codigo": "%1", "desc_larga": "DESCRIPCIÓN", "unidad": "%2", "cantidad": "%3", "costo": "%4"})")
      .arg(QString::fromLatin1(codigo), QString::fromLatin1(unidad), QString::fromLatin1(cantidad),
           QString::fromLatin1(costo));
}

// The file dialog answered with ruta.
void eligeArchivo(const QString& ruta)
{
  DialogTester::queueModalResult([ruta](QDialog& d) {
    auto& f = static_cast<QFileDialog&>(d);
    f.selectFile(ruta);
    return int(QDialog::Accepted);
  });
}

} // namespace

class TestComprasTransferencia : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<testenv::BasculaPrueba> bascula_;
  QTemporaryDir dir_;
  int art_ = 0;

private slots:
  void init()
  {
    testenv::AbreDemo(folder_);
    art_ = testenv::ArticuloCompra(QStringLiteral("PC-1"), QStringLiteral("UNO"), 3, QStringLiteral("2"));
    testenv::CajaCompra(art_, QStringLiteral("PC-CAJA"), QStringLiteral("12"));
    testenv::ArticuloCompra(QStringLiteral("PC-2"), QStringLiteral("DOS"), 3, QStringLiteral("5"));
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("INSERT INTO unidades (clave, nombre) VALUES (9001, 'LITRO')")).Ejecuta();
  }
  void cleanup()
  {
    QCOMPARE(DialogTester::pendingModals(), 0);
    bascula_.reset();
    testenv::CierraDemo(folder_);
  }

  // A transfer's bulk lines come with their quantities: with the scale in use the import asks
  // it nothing, and what lies on the plate does not replace a quantity of the file. A line typed
  // afterwards is weighed as always.
  void granelConBascula()
  {
    bascula_ = std::make_unique<testenv::BasculaPrueba>();
    const QString falla = bascula_->Abre(QByteArray("9.000kg\r"));
    QVERIFY2(falla.isEmpty(), qPrintable(falla));
    testenv::ArticuloCompra(QStringLiteral("PC-GR1"), QStringLiteral("GRANEL UNO"), 0, QStringLiteral("20"));
    testenv::ArticuloCompra(QStringLiteral("PC-GR2"), QStringLiteral("GRANEL DOS"), 0, QStringLiteral("30"));
    const QString ruta = dir_.filePath(QStringLiteral("granel.zip"));
    QFile::remove(ruta);
    archivo(ruta, QStringLiteral("Transferencias.json"),
            "[" + elemento("PC-GR1", "PIEZA", "1.5", "20") + "," + elemento("PC-GR2", "PIEZA", "2.25", "30") + "]");
    auto frm = testenv::AbreCompras();
    eligeArchivo(ruta);
    testenv::PulsaCompra(*frm, Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(frm->CurrentCompra->Count(), 2);
    QTest::qWait(500);
    QStringList cantidades;
    for (const auto& l : frm->CurrentCompra->List())
      cantidades << l->Cantidad.toSqlText();
    QCOMPARE(cantidades, (QStringList{"1.5000", "2.2500"}));
    QCOMPARE(bascula_->Equipo().received(), QByteArray());
    QCOMPARE(db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT CAST(SUM(cantidad) AS NUMERIC(18,4)) FROM "
                                                           "ComprasBackupDet WHERE ticket = :t"))
                 .p(QStringLiteral("t"), frm->CurrentCompra->Ticket)
                 .Escalar()
                 .toString(),
             QStringLiteral("3.75"));
    testenv::CapturaCompra(*frm, QStringLiteral("PC-GR1"));
    QTRY_COMPARE(bascula_->Equipo().polls(), 1);
  }

  // Each file and the lines it leaves: "codigo unidad cantidad costo cantidadequi ultimocosto
  // error" (UltimoCosto: the file's cost per base unit).
  void importa_data()
  {
    QTest::addColumn<QString>("entrada");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperadas");
    QTest::addColumn<QString>("mensaje");   // the start of the one message, or none
    QTest::addColumn<int>("si");            // "Yes" answers to the same article again
    // The message that lists, once the import ends, the elements skipped or entered in the
    // base unit.
    const QString sinArticulo =
        QStringLiteral("Importar de Transferencia: No se importaron, porque su código no es de ningún artículo:");
    const QString unidadBase = QStringLiteral("Se agregaron en la unidad base del artículo, porque su unidad no es una "
                                              "del artículo; revise sus cantidades y costos:");
    const QString sinUnidad = QStringLiteral("Importar de Transferencia: ") + unidadBase;

    QTest::newRow("caja de 12") << "Transferencias.json" << "[" + elemento("PC-1", "CAJA", "2", "24") + "]"
                                << QStringList{"PC-1 CAJA 2.0000 24.0000 12.0000 2.0000 0"} << QString() << 0;
    QTest::newRow("unidad base") << "Transferencias.json" << "[" + elemento(" PC-1\t", "PIEZA", "5", "2.5") + "]"
                                 << QStringList{"PC-1 PIEZA 5.0000 2.5000 1.0000 2.5000 0"} << QString() << 0;
    QTest::newRow("unidad desconocida") << "Transferencias.json" << "[" + elemento("PC-1", "LITRO", "1.5", "3") + "]"
                                        << QStringList{"PC-1 PIEZA 1.5000 3.0000 1.0000 3.0000 1"} << sinUnidad + "\nElemento 1: código \"PC-1\", unidad \"LITRO\"" << 0;
    QTest::newRow("código ajeno") << "Transferencias.json"
                                  << "[" + elemento("NO-EXISTE", "PIEZA", "1", "1") + "," +
                                         elemento("PC-2", "PIEZA", "1", "5") + "]"
                                  << QStringList{"PC-2 PIEZA 1.0000 5.0000 1.0000 5.0000 0"} << sinArticulo + "\nElemento 1: código \"NO-EXISTE\"" << 0;
    QTest::newRow("ajeno y unidad desconocida") << "Transferencias.json"
                                                << "[" + elemento("PC-2", "PIEZA", "1", "5") + "," +
                                                       elemento("NO-EXISTE", "PIEZA", "1", "1") + "," +
                                                       elemento("PC-1", "LITRO", "1.5", "3") + "," +
                                                       elemento("OTRO-AJENO", "PIEZA", "1", "1") + "]"
                                                << QStringList{"PC-2 PIEZA 1.0000 5.0000 1.0000 5.0000 0",
                                                               "PC-1 PIEZA 1.5000 3.0000 1.0000 3.0000 1"}
                                                << sinArticulo + "\nElemento 2: código \"NO-EXISTE\"\nElemento 4: código "
                                                                 "\"OTRO-AJENO\"\n\n" + unidadBase +
                                                       "\nElemento 3: código \"PC-1\", unidad \"LITRO\"" << 0;
    // A code or unit name longer than any stored one names nothing of ours: the code is
    // skipped like any unknown code, the unit leaves the line in the base unit with error 1;
    // both are told.
    QTest::newRow("código más largo que los códigos") << "Transferencias.json"
                                                     << "[" + elemento("7501234567890123456789012", "PIEZA", "1", "1") + "," +
                                                            elemento("PC-2", "PIEZA", "1", "5") + "]"
                                                     << QStringList{"PC-2 PIEZA 1.0000 5.0000 1.0000 5.0000 0"}
                                                     << sinArticulo + "\nElemento 1: código \"7501234567890123456789012\"" << 0;
    QTest::newRow("unidad más larga que los nombres") << "Transferencias.json"
                                                     << "[" + elemento("PC-1", "UNIDAD DE NOMBRE MAS LARGO QUE TREINTA", "1.5", "3") + "]"
                                                     << QStringList{"PC-1 PIEZA 1.5000 3.0000 1.0000 3.0000 1"}
                                                     << sinUnidad + "\nElemento 1: código \"PC-1\", unidad \"UNIDAD DE NOMBRE MAS LARGO QUE TREINTA\"" << 0;
    QTest::newRow("lista vacía") << "Transferencias.json" << "[]" << QStringList() << QString() << 0;
    QTest::newRow("sin Transferencias.json") << "transferencias.json" << "[]" << QStringList()
                                             << "Importar de Transferencia: El archivo no contiene la lista "
                                                "Transferencias.json" << 0;
    QTest::newRow("no es lista") << "Transferencias.json" << elemento("PC-1", "PIEZA", "1", "1") << QStringList()
                                 << "Importar de Transferencia: Transferencias.json no es una lista" << 0;
    QTest::newRow("tercero malo") << "Transferencias.json"
                                  << "[" + elemento("PC-1", "PIEZA", "1", "2") + "," +
                                         elemento("PC-2", "PIEZA", "2", "5") + "," +
                                         elemento("PC-1", "PIEZA", "x", "2") + "," +
                                         elemento("PC-2", "PIEZA", "1", "5") + "]"
                                  << QStringList{"PC-1 PIEZA 1.0000 2.0000 1.0000 2.0000 0",
                                                 "PC-2 PIEZA 2.0000 5.0000 1.0000 5.0000 0"}
                                  << "Importar de Transferencia: El elemento 3 de la transferencia (código \"PC-1\")" << 0;

    // Each element is validated as a typed line, with the same messages; the lines before a
    // refused one stay.
    const QString detenida = QStringLiteral("Importar de Transferencia: ");
    const QString bueno = elemento("PC-2", "PIEZA", "2", "5");
    const QStringList soloBueno{"PC-2 PIEZA 2.0000 5.0000 1.0000 5.0000 0"};
    QTest::newRow("cantidad -5") << "Transferencias.json" << "[" + bueno + "," + elemento("PC-1", "PIEZA", "-5", "2") + "]"
                                 << soloBueno << detenida + "La cantidad no puede ser negativa.\nElemento 2" << 0;
    QTest::newRow("cantidad 0") << "Transferencias.json" << "[" + bueno + "," + elemento("PC-1", "PIEZA", "0", "2") + "]"
                                << soloBueno << detenida + "La cantidad es Incorrecta!!!\nElemento 2" << 0;
    QTest::newRow("cantidad 1e12 en número") << "Transferencias.json"
                                             << "[" + bueno + R"(,{"codigo": "PC-1", "desc_larga": "X", "unidad": "PIEZA", "cantidad": 1e12, "costo": "2"}])"
                                             << soloBueno << detenida + "La cantidad es Incorrecta!!!\nElemento 2" << 0;
    QTest::newRow("costo -10") << "Transferencias.json" << "[" + bueno + "," + elemento("PC-1", "PIEZA", "1", "-10") + "]"
                               << soloBueno << detenida + "El costo no puede ser negativo.\nElemento 2" << 0;
    QTest::newRow("costo 1e12") << "Transferencias.json" << "[" + bueno + "," + elemento("PC-1", "PIEZA", "1", "1000000000000") + "]"
                                << soloBueno << detenida + "La cantidad es Incorrecta!!!\nElemento 2" << 0;
    QString diez;
    QStringList nueve;
    for (int i = 0; i < 10; ++i) {
      diez += (i ? QStringLiteral(",") : QString()) + elemento("PC-1", "PIEZA", "10000000", "10000000");
      if (i < 9)
        nueve << QStringLiteral("PC-1 PIEZA 10000000.0000 10000000.0000 1.0000 10000000.0000 0");
    }
    QTest::newRow("décima línea desborda") << "Transferencias.json" << "[" + diez + "]" << nueve
                                          << detenida + "El importe excede el máximo que la compra puede registrar.\nElemento 10"
                                          << 9;
    // 40 MB of blanks pack into a few kilobytes; refused before they are unpacked.
    // A list of more articles than a transfer holds is refused before any is looked up.
    QString muchos;
    for (int i = 0; i < 10001; ++i)
      muchos += (i ? QStringLiteral(",") : QString()) + elemento("PC-2", "PIEZA", "1", "5");
    QTest::newRow("10001 artículos") << "Transferencias.json" << "[" + muchos + "]" << QStringList()
                                     << detenida + "La lista Transferencias.json del archivo tiene 10001 artículos, más "
                                                   "de los 10000 que admite una transferencia. No se importó nada." << 0;
    QTest::newRow("entrada de 40 MB") << "Transferencias.json" << "[" + QString(40 * 1024 * 1024, QLatin1Char(' ')) + "]"
                                      << QStringList() << detenida + "La lista Transferencias.json del archivo mide más de 32 MB" << 0;
  }

  void importa()
  {
    QFETCH(QString, entrada);
    QFETCH(QString, texto);
    QFETCH(QStringList, esperadas);
    QFETCH(QString, mensaje);
    QFETCH(int, si);
    const QString ruta = dir_.filePath(QStringLiteral("t.zip"));
    QFile::remove(ruta);
    archivo(ruta, entrada, texto);
    auto frm = testenv::AbreCompras();
    eligeArchivo(ruta);
    for (int i = 0; i < si; ++i)
      DialogTester::queueAnswer(ui::IDYES);
    testenv::PulsaCompra(*frm, Qt::Key_F4, Qt::ControlModifier);

    QStringList lineas;
    for (const auto& l : frm->CurrentCompra->List())
      lineas << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                    .arg(l->Codigo, l->NombreUnidad, l->Cantidad.toSqlText(), l->Costo.toSqlText(), l->CantidadEqui.toSqlText(),
                         l->UltimoCosto.toSqlText())
                    .arg(l->ErrorCode);
    QCOMPARE(lineas, esperadas);
    QStringList textos;
    for (const QString& t : testenv::mensajes())
      if (!t.startsWith(QStringLiteral("Advertencia: ")))
        textos << t;
    if (mensaje.isEmpty()) {
      QCOMPARE(textos, QStringList());
    } else {
      QCOMPARE(textos.size(), 1);
      QVERIFY2(textos.first().startsWith(mensaje), qPrintable(textos.first()));
    }
    QCOMPARE(frm->Modelo->rowCount(), esperadas.size());
    const int filas = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet WHERE ticket = :t"))
                          .p(QStringLiteral("t"), frm->CurrentCompra->Ticket)
                          .Escalar()
                          .toInt();
    QCOMPARE(filas, esperadas.size());

    // A typed line of cost 0 gets its prompt again.
    QVERIFY(!frm->bImportFromTransferencia);
    testenv::ArticuloCompra(QStringLiteral("PC-CERO"), QStringLiteral("CERO"), 3, QStringLiteral("0"));
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("7"));
      dlg.btnAceptar->click();
    });
    testenv::CapturaCompra(*frm, QStringLiteral("PC-CERO"));
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(frm->CurrentCompra->List().back()->Costo, c("7"));
  }

  // Several units may bear one name: an element in the unit its article is counted in enters
  // as it is, without the message of a unit foreign to the article, also when another unit of
  // that name was registered first.
  void unidadBaseDeNombreRepetido()
  {
    const int art = testenv::ArticuloCompra(QStringLiteral("PC-3"), QStringLiteral("TRES"), 3, QStringLiteral("2"));
    db::TSql(dm::dmDatos->sqlBase, QStringLiteral("INSERT INTO unidades (clave, nombre) VALUES (9002, 'PIEZA')")).Ejecuta();
    for (const char* sql : {"UPDATE articulos SET unidade = 9002 WHERE clave = :a", "UPDATE precios SET unidad = 9002 WHERE articulo = :a"})
      db::TSql(dm::dmDatos->sqlBase, QString::fromLatin1(sql)).p(QStringLiteral("a"), art).Ejecuta();
    const QString ruta = dir_.filePath(QStringLiteral("repetida.zip"));
    QFile::remove(ruta);
    archivo(ruta, QStringLiteral("Transferencias.json"), "[" + elemento("PC-3", "PIEZA", "5", "2.5") + "]");
    auto frm = testenv::AbreCompras();
    eligeArchivo(ruta);
    testenv::PulsaCompra(*frm, Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(frm->CurrentCompra->Count(), 1);
    const auto& l = frm->CurrentCompra->List().front();
    QCOMPARE(l->Unidad, 9002);
    QCOMPARE(l->ErrorCode, 0);
    QStringList textos;
    for (const QString& t : testenv::mensajes())
      if (!t.startsWith(QStringLiteral("Advertencia: ")))
        textos << t;
    QCOMPARE(textos, QStringList());
  }

  // The rows of an import are committed together, once, not a commit per line. A row that
  // cannot be stored leaves none of the import's rows and none of its lines on screen; a line
  // typed before stays.
  void unaTransaccion()
  {
    QString lista;
    for (int i = 0; i < 8; ++i) {
      testenv::ArticuloCompra(QStringLiteral("PT-%1").arg(i), QStringLiteral("LOTE %1").arg(i), 3, QStringLiteral("3"));
      lista += (i ? QStringLiteral(",") : QString()) + elemento(qPrintable(QStringLiteral("PT-%1").arg(i)), "PIEZA", "2", "3");
    }
    const QString ruta = dir_.filePath(QStringLiteral("u.zip"));
    QFile::remove(ruta);
    archivo(ruta, QStringLiteral("Transferencias.json"), "[" + lista + "]");
    db::TZConnection& conn = dm::dmDatos->sqlBase;
    auto siguiente = [&conn] {
      db::TTransaccion tr(conn);
      const qint64 n = db::TSql(conn, QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")).Escalar().toLongLong();
      tr.Commit();
      return n;
    };
    auto filas = [&conn](int ticket) {
      return db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet WHERE ticket = :t"))
          .p(QStringLiteral("t"), ticket)
          .Escalar()
          .toInt();
    };

    auto frm = testenv::AbreCompras();
    testenv::CapturaCompra(*frm, QStringLiteral("PC-2"));
    const qint64 antes = siguiente();
    eligeArchivo(ruta);
    testenv::PulsaCompra(*frm, Qt::Key_F4, Qt::ControlModifier);
    const qint64 transacciones = siguiente() - antes;
    QVERIFY2(transacciones <= 3, qPrintable(QString::number(transacciones)));   // one commit per line: 9
    QCOMPARE(frm->CurrentCompra->Count(), 9);
    QCOMPARE(filas(frm->CurrentCompra->Ticket), 9);
    QCOMPARE(testenv::mensajes(), QStringList());

    // The same file again, whose fifth row the database refuses now (each article already in
    // the purchase is taken again).
    conn.ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_TRANSFERENCIA_PRUEBA 'renglon rechazado'"));
    conn.ExecuteDirect(QStringLiteral("CREATE TRIGGER TRANSFERENCIA_PRUEBA FOR COMPRASBACKUPDET ACTIVE BEFORE INSERT AS "
                                      "BEGIN IF (NEW.CODIGO = 'PT-4') THEN EXCEPTION E_TRANSFERENCIA_PRUEBA; END"));
    DialogTester::clear();
    eligeArchivo(ruta);
    for (int i = 0; i < 5; ++i)
      DialogTester::queueAnswer(ui::IDYES);
    testenv::PulsaCompra(*frm, Qt::Key_F4, Qt::ControlModifier);
    QVERIFY2(testenv::mensajes().join(QLatin1Char('\n')).contains(QStringLiteral("renglon rechazado")),
             qPrintable(testenv::mensajes().join(QLatin1Char('\n'))));
    QCOMPARE(frm->CurrentCompra->Count(), 9);
    QCOMPARE(frm->Modelo->rowCount(), 9);
    QCOMPARE(filas(frm->CurrentCompra->Ticket), 9);
    QCOMPARE(frm->CurrentCompra->List().back()->Codigo, QStringLiteral("PT-7"));
    QVERIFY(!conn.InTransaction());
    QVERIFY(!frm->bImportFromTransferencia);
  }

  // An element whose article is of the wrong kind (an expense item in a merchandise
  // purchase) asks to create the article; created, it is saved in a transaction of its own
  // and stays whatever becomes of the import, which goes on seeing it. A row refused after it
  // takes back only the lines that came after the article; those before were committed with it.
  // "Cancelar" of the progress window, pressed while the import runs, leaves none of its lines
  // on screen or stored, those committed with the article included; the article stays.
  void articuloCreadoDuranteLaImportacion_data()
  {
    QTest::addColumn<bool>("falla");
    QTest::addColumn<bool>("cancela");
    QTest::addColumn<QStringList>("esperadas");
    QTest::newRow("importación completa") << false << false << QStringList{"PC-2", "PT-NUEVO", "PC-1"};
    QTest::newRow("renglón rechazado después") << true << false << QStringList{"PC-2"};
    QTest::newRow("cancelada tras crear el artículo") << false << true << QStringList{};
  }

  void articuloCreadoDuranteLaImportacion()
  {
    QFETCH(bool, falla);
    QFETCH(bool, cancela);
    QFETCH(QStringList, esperadas);
    db::TZConnection& conn = dm::dmDatos->sqlBase;
    testenv::ArticuloCompra(QStringLiteral("GASTO-1"), QStringLiteral("LUZ"), 4, QStringLiteral("3"));
    if (falla) {
      conn.ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_TRANSFERENCIA_PRUEBA 'renglon rechazado'"));
      conn.ExecuteDirect(QStringLiteral("CREATE TRIGGER TRANSFERENCIA_PRUEBA FOR COMPRASBACKUPDET ACTIVE BEFORE INSERT AS "
                                        "BEGIN IF (NEW.CODIGO = 'PC-1') THEN EXCEPTION E_TRANSFERENCIA_PRUEBA; END"));
    }
    const QString ruta = dir_.filePath(QStringLiteral("a.zip"));
    QFile::remove(ruta);
    archivo(ruta, QStringLiteral("Transferencias.json"),
            "[" + elemento("PC-2", "PIEZA", "1", "5") + "," + elemento("GASTO-1", "PIEZA", "1", "3") + "," +
                elemento("PT-NUEVO", "PIEZA", "2", "4") + "," + elemento("PC-1", "PIEZA", "1", "2") + "]");
    auto frm = testenv::AbreCompras();
    eligeArchivo(ruta);
    DialogTester::queueAnswer(ui::IDOK);
    bool enTransaccion = true;
    QString codigoPropuesto;
    DialogTester::queueModal([&](QDialog& d) {
      auto& art = static_cast<Articulos::TfrmArticulos&>(d);
      enTransaccion = dm::dmDatos->sqlBase.InTransaction();
      codigoPropuesto = art.txtCodigo->text();
      art.activateWindow();
      [[maybe_unused]] const bool activa = QTest::qWaitForWindowActive(&art);
      art.txtCodigo->setFocus();
      art.txtCodigo->selectAll();
      QTest::keyClicks(art.txtCodigo, QStringLiteral("PT-NUEVO"));
      art.txtDescripCorta->setFocus();
      QTest::keyClicks(art.txtDescripCorta, QStringLiteral("FOCO NUEVO"));
      art.txtDescripLarga->setFocus();
      QTest::keyClicks(art.txtDescripLarga, QStringLiteral("FOCO NUEVO"));
      art.pgeOpciones->setCurrentWidget(art.tabPrecios);
      art.txtPrecioPublico->setFocus();
      art.txtPrecioPublico->selectAll();
      QTest::keyClicks(art.txtPrecioPublico, QStringLiteral("9"));
      art.btnGuardar->click();
      if (cancela)
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->objectName() == QLatin1String("frmInvProgress") && w->isVisible())
            if (auto* b = w->findChild<QPushButton*>(QStringLiteral("btnCancelar")))
              QTest::mouseClick(b, Qt::LeftButton);
    });
    testenv::PulsaCompra(*frm, Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QVERIFY(!enTransaccion);
    QCOMPARE(testenv::mensajes().contains(QStringLiteral("Importar de Transferencia: Se canceló la importación; no se "
                                                         "agregó ningún artículo de la transferencia.")),
             cancela);
    QCOMPARE(codigoPropuesto, QStringLiteral("GASTO-1"));
    const QStringList mensajes = testenv::mensajes();
    QCOMPARE(mensajes.first(), QStringLiteral("Cancelar: El articulo no existe, desea darlo de alta?"));
    QCOMPARE(mensajes.join(QLatin1Char('\n')).contains(QStringLiteral("renglon rechazado")), falla);

    QVERIFY(!conn.InTransaction());
    QCOMPARE(db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM codigos c JOIN articulos a ON a.clave = c.articulo "
                                           "WHERE c.codigo = 'PT-NUEVO' AND a.desc_larga = 'FOCO NUEVO'"))
                 .Escalar()
                 .toInt(),
             1);
    QStringList lineas;
    for (const auto& l : frm->CurrentCompra->List())
      lineas << l->Codigo;
    QCOMPARE(lineas, esperadas);
    QCOMPARE(frm->Modelo->rowCount(), esperadas.size());
    const int filas = db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet WHERE ticket = :t"))
                          .p(QStringLiteral("t"), frm->CurrentCompra->Ticket)
                          .Escalar()
                          .toInt();
    QCOMPARE(filas, esperadas.size());
    QVERIFY(!frm->bImportFromTransferencia);
  }

  // With [Config] FindInCode an element whose code names no article the document takes (an
  // expense item in a merchandise purchase) gets the description search at once, on its code;
  // the article chosen enters with the element's quantity and cost, and a search closed without
  // choosing imports nothing of it. No search opens later, over whatever the code box holds.
  void busquedaPorDescripcion()
  {
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("Config"), QStringLiteral("FindInCode"), QStringLiteral("1"));
    testenv::ArticuloCompra(QStringLiteral("GASTO-1"), QStringLiteral("LUZ"), 4, QStringLiteral("3"));
    testenv::ArticuloCompra(QStringLiteral("GASTO-2"), QStringLiteral("AGUA"), 4, QStringLiteral("3"));
    const QString ruta = dir_.filePath(QStringLiteral("f.zip"));
    QFile::remove(ruta);
    archivo(ruta, QStringLiteral("Transferencias.json"),
            "[" + elemento("GASTO-1", "PIEZA", "4", "3.5") + "," + elemento("PC-2", "PIEZA", "1", "5") + "," +
                elemento("GASTO-2", "PIEZA", "2", "4") + "]");
    auto frm = testenv::AbreCompras();
    eligeArchivo(ruta);
    QStringList buscados;
    QString elegido;
    // The first search chooses an article of the catalogue, the second is closed.
    DialogTester::queueModal([&](QDialog& dlg) {
      auto& picker = static_cast<ArticuloBusq::TfrmArticuloBusq&>(dlg);
      buscados << picker.sArticulo;
      picker.chkDescrip->setChecked(true);
      picker.txtDescripBusq->setText(QStringLiteral("LECHE ENTERA VACA FELIZ"));
      testenv::clic(picker.btnBuscar);
      picker.lstArticulos->setFocus();
      picker.lstArticulos->setCurrentIndex(
          picker.lstArticulos->model()->index(0, ArticuloBusq::TArticulosGridModel::colCodigo));
      elegido = picker.lstArticulos->currentIndex().data().toString();
      testenv::clic(picker.btnSeleccionar);
    });
    DialogTester::queueModal([&](QDialog& dlg) {
      buscados << static_cast<ArticuloBusq::TfrmArticuloBusq&>(dlg).sArticulo;
      dlg.reject();
    });
    testenv::PulsaCompra(*frm, Qt::Key_F4, Qt::ControlModifier);
    QTest::qWait(200);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(buscados, (QStringList{QStringLiteral("GASTO-1"), QStringLiteral("GASTO-2")}));
    QStringList lineas;
    for (const auto& l : frm->CurrentCompra->List())
      lineas << QStringLiteral("%1 %2 %3").arg(l->Codigo, l->Cantidad.toSqlText(), l->Costo.toSqlText());
    QVERIFY(!elegido.isEmpty());
    QCOMPARE(lineas, (QStringList{elegido + QStringLiteral(" 4.0000 3.5000"), QStringLiteral("PC-2 1.0000 5.0000")}));
    QCOMPARE(db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT COUNT(*) FROM ComprasBackupDet WHERE ticket = :t"))
                 .p(QStringLiteral("t"), frm->CurrentCompra->Ticket)
                 .Escalar()
                 .toInt(),
             2);
    QCOMPARE(frm->txtCodigo->text(), QString());
    QVERIFY(!frm->bImportFromTransferencia);
  }

  // With [Compras] ArtProveedor and no supplier chosen yet, no article of the file can be
  // taken: the import says so once and asks for no file, instead of refusing each element with
  // a message of its own.
  void articulosDelProveedorSinProveedor()
  {
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("Compras"), QStringLiteral("ArtProveedor"), QStringLiteral("1"));
    const QString ruta = dir_.filePath(QStringLiteral("s.zip"));
    QFile::remove(ruta);
    archivo(ruta, QStringLiteral("Transferencias.json"),
            "[" + elemento("PC-1", "PIEZA", "1", "2") + "," + elemento("PC-2", "PIEZA", "3", "5") + "," +
                elemento("PC-1", "CAJA", "2", "24") + "]");
    auto frm = testenv::AbreCompras();
    QCOMPARE(frm->CurrentCompra->CveProveedor, 0);
    bool archivoPedido = false;
    DialogTester::queueModalResult([&](QDialog& d) {
      archivoPedido = true;
      static_cast<QFileDialog&>(d).selectFile(ruta);
      return int(QDialog::Accepted);
    });
    testenv::PulsaCompra(*frm, Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(!archivoPedido);
    QCOMPARE(testenv::mensajes(), QStringList{QStringLiteral("Importar de Transferencia: Selecciona un proveedor: solo "
                                                             "se importan los artículos del proveedor de la compra.")});
    DialogTester::clear();   // the file dialog never asked
    QCOMPARE(frm->CurrentCompra->Count(), 0);
    QCOMPARE(frm->focusWidget(), frm->txtCodigo);
  }

  // With [Compras] ArtProveedor an article of another supplier is refused with its message
  // and the import goes on; a box of the supplier's own article comes in as its box.
  void articuloDeOtroProveedor()
  {
    ini::TIniFile(rezConsts::ArchivoConfiguracion())
        .WriteString(QStringLiteral("Compras"), QStringLiteral("ArtProveedor"), QStringLiteral("1"));
    const int prov = testenv::ProveedorCompra(QStringLiteral("PROVEEDOR"));
    const int otro = testenv::ProveedorCompra(QStringLiteral("OTRO"));
    const int dos = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT articulo FROM codigos WHERE codigo = 'PC-2'"))
                        .Escalar()
                        .toInt();
    testenv::SurteCompra(art_, otro, QStringLiteral("2"));
    testenv::SurteCompra(dos, prov, QStringLiteral("5"));
    const QString ruta = dir_.filePath(QStringLiteral("p.zip"));
    QFile::remove(ruta);
    archivo(ruta, QStringLiteral("Transferencias.json"),
            "[" + elemento("PC-1", "PIEZA", "1", "2") + "," + elemento("PC-2", "PIEZA", "3", "5") + "," +
                elemento("PC-2", "CAJA", "2", "60") + "]");
    testenv::CajaCompra(dos, QStringLiteral("PC-2-CAJA"), QStringLiteral("12"));
    auto frm = testenv::AbreCompras();
    frm->CurrentCompra->CveProveedor = prov;
    eligeArchivo(ruta);
    testenv::PulsaCompra(*frm, Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(testenv::mensajes(),
             (QStringList{QStringLiteral("Artículo Erroneo: El artículo no corresponde al proveedor seleccionado."),
                          QStringLiteral("Advertencia: El artículo seleccionado ya se encuentra en la lista.\r\n"
                                         "Desea agregarlo nuevamente?")}));
    QCOMPARE(frm->CurrentCompra->Count(), 2);
    QCOMPARE(frm->CurrentCompra->List().front()->Codigo, QStringLiteral("PC-2"));
    QCOMPARE(frm->CurrentCompra->List().front()->Cantidad, c("3"));
    QCOMPARE(frm->CurrentCompra->List().back()->Clave, dos);
    QCOMPARE(frm->CurrentCompra->List().back()->Cantidad, c("2"));
    QCOMPARE(frm->CurrentCompra->List().back()->CantidadEqui, c("12"));
  }
};

TOLVAR_TEST_MAIN(TestComprasTransferencia)
#include "tst_ComprasTransferencia.moc"
