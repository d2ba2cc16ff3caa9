#include "documents/invoices/DanfeTrace.h"

namespace {

// The thread's step lives on the heap behind a plain thread-local pointer. A second thread-local
// object frees it when the thread ends and empties the pointer, so that the library's unload,
// which runs after the main thread's thread storage was destroyed, finds nothing to free twice.
thread_local String* tPasso = nullptr;

struct Liberador {
  ~Liberador() {
    delete tPasso;
    tPasso = nullptr;
  }
};
thread_local Liberador tLiberador;

}  // namespace

void RegistraPassoDanfe(StringView label) {
  if (!tPasso) {
    (void)&tLiberador;  // constructed for this thread: it frees the step when the thread ends
    tPasso = new String();
  }
  tPasso->assign(label);
}

const String& PassoAtualDanfe() {
  static const String* const vazio = new String();
  return tPasso ? *tPasso : *vazio;
}

void LimpaPassoDanfe() noexcept {
  delete tPasso;
  tPasso = nullptr;
}
