/*
 * Keeps the settings window and an ini file in step through one table, in which each row ties a
 * section and key to a form, a default and the name of a control. The form decides how a value is
 * read, shown, compared and written. Lee walks the table, fills the controls found under raiz and
 * notes a starting value for each in the snapshot. Guarda walks it again, writes what differs from
 * the snapshot and brings the snapshot up to date, so Lee has to run first, with the same
 * snapshot. The serial port enumerations are the exception: they are written without that
 * comparison.
 */
#include "settings/config/ConfigClaves.h"

#include "platform/ini/IniFiles.h"
#include "platform/money/Currency.h"
#include "platform/ui/Formats.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

namespace ConfigClaves {

namespace {

const QString S_CONFIG = QStringLiteral("Config");

TClave B(const QString& sec, const QString& k, bool def, const QString& ctl)
{
  return {sec, k, TForma::Bool, def, ctl};
}
// A yes/no setting kept in the file as the text "S" or "N" rather than as a boolean, which is why
// its default is a string.
TClave SN(const QString& sec, const QString& k, const QString& def, const QString& ctl)
{
  return {sec, k, TForma::SN, def, ctl};
}
TClave I(const QString& sec, const QString& k, int def, const QString& ctl)
{
  return {sec, k, TForma::Entero, def, ctl};
}
TClave F(const QString& sec, const QString& k, double def, const QString& ctl)
{
  return {sec, k, TForma::Flotante, def, ctl};
}
// Differs from F in that the value passes through money::Currency before it is compared, both when
// read from the control and when saved.
TClave M(const QString& sec, const QString& k, double def, const QString& ctl)
{
  return {sec, k, TForma::Moneda, def, ctl};
}
TClave T(const QString& sec, const QString& k, const QString& def, const QString& ctl)
{
  return {sec, k, TForma::Texto, def, ctl};
}
// The section is fixed to "Reportes". The number is read as a float but written back as text
// without decimals, so 2.0 is stored as "2".
TClave C(const QString& k, double def, const QString& ctl)
{
  return {QStringLiteral("Reportes"), k, TForma::Copias, def, ctl};
}
// An integer in the file that the window holds as text in a combo box. Lee reads it with
// ReadInteger, and the comparison in Guarda is between strings.
TClave IT(const QString& sec, const QString& k, int def, const QString& ctl)
{
  return {sec, k, TForma::EnteroTexto, def, ctl};
}
// The default is the stored name, such as "ptNONE", not the label a person sees. EnumeracionDe
// must know the prefix of ctl, or the row is neither shown nor written.
TClave E(const QString& sec, const QString& k, const QString& def, const QString& ctl)
{
  return {sec, k, TForma::Enumeracion, def, ctl};
}
// Works on its own copy of the row and returns it marked. Lee still shows such a row, while Guarda
// skips it before looking at its control.
TClave RO(TClave c)
{
  c.SoloLectura = true;
  return c;
}

// The port, speed, data bits, parity, stop bits, reception mode and terminator of a serial
// device: keys "Port" + sufijo ... of section sec, controls "ComboPorts" + control ...
void PuertoSerie(std::vector<TClave>& v, const QString& sec, const QString& sufijo, const QString& control,
                 const QString& puerto)
{
  // With sufijo and control both "LS" the first row is key "PortLS" on control "ComboPortsLS". The
  // two are separate parameters because keys need to differ only within a section, while control
  // names need to differ across the whole window.
  v.insert(v.end(), {
                        T(sec, "Port" + sufijo, puerto, "ComboPorts" + control),
                        IT(sec, "Baud" + sufijo, 9600, "ComboSpeed" + control),
                        IT(sec, "DataBits" + sufijo, 8, "ComboDataBits" + control),
                        E(sec, "Parity" + sufijo, "ptNONE", "ComboParidad" + control),
                        E(sec, "StopBits" + sufijo, "sbONE", "ComboParada" + control),
                        E(sec, "ReceiveMode" + sufijo, "rmTERM", "cmbMode" + control),
                        T(sec, "Terminator" + sufijo, "#13", "txtTerminator" + control),
                    });
}

// The order of the rows is the order in which Lee loads the controls and Guarda writes them.
// Loading clicks check boxes and radio buttons, so their handlers run in this order too, and
// moving a row can change what a handler finds already loaded.
std::vector<TClave> ArmaClaves()
{
  const QString cfg = S_CONFIG;
  const QString ven = QStringLiteral("Ventas"), ext = QStringLiteral("Extra"), rez = QStringLiteral("REZ");
  const QString caj = QStringLiteral("CAJONSERIAL"), suc = QStringLiteral("Sucursales");
  const QString eti = QStringLiteral("Etiquetadora"), fac = QStringLiteral("Facturacion");
  const QString tch = QStringLiteral("Touch"), rep = QStringLiteral("Reportes");
  // The last text of a row must match the control's object name letter by letter, whatever its
  // spelling, since it is looked up with findChild. When nothing matches, Lee and Guarda both pass
  // over the row silently, and the stored value stays as it was.
  std::vector<TClave> v = {
      // [Config], general and sales options
      B(cfg, "TolvarSync", false, "chkTolvarSync"),
      B(cfg, "EquipoPrincipal", false, "chkEquipoPrincpal"),
      B(cfg, "EnableFacturacion", false, "chkEnableFacturacion"),
      T(cfg, "Moneda", "Peso Mexicano", "txtMoneda"),
      T(cfg, "ClaveMoneda", "MXN", "txtClaveMoneda"),
      T(cfg, "TipoCambio", "1.00", "txtTipoCambio"),
      B(cfg, "FacturarAbonos", false, "chkFacturarAbonos"),
      B(cfg, "ImprimirEtiqueta", false, "chkImprimirEtiqueta"),
      B(cfg, "Etiquetado", false, "chkEtiquetado"),
      B(cfg, "FindInCode", false, "chkFindInCode"),
      SN(cfg, "Cantidad", "N", "chkCantidad"),
      B(cfg, "Promociones", false, "chkEnablePromociones"),
      B(cfg, "CaducidadMonederoElectronico", false, "chkCaducidadMonederoElectronico"),
      B(cfg, "Redondeo", false, "chkRedondeo"),
      B(cfg, "RedondeoTotal", false, "chkRedondeoTotal"),
      SN(cfg, "MsgBajoInventario", "N", "chkBajoInventario"),
      B(cfg, "MsgCredencialVencida", false, "chkCredencialVencida"),
      SN(cfg, "Agrupar", "N", "chkAgrupar"),
      SN(cfg, "UpdatePrecios", "N", "chkPrecioUpdate"),
      B(cfg, "CobrarEnter", false, "chkCobrarEnter"),
      B(cfg, "CobrarEnterCompras", false, "chkCobrarEnterCompras"),
      B(cfg, "Enfoque", false, "chkBusquedaDescripcion"),
      F(cfg, "CantidadMaxima", 10000000, "txtCantidad"),
      F(cfg, "PorcentajeEq", 5, "txtPorcentajeEq"),
      B(cfg, "CorteGlobal", false, "chkCorteGlobal"),
      I(cfg, "TipoBusqueda", 0, "rgTipoBusqueda"),
      I(cfg, "CampoNombreCliente", 0, "rgNombreCliente"),
      T(cfg, "ClienteMostrador", "VENTA AL PUBLICO EN GENERAL", "txtClienteMostrador"),
      B(cfg, "CapturaNumerosSerie", false, "chkCapturaNumerosSerie"),
      B(cfg, "EnableComisionTarjeta", false, "chkEnableComisionTarjeta"),
      I(cfg, "TipoCobroComision", 0, "rdgTipoCobroComision"),
      T(cfg, "CodigoServicioEntrega", "", "txtCodigoServicioEntrega"),
      M(cfg, "ComisionTarjeta", 0, "txtComisionTarjeta"),
      M(cfg, "ComisionRetiroTarjeta", 0, "txtComisionRetiroTarjeta"),
      B(cfg, "EnableSensorPesoMinimo", false, "chkSensorPesoMinimo"),
      F(cfg, "SensorPesoMinimo", 0.05, "txtSensorPesoMinimo"),
      {cfg, "TipoPrecio", TForma::TipoPrecio, QStringLiteral("L"), "rgTipoPrecio"},
      // [Config], printers and drawer
      {cfg, "TipoPrinter", TForma::TipoImpresora, QString(), "rgTipoImpresora"},
      {cfg, "TipoPrinterDocumentos", TForma::TipoImpresora, QString(), "rgTipoImpresoraDocumentos"},
      {cfg, "TipoPrinterNotas", TForma::TipoImpresora, QString(), "rgTipoImpresoraNotas"},
      T(cfg, "PrinterTicketName", "", "cmbPrinters"),
      T(cfg, "PrinterNameDocumentos", "", "cmbPrintersDocumentos"),
      T(cfg, "PrinterNameNotas", "", "cmbPrintersNotas"),
      I(cfg, "TipoPrinterCorte", 0, "cmbImpresoraCorte"),
      I(cfg, "TipoPrinterTransferencias", 0, "cmbImpresoraTransferencias"),
      I(cfg, "TipoPrinterEtiquetas", 0, "cmbImpresoraEtiquetas"),
      I(cfg, "TipoPrinterCodigos", 0, "cmbImpresoraCodigos"),
      SN(cfg, "EnableCajon", "N", "chkEnableCajon"),
      B(cfg, "PrinterOnlyText", false, "chkPrinterOnlyText"),
      I(cfg, "IndexPrinterConection", 0, "rgIndexPrinterConection"),
      I(cfg, "PrintMode", 0, "rgPrintMode"),
      T(cfg, "PuertoCajon", "LPT1", "txtPuertoCajon"),
      // [Ventas]
      B(ven, "ShowVentaSemanal", false, "chkVentaSemanal"),
      B(ven, "EnableMessages", false, "chkEnableMessages"),
      B(ven, "DisableVentas", false, "chkDisableVentas"),
      I(ven, "TimeRetiro", 5, "txtTimeRetiro"),
      M(ven, "MaxVenta", 500, "txtMaxVenta"),
      I(ven, "CountAdvertencias", 3, "txtCountAdvertencias"),
      B(ven, "CloseTabs", false, "chkCloseTabs"),
      B(ven, "EtiquetaPrecio", false, "chkEtiquetaPrecio"),
      I(ven, "PreviewEtiquetaPrecio", 0, "rgEtiquetaPrecio"),
      B(ven, "MostrarCamposIva", false, "chkMostrarCamposIva"),
      B(ven, "MostrarArticulosSAT", false, "chkMostrarArticulosSAT"),
      // [Extra]
      B(ext, "ExVShowDlgPrintTicket", true, "chkExVShowDlgPrintTicket"),
      B(ext, "ExCShowDlgPrintTicket", true, "chkExCShowDlgPrintTicket"),
      B(ext, "ExShowCosto", false, "chkShowCosto"),
      B(ext, "PlaySound", false, "chkPlaySound"),
      T(ext, "SonidoError", "", "txtSonidoError"),
      B(ext, "PuntosPromocion", false, "chkPuntosPromocion"),
      I(ext, "PPuntos", 1, "txtPuntos"),
      I(ext, "PPesos", 1, "txtPesos"),
      T(ext, "IDCard", "", "txtIDCard"),
      T(ext, "IDCard2", "", "txtIDCard2"),
      T(ext, "From1", "", "txtFrom1"),
      T(ext, "To1", "", "txtTo1"),
      T(ext, "From2", "", "txtFrom2"),
      T(ext, "To2", "", "txtTo2"),
      I(ext, "Choice", 0, "rgChoice"),
      F(ext, "PorcentajeDE", 1.0, "txtDE"),
      B(ext, "VerificaRfcCliente", false, "chkVerificaRFC"),
      // [Compras], [General], [Apartados], [Articulos], [Updates], [Touch]
      SN(QStringLiteral("Compras"), "Cantidad", "N", "chkCantCompras"),
      B(QStringLiteral("Compras"), "ArtProveedor", false, "chkArtProveedor"),
      B(QStringLiteral("General"), "RedondeoMultiprecios", false, "chkRedondeoMultiprecios"),
      I(QStringLiteral("Apartados"), "DiasToExpireApartado", 5, "txtDiasToExpireApartado"),
      I(QStringLiteral("Articulos"), "AltoImagen", 300, "txtAltoImagen"),
      I(QStringLiteral("Articulos"), "AnchoImagen", 300, "txtAnchoImagen"),
      B(QStringLiteral("Updates"), "EnabledUpdates", true, "chkEnabledUpdates"),
      T(QStringLiteral("Updates"), "UrlUpdates", "", "txtUrlUpdates"),
      B(tch, "SystemTouch", false, "chkSystemTouch"),
      I(tch, "btH", 55, "btH"),
      I(tch, "btW", 80, "btW"),
      T(tch, "ImageButton", "", "txtImageButton"),
      T(tch, "ImageHome", "", "txtImageHome"),
      T(tch, "ImageReturn", "", "txtImageReturn"),
      // [Etiquetadora]
      B(eti, "BasculaEtiquetadora", false, "chkBasculaEtiquetadora"),
      I(eti, "ModoBasculaEtiquetadora", 0, "rgModoBasculaEtiquetadora"),
      T(eti, "InicioCodigoBasculaEtiquetadora", "", "txtInicioCodigoBasculaEtiquetadora"),
      I(eti, "CaracteresCodigoBasculaEtiquetadora", 0, "txtCaracteresCodigoBasculaEtiquetadora"),
      I(eti, "CaracteresPesoBasculaEtiquetadora", 0, "txtCaracteresPesoBasculaEtiquetadora"),
      // [REZ]: scale, serial reader, backup
      B(rez, "Bascula", false, "chkBascula"),
      B(rez, "PesoAuto", false, "chkPesoAuto"),
      B(rez, "PesoManual", false, "chkPesoManual"),
      B(rez, "CTRLF7", false, "chkCtrlF7"),
      B(rez, "AutoPrecio", false, "chkAutoPrecio"),
      B(rez, "SendDelimiter", false, "chkSendDelimiter"),
      B(rez, "ShowBascula", false, "chkShowBascula"),
      I(rez, "TipoEscaneo", 0, "rgScan"),
      I(rez, "SpeedScan", 100, "txtSpeedScan"),
  };
  PuertoSerie(v, rez, QString(), QString(), QStringLiteral("COM1"));
  v.push_back(B(rez, "LectorSerial", false, "chkLectorSerial"));
  // This device shares section REZ with the port added above, so its keys carry the suffix "LS".
  // Without it both devices would read and write the same "Port", "Baud" and other keys.
  PuertoSerie(v, rez, QStringLiteral("LS"), QStringLiteral("LS"), "");
  v.insert(v.end(), {
      B(rez, "AutoBackup", false, "chkAutoBackup"),
      T(rez, "BackupDir", QString(), "txtBackupDir"),  // default: the program folder + "Backup/"
      I(rez, "ModoRespaldo", 0, "rgModoRespaldo"),
      // [CAJONSERIAL]
      B(caj, "UseCajonSerial", false, "chkCajonSerial"),
  });
  // The section holds a single port, so the keys go without a suffix. The controls still need one,
  // because "ComboPorts" alone already belongs to the first port of REZ.
  PuertoSerie(v, caj, QString(), QStringLiteral("CajonSerial"), "");
  v.insert(v.end(), {
      T(caj, "CaracterAbrirCajonSerial", "O", "txtCaracterAbrirCajonSerial"),
      T(caj, "CaracterSolicitarEstatusCajonSerial", "E", "txtCaracterSolicitarEstatusCajonSerial"),
      // [Sucursales]
      T(suc, "HostName", "localhost", "txtHostBodega"),
      T(suc, "HostPuerto", "8080", "txtHostPuerto"),
      T(suc, "PuertoWebSocket", "2816", "txtPuertoWebSocket"),
      I(suc, "HostBodegaTipoConeccion", 0, "rdHostBodegaTipoConeccion"),
      T(suc, "WebSocketUrlAWS", "", "txtWebSocketUrlAWS"),
      T(suc, "NombreSucursal", "", "txtNombreSucursal"),
      RO(B(suc, "RedSucursales", false, "chkRedSucursales")),
  });
  // The catalogues the branches share, shown but set elsewhere.
  for (const char* catalogo : {"Almacenes", "Articulos", "Categorias", "Departamentos", "Proveedores", "Ubicaciones",
                               "Unidades", "Clientes", "Impuestos"})
    v.push_back(RO(B(suc, QStringLiteral("Sync") + QLatin1String(catalogo), false,
                     QStringLiteral("chk") + QLatin1String(catalogo))));
  v.insert(v.end(), {
      // [Facturacion]
      T(fac, "Velmor", "", "txtVelmor"),
      T(fac, "Facturador", "", "txtFacturador"),
      B(fac, "Start", false, "chkStart"),
      I(fac, "FactScan", 2, "txtEscaneo"),
      I(fac, "PuertoPdfServer", 5333, "txtPortPdf"),
      I(fac, "PuertoFacturacionServer", 5334, "txtPortFacturacion"),
      // [Reportes]
      T(rep, "DirReportes", "", "txtDirReportes"),
      C("CopiasAjuste", 0, "txtCopiAjuste"),
      C("CopiasCotizacion", 0, "txtCopiCotiza"),
      C("CopiasFactura", 0, "txtCopiFact"),
      C("CopiasNota", 0, "txtCopiNota"),
      C("CopiasTicket", 0, "txtCopiTicket"),
      C("CopiasDevolucion", 0, "txtCopiDevolucion"),
      C("CopiasNotaCredito", 1, "txtCopiNotaCred"),
      C("CopiasPedido", 1, "txtCopiPedido"),
      C("CopiasRecarga", 1, "txtCopiRecarga"),
      C("CopiasNomina", 1, "txtCopiasNomina"),
      I(rep, "CopiasAbonoApartados", 1, "txtCopiasAbonoApartados"),
  });
  // Group "ArtRep" with key "EtiquetaPrecios" gives control "txtArtRepEtiquetaPrecios". The prefix
  // goes into the control name only: every key lands in section Reportes, so the same key in two
  // groups would be one stored value behind two boxes.
  for (const TGrupoReportes& g : GruposReportes())
    for (const QString& k : g.Claves)
      v.push_back(T(rep, k, QString(), QStringLiteral("txt") + g.Prefijo + k));
  return v;
}

// The button group has to be a direct child of the given box; one nested deeper is not found. A
// null box gives null, so the callers need only one check.
QButtonGroup* Botones(QWidget* w)
{
  return w ? w->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

// Returns the id of the checked button, or -1 both when no button is checked and when the box has
// no button group. Guarda compares and stores these ids, so they must keep the numbering the file
// uses.
int IndiceRadio(QWidget* grupo)
{
  QButtonGroup* b = Botones(grupo);
  return b ? b->checkedId() : -1;
}

// An index without a button, such as the -1 that Lee passes for an unknown printer type, clears
// the whole group instead of leaving the earlier choice in place.
void PonIndiceRadio(QWidget* grupo, int indice)
{
  QButtonGroup* b = Botones(grupo);
  if (!b)
    return;
  if (QAbstractButton* boton = b->button(indice)) {
    boton->click();   // as a person would: the dependent controls follow
    // Qt ignores click() on a disabled button, so the choice is then set directly. In that case
    // the clicked signal is not sent, and handlers that listen to it do not run.
    if (!boton->isChecked())
      boton->setChecked(true);
    return;
  }
  // An exclusive group refuses to uncheck its current button, so exclusivity is lifted while all
  // of them are cleared and restored afterwards. Without this the old choice would stay checked.
  b->setExclusive(false);
  for (QAbstractButton* boton : b->buttons())
    boton->setChecked(false);
  b->setExclusive(true);
}

// Built on the first call and kept for the rest of the program, so references to it stay valid.
// ArmaClaves turns every key listed here into a table row, so adding a report template means
// adding its key here and a text box with the matching name.
const std::vector<TGrupoReportes>& GruposReportes()
{
  static const std::vector<TGrupoReportes> grupos = {
      {"grp0", "Artículos", "ArtRep",
       {"EtiquetaPrecios", "EtiquetaCodigos", "ArticulosCategoria", "ArticulosCodigo", "ArticulosDepartamento",
        "ArticulosDescripcion", "ArticulosProveedor", "ArticulosUbicacion", "ArticulosExistencia"}},
      {"grp1", "Catálogos", "CatRep",
       {"Categorias", "Clientes", "Departamentos", "Equivalencias", "Proveedores", "Unidades", "Usuarios",
        "RecargasServicios"}},
      {"grp2", "Compras", "ComRep",
       {"ComprasCaja", "ComprasCategoria", "ComprasCodigo", "ComprasDepartamento", "ComprasDescripcion",
        "ComprasDocumento", "ComprasProveedor", "ComprasUsuario"}},
      {"grp3", "Comprobantes", "CmbRep",
       {"Deposito", "Apartado", "Cotizacion", "Factura", "Nota", "Retiro", "TicketVenta", "Devolucion",
        "TicketCompra", "Transferencias", "RetiroTarjeta", "RecargaTelefonica", "Pagare", "NotaCredito",
        "AbonoApartado"}},
      {"grp4", "Cuentas por Cobrar", "CxcRep",
       {"XCobrarCobranzaGeneral", "XCobrarVencidos", "XCobrarAbono", "XPagarPagosGenerales", "XPagarVencidos"}},
      {"grp5", "Estadísticas", "EstRep", {"MasVendidos", "MayorUtilidad", "MenosVendidos", "NoVendidos"}},
      {"grp6", "Inventarios", "InvRep",
       {"InvAjuste", "InvConteoExistencias", "InvConteoCodigo", "InvConteoDescripcion", "InvValorCodigo",
        "InvValorDescripcion", "InvValorTotalDescripcion", "InvValorTotalCodigo"}},
      {"grp7", "Pedidos", "PedRep", {"PedidosProveedor", "PedidosDepartamento", "PedidosCategoria"}},
      {"grp8", "Varios", "VarRep", {"Corte", "CompFiscal", "VentasHora", "Operaciones", "OrdenServicio", "NumerosSerie"}},
      {"grp9", "Ventas del día", "VdiRep",
       {"VentasCaja", "VentasCategoria", "VentasCliente", "VentasCodigo", "VentasDepartamento", "VentasDescripcion",
        "VentasProveedor", "VentasUsuario"}},
      {"grp10", "Ventas por fecha", "VfeRep",
       {"UtilidadesVentas", "VentasArtEliminados", "Mermas", "VentasFactura", "VentasVendedor", "VentasFecha",
        "DevolucionesFecha", "PromocionesFecha", "EtiquetaPrecio", "RetirosEfectivo", "AsistenciaEmpleados",
        "Nomina", "VentaSemanal"}},
  };
  return grupos;
}

// The table is built once, on the first call, and shared by Lee and Guarda. Callers get a constant
// reference and cannot alter the rows.
const std::vector<TClave>& Claves()
{
  static const std::vector<TClave> claves = ArmaClaves();
  return claves;
}

// The two lists run in parallel, and a combo box index selects from both. "ptNONE" is at position
// 2, so Lee selects item 2, and Guarda turns item 2 back into "ptNONE". The items of the box must
// therefore keep this order.
const TEnumeracion& Paridad()
{
  static const TEnumeracion e{{"Par", "Impar", "Ninguna", "Marca", "Espacio"},
                              {"ptEVEN", "ptODD", "ptNONE", "ptMARK", "ptSPACE"}};
  return e;
}
const TEnumeracion& BitsParada()
{
  static const TEnumeracion e{{"1", "1.5", "2"}, {"sbONE", "sbONE5", "sbTWO"}};
  return e;
}
const TEnumeracion& ModoRecepcion()
{
  static const TEnumeracion e{{"RAW", "TERMINATOR"}, {"rmRAW", "rmTERM"}};
  return e;
}
// Matches by prefix because PuertoSerie adds the device to the control name: "ComboParidad",
// "ComboParidadLS" and "ComboParidadCajonSerial" all get the parity list. Any other name gives
// null, which Lee and Guarda check for.
const TEnumeracion* EnumeracionDe(const QString& control)
{
  if (control.startsWith(QLatin1String("ComboParidad")))
    return &Paridad();
  if (control.startsWith(QLatin1String("ComboParada")))
    return &BitsParada();
  if (control.startsWith(QLatin1String("cmbMode")))
    return &ModoRecepcion();
  return nullptr;
}

namespace {

// Reads the number as text first, so that an absent, empty or unreadable value falls back to the
// row's default. For CantidadMaxima, a stored "abc" gives 10000000.
double LeeFlotante(const ini::TIniFile& ini, const TClave& c)
{
  const QString texto = ini.ReadString(c.Seccion, c.Clave, QString());
  return ui::TryStrToFloat(texto).value_or(c.Omision.toDouble());
}

// Takes the value through Currency and back, so that it carries only the decimals Currency keeps.
// Amounts in the snapshot and amounts read from a control are then rounded in the same way.
double Cuatro(double v)
{
  return money::Currency::fromDouble(v).toDouble();
}

void PonTexto(QWidget* w, const QString& texto)
{
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(texto);
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    // A stored name that is not in the list (a printer or port absent today) is shown and
    // kept, so that saving the window never erases it.
    int i = cb->findText(texto, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // An empty text is not added as an item. If the list has no empty entry, the index stays at -1
    // and the box shows no selection.
    if (i < 0 && !texto.isEmpty()) {
      cb->addItem(texto);
      i = cb->count() - 1;
    }
    cb->setCurrentIndex(i);
    if (cb->isEditable())
      cb->setEditText(texto);
  }
}

// For an editable combo box this is the typed text, whether or not it is in the list. Any control
// that is neither a line edit nor a combo box gives an empty text.
QString TextoDe(QWidget* w)
{
  if (auto* e = qobject_cast<QLineEdit*>(w))
    return e->text();
  if (auto* cb = qobject_cast<QComboBox*>(w))
    return cb->currentText();
  return {};
}

// The same integer means a value in a spin box, a position in a combo box and a button id in a
// group box. A spin box clamps what it cannot take; a combo box with three items given 7 ends up
// with nothing selected.
void PonEntero(QWidget* w, int v)
{
  if (auto* s = qobject_cast<QSpinBox*>(w))
    s->setValue(v);
  else if (auto* cb = qobject_cast<QComboBox*>(w))
    cb->setCurrentIndex(v >= 0 && v < cb->count() ? v : -1);
  else if (qobject_cast<QGroupBox*>(w))
    PonIndiceRadio(w, v);
}

// The counterpart of PonEntero. A combo box or radio group with nothing chosen gives -1, while an
// unsupported kind of control gives 0.
int EnteroDe(QWidget* w)
{
  if (auto* s = qobject_cast<QSpinBox*>(w))
    return s->value();
  if (auto* cb = qobject_cast<QComboBox*>(w))
    return cb->currentIndex();
  if (qobject_cast<QGroupBox*>(w))
    return IndiceRadio(w);
  return 0;
}

// click() toggles, so it is called only when the mark has to change; otherwise it would reverse a
// box that is already right. As a result the handler does not run when the stored value equals the
// current mark.
void PonMarca(QWidget* w, bool v)
{
  if (auto* c = qobject_cast<QCheckBox*>(w)) {
    if (c->isChecked() != v)
      c->click();   // fires the control's handler, as loading a stored value does
  }
}

// Accepts a plain spin box as well, because rows with a floating value, such as the copy counts,
// may be shown in either kind.
double DobleDe(QWidget* w)
{
  if (auto* d = qobject_cast<QDoubleSpinBox*>(w))
    return d->value();
  if (auto* s = qobject_cast<QSpinBox*>(w))
    return s->value();
  return 0;
}

} // namespace

// Lee uses this to fill most of the snapshot and Guarda to get the current value, so both sides go
// through the same conversion. A control that is not found gives an invalid variant. A new TForma
// needs a case here as well as in the switches of Lee and Guarda.
QVariant ValorControl(const TClave& c, QWidget* raiz)
{
  QWidget* w = raiz->findChild<QWidget*>(c.Control);
  if (!w)
    return {};
  switch (c.Forma) {
  case TForma::Bool:
  case TForma::SN:
    if (auto* chk = qobject_cast<QCheckBox*>(w))
      return chk->isChecked();
    return false;
  case TForma::Entero:
  case TForma::TipoPrecio:
  case TForma::TipoImpresora:
    return EnteroDe(w);
  case TForma::Flotante:
  case TForma::Copias:
    return DobleDe(w);
  case TForma::Moneda:
    return Cuatro(DobleDe(w));
  case TForma::Texto:
  case TForma::EnteroTexto:
  case TForma::Enumeracion:
    return TextoDe(w);
  }
  return {};
}

void Lee(const ini::TIniFile& ini, QWidget* raiz, TSaveConfig& snapshot)
{
  for (const TClave& c : Claves()) {
    QWidget* w = raiz->findChild<QWidget*>(c.Control);
    if (!w)
      continue;
    switch (c.Forma) {
    case TForma::Bool:
      PonMarca(w, ini.ReadBool(c.Seccion, c.Clave, c.Omision.toBool()));
      snapshot.insert(c.Id(), ValorControl(c, raiz));
      break;
    case TForma::SN:
      // Only an exact "S" marks the box. Any other text shows it unmarked and stays in the file
      // until someone marks the box and saves.
      PonMarca(w, ini.ReadString(c.Seccion, c.Clave, c.Omision.toString()) == QLatin1String("S"));
      snapshot.insert(c.Id(), ValorControl(c, raiz));
      break;
    case TForma::Entero: {
      const int v = ini.ReadInteger(c.Seccion, c.Clave, c.Omision.toInt());
      PonEntero(w, v);
      // A number beyond what its box takes is shown as the nearest one the box takes; the
      // snapshot keeps the stored one, so a save stores the number shown.
      auto* s = qobject_cast<QSpinBox*>(w);
      // With a stored 500 and a spin box that ends at 99, the box shows 99 and the snapshot holds
      // 500, so the next save writes 99. A combo box behaves differently: an index outside its
      // list gives -1 in both places, and the stored number is left alone.
      snapshot.insert(c.Id(), s && (v < s->minimum() || v > s->maximum()) ? QVariant(v) : ValorControl(c, raiz));
      break;
    }
    case TForma::Flotante:
    case TForma::Copias:
    case TForma::Moneda: {
      const double v = LeeFlotante(ini, c);
      bool fuera = false;
      if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
        fuera = v < d->minimum() || v > d->maximum();
        d->setValue(v);
      } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        // The range test uses the rounded number, the one the box will receive. For a maximum of
        // 99, a stored 99.4 becomes 99 and is within range, while 99.5 becomes 100 and counts as
        // outside.
        fuera = std::lround(v) < s->minimum() || std::lround(v) > s->maximum();
        s->setValue(int(std::lround(v)));
      }
      // As for integers: out of the box's range, the stored number is the snapshot.
      snapshot.insert(c.Id(), fuera ? QVariant(c.Forma == TForma::Moneda ? Cuatro(v) : v) : ValorControl(c, raiz));
      break;
    }
    case TForma::Texto: {
      QString def = c.Omision.toString();
      // This default depends on the installation, so the table cannot hold it. It comes from a
      // property of raiz, which has to be set before Lee is called.
      if (c.Seccion == QLatin1String("REZ") && c.Clave == QLatin1String("BackupDir"))
        def = raiz->property("CarpetaRespaldoOmision").toString();
      const QString texto = ini.ReadString(c.Seccion, c.Clave, def);
      PonTexto(w, texto);
      // A template box keeps its stored value as the snapshot, whatever the box shows.
      snapshot.insert(c.Id(), c.Seccion == QLatin1String("Reportes") ? texto : ValorControl(c, raiz));
      break;
    }
    case TForma::EnteroTexto: {
      const int v = ini.ReadInteger(c.Seccion, c.Clave, c.Omision.toInt());
      if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // The number is looked up by its text, so 9600 finds the item "9600". When the list lacks
        // it the index becomes -1, and the edit line of an editable box still shows the number.
        const int i = cb->findText(QString::number(v));
        cb->setCurrentIndex(i);
        cb->setEditText(QString::number(v));
      }
      snapshot.insert(c.Id(), QString::number(v));
      break;
    }
    case TForma::Enumeracion: {
      const QString nombre = ini.ReadString(c.Seccion, c.Clave, c.Omision.toString());
      const TEnumeracion* e = EnumeracionDe(c.Control);
      // A stored name that is not in the list gives index -1 and an empty box. Guarda does not
      // write a box without a selection, so the unknown name survives a save until an item is
      // picked.
      if (auto* cb = qobject_cast<QComboBox*>(w); cb && e)
        cb->setCurrentIndex(e->Nombres.indexOf(nombre));
      snapshot.insert(c.Id(), nombre);
      break;
    }
    case TForma::TipoImpresora: {
      const QString nombre = ini.ReadString(c.Seccion, c.Clave, QString());
      // An empty or unknown name leaves no button checked and -1 in the snapshot. Since the
      // control also reads -1, a save does not touch the key until someone makes a choice.
      int i = -1;
      if (nombre == QLatin1String("tpPrnWindows"))
        i = 0;
      else if (nombre == QLatin1String("tpPrnNative") || nombre == QLatin1String("tpPrnNone"))
        i = 1;
      PonIndiceRadio(w, i);
      snapshot.insert(c.Id(), i);
      break;
    }
    case TForma::TipoPrecio: {
      const QString t = ini.ReadString(c.Seccion, c.Clave, QStringLiteral("L"));
      // Any other stored text shows the price list but keeps a snapshot that differs, so the
      // next save writes "L".
      const int indice = t == QLatin1String("M") ? 1 : 0;
      PonIndiceRadio(w, indice);
      snapshot.insert(c.Id(), (t == QLatin1String("L") || t == QLatin1String("M")) ? indice : 1);
      break;
    }
    }
  }
}

