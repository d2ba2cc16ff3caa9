/*
 * Holds JSON as a tree of owned nodes, with typed access by position or name, and turns it into
 * text and back. Containers own their children through unique_ptr and hand out raw pointers that
 * last as long as the child stays in place. An object stores its members in order, each a name
 * with a value, and can keep a balanced tree from name to position beside them; whatever moves
 * members must bring that tree up to date. GenerateText walks the nodes by SelfType, and ParseText
 * builds them by recursive descent, giving null for text it cannot read.
 */
#include "framework/system/NqJSON.h"

#include <cmath>
#include <string>

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

[[noreturn]] void RaiseInvalidCast() { throw EInvalidCast(u"Invalid class typecast"); }

// Keeps absent and mistyped apart: a null pointer stays null, so the getters can fall back to a
// default, while a value of another class raises. A JSON null counts as mistyped, because
// TNqJSONnull is a real node: getInt on it raises and does not give 0.
template <class T>
T* CastValue(TNqJSONbase* value) {
  if (value == nullptr) return nullptr;
  auto* typed = dynamic_cast<T*>(value);
  if (typed == nullptr) RaiseInvalidCast();
  return typed;
}

// Number settings of the process with "." as the decimal separator.
TFormatSettings PointSettings() {
  // A copy, so the process-wide settings stay as they are.
  TFormatSettings fs = FormatSettings;
  // With a decimal comma the list [1.5] would be written as [1,5] and read back as two numbers.
  fs.DecimalSeparator = u'.';
  // Keeps the two separators different where the process groups thousands with a point.
  fs.ThousandSeparator = u',';
  return fs;
}

}  // namespace

// ---------------------------------------------------------------- base and values

TNqJSONbase::~TNqJSONbase() = default;
// The base answers as a null value without children, so a caller can ask a node for its count or a
// child without checking its type first. What the two base setters are given is dropped.
Variant TNqJSONbase::GetValue() const { return Variant::MakeNull(); }
void TNqJSONbase::SetValue(const Variant&) {}
TNqJSONbase* TNqJSONbase::GetChild(int) const { return nullptr; }
void TNqJSONbase::SetChild(int, std::unique_ptr<TNqJSONbase>) {}
int TNqJSONbase::GetCount() const { return 0; }
TNqJSONtypes TNqJSONbase::SelfType() const { return jsBase; }
String TNqJSONbase::SelfTypeName() const { return JSONTypeName(SelfType()); }

String JSONTypeName(TNqJSONtypes t) {
  switch (t) {
    case jsBase: return u"jsBase";
    case jsNumber: return u"jsNumber";
    case jsString: return u"jsString";
    case jsBoolean: return u"jsBoolean";
    case jsNull: return u"jsNull";
    case jsList: return u"jsList";
    case jsObject: return u"jsObject";
  }
  return String();
}

std::unique_ptr<TNqJSONnumber> TNqJSONnumber::Generate(double value) {
  return std::make_unique<TNqJSONnumber>(value);
}
Variant TNqJSONnumber::GetValue() const { return Variant(FValue); }
// The new value is converted to the node's own kind; setting a value never changes the node's
// type.
void TNqJSONnumber::SetValue(const Variant& value) { FValue = value.ToDouble(); }

std::unique_ptr<TNqJSONstring> TNqJSONstring::Generate(const String& value) {
  return std::make_unique<TNqJSONstring>(value);
}
Variant TNqJSONstring::GetValue() const { return Variant(FValue); }
void TNqJSONstring::SetValue(const Variant& value) { FValue = value.ToString(); }

std::unique_ptr<TNqJSONboolean> TNqJSONboolean::Generate(bool value) {
  return std::make_unique<TNqJSONboolean>(value);
}
Variant TNqJSONboolean::GetValue() const { return Variant(FValue); }
void TNqJSONboolean::SetValue(const Variant& value) { FValue = value.ToBool(); }

std::unique_ptr<TNqJSONnull> TNqJSONnull::Generate() { return std::make_unique<TNqJSONnull>(); }
Variant TNqJSONnull::GetValue() const { return Variant::MakeNull(); }

