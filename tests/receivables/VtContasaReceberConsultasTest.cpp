/*
 * Runs the receivable object's queries and bulk changes against a real database and compares the
 * returned text and the stored rows. Each test starts from the same seeded receivables, whose
 * document and slip numbers repeat on purpose across receivables and companies, so a missing
 * filter shows up as an extra code or a changed row. The look-ups by document or slip need no
 * loaded receivable. Cancelling and moving act on the one that Find loaded last, and report
 * refusals as text, with an empty string for success.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ContasaReceberFixture.h"
#include "framework/data/VtQuery.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

namespace {

// Receivables of company 01: A1 (document "nf-7") and A2 ("NF-7") of customer 000001, B1
// ("X") of company 02. A1 has plain instalments 1 (slip 111/1, settled), 2 (slip 222/1) and 3
// (slip 333/2), a cheque and a card instalment.
class ContasaReceberConsultas : public ContasaReceberFixture {
 protected:
  void SetUp() override {
    // Must come before the script: customers 000001 and 000002, which the tests rely on, are not
    // inserted here.
    ContasaReceberFixture::SetUp();
    // The near-duplicates matter: A2 carries slip 222/1 just as A1's instalment 2 does, and B1 has
    // A1's document in another company. The BVD row settles only 4 of the 10 of A1's instalment 1,
    // so "settled" here means partly paid, with QUITADO left unset.
    Script(
        "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DOCUMENTO) values ('01', 'A1', '01', '000001', "
        "'nf-7');"
        "insert into CRE (EMP_CODIGO, CODIGO, EST_CODIGO, CLI_CODIGO, DOCUMENTO) values ('01', 'A2', '01', '000001', "
        "'NF-7');"
        "insert into CRE (EMP_CODIGO, CODIGO, DOCUMENTO) values ('02', 'B1', 'nf-7');"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTVENC, NRBOLETO, IDBLOQUETE) values "
        "('01', 'A1', 1, 10, '2015-04-15', '111', 1);"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTVENC, NRBOLETO, IDBLOQUETE) values "
        "('01', 'A1', 2, 20, '2015-05-15', '222', 1);"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTVENC, NRBOLETO, IDBLOQUETE) values "
        "('01', 'A1', 3, 30, '2015-06-15', '333', 2);"
        "insert into VDR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR, DTVENC, NRBOLETO, IDBLOQUETE) values "
        "('01', 'A2', 1, 5, '2015-04-15', '222', 1);"
        "insert into BVD (EMP_CODIGO, VDR_CRE_CODIGO, VDR_SEQUENCIAL, SEQUENCIAL, VALOR) values ('01', 'A1', 1, 1, 4);"
        "insert into VHR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'A1', 1, 7);"
        "insert into VCR (EMP_CODIGO, CRE_CODIGO, SEQUENCIAL, VALOR) values ('01', 'A1', 1, 8)");
  }
};

TEST_F(ContasaReceberConsultas, CodesByDocumentInAnyLetterCaseAndBySlip) {
  // The order of the joined codes is not fixed, so both are accepted; B1 would appear here if the
  // company were not part of the search.
  const String byDocument = receivable_->GetCodigoWithDocumento(u"Nf-7");
  EXPECT_TRUE(byDocument == u"A1;A2" || byDocument == u"A2;A1") << StringToUtf8(byDocument);
  EXPECT_EQ(receivable_->GetCodigoWithDocumento(u"nf-8"), u"");
  EXPECT_EQ(receivable_->GetCodigoWithBoleto(u"333", 2), u"A1");
  // Number and id must both match: 333 exists only with id 2.
  EXPECT_EQ(receivable_->GetCodigoWithBoleto(u"333", 1), u"");
  // A value with a quote is bound, not pasted.
  EXPECT_EQ(receivable_->GetCodigoWithDocumento(u"x' or '1'='1"), u"");
}

TEST_F(ContasaReceberConsultas, CancellingTheOpenInstalmentsLeavesTheSettledOnesAndTheOtherKinds) {
  ASSERT_TRUE(receivable_->Find(u"A1"));
  // A settlement of 4 out of 10 is enough to keep instalment 1 from being cancelled; its slip is
  // named in the result while instalments 2 and 3 are still cancelled.
  EXPECT_EQ(receivable_->CancelaVencimentosDiversosEmAberto(EncodeDate(2015, 7, 1), u"Acordo"),
            u"Boletos que possuem baixas (Não foram cancelados): 111");
  EXPECT_EQ(Rows(u"VDR", u"CRE_Codigo || Sequencial, coalesce(DtCancel, '-') as C1, coalesce(MotCancel, '-') as C2"),
            u"A11|-|-\nA12|2015-07-01 00:00:00.0000|Acordo\nA13|2015-07-01 00:00:00.0000|Acordo\nA21|-|-");
  EXPECT_EQ(Committed("select count(*) from VHR where DTCANCEL is not null"), "0");
  EXPECT_EQ(Committed("select count(*) from VCR where DTCANCEL is not null"), "0");

  ASSERT_TRUE(receivable_->Find(u"A2"));
  EXPECT_EQ(receivable_->CancelaVencimentosDiversosEmAberto(EncodeDate(2015, 7, 2), u""), u"");
  // A12 and A13 from the first call plus A21 from this one; an empty reason does not stop the
  // cancelling.
  EXPECT_EQ(Committed("select count(*) from VDR where DTCANCEL is not null"), "3");
}

TEST_F(ContasaReceberConsultas, MovingASlipRefusesUnknownAndSettledSlips) {
  ASSERT_TRUE(receivable_->Find(u"A1"));
  const TDateTime nova = EncodeDate(2015, 9, 30);
  // The arguments after the date are old number, new number, old id, new id. Slip 222 exists with
  // id 1, so asking for id 2 finds nothing.
  EXPECT_EQ(receivable_->AlteraVencimentoDiversoEmAberto(nova, u"222", u"999", 2, 5), u"Boleto inexistente.");
  EXPECT_EQ(receivable_->AlteraVencimentoDiversoEmAberto(nova, u"111", u"999", 1, 5), u"Boletos que possuem baixas: 111");
  EXPECT_EQ(receivable_->AlteraVencimentoDiversoEmAberto(nova, u"222", u"999", 1, 5), u"");
  // Only A1's instalment moved; A2's of the same slip did not.
  EXPECT_EQ(Rows(u"VDR", u"CRE_Codigo || Sequencial, DtVenc, NrBoleto, IdBloquete"),
            u"A11|15/04/2015|111|1\nA12|30/09/2015|999|5\nA13|15/06/2015|333|2\nA21|15/04/2015|222|1");
}

TEST_F(ContasaReceberConsultas, TheOverdueListHasAHeaderAndOneLinePerOpenInstalment) {
  const String header =
      u"CRE_CODIGO;CLI_CNPJCPF;CLI_Codigo;CLI_NOME;CLI_RG;CLI_ENDLOGRADOURO;CLI_ENDNUMERO;CLI_ENDCOMPLEMENTO;"
      u"CLI_ENDBAIRRO;CLI_ENDCEP;CLI_REFERENCIA;CLI_UF;CLI_CIDADE;CLI_EMAIL;cli_pagador;CLIPAG_Codigo;CLIPAG_CNPJCPF;"
      u"CLIPAG_NOME;CLIPAG_ENDLOGRADOURO;CLIPAG_ENDNUMERO;CLIPAG_ENDCOMPLEMENTO;CLIPAG_ENDBAIRRO;CLIPAG_CEP;CLIPAG_UF;"
      u"CLIPAG_CIDADE;CLIPAG_Email;EST_Nome;EST_DDD;EST_Fone;EST_CNPJCPF;DTEMISSAO;DOCUMENTO;OBS;DTVENC;VALOR;"
      u"DESCPREV;AgenteCobrador;NRBOLETO;VDR_Titulo;VDR_IDBLOQUETE;BAN_NUMERO;BAN_DV;COB_NOME;CONTA;DVCONTA;"
      u"CARTEIRA;PREFAG;DVPREFAG;CONVENIO;IdBloquete;COB_NaoUtilizarCodConvenio";
  // All due in 2015, before the server's today: a cancelled and a paid one drop out.
  Script(
      "update VDR set DTCANCEL = '2015-07-01' where CRE_CODIGO = 'A1' and SEQUENCIAL = 2;"
      "update VDR set QUITADO = 1 where CRE_CODIGO = 'A1' and SEQUENCIAL = 3;"
      "update VDR set DTVENC = '2999-01-01' where CRE_CODIGO = 'A2';"
      "update CLI set CLI_PAGADOR = '000002', MUN_UFD_SIGLA = 'SP', MUN_CODIGO = '00001' where CODIGO = '000001';"
      "insert into MUN (UFD_SIGLA, CODIGO, NOME) values ('SP', '00001', 'Campinas')");
  // Only A1's instalment 1 is left: it is listed at its full 10 despite the 4 already settled,
  // since QUITADO is what drops a row. Empty columns keep their semicolons, so each value stays
  // under its header name.
  const std::vector<String> list = receivable_->GetListaVencimentosEmAberto();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], header);
  EXPECT_EQ(list[1],
            u"A1;45723174000110;000001;Gráfica Ipê;;;;;;;;SP;Campinas;;000002;000002;12345678901;Ana;;;;;;;;;;;;;;"
            u"nf-7;;15/04/2015;10;;;111;;1;;;;;;;;;;;");

  // A company without overdue instalments: the header only.
  SelectCompany(u"02");
  EXPECT_EQ(receivable_->GetListaVencimentosEmAberto(), std::vector<String>{header});
}

}  // namespace
