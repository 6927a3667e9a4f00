// The demo shop "Abarrotes La Esperanza": a configured grocery store in San Juan del Río,
// Querétaro, with a few hundred articles ready to sell. The rows are the ones the catalogue
// windows would have written (same tables, same order per article), so every screen finds
// what it expects. Everything is generated from the fixed tables below; GUIDs are name-based,
// so two builds hold the same data apart from the capture dates.
#include "ProgramFolder.h"

#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace setup {

namespace {

using db::TZConnection;
using db::TZQuery;
using money::Currency;
using money::RoundingMode;

// ---------------------------------------------------------------- reference data

enum Dept {
  // The order is shared data: kDepts, deptKey_ and pluCount_ are indexed by these values, and
  // nextPlu builds the value into an article's short code. A new department goes before DeptCount
  // with its kDepts row at the same position; one put in the middle moves the short codes of the
  // departments after it.
  dAbarrotes, dBebidas, dLacteos, dSalchichoneria, dRecauderia, dDulceria, dBotanas, dPanaderia,
  dLimpieza, dPerfumeria, dPapeleria, dFerreteria, dVinos, dMascotas, dDesechables, DeptCount
};

// The last two members are positions in the tables of this file, not database keys. catalogos()
// and proveedores() collect the real keys in table order, and insertaArticulo finds them by these
// positions.
struct DeptInfo {
  const char* nombre;  // at most 15 characters, as the departments window allows
  // Both ends can occur: costFor adds between 0 and margenMax - margenMin whole points to this
  // one. margenMax must not be the smaller of the two, since the difference plus one is the
  // divisor of an unsigned modulo there.
  int margenMin;       // margin over cost, percent: the demo's prices follow it
  int margenMax;
  int ubicacion;       // index into kUbicaciones
  int proveedor;       // index into kProveedores
};

// ubicacionKey_ is filled in this order, so a new place belongs at the end; inserting one earlier
// would move departments to other shelves.
const char* const kUbicaciones[] = {"PASILLO 1", "PASILLO 2", "PASILLO 3", "REFRIGERADOR", "MOSTRADOR", "EXHIBIDOR"};

// Row i belongs to the Dept of value i. BEBIDAS, for example, has margins of 16 to 24 percent,
// stands at kUbicaciones[3], REFRIGERADOR, and is bought from kProveedores[2], the drinks
// supplier.
const DeptInfo kDepts[DeptCount] = {
    {"ABARROTES", 14, 22, 0, 0},       {"BEBIDAS", 16, 24, 3, 2},     {"LACTEOS", 14, 20, 3, 1},
    {"SALCHICHONERIA", 25, 35, 3, 1},  {"RECAUDERIA", 30, 45, 5, 4},  {"DULCERIA", 30, 45, 4, 0},
    {"BOTANAS", 22, 32, 0, 0},         {"PANADERIA", 25, 40, 4, 4},   {"LIMPIEZA", 22, 32, 1, 0},
    {"PERFUMERIA", 25, 35, 1, 0},      {"PAPELERIA", 35, 55, 2, 3},   {"FERRETERIA", 35, 50, 2, 3},
    {"VINOS Y LICORES", 15, 22, 3, 2}, {"MASCOTAS", 20, 28, 1, 0},    {"DESECHABLES", 30, 45, 2, 0},
};

// Units besides the delivered DEFAULT and PIEZA. Bulk units (tipo 0) are sold by weight or
// measure; KIT is the unit of the kits (tipo 1), SERVICIO of what has no stock (tipo 2).
enum Unit { uPieza, uKilo, uLitro, uMetro, uCaja, uPaquete, uKit, uServicio, UnitCount };

// tipo is written to the unit's row and is also copied into each article sold in that unit, where
// insertaArticulo keeps stock only for 0 and 3.
struct UnitInfo {
  const char* nombre;
  int tipo;
  const char* claveSat;
};

// Indexed by Unit. The PIEZA row is never inserted, because catalogos() looks up the delivered
// one, but its tipo 3 is still read for articles sold by the piece.
const UnitInfo kUnits[UnitCount] = {
    {"PIEZA", 3, "H87"}, {"KILO", 0, "KGM"}, {"LITRO", 0, "LTR"},   {"METRO", 0, "MTR"},
    {"CAJA", 3, "XBX"},  {"PAQUETE", 3, "XPK"}, {"KIT", 1, "KT"}, {"SERVICIO", 2, "E48"},
};

// The shop's taxes (impuestos rows) and the combinations an article carries.
enum TaxRow { tIva16, tIva0, tIeps8, tIeps265, TaxRowCount };

// A rate is held twice, as a percentage and as a fraction, because the impuestos row takes both.
// The two have to change together: 26.5 goes with 0.265000.
struct TaxInfo {
  const char* nombre;
  const char* porcentaje;  // exact decimal text
  const char* valorTasa;   // the rate as a fraction, "#,##0.000000"
  // Besides being stored, its third character decides where insertaArticulo adds the rate: '2'
  // goes to the article's iva, anything else to its ieps.
  const char* claveSat;
};

const TaxInfo kTaxes[TaxRowCount] = {
    {"IVA16", "16", "0.160000", "002"},
    {"IVA0", "0", "0.000000", "002"},
    {"IEPS8", "8", "0.080000", "003"},
    {"IEPS265", "26.5", "0.265000", "003"},
};

// Basic food goes at IVA 0 %; high-calorie food (snacks, sweets, cereals) adds IEPS 8 %;
// drinks other than milk, chewing gum and non-food goods pay IVA 16 %; beer and wine add IEPS 26.5 %.
enum TaxClass { cIva16, cIva0, cIeps8, cChicle, cCerveza };

// Zero-rated food still answers a tax row, so such articles get their articulosimpuestos entry at
// 0 percent. A class with two rows has its percentages added by taxPercent: cCerveza gives 16 +
// 26.5 = 42.5.
std::vector<TaxRow> taxRowsOf(TaxClass c) {
  switch (c) {
    case cIva16: return {tIva16};
    case cIva0: return {tIva0};
    case cIeps8: return {tIva0, tIeps8};
    case cChicle: return {tIva16, tIeps8};
    case cCerveza: return {tIva16, tIeps265};
  }
  // Reached only by a value outside the enum, which would carry no tax. A new class needs its own
  // case above.
  return {};
}

struct Size {
  // Becomes part of the description only in lines sold by the piece; in lines by weight or measure
  // it is not used.
  const char* texto;
  double precio;  // public price, taxes included, of the line's first brand
};

// A larger package of an article. It becomes an equivalencias row and a price row of its own, not
// a separate article.
struct Equiv {
  Unit unidad;
  int cantidad;  // base units in one
  // Counted from zero: {uCaja, 12, 2} in the cola line gives the box of 12 to the third size, LATA
  // 355 ML, for each brand of the line.
  int size;      // which size of the line gets it
};

// One product line: every variant × brand × size is one article.
struct Line {
  Dept dept;
  const char* producto;
  // An empty list of variants or brands counts as one blank entry, so the line still gives
  // articles. Without a brand they take the DEFAULT brand and a short code instead of an EAN.
  std::vector<const char*> variantes;
  std::vector<const char*> marcas;
  // Needs at least one entry, even where the size has no text: the loop over sizes has no
  // substitute for an empty list, so such a line would give no article.
  std::vector<Size> sizes;
  const char* claveSat;
  TaxClass impuestos;
  // This member and the next have defaults, so a table row for plain pieces can end after
  // impuestos. A row with equivalencias has to spell the unit out first.
  Unit unidad = uPieza;
  std::vector<Equiv> equivalencias = {};
};

// Built on the first call and then shared by reference. The order of the rows is part of the
// generated data: it sets the brand prefixes, the item numbers inside the EAN codes, the short
// codes, and the running number behind costs and stocks. A line added at the end leaves the
// articles of the earlier lines as they were; one added in the middle changes those that follow.
const std::vector<Line>& lines() {
  // Counting the articles of a line: ARROZ SUPER EXTRA has no variants, three brands and two
  // sizes, so 1 × 3 × 2 = 6; SOPA DE PASTA has four variants, two brands and one size, so 4 × 2 ×
  // 1 = 8.
  static const std::vector<Line> kLines = {
      // Abarrotes
      {dAbarrotes, "ARROZ SUPER EXTRA", {}, {"LA ESPIGA", "GRANO REAL", "DON PANCHO"}, {{"1 KG", 28.50}, {"500 G", 15.50}}, "50221101", cIva0},
      {dAbarrotes, "FRIJOL NEGRO", {}, {"DON PANCHO", "LA COSECHA"}, {{"1 KG", 38.00}, {"500 G", 20.50}}, "50421800", cIva0},
      {dAbarrotes, "FRIJOL PINTO", {}, {"DON PANCHO", "LA COSECHA"}, {{"1 KG", 36.50}}, "50421800", cIva0},
      {dAbarrotes, "AZUCAR ESTANDAR", {}, {"DULCE VALLE", "LA ESPIGA"}, {{"1 KG", 31.00}, {"2 KG", 60.00}}, "50161509", cIva0},
      {dAbarrotes, "ACEITE VEGETAL", {}, {"SOL DE ORO", "CAMPO FRESCO"}, {{"1 L", 48.50}, {"500 ML", 27.00}}, "50151513", cIva0},
      {dAbarrotes, "HARINA DE TRIGO", {}, {"LA ESPIGA", "MOLINO DEL REY"}, {{"1 KG", 24.50}}, "50221301", cIva0},
      {dAbarrotes, "HARINA DE MAIZ", {}, {"MOLINO DEL REY", "MAIZ DE ORO"}, {{"1 KG", 22.00}}, "50221301", cIva0},
      {dAbarrotes, "SAL DE MESA", {}, {"MAR AZUL"}, {{"1 KG", 12.50}, {"500 G", 8.00}}, "50171551", cIva0},
      {dAbarrotes, "SOPA DE PASTA", {"FIDEO", "CODO", "ESPAGUETI", "LETRA"}, {"DOÑA ROSA", "LA ESPIGA"}, {{"200 G", 9.50}}, "50192902", cIva0},
      {dAbarrotes, "ATUN", {"EN AGUA", "EN ACEITE"}, {"MAR AZUL", "PUERTO REAL"}, {{"140 G", 19.50}}, "50467007", cIva0},
      {dAbarrotes, "CHILES JALAPEÑOS EN RAJAS", {}, {"DON PANCHO", "LA HUERTA"}, {{"220 G", 14.50}, {"380 G", 22.00}}, "50171830", cIva0},
      {dAbarrotes, "SALSA PICANTE", {}, {"DON PANCHO", "LA HUERTA"}, {{"150 ML", 16.00}}, "50171830", cIva0},
      {dAbarrotes, "MAYONESA", {}, {"CREMOSITA", "LA HUERTA"}, {{"390 G", 42.50}, {"190 G", 24.00}}, "50171832", cIva0},
      {dAbarrotes, "PURE DE TOMATE", {}, {"LA HUERTA", "VALLE VERDE"}, {{"210 G", 9.00}}, "50171831", cIva0},
      {dAbarrotes, "VINAGRE BLANCO", {}, {"LA HUERTA"}, {{"1 L", 17.50}}, "50171707", cIva0},
      {dAbarrotes, "CAFE SOLUBLE", {}, {"CAFETAL", "SIERRA ALTA"}, {{"100 G", 72.00}, {"200 G", 129.00}}, "50201709", cIva0},
      {dAbarrotes, "CAFE MOLIDO", {}, {"CAFETAL", "SIERRA ALTA"}, {{"400 G", 95.00}}, "50201706", cIva0},
      {dAbarrotes, "AVENA EN HOJUELAS", {}, {"CAMPO FRESCO", "LA ESPIGA"}, {{"400 G", 24.00}, {"800 G", 42.00}}, "50221201", cIva0},
      {dAbarrotes, "CEREAL HOJUELAS DE MAIZ", {}, {"MAÑANITA", "CAMPO FRESCO"}, {{"500 G", 58.50}}, "50221201", cIeps8},
      {dAbarrotes, "GELATINA EN POLVO", {"FRESA", "LIMON", "UVA"}, {"DULCE VALLE"}, {{"120 G", 11.50}}, "50192404", cIva0},
      {dAbarrotes, "CONSOME DE POLLO", {}, {"DOÑA ROSA"}, {{"8 CUBOS", 19.00}, {"225 G", 39.50}}, "50193104", cIva0},
      {dAbarrotes, "MIEL DE ABEJA", {}, {"SIERRA ALTA"}, {{"500 G", 85.00}}, "50192403", cIva0},
      {dAbarrotes, "MERMELADA DE FRESA", {}, {"CAMPO FRESCO", "LA HUERTA"}, {{"470 G", 39.50}}, "50192401", cIva0},
      {dAbarrotes, "PAPILLA", {"MANZANA", "PERA"}, {"PEQUES"}, {{"113 G", 15.00}}, "50193001", cIva0},
      {dAbarrotes, "HUEVO BLANCO", {}, {}, {{"", 46.00}}, "50131612", cIva0, uKilo},
      {dAbarrotes, "ARROZ A GRANEL", {}, {}, {{"", 26.00}}, "50221101", cIva0, uKilo},
      {dAbarrotes, "FRIJOL PERUANO A GRANEL", {}, {}, {{"", 34.00}}, "50421800", cIva0, uKilo},
      {dAbarrotes, "AZUCAR A GRANEL", {}, {}, {{"", 29.00}}, "50161509", cIva0, uKilo},
      // Bebidas
      {dBebidas, "REFRESCO COLA", {}, {"COLA REAL", "BURBUJA"}, {{"600 ML", 18.00}, {"2 L", 38.00}, {"LATA 355 ML", 15.50}}, "50202306", cIva16, uPieza,
       {{uPaquete, 6, 0}, {uCaja, 12, 2}}},
      {dBebidas, "REFRESCO", {"NARANJA", "LIMA LIMON", "MANZANA"}, {"BURBUJA"}, {{"600 ML", 16.50}, {"2 L", 34.00}}, "50202306", cIva16},
      {dBebidas, "AGUA PURIFICADA", {}, {"MANANTIAL", "CRISTALINA"}, {{"600 ML", 11.00}, {"1.5 L", 17.00}}, "50202301", cIva16, uPieza, {{uPaquete, 6, 0}}},
      {dBebidas, "AGUA PURIFICADA GARRAFON", {}, {"MANANTIAL"}, {{"20 L", 42.00}}, "50202301", cIva0},
      {dBebidas, "AGUA MINERAL", {}, {"MANANTIAL"}, {{"355 ML", 14.50}, {"2 L", 28.00}}, "50202310", cIva16},
      {dBebidas, "JUGO", {"NARANJA", "MANZANA", "DURAZNO"}, {"VALLE VERDE", "CAMPO FRESCO"}, {{"1 L", 29.50}, {"250 ML", 11.00}}, "50202304", cIva16},
      {dBebidas, "BEBIDA ISOTONICA", {"LIMA LIMON", "MORA AZUL"}, {"ATLETA"}, {{"600 ML", 21.00}}, "50202309", cIva16},
      {dBebidas, "BEBIDA ENERGETICA", {}, {"RAYO"}, {{"473 ML", 36.00}}, "50202309", cIva16},
      {dBebidas, "TE HELADO LIMON", {}, {"HOJA VERDE"}, {{"500 ML", 17.50}}, "50202300", cIva16},
      {dBebidas, "HIELO EN BOLSA", {}, {"CRISTALINA"}, {{"5 KG", 30.00}}, "50202302", cIva16},
      // Lácteos
      {dLacteos, "LECHE ENTERA", {}, {"VACA FELIZ", "LA PRADERA"}, {{"1 L", 27.50}}, "50131701", cIva0, uPieza, {{uCaja, 12, 0}}},
      {dLacteos, "LECHE DESLACTOSADA", {}, {"VACA FELIZ", "LA PRADERA"}, {{"1 L", 29.50}}, "50131701", cIva0},
      {dLacteos, "LECHE EN POLVO", {}, {"LA PRADERA"}, {{"360 G", 86.00}}, "50131704", cIva0},
      {dLacteos, "LECHE EVAPORADA", {}, {"VACA FELIZ"}, {{"360 G", 21.50}}, "50131702", cIva0},
      {dLacteos, "LECHE CONDENSADA", {}, {"VACA FELIZ"}, {{"387 G", 30.50}}, "50131702", cIva0},
      {dLacteos, "YOGUR BEBIBLE", {"FRESA", "DURAZNO"}, {"LA PRADERA", "VACA FELIZ"}, {{"250 G", 12.50}}, "50131701", cIva0},
      {dLacteos, "CREMA ACIDA", {}, {"LA PRADERA", "RANCHO VIEJO"}, {{"450 ML", 36.00}, {"200 ML", 19.00}}, "50131701", cIva0},
      {dLacteos, "MANTEQUILLA", {}, {"RANCHO VIEJO"}, {{"90 G", 21.00}}, "50131701", cIva0},
      {dLacteos, "MARGARINA", {}, {"CREMOSITA"}, {{"225 G", 19.50}}, "50151514", cIva0},
      {dLacteos, "QUESO AMARILLO REBANADO", {}, {"RANCHO VIEJO", "LA PRADERA"}, {{"12 REBANADAS", 36.50}}, "50131802", cIva0},
      // Salchichonería, by the kilo
      {dSalchichoneria, "JAMON DE PAVO", {}, {"EL RANCHITO", "SAN MATEO"}, {{"", 159.00}}, "50112005", cIva0, uKilo},
      {dSalchichoneria, "JAMON DE PIERNA", {}, {"EL RANCHITO", "SAN MATEO"}, {{"", 189.00}}, "50112005", cIva0, uKilo},
      {dSalchichoneria, "QUESO OAXACA", {}, {"RANCHO VIEJO"}, {{"", 165.00}}, "50131801", cIva0, uKilo},
      {dSalchichoneria, "QUESO PANELA", {}, {"RANCHO VIEJO", "LA PRADERA"}, {{"", 139.00}}, "50131801", cIva0, uKilo},
      {dSalchichoneria, "QUESO CHIHUAHUA", {}, {"RANCHO VIEJO"}, {{"", 199.00}}, "50131801", cIva0, uKilo},
      {dSalchichoneria, "SALCHICHA DE PAVO", {}, {"EL RANCHITO"}, {{"", 99.00}}, "50112005", cIva0, uKilo},
      {dSalchichoneria, "CHORIZO", {}, {"SAN MATEO"}, {{"", 129.00}}, "50112005", cIva0, uKilo},
      {dSalchichoneria, "MORTADELA", {}, {"EL RANCHITO"}, {{"", 89.00}}, "50112005", cIva0, uKilo},
      {dSalchichoneria, "SALCHICHA DE PAVO", {}, {"EL RANCHITO", "SAN MATEO"}, {{"500 G", 42.00}}, "50112005", cIva0},
      {dSalchichoneria, "TOCINO AHUMADO", {}, {"SAN MATEO"}, {{"250 G", 54.00}}, "50112005", cIva0},
      // Recaudería, by the kilo (lettuce by the head)
      {dRecauderia, "PLATANO TABASCO", {}, {}, {{"", 24.50}}, "50301700", cIva0, uKilo},
      {dRecauderia, "MANZANA ROJA", {}, {}, {{"", 54.00}}, "50301500", cIva0, uKilo},
      {dRecauderia, "NARANJA PARA JUGO", {}, {}, {{"", 22.00}}, "50305000", cIva0, uKilo},
      {dRecauderia, "LIMON SIN SEMILLA", {}, {}, {{"", 39.00}}, "50304100", cIva0, uKilo},
      {dRecauderia, "PAPAYA MARADOL", {}, {}, {{"", 32.00}}, "50305100", cIva0, uKilo},
      {dRecauderia, "PIÑA MIEL", {}, {}, {{"", 28.00}}, "50305600", cIva0, uKilo},
      {dRecauderia, "MANGO ATAULFO", {}, {}, {{"", 42.00}}, "50304500", cIva0, uKilo},
      {dRecauderia, "UVA VERDE SIN SEMILLA", {}, {}, {{"", 79.00}}, "50303400", cIva0, uKilo},
      {dRecauderia, "FRESA", {}, {}, {{"", 65.00}}, "50306800", cIva0, uKilo},
      {dRecauderia, "GUAYABA", {}, {}, {{"", 36.00}}, "50303700", cIva0, uKilo},
      {dRecauderia, "AGUACATE HASS", {}, {}, {{"", 69.00}}, "50401700", cIva0, uKilo},
      {dRecauderia, "JITOMATE SALADET", {}, {}, {{"", 29.50}}, "50406500", cIva0, uKilo},
      {dRecauderia, "CEBOLLA BLANCA", {}, {}, {{"", 27.00}}, "50402200", cIva0, uKilo},
      {dRecauderia, "PAPA BLANCA", {}, {}, {{"", 31.00}}, "50405700", cIva0, uKilo},
      {dRecauderia, "ZANAHORIA", {}, {}, {{"", 19.50}}, "50402500", cIva0, uKilo},
      {dRecauderia, "CHILE SERRANO", {}, {}, {{"", 45.00}}, "50405600", cIva0, uKilo},
      {dRecauderia, "CHILE JALAPEÑO", {}, {}, {{"", 38.00}}, "50405600", cIva0, uKilo},
      {dRecauderia, "CALABACITA", {}, {}, {{"", 28.00}}, "50406300", cIva0, uKilo},
      {dRecauderia, "CHAYOTE", {}, {}, {{"", 22.00}}, "50407017", cIva0, uKilo},
      {dRecauderia, "LECHUGA ROMANA", {}, {}, {{"", 18.00}}, "50404600", cIva0},
      // Dulcería
      {dDulceria, "CHOCOLATE CON LECHE", {}, {"CACAOTAL", "DULCE VALLE"}, {{"40 G", 14.00}, {"100 G", 32.00}}, "50161813", cIeps8},
      {dDulceria, "PALETA DE CARAMELO", {}, {"DULCE VALLE", "LA PIÑATA"}, {{"1 PZA", 3.50}}, "50161814", cIeps8, uPieza, {{uPaquete, 20, 0}}},
      {dDulceria, "CARAMELO SURTIDO", {}, {"LA PIÑATA"}, {{"500 G", 45.00}}, "50161814", cIeps8},
      {dDulceria, "GOMITAS ENCHILADAS", {}, {"LA PIÑATA"}, {{"100 G", 16.50}}, "50161814", cIeps8},
      {dDulceria, "MAZAPAN DE CACAHUATE", {}, {"DON CACAHUATE"}, {{"28 G", 5.50}}, "50161814", cIeps8, uPieza, {{uCaja, 30, 0}}},
      {dDulceria, "GOMA DE MASCAR", {"MENTA", "HIERBABUENA"}, {"FRESCURA"}, {{"10 PZAS", 17.00}}, "50161815", cChicle},
      {dDulceria, "CHOCOLATE EN POLVO", {}, {"CACAOTAL"}, {{"400 G", 56.00}}, "50202307", cIeps8},
      {dDulceria, "CHOCOLATE DE MESA", {}, {"CACAOTAL"}, {{"180 G", 42.50}}, "50161511", cIeps8},
      // Botanas y galletas
      {dBotanas, "PAPAS FRITAS", {"SAL", "ADOBADAS", "LIMON"}, {"CRUJITOS", "DORADITAS"}, {{"45 G", 18.00}, {"170 G", 49.00}}, "50192109", cIeps8},
      {dBotanas, "CACAHUATES", {"JAPONESES", "ENCHILADOS", "SALADOS"}, {"DON CACAHUATE"}, {{"100 G", 16.00}}, "50192110", cIeps8},
      {dBotanas, "PALOMITAS PARA MICROONDAS", {}, {"CRUJITOS"}, {{"90 G", 14.50}}, "50192112", cIeps8},
      {dBotanas, "FRITURAS DE MAIZ", {}, {"DORADITAS"}, {{"60 G", 17.00}}, "50192109", cIeps8},
      {dBotanas, "GALLETAS MARIAS", {}, {"LA ESPIGA", "GALLETERA DEL NORTE"}, {{"170 G", 16.50}}, "50181905", cIeps8},
      {dBotanas, "GALLETAS SALADAS", {}, {"GALLETERA DEL NORTE"}, {{"137 G", 19.50}}, "50181903", cIeps8},
      {dBotanas, "GALLETAS RELLENAS", {"CHOCOLATE", "VAINILLA"}, {"GALLETERA DEL NORTE"}, {{"90 G", 15.00}}, "50181905", cIeps8},
      // Panadería y tortillería
      {dPanaderia, "PAN BLANCO DE CAJA", {}, {"LA ESPIGA", "HORNO REAL"}, {{"680 G", 49.00}, {"450 G", 36.50}}, "50181906", cIva0},
      {dPanaderia, "PAN INTEGRAL", {}, {"HORNO REAL"}, {{"680 G", 54.00}}, "50181906", cIva0},
      {dPanaderia, "PANQUE CON NUEZ", {}, {"HORNO REAL"}, {{"255 G", 39.00}}, "50182001", cIeps8},
      {dPanaderia, "TOSTADAS DE MAIZ", {}, {"MAIZ DE ORO"}, {{"300 G", 32.00}}, "50181904", cIva0},
      {dPanaderia, "BOLILLO", {}, {}, {{"", 2.50}}, "50181901", cIva0},
      {dPanaderia, "CONCHA DE VAINILLA", {}, {}, {{"", 9.00}}, "50182001", cIeps8},
      {dPanaderia, "DONA AZUCARADA", {}, {}, {{"", 12.00}}, "50182001", cIeps8},
      {dPanaderia, "TORTILLA DE MAIZ", {}, {}, {{"", 24.00}}, "50221300", cIva0, uKilo},
      // Limpieza
      {dLimpieza, "DETERGENTE EN POLVO", {}, {"LIMPIMAX", "BLANCURA"}, {{"1 KG", 42.50}, {"500 G", 23.00}}, "47131811", cIva16},
      {dLimpieza, "JABON DE BARRA PARA ROPA", {}, {"BLANCURA"}, {{"400 G", 19.00}}, "47131811", cIva16},
      {dLimpieza, "CLORO", {}, {"BLANCURA", "LIMPIMAX"}, {{"1 L", 17.50}, {"2 L", 31.00}}, "47131807", cIva16},
      {dLimpieza, "LIMPIADOR MULTIUSOS", {"LAVANDA", "FLORAL", "LIMON"}, {"AROMAS DEL HOGAR"}, {{"1 L", 26.50}}, "47131805", cIva16},
      {dLimpieza, "LAVATRASTES LIQUIDO", {}, {"LIMPIMAX"}, {{"750 ML", 32.00}}, "47131810", cIva16},
      {dLimpieza, "LAVATRASTES EN PASTA", {}, {"LIMPIMAX"}, {{"500 G", 24.00}}, "47131810", cIva16},
      {dLimpieza, "SUAVIZANTE DE TELAS", {}, {"AROMAS DEL HOGAR"}, {{"850 ML", 29.50}}, "47131811", cIva16},
      {dLimpieza, "ESPONJA CON FIBRA", {}, {"LIMPIMAX"}, {{"1 PZA", 9.50}}, "47131603", cIva16},
      {dLimpieza, "ESCOBA DE PLASTICO", {}, {"EL BARRENDERO"}, {{"1 PZA", 58.00}}, "47131604", cIva16},
      {dLimpieza, "TRAPEADOR DE ALGODON", {}, {"EL BARRENDERO"}, {{"1 PZA", 62.00}}, "47131600", cIva16},
      {dLimpieza, "BOLSAS PARA BASURA", {}, {"LIMPIMAX"}, {{"MEDIANA 10 PZAS", 24.00}, {"JUMBO 10 PZAS", 36.00}}, "47121701", cIva16},
      {dLimpieza, "PAPEL HIGIENICO", {}, {"SUAVEL", "NUBE"}, {{"4 ROLLOS", 32.00}, {"12 ROLLOS", 89.00}}, "14111704", cIva16},
      {dLimpieza, "SERVILLETAS DE PAPEL", {}, {"NUBE"}, {{"100 PZAS", 16.50}}, "14111705", cIva16},
      {dLimpieza, "TOALLAS DE PAPEL", {}, {"NUBE"}, {{"1 ROLLO", 24.00}}, "14111703", cIva16},
      {dLimpieza, "INSECTICIDA EN AEROSOL", {}, {"MATAPLAGAS"}, {{"400 ML", 72.00}}, "10191509", cIva16},
      {dLimpieza, "CLORO A GRANEL", {}, {}, {{"", 11.00}}, "47131807", cIva16, uLitro},
      {dLimpieza, "JABON LIQUIDO PARA ROPA A GRANEL", {}, {}, {{"", 24.00}}, "47131811", cIva16, uLitro},
      {dLimpieza, "LIMPIADOR DE PISOS A GRANEL", {}, {}, {{"", 18.00}}, "47131801", cIva16, uLitro},
      // Perfumería
      {dPerfumeria, "JABON DE TOCADOR", {"NEUTRO", "AVENA", "SABILA"}, {"PIEL SANA", "FRESCURA"}, {{"150 G", 17.50}}, "53131608", cIva16},
      {dPerfumeria, "SHAMPOO", {"CABELLO NORMAL", "ANTICASPA"}, {"CABELLERA", "PIEL SANA"}, {{"400 ML", 52.00}, {"750 ML", 79.00}}, "53131628", cIva16},
      {dPerfumeria, "PASTA DENTAL", {}, {"SONRISA", "DENTIFRESH"}, {{"100 ML", 32.00}, {"150 ML", 44.00}}, "53131502", cIva16},
      {dPerfumeria, "CEPILLO DENTAL", {}, {"SONRISA"}, {{"MEDIANO", 24.00}}, "53131503", cIva16},
      {dPerfumeria, "DESODORANTE", {"HOMBRE", "MUJER"}, {"FRESCURA"}, {{"AEROSOL 150 ML", 58.00}, {"BARRA 50 G", 49.00}}, "53131606", cIva16},
      {dPerfumeria, "TOALLAS FEMENINAS", {}, {"NUBE"}, {{"10 PZAS", 29.00}}, "53131615", cIva16},
      {dPerfumeria, "PAÑAL DESECHABLE", {"ETAPA 3", "ETAPA 4"}, {"PEQUES"}, {{"40 PZAS", 215.00}}, "53102305", cIva16},
      {dPerfumeria, "RASTRILLO DESECHABLE", {}, {"FILO"}, {{"2 PZAS", 25.00}}, "53131603", cIva16},
      {dPerfumeria, "CREMA CORPORAL", {}, {"PIEL SANA"}, {{"400 ML", 68.00}}, "53131607", cIva16},
      {dPerfumeria, "GEL PARA CABELLO", {}, {"CABELLERA"}, {{"250 G", 26.00}}, "53131602", cIva16},
      {dPerfumeria, "GEL ANTIBACTERIAL", {}, {"PIEL SANA"}, {{"250 ML", 34.00}}, "53131626", cIva16},
      // Papelería
      {dPapeleria, "CUADERNO PROFESIONAL", {"CUADRO CHICO", "RAYA"}, {"ESCOLAR PLUS", "LA PLUMA"}, {{"100 HOJAS", 38.00}}, "14111514", cIva16},
      {dPapeleria, "CUADERNO FORMA FRANCESA", {"CUADRO", "RAYA"}, {"ESCOLAR PLUS"}, {{"100 HOJAS", 24.00}}, "14111514", cIva16},
      {dPapeleria, "LAPIZ DEL NO. 2", {}, {"LA PLUMA"}, {{"1 PZA", 6.50}}, "44121706", cIva16, uPieza, {{uCaja, 12, 0}}},
      {dPapeleria, "BOLIGRAFO PUNTO MEDIANO", {"NEGRO", "AZUL", "ROJO"}, {"LA PLUMA"}, {{"1 PZA", 7.00}}, "44121704", cIva16, uPieza, {{uCaja, 12, 0}}},
      {dPapeleria, "BORRADOR BLANCO", {}, {"ESCOLAR PLUS"}, {{"1 PZA", 5.00}}, "44121804", cIva16},
      {dPapeleria, "SACAPUNTAS METALICO", {}, {"ESCOLAR PLUS"}, {{"1 PZA", 6.00}}, "44121619", cIva16},
      {dPapeleria, "LAPICES DE COLORES", {}, {"ESCOLAR PLUS"}, {{"12 PZAS", 39.00}}, "44121707", cIva16},
      {dPapeleria, "PEGAMENTO EN BARRA", {}, {"ESCOLAR PLUS"}, {{"21 G", 18.00}}, "31201610", cIva16},
      {dPapeleria, "TIJERAS ESCOLARES", {}, {"ESCOLAR PLUS"}, {{"5 PULGADAS", 22.00}}, "44121618", cIva16},
      {dPapeleria, "HOJAS BLANCAS CARTA", {}, {"LA PLUMA"}, {{"100 HOJAS", 38.00}, {"500 HOJAS", 129.00}}, "14111507", cIva16},
      {dPapeleria, "CINTA ADHESIVA TRANSPARENTE", {}, {"LA PLUMA"}, {{"18 MM", 12.00}}, "31201512", cIva16},
      {dPapeleria, "FOLDER TAMAÑO CARTA", {}, {"LA PLUMA"}, {{"1 PZA", 3.50}}, "44122011", cIva16, uPieza, {{uPaquete, 25, 0}}},
      {dPapeleria, "SOBRE BLANCO TAMAÑO CARTA", {}, {"LA PLUMA"}, {{"1 PZA", 3.00}}, "44121506", cIva16},
      // Ferretería
      {dFerreteria, "FOCO LED", {}, {"LUZ BRILLANTE"}, {{"9 W", 35.00}, {"14 W", 49.00}}, "39101600", cIva16},
      {dFerreteria, "PILAS ALCALINAS", {"AA", "AAA"}, {"VOLTEX"}, {{"4 PZAS", 64.00}}, "26111702", cIva16},
      {dFerreteria, "PILA ALCALINA 9 V", {}, {"VOLTEX"}, {{"1 PZA", 55.00}}, "26111702", cIva16},
      {dFerreteria, "CINTA DE AISLAR", {}, {"VOLTEX"}, {{"18 MM", 19.00}}, "31201500", cIva16},
      {dFerreteria, "TORNILLO PARA MADERA", {}, {"FIJA"}, {{"1/2 PULGADA 50 PZAS", 35.00}}, "31161500", cIva16},
      {dFerreteria, "CANDADO DE LATON", {}, {"FIJA"}, {{"40 MM", 89.00}}, "46171501", cIva16},
      {dFerreteria, "DESARMADOR", {"PLANO", "DE CRUZ"}, {"FIJA"}, {{"1/4 PULGADA", 39.00}}, "27111701", cIva16},
      {dFerreteria, "MARTILLO DE UÑA", {}, {"FIJA"}, {{"16 OZ", 129.00}}, "27111602", cIva16},
      {dFerreteria, "PEGAMENTO INSTANTANEO", {}, {"FIJA"}, {{"2 G", 22.00}}, "31201610", cIva16},
      {dFerreteria, "LIJA PARA MADERA", {}, {"FIJA"}, {{"GRANO 100", 8.50}}, "31191501", cIva16},
      {dFerreteria, "BROCHA", {}, {"FIJA"}, {{"2 PULGADAS", 32.00}}, "31211904", cIva16},
      {dFerreteria, "CINTA METRICA", {}, {"FIJA"}, {{"5 M", 65.00}}, "27111801", cIva16},
      {dFerreteria, "LINTERNA LED", {}, {"LUZ BRILLANTE"}, {{"1 PZA", 85.00}}, "39111610", cIva16},
      {dFerreteria, "CLAVO PARA MADERA 2 PULGADAS", {}, {}, {{"", 48.00}}, "31162000", cIva16, uKilo},
      {dFerreteria, "CABLE ELECTRICO CAL. 12", {}, {}, {{"", 16.50}}, "26121600", cIva16, uMetro},
      {dFerreteria, "MANGUERA PARA JARDIN 1/2 PULGADA", {}, {}, {{"", 14.00}}, "40142000", cIva16, uMetro},
      // Vinos y licores
      {dVinos, "CERVEZA CLARA", {}, {"CERRO ALTO", "LA BRAVA"}, {{"LATA 355 ML", 22.00}, {"BOTELLA 1.2 L", 58.00}}, "50202201", cCerveza, uPieza,
       {{uPaquete, 6, 0}, {uCaja, 12, 0}}},
      {dVinos, "CERVEZA OSCURA", {}, {"CERRO ALTO"}, {{"LATA 355 ML", 23.50}}, "50202201", cCerveza, uPieza, {{uPaquete, 6, 0}}},
      {dVinos, "VINO TINTO", {}, {"VIÑEDOS DEL VALLE"}, {{"750 ML", 189.00}}, "50202203", cCerveza},
      // Mascotas
      {dMascotas, "ALIMENTO PARA PERRO ADULTO", {}, {"CANINO FELIZ"}, {{"2 KG", 129.00}, {"4 KG", 239.00}}, "10121801", cIva16},
      {dMascotas, "ALIMENTO PARA GATO", {}, {"MICHI"}, {{"1.5 KG", 109.00}}, "10121804", cIva16},
      {dMascotas, "ALIMENTO PARA PERRO A GRANEL", {}, {}, {{"", 42.00}}, "10121801", cIva16, uKilo},
      // Desechables
      {dDesechables, "VASO DESECHABLE NO. 8", {}, {"PLASTIFORMA"}, {{"50 PZAS", 28.00}}, "52151504", cIva16},
      {dDesechables, "PLATO DESECHABLE", {}, {"PLASTIFORMA"}, {{"20 PZAS", 24.00}}, "52151502", cIva16},
      {dDesechables, "CUCHARA DESECHABLE", {}, {"PLASTIFORMA"}, {{"25 PZAS", 14.00}}, "52151503", cIva16},
      {dDesechables, "BOLSA DE PLASTICO CAMISETA", {}, {"PLASTIFORMA"}, {{"100 PZAS", 45.00}}, "24111503", cIva16},
  };
  return kLines;
}

// Kits: one article of unit KIT made of others, named by their long descriptions.
struct KitPart {
  // Must match, character for character, the text articulos() joins from product, variant, brand
  // and size with single spaces; it is the look-up key into hechos_.
  const char* descLarga;
  int cantidad;
};

// Price and cost are left out because kitsDemo() derives them from the parts. The tax class is not
// derived: it is the kit's own, whatever the parts carry.
struct Kit {
  Dept dept;
  const char* nombre;
  const char* claveSat;
  TaxClass impuestos;
  std::vector<KitPart> partes;
};

// Renaming a product, brand or size in lines() has to be repeated here. A part that no longer
// matches makes kitsDemo() throw, and the whole load is rolled back.
const std::vector<Kit>& kits() {
  static const std::vector<Kit> kKits = {
      {dAbarrotes, "DESPENSA BASICA", "01010101", cIva0,
       {{"ARROZ SUPER EXTRA LA ESPIGA 1 KG", 1},
        {"FRIJOL NEGRO DON PANCHO 1 KG", 1},
        {"ACEITE VEGETAL SOL DE ORO 1 L", 1},
        {"AZUCAR ESTANDAR DULCE VALLE 1 KG", 1},
        {"SOPA DE PASTA FIDEO DOÑA ROSA 200 G", 3},
        {"ATUN EN AGUA MAR AZUL 140 G", 2},
        {"SAL DE MESA MAR AZUL 1 KG", 1}}},
      {dPapeleria, "KIT ESCOLAR BASICO", "44121600", cIva16,
       {{"CUADERNO PROFESIONAL CUADRO CHICO ESCOLAR PLUS 100 HOJAS", 2},
        {"LAPIZ DEL NO. 2 LA PLUMA 1 PZA", 2},
        {"BOLIGRAFO PUNTO MEDIANO AZUL LA PLUMA 1 PZA", 1},
        {"BORRADOR BLANCO ESCOLAR PLUS 1 PZA", 1},
        {"SACAPUNTAS METALICO ESCOLAR PLUS 1 PZA", 1},
        {"LAPICES DE COLORES ESCOLAR PLUS 12 PZAS", 1}}},
  };
  return kKits;
}

// Suppliers: the key is typed in the suppliers window, so they take 1, 2, ... here.
struct Proveedor {
  // Written as both nombre and nombrefiscal, and hashed into the supplier's GUID, so a renamed
  // supplier gets a different GUID.
  const char* nombre;
  const char* rfc;
  const char* calle;
  const char* colonia;
  const char* cp;
  const char* localidad;
  const char* estado;
  const char* encargado;
  const char* telefono;
  const char* correo;
};

// DeptInfo::proveedor refers to these by position. The first one has a second role:
// insertaArticulo also records it as an alternative source for drinks.
const Proveedor kProveedores[] = {
    {"DISTRIBUIDORA DEL BAJIO", "IIA040805DZ4", "BLVD. BERNARDO QUINTANA 4100", "ALAMOS 3A SECCION", "76160", "QUERETARO", "QUERETARO",
     "ROBERTO MENDEZ SALAS", "4422150300", "pedidos@distbajio.example"},
    {"LACTEOS Y CARNES FRIAS DEL CENTRO", "URE180429TM6", "CARR. A TEQUISQUIAPAN KM 3", "LA VALLA", "76802", "SAN JUAN DEL RIO",
     "QUERETARO", "ANA LAURA RIVAS PONCE", "4272721810", "ventas@lacteoscentro.example"},
    {"BEBIDAS Y CERVEZAS DE QUERETARO", "XIA190128J61", "AV. 5 DE FEBRERO 1540", "SAN PABLO", "76125", "QUERETARO", "QUERETARO",
     "JORGE ALBERTO NAVA CRUZ", "4422480911", "rutas@bebidasqro.example"},
    {"FERRETERA Y PAPELERA LA UNION", "KIJ0906199R1", "AV. JUAREZ ORIENTE 88", "CENTRO", "76800", "SAN JUAN DEL RIO", "QUERETARO",
     "SILVIA ORTEGA LUNA", "4272640075", "launion@ferrepapel.example"},
    {"CENTRAL DE ABASTOS SAN JUAN", "H&E951128469", "MERCADO DE ABASTOS BODEGA 14", "INDUSTRIAL", "76809", "SAN JUAN DEL RIO", "QUERETARO",
     "MIGUEL ANGEL TREJO", "4272615540", "bodega14@abastossjr.example"},
};

// ---------------------------------------------------------------- helpers

// Mod-10 check digit of the GS1 codes (EAN-13, GTIN-14): weights 3 and 1 from the right.
QChar gs1CheckDigit(const QString& digits) {
  int sum = 0;
  for (int i = 0; i < digits.size(); ++i) {
    const int d = digits.at(digits.size() - 1 - i).digitValue();
    sum += (i % 2 == 0) ? d * 3 : d;
  }
  // The outer modulo matters when the sum is a multiple of 10: 10 - 0 would be 10, which is not a
  // digit, and becomes 0.
  return QChar(u'0' + (10 - sum % 10) % 10);
}

// Turns neighbouring article numbers into widely spread 32-bit values. It uses no random source,
// so each load repeats the same costs and stocks; changing a constant or a shift changes those
// figures. The multiplications rely on unsigned overflow, which wraps by definition.
uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Raw amounts count ten-thousandths, hence the factor 100: cents(50) is raw 5000, that is 0.50.
Currency cents(int64_t c) { return Currency::fromRaw(c * 100); }

// Public prices end in .00 or .50, as the shop's smallest coin is 50 centavos.
Currency toHalf(double amount) { return cents(std::max<int64_t>(50, std::llround(amount * 2.0) * 50)); }

// A version 5 UUID is a hash of namespace and name, so the same text gives the same GUID in each
// load. Callers put the kind of row before its name ("articulo ", "proveedor "), which keeps a
// department and an article of the same name apart. Changing the namespace would change the GUID
// of each generated row.
QString guidFor(const QString& what) {
  static const QUuid ns(QStringLiteral("{6c1f7e52-3b9a-4d0e-9a41-5f2c8d7e1b30}"));
  return QUuid::createUuidV5(ns, what).toString(QUuid::WithBraces).toUpper();
}

// Shortens to at most 50 characters at a word boundary.
QString shortDescription(const QString& larga) {
  if (larga.size() <= 50) return larga;
  // Looks at 51 characters, not 50, so that a space just after the 50th is found and words that
  // fill exactly 50 are kept whole.
  const int cut = int(larga.left(51).lastIndexOf(QLatin1Char(' ')));
  // Without a usable space the text is cut hard at 50.
  return larga.left(cut > 0 ? cut : 50);
}

// Holds the state of one load. Each step of run() writes its rows and leaves in the members the
// keys, prices and codes that later steps need, so an instance is meant for a single run. It opens
// no transaction itself: LoadDemoData puts one around it, which is why the steps simply throw when
// something does not fit.
class Loader {
public:
  // One moment is taken for the whole load, so the rows that carry a capture or change date agree
  // with each other.
  explicit Loader(TZConnection& c) : conn_(c), now_(QDateTime::currentDateTime()) {
    // Rebuilding the time from hour, minute and second drops the milliseconds.
    now_.setTime(QTime(now_.time().hour(), now_.time().minute(), now_.time().second()));
  }

