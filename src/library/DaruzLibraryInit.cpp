// Linked after every archive of the library (see CMakeLists.txt): the loader runs the static
// initialisers in link order, so the start-up steps run after every other one of the library.
#include "library/DaruzLibrary.h"

namespace {

// Built when the library is loaded, after every other static object of the library; destroyed
// before any of them, when the host unloads the library (dlclose) or else at process exit. Its
// destructor is registered as every static object's is, tied to this library, so it runs while
// the library's code and objects are still there (a bare exit handler would be called after an
// unload, into code no longer mapped).
struct LibraryLifetime {
  LibraryLifetime() { DaruzLibraryLoad(); }
  ~LibraryLifetime() { DaruzLibraryUnload(); }
  LibraryLifetime(const LibraryLifetime&) = delete;
  LibraryLifetime& operator=(const LibraryLifetime&) = delete;
};

const LibraryLifetime lifetime;

}  // namespace
