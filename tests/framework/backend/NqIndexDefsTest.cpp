/*
 * Checks an index definition that keeps one text, read back as a field list or as an expression
 * depending on ixExpression, and checks when its changes reach the collection's OnUpdate. Tests on
 * the fixture get a fresh collection whose handler counts notifications, and those that assert a
 * count first reset it, so that setup calls stay out of the figure. The last test needs no
 * collection: it checks the conversion of options to the platform's own option type.
 */
#include "framework/backend/NqIndexDefs.h"

#include <gtest/gtest.h>

#include "platform/Exceptions.h"

namespace {

// A collection that counts its update notifications.
class IndexDefsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sender check runs on every notification, so a change made on an item must still be
    // reported in the name of the collection.
    defs.OnUpdate = [this](TObject* sender) {
      EXPECT_EQ(sender, &defs);
      ++updates;
    };
  }

  TNqIndexDefs defs{nullptr};
  int updates = 0;
};

using O = TNqIndexOption;

}  // namespace

TEST_F(IndexDefsFixture, FieldsAndExpressionShareOneTextSwitchedByTheOption) {
  TNqIndexDef* def = defs.AddIndexDef();
  // Spaces around names and separators are dropped on writing, so later comparisons work on the
  // normalised text.
  def->SetFields(u" CODIGO ; NOME ");
  EXPECT_EQ(def->Fields(), u"CODIGO;NOME");
  EXPECT_EQ(def->Expression(), u"");
  EXPECT_FALSE(def->Options().Contains(O::ixExpression));

  def->SetExpression(u"upper( NOME )");
  EXPECT_TRUE(def->Options().Contains(O::ixExpression));
  EXPECT_EQ(def->Expression(), u"upper(NOME)");
  EXPECT_EQ(def->Fields(), u"");

  // The same text written as Fields still turns the expression into a field list.
  def->SetFields(u"upper(NOME)");
  EXPECT_FALSE(def->Options().Contains(O::ixExpression));
  EXPECT_EQ(def->Fields(), u"upper(NOME)");
}

TEST_F(IndexDefsFixture, ExpressionWriteRules) {
  // Writing Expression counts as a change when the text differs or when ixExpression was still
  // off: "A" over the field list "A" notifies because the option alone switches. Empty over an
  // empty field list is the exception and stays silent.
  struct Case {
    const char* what;
    String stored;        // written first through Fields
    bool withExpression;  // ixExpression set before the write
    String written;
    bool changes;
    String expression;  // Expression afterwards
  };
  const std::vector<Case> cases = {
      {"same text as a field list", u"A", false, u"A", true, u"A"},
      {"same text already an expression", u"A", true, u"A", false, u"A"},
      {"empty over empty field list", u"", false, u"", false, u""},
      {"empty over a field list", u"A", false, u"", true, u""},
      {"new text", u"A", true, u"B + C", true, u"B+C"},
  };
  for (const Case& c : cases) {
    TNqIndexDefs local(nullptr);
    TNqIndexDef* def = local.AddIndexDef();
    def->SetFields(c.stored);
    // The option has to follow SetFields, which clears ixExpression; set earlier, it would be lost
    // and the row would start as a field list.
    if (c.withExpression) def->SetOptions(def->Options() + TNqIndexOptions{O::ixExpression});
    int changes = 0;
    // Attached after the setup writes, so the count covers SetExpression alone.
    local.OnUpdate = [&](TObject*) { ++changes; };
    def->SetExpression(c.written);
    EXPECT_EQ(changes, c.changes ? 1 : 0) << c.what;
    EXPECT_EQ(def->Expression(), c.expression) << c.what;
    if (c.changes) {
      EXPECT_TRUE(def->Options().Contains(O::ixExpression)) << c.what;
    }
  }
}

