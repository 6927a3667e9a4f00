#include "sales/screen/dialogs/BuscarPrecios.h"

#include "catalogue/ArticuloBusq.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "sales/motor/MotorPrecios.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

using money::Currency;
using rezFunc::Recorta;

namespace BuscarPrecios {

namespace {

const QString kError = QStringLiteral("ERROR");

QString Importe(Currency valor) { return ui::CurrencyString() + ui::FormatCurr(QStringLiteral("#,##0.00"), valor); }

// The code box takes upper case; without letters in codes (config.letraencodigo) only digits,
// typed or pasted.
class TCodigoValidator : public QValidator {
public:
  TCodigoValidator(const bool& letras, QObject* parent) : QValidator(parent), letras_(letras) {}
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    if (!letras_)
      for (const QChar c : input)
        if (c < u'0' || c > u'9') return Invalid;
    return Acceptable;
  }

private:
  const bool& letras_;
};

bool EsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// The price shown for a unit whose price row holds Precio: a unit without a price of its own
// (0) is sold by the sales screen at the article's price for the base units it holds, and that
// is the price to show, never $0.00.
Currency PrecioDeVenta(int Articulo, int Unidad, Currency Precio) {
  if (Precio > Currency()) return Precio;
  return MotorPrecios::TMotorPrecios(&dm::dmDatos->sqlBase).PrecioUnidad(Articulo, Unidad);
}

} // namespace

TfrmBuscarPrecios::TfrmBuscarPrecios(QWidget* owner) : ui::TDialogoBusqueda(owner) {
  setObjectName(QStringLiteral("frmBuscarPrecios"));
  setWindowTitle(QStringLiteral("Busqueda de Precios"));
  setModal(true);

  auto* lblCodigo = new QLabel(QStringLiteral("Código del Producto:"), this);
  txtCodigo = new QLineEdit(this);
  txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
  txtCodigo->setMaxLength(20);
  txtCodigo->setValidator(new TCodigoValidator(bLetras, txtCodigo));
  // Room for the longest code.
  txtCodigo->setMinimumWidth(txtCodigo->fontMetrics().horizontalAdvance(QString(22, QLatin1Char('W'))));
  txtCodigo->installEventFilter(this);
  lblCodigo->setBuddy(txtCodigo);
  dxButton1 = new QPushButton(QStringLiteral("Buscar"), this);
  dxButton1->setObjectName(QStringLiteral("dxButton1"));

  auto* codigo = new QHBoxLayout;
  codigo->addWidget(lblCodigo);
  codigo->addWidget(txtCodigo, 1);
  codigo->addWidget(dxButton1);

  auto* datos = new QGridLayout;
  auto* lblTituloArticulo = new QLabel(QStringLiteral("Artículo"), this);
  lblArticulo = new QLabel(this);
  lblArticulo->setObjectName(QStringLiteral("lblArticulo"));
  lblArticulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long description (up to 100 characters) wraps instead of widening the window.
  lblArticulo->setWordWrap(true);
  auto* lblTituloUnidad = new QLabel(QStringLiteral("Unidad"), this);
  lblUnidad = new QLabel(this);
  lblUnidad->setObjectName(QStringLiteral("lblUnidad"));
  QFont negrita = lblArticulo->font();
  negrita.setBold(true);
  lblArticulo->setFont(negrita);
  lblUnidad->setFont(negrita);
  datos->addWidget(lblTituloArticulo, 0, 0, Qt::AlignTop);
  datos->addWidget(lblArticulo, 0, 1);
  datos->addWidget(lblTituloUnidad, 1, 0);
  datos->addWidget(lblUnidad, 1, 1);
  datos->setColumnStretch(1, 1);

  // The amounts panel: the price in large type, the cost under it.
  pnlPrecio = new QFrame(this);
  pnlPrecio->setObjectName(QStringLiteral("pnlPrecio"));
  pnlPrecio->setFrameShape(QFrame::StyledPanel);
  txtPrecio = new QLabel(Importe(Currency()), pnlPrecio);
  txtPrecio->setObjectName(QStringLiteral("txtPrecio"));
  QFont grande = txtPrecio->font();
  grande.setPointSizeF(grande.pointSizeF() * 3);
  grande.setBold(true);
  txtPrecio->setFont(grande);
  txtPrecio->setAlignment(Qt::AlignCenter);
  txtCosto = new QLabel(QStringLiteral("Costo: ") + Importe(Currency()), pnlPrecio);
  txtCosto->setObjectName(QStringLiteral("txtCosto"));
  txtCosto->setAlignment(Qt::AlignCenter);
  txtCosto->setVisible(false);
  auto* panel = new QVBoxLayout(pnlPrecio);
  panel->addWidget(txtPrecio);
  panel->addWidget(txtCosto);

  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(codigo);
  layout->addLayout(datos);
  layout->addWidget(pnlPrecio, 1);
  layout->addLayout(botones);
  resize(560, 300);

  // The units of the article, from a right click on the window, the panel or an amount.
  UnidadesPopupMenu = new QMenu(this);
  UnidadesPopupMenu->setObjectName(QStringLiteral("UnidadesPopupMenu"));
  for (QWidget* w : std::initializer_list<QWidget*>{this, pnlPrecio, txtPrecio, txtCosto}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& p) { UnidadesPopupMenu->popup(w->mapToGlobal(p)); });
  }

  connect(dxButton1, &QPushButton::clicked, this, [this] { dxButton1Click(); });
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  // "Cancelar", Escape and the close box; the dialog closes with the result it was given.
  AsignaPasos({[this] { rezFunc::ProtegeAccion([this] { FormShow(); }); }, [this] { FormClose(); },
               [this] { btnCancelarClick(); }, false});

  FormCreate();
}

