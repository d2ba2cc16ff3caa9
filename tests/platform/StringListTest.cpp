/*
 * Exercises the string list as plain text, name=value lines, sorted list, delimited text, owner of
 * objects, source of events, and file content. Most tests fill a list, act on it and compare its
 * lines with an expected array; table-driven ones reuse one list, so each setter must replace what
 * was there. Settings such as sorting, case rule, delimiter and encoding belong to the list and
 * affect later calls, so the order of the setup calls matters. The error tests also check that a
 * refused operation leaves the lines as they were.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScratchDir.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

using Lines = std::vector<String>;

std::string U8(StringView s) { return StringToUtf8(s); }

Lines LinesOf(const TStrings& list) { return list.ToStringArray(); }

// Clears first because AddStrings appends to what is already there.
void Fill(TStrings& list, const Lines& lines) {
  list.Clear();
  list.AddStrings(lines);
}

// ---- Text

TEST(StringListText, SplitsAtCrLfOrCrLfAndDropsOnlyTheFinalBreak) {
  // A break ends a line instead of separating two, so "a" and "a\r\n" both give one line, while
  // "a\r\n\r\n" gives "a" and an empty line.
  struct Case {
    String text;
    Lines lines;
  };
  const Case cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\n", {u"a"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\nb\rc\r\nd", {u"a", u"b", u"c", u"d"}},
      {u"a\r\n\r\n", {u"a", u""}},
      {u"\r\n", {u""}},
      {u"\n\n", {u"", u""}},
      {u"a\n\rb", {u"a", u"", u"b"}},  // LF CR is two breaks
      {u"a\r\r\nb", {u"a", u"", u"b"}},
      {u" x \t", {u" x \t"}},  // lines are not trimmed
  };
  TStringList list;
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    list.SetText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines);
  }
}

TEST(StringListText, EndsEveryLineWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), u"");
  Fill(list, {u"a", u"", u"b"});
  EXPECT_EQ(list.Text(), u"a\r\n\r\nb\r\n");
  // Round trip keeps an empty last line.
  Fill(list, {u"a", u""});
  // The text is "a\r\n\r\n". Only the final break is dropped on reading, so the empty second line
  // survives.
  TStringList copy;
  copy.SetText(list.Text());
  EXPECT_EQ(LinesOf(copy), (Lines{u"a", u""}));
}

// ---- name=value lines

TEST(StringListNameValue, ReadsNamesAndValues) {
  TStringList list;
  // The lines cover a normal pair, a line with no separator, a value holding a second separator,
  // an empty name, and a repeat of the first name in another case.
  Fill(list, {u"Host=srv", u"plain", u"Path=C:\\a=b", u"=anonymous", u"host=second"});
  EXPECT_EQ(list.Names(0), u"Host");
  EXPECT_EQ(list.Names(1), u"");  // no separator, no name
  EXPECT_EQ(list.Names(3), u"");
  EXPECT_EQ(list.ValueFromIndex(1), u"");
  EXPECT_EQ(list.ValueFromIndex(2), u"C:\\a=b");  // the value keeps later separators
  // An index of -1, which a failed name search returns, gives an empty value instead of raising.
  EXPECT_EQ(list.ValueFromIndex(-1), u"");
  EXPECT_EQ(list.IndexOfName(u"HOST"), 0);  // names ignore case, the first one wins
  EXPECT_EQ(list.Values(u"host"), u"srv");
  EXPECT_EQ(list.Values(u"plain"), u"");
  // The line exists, but without a separator it has no name to find.
  EXPECT_EQ(list.IndexOfName(u"plain"), -1);
  EXPECT_EQ(list.Values(u"missing"), u"");
}

TEST(StringListNameValue, SettingAValueAddsReplacesOrDeletesTheLine) {
  TStringList list;
  list.SetValues(u"A", u"1");
  list.SetValues(u"B", u"2");
  list.SetValues(u"a", u"3");  // replaces line "A=1" with the name as given
  EXPECT_EQ(LinesOf(list), (Lines{u"a=3", u"B=2"}));
  // An empty value deletes the line; it does not store "b=". The name matches "B" without regard
  // to case.
  list.SetValues(u"b", u"");
  EXPECT_EQ(LinesOf(list), (Lines{u"a=3"}));
  list.SetValues(u"missing", u"");  // deleting a missing name is harmless
  list.SetValueFromIndex(0, u"4");
  // Index -1 adds a new line, and its name is empty because none was given.
  list.SetValueFromIndex(-1, u"new");
  EXPECT_EQ(LinesOf(list), (Lines{u"a=4", u"=new"}));
  // Names are worked out from the line text on each call, so the new separator applies at once to
  // lines already in the list.
  list.SetNameValueSeparator(u':');
  list.Add(u"k:v");
  EXPECT_EQ(list.Values(u"K"), u"v");
}

TEST(StringListNameValue, CaseSensitiveListComparesNamesExactly) {
  TStringList list;
  list.SetCaseSensitive(true);
  Fill(list, {u"Key=1", u"key=2"});
  // With case ignored, the first line would match and give "1".
  EXPECT_EQ(list.Values(u"key"), u"2");
  EXPECT_EQ(list.IndexOf(u"KEY=1"), -1);
}

// ---- sorted lists and duplicates

TEST(StringListSorted, AddPutsLinesInOrderIgnoringCase) {
  TStringList list;
  list.SetSorted(true);
  // A plain character comparison would put the capitals first, "Banana" and "Uva" before
  // "abacaxi"; here case does not count.
  for (String s : {u"pera", u"Banana", u"abacaxi", u"Uva"}) list.Add(s);
  EXPECT_EQ(LinesOf(list), (Lines{u"abacaxi", u"Banana", u"pera", u"Uva"}));
  int index = -1;
  EXPECT_TRUE(list.Find(u"BANANA", index));
  EXPECT_EQ(index, 1);
  // When nothing is found, index is still set, to the insertion point: "laranja" belongs between
  // "Banana" at 1 and "pera" at 2.
  EXPECT_FALSE(list.Find(u"laranja", index));
  EXPECT_EQ(index, 2);  // where it would go
  EXPECT_EQ(list.IndexOf(u"UVA"), 3);
  EXPECT_EQ(list.IndexOf(u"kiwi"), -1);
}

// Adds "b", "a" and then "B" under each rule. Case is ignored, so "B" duplicates "b" and the rule
// decides whether it is dropped, kept beside it or refused with an exception.
TEST(StringListSorted, DuplicatesAreIgnoredAcceptedOrRefused) {
  struct Case {
    TDuplicates duplicates;
    Lines lines;
    bool raises;
  };
  const Case cases[] = {
      {dupIgnore, {u"a", u"b"}, false},
      {dupAccept, {u"a", u"b", u"B"}, false},
      {dupError, {u"a", u"b"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.duplicates));
    TStringList list;
    // The duplicate rule is tested on a sorted list, and both settings are made before any line is
    // added.
    list.SetSorted(true);
    list.SetDuplicates(c.duplicates);
    list.Add(u"b");
    list.Add(u"a");
    if (c.raises) {
      try {
        list.Add(u"B");
        FAIL() << "no exception";
      } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
      }
    } else {
      int index = list.Add(u"B");
      // Holds for both rules: with two equal lines the search returns the first of them, at index
      // 1.
      EXPECT_EQ(list.IndexOf(u"b"), 1);
      if (c.duplicates == dupIgnore) {
        EXPECT_EQ(index, 1);  // the existing line's index
      }
    }
    EXPECT_EQ(LinesOf(list).size(), c.lines.size());
  }
}

TEST(StringListSorted, RefusesPositionalChanges) {
  TStringList list;
  list.SetSorted(true);
  list.Add(u"x");
  // Placing or replacing a line by index could break the order that Find relies on, so both calls
  // raise while the list is sorted.
  EXPECT_THROW(list.Insert(0, u"a"), EStringListError);
  EXPECT_THROW(list.SetStrings(0, u"a"), EStringListError);
  // Turning sorting off leaves the lines as they are and allows insertion by index again.
  list.SetSorted(false);
  list.Insert(0, u"z");
  EXPECT_EQ(LinesOf(list), (Lines{u"z", u"x"}));
}

TEST(StringListSorted, SortingIsStableAndCaseRuleResorts) {
  TStringList list;
  Fill(list, {u"b", u"B", u"a", u"A"});
  list.Sort();
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"A", u"b", u"B"}));  // equal ignoring case: kept in order
  list.SetSorted(true);
  // The case rule decides the order, so changing it on a sorted list must sort again. Afterwards
  // Find has to land on "B" itself, not on "b".
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.Count(), 4);
  int index = -1;
  EXPECT_TRUE(list.Find(u"B", index));
  EXPECT_EQ(list[index], u"B");
  EXPECT_FALSE(list.Find(u"c", index));
}

TEST(StringListSorted, CustomSortSeesTheListUnchangedWhileSorting) {
  TStringList list;
  Fill(list, {u"10", u"9", u"100", u"1"});
  // The comparison gets two indexes instead of two strings. Both must keep pointing at the
  // original lines until sorting ends, so the lines cannot be moved while it runs.
  list.CustomSort([&](TStringList* l, int i, int j) {
    EXPECT_EQ(l->Count(), 4);
    // A negative result puts i first. Comparing as numbers places 9 before 10, where text order
    // would give 1, 10, 100, 9.
    return StrToInt(l->At(i)) - StrToInt(l->At(j));
  });
  EXPECT_EQ(LinesOf(list), (Lines{u"1", u"9", u"10", u"100"}));
}

// ---- delimited text

TEST(StringListDelimited, CommaTextQuotesWhatNeedsIt) {
  struct Case {
    Lines lines;
    String text;
  };
  // A single empty line is written as a pair of quotes to tell it from an empty list. With two or
  // more lines the commas already show the empty ones, so two empty lines give just ",".
  const Case cases[] = {
      {{}, u""},
      {{u""}, u"\"\""},
      {{u"a", u"b"}, u"a,b"},
      {{u"a b", u"c,d", u"e\"f", u""}, u"\"a b\",\"c,d\",\"e\"\"f\","},
      {{u"tab\there"}, u"\"tab\there\""},
      {{u"", u""}, u","},
  };
  TStringList list;
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    Fill(list, c.lines);
    EXPECT_EQ(list.CommaText(), c.text);
    // Reads the text back into a new list, so each case is checked in both directions.
    TStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(LinesOf(back), c.lines);
  }
}

TEST(StringListDelimited, CommaTextSplitsAtBlanksAndUndoesQuotes) {
  struct Case {
    String text;
    Lines lines;
  };
  // A blank splits like a comma, and blanks around a comma are dropped. A comma at either end adds
  // an empty line on that side, and a doubled quote inside quotes stands for one.
  const Case cases[] = {
      {u"a b", {u"a", u"b"}},
      {u"  a ,  b  ", {u"a", u"b"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u"a,", {u"a", u""}},
      {u",a", {u"", u"a"}},
      {u"\"x, y\",\"say \"\"hi\"\"\"", {u"x, y", u"say \"hi\""}},
      {u"\"open", {u"open"}},  // an unclosed quote runs to the end
  };
  TStringList list;
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    list.SetCommaText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines);
  }
}

TEST(StringListDelimited, StrictDelimiterSplitsOnlyAtTheDelimiter) {
  TStringList list;
  list.SetDelimiter(u';');
  list.SetQuoteChar(u'\'');
  list.SetStrictDelimiter(true);
  // Strict mode splits only at ";", so the blank stays inside "a b" and in front of "c". The
  // quotes keep the ";" within "d;e" from splitting it.
  list.SetDelimitedText(u"a b; c;'d;e'");
  EXPECT_EQ(LinesOf(list), (Lines{u"a b", u" c", u"d;e"}));
  EXPECT_EQ(list.DelimitedText(), u"a b; c;'d;e'");  // blanks need no quotes when strict
  // CommaText ignores the list's own settings and leaves them alone.
  EXPECT_EQ(list.CommaText(), u"\"a b\",\" c\",d;e");
  EXPECT_EQ(list.Delimiter(), u';');
  EXPECT_TRUE(list.StrictDelimiter());
}

// ---- errors, objects, events

TEST(StringListErrors, IndexOutOfBoundsNamesTheIndex) {
  TStringList list;
  Fill(list, {u"a", u"b", u"c"});
  struct Case {
    const char* what;
    std::function<void()> call;
    int index;
  };
  // The calls share one list of three lines. Each is refused before changing anything, so the
  // valid range is the same for the next case.
  const Case cases[] = {
      {"Get", [&] { list.Get(3); }, 3},
      {"Get negative", [&] { list.Get(-1); }, -1},
      {"Delete", [&] { list.Delete(3); }, 3},
      {"Put", [&] { list.Put(5, u"x"); }, 5},
      {"Objects", [&] { list.Objects(3); }, 3},
      {"Insert past the end", [&] { list.Insert(4, u"x"); }, 4},
      {"Exchange", [&] { list.Exchange(0, 3); }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      FAIL() << "no exception";
    } catch (const EListError& e) {
      // Caught through the base type, yet the object still reports the more specific class that
      // was thrown.
      EXPECT_EQ(e.ClassName(), u"EStringListError");
      EXPECT_EQ(e.Message(), u"List index out of bounds (" + IntToStr(c.index) + u")");
    }
  }
  list.Insert(3, u"d");  // inserting at Count appends
  EXPECT_EQ(list.Count(), 4);
}

// Counts its own destructions in the caller's variable, so a test can see when the list frees an
// object. The counter must outlive the object, since only a reference to it is kept.
class Counted : public TObject {
 public:
  explicit Counted(int& deleted) : deleted_(deleted) {}
  ~Counted() override { ++deleted_; }

 private:
  int& deleted_;
};

// Four objects are made in the inner block. Deleting a line frees one, replacing an object frees
// another, and the end of the block frees the last two, giving 4.
TEST(StringListObjects, OwnedObjectsGoWithTheirLinesOnly) {
  int deleted = 0;
  {
    // Passing true makes the list the owner of the objects added to it.
    TStringList list(true);
    list.AddObject(u"a", new Counted(deleted));
    list.AddObject(u"b", new Counted(deleted));
    list.AddObject(u"c", new Counted(deleted));
    list.Move(0, 2);  // moving keeps the object
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(LinesOf(list), (Lines{u"b", u"c", u"a"}));
    list.Delete(0);
    EXPECT_EQ(deleted, 1);
    list.SetObjects(0, new Counted(deleted));  // replacing frees the old one
    EXPECT_EQ(deleted, 2);
  }
  EXPECT_EQ(deleted, 4);

  TStringList plain;
  // Lives on the stack, so a list that deleted it would break the program. A list built without
  // the flag only refers to its objects, and clearing it leaves the count at 4.
  Counted kept(deleted);
  plain.AddObject(u"x", &kept);
  EXPECT_EQ(plain.IndexOfObject(&kept), 0);
  plain.Clear();
  EXPECT_EQ(deleted, 4);
}

// Counts both events to show that changes made between BeginUpdate and the matching EndUpdate are
// reported as one, with OnChanging at the start and OnChange at the end.
TEST(StringListEvents, UpdatesBatchChangeNotifications) {
  TStringList list;
  int changing = 0, changed = 0;
  TObject* sender = nullptr;
  list.OnChanging = [&](TObject*) { ++changing; };
  list.OnChange = [&](TObject* s) {
    ++changed;
    sender = s;
  };
  list.Add(u"a");
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(sender, &list);

  // Updates nest: the first EndUpdate leaves one level open and reports nothing, and the second
  // fires OnChange once for both the add and the delete.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add(u"b");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(changed, 1);
  list.EndUpdate();
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);

  list.SetText(u"x\r\ny\r\nz");  // one batch
  EXPECT_EQ(changed, 3);
  // The update count stops at 0. Were it to go negative, a later BeginUpdate would not open a
  // batch properly.
  list.EndUpdate();  // an unmatched EndUpdate changes nothing
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(changed, 3);
  list.Clear();
  list.Clear();  // clearing an empty list is no change
  EXPECT_EQ(changed, 4);
}

TEST(StringListAssign, CopiesLinesAndRefusesOtherClasses) {
  TStringList source;
  Fill(source, {u"b", u"a"});
  source.SetDelimiter(u';');
  TStringList target;
  target.SetSorted(true);
  target.Add(u"old");
  // Replaces the old line and copies the delimiter, but the target stays sorted, so "b", "a"
  // arrives as "a", "b". That difference in order is why Equals is false below.
  target.Assign(&source);
  EXPECT_EQ(LinesOf(target), (Lines{u"a", u"b"}));  // the target's own order
  EXPECT_EQ(target.Delimiter(), u';');
  EXPECT_TRUE(source.Equals(&source));
  EXPECT_FALSE(source.Equals(&target));

  TPersistent other;
  try {
    target.Assign(&other);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a TPersistent to a TStringList");
  }
  try {
    // A null source raises the same error as a wrong class, with "nil" in place of the class name.
    target.Assign(nullptr);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a nil to a TStringList");
  }
}

// ---- files and streams

TEST(StringListFiles, DefaultIsWindows1252WithoutMark) {
  ScratchDir dir;
  TStringList list;
  Fill(list, {u"ação", u"€"});
  list.SaveToFile(dir.File(u"a.txt"));
  // One byte per character: E7 and E3 for the accented letters and 80 for the euro sign.
  EXPECT_EQ(ReadFileBytes(dir.File(u"a.txt")), "a\xE7\xE3o\r\n\x80\r\n");
  TStringList back;
  back.LoadFromFile(dir.File(u"a.txt"));
  EXPECT_EQ(LinesOf(back), LinesOf(list));
  EXPECT_EQ(back.Encoding(), TTextEncoding::Ansi);
}

TEST(StringListFiles, Utf8MarkIsDetectedAndKeptOnSave) {
  ScratchDir dir;
  // The literal is split because a hex escape takes as many hex digits as follow it, and the
  // letter "a" would be read as part of the last byte.
  WriteFileBytes(dir.File(u"u.txt"), "\xEF\xBB\xBF" "a\xC3\xA7\xC3\xA3o\nx");
  TStringList list;
  list.LoadFromFile(dir.File(u"u.txt"));
  EXPECT_EQ(LinesOf(list), (Lines{u"ação", u"x"}));
  EXPECT_EQ(list.Encoding(), TTextEncoding::UTF8);
  // With no encoding given, the save uses the one found on loading and writes the mark again. The
  // single LF in the file comes back as CR LF.
  list.SaveToFile(dir.File(u"u.txt"));
  EXPECT_EQ(ReadFileBytes(dir.File(u"u.txt")), "\xEF\xBB\xBF" "a\xC3\xA7\xC3\xA3o\r\nx\r\n");
  list.SetWriteBOM(false);
  list.SaveToFile(dir.File(u"u.txt"), TTextEncoding::UTF8);
  EXPECT_EQ(ReadFileBytes(dir.File(u"u.txt")), "a\xC3\xA7\xC3\xA3o\r\nx\r\n");
  // Without a mark, bytes are read as Windows-1252 unless told otherwise.
  list.LoadFromFile(dir.File(u"u.txt"));
  // Each UTF-8 byte turned into a character of its own: C3 A7 became two characters instead of
  // one.
  EXPECT_EQ(list[0], u"a\u00C3\u00A7\u00C3\u00A3o");
  list.LoadFromFile(dir.File(u"u.txt"), TTextEncoding::UTF8);
  EXPECT_EQ(list[0], u"ação");
}

TEST(StringListFiles, LoadsFromTheStreamPositionAndMissingFileRaises) {
  TStringStream stream("skip|a\r\nb");
  // Moves past the five bytes of "skip|"; loading takes the rest of the stream without rewinding
  // it.
  stream.SetPosition(5);
  TStringList list;
  list.LoadFromStream(&stream);
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b"}));
  TStringStream out("");
  list.SaveToStream(&out);
  EXPECT_EQ(out.DataString(), "a\r\nb\r\n");

  ScratchDir dir;
  // The open fails before the list is cleared, so a failed load does not cost the caller the lines
  // already held.
  EXPECT_THROW(list.LoadFromFile(dir.File(u"missing.txt")), EFOpenError);
  EXPECT_EQ(list.Count(), 2);  // untouched
}

}  // namespace

// AddStrings adds its lines as one batch, so the handler runs when the batch closes. Its exception
// must come through with both lines kept and the update count back at 0; a count left open would
// silence later notifications.
TEST(StringListEvents, AChangeHandlerThatRaisesAfterABatchReachesTheCaller) {
  TStringList list;
  list.OnChange = [](TObject*) { throw Exception(u"recusado"); };
  EXPECT_THROW(list.AddStrings(std::vector<String>{u"a", u"b"}), Exception);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.UpdateCount(), 0);
}
