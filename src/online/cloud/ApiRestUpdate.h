#pragma once
// The update service's client: its token and the workstation registration. The installer
// download and its password go through the same client and messages.
#include "online/cloud/ApiRestClienteRegister.h"
#include "online/cloud/ApiRestClienteToken.h"
#include "online/cloud/ApiRestInfo.h"
#include "online/cloud/ApiRestTransporte.h"
#include "online/cloud/ApiRestUpdatePassword.h"

#include <functional>

namespace ApiRest::Update {

class TManagerUpdate {
public:
  Request::TRequestInfo* Request() const { return FRequestUpdateFileInfo.get(); }
  Response::TResponseInfoClass* ResponseInfo() const { return FResponseUpdateFileInfo.get(); }
  // Null after a registration whose reply was empty.
  Cliente::Register::TResponseRegisterClienteClass* ResponseRegisterEquipo() const { return FResponseRegisterCliente.get(); }
  Cliente::Token::TRequestGenerateTokenClass* RequestTokenClass() const { return FRequestGenerateToken.get(); }
  // The reply of the last GenerateToken, owned by the manager's token client.
  Cliente::Token::TResponseGenerateTokenClass* ResponseGenerateToken() const { return FManagerToken.ResponseGenerateToken(); }
  Password::TRequestUpdatePassClass* RequestUpdatePass() const { return FRequestUpdatePass.get(); }
  Password::TResponseUpdatePassClass* ResponseUpdatePass() const { return FResponseUpdatePass.get(); }
  QString& FileName() { return FFileName; }
  QString& WebFileName() { return FWebFileName; }
  QString& Token() { return FToken; }

  void GenerateToken() {
    FManagerToken.Cancela = Cancela;
    FManagerToken.GenerateToken();
  }
  // Downloads WebFileName with Token (kept in Token()) from the base address into a new file
  // in a new temporary folder (FileName, set before anything is sent); the body streams into
  // the file, within the transport's wait without progress and its download limit. What arrived
  // is in Descargado(). Throws Transporte::EArchivo when the folder or the file cannot be made
  // or written, another ERed when the exchange failed; the folder is then left for the caller
  // to remove.
  void GetUpdateFile(const QString& Token);
  // Asks the base address for the installer's password; the reply replaces ResponseUpdatePass
  // (null when it was empty). Throws on a failed call.
  void GetPassword(const QString& Token);
  // The download's progress: a percent of the announced length, queued to the main thread's
  // OnProgressEvent each time it changes; nothing while no length is known.
  void HTTPOnWork(qint64 recibidos, qint64 anunciado);
  std::function<void(int Percent)> OnProgressEvent;
  const Transporte::TDescarga& Descargado() const { return FDescargado; }
  // The most bytes GetUpdateFile takes (-1: no limit); a reply without its length or with a
  // larger one is broken off at its first bytes.
  qint64 MaximoBytes = -1;
  // When set, the token, download and password calls are broken off as soon as it turns true.
  const std::atomic<bool>* Cancela = nullptr;
  // Registers the workstation HardwareID at the base address followed by the stored
  // registration path; the reply (message, status) replaces ResponseRegisterEquipo.
  void RegisterEquipo(const QString& HardwareID);

private:
  std::unique_ptr<Request::TRequestInfo> FRequestUpdateFileInfo = std::make_unique<Request::TRequestInfo>();
  std::unique_ptr<Response::TResponseInfoClass> FResponseUpdateFileInfo = std::make_unique<Response::TResponseInfoClass>();
  std::unique_ptr<Cliente::Register::TRequestRegisterClienteClass> FRequestRegisterCliente =
      std::make_unique<Cliente::Register::TRequestRegisterClienteClass>();
  std::unique_ptr<Cliente::Register::TResponseRegisterClienteClass> FResponseRegisterCliente =
      std::make_unique<Cliente::Register::TResponseRegisterClienteClass>();
  std::unique_ptr<Cliente::Token::TRequestGenerateTokenClass> FRequestGenerateToken =
      std::make_unique<Cliente::Token::TRequestGenerateTokenClass>();
  std::unique_ptr<Password::TRequestUpdatePassClass> FRequestUpdatePass = std::make_unique<Password::TRequestUpdatePassClass>();
  std::unique_ptr<Password::TResponseUpdatePassClass> FResponseUpdatePass = std::make_unique<Password::TResponseUpdatePassClass>();
  QString FFileName;
  QString FWebFileName;
  QString FToken;
  Cliente::Token::TManagerToken FManagerToken;
  Transporte::TDescarga FDescargado;
  int FUltimoPorcentaje = -1;
};

} // namespace ApiRest::Update

// The request names of the update road and the texts of the box shown when the service
// refuses the token; stored enciphered.
namespace ApiRest::Constantes {
QString NombreInfo();
QString NombreArchivo();
QString NombrePassword();
QString TokenRechazado();        // three lines joined by CR LF
QString TituloTokenRechazado();
} // namespace ApiRest::Constantes
