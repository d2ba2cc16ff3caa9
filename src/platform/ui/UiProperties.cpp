/*
 * Publishes the properties of fonts and controls to the property registry, each as a name tied to
 * the accessors that reach it. A single function does this in one guarded pass: the component
 * properties first, then the font class, then the control class, whose Font property refers to the
 * font class by name.
 */
#include "platform/ui/UiProperties.h"

#include <mutex>

#include "platform/PropertyRegistry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

void RegisterUiProperties() {
  static std::once_flag once;
  // If a registration throws, the flag stays unset and the next call runs the whole block again.
  std::call_once(once, [] {
    RegisterComponentProperties();
    TPublishedClass<TFont>(u"TFont", u"TGraphicsObject")
        .Integer(u"Charset", &TFont::Charset, &TFont::SetCharset)
        .Integer(u"Color", &TFont::Color, &TFont::SetColor)
        .Integer(u"Height", &TFont::Height, &TFont::SetHeight)
        .Text(u"Name", &TFont::Name, &TFont::SetName)
        .Enumeration(u"Pitch", u"TFontPitch", {u"fpDefault", u"fpVariable", u"fpFixed"}, &TFont::Pitch, &TFont::SetPitch)
        .Integer(u"Size", &TFont::Size, &TFont::SetSize)
        .Set(u"Style", u"TFontStyles", {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"}, &TFont::Style,
             &TFont::SetStyle)
        .Register();
    // Font has a getter and no setter, and OnClick is described by its name and handler type
    // alone.
    TPublishedClass<TControl>(u"TControl", u"TComponent")
        .Integer(u"Left", &TControl::Left, &TControl::SetLeft)
        .Integer(u"Top", &TControl::Top, &TControl::SetTop)
        .Integer(u"Width", &TControl::Width, &TControl::SetWidth)
        .Integer(u"Height", &TControl::Height, &TControl::SetHeight)
        .Text(u"Hint", &TControl::Hint, &TControl::SetHint)
        .Integer(u"HelpContext", &TControl::HelpContext, &TControl::SetHelpContext)
        .Text(u"Caption", &TControl::Caption, &TControl::SetCaption)
        .Boolean(u"Visible", &TControl::Visible, &TControl::SetVisible)
        .Boolean(u"Enabled", &TControl::Enabled, &TControl::SetEnabled)
        .Object(u"Font", u"TFont", &TControl::Font)
        .Method(u"OnClick", u"TNotifyEvent")
        .Register();
  });
}
