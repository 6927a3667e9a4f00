// Part of the article window (TfrmArticulos, Articulos.h).
// The article window's "Precios" page: cost, public price and margin, prices 2 to 4, IVA and
// IEPS, and the article's list of taxes.
#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/ArticulosComun.h"
#include "catalogue/BusquedaImpuestos.h"
#include "core/rezConsts.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Articulos {

// --- Construction --------------------------------------------------------------------------

QWidget* TfrmArticulos::CreaPaginaPrecios() {
  tabPrecios = new QWidget;
  tabPrecios->setObjectName(QStringLiteral("tabPrecios"));
  auto* l = new QGridLayout(tabPrecios);

  auto* costos = new QFormLayout;
  txtUltimoCos = new TEditImporte(2, tabPrecios);
  txtUltimoCos->setObjectName(QStringLiteral("txtUltimoCos"));
  txtCostoProm = new TEditImporte(2, tabPrecios);
  txtCostoProm->setObjectName(QStringLiteral("txtCostoProm"));
  txtCostoProm->setEnabled(false);
  lblCosto = new QLabel(tabPrecios);
  lblCosto->setObjectName(QStringLiteral("lblCosto"));
  costos->addRow(QStringLiteral("Último c&osto:"), txtUltimoCos);
  costos->addRow(QStringLiteral("Costo promedio:"), txtCostoProm);
  costos->addRow(QString(), lblCosto);
  l->addLayout(costos, 0, 0);

  auto* precios = new QFormLayout;
  txtPrecioPublico = new TEditImporte(2, tabPrecios);
  txtPrecioPublico->setObjectName(QStringLiteral("txtPrecioPublico"));
  // Never shown or typed in: this box carries the net price between calculations. LeePrecios reads
  // it into FPrecios.PrecioNeto and EscribePrecios puts the new one back.
  txtPrecio1 = new TEditImporte(3, tabPrecios);
  txtPrecio1->setObjectName(QStringLiteral("txtPrecio1"));
  txtPrecio1->setReadOnly(true);
  txtPrecio1->setEnabled(false);
  txtPrecio1->hide();
  chkPorcentaje = new QCheckBox(QStringLiteral("Precio por Margen de Utilidad:"), tabPrecios);
  chkPorcentaje->setObjectName(QStringLiteral("chkPorcentaje"));
  txtPorcentaje = new TEditImporte(2, tabPrecios);
  txtPorcentaje->setObjectName(QStringLiteral("txtPorcentaje"));
  btnCalculateMargen = Boton(QStringLiteral("btnCalculateMargen"), QStringLiteral("Calcular %"), tabPrecios);
  // In a dialog, an auto-default button can be pressed by Enter; this keeps Enter in a price box
  // from recalculating the margin.
  btnCalculateMargen->setAutoDefault(false);
  btnCalculateMargen->hide();
  lblPrecioPublico = new QLabel(QStringLiteral("Precio público:"), tabPrecios);
  lblPrecio2 = new QLabel(QStringLiteral("Precio &2:"), tabPrecios);
  lblPrecio3 = new QLabel(QStringLiteral("Precio &3:"), tabPrecios);
  lblPrecio4 = new QLabel(QStringLiteral("Precio &4:"), tabPrecios);
  lblPrecio2->setObjectName(QStringLiteral("lblPrecio2"));
  lblPrecio3->setObjectName(QStringLiteral("lblPrecio3"));
  lblPrecio4->setObjectName(QStringLiteral("lblPrecio4"));
  txtPrecio2 = new TEditImporte(2, tabPrecios);
  txtPrecio2->setObjectName(QStringLiteral("txtPrecio2"));
  txtPrecio3 = new TEditImporte(2, tabPrecios);
  txtPrecio3->setObjectName(QStringLiteral("txtPrecio3"));
  txtPrecio4 = new TEditImporte(2, tabPrecios);
  txtPrecio4->setObjectName(QStringLiteral("txtPrecio4"));
  lblPrecio2->setBuddy(txtPrecio2);
  lblPrecio3->setBuddy(txtPrecio3);
  lblPrecio4->setBuddy(txtPrecio4);
  auto* margen = new QHBoxLayout;
  margen->addWidget(chkPorcentaje);
  margen->addWidget(txtPorcentaje);
  margen->addWidget(btnCalculateMargen);
  precios->addRow(margen);
  precios->addRow(lblPrecioPublico, txtPrecioPublico);
  precios->addRow(lblPrecio2, txtPrecio2);
  precios->addRow(lblPrecio3, txtPrecio3);
  precios->addRow(lblPrecio4, txtPrecio4);
  chkDescAuto = new QCheckBox(QStringLiteral("Desc&uento automático"), tabPrecios);
  chkDescAuto->setObjectName(QStringLiteral("chkDescAuto"));
  precios->addRow(chkDescAuto);
  l->addLayout(precios, 0, 1);

  grpImpuestos = new QGroupBox(QStringLiteral("Impuestos"), tabPrecios);
  grpImpuestos->setObjectName(QStringLiteral("grpImpuestos"));
  auto* gi = new QGridLayout(grpImpuestos);
  txtIva = new TEditImporte(2, grpImpuestos);
  txtIva->setObjectName(QStringLiteral("txtIva"));
  txtIeps = new TEditImporte(2, grpImpuestos);
  txtIeps->setObjectName(QStringLiteral("txtIeps"));
  gi->addWidget(new QLabel(QStringLiteral("IVA:"), grpImpuestos), 0, 0);
  gi->addWidget(txtIva, 0, 1);
  gi->addWidget(new QLabel(QStringLiteral("IEPS:"), grpImpuestos), 1, 0);
  gi->addWidget(txtIeps, 1, 1);
  lstImpuestos = Grid(QStringLiteral("lstImpuestos"), grpImpuestos);
  lstImpuestos->setSelectionMode(QAbstractItemView::SingleSelection);
  // The model holds no taxes of its own: it asks ImpuestosManager for the count and the items
  // through these lambdas. Whoever adds or removes a tax has to call RefrescaImpuestos, or the
  // grid goes on showing the old rows.
  modeloImpuestos_ = new TModeloLista<TImpuesto>(
      [this] { return ImpuestosManager.Count(); }, [this](int i) { return ImpuestosManager.Items(i); },
      {{QStringLiteral("Nombre"), Texto<TImpuesto>([](const TImpuesto& t) { return t.Nombre(); })},
       {QStringLiteral("Impuesto"), Monto<TImpuesto>([](const TImpuesto& t) { return t.Impuesto(); })}},
      this);
  lstImpuestos->setModel(modeloImpuestos_);
  btnAgregarImpuesto = Boton(QStringLiteral("btnAgregarImpuesto"), QStringLiteral("Agregar"), grpImpuestos);
  btnDeleteImpuesto = Boton(QStringLiteral("btnDeleteImpuesto"), QStringLiteral("Eliminar"), grpImpuestos);
  gi->addWidget(lstImpuestos, 0, 2, 3, 1);
  auto* bi = new QVBoxLayout;
  bi->addWidget(btnAgregarImpuesto);
  bi->addWidget(btnDeleteImpuesto);
  bi->addStretch();
  gi->addLayout(bi, 0, 3, 3, 1);
  l->addWidget(grpImpuestos, 1, 0, 1, 2);
  // Row 2 is empty and takes the spare height, so the prices and taxes stay together at the top.
  l->setRowStretch(2, 1);

  // Every edit recalculates the other money fields at once.
  connect(txtPorcentaje, &TEditImporte::Tecleado, this, [this] { Protege([this] { txtPorcentajeChange(); }); });
  // Both signals, typing and a changed value, lead to the same handler for the margin and the
  // public price. The cost and the taxes have a separate handler for each, because their
  // calculations differ.
  connect(txtPorcentaje, &TEditImporte::ValorCambiado, this, [this] { Protege([this] { txtPorcentajeChange(); }); });
  connect(txtUltimoCos, &TEditImporte::Tecleado, this, [this] { Protege([this] { txtUltimoCosChange(); }); });
  connect(txtUltimoCos, &TEditImporte::ValorCambiado, this,
          [this] { Protege([this] { txtUltimoCosValueChanged(); }); });
  for (TEditImporte* t : {txtIva, txtIeps}) {
    connect(t, &TEditImporte::Tecleado, this, [this] { Protege([this] { txtIvaChange(); }); });
    connect(t, &TEditImporte::ValorCambiado, this, [this] { Protege([this] { txtIvaValueChanged(); }); });
  }
  connect(txtPrecioPublico, &TEditImporte::Tecleado, this, [this] { Protege([this] { txtPrecioPublicoChange(); }); });
  connect(txtPrecioPublico, &TEditImporte::ValorCambiado, this,
          [this] { Protege([this] { txtPrecioPublicoChange(); }); });
  // Connected to clicked and not to toggled: code that sets the box with setChecked, for example
  // while loading, does not start a recalculation or move the focus.
  connect(chkPorcentaje, &QCheckBox::clicked, this, [this] { Protege([this] { chkPorcentajeClick(); }); });
  connect(btnCalculateMargen, &QPushButton::clicked, this, [this] { Protege([this] { btnCalculateMargenClick(); }); });
  connect(btnAgregarImpuesto, &QPushButton::clicked, this, [this] { Protege([this] { btnAgregarImpuestoClick(); }); });
  connect(btnDeleteImpuesto, &QPushButton::clicked, this, [this] { Protege([this] { btnDeleteImpuestoClick(); }); });
  // Has to come after setModel, which gives the view a new selection model; a connection made
  // earlier would be to the old one.
  connect(lstImpuestos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { lstImpuestosChange(); });
  return tabPrecios;
}

