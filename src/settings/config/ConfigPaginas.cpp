// The pages of the settings window and their controls. Controls that show a config.ini key
// carry the object name the key table gives them (ConfigClaves); layouts only here.
#include "settings/config/Config.h"

#include "platform/ui/GrupoOpciones.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <limits>

namespace Config {

namespace {

// A group box laid out as a grid of two columns of (caption, field) pairs; a check box or a
// wide control takes a whole pair.
class TGrupo {
public:
  // columnas counts pairs, not grid columns, so the grid is twice as wide: with 2, captions go in
  // grid columns 0 and 2 and fields in 1 and 3. The box belongs to padre and the layout to the
  // box, so a TGrupo can be a local that ends with the function while the widgets it built stay
  // alive.
  TGrupo(QWidget* padre, const QString& nombre, const QString& titulo, int columnas = 2)
      : box(new QGroupBox(titulo, padre)), g(new QGridLayout(box)), columnas_(columnas)
  {
    box->setObjectName(nombre);
  }
  // Declared before g on purpose: members are initialised in declaration order and the constructor
  // installs the layout on box, so swapping the two would hand QGridLayout an uninitialised
  // pointer.
  QGroupBox* box;
  QGridLayout* g;

  // Moves to the next pair and wraps to a new row after the last one. With two columns, (row 0,
  // pair 0) goes to (0, 1) and then to (1, 0).
  void Siguiente() { if (++pos_ >= columnas_) { pos_ = 0; ++fila_; } }
  // Starts a new row only when the current one already holds something, so calling it on a fresh
  // row, or twice running, leaves no gap.
  void Renglon() { if (pos_ != 0) { pos_ = 0; ++fila_; } }
  // Puts w over both grid columns of the current pair, with no caption: pair 1 covers grid columns
  // 2 and 3. The same pointer comes back, so callers can chain or keep it.
  template <class W>
  W* Ancho(W* w)
  {
    g->addWidget(w, fila_, pos_ * 2, 1, 2);
    Siguiente();
    return w;
  }
  // Gives w a row of its own across all pairs. A half-filled row is closed first, and the next
  // control starts at pair 0 of the row below.
  template <class W>
  W* Completo(W* w)
  {
    Renglon();
    g->addWidget(w, fila_, 0, 1, columnas_ * 2);
    ++fila_;
    return w;
  }
  // Puts the caption and its field in the two halves of the current pair. nombreEtiqueta is for
  // captions that must be found by object name; left empty, the label stays unnamed.
  template <class W>
  W* Campo(const QString& etiqueta, W* w, const QString& nombreEtiqueta = {})
  {
    auto* l = new QLabel(etiqueta, box);
    if (!nombreEtiqueta.isEmpty())
      l->setObjectName(nombreEtiqueta);
    // The buddy link is also how Oculta finds the caption that goes with a field, so a field added
    // without it could be hidden but would leave its text behind.
    l->setBuddy(w);
    g->addWidget(l, fila_, pos_ * 2);
    g->addWidget(w, fila_, pos_ * 2 + 1);
    Siguiente();
    return w;
  }
  // A check box carries its own text, so it takes the whole pair instead of going through Campo
  // with a separate caption.
  QCheckBox* Chk(const char* nombre, const QString& texto)
  {
    auto* c = new QCheckBox(texto, box);
    c->setObjectName(QLatin1String(nombre));
    return Ancho(c);
  }
  // The object name ties the field to its row in the key table; a name changed here has to change
  // there too. Read-only fields can still be filled from code with setText.
  QLineEdit* Txt(const char* nombre, const QString& etiqueta, bool soloLectura = false)
  {
    auto* e = new QLineEdit(box);
    e->setObjectName(QLatin1String(nombre));
    e->setReadOnly(soloLectura);
    return Campo(etiqueta, e);
  }
  // The range also limits values set from code: QSpinBox clamps, so a stored 1000000 would show as
  // 999999 under the default maximum.
  QSpinBox* Spin(const char* nombre, const QString& etiqueta, int min = 0, int max = 999999)
  {
    auto* s = new QSpinBox(box);
    s->setObjectName(QLatin1String(nombre));
    s->setRange(min, max);
    return Campo(etiqueta, s);
  }
  // The default of four decimals is the precision at which money values are compared with the
  // snapshot. Negative numbers cannot be entered because the range starts at 0.
  QDoubleSpinBox* DSpin(const char* nombre, const QString& etiqueta, double max = 1e12, int decimales = 4)
  {
    auto* s = new QDoubleSpinBox(box);
    s->setObjectName(QLatin1String(nombre));
    s->setDecimals(decimales);
    s->setRange(0, max);
    return Campo(etiqueta, s);
  }
  QGroupBox* Radio(const char* nombre, const QString& titulo, const QStringList& textos, int cols = 1)
  {
    // Filled in by CreaGrupoOpciones and not needed afterwards: IndiceRadio and PonIndiceRadio
    // work from the group box that is returned.
    QButtonGroup* b = nullptr;
    // The order of textos matters beyond the display, because a radio key is stored as the number
    // of its checked button. Reordering the texts would change the meaning of settings already
    // saved.
    QGroupBox* r = ui::CreaGrupoOpciones(box, ui::TGrupoOpciones(QLatin1String(nombre), titulo, textos, cols), b);
    return Ancho(r);
  }
  // Items are added in the order given, which is what an index-based key refers to. An editable
  // combo also accepts text that is not in its list; callers that need to restrict it add a
  // validator afterwards.
  QComboBox* Combo(const char* nombre, const QString& etiqueta, const QStringList& items = {}, bool editable = false)
  {
    auto* c = new QComboBox(box);
    c->setObjectName(QLatin1String(nombre));
    c->addItems(items);
    c->setEditable(editable);
    return Campo(etiqueta, c);
  }
  QPushButton* Boton(const char* nombre, const QString& texto)
  {
    auto* b = new QPushButton(texto, box);
    b->setObjectName(QLatin1String(nombre));
    return Ancho(b);
  }
  // A read-only or typed box with a "..." button beside it.
  QLineEdit* ConBoton(const char* nombre, const char* boton, const QString& etiqueta, bool soloLectura,
                      const QString& textoBoton = QStringLiteral("..."))
  {
    // The edit and its button share one unnamed row widget so that they fill a single field cell.
    // This row, not the edit, is what Campo places and links to the caption.
    auto* fila = new QWidget(box);
    auto* h = new QHBoxLayout(fila);
    // Without zero margins the edit would sit indented from the plain fields above and below it.
    h->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLineEdit(fila);
    e->setObjectName(QLatin1String(nombre));
    e->setReadOnly(soloLectura);
    auto* b = new QPushButton(textoBoton, fila);
    b->setObjectName(QLatin1String(boton));
    h->addWidget(e, 1);
    h->addWidget(b);
    Campo(etiqueta, fila);
    // Returns the edit and not the row, so a caller that wants to hide the whole field must pass
    // the edit's parentWidget() to Oculta.
    return e;
  }
  // Hides a field and its caption.
  void Oculta(QWidget* campo)
  {
    // The control is only hidden, not removed: it remains a child of the box, can still be found
    // by name and keeps its value. An explicit hide also survives the later showing of the parent.
    campo->setVisible(false);
    for (QLabel* l : box->findChildren<QLabel*>())
      if (l->buddy() == campo)
        l->setVisible(false);
  }
  // Gives the spare height to an empty row below the controls, so they stay packed at the top. The
  // + 1 covers a half-filled last row: three single fields in two columns end at row 1, pair 1,
  // and row 2 takes the stretch. Call it after the last control.
  void Fin() { g->setRowStretch(fila_ + 1, 1); }

private:
  // Pairs per row. The position below is counted in pairs as well and is doubled only when it
  // becomes a grid column.
  int columnas_;
  int pos_ = 0;
  int fila_ = 0;
};

// The reference is bound to a temporary list, whose life is thereby extended to that of the
// reference. These are only suggestions for the serial pages, where the speed and data bits can
// also be typed.
const QStringList kVelocidades = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};
const QStringList kBitsDatos = {"4", "5", "6", "7", "8"};

} // namespace

