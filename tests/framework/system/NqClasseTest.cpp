/*
 * Checks typed settings, the collection that holds them and the data objects built on top. A
 * setting keeps a name, a type, a default, a current value and two flags: loading marks it as
 * loaded and clears the updated flag, while setting marks it as updated when the value differs.
 * The collection finds settings by name ignoring case and passes loads and writes on to them. The
 * data objects own their collections and lists and copy content into them on Assign, so pointers
 * handed out earlier stay valid.
 */
#include "framework/system/NqClasse.h"

#include <gtest/gtest.h>

#include <vector>

#include "BrazilianFormats.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

namespace {

using SettingsTest = BrazilianFormatsTest;

// Widens each char on its own, which is right for ASCII only. The tables that use it hold no
// accented text.
String Utf16(const char* s) { return String(s, s + std::char_traits<char>::length(s)); }

}  // namespace

// ---------------------------------------------------------------- definition and lookup

TEST_F(SettingsTest, DuplicateNameIgnoringCaseIsRefusedAndLookupIgnoresCase) {
  TSettings settings;
  settings.DefineValue(u"ABC", stInteger, 7);
  try {
    settings.DefineValue(u"abc", stString, String(u"x"));
    FAIL() << "duplicate accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), u"Exception");
    // The message quotes the spelling that was refused, not the one already held. The failed call
    // leaves the first definition, its value and its spelling as they were.
    EXPECT_EQ(e.Message(), u"Variável já definida \"abc\"!");
  }
  ASSERT_EQ(settings.Count(), 1);
  EXPECT_EQ(settings.Values(u"abc"), Variant(7));
  EXPECT_EQ(settings.ItemByName(u"aBc"), settings.Items(0));
  EXPECT_EQ(settings.Names(0), u"ABC");
}

TEST_F(SettingsTest, AccentedNamesMatchIgnoringCase) {
  TSettings settings;
  settings.DefineValue(u"DESCRIÇÃO", stString, String(u"d"));
  EXPECT_EQ(settings.Values(u"descrição"), Variant(u"d"));
  // The match must fold Ç and Ã as well as plain letters, or the same setting could be defined
  // twice.
  EXPECT_THROW(settings.DefineValue(u"Descrição", stString, String()), Exception);
}

TEST_F(SettingsTest, UndefinedNameReadsNullAndIsIgnoredWhenWritten) {
  TSettings settings;
  settings.DefineValue(u"A", stInteger, 1);
  const Variant missing = settings.Values(u"B");
  EXPECT_TRUE(VarIsNull(missing)) << "null, not empty text or zero";
  settings.SetValues(u"B", 5);
  settings.LoadValue(u"B", 5);
  // An undefined name is dropped before any conversion, so text that is no number raises nothing
  // here. For a defined integer setting bad text does raise.
  settings.LoadText(u"B", u"not a number");
  EXPECT_EQ(settings.Count(), 1);
  EXPECT_TRUE(VarIsNull(settings.Values(u"B")));
  EXPECT_FALSE(settings.Items(0)->Updated());
}

TEST_F(SettingsTest, PositionsOutsideTheListRaiseTheIndexError) {
  TSettings settings;
  settings.DefineValue(u"A", stBoolean, false);
  settings.DefineValue(u"B", stBoolean, true);
  // With two settings the valid positions are 0 and 1, so 2 is the first one outside.
  EXPECT_THROW(settings.Items(2), EListError);
  EXPECT_THROW(settings.Names(-1), EListError);
  EXPECT_THROW(settings.Delete(2), EListError);
  settings.Delete(0);
  ASSERT_EQ(settings.Count(), 1);
  // Deleting closes the gap: the setting from position 1 is now at 0, so positions kept from
  // before a Delete can't be relied on.
  EXPECT_EQ(settings.Names(0), u"B");
  settings.Clear();
  EXPECT_EQ(settings.Count(), 0);
  EXPECT_TRUE(VarIsNull(settings.Values(u"B")));
  settings.DefineValue(u"b", stString, String());  // the name is free again
}

// ---------------------------------------------------------------- text conversions

struct LoadTextCase {
  TSettingType type;
  const char* text;
  Variant value;
  // Checked apart from the value because values of different kinds can compare equal, such as a
  // Currency 3 and a Double 3.
  VarKind kind;
  const char* textBack;
};

