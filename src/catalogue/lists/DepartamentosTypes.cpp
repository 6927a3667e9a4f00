#include "catalogue/lists/DepartamentosTypes.h"
