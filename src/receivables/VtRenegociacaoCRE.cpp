/*
 * Replaces open instalments of a receivable with a new receivable that carries their balance plus
 * interest and fine, less discount. RenegociaCRE drives it: PodeRenegociarCRE refuses what cannot
 * be renegotiated, CarregaCRERenegociacao reads the balances and lines, and the charges are spread
 * over the items and services in memory. Then, in one unit, GravaCRERenegociacao writes the new
 * receivable and AuditaRenegociacao cancels the old instalments and links them to the new ones.
 * Instalments must be loaded before the rest, since services, apportionments and the standard item
 * derive their values from them.
 */
#include "receivables/VtRenegociacaoCRE.h"

#include <cmath>
#include <memory>

#include "facade/VtAuditLight.h"
#include "facade/VtConsultas.h"
#include "facade/VtDataModule.h"
#include "facade/VtEscopoDeEscrita.h"
#include "facade/VtInclusoes.h"
#include "facade/VtModulos.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqTempTable.h"
#include "framework/data/VtQuery.h"
#include "framework/system/NqException.h"
#include "framework/system/NqUtils.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "platform/Strings.h"
#include "receivables/VtBaixas.h"

namespace {

const String kAvisoComissoes =
    u"Os registros de comissões do contas a receber renegociado não foram gerados pois há percentuais diferentes "
    u"para o mesmo vendedor.";

// An open query of the company's receivable: the SQL's :EMP_Codigo and :CRE_Codigo bound.
TNqQuery* AbreDoReceber(const IPtr<IAutoQuery>& Holder, const String& SQL, const String& Empresa,
                        const String& CRE_Codigo) {
  // The query comes back bound but not yet opened: each caller binds any further parameter of its
  // SQL, then calls Open, and keeps Holder in scope while it reads.
  TNqQuery* query = Holder->NewQuery(SQL);
  query->ParamByName(u"EMP_Codigo")->SetAsString(Empresa);
  query->ParamByName(u"CRE_Codigo")->SetAsString(CRE_Codigo);
  return query;
}

String Campo(TNqQuery* Query, const Char* Nome) { return Query->FieldByName(Nome)->AsString(); }
double Numero(TNqQuery* Query, const Char* Nome) { return Query->FieldByName(Nome)->AsFloat(); }
int Inteiro(TNqQuery* Query, const Char* Nome) { return Query->FieldByName(Nome)->AsInteger(); }

// The open instalments of one kind: table T with settlements B (cheques: returned ones do not count).
void CarregaVencimentos(const String& Empresa, const String& CRE_Codigo, int Sequencial, const String& Tipo,
                        TArrayVencimentosCRE& Vencimentos) {
  // D reads VDR with BVD and H reads VHR with BVH; every other value falls through to VCR with
  // BVC, so a new kind needs its own branch here. The settlement columns carry the instalment
  // table's name as prefix, as in VDR_CRE_Codigo.
  const String tabela = Tipo == u"D" ? u"VDR" : Tipo == u"H" ? u"VHR" : u"VCR";
  const String baixas = Tipo == u"D" ? u"BVD" : Tipo == u"H" ? u"BVH" : u"BVC";
  // Only D selects COB_Codigo and TDC_Codigo, so the same flag guards both the column list and the
  // reading below; asking the other two queries for these fields would fail.
  const bool plano = Tipo == u"D";
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // Only fixed table names and clauses are spliced into the text; the values are bound. The order
  // by due date matters to the callers: RenegociaCRE puts the charges on the first instalment
  // loaded, and the standard item takes the balance of the last.
  TNqQuery* query = AbreDoReceber(
      holder,
      u"select T.Sequencial, T.Valor, T.DtVenc" + String(plano ? u", T.COB_Codigo, T.TDC_Codigo" : u"") +
          u", (select sum(B.Valor) from " + baixas + u" B where B.EMP_Codigo = T.EMP_Codigo and B." + tabela +
          u"_CRE_Codigo = T.CRE_Codigo and B." + tabela + u"_Sequencial = T.Sequencial and B.DtCancel is null" +
          (Tipo == u"H" ? u" and B.DtDevolucao is null" : u"") + u") as SomaBaixas from " + tabela +
          u" T where T.EMP_Codigo = :EMP_Codigo and T.CRE_Codigo = :CRE_Codigo and T.Quitado = 0 and T.DtCancel is "
          u"null" +
          (Sequencial != 0 ? u" and T.Sequencial = :Sequencial" : u"") + u" order by T.DtVenc, T.Sequencial",
      Empresa, CRE_Codigo);
  // The parameter exists only when the clause above was added; number 0 stands for all open
  // instalments.
  if (Sequencial != 0) query->ParamByName(u"Sequencial")->SetAsInteger(Sequencial);
  query->Open();
  for (; !query->Eof(); query->Next()) {
    auto vencimento = std::make_unique<TVencimentosCRE>();
    vencimento->EMP_Codigo = Empresa;
    vencimento->CRE_Codigo = CRE_Codigo;
    vencimento->SequencialVencimento = Inteiro(query, u"Sequencial");
    vencimento->TipoVencimento = Tipo;
    vencimento->DataVencimento = query->FieldByName(u"DtVenc")->AsDateTime();
    if (plano) {
      vencimento->COB_Codigo = Campo(query, u"COB_Codigo");
      vencimento->TDC_Codigo = Campo(query, u"TDC_Codigo");
    }
    // The open balance, not the face value: 1000 with settlements of 300 and 200 gives 500.
    // Without settlements the SQL sum is null, so this counts on AsFloat reading null as zero.
    vencimento->Valor = Numero(query, u"Valor") - Numero(query, u"SomaBaixas");
    Vencimentos.push_back(std::move(vencimento));
  }
}

double SomaVencimentos(const TArrayVencimentosCRE& Vencimentos) {
  double soma = 0;
  for (const auto& vencimento : Vencimentos) soma += vencimento->Valor;
  return soma;
}

// The share of Valor that the loaded balance is of the receivable's value, per instalment, at
// two decimals.
double Parcela(const TArrayVencimentosCRE& Vencimentos, double Valor, double ValorCRE) {
  // Each instalment is rounded before it is added, so the total can differ by cents from one
  // rounding at the end: a line of 100 in a receivable of 300 with three open instalments of 100
  // gives 33.33 three times, or 99.99.
  double soma = 0;
  for (const auto& vencimento : Vencimentos)
    soma += RoundFloat(2, DivisaoSegura(Valor * vencimento->Valor, ValorCRE));
  return soma;
}

// Distinct seller/percentage pairs of the receivable's commissions (CSR per service line, CIR
// per item) with the number of distinct percentages each seller has on the same line. Answers
// whether there were rows; Unica receives whether every seller has one percentage, and
// Vendedor/Percentual the last pair read.
bool ComissoesDistintas(const String& Empresa, const String& CRE_Codigo, const String& Tabela, const String& Linha,
                        bool& Unica, String& Vendedor, double& Percentual) {
  // A seller with 5 and 7 percent on the same line makes Percentuais 2 and clears Unica. Without
  // rows the answer is false and Vendedor and Percentual keep what the caller put in them, so they
  // mean something only after a true answer.
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = AbreDoReceber(
      holder,
      u"select distinct C.VRP_Codigo, C.Percentual, (select count(distinct C2.Percentual) from " + Tabela +
          u" C2 where C2.EMP_Codigo = C.EMP_Codigo and C2.CRE_Codigo = C.CRE_Codigo and C2." + Linha + u" = C." +
          Linha + u" and C2.VRP_Codigo = C.VRP_Codigo) as Percentuais from " + Tabela +
          u" C where C.EMP_Codigo = :EMP_Codigo and C.CRE_Codigo = :CRE_Codigo order by 1, 2",
      Empresa, CRE_Codigo);
  query->Open();
  bool linhas = false;
  Unica = true;
  for (; !query->Eof(); query->Next()) {
    linhas = true;
    if (Inteiro(query, u"Percentuais") > 1) Unica = false;
    Vendedor = Campo(query, u"VRP_Codigo");
    Percentual = Numero(query, u"Percentual");
  }
  return linhas;
}

// Works for both commission types because they share these five fields. The fields that tie a
// commission to its line differ between the two, so the callers fill them in afterwards.
template <class Comissao>
std::unique_ptr<Comissao> NovaComissao(const String& Empresa, const String& CRE_Codigo, const String& Vendedor,
                                       int Sequencial, double Percentual) {
  auto comissao = std::make_unique<Comissao>();
  comissao->EMP_Codigo = Empresa;
  comissao->CRE_Codigo = CRE_Codigo;
  comissao->VRP_Codigo = Vendedor;
  comissao->Sequencial = Sequencial;
  comissao->Percentual = Percentual;
  return comissao;
}

// The commissions of one old line (CSR per service line, CIR per item), in their order.
template <class Comissao>
void CarregaComissoes(const String& Empresa, const String& CRE_Codigo, const String& Tabela, const String& ColunaLinha,
                      int Linha, std::vector<std::unique_ptr<Comissao>>& Comissoes) {
  // Linha is the number the line has in the old receivable. The line is renumbered when copied, so
  // the callers set the new number on each commission after this returns. Tabela and ColunaLinha
  // go into the SQL text and must be fixed names.
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = AbreDoReceber(holder,
                                  u"select VRP_Codigo, Sequencial, Percentual from " + Tabela +
                                      u" where EMP_Codigo = :EMP_Codigo and CRE_Codigo = :CRE_Codigo and " +
                                      ColunaLinha + u" = :Linha order by Sequencial",
                                  Empresa, CRE_Codigo);
  query->ParamByName(u"Linha")->SetAsInteger(Linha);
  query->Open();
  for (; !query->Eof(); query->Next())
    Comissoes.push_back(NovaComissao<Comissao>(Empresa, CRE_Codigo, Campo(query, u"VRP_Codigo"),
                                               Inteiro(query, u"Sequencial"), Numero(query, u"Percentual")));
}

// Builds the service lines of the new receivable in one of two ways, chosen by ESPECSERPRORENEG: a
// single standard line for the whole open balance, or the old lines merged by service and modality
// and scaled to what is still open.
void CarregaServicos(const String& Empresa, const String& CRE_Codigo, bool Comissoes,
                     const TArrayVencimentosCRE& Vencimentos, TArrayServicosCRE& Servicos, String& Aviso) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = AbreDoReceber(
      holder,
      u"select SCR.SER_Codigo, SER.Nome as SER_Nome, SER.ISS as SER_ISS, SER.IRRF as SER_IRRF, SER.PISCOFINSCSLL as "
      u"SER_PIS, SER.INSS as SER_INSS, SCR.MDS_Codigo, MDS.ISS as MDS_ISS, MDS.IRRF as MDS_IRRF, MDS.PISCOFINSCSLL as "
      u"MDS_PIS, MDS.INSS as MDS_INSS, SCR.Valor, SCR.Sequencial, CRE.Valor as CRE_Valor, SCR.QtdServicos from SCR "
      u"join CRE on CRE.EMP_Codigo = SCR.EMP_Codigo and CRE.Codigo = SCR.CRE_Codigo left join SER on SER.EMP_Codigo = "
      u"SCR.EMP_Codigo and SER.Codigo = SCR.SER_Codigo left join MDS on MDS.EMP_Codigo = SCR.EMP_Codigo and "
      u"MDS.Codigo = SCR.MDS_Codigo where SCR.EMP_Codigo = :EMP_Codigo and SCR.CRE_Codigo = :CRE_Codigo order by "
      u"SCR.Sequencial",
      Empresa, CRE_Codigo);
  query->Open();
  // Tested before the settings are read: a receivable without services gets no standard service,
  // and a missing setting raises no error for it.
  if (query->Eof()) return;

