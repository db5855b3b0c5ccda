# The codec benchmark compares with zlib and liblzma, and runs at full optimisation.
target_link_libraries(${name} PRIVATE z lzma)
target_compile_options(${name} PRIVATE -O2)