// ---------------------------------------------------------------- lists

TNqJSONcustomlist::~TNqJSONcustomlist() {
  // Last child first, as the children were built.
  while (!fList.empty()) fList.pop_back();
}

TNqJSONbase* TNqJSONcustomlist::GetChild(int idx) const {
  if (idx < 0 || idx >= GetCount()) return nullptr;
  return fList[static_cast<std::size_t>(idx)].get();
}

// Fills an existing place only and never lengthens the list; a value for a position out of range
// is freed. The assignment frees the old child, so pointers to it end here.
void TNqJSONcustomlist::SetChild(int idx, std::unique_ptr<TNqJSONbase> value) {
  if (idx < 0 || idx >= GetCount()) return;
  auto& slot = fList[static_cast<std::size_t>(idx)];
  // The slot and the parameter would both own the same node; without the release, the parameter's
  // destructor would free the stored child.
  if (slot.get() == value.get()) {
    (void)value.release();  // already ours
    return;
  }
  slot = std::move(value);
}

int TNqJSONcustomlist::GetCount() const { return static_cast<int>(fList.size()); }

// List elements have no names, so the position serves as one: the third element is called "2".
TNqJSONbase* TNqJSONcustomlist::ElementAt(int idx, String& name) const {
  name = IntToStr(idx);
  return GetChild(idx);
}

// Gives the new position, or -1 for null. Appending leaves earlier positions as they were, which
// is why an object needs just one new index entry for it.
int TNqJSONcustomlist::AddChild(std::unique_ptr<TNqJSONbase> item) {
  if (!item) return -1;
  fList.push_back(std::move(item));
  return GetCount() - 1;
}

// Frees the child and moves the later ones down by one, so positions beyond idx that a caller has
// kept no longer fit.
void TNqJSONcustomlist::DeleteChild(int idx) {
  if (idx < 0 || idx >= GetCount()) return;
  fList.erase(fList.begin() + idx);
}

int TNqJSONcustomlist::IndexOfChild(const TNqJSONbase* item) const {
  for (int i = 0; i < GetCount(); ++i)
    if (fList[static_cast<std::size_t>(i)].get() == item) return i;
  return -1;
}

TNqJSONbase* TNqJSONcustomlist::ValueAt(int idx) const { return GetChild(idx); }

// Cuts towards zero before the range test: 3.9 gives 3, -3.9 gives -3, and 2147483647.5 still
// passes as 2147483647, whereas 2147483648 raises. An absent value gives 0.
int TNqJSONcustomlist::getInt(int idx) const {
  auto* n = CastValue<TNqJSONnumber>(ValueAt(idx));
  if (n == nullptr) return 0;
  const double t = std::trunc(n->Number());
  // Outside the 32-bit range (or NaN) the truncation has no integer result.
  if (!(t >= -2147483648.0 && t <= 2147483647.0))
    throw EInvalidOp(u"Invalid floating point operation");
  return static_cast<int>(t);
}

String TNqJSONcustomlist::getString(int idx) const {
  auto* s = CastValue<TNqJSONstring>(ValueAt(idx));
  return s ? s->Text() : String();
}

String TNqJSONcustomlist::getWideString(int idx) const { return getString(idx); }

double TNqJSONcustomlist::getDouble(int idx) const {
  auto* n = CastValue<TNqJSONnumber>(ValueAt(idx));
  return n ? n->Number() : 0.0;
}

bool TNqJSONcustomlist::getBoolean(int idx) const {
  auto* b = CastValue<TNqJSONboolean>(ValueAt(idx));
  return b ? b->Boolean() : false;
}

TNqJSONObject* TNqJSONcustomlist::getObject(int idx) const {
  return CastValue<TNqJSONObject>(ValueAt(idx));
}

void TNqJSONcustomlist::ForEach(const TNqJSONFuncEnum& fnCallBack, void* pUserData) const {
  if (!fnCallBack) return;
  bool cont = true;
  // The count is taken once, so elements the callback appends are not visited. If it removes some,
  // ElementAt gives null for the places past the end and they are passed over.
  const int count = GetCount();
  for (int i = 0; i < count && cont; ++i) {
    String name;
    TNqJSONbase* el = ElementAt(i, name);
    if (el != nullptr) fnCallBack(name, el, pUserData, cont);
  }
}

