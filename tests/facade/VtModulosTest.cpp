/*
 * Checks the facade's free functions by their exact results: the condition put into a marked SQL
 * text, database errors turned into messages for the user, audit remarks, conversions, rounding,
 * and the moving of blob contents into pictures and files. Most tests hand values straight in and
 * compare what comes back. The PoeWhereDb tests need the database fixture, because they ask the
 * engine which statement is prepared. The blob test builds its own temporary table and so does
 * without a connection.
 */
#include "facade/VtModulos.h"

#include <gtest/gtest.h>

#include "facade/VtArquivos.h"
#include "facade/VtConversoes.h"
#include "facade/VtSequencial.h"
#include "EntityHelpersFixture.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "framework/data/NqTempTable.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileUtils.h"
#include "platform/ui/Graphics.h"

namespace {

TEST(InsereWhere, PutsTheConditionBetweenTheMarkersAndReplacesAnEarlierOne) {
  const String sql = u"select * from CRE\r\n/*wherebegin*/\r\n/*whereend*/\r\norder by Codigo";
  // The line break between the markers is not kept: what stands there becomes "\r", the condition
  // and "\r". An empty condition therefore leaves two "\r" in a row and no word "where", so the
  // query stays valid and reads without a filter.
  EXPECT_EQ(InsereWhere(sql, u""), u"select * from CRE\r\n/*wherebegin*/\r\r/*whereend*/\r\norder by Codigo");

  const String uma = InsereWhere(sql, u"EMP_Codigo = '01'");
  EXPECT_EQ(uma, u"select * from CRE\r\n/*wherebegin*/\rwhere EMP_Codigo = '01'\r/*whereend*/\r\norder by Codigo");
  // The input is the result of the call before. The old condition must go entirely, since a second
  // "where" beside the first would break the statement.
  EXPECT_EQ(InsereWhere(uma, u"Codigo = '2'"),
            u"select * from CRE\r\n/*wherebegin*/\rwhere Codigo = '2'\r/*whereend*/\r\norder by Codigo");
}

TEST(InsereWhere, RefusesATextWithoutBothMarkersInOrder) {
  // Without the markers a lookup would silently read the whole table.
  for (const String sql : {u"select * from CRE", u"select * from CRE /*wherebegin*/",
                           u"select * from CRE /*whereend*/ /*wherebegin*/"}) {
    // The trace takes narrow text, hence the conversion. It tells which of the three texts failed;
    // the last one holds both markers, but the end comes before the beginning.
    SCOPED_TRACE(StringToUtf8(sql));
    EXPECT_THROW(InsereWhere(sql, u"Codigo = '1'"), Exception);
  }
}

// A query opened again over the condition it holds keeps its prepared statement (the engine's
// statement stays the same) and binds the new values; another condition replaces the text.
class PoeWhereDb : public EntityHelpersFixture {
 protected:
  // The engine's id of the statement the facade's attachment has prepared over BAN.
  static String Statement() {
    // This look-up's own text starts with "select max", so it does not count itself. "starting
    // with" heeds case, so the queries of these tests must begin exactly with "select CODIGO from
    // BAN".
    return Current(u"select max(MON$STATEMENT_ID) from MON$STATEMENTS where MON$ATTACHMENT_ID = current_connection "
                   u"and MON$SQL_TEXT starting with 'select CODIGO from BAN'");
  }
};

TEST_F(PoeWhereDb, TheConditionItHoldsKeepsTheStatementAndAnotherReplacesTheText) {
  Script("insert into BAN (EMP_CODIGO, CODIGO) values ('01', 'B1');"
         "insert into BAN (EMP_CODIGO, CODIGO) values ('01', 'B2')");
  TNqQuery query(nullptr);
  query.SetServer(Connection());
  query.SQL()->SetText(u"select CODIGO from BAN\r\n/*wherebegin*/\r\n/*whereend*/\r\n");
  // The order matters: the base text has no parameter, so CODIGO can be bound only after PoeWhere
  // has put in the condition that names it. The result "-" stands for no row.
  const auto open = [&](const String& condition, const String& code) {
    PoeWhere(&query, condition);
    query.ParamByName(u"CODIGO")->SetAsString(code);
    query.Open();
    return query.Eof() ? String(u"-") : query.Fields()->GetField(0)->AsString();
  };
  EXPECT_EQ(open(u"EMP_Codigo='01' and CODIGO=:CODIGO", u"B1"), u"B1");
  const String prepared = Statement();
  // The condition is the same text and only the value changes. Getting B2 shows that the new value
  // was bound, and the unchanged id below shows that the statement was not prepared again.
  EXPECT_EQ(open(u"EMP_Codigo='01' and CODIGO=:CODIGO", u"B2"), u"B2");
  EXPECT_EQ(Statement(), prepared);
  // B2 is stored for company 01 alone, so finding no row proves that the new condition is the one
  // that ran.
  EXPECT_EQ(open(u"EMP_Codigo='02' and CODIGO=:CODIGO", u"B2"), u"-");
  EXPECT_NE(Statement(), prepared);
  EXPECT_TRUE(ContainsStr(query.SQL()->Text(), u"where EMP_Codigo='02' and CODIGO=:CODIGO"));
  query.Close();
}

// The condition held is compared as written: one that differs from it in case alone is another
// condition, and the look-up answers its own rows.
TEST_F(PoeWhereDb, AConditionDifferingInCaseAloneReplacesTheText) {
  // The two codes differ in case alone. If PoeWhere compared conditions without regard to case,
  // the second look-up would keep the first text and answer "a" instead of "A".
  Script("insert into BAN (EMP_CODIGO, CODIGO) values ('01', 'a');"
         "insert into BAN (EMP_CODIGO, CODIGO) values ('01', 'A')");
  TNqQuery query(nullptr);
  query.SetServer(Connection());
  query.SQL()->SetText(u"select CODIGO from BAN\r\n/*wherebegin*/\r\n/*whereend*/\r\n");
  const auto open = [&](const String& condition) {
    PoeWhere(&query, condition);
    query.Open();
    return query.Eof() ? String(u"-") : query.Fields()->GetField(0)->AsString();
  };
  EXPECT_EQ(open(u"EMP_Codigo='01' and CODIGO='a'"), u"a");
  EXPECT_EQ(open(u"EMP_Codigo='01' and CODIGO='A'"), u"A");
  // Going back to the first condition must replace the text once more.
  EXPECT_EQ(open(u"EMP_Codigo='01' and CODIGO='a'"), u"a");
  query.Close();
}

TEST(TraduzErroBanco, TranslatesTheRecognisedErrorsAndKeepsTheOriginalAfterTheBar) {
  struct Caso {
    const char* nome;
    String mensagem;
    String traducao;  // before "|" + the whole message; "" when the message comes back unchanged
  };
  // The names inside the messages drive the translation. In FK_VDR_CRE the first code is the table
  // holding the field and the second the table it refers to; in UK_CLI_CNPJ the last part is the
  // column. An unknown table code leaves a key violation untranslated, but a required field is
  // still reported under its raw name, as with QQQ_NOME.
  const Caso casos[] = {
      {"primary key", u"violation of PRIMARY or UNIQUE KEY constraint \"PK_CRE\" on table \"CRE\"",
       u"Código ou identificador da tabela Contas a Receber não pode se repetir."},
      {"key violation of an unknown table", u"Key violation on \"PK_XQZ\"", u""},
      {"foreign key", u"violation of FOREIGN KEY constraint \"FK_VDR_CRE\" on table \"VDR\"",
       u"Campo Contas a Receber na tabela Vencimentos Diversos do Contas a Receber não encontrado."},
      {"unique key", u"violation of PRIMARY or UNIQUE KEY constraint \"UK_CLI_CNPJ\" on table \"CLI\"",
       u"Campo CNPJ duplicado."},
      {"required field named by a table code", u"Field value required: CLI_CODIGO",
       u"Campo Clientes não pode ser vazio(em branco)."},
      {"required field named by its column", u"Field value required for column NOME, table PRO",
       u"Campo NOME não pode ser vazio(em branco)."},
      {"required field without a table code", u"Field value required: QQQ_NOME",
       u"Campo QQQ_NOME não pode ser vazio(em branco)."},
      {"unknown", u"lock conflict on no wait transaction", u""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A translated message keeps the engine's text after the bar, for instance "Campo CNPJ
    // duplicado.|violation of PRIMARY or UNIQUE KEY...".
    const String esperado = caso.traducao.empty() ? caso.mensagem : caso.traducao + u"|" + caso.mensagem;
    EXPECT_EQ(TraduzErroBanco(caso.mensagem), esperado);
  }
}

TEST(ObservacaoAuditoria, RemarkOfEachOperation) {
  EXPECT_EQ(ObservacaoAuditoria(u"I"), u"Incluído através da DARuz.dll");
  EXPECT_EQ(ObservacaoAuditoria(u"A"), u"Editado através da DARuz.dll");
  EXPECT_EQ(ObservacaoAuditoria(u"E"), u"Excluído através da DARuz.dll");
  EXPECT_EQ(ObservacaoAuditoria(u"C"), u"Cancelado através da DARuz.dll;");
  // An operation letter outside the four above gives an empty remark, not an error.
  EXPECT_EQ(ObservacaoAuditoria(u"X"), u"");
  EXPECT_EQ(MensagemErroExcecao(Exception(u"falhou"), u"VtCRE", u"Post"),
            u"Erro: falhou Unidade: VtCRE Metodo: Post");
}

TEST(Conversoes, NumbersDatesAndTexts) {
  EXPECT_EQ(DivisaoSegura(10, 4), 2.5);
  EXPECT_EQ(DivisaoSegura(10, 0), 0);
  // The quotient would be about 1e616, beyond the largest double (about 1.8e308), and gives 0 just
  // as a zero divisor does.
  EXPECT_EQ(DivisaoSegura(1e308, 1e-308), 0);  // overflow

  EXPECT_EQ(FormataFloatPonto(15, 2, 1234.567), u"        1234.57");
  EXPECT_EQ(FormataFloatPonto(3, 2, -1234.5), u"-1234.50");
  EXPECT_EQ(FormataAnoMes(u"202403"), u"03/2024");
  EXPECT_EQ(FormataAnoMes(u"  "), u"");
  // A date of 0 counts as no date, and the text is used; otherwise the date wins over the text.
  EXPECT_EQ(DataOuTexto(u"sem data", 0), u"sem data");
  EXPECT_EQ(DataOuTexto(u"sem data", EncodeDate(2024, 3, 5)), u"05/03/2024");

  // A day the month does not have falls back to the month's last day, so 31 February 2015 becomes
  // the 28th.
  EXPECT_EQ(DataValida(31, 2, 2015), EncodeDate(2015, 2, 28));
  EXPECT_EQ(DataValida(29, 2, 2016), EncodeDate(2016, 2, 29));
  EXPECT_EQ(DataValida(10, 4, 2016), EncodeDate(2016, 4, 10));
  EXPECT_EQ(MesmoDiaMesAnterior(EncodeDate(2015, 1, 15)), EncodeDate(2014, 12, 15));
  EXPECT_EQ(MesmoDiaMesAnterior(EncodeDate(2015, 3, 31)), EncodeDate(2015, 2, 28));

  // The length after trimming picks the mask: 11 digits or 14. Other lengths, such as the 12
  // below, come back unmasked.
  EXPECT_EQ(MascaraCNPJCPF(u" 12345678901 "), u"123.456.789-01");
  EXPECT_EQ(MascaraCNPJCPF(u"12345678000199"), u"12.345.678/0001-99");
  EXPECT_EQ(MascaraCNPJCPF(u"123456789012"), u"123456789012");
  // The hyphen goes before the last four digits, which handles 9, 8 and 7 digits alike; 5 digits
  // get none. Without an area code there are no parentheses.
  EXPECT_EQ(FormataDDDTelefone(u"", u"912345678"), u"91234-5678");
  EXPECT_EQ(FormataDDDTelefone(u"11", u"32345678"), u"(11)3234-5678");
  EXPECT_EQ(FormataDDDTelefone(u"11", u"3234567"), u"(11)323-4567");
  EXPECT_EQ(FormataDDDTelefone(u"11", u"12345"), u"(11)12345");

  EXPECT_EQ(RemoveQuebrasLinha(u"a\r\nb\nc\r"), u"abc");
  EXPECT_EQ(RemoveApostrofos(u"d'Ávila''"), u"dÁvila");
  EXPECT_EQ(RemoveZerosEsquerda(u"000120"), u"120");
  EXPECT_EQ(SomenteDigitos(u"12.345-6/7a"), u"1234567");
  EXPECT_EQ(LinhaSeparadora(), u"\r\n" + String(94, u'-') + u"\r\n");
  EXPECT_EQ(RemovePrefixoCaminho(u"\\\\?\\C:\\Brumel\\DARuz.dll"), u"C:\\Brumel\\DARuz.dll");
  EXPECT_EQ(RemovePrefixoCaminho(u"/opt/brumel/libdaruz.so"), u"/opt/brumel/libdaruz.so");
}

TEST(Arredonda, HalfUpAndHalfToEvenWithFloatingPointLeftovers) {
  struct Caso {
    double valor;
    bool meioParaPar;
    double esperado;
  };
  // With two places the value is taken times 100. Half to even turns 266.5 into 266 and 267.5 into
  // 268, while 266.51 is past the half and goes up to 267. For negatives -123.7 becomes -123.
  const Caso casos[] = {
      {2.675, false, 2.68},  // 267.49999999999997 counts as 267.5
      {2.665, true, 2.66},   // to the even neighbour
      {2.675, true, 2.68},
      {2.6651, true, 2.67},
      {-1.237, false, -1.23},  // negative values are cut towards zero
      {-1.235, false, -1.23},
      {1.004, false, 1.0},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.valor);
    EXPECT_DOUBLE_EQ(Arredonda(2, caso.meioParaPar, caso.valor), caso.esperado);
  }
}

TEST(Arquivos, PicturesAndFilesFromABlobField) {
  TNqTempTable table(nullptr);
  table.AddField(u"FOTO", TNqFieldType::ftBlob, 0, false);
  table.AddField(u"NOME", TNqFieldType::ftString, 20, false);
  table.Open();
  table.Append();
  TNqField* foto = table.FieldByName(u"FOTO");
  TPicture picture;
  CarregaImagemCampo(foto, &picture);  // NULL: nothing happens
  EXPECT_TRUE(picture.Empty());

  // A stored picture is a four-character tag followed by the bytes of the image file.
  const RawByteString bitmap = EncodeBitmapFile(2, 1, {clRed, clBlue});
  foto->SetAsBinary("BMP:" + bitmap);
  CarregaImagemCampo(foto, &picture);
  ASSERT_EQ(picture.Graphic()->ClassName(), u"TBitmap");
  EXPECT_EQ(picture.Width(), 2);
  foto->SetAsBinary("PNG:" + bitmap);  // an unknown tag leaves the picture as it was
  CarregaImagemCampo(foto, &picture);
  EXPECT_EQ(picture.Width(), 2);

  const String path = CreateTempFile();
  // The explicit length is needed because the first byte is NUL, which would otherwise end the
  // string at once. The file must hold the same five bytes, with no tag expected and no text
  // conversion.
  foto->SetAsBinary(std::string("\0\x81zip", 5));
  EXPECT_TRUE(SalvaCampoArquivo(foto, path));
  EXPECT_EQ(ReadFileBytes(path), std::string("\0\x81zip", 5));
  DeleteFile(path);

  TNqField* nome = table.FieldByName(u"NOME");
  nome->SetAsString(u"");
  LimpaCampoVazio(nome);
  EXPECT_TRUE(nome->IsNull());
  nome->SetAsString(u"x");
  LimpaCampoVazio(nome);
  EXPECT_FALSE(nome->IsNull());
}

TEST(Arquivos, ModuleFileAndFieldlessCalls) {
  // This test program holds the code, so it is the module.
  EXPECT_TRUE(FileExists(CaminhoModulo()));
  EXPECT_EQ(DiretorioModulo(), ExtractFileDir(CaminhoModulo()));
  // The picture is null too, so the field has to be tested before the picture is touched.
  CarregaImagemCampo(nullptr, nullptr);  // no field: nothing happens
}

}  // namespace
