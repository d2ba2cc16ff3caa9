// A document that reaches past the components into a driver: check-layers must name it.
#include "documents/slips/SlipNumberDraw.h"
#include "framework/data/NqQuery.h"
#include "framework/data/drivers/SqlError.h"
