// The session object's rights test applied to the controls of a form.
#include <gtest/gtest.h>

#include <vector>

#include "framework/system/NqSystem.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Each test gets its own session object, so rights granted in one do not reach another.
class RightsTest : public ::testing::Test {
 protected:
  TNqSystem system{nullptr};
};

// Stand-ins with the class names of the framework's speed button, panel and tab sheet: the
// rights test knows them by class name.
class SpeedButtonStandIn : public TSpeedButton {
 public:
  using TSpeedButton::TSpeedButton;
  String ClassName() const override { return u"TNqSpeedButton"; }
};
class PanelStandIn : public TPanel {
 public:
  using TPanel::TPanel;
  String ClassName() const override { return u"TNqPanel"; }
};
class TabSheetStandIn : public TTabSheet {
 public:
  using TTabSheet::TTabSheet;
  String ClassName() const override { return u"TNqTabSheet"; }
};

// The hint doubles as the tag: short text, module and a semicolon-separated list of subsystems,
// divided by bars. The form owns the control and frees it.
template <class T>
T* Tagged(TForm* form, const char16_t* hint) {
  auto* control = new T(form);
  control->SetHint(hint);
  return control;
}

// Access needs both parts of the tag: the subsystem list, if given, must contain the prefix FN,
// and the module, if given, must be among the user's rights. Buttons are then enabled or disabled,
// while panels and tab sheets are shown or hidden.
TEST_F(RightsTest, ScanRightsDisablesOrHidesTheTaggedControls) {
  system.Subsystem()->Prefix = u"FN";
  system.User()->Code = u"ana";
  system.User()->Rights()->Add(u"CAD.CLI");
  TForm form(nullptr);
  auto* allowedButton = Tagged<TButton>(&form, u"Clientes|CAD.CLI");
  auto* deniedButton = Tagged<TButton>(&form, u"Fornecedores|CAD.FOR");
  // Closed by its subsystem alone: the module is empty and CP is not FN.
  auto* otherSubsystem = Tagged<TButton>(&form, u"Pagar||CP");
  auto* shortHintOnly = Tagged<TButton>(&form, u"Gravar");
  // Disabled beforehand to show that the scan leaves untagged controls as they are, instead of
  // enabling them.
  shortHintOnly->SetEnabled(false);
  auto* label = Tagged<TLabel>(&form, u"Fornecedores|CAD.FOR");
  auto* speedButton = Tagged<SpeedButtonStandIn>(&form, u"x|CAD.FOR|FN");
  auto* panel = Tagged<PanelStandIn>(&form, u"x|CAD.FOR");
  auto* plainPanel = Tagged<TPanel>(&form, u"x|CAD.FOR");
  // FN is in the list and no module is asked for, so this sheet is allowed. Hiding its tab first
  // proves that the scan also turns things back on.
  auto* sheet = Tagged<TabSheetStandIn>(&form, u"x||CP;FN");
  sheet->SetTabVisible(false);
  auto* deniedSheet = Tagged<TabSheetStandIn>(&form, u"x|CAD.FOR");
  const bool sheetVisible = deniedSheet->Visible();

  std::vector<String> asked;
  // Records the module of each question and leaves the answer unchanged. The sheet without a
  // module still raises the event, with an empty name.
  system.OnUserAllow = [&](TObject*, const String& module, bool&) { asked.push_back(module); };
  system.ScanRights(&form);

  EXPECT_TRUE(allowedButton->Enabled());
  EXPECT_FALSE(deniedButton->Enabled());
  EXPECT_FALSE(otherSubsystem->Enabled());
  EXPECT_FALSE(shortHintOnly->Enabled()) << "no module, no subsystems: not touched";
  EXPECT_TRUE(label->Enabled() && label->Visible()) << "labels carry no tag";
  EXPECT_FALSE(speedButton->Enabled());
  EXPECT_TRUE(speedButton->Visible());
  EXPECT_FALSE(panel->Visible());
  EXPECT_TRUE(panel->Enabled());
  EXPECT_TRUE(plainPanel->Visible()) << "only the framework's panel is tagged";
  EXPECT_TRUE(sheet->TabVisible());
  EXPECT_FALSE(deniedSheet->TabVisible());
  EXPECT_EQ(deniedSheet->Visible(), sheetVisible) << "only the tab";
  // In the form's component order; the gate-closed button raises no event.
  EXPECT_EQ(asked, (std::vector<String>{u"CAD.CLI", u"CAD.FOR", u"CAD.FOR", u"CAD.FOR", u"", u"CAD.FOR"}));

  EXPECT_TRUE(system.UserAllowed(allowedButton));
  EXPECT_FALSE(system.UserAllowed(deniedButton));
  EXPECT_TRUE(system.UserAllowed(label));
  EXPECT_TRUE(system.UserAllowed(shortHintOnly));
  // The cast gives the null pointer a component type; no component counts as allowed.
  EXPECT_TRUE(system.UserAllowed(static_cast<TComponent*>(nullptr)));

  // Granting a right alters no control by itself; the scan has to run again.
  system.User()->Rights()->Add(u"CAD.FOR");
  system.ScanRights(&form);
  EXPECT_TRUE(deniedButton->Enabled()) << "scanning again re-applies the test";
  EXPECT_TRUE(panel->Visible());
}

}  // namespace
