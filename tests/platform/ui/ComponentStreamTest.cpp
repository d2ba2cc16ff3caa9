/*
 * Checks the reader of binary component streams against bytes made by the matching writer. Each
 * test builds a stream in memory and reads it into a root it created itself; class names,
 * properties and handler names in the stream are resolved through the registries filled once
 * before the tests. The tests cover a full tree, a second stream applied over the first, rejected
 * content and the limits on depth and count.
 */
#include "platform/ui/ComponentStream.h"

#include <gtest/gtest.h>

#include <mutex>

#include "platform/PropertyRegistry.h"
#include "platform/Strings.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UiProperties.h"

namespace {

// A root that publishes one handler and counts clicks through it.
class TStreamRoot : public TForm {
 public:
  DARUZ_CLASS_NAME(TStreamRoot)
  explicit TStreamRoot(TComponent* owner) : TForm(owner) {}
  int clicks = 0;
};

// Runs from SetUp before each test, but the registration must happen once per process, which the
// once_flag ensures.
void RegisterStreamClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterUiProperties();
    RegisterComponentClass({u"TPanel", u"TWinControl", &CreateComponentOf<TPanel>, {}});
    RegisterComponentClass({u"TLabel", u"TControl", &CreateComponentOf<TLabel>, {}});
    // A null creator registers the name without a way to build it; the "class without creator"
    // case below depends on this.
    RegisterComponentClass({u"TAbstractThing", u"TComponent", nullptr, {}});
    // Turns a handler name from the stream into a live OnClick. It returns false for a target that
    // is not a control or for another event. The closure keeps the bare root pointer, so the root
    // must still be alive when the control is clicked.
    THandlerBinder bind = [](TComponent* root, TComponent* target, StringView event) {
      auto* control = dynamic_cast<TControl*>(target);
      if (!control || !SameText(event, u"OnClick")) return false;
      auto* form = dynamic_cast<TStreamRoot*>(root);
      control->OnClick = [form](TObject*) { ++form->clicks; };
      return true;
    };
    // No creator is needed because the tests construct the root and pass it to the reader.
    // PanelClick is the one handler name this class publishes.
    RegisterComponentClass({u"TStreamRoot", u"TForm", nullptr, {{u"PanelClick", bind}}});
  });
}

class ComponentStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterStreamClasses(); }

  // Reads bytes into root_, then tells the components read Loaded.
  void Read(const RawByteString& bytes, const TComponentStreamLimits& limits = TComponentStreamLimits()) {
    TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
    ReadComponentStream(stream, &root_, loaded_, limits);
  }

  TStreamRoot root_{nullptr};
  std::vector<TComponent*> loaded_;
};

TEST_F(ComponentStreamTest, ReadsPropertiesChildrenAndHandlers) {
  TComponentStreamWriter w;
  w.Begin(u"TStreamRoot", u"frmTeste").Text(u"Caption", u"Título ção").Int(u"Width", 300);
  w.Begin(u"TPanel", u"pnlFundo").Int(u"Left", 5).Handler(u"OnClick", u"PanelClick").Ident(u"Visible", u"False");
  w.Begin(u"TLabel", u"lblNome").Text(u"Caption", u"Nome").SetOf(u"Font.Style", u"fsBold,fsItalic").End();
  // Closes pnlFundo, since lblNome was closed on its own line; lblSolto therefore becomes a child
  // of the root and not of the panel.
  w.End();
  // Tag is written in the 64-bit form although 1 is small, so the reader has to accept the wide
  // form for it.
  w.Begin(u"TLabel", u"lblSolto").Boolean(u"Enabled", false).Int64(u"Tag", 1).End();
  w.End();
  Read(w.Bytes());

  EXPECT_EQ(root_.Name(), u"frmTeste");
  EXPECT_EQ(root_.Caption(), u"Título ção");
  EXPECT_EQ(root_.Width(), 300);
  auto* panel = dynamic_cast<TPanel*>(root_.FindComponent(u"pnlFundo"));
  auto* label = dynamic_cast<TLabel*>(root_.FindComponent(u"lblNome"));
  auto* loose = dynamic_cast<TLabel*>(root_.FindComponent(u"lblSolto"));
  ASSERT_TRUE(panel && label && loose);
  EXPECT_EQ(panel->Parent(), &root_);
  EXPECT_EQ(label->Parent(), panel);
  EXPECT_EQ(loose->Parent(), &root_);
  EXPECT_EQ(panel->Left(), 5);
  EXPECT_FALSE(panel->Visible());
  EXPECT_EQ(label->Font()->Style(), fsBold | fsItalic);
  EXPECT_FALSE(loose->Enabled());
  EXPECT_EQ(loose->Tag(), 1);
  // Clicking the panel runs the closure made by the binder, which is how the test knows that
  // PanelClick was resolved against this root.
  panel->Click();
  EXPECT_EQ(root_.clicks, 1);
  // Everything read waits for Loaded, the root first, each once.
  EXPECT_EQ(loaded_, (std::vector<TComponent*>{&root_, panel, label, loose}));
  EXPECT_TRUE(label->HasState(csLoading));
}

