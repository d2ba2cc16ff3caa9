#pragma once
// Errors that the business rules expect: a refused operation, a missing or wrong setting,
// an inconsistent record, an unusable input. Kept apart by class from platform and database
// failures; the message follows the usual "user text|technical detail" convention. The class
// is the public daruz::EExpected, so a host catches it by class.
#include "platform/Exceptions.h"

using daruz::EExpected;
