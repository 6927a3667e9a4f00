// The missing-articles list driven as a clerk drives it: codes with and without a quantity
// prefix, whole and bulk articles, equivalence codes and their price, removing one row or
// all, the list coming back after a restart, and the ticket it prints through the shipped
// template on the recording printer sink.
#include "support/BancoImpresion.h"
#include "support/OtraCaja.h"
#include "support/PantallaCompras.h"
#include "support/PlantillasPrueba.h"

#include "cash_reports/Functions.h"
#include "core/dialogs/Cantidad.h"
#include "core/rezFunc.h"
#include "fakes/PdfTools.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "cash_reports/ImpresionComun.h"
#include "purchasing_stock/queries/ArticulosFaltantes.h"

#include <QFile>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using ArticulosFaltantes::TfrmArticulosFaltantes;
using ui::DialogTester;

class TestArticulosFaltantes : public QObject {
  Q_OBJECT

  testenv::TBancoImpresion banco_;
  std::unique_ptr<TfrmArticulosFaltantes> w_;

  QString valor(const QString& sql) { return testenv::scalar(banco_.conn(), sql); }

  void abre() {
    w_ = std::make_unique<TfrmArticulosFaltantes>();
    w_->resize(900, 600);
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    w_->InicializaModulo();
  }
  void teclea(const QString& texto) {
    w_->txtCodigo->setFocus();
    w_->txtCodigo->clear();
    QTest::keyClicks(w_->txtCodigo, texto);
    QTest::keyClick(w_->txtCodigo, Qt::Key_Return);
  }
  // The stored list as "orden:codigo:cantidad:precio:unidad" rows.
  QString guardada() {
    return valor(QStringLiteral("SELECT LIST(r, '|') FROM (SELECT orden || ':' || TRIM(codigo) || ':' || cantidad || ':' || "
                                "precio || ':' || TRIM(unidad) AS r FROM ArtFaltantes ORDER BY orden)"));
  }
  QStringList filas() {
    QStringList r;
    for (const auto& i : w_->Lista()) r << i->Codigo + QLatin1Char(':') + QString::number(i->Cantidad);
    return r;
  }
  QStringList mensajes() {
    QStringList r;
    for (const ui::DialogRecord& d : DialogTester::records()) r << d.caption + QStringLiteral(": ") + d.text;
    return r;
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(banco_.Prepara());
    Functions::Inicializa();
  }
  void cleanupTestCase() { Functions::Finaliza(); }
  void init() {
    QVERIFY(banco_.Abre(false));   // the shipped templates
    DialogTester::clear();
    testenv::ArticuloCompra(QStringLiteral("AF-PIEZA"), QStringLiteral("TORNILLO D'ANGELO"), 3, QStringLiteral("5"));
    const int granel = testenv::ArticuloCompra(QStringLiteral("AF-GRANEL"), QStringLiteral("FRIJOL A GRANEL"), 0, QStringLiteral("5"));
    testenv::CajaCompra(granel, QStringLiteral("AF-COSTAL"), QStringLiteral("50"));
  }
  void cleanup() {
    w_.reset();
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(DialogTester::pendingAnswers(), 0);
    QVERIFY(banco_.Cierra());
  }

