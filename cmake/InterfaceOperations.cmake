# Writes C++ from the operations of the public interfaces (include/daruz/IntfFinanceiro.h), so
# that whatever walks every operation follows the header by itself:
#   cmake -DHEADER=<IntfFinanceiro.h> -DKIND=checks|kinds|calls|read [-DKINDS=<table>] [-DOUTPUT=<file>]
#         -P InterfaceOperations.cmake
# KINDS is the table of kinds (cmake/EntryKinds.cmake by default), read for every KIND but calls:
#   the kind of each entry of a module's interface in each role of its module, the checks of each
#   kind and the routine of each writing kind, and the kinds of the facade's own writing entries
#   (the role Fachada). An entry without a kind for a role of its module, or with one that does
#   not fit the role, stops the script naming the interface, the entry, the role and the kind; so
#   does a declaration for an entry that neither the interface nor a base of it declares, and a
#   routine the table does not declare.
# KIND checks: TEntradasVerificadas<I, M> for each interface I that the facade or a master hands
#   out: the module class M with every operation of I and of its bases (but QueryInterface,
#   AddRef and Release) holding what M's Entrada answers while M's own operation runs, told the
#   operation's kind (M::TOperacao) in the module's role (a module of two roles is a child when
#   its master made it; no kind when no kind of its roles runs a check or names a routine); a
#   setter's (Set...)
#   argument of type double is then checked by M::ExigeFinitoNoSetter, one of type TDateTime by
#   M::ExigeDataNoSetter, and the field's refusal of a number (EInvalidOp, EFieldRangeError) is
#   answered by M::RecusaForaDaColunaNoSetter.
# KIND kinds: TTipoDeEntrada, the kinds of the table, and VerificacoesDe(kind), their checks;
#   TRotinaDeEscrita, the routines, and RotinaDe(kind), the routine of each; NomeDoTipo and
#   NomeDaRotina, their names; EntradasDaFachada::<entry>, the kind of each of the facade's own
#   entries the table declares.
# KIND calls: daruz::every_operation::Operations(I&, visit), which hands visit(name, call) each
#   such operation run with value-initialised arguments, and Children(I&, visit), which hands
#   visit(name, get) each operation without arguments that answers an interface, and
#   NumberSetters(I&, visit), which hands visit(name, set) each setter (Set...) of one argument of
#   type double or TDateTime, set(value) calling it.
# KIND read: writes nothing (no OUTPUT); reads the header and the table of kinds, as the
#   configure step does, so that a header or a table the others cannot follow stops the
#   configuration.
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
  set(result_${id} "${result}")
  set(line_${id} ${declaration_line})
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

