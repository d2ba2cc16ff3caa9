// Every SQL text the library can issue prepares on a database built from the schema scripts of
// db/firebird alone (no rows needed, nothing executed): the texts written in the sources, the
// queries every entity module builds with its persistent fields, and the statements the
// generators compose from their arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EveryModule.h"
#include "FacadeTestSupport.h"
#include "SqlSourceTexts.h"
#include "accounting_export/VtConsultaDadosAdiantDevol.h"
#include "accounting_export/VtConsultaDadosBVP.h"
#include "accounting_export/VtConsultaDadosCPG.h"
#include "accounting_export/VtConsultaDadosCRE.h"
#include "accounting_export/VtConsultaDadosECH.h"
#include "accounting_export/VtConsultaDadosLAN.h"
#include "accounting_export/VtConsultaDadosSITDIC.h"
#include "accounting_export/VtDespachoContabil.h"
#include "accounting_export/VtGeradorBVC.h"
#include "accounting_export/VtGeradorBVD.h"
#include "accounting_export/VtGeradorBVH.h"
#include "commercial/CommercialModules.h"
#include "commercial/VtMovimentosEstoque.h"
#include "commercial/VtReprocessaEstoque.h"
#include "documents/invoices/InvoicePrintout.h"
#include "documents/slips/SlipRequest.h"
#include "facade/VtFactories.h"
#include "framework/data/NqField.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "payables/PayablesModules.h"
#include "payables/VtTributosCPGComum.h"
#include "platform/Exceptions.h"
#include "receivables/ReceivablesModules.h"

namespace {

// Folders of src/ whose SQL names the ERP's tables. The framework's other folders and the
// drivers compose statements only from names their callers give (or talk to tables of other
// programs' features the library never starts); their callers' texts are swept here.
const char* const kSourceFolders[] = {"facade",    "receivables", "payables", "commercial", "accounting_export",
                                      "documents", "reports",     "ui",       "library",    "framework/data"};
const char* const kSkippedFolders[] = {"framework/data/drivers"};

// Texts sent to SQL Server only: file (below src/) and the text's opening.
struct Excluded {
  const char* file;
  const char* opening;
};
const Excluded kSqlServerOnly[] = {{"framework/data/NqServerConnection.cpp", "SELECT @@VERSION"}};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The table or column a prepare error names as unknown ("" for any other error).
std::string UnknownName(const std::string& error) {
  static const std::regex unknown(R"((Table|Column) unknown\s+([A-Za-z0-9_$."]+))");
  std::smatch match;
  return std::regex_search(error, match, unknown) ? match[2].str() : "";
}

class SchemaStatements : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterEveryModule();
    database_ = NewFacadeDatabase("insert into EMP (CODIGO, NOME) values ('01', 'Um');").release();
    facade_ = NewFacade().release();
    OpenFacade(*facade_, *database_);
    facade_->SetEmpresa(u"01");
  }

  // "" when sql prepares on the facade's connection, else the error.
  static std::string PrepareError(const std::string& sql) {
    TNqQuery query(nullptr);
    query.SetServer(GetDataBaseList()->FindConnection(u"FinanceiroBD"));
    try {
      query.SQL()->SetText(Utf8ToString(sql));
      query.Prepare();
    } catch (const Exception& e) {
      const std::string message = StringToUtf8(e.Message());
      return message.empty() ? "(failed)" : message;
    }
    return "";
  }

  // Prepares the query's text, then reads each of its persistent data fields from it: a field
  // the table lacks fails the query's Open on the shipped schema.
  static void CheckQuery(const TNqCustomQuery& query, const std::string& where) {
    const std::string sql = StringToUtf8(const_cast<TNqCustomQuery&>(query).SQL()->Text());
    if (sql.find_first_not_of(" \r\n\t") == std::string::npos) return;
    SCOPED_TRACE(where + " " + StringToUtf8(query.Name()) + ": " + sql);
    EXPECT_EQ(PrepareError(sql), "");
    std::string columns;
    TNqFields* fields = query.Fields();
    for (int i = 0; i < fields->Count(); ++i) {
      TNqField* field = fields->GetField(i);
      if (field->FieldKind() != TNqFieldKind::fkData) continue;
      columns += (columns.empty() ? "Q." : ", Q.") + Upper(StringToUtf8(field->FieldName()));
    }
    if (!columns.empty()) { EXPECT_EQ(PrepareError("select " + columns + " from (" + sql + ") Q"), ""); }
  }

  // Every query owned by component and what it owns, its own included.
  static void CheckComponents(TComponent* component, const std::string& where,
                              std::set<const TComponent*>& seen) {
    if (!seen.insert(component).second) return;
    if (const auto* query = dynamic_cast<const TNqCustomQuery*>(component)) CheckQuery(*query, where);
    for (int i = 0; i < component->ComponentCount(); ++i) CheckComponents(component->Components(i), where, seen);
  }

  static EmbeddedDatabase* database_;
  static TdmdVtFinanceiro* facade_;
};

