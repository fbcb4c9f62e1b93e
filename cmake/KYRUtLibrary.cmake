# How the project's shared libraries are made: what they export, how their code
# is generated, and how they are installed. Included after KYRUtWarnings.cmake
# and KYRUtInstallDirs.cmake.

include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-mtls-dialect=gnu2 KYRUT_HAS_TLS_DESCRIPTORS)

# kyrut_library_code(target): `target` is compiled as code that ends up in a
# shared library: position independent, and hidden, so that the library exports
# only what its export macro marks in an installed header. Unique
# (STB_GNU_UNIQUE) symbols make a library impossible to unload, and pin whatever
# library binds to them: a host's libraries must not have any.
function(kyrut_library_code target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
endfunction()

# kyrut_small_call_code_generation(target): code generation for the libraries
# of many small calls (strings, lists, paths, the cache and the lookup), not
# for the programs that use them: the tool, tests and benchmarks build as any
# client would. Nothing of ours is meant to be interposed: a call inside one of
# these libraries goes straight to its callee, and one into another library
# through its GOT entry, without a PLT stub on the way. Thread-local buffers are
# reached through TLS descriptors where the compiler has them: a load or two
# instead of a __tls_get_addr call. The pixel image and its decoders are left as
# they are: their pieces are linked into the tests and benchmarks too, where
# these flags slowed code of the benchmark's own.
function(kyrut_small_call_code_generation target)
  target_compile_options(${target} PRIVATE -fno-semantic-interposition -fno-plt)
  if(KYRUT_HAS_TLS_DESCRIPTORS)
    target_compile_options(${target} PRIVATE -mtls-dialect=gnu2)
  endif()
endfunction()

# kyrut_library(NAME SOURCES file... [PUBLIC_HEADERS header...]
#               [DEPENDS library...] [PRIVATE library...])
# One library in two targets:
#  - NAMECore, an object library: its code, compiled once (kyrut_library_code),
#    with every internal symbol in reach. Tests, fuzzers and benchmarks that
#    need the internals link it, never together with NAME or a library built
#    on NAME: one process would then hold two copies of the library's state.
#  - NAME, shared: the core's objects, versioned, exporting only what NAME's
#    export macro marks (NAMEExport.h, installed with the PUBLIC_HEADERS).
#    Copies of the standard library's template and inline code stay local
#    (KYRUtLibrary.map). Every symbol is resolved at link time, except in fuzz
#    builds, whose coverage counters the fuzzer runtime in the executable
#    defines.
# DEPENDS are the project's shared libraries whose headers NAME's public
# headers include (public to both targets); PRIVATE, what the code alone links.
# The sources' folder is on both targets' include path in the build, the
# installed headers' folder in the package.
function(kyrut_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_HEADERS;DEPENDS;PRIVATE" ${ARGN})
  set(core ${name}Core)
  add_library(${core} OBJECT ${ARG_SOURCES})
  kyrut_set_warnings(${core})
  kyrut_library_code(${core})
  target_include_directories(${core} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${core} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE})

  add_library(${name} SHARED $<TARGET_OBJECTS:${core}>)
  add_library(KYRUtImageUtilities::${name} ALIAS ${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE})
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${name}
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/KYRUtLibrary.map)
  target_link_options(${name} PRIVATE
    LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/KYRUtLibrary.map)
  if(NOT KYRUT_BUILD_FUZZ)
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
  endif()
  # The installed headers are C++17 (std::string_view): a client's target is
  # compiled as C++17 at least.
  target_compile_features(${name} PUBLIC cxx_std_17)
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${KYRUT_INSTALL_INCLUDEDIR}>)

  install(FILES ${ARG_PUBLIC_HEADERS} DESTINATION ${KYRUT_INSTALL_INCLUDEDIR})
  # The API reference (docs/) covers exactly the installed headers.
  list(TRANSFORM ARG_PUBLIC_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY KYRUT_PUBLIC_HEADERS ${ARG_PUBLIC_HEADERS})
  install(TARGETS ${name} EXPORT KYRUtImageUtilitiesTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()
