// The SQL clause builders: field SQL names, select list, FROM clause with master and lookup
// joins, search conditions by data type (and what they refuse to paste), master/detail and
// key-list conditions, FindKey, ORDER BY and the whole statement. Queries run over the test
// back end; nothing reaches a database.
#include "framework/data/NqSQLClauses.h"

#include <gtest/gtest.h>

#include <memory>

#include "BrazilianFormats.h"
#include "ConnectionTestSupport.h"
#include "FakeClock.h"
#include "NqTestDataSets.h"
#include "framework/data/NqDataSource.h"
#include "framework/data/NqFieldTypes.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"
#include "platform/Strings.h"

namespace {

// A query with the master link, key fields and blob handling set by the test.
class LinkedQuery : public TNqCustomQuery, public TNqQueryLinks {
 public:
  // Makes the class report itself as TNqQuery, the name the expected messages carry, as in
  // "dmTeste.qryCID:TNqQuery".
  DARUZ_CLASS_NAME(TNqQuery)
  LinkedQuery(TComponent* owner, const String& name, const String& table, const String& alias)
      : TNqCustomQuery(owner, IPtr<IQuery>(new ColumnsOnlyBackEnd)) {
    SetName(name);
    SetTableName(table);
    SetTableAlias(alias);
  }
  // The four link getters read public members, so a test can rewire master, key lists and blob
  // handling on a live query between two calls of a builder.
  TNqDataSource* MasterSource() const override { return master; }
  const String& MasterFields() const override { return masterFields; }
  const String& KeyFields() const override { return keyFields; }
  TNqBlobsBehavior BlobsBehavior() const override { return blobs; }

  // Not owned here: the sources come from SourceOf, which gives them to the form. Null means the
  // query has no master.
  TNqDataSource* master = nullptr;
  String masterFields, keyFields;
  TNqBlobsBehavior blobs = TNqBlobsBehavior::bbDefault;
};

// CLIENTES C with a field of every type, a calculated field and a joined lookup into CIDADES CI.
class ClauseBuilders : public BrazilianFormatsTest {
 protected:
  // Builds the model the tests share. The order in which fields are declared on cli matters,
  // because the select list is expected in that same order.
  void SetUp() override {
    BrazilianFormatsTest::SetUp();
    // The form's name is the first part of the component paths in the expected messages, such as
    // "dmTeste.qryCLI:TNqQuery".
    form->SetName(u"dmTeste");
    cli = new LinkedQuery(form.get(), u"qryCLI", u"CLIENTES", u"C");
    cid = new LinkedQuery(form.get(), u"qryCID", u"CIDADES", u"CI");
    codigo = Declare<TNqIntegerField>(cli, u"CODIGO");
    nome = Declare<TNqStringField>(cli, u"NOME");
    obs = Declare<TNqBlobField>(cli, u"OBS");
    valor = Declare<TNqFloatField>(cli, u"VALOR");
    data = Declare<TNqDateTimeField>(cli, u"DATA");
    ativo = Declare<TNqBooleanField>(cli, u"ATIVO");
    id = Declare<TNqAutoIncField>(cli, u"ID");
    big = Declare<TNqLargeIntField>(cli, u"BIG");
    // A plain TNqField has no data type of its own, so it exercises the fallback rules for
    // literals.
    unknown = Declare<TNqField>(cli, u"X");
    calc = Declare<TNqStringField>(cli, u"CALC");
    // A calculated field has no column behind it: its SQL name is empty, and the lists and
    // conditions built from SQL names leave it out.
    calc->SetFieldKind(TNqFieldKind::fkCalculated);
    cidCodigo = Declare<TNqIntegerField>(cid, u"CID_Codigo");
    cidNome = Declare<TNqStringField>(cid, u"CID_Nome");
    // The origin takes precedence over the field name: the column becomes NOME, not CID_Nome.
    cidNome->SetOrigin(u"DBO.CIDADES.NOME");
    cidade = Declare<TNqStringField>(cli, u"NOMECIDADE");
    // The internal-calc kind together with a lookup data set makes this a joined column. Without a
    // lookup data set the same kind is an ordinary column of the query's own table.
    cidade->SetFieldKind(TNqFieldKind::fkInternalCalc);
    cidade->SetLookupDataSet(cid);
    // cli declares no field CID_Codigo, and the lookup join still gets C.CID_Codigo: the key names
    // of a lookup are written from these lists, not looked up as fields.
    cidade->SetKeyFields(u"CID_Codigo");
    cidade->SetLookupKeyFields(u"CID_Codigo");
    cidade->SetLookupResultField(u"CID_Nome");
  }

  // Creates a field owned by the form and attached to the data set. The typed pointer is returned
  // so that the caller can still change kind, origin or lookup.
  template <class T>
  T* Declare(TNqDataSet* dataSet, const String& name) {
    auto* field = new T(form.get());
    field->SetFieldName(name);
    field->SetDataSet(dataSet);
    return field;
  }

  // A data source over the query, owned by the form.
  TNqDataSource* SourceOf(TNqDataSet* dataSet) {
    auto* source = new TNqDataSource(form.get());
    // The counter keeps names apart when one query gets several sources under the same form: the
    // first source over qryCLI is dsqryCLI1, the next dsqryCLI2.
    source->SetName(u"ds" + dataSet->Name() + IntToStr(++sources));
    source->SetDataSet(dataSet);
    return source;
  }

  // Puts the rarely used modes behind defaults. With no map the condition is built on the field's
  // own SQL name.
  String Condition(TNqField* field, const String& text, bool like, bool upper = false, bool contains = false,
                   TStrings* map = nullptr) {
    return MountFieldCondition(field, text, like, upper, contains, map);
  }

