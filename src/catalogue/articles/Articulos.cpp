/*
 * Builds the article dialog, loads its settings and lists, and switches its controls between
 * browsing, inserting and modifying. The set FSystemStates holds the mode, and ActivaControles
 * turns it into enabled buttons, fields and tabs, so a change of state must be followed by that
 * call. The constructor creates the widgets and reads the settings; the first show then runs
 * InicializaModulo, which fills the lists and, for a modal window, starts the insertion or
 * modification asked for through FAperturaStatus. Those opening flags therefore have to be set
 * between construction and showing. Both ways of closing pass through FormClose, which stores the
 * window's choices in the configuration file.
 */
#include "catalogue/articles/Articulos.h"

#include "catalogue/articles/ArticulosComun.h"
#include "catalogue/articles/ImagenesArticulo.h"
#include "core/controls/AutocompleteEdit.h"
#include "core/Mensajes.h"
#include "core/users/Permisos.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Posicion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace Articulos {

// --- Construction --------------------------------------------------------------------------

TfrmArticulos::TfrmArticulos(QWidget* AOwner, bool IsModal) : QDialog(AOwner), FIsModal(IsModal) {
  // tmCreating stands until the set is emptied at the end of the constructor, so code that runs in
  // between can tell that the window is still being built.
  FSystemStates = {tmCreating};
  setObjectName(QStringLiteral("frmArticulos"));
  setWindowTitle(QStringLiteral("Artículos"));
  // The widgets must exist before CargaConfiguracion runs, because it checks radios and boxes and
  // writes the price captions straight into the labels.
  CreaControles();
  // FormCreate
  FAperturaStatus = {};
  sAutoCode.clear();
  CreaEditsAtributos();
  CargaConfiguracion();
  sUsuario = rezConsts::sLoginUsuarioActual;
  iUsuario = rezConsts::iUsuarioActual;
  ControlFocus = nullptr;
  FSystemStates = {};
  pgeOpciones->setCurrentWidget(tabPrecios);
}

TfrmArticulos::~TfrmArticulos() {
  // The in-place editor's box lives on the kit grid; let it go first.
  FEditLink.reset();
}

