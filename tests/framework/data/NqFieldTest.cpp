// The field component and the field list: linking and the setting pushes, values of linked
// and unlinked fields, AssignValue, the back end's call-backs, list membership and lookups.
#include "framework/data/NqField.h"

#include <gtest/gtest.h>

#include "NqDataSetFixture.h"
#include "framework/data/NqDataSet.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace {

// Gives the tests access to both sides of a link: the TNqField they declare and the platform field
// of the same name in the back end.
class FieldFixture : public DataSetFixture {
 protected:
  // The back end's field of that name.
  TField* BackEndField(const String& name) { return backEnd->GetDataSet()->FieldByName(name); }
};

}  // namespace

// ---- settings and their pushes

TEST_F(FieldFixture, DisplayLabelFallsBackToTheFieldName) {
  // No label is set yet, so both the label and the display name answer with the field name.
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  EXPECT_EQ(nome->DisplayLabel(), u"NOME");
  EXPECT_EQ(nome->DisplayName(), u"NOME");
  nome->SetDisplayLabel(u"Nome do cliente");
  EXPECT_EQ(nome->DisplayLabel(), u"Nome do cliente");
  EXPECT_EQ(nome->DisplayName(), u"Nome do cliente");
}

TEST_F(FieldFixture, SettingsReachTheBackEndFieldWhenLinkedAndWhenChangedAfterwards) {
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  nome->SetName(u"fldNome");
  nome->SetDisplayLabel(u"Nome");
  nome->SetVisible(false);
  nome->SetAlignment(TAlignment::taCenter);
  nome->SetReadOnly(true);
  nome->SetRequired(true);
  nome->SetDisplayWidth(12);
  nome->SetEditMask(u">aaa");
  nome->SetTag(7);
  dataSet->Open();  // the link pushes everything
  // All settings above were made before the field had a back end field to write to, so whatever is
  // found here was carried over by the link itself.
  TField* field = BackEndField(u"NOME");
  EXPECT_EQ(field->DisplayLabel(), u"Nome");
  EXPECT_FALSE(field->Visible());
  EXPECT_EQ(field->Alignment(), TAlignment::taCenter);
  EXPECT_TRUE(field->ReadOnly());
  EXPECT_TRUE(field->Required());
  EXPECT_EQ(field->DisplayWidth(), 12);
  EXPECT_EQ(field->EditMask(), u">aaa");
  EXPECT_EQ(field->Tag(), 7);
  EXPECT_EQ(field->Name(), u"fldNome");

  // Pairs one setter with a check of the back end field, so that each setting is tested right
  // after it changes and a failure names it.
  struct Change {
    const char* what;
    std::function<void()> set;
    std::function<bool()> pushed;
  };
  // Two rows end in a fallback instead of the value set: an empty label arrives as the field name
  // NOME, and a display width of 0 arrives as 30, the size the field was declared with.
  const Change changes[] = {
      {"DisplayLabel", [&] { nome->SetDisplayLabel(u""); }, [&] { return field->DisplayLabel() == u"NOME"; }},
      {"Visible", [&] { nome->SetVisible(true); }, [&] { return field->Visible(); }},
      {"Alignment", [&] { nome->SetAlignment(TAlignment::taRightJustify); },
       [&] { return field->Alignment() == TAlignment::taRightJustify; }},
      {"ReadOnly", [&] { nome->SetReadOnly(false); }, [&] { return !field->ReadOnly(); }},
      {"Required", [&] { nome->SetRequired(false); }, [&] { return !field->Required(); }},
      {"DisplayWidth", [&] { nome->SetDisplayWidth(0); }, [&] { return field->DisplayWidth() == 30; }},
      {"EditMask", [&] { nome->SetEditMask(u""); }, [&] { return field->EditMask().empty(); }},
      {"Tag", [&] { nome->SetTag(9); }, [&] { return field->Tag() == 9; }},
  };
  for (const Change& c : changes) {
    c.set();
    EXPECT_TRUE(c.pushed()) << c.what;
  }
}

