#include "sales/screen/dialogs/BuscarTicketTypes.h"
