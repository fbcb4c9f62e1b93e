# kyrut_set_warnings(target): the project's warning set, fatal when KYRUT_WERROR is on.
function(kyrut_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(KYRUT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