std::unique_ptr<TNqJSONlist> TNqJSONlist::Generate() { return std::make_unique<TNqJSONlist>(); }

int TNqJSONlist::Add(std::unique_ptr<TNqJSONbase> obj) { return AddChild(std::move(obj)); }
int TNqJSONlist::Add(bool value) { return AddChild(TNqJSONboolean::Generate(value)); }
int TNqJSONlist::Add(double nmb) { return AddChild(TNqJSONnumber::Generate(nmb)); }
// An int needs its own overload: with bool and double to choose from, the call would be ambiguous.
// The double that is stored holds every 32-bit value exactly.
int TNqJSONlist::Add(int inmb) { return AddChild(TNqJSONnumber::Generate(inmb)); }
int TNqJSONlist::Add(const String& s) { return AddChild(TNqJSONstring::Generate(s)); }
// Catches string literals, which would otherwise go to Add(bool), since a pointer converts to bool
// in preference to a class constructor. Null is stored as an empty string.
int TNqJSONlist::Add(const Char* s) { return Add(String(s ? s : u"")); }

// The list owns the new object; the returned pointer is for filling it and is valid while the
// object stays in the list. The name is ignored.
TNqJSONObject* TNqJSONlist::AddObject(const String&) {
  auto obj = TNqJSONObject::Generate(true);
  TNqJSONObject* result = obj.get();
  AddChild(std::move(obj));
  return result;
}

void TNqJSONlist::Delete(int idx) { DeleteChild(idx); }
int TNqJSONlist::IndexOf(const TNqJSONbase* obj) const { return IndexOfChild(obj); }

// ---------------------------------------------------------------- members and objects

std::unique_ptr<TNqJSONobjectmethod> TNqJSONobjectmethod::Generate(
    const String& aname, std::unique_ptr<TNqJSONbase> aobj) {
  return std::make_unique<TNqJSONobjectmethod>(aname, std::move(aobj));
}

// The caller becomes the owner of the old value and frees it by dropping the result.
std::unique_ptr<TNqJSONbase> TNqJSONobjectmethod::ReplaceValue(std::unique_ptr<TNqJSONbase> value) {
  if (value.get() == FValue.get()) {
    (void)value.release();  // same value: nothing changes hands
    return nullptr;
  }
  std::unique_ptr<TNqJSONbase> old = std::move(FValue);
  FValue = std::move(value);
  return old;
}

std::unique_ptr<TNqJSONObject> TNqJSONObject::Generate(bool AUseHash) {
  return std::make_unique<TNqJSONObject>(AUseHash);
}

// Null both for a position out of range and for a bare value that is no member. Lookups rely on
// this: an unknown name gives position -1, which ends here as null.
const TNqJSONobjectmethod* TNqJSONObject::MemberAt(int idx) const {
  return dynamic_cast<const TNqJSONobjectmethod*>(GetChild(idx));
}

TNqJSONbase* TNqJSONObject::ElementAt(int idx, String& name) const {
  const TNqJSONobjectmethod* m = MemberAt(idx);
  if (m == nullptr) {
    name.clear();
    return GetChild(idx);
  }
  name = m->Name();
  return m->ObjValue();
}

// Members with the same name are all stored, but the index refuses the later ones: with "a" at 0
// and again at 3, a lookup goes on giving 0, just as the linear search does.
int TNqJSONObject::Add(const String& aname, std::unique_ptr<TNqJSONbase> aobj) {
  if (!aobj) return -1;
  const int idx = AddChild(TNqJSONobjectmethod::Generate(aname, std::move(aobj)));
  if (FUseHash) ht.Insert(aname, idx);
  return idx;
}

