#pragma once
// The data module of the article pictures: its own connection to base/imgpromos.fdb.
// Connected at start-up only when the shop shows article pictures.
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"

#include <QObject>
#include <QString>

namespace dmImagesPromo {

class TdmImages : public QObject {
  Q_OBJECT
public:
  explicit TdmImages(QObject* owner = nullptr);
  ~TdmImages() override;

  // Connects base/imgpromos.fdb of the program folder with the stored values. On failure:
  // the message "No se puede conectar con la base de datos de Imágenes", then the connection
  // dialog on [BaseDatoImages]; accepted, it tries again; cancelled, false.
  bool ActivaConex();
  // False when the connect fails.
  bool ConectaInter(const QString& sServer, const QString& sDatabase, const QString& sPass, const QString& sUser,
                    const QString& sPuerto);
  void DesconectaInter();

  db::TZConnection sqlBase;
  db::TZQuery qryConsulta{&sqlBase};
  db::TZQuery qryImagenes{&sqlBase};
};

extern TdmImages* dmImages;

} // namespace dmImagesPromo
