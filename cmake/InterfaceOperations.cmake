# Writes C++ from the operations of the public interfaces (include/daruz/IntfFinanceiro.h), so
# that whatever walks every operation follows the header by itself:
#   cmake -DHEADER=<IntfFinanceiro.h> -DKIND=checks|calls|read [-DOUTPUT=<file>] -P InterfaceOperations.cmake
# KIND checks: TEntradasVerificadas<I, M>, the module class M with every operation of I and of
#   its bases (but QueryInterface, AddRef and Release) holding what M's Entrada answers while
#   M's own operation runs, told the kind of the operation (M::TOperacao) that the table of
#   kinds below gives its name; a setter's (Set...) argument of type double or TDateTime is then
#   checked by M::ExigeFinitoNoSetter.
# KIND calls: daruz::every_operation::Operations(I&, visit), which hands visit(name, call) each
#   such operation run with value-initialised arguments, and Children(I&, visit), which hands
#   visit(name, get) each operation without arguments that answers an interface, and
#   NumberSetters(I&, visit), which hands visit(name, set) each setter (Set...) of one argument of
#   type double or TDateTime, set(value) calling it.
# KIND read: writes nothing (no OUTPUT); reads the header and the table of kinds, as the
#   configure step does, so that a header the others cannot follow stops the configuration.
# An operation is declared "virtual <result> <Name>(<parameters>) = 0;" on one or more lines,
# the result, the name and "(" on the line of "virtual", with no comment on its lines, inside
# "class DARUZ_PUBLIC <I> : public [virtual] <base> {"; a line of a class that holds "virtual" and
# does not begin such a declaration, a comment on a declaration's line, and any declaration the
# script cannot read stop it with the header's line and the reason.
cmake_minimum_required(VERSION 3.25)

set(needed HEADER KIND)
if(NOT KIND STREQUAL "read")
  list(APPEND needed OUTPUT)
endif()
foreach(required IN LISTS needed)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "InterfaceOperations.cmake needs -D${required}=...")
  endif()
endforeach()

# The kind of every operation (TEntityDataModule::TOperacao), by what it does to the rows a module
# holds for its saves: getters and setters by their prefix, every other name listed once. An
# operation of the header that no rule names stops the build: a new operation gets its kind here,
# never one by default.
set(kind_prefixes_Consulta Get get Set)
# Read, or change the current row's values alone (setters): the rows held stay as they are.
set(kinds_Consulta
  Bof EncontraUsuario Eof ExisteBaixas IsOpen UtilizaAutorizacaoPagamento ValorEmAberto VencimentoAutorizado
  VencimentosBoletosEmAberto VencimentosEmAberto VencimentosGeral)
# Write at once beside the rows held, by their arguments or in bulk, or end the host's transaction.
set(kinds_Direta Commit RenegociarCRE ReplicaPedidoDeVenda Rollback StartTransaction)
# Write by a statement of their own stored rows of the record the module, or its master, holds.
set(kinds_Comando
  AlteraVencimentoDiversoEmAberto AutorizaCPGRetroativos AutorizaPagamento CancelaVencimentosDiversosEmAberto
  CancelamentoTodosServicosAtivos DesautorizaPagamento ExluirTodasBaixas)
# Change the current row and write that change at once.
set(kinds_Escrita CancelarBaixa CancelarVencimento)
# Leave the current row for another.
set(kinds_Movimento First Last Next Prior)
# Take up a row: a new one, or the current one for editing.
set(kinds_Edicao Append Edit)
# Select rows: a child's leave its current row for another.
set(kinds_Selecao Find FindByValue FindCODUTILIZADOESTFISCAL FindCodigo FindContasaPagarEmAberto
  FindIdentificador FindNome FindRequisicoes Open)
# Store the record.
set(kinds_Gravacao Post)
# Delete it.
set(kinds_Exclusao Delete)
# A child's confirmation of its cache, which its master's Post makes.
set(kinds_Aplicacao ApplyUpdatesICR ApplyUpdatesIDF ApplyUpdatesIDI ApplyUpdatesIEN ApplyUpdatesIRE
  ApplyUpdatesISI ApplyUpdatesITE ApplyUpdatesRRR ApplyUpdatesSCR)
