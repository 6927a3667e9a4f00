// Code entry of the sales screen: a typed or scanned code becomes a priced line of the current
// ticket, stored at once in its open-ticket row; loyalty cards and customer credentials; the
// quantity and amount prompts of a line and the removal of a line.
//
// The look-ups of the code entry run on every scan: each statement is prepared once per
// screen (a child object of the screen keeps them) and run with bound values.
#include "sales/screen/Ventas.h"

#include "catalogue/articles/Articulos.h"
#include "catalogue/ReglasCatalogo.h"
#include "core/users/Autoriza.h"
#include "core/devices/BasculaUnit.h"
#include "core/dialogs/Cantidad.h"
#include "core/Mensajes.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/motor/MotorPrecios.h"
#include "sales/motor/VentaGuardado.h"
#include "sales/screen/VentasAreas.h"
#include "sales/screen/VentasRejilla.h"

#include <QComboBox>
#include <QDate>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Ventas {

namespace {

using money::RoundingMode;

using VentasTypes::kDevolucion;
const QString kErrorCantidad = QStringLiteral("Error en Cantidad");
const QString kCantidadIncorrecta = QStringLiteral("La cantidad es Incorrecta!!!");
const QString kNivelSinPrecio = QStringLiteral("El artículo no tiene precio en el nivel seleccionado.");

// Lengths of the columns the typed code is compared with: CODIGOS.CODIGO and
// EQUIVALENCIAS.CODIGO; CLIENTES.CREDENCIAL and PUNTOS.IDCARD; TAECELPRODUCTOS.CODIGO.
// Scanners of 2D and GS1 symbols give longer texts, which name nothing stored.
constexpr int kLargoCodigo = 20;
constexpr int kLargoCredencial = 30;
constexpr int kLargoCodigoRecarga = 50;

// The statements of the code entry, prepared once for the life of the screen.
class TConsultasCodigo : public QObject {
public:
  static inline const QString kNombre = QStringLiteral("ConsultasCodigo");

  TConsultasCodigo(QObject* parent, db::TZConnection& conexion) : QObject(parent), FConexion(conexion)
  {
    setObjectName(kNombre);
  }

  // The query of that SQL text, closed and ready for its parameters.
  db::TZQuery& Consulta(const QString& sql)
  {
    std::unique_ptr<db::TZQuery>& q = FConsultas[sql];
    if (!q) {
      q = std::make_unique<db::TZQuery>(&FConexion);
      q->SQL.setText(sql);
    }
    q->Close();
    return *q;
  }

  // Whether the top-up products table is in this database (looked up once).
  bool TieneRecargas()
  {
    if (!FRecargas)
      FRecargas = db::TSql(FConexion, QStringLiteral("SELECT 1 FROM RDB$RELATIONS "
                                                     "WHERE RDB$RELATION_NAME = 'TAECELPRODUCTOS'"))
                      .Escalar()
                      .isValid();
    return *FRecargas;
  }

private:
  db::TZConnection& FConexion;
  std::map<QString, std::unique_ptr<db::TZQuery>> FConsultas;
  std::optional<bool> FRecargas;
};

TConsultasCodigo& Consultas(TfrmVentas& f)
{
  // A scan runs several of them: the last screen's set is at hand without searching the
  // screen's children (hundreds of widgets) by name each time.
  static QPointer<TConsultasCodigo> ultimas;
  if (ultimas && ultimas->parent() == &f)
    return *ultimas;
  QObject* o = f.findChild<QObject*>(TConsultasCodigo::kNombre, Qt::FindDirectChildrenOnly);
  if (!o)
    o = new TConsultasCodigo(&f, dm::dmDatos->sqlBase);
  ultimas = static_cast<TConsultasCodigo*>(o);
  return *ultimas;
}

bool EsDevolucion(const TfrmVentas& f) { return f.txtComprobante->text() == kDevolucion; }

void SuenaError(const ConfigVentas::TConfigVentas& Config)
{
  if (Config.PlaySound)
    rezFunc::ReproduceSonido(rezConsts::sSonidoError);
}

// A number the cashier typed: "." is the decimal separator whatever the machine's locale.
std::optional<Currency> LeeNumero(const QString& texto) { return Currency::parse(texto.trimmed()); }

// Digits with an optional sign and decimals: a number, though maybe one
// too large for an amount.
bool EsNumeroEscrito(const QString& texto)
{
  static const QRegularExpression numero(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]*)?$"));
  return numero.match(texto.trimmed()).hasMatch();
}

// Whether a line of that price and quantity has an amount the ticket can hold.
bool CabeImporte(Currency precio, Currency cantidad)
{
  try {
    (void)(precio * cantidad);
    return true;
  } catch (const std::overflow_error&) {
    return false;
  }
}

// A value of the number prompt: typed decimals come back exactly.
Currency DeDoble(double v) { return Currency::fromDouble(v, RoundingMode::Nearest); }

// The article of the working warehouse that a code names.
struct TArticuloEncontrado {
  int Clave = 0;
  QString Descripcion;
  int Tipo = 0;
  bool DescuentoAutomatico = false;
  bool ControlInventario = true;
  int Categoria = 0;
  int Departamento = 0;
  Currency Precios[4];
  Currency Costo, CostoPromedio, Existencia;
  bool UseSN = false;
  QString Codigo;
  QString NombreUnidad;
  int Unidad = 0;
  Currency MargenUtilidad;
  bool PrecioPorMargen = false;
  QString ClaveSat, ClaveObjetoImpuesto;
};