  // The order follows the data. Articles need the department, unit, tax, brand, location and
  // supplier keys; packages need the codes and prices of the articles that articulos() queued;
  // kits look their parts up among the inserted articles. Customers and sellers use nothing from
  // the other steps.
  void run() {
    configurar();
    empresa();
    catalogos();
    proveedores();
    articulos();
    equivalenciasPendientes();
    kitsDemo();
    clientes();
    vendedores();
  }

private:
  // Keeps one query object per SQL text, so a statement inside a loop is created once and used
  // again. Its parameters keep their last values between executions: a caller may set only what
  // changed, but has to clear what must not carry over. The reference stays valid while other
  // statements are added, because the map owns the queries through pointers.
  TZQuery& q(const char* sql) {
    auto& slot = queries_[sql];
    if (!slot) {
      slot = std::make_unique<TZQuery>(&conn_);
      slot->SQL.setText(QString::fromUtf8(sql));
    }
    return *slot;
  }
  static void set(TZQuery& query, const char* name, const QString& value) { query.ParamByName(QLatin1String(name)).setAsString(value); }
  // Texts from the tables above pass through UTF-8 here, so names with accents or Ñ arrive intact.
  static void set(TZQuery& query, const char* name, const char* value) { set(query, name, QString::fromUtf8(value)); }
  // The type of the argument chooses how the parameter is bound. A plain int is bound as an
  // integer, so callers wrap whole quantities and amounts in Currency, as in
  // Currency(eq.cantidad).
  static void set(TZQuery& query, const char* name, int value) { query.ParamByName(QLatin1String(name)).setAsInteger(value); }
  static void set(TZQuery& query, const char* name, Currency value) { query.ParamByName(QLatin1String(name)).setAsCurrency(value); }
  static void set(TZQuery& query, const char* name, const QDateTime& value) { query.ParamByName(QLatin1String(name)).setAsDateTime(value); }
  static void set(TZQuery& query, const char* name, const QDate& value) { query.ParamByName(QLatin1String(name)).setAsDate(value); }

