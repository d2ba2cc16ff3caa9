/*
 * Holds named, typed settings and the data objects for house, product, subsystem, customer, user
 * and enterprise. A TSettings list owns its entries, which must be defined before a value can be
 * set or loaded; each entry tracks whether its value was loaded and whether it was changed. The
 * objects with owned parts create them in the constructor and then call Clear, and Assign copies
 * from an object of the same class or else defers to TPersistent. The user object also works out
 * the path of a per-user configuration file.
 */
#include "framework/system/NqClasse.h"

#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "framework/system/NqVCLUtils.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/Strings.h"
#include "platform/CommandLine.h"

// ---------------------------------------------------------------- TSetting

TSetting::TSetting(const String& aName, TSettingType aSettingType, const Variant& aDefaultValue)
    : fName(aName), fValue(aDefaultValue), fDefaultValue(aDefaultValue), fSettingType(aSettingType) {}

// Setting an equal value leaves fUpdated as it was, so an unchanged setting is not marked as
// changed.
void TSetting::SetValue(const Variant& aValue) {
  if (aValue == fValue) return;
  fValue = aValue;
  fUpdated = true;
}

// Formats by the setting's declared type, not by what the Variant happens to hold; ConvertText
// reads the same forms back.
String TSetting::Text() const {
  switch (fSettingType) {
    case stBoolean:
      return fValue.ToBool() ? u"1" : u"0";
    case stDateTime:
      return DateToStr(fValue.ToDate());
    case stFloat:
      return FloatToStrDot(fValue.ToDouble());
    case stInteger:
      return IntToStr(fValue.ToInt64());
    case stString:
      break;
  }
  return fValue.ToString();
}

Variant TSetting::ConvertText(TSettingType type, StringView text) {
  switch (type) {
    case stBoolean:
      // Only the exact text "1" is true; "true" or an empty text gives false.
      return Variant(text == u"1");
    case stDateTime:
      return Variant::FromDate(StrToDate(text));
    case stFloat:
      return Variant(StrToFloatDot(text));
    case stInteger:
      return Variant(StrToInt(text));
    case stString:
      break;
  }
  return Variant(text);
}

// The conversion runs before SetValue, so a text that cannot be converted raises with the value
// and flags untouched.
void TSetting::SetText(StringView aText) { SetValue(ConvertText(fSettingType, aText)); }

void TSetting::ResetValue() {
  fValue = fDefaultValue;
  fLoaded = false;
  fUpdated = false;
}

// The value is stored as given, without conversion to the setting's type. A loaded value counts as
// unchanged, unlike one given to SetValue.
void TSetting::LoadValue(const Variant& aValue) {
  fValue = aValue;
  fLoaded = true;
  fUpdated = false;
}

void TSetting::LoadText(StringView aText) {
  SetText(aText);
  fLoaded = true;
  // SetText may just have raised the flag; a value that was only loaded must not look like a
  // change.
  fUpdated = false;
}

// The default value and fLoaded are not copied, so a later ResetValue returns to this setting's
// own default. The result is marked as changed even when the values were equal.
void TSetting::Assign(const TSetting& aSource) {
  if (&aSource != this) {
    fName = aSource.fName;
    fValue = aSource.fValue;
    fSettingType = aSource.fSettingType;
  }
  fUpdated = true;
}

// ---------------------------------------------------------------- TSettings

TSettings::TSettings() = default;
TSettings::~TSettings() = default;

TSetting* TSettings::Items(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count()) throw EListError(u"List index out of bounds (%d)", {aIndex});
  return fList[static_cast<std::size_t>(aIndex)].get();
}

String TSettings::Names(int aIndex) const { return Items(aIndex)->Name(); }

TSetting* TSettings::ItemByName(StringView aName) const {
  for (const auto& setting : fList)
    if (AnsiSameText(setting->Name(), aName)) return setting.get();
  return nullptr;
}

// An unknown name gives Null instead of raising, so the result alone does not tell a missing
// setting from one that holds Null.
Variant TSettings::Values(StringView aName) const {
  const TSetting* setting = ItemByName(aName);
  return setting ? setting->Value() : Null();
}

// An unknown name is ignored without an error; only DefineValue adds entries.
void TSettings::SetValues(StringView aName, const Variant& aValue) {
  if (TSetting* setting = ItemByName(aName)) setting->SetValue(aValue);
}

// The list owns the setting. The returned pointer survives later additions, since each setting has
// its own allocation, but not Clear or the deletion of that entry.
TSetting* TSettings::DefineValue(const String& aName, TSettingType aSettingType,
                                 const Variant& aDefaultValue) {
  if (ItemByName(aName)) throw Exception(u"Variável já definida \"" + aName + u"\"!");
  fList.push_back(std::make_unique<TSetting>(aName, aSettingType, aDefaultValue));
  return fList.back().get();
}

