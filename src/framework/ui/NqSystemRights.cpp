#include "framework/system/NqStrUtils.h"
#include "framework/system/NqSystem.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// The operations of the session object that act on controls. They are members of TNqSystem,
// declared with it; they are defined here, beside the framework's controls, because the
// system core does not know the control tree.

namespace {

// What the rights test drives on a component that carries a rights tag in its hint.
enum class RightsTarget { None, Enabled, Visible, TabVisible };

// The framework's speed button, panel and tab sheet are known by their class names over the
// platform classes they extend, so that stand-ins of the same names count too.
RightsTarget TargetOf(TComponent* component) {
  if (dynamic_cast<TButtonControl*>(component)) return RightsTarget::Enabled;
  if (!dynamic_cast<TControl*>(component)) return RightsTarget::None;
  const String name = component->ClassName();
  if (name == u"TNqSpeedButton") return RightsTarget::Enabled;
  if (name == u"TNqPanel") return RightsTarget::Visible;
  if (name == u"TNqTabSheet" && dynamic_cast<TTabSheet*>(component)) return RightsTarget::TabVisible;
  return RightsTarget::None;
}

struct RightsTag {
  String module, subsystems;
  bool Empty() const { return module.empty() && subsystems.empty(); }
};

// The tag "short hint|module|subsystems" of a component that can carry one.
bool ReadTag(TComponent* component, RightsTarget& target, RightsTag& tag) {
  target = TargetOf(component);
  if (target == RightsTarget::None) return false;
  const String& hint = dynamic_cast<TControl*>(component)->Hint();
  tag.module = GetToken(hint, 2, u'|');
  tag.subsystems = GetToken(hint, 3, u'|');
  return true;
}

}  // namespace

bool TNqSystem::UserAllowed(TComponent* Component) {
  RightsTarget target;
  RightsTag tag;
  if (!Component || !ReadTag(Component, target, tag) || tag.Empty()) return true;
  return UserAllowed(tag.module, tag.subsystems);
}

void TNqSystem::ScanRights(TCustomForm* Sender) {
  if (!Sender) return;
  for (int i = 0; i < Sender->ComponentCount(); ++i) {
    TComponent* component = Sender->Components(i);
    RightsTarget target;
    RightsTag tag;
    if (!ReadTag(component, target, tag) || tag.Empty()) continue;
    const bool allowed = UserAllowed(tag.module, tag.subsystems);
    switch (target) {
      case RightsTarget::Enabled:
        dynamic_cast<TControl*>(component)->SetEnabled(allowed);
        break;
      case RightsTarget::Visible:
        dynamic_cast<TControl*>(component)->SetVisible(allowed);
        break;
      case RightsTarget::TabVisible:
        dynamic_cast<TTabSheet*>(component)->SetTabVisible(allowed);
        break;
      case RightsTarget::None:
        break;
    }
  }
}