TEST_F(FieldFixture, LookupSettingsAndSizeReachTheBackEndOnlyWhileTheDataSetIsClosed) {
  auto* nome = Declare<TNqStringField>(u"NOME", 25);
  nome->SetKeyFields(u"CODIGO");
  nome->SetLookupKeyFields(u"ID");
  nome->SetLookupResultField(u"DESCRICAO");
  dataSet->UpdateFieldDefs();  // closed: the full push carries them
  TField* field = BackEndField(u"NOME");
  EXPECT_EQ(field->KeyFields(), u"CODIGO");
  EXPECT_EQ(field->LookupKeyFields(), u"ID");
  EXPECT_EQ(field->LookupResultField(), u"DESCRICAO");
  EXPECT_EQ(field->Size(), 25);

  dataSet->Open();
  nome->SetKeyFields(u"OUTRO");
  nome->SetSize(10);
  // Changing the label pushes to the back end while the dataset is open. The checks below make
  // sure that this push does not carry the key fields and the size along.
  nome->SetDisplayLabel(u"x");  // a push of another setting while open
  field = BackEndField(u"NOME");
  EXPECT_EQ(field->KeyFields(), u"CODIGO");
  EXPECT_EQ(field->Size(), 25);
  // The component keeps its new size of 10 although the back end field stays at 25, so the two
  // sides may differ while the dataset is open.
  EXPECT_EQ(nome->Size(), 10);
}

TEST_F(FieldFixture, CalculatedTogglesBetweenCalculatedAndDataOnly) {
  auto* valor = Declare<TNqFloatField>(u"VALOR");
  struct Step {
    TNqFieldKind start;
    bool calculated;
    TNqFieldKind result;
  };
  // Switching Calculated off only turns fkCalculated into fkData. A lookup field stays a lookup
  // field when it is switched off, but becomes calculated when it is switched on.
  for (const Step& s : {Step{TNqFieldKind::fkData, true, TNqFieldKind::fkCalculated},
                        Step{TNqFieldKind::fkCalculated, false, TNqFieldKind::fkData},
                        Step{TNqFieldKind::fkLookup, false, TNqFieldKind::fkLookup},
                        Step{TNqFieldKind::fkLookup, true, TNqFieldKind::fkCalculated}}) {
    // Every step sets its own starting kind, so no step depends on the result of the one before.
    valor->SetFieldKind(s.start);
    valor->SetCalculated(s.calculated);
    EXPECT_EQ(valor->FieldKind(), s.result);
    EXPECT_EQ(valor->Calculated(), s.result == TNqFieldKind::fkCalculated);
  }
}

TEST_F(FieldFixture, IndexMovesTheFieldWithinItsListClampedToTheList) {
  auto* a = Declare<TNqIntegerField>(u"CODIGO");
  auto* b = Declare<TNqStringField>(u"NOME", 30);
  auto* c = Declare<TNqFloatField>(u"VALOR");
  dataSet->Open();
  // The list starts as CODIGO, NOME, VALOR and becomes VALOR, CODIGO, NOME.
  c->SetIndex(0);
  EXPECT_EQ(dataSet->Fields()->IndexOf(c), 0);
  EXPECT_EQ(BackEndField(u"VALOR")->Index(), 0) << "the index is pushed";
  // 99 is clamped to the last position, 2, which gives VALOR, NOME, CODIGO.
  a->SetIndex(99);
  EXPECT_EQ(a->Index(), 2);
  // A negative index is clamped to 0, which gives NOME, VALOR, CODIGO.
  b->SetIndex(-4);
  EXPECT_EQ(b->Index(), 0);
  // A field that is in no list has the index -1.
  auto* loose = new TNqIntegerField(form.get());
  EXPECT_EQ(loose->Index(), -1);
}

// ---- values

TEST_F(FieldFixture, UnlinkedFieldsReadEmptyValues) {
  // Covers two ways of being unlinked: a field without a dataset, and a field in an open dataset
  // whose back end has no column APELIDO.
  auto* loose = new TNqField(form.get());  // no dataset
  auto* apelido = Declare<TNqStringField>(u"APELIDO");
  dataSet->Open();
  // If the back end had such a column, the loop below would read a linked field and prove nothing
  // about unlinked ones.
  ASSERT_FALSE(apelido->IsLinked());
  for (TNqField* f : {loose, static_cast<TNqField*>(apelido)}) {
    EXPECT_EQ(f->AsString(), u"");
    EXPECT_EQ(f->AsInteger(), 0);
    EXPECT_EQ(f->AsLargeInt(), 0);
    EXPECT_EQ(f->AsFloat(), 0);
    EXPECT_EQ(f->AsDateTime(), 0);
    EXPECT_TRUE(f->Value().IsNull());
    EXPECT_TRUE(f->IsNull());
    EXPECT_EQ(f->Text(), u"");
    EXPECT_EQ(f->DisplayText(), u"");
    EXPECT_EQ(f->AsBinary(), "");
    f->FocusControl();  // nothing
  }
}