  // Finds a row the database must already hold. The statement has to call its parameter :nombre
  // and return the key as its first column.
  int keyOf(const char* sql, const QString& nombre) {
    TZQuery& s = q(sql);
    set(s, "nombre", nombre);
    s.Open();
    // A missing row stops the load here with its name, instead of letting articles be written with
    // a wrong key.
    if (s.Eof()) throw std::runtime_error(std::string("demo data: missing row ") + nombre.toStdString());
    return s.Fields(0).AsInteger();
  }

  // Asks Firebird's system tables whether config has the column, so the load also works on a
  // database without it. The name is passed in capitals, the way Firebird stores unquoted
  // identifiers.
  bool configHas(const char* column) {
    TZQuery& s = q("SELECT 1 FROM rdb$relation_fields WHERE rdb$relation_name = 'CONFIG' AND rdb$field_name = :campo");
    set(s, "campo", column);
    s.Open();
    return !s.Eof();
  }

  // --- shop-wide settings, as the first-run wizard and the settings window leave them
  void configurar() {
    // There is no WHERE, so the settings apply to whatever rows config has. The payment types are
    // found by the name EFECTIVO rather than by a fixed key. monedamenor is set to 0.50, the same
    // step toHalf() rounds the prices to; the two should change together.
    TZQuery& c = q(
        "UPDATE config SET monedamenor = :monedamenor, letraencodigo = 'S', limitecred = 'S', cantidadnegativa = 'S', "
        "comprobantedef = 'T', comprobantecompras = 'M', precio = 1, "
        "pagodef = (SELECT clave FROM tipopago WHERE nombre = 'EFECTIVO'), "
        "pagocompras = (SELECT clave FROM tipopago WHERE nombre = 'EFECTIVO'), "
        "facturaglobal = 'S', notaglobal = 'S', ticketglobal = 'S', ajusteglobal = 'S', cotizacionglobal = 'S', "
        "devolucionglobal = 'S', pedidoglobal = 'S', apartadoglobal = 'S', notacredglobal = 'S'");
    set(c, "monedamenor", cents(50));
    c.ExecSQL();
    // Layaways: a 20 % advance and 30 days, where the database has those settings.
    if (configHas("ANTICIPO") && configHas("TIPOANTICIPO")) {
      TZQuery& a = q("UPDATE config SET anticipo = :anticipo, tipoanticipo = 1");
      set(a, "anticipo", Currency(20));
      a.ExecSQL();
    }
    // Each optional column has its own test and its own UPDATE, since any of them may be absent
    // without the others.
    if (configHas("DIASAPARTADO")) conn_.ExecuteDirect(QStringLiteral("UPDATE config SET diasapartado = 30"));
    if (configHas("ENABLEPRODUCTIMAGES")) conn_.ExecuteDirect(QStringLiteral("UPDATE config SET enableproductimages = '0'"));
    if (configHas("LOGGING")) conn_.ExecuteDirect(QStringLiteral("UPDATE config SET logging = 'N'"));

    // The dollar is taken at the shop's own rate.
    TZQuery& d = q("UPDATE tipopago SET montominimo = :tipo WHERE modo = 'DOLARES'");
    set(d, "tipo", cents(1750));
    // cents(1750) makes the rate 17.50 pesos; for the DOLARES payment mode it is kept in
    // montominimo.
    d.ExecSQL();
  }

