#include "sales/ClientesBusqTypes.h"
