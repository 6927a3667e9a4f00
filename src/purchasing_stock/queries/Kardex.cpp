/*
 * Finds purchases by date range and article code, lists each with the amounts of that article's
 * lines, and opens one in the data tab or exports the list to a workbook. FFilas owns the rows,
 * and the list, the totals, the selection and the export all read from it. The list model holds
 * only functions that index FFilas, so it is told the new row count whenever a search empties or
 * refills the vector. The chosen sort order is read from the configuration file when the window is
 * built and written back on closing if it changed.
 */
#include "purchasing_stock/queries/Kardex.h"

#include "catalogue/ArticuloBusq.h"
#include "core/controls/ConsultasComun.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Mayusculas.h"
#include "platform/xlsx/LibroExcel.h"
#include "purchasing_stock/ConsultaComprasTypes.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <map>
#include <optional>

namespace Kardex {

using ConsultasComun::Campo;
using ConsultasComun::TModeloLista;
using KardexTypes::TCompraItem;
using money::Currency;
using rezFunc::ProtegeAccion;

namespace {

const QString kSeccion = QStringLiteral("Kardex");

// Money with grouped thousands and two decimals, used by the list and by the totals under it.
QString Importe(Currency c) { return ui::FormatCurr(QStringLiteral("#,##0.00"), c); }
// A quantity shows the decimals it has: the total under the list is the sum of the quantities
// shown.
QString Cantidad(Currency c) { return ConsulCompra::TextoCantidad(c); }
// The list and the workbook both take their dates from here, so a purchase shows the same day in
// each.
QString Dia(const QDateTime& d) { return ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), d); }

} // namespace

