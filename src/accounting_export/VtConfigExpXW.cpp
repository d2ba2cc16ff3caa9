/*
 * Reads the session and the current connection on demand and turns what is absent into neutral
 * values, so callers need no null checks of their own. The Boolean and text settings both go
 * through one Variant read, which answers Null without a session.
 */
#include "accounting_export/VtConfigExpXW.h"

#include "facade/VtConst.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqClasse.h"
#include "framework/system/NqSystem.h"
#include "platform/FormatSettings.h"
#include "platform/NumberFormat.h"
#include "platform/Strings.h"

String CodigoEmpresaSessao() {
  TNqSystem* system = GlobalNqSystem();
  return system == nullptr ? String() : system->Enterprise()->Code;
}

Variant ConfiguracaoEmpresa(StringView Chave) {
  TNqSystem* system = GlobalNqSystem();
  if (system == nullptr) return Null();
  return system->Enterprise()->Settings()->Values(Chave);
}

bool ConfiguracaoEmpresaBool(StringView Chave) {
  const Variant value = ConfiguracaoEmpresa(Chave);
  // Null and empty are ruled out before ToBool, so the conversion only sees a real value.
  return !value.IsNull() && !value.IsEmpty() && value.ToBool();
}

String ConfiguracaoEmpresaTexto(StringView Chave) { return VarToStr(ConfiguracaoEmpresa(Chave)); }

bool ExportarObservacao() { return ConfiguracaoEmpresaBool(u"EXPORTAROBS"); }

String RemoveQuebrasLinha(StringView Texto) {
  String result;
  result.reserve(Texto.size());
  for (const Char c : Texto)
    if (c != u'\r' && c != u'\n') result += c;
  return result;
}

int TipoBancoDados() {
  TNqServerConnection* connection = DefaultServerConnection();
  if (connection == nullptr) return 0;
  switch (connection->DatabaseKind()) {
    case TNqDatabaseKind::dkInterbase:
      return 1;
    case TNqDatabaseKind::dkMSSQL:
      return 2;
    default:
      return 0;
  }
}

String FormataFloatPonto(int Width, int Decimals, double Value) {
  // A copy is changed, so the separator used by the rest of the program stays as it is.
  TFormatSettings settings = FormatSettings;
  settings.DecimalSeparator = u'.';
  const String text = FloatToStrF(Value, TFloatFormat::ffFixed, 15, Decimals, settings);
  // Returning here also keeps the unsigned subtraction below from wrapping. With Width 15 and 2
  // decimals, 1234.5 becomes "1234.50", 7 characters, and gets 8 blanks in front.
  if (static_cast<int>(text.size()) >= Width) return text;
  return String(static_cast<std::size_t>(Width) - text.size(), u' ') + text;
}