  // --- the company row and its copy into the counter customer
  void empresa() {
    // Leaves exactly one company row, whatever was there before. Delete and insert belong to the
    // same transaction, so a later failure brings the old row back.
    conn_.ExecuteDirect(QStringLiteral("DELETE FROM empresa"));
    // Several parameters appear twice in the statement: one value for :calle or :cp fills both the
    // company's main address and the matching column ending in exp.
    TZQuery& e = q(
        "INSERT INTO empresa (rfc, nombre, calle, noexterior, nointerior, colonia, localidad, referencia, municipio, estado, "
        "pais, cp, telefono, fax, correoe, regimenfiscal, fecha, calleexp, noexteriorexp, nointeriorexp, coloniaexp, "
        "localidadexp, referenciaexp, municipioexp, estadoexp, paisexp, cpexp, serie, claveregimenfiscal, clavepaissat, "
        "usocfdidef, usocfdikeydef) VALUES (:rfc, :nombre, :calle, :noext, '', :colonia, :localidad, :referencia, "
        ":municipio, :estado, :pais, :cp, :telefono, '', :correo, :regimen, :fecha, :calle, :noext, '', :colonia, "
        ":localidad, :referencia, :municipio, :estado, 'MEXICO', :cp, 'A', '601', 'MEX', 'Gastos en general.', 'G03')");
    set(e, "rfc", "EKU9003173C9");
    set(e, "nombre", "ABARROTES LA ESPERANZA");
    set(e, "calle", "AV. JUAREZ PONIENTE");
    set(e, "noext", "118");
    set(e, "colonia", "CENTRO");
    set(e, "localidad", "SAN JUAN DEL RIO");
    set(e, "referencia", "FRENTE AL JARDIN");
    set(e, "municipio", "SAN JUAN DEL RIO");
    set(e, "estado", "QUERETARO");
    set(e, "pais", "México");
    set(e, "cp", "76800");
    set(e, "telefono", "4271002030");
    set(e, "correo", "contacto@abarroteslaesperanza.example");
    set(e, "regimen", "General de Ley Personas Morales");
    set(e, "fecha", now_);
    e.ExecSQL();

    // The customer is found by name; if no row has it, the UPDATE changes nothing and the load
    // goes on. The address is typed again here, so a change to the company's address above must be
    // made in both places.
    TZQuery& m = q(
        "UPDATE clientes SET calleemp = :calle, coloniaemp = :colonia, localidademp = :localidad, estadoemp = :estado, "
        "cpemp = :cp, paisemp = :pais WHERE nombre = 'VENTA AL PUBLICO EN GENERAL'");
    set(m, "calle", "AV. JUAREZ PONIENTE");
    set(m, "colonia", "CENTRO");
    set(m, "localidad", "SAN JUAN DEL RIO");
    set(m, "estado", "QUERETARO");
    set(m, "cp", "76800");
    set(m, "pais", "México");
    m.ExecSQL();
  }

