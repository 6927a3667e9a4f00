/*
 * Builds a dialog that edits the look of a sales-type screen (header, list columns, action
 * buttons) and keeps it in one section of the configuration file. Campos is the hub: an ordered
 * list of entries tying an ini key to a setter and a getter over a control, so that loading,
 * checking and saving are loops over it. SetModulo and SetColumnas belong before the first show,
 * which fills the controls and records the starting texts in SaveConfig. After that, edits redraw
 * the samples, and Aceptar writes the entries whose getter no longer matches SaveConfig.
 */
#include "sales/screen/PersoVentas.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace PersoVentas {

namespace {

// Matched to the columns by position, not by key, so the order has to follow ColumnasDefecto.
// CreaColumnas also uses these as the first labels of whatever columns it is given.
const QStringList kCaptionsVentas = {"Código:",       "Artículo:", "Cantidad:",    "Unidad:",  "Precio Unit.:",
                                     "Descuento:",    "Precio Neto:", "Importe:",  "Existencia:"};
// The order differs from the sales list (the third label here is Existencia, there Cantidad).
// AsignaCaptions falls back to it for CustomPedidos when SetColumnas gave no labels.
const QStringList kCaptionsPedidos = {"Código:", "Artículo:", "Existencia:", "Máximo:", "Cantidad:",
                                      "Unidad:", "Costo:",    "Descuento:",  "Importe:"};

// Shared by the integer setter in CreaCampos, which throws it, and by CambiaTamano, which shows
// it.
QString NoEsEntero(const QString& t) { return QStringLiteral("'%1' is not a valid integer value").arg(t); }

// Throws instead of returning a substitute, so a bad text never reaches the control:
// RecuperaConfig catches the exception and the control keeps the colour it had.
QColor LeeColor(const QString& texto) {
  bool ok = false;
  const QColor c = ui::StringToColor(texto, &ok);
  if (!ok || !c.isValid())
    throw std::invalid_argument(QStringLiteral("'%1' is not a valid color value").arg(texto).toStdString());
  return c;
}

// A colour missing from the list is appended under its text form and then selected, so a combo can
// show a colour that has no name in the list. The item data, not the caption, is what gets
// compared and read back by ColorDe.
void PonColor(QComboBox* combo, const QColor& color) {
  int i = combo->findData(color);
  if (i < 0) {
    combo->addItem(ui::ColorToString(color), color);
    i = combo->count() - 1;
  }
  combo->setCurrentIndex(i);
}

// With no current item this gives an invalid QColor; PonColor avoids that by leaving an item
// selected.
QColor ColorDe(const QComboBox* combo) { return combo->currentData().value<QColor>(); }

QComboBox* ComboColores(QWidget* padre, const QString& nombre, const QColor& inicial) {
  auto* c = new QComboBox(padre);
  c->setObjectName(nombre);
  for (const QString& n : ui::NombresColores())
    c->addItem(n, ui::StringToColor(n));
  PonColor(c, inicial);
  return c;
}

// Editable with NoInsert: a family that is not installed here can still be typed or loaded and is
// kept as text, without being added to the list.
QComboBox* ComboFuentes(QWidget* padre, const QString& nombre) {
  auto* c = new QComboBox(padre);
  c->setObjectName(nombre);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->addItems(QFontDatabase::families());
  // On an editable combo this sets the text even when the list has no such item; a combo that is
  // not editable would ignore it.
  c->setCurrentText(QStringLiteral("Verdana"));
  return c;
}

// The list is a set of suggestions: the box is editable, so 13 can be typed or loaded too.
// CambiaTamano decides which texts count as a size.
QComboBox* ComboTamanos(QWidget* padre, const QString& nombre, int inicial) {
  auto* c = new QComboBox(padre);
  c->setObjectName(nombre);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  for (int t : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    c->addItem(QString::number(t));
  c->setCurrentText(QString::number(inicial));
  return c;
}

QCheckBox* Casilla(QWidget* padre, const QString& nombre, const QString& texto) {
  auto* c = new QCheckBox(texto, padre);
  c->setObjectName(nombre);
  return c;
}

void PonColorTexto(QWidget* w, QPalette::ColorRole rol, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(rol, color);
  w->setPalette(p);
}

// Works on a copy of the font passed in and leaves its point size alone. Callers pass the sample
// label's own font, so the size last set by CambiaTamano survives a change of family or style. A
// blank family box keeps the previous family.
QFont FuenteDe(QFont f, const QComboBox* nombre, const QCheckBox* negrita, const QCheckBox* cursiva,
               const QCheckBox* subrayado, const QCheckBox* tachado) {
  if (!nombre->currentText().trimmed().isEmpty())
    f.setFamily(nombre->currentText().trimmed());
  f.setBold(negrita->isChecked());
  f.setItalic(cursiva->isChecked());
  f.setUnderline(subrayado->isChecked());
  f.setStrikeOut(tachado->isChecked());
  return f;
}

} // namespace

// The order here is the order of the rows in the dialog, and the position ties a column to its
// label. The first text is the suffix of the ini keys and object names: Codigo gives the keys
// clCodigo, lblCodigo and chkCodigo, so changing it loses the stored settings of that column.
const QList<TColumnaDefecto>& ColumnasDefecto() {
  static const QList<TColumnaDefecto> columnas = {
      {QStringLiteral("Codigo"), QStringLiteral("Código"), QStringLiteral("$00FFFFFF"), 150},
      {QStringLiteral("Articulo"), QStringLiteral("Articulo"), QStringLiteral("$00FFF4EA"), 300},
      {QStringLiteral("Cantidad"), QStringLiteral("Cantidad"), QStringLiteral("$00FFFFFF"), 100},
      {QStringLiteral("Unidad"), QStringLiteral("Unidad"), QStringLiteral("$00E6EAF4"), 90},
      {QStringLiteral("PrecioUnit"), QStringLiteral("Precio Unit."), QStringLiteral("$00FFFFFF"), 110},
      {QStringLiteral("Descuento"), QStringLiteral("Descuento"), QStringLiteral("$00ECFAE9"), 110},
      {QStringLiteral("PrecioNeto"), QStringLiteral("Precio Neto"), QStringLiteral("$00FFFFFF"), 115},
      {QStringLiteral("Importe"), QStringLiteral("Importe"), QStringLiteral("$00E6FFFF"), 115},
      {QStringLiteral("Existencia"), QStringLiteral("Existencia"), QStringLiteral("$00FFFFFF"), 100},
  };
  return columnas;
}

// --- Colour swatch -------------------------------------------------------------------------

TPanelColor::TPanelColor(const QColor& color, const QString& nombre, QWidget* padre) : QPushButton(padre) {
  setObjectName(nombre);
  setFixedSize(60, 22);
  // Push buttons inside a QDialog are auto-default; without this, Enter in a text box could press
  // a swatch and open the colour dialog.
  setAutoDefault(false);
  setColor(color);
}

// FColor holds the value and the style sheet paints it; setting one without the other would let
// the swatch show a colour different from the one kept.
void TPanelColor::setColor(const QColor& color) {
  FColor = color;
  setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }").arg(color.name()));
}

