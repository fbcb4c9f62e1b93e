# `cpack -G DEB` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr makes
# one Debian package of everything the project installs: the libraries, their
# headers, the CMake package, the pkg-config file and the tool. Included last,
# after every install rule.

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kyrutimageutilities)
set(CPACK_PACKAGE_VENDOR "The KYRUtImageUtilities developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Finds, decodes and caches images along a graphic search path")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The package installs where the build was configured to.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
  "The KYRUtImageUtilities developers <maintainers@kyrutimageutilities.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# Runtime dependencies from the linked libraries, by dpkg-shlibdeps; the
# package's own libraries are found inside it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
