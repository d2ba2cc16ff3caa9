#include "PasswordForms.h"

const std::vector<PasswordForms>& PasswordFormsTable() {
  static const std::vector<PasswordForms> table = {
      {u"senhaçãoÿ1",
       {u"senhaçãoÿ1", u"SENHAÇÃOŸ1", u"SENHAçãOÿ1", u"YW5hOnNlbmhhw6fDo2/DvzE=", u"YW5hOnNlbmhhw6fDo2/DvzE",
        u"YW5hOnNlbmhh5+Nv/zE=", u"YW5hOnNlbmhh5+Nv/zE"}},
      {u"ßeta-straße",
       {u"ßeta-straße", u"ßETA-STRAßE", u"SSETA-STRASSE", u"YW5hOsOfZXRhLXN0cmHDn2U=", u"YW5hOsOfZXRhLXN0cmHDn2U",
        u"YW5hOt9ldGEtc3RyYd9l"}},
      // "ł" has no Windows-1252 byte: a client sending those bytes sends "?" for it.
      {u"zł0ty", {u"zł0ty", u"ZŁ0TY", u"Zł0TY", u"YW5hOnrFgjB0eQ==", u"YW5hOnrFgjB0eQ", u"YW5hOno/MHR5"}},
      // Also without the blanks around it.
      {u"  espaço  ",
       {u"  espaço  ", u"espaço", u"  ESPAÇO  ", u"YW5hOiAgZXNwYcOnbyAg", u"YW5hOiAgZXNwYedvICA=",
        u"YW5hOiAgZXNwYedvICA"}},
      {u"PwXwSecret7", {u"PwXwSecret7", u"PWXWSECRET7", u"YW5hOlB3WHdTZWNyZXQ3"}},
      {u"a.b*c+(d)", {u"a.b*c+(d)", u"A.B*C+(D)", u"YW5hOmEuYipjKyhkKQ==", u"YW5hOmEuYipjKyhkKQ"}},
      {u"de", {u"de", u"DE", u"YW5hOmRl"}},
  };
  return table;
}
