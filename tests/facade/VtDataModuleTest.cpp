#include "facade/VtDataModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EntityHelpersFixture.h"
#include "facade/IntfFinanceiro.h"
#include "facade/VtEscopoDeEscrita.h"
#include "facade/VtNovoModulo.h"
#include "framework/data/NqQuery.h"
#include "platform/Types.h"

namespace {

// A module of rows under an owner module, as the frame's child modules are: moves, Edit and
// Cancel from the frame; Append opens it empty if need be and takes a row of company 01; Post and
// Delete work in the cache alone.
class TLinhas : public TFilhoDe<TEntityDataModule, IComissionadosServicosaReceber> {
 public:
  DARUZ_CLASS_NAME(TLinhas)
  TLinhas(TComponent* AOwner, StringView Tabela) : TFilhoDe(AOwner) {
    DeclaraQueryPrincipal(Tabela, u"EMP_CODIGO", {{u"EMP_CODIGO", TNqFieldType::ftString, 4}});
  }
  void Append() override {
    AbreSemRegistros(QueryPrincipal());
    QueryPrincipal()->Append();
    GravaTexto(u"EMP_CODIGO", u"01");
  }
  void Post() override { QueryPrincipal()->Post(); }
  void Delete() override { QueryPrincipal()->Delete(); }
  bool Find(const String&, std::int32_t, const String&, std::int32_t) override { return false; }
  bool Open() override { return AbreSemRegistros(QueryPrincipal()); }
  String GetCodigoContasAReceber() override { return LeTexto(u"EMP_CODIGO"); }
  std::int32_t GetSequencialServicoContasAReceber() override { return 0; }
  String GetVendedorRepresentante() override { return String(); }
  void SetVendedorRepresentante(const String&) override {}
  std::int32_t GetSequencial() override { return 0; }
  void SetSequencial(std::int32_t) override {}
  double GetPercentualComissao() override { return 0; }
  void SetPercentualComissao(double) override {}
};

// A record module over TPP owning rows of PPP, which own rows of CSR; its Post and Delete apply
// its own query alone, a save path of their own.
class TMestre : public TRegistroDe<TEntityDataModule, IPrazoDePagamento> {
 public:
  DARUZ_CLASS_NAME(TMestre)
  explicit TMestre(TComponent* AOwner) : TRegistroDe(AOwner) {
    DeclaraQueryPrincipal(u"TPP", u"EMP_CODIGO;CODIGO",
                          {{u"EMP_CODIGO", TNqFieldType::ftString, 4},
                           {u"CODIGO", TNqFieldType::ftString, 4},
                           {u"NOME", TNqFieldType::ftString, 40}});
    Filho = NovoModulo<TLinhas>(this, u"PPP");
    Neto = NovoModulo<TLinhas>(Filho, u"CSR");
  }
  void Post() override {
    const TEscopoDeEscrita escopo(TRotinaDeEscrita::Salvamento);
    QueryPrincipal()->Post();
    AplicaEConfirma({QueryPrincipal()});
  }
  void Delete() override {
    const TEscopoDeEscrita escopo(TRotinaDeEscrita::Salvamento);
    QueryPrincipal()->Delete();
    AplicaEConfirma({QueryPrincipal()});
  }
  bool Find(const String&) override { return false; }
  void SetCodigo(const String& Value) override { GravaTexto(u"CODIGO", Value); }
  String GetCodigo() override { return LeTexto(u"CODIGO"); }
  void SetNome(const String& Value) override { GravaTexto(u"NOME", Value); }
  String GetNome() override { return LeTexto(u"NOME"); }
  void SetTipoData(std::int32_t) override {}
  std::int32_t GetTipoData() override { return 0; }
  IPtr<IParcelasDoPrazoDePagamento> GetParcelas() override { return nullptr; }

  TLinhas* Filho = nullptr;
  TLinhas* Neto = nullptr;

 protected:
  void AbreFilhos() override {
    Filho->Open();
    Neto->Open();
  }
};

class LinhaNaoGravada : public EntityHelpersFixture {
 protected:
  void SetUp() override {
    EntityHelpersFixture::SetUp();
    Script("delete from TPP");
    mestre_ = NovoModulo<TMestre>(facade_.get());
    mestre_->Append();
    mestre_->SetCodigo(u"T1");
  }
  void TearDown() override {
    Script("delete from TPP");
    EntityHelpersFixture::TearDown();
  }
  // The refusal's text before its "|" ("" when none), or the message of another exception.
  template <class F>
  static String Recusa(F&& action) {
    const String falha = ExpectedFailure(action);
    return falha.substr(0, falha.find(u'|'));
  }
  static String Pendente(const String& descricao) {
    return u"Há uma linha de " + descricao + u" não gravada: grave-a (Post) ou cancele-a (Cancel) antes.";
  }

