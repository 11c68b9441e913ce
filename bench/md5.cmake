# modMD5 against OpenSSL's MD5 over the same 256 MiB, in 1 MiB buffers.
zembra_bench(md5 SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_md5.cpp LIBS foundation OpenSSL::Crypto)