TEST_F(SettingsTest, LoadTextConvertsByType) {
  // For a boolean only the exact text "1" is true. Words, "-1" and " 1" with its leading blank all
  // read as false without an error, and are then written back as "0".
  const std::vector<LoadTextCase> cases = {
      {stBoolean, "1", true, VarKind::Boolean, "1"},
      {stBoolean, "True", false, VarKind::Boolean, "0"},
      {stBoolean, "true", false, VarKind::Boolean, "0"},
      {stBoolean, "S", false, VarKind::Boolean, "0"},
      {stBoolean, "-1", false, VarKind::Boolean, "0"},
      {stBoolean, " 1", false, VarKind::Boolean, "0"},
      {stBoolean, "", false, VarKind::Boolean, "0"},
      {stInteger, "42", 42, VarKind::Int32, "42"},
      {stInteger, "-7", -7, VarKind::Int32, "-7"},
      {stFloat, "3.5", 3.5, VarKind::Double, "3.5"},
      {stFloat, "-0.25", -0.25, VarKind::Double, "-0.25"},
      {stString, "", String(), VarKind::String, ""},
      {stString, "abc def", String(u"abc def"), VarKind::String, "abc def"},
      {stDateTime, "25/12/2020", Variant::FromDate(EncodeDate(2020, 12, 25)), VarKind::Date, "25/12/2020"},
  };
  for (const LoadTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The default matches no expected value, so a load that changed nothing would be caught.
    TSetting setting(u"K", c.type, Variant(String(u"default")));
    setting.LoadText(Utf16(c.text));
    EXPECT_EQ(setting.Value().Kind(), c.kind);
    EXPECT_EQ(setting.Value(), c.value);
    EXPECT_EQ(setting.Text(), Utf16(c.textBack));
    EXPECT_TRUE(setting.Loaded());
    EXPECT_FALSE(setting.Updated());
  }
}

TEST_F(SettingsTest, FloatTextUsesTheDotWhateverTheDecimalSeparator) {
  for (Char separator : {u',', u'.'}) {
    FormatSettings.DecimalSeparator = separator;
    // The separators are swapped as a pair. With a comma for decimals the dot is the thousands
    // separator, and "3.5" must still be read as 3.5.
    FormatSettings.ThousandSeparator = separator == u',' ? u'.' : u',';
    TSetting setting(u"F", stFloat, 0);
    setting.LoadText(u"3.5");
    EXPECT_EQ(setting.Value(), Variant(3.5));
    EXPECT_EQ(setting.Text(), u"3.5");
  }
}

TEST_F(SettingsTest, BadTextRaisesTheConversionErrorAndKeepsValueAndFlags) {
  // Empty text is an error for these three types, although it is valid for strings and booleans.
  // "99999999999" doesn't fit in 32 bits, and "31/02/2020" has the right form but names no real
  // day.
  const std::vector<std::pair<TSettingType, const char*>> cases = {
      {stInteger, ""},      {stInteger, "abc"}, {stInteger, "3.5"}, {stInteger, "99999999999"},
      {stFloat, ""},        {stFloat, "x"},     {stDateTime, ""},   {stDateTime, "31/02/2020"},
      {stDateTime, "hoje"},
  };
  for (const auto& [type, text] : cases) {
    SCOPED_TRACE(text);
    TSetting fresh(u"K", type, 0);
    EXPECT_THROW(fresh.LoadText(Utf16(text)), EConvertError);
    EXPECT_EQ(fresh.Value(), Variant(0));
    EXPECT_FALSE(fresh.Loaded());
    EXPECT_FALSE(fresh.Updated());

    // Loading 1 and then setting 2 leaves both flags on, so the checks below show that a failed
    // conversion clears neither of them. It has to fail before the setting is touched.
    TSetting changed(u"K", type, 0);
    changed.LoadValue(1);
    changed.SetValue(2);
    EXPECT_THROW(changed.SetText(Utf16(text)), EConvertError);
    EXPECT_EQ(changed.Value(), Variant(2));
    EXPECT_TRUE(changed.Loaded());
    EXPECT_TRUE(changed.Updated());
  }
  TSettings settings;
  settings.DefineValue(u"N", stInteger, 3);
  // The collection passes the conversion error on to its caller and swallows only unknown names.
  EXPECT_THROW(settings.LoadText(u"n", u""), EConvertError);
  EXPECT_EQ(settings.Values(u"N"), Variant(3));
}