// The code is read first through its index, then the article by its key: the engine never
// chooses to read every article or stock row of the warehouse, whatever its statistics say.
std::optional<TArticuloEncontrado> BuscaArticulo(TfrmVentas& f, const QString& codigo)
{
  if (!rezFunc::CabeEnColumna(codigo, kLargoCodigo))
    return std::nullopt;
  // The code's row holds the article key and the code as stored; the article is then read by
  // its key alone.
  db::TZQuery& c =
      Consultas(f).Consulta(QStringLiteral("SELECT FIRST 1 articulo, codigo FROM codigos WHERE codigo = :codigo"));
  c.ParamByName(QStringLiteral("codigo")).setAsString(codigo);
  c.Open();
  if (c.IsEmpty() || c.Fields(0).IsNull())
    return std::nullopt;
  const int clave = c.Fields(0).AsInteger();
  const QString codigoGuardado = c.Fields(1).AsString().trimmed();
  c.Close();
  db::TZQuery& q = Consultas(f).Consulta(QStringLiteral(
      "SELECT a.clave, a.desc_larga, a.tipo, a.desc_auto, ae.cantidad_cnt, a.categoria, a.departamento, a.precio1, "
      "a.precio2, a.precio3, a.precio4, a.ult_costo, a.costoprom, ae.existencia, a.Use_SN, u.nombre, "
      "u.clave as unidad, a.porcentaje_precio, a.precio_x_porcentaje, a.ClaveSat, a.ClaveObjetoImpuesto "
      "FROM articulos a "
      "JOIN almacen_existencia ae ON (ae.cveArticulo = a.clave) "
      "JOIN unidades u ON (u.clave = a.unidade) "
      "WHERE a.clave = :clave AND a.estatus = 'A' AND a.tipo <> 4 "
      "AND ae.CveAlmacen = :almacen"));
  q.ParamByName(QStringLiteral("clave")).setAsInteger(clave);
  q.ParamByName(QStringLiteral("almacen")).setAsInteger(f.Config.cveAlmacenTrabajo);
  q.Open();
  if (q.IsEmpty())
    return std::nullopt;
  TArticuloEncontrado a;
  auto campo = [&q](const char* nombre) -> db::TZField& { return q.FieldByName(QString::fromLatin1(nombre)); };
  a.Clave = campo("clave").AsInteger();
  a.Descripcion = campo("desc_larga").AsString().trimmed();
  a.Tipo = campo("tipo").AsInteger();
  a.DescuentoAutomatico = campo("desc_auto").AsString().trimmed().startsWith(QLatin1Char('S'));
  // A stock row without the mark counts as controlled.
  const QString cnt = campo("cantidad_cnt").AsString().trimmed();
  a.ControlInventario = cnt.isEmpty() || cnt.startsWith(QLatin1Char('S'));
  a.Categoria = campo("categoria").AsInteger();
  a.Departamento = campo("departamento").AsInteger();
  a.Precios[0] = campo("precio1").AsCurrency();
  a.Precios[1] = campo("precio2").AsCurrency();
  a.Precios[2] = campo("precio3").AsCurrency();
  a.Precios[3] = campo("precio4").AsCurrency();
  a.Costo = campo("ult_costo").AsCurrency();
  a.CostoPromedio = campo("costoprom").AsCurrency();
  a.Existencia = campo("existencia").AsCurrency();
  a.UseSN = campo("Use_SN").AsString().trimmed() == QLatin1String("1");
  a.Codigo = codigoGuardado;
  a.NombreUnidad = campo("nombre").AsString().trimmed();
  a.Unidad = campo("unidad").AsInteger();
  a.MargenUtilidad = campo("porcentaje_precio").AsCurrency();
  a.PrecioPorMargen = campo("precio_x_porcentaje").AsString().trimmed() == QLatin1String("1");
  a.ClaveSat = campo("ClaveSat").AsString().trimmed();
  a.ClaveObjetoImpuesto = campo("ClaveObjetoImpuesto").AsString().trimmed();
  return a;
}

// The equivalence unit a code names: its unit, the unit's name and the article's own code.
struct TEquivalenciaEncontrada {
  int Unidad = 0;
  QString NombreUnidad;
  QString CodigoArticulo;
};

std::optional<TEquivalenciaEncontrada> BuscaEquivalencia(TfrmVentas& f, const QString& codigo)
{
  if (!rezFunc::CabeEnColumna(codigo, kLargoCodigo))
    return std::nullopt;
  db::TZQuery& q = Consultas(f).Consulta(QStringLiteral(
      "select e.ARTICULO, e.CANTIDAD_EQUI, e.CODIGO, e.UNIDAD_BASE, e.UNIDAD_EQUI, c.Codigo as cveArticulo, "
      "u.nombre as nombreUnidad "
      "FROM EQUIVALENCIAS e "
      "left join CODIGOS c On (e.articulo = c.articulo) "
      "left join unidades u on (u.clave = e.unidad_equi) "
      "LEFT JOIN Articulos a on (e.Articulo = a.clave) "
      "where e.Codigo = :codigo And a.estatus = 'A'"));
  q.ParamByName(QStringLiteral("codigo")).setAsString(codigo);
  q.Open();
  if (q.IsEmpty())
    return std::nullopt;
  TEquivalenciaEncontrada e;
  e.Unidad = q.FieldByName(QStringLiteral("UNIDAD_EQUI")).AsInteger();
  e.NombreUnidad = q.FieldByName(QStringLiteral("nombreUnidad")).AsString().trimmed();
  e.CodigoArticulo = q.FieldByName(QStringLiteral("cveArticulo")).AsString().trimmed();
  return e;
}

bool ExcluidoDE(TfrmVentas& f, int articulo, int unidad)
{
  db::TZQuery& q = Consultas(f).Consulta(
      QStringLiteral("Select articulo from ArticulosExcluidosDE Where articulo = :articulo AND unidad = :unidad"));
  q.ParamByName(QStringLiteral("articulo")).setAsInteger(articulo);
  q.ParamByName(QStringLiteral("unidad")).setAsInteger(unidad);
  q.Open();
  return !q.IsEmpty();
}