// Creates the pages first and connects the handlers last. The order matters: the event filter is
// installed on txtCodigoAlt and lstJuego, and the tab handler uses tabBusqueda, so the page
// builders must have run by then. The combos stay empty here; CargaListas fills them at the first
// show.
void TfrmArticulos::CreaControles() {
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(2, 2, 2, 2);
  pgeArticulos = new QTabWidget(this);
  pgeArticulos->setObjectName(QStringLiteral("pgeArticulos"));
  raiz->addWidget(pgeArticulos);

  // --- Tab "Datos" ---
  tabDatos = new QWidget;
  tabDatos->setObjectName(QStringLiteral("tabDatos"));
  auto* datos = new QVBoxLayout(tabDatos);

  grpArticulo = new QGroupBox(QStringLiteral("Artículo"), tabDatos);
  grpArticulo->setObjectName(QStringLiteral("grpArticulo"));
  auto* ga = new QGridLayout(grpArticulo);
  txtCodigo = Edit(QStringLiteral("txtCodigo"), 20, grpArticulo);
  ui::MayusculasAlEditar(txtCodigo);
  const QIcon aviso = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  ImageValidaCodigo = new QLabel(grpArticulo);
  ImageValidaCodigo->setObjectName(QStringLiteral("ImageValidaCodigo"));
  ImageValidaCodigo->setPixmap(aviso.pixmap(16, 16));
  ImageValidaCodigo->hide();
  txtDescripCorta = Edit(QStringLiteral("txtDescripCorta"), ArticulosNube::kLargoDescCorta, grpArticulo);
  ui::MayusculasAlEditar(txtDescripCorta);
  txtDescripLarga = Edit(QStringLiteral("txtDescripLarga"), ArticulosNube::kLargoDescLarga, grpArticulo);
  ui::MayusculasAlEditar(txtDescripLarga);
  ImageValidaDescripcion = new QLabel(grpArticulo);
  ImageValidaDescripcion->setObjectName(QStringLiteral("ImageValidaDescripcion"));
  ImageValidaDescripcion->setPixmap(aviso.pixmap(16, 16));
  ImageValidaDescripcion->hide();
  txtFechaCap = Edit(QStringLiteral("txtFechaCap"), 0, grpArticulo);
  txtFechaCap->setReadOnly(true);
  cmbEstatus = Combo(QStringLiteral("cmbEstatus"), grpArticulo);
  cmbEstatus->addItems({QStringLiteral("ACTIVO"), QStringLiteral("INACTIVO")});
  cmbUnidades = Combo(QStringLiteral("cmbUnidades"), grpArticulo);
  cmbCategorias = Combo(QStringLiteral("cmbCategorias"), grpArticulo);
  cmbDeptos = Combo(QStringLiteral("cmbDeptos"), grpArticulo);
  cmbUbicacion = Combo(QStringLiteral("cmbUbicacion"), grpArticulo);
  txtClaveSat = Edit(QStringLiteral("txtClaveSat"), 10, grpArticulo);
  btnClaveSat = Boton(QStringLiteral("btnClaveSat"), QStringLiteral("..."), grpArticulo);
  txtObjetoImpuesto = Edit(QStringLiteral("txtObjetoImpuesto"), 100, grpArticulo);
  btnObjetoImpuesto = Boton(QStringLiteral("btnObjetoImpuesto"), QStringLiteral("..."), grpArticulo);
  txtClaveObjetoImpuesto = Edit(QStringLiteral("txtClaveObjetoImpuesto"), 5, grpArticulo);
  txtClaveObjetoImpuesto->setReadOnly(true);

  ga->addWidget(Etiqueta(QStringLiteral("Código:"), grpArticulo), 0, 0);
  ga->addWidget(txtCodigo, 0, 1);
  ga->addWidget(ImageValidaCodigo, 0, 2);
  ga->addWidget(Etiqueta(QStringLiteral("Fecha de captura:"), grpArticulo), 0, 3);
  ga->addWidget(txtFechaCap, 0, 4);
  ga->addWidget(Etiqueta(QStringLiteral("Estatus:"), grpArticulo), 0, 5);
  ga->addWidget(cmbEstatus, 0, 6);
  ga->addWidget(Etiqueta(QStringLiteral("Descripción corta:"), grpArticulo), 1, 0);
  ga->addWidget(txtDescripCorta, 1, 1, 1, 4);
  ga->addWidget(Etiqueta(QStringLiteral("Unidad:"), grpArticulo), 1, 5);
  ga->addWidget(cmbUnidades, 1, 6);
  ga->addWidget(Etiqueta(QStringLiteral("Descripción larga:"), grpArticulo), 2, 0);
  ga->addWidget(txtDescripLarga, 2, 1, 1, 4);
  ga->addWidget(ImageValidaDescripcion, 2, 2);
  ga->addWidget(Etiqueta(QStringLiteral("Categoría:"), grpArticulo), 2, 5);
  ga->addWidget(cmbCategorias, 2, 6);
  ga->addWidget(Etiqueta(QStringLiteral("Clave SAT:"), grpArticulo), 3, 0);
  auto* sat = new QHBoxLayout;
  sat->addWidget(txtClaveSat);
  sat->addWidget(btnClaveSat);
  ga->addLayout(sat, 3, 1);
  ga->addWidget(Etiqueta(QStringLiteral("Objeto de impuesto:"), grpArticulo), 3, 3);
  auto* obj = new QHBoxLayout;
  obj->addWidget(txtObjetoImpuesto);
  obj->addWidget(btnObjetoImpuesto);
  obj->addWidget(txtClaveObjetoImpuesto);
  ga->addLayout(obj, 3, 4);
  ga->addWidget(Etiqueta(QStringLiteral("Departamento:"), grpArticulo), 3, 5);
  ga->addWidget(cmbDeptos, 3, 6);
  ga->addWidget(Etiqueta(QStringLiteral("Ubicación:"), grpArticulo), 4, 5);
  ga->addWidget(cmbUbicacion, 4, 6);
  // The warning icon of the long description sits at its right end, over the edit.
  ga->removeWidget(ImageValidaDescripcion);
  // The long description spans columns 1 to 4 of row 2, so column 4 aligned right is the end of
  // that edit. Being added to the layout after the edit does not change the icon's visibility: it
  // stays hidden until a check shows it.
  ga->addWidget(ImageValidaDescripcion, 2, 4, Qt::AlignRight);
  datos->addWidget(grpArticulo);

  auto* botones = new QHBoxLayout;
  btnInsertar = Boton(QStringLiteral("btnInsertar"), QStringLiteral("Insertar"), tabDatos);
  btnEliminar = Boton(QStringLiteral("btnEliminar"), QStringLiteral("Eliminar"), tabDatos);
  btnModificar = Boton(QStringLiteral("btnModificar"), QStringLiteral("Modificar"), tabDatos);
  btnGuardar = Boton(QStringLiteral("btnGuardar"), QStringLiteral("Guardar"), tabDatos);
  btnCancelar = Boton(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"), tabDatos);
  for (QPushButton* b : {btnInsertar, btnEliminar, btnModificar, btnGuardar, btnCancelar})
    botones->addWidget(b);
  botones->addStretch();
  datos->addLayout(botones);
  // Holds until the front tab changes; from then on the handler of pgeArticulos hands the default
  // to the button of the tab shown.
  btnGuardar->setDefault(true);

  pgeOpciones = new QTabWidget(tabDatos);
  pgeOpciones->setObjectName(QStringLiteral("pgeOpciones"));
  pgeOpciones->addTab(CreaPaginaPrecios(), QStringLiteral("Precios"));
  tabAtributos = new QWidget;
  tabAtributos->setObjectName(QStringLiteral("tabAtributos"));
  {
    auto* l = new QVBoxLayout(tabAtributos);
    grpAtributos = new QGroupBox(QStringLiteral("Atributos"), tabAtributos);
    grpAtributos->setObjectName(QStringLiteral("grpAtributos"));
    // The parent argument installs the layout on the group, which then owns it, so no pointer is
    // kept. It has no rows at this point.
    new QFormLayout(grpAtributos);
    l->addWidget(grpAtributos);
    l->addStretch();
  }
  pgeOpciones->addTab(tabAtributos, QStringLiteral("Atributos"));
  pgeOpciones->addTab(CreaPaginaKits(), QStringLiteral("Kits"));
  pgeOpciones->addTab(CreaPaginaInventario(), QStringLiteral("Inventario"));
  pgeOpciones->addTab(CreaPaginaCodigos(), QStringLiteral("Códigos Alternos"));
  pgeOpciones->addTab(CreaPaginaProveedores(), QStringLiteral("Proveedores"));
  // Quantity prices live in MultiPrecios, which this window only searches: the page stays hidden.
  tabMultiPrecios = new QWidget;
  tabMultiPrecios->setObjectName(QStringLiteral("tabMultiPrecios"));
  pgeOpciones->addTab(tabMultiPrecios, QStringLiteral("Multi-Precios"));
  pgeOpciones->setTabVisible(pgeOpciones->indexOf(tabMultiPrecios), false);
  tabImagenes = new QWidget;
  tabImagenes->setObjectName(QStringLiteral("tabImagenes"));
  {
    // The page is given a function instead of a key, so it learns the article in force at the
    // moment it asks. With iClave at 57 and that article on screen it gets 57; once an insertion
    // starts or LimpiaCampos has run it gets 0, meaning no article.
    auto* l = new QVBoxLayout(tabImagenes);
    l->setContentsMargins(0, 0, 0, 0);
    // While a new article is typed, or once the fields were cleared, iClave still holds the
    // one shown before: the page must not act on that one.
    pagImagenes = new ImagenesArticulo::TPaginaImagenes(
        [this] { return FSystemStates.contains(tmInsert) || !FArticuloEnPantalla ? 0 : iClave; }, tabImagenes);
    l->addWidget(pagImagenes);
  }
  pgeOpciones->addTab(tabImagenes, QStringLiteral("Imágenes"));
  datos->addWidget(pgeOpciones, 1);
  pgeArticulos->addTab(tabDatos, QStringLiteral("Datos"));

  // --- Tab "Búsqueda" ---
  pgeArticulos->addTab(CreaTabBusqueda(), QStringLiteral("Búsqueda"));

  // --- Handlers ---
  connect(btnInsertar, &QPushButton::clicked, this, [this] { Protege([this] { btnInsertarClick(); }); });
  connect(btnModificar, &QPushButton::clicked, this, [this] { Protege([this] { btnModificarClick(); }); });
  connect(btnGuardar, &QPushButton::clicked, this, [this] { Protege([this] { btnGuardarClick(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { Protege([this] { btnCancelarClick(); }); });
  connect(btnEliminar, &QPushButton::clicked, this, [this] { Protege([this] { btnEliminarClick(); }); });
  connect(btnClaveSat, &QPushButton::clicked, this, [this] { Protege([this] { btnClaveSatClick(); }); });
  connect(btnObjetoImpuesto, &QPushButton::clicked, this,
          [this] { Protege([this] { txtObjetoImpuestoSubEditButton0Click(); }); });
  // CargaValoresDefault blocks this signal while it selects the unit, which is why
  // InicializaModulo calls ActualizaPestanaKits itself afterwards.
  connect(cmbUnidades, &QComboBox::currentIndexChanged, this, [this] { Protege([this] { ActualizaPestanaKits(); }); });
  // These widgets keep their stock classes; their focus and key handling lives in eventFilter,
  // which swallows a few keys and lets the other events through to them.
  for (QWidget* w : {static_cast<QWidget*>(txtCodigo), static_cast<QWidget*>(txtDescripCorta),
                     static_cast<QWidget*>(txtDescripLarga), static_cast<QWidget*>(txtClaveSat),
                     static_cast<QWidget*>(txtCodigoAlt), static_cast<QWidget*>(lstJuego)})
    w->installEventFilter(this);
  // The kit grid losing the focus ends its in-place edit, so a quantity typed and left
  // unconfirmed is applied.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ahora) {
    // A null `ahora` means the focus left the application, and the edit then stays open. Moving to
    // the editor's own box, the grid or a child of the grid does not end it either. The message is
    // posted so that the edit ends in event(), after this focus change has been delivered, and not
    // in the middle of it.
    if (FEditLink && ahora && ahora != FEditLink->Edit() && ahora != lstJuego && !lstJuego->isAncestorOf(ahora))
      Mensajes::PostMessageVentana(this, 1810);
  });
  connect(pgeArticulos, &QTabWidget::currentChanged, this, [this](int) {
    // Enter searches on the search tab and saves on the data tab.
    HazDefault(pgeArticulos->currentWidget() == tabBusqueda ? btnBuscar : btnGuardar);
  });
}

// --- Settings ------------------------------------------------------------------------------

void TfrmArticulos::CargaConfiguracion() {
  // Reads config.ini and then the config table. SaveConfig keeps the highlight, the search boxes
  // and the order as they were read, and FormClose compares against those copies to write only
  // what the user changed.
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // The text goes through Currency::parse, and one that is no valid amount counts as zero. The
  // result is stored in rezConsts, outside this window.
  rezConsts::cComisionTarjeta =
      Currency::parse(ini.ReadString(QStringLiteral("Config"), QStringLiteral("ComisionTarjeta"), QStringLiteral("0")))
          .value_or(Currency());
  // The position is restored only for a modal window, although FormClose stores it for both kinds.
  // It is read as text so that a missing key differs from coordinate 0: an empty value on either
  // axis leaves the window where it is.
  if (FIsModal) {
    const QString x = ini.ReadString(kSeccion, QStringLiteral("Posx"), QString());
    const QString y = ini.ReadString(kSeccion, QStringLiteral("Posy"), QString());
    if (!x.isEmpty() && !y.isEmpty())
      ui::MueveAPosicionGuardada(this, x.toInt(), y.toInt());
  }
  // This choice comes from the shared Config section and has no copy in SaveConfig; FormClose does
  // not write it back.
  MarcaRadio(rgTipoBusquedaItems, ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("TipoBusqueda"), 0));
  SaveConfig.Resaltado = ini.ReadInteger(kSeccion, QStringLiteral("Resaltado"), 1);
  MarcaRadio(rgResaltadoItems, SaveConfig.Resaltado);
  modeloArticulos_->SetResaltado(SaveConfig.Resaltado);
  // Only the text S checks the box; a missing key or another text leaves it unchecked. The same
  // value goes to the copy in SaveConfig, so box and copy start equal.
  const auto marca = [&](QCheckBox* chk, const char* clave, bool& copia) {
    copia = ini.ReadString(kSeccion, QString::fromUtf8(clave), QString()) == QLatin1String("S");
    chk->setChecked(copia);
  };
  marca(chkCategBusq, "CategBusq", SaveConfig.CategBusq);
  marca(chkCodigoBusq, "CodigoBusq", SaveConfig.CodigoBusq);
  marca(chkDescripBusq, "DescripBusq", SaveConfig.DescripBusq);
  marca(chkProvBusq, "ProvBusq", SaveConfig.ProvBusq);
  marca(chkDeptoBusq, "DeptoBusq", SaveConfig.DeptoBusq);
  // Without a stored order neither the radios nor SaveConfig.Orden are touched here, and both keep
  // the value they had before.
  const QString orden = ini.ReadString(kSeccion, QStringLiteral("Orden"), QString());
  if (!orden.isEmpty()) {
    SaveConfig.Orden = orden.toInt();
    MarcaRadio(rdgOrdenItems, SaveConfig.Orden);
  }
  CantidadMaxima = ini.ReadFloat(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), 10000000);
  sAlmacenTrabajo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("TIENDA"));
  const QString sec = QStringLiteral("CaptionPrecios");
  const QString c2 = ini.ReadString(sec, QStringLiteral("CaptionPrecio2"), QStringLiteral("Precio Menudeo"));
  const QString c3 = ini.ReadString(sec, QStringLiteral("CaptionPrecio3"), QStringLiteral("Precio Mayoreo"));
  const QString c4 = ini.ReadString(sec, QStringLiteral("CaptionPrecio4"), QStringLiteral("Precio Costo"));
  // A caption read as empty leaves the label with the text it was built with, so a price never
  // ends up labelled with a lone colon.
  if (!c2.isEmpty())
    lblPrecio2->setText(c2 + QLatin1Char(':'));
  if (!c3.isEmpty())
    lblPrecio3->setText(c3 + QLatin1Char(':'));
  if (!c4.isEmpty())
    lblPrecio4->setText(c4 + QLatin1Char(':'));

  // When config has no row, bLetras and rMonedaMenor keep their earlier values. bLetras decides in
  // eventFilter whether letters may be typed in the article code.
  TSql cfg(QStringLiteral("SELECT letraencodigo, monedamenor FROM config"));
  db::TZQuery& q = cfg.Abre();
  if (!q.Eof()) {
    bLetras = q.FieldByName(QStringLiteral("letraencodigo")).AsString() == QLatin1String("S");
    rMonedaMenor = q.FieldByName(QStringLiteral("monedamenor")).AsFloat();
  }
  // A zero is replaced by 1, so the value is not zero once the settings are loaded.
  if (rMonedaMenor == 0)
    rMonedaMenor = 1;
  // config.ini names the warehouse while the tables work with its key, hence the lookup. A name
  // not found leaves cveAlmacenDefault unchanged.
  const QVariant almacen = Escalar(TSql(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :nombre"))
                                       .p(QStringLiteral("nombre"), sAlmacenTrabajo));
  if (almacen.isValid())
    cveAlmacenDefault = almacen.toInt();
}

// Selects the remembered unit, category, department and location by their text, so CargaListas
// must have filled the combos before. Only the unit combo is blocked, because its change signal is
// the one that would run ActualizaPestanaKits.
void TfrmArticulos::CargaValoresDefault() {
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  const QSignalBlocker b(cmbUnidades);
  SeleccionaTexto(cmbUnidades, ini.ReadString(kSeccion, QStringLiteral("Unidad"), QStringLiteral("PIEZA")));
  SeleccionaTexto(cmbCategorias, ini.ReadString(kSeccion, QStringLiteral("Categoria"), QStringLiteral("DEFAULT")));
  SeleccionaTexto(cmbDeptos, ini.ReadString(kSeccion, QStringLiteral("Departamento"), QStringLiteral("DEFAULT")));
  SeleccionaTexto(cmbUbicacion, ini.ReadString(kSeccion, QStringLiteral("Ubicacion"), QStringLiteral("DEFAULT")));
}

// Counterpart of CargaValoresDefault. It stores the names shown and not their keys, since the
// other method looks them up by text. A write that throws also skips the ones after it, and the
// caller sees no error.
void TfrmArticulos::GuardaValoresDefault() {
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteString(kSeccion, QStringLiteral("Unidad"), cmbUnidades->currentText());
    ini.WriteString(kSeccion, QStringLiteral("Categoria"), cmbCategorias->currentText());
    ini.WriteString(kSeccion, QStringLiteral("Departamento"), cmbDeptos->currentText());
    ini.WriteString(kSeccion, QStringLiteral("Ubicacion"), cmbUbicacion->currentText());
  } catch (const ini::EIniFileException&) {
    // A read-only config.ini only loses the remembered choices.
  }
}