TEST_F(SettingsTest, TextOfDefaultsKeepsTheirKinds) {
  TSetting zeroDate(u"D", stDateTime, 0);
  // A default is stored as given and not converted to the setting's type. Only Text applies the
  // type, here by reading 0 as day zero of the date count, 30/12/1899.
  EXPECT_EQ(zeroDate.Value().Kind(), VarKind::Int32);
  EXPECT_EQ(zeroDate.Text(), u"30/12/1899");
  FormatSettings.ShortDateFormat = u"yyyy-mm-dd";
  FormatSettings.DateSeparator = u'-';
  // The format is looked up on each call, so the same setting gives a new text once the
  // process-wide settings change.
  EXPECT_EQ(zeroDate.Text(), u"1899-12-30") << "the process's short date format";

  TSetting money(u"ICMSDEDUCAO", stFloat, Currency::FromDouble(41.66));
  EXPECT_EQ(money.Value().Kind(), VarKind::Currency);
  EXPECT_EQ(money.Text(), u"41.66");

  // 5000000000 is above 4294967296, so it would be cut if the text went through 32 bits.
  TSetting big(u"I", stInteger, 5000000000LL);
  EXPECT_EQ(big.Text(), u"5000000000") << "integers are written as 64-bit values";

  TSetting flag(u"B", stBoolean, 1);
  EXPECT_EQ(flag.Text(), u"1");
  TSetting stamped(u"T", stDateTime, Variant::FromDate(EncodeDateTime(2021, 3, 4, 15, 30, 0, 0)));
  // Puts back the formats changed above. Otherwise the date would come out as 2021-03-04.
  FormatSettings = DefaultFormatSettings();
  EXPECT_EQ(stamped.Text(), u"04/03/2021") << "the time of day is not written";
}

// ---------------------------------------------------------------- states

TEST_F(SettingsTest, ChangeRuleAndLoadFlags) {
  TSettings settings;
  // The pointer stays good for the whole test, since changes made through the collection act on
  // this same object.
  TSetting* s = settings.DefineValue(u"N", stInteger, 1);

  settings.SetValues(u"n", 1);  // equal: nothing
  EXPECT_FALSE(s->Updated());

  settings.LoadValue(u"N", String(u"7"));  // stored unconverted, and not an update
  EXPECT_EQ(s->Value().Kind(), VarKind::String);
  EXPECT_TRUE(s->Loaded());
  EXPECT_FALSE(s->Updated());

  settings.SetValues(u"N", String(u"7"));
  EXPECT_FALSE(s->Updated()) << "the same value written again";
  // The write differs from the held text "7", so it counts as an update, and the value takes the
  // kind of what was written.
  settings.SetValues(u"N", 8);
  EXPECT_TRUE(s->Updated());
  EXPECT_EQ(s->Value(), Variant(8));
  settings.SetValues(u"N", 8);
  EXPECT_TRUE(s->Updated()) << "stays as it was";

  // Loading clears the updated flag even though the value changes, because a loaded value counts
  // as the starting point for later changes. SetText below does the reverse and leaves the loaded
  // flag on.
  s->LoadText(u"9");
  EXPECT_TRUE(s->Loaded());
  EXPECT_FALSE(s->Updated());
  s->SetText(u"10");
  EXPECT_TRUE(s->Updated());
  EXPECT_TRUE(s->Loaded());

  // Resetting brings back the default and clears both flags, as if nothing had been loaded or set.
  settings.ResetValues();
  EXPECT_EQ(s->Value(), Variant(1));
  EXPECT_FALSE(s->Loaded());
  EXPECT_FALSE(s->Updated());
}

TEST_F(SettingsTest, LoadingTheDefaultTextKeepsTheDefaultKind) {
  // Equal values are not replaced, so a Currency default survives loading its own text.
  TSetting money(u"ALIQPIS", stFloat, Currency::FromDouble(3));
  money.LoadText(u"3");
  EXPECT_EQ(money.Value().Kind(), VarKind::Currency);
  EXPECT_TRUE(money.Loaded());
  // 3.25 differs from 3, so the Currency value is replaced by the Double that the text converts
  // to.
  money.LoadText(u"3.25");
  EXPECT_EQ(money.Value().Kind(), VarKind::Double);
}