TEST_F(ComponentStreamTest, ALaterLevelReusesTheComponentsOfAnEarlierOne) {
  TComponentStreamWriter base;
  base.Begin(u"TStreamRoot", u"frmBase").Text(u"Caption", u"Base");
  base.Begin(u"TLabel", u"lblNome").Text(u"Caption", u"Nome").Int(u"Left", 1).End().End();
  TComponentStreamWriter derived;
  derived.Begin(u"TStreamRoot", u"frmDerivado").Text(u"Caption", u"Derivado");
  derived.Begin(u"TLabel", u"lblNome").Int(u"Left", 9).End().End();
  Read(base.Bytes());
  Read(derived.Bytes());
  // The label in the second stream is matched by name to the existing one, so no second lblNome is
  // created.
  EXPECT_EQ(root_.ComponentCount(), 1);
  EXPECT_EQ(root_.Name(), u"frmBase");  // a named root keeps its name
  EXPECT_EQ(root_.Caption(), u"Derivado");
  auto* label = dynamic_cast<TLabel*>(root_.FindComponent(u"lblNome"));
  // The second stream does not mention the label's caption, so the first value stays, while Left
  // goes from 1 to 9.
  EXPECT_EQ(label->Caption(), u"Nome");
  EXPECT_EQ(label->Left(), 9);
  // The two streams describe a root and a label each, four entries in all, yet only two components
  // are listed.
  EXPECT_EQ(loaded_.size(), 2u);
}

TEST_F(ComponentStreamTest, UnknownOrMalformedContentIsAReadError) {
  // Wraps each case in the same unnamed root, so that a case differs from a readable stream only
  // by what fill adds.
  auto stream = [](auto fill) {
    TComponentStreamWriter w;
    w.Begin(u"TStreamRoot", u"");
    fill(w);
    w.End();
    return w.Bytes();
  };
  const RawByteString good = stream([](TComponentStreamWriter&) {});
  RawByteString badKind = good;
  // With no properties and no children, the stream ends in two closing bytes, and the one before
  // the last closes the property list.
  badKind[badKind.size() - 2] = '\x0B';  // the end of the property list becomes kind 11
  RawByteString hugeText = good;
  // Index 4 is the first byte after the four-byte signature. 0xFF announces far more text than the
  // remaining bytes hold.
  hugeText[4] = '\xFF';  // the root's class-name length
  const struct {
    const char* name;
    RawByteString bytes;
  } cases[] = {
      {"unregistered class", stream([](auto& w) { w.Begin(u"TNaoExiste", u"x1").End(); })},
      {"class without creator", stream([](auto& w) { w.Begin(u"TAbstractThing", u"x1").End(); })},
      {"unknown property", stream([](auto& w) { w.Int(u"Cor", 1); })},
      {"unknown sub-property", stream([](auto& w) { w.Int(u"Font.Cor", 1); })},
      {"unpublished handler", stream([](auto& w) { w.Handler(u"OnClick", u"FormClick"); })},
      {"handler on a plain property", stream([](auto& w) { w.Handler(u"Caption", u"PanelClick"); })},
      {"unknown enumeration member", stream([](auto& w) { w.Ident(u"Visible", u"Talvez"); })},
      {"a label of another class", stream([](auto& w) { w.Begin(u"TLabel", u"p1").End().Begin(u"TPanel", u"p1").End(); })},
      {"bad signature", "DZC0"},
      {"truncated", good.substr(0, good.size() - 1)},
      {"unknown kind", badKind},
      {"text longer than the stream", hugeText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own root and list, so components left by a read that failed halfway
    // cannot affect the next case.
    TStreamRoot root(nullptr);
    std::vector<TComponent*> loaded;
    TBytesStream bytes(TBytes(c.bytes.begin(), c.bytes.end()));
    EXPECT_THROW(ReadComponentStream(bytes, &root, loaded), Exception);
  }
}

TEST_F(ComponentStreamTest, NestingAndCountsAreCapped) {
  TComponentStreamLimits limits;
  limits.MaxDepth = 3;
  limits.MaxComponents = 4;
  auto nested = [](int depth) {
    TComponentStreamWriter w;
    w.Begin(u"TStreamRoot", u"");
    for (int i = 0; i < depth; ++i) w.Begin(u"TPanel", u"p" + IntToStr(i));
    // Runs depth + 1 times: one End for each panel and one for the root.
    for (int i = 0; i <= depth; ++i) w.End();
    return w.Bytes();
  };
  {
    TStreamRoot root(nullptr);
    std::vector<TComponent*> loaded;
    const RawByteString bytes = nested(3);
    // Three panels and the root make four components, exactly MaxComponents, so this stream must
    // still be read.
    TBytesStream three(TBytes(bytes.begin(), bytes.end()));
    EXPECT_NO_THROW(ReadComponentStream(three, &root, loaded, limits));
  }
  const RawByteString deep = nested(4);
  TBytesStream tooDeep(TBytes(deep.begin(), deep.end()));
  TStreamRoot root(nullptr);
  std::vector<TComponent*> loaded;
  EXPECT_THROW(ReadComponentStream(tooDeep, &root, loaded, limits), EReadError);

  TComponentStreamWriter many;
  many.Begin(u"TStreamRoot", u"");
  // Four labels and the root make five components, one over the cap. They sit only one level deep,
  // so it is the count that gets refused.
  for (int i = 0; i < 4; ++i) many.Begin(u"TLabel", u"l" + IntToStr(i)).End();
  many.End();
  TStreamRoot other(nullptr);
  TBytesStream tooMany(TBytes(many.Bytes().begin(), many.Bytes().end()));
  EXPECT_THROW(ReadComponentStream(tooMany, &other, loaded, limits), EReadError);
}

}  // namespace
