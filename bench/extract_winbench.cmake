# The extraction benchmark drives the stub's own package code.
target_link_libraries(${name} PRIVATE kvstub)