// --- The dialog ----------------------------------------------------------------------------

TfrmPersonalizaVentas::TfrmPersonalizaVentas(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmPersonalizaVentas"));
  setWindowTitle(QStringLiteral("Personalizar Ventas"));
  // The controls come first because the entries made by CreaCampos hold pointers to them.
  CreaControles();
  CreaCampos();
}

TfrmPersonalizaVentas::~TfrmPersonalizaVentas() = default;

// Controls get their starting values before any preview signal is connected, so nothing fires on a
// half-built dialog; the previews are then run once by hand at the end. Labels and buttons used by
// a preview must exist before that point.
void TfrmPersonalizaVentas::CreaControles() {
  auto* raiz = new QVBoxLayout(this);
  Paginas = new QTabWidget(this);
  Paginas->setObjectName(QStringLiteral("Paginas"));
  raiz->addWidget(Paginas);

  // General: the header and the grid fonts.
  auto* general = new QWidget(Paginas);
  auto* lg = new QVBoxLayout(general);
  // Builds one font group and hands its controls back through references to the member pointers.
  // The letter goes into the object names (H gives cmbHFuente, L gives cmbLFuente), and the form
  // is returned so that the caller can add a row of its own.
  auto grupoFuente = [&](const QString& titulo, const QString& letra, QLabel*& muestra, const QString& textoMuestra,
                         QComboBox*& fuente, QComboBox*& tamano, QComboBox*& color, QCheckBox*& negrita,
                         const QString& textoNegrita, QCheckBox*& cursiva, QCheckBox*& subrayado,
                         QCheckBox*& tachado) -> QFormLayout* {
    auto* g = new QGroupBox(titulo, general);
    auto* f = new QFormLayout(g);
    muestra = new QLabel(textoMuestra, g);
    muestra->setObjectName(QStringLiteral("lbl") + (letra == QLatin1String("H") ? QStringLiteral("Header")
                                                                                 : QStringLiteral("Listado")));
    muestra->setMinimumHeight(40);
    QFont base(QStringLiteral("Verdana"));
    base.setPointSize(12);
    muestra->setFont(base);
    PonColorTexto(muestra, QPalette::WindowText, QColor(0, 0, 128));
    f->addRow(muestra);
    fuente = ComboFuentes(g, QStringLiteral("cmb%1Fuente").arg(letra));
    tamano = ComboTamanos(g, QStringLiteral("cmb%1Tamano").arg(letra), 12);
    color = ComboColores(g, QStringLiteral("cmb%1Color").arg(letra), QColor(0, 0, 128));
    f->addRow(QStringLiteral("Fuente:"), fuente);
    f->addRow(QStringLiteral("Tamaño:"), tamano);
    f->addRow(QStringLiteral("Color:"), color);
    auto* estilos = new QHBoxLayout;
    negrita = Casilla(g, QStringLiteral("chk%1Negrita").arg(letra), textoNegrita);
    cursiva = Casilla(g, QStringLiteral("chk%1Cursiva").arg(letra), QStringLiteral("Cursiva"));
    subrayado = Casilla(g, QStringLiteral("chk%1Subrayado").arg(letra), QStringLiteral("Subrayado"));
    tachado = Casilla(g, QStringLiteral("chk%1Tachado").arg(letra), QStringLiteral("Tachado"));
    for (QCheckBox* c : {negrita, cursiva, subrayado, tachado})
      estilos->addWidget(c);
    f->addRow(estilos);
    lg->addWidget(g);
    return f;
  };
  grupoFuente(QStringLiteral("Encabezado"), QStringLiteral("H"), lblHeader, QStringLiteral("Encabezado"), cmbHFuente,
              cmbHTamano, cmbHColor, chkHNegrita, QStringLiteral("Negrita"), chkHCursiva, chkHSubrayado, chkHTachado);
  QFormLayout* fl =
      grupoFuente(QStringLiteral("Listado"), QStringLiteral("L"), lblListado, QStringLiteral("Listado"), cmbLFuente,
                  cmbLTamano, cmbLColor, chkLNegrita, QStringLiteral("Negritas"), chkLCursiva, chkLSubrayado,
                  chkLTachado);
  cmbLSelectedColor = ComboColores(general, QStringLiteral("cmbLSelectedColor"), QColor(0, 0, 128));
  // Rows so far are sample 0, Fuente 1, Tamaño 2, Color 3 and styles 4, so inserting at 4 puts the
  // selection colour under Color and pushes the style boxes down to 5.
  fl->insertRow(4, QStringLiteral("Color del elemento seleccionado:"), cmbLSelectedColor);
  Paginas->addTab(general, QStringLiteral("General"));

  // Sección de Listado: colour, caption and visibility of each column (CreaColumnas).
  auto* columnas = new QWidget(Paginas);
  FRejillaColumnas = new QGridLayout(columnas);
  // The selection label and swatch are made once, outside CreaColumnas, which places them again
  // below the last column. They must exist before its first call.
  lblSeleccion = new QLabel(QStringLiteral("Selección:"), columnas);
  pnlSeleccion = new TPanelColor(QColor(255, 255, 255), QStringLiteral("pnlSeleccion"), columnas);
  connect(pnlSeleccion, &QPushButton::clicked, this, [this] { EligeColor(pnlSeleccion); });
  CreaColumnas();
  Paginas->addTab(columnas, QStringLiteral("Sección de Listado"));

  // Barra de Acciones: the preview and the button size and font.
  auto* barra = new QWidget(Paginas);
  auto* lb = new QVBoxLayout(barra);
  auto* vista = new QGroupBox(QStringLiteral("Vista Previa"), barra);
  auto* lv = new QVBoxLayout(vista);
  btnPanel = new QWidget(vista);
  btnPanel->setObjectName(QStringLiteral("btnPanel"));
  // AcomodaVistaPrevia finds these by object name among the direct children of btnPanel, so the
  // parent has to be btnPanel and the numbers have to run from 1 without a gap. No layout holds
  // them; their geometry is set there.
  auto previa = [this](const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, btnPanel);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  btn1 = previa("btn1", QStringLiteral("Cantidad - F7"));
  btn2 = previa("btn2", QStringLiteral("Artículos - F9"));
  btn3 = previa("btn3", QStringLiteral("Eliminar - F10"));
  lv->addWidget(btnPanel);
  lb->addWidget(vista);
  auto* botones = new QGroupBox(QStringLiteral("Botones"), barra);
  auto* fb = new QFormLayout(botones);
  SpinAlto = new QSpinBox(botones);
  SpinAlto->setObjectName(QStringLiteral("SpinAlto"));
  // A stored number outside the range is clamped by the box. With btnAlto=2000 the box shows 999
  // while SaveConfig keeps 2000, so Aceptar writes 999.
  SpinAlto->setRange(1, 999);
  SpinAlto->setValue(33);
  SpinAncho = new QSpinBox(botones);
  SpinAncho->setObjectName(QStringLiteral("SpinAncho"));
  SpinAncho->setRange(1, 999);
  SpinAncho->setValue(90);
  cmbBFuente = ComboFuentes(botones, QStringLiteral("cmbBFuente"));
  cmbBTamano = ComboTamanos(botones, QStringLiteral("cmbBTamano"), 8);
  cmbBColor = ComboColores(botones, QStringLiteral("cmbBColor"), QColor(0, 0, 128));
  fb->addRow(QStringLiteral("Alto:"), SpinAlto);
  fb->addRow(QStringLiteral("Ancho:"), SpinAncho);
  fb->addRow(QStringLiteral("Fuente:"), cmbBFuente);
  fb->addRow(QStringLiteral("Tamaño:"), cmbBTamano);
  fb->addRow(QStringLiteral("Color:"), cmbBColor);
  auto* eb = new QHBoxLayout;
  chkBNegrita = Casilla(botones, QStringLiteral("chkBNegrita"), QStringLiteral("Negrita"));
  chkBCursiva = Casilla(botones, QStringLiteral("chkBCursiva"), QStringLiteral("Cursiva"));
  chkBSubrayado = Casilla(botones, QStringLiteral("chkBSubrayado"), QStringLiteral("Subrayado"));
  chkBTachado = Casilla(botones, QStringLiteral("chkBTachado"), QStringLiteral("Tachado"));
  for (QCheckBox* c : {chkBNegrita, chkBCursiva, chkBSubrayado, chkBTachado})
    eb->addWidget(c);
  fb->addRow(eb);
  // Hidden on purpose: it carries the font of the preview buttons. ActualizaBotones copies it to
  // them, and the size entry of the button font reads its point size from here.
  lblBtn = new QLabel(botones);
  lblBtn->setObjectName(QStringLiteral("lblBtn"));
  QFont fb8(QStringLiteral("Verdana"));
  fb8.setPointSize(8);
  lblBtn->setFont(fb8);
  lblBtn->hide();
  lb->addWidget(botones);
  lb->addStretch();
  Paginas->addTab(barra, QStringLiteral("Barra de Acciones"));

  auto* pie = ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar);
  raiz->addLayout(pie);
  connect(btnAceptar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnAceptarClick(); }); });

  // One colour dialog serves every swatch, which is why EligeColor sets its current colour before
  // opening it.
  ColorDlg = new QColorDialog(this);
  ColorDlg->setObjectName(QStringLiteral("ColorDlg"));
  ColorDlg->setOption(QColorDialog::DontUseNativeDialog);

  // Live preview.
  for (QComboBox* c : {cmbHFuente, cmbHColor})
    connect(c, &QComboBox::currentTextChanged, this, [this] { ActualizaHeader(); });
  for (QCheckBox* c : {chkHNegrita, chkHCursiva, chkHSubrayado, chkHTachado})
    connect(c, &QCheckBox::toggled, this, [this] { ActualizaHeader(); });
  for (QComboBox* c : {cmbLFuente, cmbLColor})
    connect(c, &QComboBox::currentTextChanged, this, [this] { ActualizaListado(); });
  for (QCheckBox* c : {chkLNegrita, chkLCursiva, chkLSubrayado, chkLTachado})
    connect(c, &QCheckBox::toggled, this, [this] { ActualizaListado(); });
  for (QComboBox* c : {cmbBFuente, cmbBColor})
    connect(c, &QComboBox::currentTextChanged, this, [this] { ActualizaBotones(); });
  for (QCheckBox* c : {chkBNegrita, chkBCursiva, chkBSubrayado, chkBTachado})
    connect(c, &QCheckBox::toggled, this, [this] { ActualizaBotones(); });
  // The size boxes go through CambiaTamano, not the Actualiza methods, because their text may be
  // empty or no number while it is being typed.
  connect(cmbHTamano, &QComboBox::currentTextChanged, this,
          [this] { CambiaTamano(cmbHTamano, lblHeader, QStringLiteral("cmbHTamanoChange - ERROR: ")); });
  connect(cmbLTamano, &QComboBox::currentTextChanged, this,
          [this] { CambiaTamano(cmbLTamano, lblListado, QStringLiteral("cmbLTamanoChange - ERROR: ")); });
  connect(cmbBTamano, &QComboBox::currentTextChanged, this,
          [this] { CambiaTamano(cmbBTamano, lblBtn, QStringLiteral("ERROR: ")); });
  connect(SpinAlto, &QSpinBox::valueChanged, this, [this] { AcomodaVistaPrevia(); });
  connect(SpinAncho, &QSpinBox::valueChanged, this, [this] { AcomodaVistaPrevia(); });

  // The starting values were set before the signals were connected, so the samples have not
  // followed them yet.
  ActualizaHeader();
  ActualizaListado();
  ActualizaBotones();
  AcomodaVistaPrevia();
}