  // Owner of the queries, fields and data sources made by the fixture, which is why the pointers
  // below are never deleted by hand.
  std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
  int sources = 0;
  LinkedQuery* cli = nullptr;
  LinkedQuery* cid = nullptr;
  // Not initialised here. They hold valid fields once SetUp has run.
  TNqField *codigo, *nome, *obs, *valor, *data, *ativo, *id, *big, *unknown, *calc, *cidCodigo, *cidNome, *cidade;
};

}  // namespace

// ---- appends

TEST(QueryUtilsAppends, SeparatorsAndUniqueItems) {
  struct Case {
    String text, piece, comma, unique;
  };
  // Uniqueness compares whole items and ignores case: "b" is already in "A,B", while "B" is not in
  // "A,BC", where it is just part of a longer item. An empty piece adds no separator, and neither
  // does an empty text.
  const Case cases[] = {
      {u"", u"A", u"A", u"A"},
      {u"A", u"", u"A", u"A"},
      {u"A,B", u"C", u"A,B,C", u"A,B,C"},
      {u"A,B", u"b", u"A,B,b", u"A,B"},
      {u"A,BC", u"B", u"A,BC,B", u"A,BC,B"},
      {u"C.NOME", u"c.nome", u"C.NOME,c.nome", u"C.NOME"},
  };
  for (const Case& c : cases) {
    // Both functions change their first argument in place, so each gets its own copy of the text.
    String comma = c.text, unique = c.text;
    AppendWithComma(comma, c.piece);
    AppendUnique(unique, c.piece);
    EXPECT_EQ(comma, c.comma) << StringToUtf8(c.text + u" + " + c.piece);
    EXPECT_EQ(unique, c.unique) << StringToUtf8(c.text + u" + " + c.piece);
  }
  // The calls build on each other: "a", then "a and b", then "a and b c", then "a and b c|d".
  String text = u"a";
  AppendAnd(text, u"b");
  AppendWithBlank(text, u"c");
  AppendWithSeparator(text, u"|", u"d");
  EXPECT_EQ(text, u"a and b c|d");
}

// ---- queries and names

TEST_F(ClauseBuilders, QueryOfComponentFollowsDataSourcesAndFieldsAndRefusesOtherDataSets) {
  EXPECT_EQ(QueryOfComponent(nullptr), nullptr);
  EXPECT_EQ(QueryOfComponent(cli), cli);
  EXPECT_EQ(QueryOfComponent(SourceOf(cli)), cli);
  EXPECT_EQ(QueryOfComponent(nome), cli);
  // A source that has no data set yet gives null, not an exception. The exception is kept for a
  // data set of the wrong class.
  auto* empty = new TNqDataSource(form.get());
  EXPECT_EQ(QueryOfComponent(empty), nullptr);

  auto* plain = new TestDataSet(form.get(), IPtr<IDataSet>(new ColumnsOnlyBackEnd));
  plain->SetName(u"cdsTemp");
  EXPECT_EQ(RaisedMessage([&] { QueryOfComponent(plain); }), u"Objeto não é uma NqQuery \"dmTeste.cdsTemp:TestDataSet\"");
  // Being a TNqCustomQuery is not enough: the class must also implement TNqQueryLinks, as
  // LinkedQuery does. Reached through a source, the message still names the data set and not the
  // source.
  auto* custom = new TNqCustomQuery(form.get(), IPtr<IQuery>(new ColumnsOnlyBackEnd));
  custom->SetName(u"qrySemChaves");
  EXPECT_EQ(RaisedMessage([&] { QueryOfComponent(SourceOf(custom)); }),
            u"Objeto não é uma NqQuery \"dmTeste.qrySemChaves:TNqCustomQuery\"");
}

