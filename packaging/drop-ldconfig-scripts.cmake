# Run by cpack once the packages are built: removes the postinst and postrm
# that CPack adds to the shared-library packages only to call ldconfig, since
# each package's ldconfig trigger does that (lintian: maintscript-calls-ldconfig).
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${deb} NAME)
  if(NOT name MATCHES "^libvokdll(-core)?[0-9]+_")
    continue()
  endif()
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  foreach(script postinst postrm)
    if(NOT EXISTS ${tree}/DEBIAN/${script})
      continue()
    endif()
    file(STRINGS ${tree}/DEBIAN/${script} code REGEX "^[^#]" ENCODING UTF-8)
    # Only scripts that do nothing but call ldconfig go.
    list(FILTER code EXCLUDE REGEX "^[ \t]*(set -e|ldconfig|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|fi)[ \t]*$")
    if(code)
      message(FATAL_ERROR "${name}: ${script} does more than call ldconfig: ${code}")
    endif()
    file(REMOVE ${tree}/DEBIAN/${script})
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group -b ${tree} ${deb}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
