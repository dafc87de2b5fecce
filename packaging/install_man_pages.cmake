# Writes the man pages at install time, when the prefix is known (`cmake --install --prefix`,
# or /usr for the Debian package), so that their FILES name the data folder actually
# installed; then compresses them as Debian wants (gzip -9n: no name, no time stamp).
#
# Set by the install rule: RAMIVEX_MAN_TEMPLATES (the NAME.1.in files), RAMIVEX_DATADIR and
# RAMIVEX_MANDIR (as CMAKE_INSTALL_DATADIR and CMAKE_INSTALL_MANDIR), RAMIVEX_VERSION (the
# project's full version, as the programs print it), RAMIVEX_MAN_STAGE (a build folder for the
# written pages).

foreach(dir DATADIR MANDIR)
  if(IS_ABSOLUTE "${RAMIVEX_${dir}}")
    set(full_${dir} "${RAMIVEX_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${RAMIVEX_${dir}}")
  endif()
endforeach()
set(RAMIVEX_DATA_FOLDER "${full_DATADIR}/ramivex")

file(MAKE_DIRECTORY "${RAMIVEX_MAN_STAGE}")
foreach(template IN LISTS RAMIVEX_MAN_TEMPLATES)
  get_filename_component(page "${template}" NAME_WLE)
  set(written "${RAMIVEX_MAN_STAGE}/${page}")
  configure_file("${template}" "${written}" @ONLY)
  execute_process(COMMAND gzip -9nf "${written}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${written}")
  endif()
  file(INSTALL "${written}.gz" DESTINATION "${full_MANDIR}/man1" PERMISSIONS
    OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