TEST_F(ClauseBuilders, FieldSQLNamesByKindAliasAndOrigin) {
  // With an empty alias the table name itself becomes the prefix, so its columns read
  // ESTADOS.EST_Nome.
  auto* est = new LinkedQuery(form.get(), u"qryEST", u"ESTADOS", u"");
  auto* estNome = Declare<TNqStringField>(est, u"EST_Nome");
  auto* cidEstado = Declare<TNqStringField>(cid, u"CID_Estado");  // a lookup into ESTADOS
  cidEstado->SetFieldKind(TNqFieldKind::fkInternalCalc);
  cidEstado->SetLookupDataSet(est);
  cidEstado->SetLookupResultField(u"EST_Nome");
  auto* estado = Declare<TNqStringField>(cli, u"ESTADO");  // chained: CLIENTES -> CIDADES -> ESTADOS
  estado->SetFieldKind(TNqFieldKind::fkInternalCalc);
  estado->SetLookupDataSet(cid);
  // CID_Estado is itself a lookup, so the name is followed one step further, to EST_Nome in
  // qryEST. The prefix is therefore that of the last table, ESTADOS, and not CI.
  estado->SetLookupResultField(u"CID_Estado");
  auto* internal = Declare<TNqStringField>(cli, u"INTERNO");  // internal calc without lookup
  internal->SetFieldKind(TNqFieldKind::fkInternalCalc);

  struct Case {
    TNqField* field;
    String expected;
  };
  const Case cases[] = {
      {nome, u"C.NOME"},
      {calc, u""},
      {cidade, u"CI.NOME"},  // owner dropped, CIDADES replaced by its alias
      {estado, u"ESTADOS.EST_Nome"},
      {estNome, u"ESTADOS.EST_Nome"},
      {internal, u"C.INTERNO"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFieldSQLName(c.field), c.expected) << StringToUtf8(c.field->FieldName());

  cidNome->SetOrigin(u"OUTRA.NOME");  // another table's name stays
  EXPECT_EQ(GetFieldSQLName(cidade), u"OUTRA.NOME");
  // The missing result field is searched in the lookup data set, so the message names qryCID,
  // although the field asked about belongs to qryCLI.
  cidade->SetLookupResultField(u"NADA");
  EXPECT_EQ(RaisedMessage([&] { GetFieldSQLName(cidade); }), u"dmTeste.qryCID:TNqQuery campo nao encontrado \"NADA\".");

  // The field is found without regard to case, and the result has the spelling of the field, not
  // that of the argument.
  EXPECT_EQ(GetDataSourceFieldSQLName(SourceOf(cli), u"nome"), u"C.NOME");
  EXPECT_EQ(RaisedMessage([&] { GetDataSourceFieldSQLName(SourceOf(cli), u"NADA"); }), u"Campo \"NADA\" não encontrado!");
}

// ---- select list

TEST_F(ClauseBuilders, SelectListNamesRenamedColumnsAndDropsFieldsWithoutSQLName) {
  // A query without declared fields selects "*", which keeps the statement valid.
  EXPECT_EQ(MountSelectFields(new LinkedQuery(form.get(), u"qryVazia", u"T", u"")), u"*");
  // A column gets "as" when its SQL name ends in something other than the field name: CI.NOME must
  // come back as NOMECIDADE for the field to find it. CALC is missing because it has no SQL name.
  EXPECT_EQ(MountSelectFields(cli),
            u"C.CODIGO,C.NOME,C.OBS,C.VALOR,C.DATA,C.ATIVO,C.ID,C.BIG,C.X,CI.NOME as NOMECIDADE");
  EXPECT_EQ(MountSelectField(cidade), u"CI.NOME as NOMECIDADE");
  EXPECT_EQ(MountSelectField(calc), u"");
}

TEST_F(ClauseBuilders, BlobColumnsFollowTheQuerysBlobsBehaviorAndTheConnectionKind) {
  EXPECT_EQ(MountSelectField(obs), u"C.OBS");
  // The column stays in the result under its own name but carries no content, so the field OBS
  // still finds its column.
  cli->blobs = TNqBlobsBehavior::bbNull;
  EXPECT_EQ(MountSelectField(obs), u"cast(null as varchar(240)) as OBS");

  cli->blobs = TNqBlobsBehavior::bbVarChar;
  EXPECT_EQ(MountSelectField(obs), u"cast(substring(C.OBS, 1, 240) as varchar(240)) as OBS") << "no connection";
  IPtr<FakeFactory> factory(new FakeFactory);
  // The factory is put in place before the connection is created. Locals are destroyed in reverse
  // order, so the connection also goes before the factory is taken back.
  ScopedFactory scoped(factory);
  auto connection = std::make_unique<TNqServerConnection>(nullptr);
  // The builder asks the default connection for its kind. If this one had not become the default,
  // the checks below would test the case without a connection again, so the test stops here.
  ASSERT_EQ(DefaultServerConnection(), connection.get());
  // The kind decides the syntax of substring: "from 1 for 240" here, and the comma form on
  // dkMSSQL, which is also the form used without a connection.
  connection->SetDatabaseKind(TNqDatabaseKind::dkInterbase);
  EXPECT_EQ(MountSelectField(obs), u"cast(substring(C.OBS from 1 for 240) as varchar(240)) as OBS");
  connection->SetDatabaseKind(TNqDatabaseKind::dkMSSQL);
  EXPECT_EQ(MountSelectField(obs), u"cast(substring(C.OBS, 1, 240) as varchar(240)) as OBS");
}

// ---- FROM clause

TEST_F(ClauseBuilders, FromClauseJoinsTheMasterChainAndLookupsOnceEach) {
  auto* ped = new LinkedQuery(form.get(), u"qryPED", u"PEDIDOS", u"P");
  Declare<TNqIntegerField>(ped, u"PED_CLI_Codigo");
  Declare<TNqIntegerField>(ped, u"PED_Numero");
  auto* item = new LinkedQuery(form.get(), u"qryITE", u"ITENS", u"I");
  Declare<TNqIntegerField>(item, u"ITE_PED_Numero");
  // The link is set on the detail: masterFields names columns of the master's query, keyFields the
  // matching columns of this one.
  ped->master = SourceOf(cli);
  ped->masterFields = u"CODIGO";
  ped->keyFields = u"PED_CLI_Codigo";
  item->master = SourceOf(ped);
  item->masterFields = u"PED_Numero";
  item->keyFields = u"ITE_PED_Numero";

  // The walk goes from the detail up, one join for each master: ITENS, then PEDIDOS, then
  // CLIENTES. The lookup that CLIENTES has into CIDADES is not joined here; it appears when
  // CLIENTES itself is the query, as below.
  EXPECT_EQ(MountFromClause(item),
            u"ITENS I left join PEDIDOS P on I.ITE_PED_Numero=P.PED_Numero"
            u" left join CLIENTES C on P.PED_CLI_Codigo=C.CODIGO");
  EXPECT_EQ(MountFromClause(cli), u"CLIENTES C left join CIDADES CI on CI.CID_Codigo=C.CID_Codigo");

  // A second lookup into CIDADES over the same key is the same join.
  auto* cidade2 = Declare<TNqStringField>(cli, u"CIDADE2");
  cidade2->SetFieldKind(TNqFieldKind::fkInternalCalc);
  cidade2->SetLookupDataSet(cid);
  cidade2->SetKeyFields(u"CID_Codigo");
  // Written in lower case on purpose: joins are compared without regard to case, so this one
  // counts as already present.
  cidade2->SetLookupKeyFields(u"cid_codigo");
  cidade2->SetLookupResultField(u"CID_Nome");
  EXPECT_EQ(MountFromClause(cli), u"CLIENTES C left join CIDADES CI on CI.CID_Codigo=C.CID_Codigo");

  // Over another key it conflicts.
  cidade2->SetKeyFields(u"CID_Entrega");
  EXPECT_EQ(RaisedMessage([&] { MountFromClause(cli); }),
            u"dmTeste.qryCLI:TNqQuery duplo relacionamento.\rCIDADES CI|CI.CID_Codigo=C.CID_Codigo\r\n\r"
            u"Joi CIDADES CI|CI.cid_codigo=C.CID_Entrega");
}

TEST_F(ClauseBuilders, FromClauseRefusesAMasterSourceWithoutDataSetAndEndsACircularChain) {
  auto* ped = new LinkedQuery(form.get(), u"qryPED", u"PEDIDOS", u"P");
  Declare<TNqIntegerField>(ped, u"PED_Numero");
  auto* loose = new TNqDataSource(form.get());
  loose->SetName(u"dsSolto");
  ped->master = loose;
  // A master source that is set but leads nowhere is an error, unlike a null master, which just
  // means no join.
  EXPECT_EQ(RaisedMessage([&] { MountFromClause(ped); }), u"dmTeste.dsSolto:TNqDataSource sem DataSet.");

  // Two queries that name each other as master: the walk ends where it began.
  auto* dev = new LinkedQuery(form.get(), u"qryDEV", u"DEVOLUCOES", u"D");
  Declare<TNqIntegerField>(dev, u"DEV_Numero");
  ped->master = SourceOf(dev);
  ped->masterFields = u"DEV_Numero";
  ped->keyFields = u"PED_Numero";
  dev->master = SourceOf(ped);
  dev->masterFields = u"PED_Numero";
  dev->keyFields = u"DEV_Numero";
  // From PEDIDOS the walk joins DEVOLUCOES, whose master is PEDIDOS again. That table is already
  // in the clause, so the walk stops with one join instead of running on forever.
  EXPECT_EQ(MountFromClause(ped), u"PEDIDOS P left join DEVOLUCOES D on P.PED_Numero=D.DEV_Numero");
}

TEST_F(ClauseBuilders, MasterJoinConditionReadsUntrimmedListsAndSkipsCalculatedPairs) {
  auto* ped = new LinkedQuery(form.get(), u"qryPED", u"PEDIDOS", u"P");
  Declare<TNqIntegerField>(ped, u"A");
  Declare<TNqIntegerField>(ped, u"B");
  // K has no SQL name, so its pair is dropped as a whole, together with NOME on the master's side.
  Declare<TNqStringField>(ped, u"K")->SetFieldKind(TNqFieldKind::fkCalculated);
  ped->master = SourceOf(cli);
  // Names pair by position: A with CODIGO, K with NOME, B with CODIGO. Dropping the middle pair
  // does not shift the last one.
  ped->masterFields = u"CODIGO;NOME;CODIGO";
  ped->keyFields = u"A;K;B";
  EXPECT_EQ(MountMasterJoinCondition(ped), u"P.A=C.CODIGO and P.B=C.CODIGO");

  struct Case {
    String keyFields, masterFields, message;
  };
  // The lists are split at ";" and not trimmed, so the blank belongs to the name and " B" is not
  // found. The message tells which side failed: qryPED for a key field, qryCLI for a master field.
  const Case cases[] = {
      {u"A; B", u"CODIGO;NOME", u"qryPED: Campo \" B\" não encontrado!"},
      {u"A;B", u"CODIGO; NOME", u"qryCLI: Campo \" NOME\" não encontrado!"},
      {u"A;;B", u"CODIGO;NOME;CODIGO", u"(no exception)"},
  };
  for (const Case& c : cases) {
    ped->keyFields = c.keyFields;
    ped->masterFields = c.masterFields;
    EXPECT_EQ(RaisedMessage([&] { MountMasterJoinCondition(ped); }), c.message) << StringToUtf8(c.keyFields);
  }

  ped->master = nullptr;
  EXPECT_EQ(RaisedMessage([&] { MountMasterJoinCondition(ped); }), u"qryPED: Master não informado!");
  // The master is there but has no table, and the message names the master's query.
  ped->master = SourceOf(new LinkedQuery(form.get(), u"qrySemTabela", u"", u""));
  EXPECT_EQ(RaisedMessage([&] { MountMasterJoinCondition(ped); }), u"qrySemTabela: Nome da tabela não informado!");
  // Now neither query has a table and the message names qryPED, so the detail is checked before
  // its master. An alias of one blank does not stand in for the table name.
  ped->SetTableName(u"");
  ped->SetTableAlias(u" ");
  EXPECT_EQ(RaisedMessage([&] { MountMasterJoinCondition(ped); }), u"qryPED: Nome da tabela não informado!");
}

TEST(QueryUtilsJoinOn, PairsTheListsUntilTheShorterEndsAndRefusesNonIdentifiers) {
  // Unlike the master join above, this function trims its items: "EMP; CID" gives CID. SOBRA has
  // no partner and is left out.
  EXPECT_EQ(MountJoinOn(u"C", u"EMP; CID", u"CI", u"EMP;CID;SOBRA"), u"CI.EMP=C.EMP and CI.CID=C.CID");
  EXPECT_EQ(MountJoinOn(u"C", u"", u"CI", u"EMP"), u"");
  // Names go into the SQL without quotes, so an item that is not a plain identifier raises an
  // exception instead of becoming part of the condition.
  EXPECT_EQ(RaisedMessage([] { MountJoinOn(u"C", u"EMP or 1=1", u"CI", u"EMP"); }),
            u"Nome inválido para SQL: \"EMP or 1=1\"");
}

// ---- search conditions

TEST(QueryUtilsPatterns, ContainsPatternAndLikeAnyCase) {
  struct Case {
    String text, expected;
  };
  // Each run of blanks becomes a single "%", at the ends too, and an end that already has "%" gets
  // no second one. Empty text gives "%", which matches any text that is not null.
  const Case cases[] = {{u"ab cd", u"%ab%cd%"}, {u"  ana maria ", u"%ana%maria%"}, {u"ab%", u"%ab%"},
                        {u"a  b", u"%a%b%"},     {u"", u"%"}};
  for (const Case& c : cases) {
    String text = c.text;
    MakeContainsPattern(text);
    EXPECT_EQ(text, c.expected) << StringToUtf8(c.text);
  }
  // The text is tried as typed, in lower case and in upper case, and equal variants are written
  // once: "Abc%" gives three, "abc%" two and "12%", which has no letters, one. Mixed spellings
  // such as "aBc" are not covered.
  EXPECT_EQ(MountLikeAnyCase(u"X.OBS", u"Abc%"), u"(X.OBS like 'Abc%' or X.OBS like 'abc%' or X.OBS like 'ABC%')");
  EXPECT_EQ(MountLikeAnyCase(u"X.OBS", u"abc%"), u"(X.OBS like 'abc%' or X.OBS like 'ABC%')");
  EXPECT_EQ(MountLikeAnyCase(u"X.OBS", u"12%"), u"(X.OBS like '12%')");
  EXPECT_EQ(MountLikeAnyCase(u"X.OBS", u"d'Ávila"), u"(X.OBS like 'd''Ávila' or X.OBS like 'd''ávila' or X.OBS like 'D''ÁVILA')");
}

// The field's type picks the rule. Texts are quoted, integers are quoted only in like mode, and
// floats compare by equality even in like mode. OBS has no upper() form: it gets the list of
// spellings instead.
TEST_F(ClauseBuilders, FieldConditionsByDataTypeAndMode) {
  struct Case {
    TNqField* field;
    String text;
    bool like, upper, contains;
    // An empty string means that no condition is made, so the search does not restrict the rows by
    // this field.
    String expected;
  };
  // In like mode a text gets "%" at its end unless it brings its own, and a leading blank puts "%"
  // in front: " abc" becomes '%abc%'. Empty text asks for empty columns in exact mode and for
  // nothing in like mode. Numbers are read in the Brazilian format, so "1.234" is 1234 and
  // "1.234,5" is 1234.5. An integer in like mode gets no "%" added: "12" stays '12'.
  const Case cases[] = {
      // texts
      {nome, u"abc", true, false, false, u"C.NOME like 'abc%'"},
      {nome, u" abc", true, false, false, u"C.NOME like '%abc%'"},
      {nome, u"ab%", true, false, false, u"C.NOME like 'ab%'"},
      {nome, u"ana maria", true, false, true, u"C.NOME like '%ana%maria%'"},
      {nome, u"Abc", true, true, false, u"upper(C.NOME) like 'ABC%'"},
      {nome, u"O'Br", true, false, false, u"C.NOME like 'O''Br%'"},
      {nome, u"O'Br", false, false, false, u"C.NOME='O''Br'"},
      {nome, u"x' or '1'='1", false, false, false, u"C.NOME='x'' or ''1''=''1'"},
      {nome, u"", false, false, false, u"(C.NOME is null or C.NOME='')"},
      {nome, u"", true, false, false, u""},
      {nome, u"NULL", false, false, false, u"(C.NOME is null or C.NOME='')"},
      {obs, u"Abc", true, true, false, u"(C.OBS like 'Abc%' or C.OBS like 'abc%' or C.OBS like 'ABC%')"},
      {obs, u"abc%", true, true, false, u"(C.OBS like 'abc%' or C.OBS like 'ABC%')"},
      {obs, u"abc", true, false, false, u"C.OBS like 'abc%'"},
      {obs, u"abc", false, false, false, u"C.OBS='abc'"},
      {obs, u"null", false, false, false, u"C.OBS is null"},
      // numbers
      {codigo, u"1.234", false, false, false, u"C.CODIGO=1234"},
      {codigo, u"abc", false, false, false, u"C.CODIGO=0"},
      {codigo, u"12", true, false, false, u"C.CODIGO like '12'"},
      {codigo, u"1 2", true, false, true, u"C.CODIGO like '%1%2%'"},
      {codigo, u"1' or '1'='1", true, false, false, u"C.CODIGO like '1'' or ''1''=''1'"},
      {codigo, u"", false, false, false, u"(C.CODIGO is null or C.CODIGO=0)"},
      {big, u"5000000000", false, false, false, u"C.BIG=5000000000"},
      {valor, u"1.234,5", false, false, false, u"C.VALOR=1234.5"},
      {valor, u"1.234,5", true, false, false, u"C.VALOR=1234.5"},
      {valor, u"", false, false, false, u"(C.VALOR is null or C.VALOR=0)"},
      // types without a rule of their own: only a literal of the column's type
      {ativo, u"1", false, false, false, u"C.ATIVO=1"},
      {ativo, u"True", true, false, false, u"C.ATIVO=True"},
      {ativo, u"1 or 1=1", false, false, false, u""},
      {ativo, u"", false, false, false, u"C.ATIVO is null"},
      {ativo, u"", true, false, false, u""},
      {id, u" 15 ", false, false, false, u"C.ID=15"},
      {id, u"15; delete from CLIENTES", false, false, false, u""},
      {id, u"'15'", false, false, false, u""},
      {unknown, u"'abc'", false, false, false, u"C.X='abc'"},
      {unknown, u"'O''Br'", false, false, false, u"C.X='O''Br'"},
      {unknown, u"-12.5", false, false, false, u"C.X=-12.5"},
      {unknown, u"'a' or 'b'='b'", false, false, false, u""},
      {unknown, u"abc", false, false, false, u""},
      {unknown, u"null", false, false, false, u"C.X is null"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Condition(c.field, c.text, c.like, c.upper, c.contains), c.expected)
        << StringToUtf8(c.field->FieldName() + u" '" + c.text + u"'") << " like=" << c.like;
}

TEST_F(ClauseBuilders, DateConditionsCountFromTodayOnTheInjectedClock) {
  FakeClock clock(EncodeDateTime(2024, 4, 10, 15, 30, 0, 0));  // April has 30 days
  // Replaces the clock for this test, so the expected dates do not depend on the day the test
  // runs.
  ScopedClock scoped(clock);
  struct Case {
    String text;
    bool like;
    String expected;
  };
  // Small numbers are days of the current month and run over its end: 15 is 15 April, 31 is 1 May.
  // The numbers 0 and 45 count from 9 April instead, the day before the clock's date, giving 9
  // April and 24 May. Dates worked out from a number are written year first, typed dates month
  // first. In like mode 2024 becomes a half-open range, so times on 31 December are included.
  const Case cases[] = {
      {u"15", false, u"C.DATA='2024/04/15'"},
      {u"15", true, u"C.DATA='2024/04/15'"},
      {u"31", false, u"C.DATA='2024/05/01'"},
      {u"2024", true, u"(C.DATA>='2024/01/01' and C.DATA<'2025/01/01')"},
      {u"2024", false, u"C.DATA='2029/10/24'"},  // a year in exact mode counts days from today
      {u"15/3/24", false, u"C.DATA='03/15/2024'"},
      {u"15/03/2024", true, u"C.DATA='03/15/2024'"},
      {u"0", false, u"C.DATA='2024/04/09'"},
      {u"45", false, u"C.DATA='2024/05/24'"},
      {u" / / ", false, u"C.DATA is null"},
      {u":", true, u""},
      {u"", false, u"C.DATA is null"},
  };
  for (const Case& c : cases) EXPECT_EQ(Condition(data, c.text, c.like), c.expected) << StringToUtf8(u"'" + c.text + u"'");
}

TEST_F(ClauseBuilders, ColumnMapReplacesTheColumnOfMappedFields) {
  TStringList map;
  // The key is the field name and the value is the SQL written in place of the column, expression
  // included.
  map.SetText(u"NOME=upper(C.NOME_BUSCA)");
  EXPECT_EQ(Condition(nome, u"ana", false, false, false, &map), u"upper(C.NOME_BUSCA)='ana'");
  // CODIGO has no entry in the map, so it keeps its own SQL name.
  EXPECT_EQ(Condition(codigo, u"7", false, false, false, &map), u"C.CODIGO=7");
}

// ---- master/detail, key lists, WHERE

namespace {

// A master row over the test back end: CODIGO 7, NOME O'Neil, VALOR 2,5, DATA 15/03/2024,
// DOC "1 or 1=1".
class MasterRow : public ClauseBuilders {
 protected:
  void SetUp() override {
    ClauseBuilders::SetUp();
    IPtr<ColumnsOnlyBackEnd> backEnd(new ColumnsOnlyBackEnd);
    // The columns are described before Open, so that the fields read and set below exist.
    backEnd->MemDataSet().columns = {{u"CODIGO", TFieldType::ftInteger},
                                     {u"NOME", TFieldType::ftString, 30},
                                     {u"VALOR", TFieldType::ftFloat},
                                     {u"DATA", TFieldType::ftDateTime},
                                     {u"DOC", TFieldType::ftString, 30}};
    master = new TestDataSet(form.get(), IPtr<IDataSet>(backEnd.get()));
    master->SetName(u"cdsMaster");
    master->Open();
    master->Append();
    master->FieldByName(u"CODIGO")->SetAsInteger(7);
    master->FieldByName(u"NOME")->SetAsString(u"O'Neil");
    master->FieldByName(u"VALOR")->SetAsFloat(2.5);
    // The time of 10:00 shows that a date condition is written with the day alone: '03/15/2024'.
    master->FieldByName(u"DATA")->SetAsDateTime(EncodeDateTime(2024, 3, 15, 10, 0, 0, 0));
    // A text that starts like a number but is none: it must reach the condition as one quoted
    // value.
    master->FieldByName(u"DOC")->SetAsString(u"1 or 1=1");
    master->Post();
  }

  TestDataSet* master = nullptr;
};

}  // namespace

// The value comes from the master's current row, and the detail's key field decides how it is
// written. The same NOME is quoted for a string key and for a blob key.
TEST_F(MasterRow, MasterDetailConditionWritesTheMasterValuesByTheKeyFieldsType) {
  struct Case {
    String masterFields, keyFields, expected;
  };
  // Here items are trimmed, unlike in the master join condition: " CODIGO ; NOME " finds both
  // fields. Pairing stops at the shorter list.
  const Case cases[] = {
      {u"CODIGO", u"CODIGO", u"C.CODIGO=7"},
      {u"NOME", u"NOME", u"C.NOME='O''Neil'"},
      {u"VALOR", u"VALOR", u"C.VALOR=2.5"},
      {u"DATA", u"DATA", u"C.DATA='03/15/2024'"},
      {u"CODIGO", u"ID", u"C.ID=7"},                      // other types: a number as it stands
      {u"DOC", u"ID", u"C.ID='1 or 1=1'"},                // anything else quoted
      {u"NOME", u"OBS", u"C.OBS='O''Neil'"},
      {u" CODIGO ; NOME ", u"CODIGO;NOME", u"C.CODIGO=7 and C.NOME='O''Neil'"},
      {u"CODIGO;NOME", u"CODIGO", u"C.CODIGO=7"},         // the key list ends it
      {u"CODIGO;;NOME", u"CODIGO;NOME", u"C.CODIGO=7"},  // an empty item ends the reading
  };
  for (const Case& c : cases)
    EXPECT_EQ(MountMasterDetailCondition(master, c.masterFields, cli, c.keyFields), c.expected) << StringToUtf8(c.masterFields);

  EXPECT_EQ(RaisedMessage([&] { MountMasterDetailCondition(master, u"NADA", cli, u"CODIGO"); }),
            u"cdsMaster: Campo \"NADA\" não encontrado!");
  // Each side is searched in its own data set, so the name in the message tells which list is
  // wrong: cdsMaster for the master fields, qryCLI for the key fields.
  EXPECT_EQ(RaisedMessage([&] { MountMasterDetailCondition(master, u"CODIGO", cli, u"NADA"); }),
            u"qryCLI: Campo \"NADA\" não encontrado!");
}

TEST_F(ClauseBuilders, KeyListConditionQuotesEveryValueThatIsNoNumber) {
  struct Case {
    String values, keyFields, expected;
  };
  // Values pair with key fields by position and arrive as text. A number is read in the Brazilian
  // format and written with a point: "2,5" becomes 2.5. A key without a value is compared with an
  // empty value, so "7" for two keys still gives a condition on NOME. For ID, "15" stays bare and
  // "15 or 1=1" is quoted.
  const Case cases[] = {
      {u"7;O'Neil;15/03/2024", u"CODIGO;NOME;DATA", u"C.CODIGO=7 and C.NOME='O''Neil' and C.DATA='03/15/2024'"},
      {u"7", u"CODIGO;NOME", u"C.CODIGO=7 and C.NOME=''"},
      {u"2,5", u"VALOR", u"C.VALOR=2.5"},
      {u"15", u"ID", u"C.ID=15"},
      {u"15 or 1=1", u"ID", u"C.ID='15 or 1=1'"},
      {u"true", u"ATIVO", u"C.ATIVO='true'"},
      {u"x') or ('1'='1", u"X", u"C.X='x'') or (''1''=''1'"},
  };
  for (const Case& c : cases) EXPECT_EQ(MountKeyListCondition(c.values, cli, c.keyFields), c.expected) << StringToUtf8(c.values);
  EXPECT_EQ(RaisedMessage([&] { MountKeyListCondition(u"1", cli, u"NADA"); }), u"qryCLI: Campo \"NADA\" não encontrado!");
}

TEST_F(MasterRow, WhereClauseJoinsTheMasterOrKeyConditionWithTheSearch) {
  // Without a detail query there are no fields to build on, so the result is empty even though a
  // search text is given.
  EXPECT_EQ(MountWhereClause(nullptr, u"", u"", nullptr, u"", u"x", u"NOME", true, false, false, nullptr), u"");
  EXPECT_EQ(MountWhereClause(master, u"CODIGO", u"99", cli, u"CODIGO", u"an", u"NOME", true, false, false, nullptr),
            u"C.CODIGO=7 and C.NOME like 'an%'")
      << "the master wins over the key values";
  EXPECT_EQ(MountWhereClause(nullptr, u"", u"99", cli, u"CODIGO", u"an", u"NOME", true, false, false, nullptr),
            u"C.CODIGO=99 and C.NOME like 'an%'");
  // With no master, no key values and an empty search text nothing is left to join, so no stray
  // "and" appears.
  EXPECT_EQ(MountWhereClause(nullptr, u"", u"", cli, u"CODIGO", u"", u"NOME", true, false, false, nullptr), u"");
  EXPECT_EQ(RaisedMessage([&] { MountWhereClause(nullptr, u"", u"", cli, u"", u"a", u"NADA", true, false, false, nullptr); }),
            u"qryCLI: Campo \"NADA\" não encontrado!");
}

TEST_F(ClauseBuilders, FindKeyConditionByKindOfValue) {
  cli->keyFields = u"CODIGO;NOME;DATA;VALOR;ATIVO";
  // Values pair with the key fields by position, and the kind of the value, not the type of the
  // field, decides the literal. A double is written with two decimals, so 2.5 becomes 2.50. Column
  // names carry no table prefix here.
  const std::vector<TNqVarRec> values{7, String(u"O'Neil"), EncodeDate(2024, 3, 15), 2.5, true};
  EXPECT_EQ(MountFindKeyCondition(cli, values, false),
            u"CODIGO=7 and NOME='O''Neil' and DATA='03/15/2024' and VALOR=2.50 and ATIVO=True");
  // The last argument asks for a comparison without regard to case. It touches the string value
  // only, and on both sides: upper(NOME) against the text in upper case.
  EXPECT_EQ(MountFindKeyCondition(cli, values, true),
            u"CODIGO=7 and upper(NOME) = 'O''NEIL' and DATA='03/15/2024' and VALOR=2.50 and ATIVO=True");

  struct Case {
    String keyFields;
    TNqVarRec value;
    String expected;
  };
  // A Variant is written by what it holds, and null becomes "is null" because "=" never matches a
  // null. An integer field does not change the literal: a Currency of 1234.5 for CODIGO stays
  // 1234.50.
  const Case cases[] = {
      {u"CODIGO", TNqVarRec(Currency::FromDouble(1234.5)), u"CODIGO=1234.50"},
      {u"CODIGO", TNqVarRec(5000000000LL), u"CODIGO=5000000000"},
      {u"NOME", TNqVarRec(Char(u'A')), u"NOME='A'"},
      {u"NOME", TNqVarRec(Variant(String(u"x'y"))), u"NOME='x''y'"},
      {u"NOME", TNqVarRec(Variant::MakeNull()), u"NOME is null"},
      {u"DATA", TNqVarRec(Variant::FromDate(EncodeDate(2024, 3, 15))), u"DATA='03/15/2024'"},
      {u"CODIGO", TNqVarRec(Variant(3)), u"CODIGO=3"},
      {u"CODIGO", TNqVarRec(static_cast<TObject*>(nullptr)), u"CODIGO="},
      {u"OUTRA", TNqVarRec(1.0), u"OUTRA=1.00"},  // written as in KeyFields, even without a field
  };
  for (const Case& c : cases) {
    cli->keyFields = c.keyFields;
    EXPECT_EQ(MountFindKeyCondition(cli, {c.value}, false), c.expected) << StringToUtf8(c.keyFields);
  }

  cli->keyFields = u"CODIGO;NOME";
  EXPECT_EQ(MountFindKeyCondition(cli, {7}, false), u"CODIGO=7") << "fewer values end it";
  cli->keyFields = u"CODIGO";
  EXPECT_EQ(MountFindKeyCondition(cli, {7, 8}, false), u"CODIGO=7") << "fewer keys end it";
  // Key names are pasted as they stand, without looking for a field, so they must pass the
  // identifier check first.
  cli->keyFields = u"CODIGO or 1=1";
  EXPECT_EQ(RaisedMessage([&] { MountFindKeyCondition(cli, {7}, false); }), u"Nome inválido para SQL: \"CODIGO or 1=1\"");
}

// ---- ORDER BY and the statement

TEST_F(ClauseBuilders, OrderByTakesExtraThenOrderOrKeyFieldsWithoutRepeats) {
  cli->keyFields = u"CODIGO";
  // With false as the last argument the extra fields are ignored and the key fields alone give the
  // order.
  EXPECT_EQ(MountOrderByFields(cli, u"NOME", false), u"C.CODIGO");
  // NOME becomes C.NOME, C.OUTRA is taken as written, and "nome" is dropped as a repeat. The empty
  // item ends the reading, so VALOR is not reached. The key field CODIGO follows.
  EXPECT_EQ(MountOrderByFields(cli, u"NOME;C.OUTRA;nome;;VALOR", true), u"C.NOME,C.OUTRA,C.CODIGO");
  // Once set, the order fields take the place of the key fields, so CODIGO no longer appears
  // below. Their items are trimmed.
  cli->SetOrderFields(u"NOMECIDADE; NOME");
  EXPECT_EQ(MountOrderByFields(cli, u"NOME", true), u"C.NOME,CI.NOME");
  EXPECT_EQ(MountOrderByFields(cli, u"CALC", true), u"CI.NOME,C.NOME") << "no SQL name, no item";
  // The list is split at ";" before the names are checked, so the message quotes only the first
  // item. A direction such as "desc" is refused as well, since it is no part of an identifier.
  EXPECT_EQ(RaisedMessage([&] { MountOrderByFields(cli, u"NOME desc; drop table CLIENTES", true); }),
            u"Nome inválido para SQL: \"NOME desc\"");
}

TEST(QueryUtilsSelect, AssemblesTheStatementLineByLine) {
  // An empty field list becomes "*". An empty condition or order leaves out its whole line, and
  // each line that remains ends in a line break.
  EXPECT_EQ(MountSelect(u"", u"T", u"", u""), u"select *\r\n from T\r\n");
  EXPECT_EQ(MountSelect(u"A,B", u"T X", u"X.A=1", u"X.B"),
            u"select A,B\r\n from T X\r\n where X.A=1\r\n order by X.B\r\n");
  EXPECT_EQ(MountSelect(u"A", u"T", u"", u"A"), u"select A\r\n from T\r\n order by A\r\n");
}

TEST(QueryUtilsOnQueries, TheQueryComponentFeedsTheBuilders) {
  IPtr<FakeFactory> factory(new FakeFactory);
  // TNqQuery gets its back end from the current factory, not as a constructor argument, so the
  // factory must be installed before the first query is created.
  factory->makeQuery = [] { return IPtr<IQuery>(new ColumnsOnlyBackEnd); };
  ScopedFactory scoped(factory);
  // Declared after the scoped factory, so the form and the queries it owns are destroyed while the
  // factory is still in place.
  TComponent form(nullptr);
  auto* cli = new TNqQuery(&form);
  cli->SetName(u"qryCLI");
  // No alias is set, so the join below writes the table name once and uses CLIENTES itself as the
  // prefix.
  cli->SetTableName(u"CLIENTES");
  cli->SetKeyFields(u"CLI_Codigo");
  auto* cliCodigo = new TNqIntegerField(&form);
  cliCodigo->SetFieldName(u"CLI_Codigo");
  cliCodigo->SetDataSet(cli);
  auto* source = new TNqDataSource(&form);
  source->SetDataSet(cli);

  auto* ped = new TNqQuery(&form);
  ped->SetName(u"qryPED");
  ped->SetTableName(u"PEDIDOS");
  ped->SetTableAlias(u"P");
  auto* pedCliente = new TNqIntegerField(&form);
  pedCliente->SetFieldName(u"PED_CLI_Codigo");
  pedCliente->SetDataSet(ped);
  ped->SetMasterSource(source);
  ped->SetMasterFields(u"CLI_Codigo");
  ped->SetKeyFields(u"PED_CLI_Codigo");

  EXPECT_EQ(QueryOfComponent(pedCliente), ped);
  EXPECT_EQ(MountFromClause(ped), u"PEDIDOS P left join CLIENTES on P.PED_CLI_Codigo=CLIENTES.CLI_Codigo");
  // No extra fields are given and no order fields are set, so the order falls back to the key
  // field.
  EXPECT_EQ(MountSelect(MountSelectFields(ped), MountFromClause(ped), u"", MountOrderByFields(ped, u"", false)),
            u"select P.PED_CLI_Codigo\r\n from PEDIDOS P left join CLIENTES on P.PED_CLI_Codigo=CLIENTES.CLI_Codigo\r\n"
            u" order by P.PED_CLI_Codigo\r\n");
}