TEST_F(SettingsTest, AssignOfOneSettingTakesNameValueAndTypeButNotDefaultOrLoaded) {
  TSetting own(u"KEY", stInteger, 1);
  TSetting source(u"key", stString, String(u"s"));
  // Marks the source as loaded, so the check on own shows that this flag is not copied along.
  source.LoadText(u"t");
  own.Assign(source);
  EXPECT_EQ(own.Name(), u"key");
  EXPECT_EQ(own.SettingType(), stString);
  EXPECT_EQ(own.Value(), Variant(u"t"));
  EXPECT_TRUE(own.Updated());
  EXPECT_FALSE(own.Loaded());
  own.ResetValue();
  // The default was not assigned, so a reset gives the old integer 1 although the setting's type
  // is now a string.
  EXPECT_EQ(own.Value(), Variant(1)) << "the default stays";
}

TEST_F(SettingsTest, AssignOfACollection) {
  TSettings own, source;
  own.DefineValue(u"A", stInteger, 1);
  own.DefineValue(u"B", stString, String(u"b"));
  own.LoadText(u"A", u"5");
  own.LoadText(u"B", u"loaded");
  source.DefineValue(u"a", stInteger, 0);
  source.DefineValue(u"C", stBoolean, true);
  source.LoadText(u"a", u"42");

  // Resets its own settings first, then copies the source's settings over those with a matching
  // name. A takes 42 and even the source's lower-case spelling, while C has no match and is
  // skipped.
  own.Assign(&source);
  ASSERT_EQ(own.Count(), 2) << "names found only in the source are not added";
  const TSetting* a = own.Items(0);
  EXPECT_EQ(a->Name(), u"a");
  EXPECT_EQ(a->Value(), Variant(42));
  EXPECT_TRUE(a->Updated());
  EXPECT_FALSE(a->Loaded()) << "reset first";
  const TSetting* b = own.Items(1);
  // B is not in the source, so it only goes through the reset: the loaded text is gone and its
  // default is back.
  EXPECT_EQ(b->Value(), Variant(u"b"));
  EXPECT_FALSE(b->Loaded());
  EXPECT_FALSE(b->Updated());

  own.LoadText(u"B", u"x");
  // Self-assignment has to be caught before the reset, or the loaded "x" would be lost.
  own.Assign(&own);
  EXPECT_EQ(own.Values(u"B"), Variant(u"x")) << "assigning to itself keeps the values";
  own.Assign(nullptr);
  // A null source still resets the collection: A drops from 42 to its default 1.
  EXPECT_EQ(own.Values(u"A"), Variant(1));
}

// ---------------------------------------------------------------- data objects

TEST(NqDataObjects, EnterpriseAssignCopiesIntoTheOwnedObjects) {
  TNqEnterpriseData own, other;
  // These pointers are kept to show that Assign fills the owned objects and does not replace them.
  // Callers may hold on to them.
  TNqAddressData* address = own.Address();
  TSettings* settings = own.Settings();
  // The name has to be defined here beforehand, since assigning a collection adds no new names.
  own.Settings()->DefineValue(u"UTILIZARMESANO", stBoolean, false);
  own.More()->Add(u"old");
  other.Code = u"02";
  other.Alias = u"FILIAL";
  other.Name = u"Filial Ltda";
  other.Address()->City = u"Recife";
  other.Address()->HomePage = u"www.example.com.br";
  other.Settings()->DefineValue(u"utilizarmesano", stBoolean, false);
  other.Settings()->LoadText(u"UTILIZARMESANO", u"1");
  other.More()->Add(u"linha");

  own.Assign(&other);
  EXPECT_EQ(own.Code, u"02");
  EXPECT_EQ(own.Alias, u"FILIAL");
  EXPECT_EQ(own.Name, u"Filial Ltda");
  EXPECT_EQ(own.Address(), address);
  EXPECT_EQ(address->City, u"Recife");
  EXPECT_EQ(address->HomePage, u"www.example.com.br");
  EXPECT_EQ(own.Settings(), settings);
  EXPECT_EQ(settings->Values(u"UTILIZARMESANO"), Variant(true));
  EXPECT_TRUE(settings->Items(0)->Updated());
  // Lists behave differently from settings: the old line is gone and only the source's line
  // remains.
  ASSERT_EQ(own.More()->Count(), 1);
  EXPECT_EQ(own.More()->Strings(0), u"linha");

  own.Clear();
  EXPECT_TRUE(own.Code.empty());
  EXPECT_TRUE(address->City.empty());
  // Clear removes the setting definitions themselves, so they must be defined again before values
  // can be loaded.
  EXPECT_EQ(settings->Count(), 0);
  EXPECT_EQ(own.More()->Count(), 0);
}

