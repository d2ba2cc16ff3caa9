# The verdict on one run of the interface generator, which the checks of its tables and headers
# share. Status and Output: the run's result and messages. Expected: "" for a run that must follow
# its table, else the beginning of the reason it must stop with, which Place (the file and line
# that stop names, or "") precedes in its message. For a run that follows the table,
# the texts after Written (the file it wrote) must each be in that file; texts hold no ";", which
# would split them: "<sc>" stands for it. What is wrong is appended to the caller's `failures`.
function(judge_generator_run name status output place expected written)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      string(APPEND failures "\n  ${name}: refused, expected it to follow the table: ${output}")
    elseif(NOT ARGN STREQUAL "")
      file(READ "${written}" text_written)
      foreach(text IN LISTS ARGN)
        string(REPLACE "<sc>" ";" text "${text}")
        string(FIND "${text_written}" "${text}" at)
        if(at EQUAL -1)
          string(APPEND failures "\n  ${name}: expected the written file to hold ${text}")
        endif()
      endforeach()
    endif()
  elseif(status EQUAL 0)
    string(APPEND failures "\n  ${name}: followed, expected it to stop with: ${place}error: ${expected}")
  else()
    string(FIND "${output}" "${place}error: ${expected}" at)
    if(at EQUAL -1)
      string(APPEND failures "\n  ${name}: expected ${place}error: ${expected}, got: ${output}")
    endif()
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
