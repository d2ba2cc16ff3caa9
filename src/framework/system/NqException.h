#pragma once
// Errors that the business rules expect: a refused operation, a missing or wrong setting,
// an inconsistent record, an unusable input. Kept apart by class from platform and database
// failures; the message follows the usual "user text|technical detail" convention.
#include "platform/Exceptions.h"

class EExpected : public Exception {
 public:
  using Exception::Exception;
  String ClassName() const override;
};
