# Flags for the product's own code: warnings clean, no exceptions and no RTTI.
# Tests link against the product libraries but build with the defaults GoogleTest needs.
function(qvsfx_product_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -fno-exceptions -fno-rtti)
  if(WIN32)
    # ANSI forms of the Win32 functions, and the oldest API level the product needs.
    target_compile_definitions(${target} PRIVATE _WIN32_WINNT=0x0501 WINVER=0x0501)
  endif()
endfunction()

if(WIN32)
  # A self-contained .exe: the C and C++ run-times and winpthread linked in statically.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