# Give up the current row's insert or edit (a record's, with its child rows).
set(kinds_Descarte Cancel)
# Give up every row held (the facade's Close, its connection).
set(kinds_Fechamento Close)
set(operation_kinds
  Consulta Direta Comando Escrita Movimento Edicao Selecao Gravacao Exclusao Aplicacao Descarte Fechamento)

# The kind of the operation Name into Out; a name no rule or more than one list names stops.
function(kind_of name out)
  set(found "")
  foreach(kind IN LISTS operation_kinds)
    if(name IN_LIST kinds_${kind})
      list(APPEND found ${kind})
    endif()
  endforeach()
  if(found STREQUAL "")
    foreach(kind IN LISTS operation_kinds)
      foreach(prefix IN LISTS kind_prefixes_${kind})
        if(name MATCHES "^${prefix}[A-Z_]")
          list(APPEND found ${kind})
        endif()
      endforeach()
    endforeach()
  endif()
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    unreadable(${declaration_line}
      "the operation ${name} has ${count} kinds (${found}) in cmake/InterfaceOperations.cmake; give it one")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The header's lines, numbered from 1. A "[" or "]" would join lines in a CMake list, so they
# are carried as placeholders and put back line by line.
file(READ "${HEADER}" header_text)
string(REPLACE "\r" "" header_text "${header_text}")
string(REPLACE "[" "<daruz-lsb>" header_text "${header_text}")
string(REPLACE "]" "<daruz-rsb>" header_text "${header_text}")
string(REPLACE ";" "\\;" header_text "${header_text}")
string(REPLACE "\n" ";" lines "${header_text}")

# Stops at what the script cannot read, with the header's line and the reason: the generated code
# would otherwise lack the operation or hold a broken one. The line is written as a compiler
# writes its errors, unwrapped.
function(unreadable number reason)
  message(NOTICE "${HEADER}:${number}: error: ${reason}")
  message(FATAL_ERROR "InterfaceOperations.cmake stopped at ${HEADER}:${number}")
endfunction()

