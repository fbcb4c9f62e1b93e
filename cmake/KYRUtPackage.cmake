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
  configure_file(${CMAKE_CURRENT_LIST_DIR}/KYRUtImageUtilities.pc.in
    ${CMAKE_CURRENT_BINARY_DIR}/KYRUtImageUtilities.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KYRUtImageUtilities.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
