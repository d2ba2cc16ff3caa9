/*
 * Builds JSON values in memory, writes them out as text, reads text back and compares the results,
 * then tests the balanced tree that maps text keys to integers. Generated text is obtained through
 * Gen, while ParseText hands back an owning pointer to the base type, null when the text is
 * refused, which tests cast to the list or object class to reach the typed getters. Table-driven
 * tests walk a vector of cases and print the input on failure. Two tests depend on the
 * process-wide decimal separator being a comma. The object fixture runs its tests under both
 * values of the flag given to Generate, expecting the same answers.
 */
#include "framework/system/NqJSON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Strings.h"
#include "platform/Variant.h"

namespace {

// Borrows the value: callers keep ownership and may pass null, which gives an empty text.
String Gen(const TNqJSONbase* v) { return TNqJSON::GenerateText(v); }

// ---------------------------------------------------------------- generator

TEST(NqJSONGenerate, ObjectOfTexts) {
  auto obj = TNqJSONObject::Generate(true);
  obj->Add(u"CODIGO", u"1");
  obj->Add(u"NOME", u"Ana");
  EXPECT_EQ(Gen(obj.get()), u"{\"CODIGO\":\"1\",\"NOME\":\"Ana\"}");
}

TEST(NqJSONGenerate, Numbers) {
  struct Case {
    double value;
    String text;
  };
  // Numbers come out with up to 15 significant digits: 1.0 / 3 stops after fifteen threes, and the
  // 15-digit 123456789012345 is still written in full. 1E20 and 1E-6 take the exponent form, with
  // no plus sign.
  const std::vector<Case> cases = {
      {7, u"7"},          {0.1, u"0.1"},       {1E20, u"1E20"},        {1.5, u"1.5"},
      {100, u"100"},      {-2.25, u"-2.25"},   {1E-6, u"1E-6"},        {0, u"0"},
      {1.0 / 3, u"0.333333333333333"},          {123456789012345.0, u"123456789012345"},
  };
  for (const auto& c : cases) {
    TNqJSONnumber n(c.value);
    EXPECT_EQ(Gen(&n), c.text) << c.value;
  }
}

TEST(NqJSONGenerate, NumbersIgnoreProcessDecimalComma) {
  // Stops the test if the separator is not a comma, because with a point in the settings the
  // expected "1234.5" would not show that the generator ignores them.
  ASSERT_EQ(FormatSettings.DecimalSeparator, u',');
  auto list = TNqJSONlist::Generate();
  list->Add(1234.5);
  list->Add(7);
  EXPECT_EQ(Gen(list.get()), u"[1234.5,7]");
}

TEST(NqJSONGenerate, TextEscapes) {
  struct Case {
    String value;
    String json;
  };
  const std::vector<Case> cases = {
      {u"a\"b/c\nd", u"\"a\\\"b\\/c\\nd\""},
      {u"\\", u"\"\\\\\""},
      {u"\b\t\f\r", u"\"\\b\\t\\f\\r\""},
      {String(1, Char(31)), u"\"\\u001F\""},
      {String(1, Char(0)) + u"x" + String(1, Char(1)), u"\"\\u0000x\\u0001\""},
      {String(1, Char(127)), String(u"\"") + Char(127) + u"\""},
      {u"", u"\"\""},
  };
  for (const auto& c : cases) {
    TNqJSONstring s(c.value);
    EXPECT_EQ(Gen(&s), c.json);
  }
}

TEST(NqJSONGenerate, NonAsciiBecomesUtf8BytesAsCp1252Characters) {
  auto obj = TNqJSONObject::Generate(true);
  obj->Add(u"não", u"ã€");
  // ã = C3 A3 -> "Ã£"; € = E2 82 AC -> "â‚¬"
  EXPECT_EQ(Gen(obj.get()), u"{\"nÃ£o\":\"Ã£â‚¬\"}");
  // Position 3 follows the brace, the quote and the n. C3 and A3 have the same code in
  // Windows-1252 and Unicode, so they compare directly; byte 82 of the euro sign would not, since
  // it appears as U+201A.
  const String text = Gen(obj.get());
  EXPECT_EQ(text[3], Char(0xC3));
  EXPECT_EQ(text[4], Char(0xA3));
}

TEST(NqJSONGenerate, EmptyContainersNilAndScalars) {
  auto list = TNqJSONlist::Generate();
  auto obj = TNqJSONObject::Generate(false);
  EXPECT_EQ(Gen(list.get()), u"[]");
  EXPECT_EQ(Gen(obj.get()), u"{}");
  // A null pointer writes nothing at all, unlike a TNqJSONnull element, which writes the word
  // null.
  EXPECT_EQ(Gen(nullptr), u"");
  list->Add(true);
  list->Add(false);
  list->Add(TNqJSONnull::Generate());
  // List elements have no names, so the name given here never reaches the text. The returned
  // pointer refers to the object already in the list, which is why k shows up inside it.
  list->AddObject(u"ignored")->Add(u"k", -1);
  list->Add(TNqJSONlist::Generate());
  EXPECT_EQ(Gen(list.get()), u"[true,false,null,{\"k\":-1},[]]");
}

// ---------------------------------------------------------------- parser

TEST(NqJSONParse, ListBracketRules) {
  struct Case {
    String text;
    int count;  // -1: nil
  };
  // Commas between elements are optional, and one directly before the closing bracket is
  // tolerated. A blank is not skipped when only the bracket follows: "[]" is an empty list but "[
  // ]" is refused, and "[1,]" passes while "[1, ]" does not. Text after the closing bracket is
  // ignored.
  const std::vector<Case> cases = {
      {u"[]", 0},     {u"[1,2]", 2}, {u"[1 2]", 2},  {u"[ 1 ]", 1}, {u"[1,]", 1},
      {u"[ ]", -1},   {u"[1, ]", -1}, {u"[1,,2]", -1}, {u"[1", -1},   {u"[", -1},
      {u"\n\t [\"a\",true , null]x", 3},
  };
  for (const auto& c : cases) {
    auto v = TNqJSON::ParseText(c.text);
    if (c.count < 0) {
      EXPECT_EQ(v, nullptr) << StringToUtf8(c.text);
    } else {
      // ASSERT leaves the test at a null result, which the next lines would otherwise dereference.
      ASSERT_NE(v, nullptr) << StringToUtf8(c.text);
      EXPECT_EQ(v->SelfType(), jsList);
      EXPECT_EQ(v->GetCount(), c.count) << StringToUtf8(c.text);
    }
  }
}

TEST(NqJSONParse, OneTrailingCommaListHoldsTheNumber) {
  auto v = TNqJSON::ParseText(u"[1,]");
  ASSERT_NE(v, nullptr);
  // The cast only borrows; v still owns the list and must outlive this pointer.
  auto* list = dynamic_cast<TNqJSONlist*>(v.get());
  ASSERT_NE(list, nullptr);
  // The trailing comma must not add a null or empty second element.
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->getDouble(0), 1.0);
}

