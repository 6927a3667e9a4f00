#include "catalogue/articles/ArticuloGuardado.h"

#include "catalogue/ReglasCatalogo.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"

#include <map>
#include <set>
#include <stdexcept>

using ArticulosTypes::TArticuloRegistro;
using db::TSql;
using money::Currency;

namespace ArticuloGuardado {

using namespace ReglasCatalogo;

namespace {

QString SiNo(bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); }
QString UnoCero(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

QVariant ClaveDefault(db::TZConnection& conn, const QString& tabla) {
  return TSql(conn, QStringLiteral("SELECT clave FROM ") + tabla + QStringLiteral(" WHERE nombre = 'DEFAULT'")).Escalar();
}

using db::Conserva;
using db::LeeFila;
using db::TFila;

// Every value of every row `sql` gives for :clave, as one text.
QString Huella(db::TZConnection& conn, const QString& sql, int clave) {
  TSql s(conn, sql);
  s.p(QStringLiteral("clave"), clave);
  QStringList partes;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    for (int i = 0; i < q.FieldCount(); ++i)
      partes << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
  return partes.join(QLatin1Char('|'));
}

// A new article's stock rows: an article of a supplier excluded from the other warehouses is
// stocked in TIENDA only; any other article gets a row in every warehouse. Either way it gets one.
void CreaExistencias(db::TZConnection& conn, const TArticuloRegistro& r, int clave) {
  TSql excluido(conn, QStringLiteral("SELECT ap.proveedor FROM ARTICULO_PROVEEDORES ap\n"
                                     "JOIN ALMACEN_PROVEEDORES_EXCLUIDOS ape ON (ap.Proveedor = ape.cveProveedor)\n"
                                     "WHERE ap.articulo = :articulo"));
  excluido.p(QStringLiteral("articulo"), clave);
  std::vector<int> almacenes;
  if (!excluido.Abre().IsEmpty()) {
    const QVariant tienda = TSql(conn, QStringLiteral("SELECT clave FROM almacenes WHERE nombre = 'TIENDA'")).Escalar();
    if (tienda.isValid())
      almacenes.push_back(tienda.toInt());
    else if (r.AlmacenActivo > 0)
      almacenes.push_back(r.AlmacenActivo);
    else if (QVariant primero = TSql(conn, QStringLiteral("SELECT MIN(clave) FROM almacenes")).Escalar(); primero.isValid())
      almacenes.push_back(primero.toInt());
  } else {
    TSql todos(conn, QStringLiteral("SELECT clave FROM almacenes"));
    for (db::TZQuery& q = todos.Abre(); !q.Eof(); q.Next())
      almacenes.push_back(q.Fields(0).AsInteger());
  }
  TSql ins(conn, QStringLiteral("INSERT INTO almacen_existencia (CveAlmacen, CveArticulo, CveUbicacion, Existencia, "
                                "Minimo, Maximo, CANTIDAD_CNT)\n"
                                "VALUES(:almacen, :articulo, :ubicacion, :existencia, :minimo, :maximo, :cnt)"));
  ins.p(QStringLiteral("articulo"), clave)
      .p(QStringLiteral("ubicacion"), r.Ubicacion)
      .c(QStringLiteral("existencia"), r.Existencia)
      .c(QStringLiteral("minimo"), r.Minimo)
      .c(QStringLiteral("maximo"), r.Maximo)
      .p(QStringLiteral("cnt"), SiNo(r.ControlCantidad));
  for (int almacen : almacenes) {
    ins.p(QStringLiteral("almacen"), almacen);
    ins.Ejecuta();
  }
}

// A modified article: location, limits and stock control of the active warehouse's row; the
// stock itself and the rows of the other warehouses are never touched here. With what the window
// showed (`m`), a value left as shown keeps the one stored now, re-read under the row's lock.
void ActualizaExistencia(db::TZConnection& conn, const TArticuloRegistro& r, int clave, const TArticuloRegistro* m) {
  TSql upd(conn, QStringLiteral("UPDATE almacen_existencia SET cveUbicacion = :ubicacion,\nMinimo = :minimo,\n"
                                "Maximo = :maximo,\nCantidad_cnt = :cnt\nWHERE cveArticulo = :articulo\n"
                                "AND cveAlmacen = :almacen"));
  upd.p(QStringLiteral("ubicacion"), r.Ubicacion)
      .c(QStringLiteral("minimo"), r.Minimo)
      .c(QStringLiteral("maximo"), r.Maximo)
      .p(QStringLiteral("cnt"), SiNo(r.ControlCantidad))
      .p(QStringLiteral("articulo"), clave)
      .p(QStringLiteral("almacen"), r.AlmacenActivo);
  if (m) {
    const TFila actual = LeeFila(TSql(conn, QStringLiteral("SELECT * FROM almacen_existencia WHERE cveArticulo = "
                                                           ":articulo AND cveAlmacen = :almacen WITH LOCK"))
                                     .p(QStringLiteral("articulo"), clave)
                                     .p(QStringLiteral("almacen"), r.AlmacenActivo));
    Conserva(upd, actual,
             {{"ubicacion", "CVEUBICACION", r.Ubicacion != m->Ubicacion},
              {"minimo", "MINIMO", r.Minimo != m->Minimo},
              {"maximo", "MAXIMO", r.Maximo != m->Maximo},
              {"cnt", "CANTIDAD_CNT", r.ControlCantidad != m->ControlCantidad}});
  }
  const int cambiadas = upd.Ejecuta();
  // An article edited without a row in the active warehouse gets one, with no stock.
  if (cambiadas == 0 && r.AlmacenActivo > 0)
    TSql(conn, QStringLiteral("INSERT INTO almacen_existencia (CveAlmacen, CveArticulo, CveUbicacion, Existencia, "
                              "Minimo, Maximo, CANTIDAD_CNT)\nVALUES(:almacen, :articulo, :ubicacion, 0, :minimo, "
                              ":maximo, :cnt)"))
        .p(QStringLiteral("almacen"), r.AlmacenActivo)
        .p(QStringLiteral("articulo"), clave)
        .p(QStringLiteral("ubicacion"), r.Ubicacion)
        .c(QStringLiteral("minimo"), r.Minimo)
        .c(QStringLiteral("maximo"), r.Maximo)
        .p(QStringLiteral("cnt"), SiNo(r.ControlCantidad))
        .Ejecuta();
}

// A unit's code (equivalencias) that article `clave` does not hold yet as a code of its own:
// a unit's code reads as that unit at the till, so it cannot become an article's code. One
// the article already holds is left as it was stored.
bool CodigoDeUnidad(db::TZConnection& conn, const QString& codigo, int clave) {
  return !TSql(conn, QStringLiteral("SELECT articulo FROM equivalencias WHERE codigo = :codigo\n"
                                    "AND NOT EXISTS (SELECT 1 FROM codigos WHERE articulo = :clave AND codigo = :codigo)"))
              .p(QStringLiteral("codigo"), codigo)
              .p(QStringLiteral("clave"), clave)
              .Abre()
              .IsEmpty();
}

// The article's codes and long description, checked again as committed under the catalogue's
// lock: another workstation may have saved them, or made a code a unit's, since the window
// checked. Refused with the window's own words, before anything is written. Only what the save
// writes is checked: codes and a description left as the window showed them stay as stored.
void VerificaUnicos(db::TZConnection& conn, const TArticuloRegistro& r, int clave, bool codigos, bool descripcion) {
  if (!codigos) {
    if (descripcion && DescripcionDeOtro(conn, r.DescLarga, clave))
      throw std::runtime_error(QStringLiteral("La descripción larga ya fue asignada a otro artículo.").toStdString());
    return;
  }
  if (CodigoDeOtro(conn, r.Codigo, clave))
    throw std::runtime_error(QStringLiteral("El código especificado ya existe").toStdString());
  if (CodigoDeUnidad(conn, r.Codigo, clave))
    throw std::runtime_error(QStringLiteral("El código ya existe en un artículo o en una equivalencia").toStdString());
  for (const QString& alterno : r.CodigosAlternos)
    if (CodigoDeOtro(conn, alterno, clave) || CodigoDeUnidad(conn, alterno, clave))
      throw std::runtime_error(QStringLiteral("El código alterno ya existe").toStdString());
  if (descripcion && DescripcionDeOtro(conn, r.DescLarga, clave))
    throw std::runtime_error(QStringLiteral("La descripción larga ya fue asignada a otro artículo.").toStdString());
}

// The kit lines new to the kit (not among those the window loaded), checked as stored now
// under the catalogue's lock, which every article save holds: another workstation may have made
// a component a kit, or deleted it, since the window added it. A kit never holds itself nor
// another kit (a kit inside a kit could close a loop), nor a deleted article. Lines the window
// loaded stay as they were stored. Answers the public price each new component has now (its
// base unit's price, else precio1), the one its line records: the kits hold their components'
// prices as stored, and another workstation may have changed one since the window added it.
std::map<int, Currency> VerificaComponentes(db::TZConnection& conn, const TArticuloRegistro& r, int clave,
                                            const TArticuloRegistro* m) {
  std::map<int, Currency> precios;
  std::set<int> cargados;
  if (m)
    for (const TArticuloRegistro::TLineaJuego& l : m->Juego)
      cargados.insert(l.Articulo);
  for (const TArticuloRegistro::TLineaJuego& l : r.Juego) {
    if (clave > 0 && l.Articulo == clave)
      throw std::runtime_error(ArticulosTypes::MensajeJuegoAnidado(r.DescLarga.trimmed()).toStdString());
    if (cargados.count(l.Articulo))
      continue;
    const TFila fila = LeeFila(TSql(conn, QStringLiteral("SELECT a.tipo, a.estatus, a.desc_larga,\n"
                                                         "COALESCE(p.precio, a.precio1) AS precio FROM articulos a\n"
                                                         "LEFT JOIN precios p ON (p.articulo = a.clave AND "
                                                         "p.unidad = a.unidade)\nWHERE a.clave = :clave"))
                                   .p(QStringLiteral("clave"), l.Articulo));
    const QString descripcion = fila.value(QStringLiteral("DESC_LARGA")).toString().trimmed();
    if (fila.isEmpty() || fila.value(QStringLiteral("ESTATUS")).toString().trimmed() != QLatin1String("A"))
      throw std::runtime_error(QStringLiteral("El artículo %1 fue eliminado en otra estación: no puede formar parte "
                                              "del juego. No se guardó nada.")
                                   .arg(fila.isEmpty() ? QString::number(l.Articulo) : descripcion)
                                   .toStdString());
    if (fila.value(QStringLiteral("TIPO")).toInt() == 1)
      throw std::runtime_error(ArticulosTypes::MensajeJuegoAnidado(descripcion).toStdString());
    precios[l.Articulo] = fila.value(QStringLiteral("PRECIO")).value<Currency>();
  }
  return precios;
}

// Row `clave` of a list the article points at still exists, checked as committed under the
// catalogue's lock, which the deletes of those rows take too: another workstation may have
// deleted it since the window listed it, and the article would point at nothing. `elegido` names
// the choice in the refusal. No key (a list without a DEFAULT row) is nothing to check.
void VerificaFila(db::TZConnection& conn, const QString& tabla, const QVariant& clave, const QString& elegido) {
  if (!clave.isValid() || clave.isNull())
    return;
  if (!TSql(conn, QStringLiteral("SELECT clave FROM ") + tabla + QStringLiteral(" WHERE clave = :clave"))
           .p(QStringLiteral("clave"), clave)
           .Escalar()
           .isValid())
    throw std::runtime_error(
        QStringLiteral("%1 ya no existe: se eliminó en otra estación. No se guardó nada.").arg(elegido).toStdString());
}

// What the window changed since it loaded the article, group by group; all of it for a new
// article or a record without what the window showed.
struct TCambios {
  bool precios = true, codigos = true, proveedores = true, juego = true, impuestos = true, unidad = true;
};

TCambios Cambios(const TArticuloRegistro& r) {
  TCambios c;
  const TArticuloRegistro* m = r.Mostrado.get();
  if (r.Nuevo || !m)
    return c;
  c.precios = r.PrecioPublico != m->PrecioPublico || r.Precio2 != m->Precio2 || r.Precio3 != m->Precio3 ||
              r.Precio4 != m->Precio4 || r.Costo != m->Costo || r.Iva != m->Iva || r.Ieps != m->Ieps ||
              r.Porcentaje != m->Porcentaje || r.PrecioPorPorcentaje != m->PrecioPorPorcentaje;
  c.codigos = r.Codigo != m->Codigo || r.CodigosAlternos != m->CodigosAlternos;
  c.proveedores = r.Proveedores != m->Proveedores;
  c.juego = r.Juego != m->Juego;
  c.impuestos = r.Impuestos != m->Impuestos;
  c.unidad = r.Unidad != m->Unidad;
  return c;
}

// A group changed in the window that another workstation changed too since the window loaded
// the article cannot be merged: the save is refused.
void VerificaGrupos(db::TZConnection& conn, const TArticuloRegistro& r, int clave, const TCambios& c) {
  const ArticulosTypes::THuellasArticulo ahora = Huellas(conn, clave);
  const auto choca = [](bool cambiado, const QString& leida, const QString& actual, const QString& que) {
    if (cambiado && leida != actual)
      throw EArticuloCambiado(QStringLiteral("Otra estación cambió %1 de este artículo mientras se editaba aquí. "
                                             "No se guardó nada: el artículo se vuelve a cargar para que repita "
                                             "sus cambios.")
                                  .arg(que),
                              false);
  };
  choca(c.precios, r.Huellas.Precios, ahora.Precios, QStringLiteral("los precios"));
  choca(c.codigos, r.Huellas.Codigos, ahora.Codigos, QStringLiteral("los códigos"));
  choca(c.proveedores, r.Huellas.Proveedores, ahora.Proveedores, QStringLiteral("los proveedores"));
  choca(c.juego || c.unidad, r.Huellas.Juego, ahora.Juego, QStringLiteral("los componentes del kit"));
  choca(c.impuestos, r.Huellas.Impuestos, ahora.Impuestos, QStringLiteral("los impuestos"));
}

} // namespace

ArticulosTypes::THuellasArticulo Huellas(db::TZConnection& conn, int clave) {
  ArticulosTypes::THuellasArticulo h;
  h.Precios = Huella(conn,
                     QStringLiteral("SELECT a.precio1, a.precio2, a.precio3, a.precio4, a.ult_costo, a.iva, a.ieps,\n"
                                    "a.precio_x_porcentaje, a.porcentaje_precio, a.unidade, p.precio\n"
                                    "FROM articulos a\n"
                                    "LEFT JOIN precios p ON (p.articulo = a.clave AND p.unidad = a.unidade)\n"
                                    "WHERE a.clave = :clave"),
                     clave);
  h.Codigos = Huella(conn, QStringLiteral("SELECT codigo, tipo FROM codigos WHERE articulo = :clave ORDER BY tipo, codigo"),
                     clave);
  h.Proveedores = Huella(
      conn, QStringLiteral("SELECT proveedor, costo FROM articulo_proveedores WHERE articulo = :clave ORDER BY proveedor, costo"),
      clave);
  h.Juego = Huella(
      conn,
      QStringLiteral("SELECT articulo, cantidad, precio FROM juegos WHERE clave = :clave ORDER BY articulo, cantidad, precio"),
      clave);
  h.Impuestos = Huella(
      conn, QStringLiteral("SELECT DISTINCT impuesto FROM ArticulosImpuestos WHERE articulo = :clave ORDER BY impuesto"),
      clave);
  return h;
}

QVariant ClaveAtributo(db::TZConnection& conn, const QString& tabla, const QString& nombre) {
  if (nombre.isEmpty())
    return ClaveDefault(conn, tabla);
  const QVariant clave =
      TSql(conn, QStringLiteral("SELECT clave FROM ") + tabla + QStringLiteral(" WHERE nombre = :nombre"))
          .p(QStringLiteral("nombre"), nombre)
          .Escalar();
  if (clave.isValid())
    return clave.toInt();
  // The new row's key comes back from the insert itself.
  TSql ins(conn, QStringLiteral("INSERT INTO ") + tabla +
                     QStringLiteral(" (nombre, fecha_umov, estatus) VALUES(:nombre, :ahora, 'A')\nRETURNING clave"));
  ins.p(QStringLiteral("nombre"), nombre).p(QStringLiteral("ahora"), QDateTime::currentDateTime()).Ejecuta();
  return ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
}

int GuardaArticulo(db::TZConnection& conn, const TArticuloRegistro& r) {
  db::TTransaccion tr(conn);
  BloqueaCatalogo(conn);
  // What the window showed when it loaded the article: a field left as shown keeps what is
  // stored now. Without it (a new article, or a caller with no window) every field is written.
  const TArticuloRegistro* m = r.Nuevo ? nullptr : r.Mostrado.get();
  const auto cambia = [&r, m](auto TArticuloRegistro::*campo) { return !m || r.*campo != m->*campo; };
  const TCambios cambios = Cambios(r);
  // The article's row as stored now, locked until the commit.
  TFila actual;
  if (!r.Nuevo) {
    actual = LeeFila(TSql(conn, QStringLiteral("SELECT * FROM articulos WHERE clave = :clave WITH LOCK"))
                         .p(QStringLiteral("clave"), r.Clave));
    // Deleted or deactivated by another workstation since the window loaded it: a save would
    // make it again, or bring it back without anyone asking for it.
    const bool desactivado =
        m && m->Activo && r.Activo && actual.value(QStringLiteral("ESTATUS")).toString().trimmed() == QLatin1String("I");
    if (actual.isEmpty() || desactivado)
      throw EArticuloCambiado(ArticuloEliminado(), true);
    if (m)
      VerificaGrupos(conn, r, r.Clave, cambios);
    // Without a warehouse (the window's is gone) the stock row's fields have nowhere to go: a
    // change to them is refused rather than dropped while the save says it was done.
    const bool filaCambiada = !m || r.Ubicacion != m->Ubicacion || r.Minimo != m->Minimo ||
                              r.Maximo != m->Maximo || r.ControlCantidad != m->ControlCantidad;
    if (r.AlmacenActivo <= 0 && filaCambiada)
      throw std::runtime_error(QStringLiteral("Seleccione un almacén válido. No se guardó nada.").toStdString());
  }
  VerificaUnicos(conn, r, r.Nuevo ? 0 : r.Clave, cambios.codigos, cambia(&TArticuloRegistro::DescLarga));
  // The rows chosen from the window's lists, where the save writes them.
  if (cambia(&TArticuloRegistro::Departamento))
    VerificaFila(conn, QStringLiteral("departamentos"), r.Departamento, QStringLiteral("El departamento elegido"));
  if (cambia(&TArticuloRegistro::Categoria))
    VerificaFila(conn, QStringLiteral("categorias"), r.Categoria, QStringLiteral("La categoría elegida"));
  if (cambia(&TArticuloRegistro::Ubicacion))
    VerificaFila(conn, QStringLiteral("ubicaciones"), r.Ubicacion, QStringLiteral("La ubicación elegida"));
  if (cambios.unidad)
    VerificaFila(conn, QStringLiteral("unidades"), r.Unidad, QStringLiteral("La unidad elegida"));
  if (cambios.impuestos)
    for (int impuesto : r.Impuestos)
      VerificaFila(conn, QStringLiteral("impuestos"), impuesto, QStringLiteral("Un impuesto de la lista"));
  // The attribute quick-add may insert names: they go in the same transaction as the article.
  // A name left as shown is not looked up: the stored key stays.
  const auto atributo = [&conn](const QString& tabla, const QString& nombre, bool cambiado) {
    return cambiado ? ClaveAtributo(conn, tabla, nombre) : QVariant();
  };
  const QVariant catalogo = atributo(QStringLiteral("catalogos"), r.Catalogo, cambia(&TArticuloRegistro::Catalogo));
  const QVariant marca = atributo(QStringLiteral("Marcas"), r.Marca, cambia(&TArticuloRegistro::Marca));
  const QVariant modelo = atributo(QStringLiteral("Modelos"), r.Modelo, cambia(&TArticuloRegistro::Modelo));
  const QVariant color = atributo(QStringLiteral("Colores"), r.Color, cambia(&TArticuloRegistro::Color));
  const QVariant talla = atributo(QStringLiteral("Tallas"), r.Talla, cambia(&TArticuloRegistro::Talla));
  // The base unit and the article's type (1 a kit) it gives, the stored ones when left as shown.
  const int unidad = cambios.unidad ? r.Unidad : actual.value(QStringLiteral("UNIDADE")).toInt();
  const int tipo = cambios.unidad ? r.Tipo : actual.value(QStringLiteral("TIPO")).toInt();
  // The kit lines follow the unit: a unit changed in the window rewrites them too.
  const bool juego = cambios.juego || cambios.unidad;
  std::map<int, Currency> preciosNuevos;
  if (juego && tipo == 1)
    preciosNuevos = VerificaComponentes(conn, r, r.Nuevo ? 0 : r.Clave, m);
  // An article another kit holds does not become a kit: that kit would hold a kit (checked
  // under the catalogue's lock, which a kit's save adding this article holds too).
  if (!r.Nuevo && tipo == 1 && actual.value(QStringLiteral("TIPO")).toInt() != 1) {
    const QVariant contenedor =
        TSql(conn, QStringLiteral("SELECT FIRST 1 k.desc_larga FROM juegos j JOIN articulos k ON (k.clave = j.clave)\n"
                                  "WHERE j.articulo = :clave AND j.clave <> :clave ORDER BY k.desc_larga"))
            .p(QStringLiteral("clave"), r.Clave)
            .Escalar();
    if (contenedor.isValid() && !contenedor.isNull())
      throw std::runtime_error(
          ArticulosTypes::MensajeComponenteDeJuego(r.DescLarga.trimmed(), contenedor.toString().trimmed()).toStdString());
  }
  const QDateTime ahora = QDateTime::currentDateTime();

  const auto comunes = [&](TSql& s) {
    s.p(QStringLiteral("desc_corta"), r.DescCorta)
        .p(QStringLiteral("desc_larga"), r.DescLarga)
        .c(QStringLiteral("precio1"), r.PrecioPublico)
        .c(QStringLiteral("precio2"), r.Precio2)
        .c(QStringLiteral("precio3"), r.Precio3)
        .c(QStringLiteral("precio4"), r.Precio4)
        .c(QStringLiteral("ult_costo"), r.Costo)
        .p(QStringLiteral("desc_auto"), SiNo(r.DescuentoAutomatico))
        .p(QStringLiteral("categoria"), r.Categoria)
        .p(QStringLiteral("departamento"), r.Departamento)
        .p(QStringLiteral("tipo"), r.Tipo)
        .c(QStringLiteral("iva"), r.Iva)
        .c(QStringLiteral("ieps"), r.Ieps)
        .p(QStringLiteral("estatus"), r.Activo ? QStringLiteral("A") : QStringLiteral("I"))
        .p(QStringLiteral("unidade"), r.Unidad)
        .p(QStringLiteral("precio_x_porcentaje"), UnoCero(r.PrecioPorPorcentaje))
        .c(QStringLiteral("porcentaje_precio"), r.Porcentaje)
        .p(QStringLiteral("use_sn"), UnoCero(r.UsaNumeroSerie))
        .p(QStringLiteral("clavesat"), r.ClaveSat)
        .p(QStringLiteral("catalogo"), catalogo)
        .p(QStringLiteral("marca"), marca)
        .p(QStringLiteral("modelo"), modelo)
        .p(QStringLiteral("color"), color)
        .p(QStringLiteral("talla"), talla)
        .p(QStringLiteral("objeto"), r.ObjetoImpuesto)
        .p(QStringLiteral("clave_objeto"), r.ClaveObjetoImpuesto)
        .p(QStringLiteral("guid"), r.Guid);
  };

  int clave = r.Clave;
  // The base unit's price: the one typed, or the one stored when the prices were left as shown.
  QVariant precioBase = QVariant::fromValue(r.PrecioPublico);
  if (r.Nuevo) {
    TSql ins(conn,
             QStringLiteral("INSERT INTO articulos (desc_corta, desc_larga, precio1,\n"
                            "precio2, precio3, precio4, ult_costo, costoprom, desc_auto,\n"
                            "existencia, categoria, departamento, tipo,\n"
                            "iva, ieps, fecha_cap, fecha_umov,\n"
                            "estatus, unidade, precio_x_porcentaje,\n"
                            "porcentaje_precio, promocion, Use_SN, ClaveSat,\n"
                            "catalogo, marca, modelo, color, talla,\n"
                            "ObjetoImpuesto, ClaveObjetoImpuesto, Guid) VALUES(\n"
                            ":desc_corta, :desc_larga, :precio1, :precio2, :precio3, :precio4, :ult_costo, 0, "
                            ":desc_auto,\n"
                            "0, :categoria, :departamento, :tipo, :iva, :ieps, :ahora, :ahora,\n"
                            ":estatus, :unidade, :precio_x_porcentaje, :porcentaje_precio, 0, :use_sn, :clavesat,\n"
                            ":catalogo, :marca, :modelo, :color, :talla, :objeto, :clave_objeto, :guid)\n"
                            "RETURNING clave"));
    comunes(ins);
    ins.p(QStringLiteral("ahora"), ahora);
    ins.Ejecuta();
    // The key comes back from the insert itself, not from a second look-up by description.
    clave = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
    TSql(conn, QStringLiteral("INSERT INTO precios (Articulo, Unidad, precio) VALUES(:articulo, :unidad, :precio)"))
        .p(QStringLiteral("articulo"), clave)
        .p(QStringLiteral("unidad"), r.Unidad)
        .c(QStringLiteral("precio"), r.PrecioPublico)
        .Ejecuta();
  } else {
    // The base unit the article has now, read under the row's lock: another register may have
    // changed it since this screen loaded the article, and its price row and promotion lines
    // are the ones that move to the unit saved here.
    const QVariant guardada = actual.value(QStringLiteral("UNIDADE"));
    const QVariant anterior = guardada.isValid() && !guardada.isNull() ? guardada : QVariant(r.UnidadAnterior);
    if (!cambios.precios) {
      const QVariant precio = TSql(conn, QStringLiteral("SELECT precio FROM precios WHERE articulo = :clave AND unidad = :unidad"))
                                  .p(QStringLiteral("clave"), clave)
                                  .p(QStringLiteral("unidad"), anterior)
                                  .Escalar();
      precioBase = precio.isValid() ? precio : actual.value(QStringLiteral("PRECIO1"));
    }
    // A new base unit must not be one of the article's further units, checked again under the
    // lock: another register may have added that unit since the screen checked it.
    if (unidad != anterior.toInt() &&
        TSql(conn, QStringLiteral("SELECT articulo FROM equivalencias WHERE articulo = :articulo AND unidad_equi = :unidad"))
            .p(QStringLiteral("articulo"), clave)
            .p(QStringLiteral("unidad"), unidad)
            .Escalar()
            .isValid())
      throw std::runtime_error(QStringLiteral("Ya existe una equivalencia con la UNIDAD seleccionada.\r"
                                              "Seleccione una unidad diferente, o elimine la equivalencia de este "
                                              "artículo.")
                                   .toStdString());
    TSql upd(conn, QStringLiteral(
        "UPDATE articulos SET\n"
        "DESC_CORTA = :desc_corta,\nDESC_LARGA = :desc_larga,\nPRECIO1 = :precio1,\nPRECIO2 = :precio2,\n"
        "PRECIO3 = :precio3,\nPRECIO4 = :precio4,\nULT_COSTO = :ult_costo,\nDESC_AUTO = :desc_auto,\n"
        "CATEGORIA = :categoria,\nDEPARTAMENTO = :departamento,\nUNIDADE = :unidade,\nTIPO = :tipo,\n"
        "IVA = :iva,\nIEPS = :ieps,\nESTATUS = :estatus,\nUSE_SN = :use_sn,\n"
        "precio_x_porcentaje = :precio_x_porcentaje,\nporcentaje_precio = :porcentaje_precio,\n"
        "ClaveSat = :clavesat,\nCATALOGO = :catalogo,\nMARCA = :marca,\nMODELO = :modelo,\nCOLOR = :color,\n"
        "TALLA = :talla,\nObjetoImpuesto = :objeto,\nClaveObjetoImpuesto = :clave_objeto,\nGuid = :guid\n"
        "WHERE clave = :clave"));
    comunes(upd);
    upd.p(QStringLiteral("clave"), clave);
    if (m) {
      const bool precios = cambios.precios, unidadNueva = cambios.unidad;
      Conserva(upd, actual,
               {{"desc_corta", "DESC_CORTA", cambia(&TArticuloRegistro::DescCorta)},
                {"desc_larga", "DESC_LARGA", cambia(&TArticuloRegistro::DescLarga)},
                {"precio1", "PRECIO1", precios},
                {"precio2", "PRECIO2", precios},
                {"precio3", "PRECIO3", precios},
                {"precio4", "PRECIO4", precios},
                {"ult_costo", "ULT_COSTO", precios},
                {"iva", "IVA", precios},
                {"ieps", "IEPS", precios},
                {"precio_x_porcentaje", "PRECIO_X_PORCENTAJE", precios},
                {"porcentaje_precio", "PORCENTAJE_PRECIO", precios},
                {"desc_auto", "DESC_AUTO", cambia(&TArticuloRegistro::DescuentoAutomatico)},
                {"categoria", "CATEGORIA", cambia(&TArticuloRegistro::Categoria)},
                {"departamento", "DEPARTAMENTO", cambia(&TArticuloRegistro::Departamento)},
                {"unidade", "UNIDADE", unidadNueva},
                {"tipo", "TIPO", unidadNueva},
                {"estatus", "ESTATUS", cambia(&TArticuloRegistro::Activo)},
                {"use_sn", "USE_SN", cambia(&TArticuloRegistro::UsaNumeroSerie)},
                {"clavesat", "CLAVESAT", cambia(&TArticuloRegistro::ClaveSat)},
                {"catalogo", "CATALOGO", cambia(&TArticuloRegistro::Catalogo)},
                {"marca", "MARCA", cambia(&TArticuloRegistro::Marca)},
                {"modelo", "MODELO", cambia(&TArticuloRegistro::Modelo)},
                {"color", "COLOR", cambia(&TArticuloRegistro::Color)},
                {"talla", "TALLA", cambia(&TArticuloRegistro::Talla)},
                {"objeto", "OBJETOIMPUESTO", cambia(&TArticuloRegistro::ObjetoImpuesto)},
                {"clave_objeto", "CLAVEOBJETOIMPUESTO", cambia(&TArticuloRegistro::ClaveObjetoImpuesto)},
                {"guid", "GUID", cambia(&TArticuloRegistro::Guid)}});
    }
    upd.Ejecuta();
    if (cambios.precios)
      PrecioEnJuegos(conn, clave, r.PrecioPublico);
    if (cambios.codigos)
      TSql(conn, QStringLiteral("DELETE FROM codigos WHERE articulo = :clave")).p(QStringLiteral("clave"), clave).Ejecuta();
    // The base unit's price row moves to the new base unit with the new price.
    const int movidos =
        TSql(conn, QStringLiteral("UPDATE precios SET precio = :precio,\nunidad = :unidad\nWHERE articulo = :clave\n"
                                  "AND unidad = :anterior"))
            .p(QStringLiteral("precio"), precioBase)
            .p(QStringLiteral("unidad"), unidad)
            .p(QStringLiteral("clave"), clave)
            .p(QStringLiteral("anterior"), anterior)
            .Ejecuta();
    if (movidos == 0)
      TSql(conn, QStringLiteral("INSERT INTO precios (Articulo, Unidad, precio) VALUES(:articulo, :unidad, :precio)"))
          .p(QStringLiteral("articulo"), clave)
          .p(QStringLiteral("unidad"), unidad)
          .p(QStringLiteral("precio"), precioBase)
          .Ejecuta();
    // The article's units name its base unit: a new base unit is the one they hold.
    TSql(conn, QStringLiteral("UPDATE equivalencias SET unidad_base = :unidad\nWHERE articulo = :clave\n"
                              "AND unidad_base IS DISTINCT FROM :unidad"))
        .p(QStringLiteral("unidad"), unidad)
        .p(QStringLiteral("clave"), clave)
        .Ejecuta();
    if (cambios.proveedores)
      TSql(conn, QStringLiteral("DELETE FROM articulo_proveedores WHERE articulo = :clave"))
          .p(QStringLiteral("clave"), clave)
          .Ejecuta();
    ActualizaExistencia(conn, r, clave, m);
    // Promotion lines of the old unit follow the article, with its description and main code
    // as they are after this save.
    const QVariant descripcion =
        cambia(&TArticuloRegistro::DescLarga) ? QVariant(r.DescLarga) : actual.value(QStringLiteral("DESC_LARGA"));
    const QVariant codigo =
        cambios.codigos ? QVariant(r.Codigo)
                        : TSql(conn, QStringLiteral("SELECT codigo FROM codigos WHERE articulo = :clave AND tipo = 'P'"))
                              .p(QStringLiteral("clave"), clave)
                              .Escalar();
    TSql(conn, QStringLiteral("UPDATE PromocionesDet SET precio = :precio,\nunidad = :unidad,\n"
                              "descripcion = :descripcion,\ncodigo = :codigo\n"
                              "WHERE Articulo = :clave\nAND unidad = :anterior"))
        .p(QStringLiteral("precio"), precioBase)
        .p(QStringLiteral("unidad"), unidad)
        .p(QStringLiteral("descripcion"), descripcion)
        .p(QStringLiteral("codigo"), codigo)
        .p(QStringLiteral("clave"), clave)
        .p(QStringLiteral("anterior"), anterior)
        .Ejecuta();
    if (cambios.impuestos)
      TSql(conn, QStringLiteral("DELETE FROM ArticulosImpuestos WHERE articulo = :clave"))
          .p(QStringLiteral("clave"), clave)
          .Ejecuta();
  }

  // Codes, suppliers, kit lines and taxes are each written as a whole, when new or changed.
  if (cambios.codigos) {
    TSql cod(conn, QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES(:articulo, :codigo, :tipo)"));
    cod.p(QStringLiteral("articulo"), clave).p(QStringLiteral("codigo"), r.Codigo).p(QStringLiteral("tipo"), QStringLiteral("P"));
    cod.Ejecuta();
    for (const QString& alterno : r.CodigosAlternos) {
      cod.p(QStringLiteral("codigo"), alterno).p(QStringLiteral("tipo"), QStringLiteral("S"));
      cod.Ejecuta();
    }
  }
  if (cambios.proveedores) {
    TSql prov(conn, QStringLiteral(
        "INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES(:articulo, :proveedor, :costo)"));
    for (const TArticuloRegistro::TProveedor& p : r.Proveedores) {
      prov.p(QStringLiteral("articulo"), clave).p(QStringLiteral("proveedor"), p.Clave).c(QStringLiteral("costo"), p.Costo);
      prov.Ejecuta();
    }
  }
  if (!r.Nuevo && juego)
    TSql(conn, QStringLiteral("DELETE FROM juegos WHERE clave = :clave")).p(QStringLiteral("clave"), clave).Ejecuta();
  if (juego && tipo == 1) {
    TSql j(conn, QStringLiteral(
        "INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES(:clave, :articulo, :cantidad, :precio)"));
    for (const TArticuloRegistro::TLineaJuego& linea : r.Juego) {
      const auto nuevo = preciosNuevos.find(linea.Articulo);
      j.p(QStringLiteral("clave"), clave)
          .p(QStringLiteral("articulo"), linea.Articulo)
          .c(QStringLiteral("cantidad"), linea.Cantidad)
          .c(QStringLiteral("precio"), nuevo != preciosNuevos.end() ? nuevo->second : linea.Precio);
      j.Ejecuta();
    }
  }
  // Each tax once: listing it twice would charge it twice on every sale. Taxes left as shown
  // stay as stored, but a tax older data lists twice is left once.
  if (!cambios.impuestos) {
    std::vector<int> repetidos;
    TSql rep(conn, QStringLiteral("SELECT impuesto FROM ArticulosImpuestos WHERE articulo = :articulo\n"
                                  "GROUP BY impuesto HAVING COUNT(*) > 1"));
    rep.p(QStringLiteral("articulo"), clave);
    for (db::TZQuery& q = rep.Abre(); !q.Eof(); q.Next())
      repetidos.push_back(q.Fields(0).AsInteger());
    for (int impuesto : repetidos) {
      TSql(conn, QStringLiteral("DELETE FROM ArticulosImpuestos WHERE articulo = :articulo AND Impuesto = :impuesto"))
          .p(QStringLiteral("articulo"), clave)
          .p(QStringLiteral("impuesto"), impuesto)
          .Ejecuta();
      TSql(conn, QStringLiteral("INSERT INTO ArticulosImpuestos (articulo, Impuesto) VALUES(:articulo, :impuesto)"))
          .p(QStringLiteral("articulo"), clave)
          .p(QStringLiteral("impuesto"), impuesto)
          .Ejecuta();
    }
  } else {
    TSql imp(conn, QStringLiteral("INSERT INTO ArticulosImpuestos (articulo, Impuesto) VALUES(:articulo, :impuesto)"));
    std::set<int> escritos;
    for (int impuesto : r.Impuestos) {
      if (!escritos.insert(impuesto).second)
        continue;
      imp.p(QStringLiteral("articulo"), clave).p(QStringLiteral("impuesto"), impuesto);
      imp.Ejecuta();
    }
  }
  if (r.Nuevo)
    CreaExistencias(conn, r, clave);
  tr.Commit();
  return clave;
}

} // namespace ArticuloGuardado
