# JSON.ReadJson against nlohmann::json::parse of the same 1 MiB folder listing.
find_package(nlohmann_json 3 REQUIRED)
zembra_bench(json_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_json_read.cpp LIBS foundation nlohmann_json::nlohmann_json)
