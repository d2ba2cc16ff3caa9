// libFuzzer target: the report formula language. The input, read as UTF-8 (bytes that are not
// UTF-8 as Windows-1252), is evaluated by a parser whose owner holds a panel, with a named value
// and two user functions (one recursive), and is then declared as a user function. A hostile
// formula may only raise the engine's exceptions (language errors, variant and arithmetic
// errors, list bounds, property conversions); deep nesting and endless recursion must end in an
// error, not in a crash.
// Build and run with FUZZ_TARGETS=formula_fuzz fuzz/run.sh 600.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Exceptions.h"
#include "reports/engine/RpParser.h"
#include "reports/engine/RpProperties.h"
#include "reports/engine/RpSites.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  String text;
  try {
    text = Utf8ToString(bytes);
  } catch (const std::exception&) {
    text = Win1252ToString(bytes);
  }
  RegisterRpProperties();
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* panel = new TRpPanel(owner.get());
  panel->SetName(u"pnl");
  auto* parser = new TRpExpressionParser(owner.get());
  parser->CreateValue(u"x", Variant(2));
  parser->CreateFunction(u"sq(a)", u"a * a");
  parser->CreateFunction(u"f(n)", u"if(n < 1, 0, f(n - 1) + 1)");
  try {
    parser->Evaluate(text);
  } catch (const Exception&) {
    // Errors of the language and of the values are what bad formulas give.
  }
  try {
    parser->CreateFunction(u"g(p, q)", text)->Evaluate(TRpParserArgs{Variant(1), Variant(u"a")});
  } catch (const Exception&) {
    // As above.
  }
  return 0;
}