TEST(NqJSONParse, ObjectRules) {
  struct Case {
    String text;
    int count;  // -1: nil
  };
  // Commas and blanks follow the same rules as in lists. Names must be quoted, and the colon, the
  // value and the closing brace are required; if one is missing the whole result is null, not a
  // partly filled object.
  const std::vector<Case> cases = {
      {u"{}", 0},
      {u"{\"a\":1}", 1},
      {u"{ \"a\" : 1 , \"b\":[] }", 2},
      {u"{\"a\":1,}", 1},
      {u"{\"a\":1 \"b\":2}", 2},
      {u"{ }", -1},
      {u"{\"a\":1, }", -1},
      {u"{a:1}", -1},
      {u"{\"a\" 1}", -1},
      {u"{\"a\":}", -1},
      {u"{\"a\":1", -1},
  };
  for (const auto& c : cases) {
    auto v = TNqJSON::ParseText(c.text);
    if (c.count < 0) {
      EXPECT_EQ(v, nullptr) << StringToUtf8(c.text);
    } else {
      ASSERT_NE(v, nullptr) << StringToUtf8(c.text);
      EXPECT_EQ(v->SelfType(), jsObject);
      EXPECT_EQ(v->GetCount(), c.count) << StringToUtf8(c.text);
    }
  }
}

