#include "framework/data/drivers/SqlError.h"

#include <utility>

ESqlError::ESqlError(String message, std::int32_t sqlCode, std::int64_t nativeCode, String sqlState)
    : EDatabaseError(std::move(message)),
      sqlCode_(sqlCode),
      nativeCode_(nativeCode),
      sqlState_(std::move(sqlState)) {}
