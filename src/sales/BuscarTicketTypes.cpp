#include "sales/BuscarTicketTypes.h"
