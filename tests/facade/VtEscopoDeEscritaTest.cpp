#include "facade/VtEscopoDeEscrita.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EntityHelpersFixture.h"
#include "facade/IntfFinanceiro.h"
#include "facade/VtDataModule.h"
#include "facade/VtNovoModulo.h"
#include "framework/data/NqQuery.h"
#include "platform/Types.h"

namespace {

// A record module over TPP whose entries run what a case gives them: Post (a record's save, which
// writes through the save path), Find (a selection, which names no routine) and GetNome (a read).
class TPrazo : public TRegistroDe<TEntityDataModule, IPrazoDePagamento> {
 public:
  DARUZ_CLASS_NAME(TPrazo)
  explicit TPrazo(TComponent* AOwner) : TRegistroDe(AOwner) {
    DeclaraQueryPrincipal(u"TPP", u"EMP_CODIGO;CODIGO",
                          {{u"EMP_CODIGO", TNqFieldType::ftString, 4}, {u"CODIGO", TNqFieldType::ftString, 4}});
  }
  void Post() override { NaGravacao(*this); }
  void Delete() override {}
  bool Find(const String&) override {
    NaSelecao(*this);
    return false;
  }
  String GetNome() override {
    NaLeitura(*this);
    return String();
  }
  void SetCodigo(const String&) override {}
  String GetCodigo() override { return String(); }
  void SetNome(const String&) override {}
  void SetTipoData(std::int32_t) override {}
  std::int32_t GetTipoData() override { return 0; }
  IPtr<IParcelasDoPrazoDePagamento> GetParcelas() override { return nullptr; }

  // A row of TPP of company 01 written by a statement of its own.
  void Escreve(const String& Codigo) const {
    const auto query = QueryNaConexao(u"insert into TPP (EMP_CODIGO, CODIGO) values ('01', :CODIGO)");
    query->ParamByName(u"CODIGO")->SetAsString(Codigo);
    query->ExecSQL();
  }
  // The same row posted into the main query's cache (the row in insert state, else a new one) and
  // applied.
  void AplicaLinha(const String& Codigo) {
    if (QueryPrincipal()->State() != TDataSetState::dsInsert) {
      AbreSemRegistros(QueryPrincipal());
      QueryPrincipal()->Append();
      GravaTexto(u"EMP_CODIGO", u"01");
    }
    GravaTexto(u"CODIGO", Codigo);
    QueryPrincipal()->Post();
    AplicaEConfirma({QueryPrincipal()});
  }

  std::function<void(TPrazo&)> NaGravacao = [](TPrazo&) {};
  std::function<void(TPrazo&)> NaSelecao = [](TPrazo&) {};
  std::function<void(TPrazo&)> NaLeitura = [](TPrazo&) {};
};

class EscopoDeEscrita : public EntityHelpersFixture {
 protected:
  void SetUp() override {
    EntityHelpersFixture::SetUp();
    Script("delete from TPP");
    prazo_ = NovoModulo<TPrazo>(facade_.get());
  }
  void TearDown() override {
    Script("delete from TPP");
    EntityHelpersFixture::TearDown();
  }
  // The class and the message of what action raises ("" when nothing), without the statement
  // that a write's failure names after its message.
  template <class F>
  static String Falha(F&& action) {
    try {
      action();
    } catch (const Exception& e) {
      const String mensagem = e.Message();
      return e.ClassName() + u": " + mensagem.substr(0, mensagem.find(u"\r\n"));
    }
    return String();
  }
  static std::string Gravadas() { return Committed("select count(*) from TPP"); }

