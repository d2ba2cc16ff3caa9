/*
 * Keeps one process-wide link, created empty on first use and replaced as a whole by
 * SetApplicationLink.
 */
#include "framework/system/NqApplicationLink.h"

#include <utility>

namespace {

TNqApplicationLink& Link() {
  static TNqApplicationLink link;
  return link;
}

}  // namespace

const TNqApplicationLink& ApplicationLink() { return Link(); }

void SetApplicationLink(TNqApplicationLink link) { Link() = std::move(link); }
