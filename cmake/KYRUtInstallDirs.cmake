# Where the package puts its headers, and how installed binaries find the host
# libraries. Included after GNUInstallDirs.

# The headers get a folder of their own: names such as XOBPath.h would clash
# in a shared include folder. Code includes them by bare name; the package's
# CMake targets and its pkg-config file put this folder on the include path.
set(KYRUT_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/KYRUtImageUtilities)
