# The hardening that Debian builds its packages with, for builds that optimise: fortified
# libc calls (which need optimisation), a stack protector, and relocations made read-only
# at start. Flags that the builder already passes (dpkg-buildflags) are left as given. The
# sanitizer and fuzzing builds have checks of their own. VELLICOR_HARDENED tells the package
# check whether to expect it.
set(VELLICOR_HARDENED OFF)
# A Windows program has no read-only relocations of this kind; mingw-w64's linker marks it
# for address randomisation and no-execute data by itself.
if(NOT VELLICOR_HARDEN OR VELLICOR_SANITIZE OR VELLICOR_FUZZ OR WIN32)
  return()
endif()

set(_vellicor_given_flags "${CMAKE_CXX_FLAGS}")
if(_vellicor_given_flags MATCHES "_FORTIFY_SOURCE")
  set(VELLICOR_HARDENED ON)
else()
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    set(VELLICOR_HARDENED ON)
  endif()
endif()
if(NOT _vellicor_given_flags MATCHES "-fstack-protector")
  add_compile_options(-fstack-protector-strong)
endif()
# A builder's linker flags that choose the relocations (Debian's give "-z,relro" alone, for
# lazy binding) are theirs: nothing is added to them.
if(NOT "${CMAKE_EXE_LINKER_FLAGS}" MATCHES "relro|now")
  add_link_options(LINKER:-z,relro,-z,now)
endif()
unset(_vellicor_given_flags)