// A page of the hidden-tab page control: a scrolling area whose content holds the page's
// group boxes, all in one cell when they overlap (the tree shows one at a time).
static QWidget* NuevaPagina(QStackedWidget* pge, const char* nombre, const QString& titulo, QWidget*& contenido)
{
  // Created without a parent; adding it to the stack below gives it one, and the stack then owns
  // the page and everything in it.
  auto* pagina = new QWidget;
  pagina->setObjectName(QLatin1String(nombre));
  pagina->setWindowTitle(titulo);
  auto* v = new QVBoxLayout(pagina);
  v->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(pagina);
  // Lets the content grow to the width and height of the view; scroll bars appear only when the
  // page is smaller than the content needs.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  contenido = new QWidget;
  // The layout must be on the content before setWidget is called, since QScrollArea does not show
  // a widget properly when its layout comes later. Coloca relies on its being a QGridLayout.
  new QGridLayout(contenido);
  scroll->setWidget(contenido);
  v->addWidget(scroll);
  pge->addWidget(pagina);
  return pagina;
}

// Expects a content widget made by NuevaPagina, because the cast to QGridLayout is not checked.
// Boxes placed with the same row share one cell and lie on top of each other, which is what the
// default row 0 gives when it is used repeatedly.
static void Coloca(QWidget* contenido, QGroupBox* box, int fila = 0)
{
  static_cast<QGridLayout*>(contenido->layout())->addWidget(box, fila, 0);
}

namespace {

// A page being built and where its group boxes go: all in the page's one cell, recorded in
// superpuestos under the page so that the tree shows one at a time, or (without superpuestos)
// one under another.
class TPagina {
public:
  // With a map, each box added is listed under this page; with nullptr the boxes are stacked
  // downwards and all are visible together. The map is not owned and must outlive this object.
  TPagina(QStackedWidget* pge, const char* nombre, const QString& titulo,
          QHash<QWidget*, QList<QGroupBox*>>* superpuestos = nullptr)
      : pagina(NuevaPagina(pge, nombre, titulo, c)), superpuestos_(superpuestos)
  {
  }
  // Has to stay declared before pagina. The initialiser of pagina calls NuevaPagina, which sets c
  // through a reference; in the opposite order the nullptr here would be applied afterwards and
  // erase it.
  QWidget* c = nullptr;   // the content: the group boxes' parent
  QWidget* pagina;

  // Ends the group and puts its box on the page.
  void Agrega(TGrupo& g)
  {
    // Closes the grid before the box is placed, so g should already hold all its controls. Groups
    // nested in another box skip this step and are placed with Completo or Ancho of the outer
    // group.
    g.Fin();
    if (superpuestos_) {
      (*superpuestos_)[pagina] << g.box;
      // The boxes are listed in the order of the Agrega calls and all land in row 0; showing one
      // means hiding the rest of the list.
      Coloca(c, g.box);
    } else {
      Coloca(c, g.box, fila_++);
    }
  }

private:
  QHash<QWidget*, QList<QGroupBox*>>* superpuestos_;
  // Next free row, advanced only when boxes go one under another.
  int fila_ = 0;
};

} // namespace

// Needs pgeGeneral to exist already, and must run before the keys are loaded, since loading looks
// the controls up by name. The order of the calls is the order of the pages in the stack, with
// CreaPaginasSerie adding three in a row, so moving a call shifts the index of the pages after it.
void TfrmConfig::CreaControles()
{
  CreaPaginaGeneral();
  CreaPaginaVentas();
  CreaPaginaCompras();
  CreaPaginaComprobantes();
  CreaPaginaDescuentos();
  CreaPaginaReportes();
  CreaPaginaDispositivos();
  CreaPaginasSerie();
  CreaPaginaFacturacion();
}

