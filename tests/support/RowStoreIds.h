#pragma once
// Lets a test start the row ids of a store where no test could reach by adding rows (past
// 32 bits, near the end of the ids), read the place a row holds in the natural order, and see
// the memory a store holds for its rows.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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
  // Rows a cell chunk holds.
  static constexpr std::size_t kChunkRows = RowStore::kChunkRows;
  // Memory blocks as where they start and how many items they have room for.
  using Blocks = std::vector<std::pair<const void*, std::size_t>>;
  // The lists the store keeps a row in: its places, their ids, the free places, the natural
  // order, each index's sorted rows and rows to sort in.
  static Blocks RowLists(const RowStore& store) {
    Blocks lists{{store.rows_.data(), store.rows_.capacity()},
                 {store.ids_.data(), store.ids_.capacity()},
                 {store.free_.data(), store.free_.capacity()},
                 {store.natural_.data(), store.natural_.capacity()}};
    for (std::size_t i = 1; i < store.orders_.size(); ++i) {
      if (!store.orders_[i]) continue;
      lists.emplace_back(store.orders_[i]->rows.data(), store.orders_[i]->rows.capacity());
      lists.emplace_back(store.orders_[i]->pending.data(), store.orders_[i]->pending.capacity());
    }
    return lists;
  }
  // The cell chunks, with room for rows.
  static Blocks Chunks(const RowStore& store) {
    Blocks chunks;
    for (const auto& chunk : store.chunks_) chunks.emplace_back(chunk.get(), RowStore::kChunkRows);
    return chunks;
  }
};