  // --- departments, units, taxes, brands, locations
  void catalogos() {
    // The pattern of the catalogue inserts: RETURNING hands back the key the database assigned,
    // and it is read from the same query right after ExecSQL, before the next pass overwrites it.
    TZQuery& d = q("INSERT INTO departamentos (nombre, fecha_umov, guid) VALUES (:nombre, :fecha, :guid) RETURNING clave");
    for (int i = 0; i < DeptCount; ++i) {
      const QString nombre = QString::fromUtf8(kDepts[i].nombre);
      set(d, "nombre", nombre);
      set(d, "fecha", now_);
      set(d, "guid", guidFor(QStringLiteral("departamento ") + nombre));
      d.ExecSQL();
      deptKey_[i] = d.FieldByName(QStringLiteral("clave")).AsInteger();
    }

    // PIEZA comes with the database, so its key is looked up; inserting it would give a second
    // unit of the same name.
    unitKey_[uPieza] = keyOf("SELECT clave FROM unidades WHERE nombre = :nombre", QStringLiteral("PIEZA"));
    TZQuery& u = q("INSERT INTO unidades (nombre, fecha_umov, tipo, estatus, clavesat) VALUES (:nombre, :fecha, :tipo, 'A', :sat) RETURNING clave");
    // Starts at uKilo because uPieza, value 0, already has its key from the line above.
    for (int i = uKilo; i < UnitCount; ++i) {
      set(u, "nombre", kUnits[i].nombre);
      set(u, "fecha", now_);
      set(u, "tipo", kUnits[i].tipo);
      set(u, "sat", kUnits[i].claveSat);
      u.ExecSQL();
      unitKey_[i] = u.FieldByName(QStringLiteral("clave")).AsInteger();
    }
    // The kilo is weighed on the counter scale.
    TZQuery& b = q("INSERT INTO usebascula (unidad, use) VALUES (:unidad, 1)");
    set(b, "unidad", unitKey_[uKilo]);
    b.ExecSQL();

    TZQuery& t = q(
        "INSERT INTO impuestos (nombre, impuesto, tipofactor, valortasaocuota, trasladadoretenido, impuestolocal, clavesat, guid) "
        "VALUES (:nombre, :impuesto, 'Tasa', :valor, 'T', '0', :sat, :guid) RETURNING clave");
    // Walks the taxes in enum order, so taxKey_ and taxRate_ can be indexed directly with the
    // values taxRowsOf answers.
    for (int i = 0; i < TaxRowCount; ++i) {
      set(t, "nombre", kTaxes[i].nombre);
      set(t, "impuesto", *Currency::parse(QString::fromUtf8(kTaxes[i].porcentaje)));
      set(t, "valor", kTaxes[i].valorTasa);
      set(t, "sat", kTaxes[i].claveSat);
      set(t, "guid", guidFor(QStringLiteral("impuesto ") + QString::fromUtf8(kTaxes[i].nombre)));
      t.ExecSQL();
      taxKey_[i] = t.FieldByName(QStringLiteral("clave")).AsInteger();
      // Kept as a percentage, 16 and not 0.16; the users of taxPercent divide by 100. It has to be
      // filled before articulos() runs, or the net prices would be worked out as if nothing were
      // taxed.
      taxRate_[i] = *Currency::parse(QString::fromUtf8(kTaxes[i].porcentaje));
    }

    TZQuery& l = q("INSERT INTO ubicaciones (nombre, fecha_umov) VALUES (:nombre, :fecha) RETURNING clave");
    for (const char* nombre : kUbicaciones) {
      set(l, "nombre", nombre);
      set(l, "fecha", now_);
      l.ExecSQL();
      ubicacionKey_.push_back(l.FieldByName(QStringLiteral("clave")).AsInteger());
    }

    TZQuery& m = q("INSERT INTO marcas (nombre, fecha_umov, estatus) VALUES (:nombre, :fecha, 'A') RETURNING clave");
    for (const Line& line : lines()) {
      for (const char* marca : line.marcas) {
        const QString nombre = QString::fromUtf8(marca);
        // The same brand occurs in many product lines but gets a single row, and a single prefix,
        // at its first appearance.
        if (marcaKey_.contains(nombre)) continue;
        set(m, "nombre", nombre);
        set(m, "fecha", now_);
        m.ExecSQL();
        marcaKey_.insert(nombre, m.FieldByName(QStringLiteral("clave")).AsInteger());
        // The size is read before the insertion, so prefixes run 2101, 2102 and so on in order of
        // appearance. They must keep four digits: nextEan counts on 3 + 4 + 5 = 12 digits before
        // the check digit.
        marcaPrefijo_.insert(nombre, 2101 + int(marcaPrefijo_.size()));
      }
    }

    const QString def = QStringLiteral("DEFAULT");
    // These DEFAULT rows have to be in the database already. They fill the article columns the
    // demo does not vary, and a missing one ends the load.
    categoriaDefault_ = keyOf("SELECT clave FROM categorias WHERE nombre = :nombre AND tipo = 'A'", def);
    catalogoDefault_ = keyOf("SELECT clave FROM catalogos WHERE nombre = :nombre", def);
    marcaDefault_ = keyOf("SELECT clave FROM marcas WHERE nombre = :nombre", def);
    modeloDefault_ = keyOf("SELECT clave FROM modelos WHERE nombre = :nombre", def);
    colorDefault_ = keyOf("SELECT clave FROM colores WHERE nombre = :nombre", def);
    tallaDefault_ = keyOf("SELECT clave FROM tallas WHERE nombre = :nombre", def);

    TZQuery& w = q("SELECT clave FROM almacenes ORDER BY clave");
    w.Open();
    // All warehouses are collected because insertaArticulo writes a stock row in each of them.
    for (; !w.Eof(); w.Next()) almacenes_.push_back(w.Fields(0).AsInteger());
  }