void TfrmConfig::CreaPaginaGeneral()
{
  // Passing FGruposPagina makes the boxes of this page share one cell, one for each entry added
  // with Agrega.
  TPagina p(pgeGeneral, "tabGeneral", QStringLiteral("General"), &FGruposPagina);
  QWidget* c = p.c;

  TGrupo gen(c, QStringLiteral("grpGeneral"), QStringLiteral("General"));
  // The registers of the shop; a number typed that is not among them is a new register,
  // added when the settings are saved.
  cmbCaja = gen.Combo("cmbCaja", QStringLiteral("Caja"), {}, true);
  // Pressing Enter on a new number would otherwise add it to the list at once; this way it stays
  // as typed text until the save deals with it.
  cmbCaja->setInsertPolicy(QComboBox::NoInsert);
  // Accepts whole numbers from 1 up, so 0, negatives and letters are refused. QComboBox passes the
  // validator to its line edit, which exists only because the combo was created editable; on a
  // fixed list the call would have no effect.
  cmbCaja->setValidator(new QIntValidator(1, std::numeric_limits<int>::max(), cmbCaja));
  cmbAlmacen = gen.Combo("cmbAlmacen", QStringLiteral("Almacén "));
  // The two combos fill row 0, so this changes nothing now; it keeps the check boxes starting on a
  // fresh row if a combo is added or taken away.
  gen.Renglon();
  gen.Chk("chkRedondeo", QStringLiteral("Aplicar Redondeo Individual."));
  gen.Chk("chkRedondeoTotal", QStringLiteral("Aplicar Redondeo del Total."));
  chkCantidadNegativa = gen.Chk("chkCantidadNegativa", QStringLiteral("Permitir cantidad negativa en el almacén."));
  chkCodigo = gen.Chk("chkCodigo", QStringLiteral("Aceptar caracteres alfabéticos en el código."));
  gen.Chk("chkCorteGlobal", QStringLiteral("Habilitar el Corte Global."));
  gen.Chk("chkCredencialVencida", QStringLiteral("Mostrar Mensaje de credencial vencida."));
  gen.Chk("chkRedondeoMultiprecios", QStringLiteral("Habilitar redondeo en Multiprecios."));
  gen.Chk("chkFindInCode", QStringLiteral("Habilitar Búsqueda de artículos en Código."));
  gen.Chk("chkVerificaRFC", QStringLiteral("Habilitar la verificacion del RFC de los clientes."));
  gen.Chk("chkCapturaNumerosSerie",
          QStringLiteral("Habilitar la captura de los números de serie al momento de la venta."));
  gen.Chk("chkTolvarSync", QStringLiteral("Activar Tolvar Sync. para realizar búsqueda de artículos en la nube."));
  // Eleven check boxes end in a half-filled row 6, so this moves to row 7 and puts the radio group
  // at the left. The call after the radio group does the same, which places the two quantity
  // fields side by side in row 8.
  gen.Renglon();
  gen.Radio("rgTipoBusqueda", QStringLiteral("Configuración de búsqueda"),
            {QStringLiteral("Búsqueda exacta"), QStringLiteral("Búsqueda por tokens")}, 0);
  gen.Renglon();
  gen.DSpin("txtCantidad", QStringLiteral("Cantidad Máxima Aceptada:"));
  gen.DSpin("txtPorcentajeEq", QStringLiteral("Porcentaje para las Equivalencias:"));
  // The sellers' commissions are kept but not shown.
  txtComisionUsuario = gen.DSpin("txtComisionUsuario", QStringLiteral("Comisión usuario:"));
  txtComisionVendedores = gen.DSpin("txtComisionVendedores", QStringLiteral("Comisión vendedores:"));
  for (QDoubleSpinBox* s : {txtComisionUsuario, txtComisionVendedores})
    gen.Oculta(s);
  p.Agrega(gen);

  TGrupo eti(c, QStringLiteral("grpEtiquetado"), QStringLiteral("Etiquetado de artículos"), 1);
  eti.Chk("chkEtiquetado", QStringLiteral("Habilitar funciones de etiquetado."));
  eti.Chk("chkImprimirEtiqueta", QStringLiteral("Mostrar cuadro de diálogo de imprimir etiqueta en Artículos."));
  p.Agrega(eti);

  TGrupo act(c, QStringLiteral("grpActualizaciones"), QStringLiteral("Configuración de las actualizaciones"), 1);
  act.Chk("chkEnabledUpdates", QStringLiteral("Habilitar actualizaciones."));
  act.Txt("txtUrlUpdates", QStringLiteral("URL:"));
  p.Agrega(act);

  // A single column: each control gets its own row, which leaves room for the long captions.
  TGrupo cli(c, QStringLiteral("grpClientes"), QStringLiteral("Clientes"), 1);
  cli.Radio("rgNombreCliente", QStringLiteral("Campo del nombre del cliente"),
            {QStringLiteral("Nombre del Cliente"), QStringLiteral("Nombre de la Empresa")});
  cli.ConBoton("txtClienteMostrador", "btnCliente",
               QStringLiteral("Nombre del cliente para ventas al público en general:"), true);
  p.Agrega(cli);

  TGrupo fac(c, QStringLiteral("grpFacturacionGeneral"), QStringLiteral("Servidor de Facturación"), 1);
  fac.Chk("chkEquipoPrincpal", QStringLiteral("Este es el equipo principal, los demás equipos se conectan a este."));
  fac.Chk("chkEnableFacturacion", QStringLiteral("Habilitar el uso de la Facturación Electrónica."));
  fac.Boton("btnStartWebSocket", QStringLiteral("Ejecutar el servidor de Facturación"));
  p.Agrega(fac);

  TGrupo tch(c, QStringLiteral("grpTouchPanel"), QStringLiteral("Configuración general de Touch"), 1);
  tch.ConBoton("txtImageButton", "btnImageButton", QStringLiteral("Imágen de Botón:"), false);
  tch.ConBoton("txtImageHome", "btnImageHome", QStringLiteral("Imágen de Home:"), false);
  tch.ConBoton("txtImageReturn", "btnImageReturn", QStringLiteral("Imágen de Regresar:"), false);
  cmbXmlFile = tch.Combo("cmbXmlFile", QStringLiteral("Archivo de Config. Touch:"));
  tch.Chk("chkSystemTouch", QStringLiteral("Mostrar la pantalla principal al iniciar."));
  tch.Spin("btH", QStringLiteral("Altura Botón:"));
  tch.Spin("btW", QStringLiteral("Ancho Botón:"));
  p.Agrega(tch);

  TGrupo suc(c, QStringLiteral("grpSucursales"), QStringLiteral("Sucursales"), 1);
  // A nested group: its parent is the outer box and it is placed with Completo, not Agrega.
  // FGruposPagina therefore lists only grpSucursales, and the inner boxes appear and disappear
  // with it.
  TGrupo red(suc.box, QStringLiteral("grpRedSucursales"), QStringLiteral("Red de sucursales"), 1);
  red.Chk("chkRedSucursales", QStringLiteral("Habilitar la sincronización de los catálogos entre sucursales."));
  red.Txt("txtWebSocketUrlAWS", QStringLiteral("URL del Servicio de Interconexión de Sucursales:"));
  red.Txt("txtNombreSucursal", QStringLiteral("Nombre de Sucursal:"));
  suc.Completo(red.box);
  // Five pairs per row, so the fourteen check boxes take three rows of 5, 5 and 4.
  TGrupo cat(suc.box, QStringLiteral("grpCatalogosSync"), QStringLiteral("Catálogos a sincronizar"), 5);
  // The captions are narrow strings with accented letters and so go through fromUtf8; read as
  // Latin-1, each accented letter would turn into two wrong characters. The object names are plain
  // ASCII and can be Latin-1.
  for (auto [n, t] : std::initializer_list<std::pair<const char*, const char*>>{
           {"chkAlmacenes", "Almacenes"}, {"chkArticulos", "Artículos"}, {"chkCategorias", "Categorías"},
           {"chkClientes", "Clientes"}, {"chkDepartamentos", "Departamentos"}, {"chkImpuestos", "Impuestos"},
           {"chkProveedores", "Proveedores"}, {"chkUbicaciones", "Ubicaciones"}, {"chkUnidades", "Unidades"},
           {"chkMultiprecios", "Multiprecios"}, {"chkEquivalencias", "Equivalencias"},
           {"chkTiposPago", "Tipos de Pago"}, {"chkDescuentos", "Descuentos"}, {"chkPromociones", "Promociones"}})
    cat.Chk(n, QString::fromUtf8(t));
  suc.Completo(cat.box);
  TGrupo mon(suc.box, QStringLiteral("grpMonitorSucursales"), QStringLiteral("Monitor de Sucursales"), 2);
  mon.Txt("txtHostBodega", QStringLiteral("IP del Monitor de Sucursales"));
  mon.Txt("txtHostPuerto", QStringLiteral("Puerto:"));
  mon.Radio("rdHostBodegaTipoConeccion", QStringLiteral("Tipo de conexión"),
            {QStringLiteral("Conección por IP"), QStringLiteral("Coneccion por Nombre")}, 0);
  mon.Txt("txtPuertoWebSocket", QStringLiteral("Puerto del Monitor Remoto:"));
  mon.Boton("btnPingWebServer", QStringLiteral("Hacer Ping al Servidor Rest"));
  mon.Boton("btnPinWebSocketLocal", QStringLiteral("Hacer Ping al Monitor Remoto"));
  suc.Completo(mon.box);
  p.Agrega(suc);

  TGrupo art(c, QStringLiteral("grpArticulos"), QStringLiteral("Imágenes de productos"), 1);
  chkEnableImagenesArticulos =
      art.Chk("chkEnableImagenesArticulos", QStringLiteral("Habilitar las imágenes de productos"));
  art.Boton("btnImagenesPromociones", QStringLiteral("Probar conexión con base de datos de imágenes"));
  art.Boton("btnDBImagenes", QStringLiteral("Configurar base de datos de imágenes"));
  art.Spin("txtAltoImagen", QStringLiteral("Alto:"));
  art.Spin("txtAnchoImagen", QStringLiteral("Ancho:"));
  p.Agrega(art);

  TGrupo log(c, QStringLiteral("grpLogging"), QStringLiteral("Logging"), 1);
  chkLogging = log.Chk("chkLogging", QStringLiteral("Habilitar el funcionamiento del Logging."));
  log.Boton("btnLoggingDataBase", QStringLiteral("Configurar base de datos de Logging"));
  log.Boton("btnTestDBLogging", QStringLiteral("Probar conexión con base de datos de Logging"));
  p.Agrega(log);

  TGrupo res(c, QStringLiteral("grpRespaldo"), QStringLiteral("Respaldo automático"), 1);
  res.Chk("chkAutoBackup", QStringLiteral("Habilitar el respaldo automático."));
  res.ConBoton("txtBackupDir", "btnOpenBackupDir", QStringLiteral("Directorio de Respaldos:"), false);
  // The position of each text is what the stored number means, so a further mode belongs at the
  // end of the list.
  res.Radio("rgModoRespaldo", QStringLiteral("Archivo de respaldo"),
            {QStringLiteral("Generar un nombre único para cada respaldo."),
             QStringLiteral("Usar el nombre predefinido (VentasBackup.fbk).")});
  res.Boton("btbNew", QStringLiteral("Configurar respaldos"));
  p.Agrega(res);

}