  TPrazo* prazo_ = nullptr;
};

const Char* const kForaDaRotina =
    u"EErroDeProgramacao: Escrita fora da rotina de gravação da entrada.|A write to the database by the entry "
    u"TPrazo.Post (kind GravacaoDoRegistro) outside its routine Salvamento, through which every write of its kind "
    u"goes";

// Inside an entry of a writing kind a write reaches the database only inside the routine its kind
// names, or one that routine calls; that routine is refused to an entry of another kind, and to a
// read. Kinds that name no routine are not refused a write. A refused write stores nothing.
TEST_F(EscopoDeEscrita, AWritingEntryWritesOnlyThroughTheRoutineItsKindNames) {
  using Passo = std::function<void(TPrazo&)>;
  const auto salva = [](const Passo& passo) {
    return [passo](TPrazo& m) { TEntityDataModule::SalvaComoUmaUnidade(m.QueryPrincipal(), [&] { passo(m); }); };
  };
  const Passo escreve = [](TPrazo& m) { m.Escreve(u"A"); };
  const Passo porComando = [](TPrazo& m) { m.GravaPorComando([&] { m.Escreve(u"A"); }); };
  struct Caso {
    const char* nome;
    Passo naGravacao, naSelecao, naLeitura;
    std::function<void(IPrazoDePagamento&)> entrada;
    String falha;
    std::string gravadas;
  };
  const auto post = [](IPrazoDePagamento& m) { m.Post(); };
  const Passo nada = [](TPrazo&) {};
  const Caso casos[] = {
      {"a statement inside the save path", salva(escreve), nada, nada, post, u"", "1"},
      {"the cache applied inside the save path", salva([](TPrazo& m) { m.AplicaLinha(u"A"); }), nada, nada, post, u"",
       "1"},
      {"the statement routine inside the save path", salva(porComando), nada, nada, post, u"", "1"},
      {"a statement outside the save path", escreve, nada, nada, post, kForaDaRotina, "0"},
      {"the cache applied outside the save path", [](TPrazo& m) { m.AplicaLinha(u"A"); }, nada, nada, post,
       kForaDaRotina, "0"},
      // The save's code calls the module's own read, whose write is the save's.
      {"a write of an entry the save calls", [](TPrazo& m) { static_cast<IPrazoDePagamento&>(m).GetNome(); }, nada,
       escreve, post, kForaDaRotina, "0"},
      {"the statement routine called by a save", porComando, nada, nada, post,
       u"EErroDeProgramacao: GravaPorComando chamada fora de uma entrada que a nomeia.|GravaPorComando called by "
       u"the entry TPrazo.Post (kind GravacaoDoRegistro), whose kind writes through Salvamento",
       "0"},
      {"the save path called by a selection", nada, salva(escreve), nada, [](IPrazoDePagamento& m) { m.Find(u"A"); },
       u"EErroDeProgramacao: Salvamento chamada fora de uma entrada que a nomeia.|Salvamento called by the entry "
       u"TPrazo.Find (kind Selecao), whose kind writes through no routine",
       "0"},
      {"a write of a selection", nada, escreve, nada, [](IPrazoDePagamento& m) { m.Find(u"A"); }, u"", "1"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Script("delete from TPP");
    // A new record in insert state, which a Post stores.
    TPrazo* prazo = NovoModulo<TPrazo>(facade_.get());
    prazo->Append();
    prazo->NaGravacao = caso.naGravacao;
    prazo->NaSelecao = caso.naSelecao;
    prazo->NaLeitura = caso.naLeitura;
    EXPECT_EQ(Falha([&] { caso.entrada(*prazo); }), caso.falha);
    EXPECT_EQ(Gravadas(), caso.gravadas);
    // Nothing of the entry stays in course: a write after it is no entry's.
    EXPECT_EQ(Falha([&] { prazo->Escreve(u"B"); }), u"");
  }
}

// Outside every entry (the facade's own steps, library code, a test) the routines and the writes
// are nobody's to refuse.
TEST_F(EscopoDeEscrita, OutsideAnEntryNoRoutineNorWriteIsRefused) {
  EXPECT_EQ(Falha([&] { prazo_->GravaPorComando([&] { prazo_->Escreve(u"A"); }); }), u"");
  EXPECT_EQ(Falha([&] {
              TEntityDataModule::SalvaComoUmaUnidade(prazo_->QueryPrincipal(), [&] { prazo_->Escreve(u"B"); });
            }),
            u"");
  EXPECT_EQ(Falha([&] { prazo_->AplicaLinha(u"C"); }), u"");
  EXPECT_EQ(Gravadas(), "3");
}

}  // namespace
