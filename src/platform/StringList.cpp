/*
 * Implements a list of text lines with attached objects: an abstract base that builds its features
 * on a few primitives, and a vector-backed list with sorting, ownership and change events. Text,
 * delimited text and streams are parsed into Clear followed by Add, so a sorted list puts loaded
 * lines in its own order. Bulk changes run inside an update scope, and the shared update counter
 * silences the events of the single steps, leaving one pair around the whole. Lookup, sorting and
 * binary search go through the virtual CompareStrings, so one case rule governs them. A sorted
 * list must stay in that order for Find to work.
 */
#include "platform/StringList.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Streams.h"
#include "platform/Strings.h"

namespace {

// Begin/EndUpdate pair that survives exceptions.
// Begin/EndUpdate around a change. A change handler that raises from the closing EndUpdate
// reaches the caller; while another exception unwinds, the handler's error is dropped.
class UpdateScope {
 public:
  // The count taken here is compared again in the destructor. A higher count there means this
  // scope is being left by an exception; a plain yes/no test would misjudge a scope opened while
  // another exception was already unwinding.
  explicit UpdateScope(TStrings* list) : list_(list), unwinding_(std::uncaught_exceptions()) {
    list_->BeginUpdate();
  }
  // Destructors are noexcept by default, and a handler's error leaving this one would then end the
  // program.
  ~UpdateScope() noexcept(false) {
    if (std::uncaught_exceptions() == unwinding_) {
      list_->EndUpdate();
      return;
    }
    try {
      list_->EndUpdate();
    } catch (...) {
    }
  }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  TStrings* list_;
  int unwinding_;
};

// Code 0 is excluded because the splitting code treats it as the end of the text, not as a blank.
bool IsBlank(Char c) { return c >= 1 && c <= u' '; }

[[noreturn]] void SortedListError() { throw EStringListError(u"Operation not allowed on sorted list"); }

}  // namespace

// ---- TStrings

void TStrings::ListIndexError(int index) { throw EStringListError(u"List index out of bounds (%d)", {index}); }

void TStrings::Put(int index, const String& s) {
  // Fetched before the Delete, which removes the line together with its object.
  TObject* object = GetObject(index);
  UpdateScope scope(this);
  Delete(index);
  InsertObject(index, s, object);
}

TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int index, const String& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

int TStrings::Add(const String& s) {
  int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const String& s, TObject* object) {
  int index = Add(s);
  PutObject(index, object);
  return index;
}

