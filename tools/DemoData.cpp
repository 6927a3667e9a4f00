#include "ProgramFolder.h"

#include "platform/db/ZConnection.h"

namespace setup {

void LoadDemoData(db::TZConnection& connection) {
  (void)connection;
}

} // namespace setup
