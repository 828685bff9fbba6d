# What `cmake --install` puts in place: the two shared libraries, the headers
# a host needs, the CMake package (vokdll::core, vokdll::vokdll), the
# pkg-config files, and vokrec with its module.
include(CMakePackageConfigHelpers)

# The headers hosts include; everything they include from src/ is installed
# with them (found by following their #include "..." lines), each under
# include/vokdll/<subsystem>/. Headers not reached stay private.
set(VOK_CORE_PUBLIC_HEADERS
  record/RecordingAnalysis.h record/SoftChannels.h record/ItemList.h record/AnalyseFile.h
  record/AnalyseLine.h record/ItemNames.h record/PromptScript.h record/TakeLog.h record/SessionRows.h capture/WavWriter.h
  capture/WavReader.h
  capture/CaptureTypes.h
  channels/SoftChanWave.h channels/SoftChanWave8.h channels/SoftChanWave16.h channels/SoftChanLE.h
  platform/MessageBox.h support/AppPaths.h)
set(VOK_PUBLIC_HEADERS ${VOK_CORE_PUBLIC_HEADERS}
  record/DlgRecord.h capture/Buttons.h capture/WaveInButtons.h capture/RecorderButtons.h
  graph/Axis.h graph/AxisDraw.h graph/Graph.h graph/GraphWnd.h graph/CounterWnd.h
  platform/Application.h platform/AudioSystem.h platform/FileDialogs.h platform/WaveIn.h
  platform/QtNotices.h platform/DocView.h)

function(vok_header_closure out)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo h)
    if(h IN_LIST seen)
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${h})
      message(FATAL_ERROR "public header src/${h} does not exist")
    endif()
    list(APPEND seen ${h})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${h})
    file(STRINGS ${CMAKE_SOURCE_DIR}/src/${h} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
      # Headers name their siblings relative to their own folder.
      get_filename_component(_dir ${h} DIRECTORY)
      cmake_path(SET inc NORMALIZE "${_dir}/${inc}")
      list(APPEND todo ${inc})
    endforeach()
  endwhile()
  list(SORT seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
# True when the header src/h is part of the core library.
function(vok_is_core h out)
  string(REGEX REPLACE "/.*" "" dir ${h})
  if(dir IN_LIST VOK_CORE_FOLDERS OR h IN_LIST VOK_CORE_FILES)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

vok_header_closure(VOK_INSTALLED_CORE_HEADERS ${VOK_CORE_PUBLIC_HEADERS})
foreach(h IN LISTS VOK_INSTALLED_CORE_HEADERS)
  vok_is_core(${h} _core)
  if(NOT _core)
    message(FATAL_ERROR "the core header closure reaches src/${h}, which is not in the core")
  endif()
endforeach()
vok_header_closure(VOK_INSTALLED_HEADERS ${VOK_PUBLIC_HEADERS})
foreach(h IN LISTS VOK_INSTALLED_HEADERS)
  get_filename_component(dir ${h} DIRECTORY)
  vok_is_core(${h} _core)
  if(_core)
    set(_comp coredev)
  else()
    set(_comp dev)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/src/${h}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vokdll/${dir} COMPONENT ${_comp})
endforeach()

install(TARGETS vokdll_core EXPORT vokdllCoreTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT core NAMELINK_COMPONENT coredev)
install(TARGETS vokdll EXPORT vokdllTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(TARGETS vokrec_gui LIBRARY DESTINATION ${VOK_GUI_MODULE_DIR} COMPONENT program
  NAMELINK_SKIP)
install(TARGETS vokrec RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)

# The file-fed test devices and a short sample to record from without a sound
# card, which vokrec names when it finds no capture device.
install(FILES ${CMAKE_SOURCE_DIR}/tests/data/alsa-test.conf ${CMAKE_SOURCE_DIR}/tests/data/sample.wav
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vokdll COMPONENT dev)

# The manual, compressed as Debian installs manuals (-n: no name or time in it).
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/vokrec.1.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/docs/vokrec.1 > ${CMAKE_BINARY_DIR}/vokrec.1.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/vokrec.1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.vokdll.vokrec.desktop
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT program)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.vokdll.vokrec.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT program)
add_custom_target(vokrec_man ALL DEPENDS ${CMAKE_BINARY_DIR}/vokrec.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/vokrec.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT program)

# One CMake package: the core's targets, and those of libvokdll when its
# development files are installed too.
set(VOK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vokdll)
install(EXPORT vokdllCoreTargets NAMESPACE vokdll:: DESTINATION ${VOK_CMAKE_DIR} COMPONENT coredev)
install(EXPORT vokdllTargets NAMESPACE vokdll:: DESTINATION ${VOK_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/vokdllConfig.cmake.in
  ${CMAKE_BINARY_DIR}/vokdllConfig.cmake INSTALL_DESTINATION ${VOK_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/vokdllConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/vokdllConfig.cmake ${CMAKE_BINARY_DIR}/vokdllConfigVersion.cmake
  DESTINATION ${VOK_CMAKE_DIR} COMPONENT coredev)

# The .pc files name the prefix given at install time (cmake --install
# --prefix, or /usr in the packages), so a staged install works as well.
set(VOK_PC_PREFIX "@VOK_PC_PREFIX@") # kept for the install step
foreach(pc IN ITEMS vokdll-core:coredev vokdll:dev)
  string(REPLACE ":" ";" pc ${pc})
  list(GET pc 0 _name)
  list(GET pc 1 _comp)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/${_name}.pc.in ${CMAKE_BINARY_DIR}/${_name}.pc.in @ONLY)
  install(CODE "
    set(VOK_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${CMAKE_BINARY_DIR}/${_name}.pc.in\" \"${CMAKE_BINARY_DIR}/${_name}.pc\" @ONLY)
    " COMPONENT ${_comp})
  install(FILES ${CMAKE_BINARY_DIR}/${_name}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${_comp})
endforeach()

# Checks of what is installed: no Qt or PortAudio header outside src/platform,
# the exported symbols, the manual against the program's help, and hosts built against a staged install (not under
# the sanitizers, which the examples are not built with).
if(NOT VOK_BUILD_TESTS)
  return()
endif()
add_test(NAME Install.PlatformIncludes
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/platform-includes.sh ${CMAKE_SOURCE_DIR})
add_test(NAME Install.ExportedSymbols
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/exported-symbols.sh $<TARGET_FILE:vokdll>
          $<TARGET_FILE:vokdll_core>)
add_test(NAME Install.CoreNeeded
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/core-needed.sh $<TARGET_FILE:vokdll_core>
          $<TARGET_FILE:vokrec>)
add_test(NAME Install.AnalyseWithoutQt
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/analyse-no-qt.sh $<TARGET_FILE:vokrec>
          ${CMAKE_SOURCE_DIR}/tests/data/sample.wav)
add_test(NAME Install.ManualOptions
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/manual-options.sh $<TARGET_FILE:vokrec>
          ${CMAKE_SOURCE_DIR}/docs/vokrec.1)
if(NOT VOK_SANITIZE)
  add_test(NAME Install.HostExamples
    COMMAND ${CMAKE_SOURCE_DIR}/tests/install/host-examples.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  set_tests_properties(Install.HostExamples PROPERTIES TIMEOUT 300)
endif()