// One row per column of FColumnas: label, colour panel, heading and visibility box; the
// selection colour below them.
void TfrmPersonalizaVentas::CreaColumnas() {
  // Deleting a widget also takes it out of the grid and drops its connections. The lists must be
  // emptied before the refill, and Campos still points at the deleted controls until it is
  // rebuilt, as SetColumnas does.
  for (QWidget* w : lblCol)
    delete w;
  for (QWidget* w : pnlCol)
    delete w;
  for (QWidget* w : edCol)
    delete w;
  for (QWidget* w : chkCol)
    delete w;
  lblCol.clear();
  pnlCol.clear();
  edCol.clear();
  chkCol.clear();
  QWidget* columnas = FRejillaColumnas->parentWidget();
  for (int i = 0; i < FColumnas.size(); ++i) {
    const TColumnaDefecto& col = FColumnas[i];
    const QString& sufijo = col.Sufijo;
    // A provisional label by position: indexes 0 to 8 take the sales captions, index 9 and beyond
    // the column's own caption with a colon. AsignaCaptions may replace it at the first show.
    auto* l = new QLabel(i < kCaptionsVentas.size() ? kCaptionsVentas[i] : col.Caption + QLatin1Char(':'), columnas);
    l->setObjectName(QStringLiteral("lblCol%1").arg(i + 1));
    auto* p = new TPanelColor(ui::StringToColor(col.Color), QStringLiteral("pnlCol") + sufijo, columnas);
    auto* e = new QLineEdit(col.Caption, columnas);
    e->setObjectName(QStringLiteral("edCol") + sufijo);
    auto* c = Casilla(columnas, QStringLiteral("chkCol") + sufijo, QStringLiteral("Visible"));
    c->setChecked(true);
    FRejillaColumnas->addWidget(l, i, 0);
    FRejillaColumnas->addWidget(p, i, 1);
    FRejillaColumnas->addWidget(e, i, 2);
    FRejillaColumnas->addWidget(c, i, 3);
    lblCol << l;
    pnlCol << p;
    edCol << e;
    chkCol << c;
    connect(p, &QPushButton::clicked, this, [this, p] { EligeColor(p); });
  }
  // Adding a widget that is already in the grid moves it. With nine columns, rows 0 to 8 are taken
  // and the selection colour lands in row 9.
  FRejillaColumnas->addWidget(lblSeleccion, int(FColumnas.size()), 0);
  FRejillaColumnas->addWidget(pnlSeleccion, int(FColumnas.size()), 1);
}

