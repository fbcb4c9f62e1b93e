# Where the package puts its headers, and how installed binaries find the host
# libraries. Included after GNUInstallDirs.

# The headers get a folder of their own: names such as XOBPath.h would clash
# in a shared include folder. Code includes them by bare name; the package's
# CMake targets and its pkg-config file put this folder on the include path.
set(KYRUT_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/KYRUtImageUtilities)

# Installed binaries find the host libraries through a RUNPATH relative to
# themselves, so an install anywhere runs without LD_LIBRARY_PATH; a library
# folder that the system searches anyway (an install into /usr) needs none.
set(kyrut_system_lib_dirs ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES}
  ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES})
if(NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST kyrut_system_lib_dirs)
  file(RELATIVE_PATH kyrut_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set(CMAKE_INSTALL_RPATH "$ORIGIN/${kyrut_bin_to_lib}")
endif()
