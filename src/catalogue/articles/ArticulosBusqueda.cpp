// Part of the article window (TfrmArticulos, Articulos.h).
// The article window's "Búsqueda" tab: the filters, the article grid and its menu.
#include "catalogue/ArticuloBusqTypes.h"
#include "catalogue/ReglasCatalogo.h"
#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/ArticulosComun.h"
#include "catalogue/Catalogos.h"
#include "catalogue/articles/Etiquetas.h"
#include "catalogue/articles/ImagenesArticulo.h"
#include "core/Lexer.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Mayusculas.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace Articulos {

// --- Construction --------------------------------------------------------------------------

QWidget* TfrmArticulos::CreaTabBusqueda() {
  // Builds the page from top to bottom: filters and options, colour legend, grid with its picture
  // panel, popup menu, and last the connections. They come last because they need the widgets, the
  // actions and the grid's selection model to exist already. Nothing is searched here; the
  // handlers connected at the end do that.
  tabBusqueda = new QWidget;
  tabBusqueda->setObjectName(QStringLiteral("tabBusqueda"));
  auto* l = new QVBoxLayout(tabBusqueda);

  grpFiltros = new QGroupBox(QStringLiteral("Filtros de Búsqueda"), tabBusqueda);
  grpFiltros->setObjectName(QStringLiteral("grpFiltros"));
  auto* gf = new QGridLayout(grpFiltros);
  // Adds one filter as a tick box at (fila, col), with its control in the next column, hidden
  // until the box is ticked. The control travels by value, so it must be created before this call,
  // while chk is a reference through which the member is filled. A null control gives a filter
  // that is only a tick, as with chkConExistencia.
  auto filtro = [&](QCheckBox*& chk, const QString& nombre, const QString& texto, QWidget* control, int fila, int col) {
    chk = new QCheckBox(texto, grpFiltros);
    chk->setObjectName(nombre);
    gf->addWidget(chk, fila, col);
    if (control) {
      gf->addWidget(control, fila, col + 1);
      control->setVisible(false);
      // The control is also the context object of the connection, so Qt drops the connection when
      // the control is destroyed.
      connect(chk, &QCheckBox::toggled, control, [control](bool on) { control->setVisible(on); });
    }
  };
  txtCodigoBusq = Edit(QStringLiteral("txtCodigoBusq"), 20, grpFiltros);
  ui::MayusculasAlEditar(txtCodigoBusq);
  cmbCategBusq = Combo(QStringLiteral("cmbCategBusq"), grpFiltros);
  cmbDeptoBusq = Combo(QStringLiteral("cmbDeptoBusq"), grpFiltros);
  cmbProvDesc = Combo(QStringLiteral("cmbProvDesc"), grpFiltros);
  cmbUbicacionBusq = Combo(QStringLiteral("cmbUbicacionBusq"), grpFiltros);
  txtDescripBusq = Edit(QStringLiteral("txtDescripBusq"), 0, grpFiltros);
  ui::MayusculasAlEditar(txtDescripBusq);
  cmbCatalogo = Combo(QStringLiteral("cmbCatalogo"), grpFiltros);
  cmbColor = Combo(QStringLiteral("cmbColor"), grpFiltros);
  cmbMarca = Combo(QStringLiteral("cmbMarca"), grpFiltros);
  cmbModelo = Combo(QStringLiteral("cmbModelo"), grpFiltros);
  cmbTalla = Combo(QStringLiteral("cmbTalla"), grpFiltros);
  filtro(chkCodigoBusq, QStringLiteral("chkCodigoBusq"), QStringLiteral("Có&digo:"), txtCodigoBusq, 0, 0);
  filtro(chkCategBusq, QStringLiteral("chkCategBusq"), QStringLiteral("Ca&tegoría:"), cmbCategBusq, 1, 0);
  filtro(chkDeptoBusq, QStringLiteral("chkDeptoBusq"), QStringLiteral("Departame&nto:"), cmbDeptoBusq, 2, 0);
  filtro(chkProvBusq, QStringLiteral("chkProvBusq"), QStringLiteral("Prov&eedor:"), cmbProvDesc, 3, 0);
  filtro(chkUbicacionBusq, QStringLiteral("chkUbicacionBusq"), QStringLiteral("Ubicación:"), cmbUbicacionBusq, 4, 0);
  filtro(chkDescripBusq, QStringLiteral("chkDescripBusq"), QStringLiteral("Descri&pción:"), txtDescripBusq, 5, 0);
  filtro(chkCatalogo, QStringLiteral("chkCatalogo"), QStringLiteral("Catálogo:"), cmbCatalogo, 0, 2);
  filtro(chkColor, QStringLiteral("chkColor"), QStringLiteral("Color:"), cmbColor, 1, 2);
  filtro(chkMarca, QStringLiteral("chkMarca"), QStringLiteral("Marca:"), cmbMarca, 2, 2);
  filtro(chkModelo, QStringLiteral("chkModelo"), QStringLiteral("Modelo:"), cmbModelo, 3, 2);
  filtro(chkTalla, QStringLiteral("chkTalla"), QStringLiteral("Talla:"), cmbTalla, 4, 2);
  filtro(chkConExistencia, QStringLiteral("chkConExistencia"), QStringLiteral("Solo Artículos con Existencias"),
         nullptr, 5, 2);
  filtro(chkConEquivalencias, QStringLiteral("chkConEquivalencias"),
         QStringLiteral("Solo Artículos con Equivalencias."), nullptr, 6, 2);
  filtro(chkConMultiprecios, QStringLiteral("chkConMultiprecios"),
         QStringLiteral("Solo articulos que tengan Multiprecios."), nullptr, 6, 0);
  // The warehouse has no tick box because it is not optional: btnBuscarClick adds its condition to
  // every query and refuses to search without a valid one.
  cmbAlmacen = Combo(QStringLiteral("cmbAlmacen"), grpFiltros);
  gf->addWidget(new QLabel(QStringLiteral("Almacén:"), grpFiltros), 7, 0);
  gf->addWidget(cmbAlmacen, 7, 1);
  gf->setColumnStretch(1, 1);
  gf->setColumnStretch(3, 1);

  auto* opciones = new QHBoxLayout;
  opciones->addWidget(grpFiltros, 1);
  // The position of each caption is the id that btnBuscarClick uses as an index into kOrden, from
  // 0 for "Clave" to 6 for "Existencia". A caption added, removed or moved here needs the same
  // change in that table and in the clamp that limits the index.
  rdgOrden = Radios(
      QStringLiteral("rdgOrden"), QStringLiteral("Orden"),
      {QStringLiteral("Clave"), QStringLiteral("Cód&igo"), QStringLiteral("Desc&ripción"), QStringLiteral("Cate&goría"),
       QStringLiteral("Departa&mento"), QStringLiteral("Ubicación"), QStringLiteral("Existencia")},
      rdgOrdenItems, tabBusqueda);
  MarcaRadio(rdgOrdenItems, 0);
  opciones->addWidget(rdgOrden);
  auto* derecha = new QVBoxLayout;
  // Id 1, "Búsqueda por tokens", makes btnBuscarClick split the description into words; with id 0
  // the whole text is passed on as a single word.
  rgTipoBusqueda = Radios(QStringLiteral("rgTipoBusqueda"), QStringLiteral("Tipo de búsqueda"),
                          {QStringLiteral("Búsqueda exacta"), QStringLiteral("Búsqueda por tokens")},
                          rgTipoBusquedaItems, tabBusqueda);
  MarcaRadio(rgTipoBusquedaItems, 0);
  // The checked id goes unchanged to the model's SetResaltado in rgResaltadoClick: 0 colours by
  // type, 1 by stock. The page starts with 1 marked.
  rgResaltado = Radios(QStringLiteral("rgResaltado"), QStringLiteral("Resaltado"),
                       {QStringLiteral("Por Tipo"), QStringLiteral("Por Existencia")}, rgResaltadoItems, tabBusqueda);
  MarcaRadio(rgResaltadoItems, 1);
  derecha->addWidget(rgTipoBusqueda);
  derecha->addWidget(rgResaltado);
  auto* registros = new QFormLayout;
  txtRegistros = Edit(QStringLiteral("txtRegistros"), 0, tabBusqueda);
  txtRegistros->setReadOnly(true);
  registros->addRow(QStringLiteral("Registros:"), txtRegistros);
  derecha->addLayout(registros);
  derecha->addStretch();
  opciones->addLayout(derecha);
  auto* acciones = new QVBoxLayout;
  btnBuscar = Boton(QStringLiteral("btnBuscar"), QStringLiteral("Buscar"), tabBusqueda);
  btnSeleccionar = Boton(QStringLiteral("btnSeleccionar"), QStringLiteral("Seleccionar"), tabBusqueda);
  btnLimpiar = Boton(QStringLiteral("btnLimpiar"), QStringLiteral("Limpiar"), tabBusqueda);
  btnValidate = Boton(QStringLiteral("btnValidate"), QStringLiteral("Validar Cantidades"), tabBusqueda);
  btnImprimirEtiqueta =
      Boton(QStringLiteral("btnImprimirEtiqueta"), QStringLiteral("Imprimir Etiqueta de Precio"), tabBusqueda);
  for (QPushButton* b : {btnBuscar, btnSeleccionar, btnLimpiar, btnValidate, btnImprimirEtiqueta})
    acciones->addWidget(b);
  acciones->addStretch();
  opciones->addLayout(acciones);
  l->addLayout(opciones);

  // Legend of the row colours.
  auto* leyenda = new QHBoxLayout;
  // Adds a coloured square and its caption to the legend. The caption is always kept in a member
  // because rgResaltadoClick rewrites or hides it; the square is kept only when a frame pointer is
  // given, which is needed just for the one that gets hidden.
  const auto panel = [&](QFrame** frame, QLabel*& etiqueta, int color, const QString& texto, const QString& nombre) {
    auto* f = new QFrame(tabBusqueda);
    f->setObjectName(QStringLiteral("pnl") + nombre);
    f->setFixedSize(16, 16);
    // Without this Qt would not paint the frame with the Window colour set in its palette below.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, ColorWindows(color));
    f->setPalette(p);
    etiqueta = new QLabel(texto, tabBusqueda);
    etiqueta->setObjectName(QStringLiteral("lbl") + nombre);
    leyenda->addWidget(f);
    leyenda->addWidget(etiqueta);
    if (frame)
      *frame = f;
  };
  panel(&pnlGranel, lblGranel, ArticulosTypes::clGranel, QStringLiteral("A granel"), QStringLiteral("Granel"));
  panel(nullptr, lblJuego, ArticulosTypes::clJuego, QStringLiteral("Juego"), QStringLiteral("Juego"));
  panel(nullptr, lblNoInventariable, ArticulosTypes::clNoInventariable, QStringLiteral("No inventariable"),
        QStringLiteral("NoInventariable"));
  panel(nullptr, lblNormal, ArticulosTypes::clNormal, QStringLiteral("Normal"), QStringLiteral("Normal"));
  leyenda->addStretch();
  l->addLayout(leyenda);

  lstArticulos = Grid(QStringLiteral("lstArticulos"), tabBusqueda);
  lstArticulos->setSelectionMode(QAbstractItemView::SingleSelection);
  // The model reads its rows from ArticulosManager, so row n of the grid is item n of the manager.
  // lstArticulosChange and ClavesSeleccionadas rely on that match. The model has to be set before
  // the column widths, which need its columns, and before the currentRowChanged connection further
  // down, since setModel gives the view a new selection model.
  modeloArticulos_ = new TModeloArticulos(ArticulosManager, this);
  lstArticulos->setModel(modeloArticulos_);
  lstArticulos->setColumnWidth(TModeloArticulos::colMargen, 4);
  lstArticulos->setColumnWidth(TModeloArticulos::colVacia, 4);
  lstArticulos->setColumnWidth(TModeloArticulos::colDescripcion, 320);
  // The view emits customContextMenuRequested only under this policy; the connection that opens
  // PopupTools depends on it.
  lstArticulos->setContextMenuPolicy(Qt::CustomContextMenu);
  grpImagenPreview = new ImagenesArticulo::TGrupoImagen(tabBusqueda);
  grpImagenPreview->setFixedWidth(240);
  grpImagenPreview->setVisible(false);
  auto* rejilla = new QHBoxLayout;
  rejilla->addWidget(lstArticulos, 1);
  rejilla->addWidget(grpImagenPreview);
  l->addLayout(rejilla, 1);

  PopupTools = new QMenu(this);
  PopupTools->setObjectName(QStringLiteral("PopupTools"));
  mnuSeleccionMultiple = PopupTools->addAction(QStringLiteral("Habilitar Seleccion Múltiple"));
  mnuSeleccionMultiple->setCheckable(true);
  {
    // Each row joins the member that receives the action, its object name, its caption and the
    // command it runs. The first command asks for the selected keys when it is triggered, not now,
    // so it works on the selection of that moment.
    const struct {
      QAction** accion;
      const char* nombre;
      const char* texto;
      std::function<void()> comando;
    } etiquetas[] = {
        {&mnuAgregarArticulosEtiquetado, "mnuAgregarArticulosEtiquetado", "Agregar Articulos para Etiquetado",
         [this] { Etiquetas::AgregaArticulosEtiquetado(ClavesSeleccionadas()); }},
        {&mnuLimpiarListaEtiquetado, "mnuLimpiarListaEtiquetado", "Limpiar la lista de Etiquetado",
         [] { Etiquetas::LimpiaListaEtiquetado(); }},
        {&mnuImprimeCodigos, "mnuImprimeCodigos", "Imprime Códigos", [] { Etiquetas::ImprimeCodigos(); }},
        {&mnuImprimeEtiquetas, "mnuImprimeEtiquetas", "Imprime Etiquetas", [] { Etiquetas::ImprimeEtiquetas(); }}};
    for (const auto& e : etiquetas) {
      QAction* accion = PopupTools->addAction(QString::fromUtf8(e.texto));
      accion->setObjectName(QLatin1String(e.nombre));
      // The command is copied into the lambda because the table is local to this block and is gone
      // long before the user opens the menu.
      connect(accion, &QAction::triggered, this, [this, comando = e.comando] { Protege(comando); });
      *e.accion = accion;
    }
  }
  mnuCatalogosAtributos = PopupTools->addMenu(QStringLiteral("Catalogos de Atributos"));
  mnuCatalogosAtributos->setObjectName(QStringLiteral("mnuCatalogosAtributos"));
  {
    // The tipo of each row is what mnuCatalogoAtributoClick receives: it opens that catalogue and
    // then reloads the one list whose tipo matches. A new attribute therefore needs a row here and
    // another in the table of that method.
    const struct {
      QAction** accion;
      const char* nombre;
      const char* texto;
      int tipo;
    } atributos[] = {{&mnuCatCatalogos, "mnuCatCatalogos", "Catálogos", Catalogos::tcCatalogos},
                     {&mnuCatColores, "mnuCatColores", "Colores", Catalogos::tcColores},
                     {&mnuCatMarcas, "mnuCatMarcas", "Marcas", Catalogos::tcMarcas},
                     {&mnuCatModelos, "mnuCatModelos", "Modelos", Catalogos::tcModelos},
                     {&mnuCatTallas, "mnuCatTallas", "Tallas", Catalogos::tcTallas}};
    for (const auto& a : atributos) {
      QAction* accion = mnuCatalogosAtributos->addAction(QString::fromUtf8(a.texto));
      accion->setObjectName(QLatin1String(a.nombre));
      // A copy for the lambda to keep, as the row it comes from does not outlive this block.
      const int tipo = a.tipo;
      connect(accion, &QAction::triggered, this,
              [this, tipo] { Protege([this, tipo] { mnuCatalogoAtributoClick(tipo); }); });
      *a.accion = accion;
    }
  }
  mnuClonarArtculo = PopupTools->addAction(QStringLiteral("Clonar Artículo"));
  mnuClonarArtculo->setObjectName(QStringLiteral("mnuClonarArtculo"));
  mnuAddNewProduct = PopupTools->addAction(QStringLiteral("Agregar Nuevo..."));
  mnuAddNewProduct->setObjectName(QStringLiteral("mnuAddNewProduct"));
  mnuAddNewProduct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  // Added to the window as well as to the menu, so that Ctrl+N works while the popup is closed.
  addAction(mnuAddNewProduct);
  mnuMostrarImagen = PopupTools->addAction(QStringLiteral("Mostrar imagen del producto"));
  mnuMostrarImagen->setObjectName(QStringLiteral("mnuMostrarImagen"));
  mnuMostrarImagen->setCheckable(true);

  // Handlers that query the database or load data are run through Protege, so a new connection of
  // that kind should be wrapped in the same way.
  connect(btnBuscar, &QPushButton::clicked, this, [this] { Protege([this] { btnBuscarClick(); }); });
  connect(btnSeleccionar, &QPushButton::clicked, this, [this] { Protege([this] { btnSeleccionarClick(); }); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(btnValidate, &QPushButton::clicked, this, [this] { Protege([this] { btnValidateClick(); }); });
  connect(btnImprimirEtiqueta, &QPushButton::clicked, this, [this] { Protege([this] { btnEtiquetaPrecioClick(); }); });
  connect(lstArticulos, &QAbstractItemView::doubleClicked, this,
          [this] { Protege([this] { btnSeleccionarClick(); }); });
  // currentRowChanged fires when the current row changes, not when the focus moves between the
  // cells of one row, so the picture is not loaded again for each column crossed.
  connect(lstArticulos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { Protege([this] { lstArticulosChange(); }); });
  connect(lstArticulos, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupTools->popup(lstArticulos->viewport()->mapToGlobal(p)); });
  // Multiple selection serves the label commands, which work on ClavesSeleccionadas. Choosing an
  // article and showing its picture still follow the current row alone.
  connect(mnuSeleccionMultiple, &QAction::toggled, this, [this](bool on) {
    lstArticulos->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  });
  connect(mnuClonarArtculo, &QAction::triggered, this, [this] { Protege([this] { mnuClonarArtculoClick(); }); });
  connect(mnuMostrarImagen, &QAction::toggled, this, [this](bool on) { Protege([this, on] { mnuMostrarImagenClick(on); }); });
  connect(mnuAddNewProduct, &QAction::triggered, this, [this] { mnuAddNewProductClick(); });
  // idClicked answers to a click and not to a button marked from code, so a new order searches
  // again at once while MarcaRadio above starts no search.
  connect(rdgOrdenItems, &QButtonGroup::idClicked, this, [this] { Protege([this] { btnBuscarClick(); }); });
  connect(rgResaltadoItems, &QButtonGroup::idClicked, this, [this] { Protege([this] { rgResaltadoClick(); }); });
  // Unlike activated, currentIndexChanged also fires when code fills the combo or sets its index.
  // The search that cmbAlmacenChange starts then stops at the isShowing test if the window is not
  // yet on screen.
  connect(cmbAlmacen, &QComboBox::currentIndexChanged, this, [this] { Protege([this] { cmbAlmacenChange(); }); });
  connect(cmbProvDesc, &QComboBox::currentIndexChanged, this, [this] { Protege([this] { cmbProvDescChange(); }); });
  // activated comes only from a choice made by the user. The combo is visible only while its box
  // is ticked, so the search started here does take the location into account.
  connect(cmbUbicacionBusq, &QComboBox::activated, this, [this] { Protege([this] { btnBuscarClick(); }); });
  return tabBusqueda;
}

// --- "Validar Cantidades" ------------------------------------------------------------------

void TfrmArticulos::btnValidateClick() {
  // Brings every amount above CantidadMaxima down to that limit in articulos, precios and ventas,
  // after a notice that offers only OK. With a limit of 1000, a price of 1500 becomes 1000 while
  // 1000 and 999 stay as they are. The comparisons are strict, so running it again straight away
  // finds nothing more to change.
  ui::MessageBox(QStringLiteral("Se revisará que las cantidades de la base de datos sean correctas"),
                 QStringLiteral("Aviso"), ui::MB_OK);
  const Currency m = Currency::fromDouble(CantidadMaxima, money::RoundingMode::Nearest);
  {
    // All the corrections share one transaction, and Commit is its last step: an exception in any
    // update leaves before reaching it. The block ends the transaction's scope before the closing
    // message, so it is not held open while the user reads.
    db::TTransaccion tr(Conexion());
    // Article by article: each public price brought down to the limit is also the price the
    // kits holding that article record.
    std::vector<int> altos;
    // The keys are gathered before any update, so the rows being changed are not the ones still
    // being read.
    TSql consulta(QStringLiteral("SELECT clave FROM articulos WHERE precio1 > :m"));
    for (db::TZQuery& q = consulta.c(QStringLiteral("m"), m).Abre(); !q.Eof(); q.Next())
      altos.push_back(q.Fields(0).AsInteger());
    TSql baja(QStringLiteral("UPDATE ARTICULOS SET precio1 = :m WHERE clave = :clave AND precio1 > :m"));
    // The limit is bound once and kept for the whole loop; only clave changes from one execution
    // to the next.
    baja.c(QStringLiteral("m"), m);
    for (int clave : altos)
      if (baja.p(QStringLiteral("clave"), clave).Ejecuta() > 0)
        ReglasCatalogo::PrecioEnJuegos(Conexion(), clave, m);
    TSql(QStringLiteral("UPDATE precios SET precio = :m WHERE precio > :m")).c(QStringLiteral("m"), m).Ejecuta();
    TSql(QStringLiteral("UPDATE ventas SET cambio = :m WHERE cambio > :m")).c(QStringLiteral("m"), m).Ejecuta();
    tr.Commit();
  }
  ui::MessageBox(QStringLiteral("Se revisaron correctamente"), QStringLiteral("Aviso"), ui::MB_OK);
}

// --- Search --------------------------------------------------------------------------------

QStringList TfrmArticulos::ObtieneTokens(const QString& texto) {
  // Splits the description into the words used by the token search. An error code other than 0 is
  // shown to the user, and whatever words the lexer produced are still returned, so the search
  // goes on with them.
  int error = 0;
  const QStringList palabras = Lexer::Palabras(texto, error);
  if (error != 0)
    ui::MessageDlg(Lexer::MensajeError(error), ui::mtError, ui::mbOK);
  return palabras;
}

// Empties the grid, gathers the ticked filters into one query for the active warehouse, runs it
// and turns its rows into items of ArticulosManager. The buttons, the order radios, the highlight
// change and the warehouse combo all end here. The list is cleared before any test, so an early
// return leaves the grid empty instead of showing the results of an older search.
void TfrmArticulos::btnBuscarClick() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.btnBuscarClick"));
  log.Log(synlog::sllInfo, QStringLiteral("procedure TfrmArticulos.btnBuscarClick(Sender: TObject);"));
  // The grid lets go of the rows before they are freed.
  ArticulosManager.Clear();
  modeloArticulos_->Refresca();
  // The combos can trigger a search while the window is still being prepared; nothing is queried
  // and no warning appears until it is showing.
  if (!isShowing)
    return;
  if (pgeArticulos->currentWidget() == tabBusqueda)
    btnBuscar->setFocus();
  // cmbAlmacenChange leaves -1 here when the chosen name has no key in almacenes.
  if (cveAlmacenActivo == -1) {
    ui::MessageBox(QStringLiteral("Seleccione un almacén válido."), QStringLiteral("Almacén no Válido"), ui::MB_OK);
    return;
  }
  rezFunc::QuitaComillasEdit(txtCodigoBusq);
  rezFunc::QuitaComillasEdit(txtDescripBusq);

  // A unit's code finds the article the unit belongs to.
  QString codigo = chkCodigoBusq->isChecked() ? txtCodigoBusq->text() : QString();
  if (!codigo.isEmpty()) {
    TSql eq(
        QStringLiteral("SELECT c.Codigo as CodigoArticulo\n"
                       "FROM equivalencias e\n"
                       "LEFT JOIN codigos c On (e.articulo = c.articulo)\n"
                       "LEFT JOIN Articulos a on (e.Articulo = a.clave)\n"
                       "where e.Codigo = :codigo\nAnd a.estatus = 'A'"));
    eq.p(QStringLiteral("codigo"), codigo);
    db::TZQuery& q = eq.Abre();
    // A code that belongs to no unit of an active article gives no row, and the typed text is then
    // used as it stands.
    if (!q.Eof())
      codigo = Recorta(q.Fields(0).AsString());
  }

  // The query yields one row per unit of equivalence, so an article with three units comes back at
  // least three times and the loop below folds those rows into one item. The tests on a.tipo,
  // a.estatus and o.tipo in the WHERE drop articles that have no 'P' code, in spite of the LEFT
  // JOIN. Unit, location, price and equivalence may be missing without losing the article.
  QStringList sql{
      QStringLiteral("SELECT DISTINCT ae.cveArticulo as clave, ae.existencia, a.desc_larga,"),
      QStringLiteral("a.desc_corta, p.precio, o.codigo, a.tipo, a.minimo, a.maximo, a.ClaveSat,"),
      QStringLiteral("u.nombre as NombreUnidad, ub.nombre as NombreUbicacion,"),
      QStringLiteral("e.cantidad_equi, e.unidad_equi, ue.nombre as NombreUnidadEqui, e.cantidad_base as cantidadBase,"),
      QStringLiteral("e.use_porc, e.porcentaje, e.costo_equi, e.codigo as CodigoEqui, a.Guid,"),
      QStringLiteral("CASE"),
      QStringLiteral("    WHEN e.articulo IS NOT NULL THEN 1"),
      QStringLiteral("    ELSE 0"),
      QStringLiteral("END AS TieneEquivalencia"),
      QStringLiteral("FROM almacen_existencia ae"),
      QStringLiteral("LEFT JOIN articulos a ON (a.clave = ae.cveArticulo)"),
      QStringLiteral("LEFT JOIN codigos o ON (ae.cveArticulo = o.articulo and o.tipo = 'P')"),
      QStringLiteral("LEFT JOIN unidades u ON (a.unidade = u.clave)"),
      QStringLiteral("LEFT JOIN ubicaciones ub ON (ae.CveUbicacion = ub.clave)"),
      QStringLiteral("LEFT JOIN equivalencias e ON (a.clave = e.articulo)"),
      QStringLiteral("LEFT JOIN unidades ue ON (e.unidad_equi = ue.clave)"),
      QStringLiteral("LEFT JOIN precios p ON (ae.CveArticulo = p.Articulo and a.unidade = p.unidad)"),
      QStringLiteral("WHERE a.tipo <> 4"),
      QStringLiteral("AND a.estatus = 'A'"),
      QStringLiteral("AND o.tipo = 'P'")};
  // Every typed text reaches the engine as a bound value.
  ArticuloBusqTypes::TCriteriosBusqueda criterios;
  if (!codigo.isEmpty())
    criterios.Codigo = codigo;
  // A ticked combo with nothing chosen has index -1 and adds no condition. The same rule holds for
  // the other combos below.
  if (chkCategBusq->isChecked() && cmbCategBusq->currentIndex() >= 0)
    criterios.Categoria = cmbCategBusq->currentText();
  if (chkDeptoBusq->isChecked() && cmbDeptoBusq->currentIndex() >= 0)
    criterios.Departamento = cmbDeptoBusq->currentText();
  // The provider is filtered by the key that cmbProvDescChange looked up when the combo changed,
  // not by the name on screen.
  if (chkProvBusq->isChecked() && cmbProvDesc->currentIndex() >= 0)
    criterios.Proveedor = cveProveedor;
  criterios.ConEquivalencias = chkConEquivalencias->isChecked();
  const QString descripcion = chkDescripBusq->isChecked() ? txtDescripBusq->text() : QString();
  if (!descripcion.isEmpty())
    criterios.Palabras = rgTipoBusquedaItems->checkedId() == 1 ? ObtieneTokens(descripcion) : QStringList{descripcion};
  ArticuloBusqTypes::TCondicionesBusqueda condiciones = ArticuloBusqTypes::CondicionesBusqueda(criterios);
  sql << condiciones.Sql;
  // A reference, not a copy: the conditions added from here on put their text in sql and their
  // values in this same map. A new parameter needs a name the map does not hold yet, or it would
  // replace the earlier value.
  QVariantMap& valores = condiciones.Valores;
  if (chkUbicacionBusq->isChecked() && cmbUbicacionBusq->currentIndex() >= 0) {
    sql << QStringLiteral("AND ae.cveUbicacion IN (SELECT clave FROM ubicaciones WHERE nombre = :ubicacion)");
    valores[QStringLiteral("ubicacion")] = cmbUbicacionBusq->currentText();
  }
  if (chkConExistencia->isChecked())
    sql << QStringLiteral("AND ae.existencia > 0");
  if (chkConMultiprecios->isChecked())
    sql << QStringLiteral("AND a.clave IN (SELECT DISTINCT articulo FROM Multiprecios)");
  // The name in columna serves as both column and parameter: a ticked brand adds "AND a.marca =
  // :marca" and stores its key under "marca". The names come from this table, so joining them into
  // the SQL brings in nothing typed by the user.
  const struct {
    QCheckBox* chk;
    QComboBox* combo;
    const char* columna;
    int tipo;
  } atributos[] = {{chkCatalogo, cmbCatalogo, "catalogo", 4},
                   {chkColor, cmbColor, "color", 5},
                   {chkMarca, cmbMarca, "marca", 6},
                   {chkModelo, cmbModelo, "modelo", 7},
                   {chkTalla, cmbTalla, "talla", 8}};
  for (const auto& at : atributos) {
    if (!at.chk->isChecked() || at.combo->currentIndex() < 0)
      continue;
    const QString columna = QString::fromUtf8(at.columna);
    sql << QStringLiteral("AND a.") + columna + QStringLiteral(" = :") + columna;
    // The articles store the key of the attribute, not its name, so the chosen text is turned into
    // its key first.
    valores[columna] = ObtieneClave(at.combo->currentText(), at.tipo);
  }
  sql << QStringLiteral("AND ae.CveAlmacen = :almacen");
  valores[QStringLiteral("almacen")] = cveAlmacenActivo;
  static const char* const kOrden[] = {"ORDER BY a.clave",
                                       "ORDER BY o.codigo, a.clave",
                                       "ORDER BY a.desc_larga, a.clave",
                                       "ORDER BY a.categoria, a.desc_larga, a.clave",
                                       "ORDER BY a.departamento, a.desc_larga, a.clave",
                                       "ORDER BY ub.nombre, a.desc_larga, a.clave",
                                       "ORDER BY ae.existencia ASC, a.desc_larga ASC, a.clave"};
  // checkedId gives -1 when no button is marked; the clamp turns that into 0, order by key, and
  // keeps the index inside the seven entries of kOrden. Each entry ends in a.clave, which keeps
  // the rows of one article together. The loop that gathers units compares only neighbouring rows
  // and would split an article without it.
  const int orden = std::clamp(rdgOrdenItems->checkedId(), 0, 6);
  // An article's units follow it largest first: those loaded for it are its largest.
  sql << QString::fromUtf8(kOrden[orden]) + QStringLiteral(", e.cantidad_base DESC");

  // The log receives the text with its parameter names, not the values bound to them.
  const QString texto = sql.join(QLatin1Char('\n'));
  log.Log(synlog::sllInfo, texto);
  db::TZQuery& q = dm::dmDatos->qryArticulos;
  // The query object belongs to the data module and is reused by each search, so it is closed
  // before its text changes. The values can be bound only after the text that names them is set,
  // and before Open.
  q.Close();
  q.SQL.setText(texto);
  for (auto it = valores.cbegin(); it != valores.cend(); ++it)
    q.ParamByName(it.key()).setValue(it.value());
  q.Open();
  const auto texto0 = [&q](const char* n) { return Recorta(q.FieldByName(QString::fromUtf8(n)).AsString()); };
  while (!q.Eof()) {
    // Every pass of this loop starts on the first row of an article and must leave the query on a
    // later row, or it would never end. Both branches below take care of advancing.
    TArticuloItem* a = ArticulosManager.Add();
    a->Clave = q.FieldByName(QStringLiteral("clave")).AsInteger();
    a->ClaveSat = texto0("ClaveSat");
    a->Codigo = texto0("codigo");
    a->DescCorta = texto0("desc_corta");
    a->DescLarga = texto0("desc_larga");
    a->Tipo = q.FieldByName(QStringLiteral("tipo")).AsInteger();
    a->Precio = q.FieldByName(QStringLiteral("precio")).AsCurrency();
    a->Existencia = q.FieldByName(QStringLiteral("existencia")).AsCurrency();
    a->NombreUnidad = texto0("NombreUnidad");
    a->NombreUbicacion = texto0("NombreUbicacion");
    a->Maximo = q.FieldByName(QStringLiteral("maximo")).AsCurrency();
    a->Minimo = q.FieldByName(QStringLiteral("minimo")).AsCurrency();
    // What is missing to reach the maximum, never negative: with a maximum of 10 and a stock of 3
    // it is 7, and with a stock of 12 it is 0.
    a->Faltante = a->Maximo > a->Existencia ? a->Maximo - a->Existencia : Currency();
    a->Guid = texto0("Guid");
    a->TieneEquivalencia = q.FieldByName(QStringLiteral("TieneEquivalencia")).AsString() == QLatin1String("1");
    if (a->TieneEquivalencia) {
      // This row and the following ones of the same article, at most 15, are its units.
      int unidades = 0;
      // The row that created the item is also its first unit, so it is read before moving on. Eof
      // is tested first because past the end there is no clave to compare. An article with 17
      // units loads the 15 with the largest cantidad_base, and the next loop skips the other 2.
      while (!q.Eof() && q.FieldByName(QStringLiteral("clave")).AsInteger() == a->Clave && unidades < 15) {
        ArticulosTypes::TArticulosItemEq* eq = a->AddItemEq();
        eq->UnidadEqui = q.FieldByName(QStringLiteral("unidad_equi")).AsInteger();
        eq->NombreUnidadEqui = texto0("NombreUnidadEqui");
        eq->CantidadBase = q.FieldByName(QStringLiteral("cantidadBase")).AsFloat();
        ++unidades;
        q.Next();
      }
      // The units past those loaded are rows of the same article, not another article.
      while (!q.Eof() && q.FieldByName(QStringLiteral("clave")).AsInteger() == a->Clave)
        q.Next();
      // The rows arrived largest first so that the limit would keep the right ones; the order the
      // items end up in is decided here, once all of them are loaded.
      a->OrdenaItemsEq();
    } else {
      q.Next();
    }
  }
  // The model is told once, with the list complete. The count shown next is of articles, not of
  // query rows: one with three units counts as one.
  modeloArticulos_->Refresca();
  txtRegistros->setText(QString::number(ArticulosManager.Count()));
  if (pgeArticulos->currentWidget() == tabBusqueda)
    lstArticulos->setFocus();
  q.Close();
}

