// Receivables as a host saves them: the library loaded privately with dlopen (RTLD_LOCAL),
// reached only through GetFinanceiro and the public header, on a database of the schema scripts
// with the rows a host's company would have.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "EmbeddedDatabase.h"
#include "HostReceivable.h"
#include "LoadedLibrary.h"
#include "XWTestServer.h"
#include "daruz/IntfFinanceiro.h"

namespace {

// Company 01 with establishment 01, result centre 01, revenue 3.02 and collection agent 0001;
// customer 000001 is a company that withholds ISS. Service 0001 in modality 01 withholds PIS,
// COFINS, CSLL (0.65%, 3% and 1% in force) and ISS (3% at the establishment); service 0002 in
// modality 02 withholds nothing. Each row carries its accounting account.
const char* const kCompany =
    "insert into EMP (CODIGO, NOME) values ('01', 'Um');"
    "insert into EST (EMP_CODIGO, CODIGO, NOME, OPTANTESIMPLES, ESTCONTABIL, EMPCONTABIL) "
    "  values ('01', '01', 'Matriz', 0, '0001', '0001');"
    "insert into COB (EMP_CODIGO, CODIGO, NOME) values ('01', '0001', 'Banco');"
    "insert into CLI (EMP_CODIGO, CODIGO, NOME, CNPJCPF, COB_CODIGO, EXTERIOR, GERANFAUTO, ISS, CONTACONTABIL) "
    "  values ('01', '000001', 'Papelaria Central', '45723174000110', '0001', 0, 0, 1, '1.1.2.01');"
    "insert into CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA, CONTACONTABIL) values ('01', '3.02', 'Servicos', 'E', '3.1.1');"
    "insert into CRS (EMP_CODIGO, CODIGO, NOME, CRS_CONTABIL, CONTACONTABIL) values ('01', '01', 'Grafica', 'CR01', '4.1.1');"
    "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL) values ('01', '0001', 'Impressao', 1, 1);"
    "insert into SER (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL) values ('01', '0002', 'Arte', 0, 0);"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL) values ('01', '01', 'Normal', 1, 1);"
    "insert into MDS (EMP_CODIGO, CODIGO, NOME, ISS, PISCOFINSCSLL) values ('01', '02', 'Isenta', 0, 0);"
    "insert into AES (EMP_CODIGO, EST_CODIGO, MDS_CODIGO, ALIQISS) values ('01', '01', '01', 3);"
    "insert into SLE (DATA, ALIQPIS, ALIQCOFINS, ALIQCSL) values ('2000-01-01', 0.65, 3, 1);";

class ReceivableHost : public LoadedLibraryTest {
 protected:
  // The company's settings that send its postings to Service.
  static std::string ExportTo(const XWTestServer& service) {
    return "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'ENVIARLANWSCONTABIL', '1');"
           "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'USUARIOWSXW', 'ana');"
           "insert into CFE (EMP_CODIGO, CODIGO, VALOR) values ('01', 'ENDERECOWSXW', '" +
           service.Url() + "');";
  }

  // A receivable of service 0002 in modality 02 (nothing withheld) worth 1000, marked for the
  // accounting export: all but its Post.
  static daruz::IPtr<daruz::IContasaReceber> ReceivableToExport(daruz::IFinanceiro& facade) {
    daruz::IPtr<daruz::IContasaReceber> receivable = facade.GetContasaReceber();
    FillHostReceivable(*receivable, u"0002", u"02", 1000, u"0001");
    receivable->SetExportaXW(1);
    return receivable;
  }

};

// The host marks the receivable for the accounting export and saves it: the save sends its
// posting to the accounting service (the export selects only receivables that are not
// renegotiated, and the host never says so).
TEST_F(ReceivableHost, AReceivableSavedWithTheExportMarkReachesTheAccountingService) {
  XWTestServer service;
  EmbeddedDatabase database(SchemaScripts() + kCompany + ExportTo(service));
  daruz::IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
  daruz::IPtr<daruz::IContasaReceber> receivable = ReceivableToExport(*facade);
  receivable->Post();

  const std::string calls = service.Sequence();
  EXPECT_NE(calls.find("IncluiLancamento"), std::string::npos) << calls;
  EXPECT_EQ(service.Lancamentos().size(), 1u) << calls;
  EXPECT_EQ(database.QueryText("select count(*) from LCT_CRE"), "1");
  EXPECT_EQ(database.QueryText("select RENEGOCIADO from CRE"), "0");
}

