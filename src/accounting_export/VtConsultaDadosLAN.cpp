/*
 * Builds the SQL for financial postings and for transfers between accounts, and turns the rows
 * into provisions. Both readers work alike: the filter's fields become a where clause, each row
 * fills a new provision, its accounts are mapped and it is handed to the caller's list. Postings
 * need two further selects each for their allocations, which find their posting through the
 * filter's Codigo, set by the reader on each row. The INTEGRACHEQUES setting narrows the main
 * select of both.
 */
#include "accounting_export/VtConsultaDadosLAN.h"

#include <memory>

#include "accounting_export/VtMapeamentoContabil.h"
#include "accounting_export/VtProvisoesExpXW.h"
#include "facade/VtModulos.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/system/NqSqlLiterals.h"
#include "framework/system/NqUtils.h"

// ---- financial postings

TFiltroLAN::TFiltroLAN() {
  NomeTabela = u"LAN";
  TabelaRateios = u"RDL";
  CampoData = u"Data";
}

String TFiltroLAN::GetSQLProvisaoLAN() const {
  String where;
  AdicionaFiltro(where, GetFiltroEmpresa());
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroConta());
  AdicionaFiltro(where, GetFiltroCodigo(u"LAN"));
  AdicionaFiltro(where, GetFiltroJaExportado());
  AdicionaFiltro(where, GetFiltroExportacao());
  // The parentheses are needed because other conditions are joined with and, which binds tighter
  // than or. This condition is added whatever the filter holds, so the where clause is never
  // empty.
  AdicionaFiltro(where, ConfiguracaoEmpresaLigada(u"INTEGRACHEQUES")
                            ? u"(LAN.Origem = 'M' or LAN.Origem = 'I')"
                            : u"(LAN.Origem = 'M' or LAN.Origem = 'I' or LAN.Origem = 'A')");
  String sql =
      u"select LAN.Codigo, LAN.Data as DtEmissao, LAN.Sequencial, LAN.CRD_Codigo, CRD.ContaContabil,\r\n"
      u"       LAN.CON_Codigo, LAN.EST_Codigo, LAN.Valor, LAN.Historico, LAN.Natureza, LAN.CRS_Codigo,\r\n"
      u"       LAN.HIS_CODIGO, LAN.ORIGEM, EST.NOME as EST_Nome, CON.NOME as CON_Nome, CRS.NOME as CRS_Nome,\r\n"
      u"       CRD.Nome as CRD_Nome\r\n"
      u"from LAN\r\n"
      u"  left join CRD on LAN.EMP_Codigo = CRD.EMP_Codigo and LAN.CRD_Codigo = CRD.Codigo\r\n"
      u"  left join EST on LAN.EMP_Codigo = EST.EMP_Codigo and LAN.EST_Codigo = EST.Codigo\r\n"
      u"  left join CON on LAN.EMP_Codigo = CON.EMP_Codigo and LAN.CON_Codigo = CON.Codigo\r\n"
      u"  left join CRS on LAN.EMP_Codigo = CRS.EMP_Codigo and LAN.CRS_Codigo = CRS.Codigo\r\n"
      u"where " + where;
  // With only 01 selected, a posting of 02 that allocates a part to 01 still passes. The exists
  // keeps it to one row however many allocations match, where a join would repeat it.
  if (EST_Selector > 0)
    sql += u"\r\n  and (LAN.EST_Codigo in" + GetSubSelectEstabelecimentos() +
           u" or exists (select RDL.est_codigo from rdl where RDL.emp_codigo = LAN.emp_codigo and RDL.lan_codigo = "
           u"LAN.codigo and RDL.est_codigo in" + GetSubSelectEstabelecimentos() + u"))";
  return sql + u"\r\n order by 1, 2 ";
}

String TFiltroLAN::GetSQLRateiosLAN() const {
  return u"select RDL.EST_Codigo, RDL.CRS_Codigo, RDL.CRD_Codigo, RDL.VALOR, RDL.HISTORICO, RDL.CONTACONTABIL,\r\n"
         u"       RDL.NATUREZA\r\n"
         u"from RDL\r\n"
         u"where " + GetFiltroRateios() + u" order by valor desc";
}

// Allocations that differ only in class merge here: 60 and 40 with the same establishment, cost
// centre and nature come back as one row of 100.
String TFiltroLAN::GetSQLRateiosAgrupadosLAN() const {
  return u"select sum(RDL.Valor) as Valor, RDL.EST_Codigo, RDL.CRS_Codigo, RDL.Natureza\r\n"
         u"from RDL\r\n"
         u"where " + GetFiltroRateios() + u"\r\ngroup by RDL.EST_Codigo, RDL.CRS_Codigo, RDL.Natureza";
}