// Both tabs are built first because the settings restored afterwards are applied to controls that
// do not exist until then.
TfrmKardex::TfrmKardex(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("frmKardex"));
  setWindowTitle(QStringLiteral("Cardex"));
  pgeGeneral = new QTabWidget(this);
  pgeGeneral->setObjectName(QStringLiteral("pgeGeneral"));
  tabBusqueda = CreaTabBusqueda();
  tabDatos = CreaTabCompra(this, {false, QStringLiteral("Precio"), QStringLiteral("#,##0.00")});
  pgeGeneral->addTab(tabBusqueda, QStringLiteral("Búsqueda"));
  pgeGeneral->addTab(tabDatos, QStringLiteral("Datos"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(4, 4, 4, 4);
  l->addWidget(pgeGeneral);

  // FormCreate.
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  sRdBuscar = ini.ReadString(kSeccion, QStringLiteral("Orden"), QStringLiteral("0"));
  // Text that is not a number becomes 0, the first option. A number without a button, such as 9,
  // leaves the group as it was built. The value is kept so that FormClose can tell whether the
  // user changed it.
  SaveConfig.Orden = sRdBuscar.trimmed().toInt();
  if (QAbstractButton* b = rdgOrdenItems->button(SaveConfig.Orden)) b->setChecked(true);
  for (QDateTimeEdit* d : {dtInicio, dtFinal}) d->setDateTime(QDateTime::currentDateTime());
  pgeDetalles->setCurrentIndex(0);
  chkFecha->setChecked(true);
  chkArticulo->setChecked(true);
}

TfrmKardex::~TfrmKardex() {
  // The lists read the rows, which go before the widgets do.
  modeloCompras_->Refresca(0);
}

// Builds the search tab: criteria, sort group, buttons, list and footer, and then the connections.
// It assigns the member pointers that the constructor and the click methods use, so it has to run
// before any of them.
QWidget* TfrmKardex::CreaTabBusqueda() {
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("tabBusqueda"));
  grpBuscar = new QGroupBox(QStringLiteral("Buscar"), tab);
  grpBuscar->setObjectName(QStringLiteral("grpBuscar"));
  auto* g = new QGridLayout(grpBuscar);
  int fila = 0;
  chkFecha = ConsultasComun::Casilla(grpBuscar, "chkFecha", QStringLiteral("Fec&ha:"));
  dtInicio = ConsultasComun::Fecha(grpBuscar, "dtInicio");
  dtFinal = ConsultasComun::Fecha(grpBuscar, "dtFinal");
  ConsultasComun::FilaCriterio(g, fila, chkFecha, {dtInicio, new QLabel(QStringLiteral("al"), grpBuscar), dtFinal});
  chkArticulo = ConsultasComun::Casilla(grpBuscar, "chkArticulo", QStringLiteral("A&rticulo:"));
  txtArticulo = Campo(grpBuscar, "txtArticulo");
  txtArticulo->setMaxLength(ConsultaComprasTypes::kLargoCodigo);
  ui::MayusculasAlEditar(txtArticulo);
  btnArticulos = ui::Boton(grpBuscar, QStringLiteral("Buscar Art."), QStringLiteral("btnArticulos"));
  // Takes focus by mouse only, so the Tab key passes over the button.
  btnArticulos->setFocusPolicy(Qt::ClickFocus);
  auto* art = new QHBoxLayout;
  art->addWidget(txtArticulo, 1);
  art->addWidget(btnArticulos);
  g->addWidget(chkArticulo, fila, 0);
  // The check box and this layout share one grid row, so fila moves on only with the second of
  // them.
  g->addLayout(art, fila++, 1);
  ConsultasComun::Criterio(chkArticulo, {txtArticulo}, txtArticulo);
  txtDescripcion = Campo(grpBuscar, "txtDescripcion");
  txtDescripcion->setEnabled(false);
  ConsultasComun::Rotulos(g, grpBuscar, {{"Descripción:", txtDescripcion}}, fila);
  g->setColumnStretch(1, 1);

  // The position of each option is also its index in kOrden in btnBuscarClick and the number saved
  // in the configuration file. Adding or moving an option means changing that table too, and it
  // gives saved numbers another meaning.
  rdgOrden = ui::CreaGrupoOpciones(tab, {QStringLiteral("rdgOrden"), QStringLiteral("Orden"),
                                         {QStringLiteral("Documento"), QStringLiteral("Estatus"), QStringLiteral("Proveedor"),
                                          QStringLiteral("Fecha de Compra"), QStringLiteral("Total")}},
                                   rdgOrdenItems);
  btnBuscar = ui::Boton(tab, QStringLiteral("Buscar"), QStringLiteral("btnBuscar"));
  btnSeleccionar = ui::Boton(tab, QStringLiteral("Seleccionar"), QStringLiteral("btnSeleccionar"));
  btnLimpiar = ui::Boton(tab, QStringLiteral("Limpiar"), QStringLiteral("btnLimpiar"));
  // Exports the listed rows to a workbook, despite the name of the button.
  btnReimprimir = ui::Boton(tab, QStringLiteral("Exportar a Excel"), QStringLiteral("btnReimprimir"));
  txtRegistros = Campo(tab, "txtRegistros", true, true);
  txtCantidadTotal = Campo(tab, "txtCantidadTotal", true, true);
  txtCostoTotal = Campo(tab, "txtCostoTotal", true, true);
  txtIvaTotal = Campo(tab, "txtIvaTotal", true, true);
  txtIepsTotal = Campo(tab, "txtIepsTotal", true, true);
  for (QLineEdit* e : {txtCantidadTotal, txtCostoTotal, txtIvaTotal, txtIepsTotal}) e->setEnabled(false);

  // Indexes FFilas without a range check. It holds only while the row count given to the model is
  // not larger than the vector.
  auto f = [this](int r) -> const TCompraItem& { return *FFilas[size_t(r)]; };
  modeloCompras_ = new TModeloLista(this, {{QStringLiteral("Caja"), [f](int r) { return QString::number(f(r).Caja); }, true},
                                           {QStringLiteral("Documento"), [f](int r) { return f(r).Documento; }},
                                           {QStringLiteral("Fecha"), [f](int r) { return Dia(f(r).Fecha); }},
                                           {QStringLiteral("Estatus"), [f](int r) { return f(r).Estatus; }},
                                           {QStringLiteral("Cantidad"), [f](int r) { return Cantidad(f(r).Cantidad); }, true},
                                           {QStringLiteral("Costo"), [f](int r) { return Importe(f(r).Costo); }, true},
                                           {QStringLiteral("I.V.A."), [f](int r) { return Importe(f(r).IVA); }, true},
                                           {QStringLiteral("IEPS"), [f](int r) { return Importe(f(r).IEPS); }, true}});
  // A status that starts with A gets the active colour; any other, an empty one included, gets the
  // cancelled colour.
  modeloCompras_->Fondo = [f](int r) -> QVariant {
    return f(r).Estatus.startsWith(QLatin1Char('A')) ? ConsultasComun::ColorActiva() : ConsultasComun::ColorCancelada();
  };
  lstCompras = ConsultasComun::CreaLista(tab, "lstCompras", modeloCompras_);

  auto* pie = new QHBoxLayout;
  ConsultasComun::Leyendas(tab, pie);
  ConsultasComun::Rotulos(pie, tab, {{"Registros:", txtRegistros}, {"Cantidad Total:", txtCantidadTotal},
                                     {"Costo Total:", txtCostoTotal}, {"IVA Total:", txtIvaTotal}, {"IEPS Total:", txtIepsTotal}});
  ConsultasComun::DisponeBusqueda(tab, grpBuscar, {rdgOrden, btnBuscar, btnSeleccionar, btnLimpiar, btnReimprimir}, lstCompras,
                                  pie);

  // Actions that query, open a dialog or write a file run inside ProtegeAccion, because Qt does
  // not support exceptions that leave a slot. Limpiar only empties fields and is called directly.
  connect(btnBuscar, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnBuscarClick(); }); });
  connect(btnSeleccionar, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnSeleccionarClick(); }); });
  connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
  connect(btnReimprimir, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnReimprimirClick(); }); });
  connect(btnArticulos, &QPushButton::clicked, this, [this] { ProtegeAccion([this] { btnArticulosClick(); }); });
  ConsultasComun::TeclaArticulos(this, btnArticulos);
  connect(lstCompras, &QAbstractItemView::doubleClicked, this, [this] { ProtegeAccion([this] { btnSeleccionarClick(); }); });
  // Enter presses the buttons instead of calling the methods, so it takes the same guarded path as
  // the mouse and does nothing while a button is disabled.
  ConsultasComun::TeclaEnter(this, {grpBuscar, rdgOrden}, lstCompras, [this] { btnBuscar->click(); },
                             [this] { btnSeleccionar->click(); });
  return tab;
}

