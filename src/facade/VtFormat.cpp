#include "facade/VtFormat.h"

#include <algorithm>
#include <utility>

#include "framework/system/NqStrUtils.h"
#include "framework/system/NqUtils.h"

TCodeFormat FormatoCES(u"9.99.999.9999");
TCodeFormat FormatoCRD(u"9.99.999.9999");
TCodeFormat FormatoCRS(u"999.999.99.99");
TCodeFormat FormatoAPU(u"9.99.999.9999");

namespace {

constexpr StringView kMaskTail = u";0; ";

// The edit-mask body of the display layout, as far as `codeLength` characters reach (the
// whole layout when codeLength is negative).
String DisplayMaskBody(StringView layout, int codeLength) {
  String mask;
  int used = 0;
  for (Char c : layout) {
    if (codeLength >= 0 && used >= codeLength) break;
    if (c == u'9') {
      mask += u'9';
      ++used;
    } else {
      mask += u'\\';
      mask += c;
    }
  }
  return mask;
}

}  // namespace

int TCodeFormat::CountCorings(StringView aMask) {
  return static_cast<int>(std::count(aMask.begin(), aMask.end(), u'9'));
}

String TCodeFormat::DisplayMask() const { return DisplayMaskBody(DisplayFormat, -1) + String(kMaskTail); }

String TCodeFormat::DisplayMaskOf(StringView aCode) const {
  return DisplayMaskBody(DisplayFormat, static_cast<int>(aCode.size())) + String(kMaskTail);
}

String TCodeFormat::DisplayOf(StringView aCode) const {
  String result;
  std::size_t j = 0;
  for (std::size_t i = 0; i < DisplayFormat.size() && j < aCode.size(); ++i)
    result += DisplayFormat[i] == u'9' ? aCode[j++] : DisplayFormat[i];
  return result;
}

String TCodeFormat::EditMask() const {
  return RepeatChar(u'9', CountCorings(GroupFormat)) + String(kMaskTail);
}

String TCodeFormat::Format(StringView aCode) const {
  const StringView layout = GroupFormat;
  String result;
  std::size_t i = 0, j = 0;
  while (i < layout.size()) {
    while (i < layout.size() && layout[i] != u'9') ++i;
    String taken;
    int width = 0;
    for (; i < layout.size() && layout[i] == u'9'; ++i, ++width)
      if (j < aCode.size()) taken += aCode[j++];
    if (taken.empty()) break;
    result += ZeroPadInt(SafeStrToInt(taken), width);
  }
  // A code longer than the layout is never cut: what the levels leave follows as it stands.
  return result + String(aCode.substr(std::min(j, aCode.size())));
}

int TCodeFormat::LevelCount(StringView aCode) const {
  const StringView layout = GroupFormat;
  int count = 0;
  std::size_t i = 0, j = 0;
  while (i < layout.size() && j < aCode.size()) {
    if (layout[i] == u'9') {
      ++count;
      // The whole run counts as the level, even when the code ends inside it.
      for (; i < layout.size() && layout[i] == u'9'; ++i) ++j;
    } else {
      ++i;
    }
  }
  return count;
}

String TCodeFormat::Levels(StringView aCode, int aCount) const {
  const StringView layout = GroupFormat;
  String result;
  std::size_t i = 0, j = 0;
  // Once the layout is used up no level takes anything more.
  for (int level = 0; level < aCount && j < aCode.size() && i < layout.size(); ++level) {
    for (; i < layout.size() && layout[i] == u'9' && j < aCode.size(); ++i) result += aCode[j++];
    ++i;  // the separator
  }
  return result;
}

int TCodeFormat::MaxLevels() const {
  int count = 0;
  Char previous = 0;
  for (Char c : GroupFormat) {
    if (c == u'9' && previous != u'9') ++count;
    previous = c;
  }
  return count;
}

int TCodeFormat::MaxDigits() const { return CountCorings(GroupFormat); }

String TCodeFormat::MotherOf(StringView aCode) const {
  const int levels = LevelCount(aCode);
  return levels > 1 ? Levels(aCode, levels - 1) : String();
}

bool TCodeFormat::IsValid(StringView aCode) const { return static_cast<int>(aCode.size()) <= MaxDigits(); }

bool TCodeFormat::IsParent(StringView aCodePai, StringView aCodeSon) const {
  if (aCodePai == aCodeSon) return true;
  // Up the chain of parents; each parent is shorter than its child, so the walk ends.
  String child(aCodeSon);
  String mother = MotherOf(child);
  for (;;) {
    if (mother == aCodePai) return true;
    if (mother.empty() || mother.size() >= child.size()) return false;
    child = std::move(mother);
    mother = MotherOf(child);
  }
}

bool TCodeFormat::ValidMask(StringView aMask) {
  const String mask = TrimSpaces(aMask);
  return std::all_of(mask.begin(), mask.end(), [](Char c) { return StringView(u"9Xx.-/").find(c) != StringView::npos; });
}

String TCodeFormat::Edentation(StringView aCode) const {
  if (aCode.empty()) return String();
  return Spaces((LevelCount(aCode) - 1) * 3);
}