// closeEvent and done both call this, and one closing may pass through the two; FCerrado makes the
// second call return at once. It is set before writing, so a failed write is not tried again by
// that second call.
void TfrmArticulos::FormClose() {
  if (FCerrado)
    return;
  FCerrado = true;
  try {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteInteger(kSeccion, QStringLiteral("Posy"), y());
    ini.WriteInteger(kSeccion, QStringLiteral("Posx"), x());
    const int resaltado = rgResaltadoItems->checkedId();
    // A choice left as it was read is not written. With 1 read and 1 still checked the file is
    // untouched, so a key that was missing stays missing and a value stored there meanwhile by
    // someone else is kept. The same rule holds for the boxes and the order below.
    if (resaltado != SaveConfig.Resaltado)
      ini.WriteInteger(kSeccion, QStringLiteral("Resaltado"), resaltado);
    const auto guarda = [&](QCheckBox* chk, const char* clave, bool leido) {
      if (chk->isChecked() != leido)
        ini.WriteString(kSeccion, QString::fromUtf8(clave),
                        chk->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    };
    guarda(chkCategBusq, "CategBusq", SaveConfig.CategBusq);
    guarda(chkCodigoBusq, "CodigoBusq", SaveConfig.CodigoBusq);
    guarda(chkDescripBusq, "DescripBusq", SaveConfig.DescripBusq);
    guarda(chkProvBusq, "ProvBusq", SaveConfig.ProvBusq);
    guarda(chkDeptoBusq, "DeptoBusq", SaveConfig.DeptoBusq);
    const int orden = rdgOrdenItems->checkedId();
    if (orden != SaveConfig.Orden)
      ini.WriteInteger(kSeccion, QStringLiteral("Orden"), orden);
    ini.WriteBool(kSeccion, QStringLiteral("ShowPanelImageArticulos"), mnuMostrarImagen->isChecked());
  } catch (const ini::EIniFileException&) {
    // Closing never fails because config.ini cannot be written.
  }
}

// --- Showing, closing ----------------------------------------------------------------------

int TfrmArticulos::ShowModal() {
  return ui::ExecModal(*this);
}

// Opens the window to insert an article with `codigo` already typed. Flags and code are handed
// over before ShowModal because the first show runs InicializaModulo, which reads them. The window
// is local, so nothing of it outlives the call; true comes back only when it ended with mrOk.
bool TfrmArticulos::AbreParaCodigo(QWidget* owner, const QString& codigo) {
  TfrmArticulos frm(owner, true);
  frm.IncludeAperturaStatus(taModal);
  frm.IncludeAperturaStatus(taInsertar);
  frm.AddCode(codigo);
  return frm.ShowModal() == ui::mrOk;
}

// Opens the window directly in modification of article `clave`. `autorizacion` may be null. Key
// and authorisation have to be set before ShowModal, since InicializaModulo loads the article and
// presses Modificar by itself during the first show.
bool TfrmArticulos::AbreParaModificar(QWidget* owner, int clave, const Autoriza::TAutorizacion* autorizacion) {
  TfrmArticulos frm(owner, true);
  frm.IncludeAperturaStatus(taModal);
  frm.IncludeAperturaStatus(taModificar);
  frm.SetArticulo(clave);
  if (autorizacion)
    frm.SetAutorizacion(*autorizacion);
  return frm.ShowModal() == ui::mrOk;
}

// Values above 7 are ignored without notice; 7 itself still enters the set. ExcludeAperturaStatus
// applies the same limit.
void TfrmArticulos::IncludeAperturaStatus(TTipoApertura Apertura) {
  if (int(Apertura) <= 7)
    FAperturaStatus.include(Apertura);
}

void TfrmArticulos::ExcludeAperturaStatus(TTipoApertura Apertura) {
  if (int(Apertura) <= 7)
    FAperturaStatus.exclude(Apertura);
}

void TfrmArticulos::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Protege([this] { FormShow(); });
}

