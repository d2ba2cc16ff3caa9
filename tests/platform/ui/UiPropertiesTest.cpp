/*
 * Checks that a font's style, pitch and size can be reached by property name, as text or as a
 * variant.
 */
#include "platform/ui/UiProperties.h"

#include <gtest/gtest.h>

#include "platform/PropertyRegistry.h"
#include "platform/ui/Graphics.h"

namespace {

// Font styles are a set whose member ordinals match the style bits.
TEST(UiPropertiesTest, FontStyleAndPitchAsText) {
  // The GetPropInfo results below are dereferenced directly, so the properties have to be
  // registered first.
  RegisterUiProperties();
  TFont font;
  SetSetProp(font, *GetPropInfo(font, u"Style"), u"fsItalic,fsStrikeOut");
  EXPECT_EQ(font.Style(), fsItalic | fsStrikeOut);
  font.SetStyle(fsBold | fsUnderline);
  EXPECT_EQ(GetSetProp(font, *GetPropInfo(font, u"Style")), u"fsBold,fsUnderline");
  SetEnumProp(font, *GetPropInfo(font, u"Pitch"), u"fpFixed");
  EXPECT_EQ(font.Pitch(), fpFixed);
  GetPropInfo(font, u"Size")->SetValue(font, Variant(12));
  EXPECT_EQ(font.Size(), 12);
}

}  // namespace