void TfrmConfig::CreaPaginaVentas()
{
  TPagina p(pgeGeneral, "tabVentas", QStringLiteral("Ventas"), &FGruposPagina);
  QWidget* c = p.c;

  TGrupo v(c, QStringLiteral("grpVentas"), QStringLiteral("Ventas"));
  cmbComprobantes = v.Combo("cmbComprobantes", QStringLiteral("Comprobante por defecto:"));
  cmbTipoPago = v.Combo("cmbTipoPago", QStringLiteral("Tipo de pago por defecto:"));
  cmbTiposPrecio = v.Combo("cmbTiposPrecio", QStringLiteral("Precio por defecto:"));
  // Three combos leave row 1 half full; the new row lets the two radio groups stand next to each
  // other in row 2.
  v.Renglon();
  v.Radio("rgTipoPrecio", QStringLiteral("Lista de Precios o Multi-Precios"),
          {QStringLiteral("Lista de Precios"), QStringLiteral("Multi-Precios")}, 0);
  v.Radio("rgEtiquetaPrecio", QStringLiteral("Etiqueta de precio"),
          {QStringLiteral("Vista previa"), QStringLiteral("Impresión directa")}, 0);
  v.Chk("chkCantidad", QStringLiteral("Mostrar automáticamente el cuadro de cantidad."));
  chkLimiteCred = v.Chk("chkLimiteCred", QStringLiteral("Verificar el LIMITE DE CRÉDITO del cliente."));
  v.Chk("chkAgrupar", QStringLiteral("Agrupar artículos con el mismo código."));
  v.Chk("chkPrecioUpdate", QStringLiteral("Actualizar los precios por defecto ACTIVADO."));
  v.Chk("chkCobrarEnter", QStringLiteral("Permitir cobrar con la tecla ENTER."));
  v.Chk("chkAutoPrecio", QStringLiteral("Busqueda automática del precio de acuerdo con la cantidad."));
  v.Chk("chkBusquedaDescripcion", QStringLiteral("Colocar el cursor siempre en búsqueda por código."));
  v.Chk("chkEtiquetaPrecio", QStringLiteral("Imprimir etiqueta de precio."));
  v.Chk("chkCloseTabs", QStringLiteral("Cerrar las pestañas con doble clic"));
  v.Chk("chkEnablePromociones", QStringLiteral("Habilitar promociones."));
  v.Chk("chkVentaSemanal", QStringLiteral("Mostrar la cantidad vendida por semana del artículo seleccionado"));
  v.Chk("chkBajoInventario", QStringLiteral("Mostrar Mensaje de producto bajo en inventario."));
  v.Chk("chkExVShowDlgPrintTicket", QStringLiteral("Mostrar cuadro de diálogo imprimir ticket."));
  v.Chk("chkShowCosto", QStringLiteral("Mostrar el Costo en la busqueda de artículos."));
  // The fifteenth check box since the radio groups, so it falls at the left of its row and the
  // sound file it relates to lands beside it. Adding or removing one box above would separate the
  // two.
  v.Chk("chkPlaySound", QStringLiteral("Reproducir sonidos de error con codigos incorrectos."));
  v.ConBoton("txtSonidoError", "btnSonidoError", QStringLiteral("Archivo de sonido:"), false);
  p.Agrega(v);

  TGrupo ap(c, QStringLiteral("grpApartados"), QStringLiteral("Apartados"), 1);
  txtDiasApartado = ap.Spin("txtDiasApartado", QStringLiteral("Dias del Apartado:"));
  // Built by hand because the amount sits between its two radio buttons. There is no QButtonGroup
  // here, so IndiceRadio and PonIndiceRadio do not apply; the buttons exclude each other because
  // they share the same parent.
  auto* anticipo = new QGroupBox(QStringLiteral("Anticipo Forzoso en Apartados:"), ap.box);
  auto* ha = new QHBoxLayout(anticipo);
  // The ampersand makes Alt+D the shortcut of this button, as Alt+J is for the percentage one; the
  // letters should differ within the window.
  rdbCantidad = new QRadioButton(QStringLiteral("Canti&dad"), anticipo);
  rdbCantidad->setObjectName(QStringLiteral("rdbCantidad"));
  txtAnticipoForzoso = new QDoubleSpinBox(anticipo);
  txtAnticipoForzoso->setObjectName(QStringLiteral("txtAnticipoForzoso"));
  txtAnticipoForzoso->setDecimals(4);
  // One field serves both as an amount and as a percentage, so its maximum is the amount's 1e12
  // and not 100.
  txtAnticipoForzoso->setRange(0, 1e12);
  // A starting value, shown until something else is put in the field.
  txtAnticipoForzoso->setValue(13);
  rdbPorcentaje = new QRadioButton(QStringLiteral("Porcenta&je"), anticipo);
  rdbPorcentaje->setObjectName(QStringLiteral("rdbPorcentaje"));
  // One of the two is checked from the start, so the number always has a meaning: 13 with this
  // button reads as 13 percent.
  rdbPorcentaje->setChecked(true);
  ha->addWidget(rdbCantidad);
  ha->addWidget(txtAnticipoForzoso);
  ha->addWidget(rdbPorcentaje);
  ap.Ancho(anticipo);
  ap.Spin("txtDiasToExpireApartado", QStringLiteral("Dias para mostrar advertencia de vencimiento de apartado:"));
  p.Agrega(ap);

  TGrupo ret(c, QStringLiteral("grpRetiros"), QStringLiteral("Configuración de Retiros"), 1);
  ret.Spin("txtTimeRetiro", QStringLiteral("Enviar advertencia de retiro cada:"));
  ret.DSpin("txtMaxVenta", QStringLiteral("Enviar advertencia cuando la cantidad de venta sobrepase:"));
  ret.Chk("chkDisableVentas", QStringLiteral("Habilitar la deshabilitacion del sistema si no se hace retiros."));
  ret.Spin("txtCountAdvertencias", QStringLiteral("Deshabilitar del sistema despues de:"));
  ret.Chk("chkEnableMessages", QStringLiteral("Habilitar el envío de mensajes de retiro de efectivo."));
  ret.Boton("btnMostrarEfectivo", QStringLiteral("Mostrar $"));
  p.Agrega(ret);

  TGrupo mon(c, QStringLiteral("grpMonederoElectronico"),
             QStringLiteral("Puntos de Promoción y Monedero Electrónico"), 1);
  mon.Chk("chkPuntosPromocion", QStringLiteral("Habilitar el uso de Monedero Electrónico."));
  mon.Chk("chkCaducidadMonederoElectronico", QStringLiteral("El Monedero Electrónico caduca el 31 de Diciembre."));
  mon.Radio("rgChoice", QStringLiteral("Puntos o Dinero Electrónico"),
            {QStringLiteral("Puntos."), QStringLiteral("Dinero Electrónico.")}, 0);
  // This row reads as a sentence with several fields in it, such as "10 Punto(s). = 1 Peso(s).",
  // which the caption and field pairs of TGrupo cannot lay out. Its spin boxes are therefore made
  // directly, with their own names and ranges.
  auto* fila = new QWidget(mon.box);
  fila->setObjectName(QStringLiteral("pnlPuntos"));
  auto* hp = new QHBoxLayout(fila);
  hp->setContentsMargins(0, 0, 0, 0);
  // The row's controls from left to right, each named.
  auto pon = [hp](QWidget* w, const char* nombre) {
    // Names the widget and appends it to the row, so the order of the pon calls is the order on
    // screen. The captions get names too, which lets code reach each of them separately.
    w->setObjectName(QLatin1String(nombre));
    hp->addWidget(w);
  };
  auto texto = [fila](const QString& t) { return new QLabel(t, fila); };
  auto* pts = new QSpinBox(fila);
  pts->setRange(0, 999999);
  pon(pts, "txtPuntos");
  pon(texto(QStringLiteral("Punto(s).")), "lblPuntos");
  pon(texto(QStringLiteral("=")), "lblIgual");
  auto* pes = new QSpinBox(fila);
  pes->setRange(0, 999999);
  pon(pes, "txtPesos");
  pon(texto(QStringLiteral("Peso(s).")), "lblPesos");
  pon(texto(QStringLiteral("Porcentaje de la venta en DE.:")), "lblDE");
  auto* de = new QDoubleSpinBox(fila);
  de->setDecimals(4);
  // A percentage of the sale, hence at most 100, unlike the points and pesos before it.
  de->setRange(0, 100);
  pon(de, "txtDE");
  pon(texto(QStringLiteral("%")), "lblPorcientoDE");
  // Takes up the spare width at the right so that the pieces of the sentence stay together.
  hp->addStretch();
  mon.Ancho(fila);
  mon.Txt("txtIDCard", QStringLiteral("Cadena de identificación de tarjetas:"));
  mon.Txt("txtIDCard2", QStringLiteral("Cadena de identificación de tarjetas:"));
  mon.Txt("txtFrom1", QStringLiteral("Desde:"));
  mon.Txt("txtTo1", QStringLiteral("Hasta:"));
  mon.Txt("txtFrom2", QStringLiteral("Desde:"));
  mon.Txt("txtTo2", QStringLiteral("Hasta:"));
  mon.Boton("btnSetCero", QStringLiteral("Poner a cero los puntos de todas las tarjetas"));
  p.Agrega(mon);

  TGrupo fac(c, QStringLiteral("grpFacturacion"), QStringLiteral("Facturación"), 1);
  fac.Chk("chkMostrarArticulosSAT",
          QStringLiteral("Mostrar artículos que no tienen asignada la clave de producto o servicio o la clave de "
                         "Objeto de impuesto."));
  fac.Chk("chkMostrarCamposIva", QStringLiteral("Mostrar los campos: SubTotal, Iva, Ieps"));
  // The currency and its code are both read-only: the user cannot type into either, so the two are
  // changed only from code.
  fac.ConBoton("txtMoneda", "btnMoneda", QStringLiteral("Moneda:"), true);
  fac.Txt("txtClaveMoneda", QStringLiteral("Clave de la moneda:"), true);
  // Txt returns the edit itself, which allows the limit of 100 characters to be chained. It is a
  // text field, not a spin box, so it accepts any text.
  fac.Txt("txtTipoCambio", QStringLiteral("Tipo de cambio (*):"))->setMaxLength(100);
  fac.Chk("chkFacturarAbonos", QStringLiteral("Facturar pagos de Cuentas por Cobrar."));
  p.Agrega(fac);

  TGrupo tar(c, QStringLiteral("grpPagosTarjeta"), QStringLiteral("Pagos con Tarjeta"), 1);
  tar.Chk("chkEnableComisionTarjeta", QStringLiteral("Habilitar el cobro de comisión por pago con tarjeta."));
  tar.Radio("rdgTipoCobroComision", QStringLiteral("Opciones para el cobro de la comisión"),
            {QStringLiteral("Incrementar el precio de cada artículo para cubrir la comisión."),
             QStringLiteral("Agregar un artículo (SERVICIO DE ENTREGA) a la venta con el precio de la comisión.")});
  auto* nota = new QLabel(QStringLiteral("Nota Importante: LA CONDUSEF indica que no se debe cobrar comisión cuando "
                                         "se paga con tarjeta ya que esto incumple con lo que los comercios pactan "
                                         "con las instituciones bancarias."),
                          tar.box);
  // Without wrapping, the label would ask for the width of the whole text on one line and stretch
  // the page sideways.
  nota->setWordWrap(true);
  tar.Ancho(nota);
  // Both commissions are percentages, so 100 replaces the default maximum of 1e12.
  tar.DSpin("txtComisionTarjeta", QStringLiteral("Comisión de Pagos con Tarjeta:"), 100);
  tar.DSpin("txtComisionRetiroTarjeta", QStringLiteral("Comisión de Retiros con Tarjeta:"), 100);
  tar.ConBoton("txtCodigoServicioEntrega", "btnServicioEntrega",
               QStringLiteral("Código del artículo (SERVICIO DE ENTREGA):"), true);
  p.Agrega(tar);

}