void CargaUnidades(TfrmVentas& f, TArticuloItem& r)
{
  r.EqManager().Clear();
  db::TZQuery& q = Consultas(f).Consulta(QStringLiteral(
      "SELECT DISTINCT p.articulo, p.unidad, p.precio, u.nombre FROM precios p "
      "Left Join Unidades u ON (u.CLAVE = p.UNIDAD) WHERE p.articulo = :articulo ORDER BY u.clave"));
  q.ParamByName(QStringLiteral("articulo")).setAsInteger(r.Clave);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    VentasTypes::TEquivalencia* e = r.EqManager().Add();
    e->Nombre = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
    e->Unidad = q.FieldByName(QStringLiteral("unidad")).AsInteger();
    e->Articulo = QString::number(r.Clave);
  }
}

void CargaImpuestos(TfrmVentas& f, TArticuloItem& r)
{
  r.ImpuestosManager().Clear();
  db::TZQuery& q = Consultas(f).Consulta(QStringLiteral(
      "SELECT i.clave, i.nombre, i.impuesto, i.tipofactor, i.ValorTasaOCuota, i.ClaveSat "
      "FROM ArticulosImpuestos a LEFT JOIN Impuestos i ON (a.Impuesto = i.CLave) "
      "WHERE a.Articulo = :articulo ORDER BY nombre"));
  q.ParamByName(QStringLiteral("articulo")).setAsInteger(r.Clave);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    ImpuestosTypes::TImpuesto* i = r.ImpuestosManager().Add();
    i->SetClave(q.FieldByName(QStringLiteral("clave")).AsInteger());
    i->SetNombre(q.FieldByName(QStringLiteral("nombre")).AsString().trimmed());
    i->SetImpuesto(q.FieldByName(QStringLiteral("impuesto")).AsCurrency());
    i->SetTipoFactor(q.FieldByName(QStringLiteral("tipofactor")).AsString().trimmed());
    i->SetClaveSat(q.FieldByName(QStringLiteral("ClaveSat")).AsString().trimmed());
  }
  if (q.IsEmpty()) {
    r.SatStates.Exclude(VentasTypes::arAssignedImpuestos);
    r.SatStates.Include(VentasTypes::arNoAssignedImpuestos);
    if (r.SatStates.Contains(VentasTypes::arAssignedClaveObjetoImpuesto02))
      r.SatStates.Include(VentasTypes::arNoAssignedImpuestos02);
  } else {
    r.SatStates.Include(VentasTypes::arAssignedImpuestos);
    r.SatStates.Exclude(VentasTypes::arNoAssignedImpuestos);
    r.SatStates.Exclude(VentasTypes::arNoAssignedImpuestos02);
  }
}

void EstadosSat(TArticuloItem& r)
{
  using namespace VentasTypes;
  if (!r.ClaveSat.isEmpty()) {
    r.SatStates.Include(arAssignedClaveSat);
    r.SatStates.Exclude(arNoAssignedClaveSat);
  } else {
    r.SatStates.Include(arNoAssignedClaveSat);
    r.SatStates.Exclude(arAssignedClaveSat);
  }
  if (!r.ClaveObjetoImpuesto.isEmpty()) {
    r.SatStates.Include(arAssignedClaveObjetoImpuesto);
    r.SatStates.Exclude(arNoAssignedClaveObjetoImpuesto);
  } else {
    r.SatStates.Include(arNoAssignedClaveObjetoImpuesto);
    r.SatStates.Exclude(arAssignedClaveObjetoImpuesto);
  }
  if (r.ClaveObjetoImpuesto.compare(QLatin1String("02"), Qt::CaseInsensitive) == 0)
    r.SatStates.Include(arAssignedClaveObjetoImpuesto02);
}

// Whether the unit is weighed on the scale (table UseBascula); none: as the line had it.
std::optional<bool> UsaBascula(TfrmVentas& f, int unidad)
{
  db::TZQuery& q = Consultas(f).Consulta(QStringLiteral("SELECT Use FROM UseBascula WHERE unidad = :unidad"));
  q.ParamByName(QStringLiteral("unidad")).setAsInteger(unidad);
  q.Open();
  if (q.IsEmpty())
    return std::nullopt;
  return q.Fields(0).AsInteger() == 1;
}

// The card's row of table puntos, created the first time the card is seen. The ticket takes
// the card with its key, balance and last-purchase date; the header shows the card and its
// balance. A card that cannot be read (the engine's error reaches the caller) changes neither:
// the ticket keeps the card it had, as its stored rows do.
// True when the card had bought before (a last-purchase date).
bool LeeTarjeta(TfrmVentas& f, TVenta& venta, const QString& tarjeta)
{
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  db::TTransaccion tr(conn);
  db::TSql sel(conn, VentaGuardado::SqlTarjeta());
  sel.p(QStringLiteral("idcard"), tarjeta);
  db::TZQuery* q = &sel.Abre();
  if (q->IsEmpty()) {
    // A new card is created under the catalogue's lock (card numbers are codes of this box, as
    // article codes are), looked up again as committed: a register creating the same card
    // meanwhile is waited for and its row taken, so the card's points stay on one row.
    ReglasCatalogo::BloqueaCatalogo(conn);
    q = &sel.Abre();
  }
  int clave = 0;
  Currency puntos;
  QDateTime fechaUVenta;
  bool compro = false;
  if (q->IsEmpty()) {
    db::TSql ins(conn, QStringLiteral("INSERT INTO puntos (puntos, uventa, idCard, fechauventa) "
                                      "VALUES (0, null, :idcard, null) RETURNING clave"));
    ins.p(QStringLiteral("idcard"), tarjeta).Ejecuta();
    clave = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
  } else {
    clave = q->FieldByName(QStringLiteral("clave")).AsInteger();
    puntos = q->FieldByName(QStringLiteral("puntos")).AsCurrency();
    const db::TZField& fecha = q->FieldByName(QStringLiteral("fechauventa"));
    compro = !fecha.IsNull();
    if (compro)
      fechaUVenta = fecha.AsDateTime();
  }
  tr.Commit();
  venta.IDCard = tarjeta;
  venta.CveIDCard = clave;
  venta.MonederoElectronico = puntos;
  venta.FechaUVenta = fechaUVenta;
  f.lblCardID->show();
  f.txtCardID->setText(tarjeta);
  f.txtCardID->show();
  f.lblPuntos->setText(f.Config.sMsgPuntos + ui::FormatCurr(QStringLiteral("$#,##0.00"), venta.MonederoElectronico));
  f.lblPuntos->show();
  return compro;
}

