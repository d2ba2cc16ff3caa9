#pragma once
// TCodigosCadastrados: the registry codes a record and its rows name, checked before the record
// draws its code or is saved. A code names the company's row of its registry (EMP_Codigo,
// Codigo), the row of a registry that is one list for every company (CFOP, the tax situations,
// the states, the users), or a municipality of the state its row names beside it; blanks at its
// end are no part of it, and a blank code names none: one the record may leave out is not
// checked, one it needs is refused. The check is the library's own: the schema keeps no foreign
// key on most of these columns, so the ERP's other writers are not bound by it, and where it
// keeps one the refusal is this one, before the database's.
//
// A save checks its record's row and the rows of its children that it inserts or changes (a row
// stored unchanged was checked when it was saved); it refuses a needed code left blank only in a
// row it inserts or where that code changed, so a row another program stored without it is saved
// again in its other columns. The distinct codes of a registry are read in batches, one statement
// per batch of at most TConsultasCadastros::kCodigosPorConsulta codes, on the connection of the
// module's main query, through the module's TConsultasCadastros: its statements are prepared at
// the module's first check and kept for the next.
#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "framework/system/NqException.h"
#include "platform/Types.h"

class TNqQuery;

// A registry a code column names, as the refusal calls it.
struct TCadastro {
  StringView Nome;  // "Serviço"
  bool Feminino;    // "Modalidade 99 não cadastrada."
  StringView Tabela;
  // The registry's key column a code is unique within ("EMP_Codigo": the company's rows; empty:
  // one list for every company), and what the refusal's detail calls its value.
  StringView ColunaEscopo = u"EMP_Codigo";
  StringView NomeEscopo = u"company";
  // The registry's key column holding the code.
  StringView ColunaCodigo = u"Codigo";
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
inline constexpr TCadastro GrupoClientes{u"Grupo de Clientes", false, u"GCL"};
inline constexpr TCadastro Indexador{u"Indexador", false, u"IND"};
inline constexpr TCadastro Transportadora{u"Transportadora", true, u"TRA"};
inline constexpr TCadastro PrazoPagamento{u"Prazo de Pagamento", false, u"TPP"};
inline constexpr TCadastro Historico{u"Histórico", false, u"HIS"};
inline constexpr TCadastro Requisitante{u"Requisitante", false, u"REQ"};
inline constexpr TCadastro Usuario{u"Usuário", false, u"USU", {}, {}};
inline constexpr TCadastro Cfop{u"CFOP", false, u"CFOP", {}, {}};
inline constexpr TCadastro SituacaoTributariaA{u"Situação Tributária A", true, u"STA", {}, {}};
inline constexpr TCadastro SituacaoTributariaB{u"Situação Tributária B", true, u"STB", {}, {}};
inline constexpr TCadastro SituacaoTributariaBSimples{u"Situação Tributária B do Simples Nacional", true, u"STBSN",
                                                      {}, {}};
inline constexpr TCadastro Estado{u"Estado", false, u"UFD", {}, {}, u"Sigla"};
// A municipality's code is unique within its state, which the row names beside it.
inline constexpr TCadastro Municipio{u"Município", false, u"MUN", u"UFD_Sigla", u"state"};
}  // namespace Cadastros

// The refusal of Codigo, which Cadastro has no row of in Escopo (the company, or a
// municipality's state; none for a registry without ColunaEscopo): EExpected "<Nome> <código>
// não cadastrado." (or "cadastrada") with Coluna, the registry and the scope after the "|". A code
// longer than Tamanho (the characters of its column; 0: any) shows cut to it and "…"; its "|" and
// control characters show escaped ("\x7C", "\r", …: EscapeControlCharacters), so the message's
// user part holds the whole sentence.
EExpected CodigoNaoCadastrado(const TCadastro& Cadastro, const String& Coluna, const String& Codigo, int Tamanho,
                              const String& Escopo);

// The characters of the registry codes a posting holds (LAN's and RDL's code columns), for the
// codes a module writes there from values kept outside its rows.
inline constexpr int kTamanhoCodigoLancamento = 20;

// Whether a record may leave a code out.
enum class TPresenca : bool { Opcional, Obrigatoria };

// The refusal of a code that a record needs left blank in Coluna (table + "." + column) of
// Modulo's row: EExpected "O campo <Campo> é obrigatório." with the module and the column after
// the "|".
EExpected CampoObrigatorio(StringView Campo, const String& Modulo, const String& Coluna);

// One column of a module's query and the registry it names.
struct TColunaCadastro {
  StringView Coluna;
  const TCadastro& Cadastro;
  TPresenca Presenca = TPresenca::Opcional;
  // The field as the refusal of a blank code names it; empty: the registry's Nome.
  StringView Campo = {};
  // The row's column holding the value of the registry's ColunaEscopo (a municipality's state);
  // empty: the company the check is given.
  StringView ColunaEscopo = {};
};

