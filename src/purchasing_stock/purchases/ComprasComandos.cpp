// The purchase screen's commands on the selected line or on every line: discounts, returns,
// the article's taxes, the selling price, the scale weight, the line's unit and warehouse,
// multi-selection, the action bar, the calculator and the customisation dialog. Every change
// of a line goes through CambiaRenglon: the one line formula (RecalculaRenglon), its row of
// ComprasBackupDet rewritten, the grid, totals and counters; catalogue statements of the same
// command run in the same transaction, so a failure leaves the line, its row and the catalogue
// as they were.
#include "purchasing_stock/purchases/Compras.h"

#include "catalogue/BusquedaImpuestos.h"
#include "catalogue/ReglasCatalogo.h"
#include "catalogue/Existencias.h"
#include "core/users/Autoriza.h"
#include "core/devices/BasculaUnit.h"
#include "core/dialogs/Calculadora.h"
#include "core/dialogs/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "purchasing_stock/Almacen.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "sales/screen/PersoVentas.h"
#include "sales/screen/VentasRejilla.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

namespace Compras {

namespace {

using dm::Conexion;

// Every value of a line a command may change, to take back when the command fails.
struct TCopiaRenglon {
  ComprasTypes::TEstatusArticulo Estatus;
  Currency CantidadEqui, IEPS, Costo, IVA, Importe, Utilidad, Descuento, Precio, CostoUnitario, IEPSTotal, IVATotal,
      Cantidad;
  QString NombreUnidad, NombreAlmacenToSave;
  int Unidad, cveAlmacenToSave;
  bool IsEquivalencia;

