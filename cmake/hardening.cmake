# The hardening Debian builds its packages with (dpkg-buildflags): stack
# protector, fortified libc calls, a position-independent executable, and
# read-only relocations bound at start. Every optimised build gets each flag
# the compiler and linker take: Release, RelWithDebInfo and MinSizeRel, as
# CMAKE_BUILD_TYPE or as a configuration of a multi-config generator
# (Ninja Multi-Config, Xcode, Visual Studio), hence the generator
# expressions. Debug builds get PIE alone. The Windows cross build is left
# as it was: RELRO and BIND_NOW are ELF's, and MinGW's stack protector and
# fortification would need its libssp linked in.
if(WIN32)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

# PIE in every configuration: the property takes no generator expression, so
# a multi-config build could not leave Debug out, and it is what Debian's
# compilers do by default anyway.
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Sanitizer builds (the sanitize and fuzz presets) get no more: the
# sanitizers do not support fortification (ASan does not see every call it
# sends to glibc's checking variants, and may miss what it is there to
# find), and ASan checks the stack more closely than the protector does.
string(CONCAT tavu_all_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE} "
              "${CMAKE_CXX_FLAGS_RELWITHDEBINFO} ${CMAKE_CXX_FLAGS_MINSIZEREL}")
set(tavu_under_sanitizer FALSE)
if(tavu_all_flags MATCHES "-fsanitize=")
  set(tavu_under_sanitizer TRUE)  # for the hardening test
  return()
endif()

set(tavu_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
check_cxx_compiler_flag(-fstack-protector-strong TAVU_HAS_STACK_PROTECTOR)
if(TAVU_HAS_STACK_PROTECTOR)
  add_compile_options("$<${tavu_optimised}:-fstack-protector-strong>")
endif()
# Fortification needs optimisation, which these configurations have; the -U
# keeps a compiler's own default from clashing with it.
add_compile_options("$<${tavu_optimised}:-U_FORTIFY_SOURCE>"
                    "$<${tavu_optimised}:-D_FORTIFY_SOURCE=2>")

check_linker_flag(CXX "LINKER:-z,relro" TAVU_HAS_RELRO)
check_linker_flag(CXX "LINKER:-z,now" TAVU_HAS_BIND_NOW)
if(TAVU_HAS_RELRO)
  add_link_options("$<${tavu_optimised}:LINKER:-z,relro>")
endif()
if(TAVU_HAS_BIND_NOW)
  add_link_options("$<${tavu_optimised}:LINKER:-z,now>")
endif()
