#pragma once
// Typed settings and the data objects that a session object owns (customer, software house,
// product, subsystem, user and company).
//
// Settings are stored as text: "1" is the only true Boolean text, floats use "." whatever the
// process's decimal separator, dates the process's short date format.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Persistent.h"
#include "platform/StringList.h"
#include "platform/Variant.h"

enum TSettingType { stBoolean, stDateTime, stFloat, stInteger, stString };

// One named, typed value. States: defined (value = default, not loaded, not updated), loaded
// (LoadValue/LoadText) and changed (Updated: a different value was written, or Assign).
class TSetting : public TObject {
 public:
  DARUZ_CLASS_NAME(TSetting)
  // Value and default both aDefaultValue, kept in the kind given (an integer 0 stays Int32).
  TSetting(const String& aName, TSettingType aSettingType, const Variant& aDefaultValue);

  const String& Name() const { return fName; }
  TSettingType SettingType() const { return fSettingType; }
  bool Loaded() const { return fLoaded; }
  bool Updated() const { return fUpdated; }

  const Variant& Value() const { return fValue; }
  // Nothing when aValue equals the current value (variant comparison); else the value is
  // replaced unconverted and Updated becomes true.
  void SetValue(const Variant& aValue);

  // Boolean "1"/"0"; date in the short date format (no time); float in the general format
  // with "."; integer as 64-bit decimal; string as the value's text. A value that does not
  // convert raises the variant conversion error.
  String Text() const;
  // Converts by type, then SetValue: Boolean true only for exactly "1" (never fails); date by
  // the process's format settings, float with ".", integer as 32-bit decimal (bad or empty text
  // raises EConvertError, leaving value and flags unchanged); string as is.
  void SetText(StringView aText);

  // Back to the default; not loaded, not updated.
  void ResetValue();
  // The value unconverted; loaded, not updated.
  void LoadValue(const Variant& aValue);
  // SetText, then loaded and not updated (flags untouched when the conversion fails).
  void LoadText(StringView aText);
  // Takes the source's name (as it is spelled there), value and type; Updated becomes true.
  // The default and Loaded stay.
  virtual void Assign(const TSetting& aSource);

 private:
  static Variant ConvertText(TSettingType type, StringView text);

  String fName;
  Variant fValue;
  Variant fDefaultValue;
  TSettingType fSettingType;
  bool fLoaded = false;
  bool fUpdated = false;
};

// Settings in definition order, owned. Names are unique ignoring case; a name that is not
// defined reads null and is ignored when written or loaded. Not thread-safe.
class TSettings : public TObject {
 public:
  DARUZ_CLASS_NAME(TSettings)
  TSettings();
  ~TSettings() override;

  int Count() const { return static_cast<int>(fList.size()); }
  // Position outside 0..Count-1 raises EListError "List index out of bounds (%d)".
  TSetting* Items(int aIndex) const;
  String Names(int aIndex) const;
  // The value of the named setting, Null when there is none.
  Variant Values(StringView aName) const;
  // The setting's change rule; nothing for an undefined name.
  void SetValues(StringView aName, const Variant& aValue);

  // Appends a new setting and returns it (owned by the collection). A name already defined
  // (ignoring case) raises Exception "Variável já definida \"<name>\"!" and changes nothing.
  TSetting* DefineValue(const String& aName, TSettingType aSettingType, const Variant& aDefaultValue);
  // The first setting whose name equals aName ignoring case, or nullptr.
  TSetting* ItemByName(StringView aName) const;
  void LoadValue(StringView aName, const Variant& aValue);
  // May raise the setting's conversion error; nothing for an undefined name.
  void LoadText(StringView aName, StringView aText);
  void ResetValues();
  void Clear();
  void Delete(int aIndex);
  // Resets every own setting, then assigns from the source's setting of the same name when it
  // has one. Settings found only in the source are not added. A null source counts as empty.
  virtual void Assign(const TSettings* aSource);

 private:
  std::vector<std::unique_ptr<TSetting>> fList;
};

// ---- data objects of the session. Each clears itself when created; Assign copies from an
// object of the same class (owned lists and settings are copied into the own ones, never
// replaced) and raises the platform's assign error for anything else.

class TNqAddressData : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TNqAddressData)
  TNqAddressData() { Clear(); }
  void Clear();
  void Assign(TPersistent* aSource) override;

  String Street, Number, Complement, Neighbor, ZipCode, Phone, Fax, City, State, Telex, PoBox,
      Email, HomePage;
};