// The number prompt of a line's amount: a not-stocked line, or the delivery-service line.
void PideImporteRenglon(TfrmVentas& f)
{
  TArticuloItem* r = f.CurrentTicket ? f.CurrentTicket->FocusedItem : nullptr;
  if (!r) {
    f.CodigoFoco();
    return;
  }
  if (rezConsts::bBascula && r->Tipo == 0 && !f.Config.PesoManual)
    return;   // the scale gives the quantity of a weighed line
  Cantidad::TfrmCantidad dlg(&f);
  dlg.sTitulo = QStringLiteral("Importe");
  dlg.bDecimales = true;
  // The amount typed is the line's price before card commission, which the line adds to it:
  // the prompt offers that price, so accepting it leaves the line as it is.
  dlg.rCantidad = VentasTypes::PrecioSinComision(*r).toDouble();
  if (ui::ExecModal(dlg) == QDialog::Accepted && dlg.rCantidad > 0) {
    if (!f.CabeCambio(r, [&](TArticuloItem& p) {
          VentasTypes::FijaPrecio(p, DeDoble(dlg.rCantidad));
          f.Motor->AplicaDescuentoVolumen(p);
        })) {
      f.CodigoFoco();
      return;
    }
    // Both prices: the line price is always recomputed from its base price.
    VentasTypes::FijaPrecio(*r, DeDoble(dlg.rCantidad));
    f.Motor->AplicaDescuentoVolumen(*r);
    f.PreciaRenglon(*r);
  }
  f.CodigoFoco();
}

// A weighed line takes its quantity from the scale, not from the quantity prompt.
bool PesadaEnBascula(const TfrmVentas& f, const TArticuloItem& r)
{
  return r.Tipo == 0 && rezConsts::bBascula && !f.Config.PesoManual;
}

