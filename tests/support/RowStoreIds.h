#pragma once
// Lets a test start the row ids of a store where no test could reach by adding rows (past
// 32 bits, near the end of the ids), and read the place a row holds in the natural order.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/db/RowStore.h"

struct RowStoreTestAccess {
  // The next row of `store`, which holds no row now, gets id `next`; ids stay never reused.
  static void StartIdsAt(RowStore& store, RowId next) {
    ASSERT_TRUE(store.rows_.empty());
    ASSERT_GE(next, store.base_);
    store.base_ = next;
  }
  // The row's place number in the natural order (live rows, and rows out of it that may come back).
  static std::int64_t Place(const RowStore& store, RowId row) { return store.slot(row).seq; }
};
