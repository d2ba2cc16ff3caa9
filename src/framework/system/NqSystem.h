#pragma once
// The session object: who the customer, software house, product, subsystem, user and current
// company are, the system and local settings, the configuration-file paths, the login events
// and the user-rights test that hides or disables the controls of a form.
//
// Rights tags: the hint of a button control, a TNqSpeedButton, a TNqPanel or a TNqTabSheet
// reads "short hint|module|subsystems", the subsystems separated by ";".
#include <functional>
#include <memory>

#include "framework/system/NqClasse.h"
#include "platform/Component.h"
#include "platform/Events.h"

class TCustomForm;

enum TNqSystemLoginAction { laAbort, laRetry, laAllow };

using TNqSystemOnMoreDataEvent = std::function<void(TObject* sender, TStrings* More)>;
using TNqSystemOnLoginEvent = std::function<void(TObject* sender, TNqSystemLoginAction& LoginAction)>;
using TNqSystemOnUserAllowEvent =
    std::function<void(TObject* sender, const String& Module, bool& Allowed)>;
// Raised by the edit controls to open a calculator (sender: the edit; the operation character).
using TOnInvokeCalculator = std::function<void(TObject* sender, Char Operation)>;

class TNqSystem : public TComponent {
 public:
  DARUZ_CLASS_NAME(TNqSystem)
  // Creates the data objects and settings; outside design mode Product.Version becomes the host
  // program's file version. Points DefaultSystem at the new object. With an owner that is not
  // being designed, repeats the library version check with the values it last recorded.
  explicit TNqSystem(TComponent* aOwner);
  // Removes the application's exception handler and frees the settings and data objects;
  // DefaultSystem is reset when it points here.
  ~TNqSystem() override;

  TNqCustomerData* Customer() const { return fCustomer.get(); }
  TNqHouseData* House() const { return fHouse.get(); }
  TNqProductData* Product() const { return fProduct.get(); }
  TNqSubsystemData* Subsystem() const { return fSubsystem.get(); }
  TNqUserData* User() const { return fUser.get(); }
  TNqEnterpriseData* Enterprise() const { return fEnterprise.get(); }
  // Each copies aValue into the owned object (Assign); references to it stay valid.
  void SetCustomer(TNqCustomerData* aValue) { fCustomer->Assign(aValue); }
  void SetHouse(TNqHouseData* aValue) { fHouse->Assign(aValue); }
  void SetProduct(TNqProductData* aValue) { fProduct->Assign(aValue); }
  void SetSubsystem(TNqSubsystemData* aValue) { fSubsystem->Assign(aValue); }
  void SetUser(TNqUserData* aValue) { fUser->Assign(aValue); }
  void SetEnterprise(TNqEnterpriseData* aValue) { fEnterprise->Assign(aValue); }

  // System and local settings (defined and loaded by the settings catalogue).
  TSettings* Settings() const { return fSettings.get(); }
  TSettings* LocalSettings() const { return fLocalSettings.get(); }
  bool LoggedIn() const { return fLoggedIn; }

  // host folder + Product.Alias + ".ini". An old file of that name in WindowsDir is merged
  // under it (the current file's values win) and renamed to ".bkp" there, failures ignored.
  // An alias that is not a plain file name raises EInOutError "Invalid path \"%s\"".
  String ConfigFile() const;
  // application-data folder + "Brumel/" + alias + "/" + alias + ".ini", the folder created when
  // missing; before 1 July 2010 a missing file is seeded from DefaultSystem's ConfigFile.
  // Raises EInOutError when there is no application-data folder ($XDG_CONFIG_HOME, $HOME).
  String WinUserConfigFile() const;

  // Raise the matching event with this object as sender; the owner program calls them.
  void CustomerChanged();
  void UserChanged();
  void EnterpriseChanged();
  void SubsystemChanged();

  // Logout; then, with OnLogin assigned, BeforeLogin and OnLogin (which may change the answer,
  // laAllow at first); laAbort terminates the application. Logged in exactly when the answer is
  // laAllow, then AfterLogin.
  TNqSystemLoginAction Login();
  // When logged in: logged out, then AfterLogout.
  void Logout();

  // The rights test. Subsystem gate: an empty aSubsystem passes; else Subsystem.Prefix must be
  // one of the ";"-separated codes of aSubsystem (ignoring case), an empty prefix denying and
  // answering at once. Then, unless the user is unrestricted (House setting
  // USUARIOSIRRESTRITOS) or aModule is empty, User.Rights must hold aModule (ignoring case).
  // OnUserAllow may change the answer. Never raises.
  bool UserAllowed(const String& aModule, const String& aSubsystem);
  // True for a component without a rights tag or with empty module and subsystems; else the
  // rights test with the tag's module and subsystems.
  bool UserAllowed(TComponent* Component);
  // These two act on controls and are defined with the framework's controls
  // (framework/ui/NqSystemRights.cpp, library daruz_framework_ui).
  // Applies the rights test to every tagged component owned by Sender, in component order:
  // Enabled of button controls and TNqSpeedButton, Visible of TNqPanel, TabVisible of
  // TNqTabSheet. Untagged components are not touched.
  void ScanRights(TCustomForm* Sender);

  TNotifyEvent OnCustomerChange, OnUserChange, OnEnterpriseChange, OnSubsystemChange;
  // Not raised by any operation here; held for the host.
  TNqSystemOnMoreDataEvent OnMoreData;
  TNotifyEvent BeforeLogin;
  TNqSystemOnLoginEvent OnLogin;
  TNotifyEvent AfterLogin, AfterLogout;
  TNqSystemOnUserAllowEvent OnUserAllow;
  TOnInvokeCalculator OnInvokeCalculator;

 private:
  bool IsUnrestrictedUser() const;

  std::unique_ptr<TNqCustomerData> fCustomer;
  std::unique_ptr<TNqHouseData> fHouse;
  std::unique_ptr<TNqProductData> fProduct;
  std::unique_ptr<TNqSubsystemData> fSubsystem;
  std::unique_ptr<TNqUserData> fUser;
  std::unique_ptr<TNqEnterpriseData> fEnterprise;
  std::unique_ptr<TSettings> fSettings;
  std::unique_ptr<TSettings> fLocalSettings;
  bool fLoggedIn = false;
};

// The session object created last (nullptr before the first and after it is destroyed).
extern TNqSystem* DefaultSystem;

// The host program's folder with a trailing "/" (the folder of HostProgramPath, which a test
// may set through SetCommandLine).
String HostProgramFolder();
// name when it may be used as one part of a configuration path: empty, or a plain file name
// (no separator, no "..", no NUL, not "."). Anything else raises EInOutError
// "Invalid path \"%s\"".
const String& CheckConfigPathPart(const String& name);
// The configuration files are seeded from older ones only before this date (1 July 2010).
bool ConfigSeedingActive();