TEST(NqJSONParse, ObjectFollowedByWordsIsTheObject) {
  auto v = TNqJSON::ParseText(u"{\"a\":\"x\"} and more words");
  ASSERT_NE(v, nullptr);
  auto* obj = dynamic_cast<TNqJSONObject*>(v.get());
  ASSERT_NE(obj, nullptr);
  // Objects made by the parser have the hash option on without the caller asking for it.
  EXPECT_TRUE(obj->UseHash());
  EXPECT_EQ(obj->getString(u"a"), u"x");
}

TEST(NqJSONParse, Scalars) {
  struct Case {
    String text;
    TNqJSONtypes type;  // jsBase: nil
    double number;
  };
  // Words match in lower case only. Numbers are looser than standard JSON in allowing a plus sign
  // and leading zeros, but need digits on both sides of a point and after an exponent mark.
  // Reading stops at the first character that does not fit, so "12abc" gives 12, whereas 1e999
  // exceeds the range of a double and gives null.
  const std::vector<Case> cases = {
      {u"true", jsBoolean, 0},  {u"false", jsBoolean, 0}, {u"null", jsNull, 0},
      {u"tru", jsBase, 0},      {u"True", jsBase, 0},     {u"NULL", jsBase, 0},
      {u"", jsBase, 0},         {u"   ", jsBase, 0},      {u"x", jsBase, 0},
      {u"7", jsNumber, 7},      {u"-2.5", jsNumber, -2.5}, {u"+3", jsNumber, 3},
      {u"1e3", jsNumber, 1000}, {u"2.5E-1", jsNumber, 0.25}, {u"1E+2", jsNumber, 100},
      {u"007", jsNumber, 7},    {u"1.", jsBase, 0},       {u".5", jsBase, 0},
      {u"1e", jsBase, 0},       {u"1e+", jsBase, 0},      {u"-", jsBase, 0},
      {u"1e999", jsBase, 0},    {u"12abc", jsNumber, 12},
  };
  for (const auto& c : cases) {
    auto v = TNqJSON::ParseText(c.text);
    if (c.type == jsBase) {
      EXPECT_EQ(v, nullptr) << StringToUtf8(c.text);
      continue;
    }
    ASSERT_NE(v, nullptr) << StringToUtf8(c.text);
    EXPECT_EQ(v->SelfType(), c.type) << StringToUtf8(c.text);
    if (c.type == jsNumber) {
      EXPECT_DOUBLE_EQ(v->GetValue().ToDouble(), c.number);
    }
  }
  // The table compares only the type for words, which is the same for true and false, so their
  // values are checked here.
  EXPECT_TRUE(TNqJSON::ParseText(u"true")->GetValue().ToBool());
  EXPECT_FALSE(TNqJSON::ParseText(u"false")->GetValue().ToBool());
  EXPECT_TRUE(TNqJSON::ParseText(u"null")->GetValue().IsNull());
}

