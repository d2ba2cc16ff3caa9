#include "documents/invoices/DanfeTrace.h"

namespace {

String& PassoDaThread() {
  thread_local String passo;
  return passo;
}

}  // namespace

void RegistraPassoDanfe(StringView label) { PassoDaThread().assign(label); }

const String& PassoAtualDanfe() { return PassoDaThread(); }

void LimpaPassoDanfe() noexcept { String().swap(PassoDaThread()); }