  if (ConfiguracaoEmpresaLigada(u"ESPECSERPRORENEG")) {
    const String servico = ConfiguracaoEmpresaTexto(u"SER_RENEG");
    const String modalidade = ConfiguracaoEmpresaTexto(u"MDS_RENEG");
    // RenegociaCRE loads outside its try block, so this exception reaches its caller instead of
    // becoming message text. Nothing has been written by then.
    if (servico.empty() || modalidade.empty())
      throw EExpected(u"Serviço ou Modalidade Padrão para a renegociação não configurado.");
    auto padrao = std::make_unique<TServicosCRE>();
    padrao->EMP_Codigo = Empresa;
    padrao->CRE_Codigo = CRE_Codigo;
    padrao->Sequencial = 1;
    padrao->SER_Codigo = servico;
    padrao->SER_Nome = NomeServico(Empresa, servico);
    padrao->MDS_Codigo = modalidade;
    CarregaDadosModalidade(Empresa, modalidade, padrao->DadosModalidade);
    // Zeroed after the call above, which fills DadosModalidade; in the reverse order the
    // modality's own values could come back.
    padrao->DadosModalidade.ISS = padrao->DadosModalidade.IRRF = 0;
    padrao->DadosModalidade.PISCOFINSCSLL = padrao->DadosModalidade.INSS = 0;
    padrao->QtdServicos = 1;
    // The standard line carries the whole open balance: instalments of 500 and 300 make it 800,
    // whatever the old lines were worth.
    padrao->Valor += SomaVencimentos(Vencimentos);
    if (Comissoes) {
      Aviso.clear();
      bool unica = true;
      String vendedor;
      double percentual = 0;
      if (ComissoesDistintas(Empresa, CRE_Codigo, u"CSR", u"SCR_Sequencial", unica, vendedor, percentual)) {
        // The single line can hold just one percentage for a seller, so when they differ no
        // commission is made and the reason goes out through Aviso.
        if (unica) {
          padrao->Comissionados.push_back(
              NovaComissao<TComissionadosSCR>(Empresa, CRE_Codigo, vendedor, 1, percentual));
          padrao->Comissionados.back()->SER_Codigo = servico;
          // Ties the commission to the standard line, whose Sequencial is 1.
          padrao->Comissionados.back()->SCR_Sequencial = 1;
        } else {
          Aviso = kAvisoComissoes;
        }
      }
    }
    Servicos.push_back(std::move(padrao));
    return;
  }

