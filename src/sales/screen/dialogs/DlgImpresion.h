#pragma once
// The print question: "Impresión", one line of text and the buttons "Aceptar" and "Cancelar".
// The sales screen asks it before a ticket prints; other windows put their own question in it
// (SetCaption). It reopens where the user left it (config.ini [DlgImpresion] Posx/Posy).
//
//   DlgImpresion::TfrmImprimirDlg dlg(this);
//   dlg.SetCaption("Desea imprimir la etiqueta de precio");
//   if (dlg.ShowModal() == ui::mrYes) ...
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace DlgImpresion {

class TfrmImprimirDlg : public QDialog {
  Q_OBJECT
public:
  explicit TfrmImprimirDlg(QWidget* owner = nullptr);
  ~TfrmImprimirDlg() override;

  // Replaces the question ("Desea imprimir el Ticket de venta?").
  void SetCaption(const QString& aCaption);
  // Takes the stored position when both Posx and Posy are set, and remembers where the dialog
  // starts; run when the dialog is made.
  void CargaConfiguracion();
  // Shows the dialog through the dialog service: ui::mrYes for "Aceptar", ui::mrCancel for
  // "Cancelar", Escape or the close box.
  int ShowModal();

  QLabel* lblCaption = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

protected:
  // Writes back Posx and Posy, each only when it changed since CargaConfiguracion.
  void done(int result) override;

private:
  int FLeft = 0;
  int FTop = 0;
};

// The question asked with the given text; true on "Aceptar".
bool Pregunta(QWidget* owner, const QString& aCaption);

} // namespace DlgImpresion
