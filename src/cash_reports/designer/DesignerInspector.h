#pragma once
// The report editor's object inspector: the attributes of the selected elements, one row
// each, in the file's order. Known attributes get a typed editor (colours, alignments,
// yes/no, fonts, numbers); every attribute can be typed as text. A change is one undoable
// edit of the document applied to every selected element.
#include <QTableWidget>
#include <vector>

namespace report::design {
class TDocumento;
class TNodo;
}

namespace DesignerInspector {

// The editor an attribute gets.
enum class TTipoEditor { Texto, Numero, SiNo, Color, AlineacionH, AlineacionV, Fuente };
TTipoEditor TipoEditor(const QString& atributo);

class TInspector : public QTableWidget {
  Q_OBJECT
public:
  TInspector(report::design::TDocumento* doc, QWidget* parent = nullptr);
  // Shows the attributes of the first node; edits reach them all.
  void MuestraNodos(const std::vector<report::design::TNodo*>& nodos);
  // Row of an attribute, -1 when not shown.
  int Fila(const QString& atributo) const;
  // Writes a value as typed in the value column of that attribute.
  void PonValor(const QString& atributo, const QString& valor);

private:
  void Refresca();
  void Cambio(QTableWidgetItem* item);
  report::design::TDocumento* doc_;
  std::vector<report::design::TNodo*> nodos_;
  bool llenando_ = false;
};

} // namespace DesignerInspector