  const bool valorCheio = ConfiguracaoEmpresaLigada(u"CONSTRIBRENEG");
  for (; !query->Eof(); query->Next()) {
    const String servico = Campo(query, u"SER_Codigo");
    const String modalidade = Campo(query, u"MDS_Codigo");
    TServicosCRE* alvo = nullptr;
    // Old rows with the same service and modality end up in one new line: their values add up,
    // while the other fields come from the first row met. Rows worth 100 and 50 before scaling
    // give one line.
    for (const auto& existente : Servicos)
      if (existente->SER_Codigo == servico && existente->MDS_Codigo == modalidade) {
        alvo = existente.get();
        break;
      }
    if (alvo == nullptr) {
      auto novo = std::make_unique<TServicosCRE>();
      novo->EMP_Codigo = Empresa;
      novo->CRE_Codigo = CRE_Codigo;
      // Numbered before the line is added to the list, so the first gets 1 and the numbers run
      // without gaps, whatever the old ones were.
      novo->Sequencial = static_cast<int>(Servicos.size()) + 1;
      novo->SER_Codigo = servico;
      novo->SER_Nome = Campo(query, u"SER_Nome");
      novo->SER_ISS = Inteiro(query, u"SER_ISS");
      novo->SER_IRRF = Inteiro(query, u"SER_IRRF");
      novo->SER_PIS = Inteiro(query, u"SER_PIS");
      novo->SER_INSS = Inteiro(query, u"SER_INSS");
      novo->MDS_Codigo = modalidade;
      novo->DadosModalidade.Codigo = modalidade;
      novo->DadosModalidade.ISS = Inteiro(query, u"MDS_ISS");
      novo->DadosModalidade.IRRF = Inteiro(query, u"MDS_IRRF");
      novo->DadosModalidade.PISCOFINSCSLL = Inteiro(query, u"MDS_PIS");
      novo->DadosModalidade.INSS = Inteiro(query, u"MDS_INSS");
      // The fraction is cut off, not rounded: 2.7 becomes 2.
      novo->QtdServicos = std::trunc(Numero(query, u"QtdServicos"));
      if (Comissoes) {
        // The commissions are looked up by the old line number; the loop below then points them to
        // the new one, which may differ after merging.
        CarregaComissoes(Empresa, CRE_Codigo, u"CSR", u"SCR_Sequencial", Inteiro(query, u"Sequencial"),
                         novo->Comissionados);
        for (auto& comissao : novo->Comissionados) {
          comissao->SER_Codigo = servico;
          comissao->SCR_Sequencial = novo->Sequencial;
        }
      }
      // The raw pointer stays good after the move: the object itself stays where it is on the
      // heap, and only its ownership passes to the list.
      alvo = novo.get();
      Servicos.push_back(std::move(novo));
    }
    const double valor = Numero(query, u"Valor");
    // With CONSTRIBRENEG on, the line's full value is added once for each instalment loaded, so
    // 600 with two instalments gives 1200. Otherwise only the open share counts: in a receivable
    // of 1000 with 500 and 300 open, the same line gives 300 plus 180, or 480.
    if (valorCheio)
      for (std::size_t i = 0; i < Vencimentos.size(); ++i) alvo->Valor += RoundFloat(2, valor);
    else
      alvo->Valor += Parcela(Vencimentos, valor, Numero(query, u"CRE_Valor"));
  }
}

