#pragma once
// The look of a sales-like screen, per workstation: colour, caption and visibility of the
// nine grid columns, the selected row's colour, size and font of the action buttons, and
// the fonts of the screen header and of the grid. Everything lives in one config.ini
// section named after the module ([CustomVentas] for the sales screen), and "Aceptar"
// writes only the values that differ from the ones read. Opened by a guarded command, it is
// given the command's leave (Autorizacion), which "Aceptar" confirms as stored then: the
// dialog may stay open while it is taken away, and then nothing is written.
//
//   PersoVentas::TfrmPersonalizaVentas dlg(this);
//   dlg.SetModulo(QStringLiteral("ventas"));
//   if (ui::ExecModal(dlg) == QDialog::Accepted) { /* apply the section again */ }
#include "core/users/Autoriza.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPushButton>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace PersoVentas {

// The nine personalised grid columns of the sales screen, in order, with their defaults:
// key suffix (clCodigo, lblCodigo, chkCodigo, wdCodigo, posCodigo), caption, colour text
// and width.
struct TColumnaDefecto {
  QString Sufijo;
  QString Caption;
  QString Color;
  int Ancho;
};
const QList<TColumnaDefecto>& ColumnasDefecto();

// A colour swatch: clicking it offers the colour dialog.
class TPanelColor : public QPushButton {
  Q_OBJECT
public:
  explicit TPanelColor(const QColor& color, const QString& nombre, QWidget* padre);
  QColor Color() const { return FColor; }
  void setColor(const QColor& color);

private:
  QColor FColor;
};

class TfrmPersonalizaVentas : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPersonalizaVentas(QWidget* owner = nullptr);
  ~TfrmPersonalizaVentas() override;

  // "ventas": section CustomVentas; "pedidos": CustomPedidos; "compras": CustomCompras;
  // anything else is the section.
  void SetModulo(const QString& aModulo);
  // The grid columns the dialog offers (ColumnasDefecto() until set) and the labels of their
  // rows; another screen (the purchase screen) gives its own table before showing it.
  void SetColumnas(const QList<TColumnaDefecto>& Columnas, const QStringList& Etiquetas);
  QString Modulo() const { return sModulo; }
  // The leave of the command that opened the dialog, when one did.
  std::optional<Autoriza::TAutorizacion> Autorizacion;

  // Reads the section into the controls (also run when the dialog shows).
  void RecuperaConfig();
  // Places the preview buttons by SpinAlto and SpinAncho.
  void AcomodaVistaPrevia();
  // Writes what changed and closes with OK.
  void btnAceptarClick();

  void done(int r) override;

  // --- Controls --------------------------------------------------------------------
  QTabWidget* Paginas = nullptr;
  // General
  QLabel* lblHeader = nullptr;
  QComboBox* cmbHFuente = nullptr;
  QComboBox* cmbHTamano = nullptr;
  QComboBox* cmbHColor = nullptr;
  QCheckBox *chkHNegrita = nullptr, *chkHCursiva = nullptr, *chkHSubrayado = nullptr, *chkHTachado = nullptr;
  QLabel* lblListado = nullptr;
  QComboBox* cmbLFuente = nullptr;
  QComboBox* cmbLTamano = nullptr;
  QComboBox* cmbLColor = nullptr;
  QComboBox* cmbLSelectedColor = nullptr;
  QCheckBox *chkLNegrita = nullptr, *chkLCursiva = nullptr, *chkLSubrayado = nullptr, *chkLTachado = nullptr;
  // Sección de Listado: one of each per column, Codigo .. Existencia.
  QList<QLabel*> lblCol;
  QList<TPanelColor*> pnlCol;
  QList<QLineEdit*> edCol;
  QList<QCheckBox*> chkCol;
  TPanelColor* pnlSeleccion = nullptr;
  QLabel* lblSeleccion = nullptr;
  // Barra de Acciones
  QWidget* btnPanel = nullptr;
  QPushButton *btn1 = nullptr, *btn2 = nullptr, *btn3 = nullptr;
  QSpinBox* SpinAlto = nullptr;
  QSpinBox* SpinAncho = nullptr;
  QComboBox* cmbBFuente = nullptr;
  QComboBox* cmbBTamano = nullptr;
  QComboBox* cmbBColor = nullptr;
  QCheckBox *chkBNegrita = nullptr, *chkBCursiva = nullptr, *chkBSubrayado = nullptr, *chkBTachado = nullptr;
  QLabel* lblBtn = nullptr;   // carries the button font
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;
  QColorDialog* ColorDlg = nullptr;

  int btnAlto = 33;
  int btnAncho = 90;

protected:
  void showEvent(QShowEvent* e) override;

private:
  // One setting of the section: how to read it into its control and what the control holds
  // now, both as the text compared on "Aceptar".
  enum class TTipo { Color, Texto, Logico, Entero };
  struct TCampo {
    QString Clave;
    QString Defecto;
    TTipo Tipo;
    bool Fuente;                                   // part of the fonts read together
    std::function<void(const QString&)> Pon;       // may throw on a text it cannot take
    std::function<QString()> Valor;
    QWidget* Control = nullptr;                    // the box a text is typed in
  };

  void CreaControles();
  void CreaCampos();
  void CreaColumnas();
  void FormShow();
  void AsignaCaptions();
  void EligeColor(TPanelColor* panel);
  void ActualizaHeader();
  void ActualizaListado();
  void ActualizaBotones();
  void CambiaTamano(QComboBox* combo, QLabel* muestra, const QString& prefijo);
  // False, after saying why and showing the box, when a changed text cannot be stored as typed.
  bool TextosGuardables();

  QString sModulo = QStringLiteral("CustomVentas");
  QList<TColumnaDefecto> FColumnas = ColumnasDefecto();
  QStringList FEtiquetas;
  QGridLayout* FRejillaColumnas = nullptr;
  QList<TCampo> Campos;
  // Every value as read (the SaveConfig of this window), by key.
  QMap<QString, QString> SaveConfig;
  bool FMostrado = false;
  bool FLeyendo = false;
};

} // namespace PersoVentas
