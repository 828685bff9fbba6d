# Debian packages made by `cpack` (scripts/package):
#   libvokdll-core1     the core library (no Qt, no PortAudio)
#   libvokdll-core-dev  its headers, the CMake package (vokdll::core), pkg-config file
#   libvokdll1          the library of the dialogs, capture and graph
#   libvokdll-dev       its headers, CMake targets (vokdll::vokdll), pkg-config file,
#                       test devices and sample
#   vokrec              the program, its recording module, manual, desktop entry and
#                       AppStream metainfo
# Dependencies on system libraries are computed by dpkg-shlibdeps; the
# packages depend on the libraries they use, of the same version.
set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME vokdll)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vokdll developers <vokdll@example.org>" CACHE STRING "Package maintainer")
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it in front of every
# package's description, and each package has its own synopsis (the first
# line of its description below; CPack indents the lines after it).
set(CPACK_PACKAGE_HOMEPAGE_URL "https://vokdll.example.org/")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL core coredev runtime dev program)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# vokrec needs libvokdll-core.so.1 and its module libvokdll.so.1, which are in
# no installed package yet: they are found in the build, and the dependencies
# on their packages come from the component dependencies below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENT_COREDEV_DEPENDS core)
set(CPACK_COMPONENT_RUNTIME_DEPENDS core)
set(CPACK_COMPONENT_DEV_DEPENDS runtime coredev)
set(CPACK_COMPONENT_PROGRAM_DEPENDS runtime core)

set(CPACK_DEBIAN_CORE_PACKAGE_NAME libvokdll-core1)
set(CPACK_DEBIAN_CORE_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_CORE_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/triggers)
set(CPACK_COMPONENT_CORE_DESCRIPTION "recording of short spoken items - core library
The part of libvokdll that needs no window system and no sound device: the
sample channels, the analysis of a recording with its two speech locators
(the \"Volume\" curve, the spoken part, the samples a save writes), WAV
reading and writing, the support library and the segment model. Servers and
corpus checks use it without Qt.")

set(CPACK_DEBIAN_COREDEV_PACKAGE_NAME libvokdll-core-dev)
set(CPACK_DEBIAN_COREDEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_COREDEV_DESCRIPTION "recording of short spoken items - core development files
Headers, the CMake package (find_package(vokdll COMPONENTS core), target
vokdll::core) and the pkg-config file (vokdll-core) of libvokdll-core, the
channels, speech analysis and WAV classes without windows or sound devices.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvokdll1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# ldconfig runs through a dpkg trigger, as Debian asks of shared libraries;
# the postinst and postrm CPack writes to call it are taken out again.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/drop-ldconfig-scripts.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "recording of short spoken items - shared library
The \"Record Item\" dialog records a list of short spoken items one after
another: it finds the spoken part of each recording, shows it in a level
curve with movable markers, plays it and saves it as a WAV file named after
the item. The library also exports its capture engine, sample channels,
graph and counter windows for hosts that use them alone; the channels,
the analysis and WAV reading and writing are in libvokdll-core1.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvokdll-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION "recording of short spoken items - development files
Headers, the CMake package (find_package(vokdll), target vokdll::vokdll)
and the pkg-config file of libvokdll, the library of the \"Record Item\"
dialog and its capture, channel, graph and WAV-writing classes, with the
file-fed test devices and a short sample to record from without a sound card.")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME vokrec)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION sound)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "record lists of short spoken items into WAV files
vokrec opens the \"Record Item\" dialog for a list of items: record each
one, see the spoken part marked in a level curve, play it and save it as a
WAV file named after the item. It also analyses WAV files without a window
and lists the sound devices.")

# The Python module, for the system Python it was built for.
if(VOK_PYTHON_MODULE)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_COMPONENT_PYTHON_DEPENDS core)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-vokdll)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${VOK_PYTHON_VERSION}~), python3 (<< ${VOK_PYTHON_NEXT}), python3-numpy")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION "recording of short spoken items - Python module
The module vokdll runs the analysis of vokrec analyse (the spoken part of a
recording, the samples a save writes, level figures) on WAV files and on
NumPy arrays read in place, with the GIL released, reads WAV files into
arrays and the session manifest of a recording folder into dicts. It uses
libvokdll-core1 and needs no window system or sound device.")
endif()

# Each package carries its copyright and changelog, as Debian requires.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.Debian.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.Debian.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(vok_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
foreach(comp IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${comp} COMP)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${COMP}_PACKAGE_NAME}
    COMPONENT ${comp} EXCLUDE_FROM_ALL)
endforeach()

include(CPack)
