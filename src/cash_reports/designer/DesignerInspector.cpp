/*
 * Shows the attributes of the chosen document nodes as a two-column table and turns an edited
 * value into a document edit. TipoEditor classifies an attribute by its name alone, and the value
 * column's delegate picks the editing widget from that. An edit travels from the editor to the
 * item's text, then to Cambio, which queues the call to PonPropiedades. The document's cambiado
 * signal leads to Refresca, which rebuilds the rows from the first node. llenando_ separates rows
 * being filled from values being changed, so a rebuild is not mistaken for an edit.
 */
#include "cash_reports/designer/DesignerInspector.h"

#include "platform/report/design/Documento.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

using report::design::TDocumento;
using report::design::TNodo;

namespace DesignerInspector {

// Compares names without regard to case, and the first match wins. "Frame.Color" becomes
// "frame.color", ends in ".color" and gets the colour editor; a name that no test knows falls
// through to Texto.
TTipoEditor TipoEditor(const QString& atributo)
{
  const QString a = atributo.toLower();
  if (a == QLatin1String("color") || a.endsWith(QLatin1String(".color")) || a == QLatin1String("fillcolor"))
    return TTipoEditor::Color;
  if (a == QLatin1String("halign"))
    return TTipoEditor::AlineacionH;
  if (a == QLatin1String("valign"))
    return TTipoEditor::AlineacionV;
  if (a == QLatin1String("font.name"))
    return TTipoEditor::Fuente;
  static const QStringList siNo = {"visible", "wordwrap", "autowidth", "stretched", "stretchmode", "allowexpressions",
                                   "printifdetailempty", "keepchild", "startnewpage", "printonfirstpage",
                                   "printonlastpage", "allowhtmltags", "clipped", "center", "keepaspectratio",
                                   "hideifzero", "hidezeros", "suppressrepeated"};
  // "stretchmode" is in the list but turned away here; it is not among the numbers either, so it
  // is edited as text.
  if (siNo.contains(a) && a != QLatin1String("stretchmode"))
    return TTipoEditor::SiNo;
  static const QStringList numeros = {"left", "top", "width", "height", "font.height", "font.size", "frame.width",
                                      "rotation", "gapx", "gapy", "linespacing", "paperwidth", "paperheight",
                                      "leftmargin", "rightmargin", "topmargin", "bottommargin", "groupindex"};
  if (numeros.contains(a))
    return TTipoEditor::Numero;
  return TTipoEditor::Texto;
}

namespace {

class TDelegado : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The index is the value cell, so the attribute's name is read from column 0 of the same row.
  // Texto leaves the switch and takes the base class's editor.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QString atributo = index.siblingAtColumn(0).data().toString();
    auto combo = [parent](const QStringList& valores, bool editable) {
      auto* c = new QComboBox(parent);
      // Editable, so a value outside the list can still be typed.
      c->setEditable(editable);
      c->addItems(valores);
      return c;
    };
    switch (TipoEditor(atributo)) {
      case TTipoEditor::SiNo: return combo({QStringLiteral("True"), QStringLiteral("False")}, true);
      case TTipoEditor::AlineacionH:
        return combo({QStringLiteral("haLeft"), QStringLiteral("haRight"), QStringLiteral("haCenter"), QStringLiteral("haBlock")}, true);
      case TTipoEditor::AlineacionV:
        return combo({QStringLiteral("vaTop"), QStringLiteral("vaBottom"), QStringLiteral("vaCenter")}, true);
      case TTipoEditor::Color: return combo(ui::NombresColores(), true);
      case TTipoEditor::Fuente: {
        auto* f = new QFontComboBox(parent);
        f->setEditable(true);
        return f;
      }
      case TTipoEditor::Numero: {
        // Each part of the pattern is optional: "-12.5", ".5" and an empty field are accepted,
        // "12,5" is not.
        auto* e = new QLineEdit(parent);
        // Numbers as the file writes them: a point for the decimals.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(\\.\\d*)?")), e));
        return e;
      }
      case TTipoEditor::Texto: break;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
  }

  // A combo is filled and read through its text, not its index, so a value missing from the list
  // is shown and written back as it is. Other editors go to the base class.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
      c->setCurrentText(index.data().toString());
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
      model->setData(index, c->currentText());
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }
};

} // namespace

