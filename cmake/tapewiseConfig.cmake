# find_package(tapewise) gives the imported target tapewise::tapewise.
include("${CMAKE_CURRENT_LIST_DIR}/tapewiseTargets.cmake")
