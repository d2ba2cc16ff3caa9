# Run by CTest as the test facade_interface_operations:
#   cmake -DGENERATOR=<cmake/InterfaceOperations.cmake> -DWORK=<scratch folder> -P check_interface_operations.cmake
# The generator on small headers: one it reads writes a wrapper for every declaration; a line
# holding "virtual" that does not begin a declaration it reads, and a declaration's line with a
# comment, stop it naming the header's line and the reason (else an operation would go unchecked,
# or swallow the next one).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/GeneratorVerdict.cmake)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(failures "")

set(table "${WORK}/EntryKinds.cmake")
file(WRITE "${table}" [=[
set(entry_facade IFachada)
set(entry_checks EmEdicao)
set(entry_read_prefixes Get Set)
entry_kind(Consulta ROLES Registro)
entry_kind(Gravacao ROLES Registro CHECKS EmEdicao)
entry_kinds_of(Registro INTERFACES IFixture ENTRIES Post=Gravacao)
]=])

# Runs the generator (KIND checks) on Body inside an interface. Line and Reason: "" for a header
# it reads, else the line it stops at, counted in the whole header, and the reason's beginning.
function(expect name body line reason)
  set(header "${WORK}/${name}.h")
  # IFixture is a record module the facade IFachada hands out, its entries' kinds in Table.
  file(WRITE "${header}" "// ${name}\nclass DARUZ_PUBLIC IFixture : public virtual IInterface {\n public:\n${body}};\n"
                         "class DARUZ_PUBLIC IFachada : public virtual IInterface {\n public:\n"
                         "  virtual IPtr<IFixture> GetFixture() = 0;\n};\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DHEADER=${header} -DKINDS=${table} -DKIND=checks
                          -DOUTPUT=${WORK}/${name}.out.h -P "${GENERATOR}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(line STREQUAL "")
    # One wrapper per declaration of the body, none lost and none merged into another.
    string(REGEX MATCHALL "= 0" declared "${body}")
    list(LENGTH declared declarations)
    set(wrappers 0)
    if(EXISTS "${WORK}/${name}.out.h")
      file(READ "${WORK}/${name}.out.h" written)
      string(REGEX MATCHALL "override {" wrapped "${written}")
      list(LENGTH wrapped wrappers)
    endif()
    if(NOT status EQUAL 0 OR NOT wrappers EQUAL declarations)
      string(REGEX REPLACE "[ \n]+" " " output "${output}")
      string(APPEND failures "\n  ${name}: expected ${declarations} wrappers, got ${wrappers} (status ${status}): ${output}")
    endif()
  else()
    judge_generator_run(${name} "${status}" "${output}" "${header}:${line}: " "${reason}" "")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

expect(readable [=[
  // Comments on lines of their own, above a declaration, and a declaration on two lines.
  virtual String GetNome() = 0;
  virtual void SetNome(const String& Value,
                       bool Checked = true) = 0;
  virtual void Post() = 0;
]=] "" "")

expect(virtual_alone_on_its_line [=[
  virtual String GetNome() = 0;
  virtual
  void SetNome(const String& Value) = 0;
  virtual void Post() = 0;
]=] 5 "a line of IFixture holds \"virtual\" but does not begin an operation")

expect(name_below_virtual [=[
  virtual void
  Post() = 0;
]=] 4 "a line of IFixture holds \"virtual\" but does not begin an operation")

expect(comment_after_a_declaration [=[
  virtual String GetNome() = 0;  // the name
  virtual void SetNome(const String& Value) = 0;
]=] 4 "a comment on a line of the declaration of IFixture")

expect(comment_inside_a_declaration [=[
  virtual void SetNome(const String& Value,  // the name
                       bool Checked) = 0;
  virtual void Post() = 0;
]=] 4 "a comment on a line of the declaration of IFixture")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "the generator misread:${failures}")
endif()