void TfrmArticulos::lstArticulosChange() {
  // Makes the article of the focused row the manager's current item, which btnSeleccionarClick
  // requires, and loads its picture if the preview is on. With no valid row, as when the grid has
  // just been emptied, it returns and touches neither.
  const QModelIndex actual = lstArticulos->currentIndex();
  if (!actual.isValid() || actual.row() >= ArticulosManager.Count())
    return;
  TArticuloItem* item = ArticulosManager.Item(actual.row());
  ArticulosManager.SetCurrentItem(item);
  if (mnuMostrarImagen->isChecked())
    ImagenesArticulo::MuestraImagenArticulo(item->Clave, grpImagenPreview->ImagePreview);
}

// When toggled arrives the action already has its new state, so lstArticulosChange passes its own
// isChecked test and loads the picture of the current row.
void TfrmArticulos::mnuMostrarImagenClick(bool checked) {
  grpImagenPreview->setVisible(checked);
  // Shown again, the group must not keep the picture of a row focused long ago.
  if (checked)
    lstArticulosChange();
}

QList<int> TfrmArticulos::ClavesSeleccionadas() const {
  // selectedIndexes returns one entry per selected cell, so a row appears once for each of its
  // columns. The set reduces them to rows and sorts them: selecting row 5 and then row 2 gives the
  // keys of 2 and 5, in the order of the grid. With nothing selected the list is empty.
  std::set<int> filas;
  for (const QModelIndex& i : lstArticulos->selectionModel()->selectedIndexes())
    if (i.row() < ArticulosManager.Count())
      filas.insert(i.row());
  QList<int> claves;
  for (int fila : filas)
    claves << ArticulosManager.Item(fila)->Clave;
  return claves;
}