TEST_F(FieldFixture, WritingAnUnlinkedFieldRaisesTheLinkError) {
  auto* apelido = Declare<TNqField>(u"APELIDO");
  apelido->SetName(u"fldApelido");
  dataSet->Open();
  // Puts the dataset into insert state, so that the missing link is the only thing left to
  // complain about.
  dataSet->Append();
  // The last entry is a read: FieldLink() raises the same error instead of returning a null
  // pointer.
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"AsString", [&] { apelido->SetAsString(u"x"); }},
      {"Value", [&] { apelido->SetValue(Variant(1)); }},
      {"AsInteger", [&] { apelido->SetAsInteger(1); }},
      {"AsLargeInt", [&] { apelido->SetAsLargeInt(1); }},
      {"AsFloat", [&] { apelido->SetAsFloat(1); }},
      {"AsDateTime", [&] { apelido->SetAsDateTime(1); }},
      {"Clear", [&] { apelido->Clear(); }},
      {"Text", [&] { apelido->SetText(u"x"); }},
      {"AsBinary", [&] { apelido->SetAsBinary("x"); }},
      {"FieldLink", [&] { apelido->FieldLink(); }},
  };
  for (const auto& [what, write] : writes)
    EXPECT_EQ(MessageOf(write), u"Clientes.fldApelido: FieldLink não configurado") << what;
}

TEST_F(FieldFixture, BaseAccessorsConvertTheVariantAndReadNullAsZero) {
  // Declared as plain TNqField, so that the accessors of the base class run and not the overrides
  // of a typed field.
  auto* codigo = Declare<TNqField>(u"CODIGO");  // the base accessors
  auto* valor = Declare<TNqField>(u"VALOR");
  dataSet->Open();
  dataSet->Append();
  // The appended row has no values yet. The numeric accessors read Null as 0, so only IsNull tells
  // an empty field from a stored zero.
  EXPECT_EQ(codigo->AsInteger(), 0);
  EXPECT_EQ(codigo->AsLargeInt(), 0);
  EXPECT_EQ(valor->AsFloat(), 0);
  EXPECT_TRUE(codigo->IsNull());

  codigo->SetAsInteger(42);
  valor->SetAsFloat(2.75);
  EXPECT_EQ(codigo->AsInteger(), 42);
  EXPECT_EQ(codigo->AsLargeInt(), 42);
  EXPECT_EQ(codigo->AsFloat(), 42);
  EXPECT_EQ(codigo->AsString(), u"42");
  EXPECT_EQ(valor->AsFloat(), 2.75);
  // The conversion to an integer rounds: 2.75 reads as 3, where cutting off the fraction would
  // give 2.
  EXPECT_EQ(valor->AsInteger(), 3);
  EXPECT_FALSE(codigo->IsNull());
  codigo->SetAsLargeInt(43);
  EXPECT_EQ(codigo->Value().ToInt32(), 43);
  codigo->Clear();
  EXPECT_TRUE(codigo->IsNull());
  // The base class converts numbers and text but not Boolean. Reading and writing it both raise,
  // with the type's name as the message.
  EXPECT_EQ(MessageOf([&] { codigo->AsBoolean(); }), u"Boolean");
  EXPECT_EQ(MessageOf([&] { codigo->SetAsBoolean(true); }), u"Boolean");
}

