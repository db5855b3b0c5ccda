# The extraction benchmark drives the stub's own package code and empties its target folder with
# the tests' folder helper.
target_link_libraries(${name} PRIVATE kvstub kvtestsupport)