int TNqJSONObject::Add(const String& aname, bool value) {
  return Add(aname, TNqJSONboolean::Generate(value));
}
int TNqJSONObject::Add(const String& aname, double nmb) {
  return Add(aname, TNqJSONnumber::Generate(nmb));
}
int TNqJSONObject::Add(const String& aname, int inmb) {
  return Add(aname, TNqJSONnumber::Generate(inmb));
}
int TNqJSONObject::Add(const String& aname, const String& s) {
  return Add(aname, TNqJSONstring::Generate(s));
}
int TNqJSONObject::Add(const String& aname, const Char* s) {
  return Add(aname, String(s ? s : u""));
}

TNqJSONObject* TNqJSONObject::AddObject(const String& aname) {
  auto obj = Generate(true);
  TNqJSONObject* result = obj.get();
  Add(aname, std::move(obj));
  return result;
}

void TNqJSONObject::Delete(int idx) {
  if (idx < 0 || idx >= GetCount()) return;
  DeleteChild(idx);
  // Later members have moved down by one, and another member of the deleted name may now be the
  // first, so the index is built anew, after the removal and not before it.
  if (FUseHash) RebuildIndex();
}

// Every name maps to the first position that holds it, as a search from the start finds.
void TNqJSONObject::RebuildIndex() {
  ht.Clear();
  for (int i = 0; i < GetCount(); ++i)
    if (const TNqJSONobjectmethod* m = MemberAt(i)) ht.Insert(m->Name(), i);
}

int TNqJSONObject::IndexOfName(const String& aname) const {
  if (FUseHash) return ht.IndexOf(aname);
  for (int i = 0; i < GetCount(); ++i) {
    const TNqJSONobjectmethod* m = MemberAt(i);
    if (m != nullptr && m->Name() == aname) return i;
  }
  return -1;
}

// Compares the members' values, not the member nodes that the list itself holds; those are what
// IndexOfChild finds.
int TNqJSONObject::IndexOfObject(const TNqJSONbase* aobj) const {
  for (int i = 0; i < GetCount(); ++i) {
    const TNqJSONobjectmethod* m = MemberAt(i);
    if (m != nullptr && m->ObjValue() == aobj) return i;
  }
  return -1;
}

TNqJSONbase* TNqJSONObject::GetField(const String& nm) const {
  const TNqJSONobjectmethod* m = MemberAt(IndexOfName(nm));
  return m ? m->ObjValue() : nullptr;
}

// Replaces the value of an existing field and returns the old one; an unknown name adds no field.
// Name and position stay the same, so the index needs no change.
std::unique_ptr<TNqJSONbase> TNqJSONObject::SetField(const String& nm,
                                                     std::unique_ptr<TNqJSONbase> value) {
  auto* m = const_cast<TNqJSONobjectmethod*>(MemberAt(IndexOfName(nm)));
  if (m == nullptr) return nullptr;  // value is dropped: nobody else would own it
  return m->ReplaceValue(std::move(value));
}

String TNqJSONObject::NameOf(int idx) const {
  const TNqJSONobjectmethod* m = MemberAt(idx);
  return m ? m->Name() : String();
}

// Goes from position to name and from name to value, so where names repeat, each of their
// positions gives the first one's value. A member with an empty name gives null.
TNqJSONbase* TNqJSONObject::GetFieldByIndex(int idx) const {
  const String nm = NameOf(idx);
  if (nm.empty()) return nullptr;
  return GetField(nm);
}

std::unique_ptr<TNqJSONbase> TNqJSONObject::SetFieldByIndex(int idx,
                                                            std::unique_ptr<TNqJSONbase> value) {
  return SetField(NameOf(idx), std::move(value));
}

TNqJSONbase* TNqJSONObject::ValueAt(int idx) const { return GetFieldByIndex(idx); }

// The name becomes a position and the getter by position does the rest; an unknown name travels on
// as -1 and ends in the default.
int TNqJSONObject::getInt(const String& nm) const { return getInt(IndexOfName(nm)); }
String TNqJSONObject::getString(const String& nm) const { return getString(IndexOfName(nm)); }
String TNqJSONObject::getWideString(const String& nm) const {
  return getWideString(IndexOfName(nm));
}
double TNqJSONObject::getDouble(const String& nm) const { return getDouble(IndexOfName(nm)); }
bool TNqJSONObject::getBoolean(const String& nm) const { return getBoolean(IndexOfName(nm)); }