// Call it before the dialog is first shown, since the stored values are loaded once and controls
// made later would keep their defaults. Campos is rebuilt after the controls because its entries
// capture pointers to them; the old entries would point at deleted widgets.
void TfrmPersonalizaVentas::SetColumnas(const QList<TColumnaDefecto>& Columnas, const QStringList& Etiquetas) {
  FColumnas = Columnas;
  FEtiquetas = Etiquetas;
  CreaColumnas();
  Campos.clear();
  CreaCampos();
}

// The settings of the section in the order they are read, each tied to its control.
void TfrmPersonalizaVentas::CreaCampos() {
  // Parses before it touches the control: a text that is no colour throws out of LeeColor and the
  // setter behind it does not run.
  auto color = [this](const QString& clave, const QString& defecto, bool fuente, std::function<void(QColor)> pon,
                      std::function<QColor()> valor) {
    Campos << TCampo{clave, defecto, TTipo::Color, fuente, [pon](const QString& t) { pon(LeeColor(t)); },
                     [valor] { return ui::ColorToString(valor()); }};
  };
  // Unlike the other kinds, a text entry also records its control, which TextosGuardables needs to
  // name the box, open its page and give it the focus.
  auto texto = [this](const QString& clave, const QString& defecto, bool fuente, QWidget* control,
                      std::function<void(QString)> pon, std::function<QString()> valor) {
    Campos << TCampo{clave, defecto, TTipo::Texto, fuente, pon, valor, control};
  };
  // Does not throw: a text that is no whole number falls back to the default. Any number but 0
  // checks the box, so -1 is shown checked and the getter gives 1.
  auto logico = [this](const QString& clave, bool fuente, QCheckBox* c, bool defecto) {
    Campos << TCampo{clave, defecto ? QStringLiteral("1") : QStringLiteral("0"), TTipo::Logico, fuente,
                     [c, defecto](const QString& t) {
                       bool ok = false;
                       const int v = t.trimmed().toInt(&ok);
                       c->setChecked(ok ? v != 0 : defecto);
                     },
                     [c] { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }};
  };
  // Blanks around the number are accepted, anything else throws: " 33 " sets 33, "33px" leaves the
  // control as it was.
  auto entero = [this](const QString& clave, const QString& defecto, bool fuente, std::function<void(int)> pon,
                       std::function<int()> valor) {
    Campos << TCampo{clave, defecto, TTipo::Entero, fuente,
                     [pon](const QString& t) {
                       bool ok = false;
                       const int v = t.trimmed().toInt(&ok);
                       if (!ok)
                         throw std::invalid_argument(NoEsEntero(t).toStdString());
                       pon(v);
                     },
                     [valor] { return QString::number(valor()); }};
  };
  // Setter and getter use different widgets. The setter changes the combo, whose signal makes
  // CambiaTamano resize the sample; the getter reads the sample's font. What is saved is therefore
  // the last usable size, even if the box is left empty or holds text that is no number.
  auto tamano = [entero](const QString& clave, const QString& defecto, QComboBox* combo, QLabel* muestra) {
    entero(clave, defecto, true, [combo](int v) { combo->setCurrentText(QString::number(v)); },
           [muestra] { return muestra->font().pointSize(); });
  };
  // Adds the seven entries of one font, with the prefix in front of the key: H gives
  // HNombreFuente, HTamanoFuente and so on. All are marked as font entries, which RecuperaConfig
  // reads as one group.
  auto fuente = [texto, tamano, color, logico](const QString& p, const QString& tamanoDef, QComboBox* nombre,
                                               QComboBox* tam, QLabel* muestra, QComboBox* col, QCheckBox* negrita,
                                               QCheckBox* cursiva, QCheckBox* subrayado, QCheckBox* tachado) {
    texto(p + QStringLiteral("NombreFuente"), QStringLiteral("Verdana"), true, nombre,
          [nombre](const QString& t) { nombre->setCurrentText(t); }, [nombre] { return nombre->currentText(); });
    tamano(p + QStringLiteral("TamanoFuente"), tamanoDef, tam, muestra);
    color(p + QStringLiteral("ColorFuente"), QStringLiteral("clNavy"), true, [col](QColor c) { PonColor(col, c); },
          [col] { return ColorDe(col); });
    logico(p + QStringLiteral("Bold"), true, negrita, false);
    logico(p + QStringLiteral("Italic"), true, cursiva, false);
    logico(p + QStringLiteral("Underline"), true, subrayado, false);
    logico(p + QStringLiteral("StrikeOut"), true, tachado, false);
  };

  // The column loops rely on pnlCol, edCol and chkCol having one item per column in the order of
  // FColumnas, as CreaColumnas leaves them. The lambdas capture the control itself, not the index.
  for (int i = 0; i < FColumnas.size(); ++i) {
    TPanelColor* p = pnlCol[i];
    color(QStringLiteral("cl") + FColumnas[i].Sufijo, FColumnas[i].Color, false, [p](QColor c) { p->setColor(c); }, [p] { return p->Color(); });
  }
  // Shares the cl prefix with the columns, so a column with the suffix Seleccion would collide
  // with this key.
  color(QStringLiteral("clSeleccion"), QStringLiteral("$00FFFFFF"), false,
        [this](QColor c) { pnlSeleccion->setColor(c); }, [this] { return pnlSeleccion->Color(); });
  for (int i = 0; i < FColumnas.size(); ++i) {
    QLineEdit* e = edCol[i];
    texto(QStringLiteral("lbl") + FColumnas[i].Sufijo, FColumnas[i].Caption, false, e, [e](const QString& t) { e->setText(t); }, [e] { return e->text(); });
  }
  for (int i = 0; i < FColumnas.size(); ++i)
    logico(QStringLiteral("chk") + FColumnas[i].Sufijo, false, chkCol[i], true);
  entero(QStringLiteral("btnAlto"), QStringLiteral("33"), false, [this](int v) { SpinAlto->setValue(v); },
         [this] { return SpinAlto->value(); });
  entero(QStringLiteral("btnAncho"), QStringLiteral("90"), false, [this](int v) { SpinAncho->setValue(v); },
         [this] { return SpinAncho->value(); });
  // The button font has an empty prefix, so its keys are plain NombreFuente, TamanoFuente and the
  // rest.
  fuente(QString(), QStringLiteral("8"), cmbBFuente, cmbBTamano, lblBtn, cmbBColor, chkBNegrita, chkBCursiva,
         chkBSubrayado, chkBTachado);
  fuente(QStringLiteral("H"), QStringLiteral("12"), cmbHFuente, cmbHTamano, lblHeader, cmbHColor, chkHNegrita,
         chkHCursiva, chkHSubrayado, chkHTachado);
  fuente(QStringLiteral("L"), QStringLiteral("12"), cmbLFuente, cmbLTamano, lblListado, cmbLColor, chkLNegrita,
         chkLCursiva, chkLSubrayado, chkLTachado);
  color(QStringLiteral("LSelectedColorFuente"), QStringLiteral("clNavy"), true,
        [this](QColor c) { PonColor(cmbLSelectedColor, c); }, [this] { return ColorDe(cmbLSelectedColor); });
}

