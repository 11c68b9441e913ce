# Shared build rules: warnings, sanitizers, Qt's strict string casts, and the
# helpers that declare libraries, tests, fuzz targets and benchmarks.

add_compile_definitions(QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_KEYWORDS)

# With the fuzz targets, every library carries libFuzzer's coverage
# instrumentation, so a target can simply link the code it drives.
if(ZEMBRA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ZEMBRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(zembra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endfunction()

# zembra_library(NAME [SHARED] [GLOB] SOURCES ... PUBLIC_LIBS ... PRIVATE_LIBS ...)
# GLOB adds every .cpp and .h of the folder, so a folder that holds one file
# per module or class needs no list kept by hand.
function(zembra_library name)
  cmake_parse_arguments(L "SHARED;GLOB" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(L_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(APPEND L_SOURCES ${globbed})
  endif()
  if(NOT L_SOURCES)
    return()
  endif()
  if(L_SHARED)
    add_library(${name} SHARED ${L_SOURCES})
  else()
    add_library(${name} STATIC ${L_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  # Ninja reruns the moc step only when a file it already knows changes: when
  # the set of sources changes (a header arriving through a merge), drop the
  # step's stamp so that it runs again.
  string(REPLACE ";" "\n" source_list "${L_SOURCES}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt)
  set(old_list "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old_list)
  endif()
  if(NOT old_list STREQUAL source_list)
    file(WRITE ${list_file} "${source_list}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
  zembra_warnings(${name})
endfunction()

# zembra_test(NAME [WEB] SOURCES ... LIBS ... [ENVIRONMENT ...])
# A GoogleTest executable whose cases CTest lists one by one. Every test runs
# on Qt's offscreen platform with a QApplication made by the shared main.
# WEB marks a test that shows pages: the web engine's allocator pairs
# new and delete of different sizes, which AddressSanitizer must let pass.
# SERIAL runs the cases alone: they click into rendered pages, whose layout
# a fully loaded machine can delay past the cases' waits.
set(ZEMBRA_WEB_TEST_ENVIRONMENT "ASAN_OPTIONS=string_append:::new_delete_type_mismatch=0")
function(zembra_test name)
  cmake_parse_arguments(T "WEB;SERIAL" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(test_${name} ${T_SOURCES})
  target_link_libraries(test_${name} PRIVATE ${T_LIBS} zembra_test_support)
  zembra_warnings(test_${name})
  set(modification "")
  if(T_WEB)
    set(modification ENVIRONMENT_MODIFICATION "${ZEMBRA_WEB_TEST_ENVIRONMENT}")
  endif()
  if(T_SERIAL)
    list(APPEND modification RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENVIRONMENT}" TIMEOUT 300 ${modification})
endfunction()

# zembra_fuzzer(NAME SOURCES ... LIBS ... [SEEDS dir...])
# With ZEMBRA_FUZZ (clang) a libFuzzer executable fuzz_NAME plus a short smoke
# run in CTest; otherwise the same target with a driver that runs the files
# given as arguments, so the target always builds.
set(ZEMBRA_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz smoke run lasts")
function(zembra_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  zembra_warnings(fuzz_${name})
  if(ZEMBRA_FUZZ)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus_${name})
    file(MAKE_DIRECTORY ${corpus})
    # The image check accepts frames of up to 512 MiB; with the sanitizer's
    # quarantine and shadow a run's resident size passes 2 GiB.
    add_test(NAME fuzz_smoke_${name}
      COMMAND fuzz_${name} -max_total_time=${ZEMBRA_FUZZ_SECONDS} -rss_limit_mb=3072 -timeout=10
              ${corpus} ${F_SEEDS})
    set_tests_properties(fuzz_smoke_${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600 LABELS fuzz)
  else()
    target_sources(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/standalone_driver.cpp)
  endif()
endfunction()

# zembra_bench(NAME SOURCES ... LIBS ...): bench_NAME, run by bench/run.
function(zembra_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_LIBS})
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  zembra_warnings(bench_${name})
endfunction()

# zembra_platform_layer(NAME ...): a platform layer library platform_NAME; the
# subsystem libraries link every layer (zembra_platform_layers()).
function(zembra_platform_layer name)
  file(GLOB present CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT present)
    return()
  endif()
  zembra_library(platform_${name} GLOB ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ZEMBRA_PLATFORM_LAYERS platform_${name})
endfunction()

function(zembra_platform_layers out)
  get_property(layers GLOBAL PROPERTY ZEMBRA_PLATFORM_LAYERS)
  set(${out} ${layers} PARENT_SCOPE)
endfunction()