void TfrmConfig::CreaPaginaCompras()
{
  // No map is passed, so this page has no entry in FGruposPagina and its box is simply always
  // visible on it.
  TPagina p(pgeGeneral, "tabCompras", QStringLiteral("Compras"));
  QWidget* c = p.c;
  TGrupo g(c, QStringLiteral("grpCompras"), QStringLiteral("Compras"), 1);
  cmbCompCompras = g.Combo("cmbCompCompras", QStringLiteral("Comprobante por defecto:"));
  cmbPagoCompras = g.Combo("cmbPagoCompras", QStringLiteral("Tipo de pago por defecto:"));
  g.Chk("chkCantCompras", QStringLiteral("Mostrar automáticamente el cuadro de cantidad."));
  g.Chk("chkArtProveedor", QStringLiteral("Aceptar únicamente los artículos proporcionados por el proveedor seleccionado."));
  g.Chk("chkCobrarEnterCompras", QStringLiteral("Permitir pagar con la tecla ENTER."));
  g.Chk("chkExCShowDlgPrintTicket", QStringLiteral("Mostrar cuadro de diálogo imprimir ticket."));
  p.Agrega(g);
}

void TfrmConfig::CreaPaginaComprobantes()
{
  // Also without the map: the two boxes go into rows 0 and 1 of the page and are seen together.
  TPagina p(pgeGeneral, "tabComprobantes", QStringLiteral("Comprobantes"));
  QWidget* c = p.c;
  // Four pairs per row put the eight combos in two rows of four.
  TGrupo glo(c, QStringLiteral("grpGlobales"), QStringLiteral("Consecutivos Globales"), 4);
  // Shared by all eight combos, so a change of text or order here affects every one of them.
  const QStringList siNo = {QStringLiteral("SI"), QStringLiteral("NO")};
  for (auto [n, t] : std::initializer_list<std::pair<const char*, const char*>>{
           {"cmbFacturaGlobal", "Facturas:"}, {"cmbNotaGlobal", "Notas:"}, {"cmbTicketGlobal", "Tickets:"},
           {"cmbAjusteGlobal", "Ajustes:"}, {"cmbCotizaGlobal", "Cotizaciones:"},
           {"cmbDevolucionGlobal", "Devoluciones:"}, {"cmbNotaCredGlobal", "Notas de Crédito:"},
           {"cmbPedidoGlobal", "Pedidos:"}})
    glo.Combo(n, QString::fromUtf8(t), siNo);
  p.Agrega(glo);
  // Three pairs per row place the eleven counts in rows of 3, 3, 3 and 2. Each accepts whole
  // numbers from 0 to 99, matching the whole copy counts of TForma::Copias.
  TGrupo cop(c, QStringLiteral("grpCopias"), QStringLiteral("Copias de Comprobantes"), 3);
  for (auto [n, t] : std::initializer_list<std::pair<const char*, const char*>>{
           {"txtCopiAjuste", "Ajustes:"}, {"txtCopiCotiza", "Cotizaciones:"}, {"txtCopiFact", "Facturas:"},
           {"txtCopiNota", "Notas:"}, {"txtCopiTicket", "Tickets:"}, {"txtCopiDevolucion", "Devoluciones:"},
           {"txtCopiNotaCred", "Notas de Crédito:"}, {"txtCopiPedido", "Pedidos:"}, {"txtCopiRecarga", "Recargas:"},
           {"txtCopiasNomina", "Nómina:"}, {"txtCopiasAbonoApartados", "Abonos de Apartados:"}})
    cop.Spin(n, QString::fromUtf8(t), 0, 99);
  p.Agrega(cop);
}

