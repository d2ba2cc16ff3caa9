/*
 * Keeps one process-wide table of published classes and answers which properties an object has,
 * then reads, writes and converts their values. Registration appends a class and drops the cached
 * lists; the next lookup for an object's dynamic type rebuilds its list from the classes it is an
 * instance of, and later lookups reuse it. A shared mutex guards both the table and the cache,
 * while getters and setters run outside it. Text forms of enumerations and sets are turned into
 * ordinals and masks before they reach the setter.
 */
#include "platform/PropertyRegistry.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/Component.h"
#include "platform/Strings.h"

namespace {

struct Registry {
  std::shared_mutex mutex;
  // Held by unique_ptr so that growing the vector leaves each entry in place: cached lists and
  // callers keep raw pointers to the entries and their properties.
  std::vector<std::unique_ptr<TPublishedClassInfo>> classes;  // registration order
  // Resolved property lists by the dynamic type of the objects asked about.
  // Registering a class drops them; a caller may still hold an older list.
  std::unordered_map<std::type_index, std::shared_ptr<const std::vector<const TPropInfo*>>> lists;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The caller must hold the registry's mutex, shared or exclusive, as for the other functions
// ending in Locked.
const TPublishedClassInfo* FindLocked(const Registry& r, StringView className) {
  for (const auto& c : r.classes)
    if (SameText(c->ClassName, className)) return c.get();
  return nullptr;
}

// Number of registered ancestors; bounded by the class count, so a parent loop cannot hang.
int DepthLocked(const Registry& r, const TPublishedClassInfo* info) {
  int depth = 0;
  for (const TPublishedClassInfo* p = FindLocked(r, info->ParentName); p && depth < static_cast<int>(r.classes.size());
       p = FindLocked(r, p->ParentName))
    ++depth;
  return depth;
}

// Sorting by depth puts ancestors before descendants, so a later declaration of the same name is
// the more derived one. The sort is stable, so classes of equal depth stay in registration order.
std::vector<const TPropInfo*> BuildLocked(const Registry& r, const TObject& object) {
  std::vector<std::pair<int, const TPublishedClassInfo*>> matching;
  for (const auto& c : r.classes)
    if (c->IsInstance(object)) matching.emplace_back(DepthLocked(r, c.get()), c.get());
  std::stable_sort(matching.begin(), matching.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const TPropInfo*> list;
  for (const auto& [depth, info] : matching) {
    for (const TPropInfo& p : info->Properties) {
      auto same = std::find_if(list.begin(), list.end(), [&](const TPropInfo* q) { return SameText(q->Name, p.Name); });
      // The overriding property takes the ancestor's slot, so the name appears once and keeps its
      // earlier position.
      if (same != list.end()) *same = &p;
      else list.push_back(&p);
    }
  }
  return list;
}

// Hits need only the shared lock. Returning a shared_ptr keeps the list alive for the caller even
// if a registration clears the cache meanwhile.
std::shared_ptr<const std::vector<const TPropInfo*>> ListOf(const TObject& object) {
  Registry& r = TheRegistry();
  const std::type_index type(typeid(object));
  {
    std::shared_lock lock(r.mutex);
    auto it = r.lists.find(type);
    if (it != r.lists.end()) return it->second;
  }
  std::unique_lock lock(r.mutex);
  // Another thread may have built the list between the release of the shared lock and this
  // exclusive one, so look again before building.
  auto it = r.lists.find(type);
  if (it == r.lists.end())
    it = r.lists.emplace(type, std::make_shared<const std::vector<const TPropInfo*>>(BuildLocked(r, object))).first;
  return it->second;
}

[[noreturn]] void RaiseElement(StringView text) {
  throw EPropertyConvertError(u"Invalid property element: " + String(text));
}

void CheckKind(const TPropInfo& prop, TPropKind kind) {
  if (prop.Kind != kind) throw EPropertyError(u"Property " + prop.Name + u" is not of type " + prop.TypeName);
}

}  // namespace

bool RegisterPublishedClass(TPublishedClassInfo info) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.mutex);
  if (FindLocked(r, info.ClassName)) return false;
  r.classes.push_back(std::make_unique<TPublishedClassInfo>(std::move(info)));
  // A cached list could lack the new class's properties, so all are rebuilt on demand.
  r.lists.clear();
  return true;
}

const TPublishedClassInfo* FindPublishedClass(StringView className) {
  Registry& r = TheRegistry();
  std::shared_lock lock(r.mutex);
  return FindLocked(r, className);
}

// The pointer stays valid after the list is released, because it refers to the registered class's
// entry, which is not removed.
const TPropInfo* GetPropInfo(const TObject& object, StringView name) {
  const auto list = ListOf(object);
  for (const TPropInfo* p : *list)
    if (SameText(p->Name, name)) return p;
  return nullptr;
}