  explicit TCopiaRenglon(const TArticuloItem& r)
      : Estatus(r.Estatus), CantidadEqui(r.CantidadEqui), IEPS(r.IEPS), Costo(r.Costo), IVA(r.IVA), Importe(r.Importe),
        Utilidad(r.Utilidad), Descuento(r.Descuento), Precio(r.Precio), CostoUnitario(r.CostoUnitario),
        IEPSTotal(r.IEPSTotal), IVATotal(r.IVATotal), Cantidad(r.Cantidad), NombreUnidad(r.NombreUnidad),
        NombreAlmacenToSave(r.NombreAlmacenToSave), Unidad(r.Unidad), cveAlmacenToSave(r.cveAlmacenToSave),
        IsEquivalencia(r.IsEquivalencia)
  {
  }
  void Restaura(TArticuloItem& r) const
  {
    r.Estatus = Estatus;
    r.CantidadEqui = CantidadEqui;
    r.IEPS = IEPS;
    r.Costo = Costo;
    r.IVA = IVA;
    r.Importe = Importe;
    r.Utilidad = Utilidad;
    r.Descuento = Descuento;
    r.Precio = Precio;
    r.CostoUnitario = CostoUnitario;
    r.IEPSTotal = IEPSTotal;
    r.IVATotal = IVATotal;
    r.Cantidad = Cantidad;
    r.NombreUnidad = NombreUnidad;
    r.NombreAlmacenToSave = NombreAlmacenToSave;
    r.Unidad = Unidad;
    r.cveAlmacenToSave = cveAlmacenToSave;
    r.IsEquivalencia = IsEquivalencia;
  }
};

// The selected line when it is still one of the purchase's lines.
TArticuloItem* Seleccionado(const TCompra* Compra)
{
  if (!Compra || Compra->Count() == 0 || !Compra->FocusedItem || Compra->IndexOf(Compra->FocusedItem) < 0)
    return nullptr;
  return Compra->FocusedItem;
}

// The percentage prompt of the discount commands; the value accepted, or none.
std::optional<Currency> PideNumero(QWidget* owner, const QString& Titulo, Currency Inicial)
{
  Cantidad::TfrmCantidad dlg(owner);
  dlg.sTitulo = Titulo;
  dlg.rCantidad = Inicial.toDouble();
  dlg.bDecimales = true;
  if (ui::ExecModal(dlg) == QDialog::Accepted && dlg.Importe())
    return *dlg.Importe();
  return std::nullopt;
}

// The discount commands' prompt: a percentage from 0 to 100, or none. A negative value changes
// nothing; one above 100 would take more than the whole cost and give the lines, and the
// purchase, negative amounts: it is refused with its message.
std::optional<Currency> PideDescuento(QWidget* owner, Currency Inicial)
{
  const std::optional<Currency> v = PideNumero(owner, QStringLiteral("Descuento (Porcentaje)"), Inicial);
  if (!v || *v < Currency())
    return std::nullopt;
  if (*v > Currency(100)) {
    ui::MessageBox(QStringLiteral("El descuento no puede ser mayor que 100%."), ui::kError,
                   ui::MB_OK | ui::MB_ICONERROR);
    return std::nullopt;
  }
  return v;
}

// The article gets a stock row of 0 in the warehouse when it has none (the movement creates
// it with the article's location and stock-control flag).
void AseguraExistencia(int cveAlmacen, int cveArticulo)
{
  const QVariant hay = db::TSql(Conexion(), QStringLiteral("SELECT cveArticulo FROM almacen_existencia "
                                                           "WHERE cveArticulo = :articulo AND cveAlmacen = :almacen"))
                           .p(QStringLiteral("articulo"), cveArticulo)
                           .p(QStringLiteral("almacen"), cveAlmacen)
                           .Escalar();
  if (!hay.isValid())
    Existencias::Suma(Conexion(), cveAlmacen, cveArticulo, Currency());
}

} // namespace

// --- Wiring ---------------------------------------------------------------------------------

void TfrmCompras::ConectaComandos()
{
  Liga(mnuAyuda, [this] { mnuAyudaClick(); });
  Liga(mnuDescIndividual, [this] { mnuDescIndividualClick(); });
  Liga(Botones[5], [this] { mnuDescIndividualClick(); });
  Liga(mnuDescGeneral, [this] { btn6Click(); });
  Liga(mnuEliminarDescuentos, [this] { mnuEliminarDescuentosClick(); });
  Liga(Botones[9], [this] { btn10Click(); });
  Liga(Botones[10], [this] { btn11Click(); });
  Liga(mnuDevolucion, [this] { DevolucionClick(); });
  Liga(mnuCambiarPrecio, [this] { mnuCambiarPrecioClick(); });
  Liga(SolicitarPeso1, [this] { SolicitarPeso1Click(); });
  Liga(mnuCalculadora, [this] { mnuCalculadoraClick(); });
  Liga(mnuPersonalizar, [this] { mnuPersonalizarClick(); });
  Liga(mnuImportarTransferencia, [this] { mnuImportTransferenciaClick(); });
  Liga(mnuMultiSelect, [this] { mnuMultiSelectClick(); });
  Liga(mnuAlmacenToSave, [this] { mnuAlmacenToSaveClick(); });
  Liga(mnuBarra, [this] { mnuBarraClick(); });
}

void TfrmCompras::CambiaRenglon(TArticuloItem& Renglon, const std::function<void()>& Cambio,
                                const std::function<void()>& Catalogo)
{
  const TCopiaRenglon antes(Renglon);
  try {
    db::TTransaccion t(Conexion());
    if (Catalogo)
      Catalogo();
    ActualizaRenglon(Renglon, Cambio);
    t.Commit();
  } catch (...) {
    antes.Restaura(Renglon);
    RefrescaLista();
    CalculaTotales();
    CuentaArticulos();
    throw;
  }
}

// --- Small commands ---------------------------------------------------------------------------

void TfrmCompras::mnuAyudaClick() { CodigoFoco(); }

void TfrmCompras::mnuCalculadoraClick() { Calculadora::Abre(); }

void TfrmCompras::mnuMultiSelectClick()
{
  lstArticulos->setSelectionMode(mnuMultiSelect->isChecked() ? QAbstractItemView::ExtendedSelection
                                                             : QAbstractItemView::SingleSelection);
  CodigoFoco();
}

void TfrmCompras::mnuBarraClick()
{
  // The item's check follows the click (and so does the bar, through its toggled signal); the
  // bar shows below the counters, its place in the layout.
  pnlBotones->setVisible(mnuBarra->isChecked());
  CodigoFoco();
}

void TfrmCompras::mnuPersonalizarClick()
{
  {
    // The dialog offers the purchase grid's columns with the screen's defaults, so it writes
    // only what differs from what the screen paints.
    static const QMap<QString, QString> etiquetas = {
        {QStringLiteral("Codigo"), QStringLiteral("Código:")},     {QStringLiteral("Articulo"), QStringLiteral("Artículo:")},
        {QStringLiteral("Cantidad"), QStringLiteral("Cantidad:")}, {QStringLiteral("Unidad"), QStringLiteral("Unidad:")},
        {QStringLiteral("Costo"), QStringLiteral("Costo:")},       {QStringLiteral("Descuento"), QStringLiteral("Descuento:")},
        {QStringLiteral("Importe"), QStringLiteral("Importe:")},   {QStringLiteral("Precio"), QStringLiteral("Precio:")},
        {QStringLiteral("Iva"), QStringLiteral("IVA:")},           {QStringLiteral("Utilidad"), QStringLiteral("Utilidad:")},
        {QStringLiteral("Notas"), QStringLiteral("Anotaciones:")}, {QStringLiteral("Almacen"), QStringLiteral("Almacén")},
        {QStringLiteral("Ieps"), QStringLiteral("IEPS:")}};
    QList<PersoVentas::TColumnaDefecto> columnas;
    QStringList rotulos;
    for (const ConfigCompras::TColumnaCompras& c : ConfigCompras::ColumnasCompras()) {
      columnas << PersoVentas::TColumnaDefecto{c.Contenido, c.Caption, c.Color, c.Ancho};
      rotulos << etiquetas.value(c.Contenido, c.Caption + QLatin1Char(':'));
    }
    PersoVentas::TfrmPersonalizaVentas dlg(this);
    dlg.SetModulo(QStringLiteral("compras"));
    dlg.SetColumnas(columnas, rotulos);
    if (ui::ExecModal(dlg) == QDialog::Accepted)
      CargaPersonalizacion();
  }
  CodigoFoco();
}

// --- Discounts --------------------------------------------------------------------------------

void TfrmCompras::mnuDescIndividualClick()
{
  if (TArticuloItem* r = Seleccionado(CurrentCompra)) {
    const std::optional<Currency> v = PideDescuento(this, r->Descuento);
    if (v) {
      const Currency valor = *v;
      CambiaRenglon(*r, [r, valor] { r->Descuento = valor; });
    }
  }
  CodigoFoco();
}

void TfrmCompras::btn6Click()
{
  if (CurrentCompra) {
    const std::optional<Currency> v = PideDescuento(this, CurrentCompra->Descuento);
    if (v) {
      const Currency valor = *v;
      // Every row in one transaction: all lines take the discount, or none does.
      std::vector<std::pair<TArticuloItem*, TCopiaRenglon>> antes;
      const Currency previo = CurrentCompra->Descuento;
      try {
        db::TTransaccion t(Conexion());
        for (const auto& r : CurrentCompra->List()) {
          TArticuloItem* l = r.get();
          antes.emplace_back(l, TCopiaRenglon(*l));
          ActualizaRenglon(*l, [l, valor] { l->Descuento = valor; });
        }
        CurrentCompra->Descuento = valor;
        t.Commit();
      } catch (...) {
        for (auto& [l, copia] : antes)
          copia.Restaura(*l);
        CurrentCompra->Descuento = previo;
        RefrescaLista();
        CalculaTotales();
        throw;
      }
    }
    txtDescuentoGeneral->setText(ui::FormatCurr(QStringLiteral("#,##0.00"), CurrentCompra->Descuento));
    CalculaTotales();
  }
  CodigoFoco();
}

void TfrmCompras::mnuEliminarDescuentosClick()
{
  if (CurrentCompra && CurrentCompra->Count() > 0 &&
      ui::MessageBox(QStringLiteral("Se eliminarán todos los descuentos"), QStringLiteral("Eliminar descuentos"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK) {
    std::vector<std::pair<TArticuloItem*, TCopiaRenglon>> antes;
    try {
      db::TTransaccion t(Conexion());
      for (const auto& r : CurrentCompra->List()) {
        TArticuloItem* l = r.get();
        antes.emplace_back(l, TCopiaRenglon(*l));
        ActualizaRenglon(*l, [l] { l->Descuento = Currency(); });
      }
      t.Commit();
    } catch (...) {
      for (auto& [l, copia] : antes)
        copia.Restaura(*l);
      RefrescaLista();
      CalculaTotales();
      throw;
    }
  }
  CodigoFoco();
}

// --- Returns ----------------------------------------------------------------------------------

void TfrmCompras::DevolucionClick()
{
  if (TArticuloItem* r = Seleccionado(CurrentCompra))
    CambiaRenglon(*r, [r] {
      r->Estatus = r->Estatus == ComprasTypes::teDevolucion ? ComprasTypes::teNormal : ComprasTypes::teDevolucion;
      r->Cantidad = -r->Cantidad;
    });
  CodigoFoco();
}

// --- Taxes of the article ---------------------------------------------------------------------

void TfrmCompras::btn10Click() { CambiaImpuesto(BusquedaImpuestos::tiIva, QStringLiteral("002")); }

void TfrmCompras::btn11Click() { CambiaImpuesto(BusquedaImpuestos::tiIeps, QStringLiteral("003")); }

void TfrmCompras::CambiaImpuesto(int Tipo, const QString& ClaveSat)
{
  TArticuloItem* r = Seleccionado(CurrentCompra);
  if (r) {
    BusquedaImpuestos::TfrmBusquedaImpuestos dlg(this);
    dlg.SetTipoImpuestos(BusquedaImpuestos::TTipoImpuestos(Tipo));
    dlg.SetAddFalseItem(true);
    if (ui::ExecModal(dlg) == ui::mrOk && dlg.Impuesto()) {
      const int impuesto = dlg.Impuesto()->Clave();
      const int articulo = r->Clave;
      bool cambia = false;
      std::function<void()> catalogo;
      if (impuesto == -1) {
        // No tax of this kind: every tax of the SAT key leaves the article.
        QList<int> claves;
        db::TSql s(Conexion(), QStringLiteral("SELECT clave FROM Impuestos WHERE ClaveSat = :sat"));
        s.p(QStringLiteral("sat"), ClaveSat);
        for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
          claves << q.Fields(0).AsInteger();
        cambia = !claves.isEmpty();
        catalogo = [claves, articulo] {
          for (int clave : claves)
            db::TSql(Conexion(), QStringLiteral("DELETE FROM ArticulosImpuestos WHERE Articulo = :articulo AND Impuesto = :impuesto"))
                .p(QStringLiteral("articulo"), articulo)
                .p(QStringLiteral("impuesto"), clave)
                .Ejecuta();
        };
      } else {
        const QVariant tiene =
            db::TSql(Conexion(), QStringLiteral("SELECT Impuesto FROM ArticulosImpuestos WHERE Impuesto = :impuesto AND Articulo = :articulo"))
                .p(QStringLiteral("impuesto"), impuesto)
                .p(QStringLiteral("articulo"), articulo)
                .Escalar();
        cambia = !tiene.isValid();
        catalogo = [impuesto, articulo] {
          db::TSql(Conexion(), QStringLiteral("INSERT INTO ArticulosImpuestos (Impuesto, Articulo) VALUES (:impuesto, :articulo)"))
              .p(QStringLiteral("impuesto"), impuesto)
              .p(QStringLiteral("articulo"), articulo)
              .Ejecuta();
        };
      }
      if (cambia)
        CambiaImpuestosArticulo(articulo, catalogo);
    }
  }
  CodigoFoco();
}

void TfrmCompras::CambiaImpuestosArticulo(int Articulo, const std::function<void()>& Catalogo)
{
  // Every line of the article in the purchase on screen takes the catalogue's taxes with its
  // row, in the catalogue's transaction: all of them or, on failure, none.
  std::vector<TArticuloItem*> lineas;
  for (const auto& l : CurrentCompra->List())
    if (l->Clave == Articulo)
      lineas.push_back(l.get());
  const auto recarga = [](TArticuloItem& l) {
    ComprasAreas::CargaImpuestos(Conexion(), l);
    ComprasTypes::CalculaImpuestos(l);
    ComprasTypes::RecalculaRenglon(l);
  };
  std::vector<std::pair<TArticuloItem*, TCopiaRenglon>> antes;
  try {
    db::TTransaccion t(Conexion());
    Catalogo();
    for (TArticuloItem* l : lineas) {
      antes.emplace_back(l, TCopiaRenglon(*l));
      ActualizaRenglon(*l, [l] { ComprasAreas::CargaImpuestos(Conexion(), *l); });
    }
    t.Commit();
  } catch (...) {
    // The catalogue is as it was: so are the lines' taxes.
    for (auto& [l, copia] : antes)
      copia.Restaura(*l);
    for (TArticuloItem* l : lineas)
      recarga(*l);
    RefrescaLista();
    CalculaTotales();
    throw;
  }
  // The other open purchases of the window show and save the article with the same taxes
  // (their rows take the rates again from the catalogue when they are read back).
  for (const auto& compra : ComprasManager->List())
    if (compra.get() != CurrentCompra)
      for (const auto& l : compra->List())
        if (l->Clave == Articulo)
          recarga(*l);
  RefrescaLista();
  CalculaTotales();
}

// --- Selling price ----------------------------------------------------------------------------

void TfrmCompras::CambiaPrecioArticulo(int Articulo, int Unidad, const Currency& Precio,
                                       const std::function<void()>& Catalogo)
{
  // The lines of the purchase on screen in that unit of the article take the price with their
  // rows, the rows of the other open purchases with one statement, after the catalogue's
  // statements and in their transaction: all of them or, on failure, none.
  std::vector<std::pair<TArticuloItem*, TCopiaRenglon>> antes;
  try {
    db::TTransaccion t(Conexion());
    Catalogo();
    for (const auto& l : CurrentCompra->List())
      if (l->Clave == Articulo && l->Unidad == Unidad) {
        TArticuloItem* linea = l.get();
        antes.emplace_back(linea, TCopiaRenglon(*linea));
        ActualizaRenglon(*linea, [linea, Precio] { linea->Precio = Precio; });
      }
    Areas->ActualizaPrecio(Articulo, Unidad, Precio, CurrentCompra->Ticket);
    t.Commit();
  } catch (...) {
    for (auto& [l, copia] : antes)
      copia.Restaura(*l);
    RefrescaLista();
    CalculaTotales();
    throw;
  }
  // The other open purchases in memory show the price their rows now hold.
  for (const auto& compra : ComprasManager->List())
    if (compra.get() != CurrentCompra)
      for (const auto& l : compra->List())
        if (l->Clave == Articulo && l->Unidad == Unidad) {
          l->Precio = Precio;
          l->Utilidad = ComprasTypes::UtilidadRenglon(*l);
        }
  RefrescaLista();
}

void TfrmCompras::mnuCambiarPrecioClick()
{
  TArticuloItem* r = Seleccionado(CurrentCompra);
  Autoriza::TAutorizacion autorizacion{QStringLiteral("A07"), iUsuario};
  if (r && Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo,
                                          QStringLiteral("(Caja %1, articulo: %2)").arg(iCaja).arg(r->Articulo), false,
                                          &autorizacion.Usuario)) {
    Cantidad::TfrmCantidad dlg(this);
    dlg.sTitulo = QStringLiteral("Precio");
    dlg.rCantidad = r->Precio.toDouble();
    dlg.bDecimales = true;
    dlg.ShowChkPrecio(false, true);
    if (ui::ExecModal(dlg) == QDialog::Accepted && dlg.Importe() && *dlg.Importe() > Currency()) {
      const Currency valor = *dlg.Importe();
      const int articulo = r->Clave;
      const int unidad = r->Unidad;
      try {
        CambiaPrecioArticulo(articulo, unidad, valor,
                      [articulo, unidad, valor, autorizacion] {
                        // The leave still stands: the price prompt may have stayed open while it
                        // was taken away.
                        Autoriza::ConfirmaAutorizacion(Conexion(), autorizacion);
                        // The article's own price follows only when the line is in a unit that is
                        // no equivalence of it; the price of the line's unit always.
                        const QVariant equi = db::TSql(Conexion(), QStringLiteral("SELECT ARTICULO FROM equivalencias "
                                                                                  "WHERE UNIDAD_EQUI = :unidad AND ARTICULO = :articulo"))
                                                  .p(QStringLiteral("unidad"), unidad)
                                                  .p(QStringLiteral("articulo"), articulo)
                                                  .Escalar();
                        if (!equi.isValid()) {
                          db::TSql(Conexion(), QStringLiteral("UPDATE articulos SET PRECIO1 = :precio WHERE Clave = :articulo"))
                              .c(QStringLiteral("precio"), valor)
                              .p(QStringLiteral("articulo"), articulo)
                              .Ejecuta();
                          ReglasCatalogo::PrecioEnJuegos(Conexion(), articulo, valor);
                        }
                        db::TSql(Conexion(), QStringLiteral("UPDATE PRECIOS SET precio = :precio WHERE ARTICULO = :articulo AND UNIDAD = :unidad"))
                            .c(QStringLiteral("precio"), valor)
                            .p(QStringLiteral("articulo"), articulo)
                            .p(QStringLiteral("unidad"), unidad)
                            .Ejecuta();
                      });
      } catch (const Autoriza::EAutorizacionRetirada& e) {
        ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" El precio no se cambió."), ui::kError,
                       ui::MB_OK | ui::MB_ICONERROR);
      }
    }
  }
  CodigoFoco();
}

