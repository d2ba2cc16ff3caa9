// Business code that reaches past the components into the back end: check-layers must name it.
#include "facade/VtModulos.h"
#include "framework/backend/NqDBXDataBase.h"
#include "framework/data/NqServerConnection.h"