TNqJSONObject* TNqJSONObject::getObject(const String& nm) const {
  return CastValue<TNqJSONObject>(GetField(nm));
}

TNqJSONlist* TNqJSONObject::getList(const String& nm) const {
  return CastValue<TNqJSONlist>(GetField(nm));
}

// ---------------------------------------------------------------- balanced tree

TNqBalTree::TNqBalTree() {
  // One shared sentinel stands for every missing child. It points to itself and has level 0, below
  // any real node, so the code can read t->right->right->level without null checks.
  fbottom = new TNqBalNode{nullptr, nullptr, 0, 0, String()};
  fbottom->left = fbottom;
  fbottom->right = fbottom;
  froot = fbottom;
  fdeleted = fbottom;
  flast = fbottom;
}

TNqBalTree::~TNqBalTree() {
  // The sentinel goes last, since freeing the tree compares links against it.
  Clear();
  delete fbottom;
}

void TNqBalTree::FreeTree(TNqBalNode* t) {
  // Iterative, so that no tree shape can exhaust the stack.
  std::vector<TNqBalNode*> pending;
  if (t != fbottom) pending.push_back(t);
  while (!pending.empty()) {
    TNqBalNode* n = pending.back();
    pending.pop_back();
    if (n->left != fbottom) pending.push_back(n->left);
    if (n->right != fbottom) pending.push_back(n->right);
    delete n;
  }
}

void TNqBalTree::Clear() {
  FreeTree(froot);
  froot = fbottom;
}

// A left child on the node's level is rotated up.
void TNqBalTree::Skew(TNqBalNode*& t) {
  // Skew and Split take the parent's link by reference, so changing t hangs the turned subtree in
  // its place. The sentinel must be left out: its left link is itself, on the same level, and
  // would otherwise look like a case to rotate.
  if (t == fbottom) return;
  if (t->left->level == t->level) {
    TNqBalNode* tmp = t;
    t = t->left;
    tmp->left = t->right;
    t->right = tmp;
  }
}

// A right-right grandchild on the node's level: the right child rotates up, one level higher.
void TNqBalTree::Split(TNqBalNode*& t) {
  if (t == fbottom) return;
  // Inserting "a", "b", "c" gives a chain of right links on level 1; at "a" this test holds, so
  // "b" moves up to level 2 with "a" on its left and "c" on its right.
  if (t->right->right->level == t->level) {
    TNqBalNode* tmp = t;
    t = t->right;
    tmp->right = t->left;
    t->left = tmp;
    ++t->level;
  }
}

// Finds the place by recursion and rebalances on the way back. Skew comes before Split, because a
// left child it turns up can create the run of two right links that Split removes. A name already
// present keeps its stored position, and the result is false.
bool TNqBalTree::InsertAt(TNqBalNode*& t, const String& ws, int x) {
  bool ok;
  if (t == fbottom) {
    t = new TNqBalNode{fbottom, fbottom, 1, x, ws};
    ok = true;
  } else {
    const int c = ws.compare(t->nm);
    if (c < 0)
      ok = InsertAt(t->left, ws, x);
    else if (c > 0)
      ok = InsertAt(t->right, ws, x);
    else
      return false;
  }
  Skew(t);
  Split(t);
  return ok;
}

bool TNqBalTree::Insert(const String& ws, int x) { return InsertAt(froot, ws, x); }

int TNqBalTree::IndexOf(const String& ws) const {
  const TNqBalNode* t = froot;
  while (t != fbottom) {
    // The comparison must be the one InsertAt uses; with another order the search would turn away
    // from names that are stored.
    const int c = ws.compare(t->nm);
    if (c == 0) return t->key;
    t = c < 0 ? t->left : t->right;
  }
  return -1;
}

