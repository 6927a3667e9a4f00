#pragma once
// The top-up catalogue download: pockets, categories, commission and carrier kinds, field
// formats, carriers with their fields, logos and commissions, and products, as the service
// gives them for the store's key and NIP. The whole catalogue is replaced in one transaction:
// a reply that cannot be stored, or a failure while storing it, leaves the previous catalogue
// whole. A list that comes empty keeps its previous rows.
#include <QString>

namespace InvProgress {
class TfrmInvProgress;
}

namespace TaecelApi::Articulos {

class TTaecelProductsManager {
public:
  // Downloads and stores the catalogue; frmProgress (may be null) is shown and driven while
  // the rows are written. Says nothing on success; an error answer or a refusal by the
  // service is told and stores nothing.
  void getProducts(InvProgress::TfrmInvProgress* frmProgress = nullptr);

  static const QString kRuta;
  // Test seam: runs before each statement of section n (1..9) is prepared.
  static void (*&AntesDeSeccion())(int);
  // The time one missing logo may take (kLimiteLogoMs unless changed); all of them together
  // take at most four times that. A logo not fetched in time is left out, as one the server
  // does not give.
  static constexpr int kLimiteLogoMs = 15000;
  static int& LimiteLogoMs();
};

} // namespace TaecelApi::Articulos