// Goes back to the search tab; the criteria and the rows already listed stay.
void TfrmKardex::InicializaModulo() { pgeGeneral->setCurrentWidget(tabBusqueda); }

// Leaving the dialog without a choice keeps the code and description that were there. A choice
// only fills the fields; the search still has to be started.
void TfrmKardex::btnArticulosClick() {
  ArticuloBusq::TfrmArticuloBusq dlg(this);
  dlg.ShowModal();
  if (!dlg.bSelec) return;
  txtArticulo->setText(dlg.GetCodigo());
  txtDescripcion->setText(dlg.GetDescripcion());
}

// Works in two passes: the first query makes one row per purchase, the second reads the article's
// lines and adds them to those rows. A purchase with three lines of the article is therefore one
// row with their sum. The description, list and totals are filled last, from the finished rows.
void TfrmKardex::btnBuscarClick() {
  FFilas.clear();
  // The old rows are gone, so the list must drop to zero before anything can make it repaint; if a
  // query then fails, it stays empty.
  modeloCompras_->Refresca(0);
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  const QString codigo = txtArticulo->text().trimmed();
  const bool porFecha = chkFecha->isChecked();
  QStringList s;
  s << QStringLiteral("SELECT clave, caja, documento, fecha, estatus, total-(iva + ieps) AS subtotal,")
    << QStringLiteral("iva, ieps, total, proveedor, usuario FROM compras");
  // The purchases with a line of the article, each once, found from the code through the
  // lines of the article (an IN subquery would be evaluated once per purchase of the range).
  if (chkArticulo->isChecked())
    s << QStringLiteral("JOIN (SELECT DISTINCT d.compra FROM (SELECT DISTINCT articulo FROM codigos WHERE codigo = :codigo) co")
      << QStringLiteral("JOIN comprasdet d ON d.articulo = co.articulo) x ON x.compra = compras.clave");
  // Always true, so that each optional condition can be appended with AND.
  s << QStringLiteral("WHERE 1=1");
  if (porFecha) s << QStringLiteral("AND fecha >= :fechaini") << QStringLiteral("AND fecha <= :fechafin");
  static const char* const kOrden[] = {"ORDER BY Documento", "ORDER BY Estatus", "ORDER BY Proveedor", "ORDER BY fecha",
                                       "ORDER BY total"};
  // The id is -1 when no option is checked, and the query then goes without an ORDER BY. The
  // clause comes from a fixed table because a column name cannot be bound as a parameter.
  const int orden = rdgOrdenItems->checkedId();
  if (orden >= 0 && orden < 5) s << QLatin1String(kOrden[orden]);
  db::TSql q(conn, s.join(QLatin1Char('\n')));
  // Each parameter is bound under the same condition that put its placeholder in the text; the two
  // have to change together.
  if (chkArticulo->isChecked()) q.p(QStringLiteral("codigo"), codigo);
  if (porFecha) q.p(QStringLiteral("fechaini"), dtInicio->date()).p(QStringLiteral("fechafin"), dtFinal->date());
  // Finds a row by purchase key for the second pass. The pointers stay valid while FFilas grows,
  // because the vector moves the unique_ptr and not the item it owns.
  std::map<int, TCompraItem*> porClave;
  // Unset means that no line was read, which calls for the separate lookup below. A line whose
  // article has no description sets it to an empty text, and no lookup follows.
  std::optional<QString> descripcionLeida;
  for (db::TZQuery& r = q.Abre(); !r.Eof(); r.Next()) {
    auto i = std::make_unique<TCompraItem>();
    // Fields are read by position, so the SELECT list and these numbers go together. Fields 6 and
    // 7, the taxes of the whole purchase, are not taken: the row's taxes come from the article's
    // lines. Field 5 is the total less both taxes: 116 with 16 of iva and no ieps gives 100.
    i->Clave = r.Fields(0).AsInteger();
    i->Caja = r.Fields(1).AsInteger();
    i->Documento = r.Fields(2).AsString().trimmed();
    i->Fecha = r.Fields(3).AsDateTime();
    i->Estatus = r.Fields(4).AsString().trimmed();
    i->Subtotal = r.Fields(5).AsCurrency();
    i->Total = r.Fields(8).AsCurrency();
    i->Proveedor = r.Fields(9).AsInteger();
    i->Usario = r.Fields(10).AsInteger();
    porClave[i->Clave] = i.get();
    FFilas.push_back(std::move(i));
  }
  // The article's lines (the one named by the code field, also with "Articulo" cleared) of
  // the listed purchases, all of them: a row adds up every line of the article in it.
  if (!FFilas.empty()) {
    // For the factor, a stored 0 counts as missing: with a unit of 12 base units it becomes 12,
    // and with no equivalence for the unit it becomes 1.
    QStringList l;
    // A line's base units per unit: what its save moved, or for a line that moved no stock
    // (or was stored before that was kept) the size of its unit now.
    l << QStringLiteral("SELECT d.compra, d.cantidad, d.costo, d.iva, d.ieps, a.desc_larga, d.descuento,")
      << QStringLiteral("COALESCE(NULLIF(d.factorexistencia, 0), NULLIF((SELECT FIRST 1 e.cantidad_base FROM equivalencias e")
      << QStringLiteral("WHERE e.articulo = d.articulo AND e.unidad_equi = d.unidad), 0), 1) AS factor")
      << QStringLiteral("FROM (SELECT DISTINCT articulo FROM codigos WHERE codigo = :codigo) co")
      << QStringLiteral("JOIN comprasdet d ON d.articulo = co.articulo") << QStringLiteral("JOIN compras c ON c.clave = d.compra")
      << QStringLiteral("LEFT JOIN articulos a ON d.articulo = a.clave") << QStringLiteral("WHERE 1=1");
    // The same date limits as in the first query, so that the lines belong to the purchases
    // listed.
    if (porFecha) l << QStringLiteral("AND c.fecha >= :fechaini") << QStringLiteral("AND c.fecha <= :fechafin");
    l << QStringLiteral("ORDER BY d.compra, d.orden");
    db::TSql lineas(conn, l.join(QLatin1Char('\n')));
    lineas.p(QStringLiteral("codigo"), codigo);
    if (porFecha) lineas.p(QStringLiteral("fechaini"), dtInicio->date()).p(QStringLiteral("fechafin"), dtFinal->date());
    // Lines are gathered by purchase first, because SumaLineas takes all the lines of a row in one
    // call.
    std::map<int, std::vector<KardexTypes::TLineaArticulo>> deCompra;
    QString descripcion;
    bool alguna = false;
    for (db::TZQuery& r = lineas.Abre(); !r.Eof(); r.Next()) {
      const int compra = r.Fields(0).AsInteger();
      // The queries run one after the other, so a purchase may turn up here that has no row.
      // Without this test, porClave[compra] below would insert a null pointer and dereference it.
      if (!porClave.count(compra)) continue;
      // Field 5 is the description, so the values jump from 4 to 6: quantity, cost, iva, ieps,
      // descuento, factor.
      deCompra[compra].push_back({r.Fields(1).AsCurrency(), r.Fields(2).AsCurrency(), r.Fields(3).AsCurrency(),
                                  r.Fields(4).AsCurrency(), r.Fields(6).AsCurrency(), r.Fields(7).AsCurrency()});
      descripcion = r.Fields(5).AsString().trimmed();
      alguna = true;
    }
    // With the article box cleared, a listed purchase may have no line of the article; it has no
    // entry here and nothing is added to its row.
    for (const auto& [compra, ls] : deCompra) KardexTypes::SumaLineas(*porClave[compra], ls);
    if (alguna) descripcionLeida = descripcion;
  }
  // No line of the code's article listed: the description is still that article's (none when
  // the code names no article), never the one of the code searched before.
  if (!descripcionLeida)
    descripcionLeida = db::TSql(conn, QStringLiteral("SELECT FIRST 1 a.desc_larga FROM codigos c "
                                                     "JOIN articulos a ON (a.clave = c.articulo) WHERE c.codigo = :codigo"))
                           .p(QStringLiteral("codigo"), codigo)
                           .Escalar()
                           .toString()
                           .trimmed();
  txtDescripcion->setText(*descripcionLeida);
  // Told only now, when the amounts are complete, so the list never paints a row half summed.
  modeloCompras_->Refresca(int(FFilas.size()));
  txtRegistros->setText(QString::number(FFilas.size()));
  // Plain pointers for Totales to read; FFilas keeps the ownership.
  std::vector<const TCompraItem*> filas;
  for (const auto& f : FFilas) filas.push_back(f.get());
  const KardexTypes::TTotales t = KardexTypes::Totales(filas);
  txtCostoTotal->setText(Importe(t.Costo));
  txtIvaTotal->setText(Importe(t.IVA));
  txtIepsTotal->setText(Importe(t.IEPS));
  txtCantidadTotal->setText(Cantidad(t.Cantidad));
}

