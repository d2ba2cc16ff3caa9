#pragma once
// Passwords of every kind (accents, "ß", a letter Windows-1252 lacks, blanks around, regular
// expression marks, two letters, the separators that end a key's value, XML's special characters)
// with the forms a service may repeat each in when the user is "ana": as given, upper- and
// lower-cased, without accents, its UTF-8 bytes read as Windows-1252, with XML or HTML character
// references (escaped again, too), and inside the Basic credential of "ana" and the password
// (Base64 from the UTF-8 and from the Windows-1252 bytes, with and without the padding). Written
// out by hand, so the masking is checked against forms it did not compute itself.
#include <vector>

#include "platform/Types.h"

struct PasswordForms {
  String Password;
  std::vector<String> Forms;
};

inline constexpr StringView kPasswordFormsUser = u"ana";

const std::vector<PasswordForms>& PasswordFormsTable();
