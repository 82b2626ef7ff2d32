# The tool needs nothing from the C++ runtime library (libstdc++) or the
# compiler's unwinder (libgcc_s) at run time, only the C library: it throws
# no exception, asks no type at run time and takes no memory from the heap.
# Loading and binding libstdc++ at start (-z now binds every symbol) costs
# ten times a whole run of `html_tavu 0 1000` without it, so the tool's
# code is built without exceptions and run-time type information, and the
# link keeps only the libraries whose symbols are used. Tests, benchmarks
# and fuzzers link this code too, and may use both in their own.
add_library(tavu_c_library_only INTERFACE)
target_compile_options(tavu_c_library_only INTERFACE -fno-exceptions -fno-rtti)

if(NOT WIN32)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:--as-needed" TAVU_HAS_AS_NEEDED)
  if(TAVU_HAS_AS_NEEDED)
    target_link_options(tavu_c_library_only INTERFACE "LINKER:--as-needed")
  endif()
endif()
