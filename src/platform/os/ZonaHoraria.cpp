#include "platform/os/ZonaHoraria.h"

#include <cstdlib>
#include <ctime>

namespace os {

void ZonaHorariaUnaVez() {
  // ":/etc/localtime" is the zone the C library and Qt use when TZ is unset.
  if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
  tzset();
}

} // namespace os