EmbeddedDatabase* SchemaStatements::database_ = nullptr;
TdmdVtFinanceiro* SchemaStatements::facade_ = nullptr;

TEST_F(SchemaStatements, EveryTextWrittenInTheSourcesPrepares) {
  const std::filesystem::path src = std::filesystem::path(DARUZ_SOURCE_DIR) / "src";
  int prepared = 0;
  std::vector<std::string> unverified;
  for (const char* folder : kSourceFolders) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src / folder)) {
      const std::string relative = std::filesystem::relative(entry.path(), src).string();
      if (std::any_of(std::begin(kSkippedFolders), std::end(kSkippedFolders),
                      [&](const char* skipped) { return relative.starts_with(std::string(skipped) + "/"); }) ||
          (entry.path().extension() != ".cpp" && entry.path().extension() != ".h"))
        continue;
      std::ifstream in(entry.path());
      std::stringstream source;
      source << in.rdbuf();
      for (const SqlSourceText& text : ScanSqlTexts(relative, source.str())) {
        if (std::any_of(std::begin(kSqlServerOnly), std::end(kSqlServerOnly), [&](const Excluded& e) {
              return relative == e.file && text.sql.starts_with(e.opening);
            }))
          continue;
        const std::string where = text.file + ":" + std::to_string(text.line);
        SCOPED_TRACE(where + ": " + text.sql);
        // A template whose @NAME@ markers are replaced at run time.
        static const std::regex marker("@[A-Z]+@");
        if (std::regex_search(text.sql, marker)) {
          unverified.push_back(where + " (template)");
          continue;
        }
        const std::string error = PrepareError(text.sql);
        // A head that the code completes at run time (a select list, a "where " followed by clauses
        // built apart) ends before the statement does.
        if (error.find("Unexpected end of command") != std::string::npos) {
          unverified.push_back(where + " (completed at run time)");
          continue;
        }
        if (text.unknownOperands.empty()) {
          EXPECT_EQ(error, "");
        } else if (!error.empty()) {
          // The run-time parts were guessed: only a name the text itself writes is its fault.
          const std::string name = UnknownName(error);
          const std::string bare = name.substr(name.find('.') + 1);
          if (!name.empty() && Upper(text.literal).find(Upper(bare)) != std::string::npos)
            ADD_FAILURE() << error;
          else
            unverified.push_back(where);
          continue;
        }
        ++prepared;
      }
    }
  }
  // A sweep that found nothing would pass for the wrong reason.
  EXPECT_GT(prepared, 200);
  std::cout << prepared << " texts prepared; composed from run-time parts, left to the generators' cases: "
            << unverified.size() << "\n";
  for (const std::string& where : unverified) std::cout << "  " << where << "\n";
}