void CarregaRateios(const String& Empresa, const String& CRE_Codigo, const TArrayVencimentosCRE& Vencimentos,
                    TArrayRateiosReceitasCRE& Rateios) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // The two halves exclude each other. The first gives one row from the receivable itself when it
  // names both class and centre; the second gives the RRR rows when it names neither. That is why
  // union all cannot bring the same revenue in twice. Both halves must keep their columns in the
  // same order, as the names come from the first.
  TNqQuery* query = AbreDoReceber(
      holder,
      u"select CRE.EST_Codigo, EST.Nome as EST_Nome, CRE.CRS_Codigo, CRS.Nome as CRS_Nome, CRE.CRD_Codigo, CRD.Nome "
      u"as CRD_Nome, CRE.Valor, CRE.Obs, CRE.Valor as CRE_Valor from CRE left join EST on EST.EMP_Codigo = "
      u"CRE.EMP_Codigo and EST.Codigo = CRE.EST_Codigo left join CRS on CRS.EMP_Codigo = CRE.EMP_Codigo and "
      u"CRS.Codigo = CRE.CRS_Codigo left join CRD on CRD.EMP_Codigo = CRE.EMP_Codigo and CRD.Codigo = CRE.CRD_Codigo "
      u"where CRE.EMP_Codigo = :EMP_Codigo and CRE.Codigo = :CRE_Codigo and CRE.CRD_Codigo <> '' and "
      u"CRE.CRS_Codigo <> '' "
      u"union all "
      u"select RRR.EST_Codigo, EST.Nome, RRR.CRS_Codigo, CRS.Nome, RRR.CRD_Codigo, CRD.Nome, RRR.Valor, RRR.Obs, "
      u"CRE.Valor from RRR join CRE on CRE.EMP_Codigo = RRR.EMP_Codigo and CRE.Codigo = RRR.CRE_Codigo left join EST "
      u"on EST.EMP_Codigo = RRR.EMP_Codigo and EST.Codigo = RRR.EST_Codigo left join CRS on CRS.EMP_Codigo = "
      u"RRR.EMP_Codigo and CRS.Codigo = RRR.CRS_Codigo left join CRD on CRD.EMP_Codigo = RRR.EMP_Codigo and "
      u"CRD.Codigo = RRR.CRD_Codigo where RRR.EMP_Codigo = :EMP_Codigo and RRR.CRE_Codigo = :CRE_Codigo and "
      u"coalesce(CRE.CRD_Codigo, '') = '' and coalesce(CRE.CRS_Codigo, '') = ''",
      Empresa, CRE_Codigo);
  query->Open();
  for (; !query->Eof(); query->Next()) {
    const String estabelecimento = Campo(query, u"EST_Codigo");
    const String centro = Campo(query, u"CRS_Codigo");
    const String receita = Campo(query, u"CRD_Codigo");
    TRateiosReceitasCRE* alvo = nullptr;
    // One row per establishment, result centre and revenue class; further rows with the same three
    // codes only add to its value, and the names and note stay those of the first.
    for (const auto& existente : Rateios)
      if (existente->EST_Codigo == estabelecimento && existente->CRS_Codigo == centro &&
          existente->CRD_Codigo == receita) {
        alvo = existente.get();
        break;
      }
    if (alvo == nullptr) {
      auto novo = std::make_unique<TRateiosReceitasCRE>();
      novo->CRE_Codigo = CRE_Codigo;
      novo->EST_Codigo = estabelecimento;
      novo->EST_Nome = Campo(query, u"EST_Nome");
      novo->CRD_Codigo = receita;
      novo->CRD_Nome = Campo(query, u"CRD_Nome");
      novo->CRS_Codigo = centro;
      novo->CRS_Nome = Campo(query, u"CRS_Nome");
      novo->Obs = Campo(query, u"Obs");
      alvo = novo.get();
      Rateios.push_back(std::move(novo));
    }
    // Scaled to the open balance like the services. For a receivable that names its own class and
    // centre, Valor equals CRE_Valor, so with 500 open of 1000 the row gets 500.
    alvo->Valor += Parcela(Vencimentos, Numero(query, u"Valor"), Numero(query, u"CRE_Valor"));
  }
}

void CarregaItens(const String& Empresa, const String& CRE_Codigo, bool Comissoes,
                  const TArrayVencimentosCRE& Vencimentos, TArrayItensCRE& Itens, String& Aviso) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  TNqQuery* query = AbreDoReceber(
      holder,
      u"select ICR.Sequencial, ICR.PRO_Codigo, PRO.Nome as PRO_Nome, ICR.Quantidade, ICR.Valor, ICR.CFOP_Codigo, "
      u"ICR.STA_Codigo, ICR.STB_Codigo, ICR.STBSN_Codigo, ICR.AliquotaICMS, ICR.AliquotaIPI, ICR.Unidade, "
      u"ICR.CompDescricao, ICR.AliqICMSSubst, ICR.BaseICMSSubst, ICR.ValorICMSSubst, ICR.Desconto, ICR.Frete, "
      u"ICR.TVI_Codigo, coalesce(CRE.Valor, 0) - coalesce(CRE.IRRF, 0) - coalesce(CRE.ISS, 0) - "
      u"coalesce(CRE.PISCOFINSCSL, 0) - coalesce(CRE.INSS, 0) + coalesce(CRE.ValorICMSSubst, 0) + "
      u"coalesce(CRE.ValorIPI, 0) as CRE_Valor from ICR join CRE on CRE.EMP_Codigo = ICR.EMP_Codigo and CRE.Codigo = "
      u"ICR.CRE_Codigo left join PRO on PRO.EMP_Codigo = ICR.EMP_Codigo and PRO.Codigo = ICR.PRO_Codigo left join "
      u"CFOP on CFOP.Codigo = ICR.CFOP_Codigo left join STA on STA.Codigo = ICR.STA_Codigo left join STB on "
      u"STB.Codigo = ICR.STB_Codigo where ICR.EMP_Codigo = :EMP_Codigo and ICR.CRE_Codigo = :CRE_Codigo order by "
      u"ICR.Sequencial",
      Empresa, CRE_Codigo);
  query->Open();
  // As with the services, a receivable without items gets no standard item and needs no PRO_RENEG
  // setting.
  if (query->Eof()) return;

  if (ConfiguracaoEmpresaLigada(u"ESPECSERPRORENEG")) {
    const String produto = ConfiguracaoEmpresaTexto(u"PRO_RENEG");
    // Leaves RenegociaCRE as an exception too, before anything is written.
    if (produto.empty()) throw EExpected(u"Item Padrão para a renegociação não configurado.");
    auto padrao = std::make_unique<TItensCRE>();
    padrao->EMP_Codigo = Empresa;
    padrao->CRE_Codigo = CRE_Codigo;
    padrao->Sequencial = 1;
    padrao->PRO_Codigo = produto;
    padrao->PRO_Nome = NomeProduto(Empresa, produto);
    padrao->CFOP_Codigo = ConfiguracaoEmpresaTexto(u"CFOP");
    padrao->STA_Codigo = ConfiguracaoEmpresaTexto(u"STA");
    padrao->STB_Codigo = ConfiguracaoEmpresaTexto(u"STB");
    padrao->Unidade = UnidadeProduto(Empresa, produto);
    // Unlike the standard service, only the last loaded instalment's balance.
    if (!Vencimentos.empty()) padrao->Valor += Vencimentos.back()->Valor;
    padrao->Quantidade = 1;
    if (Comissoes) {
      Aviso.clear();
      bool unica = true;
      String vendedor;
      double percentual = 0;
      // Same rule as for the standard service, but counted per item in CIR: differing percentages
      // for one seller on one item leave the line without commission and set Aviso.
      if (ComissoesDistintas(Empresa, CRE_Codigo, u"CIR", u"ICR_Sequencial", unica, vendedor, percentual)) {
        if (!unica) {
          Aviso = kAvisoComissoes;
        } else {
          bool possui = false;
          for (const auto& comissao : padrao->Comissionados) possui = possui || comissao->VRP_Codigo == vendedor;
          if (!possui) {
            padrao->Comissionados.push_back(
                NovaComissao<TComissionadosICR>(Empresa, CRE_Codigo, vendedor, 1, percentual));
            padrao->Comissionados.back()->PRO_Codigo = produto;
            padrao->Comissionados.back()->ICR_Sequencial = 1;
          }
        }
      }
    }
    Itens.push_back(std::move(padrao));
    return;
  }

  // Items are copied one by one: they are not merged as services are, and both quantity and value
  // stay as stored, not scaled to the open balance.
  for (; !query->Eof(); query->Next()) {
    auto item = std::make_unique<TItensCRE>();
    item->EMP_Codigo = Empresa;
    item->CRE_Codigo = CRE_Codigo;
    // Numbers close up: old items 1 and 3 become 1 and 2.
    item->Sequencial = static_cast<int>(Itens.size()) + 1;
    item->PRO_Codigo = Campo(query, u"PRO_Codigo");
    item->PRO_Nome = Campo(query, u"PRO_Nome");
    item->CFOP_Codigo = Campo(query, u"CFOP_Codigo");
    item->STA_Codigo = Campo(query, u"STA_Codigo");
    item->STB_Codigo = Campo(query, u"STB_Codigo");
    item->STBSN_Codigo = Campo(query, u"STBSN_Codigo");
    item->AliquotaICMS = Numero(query, u"AliquotaICMS");
    item->AliquotaIPI = Numero(query, u"AliquotaIPI");
    item->Unidade = Campo(query, u"Unidade");
    item->CompDescricao = Campo(query, u"CompDescricao");
    item->AliqICMSSubst = Numero(query, u"AliqICMSSubst");
    item->BaseICMSSubst = Numero(query, u"BaseICMSSubst");
    item->ValorICMSSubst = Numero(query, u"ValorICMSSubst");
    item->Valor = Numero(query, u"Valor");
    item->Frete = Numero(query, u"Frete");
    item->TVI_Codigo = Campo(query, u"TVI_Codigo");
    item->Quantidade = Numero(query, u"Quantidade");
    if (Comissoes) {
      // Read by the old item number, still in the query, and then moved to the new number in the
      // loop below.
      CarregaComissoes(Empresa, CRE_Codigo, u"CIR", u"ICR_Sequencial", Inteiro(query, u"Sequencial"),
                       item->Comissionados);
      for (auto& comissao : item->Comissionados) {
        comissao->PRO_Codigo = item->PRO_Codigo;
        comissao->ICR_Sequencial = item->Sequencial;
      }
    }
    Itens.push_back(std::move(item));
  }
}