TEST_F(FieldFixture, WritingValueOnAnAutoIncrementFieldLeavesTheRowUnchanged) {
  // The column has to be there before the opening. No field is declared for it, so the one found
  // by name below is created by the dataset.
  backEnd->MemDataSet().columns.push_back({u"SEQ", TFieldType::ftAutoInc});
  dataSet->Open();
  auto* seq = dataSet->FieldByName(u"SEQ");
  // Makes sure that the writes below meet the auto-increment class; another field class would take
  // the values.
  ASSERT_EQ(seq->ClassName(), u"TNqAutoIncField");
  dataSet->Append();
  // The value is compared with what the row held before the writes, so the test does not depend on
  // what the back end puts into a new row.
  const Variant before = seq->Value();
  seq->SetValue(Variant(99));
  seq->SetAsInteger(98);
  EXPECT_EQ(seq->Value(), before);
  EXPECT_NE(seq->AsInteger(), 99);
  EXPECT_NE(seq->AsInteger(), 98);
}

TEST_F(FieldFixture, OldAndNewValuesNeedADataSet) {
  auto* loose = new TNqField(form.get());
  // Without a dataset there is no row to ask, and these two raise where the plain value accessors
  // of an unlinked field return an empty value.
  EXPECT_EQ(MessageOf([&] { loose->NewValue(); }), u"TNqField.NewValue: DataSet nil");
  EXPECT_EQ(MessageOf([&] { loose->OldValue(); }), u"TNqField.OldValue: DataSet nil");

  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  dataSet->Open();
  dataSet->InsertRecord({u"Ana"});
  // Merging the change log makes the inserted row the unchanged original. The edit that follows
  // then has Ana as its old value and Bia as its new one.
  backEnd->MemDataSet().MergeChangeLog();
  dataSet->Edit();
  nome->SetAsString(u"Bia");
  EXPECT_EQ(nome->OldValue(), Variant(u"Ana"));
  EXPECT_EQ(nome->NewValue(), Variant(u"Bia"));
}

TEST_F(FieldFixture, AssignTakesNilAFieldOrTheInheritedStep) {
  auto* codigo = Declare<TNqIntegerField>(u"CODIGO");
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  dataSet->Open();
  dataSet->Append();
  codigo->SetAsInteger(12);
  // Assigning a field copies its value, converted to the target's type: the integer 12 arrives as
  // the text "12".
  nome->Assign(codigo);
  EXPECT_EQ(nome->AsString(), u"12");
  nome->Assign(nullptr);
  EXPECT_TRUE(nome->IsNull());
  TStringList list;
  // A string list is neither nil nor a field, so the call falls through to the inherited Assign,
  // which raises EConvertError.
  EXPECT_THROW(nome->Assign(&list), EConvertError);
}

TEST_F(FieldFixture, AssignValueTakesEachKindThroughItsAccessor) {
  auto* codigo = Declare<TNqField>(u"CODIGO");
  auto* nome = Declare<TNqField>(u"NOME");
  auto* valor = Declare<TNqField>(u"VALOR");
  dataSet->Open();
  dataSet->Append();
  // One kind of argument, the field it goes to, and what that field's Value must then be.
  struct Case {
    const char* what;
    TNqField* field;
    TNqVarRec value;
    Variant expected;
  };
  auto* source = new TNqIntegerField(form.get());  // an unlinked field: assigning it clears
  // The values are converted on their way in. Currency has four decimals, so the raw 12345 is
  // 1.2345; the ANSI bytes E7 and E3 become ç and ã; the text "77" in a Variant becomes the
  // integer 77.
  const Case cases[] = {
      {"integer", codigo, TNqVarRec(5), Variant(5)},
      {"64-bit", codigo, TNqVarRec(6LL), Variant(6)},
      {"float", valor, TNqVarRec(1.5), Variant(1.5)},
      {"currency", valor, TNqVarRec(Currency::FromRaw(12345)), Variant(1.2345)},
      {"text", nome, TNqVarRec(u"Ana"), Variant(u"Ana")},
      {"character", nome, TNqVarRec(u'Z'), Variant(u"Z")},
      {"ANSI text", nome, TNqVarRec(RawByteString("A\xE7\xE3o")), Variant(u"Ação")},
      {"Variant", codigo, TNqVarRec(Variant(u"77")), Variant(77)},
      {"Variant Null", codigo, TNqVarRec(Null()), Null()},
      {"Variant Empty", nome, TNqVarRec(Variant()), Null()},
      {"object", valor, TNqVarRec(static_cast<TObject*>(source)), Null()},
  };
  // The order of the cases matters. Each expected Null follows a case that left a value in the
  // same field (77, Ação and 1.2345), so it shows a real clearing and not a field that was empty
  // from the start.
  for (const Case& c : cases) {
    c.field->AssignValue(c.value);
    EXPECT_EQ(c.field->Value(), c.expected) << c.what;
  }

  nome->SetAsString(u"kept");
  // A bare nil pointer and a nil object are treated differently: the first leaves the value alone,
  // the second, further down, clears it.
  nome->AssignValue(nullptr);
  EXPECT_EQ(nome->AsString(), u"kept") << "a nil pointer changes nothing";
  nome->AssignValue(TNqVarRec(static_cast<TObject*>(nullptr)));
  EXPECT_TRUE(nome->IsNull()) << "a nil object clears";

  // An object argument has to be a field; any other object fails the cast.
  TObject plain;
  EXPECT_THROW(nome->AssignValue(TNqVarRec(&plain)), EInvalidCast);
  // The error message quotes the display label, so the label set here is what the check below
  // expects in place of NOME.
  nome->SetDisplayLabel(u"Nome");
  int dummy = 0;
  // These kinds of argument have no accessor to go through, and they are refused whatever they
  // point to.
  for (const TNqVarRec& bad : {TNqVarRec(static_cast<const void*>(&dummy)),
                               TNqVarRec::Other(TNqVarRec::TVType::vtClass, &dummy),
                               TNqVarRec::Other(TNqVarRec::TVType::vtPWideChar, u"x"),
                               TNqVarRec::Other(TNqVarRec::TVType::vtInterface, nullptr)}) {
    // Catching EDatabaseError by type checks the class of the exception as well as its text.
    try {
      nome->AssignValue(bad);
      ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), u"Invalid value for field 'Nome'");
    }
  }
}