std::vector<const TPropInfo*> GetPropList(const TObject& object) { return *ListOf(object); }

void RegisterComponentProperties() {
  static std::once_flag once;
  std::call_once(once, [] {
    TPublishedClass<TComponent>(u"TComponent", u"TPersistent")
        .Text(u"Name", &TComponent::Name, &TComponent::SetName)
        .Integer(u"Tag", &TComponent::Tag, &TComponent::SetTag)
        .Register();
  });
}

Variant TPropInfo::GetValue(const TObject& object) const {
  if (!Get) throw EPropertyError(u"Property " + Name + u" has no value");
  return Get(object);
}

void TPropInfo::SetValue(TObject& object, const Variant& value) const {
  if (!Set) {
    if (Kind == TPropKind::Class || Kind == TPropKind::Method) throw EPropertyError(u"Property " + Name + u" has no value");
    throw EPropertyError(u"Property " + Name + u" is read-only");
  }
  if (Kind == TPropKind::Enumeration) {
    // A Boolean value is the ordinal of False or True, not -1.
    const int ordinal = value.Kind() == VarKind::Boolean ? (value.ToBool() ? 1 : 0) : value.ToInt32();
    // Checked before the setter runs, so an ordinal without an identifier never reaches the
    // object: with three names, 0 to 2 pass and 3 raises.
    if (ordinal < 0 || ordinal >= static_cast<int>(Names.size())) RaiseElement(IntToStr(ordinal));
    Set(object, Variant(ordinal));
    return;
  }
  Set(object, value);
}

String TPropInfo::EnumName(int ordinal) const {
  if (ordinal < 0 || ordinal >= static_cast<int>(Names.size())) return {};
  return Names[static_cast<std::size_t>(ordinal)];
}

int TPropInfo::EnumValue(StringView name) const {
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (SameText(Names[i], name)) return static_cast<int>(i);
  return -1;
}

// Bits without a name are skipped: with names a, b, c, mask 5 gives "a,c", and so does mask 13.
String TPropInfo::SetToString(int mask) const {
  String text;
  for (std::size_t i = 0; i < Names.size() && i < 32; ++i) {
    if ((static_cast<unsigned>(mask) & (1u << i)) == 0) continue;
    if (!text.empty()) text += u",";
    text += Names[i];
  }
  return text;
}

int TPropInfo::StringToSet(StringView text) const {
  String s = Trim(text);
  if (!s.empty() && s.front() == u'[') s.erase(0, 1);
  if (!s.empty() && s.back() == u']') s.pop_back();
  unsigned mask = 0;
  std::size_t start = 0;
  // The bound includes s.size(), so the empty piece after a final comma is visited too. It is
  // accepted, as is empty text, which gives mask 0; "a,,b" and ",a" raise. With a and b as
  // ordinals 0 and 1, "[a, b]" gives 1 | 2 = 3.
  while (start <= s.size()) {
    std::size_t end = s.find(u',', start);
    if (end == String::npos) end = s.size();
    const String member = Trim(StringView(s).substr(start, end - start));
    if (!member.empty()) {
      const int ordinal = EnumValue(member);
      // The mask has 32 bits, so a member with a higher ordinal is refused like an unknown one.
      if (ordinal < 0 || ordinal >= 32) RaiseElement(member);
      mask |= 1u << ordinal;
    } else if (end < s.size()) {
      RaiseElement(s);  // an empty member between commas
    }
    start = end + 1;
  }
  return static_cast<int>(mask);
}

String GetEnumProp(const TObject& object, const TPropInfo& prop) {
  CheckKind(prop, TPropKind::Enumeration);
  return prop.EnumName(prop.GetValue(object).ToInt32());
}

void SetEnumProp(TObject& object, const TPropInfo& prop, StringView name) {
  CheckKind(prop, TPropKind::Enumeration);
  const int ordinal = prop.EnumValue(Trim(name));
  // EnumValue reports an unknown name as -1; raising here puts the caller's text in the message
  // instead of that number.
  if (ordinal < 0) RaiseElement(name);
  prop.SetValue(object, Variant(ordinal));
}

String GetSetProp(const TObject& object, const TPropInfo& prop) {
  CheckKind(prop, TPropKind::Set);
  return prop.SetToString(prop.GetValue(object).ToInt32());
}

void SetSetProp(TObject& object, const TPropInfo& prop, StringView text) {
  CheckKind(prop, TPropKind::Set);
  // The text is converted in full before the setter is called, so a bad member leaves the object
  // unchanged.
  prop.SetValue(object, Variant(prop.StringToSet(text)));
}
