# Builds of the same source in different folders give the same binaries: the
# source folder's path is mapped to "." wherever the compiler would write it,
# in __FILE__ (XOB_THROW_ERROR records it) and in the debug information, whose
# contents the build ID is computed over.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." KYRUT_HAS_FILE_PREFIX_MAP)
if(KYRUT_HAS_FILE_PREFIX_MAP)
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
endif()
# The build's RUNPATH (to run tests in place) names the build folder unless it
# is relative: an install blanks it out but leaves its length in the library.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