// The quantity prompt of a line of the current ticket. With Verifica the stock check runs on
// the quantity accepted, and one the stock refuses leaves the line as it was (F7); without it
// the caller checks the line as the prompt leaves it (a line just scanned, which the stock
// check may still refuse whole).
void PideCantidadRenglon(TfrmVentas& f, TArticuloItem& r, bool Verifica)
{
  const bool devolucion = EsDevolucion(f);
  Cantidad::TfrmCantidad dlg(&f);
  dlg.sTitulo = QStringLiteral("Cantidad");
  dlg.rCantidad = r.Cantidad.toDouble();
  dlg.SetDecimales(3);
  dlg.bDecimales = r.Tipo == 0 || r.IsEquivalencia;
  if (ui::ExecModal(dlg) != QDialog::Accepted)
    return;
  if (devolucion && dlg.rCantidad < 0) {
    // A return takes back 0 or more of what was sold: a negative quantity would take the goods
    // out of stock, refund a negative amount and leave the customer more to return than sold.
    SuenaError(f.Config);
    ui::MessageBox(QStringLiteral("La cantidad a devolver no puede ser negativa."), kErrorCantidad,
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  if (!(dlg.rCantidad > 0 || devolucion) ||
      !f.CabeCambio(&r, [&](TArticuloItem& p) {
        p.Cantidad = DeDoble(dlg.rCantidad);
        f.AplicaMultiPrecio(p);
        f.Motor->AplicaDescuentoVolumen(p);
      }))
    return;
  TVenta& venta = r.Parent ? *r.Parent : *f.CurrentTicket;
  // The quantity typed is the line's: a weight still asked for it does not replace it later.
  VentasRejilla::DescartaPesoPedido(f, r);
  const Currency anterior = r.Cantidad;
  r.Cantidad = DeDoble(dlg.rCantidad);
  f.AplicaMultiPrecio(r);
  f.Motor->AplicaDescuentoVolumen(r);
  if (Verifica) {
    f.Motor->VerificaExistencia(venta, r);
    if (f.Motor->bEliminaArtSinExistencia) {
      // Stock may not go negative: the line keeps the quantity it had.
      f.Motor->bEliminaArtSinExistencia = false;
      r.Cantidad = anterior;
      f.AplicaMultiPrecio(r);
      f.Motor->AplicaDescuentoVolumen(r);
    }
  }
  f.AplicaPromociones(venta);
  f.PreciaRenglon(r);
}

} // namespace

// --- Code entry ------------------------------------------------------------------------------

void TfrmVentas::ReproduceError() const { SuenaError(Config); }

TArticuloItem* TfrmVentas::AgregaArticulo(const QString& Codigo, TArticuloItem* Renglon)
{
  if (SystemStates.Contains(stFindingCode))
    return nullptr;
  bool reintenta = false;

  auto resuelve = [&]() -> TArticuloItem* {
    TVenta* ventaPtr = Renglon && Renglon->Parent ? Renglon->Parent : CurrentTicket;
    if (!ventaPtr)
      return nullptr;
    TVenta& venta = *ventaPtr;

    QString codigo = Codigo.isEmpty() ? txtCodigo->text() : Codigo;
    rezFunc::QuitaComillas(codigo);
    codigo = codigo.trimmed();
    if (codigo.isEmpty()) {
      txtCodigo->clear();
      return nullptr;
    }

    // Quantity prefix: "3*code".
    const rezFunc::TCantidadCodigo separado = rezFunc::SeparaCantidad(codigo, Currency(1), txtCodigo);
    codigo = separado.Codigo;
    // A quantity beyond what the quantity prompt takes would overflow the line's amount.
    auto rechazaCantidad = [this]() -> TArticuloItem* {
      ReproduceError();
      ui::MessageBox(kCantidadIncorrecta, kErrorCantidad, ui::MB_OK | ui::MB_ICONERROR);
      txtCodigo->selectAll();
      return nullptr;
    };
    const std::optional<Currency> leida = separado.Cantidad;
    if (!leida && !codigo.isEmpty() && EsNumeroEscrito(separado.TextoCantidad))
      return rechazaCantidad();   // digits too many for any amount
    if (!leida || codigo.isEmpty()) {
      ReproduceError();
      return nullptr;
    }
    Currency cantidad = separado.CantidadOUno();
    if (cantidad < Currency() && !EsDevolucion(*this)) {
      ReproduceError();
      ui::MessageBox(QStringLiteral("La cantidad no puede ser negativa."), kErrorCantidad, ui::MB_OK | ui::MB_ICONERROR);
      txtCodigo->selectAll();
      return nullptr;
    }
    if (separado.Prefijo && std::abs(cantidad.toDouble()) > Cantidad::CantidadMaxima())
      return rechazaCantidad();

    // Top-up products go to the top-up window.
    if (rezConsts::bIsRecargasEnabled && rezFunc::CabeEnColumna(codigo, kLargoCodigoRecarga) &&
        Consultas(*this).TieneRecargas()) {
      db::TZQuery& q = Consultas(*this).Consulta(QStringLiteral(
          "SELECT tp.BolsaId, tp.CarrierId, tp.Codigo, tp.Monto, tp.CategoriaID FROM TaecelProductos tp "
          "WHERE codigo = :codigo"));
      q.ParamByName(QStringLiteral("codigo")).setAsString(codigo);
      q.Open();
      if (!q.IsEmpty()) {
        AbreRecargas(codigo, q.FieldByName(QStringLiteral("CategoriaID")).AsInteger(),
                     q.FieldByName(QStringLiteral("CarrierId")).AsInteger());
        return nullptr;
      }
    }

    // Scale label: prefix, article code, weight in grams.
    const QString& prefijo = Config.InicioCodigoBasculaEtiquetadora;
    if (Config.BasculaEtiquetadora && !prefijo.isEmpty() && Config.CaracteresCodigoBasculaEtiquetadora > 0 &&
        codigo.size() == 13 && codigo.startsWith(prefijo)) {
      SystemStates.Include(stCodigoEtiquetadora);
      const QString peso =
          codigo.mid(prefijo.size() + Config.CaracteresCodigoBasculaEtiquetadora, Config.CaracteresPesoBasculaEtiquetadora);
      codigo = codigo.mid(prefijo.size(), Config.CaracteresCodigoBasculaEtiquetadora);
      const std::optional<Currency> gramos = LeeNumero(peso);
      if (gramos && *gramos >= Currency())
        cantidad = *gramos / Currency(1000);
      if (cantidad.isZero())
        cantidad = Currency(1);
    }
    const bool etiqueta = SystemStates.Contains(stCodigoEtiquetadora);

    // Loyalty card: the ticket takes it; no line.
    if (Config.EnablePuntosPromocion && !etiqueta && EsTarjetaCliente(codigo)) {
      if (LeeTarjeta(*this, venta, codigo))
        venta.IsNewIDCard = false;
      BuscaCredencial(codigo);
      // The stored rows keep the card (and the customer it names) for a reopened ticket.
      if (venta.Cliente >= 1)
        Areas->ActualizaTarjetaCliente(venta);
      else
        Areas->ActualizaTarjeta(venta);
      txtCodigo->clear();
      return nullptr;
    }

    // Equivalence code, then the article of the working warehouse.
    std::optional<TEquivalenciaEncontrada> equivalencia;
    if (!etiqueta)
      equivalencia = BuscaEquivalencia(*this, codigo);
    const std::optional<TArticuloEncontrado> articulo =
        BuscaArticulo(*this, equivalencia ? equivalencia->CodigoArticulo : codigo);

    if (!articulo) {
      if (Config.FindInCode) {
        Mensajes::PostMessageVentana(this, WM_BUSCADESCRIPCION);
        return nullptr;
      }
      ReproduceError();
      if (ui::MessageBox(QStringLiteral("El artículo no existe, desea darlo de alta?"), QStringLiteral("Cancelar"),
                         ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK) {
        if (Articulos::TfrmArticulos::AbreParaCodigo(this, codigo))
          reintenta = true;
        else
          txtCodigo->selectAll();
      } else {
        txtCodigo->clear();
      }
      return nullptr;
    }
    const TArticuloEncontrado& a = *articulo;

    if (a.Tipo == 3 && cantidad.raw() % Currency::kScale != 0) {
      ui::MessageBox(QStringLiteral("La Cantidad de un articulo del tipo Normal no puede contener fracciones."),
                     kErrorCantidad, ui::MB_OK | ui::MB_ICONERROR);
      return nullptr;
    }
    if (a.Tipo >= 3)
      cantidad = cantidad.roundTo(0, RoundingMode::Truncate);

    const int unidad = equivalencia ? equivalencia->Unidad : a.Unidad;
    if (!Renglon && Config.bAgrupar && a.Tipo != 0) {
      if (TArticuloItem* existente = BuscaRenglon(a.Clave, unidad)) {
        if (!CabeImporte(existente->Precio, existente->Cantidad + cantidad))
          return rechazaCantidad();
        if (!CabeCambio(existente, [&](TArticuloItem& p) {
              p.Cantidad += cantidad;
              AplicaMultiPrecio(p);
              Motor->AplicaDescuentoVolumen(p);
            })) {
          txtCodigo->selectAll();
          return nullptr;
        }
        SumaRenglon(existente, cantidad);
        return existente;
      }
    }

    // Price of the unit sold.
    Currency precio;
    if (equivalencia) {
      precio = Motor->PrecioUnidad(a.Clave, unidad);
    } else {
      precio = a.Precios[NivelSeleccionado() - 1];
    }
    const bool servicio = !rezConsts::sCodigoServicioEntrega.isEmpty() &&
                          codigo.compare(rezConsts::sCodigoServicioEntrega, Qt::CaseInsensitive) == 0;
    if (servicio) {
      precio = rezConsts::cComisionTarjeta * rTotal / Currency(100);
    } else if (!equivalencia && a.Tipo != 2 && precio <= Currency()) {
      // No price at the level selected (levels may be left at 0): the article would be given
      // away. Refused as choosing that level refuses it; a not-stocked line asks its amount.
      ui::MessageBox(kNivelSinPrecio, QStringLiteral("Tipo de Precio"), ui::MB_OK | ui::MB_ICONWARNING);
      txtCodigo->selectAll();
      return nullptr;
    }
    precio = precio.roundTo(2);
    // A ticket paid by card carries the commission in each line's price when it is charged by
    // percentage (mode 0); charged as the service line (mode 1), no line carries it, that
    // line included.
    const Currency comision =
        venta.IsPagoTarjeta && rezConsts::iTipoCobroComision == 0 ? rezConsts::cComisionTarjeta : Currency();
    if (!CabeImporte(precio, cantidad))
      return rechazaCantidad();
    // The check that the line fits and the line itself price it alike: the quantity tiers
    // and the volume discount they both need are read once, up to the line priced below.
    std::optional<MotorPrecios::TMotorPrecios::TUnCambio> unaLectura;
    unaLectura.emplace(*Motor);
    // The ticket must hold the line as it will be priced, beside the lines it has.
    if (!CabeCambio(Renglon, [&](TArticuloItem& p) {
          p.Clave = a.Clave;
          p.Tipo = a.Tipo;
          p.Categoria = a.Categoria;
          p.Departamento = a.Departamento;
          p.DescuentoAutomatico = a.DescuentoAutomatico;
          p.ClaveUnidad = unidad;
          p.Cantidad = cantidad;
          p.Precio = p.PrecioOriginal = precio;
          p.IsMultiPrecio = false;
          p.Descuento = Currency();
          p.ComisionTarjeta = comision;
          AplicaMultiPrecio(p);
          Motor->AplicaDescuentoVolumen(p);
        })) {
      txtCodigo->selectAll();
      return nullptr;
    }

    bool excluido = false;
    if (Config.EnablePuntosPromocion) {
      excluido = ExcluidoDE(*this, a.Clave, unidad);
      if (!excluido && Config.ExclusionGeneral)
        excluido = equivalencia.has_value();
    }

    TArticuloItem* r = Renglon;
    if (!r) {
      r = venta.Add();
      r->Parent = &venta;
    }
    venta.FocusedItem = r;
    r->Clave = a.Clave;
    r->Codigo = a.Codigo;
    r->CodigoEq = equivalencia ? codigo : QString();
    r->Articulo = a.Descripcion;
    r->Cantidad = cantidad;
    r->Precio = r->PrecioOriginal = r->PrecioBackup = precio;
    r->PrecioPromocion = Currency();
    r->Tipo = a.Tipo;
    r->DescuentoAutomatico = a.DescuentoAutomatico;
    r->Descuento = r->DescuentoFechas = r->DescuentoUsuario = r->DescuentoManual = Currency();
    r->Categoria = a.Categoria;
    r->Departamento = a.Departamento;
    r->Orden = venta.IndexOf(r);
    r->Comentario.clear();
    r->Fecha = QDateTime::currentDateTime();
    r->ControlInventario = a.ControlInventario;
    r->NombreUnidad = equivalencia ? equivalencia->NombreUnidad : a.NombreUnidad;
    r->ClaveUnidad = unidad;
    r->Costo = a.Costo;
    r->CostoPromedio = a.CostoPromedio;
    r->IsEquivalencia = equivalencia.has_value();
    r->UnidadBase = a.Unidad;
    r->NombreUnidadBase = a.NombreUnidad;
    r->Existencia = a.Existencia;
    r->ComisionTarjeta = comision;
    r->CantidadPromocion = r->CantidadVendida = Currency();
    r->Promocion = -1;
    r->UseSN = a.UseSN;
    // The line's no-points mark starts from its unit's rule; its tier and the promotion pass
    // below add theirs.
    r->IsExcluido = excluido;
    r->IsExcluidoMultiPrecio = false;
    r->IsExcluidoPromocion = false;
    r->ComisionProveedor = r->ComisionLocal = Currency();
    r->cveCuenta = 0;
    r->ClaveSat = a.ClaveSat;
    r->ClaveObjetoImpuesto = a.ClaveObjetoImpuesto;
    r->IsPrecioByMargenUtilidad = a.PrecioPorMargen;
    r->MargenUtilidad = a.MargenUtilidad;
    EstadosSat(*r);

    if (Config.ShowVentaSemanal)
      IniciaVentaSemanal(*r);
    CargaUnidades(*this, *r);
    CargaImpuestos(*this, *r);
    AplicaPrecio(*r);

    // A weighed article asks the scale for its weight (a scale label already carries it). A
    // line entered again (its article edited) keeps the weight it has: the plate holds
    // nothing of it by now.
    if (r->Tipo == 0 && rezConsts::bBascula && !etiqueta) {
      if (const std::optional<bool> usa = UsaBascula(*this, r->ClaveUnidad))
        r->UseBascula = *usa;
      if (r->UseBascula && rezConsts::oBascula && !Renglon)
        VentasRejilla::PesoPedidoPara(*this, *r);
    }

    SystemStates.Exclude(stCodigoEtiquetadora);
    AplicaMultiPrecio(*r);
    Motor->AplicaDescuentoVolumen(*r);
    AplicaPrecio(*r);
    unaLectura.reset();
    txtCodigo->clear();

    if (r->Tipo == 2) {
      if (servicio)
        SolicitaImporteServicio();
      else
        PideImporte();
    }

    // A new line is a row inserted, and nothing else has changed yet: the values of the rows
    // kept are compared once, by CalculaTotales below, after the promotions and the
    // ticket-total discount.
    if (Renglon)
      RefrescaLista();
    else
      Modelo->SincronizaFilas();
    venta.FocusedItem = r;
    EnfocaRenglon();
    AplicaPromociones(venta);

    if (Renglon)
      Areas->ActualizaRenglon(venta, *r);
    else
      Areas->GuardaRenglon(venta, *r);
    // The grid follows the ticket once, with the totals below (CalculaTotales): what the
    // promotions changed in other lines is painted with them.

    // With the quantity asked at once, the line is checked once, for the quantity the prompt
    // leaves it with, however the prompt ends (answered or cancelled).
    if (Config.bCantidadAuto && !PesadaEnBascula(*this, *r)) {
      PideCantidadRenglon(*this, *r, false);
      CodigoFoco();
    }
    Motor->VerificaExistencia(venta, *r);
    CalculaTotales();

    // Stock may not go negative: the line leaves the ticket and its stored row.
    if (Motor->bEliminaArtSinExistencia) {
      EliminaArticulo(r, false);
      Motor->bEliminaArtSinExistencia = false;
      return nullptr;
    }
    return r;
  };

  TArticuloItem* resultado = nullptr;
  SystemStates.Include(stFindingCode);
  try {
    resultado = resuelve();
  } catch (...) {
    SystemStates.Exclude(stFindingCode);
    SystemStates.Exclude(stCodigoEtiquetadora);
    throw;
  }
  SystemStates.Exclude(stFindingCode);
  SystemStates.Exclude(stCodigoEtiquetadora);

  // The article was just created for this code: the code still in the box is added now.
  if (reintenta)
    return AgregaArticulo(Codigo, Renglon);
  return resultado;
}

bool TfrmVentas::EsTarjetaCliente(const QString& Codigo) const
{
  if (!rezFunc::CabeEnColumna(Codigo, kLargoCredencial))
    return false;
  auto regla = [&Codigo](const QString& prefijo, const QString& desde, const QString& hasta, bool& aplica) {
    aplica = false;
    if (prefijo.isEmpty() || Codigo.left(prefijo.size()) != prefijo)
      return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int d = desde.toInt(&ok1);
    const int h = hasta.toInt(&ok2);
    const int n = Codigo.mid(prefijo.size()).toInt(&ok3);
    if (!(ok1 && ok2 && ok3))
      return false;
    aplica = true;
    return d <= n && n <= h;
  };
  bool aplica = false;
  const bool primera = regla(Config.IDCard, Config.From1, Config.To1, aplica);
  if (aplica)
    return primera;
  return regla(Config.IDCard2, Config.From2, Config.To2, aplica);
}

TArticuloItem* TfrmVentas::BuscaRenglon(int Clave, int Unidad) const
{
  if (!CurrentTicket)
    return nullptr;
  for (const auto& r : CurrentTicket->List())
    if (r->Clave == Clave && r->ClaveUnidad == Unidad && !r->IsSerialNumber)
      return r.get();
  return nullptr;
}

void TfrmVentas::SumaRenglon(TArticuloItem* Renglon, Currency Cantidad)
{
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmVentas.SumaRenglon"));
  if (!Renglon || !CurrentTicket)
    return;
  TVenta& venta = Renglon->Parent ? *Renglon->Parent : *CurrentTicket;
  Renglon->Cantidad += Cantidad;
  AplicaMultiPrecio(*Renglon);
  AplicaPromociones(venta);
  Motor->AplicaDescuentoVolumen(*Renglon);
  Motor->VerificaExistencia(venta, *Renglon);
  if (Motor->bEliminaArtSinExistencia) {
    // Stock may not go negative: the scan is refused and the line keeps what it had.
    Motor->bEliminaArtSinExistencia = false;
    Renglon->Cantidad -= Cantidad;
    AplicaMultiPrecio(*Renglon);
    AplicaPromociones(venta);
    Motor->AplicaDescuentoVolumen(*Renglon);
  }
  venta.FocusedItem = Renglon;
  PreciaRenglon(*Renglon);
  EnfocaRenglon();
  txtCodigo->clear();
}

// --- Customer credential and loyalty card ------------------------------------------------------

bool TfrmVentas::BuscaCredencial(const QString& Credencial)
{
  if (!CurrentTicket || !rezFunc::CabeEnColumna(Credencial, kLargoCredencial))
    return false;
  db::TSql sel(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave, nombre, descuento, precio, vencimcreden, "
                                                    "limitecredito FROM clientes WHERE credencial = :credencial"));
  db::TZQuery& q = sel.p(QStringLiteral("credencial"), Credencial).Abre();
  if (q.IsEmpty())
    return false;
  TVenta& venta = *CurrentTicket;
  CambiaClienteTarjeta(q.FieldByName(QStringLiteral("clave")).AsInteger());
  venta.Cliente = q.FieldByName(QStringLiteral("clave")).AsInteger();
  venta.NombreCliente = q.FieldByName(QStringLiteral("nombre")).AsString().trimmed();
  txtCliente->setText(venta.NombreCliente);
  const int precio = q.FieldByName(QStringLiteral("precio")).AsInteger();
  venta.PrecioCliente = precio == 0 ? 1 : precio;
  // The customer's level prices the ticket's new lines, as when the customer is chosen in the
  // search and as the ticket reopens with its customer after a restart.
  venta.TipoPrecio = venta.PrecioCliente;
  venta.LimiteCredito = q.FieldByName(QStringLiteral("limitecredito")).AsFloat();
  const db::TZField& vence = q.FieldByName(QStringLiteral("vencimcreden"));
  const bool vigente = !vence.IsNull() && QDate::currentDate() <= vence.AsDate();
  if (vigente) {
    venta.Descuento = q.FieldByName(QStringLiteral("descuento")).AsFloat();
  } else {
    venta.Descuento = 0;
    if (Config.MsgCredencialVencida)
      ui::MessageDlg(QStringLiteral("La credencial de ") + venta.NombreCliente + QStringLiteral(" ha vencido"),
                     ui::mtInformation, ui::mbOK);
  }
  FijaDescuentoCliente(venta.Descuento);
  MuestraNivelTicket();
  txtCliente->show();
  lblCliente->show();
  btnClearCliente->show();
  // The stored rows keep the customer, so a reopened ticket has it too.
  Areas->ActualizaCliente(venta);
  // In tier-pricing mode the lines are priced again for the customer, as the search does.
  if (rezConsts::bTipoPrecioM) {
    AplicaPreciosCliente();
    CalculaTotales();
  }
  return true;
}

void TfrmVentas::AsignaTarjeta(const QString& Tarjeta)
{
  if (!CurrentTicket)
    return;
  LeeTarjeta(*this, *CurrentTicket, Tarjeta);
  Areas->ActualizaTarjeta(*CurrentTicket);
}

// --- Line prompts ------------------------------------------------------------------------------

void TfrmVentas::mnuCantidadClick()
{
  TArticuloItem* r = CurrentTicket ? CurrentTicket->FocusedItem : nullptr;
  if (!r) {
    CodigoFoco();
    return;
  }
  // A weighed line takes its quantity from the scale.
  if (PesadaEnBascula(*this, *r))
    return;
  PideCantidadRenglon(*this, *r, true);
  CodigoFoco();
}

void TfrmVentas::PideImporte() { PideImporteRenglon(*this); }

void TfrmVentas::SolicitaImporteServicio()
{
  if (!CurrentTicket || CurrentTicket->Count() == 0 || !CurrentTicket->FocusedItem) {
    CodigoFoco();
    return;
  }
  PideImporteRenglon(*this);
}

void TfrmVentas::AbreRecargas(const QString& Codigo, int CategoriaID, int CarrierId)
{
  if (const auto& abre = GanchosVenta::AbreRecargas())
    abre(this, iUsuario, Codigo, CategoriaID, CarrierId);
  else
    ui::MessageBox(QStringLiteral("El servicio de recargas no está disponible."), QStringLiteral("Recargas"),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
  txtCodigo->clear();
  SystemStates.Exclude(stFindingCode);
  CodigoFoco();
}

// --- Line removal ------------------------------------------------------------------------------

void TfrmVentas::EliminaRenglonGuardado()
{
  // The line refused by the stock check leaves the ticket with its stored row, so every
  // line's Orden stays its stored orden.
  TArticuloItem* r = CurrentTicket ? CurrentTicket->FocusedItem : nullptr;
  if (r)
    EliminaArticulo(r, false);
  else
    CalculaTotales();
  Motor->bEliminaArtSinExistencia = false;
}

void TfrmVentas::EliminaArticulo(TArticuloItem* Renglon, bool Pregunta)
{
  auto scope = synlog::TSynLog::Enter(QStringLiteral("TfrmVentas.EliminaRenglon"));
  TVenta* ventaPtr = Renglon && Renglon->Parent ? Renglon->Parent : CurrentTicket;
  const int n = ventaPtr && Renglon ? ventaPtr->IndexOf(Renglon) : -1;
  if (n < 0) {
    CodigoFoco();
    return;
  }
  TVenta& venta = *ventaPtr;
  if (Pregunta) {
    Autoriza::TAutorizacion autorizacion{QStringLiteral("V03"), iUsuario};
    if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo,
                                        QStringLiteral("(Caja %1, articulo %2)").arg(iCaja).arg(Renglon->Articulo), false,
                                        &autorizacion.Usuario)) {
      CodigoFoco();
      return;
    }
    if (ui::MessageBox(QStringLiteral("¿Desea eliminar el artículo seleccionado?"), QStringLiteral("Eliminar"),
                       ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK) {
      CodigoFoco();
      return;
    }
    // The question may have stayed open while the leave was taken away: the line is recorded
    // as removed, and removed, only while it still stands.
    if (!AutorizacionVigente(autorizacion, QStringLiteral("No se eliminó el artículo."),
                             [&](db::TZConnection&) { InsertaArtEliminado(*Renglon); })) {
      CodigoFoco();
      return;
    }
  }

  Areas->EliminaRenglon(venta, n);
  if (ServicioComisionItem == Renglon)
    ServicioComisionItem = nullptr;
  if (venta.FocusedItem == Renglon)
    venta.FocusedItem = nullptr;
  venta.Remove(Renglon);   // frees the line
  for (int i = n; i < venta.Count(); ++i)
    venta.Items(i)->Orden = i;
  TArticuloItem* foco = venta.Count() == 0 ? nullptr : venta.Items(qMin(n, venta.Count() - 1));
  venta.FocusedItem = foco;
  if (&venta == CurrentTicket) {
    RefrescaLista();
    venta.FocusedItem = foco;
    EnfocaRenglon();
  }
  AplicaPromociones(venta);
  if (venta.Count() == 0)
    RefrescaEquivalencias();
  CalculaTotales();
  CodigoFoco();
}

} // namespace Ventas