TEST(NqJSONParse, TextEscapes) {
  struct Case {
    String json;
    String text;  // expected; "<nil>" for no result
  };
  // A marker is needed because the empty text is itself a valid result, expected for the last
  // case.
  const String nil = u"<nil>";
  const std::vector<Case> cases = {
      {u"\"\\u00e3\"", u"ã"},
      {u"\"\\u00E3o\"", u"ão"},
      {u"\"\\\"\\/\\\\\"", u"\"/\\"},
      {u"\"\\b\\f\\n\\r\\t\"", u"\b\f\n\r\t"},
      {u"\"a\\qb\"", u"ab"},
      {u"\"\\u20AC\"", u"€"},
      {u"\"\\ud83d\\ude00\"", u"\U0001F600"},
      {u"\"Ã£\"", u"ã"},  // the UTF-8 bytes carried as characters
      {u"\"\\u00g0\"", nil},
      {u"\"\\u12\"", nil},
      {u"\"abc", nil},
      {u"\"abc\\\"", nil},
      {u"\"\"", u""},
  };
  for (const auto& c : cases) {
    auto v = TNqJSON::ParseText(c.json);
    if (c.text == nil) {
      EXPECT_EQ(v, nullptr) << StringToUtf8(c.json);
      continue;
    }
    ASSERT_NE(v, nullptr) << StringToUtf8(c.json);
    ASSERT_EQ(v->SelfType(), jsString);
    EXPECT_EQ(v->GetValue().ToString(), c.text) << StringToUtf8(c.json);
  }
}

TEST(NqJSONParse, RoundTripOfGeneratedText) {
  auto root = TNqJSONObject::Generate(true);
  root->Add(u"nome", u"João \"Zé\" / \\ \t ação €");
  root->Add(u"valor", 1234.25);
  root->Add(u"n", -7);
  root->Add(u"ok", true);
  root->Add(u"nada", TNqJSONnull::Generate());
  auto* sub = root->AddObject(u"sub");
  sub->Add(u"x", 1E-6);
  auto list = TNqJSONlist::Generate();
  list->Add(1E20);
  // A bare literal converts to bool more readily than to String under the C++ overload rules, so
  // reading this element back with getString also shows that it was stored as text.
  list->Add(u"ç");
  // Ownership moves into root, leaving list null; it must not be used after this line.
  root->Add(u"lista", std::move(list));

  const String text = Gen(root.get());
  auto back = TNqJSON::ParseText(text);
  ASSERT_NE(back, nullptr);
  // Equal text shows that member order and number format survive. The getters below check the
  // decoded values, which comparing text with text cannot show.
  EXPECT_EQ(Gen(back.get()), text);
  auto* obj = dynamic_cast<TNqJSONObject*>(back.get());
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->getString(u"nome"), u"João \"Zé\" / \\ \t ação €");
  EXPECT_EQ(obj->getInt(u"n"), -7);
  EXPECT_DOUBLE_EQ(obj->getObject(u"sub")->getDouble(u"x"), 1E-6);
  EXPECT_EQ(obj->getList(u"lista")->getString(1), u"ç");
}

TEST(NqJSONParse, DeepNestingIsRefusedNotCrashing) {
  // Both texts have matching brackets, and the innermost pair is the accepted "[]", so depth alone
  // decides the outcome. The limit is inclusive: exactly MaxDepth levels still parse.
  const int deep = TNqJSON::MaxDepth + 10;
  String text(deep, u'[');
  text += String(deep, u']');
  EXPECT_EQ(TNqJSON::ParseText(text), nullptr);

  String ok(TNqJSON::MaxDepth, u'[');
  ok += String(TNqJSON::MaxDepth, u']');
  EXPECT_NE(TNqJSON::ParseText(ok), nullptr);
}

TEST(NqJSONParse, RepeatedNamesAreAllKept) {
  auto v = TNqJSON::ParseText(u"{\"a\":1,\"a\":2}");
  auto* obj = dynamic_cast<TNqJSONObject*>(v.get());
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetCount(), 2);
  // Lookup by name answers with the first of the repeated members, although the second is still
  // counted and keeps its name at position 1.
  EXPECT_EQ(obj->getInt(u"a"), 1);
  EXPECT_EQ(obj->NameOf(1), u"a");
}

// ---------------------------------------------------------------- model