void TfrmConfig::CreaPaginaDescuentos()
{
  // Set by NuevaPagina through its reference parameter; it must be filled before the box below is
  // created with it as parent.
  QWidget* c = nullptr;
  NuevaPagina(pgeGeneral, "tabDescuentos", QStringLiteral("Descuentos"), c);
  auto* box = new QGroupBox(QStringLiteral("Descuentos"), c);
  box->setObjectName(QStringLiteral("grpDescuentos"));
  // Laid out without TGrupo, since this page needs three columns instead of pairs: the accepted
  // types in column 0, the buttons in column 1 and the types not accepted in column 2.
  auto* g = new QGridLayout(box);
  g->addWidget(new QLabel(QStringLiteral("Tipos de pago aceptados:"), box), 0, 0);
  g->addWidget(new QLabel(QStringLiteral("Tipos de pago NO aceptados:"), box), 0, 2);
  lstAceptados = new QListWidget(box);
  lstAceptados->setObjectName(QStringLiteral("lstAceptados"));
  lstNoAceptados = new QListWidget(box);
  lstNoAceptados->setObjectName(QStringLiteral("lstNoAceptados"));
  // Has no parent until addLayout puts it into the grid, which then owns it. The stretches above
  // and below keep the two buttons at mid-height between the lists.
  auto* botones = new QVBoxLayout;
  btnDer = new QPushButton(QStringLiteral(">"), box);
  btnDer->setObjectName(QStringLiteral("btnDer"));
  btnIzq = new QPushButton(QStringLiteral("<"), box);
  btnIzq->setObjectName(QStringLiteral("btnIzq"));
  botones->addStretch();
  botones->addWidget(btnDer);
  botones->addWidget(btnIzq);
  botones->addStretch();
  g->addWidget(lstAceptados, 1, 0);
  g->addLayout(botones, 1, 1);
  g->addWidget(lstNoAceptados, 1, 2);
  Coloca(c, box);
}

void TfrmConfig::CreaPaginaReportes()
{
  TPagina p(pgeGeneral, "tabReportes", QStringLiteral("Reportes"), &FGruposPagina);
  QWidget* c = p.c;
  TGrupo main(c, QStringLiteral("grpMainReportes"), QStringLiteral("Reportes"), 1);
  main.ConBoton("txtDirReportes", "SpTBXButton1", QStringLiteral("Directorio de Reportes:"), false);
  main.Boton("btnConfigurar", QStringLiteral("Configurar"));
  if (QLabel* l = new QLabel(QStringLiteral("Configuración Automática:"), main.box))
    main.Ancho(l);
  // Ancho is a template that returns the type it was given, so the bar can be created and placed
  // in one expression and still be kept as a QProgressBar.
  barAvance = main.Ancho(new QProgressBar(main.box));
  barAvance->setObjectName(QStringLiteral("barAvance"));
  barAvance->setValue(0);
  p.Agrega(main);
  // One box per template group, all in the page's single cell. A new group or key added to the
  // table gets its fields and buttons here without further code, and the box takes its object name
  // from the table, for instance grp3.
  for (const ConfigClaves::TGrupoReportes& gr : ConfigClaves::GruposReportes()) {
    TGrupo g(c, gr.Grupo, gr.Caption, 2);
    for (const QString& k : gr.Claves) {
      // Prefix CmbRep and a key K give txtCmbRepK and btnCmbRepK. Both names are kept in variables
      // because ConBoton takes raw pointers into them, and they must be representable in Latin-1,
      // the encoding in which they are read back.
      const QByteArray txt = ("txt" + gr.Prefijo + k).toLatin1();
      const QByteArray btn = ("btn" + gr.Prefijo + k).toLatin1();
      QLineEdit* e = g.ConBoton(txt.constData(), btn.constData(), k + QLatin1Char(':'), false);
      // This key keeps its control but is not shown. The edit's parent is hidden because that row
      // is the caption's buddy; hiding the edit alone would leave both the caption and the button
      // on screen.
      if (k == QLatin1String("InvAjuste"))
        g.Oculta(e->parentWidget());
    }
    p.Agrega(g);
  }
}