void TSettings::LoadValue(StringView aName, const Variant& aValue) {
  if (TSetting* setting = ItemByName(aName)) setting->LoadValue(aValue);
}

void TSettings::LoadText(StringView aName, StringView aText) {
  if (TSetting* setting = ItemByName(aName)) setting->LoadText(aText);
}

void TSettings::ResetValues() {
  for (auto& setting : fList) setting->ResetValue();
}

void TSettings::Clear() { fList.clear(); }

void TSettings::Delete(int aIndex) {
  // Raises for a bad index before erase could be given an invalid iterator.
  Items(aIndex);  // index check
  fList.erase(fList.begin() + aIndex);
}

// Only settings already defined here take part. If this list has A and B and the source has B and
// C, A returns to its default, B takes the source's value and C is not added. A null source just
// resets everything.
void TSettings::Assign(const TSettings* aSource) {
  if (aSource == this) return;  // resetting first would lose the values to copy
  for (auto& setting : fList) {
    setting->ResetValue();
    if (!aSource) continue;
    if (const TSetting* source = aSource->ItemByName(setting->Name())) setting->Assign(*source);
  }
}

// ---------------------------------------------------------------- data objects

namespace {

// The source as an object of the class of `self`, or nullptr (the caller then raises the
// platform's assign error).
template <class T>
const T* SameClass(const T*, TPersistent* source) {
  // The first parameter serves only to deduce T. An object of a derived class also passes, and a
  // null source gives nullptr.
  return dynamic_cast<const T*>(source);
}

}  // namespace

void TNqAddressData::Clear() {
  for (String* field : {&Street, &Number, &Complement, &Neighbor, &ZipCode, &Phone, &Fax, &City,
                        &State, &Telex, &PoBox, &Email, &HomePage})
    field->clear();
}

void TNqAddressData::Assign(TPersistent* aSource) {
  if (aSource == this) return;
  const auto* s = SameClass(this, aSource);
  if (!s) return TPersistent::Assign(aSource);
  Street = s->Street;
  Number = s->Number;
  Complement = s->Complement;
  Neighbor = s->Neighbor;
  ZipCode = s->ZipCode;
  Phone = s->Phone;
  Fax = s->Fax;
  City = s->City;
  State = s->State;
  Telex = s->Telex;
  PoBox = s->PoBox;
  Email = s->Email;
  HomePage = s->HomePage;
}

TNqHouseData::TNqHouseData()
    : fAddress(std::make_unique<TNqAddressData>()),
      fSettings(std::make_unique<TSettings>()),
      fMore(std::make_unique<TStringList>()) {
  // Clear dereferences the owned parts, so it may run only once they all exist.
  Clear();
}
TNqHouseData::~TNqHouseData() = default;

void TNqHouseData::Clear() {
  Name.clear();
  FullName.clear();
  fAddress->Clear();
  fSettings->Clear();
  // The list was emptied just before, so DefineValue cannot meet a duplicate, and a cleared house
  // still offers this one setting at its default.
  fSettings->DefineValue(NqUnrestrictedUsersKey, stString, String(NqUnrestrictedUsersDefault));
  fMore->Clear();
}

void TNqHouseData::Assign(TPersistent* aSource) {
  if (aSource == this) return;
  const auto* s = SameClass(this, aSource);
  if (!s) return TPersistent::Assign(aSource);
  Name = s->Name;
  FullName = s->FullName;
  fAddress->Assign(s->fAddress.get());
  // Copies only the settings this object already defines, by the rule of TSettings::Assign; names
  // known to the source alone are left out.
  fSettings->Assign(s->fSettings.get());
  fMore->Assign(s->fMore.get());
}

TNqProductData::TNqProductData()
    : fSettings(std::make_unique<TSettings>()), fMore(std::make_unique<TStringList>()) {
  Clear();
}
TNqProductData::~TNqProductData() = default;

void TNqProductData::Clear() {
  for (String* field : {&Code, &Alias, &Prefix, &Description, &Version, &Copyright}) field->clear();
  // Removes the definitions along with the values, so settings must be defined again before they
  // can be set, loaded or assigned.
  fSettings->Clear();
  fMore->Clear();
}

void TNqProductData::Assign(TPersistent* aSource) {
  if (aSource == this) return;
  const auto* s = SameClass(this, aSource);
  if (!s) return TPersistent::Assign(aSource);
  Code = s->Code;
  Alias = s->Alias;
  Prefix = s->Prefix;
  Description = s->Description;
  Version = s->Version;
  Copyright = s->Copyright;
  fSettings->Assign(s->fSettings.get());
  fMore->Assign(s->fMore.get());
}

TNqSubsystemData::TNqSubsystemData()
    : fSettings(std::make_unique<TSettings>()), fMore(std::make_unique<TStringList>()) {
  Clear();
}
TNqSubsystemData::~TNqSubsystemData() = default;

void TNqSubsystemData::Clear() {
  for (String* field : {&Code, &Alias, &Prefix, &Description}) field->clear();
  fSettings->Clear();
  fMore->Clear();
}