// Turns a module name, in any letter case, into the ini section used for loading, saving and the
// window position: "Ventas" gives CustomVentas. Another name becomes the section as it stands and
// leaves the title alone. It has to be set before the first show, when FormShow reads that
// section.
void TfrmPersonalizaVentas::SetModulo(const QString& aModulo) {
  if (aModulo.compare(QLatin1String("ventas"), Qt::CaseInsensitive) == 0) {
    sModulo = QStringLiteral("CustomVentas");
    setWindowTitle(QStringLiteral("Personalizar Ventas"));
  } else if (aModulo.compare(QLatin1String("pedidos"), Qt::CaseInsensitive) == 0) {
    sModulo = QStringLiteral("CustomPedidos");
    setWindowTitle(QStringLiteral("Personalizar Pedidos"));
  } else if (aModulo.compare(QLatin1String("compras"), Qt::CaseInsensitive) == 0) {
    sModulo = QStringLiteral("CustomCompras");
    setWindowTitle(QStringLiteral("Personalizar Compras"));
  } else {
    sModulo = aModulo;
  }
}

void TfrmPersonalizaVentas::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Qt sends a show event again whenever the dialog is shown after being hidden or minimised.
  // Without the flag the settings would be reloaded and the user's unsaved edits lost.
  if (!FMostrado) {
    FMostrado = true;
    FormShow();
  }
}

