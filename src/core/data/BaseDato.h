#pragma once
// The connection dialog: server, user, password and database file of one config.ini section
// ([BaseDato], [BaseDatoImages], ...), with a local/remote choice. The password is kept
// enciphered under the connection key.
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace BaseDato {

class TfrmBaseDatos : public QDialog {
  Q_OBJECT
public:
  explicit TfrmBaseDatos(QWidget* owner = nullptr);

  // The config.ini section the dialog edits; set before showing.
  QString TipoBase() const { return FTipoBase; }
  void SetTipoBase(const QString& value) { FTipoBase = value; }

  // True when the dialog was closed with "Aceptar".
  bool bAceptar = false;

  QLineEdit* edtServidor = nullptr;
  QLineEdit* edtUsuario = nullptr;
  QLineEdit* edtContra = nullptr;
  QLineEdit* edtBase = nullptr;
  QLineEdit* edtPuerto = nullptr;   // only the log database's dialog has one
  QPushButton* btnBuscar = nullptr;
  QRadioButton* rbLocal = nullptr;
  QRadioButton* rbRemoto = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  void done(int result) override;

protected:
  // conPuerto adds the "Puerto:" box (the log database's dialog).
  TfrmBaseDatos(QWidget* owner, bool conPuerto);
  void showEvent(QShowEvent* event) override;

  // The dialog of the log database restores its position when created, this one when shown.
  virtual bool RestauraPosicionAlMostrar() const { return true; }
  // A stored password that does not decipher: this dialog just leaves the box empty.
  virtual void ContraIlegible(const QString& error) { Q_UNUSED(error); }
  void RestauraPosicion();
  // The row of buttons, for a dialog that adds its own.
  QHBoxLayout* layBotones = nullptr;

private:
  void FormShow();
  void AplicaTipoConexion();
  void btnBuscarClick();
  void btnAceptarClick();

  QString FTipoBase;
  QPoint posInicial_;
};

// A connection as a section of config.ini holds it (every key but the dialog's position), kept
// before the dialog writes it, so that a caller that cannot use the new connection puts the
// former one back:
//
//   BaseDato::TConexionGuardada anterior(QStringLiteral("BaseDato"));
//   ... dialog accepted, the new connection fails ...
//   anterior.Restaura();
class TConexionGuardada {
public:
  explicit TConexionGuardada(const QString& TipoBase);
  // Writes the kept keys back and removes the ones the section did not have. False (after
  // saying so) when config.ini cannot be written.
  bool Restaura() const;

private:
  QString FTipoBase;
  QList<QPair<QString, QString>> FValores;
};

} // namespace BaseDato
