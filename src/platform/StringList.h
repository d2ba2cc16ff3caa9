#pragma once
// TStrings (abstract list of text lines, each with an optional object) and TStringList.
//
// Text rules: Text() ends every line with CR LF; SetText splits at CR, LF or CR LF, and a final
// line break adds no empty line. Name=value lines: the name is the text before the first
// NameValueSeparator ('='). Index errors raise EStringListError "List index out of bounds (%d)".
#include <functional>
#include <vector>

#include "platform/Events.h"
#include "platform/Persistent.h"
#include "platform/TextEncoding.h"

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TStrings)
  TStrings() = default;

  // ---- primitives
  virtual int Count() const = 0;
  virtual String Get(int index) const = 0;
  // Replaces line index keeping its object.
  virtual void Put(int index, const String& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* object);
  virtual void Insert(int index, const String& s) = 0;
  virtual void InsertObject(int index, const String& s, TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  // Returns the index of the new line (a sorted list puts it in order).
  virtual int Add(const String& s);
  virtual int AddObject(const String& s, TObject* object);
  void Append(const String& s) { Add(s); }
  void AddStrings(const TStrings* strings);
  void AddStrings(const std::vector<String>& strings);
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);

  // ---- lookup (ignores case unless the list says otherwise); -1 when absent
  virtual int IndexOf(StringView s) const;
  int IndexOfName(StringView name) const;
  int IndexOfObject(const TObject* object) const;
  // Same lines in the same order (case-sensitive).
  bool Equals(const TStrings* other) const;

  // ---- properties
  String Strings(int index) const { return Get(index); }
  void SetStrings(int index, const String& s) { Put(index, s); }
  String operator[](int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* object) { PutObject(index, object); }
  std::vector<String> ToStringArray() const;

  String Text() const;
  virtual void SetText(StringView text);
  // CommaText: DelimitedText with ',' and '"', never strict.
  String CommaText() const;
  void SetCommaText(StringView text);
  // Lines joined by Delimiter; a line holding the delimiter, the quote character or (when not
  // strict) a character of code 32 or below is quoted with QuoteChar (inner quotes doubled); a
  // list of one empty line gives two quote characters. Assigning splits at Delimiter and (when
  // not strict) at blanks and control characters, undoing the quoting; a trailing delimiter
  // adds an empty line.
  String DelimitedText() const;
  void SetDelimitedText(StringView text);
  Char Delimiter() const { return delimiter_; }
  void SetDelimiter(Char c) { delimiter_ = c; }
  Char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(Char c) { quoteChar_ = c; }
  bool StrictDelimiter() const { return strictDelimiter_; }
  void SetStrictDelimiter(bool value) { strictDelimiter_ = value; }
  Char NameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(Char c) { nameValueSeparator_ = c; }

  // Name of line index: the text before the separator, "" when the line has none.
  String Names(int index) const;
  // Value of the first line named name, "" when none.
  String Values(StringView name) const;
  // Sets name=value (adding the line when missing); an empty value deletes the line.
  void SetValues(StringView name, StringView value);
  // The text after the separator of line index ("" without separator or for index -1).
  String ValueFromIndex(int index) const;
  // Replaces the value of line index (index -1 adds "=value"); an empty value deletes the line.
  void SetValueFromIndex(int index, StringView value);

  // Nested; the first BeginUpdate and the last EndUpdate signal changing/changed once.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // ---- files and streams. Reading with TTextEncoding::Default detects a byte-order mark and
  // falls back to Windows-1252, and remembers the encoding found in Encoding(); writing with
  // Default uses Encoding(). UTF-8 and UTF-16 files get their byte-order mark when WriteBOM().
  void LoadFromFile(StringView fileName, TTextEncoding encoding = TTextEncoding::Default);
  // Reads from the stream's position to its end.
  void LoadFromStream(TStream* stream, TTextEncoding encoding = TTextEncoding::Default);
  // A file that cannot be written whole is removed again (SaveStreamToFile).
  void SaveToFile(StringView fileName, TTextEncoding encoding = TTextEncoding::Default) const;
  void SaveToStream(TStream* stream, TTextEncoding encoding = TTextEncoding::Default) const;
  TTextEncoding Encoding() const { return encoding_; }
  void SetEncoding(TTextEncoding encoding);
  bool WriteBOM() const { return writeBOM_; }
  void SetWriteBOM(bool value) { writeBOM_ = value; }

  // Copies the lines, objects and delimiter settings of another TStrings (a sorted target puts
  // the lines in its own order). Objects are shared, not copied: a target that owns its
  // objects must not be given another list's objects.
  void Assign(TPersistent* source) override;

 protected:
  // Called by the first BeginUpdate (true) and the last EndUpdate (false).
  virtual void SetUpdateState(bool updating);
  // 0 when equal; the list's case rule (AnsiCompareText here).
  virtual int CompareStrings(StringView s1, StringView s2) const;
  [[noreturn]] static void ListIndexError(int index);

 private:
  String JoinDelimited(Char delimiter, Char quoteChar, bool strict) const;
  void SplitDelimited(StringView text, Char delimiter, Char quoteChar, bool strict);

  int updateCount_ = 0;
  Char delimiter_ = u',';
  Char quoteChar_ = u'"';
  Char nameValueSeparator_ = u'=';
  bool strictDelimiter_ = false;
  bool writeBOM_ = true;
  TTextEncoding encoding_ = TTextEncoding::Ansi;
};

class TStringList;
// Compares lines index1 and index2 of list: < 0, 0, > 0.
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

class TStringList : public TStrings {
 public:
  DARUZ_CLASS_NAME(TStringList)
  TStringList() = default;
  // With ownsObjects the list deletes the object of every line it removes, and all on destruction.
  explicit TStringList(bool ownsObjects) : ownsObjects_(ownsObjects) {}
  ~TStringList() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  String Get(int index) const override;
  // The line without a copy; index checked.
  const String& At(int index) const;
  // Put and Insert raise EStringListError "Operation not allowed on sorted list" when Sorted.
  void Put(int index, const String& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  void Insert(int index, const String& s) override;
  void InsertObject(int index, const String& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  int Add(const String& s) override { return AddObject(s, nullptr); }
  // Sorted: duplicates are kept, ignored (returns the index of the existing line) or refused
  // (EStringListError "String list does not allow duplicates") after Duplicates().
  int AddObject(const String& s, TObject* object) override;
  void Exchange(int index1, int index2) override;
  // Moves the line with its object (EStringListError on a sorted list).
  void Move(int curIndex, int newIndex) override;
  int IndexOf(StringView s) const override;

  // Binary search (meaningful only on a sorted list): true when found; index is the first
  // equal line or the place where s would go.
  virtual bool Find(StringView s, int& index) const;
  // Stable sort by CompareStrings / by a custom comparison (which sees the list unchanged while
  // sorting). Sort does nothing on a list that is already Sorted.
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates value) { duplicates_ = value; }
  // Re-sorts a sorted list when changed.
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool value) { ownsObjects_ = value; }

  // Fired with this list as sender, around every change made outside Begin/EndUpdate.
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;
  int CompareStrings(StringView s1, StringView s2) const override;
  // Inserts without the sorted-list check.
  virtual void InsertItem(int index, const String& s, TObject* object);

 private:
  struct Item {
    String text;
    TObject* object = nullptr;
  };
  void CheckIndex(int index) const;
  void SortBy(const std::function<int(int, int)>& compare);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
  TDuplicates duplicates_ = dupIgnore;
};
