#pragma once
// TfrmComentario: the prompt for one line of text in capitals (the comment of a ticket line).
//
//   Comentario::TfrmComentario dlg(owner);
//   dlg.memComentario->setText(actual);
//   dlg.SetMaxLength(1000);                     // optional
//   if (ui::ExecModal(dlg) == QDialog::Accepted) nuevo = dlg.memComentario->text();
//
// "Aceptar" (also Enter) closes with QDialog::Accepted, "Cancelar" and Escape with Rejected.
// The window keeps its position in config.ini [Comentarios] Posx / Posy.
#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace Comentario {

class TfrmComentario : public QDialog {
  Q_OBJECT

public:
  explicit TfrmComentario(QWidget* owner = nullptr);
  ~TfrmComentario() override;

  void SetMaxLength(int Length);

  QLineEdit* memComentario = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormShow();
  void FormClose();

  // The position as the window opened (none when config.ini had none).
  struct TSaveConfig {
    std::optional<int> Posx;
    std::optional<int> Posy;
  };
  TSaveConfig SaveConfig;
};

} // namespace Comentario
