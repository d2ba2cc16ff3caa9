// The posting model: its edge cases, the owning typed lists and the error collector.
#include <gtest/gtest.h>

#include <functional>

#include "ExportDatabase.h"
#include "accounting_export/VtClassesExpXW.h"
#include "accounting_export/VtErrosIntegracaoXW.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

namespace {

// The loop runs over addresses, so it writes the fields of gerar itself. A flag missing from this
// list keeps its old value, and the cases that rely on "every flag set" would then test less.
void SetAll(TLancamentosAGerar& gerar, TTipoEnvioContabil mode) {
  gerar.TipoEnvioContabil = mode;
  for (bool* flag : {&gerar.GeraLAN, &gerar.GeraTCF, &gerar.GeraCPG, &gerar.GeraCRE, &gerar.GeraBVP,
                     &gerar.GeraBVD, &gerar.GeraBVH, &gerar.GeraBVC, &gerar.GeraAFR, &gerar.GeraDAF,
                     &gerar.GeraACL, &gerar.GeraDAC})
    *flag = true;
}

// One character per flag, in the fixed order LAN, TCF, CPG, CRE, BVP, BVD, BVH, BVC, AFR, DAF,
// ACL, DAC. The expected texts below depend on that order and on the count of twelve.
String Flags(const TLancamentosAGerar& g) {
  String text;
  for (bool flag : {g.GeraLAN, g.GeraTCF, g.GeraCPG, g.GeraCRE, g.GeraBVP, g.GeraBVD, g.GeraBVH, g.GeraBVC,
                    g.GeraAFR, g.GeraDAF, g.GeraACL, g.GeraDAC})
    text += flag ? u'1' : u'0';
  return text;
}

String Bool(bool b) { return b ? u"true" : u"false"; }

// GeraECH with every flag set, in that mode, under that value of "INTEGRACHEQUES".
String GeraECH(TTipoEnvioContabil mode, bool integraCheques) {
  // The setting must be stored before g.GeraECH() runs. Nothing here puts it back, so each case
  // that depends on it sets its own value.
  ExportDatabaseTest::SetSetting(u"INTEGRACHEQUES", integraCheques);
  TLancamentosAGerar g;
  SetAll(g, mode);
  return Bool(g.GeraECH());
}

}  // namespace

class PostingModel : public ExportDatabaseTest {};

