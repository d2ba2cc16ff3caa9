#pragma once
// TCodigosCadastrados: the registry codes a record and its rows name, checked before the record
// draws its code or is saved. A code names the company's row of its registry (EMP_Codigo,
// Codigo); a blank code names none and is not checked. The check is the library's own: the
// schema keeps no foreign key on these columns, so the ERP's other writers are not bound by it.
//
// Each distinct code of a registry is looked up once per check, on the connection of the
// module's main query, through the module's TConsultasCadastros: one statement per registry,
// prepared at the module's first check and kept for the next.
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "framework/system/NqException.h"
#include "platform/Types.h"

class TNqQuery;

// A registry a code column names, as the refusal calls it.
struct TCadastro {
  StringView Nome;  // "Serviço"
  bool Feminino;    // "Modalidade 99 não cadastrada."
  StringView Tabela;
};

namespace Cadastros {
inline constexpr TCadastro Estabelecimento{u"Estabelecimento", false, u"EST"};
inline constexpr TCadastro CentroResultados{u"Centro de Resultados", false, u"CRS"};
inline constexpr TCadastro Cliente{u"Cliente", false, u"CLI"};
inline constexpr TCadastro Fornecedor{u"Fornecedor", false, u"FRN"};
inline constexpr TCadastro Servico{u"Serviço", false, u"SER"};
inline constexpr TCadastro Modalidade{u"Modalidade", true, u"MDS"};
inline constexpr TCadastro Receita{u"Receita", true, u"CRD"};
inline constexpr TCadastro Item{u"Item", false, u"PRO"};
inline constexpr TCadastro AgenteCobrador{u"Agente Cobrador", false, u"COB"};
inline constexpr TCadastro TipoDocumento{u"Tipo do Documento", false, u"TDC"};
inline constexpr TCadastro Banco{u"Banco", false, u"BAN"};
inline constexpr TCadastro Administradora{u"Administradora", true, u"ADC"};
inline constexpr TCadastro VendedorRepresentante{u"Vendedor/Representante", false, u"VRP"};
inline constexpr TCadastro ContaFinanceira{u"Conta Financeira", true, u"CON"};
inline constexpr TCadastro CentroEstoque{u"Centro de Estoque", false, u"CES"};
}  // namespace Cadastros

// The refusal of Codigo, which Cadastro has no row of in Empresa: EExpected "<Nome> <código> não
// cadastrado." (or "cadastrada") with Coluna, the registry and the company after the "|". A code
// longer than Tamanho (the characters of its column; 0: any) shows cut to it and "…".
EExpected CodigoNaoCadastrado(const TCadastro& Cadastro, const String& Coluna, const String& Codigo, int Tamanho,
                              const String& Empresa);

// One column of a module's query and the registry it names.
struct TColunaCadastro {
  StringView Coluna;
  const TCadastro& Cadastro;
};

// The look-ups of the registries' codes that a module keeps from one save to the next: one query
// per registry, on the connection of the module's main query. Used by one thread at a time.
class TConsultasCadastros {
 public:
  TConsultasCadastros();
  ~TConsultasCadastros();
  TConsultasCadastros(const TConsultasCadastros&) = delete;
  TConsultasCadastros& operator=(const TConsultasCadastros&) = delete;

  // Whether the registry Tabela has a row of Codigo in Empresa, read on Principal's connection.
  bool Existe(TNqQuery* Principal, StringView Tabela, const String& Empresa, const String& Codigo);

 private:
  std::map<StringView, std::unique_ptr<TNqQuery>> fConsultas;
};

class TCodigosCadastrados {
 public:
  // The codes are looked up through Consultas, which outlives the check.
  explicit TCodigosCadastrados(TConsultasCadastros& Consultas) : fConsultas(Consultas) {}

  // Notes the codes of Colunas in Query's current row, each as a code of its registry; a blank
  // one is skipped. The refusal's detail names the column as Query's table + "." + column.
  void ExigeDaLinha(TNqQuery* Query, std::initializer_list<TColunaCadastro> Colunas);
  // The same for every row of Query whose ColunaMestre equals Mestre (rows a child's own Find
  // brought from another record do not count); the query returns to its row.
  void ExigeDasLinhas(TNqQuery* Query, StringView ColunaMestre, const String& Mestre,
                      std::initializer_list<TColunaCadastro> Colunas);
  // Looks the noted codes up for Empresa on Principal's connection; the first, in the order
  // noted, that has no row raises EExpected "<Nome> <código> não cadastrado." (or "cadastrada")
  // with the column, the registry and the company after the "|". A code longer than its column
  // has no row, and shows cut to the column's length and "…". Database errors pass unchanged.
  void Verifica(TNqQuery* Principal, const String& Empresa) const;

 private:
  struct TExigido {
    const TCadastro* Cadastro;
    String Coluna;
    String Codigo;
    int Tamanho;  // characters of the code's column
  };
  TConsultasCadastros& fConsultas;
  std::vector<TExigido> fExigidos;
};