// --- State ---------------------------------------------------------------------------------

void TfrmArticulos::AplicaModoMargen() {
  // Exactly one of the two boxes is open while editing: the margin when chkPorcentaje is ticked,
  // the public price when it is not. Outside editing both are closed. The change handlers test
  // these same states to tell the box that drives the calculation from the one that receives its
  // result, so the states must be refreshed whenever the mode or the editing state changes.
  const bool margen = chkPorcentaje->isChecked();
  const bool editando = Editando();
  txtPrecioPublico->setReadOnly(!editando || margen);
  txtPrecioPublico->setEnabled(editando && !margen);
  txtPorcentaje->setReadOnly(!editando || !margen);
  txtPorcentaje->setEnabled(editando && margen);
  btnCalculateMargen->setVisible(margen);
  btnCalculateMargen->setEnabled(editando);
}

// --- Load ----------------------------------------------------------------------------------

void TfrmArticulos::CargaImpuestosArticulo() {
  // Emptied first, so loading again replaces the list instead of adding to it.
  ImpuestosManager.Clear();
  // The LEFT JOIN also returns rows whose tax no longer exists in Impuestos; their clave comes
  // back null and the loop skips them.
  TSql s(
      QStringLiteral("SELECT i.clave, i.nombre, i.impuesto, i.tipofactor,\n"
                     "i.ValorTasaOCuota, i.ClaveSat\n"
                     "FROM ArticulosImpuestos a\n"
                     "LEFT JOIN Impuestos i ON (a.Impuesto = i.CLave)\n"
                     "WHERE a.Articulo = :clave\n"
                     "ORDER BY nombre"));
  s.p(QStringLiteral("clave"), iClave);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    // A tax listed twice by older data shows once: the list holds each tax one time.
    const int clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    if (q.FieldByName(QStringLiteral("clave")).IsNull() || ImpuestosManager.FindByClave(clave))
      continue;
    TImpuesto* t = ImpuestosManager.Add();
    t->SetClave(clave);
    t->SetNombre(Recorta(q.FieldByName(QStringLiteral("nombre")).AsString()));
    t->SetImpuesto(q.FieldByName(QStringLiteral("impuesto")).AsCurrency());
    t->SetTipoFactor(Recorta(q.FieldByName(QStringLiteral("tipofactor")).AsString()));
    t->SetClaveSat(Recorta(q.FieldByName(QStringLiteral("ClaveSat")).AsString()));
  }
  RefrescaImpuestos();
}

