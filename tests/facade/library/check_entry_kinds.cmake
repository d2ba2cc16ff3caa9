# Run by CTest as the test facade_entry_kinds:
#   cmake -DGENERATOR=<cmake/InterfaceOperations.cmake> -DWORK=<scratch folder> -P check_entry_kinds.cmake
# The generator on a small header (a master and its lines, which the facade also hands out alone)
# and small tables of kinds: a kind declared for a role it does not fit, and an entry without a
# kind for one of its module's roles, stop it naming the interface, the entry, the role and the
# kind; declarations that fit are written as each role's kind, with the routine of a writing kind.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/GeneratorVerdict.cmake)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(header "${WORK}/Fixture.h")
file(WRITE "${header}" [=[
class DARUZ_PUBLIC IEdicao : public virtual IInterface {
 public:
  virtual void Post() = 0;
  virtual void Delete() = 0;
};
class DARUZ_PUBLIC ILinhas : public IEdicao {
 public:
  virtual String GetNome() = 0;
  virtual bool Find(const String& Codigo) = 0;
};
class DARUZ_PUBLIC IMestre : public IEdicao {
 public:
  virtual IPtr<ILinhas> GetLinhas() = 0;
};
class DARUZ_PUBLIC IFachada : public virtual IInterface {
 public:
  virtual IPtr<IMestre> GetMestre() = 0;
  virtual IPtr<ILinhas> GetLinhasAvulsas() = 0;
};
]=])

# The kinds every table below shares; each adds its declarations.
set(kinds [=[
set(entry_facade IFachada)
set(entry_checks Transacao NaoGravadas EmEdicao)
set(entry_read_prefixes Get)
entry_kind(Consulta ROLES Registro Filho Avulso)
entry_kind(Selecao ROLES Registro Avulso CHECKS NaoGravadas)
entry_kind(SelecaoNoMestre ROLES Filho CHECKS NaoGravadas)
entry_kind(GravacaoDoRegistro ROLES Registro CHECKS Transacao EmEdicao)
entry_kind(ExclusaoDoRegistro ROLES Registro CHECKS Transacao)
entry_kind(GravacaoNoCache ROLES Filho CHECKS Transacao EmEdicao)
entry_kind(GravacaoAvulsa ROLES Avulso CHECKS Transacao EmEdicao)
entry_kind(ExclusaoImediata ROLES Filho Avulso CHECKS Transacao)
entry_kinds_of(Registro INTERFACES IEdicao ENTRIES Post=GravacaoDoRegistro Delete=ExclusaoDoRegistro)
entry_kinds_of(* INTERFACES ILinhas ENTRIES Delete=ExclusaoImediata)
]=])

set(failures "")

