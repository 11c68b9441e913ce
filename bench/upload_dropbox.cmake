# A 100-photo Dropbox job to a local fake service against one curl process.
zembra_bench(upload_dropbox SOURCES ${CMAKE_CURRENT_LIST_DIR}/upload_dropbox.cpp LIBS upload_server)
target_compile_definitions(bench_upload_dropbox PRIVATE ZEMBRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