// Called at each show, but the set-up inside runs only at the first one. The caller wraps it in
// Protege, so an error raised while loading lists or the article is shown in a message and does
// not leave the event handler.
void TfrmArticulos::FormShow() {
  FSystemStates.include(tmShowing);
  if (FPrimerShow) {
    FPrimerShow = false;
    if (!FInicializado)
      InicializaModulo();
    isShowing = true;
    AlineaDerecha();
    // An article opened for modification keeps its own unit, category, department and
    // location; the remembered choices are for new articles only.
    if (!FSystemStates.contains(tmModify) && !FSystemStates.contains(tmConsulta))
      CargaValoresDefault();
  }
  FSystemStates.exclude(tmShowing);
}

void TfrmArticulos::AlineaDerecha() {
  for (QLabel* l : {lblPrecio2, lblPrecio3, lblPrecio4})
    l->setAlignment(lblPrecioPublico->alignment() | Qt::AlignRight);
}

// Handles the window's close button. The base called at the end is QWidget and not QDialog on
// purpose: QDialog's version would call reject(), which here presses Cancelar and may leave the
// window open. As done() is not run on this path, the settings are saved and mrCancel is set by
// hand.
void TfrmArticulos::closeEvent(QCloseEvent* event) {
  if (!IsReadyToClose()) {
    event->ignore();
    return;
  }
  FormClose();
  setResult(ui::mrCancel);
  QWidget::closeEvent(event);
}

