// The price lists window driven as an administrator would: which articles it lists and how
// the filters and the order narrow them, editing a price in place and the rows each edit
// writes, copying the public price into a level, the level columns named and shown from
// the captions, and the settings it keeps in config.ini; also hosted as a tab.
#include "support/TestEnv.h"

#include "catalogue/lists/CaptionPrecios.h"
#include "catalogue/lists/ListaPrecios.h"
#include "core/controls/JNKFormTabControl.h"
#include "core/dm.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

using ListaPrecios::TfrmListaPrecios;
using ListaPrecios::TListaPreciosModel;
using money::Currency;
using ui::DialogTester;

namespace {

using M = TListaPreciosModel;

QString celdaDe(const TfrmListaPrecios& w, int row, int col)
{
  return w.lstArticulos->model()->index(row, col).data().toString();
}

QStringList columna(const TfrmListaPrecios& w, int col)
{
  QStringList r;
  for (int i = 0; i < w.lstArticulos->model()->rowCount(); ++i) r << celdaDe(w, i, col);
  return r;
}

void clic(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// Moves to the cell, F2, types the text over what the editor shows (a null text: leaves it),
// Enter.
void editaCelda(TfrmListaPrecios& w, int row, int col, const QString& texto)
{
  const QModelIndex index = w.lstArticulos->model()->index(row, col);
  w.lstArticulos->setFocus();
  w.lstArticulos->setCurrentIndex(index);
  QTest::keyClick(w.lstArticulos, Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  QVERIFY2(editor, "no editor");
  if (!texto.isNull()) {
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, texto);
  }
  QTest::keyClick(editor, Qt::Key_Return);
  // The view commits the editor's text from its event loop.
  QCoreApplication::processEvents();
}

QStringList textos()
{
  QStringList r;
  for (const ui::DialogRecord& d : DialogTester::records()) r << d.caption + QStringLiteral(": ") + d.text;
  return r;
}

} // namespace

class TestListaPrecios : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<TfrmListaPrecios> w_;
  int pieza_ = 0;
  int caja_ = 0;

  QString scalar(const QString& sql) { return testenv::scalar(dm::dmDatos->sqlBase, sql); }
  void exec(const QString& sql) { dm::dmDatos->sqlBase.ExecuteDirect(sql); }
  QString ini() const { return folder_->file(QStringLiteral("config.ini")); }