// ---- the back end's call-backs

TEST_F(FieldFixture, TheBackEndCallsTheFieldsEvents) {
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  std::vector<String> calls;
  nome->OnChange = [&](TNqField* sender) {
    EXPECT_EQ(sender, nome);
    calls.push_back(u"Change");
  };
  nome->OnValidate = [&](TNqField*) { calls.push_back(u"Validate"); };
  // A handler for OnSetText takes over the writing: nothing is stored unless it does so itself.
  // This one adds brackets, so that its result can be told from the raw text.
  nome->OnSetText = [&](TNqField* sender, const String& text) {
    calls.push_back(u"SetText " + text);
    sender->SetAsString(u"[" + text + u"]");
  };
  dataSet->Open();
  dataSet->Append();
  nome->SetAsString(u"Ana");
  // Writing through AsString validates first and reports the change afterwards; OnSetText is not
  // asked.
  EXPECT_EQ(calls, (std::vector<String>{u"Validate", u"Change"}));
  calls.clear();
  nome->SetText(u"Bia");
  EXPECT_EQ(calls.front(), u"Validate");
  // Only the first entry and the presence of the SetText entry are checked, which leaves the rest
  // of the sequence open.
  EXPECT_NE(std::find(calls.begin(), calls.end(), u"SetText Bia"), calls.end());
  // The brackets prove that the stored value came from the handler.
  EXPECT_EQ(nome->AsString(), u"[Bia]");
}

TEST_F(FieldFixture, OnGetTextGivesTheDisplayAndEditTexts) {
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  dataSet->Open();
  dataSet->InsertRecord({u"Ana"});
  EXPECT_EQ(nome->Text(), u"Ana");
  EXPECT_EQ(nome->DisplayText(), u"Ana");
  // The handler reads AsString, which does not go through OnGetText. Reading Text or DisplayText
  // here would call the handler again without end.
  nome->OnGetText = [](TNqField* sender, String& text, bool displayText) {
    text = sender->AsString() + (displayText ? u" (display)" : u" (edit)");
  };
  // Text asks the handler with displayText false and DisplayText asks it with true.
  EXPECT_EQ(nome->Text(), u"Ana (edit)");
  EXPECT_EQ(nome->DisplayText(), u"Ana (display)");
  // The platform field gets its text from the same handler, so platform controls bound to it show
  // the same text.
  EXPECT_EQ(BackEndField(u"NOME")->DisplayText(), u"Ana (display)");
}