// --- Validation ----------------------------------------------------------------------------

void TfrmArticulos::ErrorPrecio(const QString& mensaje, bool cambiaPagina) {
  // The message comes first, then the page, then the focus. The focus goes to the box that
  // AplicaModoMargen leaves open in the current mode, since a disabled box cannot take it.
  MuestraError(mensaje);
  if (cambiaPagina)
    pgeOpciones->setCurrentWidget(tabPrecios);
  if (chkPorcentaje->isChecked())
    txtPorcentaje->setFocus();
  else
    txtPrecioPublico->setFocus();
}

// Stops at the first amount that fails, tells the user and returns false, so one call shows one
// message at most. It reads the boxes afresh and changes none of them.
bool TfrmArticulos::ValidaImportes() {
  // Converted once, so every limit below is compared as Currency against the same rounded value.
  // The limit itself is allowed; only a greater amount fails.
  const Currency maximo = Currency::fromDouble(CantidadMaxima, money::RoundingMode::Nearest);
  LeePrecios();
  const Currency publico = txtPrecioPublico->Valor();
  // Currency() is zero, so this turns away negative prices as well as zero.
  if (!(publico > Currency())) {
    ErrorPrecio(QStringLiteral("El precio público no puede ser $0.0."));
    return false;
  }
  if (publico > maximo) {
    ErrorPrecio(QStringLiteral("El precio público no puede ser mayor que la cantidad máxima permitida."));
    return false;
  }
  // The net price is worked out here from the public price and both taxes instead of being taken
  // from txtPrecio1, so the check does not depend on an earlier recalculation.
  const Currency neto = ArticulosTypes::NetoDePublico(publico, FPrecios.Iva, FPrecios.Ieps);
  if (!(neto > Currency()) || neto > maximo) {
    ErrorPrecio(
        QStringLiteral("El precio no puede ser menor o igual a cero ni mayor que la cantidad máxima permitida."));
    return false;
  }
  // Stock limits sit on another page, so their errors open tabInventario. The group there may be
  // disabled, and then only the page changes.
  const auto errorExistencia = [this](const QString& mensaje, TEditImporte* campo) {
    MuestraError(mensaje);
    pgeOpciones->setCurrentWidget(tabInventario);
    if (grpExistencia->isEnabled())
      campo->setFocus();
  };
  // Equal values pass: 5 and 5 is accepted, 6 and 5 is not. From here on the minimum is no greater
  // than the maximum, so if the minimum breaks the limit both do, and the message names the
  // minimum. The last of the three checks is left with the case where the maximum alone is too
  // large.
  if (txtMinimo->Valor() > txtMaximo->Valor()) {
    errorExistencia(QStringLiteral("El mínimo no puede ser mayor que el máximo"), txtMinimo);
    return false;
  }
  if (txtMinimo->Valor() > maximo) {
    errorExistencia(QStringLiteral("El mínimo no puede ser mayor que la cantidad máxima permitida."), txtMinimo);
    return false;
  }
  if (txtMaximo->Valor() > maximo) {
    errorExistencia(QStringLiteral("El máximo no puede ser mayor que la cantidad máxima permitida."), txtMaximo);
    return false;
  }
  if (FPrecios.Costo > maximo) {
    ErrorPrecio(QStringLiteral("El costo no puede ser mayor que la cantidad máxima permitida."));
    return false;
  }
  if (FPrecios.Iva > maximo) {
    ErrorPrecio(QStringLiteral("El iva no puede ser mayor que la cantidad máxima permitida."));
    return false;
  }
  if (FPrecios.Ieps > maximo) {
    ErrorPrecio(QStringLiteral("El IEPS no puede ser mayor que la cantidad máxima permitida."), false);
    return false;
  }
  if (FPrecios.Porcentaje > maximo) {
    ErrorPrecio(QStringLiteral("El porcentaje no puede ser mayor que la cantidad máxima permitida."));
    return false;
  }
  return true;
}