  TMestre* mestre_ = nullptr;
};

constexpr const Char* kParcelas = u"Parcelas dos Prazos de Pagamento";
constexpr const Char* kComissoes = u"Comissões do Serviços do Contas a Receber";

// A row left in insert or edit state in the child or in the grandchild: the operations that would
// take it up or leave it are refused, naming its table, and change nothing (the row is posted
// afterwards, then the master); the others run.
TEST_F(LinhaNaoGravada, TheOperationsThatWouldPostOrLeaveAnUnpostedRowAreRefused) {
  struct Caso {
    const char* nome;
    // The module whose row is left unposted: the child (false) or the grandchild; in edit state
    // (a row posted, then edited) or in insert state.
    bool neto, editada;
    std::function<void(TMestre&)> operacao;
    // The description in the refusal; nullptr: the operation runs.
    const Char* recusada;
  };
  const auto filho = [](TMestre& m) -> IComissionadosServicosaReceber& { return *m.Filho; };
  const auto neto = [](TMestre& m) -> IComissionadosServicosaReceber& { return *m.Neto; };
  const std::vector<Caso> casos = {
      {"the master's Post", false, false, [](TMestre& m) { static_cast<IPrazoDePagamento&>(m).Post(); }, kParcelas},
      {"the master's Delete", false, false, [](TMestre& m) { static_cast<IPrazoDePagamento&>(m).Delete(); },
       kParcelas},
      {"the master's Post, an edited row", false, true,
       [](TMestre& m) { static_cast<IPrazoDePagamento&>(m).Post(); }, kParcelas},
      {"the master's Post, the grandchild's row", true, false,
       [](TMestre& m) { static_cast<IPrazoDePagamento&>(m).Post(); }, kComissoes},
      {"the master's getter", false, false, [](TMestre& m) { static_cast<IPrazoDePagamento&>(m).GetNome(); }, nullptr},
      {"the child's First", false, false, [=](TMestre& m) { filho(m).First(); }, kParcelas},
      {"the child's Last", false, false, [=](TMestre& m) { filho(m).Last(); }, kParcelas},
      {"the child's Prior", false, true, [=](TMestre& m) { filho(m).Prior(); }, kParcelas},
      {"the child's Next", false, true, [=](TMestre& m) { filho(m).Next(); }, kParcelas},
      {"the child's Append", false, false, [=](TMestre& m) { filho(m).Append(); }, kParcelas},
      {"the child's Edit", false, true, [=](TMestre& m) { filho(m).Edit(); }, kParcelas},
      {"the child's Eof and getter", false, false,
       [=](TMestre& m) {
         filho(m).Eof();
         filho(m).GetCodigoContasAReceber();
       },
       nullptr},
      {"the child's moves, the grandchild's row", true, false, [=](TMestre& m) { filho(m).Next(); }, kComissoes},
      {"the child's Post, the grandchild's row", true, false, [=](TMestre& m) { filho(m).Post(); }, kComissoes},
      {"the child's Delete, the grandchild's row", true, true, [=](TMestre& m) { filho(m).Delete(); }, kComissoes},
      {"the grandchild's Next", true, false, [=](TMestre& m) { neto(m).Next(); }, kComissoes},
  };
  int numero = 0;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A code of its own: the records saved before stay in the master's query.
    const std::string codigo = "T" + std::to_string(++numero);
    mestre_->Append();
    mestre_->SetCodigo(Utf8ToString(codigo));
    IComissionadosServicosaReceber& linhas = caso.neto ? neto(*mestre_) : filho(*mestre_);
    if (caso.neto) {
      // The grandchild's rows hang on a child row, posted.
      filho(*mestre_).Append();
      filho(*mestre_).Post();
    }
    linhas.Append();
    if (caso.editada) {
      linhas.Post();
      linhas.Edit();
    }
    const String recusa = Recusa([&] { caso.operacao(*mestre_); });
    if (caso.recusada == nullptr) {
      EXPECT_EQ(recusa, u"");
      continue;
    }
    EXPECT_EQ(recusa, Pendente(caso.recusada));
    EXPECT_EQ(Committed("select count(*) from TPP"), "0");
    // The row and the record are as they were: posted, then saved.
    EXPECT_EQ(ExpectedFailure([&] { linhas.Post(); }), u"");
    EXPECT_EQ(ExpectedFailure([&] { static_cast<IPrazoDePagamento&>(*mestre_).Post(); }), u"");
    EXPECT_EQ(Committed("select list(CODIGO) from TPP"), codigo);
    Script("delete from TPP");
  }
}

TEST_F(LinhaNaoGravada, TheRefusalNamesTheModuleTheTableAndTheState) {
  mestre_->Filho->Append();
  EXPECT_EQ(ExpectedFailure([&] { static_cast<IPrazoDePagamento&>(*mestre_).Post(); }),
            Pendente(kParcelas) + u"|TLinhas: the row of table PPP is in insert state; only its own Post stores it");
  mestre_->Filho->Post();
  mestre_->Filho->Edit();
  EXPECT_EQ(ExpectedFailure([&] { static_cast<IComissionadosServicosaReceber&>(*mestre_->Filho).First(); }),
            Pendente(kParcelas) + u"|TLinhas: the row of table PPP is in edit state; only its own Post stores it");
}

// A master's Append gives up its record and its unposted child rows, as ever; a child module freed
// before its master no longer counts.
TEST_F(LinhaNaoGravada, AMastersAppendAndAChildFreedFirstAreNotRefused) {
  mestre_->Filho->Append();
  EXPECT_EQ(ExpectedFailure([&] { static_cast<IPrazoDePagamento&>(*mestre_).Append(); }), u"");
  mestre_->SetCodigo(u"T1");
  mestre_->Neto->Append();
  delete mestre_->Filho;
  EXPECT_EQ(ExpectedFailure([&] { static_cast<IPrazoDePagamento&>(*mestre_).Post(); }), u"");
  EXPECT_EQ(Committed("select count(*) from TPP where CODIGO = 'T1'"), "1");
}

}  // namespace