class NqJSONObjectTest : public ::testing::TestWithParam<bool> {
 protected:
  // Members a=1, b=2, a=3, c=4 (the name a repeated).
  void SetUp() override {
    // The parameter is passed on as the flag of Generate, so every expectation in this fixture has
    // to hold with either setting.
    obj = TNqJSONObject::Generate(GetParam());
    obj->Add(u"a", 1);
    obj->Add(u"b", 2);
    obj->Add(u"a", 3);
    obj->Add(u"c", 4);
  }
  // Google Test creates a new fixture for each test, so deletions and replacements in one do not
  // reach the next.
  std::unique_ptr<TNqJSONObject> obj;
};

TEST_P(NqJSONObjectTest, RepeatedNameFindsFirstPosition) {
  // Names are case-sensitive, and an unknown name gives -1.
  EXPECT_EQ(obj->IndexOfName(u"a"), 0);
  EXPECT_EQ(obj->IndexOfName(u"c"), 3);
  EXPECT_EQ(obj->IndexOfName(u"A"), -1);
  EXPECT_EQ(obj->IndexOfName(u"zz"), -1);
  EXPECT_EQ(obj->getInt(2), 1);  // by index reads the field of that name: the first a
  EXPECT_EQ(obj->NameOf(2), u"a");
  // Positions past the end answer with an empty name or null instead of raising.
  EXPECT_EQ(obj->NameOf(9), u"");
  EXPECT_EQ(obj->GetFieldByIndex(9), nullptr);
}

TEST_P(NqJSONObjectTest, DeleteKeepsIndexInStep) {
  // Later members move down one place, so c goes from 3 to 2. A lookup still holding the old
  // positions would fail here.
  obj->Delete(1);  // b
  EXPECT_EQ(obj->GetCount(), 3);
  EXPECT_EQ(obj->IndexOfName(u"b"), -1);
  EXPECT_EQ(obj->IndexOfName(u"c"), 2);
  EXPECT_EQ(obj->getInt(u"c"), 4);
  obj->Delete(0);  // first a: the second a now answers
  EXPECT_EQ(obj->IndexOfName(u"a"), 0);
  EXPECT_EQ(obj->getInt(u"a"), 3);
  EXPECT_EQ(obj->IndexOfName(u"c"), 1);
  // Deleting a position that does not exist changes nothing.
  obj->Delete(7);
  EXPECT_EQ(obj->GetCount(), 2);
  EXPECT_EQ(Gen(obj.get()), u"{\"a\":3,\"c\":4}");
}

TEST_P(NqJSONObjectTest, FieldWriteHandsBackPreviousValue) {
  TNqJSONbase* before = obj->GetField(u"b");
  // The caller receives ownership of the replaced value, so before stays valid while old holds it.
  // The later assignment to old frees that value.
  std::unique_ptr<TNqJSONbase> old = obj->SetField(u"b", TNqJSONstring::Generate(u"x"));
  EXPECT_EQ(old.get(), before);
  EXPECT_EQ(obj->getString(u"b"), u"x");
  // Writing to an unknown name does not add a member: the result is null and the count stays at 4.
  EXPECT_EQ(obj->SetField(u"none", TNqJSONstring::Generate(u"y")), nullptr);
  EXPECT_EQ(obj->GetCount(), 4);
  old = obj->SetFieldByIndex(2, TNqJSONboolean::Generate(true));  // name a: first a changes
  EXPECT_TRUE(obj->getBoolean(u"a"));
  EXPECT_EQ(Gen(obj.get()), u"{\"a\":true,\"b\":\"x\",\"a\":3,\"c\":4}");
  EXPECT_EQ(obj->IndexOfObject(obj->GetField(u"c")), 3);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutIndex, NqJSONObjectTest, ::testing::Bool());