// --- Prices and margin ---------------------------------------------------------------------

void TfrmArticulos::LeePrecios() {
  // The boxes are the source of truth and FPrecios is a working copy. Every calculation starts by
  // calling this, or it would run on the amounts and the mode of the previous one.
  FPrecios.Costo = txtUltimoCos->Valor();
  FPrecios.Iva = txtIva->Valor();
  FPrecios.Ieps = txtIeps->Valor();
  FPrecios.Porcentaje = txtPorcentaje->Valor();
  FPrecios.PrecioPublico = txtPrecioPublico->Valor();
  FPrecios.PrecioNeto = txtPrecio1->Valor();
  FPrecios.Margen = chkPorcentaje->isChecked();
}

// Cost, IVA, IEPS and the mode are read but not written back, so a calculation can reach the
// screen only through these three amounts.
void TfrmArticulos::EscribePrecios() {
  // Only what changed is rewritten, so the field being typed in keeps its text and cursor.
  const auto pon = [](TEditImporte* e, Currency v) {
    if (e->Valor() != v)
      e->SetValor(v);
  };
  pon(txtPorcentaje, FPrecios.Porcentaje);
  pon(txtPrecioPublico, FPrecios.PrecioPublico);
  pon(txtPrecio1, FPrecios.PrecioNeto);
}

