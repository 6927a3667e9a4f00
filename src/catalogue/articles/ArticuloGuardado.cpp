#include "catalogue/articles/ArticuloGuardado.h"

#include "catalogue/ReglasCatalogo.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"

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
// stock itself and the rows of the other warehouses are never touched here.
void ActualizaExistencia(db::TZConnection& conn, const TArticuloRegistro& r, int clave) {
  const int cambiadas =
      TSql(conn, QStringLiteral("UPDATE almacen_existencia SET cveUbicacion = :ubicacion,\nMinimo = :minimo,\n"
                                "Maximo = :maximo,\nCantidad_cnt = :cnt\nWHERE cveArticulo = :articulo\n"
                                "AND cveAlmacen = :almacen"))
          .p(QStringLiteral("ubicacion"), r.Ubicacion)
          .c(QStringLiteral("minimo"), r.Minimo)
          .c(QStringLiteral("maximo"), r.Maximo)
          .p(QStringLiteral("cnt"), SiNo(r.ControlCantidad))
          .p(QStringLiteral("articulo"), clave)
          .p(QStringLiteral("almacen"), r.AlmacenActivo)
          .Ejecuta();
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
// checked. Refused with the
// window's own words, before anything is written.
void VerificaUnicos(db::TZConnection& conn, const TArticuloRegistro& r, int clave) {
  if (CodigoDeOtro(conn, r.Codigo, clave))
    throw std::runtime_error(QStringLiteral("El código especificado ya existe").toStdString());
  if (CodigoDeUnidad(conn, r.Codigo, clave))
    throw std::runtime_error(QStringLiteral("El código ya existe en un artículo o en una equivalencia").toStdString());
  for (const QString& alterno : r.CodigosAlternos)
    if (CodigoDeOtro(conn, alterno, clave) || CodigoDeUnidad(conn, alterno, clave))
      throw std::runtime_error(QStringLiteral("El código alterno ya existe").toStdString());
  if (DescripcionDeOtro(conn, r.DescLarga, clave))
    throw std::runtime_error(QStringLiteral("La descripción larga ya fue asignada a otro artículo.").toStdString());
}

} // namespace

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
  VerificaUnicos(conn, r, r.Nuevo ? 0 : r.Clave);
  // The attribute quick-add may insert names: they go in the same transaction as the article.
  const QVariant catalogo = ClaveAtributo(conn, QStringLiteral("catalogos"), r.Catalogo);
  const QVariant marca = ClaveAtributo(conn, QStringLiteral("Marcas"), r.Marca);
  const QVariant modelo = ClaveAtributo(conn, QStringLiteral("Modelos"), r.Modelo);
  const QVariant color = ClaveAtributo(conn, QStringLiteral("Colores"), r.Color);
  const QVariant talla = ClaveAtributo(conn, QStringLiteral("Tallas"), r.Talla);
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
    const QVariant actual =
        TSql(conn, QStringLiteral("SELECT unidade FROM articulos WHERE clave = :clave WITH LOCK"))
            .p(QStringLiteral("clave"), clave)
            .Escalar();
    const QVariant anterior = actual.isValid() && !actual.isNull() ? actual : QVariant(r.UnidadAnterior);
    // A new base unit must not be one of the article's further units, checked again under the
    // lock: another register may have added that unit since the screen checked it.
    if (r.Unidad != anterior.toInt() &&
        TSql(conn, QStringLiteral("SELECT articulo FROM equivalencias WHERE articulo = :articulo AND unidad_equi = :unidad"))
            .p(QStringLiteral("articulo"), clave)
            .p(QStringLiteral("unidad"), r.Unidad)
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
    upd.Ejecuta();
    PrecioEnJuegos(conn, clave, r.PrecioPublico);
    TSql(conn, QStringLiteral("DELETE FROM codigos WHERE articulo = :clave")).p(QStringLiteral("clave"), clave).Ejecuta();
    // The base unit's price row moves to the new base unit with the new price.
    const int movidos =
        TSql(conn, QStringLiteral("UPDATE precios SET precio = :precio,\nunidad = :unidad\nWHERE articulo = :clave\n"
                                  "AND unidad = :anterior"))
            .c(QStringLiteral("precio"), r.PrecioPublico)
            .p(QStringLiteral("unidad"), r.Unidad)
            .p(QStringLiteral("clave"), clave)
            .p(QStringLiteral("anterior"), anterior)
            .Ejecuta();
    if (movidos == 0)
      TSql(conn, QStringLiteral("INSERT INTO precios (Articulo, Unidad, precio) VALUES(:articulo, :unidad, :precio)"))
          .p(QStringLiteral("articulo"), clave)
          .p(QStringLiteral("unidad"), r.Unidad)
          .c(QStringLiteral("precio"), r.PrecioPublico)
          .Ejecuta();
    // The article's units name its base unit: a new base unit is the one they hold.
    TSql(conn, QStringLiteral("UPDATE equivalencias SET unidad_base = :unidad\nWHERE articulo = :clave\n"
                              "AND unidad_base IS DISTINCT FROM :unidad"))
        .p(QStringLiteral("unidad"), r.Unidad)
        .p(QStringLiteral("clave"), clave)
        .Ejecuta();
    TSql(conn, QStringLiteral("DELETE FROM articulo_proveedores WHERE articulo = :clave"))
        .p(QStringLiteral("clave"), clave)
        .Ejecuta();
    ActualizaExistencia(conn, r, clave);
    // Promotion lines of the old unit follow the article.
    TSql(conn, QStringLiteral("UPDATE PromocionesDet SET precio = :precio,\nunidad = :unidad,\n"
                              "descripcion = :descripcion,\ncodigo = :codigo\n"
                              "WHERE Articulo = :clave\nAND unidad = :anterior"))
        .c(QStringLiteral("precio"), r.PrecioPublico)
        .p(QStringLiteral("unidad"), r.Unidad)
        .p(QStringLiteral("descripcion"), r.DescLarga)
        .p(QStringLiteral("codigo"), r.Codigo)
        .p(QStringLiteral("clave"), clave)
        .p(QStringLiteral("anterior"), anterior)
        .Ejecuta();
    TSql(conn, QStringLiteral("DELETE FROM ArticulosImpuestos WHERE articulo = :clave"))
        .p(QStringLiteral("clave"), clave)
        .Ejecuta();
  }

  TSql cod(conn, QStringLiteral("INSERT INTO codigos (articulo, codigo, tipo) VALUES(:articulo, :codigo, :tipo)"));
  cod.p(QStringLiteral("articulo"), clave).p(QStringLiteral("codigo"), r.Codigo).p(QStringLiteral("tipo"), QStringLiteral("P"));
  cod.Ejecuta();
  for (const QString& alterno : r.CodigosAlternos) {
    cod.p(QStringLiteral("codigo"), alterno).p(QStringLiteral("tipo"), QStringLiteral("S"));
    cod.Ejecuta();
  }
  TSql prov(conn, QStringLiteral(
      "INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES(:articulo, :proveedor, :costo)"));
  for (const TArticuloRegistro::TProveedor& p : r.Proveedores) {
    prov.p(QStringLiteral("articulo"), clave).p(QStringLiteral("proveedor"), p.Clave).c(QStringLiteral("costo"), p.Costo);
    prov.Ejecuta();
  }
  if (!r.Nuevo)
    TSql(conn, QStringLiteral("DELETE FROM juegos WHERE clave = :clave")).p(QStringLiteral("clave"), clave).Ejecuta();
  if (r.Tipo == 1) {
    TSql j(conn, QStringLiteral(
        "INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES(:clave, :articulo, :cantidad, :precio)"));
    for (const TArticuloRegistro::TLineaJuego& linea : r.Juego) {
      j.p(QStringLiteral("clave"), clave)
          .p(QStringLiteral("articulo"), linea.Articulo)
          .c(QStringLiteral("cantidad"), linea.Cantidad)
          .c(QStringLiteral("precio"), linea.Precio);
      j.Ejecuta();
    }
  }
  // Each tax once: listing it twice would charge it twice on every sale.
  TSql imp(conn, QStringLiteral("INSERT INTO ArticulosImpuestos (articulo, Impuesto) VALUES(:articulo, :impuesto)"));
  std::set<int> escritos;
  for (int impuesto : r.Impuestos) {
    if (!escritos.insert(impuesto).second)
      continue;
    imp.p(QStringLiteral("articulo"), clave).p(QStringLiteral("impuesto"), impuesto);
    imp.Ejecuta();
  }
  if (r.Nuevo)
    CreaExistencias(conn, r, clave);
  tr.Commit();
  return clave;
}

} // namespace ArticuloGuardado
