// The article picker driven as a user would: filters and token search against the demo shop
// with a few articles of our own, the price level, choosing and cancelling, expense mode, and
// what the dialog keeps in config.ini.
#include "support/TestEnv.h"

#include "catalogue/ArticuloBusq.h"
#include "catalogue/IndiceDescripciones.h"
#include "core/dm.h"
#include "core/data/dmImagesPromo.h"
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <sys/stat.h>

using ArticuloBusq::TfrmArticuloBusq;
using money::Currency;
using ui::DialogTester;

namespace {

// The parsed value is dereferenced with no check, so the text must be a valid amount; it is meant
// for literals such as "7.5".
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// The articles the cases talk about, added to the demo shop.
struct Articulo {
  const char* codigo;  // primary code; null: none
  // Read as UTF-8. Its first 12 characters also become the short description.
  const char* desc;
  // 4 marks an expense item, which is listed in expense mode and left out of the normal one.
  int tipo;
  // "A" is active. An article with "I" is not listed even when its words and stock match.
  const char* estatus;
  const char* categoria;     // name; null: DEFAULT
  const char* departamento;  // name; null: ABARROTES
  const char* color;         // null: DEFAULT
  const char* talla;         // null: DEFAULT
  int proveedor;             // 0: none
  const char* tienda;        // stock in TIENDA; null: no stock row there
  const char* bodega;        // stock in BODEGA; null: no stock row there
};

// Inserted in this order, so the keys go ZZ300, ZZ100, ZZ101, ...
const Articulo kArticulos[] = {
    {"ZZ300", "ZZ ROBLE D\xC2\xB4" "AGUA", 2, "A", nullptr, nullptr, nullptr, nullptr, 0, "1", nullptr},
    {"ZZ100", "ZZ CAMISA ROJA CHICA", 3, "A", "D'MODA", "ZZ ROPA", "ROJO", "CHICA", 6, "5", "2"},
    {"ZZ101", "ZZ CAMISA AZUL GRANDE", 1, "A", "ZZ PRENDAS", "ZZ ROPA", "AZUL", nullptr, 1, "7.5", nullptr},
    {"ZZ200", "ZZ PANTALON ROJO", 0, "A", nullptr, "ZZ ROPA", "ROJO", nullptr, 0, nullptr, "4"},
    {"ZZ102", "ZZ CAMISA VIEJA", 3, "I", nullptr, "ZZ ROPA", nullptr, nullptr, 0, "1", nullptr},
    {"ZZ900", "ZZ PAPEL GASTO", 4, "A", "ZZ GASTOS", nullptr, nullptr, nullptr, 0, "1", nullptr},
    {nullptr, "ZZ GASTO SIN CODIGO", 4, "A", nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
};

// Keeps the order of the list, so comparing with it checks the sorting as well as the rows found.
// An article without a code gives an empty string.
QStringList codigos(const TfrmArticuloBusq& dlg) {
  QStringList out;
  for (const auto& item : dlg.Articulos().List()) out << item->Codigo();
  return out;
}

// Shows the dialog modally and runs f while it is on screen; closes it with "Salir" when f
// leaves it open.
// Puts the dialog in front, as a user sees it, so that focus and keys work.
void activa(QDialog& dlg) {
  // Activating is a request to the window system, so the wait is needed before keys are sent. A
  // timeout just warns; the case goes on and its own focus checks decide.
  dlg.activateWindow();
  if (!QTest::qWaitForWindowActive(&dlg)) qWarning("the dialog did not become active");
}

// The action is queued before ShowModal because that call does not return until the dialog closes.
// A failed check inside f leaves f alone, so the dialog still gets mrCancel and the caller's lines
// after abre still run.
void abre(TfrmArticuloBusq& dlg, const std::function<void(TfrmArticuloBusq&)>& f) {
  DialogTester::queueModalResult([&](QDialog&) {
    activa(dlg);
    f(dlg);
    return ui::mrCancel;
  });
  dlg.ShowModal();
}

// An editable box takes the text whether or not it is in its list, which lets the cases enter
// unknown names such as NADIE or NINGUNO. A fixed box must hold the entry: findText answers -1 for
// a missing one and the check fails there.
void escoge(QComboBox* combo, const QString& texto) {
  if (combo->isEditable()) {
    combo->setCurrentText(texto);
  } else {
    const int i = combo->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    combo->setCurrentIndex(i);
  }
}

// Makes a row current, which is what choosing and the picture panel go by. Column 2 holds the
// code; column 0 is hidden, so it would be a poor target.
void mueveAFila(TfrmArticuloBusq& dlg, int fila) {
  dlg.lstArticulos->setFocus();
  dlg.lstArticulos->setCurrentIndex(dlg.lstArticulos->model()->index(fila, 2));
}

} // namespace

// Each case gets a fresh demo folder, filled by creaDatos, and the program's data module connected
// to it. Cases set the dialog's public members first, then drive its controls from an action
// queued with DialogTester, and read the results inside that action or after the dialog closes.
// Changes made through conn_ come from outside the picker's connection, so they stand for another
// workstation.
class TestArticuloBusq : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // The connection of the test itself, used by inserta and clave. The picker works on
  // dm::dmDatos->sqlBase.
  std::unique_ptr<db::TZConnection> conn_;
  // Holds the articles of kArticulos that have a code; ALT777 and the articles made by
  // agregaArticulo are not in it. Indexing with a code that is missing would quietly give 0.
  QMap<QString, int> claves_;  // code -> article key