void TfrmArticulos::btnEtiquetaPrecioClick() {
  Etiquetas::ImprimeEtiquetasSeleccion(ClavesSeleccionadas());
}

void TfrmArticulos::btnSeleccionarClick() {
  // Double click and button both come here, so each condition is checked again: there must be
  // rows, a current item set by lstArticulosChange, and a valid row in the grid. Otherwise nothing
  // happens and the window keeps its state.
  if (ArticulosManager.Count() == 0 || !ArticulosManager.CurrentItem() || !lstArticulos->currentIndex().isValid())
    return;
  SeleccionaArticulo();
  FSystemStates.include(tmConsulta);
  ActivaControles();
}

void TfrmArticulos::btnLimpiarClick() {
  // The boxes keep their ticks, but an empty text or an index of -1 adds no condition in
  // btnBuscarClick. The grid stays as it is until the next search.
  txtCodigoBusq->clear();
  txtDescripBusq->clear();
  cmbCategBusq->setCurrentIndex(-1);
  cmbDeptoBusq->setCurrentIndex(-1);
}

void TfrmArticulos::cmbProvDescChange() {
  // Only stores the key for the next search; it does not start one. A lookup without a result
  // becomes 0 through toInt.
  cveProveedor = Escalar(TSql(QStringLiteral("SELECT clave FROM proveedores WHERE nombre = :nombre"))
                             .p(QStringLiteral("nombre"), cmbProvDesc->currentText()))
                     .toInt();
}

