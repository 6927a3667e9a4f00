#pragma once
// The dialogs of the report editor's menus. Each one reads the document when it opens and,
// when accepted, writes its changes through the document's edit commands, so each change is
// one undo step.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

namespace report::design {
class TDocumento;
class TNodo;
}

namespace DesignerInspector {
class TInspector;
}

namespace DesignerDialogos {

// "Nuevo...": what to add.
class TdlgNuevo : public QDialog {
  Q_OBJECT
public:
  enum TElemento { Reporte, Pagina, Dialogo };
  explicit TdlgNuevo(QWidget* parent = nullptr);
  TElemento Elemento() const;
  QListWidget* lstElementos;
};

// "Configurar página...": paper size, orientation and margins of a report page, in mm.
class TdlgPagina : public QDialog {
  Q_OBJECT
public:
  TdlgPagina(report::design::TNodo* pagina, QWidget* parent = nullptr);
  void Aplica(report::design::TDocumento& doc, report::design::TNodo* pagina) const;
  QDoubleSpinBox *edtAncho, *edtAlto, *edtIzquierdo, *edtSuperior, *edtDerecho, *edtInferior;
  QRadioButton *rbVertical, *rbHorizontal;
};

// "Datos...": the queries of the data page, their SQL and parameters.
class TdlgDatos : public QDialog {
  Q_OBJECT
public:
  TdlgDatos(report::design::TDocumento& doc, QWidget* parent = nullptr);
  QListWidget* lstConsultas;
  QLineEdit* edtNombre;
  QPlainTextEdit* memSQL;
  QTableWidget* grdParametros;

private:
  void Muestra(int fila);
  void Guarda();
  report::design::TDocumento& doc_;
  int actual_ = -1;
};

// "Variables...": name and expression of each variable of the report.
class TdlgVariables : public QDialog {
  Q_OBJECT
public:
  TdlgVariables(report::design::TDocumento& doc, QWidget* parent = nullptr);
  void Aplica();
  QTableWidget* grdVariables;

private:
  report::design::TDocumento& doc_;
  QStringList originales_;
};

// "Estilos...": the report's styles and their properties.
class TdlgEstilos : public QDialog {
  Q_OBJECT
public:
  TdlgEstilos(report::design::TDocumento& doc, QWidget* parent = nullptr);
  QListWidget* lstEstilos;
  DesignerInspector::TInspector* Inspector;

private:
  void Llena();
  report::design::TDocumento& doc_;
};

// "Opciones..." of the report menu: name, author and description of the report.
class TdlgOpcionesReporte : public QDialog {
  Q_OBJECT
public:
  TdlgOpcionesReporte(report::design::TDocumento& doc, QWidget* parent = nullptr);
  void Aplica();
  QLineEdit *edtNombre, *edtAutor;
  QPlainTextEdit* memDescripcion;

private:
  report::design::TDocumento& doc_;
};

// "Editar": the text of a memo, with the data tree's expressions to insert.
class TdlgMemo : public QDialog {
  Q_OBJECT
public:
  TdlgMemo(report::design::TDocumento& doc, report::design::TNodo* memo, QWidget* parent = nullptr);
  QString Texto() const;
  // Inserts "[expresion]" at the cursor.
  void InsertaExpresion(const QString& expresion);
  QPlainTextEdit* memTexto;
  QTreeWidget* arbExpresiones;
};

// "Buscar" and "Reemplazar".
class TdlgBuscar : public QDialog {
  Q_OBJECT
public:
  TdlgBuscar(bool reemplazar, QWidget* parent = nullptr);
  QLineEdit *edtBuscar, *edtReemplazar;
  QCheckBox* chkMayusculas;
};

// "Opciones..." of the view menu: the grid.
class TdlgOpcionesDisenador : public QDialog {
  Q_OBJECT
public:
  explicit TdlgOpcionesDisenador(QWidget* parent = nullptr);
  QCheckBox *chkMostrarRejilla, *chkAjustarRejilla;
  QDoubleSpinBox* edtPaso;
};

} // namespace DesignerDialogos