  void proveedores() {
    // COALESCE turns the NULL that MAX gives on an empty table into 0, so the first key is then 1.
    // On a table with rows the numbering goes on after the highest key.
    TZQuery& base = q("SELECT COALESCE(MAX(clave), 0) FROM proveedores");
    base.Open();
    int next = base.Fields(0).AsInteger() + 1;
    TZQuery& p = q(
        "INSERT INTO proveedores (clave, nombre, nombrefiscal, rfc, calle, colonia, cp, localidad, estado, encargado, "
        "telefono, ecorreo, fecha_umov, fecha_cap, estatus, guid) VALUES (:clave, :nombre, :nombre, :rfc, :calle, :colonia, "
        ":cp, :localidad, :estado, :encargado, :telefono, :correo, :fecha, :fecha, 'A', :guid)");
    for (const Proveedor& prov : kProveedores) {
      set(p, "clave", next);
      set(p, "nombre", prov.nombre);
      set(p, "rfc", prov.rfc);
      set(p, "calle", prov.calle);
      set(p, "colonia", prov.colonia);
      set(p, "cp", prov.cp);
      set(p, "localidad", prov.localidad);
      set(p, "estado", prov.estado);
      set(p, "encargado", prov.encargado);
      set(p, "telefono", prov.telefono);
      set(p, "correo", prov.correo);
      set(p, "fecha", now_);
      set(p, "guid", guidFor(QStringLiteral("proveedor ") + QString::fromUtf8(prov.nombre)));
      p.ExecSQL();
      // Stores the key just used and moves to the next one. The order of insertion matches
      // kProveedores, which makes DeptInfo::proveedor usable as an index here.
      proveedorKey_.push_back(next++);
    }
  }

  // --- articles

  struct Nuevo {
    // Must be unique in the load: it is also the text behind the GUID and the key under which kits
    // find the article.
    QString descLarga;
    QString codigo;
    Dept dept;
    Unit unidad;
    // Callers copy it from kUnits[unidad].tipo, so it agrees with the unit; insertaArticulo
    // decides from it whether stock is kept.
    int tipo;
    QString claveSat;
    TaxClass impuestos;
    // Taxes included, while costo below is without them.
    Currency precio;
    Currency costo;
    // The key of a marcas row, not a position in a table.
    int marca;
  };

  struct Hecho {
    // Together with the members below, what later steps need of an inserted article: packages are
    // built from its code and price, and kits add up its price and cost.
    int clave;
    Currency precio;
    Currency costo;
    QString codigo;
  };

  // The percentages are added, not applied one on top of the other. Beer therefore carries 42.5
  // percent, and its factor is 1.425.
  Currency taxPercent(TaxClass c) const {
    Currency t;
    for (TaxRow r : taxRowsOf(c)) t += taxRate_[r];
    return t;
  }

  // Costs follow from the public price: the price without taxes over the department's margin.
  Currency costFor(Currency precio, TaxClass c, Dept dept, uint32_t h) const {
    const DeptInfo& d = kDepts[dept];
    // The hash picks a whole percentage between the department's two limits. BEBIDAS has 16 and
    // 24, so h % 9 adds 0 to 8 points.
    const double margen = d.margenMin + double(h % uint32_t(d.margenMax - d.margenMin + 1));
    // Worked through for a price of 16.50 with 16 percent tax and a margin of 20: 16.50 / 1.16 is
    // about 14.224, and 14.224 / 1.20 about 11.853, so the cost is 11.85.
    const double neto = precio.toDouble() / (1.0 + taxPercent(c).toDouble() / 100.0);
    // Rounding down keeps the cost from eating into the chosen margin.
    return Currency::fromDouble(neto / (1.0 + margen / 100.0), RoundingMode::Down).roundTo(2, RoundingMode::Down);
  }

  // Four digits: 1000, plus 100 for each department position, plus a counter that starts at 1. The
  // first short code of RECAUDERIA, value 4, is 1401. A department has room for 99 of them before
  // it runs into the next one's range.
  QString nextPlu(Dept dept) { return QString::number(1000 + int(dept) * 100 + ++pluCount_[dept]); }

  QString nextEan(const QString& marca) {
    // Item numbers count separately for each brand and rise by 7: 101, 108, 115. The subscript
    // creates a missing counter at 0, so a brand needs no preparation.
    const int item = 101 + 7 * marcaItems_[marca]++;
    // 750, the brand's four digits and the item padded to five make the 12 digits the check digit
    // is computed from. The first item of the first brand is 750 2101 00101, and becomes
    // 7502101001014.
    const QString digits = QStringLiteral("750") + QString::number(marcaPrefijo_.value(marca)) +
                           QStringLiteral("%1").arg(item, 5, 10, QLatin1Char('0'));
    return digits + gs1CheckDigit(digits);
  }