// Ends the dialog by code. QDialog::Rejected is translated to mrCancel, and other results pass
// unchanged, so callers compare with the ui::mr values. FCerrando is raised only around the base
// call: a reject() arriving meanwhile goes to QDialog and does not press the button.
void TfrmArticulos::done(int result) {
  FormClose();
  FCerrando = true;
  QDialog::done(result == QDialog::Rejected ? ui::mrCancel : result);
  FCerrando = false;
}

void TfrmArticulos::reject() {
  // Escape is the cancel button: it runs "Cancelar" while that button may be pressed.
  if (FCerrando) {
    QDialog::reject();
    return;
  }
  // When one of these conditions fails Escape does nothing and the window stays open. While merely
  // browsing, for instance, ActivaControles has Cancelar disabled.
  if (FCancelActivo && btnCancelar->isEnabled() && pgeArticulos->currentWidget() == tabDatos)
    btnCancelar->click();
}

// Never refuses the closing; its work is the flag. Closing takes the focus from txtCodigo, and
// that runs txtCodigoExit, so FSinSalidaCodigo is raised beforehand. The next time the field
// receives the focus, eventFilter lowers it again.
bool TfrmArticulos::IsReadyToClose() {
  if (txtCodigo->isEnabled() && txtCodigo->hasFocus())
    FSinSalidaCodigo = true;
  return true;
}

// Abandons a pending insertion or modification and answers that the window may close. It does not
// close the window itself.
bool TfrmArticulos::CierraSinPreguntar() {
  CancelAnyAction();
  return true;
}

// The answer says whether the message was meant for this window, not whether an insertion began:
// with Insertar disabled it is still true.
bool TfrmArticulos::MensajeAplicacion(const Mensajes::TMensaje& mensaje) {
  if (mensaje.Msg != Mensajes::WM_INSERTAARTICULO) return false;
  // As if "Insertar" were pressed: while an article is typed or modified the button is off,
  // and what was typed must not be cleared unasked.
  if (btnInsertar->isEnabled())
    btnInsertarClick();
  return true;
}

void TfrmArticulos::CancelAnyAction() {
  if (FSystemStates.contains(tmInsert) || FSystemStates.contains(tmModify))
    btnCancelarClick();
}

namespace {
// Searches all descendants, not just direct children. It answers null when the focus is in another
// window or on `raiz` itself.
QWidget* BuscaControlEnfocado(QWidget* raiz) {
  for (QWidget* w : raiz->findChildren<QWidget*>())
    if (w->hasFocus())
      return w;
  return nullptr;
}

}  // namespace

void TfrmArticulos::SaveControlFocus() {
  ControlFocus = BuscaControlEnfocado(this);
}

// Returns the focus to the control noted by the last SaveControlFocus. That save may have noted
// null, and the control may have been disabled or hidden since by a change of state; the focus
// then stays where it is.
void TfrmArticulos::LoadControlFocus() {
  if (ControlFocus && ControlFocus->isEnabled() && ControlFocus->isVisible())
    ControlFocus->setFocus();
}

// Makes both layouts compute their geometry again. The two pages must already have a layout, as
// the pointers are not tested.
void TfrmArticulos::ReDraw() {
  tabBusqueda->layout()->invalidate();
  tabKits->layout()->invalidate();
}

// Receives the window's own posted messages by number. 1824 repaints the filter group with all its
// descendants, and 1810 ends the in-place edit of the kit grid.
bool TfrmArticulos::event(QEvent* event) {
  if (event->type() == Mensajes::TMensaje::Tipo()) {
    auto* m = static_cast<Mensajes::TMensaje*>(event);
    if (m->Msg == 1824) {
      grpFiltros->update();
      for (QWidget* w : grpFiltros->findChildren<QWidget*>())
        w->update();
      return true;
    }
    if (m->Msg == 1810) {
      // The edit may have ended between posting and delivery, or two focus changes may have posted
      // two messages, so its existence is tested again here. The true asks for the typed quantity
      // to be applied.
      if (FEditLink)
        TerminaEdicionJuego(true);
      return true;
    }
  }
  return QDialog::event(event);
}