void TfrmConfig::CreaPaginaDispositivos()
{
  TPagina p(pgeGeneral, "tabDispositivos", QStringLiteral("Dispositivos"), &FGruposPagina);
  QWidget* c = p.c;

  TGrupo dis(c, QStringLiteral("grpDispositivos"), QStringLiteral("Dispositivos"), 1);
  // This box holds only a hint and no setting, for the entry that stands above the actual devices.
  dis.Ancho(new QLabel(QStringLiteral("Seleccione una opción"), dis.box));
  p.Agrega(dis);

  TGrupo imp(c, QStringLiteral("grpImpresoras"), QStringLiteral("Impresoras"), 2);
  // Nested in the printers box and placed with Completo, so it fills row 0. The three printer
  // groups and the cash drawer then take the four places of rows 1 and 2.
  TGrupo sel(imp.box, QStringLiteral("grpSeleccionImpresora"), QStringLiteral("Seleccionar la impresora deseada"), 2);
  const QStringList tipos = {QStringLiteral("Impresora de Tickets"), QStringLiteral("Impresora de Documentos")};
  sel.Combo("cmbImpresoraCorte", QStringLiteral("Corte de caja:"), tipos);
  sel.Combo("cmbImpresoraTransferencias", QStringLiteral("Transferencias:"), tipos);
  sel.Combo("cmbImpresoraEtiquetas", QStringLiteral("Etiquetas:"), tipos);
  sel.Combo("cmbImpresoraCodigos", QStringLiteral("Códigos:"), tipos);
  imp.Completo(sel.box);
  // The same two names that TForma::TipoImpresora stores, so a change of wording here has to be
  // weighed against the key table.
  const QStringList kinds = {QStringLiteral("Impresora de Windows"), QStringLiteral("Ninguna")};
  // Each entry gives the box name, its title, the printer combo and the radio group. The titles
  // are converted as Latin-1 below, which works because they are plain ASCII; an accented title
  // would need fromUtf8, as on the other pages.
  for (auto [grupo, titulo, combo, radio] : std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
           {"grpImpresoraTickets", "Seleccionar Impresora  de Tickets ", "cmbPrinters", "rgTipoImpresora"},
           {"grpImpresoraDocumentos", "Seleccionar Impresora de Documentos ", "cmbPrintersDocumentos",
            "rgTipoImpresoraDocumentos"},
           {"grpImpresoraNotas", "Seleccionar Impresora  de Notas ", "cmbPrintersNotas", "rgTipoImpresoraNotas"}}) {
    TGrupo g(imp.box, QLatin1String(grupo), QLatin1String(titulo), 1);
    // The combo is created empty, so a minimum width keeps it usable whatever the length of the
    // names it receives.
    g.Combo(combo, QStringLiteral("Impresora:"))->setMinimumWidth(200);
    g.Radio(radio, QStringLiteral("Tipo de Impresora "), kinds, 0);
    imp.Ancho(g.box);
  }
  // Belongs to the box but is in no layout. It exists so that its value can be held and found by
  // name.
  auto* soloTexto = new QCheckBox(QStringLiteral("Utilizar Impresión de Tickets de Solo Texto."), imp.box);
  soloTexto->setObjectName(QStringLiteral("chkPrinterOnlyText"));
  // Must stay hidden: without a layout position it would be drawn in the top left corner of the
  // box, over other controls.
  soloTexto->setVisible(false);
  TGrupo caj(imp.box, QStringLiteral("grpCajon"), QStringLiteral("Cajón electrónico"), 2);
  caj.Chk("chkEnableCajon", QStringLiteral("Habilitar apertura del cajón."));
  caj.Radio("rgIndexPrinterConection", QStringLiteral("Tipo de conexión de Impresora"),
            {QStringLiteral("Paralela"), QStringLiteral("USB")}, 0);
  // Goes through Campo and not Txt because the caption needs an object name here as well. Campo
  // returns the edit, so the name set on the next line is the edit's and not the label's.
  caj.Campo(QStringLiteral("Nombre del puerto:"), new QLineEdit(caj.box), QStringLiteral("lblPuertoCajon"))
      ->setObjectName(QStringLiteral("txtPuertoCajon"));
  caj.Radio("rgPrintMode", QStringLiteral("Modo de Impresión"),
            {QStringLiteral("Impresion Directa"), QStringLiteral("Impresion en Segundo Plano")}, 0);
  auto* usb = new QLabel(QStringLiteral("Al seleccionar el tipo de conexión USB, se espera que el cajón de dinero se "
                                        "encuentre conectado a la impresora de Tickets."),
                         caj.box);
  usb->setWordWrap(true);
  caj.Completo(usb);
  imp.Ancho(caj.box);
  p.Agrega(imp);
}

namespace {

// The port, speed, data bits, parity, stop bits, mode and terminator of one serial page.
void PuertoSerie(TGrupo& g, const char* port, const char* speed, const char* bits,
                 const char* parity, const char* stop, const char* mode, const char* term)
{
  // Starts with no items but is editable, so a port name can be typed even when the list does not
  // offer it.
  g.Combo(port, QStringLiteral("Puerto:"), {}, true);
  // Speed and data bits may be typed, digits only: the port opens with the number stored.
  for (QComboBox* numero : {g.Combo(speed, QStringLiteral("Velocidad:"), kVelocidades, true),
                            g.Combo(bits, QStringLiteral("Bits de datos:"), kBitsDatos, true)})
    numero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), numero));
  // Parity, stop bits and mode take their items from the enumeration tables, where the position of
  // an item selects the name stored for it. New items belong in those tables, in both lists at the
  // same position, not here.
  g.Combo(parity, QStringLiteral("Paridad:"), ConfigClaves::Paridad().Textos);
  g.Combo(stop, QStringLiteral("Bits de parada:"), ConfigClaves::BitsParada().Textos);
  g.Combo(mode, QStringLiteral("Modo:"), ConfigClaves::ModoRecepcion().Textos);
  g.Txt(term, QStringLiteral("Delimitador:"));
}

} // namespace

