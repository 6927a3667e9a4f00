// The shop-wide half of the settings window: the single config row, the Sistema rows, the
// payment kinds that take discounts and the catalogue synchronisation switches, with the lists
// the window picks from. Optional columns and the optional table are looked up in the system
// tables; what an installation lacks is neither shown as loaded nor saved.
#include "settings/config/Config.h"

#include "catalogue/ReglasCatalogo.h"
#include "core/dm.h"
#include "platform/db/Sql.h"
#include "sales/motor/VentaGuardado.h"
#include "platform/db/Reintentos.h"
#include "platform/money/Currency.h"
#include "platform/ui/Formats.h"
#include "platform/db/Campos.h"
#include "platform/log/SynLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

namespace Config {

namespace {

// The functions below all run their statements on this one connection, so the helpers called
// during GuardaBaseDatos, such as ClaveTipoPago and GuardaDescuentosPago, work inside its
// transaction.
db::TZConnection& Base()
{
  return dm::dmDatos->sqlBase;
}

using db::campos::Texto;

// The switches of table SYNCCATALOGOS: column, check box.
const std::vector<std::pair<const char*, const char*>>& Sincronizacion()
{
  // The load, the snapshot and the save all loop over this list, so one pair covers a switch in
  // the three places. The column name goes into the UPDATE text as it stands.
  static const std::vector<std::pair<const char*, const char*>> s = {
      {"EnableSincronizacion", "chkRedSucursales"}, {"Almacenes", "chkAlmacenes"},
      {"Articulos", "chkArticulos"},               {"Categorias", "chkCategorias"},
      {"Clientes", "chkClientes"},                 {"Departamentos", "chkDepartamentos"},
      {"Impuestos", "chkImpuestos"},               {"Proveedores", "chkProveedores"},
      {"Ubicaciones", "chkUbicaciones"},           {"unidades", "chkUnidades"},
      {"Multiprecios", "chkMultiprecios"},         {"Equivalencias", "chkEquivalencias"},
      {"TiposPago", "chkTiposPago"},               {"Descuentos", "chkDescuentos"},
      {"Promociones", "chkPromociones"}};
  return s;
}

// Columns of config that hold S or N, each with its combo box. The save uses the column name as
// the name of the SQL parameter too, so it has to be a plain identifier.
const std::vector<std::pair<const char*, const char*>>& Globales()
{
  static const std::vector<std::pair<const char*, const char*>> g = {
      {"notaglobal", "cmbNotaGlobal"},         {"facturaglobal", "cmbFacturaGlobal"},
      {"ticketglobal", "cmbTicketGlobal"},     {"cotizacionglobal", "cmbCotizaGlobal"},
      {"ajusteglobal", "cmbAjusteGlobal"},     {"devolucionglobal", "cmbDevolucionGlobal"},
      {"pedidoglobal", "cmbPedidoGlobal"},     {"notacredglobal", "cmbNotaCredGlobal"}};
  return g;
}

// The stored form of a switch. The readers test for S alone, so an empty or unexpected value shows
// as off.
QString SN(bool v)
{
  return v ? QStringLiteral("S") : QStringLiteral("N");
}

// Selects the entry equal to the text, capitals included. Without a match findText gives -1, which
// leaves nothing selected instead of falling back to the first entry.
void SeleccionaTexto(QComboBox* cb, const QString& texto)
{
  cb->setCurrentIndex(cb->findText(texto, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

} // namespace

// Tells whether a row came back, whatever it holds. The name must be passed in capitals, as
// Firebird stores unquoted names: ANTICIPO is found, Anticipo is not.
bool TfrmConfig::ExisteColumnaConfig(const QString& columna)
{
  return db::TSql(Base(), QStringLiteral("SELECT RDB$FIELD_NAME AS field_name\n"
                                         "FROM RDB$RELATION_FIELDS\n"
                                         "WHERE RDB$RELATION_NAME = 'CONFIG'\n"
                                         "AND RDB$FIELD_NAME = :campo"))
      .p(QStringLiteral("campo"), columna)
      .Escalar()
      .isValid();
}

bool TfrmConfig::ExisteSyncCatalogos()
{
  // Firebird keeps unquoted names in capitals: the table is looked up as stored.
  return db::TSql(Base(), QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS\n"
                                         "WHERE RDB$RELATION_NAME = 'SYNCCATALOGOS'"))
      .Escalar()
      .isValid();
}

// Fills controls and members from the database. The lists of cmbTiposPrecio and cmbXmlFile have to
// be filled beforehand, since their entries are selected here; CargaTiposPago and
// CargaComprobantes have to run afterwards, since they select by members read here.
void TfrmConfig::LeeConfigBaseDatos()
{
  // The flags stay in use after the load: ValoresBaseDatos leaves out the key of a missing column,
  // and the save then does not name that column in its UPDATE.
  bAnticipo = ExisteColumnaConfig(QStringLiteral("ANTICIPO"));
  bDiasApartado = ExisteColumnaConfig(QStringLiteral("DIASAPARTADO"));
  bTipoAnticipo = ExisteColumnaConfig(QStringLiteral("TIPOANTICIPO"));
  bEnableProductImages = ExisteColumnaConfig(QStringLiteral("ENABLEPRODUCTIMAGES"));
  bLogging = ExisteColumnaConfig(QStringLiteral("LOGGING"));

  db::TSql cfg(Base(), QStringLiteral("SELECT * FROM config"));
  db::TZQuery& q = cfg.Abre();
  // An empty config table leaves the controls and members of this block as they were.
  if (!q.Eof()) {
    if (bEnableProductImages) {
      sEnableProductImages = Texto(q, "EnableProductImages");
      chkEnableImagenesArticulos->setChecked(sEnableProductImages == QLatin1String("1"));
    } else {
      chkEnableImagenesArticulos->setChecked(false);
    }
    sTipoPago = Texto(q, "pagodef");
    sPagoCompras = Texto(q, "pagocompras");
    const int precio = q.FieldByName(QStringLiteral("precio")).AsInteger();
    // Found by the level kept as the entry's data, not by position. A level without an entry gives
    // -1 and no selection, and ValoresBaseDatos then leaves the price level out.
    cmbTiposPrecio->setCurrentIndex(cmbTiposPrecio->findData(precio));
    sComprobante = Texto(q, "comprobantedef");
    sCompCompras = Texto(q, "comprobantecompras");
    if (bAnticipo)
      txtAnticipoForzoso->setValue(q.FieldByName(QStringLiteral("Anticipo")).AsCurrency().toDouble());
    if (bDiasApartado)
      txtDiasApartado->setValue(q.FieldByName(QStringLiteral("DiasApartado")).AsInteger());
    // 0 selects rdbCantidad and any other number rdbPorcentaje; ValoresBaseDatos gives back 0 or
    // 1.
    if (bTipoAnticipo) {
      if (q.FieldByName(QStringLiteral("TipoAnticipo")).AsInteger() == 0)
        rdbCantidad->setChecked(true);
      else
        rdbPorcentaje->setChecked(true);
    }
    chkCodigo->setChecked(Texto(q, "letraencodigo") == QLatin1String("S"));
    chkCantidadNegativa->setChecked(Texto(q, "cantidadnegativa") == QLatin1String("S"));
    chkLimiteCred->setChecked(Texto(q, "limitecred") == QLatin1String("S"));
    // S shows the entry at 0 and anything else the one at 1. The save stores the first letter of
    // the text shown, so the entry at 0 has to begin with S for the value to survive a load and a
    // save.
    for (auto [col, combo] : Globales())
      W<QComboBox>(combo)->setCurrentIndex(Texto(q, col) == QLatin1String("S") ? 0 : 1);
    // bLogging is tested first so that the column is not asked for where it does not exist.
    chkLogging->setChecked(bLogging && Texto(q, "Logging") == QLatin1String("S"));
  }

  // Reads one value of Sistema by its key. A key with no row gives an invalid QVariant: the XML
  // file is then left alone, and a commission becomes 0.
  auto sistema = [](const QString& clave) {
    return db::TSql(Base(), QStringLiteral("SELECT valor FROM Sistema\nWHERE clave = :clave"))
        .p(QStringLiteral("clave"), clave)
        .Escalar();
  };
  const QVariant xml = sistema(QStringLiteral("XMLFILE"));
  if (xml.isValid()) {
    xmlFile = xml.toString().trimmed();
    SeleccionaTexto(cmbXmlFile, xmlFile);
  }
  // A missing or blank value is turned into 0 before parsing, and a text that is no amount falls
  // back to a zero Currency, so the box does not keep an earlier figure.
  for (auto [clave, caja] : {std::pair{"COMISIONUSUARIO", txtComisionUsuario},
                             std::pair{"COMISIONVENTAS", txtComisionVendedores}}) {
    QString t = sistema(QLatin1String(clave)).toString().trimmed();
    if (t.isEmpty())
      t = QStringLiteral("0");
    caja->setValue(ui::StrToCurrDef(t, money::Currency()).toDouble());
  }

  // Without the table, or with no row in it, the check boxes keep the state they had.
  if (ExisteSyncCatalogos()) {
    db::TSql sync(Base(), QStringLiteral("SELECT * FROM SyncCatalogos"));
    db::TZQuery& s = sync.Abre();
    if (!s.Eof())
      for (auto [col, chk] : Sincronizacion())
        W<QCheckBox>(chk)->setChecked(Texto(s, col) == QLatin1String("S"));
  }
}

void TfrmConfig::CargaCajas()
{
  cmbCaja->clear();
  db::TSql s(Base(), QStringLiteral("SELECT numero FROM cajas ORDER BY numero"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    cmbCaja->addItem(Texto(q, "numero"));
  // With registers 1, 2 and 5 listed, sCaja 5 selects index 2. With sCaja 7 nothing matches: the
  // first entry is selected, and the text shown is then replaced by 7.
  const int i = cmbCaja->findText(sCaja);
  cmbCaja->setCurrentIndex(i >= 0 ? i : (cmbCaja->count() > 0 ? 0 : -1));
  // The workstation's register not yet in the list stays shown: it is added at the save,
  // never replaced by another register's number.
  if (i < 0 && sCaja.trimmed().toInt() > 0)
    cmbCaja->setEditText(sCaja.trimmed());
}

// Adds the register number typed by the user to the table and to the list. Text that is no number
// turns into 0 and is ignored, and 07 counts as 7, so a number already listed is not added again
// under another spelling.
void TfrmConfig::AgregaCaja()
{
  const int numero = cmbCaja->currentText().trimmed().toInt();
  if (numero <= 0 || cmbCaja->findText(QString::number(numero)) >= 0)
    return;
  // Matching on numero copes with a row that another workstation added since the list was loaded:
  // it is updated and no second one is created.
  db::TSql(Base(), QStringLiteral("UPDATE OR INSERT INTO cajas (numero) VALUES (:numero) MATCHING (numero)"))
      .p(QStringLiteral("numero"), numero)
      .Ejecuta();
  cmbCaja->addItem(QString::number(numero));
  cmbCaja->setCurrentIndex(cmbCaja->findText(QString::number(numero)));
}

// A stored name that is not in the table leaves no selection; unlike in CargaCajas, neither the
// first entry nor the stored text takes its place.
void TfrmConfig::CargaAlmacenes()
{
  cmbAlmacen->clear();
  db::TSql s(Base(), QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    cmbAlmacen->addItem(Texto(q, "nombre"));
  SeleccionaTexto(cmbAlmacen, sAlmacen);
}

// A kind goes into the sales list, the purchase list, both or neither, by the letters V and C in
// aplica: VC puts it in both.
void TfrmConfig::CargaTiposPago()
{
  cmbTipoPago->clear();
  cmbPagoCompras->clear();
  // The combo boxes hold names only. These lists grow in step with them, so position i of
  // clavesVenta is the key of entry i of cmbTipoPago; adding to one without the other would select
  // the wrong kind.
  QStringList clavesVenta, clavesCompra;
  db::TSql s(Base(), QStringLiteral("SELECT clave, nombre, aplica FROM tipopago ORDER BY nombre"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    const QString aplica = q.FieldByName(QStringLiteral("aplica")).AsString();
    if (aplica.contains(QLatin1Char('V'))) {
      cmbTipoPago->addItem(Texto(q, "nombre"));
      clavesVenta << Texto(q, "clave");
    }
    if (aplica.contains(QLatin1Char('C'))) {
      cmbPagoCompras->addItem(Texto(q, "nombre"));
      clavesCompra << Texto(q, "clave");
    }
  }
  // The stored default is a key, so it is looked up among the keys and its position used for the
  // combo box. An unlisted key selects the first entry, or none when the list is empty.
  const int v = clavesVenta.indexOf(sTipoPago);
  cmbTipoPago->setCurrentIndex(v >= 0 ? v : (cmbTipoPago->count() ? 0 : -1));
  const int c = clavesCompra.indexOf(sPagoCompras);
  cmbPagoCompras->setCurrentIndex(c >= 0 ? c : (cmbPagoCompras->count() ? 0 : -1));
  // No kind listed is the one stored (none is, or a kind gone): the first one shown is not in
  // force until it is stored.
  FPagosSinGuardar.clear();
  // The names noted here are spelt like the keys of ValoresBaseDatos, so they point at the same
  // two settings there.
  if (v < 0 && cmbTipoPago->count() > 0)
    FPagosSinGuardar << QStringLiteral("config.pagodef");
  if (c < 0 && cmbPagoCompras->count() > 0)
    FPagosSinGuardar << QStringLiteral("config.pagocompras");
}

void TfrmConfig::CargaComprobantes()
{
  cmbComprobantes->clear();
  cmbComprobantes->addItems({"AJUSTE", "COTIZACION", "DEVOLUCION", "FACTURA", "NOTA", "TICKET", "PEDIDO"});
  cmbCompCompras->clear();
  cmbCompCompras->addItems({"AJUSTE", "GASTO", "MERCANCIA"});
  // Only the initial is stored, so the entry is found by its first letter. The initials within
  // each list are all different, and a new entry has to keep that so. T gives TICKET at 5, M gives
  // MERCANCIA at 2, and an empty or unknown letter leaves entry 0.
  for (auto [cb, letra] : {std::pair{cmbComprobantes, sComprobante}, std::pair{cmbCompCompras, sCompCompras}}) {
    int elegido = 0;
    for (int i = 0; i < cb->count(); ++i)
      if (!letra.isEmpty() && cb->itemText(i).startsWith(letra.left(1))) {
        elegido = i;
        break;
      }
    cb->setCurrentIndex(elegido);
  }
}

// Lists the kinds that apply to sales, split by whether they take discounts. The LEFT JOIN keeps a
// kind without a row in descuentospago; its tipopago is null, is taken as 0 and sends it to
// lstNoAceptados.
void TfrmConfig::CargaDescuentosPago()
{
  lstAceptados->clear();
  lstNoAceptados->clear();
  db::TSql s(Base(), QStringLiteral("SELECT t.nombre, p.tipopago FROM tipopago t LEFT JOIN descuentospago p\n"
                                    "ON t.clave = p.tipopago WHERE aplica LIKE '%V%'"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    const bool acepta = q.FieldByName(QStringLiteral("tipopago")).AsInteger() != 0;
    (acepta ? lstAceptados : lstNoAceptados)->addItem(Texto(q, "nombre"));
  }
}

// Ends with nothing selected, because the first entry added to an empty combo box becomes current
// by itself. The stored file is picked later by LeeConfigBaseDatos, so reloading this list alone
// loses the selection.
void TfrmConfig::CargaArchivosXml()
{
  cmbXmlFile->clear();
  db::TSql s(Base(), QStringLiteral("SELECT FileName FROM xmlFiles ORDER BY xmlFile"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    cmbXmlFile->addItem(Texto(q, "FileName"));
  cmbXmlFile->setCurrentIndex(-1);
}

// Turns the name shown in a combo box into the key that config stores. A name without a row gives
// an empty string.
QString TfrmConfig::ClaveTipoPago(const QString& nombre)
{
  return db::TSql(Base(), QStringLiteral("SELECT clave FROM tipopago WHERE nombre = :nombre"))
      .p(QStringLiteral("nombre"), nombre)
      .Escalar()
      .toString();
}

// Moves one entry between the two lists on screen; nothing is stored until GuardaBaseDatos
// compares them with the baseline.
void TfrmConfig::MuevePago(QListWidget* origen, QListWidget* destino)
{
  // A list can have a current row that is not selected, so both are tested: without a selected
  // entry nothing moves.
  const int fila = origen->currentRow();
  if (origen->count() == 0 || fila < 0 || !origen->currentItem() || !origen->currentItem()->isSelected())
    return;
  // takeItem takes the item out without deleting it and addItem hands it to the other list, so the
  // same object changes owner.
  destino->addItem(origen->takeItem(fila));
  origen->setFocus();
  if (origen->count() > 0) {
    // Keeps the same row current so that repeated clicks work through the list. When row 2 of 3
    // entries leaves, row 1 is the last and becomes current.
    origen->setCurrentRow(std::min(fila, origen->count() - 1));
  }
}

void TfrmConfig::btnDerClick()
{
  MuevePago(lstAceptados, lstNoAceptados);
}

void TfrmConfig::btnIzqClick()
{
  MuevePago(lstNoAceptados, lstAceptados);
}

// Stores the difference between the kinds accepted at the baseline and those in the list now:
// going from A, B to B, C deletes A, inserts C and leaves B untouched.
void TfrmConfig::GuardaDescuentosPago(const QStringList& antes)
{
  // Only the kinds this window moved: another register may have moved others since the
  // window loaded the lists, and a kind is stored once however many registers accept it.
  QStringList ahora;
  for (int i = 0; i < lstAceptados->count(); ++i)
    ahora << lstAceptados->item(i)->text();
  for (const QString& nombre : antes)
    if (!ahora.contains(nombre))
      db::TSql(Base(), QStringLiteral("DELETE FROM descuentospago\n"
                                      "WHERE tipopago IN (SELECT clave FROM tipopago WHERE nombre = :nombre)"))
          .p(QStringLiteral("nombre"), nombre)
          .Ejecuta();
  for (const QString& nombre : ahora)
    if (!antes.contains(nombre))
      db::TSql(Base(), QStringLiteral("INSERT INTO descuentospago (tipopago) SELECT t.clave FROM tipopago t\n"
                                      "WHERE t.nombre = :nombre\n"
                                      "AND NOT EXISTS (SELECT 1 FROM descuentospago d WHERE d.tipopago = t.clave)"))
          .p(QStringLiteral("nombre"), nombre)
          .Ejecuta();
}

QHash<QString, QVariant> TfrmConfig::ValoresBaseDatos()
{
  QHash<QString, QVariant> v;
  auto pon = [&v](const QString& clave, const QVariant& valor) { v.insert(clave, valor); };
  if (bLogging)
    pon(QStringLiteral("config.LOGGING"), SN(chkLogging->isChecked()));
  if (bEnableProductImages)
    pon(QStringLiteral("config.ENABLEPRODUCTIMAGES"),
        chkEnableImagenesArticulos->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  pon(QStringLiteral("config.letraencodigo"), SN(chkCodigo->isChecked()));
  pon(QStringLiteral("config.cantidadnegativa"), SN(chkCantidadNegativa->isChecked()));
  pon(QStringLiteral("config.limitecred"), SN(chkLimiteCred->isChecked()));
  if (bTipoAnticipo)
    pon(QStringLiteral("config.TipoAnticipo"), rdbCantidad->isChecked() ? 0 : 1);
  // raw() gives the amount as an integer, so two snapshots compare exactly. This number serves the
  // comparison only; the save binds the Currency itself.
  if (bAnticipo)
    pon(QStringLiteral("config.Anticipo"), qlonglong(money::Currency::fromDouble(txtAnticipoForzoso->value()).raw()));
  if (bDiasApartado)
    pon(QStringLiteral("config.DiasApartado"), txtDiasApartado->value());
  // The entry's own level; no entry (its caption was emptied) keeps the stored level.
  if (cmbTiposPrecio->currentIndex() >= 0)
    pon(QStringLiteral("config.precio"), cmbTiposPrecio->currentData().toInt());
  // With no payment kind to choose the stored default stays.
  if (cmbTipoPago->currentIndex() >= 0)
    pon(QStringLiteral("config.pagodef"), cmbTipoPago->currentText());
  // Both payment settings hold the name shown, not the key; GuardaBaseDatos translates it with
  // ClaveTipoPago when it has changed.
  if (cmbPagoCompras->currentIndex() >= 0)
    pon(QStringLiteral("config.pagocompras"), cmbPagoCompras->currentText());
  pon(QStringLiteral("config.comprobantedef"), cmbComprobantes->currentText().left(1));
  pon(QStringLiteral("config.comprobantecompras"), cmbCompCompras->currentText().left(1));
  for (auto [col, combo] : Globales())
    pon(QStringLiteral("config.") + QLatin1String(col), W<QComboBox>(combo)->currentText().left(1));
  // The figure passes through Currency, so the text compared and stored follows the money format
  // and not the digits of a double.
  for (auto [clave, caja] : {std::pair{"COMISIONUSUARIO", txtComisionUsuario},
                             std::pair{"COMISIONVENTAS", txtComisionVendedores}})
    pon(QStringLiteral("Sistema.") + QLatin1String(clave), ui::CurrToStr(money::Currency::fromDouble(caja->value())));
  QStringList aceptados;
  for (int i = 0; i < lstAceptados->count(); ++i)
    aceptados << lstAceptados->item(i)->text();
  // Sorted because a kind moved out and back lands at the end of its list: A, B would come back as
  // B, A and look like a change.
  aceptados.sort();
  pon(QStringLiteral("descuentospago"), aceptados);
  // These keys are present even where the table is missing; the save checks for the table itself
  // before it uses them.
  for (auto [col, chk] : Sincronizacion())
    pon(QStringLiteral("SyncCatalogos.") + QLatin1String(col), SN(W<QCheckBox>(chk)->isChecked()));
  pon(QStringLiteral("Sistema.XMLFILE"), cmbXmlFile->currentText());
  return v;
}

// Compares the controls with the baseline SaveBase and writes the differences in one transaction.
// When it ends in an exception, SaveBase and xmlFile keep their old values, so the next save finds
// the same changes again.
void TfrmConfig::GuardaBaseDatos()
{
  // Only what this window changed is written: another register may have changed the rest
  // meanwhile.
  const QHash<QString, QVariant> ahora = ValoresBaseDatos();
  // With precio 1 in the baseline and 2 now, the setting is written; with equal values it is not.
  // A setting missing from the baseline counts as changed, one missing from the current snapshot
  // does not.
  auto cambio = [this, &ahora](const QString& clave) {
    return ahora.contains(clave) && (!SaveBase.contains(clave) || SaveBase.value(clave) != ahora.value(clave));
  };
  // One run in one transaction: a failing statement leaves every table as it was. It starts
  // with the config row's lock, which every shop-wide save takes (an article's save too): a
  // save of another workstation in progress is waited for, and a conflict with one committed
  // meanwhile runs this one again over what that one stored.
  db::TReintentos r;
  // Throwing here keeps the lines after ConReintentos from running, so a save that was given up
  // does not become the new baseline. The cause goes to the log, and the exception carries the
  // message kConfiguracionOcupada instead.
  r.Agotado = [](const std::string& causa) {
    synlog::Log(synlog::sllError,
                QStringLiteral("La configuración de la tienda no se guardó: ") + QString::fromStdString(causa));
    throw std::runtime_error(kConfiguracionOcupada.toStdString());
  };
  // This body can run more than once, so its lists are local and it changes no member or control:
  // each attempt builds its statements afresh.
  db::ConReintentos(Base(), r, [&] {
    ReglasCatalogo::BloqueaCatalogo(Base());

    QStringList sets;
    QHash<QString, QVariant> valores;
    // Collects one assignment and its parameter, for a changed setting only: a new price level
    // adds "precio = :precio" and stores its value under precio. The column must be spelt as in
    // the snapshot key, or the change goes unseen.
    auto pon = [&](const QString& columna, const QString& parametro, const QVariant& valor) {
      if (!cambio(QStringLiteral("config.") + columna))
        return;
      sets << columna + QStringLiteral(" = :") + parametro;
      valores.insert(parametro, valor);
    };
    // For a column left out of the snapshot this gives an invalid value, which pon drops because
    // cambio is false for it.
    auto valor = [&ahora](const QString& columna) { return ahora.value(QStringLiteral("config.") + columna); };
    pon(QStringLiteral("LOGGING"), QStringLiteral("logging"), valor(QStringLiteral("LOGGING")));
    pon(QStringLiteral("ENABLEPRODUCTIMAGES"), QStringLiteral("imagenes"), valor(QStringLiteral("ENABLEPRODUCTIMAGES")));
    pon(QStringLiteral("letraencodigo"), QStringLiteral("letra"), valor(QStringLiteral("letraencodigo")));
    pon(QStringLiteral("cantidadnegativa"), QStringLiteral("negativa"), valor(QStringLiteral("cantidadnegativa")));
    pon(QStringLiteral("limitecred"), QStringLiteral("limite"), valor(QStringLiteral("limitecred")));
    pon(QStringLiteral("TipoAnticipo"), QStringLiteral("tipoanticipo"), valor(QStringLiteral("TipoAnticipo")));
    // Kept apart from pon because the snapshot holds the raw integer, which is not what the column
    // stores; the amount is bound further down through c as a Currency.
    const bool anticipo = cambio(QStringLiteral("config.Anticipo"));
    if (anticipo)
      sets << QStringLiteral("Anticipo = :anticipo");
    pon(QStringLiteral("DiasApartado"), QStringLiteral("dias"), valor(QStringLiteral("DiasApartado")));
    pon(QStringLiteral("precio"), QStringLiteral("precio"), valor(QStringLiteral("precio")));
    // pon tests for the change as well; testing first spares the query of ClaveTipoPago when the
    // kind is the same.
    if (cambio(QStringLiteral("config.pagodef")))
      pon(QStringLiteral("pagodef"), QStringLiteral("pagodef"), ClaveTipoPago(cmbTipoPago->currentText()).toInt());
    if (cambio(QStringLiteral("config.pagocompras")))
      pon(QStringLiteral("pagocompras"), QStringLiteral("pagocompras"),
          ClaveTipoPago(cmbPagoCompras->currentText()).toInt());
    pon(QStringLiteral("comprobantedef"), QStringLiteral("comprobante"), valor(QStringLiteral("comprobantedef")));
    pon(QStringLiteral("comprobantecompras"), QStringLiteral("compcompras"), valor(QStringLiteral("comprobantecompras")));
    for (auto [col, combo] : Globales())
      pon(QLatin1String(col), QLatin1String(col), valor(QLatin1String(col)));
    // A numbering kept in FOLIOS switched between per register and shared: its rows are locked
    // first, so a document of it being saved at another register commits in the scope it
    // read, and one saved afterwards reads the new scope.
    for (auto [col, letra] : {std::pair{"notaglobal", "N"}, std::pair{"ajusteglobal", "A"},
                              std::pair{"cotizacionglobal", "C"}, std::pair{"devolucionglobal", "D"},
                              std::pair{"pedidoglobal", "P"}})
      if (cambio(QStringLiteral("config.") + QLatin1String(col)))
        VentaGuardado::BloqueaNumeracion(Base(), QLatin1String(letra));
    // Without a changed column the SET list would be empty and the statement invalid, so it is
    // skipped. It needs no WHERE because config holds a single row.
    if (!sets.isEmpty()) {
      db::TSql config(Base(), QStringLiteral("UPDATE config SET\n") + sets.join(QStringLiteral(",\n")));
      for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        config.p(it.key(), it.value());
      // The parameter exists in the text only when the amount changed, so it is bound under the
      // same condition that added it to sets.
      if (anticipo)
        config.c(QStringLiteral("anticipo"), money::Currency::fromDouble(txtAnticipoForzoso->value()));
      config.Ejecuta();
    }

    // A plain UPDATE: a key that has no row in Sistema stays without one.
    for (const char* clave : {"COMISIONUSUARIO", "COMISIONVENTAS"})
      if (cambio(QStringLiteral("Sistema.") + QLatin1String(clave)))
        db::TSql(Base(), QStringLiteral("UPDATE Sistema SET valor = :valor\nWHERE Clave = :clave"))
            .p(QStringLiteral("valor"), ahora.value(QStringLiteral("Sistema.") + QLatin1String(clave)))
            .p(QStringLiteral("clave"), QLatin1String(clave))
            .Ejecuta();

    if (cambio(QStringLiteral("descuentospago")))
      GuardaDescuentosPago(SaveBase.value(QStringLiteral("descuentospago")).toStringList());

    if (ExisteSyncCatalogos()) {
      QStringList cols;
      // The columns come from the fixed list and the values can only be S or N, so they are
      // written straight into the text: switching on chkArticulos gives "Articulos = 'S'".
      for (auto [col, chk] : Sincronizacion())
        if (cambio(QStringLiteral("SyncCatalogos.") + QLatin1String(col)))
          cols << QLatin1String(col) + QStringLiteral(" = '") + SN(W<QCheckBox>(chk)->isChecked()) + QLatin1Char('\'');
      if (!cols.isEmpty())
        db::TSql(Base(), QStringLiteral("UPDATE SyncCatalogos SET\n") + cols.join(QStringLiteral(",\n"))).Ejecuta();
    }

    // Compared with xmlFile, the name last read or stored, and not through the snapshots.
    if (cmbXmlFile->currentText() != xmlFile)
      db::TSql(Base(), QStringLiteral("UPDATE sistema SET valor = :valor\nWHERE clave = 'XMLFILE'"))
          .p(QStringLiteral("valor"), cmbXmlFile->currentText())
          .Ejecuta();
  });
  // The stored values are the new baseline of the next "Aplicar" or "Aceptar".
  SaveBase = ahora;
  // Moves on together with SaveBase, or the next save would write the same file name again.
  xmlFile = cmbXmlFile->currentText();
}

} // namespace Config