set(interfaces "")
set(current "")
set(declaration "")
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  string(REPLACE "<daruz-lsb>" "[" line "${line}")
  string(REPLACE "<daruz-rsb>" "]" line "${line}")
  if(line MATCHES "^class DARUZ_PUBLIC (I[A-Za-z0-9_]*) : public (virtual )?([A-Za-z0-9_]+) {")
    set(current "${CMAKE_MATCH_1}")
    list(APPEND interfaces "${current}")
    set(base_${current} "${CMAKE_MATCH_3}")
    set(operations_${current} "")
    continue()
  endif()
  if(line MATCHES "^class DARUZ_PUBLIC")
    unreadable(${number} "cannot read the class line (one base, its \"{\" on the line): ${line}")
  endif()
  if(line MATCHES "^};")
    if(NOT declaration STREQUAL "")
      unreadable(${number} "the class ends inside the declaration begun on line ${declaration_line}: ${declaration}")
    endif()
    set(current "")
    continue()
  endif()
  if(current STREQUAL "")
    continue()
  endif()
  string(STRIP "${line}" stripped)
  if(declaration STREQUAL "")
    if(NOT stripped MATCHES "(^|[^A-Za-z0-9_])virtual([^A-Za-z0-9_]|$)" OR stripped MATCHES "^//")
      continue()
    endif()
    # The result, the name and "(" on the line of "virtual": the line that begins the operation.
    if(NOT stripped MATCHES "^virtual [^(]*[^A-Za-z0-9_(][A-Za-z_][A-Za-z0-9_]*\\(")
      string(CONCAT reason "a line of ${current} holds \"virtual\" but does not begin an operation that the script "
                           "reads (\"virtual <result> <Name>(\" on one line): ${stripped}")
      unreadable(${number} "${reason}")
    endif()
    set(declaration_line ${number})
  endif()
  if(stripped MATCHES "//|/\\*")
    string(CONCAT reason "a comment on a line of the declaration of ${current} begun on line ${declaration_line}: "
                         "the script reads declarations without comments; put it on a line of its own above: "
                         "${stripped}")
    unreadable(${number} "${reason}")
  endif()
  string(APPEND declaration " ${stripped}")
  if(NOT stripped MATCHES ";$")
    continue()
  endif()
  string(STRIP "${declaration}" declaration)
  set(whole "${declaration}")
  set(declaration "")
  if(NOT whole MATCHES "^virtual ([^();]*[^A-Za-z0-9_();])([A-Za-z_][A-Za-z0-9_]*)\\(([^()]*)\\) = 0;$")
    unreadable(${number} "cannot read the operation of ${current} declared from line ${declaration_line}: ${whole}")
  endif()
  set(result "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  set(parameters "${CMAKE_MATCH_3}")
  string(STRIP "${result}" result)
  # Parameters as "type|name" items; a default value is dropped (overrides do not repeat it).
  set(types "")
  set(names "")
  string(STRIP "${parameters}" parameters)
  if(NOT parameters STREQUAL "")
    string(REPLACE "," ";" pieces "${parameters}")
    foreach(piece IN LISTS pieces)
      string(REGEX REPLACE "=.*$" "" piece "${piece}")
      string(STRIP "${piece}" piece)
      if(NOT piece MATCHES "^(.*[^A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*)$")
        unreadable(${declaration_line} "cannot read a parameter of ${current}::${name}: ${piece}")
      endif()
      string(STRIP "${CMAKE_MATCH_1}" type)
      list(APPEND types "${type}")
      list(APPEND names "${CMAKE_MATCH_2}")
    endforeach()
  endif()
  string(MAKE_C_IDENTIFIER "${current}__${name}__${types}" id)
  kind_of("${name}" kind_${id})
  set(result_${id} "${result}")
  set(name_${id} "${name}")
  set(types_${id} "${types}")
  set(names_${id} "${names}")
  list(APPEND operations_${current} "${id}")
endforeach()

if(NOT declaration STREQUAL "")
  unreadable(${declaration_line} "the header ends inside this declaration of ${current}")
endif()
if(interfaces STREQUAL "")
  message(FATAL_ERROR "${HEADER}: no interface found")
endif()

# Type with every name of the header's own (those that begin with a capital) in namespace daruz.
function(qualified type out)
  string(REGEX REPLACE "(^|[^A-Za-z0-9_:])([A-Z][A-Za-z0-9_]*)" "\\1daruz::\\2" type "${type}")
  set(${out} "${type}" PARENT_SCOPE)
endfunction()

# The operations of an interface and of its bases, the bases' first; an operation a derived
# interface declares again with the same parameters counts once.
function(all_operations interface out)
  set(chain "")
  set(at "${interface}")
  while(DEFINED operations_${at})
    list(PREPEND chain "${at}")
    set(at "${base_${at}}")
  endwhile()
  set(all "")
  set(signatures "")
  foreach(link IN LISTS chain)
    foreach(id IN LISTS operations_${link})
      string(MAKE_C_IDENTIFIER "${name_${id}}__${types_${id}}" signature)
      if(NOT signature IN_LIST signatures)
        list(APPEND signatures "${signature}")
        list(APPEND all "${id}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

set(text "#pragma once\n// Written by cmake/InterfaceOperations.cmake from include/daruz/IntfFinanceiro.h at build time.\n")
if(KIND STREQUAL "checks")
  string(APPEND text
    "// TEntradasVerificadas<I, M>: the module class M, which implements I, with every operation of I\n"
    "// and of its bases but QueryInterface, AddRef and Release holding M's Entrada (told the\n"
    "// operation's kind) while M's own operation runs.\n"
    "#include \"daruz/IntfFinanceiro.h\"\n\n"
    "template <class Interface, class Modulo>\nclass TEntradasVerificadas;\n")
  foreach(interface IN LISTS interfaces)
    all_operations(${interface} ids)
    string(APPEND text "\ntemplate <class M>\nclass TEntradasVerificadas<daruz::${interface}, M> : public M {\n public:\n  using M::M;\n")
    foreach(id IN LISTS ids)
      set(declared "")
      set(passed "")
      foreach(type parameter IN ZIP_LISTS types_${id} names_${id})
        qualified("${type}" type)
        list(APPEND declared "${type} ${parameter}")
        list(APPEND passed "${parameter}")
      endforeach()
      list(JOIN declared ", " declared)
      list(JOIN passed ", " passed)
      qualified("${result_${id}}" result)
      set(kind "")
      if(NOT kind_${id} STREQUAL "Consulta")
        set(kind "M::TOperacao::${kind_${id}}, u\"${name_${id}}\"")
      endif()
      # A setter's date or value that is no finite number is refused (M::ExigeFinitoNoSetter).
      set(finite "")
      if(name_${id} MATCHES "^Set[A-Z_]")
        foreach(type parameter IN ZIP_LISTS types_${id} names_${id})
          if(type MATCHES "^(double|TDateTime)$")
            string(APPEND finite "this->ExigeFinitoNoSetter(${parameter}, u\"${name_${id}}\", u\"${parameter}\"); ")
          endif()
        endforeach()
      endif()
      string(APPEND text "  ${result} ${name_${id}}(${declared}) override { const auto entrada = this->Entrada(${kind}); "
                         "${finite}return M::${name_${id}}(${passed}); }\n")
    endforeach()
    string(APPEND text "};\n")
  endforeach()
elseif(KIND STREQUAL "calls")
  string(APPEND text
    "// daruz::every_operation::Operations(o, visit): visit(name, call) for every operation of o's\n"
    "// interface and of its bases but QueryInterface, AddRef and Release; call runs it with\n"
    "// value-initialised arguments. Children(o, visit): visit(name, get) for every such operation\n"
    "// without arguments that answers an interface; get returns what it answers. NumberSetters(o,\n"
    "// visit): visit(name, set) for every setter of one date or value (double, TDateTime); set(x)\n"
    "// calls it with x.\n"
    "#include <type_traits>\n\n#include \"daruz/IntfFinanceiro.h\"\n\nnamespace daruz::every_operation {\n")
  foreach(interface IN LISTS interfaces)
    all_operations(${interface} ids)
    string(APPEND text "\ntemplate <class V>\nvoid Operations(${interface}& o, V&& visit) {\n")
    set(children "")
    set(numbers "")
    foreach(id IN LISTS ids)
      set(locals "")
      set(passed "")
      set(index 0)
      foreach(type IN LISTS types_${id})
        string(APPEND locals "std::remove_cvref_t<${type}> a${index}{}; ")
        list(APPEND passed "a${index}")
        math(EXPR index "${index} + 1")
      endforeach()
      list(JOIN passed ", " passed)
      string(APPEND text "  visit(\"${name_${id}}\", [&] { ${locals}o.${name_${id}}(${passed}); });\n")
      if(types_${id} STREQUAL "" AND result_${id} MATCHES "^IPtr<")
        string(APPEND children "  visit(\"${name_${id}}\", [&] { return o.${name_${id}}(); });\n")
      endif()
      if(name_${id} MATCHES "^Set[A-Z_]" AND types_${id} MATCHES "^(double|TDateTime)$")
        string(APPEND numbers "  visit(\"${name_${id}}\", [&](double value) { o.${name_${id}}(value); });\n")
      endif()
    endforeach()
    string(APPEND text "}\n\ntemplate <class V>\nvoid Children([[maybe_unused]] ${interface}& o, [[maybe_unused]] V&& visit) {\n${children}}\n")
    string(APPEND text "\ntemplate <class V>\nvoid NumberSetters([[maybe_unused]] ${interface}& o, [[maybe_unused]] V&& visit) {\n${numbers}}\n")
  endforeach()
  string(APPEND text "\n}  // namespace daruz::every_operation\n")
elseif(KIND STREQUAL "read")
  return()
else()
  message(FATAL_ERROR "InterfaceOperations.cmake: KIND is checks, calls or read, not ${KIND}")
endif()

# Rewritten only when it changes, so what includes it is not built again for nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${text}" @ONLY)