void TfrmArticulos::cmbAlmacenChange() {
  // Reset before the lookup, so that a name not found, or a query that throws, does not leave the
  // previous warehouse active. In the first case the search below then shows its warning instead
  // of listing the stock of another warehouse.
  cveAlmacenActivo = -1;
  const QVariant clave = Escalar(TSql(QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :nombre"))
                                     .p(QStringLiteral("nombre"), cmbAlmacen->currentText()));
  if (clave.isValid())
    cveAlmacenActivo = clave.toInt();
  btnBuscarClick();
}

void TfrmArticulos::rgResaltadoClick() {
  // Changes the colouring of the grid and rewrites the legend to match. The same squares serve
  // both modes: the one captioned "Juego" by type means "Menor que Cero" by stock. Stock has only
  // three cases, so the fourth square and its caption are hidden in that mode.
  const int modo = rgResaltadoItems->checkedId();
  modeloArticulos_->SetResaltado(modo);
  if (modo == 0) {
    pnlGranel->show();
    lblGranel->show();
    lblJuego->setText(QStringLiteral("Juego"));
    lblNoInventariable->setText(QStringLiteral("No Inventariable"));
    lblNormal->setText(QStringLiteral("Normal"));
  } else {
    pnlGranel->hide();
    lblGranel->hide();
    lblJuego->setText(QStringLiteral("Menor que Cero"));
    lblNoInventariable->setText(QStringLiteral("Igual a Cero"));
    lblNormal->setText(QStringLiteral("Mayor que cero"));
  }
  btnBuscarClick();
}

}  // namespace Articulos