// Goes down to the bottom even when the name is met on the way. fdeleted keeps the last node where
// the path turned right, the only one that can hold ws, and flast the last node visited. The
// removal itself happens at flast on the way back, and the levels above it are then repaired.
bool TNqBalTree::DeleteAt(TNqBalNode*& t, const String& ws) {
  bool ok = false;
  if (t == fbottom) return false;
  flast = t;
  if (ws.compare(t->nm) < 0) {
    ok = DeleteAt(t->left, ws);
  } else {
    fdeleted = t;
    ok = DeleteAt(t->right, ws);
  }
  if (t == flast && fdeleted != fbottom && ws == fdeleted->nm) {
    // t is the in-order neighbour of the found node: move its entry up and drop t.
    fdeleted->nm = t->nm;
    fdeleted->key = t->key;
    fdeleted = fbottom;
    TNqBalNode* gone = t;
    // t is on the lowest level and has no left child, so its right child or the sentinel can
    // simply take its place.
    t = t->right;
    delete gone;
    flast = fbottom;
    ok = true;
  } else if (t->left->level < t->level - 1 || t->right->level < t->level - 1) {
    // A child two levels down leaves a gap, so t sinks one level and the rotations restore the
    // shape. Deleting "b" from "b" over "a" and "c" moves "c" into the root, lowers it to level 1,
    // and Skew then turns "a" up with "c" on its right.
    --t->level;
    // The sentinel is never altered here: t is still on level 1 or higher, and the sentinel is on
    // 0.
    if (t->right->level > t->level) t->right->level = t->level;
    Skew(t);
    Skew(t->right);
    Skew(t->right->right);
    Split(t);
    Split(t->right);
  }
  return ok;
}

bool TNqBalTree::Delete(const String& ws) {
  fdeleted = fbottom;
  flast = fbottom;
  const bool ok = DeleteAt(froot, ws);
  // The two pointers serve one call only; left set, they could point to nodes that a later call
  // frees.
  fdeleted = fbottom;
  flast = fbottom;
  return ok;
}

String TNqBalTree::counters() const {
  return u"Balanced tree root node level is " + IntToStr(froot->level);
}

// ---------------------------------------------------------------- generator

namespace {

void WriteText(std::string& out, StringView text) {
  static const char kHex[] = "0123456789ABCDEF";
  out.push_back('"');
  // The byte must be unsigned: as a negative char, a byte above 127 would fall into the branch for
  // control characters.
  for (const unsigned char b : StringToUtf8(text)) {
    switch (b) {
      case 8: out += "\\b"; break;
      case 9: out += "\\t"; break;
      case 10: out += "\\n"; break;
      case 12: out += "\\f"; break;
      case 13: out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '/': out += "\\/"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (b < 32) {
          out += "\\u00";
          out.push_back(kHex[b >> 4]);
          out.push_back(kHex[b & 15]);
        } else {
          out.push_back(static_cast<char>(b));
        }
    }
  }
  out.push_back('"');
}

void WriteValue(std::string& out, const TNqJSONbase* obj, const TFormatSettings& fs) {
  if (obj == nullptr) return;
  // The static casts below rest on SelfType, so a node class must return the type that fits its
  // class.
  switch (obj->SelfType()) {
    case jsNumber:
      out += StringToUtf8(FloatToStr(static_cast<const TNqJSONnumber*>(obj)->Number(), fs));
      break;
    case jsString:
      WriteText(out, static_cast<const TNqJSONstring*>(obj)->Text());
      break;
    case jsBoolean:
      out += static_cast<const TNqJSONboolean*>(obj)->Boolean() ? "true" : "false";
      break;
    case jsNull:
      out += "null";
      break;
    case jsList: {
      out.push_back('[');
      for (int i = 0; i < obj->GetCount(); ++i) {
        if (i > 0) out.push_back(',');
        WriteValue(out, obj->GetChild(i), fs);
      }
      out.push_back(']');
      break;
    }
    case jsObject: {
      out.push_back('{');
      for (int i = 0; i < obj->GetCount(); ++i) {
        if (i > 0) out.push_back(',');
        const TNqJSONbase* child = obj->GetChild(i);
        if (auto* m = dynamic_cast<const TNqJSONobjectmethod*>(child)) {
          WriteText(out, m->Name());
          out.push_back(':');
          WriteValue(out, m->ObjValue(), fs);
        } else {
          // A bare value put in by SetChild: written under an empty name.
          WriteText(out, StringView());
          out.push_back(':');
          WriteValue(out, child, fs);
        }
      }
      out.push_back('}');
      break;
    }
    case jsBase:
      break;  // a member or a bare base value has no JSON form of its own
  }
}

// ---------------------------------------------------------------- parser

// Works on the text's Windows-1252 bytes; a failed step leaves no partial value behind
// (the caller frees what it built) and reports false.
class Parser {
 public:
  explicit Parser(std::string bytes) : s_(std::move(bytes)), fs_(PointSettings()) {}