void TfrmPersonalizaVentas::FormShow() {
  ui::RestauraPosicion(this, ini::TIniFile(rezConsts::ArchivoConfiguracion()), sModulo);
  AsignaCaptions();
  RecuperaConfig();
  AcomodaVistaPrevia();
  ActualizaBotones();
  btnAceptar->setFocus();
}

// Labels given to SetColumnas win over the built-in lists. With neither, as for CustomCompras
// without labels, the ones from CreaColumnas stay. A list shorter than the columns leaves the
// remaining labels untouched. TextosGuardables quotes these labels in its messages.
void TfrmPersonalizaVentas::AsignaCaptions() {
  const QStringList* captions = nullptr;
  if (!FEtiquetas.isEmpty())
    captions = &FEtiquetas;
  else if (sModulo == QLatin1String("CustomVentas"))
    captions = &kCaptionsVentas;
  else if (sModulo == QLatin1String("CustomPedidos"))
    captions = &kCaptionsPedidos;
  if (captions)
    for (int i = 0; i < lblCol.size() && i < captions->size(); ++i)
      lblCol[i]->setText((*captions)[i]);
}

// A key with an empty value leaves its control as designed. Colours are remembered as the
// text read, so a value that reads back in another notation is written again in the
// canonical one; everything else as its control takes it.
void TfrmPersonalizaVentas::RecuperaConfig() {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  // While this is set, CambiaTamano shows no message box for a size it cannot read.
  FLeyendo = true;
  SaveConfig.clear();
  // What "Aceptar" compares with is the value as stored: one its control cannot show as it is
  // (no number or colour, or a number outside the box's range) differs from what the control
  // shows, so "Aceptar" stores what the dialog showed and the screen then applies that.
  auto lee = [&](const TCampo& c) {
    const QString t = ini.ReadString(sModulo, c.Clave, c.Defecto);
    // A blank value records nothing here; the loop further down then stores what the control
    // shows, so an untouched control does not overwrite the blank.
    if (!t.trimmed().isEmpty()) {
      // Recorded before the setter runs: if Pon throws, the raw text stays in SaveConfig, differs
      // from what the control gives, and Aceptar replaces it.
      SaveConfig[c.Clave] = t;
      c.Pon(t);
      // Taken from the stored text and not from the control, so that a clamped number still counts
      // as a change, while "033" becomes 33 and does not.
      if (c.Tipo == TTipo::Entero)
        SaveConfig[c.Clave] = QString::number(t.trimmed().toInt());
      else if (c.Tipo != TTipo::Color)
        SaveConfig[c.Clave] = c.Valor();
    }
  };
  // These entries are tried one by one, so a bad value costs only its own setting.
  for (const TCampo& c : Campos) {
    if (c.Fuente)
      continue;
    try {
      lee(c);
    } catch (const std::exception&) {
      // A value this screen cannot take leaves the control as designed.
    }
  }
  // The font entries share one try: the first bad value ends the pass with a message, and the font
  // entries after it keep the designed values. The order in CreaCampos (buttons, header, list,
  // selected colour) decides which those are.
  try {
    for (const TCampo& c : Campos)
      if (c.Fuente)
        lee(c);
  } catch (const std::exception& e) {
    ui::MessageDlg(QStringLiteral("RecuperaConfig - ERROR: ") + QString::fromUtf8(e.what()) + QStringLiteral("."),
                   ui::mtError, {ui::mbOK});
  }
  // Entries that were blank or not reached take the control's present value as their starting
  // point, so Aceptar leaves their stored text alone unless the user changes them.
  for (const TCampo& c : Campos)
    if (!SaveConfig.contains(c.Clave))
      SaveConfig[c.Clave] = c.Valor();
  FLeyendo = false;
  // Signals fire only when a control really changes, so the samples are refreshed by hand to match
  // whatever was loaded.
  ActualizaHeader();
  ActualizaListado();
  ActualizaBotones();
}