  // Writes one article and the rows that depend on it: base price, code, suppliers, taxes and
  // stock in each warehouse. Ordinary articles, kits and the service all pass through here. The
  // keys of catalogos() and proveedores() must be loaded. The result is also kept in hechos_ for
  // the kits.
  Hecho insertaArticulo(const Nuevo& a) {
    // Catches two table rows that produce the same text. They would share a GUID, and the second
    // would replace the first in hechos_.
    if (!descripciones_.contains(a.descLarga)) descripciones_.insert(a.descLarga);
    else throw std::logic_error("demo data: repeated description " + a.descLarga.toStdString());
    // Raises the running number and hashes it for the stock figures. The cost was hashed from the
    // same number in another way, so cost and stock do not move together.
    const uint32_t h = mix(uint32_t(++articulos_) * 2654435761U);
    const Currency t = taxPercent(a.impuestos);
    const Currency uno(1);
    const Currency factor = uno + t / Currency(100);
    // Takes the taxes out of the public price: with 16 percent the factor is 1.16, and 16.50
    // becomes about 14.22.
    const Currency neto = a.precio / factor;
    // Price levels 2 and 3 (retail and wholesale) come off the public price; level 4 is cost plus taxes.
    const Currency precio2 = (a.precio * *Currency::parse(QStringLiteral("0.97"))).roundTo(1, RoundingMode::Down);
    // Cut down to one decimal. For a public price of 28.50, level 2 is 27.645 and becomes 27.6;
    // level 3 is 26.22 and becomes 26.2.
    const Currency precio3 = (a.precio * *Currency::parse(QStringLiteral("0.92"))).roundTo(1, RoundingMode::Down);
    // Rounded up to the cent, so that this level never falls below cost plus taxes.
    const Currency precio4 = (a.costo * factor).roundTo(2, RoundingMode::Up);
    // The margin over cost in percent, from the price without taxes. A net price of 12.00 over a
    // cost of 10.00 gives 20. A cost of zero gives 0 instead of a division by zero.
    const Currency porcentaje =
        a.costo.isZero() ? Currency() : Currency::fromDouble((neto.toDouble() / a.costo.toDouble() - 1.0) * 100.0, RoundingMode::Nearest);
    // Only types 0 (bulk) and 3 (pieces and packages) keep stock. Kits and services have N in
    // cantidad_cnt, and their stock, minimum and maximum stay at zero.
    const bool controla = a.tipo == 0 || a.tipo == 3;

    // Stock: whole units, kilos with grams, metres and litres whole; some below their minimum.
    Currency existencia, minimo, maximo;
    // Each range comes from the same hash, so an article has the same stock in each load as long
    // as its running number stays the same.
    switch (a.unidad) {
      case uKilo:
        // Ten raw units are one gram, as the raw value counts ten-thousandths of a kilo. The range
        // runs from 2500 × 10, or 2.500 kg, to 39999 × 10, or 39.999 kg; anything under 3 kg is
        // below the minimum.
        existencia = Currency::fromRaw(int64_t(2500 + h % 37500) * 10);
        minimo = Currency(3);
        maximo = Currency(50);
        break;
      case uLitro:
        // From 10 to 60 litres, which stays above the minimum of 8.
        existencia = Currency(int(10 + h % 51));
        minimo = Currency(8);
        maximo = Currency(80);
        break;
      case uMetro:
        // From 20 to 150 metres, which stays above the minimum of 15.
        existencia = Currency(int(20 + h % 131));
        minimo = Currency(15);
        maximo = Currency(200);
        break;
      default:
        if (controla) {
          // From 3 to 6 pieces, and eight times that, 24 to 48, as the maximum.
          minimo = Currency(int(3 + h % 4));
          maximo = minimo * 8;
          // Each article whose number divides by 19 is put one below its minimum, so there is
          // something to reorder. The others get 4 to 48; shifting the hash by 8 bits draws on
          // other bits than the minimum did, so the two are not tied together.
          existencia = articulos_ % 19 == 0 ? minimo - Currency(1) : Currency(int(4 + (h >> 8) % 45));
        }
        break;
    }

    const int ubicacion = ubicacionKey_[size_t(kDepts[a.dept].ubicacion)];
    // articulos.existencia is written as 0; the quantity itself goes into almacen_existencia, per
    // warehouse, further down. The last cost and the average cost both start at the same figure.
    TZQuery& ins = q(
        "INSERT INTO articulos (desc_corta, desc_larga, precio1, precio2, precio3, precio4, ult_costo, costoprom, desc_auto, "
        "existencia, categoria, departamento, tipo, iva, ieps, fecha_cap, fecha_umov, estatus, unidade, precio_x_porcentaje, "
        "porcentaje_precio, promocion, use_sn, clavesat, catalogo, marca, modelo, color, talla, objetoimpuesto, "
        "claveobjetoimpuesto, guid, minimo, maximo, ubicacion, cantidad_cnt) VALUES (:corta, :larga, :precio1, :precio2, "
        ":precio3, :precio4, :costo, :costo, 'S', 0, :categoria, :departamento, :tipo, :iva, :ieps, :fecha, :fecha, 'A', "
        ":unidad, '0', :porcentaje, 0, '0', :sat, :catalogo, :marca, :modelo, :color, :talla, "
        "'Sí objeto de impuesto.', '02', :guid, :minimo, :maximo, :ubicacion, :cnt) RETURNING clave");
    Currency iva, ieps;
    // Splits the taxes over the article's two percentage columns by the third character of the SAT
    // key: "002" adds to iva and "003" to ieps. Beer ends with 16 and 26.5, snacks with 0 and 8.
    for (TaxRow r : taxRowsOf(a.impuestos)) (kTaxes[r].claveSat[2] == '2' ? iva : ieps) += taxRate_[r];
    set(ins, "corta", shortDescription(a.descLarga));
    set(ins, "larga", a.descLarga);
    set(ins, "precio1", a.precio);
    set(ins, "precio2", precio2);
    set(ins, "precio3", precio3);
    set(ins, "precio4", precio4);
    set(ins, "costo", a.costo);
    set(ins, "categoria", categoriaDefault_);
    set(ins, "departamento", deptKey_[a.dept]);
    set(ins, "tipo", a.tipo);
    set(ins, "iva", iva);
    set(ins, "ieps", ieps);
    set(ins, "fecha", now_);
    set(ins, "unidad", unitKey_[a.unidad]);
    set(ins, "porcentaje", porcentaje);
    set(ins, "sat", a.claveSat);
    set(ins, "catalogo", catalogoDefault_);
    set(ins, "marca", a.marca);
    set(ins, "modelo", modeloDefault_);
    set(ins, "color", colorDefault_);
    set(ins, "talla", tallaDefault_);
    set(ins, "guid", guidFor(QStringLiteral("articulo ") + a.descLarga));
    set(ins, "minimo", minimo);
    set(ins, "maximo", maximo);
    set(ins, "ubicacion", ubicacion);
    set(ins, "cnt", controla ? "S" : "N");
    ins.ExecSQL();
    // The dependent rows below refer to this key, so the article has to be inserted first.
    const int clave = ins.FieldByName(QStringLiteral("clave")).AsInteger();

    // The same rows, in the same order, as saving a new article in the article window.
    insertaPrecio(clave, unitKey_[a.unidad], a.precio);

    TZQuery& cod = q("INSERT INTO codigos (articulo, codigo, tipo) VALUES (:articulo, :codigo, 'P')");
    set(cod, "articulo", clave);
    set(cod, "codigo", a.codigo);
    cod.ExecSQL();

    // The first row is the supplier of the article's department, at the article's own cost.
    TZQuery& prov = q("INSERT INTO articulo_proveedores (articulo, proveedor, costo) VALUES (:articulo, :proveedor, :costo)");
    set(prov, "articulo", clave);
    set(prov, "proveedor", proveedorKey_[size_t(kDepts[a.dept].proveedor)]);
    set(prov, "costo", a.costo);
    prov.ExecSQL();
    // Drinks are also bought from the general distributor, a little dearer.
    if (a.dept == dBebidas && a.tipo == 3) {
      set(prov, "proveedor", proveedorKey_[0]);
      set(prov, "costo", (a.costo * *Currency::parse(QStringLiteral("1.04"))).roundTo(2));
      // Runs the same statement again with only supplier and cost changed; :articulo keeps its
      // value from the first execution. BEBIDAS has another main supplier, so this does not repeat
      // the row above.
      prov.ExecSQL();
    }

    TZQuery& imp = q("INSERT INTO articulosimpuestos (articulo, impuesto) VALUES (:articulo, :impuesto)");
    // One row per tax. An article of two taxes, such as a snack with IVA0 and IEPS8, gets two.
    for (TaxRow r : taxRowsOf(a.impuestos)) {
      set(imp, "articulo", clave);
      set(imp, "impuesto", taxKey_[r]);
      imp.ExecSQL();
    }

    TZQuery& ex = q(
        "INSERT INTO almacen_existencia (cvealmacen, cvearticulo, cveubicacion, existencia, minimo, maximo, cantidad_cnt) "
        "VALUES (:almacen, :articulo, :ubicacion, :existencia, :minimo, :maximo, :cnt)");
    // Each warehouse receives the full quantity, not a share of it: an article with 20 pieces has
    // 40 in a shop with two warehouses.
    for (int almacen : almacenes_) {
      set(ex, "almacen", almacen);
      set(ex, "articulo", clave);
      set(ex, "ubicacion", ubicacion);
      set(ex, "existencia", existencia);
      set(ex, "minimo", minimo);
      set(ex, "maximo", maximo);
      set(ex, "cnt", controla ? "S" : "N");
      ex.ExecSQL();
    }
    Hecho hecho{clave, a.precio, a.costo, a.codigo};
    // Kits find their parts here by long description. Kits are entered as well, so one could be
    // part of a later kit.
    hechos_.insert(a.descLarga, hecho);
    return hecho;
  }

  // One row per article and unit: insertaArticulo writes the base unit's price, and
  // equivalenciasPendientes() adds one for each package.
  void insertaPrecio(int articulo, int unidad, Currency precio) {
    TZQuery& p = q("INSERT INTO precios (articulo, unidad, precio) VALUES (:articulo, :unidad, :precio)");
    set(p, "articulo", articulo);
    set(p, "unidad", unidad);
    set(p, "precio", precio);
    p.ExecSQL();
  }

  // An article that also sells in packages, kept until all lines are inserted. It holds copies, so
  // it does not depend on hechos_ or on the table row.
  struct EquivPendiente {
    Hecho articulo;
    Unit unidadBase;
    std::vector<Equiv> equivs;
  };

  void articulos() {
    // Spreads the prices between brands by position in the line; a fifth brand would start again
    // at 1.00. A price of 28.50 gives 28.50, then 26.79 and 30.21, which toHalf turns into 27.00
    // and 30.00.
    static const double kFactorMarca[] = {1.00, 0.94, 1.06, 0.90};
    for (const Line& line : lines()) {
      // A list with one blank text replaces an empty list, so the loops below still run once.
      const std::vector<const char*> variantes = line.variantes.empty() ? std::vector<const char*>{""} : line.variantes;
      const std::vector<const char*> marcas = line.marcas.empty() ? std::vector<const char*>{""} : line.marcas;
      for (const char* variante : variantes) {
        for (size_t m = 0; m < marcas.size(); ++m) {
          for (size_t s = 0; s < line.sizes.size(); ++s) {
            const QString marca = QString::fromUtf8(marcas[m]);
            QStringList partes{QString::fromUtf8(line.producto), QString::fromUtf8(variante), marca,
                               line.unidad == uPieza ? QString::fromUtf8(line.sizes[s].texto) : QString()};
            // Blank parts are taken out before joining, otherwise double spaces would appear and
            // kit parts would not match. Lines by weight or measure have no size in the text, so
            // two sizes in such a line would give the same description and insertaArticulo would
            // throw.
            partes.removeAll(QString());
            Nuevo a;
            a.descLarga = partes.join(QLatin1Char(' '));
            a.dept = line.dept;
            a.unidad = line.unidad;
            a.tipo = kUnits[line.unidad].tipo;
            a.claveSat = QString::fromUtf8(line.claveSat);
            a.impuestos = line.impuestos;
            // Pieces go to the nearest half peso; prices per kilo, litre or metre keep their
            // cents. A ham at 159.00 costs 149.46 in its second brand.
            a.precio = line.unidad == uPieza ? toHalf(line.sizes[s].precio * kFactorMarca[m % 4])
                                             : cents(std::llround(line.sizes[s].precio * kFactorMarca[m % 4] * 100.0));
            // articulos_ + 1 is the number insertaArticulo is about to assign, so cost and stock
            // are both tied to the same article.
            a.costo = costFor(a.precio, a.impuestos, a.dept, mix(uint32_t(articulos_ + 1)));
            a.marca = marca.isEmpty() ? marcaDefault_ : marcaKey_.value(marca);
            // Packaged goods carry their EAN-13; what is weighed, measured or made here gets a short code.
            a.codigo = (marca.isEmpty() || line.unidad != uPieza) ? nextPlu(line.dept) : nextEan(marca);
            const Hecho hecho = insertaArticulo(a);
            std::vector<Equiv> equivs;
            for (const Equiv& e : line.equivalencias)
              if (e.size == int(s)) equivs.push_back(e);
            // Only sizes with at least one package are queued. In the beer line both packages
            // belong to the first size, so they stay together in one entry.
            if (!equivs.empty()) pendientes_.push_back({hecho, line.unidad, equivs});
          }
        }
      }
    }
  }

  // Boxes and packs: their own GTIN-14 (the article's EAN with a packaging indicator), their
  // own price row, a little cheaper per unit than loose.
  void equivalenciasPendientes() {
    TZQuery& e = q(
        "INSERT INTO equivalencias (articulo, unidad_equi, guid, cantidad_equi, unidad_base, cantidad_base, codigo, use_porc, "
        "porcentaje, costo_equi) VALUES (:articulo, :unidad, :guid, 1, :base, :cantidad, :codigo, '0', 0, 0)");
    for (const EquivPendiente& p : pendientes_) {
      // Starts again at 1 for each article, so a second package gets 2. The indicator is what
      // keeps the codes of a pack and a box apart.
      int indicador = 1;
      for (const Equiv& eq : p.equivs) {
        // The EAN's own check digit is dropped and a new one computed, since the leading indicator
        // changes the sum: 7502120001019 gives 1750212000101, whose check digit is 6. This needs a
        // 13-digit code, so packages belong only to branded lines sold by the piece; a short code
        // would give a code of the wrong length.
        const QString digits = QString::number(indicador++) + p.articulo.codigo.left(12);
        const QString codigo = digits + gs1CheckDigit(digits);
        const double descuento = eq.unidad == uCaja ? 0.94 : 0.96;
        // A pack of 6 of an 18.00 article: 18.00 × 6 × 0.96 = 103.68, rounded to 103.50. A box
        // takes 0.94 instead.
        const Currency precio = toHalf(p.articulo.precio.toDouble() * eq.cantidad * descuento);
        set(e, "articulo", p.articulo.clave);
        set(e, "unidad", unitKey_[eq.unidad]);
        set(e, "guid", guidFor(QStringLiteral("equivalencia ") + codigo));
        set(e, "base", unitKey_[p.unidadBase]);
        set(e, "cantidad", Currency(eq.cantidad));
        set(e, "codigo", codigo);
        e.ExecSQL();
        // The package's price stands in precios under its own unit, because the equivalencias row
        // holds only the conversion and the code.
        insertaPrecio(p.articulo.clave, unitKey_[eq.unidad], precio);
      }
    }
  }

