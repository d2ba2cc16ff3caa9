// What names a secret, and the masking of secret keys and secret values in free text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SecretText.h"
#include "platform/Types.h"

namespace {

std::string U8(StringView s) { return StringToUtf8(s); }

TEST(SecretText, NamesHoldingSenhaPasswordTokenOrPwdAreSecret) {
  struct Case {
    const char16_t* name;
    bool secret;
  };
  const Case cases[] = {
      {u"SENHA", true},        {u"USU_Senha", true},  {u"Password", true}, {u"access_token", true},
      {u"PWD", true},          {u"OldPwd", true},     {u"NOME", false},    {u"PW", false},
      {u"User_Name", false},   {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSecretName(c.name), c.secret) << U8(c.name);
}

TEST(SecretText, ValuesAfterSecretKeysAreMasked) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"Password=masterkey;User_Name=sysdba", u"Password=***;User_Name=sysdba"},
      {u"update USU set USU_SENHA = 'it''s secret', X = 1", u"update USU set USU_SENHA = ***, X = 1"},
      {u"{\"token\":\"abc\\\"d\",\"n\":1}", u"{\"token\":***,\"n\":1}"},
      {u"senha: 1234 ok", u"senha: *** ok"},
      {u"UID=sa;PWD=s3cr3t;DATABASE=erp", u"UID=sa;PWD=***;DATABASE=erp"},
      {u"Problematic key value is (\"USU_SENHA\" = 'hunter2')", u"Problematic key value is (\"USU_SENHA\" = ***)"},
      {u"Senha inválida", u"Senha inválida"},
      {u"SENHA=", u"SENHA="},
      {u"NOME=Maria", u"NOME=Maria"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.text), c.expected) << U8(c.text);
}

TEST(SecretText, SecretValuesAreMaskedWhereverTheTextRepeatsThem) {
  struct Case {
    const char16_t* text;
    std::vector<String> values;
    const char16_t* expected;
  };
  const Case cases[] = {
      // A server message quoting the value under a column name that names no secret.
      {u"attempt to store duplicate value in unique index \"UQ_CHAVE\"\r\nProblematic key value is (\"CHAVE\" = "
       u"'hunter2')",
       {u"hunter2"},
       u"attempt to store duplicate value in unique index \"UQ_CHAVE\"\r\nProblematic key value is (\"CHAVE\" = "
       u"'***')"},
      {u"conversion error from string \"abc def\"", {u"abc def"}, u"conversion error from string \"***\""},
      {u"Violation of UNIQUE KEY constraint. The duplicate key value is (p@ss).", {u"p@ss"},
       u"Violation of UNIQUE KEY constraint. The duplicate key value is (***)."},
      // Inside a longer word the value is another word.
      {u"an error at line 1", {u"a", u"error"}, u"an *** at line 1"},
      {u"xx-secret-yy", {u"-secret-"}, u"xx***yy"},
      // The longer of two overlapping values wins; empty values mask nothing.
      {u"value 12345 and 123", {u"123", u"12345", u""}, u"value *** and ***"},
      {u"nothing secret here", {}, u"nothing secret here"},
      // Keys and values together.
      {u"SENHA='x1' quoted again: x1", {u"x1"}, u"SENHA=*** quoted again: ***"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.text, c.values), c.expected) << U8(c.text);
}

}  // namespace