// Slots and event handlers run their work through here because an exception must not travel
// through Qt's event delivery. Code called directly, such as CancelAnyAction, leaves its errors to
// the caller.
void TfrmArticulos::Protege(const std::function<void()>& accion) {
  // What the application's default error box shows: the error's own message.
  rezFunc::ProtegeAccion(accion, kCaptionError);
}

// --- Default and cancel buttons ------------------------------------------------------------

void TfrmArticulos::HazDefault(QPushButton* boton) {
  // Leaves at most one of the three as the button Enter presses, clearing the others in the same
  // pass. A null argument clears all three, and buttons not created yet are skipped.
  for (QPushButton* b : {btnGuardar, btnBuscar, btnCodigoAltAdd})
    if (b)
      b->setDefault(b == boton);
}

// Undoes DesactivaBotonesDialogo: Enter saves again and reject() may press Cancelar again. While
// deactivated, Escape has no effect in this window.
void TfrmArticulos::ActivaBotonesDialogo() {
  FCancelActivo = true;
  HazDefault(btnGuardar);
}

void TfrmArticulos::DesactivaBotonesDialogo() {
  FCancelActivo = false;
  btnGuardar->setDefault(false);
}

// --- Start ---------------------------------------------------------------------------------

void TfrmArticulos::VerificaCategoriaDefault() {
  // Ensures that the category lists have at least one row. The test is for any category of type A,
  // not for one called DEFAULT, so a catalogue whose user renamed or replaced it gets no new one.
  TSql s(QStringLiteral("SELECT clave FROM categorias WHERE tipo = 'A'"));
  if (!s.Abre().IsEmpty())
    return;
  TSql(QStringLiteral("INSERT INTO categorias (nombre, tipo, fecha_umov, cuenta) VALUES('DEFAULT', 'A', :hoy, '0')"))
      .p(QStringLiteral("hoy"), QDate::currentDate())
      .Ejecuta();
}

// The key 1 can be fixed because the insert happens only when the table has no rows at all.
void TfrmArticulos::VerificaDepartamentoDefault() {
  TSql s(QStringLiteral("SELECT clave FROM departamentos"));
  if (!s.Abre().IsEmpty())
    return;
  TSql(QStringLiteral("INSERT INTO departamentos (clave, nombre, fecha_umov) VALUES (1, 'DEFAULT', :hoy)"))
      .p(QStringLiteral("hoy"), QDate::currentDate())
      .Ejecuta();
}

void TfrmArticulos::VerificaUnidadDefault() {
  TSql s(QStringLiteral("SELECT clave FROM unidades"));
  if (!s.Abre().IsEmpty())
    return;
  // The key comes from the Firebird generator, which advances by 1 with each call and is not
  // rolled back with a transaction, so two workstations do not draw the same number. RDB$DATABASE
  // has a single row, so the query answers one value.
  const int clave =
      Escalar(TSql(QStringLiteral("SELECT CAST(GEN_ID(unidades,1) AS integer) AS Clave from RDB$DATABASE"))).toInt();
  TSql(QStringLiteral("INSERT INTO unidades (clave, nombre, fecha_umov, tipo) VALUES(:clave, 'DEFAULT', :hoy, 2)"))
      .p(QStringLiteral("clave"), clave)
      .p(QStringLiteral("hoy"), QDate::currentDate())
      .Ejecuta();
}

// The order counts. The default rows are created before CargaListas reads their tables, and the
// lists are filled before CargaValoresDefault selects in them by text. The modal opening comes
// last, since it needs cleared fields and filled lists.
void TfrmArticulos::InicializaModulo() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.InicializaModulo"));
  VerificaCategoriaDefault();
  VerificaDepartamentoDefault();
  VerificaUnidadDefault();
  LimpiaCampos();
  // With an empty set ActivaControles takes its browsing branch without an article: Insertar is
  // enabled, Modificar and Eliminar are not, and the search tab is visible for the next line to
  // select.
  FSystemStates = {};
  ActivaControles();
  pgeArticulos->setCurrentWidget(tabBusqueda);
  CargaListas();
  {
    const QSignalBlocker b(cmbCategorias);
    cmbCategorias->setCurrentIndex(cmbCategorias->count() > 0 ? 0 : -1);
  }
  CargaValoresDefault();
  cmbDeptos->setCurrentIndex(cmbDeptos->count() > 0 ? 0 : -1);
  ActualizaPestanaKits();
  if (FAperturaStatus.contains(taModal)) {
    pgeArticulos->setCurrentWidget(tabDatos);
    // Insertion wins when both flags are set. The code is typed in after btnInsertarClick has put
    // the window in insertion, and the focus goes to the short description because the code is
    // already given.
    if (FAperturaStatus.contains(taInsertar)) {
      btnInsertarClick();
      txtCodigo->setText(sAutoCode);
      txtDescripCorta->setFocus();
    } else if (FAperturaStatus.contains(taModificar)) {
      // Follows the steps of a user who looks up an article and then presses Modificar: load it,
      // mark it as consulted, refresh the controls, start the modification. tmConsulta is what
      // enables Modificar in ActivaControles.
      CargaArticulo();
      FSystemStates.include(tmConsulta);
      ActivaControles();
      btnModificarClick();
    }
    resize(1150, 600);
    VerificaCodigoDescripcion();
  }
  mnuMostrarImagen->setChecked(rezConsts::bShowPanelImageArticulos);
  FInicializado = true;
}