TfrmBuscarPrecios::~TfrmBuscarPrecios() = default;

int TfrmBuscarPrecios::ShowModal() { return ui::ExecModal(*this); }

void TfrmBuscarPrecios::FormCreate() { lstUnidades.clear(); }

void TfrmBuscarPrecios::FormShow() {
  RecuperaConfig();
  FocoCodigo();
  lblArticulo->clear();
  lblUnidad->clear();
  txtCosto->setVisible(bShowCosto);
}

void TfrmBuscarPrecios::RecuperaConfig() {
  {
    const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    bShowCosto = f.ReadBool(QStringLiteral("Extra"), QStringLiteral("ExShowCosto"), false);
  }
  const QVariant letra = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT letraencodigo FROM config")).Escalar();
  bLetras = letra.isValid() && letra.toString() == QLatin1String("S");
}

void TfrmBuscarPrecios::FocoCodigo() {
  if (!txtCodigo->isEnabled()) return;
  txtCodigo->selectAll();
  txtCodigo->setFocus();
}

bool TfrmBuscarPrecios::eventFilter(QObject* watched, QEvent* event) {
  // The focus lives in the code box: its menu key (or Shift+F10) opens the article's units,
  // under the box, as a right click on the window does. A right click on the box itself keeps
  // the box's own editing menu, as does the menu key before any article was found.
  if (watched == txtCodigo && event->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard && !UnidadesPopupMenu->isEmpty()) {
    UnidadesPopupMenu->popup(txtCodigo->mapToGlobal(QPoint(0, txtCodigo->height())));
    return true;
  }
  if (watched == txtCodigo && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* tecla = static_cast<QKeyEvent*>(event);
    if (EsEnter(tecla->key())) {
      // Enter belongs to the code box: it looks up, it never presses a button of the dialog.
      if (event->type() == QEvent::KeyRelease) txtCodigoKeyUp(tecla->key());
      return true;
    }
  }
  return TDialogoBusqueda::eventFilter(watched, event);
}

void TfrmBuscarPrecios::txtCodigoKeyUp(int Key) {
  if (EsEnter(Key) && !txtCodigo->text().isEmpty()) rezFunc::ProtegeAccion([this] { BuscaPrecio(); });
}

