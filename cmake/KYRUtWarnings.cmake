# kyrut_set_warnings(target): the project's warning set, fatal when KYRUT_WERROR is on.
function(kyrut_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(KYRUT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# kyrut_host_library(name sources...): one shared host library, versioned,
# headers in its own folder, installed and exported with the package.
function(kyrut_host_library name)
  add_library(${name} SHARED ${ARGN})
  add_library(KYRUtImageUtilities::${name} ALIAS ${name})
  kyrut_set_warnings(${name})
  # Unique (STB_GNU_UNIQUE) symbols make a library impossible to unload, and
  # pin whatever library binds to them: a host's libraries must not have any.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${name})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${KYRUT_INSTALL_INCLUDEDIR}>)
  file(GLOB public_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  install(FILES ${public_headers} DESTINATION ${KYRUT_INSTALL_INCLUDEDIR})
  install(TARGETS ${name} EXPORT KYRUtImageUtilitiesTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