// The apportionment rows IncluirCRE writes.
std::unique_ptr<TNqTempTable> TabelaRateios(const TArrayRateiosReceitasCRE& Rateios) {
  // Created without an owner, so the returned pointer alone frees it. The fields must be defined
  // before Open, and the table must be open before rows are appended.
  auto tabela = std::make_unique<TNqTempTable>(nullptr);
  for (const char16_t* campo : {u"EST_Codigo", u"CRS_Codigo", u"CRD_Codigo"})
    tabela->AddField(campo, TNqFieldType::ftString, 20, false);
  tabela->AddField(u"Valor", TNqFieldType::ftFloat, 0, false);
  tabela->AddField(u"Obs", TNqFieldType::ftBlob, 0, false);
  tabela->Open();
  for (const auto& rateio : Rateios) {
    tabela->Append();
    tabela->FieldByName(u"EST_Codigo")->SetAsString(rateio->EST_Codigo);
    tabela->FieldByName(u"CRS_Codigo")->SetAsString(rateio->CRS_Codigo);
    tabela->FieldByName(u"CRD_Codigo")->SetAsString(rateio->CRD_Codigo);
    tabela->FieldByName(u"Valor")->SetAsFloat(rateio->Valor);
    tabela->FieldByName(u"Obs")->SetAsString(rateio->Obs);
    tabela->Post();
  }
  return tabela;
}

}  // namespace

// Only Aviso is cleared here; the lists are appended to, so the caller must pass them empty or old
// content would enter the sums and the numbering. No data is changed in the database.
void CarregaCRERenegociacao(const String& Empresa, const String& CRE_Codigo, int SequencialVencimento,
                            const String& RegimeComissao, TArrayVencimentosCRE& Vencimentos,
                            TArrayServicosCRE& Servicos, TArrayItensCRE& Itens, TArrayRateiosReceitasCRE& Rateios,
                            String& Aviso) {
  Aviso.clear();
  // The order of the kinds decides which instalment comes first: due dates are sorted within a
  // kind, not across them, so an open D instalment precedes an H one that falls due earlier.
  for (const Char* tipo : {u"D", u"H", u"C"})
    CarregaVencimentos(Empresa, CRE_Codigo, SequencialVencimento, tipo, Vencimentos);
  // Commissions are carried over only under regime P; under any other value the new lines have
  // none and Aviso stays empty.
  const bool comissoes = RegimeComissao == u"P";
  CarregaServicos(Empresa, CRE_Codigo, comissoes, Vencimentos, Servicos, Aviso);
  CarregaRateios(Empresa, CRE_Codigo, Vencimentos, Rateios);
  CarregaItens(Empresa, CRE_Codigo, comissoes, Vencimentos, Itens, Aviso);
}