  void agrega_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("fila");
    QTest::addColumn<QStringList>("avisos");
    QTest::newRow("sin prefijo") << "AF-PIEZA" << "0:AF-PIEZA:1.0000:15.0000:PIEZA" << QStringList();
    QTest::newRow("3*") << "3*AF-PIEZA" << "0:AF-PIEZA:3.0000:15.0000:PIEZA" << QStringList();
    QTest::newRow("2.5 de uno normal") << "2.5*AF-PIEZA" << "0:AF-PIEZA:2.0000:15.0000:PIEZA" << QStringList();
    QTest::newRow("2.5 a granel") << "2.5*AF-GRANEL" << "0:AF-GRANEL:2.5000:15.0000:PIEZA" << QStringList();
    QTest::newRow("equivalencia") << "2*AF-COSTAL" << "0:AF-GRANEL:2.0000:170.0000:CAJA" << QStringList();
    QTest::newRow("no existe") << "NO-EXISTE" << "" << QStringList{"Cancelar: " + ArticulosFaltantes::kNoExiste};
    QTest::newRow("cero") << "0*AF-PIEZA" << "" << QStringList{"Error: " + ArticulosFaltantes::kCantidadIncorrecta};
    QTest::newRow("negativo") << "-2*AF-PIEZA" << "" << QStringList{"Error: " + ArticulosFaltantes::kCantidadIncorrecta};
    // A whole article cut to its integer part must still be a quantity above 0.
    QTest::newRow("0.5 de uno normal") << "0.5*AF-PIEZA" << "" << QStringList{"Error: " + ArticulosFaltantes::kCantidadIncorrecta};
    QTest::newRow("menos de lo que se guarda") << "0.00001*AF-GRANEL" << "" << QStringList{"Error: " + ArticulosFaltantes::kCantidadIncorrecta};
    QTest::newRow("0.5 a granel") << "0.5*AF-GRANEL" << "0:AF-GRANEL:0.5000:15.0000:PIEZA" << QStringList();
    // Above the largest quantity the shop takes ([Config] CantidadMaxima, 10,000,000 unless
    // set), as the quantity command refuses it.
    QTest::newRow("sobre el máximo") << "10000001*AF-PIEZA" << "" << QStringList{"Error: " + ArticulosFaltantes::kCantidadIncorrecta};
    QTest::newRow("el máximo") << "10000000*AF-PIEZA" << "0:AF-PIEZA:10000000.0000:15.0000:PIEZA" << QStringList();
    QTest::newRow("exponente enorme") << "1e30*AF-PIEZA" << "" << QStringList{"Error: " + ArticulosFaltantes::kCantidadIncorrecta};
  }
  void agrega() {
    QFETCH(QString, texto);
    QFETCH(QString, fila);
    QFETCH(QStringList, avisos);
    abre();
    teclea(texto);
    QCOMPARE(mensajes(), avisos);
    QCOMPARE(guardada(), fila);
    QCOMPARE(int(w_->Lista().size()), fila.isEmpty() ? 0 : 1);
    QCOMPARE(w_->txtCodigo->text().isEmpty(), !fila.isEmpty());
  }

  // An equivalence unit without a price of its own takes the article's first price.
  void equivalenciaSinPrecio() {
    db::TSql(banco_.conn(), QStringLiteral("DELETE FROM precios WHERE unidad <> (SELECT FIRST 1 clave FROM unidades WHERE nombre = 'PIEZA') "
                                           "AND articulo = (SELECT articulo FROM codigos WHERE codigo = 'AF-GRANEL')"))
        .Ejecuta();
    abre();
    teclea(QStringLiteral("AF-COSTAL"));
    QCOMPARE(guardada(), QStringLiteral("0:AF-GRANEL:1.0000:15.0000:CAJA"));
    QVERIFY(w_->Lista().front()->IsEquivalencia);
  }

  // "*" with no quantity adds nothing and leaves the text selected.
  void soloEstrella() {
    abre();
    teclea(QStringLiteral("*AF-PIEZA"));
    QCOMPARE(guardada(), QString());
    QCOMPARE(w_->txtCodigo->selectedText(), QStringLiteral("*AF-PIEZA"));
    QCOMPARE(mensajes(), QStringList());
  }

  void eliminaUno() {
    abre();
    for (const char* c : {"1*AF-PIEZA", "2*AF-GRANEL", "3*AF-PIEZA"}) teclea(QLatin1String(c));
    w_->lstArticulos->setCurrentIndex(w_->lstArticulos->model()->index(1, 2));
    DialogTester::queueAnswer(ui::IDOK);
    w_->mnuDelete->trigger();
    QCOMPARE(mensajes(), QStringList{"Eliminar: " + ArticulosFaltantes::kPreguntaEliminar});
    QCOMPARE(guardada(), QStringLiteral("0:AF-PIEZA:1.0000:15.0000:PIEZA|1:AF-PIEZA:3.0000:15.0000:PIEZA"));
    QCOMPARE(filas(), (QStringList{"AF-PIEZA:1", "AF-PIEZA:3"}));
    QCOMPARE(w_->FilaActual(), 1);
  }

  // The list is one for the whole shop: another register removed the first row or added one
  // after this window loaded it. Removing or changing a row of the screen touches that row or
  // none (the window then shows the list as stored), and a new row takes the next free position.
  void otraCajaCambioLaLista_data() {
    QTest::addColumn<QString>("otraCaja");   // what the other register did
    QTest::addColumn<QString>("accion");     // "eliminar", "cantidad" or "agregar"
    QTest::addColumn<QString>("esperado");   // the stored list afterwards
    QTest::addColumn<QStringList>("filasPantalla");
    const QString quitaPrimera = QStringLiteral("DELETE FROM ArtFaltantes WHERE orden = 0;"
                                                "UPDATE ArtFaltantes SET orden = orden - 1 WHERE orden > 0");
    const QString agregaUna = QStringLiteral("INSERT INTO ArtFaltantes (orden, articulo, codigo, descrip, cantidad, "
                                             "precio, comentario, unidad) SELECT 2, articulo, codigo, descrip, 9, "
                                             "precio, '', unidad FROM ArtFaltantes WHERE orden = 0");
    QTest::newRow("eliminar la que ya no está") << quitaPrimera << "eliminar" << "0:AF-GRANEL:2.0000:15.0000:PIEZA"
                                                << QStringList{"AF-GRANEL:2"};
    QTest::newRow("cantidad de la que ya no está") << quitaPrimera << "cantidad" << "0:AF-GRANEL:2.0000:15.0000:PIEZA"
                                                   << QStringList{"AF-GRANEL:2"};
    QTest::newRow("agregar tras otra caja") << agregaUna << "agregar"
                                            << "0:AF-PIEZA:1.0000:15.0000:PIEZA|1:AF-GRANEL:2.0000:15.0000:PIEZA|"
                                               "2:AF-PIEZA:9.0000:15.0000:PIEZA|3:AF-PIEZA:5.0000:15.0000:PIEZA"
                                            << QStringList{"AF-PIEZA:1", "AF-GRANEL:2", "AF-PIEZA:9", "AF-PIEZA:5"};
    // "Eliminar Todos" empties the list the clerk sees: a row another register added meanwhile,
    // never shown here, is not lost unseen.
    QTest::newRow("eliminar todos tras otra caja") << agregaUna << "todos"
                                                   << "0:AF-PIEZA:1.0000:15.0000:PIEZA|1:AF-GRANEL:2.0000:15.0000:PIEZA|"
                                                      "2:AF-PIEZA:9.0000:15.0000:PIEZA"
                                                   << QStringList{"AF-PIEZA:1", "AF-GRANEL:2", "AF-PIEZA:9"};
    QTest::newRow("eliminar todos tras quitar una") << quitaPrimera << "todos" << "" << QStringList();
    QTest::newRow("eliminar todos, misma lista") << QStringLiteral("UPDATE ArtFaltantes SET cantidad = 4 WHERE orden = 1")
                                                 << "todos" << "" << QStringList();
  }
  void otraCajaCambioLaLista() {
    QFETCH(QString, otraCaja);
    QFETCH(QString, accion);
    QFETCH(QString, esperado);
    QFETCH(QStringList, filasPantalla);
    abre();
    teclea(QStringLiteral("1*AF-PIEZA"));
    teclea(QStringLiteral("2*AF-GRANEL"));
    for (const QString& sql : otraCaja.split(QLatin1Char(';'))) db::TSql(banco_.conn(), sql).Ejecuta();
    DialogTester::clear();
    if (accion == QLatin1String("agregar")) {
      teclea(QStringLiteral("5*AF-PIEZA"));
      QCOMPARE(mensajes(), QStringList());
    } else if (accion == QLatin1String("todos")) {
      QTest::keyClick(w_->txtCodigo, Qt::Key_X, Qt::ControlModifier);
    } else {
      w_->lstArticulos->setCurrentIndex(w_->lstArticulos->model()->index(0, 2));
      if (accion == QLatin1String("eliminar")) {
        DialogTester::queueAnswer(ui::IDOK);
      } else {
        DialogTester::queueModal([](QDialog& d) {
          auto& cantidad = static_cast<Cantidad::TfrmCantidad&>(d);
          cantidad.txtCantidad->setText(QStringLiteral("7"));
          cantidad.btnAceptar->click();
        });
      }
      (accion == QLatin1String("eliminar") ? w_->mnuDelete : w_->mnuCantidad)->trigger();
    }
    QCOMPARE(guardada(), esperado);
    QCOMPARE(filas(), filasPantalla);
    if (accion != QLatin1String("agregar"))
      QCOMPARE(mensajes().contains(QStringLiteral("Información: ") + ArticulosFaltantes::kListaCambiada),
               !esperado.isEmpty());
  }

  // Two registers add to the empty list at the same moment: each row takes a position of its
  // own, so both rows can then be changed and removed one by one.
  void dosCajasAgreganALaListaVacia() {
    const QString granel = valor(QStringLiteral("SELECT articulo FROM codigos WHERE codigo = 'AF-GRANEL'"));
    abre();
    testenv::OtraCaja otra(banco_.folder(),
                           QStringLiteral("INSERT INTO ArtFaltantes (orden, articulo, codigo, descrip, cantidad, precio, "
                                          "comentario, unidad) VALUES (0, :otro, 'AF-GRANEL', 'FRIJOL A GRANEL', 2, 15, '', "
                                          "'PIEZA')"),
                           granel.toInt(), 700);
    teclea(QStringLiteral("AF-PIEZA"));
    otra.Termina();
    QCOMPARE(guardada(), QStringLiteral("0:AF-GRANEL:2.0000:15.0000:PIEZA|1:AF-PIEZA:1.0000:15.0000:PIEZA"));
    QCOMPARE(filas(), (QStringList{"AF-GRANEL:2", "AF-PIEZA:1"}));
    QCOMPARE(mensajes(), QStringList());
    w_->lstArticulos->setCurrentIndex(w_->lstArticulos->model()->index(0, 2));
    DialogTester::queueAnswer(ui::IDOK);
    w_->mnuDelete->trigger();
    QCOMPARE(mensajes(), QStringList{QStringLiteral("Eliminar: ") + ArticulosFaltantes::kPreguntaEliminar});
    QCOMPARE(guardada(), QStringLiteral("0:AF-PIEZA:1.0000:15.0000:PIEZA"));
    QCOMPARE(filas(), QStringList{"AF-PIEZA:1"});
  }

  // The quantity and removal commands on an empty list say so and write nothing.
  void listaVacia_data() {
    QTest::addColumn<bool>("cantidad");
    QTest::newRow("cantidad") << true;
    QTest::newRow("eliminar") << false;
  }
  void listaVacia() {
    QFETCH(bool, cantidad);
    abre();
    (cantidad ? w_->mnuCantidad : w_->mnuDelete)->trigger();
    QCOMPARE(mensajes(), QStringList{"Error: " + ArticulosFaltantes::kSeleccionaArticulo});
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ArtFaltantes")), QStringLiteral("0"));
  }

  void eliminaTodos() {
    abre();
    teclea(QStringLiteral("AF-PIEZA"));
    teclea(QStringLiteral("AF-GRANEL"));
    w_->btnEliminarTodos->click();
    QCOMPARE(mensajes(), QStringList());
    QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM ArtFaltantes")), QStringLiteral("0"));
    QVERIFY(w_->Lista().empty());
  }

  // After a restart every stored row comes back once, even when two units share its name.
  void reinicio() {
    db::TSql(banco_.conn(), QStringLiteral("INSERT INTO unidades (nombre, tipo) VALUES ('PIEZA', 3)")).Ejecuta();
    abre();
    teclea(QStringLiteral("4*AF-PIEZA"));
    teclea(QStringLiteral("AF-COSTAL"));
    w_.reset();
    abre();
    QCOMPARE(filas(), (QStringList{"AF-PIEZA:4", "AF-GRANEL:1"}));
    QCOMPARE(w_->Lista().back()->Precio, money::Currency(170));
    QCOMPARE(w_->FilaActual(), 1);
  }

  // The quantity command changes the focused row and its stored row.
  void cantidad() {
    abre();
    teclea(QStringLiteral("AF-GRANEL"));
    DialogTester::queueModal([](QDialog& d) {
      auto& cantidad = static_cast<Cantidad::TfrmCantidad&>(d);
      cantidad.txtCantidad->setText(QStringLiteral("7.25"));
      cantidad.btnAceptar->click();
    });
    w_->mnuCantidad->trigger();
    QCOMPARE(guardada(), QStringLiteral("0:AF-GRANEL:7.2500:15.0000:PIEZA"));
  }

  // 2.5 typed in the quantity command: a whole article's pieces stay whole, a bulk article or
  // a unit of several pieces takes the fraction; the same after the list comes back from a
  // restart as on the row just added.
  void cantidadConFraccion_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("reinicia");
    QTest::addColumn<QString>("fila");
    for (bool reinicia : {false, true}) {
      const char* cuando = reinicia ? "tras reiniciar" : "recién agregado";
      QTest::addRow("normal, %s", cuando) << "AF-PIEZA" << reinicia << "0:AF-PIEZA:2.0000:15.0000:PIEZA";
      QTest::addRow("a granel, %s", cuando) << "AF-GRANEL" << reinicia << "0:AF-GRANEL:2.5000:15.0000:PIEZA";
      QTest::addRow("equivalencia, %s", cuando) << "AF-COSTAL" << reinicia << "0:AF-GRANEL:2.5000:170.0000:CAJA";
    }
  }
  void cantidadConFraccion() {
    QFETCH(QString, texto);
    QFETCH(bool, reinicia);
    QFETCH(QString, fila);
    abre();
    teclea(texto);
    if (reinicia) {
      w_.reset();
      abre();
    }
    DialogTester::queueModal([](QDialog& d) {
      auto& cantidad = static_cast<Cantidad::TfrmCantidad&>(d);
      cantidad.txtCantidad->setText(QStringLiteral("2.5"));
      cantidad.btnAceptar->click();
    });
    w_->mnuCantidad->trigger();
    QCOMPARE(guardada(), fila);
  }

  void imprime() {
    abre();
    teclea(QStringLiteral("3*AF-PIEZA"));
    teclea(QStringLiteral("2.5*AF-GRANEL"));
    DialogTester::queueAnswer(ui::IDYES);
    w_->btnImprimir->click();
    QCOMPARE(mensajes(), QStringList{"Imprime faltantes: " + ArticulosFaltantes::kPreguntaImprimir});
    const auto trabajos = banco_.sink().jobs();
    QCOMPARE(trabajos.size(), 1);
    QCOMPARE(trabajos[0].printer, QStringLiteral("TICKET"));
    const QString texto = fakes::PdfText(trabajos[0].pdf);
    for (const char* esperado : {"AF-PIEZA", "TORNILLO D'ANGELO", "3.00", "PIEZA", "AF-GRANEL", "FRIJOL A GRANEL", "2.50"})
      QVERIFY2(texto.contains(QLatin1String(esperado)), qPrintable(QLatin1String(esperado) + QStringLiteral(" in:\n") + texto));
  }

  void imprimeSinPlantilla() {
    QVERIFY(QFile::remove(ImpresionComun::DirectorioReportes() + ArticulosFaltantes::kPlantilla));
    abre();
    teclea(QStringLiteral("AF-PIEZA"));
    DialogTester::queueAnswer(ui::IDYES);
    w_->btnImprimir->click();
    QCOMPARE(mensajes(), (QStringList{"Imprime faltantes: " + ArticulosFaltantes::kPreguntaImprimir,
                                      "Error: " + ArticulosFaltantes::kSinPlantilla}));
    QVERIFY(banco_.sink().jobs().isEmpty());
  }
};

TOLVAR_TEST_MAIN(TestArticulosFaltantes)
#include "tst_ArticulosFaltantes.moc"