TEST_F(IndexDefsFixture, DescAndCaseInsensitiveListsSetTheirOptionAndNeverClearIt) {
  TNqIndexDef* def = defs.AddIndexDef();
  def->SetDescFields(u"DATA; VALOR");
  def->SetCaseInsFields(u"NOME");
  EXPECT_EQ(def->DescFields(), u"DATA;VALOR");
  EXPECT_TRUE(def->Options().Contains(O::ixDescending));
  EXPECT_TRUE(def->Options().Contains(O::ixCaseInsensitive));

  // The link runs one way: a written list turns its option on, but emptying it leaves the option,
  // so ixDescending with an empty DescFields is a valid state.
  def->SetDescFields(u"");
  def->SetCaseInsFields(u"");
  EXPECT_EQ(def->DescFields(), u"");
  EXPECT_EQ(def->CaseInsFields(), u"");
  EXPECT_TRUE(def->Options().Contains(O::ixDescending));
  EXPECT_TRUE(def->Options().Contains(O::ixCaseInsensitive));
}

TEST_F(IndexDefsFixture, OnlyRealChangesNotify) {
  TNqIndexDef* def = defs.AddIndexDef();
  updates = 0;
  def->SetSource(u"x");
  def->SetSource(u"x");
  def->SetSource(u"X");  // exact comparison
  def->SetOptions({O::ixUnique});
  def->SetOptions({O::ixUnique});
  def->SetName(u"IX");
  def->SetName(u"IX");
  def->SetDescFields(u"A");
  def->SetDescFields(u" A ");
  def->SetGroupingLevel(2);  // plain value
  // The five are source "x", source "X", the options, the name and the list "A", which also turns
  // on ixDescending yet notifies once. " A " normalises to the stored "A" and so changes nothing,
  // and the grouping level does not notify.
  EXPECT_EQ(updates, 5);
  EXPECT_EQ(def->GroupingLevel(), 2);
}

TEST_F(IndexDefsFixture, BatchedChangesNotifyOnceAtTheEnd) {
  updates = 0;
  // Add writes name, fields and options, three changes that would notify separately if it did not
  // batch them.
  TNqIndexDef* def = defs.Add(u"IX_NOME", u"NOME; CODIGO", {O::ixUnique});
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(def->Name(), u"IX_NOME");
  EXPECT_EQ(def->Fields(), u"NOME;CODIGO");
  EXPECT_EQ(def->Options(), TNqIndexOptions{O::ixUnique});
  EXPECT_EQ(defs.Count(), 1);
  EXPECT_EQ(defs.Items(0), def);

  updates = 0;
  defs.BeginUpdate();
  def->SetSource(u"a");
  def->SetSource(u"b");
  defs.AddIndexDef();
  EXPECT_EQ(updates, 0);
  defs.EndUpdate();
  EXPECT_EQ(updates, 1);

  updates = 0;
  // Index 1 is the definition added inside the batch; def stays at index 0.
  defs.Delete(1);
  EXPECT_EQ(updates, 1);
}

TEST_F(IndexDefsFixture, AddSetsOptionsLastSoTheyWinOverTheFieldsRule) {
  // Writing the fields clears ixExpression, so if Add set the options first, "A" would end up as a
  // field list.
  TNqIndexDef* def = defs.Add(u"IX", u"A", {O::ixExpression});
  EXPECT_EQ(def->Expression(), u"A");
  EXPECT_EQ(def->Fields(), u"");
}

TEST_F(IndexDefsFixture, AssignCopiesExpressionThenEmptyFieldList) {
  TNqIndexDef* source = defs.AddIndexDef();
  source->SetName(u"IX_EXPR");
  source->SetOptions({O::ixUnique});
  source->SetExpression(u"upper(NOME)");
  source->SetSource(u"src");
  source->SetDescFields(u"NOME");
  source->SetGroupingLevel(3);

  TNqIndexDef* copy = defs.AddIndexDef();
  // This turns on ixCaseInsensitive in the copy, which shows below that Assign replaces the
  // options as a whole while the list "X" itself stays.
  copy->SetCaseInsFields(u"X");
  updates = 0;
  copy->Assign(source);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(copy->Name(), u"IX_EXPR");
  EXPECT_EQ(copy->Source(), u"src");
  EXPECT_EQ(copy->GroupingLevel(), 3);
  // While the source holds an expression its Fields reads as empty. Writing that after the
  // expression empties the shared text and clears ixExpression, although the source's options
  // contain it.
  EXPECT_FALSE(copy->Options().Contains(O::ixExpression));
  EXPECT_EQ(copy->Fields(), u"");
  EXPECT_EQ(copy->Expression(), u"");
  // Options came from the source; the lists of descending and case-insensitive fields did not.
  EXPECT_TRUE(copy->Options().Contains(O::ixUnique));
  EXPECT_TRUE(copy->Options().Contains(O::ixDescending));
  EXPECT_FALSE(copy->Options().Contains(O::ixCaseInsensitive));
  EXPECT_EQ(copy->DescFields(), u"");
  EXPECT_EQ(copy->CaseInsFields(), u"X");
}