// Writes the receivable first, then its items, services and instalments, all under the code drawn
// here. It opens no transaction of its own: RenegociaCRE runs it in one unit with the cancelling
// of the old instalments. NovosVencimentos must come in empty, as its size numbers the new
// instalments and decides the warning.
void GravaCRERenegociacao(const String& Empresa, const String& Estabelecimento, const String& Cliente, bool AnoMes,
                          TDateTime DataEmissao, const TArrayVencimentosCRE& Vencimentos,
                          const TArrayRateiosReceitasCRE& Rateios, const TArrayItensCRE& Itens,
                          const TArrayServicosCRE& Servicos, const String& Documento, const String& Receita,
                          const String& CentroResultado, TStringList& Mensagens, TArrayVencimentosCRE& NovosVencimentos,
                          String& NovoCodigo) {
  String lista;
  double total = 0;
  for (const auto& vencimento : Vencimentos) {
    if (vencimento->CRE_Codigo.empty()) continue;
    if (!lista.empty()) lista += u", \r\n";
    // Gives entries such as A1/2/D- followed by the due date, which go into the new receivable's
    // note so that its origin can be read there.
    lista += vencimento->CRE_Codigo + u"/" + IntToStr(vencimento->SequencialVencimento) + u"/" +
             vencimento->TipoVencimento + u"-" + FormatDateTime(u"dd/mm/yyyy", vencimento->DataVencimento);
    // RenegociaCRE has already put the charges into the first instalment, so this total includes
    // them: a balance of 1000 with interest 50, fine 20 and discount 10 is stored as 1060.
    total += vencimento->Valor;
  }

  String codigo;
  ProximoCodigoCRE(Empresa, AnoMes, codigo, DataEmissao);
  NovoCodigo = codigo;

  // An apportioned receivable names no class or centre of its own: its rows go in with the
  // record, which refuses a receivable with neither.
  const bool rateado = !Rateios.empty() && (Rateios.back()->EST_Codigo != Estabelecimento ||
                                            Rateios.back()->CRD_Codigo != Receita ||
                                            Rateios.back()->CRS_Codigo != CentroResultado);
  // Held in a local because IncluirCRE gets only the raw pointer: the table must live until that
  // call returns. Null when the receivable is not apportioned.
  const std::unique_ptr<TNqTempTable> rateios = rateado ? TabelaRateios(Rateios) : nullptr;
  IncluirCRE(Empresa, codigo, Estabelecimento, Cliente, CentroResultado, Receita, Documento, u"M",
             u"Contas a Receber gerado pela renegociação dos vencimentos: " + lista, DataEmissao, total, 0, 0, 0, 0, 0,
             0, 0, 0, 0, 0, 0, 0, 0, 0, 1, rateios.get(), String(), String(), 0, 0, String(), 0);

  // The lines are counted afresh, and each commission is written with the same counter, which
  // keeps it tied to its line whatever Sequencial the item came with.
  int numero = 0;
  for (const auto& item : Itens) {
    ++numero;
    IncluirICR(Empresa, codigo, numero, item->PRO_Codigo, item->CFOP_Codigo, item->STA_Codigo, item->STB_Codigo,
               item->STBSN_Codigo, item->Unidade, item->CompDescricao, String(), String(), String(), item->TVI_Codigo,
               item->Quantidade, item->Valor, item->AliquotaICMS, item->AliquotaIPI, item->AliqICMSSubst,
               item->BaseICMSSubst, item->ValorICMSSubst, 0, 0, 0);
    for (const auto& comissao : item->Comissionados)
      IncluirCIR(Empresa, codigo, comissao->VRP_Codigo, numero, comissao->Percentual, comissao->Sequencial);
  }

  // Services are numbered on their own from 1, apart from the items.
  numero = 0;
  for (const auto& servico : Servicos) {
    ++numero;
    IncluirSCR(Empresa, codigo, servico->SER_Codigo, servico->MDS_Codigo, servico->Valor, numero, String(),
               servico->QtdServicos, 0, false, 0, String(), 0, 0, 0, 0, 0);
    for (const auto& comissao : servico->Comissionados)
      IncluirCSR(Empresa, codigo, comissao->VRP_Codigo, comissao->Percentual, numero, comissao->Sequencial);
  }

  // Instalments with the same due date and kind become one: two of 100 and 50 give one of 150.
  // Only the value is added; the charges, COB_Codigo and TDC_Codigo stay those of the first of the
  // group.
  for (const auto& vencimento : Vencimentos) {
    TVencimentosCRE* mesmo = nullptr;
    for (const auto& novo : NovosVencimentos)
      if (novo->DataVencimento == vencimento->DataVencimento && novo->TipoVencimento == vencimento->TipoVencimento) {
        mesmo = novo.get();
        break;
      }
    if (mesmo != nullptr) {
      mesmo->Valor += vencimento->Valor;
      continue;
    }
    auto novo = std::make_unique<TVencimentosCRE>();
    novo->EMP_Codigo = Empresa;
    novo->CRE_Codigo = codigo;
    // Taken before the instalment is added, so the numbers start at 1.
    novo->SequencialVencimento = static_cast<int>(NovosVencimentos.size()) + 1;
    novo->DataVencimento = vencimento->DataVencimento;
    novo->TipoVencimento = vencimento->TipoVencimento;
    novo->TDC_Codigo = vencimento->TDC_Codigo;
    novo->COB_Codigo = vencimento->COB_Codigo;
    novo->Valor = vencimento->Valor;
    novo->JurosRenegociacao = vencimento->JurosRenegociacao;
    novo->MultaRenegociacao = vencimento->MultaRenegociacao;
    novo->DescontoRenegociacao = vencimento->DescontoRenegociacao;
    novo->DescontoPrevisto = vencimento->DescontoPrevisto;
    NovosVencimentos.push_back(std::move(novo));
  }
  // This text also changes what RenegociaCRE answers: with any message present it returns the
  // messages and not the new code, although the receivable is stored.
  if (NovosVencimentos.size() > 1)
    Mensagens.Add(u"- Foi gerado mais de um vencimento para o Contas a Receber: " + codigo + u", pois os\r\n" +
                  u"Contas a Receber originais possuiam vencimentos em datas diferentes.");

  // Written only after the merge is complete, since a later instalment can still add to the value
  // of an earlier one.
  for (const auto& novo : NovosVencimentos)
    IncluirVDR(Empresa, codigo, novo->COB_Codigo, novo->TDC_Codigo, novo->DataVencimento, 0, 0, novo->Valor,
               novo->Valor, novo->SequencialVencimento, String(), String(), 0, novo->DescontoPrevisto, String(), 0, 0);
}

