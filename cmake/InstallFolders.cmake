# The folders that an install makes, made 0755 whatever the umask of the install or of the
# packing: CMake makes them through the umask, so that under 077 no other user could enter
# them.
#
# An install into the system itself (no DESTDIR) leaves beside its documents the list of what
# it put there, for its removal (`installed-files`): the files, the list itself, then the
# folders it made at or under the prefix, deepest first, so that removing the entries in order
# removes the folders too. A folder that was there before the install is not listed, unless
# the list of the install in place names it (that install made it, and this one replaces it):
# what a staged install, a package build or another program did never counts. A staged
# install (DESTDIR, as CPack makes) leaves no list; its folder goes as a whole.
# Usage: vellicor_install_folders(FOLDER...), relative to the prefix, before any install rule.
function(vellicor_install_folders)
  install(CODE "set(vellicor_install_folders [[${ARGN}]])
    set(vellicor_removal_list [[${CMAKE_INSTALL_DOCDIR}/installed-files]])
    set(vellicor_manifest [[${PROJECT_BINARY_DIR}/install_manifest.txt]])")
  install(CODE [[
    if(NOT IS_ABSOLUTE "${vellicor_removal_list}")
      set(vellicor_removal_list "${CMAKE_INSTALL_PREFIX}/${vellicor_removal_list}")
    endif()
    cmake_path(NORMAL_PATH vellicor_removal_list)
    set(prefix "${CMAKE_INSTALL_PREFIX}")
    cmake_path(NORMAL_PATH prefix)
    string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
    set(made_before "")
    if("$ENV{DESTDIR}" STREQUAL "" AND EXISTS "${vellicor_removal_list}")
      file(STRINGS "${vellicor_removal_list}" made_before)
    endif()
    set(vellicor_made_folders "")
    foreach(folder IN LISTS vellicor_install_folders)
      set(path "${prefix}/${folder}")
      if(IS_ABSOLUTE "${folder}")
        set(path "${folder}")
      endif()
      cmake_path(NORMAL_PATH path)
      # From the folder up to the first one that was there, then made from the top down.
      set(chain "")
      while(NOT path STREQUAL "" AND NOT path STREQUAL "/")
        string(REGEX REPLACE "/$" "" path "${path}")
        list(FIND made_before "${path}" listed_before)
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
        # Only what lies at or under the prefix is the install's to remove.
        cmake_path(IS_PREFIX prefix "${made}" under_prefix)
        if(under_prefix)
          list(APPEND vellicor_made_folders "${made}")
        endif()
      endforeach()
    endforeach()
    ]])
endfunction()

# After the last install rule: the list for the removal, and the build tree's manifest made
# anew, so that a manifest that a root install left there never stops the user's next
# install or package build (CMake would write into it).
function(vellicor_install_folders_listed)
  install(CODE [[
    if(NOT CMAKE_INSTALL_COMPONENT)
      file(REMOVE "${vellicor_manifest}")
    endif()
    if("$ENV{DESTDIR}" STREQUAL "")
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${vellicor_removal_list}")
      list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
      list(REMOVE_DUPLICATES vellicor_made_folders)
      list(SORT vellicor_made_folders ORDER DESCENDING)
      set(removal ${CMAKE_INSTALL_MANIFEST_FILES} ${vellicor_made_folders})
      list(JOIN removal "\n" removal)
      file(WRITE "${vellicor_removal_list}" "${removal}\n")
      file(CHMOD "${vellicor_removal_list}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
    ]])
endfunction()
