# The JSON reader on arbitrary text (the bytes read as UTF-8, as replies are).
# The reader's sources are compiled into the target itself so that libFuzzer
# sees their coverage. Seeds: the public test suite's small files (the large
# nesting cases are unit tests; as seeds they would slow every run).
set(zembra_json_seeds ${CMAKE_CURRENT_BINARY_DIR}/seeds_json)
file(MAKE_DIRECTORY ${zembra_json_seeds})
file(GLOB zembra_json_suite ${PROJECT_SOURCE_DIR}/../shared/testdata/JSONTestSuite/test_parsing/*.json)
foreach(seed IN LISTS zembra_json_suite)
  file(SIZE ${seed} seed_size)
  if(seed_size LESS 4096)
    file(COPY ${seed} DESTINATION ${zembra_json_seeds})
  endif()
endforeach()
zembra_fuzzer(json
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_json.cpp ${PROJECT_SOURCE_DIR}/foundation/JSON.cpp
          ${PROJECT_SOURCE_DIR}/foundation/cStringBuilder.cpp
  LIBS platform_core Qt6::Core
  SEEDS ${zembra_json_seeds})
target_include_directories(fuzz_json PRIVATE ${PROJECT_SOURCE_DIR})
