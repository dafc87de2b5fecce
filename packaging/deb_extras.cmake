# Run by CPack on the installed files before it builds the Debian package: adds the lintian
# overrides, which only a package has use for, and removes the compiler's .comment section
# from the stripped programs, as Debian's own packages do.
#
# CPack sets CPACK_TEMPORARY_INSTALL_DIRECTORY, CPACK_PACKAGING_INSTALL_PREFIX and the
# variables that packaging/CMakeLists.txt passes on: CPACK_RAMIVEX_LINTIAN_OVERRIDES, CPACK_RAMIVEX_OBJCOPY.

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
# Not file(INSTALL): it would put DESTDIR, the same folder, in front once more.
file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${CPACK_RAMIVEX_LINTIAN_OVERRIDES}" "${root}/share/lintian/overrides/ramivex")
file(CHMOD "${root}/share/lintian/overrides/ramivex"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

file(GLOB programs "${root}/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_RAMIVEX_OBJCOPY}" --remove-section=.comment "${program}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy could not remove .comment from ${program}")
  endif()
endforeach()