  // depth counts the containers already open. With a MaxDepth of 2, [[1]] is read, but the third
  // bracket of [[[1]]] meets depth 2 and gives null, which bounds the recursion.
  std::unique_ptr<TNqJSONbase> ParseValue(int depth) {
    SkipBlanks();
    if (Match("true")) return TNqJSONboolean::Generate(true);
    if (Match("false")) return TNqJSONboolean::Generate(false);
    if (Match("null")) return TNqJSONnull::Generate();
    // An attempt that finds nothing leaves pos_ where it was, so the next one starts at the same
    // byte.
    if (auto n = ParseNumber()) return n;
    String text;
    if (ParseString(text)) return TNqJSONstring::Generate(text);
    if (Peek() == '[') return depth < TNqJSON::MaxDepth ? ParseList(depth + 1) : nullptr;
    if (Peek() == '{') return depth < TNqJSON::MaxDepth ? ParseObject(depth + 1) : nullptr;
    return nullptr;
  }

 private:
  int Peek() const { return pos_ < s_.size() ? static_cast<unsigned char>(s_[pos_]) : -1; }

  void SkipBlanks() {
    while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= 32) ++pos_;
  }

  bool Match(std::string_view word) {
    // pos_ is at most the size, which compare accepts; at the end it compares an empty rest and
    // the match fails.
    if (s_.compare(pos_, word.size(), word) != 0) return false;
    pos_ += word.size();
    return true;
  }

  static bool IsDigit(int c) { return c >= '0' && c <= '9'; }

  std::size_t SkipDigits(std::size_t p) const {
    while (p < s_.size() && IsDigit(static_cast<unsigned char>(s_[p]))) ++p;
    return p;
  }

  // A sign and leading zeros are accepted, as in +07, but digits are required before and after a
  // point and after an e: .5, 1. and 1e give null. pos_ moves only once the number is complete.
  std::unique_ptr<TNqJSONbase> ParseNumber() {
    std::size_t p = pos_;
    if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
    std::size_t q = SkipDigits(p);
    if (q == p) return nullptr;
    p = q;
    if (p < s_.size() && s_[p] == '.') {
      q = SkipDigits(p + 1);
      if (q == p + 1) return nullptr;
      p = q;
    }
    if (p < s_.size() && (s_[p] == 'e' || s_[p] == 'E')) {
      ++p;
      if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
      q = SkipDigits(p);
      if (q == p) return nullptr;
      p = q;
    }
    const String text = BytesToString(std::string_view(s_).substr(pos_, p - pos_));
    const double value = StrToFloat(text, fs_);  // raises on overflow: the parse fails
    pos_ = p;
    return TNqJSONnumber::Generate(value);
  }

  static int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hexadecimal digits at p, or -1.
  int Hex4(std::size_t p) const {
    if (p + 4 > s_.size()) return -1;
    int v = 0;
    for (std::size_t i = p; i < p + 4; ++i) {
      const int h = HexValue(static_cast<unsigned char>(s_[i]));
      if (h < 0) return -1;
      // For 00E9 the value runs 0, 0, 14 and then 14 * 16 + 9 = 233.
      v = v * 16 + h;
    }
    return v;
  }