// The look-ups of the registries' codes that a module keeps from one save to the next, on the
// connection of the module's main query. Used by one thread at a time.
class TConsultasCadastros {
 public:
  // The most codes one statement reads.
  static constexpr std::size_t kCodigosPorConsulta = 10;

  TConsultasCadastros();
  ~TConsultasCadastros();
  TConsultasCadastros(const TConsultasCadastros&) = delete;
  TConsultasCadastros& operator=(const TConsultasCadastros&) = delete;

  // The codes of Codigos that the registry stores, each as given, in Escopo (the value of its
  // ColunaEscopo; unused without one): read on Principal's connection by "select Codigo from
  // <Tabela> where (EMP_Codigo = ... and Codigo = ...) or (...)", each condition a whole key of
  // the registry, the values bound, one statement per kCodigosPorConsulta codes, the last one of
  // as many conditions as the codes left (none repeats a code). A code is among them when a
  // stored code without the blanks at its end is that code; one that the database's own
  // comparison finds only otherwise (a collation that ignores case, a stored code longer than the
  // given one by its blanks) is not: Existe tells. Give codes without blanks at their end and
  // without NUL (no statement carries it). Database errors pass unchanged.
  std::set<String> Existentes(TNqQuery* Principal, const TCadastro& Cadastro, const String& Escopo,
                              const std::vector<String>& Codigos);
  // Whether the database finds a row of Codigo in the registry, in Escopo, as its own comparison
  // answers: one statement.
  bool Existe(TNqQuery* Principal, const TCadastro& Cadastro, const String& Escopo, const String& Codigo);

 private:
  // The statement of a registry for Quantidade codes (1 to kCodigosPorConsulta), prepared at its
  // first use.
  TNqQuery& Consulta(TNqQuery* Principal, const TCadastro& Cadastro, std::size_t Quantidade);
  std::map<std::pair<StringView, std::size_t>, std::unique_ptr<TNqQuery>> fConsultas;
};

class TCodigosCadastrados {
 public:
  // The codes are looked up through Consultas, which outlives the check.
  explicit TCodigosCadastrados(TConsultasCadastros& Consultas) : fConsultas(Consultas) {}

  // Notes the codes of Colunas in Query's current row (the record's row the save stores), each
  // as a code of its registry, without the blanks at its end. A blank one is skipped, or, when
  // the record needs it and the row is inserted or that column differs from what was read, noted
  // as missing. The refusal's detail names the column as Query's table + "." + column, and a
  // missing code's the module that owns Query.
  void ExigeDaLinha(TNqQuery* Query, std::span<const TColunaCadastro> Colunas);
  void ExigeDaLinha(TNqQuery* Query, std::initializer_list<TColunaCadastro> Colunas) {
    ExigeDaLinha(Query, std::span<const TColunaCadastro>(Colunas.begin(), Colunas.size()));
  }
  // The same for every row of Query whose ColunaMestre equals Mestre (rows a child's own Find
  // brought from another record do not count) and that the save inserts or changes: its cached
  // update status is inserted or modified, or one of Colunas differs from its original value.
  // The query returns to its row.
  void ExigeDasLinhas(TNqQuery* Query, StringView ColunaMestre, const String& Mestre,
                      std::span<const TColunaCadastro> Colunas);
  void ExigeDasLinhas(TNqQuery* Query, StringView ColunaMestre, const String& Mestre,
                      std::initializer_list<TColunaCadastro> Colunas) {
    ExigeDasLinhas(Query, ColunaMestre, Mestre, std::span<const TColunaCadastro>(Colunas.begin(), Colunas.size()));
  }
  // Notes Codigo, without the blanks at its end (a blank one is skipped), as a code of Cadastro
  // that the save writes to Coluna (table + "." + column, of Tamanho characters) from a value the
  // module keeps outside its rows (a settlement's financial account for its postings).
  void ExigeValor(const TCadastro& Cadastro, const String& Coluna, const String& Codigo, int Tamanho);
  // The first missing code noted raises CampoObrigatorio, before any look-up. Then looks the noted
  // codes up for Empresa (or the state its row names) on Principal's connection, each registry's
  // distinct codes in batches (TConsultasCadastros::Existentes); the first, in the order noted,
  // that has no row raises EExpected "<Nome> <código> não cadastrado." (or "cadastrada") with the
  // column, the registry and the company (or state) after the "|". A code longer than its column
  // has no row, and shows cut to the column's length and "…"; one holding NUL has no row. Database
  // errors pass unchanged.
  void Verifica(TNqQuery* Principal, const String& Empresa) const;

 private:
  struct TExigido {
    const TCadastro* Cadastro;
    String Coluna;
    String Codigo;
    int Tamanho;  // characters of the code's column
    // The value of the registry's scope that the row names beside the code (a municipality's
    // state); absent: the company given to Verifica.
    std::optional<String> Escopo;
  };
  struct TAusente {
    StringView Campo;
    String Modulo;
    String Coluna;
  };
  TConsultasCadastros& fConsultas;
  std::vector<TExigido> fExigidos;
  std::vector<TAusente> fAusentes;
};
