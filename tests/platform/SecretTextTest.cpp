// What names a secret, and the masking of secret keys and secret values in free text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PasswordForms.h"
#include "platform/SecretText.h"
#include "platform/Strings.h"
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
      // Glued to "=" and followed by a blank: an empty value, the next word is the message's.
      {u"Usuario=ana Senha= recusada", u"Usuario=ana Senha= recusada"},
      {u"SENHA =x ok", u"SENHA =*** ok"},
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

TEST(SecretText, EveryFormOfAPasswordIsMaskedGluedOrAlone) {
  for (const PasswordForms& p : PasswordFormsTable()) {
    for (const String& form : p.Forms) {
      SCOPED_TRACE(U8(p.Password) + " as " + U8(form));
      // Short forms only count where they stand alone; longer ones also glued to a word or a number.
      std::vector<std::pair<String, String>> around = {{u"senha '", u"' recusada"}, {u"(", u")"}, {u"", u""}};
      if (form.size() >= 4) around.insert(around.end(), {{u"x", u"_2024"}, {u"Erro: 7", u"a"}, {u"senha ", u" recusada"}});
      for (const auto& [before, after] : around)
        EXPECT_EQ(MaskSecrets(before + form + after, {p.Password}, kPasswordFormsUser), before + u"***" + after)
            << U8(before + form + after);
    }
  }
}

// A service repeating the password after a key: every form masked whole, whatever separators it
// holds, and the date and amount around it kept.
TEST(SecretText, APasswordAfterAKeyIsMaskedWhole) {
  for (const Char separator : {u' ', u';', u',', u')', u'}', u'&'}) {
    const auto& table = PasswordFormsTable();
    EXPECT_TRUE(std::any_of(table.begin(), table.end(),
                            [&](const PasswordForms& p) { return Trim(p.Password).find(separator) != String::npos; }))
        << "no password holds " << U8(StringView(&separator, 1));
  }
  const std::pair<StringView, StringView> echoes[] = {{u"Senha=", u" fim"}, {u"senha: ", u""}, {u"Password = ", u";"}};
  const String before = u"Recusado em 10/03/2024: ", after = u" (R$ 1.234,56)";
  for (const PasswordForms& p : PasswordFormsTable()) {
    for (const String& form : p.Forms) {
      for (const auto& [key, end] : echoes) {
        const String text = before + String(key) + form + String(end) + after;
        SCOPED_TRACE(U8(text));
        EXPECT_EQ(MaskSecrets(text, {p.Password}, kPasswordFormsUser), before + String(key) + u"***" + String(end) + after);
      }
    }
  }
}

TEST(SecretText, WhatIsNotThePasswordStays) {
  struct Case {
    const char16_t* password;
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      // Dates, amounts and account numbers without the password.
      {u"PwXwSecret7", u"Lançamento de 10/03/2024 de R$ 1.234,56 na conta 1.1.2.01 (CR01) recusado",
       u"Lançamento de 10/03/2024 de R$ 1.234,56 na conta 1.1.2.01 (CR01) recusado"},
      {u"a.b*c+(d)", u"a.b c+d (d) abc", u"a.b c+d (d) abc"},
      // Four characters or more count inside a longer number too: the accepted cost.
      {u"2024", u"Lançamento de 10/03/2024 na conta 1.1.2.01", u"Lançamento de 10/03/*** na conta 1.1.2.01"},
      {u"0312", u"Documento 20240312-7", u"Documento 2024***-7"},
      // A shorter one is a word of the message between blanks and part of a longer word.
      {u"de", u"Erro de conexão: credencial de teste inválida", u"Erro de conexão: credencial de teste inválida"},
      {u"de", u"ERRO DE CONEXÃO", u"ERRO DE CONEXÃO"},
      {u"de", u"senha de", u"senha ***"},
      {u"12", u"valor 12,50 em 10/12/2024 e 12.", u"valor 12,50 em 10/12/2024 e ***."},
      // Words one letter away from the password in any case, with or without accents, escaped or not.
      {u"PwXwSecret7", u"pwxwsecret8 e PWXWSECRETS", u"pwxwsecret8 e PWXWSECRETS"},
      {u"Açaí#2024", u"Açaí#2025, acai 2024 e AÃ§aÃ­-2024 em 10/03/2024", u"Açaí#2025, acai 2024 e AÃ§aÃ­-2024 em 10/03/2024"},
      {u"R&D<2024>", u"R&amp;D&lt;2025&gt; &amp; R&D &lt;2024&gt; &#38;", u"R&amp;D&lt;2025&gt; &amp; R&D &lt;2024&gt; &#38;"},
      // Another value after a key ends at its first separator, as any key's value does.
      {u"Cofre&Forte 9;x", u"Senha=Cofre&Forte 9;y fim em 10/03/2024", u"Senha=***&Forte 9;y fim em 10/03/2024"},
      // What follows a password after a key up to the next separator is the key's value.
      {u"Cofre&Forte 9;x", u"Senha=Cofre&Forte 9;xyz;de 10/03/2024", u"Senha=***;de 10/03/2024"},
      {u"Cofre&Forte 9;x", u"Senha: 'Cofre&Forte 9;x' em 10/03/2024 de R$ 1.234,56",
       u"Senha: *** em 10/03/2024 de R$ 1.234,56"},
      // A password that is a key's name leaves the key's value masked still.
      {u"Senha", u"Senha=abc ok", u"***=*** ok"},
      // An empty password masks nothing.
      {u"", u"Usuario=ana Senha= recusada", u"Usuario=ana Senha= recusada"},
      {u"", u"senha '' recusada", u"senha '' recusada"},
      {u"   ", u"senha '   ' recusada", u"senha '   ' recusada"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskSecrets(c.text, {c.password}, u"ana"), c.expected) << U8(c.text);
}

}  // namespace