String TFiltroLAN::GetSQLSomaRateiosLAN() const {
  String where;
  AdicionaFiltro(where, GetFiltroEmpresa());
  AdicionaFiltro(where, GetFiltroPeriodo());
  AdicionaFiltro(where, GetFiltroExportacao());
  AdicionaFiltro(where, GetFiltroCodigo(u"LAN"));
  // Each sum is null, not 0, when the posting has no allocation of that nature. The coalesce makes
  // a null class and a blank one both count as none.
  return u"select LAN.Codigo, LAN.Valor,\r\n"
         u"       (select sum(RDL.Valor) from RDL where RDL.EMP_Codigo = LAN.EMP_Codigo and RDL.LAN_Codigo = LAN.Codigo\r\n"
         u"          and RDL.Natureza = 'E') as SomaEntrada,\r\n"
         u"       (select sum(RDL.Valor) from RDL where RDL.EMP_Codigo = LAN.EMP_Codigo and RDL.LAN_Codigo = LAN.Codigo\r\n"
         u"          and RDL.Natureza = 'S') as SomaSaida\r\n"
         u"from LAN\r\n"
         u"where (" + where +
         u")\r\n  and (LAN.Origem = 'M' or LAN.Origem = 'A') and coalesce(LAN.CRD_Codigo, '') = ''";
}

void TConsultaDadosLAN::PopulaListaProvisoesLAN(TListaProvisoesLAN& Lista) {
  PercorreRegistros(fFiltroLAN.GetSQLProvisaoLAN(), [&](TNqQuery& q) {
    auto provisao = std::make_unique<TProvisaoLAN>();
    TProvisaoLAN& p = *provisao;
    p.EST_Codigo = Texto(q, u"EST_Codigo");
    p.Codigo = Texto(q, u"Codigo");
    p.DtEmissao = q.FieldByName(u"DtEmissao")->AsDateTime();
    p.Valor = Numero(q, u"Valor");
    p.CON_Codigo = Texto(q, u"CON_Codigo");
    p.HIS_Codigo = Texto(q, u"HIS_Codigo");
    p.Origem = Texto(q, u"ORIGEM");
    p.CRS_Nome = Texto(q, u"CRS_Nome");
    p.CRD_Nome = Texto(q, u"CRD_Nome");
    p.EST_Nome = Texto(q, u"EST_Nome");
    p.CON_Nome = Texto(q, u"CON_Nome");
    p.OBS = Texto(q, u"Historico");
    p.SeqLancamento = q.FieldByName(u"Sequencial")->AsInteger();
    p.ValorLancamento = p.Valor;
    // Mapped from the financial account and establishment; the ContaContabil column of the select
    // belongs to the class and is not read here.
    p.ContaContabil = TMapeamentoContabil::GetMapeamentoContabil(p.CON_Codigo, p.EST_Codigo, tccCON);
    TMapeamentoContabil::PopulaContasContabeisProvisao(p);

    // A posting with a cost centre of its own gets one allocation for its whole value, so a
    // posting of 100 starts with one of 100. Rows read from RDL further down are appended to the
    // same list after it.
    if (!IsBlank(Texto(q, u"CRS_Codigo"))) {
      auto* rateio = p.ListaRateios.Add(new TRateioLAN);
      rateio->CRD_Codigo = Texto(q, u"CRD_Codigo");
      rateio->EST_Codigo = Texto(q, u"EST_Codigo");
      rateio->CRS_Codigo = Texto(q, u"CRS_Codigo");
      rateio->Natureza = Texto(q, u"Natureza");
      rateio->Valor = p.Valor;
      rateio->ValorLancamento = p.Valor;
      TMapeamentoContabil::PopulaContasContabeisRateio(*rateio);
    }
    // Must be set before the two allocation selects are built, as they pick their posting by it.
    // The postings' select is already built, so the change does not affect it; after the loop
    // Codigo keeps the last posting's code.
    fFiltroLAN.Codigo = p.Codigo;
    // Makes the row reader for either list. detalhado is captured by value because it ends with
    // the call to le, while lista refers to a list of p. The grouped select has no CRD_Codigo
    // column, hence the flag.
    const auto le = [&](TListaRateiosLAN& lista, bool detalhado) {
      return [&, detalhado](TNqQuery& r) {
        auto* rateio = lista.Add(new TRateioLAN);
        rateio->EST_Codigo = Texto(r, u"EST_Codigo");
        rateio->Valor = Numero(r, u"VALOR");
        rateio->Natureza = Texto(r, u"NATUREZA");
        rateio->CRS_Codigo = Texto(r, u"CRS_Codigo");
        if (detalhado) rateio->CRD_Codigo = Texto(r, u"CRD_Codigo");
        rateio->ValorLancamento = rateio->Valor;
        TMapeamentoContabil::PopulaContasContabeisRateio(*rateio);
      };
    };
    PercorreRegistros(fFiltroLAN.GetSQLRateiosAgrupadosLAN(), le(p.ListaRateiosAgrupados, false));
    p.AtualizaNaturezaEValorLancamento();
    PercorreRegistros(fFiltroLAN.GetSQLRateiosLAN(), le(p.ListaRateios, true));
    // Repeated because ListaRateios has only now received its RDL rows; the first call saw the
    // grouped list complete but not this one.
    p.AtualizaNaturezaEValorLancamento();
    // Until this point the unique_ptr frees the provision if a nested read or a mapping raises;
    // provisions added earlier stay in Lista.
    Lista.Add(provisao.release());
  });
}