TEST(NqDataObjects, AssignFromAnotherClassRaisesTheAssignError) {
  TNqEnterpriseData enterprise;
  TNqCustomerData customer;
  EXPECT_THROW(enterprise.Assign(&customer), EConvertError);
  // Null raises here, unlike in the settings collection, where it means a plain reset.
  EXPECT_THROW(customer.Assign(nullptr), EConvertError);
}

TEST(NqDataObjects, UserAssignCopiesRightsAndPasswordAndClearEmptiesThem) {
  TNqUserData user, other;
  other.Code = u"01";
  other.Level = u"9";
  other.Password = u"segredo";
  other.Rights()->Add(u"CAD.CLI");
  user.Assign(&other);
  EXPECT_EQ(user.Code, u"01");
  EXPECT_EQ(user.Level, u"9");
  EXPECT_EQ(user.Password, u"segredo");
  // The list of rights is copied line by line into the user's own list, so it holds exactly what
  // the source had.
  ASSERT_EQ(user.Rights()->Count(), 1);
  EXPECT_EQ(user.Rights()->Strings(0), u"CAD.CLI");
  user.Clear();
  EXPECT_TRUE(user.Code.empty());
  EXPECT_TRUE(user.Password.empty());
  EXPECT_EQ(user.Rights()->Count(), 0);
}

TEST(NqDataObjects, HouseKeepsTheUnrestrictedUsersSetting) {
  TNqHouseData house, other;
  // A new object already has this setting defined, which is why SetValues on the other one takes
  // effect without a DefineValue.
  EXPECT_EQ(house.Settings()->Values(NqUnrestrictedUsersKey), Variant(u"ZUZOZU;ZIZ"));
  other.Settings()->SetValues(NqUnrestrictedUsersKey, String(u"SUPORTE"));
  other.FullName = u"Software House";
  house.Assign(&other);
  EXPECT_EQ(house.FullName, u"Software House");
  EXPECT_EQ(house.Settings()->Values(NqUnrestrictedUsersKey), Variant(u"SUPORTE"));
  house.Clear();
  // Clear puts the default back and keeps the definition, whereas clearing an enterprise leaves no
  // settings at all.
  EXPECT_EQ(house.Settings()->Values(NqUnrestrictedUsersKey), Variant(u"ZUZOZU;ZIZ"));
  EXPECT_TRUE(house.FullName.empty());
}

TEST(NqDataObjects, ProductAndSubsystemCopyEveryText) {
  TNqProductData product, otherProduct;
  otherProduct.Code = u"1";
  otherProduct.Alias = u"DARUZ";
  otherProduct.Prefix = u"DZ";
  otherProduct.Description = u"Financeiro";
  otherProduct.Version = u"5.2.10.1";
  otherProduct.Copyright = u"(c)";
  product.Assign(&otherProduct);
  // Comparing the texts as one list shows all of them when a single one was not copied.
  EXPECT_EQ(std::vector<String>({product.Code, product.Alias, product.Prefix, product.Description,
                                 product.Version, product.Copyright}),
            std::vector<String>({u"1", u"DARUZ", u"DZ", u"Financeiro", u"5.2.10.1", u"(c)"}));
  TNqSubsystemData subsystem, otherSubsystem;
  otherSubsystem.Code = u"3";
  otherSubsystem.Alias = u"CR";
  otherSubsystem.Prefix = u"FN";
  otherSubsystem.Description = u"Contas";
  subsystem.Assign(&otherSubsystem);
  EXPECT_EQ(std::vector<String>({subsystem.Code, subsystem.Alias, subsystem.Prefix, subsystem.Description}),
            std::vector<String>({u"3", u"CR", u"FN", u"Contas"}));
}
