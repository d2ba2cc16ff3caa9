/*
 * Answers interface queries at run time through a process-wide table from interface ids to
 * functions that cast an object to that interface. Registration fills the table, a lookup tries
 * the casters of an id until one fits, and the counted base object adds a reference when the
 * lookup succeeds. Ids also convert to and from their braced text here.
 */
#include "platform/Interfaces.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

struct InterfaceTable {
  std::mutex mutex;
  // Equal ids keep their insertion order, so the interface registered first is tried first.
  std::multimap<TGUID, TInterfaceCaster> casters;
};

InterfaceTable& Table() {
  // Built on first use, so registrations made by static initializers find a ready table whatever
  // order those run in.
  static InterfaceTable table;
  return table;
}

int HexValue(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

bool ParseHex(StringView s, std::size_t at, int digits, std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < digits; ++i) {
    int v = HexValue(s[at + i]);
    if (v < 0) return false;
    out = out * 16 + static_cast<std::uint32_t>(v);
  }
  return true;
}

}  // namespace

String GUIDToString(const TGUID& g) {
  String s = u"{" + IntToHex(g.D1, 8) + u"-" + IntToHex(g.D2, 4) + u"-" + IntToHex(g.D3, 4) + u"-" +
             IntToHex(g.D4[0], 2) + IntToHex(g.D4[1], 2) + u"-";
  for (int i = 2; i < 8; ++i) s += IntToHex(g.D4[i], 2);
  return s + u"}";
}

TGUID StringToGUID(StringView text) {
  TGUID g;
  bool ok = text.size() == 38 && text[0] == u'{' && text[9] == u'-' && text[14] == u'-' &&
            text[19] == u'-' && text[24] == u'-' && text[37] == u'}';
  std::uint32_t v = 0;
  ok = ok && ParseHex(text, 1, 8, g.D1);
  ok = ok && ParseHex(text, 10, 4, v);
  g.D2 = static_cast<std::uint16_t>(v);
  ok = ok && ParseHex(text, 15, 4, v);
  g.D3 = static_cast<std::uint16_t>(v);
  for (int i = 0; ok && i < 8; ++i) {
    // The hyphen at 24 splits the bytes: 0 and 1 start at 20 and 22, 2 to 7 at 25 to 35.
    std::size_t at = i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2);
    ok = ParseHex(text, at, 2, v);
    g.D4[i] = static_cast<std::uint8_t>(v);
  }
  if (!ok) throw EConvertError(u"'%s' is not a valid GUID value", {text});
  return g;
}

bool RegisterInterfaceId(const TGUID& iid, TInterfaceCaster caster) {
  InterfaceTable& t = Table();
  std::lock_guard lock(t.mutex);
  auto [first, last] = t.casters.equal_range(iid);
  for (auto it = first; it != last; ++it)
    if (it->second == caster) return true;
  t.casters.emplace(iid, caster);
  return true;
}

void* FindInterface(IInterface* obj, const TGUID& iid) {
  if (!obj) return nullptr;
  if (iid == IInterface::IID) return obj;
  // The casters are copied out so that they run without the lock.
  std::vector<TInterfaceCaster> casters;
  {
    InterfaceTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto [first, last] = t.casters.equal_range(iid);
    for (auto it = first; it != last; ++it) casters.push_back(it->second);
  }
  for (TInterfaceCaster caster : casters)
    if (void* found = caster(obj)) return found;
  return nullptr;
}

HRESULT TInterfacedObject::QueryInterface(const TGUID& iid, void** obj) {
  void* found = FindInterface(this, iid);
  if (obj) *obj = found;
  if (!found) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

int TInterfacedObject::AddRef() { return ++refCount_; }

int TInterfacedObject::Release() {
  // The result of the one atomic decrement is kept: only one caller sees 0, and refCount_ is not
  // read after the delete.
  int count = --refCount_;
  if (count == 0) delete this;
  return count;
}
