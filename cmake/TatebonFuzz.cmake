# TATEBON_FUZZ: every library is built with libFuzzer's coverage and with
# AddressSanitizer and UndefinedBehaviorSanitizer, so that the fuzz targets of fuzz/
# see the code they call. Clang only: GCC has no libFuzzer.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TATEBON_FUZZ needs clang (CXX=clang++); this is ${CMAKE_CXX_COMPILER_ID}. "
                      "scripts/fuzz.sh configures build-fuzz/ with it.")
endif()
if(TATEBON_SANITIZE)
  message(FATAL_ERROR "TATEBON_FUZZ chooses its own sanitizers; leave TATEBON_SANITIZE empty")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)