  struct Nuevo {
    QString descripcion;
    QString codigo;  // empty: no main code
    QString precios = QStringLiteral("10|9|8|7");
    int tipo = 3;
    QString estatus = QStringLiteral("A");
    int departamento = 1;
    int categoria = 1;
  };
  // An article with its main code, its base unit's price row (99, unlike precio1, so a write
  // to it shows) and a price row of a second unit.
  int articulo(const Nuevo& n)
  {
    const QStringList p = n.precios.split(QLatin1Char('|'));
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.setText(QStringLiteral(
        "INSERT INTO articulos (desc_corta, desc_larga, precio1, precio2, precio3, precio4, tipo, estatus, unidade, "
        "departamento, categoria) VALUES (:d, :d, :p1, :p2, :p3, :p4, :tipo, :estatus, :unidad, :depto, :categ) "
        "RETURNING clave"));
    q.ParamByName(QStringLiteral("d")).setAsString(n.descripcion);
    for (int i = 0; i < 4; ++i)
      q.ParamByName(QStringLiteral("p%1").arg(i + 1)).setAsCurrency(*Currency::parse(p.at(i)));
    q.ParamByName(QStringLiteral("tipo")).setAsInteger(n.tipo);
    q.ParamByName(QStringLiteral("estatus")).setAsString(n.estatus);
    q.ParamByName(QStringLiteral("unidad")).setAsInteger(pieza_);
    q.ParamByName(QStringLiteral("depto")).setAsInteger(n.departamento);
    q.ParamByName(QStringLiteral("categ")).setAsInteger(n.categoria);
    q.ExecSQL();
    const int clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    if (!n.codigo.isEmpty()) {
      db::TZQuery c(&dm::dmDatos->sqlBase);
      c.SQL.setText(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, :c, 'P')"));
      c.ParamByName(QStringLiteral("a")).setAsInteger(clave);
      c.ParamByName(QStringLiteral("c")).setAsString(n.codigo);
      c.ExecSQL();
    }
    exec(QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (%1, %2, 99)").arg(clave).arg(pieza_));
    exec(QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (%1, %2, 88)").arg(clave).arg(caja_));
    return clave;
  }
  QString precios(int clave)
  {
    return scalar(QStringLiteral("SELECT CAST(precio1 AS VARCHAR(30)) || '|' || CAST(precio2 AS VARCHAR(30)) || '|' || "
                                 "CAST(precio3 AS VARCHAR(30)) || '|' || CAST(precio4 AS VARCHAR(30)) "
                                 "FROM articulos WHERE clave = %1")
                      .arg(clave));
  }
  QString precioUnidad(int clave, int unidad)
  {
    return scalar(QStringLiteral("SELECT CAST(precio AS VARCHAR(30)) FROM precios WHERE articulo = %1 AND unidad = %2")
                      .arg(clave)
                      .arg(unidad));
  }
  void niveles(bool p2, bool p3, bool p4)
  {
    ini::TIniFile f(ini());
    f.WriteBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio2Active"), p2);
    f.WriteBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio3Active"), p3);
    f.WriteBool(QStringLiteral("CaptionPrecios"), QStringLiteral("Precio4Active"), p4);
  }

  // As the main window opens it: created, shown, then the first search.
  TfrmListaPrecios& abre()
  {
    w_ = std::make_unique<TfrmListaPrecios>();
    w_->resize(1200, 600);
    w_->show();
    [[maybe_unused]] const bool expuesta = QTest::qWaitForWindowExposed(w_.get());
    w_->btnBuscarClick();
    return *w_;
  }
  // The articles of these tests only: their descriptions begin with "ZZ".
  void filtraZZ(TfrmListaPrecios& w)
  {
    if (!w.chkDescrip->isChecked()) clic(w.chkDescrip);
    w.txtDescrip->setText(QStringLiteral("ZZ"));
    clic(w.btnBuscar);
  }

private Q_SLOTS:
  void init()
  {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(dm::ConectaBaseDatos());
    DialogTester::clear();
    pieza_ = scalar(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'PIEZA'")).toInt();
    caja_ = scalar(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'CAJA'")).toInt();
    QVERIFY(pieza_ > 0 && caja_ > 0);
    // The demo shop names its levels; these tests start from a shop that has not.
    ini::TIniFile(ini()).EraseSection(QStringLiteral("CaptionPrecios"));
  }
  void cleanup()
  {
    w_.reset();
    QCOMPARE(DialogTester::pendingAnswers(), 0);
    DialogTester::clear();
    money::setThreadRoundingMode(money::RoundingMode::Nearest);
    delete dm::dmDatos;
    folder_.reset();
  }

  void nadaSeBuscaAntesDeMostrarse()
  {
    TfrmListaPrecios w;
    QVERIFY(!w.Mostrada());
    w.btnBuscarClick();
    QCOMPARE(w.lstArticulos->model()->rowCount(), 0);
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: 0"));
  }

  // Active articles of every type but expense items, each with its main code; the others
  // never show.
  void soloArticulosActivosConCodigo()
  {
    articulo({QStringLiteral("ZZ NORMAL"), QStringLiteral("ZZ001")});
    articulo({QStringLiteral("ZZ GRANEL"), QStringLiteral("ZZ002"), QStringLiteral("10|9|8|7"), 0});
    articulo({QStringLiteral("ZZ SIN CODIGO"), QString()});
    articulo({QStringLiteral("ZZ GASTO"), QStringLiteral("ZZ003"), QStringLiteral("10|9|8|7"), 4});
    articulo({QStringLiteral("ZZ INACTIVO"), QStringLiteral("ZZ004"), QStringLiteral("10|9|8|7"), 3, QStringLiteral("I")});
    TfrmListaPrecios& w = abre();
    QCOMPARE(w.windowTitle(), QStringLiteral("Lista de Precios"));
    QVERIFY(w.lstArticulos->model()->rowCount() > 300);
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: %1").arg(w.lstArticulos->model()->rowCount()));
    QCOMPARE(QApplication::focusWidget(), w.lstArticulos);
    filtraZZ(w);
    QCOMPARE(columna(w, M::colDescripcion), (QStringList{"ZZ NORMAL", "ZZ GRANEL"}));
    QCOMPARE(columna(w, M::colCodigo), (QStringList{"ZZ001", "ZZ002"}));
    QCOMPARE(w.lblRegistros->text(), QStringLiteral("Registros: 2"));
  }

  void columnasYFormato()
  {
    const int clave = articulo({QStringLiteral("ZZ MILES"), QStringLiteral("ZZ100"), QStringLiteral("1234.5|0.005|12.3456|0")});
    niveles(true, false, true);
    TfrmListaPrecios& w = abre();
    filtraZZ(w);
    QCOMPARE(celdaDe(w, 0, M::colClave), QString::number(clave));
    QCOMPARE(celdaDe(w, 0, M::colPrecioPublico), QStringLiteral("1,234.50"));
    QCOMPARE(celdaDe(w, 0, M::colPrecio2), QStringLiteral("0.01"));
    QCOMPARE(celdaDe(w, 0, M::colPrecio3), QStringLiteral("12.35"));
    QCOMPARE(celdaDe(w, 0, M::colPrecio4), QStringLiteral("0.00"));
    auto titulo = [&w](int col) { return w.lstArticulos->model()->headerData(col, Qt::Horizontal).toString(); };
    QCOMPARE(titulo(M::colClave), QStringLiteral("Clave"));
    QCOMPARE(titulo(M::colCodigo), QStringLiteral("Código"));
    QCOMPARE(titulo(M::colDescripcion), QStringLiteral("Descripción"));
    QCOMPARE(titulo(M::colPrecioPublico), QStringLiteral("Precio Público"));
    QCOMPARE(titulo(M::colPrecio2), QStringLiteral("Precio Menudeo"));
    QCOMPARE(titulo(M::colPrecio4), QStringLiteral("Precio Costo"));
    QVERIFY(w.lstArticulos->isColumnHidden(M::colOculta));
    QVERIFY(!w.lstArticulos->isColumnHidden(M::colPrecio2));
    QVERIFY(w.lstArticulos->isColumnHidden(M::colPrecio3));
    QVERIFY(!w.lstArticulos->isColumnHidden(M::colPrecio4));
    QCOMPARE(w.lstArticulos->columnWidth(M::colClave), 80);
    QCOMPARE(w.lstArticulos->columnWidth(M::colCodigo), 130);
    QCOMPARE(w.lstArticulos->columnWidth(M::colDescripcion), 380);
    QCOMPARE(w.lstArticulos->columnWidth(M::colPrecioPublico), 114);
    QCOMPARE(w.lstArticulos->columnWidth(M::colPrecio2), 100);
    // Only the price columns in view are editable.
    auto editable = [&w](int col) { return bool(w.lstArticulos->model()->index(0, col).flags() & Qt::ItemIsEditable); };
    QVERIFY(!editable(M::colClave) && !editable(M::colCodigo) && !editable(M::colDescripcion));
    QVERIFY(editable(M::colPrecioPublico) && editable(M::colPrecio2) && editable(M::colPrecio4));
    QVERIFY(!editable(M::colPrecio3));
  }

  // Texts and names go to the database as they are: apostrophes included.
  void filtros_data()
  {
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QStringList>("esperadas");
    QTest::newRow("código, prefijo") << "codigo" << "ZZA" << QStringList{"ZZ AGUA", "ZZ D'ARCY"};
    QTest::newRow("código alterno") << "codigo" << "ALT77" << QStringList{"ZZ LECHE"};
    QTest::newRow("código sin coincidencia") << "codigo" << "NADA" << QStringList{};
    QTest::newRow("descripción, palabra") << "descrip" << "ZZ LEC" << QStringList{"ZZ LECHE"};
    QTest::newRow("descripción con apóstrofo") << "descrip" << "D'ARCY" << QStringList{"ZZ D'ARCY"};
    QTest::newRow("categoría") << "categ" << "ZZ CATEGORIA" << QStringList{"ZZ AGUA"};
    QTest::newRow("departamento") << "depto" << "ZZ O'DEPTO" << QStringList{"ZZ D'ARCY", "ZZ LECHE"};
  }
  void filtros()
  {
    QFETCH(QString, filtro);
    QFETCH(QString, valor);
    QFETCH(QStringList, esperadas);
    exec(QStringLiteral("INSERT INTO categorias (nombre, tipo, cuenta) VALUES ('ZZ CATEGORIA', 'A', '0')"));
    exec(QStringLiteral("INSERT INTO departamentos (nombre) VALUES ('ZZ O''DEPTO')"));
    const int categ = scalar(QStringLiteral("SELECT clave FROM categorias WHERE nombre = 'ZZ CATEGORIA'")).toInt();
    const int depto = scalar(QStringLiteral("SELECT clave FROM departamentos WHERE nombre = 'ZZ O''DEPTO'")).toInt();
    articulo({QStringLiteral("ZZ AGUA"), QStringLiteral("ZZA1"), QStringLiteral("10|9|8|7"), 3, QStringLiteral("A"), 1, categ});
    const int leche = articulo({QStringLiteral("ZZ LECHE"), QStringLiteral("ZZL1"), QStringLiteral("10|9|8|7"), 3,
                                QStringLiteral("A"), depto});
    exec(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (%1, 'ALT77', 'S')").arg(leche));
    articulo({QStringLiteral("ZZ D'ARCY"), QStringLiteral("ZZA2"), QStringLiteral("10|9|8|7"), 3, QStringLiteral("A"), depto});

    TfrmListaPrecios& w = abre();
    clic(w.rgOrden->button(1));  // by description, so the expected lists read in order
    if (filtro == u"codigo") {
      clic(w.chkCodigo);
      QVERIFY(w.txtCodigo->isVisible());
      QTest::keyClicks(w.txtCodigo, valor.toLower());  // typed letters become capitals
    } else if (filtro == u"descrip") {
      clic(w.chkDescrip);
      QTest::keyClicks(w.txtDescrip, valor);
    } else if (filtro == u"categ") {
      clic(w.chkCateg);
      QVERIFY(w.cmbCateg->isVisible());
      w.cmbCateg->setCurrentIndex(w.cmbCateg->findText(valor));
      QVERIFY(w.cmbCateg->currentIndex() >= 0);
    } else {
      clic(w.chkDepto);
      w.cmbDepto->setCurrentIndex(w.cmbDepto->findText(valor));
      QVERIFY(w.cmbDepto->currentIndex() >= 0);
    }
    clic(w.btnBuscar);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(textos().join(QLatin1Char('\n'))));
    QCOMPARE(columna(w, M::colDescripcion), esperadas);

    // "Limpiar" forgets the texts and choices; an unchecked box does not filter.
    clic(w.btnLimpiar);
    QVERIFY(w.txtCodigo->text().isEmpty() && w.txtDescrip->text().isEmpty());
    QCOMPARE(w.cmbCateg->currentIndex(), -1);
    QCOMPARE(w.cmbDepto->currentIndex(), -1);
  }

  void unaCasillaSinMarcarNoFiltra()
  {
    TfrmListaPrecios& w = abre();
    const int todas = w.lstArticulos->model()->rowCount();
    clic(w.chkCodigo);
    QTest::keyClicks(w.txtCodigo, QStringLiteral("NADA"));
    clic(w.chkCodigo);
    QVERIFY(!w.txtCodigo->isVisible());
    clic(w.btnBuscar);
    QCOMPARE(w.lstArticulos->model()->rowCount(), todas);
  }

  void cambiarElOrdenBuscaDeNuevo()
  {
    articulo({QStringLiteral("ZZ B"), QStringLiteral("ZZ1")});
    articulo({QStringLiteral("ZZ A"), QStringLiteral("ZZ2")});
    TfrmListaPrecios& w = abre();
    filtraZZ(w);
    QCOMPARE(columna(w, M::colDescripcion), (QStringList{"ZZ B", "ZZ A"}));
    clic(w.rgOrden->button(1));
    QCOMPARE(columna(w, M::colDescripcion), (QStringList{"ZZ A", "ZZ B"}));
    clic(w.rgOrden->button(0));
    QCOMPARE(columna(w, M::colDescripcion), (QStringList{"ZZ B", "ZZ A"}));
  }

  // Enter searches from the filters, but not from the grid.
  void enterBuscaFueraDeLaRejilla()
  {
    articulo({QStringLiteral("ZZ UNO"), QStringLiteral("ZZ1")});
    TfrmListaPrecios& w = abre();
    clic(w.chkDescrip);
    QTest::keyClicks(w.txtDescrip, QStringLiteral("ZZ UNO"));
    QTest::keyClick(w.txtDescrip, Qt::Key_Return);
    QCOMPARE(columna(w, M::colDescripcion), QStringList{"ZZ UNO"});
    QCOMPARE(QApplication::focusWidget(), w.lstArticulos);
    w.txtDescrip->setText(QStringLiteral("NADA"));
    QTest::keyClick(w.lstArticulos, Qt::Key_Return);
    QCOMPARE(columna(w, M::colDescripcion), QStringList{"ZZ UNO"});
  }

  // Every price edit writes the four prices of the article; only the public price also
  // writes its base unit's row of precios.
  void editarUnPrecio_data()
  {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<QString>("celda");
    QTest::addColumn<QString>("base");  // precios row of the base unit
    QTest::addColumn<QString>("vista"); // the row's four prices as the grid shows them afterwards
    QTest::addColumn<QString>("juego"); // the price of the article in the kits that hold it
    // Meanwhile another register set the public price to 25 (both rows and its kits), level 3
    // to 55 and level 4 to 44.
    QTest::newRow("nivel 2") << int(M::colPrecio2) << "12.5" << "25.0000|12.5000|55.0000|44.0000" << "12.50"
                             << "25.0000" << "25.00|12.50|55.00|44.00" << "25.0000";
    QTest::newRow("nivel 3, miles") << int(M::colPrecio3) << "1,234.56" << "25.0000|9.0000|1234.5600|44.0000"
                                    << "1,234.56" << "25.0000" << "25.00|9.00|1,234.56|44.00" << "25.0000";
    QTest::newRow("nivel 4, cinco decimales") << int(M::colPrecio4) << "3.14159" << "25.0000|9.0000|55.0000|3.1416"
                                              << "3.14" << "25.0000" << "25.00|9.00|55.00|3.14" << "25.0000";
    QTest::newRow("público") << int(M::colPrecioPublico) << "15.75" << "15.7500|9.0000|55.0000|44.0000" << "15.75"
                             << "15.7500" << "15.75|9.00|55.00|44.00" << "15.7500";
    QTest::newRow("público a cero") << int(M::colPrecioPublico) << "0" << "0.0000|9.0000|55.0000|44.0000" << "0.00"
                                    << "0.0000" << "0.00|9.00|55.00|44.00" << "0.0000";
    // Not a number: nothing changes, but the row is written all the same, as stored.
    QTest::newRow("texto") << int(M::colPrecio4) << "abc" << "25.0000|9.0000|55.0000|44.0000" << "44.00" << "25.0000"
                           << "25.00|9.00|55.00|44.00" << "25.0000";
    QTest::newRow("texto en el público") << int(M::colPrecioPublico) << "abc" << "25.0000|9.0000|55.0000|44.0000"
                                          << "25.00" << "25.0000" << "25.00|9.00|55.00|44.00" << "25.0000";
  }
  void editarUnPrecio()
  {
    QFETCH(int, col);
    QFETCH(QString, tecleado);
    QFETCH(QString, articulo);
    QFETCH(QString, celda);
    QFETCH(QString, base);
    QFETCH(QString, vista);
    QFETCH(QString, juego);
    // Whatever the machine's locale, the es-MX number is read and "." reaches the database.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    niveles(true, true, true);
    const int clave = this->articulo({QStringLiteral("ZZ EDITA"), QStringLiteral("ZZE")});
    // Two kits hold it, one of them twice over.
    const int kit = this->articulo({QStringLiteral("KIT DE PRUEBA"), QStringLiteral("KTE"), QStringLiteral("40|0|0|0"), 1});
    exec(QStringLiteral("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (%1, %2, 2, 10)").arg(kit).arg(clave));
    exec(QStringLiteral("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (%1, %2, 3, 10)").arg(clave + 1000).arg(clave));
    TfrmListaPrecios& w = abre();
    filtraZZ(w);
    // Another register changed the row meanwhile: the edit writes the typed price and keeps
    // the prices stored since the search, and the grid shows them.
    exec(QStringLiteral("UPDATE articulos SET precio1 = 25, precio3 = 55, precio4 = 44 WHERE clave = %1").arg(clave));
    exec(QStringLiteral("UPDATE precios SET precio = 25 WHERE articulo = %1 AND unidad = %2").arg(clave).arg(pieza_));
    exec(QStringLiteral("UPDATE juegos SET precio = 25 WHERE articulo = %1").arg(clave));
    editaCelda(w, 0, col, tecleado);
    QLocale::setDefault(QLocale::c());
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(textos().join(QLatin1Char('\n'))));
    QCOMPARE(precios(clave), articulo);
    QCOMPARE(celdaDe(w, 0, col), celda);
    QCOMPARE(precioUnidad(clave, pieza_), base);
    QCOMPARE(precioUnidad(clave, caja_), QStringLiteral("88.0000"));
    QStringList fila;
    for (int c = M::colPrecioPublico; c <= M::colPrecio4; ++c) fila << celdaDe(w, 0, c);
    QCOMPARE(fila.join(QLatin1Char('|')), vista);
    QCOMPARE(scalar(QStringLiteral("SELECT LIST(CAST(cantidad AS VARCHAR(30)) || '|' || CAST(precio AS VARCHAR(30)), ';') "
                                   "FROM (SELECT cantidad, precio FROM juegos WHERE articulo = %1 ORDER BY cantidad)")
                        .arg(clave)),
             QStringLiteral("2.0000|%1;3.0000|%1").arg(juego));
  }

  // A price below zero or above the largest amount the shop takes ([Config] CantidadMaxima) is
  // refused with a message: nothing is written and the row keeps its prices. The limit itself
  // is a price.
  void unPrecioFueraDeLimitesNoSeGuarda_data()
  {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("maxima");  // [Config] CantidadMaxima; empty: none (10,000,000)
    QTest::addColumn<QString>("articulo"); // empty: refused, the prices stay
    QTest::newRow("público negativo") << int(M::colPrecioPublico) << "-5" << "" << "";
    QTest::newRow("nivel 2 negativo") << int(M::colPrecio2) << "-0.01" << "" << "";
    QTest::newRow("nivel 3 sobre el máximo") << int(M::colPrecio3) << "10000000.01" << "" << "";
    QTest::newRow("público sobre el máximo de la tienda") << int(M::colPrecioPublico) << "5000.5" << "5000" << "";
    QTest::newRow("nivel 4 en el máximo") << int(M::colPrecio4) << "5000" << "5000"
                                          << "10.0000|9.0000|8.0000|5000.0000";
  }
  void unPrecioFueraDeLimitesNoSeGuarda()
  {
    QFETCH(int, col);
    QFETCH(QString, tecleado);
    QFETCH(QString, maxima);
    QFETCH(QString, articulo);
    niveles(true, true, true);
    if (!maxima.isEmpty()) ini::TIniFile(ini()).WriteString(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), maxima);
    const int clave = this->articulo({QStringLiteral("ZZ LIMITE"), QStringLiteral("ZZL")});
    TfrmListaPrecios& w = abre();
    filtraZZ(w);
    const QString antes = celdaDe(w, 0, col);
    editaCelda(w, 0, col, tecleado);
    if (!articulo.isEmpty()) {
      QVERIFY2(DialogTester::records().isEmpty(), qPrintable(textos().join(QLatin1Char('\n'))));
      QCOMPARE(precios(clave), articulo);
      return;
    }
    QCOMPARE(textos(), QStringList{QStringLiteral("Lista de Precios: El precio no puede ser menor que cero ni mayor que la "
                                                  "cantidad máxima permitida; el artículo conserva sus precios.")});
    QCOMPARE(DialogTester::last().flags & ui::MB_ICONMASK, ui::MB_ICONERROR);
    QCOMPARE(precios(clave), QStringLiteral("10.0000|9.0000|8.0000|7.0000"));
    QCOMPARE(precioUnidad(clave, pieza_), QStringLiteral("99.0000"));
    QCOMPARE(celdaDe(w, 0, col), antes);
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }

  // Another register moved the article to another base unit after the list was searched: a
  // public price typed here is the price of the unit the article has now, the unit sold at the
  // till, not of the one the list read.
  void elPrecioPublicoVaALaUnidadBaseActual()
  {
    const int clave = articulo({QStringLiteral("ZZ OTRA UNIDAD"), QStringLiteral("ZZU")});
    TfrmListaPrecios& w = abre();
    filtraZZ(w);
    exec(QStringLiteral("INSERT INTO unidades (clave, nombre, tipo, estatus) VALUES (90, 'BULTO DE PRUEBA', 3, 'A')"));
    exec(QStringLiteral("UPDATE articulos SET unidade = 90 WHERE clave = %1").arg(clave));
    exec(QStringLiteral("UPDATE precios SET unidad = 90 WHERE articulo = %1 AND unidad = %2").arg(clave).arg(pieza_));
    editaCelda(w, 0, M::colPrecioPublico, QStringLiteral("15.75"));
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(textos().join(QLatin1Char('\n'))));
    QCOMPARE(precios(clave), QStringLiteral("15.7500|9.0000|8.0000|7.0000"));
    QCOMPARE(precioUnidad(clave, 90), QStringLiteral("15.7500"));
    QCOMPARE(precioUnidad(clave, pieza_), QString());
    QCOMPARE(precioUnidad(clave, caja_), QStringLiteral("88.0000"));
  }

  // Another register deleted (deactivated, or removed) the article after the list was searched:
  // a price typed here is not stored nor taken as saved; the window says so and the row keeps
  // the prices it showed.
  void articuloEliminadoEnOtraCaja_data()
  {
    QTest::addColumn<QStringList>("otra");
    QTest::newRow("desactivado") << QStringList{"UPDATE articulos SET estatus = 'I' WHERE clave = %1"};
    QTest::newRow("borrado") << QStringList{"DELETE FROM precios WHERE articulo = %1",
                                            "DELETE FROM codigos WHERE articulo = %1",
                                            "DELETE FROM almacen_existencia WHERE cvearticulo = %1",
                                            "DELETE FROM articulos WHERE clave = %1"};
  }
  void articuloEliminadoEnOtraCaja()
  {
    QFETCH(QStringList, otra);
    const int clave = articulo({QStringLiteral("ZZ ELIMINADO"), QStringLiteral("ZZD")});
    TfrmListaPrecios& w = abre();
    filtraZZ(w);
    for (const QString& sql : otra) exec(sql.arg(clave));
    const QString antes = precios(clave);
    editaCelda(w, 0, M::colPrecioPublico, QStringLiteral("50"));
    // The application's error box, which names the program first.
    QCOMPARE(textos().size(), 1);
    QVERIFY2(textos().constFirst().endsWith(QStringLiteral(": El artículo fue eliminado en otra estación mientras se "
                                                           "editaba aquí. No se guardó nada.")),
             qPrintable(textos().constFirst()));
    QCOMPARE(precios(clave), antes);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM precios WHERE articulo = %1 AND precio = 50").arg(clave)),
             QStringLiteral("0"));
    QCOMPARE(celdaDe(w, 0, M::colPrecioPublico), QStringLiteral("10.00"));
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }

