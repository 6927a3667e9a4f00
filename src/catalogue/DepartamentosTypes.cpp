#include "catalogue/DepartamentosTypes.h"
