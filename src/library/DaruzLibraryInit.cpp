// Linked after every archive of the library (see CMakeLists.txt): the loader runs constructors in
// link order, so the start-up steps run after every static initialiser of the library.
#include <cstdlib>

#include "library/DaruzLibrary.h"

namespace {

void OnUnload() { DaruzLibraryUnload(); }

__attribute__((constructor)) void OnLoad() {
  DaruzLibraryLoad();
  // Exit handlers run last registered first, at process exit as when the library is unloaded:
  // registered now, the unload steps run before any static object of the library is destroyed.
  std::atexit(OnUnload);
}

}  // namespace