  // Prices are read and written exactly, even under the sales screen's round-down mode, and
  // an edit left as it is keeps all four decimals.
  void losPreciosSonExactos()
  {
    niveles(true, true, true);
    const int clave = articulo({QStringLiteral("ZZ EXACTO"), QStringLiteral("ZZX"), QStringLiteral("19.99|12.3456|0.07|1.1")});
    money::setThreadRoundingMode(money::RoundingMode::Down);
    TfrmListaPrecios& w = abre();
    filtraZZ(w);
    QCOMPARE(celdaDe(w, 0, M::colPrecioPublico), QStringLiteral("19.99"));
    editaCelda(w, 0, M::colPrecio2, QString());
    QCOMPARE(precios(clave), QStringLiteral("19.9900|12.3456|0.0700|1.1000"));
    editaCelda(w, 0, M::colPrecio4, QStringLiteral("2.2"));
    QCOMPARE(precios(clave), QStringLiteral("19.9900|12.3456|0.0700|2.2000"));
  }

  // The two writes of a public price edit go together: when one fails neither stays, and the
  // row shows the prices the database holds.
  void unaEscrituraFallidaNoDejaNada()
  {
    exec(QStringLiteral("CREATE EXCEPTION E_PRUEBA_PRECIO 'precio rechazado'"));
    exec(QStringLiteral("CREATE TRIGGER T_PRUEBA_PRECIO FOR precios BEFORE UPDATE AS BEGIN "
                        "EXCEPTION E_PRUEBA_PRECIO; END"));
    const int clave = articulo({QStringLiteral("ZZ FALLA"), QStringLiteral("ZZF")});
    TfrmListaPrecios& w = abre();
    filtraZZ(w);
    editaCelda(w, 0, M::colPrecioPublico, QStringLiteral("50"));
    QCOMPARE(DialogTester::records().size(), 1);
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("precio rechazado")));
    QCOMPARE(precios(clave), QStringLiteral("10.0000|9.0000|8.0000|7.0000"));
    QCOMPARE(precioUnidad(clave, pieza_), QStringLiteral("99.0000"));
    QCOMPARE(celdaDe(w, 0, M::colPrecioPublico), QStringLiteral("10.00"));
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }

  // Right-click on a level column, "Importar Precios", Yes: every article's level takes its
  // public price, inactive ones too; the rows of precios stay.
  void copiarElPrecioPublicoAUnNivel()
  {
    niveles(true, true, true);
    const int activo = articulo({QStringLiteral("ZZ ACTIVO"), QStringLiteral("ZZC1"), QStringLiteral("10|9|8|7")});
    const int inactivo = articulo({QStringLiteral("ZZ INACTIVO"), QStringLiteral("ZZC2"), QStringLiteral("20|19|18|17"), 3,
                                   QStringLiteral("I")});
    TfrmListaPrecios& w = abre();
    filtraZZ(w);
    QCOMPARE(w.ActiveColumnPrecios(), -1);

    // Other columns have no menu.
    const QModelIndex publico = w.lstArticulos->model()->index(0, M::colPrecioPublico);
    Q_EMIT w.lstArticulos->customContextMenuRequested(w.lstArticulos->visualRect(publico).center());
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(w.ActiveColumnPrecios(), -1);

    const QModelIndex nivel4 = w.lstArticulos->model()->index(0, M::colPrecio4);
    Q_EMIT w.lstArticulos->customContextMenuRequested(w.lstArticulos->visualRect(nivel4).center());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Importar Precios"));
    QCOMPARE(w.ActiveColumnPrecios(), 4);

    // No: nothing changes.
    DialogTester::queueAnswer(ui::IDNO);
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(precios(activo), QStringLiteral("10.0000|9.0000|8.0000|7.0000"));

    DialogTester::clear();
    DialogTester::queueAnswer(ui::IDYES);
    w.mnuImportPreciosClick();
    QCOMPARE(textos(), QStringList{QStringLiteral(
                           "Tipo de Precio: Desea copiar los precios de la lista de Precio Público a la lista de precios "
                           "seleccionada?")});
    QCOMPARE(DialogTester::last().flags & ui::MB_TYPEMASK, ui::MB_YESNO);
    QCOMPARE(precios(activo), QStringLiteral("10.0000|9.0000|8.0000|10.0000"));
    QCOMPARE(precios(inactivo), QStringLiteral("20.0000|19.0000|18.0000|20.0000"));
    QCOMPARE(precioUnidad(activo, pieza_), QStringLiteral("99.0000"));
    QCOMPARE(w.ActiveColumnPrecios(), -1);
    // The grid searched again and shows the copy.
    QCOMPARE(celdaDe(w, 0, M::colPrecio4), QStringLiteral("10.00"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM articulos WHERE precio4 <> precio1")), QStringLiteral("0"));
    // Used once: a second click without choosing a column does nothing.
    w.mnuImportPreciosClick();
    QCOMPARE(DialogTester::records().size(), 1);
  }

  // The menu key on the grid opens the pop-up menu of the focused cell's column, as a right
  // click on that cell does: "Importar Precios" is reachable without the mouse and copies
  // into the level the focus is on, wherever the grid's middle lies.
  void teclaDeMenuEnLaCeldaEnfocada_data()
  {
    QTest::addColumn<int>("columna");
    QTest::addColumn<int>("nivel");   // 0: no menu
    QTest::newRow("public price") << int(M::colPrecioPublico) << 0;
    QTest::newRow("description") << int(M::colDescripcion) << 0;
    QTest::newRow("level 2") << int(M::colPrecio2) << 2;
    QTest::newRow("level 3") << int(M::colPrecio3) << 3;
    QTest::newRow("level 4") << int(M::colPrecio4) << 4;
  }
  void teclaDeMenuEnLaCeldaEnfocada()
  {
    QFETCH(int, columna);
    QFETCH(int, nivel);
    niveles(true, true, true);
    articulo({QStringLiteral("ZZ UNO"), QStringLiteral("ZZC1"), QStringLiteral("10|9|8|7")});
    articulo({QStringLiteral("ZZ DOS"), QStringLiteral("ZZC2"), QStringLiteral("20|19|18|17")});
    TfrmListaPrecios& w = abre();
    filtraZZ(w);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.lstArticulos->setFocus();
    w.lstArticulos->setCurrentIndex(w.lstArticulos->model()->index(1, columna));
    QCOMPARE(QApplication::focusWidget(), w.lstArticulos);
    // As the platform sends the menu key: a keyboard context menu event to the window, which
    // hands it to the widget with the focus.
    QContextMenuEvent tecla(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
    QApplication::sendEvent(w.windowHandle(), &tecla);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (nivel == 0) {
      QVERIFY(!menu);
      QCOMPARE(w.ActiveColumnPrecios(), -1);
      return;
    }
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Importar Precios"));
    QCOMPARE(w.ActiveColumnPrecios(), nivel);
    menu->close();
  }

  void losNivelesSeNombranDesdeLosTitulos()
  {
    {
      ini::TIniFile f(ini());
      f.WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio2"), QStringLiteral("MAYORISTA"));
      f.WriteString(QStringLiteral("CaptionPrecios"), QStringLiteral("CaptionPrecio3"), QString());
    }
    niveles(true, true, false);
    TfrmListaPrecios& w = abre();
    auto titulo = [&w](int col) { return w.lstArticulos->model()->headerData(col, Qt::Horizontal).toString(); };
    QCOMPARE(titulo(M::colPrecio2), QStringLiteral("MAYORISTA"));
    // An empty name leaves the header as it was.
    QCOMPARE(titulo(M::colPrecio3), QStringLiteral("Precio Mayoreo"));
    QVERIFY(w.lstArticulos->isColumnHidden(M::colPrecio4));

    // "Tipos de Precios": the captions dialog names and switches the levels.
    w.lstArticulos->setColumnWidth(M::colDescripcion, 250);
    DialogTester::queueModalResult([](QDialog& d) {
      auto& c = static_cast<CaptionPrecios::TfrmCaptionPrecios&>(d);
      c.txtPrecio3->setText(QStringLiteral("SOCIOS"));
      c.txtPrecio4->setText(QStringLiteral("DISTRIBUIDOR"));
      c.chkPrecio4->setChecked(true);
      c.chkPrecio2->setChecked(false);
      c.btnAceptar->click();
      return d.result();
    });
    clic(w.btnPrecioPublicoRuta);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QVERIFY(w.lstArticulos->isColumnHidden(M::colPrecio2));
    QVERIFY(!w.lstArticulos->isColumnHidden(M::colPrecio4));
    QCOMPARE(titulo(M::colPrecio3), QStringLiteral("SOCIOS"));
    QCOMPARE(titulo(M::colPrecio4), QStringLiteral("DISTRIBUIDOR"));
    // The widths set in this session stay.
    QCOMPARE(w.lstArticulos->columnWidth(M::colDescripcion), 250);

    // Cancelled: nothing changes.
    DialogTester::queueModalResult(ui::mrCancel);
    clic(w.btnPrecioPublicoRuta);
    QVERIFY(w.lstArticulos->isColumnHidden(M::colPrecio2));
  }

  // Closing writes what changed; the next window starts from it.
  void recuerdaSusAjustes()
  {
    {
      TfrmListaPrecios& w = abre();
      QCOMPARE(w.Guardado().Orden, 0);
      QVERIFY(!w.chkDescrip->isChecked());
      w.close();
      // Nothing changed, nothing written.
      QVERIFY(!ini::TIniFile(ini()).SectionExists(QStringLiteral("ListaPrecios")));
    }
    {
      TfrmListaPrecios& w = abre();
      clic(w.chkDescrip);
      clic(w.chkDepto);
      clic(w.rgOrden->button(2));
      w.lstArticulos->setColumnWidth(M::colDescripcion, 420);
      w.close();
      const ini::TIniFile f(ini());
      QCOMPARE(f.ReadString(QStringLiteral("ListaPrecios"), QStringLiteral("DescripBusq"), QString()), QStringLiteral("S"));
      QCOMPARE(f.ReadString(QStringLiteral("ListaPrecios"), QStringLiteral("DeptoBusq"), QString()), QStringLiteral("S"));
      QVERIFY(!f.ValueExists(QStringLiteral("ListaPrecios"), QStringLiteral("CodigoBusq")));
      QCOMPARE(f.ReadString(QStringLiteral("ListaPrecios"), QStringLiteral("Orden"), QString()), QStringLiteral("2"));
      QCOMPARE(f.ReadInteger(QStringLiteral("ListaPrecios"), QStringLiteral("wdDescripcion"), 0), 420);
      QVERIFY(!f.ValueExists(QStringLiteral("ListaPrecios"), QStringLiteral("wdClave")));
      // A hidden level column keeps the width it had.
      QVERIFY(!f.ValueExists(QStringLiteral("ListaPrecios"), QStringLiteral("wdPrecio3")));
    }
    TfrmListaPrecios& w = abre();
    QVERIFY(w.chkDescrip->isChecked() && w.txtDescrip->isVisible());
    QVERIFY(w.chkDepto->isChecked());
    QVERIFY(!w.chkCodigo->isChecked() && !w.txtCodigo->isVisible());
    QCOMPARE(w.rgOrden->checkedId(), 2);
    QCOMPARE(w.lstArticulos->columnWidth(M::colDescripcion), 420);
    clic(w.chkDepto);
    w.close();
    QCOMPARE(ini::TIniFile(ini()).ReadString(QStringLiteral("ListaPrecios"), QStringLiteral("DeptoBusq"), QString()),
             QStringLiteral("N"));
  }

  // As the main window hosts it: a tab, the first search, closed by the tab host.
  void comoPestanaDeLaVentanaPrincipal()
  {
    articulo({QStringLiteral("ZZ PESTAÑA"), QStringLiteral("ZZP")});
    JNKFormTabControl::TJNKFormTabControl host;
    host.resize(1200, 700);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* frm = new TfrmListaPrecios(host.ClientArea());
    host.AddForm(frm, true);
    frm->btnBuscarClick();
    QVERIFY(frm->Mostrada());
    QCOMPARE(frm->Modo(), QStringLiteral("NoMode"));
    QVERIFY(frm->lstArticulos->model()->rowCount() > 300);
    QVERIFY(frm->pnlBottom->isVisible());
    QCOMPARE(host.GetActiveForm(), frm);

    VentanaAlojada::IVentanaAlojada* alojada = frm;
    QVERIFY(alojada->CloseQuery());
    clic(frm->chkCodigo);
    host.RemoveForm(frm, true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ini::TIniFile(ini()).ReadString(QStringLiteral("ListaPrecios"), QStringLiteral("CodigoBusq"), QString()),
             QStringLiteral("S"));
  }
};

TOLVAR_TEST_MAIN(TestListaPrecios)
#include "tst_ListaPrecios.moc"