// Cancels each old instalment and links it to each new one through IncluirCRR, then writes a
// single audit row for the whole renegotiation. It relies on Novos as filled by
// GravaCRERenegociacao, so it must run after it and in the same unit.
void AuditaRenegociacao(const String& Empresa, const TArrayVencimentosCRE& Renegociados,
                        const TArrayVencimentosCRE& Novos, const String& Observacao, TDateTime Data) {
  String texto = u"[Dados]";
  int k = 0;
  for (const auto& antigo : Renegociados) {
    if (antigo->CRE_Codigo.empty()) continue;
    // Declared inside the loop so that each instalment starts from 0. The cancelling passes its
    // result back through it, and every link row of this instalment needs that value, so the
    // cancelling must come first.
    int cancelado = 0;
    CancelaVencimentoCRE(Empresa, antigo->CRE_Codigo, antigo->SequencialVencimento, antigo->TipoVencimento, Data,
                         Observacao, cancelado);
    for (const auto& novo : Novos) {
      // Runs on across both loops and is not restarted for each old instalment: two old and two
      // new ones give links 1 to 4. New entries skipped for want of a code are counted as well.
      ++k;
      if (novo->CRE_Codigo.empty()) continue;
      IncluirCRR(Empresa, novo->CRE_Codigo, antigo->CRE_Codigo, k, novo->SequencialVencimento, cancelado,
                 novo->TipoVencimento, antigo->TipoVencimento, novo->JurosRenegociacao, novo->DescontoRenegociacao,
                 novo->MultaRenegociacao);
      // Each link adds an origin line and a destination line, so an old instalment appears once
      // for each new one it was linked to.
      texto += u"\r\nVencimentos renegociados(Origem): " + antigo->CRE_Codigo + u"/" +
               IntToStr(antigo->SequencialVencimento) + u"/" + antigo->TipoVencimento;
      texto += u"\r\nVencimentos renegociados(Destino): " + novo->CRE_Codigo + u"/" +
               IntToStr(novo->SequencialVencimento) + u"/" + novo->TipoVencimento;
    }
  }
  // Filed under the first new receivable's code, or under an empty one when there are no new
  // instalments.
  InsereAuditoria(Empresa, UsuarioSessao(), u"RENCRE", u"I", texto, Novos.empty() ? String() : Novos[0]->CRE_Codigo,
                  String(SistemaAuditoria), 6);
}

// The tests run in a fixed order and the first that fails sets Motivo and ends the check; on
// success Motivo is left as it came. SequencialVencimento 0 asks about the receivable as a whole
// and skips the tests on a single instalment.
bool PodeRenegociarCRE(const String& Empresa, const String& CRE_Codigo, int SequencialVencimento, String& Motivo) {
  const IPtr<IAutoQuery> holder = NewAutoQuery();
  const auto encontra = [&](const String& SQL) {
    TNqQuery* query = AbreDoReceber(holder, SQL, Empresa, CRE_Codigo);
    // The tests share this helper, but only some of their queries name an instalment; binding the
    // number without this look would ask the others for a parameter they lack.
    if (query->Params()->FindParam(u"VDR_SEQUENCIAL") != nullptr)
      query->ParamByName(u"VDR_SEQUENCIAL")->SetAsInteger(SequencialVencimento);
    query->Open();
    return query;
  };

  // First, because the later tests assume the receivable exists: for an unknown code their empty
  // results would lead to a misleading reason.
  if (encontra(u"select CODIGO from CRE where CRE.EMP_Codigo =:EMP_Codigo and CRE.Codigo =:CRE_Codigo")->Eof()) {
    Motivo = u"Contas a Receber não encontrado. CRE: " + EscapeControlCharacters(CRE_Codigo, u"|");
    return false;
  }
  // Either setting is enough; the refusal comes only when both are off.
  if (!ConfiguracaoEmpresaLigada(u"COBRATEARSER") && !ConfiguracaoEmpresaLigada(u"ESPECSERPRORENEG")) {
    Motivo = u"É necessário realizar a configuração do comportamento padrão de renegociação no Brumel QP.\r\n"
             u" - Para ratear o valor entre os itens/serviços existentes, marque a configuração em \r\n" +
             QuotedStr(u"Utilitários - Configuração - Financeiro - Contas a Receber - Renegociação - Ratear juros, "
                       u"multa e desconto entre os serviços gerados na renegociacao.") +
             u"\r\n - Para utilizar um item/serviço padrão para a renegociação, preencha corretamente as "
             u"configurações em \r\n" +
             QuotedStr(u"Utilitários - Configuração - Financeiro - Contas a Receber - Renegociação - Utilizar "
                       u"Serviço/Item configurado para a renegociação.");
    return false;
  }
  if (SemVencimentosAtivos(Empresa, CRE_Codigo)) {
    Motivo = u"Contas a Receber cancelado não pode ser renegociado. CRE: " + EscapeControlCharacters(CRE_Codigo, u"|");
    return false;
  }
  if (SequencialVencimento != 0) {
    // Finds no row for a cancelled instalment, and likewise none for a number that VDR does not
    // have; both get the same reason.
    if (encontra(u"select VDR.EMP_Codigo from VDR where VDR.EMP_Codigo = :EMP_Codigo and VDR.CRE_Codigo = "
                 u":CRE_Codigo and VDR.DtCancel is null and VDR.SEQUENCIAL = :VDR_SEQUENCIAL")
            ->Eof()) {
      Motivo = u"Vencimento cancelado não pode ser renegociado. CRE: " + EscapeControlCharacters(CRE_Codigo, u"|");
      return false;
    }
    // Quitado can be read without testing for an empty result, because the test above has just
    // shown that the row exists.
    if (encontra(u"select VDR.Quitado from VDR where VDR.EMP_Codigo = :EMP_Codigo and VDR.CRE_Codigo = :CRE_Codigo "
                 u"and VDR.SEQUENCIAL = :VDR_SEQUENCIAL")
            ->FieldByName(u"Quitado")
            ->AsInteger() == 1) {
      Motivo = u"Vencimento quitado não pode ser renegociado. CRE:" + EscapeControlCharacters(CRE_Codigo, u"|");
      return false;
    }
  }
  // The subqueries match by receivable, not by instalment, so one VHR or VCR row, even a cancelled
  // one, brings the count to 0: three VDR rows and one cheque are refused. A receivable without
  // VDR rows also counts 0. The count itself always yields one row, so the field can be read at
  // once.
  if (encontra(u"select count(vdr.cre_codigo) as Quantos from vdr  where vdr.emp_codigo = :EMP_Codigo  and "
               u"vdr.cre_codigo = :CRE_Codigo  and not exists (select vhr.cre_codigo from vhr where vhr.emp_codigo = "
               u"vdr.emp_codigo and vhr.cre_codigo = vdr.cre_codigo)   and not exists (select vcr.cre_codigo from vcr "
               u"where vcr.emp_codigo = vdr.emp_codigo and vcr.cre_codigo = vdr.cre_codigo) ")
          ->FieldByName(u"Quantos")
          ->AsInteger() == 0) {
    Motivo = u"Contas a Receber com vencimentos de cheque ou cartão não podem ser renegociados. CRE: " +
             EscapeControlCharacters(CRE_Codigo, u"|");
    return false;
  }
  return true;
}

