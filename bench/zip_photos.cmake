# The Zip destination's archive of 100 photos of about 3 MB against zip -6 -j
# and zip -0 -j of the same files.
zembra_bench(zip_photos SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_photos.cpp LIBS platform_zip Qt6::Gui)
