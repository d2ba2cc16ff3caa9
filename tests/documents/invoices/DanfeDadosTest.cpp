// The NF-e reader: the DANFE record read from whole documents (with and without nfeProc, the
// dates of each layout version, the enumerations, addresses, totals, transport, duplicates,
// products and the additional data), the failures with the step they leave traced, and the
// text conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "NfeFixture.h"
#include "documents/invoices/DanfeDados.h"
#include "documents/invoices/DanfeTrace.h"
#include "platform/Strings.h"
#include "platform/ui/Graphics.h"

namespace {

// Fields are UTF-16 strings and the expectations are narrow literals, so both sides meet as UTF-8
// std::string, which GoogleTest prints readably when they differ.
std::string U8(StringView s) { return StringToUtf8(s); }

}  // namespace

// The document is the fixture with its default contents, so a change to those defaults must be
// carried into these expectations. The layout tests also replace literal pieces of the same
// fixture and stop when a piece is not found.
TEST(DanfeDados, ReadsAWholeAuthorisedNfe) {
  const std::unique_ptr<TDANFE> d = RecriaDanfeXml(Nfe().Xml());
  // The protocol is its number, a blank and the time stamp exactly as the XML writes it; unlike
  // the issue date it is not turned into day/month/year.
  EXPECT_EQ(U8(d->Protocolo), "135150000123456 2015-03-02T14:10:00-03:00");
  EXPECT_EQ(U8(d->Chave), "35150345723174000110550010000045121000045120");
  EXPECT_EQ(U8(d->ChaveFmt), "3515 0345 7231 7400 0110 5500 1000 0045 1210 0004 5120");
  EXPECT_EQ(U8(d->NrDoc), "4512");
  EXPECT_EQ(U8(d->NrSerie), "1");
  EXPECT_EQ(U8(d->Emissao), "02/03/2015");
  EXPECT_EQ(U8(d->DataSaida), "03/03/2015");
  EXPECT_EQ(U8(d->HoraSaida), "");
  EXPECT_EQ(U8(d->ES), "1");
  EXPECT_EQ(U8(d->NatOp), "Venda");
  EXPECT_EQ(U8(d->VerProc), "DaRuz 1.0");
  EXPECT_EQ(d->Orientacao, orRetrato);
  EXPECT_EQ(d->Contingencia, ctNormal);
  EXPECT_EQ(d->Ambiente, abProducao);
  EXPECT_EQ(U8(d->EmitRazao), "Papelaria Central Ltda");
  // The issuer's address is one line: street, comma, number, complement, district and the postal
  // code after "CEP:". The recipient's line stops at the complement, since its district and postal
  // code have fields of their own.
  EXPECT_EQ(U8(d->EmitEnd), "Rua das Flores, 120 Sala 2 Centro CEP:13010-050");
  EXPECT_EQ(U8(d->EmitCidUF), "Campinas-SP");
  EXPECT_EQ(U8(d->EmitFoneFax), "1932345678");
  EXPECT_EQ(U8(d->EmitCNPJ), "45.723.174/0001-10");
  EXPECT_EQ(U8(d->EmitIE), "244123456119");
  EXPECT_EQ(U8(d->InscMun), "12345");
  EXPECT_EQ(U8(d->DestRazao), "Maria Souza");
  // DestCNPJ also takes a CPF: the fixture's recipient has only that element, and its 11 digits
  // get the CPF punctuation. The transporter differs, with separate fields for the two.
  EXPECT_EQ(U8(d->DestCNPJ), "123.456.789-09");
  EXPECT_EQ(U8(d->DestEnd), "Av. Brasil, 5 Apto 3");
  EXPECT_EQ(U8(d->DestBairro), "Jardim");
  EXPECT_EQ(U8(d->DestCEP), "80010-000");
  EXPECT_EQ(U8(d->DestCid), "Curitiba");
  EXPECT_EQ(U8(d->DestUF), "PR");
  EXPECT_EQ(U8(d->DestIE), "ISENTO");
  EXPECT_EQ(U8(d->BaseICMS), "1.000,00");
  EXPECT_EQ(U8(d->TotalProdutos), "2.469,00");
  EXPECT_EQ(U8(d->ValorFrete), "10,00");
  EXPECT_EQ(U8(d->TotalNF), "1.000,00");
  EXPECT_EQ(U8(d->TotalTrib), "150,00");
  EXPECT_EQ(U8(d->TotalServ), "");  // no ISSQNtot
  EXPECT_EQ(U8(d->TraRazao), "Transportes Sul");
  EXPECT_EQ(U8(d->CIF), "0");
  EXPECT_EQ(U8(d->TraCNPJ), "98.765.432/0001-10");
  EXPECT_EQ(U8(d->TraCPF), "");
  EXPECT_EQ(U8(d->TraANTT), "555");
  EXPECT_EQ(U8(d->VeicPlaca), "ABC1234");
  EXPECT_EQ(U8(d->VolQtd), "3");  // the first vol only
  EXPECT_EQ(U8(d->VolEsp), "CAIXA");
  // Weights keep the decimals of the XML and only change separators: 1250.000 becomes 1.250,000.
  EXPECT_EQ(U8(d->PesoBruto), "1.250,000");
  EXPECT_EQ(U8(d->PesoLiq), "1.200,500");
  ASSERT_EQ(d->Duplicatas().Count(), 2);
  EXPECT_EQ(U8(d->Duplicatas().GetDuplicatas(1)->Venc), "01/05/2015");
  EXPECT_EQ(U8(d->Duplicatas().GetDuplicatas(1)->Doc), "002");
  EXPECT_EQ(U8(d->Duplicatas().GetDuplicatas(1)->Valor), "1.500,00");
  // The list counts from 0, so with two duplicates index 2 is the first one out of range and must
  // throw rather than return a null pointer.
  EXPECT_THROW(d->Duplicatas().GetDuplicatas(2), EListError);
  ASSERT_EQ(d->Produtos().Count(), 1);
  const TProduto* p = d->Produtos().GetProdutos(0);
  EXPECT_EQ(U8(p->Cod), "123");
  // The tax line is joined to the description by the reader itself, after a CR LF, so whatever
  // prints Desc gets both in one text.
  EXPECT_EQ(U8(p->Desc), "Papel A4\r\nValor aproximado dos Tributos: R$150,00");
  EXPECT_EQ(U8(p->Quant), "2,0000");
  EXPECT_EQ(U8(p->Valor), "1.234,5000");
  EXPECT_EQ(U8(p->Total), "2.469,00");
  EXPECT_EQ(U8(p->IPI), "5,00");
  EXPECT_EQ(U8(p->AIPI), "5,00");
  EXPECT_EQ(U8(p->ColunaCST()), "0102");
  EXPECT_EQ(U8(p->Obs), "Lote 7");
  EXPECT_EQ(U8(p->XPed), "P-9");
  EXPECT_EQ(U8(p->ItemPed), "3");
  // The percentage is worked out from the formatted amounts: 150,00 of 1.000,00 gives 15,00%. The
  // products' total of 2.469,00 is not the whole it is taken from.
  EXPECT_EQ(U8(d->Dados), "Linha 1\r\nLinha 2\r\nValor aproximado dos tributos: R$150,00(15,00%) Fonte: IBPT");
  EXPECT_EQ(d->Logo(), nullptr);
  // A complete read ends by recording an "ok" step; a read that throws leaves the step it was in,
  // which the failure test below relies on.
  EXPECT_EQ(U8(PassoAtualDanfe()), "RecriaDanfeXml ok");
}