// Returns the ids of the rows written, in table order. Enumerations with an item selected are in
// that list after every save, so an entry does not by itself prove that a value changed.
QStringList Guarda(ini::TIniFile& ini, QWidget* raiz, TSaveConfig& snapshot)
{
  QStringList escritas;
  for (const TClave& c : Claves()) {
    if (c.SoloLectura)
      continue;
    QWidget* w = raiz->findChild<QWidget*>(c.Control);
    if (!w)
      continue;
    const QVariant ahora = ValorControl(c, raiz);
    // An id the snapshot lacks gives an invalid variant, which converts to false, 0 or an empty
    // text. A control that holds such a value would then count as unchanged and not be written.
    const QVariant antes = snapshot.value(c.Id());
    bool escribe = false;
    switch (c.Forma) {
    case TForma::Bool:
    case TForma::SN:
      escribe = ahora.toBool() != antes.toBool();
      break;
    case TForma::Entero:
    case TForma::TipoPrecio:
    case TForma::TipoImpresora:
      escribe = ahora.toInt() != antes.toInt();
      break;
    case TForma::Flotante:
    case TForma::Copias:
      escribe = ahora.toDouble() != antes.toDouble();
      break;
    case TForma::Moneda:
      // Compared as Currency rather than as doubles, so that a difference too small for Currency
      // to hold does not cause a write.
      escribe = money::Currency::fromDouble(ahora.toDouble()) != money::Currency::fromDouble(antes.toDouble());
      break;
    case TForma::Texto:
    case TForma::EnteroTexto:
      escribe = ahora.toString() != antes.toString();
      break;
    case TForma::Enumeracion:
      // Compared as the shown text against the stored name: written at every save.
      escribe = qobject_cast<QComboBox*>(w) && qobject_cast<QComboBox*>(w)->currentIndex() >= 0;
      break;
    }
    if (!escribe)
      continue;
    switch (c.Forma) {
    case TForma::Bool:
      ini.WriteBool(c.Seccion, c.Clave, ahora.toBool());
      break;
    case TForma::SN:
      ini.WriteString(c.Seccion, c.Clave, ahora.toBool() ? QStringLiteral("S") : QStringLiteral("N"));
      break;
    case TForma::Entero:
      ini.WriteInteger(c.Seccion, c.Clave, ahora.toInt());
      break;
    case TForma::Flotante:
    case TForma::Moneda:
      ini.WriteFloat(c.Seccion, c.Clave, ahora.toDouble());
      break;
    case TForma::Copias:
      ini.WriteString(c.Seccion, c.Clave, QString::number(ahora.toDouble(), 'f', 0));
      break;
    case TForma::Texto:
      ini.WriteText(c.Seccion, c.Clave, ahora.toString());
      break;
    case TForma::EnteroTexto:
      ini.WriteString(c.Seccion, c.Clave, ahora.toString());
      break;
    case TForma::Enumeracion: {
      const TEnumeracion* e = EnumeracionDe(c.Control);
      // The cast cannot give null here: escribe is true for this form only when w is a combo box
      // with an item selected.
      const int i = qobject_cast<QComboBox*>(w)->currentIndex();
      // The continue leaves the switch and goes on to the next row, so an index without a name
      // writes nothing, keeps its old snapshot and is not reported as written.
      if (!e || i >= e->Nombres.size())
        continue;
      ini.WriteString(c.Seccion, c.Clave, e->Nombres.at(i));
      break;
    }
    case TForma::TipoImpresora:
      // Lee shows both "tpPrnNative" and "tpPrnNone" as button 1, but only the second is ever
      // written. A stored "tpPrnNative" stays while the choice is unchanged; switching to button
      // 0, saving, then returning to 1 and saving again leaves "tpPrnNone".
      ini.WriteString(c.Seccion, c.Clave, ahora.toInt() == 0 ? QStringLiteral("tpPrnWindows") : QStringLiteral("tpPrnNone"));
      break;
    case TForma::TipoPrecio:
      ini.WriteString(c.Seccion, c.Clave, ahora.toInt() == 1 ? QStringLiteral("M") : QStringLiteral("L"));
      break;
    }
    // What is stored now is what the next save compares with.
    snapshot.insert(c.Id(), ahora);
    escritas << c.Id();
  }
  return escritas;
}

} // namespace ConfigClaves