TEST(NqJSONModel, TypedGetters) {
  auto obj = TNqJSONObject::Generate(true);
  obj->Add(u"p", 2.9);
  obj->Add(u"n", -2.9);
  obj->Add(u"s", u"txt");
  obj->Add(u"b", true);
  obj->Add(u"big", 1E20);
  obj->AddObject(u"o");
  // Conversion cuts towards zero, so -2.9 becomes -2; rounding down would give -3.
  EXPECT_EQ(obj->getInt(u"p"), 2);
  EXPECT_EQ(obj->getInt(u"n"), -2);
  EXPECT_DOUBLE_EQ(obj->getDouble(u"n"), -2.9);
  EXPECT_EQ(obj->getWideString(u"s"), u"txt");
  EXPECT_TRUE(obj->getBoolean(u"b"));
  EXPECT_NE(obj->getObject(u"o"), nullptr);
  // Missing values.
  EXPECT_EQ(obj->getInt(u"x"), 0);
  // A missing name is not an error: getters return zero, empty text, false or null, so callers
  // cannot tell a missing member from one that holds such a value.
  EXPECT_EQ(obj->getString(u"x"), u"");
  EXPECT_FALSE(obj->getBoolean(u"x"));
  EXPECT_EQ(obj->getDouble(u"x"), 0.0);
  EXPECT_EQ(obj->getObject(u"x"), nullptr);
  EXPECT_EQ(obj->getList(u"x"), nullptr);
  // Wrong kinds.
  EXPECT_THROW(obj->getString(u"p"), EInvalidCast);
  // A member that exists with another kind raises instead of being converted or defaulted.
  EXPECT_THROW(obj->getInt(u"s"), EInvalidCast);
  EXPECT_THROW(obj->getBoolean(u"p"), EInvalidCast);
  EXPECT_THROW(obj->getObject(u"s"), EInvalidCast);
  EXPECT_THROW(obj->getList(u"o"), EInvalidCast);
  // The kind is right here but 1E20 does not fit an int, hence a different exception from the
  // wrong-kind cases.
  EXPECT_THROW(obj->getInt(u"big"), EInvalidOp);
}

TEST(NqJSONModel, ListOperations) {
  auto list = TNqJSONlist::Generate();
  // Null elements are refused with -1 and take no position, which is why the first real element
  // below gets 0.
  EXPECT_EQ(list->Add(std::unique_ptr<TNqJSONbase>()), -1);
  EXPECT_EQ(list->Add(nullptr), -1);
  EXPECT_EQ(list->Add(u"a"), 0);
  EXPECT_EQ(list->Add(String(u"b")), 1);
  EXPECT_EQ(list->Add(3), 2);
  EXPECT_EQ(list->GetChild(3), nullptr);
  EXPECT_EQ(list->GetChild(-1), nullptr);
  TNqJSONbase* b = list->GetChild(1);
  EXPECT_EQ(list->IndexOf(b), 1);
  list->SetChild(1, TNqJSONnumber::Generate(5));
  list->SetChild(8, TNqJSONnumber::Generate(6));  // ignored, value freed
  EXPECT_EQ(list->getInt(1), 5);
  // The list holds a, 5, 3 at this point; removing position 0 leaves 5, 3, and the next call is
  // out of range and ignored.
  list->Delete(0);
  list->Delete(5);
  EXPECT_EQ(Gen(list.get()), u"[5,3]");
  String name;
  // List elements have their position as name, in decimal text, as ForEach also reports them.
  EXPECT_EQ(list->ElementAt(1, name), list->GetChild(1));
  EXPECT_EQ(name, u"1");
  EXPECT_THROW(list->getString(0), EInvalidCast);
}

TEST(NqJSONModel, ValuesThroughVariant) {
  TNqJSONnumber n;
  // Needs the comma as process separator, unlike JSON text, where the point is fixed.
  n.SetValue(Variant(u"2,5"));  // text converts under the process settings
  EXPECT_EQ(n.Number(), 2.5);
  TNqJSONstring s;
  s.SetValue(Variant(12));
  EXPECT_EQ(s.Text(), u"12");
  TNqJSONboolean b;
  b.SetValue(Variant(1));
  EXPECT_TRUE(b.Boolean());
  EXPECT_THROW(n.SetValue(Variant(u"abc")), EVariantError);
  TNqJSONnull nul;
  // A null value accepts the assignment without error and stays null.
  nul.SetValue(Variant(1));
  EXPECT_TRUE(nul.GetValue().IsNull());
  EXPECT_EQ(nul.SelfTypeName(), u"jsNull");
  TNqJSONobjectmethod m(u"k", nullptr);
  EXPECT_EQ(m.SelfTypeName(), u"jsBase");
  EXPECT_TRUE(m.GetValue().IsNull());
}