// --- Scale ------------------------------------------------------------------------------------

void TfrmCompras::SolicitarPeso1Click()
{
  TArticuloItem* r = Seleccionado(CurrentCompra);
  if (r && Config.EnableBascula && r->Tipo == 0 && rezConsts::oBascula)
    PidePeso(*r);
  CodigoFoco();
}

void TfrmCompras::PidePeso(const TArticuloItem& Linea)
{
  RQPeso = true;
  RenglonPeso = Linea.Id;
  PesoRechazoAvisado = false;
  rezConsts::oBascula->Send(QStringLiteral("P"));
  BasculaUnit::EsperaRespuesta(this, [this] { return RQPeso; });
}

// --- Unit and warehouse of lines --------------------------------------------------------------

void TfrmCompras::CambiaUnidadClick(int Unidad)
{
  TArticuloItem* r = Seleccionado(CurrentCompra);
  const ComprasTypes::TEquivalencia* eq = r ? r->EqManager().FindEqFromUnit(Unidad) : nullptr;
  if (eq) {
    Currency costo = r->Costo;
    Currency factor = r->CantidadEqui;
    if (Unidad == r->UnidadBase) {
      costo = r->CostoUnitario;
      factor = Currency(1);
    } else {
      const QVariant base = db::TSql(Conexion(), QStringLiteral("SELECT cantidad_base FROM equivalencias "
                                                                "WHERE articulo = :articulo AND unidad_equi = :unidad"))
                                .p(QStringLiteral("articulo"), r->Clave)
                                .p(QStringLiteral("unidad"), Unidad)
                                .Escalar();
      if (base.isValid()) {
        const std::optional<Currency> f = Currency::parse(base.toString());
        if (f) {
          factor = *f;
          costo = r->CostoUnitario * factor;
        }
      }
    }
    db::TSql p(Conexion(), QStringLiteral("SELECT precio FROM precios WHERE articulo = :articulo AND unidad = :unidad"));
    p.p(QStringLiteral("articulo"), r->Clave).p(QStringLiteral("unidad"), Unidad);
    db::TZQuery& qp = p.Abre();
    const Currency precio = qp.Eof() || qp.Fields(0).IsNull() ? Currency() : qp.Fields(0).AsCurrency();
    const QVariant unidadArticulo = db::TSql(Conexion(), QStringLiteral("SELECT unidade FROM articulos WHERE clave = :articulo"))
                                        .p(QStringLiteral("articulo"), r->Clave)
                                        .Escalar();
    const bool esEquivalencia = !unidadArticulo.isValid() || unidadArticulo.toInt() != Unidad;
    const QString nombre = eq->Nombre;
    CambiaRenglon(*r, [=] {
      r->Costo = costo;
      r->CantidadEqui = factor;
      r->NombreUnidad = nombre;
      r->Unidad = Unidad;
      r->Precio = precio;
      r->IsEquivalencia = esEquivalencia;
    });
  }
  CodigoFoco();
}