void TfrmBuscarPrecios::MuestraImportes(Currency Precio, Currency Costo) {
  txtPrecio->setText(Importe(Precio));
  txtCosto->setText(QStringLiteral("Costo: ") + Importe(Costo));
}

void TfrmBuscarPrecios::MuestraError() {
  txtPrecio->setText(kError);
  txtCosto->setText(kError);
}

void TfrmBuscarPrecios::BuscaPrecio() {
  const QString codigo = txtCodigo->text();
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  // Longer than the code columns (20, as a 2D or GS1 scan gives): no article has it.
  if (!rezFunc::CabeEnColumna(codigo, 20)) {
    MuestraError();
    txtCodigo->selectAll();
    return;
  }

  // An equivalence code stands for its article in another unit: that unit is priced, and the
  // article is found by one of its own codes.
  bool equivalencia = false;
  int unidad = 0;
  QString nombreUnidad;
  QString codigoArticulo = codigo;
  Currency factor(1);
  {
    db::TSql sql(conn, QStringLiteral("select e.articulo, e.cantidad_equi, e.codigo, e.unidad_base,\n"
                                      "e.cantidad_base, e.unidad_equi, c.Codigo as cveArticulo, u.nombre as nombreUnidad\n"
                                      "FROM EQUIVALENCIAS e\n"
                                      "left join CODIGOS c On (e.articulo = c.articulo)\n"
                                      "left join unidades u on (u.clave = e.unidad_equi)\n"
                                      "where e.Codigo = :codigo"));
    db::TZQuery& q = sql.p(QStringLiteral("codigo"), codigo).Abre();
    if (!q.Eof()) {
      equivalencia = true;
      unidad = q.FieldByName(QStringLiteral("unidad_equi")).AsInteger();
      codigoArticulo = Recorta(q.FieldByName(QStringLiteral("cveArticulo")).AsString());
      nombreUnidad = Recorta(q.FieldByName(QStringLiteral("nombreUnidad")).AsString());
      factor = q.FieldByName(QStringLiteral("Cantidad_base")).AsCurrency();
    }
  }

  int clave = 0;
  {
    db::TSql sql(conn, QStringLiteral("SELECT a.CLAVE, a.DESC_LARGA,\n"
                                      "u.NOMBRE, u.CLAVE as unidad\n"
                                      "FROM ARTICULOS a, CODIGOS c, UNIDADES u\n"
                                      "WHERE u.CLAVE = a.UNIDADE AND a.CLAVE = c.ARTICULO AND\n"
                                      "a.ESTATUS = 'A' AND a.TIPO <> 4 AND\n"
                                      "a.CLAVE IN (SELECT ARTICULO FROM codigos WHERE CODIGO = :codigo)"));
    db::TZQuery& q = sql.p(QStringLiteral("codigo"), codigoArticulo).Abre();
    if (q.Eof()) {
      // Unknown code, inactive article or expense item: the article and unit shown stay.
      MuestraError();
      txtCodigo->selectAll();
      return;
    }
    clave = q.FieldByName(QStringLiteral("CLAVE")).AsInteger();
    UnidadBase = q.FieldByName(QStringLiteral("unidad")).AsInteger();
    if (!equivalencia) {
      unidad = UnidadBase;
      nombreUnidad = Recorta(q.FieldByName(QStringLiteral("NOMBRE")).AsString());
    }
    lblArticulo->setText(Recorta(q.FieldByName(QStringLiteral("DESC_LARGA")).AsString()));
    lblUnidad->setText(nombreUnidad);
  }

  CargaUnidades(clave);
  FocoCodigo();

  // The article's last cost is kept for the unit menu even when the unit has no price, so
  // a later choice of unit never shows the cost of an article looked up before.
  db::TSql sql(conn, QStringLiteral("select a.ult_costo, p.precio from articulos a\n"
                                    "left join precios p on (p.articulo = a.clave and p.unidad = :unidad)\n"
                                    "where a.clave = :clave"));
  db::TZQuery& q = sql.p(QStringLiteral("unidad"), unidad).p(QStringLiteral("clave"), clave).Abre();
  CostoUnitario = q.Eof() ? Currency() : q.FieldByName(QStringLiteral("ult_costo")).AsCurrency();
  if (q.Eof() || q.FieldByName(QStringLiteral("precio")).IsNull()) {
    MuestraError();
    return;
  }
  MuestraImportes(PrecioDeVenta(clave, unidad, q.FieldByName(QStringLiteral("precio")).AsCurrency()),
                  CostoUnitario * factor);
}