TEST_F(PostingModel, EdgeCases) {
  struct Case {
    const char* name;
    // A callable and not a ready value: the cases give INTEGRACHEQUES different values, so each
    // must run in its turn in the loop and not while the table is built.
    std::function<String()> actual;
    String expected;
  };
  const Case cases[] = {
      {"zero posting date posts on the issue date",
       [] {
         TProvisao p;
         p.DtEmissao = EncodeDate(2024, 3, 5);
         return p.GetDataFormatada();
       },
       u"20240305"},
      {"a posting date wins over the issue date",
       [] {
         TProvisao p;
         p.DtEmissao = EncodeDate(2024, 3, 5);
         // One minute before midnight on the last day of the year: the time part is dropped and
         // does not push the date on to 20250101.
         p.DataLancamento = EncodeDateTime(2024, 12, 31, 23, 59, 0, 0);
         return p.GetDataFormatada();
       },
       u"20241231"},
      {"GetErros of two texts",
       [] {
         TErrosIntegracaoXW erros;
         erros.Add(u"primeiro");
         // The same text twice shows that repeats are kept and that each entry, the last one too,
         // ends in CR LF.
         erros.Add(u"primeiro");
         return erros.GetErros();
       },
       u"primeiro\r\nprimeiro\r\n"},
      {"GetErros after Limpar",
       [] {
         TErrosIntegracaoXW erros;
         erros.Add(u"a");
         erros.Add(u"b");
         erros.Limpar();
         return erros.GetErros();
       },
       u""},
      {"GeraECH in web-service mode with INTEGRACHEQUES on", [] { return GeraECH(tpEnvioWebService, true); },
       u"false"},
      {"GeraECH in web-service mode with INTEGRACHEQUES off", [] { return GeraECH(tpEnvioWebService, false); },
       u"false"},
      {"GeraECH in file mode with INTEGRACHEQUES on", [] { return GeraECH(tpEnvioArquivo, true); }, u"true"},
      {"GeraECH in file mode with INTEGRACHEQUES off", [] { return GeraECH(tpEnvioArquivo, false); }, u"false"},
      {"GeraECH in file mode needs LAN, TCF or BVP",
       [] {
         SetSetting(u"INTEGRACHEQUES", true);
         TLancamentosAGerar g;
         SetAll(g, tpEnvioArquivo);
         // The other nine flags stay set and still give false. Setting TCF alone then turns the
         // answer to true.
         g.GeraLAN = g.GeraTCF = g.GeraBVP = false;
         const bool without = g.GeraECH();
         g.GeraTCF = true;
         return Bool(without) + u" " + Bool(g.GeraECH());
       },
       u"false true"},
      {"Limpar keeps the mode and clears the twelve flags",
       [] {
         TLancamentosAGerar g;
         SetAll(g, tpEnvioArquivo);
         g.Limpar();
         return String(g.TipoEnvioContabil == tpEnvioArquivo ? u"file " : u"web ") + Flags(g);
       },
       u"file 000000000000"},
      {"a new set has every flag clear",
       [] { return Flags(TLancamentosAGerar()) + Bool(TLancamentosAGerar().GeraSITDIC()); },
       u"000000000000false"},
      {"leg record defaults", [] {
         TCompLAN leg;
         return leg.RegistroDados + u"/" + leg.IdentificadorRegistro + u"/" + leg.CredDeb;
       },
       u"1/0050/"},
      {"formatted values: 2 decimals, '.', 15 wide", [] {
         TLancamento l;
         // "-1234.50" has 8 characters, so 7 blanks go in front to make 15. The other value has 16
         // characters and comes out whole.
         l.ValorTotMovimentado = -1234.5;
         TProvisao p;
         p.Valor = 1234567890123.4;  // longer than 15: not cut
         return l.GetValorTotalFormatado() + u"|" + p.GetValorFormatado();
       },
       u"       -1234.50|1234567890123.40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringToUtf8(c.actual()), StringToUtf8(c.expected));
  }
}

namespace {

// Counts its destructions.
class Probe : public TCompHist {
 public:
  // The probe keeps a reference, so the counter has to outlive each list that owns a probe. That
  // is why destroyed is declared outside the inner blocks.
  explicit Probe(int& destroyed) : destroyed_(destroyed) {}
  ~Probe() override { ++destroyed_; }

 private:
  int& destroyed_;
};

}  // namespace

TEST(PostingLists, OwnTheirItemsAndCheckClassAndIndex) {
  int destroyed = 0;
  {
    TListaCompHist list;
    list.Add(new Probe(destroyed));
    list.Add(new Probe(destroyed));
    // A null is dropped without an error, so the count stays at 2.
    list.Add(nullptr);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_NE(dynamic_cast<Probe*>(list.Items(1)), nullptr);

    list.SetItems(0, new Probe(destroyed));  // frees the one it replaces
    EXPECT_EQ(destroyed, 1);
    // The remaining probe moves down to index 0, so the leg added next gets index 1.
    list.Delete(0);
    EXPECT_EQ(destroyed, 2);

    // A leg put into a complement list through the untyped base is refused when read as one.
    static_cast<TListaObjetosExp&>(list).Add(new TCompLAN);
    EXPECT_THROW(list.Items(1), EInvalidCast);

    // With two items the valid indexes are 0 and 1, so these are the nearest bad ones on either
    // side.
    for (int index : {-1, 2}) {
      SCOPED_TRACE(index);
      EXPECT_THROW(list.Items(index), EListError);
      // An item given for a bad index is freed, not leaked.
      EXPECT_THROW(list.SetItems(index, new Probe(destroyed)), EListError);
    }
    // Two from the replacement and the deletion, two from the items refused for a bad index.
    EXPECT_EQ(destroyed, 4);
  }
  EXPECT_EQ(destroyed, 5);  // the list frees what it still holds

  // A posting frees its legs and complements with it.
  destroyed = 0;
  {
    TLancamento posting;
    posting.ListaCompHistLan.Add(new Probe(destroyed));
    // Add hands back the item it now owns, so leg may be filled but must not be deleted here.
    TCompLAN* leg = posting.ListaCompLan.Add(new TCompLAN);
    leg->ListaCompHistLan.Add(new Probe(destroyed));
  }
  // One probe hung on the posting and one on its leg, so 2 proves that the release goes down both
  // levels.
  EXPECT_EQ(destroyed, 2);
}