// Answers with text in every case: the reason for a refusal, the messages of a renegotiation that
// was stored, or, when there are none, the code of the new receivable. Errors raised while loading
// or writing are not turned into text; only those of the spreading of charges are.
String RenegociaCRE(const String& Empresa, const String& CRE_Codigo, TDateTime DataVencimento,
                    int SequencialVencimento, double Juros, double Multa, double Desconto) {
  // Lives until the function returns, so it covers the checks and the loading as well as the
  // writes.
  const TEscopoDeEscrita escopo(TRotinaDeEscrita::Renegociacao);
  TStringList mensagens;
  String motivo;
  // Must come before the load, which reads only what is open and would not tell why nothing was
  // found.
  if (!PodeRenegociarCRE(Empresa, CRE_Codigo, SequencialVencimento, motivo)) {
    mensagens.Add(motivo);
    return mensagens.Text();
  }

  TArrayVencimentosCRE vencimentos, novos;
  TArrayServicosCRE servicos;
  TArrayItensCRE itens;
  TArrayRateiosReceitasCRE rateios;
  String aviso;
  CarregaCRERenegociacao(Empresa, CRE_Codigo, SequencialVencimento, ConfiguracaoEmpresaTexto(u"REGIMEPGTOCOMIS"),
                         vencimentos, servicos, itens, rateios, aviso);
  // Every open instalment may have been settled in full while the rest are cancelled.
  if (vencimentos.empty()) {
    mensagens.Add(u"Contas a Receber sem vencimentos em aberto para renegociar. CRE: " +
                  EscapeControlCharacters(CRE_Codigo, u"|"));
    return mensagens.Text();
  }

  const IPtr<IAutoQuery> holder = NewAutoQuery();
  // Read before the unit starts and kept open through it: its fields feed GravaCRERenegociacao,
  // and its connection is the one the unit runs on.
  TNqQuery* receber = AbreDoReceber(holder,
                                    u"select EST_CODIGO, CLI_Codigo, DtEmissao, Documento, CRD_CODIGO, CRS_CODIGO from "
                                    u"CRE where CRE.EMP_Codigo = :EMP_Codigo and CRE.Codigo = :CRE_Codigo",
                                    Empresa, CRE_Codigo);
  receber->Open();

  // A reference into the list, valid because no instalment is added or removed from here on.
  TVencimentosCRE& primeiro = *vencimentos.front();
  // Can be negative when the discount exceeds interest and fine; the lines then shrink. Interest
  // 50, fine 20 and discount 10 give 60.
  const double acrescimo = Juros + Multa - Desconto;
  try {
    // The share of each line in the first instalment's balance.
    const auto rateia = [&](double& Valor) {
      // The division is guarded by hand because in ordinary floating point it would quietly give
      // infinity or NaN, which would then be stored as a value. The two exceptions tell zero over
      // zero from a nonzero value over zero, and the catch below turns either into the answer.
      // Without items or services the test never runs.
      if (primeiro.Valor == 0) {
        if (Valor * 100 == 0) throw EInvalidOp(u"Invalid floating point operation");
        throw EZeroDivide(u"Floating point division by zero");
      }
      // With one instalment of 1000 and charges of 60, a line of 300 is 30 percent of the balance
      // and gets 18, ending at 318.
      Valor = Valor + acrescimo * (Valor * 100 / primeiro.Valor) / 100;
    };
    // Items and services are each spread over the same base, so primeiro.Valor must not change
    // until both loops are done.
    for (auto& item : itens) rateia(item->Valor);
    for (auto& servico : servicos) rateia(servico->Valor);
  } catch (const Exception& e) {
    // Returning here leaves the database untouched: so far only the lists in memory have changed.
    mensagens.Add(e.Message());
    return mensagens.Text();
  }
  // The charges are noted on the first instalment alone. GravaCRERenegociacao copies them to the
  // new one made from it, and AuditaRenegociacao writes them into the link rows.
  primeiro.JurosRenegociacao = Juros;
  primeiro.MultaRenegociacao = Multa;
  primeiro.DescontoRenegociacao = Desconto;
  primeiro.DescontoPrevisto = 0;
  // Only now, after the lines were spread over the old balance: 1000 becomes 1060 with the charges
  // above.
  primeiro.Valor = primeiro.Valor + Juros + Multa - Desconto;
  // Only the first instalment gets the new date; the others keep theirs. Those whose dates differ
  // therefore become separate new instalments, which brings the warning about more than one.
  primeiro.DataVencimento = DataVencimento;

  const TDateTime hoje = DataHoraServidor(true);
  String novoCodigo;
  // One unit on the current connection (the one the receivable was read on).
  TEntityDataModule::ComoUmaUnidade(receber, [&] {
    // Fills novos, which the next call needs. The two belong in one unit: a new receivable stored
    // without the old instalments being cancelled would leave the same debt open twice.
    GravaCRERenegociacao(Empresa, Campo(receber, u"EST_CODIGO"), Campo(receber, u"CLI_Codigo"),
                         ConfiguracaoEmpresaLigada(u"UTILIZARMESANO"),
                         receber->FieldByName(u"DtEmissao")->AsDateTime(), vencimentos, rateios, itens, servicos,
                         Campo(receber, u"Documento"), Campo(receber, u"CRD_CODIGO"), Campo(receber, u"CRS_CODIGO"),
                         mensagens, novos, novoCodigo);
    // Gets the old instalments with their original codes and numbers; their values and the first
    // date were changed above, but the cancelling goes by code, number and kind only.
    AuditaRenegociacao(Empresa, vencimentos, novos, u"Título Renegociado no contas a receber " + CRE_Codigo, hoje);
  });

  // The list is not empty here: at least one old instalment was loaded, and the first one always
  // makes a new one.
  if (Trim(mensagens.Text()).empty()) return novos.front()->CRE_Codigo;
  return mensagens.Text();
}
