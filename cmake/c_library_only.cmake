# Why the tool needs the C library alone at run time (the other places that
# keep to it point here): loading and binding the C++ runtime library
# (libstdc++) and the compiler's unwinder (libgcc_s) at start, with -z now,
# costs many times what a whole run of a usual page does without them
# (bench/results.md has the count). So the tool throws no exception, asks
# no type at run time and takes no memory from the heap (operator new and
# delete live in libstdc++): its code is built without exceptions and
# run-time type information, and the link keeps only the libraries whose
# symbols are used. bench/check_budgets.sh fails if the built tool needs
# any library but libc.so.6. Tests, benchmarks and fuzzers link this code
# too, and may use all of C++ in their own.
add_library(tavu_c_library_only INTERFACE)
target_compile_options(tavu_c_library_only INTERFACE -fno-exceptions -fno-rtti)

if(NOT WIN32)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:--as-needed" TAVU_HAS_AS_NEEDED)
  if(TAVU_HAS_AS_NEEDED)
    target_link_options(tavu_c_library_only INTERFACE "LINKER:--as-needed")
  endif()
endif()
