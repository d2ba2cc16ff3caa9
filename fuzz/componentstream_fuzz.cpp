// libFuzzer target: the component-stream reader over a form resource given as bytes, read into
// a form. Nesting, counts and texts are capped and every length is checked against the bytes
// left, so no input may hang, overflow the stack or allocate past the caps; anything malformed
// or unknown raises.
// Build and run with FUZZ_TARGETS=componentstream_fuzz fuzz/run.sh 600.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ComponentStream.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UiProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterUiProperties();
    RegisterComponentClass({u"TPanel", u"TWinControl", &CreateComponentOf<TPanel>, {}});
    RegisterComponentClass({u"TLabel", u"TControl", &CreateComponentOf<TLabel>, {}});
  });
  TBytesStream stream(TBytes(data, data + size));
  TForm root(nullptr);
  std::vector<TComponent*> loaded;
  try {
    ReadComponentStream(stream, &root, loaded);
    for (TComponent* component : loaded) component->Loaded();
  } catch (const Exception&) {
  }
  return 0;
}
