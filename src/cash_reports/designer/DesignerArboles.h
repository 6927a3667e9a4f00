#pragma once
// The report editor's two trees. The data tree lists the report's datasets with their
// fields (a field drags onto the page as "Dataset."Campo""), its variables and the script
// functions. The report tree lists pages, their bands and the bands' objects, and keeps its
// current item in step with the document's selection both ways.
#include <QTreeWidget>

namespace report::design {
class TDocumento;
class TNodo;
}

namespace DesignerArboles {

class TArbolDatos : public QTreeWidget {
  Q_OBJECT
public:
  TArbolDatos(report::design::TDocumento* doc, QWidget* parent = nullptr);
  void Llena();

Q_SIGNALS:
  // Enter on a field: Dataset."Campo", to be placed on the page as a drop places it.
  void campoElegido(const QString& campo);

protected:
  void keyPressEvent(QKeyEvent* e) override;
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
  QStringList mimeTypes() const override;

private:
  report::design::TDocumento* doc_;
};

class TArbolReporte : public QTreeWidget {
  Q_OBJECT
public:
  TArbolReporte(report::design::TDocumento* doc, QWidget* parent = nullptr);
  void Llena();
  QTreeWidgetItem* Elemento(const report::design::TNodo* nodo) const;

Q_SIGNALS:
  // A page was chosen in the tree (itself or one of its elements).
  void paginaElegida(report::design::TNodo* pagina);

private:
  void SincronizaSeleccion();
  report::design::TDocumento* doc_;
  bool sincronizando_ = false;
};

} // namespace DesignerArboles