TEST_F(FieldFixture, AFreedFieldNoLongerListensToItsBackEndField) {
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  int changes = 0;
  nome->OnChange = [&](TNqField*) { ++changes; };
  dataSet->Open();
  dataSet->Append();
  // The field is freed while its dataset is open and a row is being inserted, so it must leave the
  // list and unhook its events on its own.
  delete nome;
  EXPECT_EQ(dataSet->FieldCount(), 0);
  BackEndField(u"NOME")->SetAsString(u"x");  // would call the freed field
  EXPECT_EQ(changes, 0);
}

TEST_F(FieldFixture, ALookupDataSetThatIsFreedIsForgotten) {
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  auto* lookup = new TestDataSet(form.get(), IPtr<IDataSet>(new ColumnsOnlyBackEnd));
  nome->SetLookupDataSet(lookup);
  EXPECT_EQ(nome->LookupDataSet(), lookup);
  // The field only refers to the lookup dataset and does not own it, so it has to drop the pointer
  // when that dataset is destroyed.
  delete lookup;
  EXPECT_EQ(nome->LookupDataSet(), nullptr);
}

// ---- membership

TEST_F(FieldFixture, SetDataSetChecksTheNameAndMovesTheFieldBetweenLists) {
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  dataSet->Open();
  ASSERT_TRUE(nome->IsLinked());
  nome->SetDataSet(dataSet);  // unchanged: nothing
  EXPECT_EQ(dataSet->FieldCount(), 1);

  auto* other = new TestDataSet(form.get(), IPtr<IDataSet>(new ColumnsOnlyBackEnd));
  other->SetName(u"Outros");
  auto* clash = new TNqStringField(form.get());
  // The lower-case name is deliberate: it must collide with NOME, since names are compared without
  // regard to case.
  clash->SetFieldName(u"nome");
  clash->SetDataSet(other);
  // The name is checked before the field leaves its old list, which is why a refusal changes
  // nothing. The message quotes the name of the incoming field.
  EXPECT_EQ(MessageOf([&] { nome->SetDataSet(other); }), u"Outros: Duplicate field name 'NOME'");
  EXPECT_EQ(nome->DataSet(), dataSet) << "a refused move leaves the field where it was";
  auto* unnamed = new TNqStringField(form.get());
  EXPECT_EQ(MessageOf([&] { unnamed->SetDataSet(other); }), u"Outros: Field name missing");

  // Once the field holding the name is gone, the move that was just refused goes through.
  delete clash;
  nome->SetDataSet(other);
  EXPECT_EQ(dataSet->FieldCount(), 0);
  EXPECT_EQ(other->Fields()->GetField(0), nome);
  EXPECT_EQ(nome->Fields(), other->Fields());
  EXPECT_FALSE(nome->IsLinked()) << "the other back end has no such field";

  nome->SetDataSet(nullptr);
  EXPECT_EQ(other->FieldCount(), 0);
  EXPECT_EQ(nome->DataSet(), nullptr);
  EXPECT_EQ(nome->Fields(), nullptr);
}

TEST_F(FieldFixture, TheFieldListFindsByNameIgnoringCaseAndByPosition) {
  auto* codigo = Declare<TNqIntegerField>(u"CODIGO");
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  TNqFields* fields = dataSet->Fields();
  EXPECT_EQ(fields->FindField(u"codigo"), codigo);
  EXPECT_EQ(fields->FieldIndex(u"nOmE"), 1);
  EXPECT_EQ(fields->FindField(u"XYZ"), nullptr);
  EXPECT_EQ(fields->FieldIndex(u"XYZ"), -1);
  EXPECT_EQ(MessageOf([&] { fields->FieldByName(u"XYZ"); }), u"Clientes: Field 'XYZ' not found");
  // FieldByNumber counts from zero here, so 1 is the second field.
  EXPECT_EQ(fields->FieldByNumber(1), nome);
  EXPECT_EQ((*fields)[0], codigo);
  // Positions outside the list, above or below, give a null pointer and no exception.
  EXPECT_EQ(fields->GetField(2), nullptr);
  EXPECT_EQ(fields->GetField(-1), nullptr);
  EXPECT_EQ(fields->DataSet(), dataSet);

  TStringList names;
  // An entry from before the call, to show that GetFieldNames replaces the content of the list.
  names.Add(u"old");
  fields->GetFieldNames(&names);
  EXPECT_EQ(names.ToStringArray(), (std::vector<String>{u"CODIGO", u"NOME"}));
  EXPECT_EQ(MessageOf([&] { fields->CheckFieldName(u"Codigo"); }), u"Clientes: Duplicate field name 'Codigo'");
  EXPECT_EQ(MessageOf([&] { fields->CheckFieldName(u""); }), u"Clientes: Field name missing");
  // A name that is still free passes silently; an exception here would fail the test.
  fields->CheckFieldName(u"VALOR");
}