// Combos of the data form are mostly filled with key and name, because the article stores keys;
// the search filters need only the names. Inactive units and suppliers are left out of the lists.
void TfrmArticulos::CargaListas() {
  LlenaComboClaves(cmbCategorias, QStringLiteral("SELECT clave, nombre FROM categorias WHERE tipo = 'A' ORDER BY nombre"));
  LlenaCombo(cmbCategBusq, QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'A' ORDER BY nombre"));
  LlenaComboClaves(cmbDeptos, QStringLiteral("SELECT clave, nombre FROM departamentos ORDER BY nombre"));
  LlenaCombo(cmbDeptoBusq, QStringLiteral("SELECT nombre FROM departamentos  ORDER BY nombre"));
  CargaListaAtributo(txtCatalogo, cmbCatalogo, QStringLiteral("Catalogos"));
  CargaListaAtributo(txtMarca, cmbMarca, QStringLiteral("Marcas"));
  CargaListaAtributo(txtModelo, cmbModelo, QStringLiteral("Modelos"));
  CargaListaAtributo(txtColor, cmbColor, QStringLiteral("Colores"));
  CargaListaAtributo(txtTalla, cmbTalla, QStringLiteral("Tallas"));
  LlenaCombo(cmbProvDesc, QStringLiteral("SELECT nombre FROM proveedores WHERE estatus = 'A' ORDER BY nombre"));
  cmbProvDesc->setCurrentIndex(-1);
  LlenaComboClaves(cmbUnidades, QStringLiteral("SELECT clave, nombre FROM unidades WHERE estatus = 'A' ORDER BY nombre"));
  LlenaComboClaves(cmbUbicacion, QStringLiteral("SELECT clave, nombre FROM ubicaciones ORDER BY nombre"));
  LlenaCombo(cmbUbicacionBusq, QStringLiteral("SELECT nombre FROM ubicaciones ORDER BY nombre"));
  cmbUbicacionBusq->setCurrentIndex(-1);
  LlenaCombo(cmbAlmacen, QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
  {
    // The workstation's warehouse is selected without its change signal, so nothing reacts to it
    // and the key has to be looked up just below. If the name is not found, cveAlmacenActivo keeps
    // its earlier value.
    const QSignalBlocker b(cmbAlmacen);
    if (cmbAlmacen->count() > 0)
      SeleccionaTexto(cmbAlmacen, sAlmacenTrabajo);
  }
  const QVariant almacen = Escalar(TSql(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :nombre"))
                                       .p(QStringLiteral("nombre"), cmbAlmacen->currentText()));
  if (almacen.isValid())
    cveAlmacenActivo = almacen.toInt();
  // A combo selects its first row when it is filled; -1 undoes that, so no filter or attribute
  // appears chosen by itself.
  for (QComboBox* c : {cmbCategBusq, cmbDeptoBusq, cmbCatalogo, cmbColor, cmbMarca, cmbModelo, cmbTalla})
    c->setCurrentIndex(-1);
}

// --- State ---------------------------------------------------------------------------------

bool TfrmArticulos::Editando() const {
  return FSystemStates.contains(tmInsert) || FSystemStates.contains(tmModify);
}

// Switches the fields as a group; read-only and enabled move together. The stock box and the
// supplier buttons btnModProv and btnDelProv are not covered, and ActivaControles sets them
// separately.
void TfrmArticulos::HabilitaCampos(bool editando) {
  const auto escribe = [editando](QLineEdit* e) {
    e->setReadOnly(!editando);
    e->setEnabled(editando);
  };
  for (QLineEdit* e : {txtCodigo, txtDescripCorta, txtDescripLarga, txtClaveSat, txtObjetoImpuesto, txtCodigoAlt})
    escribe(e);
  for (TEditImporte* e : {txtPrecio2, txtPrecio3, txtPrecio4, txtUltimoCos, txtIva, txtIeps, txtMinimo, txtMaximo})
    escribe(e);
  for (AutocompleteEdit::TAutocompleteEdit* e : {txtCatalogo, txtMarca, txtModelo, txtColor, txtTalla}) {
    escribe(e);
    e->SetEnableAutoComplete(editando);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{cmbCategorias, cmbUnidades, cmbEstatus, cmbDeptos, cmbUbicacion,
                                                    btnAgregarImpuesto, btnDeleteImpuesto, btnAddProv, btnCodigoAltAdd,
                                                    btnClaveSat, btnObjetoImpuesto, chkPorcentaje, chkDescAuto,
                                                    chkCantidad, chkUseSN})
    w->setEnabled(editando);
  // Locked in both modes: unlike the other prices, this one cannot be typed even while editing.
  txtPrecio1->setReadOnly(true);
  txtPrecio1->setEnabled(false);
  txtFechaCap->setReadOnly(true);
  // Main fields: window text while editing, blue while only shown.
  for (QLineEdit* e : {txtCodigo, txtDescripCorta, txtDescripLarga}) {
    QPalette p = e->palette();
    p.setColor(QPalette::Text, editando ? palette().color(QPalette::WindowText) : QColor(0, 0, 255));
    // setColor without a group writes all groups, so the disabled colour must be set after it. It
    // matters because the fields are disabled while the article is only shown, and the blue would
    // otherwise be lost.
    p.setColor(QPalette::Disabled, QPalette::Text,
               editando ? palette().color(QPalette::Disabled, QPalette::Text) : QColor(0, 0, 255));
    e->setPalette(p);
  }
}

// Derives the whole look of the window from FSystemStates and does not change the mode itself.
// While editing, the search tab is hidden as well as disabled, so another article cannot be picked
// over the one being typed, and only Guardar and Cancelar remain of the five buttons.
void TfrmArticulos::ActivaControles() {
  const int iBusqueda = pgeArticulos->indexOf(tabBusqueda);
  if (Editando()) {
    pgeArticulos->setTabVisible(iBusqueda, false);
    pgeArticulos->setTabEnabled(iBusqueda, false);
    btnInsertar->setEnabled(false);
    btnModificar->setEnabled(false);
    btnEliminar->setEnabled(false);
    btnGuardar->setEnabled(true);
    btnCancelar->setEnabled(true);
    HabilitaCampos(true);
    // Runs after HabilitaCampos, which unlocks the price edits in general; in the opposite order
    // that general switch would overwrite what is set here.
    AplicaModoMargen();
    // The stock can be typed only for a new article. In a modification it is shown but locked, in
    // line with GuardaArticulo, which leaves the stored stock alone.
    txtExistencia->setReadOnly(!FSystemStates.contains(tmInsert));
    txtExistencia->setEnabled(FSystemStates.contains(tmInsert));
    lstProveedoresChange();
    // The kit page and the stock box follow the unit chosen.
    ActualizaPestanaKits();
    FSystemStates.exclude(tmConsultaMultiPrecios);
    return;
  }
  pgeArticulos->setTabVisible(iBusqueda, true);
  pgeArticulos->setTabEnabled(iBusqueda, true);
  // Modificar and Eliminar need an article on screen, which tmConsulta stands for; without it only
  // Insertar is offered.
  const bool consulta = FSystemStates.contains(tmConsulta);
  btnInsertar->setEnabled(true);
  btnModificar->setEnabled(consulta);
  btnEliminar->setEnabled(consulta);
  btnGuardar->setEnabled(false);
  btnCancelar->setEnabled(false);
  HabilitaCampos(false);
  AplicaModoMargen();
  txtExistencia->setReadOnly(true);
  txtExistencia->setEnabled(false);
  btnModProv->setEnabled(false);
  btnDelProv->setEnabled(false);
  if (!consulta)
    ActualizaPestanaKits();
}

void TfrmArticulos::OcultaAvisos() {
  ImageValidaCodigo->hide();
  ImageValidaDescripcion->hide();
}

void TfrmArticulos::LimpiaCampos() {
  // The in-place editor stands over a row of the kit grid, so it has to end before FJuego is
  // emptied further down. It gets false here, where the 1810 message passes true to apply the
  // quantity.
  TerminaEdicionJuego(false);
  // The SAT keys and the serial-number control belong to the article shown: a new article
  // must not take them unseen.
  for (QLineEdit* e : {txtCodigo, txtDescripCorta, txtDescripLarga, txtFechaCap, txtClaveSat, txtObjetoImpuesto,
                       txtClaveObjetoImpuesto})
    e->clear();
  chkUseSN->setChecked(false);
  // Amounts are set to zero and not cleared, so they always hold a value for the calculations.
  for (TEditImporte* e : {txtPrecioPublico, txtPrecio1, txtPrecio2, txtPrecio3, txtPrecio4, txtIva, txtIeps,
                          txtUltimoCos, txtCostoProm, txtPorcentaje, txtExistencia, txtMinimo, txtMaximo})
    e->SetValor(Currency());
  for (QLineEdit* e : {txtFaltanteMinimo, txtFaltanteMaximo, txtSobregirada})
    e->setText(Importe(Currency()));
  chkDescAuto->setChecked(true);
  chkCantidad->setChecked(false);
  FSinControlPorUnidad = false;
  // Each list is emptied in memory first and its grid redrawn from it afterwards; the kit totals
  // are computed last, over the empty kit.
  FCodigos.clear();
  RefrescaCodigos();
  FProveedores.clear();
  RefrescaProveedores();
  FJuego.clear();
  RefrescaJuego();
  CalculaTotalesJuego();
  for (AutocompleteEdit::TAutocompleteEdit* e : {txtCatalogo, txtMarca, txtModelo, txtColor, txtTalla})
    e->clear();
  ImpuestosManager.Clear();
  RefrescaImpuestos();
  ActualizaEtiquetaCosto();
  pagImagenes->Limpia();
  // iClave is not reset here and still holds the previous article's key. Lowering this flag is
  // what makes the images page receive 0.
  FArticuloEnPantalla = false;
}

// --- Focus and keys ------------------------------------------------------------------------

bool TfrmArticulos::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the event before the widget sees it; branches that only react fall
  // through to the base call, so the widget still does its normal work.
  const QEvent::Type tipo = event->type();
  if (watched == txtCodigo) {
    if (tipo == QEvent::FocusIn) {
      FSinSalidaCodigo = false;
      txtCodigoEnter();
    } else if (tipo == QEvent::FocusOut) {
      Protege([this] { txtCodigoExit(); });
    } else if (tipo == QEvent::KeyPress && !bLetras) {
      // Without letters in codes only digits and the point are typed.
      auto* k = static_cast<QKeyEvent*>(event);
      const QString t = k->text();
      // Looks only at printable characters typed without Ctrl, so Backspace and shortcuts such as
      // Ctrl+C pass. With bLetras off, 7 and the point get through and A is swallowed. The
      // explicit range also refuses digits of other scripts, which isDigit would accept.
      if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & Qt::ControlModifier)) {
        const QChar c = t.at(0);
        if (!(c.unicode() >= '0' && c.unicode() <= '9') && c != QLatin1Char('.'))
          return true;
      }
    } else if (tipo == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(event);
      // Qt gives the main Enter and the keypad one different key values; both are reported as 13,
      // so txtCodigoKeyUp has a single case to handle.
      const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
      txtCodigoKeyUp(enter ? 13 : Permisos::CodigoTecla(k));
    }
  } else if (watched == txtDescripLarga && tipo == QEvent::FocusOut) {
    Protege([this] { txtDescripLargaExit(); });
  } else if ((watched == txtDescripCorta || watched == txtClaveSat) && tipo == QEvent::FocusOut) {
    txtDescripCortaExit();
  } else if (watched == txtCodigoAlt) {
    // While an alternate code is typed, Enter adds it to the list instead of saving the article;
    // on leaving the field Enter saves again.
    if (tipo == QEvent::FocusIn)
      HazDefault(btnCodigoAltAdd);
    else if (tipo == QEvent::FocusOut)
      HazDefault(btnGuardar);
  } else if (watched == lstJuego && tipo == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // F2 edits the quantity of the current kit row. On an empty grid, or with no current row, the
    // key is left to the grid.
    if (k->key() == Qt::Key_F2 && lstJuego->currentIndex().isValid()) {
      EditaCantidadJuego(lstJuego->currentIndex().row());
      return true;
    }
  } else if (auto* atributo = qobject_cast<AutocompleteEdit::TAutocompleteEdit*>(watched)) {
    if (tipo == QEvent::FocusIn) {
      btnGuardar->setDefault(false);
    } else if (tipo == QEvent::KeyPress) {
      // Enter and Escape neither save nor cancel the article while an attribute is typed;
      // with the proposals open they belong to the proposals.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && !atributo->WordListVisible())
        return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace Articulos