  // The first byte carries the length and the top bits, each further byte six bits more: 0xE9
  // becomes C3 A9, and 0x20AC becomes E2 82 AC.
  static void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }

  bool ParseString(String& text) {
    if (Peek() != '"') return false;
    std::size_t p = pos_ + 1;
    std::string bytes;
    while (true) {
      if (p >= s_.size()) return false;  // no closing quote: no text
      const char c = s_[p];
      if (c == '"') break;
      if (c != '\\') {
        bytes.push_back(c);
        ++p;
        continue;
      }
      if (p + 1 >= s_.size()) return false;
      const char e = s_[p + 1];
      p += 2;
      switch (e) {
        case '"': case '/': case '\\': bytes.push_back(e); break;
        case 'b': bytes.push_back('\b'); break;
        case 'f': bytes.push_back('\f'); break;
        case 'n': bytes.push_back('\n'); break;
        case 'r': bytes.push_back('\r'); break;
        case 't': bytes.push_back('\t'); break;
        case 'u': {
          const int code = Hex4(p);
          // Unlike the failures that return false, this one leaves by exception and ends the whole
          // parse.
          if (code < 0) throw EConvertError(u"Invalid \\u escape in JSON text");
          p += 4;
          // A high and a low surrogate escaped one after the other make one character.
          if (code >= 0xD800 && code <= 0xDBFF && p + 6 <= s_.size() && s_[p] == '\\' &&
              s_[p + 1] == 'u') {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If the second
            // escape is no low surrogate, p stays in front of it and the next round reads it by
            // itself.
            const int low = Hex4(p + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
              AppendUtf8(bytes, 0x10000 + ((static_cast<std::uint32_t>(code) - 0xD800) << 10) +
                                    (static_cast<std::uint32_t>(low) - 0xDC00));
              p += 6;
              break;
            }
          }
          AppendUtf8(bytes, static_cast<std::uint32_t>(code));
          break;
        }
        default: break;  // unknown escape: both characters are dropped
      }
    }
    pos_ = p + 1;
    text = Utf8ToString(bytes);
    return true;
  }

  std::unique_ptr<TNqJSONbase> ParseList(int depth) {
    ++pos_;  // "["
    auto list = TNqJSONlist::Generate();
    if (Peek() == ']') {
      ++pos_;
      return list;
    }
    while (true) {
      auto value = ParseValue(depth);
      if (!value) return nullptr;
      list->Add(std::move(value));
      SkipBlanks();
      // The comma is optional: [1 2] gives the same list as [1,2]. The loop still ends, since each
      // round takes a value or fails.
      if (Peek() == ',') ++pos_;
      if (Peek() == ']') {
        ++pos_;
        return list;
      }
    }
  }

  std::unique_ptr<TNqJSONbase> ParseObject(int depth) {
    ++pos_;  // "{"
    auto obj = TNqJSONObject::Generate(true);
    if (Peek() == '}') {
      ++pos_;
      return obj;
    }
    while (true) {
      SkipBlanks();
      String name;
      // Names go through the same escapes and decoding as text values; anything but a quoted name
      // ends the parse.
      if (!ParseString(name)) return nullptr;
      SkipBlanks();
      if (Peek() != ':') return nullptr;
      ++pos_;
      auto value = ParseValue(depth);
      if (!value) return nullptr;
      obj->Add(name, std::move(value));
      SkipBlanks();
      if (Peek() == ',') ++pos_;
      if (Peek() == '}') {
        ++pos_;
        return obj;
      }
    }
  }

  std::string s_;
  std::size_t pos_ = 0;
  TFormatSettings fs_;
};

}  // namespace

String TNqJSON::GenerateText(const TNqJSONbase* obj) {
  const TFormatSettings fs = PointSettings();
  std::string out;
  // Room to start with, not a limit.
  out.reserve(20000);
  WriteValue(out, obj, fs);
  // The UTF-8 bytes become one character each: 0xE9 is written as C3 A9 and shows as two
  // characters. ParseText takes the opposite step first, so both ends must keep to this form.
  return Win1252ToString(out);
}

std::unique_ptr<TNqJSONbase> TNqJSON::ParseText(StringView txt) {
  if (txt.empty()) return nullptr;
  try {
    Parser parser(StringToWin1252(txt));
    // Reads one value from the start; text that follows it is not looked at.
    return parser.ParseValue(0);
  } catch (...) {
    return nullptr;
  }
}