  // Opened anew at each use and returned by value, so no reader is kept while the dialog writes
  // the same file.
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }
  // The default "<no>" tells a key that was not written from one stored as empty or "0".
  QString leeIni(const QString& seccion, const QString& clave) const { return ini().ReadString(seccion, clave, QStringLiteral("<no>")); }

  // "?" marks the values, in order.
  static QString conParametros(QString sql) {
    // Numbers the marks from left to right: "a = ? AND b = ?" becomes "a = :p0 AND b = :p1". The
    // search goes on from the place just replaced, which no longer holds a mark, so the loop ends.
    // A "?" inside a quoted text would be replaced too.
    int n = 0;
    for (qsizetype i = sql.indexOf(QLatin1Char('?')); i >= 0; i = sql.indexOf(QLatin1Char('?'), i))
      sql.replace(i, 1, QStringLiteral(":p%1").arg(n++));
    return sql;
  }
  // Runs any changing statement, deletes and updates included, with the values bound by position.
  // One with RETURNING (in capitals) gives back a row, so it is opened and its first field, the
  // new key, is the result; the others are executed and answer 0.
  int inserta(const QString& sql, const QList<QVariant>& valores = {}) {
    db::TZQuery q(conn_.get());
    q.SQL.setText(conParametros(sql));
    for (int i = 0; i < valores.size(); ++i) q.Params(i).setValue(valores[i]);
    if (sql.contains(QLatin1String("RETURNING"))) {
      q.Open();
      return q.Fields(0).AsInteger();
    }
    q.ExecSQL();
    return 0;
  }
  // Looks a key up by one name, so the statement needs a single "?". 0 means that no row has that
  // name.
  int clave(const QString& sql, const QString& nombre) {
    db::TZQuery q(conn_.get());
    q.SQL.setText(conParametros(sql));
    q.Params(0).setAsString(nombre);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
  }

  // Rows of the articles the engine has read one after another, the whole table's way.
  qint64 lecturasSecuenciales() {
    // Group 0 holds the figures of the whole database, so reads made by the picker's connection
    // are counted although the query runs on conn_. Rows reached through an index are kept in
    // another column and do not count here.
    return testenv::scalar(*conn_, QStringLiteral("SELECT r.MON$RECORD_SEQ_READS FROM MON$TABLE_STATS t "
                                                  "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                                                  "WHERE t.MON$STAT_GROUP = 0 AND t.MON$TABLE_NAME = 'ARTICULOS'"))
        .toLongLong();
  }

  // An article with its primary code and stock in TIENDA, as the article window leaves it.
  int agregaArticulo(const QString& codigo, const QString& desc) {
    // The article goes in first because its code and its stock row both need the new key. The
    // stock row is needed for the picker to list it, since an article without one in the warehouse
    // searched is left out.
    const int art = inserta(QStringLiteral("INSERT INTO articulos (desc_corta, desc_larga, precio1, tipo, estatus, categoria, "
                                           "departamento, iva) VALUES ('ZZ', ?, 10, 3, 'A', 1, 1, 16) RETURNING clave"),
                            {desc});
    inserta(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (?, ?, 'P')"), {art, codigo});
    inserta(QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia) VALUES (?, ?, 3)"),
            {clave(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = ?"), QStringLiteral("TIENDA")), art});
    return art;
  }

  // The warehouses, categories, colours and the rest go in before the articles, which look up
  // their keys by name. Several names carry a quote (D'MODA, O'HIGGINS SURTIDOS) so that the
  // filters are tried with one.
  void creaDatos() {
    const int bodega = inserta(QStringLiteral("INSERT INTO almacenes (nombre) VALUES ('BODEGA') RETURNING clave"));
    const int tienda = clave(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = ?"), QStringLiteral("TIENDA"));
    inserta(QStringLiteral("INSERT INTO categorias (nombre, tipo) VALUES ('D''MODA', 'A')"));
    inserta(QStringLiteral("INSERT INTO categorias (nombre, tipo) VALUES ('ZZ PRENDAS', 'A')"));
    inserta(QStringLiteral("INSERT INTO categorias (nombre, tipo) VALUES ('ZZ GASTOS', 'G')"));
    inserta(QStringLiteral("INSERT INTO departamentos (nombre) VALUES ('ZZ ROPA')"));
    inserta(QStringLiteral("INSERT INTO colores (nombre) VALUES ('ROJO')"));
    inserta(QStringLiteral("INSERT INTO colores (nombre) VALUES ('AZUL')"));
    inserta(QStringLiteral("INSERT INTO tallas (nombre) VALUES ('CHICA')"));
    inserta(QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES (6, 'O''HIGGINS SURTIDOS', 'A')"));
    // Answers the key of a named row, or of the default name when the field is null. The table
    // name and the extra condition are put into the text because a parameter can stand for a
    // value, not for part of the statement.
    auto claveDe = [&](const char* tabla, const char* nombre, const char* defecto, const QString& extra = {}) {
      return clave(QStringLiteral("SELECT clave FROM %1 WHERE nombre = ? %2").arg(QLatin1String(tabla), extra),
                   QString::fromUtf8(nombre ? nombre : defecto));
    };
    // Base price of the first article; each later one costs 1 more. ZZ300 gets 10, ZZ100 gets 11
    // and ZZ900, the sixth, gets 15.
    int precio = 10;
    for (const Articulo& a : kArticulos) {
      // Prices 2 to 4 are the base times 2, 3 and 4, so ZZ100 has 11, 22, 33 and 44 and each level
      // can be told apart. The short description is cut to 12 characters: "ZZ CAMISA ROJA CHICA"
      // gives "ZZ CAMISA RO". An expense item looks for its category among those of type G, the
      // others among type A.
      const int art = inserta(
          QStringLiteral("INSERT INTO articulos (desc_corta, desc_larga, precio1, precio2, precio3, precio4, tipo, estatus, "
                         "categoria, departamento, color, talla, iva) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 16) RETURNING clave"),
          {QString::fromUtf8(a.desc).left(12), QString::fromUtf8(a.desc), precio, precio * 2, precio * 3, precio * 4, a.tipo,
           QString::fromLatin1(a.estatus),
           claveDe("categorias", a.categoria, "DEFAULT",
                   a.tipo == 4 ? QStringLiteral("AND tipo = 'G'") : QStringLiteral("AND tipo = 'A'")),
           claveDe("departamentos", a.departamento, "ABARROTES"), claveDe("colores", a.color, "DEFAULT"),
           claveDe("tallas", a.talla, "DEFAULT")});
      precio += 1;
      // The expense article without a code gets no row in codigos and no entry in claves_.
      if (a.codigo) {
        inserta(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (?, ?, 'P')"), {art, QString::fromLatin1(a.codigo)});
        claves_[QString::fromLatin1(a.codigo)] = art;
      }
      if (a.proveedor)
        inserta(QStringLiteral("INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES (?, ?, 5)"), {art, a.proveedor});
      // A null stock writes no row at all, which is different from a stock of 0. ZZ200 has none
      // here, so it shows up only when BODEGA is searched.
      if (a.tienda)
        inserta(QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia) VALUES (?, ?, ?)"),
                {tienda, art, QString::fromLatin1(a.tienda)});
      if (a.bodega)
        inserta(QStringLiteral("INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia) VALUES (?, ?, ?)"),
                {bodega, art, QString::fromLatin1(a.bodega)});
    }
    // An alternate code of ZZ100.
    inserta(QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (?, 'ALT777', 'S')"), {claves_[QStringLiteral("ZZ100")]});
  }

private Q_SLOTS:
  // The data goes in through conn_ before the program's own connection is opened. The rezConsts
  // switches are program-wide and some cases change them, so they are set again here: list prices
  // on, multiprice off, pictures off.
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    creaDatos();
    QVERIFY(dm::ConectaBaseDatos());
    rezConsts::bTipoPrecioL = true;
    rezConsts::bTipoPrecioM = false;
    rezConsts::bImagenesProductos = false;
    DialogTester::clear();
  }
  void cleanup() {
    // Some cases turn the description index off, and that setting outlives their dialog.
    IndiceDescripciones::SetHabilitado(true);
    // An action still queued means that a dialog the case expected was not shown.
    QCOMPARE(DialogTester::pendingModals(), 0);
    // The data modules and conn_ go before folder_, because they hold connections to databases
    // that live in that folder.
    delete dm::dmDatos;
    delete dmImagesPromo::dmImages;
    DialogTester::clear();
    conn_.reset();
    folder_.reset();
  }

  // --- Filters and search ---------------------------------------------------------

  void busqueda_data() {
    QTest::addColumn<QString>("codigo");       // null: filter off
    QTest::addColumn<QString>("descripcion");  // null: filter off
    QTest::addColumn<bool>("tokens");
    QTest::addColumn<QStringList>("filtros");  // "box=name" for the other filters
    QTest::addColumn<int>("orden");
    QTest::addColumn<QStringList>("esperados");

    // A null string, not just an empty one: busqueda leaves a filter's box unchecked when its text
    // is null.
    const QString none;
    const QStringList sinFiltros;
    // The text is matched as one run of characters. ZZ102 also begins with "ZZ CAMISA" but is
    // inactive, so it is missing here and in the cases below.
    QTest::newRow("exact description") << none << "ZZ CAMISA" << false << sinFiltros << 0 << QStringList{"ZZ100", "ZZ101"};
    QTest::newRow("exact needs the words in order") << none << "ZZ ROJA CAMISA" << false << sinFiltros << 0 << QStringList{};
    QTest::newRow("tokens in any order") << none << "ZZ ROJA CAMISA" << true << sinFiltros << 0 << QStringList{"ZZ100"};
    // The angle brackets keep the words together and in order, so this finds ROJA right after
    // CAMISA and the next case, turned round, finds nothing.
    QTest::newRow("token phrase") << none << "<CAMISA ROJA>" << true << sinFiltros << 0 << QStringList{"ZZ100"};
    QTest::newRow("token phrase in other order") << none << "<ROJA CAMISA>" << true << sinFiltros << 0 << QStringList{};
    QTest::newRow("tokens up to a lexer stop") << none << "ZZ CAMISA," << true << sinFiltros << 0 << QStringList{"ZZ100", "ZZ101"};
    QTest::newRow("code prefix") << "ZZ1" << none << false << sinFiltros << 0 << QStringList{"ZZ100", "ZZ101"};
    // ALT777 is a second code of ZZ100. The search matches it, but the row shows the primary code.
    QTest::newRow("alternate code lists the primary") << "ALT7" << none << false << sinFiltros << 0 << QStringList{"ZZ100"};
    // Both conditions must hold. ZZ200 has "ROJO" too, but no stock row in TIENDA.
    QTest::newRow("code and description") << "ZZ" << "ROJ" << false << sinFiltros << 0 << QStringList{"ZZ100"};
    // The typed quote becomes an acute accent before the search, which is how the description is
    // stored.
    QTest::newRow("quote typed in the description") << none << "D'AGUA" << false << sinFiltros << 0 << QStringList{"ZZ300"};
    QTest::newRow("double quote typed") << none << "D\"AGUA" << false << sinFiltros << 0 << QStringList{"ZZ300"};
    // A character of two bytes, typed or under a "_" (one character, whatever its bytes).
    QTest::newRow("accented character typed") << none << "D\xC2\xB4" "AGUA" << false << sinFiltros << 0 << QStringList{"ZZ300"};
    QTest::newRow("wildcard over an accented character") << none << "D_AGUA" << false << sinFiltros << 0 << QStringList{"ZZ300"};
    // After the D come two characters, the accent and the A, before "GUA", so a single "_" cannot
    // cover them.
    QTest::newRow("wildcard is one character") << none << "D_GUA" << false << sinFiltros << 0 << QStringList{};
    QTest::newRow("category with a quote") << none << "ZZ" << false << QStringList{"categoria=D'MODA"} << 0 << QStringList{"ZZ100"};
    QTest::newRow("supplier with a quote") << none << "ZZ" << false << QStringList{"proveedor=O'HIGGINS SURTIDOS"} << 0
                                           << QStringList{"ZZ100"};
    // A supplier name that is not found drops the condition instead of emptying the list, so all
    // three stay.
    QTest::newRow("unknown supplier adds nothing") << none << "ZZ" << false << QStringList{"proveedor=NADIE"} << 0
                                                   << QStringList{"ZZ300", "ZZ100", "ZZ101"};
    QTest::newRow("supplier named with other capitals adds nothing")
        << none << "ZZ" << false << QStringList{"proveedor=O'higgins surtidos"} << 0 << QStringList{"ZZ300", "ZZ100", "ZZ101"};
    QTest::newRow("department") << none << "ZZ" << false << QStringList{"departamento=ZZ ROPA"} << 0 << QStringList{"ZZ100", "ZZ101"};
    QTest::newRow("colour") << none << "ZZ" << false << QStringList{"color=ROJO"} << 0 << QStringList{"ZZ100"};
    QTest::newRow("size") << none << "ZZ" << false << QStringList{"talla=CHICA"} << 0 << QStringList{"ZZ100"};
    // The conditions are joined: ZZ101 is blue but has the default size, and ZZ100 has the size
    // but is red.
    QTest::newRow("colour and size") << none << "ZZ" << false << QStringList{"color=AZUL", "talla=CHICA"} << 0 << QStringList{};
    // ZZ100 has 2 in BODEGA and ZZ200 has 4; the others have no stock row there. Searching another
    // warehouse changes which articles are listed, not just their stock.
    QTest::newRow("other warehouse") << none << "ZZ" << false << QStringList{"almacen=BODEGA"} << 0 << QStringList{"ZZ100", "ZZ200"};
    QTest::newRow("unknown warehouse keeps the one searched") << none << "ZZ" << false << QStringList{"almacen=NINGUNO"} << 0
                                                              << QStringList{"ZZ300", "ZZ100", "ZZ101"};
    // The keys follow the order of kArticulos, which is why ZZ300 comes first here and last by
    // code.
    QTest::newRow("order by key") << none << "ZZ" << false << sinFiltros << 0 << QStringList{"ZZ300", "ZZ100", "ZZ101"};
    QTest::newRow("order by code") << none << "ZZ" << false << sinFiltros << 1 << QStringList{"ZZ100", "ZZ101", "ZZ300"};
    QTest::newRow("order by description") << none << "ZZ" << false << sinFiltros << 2 << QStringList{"ZZ101", "ZZ100", "ZZ300"};
    // The categories are D'MODA, DEFAULT and ZZ PRENDAS, in that order.
    QTest::newRow("order by category") << none << "ZZ" << false << sinFiltros << 3 << QStringList{"ZZ100", "ZZ300", "ZZ101"};
    // ABARROTES comes before ZZ ROPA. Inside ZZ ROPA the tie is not in key order: ZZ101, with AZUL
    // in its description, goes before ZZ100, with ROJA.
    QTest::newRow("order by department") << none << "ZZ" << false << sinFiltros << 4 << QStringList{"ZZ300", "ZZ101", "ZZ100"};
  }
  // Sets the controls from the data row and runs one search four times: with the index off, with
  // it still loading, with it loaded, and again while the engine's reads are counted. The same
  // rows are expected each time, so both ways of searching are held to one answer.
  void busqueda() {
    QFETCH(QString, codigo);
    QFETCH(QString, descripcion);
    QFETCH(bool, tokens);
    QFETCH(QStringList, filtros);
    QFETCH(int, orden);
    QFETCH(QStringList, esperados);

    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      // A null text leaves the box unchecked. An empty but not null one would check it with
      // nothing typed.
      d.chkCodigo->setChecked(!codigo.isNull());
      d.txtCodigoBusq->setText(codigo);
      d.chkDescrip->setChecked(!descripcion.isNull());
      d.txtDescripBusq->setText(descripcion);
      d.rgTipoBusquedaItems->button(tokens ? 1 : 0)->setChecked(true);
      d.rdgOrdenItems->button(orden)->setChecked(true);
      for (const QString& f : filtros) {
        // Everything before the first "=" names the box and everything after it is the value, so a
        // value could itself hold a "=".
        const QString caja = f.section(QLatin1Char('='), 0, 0);
        const QString valor = f.section(QLatin1Char('='), 1);
        if (caja == QLatin1String("categoria")) { d.chkCateg->setChecked(true); escoge(d.cmbCategBusq, valor); }
        if (caja == QLatin1String("proveedor")) { d.chkProv->setChecked(true); escoge(d.cmbProvDesc, valor); }
        if (caja == QLatin1String("departamento")) { d.chkDepto->setChecked(true); escoge(d.cmbDeptoBusq, valor); }
        if (caja == QLatin1String("color")) { d.chkColores->setChecked(true); escoge(d.cmbColores, valor); }
        if (caja == QLatin1String("talla")) { d.chkTallas->setChecked(true); escoge(d.cmbTallas, valor); }
        // The warehouse has no box to check, as one is always being searched.
        if (caja == QLatin1String("almacen")) escoge(d.cmbAlmacen, valor);
      }
      // The engine alone, then with the description index: loaded by the first of these
      // searches, answering from memory in the second.
      IndiceDescripciones::SetHabilitado(false);
      QTest::mouseClick(d.btnBuscar, Qt::LeftButton);
      QCOMPARE(codigos(d), esperados);
      QCOMPARE(d.txtRegistros->text(), QString::number(esperados.size()));
      IndiceDescripciones::SetHabilitado(true);
      // While the index loads in the background (held loading here) the search does not wait
      // for it and still lists the same rows.
      IndiceDescripciones::PausaCargas(true);
      // Asks for a load on the picker's own connection while loads are held, so the next click
      // surely meets an index that is not ready.
      IndiceDescripciones::PreparaEnSegundoPlano(dm::dmDatos->sqlBase);
      QTest::mouseClick(d.btnBuscar, Qt::LeftButton);
      QCOMPARE(codigos(d), esperados);
      IndiceDescripciones::PausaCargas(false);
      // Without this wait the third search could still run before the index is ready, and the
      // index would go untested.
      IndiceDescripciones::EsperaCargas();
      QTest::mouseClick(d.btnBuscar, Qt::LeftButton);
      QCOMPARE(codigos(d), esperados);
      // Taken after the index is loaded and used once, so that reads made to load it do not count
      // against the next search.
      const qint64 leidas = lecturasSecuenciales();
      QTest::mouseClick(d.btnBuscar, Qt::LeftButton);
      QCOMPARE(codigos(d), esperados);
      QCOMPARE(d.txtRegistros->text(), QString::number(esperados.size()));
      // With description words the engine no longer reads the articles one by one.
      if (!descripcion.isNull()) QCOMPARE(lecturasSecuenciales(), leidas);
    });
    // Token stops with code 4 show nothing.
    QVERIFY(DialogTester::records().size() == 1);
  }

  // Words that more articles hold than the list takes: the list shows the first 300 (lowest
  // keys, in the order chosen) and the dialog says it is cut; a narrower search lists whole again.
  void tooManyArticlesCutTheListAndSaySo_data() {
    QTest::addColumn<int>("cuantos");       // articles of our own that hold the words
    QTest::addColumn<bool>("tokens");
    // The list takes 300. The rows try both sides of that limit: 305 is cut, while exactly 300 is
    // whole and must not show the notice.
    QTest::addColumn<int>("listados");
    QTest::newRow("more than the list takes") << 305 << false << 300;
    QTest::newRow("more, searched by tokens") << 305 << true << 300;
    QTest::newRow("exactly what the list takes") << 300 << false << 300;
    QTest::newRow("fewer") << 20 << true << 20;
  }
  void tooManyArticlesCutTheListAndSaySo() {
    QFETCH(int, cuantos);
    QFETCH(bool, tokens);
    QFETCH(int, listados);
    // The stock rows of the new articles need this key. Without stock in the warehouse searched
    // they would not be listed at all.
    const int tienda = clave(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = ?"), QStringLiteral("TIENDA"));
    // One block run as written (its ":" names the block's own variables).
    conn_->ExecuteDirect(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE a INTEGER; BEGIN "
                           "WHILE (i < %1) DO BEGIN "
                           "INSERT INTO articulos (desc_corta, desc_larga, precio1, tipo, estatus, categoria, departamento, iva) "
                           "VALUES ('ZZ', 'ZZ MUCHOS ARTICULOS ' || LPAD(:i, 4, '0'), 10, 3, 'A', 1, 1, 16) RETURNING clave INTO :a; "
                           "INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, 'MU' || LPAD(:i, 4, '0'), 'P'); "
                           "INSERT INTO almacen_existencia (cvealmacen, cvearticulo, existencia) VALUES (%2, :a, 3); "
                           "i = i + 1; END END")
                .arg(cuantos)
                .arg(tienda));
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ARTICULOS MUCHOS");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      d.rgTipoBusquedaItems->button(tokens ? 1 : 0)->setChecked(true);
      // The exact search needs the words as they stand in the description, so the token case turns
      // them round to prove that tokens are in use.
      d.txtDescripBusq->setText(tokens ? QStringLiteral("ARTICULOS MUCHOS") : QStringLiteral("MUCHOS ARTICULOS"));
      d.rdgOrdenItems->button(2)->setChecked(true);   // by description
      d.btnBuscar->click();
      QCOMPARE(d.Articulos().Count(), listados);
      QCOMPARE(d.txtRegistros->text(), QString::number(listados));
      // True for the 305 cases, where 300 are listed, and false when the number listed is the
      // number that exists.
      const bool recortada = cuantos > listados;
      QCOMPARE(!d.lblRecortada->isHidden(), recortada);
      if (recortada) {
        QCOMPARE(d.lblRecortada->text(), QStringLiteral("Se muestran solo los primeros 300 artículos con esa descripción; "
                                                        "escriba más palabras o use los filtros para acotar la búsqueda."));
        // The first ones by key, shown in the order chosen.
        QCOMPARE(d.Articulos().Items(0)->Codigo(), QStringLiteral("MU0000"));
        // Index 299 is the last row. The number is padded to four digits, so key, code and
        // description all sort alike, and the five left out are MU0300 to MU0304.
        QCOMPARE(d.Articulos().Items(299)->Codigo(), QStringLiteral("MU0299"));
      }
      // A narrower search lists everything it finds, and the notice goes.
      d.txtDescripBusq->setText(QStringLiteral("ARTICULOS 000"));
      d.rgTipoBusquedaItems->button(0)->setChecked(true);
      d.btnBuscar->click();
      // The text matches the articles numbered 0000 to 0009, ten of them, whichever data row is
      // running.
      QCOMPARE(d.Articulos().Count(), 10);
      QVERIFY(d.lblRecortada->isHidden());
    });
  }

  // Follows one open dialog while the table changes under it. Each later search must show the new
  // state, whether the change came through conn_ or through the picker's connection, and must not
  // answer from what was read at the opening.
  void changesAfterTheIndexWasLoaded() {
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ CAMISA");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QCOMPARE(codigos(d), (QStringList{"ZZ100", "ZZ101"}));
      // Another window adds an article; the article window, on the picker's own connection,
      // renames one (its save leaves fecha_umov as it was) and deactivates another.
      agregaArticulo(QStringLiteral("ZZ103"), QStringLiteral("ZZ CAMISA NUEVA"));
      // Runs on the picker's connection, unlike agregaArticulo just above, so the two ways a
      // change can arrive are both tried.
      db::TZQuery guarda(&dm::dmDatos->sqlBase);
      guarda.SQL.setText(QStringLiteral("UPDATE articulos SET desc_corta = 'ZZ BLUSA', desc_larga = 'ZZ BLUSA AZUL GRANDE' WHERE clave = :c"));
      guarda.ParamByName(QStringLiteral("c")).setAsInteger(claves_[QStringLiteral("ZZ101")]);
      guarda.ExecSQL();
      guarda.SQL.setText(QStringLiteral("UPDATE articulos SET estatus = :e WHERE clave = :c"));
      guarda.ParamByName(QStringLiteral("e")).setAsString(QStringLiteral("I"));
      guarda.ParamByName(QStringLiteral("c")).setAsInteger(claves_[QStringLiteral("ZZ100")]);
      guarda.ExecSQL();
      d.btnBuscar->click();
      // ZZ101 is a BLUSA by now and ZZ100 is inactive, so the new article is the one left with
      // these words.
      QCOMPARE(codigos(d), QStringList{QStringLiteral("ZZ103")});
      d.txtDescripBusq->setText(QStringLiteral("ZZ BLUSA"));
      d.btnBuscar->click();
      QCOMPARE(codigos(d), QStringList{QStringLiteral("ZZ101")});
      // Active again.
      guarda.ParamByName(QStringLiteral("e")).setAsString(QStringLiteral("A"));
      // Parameter c still holds the key of ZZ100 from the run before, so the status is all that
      // had to be set again.
      guarda.ExecSQL();
      d.txtDescripBusq->setText(QStringLiteral("ZZ CAMISA"));
      d.btnBuscar->click();
      QCOMPARE(codigos(d), (QStringList{"ZZ100", "ZZ103"}));
    });
  }

  // After the reset the new articles take keys that older ones had. Descriptions remembered by key
  // from the first search would then belong to other articles, so the searches below look for both
  // the new words and the old ones.
  void keysStartAgainAfterTheDataReset() {
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QCOMPARE(codigos(d), (QStringList{"ZZ300", "ZZ100", "ZZ101"}));
      // The data reset empties the catalogue and starts the keys again; a new one comes in.
      inserta(QStringLiteral("DELETE FROM articulos"));
      inserta(QStringLiteral("DELETE FROM codigos"));
      inserta(QStringLiteral("DELETE FROM almacen_existencia"));
      // The generator at 0 makes the next key 1, which the following line checks before anything
      // is built on it.
      conn_->ExecuteDirect(QStringLiteral("SET GENERATOR Articulos TO 0"));
      QCOMPARE(agregaArticulo(QStringLiteral("N1"), QStringLiteral("ZZ LAPIZ")), 1);
      agregaArticulo(QStringLiteral("N2"), QStringLiteral("ZZ GOMA"));
      d.btnBuscar->click();
      QCOMPARE(codigos(d), (QStringList{"N1", "N2"}));
      d.txtDescripBusq->setText(QStringLiteral("ZZ LAPIZ"));
      d.btnBuscar->click();
      QCOMPARE(codigos(d), QStringList{QStringLiteral("N1")});
      // These words belonged to articles that are gone; finding one would mean that old
      // descriptions were kept.
      d.txtDescripBusq->setText(QStringLiteral("ZZ CAMISA"));
      d.btnBuscar->click();
      QCOMPARE(codigos(d), QStringList{});
    });
  }

  // The search rewrites the text of the boxes themselves, not just the text it looks for. Both the
  // single and the double quote turn into the acute accent, U+00B4.
  void quotesBecomeAcuteAccentsInTheEdits() {
    TfrmArticuloBusq dlg;
    abre(dlg, [](TfrmArticuloBusq& d) {
      d.chkDescrip->setChecked(true);
      d.txtDescripBusq->setText(QStringLiteral("D'AGUA\""));
      d.chkCodigo->setChecked(true);
      d.txtCodigoBusq->setText(QStringLiteral("A'B"));
      d.btnBuscar->click();
      QCOMPARE(d.txtDescripBusq->text(), QStringLiteral("D\u00B4AGUA\u00B4"));
      QCOMPARE(d.txtCodigoBusq->text(), QStringLiteral("A\u00B4B"));
    });
  }

  void emptyCodeFilterListsEverything() {
    // The two start with different values, so the comparison at the end fails if the action did
    // not run.
    int sinFiltro = -1;
    int conCodigoVacio = -2;
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      sinFiltro = d.Articulos().Count();
      d.chkCodigo->setChecked(true);
      d.txtCodigoBusq->clear();
      d.btnBuscar->click();
      conCodigoVacio = d.Articulos().Count();
    });
    QCOMPARE(conCodigoVacio, sinFiltro);
    // More than 300 rows also shows that the cut made for description searches does not apply when
    // no description is given.
    QVERIFY(sinFiltro > 300);  // the demo shop and ours
  }

  // Each article named here is missing for a different reason: ZZ900 is an expense item, ZZ102 is
  // inactive and ZZ200 has no stock row in TIENDA. ZZ100 proves that the list is not simply empty
  // of our own articles.
  void normalModeLeavesOutExpenseItemsInactiveAndStocklessArticles() {
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QStringList todos;
      for (const auto& item : d.Articulos().List()) {
        todos << item->Codigo();
        QVERIFY(item->Tipo() != 4);
      }
      QVERIFY(todos.contains(QStringLiteral("ZZ100")));
      QVERIFY(!todos.contains(QStringLiteral("ZZ900")));
      QVERIFY(!todos.contains(QStringLiteral("ZZ102")));
      QVERIFY(!todos.contains(QStringLiteral("ZZ200")));
    });
  }

  void rowsCarryStockCategoryAndAttributes() {
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      d.chkDescrip->setChecked(true);
      d.txtDescripBusq->setText(QStringLiteral("ZZ CAMISA"));
      d.btnBuscar->click();
      QCOMPARE(d.Articulos().Count(), 2);
      // Rows come by key, so ZZ100 is at 0 and ZZ101 at 1.
      const auto* roja = d.Articulos().Items(0);
      QCOMPARE(roja->Clave(), claves_[QStringLiteral("ZZ100")]);
      QCOMPARE(roja->Existencia(), c("5"));
      QCOMPARE(roja->Categoria(), QStringLiteral("D'MODA"));
      QCOMPARE(roja->Departamento(), QStringLiteral("ZZ ROPA"));
      QCOMPARE(roja->Color(), QStringLiteral("ROJO"));
      QCOMPARE(roja->Talla(), QStringLiteral("CHICA"));
      QCOMPARE(roja->IVA(), c("16"));
      QCOMPARE(roja->DescCorta(), QStringLiteral("ZZ CAMISA RO"));
      const auto* azul = d.Articulos().Items(1);
      QCOMPARE(azul->Existencia(), c("7.5"));
      // Shown as the grid shows it, in the kit colour.
      QAbstractItemModel* m = d.lstArticulos->model();
      // The model gives the stock as text with two decimals, 7.5 as "7.50", while the row itself
      // keeps the amount.
      QCOMPARE(m->data(m->index(1, 5)).toString(), QStringLiteral("7.50"));
      QCOMPARE(m->data(m->index(1, 2)).toString(), QStringLiteral("ZZ101"));
      // The background depends on the type of the article: ZZ101 is of type 1 and ZZ100, in the
      // next check, of type 3. notStockedColour does the same for type 2.
      QCOMPARE(m->data(m->index(1, 3), Qt::BackgroundRole).value<QColor>(), QColor(247, 167, 153));
      QCOMPARE(m->data(m->index(0, 7), Qt::BackgroundRole).value<QColor>(), QColor(183, 202, 191));
      QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Descripción"));
      QVERIFY(d.lstArticulos->isColumnHidden(0));
      // The stock of the other warehouse.
      escoge(d.cmbAlmacen, QStringLiteral("BODEGA"));
      // Changing the warehouse searched again without a click on the button. The description
      // filter still holds, so ZZ200, also in BODEGA, is not listed.
      QCOMPARE(codigos(d), QStringList{QStringLiteral("ZZ100")});
      QCOMPARE(d.Articulos().Items(0)->Existencia(), c("2"));
    });
  }

  void notStockedColour() {
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      d.chkCodigo->setChecked(true);
      // ZZ300 is of type 2, the type whose background is checked here.
      d.txtCodigoBusq->setText(QStringLiteral("ZZ300"));
      d.btnBuscar->click();
      QAbstractItemModel* m = d.lstArticulos->model();
      QCOMPARE(m->rowCount(), 1);
      QCOMPARE(m->data(m->index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(165, 191, 220));
    });
  }

  void lexerStopShowsItsMessageAndStillSearches_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QStringList>("esperados");
    // "AB-123" stops the lexer with the word "AB-" already read, which no article holds.
    QTest::newRow("range lengths") << "CAMISA AB-123" << "La longitud de los rangos es diferente." << QStringList{};
    // The unknown character stops it after "CAMISA" without a message.
    QTest::newRow("code 4 is silent") << "CAMISA A*" << QString() << QStringList{"ZZ100", "ZZ101"};
  }
  void lexerStopShowsItsMessageAndStillSearches() {
    QFETCH(QString, texto);
    QFETCH(QString, mensaje);
    QFETCH(QStringList, esperados);
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ");
    QList<ui::DialogRecord> vistos;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QCOMPARE(d.Articulos().Count(), 3);
      d.rgTipoBusquedaItems->button(1)->setChecked(true);
      d.txtDescripBusq->setText(texto);
      // Forgets the records up to here, and the copy is taken before the dialog closes, so vistos
      // holds just the messages of this one search.
      DialogTester::clear();
      d.btnBuscar->click();
      vistos = DialogTester::records();
      // The search ran on the words read before the stop.
      QCOMPARE(codigos(d), esperados);
      QCOMPARE(d.txtRegistros->text(), QString::number(esperados.size()));
    });
    // A null message in the data row means the stop must be silent.
    if (mensaje.isNull()) {
      QCOMPARE(vistos.size(), 0);
    } else {
      QCOMPARE(vistos.size(), 1);
      QCOMPARE(vistos[0].text, mensaje);
      QCOMPARE(vistos[0].flags & ui::MB_ICONMASK, ui::MB_ICONERROR);
    }
  }

  // --- Price level ---------------------------------------------------------------

  void precio_data() {
    // Each row sets the two program-wide switches, the level asked of the dialog and the price
    // expected in the list.
    QTest::addColumn<bool>("tipoM");
    QTest::addColumn<bool>("tipoL");
    QTest::addColumn<int>("nivel");
    QTest::addColumn<Currency>("precio");
    // ZZ100 has the prices 11, 22, 33, 44.
    QTest::newRow("list, level 2") << false << true << 2 << c("22");
    QTest::newRow("list, level 4") << false << true << 4 << c("44");
    // A level outside 1 to 4 falls back to the first price. 0 and 5 are the nearest values on each
    // side.
    QTest::newRow("list, level 0 is 1") << false << true << 0 << c("11");
    QTest::newRow("list, level 5 is 1") << false << true << 5 << c("11");
    // With the multiprice switch the level is not used: 3 is asked and the first price, 11, is
    // shown.
    QTest::newRow("multiprice shows level 1") << true << false << 3 << c("11");
    QTest::newRow("neither switch") << false << false << 2 << c("0");
  }
  void precio() {
    QFETCH(bool, tipoM);
    QFETCH(bool, tipoL);
    QFETCH(int, nivel);
    QFETCH(Currency, precio);
    rezConsts::bTipoPrecioM = tipoM;
    rezConsts::bTipoPrecioL = tipoL;
    TfrmArticuloBusq dlg;
    // The level is set before the dialog is shown because the opening search already fills in the
    // prices.
    dlg.SetListaPrecios(nivel);
    dlg.sArticulo = QStringLiteral("ZZ CAMISA ROJA");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QCOMPARE(d.Articulos().Count(), 1);
      QCOMPARE(d.Articulos().Items(0)->Precio(), precio);
      QAbstractItemModel* m = d.lstArticulos->model();
      // The grid must show the same price, formatted, and not one it works out by itself.
      QCOMPARE(m->data(m->index(0, 4)).toString(), ui::FormatCurr(QStringLiteral("#,##0.00"), precio));
    });
  }

  // --- Choosing ------------------------------------------------------------------

  void closingWithoutChoosing_data() {
    QTest::addColumn<int>("como");
    QTest::newRow("Salir") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
  }
  // After each way out the getters must answer as if nothing had been picked.
  void closingWithoutChoosing() {
    QFETCH(int, como);
    TfrmArticuloBusq dlg;
    // The action gives no result of its own, unlike the one in abre, so the dialog has to close by
    // the way under test.
    DialogTester::queueModal([&](QDialog& d) {
      activa(dlg);
      // A row is current when the dialog closes, so the empty answers below prove that leaving
      // does not hand it over.
      mueveAFila(dlg, 0);
      if (como == 0) QTest::mouseClick(dlg.btnCerrar, Qt::LeftButton);
      if (como == 1) QTest::keyClick(dlg.lstArticulos, Qt::Key_Escape);
      if (como == 2) d.close();
    });
    dlg.ShowModal();
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.bSelec);
    QCOMPARE(dlg.GetCodigo(), QString());
    QCOMPARE(dlg.GetClave(), 0);
    QCOMPARE(dlg.GetDescripcion(), QString());
    QCOMPARE(dlg.GetDescripcionCorta(), QString());
  }

  // Having the focus is not enough: without a current row neither Enter nor the button may close
  // the dialog. The second half tries the button again with no rows at all.
  void seleccionarNeedsARow() {
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QVERIFY(d.Articulos().Count() > 0);
      // The grid has the focus but no row was moved to.
      QVERIFY(d.lstArticulos->hasFocus());
      QTest::keyClick(d.lstArticulos, Qt::Key_Return);
      QVERIFY(d.isVisible());
      d.btnSeleccionar->click();
      QVERIFY(d.isVisible());
      // An empty result.
      d.chkDescrip->setChecked(true);
      d.txtDescripBusq->setText(QStringLiteral("NO EXISTE NADA ASI"));
      d.btnBuscar->click();
      QCOMPARE(d.Articulos().Count(), 0);
      d.btnSeleccionar->click();
      QVERIFY(d.isVisible());
      QVERIFY(!d.bSelec);
    });
  }

  void enterInTheGridChoosesTheRowMovedTo() {
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ CAMISA");
    DialogTester::queueModal([&](QDialog&) {
      activa(dlg);
      QVERIFY(dlg.lstArticulos->hasFocus());
      // No row is current when the dialog opens, so the first Down lands on row 0 and the second
      // on row 1, which is ZZ101.
      QTest::keyClick(dlg.lstArticulos, Qt::Key_Down);  // first row
      QTest::keyClick(dlg.lstArticulos, Qt::Key_Down);  // second row
      QTest::keyClick(dlg.lstArticulos, Qt::Key_Return);
    });
    dlg.ShowModal();
    QVERIFY(dlg.bSelec);
    QCOMPARE(dlg.GetCodigo(), QStringLiteral("ZZ101"));
    QCOMPARE(dlg.GetClave(), claves_[QStringLiteral("ZZ101")]);
    // The public member and the getter must agree once a row is chosen, since callers can read
    // either.
    QCOMPARE(dlg.Clave, dlg.GetClave());
    QCOMPARE(dlg.GetDescripcion(), QStringLiteral("ZZ CAMISA AZUL GRANDE"));
    QCOMPARE(dlg.GetDescripcionCorta(), QStringLiteral("ZZ CAMISA AZ"));
  }

  // Enter means two things in this dialog: in the grid it chooses, elsewhere it searches. A row is
  // made current first, so choosing by mistake would close the dialog and show.
  void enterOutsideTheGridSearches() {
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      mueveAFila(d, 0);
      d.chkDescrip->setChecked(true);
      d.txtDescripBusq->setFocus();
      QTest::keyClicks(d.txtDescripBusq, QStringLiteral("zz pant"));
      QCOMPARE(d.txtDescripBusq->text(), QStringLiteral("ZZ PANT"));  // typed in upper case
      // ZZ200 has stock in BODEGA alone. The focus is put back in the text box afterwards, because
      // the next Enter must come from there.
      escoge(d.cmbAlmacen, QStringLiteral("BODEGA"));
      d.txtDescripBusq->setFocus();
      QTest::keyClick(d.txtDescripBusq, Qt::Key_Return);
      QVERIFY(d.isVisible());
      QVERIFY(!d.bSelec);
      QCOMPARE(codigos(d), QStringList{QStringLiteral("ZZ200")});
    });
  }

  // The list may be older than the article: another workstation deactivated it, or gave its
  // code to another article, after it was listed. Choosing it then says so and lists again,
  // instead of handing the caller a code that is not that article's any more.
  void aRowChangedByAnotherWorkstationIsNotChosen_data() {
    // A statement run after the row was listed. Its "?" takes the key of ZZ100.
    QTest::addColumn<QString>("cambio");
    QTest::newRow("article deactivated") << "UPDATE articulos SET estatus = 'I' WHERE clave = ?";
    QTest::newRow("code given another") << "UPDATE codigos SET codigo = 'ZZ109' WHERE articulo = ? AND codigo = 'ZZ100'";
    QTest::newRow("code removed") << "DELETE FROM codigos WHERE articulo = ? AND codigo = 'ZZ100'";
  }
  void aRowChangedByAnotherWorkstationIsNotChosen() {
    QFETCH(QString, cambio);
    const int art = claves_[QStringLiteral("ZZ100")];
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ CAMISA");
    DialogTester::queueModal([&](QDialog&) {
      activa(dlg);
      QCOMPARE(codigos(dlg), (QStringList{"ZZ100", "ZZ101"}));
      mueveAFila(dlg, 0);
      // Goes through conn_ once the row is listed and current, so the list on screen is out of
      // date when Enter is pressed.
      inserta(cambio, {art});
      QTest::keyClick(dlg.lstArticulos, Qt::Key_Return);
      QVERIFY(dlg.isVisible());
      QVERIFY(!dlg.bSelec);
      QCOMPARE(DialogTester::last().text,
               QStringLiteral("El artículo seleccionado cambió en otra estación o ya no está activo. Vuelva a elegirlo."));
      // The list was read again by then, so the old code is gone from it in all three cases.
      QVERIFY(!codigos(dlg).contains(QStringLiteral("ZZ100")));
      // The row the list shows now is chosen as usual.
      mueveAFila(dlg, int(codigos(dlg).indexOf(QStringLiteral("ZZ101"))));
      // The row of ZZ101 was looked up afresh because the new list may have moved it: if ZZ100
      // dropped out, it is now the first.
      QTest::keyClick(dlg.lstArticulos, Qt::Key_Return);
    });
    dlg.ShowModal();
    QVERIFY(dlg.bSelec);
    QCOMPARE(dlg.GetCodigo(), QStringLiteral("ZZ101"));
  }

  void doubleClickChooses() {
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ ROBLE");
    DialogTester::queueModal([&](QDialog&) {
      activa(dlg);
      QTreeView* v = dlg.lstArticulos;
      // The rectangle is in the coordinates of the viewport, so the clicks go to the viewport and
      // not to the view.
      const QRect r = v->visualRect(v->model()->index(0, 3));
      // A user's double click starts with a plain one, which makes the row current before the
      // second arrives.
      QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
      QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
    });
    dlg.ShowModal();
    QVERIFY(dlg.bSelec);
    QCOMPARE(dlg.GetCodigo(), QStringLiteral("ZZ300"));
  }

  // The order buttons and the warehouse box each search as they change, so Buscar is not pressed
  // here.
  void orderAndWarehouseSearchAtOnce() {
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QCOMPARE(codigos(d), (QStringList{"ZZ300", "ZZ100", "ZZ101"}));
      QTest::mouseClick(d.rdgOrdenItems->button(2), Qt::LeftButton);
      QCOMPARE(codigos(d), (QStringList{"ZZ101", "ZZ100", "ZZ300"}));
      d.cmbAlmacen->setCurrentText(QStringLiteral("BODEGA"));
      QCOMPARE(codigos(d), (QStringList{"ZZ100", "ZZ200"}));
      // Looking into BODEGA changes the warehouse searched, while the working one stays TIENDA.
      QCOMPARE(d.CveAlmacenTrabajo(), clave(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = ?"), QStringLiteral("TIENDA")));
    });
  }

  // The warehouse and supplier boxes are typed into, and every change looks the name up: a
  // box takes no more than a name holds, and a name longer than that (a working warehouse
  // from config.ini) finds nothing, with no error, and the dialog goes on as before.
  void namesLongerThanTheirColumn_data() {
    QTest::addColumn<int>("caso");  // 0 warehouse typed, 1 supplier typed, 2 working warehouse in config.ini
    QTest::newRow("warehouse typed") << 0;
    QTest::newRow("supplier typed") << 1;
    QTest::newRow("working warehouse stored") << 2;
  }
  void namesLongerThanTheirColumn() {
    QFETCH(int, caso);
    const QString largo(60, QLatin1Char('X'));
    // Stored before the dialog is made, so that its opening meets the long name.
    if (caso == 2) ini().WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"), largo);
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      // The stored name finds no warehouse, so the key is 0 and no article has stock there. There
      // is nothing to type in this case.
      if (caso == 2) {
        QCOMPARE(d.CveAlmacen(), 0);
        QCOMPARE(d.Articulos().Count(), 0);
        return;
      }
      QComboBox* combo = caso == 0 ? d.cmbAlmacen : d.cmbProvDesc;
      // Kept from before the typing, to compare with the key left after 60 keystrokes of a name
      // that does not exist.
      const int almacen = d.CveAlmacen();
      combo->lineEdit()->setFocus();
      combo->lineEdit()->selectAll();
      // Typed key by key, since each change looks the name up; setting the text in one go would
      // try a single look-up. The selected text is replaced by the first key.
      QTest::keyClicks(combo->lineEdit(), largo);
      // The box stops at 50 characters, so the last ten of the 60 are dropped.
      QCOMPARE(combo->currentText(), largo.left(50));
      QCOMPARE(d.CveAlmacen(), almacen);
      // -1 stands for no supplier found, which adds no condition, so the rows checked next stay
      // the same.
      if (caso == 1) QCOMPARE(d.CveProveedor(), -1);
      QCOMPARE(codigos(d), (QStringList{"ZZ300", "ZZ100", "ZZ101"}));
    });
    QCOMPARE(DialogTester::records().size(), 1);  // the dialog alone, no error
  }

  // A description far longer than any article's (pasted, or a long code read into the box)
  // is in no article: the search lists nothing, with or without the description index, and
  // says no error.
  void aVeryLongDescriptionFindsNothing_data() {
    QTest::addColumn<bool>("indice");
    QTest::addColumn<bool>("tokens");
    QTest::newRow("without the index") << false << false;
    QTest::newRow("without the index, tokens") << false << true;
    QTest::newRow("with the index") << true << false;
  }
  void aVeryLongDescriptionFindsNothing() {
    QFETCH(bool, indice);
    QFETCH(bool, tokens);
    // Set before the dialog opens, because opening it may already search. cleanup turns the index
    // on again.
    IndiceDescripciones::SetHabilitado(indice);
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      d.chkDescrip->setChecked(true);
      d.rgTipoBusquedaItems->button(tokens ? 1 : 0)->setChecked(true);
      // 9003 characters. The text begins like our own articles do, so a search that cut it short
      // could find them.
      d.txtDescripBusq->setText(QStringLiteral("ZZ ") + QString(9000, QLatin1Char('A')));
      QTest::mouseClick(d.btnBuscar, Qt::LeftButton);
      QCOMPARE(d.Articulos().Count(), 0);
      QCOMPARE(d.txtRegistros->text(), QStringLiteral("0"));
    });
    QCOMPARE(DialogTester::records().size(), 1);  // the dialog alone, no error
  }

  // Fills two text filters and two list filters, then checks that the button empties both kinds.
  // The check boxes stay out of the comparison; what matters is that the search afterwards is
  // unrestricted.
  void limpiarEmptiesTheFilters() {
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      d.chkCodigo->setChecked(true);
      d.txtCodigoBusq->setText(QStringLiteral("ZZ"));
      d.chkDescrip->setChecked(true);
      d.txtDescripBusq->setText(QStringLiteral("CAMISA"));
      d.chkCateg->setChecked(true);
      escoge(d.cmbCategBusq, QStringLiteral("D'MODA"));
      d.chkDepto->setChecked(true);
      escoge(d.cmbDeptoBusq, QStringLiteral("ZZ ROPA"));
      d.btnLimpiar->click();
      QCOMPARE(d.txtCodigoBusq->text(), QString());
      QCOMPARE(d.txtDescripBusq->text(), QString());
      // -1 is the index of a box with nothing chosen.
      QCOMPARE(d.cmbCategBusq->currentIndex(), -1);
      QCOMPARE(d.cmbDeptoBusq->currentIndex(), -1);
      // A checked box with nothing chosen adds no condition.
      d.btnBuscar->click();
      QVERIFY(d.Articulos().Count() > 300);
    });
  }

  // Checking the code box shows its edit and moves the focus there; checking the supplier box
  // shows its list but leaves the focus alone. Visibility can be tested only while the dialog is
  // on screen, so all of it runs inside abre.
  void checkingABoxShowsAndFocusesItsInput() {
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QVERIFY(!d.txtCodigoBusq->isVisible());
      QTest::mouseClick(d.chkCodigo, Qt::LeftButton);
      QVERIFY(d.txtCodigoBusq->isVisible());
      QVERIFY(d.txtCodigoBusq->hasFocus());
      QTest::mouseClick(d.chkProv, Qt::LeftButton);
      QVERIFY(d.cmbProvDesc->isVisible());
      QVERIFY(!d.cmbProvDesc->hasFocus());
      QTest::mouseClick(d.chkCodigo, Qt::LeftButton);
      QVERIFY(!d.txtCodigoBusq->isVisible());
    });
  }

  // --- Expense mode --------------------------------------------------------------

  void expenseMode() {
    // The department filter is stored as on, to prove that expense mode turns it off and not that
    // it was off already.
    ini().WriteString(QStringLiteral("ArticuloBusq"), QStringLiteral("DeptoBusq"), QStringLiteral("1"));
    TfrmArticuloBusq dlg;
    // The mode is read when the dialog opens, so it is set first.
    dlg.bGasto = true;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QVERIFY(!d.chkDepto->isVisible());
      QVERIFY(!d.chkDepto->isEnabled());
      QVERIFY(!d.chkDepto->isChecked());
      QVERIFY(!d.grpAlmacenes->isVisible());
      QCOMPARE(d.cmbCategBusq->count(), 1);
      QCOMPARE(d.cmbCategBusq->itemText(0), QStringLiteral("ZZ GASTOS"));
      QCOMPARE(d.cmbColores->count(), 0);
      d.chkDescrip->setChecked(true);
      d.txtDescripBusq->setText(QStringLiteral("ZZ"));
      d.chkColores->setChecked(true);  // empty box: no condition
      d.btnBuscar->click();
      // The second row is the expense without a code, shown as an empty one. It has no stock row
      // either, so stock is no condition in this mode.
      QCOMPARE(codigos(d), (QStringList{"ZZ900", ""}));
      QCOMPARE(d.Articulos().Items(1)->DescLarga(), QStringLiteral("ZZ GASTO SIN CODIGO"));
      // ZZ900 is the sixth article, so its base price is 10 + 5.
      QCOMPARE(d.Articulos().Items(0)->Precio(), c("15"));
      QCOMPARE(d.Articulos().Items(0)->NombreUbicacion(), QString());
      d.chkCateg->setChecked(true);
      escoge(d.cmbCategBusq, QStringLiteral("ZZ GASTOS"));
      d.btnBuscar->click();
      QCOMPARE(codigos(d), QStringList{QStringLiteral("ZZ900")});
    });
    // The filter forced off is also stored on closing, in place of the 1 written at the start.
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("DeptoBusq")), QStringLiteral("0"));
  }

  // --- Settings ------------------------------------------------------------------

  void filtersAreKeptForTheNextOpening() {
    {
      // The block destroys the first dialog before the settings are read and before the second one
      // opens, so what the second shows comes from config.ini.
      TfrmArticuloBusq dlg;
      abre(dlg, [&](TfrmArticuloBusq& d) {
        d.chkCodigo->setChecked(true);
        d.txtCodigoBusq->setText(QStringLiteral("ZZ1"));
        d.chkProv->setChecked(true);
        escoge(d.cmbProvDesc, QStringLiteral("O'HIGGINS SURTIDOS"));
        QTest::mouseClick(d.rdgOrdenItems->button(2), Qt::LeftButton);
      });
    }
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("CodigoBusq")), QStringLiteral("1"));
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("CodigoName")), QStringLiteral("ZZ1"));
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("Orden")), QStringLiteral("2"));
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("ProvName")), QStringLiteral("O'HIGGINS SURTIDOS"));
    // Unchanged filters are not written.
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("CategBusq")), QStringLiteral("<no>"));
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("DescripName")), QStringLiteral("<no>"));
    QVERIFY(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("Posx")) != QStringLiteral("<no>"));

    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QVERIFY(d.chkCodigo->isChecked());
      QCOMPARE(d.txtCodigoBusq->text(), QStringLiteral("ZZ1"));
      QCOMPARE(d.rdgOrdenItems->checkedId(), 2);
      QCOMPARE(d.cmbProvDesc->currentText(), QStringLiteral("O'HIGGINS SURTIDOS"));
      // ZZ100 and ZZ101 both match the code, but ZZ101 has another supplier, so one row shows that
      // both stored filters took part in the opening search.
      QCOMPARE(codigos(d), (QStringList{"ZZ100"}));
    });
  }

  void positionIsKept() {
    // Both coordinates are stored beforehand and the dialog must open there; moving it then tests
    // the way back into the file.
    ini().WriteString(QStringLiteral("ArticuloBusq"), QStringLiteral("Posx"), QStringLiteral("40"));
    ini().WriteString(QStringLiteral("ArticuloBusq"), QStringLiteral("Posy"), QStringLiteral("30"));
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QCOMPARE(d.pos(), QPoint(40, 30));
      d.move(70, 60);
    });
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("Posx")), QStringLiteral("70"));
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("Posy")), QStringLiteral("60"));
  }

  // Closing the picker writes config.ini only when something in it changes: each write
  // replaces the file and waits for the disk. A second opening closed as it came leaves the
  // same file in place (same inode), with what the first closing stored.
  void closingUnchangedLeavesTheSettingsFileAlone() {
    const QString ruta = folder_->file(QStringLiteral("config.ini"));
    // Answers the inode of config.ini, or -1 when it cannot be read. A file written by replacement
    // gets a new inode even if its text is the same, so this catches a rewrite that comparing
    // contents would miss.
    auto inodo = [&] {
      struct stat st {};
      return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? qint64(st.st_ino) : qint64(-1);
    };
    // Tries both ways of opening: plain, where the filters are stored, and with a preset
    // description, where they are not.
    for (const bool desdeVentas : {false, true}) {
      TfrmArticuloBusq primero;
      if (desdeVentas) primero.sArticulo = QStringLiteral("zz camisa");
      abre(primero, [](TfrmArticuloBusq&) {});
      const QString posx = leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("Posx"));
      QVERIFY(posx != QStringLiteral("<no>"));
      QCOMPARE(leeIni(QStringLiteral("Articulos"), QStringLiteral("EnableImagenesArticulos")), QStringLiteral("0"));
      // Taken after the first closing, which may write, so that just the second one is judged.
      const qint64 antes = inodo();
      QVERIFY(antes >= 0);
      TfrmArticuloBusq segundo;
      if (desdeVentas) segundo.sArticulo = QStringLiteral("zz camisa");
      abre(segundo, [](TfrmArticuloBusq&) {});
      QCOMPARE(inodo(), antes);
      QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("Posx")), posx);
      QCOMPARE(leeIni(QStringLiteral("Articulos"), QStringLiteral("EnableImagenesArticulos")), QStringLiteral("0"));
    }
  }

  void presetDescriptionDoesNotStoreFilters() {
    // The stored code filter would hide our articles if it were applied, so finding ZZ100 and
    // ZZ101 proves it was set aside.
    ini().WriteString(QStringLiteral("ArticuloBusq"), QStringLiteral("CodigoBusq"), QStringLiteral("1"));
    ini().WriteString(QStringLiteral("ArticuloBusq"), QStringLiteral("CodigoName"), QStringLiteral("999"));
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("zz camisa");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QVERIFY(!d.chkCodigo->isChecked());
      QVERIFY(d.chkDescrip->isChecked());
      QCOMPARE(d.txtDescripBusq->text(), QStringLiteral("ZZ CAMISA"));
      QCOMPARE(codigos(d), (QStringList{"ZZ100", "ZZ101"}));
      // A change of order that an ordinary closing would store. With a preset description it must
      // leave no trace in the file.
      QTest::mouseClick(d.rdgOrdenItems->button(1), Qt::LeftButton);
    });
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("CodigoBusq")), QStringLiteral("1"));
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("DescripBusq")), QStringLiteral("<no>"));
    QCOMPARE(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("Orden")), QStringLiteral("<no>"));
    // Position and the picture switch are still stored.
    QVERIFY(leeIni(QStringLiteral("ArticuloBusq"), QStringLiteral("Posx")) != QStringLiteral("<no>"));
    QCOMPARE(leeIni(QStringLiteral("Articulos"), QStringLiteral("EnableImagenesArticulos")), QStringLiteral("0"));
  }

  void tokenSearchTypeComesFromTheSettings() {
    ini().WriteInteger(QStringLiteral("Config"), QStringLiteral("TipoBusqueda"), 1);
    TfrmArticuloBusq dlg;
    // The words are in the wrong order for an exact search, so the two rows found show that tokens
    // were used from the opening on.
    dlg.sArticulo = QStringLiteral("CAMISA ZZ");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QCOMPARE(d.rgTipoBusquedaItems->checkedId(), 1);
      QCOMPARE(codigos(d), (QStringList{"ZZ100", "ZZ101"}));
    });
  }

  // --- Pictures ------------------------------------------------------------------

  void pictureSwitchNeedsTheProgramSetting() {
    // init leaves the program's picture switch off, so the click must be undone at once, with a
    // message and without showing the panel. Closing then stores the 0 and does not change the
    // program-wide switch.
    TfrmArticuloBusq dlg;
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QVERIFY(!d.DockablePanelProducto->isVisible());
      QTest::mouseClick(d.chkShowImagen, Qt::LeftButton);
      QVERIFY(!d.chkShowImagen->isChecked());
      QVERIFY(!d.DockablePanelProducto->isVisible());
      const ui::DialogRecord r = DialogTester::last();
      QCOMPARE(r.text, QStringLiteral("Habilite el uso de las imágenes en configuración!!"));
      QCOMPARE(r.caption, QStringLiteral("Imágenes de productos"));
      QCOMPARE(r.flags & ui::MB_ICONMASK, ui::MB_ICONINFORMATION);
    });
    QCOMPARE(leeIni(QStringLiteral("Articulos"), QStringLiteral("EnableImagenesArticulos")), QStringLiteral("0"));
    QVERIFY(!rezConsts::bImagenesProductos);
  }

  void picturesOfTheFocusedArticle() {
    rezConsts::bImagenesProductos = true;
    // The picker uses this global module, so it has to exist and be connected before the dialog
    // opens. cleanup deletes it.
    dmImagesPromo::dmImages = new dmImagesPromo::TdmImages;
    QVERIFY(dmImagesPromo::dmImages->ConectaInter(QStringLiteral("localhost"), folder_->file(QStringLiteral("base/imgpromos.fdb")),
                                                  QString(), QStringLiteral("SYSDBA"), QString()));
    QImage roja(8, 8, QImage::Format_RGB32);
    roja.fill(Qt::red);
    QByteArray jpg;
    {
      // The block closes the buffer before jpg is used.
      QBuffer b(&jpg);
      b.open(QIODevice::WriteOnly);
      QVERIFY(roja.save(&b, "JPG"));
    }
    db::TZQuery ins(&dmImagesPromo::dmImages->sqlBase);
    ins.SQL.setText(QStringLiteral("INSERT INTO ImagenesPromociones (articulo, imagen) VALUES (:a, :i)"));
    ins.ParamByName(QStringLiteral("a")).setAsInteger(claves_[QStringLiteral("ZZ100")]);
    ins.ParamByName(QStringLiteral("i")).setAsBlob(jpg);
    ins.ExecSQL();
    QDir(folder_->path()).mkpath(QStringLiteral("Imagenes"));
    QImage gris(8, 8, QImage::Format_RGB32);
    gris.fill(Qt::gray);
    // The picture shown for an article without one. It is grey, so it cannot be taken for the red
    // one.
    QVERIFY(gris.save(folder_->file(QStringLiteral("Imagenes/NoImagen.jpg")), "JPG"));

    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ CAMISA");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QVERIFY(d.chkShowImagen->isChecked());
      QVERIFY(d.DockablePanelProducto->isVisible());
      mueveAFila(d, 1);  // ZZ101: no picture
      QVERIFY(d.ImagenNoDisponible());
      QVERIFY(!d.imgProducto->pixmap().isNull());
      mueveAFila(d, 0);  // ZZ100: its picture
      QVERIFY(!d.ImagenNoDisponible());
      // A pixel near the middle of the 8 by 8 picture. JPEG loses detail, so the check asks for
      // mostly red (over 200, with green under 60) and not for the exact colour.
      const QColor color = d.imgProducto->pixmap().toImage().pixelColor(4, 4);
      QVERIFY2(color.red() > 200 && color.green() < 60, qPrintable(color.name()));
      // Closing the panel unchecks the switch, which closing the dialog makes program-wide.
      d.btnCerrarPanel->click();
      QVERIFY(!d.chkShowImagen->isChecked());
    });
    // Read after abre returns, because the switch takes effect when the dialog closes.
    QVERIFY(!rezConsts::bImagenesProductos);
  }

  // Moving to an article never leaves the picture of another one on show: without the
  // placeholder file the panel is emptied, and a stored picture that is empty or cannot be
  // read counts as none.
  void thePictureShownIsTheFocusedArticles_data() {
    QTest::addColumn<QByteArray>("otra");  // the stored picture of ZZ101
    QTest::newRow("not a picture") << QByteArray("esto no es una imagen");
    QTest::newRow("empty") << QByteArray();
  }
  // Gives ZZ100 a good picture, ZZ101 a useless one and ZZ300 none, then moves among them. Each
  // article without a picture is reached straight from ZZ100, so a picture left over from it would
  // show.
  void thePictureShownIsTheFocusedArticles() {
    QFETCH(QByteArray, otra);
    rezConsts::bImagenesProductos = true;
    dmImagesPromo::dmImages = new dmImagesPromo::TdmImages;
    QVERIFY(dmImagesPromo::dmImages->ConectaInter(QStringLiteral("localhost"), folder_->file(QStringLiteral("base/imgpromos.fdb")),
                                                  QString(), QStringLiteral("SYSDBA"), QString()));
    QImage roja(8, 8, QImage::Format_RGB32);
    roja.fill(Qt::red);
    QByteArray jpg;
    {
      QBuffer b(&jpg);
      b.open(QIODevice::WriteOnly);
      QVERIFY(roja.save(&b, "JPG"));
    }
    db::TZQuery ins(&dmImagesPromo::dmImages->sqlBase);
    ins.SQL.setText(QStringLiteral("INSERT INTO ImagenesPromociones (articulo, imagen) VALUES (:a, :i)"));
    ins.ParamByName(QStringLiteral("a")).setAsInteger(claves_[QStringLiteral("ZZ100")]);
    ins.ParamByName(QStringLiteral("i")).setAsBlob(jpg);
    ins.ExecSQL();
    // The same statement runs again for ZZ101, so both parameters are given new values.
    ins.ParamByName(QStringLiteral("a")).setAsInteger(claves_[QStringLiteral("ZZ101")]);
    ins.ParamByName(QStringLiteral("i")).setAsBlob(otra);
    ins.ExecSQL();
    // A precondition: with the placeholder file present the panel would show it, and an empty
    // picture could not be expected below.
    QVERIFY(!QFile::exists(folder_->file(QStringLiteral("Imagenes/NoImagen.jpg"))));

    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QCOMPARE(codigos(d), (QStringList{"ZZ300", "ZZ100", "ZZ101"}));
      mueveAFila(d, 1);  // ZZ100: its picture
      QVERIFY(!d.imgProducto->pixmap().isNull());
      QVERIFY(!d.ImagenNoDisponible());
      mueveAFila(d, 0);  // ZZ300: no picture row
      QVERIFY(d.imgProducto->pixmap().isNull());
      QVERIFY(d.ImagenNoDisponible());
      // Back to the article with a picture, so that the next move again starts with one on show.
      mueveAFila(d, 1);
      QVERIFY(!d.imgProducto->pixmap().isNull());
      mueveAFila(d, 2);  // ZZ101: a row whose picture cannot be shown
      QVERIFY(d.imgProducto->pixmap().isNull());
      QVERIFY(d.ImagenNoDisponible());
    });
  }

  // A picture database that cannot be read is told as the focus moves; the list goes on.
  void aPictureDatabaseThatCannotBeRead() {
    {
      // The connection lives in its own block, so it is gone before the picture module opens the
      // same database and finds its table missing.
      auto imagenes = folder_->connect(QStringLiteral("base/imgpromos.fdb"));
      imagenes->ExecuteDirect(QStringLiteral("DROP TABLE ImagenesPromociones"));
    }
    rezConsts::bImagenesProductos = true;
    dmImagesPromo::dmImages = new dmImagesPromo::TdmImages;
    QVERIFY(dmImagesPromo::dmImages->ConectaInter(QStringLiteral("localhost"), folder_->file(QStringLiteral("base/imgpromos.fdb")),
                                                  QString(), QStringLiteral("SYSDBA"), QString()));
    TfrmArticuloBusq dlg;
    dlg.sArticulo = QStringLiteral("ZZ");
    abre(dlg, [&](TfrmArticuloBusq& d) {
      QCOMPARE(codigos(d), (QStringList{"ZZ300", "ZZ100", "ZZ101"}));
      // Drops earlier records, so the message checked next can only come from this move.
      ui::DialogTester::clear();
      mueveAFila(d, 1);
      QVERIFY(!ui::DialogTester::records().isEmpty());
      // Firebird turns unquoted names into capitals, so its error names the table that way and not
      // as it was written.
      QVERIFY(ui::DialogTester::records().last().text.contains(QStringLiteral("IMAGENESPROMOCIONES")));
      mueveAFila(d, 2);
      // The second move must still take place, which shows that the error did not stop the grid.
      QCOMPARE(d.lstArticulos->currentIndex().row(), 2);
    });
  }
};

TOLVAR_TEST_MAIN(TestArticuloBusq)
#include "tst_ArticuloBusq.moc"