# Runs the generator with KIND (read, as the configure step does, or checks) on the header and
# the table of the shared kinds and Declarations. Expected: "" for a table it follows, else the
# beginning of its reason. Written: texts the written file holds (KIND checks).
function(expect name kind declarations expected)
  set(table "${WORK}/${name}.cmake")
  file(WRITE "${table}" "${kinds}${declarations}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DHEADER=${header} -DKINDS=${table} -DKIND=${kind}
                          -DOUTPUT=${WORK}/${name}.out.h -P "${GENERATOR}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  judge_generator_run(${name} "${status}" "${output}" "" "${expected}" "${WORK}/${name}.out.h" ${ARGN})
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Each role its kind: the lines' module a child when its master made it, else alone.
set(fitting [=[
entry_kinds_of(Filho INTERFACES ILinhas ENTRIES Find=SelecaoNoMestre)
entry_kinds_of(Filho INTERFACES IEdicao ENTRIES Post=GravacaoNoCache)
entry_kinds_of(Avulso INTERFACES IEdicao ENTRIES Post=GravacaoAvulsa)
entry_kinds_of(Avulso INTERFACES ILinhas ENTRIES Find=Selecao)
]=])
expect(fitting read "${fitting}" "")
expect(fitting_written checks "${fitting}" ""
  "Post() override { const auto entrada = this->Entrada(this->PossuiMestre() ? M::TOperacao::GravacaoNoCache : M::TOperacao::GravacaoAvulsa, u\"Post\")"
  "Find(const daruz::String& Codigo) override { const auto entrada = this->Entrada(this->PossuiMestre() ? M::TOperacao::SelecaoNoMestre : M::TOperacao::Selecao, u\"Find\")"
  "Delete() override { const auto entrada = this->Entrada(M::TOperacao::ExclusaoImediata, u\"Delete\")"
  "GetNome() override { const auto entrada = this->Entrada()<sc> return M::GetNome()"
  "class TEntradasVerificadas<daruz::IMestre, M>"
  "Post() override { const auto entrada = this->Entrada(M::TOperacao::GravacaoDoRegistro, u\"Post\")")
expect(fitting_kinds kinds "${fitting}" ""
  "case TTipoDeEntrada::GravacaoNoCache:\n      return {static_cast<std::uint16_t>(V::Bit(TVerificacaoDeEntrada::Transacao) | V::Bit(TVerificacaoDeEntrada::EmEdicao))}"
  "case TTipoDeEntrada::Consulta:\n      return {static_cast<std::uint16_t>(0)}")

# A writing kind names its routine, and its entries record their kind even when it runs no check.
set(writing [=[
entry_routine(Salvamento)
entry_kind(ExclusaoSemVerificacao ROLES Registro ROUTINE Salvamento)
entry_kinds_of(Registro INTERFACES IMestre ENTRIES Delete=ExclusaoSemVerificacao)
]=])
expect(writing_written checks "${fitting}${writing}" ""
  "Delete() override { const auto entrada = this->Entrada(M::TOperacao::ExclusaoSemVerificacao, u\"Delete\")")
expect(writing_kinds kinds "${fitting}${writing}" ""
  "case TTipoDeEntrada::ExclusaoSemVerificacao:\n      return TRotinaDeEscrita::Salvamento"
  "case TTipoDeEntrada::GravacaoDoRegistro:\n      return TRotinaDeEscrita::Nenhuma")

# A cache change on the module the facade hands out alone, whose cache no save stores.
expect(cache_change_alone read [=[
entry_kinds_of(Filho INTERFACES ILinhas ENTRIES Find=SelecaoNoMestre)
entry_kinds_of(Filho INTERFACES IEdicao ENTRIES Post=GravacaoNoCache)
entry_kinds_of(Avulso INTERFACES IEdicao ENTRIES Post=GravacaoNoCache)
entry_kinds_of(Avulso INTERFACES ILinhas ENTRIES Find=Selecao)
]=] "ILinhas::Post is declared GravacaoNoCache for the role Avulso (a child the facade hands out alone), and the kind GravacaoNoCache fits only Filho")

# A record's save on a child, declared on the child's own interface over a base that fits.
expect(record_save_on_child checks "${fitting}
entry_kinds_of(Filho INTERFACES ILinhas ENTRIES Post=GravacaoDoRegistro)
" "ILinhas::Post is declared GravacaoDoRegistro for the role Filho (a child its master hands out), and the kind GravacaoDoRegistro fits only Registro")

# A child's find among its master's rows on the module alone, for every role.
expect(master_find_alone read [=[
entry_kinds_of(Filho INTERFACES IEdicao ENTRIES Post=GravacaoNoCache)
entry_kinds_of(Avulso INTERFACES IEdicao ENTRIES Post=GravacaoAvulsa)
entry_kinds_of(* INTERFACES ILinhas ENTRIES Find=SelecaoNoMestre)
]=] "ILinhas::Find is declared SelecaoNoMestre for the role Avulso")

# An entry with a kind for one of its module's roles only stops at its line of the header.
expect(no_kind_alone read [=[
entry_kinds_of(Filho INTERFACES ILinhas ENTRIES Find=SelecaoNoMestre)
entry_kinds_of(Filho INTERFACES IEdicao ENTRIES Post=GravacaoNoCache)
entry_kinds_of(Avulso INTERFACES IEdicao ENTRIES Post=GravacaoAvulsa)
]=] "ILinhas::Find has no kind for the role Avulso (a child the facade hands out alone)")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "the generator misread the table of kinds:${failures}")
endif()
