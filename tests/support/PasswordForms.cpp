/*
 * Keeps one constant table of passwords, each with the list of texts in which it may reappear, and
 * hands out a reference to it. The table is plain data: nothing is derived at run time, so a new
 * password needs all its forms typed in.
 */
#include "PasswordForms.h"

// The reference stays valid until static objects are destroyed, so callers may keep it or pointers
// to its rows.
const std::vector<PasswordForms>& PasswordFormsTable() {
  // Built on the first call, and only once even when several threads make it together. Each row
  // repeats the password as its first form, so a loop over Forms covers the plain text too. The
  // rows differ in length and in the order of their forms ("de" has three, R&D<2024> eight), so
  // code must not pick a kind of form by its index.
  static const std::vector<PasswordForms> table = {
      {u"senhaçãoÿ1",
       {u"senhaçãoÿ1", u"SENHAÇÃOŸ1", u"SENHAçãOÿ1", u"YW5hOnNlbmhhw6fDo2/DvzE=", u"YW5hOnNlbmhhw6fDo2/DvzE",
        u"YW5hOnNlbmhh5+Nv/zE=", u"YW5hOnNlbmhh5+Nv/zE", u"senhacaoy1", u"senhaÃ§Ã£oÃ¿1",
        u"senha&ccedil;&atilde;o&yuml;1", u"senha&#231;&#227;o&#255;1"}},
      // UTF-8 "ß" is C3 9F, which Windows-1252 reads as "ÃŸ".
      {u"ßeta-straße",
       {u"ßeta-straße", u"ßETA-STRAßE", u"SSETA-STRASSE", u"YW5hOsOfZXRhLXN0cmHDn2U=", u"YW5hOsOfZXRhLXN0cmHDn2U",
        u"YW5hOt9ldGEtc3RyYd9l", u"sseta-strasse", u"ÃŸeta-straÃŸe"}},
      // "ł" has no Windows-1252 byte: a client sending those bytes sends "?" for it.
      {u"zł0ty",
       {u"zł0ty", u"ZŁ0TY", u"Zł0TY", u"YW5hOnrFgjB0eQ==", u"YW5hOnrFgjB0eQ", u"YW5hOno/MHR5", u"zl0ty", u"zÅ‚0ty",
        u"z&#x142;0ty"}},
      // Also without the blanks around it.
      {u"  espaço  ",
       {u"  espaço  ", u"espaço", u"  ESPAÇO  ", u"YW5hOiAgZXNwYcOnbyAg", u"YW5hOiAgZXNwYedvICA=",
        u"YW5hOiAgZXNwYedvICA", u"ESPACO", u"  espaÃ§o  "}},
      {u"PwXwSecret7", {u"PwXwSecret7", u"PWXWSECRET7", u"pwxwsecret7", u"YW0iStO6YOrWTZBdYMR8"}},
      {u"a.b*c+(d)", {u"a.b*c+(d)", u"A.B*C+(D)", u"YW5hOmEuYipjKyhkKQ==", u"YW5hOmEuYipjKyhkKQ"}},
      {u"de", {u"de", u"DE", u"YW5hOmRl"}},
      // The separators that end a key's value: blank, ";", "&", ",", ")" and "}".
      {u"Cofre&Forte 9;x",
       {u"Cofre&Forte 9;x", u"COFRE&FORTE 9;X", u"cofre&forte 9;x", u"Cofre&amp;Forte 9;x", u"Cofre&#38;Forte 9;x",
        u"Cofre&#x26;Forte 9;x", u"Cofre&amp;amp;Forte 9;x", u"Cofre&amp;#38;Forte 9;x",
        u"YW5hOkNvZnJlJkZvcnRlIDk7eA==", u"YW5hOkNvZnJlJkZvcnRlIDk7eA"}},
      {u"Forte,9)x}", {u"Forte,9)x}", u"FORTE,9)X}", u"forte,9)x}", u"YW5hOkZvcnRlLDkpeH0=", u"YW5hOkZvcnRlLDkpeH0"}},
      {u"Açaí#2024",
       {u"Açaí#2024", u"AÇAÍ#2024", u"açaí#2024", u"Acai#2024", u"acai#2024", u"AÃ§aÃ­#2024",
        u"A&ccedil;a&iacute;#2024", u"A&#231;a&#237;#2024", u"A&#xE7;a&#xed;#2024", u"A&amp;ccedil;a&amp;iacute;#2024",
        u"YW5hOkHDp2HDrSMyMDI0", u"YW5hOkHnYe0jMjAyNA==", u"YW5hOkHnYe0jMjAyNA"}},
      {u"R&D<2024>",
       {u"R&D<2024>", u"r&d<2024>", u"R&amp;D&lt;2024&gt;", u"R&#38;D&#60;2024&#62;", u"R&#x26;D&#x3C;2024&#x3E;",
        u"R&amp;amp;D&amp;lt;2024&amp;gt;", u"YW5hOlImRDwyMDI0Pg==", u"YW5hOlImRDwyMDI0Pg"}},
  };
  return table;
}