// Does nothing without a current row. The data tab comes to the front only if MuestraCompra
// returns true, but iClave already holds the chosen key by then.
void TfrmKardex::btnSeleccionarClick() {
  const QModelIndex i = lstCompras->currentIndex();
  if (!i.isValid() || i.row() >= int(FFilas.size())) return;
  iClave = FFilas[size_t(i.row())]->Clave;
  if (MuestraCompra(dm::dmDatos->sqlBase, iClave)) pgeGeneral->setCurrentWidget(tabDatos);
}

// Empties the text fields only; the check boxes, the dates, the listed rows and their totals stay.
void TfrmKardex::btnLimpiarClick() {
  txtArticulo->clear();
  txtDescripcion->clear();
  txtDocumento->clear();
}

void TfrmKardex::btnReimprimirClick() {
  QFileDialog dlg(this);
  dlg.setObjectName(QStringLiteral("SaveDlg"));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // Allows a name that does not exist yet, as a new workbook needs.
  dlg.setFileMode(QFileDialog::AnyFile);
  if (ui::ExecModal(dlg) != QDialog::Accepted) return;
  const QStringList archivos = dlg.selectedFiles();
  if (archivos.isEmpty()) return;
  ExportaExcel(archivos.first());
}

// Writes the rows in the order in which they are listed. Positions count from 0: rows 0 to 2 carry
// the heading, row 3 stays blank, row 4 has the column titles and the data starts at row 5.
void TfrmKardex::ExportaExcel(const QString& Archivo) {
  xlsx::TLibro libro(Archivo);
  xlsx::THoja& hoja = libro.AgregaHoja(QStringLiteral("Cardex"));
  hoja.Texto(0, 0, QStringLiteral("Detalle de Compra de Artículos"));
  hoja.Texto(1, 0, QStringLiteral("Código"));
  hoja.Texto(1, 1, txtArticulo->text().trimmed());
  hoja.Texto(2, 0, QStringLiteral("Descripción"));
  hoja.Texto(2, 1, txtDescripcion->text().trimmed());
  // The order of the titles has to match the column numbers written in the loop below.
  const QStringList titulos = {QStringLiteral("DOCUMENTO"), QStringLiteral("FECHA"), QStringLiteral("CANTIDAD"),
                               QStringLiteral("COSTO"), QStringLiteral("IVA"), QStringLiteral("IEPS")};
  for (int c = 0; c < titulos.size(); ++c) hoja.Texto(4, c, titulos.at(c));
  int fila = 5;
  for (const auto& f : FFilas) {
    hoja.Texto(fila, 0, f->Documento);
    hoja.Texto(fila, 1, Dia(f->Fecha));
    // Amounts are passed as Currency values, not as the formatted text that the list shows.
    hoja.Importe(fila, 2, f->Cantidad);
    hoja.Importe(fila, 3, f->Costo);
    hoja.Importe(fila, 4, f->IVA);
    hoja.Importe(fila, 5, f->IEPS);
    ++fila;
  }
  libro.Guarda();
}

void TfrmKardex::closeEvent(QCloseEvent* event) {
  FormClose();
  QWidget::closeEvent(event);
}

// Saves the sort order at most once: FCerrado is set before the attempt, so a second call returns
// at once, even after a failed write.
void TfrmKardex::FormClose() {
  if (FCerrado) return;
  FCerrado = true;
  try {
    const int orden = rdgOrdenItems->checkedId();
    // Opened with 0 and closed with 3, it writes 3; closed with 0, the file is not touched.
    if (orden != SaveConfig.Orden) {
      ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
      ini.WriteString(kSeccion, QStringLiteral("Orden"), QString::number(orden));
    }
  } catch (const std::exception& e) {
    // The error is shown and goes no further, so a configuration file that cannot be written does
    // not stop the window from closing.
    rezFunc::MuestraErrorAplicacion(e);
  }
}

} // namespace Kardex