TEST(NqJSONModel, ForEachVisitsNamesAndStops) {
  auto obj = TNqJSONObject::Generate(true);
  obj->Add(u"x", 1);
  obj->Add(u"y", 2);
  obj->Add(u"z", 3);
  std::vector<String> seen;
  int data = 0;
  // Clearing cont ends the walk after the current element, so y is still recorded and z is never
  // visited. The user pointer arrives unchanged.
  obj->ForEach(
      [&](const String& name, TNqJSONbase* el, void* user, bool& cont) {
        seen.push_back(name + u"=" + TNqJSON::GenerateText(el));
        EXPECT_EQ(user, &data);
        if (name == u"y") cont = false;
      },
      &data);
  EXPECT_EQ(seen, (std::vector<String>{u"x=1", u"y=2"}));
  obj->ForEach(nullptr, nullptr);  // no callback: nothing

  auto list = TNqJSONlist::Generate();
  list->Add(u"a");
  list->Add(false);
  seen.clear();
  list->ForEach([&](const String& name, TNqJSONbase*, void*, bool&) { seen.push_back(name); },
                nullptr);
  EXPECT_EQ(seen, (std::vector<String>{u"0", u"1"}));
}

TEST(NqBalTree, InsertFindDeleteAgainstMap) {
  TNqBalTree tree;
  std::map<String, int> model;
  // The fixed seed repeats the same operations on every run, so a failing step number can be
  // reproduced. With 300 keys over 4000 steps, inserts of present keys and deletes of absent ones
  // occur too.
  std::mt19937 rng(12345);
  for (int step = 0; step < 4000; ++step) {
    const String key = u"k" + IntToStr(static_cast<int>(rng() % 300));
    if (rng() % 3 == 0) {
      EXPECT_EQ(tree.Delete(key), model.erase(key) == 1) << step;
    } else {
      // emplace keeps the value already stored for a key, so the tree must likewise return false
      // and keep its first value; the loop after the steps compares those values.
      const bool fresh = model.emplace(key, step).second;
      EXPECT_EQ(tree.Insert(key, step), fresh) << step;
    }
  }
  // Covers the whole key range, so keys that were deleted or never inserted are checked for -1 as
  // well.
  for (int i = 0; i < 300; ++i) {
    const String key = u"k" + IntToStr(i);
    auto it = model.find(key);
    EXPECT_EQ(tree.IndexOf(key), it == model.end() ? -1 : it->second) << i;
  }
  tree.Clear();
  EXPECT_EQ(tree.IndexOf(u"k1"), -1);
  EXPECT_EQ(tree.counters(), u"Balanced tree root node level is 0");
}

TEST(NqBalTree, StaysBalancedForSortedInsertions) {
  TNqBalTree tree;
  // Starting at 100000 gives all keys six digits, so text order equals numeric order and the keys
  // arrive sorted, which would turn an unbalanced tree into a chain. With 1023 nodes, log2(1024)
  // gives the level of 10 expected below.
  for (int i = 0; i < 1023; ++i) tree.Insert(IntToStr(100000 + i), i);
  // An AA tree of n nodes has root level at most log2(n+1).
  EXPECT_EQ(tree.counters(), u"Balanced tree root node level is 10");
  // A repeated key is rejected and its stored value stays 0, not 5.
  EXPECT_FALSE(tree.Insert(u"100000", 5));
  EXPECT_EQ(tree.IndexOf(u"100000"), 0);
  EXPECT_TRUE(tree.IndexOf(u"a") == -1 && !tree.Delete(u"a"));
}

}  // namespace
