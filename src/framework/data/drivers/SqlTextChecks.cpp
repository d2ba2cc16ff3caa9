/*
 * Builds the two-part messages for texts that are refused and raises them as EExpected. WordsFor
 * gives both parts their name for the holder, so every refusal names a field, a parameter or the
 * statement in the same way. The length check and its message both count with StoredTextLength, so
 * the number shown is the one that was compared with the limit.
 */
#include "framework/data/drivers/SqlTextChecks.h"

#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

namespace {

// How the two parts of a refusal name the holder: "O campo NOME" and "Field NOME".
struct HolderWords {
  String user;
  String detail;
};

// The name is ignored for Statement, so callers may pass an empty one.
HolderWords WordsFor(SqlTextHolder holder, StringView name) {
  switch (holder) {
    case SqlTextHolder::Field: return {u"O campo " + String(name), u"Field " + String(name)};
    case SqlTextHolder::Parameter: return {u"O parâmetro " + String(name), u"Parameter " + String(name)};
    case SqlTextHolder::Statement: break;
  }
  return {u"O texto do comando SQL", u"Statement text"};
}

}  // namespace

// Strips the blanks at the end before counting, so "AB" followed by three blanks counts as 2. Tabs
// and other white space still count.
std::size_t StoredTextLength(StringView text) noexcept {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == u' ') --end;
  return CharacterCount(text.substr(0, end));
}

void RaiseTextTooLong(SqlTextHolder holder, StringView name, StringView text, int limit) {
  const HolderWords words = WordsFor(holder, name);
  const auto length = static_cast<int>(StoredTextLength(text));
  // Holds a %d of its own, so it must join the format text before Format runs; that %d takes the
  // last argument, the second `limit`.
  const String limitText =
      holder == SqlTextHolder::Field ? String(u"the %d of its column") : String(u"the %d it takes");
  throw daruz::EExpected(Format(u"%s aceita até %d %s; o texto tem %d.|%s: the text has %d characters, more than " +
                                    limitText,
                                {words.user, limit, limit == 1 ? u"caractere" : u"caracteres", length, words.detail,
                                 length, limit}));
}

// `at` must be a valid index into `text`, and for a surrogate pair that of its first half; at the
// second half the character would be reported as incomplete.
void RaiseUnencodableText(StringView text, std::size_t at, SqlTextHolder holder, StringView name, StringView charset,
                          SqlCharsetOwner owner) {
  std::uint32_t code = text[at];
  const bool pair = at + 1 < text.size() && code >= 0xD800 && code <= 0xDBFF && text[at + 1] >= 0xDC00 &&
                    text[at + 1] <= 0xDFFF;
  // Joins the halves into one code: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (pair) code = 0x10000 + ((code - 0xD800) << 10) + (text[at + 1] - 0xDC00u);
  // A lone surrogate, half of a character, shows as its code alone; a character that would break,
  // move or hide the message's line as its escape.
  const bool whole = pair || code < 0xD800 || code > 0xDFFF;
  const String shown = whole ? u"\"" + EscapeControlCharacters(text.substr(at, pair ? 2 : 1)) + u"\" " : String();
  const String codeText = u"(U+" + IntToHex(static_cast<std::int64_t>(code), 4) + u")";
  const String set(charset);
  const HolderWords words = WordsFor(holder, name);
  const bool connection = owner == SqlCharsetOwner::Connection;
  throw daruz::EExpected(words.user + (whole ? u" contém o caractere " : u" contém um caractere incompleto ") + shown +
                         codeText + (connection ? u", que a conexão com o banco de dados (" : u", que o banco de dados (") +
                         set + u") não aceita.|" + words.detail + u": the text holds " + shown + codeText +
                         (connection ? u", which the connection's character set " : u", which the database's character set ") +
                         set + u" cannot hold");
}

// Reports the first NUL by code and position and leaves the character itself out of the message.
void CheckNoNul(StringView text, SqlTextHolder holder, StringView name) {
  const std::size_t at = text.find(u'\0');
  if (at == StringView::npos) return;
  const HolderWords words = WordsFor(holder, name);
  throw daruz::EExpected(words.user + u" contém o caractere de controle U+0000.|" + words.detail +
                         u": the text holds the control character U+0000 at position " +
                         IntToStr(static_cast<std::int64_t>(at) + 1));
}
