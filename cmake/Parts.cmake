# The libraries are built from parts: one folder and one object library each.
# src/core/<part> goes into libvokdll-core (no Qt, PortAudio, ALSA or sound
# server), src/gui/<part> into libvokdll. A part is declared after the parts
# it uses, and the build holds it to them:
#   - a core part's include path is src/core alone, so a core file that
#     includes a gui header does not compile;
#   - every #include "<part>/..." of a part names itself or a part it depends
#     on (directly or through another), else configuring fails;
#   - no core file includes a Qt, PortAudio, ALSA or sound-server header,
#     and only a part that links Qt or PortAudio includes its headers.
# Sources are picked up per folder: a new file needs no edit here.

set(VOK_CORE_OBJECTS)
set(VOK_GUI_OBJECTS)
set(VOK_CORE_LINKS)
set(VOK_GUI_LINKS)
set(VOK_PARTS)

set(_vok_system_include_re "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]+|Qt[A-Za-z]*/[^>\"]*|qt[^>\"]*|portaudio\\.h|pa_[a-z_]+\\.h|alsa/[^>\"]*|pulse/[^>\"]*)[>\"]")

# vok_part(<core|gui> <part> [DEPENDS <part>...] [LINKS <target>...] [EXTRA <source>...])
function(vok_part lib part)
  cmake_parse_arguments(P "" "" "DEPENDS;LINKS;EXTRA" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/src/${lib}/${part})
  file(GLOB src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT src)
    message(FATAL_ERROR "part ${lib}/${part} has no sources")
  endif()
  # What the part may include: itself and all it depends on, transitively.
  set(closure ${part})
  foreach(d IN LISTS P_DEPENDS)
    if(NOT d IN_LIST VOK_PARTS)
      message(FATAL_ERROR "part ${part} depends on ${d}, which is not declared before it")
    endif()
    if(lib STREQUAL "core" AND NOT VOK_PART_${d}_LIB STREQUAL "core")
      message(FATAL_ERROR "core part ${part} cannot depend on gui part ${d}")
    endif()
    list(APPEND closure ${VOK_PART_${d}_CLOSURE})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set(may_use_qt OFF)
  set(may_use_sound OFF)
  foreach(l IN LISTS P_LINKS)
    if(l MATCHES "^Qt6::")
      set(may_use_qt ON)
    elseif(l STREQUAL "PkgConfig::PORTAUDIO")
      set(may_use_sound ON)
    endif()
  endforeach()
  foreach(f IN LISTS src)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/")
        if(NOT CMAKE_MATCH_1 IN_LIST closure)
          message(FATAL_ERROR "${f}: '${line}' reaches part ${CMAKE_MATCH_1}, which ${part} does not depend on")
        endif()
      elseif(line MATCHES "${_vok_system_include_re}")
        set(h ${CMAKE_MATCH_1})
        if(lib STREQUAL "core" OR (h MATCHES "^(Q|qt)" AND NOT may_use_qt)
           OR (NOT h MATCHES "^(Q|qt)" AND NOT may_use_sound))
          message(FATAL_ERROR "${f}: '${line}' is not for part ${lib}/${part}")
        endif()
      endif()
    endforeach()
  endforeach()

  add_library(vok_${part} OBJECT ${src} ${P_EXTRA})
  target_include_directories(vok_${part} PUBLIC ${CMAKE_SOURCE_DIR}/src/core)
  if(lib STREQUAL "gui")
    target_include_directories(vok_${part} PUBLIC ${CMAKE_SOURCE_DIR}/src/gui)
  endif()
  foreach(d IN LISTS P_DEPENDS)
    target_link_libraries(vok_${part} PUBLIC vok_${d})
  endforeach()
  target_link_libraries(vok_${part} PRIVATE Threads::Threads ${P_LINKS})
  target_compile_definitions(vok_${part} PRIVATE VOK_VERSION="${PROJECT_VERSION}")
  set_target_properties(vok_${part} PROPERTIES AUTOMOC ${may_use_qt})

  set(VOK_PART_${part}_LIB ${lib} PARENT_SCOPE)
  set(VOK_PART_${part}_CLOSURE ${closure} PARENT_SCOPE)
  set(VOK_PARTS ${VOK_PARTS} ${part} PARENT_SCOPE)
  if(lib STREQUAL "core")
    set(VOK_CORE_OBJECTS ${VOK_CORE_OBJECTS} $<TARGET_OBJECTS:vok_${part}> PARENT_SCOPE)
    set(VOK_CORE_LINKS ${VOK_CORE_LINKS} ${P_LINKS} PARENT_SCOPE)
  else()
    set(VOK_GUI_OBJECTS ${VOK_GUI_OBJECTS} $<TARGET_OBJECTS:vok_${part}> PARENT_SCOPE)
    set(VOK_GUI_LINKS ${VOK_GUI_LINKS} ${P_LINKS} PARENT_SCOPE)
  endif()
endfunction()
