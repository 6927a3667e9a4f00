// Part of the report editor (TfrmDesigner, Designer.h).
// The report editor's property bars: the standard bar's insert tools and bands, and the text,
// frame and alignment bars that set the font, style, frame and colours of the selection.
#include "cash_reports/designer/Designer.h"
#include "cash_reports/designer/DesignerArboles.h"
#include "platform/report/design/Comandos.h"
#include "platform/report/design/Documento.h"
#include "platform/report/design/Lienzo.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QFontComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <cmath>

using report::design::TDocumento;
using report::design::TNodo;

namespace Designer {

namespace {

// Bits compares its argument with this text to choose the table of names, so callers pass these
// constants.
const QString kEstilo = QStringLiteral("Font.Style");
const QString kMarco = QStringLiteral("Frame.Typ");

// The bits of a set property. The file keeps a set either as a number or as the names of its
// members, in bit order.
int Bits(const TNodo* n, const QString& atributo)
{
  // A name's position is its bit: fsBold 1, fsItalic 2, fsUnderline 4, fsStrikeOut 8. The order
  // must agree with the numbers given to the style buttons in CreaBarras.
  static const QStringList estilos = {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
                                      QStringLiteral("fsStrikeOut")};
  // Same rule for the frame: ftLeft 1, ftRight 2, ftTop 4, ftBottom 8, as the frame buttons use
  // them.
  static const QStringList lineas = {QStringLiteral("ftLeft"), QStringLiteral("ftRight"), QStringLiteral("ftTop"),
                                     QStringLiteral("ftBottom")};
  const QStringList& nombres = atributo == kEstilo ? estilos : lineas;
  // The fallback "0" parses to no bits.
  const QString s = n->Atributo(atributo, QStringLiteral("0"));
  bool ok = false;
  int bits = s.toInt(&ok);
  // Text that is not a number is searched for the names: "[fsBold,fsUnderline]" gives 1 | 4 = 5.
  // Text with none of them, an empty one included, gives 0.
  if (!ok) {
    bits = 0;
    for (int i = 0; i < nombres.size(); ++i)
      if (s.contains(nombres[i], Qt::CaseInsensitive))
        bits |= 1 << i;
  }
  return bits;
}

} // namespace

// --- Toolbars ----------------------------------------------------------------------------

void TfrmDesigner::CreaBarras()
{
  // Creates a bar and ties its visibility to a menu action. The action is checked before it is
  // connected, so that first change does not reach the bar. The actions, aDesigner, FLienzo and
  // the docks are used directly in this method and must exist before it runs.
  auto barra = [this](const char* nombre, const QString& titulo, QAction* conmuta) {
    // Each bar has a row of its own: side by side they do not fit a 1366-pixel screen, and a
    // bar without room hides its last boxes behind its extension arrow, out of Tab's reach.
    if (!aDesigner->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly).isEmpty())
      aDesigner->addToolBarBreak(Qt::TopToolBarArea);
    auto* t = new QToolBar(titulo, aDesigner);
    t->setObjectName(QLatin1String(nombre));
    aDesigner->addToolBar(Qt::TopToolBarArea, t);
    conmuta->setCheckable(true);
    conmuta->setChecked(true);
    connect(conmuta, &QAction::toggled, t, &QWidget::setVisible);
    return t;
  };
  tbEstandar = barra("tbEstandar", QStringLiteral("Estándar"), StandardMI);
  tbEstandar->addActions({NewReportMI, OpenMI, SaveMI, PreviewMI});
  tbEstandar->addSeparator();
  tbEstandar->addActions({CutMI, CopyMI, PasteMI, UndoMI, RedoMI});
  tbEstandar->addSeparator();
  // Insert tools: the next click or drag on a band creates the object, or Enter on the canvas,
  // which takes the focus when a tool is chosen.
  const std::pair<const char*, std::pair<QString, QString>> herramientas[] = {
      {"btnTexto", {QStringLiteral("Texto"), QStringLiteral("TfrxMemoView")}},
      {"btnLinea", {QStringLiteral("Línea"), QStringLiteral("TfrxLineView")}},
      {"btnFigura", {QStringLiteral("Figura"), QStringLiteral("TfrxShapeView")}},
      {"btnImagen", {QStringLiteral("Imagen"), QStringLiteral("TfrxPictureView")}},
      {"btnCodigoBarras", {QStringLiteral("Código de barras"), QStringLiteral("TfrxBarCodeView")}}};
  // The chosen tool shows pressed until its object is placed or Escape puts it away; pressed
  // again, it is put away.
  auto* grupoHerramientas = new QActionGroup(this);
  // A plain exclusive group would not let a click release the pressed button.
  grupoHerramientas->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const auto& [nombre, h] : herramientas) {
    QAction* a = tbEstandar->addAction(h.first);
    a->setObjectName(QLatin1String(nombre));
    a->setCheckable(true);
    grupoHerramientas->addAction(a);
    // The slot runs long after the local array is gone, so it captures its own copy of the class
    // name.
    const QString clase = h.second;
    connect(a, &QAction::triggered, this, [this, clase](bool elegida) {
      // An empty class name puts the tool away.
      FLienzo->PonHerramienta(elegida ? clase : QString());
      if (elegida)
        FLienzo->setFocus(Qt::OtherFocusReason);
    });
  }
  // setChecked emits toggled but not triggered, so releasing the button here does not call
  // PonHerramienta again.
  connect(FLienzo, &report::design::TLienzo::herramientaTerminada, grupoHerramientas, [grupoHerramientas] {
    if (QAction* a = grupoHerramientas->checkedAction())
      a->setChecked(false);
  });
  mnuBandas = new QMenu(QStringLiteral("Banda"), this);
  mnuBandas->setObjectName(QStringLiteral("mnuBandas"));
  const std::pair<QString, QString> bandas[] = {
      {QStringLiteral("Título del reporte"), QStringLiteral("TfrxReportTitle")},
      {QStringLiteral("Encabezado de página"), QStringLiteral("TfrxPageHeader")},
      {QStringLiteral("Encabezado"), QStringLiteral("TfrxHeader")},
      {QStringLiteral("Datos maestros"), QStringLiteral("TfrxMasterData")},
      {QStringLiteral("Datos de detalle"), QStringLiteral("TfrxDetailData")},
      {QStringLiteral("Encabezado de grupo"), QStringLiteral("TfrxGroupHeader")},
      {QStringLiteral("Pie de grupo"), QStringLiteral("TfrxGroupFooter")},
      {QStringLiteral("Pie"), QStringLiteral("TfrxFooter")},
      {QStringLiteral("Hija"), QStringLiteral("TfrxChild")},
      {QStringLiteral("Resumen del reporte"), QStringLiteral("TfrxReportSummary")},
      {QStringLiteral("Pie de página"), QStringLiteral("TfrxPageFooter")}};
  for (const auto& [texto, clase] : bandas) {
    QAction* a = mnuBandas->addAction(texto);
    // The action carries the band's class as its object name; the text is what the user sees.
    a->setObjectName(clase);
    connect(a, &QAction::triggered, this, [this, c = clase] { AgregaBanda(c); });
  }
  auto* btnBandas = new QToolButton(tbEstandar);
  btnBandas->setObjectName(QStringLiteral("btnBandas"));
  btnBandas->setText(QStringLiteral("Banda"));
  btnBandas->setMenu(mnuBandas);
  // The button has no action of its own, so a click opens the menu at once.
  btnBandas->setPopupMode(QToolButton::InstantPopup);
  tbEstandar->addWidget(btnBandas);

  tbTexto = barra("tbTexto", QStringLiteral("Texto"), TextMI);
  cbFuente = new QFontComboBox(tbTexto);
  cbFuente->setObjectName(QStringLiteral("cbFuente"));
  tbTexto->addWidget(cbFuente);
  cbTamano = new QComboBox(tbTexto);
  cbTamano->setObjectName(QStringLiteral("cbTamano"));
  cbTamano->setEditable(true);
  // Typed text is not added to the list, which stays as filled below.
  cbTamano->setInsertPolicy(QComboBox::NoInsert);
  for (int p : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    cbTamano->addItem(QString::number(p));
  tbTexto->addWidget(cbTamano);
  // textActivated comes from the user's choice, not from setting the text in code, so showing a
  // font in the box does not write it to the selection.
  connect(cbFuente, &QFontComboBox::textActivated, this, [this](const QString& f) { PonPropiedadSeleccion(QStringLiteral("Font.Name"), f); });
  connect(cbTamano, &QComboBox::textActivated, this, [this](const QString& t) {
    bool ok = false;
    const double puntos = t.toDouble(&ok);
    if (!ok || puntos <= 0)
      return;
    // Sizes are kept as the file keeps them: a negative height in pixels, or points.
    PonFuente([puntos](TNodo* n, QString& atributo, QString& valor) {
      // Decided node by node, so a mixed selection keeps both forms. Font.Size is written when the
      // node has it and lacks Font.Height; in the other cases, with both or neither present,
      // Font.Height is written.
      if (n->TieneAtributo(QStringLiteral("Font.Size")) && !n->TieneAtributo(QStringLiteral("Font.Height"))) {
        atributo = QStringLiteral("Font.Size");
        valor = QString::number(puntos);
      } else {
        atributo = QStringLiteral("Font.Height");
        // Converts points at 72 to the inch into pixels at 96 to the inch, rounded: 12 points give
        // -16, and 10 points give 13.33 and so -13.
        valor = QString::number(-std::lround(puntos * 96.0 / 72.0));
      }
    });
  });
  // The numbers are the bits of Font.Style, in the order of the names in Bits.
  const std::pair<const char*, std::pair<QString, int>> estilos[] = {
      {"btnNegrita", {QStringLiteral("Negrita"), 1}},
      {"btnCursiva", {QStringLiteral("Cursiva"), 2}},
      {"btnSubrayado", {QStringLiteral("Subrayado"), 4}}};
  for (const auto& [nombre, e] : estilos) {
    QAction* a = tbTexto->addAction(e.first);
    a->setObjectName(QLatin1String(nombre));
    a->setCheckable(true);
    const int bit = e.second;
    // Connected to triggered, not toggled: MarcaBotonesBits calls setChecked to show the state of
    // the selection, and with toggled that would write the property back.
    connect(a, &QAction::triggered, this, [this, bit](bool activo) { CambiaBits(kEstilo, bit, activo); });
    // Registers the button so that MarcaBotonesBits can keep it in step with the selection.
    FBotonesBits.push_back({a, kEstilo, bit});
  }
  tbTexto->addSeparator();
  // Each entry pairs an attribute with the value to write. These buttons are not checkable and are
  // not registered in FBotonesBits, so they do not show the current alignment.
  const std::pair<const char*, std::pair<QString, std::pair<QString, QString>>> alineaciones[] = {
      {"btnIzquierda", {QStringLiteral("Izquierda"), {QStringLiteral("HAlign"), QStringLiteral("haLeft")}}},
      {"btnCentro", {QStringLiteral("Centro"), {QStringLiteral("HAlign"), QStringLiteral("haCenter")}}},
      {"btnDerecha", {QStringLiteral("Derecha"), {QStringLiteral("HAlign"), QStringLiteral("haRight")}}},
      {"btnJustificado", {QStringLiteral("Justificado"), {QStringLiteral("HAlign"), QStringLiteral("haBlock")}}},
      {"btnArriba", {QStringLiteral("Arriba"), {QStringLiteral("VAlign"), QStringLiteral("vaTop")}}},
      {"btnEnMedio", {QStringLiteral("En medio"), {QStringLiteral("VAlign"), QStringLiteral("vaCenter")}}},
      {"btnAbajo", {QStringLiteral("Abajo"), {QStringLiteral("VAlign"), QStringLiteral("vaBottom")}}}};
  for (const auto& [nombre, al] : alineaciones) {
    QAction* a = tbTexto->addAction(al.first);
    a->setObjectName(QLatin1String(nombre));
    const auto par = al.second;
    connect(a, &QAction::triggered, this, [this, par] { PonPropiedadSeleccion(par.first, par.second); });
  }
  tbTexto->addSeparator();
  // Builds a button whose menu lists the known colour names; choosing one writes that name as the
  // attribute's value. The captures are copies because the slots outlive this call.
  auto menuColor = [this](QToolBar* t, const char* nombre, const QString& texto, const QString& atributo) {
    auto* b = new QToolButton(t);
    b->setObjectName(QLatin1String(nombre));
    b->setText(texto);
    b->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the button is made the menu's parent.
    auto* m = new QMenu(b);
    for (const QString& c : ui::NombresColores()) {
      QAction* a = m->addAction(c);
      connect(a, &QAction::triggered, this, [this, atributo, c] { PonPropiedadSeleccion(atributo, c); });
    }
    b->setMenu(m);
    t->addWidget(b);
  };
  menuColor(tbTexto, "btnColorTexto", QStringLiteral("Color del texto"), QStringLiteral("Font.Color"));

  tbMarco = barra("tbMarco", QStringLiteral("Marco"), FrameMI);
  // The numbers are the bits of Frame.Typ, in the order of the names in Bits.
  const std::pair<const char*, std::pair<QString, int>> lineas[] = {
      {"btnMarcoIzquierdo", {QStringLiteral("Línea izquierda"), 1}},
      {"btnMarcoDerecho", {QStringLiteral("Línea derecha"), 2}},
      {"btnMarcoSuperior", {QStringLiteral("Línea superior"), 4}},
      {"btnMarcoInferior", {QStringLiteral("Línea inferior"), 8}}};
  for (const auto& [nombre, l] : lineas) {
    QAction* a = tbMarco->addAction(l.first);
    a->setObjectName(QLatin1String(nombre));
    a->setCheckable(true);
    const int bit = l.second;
    connect(a, &QAction::triggered, this, [this, bit](bool activo) { CambiaBits(kMarco, bit, activo); });
    FBotonesBits.push_back({a, kMarco, bit});
  }
  QAction* todas = tbMarco->addAction(QStringLiteral("Todas las líneas"));
  todas->setObjectName(QStringLiteral("btnMarcoTodo"));
  // 15 is 1 + 2 + 4 + 8, the four lines together. This and the next button replace the whole set,
  // so all nodes get the same value in one call, without reading their bits first.
  connect(todas, &QAction::triggered, this, [this] { PonPropiedadSeleccion(QStringLiteral("Frame.Typ"), QStringLiteral("15")); });
  QAction* ninguna = tbMarco->addAction(QStringLiteral("Sin líneas"));
  ninguna->setObjectName(QStringLiteral("btnMarcoNada"));
  connect(ninguna, &QAction::triggered, this, [this] { PonPropiedadSeleccion(QStringLiteral("Frame.Typ"), QStringLiteral("0")); });
  cbAnchoMarco = new QComboBox(tbMarco);
  cbAnchoMarco->setObjectName(QStringLiteral("cbAnchoMarco"));
  cbAnchoMarco->setEditable(true);
  cbAnchoMarco->setInsertPolicy(QComboBox::NoInsert);
  cbAnchoMarco->addItems({QStringLiteral("0.1"), QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("1.5"),
                          QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
  tbMarco->addWidget(cbAnchoMarco);
  connect(cbAnchoMarco, &QComboBox::textActivated, this, [this](const QString& t) {
    QString v = t;
    // A decimal comma is accepted but stored as a point: "1,5" is written as "1.5".
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    if (v.toDouble(&ok) > 0 && ok)
      PonPropiedadSeleccion(QStringLiteral("Frame.Width"), v);
  });
  menuColor(tbMarco, "btnColorMarco", QStringLiteral("Color del marco"), QStringLiteral("Frame.Color"));
  menuColor(tbMarco, "btnColorRelleno", QStringLiteral("Color de relleno"), QStringLiteral("Color"));

  tbAlineacion = barra("tbAlineacion", QStringLiteral("Paleta de alineación"), AlignmentPaletteMI);
  const std::pair<const char*, QString> palas[] = {
      {"btnAlinIzquierdas", QStringLiteral("Alinear a la izquierda")},
      {"btnAlinCentrosH", QStringLiteral("Centrar horizontalmente")},
      {"btnAlinDerechas", QStringLiteral("Alinear a la derecha")},
      {"btnAlinSuperiores", QStringLiteral("Alinear arriba")},
      {"btnAlinCentrosV", QStringLiteral("Centrar verticalmente")},
      {"btnAlinInferiores", QStringLiteral("Alinear abajo")},
      {"btnMismoAncho", QStringLiteral("Mismo ancho")},
      {"btnMismoAlto", QStringLiteral("Mismo alto")}};
  // The position in palas is the mode Alinea switches on: 0 to 2 align horizontally, 3 to 5
  // vertically, 6 copies the width and 7 the height. Reordering the entries means changing those
  // cases too. The lambda captures the number by value, before it is raised for the next button.
  int modo = 0;
  for (const auto& [nombre, texto] : palas) {
    QAction* a = tbAlineacion->addAction(texto);
    a->setObjectName(QLatin1String(nombre));
    connect(a, &QAction::triggered, this, [this, modo] { Alinea(modo); });
    ++modo;
  }

  // The buttons of commands without a key of their own (the tools, styles, alignments, frame
  // lines, the alignment palette) are stops of Tab, and Space presses them.
  for (QToolBar* t : {tbEstandar, tbTexto, tbMarco, tbAlineacion})
    for (QAction* a : t->actions())
      if (!a->isSeparator() && a->shortcut().isEmpty())
        if (QWidget* w = t->widgetForAction(a); w && !(w->focusPolicy() & Qt::TabFocus))
          w->setFocusPolicy(Qt::TabFocus);

  // Ties a dock and its menu action both ways: the action shows or hides the dock, and a dock
  // closed with its own button unchecks the action.
  auto conmutaDock = [](QAction* a, QDockWidget* d) {
    a->setCheckable(true);
    a->setChecked(true);
    connect(a, &QAction::toggled, d, &QWidget::setVisible);
    connect(d, &QDockWidget::visibilityChanged, a, [a, d](bool) {
      // visibilityChanged also fires when the dock is covered by another tab or its window is
      // hidden, so its argument is not used. isHidden tells whether the dock itself was hidden.
      // The window check keeps the action as it is when the whole window goes away, and comparing
      // the states first avoids setting one that already holds.
      if (!d->isHidden() != a->isChecked() && d->window()->isVisible())
        a->setChecked(!d->isHidden());
    });
  };
  conmutaDock(ObjectInspectorMI, dockInspector);
  conmutaDock(DataTreeMI, dockArbolDatos);
  conmutaDock(ReportTreeMI, dockArbolReporte);
}

// --- Properties of the selection ---------------------------------------------------------

void TfrmDesigner::PonPropiedadSeleccion(const QString& atributo, const QString& valor)
{
  // The whole selection goes to the document in one call; with nothing selected the document is
  // not touched.
  const auto sel = Seleccion();
  if (!sel.empty())
    FDocumento->PonPropiedades(sel, atributo, valor);
}

// Runs cambia on each selected node to learn which attribute to write and with what value, so both
// may differ from node to node. A callback that leaves the name empty skips that node.
void TfrmDesigner::PonFuente(const std::function<void(TNodo*, QString&, QString&)>& cambia)
{
  const auto sel = Seleccion();
  if (sel.empty())
    return;
  // Groups the edits of the nodes into one undo step. It is opened after the empty check, so an
  // empty selection adds no step.
  report::design::TMacro paso(FDocumento->Pila(), QStringLiteral("Fuente"));
  for (TNodo* n : sel) {
    QString atributo, valor;
    cambia(n, atributo, valor);
    // A node that already has the value gets no edit.
    if (!atributo.isEmpty() && n->Atributo(atributo) != valor)
      FDocumento->PonPropiedad(n, atributo, valor);
  }
}

// Works from each node's own bits, so its other styles or lines are kept. With bits 5, turning on
// 2 writes 7, and turning off 1 writes 4. The result is written as a number even where the node
// held names. It goes through PonFuente, so frame lines also appear in the undo stack as "Fuente".
void TfrmDesigner::CambiaBits(const QString& atributo, int bit, bool activo)
{
  PonFuente([&](TNodo* n, QString& cual, QString& valor) {
    const int bits = Bits(n, atributo);
    cual = atributo;
    valor = QString::number(activo ? (bits | bit) : (bits & ~bit));
  });
}

// Presses the buttons according to the first selected node; the others may differ. With nothing
// selected all of them are released.
void TfrmDesigner::MarcaBotonesBits()
{
  const auto sel = Seleccion();
  // The test on sel comes first because front() on an empty vector is undefined.
  for (const TBotonBits& b : FBotonesBits)
    b.Accion->setChecked(!sel.empty() && (Bits(sel.front(), b.Atributo) & b.Bit) == b.Bit);
}

} // namespace Designer