void TfrmCompras::CambiaAlmacenClick(int Almacen)
{
  TArticuloItem* r = Seleccionado(CurrentCompra);
  if (r) {
    // The name as stored: the line's warehouse shows, and is kept, as the warehouse is named.
    const QString nombre = ComprasAreas::NombreAlmacen(Conexion(), Almacen);
    const int articulo = r->Clave;
    CambiaRenglon(*r, [r, Almacen, nombre] {
      r->cveAlmacenToSave = Almacen;
      r->NombreAlmacenToSave = nombre;
    }, [Almacen, articulo] { AseguraExistencia(Almacen, articulo); });
  }
  CodigoFoco();
}

void TfrmCompras::mnuAlmacenToSaveClick()
{
  Almacen::TfrmAlmacen dlg(this);
  if (ui::ExecModal(dlg) == ui::mrOk && CurrentCompra && dlg.GetAlmacen() != 0) {
    const int almacen = dlg.GetAlmacen();
    const QString nombre = dlg.GetNombreAlmacen().trimmed();
    QList<int> filas;
    for (const QModelIndex& i : lstArticulos->selectionModel()->selectedRows())
      filas << i.row();
    std::sort(filas.begin(), filas.end());
    QList<TArticuloItem*> lineas;
    for (int f : filas) {
      const int linea = Modelo->Linea(f);
      if (linea >= 0 && linea < CurrentCompra->Count())
        lineas << CurrentCompra->GetItem(linea);
    }
    if (lineas.isEmpty()) {
      ui::MessageBox(QStringLiteral("Seleccione los artículos que recibirá el almacén."), QStringLiteral("Almacén"),
                     ui::MB_OK | ui::MB_ICONWARNING);
    } else {
      std::vector<std::pair<TArticuloItem*, TCopiaRenglon>> antes;
      try {
        db::TTransaccion t(Conexion());
        for (TArticuloItem* l : lineas) {
          antes.emplace_back(l, TCopiaRenglon(*l));
          AseguraExistencia(almacen, l->Clave);
          ActualizaRenglon(*l, [l, almacen, nombre] {
            l->cveAlmacenToSave = almacen;
            l->NombreAlmacenToSave = nombre;
          });
        }
        t.Commit();
      } catch (...) {
        for (auto& [l, copia] : antes)
          copia.Restaura(*l);
        RefrescaLista();
        throw;
      }
    }
  }
  CodigoFoco();
}

} // namespace Compras