void TfrmPersonalizaVentas::AcomodaVistaPrevia() {
  btnAlto = SpinAlto->value();
  btnAncho = SpinAncho->value();
  btnPanel->setFixedHeight(btnAlto + 10);
  // Walks btn1, btn2 and so on until a name is missing, so i ends one past the last button. With
  // three buttons 90 wide, they start at 4, 96 and 188, i ends at 4 and the minimum width is 4 + 3
  // * 92 = 280.
  int i = 1;
  for (QPushButton* b = btnPanel->findChild<QPushButton*>(QStringLiteral("btn1"), Qt::FindDirectChildrenOnly); b;
       b = btnPanel->findChild<QPushButton*>(QStringLiteral("btn%1").arg(++i), Qt::FindDirectChildrenOnly))
    b->setGeometry(4 + (i - 1) * (btnAncho + 2), 5, btnAncho, btnAlto);
  btnPanel->setMinimumWidth(4 + (i - 1) * (btnAncho + 2));
}

void TfrmPersonalizaVentas::ActualizaHeader() {
  lblHeader->setFont(
      FuenteDe(lblHeader->font(), cmbHFuente, chkHNegrita, chkHCursiva, chkHSubrayado, chkHTachado));
  PonColorTexto(lblHeader, QPalette::WindowText, ColorDe(cmbHColor));
}

void TfrmPersonalizaVentas::ActualizaListado() {
  lblListado->setFont(
      FuenteDe(lblListado->font(), cmbLFuente, chkLNegrita, chkLCursiva, chkLSubrayado, chkLTachado));
  PonColorTexto(lblListado, QPalette::WindowText, ColorDe(cmbLColor));
}

void TfrmPersonalizaVentas::ActualizaBotones() {
  // Starts from the hidden label's font to keep its size, then passes the result on to the three
  // visible buttons.
  const QFont f = FuenteDe(lblBtn->font(), cmbBFuente, chkBNegrita, chkBCursiva, chkBSubrayado, chkBTachado);
  lblBtn->setFont(f);
  PonColorTexto(lblBtn, QPalette::WindowText, ColorDe(cmbBColor));
  for (QPushButton* b : {btn1, btn2, btn3}) {
    b->setFont(f);
    PonColorTexto(b, QPalette::ButtonText, ColorDe(cmbBColor));
  }
}

