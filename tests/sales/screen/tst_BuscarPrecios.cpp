// The price check over the demo shop, driven from the keyboard: what each code shows (article
// and equivalence codes, codes with quotes and accents, unknown, inactive and expense codes),
// the unit menu, the cost line, the article picker, and the code handed back to the caller.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "catalogue/ArticuloBusq.h"
#include "core/dm.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/dialogs/BuscarPrecios.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

using BuscarPrecios::TfrmBuscarPrecios;
using ui::DialogTester;

// What the window shows.
struct Vista {
  QString articulo, unidad, precio, costo;
  bool costoVisible = false;
  QStringList menu;
};

namespace {

// The demo's milk: sold by the piece (PIEZA) and by the box of 12 (CAJA) with its own code.
const QString kLeche = QStringLiteral("LECHE ENTERA VACA FELIZ 1 L");
const QString kCopias = QStringLiteral("COPIA FOTOSTATICA");

Vista vista(const TfrmBuscarPrecios& d) {
  Vista v{d.lblArticulo->text(), d.lblUnidad->text(), d.txtPrecio->text(), d.txtCosto->text(),
          d.txtCosto->isVisible(), {}};
  for (QAction* a : d.UnidadesPopupMenu->actions()) v.menu << a->text();
  // The price rows come in the order the engine reads them.
  v.menu.sort();
  return v;
}

// Replaces the code box text by typing it, then Enter.
void busca(TfrmBuscarPrecios& d, const QString& texto) {
  d.txtCodigo->setFocus();
  d.txtCodigo->selectAll();
  QTest::keyClick(d.txtCodigo, Qt::Key_Delete);
  fakes::Teclea(d.txtCodigo, texto);
  QTest::keyClick(d.txtCodigo, Qt::Key_Return);
}

// Chooses a unit from the window's popup menu by its caption.
void eligeUnidad(TfrmBuscarPrecios& d, const QString& nombre) {
  for (QAction* a : d.UnidadesPopupMenu->actions())
    if (a->text() == nombre) {
      a->trigger();
      return;
    }
  QFAIL(qPrintable(QStringLiteral("no unit ") + nombre));
}

} // namespace