// Goes through AddObject, so the target's sorting and duplicate rules apply to each line. The
// objects are shared with the source.
void TStrings::AddStrings(const TStrings* strings) {
  UpdateScope scope(this);
  for (int i = 0; i < strings->Count(); ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

void TStrings::AddStrings(const std::vector<String>& strings) {
  UpdateScope scope(this);
  for (const String& s : strings) Add(s);
}

void TStrings::Exchange(int index1, int index2) {
  UpdateScope scope(this);
  String s1 = Get(index1);
  TObject* o1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s1);
  PutObject(index2, o1);
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  UpdateScope scope(this);
  String s = Get(curIndex);
  TObject* object = GetObject(curIndex);
  // newIndex counts positions after this removal: moving 0 to 2 in a, b, c, d leaves b, c, d and
  // then gives b, c, a, d.
  Delete(curIndex);
  InsertObject(newIndex, s, object);
}

int TStrings::IndexOf(StringView s) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(StringView name) const {
  for (int i = 0, n = Count(); i < n; ++i) {
    String line = Get(i);
    std::size_t p = line.find(nameValueSeparator_);
    // A line without the separator has no name and is skipped, even if its whole text equals name.
    if (p != String::npos && CompareStrings(StringView(line).substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

bool TStrings::Equals(const TStrings* other) const {
  int n = Count();
  if (!other || other->Count() != n) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != other->Get(i)) return false;
  return true;
}

std::vector<String> TStrings::ToStringArray() const {
  std::vector<String> out;
  out.reserve(static_cast<std::size_t>(Count()));
  for (int i = 0, n = Count(); i < n; ++i) out.push_back(Get(i));
  return out;
}

String TStrings::Text() const {
  String out;
  for (int i = 0, n = Count(); i < n; ++i) {
    out += Get(i);
    out += sLineBreak;
  }
  return out;
}

// Clear runs before text is read, so text must not view a string stored in this list. "a\r\n\nb"
// gives a, an empty line and b: CR LF counts as one break, the second LF as another.
void TStrings::SetText(StringView text) {
  UpdateScope scope(this);
  Clear();
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    while (i < text.size() && text[i] != u'\r' && text[i] != u'\n') ++i;
    Add(String(text.substr(start, i - start)));
    if (i < text.size() && text[i] == u'\r') ++i;
    if (i < text.size() && text[i] == u'\n') ++i;
  }
}

String TStrings::CommaText() const { return JoinDelimited(u',', u'"', false); }

void TStrings::SetCommaText(StringView text) { SplitDelimited(text, u',', u'"', false); }

String TStrings::DelimitedText() const { return JoinDelimited(delimiter_, quoteChar_, strictDelimiter_); }

void TStrings::SetDelimitedText(StringView text) { SplitDelimited(text, delimiter_, quoteChar_, strictDelimiter_); }

String TStrings::JoinDelimited(Char delimiter, Char quoteChar, bool strict) const {
  int n = Count();
  // An empty list gives an empty string, so a single empty line needs the two quotes to be told
  // apart from it when split again.
  if (n == 1 && Get(0).empty()) return String(2, quoteChar);
  String out;
  for (int i = 0; i < n; ++i) {
    String s = Get(i);
    // NUL forces quoting too, even in strict mode, since an unquoted NUL ends the text in
    // SplitDelimited.
    bool quote = std::any_of(s.begin(), s.end(), [&](Char c) {
      return c == delimiter || c == quoteChar || c == 0 || (!strict && IsBlank(c));
    });
    if (i > 0) out.push_back(delimiter);
    out += quote ? AnsiQuotedStr(s, quoteChar) : s;
  }
  return out;
}

// Splits in one pass, with p at the next unread character. Not strict, a "b ""c""",d gives the
// three lines a, b "c" and d: blanks separate items just as the delimiter does. Strict, blanks are
// ordinary text, so a b,c gives a b and c. As in SetText, text must not view this list's own
// strings.
void TStrings::SplitDelimited(StringView text, Char delimiter, Char quoteChar, bool strict) {
  UpdateScope scope(this);
  Clear();
  const std::size_t n = text.size();
  std::size_t p = 0;
  auto skipBlanks = [&] {
    if (!strict)
      while (p < n && IsBlank(text[p])) ++p;
  };
  skipBlanks();
  while (p < n) {
    String s;
    if (text[p] == quoteChar) {
      // Quoted item: doubled quotes stand for one; an unclosed quote runs to the end.
      ++p;
      while (p < n) {
        if (text[p] == quoteChar) {
          if (p + 1 < n && text[p + 1] == quoteChar) {
            s.push_back(quoteChar);
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        s.push_back(text[p++]);
      }
    } else {
      std::size_t start = p;
      while (p < n && text[p] != delimiter && (strict || !IsBlank(text[p])) && text[p] != 0) ++p;
      s.assign(text.substr(start, p - start));
      // The item before the NUL is still added below; moving p to the end then stops the loop.
      if (p < n && text[p] == 0) p = n;  // NUL ends the text
    }
    Add(s);
    skipBlanks();
    if (p < n && text[p] == delimiter) {
      ++p;
      // The loop would end here without a line for the empty item after the last delimiter. The
      // test comes before blanks are skipped, so "a," gives two lines and, when not strict, "a, "
      // gives one.
      if (p == n) Add(String());
      skipBlanks();
    }
  }
}

String TStrings::Names(int index) const {
  String line = Get(index);
  std::size_t p = line.find(nameValueSeparator_);
  return p == String::npos ? String() : line.substr(0, p);
}

String TStrings::Values(StringView name) const { return ValueFromIndex(IndexOfName(name)); }

// Replacing an existing line uses Put, which a sorted TStringList refuses; adding and deleting
// work there.
void TStrings::SetValues(StringView name, StringView value) {
  int index = IndexOfName(name);
  if (!value.empty()) {
    String line = String(name) + nameValueSeparator_ + String(value);
    if (index < 0)
      Add(line);
    else
      Put(index, line);
  } else if (index >= 0) {
    Delete(index);
  }
}

String TStrings::ValueFromIndex(int index) const {
  // Lets Values pass on the -1 of IndexOfName without a test of its own.
  if (index < 0) return {};
  String line = Get(index);
  std::size_t p = line.find(nameValueSeparator_);
  // Splits at the first separator, so a=b=c has the name a and the value b=c.
  return p == String::npos ? String() : line.substr(p + 1);
}

void TStrings::SetValueFromIndex(int index, StringView value) {
  if (!value.empty()) {
    if (index < 0) index = Add(String());
    // A line without a separator has an empty name, so abc given the value x becomes =x.
    Put(index, Names(index) + nameValueSeparator_ + String(value));
  } else if (index >= 0) {
    Delete(index);
  }
}

void TStrings::BeginUpdate() {
  // Signalled while the count is still 0, because TStringList fires its events just at 0. If a
  // handler raises here, the count has not been raised and needs no EndUpdate.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, which keeps the count from going
  // negative.
  if (updateCount_ <= 0) return;
  if (--updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(StringView s1, StringView s2) const { return AnsiCompareText(s1, s2); }

void TStrings::SetEncoding(TTextEncoding encoding) {
  // SaveToStream replaces Default by the stored encoding, so a concrete one has to be stored.
  encoding_ = encoding == TTextEncoding::Default ? TTextEncoding::Ansi : encoding;
}

void TStrings::LoadFromFile(StringView fileName, TTextEncoding encoding) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file, encoding);
}

void TStrings::LoadFromStream(TStream* stream, TTextEncoding encoding) {
  RawByteString bytes = stream->ReadToEnd();
  TTextEncoding detected = TTextEncoding::Ansi;
  String text = DecodeText(bytes, encoding, &detected);
  // Reading and decoding are done by now, so an error in either leaves the old lines in place.
  SetText(text);
  encoding_ = detected;
}

void TStrings::SaveToFile(StringView fileName, TTextEncoding encoding) const {
  SaveStreamToFile(fileName, [this, encoding](TStream& file) { SaveToStream(&file, encoding); });
}

void TStrings::SaveToStream(TStream* stream, TTextEncoding encoding) const {
  if (encoding == TTextEncoding::Default) encoding = encoding_;
  stream->WriteBuffer(EncodeText(Text(), encoding, writeBOM_));
}

void TStrings::Assign(TPersistent* source) {
  // Without this test, Clear would empty the source before it is copied.
  if (source == this) return;
  if (auto* strings = dynamic_cast<TStrings*>(source)) {
    UpdateScope scope(this);
    Clear();
    // The encoding and byte-order mark settings are not copied and stay those of the target.
    delimiter_ = strings->delimiter_;
    quoteChar_ = strings->quoteChar_;
    nameValueSeparator_ = strings->nameValueSeparator_;
    strictDelimiter_ = strings->strictDelimiter_;
    AddStrings(strings);
    return;
  }
  TPersistent::Assign(source);
}

// ---- TStringList

TStringList::~TStringList() {
  // The handlers are dropped first so that none is called with a half-destroyed list. Each slot is
  // emptied before its object is deleted, so a destructor that looks into the list finds null
  // there.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (ownsObjects_)
    for (Item& item : items_) delete std::exchange(item.object, nullptr);
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
}

String TStringList::Get(int index) const { return At(index); }

const String& TStringList::At(int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)].text;
}

void TStringList::Put(int index, const String& s) {
  if (sorted_) SortedListError();
  CheckIndex(index);
  // Both checks come before this, so a refused call changes nothing and fires no event.
  Changing();
  items_[static_cast<std::size_t>(index)].text = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  TObject*& slot = items_[static_cast<std::size_t>(index)].object;
  // The slot gets the new object before the old one is deleted. Storing the object already there
  // must not delete it, hence the comparison.
  TObject* old = std::exchange(slot, object);
  if (ownsObjects_ && old != object) delete old;
  Changed();
}

void TStringList::Insert(int index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const String& s, TObject* object) {
  if (sorted_) SortedListError();
  // An index equal to Count() is allowed and appends.
  if (index < 0 || index > Count()) ListIndexError(index);
  InsertItem(index, s, object);
}

void TStringList::InsertItem(int index, const String& s, TObject* object) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  TObject* object = items_[static_cast<std::size_t>(index)].object;
  // The line leaves the list before its object is deleted, so the object's destructor no longer
  // finds it there.
  items_.erase(items_.begin() + index);
  if (ownsObjects_) delete object;
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  std::vector<Item> old;
  // Swapping empties the list first, so object destructors see it already cleared.
  old.swap(items_);
  if (ownsObjects_)
    for (Item& item : old) delete item.object;
  Changed();
}

int TStringList::AddObject(const String& s, TObject* object) {
  int index = Count();
  // Find replaces index with the insertion place; an unsorted list keeps Count() and appends,
  // whatever the duplicate setting. An accepted duplicate goes before its equals. When a duplicate
  // is ignored or refused, object is not stored, so it stays with the caller even if the list owns
  // its objects.
  if (sorted_ && Find(s, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EStringListError(u"String list does not allow duplicates");
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  if (sorted_) SortedListError();
  CheckIndex(curIndex);
  // The target must be an existing index: Count() - 1 moves the line to the end, and Count()
  // raises.
  CheckIndex(newIndex);
  Changing();
  Item item = std::move(items_[static_cast<std::size_t>(curIndex)]);
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, std::move(item));
  Changed();
}

int TStringList::IndexOf(StringView s) const {
  if (!sorted_) {
    // The same spelling matches without the (costlier) comparison.
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].text == s || CompareStrings(items_[i].text, s) == 0) return static_cast<int>(i);
    return -1;
  }
  int index = 0;
  return Find(s, index) ? index : -1;
}

// Lines before lo compare below s and lines after hi do not, so lo ends at the first equal line or
// the insertion place. A match does not stop the search: for b in a, b, b, c, mid is 1 (a match,
// hi becomes 0), then 0 (below, lo becomes 1), which gives index 1.
bool TStringList::Find(StringView s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareStrings(items_[static_cast<std::size_t>(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

void TStringList::SortBy(const std::function<int(int, int)>& compare) {
  // Sorts old indexes instead of items: c, a, b gives the order 1, 2, 0, and the items are then
  // taken in that order. A comparison that raises leaves the items where they were.
  std::vector<int> order(items_.size());
  std::iota(order.begin(), order.end(), 0);
  Changing();
  // The comparison sees the list unchanged; the items are moved once at the end.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int i : order) sorted.push_back(std::move(items_[static_cast<std::size_t>(i)]));
  items_.swap(sorted);
  Changed();
}

void TStringList::Sort() {
  if (sorted_ || Count() < 2) return;
  SortBy([this](int a, int b) {
    return CompareStrings(items_[static_cast<std::size_t>(a)].text, items_[static_cast<std::size_t>(b)].text);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // A sorted list is left alone, since another order would break the binary search.
  if (sorted_ || Count() < 2) return;
  SortBy([this, &compare](int a, int b) { return compare(this, a, b); });
}

void TStringList::SetSorted(bool value) {
  if (value == sorted_) return;
  // Sorting has to come before the flag is set, because Sort returns at once on a list marked
  // sorted. Switching the flag off keeps the present order.
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  // Set before the sort, as CompareStrings reads it. SortBy is called directly because Sort would
  // do nothing on a sorted list.
  caseSensitive_ = value;
  if (sorted_ && Count() > 1) {
    SortBy([this](int a, int b) {
      return CompareStrings(items_[static_cast<std::size_t>(a)].text, items_[static_cast<std::size_t>(b)].text);
    });
  }
}

void TStringList::Changed() {
  // Inside an update the single steps stay silent; the outermost EndUpdate lowers the count to 0
  // and then reaches this through SetUpdateState.
  if (UpdateCount() == 0) FireEvent(OnChange, this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0) FireEvent(OnChanging, this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

int TStringList::CompareStrings(StringView s1, StringView s2) const {
  return caseSensitive_ ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}