TEST_F(FieldFixture, FieldByFieldLinkMeetsUnlinkedFieldsWithTheirLinkError) {
  auto* codigo = Declare<TNqIntegerField>(u"CODIGO");
  // The order of the declarations matters: the unlinked APELIDO has to stand between CODIGO and
  // NOME in the list.
  auto* apelido = Declare<TNqStringField>(u"APELIDO");
  apelido->SetName(u"fldApelido");
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  dataSet->Open();
  TNqFields* fields = dataSet->Fields();
  // CODIGO comes first, so the search ends before it reaches the unlinked field.
  EXPECT_EQ(fields->FieldByFieldLink(codigo->FieldLink()), codigo);
  // On the way to NOME the search asks APELIDO for its link, and that raises. The error therefore
  // names fldApelido although the field looked for is linked.
  EXPECT_EQ(MessageOf([&] { fields->FieldByFieldLink(nome->FieldLink()); }),
            u"Clientes.fldApelido: FieldLink não configurado");
  EXPECT_EQ(dataSet->GetNqField(nome->FieldLink()), nome) << "the dataset's lookup skips it";
}

TEST_F(FieldFixture, AddRemoveAndClearKeepTheListAndTheFieldsInStep) {
  TNqFields* fields = dataSet->Fields();
  fields->Add(nullptr);
  EXPECT_EQ(fields->Count(), 0);

  auto* codigo = new TNqIntegerField(form.get());
  codigo->SetFieldName(u"CODIGO");
  fields->Add(codigo);
  // Adding a field that is already in the list does not list it twice.
  fields->Add(codigo);
  EXPECT_EQ(fields->Count(), 1);
  EXPECT_EQ(codigo->DataSet(), dataSet);
  EXPECT_EQ(codigo->Fields(), fields);

  // Remove only detaches the field. It is not freed, so it can be added again below.
  fields->Remove(codigo);
  EXPECT_EQ(fields->Count(), 0);
  EXPECT_EQ(codigo->Fields(), nullptr);
  EXPECT_EQ(codigo->DataSet(), nullptr);
  fields->Add(codigo);

  auto* nome = new TNqStringField(form.get());
  nome->SetFieldName(u"NOME");
  fields->Add(nome);
  // Both fields are owned by the form, so the form's component count shows whether they are really
  // destroyed: it has to fall by 2. After Clear the two local pointers must not be used.
  const int owned = form->ComponentCount();
  fields->Clear();
  EXPECT_EQ(fields->Count(), 0);
  EXPECT_EQ(form->ComponentCount(), owned - 2) << "Clear frees the fields";
}

TEST_F(FieldFixture, AFieldTakenOutOfTheListNoLongerListensAndOutlivesTheDataSet) {
  auto* nome = Declare<TNqStringField>(u"NOME", 30);
  int changes = 0;
  nome->OnChange = [&](TNqField*) { ++changes; };
  dataSet->Open();
  dataSet->Append();
  // The field is taken out while it is linked and a row is being inserted, so Remove itself has to
  // cut the link and the events.
  dataSet->Fields()->Remove(nome);
  EXPECT_EQ(nome->DataSet(), nullptr);
  EXPECT_FALSE(nome->IsLinked());
  // The back end field still exists and takes the value, but the change no longer reaches
  // OnChange.
  BackEndField(u"NOME")->SetAsString(u"x");
  EXPECT_EQ(changes, 0);
  // The dataset goes first and the field afterwards, so the field's destructor must not need the
  // dataset it once belonged to.
  delete dataSet;
  dataSet = nullptr;
  delete nome;
}