  // Adds the kits as articles made of articles already inserted, and then the one service. It must
  // run after articulos(), which fills hechos_.
  void kitsDemo() {
    int n = 0;
    for (const Kit& kit : kits()) {
      Currency suma, costo;
      std::vector<std::pair<Hecho, int>> partes;
      for (const KitPart& parte : kit.partes) {
        const QString desc = QString::fromUtf8(parte.descLarga);
        // Stops the load when a description in kits() matches no article, before anything of that
        // kit is written.
        if (!hechos_.contains(desc)) throw std::logic_error("demo data: kit part not found " + desc.toStdString());
        const Hecho h = hechos_.value(desc);
        suma += h.precio * int64_t(parte.cantidad);
        costo += h.costo * int64_t(parte.cantidad);
        partes.push_back({h, parte.cantidad});
      }
      Nuevo a;
      a.descLarga = QString::fromUtf8(kit.nombre);
      // Kits take 9001, 9002 and so on, well above the short codes that nextPlu hands out.
      a.codigo = QString::number(9001 + n++);
      a.dept = kit.dept;
      a.unidad = uKit;
      a.tipo = kUnits[uKit].tipo;
      a.claveSat = QString::fromUtf8(kit.claveSat);
      a.impuestos = kit.impuestos;
      // Five percent less than the parts bought one by one. The parts of DESPENSA BASICA add up to
      // 226.00; 95 percent is 214.70, rounded to 214.50.
      a.precio = toHalf(suma.toDouble() * 0.95);
      // The cost carries no discount: it is the plain sum of the parts' costs.
      a.costo = costo;
      a.marca = marcaDefault_;
      const Hecho k = insertaArticulo(a);
      // Here clave is the kit's article key and articulo the part's. precio is the part's normal
      // price for one unit, so these rows add up to more than the kit's own price.
      TZQuery& j = q("INSERT INTO juegos (clave, articulo, cantidad, precio) VALUES (:kit, :articulo, :cantidad, :precio)");
      for (const auto& [parte, cantidad] : partes) {
        set(j, "kit", k.clave);
        set(j, "articulo", parte.clave);
        set(j, "cantidad", Currency(cantidad));
        set(j, "precio", parte.precio);
        j.ExecSQL();
      }
    }

    // Photocopies have no stock: the cashier types the amount.
    Nuevo c;
    c.descLarga = QStringLiteral("COPIA FOTOSTATICA");
    c.codigo = QStringLiteral("9101");
    c.dept = dPapeleria;
    c.unidad = uServicio;
    c.tipo = kUnits[uServicio].tipo;
    c.claveSat = QStringLiteral("01010101");
    c.impuestos = cIva16;
    c.precio = cents(100);
    c.costo = cents(35);
    c.marca = marcaDefault_;
    // Inserted last, with price 1.00 and cost 0.35. As type 2 it keeps no stock, and its margin
    // over cost comes to about 146 percent.
    insertaArticulo(c);
  }

  // --- customers with credit, and the shop's seller
  void clientes() {
    struct Cliente {
      const char* nombre;
      const char* empresa;
      const char* rfc;
      const char* regimen;
      const char* usoClave;
      const char* uso;
      const char* calle;
      const char* colonia;
      const char* cp;
      const char* telefono;
      const char* correo;
      int precio;
      int descuento;
      int limite;
      // Blank for a customer without a card, who then gets neither card number nor expiry date.
      const char* credencial;
    };
    static const Cliente kClientes[] = {
        {"XOCHILT CASAS CHAVEZ", "", "CACX7605101P8", "612", "G03", "Gastos en general.", "CALLE MORELOS 45", "CENTRO", "76800",
         "4271180022", "xcasas@correo.example", 1, 0, 5000, ""},
        {"KARLA FUENTE NOLASCO", "", "FUNK671228PH6", "612", "G01", "Adquisición de mercancías.", "AV. CENTRAL 210",
         "VALLE DE ORO", "76802", "4271190318", "kfuente@correo.example", 2, 0, 3000, ""},
        {"MARIA OLIVIA MARTINEZ SAGAZ", "MISCELANEA EL SOL", "MASO451221PM4", "612", "G01", "Adquisición de mercancías.",
         "PRIV. DEL SOL 12", "SAN CAYETANO", "76806", "4271277045", "miscelanea.elsol@correo.example", 3, 0, 10000, ""},
        {"JOSE LUIS HERNANDEZ ROBLES", "", "", "", "", "", "CALLE HIDALGO 301", "CENTRO", "76800", "4271035566", "", 1, 5, 1500,
         "SOCIO0001"},
        {"ROSA MARIA GUTIERREZ PEÑA", "", "", "", "", "", "AND. LAS FLORES 7", "LOMA LINDA", "76807", "4271442890", "", 1, 0, 800, ""},
    };
    TZQuery& c = q(
        "INSERT INTO clientes (nombre, empresa, rfc, calle, colonia, localidad, estado, cp, telefono, ecorreo, rfcemp, calleemp, "
        "coloniaemp, localidademp, municipioemp, estadoemp, paisemp, cpemp, telemp, correoemp, claveregimenfiscal, usocfdi, "
        "claveusocfdi, credencial, vencimcreden, precio, descuento, limitecredito, fechacap, fechaumov, acumulado, saldoafavor) "
        "VALUES (:nombre, :empresa, :rfc, :calle, :colonia, 'SAN JUAN DEL RIO', 'QUERETARO', :cp, :telefono, :correo, :rfcemp, "
        ":calleemp, :coloniaemp, :localidademp, :municipioemp, :estadoemp, :paisemp, :cpemp, :telemp, :correoemp, :regimen, "
        ":uso, :usoclave, :credencial, :vence, :precio, :descuento, :limite, :fecha, :fecha, 0, 0)");
    for (const Cliente& k : kClientes) {
      // Having an RFC decides whether the customer gets invoicing data at all.
      const bool fiscal = *k.rfc != '\0';
      // Fills an invoicing column or sets it to NULL. The clearing is needed because the statement
      // is reused: without it, a customer with no RFC would keep the tax data of the customer
      // inserted before.
      const auto opt = [&](const char* name, const char* value) {
        if (fiscal) set(c, name, value);
        else c.ParamByName(QLatin1String(name)).Clear();
      };
      set(c, "nombre", k.nombre);
      set(c, "empresa", k.empresa);
      set(c, "rfc", k.rfc);
      set(c, "calle", k.calle);
      set(c, "colonia", k.colonia);
      set(c, "cp", k.cp);
      set(c, "telefono", k.telefono);
      set(c, "correo", k.correo);
      // The invoicing address repeats the personal one, so each customer's address appears once in
      // the table above.
      opt("rfcemp", k.rfc);
      opt("calleemp", k.calle);
      opt("coloniaemp", k.colonia);
      opt("localidademp", "SAN JUAN DEL RIO");
      opt("municipioemp", "SAN JUAN DEL RIO");
      opt("estadoemp", "QUERETARO");
      opt("paisemp", "México");
      opt("cpemp", k.cp);
      opt("telemp", k.telefono);
      opt("correoemp", k.correo);
      opt("regimen", k.regimen);
      opt("uso", k.uso);
      opt("usoclave", k.usoClave);
      if (*k.credencial) {
        set(c, "credencial", k.credencial);
        set(c, "vence", now_.date().addYears(1));
      } else {
        // Cleared for the same reason: the customer after the card holder would otherwise inherit
        // the card and its date.
        c.ParamByName(QStringLiteral("credencial")).Clear();
        c.ParamByName(QStringLiteral("vence")).Clear();
      }
      set(c, "precio", k.precio);
      set(c, "descuento", Currency(k.descuento));
      set(c, "limite", Currency(k.limite));
      set(c, "fecha", now_.date());
      // accumulated points and balance are written as 0 in the statement itself, so no customer
      // starts with either.
      c.ExecSQL();
    }
  }

  void vendedores() {
    TZQuery& v = q("INSERT INTO vendedores (nombre) VALUES (:nombre)");
    // Only the name is given; the key and other columns are left to the database.
    for (const char* nombre : {"MARTHA LOPEZ RAMIREZ", "PEDRO SANCHEZ OLVERA"}) {
      set(v, "nombre", nombre);
      v.ExecSQL();
    }
  }

  // Borrowed from the caller, who also owns the transaction.
  TZConnection& conn_;
  QDateTime now_;
  // Keyed by the SQL text itself, so two places with the same text share one query and its
  // parameters.
  std::map<std::string, std::unique_ptr<TZQuery>> queries_;
  // This array and the next two hold database keys by enum value, and stay 0 until catalogos()
  // fills them.
  int deptKey_[DeptCount] = {};
  int unitKey_[UnitCount] = {};
  int taxKey_[TaxRowCount] = {};
  Currency taxRate_[TaxRowCount];
  // Keys in the order of kUbicaciones; proveedorKey_ does the same for kProveedores.
  std::vector<int> ubicacionKey_;
  std::vector<int> almacenes_;
  std::vector<int> proveedorKey_;
  QHash<QString, int> marcaKey_;
  // The four digits of each brand's EAN codes. Its size also provides the next number, so nothing
  // may be removed from it.
  QHash<QString, int> marcaPrefijo_;
  QHash<QString, int> marcaItems_;
  int pluCount_[DeptCount] = {};
  int categoriaDefault_ = 0, catalogoDefault_ = 0, marcaDefault_ = 0, modeloDefault_ = 0, colorDefault_ = 0, tallaDefault_ = 0;
  // The number of articles inserted so far, kits and the service included. Costs and stocks are
  // derived from it, so skipping or repeating a number changes the data.
  int articulos_ = 0;
  QSet<QString> descripciones_;
  QHash<QString, Hecho> hechos_;
  // Filled by articulos() and read by equivalenciasPendientes().
  std::vector<EquivPendiente> pendientes_;
};

}  // namespace

// Loads the shop entirely or not at all. Any exception, from the database or from the checks on
// the tables, rolls everything back and reaches the caller unchanged.
void LoadDemoData(db::TZConnection& connection) {
  connection.StartTransaction();
  try {
    // The Loader is a temporary, so its cached queries are destroyed at the end of this statement,
    // before the commit, or before the rollback when run() throws.
    Loader(connection).run();
    connection.Commit();
  } catch (...) {
    connection.Rollback();
    throw;
  }
}

} // namespace setup