TEST_F(IndexDefsFixture, AssignOfAFieldListAndFromOtherClasses) {
  TNqIndexDef* source = defs.Add(u"IX", u"A;B", {O::ixPrimary});
  // With no collection there is nobody to notify, and Assign must still work.
  TNqIndexDef standalone(nullptr);
  standalone.Assign(source);
  EXPECT_EQ(standalone.Fields(), u"A;B");
  EXPECT_EQ(standalone.Options(), TNqIndexOptions{O::ixPrimary});

  TNqIndexDefs other(nullptr);
  EXPECT_THROW(source->Assign(&other), EConvertError);

  // Assigning a definition to itself keeps its expression.
  source->SetExpression(u"x");
  // The source and target are the same object here, so copying the empty field list over it, as in
  // the test above, would wipe the expression.
  source->Assign(source);
  EXPECT_EQ(source->Expression(), u"x");
}

TEST_F(IndexDefsFixture, DisplayName) {
  TNqIndexDef* def = defs.AddIndexDef();
  // The name comes first, then "<Primary>" for an unnamed primary index, and otherwise the result
  // is empty.
  EXPECT_EQ(def->DisplayName(), u"");
  def->SetOptions({O::ixPrimary});
  EXPECT_EQ(def->DisplayName(), u"<Primary>");
  def->SetName(u"PK");
  EXPECT_EQ(def->DisplayName(), u"PK");
}

TEST_F(IndexDefsFixture, ConstructorWithValuesStoresThemAsGiven) {
  auto* def = new TNqIndexDef(&defs, u"IX", u"A; B", {O::ixExpression});
  EXPECT_EQ(def->Collection(), &defs);
  EXPECT_EQ(def->Name(), u"IX");
  // The space after the semicolon survives: the constructor stores the text without the
  // normalising that SetFields does, and the given ixExpression makes it read as an expression.
  EXPECT_EQ(def->Expression(), u"A; B");
}

TEST(NqIndexOptions, ConvertMemberByMember) {
  const std::vector<std::pair<TNqIndexOption, TIndexOption>> pairs = {
      {O::ixPrimary, TIndexOption::ixPrimary},
      {O::ixUnique, TIndexOption::ixUnique},
      {O::ixDescending, TIndexOption::ixDescending},
      {O::ixCaseInsensitive, TIndexOption::ixCaseInsensitive},
      {O::ixExpression, TIndexOption::ixExpression},
      {O::ixNonMaintained, TIndexOption::ixNonMaintained},
  };
  for (const auto& [from, to] : pairs) {
    EXPECT_EQ(NqIndexOptionToIndexOption(from), to);
    EXPECT_EQ(NqIndexOptionsToIndexOptions(TNqIndexOptions{from}), TIndexOptions{to});
  }
  EXPECT_EQ(NqIndexOptionsToIndexOptions({O::ixUnique, O::ixNonMaintained}),
            (TIndexOptions{TIndexOption::ixUnique, TIndexOption::ixNonMaintained}));
  EXPECT_EQ(NqIndexOptionsToIndexOptions({}), TIndexOptions{});
  try {
    // 9 lies outside the six members paired above and must raise instead of turning into some
    // option; FAIL catches a conversion that simply returns.
    NqIndexOptionToIndexOption(static_cast<TNqIndexOption>(9));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"IndexOption inválido");
  }
}
