/*
 * Opens and closes a database connection of its own for pictures. ActivaConex gathers the stored
 * values and passes them to ConectaInter, which turns a database error into false; only then do
 * the message and the dialog appear.
 */
#include "core/data/dmImagesPromo.h"

#include "core/data/BaseDato.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

namespace dmImagesPromo {

TdmImages* dmImages = nullptr;

TdmImages::TdmImages(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("dmImages")); }

TdmImages::~TdmImages() {
  DesconectaInter();
  // Cleared only when it points here, so destroying a second instance leaves the shared one in
  // place.
  if (dmImages == this) dmImages = nullptr;
}

// Each accepted dialog leads to another full attempt by recursion, until one connects or the
// dialog is cancelled.
bool TdmImages::ActivaConex() {
  const QString base = os::programPath(QStringLiteral("base/imgpromos.fdb"));
  if (ConectaInter(rezFunc::ObtieneServidorBD(), base, rezFunc::ObtieneContraBD(), rezFunc::ObtieneUsuarioBD(),
                   rezFunc::ObtienePuertoBD()))
    return true;
  ui::MessageBox(QStringLiteral("No se puede conectar con la base de datos de Imágenes"), QStringLiteral("Error"),
                 ui::MB_OK | ui::MB_ICONERROR);
  BaseDato::TfrmBaseDatos dlg(nullptr);
  dlg.SetTipoBase(QStringLiteral("BaseDatoImages"));
  ui::ExecModal(dlg);
  // The retry connects with the same stored values; the dialog only keeps its section.
  if (dlg.bAceptar) return ActivaConex();
  return false;
}

bool TdmImages::ConectaInter(const QString& sServer, const QString& sDatabase, const QString& sPass,
                             const QString& sUser, const QString& sPuerto) {
  try {
    sqlBase.Disconnect();
    sqlBase.Database = sDatabase;
    dm::AsignaServidor(sqlBase, sServer, sPuerto);
    sqlBase.User = sUser;
    sqlBase.Password = sPass;
    sqlBase.Connect();
    return true;
  } catch (const db::EZDatabaseError&) {
    return false;
  }
}

// Swallows every exception because the destructor calls it, and one leaving a destructor would end
// the program.
void TdmImages::DesconectaInter() {
  try {
    sqlBase.Disconnect();
  } catch (...) {
  }
}

} // namespace dmImagesPromo
