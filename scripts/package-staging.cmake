# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the files staged for the Debian
# package, before they are packed: the programs stripped as Debian strips
# them (no symbols, no .comment or .note section), the manual pages and the
# changelog compressed with gzip -9n (no name, no time stamp, so that the
# package is the same from build to build).
set(stage "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT IS_DIRECTORY "${stage}")
  message(FATAL_ERROR "package-staging: no staging directory '${stage}'")
endif()

file(GLOB programs "${stage}/usr/bin/*")
foreach(program ${programs})
  execute_process(COMMAND "${CPACK_TREVOL_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
                          "${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "package-staging: could not strip ${program}")
  endif()
endforeach()

file(GLOB_RECURSE pages "${stage}/usr/share/man/*.1")
set(docs "${stage}/usr/share/doc/trevol/changelog")
foreach(file ${pages} ${docs})
  if(EXISTS "${file}")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "package-staging: could not compress ${file}")
    endif()
  endif()
endforeach()