void TfrmArticulos::ActualizaEtiquetaCosto() {
  // Reads the box and not FPrecios, so it needs no LeePrecios before it.
  lblCosto->setText(rezConsts::FormatoNumerico.CurrencyString + Importe(txtUltimoCos->Valor()));
}

// The one round trip behind the handlers: boxes into FPrecios, the given TPreciosArticulo method
// on them, results back into the boxes. A new calculation needs only a method without arguments
// that works on FPrecios.
void TfrmArticulos::Recalcula(void (TPreciosArticulo::*Calculo)()) {
  LeePrecios();
  (FPrecios.*Calculo)();
  EscribePrecios();
}

void TfrmArticulos::txtPorcentajeChange() {
  // Outside margin mode txtPorcentaje is disabled but still receives results from EscribePrecios.
  // Testing isEnabled keeps such a result from being taken for user input and driving the public
  // price in turn.
  if (Editando() && txtPorcentaje->isEnabled())
    Recalcula(&TPreciosArticulo::CalculaPorMargen);
}

void TfrmArticulos::txtUltimoCosChange() {
  if (!Editando())
    return;
  // The mode decides which amount gives way to the new cost: CalculaPorMargen when the margin is
  // fixed by the user, CalculaPorcentajeDePrecio when the public price is.
  Recalcula(chkPorcentaje->isChecked() ? &TPreciosArticulo::CalculaPorMargen
                                       : &TPreciosArticulo::CalculaPorcentajeDePrecio);
  ActualizaEtiquetaCosto();
}

void TfrmArticulos::txtUltimoCosValueChanged() {
  // Goes on only in margin mode, because txtPorcentaje is enabled in no other. Without it neither
  // the prices nor the cost label are touched here; typing a cost is handled by txtUltimoCosChange
  // in both modes.
  if (!Editando() || !txtPorcentaje->isEnabled())
    return;
  Recalcula(&TPreciosArticulo::CalculaPorMargen);
  ActualizaEtiquetaCosto();
}

void TfrmArticulos::txtIvaChange() {
  // Serves IVA and IEPS alike: LeePrecios reads both boxes, so it does not matter which one was
  // typed in.
  if (Editando() && txtIva->isEnabled())
    Recalcula(chkPorcentaje->isChecked() ? &TPreciosArticulo::CalculaPorMargen
                                         : &TPreciosArticulo::CalculaPorcentajeDePrecio);
}

void TfrmArticulos::txtIvaValueChanged() {
  // Differs from txtIvaChange in margin mode only, where the variant without rounding is used. The
  // two handlers must stay apart for that reason.
  if (Editando() && txtIva->isEnabled())
    Recalcula(chkPorcentaje->isChecked() ? &TPreciosArticulo::CalculaPorMargenSinRedondeo
                                         : &TPreciosArticulo::CalculaPorcentajeDePrecio);
}

void TfrmArticulos::txtPrecioPublicoChange() {
  // In margin mode AplicaModoMargen makes this box read-only, so a price written by EscribePrecios
  // does not start a second calculation that would alter the margin just used.
  if (Editando() && !txtPrecioPublico->isReadOnly())
    Recalcula(&TPreciosArticulo::CambiaPrecioPublico);
}

void TfrmArticulos::chkPorcentajeClick() {
  const bool marcado = chkPorcentaje->isChecked();
  // Comes before the rest because it enables the box that takes the focus at the end; setFocus on
  // a disabled box has no effect.
  AplicaModoMargen();
  LeePrecios();
  // LeePrecios has already copied the new tick into FPrecios.Margen; MarcaMargen then applies the
  // change of mode to the amounts just read, and EscribePrecios shows the outcome.
  FPrecios.MarcaMargen(marcado);
  EscribePrecios();
  bMargenUtilidad = marcado;
  if (marcado) {
    txtPorcentaje->selectAll();
    txtPorcentaje->setFocus();
  } else {
    txtPrecioPublico->selectAll();
    txtPrecioPublico->setFocus();
  }
}

