# The folders that an install makes, made 0755 whatever the umask of the install or of the
# packing: CMake makes them through the umask, so that under 077 no other user could enter
# them. Each folder it makes is listed at the end of install_manifest.txt, deepest first, so
# that removing the manifest's entries in order removes the folders too; folders that were
# there before stay, unless an earlier install of this tree made them.
# Usage: vellicor_install_folders(FOLDER...), relative to the prefix, before any install rule.
function(vellicor_install_folders)
  install(CODE "set(vellicor_install_folders [[${ARGN}]])
    set(previous_manifest [[${PROJECT_BINARY_DIR}/install_manifest.txt]])")
  install(CODE [[
    set(vellicor_made_folders "")
    set(previous "")
    if(EXISTS "${previous_manifest}")
      file(STRINGS "${previous_manifest}" previous)
    endif()
    foreach(folder IN LISTS vellicor_install_folders)
      # As the manifest names files: without DESTDIR.
      set(path "${CMAKE_INSTALL_PREFIX}/${folder}")
      if(IS_ABSOLUTE "${folder}")
        set(path "${folder}")
      endif()
      cmake_path(NORMAL_PATH path)
      # From the folder up to the first one that is there, then made from the top down.
      set(chain "")
      while(NOT path STREQUAL "" AND NOT path STREQUAL "/")
        string(REGEX REPLACE "/$" "" path "${path}")
        list(FIND previous "${path}" listed_before)
        if(EXISTS "$ENV{DESTDIR}${path}" AND listed_before EQUAL -1)
          break()
        endif()
        list(PREPEND chain "${path}")
        cmake_path(GET path PARENT_PATH path)
      endwhile()
      foreach(made IN LISTS chain)
        if(NOT EXISTS "$ENV{DESTDIR}${made}")
          file(MAKE_DIRECTORY "$ENV{DESTDIR}${made}")
          file(CHMOD "$ENV{DESTDIR}${made}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
            GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
        list(APPEND vellicor_made_folders "${made}")
      endforeach()
    endforeach()
    ]])
endfunction()

# After the last install rule: the folders made go into the manifest, deepest first.
function(vellicor_install_folders_listed)
  install(CODE [[
    list(REMOVE_DUPLICATES vellicor_made_folders)
    list(SORT vellicor_made_folders ORDER DESCENDING)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${vellicor_made_folders})
    ]])
endfunction()