// The preview keeps the last size that was a whole number; an empty box (while typing) is
// not yet a mistake.
void TfrmPersonalizaVentas::CambiaTamano(QComboBox* combo, QLabel* muestra, const QString& prefijo) {
  const QString t = combo->currentText().trimmed();
  if (t.isEmpty())
    return;
  bool ok = false;
  const int v = t.toInt(&ok);
  // The sample keeps its previous size, which is also what the getter would save.
  if (!ok) {
    if (!FLeyendo)
      ui::MessageDlg(prefijo + NoEsEntero(combo->currentText()) + QStringLiteral("."), ui::mtError, {ui::mbOK});
    return;
  }
  // QFont takes only point sizes above zero. A typed 0 or negative number is skipped without a
  // message and the last size stays.
  if (v <= 0)
    return;
  QFont f = muestra->font();
  f.setPointSize(v);
  muestra->setFont(f);
  // The label is hidden, so its new size has to be carried to the preview buttons; the other two
  // samples are the labels themselves.
  if (muestra == lblBtn)
    ActualizaBotones();
}

// Cancelling leaves the swatch as it was. The new colour stays in the panel until Aceptar reads it
// through its entry in Campos.
void TfrmPersonalizaVentas::EligeColor(TPanelColor* panel) {
  ColorDlg->setCurrentColor(panel->Color());
  if (ui::ExecModal(*ColorDlg) == QDialog::Accepted && ColorDlg->selectedColor().isValid())
    panel->setColor(ColorDlg->selectedColor());
}

// config.ini is Windows-1252 with one line per key: a text with a character the code page
// lacks, or a line break, would come back as something else.
bool TfrmPersonalizaVentas::TextosGuardables() {
  for (const TCampo& c : Campos) {
    if (c.Tipo != TTipo::Texto || !c.Control)
      continue;
    const QString v = c.Valor();
    // An unchanged text is not written, so there is no need to stop the save over it.
    if (v == SaveConfig.value(c.Clave))
      continue;
    // The box is named by its caption: a column's label, else the font box's "Fuente".
    const qsizetype i = edCol.indexOf(qobject_cast<QLineEdit*>(c.Control));
    // A font box is no QLineEdit, so the cast gives null, the search gives -1 and the name falls
    // back to Fuente.
    QString campo = i >= 0 && i < lblCol.size() ? lblCol[i]->text() : QStringLiteral("Fuente");
    QString problema;
    if (campo.endsWith(QLatin1Char(':')))
      campo.chop(1);
    if (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r'))) {
      problema = QStringLiteral("El texto de \"%1\" no puede tener saltos de línea: escríbalo en un solo renglón.")
                     .arg(campo);
    } else if (const QString faltan = ini::unmappableCp1252(v); !faltan.isEmpty()) {
      problema = QStringLiteral("El texto de \"%1\" tiene caracteres que no se pueden guardar en la configuración: "
                                "%2. Cámbielos o quítelos.")
                     .arg(campo, faltan);
    }
    if (problema.isEmpty())
      continue;
    ui::MessageBox(problema, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    // The page is brought to the front before the focus is set, since a control on a hidden tab
    // cannot be seen taking it.
    for (int pagina = 0; pagina < Paginas->count(); ++pagina)
      if (Paginas->widget(pagina)->isAncestorOf(c.Control))
        Paginas->setCurrentIndex(pagina);
    c.Control->setFocus();
    return false;
  }
  return true;
}

// The order matters: texts are checked first, so no authorisation is confirmed for a save that is
// then refused, and the file is written last, once the authorisation is committed. An exception
// from the database part leaves the method, or closes the dialog, before any setting is written.
void TfrmPersonalizaVentas::btnAceptarClick() {
  if (!TextosGuardables())
    return;
  if (Autorizacion) {
    db::TZConnection& conn = dm::dmDatos->sqlBase;
    try {
      db::TTransaccion tr(conn);
      Autoriza::ConfirmaAutorizacion(conn, *Autorizacion);
      tr.Commit();
    } catch (const Autoriza::EAutorizacionRetirada& e) {
      ui::MessageBox(QString::fromUtf8(e.what()) + QStringLiteral(" No se guardó la personalización."),
                     QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
      // The permission is gone, so the dialog closes as cancelled, with the user's changes
      // dropped.
      done(QDialog::Rejected);
      return;
    }
  }
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  for (const TCampo& c : Campos) {
    const QString v = c.Valor();
    // Writing just the differences leaves untouched keys, including ones absent from the file, as
    // they are.
    if (v == SaveConfig.value(c.Clave))
      continue;
    switch (c.Tipo) {
    case TTipo::Color: ini.WriteString(sModulo, c.Clave, v); break;
    // Blanks around it or quotes wrapped round it read back as typed.
    case TTipo::Texto: ini.WriteText(sModulo, c.Clave, v); break;
    case TTipo::Logico: ini.WriteBool(sModulo, c.Clave, v == QLatin1String("1")); break;
    // The getter made this text from an int, so the conversion back cannot fail.
    case TTipo::Entero: ini.WriteInteger(sModulo, c.Clave, v.toInt()); break;
    }
    // Updated right after its own write, so if a later one threw, pressing Aceptar again would
    // write just what is left.
    SaveConfig[c.Clave] = v;
  }
  done(QDialog::Accepted);
}

// Accepting, cancelling and closing the window all end here, so the position is kept even when the
// changes are not. It must be saved before QDialog::done, which hides the window; a dialog that is
// not visible stores no position.
void TfrmPersonalizaVentas::done(int r) {
  if (isVisible())
    ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), sModulo);
  QDialog::done(r);
}

} // namespace PersoVentas