// ---- transfers

TFiltroTCF::TFiltroTCF() {
  NomeTabela = u"TCF";
  CampoData = u"Data";
}

String TFiltroTCF::GetSQLProvisaoTCF() const {
  const bool cheques = ConfiguracaoEmpresaLigada(u"INTEGRACHEQUES");
  String selecao;
  AdicionaFiltro(selecao, GetFiltroExportacao());
  AdicionaFiltro(selecao, GetFiltroConta());
  AdicionaFiltro(selecao, GetFiltroJaExportado());
  if (Data > 0) AdicionaFiltro(selecao, u" DATA = " + DateToSQL(Data));
  if (Sequencial > 0) AdicionaFiltro(selecao, u" SEQUENCIAL = " + IntToSQL(Sequencial));
  // Either end is enough: with only 01 selected, a transfer from 02 to 01 passes and one from 02
  // to 03 does not.
  if (EST_Selector > 0)
    AdicionaFiltro(selecao, u" (TCF.EST_Origem in" + GetSubSelectEstabelecimentos() + u" or TCF.EST_Destino in" +
                                GetSubSelectEstabelecimentos() + u")");

  String sql =
      u"select Data, Sequencial, EST_Origem, EST_Destino, CON_Origem, CON_Destino, Valor, Historico, HIS_Codigo\r\n"
      u"from TCF\r\n";
  // This join and the ORT.ECH_Codigo condition below go together. The left join keeps transfers
  // without an ORT row, whose ECH_Codigo is then null, so the condition drops just those whose ORT
  // row names a cheque.
  if (cheques)
    sql += u"  left join ORT on TCF.EMP_Codigo = ORT.EMP_Codigo and TCF.Data = ORT.TCF_Data\r\n"
           u"    and TCF.Sequencial = ORT.TCF_Sequencial\r\n";
  String where = GetFiltroEmpresa();
  AdicionaFiltro(where, GetFiltroPeriodo());
  if (cheques) where += u" and ORT.ECH_Codigo is null ";
  AdicionaFiltro(where, selecao);
  return sql + u" where " + where;
}

void TConsultaDadosTCF::PopulaListaProvisoesTCF(TListaProvisoesTCF& Lista) {
  PercorreRegistros(fFiltroTCF.GetSQLProvisaoTCF(), [&](TNqQuery& q) {
    auto provisao = std::make_unique<TProvisaoTCF>();
    TProvisaoTCF& p = *provisao;
    p.DtEmissao = q.FieldByName(u"Data")->AsDateTime();
    p.SeqLancamento = q.FieldByName(u"Sequencial")->AsInteger();
    p.EST_Origem = Texto(q, u"EST_Origem");
    p.EST_Destino = Texto(q, u"EST_Destino");
    p.CON_Origem = Texto(q, u"CON_Origem");
    p.CON_Destino = Texto(q, u"CON_Destino");
    p.Valor = Numero(q, u"Valor");
    p.OBS = Texto(q, u"Historico");
    p.HIS_Codigo = Texto(q, u"HIS_Codigo");
    TMapeamentoContabil::PopulaContasContabeisTCF(p);
    p.CRS = ConfiguracaoEmpresaTexto(u"CRSTCFWSXWCONTABIL");
    Lista.Add(provisao.release());
  });
}