// Runs on demand only. The button is visible in margin mode and can be pressed only while editing,
// both set by AplicaModoMargen.
void TfrmArticulos::btnCalculateMargenClick() { Recalcula(&TPreciosArticulo::CalculaPorcentaje); }

// --- Taxes ---------------------------------------------------------------------------------

void TfrmArticulos::RefrescaImpuestos() {
  // The model is refreshed before the selection, so the row to be selected already exists in the
  // grid.
  modeloImpuestos_->Refresca();
  // Tags repeat the position in the list and are all renumbered, since a removal shifts the later
  // ones: taking out 1 from 0, 1, 2 leaves 0 and 2, which become 0 and 1.
  for (int i = 0; i < ImpuestosManager.Count(); ++i)
    ImpuestosManager.Items(i)->Tag = i;
  SeleccionaImpuestoEnfocado();
}

void TfrmArticulos::SeleccionaImpuestoEnfocado() {
  // The focused tax in ImpuestosManager leads and the grid follows. With no focused tax or an
  // empty list the grid's selection is left alone.
  TImpuesto* enfocado = ImpuestosManager.FocusedItem();
  if (!enfocado || ImpuestosManager.Count() == 0)
    return;
  int fila = ImpuestosManager.IndexOf(enfocado);
  // A focused tax that is not in the list falls back to the last row: with three taxes, row 2.
  if (fila < 0)
    fila = ImpuestosManager.Count() - 1;
  // Blocked while the row is set, so that lstImpuestosChange does not answer this selection by
  // writing the focused tax again.
  const QSignalBlocker b(lstImpuestos->selectionModel());
  lstImpuestos->setCurrentIndex(modeloImpuestos_->index(fila, 0));
  lstImpuestos->selectRow(fila);
}

void TfrmArticulos::lstImpuestosChange() {
  const QModelIndex actual = lstImpuestos->currentIndex();
  // No current row, or one beyond the end of the list, leaves the focused tax as it was.
  if (actual.isValid() && actual.row() < ImpuestosManager.Count())
    ImpuestosManager.SetFocusedItem(ImpuestosManager.Items(actual.row()));
}

void TfrmArticulos::btnAgregarImpuestoClick() {
  BusquedaImpuestos::TfrmBusquedaImpuestos dlg(this);
  // Accepting the dialog without a chosen tax counts as cancelling.
  if (ui::ExecModal(dlg) != ui::mrOk || !dlg.Impuesto())
    return;
  // The list holds each clave once, the same rule the load keeps. A repeated choice adds nothing
  // and moves the focus to the entry already there; the rows have not changed, so selecting is
  // enough and no refresh is needed.
  if (TImpuesto* ya = ImpuestosManager.FindByClave(dlg.Impuesto()->Clave())) {
    MuestraError(QStringLiteral("El impuesto seleccionado ya se encuentra en la lista de impuestos."));
    ImpuestosManager.SetFocusedItem(ya);
    SeleccionaImpuestoEnfocado();
    return;
  }
  TImpuesto* nuevo = ImpuestosManager.Add();
  // The list gets an item of its own filled from the dialog's tax, not the dialog's pointer,
  // because dlg ends with this method.
  nuevo->Assign(dlg.Impuesto());
  // Set before the refresh, which selects whatever tax has the focus at that moment.
  ImpuestosManager.SetFocusedItem(nuevo);
  RefrescaImpuestos();
}

void TfrmArticulos::btnDeleteImpuestoClick() {
  TImpuesto* enfocado = ImpuestosManager.FocusedItem();
  if (!enfocado)
    return;
  // Taken before the removal, when the tax can still be found; it decides below which neighbour
  // gets the focus.
  const int indice = ImpuestosManager.IndexOf(enfocado);
  if (indice < 0)
    return;
  ImpuestosManager.Remove(enfocado);
  // Cleared first, so the manager does not go on pointing at the removed tax when the list is now
  // empty.
  ImpuestosManager.SetFocusedItem(nullptr);
  if (ImpuestosManager.Count() > 0)
    ImpuestosManager.SetFocusedItem(ImpuestosManager.Items(std::min(indice, ImpuestosManager.Count() - 1)));
  RefrescaImpuestos();
}

}  // namespace Articulos