TEST_F(SchemaStatements, EveryQueryOfEveryEntityModulePreparesWithItsFields) {
  int modules = 0;
  std::set<const TComponent*> seen;
#define DARUZ_CHECK_FACTORY(Interface, Operation)                                               \
  {                                                                                            \
    SCOPED_TRACE(#Operation);                                                                  \
    IPtr<Interface> made = facade_->Operation();                                               \
    ASSERT_TRUE(made);                                                                         \
    if (auto* component = dynamic_cast<TComponent*>(made.get())) {                             \
      CheckComponents(component, #Operation, seen);                                            \
      ++modules;                                                                               \
    }                                                                                          \
  }
  DARUZ_ENTITY_FACTORIES(DARUZ_CHECK_FACTORY)
#undef DARUZ_CHECK_FACTORY
  // The children a module makes for itself belong to the facade too.
  CheckComponents(facade_, "facade", seen);
  EXPECT_GT(modules, 30);
}

// Selects composed from options: each builder with every filter left blank and with every one
// set (a record, its parent, a period, the selectors, the switches), so each optional clause is
// in at least one text.
void FillFilter(TFiltroProvisoes& filtro, bool full) {
  filtro.EMP_Codigo = u"01";
  if (!full) return;
  filtro.Codigo = u"0001";
  filtro.Codigo_Pai = u"0002";
  filtro.JaExportados = u"N";
  filtro.DataInicial = 45292;
  filtro.DataFinal = 45322;
  filtro.Data = 45300;
  filtro.DataVencimento = 45310;
  filtro.EST_Selector = 1;
  filtro.TDC_Selector = 1;
  filtro.CON_Selector = 1;
  filtro.Sequencial = 1;
  filtro.Sequencial_Vencimento = 1;
  filtro.ConsiderarTodosVencCancelados = true;
  filtro.UtilizarQuartaFormula = true;
}

template <class Filtro>
std::function<std::vector<String>(bool)> Builders(std::function<std::vector<String>(Filtro&)> build) {
  return [build](bool full) {
    Filtro filtro;
    FillFilter(filtro, full);
    return build(filtro);
  };
}

TEST_F(SchemaStatements, EveryComposedSelectPreparesWithAndWithoutItsOptions) {
  struct Case {
    const char* what;
    std::function<std::vector<String>(bool full)> texts;
  };
  const std::vector<Case> cases = {
      {"payables for the export", Builders<TFiltroCPG>([](TFiltroCPG& f) {
         std::vector<String> t = {f.GetSQLProvisaoCPG(), f.GetSQLRateiosCPG(), f.GetSQLRateiosAgrupadosCPG(),
                                  f.GetSQLProvisaoImpostosCPG()};
         for (const char16_t* imposto : {u"N", u"S", u"R", u"P", u"I"}) t.push_back(f.GetSQLImpostosRateados(imposto));
         return t;
       })},
      {"receivables for the export", Builders<TFiltroCRE>([](TFiltroCRE& f) {
         return std::vector<String>{f.GetSQLProvisaoCRE(), f.GetSQLServicosCRE(), f.GetSQLRateiosCRE(),
                                    f.GetSQLRateiosAgrupadosCRE()};
       })},
      {"issued cheques", Builders<TFiltroECH>([](TFiltroECH& f) {
         return std::vector<String>{f.GetSQLProvisaoECH(), f.GetSQLFilhosRCP(), f.GetSQLFilhosCHA(),
                                    f.GetSQLFilhosSDC(), f.GetSQLFilhosAFC(), f.GetSQLDescontos()};
       })},
      {"postings", Builders<TFiltroLAN>([](TFiltroLAN& f) {
         return std::vector<String>{f.GetSQLProvisaoLAN(), f.GetSQLRateiosLAN(), f.GetSQLRateiosAgrupadosLAN(),
                                    f.GetSQLSomaRateiosLAN()};
       })},
      {"transfers", Builders<TFiltroTCF>([](TFiltroTCF& f) { return std::vector<String>{f.GetSQLProvisaoTCF()}; })},
      {"stock-account postings", Builders<TFiltroSITDIC>([](TFiltroSITDIC& f) {
         return std::vector<String>{f.GetSQLProvisaoSITDIC(), f.GetSQLRateios()};
       })},
      {"payable settlements", Builders<TFiltroBVP>([](TFiltroBVP& f) {
         return std::vector<String>{f.GetSQLProvisaoBVP(), f.GetSQLLANBVP(), f.GetSQLRateiosBVP()};
       })},
      {"receivable settlements", Builders<TFiltroBVD>([](TFiltroBVD& f) {
         return std::vector<String>{f.GetSQLProvisaoBVD(), f.GetSQLRateiosVencimento(),
                                    f.GetSQLLancamentosBaixa(u"D", u" and ORL.CRE_Codigo = '1'")};
       })},
      {"card settlements", Builders<TFiltroBVC>([](TFiltroBVC& f) {
         return std::vector<String>{f.GetSQLProvisaoBVC(), f.GetSQLRateiosVencimento()};
       })},
      {"cheque settlements", Builders<TFiltroBVH>([](TFiltroBVH& f) {
         return std::vector<String>{f.GetSQLProvisaoBVH(), f.GetSQLRateiosVencimento()};
       })},
      {"advances and returns", Builders<TFiltroAdiantDevol>([](TFiltroAdiantDevol& f) {
         std::vector<String> t;
         for (const bool devolucao : {false, true})
           for (const bool cliente : {false, true}) {
             f.EhDevolucao = devolucao;
             f.EhCliente = cliente;
             t.push_back(f.GetSQLProvisaoAdiantDevol());
           }
         return t;
       })},
      {"withheld taxes", [](bool full) {
         return std::vector<String>{tributos_cpg::SQLFonteIRRFPorEmissao(full), tributos_cpg::SQLFonteIRRFPorVencimento(full),
                                    tributos_cpg::SQLFonteISS(full), tributos_cpg::SQLFonteINSS(full),
                                    tributos_cpg::SQLFontePIS(false, full), tributos_cpg::SQLFontePIS(true, full),
                                    tributos_cpg::SQLFonteICMS(full)};
       }},
      {"stock movements", [](bool full) {
         TFiltroMovimentos filtro;
         if (full) filtro = {u"P1", 1, u"C1", 45292, u"D1"};
         std::vector<String> t;
         for (const TTipoMovimento& tipo : TiposMovimento) {
           t.push_back(SelectMovimentos(tipo, u", LOT.LOTE", JuncaoLote(String(tipo.Itens))));
           t.push_back(MontaConsultaMovimentos(u"01", String(1, tipo.Tipo), full ? &filtro : nullptr));
         }
         return t;
       }},
  };
  for (const Case& c : cases)
    for (const bool full : {false, true}) {
      const std::vector<String> texts = c.texts(full);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(std::string(c.what) + (full ? ", every option" : ", no option") + ", text " +
                     std::to_string(i + 1) + ": " + StringToUtf8(texts[i]));
        EXPECT_EQ(PrepareError(StringToUtf8(texts[i])), "");
      }
    }
}

}  // namespace