void TfrmBuscarPrecios::LimpiaUnidades() {
  // The menu's items point into the list: they go first.
  UnidadesPopupMenu->clear();
  lstUnidades.clear();
}

void TfrmBuscarPrecios::CargaUnidades(int Articulo) {
  LimpiaUnidades();
  db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("SELECT p.articulo, p.unidad, p.precio, u.nombre\n"
                                                    "FROM precios p\n"
                                                    "Left Join Unidades u ON (u.CLAVE = p.UNIDAD)\n"
                                                    "WHERE p.articulo = :articulo"));
  db::TZQuery& q = sql.p(QStringLiteral("articulo"), Articulo).Abre();
  for (; !q.Eof(); q.Next()) {
    auto data = std::make_unique<aData>();
    data->Index = QString::number(Articulo);
    data->Clave = q.FieldByName(QStringLiteral("unidad")).AsInteger();
    data->Nombre = Recorta(q.FieldByName(QStringLiteral("nombre")).AsString());
    const aData* entrada = data.get();
    QAction* item = UnidadesPopupMenu->addAction(data->Nombre);
    connect(item, &QAction::triggered, this,
            [this, entrada] { rezFunc::ProtegeAccion([this, entrada] { UnidadClick(*entrada); }); });
    lstUnidades.push_back(std::move(data));
  }
}

void TfrmBuscarPrecios::UnidadClick(const aData& Data) {
  const int articulo = Data.Index.toInt();
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  // The cost of another unit is the base cost times its base units; a unit with a price but
  // no equivalence has no known cost.
  Currency costo = CostoUnitario;
  // The base unit or an equivalence: a unit the sales screen sells by its pieces.
  bool seVende = Data.Clave == UnidadBase;
  if (Data.Clave != UnidadBase) {
    db::TSql sql(conn, QStringLiteral("select cantidad_base from equivalencias\n"
                                      "where (articulo = :articulo) And (unidad_equi = :unidad)"));
    db::TZQuery& q = sql.p(QStringLiteral("articulo"), articulo).p(QStringLiteral("unidad"), Data.Clave).Abre();
    seVende = !q.Eof();
    costo = q.Eof() ? Currency() : CostoUnitario * q.Fields(0).AsCurrency();
  }
  Currency precio;
  {
    db::TSql sql(conn, QStringLiteral("select precio from precios where articulo = :articulo and unidad = :unidad"));
    db::TZQuery& q = sql.p(QStringLiteral("articulo"), articulo).p(QStringLiteral("unidad"), Data.Clave).Abre();
    if (!q.Eof()) {
      precio = q.Fields(0).AsCurrency();
      if (seVende) precio = PrecioDeVenta(articulo, Data.Clave, precio);
    }
  }
  MuestraImportes(precio, costo);
  lblUnidad->setText(Data.Nombre);
}

void TfrmBuscarPrecios::dxButton1Click() {
  rezFunc::ProtegeAccion([this] {
    ArticuloBusq::TfrmArticuloBusq picker(this);
    picker.ShowModal();
    if (picker.bSelec) {
      txtCodigo->setText(picker.GetCodigo());
      BuscaPrecio();
    }
  });
  FocoCodigo();
}

void TfrmBuscarPrecios::btnAceptarClick() {
  bSelec = true;
  sCodigo = txtCodigo->text();
  done(ui::mrOk);
}

void TfrmBuscarPrecios::btnCancelarClick() {
  bSelec = false;
  done(ui::mrCancel);
}

void TfrmBuscarPrecios::FormClose() { LimpiaUnidades(); }

} // namespace BuscarPrecios