TInspector::TInspector(TDocumento* doc, QWidget* parent) : QTableWidget(0, 2, parent), doc_(doc)
{
  setObjectName(QStringLiteral("Inspector"));
  setHorizontalHeaderLabels({QStringLiteral("Propiedad"), QStringLiteral("Valor")});
  horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  // The view does not take ownership of a delegate; the parent given here is what deletes it.
  setItemDelegateForColumn(1, new TDelegado(this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // Tab goes on to the next control of the editor; the arrows move between the rows.
  setTabKeyNavigation(false);
  connect(this, &QTableWidget::itemChanged, this, &TInspector::Cambio);
  connect(doc_, &TDocumento::cambiado, this, &TInspector::Refresca);
  // The old document's nodes go with it, so the list is emptied instead of being refreshed.
  connect(doc_, &TDocumento::documentoReemplazado, this, [this] { MuestraNodos({}); });
}

void TInspector::MuestraNodos(const std::vector<TNodo*>& nodos)
{
  nodos_ = nodos;
  Refresca();
}

// Rebuilds all rows from the first node, after dropping the nodes the document no longer contains.
void TInspector::Refresca()
{
  // Nodes an edit took away are not shown.
  std::erase_if(nodos_, [this](TNodo* n) { return !doc_->Contiene(n); });
  // Removing the rows would destroy the open editor and lose what is being typed. The node list
  // has already been pruned by then.
  if (state() == QAbstractItemView::EditingState)
    return;
  // Inserting items emits itemChanged, and Cambio ignores it while this flag is set.
  llenando_ = true;
  setRowCount(0);
  if (!nodos_.empty()) {
    for (const auto& [nombre, valor] : nodos_.front()->Atributos) {
      const int fila = rowCount();
      insertRow(fila);
      auto* n = new QTableWidgetItem(nombre);
      // Leaving out ItemIsEditable keeps the name column read-only.
      n->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      setItem(fila, 0, n);
      setItem(fila, 1, new QTableWidgetItem(valor));
    }
  }
  llenando_ = false;
}

int TInspector::Fila(const QString& atributo) const
{
  for (int f = 0; f < rowCount(); ++f)
    if (item(f, 0)->text().compare(atributo, Qt::CaseInsensitive) == 0)
      return f;
  return -1;
}

// setText emits itemChanged, so the value goes through Cambio as if typed, checks included. An
// attribute without a row is ignored.
void TInspector::PonValor(const QString& atributo, const QString& valor)
{
  if (const int f = Fila(atributo); f >= 0)
    item(f, 1)->setText(valor);
}

void TInspector::Cambio(QTableWidgetItem* it)
{
  if (llenando_ || it->column() != 1 || nodos_.empty())
    return;
  const QString atributo = item(it->row(), 0)->text();
  const QString valor = it->text();
  // With one node an unchanged value needs no edit. With several, the first may already hold the
  // value while the others differ, so the edit goes on.
  if (nodos_.front()->Atributo(atributo) == valor && nodos_.size() == 1)
    return;
  // The edit refreshes the rows; let the item's own signal finish first.
  const std::vector<TNodo*> nodos = nodos_;
  // A name the report cannot have is refused; the row shows the old one again.
  if (atributo.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
    if (const QString problema = doc_->ProblemaNombre(nodos, valor); !problema.isEmpty()) {
      // Queued so that the message box and the rebuild, which deletes this item, run after
      // itemChanged has returned.
      QMetaObject::invokeMethod(this, [this, problema] {
        ui::MessageDlg(problema, ui::mtWarning, ui::mbOK);
        Refresca();
      }, Qt::QueuedConnection);
      return;
    }
  // The lambda works on copies, since nodos_ and the item may change before it runs. Nodes are
  // checked again for the same reason: one may have left the document in between.
  QMetaObject::invokeMethod(this, [this, nodos, atributo, valor] {
    std::vector<TNodo*> vivos;
    for (TNodo* n : nodos)
      if (doc_->Contiene(n))
        vivos.push_back(n);
    if (!vivos.empty())
      doc_->PonPropiedades(vivos, atributo, valor);
  }, Qt::QueuedConnection);
}

} // namespace DesignerInspector