void TNqSubsystemData::Assign(TPersistent* aSource) {
  if (aSource == this) return;
  // A source of another class, or a null one, takes the TPersistent path, and no field has been
  // touched by then.
  const auto* s = SameClass(this, aSource);
  if (!s) return TPersistent::Assign(aSource);
  Code = s->Code;
  Alias = s->Alias;
  Prefix = s->Prefix;
  Description = s->Description;
  fSettings->Assign(s->fSettings.get());
  fMore->Assign(s->fMore.get());
}

TNqCustomerData::TNqCustomerData()
    : fSettings(std::make_unique<TSettings>()), fMore(std::make_unique<TStringList>()) {
  Clear();
}
TNqCustomerData::~TNqCustomerData() = default;

void TNqCustomerData::Clear() {
  Name.clear();
  fSettings->Clear();
  fMore->Clear();
}

void TNqCustomerData::Assign(TPersistent* aSource) {
  if (aSource == this) return;
  const auto* s = SameClass(this, aSource);
  if (!s) return TPersistent::Assign(aSource);
  Name = s->Name;
  fSettings->Assign(s->fSettings.get());
  fMore->Assign(s->fMore.get());
}

TNqUserData::TNqUserData()
    : fRights(std::make_unique<TStringList>()),
      fSettings(std::make_unique<TSettings>()),
      fMore(std::make_unique<TStringList>()) {
  Clear();
}
TNqUserData::~TNqUserData() = default;

void TNqUserData::Clear() {
  Code.clear();
  Level.clear();
  Password.clear();
  fRights->Clear();
  fSettings->Clear();
  fMore->Clear();
}

void TNqUserData::Assign(TPersistent* aSource) {
  if (aSource == this) return;
  const auto* s = SameClass(this, aSource);
  if (!s) return TPersistent::Assign(aSource);
  Code = s->Code;
  Level = s->Level;
  Password = s->Password;
  // The rights are handed over as a whole list, whereas the settings in the next step are matched
  // name by name.
  fRights->Assign(s->fRights.get());
  fSettings->Assign(s->fSettings.get());
  fMore->Assign(s->fMore.get());
}

// The handler, when assigned, decides alone. Otherwise the program's file name is used with ".exe"
// removed in any letter case, so "Caixa.EXE" gives "Caixa".
String TNqUserData::ProductAlias() const {
  if (OnProductAlias) return OnProductAlias();
  return StringReplace(ExtractFileName(HostProgramPath()), u".exe", u"", rfReplaceAll | rfIgnoreCase);
}

String TNqUserData::ConfigFile() const {
  // The folder is named by the session's user, not by this object's own code.
  const String& code = CheckConfigPathPart(DefaultSystem ? DefaultSystem->User()->Code : Code);
  const String alias = ProductAlias();
  // Both parts of the path are checked before any folder is created from them.
  CheckConfigPathPart(alias);
  // No separator is added here, so HostProgramFolder must end with one. For user "7" and alias
  // "Caixa" the result is Usuarios/7/Caixa.ini under that folder; an empty code puts the file
  // directly in Usuarios.
  String folder = HostProgramFolder() + u"Usuarios/";
  if (!code.empty()) folder += code + u"/";
  // Asking for the path has a side effect: the folder exists afterwards, ready for the caller to
  // write the file.
  if (!DirectoryExists(folder)) ForceDirectories(folder);
  const String result = folder + alias + u".ini";
  // A missing file is first filled from the Windows user's file. One that already exists is never
  // overwritten, and without a DefaultSystem there is no source to copy from.
  if (ConfigSeedingActive() && !FileExists(result) && DefaultSystem) {
    const String source = DefaultSystem->WinUserConfigFile();
    if (FileExists(source)) CopyFileTo(source, result);
  }
  return result;
}

TNqEnterpriseData::TNqEnterpriseData()
    : fAddress(std::make_unique<TNqAddressData>()),
      fSettings(std::make_unique<TSettings>()),
      fMore(std::make_unique<TStringList>()) {
  Clear();
}
TNqEnterpriseData::~TNqEnterpriseData() = default;

void TNqEnterpriseData::Clear() {
  Code.clear();
  Alias.clear();
  Name.clear();
  fAddress->Clear();
  fSettings->Clear();
  fMore->Clear();
}

void TNqEnterpriseData::Assign(TPersistent* aSource) {
  if (aSource == this) return;
  const auto* s = SameClass(this, aSource);
  if (!s) return TPersistent::Assign(aSource);
  Code = s->Code;
  Alias = s->Alias;
  Name = s->Name;
  // Each object keeps its own address; the contents are copied into it, so pointers to this
  // object's address stay valid.
  fAddress->Assign(s->fAddress.get());
  fSettings->Assign(s->fSettings.get());
  fMore->Assign(s->fMore.get());
}
