/*
 * Puts conditions into marked SQL text, opens and saves queries, and words database failures for
 * the user; smaller helpers read the session and build texts. AbreComValores goes through
 * PoeWhere, which has InsereWhere rewrite the text only when the condition differs, then binds and
 * opens. AplicaAtualizacoes sends cached changes and has DescreveRegistroNaoGravado reword a
 * refused row. That routine and TraduzErroBanco put the user's words before a "|" and leave
 * technical text after it. The session helpers look up the session object at each call and keep
 * nothing.
 */
#include "facade/VtModulos.h"

#include <cmath>

#include "facade/VtConst.h"
#include "facade/VtDataModule.h"
#include "facade/VtUnidadeTrabalho.h"
#include "framework/data/NqParams.h"
#include "framework/data/NqQuery.h"
#include "framework/data/NqServerConnection.h"
#include "framework/system/NqException.h"
#include "framework/system/NqSystem.h"
#include "platform/Exceptions.h"
#include "platform/Strings.h"
#include "platform/Variant.h"

namespace {

// ASCII letters, digits and "_" only; TraduzErroBanco widens a position to a whole identifier with
// it, so a quote, dot or blank ends the name.
bool CaractereDeNome(Char c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

}  // namespace

String InsereWhere(const String& SQL, const String& Condicao) {
  const int inicio = Pos(MarcadorWhereInicio, SQL);
  const int fim = Pos(MarcadorWhereFim, SQL);
  // Without both markers the condition would silently not apply and a lookup would find any
  // row of the table.
  if (inicio == 0 || fim < inicio + static_cast<int>(MarcadorWhereInicio.size()))
    throw Exception(u"InsereWhere: o SQL não contém os marcadores /*wherebegin*/ e /*whereend*/.");
  // Positions count from 1: a marker of 14 characters found at 10 ends at 23, so 10 + 14 - 1
  // characters are kept.
  String resultado = Copy(SQL, 1, inicio + static_cast<int>(MarcadorWhereInicio.size()) - 1);
  resultado += u'\r';
  if (!Condicao.empty()) resultado += u"where " + Condicao;
  resultado += u'\r';
  // The end marker is kept along with the first, so a later call can replace the condition again.
  resultado += Copy(SQL, fim);
  return resultado;
}

void PoeWhere(TNqQuery* Query, const String& Condicao) {
  Query->Close();
  TStrings* sql = Query->SQL();
  // The text InsereWhere wrote: the condition on the line after the first marker's own line.
  const int inicio = sql->IndexOf(MarcadorWhereInicio);
  // The text is kept only when the end marker stands alone two lines below the first. A condition
  // that itself spans lines fails this test and is written again, which costs a new preparation
  // but gives the same selection.
  if (inicio >= 0 && inicio + 2 < sql->Count() && sql->Strings(inicio + 2) == MarcadorWhereFim &&
      sql->Strings(inicio + 1) == (Condicao.empty() ? String() : u"where " + Condicao))
    return;
  sql->SetText(InsereWhere(sql->Text(), Condicao));
}

bool AbreComValores(TNqQuery* Query, const String& Condicao, const std::vector<TValorCondicao>& Valores) {
  // The whole list is looked at before anything is bound, so a NUL in the last value still leaves
  // no earlier one bound.
  for (const TValorCondicao& valor : Valores) {
    if (valor.Valor.Kind() == VarKind::String && valor.Valor.TextView().find(u'\0') != StringView::npos) {
      PoeWhere(Query, u"1=0");
      Query->Open();
      return false;
    }
  }
  // The condition goes in before the values, because the parameters looked up below are the ones
  // its text names.
  PoeWhere(Query, Condicao);
  for (const TValorCondicao& valor : Valores) {
    TNqParam* parametro = Query->ParamByName(String(valor.Parametro));
    if (valor.Valor.Kind() == VarKind::Int32 || valor.Valor.Kind() == VarKind::Int64)
      parametro->SetAsInteger(valor.Valor.ToInt32());
    else if (valor.Valor.Kind() == VarKind::Date)
      parametro->SetAsDateTime(valor.Valor.ToDate());
    else
      parametro->SetAsString(valor.Valor.ToString());
  }
  try {
    Query->Open();
  } catch (...) {
    TEntityDataModule::FalhouALeitura(Query);
    throw;
  }
  // Asked right after the open, so it tells whether there is a first row and leaves the query on
  // it.
  return !Query->Eof();
}

String CodigoSemAspas(const String& Codigo) {
  const String semAspas = AnsiDequotedStr(Codigo, u'\'');
  // Quoting the result again must give back the input: 'a''b' becomes a'b and matches, while a
  // bare a'b does not match and is returned untouched.
  return QuotedStr(semAspas) == Codigo ? semAspas : Codigo;
}

void AplicaAtualizacoes(TNqQuery* Query) {
  Query->CheckServer();
  TNqServerConnection& conexao = *Query->Server();
  try {
    // Inside the caller's transaction the apply is part of it, and the caller's end decides.
    if (conexao.InTransaction()) {
      // The early return is still inside the try, so a refused row is reworded here as well.
      Query->ApplyUpdates();
      return;
    }
    TUnidadeTrabalho unidade(conexao);
    Query->ApplyUpdates();
    // Leaving the block by an exception skips this call, and the unit's end then rolls back.
    unidade.Confirma();
  } catch (ERegistroNaoGravado& e) {
    DescreveRegistroNaoGravado(e);
    throw;
  }
}

void DescreveRegistroNaoGravado(ERegistroNaoGravado& Erro) {
  const String descricao = DescricaoTabela(Erro.Tabela());
  const String& mensagem = Erro.Message();
  // The "|" itself belongs to the part kept; a message without one is replaced whole.
  const std::size_t barra = mensagem.find(u'|');
  Erro.SetMessage(Erro.Frase(descricao.empty() ? Erro.Tabela() : descricao) +
                  (barra == String::npos ? String() : mensagem.substr(barra)));
}

String TraduzErroBanco(const String& Mensagem) {
  const String& m = Mensagem;
  const auto contem = [&m](StringView texto) { return Pos(texto, m) > 0; };
  // A table code is the three characters at the given position.
  const auto descricao = [&m](int posicao) { return DescricaoTabela(Copy(m, posicao, 3)); };

  // P: the first "_" (a constraint or column name), else the start of the name after "column ".
  int p = Pos(u"_", m);
  int virgula = 0;
  bool colunaPorNome = false;
  if (p == 0) {
    p = Pos(u"column ", m);
    if (p > 0) {
      virgula = Pos(u",", m);
      // Finds where the name after "column " starts. In "column NOME, value" p goes from 1 to 8,
      // with virgula at 12.
      p = Pos(Copy(m, p + 7, virgula - p), m);
      colunaPorNome = p > 0;
    }
  }

  // A text naming a UK_ constraint may also say "Key violation"; it is left for the unique-key
  // branch below.
  if ((contem(u"Key violation") || contem(u"violation of PRIMARY")) && !contem(u"UK_")) {
    // With PK_CLI at the start, p is 3 and the code read from 4 is CLI.
    const String tabela = descricao(p + 1);
    if (tabela.empty()) return m;
    return u"Código ou identificador da tabela " + tabela + u" não pode se repetir.|" + m;
  }
  if (contem(u"Field value required")) {
    // Here the code stands before the "_": in CLI_NOME p is 4, so CLI is read from 1.
    String nome = descricao(p - 3);
    if (nome.empty()) {
      if (colunaPorNome) {
        // The comma ends the name: 12 - 8 gives the four characters of NOME.
        nome = Copy(m, p, virgula - p);
      } else if (p > 0) {
        // No table code before the "_": name the whole identifier around it.
        int inicio = p;
        while (inicio > 1 && CaractereDeNome(m[inicio - 2])) --inicio;
        // p counts from 1 and the string index from 0, so m[fimNome] is the character after the
        // one at fimNome.
        int fimNome = p;
        while (fimNome < static_cast<int>(m.size()) && CaractereDeNome(m[fimNome])) ++fimNome;
        nome = Copy(m, inicio, fimNome - inicio + 1);
      } else {
        return m;
      }
    }
    return u"Campo " + nome + u" não pode ser vazio(em branco).|" + m;
  }
  if (contem(u"FK_")) {
    // FK_<referencing table>_<referenced table>: the referenced one is the missing field.
    return u"Campo " + descricao(p + 5) + u" na tabela " + descricao(p + 1) + u" não encontrado.|" + m;
  }
  if (contem(u"UK_")) {
    // UK_<table>_<column>"<blank>on table ...: the column name ends at that double quote.
    const int q = Pos(u"\" on table ", m);
    // In UK_CLI_NOME" the name starts at 3 + 5 = 8 and the quote is at 12, which leaves NOME.
    return u"Campo " + Copy(m, p + 5, q - (p + 5)) + u" duplicado.|" + m;
  }
  return m;
}

String ObservacaoAuditoria(const String& Operacao) {
  if (Operacao == u"I") return u"Incluído através da DARuz.dll";
  if (Operacao == u"A") return u"Editado através da DARuz.dll";
  if (Operacao == u"E") return u"Excluído através da DARuz.dll";
  if (Operacao == u"C") return u"Cancelado através da DARuz.dll;";
  return String();
}

String MensagemErro(const String& Texto, const String& Unidade, const String& Metodo) {
  return u"Erro: " + Texto + u" Unidade: " + Unidade + u" Metodo: " + Metodo;
}

String MensagemErroExcecao(const daruz::Exception& E, const String& Unidade, const String& Metodo) {
  return MensagemErro(E.Message(), Unidade, Metodo);
}

double DivisaoSegura(double Dividendo, double Divisor) noexcept {
  if (Divisor == 0) return 0;
  const double quociente = Dividendo / Divisor;
  // Catches an overflow such as 1e308 / 1e-10, and a NaN in either operand, which the zero test
  // lets through.
  return std::isfinite(quociente) ? quociente : 0;
}

int TipoBancoDados() {
  TNqServerConnection* conexao = DefaultServerConnection();
  if (conexao == nullptr) return 0;
  const String driver = DatabaseKindDriverName(conexao->DatabaseKind());
  if (driver == u"INTRBASE") return 1;
  if (driver == u"MSSQL") return 2;
  return 0;
}

String EmpresaSessao() {
  TNqSystem* sistema = GlobalNqSystem();
  return sistema ? sistema->Enterprise()->Code : String();
}

String UsuarioSessao() {
  TNqSystem* sistema = GlobalNqSystem();
  return sistema ? sistema->User()->Code : String();
}

Variant ConfiguracaoEmpresa(StringView Chave) {
  TNqSystem* sistema = GlobalNqSystem();
  if (sistema == nullptr) return Null();
  return sistema->Enterprise()->Settings()->Values(Chave);
}

bool ConfiguracaoEmpresaLigada(StringView Chave) {
  const Variant valor = ConfiguracaoEmpresa(Chave);
  // Null and empty are ruled out first, so only a defined setting is converted.
  return !valor.IsNull() && !valor.IsEmpty() && valor.ToBool();
}

String ConfiguracaoEmpresaTexto(StringView Chave) { return VarToStr(ConfiguracaoEmpresa(Chave)); }
