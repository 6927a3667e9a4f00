#pragma once
// Registration of a top-up service account: the request sent under the software partner's
// own credentials, the reply (also the registration file's content), and storing it.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TaecelApi::RegistrarCliente {

struct TWsClass {
  QString key, nip;
};

struct TResponseDataClass {
  QString Email, Nombre, NombreCompleto, NumeroCuenta, Password, ReferenciaPagos, ReportarCompraKEY, ReportarCompraURL,
      Status, UID, Usuario, cuentaID, dominio;
  int envioEmail = 0, perfilID = 0, usuarioID = 0;
  QString via;
  TWsClass ws;
};

struct TResponseRegisterClienteClass {
  TResponseDataClass data;
  int error = 0;
  QString message;
  bool success = false;
  // Throws TaecelApi::Json::ETaecelJson when the text is no object of this shape.
  static TResponseRegisterClienteClass FromJsonString(const QByteArray& texto);
  // One line, keys in the order the registration file keeps them.
  QString ToJsonString() const;
};

// The partner's key and NIP, enciphered (CifraTexto, Base64) with the cipher key given as 64
// hexadecimal digits. They come from the build (a local header that is not kept with the
// sources); tests set their own.
struct TCredencialesSocio {
  QString KeyCifrada, NipCifrado, LlaveHex;
};
TCredencialesSocio& CredencialesSocio();

class TTaecelRequestManager {
public:
  QString Nombre, Apellidos, Correo, Telefono, NombreComercial;
  TResponseRegisterClienteClass Response;

  // Sends the registration; on false getMessage says why.
  bool RegistrarCliente();
  const QString& getMessage() const { return Mensaje; }
  // A registration reply as text (an imported file): parsed into Response when it differs
  // from the current text. Throws ETaecelJson when it is no reply.
  void setJson(const QString& texto);

  static const QString kRuta;

private:
  QString FJson;
  QString Mensaje;
};

// Replaces the registration row and the registered customer in one transaction; cliente
// holds the boxes' texts: nombre, apellidos, telefono, correo, nombre comercial.
void GuardaRegistro(const TResponseRegisterClienteClass& r, const QStringList& cliente);

} // namespace TaecelApi::RegistrarCliente
