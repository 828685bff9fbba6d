# What `cmake --install` puts in place: the two shared libraries, the headers
# a host needs, the CMake package (vokdll::core, vokdll::vokdll), the
# pkg-config files, and vokrec with its module.
include(CMakePackageConfigHelpers)

# The headers hosts include; everything they include is installed with them
# (found by following their #include "<part>/..." lines), each under
# include/vokdll/<part>/. Headers not reached stay private.
set(VOK_CORE_PUBLIC_HEADERS
  locate/RecordingAnalysis.h channels/SoftChannels.h session/ItemList.h locate/AnalyseFile.h
  locate/AnalyseLine.h session/ItemNames.h session/PromptScript.h session/TakeLog.h
  session/SessionRows.h audio/WavWriter.h audio/WavReader.h audio/CaptureTypes.h
  channels/SoftChanWave.h channels/SoftChanWave8.h channels/SoftChanWave16.h channels/SoftChanLE.h
  base/MessageBox.h support/AppPaths.h)
set(VOK_PUBLIC_HEADERS ${VOK_CORE_PUBLIC_HEADERS}
  dialog/DlgRecord.h capture/Buttons.h capture/WaveInButtons.h capture/RecorderButtons.h
  graph/Axis.h graph/AxisDraw.h graph/Graph.h graph/GraphWnd.h graph/CounterWnd.h
  platform/Application.h sound/AudioSystem.h platform/FileDialogs.h sound/WaveIn.h
  platform/QtNotices.h platform/DocView.h)

# The library ("core" or "gui") whose folder holds the header <part>/File.h.
function(vok_header_lib h out)
  string(REGEX REPLACE "/.*" "" part ${h})
  if(NOT DEFINED VOK_PART_${part}_LIB OR NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${VOK_PART_${part}_LIB}/${h})
    message(FATAL_ERROR "public header ${h} is in no part")
  endif()
  set(${out} ${VOK_PART_${part}_LIB} PARENT_SCOPE)
endfunction()

function(vok_header_closure out)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo h)
    if(h IN_LIST seen)
      continue()
    endif()
    vok_header_lib(${h} lib)
    set(path ${CMAKE_SOURCE_DIR}/src/${lib}/${h})
    list(APPEND seen ${h})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
      list(APPEND todo ${inc})
    endforeach()
  endwhile()
  list(SORT seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

vok_header_closure(VOK_INSTALLED_CORE_HEADERS ${VOK_CORE_PUBLIC_HEADERS})
foreach(h IN LISTS VOK_INSTALLED_CORE_HEADERS)
  vok_header_lib(${h} _lib)
  if(NOT _lib STREQUAL "core")
    message(FATAL_ERROR "the core header closure reaches ${h}, which is not in the core")
  endif()
endforeach()
vok_header_closure(VOK_INSTALLED_HEADERS ${VOK_PUBLIC_HEADERS})
foreach(h IN LISTS VOK_INSTALLED_HEADERS)
  get_filename_component(dir ${h} DIRECTORY)
  vok_header_lib(${h} _lib)
  if(_lib STREQUAL "core")
    set(_comp coredev)
  else()
    set(_comp dev)
  endif()
  # Sources name a header "<part>/File.h"; the installed copy reaches it
  # relative to itself ("../<part>/File.h"), so that only include/ is on a
  # host's include path and a host header of the same name is never taken.
  file(READ ${CMAKE_SOURCE_DIR}/src/${_lib}/${h} _text)
  string(REGEX REPLACE "(#[ \t]*include[ \t]*\")([a-z]+/)" "\\1../\\2" _text "${_text}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/include/vokdll/${h} CONTENT "${_text}")
  install(FILES ${CMAKE_BINARY_DIR}/include/vokdll/${h}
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

# Checks of what is installed: no Qt header outside src/gui/platform nor a sound one outside src/gui/sound,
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

# The layering: a source with a core part's include path builds, and does not
# once it includes a gui header.
foreach(_probe core gui)
  add_library(vok_layering_${_probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/install/layering-probe.cpp)
  target_link_libraries(vok_layering_${_probe} PRIVATE vok_session)
endforeach()
target_compile_definitions(vok_layering_gui PRIVATE VOK_PROBE_GUI)
add_test(NAME Layering.CoreSeesNoGui
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/layering.sh ${CMAKE_BINARY_DIR})
