# Run by CTest as the test facade_entry_table:
#   cmake -DGENERATOR=<cmake/InterfaceOperations.cmake> -DHEADER=<IntfFinanceiro.h> -DKINDS=<EntryKinds.cmake>
#         -DWORK=<scratch folder> -P check_entry_table.cmake
# The library's own table of kinds, copied, on the public header: the copy as it stands is followed,
# and each line added below stops the generator as the configure step runs it, naming the
# declaration.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/GeneratorVerdict.cmake)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(READ "${KINDS}" table)

set(failures "")
# Runs the generator (KIND read) on the table with Added; Expected: "" to follow it, else the
# beginning of its reason.
function(expect name added expected)
  set(copy "${WORK}/${name}.cmake")
  file(WRITE "${copy}" "${table}\n${added}\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DHEADER=${HEADER} -DKINDS=${copy} -DKIND=read -P "${GENERATOR}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  judge_generator_run(${name} "${status}" "${output}" "" "${expected}" "")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

expect(as_it_stands "" "")
# An entry the customers' interface does not have, nor any of its bases.
expect(no_such_entry "entry_kinds_of(Registro INTERFACES ICliente ENTRIES FindApelido=Selecao)"
  "a declaration for ICliente::FindApelido, which neither ICliente nor a base of it declares")
# The facade's own entries: one it does not have, and a kind of a module's.
expect(no_such_facade_entry "entry_kinds_of(Fachada INTERFACES IFinanceiro ENTRIES RenegociarCPG=Renegociacao)"
  "a declaration for IFinanceiro::RenegociarCPG, which neither IFinanceiro nor a base of it declares")
expect(module_kind_on_facade "entry_kinds_of(Fachada INTERFACES IFinanceiro ENTRIES Commit=EscritaPorComando)"
  "IFinanceiro::Commit is declared EscritaPorComando for the role Fachada, and the kind EscritaPorComando fits only")
# A writing kind whose routine the table does not declare.
expect(no_such_routine "entry_kind(EscritaAvulsa ROLES Registro ROUTINE GravaAvulsa)"
  "the kind EscritaAvulsa writes through the routine GravaAvulsa, which is none of")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "the generator followed a table it must stop at:${failures}")
endif()
