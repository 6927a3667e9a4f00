// The article save without its window: a record written on the demo shop's database through a
// connection of the test's own, checked row by row.
#include "support/OtraCaja.h"
#include "support/TestEnv.h"

#include "catalogue/articles/ArticuloGuardado.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZQuery.h"

#include <QThread>

#include <optional>
#include <thread>

using ArticulosTypes::TArticuloRegistro;
using money::Currency;

namespace {

Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

} // namespace

class TestArticuloGuardado : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;   // the save's connection
  std::unique_ptr<db::TZConnection> otra_;   // another register, to see only what was committed

  QString valor(const QString& sql) { return testenv::scalar(*otra_, sql); }
  int entero(const QString& sql) { return valor(sql).toInt(); }
  void ejecuta(const QString& sql) { otra_->ExecuteDirect(sql); }

  // An article of base unit PIEZA as the window gives it for a new one, stock 5 in the active
  // warehouse (TIENDA), one supplier and IVA.
  TArticuloRegistro nuevo(const QString& codigo, const QString& descripcion) {
    TArticuloRegistro r;
    r.Nuevo = true;
    r.Codigo = codigo;
    r.CodigosAlternos = {codigo + QStringLiteral("-A"), codigo + QStringLiteral("-B")};
    r.DescCorta = descripcion.left(20);
    r.DescLarga = descripcion;
    r.PrecioPublico = c("19.99");
    r.Precio2 = c("18.50");
    r.Precio3 = c("17.25");
    r.Precio4 = c("16.0001");
    r.Costo = c("12.3456");
    r.Iva = c("16");
    r.Porcentaje = c("25.5");
    r.Activo = true;
    r.Categoria = entero(QStringLiteral("SELECT clave FROM categorias WHERE nombre = 'DEFAULT' AND tipo = 'A'"));
    r.Departamento = entero(QStringLiteral("SELECT clave FROM departamentos WHERE nombre = 'DEFAULT'"));
    r.Ubicacion = QVariant();   // no location: stored as NULL
    r.Unidad = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'PIEZA'"));
    r.UnidadAnterior = r.Unidad;
    r.Tipo = entero(QStringLiteral("SELECT tipo FROM unidades WHERE nombre = 'PIEZA'"));
    r.Guid = QStringLiteral("{7E57A000-0000-0000-0000-000000000001}");
    r.Marca = QStringLiteral("MARCA DE PRUEBA");   // not in the list yet
    r.Proveedores.push_back({entero(QStringLiteral("SELECT MIN(clave) FROM proveedores")), c("11.5")});
    const int iva = entero(QStringLiteral("SELECT MIN(clave) FROM impuestos WHERE nombre = 'IVA16'"));
    r.Impuestos = {iva, iva};   // listed twice, written once
    r.AlmacenActivo = entero(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'"));
    r.Existencia = c("5");
    r.Minimo = c("1");
    r.Maximo = c("10");
    r.ControlCantidad = true;
    return r;
  }

  // Every row the save writes for an article, as text, for before/after comparisons.
  QString huella(int clave) {
    QStringList partes;
    for (const char* sql :
         {"SELECT desc_larga || '|' || precio1 || '|' || precio2 || '|' || unidade || '|' || marca FROM articulos "
          "WHERE clave = %1",
          "SELECT LIST(codigo || tipo, ',') FROM (SELECT codigo, tipo FROM codigos WHERE articulo = %1 ORDER BY codigo)",
          "SELECT LIST(unidad || ':' || precio, ',') FROM (SELECT * FROM precios WHERE articulo = %1 ORDER BY unidad)",
          "SELECT LIST(proveedor || ':' || costo, ',') FROM articulo_proveedores WHERE articulo = %1",
          "SELECT LIST(impuesto, ',') FROM articulosimpuestos WHERE articulo = %1",
          "SELECT LIST(cvealmacen || ':' || existencia || ':' || minimo || ':' || maximo, ',') FROM (SELECT * FROM "
          "almacen_existencia WHERE cvearticulo = %1 ORDER BY cvealmacen)"})
      partes << valor(QString::fromLatin1(sql).arg(clave));
    return partes.join(QLatin1String(" / "));
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    otra_ = folder_->connect();
  }
  void cleanup() {
    otra_.reset();
    conn_.reset();
    folder_.reset();
  }

  void altaNueva() {
    const int antes = entero(QStringLiteral("SELECT MAX(clave) FROM articulos"));
    const TArticuloRegistro r = nuevo(QStringLiteral("7509990001001"), QStringLiteral("ARTICULO GUARDADO SIN VENTANA"));
    const int clave = ArticuloGuardado::GuardaArticulo(*conn_, r);
    QVERIFY(clave > antes);
    QVERIFY(!conn_->InTransaction());

    const int marca = entero(QStringLiteral("SELECT clave FROM marcas WHERE nombre = 'MARCA DE PRUEBA'"));
    QVERIFY(marca > 0);
    QCOMPARE(valor(QStringLiteral("SELECT desc_larga || '|' || precio1 || '|' || precio4 || '|' || ult_costo || '|' || "
                                  "porcentaje_precio || '|' || estatus || '|' || marca || '|' || color || '|' || guid "
                                  "FROM articulos WHERE clave = %1")
                       .arg(clave)),
             QStringLiteral("ARTICULO GUARDADO SIN VENTANA|19.9900|16.0001|12.3456|25.5000|A|%1|%2|"
                            "{7E57A000-0000-0000-0000-000000000001}")
                 .arg(marca)
                 .arg(valor(QStringLiteral("SELECT clave FROM colores WHERE nombre = 'DEFAULT'"))));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(codigo || tipo, ',') FROM (SELECT * FROM codigos WHERE articulo = %1 "
                                  "ORDER BY codigo)")
                       .arg(clave)),
             QStringLiteral("7509990001001P,7509990001001-AS,7509990001001-BS"));
    QCOMPARE(valor(QStringLiteral("SELECT unidad || ':' || precio FROM precios WHERE articulo = %1").arg(clave)),
             QStringLiteral("%1:19.9900").arg(r.Unidad));
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulosimpuestos WHERE articulo = %1").arg(clave)), 1);
    QCOMPARE(valor(QStringLiteral("SELECT costo FROM articulo_proveedores WHERE articulo = %1").arg(clave)),
             QStringLiteral("11.5"));
    // Every warehouse of the demo shop gets its row with the stock typed.
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia WHERE cvearticulo = %1 AND existencia = 5 "
                                   "AND cantidad_cnt = 'S' AND cveubicacion IS NULL")
                        .arg(clave)),
             entero(QStringLiteral("SELECT COUNT(*) FROM almacenes")));

    // A second article with the same new brand finds it instead of adding it again.
    TArticuloRegistro otro = nuevo(QStringLiteral("7509990001002"), QStringLiteral("OTRO ARTICULO DE LA MARCA"));
    const int segunda = ArticuloGuardado::GuardaArticulo(*conn_, otro);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM marcas WHERE nombre = 'MARCA DE PRUEBA'")), 1);
    QCOMPARE(entero(QStringLiteral("SELECT marca FROM articulos WHERE clave = %1").arg(segunda)), marca);
  }

  void modificacionConservaOtrosAlmacenes() {
    ejecuta(QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (90, 'BODEGA DE PRUEBA')"));
    TArticuloRegistro r = nuevo(QStringLiteral("7509990001019"), QStringLiteral("ARTICULO A MODIFICAR"));
    const int clave = ArticuloGuardado::GuardaArticulo(*conn_, r);
    ejecuta(QStringLiteral("UPDATE almacen_existencia SET existencia = 9 WHERE cvealmacen = 90 AND cvearticulo = %1")
                .arg(clave));
    const QString bodega = valor(QStringLiteral("SELECT existencia || ':' || minimo || ':' || maximo FROM "
                                                "almacen_existencia WHERE cvealmacen = 90 AND cvearticulo = %1")
                                     .arg(clave));

    r.Nuevo = false;
    r.Clave = clave;
    r.PrecioPublico = c("25");
    r.CodigosAlternos = {QStringLiteral("7509990001019-Z")};
    r.Existencia = c("77");   // the stock is never written by a modification
    r.Minimo = c("2");
    r.Maximo = c("40");
    r.Marca.clear();          // back to the DEFAULT brand
    QCOMPARE(ArticuloGuardado::GuardaArticulo(*conn_, r), clave);

    QCOMPARE(valor(QStringLiteral("SELECT existencia || ':' || minimo || ':' || maximo FROM almacen_existencia "
                                  "WHERE cvealmacen = %1 AND cvearticulo = %2")
                       .arg(r.AlmacenActivo)
                       .arg(clave)),
             QStringLiteral("5.0000:2.0000:40.0000"));
    QCOMPARE(valor(QStringLiteral("SELECT existencia || ':' || minimo || ':' || maximo FROM almacen_existencia "
                                  "WHERE cvealmacen = 90 AND cvearticulo = %1")
                       .arg(clave)),
             bodega);
    QCOMPARE(valor(QStringLiteral("SELECT LIST(codigo || tipo, ',') FROM (SELECT * FROM codigos WHERE articulo = %1 "
                                  "ORDER BY codigo)")
                       .arg(clave)),
             QStringLiteral("7509990001019P,7509990001019-ZS"));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(clave)),
             QStringLiteral("%1:25.0000").arg(r.Unidad));
    QCOMPARE(valor(QStringLiteral("SELECT marca FROM articulos WHERE clave = %1").arg(clave)),
             valor(QStringLiteral("SELECT clave FROM marcas WHERE nombre = 'DEFAULT'")));
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulosimpuestos WHERE articulo = %1").arg(clave)), 1);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulo_proveedores WHERE articulo = %1").arg(clave)), 1);
  }

  // A window whose warehouse no longer exists (renamed on another workstation, or a working
  // warehouse config.ini names wrongly) has no stock row to write: a minimum, maximum, location
  // or stock control changed there is refused with nothing written, never dropped unsaid. The
  // rest of the article saves as usual.
  void limitesSinAlmacen_data() {
    QTest::addColumn<bool>("cambiaMaximo");
    QTest::newRow("maximo cambiado") << true;
    QTest::newRow("solo la descripcion") << false;
  }
  void limitesSinAlmacen() {
    QFETCH(bool, cambiaMaximo);
    TArticuloRegistro r = nuevo(QStringLiteral("7509990001026"), QStringLiteral("ARTICULO SIN ALMACEN"));
    r.Clave = ArticuloGuardado::GuardaArticulo(*conn_, r);
    r.Nuevo = false;
    r.AlmacenActivo = -1;
    r.Mostrado = std::make_shared<const TArticuloRegistro>(r);
    r.Huellas = ArticuloGuardado::Huellas(*conn_, r.Clave);
    const QString antes = huella(r.Clave);
    r.DescLarga = QStringLiteral("ARTICULO SIN ALMACEN CAMBIADO");
    if (cambiaMaximo)
      r.Maximo = c("40");
    QString recibido;
    try {
      ArticuloGuardado::GuardaArticulo(*conn_, r);
    } catch (const std::exception& e) {
      recibido = QString::fromUtf8(e.what());
    }
    QVERIFY(!conn_->InTransaction());
    if (cambiaMaximo) {
      QCOMPARE(recibido, QStringLiteral("Seleccione un almacén válido. No se guardó nada."));
      QCOMPARE(huella(r.Clave), antes);
    } else {
      QCOMPARE(recibido, QString());
      QCOMPARE(valor(QStringLiteral("SELECT desc_larga FROM articulos WHERE clave = %1").arg(r.Clave)), r.DescLarga);
    }
  }

  // A kit of this window loaded for a modification: saved new, then carrying what the window
  // showed and the prints of its stored rows, as the window hands it to the save.
  TArticuloRegistro kitCargado(const QString& codigo, const QString& descripcion) {
    TArticuloRegistro r = nuevo(codigo, descripcion);
    r.Unidad = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'KIT'"));
    r.UnidadAnterior = r.Unidad;
    r.Tipo = 1;
    r.Juego.push_back({1, c("2"), c("10")});
    r.Clave = ArticuloGuardado::GuardaArticulo(*conn_, r);
    r.Nuevo = false;
    r.Mostrado = std::make_shared<const TArticuloRegistro>(r);
    r.Huellas = ArticuloGuardado::Huellas(*conn_, r.Clave);
    return r;
  }

  // Another register changed a group the save writes as a whole (codes, suppliers, kit lines)
  // after this screen loaded the article. Changed here too, the save is refused with nothing
  // written; left as shown here, the other register's rows stay and the rest is saved.
  void grupoDeOtraCaja_data() {
    QTest::addColumn<QString>("otra");
    QTest::addColumn<int>("grupo");  // 0 codes, 1 suppliers, 2 kit lines
    QTest::addColumn<bool>("aquiTambien");
    const char* const otras[] = {"INSERT INTO codigos (articulo, codigo, tipo) VALUES (%1, 'ALTERNO-OTRA', 'S')",
                                 "UPDATE articulo_proveedores SET costo = 9 WHERE articulo = %1",
                                 "UPDATE juegos SET cantidad = 5 WHERE clave = %1"};
    const char* const nombres[] = {"codigos", "proveedores", "juego"};
    for (int g = 0; g < 3; ++g)
      for (bool aqui : {true, false})
        QTest::addRow("%s, %s", nombres[g], aqui ? "cambiado aqui tambien" : "no cambiado aqui")
            << QString::fromLatin1(otras[g]) << g << aqui;
  }
  void grupoDeOtraCaja() {
    QFETCH(QString, otra);
    QFETCH(int, grupo);
    QFETCH(bool, aquiTambien);
    TArticuloRegistro r = kitCargado(QStringLiteral("7509990001040"), QStringLiteral("KIT CARGADO EN ESTA CAJA"));
    ejecuta(otra.arg(r.Clave));
    const QString despuesDeLaOtra = huella(r.Clave);
    const QString juegoDeLaOtra =
        valor(QStringLiteral("SELECT LIST(articulo || ':' || cantidad) FROM juegos WHERE clave = %1").arg(r.Clave));
    r.DescLarga = QStringLiteral("KIT CAMBIADO EN ESTA CAJA");
    if (aquiTambien) {
      if (grupo == 0)
        r.CodigosAlternos << QStringLiteral("ALTERNO-AQUI");
      else if (grupo == 1)
        r.Proveedores[0].Costo = c("8");
      else
        r.Juego[0].Cantidad = c("3");
      try {
        ArticuloGuardado::GuardaArticulo(*conn_, r);
        QFAIL("the save went through");
      } catch (const ArticuloGuardado::EArticuloCambiado& e) {
        QVERIFY(!e.Eliminado);
        QVERIFY2(QString::fromStdString(e.what()).startsWith(QStringLiteral("Otra estación cambió los ")), e.what());
      }
      QVERIFY(!conn_->InTransaction());
      QCOMPARE(huella(r.Clave), despuesDeLaOtra);
    } else {
      ArticuloGuardado::GuardaArticulo(*conn_, r);
      QCOMPARE(valor(QStringLiteral("SELECT desc_larga FROM articulos WHERE clave = %1").arg(r.Clave)),
               QStringLiteral("KIT CAMBIADO EN ESTA CAJA"));
      QCOMPARE(huella(r.Clave).section(QLatin1String(" / "), 1), despuesDeLaOtra.section(QLatin1String(" / "), 1));
    }
    QCOMPARE(valor(QStringLiteral("SELECT LIST(articulo || ':' || cantidad) FROM juegos WHERE clave = %1").arg(r.Clave)),
             juegoDeLaOtra);
  }

  // The kit lines a save adds are checked as stored, under the catalogue's lock: a kit never
  // holds itself, nor a kit (another register may make the component one, with this kit in
  // it, while this screen adds it: a loop), nor an article deleted meanwhile. The save is
  // refused in the window's words with nothing written. A kit line the screen loaded stays.
  void componentesDelJuego_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("otra");   // what another register does to the component
    QTest::addColumn<QString>("error");  // %1: the description named
    QTest::newRow("el mismo artículo") << QStringLiteral("mismo") << QString()
                                       << QStringLiteral("El artículo %1 es un juego. No es posible incluir un juego "
                                                         "dentro de otro");
    QTest::newRow("hecho juego en otra caja")
        << QStringLiteral("nuevo") << QStringLiteral("UPDATE articulos SET tipo = 1 WHERE clave = :otro")
        << QStringLiteral("El artículo %1 es un juego. No es posible incluir un juego dentro de otro");
    QTest::newRow("eliminado en otra caja")
        << QStringLiteral("nuevo") << QStringLiteral("UPDATE articulos SET estatus = 'I' WHERE clave = :otro")
        << QStringLiteral("El artículo %1 fue eliminado en otra estación: no puede formar parte del juego. No se "
                          "guardó nada.");
    QTest::newRow("juego cargado con un juego") << QStringLiteral("cargado") << QString() << QString();
  }
  void componentesDelJuego() {
    QFETCH(QString, caso);
    QFETCH(QString, otra);
    QFETCH(QString, error);
    const int componente = ArticuloGuardado::GuardaArticulo(
        *conn_, nuevo(QStringLiteral("7509990004004"), QStringLiteral("COMPONENTE DEL KIT")));
    TArticuloRegistro r;
    QString nombrado = QStringLiteral("COMPONENTE DEL KIT");
    if (caso == QLatin1String("mismo")) {
      // An article becomes a kit and lists itself (it is not a kit yet as stored).
      r = nuevo(QStringLiteral("7509990004011"), QStringLiteral("ARTICULO QUE SE HACE KIT"));
      r.Clave = ArticuloGuardado::GuardaArticulo(*conn_, r);
      r.Nuevo = false;
      r.Mostrado = std::make_shared<const TArticuloRegistro>(r);
      r.Huellas = ArticuloGuardado::Huellas(*conn_, r.Clave);
      r.Unidad = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'KIT'"));
      r.Tipo = 1;
      r.Juego = {{r.Clave, c("1"), c("19.99")}, {componente, c("1"), c("19.99")}};
      nombrado = r.DescLarga;
    } else if (caso == QLatin1String("nuevo")) {
      r = nuevo(QStringLiteral("7509990004011"), QStringLiteral("KIT NUEVO DE ESTA CAJA"));
      r.Unidad = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'KIT'"));
      r.UnidadAnterior = r.Unidad;
      r.Tipo = 1;
      r.Juego = {{componente, c("2"), c("19.99")}};
    } else {
      // A kit whose component became a kit since (older data), loaded as it is; its quantity
      // is changed.
      r = kitCargado(QStringLiteral("7509990004011"), QStringLiteral("KIT QUE YA TENIA UN KIT"));
      ejecuta(QStringLiteral("UPDATE articulos SET tipo = 1 WHERE clave = 1"));
      r.Juego[0].Cantidad = c("3");
    }
    const QString antes = r.Nuevo ? QString() : huella(r.Clave);
    const int articulos = entero(QStringLiteral("SELECT COUNT(*) FROM articulos"));
    const int juegos = entero(QStringLiteral("SELECT COUNT(*) FROM juegos"));

    std::optional<testenv::OtraCaja> otraCaja;
    if (!otra.isEmpty())
      otraCaja.emplace(*folder_, otra, componente);
    QString recibido;
    try {
      ArticuloGuardado::GuardaArticulo(*conn_, r);
    } catch (const std::exception& e) {
      recibido = QString::fromUtf8(e.what());
    }
    if (otraCaja)
      otraCaja->Termina();

    QCOMPARE(recibido, error.isEmpty() ? QString() : error.arg(nombrado));
    QVERIFY(!conn_->InTransaction());
    if (error.isEmpty()) {
      QCOMPARE(valor(QStringLiteral("SELECT LIST(articulo || ':' || cantidad) FROM juegos WHERE clave = %1").arg(r.Clave)),
               QStringLiteral("1:3.0000"));
      return;
    }
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulos")), articulos);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM juegos")), juegos);
    if (!r.Nuevo) {
      QCOMPARE(huella(r.Clave), antes);
      QCOMPARE(valor(QStringLiteral("SELECT tipo FROM articulos WHERE clave = %1").arg(r.Clave)),
               valor(QStringLiteral("SELECT tipo FROM unidades WHERE nombre = 'PIEZA'")));
    }
  }

  // A component added to a kit records its public price as stored when the kit is saved:
  // another register may have changed it since the window listed the line.
  void precioDelComponenteAlGuardar() {
    const int componente = ArticuloGuardado::GuardaArticulo(
        *conn_, nuevo(QStringLiteral("7509990004035"), QStringLiteral("COMPONENTE QUE CAMBIA DE PRECIO")));
    TArticuloRegistro k = nuevo(QStringLiteral("7509990004042"), QStringLiteral("KIT CON PRECIO AL DIA"));
    k.Unidad = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'KIT'"));
    k.UnidadAnterior = k.Unidad;
    k.Tipo = 1;
    k.Juego = {{componente, c("2"), c("19.99")}};
    ejecuta(QStringLiteral("UPDATE precios SET precio = 25.5 WHERE articulo = %1").arg(componente));
    ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 25.5 WHERE clave = %1").arg(componente));
    k.Clave = ArticuloGuardado::GuardaArticulo(*conn_, k);
    QCOMPARE(valor(QStringLiteral("SELECT LIST(cantidad || ':' || precio) FROM juegos WHERE clave = %1").arg(k.Clave)),
             QStringLiteral("2.0000:25.5000"));
  }

  // An article that is a component of a kit is not made a kit itself: the kit would hold a kit
  // (whose sale moves the component's own stock, not its components'), the loop's first step.
  // The save is refused naming both, with nothing written; the kit keeps it as stored.
  void componenteHechoJuego() {
    TArticuloRegistro x = nuevo(QStringLiteral("7509990004028"), QStringLiteral("COMPONENTE QUE SE HACE KIT"));
    x.Clave = ArticuloGuardado::GuardaArticulo(*conn_, x);
    x.Nuevo = false;
    TArticuloRegistro k = nuevo(QStringLiteral("7509990004035"), QStringLiteral("KIT QUE LO CONTIENE"));
    k.Unidad = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'KIT'"));
    k.UnidadAnterior = k.Unidad;
    k.Tipo = 1;
    k.Juego = {{x.Clave, c("2"), c("19.99")}};
    k.Clave = ArticuloGuardado::GuardaArticulo(*conn_, k);
    x.Mostrado = std::make_shared<const TArticuloRegistro>(x);
    x.Huellas = ArticuloGuardado::Huellas(*conn_, x.Clave);
    const QString antes = huella(x.Clave);
    const int juegos = entero(QStringLiteral("SELECT COUNT(*) FROM juegos"));
    x.Unidad = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'KIT'"));
    x.Tipo = 1;
    x.Juego = {{1, c("1"), c("10")}};
    QString recibido;
    try {
      ArticuloGuardado::GuardaArticulo(*conn_, x);
    } catch (const std::exception& e) {
      recibido = QString::fromUtf8(e.what());
    }
    QCOMPARE(recibido, QStringLiteral("El artículo COMPONENTE QUE SE HACE KIT forma parte del juego KIT QUE LO CONTIENE. "
                                      "No es posible incluir un juego dentro de otro"));
    QVERIFY(!conn_->InTransaction());
    QCOMPARE(huella(x.Clave), antes);
    QCOMPARE(valor(QStringLiteral("SELECT tipo FROM articulos WHERE clave = %1").arg(x.Clave)),
             valor(QStringLiteral("SELECT tipo FROM unidades WHERE nombre = 'PIEZA'")));
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM juegos")), juegos);
  }

  // An article another register deleted after this screen loaded it is not made again: the
  // save is refused as deleted and writes no row for its key.
  void borradoEnOtraCaja_data() {
    QTest::addColumn<bool>("conLoMostrado");
    QTest::newRow("desde la ventana") << true;
    QTest::newRow("sin lo mostrado") << false;
  }
  void borradoEnOtraCaja() {
    QFETCH(bool, conLoMostrado);
    TArticuloRegistro r = kitCargado(QStringLiteral("7509990001057"), QStringLiteral("KIT QUE OTRA CAJA BORRA"));
    if (!conLoMostrado)
      r.Mostrado.reset();
    for (const char* sql : {"DELETE FROM juegos WHERE clave = %1", "DELETE FROM codigos WHERE articulo = %1",
                            "DELETE FROM precios WHERE articulo = %1", "DELETE FROM articulo_proveedores WHERE articulo = %1",
                            "DELETE FROM articulosimpuestos WHERE articulo = %1",
                            "DELETE FROM almacen_existencia WHERE cvearticulo = %1", "DELETE FROM articulos WHERE clave = %1"})
      ejecuta(QString::fromLatin1(sql).arg(r.Clave));
    r.DescLarga = QStringLiteral("KIT GUARDADO DESPUES DE BORRADO");
    try {
      ArticuloGuardado::GuardaArticulo(*conn_, r);
      QFAIL("the save went through");
    } catch (const ArticuloGuardado::EArticuloCambiado& e) {
      QVERIFY(e.Eliminado);
    }
    QVERIFY(!conn_->InTransaction());
    QCOMPARE(entero(QStringLiteral("SELECT (SELECT COUNT(*) FROM codigos WHERE articulo = %1) + (SELECT COUNT(*) FROM "
                                   "precios WHERE articulo = %1) + (SELECT COUNT(*) FROM juegos WHERE clave = %1) + "
                                   "(SELECT COUNT(*) FROM almacen_existencia WHERE cvearticulo = %1) + (SELECT COUNT(*) "
                                   "FROM articulo_proveedores WHERE articulo = %1) FROM rdb$database")
                        .arg(r.Clave)),
             0);
  }

  // Another register changed the article's base unit after this screen loaded it: the save of
  // this screen moves the base price row and the promotion lines from the unit the article has
  // now, so the article keeps exactly one base price row, at the unit and price it shows, and
  // no price row of a unit it no longer has.
  void unidadCambiadaEnOtraCaja() {
    TArticuloRegistro r = nuevo(QStringLiteral("7509990001040"), QStringLiteral("ARTICULO DE DOS CAJAS"));
    const int clave = ArticuloGuardado::GuardaArticulo(*conn_, r);
    ejecuta(QStringLiteral("INSERT INTO promocionesdet (promocion, articulo, unidad, precio, descripcion, codigo) "
                           "VALUES (1, %1, %2, 19.99, 'ARTICULO DE DOS CAJAS', '7509990001040')")
                .arg(clave)
                .arg(r.Unidad));
    const int pieza = r.Unidad;
    const int caja = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'CAJA'"));
    QVERIFY(caja > 0 && caja != pieza);

    // The other register sells it by the box from now on.
    TArticuloRegistro otra = r;
    otra.Nuevo = false;
    otra.Clave = clave;
    otra.Unidad = caja;
    otra.Tipo = entero(QStringLiteral("SELECT tipo FROM unidades WHERE nombre = 'CAJA'"));
    otra.PrecioPublico = c("30");
    ArticuloGuardado::GuardaArticulo(*otra_, otra);
    QCOMPARE(valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(clave)),
             QStringLiteral("%1:30.0000").arg(caja));

    // This screen still shows the piece, loaded before; it changes the price and saves.
    r.Nuevo = false;
    r.Clave = clave;
    r.UnidadAnterior = pieza;
    r.PrecioPublico = c("25");
    ArticuloGuardado::GuardaArticulo(*conn_, r);
    QCOMPARE(valor(QStringLiteral("SELECT unidade FROM articulos WHERE clave = %1").arg(clave)),
             QString::number(pieza));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM precios WHERE articulo = %1").arg(clave)),
             QStringLiteral("%1:25.0000").arg(pieza));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(unidad || ':' || precio) FROM promocionesdet WHERE articulo = %1")
                       .arg(clave)),
             QStringLiteral("%1:25.0000").arg(pieza));
  }

  // The article's units name its base unit: when the base unit changes, every unit of the
  // article names the new one (a purchase by the box then prices the base unit the article
  // has, not the one it had).
  void unidadBaseNuevaEnSusEquivalencias() {
    TArticuloRegistro r = nuevo(QStringLiteral("7509990001057"), QStringLiteral("ARTICULO CON CAJA"));
    const int clave = ArticuloGuardado::GuardaArticulo(*conn_, r);
    const int caja = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'CAJA'"));
    const int metro = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'METRO'"));
    QVERIFY(caja > 0 && metro > 0);
    ejecuta(QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                           "cantidad_base, codigo, use_porc) VALUES (%1, %2, 1, %3, 12, '7509990001057-C', '0')")
                .arg(clave)
                .arg(caja)
                .arg(r.Unidad));
    ejecuta(QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (%1, %2, 200)").arg(clave).arg(caja));

    r.Nuevo = false;
    r.Clave = clave;
    r.UnidadAnterior = r.Unidad;
    r.Unidad = metro;
    r.Tipo = entero(QStringLiteral("SELECT tipo FROM unidades WHERE nombre = 'METRO'"));
    ArticuloGuardado::GuardaArticulo(*conn_, r);
    QCOMPARE(valor(QStringLiteral("SELECT LIST(unidad_equi || ':' || unidad_base || ':' || cantidad_base) FROM "
                                  "equivalencias WHERE articulo = %1")
                       .arg(clave)),
             QStringLiteral("%1:%2:12.0000").arg(caja).arg(metro));
    // The base price row moved to the new unit; the box keeps its own price.
    QCOMPARE(valor(QStringLiteral("SELECT '' || precio FROM precios WHERE articulo = %1 AND unidad = %2").arg(clave).arg(metro)),
             QStringLiteral("19.9900"));
    QCOMPARE(valor(QStringLiteral("SELECT '' || precio FROM precios WHERE articulo = %1 AND unidad = %2").arg(clave).arg(caja)),
             QStringLiteral("200.0000"));
  }

  // Another register gave the article a unit CAJA after this screen checked CAJA as its new
  // base unit: the save is refused and writes nothing, so the article never has CAJA both as
  // its base unit and as a further unit with two prices.
  void unidadBaseQueYaEsEquivalencia() {
    TArticuloRegistro r = nuevo(QStringLiteral("7509990001064"), QStringLiteral("ARTICULO QUE PASA A CAJA"));
    const int clave = ArticuloGuardado::GuardaArticulo(*conn_, r);
    const int caja = entero(QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'CAJA'"));
    ejecuta(QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                           "cantidad_base, codigo, use_porc) VALUES (%1, %2, 1, %3, 12, '7509990001064-C', '0')")
                .arg(clave)
                .arg(caja)
                .arg(r.Unidad));
    ejecuta(QStringLiteral("INSERT INTO precios (articulo, unidad, precio) VALUES (%1, %2, 200)").arg(clave).arg(caja));
    const QString antes = huella(clave);

    r.Nuevo = false;
    r.Clave = clave;
    r.UnidadAnterior = r.Unidad;
    r.Unidad = caja;
    r.Tipo = entero(QStringLiteral("SELECT tipo FROM unidades WHERE nombre = 'CAJA'"));
    r.PrecioPublico = c("25");
    try {
      ArticuloGuardado::GuardaArticulo(*conn_, r);
      QFAIL("the save must be refused");
    } catch (const std::runtime_error& e) {
      QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Ya existe una equivalencia con la UNIDAD")),
               e.what());
    }
    QVERIFY(!conn_->InTransaction());
    QCOMPARE(huella(clave), antes);
  }

  // A failure at any step leaves the database as it was: no article, code, price, brand or
  // stock row of a new one; the rows of a modified one as they were.
  void fallaAMitadNoDejaNada_data() {
    QTest::addColumn<bool>("modificacion");
    QTest::addColumn<QString>("disparador");   // the statement that fails
    QTest::newRow("alta: la fila de existencia") << false << "almacen_existencia BEFORE INSERT";
    QTest::newRow("alta: el segundo código") << false << "codigos BEFORE INSERT";
    QTest::newRow("alta: el impuesto") << false << "articulosimpuestos BEFORE INSERT";
    QTest::newRow("modificación: el impuesto") << true << "articulosimpuestos BEFORE INSERT";
    QTest::newRow("modificación: el proveedor") << true << "articulo_proveedores BEFORE INSERT";
    QTest::newRow("modificación: la existencia") << true << "almacen_existencia BEFORE UPDATE";
  }
  void fallaAMitadNoDejaNada() {
    QFETCH(bool, modificacion);
    QFETCH(QString, disparador);
    TArticuloRegistro r = nuevo(QStringLiteral("7509990001026"), QStringLiteral("ARTICULO QUE FALLA"));
    int clave = 0;
    if (modificacion) {
      r.Marca.clear();
      clave = ArticuloGuardado::GuardaArticulo(*conn_, r);
      r.Nuevo = false;
      r.Clave = clave;
      r.PrecioPublico = c("99");
      r.Precio2 = c("98");
      r.Unidad = entero(QStringLiteral("SELECT MAX(clave) FROM unidades"));
      r.CodigosAlternos = {QStringLiteral("NUEVO-ALTERNO")};
      r.Marca = QStringLiteral("MARCA DE PRUEBA");
      r.Maximo = c("50");
    }
    const QString antes = modificacion ? huella(clave) : QString();
    const int articulos = entero(QStringLiteral("SELECT COUNT(*) FROM articulos"));
    ejecuta(QStringLiteral("CREATE EXCEPTION E_PRUEBA 'falla de prueba'"));
    // The statement of that kind fails after the article's row and others are written (the
    // second code, after the main one).
    ejecuta(QStringLiteral("CREATE GENERATOR G_PRUEBA"));
    ejecuta(QStringLiteral("CREATE TRIGGER T_PRUEBA FOR %1 AS BEGIN "
                           "IF (GEN_ID(G_PRUEBA, 1) > %2) THEN EXCEPTION E_PRUEBA; END")
                .arg(disparador)
                .arg(disparador.startsWith(QLatin1String("codigos")) ? 1 : 0));
    conn_ = folder_->connect();   // a new attachment sees the trigger

    try {
      ArticuloGuardado::GuardaArticulo(*conn_, r);
      QFAIL("the save must fail");
    } catch (const db::EZDatabaseError& e) {
      QVERIFY2(e.Message().contains(QStringLiteral("falla de prueba")), qPrintable(e.Message()));
    }
    QVERIFY(!conn_->InTransaction());
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulos")), articulos);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM marcas WHERE nombre = 'MARCA DE PRUEBA'")), 0);
    if (modificacion) {
      QCOMPARE(huella(clave), antes);
    } else {
      QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM codigos WHERE codigo STARTING '7509990001026'")), 0);
      QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM precios p LEFT JOIN articulos a ON a.clave = p.articulo "
                                     "WHERE a.clave IS NULL")),
               0);
      QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM almacen_existencia e LEFT JOIN articulos a ON "
                                     "a.clave = e.cvearticulo WHERE a.clave IS NULL")),
               0);
    }
  }

  // Two registers save an article with the same code (main or alternate) or the same long
  // description at once, or one gives an article the code the other's new article takes:
  // both windows checked before either wrote. The other register is saving now (its save takes
  // a moment to commit): this one waits for it and is refused with nothing written, in the
  // window's words, and one article has the code or the description.
  void mismoCodigoEnDosCajasALaVez_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("error");
    QTest::newRow("código principal") << QStringLiteral("codigo") << QStringLiteral("El código especificado ya existe");
    QTest::newRow("código alterno") << QStringLiteral("alterno") << QStringLiteral("El código alterno ya existe");
    QTest::newRow("descripción larga") << QStringLiteral("descripcion")
                                       << QStringLiteral("La descripción larga ya fue asignada a otro artículo.");
    QTest::newRow("modificación al código de la otra")
        << QStringLiteral("modificacion") << QStringLiteral("El código especificado ya existe");
  }
  void mismoCodigoEnDosCajasALaVez() {
    QFETCH(QString, caso);
    QFETCH(QString, error);
    const QString codigo = QStringLiteral("7509990002000");
    const QString descripcion = QStringLiteral("ARTICULO DE LA OTRA CAJA");
    const TArticuloRegistro alla = nuevo(codigo, descripcion);
    TArticuloRegistro aqui = nuevo(QStringLiteral("7509990002017"), QStringLiteral("ARTICULO DE ESTA CAJA"));
    if (caso == QLatin1String("codigo")) {
      aqui.Codigo = codigo;
    } else if (caso == QLatin1String("alterno")) {
      aqui.CodigosAlternos = {codigo};
    } else if (caso == QLatin1String("descripcion")) {
      aqui.DescLarga = descripcion;
    } else {
      aqui.Clave = ArticuloGuardado::GuardaArticulo(*conn_, aqui);
      aqui.Nuevo = false;
      aqui.Codigo = codigo;
    }
    const QString antes = caso == QLatin1String("modificacion") ? huella(aqui.Clave) : QString();
    const int articulos = entero(QStringLiteral("SELECT COUNT(*) FROM articulos"));

    std::optional<db::TTransaccion> guardando;
    guardando.emplace(*otra_);
    const int suyo = ArticuloGuardado::GuardaArticulo(*otra_, alla);
    bool guardo = false;
    QString recibido;
    std::thread esta([&] {
      try {
        auto cn = folder_->connect();
        ArticuloGuardado::GuardaArticulo(*cn, aqui);
        guardo = true;
      } catch (const std::exception& e) {
        recibido = QString::fromUtf8(e.what());
      }
    });
    QThread::msleep(500);   // the other register is saving now
    guardando->Commit();
    esta.join();

    QVERIFY(!guardo);
    QCOMPARE(recibido, error);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulos")), articulos + 1);
    QCOMPARE(valor(QStringLiteral("SELECT LIST(DISTINCT articulo) FROM codigos WHERE codigo = '%1'").arg(codigo)),
             QString::number(suyo));
    QCOMPARE(valor(QStringLiteral("SELECT LIST(clave) FROM articulos WHERE desc_larga = '%1'").arg(descripcion)),
             QString::number(suyo));
    if (caso == QLatin1String("modificacion"))
      QCOMPARE(huella(aqui.Clave), antes);
  }

  // Another register is storing a unit's code (the equivalences window, holding the
  // catalogue's lock) that this article takes as a new code of its own: the save waits, finds
  // it a unit's code as committed and refuses it in the window's words, nothing written. A
  // code the article already holds stays its own.
  void codigoDeUnaUnidadALaVez_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("error");
    QTest::newRow("código principal") << QStringLiteral("codigo")
                                      << QStringLiteral("El código ya existe en un artículo o en una equivalencia");
    QTest::newRow("código alterno") << QStringLiteral("alterno") << QStringLiteral("El código alterno ya existe");
    QTest::newRow("modificación al código de la unidad")
        << QStringLiteral("modificacion") << QStringLiteral("El código ya existe en un artículo o en una equivalencia");
    QTest::newRow("modificación que conserva su código") << QStringLiteral("conserva") << QString();
  }
  void codigoDeUnaUnidadALaVez() {
    QFETCH(QString, caso);
    QFETCH(QString, error);
    const int otro = ArticuloGuardado::GuardaArticulo(
        *conn_, nuevo(QStringLiteral("7509990003007"), QStringLiteral("ARTICULO CON SU CAJA")));
    TArticuloRegistro aqui = nuevo(QStringLiteral("7509990003014"), QStringLiteral("ARTICULO DE ESTA CAJA"));
    QString codigo = QStringLiteral("7509990003021");
    if (caso == QLatin1String("codigo")) {
      aqui.Codigo = codigo;
    } else if (caso == QLatin1String("alterno")) {
      aqui.CodigosAlternos = {codigo};
    } else {
      aqui.Clave = ArticuloGuardado::GuardaArticulo(*conn_, aqui);
      aqui.Nuevo = false;
      if (caso == QLatin1String("modificacion"))
        aqui.Codigo = codigo;
      else
        codigo = aqui.Codigo;   // a unit's code already, from before: it stays the article's
    }
    const QString antes = aqui.Nuevo ? QString() : huella(aqui.Clave);
    const int articulos = entero(QStringLiteral("SELECT COUNT(*) FROM articulos"));

    testenv::OtraCaja otra(*folder_,
                           QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_base, codigo, use_porc) "
                                          "VALUES (:otro, (SELECT clave FROM unidades WHERE nombre = 'CAJA'), 12, '%1', '0')")
                               .arg(codigo),
                           otro);
    QString recibido;
    try {
      ArticuloGuardado::GuardaArticulo(*conn_, aqui);
    } catch (const std::exception& e) {
      recibido = QString::fromUtf8(e.what());
    }
    otra.Termina();

    QCOMPARE(recibido, error);
    if (!error.isEmpty()) {
      QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulos")), articulos);
      QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM codigos WHERE codigo = '%1'").arg(codigo)), 0);
      if (!aqui.Nuevo)
        QCOMPARE(huella(aqui.Clave), antes);
    }
  }

  // Saved inside a transaction of the caller, the article belongs to it: the caller's rollback
  // takes it away, new brand included.
  void dentroDeOtraTransaccion() {
    const int articulos = entero(QStringLiteral("SELECT COUNT(*) FROM articulos"));
    {
      db::TTransaccion exterior(*conn_);
      const int clave = ArticuloGuardado::GuardaArticulo(
          *conn_, nuevo(QStringLiteral("7509990001033"), QStringLiteral("ARTICULO DE UNA OPERACION MAYOR")));
      QVERIFY(clave > 0);
      QVERIFY(conn_->InTransaction());
      QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulos")), articulos);   // not committed yet
    }
    QVERIFY(!conn_->InTransaction());
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM articulos")), articulos);
    QCOMPARE(entero(QStringLiteral("SELECT COUNT(*) FROM marcas WHERE nombre = 'MARCA DE PRUEBA'")), 0);
  }
};

TOLVAR_TEST_MAIN(TestArticuloGuardado)
#include "tst_ArticuloGuardado.moc"
