#pragma once
// TfrmCargaArticulos: the dialog of "Cargar listado de artículos" in the count window. It
// picks a grouping (category, department, supplier, location of the article, or the articles
// at zero stock or below in a warehouse) and its entry; the count window then captures every
// article of it. The dialog comes back at its last position and grouping ([LoadArticulos]).
#include <QDialog>
#include <QString>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QWidget;

namespace InventarioCargaArticulos {

enum TTipoData { tdCategoria, tdDepartamento, tdProveedor, tdUbicacion, tdMenoresCero };

class TfrmCargaArticulos : public QDialog {
  Q_OBJECT

public:
  explicit TfrmCargaArticulos(QWidget* owner = nullptr);

  TTipoData GetTipoData() const { return TipoData; }
  QString GetNombre() const { return sNombre; }
  QString GetClave() const { return sClave; }
  QString GetAlmacen() const { return sAlmacen; }
  // The chosen warehouse's key as text, empty when no warehouse has the name.
  QString getCveAlmacen() const;

  QButtonGroup* rgpOrden = nullptr;
  QGroupBox* grpSeleccion = nullptr;
  QWidget* pnlCategorias = nullptr;
  QWidget* pnlDepartamentos = nullptr;
  QWidget* pnlProveedor = nullptr;
  QWidget* pnlUbicacion = nullptr;
  QComboBox* cmbCategorias = nullptr;
  QComboBox* cmbDepartamentos = nullptr;
  QComboBox* cmbProveedor = nullptr;
  QComboBox* cmbUbicacion = nullptr;
  QComboBox* cmbAlmacen = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void done(int r) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormShow();
  void FormClose();
  void RecuperaConfig();
  void CargaCombos();
  void rgpOrdenClick();
  void btnAceptarClick();
  // The key of the named entry of that kind ("C", "D", "P", "U"); 0 when there is none.
  int ObtenClave(const QString& Nombre, const QString& Tipo) const;

  TTipoData TipoData = tdCategoria;
  QString sNombre, sClave, sAlmacen, sAlmacenDefault;
  bool FMostrado = false;
};

} // namespace InventarioCargaArticulos