# The kinds of the entries (KIND checks, kinds and read), from the table KINDS: each entry of a
# module's interface in each role of the module.
if(NOT KIND STREQUAL "calls")
  if(NOT DEFINED KINDS)
    get_filename_component(KINDS "${CMAKE_CURRENT_LIST_DIR}/EntryKinds.cmake" ABSOLUTE)
  endif()
  # Stops at a table the script cannot follow or a declaration that does not fit, naming the
  # table and the reason as a compiler writes its errors.
  function(refused reason)
    message(NOTICE "${KINDS}: error: ${reason}")
    message(FATAL_ERROR "InterfaceOperations.cmake stopped at ${KINDS}")
  endfunction()
  # What the table calls (see cmake/EntryKinds.cmake).
  macro(entry_kind kind)
    cmake_parse_arguments(entry_kind "" "ROUTINE" "ROLES;CHECKS" ${ARGN})
    list(APPEND entry_kinds ${kind})
    set(entry_kind_roles_${kind} ${entry_kind_ROLES})
    set(entry_kind_checks_${kind} ${entry_kind_CHECKS})
    set(entry_kind_routine_${kind} "${entry_kind_ROUTINE}")
  endmacro()
  macro(entry_routine routine)
    cmake_parse_arguments(entry_routine "SHARED" "" "" ${ARGN})
    list(APPEND entry_routines ${routine})
    if(entry_routine_SHARED)
      list(APPEND entry_shared_routines ${routine})
    endif()
  endmacro()
  macro(entry_kinds_of role)
    cmake_parse_arguments(entry_kinds_of "" "" "INTERFACES;ENTRIES" ${ARGN})
    string(REPLACE ";" "," entry_kinds_of_INTERFACES "${entry_kinds_of_INTERFACES}")
    string(REPLACE ";" "," entry_kinds_of_ENTRIES "${entry_kinds_of_ENTRIES}")
    list(APPEND entry_declarations "${role}|${entry_kinds_of_INTERFACES}|${entry_kinds_of_ENTRIES}")
  endmacro()
  # The roles, as the header gives them (below), and the facade's own entries (Fachada).
  set(entry_roles Registro Filho Avulso)
  set(entry_kinds "")
  set(entry_routines "")
  set(entry_shared_routines "")
  set(entry_declarations "")
  set(entry_facade_entries "")
  set(entry_read_prefixes "")
  include("${KINDS}")
  foreach(required entry_facade entry_checks entry_kinds)
    if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
      refused("the table declares no ${required}")
    endif()
  endforeach()
  if(NOT "Consulta" IN_LIST entry_kinds)
    refused("the table declares no kind Consulta, the kind of getters and setters")
  endif()
  list(LENGTH entry_checks check_count)
  if(check_count GREATER 16)
    refused("more than 16 checks: TVerificacoesDeEntrada holds 16")
  endif()
  foreach(kind IN LISTS entry_kinds)
    foreach(role IN LISTS entry_kind_roles_${kind})
      if(NOT role IN_LIST entry_roles AND NOT role STREQUAL "Fachada")
        refused("the kind ${kind} fits the role ${role}, which is none of Registro, Filho, Avulso and Fachada")
      endif()
    endforeach()
    set(routine "${entry_kind_routine_${kind}}")
    if(NOT routine STREQUAL "" AND NOT routine IN_LIST entry_routines)
      string(REPLACE ";" ", " routines "${entry_routines}")
      refused("the kind ${kind} writes through the routine ${routine}, which is none of ${routines}")
    endif()
    if("Fachada" IN_LIST entry_kind_roles_${kind})
      if(NOT entry_kind_roles_${kind} STREQUAL "Fachada" OR NOT "${entry_kind_checks_${kind}}" STREQUAL ""
         OR routine STREQUAL "")
        refused("the kind ${kind} of the facade's own entries fits Fachada alone, runs no check and names its routine")
      endif()
    endif()
    foreach(check IN LISTS entry_kind_checks_${kind})
      if(NOT check IN_LIST entry_checks)
        string(REPLACE ";" ", " checks "${entry_checks}")
        refused("the kind ${kind} runs the check ${check}, which is none of ${checks}")
      endif()
    endforeach()
  endforeach()

  # What each role is, for the messages.
  set(role_text_Registro "a record module the facade hands out")
  set(role_text_Filho "a child its master hands out")
  set(role_text_Avulso "a child the facade hands out alone")
  set(role_text_Fachada "the facade's own entry")

  # The declarations, as declared_<interface>__<role>__<entry> = kind.
  foreach(declaration IN LISTS entry_declarations)
    string(REPLACE "|" ";" parts "${declaration}")
    list(GET parts 0 role)
    list(GET parts 1 declared_interfaces)
    list(GET parts 2 declared_entries)
    string(REPLACE "," ";" declared_interfaces "${declared_interfaces}")
    string(REPLACE "," ";" declared_entries "${declared_entries}")
    set(roles "${role}")
    if(role STREQUAL "*")
      set(roles ${entry_roles})
    elseif(role STREQUAL "Fachada")
      if(NOT declared_interfaces STREQUAL entry_facade)
        refused("a declaration for the role Fachada of ${declared_interfaces}, which is not the facade ${entry_facade}")
      endif()
    elseif(NOT role IN_LIST entry_roles)
      refused("a declaration for the role ${role}, which is none of Registro, Filho, Avulso and Fachada")
    endif()
    foreach(interface IN LISTS declared_interfaces)
      if(NOT DEFINED operations_${interface})
        refused("a declaration for ${interface}, which the header does not declare")
      endif()
      # The names of the interface's entries and of its bases'.
      all_operations(${interface} ids)
      set(entry_names "")
      foreach(id IN LISTS ids)
        list(APPEND entry_names "${name_${id}}")
      endforeach()
      foreach(entry IN LISTS declared_entries)
        if(NOT entry MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=([A-Za-z_][A-Za-z0-9_]*)$")
          refused("cannot read the declaration ${entry} of ${interface} (<entry>=<kind>)")
        endif()
        set(name "${CMAKE_MATCH_1}")
        set(kind "${CMAKE_MATCH_2}")
        if(NOT name IN_LIST entry_names)
          refused("a declaration for ${interface}::${name}, which neither ${interface} nor a base of it declares")
        endif()
        if(NOT kind IN_LIST entry_kinds)
          string(REPLACE ";" ", " kinds "${entry_kinds}")
          refused("${interface}::${name} is declared ${kind}, which is no kind of the table (${kinds})")
        endif()
        if(role STREQUAL "Fachada" AND NOT entry_kind_roles_${kind} STREQUAL "Fachada")
          refused("${interface}::${name} is declared ${kind} for the role Fachada, and the kind ${kind} fits only ${entry_kind_roles_${kind}}")
        endif()
        if(role STREQUAL "Fachada")
          list(APPEND entry_facade_entries "${name}=${kind}")
        endif()
        foreach(each IN LISTS roles)
          if(DEFINED declared_${interface}__${each}__${name})
            refused("${interface}::${name} is declared twice for the role ${each}")
          endif()
          set(declared_${interface}__${each}__${name} "${kind}")
        endforeach()
      endforeach()
    endforeach()
  endforeach()

  # The roles of every interface: handed out by the facade (an operation of entry_facade without
  # arguments that answers it) or by a master (such an operation of another interface).
  if(NOT DEFINED operations_${entry_facade})
    refused("the header does not declare the facade ${entry_facade}")
  endif()
  foreach(interface IN LISTS interfaces)
    foreach(id IN LISTS operations_${interface})
      if(types_${id} STREQUAL "" AND result_${id} MATCHES "^IPtr<([A-Za-z0-9_]+)>$")
        if(interface STREQUAL entry_facade)
          set(handed_by_facade_${CMAKE_MATCH_1} TRUE)
        else()
          set(handed_by_master_${CMAKE_MATCH_1} TRUE)
        endif()
      endif()
    endforeach()
  endforeach()
  foreach(interface IN LISTS interfaces)
    set(roles_${interface} "")
    if(handed_by_master_${interface})
      list(APPEND roles_${interface} Filho)
      if(handed_by_facade_${interface})
        list(APPEND roles_${interface} Avulso)
      endif()
    elseif(handed_by_facade_${interface})
      list(APPEND roles_${interface} Registro)
    endif()
  endforeach()

  # The kind of every entry of a module's interface in each of its roles, as
  # kind_<interface>__<id>__<role>: the nearest declaration up the bases, else Consulta for a
  # getter or setter; none, or a kind that does not fit the role, stops.
  foreach(interface IN LISTS interfaces)
    if("${roles_${interface}}" STREQUAL "")
      continue()
    endif()
    all_operations(${interface} ids)
    foreach(id IN LISTS ids)
      set(name "${name_${id}}")
      foreach(role IN LISTS roles_${interface})
        set(kind "")
        set(at "${interface}")
        while(kind STREQUAL "" AND DEFINED operations_${at})
          if(DEFINED declared_${at}__${role}__${name})
            set(kind "${declared_${at}__${role}__${name}}")
          endif()
          set(at "${base_${at}}")
        endwhile()
        if(kind STREQUAL "")
          foreach(prefix IN LISTS entry_read_prefixes)
            if(name MATCHES "^${prefix}[A-Z_]")
              set(kind Consulta)
            endif()
          endforeach()
        endif()
        if(kind STREQUAL "")
          string(CONCAT reason "${interface}::${name} has no kind for the role ${role} (${role_text_${role}}) in "
                               "${KINDS}; declare one")
          unreadable(${line_${id}} "${reason}")
        endif()
        if(NOT role IN_LIST entry_kind_roles_${kind})
          string(REPLACE ";" ", " fits "${entry_kind_roles_${kind}}")
          string(CONCAT reason "${interface}::${name} is declared ${kind} for the role ${role} (${role_text_${role}}), "
                               "and the kind ${kind} fits only ${fits}; declare a kind that fits the role")
          refused("${reason}")
        endif()
        set(kind_${interface}__${id}__${role} "${kind}")
      endforeach()
    endforeach()
  endforeach()
endif()

set(text "#pragma once\n// Written by cmake/InterfaceOperations.cmake from include/daruz/IntfFinanceiro.h at build time.\n")
if(KIND STREQUAL "checks")
  string(APPEND text
    "// TEntradasVerificadas<I, M>: the module class M, which implements I, with every operation of I\n"
    "// and of its bases but QueryInterface, AddRef and Release holding M's Entrada (told the\n"
    "// operation's kind) while M's own operation runs.\n"
    "#include \"daruz/IntfFinanceiro.h\"\n\n"
    "template <class Interface, class Modulo>\nclass TEntradasVerificadas;\n")
  foreach(interface IN LISTS interfaces)
    # Only a module's interface: one the facade or a master hands out.
    if("${roles_${interface}}" STREQUAL "")
      continue()
    endif()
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
      # The kind of each role; none when no kind of it runs a check. A module of two roles is a
      # child when its master made it.
      set(kinds "")
      set(checked FALSE)
      foreach(role IN LISTS roles_${interface})
        set(each "${kind_${interface}__${id}__${role}}")
        list(APPEND kinds "${each}")
        if(NOT "${entry_kind_checks_${each}}" STREQUAL "" OR NOT "${entry_kind_routine_${each}}" STREQUAL "")
          set(checked TRUE)
        endif()
      endforeach()
      list(REMOVE_DUPLICATES kinds)
      set(kind "")
      if(checked)
        list(LENGTH kinds count)
        if(count EQUAL 1)
          set(kind "M::TOperacao::${kinds}, u\"${name_${id}}\"")
        else()
          set(kind "this->PossuiMestre() ? M::TOperacao::${kind_${interface}__${id}__Filho} : "
                   "M::TOperacao::${kind_${interface}__${id}__Avulso}, u\"${name_${id}}\"")
          string(CONCAT kind ${kind})
        endif()
      endif()
      # A setter's value that is no finite number, or date its database cannot hold, is refused
      # (M::ExigeFinitoNoSetter, M::ExigeDataNoSetter); so is a number its column cannot hold, which
      # the field refuses (a decimal column's with EInvalidOp, any other with EFieldRangeError):
      # M::RecusaForaDaColunaNoSetter.
      set(finite "")
      set(call "return M::${name_${id}}(${passed});")
      if(name_${id} MATCHES "^Set[A-Z_]")
        foreach(type parameter IN ZIP_LISTS types_${id} names_${id})
          set(refusal "{ this->RecusaForaDaColunaNoSetter(${parameter}, u\"${name_${id}}\", u\"${parameter}\"); }")
          if(type STREQUAL "double")
            string(APPEND finite "this->ExigeFinitoNoSetter(${parameter}, u\"${name_${id}}\", u\"${parameter}\"); ")
            set(call "try { ${call} } catch (const ::EInvalidOp&) ${refusal} catch (const ::EFieldRangeError&) ${refusal}")
          elseif(type STREQUAL "std::int32_t")
            set(call "try { ${call} } catch (const ::EFieldRangeError&) ${refusal}")
          elseif(type STREQUAL "TDateTime")
            string(APPEND finite "this->ExigeDataNoSetter(${parameter}, u\"${name_${id}}\", u\"${parameter}\"); ")
          endif()
        endforeach()
      endif()
      string(APPEND text "  ${result} ${name_${id}}(${declared}) override { const auto entrada = this->Entrada(${kind}); "
                         "${finite}${call} }\n")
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
elseif(KIND STREQUAL "kinds")
  string(APPEND text
    "// The kinds of the entity modules' entries and the checks each runs, as cmake/EntryKinds.cmake\n"
    "// declares them (it says what each kind and each check is): TEntityDataModule::TOperacao, and\n"
    "// VerificacoesDe, which TEntityDataModule::VerificaOperacao follows.\n"
    "#include <cstdint>\n\n"
    "enum class TTipoDeEntrada : std::uint8_t {\n")
  foreach(kind IN LISTS entry_kinds)
    string(APPEND text "  ${kind},\n")
  endforeach()
  string(APPEND text "};\n\n// One bit each.\nenum class TVerificacaoDeEntrada : std::uint16_t {\n")
  set(bit 0)
  foreach(check IN LISTS entry_checks)
    string(APPEND text "  ${check} = 1u << ${bit},\n")
    math(EXPR bit "${bit} + 1")
  endforeach()
  string(APPEND text
    "};\n\n"
    "// The checks of one kind.\n"
    "struct TVerificacoesDeEntrada {\n"
    "  std::uint16_t Bits;\n"
    "  static constexpr std::uint16_t Bit(TVerificacaoDeEntrada Verificacao) {\n"
    "    return static_cast<std::uint16_t>(Verificacao);\n"
    "  }\n"
    "  constexpr bool operator()(TVerificacaoDeEntrada Verificacao) const { return (Bits & Bit(Verificacao)) != 0; }\n"
    "};\n\n"
    "constexpr TVerificacoesDeEntrada VerificacoesDe(TTipoDeEntrada Tipo) {\n"
    "  using V = TVerificacoesDeEntrada;\n"
    "  switch (Tipo) {\n")
  foreach(kind IN LISTS entry_kinds)
    set(bits "")
    foreach(check IN LISTS entry_kind_checks_${kind})
      list(APPEND bits "V::Bit(TVerificacaoDeEntrada::${check})")
    endforeach()
    if(bits STREQUAL "")
      set(bits "0")
    endif()
    list(JOIN bits " | " bits)
    string(APPEND text "    case TTipoDeEntrada::${kind}:\n      return {static_cast<std::uint16_t>(${bits})};\n")
  endforeach()
  string(APPEND text "  }\n  return {0};\n}\n")
  # The writing routines, the routine of each kind and the names the refusals give.
  string(APPEND text
    "\n// The routine each writing kind's entries write through (TEscopoDeEscrita); Nenhuma for a kind\n"
    "// that writes nothing of its own.\n"
    "enum class TRotinaDeEscrita : std::uint8_t {\n  Nenhuma,\n")
  foreach(routine IN LISTS entry_routines)
    string(APPEND text "  ${routine},\n")
  endforeach()
  string(APPEND text "};\n\nconstexpr TRotinaDeEscrita RotinaDe(TTipoDeEntrada Tipo) {\n  switch (Tipo) {\n")
  foreach(kind IN LISTS entry_kinds)
    set(routine "${entry_kind_routine_${kind}}")
    if(routine STREQUAL "")
      set(routine Nenhuma)
    endif()
    string(APPEND text "    case TTipoDeEntrada::${kind}:\n      return TRotinaDeEscrita::${routine};\n")
  endforeach()
  string(APPEND text "  }\n  return TRotinaDeEscrita::Nenhuma;\n}\n\nconstexpr const char16_t* NomeDoTipo(TTipoDeEntrada Tipo) {\n  switch (Tipo) {\n")
  foreach(kind IN LISTS entry_kinds)
    string(APPEND text "    case TTipoDeEntrada::${kind}:\n      return u\"${kind}\";\n")
  endforeach()
  string(APPEND text "  }\n  return u\"?\";\n}\n\nconstexpr const char16_t* NomeDaRotina(TRotinaDeEscrita Rotina) {\n  switch (Rotina) {\n"
                     "    case TRotinaDeEscrita::Nenhuma:\n      return u\"Nenhuma\";\n")
  foreach(routine IN LISTS entry_routines)
    string(APPEND text "    case TRotinaDeEscrita::${routine}:\n      return u\"${routine}\";\n")
  endforeach()
  string(APPEND text "  }\n  return u\"?\";\n}\n\n"
    "// Whether every entry may call Rotina, whatever its kind names.\n"
    "constexpr bool RotinaDeTodas(TRotinaDeEscrita Rotina) {\n  switch (Rotina) {\n")
  foreach(routine IN LISTS entry_shared_routines)
    string(APPEND text "    case TRotinaDeEscrita::${routine}:\n")
  endforeach()
  if(NOT entry_shared_routines STREQUAL "")
    string(APPEND text "      return true;\n")
  endif()
  string(APPEND text "    default:\n      return false;\n  }\n}\n\n"
    "// The kind of each of the facade's own entries that the table declares.\nnamespace EntradasDaFachada {\n")
  foreach(declared IN LISTS entry_facade_entries)
    string(REPLACE "=" ";" declared "${declared}")
    list(GET declared 0 name)
    list(GET declared 1 kind)
    string(APPEND text "inline constexpr TTipoDeEntrada ${name} = TTipoDeEntrada::${kind};\n")
  endforeach()
  string(APPEND text "}  // namespace EntradasDaFachada\n")
elseif(KIND STREQUAL "read")
  return()
else()
  message(FATAL_ERROR "InterfaceOperations.cmake: KIND is checks, kinds, calls or read, not ${KIND}")
endif()

# Rewritten only when it changes, so what includes it is not built again for nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${text}" @ONLY)