class TestBuscarPrecios : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  db::TZConnection& conn() { return dm::dmDatos->sqlBase; }
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

  int articulo(const QString& desc) {
    return db::TSql(conn(), QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :d")).p("d", desc).Escalar().toInt();
  }
  int unidad(const QString& nombre) { return testenv::clave(conn(), QStringLiteral("unidades"), nombre); }
  QString codigo(const QString& desc) {
    return db::TSql(conn(), QStringLiteral("SELECT codigo FROM codigos WHERE articulo = :a AND tipo = 'P'")).p("a", articulo(desc)).Escalar().toString();
  }
  QString codigoCaja(const QString& desc) {
    return db::TSql(conn(), QStringLiteral("SELECT codigo FROM equivalencias WHERE articulo = :a AND unidad_equi = :u"))
        .p("a", articulo(desc)).p("u", unidad(QStringLiteral("CAJA"))).Escalar().toString();
  }
  void otroCodigo(const QString& desc, const QString& cod) {
    db::TSql(conn(), QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:a, :c, 'S')"))
        .p("a", articulo(desc)).p("c", cod).Ejecuta();
  }
  void sql(const QString& s) { conn().ExecuteDirect(s); }

  // Opens the window; the handler acts on it as a person would and closes it.
  int abre(TfrmBuscarPrecios& d, std::function<void(TfrmBuscarPrecios&)> accion) {
    DialogTester::queueModalResult([&d, accion](QDialog&) {
      accion(d);
      return ui::mrCancel;
    });
    return d.ShowModal();
  }

private Q_SLOTS:
  void init() {
    testenv::AbreDemo(folder_);
    ini().WriteBool(QStringLiteral("Extra"), QStringLiteral("ExShowCosto"), true);
    // Alternate codes with an apostrophe and with accented letters, an inactive article, an
    // expense item and an article without the price of its unit.
    otroCodigo(kCopias, QStringLiteral("O'HARA-7"));
    otroCodigo(QStringLiteral("LECHE DESLACTOSADA VACA FELIZ 1 L"), QStringLiteral("AÑEJO-ÉÑ"));
    sql(QStringLiteral("UPDATE articulos SET estatus = 'I' WHERE desc_larga = 'LECHE EN POLVO LA PRADERA 360 G'"));
    sql(QStringLiteral("UPDATE articulos SET tipo = 4 WHERE desc_larga = 'LECHE EVAPORADA VACA FELIZ 360 G'"));
    sql(QStringLiteral("DELETE FROM precios WHERE articulo = (SELECT clave FROM articulos "
                       "WHERE desc_larga = 'LECHE CONDENSADA VACA FELIZ 387 G')"));
  }
  void cleanup() {
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  void aspecto() {
    TfrmBuscarPrecios d;
    Vista v;
    abre(d, [&](TfrmBuscarPrecios& p) {
      v = vista(p);
      QCOMPARE(p.focusWidget(), p.txtCodigo);
      QVERIFY(p.width() >= p.sizeHint().width());
    });
    QCOMPARE(d.windowTitle(), QStringLiteral("Busqueda de Precios"));
    QCOMPARE(v.precio, QStringLiteral("$0.00"));
    QCOMPARE(v.costo, QStringLiteral("Costo: $0.00"));
    QVERIFY(v.costoVisible);
    QCOMPARE(v.articulo, QString());
    QCOMPARE(v.unidad, QString());
    QCOMPARE(v.menu, QStringList());
    QCOMPARE(d.dxButton1->text(), QStringLiteral("Buscar"));
    QCOMPARE(d.btnAceptar->text(), QStringLiteral("Aceptar"));
    QCOMPARE(d.btnCancelar->text(), QStringLiteral("Cancelar"));
    QCOMPARE(d.txtCodigo->maxLength(), 20);
  }

  // Each code typed and Enter: what the window shows. "<leche>" and "<caja de leche>" stand for
  // the demo codes of the milk and of its box.
  void busqueda_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("articulo");
    QTest::addColumn<QString>("unidad");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("costo");
    QTest::addColumn<QStringList>("menu");
    const QStringList unidadesLeche{"CAJA", "PIEZA"};
    QTest::newRow("código de artículo") << "<leche>" << kLeche << "PIEZA" << "$27.50" << "Costo: $23.30" << unidadesLeche;
    QTest::newRow("código de caja de 12") << "<caja de leche>" << kLeche << "CAJA" << "$310.00" << "Costo: $279.60" << unidadesLeche;
    QTest::newRow("código de servicio") << "9101" << kCopias << "SERVICIO" << "$1.00" << "Costo: $0.35" << QStringList{"SERVICIO"};
    QTest::newRow("con apóstrofo") << "O'HARA-7" << kCopias << "SERVICIO" << "$1.00" << "Costo: $0.35" << QStringList{"SERVICIO"};
    QTest::newRow("apóstrofo en minúsculas") << "o'hara-7" << kCopias << "SERVICIO" << "$1.00" << "Costo: $0.35" << QStringList{"SERVICIO"};
    QTest::newRow("con acentos") << "añejo-éñ" << "LECHE DESLACTOSADA VACA FELIZ 1 L" << "PIEZA" << "$29.50"
                                 << "Costo: $25.43" << QStringList{"PIEZA"};
    QTest::newRow("inyección") << "X' OR '1'='1" << "" << "" << "ERROR" << "ERROR" << QStringList{};
    QTest::newRow("comillas dobles") << "\"9101\"" << "" << "" << "ERROR" << "ERROR" << QStringList{};
    QTest::newRow("desconocido") << "7777777777777" << "" << "" << "ERROR" << "ERROR" << QStringList{};
    QTest::newRow("solo blancos") << "   " << "" << "" << "ERROR" << "ERROR" << QStringList{};
    // Longer than the code columns (20): unknown, never an error of the engine.
    QTest::newRow("21 caracteres") << QString(21, QLatin1Char('7')) << "" << "" << "ERROR" << "ERROR" << QStringList{};
    QTest::newRow("GS1") << "]d201075010000000171725123110LOTE4521" << "" << "" << "ERROR" << "ERROR" << QStringList{};
    QTest::newRow("artículo inactivo") << "<LECHE EN POLVO LA PRADERA 360 G>" << "" << "" << "ERROR" << "ERROR" << QStringList{};
    QTest::newRow("concepto de gasto") << "<LECHE EVAPORADA VACA FELIZ 360 G>" << "" << "" << "ERROR" << "ERROR" << QStringList{};
    QTest::newRow("sin precio en su unidad") << "<LECHE CONDENSADA VACA FELIZ 387 G>" << "LECHE CONDENSADA VACA FELIZ 387 G"
                                            << "PIEZA" << "ERROR" << "ERROR" << QStringList{};
  }
  void busqueda() {
    QFETCH(QString, texto);
    QFETCH(QString, articulo);
    QFETCH(QString, unidad);
    QFETCH(QString, precio);
    QFETCH(QString, costo);
    QFETCH(QStringList, menu);
    if (texto == QLatin1String("<leche>")) texto = codigo(kLeche);
    else if (texto == QLatin1String("<caja de leche>")) texto = codigoCaja(kLeche);
    else if (texto.startsWith(QLatin1Char('<'))) texto = codigo(texto.mid(1, texto.size() - 2));
    QVERIFY(!texto.isEmpty());
    TfrmBuscarPrecios d;
    Vista v;
    bool abierta = false;
    abre(d, [&](TfrmBuscarPrecios& p) {
      busca(p, texto);
      v = vista(p);
      abierta = p.isVisible();
      // The code stays selected for the next one.
      QCOMPARE(p.focusWidget(), p.txtCodigo);
      QCOMPARE(p.txtCodigo->selectedText(), p.txtCodigo->text());
    });
    QVERIFY(abierta);   // Enter looks up, it never closes the window
    QCOMPARE(v.articulo, articulo);
    QCOMPARE(v.unidad, unidad);
    QCOMPARE(v.precio, precio);
    QCOMPARE(v.costo, costo);
    QVERIFY(v.costoVisible);
    QCOMPARE(v.menu, menu);
    QCOMPARE(testenv::mensajes(), QStringList());
    QVERIFY(!d.bSelec);
  }
  // An empty box looks nothing up.
  void cajaVacia() {
    TfrmBuscarPrecios d;
    Vista v;
    abre(d, [&](TfrmBuscarPrecios& p) {
      busca(p, QString());
      v = vista(p);
      QVERIFY(p.isVisible());
    });
    QCOMPARE(v.precio, QStringLiteral("$0.00"));
    QCOMPARE(v.costo, QStringLiteral("Costo: $0.00"));
    QCOMPARE(v.articulo, QString());
    QCOMPARE(v.menu, QStringList());
  }

  // A code not found leaves the article, unit and units menu of the last one found.
  void errorConservaLoAnterior() {
    TfrmBuscarPrecios d;
    Vista v;
    abre(d, [&](TfrmBuscarPrecios& p) {
      busca(p, codigo(kLeche));
      busca(p, QStringLiteral("7777"));
      v = vista(p);
    });
    QCOMPARE(v.articulo, kLeche);
    QCOMPARE(v.unidad, QStringLiteral("PIEZA"));
    QCOMPARE(v.precio, QStringLiteral("ERROR"));
    QCOMPARE(v.costo, QStringLiteral("ERROR"));
    QCOMPARE(v.menu, (QStringList{"CAJA", "PIEZA"}));
  }

  // The units menu after the milk's code: the price of the unit chosen and its cost. It shows
  // from a right click on the price, or from the keyboard's menu key (or Shift+F10) in the code
  // box, where the focus stays, and a unit is then chosen with the arrows and Enter.
  void menuDeUnidades_data() {
    QTest::addColumn<QString>("elegida");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("costo");
    QTest::addColumn<bool>("teclado");
    QTest::newRow("la caja") << "CAJA" << "$310.00" << "Costo: $279.60" << false;
    QTest::newRow("la unidad base") << "PIEZA" << "$27.50" << "Costo: $23.30" << false;
    QTest::newRow("con precio y sin equivalencia") << "PAQUETE" << "$150.00" << "Costo: $0.00" << false;
    QTest::newRow("la caja, con el teclado") << "CAJA" << "$310.00" << "Costo: $279.60" << true;
    QTest::newRow("la unidad base, con el teclado") << "PIEZA" << "$27.50" << "Costo: $23.30" << true;
  }
  void menuDeUnidades() {
    QFETCH(QString, elegida);
    QFETCH(QString, precio);
    QFETCH(QString, costo);
    QFETCH(bool, teclado);
    db::TSql(conn(), QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (:a, :u, 150)"))
        .p("a", articulo(kLeche)).p("u", unidad(QStringLiteral("PAQUETE"))).Ejecuta();
    TfrmBuscarPrecios d;
    Vista v;
    abre(d, [&](TfrmBuscarPrecios& p) {
      p.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&p));
      busca(p, codigoCaja(kLeche));
      // Each item carries its own entry: the article key, the unit key and its name.
      QCOMPARE(p.Unidades().size(), size_t(3));
      for (const auto& e : p.Unidades()) {
        QCOMPARE(e->Index, QString::number(articulo(kLeche)));
        QCOMPARE(e->Clave, unidad(e->Nombre));
      }
      if (!teclado) {
        const QPoint punto = p.txtPrecio->rect().center();
        QContextMenuEvent clic(QContextMenuEvent::Mouse, punto, p.txtPrecio->mapToGlobal(punto));
        QApplication::sendEvent(p.txtPrecio, &clic);
        QTRY_VERIFY(p.UnidadesPopupMenu->isVisible());
        p.UnidadesPopupMenu->hide();
        eligeUnidad(p, elegida);
      } else {
        // The menu key as the window system hands it to the focused code box.
        QVERIFY(p.txtCodigo->hasFocus());
        QContextMenuEvent tecla(QContextMenuEvent::Keyboard, p.txtCodigo->rect().center(),
                                p.txtCodigo->mapToGlobal(p.txtCodigo->rect().center()));
        QApplication::sendEvent(p.txtCodigo, &tecla);
        QTRY_VERIFY(p.UnidadesPopupMenu->isVisible());
        for (int i = 0; i < 5 && (!p.UnidadesPopupMenu->activeAction() ||
                                  p.UnidadesPopupMenu->activeAction()->text() != elegida);
             ++i)
          QTest::keyClick(p.UnidadesPopupMenu, Qt::Key_Down);
        QVERIFY(p.UnidadesPopupMenu->activeAction());
        QCOMPARE(p.UnidadesPopupMenu->activeAction()->text(), elegida);
        QTest::keyClick(p.UnidadesPopupMenu, Qt::Key_Return);
        QTRY_VERIFY(!p.UnidadesPopupMenu->isVisible());
      }
      v = vista(p);
    });
    QCOMPARE(v.menu, (QStringList{"CAJA", "PAQUETE", "PIEZA"}));
    QCOMPARE(v.articulo, kLeche);
    QCOMPARE(v.unidad, elegida);
    QCOMPARE(v.precio, precio);
    QCOMPARE(v.costo, costo);
  }

  // A box code without a box price shows ERROR, yet the menu then prices the milk's own
  // units with the milk's cost, not with the cost of the article looked up before.
  void costoDelArticuloBuscado() {
    db::TSql(conn(), QStringLiteral("DELETE FROM precios WHERE articulo = :a AND unidad = :u"))
        .p("a", articulo(kLeche)).p("u", unidad(QStringLiteral("CAJA"))).Ejecuta();
    TfrmBuscarPrecios d;
    Vista error, pieza;
    abre(d, [&](TfrmBuscarPrecios& p) {
      busca(p, QStringLiteral("9101"));
      busca(p, codigoCaja(kLeche));
      error = vista(p);
      eligeUnidad(p, QStringLiteral("PIEZA"));
      pieza = vista(p);
    });
    QCOMPARE(error.articulo, kLeche);
    QCOMPARE(error.unidad, QStringLiteral("CAJA"));
    QCOMPARE(error.precio, QStringLiteral("ERROR"));
    QCOMPARE(error.menu, QStringList{"PIEZA"});
    QCOMPARE(pieza.precio, QStringLiteral("$27.50"));
    QCOMPARE(pieza.costo, QStringLiteral("Costo: $23.30"));
  }

  // A unit whose price row holds 0 has no price of its own: the till sells it at the article's
  // price for the pieces it holds (the box of 12 at 12 x 27.50), and the check shows that, by
  // the unit's code and from the menu, never $0.00.
  void precioEnCero_data() {
    QTest::addColumn<QString>("enCero");
    QTest::addColumn<QString>("buscado");   // "<leche>" or "<caja de leche>"
    QTest::addColumn<QString>("elegida");   // a unit chosen from the menu afterwards, or none
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("costo");
    QTest::newRow("caja por su código") << "CAJA" << "<caja de leche>" << "" << "$330.00" << "Costo: $279.60";
    QTest::newRow("caja desde el menú") << "CAJA" << "<leche>" << "CAJA" << "$330.00" << "Costo: $279.60";
    QTest::newRow("pieza por su código") << "PIEZA" << "<leche>" << "" << "$27.50" << "Costo: $23.30";
    QTest::newRow("pieza desde el menú") << "PIEZA" << "<caja de leche>" << "PIEZA" << "$27.50" << "Costo: $23.30";
  }
  void precioEnCero() {
    QFETCH(QString, enCero);
    QFETCH(QString, buscado);
    QFETCH(QString, elegida);
    QFETCH(QString, precio);
    QFETCH(QString, costo);
    db::TSql(conn(), QStringLiteral("UPDATE precios SET precio = 0 WHERE articulo = :a AND unidad = :u"))
        .p("a", articulo(kLeche)).p("u", unidad(enCero)).Ejecuta();
    const QString texto = buscado == QLatin1String("<leche>") ? codigo(kLeche) : codigoCaja(kLeche);
    TfrmBuscarPrecios d;
    Vista v;
    abre(d, [&](TfrmBuscarPrecios& p) {
      busca(p, texto);
      if (!elegida.isEmpty()) eligeUnidad(p, elegida);
      v = vista(p);
    });
    QCOMPARE(v.unidad, elegida.isEmpty() ? (buscado == QLatin1String("<leche>") ? QStringLiteral("PIEZA") : QStringLiteral("CAJA")) : elegida);
    QCOMPARE(v.precio, precio);
    QCOMPARE(v.costo, costo);
  }

  // Without the setting the cost line never shows.
  void sinCosto() {
    ini().WriteBool(QStringLiteral("Extra"), QStringLiteral("ExShowCosto"), false);
    TfrmBuscarPrecios d;
    QList<bool> visible;
    abre(d, [&](TfrmBuscarPrecios& p) {
      visible << p.txtCosto->isVisible();
      busca(p, codigoCaja(kLeche));
      visible << p.txtCosto->isVisible();
      eligeUnidad(p, QStringLiteral("PIEZA"));
      visible << p.txtCosto->isVisible();
      QCOMPARE(p.txtPrecio->text(), QStringLiteral("$27.50"));
    });
    QCOMPARE(visible, (QList<bool>{false, false, false}));
    QVERIFY(!d.MuestraCosto());
  }

  // What typing leaves in the code box, with and without letters in codes.
  void tecleo_data() {
    QTest::addColumn<QString>("letraencodigo");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("caja");
    QTest::newRow("con letras") << "S" << "ab-12ñ" << "AB-12Ñ";
    QTest::newRow("sin letras") << "N" << "ab-12ñ'3" << "123";
    QTest::newRow("a lo más 20") << "N" << "1234567890123456789012345" << "12345678901234567890";
  }
  void tecleo() {
    QFETCH(QString, letraencodigo);
    QFETCH(QString, tecleado);
    QFETCH(QString, caja);
    db::TSql(conn(), QStringLiteral("UPDATE config SET letraencodigo = :l")).p("l", letraencodigo).Ejecuta();
    TfrmBuscarPrecios d;
    QString texto;
    abre(d, [&](TfrmBuscarPrecios& p) {
      fakes::Teclea(p.txtCodigo, tecleado);
      texto = p.txtCodigo->text();
    });
    QCOMPARE(texto, caja);
    QCOMPARE(d.LetrasEnCodigo(), letraencodigo == QLatin1String("S"));
  }

  // What the sales screen gets back.
  void devuelve_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("buscar");
    QTest::addColumn<QString>("cierre");   // "Aceptar", "Cancelar", "Escape"
    QTest::addColumn<int>("resultado");
    QTest::addColumn<bool>("selec");
    QTest::addColumn<QString>("codigoDevuelto");
    QTest::newRow("aceptar lo encontrado") << "9101" << true << "Aceptar" << ui::mrOk << true << "9101";
    QTest::newRow("aceptar tras ERROR") << "7777" << true << "Aceptar" << ui::mrOk << true << "7777";
    QTest::newRow("aceptar sin buscar") << "o'hara-7" << false << "Aceptar" << ui::mrOk << true << "O'HARA-7";
    QTest::newRow("aceptar vacío") << "" << false << "Aceptar" << ui::mrOk << true << "";
    QTest::newRow("cancelar") << "9101" << true << "Cancelar" << ui::mrCancel << false << "";
    QTest::newRow("escape") << "9101" << true << "Escape" << ui::mrCancel << false << "";
  }
  void devuelve() {
    QFETCH(QString, texto);
    QFETCH(bool, buscar);
    QFETCH(QString, cierre);
    QFETCH(int, resultado);
    QFETCH(bool, selec);
    QFETCH(QString, codigoDevuelto);
    TfrmBuscarPrecios d;
    DialogTester::queueModal([&](QDialog&) {
      if (buscar) busca(d, texto);
      else fakes::Teclea(d.txtCodigo, texto);
      if (cierre == QLatin1String("Aceptar")) testenv::clic(d.btnAceptar);
      else if (cierre == QLatin1String("Cancelar")) testenv::clic(d.btnCancelar);
      else QTest::keyClick(d.txtCodigo, Qt::Key_Escape);
    });
    QCOMPARE(d.ShowModal(), resultado);
    QCOMPARE(d.bSelec, selec);
    QCOMPARE(d.GetCode(), codigoDevuelto);
    QCOMPARE(d.sCodigo, codigoDevuelto);
    // The menu and its units go with the window.
    QCOMPARE(d.Unidades().size(), size_t(0));
    QCOMPARE(d.UnidadesPopupMenu->actions().size(), 0);
  }

  // "Buscar" opens the article picker; the article chosen there is looked up here.
  void buscarConElSelector_data() {
    QTest::addColumn<bool>("elige");
    QTest::newRow("elige") << true;
    QTest::newRow("cancela") << false;
  }
  void buscarConElSelector() {
    QFETCH(bool, elige);
    TfrmBuscarPrecios d;
    Vista v;
    QString codigoEnCaja;
    bool enfocado = false;
    abre(d, [&](TfrmBuscarPrecios& p) {
      fakes::Teclea(p.txtCodigo, QStringLiteral("9101"));
      DialogTester::queueModal([&](QDialog& dlg) {
        auto& picker = static_cast<ArticuloBusq::TfrmArticuloBusq&>(dlg);
        picker.chkDescrip->setChecked(true);
        picker.txtDescripBusq->setText(kLeche);
        testenv::clic(picker.btnBuscar);
        if (!elige) {
          picker.reject();
          return;
        }
        picker.lstArticulos->setFocus();
        picker.lstArticulos->setCurrentIndex(picker.lstArticulos->model()->index(0, ArticuloBusq::TArticulosGridModel::colCodigo));
        testenv::clic(picker.btnSeleccionar);
      });
      testenv::clic(p.dxButton1);
      v = vista(p);
      codigoEnCaja = p.txtCodigo->text();
      enfocado = p.focusWidget() == p.txtCodigo;
    });
    QVERIFY(enfocado);
    if (elige) {
      QCOMPARE(codigoEnCaja, codigo(kLeche));
      QCOMPARE(v.articulo, kLeche);
      QCOMPARE(v.precio, QStringLiteral("$27.50"));
    } else {
      QCOMPARE(codigoEnCaja, QStringLiteral("9101"));
      QCOMPARE(v.articulo, QString());
      QCOMPARE(v.precio, QStringLiteral("$0.00"));
    }
  }

  // The window keeps no setting.
  void noEscribeConfiguracion() {
    QFile f(folder_->file(QStringLiteral("config.ini")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    {
      TfrmBuscarPrecios d;
      abre(d, [&](TfrmBuscarPrecios& p) {
        p.move(33, 44);
        busca(p, codigo(kLeche));
        testenv::clic(p.btnAceptar);
      });
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), antes);
  }
};

TOLVAR_TEST_MAIN(TestBuscarPrecios)
#include "tst_BuscarPrecios.moc"