// Adds three pages, each in its own block so that the local names can be reused. They share
// PuertoSerie and differ in the control names passed to it, which must be distinct across the
// pages because controls are found by name.
void TfrmConfig::CreaPaginasSerie()
{
  {
    TPagina p(pgeGeneral, "tabBascula", QStringLiteral("Báscula"));
    QWidget* c = p.c;
    TGrupo hab(c, QStringLiteral("grpHabilitaBascula"), QStringLiteral("Habilitar báscula"), 2);
    hab.Chk("chkBascula", QStringLiteral("Habilitar el funcionamiento de la báscula."));
    hab.Chk("chkPesoAuto", QStringLiteral("Tomar el peso automát. cuando el producto se venda a Granel."));
    hab.Chk("chkPesoManual", QStringLiteral("Cambiar el peso o cantidad de los prod. a Granel manualmente."));
    hab.Chk("chkCtrlF7", QStringLiteral("Activar la función Ctrl-F7 para la cantidad de producto por precio."));
    hab.Chk("chkSensorPesoMinimo", QStringLiteral("Activar función de Sensor de peso mínimo en la báscula."));
    // The caption gives kilograms, so the upper limit is 1000 kg, with the default four decimals.
    hab.DSpin("txtSensorPesoMinimo", QStringLiteral("Peso Mínimo (kg.):"), 1000);
    hab.Radio("rgScan", QStringLiteral("Tipo de Escaneo"), {QStringLiteral("A Petición"), QStringLiteral("Muestreo")}, 0);
    hab.Spin("txtSpeedScan", QStringLiteral("Velocidad de Muestreo:"));
    hab.Chk("chkSendDelimiter", QStringLiteral("Enviar el caracter Delimitador."));
    hab.Chk("chkShowBascula", QStringLiteral("Mostrar Báscula."));
    p.Agrega(hab);
    TGrupo pto(c, QStringLiteral("grpPuertoBascula"), QStringLiteral("Configuración de Puerto"), 2);
    PuertoSerie(pto, "ComboPorts", "ComboSpeed", "ComboDataBits", "ComboParidad", "ComboParada", "cmbMode",
                "txtTerminator");
    p.Agrega(pto);
    TGrupo eti(c, QStringLiteral("grpEtiquetadora"), QStringLiteral("Códigos de Báscula etiquetadora"), 2);
    eti.Chk("chkBasculaEtiquetadora", QStringLiteral("Habilitar códigos generados por báscula etiquetadora"));
    // Radio returns the group box, and disabling it disables the buttons inside as well: the mode
    // is visible but cannot be changed by the user while in that state.
    eti.Radio("rgModoBasculaEtiquetadora", QStringLiteral("Modo"),
              {QStringLiteral("Código + Cantidad"), QStringLiteral("Código + Precio")}, 0)
        ->setEnabled(false);
    eti.Txt("txtInicioCodigoBasculaEtiquetadora", QStringLiteral("Caracteres de inicio del código:"));
    eti.Spin("txtCaracteresCodigoBasculaEtiquetadora", QStringLiteral("Cantidad de caracteres del código:"), 0, 99);
    eti.Spin("txtCaracteresPesoBasculaEtiquetadora", QStringLiteral("Cantidad de caracteres del peso (cantidad):"), 0, 99);
    // Shown for information: it starts at 1 and is disabled, so the user cannot alter it. The
    // value is set from code, which a disabled control still accepts.
    QSpinBox* ver = eti.Spin("txtCodigoVerificacion", QStringLiteral("Caracteres de verificación:"), 0, 9);
    ver->setValue(1);
    ver->setEnabled(false);
    p.Agrega(eti);
  }
  {
    TPagina p(pgeGeneral, "tabCajonSerial", QStringLiteral("Cajón Serial"));
    QWidget* c = p.c;
    TGrupo hab(c, QStringLiteral("grpHabilitaCajonSerial"), QStringLiteral("Habilitar Cajón Serial"), 1);
    hab.Chk("chkCajonSerial", QStringLiteral("Habilitar el funcionamiento del cajón serial. "));
    // Two single-character fields that are created hidden and outside any layout. They are
    // children of the box, so they can be reached by name like the visible ones.
    for (const char* n : {"txtCaracterAbrirCajonSerial", "txtCaracterSolicitarEstatusCajonSerial"}) {
      auto* e = new QLineEdit(hab.box);
      e->setObjectName(QLatin1String(n));
      e->setMaxLength(1);
      e->setVisible(false);
      // textEdited is emitted only for changes made by the user, so the setText in the handler
      // does not call it again; typing "a" gives "A". For the same reason, text set from code
      // keeps its case. With e as context the connection ends when the edit is destroyed.
      QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper())
          e->setText(t.toUpper());
      });
    }
    p.Agrega(hab);
    TGrupo pto(c, QStringLiteral("grpCajonSerial"), QStringLiteral("Configuración de Puerto"), 2);
    PuertoSerie(pto, "ComboPortsCajonSerial", "ComboSpeedCajonSerial", "ComboDataBitsCajonSerial",
                "ComboParidadCajonSerial", "ComboParadaCajonSerial", "cmbModeCajonSerial", "txtTerminatorCajonSerial");
    p.Agrega(pto);
  }
  {
    TPagina p(pgeGeneral, "tabLectorSerial", QStringLiteral("Lector Serial"));
    QWidget* c = p.c;
    TGrupo hab(c, QStringLiteral("grpHabilitaLector"), QStringLiteral("Habilitar el Lector Serial"), 1);
    hab.Chk("chkLectorSerial", QStringLiteral("Habilitar el funcionamiento del lector Serial."));
    p.Agrega(hab);
    TGrupo pto(c, QStringLiteral("grpLectorSerial"), QStringLiteral("Configuración del puerto RS-232"), 2);
    PuertoSerie(pto, "ComboPortsLS", "ComboSpeedLS", "ComboDataBitsLS", "ComboParidadLS", "ComboParadaLS",
                "cmbModeLS", "txtTerminatorLS");
    p.Agrega(pto);
  }
}

void TfrmConfig::CreaPaginaFacturacion()
{
  // A page with one box and no entry in FGruposPagina, like the purchases page.
  TPagina p(pgeGeneral, "tabFacturacion", QStringLiteral("Facturación"));
  QWidget* c = p.c;
  TGrupo g(c, QStringLiteral("grpFacturacionProgramas"), QStringLiteral("Facturación"), 1);
  g.ConBoton("txtVelmor", "btnOpenVelmor", QStringLiteral("Velmor:"), false);
  g.ConBoton("txtFacturador", "btnOpenFacturador", QStringLiteral("Software Facturador:"), false);
  g.Boton("btnStartVelmor", QStringLiteral("Iniciar Velmor"));
  g.Boton("btnCloseVelmor", QStringLiteral("Cerrar Velmor"));
  g.Boton("btnCloseFacturador", QStringLiteral("Cerrar Facturador"));
  g.Boton("btnConectar", QStringLiteral("Conectar"));
  g.Chk("chkStart", QStringLiteral("Iniciar Velmor con Windows."));
  // In seconds, as the caption says, with the default range of 0 to 999999.
  g.Spin("txtEscaneo", QStringLiteral("Tiempo de Escaneo (segundos)"));
  // 65535 is the highest TCP port number, and the same limit applies to the port in the next
  // field.
  g.Spin("txtPortPdf", QStringLiteral("Puerto del servidor de PDF's"), 0, 65535);
  g.Spin("txtPortFacturacion", QStringLiteral("Puerto del servidor de Facturación"), 0, 65535);
  p.Agrega(g);
}

} // namespace Config