// A code the company has no row for would be stored as given and change the withheld taxes: the
// save is refused as EExpected naming the field and the code (its "|" and line breaks escaped),
// before the receivable's code is drawn and with nothing stored. With the codes in place the same
// receivable saves with its taxes.
TEST_F(ReceivableHost, AReceivableNamingACodeWithoutItsRowIsRefusedWithNothingStored) {
  EmbeddedDatabase database(SchemaScripts() + kCompany);
  daruz::IPtr<daruz::IFinanceiro> facade = OpenFacade(database.Path());
  daruz::IPtr<daruz::IContasaReceber> receivable = facade->GetContasaReceber();
  struct Case {
    const char* name;
    std::u16string service, modality;
    std::function<void()> change;
    std::u16string message;  // before the "|"
  };
  const Case cases[] = {
      {"service", u"9999", u"01", [] {}, u"Serviço 9999 não cadastrado."},
      {"modality", u"0001", u"99", [] {}, u"Modalidade 99 não cadastrada."},
      {"result centre", u"0001", u"01", [&] { receivable->SetCentroResultados(u"99"); },
       u"Centro de Resultados 99 não cadastrado."},
      {"establishment", u"0001", u"01", [&] { receivable->SetEstabelecimento(u"99"); },
       u"Estabelecimento 99 não cadastrado."},
      // Longer than the column: shown cut to its 20 characters.
      {"establishment of 2,000 characters beginning with a stored one", u"0001", u"01",
       [&] { receivable->SetEstabelecimento(u"01" + std::u16string(1998, u'7')); },
       u"Estabelecimento 01777777777777777777… não cadastrado."},
      {"establishment of 40,000 characters", u"0001", u"01",
       [&] { receivable->SetEstabelecimento(std::u16string(40000, u'7')); },
       u"Estabelecimento 77777777777777777777… não cadastrado."},
      // The caller's "|" and line breaks escaped: the sentence stays whole before the one "|".
      {"service holding the separator and a line break", u"ZZ|X\r\nY", u"01", [] {},
       u"Serviço ZZ\\x7CX\\r\\nY não cadastrado."},
      {"establishment of 2,000 characters holding the separator", u"0001", u"01",
       [&] { receivable->SetEstabelecimento(u"0|" + std::u16string(1998, u'7')); },
       u"Estabelecimento 0\\x7C777777777777777777… não cadastrado."},
  };
  const std::string counters = "select list(EMP_CODIGO || '/' || ANOMES || ':' || CODIGO) from KCRE_CODIGO";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillHostReceivable(*receivable, c.service, c.modality, 923.5, u"0001");
    c.change();
    const std::string drawn = database.QueryText(counters);
    try {
      receivable->Post();
      ADD_FAILURE() << "saved";
    } catch (const daruz::EExpected& e) {
      const std::u16string message = e.Message();
      EXPECT_EQ(e.ClassName(), u"EExpected");
      EXPECT_EQ(message.substr(0, message.find(u'|')), c.message) << e.what();
      EXPECT_EQ(std::count(message.begin(), message.end(), u'|'), 1) << e.what();
    } catch (const daruz::Exception& e) {
      ADD_FAILURE() << daruz::ToUtf8(e.ClassName()) << ": " << e.what();
    }
    EXPECT_EQ(database.QueryText(counters), drawn);
    EXPECT_EQ(database.QueryText("select (select count(*) from CRE) || (select count(*) from SCR) || "
                                 "(select count(*) from VDR) || (select count(*) from AUD where MODULO = 'CRE') "
                                 "from RDB$DATABASE"),
              "0000");
    receivable->Cancel();
  }

  FillHostReceivable(*receivable, u"0001", u"01", 923.5, u"0001");
  receivable->Post();
  EXPECT_DOUBLE_EQ(receivable->GetISS(), 30);
  EXPECT_DOUBLE_EQ(receivable->GetPIS(), 6.5);
  EXPECT_DOUBLE_EQ(receivable->GetCOFINS(), 30);
  EXPECT_DOUBLE_EQ(receivable->GetCSLL(), 10);
  EXPECT_EQ(database.QueryText("select count(*) from CRE"), "1");
}

}  // namespace