// Each case edits a fresh fixture and then checks only the fields that its edit affects. A case
// that does not set versao runs with the fixture's own layout version.
TEST(DanfeDados, ProtocolDatesAndEnumerationsByDocument) {
  struct Case {
    const char* name;
    std::function<void(Nfe&)> change;
    std::function<void(const TDANFE&)> check;
  };
  // This replaces the whole ide group, so anything not passed in inner is missing from the
  // document, not left at the fixture's value. The case about a missing tpAmb depends on that.
  auto ide = [](const std::string& inner) {
    return "<ide><nNF>1</nNF>" + inner + "</ide>";
  };
  const std::vector<Case> cases = {
      {"a bare NFe document has no protocol", [](Nfe& n) { n.proc = false; },
       [](const TDANFE& d) {
         EXPECT_EQ(U8(d.Protocolo), "");
         // The key survives without the protocol wrapper because it comes from the Id attribute
         // inside the NFe, less its "NFe" prefix.
         EXPECT_EQ(U8(d.Chave), "35150345723174000110550010000045121000045120");
       }},
      {"2.00 reads dEmi and dSaiEnt",
       [&](Nfe& n) {
         n.versao = "2.00";
         n.ide = ide("<dEmi>2010-12-31</dEmi><dSaiEnt>2011-01-02</dSaiEnt>");
       },
       [](const TDANFE& d) {
         EXPECT_EQ(U8(d.Emissao), "31/12/2010");
         EXPECT_EQ(U8(d.DataSaida), "02/01/2011");
       }},
      {"4.00 without dEmi takes the date of dhEmi",
       [&](Nfe& n) {
         n.versao = "4.00";
         n.ide = ide("<dhEmi>2019-07-15T10:00:00-03:00</dhEmi>");
       },
       [](const TDANFE& d) {
         EXPECT_EQ(U8(d.Emissao), "15/07/2019");
         // With no departure element the date stays blank; the issue date is not copied into it.
         EXPECT_EQ(U8(d.DataSaida), "");
       }},
      {"3.10 ignores dEmi",
       [&](Nfe& n) { n.ide = ide("<dEmi>2010-12-31</dEmi><dhEmi>2015-03-02T14:05:33-03:00</dhEmi>"); },
       [](const TDANFE& d) { EXPECT_EQ(U8(d.Emissao), "02/03/2015"); }},
      {"tpEmis 6 is normal, a missing tpAmb homologation",
       [&](Nfe& n) { n.ide = ide("<tpEmis>6</tpEmis><tpImp>2</tpImp>"); },
       [](const TDANFE& d) {
         // The two fallbacks differ: an unlisted tpEmis counts as normal issue, while an absent
         // tpAmb counts as homologation, so production has to be stated by the document.
         EXPECT_EQ(d.Contingencia, ctNormal);
         EXPECT_EQ(d.Ambiente, abHomologacao);
         EXPECT_EQ(d.Orientacao, orPaisagem);
       }},
      {"tpEmis 2 to 5", [&](Nfe& n) { n.ide = ide("<tpEmis>3</tpEmis><tpAmb>2</tpAmb>"); },
       [](const TDANFE& d) {
         EXPECT_EQ(d.Contingencia, ctSCAN);
         EXPECT_EQ(d.Ambiente, abHomologacao);
       }},
      {"an emitter without a number", [](Nfe& n) {
         n.emit = "<emit><CPF>12345678909</CPF><enderEmit><xLgr>Rua A</xLgr><xCpl>Fundos</xCpl>"
                  "<xBairro>Vila</xBairro><CEP>1234</CEP></enderEmit></emit>";
       },
       [](const TDANFE& d) {
         // Without a number the comma goes too, leaving no "Rua A, " behind. A postal code of four
         // digits is printed as it came, without the hyphen that eight digits get.
         EXPECT_EQ(U8(d.EmitEnd), "Rua A Fundos Vila CEP:1234");
         EXPECT_EQ(U8(d.EmitCNPJ), "123.456.789-09");
       }},
      {"no ICMSTot, no infAdic, no transp, no cobr", [](Nfe& n) { n.total = n.infAdic = n.transp = n.cobr = ""; },
       [](const TDANFE& d) {
         // The tax line is added even when there is nothing before it, hence the leading CR LF.
         // The missing total leaves the amount after "R$" blank, and a blank part or whole gives
         // 0,00% instead of a division by zero.
         EXPECT_EQ(U8(d.Dados), "\r\nValor aproximado dos tributos: R$(0,00%) Fonte: IBPT");
         EXPECT_EQ(U8(d.VolQtd), "");
         EXPECT_EQ(d.Duplicatas().Count(), 0);
       }},
      {"obsCont children give their xCampo and xValor lines", [](Nfe& n) {
         n.infAdic = "<infAdic><obsCont xCampo=\"Pedido\"><xTexto>77</xTexto></obsCont>"
                     "<obsCont><x><xCampo>Ignorado</xCampo></x></obsCont><infCpl>Obs&lt;br&gt;Fim</infCpl></infAdic>";
       },
       [](const TDANFE& d) {
         // The second obsCont is not read; "&lt;br&gt;" in the text is "<br>" once parsed.
         EXPECT_EQ(U8(d.Dados), ": \r\nObs<br>Fim\r\nValor aproximado dos tributos: R$150,00(15,00%) Fonte: IBPT");
       }},
      {"a line feed or a carriage return alone ends a line as CR LF does", [](Nfe& n) {
         // An XML parser turns a literal carriage return into a line feed, so a lone one can only
         // reach the reader as the reference &#13;. The pair &#13; and line feed must count as one
         // break: no blank line appears between "Linha 3" and "Linha 4".
         n.infAdic = "<infAdic><obsCont><c><xCampo>Lote</xCampo><xValor>7\n8</xValor></c></obsCont>"
                     "<infCpl>Linha 1\nLinha 2&#13;Linha 3&#13;\nLinha 4</infCpl></infAdic>";
         n.dets = "<det><prod><cProd>1</cProd><xProd>Papel\nA4</xProd></prod><infAdProd>Lote&#13;7</infAdProd></det>";
       },
       [](const TDANFE& d) {
         EXPECT_EQ(U8(d.Dados), "Lote: 7\r\n8\r\nLinha 1\r\nLinha 2\r\nLinha 3\r\nLinha 4\r\n"
                                "Valor aproximado dos tributos: R$150,00(15,00%) Fonte: IBPT");
         ASSERT_EQ(d.Produtos().Count(), 1);
         EXPECT_EQ(U8(d.Produtos().GetProdutos(0)->Desc), "Papel\r\nA4\r\nValor aproximado dos Tributos: R$");
         EXPECT_EQ(U8(d.Produtos().GetProdutos(0)->Obs), "Lote\r\n7");
       }},
      {"products: codes, quantities and the CST column", [](Nfe& n) {
         // Three products for the edge cases: a code with leading zeros and a full ICMS group; a
         // code of zeros only, a quantity with a comma and an empty imposto; an empty code with a
         // blank CSOSN.
         n.dets = "<det><prod><cProd>0001</cProd><qCom>1.5</qCom><vUnCom>10.0000000000</vUnCom></prod>"
                  "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>10.00</vBC><pICMS>18.00</pICMS>"
                  "<vICMS>1.80</vICMS></ICMS00></ICMS><IPI><IPINT><CST>53</CST></IPINT></IPI></imposto></det>"
                  "<det><prod><cProd>000</cProd><qCom>3,5</qCom></prod><imposto/></det>"
                  "<det><prod><cProd/></prod><imposto><ICMS><ICMSSN500><orig>2</orig><CSOSN> </CSOSN><CST>41</CST>"
                  "</ICMSSN500></ICMS><IPI><IPITrib><pIPI>1.00</pIPI></IPITrib></IPI></imposto></det>";
       },
       [](const TDANFE& d) {
         // A failed ASSERT returns from this lambda only, so the later cases still run; it also
         // keeps the index accesses below within the list.
         ASSERT_EQ(d.Produtos().Count(), 3);
         const TProduto* a = d.Produtos().GetProdutos(0);
         EXPECT_EQ(U8(a->Cod), "1");
         EXPECT_EQ(U8(a->Quant), "1,5000");
         // Four decimals are the minimum, not a limit: 1.5 is padded to 1,5000 while the ten
         // decimals of this price all stay.
         EXPECT_EQ(U8(a->Valor), "10,0000000000");
         // The column is the origin followed by the tax code: 0 and 00 give "000".
         EXPECT_EQ(U8(a->ColunaCST()), "000");
         EXPECT_EQ(U8(a->BICMS), "10,00");
         EXPECT_EQ(U8(a->AICMS), "18,00");
         EXPECT_EQ(U8(a->VICMS), "1,80");
         EXPECT_EQ(U8(a->IPI), "");
         EXPECT_EQ(U8(a->vTotTrib), "");
         EXPECT_EQ(U8(a->Desc), "\r\nValor aproximado dos Tributos: R$");
         const TProduto* b = d.Produtos().GetProdutos(1);
         // Leading zeros are dropped, but a code of zeros keeps one digit, so "000" is "0" and not
         // blank. An empty code stays empty.
         EXPECT_EQ(U8(b->Cod), "0");
         // A quantity that already has a comma is not in the XML's number format, so it is neither
         // padded nor reformatted.
         EXPECT_EQ(U8(b->Quant), "3,5");
         EXPECT_EQ(U8(b->ColunaCST()), "");
         const TProduto* c = d.Produtos().GetProdutos(2);
         EXPECT_EQ(U8(c->Cod), "");
         EXPECT_EQ(U8(c->ColunaCST()), "241");  // a blank CSOSN gives way to CST
         EXPECT_EQ(U8(c->AIPI), "");            // the IPI group without CST is not read
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Nfe nfe;
    c.change(nfe);
    // Declared before the ASSERT_NO_THROW because the macro runs its statement in a block of its
    // own. If the read throws, the ASSERT ends the test before the null pointer is dereferenced.
    std::unique_ptr<TDANFE> d;
    ASSERT_NO_THROW(d = RecriaDanfeXml(nfe.Xml()));
    c.check(*d);
  }
}

// Checks two things after a failed read: the message, where the reader words it itself, and the
// step left in the trace. An empty message in the table means that just the exception and its step
// are checked.
TEST(DanfeDados, FailuresNameTheMissingElementAndLeaveTheirStep) {
  struct Case {
    const char* name;
    std::function<String()> xml;
    std::string message, step;
  };
  auto without = [](std::function<void(Nfe&)> change) {
    // The edit is captured by value because the parameter is gone once without returns, long
    // before the loop calls the stored function.
    return [change] {
      Nfe n;
      change(n);
      return n.Xml();
    };
  };
  const std::string missing = "Elemento obrigatório ausente no XML da NF-e: ";
  // The expected steps follow the reading order. The first two cases fail alike and differ in the
  // step, which tells whether the root was nfeProc. The det without prod is appended after a good
  // one, so the failure comes on the second product.
  const std::vector<Case> cases = {
      {"no NFe", [] { return String(u"<nfeProc><protNFe/></nfeProc>"); }, missing + "NFe", "RecriaDanfeXml: nfeProc<>nil"},
      {"another root", [] { return String(u"<CTe/>"); }, missing + "NFe", "RecriaDanfeXml: nfeProc=nil"},
      {"no ide", without([](Nfe& n) { n.ide = ""; }), missing + "infNFe.ide", "RecriaDanfeXml: Ide"},
      {"no emit", without([](Nfe& n) { n.emit = ""; }), missing + "infNFe.emit", "RecriaDanfeXml: Emit"},
      {"no dest", without([](Nfe& n) { n.dest = ""; }), missing + "infNFe.dest", "RecriaDanfeXml: Dest"},
      {"a det without prod", without([](Nfe& n) { n.dets += "<det><imposto/></det>"; }), missing + "infNFe.det.prod",
       "RecriaDanfeXml: Prod"},
      {"a date that is none", without([](Nfe& n) { n.ide = "<ide><dhEmi>2015-02-30T10:00:00</dhEmi></ide>"; }), "",
       "RecriaDanfeXml: Ide"},
      {"a due date that is no number", without([](Nfe& n) { n.cobr = "<cobr><dup><dVenc>2015-xx-01</dVenc></dup></cobr>"; }),
       "", "RecriaDanfeXml: Dup"},
      {"not well-formed", [] { return String(u"\uFEFF<NFe><infNFe></NFe>"); }, "", "RecriaDanfeXml: LoadXMLData"},
      {"no element at all", [] { return String(u"NFe"); }, "", "RecriaDanfeXml: LoadXMLData"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)RecriaDanfeXml(c.xml());
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      if (!c.message.empty()) { EXPECT_EQ(U8(e.Message()), c.message); }
    }
    // Read after the exception has been caught: unwinding must not clear the step, since it is
    // what tells the caller where the reading stopped.
    EXPECT_EQ(U8(PassoAtualDanfe()), c.step);
  }
}

TEST(DanfeDados, TheCurrentStepBelongsToItsThread) {
  RegistraPassoDanfe(u"GeraPDF2");
  std::string other;
  // The new thread first records its own step, which must be empty although the main thread has
  // already set one; the "|" separates it from the step after the failed read.
  std::thread reader([&other] {
    other = U8(PassoAtualDanfe()) + "|";
    try {
      (void)RecriaDanfeXml(u"<NFe/>");
    } catch (const Exception&) {
      // the missing ide is what this thread traces
    }
    other += U8(PassoAtualDanfe());
  });
  // The join must come before other is compared, because the thread writes to that string until it
  // ends.
  reader.join();
  EXPECT_EQ(other, "|RecriaDanfeXml: Ide");
  EXPECT_EQ(U8(PassoAtualDanfe()), "GeraPDF2");
  LimpaPassoDanfe();
  EXPECT_EQ(U8(PassoAtualDanfe()), "");
}

// The library's unload empties the step after the main thread's thread storage is gone.
TEST(DanfeDadosDeathTest, TheUnloadAfterTheThreadsStorageEndsFreesNothingTwice) {
  // The child runs the exit handlers: it must be a fresh process, not a fork sharing an
  // embedded database engine that other tests of this binary started.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit destroys the calling thread's thread-local objects before it runs the atexit
  // handler, so the handler clears a step whose storage has ended. The long label needs a heap
  // buffer, which makes a second release show. Code 7 is reached only by an orderly exit; a crash
  // ends with a signal instead.
  EXPECT_EXIT(
      {
        std::atexit([] { LimpaPassoDanfe(); });
        RegistraPassoDanfe(u"RecriaDanfeXml: a label longer than the short-string buffer");
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(DanfeDados, Conversions) {
  struct Case {
    const char* name;
    String result, expected;
  };
  // The results are computed while this table is built, so a conversion that throws ends the test
  // before the loop. Input in an unexpected form mostly comes back unchanged: a CNPJ of 13 digits,
  // a date without "-", a number without a point. A percentage is rounded to two decimals, 1,00 of
  // 3,00 giving 33,33%.
  const std::vector<Case> cases = {
      {"chave of 44 digits", FormataChave(u"NFe35150345723174000110550010000045121000045120"),
       u"3515 0345 7231 7400 0110 5500 1000 0045 1210 0004 5120"},
      {"chave of 8", FormataChave(u"12345678"), u"1234 5678"},
      {"chave of 4", FormataChave(u"1234"), u"1234"},
      {"chave of 9", FormataChave(u"123456789"), u"1234 5678 9"},
      {"CNPJ", FormataCNPJ(u"45723174000110"), u"45.723.174/0001-10"},
      {"CNPJ of a CPF", FormataCNPJ(u"12345678909"), u"123.456.789-09"},
      {"CNPJ of 13", FormataCNPJ(u"1234567890123"), u"1234567890123"},
      {"CPF", FormataCPF(u"12345678909"), u"123.456.789-09"},
      {"CPF of 14", FormataCPF(u"45723174000110"), u"45723174000110"},
      {"data", FormataData(u"2015-03-02"), u"02/03/2015"},
      {"data without -", FormataData(u"02/03/2015"), u"02/03/2015"},
      {"data empty", FormataData(u""), u""},
      {"data of a small year", FormataData(u"15-3-2"), u"02/03/0015"},
      {"numero", FormataNumero(u"1234567.89"), u"1.234.567,89"},
      {"numero zero", FormataNumero(u"0.00"), u"0,00"},
      {"numero of three integer digits", FormataNumero(u"123.45"), u"123,45"},
      {"numero of four", FormataNumero(u"1234.5"), u"1.234,5"},
      {"numero without point", FormataNumero(u"1234"), u"1234"},
      {"numero with comma", FormataNumero(u"1.234,5"), u"1.234,5"},
      {"decimais", CompletaDecimais(u" 12.5 "), u"12.5000"},
      {"decimais integer", CompletaDecimais(u"3"), u"3.0000"},
      {"decimais long", CompletaDecimais(u"1.123456"), u"1.123456"},
      {"decimais comma", CompletaDecimais(u"3,5"), u"3,5"},
      {"decimais empty", CompletaDecimais(u"  "), u""},
      {"percentual", FormataPercentual(u"150,00", u"1.000,00"), u"15,00%"},
      {"percentual of thousands", FormataPercentual(u"123.456,00", u"1.000,00"), u"12.345,60%"},
      {"percentual rounded", FormataPercentual(u"1,00", u"3,00"), u"33,33%"},
      {"percentual of nothing", FormataPercentual(u"", u"1.000,00"), u"0,00%"},
      {"percentual of a zero whole", FormataPercentual(u"5,00", u"0,00"), u"0,00%"},
      {"percentual of no number", FormataPercentual(u"abc", u"10,00"), u"0,00%"},
      {"quebras", TrocaQuebras(u"a&lt;br&gt;b;;c&LT;BR&GT;d"), u"a\r\nb\r\nc\r\nd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U8(c.result), U8(c.expected));
  }
  // Text with "-" is taken as a date and has to be a real one: month 13, the 29th of February in a
  // common year, a year in letters and a missing day all throw.
  for (const char16_t* bad : {u"2015-13-01", u"2015-02-29", u"ano-01-01", u"2015-01-"}) {
    SCOPED_TRACE(U8(bad));
    EXPECT_THROW(FormataData(bad), EConvertError);
  }
  EXPECT_EQ(StrToContingenciaDanfe(u"2"), ctFS);
  EXPECT_EQ(StrToContingenciaDanfe(u"4"), ctDPEC);
  EXPECT_EQ(StrToContingenciaDanfe(u"5"), ctFSDA);
  EXPECT_EQ(StrToContingenciaDanfe(u""), ctNormal);
  EXPECT_EQ(StrToOrientacaoDanfe(u"1"), orRetrato);
  // The code is compared as text, not as a number: "01" is not "1" and falls back to homologation.
  EXPECT_EQ(StrToAmbienteDanfe(u"01"), abHomologacao);
}

TEST(DanfeDados, PathsAndTheLogo) {
  TFiscalXmlDocument doc;
  doc.LoadFromText(u"<a><b x=\"1\"><c>texto</c></b><b><c>segundo</c></b></a>");
  const TFiscalXmlNode* a = doc.DocumentElement();
  EXPECT_EQ(U8(LeValor(a, u"b.c")), "texto");  // the first b
  EXPECT_EQ(U8(LeValor(a, u"b", u"x")), "1");
  // A missing attribute and a missing path both read as an empty string, so optional elements need
  // no check before LeValor; BuscaNo returns null for them instead.
  EXPECT_EQ(U8(LeValor(a, u"b", u"y")), "");
  EXPECT_EQ(U8(LeValor(a, u"b.d")), "");
  EXPECT_EQ(BuscaNo(a, u"b.c.d"), nullptr);
  EXPECT_EQ(BuscaNo(nullptr, u"b"), nullptr);
  EXPECT_THROW(LeValor(a, u"b"), EXMLDocError);  // an element of elements has no text

  TDANFE danfe;
  TBitmap logo;
  logo.SetSize(3, 2);
  danfe.CopiaLogo(&logo);
  // Stops here on null, since the lines below dereference the logo. The width of 3 set above shows
  // that the copy took the picture's size.
  ASSERT_NE(danfe.Logo(), nullptr);
  EXPECT_NE(danfe.Logo(), &logo);  // a copy
  EXPECT_EQ(danfe.Logo()->Width(), 3);
}