// The software house that supplies the program.
class TNqHouseData : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TNqHouseData)
  TNqHouseData();
  ~TNqHouseData() override;
  // Empties texts, address and extra lines; the settings hold only the unrestricted-users key
  // at its default.
  void Clear();
  void Assign(TPersistent* aSource) override;

  TNqAddressData* Address() const { return fAddress.get(); }
  TSettings* Settings() const { return fSettings.get(); }
  TStringList* More() const { return fMore.get(); }

  String Name, FullName;

 private:
  std::unique_ptr<TNqAddressData> fAddress;
  std::unique_ptr<TSettings> fSettings;
  std::unique_ptr<TStringList> fMore;
};

// Key of the software house's setting that lists, separated by ";", the user codes that the
// rights test lets through every module (compared exactly, case included).
inline constexpr const Char* NqUnrestrictedUsersKey = u"USUARIOSIRRESTRITOS";
inline constexpr const Char* NqUnrestrictedUsersDefault = u"ZUZOZU;ZIZ";

class TNqProductData : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TNqProductData)
  TNqProductData();
  ~TNqProductData() override;
  void Clear();
  void Assign(TPersistent* aSource) override;

  TSettings* Settings() const { return fSettings.get(); }
  TStringList* More() const { return fMore.get(); }

  String Code, Alias, Prefix, Description, Version, Copyright;

 private:
  std::unique_ptr<TSettings> fSettings;
  std::unique_ptr<TStringList> fMore;
};

class TNqSubsystemData : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TNqSubsystemData)
  TNqSubsystemData();
  ~TNqSubsystemData() override;
  void Clear();
  void Assign(TPersistent* aSource) override;

  TSettings* Settings() const { return fSettings.get(); }
  TStringList* More() const { return fMore.get(); }

  // Prefix holds the subsystem's code for the rights test.
  String Code, Alias, Prefix, Description;

 private:
  std::unique_ptr<TSettings> fSettings;
  std::unique_ptr<TStringList> fMore;
};

class TNqCustomerData : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TNqCustomerData)
  TNqCustomerData();
  ~TNqCustomerData() override;
  void Clear();
  void Assign(TPersistent* aSource) override;

  TSettings* Settings() const { return fSettings.get(); }
  TStringList* More() const { return fMore.get(); }

  String Name;

 private:
  std::unique_ptr<TSettings> fSettings;
  std::unique_ptr<TStringList> fMore;
};

using TProductAliasFunc = std::function<String()>;

// The logged user. Password is kept for the host only: nothing here writes it to a log or a
// message.
class TNqUserData : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TNqUserData)
  TNqUserData();
  ~TNqUserData() override;
  // Empties the texts, Rights, Settings and More (OnProductAlias stays).
  void Clear();
  // Copies Code, Level, Password, Rights, Settings and More.
  void Assign(TPersistent* aSource) override;

  // Module codes the user may use.
  TStringList* Rights() const { return fRights.get(); }
  TSettings* Settings() const { return fSettings.get(); }
  TStringList* More() const { return fMore.get(); }

  // OnProductAlias's result when assigned; else the host program's file name without its
  // folder and with every ".exe" removed (any case).
  String ProductAlias() const;
  // host folder + "Usuarios/" + the user code of DefaultSystem + "/" + ProductAlias + ".ini";
  // creates the user's folder when missing and, before 1 July 2010, seeds a missing file from
  // DefaultSystem's WinUserConfigFile. A user code or alias that is not a plain file name
  // (separator, "..", NUL) raises EInOutError "Invalid path \"%s\"" before any folder is made.
  String ConfigFile() const;

  TProductAliasFunc OnProductAlias;
  String Code, Level, Password;

 private:
  std::unique_ptr<TStringList> fRights;
  std::unique_ptr<TSettings> fSettings;
  std::unique_ptr<TStringList> fMore;
};

// The current company; its Settings are the company settings.
class TNqEnterpriseData : public TPersistent {
 public:
  DARUZ_CLASS_NAME(TNqEnterpriseData)
  TNqEnterpriseData();
  ~TNqEnterpriseData() override;
  void Clear();
  void Assign(TPersistent* aSource) override;

  TNqAddressData* Address() const { return fAddress.get(); }
  TSettings* Settings() const { return fSettings.get(); }
  TStringList* More() const { return fMore.get(); }

  String Code, Alias, Name;

 private:
  std::unique_ptr<TNqAddressData> fAddress;
  std::unique_ptr<TSettings> fSettings;
  std::unique_ptr<TStringList> fMore;
};
