include(CMakePackageConfigHelpers)

set(KYRUT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KYRUtImageUtilities)
install(EXPORT KYRUtImageUtilitiesTargets
  NAMESPACE KYRUtImageUtilities::
  DESTINATION ${KYRUT_CMAKE_DIR})
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/KYRUtImageUtilitiesConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/KYRUtImageUtilitiesConfig.cmake
  INSTALL_DESTINATION ${KYRUT_CMAKE_DIR})
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/KYRUtImageUtilitiesConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/KYRUtImageUtilitiesConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/KYRUtImageUtilitiesConfigVersion.cmake
  DESTINATION ${KYRUT_CMAKE_DIR})

if(TARGET KYRUtImageUtilities)
  # The .pc file finds its prefix from where it lies, so an installed tree
  # still works after it has been moved or installed with --prefix.
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(KYRUT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  else()
    file(RELATIVE_PATH KYRUT_PC_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
    string(REGEX REPLACE "/$" "" KYRUT_PC_PREFIX "\${pcfiledir}/${KYRUT_PC_PREFIX}")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/KYRUtImageUtilities.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/KYRUtImageUtilities.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KYRUtImageUtilities.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
