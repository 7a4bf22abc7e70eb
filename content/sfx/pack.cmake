# Packs the rendered sounds named by the recipe lists into the sound archive. Run by the
# build with -DSEVENZ (the archive tool), -DCACHE, -DLISTS (a file naming the list files),
# -DSTAGE (a scratch folder) and -DARCHIVE.
file(STRINGS ${LISTS} list_files)
set(paths "")
foreach(list_file ${list_files})
  if(list_file)
    file(STRINGS ${list_file} these)
    list(APPEND paths ${these})
  endif()
endforeach()
list(LENGTH paths count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sounds to pack")
endif()

# The archive tool packs whole folders, so the listed files are linked into a fresh stage
# (hard links where possible: no copying of the sound data).
file(REMOVE_RECURSE ${STAGE})
foreach(path ${paths})
  get_filename_component(dir ${STAGE}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${CACHE}/${path} ${STAGE}/${path} COPY_ON_ERROR)
endforeach()

execute_process(COMMAND ${SEVENZ} create --store ${ARCHIVE} ${STAGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packing ${ARCHIVE} failed")
endif()
message(STATUS "Packed ${count} sounds into ${ARCHIVE}")
